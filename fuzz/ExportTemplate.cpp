// The export template reader over any file: a file is refused with its
// error or read into an engine; an engine read from a file is saved, read
// again and saved again to the same bytes, so that a template once opened
// saves and reopens unchanged.

#include "wizards/export/ExportEngine.h"

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::InitApplication();
  static QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("in.exp"));
  const QString first = dir.filePath(QStringLiteral("first.exp"));
  const QString second = dir.filePath(QStringLiteral("second.exp"));
  {
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char *>(Data), qsizetype(Size));
  }
  TExportEngine engine;
  try {
    engine.LoadTemplateFile(input);
  } catch (const Exception &) {
    return 0;
  }
  QFile::remove(first);
  QFile::remove(second);
  fuzz::Check(engine.SaveTemplateFile(first), "a loaded template that cannot be saved");
  TExportEngine again;
  try {
    again.LoadTemplateFile(first);
  } catch (const Exception &e) {
    fuzz::Fail("a saved template that cannot be read back", e.Message());
  }
  fuzz::Check(again.SaveTemplateFile(second), "a template read back that cannot be saved");
  const QByteArray a = ReadAll(first), b = ReadAll(second);
  fuzz::Check(a == b, "a template that changes when saved again",
              QString::fromUtf8(a) + QStringLiteral("\n----\n") + QString::fromUtf8(b));
  return 0;
}
