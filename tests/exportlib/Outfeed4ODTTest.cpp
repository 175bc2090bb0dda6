/*
 * Checks the text document exporter mainly through the style names that it gives to table cells,
 * because the place of a cell in the grid decides which of its border lines are drawn. Tests fill
 * ds, change options, call Run() and then look at content.xml and styles.xml in parts. Two tests
 * go further and pass the file to LibreOffice: one examines the cell styles that it saves again,
 * the other the lines of text that it finds. Run() may be called again in a test after an option
 * has changed, and the parts then show the newer export.
 */
#include "exportlib/formats/Outfeed4ODT.h"

#include "MemoryDataSet.h"
#include "OfficeAwkward.h"
#include "PackageParts.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Reduces the exported content to a grid of style names that can be compared with plain lists, and
// supplies integer tables whose values tell their own row and column.
class Odt : public PackageExport<TOutfeed4ODT> {
protected:
  Odt() : PackageExport("t.odt") {}
  QString Content() const { return QString::fromUtf8(parts.value(QStringLiteral("content.xml"))); }
  QString Styles() const { return QString::fromUtf8(parts.value(QStringLiteral("styles.xml"))); }
  // The cell style names of each table row.
  std::vector<QStringList> RowStyles() const {
    std::vector<QStringList> rows;
    const QString content = Content();
    // The lazy group ends at the nearest closing tag, so each match is one row, the caption row
    // included. A table without rows gives an empty vector, not one empty row.
    auto it = QRegularExpression(QStringLiteral("<table:table-row>(.*?)</table:table-row>"),
                                 QRegularExpression::DotMatchesEverythingOption)
                  .globalMatch(content);
    while (it.hasNext()) {
      QStringList names;
      auto cell =
          QRegularExpression(QStringLiteral("<table:table-cell table:style-name=\"([^\"]+)\""))
              .globalMatch(it.next().captured(1));
      while (cell.hasNext())
        names << cell.next().captured(1);
      rows.push_back(names);
    }
    return rows;
  }
  // Cell styles are automatic styles of the content, paragraph styles
  // common styles.
  bool Defines(const QString &style) const {
    // Searches for the whole quoted name after style:name, so DataCellStyle is not found inside
    // EnderDataCellStyle, and a cell's own table:style-name reference does not count as a
    // definition.
    return Content().contains(QStringLiteral("style:name=\"%1\"").arg(style));
  }
  // The value is r * 10 + c, so 21 is the third row, second column. Values are distinct as long as
  // there are no more than ten columns. With rows at 0 the fields exist but the table has no data.
  void Fill(int columns, int rows) {
    for (int c = 0; c < columns; ++c)
      ds.AddField(QStringLiteral("C%1").arg(c), TOutfeedFieldType::ftInteger);
    for (int r = 0; r < rows; ++r) {
      QVariantList values;
      for (int c = 0; c < columns; ++c)
        values << r * 10 + c;
      ds.AppendRow(values);
    }
  }
};

// Each cell draws its top and left lines, so neighbours never draw the same line twice. What is
// left open at the edges is closed by variants: the prefix Ender marks the last column, Layer the
// last row, and LayerEnder the corner cell that has both. The caption row is not the last row
// here, so it gets Ender alone.
TEST_F(Odt, EdgeCellsOfTheGridGetTheirVariants) {
  Fill(2, 2);
  Run();
  const std::vector<QStringList> rows = RowStyles();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (QStringList{"CaptionCellRow", "EnderCaptionCellRow"}));
  EXPECT_EQ(rows[1], (QStringList{"DataCellStyle", "EnderDataCellStyle"}));
  EXPECT_EQ(rows[2], (QStringList{"LayerDataCellStyle", "LayerEnderDataCellStyle"}));
  for (const QStringList &row : rows)
    for (const QString &name : row)
      EXPECT_TRUE(Defines(name)) << name.toStdString();
  EXPECT_TRUE(Content().contains(QStringLiteral("<table:table-header-rows><table:table-row>")));
  // the last cell draws all four lines, the first only top and left
  EXPECT_TRUE(Content().contains(QStringLiteral(
      "style:name=\"LayerEnderDataCellStyle\" style:family=\"table-cell\" "
      "><style:table-cell-properties "
      "fo:padding=\"0.035cm\" fo:border-top=\"0.017cm solid #000000\" fo:border-left=\"0.017cm "
      "solid "
      "#000000\" style:vertical-align=\"bottom\" fo:border-bottom=\"0.017cm solid #000000\" "
      "fo:border-right=\"0.017cm solid #000000\"")))
      << Content().toStdString();
  EXPECT_TRUE(Content().contains(QStringLiteral(
      "style:name=\"DataCellStyle\" style:family=\"table-cell\" ><style:table-cell-properties "
      "fo:padding=\"0.035cm\" fo:border-top=\"0.017cm solid #000000\" fo:border-left=\"0.017cm "
      "solid "
      "#000000\" style:vertical-align=\"bottom\" fo:border-bottom=\"none\" "
      "fo:border-right=\"none\"")));
}

TEST_F(Odt, WithoutABorderThereAreNoVariants) {
  Fill(2, 2);
  // With no lines to draw, edge cells have nothing to add, and the corner cell uses the same plain
  // style as the others.
  exporter.ODTOptions().Border.BorderStyle = bsODFNone;
  Run();
  const std::vector<QStringList> rows = RowStyles();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], (QStringList{"DataCellStyle", "DataCellStyle"}));
  EXPECT_FALSE(Content().contains(QStringLiteral("Ender")));
  EXPECT_FALSE(Content().contains(QStringLiteral("Layer")));
  EXPECT_FALSE(Styles().contains(QStringLiteral("table-cell")));
}

// With no data rows the caption row is itself the last row and takes the Layer variants that close
// the table at the bottom. With captions off as well, no row is written, but both column
// declarations stay.
TEST_F(Odt, CaptionsAloneAndAnEmptyTable) {
  Fill(2, 0);
  Run();
  std::vector<QStringList> rows = RowStyles();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (QStringList{"LayerCaptionCellRow", "LayerEnderCaptionCellRow"}));
  EXPECT_TRUE(Defines(QStringLiteral("LayerEnderCaptionCellRow")));
  exporter.SetAllowCaptions(false);
  Run();
  EXPECT_TRUE(RowStyles().empty());
  EXPECT_EQ(Content().count(QStringLiteral("<table:table-column ")), 2);
}

TEST_F(Odt, StripsByRowWithTheirLastRowVariant) {
  Fill(2, 5);
  exporter.SetAllowCaptions(false);
  exporter.ODTOptions().StripStyle = sstRow;
  exporter.ODTOptions().StripStylesList.resize(3);
  Run();
  const std::vector<QStringList> rows = RowStyles();
  ASSERT_EQ(rows.size(), 5u);
  // Strip numbers of the first four rows: the row index modulo 3, plus 1. The fifth row has index
  // 4 and so strip 2, checked apart because as the last row it also takes the Layer prefix.
  const int strips[] = {1, 2, 3, 1};
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(rows[size_t(r)],
              (QStringList{QStringLiteral("StripCellStyle%1").arg(strips[r]),
                           QStringLiteral("EnderStripCellStyle%1").arg(strips[r])}));
  EXPECT_EQ(rows[4], (QStringList{"LayerStripCellStyle2", "LayerEnderStripCellStyle2"}));
  for (const QStringList &row : rows)
    for (const QString &name : row)
      EXPECT_TRUE(Defines(name)) << name.toStdString();
}

// LibreOffice Writer takes the cells' borders and backgrounds: as it saves
// the document again, the cell styles keep their lines and their fill.
TEST_F(Odt, WriterReadsTheCellBordersAndBackgrounds) {
  Fill(2, 3);
  exporter.SetAllowCaptions(false);
  exporter.ODTOptions().Border.BorderColor = 0x0000CC; // red (00BBGGRR)
  exporter.ODTOptions().StripStyle = sstRow;
  exporter.ODTOptions().StripStylesList.resize(2);
  exporter.ODTOptions().StripStylesList[0].AllowBackground = true;
  exporter.ODTOptions().StripStylesList[0].BackgroundColor = 0x00CCFF; // #ffcc00
  exporter.ODTOptions().StripStylesList[1].AllowBackground = true;
  exporter.ODTOptions().StripStylesList[1].BackgroundColor = 0xFF9933; // #3399ff
  Run();
  QString error;
  // The flat format puts styles and content into one XML file, so the expressions below can follow
  // a cell to its style within a single string.
  const QString flat = QString::fromUtf8(
      ConvertWithLibreOffice(file, QStringLiteral("fodt"), QStringLiteral("fodt"), error));
  ASSERT_FALSE(flat.isEmpty()) << error.toStdString();
  // The cell styles LibreOffice writes, by name.
  QHash<QString, QString> cellStyle;
  const QRegularExpression styles(
      QStringLiteral("<style:style style:name=\"([^\"]+)\" style:family=\"table-cell\"[^>]*>(.*?)"
                     "</style:style>"),
      QRegularExpression::DotMatchesEverythingOption);
  for (auto it = styles.globalMatch(flat); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    cellStyle.insert(m.captured(1), m.captured(2));
  }
  ASSERT_FALSE(cellStyle.isEmpty()) << flat.left(2000).toStdString();
  // The style of the cell holding the text.
  auto styleOf = [&](const QString &text) {
    const QRegularExpression cell(
        QStringLiteral("<table:table-cell table:style-name=\"([^\"]+)\"[^>]*>\\s*<text:p[^>]*>%1<")
            .arg(QRegularExpression::escape(text)));
    const QRegularExpressionMatch m = cell.match(flat);
    return m.hasMatch() ? cellStyle.value(m.captured(1)) : QString();
  };
  // Rows 1 and 3 in the first strip, row 2 in the second.
  EXPECT_TRUE(styleOf(QStringLiteral("0")).contains(
      QLatin1String("fo:background-color=\"#ffcc00\"")))
      << styleOf(QStringLiteral("0")).toStdString();
  EXPECT_TRUE(styleOf(QStringLiteral("10")).contains(
      QLatin1String("fo:background-color=\"#3399ff\"")));
  EXPECT_TRUE(styleOf(QStringLiteral("20")).contains(
      QLatin1String("fo:background-color=\"#ffcc00\"")));
  // The grid: top and left lines on every cell, the last row's bottom and
  // the last column's right.
  const QRegularExpression top(QStringLiteral("fo:border(-top)?=\"[^\"]*solid #cc0000\""));
  const QRegularExpression bottom(QStringLiteral("fo:border(-bottom)?=\"[^\"]*solid #cc0000\""));
  const QRegularExpression right(QStringLiteral("fo:border(-right)?=\"[^\"]*solid #cc0000\""));
  EXPECT_TRUE(styleOf(QStringLiteral("0")).contains(top)) << styleOf(QStringLiteral("0")).toStdString();
  // The cell 0 is in the first of three rows, so the line below it belongs to the cell underneath.
  // The cell 21 is the last of the last row and has to carry both closing lines.
  EXPECT_FALSE(styleOf(QStringLiteral("0")).contains(bottom));
  EXPECT_TRUE(styleOf(QStringLiteral("21")).contains(bottom))
      << styleOf(QStringLiteral("21")).toStdString();
  EXPECT_TRUE(styleOf(QStringLiteral("21")).contains(right));
}

TEST_F(Odt, HeaderAndFooterLinesAreParagraphsAroundTheTable) {
  Fill(1, 1);
  exporter.SetHeader({QStringLiteral("top  line")});
  exporter.SetFooter({QStringLiteral("end")});
  Run();
  const QString content = Content();
  // A missing text gives position -1, which would pass as being before the table; that is why the
  // header is also checked to be at 0 or later.
  const qsizetype header = content.indexOf(
      QStringLiteral("<text:p text:style-name=\"Header\" >top <text:s/>line</text:p>"));
  const qsizetype table = content.indexOf(QStringLiteral("<table:table "));
  const qsizetype footer =
      content.indexOf(QStringLiteral("<text:p text:style-name=\"Footer\" >end</text:p>"));
  EXPECT_GE(header, 0);
  EXPECT_LT(header, table);
  EXPECT_GT(footer, content.indexOf(QStringLiteral("</table:table>")));
  // An empty table name makes the export throw.
  exporter.SetTableName(QString());
  EXPECT_THROW(Run(), Exception);
}

TEST_F(Odt, AwkwardValuesComeBackThroughLibreOffice) {
  FillOfficeAwkward(ds);
  SetOfficeAwkwardFormats(*exporter.Formats());
  {
    // Lives in a block of its own, so that only the export runs under it and LibreOffice starts
    // after it has gone.
    PrivateTemp temp;
    Run();
    EXPECT_EQ(temp.PackageFolders(), 0);
  }
  QString error;
  const QStringList lines = DocumentTextLines(file, error);
  ASSERT_FALSE(lines.isEmpty()) << error.toStdString();
  SCOPED_TRACE(lines.join(u'|').toStdString());
  // Values with line breaks come back as several lines, so each expected cell is split in the same
  // way. Empty pieces are skipped, and the check asks whether a line is present, not where it
  // stands.
  for (const QStringList &row : OfficeAwkwardGrid())
    for (const QString &cell : row)
      for (const QString &line : cell.split(u'\n'))
        if (!line.isEmpty()) {
          EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        }
}

} // namespace
