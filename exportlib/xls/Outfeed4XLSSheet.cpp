// The sheet model of the spreadsheet exporter: options, extra cells, merged
// areas, hyperlinks, notes, aggregates, and the sheet with its row steps.

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/package/OfficeValues.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <mutex>

namespace Outfeed4Xls {

// ---------------------------------------------------------------------------
// Text measures

namespace {

// An average character of a little over half the font's height at 96 dots
// per inch: Arial 10 gives the 7-pixel digit of a screen.
class TEstimatedMetrics : public IXlsTextMetrics {
public:
  // Each character counts alike, whatever it is: a size of 10 is 13.33 pixels, so a character
  // takes 7.33 of them, or 8 in bold.
  double TextWidth(const TxlsFont &font, const QString &text) const override {
    const double em = font.Size() * 96.0 / 72.0;
    const bool bold = font.Style() & XlsStyleBit(xfsBold);
    return text.size() * em * (bold ? 0.6 : 0.55);
  }
  // In twips: size 10 gives 255, which is 12.75 points. The product comes before the halving, so
  // an odd size loses only the last half: 11 gives 280.
  int LineHeightTwips(const TxlsFont &font) const override { return font.Size() * 51 / 2; }
};

std::mutex &MetricsMutex() {
  static std::mutex m;
  return m;
}

// Never empty: it starts with the estimate, and SetXlsTextMetrics puts a fresh estimate in when
// given null. XlsTextMetrics relies on this when it dereferences the slot.
std::shared_ptr<const IXlsTextMetrics> &MetricsSlot() {
  static std::shared_ptr<const IXlsTextMetrics> slot = std::make_shared<TEstimatedMetrics>();
  return slot;
}

} // namespace

void SetXlsTextMetrics(std::shared_ptr<const IXlsTextMetrics> metrics) {
  std::lock_guard lock(MetricsMutex());
  MetricsSlot() = metrics ? std::move(metrics) : std::make_shared<TEstimatedMetrics>();
}

// The lock covers only the fetch. The reference lasts as long as the slot holds that object, so
// metrics have to be set before an export starts using them.
const IXlsTextMetrics &XlsTextMetrics() {
  std::lock_guard lock(MetricsMutex());
  return *MetricsSlot();
}

// Widths are in 1/256 of a character. A run of that many zeros is measured against one zero and
// the ratio rounded up, so a ratio of 9.2 counts as 10 and gives 2560. From 256 on the product
// would not fit 16 bits (256 * 256 = 65536), so it is held at 65535. A negative count measures as
// 0, and metrics without a digit width give 0 rather than a division by zero.
quint16 XlsCharsToWidth(int chars) {
  static const TxlsFont defaultFont;
  const IXlsTextMetrics &m = XlsTextMetrics();
  const double digit = m.TextWidth(defaultFont, QStringLiteral("0"));
  const double text = m.TextWidth(defaultFont, QString(qMax(chars, 0), u'0'));
  const double units = digit > 0 ? std::ceil(text / digit) : 0;
  return units >= 256 ? 0xFFFF : quint16(units * 256);
}

// ---------------------------------------------------------------------------
// Options

TXLSOptions::TXLSOptions(QObject *parent) : TPersistent(parent) {
  // The formats become children of the options and are deleted with them. They have to exist
  // before the styling below can reach the caption and hyperlink ones.
  for (TxlsFormat *&f : FFormats) {
    f = new TxlsFormat;
    f->setParent(this);
  }
  Outfeed4Common::ResetToBoldFormat(CaptionsFormat());
  HyperlinkFormat()->Font()->SetColor(clrBlue);
  HyperlinkFormat()->Font()->SetUnderline(fulSingle);
  FNoteFormat = new TxlsNoteFormat;
  FNoteFormat->setParent(this);
}

void TXLSOptions::SetSheetTitle(const QString &value) {
  if (value == FSheetTitle)
    return;
  FSheetTitle = value.isEmpty() ? QStringLiteral("Sheet1") : value;
}

void TXLSOptions::Assign(TPersistent *source) {
  auto *o = qobject_cast<TXLSOptions *>(source);
  if (!o)
    return TPersistent::Assign(source);
  // The formats are copied into the objects already here, so pointers to them stay valid. The 6
  // has to match the number of formats the constructor fills.
  for (int i = 0; i < 6; ++i)
    FFormats[i]->Assign(o->FFormats[i]);
  FNoteFormat->Assign(o->FNoteFormat);
  SetSheetTitle(o->FSheetTitle);
  PageHeader = o->PageHeader;
  PageFooter = o->PageFooter;
}

// New hyperlinks and notes take their starting format from here. The owner is a sheet or the
// exporter, each with options of its own; an item with neither gets null and keeps the defaults of
// its format.
TXLSOptions *HolderOptions(TCollection *collection) {
  QObject *holder = collection ? collection->GetOwner() : nullptr;
  if (auto *sheet = qobject_cast<TxlsSheet *>(holder))
    return sheet->Options;
  if (auto *xls = qobject_cast<TOutfeed4XLS *>(holder))
    return xls->Options;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Extra cells

TxlsCell::TxlsCell(TCollection *collection)
    : TxlsCustomItem(collection), DateTimeValue(Date()), FFormat(new TxlsFormat) {
  FFormat->setParent(this);
  const TFormatSettings fs = TOutfeedFormatSettings::System();
  DateTimeFormat = fs.ShortDateFormat + u' ' + fs.LongTimeFormat;
}

void TxlsCell::Assign(TPersistent *source) {
  auto *c = qobject_cast<TxlsCell *>(source);
  if (!c)
    return TxlsCustomItem::Assign(source);
  // The type has to be copied before the value: both Value and SetValue pick their field by it. Of
  // the four value fields only the one of that type is carried over; the others keep what they
  // held.
  CellType = c->CellType;
  Col = c->Col;
  DateTimeFormat = c->DateTimeFormat;
  FFormat->Assign(c->FFormat);
  NumericFormat = c->NumericFormat;
  Row = c->Row;
  SetValue(c->Value());
}

QVariant TxlsCell::Value() const {
  switch (CellType) {
  case ctBoolean:
    return BooleanValue;
  case ctDateTime:
    return DateTimeValue;
  case ctNumeric:
    return NumericValue;
  case ctString:
    break;
  }
  return StringValue;
}

// The field written depends on CellType, so that has to be set first. A value that does not
// convert raises no error: it becomes false, the current time, 0 or an empty string.
void TxlsCell::SetValue(const QVariant &value) {
  bool ok = false;
  switch (CellType) {
  case ctBoolean:
    BooleanValue = value.canConvert<bool>() && value.toBool();
    break;
  case ctDateTime: {
    // Dates and times convert through the shared helper. Anything else has to read as a number,
    // which is taken as the day count itself, so the text 45000.5 is accepted but 2024-01-01 falls
    // back to the present moment.
    const int type = value.metaType().id();
    ok = type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime;
    double v = ok ? OutfeedVariantToDateTime(value) : value.toDouble(&ok);
    DateTimeValue = ok ? v : Now();
    break;
  }
  case ctNumeric:
    NumericValue = value.toDouble(&ok);
    if (!ok)
      NumericValue = 0;
    break;
  case ctString:
    StringValue = value.canConvert<QString>() ? value.toString() : QString();
    break;
  }
}

QString TxlsCell::GetDisplayName() const {
  return QStringLiteral("Col: %1 Row: %2 ").arg(Col).arg(Row);
}

// All four values are written, not only the one CellType selects, so loading restores the unused
// ones too.
void TxlsCell::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteInteger(s, QStringLiteral("CellType"), CellType);
  ini->WriteInteger(s, QStringLiteral("Col"), Col);
  ini->WriteInteger(s, QStringLiteral("Row"), Row);
  ini->WriteString(s, QStringLiteral("DateTimeFormat"), DateTimeFormat);
  ini->WriteString(s, QStringLiteral("NumericFormat"), NumericFormat);
  ini->WriteBool(s, QStringLiteral("BooleanValue"), BooleanValue);
  // The date goes out as seven whole numbers, which keeps it free of the system's date format.
  int y, mo, d, h, mi, sec, ms;
  DecodeDateTime(DateTimeValue, y, mo, d, h, mi, sec, ms);
  const std::pair<const char *, int> parts[] = {
      {"Year", y}, {"Month", mo}, {"Day", d}, {"Hour", h}, {"Min", mi}, {"Sec", sec}, {"MSec", ms}};
  for (const auto &[key, value] : parts)
    ini->WriteInteger(s, QString::fromLatin1(key), value);
  // The number is kept with '.' whatever the system's settings; the
  // separator key tells readers which one the text uses.
  ini->WriteString(s, QStringLiteral("Separator"), Outfeed4Common::CharCodeToText('.'));
  // 17 significant digits are enough to read back the same double.
  ini->WriteString(s, QStringLiteral("NumericValue"), QString::number(NumericValue, 'g', 17));
  ini->WriteString(s, QStringLiteral("StringValue"), StringValue);
  FFormat->SaveToIniFile(ini, s);
}

// A missing key leaves the cell's present value: most reads pass it as their default, and an empty
// number text is skipped.
void TxlsCell::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  CellType = TxlsCellType(ini->ReadInteger(s, QStringLiteral("CellType"), CellType));
  Col = quint16(ini->ReadInteger(s, QStringLiteral("Col"), Col));
  Row = quint16(ini->ReadInteger(s, QStringLiteral("Row"), Row));
  DateTimeFormat = ini->ReadString(s, QStringLiteral("DateTimeFormat"), DateTimeFormat);
  NumericFormat = ini->ReadString(s, QStringLiteral("NumericFormat"), NumericFormat);
  BooleanValue = ini->ReadBool(s, QStringLiteral("BooleanValue"), BooleanValue);
  // The array starts as the present date, so a file with only some of the parts changes only
  // those. If the parts form no valid date or time, for instance with month 13, DateTimeValue
  // stays as it was.
  int p[7];
  DecodeDateTime(DateTimeValue, p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
  const char *keys[] = {"Year", "Month", "Day", "Hour", "Min", "Sec", "MSec"};
  for (int i = 0; i < 7; ++i)
    p[i] = ini->ReadInteger(s, QString::fromLatin1(keys[i]), p[i]);
  TDateTime date = 0, time = 0;
  if (TryEncodeDate(p[0], p[1], p[2], date) && TryEncodeTime(p[3], p[4], p[5], p[6], time))
    DateTimeValue = date + time;
  // The number is read with the separator it was written with; the process
  // settings are never touched.
  const QChar separator(Outfeed4Common::TextToCharCode(
      ini->ReadString(s, QStringLiteral("Separator"), QStringLiteral("."))));
  QString number = ini->ReadString(s, QStringLiteral("NumericValue"), QString());
  // With a comma as separator, 1,5 becomes 1.5 before the conversion. An empty text leaves the
  // number alone, while one that does not parse throws; the fields above have been read by then,
  // StringValue and the format have not.
  if (!number.isEmpty()) {
    if (separator != u'.')
      number.replace(separator, u'.');
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(number));
    NumericValue = v;
  }
  StringValue = ini->ReadString(s, QStringLiteral("StringValue"), StringValue);
  FFormat->LoadFromIniFile(ini, s);
}

void TxlsMergedCells::Assign(TPersistent *source) {
  auto *m = qobject_cast<TxlsMergedCells *>(source);
  if (!m)
    return TxlsCustomItem::Assign(source);
  FirstCol = m->FirstCol;
  FirstRow = m->FirstRow;
  LastCol = m->LastCol;
  LastRow = m->LastRow;
}

QString TxlsMergedCells::GetDisplayName() const {
  return QStringLiteral("Merged Cells (%1, %2, %3, %4)")
      .arg(FirstCol)
      .arg(FirstRow)
      .arg(LastCol)
      .arg(LastRow);
}

void TxlsMergedCells::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteInteger(s, QStringLiteral("FirstCol"), FirstCol);
  ini->WriteInteger(s, QStringLiteral("FirstRow"), FirstRow);
  ini->WriteInteger(s, QStringLiteral("LastCol"), LastCol);
  ini->WriteInteger(s, QStringLiteral("LastRow"), LastRow);
}

// Missing keys keep the area's present bounds. The numbers are cut to 16 bits and taken as they
// are, without putting first and last in order.
void TxlsMergedCells::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  FirstCol = quint16(ini->ReadInteger(s, QStringLiteral("FirstCol"), FirstCol));
  FirstRow = quint16(ini->ReadInteger(s, QStringLiteral("FirstRow"), FirstRow));
  LastCol = quint16(ini->ReadInteger(s, QStringLiteral("LastCol"), LastCol));
  LastRow = quint16(ini->ReadInteger(s, QStringLiteral("LastRow"), LastRow));
}

// ---------------------------------------------------------------------------
// Hyperlinks and notes

TxlsHyperlink::TxlsHyperlink(TCollection *collection)
    : TxlsCustomItem(collection), FFormat(new TxlsFormat) {
  FFormat->setParent(this);
  // The link starts with the holder's hyperlink format as it is at this moment; a later change to
  // the options has to be applied to existing links separately.
  if (TXLSOptions *options = HolderOptions(collection))
    FFormat->Assign(options->HyperlinkFormat());
}

void TxlsHyperlink::Assign(TPersistent *source) {
  auto *h = qobject_cast<TxlsHyperlink *>(source);
  if (!h)
    return TxlsCustomItem::Assign(source);
  Row = h->Row;
  Col = h->Col;
  Style = h->Style;
  Title = h->Title;
  Target = h->Target;
  FFormat->Assign(h->FFormat);
  ScreenTip = h->ScreenTip;
}

QString TxlsHyperlink::GetDisplayName() const {
  return Title.isEmpty() ? TxlsCustomItem::GetDisplayName() : Title;
}

// Looks on the disk at each call: the result is empty unless the target exists at that moment as a
// file or folder, and otherwise is its path in the local 8-bit encoding.
QByteArray TxlsHyperlink::ShortTarget() const {
  if (Target.isEmpty() || !QFileInfo::exists(Target))
    return QByteArray();
  return Target.toLocal8Bit();
}

// Title and target count two per UTF-16 unit. A URL with a title of 5 and a target of 20 gives 60
// + 10 + 40 = 110. Other styles add the 8-bit path as well, so a target that does not exist gives
// 95 + 10 + 0 + 40 = 145. Because ShortTarget looks at the disk, the size can differ between two
// calls when the file comes or goes.
int TxlsHyperlink::Size() const {
  const int t = int(Title.size());
  const int u = int(Target.size());
  if (Style == hlsURL)
    return 60 + 2 * t + 2 * u;
  return 95 + 2 * t + int(ShortTarget().size()) + 2 * u;
}

void TxlsHyperlink::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteInteger(s, QStringLiteral("Col"), Col);
  ini->WriteInteger(s, QStringLiteral("Row"), Row);
  ini->WriteInteger(s, QStringLiteral("Style"), Style);
  ini->WriteString(s, QStringLiteral("Title"), Title);
  ini->WriteString(s, QStringLiteral("Target"), Target);
  ini->WriteString(s, QStringLiteral("ScreenTip"), ScreenTip);
  FFormat->SaveToIniFile(ini, s);
}

// Unlike a cell, a link is reset by what the file lacks: missing keys give 0 or an empty text
// rather than the present value. A stored style of 1 is a local file and any other number a URL.
void TxlsHyperlink::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  Col = quint16(ini->ReadInteger(s, QStringLiteral("Col"), 0));
  Row = quint16(ini->ReadInteger(s, QStringLiteral("Row"), 0));
  Style = ini->ReadInteger(s, QStringLiteral("Style"), 0) == 1 ? hlsLocalFile : hlsURL;
  Title = ini->ReadString(s, QStringLiteral("Title"), QString());
  Target = ini->ReadString(s, QStringLiteral("Target"), QString());
  ScreenTip = ini->ReadString(s, QStringLiteral("ScreenTip"), QString());
  FFormat->LoadFromIniFile(ini, s);
}

TxlsNote::TxlsNote(TCollection *collection)
    : TxlsCustomItem(collection), FFormat(new TxlsNoteFormat) {
  FFormat->setParent(this);
  if (TXLSOptions *options = HolderOptions(collection))
    FFormat->Assign(options->NoteFormat());
}

void TxlsNote::Assign(TPersistent *source) {
  auto *n = qobject_cast<TxlsNote *>(source);
  if (!n)
    return TxlsCustomItem::Assign(source);
  Col = n->Col;
  Row = n->Row;
  Lines = n->Lines;
  FFormat->Assign(n->FFormat);
}

// The box starts two rows above the note's cell, or at the top row when there is no room, and its
// end lies two columns and five rows further on: row 5 gives rows 3 to 8, row 2 gives 0 to 5. Zero
// offsets put it exactly on cell edges.
void TxlsNote::GetAnchor(TMSO_Anchor &anchor) const {
  anchor.Col1 = Col;
  anchor.Row1 = Row >= 3 ? Row - 2 : 0;
  anchor.Col2 = anchor.Col1 + 2;
  anchor.Row2 = anchor.Row1 + 5;
  anchor.Col1Offset = anchor.Row1Offset = anchor.Col2Offset = anchor.Row2Offset = 0;
}

void TxlsNote::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteInteger(s, QStringLiteral("Col"), Col);
  ini->WriteInteger(s, QStringLiteral("Row"), Row);
  // The lines live in a section of their own, so their keys cannot clash with those of the note
  // and its format.
  const QString lines = s + QStringLiteral("_LINES");
  for (int i = 0; i < Lines.size(); ++i)
    ini->WriteString(lines, QStringLiteral("line%1").arg(i), Lines.at(i));
  FFormat->SaveToIniFile(ini, s);
}

void TxlsNote::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  Col = quint16(ini->ReadInteger(s, QStringLiteral("Col"), 0));
  Row = quint16(ini->ReadInteger(s, QStringLiteral("Row"), 0));
  // The keys are read in the order ReadSection lists them, whatever their names, and that becomes
  // the order of the lines. Without the section the note ends up with no lines.
  Lines.clear();
  const QString lines = s + QStringLiteral("_LINES");
  if (IniSectionHasKeys(ini, lines))
    for (const QString &key : ini->ReadSection(lines))
      Lines << ini->ReadString(lines, key, QString());
  FFormat->LoadFromIniFile(ini, s);
}

// ---------------------------------------------------------------------------
// Aggregates and page setup

void TXLSAggregateItem::Assign(TPersistent *source) {
  auto *a = qobject_cast<TXLSAggregateItem *>(source);
  if (!a)
    return TCollectionItem::Assign(source);
  Col = a->Col;
  Row = a->Row;
  StartCol = a->StartCol;
  FinishCol = a->FinishCol;
  StartRow = a->StartRow;
  FinishRow = a->FinishRow;
  Aggregate = a->Aggregate;
}

// Any other source, null too, is ignored, where the other Assign methods here pass it to their
// base class. The values go through the setters rather than straight into the fields.
void TXlsPageSetup::Assign(TPersistent *source) {
  auto *p = qobject_cast<TXlsPageSetup *>(source);
  if (!p)
    return;
  SetScale(p->Scale());
  SetPageStart(p->PageStart());
  SetFitWidth(p->FitWidth());
  SetFitHeight(p->FitHeight());
  SetCopiesCount(p->CopiesCount());
  SetLeftToRight(p->LeftToRight());
  SetPortraitOrient(p->PortraitOrient());
  SetNoColor(p->NoColor());
  SetDraftQuality(p->DraftQuality());
  SetPrintNotes(p->PrintNotes());
}

// ---------------------------------------------------------------------------
// Extents

namespace {

// A negative bound means not set yet, so the first value sets both ends. After that, 2 to 5
// becomes 2 to 7 with a 7 and stays as it is with a 3. The two tests are separate because that
// first value has to pass both.
void Widen(int &first, int &last, int value) {
  if (first < 0 || value < first)
    first = value;
  if (last < 0 || value > last)
    last = value;
}

} // namespace

int TxlsColumnList::IndexOf(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Grows the box of cells a column covers, adding the column when its name is first met.
// WriteRecord calls it for each data cell it does not skip, so the box ends up around the data.
void TxlsColumnList::CheckCell(const QString &name, int row, int col) {
  int i = IndexOf(name);
  if (i < 0) {
    FItems.push_back({name});
    i = Count() - 1;
  }
  // Taken only after the push, which may move the items in memory.
  TxlsColumn &c = FItems[i];
  Widen(c.Row1, c.Row2, row);
  Widen(c.Col1, c.Col2, col);
}

// The list counts rows and columns from 0 and the range from 1: rows 3 to 12 become 4 to 13. A
// null range or an unknown name changes nothing.
void TxlsColumnList::AssignColumnToDataRange(const QString &name, TxlsDataRange *range) const {
  const int i = IndexOf(name);
  if (!range || i < 0)
    return;
  const TxlsColumn &c = FItems[i];
  range->Col1 = quint8(c.Col1 + 1);
  range->Row1 = quint16(c.Row1 + 1);
  range->Col2 = quint8(c.Col2 + 1);
  range->Row2 = quint16(c.Row2 + 1);
}

// Only sheets already listed are tracked; unlike in the column list, an unknown one is not added.
// The number is compared with each entry's Index, which need not be its position in the list.
void TxlsBoundSheetList::CheckCell(int sheetIndex, int row, int col) {
  const int i = IndexOfSheetIndex(sheetIndex);
  if (i < 0)
    return;
  TxlsBoundSheet &b = FItems[i];
  Widen(b.FirstRow, b.LastRow, row);
  Widen(b.FirstCol, b.LastCol, col);
}

int TxlsBoundSheetList::IndexOfSheetIndex(int sheetIndex) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].Index == sheetIndex)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------
// The sheet

TxlsSheets::TxlsSheets(TOutfeed4XLS *xls) : TxlsItems<TxlsSheet>(xls), FOutfeedXLS(xls) {}

// The sheet passes itself as owner to its collections, which is how HolderOptions and the images
// find it again from an item.
TxlsSheet::TxlsSheet(TCollection *collection)
    : TCollectionItem(collection), Options(new TXLSOptions(this)),
      FieldFormats(new TxlsFieldFormats(this)), StripStyles(new TxlsFormats(this)),
      Hyperlinks(new TxlsHyperlinks(this)), Notes(new TxlsNotes(this)),
      Charts(new TxlsCharts(this)), Images(new TxlsImages(this)), Cells(new TxlsCells(this)),
      Aggregates(new TXLSAggregateList(this)), MergedCells(new TxlsMergedCellList(this)),
      Background(new TxlsGraphic), FFormats(new TOutfeedFormats(this)) {
  // As child objects the collections are deleted together with the sheet.
  for (TCollection *c : std::initializer_list<TCollection *>{FieldFormats, StripStyles, Hyperlinks,
                                                             Notes, Charts, Images, Cells,
                                                             Aggregates, MergedCells})
    c->setParent(this);
  Background->setParent(this);
  // Columns and the export row exist only for a sheet in an exporter's collection, so the export
  // steps below need one. The row is built on the columns and has to come after them.
  if (collection && OutfeedXLS()) {
    Title = QStringLiteral("Sheet %1").arg(collection->Count());
    FColumns = std::make_unique<TOutfeedColumns>(
        this, [xls = OutfeedXLS()](const QString &s) { return xls->NormalString(s); });
    FExportRow = std::make_unique<TOutfeedRow>(FColumns.get(), FFormats);
  }
}

TxlsSheet::~TxlsSheet() = default;

TOutfeed4XLS *TxlsSheet::OutfeedXLS() const {
  return qobject_cast<TOutfeed4XLS *>(Collection() ? Collection()->GetOwner() : nullptr);
}

QString TxlsSheet::GetDisplayName() const {
  return Title.isEmpty() ? TCollectionItem::GetDisplayName() : Title;
}

// Copies settings and not the state of a run, such as the current row or the sub-aggregate groups,
// which PrepareExport resets. Nested objects are copied into the ones this sheet owns, while the
// data set is only pointed to, so both sheets then read the same one.
void TxlsSheet::Assign(TPersistent *source) {
  auto *s = qobject_cast<TxlsSheet *>(source);
  if (!s)
    return TCollectionItem::Assign(source);
  AutoCalcColWidth = s->AutoCalcColWidth;
  Title = s->Title;
  Options->Assign(s->Options);
  FieldFormats->Assign(s->FieldFormats);
  StripStyles->Assign(s->StripStyles);
  StripType = s->StripType;
  Hyperlinks->Assign(s->Hyperlinks);
  Notes->Assign(s->Notes);
  Charts->Assign(s->Charts);
  Images->Assign(s->Images);
  Cells->Assign(s->Cells);
  Aggregates->Assign(s->Aggregates);
  MergedCells->Assign(s->MergedCells);
  Background->Assign(s->Background);
  ExportSource = s->ExportSource;
  DataSet = s->DataSet;
  CustomSource = s->CustomSource;
  ExportedFields = s->ExportedFields;
  HeaderRows = s->HeaderRows;
  StartDataCol = s->StartDataCol;
  FooterRows = s->FooterRows;
  Header = s->Header;
  Captions = s->Captions;
  Footer = s->Footer;
  FFormats->Assign(*s->FFormats);
  UserFormats = s->UserFormats;
  ColumnsWidth = s->ColumnsWidth;
  AllowCaptions = s->AllowCaptions;
  GoToFirstRecord = s->GoToFirstRecord;
  ExportRecCount = s->ExportRecCount;
  SkipRecCount = s->SkipRecCount;
  CurrentRecordOnly = s->CurrentRecordOnly;
  OnlyVisibleFields = s->OnlyVisibleFields;
  AutoCalcStrType = s->AutoCalcStrType;
  CaptionRow = s->CaptionRow;
  SetSubAggControlColumn(s->FSubAggControlColumn);
  SplitByRows = s->SplitByRows;
  IsDataSourceActive = s->IsDataSourceActive;
}

// Turns the exporter's own top-level settings into those of a sheet; SaveToOutfeedXLS goes the
// other way. A setting new to the sheet has to be added to both, or it is lost in one direction.
void TxlsSheet::LoadFromOutfeedXLS(TOutfeed4XLS *x) {
  AutoCalcColWidth = x->AutoCalcColWidth();
  Title = x->Options->SheetTitle();
  SplitByRows = x->SplitByRows;
  Options->Assign(x->Options);
  FieldFormats->Assign(x->FieldFormats);
  StripType = x->StripType;
  StripStyles->Assign(x->StripStyles);
  Hyperlinks->Assign(x->Hyperlinks);
  Notes->Assign(x->Notes);
  Charts->Assign(x->Charts);
  Images->Assign(x->Images);
  Cells->Assign(x->Cells);
  Aggregates->Assign(x->Aggregates);
  MergedCells->Assign(x->MergedCells);
  Background->Assign(x->Background);
  ExportSource = x->ExportSource();
  DataSet = x->DataSet();
  CustomSource = x->CustomSource();
  ExportedFields = x->ExportedFields();
  HeaderRows = x->HeaderRows;
  StartDataCol = x->StartDataCol;
  FooterRows = x->FooterRows;
  Header = x->Header();
  Captions = x->Captions();
  Footer = x->Footer();
  FFormats->Assign(*x->Formats());
  UserFormats = x->UserFormats();
  ColumnsWidth = x->ColumnsWidth();
  AllowCaptions = x->AllowCaptions();
  GoToFirstRecord = x->GoToFirstRecord();
  ExportRecCount = x->ExportRecCount();
  SkipRecCount = x->SkipRecCount();
  CurrentRecordOnly = x->CurrentRecordOnly();
  OnlyVisibleFields = x->OnlyVisibleFields();
  AutoCalcStrType = x->AutoCalcStrType();
  CaptionRow = x->CaptionRow();
  SetSubAggControlColumn(x->SubAggControlColumn);
  DefRowHeight = x->DefRowHeight;
}

void TxlsSheet::SaveToOutfeedXLS(TOutfeed4XLS *x) const {
  x->SetAutoCalcColWidth(AutoCalcColWidth);
  x->Options->SetSheetTitle(Title);
  x->SplitByRows = SplitByRows;
  x->Options->Assign(Options);
  x->FieldFormats->Assign(FieldFormats);
  x->StripType = StripType;
  x->StripStyles->Assign(StripStyles);
  x->Hyperlinks->Assign(Hyperlinks);
  x->Notes->Assign(Notes);
  x->Charts->Assign(Charts);
  x->Images->Assign(Images);
  x->Cells->Assign(Cells);
  x->Aggregates->Assign(Aggregates);
  x->MergedCells->Assign(MergedCells);
  x->Background->Assign(Background);
  x->SetExportSource(ExportSource);
  x->SetDataSet(DataSet);
  x->SetCustomSource(CustomSource);
  x->SetExportedFields(ExportedFields);
  x->HeaderRows = HeaderRows;
  x->StartDataCol = StartDataCol;
  x->FooterRows = FooterRows;
  x->SetHeader(Header);
  x->SetCaptions(Captions);
  x->SetFooter(Footer);
  x->SetFormats(FFormats);
  x->SetUserFormats(UserFormats);
  x->SetColumnsWidth(ColumnsWidth);
  x->SetAllowCaptions(AllowCaptions);
  x->SetGoToFirstRecord(GoToFirstRecord);
  x->SetExportRecCount(ExportRecCount);
  x->SetSkipRecCount(SkipRecCount);
  x->SetCurrentRecordOnly(CurrentRecordOnly);
  x->SetOnlyVisibleFields(OnlyVisibleFields);
  x->SetAutoCalcStrType(AutoCalcStrType);
  x->SetCaptionRow(CaptionRow);
  x->SubAggControlColumn = FSubAggControlColumn;
  x->DefRowHeight = DefRowHeight;
}

// A found index reuses that cell, so a later call for the same position wins; -1 adds a new one.
// Only the format that suits the type is kept and the other is cleared, so a date cell turned into
// a number leaves no date format behind.
TxlsCell *PlaceXlsCell(TxlsCells *cells, int found, quint16 col, quint16 row, TxlsCellType type,
                       const QString &format, const QVariant &value) {
  TxlsCell *cell = found >= 0 ? cells->Item(found) : cells->Add();
  cell->Col = col;
  cell->Row = row;
  cell->DateTimeFormat = type == ctDateTime ? format : QString();
  cell->NumericFormat = type == ctNumeric ? format : QString();
  // Set before the value, since SetValue picks its field by the type.
  cell->CellType = type;
  cell->SetValue(value);
  return cell;
}

// Rows come before columns here, unlike in the cell methods, which take the column first. The area
// is added as given, without a look for overlap with others.
TxlsMergedCells *AddXlsMergedCells(TxlsMergedCellList *list, quint16 firstRow, quint16 lastRow,
                                   quint16 firstCol, quint16 lastCol) {
  TxlsMergedCells *m = list->Add();
  m->FirstRow = firstRow;
  m->LastRow = lastRow;
  m->FirstCol = firstCol;
  m->LastCol = lastCol;
  return m;
}

// Returns the first match, or -1, which PlaceXlsCell takes as a request to add. The search is
// linear, so each added cell costs more as the list grows.
int TxlsSheet::FindCell(quint16 col, quint16 row) const {
  for (int i = 0; i < Cells->Count(); ++i) {
    const TxlsCell *c = Cells->Item(i);
    if (c->Row == row && c->Col == col)
      return i;
  }
  return -1;
}

TxlsCell *TxlsSheet::AddBooleanCell(quint16 col, quint16 row, bool value) {
  return PlaceXlsCell(Cells, FindCell(col, row), col, row, ctBoolean, QString(), value);
}

TxlsCell *TxlsSheet::AddDateTimeCell(quint16 col, quint16 row, const QString &format,
                                     TDateTime value) {
  return PlaceXlsCell(Cells, FindCell(col, row), col, row, ctDateTime, format, value);
}

TxlsCell *TxlsSheet::AddNumericCell(quint16 col, quint16 row, const QString &format, double value) {
  return PlaceXlsCell(Cells, FindCell(col, row), col, row, ctNumeric, format, value);
}

TxlsCell *TxlsSheet::AddStringCell(quint16 col, quint16 row, const QString &value) {
  return PlaceXlsCell(Cells, FindCell(col, row), col, row, ctString, QString(), value);
}

TxlsMergedCells *TxlsSheet::AddMergedCells(quint16 firstRow, quint16 lastRow, quint16 firstCol,
                                           quint16 lastCol) {
  return AddXlsMergedCells(MergedCells, firstRow, lastRow, firstCol, lastCol);
}

// The row, from 0, where the data begins: the header lines, cut to HeaderRows when that is set and
// smaller, plus one for the captions. Three header lines with HeaderRows 2 and captions on give 3.
// WriteAggregates starts its first range here.
int TxlsSheet::GetDataStartRow() const {
  int lines = int(Header.size());
  if (HeaderRows != 0 && HeaderRows < lines)
    lines = HeaderRows;
  return lines + (AllowCaptions ? 1 : 0);
}

TOutfeedSourceRef TxlsSheet::SourceRef() const {
  TOutfeedSourceRef ref;
  ref.Kind = ExportSource;
  ref.DataSet = DataSet;
  ref.CustomSource = CustomSource;
  return ref;
}

// Names and format texts are parallel lists by column position, so the columns have to be filled
// before this is called, as PrepareExport does.
TxlsSheetFormats TxlsSheet::SheetFormats() {
  TxlsSheetFormats f;
  f.SheetIndex = SheetIndex();
  f.DataFormat = Options->DataFormat();
  f.FieldFormats = FieldFormats;
  f.StripStyles = StripStyles;
  f.StripType = StripType;
  for (int i = 0; i < FColumns->Count(); ++i) {
    f.ColumnNames << FColumns->Items(i)->Name();
    // A column that keeps fractions of a second shows the milliseconds its
    // cells hold: without them 23:59:59.999 shows as the next day.
    const TOutfeedColumn *column = FColumns->Items(i);
    f.ColumnFormatTexts << OfficeValues::SpreadsheetFormatCode(
        OutfeedFormatWithSecondFraction(column->Format(), qMin(column->FractionDigits(), 3)));
  }
  f.StartDataCol = StartDataCol;
  if (TOutfeed4XLS *x = OutfeedXLS())
    f.OnGetDataParams = x->OnGetDataParams;
  f.Sender = this;
  return f;
}

// Readies the sheet for one run and has to come before the Read and Write steps. The counters go
// back to the start, the columns are filled, and the cell formats are registered with the
// exporter's tables. The order matters, since the export row and the format texts are built from
// the filled columns.
void TxlsSheet::PrepareExport() {
  TOutfeed4XLS *x = OutfeedXLS();
  FCurrentRow = 0;
  FTotalCols = 0;
  FRecordCounter = 0;
  FPreviousColumnValue.clear();
  FSubAggStartRow = 0;
  FColumnList.Clear();
  FRunSettings = FFormats->ApplyParams();
  FColumns->Clear();
  FColumns->Fill(true);
  FExportRow->Clear();
  FExportRow->ClearIndex();
  FSubAggregates.clear();
  // Slot i of the row belongs to column i; ReadRecord and WriteRecord rely on the two lists
  // keeping the same positions.
  for (int i = 0; i < FColumns->Count(); ++i) {
    const QString name = FColumns->Items(i)->Name();
    FExportRow->Add(name, i);
    FExportRow->AddIndex(name, i);
  }
  FSheetFormats = SheetFormats();
  TxlsFormatTables &tables = x->FormatTables();
  QStringList standard;
  for (const QString &f :
       {FFormats->CurrencyFormat(), FFormats->DateTimeFormat(), FFormats->FloatFormat(),
        FFormats->IntegerFormat(), FFormats->TimeFormat()})
    standard << OfficeValues::SpreadsheetFormatCode(f);
  tables.RegisterStandardFormats(standard, *Options->DataFormat());
  tables.RegisterStripStyles(FSheetFormats);
  // The fields' own formats are registered only when no strips apply, that is with no strip type
  // chosen or no style to use.
  if (StripType == xstNone || StripStyles->Count() == 0)
    for (int i = 0; i < FColumns->Count(); ++i)
      tables.RegisterFieldFormat(FSheetFormats, i);
  // Row heights place the images, when the sheet shows a picture.
  FNeedCheckRowHeight = false;
  for (int i = 0; i < Images->Count(); ++i)
    FNeedCheckRowHeight |= Images->Item(i)->PictureIndex() > 0;
}

// Writes header or footer lines, one sheet row each, cut into cells at the tabs. A count of 0
// means all lines; a count above their number adds rows that stay empty unless the event fills
// them. The event is asked for each free cell of columns 0 to 255, blank ones too, and gets the
// options' own format, so what it changes there stays for later cells.
void TxlsSheet::WriteTextRows(const QStringList &lines, int count, TxlsFormat *format,
                              const TTextEvent &event) {
  TOutfeed4XLS *x = OutfeedXLS();
  if (count == 0)
    count = int(lines.size());
  for (int i = 0; i < count; ++i) {
    QString line = lines.value(i);
    // The closing tab makes the last piece of the split an empty rest, which the test against size
    // - 1 leaves out: A, tab, B becomes three pieces, of which A and B go to columns 0 and 1. An
    // empty line splits into one piece and so has no text of its own.
    if (!line.isEmpty() && !line.endsWith(u'\t'))
      line += u'\t';
    const QStringList pieces = line.split(u'\t');
    for (int k = 0; k <= 255; ++k) {
      if (Occupied(k))
        continue;
      QString text = k < pieces.size() - 1 ? pieces.at(k) : QString();
      if (event)
        event(this, SheetIndex(), k, FCurrentRow, format, text);
      if (text.isEmpty())
        continue;
      const quint16 xf =
          x->FormatTables().GetXFIndex(QStringLiteral("General"), format, *Options->DataFormat());
      x->WriteStringCell(FCurrentRow, k, text, xf);
      // Row heights are followed only when a picture needs them: TxlsImage::GetAnchor reads them
      // to find the row where the picture ends.
      if (FNeedCheckRowHeight)
        x->CheckRowHeight(xf, FCurrentRow);
    }
    ++FCurrentRow;
  }
}

// Writes from the current row on, which is 0 after PrepareExport, so the header has to come before
// captions and data.
void TxlsSheet::WriteHeader() {
  TOutfeed4XLS *x = OutfeedXLS();
  x->SetExportStage(esHeader);
  WriteTextRows(Header, HeaderRows, Options->HeaderFormat(), x->OnGetHeaderParams);
}

void TxlsSheet::WriteFooter() {
  TOutfeed4XLS *x = OutfeedXLS();
  x->SetExportStage(esFooter);
  WriteTextRows(Footer, FooterRows, Options->FooterFormat(), x->OnGetFooterParams);
}

// Fills the cells to the left of the data, columns 0 to StartDataCol - 1, with text that only the
// event supplies. It leaves the current row alone, since WriteCaptions and WriteRecord call it for
// the row they are about to fill.
void TxlsSheet::WriteBeforeData() {
  TOutfeed4XLS *x = OutfeedXLS();
  if (!x->OnGetBeforeDataParams)
    return;
  for (int c = 0; c < StartDataCol; ++c) {
    if (Occupied(c))
      continue;
    // A fresh copy for each cell, so what the handler changes does not spill into the next cell or
    // into the options.
    TxlsFormat format;
    format.Assign(Options->DataFormat());
    QString text;
    x->OnGetBeforeDataParams(this, SheetIndex(), c, FCurrentRow, &format, text);
    if (text.isEmpty())
      continue;
    const quint16 xf =
        x->FormatTables().GetXFIndex(QStringLiteral("General"), &format, *Options->DataFormat());
    x->WriteStringCell(FCurrentRow, c, text, xf);
  }
}

void TxlsSheet::WriteCaptions() {
  TOutfeed4XLS *x = OutfeedXLS();
  x->SetExportStage(esCaption);
  WriteBeforeData();
  for (int i = 0; i < FColumns->Count(); ++i) {
    const int col = StartDataCol + i;
    if (Occupied(col))
      continue;
    TxlsFormat format;
    format.Assign(Options->CaptionsFormat());
    QString caption = FColumns->Items(i)->Caption();
    if (x->OnGetCaptionParams)
      x->OnGetCaptionParams(this, SheetIndex(), col, &format, caption);
    if (caption.isEmpty())
      continue;
    // A plain format uses the fixed index 15 and needs no lookup in the tables, the same shortcut
    // as in AggregateXF.
    const quint16 xf = format.IsPlain()
                           ? 15
                           : x->FormatTables().GetXFIndex(QStringLiteral("General"), &format,
                                                          *Options->DataFormat());
    x->WriteStringCell(FCurrentRow, col, caption, xf);
    // The part of a ColumnsWidth entry before the equals sign is a column name. A column listed
    // there has a given width, so its caption must not widen it.
    bool hasWidth = false;
    for (const QString &entry : ColumnsWidth)
      if (entry.section(u'=', 0, 0).compare(FColumns->Items(i)->Name(), Qt::CaseInsensitive) == 0)
        hasWidth = true;
    if (!hasWidth)
      x->CheckColumnWidth(caption, xf, i);
  }
  // The row is used up only when captions are allowed, which is also how GetDataStartRow counts
  // it.
  if (AllowCaptions)
    ++FCurrentRow;
}

// Fetches one record into the export row without writing a cell. The text goes first through
// OnCustomFormat, for data sets only, then through OnGetExportText; the outcome is stored and also
// decides whether a new group begins.
void TxlsSheet::ReadRecord() {
  TOutfeed4XLS *x = OutfeedXLS();
  const TOutfeedSourceRef source = SourceRef();
  for (int i = 0; i < FColumns->Count(); ++i) {
    QString text;
    QVariant data;
    Outfeed4Common::GetColumnValue(source, FFormats, FColumns.get(), i, SkipRecCount,
                                   FRecordCounter, FRunSettings, text, data);
    if (source.Kind == esDataSet && x->OnCustomFormat && DataSet)
      x->OnCustomFormat(x, DataSet->Field(FColumns->Items(i)->Number()), text);
    if (x->OnGetExportText)
      x->OnGetExportText(x, i, text);
    FExportRow->SetValueAt(i, text, data);
    const QString &name = FColumns->Items(i)->Name();
    // A change in the control column closes a group. With A in rows 1 to 3, the first B is read
    // while the current row is 4: the group is noted with start 1 and position 4, row 4 stays free
    // for its sub-aggregate, and B goes to row 5, the start of the next group. This needs
    // ReadRecord to run before WriteRecord for the same record. The column name is matched with
    // case.
    if (!FSubAggControlColumn.isEmpty() && name == FSubAggControlColumn) {
      if (FPreviousColumnValue.isEmpty()) {
        FPreviousColumnValue = text;
        FSubAggStartRow = quint16(FCurrentRow);
      } else if (text != FPreviousColumnValue) {
        FPreviousColumnValue = text;
        FSubAggregates.push_back({FSubAggStartRow, quint16(FCurrentRow)});
        ++FCurrentRow;
        FSubAggStartRow = quint16(FCurrentRow);
      }
    }
  }
}

namespace {

bool IsDateType(TOutfeedColType t) {
  return t == ectDate || t == ectTime || t == ectDateTime;
}

bool IsNumberType(TOutfeedColType t) {
  return t == ectInteger || t == ectBigint || t == ectFloat || t == ectCurrency || t == ectNumeric;
}

// The day number of a date value; nothing for a value no date holds (a
// zero date comes as its text).
std::optional<double> DayNumber(const QVariant &data) {
  switch (data.metaType().id()) {
  case QMetaType::QDate:
  case QMetaType::QTime:
  case QMetaType::QDateTime:
    return OutfeedVariantToDateTime(data);
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    return data.toDouble();
  case QMetaType::QString: {
    // Server values come as their text ("2026-12-21 13:14:15"); one that no
    // date holds (the zero date) stays text.
    const QString text = data.toString();
    // Exactly ten characters are tried as a date alone, then the text as a date with time, then as
    // a time alone, which gives a fraction of a day. WriteRecord writes the text itself when none
    // of them fits.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (text.size() == 10 && date.isValid())
      return OutfeedVariantToDateTime(date);
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (stamp.isValid())
      return OutfeedVariantToDateTime(stamp);
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid())
      return OutfeedVariantToDateTime(time);
    return std::nullopt;
  }
  default:
    return std::nullopt;
  }
}

// The number of a numeric value; nothing when it does not convert or its
// integer part would lose digits as a double.
std::optional<double> NumberOf(const QVariant &data) {
  // The whole number 9007199254740993, 2 to the power of 53 plus 1, has no exact double, so a
  // value like this comes back as nothing and WriteRecord keeps its text.
  const QString digits = OfficeValues::IntegerDigits(data);
  if (!digits.isEmpty() && !OfficeValues::FitsDouble(digits))
    return std::nullopt;
  if (data.metaType().id() == QMetaType::QString || data.metaType().id() == QMetaType::QByteArray) {
    const QString text = data.toString().trimmed();
    if (!OfficeValues::IsNumberText(text))
      return std::nullopt;
    if (OfficeValues::IntegerDigits(text).size() > 0 && !OfficeValues::FitsDouble(text))
      return std::nullopt;
    if (!OfficeValues::IntegerPartFitsDouble(text))
      return std::nullopt;
  }
  bool ok = false;
  const double v = data.toDouble(&ok);
  // Infinity and NaN can convert without an error, so they are turned away here and end up as
  // text.
  if (!ok || !std::isfinite(v))
    return std::nullopt;
  return v;
}

} // namespace

// Writes the record that ReadRecord stored, one cell per column, and moves on a row. Text and raw
// value travel side by side and the events may change either. The text decides whether the cell is
// blank or the NULL string; after that the column type picks the kind of cell, with text as the
// way out for dates and numbers that do not convert.
void TxlsSheet::WriteRecord() {
  TOutfeed4XLS *x = OutfeedXLS();
  WriteBeforeData();
  x->SetExportStage(esData);
  const int sheet = SheetIndex();
  for (int p = 0; p < FExportRow->Count(); ++p) {
    const int col = StartDataCol + p;
    if (Occupied(col))
      continue;
    TOutfeedCol *slot = FExportRow->Items(p);
    const TOutfeedColumn *column = FColumns->Items(p);
    // Noted before the value is known, so blank cells belong to the column's range as well.
    FColumnList.CheckCell(column->Name(), FCurrentRow, col);
    const quint16 xf =
        x->FormatTables().GetDataXFIndex(FSheetFormats, p, FCurrentRow, FRecordCounter);
    QString text = slot->Value();
    if (x->OnGetExportText)
      x->OnGetExportText(x, p, text);
    if (x->OnAdvancedGetExportText)
      x->OnAdvancedGetExportText(this, sheet, p, text);
    // Without raw data the stored text stands in for it, so DayNumber and NumberOf then work from
    // the text.
    QVariant value = slot->Data();
    if (!value.isValid())
      value = slot->Value();
    bool dataChanged = false;
    if (x->OnAdvancedGetExportData) {
      // The handler works on a copy, and only a difference counts as a change. The text is then
      // rebuilt from the new value so that the tests below see it: an invalid value means blank, a
      // null one the NULL string.
      QVariant copy = value;
      x->OnAdvancedGetExportData(this, sheet, p, copy);
      if (copy != value) {
        dataChanged = true;
        value = copy;
        text = !copy.isValid() ? QString()
               : copy.isNull() ? FFormats->NULLString()
                               : copy.toString();
      }
    }
    if (!text.isEmpty()) {
      // A hyperlink field writes no text cell: title and target go into a link, counted from 1,
      // and the cleared text makes the cell below a blank one that only carries the format. The
      // title is measured here because the width check further down sees only the empty text.
      const int ff = FieldFormats->IndexByName(column->Name());
      if (ff >= 0 && FieldFormats->Item(ff)->AsHyperlink()) {
        QString title = text, url = text;
        if (x->OnGetHyperlinkParams)
          x->OnGetHyperlinkParams(this, sheet, FCurrentRow, p, title, url);
        if (AutoCalcColWidth)
          x->CheckColumnWidth(title, xf, p);
        TxlsHyperlink *link = Hyperlinks->Add();
        link->Col = quint16(col + 1);
        link->Row = quint16(FCurrentRow + 1);
        link->Title = title;
        link->Target = url;
        text.clear();
      }
    }
    // The blank and NULL tests come before those of the column type, so a missing number or date
    // is never converted.
    if (text.isEmpty()) {
      x->WriteBlankCell(FCurrentRow, col, xf);
    } else if (text == FFormats->NULLString()) {
      x->WriteStringCell(FCurrentRow, col, text, xf);
    } else if (IsDateType(column->ColType())) {
      // A day above 1 goes out as a number, with days up to 60 moved down by one: 61 stays 61, 60
      // becomes 59. Days up to 1, pure times among them, and formats with .zzz are written as
      // text. The value's own text with its fraction digits is used only while no handler has
      // replaced the data.
      const std::optional<double> day = DayNumber(value);
      if (!day) {
        x->WriteStringCell(FCurrentRow, col, text, xf);
      } else if (*day > 1 && !column->Format().contains(QLatin1String(".zzz"))) {
        // The 1900 date system counts a 29 February 1900.
        x->WriteNumberCell(FCurrentRow, col, *day > 60 ? *day : *day - 1, xf);
      } else if (column->FractionDigits() > 0 && !dataChanged) {
        // The value's own text holds every digit of a second its column
        // keeps; the day number only milliseconds.
        x->WriteStringCell(FCurrentRow, col, text, xf);
      } else {
        x->WriteStringCell(FCurrentRow, col,
                           OutfeedFormatDateTime(column->Format(), *day, FRunSettings), xf);
      }
    } else if (column->ColType() == ectBoolean) {
      // The text is compared and not the raw value, so a handler's text counts; anything other
      // than the true text is written as false.
      x->WriteBooleanCell(FCurrentRow, col,
                          text.compare(FFormats->BooleanTrue(), Qt::CaseInsensitive) == 0, xf);
    } else if (IsNumberType(column->ColType())) {
      // A value that is no number, or an integer a double cannot hold,
      // keeps its text digit for digit.
      if (const std::optional<double> number = NumberOf(value))
        x->WriteNumberCell(FCurrentRow, col, *number, xf);
      else
        x->WriteStringCell(FCurrentRow, col, text, xf);
    } else {
      x->WriteStringCell(FCurrentRow, col, text, xf);
    }
    // p is the data column and not the sheet column: widths are kept without the shift by
    // StartDataCol.
    if (AutoCalcColWidth)
      x->CheckColumnWidth(text, xf, p);
    if (FNeedCheckRowHeight)
      x->CheckRowHeight(xf, FCurrentRow);
  }
  ++FCurrentRow;
}

quint16 TxlsSheet::AggregateXF(const QString &formatText, TxlsFormat *format) {
  if (formatText == QLatin1String("General") && format->IsPlain())
    return 15;
  return OutfeedXLS()->FormatTables().GetXFIndex(formatText, format, *Options->DataFormat());
}

// No result is at hand here, so the width comes from the longer of the format and the event's
// value: #,##0.00 with its 8 characters wins over an empty value. With General and no value there
// is nothing to measure, and the column is widened without a text. Columns outside the known
// widths are ignored.
void TxlsSheet::AggregateWidth(const QString &formatText, const QString &value, quint16 xf,
                               int column) {
  TOutfeed4XLS *x = OutfeedXLS();
  if (column < 0 || column >= int(x->ColumnWidths().size()))
    return;
  if ((!formatText.isEmpty() && formatText != QLatin1String("General")) || !value.isEmpty())
    x->CheckColumnWidth(value.size() > formatText.size() ? value : formatText, xf, column);
  else
    x->GrowColumnWidthByHalf(column);
}

// Writes two kinds of aggregates: first the sheet's own list, each in the cell and over the range
// it names, then one row at the current position for the fields that ask for one. Without such a
// field the second part is left out and the row does not move. It has to follow the last record,
// as the closing range ends in the row above the current one.
void TxlsSheet::WriteAggregates() {
  TOutfeed4XLS *x = OutfeedXLS();
  const int sheet = SheetIndex();
  // The tag links a column to its field format by index plus 1, with 0 for none. Tags are cleared
  // first so that none is left from before. When two formats with an aggregate name the same
  // column, the later one wins.
  for (int i = 0; i < FColumns->Count(); ++i)
    FColumns->Items(i)->SetTag(0);
  bool marked = false;
  for (int j = 0; j < FieldFormats->Count(); ++j) {
    const TxlsFieldFormat *ff = FieldFormats->Item(j);
    const int c = FColumns->IndexOfName(ff->FieldName());
    if (c >= 0 && ff->Aggregate() != aggNone) {
      FColumns->Items(c)->SetTag(j + 1);
      marked = true;
    }
  }
  for (int i = 0; i < Aggregates->Count(); ++i) {
    const TXLSAggregateItem *item = Aggregates->Item(i);
    if (item->Aggregate == aggNone)
      continue;
    TxlsFormat format;
    format.Assign(Options->AggregateFormat());
    QString formatText = QStringLiteral("General"), value;
    // The same event serves both parts: here it gets the position in the aggregate list, below the
    // column's position.
    if (x->OnGetAggregateParams)
      x->OnGetAggregateParams(this, sheet, i, &format, formatText, value);
    if (formatText.isEmpty())
      formatText = QStringLiteral("General");
    const quint16 xf = AggregateXF(formatText, &format);
    if (AutoCalcColWidth)
      AggregateWidth(formatText, value, xf, item->Col);
    // The range goes in with its finish before its start, and columns before rows.
    x->WriteAggregateCell(item->Row, item->Col, xf, item->Aggregate, item->FinishCol,
                          item->StartCol, item->FinishRow, item->StartRow);
  }
  if (!marked)
    return;
  x->SetExportStage(esAggregate);
  bool written = false;
  for (int c = 0; c < FColumns->Count(); ++c) {
    const TOutfeedColumn *column = FColumns->Items(c);
    const int col = StartDataCol + c;
    TxlsFormat format;
    format.Assign(Options->AggregateFormat());
    QString value;
    if (column->Tag() > 0) {
      const TxlsAggregate aggregate = FieldFormats->Item(column->Tag() - 1)->Aggregate();
      QString formatText = OfficeValues::SpreadsheetFormatCode(column->Format());
      if (formatText.isEmpty())
        formatText = QStringLiteral("General");
      if (x->OnGetAggregateParams)
        x->OnGetAggregateParams(this, sheet, c, &format, formatText, value);
      if (formatText.isEmpty())
        formatText = QStringLiteral("General");
      const quint16 xf = AggregateXF(formatText, &format);
      if (AutoCalcColWidth)
        AggregateWidth(formatText, value, xf, c);
      // Each closed group gets its aggregate in the row left free for it, and the closing row
      // covers only what follows the last of them. With data in rows 1 to 3 and 5 to 7, the
      // sub-aggregate in row 4 goes over 1 to 3, start moves to 5, and row 8 covers 5 to 7.
      // Without groups the closing row covers all from the first data row on.
      int start = GetDataStartRow();
      for (const TXlsSubAggregate &sub : FSubAggregates) {
        x->WriteAggregateCell(sub.PosRow, col, xf, aggregate, col, col, sub.PosRow - 1,
                              sub.StartRow);
        start = sub.PosRow + 1;
      }
      x->WriteAggregateCell(FCurrentRow, col, xf, aggregate, col, col, FCurrentRow - 1, start);
      if (FNeedCheckRowHeight)
        x->CheckRowHeight(xf, FCurrentRow);
      written = true;
    } else if (x->OnGetAggregateParams) {
      // A column without an aggregate may still show a text in this row, such as a label, when the
      // event supplies one; an empty value leaves the cell out.
      QString formatText = QStringLiteral("General");
      x->OnGetAggregateParams(this, sheet, c, &format, formatText, value);
      if (value.isEmpty())
        continue;
      const quint16 xf =
          x->FormatTables().GetXFIndex(QStringLiteral("General"), &format, *Options->DataFormat());
      x->WriteStringCell(FCurrentRow, col, value, xf);
      if (AutoCalcColWidth)
        x->CheckColumnWidth(value, xf, c);
      if (FNeedCheckRowHeight)
        x->CheckRowHeight(xf, FCurrentRow);
      written = true;
    }
  }
  // The row is used up only if it holds something, so whatever is written next leaves no gap.
  if (written)
    ++FCurrentRow;
}

} // namespace Outfeed4Xls
