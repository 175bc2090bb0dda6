// The install target: the program, its tools, its resources and its
// desktop entry under a prefix; the installed program starts offscreen far
// enough to show its main window and finds its help beside itself.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs cmake --install into a temporary prefix, checks that a list of files arrived there and that
// the desktop entry carries the expected names, then starts the installed binary with its
// registry, home and runtime folder in a second temporary directory. Each stage works on what the
// install step left under the prefix, so a failed install ends the test at once. A successful
// start is judged by a line on standard output together with exit code 0.
TEST(Install, TheInstalledProgramStartsWithItsResources) {
  QTemporaryDir prefix;
  QProcess install;
  // The install step copies what is already built and compiles nothing, so the build tree has to
  // be complete beforehand.
  install.start(QStringLiteral("cmake"),
                {QStringLiteral("--install"), QStringLiteral(TESSALY_BINARY_DIR),
                 QStringLiteral("--prefix"), prefix.path()});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  const QDir root(prefix.path());
  // EXPECT instead of ASSERT lets one run name all the missing files.
  for (const char *file :
       {"bin/tessaly", "bin/tessaly-register-database", "bin/tessaly-import-settings",
        "share/tessaly/help/index.html", "share/tessaly/vantixproxy.php",
        "share/tessaly/languages/Deutsch.lng", "share/tessaly/lexer/MySQL.lexer",
        "share/applications/tessaly.desktop", "share/icons/hicolor/scalable/apps/tessaly.svg"})
    EXPECT_TRUE(QFile::exists(root.filePath(QLatin1String(file)))) << file;
  QFile desktop(root.filePath(QStringLiteral("share/applications/tessaly.desktop")));
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  const QString entry = QString::fromUtf8(desktop.readAll());
  EXPECT_TRUE(entry.contains(QStringLiteral("Name=Kestrum for MySQL")));
  EXPECT_TRUE(entry.contains(QStringLiteral("Tessaly")));

  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform plugin creates windows without a display server.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("TESSALY_REGISTRY"), home.filePath(QStringLiteral("registry.sqlite")));
  QDir().mkpath(home.filePath(QStringLiteral("run")));
  QFile::setPermissions(home.filePath(QStringLiteral("run")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  env.insert(QStringLiteral("HOME"), home.path());
  // Nothing here closes the window, so the wait below relies on the program ending by itself.
  env.insert(QStringLiteral("TESSALY_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(root.filePath(QStringLiteral("bin/tessaly")), {});
  ASSERT_TRUE(program.waitForFinished(120000));
  const QString out = QString::fromUtf8(program.readAllStandardOutput());
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("main window shown: TfmMain"))) << out.toStdString();
}

} // namespace
