// Table boxes, the work area and the links, under the offscreen platform.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/LinkPropF.h"
#include "querybuilder/components/QBProc.h"

#include "foundation/forms/krDialogs.h"

#include "platform/rtl/SysUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

// Presses and releases a mouse button at a work-area point (window
// coordinates of the viewport).
void Click(TQBWorkArea *w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  // The events go to the viewport, so the point must be in its coordinates; for a scrolled work
  // area the caller takes the scroll position off first.
  QTest::mousePress(w->viewport(), b, Qt::NoModifier, p);
  QTest::mouseRelease(w->viewport(), b, Qt::NoModifier, p);
}

// Presses at one point, sends a single move straight to the other and releases there. The points
// in between are not visited.
void Drag(TQBWorkArea *w, QPoint from, QPoint to) {
  QTest::mousePress(w->viewport(), Qt::LeftButton, Qt::NoModifier, from);
  // The move event is built by hand so that its state of held buttons contains the left one, which
  // marks it as a drag and not a hover.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->viewport()->mapToGlobal(QPointF(to)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->viewport(), &move);
  QTest::mouseRelease(w->viewport(), Qt::LeftButton, Qt::NoModifier, to);
}

// Not the same as QRect::center(), which works from the right edge, left + width - 1. With left 0
// and width 4 this gives 2, center() gives 1.
QPoint Centre(const QRect &r) {
  return QPoint(r.left() + r.width() / 2, r.top() + r.height() / 2);
}

// The MySQL select parser with one answer changed; UniqueAliases uses it to get the made-up alias
// in lower case.
class TLowerCaseParser : public TQBMySelectParser {
public:
  using TQBMySelectParser::TQBMySelectParser;
  bool IsLowerCaseAliases() const override { return true; }
};

} // namespace

// A new box shows six rows at most, so 3 columns need no scroll bar and 10 columns do. Sizes below
// the minimum are raised to it, not refused.
TEST(QBTableBox, RowsScrollRangeAndMinimumSize) {
  TBuilderFixture f;
  TQBTable *small = f.Add(QStringLiteral("a"), f.SetOfInts(3));
  EXPECT_EQ(small->CountVisibleItem(), 3);
  EXPECT_FALSE(small->NeedsScrollBar());
  EXPECT_FALSE(f.W()->ScrollBar()->isVisible());
  TQBTable *big = f.Add(QStringLiteral("b"), f.SetOfInts(10));
  EXPECT_EQ(big->CountVisibleItem(), 6);
  // The scroll bar belongs to the work area and not to a box, so the checks after this one make
  // sense only while the big box is the selected one.
  ASSERT_TRUE(big->Selection());
  EXPECT_TRUE(f.W()->ScrollBar()->isVisible());
  EXPECT_EQ(f.W()->ScrollBar()->minimum(), 0);
  // The range counts the rows that do not fit: 10 columns less 6 visible rows leave positions 0 to
  // 4.
  EXPECT_EQ(f.W()->ScrollBar()->maximum(), 4);
  // 10 is too small: the box keeps room for its caption, two rows and 4 pixels more.
  big->SetHeight(10);
  EXPECT_EQ(big->Height(), big->CaptionHeight() + 2 * big->ItemHeight() + 4);
  // The least width hangs on the caption height, so it grows with the caption: caption height plus
  // 60.
  big->SetWidth(5);
  EXPECT_EQ(big->Width(), big->CaptionHeight() + 60);
  EXPECT_THROW(TQBTable(nullptr, nullptr, QStringLiteral("t")), Exception);
  // This second attempt reads the message. That something is thrown at all is already checked by
  // the EXPECT_THROW above.
  try {
    TQBTable box(nullptr, nullptr, QStringLiteral("t"));
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid parent for table object!"));
  }
}

// A layout read back or a refresh of the columns gives a box the height it
// had: it shows the same rows, without a scroll bar where all of them fit.
TEST(QBTableBox, AHeightGivenBackKeepsTheRows) {
  TBuilderFixture f;
  // The counts lie on both sides of the limit of six rows: 6 columns still fit exactly, 7 are the
  // first to need the scroll bar.
  for (const int columns : {1, 2, 4, 6, 7, 10}) {
    TQBTable *box = f.Add(QStringLiteral("t") + QString::number(columns), f.SetOfInts(columns));
    const int rows = box->CountVisibleItem();
    ASSERT_EQ(rows, qMin(columns, 6)) << columns;
    // Writing back the box's own height has to be neutral. If reading and writing counted the
    // borders differently, a row would be lost here.
    box->SetHeight(box->Height());
    EXPECT_EQ(box->CountVisibleItem(), rows) << columns;
    EXPECT_EQ(box->NeedsScrollBar(), columns > 6) << columns;
    // Boxes of earlier rounds stay in the area, yet the expected value depends on this round's box
    // alone.
    EXPECT_EQ(f.W()->ScrollBar()->isVisible(), columns > 6) << columns;
    // One pixel less and the last row no longer fits whole.
    box->SetHeight(box->Height() - 1);
    // 10 columns go from 6 rows to 5, and 2 columns from 2 to 1. With a single column the count
    // stays at 1, hence the qMax.
    EXPECT_EQ(box->CountVisibleItem(), qMax(1, rows - 1)) << columns;
  }
}

// In the steps below state 1 means that some columns are checked and state 2 that all are. The
// state follows from the columns each time one of them changes.
TEST(QBTableBox, AllFieldsBoxFollowsTheColumns) {
  TBuilderFixture f;
  TQBTable *t = f.Add(QStringLiteral("t"), f.SetOfInts(3));
  t->Fields()[0]->SetChecked(true);
  t->Fields()[1]->SetChecked(true);
  EXPECT_EQ(t->FieldState(), 1);
  t->Fields()[2]->SetChecked(true);
  EXPECT_EQ(t->FieldState(), 2);
  t->Fields()[1]->SetChecked(false);
  EXPECT_EQ(t->FieldState(), 1);
  // A click on the box in state 1 checks every column, and the model has them.
  Click(f.W(), Centre(t->CheckRect()));
  EXPECT_EQ(t->FieldState(), 2);
  // The count is read from the parser's table definition, so it shows that the click reached the
  // model and not just the picture.
  EXPECT_EQ(f.B->Parser()->TableDefs()->Items(0)->FieldDefs()->Count(), 3);
}

// A caption button acts when press and release fall on the same button. A press on one and a
// release on another does nothing.
TEST(QBTableBox, CaptionButtonsActOnTheirOwnRelease) {
  TBuilderFixture f;
  TQBTable *t = f.Add(QStringLiteral("t"), f.SetOfInts(3));
  const QRect strip = t->ButtonsRect();
  // The buttons are 13 pixels wide, and 6 more leads to the middle of one: the collapse button is
  // hit at 13 + 6 = 19 from the left of the strip, the close button at 26 + 6 = 32.
  const QPoint collapse(strip.left() + 13 + 6, strip.top() + strip.height() / 2);
  const QPoint close(strip.left() + 26 + 6, strip.top() + strip.height() / 2);
  QTest::mousePress(f.W()->viewport(), Qt::LeftButton, Qt::NoModifier, collapse);
  QTest::mouseRelease(f.W()->viewport(), Qt::LeftButton, Qt::NoModifier, close);
  // Pending work is run before the boxes are counted, so a close that was merely postponed would
  // show up here too.
  f.Flush();
  ASSERT_EQ(f.W()->Tables().size(), 1);
  EXPECT_TRUE(t->Expand());
  Click(f.W(), collapse);
  EXPECT_FALSE(t->Expand());
  Click(f.W(), collapse);
  EXPECT_TRUE(t->Expand());
  Click(f.W(), close);
  f.Flush();
  EXPECT_TRUE(f.W()->Tables().isEmpty());
}

// A caption button under the pointer, and held down, shows its picture
// against its face in either look of the box.
TEST(QBTableBox, ACaptionButtonUnderThePointerShowsItsPicture) {
  // Each look of the box is tried with the pointer resting on the button and with the button held
  // down.
  const struct {
    const char *Name;
    QBStyleTypes::TQBTableStyle Style;
    bool Press;
  } cases[] = {
      {"window look, hot", QBStyleTypes::qtsXPStyle, false},
      {"window look, held down", QBStyleTypes::qtsXPStyle, true},
      {"classic look, hot", QBStyleTypes::qtsStandard, false},
      {"classic look, held down", QBStyleTypes::qtsStandard, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets its own builder, so no hot or pressed state is carried over. The style is set
    // before the box is added.
    TBuilderFixture f;
    f.B->Style()->SetTableStyle(c.Style);
    TQBTable *t = f.Add(QStringLiteral("t"), f.SetOfInts(3));
    t->SetSelection(true);
    const QRect r = t->ButtonRect(2);
    QTest::mouseMove(f.W()->viewport(), Centre(r));
    if (c.Press)
      QTest::mousePress(f.W()->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(r));
    // Resting on the button does not count as a push: the index stays at -1 until the mouse button
    // goes down, then it is 2.
    ASSERT_EQ(t->PushedButton(), c.Press ? 2 : -1);
    const QImage shot = f.W()->viewport()->grab().toImage();
    // The face beside the cross, and the cross's strongest pixel.
    const int face = qGray(shot.pixel(r.left() + 1, r.top() + r.height() / 2));
    // Keeps the largest grey difference from the face. With a face of 240, a pixel of 100 differs
    // by 140 and passes the limit below, while one of 180 differs by 60 and is too faint.
    int most = 0;
    // Three pixels are left out on each side so that the button's frame is not taken for the
    // picture.
    for (int y = r.top() + 3; y <= r.bottom() - 3; ++y)
      for (int x = r.left() + 3; x <= r.right() - 3; ++x)
        most = qMax(most, qAbs(qGray(shot.pixel(x, y)) - face));
    EXPECT_GE(most, 100);
    // The release comes well away from the button, so the close that was pressed is not carried
    // out.
    if (c.Press)
      QTest::mouseRelease(f.W()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 300));
  }
}

TEST(QBTableBox, TypingFindsTheColumn) {
  TBuilderFixture f;
  TQBTable *t =
      f.Add(QStringLiteral("orders"),
            f.Set({{"id", ftInteger}, {"customer_id", ftInteger}, {"cust_name", ftString}}));
  // The first key must go to the work area itself: it opens the find field and becomes its first
  // letter. The later keys are sent to the field.
  f.W()->setFocus();
  QTest::keyClick(f.W(), Qt::Key_C);
  ASSERT_TRUE(f.W()->FindField()->isVisible());
  QTest::keyClicks(f.W()->FindField(), QStringLiteral("u"));
  ASSERT_NE(t->CurrentItem(), nullptr);
  // "cu" begins both customer_id and cust_name; the earlier column wins.
  EXPECT_EQ(t->CurrentItem()->Caption(), QStringLiteral("customer_id"));
  QTest::keyClicks(f.W()->FindField(), QStringLiteral("st_"));
  // The text is now "cust_". customer_id has an "o" where the underscore is, so the search moves
  // on to cust_name.
  EXPECT_EQ(t->CurrentItem()->Caption(), QStringLiteral("cust_name"));
  QTest::keyClick(f.W()->FindField(), Qt::Key_Escape);
  EXPECT_FALSE(f.W()->FindField()->isVisible());
  // Keys in a box without rows change nothing.
  TQBTable *empty = f.Add(QStringLiteral("e"), f.Set({}));
  int key = Qt::Key_Down;
  empty->KeyDown(key, Qt::NoModifier);
  EXPECT_EQ(empty->CurrentItem(), nullptr);
}

TEST(QBWorkArea, UniqueAliases) {
  TBuilderFixture f;
  QStringList aliases;
  for (int i = 0; i < 3; ++i)
    aliases << f.Add(QStringLiteral("db.orders"), f.SetOfInts(2))->Alias();
  // The first box takes the name as it is. For the next ones the part before the dot is dropped
  // and a number is added until the alias is free.
  EXPECT_EQ(aliases, QStringList({"db.orders", "orders1", "orders2"}));
  // Without a name the first box keeps an empty alias. The second one would repeat it and so gets
  // a made-up name.
  EXPECT_EQ(f.Add(QString(), f.SetOfInts(1))->Alias(), QString());
  EXPECT_EQ(f.Add(QString(), f.SetOfInts(1))->Alias(), QStringLiteral("TABLE_11"));
  // The last argument chooses the word for the made-up name: PROC with true, where the boxes above
  // got TABLE.
  EXPECT_EQ(f.W()->MakeUniqueAlias(QString(), QString(), true), QStringLiteral("PROC_11"));
  // A name that is still free comes back untouched, with its back quotes and its dot.
  EXPECT_EQ(f.W()->MakeUniqueAlias(QStringLiteral("`db`.`x`"), QString(), false),
            QStringLiteral("`db`.`x`"));

  // The first unnamed box takes the empty alias again; it is needed so that the second one has to
  // be given a name.
  TBuilderFixture lower(MakeQBParser<TLowerCaseParser>());
  lower.Add(QString(), lower.SetOfInts(1));
  EXPECT_EQ(lower.Add(QString(), lower.SetOfInts(1))->Alias(), QStringLiteral("table_11"));
}

TEST(QBWorkArea, PlacementOfNewBoxes) {
  TBuilderFixture f;
  TQBTable *a = f.Add(QStringLiteral("a"), f.SetOfInts(3));
  EXPECT_EQ(a->TopLeft(), QPoint(50, 20));
  TQBTable *b = f.Add(QStringLiteral("b"), f.SetOfInts(3));
  // A new box stands to the right of the one before it, 10 pixels apart and at the same top.
  EXPECT_EQ(b->Left(), a->Left() + a->Width() + 10);
  EXPECT_EQ(b->Top(), a->Top());
  // Boxes that no longer fit the width start a new row at left 50.
  TQBTable *last = b;
  // Adds equal boxes until one has a different top, so the loop ends only because the placement
  // wraps to a new row.
  while (last->Top() == a->Top())
    last = f.Add(QStringLiteral("t"), f.SetOfInts(3));
  EXPECT_EQ(last->Left(), 50);
  // All boxes have three columns and so the same height, which is why the height of the first one
  // gives the top of the second row.
  EXPECT_EQ(last->Top(), a->Top() + a->Height() + 10);
  EXPECT_EQ(f.W()->Tables().first(), last); // the new box is in front
}

TEST(QBWorkArea, ClearContentsKeepsTheGeometryByAlias) {
  TBuilderFixture f;
  // Both rounds use the same data set, so a difference in size after the clearing cannot come from
  // the columns.
  TDataSet *ds = f.SetOfInts(8);
  TQBTable *t = f.Add(QStringLiteral("orders"), ds, QStringLiteral("o"));
  t->SetTopLeft(QPoint(321, 123));
  t->SetWidth(222);
  t->SetHeight(111);
  // Collapsing comes after the height is set, so 111 is the height of the open box. The check
  // below reads it through FullHeight because the box comes back collapsed.
  t->SetExpand(false);
  f.W()->ClearContents();
  ASSERT_TRUE(f.W()->Tables().isEmpty());
  TQBTable *again = f.Add(QStringLiteral("orders"), ds, QStringLiteral("o"));
  EXPECT_EQ(again->TopLeft(), QPoint(321, 123));
  EXPECT_EQ(again->Width(), 222);
  EXPECT_EQ(again->FullHeight(), 111);
  EXPECT_FALSE(again->Expand());
  // The same table under another alias gets an ordinary place: the geometry is found by alias and
  // not by table name.
  TQBTable *other = f.Add(QStringLiteral("orders"), ds, QStringLiteral("p"));
  EXPECT_NE(other->TopLeft(), QPoint(321, 123));
}

TEST(QBWorkArea, CaptionDragsStayInside) {
  TBuilderFixture f;
  TQBTable *t = f.Add(QStringLiteral("t"), f.SetOfInts(3));
  // The point lies on the caption text, where a drag moves the box, and away from the caption
  // buttons.
  const QPoint grab = QPoint(t->CaptionTextRect().left() + 5, t->Top() + 10);
  // From (50, 20) the move would lead to (-350, -380); each coordinate is held at 0.
  Drag(f.W(), grab, grab - QPoint(400, 400));
  EXPECT_EQ(t->TopLeft(), QPoint(0, 0));
  f.W()->SetScrollPos(4000, 4000);
  t->SetTopLeft(QPoint(4500, 4500));
  // The box is placed in work-area coordinates while mouse events use those of the viewport, so
  // the scroll position of 4000 is taken off both values.
  const QPoint g2(t->CaptionTextRect().left() + 5 - 4000, t->Top() + 10 - 4000);
  Drag(f.W(), g2, g2 + QPoint(800, 800));
  // At the far end it is the right and bottom edges that stop at the limit, not the top left
  // corner.
  EXPECT_EQ(t->Left() + t->Width(), TQBWorkArea::MaxExtent);
  EXPECT_EQ(t->Top() + t->Height(), TQBWorkArea::MaxExtent);
}

TEST(QBWorkArea, TabVisitsEveryBoxOnce) {
  TBuilderFixture f;
  QList<TQBTable *> boxes;
  for (int i = 0; i < 4; ++i)
    boxes << f.Add(QStringLiteral("t%1").arg(i), f.SetOfInts(2));
  f.W()->setFocus();
  QList<TQBTable *> seen;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(f.W(), Qt::Key_Tab);
    // If something other than a box were selected, the cast would give null and the comparison at
    // the end would fail.
    seen << dynamic_cast<TQBTable *>(f.W()->SelectionObject());
  }
  // The order of the visits is left open, so both lists are sorted. A box visited twice would push
  // another one out and make the lists differ.
  std::sort(seen.begin(), seen.end());
  std::sort(boxes.begin(), boxes.end());
  EXPECT_EQ(seen, boxes);
}

TEST(QBWorkArea, FieldDragMakesLinksOfFittingTypes) {
  TBuilderFixture f;
  TQBTable *o =
      f.Add(QStringLiteral("orders"), f.Set({{"id", ftInteger}, {"note", ftString}}), "o");
  TQBTable *c = f.Add(QStringLiteral("customers"),
                      f.Set({{"name", ftString}, {"order_id", ftLargeint}}), "c");
  // Gives the middle of a row, moved 10 pixels to the right, as the start or the target of a drag.
  auto row = [&](TQBTable *t, int i) {
    return Centre(t->GetItemRect(t->Fields()[i])) + QPoint(10, 0);
  };
  // integer onto text: no link while the types are checked
  Drag(f.W(), row(o, 0), row(c, 0));
  EXPECT_TRUE(f.W()->Links().isEmpty());
  f.B->SetCheckLinkFieldsType(false);
  Drag(f.W(), row(o, 0), row(c, 0));
  EXPECT_EQ(f.W()->Links().size(), 1);
  // Switching the check back on does not touch the link made without it, so the next fitting drag
  // brings the count to two. Integer and large integer fit each other.
  f.B->SetCheckLinkFieldsType(true);
  Drag(f.W(), row(o, 0), row(c, 1));
  ASSERT_EQ(f.W()->Links().size(), 2);
  // The same pair again makes no second link.
  Drag(f.W(), row(o, 0), row(c, 1));
  EXPECT_EQ(f.W()->Links().size(), 2);
  TQBJoinDefs *joins = f.B->Parser()->JoinDefs();
  EXPECT_EQ(joins->Count(), 2);
  // The key of a join definition is alias and field of one side, then field and alias of the
  // other.
  ASSERT_NE(joins->Find("o", "id", "order_id", "c"), nullptr);
  // Removing a link removes its join definition.
  TQBLink *link = f.W()->FindLink(o, c, o->Fields()[0], c->Fields()[1]);
  ASSERT_NE(link, nullptr);
  link->Remove();
  f.Flush();
  EXPECT_EQ(f.W()->Links().size(), 1);
  EXPECT_EQ(joins->Find("o", "id", "order_id", "c"), nullptr);
  // The definition that is left belongs to the first link, id to name: removing one link leaves
  // others between the same boxes alone.
  EXPECT_EQ(joins->Count(), 1);
}

TEST(QBWorkArea, AliasEditor) {
  TBuilderFixture f;
  TQBTable *a = f.Add(QStringLiteral("orders"), f.SetOfInts(2));
  TQBTable *b = f.Add(QStringLiteral("customers"), f.SetOfInts(2));
  f.W()->EditTableAlias(b);
  f.W()->EditName()->setText(QStringLiteral("orders"));
  try {
    // The editor is applied by a direct call, so the exception arrives here instead of being
    // turned into a message dialog.
    f.W()->ApplyNameEditor();
    ADD_FAILURE() << "a duplicate alias was taken";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Table with alias orders already exists"));
  }
  EXPECT_EQ(b->Alias(), QStringLiteral("customers"));
  f.W()->EditTableAlias(b);
  f.W()->EditName()->setText(QStringLiteral("c.x"));
  f.W()->ApplyNameEditor();
  // A dot is taken out of the typed alias, so "c.x" becomes "cx". The model's table definition is
  // renamed along with the box.
  EXPECT_EQ(b->Alias(), QStringLiteral("cx"));
  EXPECT_NE(f.B->Parser()->TableDefs()->FindByAlias(QStringLiteral("cx")), nullptr);
  // With an alias different from the table name the caption shows both, the table name in
  // brackets.
  EXPECT_EQ(b->Caption(), QStringLiteral("cx (customers)"));
  (void)a;
}

// The alias typed over a box's caption and confirmed with Enter: one that
// another box has is refused with an error message, and the box keeps its
// alias; another one is taken.
TEST(QBWorkArea, AnAliasTypedOverTheCaptionIsTakenOrRefusedWithAMessage) {
  TBuilderFixture f;
  f.Add(QStringLiteral("orders"), f.SetOfInts(2));
  TQBTable *b = f.Add(QStringLiteral("customers"), f.SetOfInts(2));
  QStringList shown;
  // Stands in for the user at each dialog: it notes the texts of the labels that are not empty,
  // then confirms.
  SetDialogRunHook([&](QDialog *d) {
    for (const QLabel *label : d->findChildren<QLabel *>())
      if (!label->text().isEmpty())
        shown << label->text();
    // Queued, so that the dialog is closed from the event loop after the hook has returned and not
    // while it is still being called.
    QMetaObject::invokeMethod(d, [d] { d->done(mrOk); }, Qt::QueuedConnection);
  });
  // A null message means that no dialog may appear. The refused alias has to come first, since its
  // case expects the box to be called customers still.
  struct TCase {
    const char *Typed, *Alias, *Message;
  } cases[] = {{"orders", "customers", "Table with alias orders already exists"},
               {"c", "c", nullptr}};
  for (const TCase &c : cases) {
    shown.clear();
    f.W()->EditTableAlias(b);
    QLineEdit *editor = f.W()->EditName();
    ASSERT_TRUE(editor->isVisible()) << c.Typed;
    // The old alias is selected so that typing replaces it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(c.Typed));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible()) << c.Typed;
    EXPECT_EQ(b->Alias(), QLatin1String(c.Alias)) << c.Typed;
    EXPECT_EQ(shown, c.Message ? QStringList(QLatin1String(c.Message)) : QStringList()) << c.Typed;
  }
  // The hook refers to the local list, so it is taken out before that list goes away.
  SetDialogRunHook(nullptr);
}

TEST(QBLinks, AnchorsHintAndIdentifier) {
  TBuilderFixture f;
  TQBTable *o = f.Add(QStringLiteral("orders"), f.Set({{"id", ftInteger}}), "o");
  TQBTable *c =
      f.Add(QStringLiteral("cust"), f.Set({{"name", ftString}, {"order_id", ftInteger}}), "c");
  // The expected sides hold only while orders lies wholly to the left: the link then leaves its
  // right edge and enters the left edge of the other box.
  ASSERT_LT(o->Left() + o->Width(), c->Left());
  TQBLink *l = f.B->Links()->AddLink(o, c, o->Fields()[0], c->Fields()[1]);
  ASSERT_NE(l, nullptr);
  const QList<QPoint> &p = l->Points();
  // A fresh link has four points: an anchor on each box edge, and next to each the end of a 10
  // pixel stub.
  ASSERT_EQ(p.size(), 4);
  const QRect r1 = o->Fields()[0]->BoundsRect(), r2 = c->Fields()[1]->BoundsRect();
  EXPECT_EQ(p[0].x(), r1.left() + r1.width());
  EXPECT_EQ(p[0].y(), r1.top() + r1.height() / 2);
  EXPECT_EQ(p[1].x(), p[0].x() + 10);
  EXPECT_EQ(p[3].x(), r2.left());
  EXPECT_EQ(p[2].x(), p[3].x() - 10);
  EXPECT_EQ(l->Hint(), QStringLiteral("o.id=c.order_id"));
  // The hint is built from the aliases, the identifier from the table names.
  EXPECT_EQ(l->LinkID(), QStringLiteral("orders_id-cust_order_id"));
  // The right box moved past the left one: both anchors switch sides.
  c->SetLeft(0);
  o->SetLeft(600);
  // The points are worked out anew after both boxes have moved; they are then read again from the
  // link.
  l->SetBoundaryRect();
  EXPECT_EQ(l->Points()[0].x(), o->Fields()[0]->BoundsRect().left());
  EXPECT_EQ(l->Points()[1].x(), l->Points()[0].x() - 10);
  const QRect moved = c->Fields()[1]->BoundsRect();
  EXPECT_EQ(l->Points()[3].x(), moved.left() + moved.width());
  EXPECT_THROW(l->GetPoint(4), Exception);
  try {
    l->GetPoint(7);
  } catch (const Exception &e) {
    // The blank at the end belongs to the message text.
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid index = 7 "));
  }
}

TEST(QBLinks, HitToleranceGrowsWithBends) {
  TBuilderFixture f;
  TQBTable *o = f.Add(QStringLiteral("o"), f.SetOfInts(1));
  TQBTable *c = f.Add(QStringLiteral("c"), f.SetOfInts(1));
  TQBLink *l = f.B->Links()->AddLink(o, c, o->Fields()[0], c->Fields()[0]);
  const QPoint a = l->Points()[1], b = l->Points()[2];
  // Both boxes have one row and the same top, so the piece between the stubs is level and the
  // height of either end will do.
  const QPoint mid((a.x() + b.x()) / 2, a.y());
  // The tolerance equals the number of points: with four of them a distance of 4 hits and 5
  // misses.
  EXPECT_EQ(l->HitTest(mid + QPoint(0, 4)), htTClient);
  EXPECT_EQ(l->HitTest(mid + QPoint(0, 5)), htTOutSide);
  // Two bends make six points: a tolerance of six.
  l->InsertPoint(2, QPoint(a.x() + 5, a.y() + 100));
  // Index 3 puts this bend behind the one just inserted and before the second stub, which gives a
  // level piece 100 pixels lower.
  l->InsertPoint(3, QPoint(b.x() - 5, b.y() + 100));
  const QPoint low((a.x() + b.x()) / 2, a.y() + 100);
  EXPECT_EQ(l->HitTest(low + QPoint(0, 6)), htTClient);
  EXPECT_EQ(l->HitTest(low + QPoint(0, 7)), htTOutSide);
  EXPECT_EQ(l->HitTest(QPoint(a.x() + 5, a.y() + 100)), htTPoint);
  // Insert point on the first stub adds nothing.
  TQBPopupMenu menu;
  // The stub is 10 pixels long, so 5 to the left of its end is its middle.
  l->PopupMenu(&menu, a.x() - 5, a.y(), htTClient);
  const int before = l->CountPoints();
  menu.Item(0)->trigger();
  EXPECT_EQ(l->CountPoints(), before);
}

TEST(QBLinks, JoinDialogWritesKindAndOperatorWithTheModel) {
  TBuilderFixture f;
  TQBTable *o = f.Add(QStringLiteral("orders"), f.Set({{"id", ftInteger}, {"k", ftInteger}}), "o");
  TQBTable *c =
      f.Add(QStringLiteral("cust"), f.Set({{"order_id", ftInteger}, {"k", ftInteger}}), "c");
  // Two links join the same pair of tables. The kind of join is common to both, whereas each link
  // has its own operator.
  TQBLink *l1 = f.B->Links()->AddLink(o, c, o->Fields()[0], c->Fields()[0]);
  TQBLink *l2 = f.B->Links()->AddLink(o, c, o->Fields()[1], c->Fields()[1]);
  ASSERT_TRUE(l1 && l2);
  // Link, parser and the support for full joins have to be set before FormShow, which fills the
  // controls from them.
  TfmLinkProp dialog;
  dialog.SetLink(l1);
  dialog.SetParser(f.B->Parser());
  dialog.SetFullOuterJoinSupported(false);
  dialog.FormShow();
  EXPECT_EQ(dialog.laCaption()->text(), QStringLiteral("join tables: orders (o) and cust (c)"));
  EXPECT_EQ(dialog.chLeftOuter()->text(), QStringLiteral("Include all from orders"));
  dialog.chLeftOuter()->click();
  // Without full outer joins the two boxes exclude each other: ticking the right one clears the
  // left one.
  dialog.chRightOuter()->click();
  EXPECT_FALSE(dialog.chLeftOuter()->isChecked());
  EXPECT_TRUE(dialog.chRightOuter()->isChecked());
  dialog.cbConditions()->setCurrentText(QStringLiteral(">="));
  dialog.buOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(l1->Join()->Kind(), qbjROuterJoin);
  EXPECT_EQ(l1->Condition(), QStringLiteral(">="));
  TQBJoinDefs *joins = f.B->Parser()->JoinDefs();
  EXPECT_EQ(joins->Find("o", "id", "order_id", "c")->Operator(), QStringLiteral(">="));
  // The dialog was opened for the first link, yet the definition of the second has the new kind as
  // well.
  EXPECT_EQ(joins->Find("o", "k", "k", "c")->Kind(), qbjROuterJoin);
  const QString sql = f.B->SQL();
  // Written either way round: the writer may turn a right join into a left one.
  EXPECT_TRUE(sql.contains(QStringLiteral("RIGHT OUTER JOIN `cust`")) ||
              sql.contains(QStringLiteral("LEFT OUTER JOIN `orders`")))
      << sql.toStdString();

  // A link the model does not know is left as it was.
  joins->Delete(joins->Find("o", "k", "k", "c")->Index());
  QString error;
  // The refusal must come before anything is written: the operator stays "=" and the kind is still
  // the one the dialog set.
  EXPECT_FALSE(ApplyLinkProperties(l2, f.B->Parser(), true, false, QStringLiteral("<"), error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(l2->Condition(), QStringLiteral("="));
  EXPECT_EQ(l2->Join()->Kind(), qbjROuterJoin);

  TfmLinkProp empty;
  EXPECT_THROW(empty.FormShow(), Exception);
}

TEST(QBLinks, BadInputIsAnErrorAndLeavesTheDiagram) {
  // The second builder supplies a box that belongs to a different work area.
  TBuilderFixture f, other;
  TQBTable *o = f.Add(QStringLiteral("orders"), f.SetOfInts(2), "o");
  TQBTable *c = f.Add(QStringLiteral("cust"), f.SetOfInts(2), "c");
  TQBTable *stray = other.Add(QStringLiteral("stray"), other.SetOfInts(1));
  TQBLink *l = f.B->Links()->AddLink(o, c, o->Fields()[0], c->Fields()[0]);
  ASSERT_NE(l, nullptr);
  // A copy of the points and the SQL text are kept, so that the end of the test can show that none
  // of the failed calls changed anything.
  const QList<QPoint> points = l->Points();
  const QString sql = f.B->SQL();
  // A link to a box of another work area.
  TQBJoin join(o, stray);
  // The constructor is called directly and throws for a foreign box, whereas AddLink answers the
  // same case with a null result.
  try {
    TQBLink bad(f.W(), &join, o->Fields()[0], stray->Fields()[0]);
    ADD_FAILURE() << "a link to a foreign box was made";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid table stray in Link control"));
  }
  // A box of another work area is never linked.
  EXPECT_EQ(f.B->Links()->AddLink(o, stray, o->Fields()[1], stray->Fields()[0]), nullptr);
  // Points out of range.
  for (int index : {-1, 4, 9})
    try {
      // Valid indexes are 0 to 3, so -1 and 4 lie just outside the range on either side.
      l->SetPoint(index, QPoint(1, 1));
      ADD_FAILURE() << index;
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid index = %1 ").arg(index));
    }
  // Index 1 is within the range, but a stub cannot be deleted, and the message is the same as for
  // an index out of range.
  try {
    l->DeletePoint(1); // an anchor's stub
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid index = 1 "));
  }
  EXPECT_EQ(f.W()->Links().size(), 1);
  EXPECT_EQ(l->Points(), points);
  EXPECT_EQ(f.B->Parser()->JoinDefs()->Count(), 1);
  EXPECT_EQ(f.B->SQL(), sql);
  // The join dialog without a link.
  TfmLinkProp dialog;
  try {
    dialog.FormShow();
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid link"));
  }
}
