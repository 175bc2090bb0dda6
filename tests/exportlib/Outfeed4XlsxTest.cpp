/*
 * Exports small in-memory tables to XLSX and checks the XML parts inside the package. A test fills
 * `ds`, sets options on `exporter` and calls Run, which writes the file, reads its parts back into
 * `parts` and runs xmllint over the XML ones. The helpers of the fixture then look into `parts`,
 * so they answer for the last Run only. Two tests read further than the raw text: one opens the
 * file in LibreOffice, the other puts the shared strings through an XML parser.
 */
#include "exportlib/formats/Outfeed4Xlsx.h"

#include "LibreOfficeReader.h"
#include "MemoryDataSet.h"
#include "OfficeAwkward.h"
#include "PackageParts.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

const QString kSheet = QStringLiteral("xl/worksheets/sheet1.xml");

// The helpers search the markup with regular expressions instead of parsing it, so expected values
// are spelled as they stand in the file, line ends and entity references included.
class Xlsx : public PackageExport<TOutfeed4Xlsx> {
protected:
  Xlsx() : PackageExport("t.xlsx") {}
  // The element of the cell `ref` in the sheet.
  QString Cell(const QString &ref) const {
    // The closing quote after the reference belongs to the pattern, so that A1 does not also find
    // A10. A cell that is not in the sheet gives an empty string.
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(Part(kSheet)).captured(0);
  }
  // The shared string number `index`.
  QString Shared(int index) const {
    // The captured text is raw: an ampersand in the data shows here as &amp;. The dot must match
    // line ends too, because texts may hold them.
    const QRegularExpression re(QStringLiteral("<si><t[^>]*>(.*?)</t>\r\n</si>|<si><t[^>]*/>"),
                                QRegularExpression::DotMatchesEverythingOption);
    auto it = re.globalMatch(Part(QStringLiteral("xl/sharedStrings.xml")));
    for (int i = 0; it.hasNext(); ++i) {
      const auto m = it.next();
      if (i == index)
        return m.captured(1);
    }
    // Differs from an empty string, so an index past the end cannot pass for an empty text.
    return QStringLiteral("<none>");
  }
  // The shared string of a text cell.
  QString SharedOf(const QString &ref) const {
    // Needs digits in <v>. A cell with an empty <v/> would give number 0 and so the first shared
    // string; tests compare such cells whole through Cell.
    const QRegularExpression v(QStringLiteral("<v>(\\d+)</v>"));
    const QString cell = Cell(ref);
    EXPECT_TRUE(cell.contains(QStringLiteral("t=\"s\""))) << cell.toStdString();
    return Shared(v.match(cell).captured(1).toInt());
  }
};

TEST_F(Xlsx, PackageHoldsItsPartsAndTheSheetLayout) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  ds.AppendRow({1});
  exporter.SetHeader({QStringLiteral("h1"), QStringLiteral("h2")});
  exporter.SetFooter({QStringLiteral("f")});
  Run();
  // The keys of a QMap come sorted, with '[' before '_' before the small letters, so this checks
  // which parts exist and not their order in the archive.
  EXPECT_EQ(parts.keys(),
            (QStringList{"[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                         "docProps/core.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                         "xl/styles.xml", "xl/workbook.xml", kSheet}));
  const QString sheet = Part(kSheet);
  EXPECT_TRUE(sheet.startsWith(
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<worksheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"")));
  EXPECT_TRUE(sheet.contains(QStringLiteral(
      "<sheetViews><sheetView rightToLeft=\"0\" tabSelected=\"1\" workbookViewId=\"0\"><selection/>"
      "\r\n</sheetView>\r\n</sheetViews>\r\n<sheetFormatPr "
      "defaultRowHeight=\"15\"/>\r\n<sheetData>")));
  // two header rows, the caption row 3, the data row 4, the footer row 5
  EXPECT_TRUE(sheet.contains(QStringLiteral("<dimension ref=\"A1:A5\"/>")));
  EXPECT_EQ(SharedOf(QStringLiteral("A1")), QStringLiteral("h1"));
  EXPECT_EQ(SharedOf(QStringLiteral("A2")), QStringLiteral("h2"));
  EXPECT_EQ(SharedOf(QStringLiteral("A3")), QStringLiteral("N"));
  // Style 5 and not 4: the integer column has a number format of its own and so gets a record
  // after the five basic ones, 0 to 4.
  EXPECT_EQ(Cell(QStringLiteral("A4")), QStringLiteral("<c r=\"A4\" s=\"5\"><v>1</v>\r\n</c>"));
  EXPECT_EQ(SharedOf(QStringLiteral("A5")), QStringLiteral("f"));
  // Headers take style 1, footers 2 and captions 3; data cells without a format of their own take
  // 4.
  EXPECT_TRUE(Cell(QStringLiteral("A1")).contains(QStringLiteral("s=\"1\"")));
  EXPECT_TRUE(Cell(QStringLiteral("A3")).contains(QStringLiteral("s=\"3\"")));
  EXPECT_TRUE(Cell(QStringLiteral("A5")).contains(QStringLiteral("s=\"2\"")));
}

TEST_F(Xlsx, NullTextDecidesBetweenEmptyNumberAndSharedString) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  ds.AppendRow({QVariant()});
  // Without captions the first data row is sheet row 1, which is why this test and later ones look
  // at A1.
  exporter.SetAllowCaptions(false);
  Run();
  // With no null text set, the cell stays a numeric one without a value: there is no t attribute.
  // A null text that is not empty cannot stand in a numeric cell, so the second run has to turn
  // the same cell into a shared string.
  EXPECT_EQ(Cell(QStringLiteral("A1")), QStringLiteral("<c r=\"A1\" s=\"5\"><v/>\r\n</c>"));
  exporter.Formats()->SetNULLString(QStringLiteral("null"));
  Run();
  EXPECT_EQ(SharedOf(QStringLiteral("A1")), QStringLiteral("null"));
}

TEST_F(Xlsx, BooleansDatesAndTextsAsTheirKindAsks) {
  ds.AddField(QStringLiteral("B"), TOutfeedFieldType::ftBoolean);
  ds.AddField(QStringLiteral("D"), TOutfeedFieldType::ftDateTime);
  ds.AddField(QStringLiteral("T"), TOutfeedFieldType::ftWideString, 20);
  ds.AddField(QStringLiteral("Big"), TOutfeedFieldType::ftLargeint);
  // The text mixes a control character that XML 1.0 forbids, which has to vanish, with an
  // ampersand, a tab, a line feed and a carriage return, which have to survive.
  ds.AppendRow({true, QDateTime(QDate(2024, 2, 29), QTime(12, 0)),
                QStringLiteral("a\x01&b\tc\nd\re"), qint64(9007199254740993LL)});
  // 1899-12-30 is day 0 of the serial dates, so six o'clock on it is the bare fraction 6/24 =
  // 0.25.
  ds.AppendRow({false, QDateTime(QDate(1899, 12, 30), QTime(6, 0)), QString(), qint64(-5)});
  exporter.SetAllowCaptions(false);
  exporter.Formats()->SetBooleanTrue(QStringLiteral("yes"));
  exporter.Formats()->SetBooleanFalse(QStringLiteral("no"));
  // The comma is for formatted text only. The numbers in <v> keep the point, as 45351.5 below
  // shows.
  exporter.Formats()->SetDecimalSeparator(u',');
  exporter.Formats()->SetDateTimeFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
  Run();
  EXPECT_EQ(SharedOf(QStringLiteral("A1")), QStringLiteral("yes"));
  EXPECT_EQ(SharedOf(QStringLiteral("A2")), QStringLiteral("no"));
  // 2024-02-29 lies 45351 days after 1899-12-30, and noon adds 0.5.
  EXPECT_TRUE(Cell(QStringLiteral("B1")).contains(QStringLiteral("<v>45351.5</v>")))
      << Cell(QStringLiteral("B1")).toStdString();
  EXPECT_TRUE(Cell(QStringLiteral("B2")).contains(QStringLiteral("<v>0.25</v>")));
  const QString styles = Part(QStringLiteral("xl/styles.xml"));
  // The minutes, nn in the exporter's format, have to become mm in the format code of the sheet.
  EXPECT_TRUE(styles.contains(QStringLiteral(
      "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy hh:mm\"/>")))
      << styles.toStdString();
  // a carriage return as a reference, which a reader's parser keeps
  EXPECT_EQ(SharedOf(QStringLiteral("C1")), QStringLiteral("a&amp;b\tc\nd&#13;e"));
  // A null text keeps t="s" even without a string number, unlike the null integer in the test
  // above.
  EXPECT_EQ(Cell(QStringLiteral("C2")), QStringLiteral("<c r=\"C2\" s=\"4\" t=\"s\"><v/>\r\n</c>"));
  // beyond 2^53 a reader's double would round: the digits go as text
  EXPECT_EQ(SharedOf(QStringLiteral("D1")), QStringLiteral("9007199254740993"));
  EXPECT_TRUE(Cell(QStringLiteral("D2")).contains(QStringLiteral("<v>-5</v>")));
  // the range the cells take
  EXPECT_TRUE(Part(kSheet).contains(QStringLiteral("<dimension ref=\"A1:D2\"/>")));
}

TEST_F(Xlsx, AValueThatIsNoNumberGoesAsText) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  // An in-memory row can hold a value that does not fit its field type. Such a value must neither
  // stop the export nor land in <v>, where a reader expects a number.
  ds.AppendRow({QStringLiteral("12abc")});
  exporter.SetAllowCaptions(false);
  Run();
  EXPECT_EQ(SharedOf(QStringLiteral("A1")), QStringLiteral("12abc"));
}

TEST(XlsxColumns, LettersAreBijectiveBase26) {
  // There is no digit zero, so the carry comes after Z: 52 = 1*26 + 26 is AZ, 702 = 26*26 + 26 is
  // ZZ and 703 starts three letters. The last case, 26 + 676 + 17576 = 18278, ends them.
  const std::pair<int, const char *> cases[] = {
      {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {18278, "ZZZ"}};
  for (const auto &[n, letters] : cases)
    EXPECT_EQ(XlsxColumnLetters(n), QString::fromLatin1(letters)) << n;
}

TEST_F(Xlsx, LongTextsAreCutOrRefused) {
  ds.AddField(QStringLiteral("T"), TOutfeedFieldType::ftWideMemo);
  // One character more than the 32767 a cell may hold, so cutting has to drop exactly one.
  ds.AppendRow({QString(32768, u'x')});
  exporter.SetAllowCaptions(false);
  exporter.SetAutoTruncateValue(true);
  Run();
  EXPECT_EQ(SharedOf(QStringLiteral("A1")).size(), 32767);
  exporter.SetAutoTruncateValue(false);
  // Made only after the first run, so that the count below covers the failing run alone. It has to
  // exist before Run, because it redirects the folder where temporary files are made.
  PrivateTemp temp;
  try {
    Run();
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("String too large!"));
  }
  // the package folder, a copy of the data, went with the failed run
  EXPECT_EQ(temp.PackageFolders(), 0);
}

TEST_F(Xlsx, NoPackageFolderStaysBehind) {
  ds.AddField(QStringLiteral("T"), TOutfeedFieldType::ftWideString, 10);
  ds.AppendRow({QStringLiteral("x")});
  PrivateTemp temp;
  Run();
  EXPECT_EQ(temp.PackageFolders(), 0);
}

TEST_F(Xlsx, BorderAndPerCellStylesGetRecordsOfTheirOwn) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  ds.AddField(QStringLiteral("T"), TOutfeedFieldType::ftWideString, 10);
  ds.AppendRow({1, QStringLiteral("a")});
  ds.AppendRow({2, QStringLiteral("b")});
  exporter.SetAllowCaptions(false);
  exporter.XlsxOptions().DataStyle.UseBorder = true;
  exporter.XlsxOptions().FooterStyle.BackgroundColor = Graphics::clRed; // no UseBackground
  // The handler is asked once for each data cell, 2 columns by 2 rows, with numbers that start at
  // 1. The style it gets is already filled with the data style.
  int calls = 0;
  exporter.OnGetDataParams = [&](TOutfeed4Xlsx *, int col, int row, TXlsxCellStyle &style,
                                 bool &useStyle) {
    ++calls;
    if (col == 2 && row == 2) {
      useStyle = true; // the same look, yet a record of its own
      EXPECT_TRUE(style.UseBorder);
    }
  };
  Run();
  EXPECT_EQ(calls, 4);
  const QString styles = Part(QStringLiteral("xl/styles.xml"));
  EXPECT_TRUE(styles.contains(QStringLiteral("<borders count=\"2\">"))) << styles.toStdString();
  EXPECT_TRUE(styles.contains(
      QStringLiteral("<left style=\"thin\"><color indexed=\"64\"/>\r\n</left>\r\n")));
  // fills: none, gray125 and the red colour without background of its own
  EXPECT_TRUE(styles.contains(QStringLiteral("<fills count=\"3\">")));
  // xfs 0..4, the integer column's copy of the data style (5, its own
  // number format) and the per-cell style (6)
  EXPECT_TRUE(styles.contains(QStringLiteral("<cellXfs count=\"7\">"))) << styles.toStdString();
  EXPECT_TRUE(Cell(QStringLiteral("A1")).contains(QStringLiteral("s=\"5\"")));
  // The text column has no number format of its own and uses the data style itself.
  EXPECT_TRUE(Cell(QStringLiteral("B1")).contains(QStringLiteral("s=\"4\"")));
  EXPECT_TRUE(Cell(QStringLiteral("B2")).contains(QStringLiteral("s=\"6\"")));
  const QRegularExpression xf(
      QStringLiteral("<xf numFmtId=\"(\\d+)\" fontId=\"\\d+\" fillId=\"\\d+\" "
                     "borderId=\"(\\d+)\" xfId=\"0\""));
  // Starts at the cellXfs list, so that xf records standing before it are not counted.
  auto it = xf.globalMatch(styles.mid(styles.indexOf(QStringLiteral("<cellXfs"))));
  QStringList borderIds;
  while (it.hasNext())
    borderIds << it.next().captured(2);
  // Only the data style asks for a border. Records 0 to 3 therefore keep border 0, while 4, its
  // integer copy 5 and the per-cell record 6 point to border 1.
  EXPECT_EQ(borderIds, (QStringList{"0", "0", "0", "0", "1", "1", "1"}));
}

TEST_F(Xlsx, StripsByRowAlternate) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  for (int i = 0; i < 3; ++i)
    ds.AppendRow({i});
  exporter.SetAllowCaptions(false);
  // The first strip changes only the font and the second only the background, so each differs from
  // the other and the rows cannot share a record.
  TXlsxCellStyle one, two;
  one.Font.Name = QStringLiteral("Arial");
  two.UseBackground = true;
  two.BackgroundColor = Graphics::clYellow;
  exporter.XlsxOptions().StripStylesList.Add().Options = one;
  exporter.XlsxOptions().StripStylesList.Add().Options = two;
  exporter.XlsxOptions().StripStyleType = ssRow;
  Run();
  const QString a1 = Cell(QStringLiteral("A1")), a2 = Cell(QStringLiteral("A2")),
                a3 = Cell(QStringLiteral("A3"));
  // Cut at the quotes, <c r="A1" s="5"> has the reference in piece 1 and the style number in piece
  // 3. With two strips row 3 is back at the first one.
  EXPECT_NE(a1.section(u'"', 3, 3), a2.section(u'"', 3, 3)) << a1.toStdString() << a2.toStdString();
  EXPECT_EQ(a1.section(u'"', 3, 3), a3.section(u'"', 3, 3));
  // The colour is written as ARGB: FF for opaque, then FFFF00 for yellow.
  EXPECT_TRUE(Part(QStringLiteral("xl/styles.xml"))
                  .contains(QStringLiteral("<fgColor rgb=\"FFFFFF00\"/>")));
}

TEST_F(Xlsx, NoRowsWithAFixedWidthStillGivesAWellFormedSheet) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  exporter.SetAllowCaptions(false);
  // Widths are given by field name; N is the first column and so becomes min and max 1.
  exporter.SetColumnsWidth({QStringLiteral("N=17")});
  Run();
  EXPECT_TRUE(Part(kSheet).contains(QStringLiteral(
      "<sheetFormatPr defaultRowHeight=\"15\"/>\r\n<cols><col min=\"1\" max=\"1\" width=\"17\"/>"
      "\r\n</cols>\r\n<sheetData/>\r\n")))
      << Part(kSheet).toStdString();
  // With no cells the range is the single A1, not one that ends before it starts.
  EXPECT_TRUE(Part(kSheet).contains(QStringLiteral("<dimension ref=\"A1\"/>")));
}

TEST_F(Xlsx, AttributeTextsAreEscaped) {
  ds.AddField(QStringLiteral("D"), TOutfeedFieldType::ftDate);
  ds.AppendRow({QDate(2020, 1, 2)});
  // Quote, less-than and ampersand have to become references, while the slash and the dots stay:
  // the name is only an attribute, and the part is still sheet1.xml.
  exporter.SetSheetName(QStringLiteral("a\"b<&/../x"));
  // No expectation below reads this format or the font name. They are covered by the lint in Run
  // alone, which fails on a part that is not well formed.
  exporter.Formats()->SetDateFormat(QStringLiteral("dd\"<&>\"mm"));
  exporter.XlsxOptions().DataStyle.Font.Name = QStringLiteral("A&B \"font\"");
  Run(); // xmllint runs over every part
  EXPECT_TRUE(Part(QStringLiteral("xl/workbook.xml"))
                  .contains(QStringLiteral("name=\"a&quot;b&lt;&amp;/../x\"")));
}

TEST_F(Xlsx, OptionFileKeepsTheSwitches) {
  exporter.SetAutoTruncateValue(true);
  exporter.SetAutoCalcColWidth(true);
  exporter.SetRightToLeftExcelMode(true);
  const QString options = dir.filePath(QStringLiteral("o.ini"));
  exporter.SavePropertiesToFile(options);
  // A second object loads the file, so values still held by `exporter` cannot make the test pass.
  TOutfeed4Xlsx back;
  back.LoadPropertiesFromFile(options);
  EXPECT_TRUE(back.AutoTruncateValue());
  EXPECT_TRUE(back.AutoCalcColWidth());
  EXPECT_TRUE(back.RightToLeftExcelMode());
}

TEST_F(Xlsx, AwkwardValuesComeBackThroughLibreOffice) {
  FillOfficeAwkward(ds);
  SetOfficeAwkwardFormats(*exporter.Formats());
  exporter.SetAutoCalcColWidth(true);
  Run();
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << error.toStdString();
  const std::vector<QStringList> expected = OfficeAwkwardGrid();
  // Stops the test on a different row count, because the loop indexes `expected` by the rows of
  // `grid`.
  ASSERT_EQ(grid.size(), expected.size());
  for (size_t i = 0; i < grid.size(); ++i)
    EXPECT_EQ(grid[i], expected[i]) << i;
}

} // namespace

namespace {

// An XML parser's reading of the shared strings, as every reader gets them.
QStringList ParsedSharedStrings(const QString &part) {
  QStringList texts;
  QXmlStreamReader xml(part);
  // The loop also ends at the first XML error, with the texts read so far; the check after it
  // tells that case from a normal end.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("t"))
      texts << xml.readElementText();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return texts;
}

TEST_F(Xlsx, LineBreaksOfTextsReachAReaderAsTheyStand) {
  ds.AddField(QStringLiteral("T"), TOutfeedFieldType::ftWideString, 40);
  // An XML parser turns a bare CR and a CR LF pair into one LF. These carriage returns come back
  // only if the file holds them as references.
  const QStringList texts{QStringLiteral("line1\nline2\r\nline3"), QStringLiteral("a\rb"),
                          QStringLiteral("tab\there & <there>")};
  for (const QString &t : texts)
    ds.AppendRow({t});
  exporter.SetAllowCaptions(false);
  Run();
  // compared as hexadecimal bytes, so that a lost CR shows
  EXPECT_EQ(ParsedSharedStrings(Part(QStringLiteral("xl/sharedStrings.xml")))
                .join(u'|')
                .toUtf8()
                .toHex()
                .toStdString(),
            texts.join(u'|').toUtf8().toHex().toStdString());
}

} // namespace
