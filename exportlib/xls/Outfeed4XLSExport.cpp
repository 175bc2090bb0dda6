// The spreadsheet exporter's run: the sheets' records go to a private
// temporary file as they are written; the workbook globals, which depend on
// every sheet, are built at the end, and the workbook stream is then written
// once: globals, then the sheets. The file is made beside the target and
// renamed into place only when the run succeeded.

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/core/Outfeed4StrIDs.h"
#include "exportlib/package/OfficeValues.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Outfeed4Xls {

namespace {

constexpr quint16 kBOF = 0x0809;
constexpr quint16 kEOF = 0x000A;
// Highest row and column, counted from zero: a BIFF8 sheet has 65536 rows and 256 columns, so
// limits on a number of rows or columns use these plus one.
constexpr int kMaxRow = 65535;
constexpr int kMaxCol = 255;
const QString kSection = QStringLiteral("XLS");

// Gathers the many small records into blocks for the file under it; a
// seek, a read or a size hands the block over first.
class TBufferedStream : public TStream {
public:
  // The inner stream is borrowed, not owned, and must outlive this object. Nothing is flushed on
  // destruction, so bytes still in the block are dropped unless Flush, Read or a real seek came
  // first.
  explicit TBufferedStream(TStream *inner) : FInner(inner) { FBuffer.reserve(kBlock); }
  qint64 Write(const void *buffer, qint64 count) override {
    // The block goes out before it would overflow, so it never grows past kBlock. With 65530 bytes
    // held, a 14-byte record first flushes the 65530 and then starts a new block.
    if (FBuffer.size() + count > kBlock)
      Flush();
    // A piece as large as the block gains nothing from buffering and is handed straight on. The
    // flush above has already emptied the block in this case, so the order of bytes in the file is
    // kept.
    if (count >= kBlock) {
      WriteChecked(FInner, buffer, count);
      return count;
    }
    FBuffer.append(static_cast<const char *>(buffer), count);
    return count;
  }
  qint64 Read(void *buffer, qint64 count) override {
    // Bytes still in the block belong before anything read later, and the inner stream does not
    // know of them yet. Without the flush a reader would miss the tail of what was written.
    Flush();
    return FInner->Read(buffer, count);
  }
  qint64 Seek(qint64 offset, TSeekOrigin origin) override {
    // Asking for the current position moves nothing, so the block can stay. The answer adds the
    // waiting bytes: 1000 in the inner stream and 24 in the block give 1024, which is where the
    // next write will land.
    if (origin == soCurrent && offset == 0)
      return FInner->Seek(0, soCurrent) + FBuffer.size();
    Flush();
    return FInner->Seek(offset, origin);
  }

  void Flush() {
    if (FBuffer.isEmpty())
      return;
    WriteChecked(FInner, FBuffer.constData(), FBuffer.size());
    FBuffer.resize(0); // keeps the block's memory
  }

private:
  static constexpr qint64 kBlock = 1 << 16;
  TStream *FInner;
  QByteArray FBuffer;
};

void PutWord(quint8 *p, quint16 v) {
  qToLittleEndian<quint16>(v, p);
}
void PutDWord(quint8 *p, quint32 v) {
  qToLittleEndian<quint32>(v, p);
}
void PutDouble(quint8 *p, double v) {
  std::memcpy(p, &v, 8);
}

// A 16-bit-length UTF-16 string (count, flags 1, characters); the length
// of what was written.
int PutString16(quint8 *p, const QString &text) {
  PutWord(p, quint16(text.size()));
  p[2] = 1;
  for (qsizetype i = 0; i < text.size(); ++i)
    PutWord(p + 3 + 2 * i, text[i].unicode());
  return 3 + 2 * int(text.size());
}

// Copies the whole of the source, whatever its position was, to the current position of the
// target. Rewinding a buffered source also flushes it, so its last records are included. The
// source is left at its end.
void CopyStream(TStream *from, TStream *to) {
  from->SetPosition(0);
  QByteArray chunk(1 << 16, Qt::Uninitialized);
  while (true) {
    const qint64 n = from->Read(chunk.data(), chunk.size());
    if (n <= 0)
      break;
    WriteChecked(to, chunk.constData(), n);
  }
}

const quint8 kGuidStdLink[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const quint8 kGuidUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                    0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const quint8 kGuidFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

} // namespace

TXlsTempFile::TXlsTempFile()
    : FName(Outfeed4Common::GetTempFileNameExt(QStringLiteral("xls"), QStringLiteral(".tmp"))) {
  // An exception from a constructor means the destructor does not run, so this test comes before
  // any stream exists or any file has to be removed.
  if (FName.isEmpty())
    throw ExlsFileError(QStringLiteral("Cannot create a temporary file"));
  FFile = std::make_unique<TFileStream>(FName, fmOpenReadWrite);
  FStream = std::make_unique<TBufferedStream>(FFile.get());
}

void TXlsTempFile::Flush() {
  // The cast holds because the constructor puts a TBufferedStream, and nothing else, into FStream.
  static_cast<TBufferedStream *>(FStream.get())->Flush();
}

TXlsTempFile::~TXlsTempFile() {
  // The buffer holds a plain pointer to the file and goes first; the file is then closed before it
  // is removed, since some systems refuse to delete an open file. Bytes still waiting in the
  // buffer are lost with it, which is harmless as the file itself goes too.
  FStream.reset();
  FFile.reset();
  QFile::remove(FName);
}

// ---------------------------------------------------------------------------
// The component

TOutfeed4XLS::TOutfeed4XLS(QObject *owner)
    : TOutfeed4FormatText(owner), Options(new TXLSOptions(this)),
      FieldFormats(new TxlsFieldFormats(this)), StripStyles(new TxlsFormats(this)),
      Hyperlinks(new TxlsHyperlinks(this)), Notes(new TxlsNotes(this)),
      Charts(new TxlsCharts(this)), Pictures(new TxlsPictures(this)), Images(new TxlsImages(this)),
      Cells(new TxlsCells(this)), Aggregates(new TXLSAggregateList(this)),
      MergedCells(new TxlsMergedCellList(this)), Background(new TxlsGraphic),
      PageSetup(new TXlsPageSetup(this)), Sheets(new TxlsSheets(this)) {
  // Owned collections hold their owner apart from their QObject parent:
  // these go with the exporter like the others.
  for (TCollection *c : std::initializer_list<TCollection *>{
           FieldFormats, StripStyles, Hyperlinks, Notes, Charts, Pictures, Images, Cells,
           Aggregates, MergedCells, Sheets})
    c->setParent(this);
  Background->setParent(this);
  // The sixteen extended colours start out as entries 16 to 31 of the default palette, so they
  // have a value even when DefineExtendedColor is never called. The at() call throws if the
  // palette is shorter.
  const std::vector<TColor> &palette = XlsDefaultPalette();
  for (int i = 0; i < 16; ++i)
    FExtendedPalette[i] = palette.at(16 + i);
}

TOutfeed4XLS::~TOutfeed4XLS() = default;

TxlsCell *TOutfeed4XLS::AddBooleanCell(quint16 col, quint16 row, bool value) {
  return PlaceXlsCell(Cells, -1, col, row, ctBoolean, QString(), value);
}

TxlsCell *TOutfeed4XLS::AddDateTimeCell(quint16 col, quint16 row, const QString &format,
                                        TDateTime value) {
  return PlaceXlsCell(Cells, -1, col, row, ctDateTime, format, value);
}

TxlsCell *TOutfeed4XLS::AddNumericCell(quint16 col, quint16 row, const QString &format,
                                       double value) {
  return PlaceXlsCell(Cells, -1, col, row, ctNumeric, format, value);
}

TxlsCell *TOutfeed4XLS::AddStringCell(quint16 col, quint16 row, const QString &value) {
  return PlaceXlsCell(Cells, -1, col, row, ctString, QString(), value);
}

TxlsMergedCells *TOutfeed4XLS::AddMergedCells(quint16 firstRow, quint16 lastRow, quint16 firstCol,
                                              quint16 lastCol) {
  return AddXlsMergedCells(MergedCells, firstRow, lastRow, firstCol, lastCol);
}

void TOutfeed4XLS::DefineExtendedColor(int index, TColor color) {
  if (index >= 0 && index < 16)
    FExtendedPalette[index] = color;
}

void TOutfeed4XLS::SaveProperties(TQIniFile *ini) {
  TOutfeed4FormatText::SaveProperties(ini);
  ini->WriteBool(kSection, QStringLiteral("AutoTruncateValue"), AutoTruncateValue);
  ini->WriteBool(kSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth());
  ini->WriteBool(kSection, QStringLiteral("AutoAddSheet"), AutoAddSheet);
  ini->WriteFloat(kSection, QStringLiteral("DefRowHeight"), DefRowHeight);
  ini->WriteInteger(kSection, QStringLiteral("SplitByRows"), SplitByRows);
}

void TOutfeed4XLS::LoadProperties(TQIniFile *ini) {
  TOutfeed4FormatText::LoadProperties(ini);
  // The present value serves as the default for each read, so a key absent from the file leaves
  // that setting as it was.
  AutoTruncateValue =
      ini->ReadBool(kSection, QStringLiteral("AutoTruncateValue"), AutoTruncateValue);
  SetAutoCalcColWidth(
      ini->ReadBool(kSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth()));
  AutoAddSheet = ini->ReadBool(kSection, QStringLiteral("AutoAddSheet"), AutoAddSheet);
  DefRowHeight = ini->ReadFloat(kSection, QStringLiteral("DefRowHeight"), DefRowHeight);
  SplitByRows = ini->ReadInteger(kSection, QStringLiteral("SplitByRows"), SplitByRows);
}

// ---------------------------------------------------------------------------
// Records

void TOutfeed4XLS::Record(quint16 id, int length) {
  // The payload must already stand at FBuffer + 4; this puts the four bytes of identifier and
  // length in front and writes both together. The buffer is shared by all the record writers, so a
  // payload has to be completed and sent before another record is begun. Nothing here splits a
  // long payload into continuation records, so the caller keeps it within the buffer and the
  // format's record limit.
  PutWord(FBuffer, id);
  PutWord(FBuffer + 2, quint16(length));
  WriteChecked(FStream, FBuffer, 4 + length);
}

void TOutfeed4XLS::RecordWord(quint16 id, quint16 value) {
  // This overwrites the start of the shared payload, so it cannot be called between filling
  // FBuffer + 4 for another record and sending that one.
  PutWord(FBuffer + 4, value);
  Record(id, 2);
}

quint8 *TOutfeed4XLS::CellHead(int row, int col, quint16 xf) {
  // Rows and columns are counted ahead of every write; a place outside the
  // sheet would wrap onto another cell.
  if (row < 0 || row > kMaxRow)
    throw ExlsFileError(LoadExportString(34822));
  if (col < 0 || col > kMaxCol)
    throw ExlsFileError(LoadExportString(35001));
  // The sheet's used range is collected here, cell by cell, and FinishWorkbook writes it into the
  // DIMENSIONS record. It is found by sheet index, so BeginSheet must have registered the sheet
  // before its first cell.
  FBoundSheets.CheckCell(FCurrentSheet->SheetIndex(), row, col);
  quint8 *b = FBuffer + 4;
  PutWord(b, quint16(row));
  PutWord(b + 2, quint16(col));
  PutWord(b + 4, xf);
  return b;
}

void TOutfeed4XLS::WriteStringCell(int row, int col, const QString &text, quint16 xf) {
  // The place is checked before the text enters the shared string table, so a refused cell adds no
  // string. The cell itself holds just the 4-byte index of its text, which makes the payload 6 + 4
  // = 10 bytes.
  quint8 *b = CellHead(row, col, xf);
  PutDWord(b + 6, quint32(FSST->AddString(text)));
  Record(0x00FD, 10);
}

void TOutfeed4XLS::WriteBooleanCell(int row, int col, bool value, quint16 xf) {
  quint8 *b = CellHead(row, col, xf);
  b[6] = value ? 1 : 0;
  // The zero marks the byte before it as a boolean; the same record type also carries error codes.
  b[7] = 0;
  Record(0x0205, 8);
}

void TOutfeed4XLS::WriteNumberCell(int row, int col, double value, quint16 xf) {
  quint8 *b = CellHead(row, col, xf);
  PutDouble(b + 6, value);
  Record(0x0203, 14);
}

void TOutfeed4XLS::WriteBlankCell(int row, int col, quint16 xf) {
  CellHead(row, col, xf);
  Record(0x0201, 6);
}

void TOutfeed4XLS::WriteAggregateCell(int row, int col, quint16 xf, TxlsAggregate aggregate,
                                      int lastCol, int firstCol, int lastRow, int firstRow) {
  // Spreadsheet function numbers, looked up by the value of the TxlsAggregate, so the order here
  // must follow that enumeration. Note that the parameters give the last column and row ahead of
  // the first ones.
  static const quint16 functions[] = {4, 4, 5, 6, 7, 0};
  quint8 *b = CellHead(row, col, xf);
  std::memset(b + 6, 0, 29);
  // The cached result stays zero, and this flag asks the spreadsheet program to calculate the
  // formula when it loads the file, so no total has to be computed here.
  PutWord(b + 14, 0x0002);
  // The length of the formula that follows: 9 bytes for the area (token, two rows, two columns)
  // and 4 for the function call (token, argument count, function number). Starting at offset 22 it
  // ends at 35, the length of the record.
  PutWord(b + 20, 13);
  b[22] = 0x25;
  PutWord(b + 23, quint16(firstRow));
  PutWord(b + 25, quint16(lastRow));
  // The two high bits mark the row and the column of the reference as relative, so the formula
  // reads A1:A9 rather than $A$1:$A$9 and adjusts when it is copied.
  PutWord(b + 27, quint16(firstCol) | 0xC000);
  PutWord(b + 29, quint16(lastCol) | 0xC000);
  b[31] = 0x42;
  b[32] = 1;
  PutWord(b + 33, functions[aggregate]);
  Record(0x0006, 35);
}

void TOutfeed4XLS::CheckColumnWidth(const QString &text, quint16 xf, int column) {
  // Does nothing unless the current sheet measures its columns and the column is one that
  // FillColumnWidths made room for. That also keeps the index below inside the vector.
  if (!FCurrentSheet || !FCurrentSheet->AutoCalcColWidth || column < 0 ||
      column >= int(FColumnWidths.size()))
    return;
  static const TxlsFont defaultFont;
  // XF 15 is the default cell format written by WriteLateGlobals and has no entry in the tables,
  // so it is measured with the default font.
  const TxlsXFormat *format = xf == 15 ? nullptr : FTables->FormatByFormatIndex(xf);
  const TxlsFont &font = format && format->Font ? *format->Font : defaultFont;
  const IXlsTextMetrics &m = XlsTextMetrics();
  const double digit = m.TextWidth(defaultFont, QStringLiteral("0"));
  // The widest line of the text, and a digit more for the cell's margin.
  double widest = 0;
  for (const QString &line : text.split(u'\n'))
    widest = qMax(widest, m.TextWidth(font, line + u'0'));
  // Widths are counted in digits of the default font and stored in 1/256 of one. With a digit of 7
  // and a widest line of 57, margin included, 57 / 7 rounds up to 9 and gives 2304. From 256
  // digits on the product no longer fits 16 bits and is held at 0xFFFF.
  const double units = digit > 0 ? std::ceil(widest / digit) : 0;
  const quint16 width = units >= 256 ? 0xFFFF : quint16(units * 256);
  FColumnWidths[column] = qMax(FColumnWidths[column], width);
}

void TOutfeed4XLS::GrowColumnWidthByHalf(int column) {
  if (column >= 0 && column < int(FColumnWidths.size())) {
    // The sum is made in int so that it cannot wrap: 6000 becomes 9000, while 50000 would become
    // 75000 and is held at 65535.
    const int w = FColumnWidths[column];
    FColumnWidths[column] = quint16(qMin(w + w / 2, 0xFFFF));
  }
}

void TOutfeed4XLS::CheckRowHeight(quint16 xf, int row) {
  const TxlsXFormat *format = xf == 15 ? nullptr : FTables->FormatByFormatIndex(xf);
  if (!format || !format->Font)
    return;
  const TxlsFont &f = *format->Font;
  // Text in the plain default font fits the default row height, so the row gets no entry of its
  // own.
  if (f.Size() == 10 && f.Style() == 0 && !f.IsNameStored())
    return;
  // The subscript creates a zero entry for a row seen for the first time. The maximum then keeps
  // the tallest font met in the row, in whatever order its cells arrive.
  int &height = FRowHeights[row];
  height = qMax(height, XlsTextMetrics().LineHeightTwips(f));
}

// ---------------------------------------------------------------------------
// The run

void TOutfeed4XLS::Execute() {
  // The order matters: a result still being shown from an earlier run is waited for before
  // anything is changed. From StampFileName on, both ways out, the normal one and the outer catch,
  // go through RestoreFileName.
  WaitForShowResult(5000);
  StampFileName();
  try {
    if (FileName().isEmpty())
      throw EOutfeedError(LoadExportString(sYrtM_FileNotPresent));
    const QString folder = FileName().contains(u'/') ? QFileInfo(FileName()).path()
                                                     : QCoreApplication::applicationDirPath();
    if (!QFileInfo(folder).isDir()) {
      QDir().mkpath(folder);
      if (!QFileInfo(folder).isDir())
        throw EOutfeedError(Format(LoadExportString(sYrtM_DirNotFound), {folder}));
    }
    // A failed or stopped run leaves the previous file as it was and no
    // half-written workbook under the target's name.
    const QString temporary =
        FileName() + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    bool finished = false;
    try {
      FTables = std::make_unique<TxlsFormatTables>();
      FCutTexts = 0;
      FSST = std::make_unique<TsstStrings>();
      FSST->SetAutoTruncateValue(AutoTruncateValue);
      FBoundSheets.Clear();
      FRowHeights.clear();
      FFirstSheet = true;
      FDrawingShapes.clear();
      FHasCharts = false;
      PreparePictures();
      // Lives until the end of the try block, so the sheets' file is removed on success and on
      // failure alike. FStream merely points into it and has to be cleared before it can be used
      // again.
      TXlsTempFile sheets;
      FStream = sheets.Stream();
      finished = ExportSheets();
      if (finished)
        FinishWorkbook(temporary, sheets.Stream());
      FStream = nullptr;
      FTables.reset();
      // The count of shortened texts is held by the string table, so it is read before the table
      // is released.
      FCutTexts = FSST->CutCount();
      FSST.reset();
      FConverted.clear();
      // The temporary name is the target's name with the process number and ".tmp" added, such as
      // book.xls.412.tmp, so the rename stays within one folder. It comes after FinishWorkbook has
      // closed the file.
      if (finished && std::rename(QFile::encodeName(temporary).constData(),
                                  QFile::encodeName(FileName()).constData()) != 0)
        throw EOutfeedError(QStringLiteral("Cannot create file %1").arg(FileName()));
    } catch (...) {
      // The stream this pointed to was already destroyed when the exception left the try block.
      // The tables are dropped as well, so nothing of the failed run is carried into the next one.
      FStream = nullptr;
      FTables.reset();
      FSST.reset();
      FConverted.clear();
      FCurrentSheet = nullptr;
      QFile::remove(temporary);
      throw;
    }
    if (finished) {
      // Kept apart because RestoreFileName below puts the component's own name back, while the
      // name of the file just written is still wanted for showing it.
      FShownFileName = FileName();
      // Only a file to be opened or printed needs the main thread afterwards.
      if (ShowFile() || PrintFile())
        StartShowResult();
    }
  } catch (...) {
    RestoreFileName();
    throw;
  }
  RestoreFileName();
}

bool TOutfeed4XLS::ExportSheets() {
  {
    // The early globals are small: they are kept in memory for the end.
    TMemoryStream early;
    // The record writers send everything to FStream, so it is pointed at the memory stream for the
    // early globals and then back at the sheets' file. If the writing throws, Execute clears the
    // pointer.
    TStream *sheets = FStream;
    FStream = &early;
    WriteEarlyGlobals();
    FStream = sheets;
    FEarlyGlobals = QByteArray(static_cast<const char *>(early.Memory()), int(early.Size()));
  }
  int exported = 0;
  for (int i = 0; i < Sheets->Count(); ++i) {
    Sheets->Item(i)->CheckDataSourceActivity();
    exported += Sheets->Item(i)->Exported ? 1 : 0;
  }
  bool temporary = false;
  // With no sheet marked for export, one is made from the component's own properties, so the rest
  // of the run deals with sheets alone.
  if (exported == 0) {
    TxlsSheet *sheet = Sheets->Add();
    sheet->LoadFromOutfeedXLS(this);
    sheet->CheckDataSourceActivity();
    temporary = true;
  }
  // The sheet made from the component's own properties goes back into
  // them; sheets added by splitting stay.
  auto putBack = [this, temporary] {
    if (temporary && Sheets->Count() == 1) {
      Sheets->Item(0)->SaveToOutfeedXLS(this);
      Sheets->Delete(0);
    }
  };
  FContinuations.clear();
  bool finished = false;
  try {
    // The sources are checked before BeginExport, so a sheet without one stops the run before any
    // sheet has been written.
    for (int i = 0; i < Sheets->Count(); ++i) {
      TxlsSheet *sheet = Sheets->Item(i);
      if (!sheet->Exported)
        continue;
      const TOutfeedSourceRef src = sheet->SourceRef();
      if (!src.Check()) {
        const QString message =
            Format(LoadExportString(sYrtM_ExportSourceNotAssigned), {src.Name()});
        throw EOutfeedError(
            Format(LoadExportString(sYrtM_DefineSheetError), {sheet->Title, message}));
      }
      // Only the sheet made from the component insists on an open and, unless empty exports are
      // allowed, non-empty source. For sheets set up by the user, ExportSheet opens a closed
      // source itself.
      if (temporary) {
        if (!src.Active())
          throw EOutfeedError(Format(LoadExportString(sYrtM_ExportSourceNotActive), {src.Name()}));
        if (!ExportEmpty() && src.Empty())
          throw EOutfeedError(Format(LoadExportString(sYrtM_ExportSourceEmpty), {src.Name()}));
      }
    }
    BeginExport();
    if (!Aborted()) {
      BeforeExportRows();
      // The count is read anew on every pass because SplitSheet inserts the continuation directly
      // after the current sheet. The next pass then picks it up, ahead of the sheets that
      // followed.
      for (int i = 0; i < Sheets->Count() && !Aborted(); ++i) {
        TxlsSheet *sheet = Sheets->Item(i);
        if (sheet->Exported)
          ExportSheet(sheet);
      }
      finished = true;
      AfterExportRows();
    }
  } catch (...) {
    FCurrentSheet = nullptr;
    EndExport();
    putBack();
    throw;
  }
  FCurrentSheet = nullptr;
  EndExport();
  putBack();
  return finished;
}

void TOutfeed4XLS::ExportSheet(TxlsSheet *sheet) {
  const int index = sheet->SheetIndex();
  const TOutfeedSourceRef src = sheet->SourceRef();
  const bool opened = !sheet->IsDataSourceActive && !src.Active();
  if (opened)
    src.Open();
  FCurrentSheet = sheet;
  if (OnBeforeExportSheet)
    OnBeforeExportSheet(this, index);
  src.DisableControls();
  try {
    sheet->PrepareExport();
    const int columns = sheet->Columns()->Count();
    // The column number of the last field must not pass 255. Starting at column 250, six fields
    // end exactly there and are accepted (250 + 6 = 256), while seven are refused. This is settled
    // before any record of the sheet is written.
    if (columns >= 255 || sheet->StartDataCol + columns > kMaxCol + 1)
      throw EOutfeedError(LoadExportString(35001));
    SetAborted(false);
    // The column list is read after PrepareExport. BeginSheet then has to come before the header
    // and captions, because every cell needs the sheet's entry in FBoundSheets.
    FillColumnWidths(sheet);
    sheet->SetTotalCols(columns + sheet->StartDataCol);
    BeginSheet(sheet);
    sheet->WriteHeader();
    if (!Aborted() && sheet->AllowCaptions)
      sheet->WriteCaptions();
    if (!Aborted()) {
      // A continuation goes on from the record at which the sheet before it stopped. Moving to the
      // first record would export the earlier ones again.
      const bool continuation = FContinuations.contains(sheet);
      int counter = 0;
      if (sheet->GoToFirstRecord && !continuation)
        src.First();
      for (int k = 0; k < sheet->SkipRecCount; ++k) {
        src.Next(counter);
        if (OnSkippedRecord)
          OnSkippedRecord(this, counter);
      }
      // The sheet counts the records it exports, as every other format does:
      // "skip 2, export only 2" gives two rows, and a list view is read at
      // the skipped count plus this counter.
      sheet->SetRecordCounter(0);
      // The rows a sheet still needs after a record: a group's free row, the
      // aggregate row and the footer.
      const int footer = sheet->FooterRows ? sheet->FooterRows : int(sheet->Footer.size());
      bool aggregates = bool(OnGetAggregateParams);
      for (int j = 0; j < sheet->FieldFormats->Count(); ++j)
        aggregates |= sheet->FieldFormats->Item(j)->Aggregate() != aggNone;
      const int reserve =
          footer + (aggregates ? 1 : 0) + (sheet->SubAggControlColumn().isEmpty() ? 0 : 1);
      while (!src.Eof(sheet->SkipRecCount, sheet->ExportRecCount, sheet->RecordCounter())) {
        counter = sheet->RecordCounter();
        // Zero means no limit. This test stands before both splits, so a sheet that ends exactly
        // at its record count does not produce an empty continuation.
        if (sheet->ExportRecCount > 0 && counter >= sheet->ExportRecCount)
          break;
        // Room is needed for one more record and the reserved rows. With two footer rows and an
        // aggregate row the reserve is 3: at row 65532 the sum is 65536 and the record still fits,
        // at 65533 the sheet is full.
        if (sheet->CurrentRow() + 1 + reserve > kMaxRow + 1) {
          if (!AutoAddSheet)
            throw EOutfeedError(LoadExportString(34822));
          SplitSheet(sheet);
          break;
        }
        // This split is asked for by the sheet itself and does not depend on AutoAddSheet.
        if (sheet->SplitByRows > 0 && counter >= sheet->SplitByRows) {
          SplitSheet(sheet);
          break;
        }
        if (Aborted() && !CanContinue())
          break;
        sheet->ReadRecord();
        bool allow = true;
        if (OnBeforeExportRow)
          OnBeforeExportRow(this, sheet->ExportRow(), allow);
        // The second handler is asked only when the first one has allowed the row, so it can
        // refuse a row but cannot bring back one already refused.
        if (allow && OnAdvancedBeforeExportRow)
          OnAdvancedBeforeExportRow(this, index, allow, sheet->ExportRow());
        // A refused record is not written but is still counted below, so it uses up part of
        // ExportRecCount and SplitByRows.
        if (allow)
          sheet->WriteRecord();
        // Leaves before the move to the next record, so the source stays where the user had it.
        // The counters are not raised and the exported-record events are not sent for this one
        // record.
        if (sheet->CurrentRecordOnly)
          break;
        src.Next(counter);
        sheet->SetRecordCounter(counter);
        SetRecordCounter(RecordCounter() + 1);
        if (OnExportedRecord)
          OnExportedRecord(this, RecordCounter());
        if (OnAdvancedExportedRecord)
          OnAdvancedExportedRecord(this, index, counter);
      }
    }
    // The aggregate row is written before the widths are stored, so what it adds to them still
    // counts. Whatever the footer below measures comes too late for that.
    sheet->WriteAggregates();
    if (sheet->AutoCalcColWidth && FColInfoPos >= 0) {
      // The column records were written ahead of the cells, when the widths were not yet known,
      // and are now corrected in place. The end position is remembered and restored, as the next
      // records would otherwise overwrite the sheet's beginning.
      const qint64 end = FStream->Position();
      for (size_t i = 0; i < FColumnWidths.size(); ++i) {
        // A column that received nothing keeps the width it was given.
        if (FColumnWidths[i] == 0)
          continue;
        quint8 w[2];
        PutWord(w, FColumnWidths[i]);
        // The arithmetic takes each column's record as 15 bytes, one per field and in field order;
        // the width follows the 4-byte header and two column numbers. For the third field (i = 2)
        // that is 2 * 15 + 8 = 38 bytes past FColInfoPos. A change in how the column records are
        // saved must be matched here.
        FStream->SetPosition(FColInfoPos + qint64(i) * 15 + 8);
        WriteChecked(FStream, w, 2);
      }
      FStream->SetPosition(end);
    }
    sheet->WriteFooter();
    EndSheet(sheet);
  } catch (...) {
    // The source gets its controls back, and is closed if it was opened here, before the error
    // goes on to ExportSheets.
    src.EnableControls();
    if (opened)
      src.Close();
    throw;
  }
  src.EnableControls();
  if (opened)
    src.Close();
  if (OnAfterExportSheet)
    OnAfterExportSheet(this, index);
}

void TOutfeed4XLS::SplitSheet(TxlsSheet *sheet) {
  const int at = sheet->SheetIndex() + 1;
  auto *next = static_cast<TxlsSheet *>(Sheets->Insert(at));
  // The count already includes the sheet just inserted, so splitting a lone sheet names the new
  // one "Sheet 2". The title is set after Assign, which would otherwise put the old sheet's title
  // over it.
  const QString title = QStringLiteral("Sheet %1").arg(Sheets->Count());
  next->Assign(sheet);
  next->Title = title;
  next->SkipRecCount = 0;
  // The source stays open for the continuation; it is closed with the
  // last sheet that reads it.
  next->IsDataSourceActive = true;
  // The limit is shared out between the two: of 100 records with 40 exported, the continuation
  // gets 60. The remainder cannot be 0, which would mean no limit, because ExportSheet leaves its
  // loop at the limit before it considers a split.
  if (sheet->ExportRecCount > 0)
    next->ExportRecCount = sheet->ExportRecCount - sheet->RecordCounter();
  sheet->ExportRecCount = sheet->RecordCounter();
  FContinuations.insert(next);
}

void TOutfeed4XLS::WriteEarlyGlobals() {
  quint8 *b = FBuffer + 4;
  WriteBOF(0x0005);
  // The user name record has a fixed length of 112 bytes, padded with blanks. Three bytes go to
  // the length and flag, which leaves 109 for the text.
  std::memset(b, ' ', 112);
  const QByteArray user =
      QStringLiteral("%1 %2").arg(QStringLiteral("Tessaly export"), Version()).toLatin1().left(109);
  PutWord(b, quint16(user.size()));
  b[2] = 0;
  std::memcpy(b + 3, user.constData(), user.size());
  Record(0x005C, 112);
  RecordWord(0x0042, 1252);
  RecordWord(0x0161, 0);
  RecordWord(0x009C, 14);
  RecordWord(0x0019, 0);
  RecordWord(0x0012, 0);
  RecordWord(0x0013, 0);
  RecordWord(0x01AF, 0);
  RecordWord(0x01BC, 0);
  const quint16 window1[] = {120, 120, 23820, 15720, 0x0038, 0, 0, 1, 600};
  for (int i = 0; i < 9; ++i)
    PutWord(b + 2 * i, window1[i]);
  Record(0x003D, 18);
  RecordWord(0x0040, 0);
  RecordWord(0x008D, 0);
  RecordWord(0x0022, 0);
  RecordWord(0x000E, 1);
  RecordWord(0x01B7, 0);
  RecordWord(0x00DA, 0);
}

void TOutfeed4XLS::FillColumnWidths(TxlsSheet *sheet) {
  // Zero means that nothing is known of the column yet. A width given in ColumnsWidth becomes the
  // starting value, so measuring can widen such a column but not narrow it. Names are compared
  // without regard to case, and the last matching entry wins.
  FColumnWidths.assign(size_t(sheet->Columns()->Count()), 0);
  for (int i = 0; i < sheet->Columns()->Count(); ++i) {
    const QString name = sheet->Columns()->Items(i)->Name();
    for (const QString &entry : sheet->ColumnsWidth)
      if (entry.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
        FColumnWidths[i] = XlsCharsToWidth(entry.section(u'=', 1).toInt());
  }
}

void TOutfeed4XLS::BeginSheet(TxlsSheet *sheet) {
  TxlsBoundSheet bound;
  bound.Index = sheet->SheetIndex();
  bound.Title = sheet->Title;
  // An offset within the sheets' temporary file. FinishWorkbook adds the size of the globals once
  // that is known.
  bound.BOFPos = FStream->Position();
  quint8 *b = FBuffer + 4;
  WriteBOF(0x0010);
  RecordWord(0x000D, 1);
  RecordWord(0x000C, 100);
  RecordWord(0x000F, 1);
  RecordWord(0x0011, 0);
  PutDouble(b, 0.001);
  Record(0x0010, 8);
  RecordWord(0x005F, 1);
  RecordWord(0x002A, 0);
  RecordWord(0x002B, 0);
  RecordWord(0x0082, 1);
  std::memset(b, 0, 8);
  Record(0x0080, 8);
  RecordWord(0x0055, quint16(sheet->DefColWidth));
  if (sheet->DefRowHeight != 0) {
    PutWord(b, 1);
    // Points are turned into twentieths of a point: a height of 12.75 is stored as 255.
    PutWord(b + 2, quint16(std::lround(sheet->DefRowHeight * 20)));
    Record(0x0225, 4);
  }
  RecordWord(0x0081, 0x04C1);
  for (const auto &[id, text] : {std::pair{quint16(0x0014), sheet->Options->PageHeader},
                                 std::pair{quint16(0x0015), sheet->Options->PageFooter}}) {
    // A page header or footer holds at most 255 characters.
    Record(id, text.isEmpty() ? 0 : PutString16(b, text.left(255)));
  }
  RecordWord(0x0083, 0);
  RecordWord(0x0084, 0);
  WriteSetup();
  WriteBackground(sheet);

  TxlsColInfoList infos;
  const TOutfeedColumns *columns = sheet->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    const QString name = columns->Items(i)->Name();
    // The first source that gives a width other than zero decides: the sheet's ColumnsWidth, the
    // field's format, the sheet's default, and at last 2 characters. An entry whose value is not a
    // number reads as 0 and so falls through to the next source.
    int chars = 0;
    for (const QString &entry : sheet->ColumnsWidth)
      if (entry.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
        chars = entry.section(u'=', 1).toInt();
    if (chars == 0) {
      const int ff = sheet->FieldFormats->IndexByName(name);
      if (ff >= 0)
        chars = sheet->FieldFormats->Item(ff)->Width();
    }
    if (chars == 0)
      chars = sheet->DefColWidth;
    if (chars == 0)
      chars = 2;
    infos.Add({quint16(sheet->StartDataCol + i), XlsCharsToWidth(chars), 15, 0});
  }
  // A sheet without fields has no names to match, so the entries are taken as column names instead
  // and their numbers made zero-based. Names that give no column of the sheet are passed over.
  if (columns->Count() == 0)
    for (const QString &entry : sheet->ColumnsWidth) {
      const int col = ColumnNameToNumber(entry.section(u'=', 0, 0).trimmed()) - 1;
      if (col >= 0 && col <= kMaxCol)
        infos.Add({quint16(col), XlsCharsToWidth(entry.section(u'=', 1).toInt()), 15, 0});
    }
  // The value -1 tells ExportSheet that there are no column records to correct.
  FColInfoPos = infos.Count() ? FStream->Position() : -1;
  infos.Save(FStream);
  // The used range is not known until the cells are written, so the record goes out with zeros and
  // its position is kept for FinishWorkbook.
  bound.DimensionPos = FStream->Position();
  std::memset(b, 0, 14);
  Record(0x0200, 14);
  FBoundSheets.Add(bound);
}

void TOutfeed4XLS::WriteBOF(quint16 type) {
  quint8 *b = FBuffer + 4;
  // Clears the start of the shared payload, so a caller fills in its own data only after this
  // call. The version 0x0600 marks the stream as BIFF8, and the type tells the workbook globals
  // (0x0005) from a worksheet (0x0010).
  std::memset(b, 0, 16);
  PutWord(b, 0x0600);
  PutWord(b + 2, type);
  PutWord(b + 4, 3515);
  PutWord(b + 6, 1996);
  PutDWord(b + 12, 0x0206);
  Record(kBOF, 16);
}

void TOutfeed4XLS::WriteSetup() {
  quint8 *b = FBuffer + 4;
  const TXlsPageSetup &p = *PageSetup;
  const int sheets = Sheets->Count();
  std::memset(b, 0, 34);
  PutWord(b, quint16(p.PaperSize()));
  PutWord(b + 2, quint16(p.Scale()));
  // The first page number is taken over only when it is below the number of sheets and there are
  // at least two: with three sheets a start of 2 is kept, while 3 becomes 1. Sheets that a later
  // split adds are not counted yet.
  PutWord(b + 4, quint16(sheets >= 2 && p.PageStart() < sheets ? p.PageStart() : 1));
  PutWord(b + 6, quint16(p.FitWidth()));
  PutWord(b + 8, quint16(p.FitHeight()));
  quint16 options = 0;
  options |= p.LeftToRight() ? 0x0001 : 0;
  options |= p.PortraitOrient() ? 0x0040 : 0;
  options |= p.NoPlsDef() ? 0x0004 : 0;
  options |= p.NoColor() ? 0x0008 : 0;
  options |= p.DraftQuality() ? 0x0010 : 0;
  options |= p.PrintNotes() ? 0x0020 : 0;
  options |= p.UsePageDef() ? 0x0080 : 0;
  options |= p.PrintNotesAtEnd() ? 0x0200 : 0;
  PutWord(b + 10, options);
  PutWord(b + 14, 2208);
  PutDouble(b + 16, 0.0);
  PutDouble(b + 24, 0.0);
  PutWord(b + 32, quint16(p.CopiesCount()));
  Record(0x00A1, 34);
}

void TOutfeed4XLS::EndSheet(TxlsSheet *sheet) {
  quint8 *b = FBuffer + 4;
  const TxlsFormat &data = *sheet->Options->DataFormat();
  for (int i = 0; i < sheet->Cells->Count(); ++i) {
    const TxlsCell *c = sheet->Cells->Item(i);
    // An invalid cell, or one beyond the last column, is left out silently instead of reaching
    // CellHead, which would end the whole run with an error.
    if (!c->IsValid() || c->Col - 1 > kMaxCol)
      continue;
    // Cells are placed by the user with numbers from 1 and stored from 0, so row 1, column 1 is
    // A1.
    const int row = c->Row - 1, col = c->Col - 1;
    switch (c->CellType) {
    case ctBoolean:
      WriteBooleanCell(row, col, c->BooleanValue,
                       FTables->GetXFIndex(QStringLiteral("General"), c->Format(), data));
      break;
    case ctDateTime:
      // The file format has no date cell: a date is an ordinary number, and its number format
      // alone makes it show as a date. The user's format is therefore translated to a spreadsheet
      // code first.
      WriteNumberCell(row, col, c->DateTimeValue,
                      FTables->GetXFIndex(OfficeValues::SpreadsheetFormatCode(c->DateTimeFormat),
                                          c->Format(), data));
      break;
    case ctNumeric:
      WriteNumberCell(row, col, c->NumericValue,
                      FTables->GetXFIndex(c->NumericFormat, c->Format(), data));
      break;
    case ctString: {
      const quint16 xf = FTables->GetXFIndex(QStringLiteral("General"), c->Format(), data);
      // An empty text becomes a blank cell, which keeps the formatting and adds nothing to the
      // string table.
      if (c->StringValue.isEmpty())
        WriteBlankCell(row, col, xf);
      else
        WriteStringCell(row, col, c->StringValue, xf);
      break;
    }
    }
  }
  // MERGEDCELLS, as many records as the ranges need.
  std::vector<const TxlsMergedCells *> merged;
  for (int i = 0; i < sheet->MergedCells->Count(); ++i)
    if (sheet->MergedCells->Item(i)->IsValid())
      merged.push_back(sheet->MergedCells->Item(i));
  // One range takes 8 bytes after a 2-byte count, so a full record has 2 + 8 * 1024 = 8194 bytes
  // and stays under the BIFF8 limit of 8224. With 1500 ranges there are two records, of 1024 and
  // 476.
  constexpr size_t kPerRecord = 1024;
  for (size_t from = 0; from < merged.size(); from += kPerRecord) {
    const size_t n = std::min(kPerRecord, merged.size() - from);
    PutWord(b, quint16(n));
    for (size_t k = 0; k < n; ++k) {
      const TxlsMergedCells *m = merged[from + k];
      PutWord(b + 2 + 8 * k, m->FirstRow - 1);
      PutWord(b + 4 + 8 * k, m->LastRow - 1);
      PutWord(b + 6 + 8 * k, m->FirstCol - 1);
      PutWord(b + 8 + 8 * k, m->LastCol - 1);
    }
    Record(0x00E5, int(2 + 8 * n));
  }
  // Links are gone through twice: here each title is written as an ordinary text cell, and further
  // down the records follow that turn those cells into links.
  for (int i = 0; i < sheet->Hyperlinks->Count(); ++i) {
    const TxlsHyperlink *link = sheet->Hyperlinks->Item(i);
    if (link->IsValid())
      WriteStringCell(link->Row - 1, link->Col - 1, link->Title,
                      FTables->GetXFIndex(QStringLiteral("General"), link->Format(), data));
  }
  std::memset(b, 0, 18);
  // The two values differ in the bit that marks a sheet as selected. Only the first sheet written
  // gets it; more than one selected sheet would open as a group, where an edit applies to all of
  // them.
  PutWord(b, FFirstSheet ? 0x06B6 : 0x04B6);
  Record(0x023E, 18);
  FFirstSheet = false;
  std::memset(b, 0, 15);
  b[0] = 3;
  PutWord(b + 7, 1);
  Record(0x001D, 15);
  for (int i = 0; i < sheet->Hyperlinks->Count(); ++i)
    if (sheet->Hyperlinks->Item(i)->IsValid())
      WriteHyperlinkRecords(sheet->Hyperlinks->Item(i));
  WriteDrawings(sheet);
  Record(kEOF, 0);
}

void TOutfeed4XLS::WriteHyperlinkRecords(const TxlsHyperlink *link) {
  const int size = link->Size();
  // A link too long for one record keeps its title cell only.
  if (size > kBiffChunk)
    return;
  // The zero fill supplies the string terminators and reserved bytes that the code below merely
  // steps over. The steps must add up to link->Size(), since the buffer has exactly that length.
  QByteArray body(size, '\0');
  auto *b = reinterpret_cast<quint8 *>(body.data());
  const quint16 row = link->Row - 1, col = link->Col - 1;
  PutWord(b, row);
  PutWord(b + 2, row);
  PutWord(b + 4, col);
  PutWord(b + 6, col);
  std::memcpy(b + 8, kGuidStdLink, 16);
  PutDWord(b + 24, 2);
  PutDWord(b + 28, 0x17);
  // The title is counted in characters with its terminator, unlike the address further down, which
  // is counted in bytes: "Home" gives 5 here.
  PutDWord(b + 32, quint32(link->Title.size() + 1));
  int at = 36;
  auto utf16 = [&](const QString &text) {
    for (const QChar ch : text) {
      PutWord(b + at, ch.unicode());
      at += 2;
    }
  };
  utf16(link->Title);
  at += 2;
  if (link->Style == hlsURL) {
    std::memcpy(b + at, kGuidUrlMoniker, 16);
    // A byte count with the 2-byte terminator: an address of 20 characters gives 42.
    PutDWord(b + at + 16, quint32(link->Target.size() * 2 + 2));
    at += 20;
    utf16(link->Target);
  } else {
    const QByteArray shortPath = link->ShortTarget();
    std::memcpy(b + at, kGuidFileMoniker, 16);
    at += 16 + 2;
    PutDWord(b + at, quint32(shortPath.size() + 1));
    at += 4;
    std::memcpy(b + at, shortPath.constData(), shortPath.size());
    at += int(shortPath.size()) + 1;
    const quint8 fixed[4] = {0xFF, 0xFF, 0xAD, 0xDE};
    std::memcpy(b + at, fixed, 4);
    // Steps over the 4 bytes just copied and 20 more that stay zero.
    at += 24;
    // The outer length covers the inner length field (4 bytes), the word that follows it (2) and
    // the text. For a path of 10 characters the two lengths are 26 and 20, and the text has no
    // terminator.
    PutDWord(b + at, quint32(link->Target.size() * 2 + 6));
    PutDWord(b + at + 4, quint32(link->Target.size() * 2));
    PutWord(b + at + 8, 3);
    at += 10;
    utf16(link->Target);
  }
  TbiffRecord record(0x01B8, size);
  std::memcpy(record.Data(), b, size);
  record.Save(FStream);
  if (link->ScreenTip.isEmpty())
    return;
  // The tip is cut so that 12 + 2 * characters + 2 stays within one record, as no continuation is
  // written for it.
  const QString tip = link->ScreenTip.left((kBiffChunk - 12) / 2 - 1);
  TbiffRecord tooltip(0x0800, int(12 + 2 * tip.size() + 2));
  quint8 *t = tooltip.Data();
  PutWord(t, 0x0800);
  PutWord(t + 2, row);
  PutWord(t + 4, row);
  PutWord(t + 6, col);
  PutWord(t + 8, col);
  for (qsizetype i = 0; i < tip.size(); ++i)
    PutWord(t + 10 + 2 * i, tip[i].unicode());
  tooltip.Save(FStream);
}

// ---------------------------------------------------------------------------
// The end of the workbook

void TOutfeed4XLS::WriteLateGlobals(TStream *out, std::vector<qint64> &boundSheetPositions) {
  // Record writes to FStream, so the palette reaches the globals only while this redirection is in
  // force. The last line of the method points it back at the sheets.
  TStream *sheets = FStream;
  FStream = out;
  quint8 *b = FBuffer + 4;
  const TxlsFont defaultFont;
  // In BIFF, font index 4 is never used: after the records 0 to 3 the next one counts as 5. These
  // four fill the lower numbers, so the first font of the tables has index 5.
  for (int i = 0; i < 4; ++i)
    defaultFont.MakeFontRecord()->Save(out);
  for (const auto &font : FTables->Fonts())
    font->MakeFontRecord()->Save(out);
  for (const auto &format : FTables->TextFormats()) {
    const QString text = format->FormatString.left(255);
    TbiffFormat record(int(text.size()));
    record.SetFormatID(format->FormatIndex);
    record.SetFormatLen(quint16(text.size()));
    record.SetFormatOpt(1);
    record.SetFormat(text);
    record.Save(out);
  }
  // The fixed XFs: the style XFs (the second to fifteenth with fonts of
  // their own), the default cell XF 15, and the built-in styles' XFs.
  auto styleXF = [&](quint16 font, quint16 format, quint16 data3) {
    TbiffXF record;
    record.SetFontIndex(font);
    record.SetFormatIndex(format);
    record.SetData1(0xFFF5);
    record.SetData2(0x0020);
    record.SetData3(data3);
    record.SetData7(0x20C0);
    record.Save(out);
  };
  // An XF is known by its place in the file, so order and number matter. This one and the fourteen
  // after it are 0 to 14, the default cell format is 15 and the five styles take 16 to 20, which
  // makes 21 the index of the first format from the tables. Another fixed XF would shift every
  // cell's formatting.
  styleXF(0, 0, 0);
  for (quint16 font : {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
    styleXF(font, 0, 0xF400);
  TbiffXF cellXF;
  WriteDefaultCellXF(cellXF);
  cellXF.Save(out);
  for (quint16 format : {0x2B, 0x29, 0x2C, 0x2A, 0x09})
    styleXF(0, format, 0);
  for (const auto &xf : FTables->XFormats()) {
    TbiffXF record;
    xf->WriteXFRecord(record);
    record.Save(out);
  }
  const quint8 styles[6][4] = {{0x10, 0x80, 0x03, 0xFF}, {0x11, 0x80, 0x06, 0xFF},
                               {0x12, 0x80, 0x04, 0xFF}, {0x13, 0x80, 0x07, 0xFF},
                               {0x00, 0x80, 0x00, 0xFF}, {0x14, 0x80, 0x05, 0xFF}};
  for (const auto &style : styles) {
    TbiffStyle record;
    std::memcpy(record.Data(), style, 4);
    record.Save(out);
  }
  const std::vector<TColor> &palette = XlsDefaultPalette();
  PutWord(b, kPaletteSize);
  for (int i = 0; i < kPaletteSize; ++i) {
    const int paletteIndex = 8 + i;
    const TColor c =
        paletteIndex >= 24 && paletteIndex <= 27 ? FExtendedPalette[paletteIndex - 24] : palette[i];
    b[2 + 4 * i] = quint8(c & 0xFF);
    b[3 + 4 * i] = quint8((c >> 8) & 0xFF);
    b[4 + 4 * i] = quint8((c >> 16) & 0xFF);
    b[5 + 4 * i] = 0;
  }
  Record(0x0092, 2 + 4 * kPaletteSize);
  boundSheetPositions.clear();
  for (int i = 0; i < FBoundSheets.Count(); ++i) {
    // A sheet name holds at most 31 characters.
    const QString title = FBoundSheets.Item(i).Title.left(31);
    TbiffBoundSheet record(int(title.size()));
    record.SetNameLen(quint8(title.size()));
    record.SetNameOpt(1);
    record.SetName(title);
    // The sheet's offset comes right after this record's header and is still unknown.
    // FinishWorkbook returns to this position plus 4 to fill it in.
    boundSheetPositions.push_back(out->Position());
    record.Save(out);
  }
  TbiffCountry country;
  country.SetCountryDef(1);
  country.SetCountryWinIni(1);
  country.Save(out);
  if (FHasCharts) {
    // The charts' series refer to their sheets through these.
    const quint16 count = quint16(FBoundSheets.Count());
    TbiffSupbookInternal supbook;
    supbook.SetSheetCount(count);
    supbook.Save(out);
    TbiffExternSheet externSheets(count);
    externSheets.SetRefCount(count);
    for (quint16 i = 0; i < count; ++i) {
      // Each reference names workbook entry 0 and a range from sheet i to sheet i, so the number
      // of a reference equals the number of its sheet.
      PutWord(externSheets.Data() + 2 + 6 * i, 0);
      PutWord(externSheets.Data() + 4 + 6 * i, i);
      PutWord(externSheets.Data() + 6 + 6 * i, i);
    }
    externSheets.Save(out);
  }
  WriteDrawingGroup(out);
  // The string table can be written only now, when the cells of every sheet have added their
  // texts.
  FSST->Save(out);
  FStream = sheets;
}

void TOutfeed4XLS::FinishWorkbook(const QString &fileName, TStream *sheets) {
  quint8 *b = FBuffer + 4;
  for (int i = 0; i < FBoundSheets.Count(); ++i) {
    const TxlsBoundSheet &bound = FBoundSheets.Item(i);
    // A negative first row or column means that the sheet received no cell; the zeros written by
    // BeginSheet then stay as its range.
    if (bound.FirstRow < 0 || bound.FirstCol < 0)
      continue;
    PutDWord(b, quint32(bound.FirstRow));
    // The last row and column are stored as one past the end: cells in rows 0 to 9 and columns 0
    // to 2 give 0, 10, 0 and 3.
    PutDWord(b + 4, quint32(bound.LastRow + 1));
    PutWord(b + 8, quint16(bound.FirstCol));
    PutWord(b + 10, quint16(bound.LastCol + 1));
    PutWord(b + 12, 0);
    sheets->SetPosition(bound.DimensionPos + 4);
    WriteChecked(sheets, b, 14);
  }
  TXlsTempFile late;
  std::vector<qint64> positions;
  WriteLateGlobals(late.Stream(), positions);
  // The sheets start after both parts of the globals and the 4-byte end record. With 300 early and
  // 2000 late bytes that is 2304, and a sheet at 5000 in the temporary file begins at 7304 in the
  // workbook stream.
  const qint64 globals = FEarlyGlobals.size() + late.Stream()->Size() + 4;
  for (int i = 0; i < FBoundSheets.Count(); ++i) {
    const qint64 at = globals + FBoundSheets.Item(i).BOFPos;
    // The field for the offset has 32 bits, and a larger value would wrap and point into another
    // place of the stream.
    if (at > 0xFFFFFFFFLL)
      throw ExlsFileError(QStringLiteral("The workbook is larger than 4 GB"));
    PutDWord(b, quint32(at));
    // Overwrites 4 bytes already there, so the late part keeps its size and the offsets computed
    // from it stay right.
    late.Stream()->SetPosition(positions[i] + 4);
    WriteChecked(late.Stream(), b, 4);
  }
  TStream *out = nullptr;
  std::unique_ptr<TCompoundFileWriter> writer;
  try {
    writer = OpenWorkbookStream(fileName, out);
  } catch (const Exception &) {
    throw EOutfeedError(QStringLiteral("Cannot create file %1").arg(fileName));
  }
  // The order and the lengths must match the sum used for the sheet offsets above: early globals,
  // late globals, end record, sheets. Anything added between them has to be added there too.
  WriteChecked(out, FEarlyGlobals.constData(), FEarlyGlobals.size());
  CopyStream(late.Stream(), out);
  // Written directly to the output, because Record would append it to FStream, which is the
  // sheets' temporary file at this point.
  PutWord(FBuffer, kEOF);
  PutWord(FBuffer + 2, 0);
  WriteChecked(out, FBuffer, 4);
  CopyStream(sheets, out);
  writer->Close();
}

} // namespace Outfeed4Xls
