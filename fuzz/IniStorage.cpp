// The settings storage reading an INI file of any bytes into settings of
// every stored kind (numbers, enumerations, sets, texts, lists, sub-objects
// and collections): it loads what it can and never hangs or reads past the
// file.

#include "tests/foundation/StorageFixture.h"

#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::InitApplication();
  static const QString file = QDir::temp().filePath(
      QStringLiteral("tessaly-fuzz-storage-%1.ini").arg(QCoreApplication::applicationPid()));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char *>(Data), qint64(Size));
  }
  TTestSettings settings;
  settings.SetIniFileName(file);
  settings.SetIniSection(QStringLiteral("Settings"));
  try {
    settings.LoadIniFile();
  } catch (const Exception &) {
  }
  return 0;
}
