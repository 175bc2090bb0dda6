/*
 * Builds small BIFF workbooks byte by byte, runs TInfeed3XLS on them and checks the records that
 * land in a TMemoryDataSet. The helpers form single records; Workbook and RowsWorkbook join them
 * into a globals part and a sheet part, each closed by its own end record. A test writes the bytes
 * to a file and sets the data set, file name, map and formats on the importer before it calls
 * Execute. The last test has LibreOffice write its workbook instead, so it needs soffice to be
 * installed.
 */
#include "importlib/xls/Infeed3XLS.h"

#include "tests/importlib/ImportFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <cstring>

namespace {

QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
// A record is its id, the length of its data and the data, both numbers being 16 bits and
// little-endian. The length is taken from the data, so callers cannot get it out of step, but the
// data has to stay below 65536 bytes.
QByteArray Rec(quint16 id, const QByteArray &data) {
  return U16(id) + U16(quint16(data.size())) + data;
}
QByteArray Bof(quint16 type) {
  return Rec(0x0809, U16(0x0600) + U16(type) + QByteArray(12, '\0'));
}
// The six bytes that open each cell record here. Row and column count from 0, so Cell(1, 0, 0) is
// A2 in the maps below; xf is the index of an XF record in the globals, which gives the cell its
// number format.
QByteArray Cell(int row, int col, int xf) {
  return U16(quint16(row)) + U16(quint16(col)) + U16(quint16(xf));
}
QByteArray Number(int row, int col, double v, int xf = 0) {
  QByteArray d(8, '\0');
  std::memcpy(d.data(), &v, 8);
  return Rec(0x0203, Cell(row, col, xf) + d);
}
// The text goes in with one byte per character, as the zero byte after the length says, so the
// length in bytes is also the length in characters. That zero byte needs its explicit size of 1:
// built from the literal alone, the QByteArray would be empty and the text would start one byte
// early.
QByteArray Label(int row, int col, const QByteArray &text) {
  return Rec(0x0204, Cell(row, col, 0) + U16(quint16(text.size())) + QByteArray("\x00", 1) + text);
}

// Sheet "Data": A1 a caption, A2..A10 = 2..10; B2..B4 texts; C2 a date
// (XF 1: format 14), C3 a formula with the cached result 42, C4 #N/A.
QByteArray Workbook() {
  QByteArray g = Bof(0x0005);
  // The order of the XF records is their index. The first, all zeros, is XF 0 with format 0 for
  // plain numbers; the second is XF 1, whose second 16-bit value picks format 14 and so turns a
  // number into a date.
  g += Rec(0x00E0, QByteArray(20, '\0'));
  g += Rec(0x00E0, U16(0) + U16(14) + QByteArray(16, '\0'));
  g += Rec(0x0085, QByteArray(6, '\0') + QByteArray("\x04\x00", 2) + "Data");
  g += Rec(0x000A, {});
  QByteArray s = Bof(0x0010) + Label(0, 0, "caption");
  // The value is the row as the map counts it: r = 1 writes 2 into A2 and r = 9 writes 10 into
  // A10.
  for (int r = 1; r < 10; ++r)
    s += Number(r, 0, r + 1);
  s += Label(1, 1, "one") + Label(2, 1, "two") + Label(3, 1, "three");
  s += Number(1, 2, 45366, 1); // 2024-03-15
  // A formula record is the cell, eight bytes of cached result, flags, four more bytes, and then
  // the token length and the tokens. The length of 3 has to match the three token bytes that
  // follow it.
  QByteArray formula = Cell(2, 2, 0);
  const double cached = 42;
  formula += QByteArray(reinterpret_cast<const char *>(&cached), 8) + U16(0) + QByteArray(4, '\0') +
             U16(3) + QByteArray("\x1E\x2A\x00", 3);
  s += Rec(0x0006, formula);
  // The last byte tells an error (1) from a boolean (0); the byte before it is the error's code.
  s += Rec(0x0205, Cell(3, 2, 0) + QByteArray("\x2A\x01", 2));
  return g + s + Rec(0x000A, {});
}

// Sheet "Data" of 40 rows: A1..D1 captions, then A = the row's number, B a
// text, C a number in every third row, D one date in D16; written row after
// row, or (`byColumn`) column after column.
QByteArray RowsWorkbook(bool byColumn) {
  QByteArray g = Bof(0x0005);
  g += Rec(0x00E0, QByteArray(20, '\0'));
  g += Rec(0x00E0, U16(0) + U16(14) + QByteArray(16, '\0'));
  g += Rec(0x0085, QByteArray(6, '\0') + QByteArray("\x04\x00", 2) + "Data");
  g += Rec(0x000A, {});
  // The cells are gathered by column first, so that both orders of writing use the very same
  // records and differ in nothing but their sequence.
  std::vector<std::vector<QByteArray>> cells(4);
  for (int col = 0; col < 4; ++col)
    cells[col].push_back(Label(0, col, "caption " + QByteArray::number(col)));
  for (int r = 1; r < 40; ++r) {
    cells[0].push_back(Number(r, 0, r + 1));
    cells[1].push_back(Label(r, 1, "text " + QByteArray::number(r * 7)));
    // Column C has cells at r = 3, 6 and so on up to 39, that is C4 = 1.5 to C40 = 19.5. Its
    // caption is in C1, and the rows between stay without a cell.
    if (r % 3 == 0)
      cells[2].push_back(Number(r, 2, r * 0.5));
    if (r == 15)
      cells[3].push_back(Number(r, 3, 45366, 1));
  }
  QByteArray s = Bof(0x0010);
  // Column after column makes the rows jump back: A40 is followed by B1. A reader that hands out
  // rows as they come cannot use such a file directly.
  if (byColumn) {
    for (const auto &column : cells)
      for (const QByteArray &cell : column)
        s += cell;
  } else {
    // The row is read back from the finished record: four bytes of id and length come first, so
    // the cell's row is at offset 4. Every cell is looked at for each of the 40 rows, and within a
    // row the columns keep their order.
    for (int r = 0; r < 40; ++r)
      for (const auto &column : cells)
        for (const QByteArray &cell : column)
          if (qFromLittleEndian<quint16>(cell.constData() + 4) == r)
            s += cell;
  }
  return g + s + Rec(0x000A, {});
}

class Infeed3XLS : public ImportFixture {
protected:
  // The importer works on the caller's table during Execute, so the tests declare the table before
  // the importer and it is destroyed after it. The decimal and date formats are fixed here because
  // the expected texts depend on them: the slashes of the date format come out as the date
  // separator, giving 2024-03-15.
  void PrepareXls(TInfeed3XLS &importer, TMemoryDataSet &table, const QStringList &map) {
    importer.SetDataSet(&table);
    importer.SetFileName(Write(QStringLiteral("book.xls"), Workbook()));
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
    importer.Formats().SetDateSeparator(QLatin1Char('-'));
    importer.Formats().SetShortDateFormat(QStringLiteral("yyyy/mm/dd"));
  }
};

TEST_F(Infeed3XLS, RecordsFollowTheLongestOrShortestRangeList) {
  {
    TMemoryDataSet table({{"a", F::ftInteger}, {"b", F::ftWideString}});
    TInfeed3XLS importer;
    // COLFINISH stands for the last row in which the column has a cell, so a reads A2 to A10, nine
    // cells, against the three of b. With no import range set, the longer list decides the number
    // of records.
    PrepareXls(importer, table, {"a=A2-COLFINISH", "b=B2-B4"});
    importer.Execute();
    ASSERT_EQ(table.Rows.size(), 9u);
    EXPECT_EQ(table.Value(0, "a"), QVariant(qint64(2)));
    EXPECT_EQ(table.Value(8, "a"), QVariant(qint64(10)));
    EXPECT_EQ(table.Value(2, "b"), QVariant(QStringLiteral("three")));
    EXPECT_EQ(table.Value(3, "b"), QVariant(QString())) << "B is empty from the fourth record on";
    EXPECT_EQ(importer.TotalRecCount(), 9);
  }
  {
    TMemoryDataSet table({{"a", F::ftInteger}, {"b", F::ftWideString}});
    TInfeed3XLS importer;
    PrepareXls(importer, table, {"a=A2-COLFINISH", "b=B2-B4"});
    // Now the shorter list decides: min(9, 3) = 3.
    importer.SetImportRange(TInfeedRange::rangeMin);
    importer.Execute();
    EXPECT_EQ(table.Rows.size(), 3u);
  }
  {
    TMemoryDataSet table({{"a", F::ftInteger}});
    TInfeed3XLS importer;
    PrepareXls(importer, table, {"a=A2-COLFINISH"});
    // The record count caps the nine cells of the range at five.
    importer.SetImportRecCount(5);
    importer.Execute();
    EXPECT_EQ(table.Rows.size(), 5u);
  }
  {
    TMemoryDataSet table({{"a", F::ftWideString}});
    TInfeed3XLS importer;
    PrepareXls(importer, table, {"a=A1-COLFINISH"});
    // A1 to A10 are ten cells; the skipped row takes away the caption, so nine are left and the
    // first record holds A2.
    importer.SetSkipFirstRows(1);
    importer.Execute();
    ASSERT_EQ(table.Rows.size(), 9u);
    EXPECT_EQ(table.Value(0, "a"), QVariant(QStringLiteral("2")));
  }
}

// Maps whose fields each read one column down (or one cell) of one sheet
// take the rows as they are read; the same cells named in pieces, or read
// from a file that gives them column after column, import alike.
TEST_F(Infeed3XLS, RowsReadAsTheyComeImportAsTheWholeFile) {
  const QString byRow = Write(QStringLiteral("rows.xls"), RowsWorkbook(false));
  const QString byColumn = Write(QStringLiteral("columns.xls"), RowsWorkbook(true));
  const struct {
    const char *label;
    // One contiguous range per field, the form that can be imported while the rows are being read.
    QStringList map;
    QStringList pieces; // the same cells, in several ranges for one field
    int skipRows;
    TInfeedRange range;
    // 0 means that no limit is set; run then leaves the importer's own setting alone.
    int recCount;
    // Expected records, worked out from the ranges on 40 rows. First case: A2-A40 gives 39, B5-B40
    // 36, C2-C30 29 and D16 one, the longest being 39. Second: the shortest is the single cell
    // D16, so 1. Third: 40 cells less 4 skipped are 36, capped at 20. Fourth: B1-B12 gives 12 and
    // A12-A40 29, so 29.
    size_t rows;
  } cases[] = {
      {"columns starting at different rows and one cell",
       {"a=A2-COLFINISH", "b=B5-COLFINISH", "c=C2-C30", "d=D16"},
       {"a=A2-A9;A10-COLFINISH", "b=B5-COLFINISH", "c=C2-C30", "d=D16"},
       0,
       TInfeedRange::rangeMax,
       0,
       39},
      {"the shortest list",
       {"a=A2-COLFINISH", "b=B30-COLFINISH", "d=[Data]D16"},
       {"a=A2-A3;A4-COLFINISH", "b=B30-COLFINISH", "d=[Data]D16"},
       0,
       TInfeedRange::rangeMin,
       0,
       1},
      {"skipped rows and a record count",
       {"a=A1-COLFINISH", "c=[:1]C1-COLFINISH"},
       {"a=A1-A5;A6-COLFINISH", "c=[:1]C1-COLFINISH"},
       4,
       TInfeedRange::rangeMax,
       20,
       20},
      {"an open start",
       {"b=COLSTART-B12", "a=A12-COLFINISH"},
       {"b=COLSTART-B6;B7-B12", "a=A12-COLFINISH"},
       0,
       TInfeedRange::rangeMax,
       0,
       29},
  };
  // One import with a fresh table and importer, so no run can see anything of the one before. The
  // table has all four fields even when the map names fewer, and all are texts, so the results of
  // different maps compare field by field. The rows are returned as a copy, since the table ends
  // with the call.
  auto run = [&](const QString &file, const QStringList &map, const auto &c) {
    TMemoryDataSet table({{"a", F::ftWideString},
                          {"b", F::ftWideString},
                          {"c", F::ftWideString},
                          {"d", F::ftWideString}});
    TInfeed3XLS importer;
    importer.SetDataSet(&table);
    importer.SetFileName(file);
    importer.SetMap(map);
    importer.SetAddType(TInfeedAddType::Append);
    importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
    importer.Formats().SetDateSeparator(QLatin1Char('-'));
    importer.Formats().SetShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    importer.SetSkipFirstRows(c.skipRows);
    importer.SetImportRange(c.range);
    if (c.recCount > 0)
      importer.SetImportRecCount(c.recCount);
    importer.Execute();
    EXPECT_FALSE(importer.HasErrors()) << c.label;
    return table.Rows;
  };
  for (const auto &c : cases) {
    // The map with single ranges on the row-ordered file is the reference. Its row count is
    // checked against the table, and the three other ways to the same cells have to give equal
    // records.
    const auto rows = run(byRow, c.map, c);
    EXPECT_EQ(rows.size(), c.rows) << c.label;
    EXPECT_EQ(run(byRow, c.pieces, c), rows) << c.label << ", in pieces";
    EXPECT_EQ(run(byColumn, c.map, c), rows) << c.label << ", column after column";
    EXPECT_EQ(run(byColumn, c.pieces, c), rows) << c.label << ", in pieces, column after column";
  }
  // What the first case holds.
  const auto rows = run(byRow, cases[0].map, cases[0]);
  ASSERT_EQ(rows.size(), 39u);
  // Record n takes the nth cell of each range, not the cells of one sheet row. The first record
  // therefore joins A2, B5 (r = 4, 4 * 7 = 28) and D16, so cells met early have to wait until row
  // 16 has been read.
  EXPECT_EQ(rows[0][0], QVariant(QStringLiteral("2")));
  EXPECT_EQ(rows[0][1], QVariant(QStringLiteral("text 28")));
  EXPECT_EQ(rows[0][3], QVariant(QStringLiteral("2024-03-15")));
  EXPECT_EQ(rows[1][0], QVariant(QStringLiteral("3")));
  // C3 has no cell and gives an empty text; the next record reads C4, where r = 3 makes 1.5.
  EXPECT_EQ(rows[1][2], QVariant(QString()));
  EXPECT_EQ(rows[2][2], QVariant(QStringLiteral("1.5")));
  EXPECT_EQ(rows[1][3], QVariant(QString()));
  EXPECT_EQ(rows[38][0], QVariant(QStringLiteral("40")));
  // B starts at row 5, so record 35 reads B40, where r = 39 and 39 * 7 = 273. Record 36 is past
  // the end of B while A still has cells.
  EXPECT_EQ(rows[35][1], QVariant(QStringLiteral("text 273")));
  EXPECT_EQ(rows[36][1], QVariant(QString())) << "B ends three rows before A";
}

TEST_F(Infeed3XLS, CellsImportAsTheirTexts) {
  TMemoryDataSet table({{"d", F::ftWideString}, {"when", F::ftDate}});
  TInfeed3XLS importer;
  // Both fields read C2, once as text and once as a date. The field d has three cells and when has
  // one, so there are three records and the date is filled in the first.
  PrepareXls(importer, table, {"d=C2-C4", "when=C2"});
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Value(0, "d"), QVariant(QStringLiteral("2024-03-15")));
  EXPECT_EQ(table.Value(0, "when").toDate(), QDate(2024, 3, 15))
      << "read back in the run's formats";
  EXPECT_EQ(table.Value(1, "d"), QVariant(QStringLiteral("42"))) << "a formula's cached result";
  EXPECT_EQ(table.Value(2, "d"), QVariant(QStringLiteral("#N/A")));
}

TEST_F(Infeed3XLS, BadMapsFailBeforeTheFirstRecord) {
  TMemoryDataSet table({{"a", F::ftWideString}});
  TInfeed3XLS importer;
  PrepareXls(importer, table, {"a=[Nowhere]A1"});
  // The sheet name comes back in upper case in the message, although the map spells it Nowhere.
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("Sheet with name NOWHERE is not found in the source file"));
  EXPECT_TRUE(table.Rows.empty());
  // A1-B2 covers two rows and two columns, and a range may run along one of them only. The same
  // importer is used again after the failed run, so an error must not keep it from taking a new
  // map.
  importer.SetMap({"a=A1-B2"});
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }),
            QStringLiteral("Range A1-B2 is fail. It must be COL or ROW"));
  // An empty map: the import's own check refuses the run, and nothing is written.
  importer.SetMap({});
  EXPECT_EQ(ErrorOf([&] { importer.Execute(); }), QStringLiteral("Map is empty"));
  EXPECT_TRUE(table.Rows.empty());

  // The skip settings are saved by one importer and loaded by a new one, so the values 2 and 3 can
  // only have come through the file.
  importer.SetSkipFirstCols(2);
  importer.SetSkipFirstRows(3);
  const QString config = FDir.filePath(QStringLiteral("xls.ini"));
  importer.SaveConfiguration(config);
  TInfeed3XLS back;
  back.LoadConfiguration(config);
  EXPECT_EQ(back.SkipFirstCols(), 2);
  EXPECT_EQ(back.SkipFirstRows(), 3);
  EXPECT_TRUE(ReadFile(config).contains(QStringLiteral("[XLS_OPTIONS]")));
}

// A workbook LibreOffice wrote imports with the values it holds.
TEST_F(Infeed3XLS, AWorkbookOfLibreOfficeImports) {
  const QString fods = Write(QStringLiteral("in.fods"), R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Orders">
<table:table-row>
<table:table-cell office:value-type="string"><text:p>id</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>name</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>amount</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Grüße, "quoted"</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="12.5"><text:p>12.5</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Ж</text:p></table:table-cell>
<table:table-cell table:formula="of:=[.C2]*2" office:value-type="float" office:value="25"><text:p>25</text:p></table:table-cell>
</table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)");
  // A profile directory of its own keeps the conversion apart from the settings of the user and
  // from an office that is already running.
  QTemporaryDir profile;
  QProcess soffice;
  soffice.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
       QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"), FDir.path(), fods});
  // False after two minutes, and also when soffice cannot be started, so a machine without
  // LibreOffice fails this test rather than skipping it.
  ASSERT_TRUE(soffice.waitForFinished(120000));
  ASSERT_EQ(soffice.exitCode(), 0);
  TMemoryDataSet table({{"id", F::ftInteger}, {"name", F::ftWideString}, {"amount", F::ftFloat}});
  TInfeed3XLS importer;
  importer.SetDataSet(&table);
  importer.SetFileName(FDir.filePath(QStringLiteral("in.xls")));
  // The same sheet is named in three ways: by its name, by its name in another case, and as [:1]
  // by its position, counted from 1. All ranges start in row 2 to leave out the captions.
  importer.SetMap(
      {"id=[Orders]A2-COLFINISH", "name=[orders]B2-COLFINISH", "amount=[:1]C2-COLFINISH"});
  importer.SetAddType(TInfeedAddType::Append);
  importer.Formats().SetDecimalSeparator(QLatin1Char('.'));
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Value(0, "id"), QVariant(qint64(1)));
  EXPECT_EQ(table.Value(0, "name"), QVariant(QStringLiteral("Grüße, \"quoted\"")));
  EXPECT_EQ(table.Value(0, "amount").toDouble(), 12.5);
  EXPECT_EQ(table.Value(1, "name"), QVariant(QStringLiteral("Ж")));
  EXPECT_EQ(table.Value(1, "amount").toDouble(), 25) << "the formula's cached result";
  EXPECT_FALSE(importer.HasErrors());
}

} // namespace
