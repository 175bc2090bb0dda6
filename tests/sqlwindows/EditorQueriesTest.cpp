/*
 * Exercises a collection of editor queries that is restored from the registry store, edited in
 * memory and merged back by Store. Most checks open two collections on one alias, let both diverge
 * from the same stored state and then store them in turn, so the second has to merge with the
 * first. Results are read through a freshly restored collection, never from the one that wrote
 * them. The later tests start this test program again as a second process, which reaches the same
 * registry file through the environment, and the last ones check the lock that keeps such
 * processes apart.
 */
#include "sqlwindows/EditorQuery.h"

#include "appcore/ToolOptions.h"
#include "foundation/storage/VersionRegUtils.h"
#include "metadata/MySQLMeta.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>

namespace {

// Each test keeps its queries under an alias of its own.
QString UniqueAlias() {
  // The process id separates runs going on at the same time, the counter the tests of one run. The
  // backslash, which separates keys in a registry path, is there so that an awkward alias is
  // covered too.
  static int n = 0;
  return QStringLiteral("queries test %1 #\\ %2").arg(QCoreApplication::applicationPid()).arg(++n);
}

struct Store : ::testing::Test {
  // The repository is declared before db because db is registered in it during member
  // initialisation.
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TManagerDatabase *db = repository.RegisterDatabase();
  Store() { db->SetAlias(UniqueAlias()); }

  // A window's collection as it comes up: restored from the store.
  std::unique_ptr<TEditorQueries> Open() {
    auto q = std::make_unique<TEditorQueries>(db, false);
    q->Restore();
    return q;
  }
  // "name=text" of the stored queries, in order.
  QStringList Stored() {
    // A new collection is restored here, so the list shows what reached the store and not what the
    // collections under test still hold in memory.
    auto q = Open();
    QStringList list;
    for (int i = 0; i < q->Count(); ++i)
      list << q->Items(i)->Name() + QLatin1Char('=') + q->Items(i)->SQL();
    return list;
  }
  void Seed(const QStringList &texts) {
    TEditorQueries q(db, false);
    for (const QString &t : texts)
      q.Add(t);
    // An empty text alone does not prove that anything was written, since a cancelled store
    // returns it as well. ASSERT_EQ also requires this helper to return void.
    ASSERT_EQ(q.Store(), QString());
  }
};

TEST_F(Store, DefaultNamesCountUpAndReuseADeletedOne) {
  TEditorQueries q(db, false);
  QStringList names;
  for (int i = 0; i < 11; ++i)
    names << q.Add()->Name();
  // The single digits carry an accelerator mark, the numbers from 10 on do not.
  EXPECT_EQ(names, QStringList({"&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8", "&9", "10", "11"}));
  q.Delete(2);
  // Index 2 held "&3", so that name is free again and is taken before "12".
  EXPECT_EQ(q.Add()->Name(), QStringLiteral("&3"));
  // A doubled ampersand stands for a literal one and is reduced to it; a single one is dropped.
  EXPECT_EQ(RemoveAccelerators(QStringLiteral("a&&b&c")), QStringLiteral("a&bc"));
}

TEST_F(Store, KeepsNamesImagesCharsetsPathsAndOrder) {
  {
    // This collection ends with the block, before the store is read back.
    TEditorQueries q(db, false);
    q.Add(QStringLiteral("SELECT 1\nFROM dual  \n\n"), QStringLiteral("first"));
    TEditorQuery *fav = q.Add(QString(), QStringLiteral("fav"), QStringLiteral("fav"));
    fav->SetImageIndex(187);
    fav->SetFavPath(QStringLiteral(")#(A)#("));
    TEditorQuery *third = q.Add(QStringLiteral("SELECT 3"));
    third->SetCharsetString(QStringLiteral("utf8"));
    ASSERT_EQ(q.Store(), QString());
    EXPECT_FALSE(q.IsChanged());
  }
  auto q = Open();
  ASSERT_EQ(q->Count(), 3);
  EXPECT_EQ(q->Items(0)->Name(), QStringLiteral("first"));
  // The spaces and blank lines at the end of the text do not count in this form of the text.
  EXPECT_EQ(StoredQueryText(q->Items(0)->SQL()), QStringLiteral("SELECT 1\nFROM dual"));
  EXPECT_EQ(q->Items(1)->ImageIndex(), 187);
  EXPECT_TRUE(q->Items(1)->IsFavorite());
  EXPECT_EQ(q->Items(1)->FavPath(), QStringLiteral(")#(A)#("));
  // A query that was never given an image comes back with -1, not 0.
  EXPECT_EQ(q->Items(0)->ImageIndex(), -1);
  EXPECT_EQ(q->Items(2)->CharsetString(), QStringLiteral("utf8"));
  EXPECT_FALSE(q->Items(0)->Modified());
}

TEST_F(Store, TwoCopiesMergeTheirEdits) {
  struct Case {
    const char *what;
    std::function<void(TEditorQueries &a, TEditorQueries &b)> edit;
    QStringList expected;
  };
  const QList<Case> cases = {
      {"different queries edited",
       [](TEditorQueries &a, TEditorQueries &b) {
         a.Items(0)->SetSQL(QStringLiteral("A1"));
         b.Items(1)->SetSQL(QStringLiteral("B2"));
       },
       {"&1=A1", "&2=B2"}},
      {"the same query edited in both",
       [](TEditorQueries &a, TEditorQueries &b) {
         // Both change the query called &1. The first to store keeps the name, and the second
         // one's text is added behind it as &1_1, so neither edit is lost.
         a.Items(0)->SetSQL(QStringLiteral("A1"));
         b.Items(0)->SetSQL(QStringLiteral("B1"));
       },
       {"&1=A1", "&1_1=B1", "&2=two"}},
      {"deleted in one, edited in the other",
       [](TEditorQueries &a, TEditorQueries &b) {
         // An edit outweighs a deletion: b stores after the query has gone and brings it back with
         // its new text.
         a.Delete(1);
         b.Items(1)->SetSQL(QStringLiteral("B2"));
       },
       {"&1=one", "&2=B2"}},
      {"deleted in one, untouched in the other",
       [](TEditorQueries &a, TEditorQueries &) { a.Delete(1); },
       {"&1=one"}},
      {"added in both",
       [](TEditorQueries &a, TEditorQueries &b) {
         // Neither copy sees the other's addition, so both pick &3. These are two queries, not a
         // conflict over one, and both stay under the same name.
         a.Add(QStringLiteral("A3"));
         b.Add(QStringLiteral("B3"));
       },
       {"&1=one", "&2=two", "&3=A3", "&3=B3"}},
      {"reordered in one, edited in the other",
       [](TEditorQueries &a, TEditorQueries &b) {
         // Only a changed the order, so its order holds, while b's text is applied to the query
         // wherever it now stands.
         a.Move(1, 0);
         b.Items(0)->SetSQL(QStringLiteral("B1"));
       },
       {"&2=two", "&1=B1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new alias gives the case an empty store, free of what the previous case left.
    db->SetAlias(UniqueAlias());
    Seed({QStringLiteral("one"), QStringLiteral("two")});
    auto a = Open();
    // Both have to be open before either stores; otherwise b would start from a's result and there
    // would be nothing to merge.
    auto b = Open();
    c.edit(*a, *b);
    EXPECT_EQ(a->Store(), QString());
    EXPECT_EQ(b->Store(), QString());
    EXPECT_EQ(Stored(), c.expected);
  }
}

TEST_F(Store, BothRenamedAsksAndCancelLeavesTheStore) {
  Seed({QStringLiteral("one")});
  auto a = Open();
  auto b = Open();
  a->Items(0)->SetName(QStringLiteral("mine"));
  ASSERT_EQ(a->Store(), QString());
  b->Items(0)->SetName(QStringLiteral("theirs"));
  b->Items(0)->SetSQL(QStringLiteral("edited"));
  QStringList asked;
  // The handler gets the local name first and the stored one second. It returns -1 to cancel and 0
  // to take the local name.
  b->OnNameConflict = [&](const QString &local, const QString &stored) {
    asked << local << stored;
    return -1;
  };
  // Cancelling is no error, so the text is empty here too and StoreCancelled tells the two
  // outcomes apart.
  EXPECT_EQ(b->Store(), QString());
  EXPECT_TRUE(b->StoreCancelled());
  EXPECT_EQ(asked, QStringList({"theirs", "mine"}));
  EXPECT_EQ(Stored(), QStringList({"mine=one"}));
  // Choosing the local name keeps it with the local text.
  b->OnNameConflict = [](const QString &, const QString &) { return 0; };
  // The cancelled store left b's edits in place, so the same call can be repeated with another
  // answer.
  EXPECT_EQ(b->Store(), QString());
  EXPECT_FALSE(b->StoreCancelled());
  EXPECT_EQ(Stored(), QStringList({"theirs=edited"}));
}

TEST_F(Store, AQueryOverTheLimitGoesToTheHandler) {
  TEditorQueries q(db, false);
  // The limit is inclusive: a text of exactly this length is stored without asking, one character
  // more goes to the handler.
  q.Add(QString(MaxStoredQueryLength, QLatin1Char('x')), QStringLiteral("max"));
  q.Add(QString(MaxStoredQueryLength + 1, QLatin1Char('y')), QStringLiteral("over"));
  QList<int> offered;
  q.OnStoreQuery = [&](int index, bool &stored) {
    offered << index;
    // With false the handler says that it has not stored the query, which therefore stays marked
    // as not stored below.
    stored = false;
  };
  EXPECT_EQ(q.Store(), QString());
  EXPECT_EQ(offered, QList<int>({1}));
  auto back = Open();
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->Items(0)->SQL().size(), MaxStoredQueryLength);
  EXPECT_TRUE(q.Items(1)->IsNotStored());
}

TEST_F(Store, AFailureInTheMiddleLeavesThePreviousQueries) {
  Seed({QStringLiteral("one"), QStringLiteral("two")});
  auto q = Open();
  q->Items(0)->SetSQL(QStringLiteral("changed"));
  // The overlong query stands behind the changed one, so the exception interrupts a store that
  // also has an earlier change to write. That change must not show up in the store.
  q->Add(QString(MaxStoredQueryLength + 1, QLatin1Char('y')));
  q->OnStoreQuery = [](int, bool &) { throw Exception(QStringLiteral("interrupted")); };
  EXPECT_THROW(q->Store(), Exception);
  EXPECT_EQ(Stored(), QStringList({"&1=one", "&2=two"}));
}

TEST_F(Store, AnOlderStoreIsRewrittenAtOnce) {
  const QString key = TEditorQueries::StoreKey(db, false);
  QString old = key;
  // The older layout differs in this part of the key, so the test can build an old store from the
  // current key.
  old.replace(QStringLiteral("Queries3"), QStringLiteral("Queries2"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + old, true));
    // Control characters are written as hex codes between marks in this layout: 0D and 0A come
    // back as a line break. The value "5" is written before "2", and that order, not the numeric
    // one, is expected of the queries.
    reg.WriteString(QStringLiteral("5"), QStringLiteral("SELECT<~0D~><~0A~>1"));
    reg.WriteString(QStringLiteral("2"), QStringLiteral("SELECT 2"));
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + old + QStringLiteral("\\Names"), true));
    // Only "5" gets a name; the query "2" falls back to its registry name.
    reg.WriteString(QStringLiteral("5"), QStringLiteral("five"));
  }
  auto q = Open();
  ASSERT_EQ(q->Count(), 2);
  EXPECT_EQ(q->Items(0)->Name(), QStringLiteral("five"));
  EXPECT_EQ(StoredQueryText(q->Items(0)->SQL()), QStringLiteral("SELECT\n1"));
  // The next number must lie above the highest in use, 5. It may be larger, as the options are
  // shared with other tests of the process.
  EXPECT_GE(SQLEditorOptions()->NextTabRegName(), 6);
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key));
  // Store has not been called yet, so the values under the current key can only come from the
  // restore.
  EXPECT_EQ(reg.ValueNames(), QStringList({"5", "2"}));
  EXPECT_EQ(Stored(), QStringList({"five=SELECT\r\n1", "2=SELECT 2"}));
}

TEST_F(Store, SingleStoreWritesOnlyWhatNobodyChanged) {
  Seed({QStringLiteral("one"), QStringLiteral("two")});
  auto a = Open();
  auto b = Open();
  a->Items(0)->SetSQL(QStringLiteral("A1"));
  // The stored text is still the "one" that a was opened with, so the single store may write.
  a->StoreQuery(0);
  EXPECT_FALSE(a->Items(0)->Modified());
  // The other copy's stale edit of the same query waits for the merge.
  b->Items(0)->SetSQL(QStringLiteral("B1"));
  // b was opened on "one" but the store now holds "A1". Nothing is written and the query stays
  // modified, leaving the decision to a later Store.
  b->StoreQuery(0);
  EXPECT_TRUE(b->Items(0)->Modified());
  // A new query takes a registry name nobody uses.
  const QString taken = b->Items(0)->RegName();
  // The registry name passed in is already in use on purpose; storing must give the query another
  // one instead of overwriting its neighbour.
  TEditorQuery *added = b->Add(QStringLiteral("new"), QString(), taken);
  b->StoreQuery(b->IndexOf(added));
  EXPECT_NE(added->RegName(), taken);
  EXPECT_FALSE(added->IsNotStored());
  EXPECT_EQ(Stored(), QStringList({"&1=A1", "&2=two", "&3=new"}));
}

TEST_F(Store, HugeRegistryNumbersAreRenumbered) {
  TEditorQueries q(db, false);
  q.Add(QStringLiteral("a"), QString(), QStringLiteral("1879048192"));
  q.Add(QStringLiteral("b"), QString(), QStringLiteral("2"));
  q.Add(QStringLiteral("c"), QString(), QStringLiteral("1073741825"));
  ASSERT_EQ(q.Store(), QString());
  QStringList regNames;
  for (int i = 0; i < q.Count(); ++i)
    regNames << q.Items(i)->RegName();
  // The numbers follow the position in the collection, and the counter goes on from there: 3 + 1 =
  // 4.
  EXPECT_EQ(regNames, QStringList({"1", "2", "3"}));
  EXPECT_EQ(SQLEditorOptions()->NextTabRegName(), 4);
}

TEST_F(Store, DeletingFromTheStoreMarksTheQueryNew) {
  Seed({QStringLiteral("one"), QStringLiteral("two")});
  auto q = Open();
  q->DeleteQueryFromRegistry(db, 0);
  // The query stays in the collection although its stored copy has gone, and counts as new from
  // then on.
  EXPECT_TRUE(q->Items(0)->IsNotStored());
  EXPECT_EQ(Stored(), QStringList({"&2=two"}));
}

// --- A second copy of the program ----------------------------------------------

// What the second copy does: hold the writing lock for a while, or edit a
// query and store. Run by the tests below in a process of its own.
TEST(EditorQueriesSecondCopy, DISABLED_Act) {
  // The action is "hold:" with milliseconds or "edit:" with an index and a text. Without the
  // variable it is empty and the test does nothing.
  const QString action = qEnvironmentVariable("TESSALY_SECOND_COPY");
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TManagerDatabase *db = repository.RegisterDatabase();
  db->SetAlias(qEnvironmentVariable("TESSALY_SECOND_COPY_ALIAS"));
  if (action.startsWith(QStringLiteral("hold:"))) {
    ASSERT_TRUE(TQueriesStoreLock::Acquire(TQueriesStoreLock::WritingLockName(), 1000));
    printf("held\n");
    // Standard output is a pipe here and therefore buffered; without the flush the waiting parent
    // would not see the word until this process ends.
    fflush(stdout);
    QThread::msleep(action.mid(5).toULong());
    TQueriesStoreLock::Release(TQueriesStoreLock::WritingLockName());
  } else if (action.startsWith(QStringLiteral("edit:"))) {
    TEditorQueries q(db, false);
    q.Restore();
    // "edit:1:theirs" gives the parts "1" and "theirs". A text with a colon in it would be cut at
    // the colon.
    const QStringList parts = action.mid(5).split(QLatin1Char(':'));
    q.Items(parts[0].toInt())->SetSQL(parts[1]);
    ASSERT_EQ(q.Store(), QString());
  }
}

// The caller owns the process returned.
QProcess *StartSecondCopy(const QString &action, const QString &alias) {
  auto *p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TESSALY_SECOND_COPY"), action);
  env.insert(QStringLiteral("TESSALY_SECOND_COPY_ALIAS"), alias);
  // Both processes must work on the same registry file, or the second would edit a store of its
  // own.
  env.insert(QStringLiteral("TESSALY_REGISTRY"), RegistryStoreFileName());
  p->setProcessEnvironment(env);
  p->start(QCoreApplication::applicationFilePath(),
           {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=EditorQueriesSecondCopy.DISABLED_Act")});
  return p;
}

TEST_F(Store, EditsOfASecondProcessAreKept) {
  Seed({QStringLiteral("one"), QStringLiteral("two")});
  // Opened before the other process runs, so this copy knows nothing of that edit when it stores.
  auto mine = Open();
  mine->Items(0)->SetSQL(QStringLiteral("mine"));
  std::unique_ptr<QProcess> other(StartSecondCopy(QStringLiteral("edit:1:theirs"), db->Alias()));
  ASSERT_TRUE(other->waitForFinished(30000));
  ASSERT_EQ(other->exitCode(), 0) << other->readAll().toStdString();
  EXPECT_EQ(mine->Store(), QString());
  EXPECT_EQ(Stored(), QStringList({"&1=mine", "&2=theirs"}));
}

TEST_F(Store, AStoreHeldByAnotherCopyFailsAfterFiveSeconds) {
  Seed({QStringLiteral("one")});
  auto q = Open();
  q->Items(0)->SetSQL(QStringLiteral("changed"));
  // The hold has to outlast the store's five seconds and still cover the single store after it:
  // 9000 ms leaves about four seconds for that.
  std::unique_ptr<QProcess> other(StartSecondCopy(QStringLiteral("hold:9000"), db->Alias()));
  QByteArray said;
  // The word may arrive in pieces, so the output is collected until it is complete. Storing before
  // that could win the lock.
  while (!said.contains("held") && other->waitForReadyRead(30000))
    said += other->readAll();
  ASSERT_TRUE(said.contains("held")) << said.toStdString();
  // Windows of this copy share the lock without waiting; the other copy's
  // hold makes the store fail.
  try {
    q->Store();
    ADD_FAILURE() << "stored while another copy held the store";
  } catch (const EQueriesStoreLocked &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("SQL Editor queries storage is locked by another copy of Kestrum"));
  }
  // The single store gives up quietly.
  q->StoreQuery(0);
  EXPECT_TRUE(q->Items(0)->Modified());
  // Ending the process frees its lock without waiting for the rest of the hold, and the change
  // kept in memory can be stored.
  other->kill();
  other->waitForFinished(5000);
  EXPECT_EQ(q->Store(), QString());
  EXPECT_EQ(Stored(), QStringList({"&1=changed"}));
}

// A runtime folder removed (or another one set) after a hold: the next hold
// makes its lock file again instead of failing as if another copy held it.
TEST(StoreLock, AHoldAfterTheRuntimeFolderWentMakesItsFileAgain) {
  const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
  const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", old); });
  const QString name = TQueriesStoreLock::WritingLockName();
  // The folder of the first round is removed at the end of that round, so the second hold cannot
  // find the lock file used before.
  for (int round = 0; round < 2; ++round) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A runtime directory must be accessible to its owner only.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    ASSERT_TRUE(TQueriesStoreLock::Acquire(name, 0)) << "round " << round;
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/Tessaly")).exists());
    TQueriesStoreLock::Release(name);
  }
}

TEST(StoreLock, HoldersOfOneCopyCountInsteadOfWaiting) {
  const QString name = TQueriesStoreLock::WritingLockName();
  ASSERT_TRUE(TQueriesStoreLock::Acquire(name, 0));
  // With a wait of 0 this can succeed only if the process that already holds the lock is let in
  // again. Two holds then need two releases.
  EXPECT_TRUE(TQueriesStoreLock::Acquire(name, 0));
  TQueriesStoreLock::Release(name);
  TQueriesStoreLock::Release(name);
  EXPECT_TRUE(TQueriesStoreLock::Acquire(name, 0));
  TQueriesStoreLock::Release(name);
}

} // namespace
