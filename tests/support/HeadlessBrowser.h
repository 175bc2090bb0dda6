#pragma once

// A real browser for the tests of generated web pages: Debian's chromium,
// headless, from a throwaway profile folder, with everything that would
// reach out to the network on its own switched off. It is found through
// TESSALY_CHROMIUM or on PATH ("chromium", "chromium-browser"). Each call
// starts one browser in a process group of its own and stops that group
// when the call ends (also when it times out).

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace tessaly::test {

class HeadlessBrowser {
public:
  HeadlessBrowser() {
    FProgram = qEnvironmentVariable("TESSALY_CHROMIUM");
    for (const char *name : {"chromium", "chromium-browser"})
      if (FProgram.isEmpty())
        FProgram = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (FProgram.isEmpty())
      FError = QStringLiteral("chromium is not installed (scripts/setup installs it) and "
                              "TESSALY_CHROMIUM is not set");
    else if (!FProfile.isValid())
      FError = QStringLiteral("no folder for the browser's profile");
  }

  bool Found() const { return !FProgram.isEmpty() && FProfile.isValid(); }
  // Why the last call (or the search) failed.
  const QString &Error() const { return FError; }

  // The document as the browser has it once the page loaded and its scripts
  // ran; empty (with Error) when the browser failed.
  QString DumpDom(const QString &url, int timeoutMs = 90000) {
    QByteArray out;
    if (!Run({QStringLiteral("--dump-dom"), url}, timeoutMs, &out))
      return QString();
    return QString::fromUtf8(out);
  }

  // A picture of the page in a window of that size; a null image (with
  // Error) when the browser failed.
  QImage Screenshot(const QString &url, const QString &pngFile, QSize size = QSize(1024, 768),
                    int timeoutMs = 90000) {
    QFile::remove(pngFile);
    if (!Run({QStringLiteral("--screenshot=") + pngFile,
              QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
              QStringLiteral("--hide-scrollbars"), url},
             timeoutMs, nullptr))
      return QImage();
    QImage image(pngFile);
    if (image.isNull())
      FError = QStringLiteral("the browser wrote no picture to %1").arg(pngFile);
    return image;
  }

private:
  bool Run(const QStringList &what, int timeoutMs, QByteArray *out) {
    FError.clear();
    if (!Found()) {
      FError = FError.isEmpty() ? QStringLiteral("no browser") : FError;
      return false;
    }
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--disable-quic"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--user-data-dir=") + FProfile.path()};
    // root has no user namespace sandbox to give the renderers
    if (geteuid() == 0)
      args << QStringLiteral("--no-sandbox");
    args << what;
    QProcess browser;
    browser.setChildProcessModifier([] { setpgid(0, 0); });
    browser.start(FProgram, args);
    if (!browser.waitForStarted(30000)) {
      FError = QStringLiteral("%1 did not start: %2").arg(FProgram, browser.errorString());
      return false;
    }
    const qint64 group = browser.processId();
    const bool finished = browser.waitForFinished(timeoutMs);
    // the renderers and helpers of this browser go with it
    if (group > 0)
      ::kill(-pid_t(group), SIGKILL);
    if (!finished) {
      browser.waitForFinished(5000);
      FError = QStringLiteral("the browser did not finish within %1 ms").arg(timeoutMs);
      return false;
    }
    if (out)
      *out = browser.readAllStandardOutput();
    if (browser.exitStatus() != QProcess::NormalExit || browser.exitCode() != 0) {
      FError = QStringLiteral("the browser ended with %1: %2")
                   .arg(browser.exitCode())
                   .arg(QString::fromUtf8(browser.readAllStandardError().right(2000)));
      return false;
    }
    return true;
  }

  QString FProgram;
  QTemporaryDir FProfile;
  QString FError;
};

// The number of distinct colours of a picture (a blank page has one).
inline int DistinctColours(const QImage &image, int limit = 64) {
  QList<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (!seen.contains(c)) {
        seen << c;
        if (seen.size() >= limit)
          return int(seen.size());
      }
    }
  return int(seen.size());
}

// With TESSALY_SCREENSHOT_DIR set, the picture is kept there as NAME.png
// for a person to look at.
inline void KeepBrowserPicture(const QImage &image, const QString &name) {
  const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
  if (!folder.isEmpty() && !image.isNull())
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace tessaly::test
