#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>

using namespace cmpfix;

namespace {

const QString kCircular =
    QStringLiteral("-- !!! The object has a circular dependency. Need correction script");

// Items with hand-made statements, for the assembly rules alone.
struct AssemblyFixture : TComparePair {
  TdbcCompareItem *first = nullptr;
  TdbcCompareItem *second = nullptr;
  AssemblyFixture() {
    source.AddTable("t1");
    source.AddTable("t2");
    Tables()->MatchItems();
    first = Tables()->GetItem(0);
    second = Tables()->GetItem(1);
    first->GetScript(dSource2Target)->Add("first normal", soCreate, spNormal);
    first->GetScript(dSource2Target)->Add("first after", soAlter, spAfterAll);
    second->GetScript(dSource2Target)->Add("second before", soAlter, spBeforeAll);
    second->GetScript(dSource2Target)->Add("second normal", soCreate, spNormal);
  }
  QStringList Build(bool useDependency) {
    options.SetUseDependency(useDependency);
    auto calc = root->CreateDepsCalculator();
    calc->Execute(dSource2Target, nullptr, nullptr);
    root->BuildFinalScript(dSource2Target, calc.get());
    return Final(dSource2Target);
  }
};

TEST(CompareAssembly, WithoutDependenciesItemOrderRules) {
  AssemblyFixture f;
  EXPECT_EQ(f.Build(false),
            (QStringList{"first normal", "first after", "second before", "second normal"}));
}

TEST(CompareAssembly, WithDependenciesPositionsGroupTheStatements) {
  AssemblyFixture f;
  EXPECT_EQ(f.Build(true),
            (QStringList{"second before", "first normal", "second normal", "first after"}));
}

TEST(CompareAssembly, EveryAssemblyStartsAfresh) {
  AssemblyFixture f;
  const QStringList once = f.Build(false);
  EXPECT_EQ(f.Build(false), once);
  EXPECT_EQ(f.Build(true).size(), 4);
  EXPECT_EQ(f.Build(false), once);
}

TEST(CompareAssembly, TaggedStatementsComeLastGatheredFirst) {
  TComparePair p;
  TCmpTable *t = p.source.AddTable("t");
  p.source.AddColumn(t, "a", "INT");
  p.source.AddColumn(t, "b", "INT");
  p.Tables()->MatchItems();
  TdbcCompareItem *table = p.Tables()->GetItem(0);
  TdbcCompareItemsCollection *columns = table->SubCollections()->GetItem(0);
  columns->GetItem(0)->GetScript(dSource2Target)->Add("tag a", soAlter, spNormal, 7);
  columns->GetItem(1)->GetScript(dSource2Target)->Add("tag b", soAlter, spNormal, 7);
  columns->GetItem(1)->GetScript(dSource2Target)->Add("other tag", soAlter, spNormal, 8);
  TdbcSortedItems items;
  p.root->CollectItems(p.root->SubCollections(), items);
  ASSERT_EQ(items.Count(), 3); // the table, then its columns
  EXPECT_EQ(items.Get(0), table);
  p.root->CollectTagScripts(items, dSource2Target);
  p.root->EmitTaggedScripts(dSource2Target, table, 7);
  EXPECT_EQ(p.Final(dSource2Target), (QStringList{"tag b", "tag a"}));
}

TEST(CompareDeps, WithoutPairsCollectedOrder) {
  TComparePair p;
  p.source.AddTable("b");
  p.source.AddTable("a");
  p.source.AddView("v", "SELECT 1");
  p.root->Refresh(nullptr);
  p.root->Compare();
  p.options.SetUseDependency(true);
  p.root->SortDependenciesByPositions();
  EXPECT_EQ(p.Final(dSource2Target),
            (QStringList{"CREATE TABLE b (id INT);", "CREATE TABLE a (id INT);",
                         "CREATE OR REPLACE VIEW v AS SELECT 1;"}));
}

TEST(CompareDeps, DependedOnObjectComesFirstInEitherOrder) {
  for (bool viewFirst : {true, false}) {
    TComparePair p;
    p.pairs.Source = {{"v", "t"}};
    if (viewFirst) { // views collected before tables
      p.root->SubCollections()->Clear();
      p.root->SubCollections()->AddCollection(DbcItemClassOf<TCmpViewItem>(), otViewList,
                                              p.source.Views(), p.target.Views());
      p.root->SubCollections()->AddCollection(DbcItemClassOf<TCmpTableItem>(), otTableList,
                                              p.source.Tables(), p.target.Tables());
    }
    p.source.AddTable("t");
    p.source.AddView("v", "SELECT * FROM t");
    p.root->Refresh(nullptr);
    p.root->Compare();
    p.root->SortDependenciesByPositions();
    EXPECT_EQ(
        p.Final(dSource2Target),
        (QStringList{"CREATE TABLE t (id INT);", "CREATE OR REPLACE VIEW v AS SELECT * FROM t;"}))
        << viewFirst;
  }
}

TEST(CompareDeps, CycleIsBrokenWithAWarning) {
  TComparePair p;
  p.pairs.Source = {{"a", "b"}, {"b", "a"}};
  p.source.AddTable("a");
  p.source.AddTable("b");
  p.root->Refresh(nullptr);
  p.root->Compare();
  p.root->SortDependenciesByPositions();
  const QStringList final = p.Final(dSource2Target);
  ASSERT_EQ(final.size(), 3);
  // the last collected item is the first pending one: it is forced out
  EXPECT_EQ(final.at(0), kCircular);
  EXPECT_EQ(final.at(1), "CREATE TABLE b (id INT);");
  EXPECT_EQ(final.at(2), "CREATE TABLE a (id INT);");
  const TdbcItemScript *mark = p.Tables()->GetItem(1)->GetScript(dSource2Target)->GetItem(0);
  EXPECT_EQ(mark->ScriptText(), kCircular + "\r\n");
  EXPECT_EQ(mark->ScriptType(), soCreate);
}

TEST(CompareDeps, AlterOnlyItemIsNeverMarkedCircular) {
  TComparePair p;
  p.source.AddTable("a", "x");
  p.target.AddTable("a", "y");
  p.Tables()->MatchItems();
  p.Tables()->Compare(dSource2Target);
  TdbcCompareItem *item = p.Tables()->GetItem(0);
  item->MarkCircularDependency(dSource2Target, {}, nullptr);
  EXPECT_EQ(item->GetScript(dSource2Target)->Count(), 1);
}

TEST(CompareDeps, PairOutsideTheItemsIsPruned) {
  TComparePair p;
  p.source.AddTable("a");
  TCmpTable *outside = p.target.AddTable("elsewhere"); // not a source object of any item
  p.options.GetItem(otTableList)->ExcludeAlways()->Add("elsewhere");
  p.root->Refresh(nullptr);
  p.root->Compare();
  auto calc = std::make_unique<TdbcDepsCalculator>(p.root.get());
  TdbcDepsCalculatorItems source, target;
  source.Add(p.source.Tables()->FindByName("a"), otTableList, outside, otTableList);
  calc->Execute(dSource2Target, &source, &target);
  ASSERT_EQ(calc->GetSortedItems(hSource)->Count(), 1);
  EXPECT_EQ(calc->GetSortedItems(hSource)->Get(0)->UniName(), "a");
  EXPECT_EQ(source.Count(), 1); // the lists passed in stay as they were
}

TEST(CompareDeps, PairsStayAlignedWhenDeleted) {
  TCmpDatabase db("d");
  TMetaObject *a = db.AddTable("a"), *b = db.AddTable("b"), *c = db.AddTable("c");
  TdbcDepsCalculatorItems pairs;
  pairs.Add(a, otTableList, b, otTableList);
  pairs.Add(b, otTableList, c, otTableList);
  pairs.Add(c, otTableList, a, otTableList);
  pairs.Delete(0); // the last pair moves into the hole
  ASSERT_EQ(pairs.Count(), 2);
  EXPECT_EQ(pairs.GetItem(0)->Obj, c);
  EXPECT_EQ(pairs.Find(c), pairs.GetItem(0));
  EXPECT_EQ(pairs.FindDepItemIndex(a), 0);
  EXPECT_EQ(pairs.FindDepItemIndex(c), 1);
  EXPECT_EQ(pairs.Find(a), nullptr);
}

} // namespace
