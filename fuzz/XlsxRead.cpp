// The office document readers over any package: the first byte picks XLSX,
// DOCX, ODS or ODT (its low bits) and whether the rest is a zip archive as
// it stands (bit 7) or parts to pack first, "name\n" and the part's bytes,
// separated by "\n--part--\n" (so that a changed part passes the archive's
// checks). Each load ends with its error or with grids whose cells lie
// inside their counts.

#include "importlib/office/Infeed3Docx.h"
#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3ODT.h"
#include "importlib/office/Infeed3Xlsx.h"
#include "platform/office/Zip.h"
#include "platform/rtl/Streams.h"

#include "fuzz/FuzzSupport.h"

namespace {

void CheckGrid(const TVantixWideStringGrid &Grid, int Cols, int Rows) {
  if (Grid.DataRowCount() > std::max(Rows, 1))
    fuzz::Fail("a grid holds rows past its count");
  for (int r = 0; r < Grid.DataRowCount(); ++r)
    if (Grid.RowCellCount(r) > std::max(Cols, 1))
      fuzz::Fail("a grid row holds cells past its count");
}

QByteArray Pack(const QByteArray &Parts) {
  TMemoryStream out;
  TZipWriter writer(&out);
  qsizetype at = 0;
  static const QByteArray separator = "\n--part--\n";
  while (at <= Parts.size()) {
    qsizetype end = Parts.indexOf(separator, at);
    if (end < 0)
      end = Parts.size();
    const QByteArray piece = Parts.mid(at, end - at);
    const qsizetype newline = piece.indexOf('\n');
    const QString name = QString::fromUtf8(newline < 0 ? piece : piece.left(newline));
    try {
      writer.AddBytes(name, newline < 0 ? QByteArray() : piece.mid(newline + 1), zmStored);
    } catch (const Exception &) {
    }
    at = end + separator.size();
  }
  writer.Finish();
  return out.Bytes();
}

template <class TFile> void Load(TFile &File, const QByteArray &Bytes) {
  File.SetMaxPackageSize(64 << 20);
  TBytesStream in(Bytes);
  File.LoadStream(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput input(Data, Size);
  const uint8_t option = input.Byte();
  const int kind = option & 3;
  try {
    const QByteArray bytes = option & 0x80 ? input.Rest() : Pack(input.Rest());
    if (kind == 0) {
      TXlsxFile file;
      file.Workbook().SetNeedFillMerge(true);
      file.Workbook().SetLoadHiddenSheets(true);
      Load(file, bytes);
      const TXlsxWorkSheetList &sheets = file.Workbook().WorkSheets();
      for (int i = 0; i < sheets.Count(); ++i)
        CheckGrid(sheets.Items(i)->DataCells(), sheets.Items(i)->ColCount(),
                  sheets.Items(i)->RowCount());
    } else if (kind == 1) {
      TDocxFile file;
      file.SetNeedFillMerge(true);
      Load(file, bytes);
    } else {
      std::unique_ptr<TODSFile> ods;
      std::unique_ptr<TODTFile> odt;
      const TODSSpreadSheetList *tables;
      if (kind == 2) {
        ods = std::make_unique<TODSFile>();
        ods->Workbook().SetIsNotExpanding(false);
        Load(*ods, bytes);
        tables = &ods->Workbook().SpreadSheets();
      } else {
        odt = std::make_unique<TODTFile>();
        Load(*odt, bytes);
        tables = &odt->Workbook().SpreadSheets();
      }
      for (int i = 0; i < tables->Count(); ++i)
        CheckGrid(tables->Items(i)->DataCells(), tables->Items(i)->ColCount(),
                  tables->Items(i)->RowCount());
    }
  } catch (const Exception &) {
  }
  return 0;
}
