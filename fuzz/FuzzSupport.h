#pragma once

// What the fuzz programs share: the input taken apart into option bytes and
// a text, and a check that stops the run with a message.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Reads option bytes from the front of the input; the rest is the payload.
class TInput {
public:
  TInput(const uint8_t *Data, size_t Size) : FData(Data), FSize(Size) {}

  // The next option byte (0 once the input is used up).
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  bool Flag() { return Byte() & 1; }
  // The bytes not taken as options.
  QByteArray Rest() const {
    return QByteArray(reinterpret_cast<const char *>(FData + FPos), qsizetype(FSize - FPos));
  }
  // The rest read as UTF-8 (bad bytes become replacement characters).
  QString Text() const { return QString::fromUtf8(Rest()); }

private:
  const uint8_t *FData;
  size_t FSize;
  size_t FPos = 0;
};

// A broken property of the code under test: reported like a crash.
[[noreturn]] inline void Fail(const char *What, const QString &Detail = QString()) {
  // Control characters shown as escapes, so that the report shows them.
  QByteArray shown;
  for (const char c : Detail.toUtf8())
    shown += (c >= 0 && c < 32 && c != '\n') ? "\\x" + QByteArray::number(c, 16) : QByteArray(1, c);
  std::fprintf(stderr, "fuzz check failed: %s\n%s\n", What, shown.constData());
  std::abort();
}

inline void Check(bool Ok, const char *What, const QString &Detail = QString()) {
  if (!Ok)
    Fail(What, Detail);
}

// A core application for the code that asks for one.
inline void InitApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// The input as a file (for readers that open one): one file per name and
// process, written again for every input; empty when it cannot be written.
inline QString InputFile(const char *Name, const QByteArray &Bytes) {
  const QString file = QDir::temp().filePath(QStringLiteral("tessaly-fuzz-%1-%2")
                                                 .arg(QLatin1String(Name))
                                                 .arg(QCoreApplication::applicationPid()));
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return QString();
  f.write(Bytes);
  return file;
}

} // namespace fuzz
