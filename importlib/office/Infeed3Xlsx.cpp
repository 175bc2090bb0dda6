#include "importlib/office/Infeed3Xlsx.h"

#include "importlib/office/Infeed3DocumentXml.h"
#include "platform/office/Zip.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"

#include <algorithm>
#include <cmath>

using namespace DocumentXml;

namespace {

const QString SXlsxOptions = QStringLiteral("XLSX_OPTIONS");
const QString SWorkbookPart = QStringLiteral("xl/workbook.xml");
const QString SWorkbookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
constexpr int kDays1904 = 1462;
// Cell visits that filling the merged areas of one sheet may take.
constexpr qint64 kMaxMergeWork = qint64(1) << 24;

bool ParseNumber(const QByteArray &Text, double &Value) {
  bool ok = false;
  Value = Text.trimmed().toDouble(&ok);
  return ok && std::isfinite(Value);
}

// Half to even at n decimals.
double RoundTo(double Value, int Decimals) {
  const double scale = std::pow(10.0, Decimals);
  return std::nearbyint(Value * scale) / scale;
}

enum TNumberKind { nkNone, nkPercent, nkDate, nkTime, nkDateTime };

TNumberKind ClassifyDateTimeFormat(const QString &Format) {
  const bool date = Format.contains(QLatin1String("/m")) || Format.contains(QLatin1String("m/")) ||
                    Format.contains(QLatin1String("/M")) || Format.contains(QLatin1String("M/")) ||
                    Format.contains(QLatin1String("yy"));
  const bool time = Format.contains(QLatin1String(":m")) || Format.contains(QLatin1String("m:")) ||
                    Format.contains(QLatin1String(":n")) || Format.contains(QLatin1String("n:"));
  if (date && time)
    return nkDateTime;
  if (date)
    return nkDate;
  return time ? nkTime : nkNone;
}

TNumberKind KindOf(const TXlsxStyle &Style) {
  const int id = Style.NumFmtId;
  if (id == 9 || id == 10)
    return nkPercent;
  if ((id >= 14 && id <= 17) || (id >= 164 && id <= 187))
    return Style.FormatString.isEmpty() ? nkDate : ClassifyDateTimeFormat(Style.FormatString);
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
    return nkTime;
  return id == 22 ? nkDateTime : nkNone;
}

QString FormatPercentValue(const QByteArray &Text, double Value, const TFormatSettings &Settings) {
  double percent;
  const qsizetype e = Text.indexOf("E-");
  if (e >= 0) {
    double mantissa = 0;
    ParseNumber(Text.left(e), mantissa);
    bool ok = false;
    const int exponent = Text.mid(e + 2).toInt(&ok);
    percent = RoundTo(mantissa, 2) * std::pow(10.0, 2 - (ok ? exponent : 0));
  } else
    percent = RoundTo(Value, 4) * 100;
  QString result = QString::number(percent, 'f', 2);
  result.replace(u'.', Settings.DecimalSeparator);
  return result + u'%';
}

// A cell reference's column and row (B7: 2, 7); 0 for a part missing.
void SplitCellRef(const QByteArray &Ref, int &Col, int &Row) {
  Col = 0;
  Row = 0;
  qsizetype i = 0;
  while (i < Ref.size() && Ref[i] >= 'A' && Ref[i] <= 'Z' && Col <= XlsxMaxColumn) {
    Col = Col * 26 + (Ref[i] - 'A' + 1);
    ++i;
  }
  if (i == 0 || i > 3 || i == Ref.size())
    Col = 0;
  qint64 row = 0;
  qsizetype digits = 0;
  for (; i < Ref.size() && Ref[i] >= '0' && Ref[i] <= '9' && row <= XlsxMaxRow; ++i, ++digits)
    row = row * 10 + (Ref[i] - '0');
  if (digits == 0 || i != Ref.size())
    Col = 0, row = 0;
  Row = static_cast<int>(std::min<qint64>(row, XlsxMaxRow + 1));
}

[[noreturn]] void OutOfRange(const QString &Part, const QString &Ref) {
  throw EDocumentFileError(
      QStringLiteral("The cell %1 of %2 is outside the worksheet's range").arg(Ref, Part));
}

} // namespace

QString DecodeXlsxEscapes(const QString &Text) {
  if (!Text.contains(QLatin1String("_x")))
    return Text;
  QString result;
  result.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'_' && i + 6 < Text.size() && Text[i + 1] == u'x' && Text[i + 6] == u'_') {
      int code = 0;
      bool ok = true;
      for (int k = 2; k < 6 && ok; ++k) {
        const QChar c = Text[i + k];
        if (c >= u'0' && c <= u'9')
          code = code * 16 + (c.unicode() - '0');
        else if (c >= u'A' && c <= u'F')
          code = code * 16 + (c.unicode() - 'A' + 10);
        else
          ok = false;
      }
      if (ok && code >= 1 && code <= 31) {
        result += QChar(code);
        i += 6;
        continue;
      }
    }
    result += Text[i];
  }
  return result;
}

// ----------------------------------------------------------------- styles

void TXlsxStyleList::SetFormatStringByNumFmtId(int NumFmtId, const QString &FormatCode) {
  for (TXlsxStyle &style : FItems)
    if (style.NumFmtId == NumFmtId)
      style.FormatString = FormatCode;
}

void TXlsxMerge::SetRange(const QString &Value) {
  if (Value == FRange)
    return;
  FRange = Value;
  const qsizetype colon = Value.indexOf(u':');
  FFirstCellName = colon >= 0 ? Value.left(colon) : Value;
  const QString last = colon >= 0 ? Value.mid(colon + 1) : Value;
  SplitCellRef(FFirstCellName.toLatin1(), FBeginCol, FBeginRow);
  SplitCellRef(last.toLatin1(), FEndCol, FEndRow);
}

// ----------------------------------------------------------------- sheets

void TXlsxWorkSheet::SetSheetID(int Value) {
  if (Value < 0)
    throw EDocumentFileError(QStringLiteral("Sheet ID must be >= 0!"));
  FSheetID = Value;
}

TXlsxWorkSheet *TXlsxWorkSheetList::Add() {
  FItems.push_back(std::make_unique<TXlsxWorkSheet>());
  return FItems.back().get();
}

TXlsxWorkSheet *TXlsxWorkSheetList::GetFirstSheet() const {
  if (FItems.empty())
    throw EDocumentFileError(QStringLiteral("Sheets Count must be > 0!"));
  return FItems.front().get();
}

TXlsxWorkSheet *TXlsxWorkSheetList::GetSheetByName(const QString &Name) const {
  if (Name.isEmpty())
    return GetFirstSheet();
  for (const auto &sheet : FItems)
    if (SameNameAZ(sheet->Name(), Name))
      return sheet.get();
  return nullptr;
}

TXlsxWorkSheet *TXlsxWorkSheetList::GetSheetByID(int ID) const {
  for (const auto &sheet : FItems)
    if (sheet->SheetID() == ID)
      return sheet.get();
  return nullptr;
}

// --------------------------------------------------------------- workbook

TXlsxWorkbook::TXlsxWorkbook() : FSettings(FormatSettings) {}

void TXlsxWorkbook::Load(TZipReader &Package) {
  FWorkSheets.Clear();
  FStyles.Clear();
  FStyleKinds.clear();
  FSharedStrings.clear();
  FDate1904 = false;
  // The workbook's relationships name its parts; a package without them
  // is read from the conventional names.
  struct TRelation {
    QString Id, Type, Target;
  };
  std::vector<TRelation> relations;
  if (Package.Contains(SWorkbookRels)) {
    const TXmlDocumentPart rels(TBaseDocumentFile::ReadPart(Package, SWorkbookRels), SWorkbookRels);
    for (xmlNode *r = Child(rels.Root(), "Relationship"); r; r = Next(r, "Relationship")) {
      bool hasId = false, hasTarget = false;
      TRelation rel{Attr(r, "Id", &hasId), Attr(r, "Type"), Attr(r, "Target", &hasTarget)};
      if (hasId && hasTarget && Attr(r, "TargetMode") != QLatin1String("External"))
        relations.push_back(rel);
    }
  }
  auto partOfType = [&](const char *Suffix, const QString &Default) {
    for (const TRelation &rel : relations)
      if (rel.Type.endsWith(QLatin1String(Suffix)))
        return TBaseDocumentFile::ResolveTarget(SWorkbookPart, rel.Target);
    return Default;
  };
  const QString shared = partOfType("/sharedStrings", QStringLiteral("xl/sharedStrings.xml"));
  if (Package.Contains(shared))
    LoadSharedStrings(Package, shared);
  const QString styles = partOfType("/styles", QStringLiteral("xl/styles.xml"));
  if (Package.Contains(styles))
    LoadStyles(Package, styles);
  if (Package.Contains(SWorkbookPart))
    LoadSheetList(Package, SWorkbookPart);
  for (int i = 0; i < FWorkSheets.Count(); ++i) {
    TXlsxWorkSheet &sheet = *FWorkSheets.Items(i);
    const TRelation *rel = nullptr;
    for (const TRelation &candidate : relations)
      if (candidate.Id == sheet.FRelationId) {
        rel = &candidate;
        break;
      }
    if (!rel)
      throw EDocumentFileError(
          QStringLiteral("The sheet %1 has no part in the package").arg(sheet.Name()));
    QString part = TBaseDocumentFile::ResolveTarget(SWorkbookPart, rel->Target);
    // A target written from the root without its "/" (xl/worksheets/...).
    if (!Package.Contains(part) && part.startsWith(QLatin1String("xl/xl/")))
      part.remove(0, 3);
    LoadSheet(Package, part, sheet);
  }
}

void TXlsxWorkbook::LoadSharedStrings(TZipReader &Package, const QString &Part) {
  TXmlPartReader reader(TBaseDocumentFile::StreamPart(Package, Part), Part);
  QString text;
  bool inItem = false, inText = false;
  int phonetic = 0;
  while (reader.Read()) {
    if (reader.IsStart()) {
      if (reader.Is("si")) {
        text.clear();
        inItem = true;
        if (reader.IsEmptyElement()) {
          FSharedStrings.push_back(QString());
          inItem = false;
        }
      } else if (reader.Is("rPh") && !reader.IsEmptyElement())
        ++phonetic;
      else if (reader.Is("t") && inItem && !reader.IsEmptyElement())
        inText = true;
    } else if (reader.IsEnd()) {
      if (reader.Is("t"))
        inText = false;
      else if (reader.Is("rPh"))
        phonetic = std::max(0, phonetic - 1);
      else if (reader.Is("si") && inItem) {
        FSharedStrings.push_back(DecodeXlsxEscapes(text));
        inItem = false;
      }
    } else if (inText && phonetic == 0 && reader.IsText())
      text += reader.Value();
  }
}

void TXlsxWorkbook::LoadStyles(TZipReader &Package, const QString &Part) {
  const TXmlDocumentPart doc(TBaseDocumentFile::ReadPart(Package, Part), Part);
  if (xmlNode *xfs = Child(doc.Root(), "cellXfs"))
    for (xmlNode *xf = FirstElement(xfs); xf; xf = NextElement(xf))
      FStyles.Add(Attr(xf, "numFmtId").toInt());
  if (xmlNode *formats = Child(doc.Root(), "numFmts"))
    for (xmlNode *f = FirstElement(formats); f; f = NextElement(f))
      FStyles.SetFormatStringByNumFmtId(Attr(f, "numFmtId").toInt(), Attr(f, "formatCode"));
  for (int i = 0; i < FStyles.Count(); ++i)
    FStyleKinds.push_back(KindOf(FStyles.Items(i)));
}

void TXlsxWorkbook::LoadSheetList(TZipReader &Package, const QString &Part) {
  const TXmlDocumentPart doc(TBaseDocumentFile::ReadPart(Package, Part), Part);
  if (xmlNode *pr = Child(doc.Root(), "workbookPr")) {
    const QString value = Attr(pr, "date1904");
    FDate1904 = value == QLatin1String("1") || value == QLatin1String("true");
  }
  for (xmlNode *s = Child(Child(doc.Root(), "sheets"), "sheet"); s; s = Next(s, "sheet")) {
    bool hasName = false, hasState = false;
    const QString name = Attr(s, "name", &hasName);
    if (!hasName)
      continue;
    const QString state = Attr(s, "state", &hasState);
    bool hidden = false;
    if (hasState && state != QLatin1String("visible")) {
      if (state != QLatin1String("hidden") || !FLoadHiddenSheets)
        continue;
      hidden = true;
    }
    TXlsxWorkSheet *sheet = FWorkSheets.Add();
    sheet->SetName(name);
    sheet->SetIsHidden(hidden);
    sheet->FRelationId = Attr(s, "r", "id");
    bool ok = false;
    const int id = sheet->FRelationId.mid(3).toInt(&ok);
    sheet->SetSheetID(ok ? id : -1);
  }
}

QString TXlsxWorkbook::GetSharedString(int Index) const {
  if (Index < 0 || Index >= SharedStringCount())
    return QString();
  return FSharedStrings[Index];
}

QString TXlsxWorkbook::NumberFormatText(int Style, const QByteArray &Value) const {
  if (Style < 0 || Style >= int(FStyleKinds.size()))
    return QString();
  const auto kind = static_cast<TNumberKind>(FStyleKinds[Style]);
  double v = 0;
  if (kind == nkNone || !ParseNumber(Value, v))
    return QString();
  if (kind == nkPercent)
    return FormatPercentValue(Value, v, FSettings);
  if (FDate1904)
    v += kDays1904;
  // The nearest millisecond: a stored time of day is rarely exact.
  v = std::round(v * 86400000.0) / 86400000.0;
  switch (kind) {
  case nkDate:
    return DateToStr(std::floor(v), FSettings);
  case nkTime:
    return TimeToStr(v, FSettings);
  default:
    if (v == std::floor(v))
      return DateToStr(v, FSettings);
    return DateToStr(std::floor(v), FSettings) + u' ' + TimeToStr(v, FSettings);
  }
}

QString TXlsxWorkbook::CellText(const QByteArray &Type, int Style, const QByteArray &Value,
                                const QString &Inline) const {
  const bool hasValue = !Value.isNull();
  if (Type == "s" && hasValue) {
    double index = -1;
    return ParseNumber(Value, index) && index < 2147483647.0
               ? GetSharedString(static_cast<int>(std::lround(index)))
               : QString();
  }
  if (Type == "str" && hasValue)
    return QString::fromUtf8(Value);
  if (Type == "inlineStr") {
    if (!Inline.isEmpty())
      return Inline;
  } else if (Type == "b" && hasValue) {
    return Value.trimmed().toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
  } else if (Style >= 0) {
    const QString text = NumberFormatText(Style, Value);
    if (!text.isNull())
      return text;
  }
  if (!hasValue)
    return QString();
  double v = 0;
  if (ParseNumber(Value, v))
    return FloatToStr(v, FSettings);
  return QString::fromUtf8(Value);
}

void TXlsxWorkbook::LoadSheet(TZipReader &Package, const QString &Part, TXlsxWorkSheet &Sheet) {
  TXmlPartReader reader(TBaseDocumentFile::StreamPart(Package, Part), Part);
  TVantixWideStringGrid &grid = Sheet.FDataCells;
  // The cells present as c elements, when merged areas are to be filled.
  std::vector<quint64> present;
  int rowsRead = 0;
  int rowNumber = 0;
  int lastCol = 0;
  bool skipRows = false;
  // The cell being read.
  QByteArray ref, type, value, style;
  QString inlineText;
  bool inCell = false, inValue = false, inInline = false, inText = false, hasValue = false;
  int phonetic = 0;

  auto finishCell = [&] {
    inCell = false;
    int col = 0, row = 0;
    if (!ref.isEmpty()) {
      SplitCellRef(ref, col, row);
      if (col == 0 || row == 0 || row > XlsxMaxRow)
        OutOfRange(Part, QString::fromLatin1(ref));
    } else {
      // Without a reference a cell follows the one before it.
      col = lastCol + 1;
      row = std::max(rowNumber, 1);
      if (col > XlsxMaxColumn || row > XlsxMaxRow)
        OutOfRange(Part, QStringLiteral("R%1C%2").arg(row).arg(col));
    }
    lastCol = col;
    rowNumber = row;
    Sheet.FColCount = std::max(Sheet.FColCount, col);
    Sheet.FRowCount = std::max(Sheet.FRowCount, row);
    bool ok = false;
    const int s = style.toInt(&ok);
    const QString text = CellText(type, ok ? s : -1, hasValue ? value : QByteArray(),
                                  inInline ? DecodeXlsxEscapes(inlineText) : QString());
    // When two cells name one place, the first keeps it.
    if (!text.isEmpty() && grid.CellIsEmpty(col - 1, row - 1))
      grid.SetCells(col - 1, row - 1, text);
    if (FNeedFillMerge)
      present.push_back((quint64(row) << 16) | quint64(col));
  };

  while (reader.Read()) {
    if (reader.IsStart()) {
      if (reader.Is("row")) {
        if (FImportRecCount > 0 && rowsRead >= FImportRecCount)
          skipRows = true;
        ++rowsRead;
        bool ok = false;
        const int r = reader.AttrBytes("r").toInt(&ok);
        rowNumber = ok && r > 0 ? r : rowNumber + 1;
        lastCol = 0;
      } else if (reader.Is("c") && !skipRows) {
        inCell = true;
        ref = reader.AttrBytes("r");
        type = reader.AttrBytes("t");
        style = reader.AttrBytes("s");
        value.clear();
        inlineText.clear();
        hasValue = inInline = false;
        phonetic = 0;
        if (reader.IsEmptyElement())
          finishCell();
      } else if (inCell && reader.Is("v")) {
        hasValue = true;
        value = QByteArray("");
        inValue = !reader.IsEmptyElement();
      } else if (inCell && reader.Is("is")) {
        inInline = true;
      } else if (inInline && reader.Is("rPh") && !reader.IsEmptyElement()) {
        ++phonetic;
      } else if (inInline && reader.Is("t")) {
        inText = !reader.IsEmptyElement();
      } else if (reader.Is("mergeCell")) {
        TXlsxMerge merge;
        merge.SetRange(reader.Attr("ref"));
        if (merge.BeginCol() > 0 && merge.BeginRow() > 0 && merge.EndCol() >= merge.BeginCol() &&
            merge.EndRow() >= merge.BeginRow())
          Sheet.FMergeCells.push_back(merge);
      }
    } else if (reader.IsEnd()) {
      if (reader.Is("v"))
        inValue = false;
      else if (reader.Is("t"))
        inText = false;
      else if (reader.Is("rPh"))
        phonetic = std::max(0, phonetic - 1);
      else if (reader.Is("c") && inCell)
        finishCell();
      else if (reader.Is("row") && rowNumber > 0)
        grid.Squeeze(rowNumber - 1);
    } else if (reader.IsText()) {
      if (inValue)
        value += reader.ValueBytes();
      else if (inText && phonetic == 0)
        inlineText += reader.Value();
    }
  }
  std::sort(present.begin(), present.end());
  // Each area visits the present cells of its rows, row by row where the
  // area is narrow; a sheet of areas that would cost more than a bounded
  // amount of work is refused.
  qint64 budget = kMaxMergeWork;
  auto fill = [&](const TXlsxMerge &Merge, std::vector<quint64>::const_iterator From,
                  std::vector<quint64>::const_iterator To) {
    for (auto it = From; it != To; ++it) {
      const int row = int(*it >> 16), col = int(*it & 0xFFFF);
      if (col >= Merge.BeginCol() && col <= Merge.EndCol() &&
          (row != Merge.BeginRow() || col != Merge.BeginCol()))
        grid.SetCells(col - 1, row - 1, Merge.Value);
    }
  };
  const auto key = [](qint64 Row, qint64 Col) { return quint64(Row) << 16 | quint64(Col); };
  for (TXlsxMerge &merge : Sheet.FMergeCells) {
    merge.Value = grid.Cells(merge.BeginCol() - 1, merge.BeginRow() - 1);
    if (!FNeedFillMerge)
      continue;
    const auto from = std::lower_bound(present.cbegin(), present.cend(), key(merge.BeginRow(), 0));
    const auto to = std::lower_bound(from, present.cend(), key(merge.EndRow() + 1, 0));
    const qint64 rows = merge.EndRow() - merge.BeginRow() + 1;
    const bool byRow = to - from > rows * 32;
    budget -= byRow ? rows * 32 : to - from;
    if (budget < 0)
      throw EDocumentFileError(
          QStringLiteral("The merged areas of %1 are too many to fill").arg(Part));
    if (!byRow)
      fill(merge, from, to);
    else
      for (qint64 r = merge.BeginRow(); r <= merge.EndRow(); ++r) {
        const auto a = std::lower_bound(from, to, key(r, merge.BeginCol()));
        fill(merge, a, std::upper_bound(a, to, key(r, merge.EndCol())));
      }
  }
  grid.SetColCount(Sheet.FColCount);
  grid.SetRowCount(Sheet.FRowCount);
}

void TXlsxFile::LoadFromPackage(TZipReader &Package) {
  FWorkbook.Load(Package);
}

// --------------------------------------------------------------- importer

TInfeed3Xlsx::TInfeed3Xlsx(QObject *Owner) : TInfeed3DocumentImport(Owner) {}

TInfeed3Xlsx::~TInfeed3Xlsx() = default;

void TInfeed3Xlsx::PrepareMapParsers() {
  FMapParserRows.Clear();
  for (const QString &line : Map())
    FMapParserRows.Add(line, SkipFirstRows(), FSkipFirstCols);
}

void TInfeed3Xlsx::BeforeImportRun() {
  FEndImportFlag = false;
  PrepareMapParsers();
  FXlsxFile = std::make_unique<TXlsxFile>();
  TXlsxWorkbook &book = FXlsxFile->Workbook();
  book.SetImportRecCount(0);
  book.SetLoadHiddenSheets(FLoadHiddenSheet);
  book.SetNeedFillMerge(FNeedFillMerge);
  // Cell texts are written in the run's formats, which read them back.
  book.SetSettings(Formats().Settings().PlatformSettings());
  FXlsxFile->SetFileName(FileName());
  FXlsxFile->Load();
  if (TXlsxWorkSheet *sheet = book.WorkSheets().GetSheetByName(FSheetName))
    FTotalRecCount = std::max(0, sheet->RowCount() - SkipFirstRows());
  TInfeed3::BeforeImportRun();
}

void TInfeed3Xlsx::AfterImportRun() {
  FXlsxFile.reset();
  TInfeed3::AfterImportRun();
}

void TInfeed3Xlsx::LoadCurrentRecord() {
  FEndImportFlag = true;
  const TXlsxWorkSheetList &sheets = FXlsxFile->Workbook().WorkSheets();
  LoadMappedRecord([&](int MapIndex) {
    QString text;
    int cellRow = 0, cellCol = 0, sheetIndex = 0;
    QString sheetName;
    const TXlsxWorkSheet *sheet = nullptr;
    if (FMapParserRows.Items(MapIndex)->GetNextRange(cellRow, cellCol, sheetName, sheetIndex)) {
      if (sheetName.isEmpty())
        sheetName = FSheetName;
      if (sheetIndex <= 0)
        sheet = sheets.GetSheetByName(sheetName);
      else {
        sheet = sheets.GetSheetByID(sheetIndex);
        if (!sheet)
          sheet = sheets.GetSheetByName(sheetName);
      }
      if (sheet && sheet->RowCount() >= cellRow && sheet->ColCount() >= cellCol)
        text = sheet->DataCells().Cells(cellCol - 1, cellRow - 1);
    }
    // The run goes on while a field has a cell within its sheet's rows.
    if (!text.isEmpty() || (sheet && sheet->RowCount() >= cellRow))
      FEndImportFlag = false;
    return text;
  });
  // The record past the data reaches StoreCurrentRecord, which drops it,
  // rather than being counted as an empty row.
  if (FEndImportFlag)
    FRowIsEmpty = false;
}

TInfeedRowResult TInfeed3Xlsx::StoreCurrentRecord() {
  if (FEndImportFlag)
    return rrImported;
  return StoreRowByCommonPattern();
}

void TInfeed3Xlsx::HandleUserDefinedRow() {
  if (!FEndImportFlag)
    TInfeed3::HandleUserDefinedRow();
}

void TInfeed3Xlsx::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SXlsxOptions, QStringLiteral("SkipRows"), SkipFirstRows()));
  FSheetName = Ini.ReadString(SXlsxOptions, QStringLiteral("SheetName"), FSheetName);
  FLoadHiddenSheet =
      Ini.ReadBool(SXlsxOptions, QStringLiteral("LoadHiddenSheet"), FLoadHiddenSheet);
  FNeedFillMerge = Ini.ReadBool(SXlsxOptions, QStringLiteral("NeedFillMerge"), FNeedFillMerge);
}

void TInfeed3Xlsx::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SXlsxOptions, QStringLiteral("SkipRows"), SkipFirstRows());
  Ini.WriteString(SXlsxOptions, QStringLiteral("SheetName"), FSheetName);
  Ini.WriteBool(SXlsxOptions, QStringLiteral("LoadHiddenSheet"), FLoadHiddenSheet);
  Ini.WriteBool(SXlsxOptions, QStringLiteral("NeedFillMerge"), FNeedFillMerge);
}
