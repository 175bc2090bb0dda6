/*
 * Checks the range map language, in which a text such as "[data]A2-COLFINISH" names the cells to
 * import. ParseMapRange fills a TMapRow from the text; the row can print itself, test for or
 * exclude a cell and join neighbouring ranges without a workbook. To deliver values, it must
 * belong to a list tied to a workbook and be updated first, which Values does. The error tests
 * compare whole messages, so their wording and positions are part of what is kept.
 */
#include "importlib/xls/Infeed3XLSMapParser.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

using namespace Infeed3Xls;

namespace {

QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
// Id and data length come first, two bytes each with the low byte first, then the data.
QByteArray Rec(quint16 id, const QByteArray &data) {
  return U16(id) + U16(quint16(data.size())) + data;
}
QByteArray Bof(quint16 type) {
  return Rec(0x0809, U16(0x0600) + U16(type) + QByteArray(12, '\0'));
}
QByteArray Number(int row, int col, double v) {
  QByteArray d(8, '\0');
  std::memcpy(d.data(), &v, 8);
  return Rec(0x0203, U16(quint16(row)) + U16(quint16(col)) + U16(0) + d);
}
// Only the name is filled in, with a 1-byte length and a zero byte for 8-bit characters. The
// sheets' records follow later in the order of these names, which Workbook has to keep.
QByteArray BoundSheet(const QByteArray &name) {
  return Rec(0x0085,
             QByteArray(6, '\0') + QByteArray(1, char(name.size())) + QByteArray("\x00", 1) + name);
}

// Sheet "Data": column A rows 1-10 hold 1..10, row 1 also B1..D1 = 101..103;
// sheet "Other": column B rows 4-9 hold 4..9.
TxlsFile &Workbook() {
  // Built on the first call and then shared, so the tests should leave it as it is.
  static TxlsFile file;
  if (!file.Loaded()) {
    QByteArray s = Bof(0x0005) + BoundSheet("Data") + BoundSheet("Other") + Rec(0x000A, {});
    s += Bof(0x0010);
    // Rows count from zero here, so r = 0 writes 1 into A1. B1 to D1 follow straight after it,
    // which keeps the cells in row order.
    for (int r = 0; r < 10; ++r) {
      s += Number(r, 0, r + 1);
      if (r == 0)
        for (int c = 1; c <= 3; ++c)
          s += Number(0, c, 100 + c);
    }
    s += Rec(0x000A, {}) + Bof(0x0010);
    // r runs from 3 to 8, which fills B4 to B9 and leaves the rows above without cells.
    for (int r = 3; r < 9; ++r)
      s += Number(r, 1, r + 1);
    s += Rec(0x000A, {});
    file.LoadStream(s);
  }
  return file;
}

QStringList Values(const QString &map, int skipRows = 0, int skipCols = 0) {
  // The list gives the row its workbook and the numbers of rows and columns to skip; they are set
  // before Update, which works with them.
  TMapRowList list(&Workbook());
  list.SkipFirstRows = skipRows;
  list.SkipFirstCols = skipCols;
  // The list takes over the row and hands back a reference, so the row is valid only as long as
  // the list.
  TMapRow &row = list.Add(std::make_unique<TMapRow>(&list));
  ParseMapRange(map, &row);
  // Open ends such as COLFINISH become real cells here, so Length and GetCellValue come after it.
  row.Update();
  QStringList values;
  // Values are numbered from 1 up to and including Length.
  for (int i = 1; i <= row.Length(); ++i)
    values << row.GetCellValue(i);
  return values;
}

// The row has no list behind it: parsing and printing do without a workbook, and COLFINISH stays a
// word.
QString Printed(const QString &map) {
  TMapRow row;
  ParseMapRange(map, &row);
  return row.AsString();
}

QString ErrorOf(const QString &map) {
  try {
    TMapRow row;
    ParseMapRange(map, &row);
  } catch (const Exception &e) {
    return e.Message();
  }
  // No error gives an empty text, which makes a case that expects a message fail.
  return QString();
}

TEST(XlsRangeMap, SyntaxAndPrinting) {
  // Printing gives upper case, drops outer blanks and ends each range with a semicolon. A range of
  // one cell shrinks to that cell, but a backward range such as B20-B7 keeps its direction.
  const std::pair<const char *, const char *> cases[] = {
      {"a1;b1", "A1;B1;"},
      {"  A1  ", "A1;"},
      {"A1-A1", "A1;"},
      {"B7-B20", "B7-B20;"},
      {"B20-B7", "B20-B7;"},
      {"B7-COLFINISH", "B7-COLFINISH;"},
      {"B7-COLSTART", "B7-COLSTART;"},
      {"B7-ROWFINISH", "B7-ROWFINISH;"},
      {"COLSTART-B7", "COLSTART-B7;"},
      {"ROWFINISH-B7", "ROWFINISH-B7;"},
      {"B-COLFINISH", "B-COLFINISH;"},
      {"7-ROWSTART", "7-ROWSTART;"},
      {"[My Data]A1", "[MY DATA]A1;"},
      {"[:2]IV65536", "[:2]IV65536;"},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(Printed(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  EXPECT_EQ(Printed(QString()), QString());
}

TEST(XlsRangeMap, ErrorsNameThePlace) {
  // Positions count from 1, and an error at the end points one past the text: "A1-" has three
  // characters and reports 4. Blanks are dropped only around the whole text, so the one in "A1;
  // B1" is an error. IW is 9 * 26 + 23 = 257, one column too many.
  const std::pair<const char *, const char *> cases[] = {
      {"A1; B1", "The   symbol at position 4 is unknown"},
      {"A1-B2", "Range A1-B2 is fail. It must be COL or ROW"},
      {"IW1", "Column 257 is out of range [A..IV]"},
      {"A0", "Row 0 is out of range [1..65536]"},
      {"A65537", "Row 65537 is out of range [1..65536]"},
      {"A1-", "Letter expected but end of range found (position 4)"},
      {"A1-5", "Letter expected but 5 found (position 4)"},
      {"A-B", "Expect COLSTART or COLFINISH but B found"},
      {"7-COLSTART", "Expect ROWSTART or ROWFINISH but COLSTART found"},
      {"A1-UP", "Expect COLSTART, COLFINISH, ROWSTART or ROWFINISH but UP found"},
      {"XYZ-A1", "Expect COLSTART, COLFINISH, ROWSTART or ROWFINISH but XYZ found"},
      {";", "Unexpected end of range"},
      {"-A1", "The symbol - at position 1 is unexpected"},
      {"A:", "The symbol : at position 2 is unexpected"},
      {"[a*b]A1", "Illegal char * in sheet name at position 3"},
      {"[:x]A1", "The symbol X at position 3 is unexpected"},
  };
  for (const auto &[in, message] : cases)
    EXPECT_EQ(ErrorOf(QString::fromUtf8(in)), QString::fromUtf8(message)) << in;
  // Digits beyond 32 bits fail as a conversion, not as a row.
  EXPECT_THROW(Printed(QStringLiteral("A99999999999")), EConvertError);
}

TEST(XlsRangeMap, OpenEndsResolveAgainstTheWorkbook) {
  // The sheet name is matched without regard to case.
  EXPECT_EQ(Values(QStringLiteral("[data]A2-COLFINISH")),
            (QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  // COLSTART runs upwards, so the values come from B9 back to B4, the first filled row.
  EXPECT_EQ(Values(QStringLiteral("[:2]B-COLSTART")), (QStringList{"9", "8", "7", "6", "5", "4"}));
  EXPECT_EQ(Values(QStringLiteral("1-ROWFINISH")), (QStringList{"1", "101", "102", "103"}));
  // Skipping one row takes A1 off a range that starts there. A range from A3 lies below the
  // skipped row and loses nothing.
  EXPECT_EQ(Values(QStringLiteral("A1-A5"), 1), (QStringList{"2", "3", "4", "5"}));
  EXPECT_EQ(Values(QStringLiteral("A3-A5"), 1), (QStringList{"3", "4", "5"}));
  // A range with both ends given keeps its length of 4; cells past the data give empty texts.
  EXPECT_EQ(Values(QStringLiteral("A9-A12")), (QStringList{"9", "10", "", ""}));
  EXPECT_EQ(Values(QStringLiteral("B1;Z99;A1")), (QStringList{"101", "", "1"}));
  try {
    Values(QStringLiteral("[Missing]A1"));
    // FAIL leaves the test by returning, so the handler below doesn't see it.
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Sheet with name MISSING is not found in the source file"));
  }
  // Sheet numbers start at 1 and the workbook has two sheets.
  EXPECT_THROW(Values(QStringLiteral("[:3]A1")), Exception);
}

TEST(XlsRangeMap, ContainsExcludeAndOptimize) {
  TMapRow row;
  row.SetAsString(QStringLiteral("[S]B1-B10"));
  // The arguments are sheet name, sheet number, row and column, the last two counted from 1: this
  // asks for B5.
  EXPECT_TRUE(row.ContainsCell(QStringLiteral("s"), 1, 5, 2));
  EXPECT_FALSE(row.ContainsCell(QStringLiteral("T"), 1, 5, 2));
  row.ExcludeCell(QStringLiteral("S"), 1, 5, 2);
  // A cell inside the range splits it in two, while one at an end only shortens it, as the next
  // cases show for both directions.
  EXPECT_EQ(row.AsString(), QStringLiteral("[S]B1-B4;[S]B6-B10;"));
  row.SetAsString(QStringLiteral("[S]B1-B10"));
  row.ExcludeCell(QStringLiteral("S"), 1, 1, 2);
  EXPECT_EQ(row.AsString(), QStringLiteral("[S]B2-B10;"));
  row.SetAsString(QStringLiteral("[S]B10-B1"));
  row.ExcludeCell(QStringLiteral("S"), 1, 1, 2);
  EXPECT_EQ(row.AsString(), QStringLiteral("[S]B10-B2;"));

  TMapRow open;
  open.SetAsString(QStringLiteral("A3-COLFINISH;C1"));
  // An open end has no upper limit until it is resolved, so even a row past 65536 is contained.
  EXPECT_TRUE(open.ContainsCell(QString(), 2, 70000, 1)) << "no sheet: every sheet";
  EXPECT_FALSE(open.ContainsCell(QString(), 1, 2, 1));

  // Ranges are joined when they touch, lie on the same sheet and run the same way. A single cell
  // fits either direction and may come before or after its neighbour in the text. A gap, such as
  // the missing A6, keeps two ranges apart.
  const std::pair<const char *, const char *> merges[] = {
      {"A1-A5;A6-A10;", "A1-A10;"},
      {"A1;A2;", "A1-A2;"},
      {"A1;A2-A5;", "A1-A5;"},
      {"A6;A1-A5;", "A1-A6;"},
      {"A10-A6;A5-A1;", "A10-A1;"},
      {"A1-C1;D1;", "A1-D1;"},
      {"A1-A5;A7-A10;", "A1-A5;A7-A10;"},
      {"[X]A1;[Y]A2;", "[X]A1;[Y]A2;"},
  };
  for (const auto &[in, out] : merges) {
    TMapRow r;
    r.SetAsString(QString::fromUtf8(in));
    r.Optimize();
    EXPECT_EQ(r.AsString(), QString::fromUtf8(out)) << in;
  }
}

TEST(XlsRangeMap, EntryChecks) {
  int col = 0, row = 0, number = 0;
  QString name;
  // These checks take a single entry instead of a whole map. Outer blanks and lower case are
  // accepted, and column and row count from 1.
  ParseCell(QStringLiteral(" b7 "), col, row);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 7);
  ParseCol(QStringLiteral("iv"), col);
  EXPECT_EQ(col, 256);
  ParseRow(QStringLiteral("65536"), row);
  ParseSheetNumber(QStringLiteral("3"), number);
  EXPECT_EQ(number, 3);
  // Unlike a name inside a map, which is printed in upper case, this one keeps its case and loses
  // only the outer blanks.
  ParseSheetName(QStringLiteral(" My Data "), name);
  EXPECT_EQ(name, QStringLiteral("My Data"));
  // The calls refer to the local variables above and run inside this test. Anything after a
  // complete entry is an error, as in "B7;C".
  const std::pair<std::function<void()>, const char *> errors[] = {
      {[&] { ParseCell(QString(), col, row); }, "Cell is empty"},
      {[&] { ParseCell(QStringLiteral("7B"), col, row); },
       "The symbol 7 at position 1 is unexpected"},
      {[&] { ParseCell(QStringLiteral("B"), col, row); },
       "Number expected but end of range found (position 2)"},
      {[&] { ParseCell(QStringLiteral("B7;C"), col, row); }, "So long cell definition"},
      {[&] { ParseCol(QStringLiteral("B7"), col); }, "Letter expected but 7 found (position 2)"},
      {[&] { ParseRow(QStringLiteral("0"), row); }, "Row 0 is out of range [1..65536]"},
      {[&] { ParseSheetNumber(QStringLiteral("x"), number); },
       "Number expected but X found (position 1)"},
      {[&] { ParseSheetName(QStringLiteral("a/b"), name); },
       "Illegal char / in sheet name at position 2"},
      {[&] { ParseSheetName(QStringLiteral("a;b"), name); }, "So long sheet definition"},
  };
  for (const auto &[call, message] : errors) {
    try {
      call();
      // Doesn't end the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << message;
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(message));
    }
  }
}

} // namespace
