/*
 * Tests a pair of lists between which items move by caption, selection, button, key, double click
 * or drag. Most tests fill the left list through the fixture, move items with SetRightText or the
 * selection calls, and compare the captions of both sides as comma-separated lists. Items carry an
 * order index from the moment they are added, which decides where they land when they return to
 * the left; the right list keeps the order of arrival or of manual reordering. Event handlers can
 * refuse or rename items on the way.
 */
#include "frames/controls/krDualList.h"

#include "platform/ui/TreeList.h"
#include "tests/frames/FramesTestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString S(const char *text) {
  return QString::fromUtf8(text);
}

// Reads the items by position, so comparing the result checks their order as well as their
// presence.
QStringList Captions(const TTreeList *list) {
  QStringList result;
  for (int i = 0; i < list->Count(); ++i)
    result << list->Items(i)->Text();
  return result;
}

// An empty text gives an empty list rather than one empty caption. Spaces around the commas are
// kept.
QStringList Split(const char *text) {
  return S(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A dual list whose left list holds the captions, order indexes from 0.
struct TDualListFixture : ::testing::Test {
  TExtraDualList list;
  // Adds the items without an image (-1) and with their position as order index, so the given
  // sequence is also the one that returning items are sorted back into.
  void Fill(const QStringList &captions) {
    for (int i = 0; i < captions.size(); ++i)
      ASSERT_NE(list.AddItemToLeft(captions.at(i), -1, i), nullptr);
  }
  // Replaces the selection. Nodes are selected in the order of the list and not of the argument,
  // so "5,2" on a list 2,5 selects 2 first.
  void SelectRight(const QStringList &captions) {
    TTreeList *right = list.RightListView();
    right->ClearSelectionOfNodes();
    for (int i = 0; i < right->Count(); ++i)
      if (captions.contains(right->Items(i)->Text()))
        right->SelectNode(right->Items(i), true);
  }
  QStringList Left() const { return Captions(list.LeftListView()); }
  QStringList Right() const { return Captions(list.RightListView()); }
};

} // namespace

TEST_F(TDualListFixture, ItemsMovedBackReturnToTheirPlaces) {
  Fill(Split("1,2,3,4,5,6"));
  ASSERT_TRUE(list.MoveToRight(S("2")));
  ASSERT_TRUE(list.MoveToRight(S("5")));
  EXPECT_EQ(Left(), Split("1,3,4,6"));
  EXPECT_EQ(Right(), Split("2,5"));
  SelectRight(Split("5,2"));
  list.RemoveSelected(false);
  // Each item goes back by its order index: 2 returns between 1 and 3, and 5 between 4 and 6,
  // instead of being appended.
  EXPECT_EQ(Left(), Split("1,2,3,4,5,6"));
  EXPECT_TRUE(Right().isEmpty());

  // All of them at once, by their order indexes.
  list.SetRightText(S("5,2,6"));
  EXPECT_EQ(Right(), Split("5,2,6"));
  // With true, the call takes the whole list whatever is selected; with false, only the selection.
  list.RemoveSelected(true);
  EXPECT_EQ(Left(), Split("1,2,3,4,5,6"));
  EXPECT_FALSE(list.MoveToLeft(S("9")));
}

// Positions 1, 4, 7 up to 2998 are selected, which is 1000 of the 3000 items and leaves 2000.
// Selecting from the end shows that the order of selection has no influence on where the items
// return.
TEST_F(TDualListFixture, ThousandsOfItemsComeBackInOrder) {
  QStringList captions;
  for (int i = 0; i < 3000; ++i)
    captions << QStringLiteral("item%1").arg(i);
  Fill(captions);
  TTreeList *left = list.LeftListView();
  left->ClearSelectionOfNodes();
  // Every third item, selected from the end so that selection order is reversed.
  for (int i = left->Count() - 1; i >= 0; --i)
    if (i % 3 == 1)
      left->SelectNode(left->Items(i), true);
  list.AddSelected(false);
  EXPECT_EQ(list.RightListView()->Count(), 1000);
  EXPECT_EQ(left->Count(), 2000);
  list.RightListView()->selectAll();
  list.RemoveSelected(false);
  EXPECT_EQ(Left(), captions);
}

TEST_F(TDualListFixture, ARefusedItemStaysOnTheLeft) {
  Fill(Split("a,b,c,d"));
  QStringList offered;
  QStringList added;
  int addedEvents = 0;
  int afterAddition = 0;
  // Asked for each item before it moves, and setting addToRight to false keeps the item on the
  // left. OnAddItem then runs only for the accepted ones, while the two events after it run once
  // for the whole batch.
  list.OnAddItemEx = [&offered](QObject *, QString &item, bool &addToRight) {
    offered << item;
    addToRight = item != S("c");
  };
  list.OnAddItem = [&added](QObject *, QString &item) { added << item; };
  list.OnItemAdded = [&addedEvents](QObject *) { ++addedEvents; };
  list.OnAfterAddition = [&afterAddition](QObject *) { ++afterAddition; };
  list.AddSelected(true);
  EXPECT_EQ(offered, Split("a,b,c,d"));
  EXPECT_EQ(added, Split("a,b,d"));
  EXPECT_EQ(Right(), Split("a,b,d"));
  EXPECT_EQ(Left(), Split("c"));
  EXPECT_EQ(addedEvents, 1);
  EXPECT_EQ(afterAddition, 1);
  // The first new item on the right is focused and selected.
  ASSERT_NE(list.RightListView()->FocusedNode(), nullptr);
  EXPECT_EQ(list.RightListView()->FocusedNode()->Text(), S("a"));
}

TEST_F(TDualListFixture, RemovedItemsCanBeRenamedOrKeptOff) {
  Fill(Split("a,b,c"));
  list.SetRightText(S("a,b,c"));
  list.OnRemoveItem = [](QObject *, QString &item, int &image, bool &addToLeft) {
    image = 99; // not used
    // Decided before the caption is changed, because the next line overwrites the item. A refused
    // item still leaves the right list, so b ends up on neither side.
    addToLeft = item != S("b");
    item = item.toUpper();
  };
  list.RemoveSelected(true);
  EXPECT_EQ(Left(), Split("A,C"));
  EXPECT_TRUE(Right().isEmpty());
  // Still the -1 given when the list was filled; the image set by the handler has no effect.
  EXPECT_EQ(list.LeftListView()->Items(0)->ImageIndex(), -1);
}

TEST_F(TDualListFixture, RightTextMovesThePiecesInOrderAndSkipsUnknownOnes) {
  Fill(Split("a,b,c,d"));
  // The pieces are trimmed and moved in the order of the text: "c" goes first, "x" matches nothing
  // and is skipped, then "a" follows, giving "c,a" although a stood before c on the left.
  list.SetRightText(S(" c , x ,a "));
  EXPECT_EQ(Right(), Split("c,a"));
  EXPECT_EQ(list.RightText(), S("c,a"));
  list.RemoveSelected(true);
  list.SetRightText(S(" a , b ,c "));
  EXPECT_EQ(list.RightText(), S("a,b,c"));
  EXPECT_EQ(list.LeftText(), S("d"));
  // Holds an entry beforehand to show that FillRightList replaces the contents rather than adding
  // to them.
  QStringList filled{S("old")};
  list.FillRightList(filled);
  EXPECT_EQ(filled, Split("a,b,c"));
  list.RemoveSelected(true);
  list.ReadRightList(Split("d,b"));
  EXPECT_EQ(Right(), Split("d,b"));
}

TEST_F(TDualListFixture, ReadOnlyBlocksButtonsKeysDoubleClicksAndDragging) {
  Fill(Split("a,b,c"));
  list.SetRightText(S("b"));
  list.SetReadOnly(true);
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(list.Buttons(i)->isEnabled()) << i;
  TTreeList *left = list.LeftListView();
  TTreeList *right = list.RightListView();
  // Focus and select an item first, so that it is the read-only state that stops the moves and not
  // the lack of something to move.
  left->SetFocusedNode(left->Items(0));
  left->SelectNode(left->Items(0), true);
  list.Buttons(1)->click();
  list.AddSelected(true);
  QTest::keyClick(left, Qt::Key_Space);
  // The handlers are called directly, which shows that they check the read-only state themselves
  // and do not rely on disabled buttons.
  left->OnNodeDblClick(left->Items(0));
  right->OnNodeDblClick(right->Items(0));
  list.RemoveSelected(true);
  // Starts as true, so that the false seen afterwards can only come from the handler.
  bool accept = true;
  right->OnDragOver(left, nullptr, QPoint(), accept);
  EXPECT_FALSE(accept);
  EXPECT_FALSE(list.MoveToRight(S("a")));
  EXPECT_EQ(list.AddItemToLeft(S("z"), -1, 9), nullptr);
  EXPECT_EQ(Left(), Split("a,c"));
  EXPECT_EQ(Right(), Split("b"));

  // Repeats some of the blocked actions to show that they work again, including Space, which moves
  // a to the end of the right list.
  list.SetReadOnly(false);
  EXPECT_TRUE(list.Buttons(1)->isEnabled());
  right->OnDragOver(left, nullptr, QPoint(), accept);
  EXPECT_TRUE(accept);
  left->SetFocusedNode(left->Items(0));
  QTest::keyClick(left, Qt::Key_Space);
  EXPECT_EQ(Right(), Split("b,a"));
  // The press of the double click selects the item.
  right->ClearSelectionOfNodes();
  right->SelectNode(right->Items(0), true);
  right->OnNodeDblClick(right->Items(0));
  // The item b goes back ahead of c by its order index, while a stays on the right.
  EXPECT_EQ(Left(), Split("b,c"));
}

TEST_F(TDualListFixture, CtrlAltArrowsReorderTheRightList) {
  Fill(Split("a,b,c,d"));
  list.SetRightText(S("a,b,c,d"));
  TTreeList *right = list.RightListView();
  right->SetFocusedNode(right->Items(2));
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  QTest::keyClick(right, Qt::Key_Down, ctrlAlt);
  EXPECT_EQ(Right(), Split("a,b,c,d")); // reordering is off
  list.SetReorderEnabled(true);
  // Focus is set again so that the step starts from c at position 2 whatever the ignored key press
  // did. The node then swaps with its neighbour and keeps the focus, so repeated presses carry the
  // same item along.
  right->SetFocusedNode(right->Items(2));
  QTest::keyClick(right, Qt::Key_Down, ctrlAlt);
  EXPECT_EQ(Right(), Split("a,b,d,c"));
  EXPECT_EQ(right->FocusedNode()->Text(), S("c"));
  QTest::keyClick(right, Qt::Key_Down, ctrlAlt); // already last
  EXPECT_EQ(Right(), Split("a,b,d,c"));
  right->SetFocusedNode(right->Items(0));
  QTest::keyClick(right, Qt::Key_Up, ctrlAlt); // already first
  EXPECT_EQ(Right(), Split("a,b,d,c"));
  right->SetFocusedNode(right->Items(1));
  QTest::keyClick(right, Qt::Key_Up, ctrlAlt);
  EXPECT_EQ(Right(), Split("b,a,d,c"));
}

TEST_F(TDualListFixture, SelectedRunsMoveUpAndDown) {
  Fill(Split("a,b,c,d,e,f"));
  list.SetRightText(S("a,b,c,d,e,f"));
  // Two runs, b,c and e. Each passes the one unselected item below it: b,c goes behind d, and e
  // behind f, giving a,d,b,c,f,e.
  SelectRight(Split("b,c,e"));
  list.MoveNodesDown();
  EXPECT_EQ(Right(), Split("a,d,b,c,f,e"));
  // No new selection is made here, so the moved nodes must have stayed selected for this to
  // restore the first order.
  list.MoveNodesUp();
  EXPECT_EQ(Right(), Split("a,b,c,d,e,f"));
  SelectRight(Split("a,b,d"));
  // A run at the top stays where it is and does not hold up the others: d still passes c.
  list.MoveNodesUp(); // a and b are on top already
  EXPECT_EQ(Right(), Split("a,b,d,c,e,f"));
}

TEST_F(TDualListFixture, DraggingWithinTheRightListPutsTheItemsAtTheDropPlace) {
  Fill(Split("a,b,c"));
  list.SetRightText(S("a,b,c"));
  TTreeList *right = list.RightListView();
  bool accept = true;
  // The source decides the answer: a drag from the right list itself is a reordering and needs
  // that option, which is off by default.
  right->OnDragOver(right, right->Items(0), QPoint(), accept);
  EXPECT_FALSE(accept); // reordering is off
  list.SetReorderEnabled(true);
  right->OnDragOver(right, right->Items(0), QPoint(), accept);
  EXPECT_TRUE(accept);
  // A drop from the left list adds its selection.
  list.RemoveSelected(true);
  list.LeftListView()->ClearSelectionOfNodes();
  list.LeftListView()->SelectNode(list.LeftListView()->Items(1), true);
  // Without a target node the drop still adds what is selected on the left, here b, the second of
  // the three items that were moved back.
  right->OnDragDrop(list.LeftListView(), nullptr, QPoint());
  EXPECT_EQ(Right(), Split("b"));
}

TEST_F(TDualListFixture, ButtonsShowGlyphsOrTextsAndFollowTheirSet) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(list.Buttons(i)->text().isEmpty());
    EXPECT_FALSE(list.Buttons(i)->icon().isNull());
    // With no text on the button, its meaning is carried by the tooltip and the accessible name.
    EXPECT_EQ(list.Buttons(i)->toolTip(), TExtraDualList::DefaultButtonText(i));
    EXPECT_EQ(list.Buttons(i)->accessibleName(), TExtraDualList::DefaultButtonText(i));
  }
  // The buttons are numbered 0 to 3, and an index past them gives null.
  EXPECT_EQ(list.Buttons(4), nullptr);
  // Only the first two buttons get a caption; the others fall back to their default texts.
  list.SetButtonCaptions(Split(">>,>"));
  list.SetBtnOptions(boText);
  list.SetBtnsWidth(110);
  EXPECT_EQ(list.Buttons(0)->text(), S(">>"));
  EXPECT_EQ(list.Buttons(1)->text(), S(">"));
  EXPECT_EQ(list.Buttons(1)->accessibleName(), S("Add selected")); // not ">"
  EXPECT_EQ(list.Buttons(2)->text(), S("Remove selected"));
  EXPECT_EQ(list.Buttons(3)->text(), S("Remove all"));
  EXPECT_EQ(list.BtnsWidth(), 110);
  list.SetVisibleBtns(btAddSelected | btRemoveSelected);
  // The list is not shown in this test, so isVisible would be false for every button; isVisibleTo
  // asks whether the button would appear together with the list.
  EXPECT_FALSE(list.Buttons(0)->isVisibleTo(&list));
  EXPECT_TRUE(list.Buttons(1)->isVisibleTo(&list));
  list.SetVisibleBtns({});
  // Without buttons the panel shrinks to a narrow gap and ignores the width of 110 set above.
  EXPECT_EQ(list.findChild<QWidget *>(S("ButtonsPanel"))->width(), 4);
}

TEST_F(TDualListFixture, AdditionalColumnsAreFilledOnBothSides) {
  // Both lists get the extra column before any item exists, so the handler is asked as each item
  // arrives: once on the left and again when it moves to the right. Column 0 holds the caption and
  // is not asked for.
  list.LeftListView()->CreateColumn(S("Type"));
  list.RightListView()->CreateColumn(S("Type"));
  QStringList asked;
  list.OnGetAdditionalColumnsText = [&asked](QObject *, const QString &caption, int column,
                                             bool inLeft, QString &text) {
    asked << QStringLiteral("%1/%2/%3").arg(caption).arg(column).arg(inLeft ? "L" : "R");
    text = caption + S(" type");
  };
  Fill(Split("id"));
  list.SetRightText(S("id"));
  EXPECT_EQ(asked, QStringList({S("id/1/L"), S("id/1/R")}));
  EXPECT_EQ(list.RightListView()->Items(0)->Texts(1), S("id type"));
}

TEST_F(TDualListFixture, LooksRightInLightAndDark) {
  Fill(Split("id,customer_id,order_date,status,total,comment"));
  list.SetLeftCaption(S("Available columns"));
  list.SetRightCaption(S("Index columns"));
  list.SetRightText(S("customer_id,order_date"));
  list.resize(460, 220);
  list.show();
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(S(skin));
    QApplication::processEvents();
    EXPECT_TRUE(ClippedTexts(&list).isEmpty()) << ClippedTexts(&list).join(S(", ")).toStdString();
    // The lists share the width equally; the buttons sit between them.
    EXPECT_LE(std::abs(list.LeftListView()->width() - list.RightListView()->width()), 1);
    // A button's x counts from its panel, so the panel's own x is added to compare it with the
    // edge of the left list.
    EXPECT_GT(list.Buttons(0)->x() + list.Buttons(0)->parentWidget()->x(),
              list.LeftListView()->geometry().right());
    Shoot(&list, S("dual-list"));
  }
  TSkinController::Instance()->SetSkinName(S("Light"));
}
