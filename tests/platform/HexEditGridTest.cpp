/*
 * Drives the hex editor's data model directly, and the grid widget on top of it through simulated
 * key presses. Typed digits, deletions and moves change THexEditData, which keeps the bytes, the
 * cursor, the selection and the undo steps; the grid forwards keys to it and paints the result.
 * Two hex digits make one byte and one undo step, so several checks stop between them.
 */
#include "platform/ui/HexEditGrid.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

TEST(HexEditData, OverwriteAndInsertTypingWithOneUndoStepPerByte) {
  THexEditData d;
  // The length is given because the first byte is zero; taken as a C string the literal would be
  // empty.
  d.SetData(QByteArray("\x00\xFF\x10", 3));
  int changes = 0;
  d.OnChange = [&] { ++changes; };
  EXPECT_TRUE(d.TypeHex(QLatin1Char('a')));
  EXPECT_TRUE(d.TypeHex(QLatin1Char('B')));
  EXPECT_EQ(d.Data(), QByteArray("\xAB\xFF\x10", 3));
  EXPECT_EQ(d.Position(), 1);
  EXPECT_FALSE(d.TypeHex(QLatin1Char('g')));
  d.SetInsertMode(true);
  EXPECT_TRUE(d.TypeHex(QLatin1Char('0')));
  EXPECT_TRUE(d.TypeHex(QLatin1Char('1')));
  EXPECT_EQ(d.Data(), QByteArray("\xAB\x01\xFF\x10", 4));
  EXPECT_TRUE(d.Modified());
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(d.IsChanged(1));
  // FF was only moved from index 1 to 2 by the insertion, so it does not count as changed.
  EXPECT_FALSE(d.IsChanged(2));
  d.Undo();
  EXPECT_EQ(d.Data(), QByteArray("\xAB\xFF\x10", 3));
  d.Undo();
  EXPECT_EQ(d.Data(), QByteArray("\x00\xFF\x10", 3));
  EXPECT_FALSE(d.CanUndo());
}

TEST(HexEditData, CharacterColumnSelectionAndReadOnly) {
  THexEditData d;
  d.SetData(QByteArray("abcdef"));
  d.SetInCharField(true);
  d.MoveTo(6);
  EXPECT_TRUE(d.TypeChar(QLatin1Char('g'))); // past the end appends
  EXPECT_FALSE(d.TypeChar(QChar(0x4e2d)));   // one byte a character
  d.Select(1, 3);
  // The end is exclusive: bytes 1 and 2 go, which turns abcdefg into adefg.
  EXPECT_EQ(d.SelCount(), 2);
  d.DeleteSelection();
  EXPECT_EQ(d.Data(), QByteArray("adefg"));
  d.SetReadOnlyView(true);
  EXPECT_FALSE(d.TypeChar(QLatin1Char('x')));
  d.Select(0, 2);
  d.DeleteSelection();
  EXPECT_EQ(d.Data(), QByteArray("adefg"));
  // A row holds 16 bytes, so row 1 starts at hex 10, even though the data ends in row 0.
  EXPECT_EQ(d.OffsetText(1), QStringLiteral("00000010:"));
  d.SetData(QByteArray("A\x01\xFF", 3));
  EXPECT_EQ(d.HexText(0), QStringLiteral("41 01 FF"));
  EXPECT_EQ(d.CharText(0), QStringLiteral("A.\u00ff"));
}

TEST(HexEditData, FilesReadAndWriteExactBytes) {
  QTemporaryDir dir;
  THexEditData d;
  QByteArray bytes;
  for (int i = 0; i < 256; ++i)
    bytes.append(char(i));
  d.SetData(bytes);
  const QString file = dir.filePath(QStringLiteral("b.bin"));
  d.SaveToFile(file);
  THexEditData e;
  e.LoadFromFile(file);
  EXPECT_EQ(e.Data(), bytes);
  EXPECT_THROW(e.LoadFromFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);
}

TEST(HexEditGrid, PaintsOnlyTheRowsInViewAndTakesKeys) {
  THexEditGrid grid;
  grid.resize(700, 200);
  grid.Data().SetData(QByteArray(1 << 20, 'x'));
  grid.DataReset();
  grid.show();
  // Rendering into a pixmap forces a paint at once, so the count below is set without an event
  // loop; a megabyte at 16 bytes a row would be 65536 rows.
  grid.grab();
  EXPECT_GT(grid.PaintedRows(), 0);
  EXPECT_LT(grid.PaintedRows(), 20);
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Insert);
  EXPECT_TRUE(grid.Data().InsertMode());
  QTest::keyClicks(&grid, QStringLiteral("7f"));
  EXPECT_EQ(grid.Data().DataSize(), (1 << 20) + 1);
  EXPECT_EQ(grid.Data().Data().at(0), char(0x7F));
  QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(grid.Data().DataSize(), 1 << 20);
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid.Data().Position(), 1 << 20);
}

TEST(HexEditData, DeleteBetweenTheTwoDigitsStartsANewByteInsideTheData) {
  // Keys: a hex digit, or "." for Delete.
  struct Case {
    QByteArray data;
    int start;
    bool insert;
    const char *keys;
    QByteArray expected;
    int position;
  } cases[] = {
      {QByteArray("\x11\x22", 2), 2, false, "4.2", QByteArray("\x11\x22\x20", 3), 2},
      {QByteArray("\x11\x22", 2), 2, false, "4.25", QByteArray("\x11\x22\x25", 3), 3},
      {QByteArray("\x11\x22", 2), 0, false, "4.2", QByteArray("\x22", 1), 0},
      {QByteArray("\x11", 1), 1, true, "4.2", QByteArray("\x11\x20", 2), 1},
      {QByteArray(), 0, false, "4.4.4.", QByteArray(), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    THexEditData d;
    d.SetData(c.data);
    d.SetInsertMode(c.insert);
    d.MoveTo(c.start);
    // In the first case 4 appends 40 at the end, Delete removes that half-typed byte, and 2 then
    // appends 20 with the cursor still on it.
    for (const char *k = c.keys; *k; ++k) {
      if (*k == '.')
        d.DeleteForward();
      else
        EXPECT_TRUE(d.TypeHex(QLatin1Char(*k)));
      EXPECT_LE(d.Position(), d.DataSize());
    }
    EXPECT_EQ(d.Data().toHex(), c.expected.toHex());
    EXPECT_EQ(d.Position(), c.position);
    while (d.CanUndo())
      d.Undo();
    EXPECT_EQ(d.Data().toHex(), c.data.toHex());
  }
}
