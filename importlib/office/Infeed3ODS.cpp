#include "importlib/office/Infeed3ODS.h"

#include "importlib/office/Infeed3DocumentXml.h"
#include "platform/office/Zip.h"
#include "platform/rtl/IniFiles.h"

#include <algorithm>
#include <deque>
#include <limits>

using namespace DocumentXml;

namespace {

const QString SOdsOptions = QStringLiteral("ODS_OPTIONS");
const QString SContentPart = QStringLiteral("content.xml");
// Cells placed in one document at most: repeat counts multiply, and a few
// bytes of XML must not stand for billions of cells.
constexpr qint64 kMaxPlacedCells = qint64(1) << 26;
constexpr qint64 kMaxBlanks = 65536;
const QString SLineBreak = QStringLiteral("\r\n");
const QString SShapeText = QStringLiteral("t");

} // namespace

TODSSpreadSheet *TODSSpreadSheetList::Add() {
  FItems.push_back(std::make_unique<TODSSpreadSheet>());
  return FItems.back().get();
}

TODSSpreadSheet *TODSSpreadSheetList::GetSheetByName(const QString &Name) const {
  if (Name.isEmpty())
    return FItems.empty() ? nullptr : FItems.front().get();
  for (const auto &sheet : FItems)
    if (SameNameAZ(sheet->Name(), Name))
      return sheet.get();
  return nullptr;
}

// Walks the content part once, table by table. A table inside a cell is a
// table of its own, except a sub-table, which is laid out inside the cell
// that holds it.
class TOdfTableWalk {
public:
  // What the walk keeps of the tables' cells: every cell; none (the tables
  // and their extents only, a shape); the cells of one table, the Target-th
  // to start, for a reader that takes its rows as they come; or the cells of
  // every table's first rows and columns (SetHead).
  enum TMode { wmWhole, wmShape, wmStream, wmHead };
  TOdfTableWalk(TODSSpreadSheetList &Sheets, bool Expand, TMode Mode = wmWhole, int Target = -1)
      : FSheets(Sheets), FExpand(Expand), FMode(Mode), FTarget(Target) {}

  template <class TReader> void Run(TReader &Reader) {
    while (Step(Reader)) {
    }
  }
  void SetHead(qint64 Rows, qint64 Cols) {
    FHeadRows = Rows;
    FHeadCols = Cols;
  }
  // Takes the next node; false at the part's end.
  template <class TReader> bool Step(TReader &Reader);
  // Of a streamed walk: the rows of the target table that are final (no
  // later node changes a row above its last row read), all of them once
  // the table has ended.
  qint64 FinalRows() const {
    return FTargetEnded   ? std::numeric_limits<qint64>::max()
           : FTargetTable ? FTargetTable->NextRow
                          : 0;
  }
  // The target's cell kept, empty where there is none.
  QString Cell(qint64 Row, qint64 Col) const;
  // Lets the target's rows above Row go.
  void Release(qint64 Row);

private:
  struct TCell {
    qint64 Col = 0;
    qint64 Repeat = 1;
    qint64 ColSpan = 1;
    qint64 RowSpan = 1;
    qint64 SubCols = 0;
    bool Ignored = false;
    QString Text;
    int Paragraphs = 0;
    // The string value the cell states (office:string-value), which its
    // paragraphs only show: their line breaks are not the text's own.
    QString StringValue;
  };
  struct TTable {
    TODSSpreadSheet *Sheet = nullptr;
    std::unique_ptr<TODSSpreadSheet> Own;
    qint64 NextRow = 0;
    qint64 PendingEmpty = 0;
    qint64 SubFilledUntil = 0;
    bool InRow = false;
    qint64 RowStart = 0;
    qint64 RowRepeat = 1;
    bool RowHasContent = false;
    bool AfterSubTable = false;
    qint64 X = 0;
    std::vector<TCell> RowCells;
    bool InCell = false;
    TCell Cell;
    bool InParagraph = false;
    QString Paragraph;
  };

  template <class TReader> qint64 Count(TReader &Reader, const char *Name, qint64 Limit) const;
  template <class TReader> void StartTable(TReader &Reader);
  void EndTable();
  template <class TReader> void StartRow(TReader &Reader);
  void EndRow();
  template <class TReader> void StartCell(TReader &Reader, bool Covered);
  void EndCell();
  void EndParagraph();
  void Put(TTable &Table, qint64 Col, qint64 Row, const QString &Text);
  void Place(TTable &Table, const TCell &Cell, qint64 Row);
  [[noreturn]] void TooLarge() const;
  QString TableName() const;

  TODSSpreadSheetList &FSheets;
  bool FExpand;
  TMode FMode;
  int FTarget;
  qint64 FHeadRows = 0, FHeadCols = 0;
  std::vector<std::unique_ptr<TTable>> FStack;
  qint64 FPlaced = 0;
  // Notes, comments and frames inside a cell are not its text: the depth
  // of the one being passed over, -1 outside.
  int FSkipDepth = -1;
  // The target table while it is read, and its rows kept from FBase on
  // (each a list of columns and texts in column order).
  const TTable *FTargetTable = nullptr;
  bool FTargetEnded = false;
  std::deque<std::vector<std::pair<int, QString>>> FRows;
  qint64 FBase = 0;
};

QString TOdfTableWalk::Cell(qint64 Row, qint64 Col) const {
  if (Row < FBase || Row - FBase >= qint64(FRows.size()))
    return QString();
  const auto &cells = FRows[size_t(Row - FBase)];
  const auto at = std::lower_bound(cells.begin(), cells.end(), Col,
                                   [](const auto &c, qint64 n) { return c.first < n; });
  return at != cells.end() && at->first == Col ? at->second : QString();
}

void TOdfTableWalk::Release(qint64 Row) {
  while (FBase < Row && !FRows.empty()) {
    FRows.pop_front();
    ++FBase;
  }
  FBase = std::max(FBase, Row);
}

QString TOdfTableWalk::TableName() const {
  return FStack.empty() ? QString() : FStack.back()->Sheet->FName;
}

void TOdfTableWalk::TooLarge() const {
  throw EDocumentFileError(
      QStringLiteral("The table %1 is larger than a worksheet can hold").arg(TableName()));
}

template <class TReader>
qint64 TOdfTableWalk::Count(TReader &Reader, const char *Name, qint64 Limit) const {
  const QByteArray text = Reader.AttrBytes(Name);
  if (text.isEmpty())
    return 1;
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (!ok || value < 1)
    throw EDocumentFileError(QStringLiteral("The count \"%1\" of %2 in the table %3 is not valid")
                                 .arg(QString::fromUtf8(text), QLatin1String(Name), TableName()));
  // Counts beyond the limit matter only where they hold content.
  return std::min(value, Limit);
}

template <class TReader> void TOdfTableWalk::StartTable(TReader &Reader) {
  auto table = std::make_unique<TTable>();
  TTable *parent = FStack.empty() ? nullptr : FStack.back().get();
  if (Reader.HasAttr("is-sub-table") && parent && parent->InCell) {
    table->Own = std::make_unique<TODSSpreadSheet>();
    table->Sheet = table->Own.get();
  } else {
    table->Sheet = FSheets.Add();
    if (FMode == wmStream && FSheets.Count() - 1 == FTarget)
      FTargetTable = table.get();
  }
  table->Sheet->FName = Reader.Attr("name");
  FStack.push_back(std::move(table));
}

void TOdfTableWalk::EndTable() {
  std::unique_ptr<TTable> table = std::move(FStack.back());
  FStack.pop_back();
  if (table.get() == FTargetTable) {
    FTargetTable = nullptr;
    FTargetEnded = true;
  }
  TODSSpreadSheet &sheet = *table->Sheet;
  sheet.FDataCells.SetColCount(sheet.FColCount);
  sheet.FDataCells.SetRowCount(sheet.FRowCount);
  if (!table->Own)
    return;
  // A sub-table's top left lies at the cell that holds it.
  TTable &parent = *FStack.back();
  parent.Sheet->FIsComplexTable = true;
  const TVantixWideStringGrid &cells = sheet.FDataCells;
  for (int r = 0; r < cells.DataRowCount(); ++r)
    for (int c = 0; c < cells.RowCellCount(r); ++c)
      if (!cells.CellIsEmpty(c, r))
        Put(parent, parent.Cell.Col + c, parent.RowStart + r, cells.Cells(c, r));
  if (sheet.FRowCount > 0 || sheet.FColCount > 0)
    parent.RowHasContent = true;
  parent.Cell.SubCols = std::max<qint64>(parent.Cell.SubCols, sheet.FColCount);
  parent.SubFilledUntil = std::max(parent.SubFilledUntil, parent.RowStart + sheet.FRowCount);
  parent.AfterSubTable = true;
}

template <class TReader> void TOdfTableWalk::StartRow(TReader &Reader) {
  TTable &t = *FStack.back();
  t.InRow = true;
  t.RowRepeat = Count(Reader, "number-rows-repeated", TVantixWideStringGrid::kMaxRows + 1);
  t.RowStart = std::max(t.NextRow + t.PendingEmpty, t.SubFilledUntil);
  t.X = 0;
  t.RowCells.clear();
  t.RowHasContent = false;
  t.AfterSubTable = false;
}

void TOdfTableWalk::EndRow() {
  TTable &t = *FStack.back();
  t.InRow = false;
  if (t.RowCells.empty() && !t.RowHasContent) {
    // Empty rows count only when content follows them.
    t.PendingEmpty = std::min<qint64>(t.RowStart + t.RowRepeat - t.NextRow, qint64(1) << 40);
    return;
  }
  if (t.RowStart + t.RowRepeat > TVantixWideStringGrid::kMaxRows)
    TooLarge();
  for (qint64 rep = 0; rep < t.RowRepeat; ++rep)
    for (const TCell &cell : t.RowCells)
      Place(t, cell, t.RowStart + rep);
  t.NextRow = t.RowStart + t.RowRepeat;
  t.PendingEmpty = 0;
  t.Sheet->FRowCount = std::max<qint64>(t.Sheet->FRowCount, t.NextRow);
}

template <class TReader> void TOdfTableWalk::StartCell(TReader &Reader, bool Covered) {
  TTable &t = *FStack.back();
  t.InCell = true;
  t.Cell = TCell();
  t.Cell.Col = t.X;
  // After a sub-table its covered neighbours do not move the cursor: the
  // sub-table moved it across its width.
  t.Cell.Ignored = Covered && t.AfterSubTable;
  if (!Covered)
    t.AfterSubTable = false;
  constexpr qint64 limit = TVantixWideStringGrid::kMaxCols + 1;
  t.Cell.Repeat = Count(Reader, "number-columns-repeated", limit);
  if (!Covered) {
    t.Cell.ColSpan = Count(Reader, "number-columns-spanned", limit);
    t.Cell.RowSpan = Count(Reader, "number-rows-spanned", TVantixWideStringGrid::kMaxRows + 1);
    if (FMode != wmShape && Reader.AttrBytes("value-type") == "string")
      t.Cell.StringValue = QString::fromUtf8(Reader.AttrBytes("string-value"));
  }
}

void TOdfTableWalk::EndCell() {
  TTable &t = *FStack.back();
  t.InCell = false;
  if (t.Cell.Ignored)
    return;
  t.X = std::min<qint64>(t.X + (t.Cell.SubCols > 0 ? t.Cell.SubCols : t.Cell.Repeat),
                         TVantixWideStringGrid::kMaxCols + 1);
  if (!t.Cell.StringValue.isEmpty() && t.Cell.SubCols == 0)
    t.Cell.Text = std::move(t.Cell.StringValue);
  if (!t.Cell.Text.isEmpty())
    t.RowCells.push_back(std::move(t.Cell));
}

void TOdfTableWalk::EndParagraph() {
  TTable &t = *FStack.back();
  t.InParagraph = false;
  if (t.Cell.Paragraphs++ > 0)
    t.Cell.Text += SLineBreak;
  t.Cell.Text += t.Paragraph;
  t.Paragraph.clear();
}

void TOdfTableWalk::Put(TTable &Table, qint64 Col, qint64 Row, const QString &Text) {
  if (Col >= TVantixWideStringGrid::kMaxCols || Row >= TVantixWideStringGrid::kMaxRows)
    TooLarge();
  if (++FPlaced > kMaxPlacedCells)
    throw EDocumentFileError(
        QStringLiteral("The document holds more cells than can be read (%1)").arg(kMaxPlacedCells));
  TODSSpreadSheet &sheet = *Table.Sheet;
  // A sub-table keeps its cells for the table it is laid out in.
  if (FMode == wmWhole || Table.Own || (FMode == wmHead && Row < FHeadRows && Col < FHeadCols))
    sheet.FDataCells.SetCells(int(Col), int(Row), Text);
  else if (&Table == FTargetTable && Row >= FBase) {
    if (Row - FBase >= qint64(FRows.size()))
      FRows.resize(size_t(Row - FBase + 1));
    auto &cells = FRows[size_t(Row - FBase)];
    const auto at = std::lower_bound(cells.begin(), cells.end(), Col,
                                     [](const auto &c, qint64 n) { return c.first < n; });
    if (at != cells.end() && at->first == Col)
      at->second = Text;
    else
      cells.insert(at, {int(Col), Text});
  }
  sheet.FColCount = std::max<qint64>(sheet.FColCount, Col + 1);
  sheet.FRowCount = std::max<qint64>(sheet.FRowCount, Row + 1);
}

void TOdfTableWalk::Place(TTable &Table, const TCell &Cell, qint64 Row) {
  TODSSpreadSheet &sheet = *Table.Sheet;
  for (qint64 k = 0; k < Cell.Repeat; ++k) {
    const qint64 col = Cell.Col + k;
    if (col + Cell.ColSpan > TVantixWideStringGrid::kMaxCols ||
        Row + Cell.RowSpan > TVantixWideStringGrid::kMaxRows)
      TooLarge();
    const bool spanned = Cell.ColSpan > 1 || Cell.RowSpan > 1;
    if (spanned && FExpand) {
      for (qint64 j = 0; j < Cell.ColSpan; ++j)
        for (qint64 i = 0; i < Cell.RowSpan; ++i)
          Put(Table, col + j, Row + i, Cell.Text);
    } else
      Put(Table, col, Row, Cell.Text);
    sheet.FColCount = std::max<qint64>(sheet.FColCount, col + Cell.ColSpan);
    sheet.FRowCount = std::max<qint64>(sheet.FRowCount, Row + Cell.RowSpan);
  }
}

template <class TReader> bool TOdfTableWalk::Step(TReader &Reader) {
  int &skipDepth = FSkipDepth;
  if (!Reader.Read())
    return false;
  {
    const bool start = Reader.IsStart();
    const bool end = Reader.IsEnd() || (start && Reader.IsEmptyElement());
    if (skipDepth >= 0) {
      if (Reader.IsEnd() && Reader.Depth() == skipDepth)
        skipDepth = -1;
      return true;
    }
    TTable *t = FStack.empty() ? nullptr : FStack.back().get();
    if (start) {
      if (Reader.Is("table")) {
        if (Reader.HasAttr("is-sub-table") && !(t && t->InCell)) {
          // A sub-table outside a cell has no place to be laid out in.
          if (!Reader.IsEmptyElement())
            skipDepth = Reader.Depth();
          return true;
        }
        StartTable(Reader);
      } else if (!t)
        return true;
      else if (t->InCell && (Reader.Is("annotation") || Reader.Is("note") || Reader.Is("frame"))) {
        if (!Reader.IsEmptyElement())
          skipDepth = Reader.Depth();
        return true;
      } else if (!t->InCell && Reader.Is("table-row"))
        StartRow(Reader);
      else if (t->InRow && !t->InCell && Reader.Is("table-cell"))
        StartCell(Reader, false);
      else if (t->InRow && !t->InCell && Reader.Is("covered-table-cell"))
        StartCell(Reader, true);
      else if (t->InCell && !t->InParagraph && (Reader.Is("p") || Reader.Is("h"))) {
        t->InParagraph = true;
        t->Paragraph.clear();
      } else if (t->InParagraph && Reader.Is("s")) {
        const qint64 blanks = Count(Reader, "c", kMaxBlanks + 1);
        if (blanks > kMaxBlanks)
          throw EDocumentFileError(QStringLiteral("A run of %1 blanks in the table %2 is too long")
                                       .arg(blanks)
                                       .arg(TableName()));
        t->Paragraph += QString(blanks, u' ');
      } else if (t->InParagraph && Reader.Is("tab"))
        t->Paragraph += u'\t';
      else if (t->InParagraph && Reader.Is("line-break"))
        t->Paragraph += SLineBreak;
    }
    if (end && !FStack.empty()) {
      t = FStack.back().get();
      if (Reader.Is("table"))
        EndTable();
      else if (t->InParagraph && (Reader.Is("p") || Reader.Is("h")))
        EndParagraph();
      else if (t->InCell && !t->InParagraph &&
               (Reader.Is("table-cell") || Reader.Is("covered-table-cell")))
        EndCell();
      else if (t->InRow && !t->InCell && Reader.Is("table-row"))
        EndRow();
    } else if (!start && t && t->InParagraph && Reader.IsText()) {
      // A shape needs to know only whether a cell has a text.
      if (FMode != wmShape)
        t->Paragraph += Reader.Value();
      else if (t->Paragraph.isEmpty() && Reader.HasValue())
        t->Paragraph = SShapeText;
    }
  }
  return true;
}

// The walk over the content part's bytes where they can be read so (see
// TXmlByteReader); else, from the start again, over the parser's nodes.
void TODSWorkbook::Walk(TZipReader &Package, int Mode, int Rows, int Cols) {
  FSpreadSheets.Clear();
  if (Package.Contains(SContentPart)) {
    auto walk = [&](auto &Reader) {
      TOdfTableWalk walker(FSpreadSheets, !FIsNotExpanding, TOdfTableWalk::TMode(Mode));
      walker.SetHead(Rows, Cols);
      walker.Run(Reader);
    };
    bool done = false;
    try {
      FReadBytes = true;
      TXmlByteReader bytes(TBaseDocumentFile::StreamPart(Package, SContentPart));
      walk(bytes);
      done = true;
    } catch (const EXmlNotSure &) {
      FReadBytes = false;
      FSpreadSheets.Clear();
    }
    if (!done) {
      TXmlPartReader reader(TBaseDocumentFile::StreamPart(Package, SContentPart), SContentPart);
      walk(reader);
    }
  }
  if (FSpreadSheets.Count() == 0)
    throw EDocumentFileError(NoTablesMessage());
}

QString TODSWorkbook::ContentPart() {
  return SContentPart;
}

void TODSWorkbook::Load(TZipReader &Package) {
  Walk(Package, TOdfTableWalk::wmWhole, 0, 0);
}

void TODSWorkbook::LoadShape(TZipReader &Package) {
  Walk(Package, TOdfTableWalk::wmShape, 0, 0);
}

void TODSWorkbook::LoadHead(TZipReader &Package, int Rows, int Cols) {
  Walk(Package, TOdfTableWalk::wmHead, Rows, Cols);
}

// ------------------------------------------------------------- table stream

struct TOdfTableStream::TState {
  TState(TZipReader &Package, int Table, bool Expand, bool Bytes)
      : Walk(Sheets, Expand, TOdfTableWalk::wmStream, Table) {
    if (Bytes)
      ByteReader =
          std::make_unique<TXmlByteReader>(TBaseDocumentFile::StreamPart(Package, SContentPart));
    else
      Reader = std::make_unique<TXmlPartReader>(
          TBaseDocumentFile::StreamPart(Package, SContentPart), SContentPart);
  }
  bool Step() {
    if (!ByteReader)
      return Walk.Step(*Reader);
    try {
      return Walk.Step(*ByteReader);
    } catch (const EXmlNotSure &) {
      // the first pass read these bytes to their end
      throw EDocumentFileError(
          QStringLiteral("The part %1 changed while it was read").arg(SContentPart));
    }
  }
  std::unique_ptr<TXmlPartReader> Reader;
  std::unique_ptr<TXmlByteReader> ByteReader;
  // The tables the second walk meets; their cells are not kept.
  TODSSpreadSheetList Sheets;
  TOdfTableWalk Walk;
  bool Ended = false;
};

TOdfTableStream::TOdfTableStream(TZipReader &Package, int Table, bool Expand, bool Bytes)
    : FState(std::make_unique<TState>(Package, Table, Expand, Bytes)) {}

TOdfTableStream::~TOdfTableStream() = default;

QString TOdfTableStream::Cell(int Row, int Col) {
  TState &s = *FState;
  while (!s.Ended && s.Walk.FinalRows() <= Row)
    s.Ended = !s.Step();
  return s.Walk.Cell(Row, Col);
}

void TOdfTableStream::Release(int Row) {
  FState->Walk.Release(Row);
}

// --------------------------------------------------------------- importer

TInfeed3OdfTables::~TInfeed3OdfTables() = default;

void TInfeed3OdfTables::BeforeImportRun() {
  // The document is read before the run takes the destination over, so that
  // a file that does not load leaves the destination as it was. A table
  // that is not there gives no records. A first pass over the content finds
  // the tables and their extents; the records then take the rows of their
  // table from a second pass as they come, so that the run holds only the
  // rows it is at, not the document. Both passes read the part's bytes
  // themselves where the first finds that they can be read so.
  FStream.reset();
  FPackage.reset();
  TODSWorkbook *book = nullptr;
  FDocument = CreateDocument(book);
  FDocument->SetFileName(FileName());
  FPackage = FDocument->OpenPackage();
  if (FPackage)
    book->LoadShape(*FPackage);
  const TODSSpreadSheetList &tables = book->SpreadSheets();
  FSheet = tables.GetSheetByName(FSheetName);
  FTotalRecCount = FSheet ? std::max(0, FSheet->RowCount() - SkipFirstRows()) : 0;
  for (int i = 0; FSheet && i < tables.Count(); ++i)
    if (tables.Items(i) == FSheet)
      FStream = std::make_unique<TOdfTableStream>(*FPackage, i, !book->IsNotExpanding(),
                                                  book->ReadBytes());
  TInfeed3DocumentImport::BeforeImportRun();
}

void TInfeed3OdfTables::AfterImportRun() {
  FSheet = nullptr;
  FStream.reset();
  FPackage.reset();
  FDocument.reset();
  TInfeed3::AfterImportRun();
}

void TInfeed3OdfTables::LoadCurrentRecord() {
  LoadMappedRecord([&](int MapIndex) {
    const int column = ColLettersToNumber(MapValue(Map()[MapIndex]));
    return FStream && column > 0 ? FStream->Cell(FCounter, column - 1) : QString();
  });
  // Records go down the table one row at a time.
  if (FStream)
    FStream->Release(FCounter);
}

TInfeed3ODS::TInfeed3ODS(QObject *Owner) : TInfeed3OdfTables(Owner) {}

TInfeed3ODS::~TInfeed3ODS() = default;

std::unique_ptr<TBaseDocumentFile> TInfeed3ODS::CreateDocument(TODSWorkbook *&Book) {
  auto file = std::make_unique<TODSFile>();
  file->Workbook().SetIsNotExpanding(FNotExpandMergedValue);
  Book = &file->Workbook();
  return file;
}

void TInfeed3ODS::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SOdsOptions, QStringLiteral("SkipRows"), SkipFirstRows()));
  SetSheetName(Ini.ReadString(SOdsOptions, QStringLiteral("SheetName"), SheetName()));
  FNotExpandMergedValue =
      Ini.ReadBool(SOdsOptions, QStringLiteral("NotExpandMergedValue"), FNotExpandMergedValue);
}

void TInfeed3ODS::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SOdsOptions, QStringLiteral("SkipRows"), SkipFirstRows());
  Ini.WriteString(SOdsOptions, QStringLiteral("SheetName"), SheetName());
  Ini.WriteBool(SOdsOptions, QStringLiteral("NotExpandMergedValue"), FNotExpandMergedValue);
}
