// The automatic layout: groups of linked objects on a grid of 200-unit
// cells, packed with the unlinked objects after them; and the database
// page's layout, search and re-styling operations that use it.

#include "designer/model/vDBDArrangement.h"
#include "designer/model/vDBDModel.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

namespace {

class ArrangeTest : public DiagramTest {
protected:
  QList<TvDBDFloatObject *> Boxes(const QList<QSize> &sizes) {
    QList<TvDBDFloatObject *> list;
    for (const QSize &s : sizes)
      list << AddBox(TRect(500, 500, 500 + s.width(), 500 + s.height()));
    return list;
  }
  QList<TvDBDFloatObject *> Links() const {
    QList<TvDBDFloatObject *> list;
    for (int i = 0; i < page->ObjectsCount(); ++i)
      if (qobject_cast<TvDBDConnector *>(page->GetObject(i)))
        list << page->GetObject(i);
    return list;
  }
  static QList<QPoint> Places(const QList<TvDBDFloatObject *> &objects) {
    QList<QPoint> places;
    for (TvDBDFloatObject *o : objects)
      places << o->BasePointL();
    return places;
  }
  static TRect Arrange(TvQDArrange &arrange) {
    TRect r(-1, -1, -1, -1);
    arrange.Arrange(r);
    return r;
  }
  static bool Overlap(const TvDBDFloatObject *a, const TvDBDFloatObject *b) {
    const TRect x = a->ObjRectL(), y = b->ObjRectL();
    return x.Left < y.Right && y.Left < x.Right && x.Top < y.Bottom && y.Top < x.Bottom;
  }
};

} // namespace

TEST_F(ArrangeTest, GroupsAndTheirPlaces) {
  // One object: no groups, nothing moves, the rectangle is left alone.
  {
    const QList<TvDBDFloatObject *> one = Boxes({QSize(100, 60)});
    TvQDArrange arrange(one, Links());
    EXPECT_EQ(arrange.GroupCount(), 0);
    EXPECT_EQ(Arrange(arrange), TRect(-1, -1, -1, -1));
    EXPECT_EQ(one[0]->BasePointL(), QPoint(500, 500));
  }
  // Only unlinked objects: one group packed near-square from (0, 0), 20 apart.
  {
    const QList<TvDBDFloatObject *> four = Boxes(QList<QSize>(4, QSize(100, 60)));
    TvQDArrange arrange(four, Links());
    ASSERT_EQ(arrange.GroupCount(), 1);
    EXPECT_TRUE(arrange.GetGroup(0)->Unlinked());
    EXPECT_EQ(arrange.GetGroup(1), nullptr);
    const TRect r = Arrange(arrange);
    EXPECT_EQ(Places(four),
              (QList<QPoint>{QPoint(0, 0), QPoint(0, 80), QPoint(120, 0), QPoint(120, 80)}));
    EXPECT_EQ(r, TRect(0, 0, 220, 140));
  }
}

TEST_F(ArrangeTest, LinkedGroupsComeFirstInInputOrderOnTheirCells) {
  // Input: a lone box, the pair b-c, a box whose only link leads outside
  // the list, another lone box.
  const QList<TvDBDFloatObject *> boxes = Boxes(QList<QSize>(5, QSize(100, 60)));
  TvDBDFloatObject *outside = AddBox(TRect(0, 0, 50, 50));
  Connect(boxes[1], boxes[2]);
  Connect(outside, boxes[3]);
  TvQDArrange arrange(boxes, Links());
  ASSERT_EQ(arrange.GroupCount(), 3);
  // The unlinked group is built first; the linked ones follow by their
  // first table's place in the input.
  EXPECT_TRUE(arrange.GetGroup(0)->Unlinked());
  EXPECT_EQ(arrange.GetGroup(0)->Tables().Count(), 2);
  EXPECT_EQ(arrange.GetGroup(1)->Tables().GetTable(0)->Table(), boxes[1]);
  EXPECT_EQ(arrange.GetGroup(2)->Tables().GetTable(0)->Table(), boxes[3]);
  // The link to the object outside the list resolves to nothing.
  TvArrTable *lonely = arrange.GetGroup(2)->Tables().GetTable(0);
  EXPECT_EQ(lonely->LinkCount(), 1);
  EXPECT_EQ(lonely->GetArrTable(0), nullptr);
  EXPECT_EQ(lonely->GetArrTable(1), nullptr);
  Arrange(arrange);
  // The pair in adjacent cells, 200 apart; it presses against its partner
  // and so runs every pass.
  EXPECT_EQ(boxes[1]->BasePointL(), QPoint(0, 0));
  EXPECT_EQ(boxes[2]->BasePointL(), QPoint(200, 0));
  EXPECT_EQ(arrange.GetGroup(0)->Passes(), TvArrGroup::MaxPasses);
  // The outside-linked box: its own group at its cell (0, 0), placed after the pair.
  EXPECT_EQ(arrange.GetGroup(1)->Bounds(), TRect(0, 0, 0, 0));
  EXPECT_EQ(boxes[3]->BasePointL(), QPoint(0, 200));
  // The unlinked boxes last, offset to where the next group would go.
  EXPECT_GE(boxes[0]->BasePointL().y() + boxes[4]->BasePointL().y(), 400);
  for (int i = 0; i < boxes.size(); ++i)
    for (int j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << i << " " << j;
}

TEST_F(ArrangeTest, GroupsKeepNoEmptyCellLinesAndMakeRoomForLargeObjects) {
  // A star and a chain of small boxes: every column and row of the group's
  // bounds is used.
  const QList<TvDBDFloatObject *> boxes = Boxes(QList<QSize>(9, QSize(100, 60)));
  for (int i = 1; i < 5; ++i)
    Connect(boxes[0], boxes[i]);
  for (int i = 5; i < 9; ++i)
    Connect(boxes[i - 1], boxes[i]);
  {
    TvQDArrange arrange(boxes, Links());
    ASSERT_EQ(arrange.GroupCount(), 1);
    Arrange(arrange);
    TvArrGroup *g = arrange.GetGroup(0);
    QSet<int> columns, rows;
    for (TvArrTable *t : g->Tables().Items()) {
      columns.insert(t->X);
      rows.insert(t->Y);
    }
    const TRect &b = g->Bounds();
    for (int x = b.Left; x <= b.Right; ++x)
      EXPECT_TRUE(columns.contains(x)) << "column " << x;
    for (int y = b.Top; y <= b.Bottom; ++y)
      EXPECT_TRUE(rows.contains(y)) << "row " << y;
    // Each box at its cell's corner.
    for (TvArrTable *t : g->Tables().Items())
      EXPECT_EQ(t->Table()->BasePointL(), QPoint((t->X - b.Left) * 200, (t->Y - b.Top) * 200));
  }
  // The same links with two wide and one tall box: (184 + 16) div 200 is
  // one extra cell, so nothing overlaps.
  for (int i : {0, 3})
    boxes[i]->SetWidthL(184);
  boxes[6]->SetHeightL(390);
  TvQDArrange arrange(boxes, Links());
  Arrange(arrange);
  for (int i = 0; i < boxes.size(); ++i)
    for (int j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << i << " " << j;
  // 183 wide needs no extra cell: the same layout as the small boxes.
  EXPECT_EQ((183 + TvArrGroup::SizeAdd) / TvArrGroup::CellSize, 0);
}

// A box larger than its cells with no later column or row of its group to
// push (the group's last ones) widens and heightens its group's place, so
// that the groups packed after it stand clear of it; they overlapped it.
TEST_F(ArrangeTest, AGroupsPlaceHoldsItsBoxesLargerThanTheirCells) {
  for (const QSize large : {QSize(250, 60), QSize(100, 250), QSize(450, 420)}) {
    const QList<TvDBDFloatObject *> boxes =
        Boxes({QSize(100, 60), large, QSize(100, 60), QSize(100, 60), QSize(100, 60)});
    Connect(boxes[0], boxes[1]);
    Connect(boxes[2], boxes[3]);
    TvQDArrange arrange(boxes, Links());
    ASSERT_EQ(arrange.GroupCount(), 3);
    const TRect r = Arrange(arrange);
    for (int i = 0; i < boxes.size(); ++i) {
      EXPECT_LE(boxes[i]->ObjRectL().Right, r.Right) << i;
      EXPECT_LE(boxes[i]->ObjRectL().Bottom, r.Bottom) << i;
      for (int j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Overlap(boxes[i], boxes[j]))
            << large.width() << "x" << large.height() << ": " << i << " " << j;
    }
    for (TvDBDFloatObject *b : boxes)
      TvDBDFloatObject::Free(b);
  }
}

// The database page: the layout of its visible boxes, search by name and
// the styles of its objects.
class ModelPageTest : public DiagramTest {
protected:
  void SetUp() override {
    mpage = qobject_cast<TvDBDModelPage *>(db.Add());
    ASSERT_NE(mpage, nullptr);
  }
  TvDBDTable *Table(const QString &name, QPoint at, const QString &parent = QString()) {
    TvDBDEntityMetadata e;
    e.Name = name;
    TvDBDAttributeMetadata id;
    id.Name = QStringLiteral("id");
    id.DataType = QStringLiteral("int");
    e.Attributes << id;
    e.PrimaryKey << QStringLiteral("id");
    if (!parent.isEmpty()) {
      TvDBDAttributeMetadata ref = id;
      ref.Name = parent + QStringLiteral("_id");
      e.Attributes << ref;
      e.ForeignKeys << TvDBDForeignKeyMetadata{
          QStringLiteral("fk_") + name, {ref.Name}, parent, {QStringLiteral("id")}};
    }
    return db.AddTable(mpage, e, at);
  }
  TvDBDModel db;
  TvDBDModelPage *mpage = nullptr;
};

TEST_F(ModelPageTest, ArrangingTheVisibleBoxesAndFindingByName) {
  TvDBDTable *customers = Table(QStringLiteral("Customers"), QPoint(700, 700));
  // One object: it stays where it is but ends selected.
  mpage->ArrangeObjects(QList<TvDBDFloatObject *>());
  EXPECT_EQ(customers->BasePointL(), QPoint(700, 700));
  EXPECT_TRUE(customers->Selected());
  TvDBDTable *orders =
      Table(QStringLiteral("orders"), QPoint(900, 300), QStringLiteral("Customers"));
  TvDBDTable *hidden = Table(QStringLiteral("hidden"), QPoint(1500, 1500));
  TvDBDTable *lone = Table(QStringLiteral("lone"), QPoint(1200, 900));
  db.LinkRelations(mpage);
  ASSERT_EQ(db.Relations(mpage).size(), 1);
  db.HideObjects(mpage, QList<TvDBDTable *>{hidden});
  mpage->ArrangeObjects(QList<TvDBDFloatObject *>());
  // The linked pair on adjacent cells, the lone box after them; the hidden
  // box keeps its place and is not selected.
  QList<QPoint> pair{customers->BasePointL(), orders->BasePointL()};
  std::sort(pair.begin(), pair.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
  EXPECT_EQ(pair, (QList<QPoint>{QPoint(0, 0), QPoint(200, 0)}));
  EXPECT_EQ(lone->BasePointL(), QPoint(0, 200));
  EXPECT_EQ(hidden->BasePointL(), QPoint(1500, 1500));
  EXPECT_EQ(mpage->SelectionCount(), 3);
  EXPECT_FALSE(hidden->Selected());
  // The relation followed its boxes.
  TvDBDRelation *r = db.Relations(mpage).first();
  EXPECT_LT(r->ObjRectL().Right, 400);

  // Search: the beginning of the name, without case unless asked.
  EXPECT_EQ(mpage->FindObject(QStringLiteral("cust"), false), customers);
  EXPECT_EQ(mpage->FindObject(QStringLiteral("cust"), true), nullptr);
  EXPECT_EQ(mpage->FindObject(QStringLiteral("Cust"), true), customers);
  EXPECT_EQ(mpage->FindObject(QStringLiteral("ord"), false), orders);
  EXPECT_EQ(mpage->FindObject(QString(), false), nullptr);
  EXPECT_EQ(mpage->FindObject(QStringLiteral("fk_"), false), nullptr); // relations are not found
  EXPECT_TRUE(db.FocusToObject(QStringLiteral("lo"), false));
  EXPECT_TRUE(lone->Selected());
}

TEST_F(ModelPageTest, ObjectsTakeTheirElementStylesAgain) {
  TvDBDTable *a = Table(QStringLiteral("a"), QPoint(20, 20));
  TvDBDTable *b = Table(QStringLiteral("b"), QPoint(300, 20));
  TvDBDComment *c = db.AddComment(mpage, QPoint(20, 300), QStringLiteral("note"));
  const int width = a->WidthL();
  // The table style changes: the boxes keep their look until reset.
  TvDBDObjectAttr *style = mpage->Options()->Attributes(vdbdTable);
  style->SetBackgroundColor(0x00E0FF);
  style->SetPenColor(0x800000);
  TFont font;
  font.Assign(const_cast<TFont *>(style->Font()));
  font.SetSize(16);
  font.SetColor(0x000080);
  style->SetFont(&font);
  EXPECT_NE(a->BrushColor(), TColor(0x00E0FF));
  // Only the selection.
  mpage->UnselectAll();
  mpage->AddObjToSelection(b);
  const int entries = db.UndoCount();
  mpage->ResetObjectStyle(true);
  EXPECT_EQ(db.UndoCount(), entries);
  EXPECT_NE(a->BrushColor(), TColor(0x00E0FF));
  EXPECT_EQ(b->BrushColor(), TColor(0x00E0FF));
  EXPECT_EQ(b->BaseBrushColor(), TColor(0x00E0FF));
  EXPECT_EQ(b->FontColor(), TColor(0x000080));
  EXPECT_EQ(b->BaseFontColor(), TColor(0x000080));
  EXPECT_EQ(b->PenColor(), TColor(0x800000));
  EXPECT_EQ(b->FontSize(), 16);
  EXPECT_GT(b->WidthL(), width); // laid out again in the larger font
  // Everything: the table and the comment in their own styles.
  mpage->Options()->Attributes(vdbdComment)->SetBackgroundColor(0xC0FFC0);
  mpage->ApplyStyleOptions(true, false);
  EXPECT_EQ(a->BrushColor(), TColor(0x00E0FF));
  EXPECT_EQ(c->BrushColor(), TColor(0xC0FFC0));
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(db.UndoBlocked());
  // A selected box's title is drawn in the selection style.
  mpage->Options()->Attributes(vdbdSelected)->SetBackgroundColor(0x0000FF); // red
  mpage->ApplyStyleOptions(false, false);
  QImage image(700, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    mpage->DrawTo(painter, QRegion(image.rect()), TvDBDScalingSystem(), pmNormal);
  }
  const QPoint inTitle(b->ObjRectL().Right - 6, b->ObjRectL().Top + b->TitleHeightL() / 2);
  EXPECT_EQ(image.pixelColor(inTitle), QColor(0xFF, 0, 0));
  const QPoint otherTitle(a->ObjRectL().Right - 6, a->ObjRectL().Top + a->TitleHeightL() / 2);
  EXPECT_NE(image.pixelColor(otherTitle), QColor(0xFF, 0, 0));
}
