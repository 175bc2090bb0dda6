/*
 * Checks how destination fields are paired with source fields, first on the bare state object and
 * then through the frame that displays it. The state tests fill both lists, move the focus and run
 * commands, then compare the resulting rows and the new focus. The frame test clicks the buttons
 * and reads the tree lists instead. A last test derives default data formats from the global
 * format settings, which it changes and puts back.
 */
#include "MainTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/TreeList.h"
#include "tests/support/Screenshots.h"
#include "shell/DataFormatsFm.h"
#include "shell/TripleListFm.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Renders rows for comparison, mapped or not: name d0 with source s0 gives "d0=s0", while d3
// without a source gives plain "d3".
QStringList Names(const QList<TTripleRow> &rows) {
  QStringList names;
  for (const TTripleRow &row : rows)
    names << (row.Source.isEmpty() ? row.Name : row.Name + QLatin1Char('=') + row.Source);
  return names;
}

// Five destinations against three sources, so that pairing by index leaves d3 and d4 over.
const QStringList sFive = {QStringLiteral("d0"), QStringLiteral("d1"), QStringLiteral("d2"),
                           QStringLiteral("d3"), QStringLiteral("d4")};
const QStringList sThree = {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2")};

} // namespace

TEST(TripleListState, AutoFillPairsByIndexAndLeavesTheRest) {
  TTripleListState state;
  // The image indexes of the two sides differ (4 and 9), so a mapped row shows which side its
  // image came from.
  state.FillDestination(sFive, 4);
  state.FillSource(sThree, 9);
  state.AutoFill();
  EXPECT_EQ(Names(state.Map()), (QStringList{"d0=s0", "d1=s1", "d2=s2"}));
  EXPECT_EQ(Names(state.Destination()), (QStringList{"d3", "d4"}));
  EXPECT_EQ(state.Map().at(0).ImageIndex, 9); // the source row's images
  // The home position is the index a field had when the list was filled. It travels with the row
  // into the map, and Remove and Clear use it for the way back.
  EXPECT_EQ(state.Map().at(2).HomePosition, 2);
  EXPECT_EQ(state.FocusedList(), TTripleListState::tlMap);
  EXPECT_EQ(state.Focused(TTripleListState::tlMap), 0);
}

TEST(TripleListState, ClearPutsMappedFieldsAfterTheOthersByHomePosition) {
  TTripleListState state;
  state.FillDestination(sFive, 4);
  state.FillSource(sThree, 9);
  // Map d3, then d1 (the map holds them out of home order).
  state.SetFocused(TTripleListState::tlDestination, 3);
  state.Add();
  // With d3 gone the list is d0, d1, d2, d4, so index 1 is still d1. The source focus has moved on
  // by itself, which pairs d1 with s1.
  state.SetFocused(TTripleListState::tlDestination, 1);
  state.Add();
  EXPECT_EQ(Names(state.Map()), (QStringList{"d3=s0", "d1=s1"}));
  EXPECT_EQ(Names(state.Destination()), (QStringList{"d0", "d2", "d4"}));
  // The unmapped d0, d2, d4 stay in front. The mapped fields follow by home position, d1 (1)
  // before d3 (3), although the map held d3 first.
  state.Clear();
  EXPECT_TRUE(state.Map().isEmpty());
  EXPECT_EQ(Names(state.Destination()), (QStringList{"d0", "d2", "d4", "d1", "d3"}));
  EXPECT_EQ(state.Focused(TTripleListState::tlDestination), 0);
  EXPECT_EQ(state.Focused(TTripleListState::tlSource), 0);
  EXPECT_EQ(state.FocusedList(), TTripleListState::tlDestination);
}

TEST(TripleListState, AddingTheLastFieldFocusesTheMapAndRemovingPutsItHome) {
  TTripleListState state;
  state.FillDestination({QStringLiteral("a"), QStringLiteral("b")}, 4);
  state.FillSource(sThree, 9);
  state.Add(); // a = s0
  // Add moves the source focus to the next row, so a second Add without any SetFocused pairs b
  // with s1.
  EXPECT_EQ(state.Focused(TTripleListState::tlSource), 1);
  EXPECT_EQ(state.FocusedList(), TTripleListState::tlDestination);
  state.Add(); // b = s1, the destination list is empty now
  EXPECT_TRUE(state.Destination().isEmpty());
  EXPECT_EQ(state.FocusedList(), TTripleListState::tlMap);
  EXPECT_EQ(state.Focused(TTripleListState::tlMap), 1);
  EXPECT_FALSE(state.CanAdd());
  state.SetFocused(TTripleListState::tlMap, 1);
  state.Remove(); // b back
  // After b has left, the map holds a single row, so a is found at index 0.
  state.SetFocused(TTripleListState::tlMap, 0);
  state.Remove(); // a goes before b, its home being first
  EXPECT_EQ(Names(state.Destination()), (QStringList{"a", "b"}));
  EXPECT_EQ(state.Focused(TTripleListState::tlDestination), 0);
  EXPECT_EQ(state.FocusedList(), TTripleListState::tlDestination);
  EXPECT_FALSE(state.CanRemove());
  EXPECT_FALSE(state.CanClear());
}

TEST_F(MainWindowEnv, TheTripleListFrameShowsItsStateAndRunsItsCommands) {
  auto *frame = CreateFrame<TfrTripleList>();
  frame->resize(500, 400);
  frame->FillDestination(sFive, 4);
  frame->FillSource(sThree, 9);
  EXPECT_EQ(frame->tlDestination()->Count(), 5);
  EXPECT_TRUE(frame->aAdd()->isEnabled());
  EXPECT_FALSE(frame->aClear()->isEnabled());
  frame->buAutoFill()->click();
  EXPECT_EQ(frame->tlMap()->Count(), 3);
  // The map list has three columns: the destination name, a constant "=" and the source name.
  EXPECT_EQ(frame->tlMap()->Items(1)->Texts(1), QStringLiteral("="));
  EXPECT_EQ(frame->tlMap()->Items(1)->Texts(2), QStringLiteral("s1"));
  EXPECT_EQ(frame->tlDestination()->Count(), 2);
  EXPECT_TRUE(frame->aClear()->isEnabled());
  // A row the user focuses is the one Remove takes.
  frame->tlMap()->SetFocusedNode(frame->tlMap()->Items(2));
  frame->buRemove()->click();
  // The removed row is d2. Its home position 2 lies before those of d3 and d4, so it returns to
  // the top.
  EXPECT_EQ(frame->tlDestination()->Items(0)->Text(), QStringLiteral("d2"));
  frame->show();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(frame, QStringLiteral("TripleList")));
  delete frame;
}

TEST_F(MainWindowEnv, DataFormatDefaultsFollowTheThousandSeparator) {
  // A copy of the global settings, written back at the end so that later tests see them unchanged.
  // The checks in between are EXPECTs, which do not return early and so cannot skip the restore.
  const TFormatSettings saved = FormatSettings;
  auto *frame = CreateFrame<TDataFormatsFrame>();
  for (const auto &[separator, expected] : {std::pair{QChar(','), QStringLiteral("#,###,##0")},
                                            std::pair{QChar('.'), QStringLiteral("#.###.##0")}}) {
    ChangeFormatSettings()->ThousandSeparator = separator;
    ChangeFormatSettings()->ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    ChangeFormatSettings()->ShortTimeFormat = QStringLiteral("HH:mm");
    // Has to follow the changes above, since the defaults are worked out from the current
    // settings. The separator goes into the integer pattern: ',' gives "#,###,##0" and '.' gives
    // "#.###.##0".
    frame->SetDefaults();
    EXPECT_EQ(frame->sIntegerFormat(), expected);
  }
  // The date and time patterns are joined by one space.
  EXPECT_EQ(frame->sDateTimeFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
  EXPECT_EQ(frame->sFloatFormat(), QString());
  EXPECT_EQ(frame->sNullString(), QStringLiteral("null"));
  EXPECT_EQ(frame->sBooleanFalse(), QStringLiteral("false"));
  frame->SetsNullString(QStringLiteral("NULL"));
  EXPECT_EQ(frame->Edit(8)->text(), QStringLiteral("NULL"));
  *ChangeFormatSettings() = saved;
  delete frame;
}
