// The builder keeps its model in step with what the boxes and grids report:
// numbered aliases, expressions, removed boxes, renamed output columns and
// boxes built again over new columns.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBSelectOrder.h"
#include "querybuilder/components/QBTable.h"

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

// Adds to the builder fixture the two views these tests compare: the SQL text and the model's
// definition for expressions.
struct TSync : TBuilderFixture {
  // Line breaks and runs of blanks become single blanks, so the expected texts do not depend on
  // how the SQL is laid out.
  QString Sql() const { return B->SQL().simplified(); }
  // Expressions sit in a table definition without an alias. The result is null while the model has
  // none.
  TQBTableDef *Expressions() const { return B->Parser()->TableDefs()->FindByAlias(QString()); }
};

} // namespace

TEST(QBModelSync, ANumberedAliasGoesWithTheLastDefinitionOfItsName) {
  TSync f;
  f.B->SetGenerateUniqueFieldAliases(true);
  // The same table three times: the first box keeps the name t, the later ones become t1 and t2.
  TQBTable *t = f.Add(QStringLiteral("t"), f.SetOfInts(2));
  TQBTable *t1 = f.Add(QStringLiteral("t"), f.SetOfInts(2));
  TQBTable *t2 = f.Add(QStringLiteral("t"), f.SetOfInts(2));
  ASSERT_EQ(t1->Alias(), QStringLiteral("t1"));
  // Three output columns would all be called c1. The first keeps the name and the others get it
  // with a number behind: c1 and 1 give c11, c1 and 2 give c12.
  for (TQBTable *box : {t, t1, t2})
    box->Fields()[0]->SetChecked(true);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`c1`, `t1`.`c1` AS `c11`, `t2`.`c1` AS `c12` FROM "
                                    "`t`, `t` `t1`, `t` `t2`"))
      << f.Sql().toStdString();
  // Two definitions of c1 are left: their aliases stay.
  t->Fields()[0]->SetChecked(false);
  // The remaining columns are not numbered anew: c11 and c12 stay although the plain c1 is gone.
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("`t1`.`c1` AS `c11`"))) << f.Sql().toStdString();
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("`t2`.`c1` AS `c12`"))) << f.Sql().toStdString();
  // One is left: its number goes.
  t2->Fields()[0]->SetChecked(false);
  // A single c1 has nothing to clash with, so it is written without AS again.
  EXPECT_TRUE(f.Sql().startsWith(QStringLiteral("SELECT `t1`.`c1` FROM"))) << f.Sql().toStdString();
}

TEST(QBModelSync, ExpressionsLandInTheExpressionDefinition) {
  TSync f;
  TQBTable *o = f.Add(QStringLiteral("o"), f.Set({{"f", ftInteger}, {"g", ftInteger}}));
  f.B->PropPages()->setCurrentIndex(qbtSelection);
  TQBSelectGrid *g = f.B->SelectPanel()->SelectGrid();
  // An expression over a column of the box, and a bare name. Even g, which is also a column of o,
  // is kept as an expression because it comes without its table.
  const struct {
    const char *Value;
  } cases[] = {{"o.f+1"}, {"g"}};
  for (const auto &c : cases) {
    f.B->HandleSelectField(QLatin1String(c.Value), QString(), QString(), true, false);
    ASSERT_TRUE(f.Expressions()) << c.Value;
    EXPECT_TRUE(f.Expressions()->FieldDefs()->FindByName(QLatin1String(c.Value))) << c.Value;
  }
  // No box item was ticked by them.
  EXPECT_FALSE(o->Fields()[0]->Checked());
  EXPECT_FALSE(o->Fields()[1]->Checked());
  // The grid shows the model only after a refresh; the first expression is then in row 0.
  f.B->RefreshActiveTab();
  EXPECT_EQ(g->Text(0, TQBSelectGrid::colSource), QStringLiteral("o.f+1"));
  // Removing the box takes the expression definition with it.
  f.B->Tables()->DeleteTable(o);
  f.Flush();
  EXPECT_EQ(f.B->Tables()->Count(), 0);
  EXPECT_FALSE(f.Expressions());
}

TEST(QBModelSync, ARenamedColumnRenamesItsOrderByEntry) {
  TSync f;
  f.B->OnGetTableFields = [&f](const QString &, TDataSet *&ds, TParams *&) {
    ds = f.Set({{"a", ftInteger}, {"b", ftString}});
  };
  // ORDER BY names the output column x and not t.a, so the entry would point to nothing if the
  // rename did not reach it.
  f.B->SetSQL(QStringLiteral("SELECT t.a AS x, t.b FROM t ORDER BY x DESC"));
  ASSERT_TRUE(f.B->Parser()->Success());
  QString renamed = QStringLiteral("y");
  f.B->ChangeFieldAlias(QStringLiteral("t.a"), QStringLiteral("x"), renamed);
  // Only the name changes in ORDER BY; the direction DESC stays with the entry.
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a` AS `y`, `t`.`b` FROM `t` ORDER BY `y` DESC"))
      << f.Sql().toStdString();
}

TEST(QBModelSync, ABoxBuiltAgainKeepsTheLinksOfItsRemainingFields) {
  TSync f;
  TQBTable *t = f.Add(QStringLiteral("t"), f.Set({{"id", ftInteger}, {"k", ftInteger}}));
  TQBTable *s = f.Add(QStringLiteral("s"), f.Set({{"id", ftInteger}, {"k", ftInteger}}));
  // Two links, id to id and k to k, each with a join in the model. Only the first can survive the
  // new columns.
  ASSERT_TRUE(f.B->Links()->AddLink(t, s, t->Fields()[0], s->Fields()[0]));
  ASSERT_TRUE(f.B->Links()->AddLink(t, s, t->Fields()[1], s->Fields()[1]));
  ASSERT_EQ(f.B->Parser()->JoinDefs()->Count(), 2);
  // A kind other than the default on the surviving join shows that it is carried over and not
  // created afresh.
  f.B->Parser()->JoinDefs()->Items(0)->SetKind(qbjLOuterJoin);
  // s now has id and a new column, but no k.
  TQBTable *again =
      f.B->RefreshTable(s, QStringLiteral("s"), f.Set({{"id", ftInteger}, {"n", ftString}}));
  ASSERT_TRUE(again);
  EXPECT_EQ(f.B->Tables()->Count(), 2);
  // The link over k went with its column, and the model's joins drop from two to one as well.
  ASSERT_EQ(f.B->Links()->Count(), 1);
  EXPECT_EQ(f.B->Links()->Link(0)->Field2()->Caption(), QStringLiteral("id"));
  ASSERT_EQ(f.B->Parser()->JoinDefs()->Count(), 1);
  EXPECT_EQ(f.B->Parser()->JoinDefs()->Items(0)->Kind(), qbjLOuterJoin);
  // Its columns are all selected.
  for (TQBListItem *item : again->Fields())
    EXPECT_TRUE(item->Checked()) << item->Caption().toStdString();
  // Either spelling of the outer join is accepted.
  EXPECT_TRUE(f.Sql().contains(QStringLiteral("LEFT OUTER JOIN `s` ON (`t`.`id` = `s`.`id`)")) ||
              f.Sql().contains(QStringLiteral("LEFT JOIN")))
      << f.Sql().toStdString();
}

TEST(QBModelSync, TablesTheHostCannotDescribeAndUnknownColumns) {
  TSync f;
  // Two separate channels: the builder reports tables it gets no columns for, the parser reports
  // faults in the query itself.
  QStringList errors, parseErrors;
  f.B->OnBuilderError = [&](const QString &m) { errors << m; };
  f.B->Parser()->OnError = [&](QObject *, const QString &m, const QString &, int, int) {
    parseErrors << m;
  };
  f.B->OnGetTableFields = [&f](const QString &name, TDataSet *&ds, TParams *&) {
    // For "gone" the dataset pointer is left as it came, which is how a host says that it cannot
    // describe a table.
    if (name != QLatin1String("gone"))
      ds = f.Set({{"id", ftInteger}, {"k", ftInteger}});
  };
  // The table without a dataset is named; the tables after it still come.
  f.B->SetSQL(QStringLiteral("SELECT a.id, c.k FROM a, gone, c"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("gone"))) << errors[0].toStdString();
  // a and c; the table without a dataset gets no box.
  EXPECT_EQ(f.B->Tables()->Count(), 2);
  EXPECT_TRUE(f.B->Tables()->FindByAlias(QStringLiteral("c")));
  // A column the table does not have: error 4, no links.
  errors.clear();
  // The join itself is valid, yet the unknown column in the SELECT list is enough to keep its link
  // from being drawn.
  f.B->SetSQL(QStringLiteral("SELECT a.zz FROM a INNER JOIN c ON c.id = a.id"));
  ASSERT_EQ(parseErrors.size(), 1);
  EXPECT_TRUE(parseErrors[0].contains(QStringLiteral("Field 'zz' not found."))) << parseErrors[0].toStdString();
  EXPECT_EQ(f.B->Links()->Count(), 0);
}
