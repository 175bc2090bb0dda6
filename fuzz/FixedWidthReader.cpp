// The text import over any file: fixed-width lines cut by a map of
// positions and lengths from the input, or delimited text, in a character
// set from the input, into an in-memory table. It imports or stops with an
// error, and never reads past a line.

#include "importlib/Infeed3ASCII.h"
#include "tests/importlib/MemoryDataSet.h"

#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  QStringList map;
  for (const char *name : {"a", "b", "n"}) {
    const int pos = in.Byte() % 40, len = in.Byte() % 40;
    map << (options & 1 ? QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(pos % 8)
                        : QStringLiteral("%1=%2;%3").arg(QLatin1String(name)).arg(pos).arg(len));
  }
  static const QString file = QDir::temp().filePath(
      QStringLiteral("tessaly-fuzz-%1.txt").arg(QCoreApplication::applicationPid()));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(in.Rest());
  }
  TMemoryDataSet table({{"a", ftWideString}, {"b", ftWideString}, {"n", ftInteger}});
  TInfeed3ASCII importer;
  importer.SetDataSet(&table);
  importer.SetFileName(file);
  importer.SetComma(options & 1 ? ',' : '\0');
  const TZfdCharsetType sets[] = {TZfdCharsetType::ctUtf8, TZfdCharsetType::ctUtf16,
                                  TZfdCharsetType::ctLatin1, TZfdCharsetType::ctCp1251};
  importer.SetEncoding(sets[(options >> 1) & 3]);
  importer.SetMap(map);
  importer.SetAddType(TInfeedAddType::Append);
  importer.SetAutoTrimValue(options & 8);
  importer.SetSkipFirstRows((options >> 4) & 3);
  try {
    importer.Execute();
  } catch (const Exception &) {
  }
  return 0;
}
