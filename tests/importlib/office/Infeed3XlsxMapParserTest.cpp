/*
 * Map lines such as "Price=[Sheet2]B2-B5;D2-D5" are parsed into ranges and checked in three ways:
 * by walking their cells, by printing them back and by asking whether a cell belongs to them. The
 * walking helper turns the parser's row, column and sheet into short texts, so a case is just a
 * line and its expected cells. Rows and columns count from 1 throughout. The conversions between
 * column letters and numbers are tested last.
 */
#include "importlib/office/Infeed3XlsxMapParser.h"

#include "importlib/Infeed3.h"
#include "tests/importlib/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Every cell the line hands out, as "[sheet]B2" texts.
QStringList Walk(const QString &Line, int SkipRows = 0, int SkipCols = 0, int Limit = 20) {
  TXlsxMapParserItem item(Line, SkipRows, SkipCols);
  QStringList cells;
  int row, col, index;
  QString sheet;
  // The limit is tested first, so an open range is asked for no cell beyond it.
  while (cells.size() < Limit && item.GetNextRange(row, col, sheet, index)) {
    // A sheet is given either by name or by number; with neither, the cell gets no prefix.
    QString prefix = !sheet.isEmpty() ? u'[' + sheet + u']'
                     : index > 0      ? QStringLiteral("[:%1]").arg(index)
                                      : QString();
    cells.append(prefix + TXlsxRangeItem::CellName(col, row));
  }
  return cells;
}

} // namespace

// The order of the ends sets the direction: C10-C7 walks upwards and E4-B4 to the left. A block
// such as A1-C3 is walked along its first row only. Words for the sheet's edge are accepted in
// lower case: colstart-B2 begins at B1, and C2-rowstart runs back to A2. An empty part between two
// semicolons yields nothing.
TEST(XlsxMapParser, LinesWalkTheirRangesInOrder) {
  struct {
    const char *Line;
    int SkipRows, SkipCols;
    QStringList Cells;
  } cases[] = {
      {"Price=[Sheet2]B2-B5;D2-D5",
       0,
       0,
       {"[Sheet2]B2", "[Sheet2]B3", "[Sheet2]B4", "[Sheet2]B5", "D2", "D3", "D4", "D5"}},
      {"Price=[:3]A1", 0, 0, {"[:3]A1"}},
      {"Price=C10-C7", 0, 0, {"C10", "C9", "C8", "C7"}},
      {"Price=E4-B4", 0, 0, {"E4", "D4", "C4", "B4"}},
      {"Price=A1-C3", 0, 0, {"A1", "B1", "C1"}},
      {"Price=B", 2, 0, {"B3", "B4", "B5"}},
      {"Price=B2-B3", 2, 0, {}},
      {"Price=B2-B3;C1-C2", 2, 0, {"C1", "C2"}},
      {"Price=A5-E5", 0, 2, {"C5", "D5", "E5"}},
      {"Price=A5-A6", 0, 2, {"A5", "A6"}},
      {"Price=colstart-B2;;C2-rowstart", 0, 0, {"B1", "B2", "C2", "B2", "A2"}},
      {"Price=", 0, 0, {}},
  };
  // Skipping counts from the start of the range, not of the sheet: with two rows skipped, B begins
  // at B3 and B2-B3 has nothing left, while C1-C2 after it keeps both cells. Skipped columns
  // shorten A5-E5 to C5-E5 but leave the vertical A5-A6 whole.
  for (const auto &c : cases) {
    // An open range (B: to the last row) is looked at for its first cells.
    const int limit = QString::fromUtf8(c.Line).endsWith(u'B') ? 3 : 20;
    EXPECT_EQ(Walk(QString::fromUtf8(c.Line), c.SkipRows, c.SkipCols, limit), c.Cells) << c.Line;
  }
}

TEST(XlsxMapParser, RangesPrintBackAndMatchCells) {
  TXlsxMapParserItem whole(QStringLiteral("Price=B"), 0, 0);
  ASSERT_EQ(whole.Ranges().Count(), 1);
  // This refers to an item inside "whole", which must therefore live until the last check on b.
  const TXlsxRangeItem &b = *whole.Ranges().Items(0);
  EXPECT_EQ(b.Direction(), xdColDown);
  EXPECT_EQ(b.AsString(), QStringLiteral("B1-COLFINISH"));
  EXPECT_EQ(b.LastRow, XlsxMaxRow);
  TXlsxMapParserItem lines(QStringLiteral("[Sheet1]B2-ROWFINISH;ROWSTART-C5;C3;[:2]D1-D4"), 0, 0);
  // Each range is printed with a semicolon before it, the first one too. D1-D4 comes back as
  // COLSTART-D4, because row 1 is the start of a column.
  EXPECT_EQ(lines.Ranges().AsString(),
            QStringLiteral(";[Sheet1]B2-ROWFINISH;ROWSTART-C5;C3;[:2]COLSTART-D4"));
  // The pair is column, then row: {2, 7} is B7 and {3, 7} is C7. A range without a sheet matches
  // whatever sheet is passed.
  EXPECT_TRUE(b.CellInRange({2, 7}, 5, QStringLiteral("any")));
  EXPECT_FALSE(b.CellInRange({3, 7}, 5, QStringLiteral("any")));
  const TXlsxRangeItem &named = *lines.Ranges().Items(0);
  // Sheet names are compared without regard to case, and the number 9 does not matter when the
  // range has a name.
  EXPECT_TRUE(named.CellInRange({4, 2}, 9, QStringLiteral("sheet1")));
  EXPECT_FALSE(named.CellInRange({4, 2}, 9, QStringLiteral("Sheet2")));
  // C3 lies in the third range alone, so the whole list has to be searched.
  EXPECT_TRUE(lines.Ranges().CellInRanges({3, 3}, 0, QString()));
}

TEST(XlsxMapParser, BadRangesAreRefused) {
  // Refused are an edge word without a partner, four column letters, a lower-case column and XFE,
  // one column past XFD.
  for (const char *line : {"a=ROWSTART", "a=ABCD1", "a=b2", "a=XFE1"}) {
    try {
      TXlsxMapParserItem item(QString::fromUtf8(line), 0, 0);
      ADD_FAILURE() << line;
    } catch (const EInfeedError &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Map value ")))
          << e.Message().toStdString();
      EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" is not valid")));
    }
  }
  // A sheet number that cannot be read does not throw; the range is kept with index -1.
  TXlsxMapParserItem bad(QStringLiteral("a=[:x]A1"), 0, 0);
  EXPECT_EQ(bad.Ranges().Items(0)->SheetIndex, -1);
}

TEST(XlsxMapParser, ColumnLettersAndNumbersAreInverse) {
  // ASSERT ends the loop at the first mismatch instead of reporting thousands.
  for (int n = 1; n <= XlsxMaxColumn; ++n)
    ASSERT_EQ(ColumnLettersToNumber(ColumnNumberToLetters(n)), n) << n;
  // The letters have no zero, so the carry comes after Z: 702 is 26 * 26 + 26, "ZZ", and 703 needs
  // a third letter. XFD is 24 * 676 + 6 * 26 + 4 = 16384.
  EXPECT_EQ(ColumnNumberToLetters(26), QStringLiteral("Z"));
  EXPECT_EQ(ColumnNumberToLetters(27), QStringLiteral("AA"));
  EXPECT_EQ(ColumnNumberToLetters(702), QStringLiteral("ZZ"));
  EXPECT_EQ(ColumnNumberToLetters(703), QStringLiteral("AAA"));
  EXPECT_EQ(ColumnNumberToLetters(16384), QStringLiteral("XFD"));
  // Input out of range is answered with an empty text or 0, not an exception; a cell name without
  // digits likewise has row 0.
  EXPECT_EQ(ColumnNumberToLetters(0), QString());
  EXPECT_EQ(ColumnLettersToNumber(QStringLiteral("ab")), 0);
  EXPECT_EQ(ColumnLettersToNumber(QStringLiteral("AAAA")), 0);
  EXPECT_EQ(ColumnOfCellName(QStringLiteral("XFD7")), 16384);
  EXPECT_EQ(RowOfCellName(QStringLiteral("B77")), 77);
  EXPECT_EQ(RowOfCellName(QStringLiteral("B")), 0);
}
