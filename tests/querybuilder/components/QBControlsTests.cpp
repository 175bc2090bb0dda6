// The builder's small controls and dialogs and the polyline hit test.

#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBDialogs.h"
#include "querybuilder/core/QBUtils.h"

#include <gtest/gtest.h>

TEST(QBHitTestPolyline, SegmentsAndBends) {
  // A segment needs two points, so one point or none gives -1 even when the pointer is exactly on
  // it.
  EXPECT_EQ(HitTestPolyline({QPoint(5, 5)}, QPoint(5, 5), 4), -1);
  EXPECT_EQ(HitTestPolyline({}, QPoint(0, 0), 4), -1);
  // The last segment runs along x + y = 150. (70, 83) sums to 153 and lies 3 off; (70, 86) sums to
  // 156 and lies 6 off, a miss with tolerance 4 but a hit with 6, so the limit itself counts.
  const QList<QPoint> line = {QPoint(0, 0), QPoint(100, 0), QPoint(100, 50), QPoint(40, 110)};
  const struct {
    QPoint P;
    int Tolerance, Segment;
  } cases[] = {
      {{50, 3}, 4, 0},   // across a horizontal segment
      {{50, 5}, 4, -1},  // too far
      {{100, 0}, 4, 0},  // on the bend: the earlier segment
      {{103, 25}, 4, 1}, // across the upright one
      {{70, 83}, 4, 2},  // near the oblique one (Manhattan 3)
      {{70, 86}, 4, -1}, // Manhattan 6
      {{70, 86}, 6, 2},  {{150, 25}, 4, -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(HitTestPolyline(line, c.P, c.Tolerance), c.Segment) << c.P.x() << "," << c.P.y();
}

TEST(QBPopupMenu, SeparatorsBeginGroups) {
  TQBPopupMenu menu;
  // A separator adds no item of its own; it only marks the next item as the start of a group, and
  // two in a row act as one.
  menu.Add(QStringLiteral("-"), 0, false, nullptr);
  menu.Add(QStringLiteral("-"), 0, false, nullptr);
  menu.Add(QStringLiteral("Delete"), 1, false, nullptr);
  ASSERT_EQ(menu.GetItemCount(), 1);
  EXPECT_TRUE(menu.BeginsGroup(0));
  menu.Add(QStringLiteral("Rename"), 2, true, nullptr);
  EXPECT_FALSE(menu.BeginsGroup(1));
  EXPECT_TRUE(menu.Item(1)->isChecked());
  // This separator is still waiting for an item when Clear runs, and Clear must drop it, or
  // "Again" would begin a group.
  menu.Add(QStringLiteral("-"), 0, false, nullptr);
  menu.Clear();
  menu.Add(QStringLiteral("Again"), 0, false, nullptr);
  EXPECT_EQ(menu.GetItemCount(), 1);
  EXPECT_FALSE(menu.BeginsGroup(0));
}

TEST(QBDialogs, DefaultAndEscapeAnswers) {
  const struct {
    TMsgDlgButtons Buttons;
    int Default, Escape;
  } cases[] = {
      {mbOKCancel, mrOk, mrCancel},     {mbYesNo, mrYes, mrNo},
      {mbYesNoCancel, mrYes, mrCancel}, {mbAbortRetryIgnore, mrRetry, mrNone},
      {mbOKButton, mrOk, mrOk},
  };
  for (const auto &c : cases) {
    const TMessageFormModel m = QBMessageModel(QStringLiteral("?"), mtConfirmation, c.Buttons);
    EXPECT_EQ(m.DefaultResult(), c.Default) << c.Buttons;
    EXPECT_EQ(m.CancelResult(), c.Escape) << c.Buttons;
  }
  const TMessageFormModel m = QBMessageModel(QStringLiteral("?"), mtWarning, mbAbortRetryIgnore);
  ASSERT_EQ(m.Buttons.size(), 3);
  EXPECT_EQ(m.Buttons[1].Caption, QStringLiteral("&Repeat"));
  EXPECT_EQ(m.Buttons[2].Caption, QStringLiteral("S&kip"));
}

TEST(QBDialogs, ShowHookAndAnswer) {
  int shown = 0;
  QBShowDialogHook() = [&](QDialog *) { ++shown; };
  SetDialogRunHook([](QDialog *d) {
    // Queued, so the hook returns first and the dialog is answered later from the event loop.
    QMetaObject::invokeMethod(
        d, [d] { d->done(mrYes); }, Qt::QueuedConnection);
  });
  EXPECT_TRUE(QBConfirmation(QStringLiteral("Are you sure you want to unlink table?")));
  EXPECT_EQ(shown, 1);
  // Both hooks outlive the test, and the show hook refers to the local counter, so they are reset
  // here.
  SetDialogRunHook(nullptr);
  QBShowDialogHook() = nullptr;
}
