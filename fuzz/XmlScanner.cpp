// The tabular XML reader over any bytes: the form detection with a full
// load, a load of the fields only, and the row-by-row scan (the first
// option byte picks which). Each ends with its error or with rows whose
// values decode.

#include "importlib/files/Infeed3XML.h"

#include "fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static QTemporaryDir dir;
  fuzz::TInput input(Data, Size);
  const uint8_t options = input.Byte();
  const QString path = dir.filePath(QStringLiteral("t.xml"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      fuzz::Fail("cannot write the scratch file", path);
    f.write(input.Rest());
  }
  TXMLFile xml;
  xml.SetFileName(path);
  try {
    switch (options % 3) {
    case 0:
    case 1:
      xml.ForceLoad(options % 3 == 1);
      for (int r = 0; r < xml.RowCount(); ++r) {
        const TXMLTag *row = xml.Rows()->Items(r);
        for (const QString &name : row->AttrNames())
          (void)TXMLFile::DecodeValue(row->Attribute(name));
      }
      fuzz::Check(xml.Loaded() || xml.RowCount() == 0, "rows of a file that did not load");
      break;
    default:
      xml.Open();
      for (int guard = 0; !xml.Eof(); ++guard) {
        fuzz::Check(guard <= int(Size) + 1, "the row-by-row scan does not end");
        (void)xml.GetNextTag();
      }
    }
  } catch (const Exception &) {
  }
  return 0;
}
