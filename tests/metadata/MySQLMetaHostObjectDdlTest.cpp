/*
 * Checks the SQL that objects of a host write for themselves: federated servers, tablespaces and
 * log file groups. Most tests work on a host without a connection and compare the texts of Script,
 * GetDefinition and GetDropSQL. A host object made with Add scripts a CREATE, while one made with
 * Loaded counts as present on the server and scripts only its changes. The last test commits to a
 * running server, reads the values back and looks for the password in the recorded statements.
 */
#include "metadata/MySQLMeta.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <memory>

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;
using namespace mysqlmeta_test;

namespace {

// An object of the host as the server lists it (no pending creation).
template <class T> T *Loaded(TMyHostItemsCollection *collection, const QString &name) {
  // Calls the base class's Add and SetName directly, passing by the collection's own Add, which
  // starts a pending creation, and the SetName that would count as a rename.
  auto *item = qobject_cast<T *>(collection->TCollection::Add());
  item->TMetaNamedItem::SetName(name);
  return item;
}

TEST(MySQLMetaHostObjectDdl, FederatedServerIsCreatedWithItsOptionsEscaped) {
  TMyHost host;
  TMyFederatedServer *fs = host.Servers()->Add();
  fs->TMetaNamedItem::SetName("fs-1");
  fs->SetHostName("db.example");
  fs->SetPort(3307);
  fs->SetUserName("o'neil");
  fs->SetPassword("p'w\\1");
  fs->SetDatabase("shop");
  // Quotes and backslashes are doubled inside the strings: the password p'w\1 is sent as p''w\\1,
  // which the C++ literal has to escape once more. The name fs-1 needs backticks because of its
  // hyphen, while the plain b below does not.
  EXPECT_EQ(S(fs->Script()),
            "CREATE SERVER `fs-1` FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'db.example', PORT "
            "3307, USER 'o''neil', PASSWORD 'p''w\\\\1', DATABASE 'shop');");
  // Only what is set is written; the socket when there is one.
  TMyFederatedServer *bare = host.Servers()->Add();
  bare->TMetaNamedItem::SetName("b");
  bare->SetHostName("h");
  bare->SetSocket("/run/my sql.sock");
  EXPECT_EQ(S(bare->Script()), "CREATE SERVER b FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', "
                               "SOCKET '/run/my sql.sock');");
  EXPECT_EQ(S(bare->GetDropSQL()), "DROP SERVER b;");
  EXPECT_EQ(S(fs->GetDropSQL()), "DROP SERVER `fs-1`;");
}

TEST(MySQLMetaHostObjectDdl, FederatedServerAltersOnlyTheChangedOptions) {
  TMyHost host;
  auto *fs = Loaded<TMyFederatedServer>(host.Servers(), "fs");
  // Values set between BeginLoading and EndLoading become the stored state, so the object is
  // unmodified afterwards and later changes are measured against them.
  fs->BeginLoading();
  fs->SetHostName("h1");
  fs->SetPort(3306);
  fs->SetUserName("u");
  fs->SetPassword("old");
  fs->SetDatabase("d");
  fs->EndLoading();
  EXPECT_FALSE(fs->Modified());
  EXPECT_EQ(S(fs->GetDefinition()), "CREATE SERVER fs FOREIGN DATA WRAPPER mysql OPTIONS (HOST "
                                    "'h1', PORT 3306, USER 'u', PASSWORD 'old', DATABASE 'd');");
  fs->SetPort(3310);
  fs->SetPassword("n'ew");
  fs->SetDatabase(""); // a cleared option is sent empty
  // Three of the five options differ from the loaded state, so HOST and USER are not sent.
  EXPECT_EQ(S(fs->Script()), "ALTER SERVER fs OPTIONS (PORT 3310, PASSWORD 'n''ew', DATABASE '');");
  // Goes back to the loaded values, after which there is nothing left to script.
  fs->Rollback();
  EXPECT_EQ(S(fs->Script()), "");
  // No rename and no other wrapper: the server has no statement for them.
  fs->SetName("other");
  EXPECT_THROW(fs->Script(), EMetaError);
  fs->Rollback();
  fs->SetWrapper("odbc");
  EXPECT_THROW(fs->Script(), EMetaError);
}

TEST(MySQLMetaHostObjectDdl, TablespaceAndLogFileGroupStatements) {
  TMyHost host;
  TMyLogFileGroup *lg = host.LogFileGroups()->Add();
  lg->TMetaNamedItem::SetName("lg 1");
  lg->SetUndoBufferSize(8388608);
  TMyBaseClusterFile *u1 = lg->UndoFiles()->Add();
  u1->TMetaNamedItem::SetName("undo'1.log");
  u1->SetInitialSize(16777216);
  TMyBaseClusterFile *u2 = lg->UndoFiles()->Add();
  u2->TMetaNamedItem::SetName("undo2.log");
  // The CREATE takes the first undo file together with its size; the second follows in an ALTER of
  // its own. No size was set for undo2.log, so its statement has no INITIAL_SIZE.
  EXPECT_EQ(S(lg->Script()),
            "CREATE LOGFILE GROUP `lg 1` ADD UNDOFILE 'undo''1.log' INITIAL_SIZE = 16777216 "
            "UNDO_BUFFER_SIZE = 8388608 ENGINE = ndbcluster;\n"
            "ALTER LOGFILE GROUP `lg 1` ADD UNDOFILE 'undo2.log' ENGINE = ndbcluster;");
  // The files of a new group are part of its CREATE, not statements of their own.
  EXPECT_EQ(S(u2->Script()), "");
  EXPECT_EQ(S(lg->GetDropSQL()), "DROP LOGFILE GROUP `lg 1` ENGINE = ndbcluster;");

  TMyTablespace *ts = host.TableSpaces()->Add();
  ts->TMetaNamedItem::SetName("ts1");
  ts->SetLogFileGroupName("lg 1");
  ts->SetExtentSize(1048576);
  TMyBaseClusterFile *d1 = ts->DataFiles()->Add();
  d1->TMetaNamedItem::SetName("ts1.dat");
  d1->SetInitialSize(134217728);
  // Here the file's INITIAL_SIZE comes after the extent size, not straight after the file name as
  // in the log file group.
  EXPECT_EQ(S(ts->Script()),
            "CREATE TABLESPACE ts1 ADD DATAFILE 'ts1.dat' USE LOGFILE GROUP `lg 1` EXTENT_SIZE = "
            "1048576 INITIAL_SIZE = 134217728 ENGINE = ndbcluster;");
  EXPECT_EQ(S(ts->GetDropSQL()), "DROP TABLESPACE ts1 ENGINE = ndbcluster;");
}

TEST(MySQLMetaHostObjectDdl, FilesOfAnExistingTablespaceAreAddedAndDroppedByAlter) {
  TMyHost host;
  auto *ts = Loaded<TMyTablespace>(host.TableSpaces(), "ts");
  // AddLoaded enters files as already present on the server, so they are no pending additions.
  ts->DataFiles()->AddLoaded("a.dat", 10);
  ts->DataFiles()->AddLoaded("b'.dat", 20);
  // The definition rebuilds the whole tablespace, first file in the CREATE and the rest in ALTERs.
  // Its statements are parted by \r\n, those of Script above by \n.
  EXPECT_EQ(S(ts->GetDefinition()),
            "CREATE TABLESPACE ts ADD DATAFILE 'a.dat' INITIAL_SIZE = 10 ENGINE = ndbcluster;\r\n"
            "ALTER TABLESPACE ts ADD DATAFILE 'b''.dat' INITIAL_SIZE = 20 ENGINE = ndbcluster;");
  TMyBaseClusterFile *added = ts->DataFiles()->Add();
  added->TMetaNamedItem::SetName("c.dat");
  added->SetInitialSize(30);
  // The tablespace exists already, so a new file has a statement of its own, unlike the files of a
  // new group.
  EXPECT_EQ(S(added->Script()),
            "ALTER TABLESPACE ts ADD DATAFILE 'c.dat' INITIAL_SIZE = 30 ENGINE = ndbcluster;");
  // Index 1 is b'.dat. The tablespace's script then holds only the drop; the pending c.dat is
  // scripted by the file object itself.
  ts->DataFiles()->Delete(1, true);
  EXPECT_EQ(S(ts->Script()), "ALTER TABLESPACE ts DROP DATAFILE 'b''.dat' ENGINE = ndbcluster;");
  ts->Rollback();
  // What the server cannot change is refused, not silently left out.
  ts->SetExtentSize(4096);
  EXPECT_THROW(ts->Script(), EMetaError);
  ts->Rollback();
  auto *lg = Loaded<TMyLogFileGroup>(host.LogFileGroups(), "lg");
  lg->UndoFiles()->AddLoaded("u.log", -1);
  TMyBaseClusterFile *undo = lg->UndoFiles()->Add();
  undo->TMetaNamedItem::SetName("v.log");
  EXPECT_EQ(S(undo->Script()), "ALTER LOGFILE GROUP lg ADD UNDOFILE 'v.log' ENGINE = ndbcluster;");
  // MySQL can add undo files to a log file group but has no statement to drop a single one, so
  // Script has to throw.
  lg->UndoFiles()->Delete(0, true);
  EXPECT_THROW(lg->Script(), EMetaError);
}

TEST(MySQLMetaHostObjectDdl, FederatedServerRoundTripOnTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Holds a quote, an at sign, a backslash and an underscore to try the escaping on a real server.
  // The tail of the scratch name keeps it distinct.
  const QString name = QStringLiteral("fs'@\\_") + scratch.Name().right(10);
  // A federated server belongs to the host and does not vanish with the scratch database, so it is
  // dropped even when an ASSERT leaves the test early. Declared after scratch, the guard is
  // destroyed first and can still use it.
  struct TDropServer {
    const ScratchDatabase &Db;
    QString Name;
    ~TDropServer() { Db.Exec("DROP SERVER IF EXISTS " + QuoteMySqlIdentifier(Name)); }
  } cleanup{scratch, name};
  TMyHost host;
  SetUpHost(host, server, server.User, server.Password);
  ASSERT_TRUE(host.Connect());
  ASSERT_TRUE(host.SupportedFeatures()->IsFederatedServerSupported());
  // Needs the session's transaction, so it is set up after Connect and before the first statement
  // that carries the password.
  TMonitorRecorder recorder(host.Session().Transaction());

  TMyFederatedServer *fs = host.Servers()->Add();
  fs->TMetaNamedItem::SetName(name);
  fs->SetHostName("127.0.0.1");
  fs->SetPort(3307);
  fs->SetUserName("o'n\\er");
  fs->SetPassword("Fed'Secret\\1");
  fs->SetDatabase(scratch.Name());
  ASSERT_TRUE(fs->Commit());
  EXPECT_FALSE(fs->IsNew());

  // Reads the names and then the details from the server again, so the comparisons see stored
  // values and not those just set. Callers go on with the returned pointer, which is null if the
  // name is gone.
  auto reloaded = [&]() -> TMyFederatedServer * {
    host.Servers()->RefreshNames();
    TMyFederatedServer *found = host.Servers()->FindByName(name);
    if (found)
      found->Refresh();
    return found;
  };
  TMyFederatedServer *again = reloaded();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(S(again->HostName()), "127.0.0.1");
  EXPECT_EQ(again->Port(), 3307);
  EXPECT_EQ(S(again->UserName()), "o'n\\er");
  EXPECT_EQ(S(again->Password()), "Fed'Secret\\1");
  EXPECT_EQ(S(again->Database()), S(scratch.Name()));

  again->SetPort(3308);
  again->SetPassword("Fed'Secret\\2");
  ASSERT_TRUE(again->Commit());
  TMyFederatedServer *changed = reloaded();
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->Port(), 3308);
  EXPECT_EQ(S(changed->Password()), "Fed'Secret\\2");
  // The ALTER sent only port and password, so the user name must have survived it.
  EXPECT_EQ(S(changed->UserName()), "o'n\\er");

  changed->Drop();
  host.Servers()->RefreshNames();
  EXPECT_EQ(host.Servers()->FindByName(name), nullptr);

  // Held while the recorded texts are joined, as the recorder fills the same list.
  QMutexLocker locker(&recorder.Lock);
  const QString all = recorder.Texts.join("\n");
  // The password could show up as typed or with its quote doubled, so both spellings are searched
  // for. The common start covers the old and the new password.
  EXPECT_FALSE(all.contains("Fed'Secret")) << S(all);
  EXPECT_FALSE(all.contains("Fed''Secret")) << S(all);
  // Shows that the statements were recorded at all, with the password masked; otherwise the two
  // checks above would prove nothing.
  EXPECT_TRUE(all.contains("PASSWORD '***'")) << S(all);
  EXPECT_TRUE(all.contains("ALTER SERVER")) << S(all);
}

} // namespace
