/*
 * Covers the parsing of edit masks, written as mask, save-literals flag and blank character
 * between semicolons, and the edit field that applies them to typed keys. Typing fills the places
 * in turn, jumps over literals and drops characters that do not fit.
 */
#include "platform/ui/MaskSpinEdit.h"

#include <gtest/gtest.h>

#include <QTest>

TEST(EditMask, PlacesLiteralsBlanksAndCompleteness) {
  const TEditMask mask(QStringLiteral("!#000:00:00.000;1;0"));
  // The leading ! takes no place: 4 + 1 + 2 + 1 + 2 + 1 + 3 makes 14.
  EXPECT_EQ(mask.Length(), 14);
  EXPECT_EQ(mask.BlankChar(), QLatin1Char('0'));
  EXPECT_TRUE(mask.SaveLiterals());
  EXPECT_EQ(mask.EmptyText(), QStringLiteral("0000:00:00.000"));
  EXPECT_TRUE(mask.CharFits(0, QLatin1Char('-')));
  EXPECT_FALSE(mask.CharFits(1, QLatin1Char('-')));
  EXPECT_TRUE(mask.IsLiteral(4));
  EXPECT_EQ(mask.NextEditPlace(4), 5);
  EXPECT_EQ(mask.PriorEditPlace(5), 3);
  const TEditMask date(QStringLiteral("!0000\\-00\\-00;1;_"));
  EXPECT_EQ(date.EmptyText(), QStringLiteral("____-__-__"));
  EXPECT_FALSE(date.IsComplete(QStringLiteral("2020-0_-01")));
  EXPECT_TRUE(date.IsComplete(QStringLiteral("2020-05-01")));
  EXPECT_EQ(TEditMask(QStringLiteral("00 cc;1; ")).BlankChar(), QLatin1Char(' '));
}

TEST(MaskSpinEdit, TypesOverPlacesSkipsLiteralsAndSpins) {
  TMaskSpinEdit edit;
  edit.SetEditMask(TEditMask(QStringLiteral("00/00;1;_")));
  int spins = 0;
  edit.OnSpin = [&](bool forward, bool fast) { spins += (forward ? 1 : -1) * (fast ? 10 : 1); };
  edit.show();
  edit.setFocus();
  edit.setCursorPosition(0);
  QTest::keyClicks(&edit, QStringLiteral("12a3"));
  EXPECT_EQ(edit.text(), QStringLiteral("12/3_"));
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), QStringLiteral("12/__"));
  QTest::keyClick(&edit, Qt::Key_Up);
  QTest::keyClick(&edit, Qt::Key_PageDown);
  // Up adds 1 and Page Down, a fast backward spin, subtracts 10.
  EXPECT_EQ(spins, -9);
  edit.setReadOnly(true);
  EXPECT_FALSE(edit.TypeChar(QLatin1Char('5')));
}
