// The workbook reader over any bytes, as a plain record stream and as a
// compound file: it loads (whole, or its shape and then row by row), or stops
// with its error, and ends; every cell it gives answers AsString.

#include "importlib/xls/Infeed3XLSFile.h"
#include "platform/office/CompoundFile.h"

#include "fuzz/FuzzSupport.h"

namespace {

void Walk(const Infeed3Xls::TxlsFile &file) {
  for (int s = 0; s < file.SheetCount(); ++s)
    for (int r = 0; r < file.Sheet(s).RowCount(); ++r)
      for (const auto &cell : file.Sheet(s).RowCells(r))
        (void)cell->AsString();
}

void WalkRows(const QByteArray &stream) {
  Infeed3Xls::TxlsFile file;
  file.LoadStreamShape(stream);
  for (int s = 0; s < file.SheetCount(); ++s) {
    Infeed3Xls::TxlsRowReader rows(file, s);
    while (rows.Next())
      for (const auto &cell : rows.Cells())
        (void)cell->AsString();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
  try {
    Infeed3Xls::TxlsFile file;
    file.LoadStream(bytes);
    Walk(file);
  } catch (const Exception &) {
  }
  try {
    WalkRows(bytes);
  } catch (const Exception &) {
  }
  try {
    TBytesStream in(bytes);
    TCompoundFileReader reader(&in);
    if (reader.Contains(QStringLiteral("Workbook"))) {
      Infeed3Xls::TxlsFile file;
      file.LoadStream(reader.ReadStream(QStringLiteral("Workbook")));
      Walk(file);
    }
  } catch (const Exception &) {
  }
  return 0;
}
