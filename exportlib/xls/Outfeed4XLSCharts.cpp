// Charts of the spreadsheet exporter: the model with its option-file
// storage and placement, and the chart substream that follows a chart's
// drawing object in the sheet.

#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <QtEndian>

#include <cstring>

namespace Outfeed4Xls {

// ---------------------------------------------------------------------------
// Ranges and positions

void TxlsDataRange::Assign(TPersistent *source) {
  // The cast gives null for a null source as well as for an object of another class, and both go
  // to the base Assign. Nothing is copied here in that case.
  auto *r = qobject_cast<TxlsDataRange *>(source);
  if (!r)
    return TPersistent::Assign(source);
  Col1 = r->Col1;
  Col2 = r->Col2;
  Row1 = r->Row1;
  Row2 = r->Row2;
}

// The keys carry no prefix, so this range must have the section to itself as far as Col1, Row1,
// Col2 and Row2 go. A series and a chart each store one range in their own section.
void TxlsDataRange::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteInteger(s, QStringLiteral("Col1"), Col1);
  ini->WriteInteger(s, QStringLiteral("Row1"), Row1);
  ini->WriteInteger(s, QStringLiteral("Col2"), Col2);
  ini->WriteInteger(s, QStringLiteral("Row2"), Row2);
}

// Bounds are 1-based and a missing key reads as 0, which stands for a bound left unset. Columns
// are cut to 8 bits and rows to 16.
void TxlsDataRange::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  Col1 = quint8(ini->ReadInteger(s, QStringLiteral("Col1"), 0));
  Row1 = quint16(ini->ReadInteger(s, QStringLiteral("Row1"), 0));
  Col2 = quint8(ini->ReadInteger(s, QStringLiteral("Col2"), 0));
  Row2 = quint16(ini->ReadInteger(s, QStringLiteral("Row2"), 0));
}

void TxlsChartAutoPosition::Assign(TPersistent *source) {
  auto *p = qobject_cast<TxlsChartAutoPosition *>(source);
  if (!p)
    return TPersistent::Assign(source);
  Placement = p->Placement;
  Height = p->Height;
  Left = p->Left;
  Top = p->Top;
  Width = p->Width;
}

void TxlsChartAutoPosition::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  // The enum's number goes into the file, and LoadFromIniFile tests for 1, so the round trip
  // depends on cpRight having the value 1.
  ini->WriteInteger(s, QStringLiteral("ChartPlacement"), Placement);
  ini->WriteInteger(s, QStringLiteral("ChartHeight"), Height);
  ini->WriteInteger(s, QStringLiteral("ChartLeft"), Left);
  ini->WriteInteger(s, QStringLiteral("ChartTop"), Top);
  ini->WriteInteger(s, QStringLiteral("ChartWidth"), Width);
}

void TxlsChartAutoPosition::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  // A value other than 1, or a missing key, gives cpBottom, so a damaged entry still yields a
  // valid placement.
  Placement = ini->ReadInteger(s, QStringLiteral("ChartPlacement"), 0) == 1 ? cpRight : cpBottom;
  // Without stored values a chart becomes 10 rows high and 5 columns wide, since GetAnchor adds
  // these to its top left cell.
  Height = ini->ReadInteger(s, QStringLiteral("ChartHeight"), 10);
  Left = ini->ReadInteger(s, QStringLiteral("ChartLeft"), 0);
  Top = ini->ReadInteger(s, QStringLiteral("ChartTop"), 0);
  Width = ini->ReadInteger(s, QStringLiteral("ChartWidth"), 5);
}

void TxlsChartCustomPosition::Assign(TPersistent *source) {
  auto *p = qobject_cast<TxlsChartCustomPosition *>(source);
  if (!p)
    return TPersistent::Assign(source);
  X1 = p->X1;
  X2 = p->X2;
  Y1 = p->Y1;
  Y2 = p->Y2;
}

void TxlsChartCustomPosition::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteInteger(s, QStringLiteral("X1"), X1);
  ini->WriteInteger(s, QStringLiteral("Y1"), Y1);
  ini->WriteInteger(s, QStringLiteral("X2"), X2);
  ini->WriteInteger(s, QStringLiteral("Y2"), Y2);
}

// X is a column and Y a row, counted from 1. GetAnchor subtracts 1 from each, so a missing key,
// read as 0, would give -1 and is raised to 0 there.
void TxlsChartCustomPosition::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  X1 = quint8(ini->ReadInteger(s, QStringLiteral("X1"), 0));
  Y1 = quint16(ini->ReadInteger(s, QStringLiteral("Y1"), 0));
  X2 = quint8(ini->ReadInteger(s, QStringLiteral("X2"), 0));
  Y2 = quint16(ini->ReadInteger(s, QStringLiteral("Y2"), 0));
}

// Both kinds of position exist for the whole life of the object, whichever PositionType selects,
// so other methods use them without a null check.
TxlsChartPosition::TxlsChartPosition(QObject *parent)
    : TPersistent(parent), FAutoPosition(new TxlsChartAutoPosition(this)),
      FCustomPosition(new TxlsChartCustomPosition(this)) {}

void TxlsChartPosition::Assign(TPersistent *source) {
  auto *p = qobject_cast<TxlsChartPosition *>(source);
  if (!p)
    return TPersistent::Assign(source);
  // The values are copied into this object's own two positions and the pointers stay as they are.
  // Copying the pointers would make two charts share one position.
  FAutoPosition->Assign(p->FAutoPosition);
  FCustomPosition->Assign(p->FCustomPosition);
  PositionType = p->PositionType;
}

// Both positions go into the section the caller passes, next to the chart's own keys. That works
// because the names differ: ChartLeft and the like for the automatic position, X1 to Y2 for the
// custom one. A new key must not repeat one used by TxlsChart or its label range.
void TxlsChartPosition::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  FAutoPosition->SaveToIniFile(ini, s);
  FCustomPosition->SaveToIniFile(ini, s);
  ini->WriteInteger(s, QStringLiteral("PositionType"), PositionType);
}

// Both positions are read whatever the type is, so the numbers of the unselected one survive a
// save and load.
void TxlsChartPosition::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  FAutoPosition->LoadFromIniFile(ini, s);
  FCustomPosition->LoadFromIniFile(ini, s);
  PositionType = ini->ReadInteger(s, QStringLiteral("PositionType"), 0) == 1 ? cptCustom : cptAuto;
}

// ---------------------------------------------------------------------------
// Series and charts

namespace {

// Reads an enum stored as a number and falls back to def when it lies outside 0 to count - 1. With
// def 0 and count 2, a stored 1 is kept, while 2 or -1 gives 0. The default itself is not checked,
// so it must be a valid value, and the enum must run from 0 without gaps.
template <class E>
E EnumFromIni(TQIniFile *ini, const QString &s, const QString &key, int def, int count) {
  const int v = ini->ReadInteger(s, key, def);
  return E(v >= 0 && v < count ? v : def);
}

} // namespace

TxlsChartSeries::TxlsChartSeries(TCollection *collection)
    : TxlsCustomItem(collection), FDataRange(new TxlsDataRange(this)) {}

void TxlsChartSeries::Assign(TPersistent *source) {
  auto *s = qobject_cast<TxlsChartSeries *>(source);
  if (!s)
    return TxlsCustomItem::Assign(source);
  Color = s->Color;
  DataColumn = s->DataColumn;
  // Copies the bounds into this series' own range, so later changes to the source do not reach it.
  FDataRange->Assign(s->FDataRange);
  DataRangeType = s->DataRangeType;
  Title = s->Title;
}

QString TxlsChartSeries::GetDisplayName() const {
  return Title.isEmpty() ? TxlsCustomItem::GetDisplayName() : Title;
}

void TxlsChartSeries::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteInteger(s, QStringLiteral("Color"), Color);
  ini->WriteString(s, QStringLiteral("Title"), Title);
  // The key is Column, not the field's name. LoadFromIniFile must use the same word, or the column
  // is lost on reload.
  ini->WriteString(s, QStringLiteral("Column"), DataColumn);
  ini->WriteInteger(s, QStringLiteral("DataRangeType"), DataRangeType);
  FDataRange->SaveToIniFile(ini, s);
}

void TxlsChartSeries::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  // A missing colour reads as the first colour, not the creation default.
  Color = EnumFromIni<TxlsColor>(ini, s, QStringLiteral("Color"), 0, kXlsColorCount);
  Title = ini->ReadString(s, QStringLiteral("Title"), QString());
  DataColumn = ini->ReadString(s, QStringLiteral("Column"), QString());
  // The count of 2 admits the numbers 0 and 1. A further range type would need a higher count here
  // and for CategoryLabelsType in TxlsChart.
  DataRangeType = EnumFromIni<TxlsRangeType>(ini, s, QStringLiteral("DataRangeType"), 0, 2);
  FDataRange->LoadFromIniFile(ini, s);
}

TxlsChart::TxlsChart(TCollection *collection)
    : TxlsCustomItem(collection), FCategoryLabels(new TxlsDataRange(this)),
      FPosition(new TxlsChartPosition(this)), FSeries(new TxlsChartSeriesList(this)) {
  // Makes the list a child of the chart in Qt's object tree, so that it is deleted together with
  // the chart.
  FSeries->setParent(this);
}

void TxlsChart::Assign(TPersistent *source) {
  auto *c = qobject_cast<TxlsChart *>(source);
  if (!c)
    return TxlsCustomItem::Assign(source);
  AutoColor = c->AutoColor;
  FCategoryLabels->Assign(c->FCategoryLabels);
  CategoryLabelsType = c->CategoryLabelsType;
  CategoryLabelsColumn = c->CategoryLabelsColumn;
  LegendPlacement = c->LegendPlacement;
  // Position, label range and series list are copied through their own Assign, so each chart keeps
  // its own objects.
  FPosition->Assign(c->FPosition);
  FSeries->Assign(c->FSeries);
  ShowLegend = c->ShowLegend;
  Style = c->Style;
  Title = c->Title;
}

QString TxlsChart::GetDisplayName() const {
  return Title.isEmpty() ? TxlsCustomItem::GetDisplayName() : Title;
}

// Finds the sheet through the collection that holds the chart. The result is null for a chart
// outside a collection or in one whose owner is not a sheet, so callers must check it.
TxlsSheet *TxlsChart::Sheet() const {
  return qobject_cast<TxlsSheet *>(Collection() ? Collection()->GetOwner() : nullptr);
}

// Turns the chart's position into 0-based corner cells. The anchor is cleared first, so the early
// returns leave it all zero, and the offsets stay 0 throughout, which puts the corners on cell
// boundaries.
void TxlsChart::GetAnchor(TMSO_Anchor &anchor) const {
  anchor.Col1 = anchor.Col1Offset = anchor.Row1 = anchor.Row1Offset = 0;
  anchor.Col2 = anchor.Col2Offset = anchor.Row2 = anchor.Row2Offset = 0;
  const TxlsSheet *sheet = Sheet();
  const TOutfeed4XLS *xls = sheet ? sheet->OutfeedXLS() : nullptr;
  if (!xls)
    return;
  int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  if (FPosition->PositionType == cptCustom) {
    const TxlsChartCustomPosition &p = *FPosition->CustomPosition();
    // From 1-based to 0-based: X1 = 2, Y1 = 3, X2 = 8, Y2 = 20 become column 1, row 2 and column
    // 7, row 19.
    col1 = p.X1 - 1;
    row1 = p.Y1 - 1;
    col2 = p.X2 - 1;
    row2 = p.Y2 - 1;
  } else {
    // The automatic position needs the extent of the data, which is held in the bound sheet's
    // entry. A sheet without an entry leaves the anchor at zero.
    const int i = xls->BoundSheets().IndexOfSheetIndex(sheet->SheetIndex());
    if (i < 0)
      return;
    const TxlsBoundSheet &b = xls->BoundSheets().Item(i);
    const TxlsChartAutoPosition &p = *FPosition->AutoPosition();
    // Below the data, the chart starts one row after LastRow: with LastRow 9, Top 0 and Height 10
    // it runs from row 10 to row 20. Top and Left shift that start and may be negative, but the
    // sum is held at 0 before the 1 is added, so Top = -20 gives row 1.
    if (p.Placement == cpBottom) {
      row1 = qMax(b.LastRow + p.Top, 0) + 1;
      col1 = qMax(b.FirstCol + p.Left, 0);
    } else {
      // To the right of the data the roles swap: Top counts from the sheet's first row and Left
      // from the column after LastCol. With LastCol 3, Left 0 and Width 5 the chart runs from
      // column 4 to column 9.
      row1 = qMax(p.Top, 0);
      col1 = qMax(b.LastCol + p.Left, 0) + 1;
    }
    // Height and Width are added to the start already clamped above, so raising a negative start
    // to the edge moves the chart and does not shrink it.
    row2 = qMax(row1 + p.Height, 0);
    col2 = qMax(col1 + p.Width, 0);
  }
  // A corner before the first cell (a custom position left at 0) stays at 0.
  anchor.Col1 = quint16(qMax(col1, 0));
  anchor.Row1 = quint16(qMax(row1, 0));
  anchor.Col2 = quint16(qMax(col2, 0));
  anchor.Row2 = quint16(qMax(row2, 0));
}

void TxlsChart::SaveToIniFile(TQIniFile *ini, const QString &s) const {
  ini->WriteBool(s, QStringLiteral("AutoColor"), AutoColor);
  ini->WriteInteger(s, QStringLiteral("LegendPlacement"), LegendPlacement);
  ini->WriteBool(s, QStringLiteral("ShowLegend"), ShowLegend);
  ini->WriteInteger(s, QStringLiteral("Style"), Style);
  ini->WriteString(s, QStringLiteral("Title"), Title);
  ini->WriteInteger(s, QStringLiteral("CategoryLabelsType"), CategoryLabelsType);
  ini->WriteString(s, QStringLiteral("CategoryLabelsColumn"), CategoryLabelsColumn);
  FCategoryLabels->SaveToIniFile(ini, s);
  FPosition->SaveToIniFile(ini, s);
  // Each series gets its own section because its keys, such as Title and Col1, would overwrite the
  // chart's. Series 0 of a section CHART_1 goes to CHART_1_SERIES_0.
  for (int i = 0; i < FSeries->Count(); ++i)
    FSeries->Item(i)->SaveToIniFile(ini, s + QStringLiteral("_SERIES_") + QString::number(i));
}

void TxlsChart::LoadFromIniFile(TQIniFile *ini, const QString &s) {
  // Loading replaces the series. Without this, the loop below would add the stored ones to those
  // already present.
  FSeries->Clear();
  AutoColor = ini->ReadBool(s, QStringLiteral("AutoColor"), true);
  // The bound is built from the last enumerator, so a placement added after clpLeft would read
  // back as clpRight until the bound changes. The same holds for Style and xcsRadarArea.
  LegendPlacement = EnumFromIni<TxlsChartLegendPlacement>(ini, s, QStringLiteral("LegendPlacement"),
                                                          clpRight, clpLeft + 1);
  ShowLegend = ini->ReadBool(s, QStringLiteral("ShowLegend"), true);
  Style = EnumFromIni<TxlsChartStyle>(ini, s, QStringLiteral("Style"), 0, xcsRadarArea + 1);
  Title = ini->ReadString(s, QStringLiteral("Title"), QString());
  CategoryLabelsType =
      EnumFromIni<TxlsRangeType>(ini, s, QStringLiteral("CategoryLabelsType"), 0, 2);
  CategoryLabelsColumn = ini->ReadString(s, QStringLiteral("CategoryLabelsColumn"), QString());
  const QString prefix = s + QStringLiteral("_SERIES_");
  // Series are found by section prefix, not by counting, so gaps in the numbering do no harm, and
  // they take the order in which ReadSections lists them. As _SERIES_ is part of the prefix, the
  // series of CHART_10 do not match CHART_1.
  for (const QString &section : ini->ReadSections())
    if (section.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
      FSeries->Add()->LoadFromIniFile(ini, section);
  FCategoryLabels->LoadFromIniFile(ini, s);
  FPosition->LoadFromIniFile(ini, s);
}

// ---------------------------------------------------------------------------
// The chart substream

namespace {

// Builds one record body after another and writes each with its header.
class TRecordWriter {
public:
  // The stream is borrowed, not owned. The adding methods return the writer so that a record can
  // be written as one chain ending in Put.
  explicit TRecordWriter(TStream *out) : FOut(out) {}
  TRecordWriter &B(quint8 v) {
    FBody.append(char(v));
    return *this;
  }
  // W and D convert to little-endian whatever the host's byte order, as the xls format requires.
  TRecordWriter &W(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    FBody.append(b, 2);
    return *this;
  }
  TRecordWriter &D(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    FBody.append(b, 4);
    return *this;
  }
  TRecordWriter &F(double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    FBody.append(b, 8);
    return *this;
  }
  TRecordWriter &Zeros(int n) {
    FBody.append(n, '\0');
    return *this;
  }
  // Appends 16-bit code units without a length or terminator. The caller writes the count first,
  // as seriesText does.
  TRecordWriter &Utf16(const QString &text) {
    for (QChar c : text)
      W(c.unicode());
    return *this;
  }
  // The header is the id followed by the body's length, two bytes each, so a body must stay below
  // 65536 bytes. An empty body is valid and gives a bare header, which is how kBegin and kEnd are
  // written. Clearing the body readies the writer for the next record.
  void Put(quint16 id) {
    char h[4];
    qToLittleEndian(id, h);
    qToLittleEndian(quint16(FBody.size()), h + 2);
    WriteChecked(FOut, h, 4);
    WriteChecked(FOut, FBody.constData(), FBody.size());
    FBody.clear();
  }

private:
  TStream *FOut;
  QByteArray FBody;
};

// Record ids of the binary xls format. Put copies them into the header as they stand, so the
// values are fixed by the format while their order here is free.
enum : quint16 {
  kHeader = 0x0014,
  kFooter = 0x0015,
  kHCenter = 0x0083,
  kVCenter = 0x0084,
  kPrintSize = 0x0033,
  kProtect = 0x0012,
  kDimensions = 0x0200,
  kEOF = 0x000A,
  kUnits = 0x1001,
  kChart = 0x1002,
  kSeries = 0x1003,
  kDataFormat = 0x1006,
  kLineFormat = 0x1007,
  kAreaFormat = 0x100A,
  kSeriesText = 0x100D,
  kChartFormat = 0x1014,
  kLegend = 0x1015,
  kBar = 0x1017,
  kLine = 0x1018,
  kPie = 0x1019,
  kArea = 0x101A,
  kAxis = 0x101D,
  kTick = 0x101E,
  kValueRange = 0x101F,
  kCatSerRange = 0x1020,
  kAxisLineFormat = 0x1021,
  kDefaultText = 0x1024,
  kText = 0x1025,
  kFontX = 0x1026,
  kObjectLink = 0x1027,
  kFrame = 0x1032,
  kBegin = 0x1033,
  kEnd = 0x1034,
  kPlotArea = 0x1035,
  kChart3D = 0x103A,
  kRadar = 0x103E,
  kSurf = 0x103F,
  kRadarArea = 0x1040,
  kAxisParent = 0x1041,
  kShtProps = 0x1044,
  kSerToCrt = 0x1045,
  kAxesUsed = 0x1046,
  kPos = 0x104F,
  kAI = 0x1051,
  k3DBarShape = 0x105F,
  kFbi = 0x1060,
  kAxcExt = 0x1062,
  kPlotGrowth = 0x1064,
  kSIIndex = 0x1065,
  kScl = 0x00A0,
};

// Decides whether a kChart3D record is written. A style not listed counts as flat, so a new 3-D
// style has to be added here.
bool Is3d(TxlsChartStyle style) {
  switch (style) {
  case xcsColumn3d:
  case xcsBar3d:
  case xcsLine3d:
  case xcsPie3d:
  case xcsArea3d:
  case xcsSurface3d:
    return true;
  default:
    return false;
  }
}

// Decides which format takes the series colour. xcsRadarArea is absent because it is a filled
// style, unlike xcsRadar.
bool DrawsLines(TxlsChartStyle style) {
  return style == xcsLine || style == xcsLineMark || style == xcsLine3d || style == xcsRadar;
}

// A 0-based cell rectangle of the sheet; a range left unset stays at 0.
struct TCellArea {
  // The order matters: AreaOf fills these fields by position, and the reference formula in
  // WriteChart writes both rows before both columns.
  quint16 Row1 = 0, Row2 = 0, Col1 = 0, Col2 = 0;
};

// Column 2, rows 2 to 10 become column 1, rows 1 to 9. The clamp keeps an unset 0 from wrapping to
// 65535 in the unsigned result.
TCellArea AreaOf(const TxlsDataRange &r) {
  auto zeroBased = [](int v) { return quint16(qMax(v - 1, 0)); };
  return {zeroBased(r.Row1), zeroBased(r.Row2), zeroBased(r.Col1), zeroBased(r.Col2)};
}

} // namespace

// Writes the chart as one run of records. Nesting is expressed by begin and end, which follow the
// record they belong to, so each begin needs its end and a record moved across one changes its
// parent.
void TOutfeed4XLS::WriteChart(const TxlsChart &chart, const TxlsSheet &sheet) {
  // The lambdas below share this writer and each finishes its record with Put. A chain left
  // without Put would spill its bytes into the next record.
  TRecordWriter w(FStream);
  auto begin = [&] { w.Put(kBegin); };
  auto end = [&] { w.Put(kEnd); };
  auto pos = [&](quint16 m1, quint16 m2, quint32 x1, quint32 y1, quint32 x2, quint32 y2) {
    w.W(m1).W(m2).D(x1).D(y1).D(x2).D(y2).Put(kPos);
  };
  // Writes the text record alone. The caller must follow it with a begin and end block holding its
  // position and a literal, as the default texts, the legend and the title do.
  auto text = [&] {
    w.B(2).B(2).W(1).D(0).D(1643).D(82).D(714).D(397).W(0x0081).W(0x004D).W(0x3D20).W(0).Put(kText);
  };
  auto lineFormat = [&](quint32 colour, quint16 pattern, quint16 weight, quint16 options,
                        quint16 index) {
    w.D(colour).W(pattern).W(weight).W(options).W(index).Put(kLineFormat);
  };
  auto areaFormat = [&](quint32 fore, quint32 back, quint16 pattern, quint16 options,
                        quint16 foreIndex, quint16 backIndex) {
    w.D(fore).D(back).W(pattern).W(options).W(foreIndex).W(backIndex).Put(kAreaFormat);
  };
  // A link with no formula: the last word is a formula length of 0. The id says which part of the
  // series or text is meant.
  auto literal = [&](quint8 id) { w.B(id).B(1).W(0).W(0).W(0).Put(kAI); };
  // The external-sheet reference of this sheet: its place among the
  // written sheets, as the EXTERNSHEET of the globals lists them.
  const quint16 externSheet = quint16(qMax(FBoundSheets.IndexOfSheetIndex(sheet.SheetIndex()), 0));
  auto reference = [&](quint8 id, const TCellArea &a) {
    // 11 is the length of the formula on the next line: one token byte, two bytes for the sheet
    // and eight for the four bounds. The two lines must change together.
    w.B(id).B(2).W(0).W(0).W(11);
    w.B(0x3B).W(externSheet).W(a.Row1).W(a.Row2).W(a.Col1).W(a.Col2).Put(kAI);
  };
  auto seriesText = [&](const QString &title) {
    // The length is stored in one byte and counts UTF-16 units, so the title is cut to 255. A
    // title of 300 units is written as 255, which take 510 bytes.
    const QString t = title.left(255);
    w.W(0).B(quint8(t.size())).B(1).Utf16(t).Put(kSeriesText);
  };
  // Gives the cells of either a custom range or a named column. The column list fills a temporary
  // range, which goes through AreaOf too, so both sources must use 1-based bounds.
  auto columnArea = [&](TxlsRangeType type, const QString &column, const TxlsDataRange &custom) {
    if (type == rtCustom)
      return AreaOf(custom);
    TxlsDataRange range;
    sheet.ColumnList().AssignColumnToDataRange(column, &range);
    return AreaOf(range);
  };

  // Opens the chart substream, which the kEOF record at the bottom closes.
  WriteBOF(0x0020);
  w.Put(kHeader);
  w.Put(kFooter);
  w.W(0).Put(kHCenter);
  w.W(0).Put(kVCenter);
  WriteSetup();
  w.W(3).Put(kPrintSize);
  for (const auto &[height, scale] : {std::pair{240, 0}, std::pair{200, 1}, std::pair{200, 0}})
    w.W(0x1635).W(0x111C).W(quint16(height)).W(quint16(scale)).W(0).Put(kFbi);
  w.W(0).Put(kProtect);
  w.W(0).Put(kUnits);
  w.D(0x0000F000).D(0).D(0x00EFFFE8).D(0x00B27FD0).Put(kChart);
  // This block stays open until the end marked as the chart's, so the series, axes, legend and
  // title lie inside it.
  begin();
  w.W(1).W(1).Put(kScl);
  w.D(0x00010000).D(0x00010000).Put(kPlotGrowth);
  w.W(0).W(0x0002).Put(kFrame);
  begin();
  lineFormat(0, 0, 0xFFFF, 0x0009, 0x004D);
  areaFormat(0xFFFFFF, 0, 1, 1, 0x004E, 0x004D);
  end();

  // Worked out once, because the series of a chart share the same category labels.
  const TCellArea categories =
      columnArea(chart.CategoryLabelsType, chart.CategoryLabelsColumn, *chart.CategoryLabels());
  for (int i = 0; i < chart.Series()->Count(); ++i) {
    const TxlsChartSeries &s = *chart.Series()->Item(i);
    w.W(1).W(1).W(13).W(13).W(1).W(0).Put(kSeries);
    begin();
    // Link 0 is the series title, 1 its values, 2 the category labels, and 3 is left empty. The
    // title text has to come right after link 0, since it belongs to that link. An untitled series
    // gets no text, and its display name is not used instead.
    literal(0);
    if (!s.Title.isEmpty())
      seriesText(s.Title);
    reference(1, columnArea(s.DataRangeType, s.DataColumn, *s.DataRange()));
    reference(2, categories);
    literal(3);
    w.W(0xFFFF).W(quint16(i)).W(quint16(i)).W(0).Put(kDataFormat);
    begin();
    w.W(0).Put(k3DBarShape);
    // With AutoColor on, no line or area format is written and the series' Color has no effect, so
    // the reading program picks the colours.
    if (!chart.AutoColor) {
      // The colour as its value too: a reader that takes the value rather
      // than the palette index shows the same colour.
      const quint32 rgb = quint32(XlsColorToColor(s.Color)) & 0xFFFFFF;
      const quint16 index = quint16(XlsColorPaletteIndex(s.Color));
      // Lines show the series by their line: that one takes the colour;
      // filled series keep a black outline.
      if (DrawsLines(chart.Style))
        lineFormat(rgb, 0, 0, 0, index);
      else
        lineFormat(0, 0, 0, 0, 8);
      areaFormat(rgb, 0x909090, 1, 0, index, 8);
    }
    end();
    // Assigns the series to chart group 0, the single kChartFormat written further down, whose
    // last word is that same 0.
    w.W(0).Put(kSerToCrt);
    end();
  }

  w.W(0x000A).B(0).B(0).Put(kShtProps);
  // Each kDefaultText applies to the text record right after it, so the pair must stay together.
  for (quint16 kind : {2, 3}) {
    w.W(kind).Put(kDefaultText);
    text();
    begin();
    pos(2, 2, 0, 0, 0, 0);
    w.W(0).Put(kFontX);
    literal(0);
    end();
  }
  w.W(1).Put(kAxesUsed);
  // Opens the axis group. Its block holds both axes, the plot area and the chart format with the
  // legend, and closes after them.
  w.W(0).D(490).D(895).D(2606).D(2456).Put(kAxisParent);
  begin();
  pos(2, 2, 129, 719, 2968, 3105);
  auto tick = [&] { w.B(2).B(0).B(3).B(1).D(0).Zeros(16).W(0x0023).W(0x004D).W(0).Put(kTick); };
  // Axis 0 carries the categories and axis 1 the values, which is why the first block has a
  // kCatSerRange and the second a kValueRange.
  w.W(0).Zeros(16).Put(kAxis);
  begin();
  w.W(1).W(1).W(1).W(1).Put(kCatSerRange);
  w.W(0).W(0).W(1).W(0).W(1).W(0).W(0).W(0).W(0x00EF).Put(kAxcExt);
  tick();
  end();
  w.W(1).Zeros(16).Put(kAxis);
  begin();
  w.F(0).F(0).F(0).F(0).F(0).W(0x001F).Put(kValueRange);
  tick();
  // The line format that follows applies to the axis part named by this record, so nothing may
  // come between them.
  w.W(1).Put(kAxisLineFormat);
  lineFormat(0, 0, 0xFFFF, 0x0009, 0x004D);
  end();
  w.Put(kPlotArea);
  // A frame styles what precedes it: here the plot area, while the one at the start of the chart
  // block styles the whole chart.
  w.W(0).W(0x0003).Put(kFrame);
  begin();
  lineFormat(0x808080, 0, 0, 0, 0x0017);
  areaFormat(0xC0C0C0, 0, 1, 0, 0x0016, 0x004F);
  end();

  const bool pie = chart.Style == xcsPie || chart.Style == xcsPie3d;
  w.Zeros(16).W(pie ? 1 : 0).W(0).Put(kChartFormat);
  begin();
  // Writes one type record for the group. Flat and 3-D variants share it, and columns and bars
  // differ in the last word alone. There is no default case, so a style added to the enum but not
  // here would leave the group without a type.
  switch (chart.Style) {
  case xcsColumn:
  case xcsColumn3d:
    w.W(0).W(150).W(0).Put(kBar);
    break;
  case xcsBar:
  case xcsBar3d:
    w.W(0).W(150).W(1).Put(kBar);
    break;
  case xcsLine:
  case xcsLineMark:
  case xcsLine3d:
    w.W(0).Put(kLine);
    break;
  case xcsPie:
  case xcsPie3d:
    w.W(0).W(0).W(1).Put(kPie);
    break;
  case xcsArea:
  case xcsArea3d:
    w.W(0).Put(kArea);
    break;
  case xcsSurface:
  case xcsSurface3d:
    w.W(0).Put(kSurf);
    break;
  case xcsRadar:
    w.W(0).W(0).Put(kRadar);
    break;
  case xcsRadarArea:
    w.W(0).W(0).Put(kRadarArea);
    break;
  }
  // This record is what sets a 3-D style apart from its flat counterpart. It belongs inside the
  // chart format block, after the type record.
  if (Is3d(chart.Style))
    w.W(20).W(15).W(30).W(100).W(100).W(150).W(0x0015).Put(kChart3D);
  if (chart.ShowLegend) {
    // The placement's enum number goes into the file unchanged, so the enum's values are part of
    // the file format and must not be reordered. The coordinates 3239 and 1947 are repeated in the
    // position record below.
    w.D(3239).D(1947).D(710).D(333).B(quint8(chart.LegendPlacement)).B(1).W(0x001F).Put(kLegend);
    begin();
    pos(5, 2, 3239, 1947, 0, 0);
    text();
    begin();
    pos(2, 2, 0, 0, 0, 0);
    literal(0);
    end();
    end();
  }
  end(); // chart format
  end(); // axis parent
  // An empty title leaves out the whole block, so no blank text object appears in the chart.
  if (!chart.Title.isEmpty()) {
    text();
    begin();
    pos(2, 2, 0, 0, 52, 22);
    w.W(0).Put(kFontX);
    literal(0);
    seriesText(chart.Title);
    // Links this text to the chart as its title. Without the link it would be a text attached to
    // nothing.
    w.W(1).W(0).W(0).Put(kObjectLink);
    end();
  }
  end(); // chart
  w.D(0).D(13).W(0).W(1).W(0).Put(kDimensions);
  // No cached values are written with these index records, so the chart's numbers come from the
  // cells that the series refer to.
  for (quint16 i : {1, 2, 3})
    w.W(i).Put(kSIIndex);
  w.Put(kEOF);
}

} // namespace Outfeed4Xls
