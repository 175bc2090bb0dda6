/*
 * Flat XML documents are written to disk, converted to real office files and read back, so the
 * readers face files built by an office suite and not by the tests. Each test first loads the
 * converted file with a reader class and compares cell texts, then runs the matching importer on
 * the same file into a memory data set. The first half shows what the reader hands out, the second
 * which of it reaches a field through the map. The expected values are tied to the XML texts, so a
 * change to a cell there needs the same change in the checks.
 */
#include "importlib/office/Infeed3Docx.h"
#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3ODT.h"

#include "tests/importlib/office/OfficeFixture.h"

namespace {

// The same base64 text stands in the picture cell of kAwkwardFodt; both must change together,
// because the checks compare the bytes after conversion with these.
const QByteArray kPng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUl"
                                               "EQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// A text table: blanks, two paragraphs, an emoji, a span over two columns,
// a picture and a nested table.
const char *const kAwkwardFodt = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>Before the table</text:p>
<table:table table:name="Awkward">
<table:table-column table:number-columns-repeated="4"/>
<table:table-row>
<table:table-cell><text:p>plain</text:p></table:table-cell>
<table:table-cell><text:p>a<text:s text:c="2"/>b</text:p></table:table-cell>
<table:table-cell><text:p>line1</text:p><text:p>line2</text:p></table:table-cell>
<table:table-cell><text:p>smile 😀 Ж</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell table:number-columns-spanned="2"><text:p>span</text:p></table:table-cell>
<table:covered-table-cell/>
<table:table-cell><text:p><draw:frame draw:name="pic" svg:width="1cm" svg:height="1cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame></text:p></table:table-cell>
<table:table-cell><table:table table:name="Inner"><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell><text:p>in1</text:p></table:table-cell><table:table-cell><text:p>in2</text:p></table:table-cell></table:table-row></table:table><text:p/></table:table-cell>
</table:table-row>
</table:table>
</office:text></office:body></office:document>
)";

class OfficeRoundTrip : public OfficeFixture {};

} // namespace

TEST_F(OfficeRoundTrip, ASpreadsheetOfLibreOfficeImportsUnchanged) {
  const QString ods = Convert(Write(QStringLiteral("awkward.fods"), kAwkwardFods),
                              QStringLiteral("ods"), QStringLiteral("ods"));
  TODSFile file;
  // Switched before Load. Row 2 below then expects the merged text in both columns, while the text
  // table test leaves the switch alone and expects a blank after "span".
  file.Workbook().SetIsNotExpanding(false);
  file.SetFileName(ods);
  file.Load();
  const TODSSpreadSheetList &sheets = file.Workbook().SpreadSheets();
  // Stops the test on a wrong count, since Items(0) is dereferenced next.
  ASSERT_EQ(sheets.Count(), 2) << "a hidden table is a table of the document";
  const TVantixWideStringGrid &cells = sheets.Items(0)->DataCells();
  // Three blanks of structure are at stake here: the run of two spaces stays two, and two
  // paragraphs in one cell become one text joined by CR LF.
  EXPECT_EQ(RowOf(cells, 0, 4),
            (QStringList{"plain", "a  b", "line1\r\nline2", QStringLiteral("smile 😀 Ж")}));
  // Number and date cells come out as text, with a decimal point and in year-month-day order;
  // blanks at both ends of a text are kept.
  EXPECT_EQ(RowOf(cells, 1, 3), (QStringList{"12.5", "2023-03-15", " lead and trail "}));
  EXPECT_EQ(RowOf(cells, 2, 2), (QStringList{"merged", "merged"}));
  EXPECT_EQ(sheets.Items(0)->RowCount(), 3);
  EXPECT_EQ(sheets.GetSheetByName(QStringLiteral("hidden"))->DataCells().Cells(0, 0),
            QStringLiteral("secret"));

  // Column D of the sheet feeds "text" and column A feeds "amount", against the order of the
  // fields, so a mix-up of map and field order would show.
  TMemoryDataSet table({{"text", F::ftWideString}, {"amount", F::ftFloat}});
  TInfeed3ODS importer;
  importer.SetDataSet(&table);
  importer.SetFileName(ods);
  importer.SetMap({"text=D", "amount=A"});
  importer.SetAddType(TInfeedAddType::Append);
  // The reader gave "12.5" with a point, so the separator is set to match before Execute.
  importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
  importer.SetSheetName(QStringLiteral("Awkward"));
  importer.Execute();
  // No row is skipped, so three sheet rows make three records. Row 0 counts too, although its
  // column A holds "plain" and not a number; only the amount of row 1 is checked.
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Value(0, "text"), QVariant(QStringLiteral("smile 😀 Ж")));
  EXPECT_EQ(table.Value(1, "amount").toDouble(), 12.5);
}

TEST_F(OfficeRoundTrip, TextTablesOfLibreOfficeImportUnchanged) {
  const QString fodt = Write(QStringLiteral("awkward.fodt"), kAwkwardFodt);
  const QString odt = Convert(fodt, QStringLiteral("odt"), QStringLiteral("odt"));
  // The text after the colon names LibreOffice's export filter. Both files come from one source,
  // so differences between the two halves of the test come from the formats and their readers.
  const QString docx =
      Convert(fodt, QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("docx"));

  TODTFile text;
  text.SetFileName(odt);
  text.Load();
  const TODSSpreadSheetList &tables = text.Workbook().SpreadSheets();
  // The nested table is listed as a table of its own, after the one that contains it.
  ASSERT_EQ(tables.Count(), 2);
  EXPECT_EQ(tables.Items(1)->Name(), QStringLiteral("Inner"));
  EXPECT_EQ(RowOf(tables.Items(1)->DataCells(), 0, 2), (QStringList{"in1", "in2"}));
  const TVantixWideStringGrid &cells = tables.Items(0)->DataCells();
  EXPECT_EQ(RowOf(cells, 0, 4),
            (QStringList{"plain", "a  b", "line1\r\nline2", QStringLiteral("smile 😀 Ж")}));
  // Only the first column of the span carries its text. The picture and the nested table leave
  // their cells in the outer row empty, so neither "in1" nor image data leaks into it.
  EXPECT_EQ(RowOf(cells, 1, 4), (QStringList{"span", "", "", ""}));

  TDocxFile word;
  word.SetFileName(docx);
  word.Load();
  ASSERT_EQ(word.Tables().size(), 2u);
  const std::vector<TDocxRow> &rows = word.Tables()[0].Rows;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].Cols.size(), 4u);
  EXPECT_EQ(rows[0].Cols[1].Text, QStringLiteral("a  b"));
  // Paragraphs are joined by a lone CR here, where the ODT reader gives CR LF for the same cell.
  EXPECT_EQ(rows[0].Cols[2].Text, QStringLiteral("line1\rline2"));
  EXPECT_EQ(rows[0].Cols[3].Text, QStringLiteral("smile 😀 Ж"));
  // The row has three real cells, but the span fills two entries: span, its second column,
  // picture, nested table. That keeps the picture at index 2, the index a column number in a map
  // relies on.
  ASSERT_EQ(rows[1].Cols.size(), 4u) << "the span covers two grid columns";
  EXPECT_EQ(rows[1].Cols[0].Text, QStringLiteral("span"));
  EXPECT_TRUE(rows[1].Cols[2].DisplayAsIcon);
  // For a picture cell Text holds base64, which is plain ASCII, so toLatin1 loses nothing.
  EXPECT_EQ(QByteArray::fromBase64(rows[1].Cols[2].Text.toLatin1()), kPng);
  EXPECT_EQ(word.Tables()[1].Rows[0].Cols[1].Text, QStringLiteral("in2"));

  TMemoryDataSet table({{"picture", F::ftBlob}});
  TInfeed3Docx importer;
  importer.SetDataSet(&table);
  importer.SetFileName(docx);
  // Map columns count from 1: column 3 is Cols[2] above, the picture.
  importer.SetMap({"picture=3"});
  importer.SetAddType(TInfeedAddType::Append);
  // Tables count from 1 as well, so this is the outer table. Skipping its first row leaves just
  // the picture row, hence one record; the blob receives the decoded bytes, not the base64 text.
  importer.SetTableNumber(1);
  importer.SetSkipFirstRows(1);
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Value(0, "picture").toByteArray(), kPng);
}
