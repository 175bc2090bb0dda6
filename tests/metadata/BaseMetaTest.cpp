#include "metadata/BaseMeta.h"

#include "tests/metadata/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TDatabaseFixture : ::testing::Test {
  TFakeClockScope clock;
  TMetaRepository repository;
  TTestDatabase *db = nullptr;
  std::shared_ptr<TFakeLoader> loader = std::make_shared<TFakeLoader>();
  TMetaItemsCollection *objects = nullptr;

  TDatabaseFixture() : repository(nullptr, CollectionItemClassOf<TTestDatabase>()) {
    db = qobject_cast<TTestDatabase *>(repository.RegisterDatabase());
    db->SetAlias(QStringLiteral("shop"));
    objects = db->Objects();
    objects->SetLoader(loader);
    objects->SetRefreshPeriodMs(60000);
  }
  ~TDatabaseFixture() override { SetDDLExecutionHook({}); }

  TTestObject *Object(const QString &name) const {
    return qobject_cast<TTestObject *>(objects->FindByName(name));
  }
  QStringList Names() const {
    QStringList result;
    for (int i = 0; i < objects->Count(); ++i)
      result << objects->Items(i)->Name();
    return result;
  }
};

// --- refresh rules -------------------------------------------------------------

TEST_F(TDatabaseFixture, RefreshLoadsNamesAndObjectsAndRecordsTheTime) {
  loader->SetNames({QStringLiteral("orders"), QStringLiteral("items")});
  loader->Comments[QStringLiteral("orders")] = QStringLiteral("all orders");
  EXPECT_FALSE(objects->Refreshed());
  EXPECT_FALSE(objects->RefreshedNames());
  objects->Refresh();
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("orders"), QStringLiteral("items")}));
  EXPECT_TRUE(objects->Refreshed());
  EXPECT_TRUE(objects->RefreshedNames());
  EXPECT_EQ(Object(QStringLiteral("orders"))->Comment(), QStringLiteral("all orders"));
  EXPECT_TRUE(Object(QStringLiteral("orders"))->Refreshed());
  // loading is not a modification
  EXPECT_FALSE(Object(QStringLiteral("orders"))->Modified());
}

TEST_F(TDatabaseFixture, RefreshIfNeedLoadsOnlyWhenNeverLoadedOrStale) {
  loader->SetNames({QStringLiteral("a")});
  EXPECT_TRUE(objects->RefreshIfNeed());
  EXPECT_EQ(loader->NamesCalls, 1);
  clock.Clock().Advance(59999);
  EXPECT_FALSE(objects->RefreshIfNeed());
  EXPECT_FALSE(objects->RefreshIfOld());
  EXPECT_EQ(loader->NamesCalls, 1);
  clock.Clock().Advance(1);
  EXPECT_TRUE(objects->RefreshIfOld());
  EXPECT_EQ(loader->NamesCalls, 2);
}

TEST_F(TDatabaseFixture, NamesIfNeedOnlyWhenNeverLoadedAndIfOldByAge) {
  loader->SetNames({QStringLiteral("a")});
  EXPECT_TRUE(objects->RefreshNamesIfNeed());
  EXPECT_EQ(loader->ObjectCalls, 0); // names only
  EXPECT_TRUE(objects->RefreshedNames());
  EXPECT_FALSE(objects->Refreshed());
  clock.Clock().Advance(120000);
  EXPECT_FALSE(objects->RefreshNamesIfNeed()); // loaded once is enough
  EXPECT_TRUE(objects->RefreshNamesIfOld());
  EXPECT_EQ(loader->NamesCalls, 2);
}

TEST_F(TDatabaseFixture, OfflineDatabaseNeverAsksTheServer) {
  loader->SetNames({QStringLiteral("a")});
  db->SetWorkOffline(true);
  objects->Refresh();
  objects->RefreshNames();
  EXPECT_FALSE(objects->RefreshIfNeed());
  db->Refresh();
  EXPECT_EQ(loader->NamesCalls, 0);
  EXPECT_EQ(objects->Count(), 0);
  EXPECT_FALSE(objects->Refreshed());
}

TEST_F(TDatabaseFixture, StoppedRefreshIsNotRefreshedAndRunsAgain) {
  loader->SetNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  int seen = 0;
  objects->OnRefreshing = [&](QObject *, TMetaNamedItem *, int recNo, bool &stop,
                              const QVariant &) {
    seen = recNo;
    stop = recNo == 2;
  };
  objects->Refresh();
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(loader->ObjectCalls, 1);
  EXPECT_TRUE(objects->Stopped());
  EXPECT_FALSE(objects->Refreshed());
  EXPECT_FALSE(objects->RefreshedNames());
  objects->OnRefreshing = nullptr;
  EXPECT_TRUE(objects->RefreshIfNeed());
  EXPECT_TRUE(objects->Refreshed());
  EXPECT_EQ(loader->ObjectCalls, 4);
}

TEST_F(TDatabaseFixture, RepositoryStopEventStopsTheRefresh) {
  loader->SetNames({QStringLiteral("a"), QStringLiteral("b")});
  repository.OnStopRefresh = [](QObject *, bool &stop) { stop = true; };
  objects->Refresh();
  EXPECT_EQ(loader->ObjectCalls, 0);
  EXPECT_FALSE(objects->Refreshed());
}

TEST_F(TDatabaseFixture, NamesErrorMarksOwnerBrokenAndClearsOnlyThatCollection) {
  auto *other = new TMetaItemsCollection(db, CollectionItemClassOf<TTestObject>());
  db->AddCollection(other);
  auto otherLoader = std::make_shared<TFakeLoader>();
  otherLoader->SetNames({QStringLiteral("v1")});
  other->SetLoader(otherLoader);
  loader->SetNames({QStringLiteral("a")});
  objects->Refresh();
  ASSERT_EQ(objects->Count(), 1);

  loader->FailNames = true;
  bool refreshedFlag = true;
  repository.OnCollectionRefreshed = [&](QObject *, TRefreshableMetaCollection *c, bool flag) {
    if (c == objects)
      refreshedFlag = flag;
  };
  EXPECT_NO_THROW(db->Refresh());
  EXPECT_EQ(objects->Count(), 0);
  EXPECT_FALSE(refreshedFlag);
  EXPECT_TRUE(db->Broken());
  EXPECT_EQ(db->Definition(),
            QStringLiteral("Object is broken: Access denied for the object list"));
  EXPECT_EQ(other->Count(), 1); // the other collection still loaded
}

TEST_F(TDatabaseFixture, NamesErrorWithoutOwnerPropagates) {
  TRefreshableMetaCollection plain(CollectionItemClassOf<TMetaNamedItem>());
  auto failing = std::make_shared<TFakeLoader>();
  failing->FailNames = true;
  plain.SetLoader(failing);
  EXPECT_THROW(plain.Refresh(), Exception);
  EXPECT_FALSE(plain.Refreshing());
}

TEST_F(TDatabaseFixture, ObjectErrorMarksOnlyThatObjectBroken) {
  loader->SetNames({QStringLiteral("good"), QStringLiteral("bad"), QStringLiteral("late")});
  loader->FailingObjects << QStringLiteral("bad");
  EXPECT_NO_THROW(objects->Refresh());
  EXPECT_FALSE(Object(QStringLiteral("good"))->Broken());
  EXPECT_TRUE(Object(QStringLiteral("bad"))->Broken());
  EXPECT_EQ(Object(QStringLiteral("bad"))->Definition(),
            QStringLiteral("Object is broken: Cannot read bad"));
  EXPECT_FALSE(Object(QStringLiteral("late"))->Broken());
  EXPECT_EQ(Object(QStringLiteral("good"))->Definition(),
            QStringLiteral("CREATE TABLE good (id INT)"));
  // a later successful load heals it
  loader->FailingObjects.clear();
  objects->Refresh();
  EXPECT_FALSE(Object(QStringLiteral("bad"))->Broken());
}

TEST_F(TDatabaseFixture, ObjectRefreshGoesThroughTheLoaderAndAges) {
  loader->SetNames({QStringLiteral("t")});
  objects->RefreshNames();
  TTestObject *t = Object(QStringLiteral("t"));
  t->SetRefreshPeriodMs(1000);
  loader->Comments[QStringLiteral("t")] = QStringLiteral("first");
  EXPECT_FALSE(t->RefreshIfOld()); // never loaded is not old
  EXPECT_TRUE(t->RefreshIfNeed());
  EXPECT_EQ(t->Comment(), QStringLiteral("first"));
  EXPECT_FALSE(t->Modified());
  loader->Comments[QStringLiteral("t")] = QStringLiteral("second");
  EXPECT_FALSE(t->RefreshIfNeed());
  clock.Clock().Advance(1000);
  EXPECT_TRUE(t->RefreshIfOld());
  EXPECT_EQ(t->Comment(), QStringLiteral("second"));
  loader->FailingObjects << QStringLiteral("t");
  EXPECT_THROW(t->Refresh(), Exception);
  EXPECT_TRUE(t->Broken());
  EXPECT_FALSE(t->Loading());
  db->SetWorkOffline(true);
  const int calls = loader->ObjectCalls;
  t->Refresh();
  EXPECT_EQ(loader->ObjectCalls, calls);
}

TEST_F(TDatabaseFixture, RefreshKeepsSurvivingObjectsAndPendingCreations) {
  loader->SetNames({QStringLiteral("a"), QStringLiteral("b")});
  objects->Refresh();
  TMetaNamedItem *a = objects->FindByName(QStringLiteral("a"));
  TMetaItem *fresh = objects->Add();
  fresh->SetName(QStringLiteral("draft"));
  loader->SetNames({QStringLiteral("c"), QStringLiteral("a")});
  objects->Refresh();
  EXPECT_EQ(Names(),
            (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("draft")}));
  EXPECT_EQ(objects->FindByName(QStringLiteral("a")), a);
  EXPECT_EQ(objects->FindByName(QStringLiteral("b")), nullptr);
}

TEST_F(TDatabaseFixture, CollectionOfANewObjectDoesNotRefresh) {
  auto *owner = qobject_cast<TTestObject *>(objects->Add());
  TMetaItemsCollection columns(db, CollectionItemClassOf<TTestObject>(), owner);
  auto columnLoader = std::make_shared<TFakeLoader>();
  columnLoader->SetNames({QStringLiteral("id")});
  columns.SetLoader(columnLoader);
  columns.Refresh();
  EXPECT_EQ(columnLoader->NamesCalls, 0);
  EXPECT_FALSE(columns.CanRefresh());
}

// --- pending modifications -------------------------------------------------------

TEST_F(TDatabaseFixture, CommitRunsTheScriptAndClearsTheModifications) {
  loader->SetNames({QStringLiteral("orders")});
  objects->Refresh();
  TTestObject *t = Object(QStringLiteral("orders"));
  QList<TMetaObject *> before, after;
  repository.OnBeforeCommit = [&](TMetaObject *o, bool &) { before << o; };
  repository.OnAfterCommit = [&](TMetaObject *o) { after << o; };
  t->SetName(QStringLiteral("sales"));
  t->SetComment(QStringLiteral("renamed"));
  EXPECT_TRUE(t->Modified());
  EXPECT_EQ(t->GetOldName(), QStringLiteral("orders"));
  EXPECT_TRUE(t->Commit());
  EXPECT_EQ(db->Batches,
            (QStringList{QStringLiteral(
                "RENAME TABLE orders TO sales;\nALTER TABLE sales COMMENT 'renamed';")}));
  EXPECT_TRUE(t->ScriptingSeen);
  EXPECT_FALSE(t->Scripting());
  EXPECT_FALSE(t->Modified());
  EXPECT_EQ(t->ModifyList().Count(), 0);
  EXPECT_EQ(t->GetOldName(), QStringLiteral("sales"));
  EXPECT_EQ(before, QList<TMetaObject *>{t});
  EXPECT_EQ(after, QList<TMetaObject *>{t});
  EXPECT_FALSE(t->Commit()); // nothing left to do
  EXPECT_EQ(db->Batches.size(), 1);
}

TEST_F(TDatabaseFixture, DeclinedBeforeCommitRunsNothing) {
  TMetaItem *t = objects->Add();
  t->SetName(QStringLiteral("draft"));
  repository.OnBeforeCommit = [](TMetaObject *, bool &allow) { allow = false; };
  EXPECT_FALSE(t->Commit());
  EXPECT_TRUE(db->Batches.isEmpty());
  EXPECT_TRUE(t->Modified());
}

TEST_F(TDatabaseFixture, NewObjectScriptIsItsCreation) {
  TMetaItem *t = objects->Add();
  t->SetName(QStringLiteral("draft"));
  EXPECT_TRUE(t->IsNew());
  EXPECT_FALSE(t->ModifyList().ActionExists(macRename)); // naming a new object is no rename
  EXPECT_EQ(t->Script(), QStringLiteral("CREATE TABLE draft (id INT);"));
  t->AddScript(QStringLiteral("INSERT INTO draft VALUES (1);"));
  t->AddScript(QStringLiteral("SET @x = 1;"), spBeforeScript);
  EXPECT_EQ(t->Script(), QStringLiteral("SET @x = 1;\nCREATE TABLE draft (id INT);\nINSERT INTO "
                                        "draft VALUES (1);"));
  EXPECT_TRUE(t->Commit());
  EXPECT_FALSE(t->IsNew());
}

TEST_F(TDatabaseFixture, CommitFailureRollsBackAndRestoresDroppedItems) {
  loader->SetNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  objects->Refresh();
  TMetaNamedItem *b = objects->FindByName(QStringLiteral("b"));
  TMetaNamedItem *c = objects->FindByName(QStringLiteral("c"));
  objects->Delete(1, true);
  objects->Delete(1, true);
  EXPECT_EQ(Names(), QStringList{QStringLiteral("a")});
  EXPECT_TRUE(db->Modified());
  EXPECT_EQ(db->Script(), QStringLiteral("DROP TABLE b;\nDROP TABLE c;"));

  QString reported;
  repository.OnCommitError = [&](QObject *, TMetaObject *, const std::exception &e) {
    reported = QString::fromUtf8(e.what());
  };
  db->FailWith = QStringLiteral("Cannot drop table 'c'");
  EXPECT_THROW(db->Commit(), Exception);
  EXPECT_EQ(reported, QStringLiteral("Cannot drop table 'c'"));
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(objects->FindByName(QStringLiteral("b")), b);
  EXPECT_EQ(objects->FindByName(QStringLiteral("c")), c);
  EXPECT_FALSE(db->Modified());
  EXPECT_FALSE(qobject_cast<TMetaObject *>(b)->Modified());
  // nothing of the failed script waits for a later commit
  db->FailWith.clear();
  EXPECT_EQ(db->Script(), QString());
  EXPECT_FALSE(db->Commit());
}

TEST_F(TDatabaseFixture, DropCommittedFreesTheItem) {
  loader->SetNames({QStringLiteral("a"), QStringLiteral("b")});
  objects->Refresh();
  bool destroyed = false;
  qobject_cast<TMetaObject *>(objects->FindByName(QStringLiteral("b")))->OnDestroy =
      [&](QObject *) { destroyed = true; };
  objects->Delete(1, true);
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(db->Commit());
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(db->Batches, QStringList{QStringLiteral("DROP TABLE b;")});
}

TEST_F(TDatabaseFixture, DeleteWithoutDropRecordsNothing) {
  loader->SetNames({QStringLiteral("a"), QStringLiteral("b")});
  objects->Refresh();
  objects->Delete(0, false);
  EXPECT_EQ(Names(), QStringList{QStringLiteral("b")});
  EXPECT_FALSE(db->Modified());
  EXPECT_THROW(objects->Delete(5, true), EListError);
}

TEST_F(TDatabaseFixture, DeclinedDDLLeavesTheModelAsOnTheServer) {
  loader->SetNames({QStringLiteral("orders")});
  loader->Comments[QStringLiteral("orders")] = QStringLiteral("old");
  objects->Refresh();
  TTestObject *t = Object(QStringLiteral("orders"));
  TDdlHookCapture hook(TDdlHookCapture::Decline);
  bool errorReported = false;
  repository.OnCommitError = [&](QObject *, TMetaObject *, const std::exception &) {
    errorReported = true;
  };
  t->SetName(QStringLiteral("sales"));
  t->SetComment(QStringLiteral("new"));
  EXPECT_THROW(t->Commit(), ETransactionRollback);
  EXPECT_EQ(hook.Shown, QStringList{QStringLiteral(
                            "RENAME TABLE orders TO sales;\nALTER TABLE sales COMMENT 'new';")});
  EXPECT_EQ(hook.Databases, QList<TMetaDatabase *>{db});
  EXPECT_TRUE(db->Batches.isEmpty());
  EXPECT_FALSE(errorReported); // a decline is no error
  EXPECT_EQ(t->Name(), QStringLiteral("orders"));
  EXPECT_EQ(t->Comment(), QStringLiteral("old"));
  EXPECT_FALSE(t->Modified());
  EXPECT_EQ(objects->FindByName(QStringLiteral("orders")), t);
  EXPECT_EQ(objects->FindByName(QStringLiteral("sales")), nullptr);
}

TEST_F(TDatabaseFixture, HookRunsTheBatchThroughTheDatabase) {
  SetDDLExecutionHook([](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    batch.ExecuteBatch(QStringLiteral("-- confirmed\n") + sql);
  });
  TMetaItem *t = objects->Add();
  t->SetName(QStringLiteral("x"));
  EXPECT_TRUE(t->Commit());
  EXPECT_EQ(db->Batches, QStringList{QStringLiteral("-- confirmed\nCREATE TABLE x (id INT);")});
}

TEST_F(TDatabaseFixture, FailedCreationStaysPending) {
  TMetaItem *t = objects->Add();
  t->SetName(QStringLiteral("x"));
  t->SetComment(QStringLiteral("draft comment"));
  auto *columns = new TMetaItemsCollection(db, CollectionItemClassOf<TTestObject>(), t);
  t->RegisterSubCollection(columns);
  columns->Add()->SetName(QStringLiteral("id"));
  db->FailWith = QStringLiteral("Table exists");
  EXPECT_THROW(t->Commit(), Exception);
  EXPECT_TRUE(t->IsNew());
  EXPECT_EQ(objects->FindByName(QStringLiteral("x")), t);
  // the draft is the user's work: it stays as it was
  EXPECT_EQ(t->Name(), QStringLiteral("x"));
  EXPECT_EQ(t->Comment(), QStringLiteral("draft comment"));
  EXPECT_EQ(columns->Count(), 1);
  db->FailWith.clear();
  EXPECT_TRUE(t->Commit());
  EXPECT_FALSE(t->IsNew());
}

TEST_F(TDatabaseFixture, DropTextLeavesPendingEditsAlone) {
  loader->SetNames({QStringLiteral("orders")});
  objects->Refresh();
  TTestObject *t = Object(QStringLiteral("orders"));
  t->SetComment(QStringLiteral("edited"));
  EXPECT_EQ(t->GetDropSQL(), QStringLiteral("DROP TABLE orders;"));
  EXPECT_EQ(t->GetDropSQL(QStringLiteral("other")), QStringLiteral("DROP TABLE other;"));
  EXPECT_TRUE(t->Modified());
  EXPECT_EQ(t->Comment(), QStringLiteral("edited"));
  EXPECT_TRUE(t->ModifyList().ActionExists(macModify));
}

TEST_F(TDatabaseFixture, SubItemsAddedToAnObjectGoWithItsRollback) {
  loader->SetNames({QStringLiteral("orders")});
  objects->Refresh();
  TTestObject *t = Object(QStringLiteral("orders"));
  auto *columns = new TMetaItemsCollection(db, CollectionItemClassOf<TTestObject>(), t);
  t->RegisterSubCollection(columns);
  TMetaItem *col = columns->Add();
  col->SetName(QStringLiteral("price"));
  EXPECT_TRUE(t->Modified());
  EXPECT_TRUE(t->ModifyList().ActionExists(macAddSubItem));
  EXPECT_EQ(col->Container(), t);
  EXPECT_EQ(TMetaItem::GetContainer(col), t);
  EXPECT_EQ(TMetaItem::GetContainer(t), nullptr); // a database is no container
  t->Rollback();
  EXPECT_EQ(columns->Count(), 0);
  EXPECT_FALSE(t->Modified());
}

TEST_F(TDatabaseFixture, DefinitionAsNameRenamesOnlyTheText) {
  loader->SetNames({QStringLiteral("orders")});
  objects->Refresh();
  TTestObject *t = Object(QStringLiteral("orders"));
  t->SetDefinitionAsName(QStringLiteral("orders_copy"));
  EXPECT_EQ(t->NameForDef(), QStringLiteral("orders_copy"));
  QString text;
  t->GetCreateSQL(text);
  EXPECT_EQ(text, QStringLiteral("CREATE TABLE orders_copy (id INT)"));
  t->SetDefinitionAsName(QStringLiteral("orders"));
  EXPECT_EQ(t->DefinitionAsName(), QString());
  EXPECT_FALSE(t->Modified());
}

// --- names, look-ups ----------------------------------------------------------------

TEST_F(TDatabaseFixture, FindByNameAndIndexOfFollowTheCollectionCase) {
  loader->Names = {{QStringLiteral("Abc"), QString(), 1},
                   {QStringLiteral("abc"), QString(), 1},
                   {QStringLiteral("proc"), QString(), 8}};
  objects->Refresh();
  objects->SetCaseSensitive(true);
  EXPECT_EQ(objects->FindByName(QStringLiteral("abc")), objects->Items(1));
  EXPECT_EQ(objects->FindByName(QStringLiteral("Abc")), objects->Items(0));
  EXPECT_EQ(objects->FindByName(QStringLiteral("ABC")), nullptr);
  EXPECT_EQ(objects->IndexOf(QStringLiteral("abc")), 1);
  objects->SetCaseSensitive(false);
  EXPECT_EQ(objects->FindByName(QStringLiteral("ABC")), objects->Items(0));
  // Of two names that differ only in case, the one of exactly that name.
  EXPECT_EQ(objects->FindByName(QStringLiteral("abc")), objects->Items(1));
  EXPECT_EQ(objects->FindByName(QStringLiteral("Abc")), objects->Items(0));
  EXPECT_EQ(
      objects->TMetaNamedItemCollection::FindByName(QStringLiteral("abc"), QString(), -1, false),
      objects->Items(1));
  EXPECT_EQ(objects->IndexOf(QStringLiteral("ABC")), 0);
  EXPECT_EQ(objects->IndexOf(QStringLiteral("ABC"), -1, 1), 1);
  EXPECT_EQ(objects->IndexOf(QStringLiteral("ABC"), -1, 2), -1);
  EXPECT_EQ(objects->IndexOf(QStringLiteral("proc"), 1), -1);
  EXPECT_EQ(objects->IndexOf(QStringLiteral("proc"), 8), 2);
  EXPECT_EQ(objects->FindByName(QStringLiteral("proc"), 1), nullptr);
  EXPECT_EQ(objects->FindByName(QStringLiteral("proc"), 8), objects->Items(2));
  EXPECT_EQ(
      objects->TMetaNamedItemCollection::FindByName(QStringLiteral("ABC"), QString(), -1, false),
      objects->Items(0));
}

TEST_F(TDatabaseFixture, HashFollowsRenamesAndRemovals) {
  loader->SetNames({QStringLiteral("a"), QStringLiteral("b")});
  objects->Refresh();
  TMetaNamedItem *a = objects->FindByName(QStringLiteral("a"));
  a->SetName(QStringLiteral("z"));
  EXPECT_EQ(objects->FindByName(QStringLiteral("a")), nullptr);
  EXPECT_EQ(objects->FindByName(QStringLiteral("Z")), a);
  delete objects->FindByName(QStringLiteral("b"));
  EXPECT_EQ(objects->FindByName(QStringLiteral("b")), nullptr);
  EXPECT_EQ(objects->Count(), 1);
}

TEST(MetaCollectionNames, NameSpacesCountOnlyWhenSupported) {
  TMetaNamedItemCollection c(CollectionItemClassOf<TMetaNamedItem>());
  auto *x = qobject_cast<TMetaNamedItem *>(c.Add());
  x->SetName(QStringLiteral("t"));
  x->SetNameSpace(QStringLiteral("s1"));
  auto *y = qobject_cast<TMetaNamedItem *>(c.Add());
  y->SetName(QStringLiteral("t"));
  y->SetNameSpace(QStringLiteral("s2"));
  EXPECT_EQ(c.FindByName(QStringLiteral("t"), QStringLiteral("s2")), x); // ignored
  c.SetNameSpaceSupported(true);
  EXPECT_EQ(c.FindByName(QStringLiteral("t"), QStringLiteral("s2")), y);
  EXPECT_EQ(c.FindByName(QStringLiteral("s2.t")), y);
  EXPECT_EQ(y->FullName(), QStringLiteral("s2.t"));
  EXPECT_EQ(y->FullName(true), QStringLiteral("`s2`.`t`"));
  EXPECT_EQ(c.FindObject(QStringLiteral("t"), QStringLiteral("s1")), x);
}

TEST(MetaCollectionNames, QuotedFullNameDoublesBackquotes) {
  TMetaNamedItemCollection c(CollectionItemClassOf<TMetaNamedItem>());
  auto *x = qobject_cast<TMetaNamedItem *>(c.Add());
  x->SetName(QStringLiteral("a`b"));
  EXPECT_EQ(x->FullName(true), QStringLiteral("`a``b`"));
}

TEST_F(TDatabaseFixture, GenerateIterativeNameSkipsUsedNames) {
  loader->SetNames({QStringLiteral("Table1"), QStringLiteral("table2"), QStringLiteral("Field7"),
                    QStringLiteral("Orders"), QStringLiteral("Orders1")});
  objects->Refresh();
  struct Case {
    QString start;
    int number;
    bool hash;
    bool caseInsensitive;
    QString expected;
    int index;
  };
  const QList<Case> cases = {
      {QStringLiteral("Table"), 1, true, true, QStringLiteral("Table3"), 3},
      {QStringLiteral("Table"), 1, false, true, QStringLiteral("Table3"), 3},
      {QStringLiteral("Table"), 1, false, false, QStringLiteral("Table2"), 2},
      {QStringLiteral("Field7"), 1, true, true, QStringLiteral("Field8"), 8},
      {QStringLiteral("View"), 5, true, true, QStringLiteral("View5"), 5},
      {QStringLiteral("TABLE1"), 1, true, true, QStringLiteral("TABLE3"), 3},
      // negative starts: the name itself first, then from 1 (-2) or 0 (-1)
      {QStringLiteral("Items"), -2, true, true, QStringLiteral("Items"), -1},
      {QStringLiteral("Orders"), -2, true, true, QStringLiteral("Orders2"), 2},
      {QStringLiteral("Orders"), -1, false, true, QStringLiteral("Orders0"), 0},
  };
  for (const Case &c : cases) {
    int index = -1;
    EXPECT_EQ(objects->GenerateIterativeName(c.start, c.number, c.hash, &index, nullptr, -1,
                                             c.caseInsensitive),
              c.expected)
        << c.start.toStdString();
    EXPECT_EQ(index, c.index) << c.start.toStdString();
  }
  // the object being renamed does not block its own name
  EXPECT_EQ(objects->GenerateIterativeName(QStringLiteral("Table"), 1, true, nullptr,
                                           objects->FindByName(QStringLiteral("Table1"))),
            QStringLiteral("Table1"));
}

TEST_F(TDatabaseFixture, GetNamesRefreshesWhenNeededAndListsFullNames) {
  loader->SetNames({QStringLiteral("a b"), QStringLiteral("c")});
  TStringList list;
  objects->GetNames(&list, false, true, true);
  EXPECT_EQ(loader->NamesCalls, 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), QStringLiteral("`a b`"));
  EXPECT_EQ(list.GetObject(1), objects->Items(1));
  objects->GetNames(&list, false);
  EXPECT_EQ(loader->NamesCalls, 1);
  objects->GetNames(&list, true);
  EXPECT_EQ(loader->NamesCalls, 2);
}

// --- databases ------------------------------------------------------------------------

TEST_F(TDatabaseFixture, ConnectCountsActiveDatabasesAndCanBeRefused) {
  bool allow = false;
  db->OnBeforeConnect = [&](TMetaDatabase *, bool &a) { a = allow; };
  EXPECT_FALSE(db->Connect());
  EXPECT_FALSE(db->Active());
  allow = true;
  EXPECT_TRUE(db->Connect());
  EXPECT_TRUE(db->Active());
  EXPECT_EQ(db->Connects, 1);
  EXPECT_EQ(repository.Databases()->ActiveCount(), 1);
  EXPECT_EQ(db->LockCount(), 1); // a connected registration is held
  db->SetActive(false);
  EXPECT_EQ(repository.Databases()->ActiveCount(), 0);
  EXPECT_EQ(db->LockCount(), 0);
}

class TSubscriber : public IDBSubscriber {
public:
  QStringList Log;
  bool Allow = true;
  void DatabaseConnected(TMetaDatabase *) override { Log << QStringLiteral("connected"); }
  void DatabaseDisconnecting(TMetaDatabase *) override { Log << QStringLiteral("disconnecting"); }
  void DatabaseDisconnected(TMetaDatabase *) override { Log << QStringLiteral("disconnected"); }
  bool CanDisconnect(TMetaDatabase *) override { return Allow; }
  bool UsesDatabase(TMetaDatabase *) override { return true; }
};

TEST_F(TDatabaseFixture, SubscribersHearConnectionChangesAndMayKeepTheDatabase) {
  TSubscriber a, b;
  db->AttachSubscriber(&a);
  db->AttachSubscriber(&b);
  db->AttachSubscriber(&a);
  db->Connect();
  b.Allow = false;
  EXPECT_FALSE(db->AllowDisconnect());
  EXPECT_FALSE(repository.AllowDisconnect(db));
  b.Allow = true;
  EXPECT_TRUE(db->AllowDisconnect());
  db->DetachSubscriber(&b);
  db->Disconnect();
  EXPECT_EQ(a.Log, (QStringList{QStringLiteral("connected"), QStringLiteral("disconnecting"),
                                QStringLiteral("disconnected")}));
  EXPECT_EQ(b.Log, QStringList{QStringLiteral("connected")});
}

TEST(MetaDatabase, UnopenedDatabaseRaisesTheStatedMessage) {
  TManagerDatabase db;
  db.SetName(QStringLiteral("shop"));
  try {
    db.ExecQuery(QStringLiteral("SELECT 1"));
    FAIL() << "no error";
  } catch (const EMetaError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Database 'shop' is not assigned or not opened."));
  }
}

TEST(MetaDatabase, NamePartsSplitAtTheFirstDelimiter) {
  QString name, space;
  TMetaDatabase::GetNameParts(QStringLiteral("shop.orders"), name, QStringLiteral("."), space);
  EXPECT_EQ(name, QStringLiteral("orders"));
  EXPECT_EQ(space, QStringLiteral("shop"));
  EXPECT_EQ(TMetaDatabase::Get_Name(QStringLiteral("orders")), QStringLiteral("orders"));
  EXPECT_EQ(TMetaDatabase::Get_NameSpace(QStringLiteral("orders")), QString());
}

TEST(MetaDatabase, AssignPropertiesCopiesTheRegistration) {
  TMetaRepository repository;
  TManagerDatabase *a = repository.RegisterDatabase();
  a->SetAlias(QStringLiteral("Shop"));
  a->SetName(QStringLiteral("shop"));
  a->SetHost(QStringLiteral("db.example"));
  a->SetPassword(QStringLiteral("s3cret"));
  a->setProperty("MetaDir", QStringLiteral("/srv/meta"));
  a->setProperty("DBConnectionType", int(dbctSSH));
  a->ToDoItems()->Add()->SetAction(QStringLiteral("check"));
  TManagerDatabase *b = repository.RegisterDatabase();
  b->AssignProperties(a);
  EXPECT_EQ(b->Alias(), QStringLiteral("Shop"));
  EXPECT_EQ(b->Name(), QStringLiteral("shop"));
  EXPECT_EQ(b->Host(), QStringLiteral("db.example"));
  EXPECT_EQ(b->Password(), QStringLiteral("s3cret"));
  EXPECT_EQ(b->property("MetaDir").toString(), QStringLiteral("/srv/meta"));
  EXPECT_EQ(b->DBConnectionType(), dbctSSH);
  ASSERT_EQ(b->ToDoItems()->Count(), 1);
  EXPECT_EQ(b->ToDoItems()->GetItems(0)->Action(), QStringLiteral("check"));
  EXPECT_FALSE(b->Modified());
  EXPECT_EQ(repository.Databases()->FindByAlias(QStringLiteral("shop")), a);
  EXPECT_EQ(repository.Databases()->FindByAlias(QStringLiteral("shop"), true), nullptr);
  EXPECT_EQ(repository.Databases()->FindDatabase(QStringLiteral("shop"),
                                                 QStringLiteral("DB.example"), QString(), dbctSSH),
            a);
  EXPECT_EQ(repository.Databases()->FindFirstDatabaseOnHost(QStringLiteral("db.example"), QString(),
                                                            dbctDirect),
            nullptr);
}

TEST(MetaReports, FindByNameMatchesKindOrAny) {
  TManagerDatabase db;
  TMetaReports *reports = db.Reports();
  TMetaReport *r1 = reports->Add();
  r1->SetName(QStringLiteral("Orders"));
  TMetaReport *r2 = reports->Add();
  r2->SetName(QStringLiteral("Orders"));
  r2->SetReportKind(TMetaReport::FileReportKind | 0x80);
  EXPECT_EQ(r2->ReportKind(), 32);
  EXPECT_EQ(db.FindReport(QStringLiteral("orders"), 32), r2);
  EXPECT_EQ(db.FindReport(QStringLiteral("orders"), 31), r1);
  EXPECT_EQ(db.FindReport(QStringLiteral("orders"), 30), r1);
  reports->SetCaseSensitive(true);
  EXPECT_EQ(db.FindReport(QStringLiteral("orders"), 30), nullptr);
}

TEST(MetaDatabase, ExecuteSQLNeedsAnOpenDatabase) {
  TManagerDatabase db;
  db.SetName(QStringLiteral("shop"));
  EXPECT_THROW(ExecuteSQL(nullptr, QStringLiteral("DELETE FROM t")), EMetaError);
  try {
    ExecuteSQL(&db, QStringLiteral("DELETE FROM t"));
    FAIL() << "no error";
  } catch (const EMetaError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Database 'shop' is not assigned or not opened."));
  }
}

TEST(MetaGenericTable, ColumnsOfATableAreItsSubItems) {
  TManagerDatabase db;
  TMetaItemsCollection tables(&db, CollectionItemClassOf<TMetaTable>());
  auto *table = qobject_cast<TMetaTable *>(tables.Add());
  table->SetName(QStringLiteral("orders"));
  TMetaItem *id = table->Fields()->Add();
  id->SetName(QStringLiteral("id"));
  TMetaIndex *pk = table->Indices()->GetItems(table->Indices()->Add()->Index());
  pk->SetFieldList({QStringLiteral("id")});
  pk->SetUnique(true);
  EXPECT_EQ(table->GetSubCollectionCount(), 2);
  EXPECT_EQ(table->GetSubCollection(0), table->Fields());
  EXPECT_EQ(table->GetSubCollection(2), nullptr);
  EXPECT_EQ(id->Container(), table);
  EXPECT_EQ(id->Database(), &db);
  EXPECT_EQ(id->GetObjectType(), 4);
  EXPECT_EQ(table->Indices()->GetItems(0)->FieldList(), QStringList{QStringLiteral("id")});
  // a new table holds its new columns without recording each of them
  EXPECT_FALSE(table->ModifyList().ActionExists(macAddSubItem));
  const auto info = id->IdentifyingInfo();
  EXPECT_EQ(info->ObjectName(), QStringLiteral("id"));
  EXPECT_EQ(info->ContainerName(), QStringLiteral("orders"));
  EXPECT_EQ(info->ObjectType(), 4);
}

// --- small parts ------------------------------------------------------------------------

TEST(MetaTextRoutines, TableOfCases) {
  EXPECT_EQ(JoinWithSeparator(QStringLiteral("t"), QStringLiteral("db"), QStringLiteral(".")),
            QStringLiteral("db.t"));
  EXPECT_EQ(JoinWithSeparator(QStringLiteral("t"), QString(), QStringLiteral(".")),
            QStringLiteral("t"));
  EXPECT_EQ(JoinWithSeparator(QString(), QStringLiteral("db"), QStringLiteral(".")), QString());
  EXPECT_EQ(TextBeforeSubstring(QStringLiteral("a=b=c"), QStringLiteral("=")), QStringLiteral("a"));
  EXPECT_EQ(TextAfterSubstring(QStringLiteral("a=b=c"), QStringLiteral("=")),
            QStringLiteral("b=c"));
  EXPECT_EQ(TextBeforeSubstring(QStringLiteral("abc"), QStringLiteral("=")), QStringLiteral("abc"));
  EXPECT_EQ(TextAfterSubstring(QStringLiteral("abc"), QStringLiteral("=")), QStringLiteral("abc"));
  EXPECT_EQ(TrimTrailingLineBreaks(QStringLiteral("x \r\n \n  ")), QStringLiteral("x "));
  EXPECT_EQ(TrimTrailingLineBreaks(QStringLiteral("x  ")), QStringLiteral("x  "));
  EXPECT_EQ(TrimLeadingEmptyLines(QStringLiteral("\r\n  \n  x\n")), QStringLiteral("  x\n"));
  EXPECT_EQ(TrimMessageText(QStringLiteral("\n\nError\n\n")), QStringLiteral("Error"));
  EXPECT_EQ(
      ReplaceLastOccurrence(QStringLiteral("a,b,c"), QStringLiteral(","), QStringLiteral(" and ")),
      QStringLiteral("a,b and c"));
  EXPECT_EQ(ReplaceLastOccurrence(QStringLiteral("abc"), QStringLiteral(","), QStringLiteral("!")),
            QStringLiteral("abc"));
}

TEST(MetaTextRoutines, ValidFileNamesStayInsideTheFolder) {
  const QList<QPair<QString, QString>> cases = {
      {QStringLiteral("a:b/c"), QStringLiteral("a b c")},
      {QStringLiteral("x<>|y"), QStringLiteral("x y")},
      {QStringLiteral("line\r\nbreak"), QStringLiteral("line break")},
      {QStringLiteral(".."), QStringLiteral("_")},
      {QStringLiteral("."), QStringLiteral("_")},
      {QStringLiteral("../etc"), QStringLiteral("__ etc")},
      {QStringLiteral(".hidden"), QStringLiteral("_hidden")},
      {QStringLiteral("plain.sql"), QStringLiteral("plain.sql")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MakeValidFileName(c.first), c.second) << c.first.toStdString();
}

TEST(MetaTextRoutines, SecretsAreMaskedForLogs) {
  const QList<QPair<QString, QString>> cases = {
      {QStringLiteral("CREATE USER 'u'@'h' IDENTIFIED BY 'p''w';"),
       QStringLiteral("CREATE USER 'u'@'h' IDENTIFIED BY '***';")},
      {QStringLiteral("SET PASSWORD FOR 'u'@'%' = PASSWORD('x\\'y');"),
       QStringLiteral("SET PASSWORD FOR 'u'@'%' = PASSWORD('***');")},
      {QStringLiteral(
           "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'a', PASSWORD 'b')"),
       QStringLiteral(
           "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'a', PASSWORD '***')")},
      {QStringLiteral("CONNECTION='mysql://bob:hunter2@host:3306/db/t'"),
       QStringLiteral("CONNECTION='mysql://bob:***@host:3306/db/t'")},
      {QStringLiteral("SELECT 'IDENTIFIED' FROM t"), QStringLiteral("SELECT 'IDENTIFIED' FROM t")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MaskSecretsInSql(c.first), c.second) << c.first.toStdString();
}

TEST(MetaHooks, TranslationHookReachesTheModelTexts) {
  SetTranslateResStringHook([](const QString &ident, const QString &, QString &result) {
    if (ident == QLatin1String("SObjectIsBroken"))
      result = QStringLiteral("Objekt defekt: %s");
  });
  EXPECT_EQ(BrokenObjectText(QStringLiteral("x")), QStringLiteral("Objekt defekt: x"));
  SetTranslateResStringHook(nullptr);
  EXPECT_EQ(BrokenObjectText(QStringLiteral("x")), QStringLiteral("Object is broken: x"));
}

struct TCounted {
  static int Made;
  TCounted() { ++Made; }
};
int TCounted::Made = 0;

TEST(SingletonRegister, CreatesOnceAndReleases) {
  TSingletonRegister &r = TSingletonRegister::Instance();
  TCounted *a = r.Get<TCounted>();
  EXPECT_EQ(r.Get<TCounted>(), a);
  EXPECT_EQ(TCounted::Made, 1);
  EXPECT_TRUE(r.Exists<TCounted>());
  r.Release<TCounted>();
  EXPECT_FALSE(r.Exists<TCounted>());
}

TEST(HashedList, AddRemoveMoveKeepTheIndexRight) {
  THashedList list(7);
  int objects[5];
  EXPECT_EQ(list.Add(nullptr), -1);
  for (int &o : objects)
    list.Add(&o);
  EXPECT_EQ(list.Add(&objects[2]), 2); // duplicates refused: existing index
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Remove(&objects[1]), 1);
  EXPECT_EQ(list.GetItems(1), &objects[4]); // the last one took the place
  EXPECT_EQ(list.IndexOf(&objects[4]), 1);
  EXPECT_EQ(list.IndexOf(&objects[1]), -1);
  list.Move(0, 3);
  EXPECT_EQ(list.GetItems(3), &objects[0]);
  EXPECT_EQ(list.IndexOf(&objects[0]), 3);
  EXPECT_EQ(list.IndexOf(&objects[0], 3), -1);
  EXPECT_THROW(list.RemoveAt(4), EListError);
  list.SetAcceptDuplicates(true);
  EXPECT_EQ(list.Add(&objects[0]), 4);
  EXPECT_EQ(list.IndexOf(&objects[0], 3), 4);
  THashedList copy;
  copy.Assign(list);
  EXPECT_EQ(copy.IndexOf(&objects[2]), list.IndexOf(&objects[2]));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Remove(&objects[2]), -1);
}

} // namespace
