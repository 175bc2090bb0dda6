// Charts of the spreadsheet exporter: the model (placement, option files)
// and the charts that LibreOffice reads back from a workbook, with the cell
// notes beside them.

#include "exportlib/xls/Outfeed4XLS.h"

#include "../LibreOfficeReader.h"
#include "../MemoryDataSet.h"
#include "../PackageParts.h"
#include "XlsRecords.h"
#include "exportlib/core/Outfeed4IniFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

using namespace Outfeed4Xls;

namespace {

// Shared setup of the workbook tests: a test fills the data set with Rows, adds charts or notes to
// the exporter, calls Execute and then looks at the file through ReadBack or record by record. The
// exporter keeps a pointer to ds, so ds is declared before it and outlives it on destruction. The
// file lives in dir and goes away with it.
class XlsCharts : public ::testing::Test {
protected:
  // The field order decides the cell references expected below: Name is written to column A, Sales
  // to B and Cost to C.
  XlsCharts() {
    file = dir.filePath(QStringLiteral("charts.xls"));
    exporter.SetFileName(file);
    exporter.SetDataSet(&ds);
    ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftString, 20);
    ds.AddField(QStringLiteral("Sales"), TOutfeedFieldType::ftInteger);
    ds.AddField(QStringLiteral("Cost"), TOutfeedFieldType::ftInteger);
  }
  // Record i holds "n<i>", 10 * (i + 1) and i + 1, so the first is n0, 10, 1. The captions take
  // row 1, so n records fill rows 2 to n + 1: Rows(5) gives the Sales cells B2:B6. Call it before
  // Execute, since it also opens the data set.
  void Rows(int n) {
    for (int i = 0; i < n; ++i)
      ds.AppendRow({QStringLiteral("n%1").arg(i), 10 * (i + 1), i + 1});
    ds.Open();
  }
  // The workbook as LibreOffice saves it: the content of the document and
  // then of each embedded chart. (Its flat format is of no use here: it
  // leaves out every cell note, even of workbooks LibreOffice wrote itself.)
  QString ReadBack() {
    // Needs a finished file, so it comes after Execute. A failed conversion is reported here, and
    // the test then goes on with whatever text could be read.
    QString error;
    const QByteArray ods =
        ConvertWithLibreOffice(file, QStringLiteral("ods"), QStringLiteral("ods"), error);
    EXPECT_FALSE(ods.isNull()) << error.toStdString();
    // The package reader takes a file name, so the converted bytes go to disk first. Closing the
    // file flushes them before it is opened again by name.
    QFile out(dir.filePath(QStringLiteral("back.ods")));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(ods) == ods.size());
    out.close();
    const QMap<QString, QByteArray> parts = ReadPackageParts(out.fileName());
    QString xml = QString::fromUtf8(parts.value(QStringLiteral("content.xml")));
    // The map runs in key order, which is text order: "Object 10" comes before "Object 2". With
    // many charts the order of the joined documents is therefore not the order of creation, and
    // tests find a chart by its type or title.
    for (auto it = parts.begin(); it != parts.end(); ++it)
      if (it.key().startsWith(QStringLiteral("Object ")) &&
          it.key().endsWith(QStringLiteral("/content.xml")))
        xml += QString::fromUtf8(it.value());
    return xml;
  }

  QTemporaryDir dir;
  QString file;
  MemoryDataSet ds;
  TOutfeed4XLS exporter;
};

// Every value of the attribute in the document, in order.
QStringList Attributes(const QString &xml, const QString &name) {
  QStringList out;
  // The name is escaped so that it is matched literally. Values come back as they stand in the
  // XML, with entities such as &apos; still in place, and the expected strings are written the
  // same way.
  const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral("=\"([^\"]*)\""));
  for (auto it = re.globalMatch(xml); it.hasNext();)
    out << it.next().captured(1);
  return out;
}

// The drawing of a sheet: its id, shape count and last shape id, then the
// id of every shape, from the drawing records in order.
std::vector<quint32> DrawingIds(const std::vector<TRecord> &sheet) {
  // A sheet's drawing is spread over several records, and the containers opened in the first one
  // reach into the later ones. The data is joined before it is walked as one stream.
  QByteArray bytes;
  for (const TRecord &r : sheet)
    if (r.Id == 0x00EC)
      bytes += r.Data;
  std::vector<quint32> ids;
  // Each entry starts with eight bytes: version and instance in one word, the type in the next,
  // then the length of what follows.
  for (qsizetype at = 0; at + 8 <= bytes.size();) {
    const quint16 verInst = qFromLittleEndian<quint16>(bytes.constData() + at);
    const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    // Stepping over the header alone makes the loop enter the container, so nested shapes are
    // found without recursion.
    if ((verInst & 0xF) == 0xF) { // a container: its records follow
      at += 8;
      continue;
    }
    // The drawing id is the instance, the upper twelve bits of the first word: 0x0010 gives 1. The
    // shape count and the last shape id follow the header.
    if (type == 0xF008) {
      ids.push_back(verInst >> 4);
      ids.push_back(qFromLittleEndian<quint32>(bytes.constData() + at + 8));
      ids.push_back(qFromLittleEndian<quint32>(bytes.constData() + at + 12));
    }
    if (type == 0xF00A)
      ids.push_back(qFromLittleEndian<quint32>(bytes.constData() + at + 8));
    // Anything that is not a container is passed over whole, its header and its data.
    at += 8 + length;
  }
  return ids;
}

// Adds a chart with one series over the Sales column and the names as category labels. Callers
// change the returned chart further before Execute.
TxlsChart *AddChart(TxlsCharts *charts, TxlsChartStyle style, const QString &title) {
  TxlsChart *chart = charts->Add();
  chart->Style = style;
  chart->Title = title;
  chart->CategoryLabelsColumn = QStringLiteral("Name");
  TxlsChartSeries *sales = chart->Series()->Add();
  sales->DataColumn = QStringLiteral("sales"); // column names in any letter case
  sales->Title = QStringLiteral("Sales");
  return chart;
}

} // namespace

// Three charts that differ in type, series, colour, legend and position are exported together and
// recognised again by their type.
TEST_F(XlsCharts, LibreOfficeReadsTheChartsTypesSeriesAndTitles) {
  Rows(5);
  TxlsChart *column = AddChart(exporter.Charts, xcsColumn, QStringLiteral("Sales by name"));
  // a fixed range: the Cost cells C2:C6
  TxlsChartSeries *cost = column->Series()->Add();
  cost->DataRangeType = rtCustom;
  // Columns and rows of a custom range count from 1, with row 1 holding the captions: column 3 is
  // C, and rows 2 to 6 are the five records.
  cost->DataRange()->Col1 = cost->DataRange()->Col2 = 3;
  cost->DataRange()->Row1 = 2;
  cost->DataRange()->Row2 = 6;
  TxlsChart *line = AddChart(exporter.Charts, xcsLine, QStringLiteral("Trend"));
  // With automatic colours off, the series colour itself must reach the file. It is looked for at
  // the end as the stroke #ff0000.
  line->AutoColor = false;
  line->Series()->Item(0)->Color = clrRed;
  line->ShowLegend = false;
  line->Position()->AutoPosition()->Placement = cpRight;
  TxlsChart *pie = AddChart(exporter.Charts, xcsPie3d, QString());
  pie->Position()->PositionType = cptCustom;
  pie->Position()->CustomPosition()->X1 = 10;
  pie->Position()->CustomPosition()->Y1 = 10;
  pie->Position()->CustomPosition()->X2 = 15;
  pie->Position()->CustomPosition()->Y2 = 20;
  exporter.Execute();

  const QString xml = ReadBack();
  // each chart of the document by its type
  std::map<QString, QString> charts;
  // Splitting at the opening tag leaves the text before the first chart in front, which mid(1)
  // drops. Each piece is then cut at its closing tag, so that nothing after the chart is counted
  // as part of it.
  for (const QString &part : xml.split(QStringLiteral("<chart:chart ")).mid(1)) {
    const QString chart = part.left(part.indexOf(QStringLiteral("</chart:chart>")));
    // The piece begins with the attributes of the chart element itself, so the first class found
    // is the chart's and not that of a series. Two charts of the same type would share one key, so
    // the size check below also proves that the three types differ.
    charts[Attributes(chart, QStringLiteral("chart:class")).value(0)] = chart;
  }
  ASSERT_EQ(charts.size(), 3u) << xml.left(3000).toStdString();
  const QString bar = charts[QStringLiteral("chart:bar")];
  const QString lines = charts[QStringLiteral("chart:line")];
  const QString circle = charts[QStringLiteral("chart:circle")];
  const QString sales = QStringLiteral("&apos;Sheet 1&apos;.B2:&apos;Sheet 1&apos;.B6");
  const QString names = QStringLiteral("&apos;Sheet 1&apos;.A2:&apos;Sheet 1&apos;.A6");
  EXPECT_EQ(Attributes(bar, QStringLiteral("chart:values-cell-range-address")),
            (QStringList{sales, QStringLiteral("&apos;Sheet 1&apos;.C2:&apos;Sheet 1&apos;.C6")}));
  for (const QString *chart : {&bar, &lines, &circle}) {
    // In a chart document both the plot area and the categories carry a cell range address. The
    // categories come second, hence index 1.
    EXPECT_EQ(Attributes(*chart, QStringLiteral("table:cell-range-address")).value(1), names);
    EXPECT_EQ(Attributes(*chart, QStringLiteral("chart:values-cell-range-address")).value(0),
              sales);
  }
  EXPECT_TRUE(bar.contains(QStringLiteral("<text:p>Sales by name</text:p>")));
  EXPECT_TRUE(lines.contains(QStringLiteral("<text:p>Trend</text:p>")));
  EXPECT_TRUE(bar.contains(QStringLiteral("&quot;Sales&quot;")));
  EXPECT_TRUE(bar.contains(QStringLiteral("<chart:legend ")));
  EXPECT_FALSE(lines.contains(QStringLiteral("<chart:legend ")));
  // This attribute belongs to a 3D scene, so it tells the 3D pie from a flat one; both have the
  // class chart:circle.
  EXPECT_TRUE(circle.contains(QStringLiteral("dr3d:transform")));
  // the line of a series in its own colour
  EXPECT_TRUE(xml.contains(QStringLiteral("svg:stroke-color=\"#ff0000\""), Qt::CaseInsensitive));
}

// Looks at the records themselves, for things LibreOffice would not reveal: the order of objects
// and chart substreams, the shape ids and the exact bytes of a series reference.
TEST_F(XlsCharts, ChartRecordsFollowTheirDrawingObjects) {
  Rows(3);
  TxlsNote *note = exporter.Notes->Add();
  note->Col = 1;
  note->Row = 2;
  note->Lines = {QStringLiteral("a note")};
  TxlsChart *chart = AddChart(exporter.Charts, xcsLineMark, QStringLiteral("t"));
  chart->AutoColor = true;
  TxlsChart *colored = AddChart(exporter.Charts, xcsBar3d, QString());
  colored->AutoColor = false;
  exporter.Execute();
  const std::vector<TRecord> all = ReadRecords(file);
  const std::vector<TRecord> sheet = SheetRecordsOf(all, 0);
  std::vector<int> objects; // OBJ ids, and -type for every chart BOF that follows one
  for (const TRecord &r : sheet) {
    if (r.Id == 0x005D)
      objects.push_back(r.W(6));
    // A BOF record whose second word is 0x0020 opens a chart substream inside the sheet.
    if (r.Id == 0x0809 && r.W(2) == 0x0020)
      objects.push_back(-1);
  }
  // The note is object 1 and has no substream. Charts 2 and 3 are each followed by their own BOF
  // before the next object starts.
  EXPECT_EQ(objects, (std::vector<int>{1, 2, -1, 3, -1}));
  // the chart types: LINE without CHART3D, then BAR with CHART3D
  std::vector<quint16> types;
  for (const TRecord &r : sheet)
    if (r.Id == 0x1017 || r.Id == 0x1018 || r.Id == 0x103A)
      types.push_back(r.Id);
  EXPECT_EQ(types, (std::vector<quint16>{0x1018, 0x1017, 0x103A}));
  // series formats only where the colours are our own
  int formats[2] = {0, 0}, chartNo = -1, depth = 0;
  bool inDataFormat = false;
  for (const TRecord &r : sheet) {
    if (r.Id == 0x0809 && r.W(2) == 0x0020)
      ++chartNo;
    // A data format is followed by a block between BEGIN (0x1033) and END (0x1034), and blocks may
    // nest. The depth is counted from zero for each data format, so the END that brings it back to
    // zero closes the block.
    if (r.Id == 0x1006)
      inDataFormat = true, depth = 0;
    if (inDataFormat && r.Id == 0x1033)
      ++depth;
    // The decrement stands last in the condition, so it runs for END records inside a data format
    // and for no others.
    if (inDataFormat && r.Id == 0x1034 && --depth == 0)
      inDataFormat = false;
    // Line formats and area formats are counted together, and just within a data format: the same
    // records outside one describe other parts of the chart.
    if (inDataFormat && (r.Id == 0x1007 || r.Id == 0x100A))
      ++formats[chartNo];
  }
  EXPECT_EQ(formats[0], 0);
  EXPECT_EQ(formats[1], 2);
  // the series values refer to the Sales cells B2:B4 of the first sheet
  const TRecord values = [&] {
    // The first link record whose leading byte is 1 holds the values of a series. If there is
    // none, the empty record returned makes the size assertion stop the test before any byte is
    // read.
    for (const TRecord &r : sheet)
      if (r.Id == 0x1051 && r.Data[0] == 1)
        return r;
    return TRecord{};
  }();
  // Eight bytes come before the formula, then one token byte and five words: 8 + 1 + 10 = 19.
  ASSERT_EQ(values.Data.size(), 19);
  // The token is a 3D area reference. Its words are the sheet reference, first row, last row,
  // first column and last column, counted from 0: rows 1 to 3 of column 1 are B2:B4.
  EXPECT_EQ(quint8(values.Data[8]), 0x3B);
  EXPECT_EQ(values.W(9), 0);
  EXPECT_EQ(values.W(11), 1);
  EXPECT_EQ(values.W(13), 3);
  EXPECT_EQ(values.W(15), 1);
  EXPECT_EQ(values.W(17), 1);
  EXPECT_EQ(OfId(all, 0x0017).size(), 1u); // EXTERNSHEET
  // the group counts the note and both charts
  EXPECT_EQ(OfId(all, 0x00EB).at(0).D(16), 3u + 0x401);
  // one id per shape, after the group shape's
  EXPECT_EQ(DrawingIds(sheet), (std::vector<quint32>{1, 4, 0x403, 0x400, 0x401, 0x402, 0x403}));
}

// Both sheets hold a note and a chart over the same data set. Shape ids must be unique in the
// whole workbook, so the second sheet takes its ids from the next block of 0x400.
TEST_F(XlsCharts, EverySheetsDrawingHasItsOwnIds) {
  Rows(3);
  for (int i = 0; i < 2; ++i) {
    TxlsSheet *sheet = exporter.Sheets->Add();
    sheet->DataSet = &ds;
    TxlsNote *note = sheet->Notes->Add();
    note->Col = note->Row = 1;
    note->Lines = {QStringLiteral("n")};
    AddChart(sheet->Charts, xcsColumn, QStringLiteral("c%1").arg(i));
  }
  exporter.Execute();
  const std::vector<TRecord> all = ReadRecords(file);
  // Three shapes count here: the group shape 0x400, the note 0x401 and the chart 0x402. The second
  // drawing repeats the pattern from 0x800.
  EXPECT_EQ(DrawingIds(SheetRecordsOf(all, 0)),
            (std::vector<quint32>{1, 3, 0x402, 0x400, 0x401, 0x402}));
  EXPECT_EQ(DrawingIds(SheetRecordsOf(all, 1)),
            (std::vector<quint32>{2, 3, 0x802, 0x800, 0x801, 0x802}));
  const TRecord group = OfId(all, 0x00EB).at(0);
  // largest id + 1, clusters + 1, shapes, drawings, and the two clusters
  std::vector<quint32> dgg;
  // Eight values of four bytes from offset 16, which lies past the header of the container and
  // that of the atom in it.
  for (int at = 16; at < 48; at += 4)
    dgg.push_back(group.D(at));
  // 0x802 + 1 = 0x803, two clusters + 1 = 3, 3 + 3 shapes = 6, two drawings, then the pairs (1, 3)
  // and (2, 3).
  EXPECT_EQ(dgg, (std::vector<quint32>{0x803, 3, 6, 2, 1, 3, 2, 3}));
  const QString xml = ReadBack();
  EXPECT_EQ(xml.count(QStringLiteral("<office:annotation")), 2);
  EXPECT_EQ(xml.count(QStringLiteral("<chart:chart ")), 2);
}

TEST(XlsChartModel, AnchorsFollowTheWrittenCells) {
  // data in rows 0 to 20 and columns 0 to 3: captions and 20 records
  MemoryDataSet ds;
  for (const char *name : {"A", "B", "C", "D"})
    ds.AddField(QString::fromLatin1(name), TOutfeedFieldType::ftInteger);
  for (int i = 0; i < 20; ++i)
    ds.AppendRow({i, i, i, i});
  ds.Open();
  QTemporaryDir dir;
  TOutfeed4XLS xls;
  xls.SetFileName(dir.filePath(QStringLiteral("a.xls")));
  // This chart belongs to the exporter's own collection and not to a sheet of the list. It has no
  // sheet to be placed on, and its anchor is still all zeros after the run.
  TxlsChart *own = xls.Charts->Add();
  EXPECT_EQ(own->Sheet(), nullptr);
  TxlsSheet *sheet = xls.Sheets->Add();
  sheet->DataSet = &ds;
  // Left and Top shift the chart from its automatic place, and the expected columns and rows count
  // from 0. Below the data means row 21, to the right means column 4. A large negative shift stops
  // at 1 in the direction of the placement and at 0 across it: 21 - 30 becomes row 1, and 4 - 10
  // becomes column 1.
  const struct {
    TxlsChartPlacement placement;
    int left, top;
    quint16 col1, col2, row1, row2;
  } cases[] = {{cpBottom, 0, 0, 0, 5, 21, 31},
               {cpRight, 0, 0, 4, 9, 0, 10},
               {cpBottom, -3, -30, 0, 5, 1, 11},
               {cpRight, -10, -2, 1, 6, 0, 10}};
  for (const auto &c : cases) {
    TxlsChart *chart = sheet->Charts->Add();
    chart->Position()->AutoPosition()->Placement = c.placement;
    chart->Position()->AutoPosition()->Left = c.left;
    chart->Position()->AutoPosition()->Top = c.top;
  }
  TxlsChart *custom = sheet->Charts->Add();
  custom->Position()->PositionType = cptCustom;
  TxlsChartCustomPosition &p = *custom->Position()->CustomPosition();
  // Custom corners count from 1 and the anchor from 0, so 1, 1, 6, 11 must come out as columns 0
  // to 5 and rows 0 to 10.
  p.X1 = 1, p.Y1 = 1, p.X2 = 6, p.Y2 = 11;
  TMSO_Anchor anchor;
  sheet->Charts->Item(0)->GetAnchor(anchor);
  EXPECT_EQ(anchor.Row2, 0); // before the run the sheet has no cells
  xls.Execute();
  EXPECT_EQ(sheet->Charts->Item(0)->Sheet(), sheet);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Anchors are asked for after Execute, because automatic placement depends on how many cells
    // the sheet received.
    sheet->Charts->Item(int(i))->GetAnchor(anchor);
    EXPECT_EQ(std::vector<int>({anchor.Col1, anchor.Col2, anchor.Row1, anchor.Row2}),
              std::vector<int>({cases[i].col1, cases[i].col2, cases[i].row1, cases[i].row2}))
        << "case " << i;
  }
  custom->GetAnchor(anchor);
  EXPECT_EQ(std::vector<int>({anchor.Col1, anchor.Col2, anchor.Row1, anchor.Row2}),
            std::vector<int>({0, 5, 0, 10}));
  own->GetAnchor(anchor);
  EXPECT_EQ(std::vector<int>({anchor.Col1, anchor.Col2, anchor.Row1, anchor.Row2}),
            std::vector<int>({0, 0, 0, 0}));
}

// Saves a chart, adds a series section by hand, loads the file into a second chart and copies that
// one.
TEST(XlsChartModel, ChartsKeepTheirSettingsInOptionFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("c.ini"));
  {
    // The writer and the saved chart live in their own block, so what is checked below can come
    // from nowhere but the file.
    auto ini = TQIniFile::CreateWritingVersion(path, 1);
    TxlsChart chart;
    chart.AutoColor = false;
    chart.LegendPlacement = clpTop;
    chart.Style = xcsRadarArea;
    // Letters outside ASCII show that the text survives the encoding of the file.
    chart.Title = QStringLiteral("Größe");
    chart.CategoryLabelsType = rtCustom;
    chart.CategoryLabels()->Row2 = 9;
    chart.Position()->PositionType = cptCustom;
    chart.Position()->CustomPosition()->X2 = 7;
    chart.Position()->AutoPosition()->Height = 4;
    TxlsChartSeries *a = chart.Series()->Add();
    a->Title = QStringLiteral("first");
    a->DataColumn = QStringLiteral("Sales");
    TxlsChartSeries *b = chart.Series()->Add();
    b->Color = clrGold;
    b->DataRangeType = rtCustom;
    b->DataRange()->Col1 = 3;
    chart.SaveToIniFile(ini.get(), QStringLiteral("CHART_0"));
    // A series section is named after the chart's section with _SERIES_ and an index. The first
    // series was given no colour and is still saved with one.
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("CHART_0_SERIES_0"), QStringLiteral("Color"), -1),
              20); // clrAqua
    // a series section in another letter case, without a colour
    ini->WriteString(QStringLiteral("chart_0_series_x"), QStringLiteral("Title"),
                     QStringLiteral("third"));
    ini->UpdateFile();
  }
  TQIniFile ini(path);
  TxlsChart chart;
  // Loading must replace this series. If it appended, the count below would be 4 instead of 3.
  chart.Series()->Add();
  chart.LoadFromIniFile(&ini, QStringLiteral("CHART_0"));
  EXPECT_FALSE(chart.AutoColor);
  EXPECT_EQ(chart.LegendPlacement, clpTop);
  EXPECT_EQ(chart.Style, xcsRadarArea);
  EXPECT_EQ(chart.Title, QStringLiteral("Größe"));
  EXPECT_EQ(chart.CategoryLabelsType, rtCustom);
  EXPECT_EQ(chart.CategoryLabels()->Row2, 9);
  EXPECT_EQ(chart.Position()->PositionType, cptCustom);
  EXPECT_EQ(chart.Position()->CustomPosition()->X2, 7);
  EXPECT_EQ(chart.Position()->AutoPosition()->Height, 4);
  ASSERT_EQ(chart.Series()->Count(), 3);
  EXPECT_EQ(chart.Series()->Item(0)->DataColumn, QStringLiteral("Sales"));
  EXPECT_EQ(chart.Series()->Item(0)->Color, clrAqua);
  EXPECT_EQ(chart.Series()->Item(1)->Color, clrGold);
  EXPECT_EQ(chart.Series()->Item(1)->DataRange()->Col1, 3);
  EXPECT_EQ(chart.Series()->Item(2)->Title, QStringLiteral("third"));
  // A section without a Color entry loads as black, and does not take a colour by its position as
  // the first series did.
  EXPECT_EQ(chart.Series()->Item(2)->Color, clrBlack);
  EXPECT_EQ(chart.DisplayName(), QStringLiteral("Größe"));

  TxlsChart copy;
  copy.Assign(&chart);
  EXPECT_EQ(copy.Series()->Count(), 3);
  EXPECT_EQ(copy.Series()->Item(1)->DataRange()->Col1, 3);
  EXPECT_EQ(copy.Position()->CustomPosition()->X2, 7);
  // The source is changed after the copy. A range shared between the two charts would show 4 in
  // the copy.
  chart.Series()->Item(1)->DataRange()->Col1 = 4;
  EXPECT_EQ(copy.Series()->Item(1)->DataRange()->Col1, 3); // copied by value
}

TEST_F(XlsCharts, LibreOfficeShowsTheNotesBesideAChart) {
  Rows(3);
  TxlsNote *first = exporter.Notes->Add();
  // Columns and rows of a note count from 1, so this is B2 and the other note sits at A4, the last
  // record. The document lists cells row by row, which puts B2 first in the result.
  first->Col = 2;
  first->Row = 2;
  first->Lines = {QStringLiteral("first line"), QStringLiteral("second")};
  TxlsNote *other = exporter.Notes->Add();
  other->Col = 1;
  other->Row = 4;
  other->Lines = {QStringLiteral("Ωμέγα")};
  AddChart(exporter.Charts, xcsArea, QStringLiteral("t"));
  exporter.Execute();
  const QString xml = ReadBack();
  // the texts of the notes, a line per paragraph
  QStringList notes;
  // The match is lazy so that it ends at the nearest closing tag; a greedy one would join both
  // notes into one.
  const QRegularExpression annotation(
      QStringLiteral("<office:annotation[^>]*>(.*?)</office:annotation>"));
  for (auto it = annotation.globalMatch(xml); it.hasNext();) {
    QString text = it.next().captured(1);
    // The date is text between tags, so removing the tags alone would leave it in the note.
    text.remove(QRegularExpression(QStringLiteral("<dc:date>.*?</dc:date>")));
    // Paragraph ends become line breaks before the other tags go. In the other order the note
    // would read "first linesecond". The break after the last paragraph is trimmed below.
    text.replace(QStringLiteral("</text:p>"), QStringLiteral("\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    notes << text.trimmed();
  }
  EXPECT_EQ(notes.join(u'|').toStdString(), "first line\nsecond|Ωμέγα") << xml.toStdString();
  EXPECT_EQ(xml.count(QStringLiteral("<chart:chart ")), 1);
}

// Charts with nothing valid to refer to must not damage the sheet around them.
TEST_F(XlsCharts, ChartsWithoutSeriesOrWithUnsetRangesLeaveTheCellsReadable) {
  Rows(2);
  exporter.Charts->Add(); // no series, no labels
  TxlsChart *unset = AddChart(exporter.Charts, xcsRadar, QStringLiteral("r"));
  unset->Series()->Item(0)->DataColumn = QStringLiteral("no such column");
  unset->CategoryLabelsType = rtCustom; // left at 0
  // a custom position left at 0: a chart of no size, which LibreOffice drops
  AddChart(exporter.Charts, xcsSurface3d, QString())->Position()->PositionType = cptCustom;
  exporter.Execute();
  const QString xml = ReadBack();
  // n1 is the last record of Rows(2), so finding it shows that the cells were read to the end.
  EXPECT_TRUE(xml.contains(QStringLiteral("<text:p>n1</text:p>")));
  const QStringList kinds = Attributes(xml, QStringLiteral("chart:class"));
  // The surface chart would also come back as a bar chart but has no size and is dropped, so this
  // one is the chart without series, in its default style.
  EXPECT_TRUE(kinds.contains(QStringLiteral("chart:bar")));
  EXPECT_TRUE(kinds.contains(QStringLiteral("chart:radar"))) << kinds.join(u' ').toStdString();
}

// The kind holds the class in the document, with " across" for horizontal bars; " 3d" is appended
// from the flag when the two sides are compared.
TEST_F(XlsCharts, EveryStyleComesBackAsItsKindOfChart) {
  Rows(4);
  const struct {
    TxlsChartStyle style;
    const char *kind;
    bool threeD;
  } styles[] = {{xcsColumn, "chart:bar", false},
                {xcsColumn3d, "chart:bar", true},
                {xcsBar, "chart:bar across", false},
                {xcsBar3d, "chart:bar across", true},
                {xcsLine, "chart:line", false},
                {xcsLineMark, "chart:line", false},
                {xcsLine3d, "chart:line", true},
                {xcsPie, "chart:circle", false},
                {xcsPie3d, "chart:circle", true},
                {xcsArea, "chart:area", false},
                {xcsArea3d, "chart:area", true},
                {xcsSurface, "chart:bar", false},
                {xcsSurface3d, "chart:bar", true},
                {xcsRadar, "chart:radar", false},
                {xcsRadarArea, "chart:filled-radar", false}};
  // The title carries the number of the style, so each chart can be found again whatever order the
  // documents come back in.
  for (const auto &s : styles)
    AddChart(exporter.Charts, s.style, QStringLiteral("style %1").arg(int(s.style)));
  exporter.Execute();
  // LibreOffice has no surface charts: it shows them as columns.
  std::map<QString, QString> kinds; // title -> kind, bars across and 3D marked
  const QString xml = ReadBack();
  // each chart document with its styles, where LibreOffice says which way bars go
  for (const QString &chart : xml.split(QStringLiteral("<office:document-content")).mid(2)) {
    // The split leaves two pieces to skip, the text before the first document and the
    // spreadsheet's own content. The rest are whole chart documents, because the bar direction and
    // the 3D flag stand in the styles, outside the chart element.
    const QRegularExpression title(QStringLiteral("<chart:title[^>]*><text:p>([^<]*)</text:p>"));
    kinds[title.match(chart).captured(1)] =
        Attributes(chart, QStringLiteral("chart:class")).value(0) +
        (chart.contains(QStringLiteral("chart:vertical=\"true\"")) ? QStringLiteral(" across")
                                                                   : QString()) +
        (chart.contains(QStringLiteral("chart:three-dimensional=\"true\"")) ? QStringLiteral(" 3d")
                                                                            : QString());
  }
  // A style whose chart is missing gives an empty kind here, so it fails as a mismatch that names
  // the style.
  for (const auto &s : styles)
    EXPECT_EQ(kinds[QStringLiteral("style %1").arg(int(s.style))].toStdString(),
              std::string(s.kind) + (s.threeD ? " 3d" : ""))
        << "style " << int(s.style);
}
