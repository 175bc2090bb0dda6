// The table reader over any bytes: the first option byte picks the memo
// file kind and the character set, the next two the length of the table
// part; the rest is the table and then the memo file. Opening either fails
// with the reader's error or every record of the table reads to its end.

#include "importlib/files/Infeed3DBF.h"

#include "fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void Save(const QString &Path, const QByteArray &Bytes) {
  QFile f(Path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    fuzz::Fail("cannot write the scratch file", Path);
  f.write(Bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static QTemporaryDir dir;
  fuzz::TInput input(Data, Size);
  const uint8_t options = input.Byte();
  const int split = input.Byte() | (input.Byte() << 8);
  const QByteArray rest = input.Rest();
  const QString table = dir.filePath(QStringLiteral("t.dbf"));
  QFile::remove(dir.filePath(QStringLiteral("t.dbt")));
  QFile::remove(dir.filePath(QStringLiteral("t.fpt")));
  Save(table, rest.left(split));
  Save(dir.filePath((options & 1) ? QStringLiteral("t.dbt") : QStringLiteral("t.fpt")),
       rest.mid(split));
  const TDBFTextDecoder decoder(TDBFCharSet((options >> 1) % DBFCharSetCount));
  try {
    TDBFRead reader(table);
    const int fields = reader.FieldCount();
    fuzz::Check(fields > 0 || reader.RecordCount() == 0, "records without fields");
    while (!reader.Eof()) {
      const int before = reader.RecNo();
      for (int i = 0; i < fields; ++i) {
        try {
          (void)decoder.Decode(reader.GetData(i));
        } catch (const EDBFError &) {
          if (i == 0)
            throw;
        }
      }
      fuzz::Check(reader.RecNo() > before, "a record that never advances");
    }
  } catch (const EDBFError &) {
  }
  return 0;
}
