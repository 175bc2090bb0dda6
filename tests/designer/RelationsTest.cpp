// Relations between boxes: the type, ends and cardinality that follow the
// columns, hints, the name label's place, the pens and the end marks of the
// two notations, virtual relations, and the model's lookups around them.

#include "designer/model/vDBDModel.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

TvDBDAttributeMetadata Column(const char *name, bool nullable = false) {
  TvDBDAttributeMetadata a;
  a.Name = QString::fromLatin1(name);
  a.DataType = QStringLiteral("int");
  a.Nullable = nullable;
  return a;
}

class RelationsTest : public DiagramTest {
protected:
  void SetUp() override {
    mpage = db.Add();
    db.SetCurrentPage(mpage);
    TvDBDEntityMetadata parent;
    parent.Name = QStringLiteral("parent");
    parent.Attributes << Column("id");
    parent.PrimaryKey = {"id"};
    db.AddTable(mpage, parent, QPoint(20, 20));
  }
  TvDBDModelOptions *Options() const { return qobject_cast<TvDBDModelOptions *>(mpage->Options()); }
  // The model's page drawn at a zoom, as on screen.
  QImage Draw(QSize size, QColor background = Qt::white) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    TvDBDScalingSystem scale;
    mpage->DrawTo(painter, QRegion(image.rect()), scale, pmNormal);
    return image;
  }

  // A child at the right of the parent with one foreign key to it.
  TvDBDRelation *Child(const QList<TvDBDAttributeMetadata> &columns, const QStringList &key,
                       const QStringList &fkColumns, const QList<QStringList> &unique = {}) {
    TvDBDEntityMetadata e;
    e.Name = QStringLiteral("child");
    e.Attributes = columns;
    e.PrimaryKey = key;
    e.AlternateKeys = unique;
    QStringList ref;
    for (qsizetype i = 0; i < fkColumns.size(); ++i)
      ref << QStringLiteral("id");
    e.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk_parent"), fkColumns,
                                             QStringLiteral("parent"), ref};
    db.AddTable(mpage, e, QPoint(400, 20));
    db.LinkRelations(mpage);
    const QList<TvDBDRelation *> relations = db.Relations(mpage);
    return relations.size() == 1 ? relations.first() : nullptr;
  }

  TvDBDModel db;
  TvDBDCustomModelPage *mpage = nullptr;
};

} // namespace

TEST_F(RelationsTest, TypeEndsAndCardinalityFollowTheColumns) {
  const struct {
    const char *Name;
    QList<TvDBDAttributeMetadata> Columns;
    QStringList Key, Fk;
    QList<QStringList> Unique;
    TvDBDRelationType Type;
    TvDBDRelationPartiality PartChild;
    TvDBDRelationCardinality Cardinality;
    bool OneToOne, Linked;
  } cases[] = {
      // The key over the child's whole primary key: identifying, linked.
      {"identifying", {Column("pid"), Column("line")}, {"pid", "line"}, {"pid"}, {},
       rtIdentifying, rpMandatory, rcZeroOrMany, false, true},
      // A nullable column outside the key: non-identifying, optional.
      {"nullable", {Column("id"), Column("pid", true)}, {"id"}, {"pid"}, {},
       rtNonIdentifying, rpOptional, rcZeroOrMany, false, false},
      // A unique key on exactly its columns: zero or one.
      {"unique", {Column("id"), Column("pid")}, {"id"}, {"pid"}, {{"pid"}},
       rtNonIdentifying, rpMandatory, rcZeroOrOne, false, false},
      // A unique key on more columns does not count.
      {"wider unique", {Column("id"), Column("pid"), Column("x")}, {"id"}, {"pid"}, {{"pid", "x"}},
       rtNonIdentifying, rpMandatory, rcZeroOrMany, false, false},
      // Primary key to primary key: one to one (and zero or one).
      {"one to one", {Column("id")}, {"id"}, {"id"}, {},
       rtIdentifying, rpMandatory, rcZeroOrOne, true, true},
  };
  for (const auto &c : cases) {
    TvDBDRelation *r = Child(c.Columns, c.Key, c.Fk, c.Unique);
    ASSERT_NE(r, nullptr) << c.Name;
    EXPECT_EQ(r->RelationType(), c.Type) << c.Name;
    EXPECT_EQ(r->PartChild(), c.PartChild) << c.Name;
    EXPECT_EQ(r->PartParent(), rpMandatory) << c.Name;
    EXPECT_EQ(r->ChildCardinalityType(), c.Cardinality) << c.Name;
    EXPECT_EQ(r->ChildCardinality(), -1) << c.Name;
    EXPECT_EQ(r->OneToOne(), c.OneToOne) << c.Name;
    EXPECT_EQ(r->ChildTable()->Linked(), c.Linked) << c.Name;
    EXPECT_EQ(int(r->Line()->PenStyle()), TvDBDBaseRelation::PenStyleOf(c.Type)) << c.Name;
  }
  // The pens of the four types; another value keeps the pen.
  EXPECT_EQ(TvDBDBaseRelation::PenStyleOf(rtIdentifying), psSolid);
  EXPECT_EQ(TvDBDBaseRelation::PenStyleOf(rtNonIdentifying), psDash);
  EXPECT_EQ(TvDBDBaseRelation::PenStyleOf(rtInformative), psDashDot);
  EXPECT_EQ(TvDBDBaseRelation::PenStyleOf(rtVirtual), psDot);
  EXPECT_EQ(TvDBDBaseRelation::PenStyleOf(7), -1);
}

TEST_F(RelationsTest, HintAndNameLabel) {
  TvDBDRelation *r = Child({Column("id"), Column("a"), Column("b")}, {"id"}, {"a", "b"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Hint(), QStringLiteral("fk_parent\rParent: parent(id,id)\rChild: child(a,b)"));
  EXPECT_FALSE(r->Hint().contains(QLatin1Char('\n')));
  // The boxes side by side: one horizontal segment; the label is centred
  // on it, its top 4 below.
  ASSERT_GE(r->PointsCount(), 2);
  int best = 0, extent = -1;
  for (int i = 0; i + 1 < r->PointsCount(); ++i) {
    const int e = std::abs(r->GetPointL(i + 1).x() - r->GetPointL(i).x());
    if (e > extent) {
      extent = e;
      best = i;
    }
  }
  ASSERT_GT(extent, 0);
  const QPoint a = r->GetPointL(best), b = r->GetPointL(best + 1);
  const TRect label = r->LabelRectL();
  EXPECT_LE(std::abs((label.Left + label.Right) / 2 - (a.x() + b.x()) / 2), 1);
  EXPECT_EQ(label.Top, std::min(a.y(), b.y()) + 4);
  EXPECT_GT(label.Width(), 20);
}

TEST(RelationMarks, IDEF1XAndIEGeometry) {
  const QSize letter(7, 11);
  // The child at the right end of a line going left.
  const TPointArray left = {QPoint(100, 50), QPoint(60, 50)};
  TvDBDNotationMarks m = TvDBDBaseRelation::MarksOf(left, mnIDEF1x, rpOptional, rpMandatory,
                                                    rcZeroOrMany, -1, false, letter);
  EXPECT_TRUE(m.HasDot);
  EXPECT_TRUE(m.DotHollow);
  EXPECT_EQ(m.DotCentre, QPoint(95, 50));
  EXPECT_TRUE(m.Letter.isEmpty());
  EXPECT_TRUE(m.Diamond.isEmpty());
  m = TvDBDBaseRelation::MarksOf(left, mnIDEF1x, rpOptional, rpOptional, rcZeroOrOne, -1, false,
                                 letter);
  EXPECT_EQ(m.Letter, QStringLiteral("Z"));
  // The letter's right edge 9 left of the dot's centre, its bottom 5 above.
  EXPECT_EQ(m.LetterRect.Right, 95 - 9);
  EXPECT_EQ(m.LetterRect.Bottom, 50 - 5);
  // An optional parent end: the diamond 5 inside the parent's end.
  EXPECT_EQ(m.Diamond, (TPointArray{QPoint(65, 45), QPoint(60, 50), QPoint(65, 55), QPoint(70, 50)}));
  const struct {
    TvDBDRelationCardinality Cardinality;
    int Count;
    const char *Letter;
  } letters[] = {{rcZeroOrMany, -1, ""}, {rcZeroOrOne, -1, "Z"}, {rcOneOrMany, -1, "P"}, {rcExact, 3, "3"}};
  for (const auto &l : letters)
    EXPECT_EQ(TvDBDBaseRelation::MarksOf(left, mnIDEF1x, rpMandatory, rpMandatory, l.Cardinality,
                                         l.Count, false, letter)
                  .Letter,
              QString::fromLatin1(l.Letter));
  // A first segment of no length counts as pointing down.
  const TPointArray still = {QPoint(10, 10), QPoint(10, 10), QPoint(10, 80)};
  m = TvDBDBaseRelation::MarksOf(still, mnIDEF1x, rpMandatory, rpMandatory, rcZeroOrMany, -1,
                                 false, letter);
  EXPECT_EQ(m.DotCentre, QPoint(10, 15));
  EXPECT_FALSE(m.DotHollow);

  // IE: a crow's foot unless one to one; a bar or a circle at each end.
  const TPointArray down = {QPoint(50, 100), QPoint(50, 20)};
  m = TvDBDBaseRelation::MarksOf(down, mnIE, rpMandatory, rpOptional, rcZeroOrMany, -1, false, letter);
  EXPECT_EQ(m.CrowsFoot, (TPointArray{QPoint(45, 100), QPoint(50, 90), QPoint(55, 100)}));
  EXPECT_EQ(m.ChildBar, (TPointArray{QPoint(45, 90), QPoint(55, 90)}));
  EXPECT_FALSE(m.HasChildCircle);
  EXPECT_TRUE(m.ParentBar.isEmpty());
  EXPECT_TRUE(m.HasParentCircle);
  EXPECT_EQ(m.ParentCircle, QPoint(50, 35));
  EXPECT_FALSE(m.HasDot);
  m = TvDBDBaseRelation::MarksOf(down, mnIE, rpOptional, rpMandatory, rcZeroOrOne, -1, true, letter);
  EXPECT_TRUE(m.CrowsFoot.isEmpty());
  EXPECT_TRUE(m.HasChildCircle);
  EXPECT_EQ(m.ChildCircle, QPoint(50, 85));
  EXPECT_EQ(m.ParentBar, (TPointArray{QPoint(45, 30), QPoint(55, 30)}));
  // Another notation: no marks.
  m = TvDBDBaseRelation::MarksOf(down, 9, rpOptional, rpOptional, rcZeroOrOne, -1, false, letter);
  EXPECT_FALSE(m.HasDot);
  EXPECT_TRUE(m.CrowsFoot.isEmpty() && m.ChildBar.isEmpty() && m.ParentBar.isEmpty());
}

TEST_F(RelationsTest, ChangingTheNotationReplacesTheMarks) {
  TvDBDRelation *r = Child({Column("id"), Column("pid", true)}, {"id"}, {"pid"});
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Marks().HasDot);
  EXPECT_TRUE(r->Marks().DotHollow);
  const QImage idef = Draw(QSize(600, 200));
  Options()->SetNotation(mnIE);
  EXPECT_FALSE(r->Marks().HasDot);
  EXPECT_FALSE(r->Marks().CrowsFoot.isEmpty());
  EXPECT_TRUE(r->Marks().HasChildCircle);
  const QImage ie = Draw(QSize(600, 200));
  EXPECT_NE(idef, ie);
  // The dot lies 5 inside the child's end of the line.
  Options()->SetNotation(mnIDEF1x);
  const QPoint end = r->GetPointL(r->PointsCount() - 1), before = r->GetPointL(r->PointsCount() - 2);
  const QPoint d(before.x() == end.x() ? 0 : (before.x() < end.x() ? -1 : 1),
                 before.x() == end.x() ? (end.y() > before.y() ? -1 : 1) : 0);
  EXPECT_EQ(r->Marks().DotCentre, end + 5 * d);
}

TEST_F(RelationsTest, VirtualRelationsAndLookups) {
  TvDBDRelation *real = Child({Column("id"), Column("pid")}, {"id"}, {"pid"});
  ASSERT_NE(real, nullptr);
  TvDBDBaseTable *parent = db.TableByName(mpage, QStringLiteral("parent"));
  TvDBDBaseTable *child = db.TableByName(mpage, QStringLiteral("child"));
  TvDBDVirtualRelation *v = db.AddVirtualRelation(mpage, QStringLiteral("fk_parent"), child, parent,
                                                  {"id"}, {"pid"});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->RelationType(), rtVirtual);
  EXPECT_EQ(v->Line()->PenStyle(), psDot);
  EXPECT_EQ(v->Hint(), QStringLiteral("Virtual relation:\rfk_parent\rParent: child(pid)\rChild: parent(id)"));
  // Two of one name: the one that begins at the given object.
  EXPECT_EQ(db.RelationByName(mpage, QStringLiteral("fk_parent"), child), v);
  EXPECT_EQ(db.RelationByName(mpage, QStringLiteral("fk_parent"), parent), real);
  EXPECT_NE(db.RelationByName(mpage, QStringLiteral("fk_parent")), nullptr);
  EXPECT_EQ(db.RelationByName(mpage, QStringLiteral("none")), nullptr);
  // Linking the database's relations again leaves the virtual one alone.
  db.LinkRelations(mpage);
  EXPECT_EQ(db.VirtualRelations(mpage).size(), 1);
  // Hidden with a box, shown again with it.
  EXPECT_EQ(db.HideObjects(mpage, QList<TvDBDFloatObject *>{child}), 1);
  EXPECT_FALSE(v->Visible());
  EXPECT_FALSE(real->Visible());
  db.Undo();
  EXPECT_TRUE(child->Visible());
}

TEST_F(RelationsTest, AddingATableThatIsThereReusesIt) {
  TvDBDTable *parent = db.TableByName(mpage, QStringLiteral("parent"));
  parent->SetBrushColor(0x123456);
  TvDBDEntityMetadata e = parent->Metadata();
  EXPECT_EQ(db.AddTable(mpage, e), parent);
  EXPECT_EQ(parent->BrushColor(), TColor(0x123456));
  EXPECT_EQ(parent->BasePointL(), QPoint(20, 20));
  // A hidden one is shown at the point.
  db.HideObjects(mpage, QList<TvDBDTable *>{parent});
  EXPECT_FALSE(parent->Visible());
  EXPECT_EQ(db.AddTable(mpage, e, QPoint(300, 300)), parent);
  EXPECT_TRUE(parent->Visible());
  EXPECT_EQ(parent->BasePointL(), QPoint(300, 300));
  // A view of the same name is another box.
  TvDBDBaseTable *view = db.AddBox(mpage, vdbdView, e);
  EXPECT_NE(view, parent);
  EXPECT_EQ(db.Boxes(mpage).size(), 2);
  EXPECT_EQ(db.Tables(mpage).size(), 1);
}
