/*
 * Runs the comparison drivers end to end over in-memory databases and checks the scripts they
 * write, then checks parts of the root item directly: refresh, object paths and the link from its
 * options. The driver tests keep one order: install the texts, fill the databases, hand them to a
 * comparer, choose a direction, call Compare and read the script. The tests of a bare root item
 * take a TComparePair instead, which already holds databases, options and root. The statements
 * expected here are worded by the fixture's metadata classes, so both have to change together.
 */
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>

using namespace cmpfix;

namespace {

// Table a differs in its comment, b exists only in the source and c only in the target, so one run
// has to yield an alter, a create and a drop.
TEST(CompareDrivers, StoredModelsCompareOfflineWithoutDependencyOrder) {
  TTextsInstalled texts;
  TCmpDatabase source("src"), target("tgt");
  source.AddTable("a", "new");
  target.AddTable("a", "old");
  source.AddTable("b");
  target.AddTable("c");
  TCmpDatabaseComparer comparer;
  comparer.SetSourceDatabase(&source);
  comparer.SetTargetDatabase(&target);
  comparer.SetSourceIsDeserialized(true);
  comparer.SetTargetIsDeserialized(true);
  comparer.SetCompareType(dSource2Target);
  // Starts at -1 so that a handler that is never called cannot pass for a count of zero.
  int collections = -1;
  QList<TdbcObjectType> compared;
  comparer.OnCollectionCount = [&](int n) { collections = n; };
  comparer.OnComparingMessageLog = [&](TdbcObjectType k) { compared << k; };
  comparer.Compare();
  EXPECT_EQ(source.Connects + target.Connects, 0);
  EXPECT_TRUE(source.DbRefreshed());
  EXPECT_FALSE(comparer.CompareOptions()->UseDependency());
  EXPECT_EQ(collections, 2);
  EXPECT_EQ(compared, QList<TdbcObjectType>{otTableList}); // views: nothing to compare
  // three statements, separated by empty entries
  EXPECT_EQ(comparer.Script()->ToStringList(),
            (QStringList{"ALTER TABLE a COMMENT 'new' ENGINE=InnoDB;", "",
                         "CREATE TABLE b (id INT);", "", "DROP TABLE c;"}));

  // The same comparer runs again in the other direction, so nothing of the first script may
  // linger: b, created before, is now dropped, and c the other way round.
  comparer.SetCompareType(dTarget2Source);
  comparer.Compare();
  EXPECT_EQ(comparer.Script()->ToStringList(),
            (QStringList{"ALTER TABLE a COMMENT 'old' ENGINE=InnoDB;", "", "DROP TABLE b;", "",
                         "CREATE TABLE c (id INT);"}));
}

// Only the target is marked as deserialized. The source therefore counts as live and has to be
// connected, and this one live side is enough for dependencies to be used.
TEST(CompareDrivers, LiveSideIsConnectedFirst) {
  TTextsInstalled texts;
  TCmpDatabase source("src"), target("tgt");
  TCmpDatabaseComparer comparer;
  comparer.SetSourceDatabase(&source);
  comparer.SetTargetDatabase(&target);
  comparer.SetTargetIsDeserialized(true);
  int connectEvents = 0;
  comparer.OnConnectSource = [&](QObject *sender) {
    EXPECT_EQ(sender, &comparer);
    ++connectEvents;
  };
  comparer.Compare();
  EXPECT_EQ(connectEvents, 1);
  EXPECT_EQ(source.Connects, 1);
  EXPECT_TRUE(comparer.CompareOptions()->UseDependency());
}

TEST(CompareDrivers, ExplicitPairsFillTheCollections) {
  TTextsInstalled texts;
  TCmpDatabase source("src"), target("tgt");
  TCmpTable *s = source.AddTable("x", "1");
  TCmpTable *t = target.AddTable("y", "2");
  // Has no partner in the pair list, so the script must not contain a create statement for it.
  source.AddTable("unpaired");
  TCmpDatabaseComparer comparer;
  comparer.SetSourceDatabase(&source);
  comparer.SetTargetDatabase(&target);
  comparer.SetSourceIsDeserialized(true);
  comparer.SetTargetIsDeserialized(true);
  comparer.SetAutoFill(true);
  // The target object goes first, the source object second. Their names differ, so matching by
  // name would not join them; as a pair, y takes over both the name and the comment of x.
  comparer.AddCompareObject(t, s);
  comparer.SetCompareType(dSource2Target);
  comparer.Compare();
  // the object's two statements, each line ended as a script's lines are
  EXPECT_EQ(comparer.Script()->ToStringList(),
            (QStringList{"RENAME TABLE y TO x;\r\nALTER TABLE x COMMENT '1' ENGINE=InnoDB;"}));
}

TEST(CompareDrivers, ScriptLinesEndWithCrLfButLineBreaksInQuotesStay) {
  // A lone \r counts as one line end just as \n and \r\n do. In the third case the escaped quote
  // does not close its string, and the quotes inside the two comments do not open one.
  struct Case {
    const char *In, *Out;
  } cases[] = {
      {"a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd"},
      {"SELECT 'x\ny', \"p\nq\", `n\nm`\nEND", "SELECT 'x\ny', \"p\nq\", `n\nm`\r\nEND"},
      {"SET s = 'it\\'s\n'\n-- don't\n/* it's\n*/ x",
       "SET s = 'it\\'s\n'\r\n-- don't\r\n/* it's\r\n*/ x"},
      {"# a ' quote\nSELECT 'a''\nb'", "# a ' quote\r\nSELECT 'a''\nb'"},
      {"no line end", "no line end"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ScriptLineEnds(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
    // and back as the client sends a body
    EXPECT_EQ(ScriptLineEnds(QString::fromUtf8(c.Out), u"\n"),
              ScriptLineEnds(QString::fromUtf8(c.In), u"\n"))
        << c.In;
  }
  // The \r\n between a and b belongs to the string's value and stays, while the breaks around the
  // statement are converted.
  EXPECT_EQ(ScriptLineEnds("BEGIN\r\n  SELECT 'a\r\nb';\r\nEND", u"\n"),
            "BEGIN\n  SELECT 'a\r\nb';\nEND");
  // where a backslash is a character of its own, 'a\' ends at its second quote
  EXPECT_EQ(ScriptLineEnds("SELECT 'a\\'\r-- x\rSELECT 'b\rc'", u"\n", false),
            "SELECT 'a\\'\n-- x\nSELECT 'b\rc'");
}

TEST(CompareDrivers, RefreshHandlerReplacesTheEnginesRefresh) {
  TTextsInstalled texts;
  for (bool handler : {false, true}) {
    TCmpDatabase source("src"), target("tgt");
    source.AddTable("a");
    source.AddTable("keep");
    TCmpDatabaseComparer comparer;
    comparer.SetSourceDatabase(&source);
    comparer.SetTargetDatabase(&target);
    comparer.SetSourceIsDeserialized(true);
    comparer.SetTargetIsDeserialized(true);
    comparer.SetCompareType(dSource2Target);
    comparer.OnOptions = [](TdbcCompareOptions *o) {
      // Both names pass the filter, so the exclude entry alone tells them apart. The engine's
      // refresh leaves keep, which gives one script entry; with the handler both tables are
      // created, which gives two statements and the empty entry between them.
      o->GetItem(otTableList)->ExcludeAlways()->Add("a");
      o->GetItem(otTableList)->Filter()->SetFilter("a*, k*");
    };
    int refreshes = 0;
    if (handler)
      comparer.OnRefresh = [&](QObject *) { ++refreshes; };
    comparer.Compare();
    // the handler's metadata is only matched: the exclude list is not applied
    EXPECT_EQ(comparer.Script()->Count(), handler ? 3 : 1) << handler;
    EXPECT_EQ(refreshes, handler ? 1 : 0);
  }
}

TEST(CompareDrivers, ObjectPathsNameEveryContainer) {
  TComparePair p;
  TCmpTable *t = p.source.AddTable("t");
  TCmpColumn *c = p.source.AddColumn(t, "id", "INT");
  QString path;
  p.root->GetObjectFullPath(c, path);
  EXPECT_EQ(path, "`t`.`id`");
  p.Tables()->MatchItems();
  TdbcSortedItems items;
  p.root->CollectItems(p.root->SubCollections(), items);
  // The lookup goes by the object and not by its name: the column leads to its own item, while a
  // target table added after matching finds nothing although it is also called t.
  EXPECT_EQ(p.root->FindSortedItem(items, c), items.Get(1));
  EXPECT_EQ(p.root->FindSortedItem(items, p.target.AddTable("t")), nullptr);
}

TEST(CompareDrivers, TerminateDuringRefreshSkipsTheRest) {
  TComparePair p;
  p.source.AddTable("a");
  p.source.AddView("v", "SELECT 1");
  // a driver's stop request arrives while the first kind is announced
  p.root->Refresh([&](const QString &message) {
    EXPECT_EQ(message, "Analyzing objects: Tables... ");
    p.root->SetTerminate(true);
  });
  // The request has to end the whole run: the announced kind is not loaded, the views are not
  // reached and the closing AfterRefresh step is left out.
  EXPECT_EQ(p.root->AfterRefreshCalls, 0);
  EXPECT_EQ(p.Tables()->Count(), 0); // stopped before its refresh
  EXPECT_EQ(p.Views()->State(), csNotRefreshed);
  // a new refresh clears the request and goes through
  p.root->Refresh(nullptr);
  EXPECT_EQ(p.root->AfterRefreshCalls, 1);
  EXPECT_EQ(p.Views()->Count(), 1);
}

TEST(CompareDrivers, KindSetLimitsTheRefresh) {
  TComparePair p;
  p.source.AddTable("a");
  p.source.AddView("v", "SELECT 1");
  TdbcObjectTypeSet tables{otTableList};
  // The source holds the same view that gives one item in the test above, where no set is passed,
  // so its absence here is due to the set alone.
  p.root->Refresh(nullptr, &tables);
  EXPECT_EQ(p.Tables()->Count(), 1);
  EXPECT_EQ(p.Views()->Count(), 0);
}

TEST(CompareDrivers, RootItemNamesAndOptionsLink) {
  TComparePair p;
  EXPECT_EQ(p.options.DBItem(), p.root.get());
  EXPECT_EQ(p.root->GetDisplayName2(hSource), "src");
  p.options.SetSourceSchema("s1");
  EXPECT_EQ(p.root->FullNameForView(hSource), "src.s1");
  TCmpDatabase same1("same"), same2("same");
  // A new root item over the same options takes over their link. From then on only the end of this
  // item may clear it, or the options would lose a root that is still alive.
  auto other = TdbcDatabaseItem::Make<TCmpDatabaseItem>(&same1, &same2, &p.options);
  EXPECT_EQ(p.options.DBItem(), other.get());
  EXPECT_EQ(other->GetDisplayName2(hTarget), "");
  p.root.reset(); // the old root no longer owns the link
  EXPECT_EQ(p.options.DBItem(), other.get());
  other.reset();
  EXPECT_EQ(p.options.DBItem(), nullptr);
}

// The direction is fixed here: the source object is to become like the target, so id changes to
// BIGINT and the column more is added.
TEST(CompareObjects, TwoObjectsGiveTheStatementsThatChangeTheSource) {
  TTextsInstalled texts;
  TCmpDatabase source("src"), target("tgt");
  TCmpTable *s = source.AddTable("t", "a");
  TCmpTable *t = target.AddTable("t", "b");
  source.AddColumn(s, "id", "INT");
  target.AddColumn(t, "id", "BIGINT");
  target.AddColumn(t, "more", "TEXT");
  TCmpObjectsComparer comparer;
  comparer.SetSourceObject(s);
  comparer.SetTargetObject(t);
  comparer.Compare();
  EXPECT_EQ(comparer.Script(), "ALTER TABLE t COMMENT 'b' ENGINE=InnoDB;\r\n\r\n"
                               "\r\n\r\nALTER TABLE t MODIFY id BIGINT;"
                               "\r\n\r\nALTER TABLE t ADD more TEXT;");
  // The source must come out of the comparison with its old comment, its single column and no
  // pending change.
  EXPECT_EQ(s->Comment(), "a");
  EXPECT_EQ(s->Columns()->Count(), 1);
  EXPECT_FALSE(s->Modified());
}

TEST(CompareObjects, MismatchedKindsAreRefused) {
  TTextsInstalled texts;
  TCmpDatabase db("d");
  TCmpTable *table = db.AddTable("t");
  TCmpView *view = db.AddView("v", "SELECT 1");
  TCmpObjectsComparer comparer;
  // With a view already set as target, a table is refused as source, and the refused object must
  // not stay behind in the comparer.
  comparer.SetTargetObject(view);
  try {
    comparer.SetSourceObject(table);
    FAIL();
  } catch (const EDbComparerError &e) {
    EXPECT_EQ(e.Message(), "Type of source and target objects is mismatch");
  }
  EXPECT_EQ(comparer.SourceObject(), nullptr);
  TCmpTable loose;
  // Clearing the target rules out a mismatch of kinds, so the second refusal is about the table
  // itself, which belongs to no collection.
  comparer.SetTargetObject(nullptr);
  EXPECT_THROW(comparer.SetSourceObject(&loose), EDbComparerError);
  EXPECT_EQ(comparer.SourceObject(), nullptr);
}

TEST(CompareObjects, MissingSideFindsItsCollection) {
  TTextsInstalled texts;
  TCmpDatabase source("src"), target("tgt");
  TCmpTable *s = source.AddTable("t");
  TCmpObjectsComparer comparer;
  comparer.SetSourceObject(s);
  comparer.SetTargetDatabase(&target);
  // Only the target's database is known, not an object in it, so the item has to find the
  // collection in which its counterpart would live.
  comparer.CreateCompareInfo();
  ASSERT_NE(comparer.Item(), nullptr);
  EXPECT_EQ(comparer.Item()->Collection()->GetMetaCollection(hTarget), target.Tables());
  EXPECT_EQ(comparer.PropertyComparer()->Count(), 3);
  EXPECT_EQ(comparer.PropertyComparer()->GetName(0), "Comment");
  // Index 1 is the engine, because the fixture's options list the comment first and the type
  // second; InnoDB is the default of AddTable.
  EXPECT_EQ(comparer.PropertyComparer()->GetSourceValue(1), "InnoDB");
}

} // namespace
