/*
 * Feeds hand-made BIFF streams to TxlsFile and checks the cells, the errors and the shape it
 * reports. The helpers build records, which Globals and GapSheet put together into a workbook part
 * and a sheet part; a stream is the one followed by the other. The same bytes are read in three
 * ways that have to agree: whole with LoadStream, as a mere shape with LoadStreamShape, and row by
 * row with TxlsRowReader over either of them. One test reads a workbook that LibreOffice converts,
 * for which soffice has to be installed.
 */
#include "importlib/xls/Infeed3XLSFile.h"

#include "platform/office/CompoundFile.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

using namespace Infeed3Xls;

namespace {

QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray U32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray Rec(quint16 id, const QByteArray &data) {
  return U16(id) + U16(quint16(data.size())) + data;
}
QByteArray Bof(quint16 type) {
  return Rec(0x0809, U16(0x0600) + U16(type) + QByteArray(12, '\0'));
}
QByteArray Eof() {
  return Rec(0x000A, QByteArray());
}
QByteArray Cell(quint16 row, quint16 col, quint16 xf) {
  return U16(row) + U16(col) + U16(xf);
}
QByteArray Number(quint16 row, quint16 col, double v, quint16 xf = 0) {
  QByteArray d(8, '\0');
  std::memcpy(d.data(), &v, 8);
  return Rec(0x0203, Cell(row, col, xf) + d);
}
// A string with a 16-bit length, a zero byte for one byte per character, and the characters. Only
// text of one-byte characters can be written this way.
QByteArray Str8(const QByteArray &s) {
  return U16(quint16(s.size())) + QByteArray("\x00", 1) + s;
}
// The sheet's name has a length of one byte, unlike the two bytes of Str8, so Str8 cannot be used
// for it.
QByteArray BoundSheet(const QByteArray &name) {
  return Rec(0x0085,
             U32(0) + U16(0) + QByteArray(1, char(name.size())) + QByteArray("\x00", 1) + name);
}

// Globals with the given FORMAT records and XFs, one sheet name, and the SST.
QByteArray Globals(const QByteArray &extra = QByteArray()) {
  QByteArray g = Bof(0x0005) + extra;
  // Sixteen XF records, of which only the last, index 15, has the date format 14. Cells with xf 0
  // read as numbers, cells with xf 15 as dates.
  for (int i = 0; i < 16; ++i)
    g += Rec(0x00E0, U16(0) + U16(i == 15 ? 14 : 0) + QByteArray(16, '\0'));
  g += BoundSheet("Data");
  // The two counts are followed by the shared strings; a LABELSST cell names them by position, 0
  // for "one" and 1 for "two".
  g += Rec(0x00FC, U32(2) + U32(2) + Str8("one") + Str8("two"));
  return g + Eof();
}

// Row 3 is left out on purpose, and the cells of column 5 come after row 6 has been written. The
// sheet thus has a hole in its rows and also gives its rows out of order, which the tests below
// count on.
QByteArray GapSheet() {
  QByteArray s = Bof(0x0010);
  for (int row : {0, 1, 2, 4, 5, 6}) {
    s += Number(quint16(row), 0, row);
    // The string index alternates with the row, so even rows hold "one" and row 5 holds "two".
    s += Rec(0x00FD, Cell(quint16(row), 2, 0) + U32(row % 2));
  }
  // MULRK over columns 3 and 4 of row 6: 50 and 123.45.
  s += Rec(0x00BD, U16(6) + U16(3) + U16(0) + U32((50u << 2) | 2) + U16(0) +
                       U32((12345u << 2) | 3) + U16(4));
  s += Number(1, 5, 36526, 15);                                // XF 15: format 14, a date
  s += Rec(0x0205, Cell(2, 5, 0) + QByteArray("\x07\x01", 2)); // #DIV/0!
  s += Rec(0x0205, Cell(4, 5, 0) + QByteArray("\x01\x00", 2)); // true
  return s + Eof();
}

TEST(XlsReadWorkbook, RowsWithAGapAndEveryKindOfCell) {
  TxlsFile file;
  file.LoadStream(Globals() + GapSheet());
  ASSERT_TRUE(file.Loaded());
  ASSERT_EQ(file.SheetCount(), 1);
  const TxlsWorkSheet &sheet = file.Sheet(0);
  EXPECT_EQ(sheet.Name, QStringLiteral("Data"));
  // The count reaches to the highest row used, row 6, and so includes the empty row 3.
  EXPECT_EQ(sheet.RowCount(), 7);
  EXPECT_TRUE(sheet.RowCells(3).empty());
  // A place without a cell gives a null pointer, so callers have to test for it before they read a
  // value.
  EXPECT_EQ(sheet.GetCells(3, 0), nullptr);
  EXPECT_EQ(sheet.GetCells(5, 0)->AsFloat(), 5);
  EXPECT_EQ(sheet.GetCells(5, 2)->AsString(), QStringLiteral("two"));
  EXPECT_EQ(sheet.GetCells(6, 3)->AsFloat(), 50);
  // The low two bits of an RK value say how to read the rest: 2 marks an integer and 1 a value in
  // hundredths. 12345 with both bits set is 12345 / 100 = 123.45, while 50 with the integer bit
  // alone stays 50.
  EXPECT_DOUBLE_EQ(sheet.GetCells(6, 4)->AsFloat(), 123.45);
  TbiffCell *date = sheet.GetCells(1, 5);
  EXPECT_EQ(date->CellType(), bctDateTime);
  EXPECT_TRUE(date->IsDateOnly());
  // The date value counts days from 1899-12-30, and 36526 days later is 2000-01-01.
  EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(date->AsDateTime())), QDate(2000, 1, 1));
  EXPECT_EQ(sheet.GetCells(2, 5)->AsString(), QStringLiteral("#DIV/0!"));
  EXPECT_EQ(sheet.GetCells(4, 5)->AsString(), QStringLiteral("true"));
  EXPECT_EQ(sheet.GetCells(0, 0)->CellType(), bctNumeric);
  // Reading a text cell as a number has to throw. The message names the cell the way a sheet does:
  // row 0, column 2 is C1.
  try {
    sheet.GetCells(0, 2)->AsFloat();
    FAIL();
  } catch (const ExlsFileError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot access cell 'C1' as type Float"));
  }
  // A sheet is 65536 rows by 256 columns. An index past these limits throws, while the last valid
  // place, 65535 and 255, is merely empty.
  EXPECT_THROW(sheet.GetCells(65536, 0), ExlsFileError);
  EXPECT_THROW(sheet.GetCells(0, 256), ExlsFileError);
  EXPECT_EQ(sheet.GetCells(65535, 255), nullptr);
}

TEST(XlsReadWorkbook, CompoundFormAndPlainStreamLoadAlikeAndOthersAreRefused) {
  QTemporaryDir dir;
  const QByteArray stream = Globals() + GapSheet();
  // Wraps the stream in a compound file under the given stream name. The writer is closed before
  // the path is returned, so that the file is complete when it is loaded.
  auto write = [&](const QString &name, const QString &streamName) {
    TCompoundFileWriter w(dir.filePath(name));
    w.CreateStream(streamName)->WriteBuffer(stream);
    w.Close();
    return dir.filePath(name);
  };
  TxlsFile compound;
  compound.FileName = write(QStringLiteral("a.xls"), QStringLiteral("Workbook"));
  compound.Load();
  TxlsFile plain;
  {
    // The inner block ends the QFile, which writes out its buffer and closes the file before Load
    // opens it.
    QFile f(dir.filePath(QStringLiteral("plain.xls")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stream);
  }
  plain.FileName = dir.filePath(QStringLiteral("plain.xls"));
  plain.Load();
  EXPECT_EQ(plain.Sheet(0).RowCount(), compound.Sheet(0).RowCount());
  EXPECT_EQ(plain.Sheet(0).GetCells(6, 4)->AsString(),
            compound.Sheet(0).GetCells(6, 4)->AsString());

  // The bytes are the same as in a.xls; only the name of the stream differs, and Book instead of
  // Workbook is enough to be refused.
  TxlsFile book;
  book.FileName = write(QStringLiteral("b.xls"), QStringLiteral("Book"));
  try {
    book.Load();
    FAIL();
  } catch (const ExlsFileError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("File %1 is not an Excel Workbook").arg(book.FileName));
  }
  EXPECT_FALSE(book.Loaded());
  // A load without a file name and a load of a missing file both end in the reader's own exception
  // type.
  TxlsFile none;
  EXPECT_THROW(none.Load(), ExlsFileError);
  none.FileName = dir.filePath(QStringLiteral("missing.xls"));
  EXPECT_THROW(none.Load(), ExlsFileError);

  // Most of these start from good globals and spoil one thing in the sheet, so that the failure
  // comes from that one defect. The closing EOF record is four bytes long: cutting 3 bytes leaves
  // it incomplete, chopping 4 removes it and leaves the sheet open. A STRING belongs to a formula
  // directly before it, and so it is refused after a number.
  const struct {
    const char *label;
    QByteArray stream;
  } broken[] = {
      {"cut inside a record", stream.left(stream.size() - 3)},
      {"no EOF of the sheet", Globals() + GapSheet().chopped(4)},
      {"STRING after a number",
       Globals() + Bof(0x0010) + Number(0, 0, 1) + Rec(0x0207, Str8("x")) + Eof()},
      {"LABELSST past the strings",
       Globals() + Bof(0x0010) + Rec(0x00FD, Cell(0, 0, 0) + U32(9)) + Eof()},
      {"a short cell", Globals() + Bof(0x0010) + Rec(0x0203, U16(0)) + Eof()},
      {"an unknown top-level record", Globals() + Rec(0x0031, QByteArray(4, '\0'))},
      // The formula is gone: its text has no cell to go to.
      {"STRING after the cell that replaced its formula",
       Globals() + Bof(0x0010) +
           Rec(0x0006, Cell(0, 0, 0) + QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + U16(0) +
                           U32(0) + U16(0)) +
           Number(0, 0, 1) + Rec(0x04BC, QByteArray(10, '\0')) + Rec(0x0207, Str8("x")) + Eof()},
      {"a NUMBER without its value",
       Globals() + Bof(0x0010) + Rec(0x0203, Cell(0, 0, 0) + U32(1)) + Eof()},
      {"an RK without its value",
       Globals() + Bof(0x0010) + Rec(0x027E, Cell(0, 0, 0) + U16(1)) + Eof()},
      {"a LABELSST without its index",
       Globals() + Bof(0x0010) + Rec(0x00FD, Cell(0, 0, 0)) + Eof()},
      {"a short MULRK", Globals() + Bof(0x0010) + Rec(0x00BD, U32(0)) + Eof()},
      {"a short BLANK", Globals() + Bof(0x0010) + Rec(0x0201, U32(0)) + Eof()},
      {"a NUMBER with a CONTINUE, then a STRING", Globals() + Bof(0x0010) + Number(0, 0, 1) +
                                                      Rec(0x003C, U16(0)) + Rec(0x0207, Str8("x")) +
                                                      Eof()},
  };
  for (const auto &b : broken) {
    TxlsFile f;
    EXPECT_THROW(f.LoadStream(b.stream), Exception) << b.label;
    EXPECT_FALSE(f.Loaded()) << b.label;
    // The shape alone is refused with the same words.
    auto message = [&](bool shapeOnly) {
      TxlsFile file;
      try {
        shapeOnly ? file.LoadStreamShape(b.stream) : file.LoadStream(b.stream);
      } catch (const Exception &e) {
        EXPECT_FALSE(file.Loaded()) << b.label;
        return e.Message();
      }
      return QStringLiteral("loaded");
    };
    // Without this check the comparison below would also hold if both ways of loading wrongly
    // succeeded.
    EXPECT_NE(message(false), QStringLiteral("loaded")) << b.label;
    EXPECT_EQ(message(true), message(false)) << b.label;
  }
}

// What a sheet's cells read as: one line per row with cells, each cell's
// column, kind and text.
QString CellLine(int row, const std::vector<std::unique_ptr<TbiffCell>> &cells) {
  QString line = QString::number(row) + u':';
  for (const auto &cell : cells) {
    EXPECT_EQ(cell->Row(), row);
    // The cell's text is put in last, so a percent sign with a digit in it is not taken for a
    // place to fill.
    line += QStringLiteral(" %1/%2=%3")
                .arg(cell->Col())
                .arg(int(cell->CellType()))
                .arg(cell->AsString());
  }
  return line;
}

// Rows without cells are left out because the row reader passes over them too; otherwise the two
// lists could not be equal.
QStringList SheetRows(const TxlsWorkSheet &sheet) {
  QStringList rows;
  for (int r = 0; r < sheet.RowCount(); ++r)
    if (!sheet.RowCells(r).empty())
      rows << CellLine(r, sheet.RowCells(r));
  return rows;
}

QStringList ReaderRows(const TxlsFile &file, int sheet) {
  QStringList rows;
  TxlsRowReader reader(file, sheet);
  while (reader.Next())
    rows << CellLine(reader.Row(), reader.Cells());
  // A call after the end has to return false again and not start over or throw.
  EXPECT_FALSE(reader.Next()) << "and stays at the end";
  return rows;
}

// Where a sheet's rows and columns have cells.
QString ShapeOf(const TxlsWorkSheet &sheet) {
  QString s = QStringLiteral("%1x%2").arg(sheet.RowCount()).arg(sheet.ColCount());
  for (int r = -1; r <= sheet.RowCount(); ++r)
    s += QStringLiteral(" r%1:%2-%3").arg(r).arg(sheet.FirstCol(r)).arg(sheet.LastCol(r));
  for (int c = -1; c <= sheet.ColCount(); ++c)
    s += QStringLiteral(" c%1:%2-%3").arg(c).arg(sheet.FirstRow(c)).arg(sheet.LastRow(c));
  return s;
}

// The shape read alone and the rows read as the records come are those of
// the whole read, whatever order the file gives the cells in.
TEST(XlsReadWorkbook, RowsReadAsTheyComeAreTheCellsOfTheWholeRead) {
  // The result bytes end in FF FF, which says that the formula's result is a text and follows in a
  // STRING record.
  QByteArray textResult =
      Cell(2, 1, 0) + QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + U16(0) + U32(0) + U16(0);
  // A chart embedded in a sheet has a BOF and an EOF of its own. That EOF must not be taken for
  // the end of the sheet around it.
  QByteArray chart = Bof(0x0020) + Rec(0x1001, QByteArray(2, '\0')) + Eof();
  QByteArray chartSheet =
      Rec(0x0850, QByteArray(4, '\0')) + Rec(0x1001, QByteArray(2, '\0')) + Eof();
  // Rows 0, 2 and 7 hold cells. The chart stands in the middle of row 2, with the blank cell in
  // column 4 after it, so a reader that gives the row out at the chart would lose that cell.
  QByteArray ordered = Bof(0x0010) + Number(0, 0, 1) + Rec(0x00FD, Cell(0, 3, 0) + U32(1)) +
                       Number(2, 0, 25) + Rec(0x0006, textResult) + Rec(0x0207, Str8("text")) +
                       chart + Rec(0x0201, Cell(2, 4, 0)) + Number(7, 2, 36526, 15) + Eof();
  const struct {
    const char *label;
    QByteArray stream;
    // Whether the first sheet's rows never go back. Columns out of order within one row do not
    // matter, which is why that case still expects true.
    bool inRowOrder;
  } books[] = {
      {"a gap, MULRK, a date, an error and a boolean", Globals() + GapSheet(), false},
      {"in row order, with a text result, an embedded chart and a blank", Globals() + ordered,
       true},
      {"rows out of order",
       Globals() + Bof(0x0010) + Number(3, 0, 3) + Number(1, 1, 1) + Number(3, 2, 5) +
           Number(0, 0, 7) + Eof(),
       false},
      {"columns out of order and a later cell of the same place",
       Globals() + Bof(0x0010) + Number(0, 4, 1) + Number(0, 1, 2) + Number(0, 4, 3) +
           Rec(0x00FD, Cell(1, 0, 0) + U32(0)) + Eof(),
       true},
      {"a chart sheet between two sheets", Globals() + ordered + chartSheet + ordered, true},
      {"an empty sheet", Globals() + Bof(0x0010) + Eof(), true},
  };
  for (const auto &b : books) {
    TxlsFile whole, shape;
    whole.LoadStream(b.stream);
    shape.LoadStreamShape(b.stream);
    ASSERT_TRUE(shape.Loaded()) << b.label;
    ASSERT_EQ(shape.SheetCount(), whole.SheetCount()) << b.label;
    for (int s = 0; s < whole.SheetCount(); ++s) {
      const TxlsWorkSheet &w = whole.Sheet(s);
      const TxlsWorkSheet &h = shape.Sheet(s);
      // The shape has to be the same although no cells are kept: HoldsCells is false, and every
      // place in the sheet's bounds answers with an empty row or a null pointer.
      EXPECT_EQ(ShapeOf(h), ShapeOf(w)) << b.label << ", sheet " << s;
      EXPECT_FALSE(h.HoldsCells()) << b.label;
      EXPECT_TRUE(w.HoldsCells()) << b.label;
      for (int r = 0; r < h.RowCount(); ++r) {
        EXPECT_TRUE(h.RowCells(r).empty()) << b.label;
        for (int c = 0; c < h.ColCount(); ++c)
          EXPECT_EQ(h.GetCells(r, c), nullptr) << b.label;
      }
      const QStringList rows = SheetRows(w);
      // The row reader has to work on a file that was loaded as a shape only, and give the same
      // rows on one that was read whole, including files whose rows are out of order.
      EXPECT_EQ(ReaderRows(shape, s), rows) << b.label << ", sheet " << s;
      EXPECT_EQ(ReaderRows(whole, s), rows) << b.label << ", sheet " << s;
    }
    EXPECT_EQ(whole.Sheet(0).InRowOrder(), b.inRowOrder) << b.label;
  }
  // What the rows hold, once in full.
  TxlsFile file;
  file.LoadStreamShape(Globals() + ordered);
  const QStringList rows = ReaderRows(file, 0);
  ASSERT_EQ(rows.size(), 3);
  // Here 0/2=1 is the number 1 in column 0, and 3/0=two the shared string with index 1 in column
  // 3. In the next row the blank cell still counts as a cell, with an empty text.
  EXPECT_EQ(rows[0], QStringLiteral("0: 0/2=1 3/0=two"));
  EXPECT_EQ(rows[1], QStringLiteral("2: 0/2=25 1/4=text 4/4="));
  EXPECT_TRUE(rows[2].startsWith(QStringLiteral("7: 2/3="))) << "a date";
  // "7: 2/3=" is seven characters long, so a longer line proves that the date has some text,
  // without tying the test to a date format.
  EXPECT_GT(rows[2].size(), 7);
}

TEST(XlsReadWorkbook, FormatIndexesAreRemappedAndSharedFormulasExpanded) {
  // The file brings its own FORMAT records, and the XF below refers to number 164, the date
  // format. What is stored for the XF is the remapped index 57, and the cell of column 2 has to
  // read as a date through it.
  QByteArray formats;
  for (quint16 id : {5, 6, 7, 8, 42, 41, 44, 43, 164})
    formats += Rec(0x041E, U16(id) + Str8(id == 164 ? "yyyy-mm-dd" : "0.00"));
  QByteArray g = Bof(0x0005) + formats;
  g += Rec(0x00E0, U16(0) + U16(164) + QByteArray(16, '\0'));
  g += BoundSheet("S") + Eof();
  TxlsFile file;
  // A shared formula for A300:A301 whose token refers one row up (a relative
  // row offset of -1 in a refN token), and a formula with a string result.
  QByteArray s = Bof(0x0010);
  // The formula's five token bytes are a 01 followed by row 299 and column 0, which point to the
  // shared formula and are not the formula itself. The SHRFMLA record that comes next supplies the
  // real tokens.
  QByteArray exp = Cell(299, 0, 0) + QByteArray(8, '\0') + U16(0) + U32(0) + U16(5) +
                   QByteArray("\x01", 1) + U16(299) + U16(0);
  s += Rec(0x0006, exp);
  s += Rec(0x04BC, U16(299) + U16(300) + QByteArray("\x00\x00", 2) + U16(0) + U16(5) +
                       QByteArray("\x2C", 1) + U16(0xFFFF) + U16(0xC000));
  QByteArray stringResult =
      Cell(0, 1, 0) + QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + U16(0) + U32(0) + U16(0);
  s += Rec(0x0006, stringResult) + Rec(0x0207, Str8("text result"));
  s += Number(0, 2, 45000, 0) + Eof();
  file.LoadStream(g + s);
  EXPECT_EQ(file.Globals().XFFormatIndexes.at(0), 57);
  EXPECT_EQ(file.Sheet(0).GetCells(0, 2)->CellType(), bctDateTime);
  // The cast relies on the cell at this place being a formula, as only a TbiffFormula has tokens
  // to look at.
  auto *formula = static_cast<TbiffFormula *>(file.Sheet(0).GetCells(299, 0));
  const QByteArray tokens = formula->Tokens();
  ASSERT_EQ(tokens.size(), 5);
  // The relative token 2C has become 24 with a fixed row: 299 plus the offset FFFF, which is -1,
  // gives 298. Rows count from 0 here, so row 299 is the sheet's row 300.
  EXPECT_EQ(quint8(tokens[0]), 0x24);
  EXPECT_EQ(qFromLittleEndian<quint16>(tokens.constData() + 1), 298) << "one row up from row 300";
  EXPECT_EQ(file.Sheet(0).GetCells(0, 1)->AsString(), QStringLiteral("text result"));

  // Only cached results are imported: a formula without its SHRFMLA (an
  // array formula) or with a token not known here keeps its own, and an
  // embedded chart's substream inside a sheet is passed over.
  QByteArray cached = exp;
  const double value = 17;
  std::memcpy(cached.data() + 6, &value, 8);
  QByteArray chart = Bof(0x0020) + Rec(0x1001, QByteArray(2, '\0')) + Eof();
  TxlsFile kept;
  kept.LoadStream(g + Bof(0x0010) + Rec(0x0006, cached) + chart + Number(1, 1, 3) +
                  Rec(0x0006, Cell(400, 0, 0) + cached.mid(6, 8) + U16(0) + U32(0) + U16(5) +
                                  QByteArray("\x01", 1) + U16(400) + U16(0)) +
                  Rec(0x04BC, U16(400) + U16(400) + QByteArray(2, '\0') + U16(0) + U16(1) +
                                  QByteArray("\x02", 1)) +
                  Eof());
  EXPECT_EQ(kept.Sheet(0).GetCells(299, 0)->AsString(), QStringLiteral("17"));
  // This cell comes after the chart in the stream, so it is there only if the chart's EOF did not
  // end the sheet.
  EXPECT_EQ(kept.Sheet(0).GetCells(1, 1)->AsFloat(), 3);
  EXPECT_EQ(static_cast<TbiffFormula *>(kept.Sheet(0).GetCells(400, 0))->Tokens().size(), 5)
      << "token 0x02 is not known: the formula stays as read";
}

// LibreOffice writes the workbook: typed cells, a formula, two sheets.
TEST(XlsReadWorkbook, AWorkbookOfLibreOffice) {
  QTemporaryDir dir;
  // A separate profile keeps the conversion independent of the user's own LibreOffice settings.
  QTemporaryDir profile;
  const QString fods = dir.filePath(QStringLiteral("in.fods"));
  {
    // The file is closed at the end of the block, before soffice reads it.
    QFile f(fods);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Daten">
<table:table-row>
<table:table-cell office:value-type="string"><text:p>Grüße</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="42.5"><text:p>42.5</text:p></table:table-cell>
<table:table-cell table:formula="of:=[.B1]*2" office:value-type="float" office:value="85"><text:p>85</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>line1</text:p><text:p>line2</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="-7"><text:p>-7</text:p></table:table-cell>
</table:table-row>
</table:table>
<table:table table:name="Second"><table:table-row>
<table:table-cell office:value-type="string"><text:p>second sheet</text:p></table:table-cell>
</table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
)");
  }
  QProcess soffice;
  soffice.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
       QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"), dir.path(), fods});
  ASSERT_TRUE(soffice.waitForFinished(120000));
  ASSERT_EQ(soffice.exitCode(), 0);
  TxlsFile file;
  file.FileName = dir.filePath(QStringLiteral("in.xls"));
  file.Load();
  ASSERT_EQ(file.SheetCount(), 2);
  // The sheet is called Second, so the search by name takes no notice of case.
  EXPECT_EQ(file.IndexOfName(QStringLiteral("second")), 1);
  const TxlsWorkSheet &s = file.Sheet(0);
  EXPECT_EQ(s.Name, QStringLiteral("Daten"));
  EXPECT_EQ(s.GetCells(0, 0)->AsString(), QStringLiteral("Grüße"));
  EXPECT_DOUBLE_EQ(s.GetCells(0, 1)->AsFloat(), 42.5);
  EXPECT_TRUE(s.GetCells(0, 2)->IsFormula());
  // The formula cell gives its cached value, 42.5 * 2 = 85.
  EXPECT_EQ(s.GetCells(0, 2)->AsVariant().toDouble(), 85);
  // The two paragraphs of the cell arrive as one text joined by a line feed.
  EXPECT_EQ(s.GetCells(1, 0)->AsString(), QStringLiteral("line1\nline2"));
  EXPECT_EQ(s.GetCells(1, 1)->AsFloat(), -7);
  EXPECT_EQ(file.Sheet(1).GetCells(0, 0)->AsString(), QStringLiteral("second sheet"));
}

} // namespace
