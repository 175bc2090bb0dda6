// The database model: key marks of entity metadata, table boxes sized to
// their columns, relations linked once per foreign key and dropped with it,
// and the automatic layout.

#include "designer/model/vDBDModel.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

namespace {

TvDBDEntityMetadata Entity(const QString &name, const QStringList &columns,
                           const QStringList &primaryKey = {}) {
  TvDBDEntityMetadata e;
  e.Name = name;
  for (const QString &c : columns)
    e.Attributes << TvDBDAttributeMetadata{c, QStringLiteral("int"), true, false};
  e.PrimaryKey = primaryKey;
  return e;
}

} // namespace

TEST(EntityMetadata, KeyMarksAndKeyLookups) {
  TvDBDEntityMetadata e = Entity(QStringLiteral("t"), {"a", "b", "c", "d", "e"}, {"a"});
  e.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk"), {"b"}, QStringLiteral("p"), {"id"}};
  e.AlternateKeys << QStringList{"c", "b"} << QStringList{"d", "c"};
  e.InversionEntries << QStringList{"e", "d"} << QStringList{"e"};
  e.Attributes[0].Nullable = false;
  const struct {
    const char *Column;
    const char *Marks;
  } cases[] = {
      {"a", ""},                 // in no key but the primary one
      {"b", "(FK)(AK1.2)"},      // the only foreign key first, then the alternative key
      {"c", "(AK1.1)(AK2.2)"},   // second column of the second of two composite keys
      {"d", "(AK2.1)(IE1.2)"},   // second column of the first of several inversion entries
      {"e", "(IE1.1)(IE2)"},     // a one-column key gives no place
      {"B", ""},                 // names compare exactly
  };
  for (const auto &c : cases)
    EXPECT_EQ(e.KeyMarks(QString::fromLatin1(c.Column)), QString::fromLatin1(c.Marks)) << c.Column;
  EXPECT_EQ(e.KeyMarks(QStringLiteral("e"), true), QStringLiteral("(IE1.1)(IE2)(O)"));
  EXPECT_EQ(e.KeyMarks(QStringLiteral("a"), true), QString());

  EXPECT_TRUE(e.IsInPrimaryKey(QStringLiteral("A")));
  EXPECT_EQ(e.AttributeByName(QStringLiteral("A")), nullptr);
  ASSERT_NE(e.AttributeByName(QStringLiteral("a")), nullptr);
  EXPECT_TRUE(e.IsInForeignKey(QStringLiteral("B")));
  EXPECT_EQ(e.UniqueKeyByAttrs({"a"}), 0);
  EXPECT_EQ(e.UniqueKeyByAttrs({"c", "d"}), 2);
  EXPECT_EQ(e.UniqueKeyByAttrs({"b", "c"}), 1);
  EXPECT_EQ(e.UniqueKeyByAttrs({"b"}), -1);
  EXPECT_EQ(e.UniqueKeyByAttrs({}), -1);
}

TEST(DatabaseLayout, ParentsStandAboveTheirChildrenAndNothingOverlaps) {
  // 0 is the parent of 1 and 2; 2 of 3; 4 has no relation; 5 refers to itself.
  const QList<QSize> sizes = {{100, 80}, {120, 60}, {90, 100}, {100, 50}, {80, 40}, {70, 70}};
  const QList<QPair<int, int>> links = {{0, 1}, {0, 2}, {2, 3}, {5, 5}};
  const QList<QPoint> places = ArrangeBoxes(sizes, links, 50, QPoint(20, 20));
  ASSERT_EQ(places.size(), sizes.size());
  for (const auto &[parent, child] : links)
    if (parent != child) {
      EXPECT_LT(places[parent].y() + sizes[parent].height(), places[child].y());
    }
  for (qsizetype i = 0; i < sizes.size(); ++i) {
    EXPECT_GE(places[i].x(), 20);
    EXPECT_GE(places[i].y(), 20);
    for (qsizetype j = i + 1; j < sizes.size(); ++j)
      EXPECT_FALSE(QRect(places[i], sizes[i]).adjusted(-25, -25, 25, 25).intersects(
          QRect(places[j], sizes[j])))
          << i << " " << j;
  }
  // Many unrelated boxes wrap into rows instead of one endless line.
  const QList<QPoint> many = ArrangeBoxes(QList<QSize>(100, QSize(100, 60)), {}, 50, QPoint());
  int right = 0, bottom = 0;
  for (const QPoint &p : many) {
    right = std::max(right, p.x() + 100);
    bottom = std::max(bottom, p.y() + 60);
  }
  EXPECT_LT(right, 4 * bottom);
  EXPECT_LT(bottom, 4 * right);
  EXPECT_TRUE(ArrangeBoxes({}, {}, 50, QPoint()).isEmpty());
}

class DatabaseModelTest : public DiagramTest {
protected:
  TvDBDModel dbModel;
  TvDBDCustomModelPage *mpage = dbModel.Add();

  TvDBDEntityMetadata Child(const QString &name, const QString &parent, const QString &key) {
    TvDBDEntityMetadata e = Entity(name, {"id", "parent_id"}, {"id"});
    e.ForeignKeys << TvDBDForeignKeyMetadata{key, {"parent_id"}, parent, {"id"}};
    return e;
  }
};

TEST_F(DatabaseModelTest, BoxesFollowTheirMetadataAndRelationsTheirKeys) {
  dbModel.SetCurrentPage(mpage);
  TvDBDTable *parent = dbModel.AddTable(mpage, Entity(QStringLiteral("parent"), {"id"}, {"id"}));
  TvDBDTable *child = dbModel.AddTable(mpage, Child(QStringLiteral("child"), QStringLiteral("parent"),
                                                  QStringLiteral("fk_parent")));
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_GT(child->BasePointL().x(), parent->ObjRectL().Right);
  EXPECT_EQ(child->KeyLines(), QStringList{QStringLiteral("id: int")});
  EXPECT_EQ(child->ColumnLines(), QStringList{QStringLiteral("parent_id: int (FK)")});
  // A box without columns keeps its title's width and both empty areas.
  TvDBDTable *empty = dbModel.AddTable(mpage, Entity(QStringLiteral("e"), {}));
  EXPECT_GE(empty->WidthL(), 60);
  EXPECT_GT(empty->HeightL(), empty->TitleHeightL());
  // More columns, a taller box; the same name on the page is the same box.
  const int height = child->HeightL();
  TvDBDEntityMetadata wider =
      Child(QStringLiteral("child"), QStringLiteral("parent"), QStringLiteral("fk_parent"));
  wider.Attributes << TvDBDAttributeMetadata{QStringLiteral("a_rather_long_column_name"),
                                             QStringLiteral("varchar(200)"), true, false};
  EXPECT_EQ(dbModel.AddTable(mpage, wider), child);
  EXPECT_GT(child->HeightL(), height);
  EXPECT_EQ(dbModel.Tables(mpage).size(), 3);

  dbModel.LinkRelations(mpage);
  dbModel.LinkRelations(mpage);
  QList<TvDBDRelation *> relations = dbModel.Relations(mpage);
  ASSERT_EQ(relations.size(), 1);
  EXPECT_EQ(relations[0]->ParentTable(), parent);
  EXPECT_EQ(relations[0]->ChildTable(), child);
  EXPECT_FALSE(relations[0]->Identifying());
  EXPECT_EQ(relations[0]->Line()->PenStyle(), psDash);
  EXPECT_GE(relations[0]->PointsCount(), 2);

  // The key dropped: the relation goes; a key to a table not on the page
  // draws nothing.
  dbModel.AddTable(mpage, Child(QStringLiteral("child"), QStringLiteral("elsewhere"),
                              QStringLiteral("fk_parent")));
  dbModel.LinkRelations(mpage);
  EXPECT_TRUE(dbModel.Relations(mpage).isEmpty());

  // Laid out, no two boxes overlap and the parent stands above.
  dbModel.AddTable(mpage, Child(QStringLiteral("child"), QStringLiteral("parent"),
                              QStringLiteral("fk_parent")));
  dbModel.LinkRelations(mpage);
  dbModel.ArrangeObjects(mpage);
  EXPECT_LT(parent->ObjRectL().Bottom, child->ObjRectL().Top);
  EXPECT_FALSE(parent->ObjRectL().Intersects(empty->ObjRectL()));
  EXPECT_FALSE(child->ObjRectL().Intersects(empty->ObjRectL()));
  // Boxes on the grid.
  for (TvDBDTable *t : dbModel.Tables(mpage)) {
    EXPECT_EQ(t->BasePointL().x() % 10, 0);
    EXPECT_EQ(t->BasePointL().y() % 10, 0);
  }
  // Freeing a table takes its relations' end along without a crash.
  TvDBDFloatObject::Free(parent);
  dbModel.LinkRelations(mpage);
  EXPECT_TRUE(dbModel.Relations(mpage).isEmpty());
}

TEST_F(DatabaseModelTest, ManyTablesWidenTheDrawingArea) {
  for (int i = 0; i < 400; ++i)
    dbModel.AddTable(mpage, Entity(QStringLiteral("table_%1").arg(i), {"id", "a", "b", "c", "d"},
                                   {"id"}));
  dbModel.ArrangeObjects(mpage);
  const TRect area = mpage->Options()->MaxAreaRect();
  for (TvDBDTable *t : dbModel.Tables(mpage)) {
    const TRect r = t->ObjRectL();
    ASSERT_TRUE(area.Contains(r.TopLeft()) && area.Contains(QPoint(r.Right - 1, r.Bottom - 1)))
        << t->Name().toStdString();
  }
  EXPECT_GT(area.Right, 10000);
}
