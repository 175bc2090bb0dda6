/*
 * Checks that the tree widget, its nodes and its item model stay in step. Tests build small trees,
 * change them through nodes, the model or the view, and then look at the other sides. Hooks are
 * callables assigned to the tree; several get a bool by reference through which they refuse an
 * action or report it done. The tree owns its nodes, so node pointers held by a test are good only
 * while the node has not been deleted. Tests that aim at pixels size and show the widget first,
 * because their points come from visualRect. A QApplication must exist before any tree is built.
 */
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <memory>

// GoogleTest finds this by argument-dependent lookup in the namespace of QString, so it must stay
// outside the unnamed namespace below. With it, failed comparisons print readable text.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

namespace {

// Counts its own destructions in an int of the caller, which must outlive the object; declare that
// int before the tree that owns the object.
struct Tracked : TTreeNodeObject {
  explicit Tracked(int *deleted) : Deleted(deleted) {}
  ~Tracked() override { ++*Deleted; }
  int *Deleted;
};

// A tree of top-level nodes "A".."C", each with children "A1", "A2".
void Fill(TTreeList &tree, int top = 3, int children = 2) {
  // The defaults give 3 + 3 * 2 = 9 nodes, a number that later checks rely on. Names stay capital
  // letters for up to 26 top nodes.
  for (int i = 0; i < top; ++i) {
    TTreeListNode *node = tree.Add();
    node->SetText(QString(QChar('A' + i)));
    for (int j = 0; j < children; ++j)
      node->AddChild()->SetText(node->Text() + QString::number(j + 1));
  }
}

// Lists the top level only, so one comparison checks both its length and its order.
QStringList TopTexts(const TTreeList &tree) {
  QStringList texts;
  for (int i = 0; i < tree.Count(); ++i)
    texts << tree.Items(i)->Text();
  return texts;
}

} // namespace

TEST(TreeList, ViewSeesNodesColumnsAndDataAsTheModelHoldsThem) {
  TTreeList tree;
  tree.CreateColumn(QStringLiteral("Name"));
  tree.CreateColumn(QStringLiteral("Kind"));
  Fill(tree);
  tree.Items(1)->SetTexts(1, QStringLiteral("table"));
  TTreeListModel *model = tree.Model();
  ASSERT_EQ(model->rowCount(), 3);
  ASSERT_EQ(model->columnCount(), 2);
  const QModelIndex b = model->index(1, 1);
  EXPECT_EQ(b.data().toString(), QStringLiteral("table"));
  // Child rows hang below column 0 of their parent, so the parent index is built with column 0,
  // and parent() must return that same index.
  const QModelIndex b2 = model->index(1, 0, model->index(1, 0));
  EXPECT_EQ(b2.data().toString(), QStringLiteral("B2"));
  EXPECT_EQ(model->parent(b2), model->index(1, 0));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kind"));
  EXPECT_EQ(tree.AbsoluteCount(), 9);
  // GetNext walks depth first: from A2 it goes on to B, and after C2, the last node of all, it
  // gives null. GetPrev takes the same path backwards.
  EXPECT_EQ(tree.Items(2)->GetLastChild()->GetNext(), nullptr);
  EXPECT_EQ(tree.Items(0)->GetLastChild()->GetNext(), tree.Items(1));
  EXPECT_EQ(tree.Items(1)->GetPrev(), tree.Items(0)->GetLastChild());
  EXPECT_EQ(tree.FindNodeByText(QStringLiteral("C1"))->Parent(), tree.Items(2));
}

TEST(TreeList, NodeFreesItsObjectWithItselfAndItsChildren) {
  int deleted = 0;
  TTreeList tree;
  Fill(tree);
  tree.Items(0)->SetObject(std::make_unique<Tracked>(&deleted));
  tree.Items(0)->Items(0)->SetObject(std::make_unique<Tracked>(&deleted));
  tree.Items(1)->SetObject(std::make_unique<Tracked>(&deleted));
  // Takes A and its child A1 away along with their objects, hence 2; the object on B is untouched.
  tree.Items(0)->Delete();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(TopTexts(tree), (QStringList{"B", "C"}));
  EXPECT_EQ(tree.Items(0)->Index(), 0);
  // TakeObject hands the object over to the test. Clear then frees node B without it, and the
  // count rises to 3 only at the reset.
  std::unique_ptr<TTreeNodeObject> kept = tree.Items(0)->TakeObject();
  tree.Clear();
  EXPECT_EQ(deleted, 2);
  kept.reset();
  EXPECT_EQ(deleted, 3);
}

TEST(TreeList, LazyChildrenAreLoadedWhenANodeOpensFromCodeOrFromTheView) {
  TTreeList tree;
  TTreeListNode *lazy = tree.Add();
  lazy->SetText(QStringLiteral("db"));
  // The mark gives the node children in the view's eyes before any exist, so that it can be opened
  // at all.
  lazy->SetHasChildren(true);
  TTreeListNode *empty = tree.Add();
  empty->SetHasChildren(true);
  int loads = 0;
  // The hook fills a node just before it opens. The test for an empty node keeps a second opening
  // from adding the child again. The unnamed flag stays as it came, which lets the expansion go
  // on.
  tree.OnExpanding = [&](TTreeListNode *node, bool &) {
    ++loads;
    if (node == lazy && node->Count() == 0)
      node->AddChild()->SetText(QStringLiteral("table"));
  };
  EXPECT_TRUE(tree.Model()->hasChildren(tree.Model()->IndexOf(lazy)));
  lazy->Expand(false);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(lazy->Count(), 1);
  EXPECT_TRUE(lazy->Expanded());
  // The node's own flag and the view's state are checked separately, since either could change
  // without the other.
  EXPECT_TRUE(tree.isExpanded(tree.Model()->IndexOf(lazy)));

  // The view's own expanding runs the same hook; a node that gets no
  // children loses its mark and stays closed.
  tree.expand(tree.Model()->IndexOf(empty));
  EXPECT_EQ(loads, 2);
  EXPECT_FALSE(empty->HasChildren());
  EXPECT_FALSE(empty->Expanded());
}

TEST(TreeList, ARefusedExpandOrCollapseLeavesTheNodeAsItWas) {
  TTreeList tree;
  Fill(tree);
  // Refuses only B, so A can still be opened below for the collapse part.
  tree.OnExpanding = [](TTreeListNode *node, bool &allow) { allow = node->Text() != "B"; };
  tree.OnCollapsing = [](TTreeListNode *, bool &allow) { allow = false; };
  tree.expand(tree.Model()->IndexOf(tree.Items(1)));
  EXPECT_FALSE(tree.Items(1)->Expanded());
  EXPECT_FALSE(tree.isExpanded(tree.Model()->IndexOf(tree.Items(1))));
  tree.Items(0)->Expand(false);
  // Collapsing through the view must ask the hook as well; both the node and the view have to
  // remain open.
  tree.collapse(tree.Model()->IndexOf(tree.Items(0)));
  EXPECT_TRUE(tree.Items(0)->Expanded());
  EXPECT_TRUE(tree.isExpanded(tree.Model()->IndexOf(tree.Items(0))));
}

TEST(TreeList, UpdateKeepsFocusSelectionAndOpenNodesAndForgetsDeletedOnes) {
  TTreeList tree;
  tree.SetMultiSelect(true);
  Fill(tree);
  tree.Items(0)->Expand(false);
  tree.Items(2)->Expand(false);
  // Focusing C2 also selects it, and B is added to that, which makes the two selected nodes
  // counted after the update.
  tree.SetFocusedNode(tree.Items(2)->Items(1));
  tree.SelectNode(tree.Items(1), true);
  int focusChanges = 0;
  // Assigned after the first focus change, so the counter sees only what the update causes.
  tree.OnFocusedNodeChanged = [&](TTreeListNode *, TTreeListNode *) { ++focusChanges; };

  tree.BeginUpdate();
  // Updates nest: the first EndUpdate leaves the tree updating, and only the second one ends it.
  tree.BeginUpdate();
  for (int i = 0; i < 100; ++i)
    tree.Items(1)->AddChild()->SetText(QStringLiteral("new %1").arg(i));
  tree.Items(0)->Delete();
  // The focused node can be asked for during the update, even after rows before it have gone.
  EXPECT_EQ(tree.FocusedNode()->Text(), QStringLiteral("C2"));
  tree.EndUpdate();
  EXPECT_TRUE(tree.IsUpdating());
  tree.EndUpdate();

  EXPECT_EQ(TopTexts(tree), (QStringList{"B", "C"}));
  // Two children from Fill plus the 100 new ones.
  EXPECT_EQ(tree.Items(0)->Count(), 102);
  EXPECT_EQ(tree.FocusedNode()->Text(), QStringLiteral("C2"));
  EXPECT_EQ(focusChanges, 0); // the same node stayed focused
  // With A deleted the rows have shifted: Items(1) is now C, which was open, and Items(0) is B,
  // which never was. State must follow the node and not the row number.
  EXPECT_TRUE(tree.isExpanded(tree.Model()->IndexOf(tree.Items(1))));
  EXPECT_FALSE(tree.isExpanded(tree.Model()->IndexOf(tree.Items(0))));
  EXPECT_TRUE(tree.Items(0)->Selected());
  EXPECT_TRUE(tree.Items(1)->Items(1)->Selected());
  EXPECT_EQ(tree.SelectionCount(), 2);

  // A focused node deleted during an update leaves no focus behind.
  tree.BeginUpdate();
  // Deleting C takes its focused child C2 with it. The hook runs once for the loss of focus, and
  // no pointer to the freed node may stay behind.
  tree.Items(1)->Delete();
  tree.EndUpdate();
  EXPECT_EQ(tree.FocusedNode(), nullptr);
  EXPECT_EQ(focusChanges, 1);
}

TEST(TreeList, FocusAndMultiSelectionFollowTheView) {
  TTreeList tree;
  Fill(tree);
  TTreeListNode *previous = nullptr, *focused = nullptr;
  // Keeps the arguments of the latest call, the node that lost the focus and the one that got it.
  tree.OnFocusedNodeChanged = [&](TTreeListNode *p, TTreeListNode *f) {
    previous = p;
    focused = f;
  };
  tree.SetFocusedNode(tree.Items(1));
  EXPECT_EQ(focused, tree.Items(1));
  EXPECT_TRUE(tree.Items(1)->Focused());
  tree.Items(2)->SetFocused(true);
  EXPECT_EQ(previous, tree.Items(1));
  EXPECT_EQ(tree.SelectionCount(), 1); // single selection moves with the focus

  tree.SetMultiSelect(true);
  // Switching to multiple selection kept C selected, so adding A makes two. Deselecting C then
  // leaves A alone.
  tree.SelectNode(tree.Items(0), true);
  EXPECT_EQ(tree.SelectionCount(), 2);
  tree.Items(2)->SetSelected(false);
  EXPECT_EQ(tree.SelectedNodes(), QList<TTreeListNode *>{tree.Items(0)});
}

TEST(TreeList, MovingNodesKeepsIndexesRight) {
  TTreeList tree;
  Fill(tree, 4, 0);
  // The pointers are taken once and used throughout, because a move changes the place of a node
  // but keeps the node itself, while its index may change each time.
  TTreeListNode *a = tree.Items(0), *b = tree.Items(1), *c = tree.Items(2), *d = tree.Items(3);
  a->MoveTo(d, tlamInsert); // before D
  EXPECT_EQ(TopTexts(tree), (QStringList{"B", "C", "A", "D"}));
  // tlamAddFirst makes D the first sibling of B, not its first child; tlamAddChild below is the
  // mode that changes the level.
  d->MoveTo(b, tlamAddFirst);
  EXPECT_EQ(TopTexts(tree), (QStringList{"D", "B", "C", "A"}));
  c->MoveTo(b, tlamAddChild);
  EXPECT_EQ(TopTexts(tree), (QStringList{"D", "B", "A"}));
  EXPECT_EQ(c->Parent(), b);
  // C is already a child of B, so this move would close a loop; it is ignored and B stays at the
  // top.
  b->MoveTo(c, tlamAddChild); // never below itself
  EXPECT_EQ(b->Parent(), nullptr);
  // Stored indexes must match the real places after all moves, those of siblings that only shifted
  // included.
  for (int i = 0; i < tree.Count(); ++i)
    EXPECT_EQ(tree.Items(i)->Index(), i);
  EXPECT_EQ(tree.Model()->index(2, 0).data().toString(), QStringLiteral("A"));
}

TEST(TreeList, SortingUsesTheCompareHookAtEveryLevel) {
  TTreeList tree;
  Fill(tree, 3, 3);
  tree.SetFocusedNode(tree.Items(0));
  tree.OnCompare = [](TTreeListNode *a, TTreeListNode *b, int) {
    return -QString::compare(a->Text(), b->Text()); // reversed
  };
  // A null node stands for the top level, and the last argument carries the sort down into the
  // children, so C comes first and C3 leads within it.
  tree.SortChildren(nullptr, 0, Qt::AscendingOrder, true);
  EXPECT_EQ(TopTexts(tree), (QStringList{"C", "B", "A"}));
  EXPECT_EQ(tree.Items(0)->Items(0)->Text(), QStringLiteral("C3"));
  EXPECT_EQ(tree.FocusedNode()->Text(), QStringLiteral("A")); // focus follows its node
  // Without the hook the nodes are ordered by their text. This time the children are left alone,
  // so A still starts with A3 from the reversed sort.
  tree.OnCompare = nullptr;
  tree.SortChildren(nullptr, 0, Qt::AscendingOrder, false);
  EXPECT_EQ(TopTexts(tree), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(tree.Items(0)->Items(0)->Text(), QStringLiteral("A3")); // not recursed
}

TEST(TreeList, InPlaceEditGoesThroughTheEditedHook) {
  TTreeList tree;
  Fill(tree, 1, 0);
  TTreeListModel *model = tree.Model();
  const QModelIndex index = model->IndexOf(tree.Items(0));
  // Editing is off at first, and the model's flags follow SetEditing.
  EXPECT_FALSE(model->flags(index) & Qt::ItemIsEditable);
  tree.SetEditing(true);
  EXPECT_TRUE(model->flags(index) & Qt::ItemIsEditable);
  QString seen;
  // Runs before the new text is stored. When it refuses, setData returns false and the node keeps
  // its old text; the last call seen is the accepted one.
  tree.OnEdited = [&](TTreeListNode *, int, const QString &text, bool &accept) {
    seen = text;
    accept = text != QStringLiteral("bad");
  };
  EXPECT_FALSE(model->setData(index, QStringLiteral("bad")));
  EXPECT_EQ(tree.Items(0)->Text(), QStringLiteral("A"));
  EXPECT_TRUE(model->setData(index, QStringLiteral("good")));
  EXPECT_EQ(tree.Items(0)->Text(), QStringLiteral("good"));
  EXPECT_EQ(seen, QStringLiteral("good"));
  // OnEditing comes earlier than OnEdited: refusing here means that no editor opens.
  tree.OnEditing = [](TTreeListNode *, int, bool &allow) { allow = false; };
  EXPECT_FALSE(tree.ShowEditor(tree.Items(0)));
}

TEST(TreeList, HitTestTellsButtonImageLabelAndEmptySpace) {
  TImageList images;
  // The icon comes from a Qt resource, which must be built into the test program.
  images.SetIcon(2, QIcon(QStringLiteral(":/images/shared/2-table.svg")));
  TTreeList tree;
  tree.SetImages(&images);
  Fill(tree, 2, 1);
  tree.Items(0)->SetImageIndex(2);
  tree.resize(300, 200);
  tree.show();
  // Row positions are reliable only once the window has been laid out and shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  const QRect r = tree.visualRect(tree.Model()->IndexOf(tree.Items(0)));
  const int y = r.center().y();
  // The cell rectangle starts to the right of the branch area, so the button lies half an
  // indentation to its left. Node A has a child and thus a button. Inside the cell, 3 pixels in
  // hits the image and 40 pixels in is past it, on the label.
  EXPECT_EQ(tree.HitTest(QPoint(r.left() - tree.indentation() / 2, y)).Area, thaButton);
  EXPECT_EQ(tree.HitTest(QPoint(r.left() + 3, y)).Area, thaIcon);
  const TTreeListHitTest label = tree.HitTest(QPoint(r.left() + 40, y));
  EXPECT_EQ(label.Area, thaLabel);
  EXPECT_EQ(label.Node, tree.Items(0));
  // Both rows are closed and lie near the top, so a point 190 pixels down has no node.
  EXPECT_EQ(tree.HitTest(QPoint(5, 190)).Node, nullptr);
  QTest::mouseMove(tree.viewport(), QPoint(r.left() + 40, y));
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 40, y));
  // IsHitAtNode takes no point, so the mouse is first moved to the label and pressed there.
  EXPECT_TRUE(tree.IsHitAtNode());
}

TEST(TreeList, DropsReachTheHooksWithSourceTreeAndTargetNode) {
  TTreeList source, target;
  Fill(source, 2, 0);
  Fill(target, 2, 0);
  target.resize(300, 200);
  target.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
  source.SetFocusedNode(source.Items(1));
  TTreeList *seenSource = nullptr;
  TTreeListNode *seenTarget = nullptr;
  int drops = 0;
  target.OnDragOver = [&](TTreeList *from, TTreeListNode *over, const QPoint &, bool &accept) {
    accept = from == &source && over != nullptr;
  };
  target.OnDragDrop = [&](TTreeList *from, TTreeListNode *over, const QPoint &) {
    seenSource = from;
    seenTarget = over;
    ++drops;
  };
  QMimeData mime;
  mime.setData(QStringLiteral("application/x-tessaly-tree-nodes"), QByteArray());
  // Drag events go to the viewport, so the point is in its coordinates, the same that visualRect
  // uses.
  const QPoint onB = target.visualRect(target.Model()->IndexOf(target.Items(1))).center();
  // Events from another tree carry it as their source only through a real
  // drag; outside data has none, and the hook refuses it.
  QDragEnterEvent enter(onB, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &enter);
  // Entering is accepted although the hook would refuse this drag. The decision for a node falls
  // with the move events, which Qt delivers only after an accepted enter.
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(onB, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &move);
  // No source tree is known for this event, so the comparison with the source fails and the hook
  // refuses.
  EXPECT_FALSE(move.isAccepted());
  // Now any drag over a node will do, so the same kind of move is accepted.
  target.OnDragOver = [&](TTreeList *, TTreeListNode *over, const QPoint &, bool &accept) {
    accept = over != nullptr;
  };
  QDragMoveEvent again(onB, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &again);
  EXPECT_TRUE(again.isAccepted());
  QDropEvent drop(QPointF(onB), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &drop);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(seenTarget, target.Items(1));
  EXPECT_EQ(seenSource, nullptr);
  // Below the last row there is no target node, the hook refuses, and the drop hook is not called
  // again; the count stays at 1.
  QDropEvent nowhere(QPointF(5, 190), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &nowhere);
  EXPECT_EQ(drops, 1);
}

TEST(TreeList, ADragNamesItsTreeWhileTheTreeLives) {
  // Declared outside the block so that the drag data outlives the tree. The caller owns what
  // MakeDragMimeData returns, and the drop events merely point to it.
  std::unique_ptr<QMimeData> mime;
  {
    TTreeList tree;
    Fill(tree);
    tree.Items(1)->SetSelected(true);
    mime.reset(tree.MakeDragMimeData());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(TTreeList::DragSourceOf(&drop), &tree);
    EXPECT_EQ(tree.DraggedNodes(), QList<TTreeListNode *>({tree.Items(1)}));
  }
  QDropEvent late(QPointF(1, 1), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  // The data still exists but its tree is gone, so the answer must be null and not the old
  // address.
  EXPECT_EQ(TTreeList::DragSourceOf(&late), nullptr);
  QMimeData text;
  text.setText(QStringLiteral("select 1"));
  QDropEvent other(QPointF(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // Data that did not come from a tree has no source either.
  EXPECT_EQ(TTreeList::DragSourceOf(&other), nullptr);
}

TEST(TreeList, PaintingShowsTheSelectedImageAndRunsTheCustomDrawHook) {
  TImageList images;
  QPixmap red(16, 16), blue(16, 16);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  images.SetIcon(0, QIcon(red));
  images.SetIcon(1, QIcon(blue));
  TTreeList tree;
  tree.SetImages(&images);
  Fill(tree, 2, 0);
  // Each node gets red as its normal image and blue as its selected one, so the colour tells which
  // was chosen.
  for (int i = 0; i < 2; ++i) {
    tree.Items(i)->SetImageIndex(0);
    tree.Items(i)->SetSelectedIndex(1);
  }
  QStringList drawn;
  tree.OnCustomDrawCell = [&](QPainter *, const QStyleOptionViewItem &option, TTreeListNode *node,
                              int, bool &done) {
    // The icons are filled with one colour, so a single pixel is enough to tell them apart.
    const QColor image = option.icon.pixmap(16, 16).toImage().pixelColor(4, 4);
    // Builds entries such as "B* blue": the text, a star if selected, then the colour of the
    // image.
    drawn << node->Text() + ((option.state & QStyle::State_Selected) ? "*" : "") +
                 (image == QColor(Qt::blue)  ? " blue"
                  : image == QColor(Qt::red) ? " red"
                                             : "");
    // Reports A as fully drawn by the hook; B is left to the normal drawing. Both are recorded
    // first, so both show up in the list.
    done = node->Text() == QStringLiteral("A");
  };
  tree.resize(200, 120);
  // In single selection the focus also selects, which gives B the selected state and image.
  tree.SetFocusedNode(tree.Items(1));
  // grab paints the widget at once into a pixmap, so the hook has run before the checks without a
  // visible window.
  tree.grab();
  // Looks for entries instead of comparing the whole list, as a cell may be painted more than
  // once.
  EXPECT_TRUE(drawn.contains(QStringLiteral("A red")));
  EXPECT_TRUE(drawn.contains(QStringLiteral("B* blue")));
}

namespace {

// The middle of the box a cell of a check-box column draws.
QPoint CheckIndicatorCenter(TTreeList &tree, const QModelIndex &index) {
  // Asks the style where it would put the box, so that clicks land on it whatever style is in use.
  QStyleOptionViewItem option;
  option.initFrom(&tree);
  option.rect = tree.visualRect(index);
  // Without this feature the style reserves no room for a box and the rectangle would be of no
  // use.
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  return tree.style()
      ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree)
      .center();
}

} // namespace

TEST(TreeList, ACheckBoxColumnIsToggledByMouseAndSpaceAndTellsTheHook) {
  TTreeList tree;
  tree.CreateColumn(QStringLiteral("Name"));
  TTreeListColumn *check = tree.CreateColumn(QStringLiteral("Register"));
  check->SetCheckBox(true);
  Fill(tree, 3, 0);
  // Text set on a box cell is not shown: the model gives an invalid value for it, as checked
  // below.
  tree.Items(1)->SetTexts(1, QStringLiteral("hidden text"));
  tree.resize(300, 200);
  tree.show();
  QApplication::processEvents();
  QList<QPair<QString, bool>> changes;
  // Records the node with its new state, so the list shows the order and the result of each
  // toggle.
  tree.OnCheckChanged = [&](TTreeListNode *node, int column) {
    EXPECT_EQ(column, 1);
    changes.append({node->Text(), node->Checked(column)});
  };
  TTreeListModel *model = tree.Model();
  const QModelIndex b = model->IndexOf(tree.Items(1), 1);
  EXPECT_EQ(b.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(b.data().isValid()); // a box, no text
  EXPECT_TRUE(model->flags(b) & Qt::ItemIsUserCheckable);
  // Only cells of the box column can be checked; the name cell in the same row cannot.
  EXPECT_FALSE(model->flags(model->IndexOf(tree.Items(1), 0)) & Qt::ItemIsUserCheckable);

  // Set from code: shown, but no hook.
  tree.Items(0)->SetChecked(1, true);
  EXPECT_EQ(model->IndexOf(tree.Items(0), 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(changes.isEmpty());

  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, CheckIndicatorCenter(tree, b));
  EXPECT_TRUE(tree.Items(1)->Checked(1));
  // Space on the focused row toggles its box though the name cell has the focus.
  tree.setCurrentIndex(model->IndexOf(tree.Items(2), 0));
  // The key goes to the tree itself, while mouse clicks go to its viewport.
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_TRUE(tree.Items(2)->Checked(1));
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_FALSE(tree.Items(2)->Checked(1));
  // A is missing because it was set from code. C appears twice, once for each press of the space
  // key.
  EXPECT_EQ(changes, (QList<QPair<QString, bool>>{{"B", true}, {"C", true}, {"C", false}}));

  // A read-only box column stays as it is.
  check->SetEditable(false);
  // Empties the three entries recorded so far, so that anything added from here on would stand
  // out.
  changes.clear();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, CheckIndicatorCenter(tree, b));
  QTest::keyClick(&tree, Qt::Key_Space);
  // ToggleCheck obeys the read-only column too and returns false. B keeps its check from the
  // earlier click and C stays unchecked.
  EXPECT_FALSE(tree.ToggleCheck(tree.Items(1)));
  EXPECT_TRUE(tree.Items(1)->Checked(1));
  EXPECT_FALSE(tree.Items(2)->Checked(1));
  EXPECT_TRUE(changes.isEmpty());
}
