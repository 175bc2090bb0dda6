// The plan diagram without a server: the layout on its grid of columns and
// lines in both modes, the checks of its settings, the split of captions,
// selection by click and panning by drag, and the hint hook chain.

#include "sqlwindows/PlanTree.h"

#include "platform/ui/ApplicationHint.h"
#include "platform/ui/ImageList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <memory>

namespace {

QPoint Line(const TPlanNode *Node) {
  return QPoint(Node->Column(), Node->Line());
}

// A mouse event on the drawing surface as the user makes it.
void Mouse(TCustomPlanTree *Tree, QEvent::Type Type, QPoint Pos, Qt::MouseButtons Buttons) {
  // Qt names the button that caused an event apart from the buttons still held. A move has no
  // causing button, and a release passes NoButton in Buttons because the left one is already up.
  QMouseEvent event(Type, Pos, Tree->viewport()->mapToGlobal(Pos),
                    Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons,
                    Qt::NoModifier);
  // sendEvent delivers at once, so the tree has handled the event when this returns and the tests
  // can check its state on the next line.
  QCoreApplication::sendEvent(Tree->viewport(), &event);
}

// The point is in diagram coordinates. Once the tree is scrolled, a caller must subtract the
// scroll bar values to get a point on the viewport.
QPoint Middle(const TPlanNode *Node) {
  return QPoint(Node->Left() + Node->Width() / 2, Node->Top() + Node->Height() / 2);
}

} // namespace

TEST(PlanTree, OneRootTakesOneCellWithTheRangesAroundIt) {
  // With n columns the width is n * (cell + range) + range. For one column and a range of 64 that
  // is the cell plus 128, and the root starts 64 pixels in.
  for (const auto &[hor, vert] : {std::pair{64, 32}, std::pair{68, 48}, std::pair{16, 8}}) {
    TPlanTree tree;
    tree.SetHorRange(hor);
    tree.SetVertRange(vert);
    TPlanNode *root = tree.Add();
    EXPECT_EQ(tree.PlanWidth(), tree.NodeWidth() + 2 * hor);
    EXPECT_EQ(tree.PlanHeight(), tree.NodeHeight() + 2 * vert);
    EXPECT_EQ(root->Left(), hor);
    EXPECT_EQ(root->Top(), vert);
  }
  // The node cell follows the image list, at least 8 pixels.
  TPlanTree tree;
  TImageList large(QSize(32, 24)), tiny(QSize(4, 4));
  tree.SetImages(&large);
  EXPECT_EQ(QSize(tree.NodeWidth(), tree.NodeHeight()), QSize(32, 24));
  tree.SetImages(&tiny);
  EXPECT_EQ(QSize(tree.NodeWidth(), tree.NodeHeight()), QSize(8, 8));
}

TEST(PlanTree, NormalAndCompactLayouts) {
  struct Case {
    TPlanMode Mode;
    bool SecondRootHasChild;
    int SecondRootLine;
  } cases[] = {
      {pmNormal, false, 3},
      {pmNormal, true, 3},
      {pmCompact, false, 1},
      // Its child finds no free line above it in column 1.
      {pmCompact, true, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Mode << " " << c.SecondRootHasChild);
    TPlanTree tree;
    tree.BeginUpdate();
    TPlanNode *a = tree.Add();
    TPlanNode *children[] = {a->AddChild(), a->AddChild(), a->AddChild()};
    TPlanNode *b = tree.Add();
    TPlanNode *bChild = c.SecondRootHasChild ? b->AddChild() : nullptr;
    tree.EndUpdate();
    // The mode changes after the update bracket has closed, so the compact cases also check that
    // SetMode lays out the existing nodes anew.
    tree.SetMode(c.Mode);
    EXPECT_EQ(Line(a), QPoint(0, 0));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Line(children[i]), QPoint(1, i));
    EXPECT_EQ(Line(b), QPoint(0, c.SecondRootLine));
    if (bChild) {
      EXPECT_EQ(Line(bChild), QPoint(1, c.SecondRootLine));
    }
    // Neighbours in the column, lines rising.
    EXPECT_EQ(b->UpperNode(), a);
    EXPECT_EQ(a->LowerNode(), b);
    EXPECT_EQ(children[1]->UpperNode(), children[0]);
    // Column neighbours may have different parents: the last child of A is followed by the child
    // of B. Without that child the expected neighbour is null.
    EXPECT_EQ(children[2]->LowerNode(), bChild);
    const int lines = std::max(3, c.SecondRootLine + 1);
    EXPECT_EQ(tree.PlanHeight(), lines * (tree.NodeHeight() + tree.VertRange()) + tree.VertRange());
    EXPECT_EQ(tree.PlanWidth(), 2 * (tree.NodeWidth() + tree.HorRange()) + tree.HorRange());
    EXPECT_EQ(children[2]->Top(), (tree.NodeHeight() + tree.VertRange()) * 2 + tree.VertRange());
  }
}

TEST(PlanTree, DeeperSubtreesMoveUpOnlyAsFarAsEveryColumnAllows) {
  // A(B(C), D), E(F): in normal mode E stands on line 2 and F beside it;
  // compacted, E finds line 1 free in column 0 but F none in column 1.
  TPlanTree tree;
  tree.BeginUpdate();
  TPlanNode *a = tree.Add();
  TPlanNode *b = a->AddChild();
  TPlanNode *c = b->AddChild();
  TPlanNode *d = a->AddChild();
  TPlanNode *e = tree.Add();
  TPlanNode *f = e->AddChild();
  TPlanNode *g = tree.Add();
  tree.EndUpdate();
  EXPECT_EQ(Line(c), QPoint(2, 0));
  EXPECT_EQ(Line(d), QPoint(1, 1));
  EXPECT_EQ(Line(e), QPoint(0, 2));
  EXPECT_EQ(Line(f), QPoint(1, 2));
  EXPECT_EQ(Line(g), QPoint(0, 3));
  tree.SetMode(pmCompact);
  EXPECT_EQ(Line(e), QPoint(0, 2));
  EXPECT_EQ(Line(f), QPoint(1, 2));
  // G stands right under E: no gap to close.
  EXPECT_EQ(Line(g), QPoint(0, 3));
  tree.SetMode(pmNormal);
  // Deleting the subtree of A leaves E and G to the top of the grid.
  int deletions = 0;
  // Counts the nodes reported as deleted. Deleting A must report its whole subtree, A, B, C and D,
  // which leaves 3 of the 7 nodes.
  tree.OnDeletion = [&](TCustomPlanTree *, TPlanNode *) { ++deletions; };
  a->Delete();
  EXPECT_EQ(deletions, 4);
  EXPECT_EQ(tree.NodeCount(), 3);
  EXPECT_EQ(Line(e), QPoint(0, 0));
  EXPECT_EQ(Line(g), QPoint(0, 1));
  tree.Clear();
  // Clear removes the last three nodes without calling OnDeletion, so the count stays at 4.
  EXPECT_EQ(deletions, 4);
  EXPECT_EQ(tree.NodeCount(), 0);
  // With no lines left, the height formula leaves just the one closing range.
  EXPECT_EQ(tree.PlanHeight(), tree.VertRange());
}

TEST(PlanTree, RangesAndUpdateBracketsAreChecked) {
  TPlanTree tree;
  // Both ends of the ranges are allowed: 16 to 1000 across, 8 to 1000 down. The rows share one
  // tree, so an accepted value is still set when the next row runs.
  const struct {
    bool Horizontal;
    int Value;
    const char *Error;
  } cases[] = {
      {true, 15, "Illegal horizontal range between plan nodes (15)"},
      {true, 1001, "Illegal horizontal range between plan nodes (1001)"},
      {true, 16, nullptr},
      {true, 1000, nullptr},
      {false, 7, "Illegal vertical range between plan nodes (7)"},
      {false, 1001, "Illegal vertical range between plan nodes (1001)"},
      {false, 8, nullptr},
      {false, 1000, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value);
    // Taken before the call, because a refused value must leave the former range in place.
    const int before = c.Horizontal ? tree.HorRange() : tree.VertRange();
    try {
      if (c.Horizontal)
        tree.SetHorRange(c.Value);
      else
        tree.SetVertRange(c.Value);
      // Reached when the setter did not throw, so a row that expects an error fails here instead
      // of passing unnoticed.
      EXPECT_EQ(c.Error, nullptr);
      EXPECT_EQ(c.Horizontal ? tree.HorRange() : tree.VertRange(), c.Value);
    } catch (const EPlanHorRange &e) {
      // The exception type must match the setter that was called. If a legal value throws, the
      // message check fails too, as a null Error gives an empty string.
      EXPECT_TRUE(c.Horizontal);
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error));
      EXPECT_EQ(tree.HorRange(), before);
    } catch (const EPlanVertRange &e) {
      EXPECT_FALSE(c.Horizontal);
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error));
      EXPECT_EQ(tree.VertRange(), before);
    }
  }
  // No update is open yet, so closing one throws. The same must hold again after the balanced pair
  // below.
  EXPECT_THROW(tree.EndUpdate(), EPlanUpdate);
  tree.BeginUpdate();
  tree.Add();
  EXPECT_EQ(tree.PlanWidth(), tree.HorRange()); // laid out only at the end
  tree.EndUpdate();
  EXPECT_EQ(tree.PlanWidth(), tree.NodeWidth() + 2 * tree.HorRange());
  EXPECT_THROW(tree.EndUpdate(), EPlanUpdate);
}

TEST(PlanTree, CaptionsEndAtTheirFirstEmptyLine) {
  TPlanTree tree;
  TPlanNode *node = tree.Add();
  // A line ends at "\r", and a "\n" right after it belongs to the same break; a "\n" alone stays
  // inside the line. In the first row the second line is empty, so B is dropped. In the third the
  // final break leaves an empty line that is not returned.
  const struct {
    const char *Caption;
    QStringList Lines;
  } cases[] = {
      {"A\r\n\r\nB", {"A"}},
      {"A\rB", {"A", "B"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A\nB"}},
      {"", {}},
  };
  for (const auto &c : cases) {
    node->SetCaption(QString::fromLatin1(c.Caption));
    EXPECT_EQ(node->CaptionLines(), c.Lines) << c.Caption;
  }
  // A line wider than the room under the node is cut with "...".
  const QString wide(60, QLatin1Char('W'));
  const QString cut = tree.CutLine(wide, tree.CaptionWidthLimit());
  EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
  EXPECT_LE(tree.fontMetrics().horizontalAdvance(cut), tree.CaptionWidthLimit());
  // More than the three dots must remain, so some of the text itself survives the cut.
  EXPECT_GT(cut.size(), 3);
  EXPECT_EQ(tree.CutLine(QStringLiteral("ab"), 1000), QStringLiteral("ab"));
  // Two pixels have no room even for the dots, and the result is then empty.
  EXPECT_EQ(tree.CutLine(wide, 2), QString());
  node->SetCaption(wide);
  EXPECT_EQ(node->CaptionBounds().width(), tree.CaptionWidthLimit());
}

TEST(PlanTree, HitTestFindsImagesAndCaptions) {
  TPlanTree tree;
  tree.resize(600, 400);
  tree.BeginUpdate();
  TPlanNode *root = tree.Add();
  root->SetCaption(QStringLiteral("orders"));
  TPlanNode *child = root->AddChild();
  child->SetCaption(QStringLiteral("customers"));
  tree.EndUpdate();
  EXPECT_EQ(tree.GetNodeAt(root->Left(), root->Top()), root);
  // The last pixel column of the cell is Left + Width - 1; one pixel left of or above a cell is
  // already a miss, as checked below.
  EXPECT_EQ(tree.GetNodeAt(child->Left() + child->Width() - 1, child->Top()), child);
  const QRect caption = child->CaptionBounds();
  EXPECT_EQ(tree.GetNodeAt(caption.center().x(), caption.center().y()), child);
  EXPECT_EQ(tree.GetNodeAt(root->Left() - 1, root->Top()), nullptr);
  EXPECT_EQ(tree.GetNodeAt(root->Left(), root->Top() - 1), nullptr);
  // QRect::right() is the last column inside the rectangle, so right() + 2 lies clearly beyond the
  // caption.
  EXPECT_EQ(tree.GetNodeAt(caption.right() + 2, caption.center().y()), nullptr);
  EXPECT_EQ(tree.GetNodeAt(-5, -5), nullptr);
}

TEST(PlanTree, AClickSelectsAndADragPans) {
  TPlanTree tree;
  tree.resize(160, 120);
  tree.show();
  tree.BeginUpdate();
  TPlanNode *root = tree.Add();
  for (int i = 0; i < 8; ++i)
    root->AddChild()->AddChild();
  tree.EndUpdate();
  // The cases scroll both bars to 10, and a bar with a smaller maximum would clamp that value and
  // spoil the positions computed from it.
  ASSERT_GT(tree.verticalScrollBar()->maximum(), 10);
  ASSERT_GT(tree.horizontalScrollBar()->maximum(), 10);
  QList<std::pair<TPlanNode *, bool>> events;
  tree.OnSelection = [&](TCustomPlanTree *, TPlanNode *Node, bool On) {
    events << std::pair{Node, On};
  };

  const QPoint at = Middle(root);
  // The mouse goes from start to start - Move. Two pixels along one axis, or one along both, still
  // count as a click; three along one axis make a drag.
  const struct {
    QPoint Move;
    bool Selects;
  } cases[] = {
      {QPoint(2, 0), true}, {QPoint(1, 1), true}, {QPoint(3, 0), false}, {QPoint(0, 3), false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Move.x() << "," << c.Move.y());
    tree.SetSelected(nullptr);
    tree.horizontalScrollBar()->setValue(10);
    tree.verticalScrollBar()->setValue(10);
    // With both bars at 10, a diagram point appears 10 pixels further left and up on the viewport.
    const QPoint start = at - QPoint(10, 10);
    Mouse(&tree, QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(&tree, QEvent::MouseMove, start - c.Move, Qt::LeftButton);
    if (!c.Selects) {
      EXPECT_EQ(tree.CurrentCursor(), TCustomPlanTree::crPanGet);
    }
    Mouse(&tree, QEvent::MouseButtonRelease, start - c.Move, Qt::NoButton);
    EXPECT_EQ(tree.Selected(), c.Selects ? root : nullptr);
    // A drag moves the diagram with the mouse.
    EXPECT_EQ(tree.horizontalScrollBar()->value(), c.Selects ? 10 : 10 + c.Move.x());
    // For the move (0, 3) the mouse goes up by 3 and the vertical bar from 10 to 13, while the
    // horizontal one stays at 10.
    EXPECT_EQ(tree.verticalScrollBar()->value(), c.Selects ? 10 : 10 + c.Move.y());
  }
  // The first two cases select the root, and the reset at the start of the second and third clears
  // it. Resetting an empty selection, as in the first and fourth, raises no event.
  EXPECT_EQ(events.size(), 4); // on, off, on, off
  // Over a node the pointing hand, elsewhere the open hand.
  Mouse(&tree, QEvent::MouseMove, Middle(root) - QPoint(10, 10), Qt::NoButton);
  // The last drag left the vertical bar at 13, so the point is 3 pixels below the middle of the
  // root, still inside a cell at least 8 pixels high.
  EXPECT_EQ(tree.CurrentCursor(), TCustomPlanTree::crPanPoint);
  Mouse(&tree, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
  EXPECT_EQ(tree.CurrentCursor(), TCustomPlanTree::crPanFree);
}

TEST(PlanTree, SelectionIsAskedAndKeptWithinTheTree) {
  TPlanTree tree, other;
  TPlanNode *a = tree.Add();
  TPlanNode *b = tree.Add();
  TPlanNode *foreign = other.Add();
  EXPECT_THROW(tree.SetSelected(foreign), EPlanSelection);
  bool allow = true;
  // The handler answers through its reference parameter, so changing allow switches the tree
  // between granting and refusing.
  tree.OnSelectQuery = [&](TCustomPlanTree *, TPlanNode *, bool &CanSelect) { CanSelect = allow; };
  a->SetSelected(true);
  EXPECT_TRUE(a->Selected());
  allow = false;
  tree.SetSelected(b);
  // A refused selection leaves the former one in place rather than clearing it.
  EXPECT_EQ(tree.Selected(), a);
  EXPECT_FALSE(b->Selected());
  // Selecting none asks nobody.
  tree.SetSelected(nullptr);
  EXPECT_FALSE(a->Selected());
  allow = true;
  b->SetSelected(true);
  b->Delete();
  // Deleting the selected node must clear the selection, or the tree would keep a pointer to a
  // node that is gone.
  EXPECT_EQ(tree.Selected(), nullptr);
}

namespace {

// The application's own handler: counts the hints it is asked about.
struct AppHandler : QObject {
  int Calls = 0;
  TApplicationHint::THandler Handler() {
    // The first member becomes the handler's Owner, by which the tests tell who is hooked at the
    // moment.
    return {this, [this](THintInfo &, bool &) { ++Calls; }};
  }
};

} // namespace

TEST(PlanTree, TwoTreesHookTheHintAndUnhookInEitherOrder) {
  TApplicationHint *app = TApplicationHint::Instance();
  const TApplicationHint::THandler saved = app->OnShowHint();
  QWidget elsewhere;
  // After both hooks a hint passes through second, then first, then own. Unhooking first takes a
  // link out of the middle, so second must go on to own; unhooking second takes off the head, and
  // first becomes the handler again.
  for (const bool firstUnhooksFirst : {true, false}) {
    SCOPED_TRACE(firstUnhooksFirst);
    AppHandler own;
    app->SetOnShowHint(own.Handler());
    auto first = std::make_unique<TPlanTree>();
    auto second = std::make_unique<TPlanTree>();
    first->SetApplicationShowHintEvent(app);
    // A tree can hook itself once; a second call while it is hooked throws.
    EXPECT_THROW(first->SetApplicationShowHintEvent(app), EPlanHintEvent);
    second->SetApplicationShowHintEvent(app);
    EXPECT_EQ(app->OnShowHint().Owner, second.get());
    // A hint for another control runs down the chain to the application.
    app->ActivateHint(&elsewhere, QPoint(0, 0), QStringLiteral("x"));
    EXPECT_EQ(own.Calls, 1);
    TPlanTree *out = firstUnhooksFirst ? first.get() : second.get();
    TPlanTree *stays = firstUnhooksFirst ? second.get() : first.get();
    EXPECT_TRUE(out->RestoreApplicationShowHintEvent(app));
    EXPECT_EQ(app->OnShowHint().Owner, stays);
    app->ActivateHint(&elsewhere, QPoint(0, 0), QStringLiteral("x"));
    // One more call shows that the shortened chain still reaches the application's handler, and
    // reaches it exactly once.
    EXPECT_EQ(own.Calls, 2);
    // A tree that is no longer hooked returns false and leaves the chain as it is.
    EXPECT_FALSE(out->RestoreApplicationShowHintEvent(app));
    EXPECT_TRUE(stays->RestoreApplicationShowHintEvent(app));
    EXPECT_EQ(app->OnShowHint().Owner, &own);
    app->ActivateHint(&elsewhere, QPoint(0, 0), QStringLiteral("x"));
    EXPECT_EQ(own.Calls, 3);
    app->CancelHint();
  }
  // The handler was replaced by one that belongs to a local object of the loop, so the one found
  // at the start is put back.
  app->SetOnShowHint(saved);
}

TEST(PlanTree, ACutCaptionShowsWholeInAHintOverIt) {
  TApplicationHint *app = TApplicationHint::Instance();
  const TApplicationHint::THandler saved = app->OnShowHint();
  {
    TPlanTree tree;
    tree.resize(400, 300);
    tree.show();
    tree.SetApplicationShowHintEvent(app);
    tree.BeginUpdate();
    TPlanNode *small = tree.Add();
    small->SetCaption(QStringLiteral("t"));
    TPlanNode *wide = tree.Add();
    wide->SetCaption(QStringLiteral("a_rather_long_table_name_that_cannot_fit\rALL"));
    tree.EndUpdate();
    Mouse(&tree, QEvent::MouseMove, Middle(small), Qt::NoButton);
    // The caption "t" fits under its node, so there is nothing more to show and no hint appears.
    EXPECT_EQ(tree.HintNode(), nullptr);
    Mouse(&tree, QEvent::MouseMove, Middle(wide), Qt::NoButton);
    ASSERT_EQ(tree.HintNode(), wide);
    TPlanHint *hint = tree.HintWindow();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(app->HintWindow(), hint);
    EXPECT_EQ(hint->PlanNode(), wide);
    const QFontMetrics fm(tree.font());
    // The caption has two lines, and the hint is as wide as the longer one, measured in the tree's
    // font.
    EXPECT_EQ(hint->CaptionRect().width(),
              fm.horizontalAdvance(QStringLiteral("a_rather_long_table_name_that_cannot_fit")));
    // The extra 2 pixels are one on either side of the text, which is also why the expected
    // position below subtracts 1.
    EXPECT_EQ(hint->width(), hint->CaptionRect().width() + 2);
    // Centred over the cut caption, one pixel above it.
    const QRect caption = wide->CaptionBounds();
    // Half of left + right edge - text width centres the text on the caption. With left 10, width
    // 100 and a text of 240, the text starts at -60 and ends at 180, around the caption's middle
    // at 60; the window starts one pixel earlier.
    const QPoint expected = tree.viewport()->mapToGlobal(QPoint(
        (caption.left() + caption.left() + caption.width() - hint->CaptionRect().width()) / 2 - 1,
        caption.top() - 1));
    EXPECT_EQ(hint->pos(), expected);
    Mouse(&tree, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton);
    EXPECT_EQ(tree.HintNode(), nullptr);
    // Leaving the node hides the hint window but does not destroy it, so the pointer taken above
    // can still be asked.
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(tree.RestoreApplicationShowHintEvent(app));
  }
  // Checked after the tree is destroyed: the handler is again the one that was set before the tree
  // hooked itself.
  EXPECT_EQ(app->OnShowHint().Owner, saved.Owner);
  app->SetOnShowHint(saved);
}
