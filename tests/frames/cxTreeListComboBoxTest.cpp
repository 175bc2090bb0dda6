/*
 * Exercises a combo box whose drop-down is a tree, on a small fixed tree that the fixture builds
 * anew for each test. Nodes are chosen from code, by index, text or path, and by mouse or keyboard
 * in the open popup; the tests then compare the selected node, the shown text and the number of
 * change events. Mouse tests need the combo shown and dropped down first, since clicks are aimed
 * at the node's rectangle in the popup's viewport.
 */
#include "frames/controls/cxTreeListComboBox.h"

#include "frames/CommonFunx.h"
#include "tests/frames/FramesTestSupport.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString S(const char *text) {
  return QString::fromUtf8(text);
}

// Tables / orders / columns id, total; Views / report; Triggers (empty).
struct TTreeComboFixture : ::testing::Test {
  TcxTreeListComboBox combo;
  // These pointers lead into the combo's own tree, so a test that deletes a node must not use its
  // pointer, or those of its children, afterwards.
  TTreeListNode *tables = nullptr;
  TTreeListNode *orders = nullptr;
  TTreeListNode *total = nullptr;
  TTreeListNode *views = nullptr;
  TTreeListNode *report = nullptr;
  int changes = 0;

  TTreeComboFixture() {
    TTreeList *tree = combo.PopupTreeList();
    tables = Node(tree->Add(), "Tables", 36);
    orders = Node(tables->AddChild(), "orders", 2);
    Node(orders->AddChild(), "id", 4);
    total = Node(orders->AddChild(), "total", 4);
    views = Node(tree->Add(), "Views", 37);
    report = Node(views->AddChild(), "report", 28);
    Node(tree->Add(), "Triggers", 74);
    // Connected after the tree is filled, so the counter starts at 0 and holds only what the test
    // itself causes.
    combo.Properties().OnChange = [this](QObject *) { ++changes; };
    combo.resize(260, combo.sizeHint().height());
  }
  // Returns the node it was given, so that creating, labelling and storing a node fit in one
  // expression.
  static TTreeListNode *Node(TTreeListNode *node, const char *text, int image) {
    node->SetText(S(text));
    node->SetImageIndex(image);
    return node;
  }
  // Clicks the node in the open drop-down as the user would.
  void Click(TTreeListNode *node, bool twice = false) {
    TTreeList *tree = combo.PopupTreeList();
    // Has to come before the rectangle is read: a row under a collapsed parent has none, and one
    // scrolled away lies outside the viewport.
    node->MakeVisible();
    const QRect rect = tree->visualRect(tree->Model()->IndexOf(node));
    ASSERT_TRUE(rect.isValid());
    if (twice)
      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    else
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

} // namespace

TEST_F(TTreeComboFixture, SelectingANodeGivesItsPathTopFirstAndOneChange) {
  QStringList shownPath;
  // The handler receives the whole path from the top level down and may replace the shown text,
  // here giving "Tables.orders.total" instead of "total".
  combo.Properties().OnGetDisplayText = [&shownPath](QObject *, const QStringList &path,
                                                     QString &text) {
    shownPath = path;
    text = path.join(S("."));
  };
  combo.SetItemNode(total);
  EXPECT_EQ(combo.ItemNode(), total);
  EXPECT_EQ(combo.Properties().SelectedPath(), QStringList({S("Tables"), S("orders"), S("total")}));
  EXPECT_EQ(shownPath, combo.Properties().SelectedPath());
  EXPECT_EQ(combo.Text(), S("Tables.orders.total"));
  EXPECT_EQ(combo.ImageIndex(), 4);
  EXPECT_EQ(changes, 1);
  // Without a display text the node's own text is shown.
  combo.Properties().OnGetDisplayText = nullptr;
  combo.SetItemNode(report);
  EXPECT_EQ(combo.Text(), S("report"));
  EXPECT_EQ(changes, 2);
  // Typing is no selection.
  QStringList typed;
  // Typed text arrives through this event and neither moves the selection nor counts as a change.
  combo.Properties().OnSetDisplayText = [&typed](QObject *, const QString &t) { typed << t; };
  // Without this key the cursor would still stand before the first letter, and the result would be
  // "xreport" instead of "reportx".
  QTest::keyClick(combo.Edit(), Qt::Key_End); // the name shows from its start
  QTest::keyClicks(combo.Edit(), S("x"));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(typed, QStringList({S("reportx")}));
  EXPECT_EQ(combo.ItemNode(), report);
}

// A chosen name longer than the box shows from its start ("orders_total on
// order_lines", not "es_total on order_lines").
TEST_F(TTreeComboFixture, ALongNameShowsFromItsStart) {
  combo.resize(80, combo.sizeHint().height());
  combo.Properties().OnGetDisplayText = [](QObject *, const QStringList &, QString &text) {
    text = S("orders_total_before_update on order_lines_of_the_year");
  };
  combo.SetItemNode(total);
  // A line edit scrolls to keep its cursor in view, so position 0 is what makes the start of a
  // long text visible.
  EXPECT_EQ(combo.Edit()->cursorPosition(), 0);
  EXPECT_EQ(combo.Edit()->text(), S("orders_total_before_update on order_lines_of_the_year"));
}

TEST_F(TTreeComboFixture, ItemIndexSelectsTopLevelNodesOnly) {
  // Starts from a nested node to show that index 1 then means the second top-level node, Views,
  // and not a row counted through the children.
  combo.SetItemNode(orders);
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.ItemNode(), views);
  // The valid indexes are 0 to 2. Others leave the selected node alone, yet ItemIndex still
  // returns the number that was set, so the two can disagree.
  for (int index : {-1, 3, 7}) {
    combo.SetItemIndex(index);
    EXPECT_EQ(combo.ItemNode(), views) << index;
    EXPECT_EQ(combo.ItemIndex(), index);
  }
  // A node of another tree is ignored; none clears the selection.
  TTreeList other;
  combo.SetItemNode(other.Add());
  EXPECT_EQ(combo.ItemNode(), views);
  combo.SetItemNode(nullptr);
  EXPECT_EQ(combo.ItemNode(), nullptr);
  EXPECT_EQ(combo.Text(), QString());
  EXPECT_EQ(combo.ImageIndex(), -1);
}

TEST_F(TTreeComboFixture, DeletingTheSelectedNodeOrItsParentClearsItemNode) {
  combo.SetItemNode(total);
  // The combo has to drop its reference when the node goes, or ItemNode would return a dangling
  // pointer. Deleting views further down checks the same for a node that vanishes along with its
  // parent.
  total->Delete();
  EXPECT_EQ(combo.ItemNode(), nullptr);
  combo.SetItemNode(report);
  views->Delete();
  EXPECT_EQ(combo.ItemNode(), nullptr);
  combo.SetItemNode(orders);
  combo.Clear();
  EXPECT_EQ(combo.ItemNode(), nullptr);
  EXPECT_EQ(combo.Text(), QString());
}

TEST_F(TTreeComboFixture, TextSelectsOnlyATopLevelNodeOfThatText) {
  // This text exists only on the second level, so nothing is selected and no change is reported.
  combo.SetText(S("orders"));
  EXPECT_EQ(combo.ItemNode(), nullptr);
  EXPECT_EQ(changes, 0);
  combo.SetText(S("Views"));
  EXPECT_EQ(combo.ItemNode(), views);
  EXPECT_EQ(changes, 1);
}

TEST_F(TTreeComboFixture, SelectChildrenOnlyRefusesGroupsByClickAndByEnter) {
  // Only the deepest level can now be chosen: tables is on the first level, orders on the second
  // and total on the third, so only total can pass.
  combo.Properties().SetSelectChildrenOnly(true);
  combo.show();
  combo.DropDown();
  ASSERT_TRUE(combo.DroppedDown());
  TTreeList *tree = combo.PopupTreeList();
  Click(tables);
  EXPECT_EQ(combo.ItemNode(), nullptr);
  // A refused click keeps the popup open, so the user can go on to another node.
  EXPECT_TRUE(combo.DroppedDown());
  tree->SetFocusedNode(orders);
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(combo.ItemNode(), nullptr);
  // The deepest level can be chosen, unless the handler refuses it.
  bool allow = false;
  combo.Properties().OnCanSelectNode = [&allow](QObject *, TTreeListNode *, bool &can) {
    can = allow;
  };
  tree->SetFocusedNode(total);
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(combo.ItemNode(), nullptr);
  allow = true;
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(combo.ItemNode(), total);
  EXPECT_FALSE(combo.DroppedDown());
  // Of the four attempts, a click on tables and Return on orders once and on total twice, only the
  // last one selects.
  EXPECT_EQ(changes, 1);
}

TEST_F(TTreeComboFixture, AClickSelectsAndClosesEscapeOnlyCloses) {
  combo.show();
  combo.DropDown();
  QTest::keyClick(combo.PopupTreeList(), Qt::Key_Escape);
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(changes, 0);
  combo.DropDown();
  Click(views);
  EXPECT_EQ(combo.ItemNode(), views);
  EXPECT_FALSE(combo.DroppedDown());
  // Opening again shows the selected node focused.
  combo.SetItemNode(total);
  combo.DropDown();
  EXPECT_EQ(combo.PopupTreeList()->FocusedNode(), total);
  EXPECT_TRUE(orders->Expanded());
  combo.CloseUp();
}

TEST_F(TTreeComboFixture, DblClickOnCloseShowsTheCloseButtonAndIgnoresSingleClicks) {
  combo.SetDblClickOnClose(true);
  combo.show();
  combo.DropDown();
  EXPECT_TRUE(combo.ClosePanel()->isVisible());
  EXPECT_EQ(combo.CloseButton()->size(), QSize(12, 13));
  // In this mode a single click neither selects nor closes, so a user can look around the tree
  // before deciding.
  Click(views);
  EXPECT_EQ(combo.ItemNode(), nullptr);
  EXPECT_TRUE(combo.DroppedDown());
  Click(report, true);
  EXPECT_EQ(combo.ItemNode(), report);
  combo.DropDown();
  combo.CloseButton()->click();
  EXPECT_FALSE(combo.DroppedDown());
  // The double click accounts for the one change; the close button adds none.
  EXPECT_EQ(changes, 1);
}

TEST_F(TTreeComboFixture, SelectedPathSelectsTheNodeItNames) {
  // Repeats the path Tables / orders later in the tree, so it names two nodes. The later one must
  // win on the first level as well as on the second.
  TTreeListNode *second = Node(combo.PopupTreeList()->Add(), "Tables", 36);
  TTreeListNode *secondOrders = Node(second->AddChild(), "orders", 2);
  // The last match at every level.
  combo.Properties().SetSelectedPath({S("Tables"), S("orders")});
  EXPECT_EQ(combo.ItemNode(), secondOrders);
  EXPECT_EQ(changes, 1);
  // A path that breaks off at any level selects nothing, not even the part that matched, and the
  // earlier selection stays without a change event. The empty path behaves the same way.
  combo.Properties().SetSelectedPath({S("Tables"), S("missing")});
  EXPECT_EQ(combo.ItemNode(), secondOrders);
  combo.Properties().SetSelectedPath({});
  EXPECT_EQ(combo.ItemNode(), secondOrders);
  EXPECT_EQ(changes, 1);
}

TEST_F(TTreeComboFixture, ImageOfAValueAndTheObjectNodeOfAName) {
  // Looks the value up among the node texts and gives that node's image, or -1 when no node fits.
  // The restriction to the deepest level applies here as well, so orders drops from 2 to -1 while
  // total keeps its 4.
  EXPECT_EQ(combo.ImageIndexOfValue(S("orders")), 2);
  EXPECT_EQ(combo.ImageIndexOfValue(S("nothing")), -1);
  combo.Properties().SetSelectChildrenOnly(true);
  EXPECT_EQ(combo.ImageIndexOfValue(S("orders")), -1); // not of the deepest level
  EXPECT_EQ(combo.ImageIndexOfValue(S("total")), 4);
  EXPECT_EQ(FindObjectNodeInCombo(&combo, nullptr, S("report"), 28), report);
  EXPECT_EQ(FindObjectNodeInCombo(&combo, nullptr, S("absent"), 28), nullptr);
  // A null combo is a permitted argument and gives null, as an unknown name does.
  EXPECT_EQ(FindObjectNodeInCombo(nullptr, nullptr, S("report"), 28), nullptr);
}

TEST_F(TTreeComboFixture, DeleteAndBackspaceDoNothingInTheEdit) {
  combo.SetItemNode(report);
  combo.Edit()->setFocus();
  // Puts the cursor behind the last letter without selecting, so that Backspace has something to
  // remove; Home does the same for Delete. Otherwise the keys could appear blocked merely because
  // there was nothing to delete.
  combo.Edit()->end(false);
  QTest::keyClick(combo.Edit(), Qt::Key_Backspace);
  QTest::keyClick(combo.Edit(), Qt::Key_Home);
  QTest::keyClick(combo.Edit(), Qt::Key_Delete);
  EXPECT_EQ(combo.Text(), S("report"));
  QTest::keyClick(combo.Edit(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(combo.DroppedDown());
  combo.CloseUp();
}

TEST_F(TTreeComboFixture, LooksRightInLightAndDark) {
  TImageList images;
  QPixmap square(16, 16);
  // Covers the image indexes the fixture uses. The remainder keeps the hue within the range
  // fromHsv accepts: index 4 gives 188, and index 28 gives 1316 - 1080 = 236.
  for (int i : {2, 4, 28, 36, 37, 74}) {
    square.fill(QColor::fromHsv((i * 47) % 360, 160, 200));
    images.SetIcon(i, QIcon(square));
  }
  combo.Properties().SetImages(&images);
  QWidget window;
  combo.setParent(&window);
  combo.move(10, 10);
  window.resize(300, 260);
  window.show();
  combo.SetItemNode(orders);
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(S(skin));
    combo.DropDown();
    // Lets pending layout and paint events run before the popup is measured and captured.
    QApplication::processEvents();
    ASSERT_TRUE(combo.DroppedDown());
    EXPECT_GE(combo.PopupWindow()->width(), 250);
    EXPECT_GE(combo.PopupWindow()->height(), 10 * combo.fontMetrics().height());
    Shoot(&window, S("tree-list-combo"));
    Shoot(combo.PopupWindow(), S("tree-list-combo-popup"));
    combo.CloseUp();
  }
  TSkinController::Instance()->SetSkinName(S("Light"));
  // The combo is a member of the fixture, not a heap object; left as a child, it would be deleted
  // by the window's destructor and then destroyed a second time.
  combo.setParent(nullptr);
}
