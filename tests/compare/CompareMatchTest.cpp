/*
 * Checks how the objects of two databases are paired into compare items and what a pair yields:
 * its difference type, the properties that differ, the counters and the statements. Tests that
 * work on one collection call MatchItems first and Compare second, because Compare works on the
 * items that matching has made. Those that start with the root's Refresh also see filters,
 * excludes and system objects applied before the pairing. The last tests use SchemaPair, where
 * objects live in schemas. Several tests also check that a comparison leaves the metadata as it
 * found it.
 */
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>

using namespace cmpfix;

namespace {

// Writes each item as its name and a side: S for source only, T for target only, B for both.
// UniName includes the container or schema, so a column shows as t.id:B and a table in a schema as
// s1.a:S.
QStringList ItemNames(const TdbcCompareItemsCollection *c) {
  QStringList out;
  for (int i = 0; i < c->Count(); ++i) {
    const TdbcCompareItem *item = c->GetItem(i);
    QString side = item->IsOnlySource() ? "S" : item->IsOnlyTarget() ? "T" : "B";
    out << item->UniName() + ":" + side;
  }
  return out;
}

TEST(CompareMatch, PairsByNameInSourceThenTargetOrder) {
  TComparePair p;
  p.source.AddTable("a");
  p.source.AddTable("b");
  p.target.AddTable("b");
  p.target.AddTable("c");
  p.Tables()->MatchItems();
  EXPECT_EQ(ItemNames(p.Tables()), (QStringList{"a:S", "b:B", "c:T"}));

  p.Tables()->Compare(dTarget2Source);
  // a only in the source is dropped there, c created there
  EXPECT_EQ(p.Tables()->GetItem(0)->GetScript(dTarget2Source)->GetItem(0)->ScriptText(),
            "DROP TABLE a;");
  EXPECT_EQ(p.Tables()->GetItem(2)->GetScript(dTarget2Source)->GetItem(0)->ScriptText(),
            "CREATE TABLE c (id INT);");
  EXPECT_EQ(p.Tables()->GetItem(0)->GetActionType(dTarget2Source), atRemove);
  // Only the other direction has been compared so far; the action for this one follows from the
  // sides alone, as a table missing in the target has to be created there.
  EXPECT_EQ(p.Tables()->GetItem(0)->GetActionType(dSource2Target), atCreate);
  // the copy made for the create statement is gone again
  EXPECT_EQ(p.source.Tables()->Count(), 2);
  EXPECT_FALSE(p.source.Modified());
}

TEST(CompareMatch, RefreshRemovesExcludedAndSystemObjects) {
  TComparePair p;
  p.source.AddTable("Temp");
  p.source.AddTable("temp");
  p.source.AddTable("orders");
  p.source.AddTable("sys_t")->SetSystem(true);
  p.target.AddTable("orders");
  // The entry takes out temp as well as Temp, since exclude names are matched without regard to
  // case.
  p.options.GetItem(otTableList)->ExcludeAlways()->Add("Temp");
  p.root->Refresh(nullptr);
  // The objects are removed from the source's own metadata and not merely left unpaired: of four
  // tables only orders remains.
  EXPECT_EQ(p.source.Tables()->Count(), 1);
  EXPECT_EQ(ItemNames(p.Tables()), (QStringList{"orders:B"}));
  EXPECT_EQ(p.Tables()->State(), csRefreshed);
}

TEST(CompareMatch, SystemObjectMatchedWithoutRefreshIsExcluded) {
  TComparePair p;
  p.source.AddTable("sys_t")->SetSystem(true);
  p.Tables()->MatchItems();
  // Matching alone does not remove a system object. It still gets an item, but one marked as
  // excluded, which is left out of the counters and gets no statement.
  ASSERT_EQ(p.Tables()->Count(), 1);
  EXPECT_TRUE(p.Tables()->GetItem(0)->Excluded());
  p.Tables()->Compare(dSource2Target);
  EXPECT_EQ(p.Tables()->OnlySourceCount(), 0);
  EXPECT_EQ(p.Tables()->GetItem(0)->GetScript(dSource2Target)->Count(), 0);
  EXPECT_TRUE(p.Tables()->AllExcluded());
}

TEST(CompareMatch, SwitchedOffKindStaysEmpty) {
  TComparePair p;
  p.source.AddTable("a");
  p.options.GetItem(otTableList)->SetEnabled(false);
  p.Tables()->Refresh(nullptr);
  EXPECT_EQ(p.Tables()->Count(), 0);
  // The state stays as it was, so a kind that is switched off can be told from one that was
  // refreshed and found empty.
  EXPECT_EQ(p.Tables()->State(), csNotRefreshed);
  p.Tables()->MatchItems();
  EXPECT_EQ(p.Tables()->Count(), 0);
}

TEST(CompareMatch, NameCaseFollowsTheCaseOption) {
  for (bool caseSensitive : {false, true}) {
    TComparePair p;
    p.options.SetCaseSensitive(caseSensitive);
    p.source.AddTable("Orders");
    TCmpTable *target = p.target.AddTable("orders");
    p.Tables()->MatchItems(); // the collection pairs without regard to case
    ASSERT_EQ(p.Tables()->Count(), 1);
    p.Tables()->Compare(dSource2Target);
    TdbcCompareItem *item = p.Tables()->GetItem(0);
    // The case option does not decide whether Orders and orders are paired, only how the pair is
    // judged: with it on, the name alone makes them different and leads to a rename; with it off,
    // they are identical.
    EXPECT_EQ(item->DiffType(), caseSensitive ? dtpDifferent : dtpIdentical);
    const TdbcItemScriptList *script = item->GetScript(dSource2Target);
    if (caseSensitive) {
      ASSERT_EQ(script->Count(), 1);
      EXPECT_EQ(script->GetItem(0)->ScriptText(), "RENAME TABLE orders TO Orders;");
    } else {
      EXPECT_EQ(script->Count(), 0);
    }
    EXPECT_EQ(target->Name(), "orders"); // restored
    EXPECT_FALSE(target->Modified());
  }
}

TEST(CompareMatch, LineBreakKindsDoNotMakeCommentsDiffer) {
  TComparePair p;
  // The two comments differ only in \r\n against \n, which must not count as a difference.
  p.source.AddTable("t", "line1\r\nline2");
  p.target.AddTable("t", "line1\nline2");
  p.Tables()->MatchItems();
  p.Tables()->Compare(dSource2Target);
  EXPECT_EQ(p.Tables()->GetItem(0)->DiffType(), dtpIdentical);
}

TEST(CompareMatch, AlterIsScriptedAndTargetRestored) {
  TComparePair p;
  p.source.AddTable("t", "new", "MyISAM");
  TCmpTable *target = p.target.AddTable("t", "old", "InnoDB");
  p.Tables()->MatchItems();
  p.Tables()->Compare(dSource2Target);
  TdbcCompareItem *item = p.Tables()->GetItem(0);
  EXPECT_EQ(item->DiffType(), dtpDifferent);
  EXPECT_EQ(item->DiffPropertiesListStr(), "Comment, Type");
  ASSERT_EQ(item->GetScript(dSource2Target)->Count(), 1);
  // The statement is written by the target object while it holds the source's values, so both
  // properties appear in one ALTER. Afterwards the saved values, old and InnoDB, have to be back.
  EXPECT_EQ(item->GetScript(dSource2Target)->GetItem(0)->ScriptText(),
            "ALTER TABLE t COMMENT 'new' ENGINE=MyISAM;");
  EXPECT_EQ(item->GetScript(dSource2Target)->GetItem(0)->ScriptType(), soAlter);
  EXPECT_EQ(target->Comment(), "old");
  EXPECT_EQ(target->Engine(), "InnoDB");
  EXPECT_FALSE(target->Modified());
}

TEST(CompareMatch, ReadOnlyDifferenceMarksWithoutChanging) {
  TComparePair p;
  // A read-only property is still compared and reported, but it is not copied to the target, so
  // the difference leads to no statement.
  p.options.GetItem(otTableList)->MarkReadOnly({piType});
  p.source.AddTable("t", "c", "MyISAM");
  TCmpTable *target = p.target.AddTable("t", "c", "InnoDB");
  p.Tables()->MatchItems();
  p.Tables()->Compare(dSource2Target);
  TdbcCompareItem *item = p.Tables()->GetItem(0);
  EXPECT_EQ(item->DiffType(), dtpDifferent);
  EXPECT_TRUE(item->DiffPropertiesList().InSet(piType));
  EXPECT_EQ(item->GetScript(dSource2Target)->Count(), 0);
  EXPECT_EQ(target->Engine(), "InnoDB");
  EXPECT_FALSE(target->Modified());
}

TEST(CompareMatch, ColumnDifferenceMakesTheTableDifferent) {
  TComparePair p;
  TCmpTable *s = p.source.AddTable("t");
  TCmpTable *t = p.target.AddTable("t");
  p.source.AddColumn(s, "id", "INT");
  p.target.AddColumn(t, "id", "INT");
  p.target.AddColumn(t, "extra", "TEXT");
  p.Tables()->MatchItems();
  TdbcCompareItem *item = p.Tables()->GetItem(0);
  // Index 0 is the column collection, the only one that TCmpTableItem adds itself.
  TdbcCompareItemsCollection *columns = item->SubCollections()->GetItem(0);
  EXPECT_EQ(ItemNames(columns), (QStringList{"t.id:B", "t.extra:T"}));
  p.Tables()->Compare(dSource2Target);
  // No property of the two tables differs; the extra column alone makes the table different.
  EXPECT_EQ(item->DiffType(), dtpDifferent);
  EXPECT_EQ(columns->GetItem(1)->GetScript(dSource2Target)->GetItem(0)->ScriptText(),
            "ALTER TABLE t DROP extra;");
  // the other direction adds it through a copy that leaves nothing behind
  p.Tables()->Compare(dTarget2Source);
  EXPECT_EQ(columns->GetItem(1)->GetScript(dTarget2Source)->GetItem(0)->ScriptText(),
            "ALTER TABLE t ADD extra TEXT;");
  // To write the ADD statement, a copy of extra is placed in the source table for a moment. It has
  // to be gone again, together with any entry it left in the table's modify list.
  EXPECT_EQ(s->Columns()->Count(), 1);
  EXPECT_FALSE(s->Modified());
  EXPECT_EQ(s->ModifyList().Count(), 0);
}

TEST(CompareMatch, CountersAndInfo) {
  TComparePair p;
  p.source.AddTable("diff", "x");
  p.target.AddTable("diff", "y");
  p.source.AddTable("same");
  p.target.AddTable("same");
  p.source.AddTable("only");
  p.Tables()->MatchItems();
  p.Tables()->Compare(dSource2Target);
  // An object that exists on one side only is counted under that side and not as different, so
  // diff, only and same give one each and add up to the total of 3.
  EXPECT_EQ(p.Tables()->Info(), "total: 3, different: 1, source: 1, target: 0, equal: 1");
  EXPECT_EQ(p.root->DifferentCount(), 1);
  EXPECT_EQ(p.root->TotalCount(), 3);
  EXPECT_EQ(p.Tables()->DynamicCount(QString(), dtpNotCompared, false), 2);
  p.Tables()->ClearCollection();
  // A cleared collection gives an empty text and not a line of zeros, and the root's sums drop
  // with it.
  EXPECT_EQ(p.Tables()->Info(), "");
  EXPECT_EQ(p.root->IdentcalCount(), 0);
}

TEST(CompareMatch, ProgressIsThinned) {
  // The step grows with the record number: 11 and 95 are skipped where 10 and 90 are reported, 120
  // is skipped where 150 is reported, and 1150 is skipped where 1100 is reported.
  const int reported[] = {1, 9, 10, 90, 150, 950, 1000, 1100};
  const int skipped[] = {11, 95, 120, 999, 1150};
  for (int n : reported)
    EXPECT_TRUE(TdbcCompareItemsCollection::IsReportedRecNo(n)) << n;
  for (int n : skipped)
    EXPECT_FALSE(TdbcCompareItemsCollection::IsReportedRecNo(n)) << n;

  TComparePair p;
  p.source.AddTable("a");
  QList<int> seen;
  QList<TdbcWhose> sides;
  p.root->OnRefreshObjects = [&](TdbcCompareItemsCollection *, int recNo, TdbcWhose w) {
    seen << recNo;
    sides << w;
  };
  bool stop = false;
  p.Tables()->MetaCollectionRefreshing(p.source.Tables()->Items(0), 150, stop);
  // Record 1150 is not a reported number, so the handler sees 150 alone. The side comes from the
  // object passed in, which here belongs to the source.
  p.Tables()->MetaCollectionRefreshing(p.source.Tables()->Items(0), 1150, stop);
  EXPECT_EQ(seen, QList<int>{150});
  EXPECT_EQ(sides, QList<TdbcWhose>{hSource});
  EXPECT_FALSE(stop);
  // The collection passes a stop request on through the last argument, which stays false until the
  // root has been told to terminate.
  p.root->SetTerminate(true);
  p.Tables()->MetaCollectionRefreshing(p.source.Tables()->Items(0), 5, stop);
  EXPECT_TRUE(stop);
}

TEST(CompareMatch, FindObjectHandlerDecidesPairs) {
  TComparePair p;
  p.source.AddTable("a");
  p.source.AddTable("skip");
  TCmpTable *renamed = p.target.AddTable("a_renamed");
  // The handler is asked for both sides. Clearing allowed keeps an object out altogether, so skip
  // gets no item, and clearing useDefault makes the returned pointer count even when it is null.
  p.Tables()->OnFindObject = [&](IObjectIdentifyingInfo *info, TMetaItemsCollection *,
                                 TdbcWhose searched, bool &allowed, bool &useDefault) {
    allowed = info->ObjectName() != "skip";
    useDefault = false;
    // A lambda without a stated return type needs the same type from each return, hence the casts
    // to TMetaObject.
    if (searched == hTarget && info->ObjectName() == "a")
      return static_cast<TMetaObject *>(renamed);
    // The search from the target back to the source has to agree with the first one, or a_renamed
    // would show up as a second item of its own.
    if (searched == hSource && info->ObjectName() == "a_renamed")
      return static_cast<TMetaObject *>(p.source.Tables()->FindByName("a"));
    return static_cast<TMetaObject *>(nullptr);
  };
  p.Tables()->MatchItems();
  EXPECT_EQ(ItemNames(p.Tables()), QStringList{"a:B"});
}

TEST(CompareMatch, DestroyedObjectClearsTheReference) {
  TComparePair p;
  p.source.AddTable("a");
  p.Tables()->MatchItems();
  TdbcCompareItem *item = p.Tables()->GetItem(0);
  // The item outlives the metadata object and must then answer null instead of keeping a pointer
  // to freed memory.
  delete p.source.Tables()->Items(0);
  EXPECT_EQ(item->GetMetaItem(hSource), nullptr);
}

TEST(CompareMatch, CommentLinesFollowTheOption) {
  TComparePair p;
  p.source.AddTable("t", "x");
  p.target.AddTable("t", "y");
  p.Tables()->MatchItems();
  p.Tables()->Compare(dSource2Target);
  TdbcCompareItem *item = p.Tables()->GetItem(0);
  EXPECT_EQ(item->GetCommentString(), "");
  // The text is built on each call, so the option takes effect without another comparison.
  p.options.SetAddComments(true);
  EXPECT_EQ(item->GetCommentString(),
            "-- t (Different, Tables)\r\n-- Different properties: Comment\r\n");
}

} // namespace

namespace {

// Databases whose objects live in schemas, compared schema to schema.
struct SchemaPair {
  TTextsInstalled texts;
  TCmpDatabase source{"src", true};
  TCmpDatabase target{"tgt", true};
  TCmpOptions options;
  std::unique_ptr<TCmpDatabaseItem> root;
  SchemaPair() {
    // The schemas are set before the root is created from these options, which is why the root is
    // made in the constructor body and not at its declaration. It is declared last and so
    // destroyed before the options and databases it uses.
    options.SetSourceSchema("s1");
    options.SetTargetSchema("s2");
    root = TdbcDatabaseItem::Make<TCmpDatabaseItem>(&source, &target, &options);
  }
  TdbcCompareItemsCollection *Tables() const { return root->SubCollections()->GetItem(0); }
};

TEST(CompareSchemas, MappedSchemaThinsPairsAndMovesCopies) {
  SchemaPair p;
  p.source.AddTable("s1.a");
  p.source.AddTable("s1.b");
  p.source.AddTable("other.c");
  p.target.AddTable("s2.a");
  p.target.AddTable("s2.x");
  p.target.AddTable("s1.y"); // not the target's mapped schema
  p.root->Refresh(nullptr);
  // Names are paired across the mapping, so s1.a meets s2.a and shows under its source name. The
  // tables other.c and s1.y lie outside the mapped schema of their side and get no item.
  EXPECT_EQ(ItemNames(p.Tables()), (QStringList{"s1.a:B", "s1.b:S", "s2.x:T"}));
  p.Tables()->Compare(dSource2Target);
  auto *b = qobject_cast<TCmpTableItem *>(p.Tables()->GetItem(1));
  // The source's table is s1.b, but the statement names s2.b: the copy made for the target is
  // moved to the schema that s1 is mapped to. In the other direction x moves from s2 to s1.
  EXPECT_EQ(b->GetScript(dSource2Target)->GetItem(0)->ScriptText(), "CREATE TABLE s2.b (id INT);");
  EXPECT_EQ(b->SchemaChanges, QStringList{"s1>s2"});
  p.Tables()->Compare(dTarget2Source);
  auto *x = qobject_cast<TCmpTableItem *>(p.Tables()->GetItem(2));
  EXPECT_EQ(x->GetScript(dTarget2Source)->GetItem(0)->ScriptText(), "CREATE TABLE s1.x (id INT);");
  EXPECT_EQ(x->SchemaChanges, QStringList{"s2>s1"});
}

TEST(CompareSchemas, SchemaFilterAndSchemaExcludesRestrictEveryKind) {
  SchemaPair p;
  p.options.SetSourceSchema(QString()); // no mapping: every schema takes part
  // The fixture's options do not include schemas as a kind, so it has to be added before GetItem
  // can return it.
  p.options.AddItems(otSchemaList, {});
  TdbcCompareOptionsCollection *schemas = p.options.GetItem(otSchemaList);
  schemas->Filter()->SetFilter("s*");
  schemas->ExcludeAlways()->Add("S3");
  // A name with its schema excludes only that one table, so s2.skip still takes part.
  p.options.GetItem(otTableList)->ExcludeAlways()->Add("s1.skip");
  p.source.AddTable("s1.a");
  p.source.AddTable("s1.skip");
  p.source.AddTable("s2.skip");
  p.source.AddTable("s3.a");
  p.source.AddTable("other.a");
  EXPECT_TRUE(p.options.GetItem(otTableList)->FilterEnabled()); // through the schemas
  p.root->Refresh(nullptr);
  // Each missing table falls to a different rule: s1.skip to the table exclude, s3.a to the schema
  // exclude S3, which ignores case, and other.a to the schema filter s*.
  EXPECT_EQ(ItemNames(p.Tables()), (QStringList{"s1.a:S", "s2.skip:S"}));
}

} // namespace
