// The full query builder: the tree of query pages, their names and
// renumbering, the statement kinds on offer, a statement split at its
// unions and the pages' texts joined into one statement again.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/MySQLQueryBuilder.h"
#include "querybuilder/components/QBClasses_DEVEXP.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

namespace {

// A MySQL full builder whose tables are small in-memory ones.
struct TFullFixture {
  std::unique_ptr<TMySQLQueryBuilder> B;
  // Looked up by exact name, case included.
  std::map<QString, qbtest::Columns> Known;
  // Owns the data sets whose bare pointers the builder is given, so nothing may be taken out while
  // a test runs.
  std::vector<std::unique_ptr<tessaly::test::MemoryDataSet>> Sets;
  QStringList Asked;

  TFullFixture() {
    B = std::make_unique<TMySQLQueryBuilder>();
    B->SetBoxFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // Each call builds a new data set, even for a table asked for before. An unknown name is noted
    // in Asked and leaves ds as it came in.
    B->OnGetTableFields = [this](const QString &name, TDataSet *&ds, TParams *&) {
      Asked << name;
      const auto it = Known.find(name);
      if (it == Known.end())
        return;
      Sets.push_back(qbtest::MakeTable(it->second));
      ds = Sets.back().get();
    };
    // All three tables have a column a, so that any of them can be a branch of a union over a.
    Known[QStringLiteral("t")] = {{"a", ftInteger}, {"b", ftString}};
    Known[QStringLiteral("u")] = {{"a", ftInteger}, {"c", ftString}};
    Known[QStringLiteral("v")] = {{"a", ftInteger}, {"d", ftInteger}};
    B->resize(900, 600);
    B->show();
    QCoreApplication::processEvents();
  }
  QStringList Names() const { return B->PageNames(); }
  // Reads the captions in list order; a test that picks a kind by index relies on that order.
  QStringList Kinds() const {
    QStringList items;
    for (int i = 0; i < B->QueryType()->count(); ++i)
      items << B->QueryType()->itemText(i);
    return items;
  }
  // The captions for the page now active, without separators. Select a page first, as the entries
  // differ from page to page.
  QStringList MenuItems() {
    QStringList items;
    TQBPopupMenu *m = B->TreeMenu();
    for (QAction *a : m->actions())
      if (!a->isSeparator())
        items << a->text();
    return items;
  }
  void Select(const QString &name) { B->SetActiveQueryBuilder(name); }
};

// White space is folded to single blanks, and a std::string makes a failed check print readable
// text.
std::string Simple(const QString &s) {
  return s.simplified().toStdString();
}

} // namespace

TEST(QBFullBuilder, UnionsBecomeNumberedPagesWithTheirMarks) {
  TFullFixture f;
  f.B->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL SELECT a FROM u UNION SELECT a FROM v"));
  // The number counts the branches, and the mark names the keyword in front of the branch: UNION
  // ALL precedes the second SELECT, UNION the third. The main query has no mark.
  EXPECT_EQ(f.Names(),
            QStringList({"Query 1", "Query 2 [union all]", "Query 3 [union]"}));
  EXPECT_TRUE(f.B->Success());
  EXPECT_EQ(f.B->QueryPages_()->count(), 3);
  EXPECT_EQ(f.B->QueryPages_()->tabText(2), QStringLiteral("Query 3 [union]"));
  // The main query's page has its box; so have the branches.
  EXPECT_EQ(f.B->QueryBuilder(1)->Tables()->Count(), 1);
  EXPECT_EQ(f.B->QueryBuilder(1)->Tables()->Table(0)->TableName(), QStringLiteral("u"));
  // Branches name their columns.
  EXPECT_EQ(Simple(f.B->SQL()), "SELECT `t`.`a` FROM `t` UNION ALL SELECT `u`.`a` AS `a` FROM `u` "
                                "UNION SELECT `v`.`a` AS `a` FROM `v`");
  // With a union only SELECT is on offer.
  EXPECT_EQ(f.Kinds(), QStringList({"Select"}));
}

TEST(QBFullBuilder, DeletingABranchRenumbersTheOnesAfterIt) {
  TFullFixture f;
  f.B->SetSQL(QStringLiteral("SELECT a FROM t UNION SELECT a FROM u UNION ALL SELECT a FROM v"));
  ASSERT_EQ(f.Names(), QStringList({"Query 1", "Query 2 [union]", "Query 3 [union all]"}));
  // Two sub-query pages under the third branch.
  f.Select(QStringLiteral("Query 3 [union all]"));
  // The new page goes under the selected one. The branch is selected again before the second add,
  // which makes that page 3.2, a sister of 3.1.
  f.B->AddQueryBuilder(false);
  f.Select(QStringLiteral("Query 3 [union all]"));
  f.B->AddQueryBuilder(false);
  ASSERT_EQ(f.Names(), QStringList({"Query 1", "Query 2 [union]", "Query 3 [union all]",
                                    "Query 3.1", "Query 3.2"}));
  // The main page cannot be deleted: the call leaves all five pages.
  f.B->DeleteQueryBuilder(QStringLiteral("Query 1"));
  EXPECT_EQ(f.B->QueryBuilderCount(), 5);
  // Names are matched without regard to case.
  f.B->DeleteQueryBuilder(QStringLiteral("query 2 [UNION]"));
  // The third branch moves up to number 2 but keeps its own mark, union all, and its sub-query
  // pages follow from 3.1 and 3.2 to 2.1 and 2.2.
  EXPECT_EQ(f.Names(),
            QStringList({"Query 1", "Query 2 [union all]", "Query 2.1", "Query 2.2"}));
  EXPECT_EQ(f.B->QueryBuilderCount(), 4);
  // The new names must reach the builders and the tab captions as well as the tree, because pages
  // are looked up by name.
  EXPECT_EQ(f.B->QueryBuilder(1)->Name(), QStringLiteral("Query 2 [union all]"));
  EXPECT_EQ(f.B->QueryPages_()->tabText(3), QStringLiteral("Query 2.2"));
  // The text keeps the keyword of the branch that stayed. The two sub-query pages are still empty
  // and add nothing.
  EXPECT_EQ(Simple(f.B->SQL()), "SELECT `t`.`a` FROM `t` UNION ALL SELECT `v`.`a` AS `a` FROM `v`");
  // Deleting a branch takes its sub-queries with it.
  f.B->DeleteQueryBuilder(QStringLiteral("Query 2 [union all]"));
  EXPECT_EQ(f.Names(), QStringList({"Query 1"}));
  EXPECT_EQ(f.B->QueryBuilderCount(), 1);
  // With the last union gone all four kinds are back.
  EXPECT_EQ(f.Kinds(), QStringList({"Select", "Insert", "Update", "Delete"}));
}

TEST(QBFullBuilder, KindsOnOffer) {
  TFullFixture f;
  f.B->SetSQL(QStringLiteral("SELECT a FROM t"));
  EXPECT_EQ(f.Kinds(), QStringList({"Select", "Insert", "Update", "Delete"}));
  // The setting narrows the list at once, without a new statement, and the full list returns when
  // it is taken back.
  f.B->SetOnlySelect(true);
  EXPECT_EQ(f.Kinds(), QStringList({"Select"}));
  f.B->SetOnlySelect(false);
  // Two tables in the main query: SELECT only.
  f.B->SetSQL(QStringLiteral("SELECT t.a FROM t, u"));
  EXPECT_EQ(f.Kinds(), QStringList({"Select"}));
  // Choosing a kind puts the main page into it.
  f.B->SetSQL(QStringLiteral("SELECT a FROM t"));
  // Index 3 is Delete in the full list, so this needs a statement with one table and no union.
  // Setting the index alone is not relied on; the next call carries the choice over to the main
  // page.
  f.B->QueryType()->setCurrentIndex(3);
  f.B->ApplyQueryType();
  EXPECT_EQ(f.B->TypeQuery(), tqDelete);
  EXPECT_EQ(Simple(f.B->SQL()).substr(0, 6), "DELETE");
}

TEST(QBFullBuilder, UnionAllToggleRenamesAndChangesTheKeyword) {
  TFullFixture f;
  f.B->SetSQL(QStringLiteral("SELECT a FROM t UNION SELECT a FROM u"));
  f.Select(QStringLiteral("Query 1"));
  // The main query has no keyword in front of it, so there is nothing to delete or to toggle.
  EXPECT_EQ(f.MenuItems(), QStringList({"Add union"}));
  f.Select(QStringLiteral("Query 2 [union]"));
  ASSERT_EQ(f.MenuItems(), QStringList({"Add union", "Delete union", "Union All"}));
  // The tests reach the entries by place: the toggle is last, adding a union is first.
  QAction *unionAll = f.B->TreeMenu()->actions().last();
  EXPECT_FALSE(unionAll->isChecked());
  unionAll->trigger();
  EXPECT_EQ(f.Names(), QStringList({"Query 1", "Query 2 [union all]"}));
  EXPECT_EQ(f.B->QueryPages_()->tabText(1), QStringLiteral("Query 2 [union all]"));
  // The toggle changes the keyword in the text along with the page's name.
  EXPECT_EQ(Simple(f.B->SQL()), "SELECT `t`.`a` FROM `t` UNION ALL SELECT `u`.`a` AS `a` FROM `u`");
  // The menu is asked for its actions again instead of using the pointer from before the toggle.
  EXPECT_TRUE(f.B->TreeMenu()->actions().last()->isChecked());
  // A union added from the menu takes the next number.
  f.B->TreeMenu()->actions().first()->trigger();
  // Added while the union all branch is active, the new one carries the same mark.
  EXPECT_EQ(f.Names().last(), QStringLiteral("Query 3 [union all]"));
}

// Two builders get their texts before either has a window. Had they shared the place where a
// waiting text is kept, both would show the second one.
TEST(QBFullBuilder, TextGivenBeforeThePagesExistStaysWithItsBuilder) {
  auto a = std::make_unique<TMySQLQueryBuilder>();
  auto b = std::make_unique<TMySQLQueryBuilder>();
  a->SetSQL(QStringLiteral("SELECT 1 AS x"));
  b->SetSQL(QStringLiteral("SELECT 2 AS y"));
  EXPECT_FALSE(a->HasWindow());
  // Creating the window makes the pages, and the waiting text is read into them.
  a->CreateWnd();
  b->CreateWnd();
  EXPECT_EQ(Simple(a->SQL()), "SELECT 1 AS `x`");
  EXPECT_EQ(Simple(b->SQL()), "SELECT 2 AS `y`");
}

// --- composition ---------------------------------------------------------------------------

TEST(QBFullBuilder, TextOperations) {
  // A text with both a join and a WHERE, each on its own line with CR LF endings, as the functions
  // below look for a place to cut.
  const QString t = QStringLiteral(
      "SELECT *\r\nFROM\r\n  a\r\n  INNER JOIN b ON (a.x = b.x)\r\nWHERE\r\n  a.y = 1\r\n");
  // WHERE is tried first, even though INNER JOIN comes earlier.
  EXPECT_EQ(TFullQueryBuilder::Head(t, false),
            QStringLiteral("SELECT *\r\nFROM\r\n  a\r\n  INNER JOIN b ON (a.x = b.x)\r\n"));
  // Without a clause to cut at, Head keeps the whole text; with true it also puts a comma before
  // the closing line break, ready for another entry of the FROM list.
  EXPECT_EQ(TFullQueryBuilder::Head(QStringLiteral("SELECT *\r\nFROM\r\n  a\r\n"), true),
            QStringLiteral("SELECT *\r\nFROM\r\n  a,\r\n"));
  // Tail gives the part from WHERE on, with a line break and two blanks in front and without the
  // closing line break.
  EXPECT_EQ(TFullQueryBuilder::Tail(t), QStringLiteral("\r\n  WHERE\r\n  a.y = 1"));
  // Nothing to cut at, so Head has the whole text and Tail is empty.
  EXPECT_EQ(TFullQueryBuilder::Tail(QStringLiteral("SELECT * FROM a")), QString());
  // Empty text stays empty, so no comma stands alone. Otherwise the comma goes before the line
  // break, and a missing break is added.
  EXPECT_EQ(TFullQueryBuilder::AddComma(QString()), QString());
  EXPECT_EQ(TFullQueryBuilder::AddComma(QStringLiteral("x")), QStringLiteral("x,\r\n"));
  EXPECT_EQ(TFullQueryBuilder::AddComma(QStringLiteral("x\r\n")), QStringLiteral("x,\r\n"));
  // The alias counts as present in either case, and a comma or line break after it does not
  // matter.
  EXPECT_FALSE(TFullQueryBuilder::NotAliased(QStringLiteral("s"), QStringLiteral("(q) S,")));
  EXPECT_FALSE(TFullQueryBuilder::NotAliased(QStringLiteral("s"), QStringLiteral("(q) s\r\n")));
  // The whole word is compared: st begins with s but is another alias.
  EXPECT_TRUE(TFullQueryBuilder::NotAliased(QStringLiteral("s"), QStringLiteral("(q) st")));
}

TEST(QBFullBuilder, WithoutUnionsTheMainPageWritesTheStatement) {
  TFullFixture f;
  const char *const cases[] = {
      "SELECT a, b FROM t WHERE a > 1 ORDER BY b",
      "SELECT d.a FROM (SELECT a FROM t) d",
      "SELECT t.a, (SELECT MAX(u.a) FROM u) AS m FROM t",
  };
  for (const char *c : cases) {
    f.B->SetSQL(QString::fromUtf8(c));
    // Compared without folding white space: the full builder must pass the main page's text on
    // unchanged.
    EXPECT_EQ(f.B->SQL(), f.B->MainQueryBuilder()->SQL()) << c;
    EXPECT_TRUE(f.B->Success()) << c;
  }
}

TEST(QBFullBuilder, UnionKeywordsFollowTheScriptFormat) {
  TFullFixture f;
  // Set before the statement, so the pages and the joining keyword are both written in lower case.
  f.B->ScriptFormat()->SetKeywordsFormat(::qfmLowerCase);
  f.B->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL SELECT a FROM u"));
  const QString sql = f.B->SQL();
  // The keyword stands on a line of its own with an empty line after it.
  EXPECT_TRUE(sql.contains(QStringLiteral("\r\nunion all\r\n\r\nselect"))) << sql.toStdString();
  // An empty branch goes with its keyword.
  f.B->QueryBuilder(1)->Clear();
  // Had the keyword stayed, the text would end in a union without a second query.
  EXPECT_EQ(Simple(f.B->SQL()), "select `t`.`a` from `t`");
}

TEST(QBFullBuilder, AFromSubQueryIsEmbeddedBeforeWhere) {
  TFullFixture f;
  f.B->SetSQL(QStringLiteral("SELECT t.a FROM t WHERE t.a > 1"));
  // A sub-query page named by its alias, and a box for it on the main page.
  auto *sub = static_cast<TCustomQueryBuilder *>(
      f.B->AddSubQueryBuilder(false, false, QStringLiteral("s"), QString()));
  ASSERT_TRUE(sub);
  sub->SetSQL(QStringLiteral("SELECT c FROM u"));
  // While the sub-query page is there the kind of statement cannot be chosen.
  EXPECT_FALSE(f.B->QueryType()->isEnabled());
  EXPECT_EQ(f.Names(), QStringList({"Query 1", "s"}));
  // Sets keeps the data set and the builder gets a bare pointer to it. The box is named s like the
  // page, which ties the two together.
  auto *s = f.Sets.emplace_back(qbtest::MakeTable({{"c", ftString}})).get();
  f.B->MainQueryBuilder()->Tables()->AddTable(QStringLiteral("s"), QString(), s);
  const QString sql = f.B->SQL();
  // The box's name is replaced by the page's text in brackets, followed by the alias. The text is
  // trimmed, so that no line break stands before the closing bracket.
  const QString expected = QStringLiteral("`t`,\r\n(") + sub->SQL().trimmed() + QStringLiteral(") `s`");
  EXPECT_TRUE(sql.contains(expected)) << sql.toStdString();
  // Being in the text is not enough: after WHERE the sub-query would no longer belong to the FROM
  // list.
  EXPECT_LT(sql.indexOf(expected), sql.indexOf(QStringLiteral("WHERE"))) << sql.toStdString();
  // The alias is found without regard to case, and the page's text comes back untrimmed.
  EXPECT_EQ(f.B->SubQueryAliasSQLText(QStringLiteral("S")), sub->SQL());
}

TEST(QBFullBuilder, AJoinToASubQueryNamesItsText) {
  TFullFixture f;
  auto *sub = static_cast<TCustomQueryBuilder *>(
      f.B->AddSubQueryBuilder(false, false, QStringLiteral("s"), QString()));
  sub->SetSQL(QStringLiteral("SELECT a FROM u"));
  TCustomQueryBuilder *main = f.B->MainQueryBuilder();
  // Back to the main page, since adding the sub-query page may have left another one active.
  f.Select(QStringLiteral("Query 1"));
  TQBTable *t = main->Tables()->AddTable(QStringLiteral("t"), QString(), f.Sets.emplace_back(
      qbtest::MakeTable({{"a", ftInteger}})).get());
  TQBTable *s = main->Tables()->AddTable(QStringLiteral("s"), QString(), f.Sets.emplace_back(
      qbtest::MakeTable({{"a", ftInteger}})).get());
  // Gives the statement a column to select.
  t->Fields()[0]->SetChecked(true);
  // The link turns the two boxes into a join; without one they would be listed with a comma, as in
  // the test before.
  main->Links()->AddLink(t, s, t->Fields()[0], s->Fields()[0]);
  const QString sql = f.B->SQL();
  EXPECT_TRUE(sql.contains(QStringLiteral("JOIN (") + sub->SQL().trimmed() +
                           QStringLiteral(") AS `s`")))
      << sql.toStdString();
  // The alias is no longer listed on its own in the FROM list: it stands
  // after AS and in the join condition only.
  EXPECT_EQ(sql.count(QStringLiteral("`s`")), 2) << sql.toStdString();
}

TEST(QBFullBuilder, DeletingASubQueryPageDropsItsColumn) {
  TFullFixture f;
  f.B->SetSQL(QStringLiteral("SELECT t.a, (SELECT MAX(u.a) FROM u) AS m FROM t"));
  // A sub-query in the select list gets a numbered page under its query, not one named by the
  // alias m.
  ASSERT_EQ(f.Names(), QStringList({"Query 1", "Query 1.1"}));
  f.B->DeleteQueryBuilder(QStringLiteral("Query 1.1"));
  EXPECT_EQ(f.Names(), QStringList({"Query 1"}));
  // The column m goes with the page that held its text, and no comma or alias is left behind.
  EXPECT_EQ(Simple(f.B->SQL()), "SELECT `t`.`a` FROM `t`");
}
