/*
 * Runs the HTML exporter over small in-memory data sets and compares the markup it produces. The
 * fixture tests export to a memory stream and check text, colours and encoding. The later tests
 * call Execute() on files in a temporary directory, one for paging and navigation, one for reading
 * the result back through LibreOffice. Many expectations are exact fragments including CRLF line
 * ends and indentation, so a whitespace change in the exporter fails them.
 */
#include "exportlib/formats/Outfeed4HTML.h"

#include "LibreOfficeReader.h"
#include "MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that can't be opened gives an empty array, so callers can't tell a missing file from an
// empty one.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HtmlExport : public ::testing::Test {
protected:
  void SetUp() override {
    ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftWideString, 40);
    ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
    exporter.SetDataSet(&ds);
  }
  // Settings and rows persist between calls within one test, so a second Export() renders the same
  // data under whatever was changed since. GoogleTest builds a new fixture for each test.
  QByteArray Export() {
    TMemoryStream stream;
    exporter.ExportToStream(&stream);
    return stream.Bytes();
  }
  // Declared before the exporter, which is given its address, so it is destroyed after it.
  MemoryDataSet ds;
  TOutfeed4HTML exporter;
};

TEST_F(HtmlExport, EscapesMarkupLineBreaksAndBlanks) {
  // With interpret true, markup characters are escaped; with false, < and & pass through. Blanks
  // become &#160; in both modes. CRLF counts as one break, not two, and the control characters 0
  // and 7 vanish while the tab stays.
  const struct {
    bool interpret;
    QString in, out;
  } cases[] = {
      {true, "a<b & c", "a&lt;b&#160;&amp;&#160;c"},
      {false, "a<b & c", "a<b&#160;&&#160;c"},
      {true, "l1\r\nl2\nl3\rl4", "l1<br>l2<br>l3<br>l4"},
      {true, QStringLiteral("\"x\"") + QChar(0) + QChar(7) + QStringLiteral("\ty"),
       "&quot;x&quot;\ty"},
      {true, "Ωμέγα 😀", "Ωμέγα&#160;😀"},
  };
  for (const auto &c : cases) {
    exporter.SetInterpretTags(c.interpret);
    EXPECT_EQ(exporter.NormalString(c.in), c.out) << c.in.toStdString();
  }
}

TEST_F(HtmlExport, OnePageDeclaresItsEncodingAndEscapesTheTitle) {
  ds.AppendRow({QStringLiteral("Café"), 1});
  ds.AppendRow({QStringLiteral("b"), 2});
  exporter.SetTitle(QStringLiteral("</Title><script>"));
  QString html = QString::fromUtf8(Export());
  EXPECT_TRUE(html.startsWith(
      QStringLiteral("<HTML>\r\n<HEAD>\r\n<META http-equiv=\"content-type\" content=\"text/html; "
                     "charset=UTF-8\">\r\n <Title>&lt;/Title&gt;&lt;script&gt;</Title>\r\n<Style "
                     "type=\"text/css\">\r\n  BODY { background: #333399; color: #FFFFFF;\r\n")))
      << html.toStdString();
  // Striping starts at the first data row, not the header: row 1 is TrOdd, row 2 TrRows. Text
  // aligns left and integers right.
  EXPECT_TRUE(html.contains(QStringLiteral(
      "<Table Border=\"1\" Cellpadding=\"4\" Cellspacing=\"1\">\r\n  <tr>\r\n"
      "    <td class=\"ThRows\">Name</td>\r\n    <td class=\"ThRows\">Amount</td>\r\n  </tr>\r\n"
      "  <tr>\r\n    <td class=\"TrOdd\" align=Left>Café</td>\r\n"
      "    <td class=\"TrOdd\" align=Right>1</td>\r\n  </tr>\r\n"
      "  <tr>\r\n    <td class=\"TrRows\" align=Left>b</td>\r\n")))
      << html.toStdString();
  EXPECT_TRUE(html.endsWith(QStringLiteral("</Table>\r\n<br>\r\n</BODY>\r\n</HTML>\r\n")));
  // With no border colour set, neither the TrBC style nor its wrapper table may appear.
  EXPECT_FALSE(html.contains(QStringLiteral("TrBC")));

  // The code page the bytes are in is the one the head names.
  exporter.SetCharsetType(ectLocalANSI);
  // Kept as raw bytes, because decoding as UTF-8 would spoil the lone 0xE9 that stands for é in
  // windows-1252.
  const QByteArray ansi = Export();
  EXPECT_TRUE(ansi.contains("charset=windows-1252\">"));
  EXPECT_TRUE(ansi.contains("align=Left>Caf\xE9</td>"));
}

TEST_F(HtmlExport, CellParamsCheckBoxesAndBorderColour) {
  ds.AddField(QStringLiteral("Paid"), TOutfeedFieldType::ftBoolean);
  ds.AppendRow({QStringLiteral("a"), 1, true});
  ds.AppendRow({QStringLiteral("b"), 2, false});
  exporter.SetBoolAsCheckBox(true);
  exporter.TableOptions()->BorderColor = Graphics::clBlack;
  // Columns count from 0, so only Amount is changed and Name must keep its left alignment.
  exporter.OnGetCellParams = [](TOutfeed4 *, int, int col, const QString &, TOutfeedColAlign &align,
                                unsigned &background) {
    if (col == 1) {
      align = ecaCenter;
      // Red sits in the low byte, so 0x0000FF has to come out as #FF0000 in the style.
      background = 0x0000FF; // red
    }
  };
  const QString html = QString::fromUtf8(Export());
  EXPECT_TRUE(html.contains(QStringLiteral("  .TrBC { background-color: #000000 }")));
  EXPECT_TRUE(html.contains(QStringLiteral("<Table cellspacing=0 cellpadding=0 class=\"TrBC\">\r\n"
                                           "<tr><td>\r\n<Table Border")));
  // Every table opened is closed again.
  EXPECT_EQ(html.count(QStringLiteral("<Table")), html.count(QStringLiteral("</Table>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<Form>")) && html.contains(QStringLiteral("</Form>")));
  EXPECT_TRUE(html.contains(QStringLiteral("align=Left>a</td>")));
  EXPECT_TRUE(
      html.contains(QStringLiteral("align=Center style=\"background-color: #FF0000\">1</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral("><Input type=\"checkbox\" checked=\"\"/></td>")))
      << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("><Input type=\"checkbox\"/></td>")));
}

TEST(HtmlPages, SplitsIntoPagesWithNavigationAtByteOffsets) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftWideString, 40);
  for (int i = 1; i <= 7; ++i)
    ds.AppendRow({QStringLiteral("Ωμέγα %1 😀").arg(i)});
  QTemporaryDir dir;
  TOutfeed4HTML exporter;
  exporter.SetDataSet(&ds);
  exporter.SetTitle(QStringLiteral("Übersicht"));
  // Seven rows at three a page give pages of 3, 3 and 1.
  exporter.SetMaxRecords(3);
  exporter.SetFileName(dir.filePath(QStringLiteral("report.html")));
  exporter.Execute();
  ASSERT_EQ(exporter.PageFiles().size(), 3);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const QString page =
        QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("report0%1.html").arg(n))));
    const QString top = QStringLiteral("<BODY>\r\n<Table Border=\"0\" Cellpadding=\"4\" "
                                       "Cellspacing=\"1\">\r\n  <tr>\r\n");
    EXPECT_TRUE(page.contains(top)) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("</Table>\r\n<br>\r\n<br>\r\n<Table Border")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</tr>\r\n</Table>\r\n</BODY>\r\n</HTML>\r\n")));
    // The current page's number is bold instead of a link, and it occurs twice because navigation
    // stands both above and below the table.
    EXPECT_EQ(page.count(QStringLiteral("    <td><b>0%1</b></td>").arg(n)), 2);
    // Striping restarts on each page: rows 1 and 3 of a full page are TrOdd, giving 2, and the
    // single row of page 3 gives 1. Counting on across pages would give page 2 just one.
    EXPECT_EQ(page.count(QStringLiteral("class=\"TrOdd\"")), n == 3 ? 1 : 2);
  }
  const QString first = QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("report01.html"))));
  // Navigation wraps around: Prior on the first page leads to the last, and Next on the last leads
  // to the first.
  EXPECT_TRUE(first.contains(QStringLiteral("<a href=\"report03.html\">Prior</a>")));
  const QString last = QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("report03.html"))));
  EXPECT_TRUE(last.contains(QStringLiteral("<a href=\"report01.html\">Next</a>")));
  EXPECT_TRUE(last.contains(QStringLiteral("Ωμέγα 7 😀").replace(u' ', QStringLiteral("&#160;"))));
  // Without an index, the plain file name receives no content; only the numbered pages do.
  EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("report.html"))), QByteArray());

  // One page: no navigation; an index page lists the pages.
  exporter.SetMaxRecords(10);
  // The seven rows now fit on one page, which is still numbered report01.html, while report.html
  // becomes the index. The link text is the template followed by the page number, "Page " plus
  // "01".
  exporter.SetGenerateIndex(true);
  exporter.Navigation()->IndexLinkTemplate = QStringLiteral("Page ");
  exporter.Execute();
  EXPECT_FALSE(ReadFile(dir.filePath(QStringLiteral("report01.html"))).contains("<td><b>"));
  EXPECT_TRUE(ReadFile(dir.filePath(QStringLiteral("report.html")))
                  .contains("<LI>\r\n<a href=\"report01.html\">Page 01</a>\r\n</UL>"));
}

TEST(HtmlRead, AwkwardValuesComeBackThroughLibreOffice) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("Name"), TOutfeedFieldType::ftWideString, 40);
  ds.AddField(QStringLiteral("Amount"), TOutfeedFieldType::ftInteger);
  const QString values[] = {QStringLiteral("Smith; John"), QStringLiteral("<b>not bold</b> & co"),
                            QStringLiteral("He said \"hi\""), QStringLiteral("Ωμέγα 漢字 😀"),
                            QStringLiteral("Café")};
  int amount = 0;
  for (const QString &v : values)
    ds.AppendRow({v, ++amount});
  // Each pass uses a new exporter and directory, so no setting or file carries over; the rows are
  // shared.
  for (TOutfeedCharsetType charset : {ectUTF8, ectLocalANSI}) {
    SCOPED_TRACE(int(charset));
    QTemporaryDir dir;
    TOutfeed4HTML exporter;
    exporter.SetDataSet(&ds);
    exporter.SetCharsetType(charset);
    exporter.SetFileName(dir.filePath(QStringLiteral("t.html")));
    exporter.Execute();
    std::vector<QStringList> grid;
    QString error;
    ASSERT_TRUE(
        ReadWithLibreOffice(exporter.FileName(), QStringLiteral("HTML (StarCalc)"), grid, error))
        << error.toStdString();
    // Blanks are non-breaking in the page.
    std::vector<QStringList> cells;
    // Rows are copied so they can be edited. Dropping empty cells and rows removes padding from
    // the imported sheet, but it would also shift columns if a test value were empty, so none is.
    for (QStringList row : grid) {
      for (QString &cell : row)
        cell.replace(QChar(0xA0), u' ');
      row.removeAll(QString());
      if (!row.isEmpty())
        cells.push_back(row);
    }
    // One header plus five data rows. This must be an ASSERT, since the indexing below would run
    // past the end of a shorter vector.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0], (QStringList{"Name", "Amount"}));
    for (int i = 0; i < 5; ++i) {
      // The code page has no Greek, Han or emoji: those show "?".
      if (charset == ectLocalANSI && i == 3)
        EXPECT_TRUE(cells[i + 1].value(0).startsWith(QStringLiteral("????? ?? ?")));
      else
        EXPECT_EQ(cells[i + 1], (QStringList{values[i], QString::number(i + 1)}));
    }
  }
}

} // namespace
