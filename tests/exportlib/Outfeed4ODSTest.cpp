/*
 * Runs the spreadsheet exporter over an in-memory data set and compares the XML parts of the
 * package it writes with literal fragments. Tests on the fixture fill ds, set options on exporter
 * and call Run(); parts and file are read only after that, since they hold the outcome of the
 * export. The first three tests need no package: they check border widths, the ini round trip of
 * styles, and the text, colour and length helpers. The last test hands the finished file to
 * LibreOffice and compares the grid it reads with the source values.
 */
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/formats/Outfeed4ODS.h"

#include "LibreOfficeReader.h"
#include "MemoryDataSet.h"
#include "OfficeAwkward.h"
#include "PackageParts.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class Ods : public PackageExport<TOutfeed4ODS> {
protected:
  Ods() : PackageExport("t.ods") {}
  // A part that is not in the package gives an empty string here, so its absence shows up as a
  // failed match in the test that wanted it.
  QString Content() const { return QString::fromUtf8(parts.value(QStringLiteral("content.xml"))); }
  QString Styles() const { return QString::fromUtf8(parts.value(QStringLiteral("styles.xml"))); }
  // The start tags of the data cells, in order.
  QStringList CellTags() const {
    // The blank after the element name keeps end tags out, and each match stops at the first ">",
    // so a raw ">" inside an attribute value would cut a tag short. Tags come row by row: with 4
    // columns, index 4 is the first cell of the second row.
    QStringList tags;
    auto it = QRegularExpression(QStringLiteral("<table:table-cell [^>]*>")).globalMatch(Content());
    while (it.hasNext())
      tags << it.next().captured(0);
    return tags;
  }
};

// SetBorderWidth keeps widths within 0 to 10, so 15 is stored as 10 and -3 as 0. Reading from an
// ini file has two more rules: a stored 0 stays 0, and a section that is not there gives the
// default style.
TEST(OdfBorder, WidthIsClampedAlsoWhenRead) {
  TODFBorder border;
  const std::pair<int, int> cases[] = {{15, 10}, {-3, 0}, {0, 0}, {7, 7}, {10, 10}, {11, 10}};
  for (const auto &[set, stored] : cases) {
    border.SetBorderWidth(set);
    EXPECT_EQ(border.BorderWidth(), stored) << set;
  }
  QTemporaryDir dir;
  TQIniFile ini(dir.filePath(QStringLiteral("s.ini")));
  ini.WriteInteger(QStringLiteral("S"), QStringLiteral("BorderWidth"), 0);
  TODSCellParagraphStyle style;
  style.LoadFromIniFile(ini, QStringLiteral("S"));
  EXPECT_EQ(style.Border.BorderWidth(), 0);
  TODSStripCellParagraphStyle empty;
  // Set to something else before loading, so that a load which left old values alone for a missing
  // section would be noticed.
  empty.Font.Name = QStringLiteral("x");
  empty.LoadFromIniFile(ini, QStringLiteral("none"));
  EXPECT_TRUE(empty.IsDefault());
}

TEST(OdfStyles, IniRoundTripKeepsEveryKey) {
  QTemporaryDir dir;
  TQIniFile ini(dir.filePath(QStringLiteral("s.ini")));
  TODSStripCellParagraphStyle s;
  s.Font = {QStringLiteral("Courier New"), 13, Graphics::fsBold | Graphics::fsStrikeOut, 0x123456,
            1};
  s.BackgroundColor = 0x00FF00;
  s.AllowBackground = false;
  s.Alignment = taODFJustify;
  s.VerticalAligment = taODFMiddle;
  s.Border.BorderStyle = bsODFSolid;
  s.Border.SetBorderWidth(4);
  s.Border.BorderColor = 0xFF;
  s.UseDataStyleBorder = false;
  s.SaveToIniFile(ini, QStringLiteral("Strip"));
  // Starts as a fresh style, so a key that SaveToIniFile left out would come back with its default
  // instead of the value set above.
  TODSStripCellParagraphStyle back;
  back.LoadFromIniFile(ini, QStringLiteral("Strip"));
  EXPECT_EQ(back.Font, s.Font);
  EXPECT_EQ(back.BackgroundColor, s.BackgroundColor);
  EXPECT_EQ(back.AllowBackground, s.AllowBackground);
  EXPECT_EQ(back.Alignment, s.Alignment);
  EXPECT_EQ(back.VerticalAligment, s.VerticalAligment);
  EXPECT_TRUE(back.Border == s.Border);
  EXPECT_EQ(back.UseDataStyleBorder, s.UseDataStyleBorder);
}

// XML readers of ODF fold runs of blanks into one, so just the first blank of a run inside text is
// written as it is and the others go into a text:s element: four blanks become one blank and a
// count of 3. At the start or end of the text even the first blank would be lost, so there the
// whole run is counted. CR LF makes one line break, not two.
TEST(OdfText, EscapingKeepsBlanksAndDropsWhatXmlForbids) {
  const std::pair<const char *, const char *> cases[] = {
      {"a b", "a b"},
      {"a  b", "a <text:s/>b"},
      {"a    b", "a <text:s text:c=\"3\"/>b"},
      {" lead", "<text:s/>lead"},
      {"trail  ", "trail<text:s text:c=\"2\"/>"},
      {"x&y<z>\"'", "x&amp;y&lt;z&gt;&quot;&#39;"},
      {"t\tu", "t<text:tab/>u"},
      {"l1\r\nl2\nl3", "l1<text:line-break/>l2<text:line-break/>l3"},
      {"bell\x07!", "bell!"},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(EscapeODFText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  // Attribute values take no elements, so tab and line feed are written as character references;
  // as raw characters an XML parser would turn them into blanks.
  EXPECT_EQ(EscapeODFAttribute(QStringLiteral("a\tb\nc \"&")),
            QStringLiteral("a&#9;b&#10;c &quot;&amp;"));
  EXPECT_EQ(ColorToODF(Graphics::clRed), QStringLiteral("#FF0000"));
  // Colours are held as 00BBGGRR: in 0x00563412 the lowest byte, 12, is red, which gives #123456.
  EXPECT_EQ(ColorToODF(0x00563412), QStringLiteral("#123456"));
  EXPECT_EQ(TOutfeed4ODS::WidthToCm(1), QStringLiteral("0.035cm"));
  // A unit is 1/72 inch and digits after the third decimal are cut, not rounded: 2 * 2.54 / 72 is
  // 0.0705..., written 0.070, and 10 gives 0.3527..., written 0.352. Zero has no decimals.
  EXPECT_EQ(TOutfeed4ODS::WidthToCm(2), QStringLiteral("0.070cm"));
  EXPECT_EQ(TOutfeed4ODS::WidthToCm(10), QStringLiteral("0.352cm"));
  EXPECT_EQ(TOutfeed4ODS::WidthToCm(0), QStringLiteral("0cm"));
}

TEST_F(Ods, PackageStartsWithItsStoredMediaTypeAndListsOnlyItsParts) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  ds.AppendRow({1});
  // Made before the export so that it covers the whole run; the count after Run() must be 0, which
  // means no package folder is left behind.
  PrivateTemp temp;
  Run();
  EXPECT_EQ(temp.PackageFolders(), 0);
  // The order counts as well as the names: ODF wants mimetype as the first entry, so that the type
  // can be recognised from the start of the file.
  EXPECT_EQ(PackageEntryNames(file), (QStringList{"mimetype", "META-INF/manifest.xml",
                                                  "content.xml", "meta.xml", "styles.xml"}));
  EXPECT_EQ(parts.value(QStringLiteral("mimetype")),
            QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
  const QString manifest = QString::fromUtf8(parts.value(QStringLiteral("META-INF/manifest.xml")));
  EXPECT_FALSE(manifest.contains(QStringLiteral("settings.xml")));
  EXPECT_FALSE(manifest.contains(QStringLiteral("Thumbnails")));
  for (const char *part : {"\"content.xml\"", "\"styles.xml\"", "\"meta.xml\""})
    EXPECT_TRUE(manifest.contains(QString::fromLatin1(part))) << part;
}

TEST_F(Ods, ValuesAreTypedAndNullsAreText) {
  ds.AddField(QStringLiteral("F"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("D"), TOutfeedFieldType::ftDate);
  ds.AddField(QStringLiteral("T"), TOutfeedFieldType::ftTime);
  ds.AddField(QStringLiteral("S"), TOutfeedFieldType::ftWideString, 20);
  ds.AppendRow({1234.5, QDate(2024, 2, 29), QTime(13, 5, 9), QStringLiteral("a  b")});
  ds.AppendRow({QVariant(), QVariant(), QVariant(), QVariant()});
  exporter.SetAllowCaptions(false);
  // The separator and the format shape only the displayed paragraph, "1234,50". The office:value
  // attribute keeps the full number with a point, "1234.5", as ODF requires whatever the locale.
  exporter.Formats()->SetDecimalSeparator(u',');
  exporter.Formats()->SetFloatFormat(QStringLiteral("0.00"));
  exporter.Formats()->SetNULLString(QStringLiteral("(null)"));
  Run();
  const QStringList tags = CellTags();
  // Two rows of four columns and no caption row. The size is asserted because the indexes below
  // would otherwise run past the list.
  ASSERT_EQ(tags.size(), 8);
  EXPECT_EQ(tags[0], QStringLiteral("<table:table-cell office:value-type=\"float\" "
                                    "office:value=\"1234.5\" table:style-name=\"DataStyle\" >"));
  EXPECT_TRUE(Content().contains(QStringLiteral("<text:p>1234,50</text:p>")));
  EXPECT_TRUE(tags[1].contains(
      QStringLiteral("office:value-type=\"date\" office:date-value=\"2024-02-29\"")));
  EXPECT_TRUE(tags[2].contains(
      QStringLiteral("office:value-type=\"time\" office:time-value=\"PT13H05M09S\"")));
  EXPECT_TRUE(Content().contains(QStringLiteral("<text:p>a <text:s/>b</text:p>")));
  // This cell belongs to the float column: a null changes the cell's type to string, since the
  // null text is no number.
  EXPECT_EQ(tags[4], QStringLiteral("<table:table-cell office:value-type=\"string\" "
                                    "office:string-value=\"(null)\" table:style-name=\"DataStyle\" >"));
}

TEST_F(Ods, StripsByRowCycleThroughTheStyles) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  for (int i = 0; i < 4; ++i)
    ds.AppendRow({i});
  exporter.SetAllowCaptions(false);
  exporter.ODSOptions().StripStyle = sstRow;
  exporter.ODSOptions().StripStylesList.resize(3);
  // Brings a second font into the export, so that the font face declarations have more than one
  // font to list.
  exporter.ODSOptions().StripStylesList[1].Font.Name = QStringLiteral("Courier New");
  Run();
  QStringList names;
  // Cuts out what stands between the opening quote of table:style-name and the next quote. Four
  // rows over three styles start again at the first one: 1, 2, 3, 1.
  for (const QString &tag : CellTags())
    names << tag.section(QStringLiteral("table:style-name=\""), 1).section(u'"', 0, 0);
  EXPECT_EQ(names, (QStringList{"StripStyle1", "StripStyle2", "StripStyle3", "StripStyle1"}));
  // The cells in content.xml refer to these styles by name, while their definitions are in
  // styles.xml.
  for (const char *name : {"StripStyle1", "StripStyle2", "StripStyle3"})
    EXPECT_TRUE(Styles().contains(QStringLiteral("style:name=\"%1\"").arg(QLatin1String(name))));
  // one font face per font in each of the two declarations
  EXPECT_EQ(Content().count(QStringLiteral("<style:font-face style:name=\"Courier New\"")), 1);
  EXPECT_EQ(Styles().count(QStringLiteral("<style:font-face style:name=\"Arial\"")), 1);
}

TEST_F(Ods, HeaderLinesShareOneCellAndAnEmptySheetNameIsRefused) {
  ds.AddField(QStringLiteral("N"), TOutfeedFieldType::ftInteger);
  exporter.SetHeader({QStringLiteral("x"), QStringLiteral("y")});
  Run();
  // Both lines go into one cell: the attribute joins them with an escaped line feed, the visible
  // text has one paragraph for each.
  EXPECT_TRUE(
      Content().contains(QStringLiteral("table:style-name=\"Header\" office:value-type=\"string\" "
                                        "office:string-value=\"x&#10;y\" "
                                        "><text:p>x</text:p><text:p>y</text:p>")));
  exporter.SetSheetName(QString());
  // Caught by hand instead of with EXPECT_THROW, because the message is compared too.
  try {
    Run();
    FAIL() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Sheet name is not defined"));
  }
}

TEST_F(Ods, AwkwardValuesComeBackThroughLibreOffice) {
  FillOfficeAwkward(ds);
  SetOfficeAwkwardFormats(*exporter.Formats());
  // The ampersand and the quotes must be escaped in the table's name attribute, or the content
  // would not be well-formed XML and could not be read back.
  exporter.SetSheetName(QStringLiteral("Data & \"more\""));
  Run();
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error, true)) << error.toStdString();
  // Tabs, line breaks and runs of blanks come back as they were.
  const std::vector<QStringList> expected = OfficeAwkwardRawGrid();
  // Asserted before the loop, which uses the same index for both grids.
  ASSERT_EQ(grid.size(), expected.size());
  for (size_t i = 0; i < grid.size(); ++i)
    EXPECT_EQ(grid[i], expected[i]) << i;
}

} // namespace
