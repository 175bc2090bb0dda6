/*
 * Checks how a TMyHost loads, edits and commits objects that belong to a server rather than to one
 * database: federated servers, tablespaces and log file groups. The live tests connect a host,
 * refresh one of its lists and compare the items with what was created by SQL, in two of them once
 * per metadata path as chosen by useIS. Tests that create a server definition hold
 * ServerObjectsLock, because such definitions are shared by the whole server. Cluster files are
 * covered without a server, by feeding hand-made rows to MyReadClusterFiles and by building a
 * tablespace on an unconnected host.
 */
#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/metadata/MetaTestSupport.h"
#include "tests/support/ServerObjectsLock.h"

using namespace mysqlmeta_test;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// An empty login selects the server's own account and then the password argument is ignored too;
// the two are meant to be passed together. With useIS false the metadata is read by SHOW
// statements, with true from INFORMATION_SCHEMA.
std::unique_ptr<TMyHost> ConnectedHost(const MySqlServer &server, bool useIS,
                                       const QString &login = QString(),
                                       const QString &password = QString()) {
  auto host = std::make_unique<TMyHost>();
  host->TMetaNamedItem::SetName(server.Host);
  host->SetPort(QString::number(server.Port));
  host->SetLogin(login.isEmpty() ? server.User : login);
  host->SetPassword(login.isEmpty() ? server.Password : password);
  host->SetUseIStoRefreshMetadata(useIS);
  // A fatal assertion cannot be used in a function that returns a value, so a failed connect is
  // recorded here and the host is still returned.
  EXPECT_TRUE(host->Connect());
  return host;
}

// A federated server definition of the test's own, dropped at the end.
struct ServerDefinition {
  // Held by reference, so the scratch database has to be declared before this guard and is then
  // destroyed after it.
  const ScratchDatabase &db;
  QString name;
  ServerDefinition(const ScratchDatabase &d, const QString &n) : db(d), name(n) {}
  // IF EXISTS covers a definition that the test dropped itself or never managed to create.
  ~ServerDefinition() { db.Exec("DROP SERVER IF EXISTS " + QuoteMySqlIdentifier(name)); }
};

// Gives name=size pairs in list order, joined by commas, so one comparison checks count, order and
// sizes.
QString FilesText(const TMyBaseClusterFiles *files) {
  QStringList out;
  for (int i = 0; i < files->Count(); ++i)
    out << QStringLiteral("%1=%2")
               .arg(files->GetItems(i)->Name())
               .arg(files->GetItems(i)->InitialSize());
  return out.join(QLatin1Char(','));
}

} // namespace

// Both passes read the same definition. It may be dropped only in the second one, or the first
// pass would leave nothing for the other to load.
TEST(MySQLMetaHostObjects, FederatedServersWithEveryOptionOnBothPaths) {
  TESSALY_REQUIRE_MYSQL(server);
  // Declared before the definition guard, so the lock is still held when that guard drops the
  // server.
  tessaly::test::ServerObjectsLock objectsLock(server.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase scratch(server);
  // The space, backtick and hash break any statement that does not quote the name; the tail of the
  // scratch name ties it to this run.
  const QString name = QStringLiteral("fed `#1 ") + scratch.Name().right(12);
  ServerDefinition definition(scratch, name);
  // Two levels of escaping apply: the four backslashes in the source are two in the SQL text and
  // one in the stored password, and each doubled quote is stored as one. The expected value is
  // therefore p@ss'w:rd/\x.
  ASSERT_EQ(S(scratch.Exec("CREATE SERVER " + QuoteMySqlIdentifier(name) +
                           " FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'remote''s host', "
                           "DATABASE 'd b', USER 'üser', PASSWORD 'p@ss''w:rd/\\\\x', "
                           "PORT 3307, SOCKET '/run/x.sock')")),
            "");
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    auto host = ConnectedHost(server, useIS);
    TMyFederatedServers *servers = host->Servers();
    // Repeated calls return the same list object, which is why the pointer can be kept across
    // refreshes.
    EXPECT_EQ(servers, host->Servers());
    servers->Refresh();
    EXPECT_FALSE(servers->AccessDeniedToMetadata());
    TMyFederatedServer *fs = servers->FindByName(name);
    ASSERT_NE(fs, nullptr);
    // names are exact
    EXPECT_EQ(servers->FindByName(name.toUpper()), nullptr);
    EXPECT_EQ(fs->GetHost(), host.get());
    EXPECT_EQ(S(fs->HostName()), "remote's host");
    EXPECT_EQ(S(fs->Database()), "d b");
    EXPECT_EQ(S(fs->UserName()), "üser");
    EXPECT_EQ(S(fs->Password()), "p@ss'w:rd/\\x");
    EXPECT_EQ(fs->Port(), 3307);
    EXPECT_EQ(S(fs->Socket()), "/run/x.sock");
    EXPECT_EQ(S(fs->Wrapper()), "mysql");
    EXPECT_EQ(fs->SubType(), 160);
    EXPECT_FALSE(fs->Broken());
    EXPECT_FALSE(fs->Modified());
    TStringList names;
    host->GetFedServerNames(&names, false);
    EXPECT_GE(names.IndexOf(name), 0);

    // An edit is a pending modification; a rollback brings the values back.
    EXPECT_EQ(fs->OriginalValues().Port, 3307);
    // Only the current values move: Port goes from 3307 to 3308 while OriginalValues keeps 3307,
    // and that kept value is what Rollback restores.
    fs->SetPort(3308);
    fs->SetPassword("other");
    EXPECT_TRUE(fs->Modified());
    EXPECT_EQ(fs->Port(), 3308);
    EXPECT_EQ(fs->OriginalValues().Port, 3307);
    EXPECT_EQ(S(fs->OriginalValues().Password), "p@ss'w:rd/\\x");
    fs->Rollback();
    EXPECT_EQ(fs->OriginalValues().Port, 3307);
    EXPECT_EQ(fs->Port(), 3307);
    EXPECT_EQ(S(fs->Password()), "p@ss'w:rd/\\x");

    // A dropped server leaves the list with the next refresh.
    if (useIS) {
      ASSERT_EQ(S(scratch.Exec("DROP SERVER " + QuoteMySqlIdentifier(name))), "");
      // With true the call refreshes the list itself, as the lookup below finds nothing although
      // no Refresh was called in between.
      host->GetFedServerNames(&names, true);
      EXPECT_LT(names.IndexOf(name), 0);
      EXPECT_EQ(servers->FindByName(name), nullptr);
    }
  }
}

// Committing an object must hand its script to the host as executor, whether the host owns the
// object directly or through a tablespace.
TEST(MySQLMetaHostObjects, ChangesOfServerObjectsRunOnTheHost) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto host = ConnectedHost(server, false);
  {
    // Lives in a block of its own so that this capture has ended before the second one is set up
    // further down.
    TDdlHookCapture hook(TDdlHookCapture::RecordOnly);
    TMyFederatedServer *fs = host->Servers()->Add();
    ASSERT_NE(fs, nullptr);
    EXPECT_TRUE(fs->IsNew());
    // a new server object is no pending change of the host itself
    EXPECT_FALSE(host->Modified());
    fs->TMetaNamedItem::SetName("new_server1");
    fs->AddScript("SELECT 'create'");
    EXPECT_TRUE(fs->Commit());
    ASSERT_EQ(hook.Shown.size(), 1);
    EXPECT_EQ(hook.Executors.at(0), static_cast<IDDLBatchExecutor *>(host.get()));
    // A server object belongs to no database, so the script comes with a null database and the
    // host as its executor.
    EXPECT_EQ(hook.Databases.at(0), nullptr);
    EXPECT_TRUE(hook.Shown[0].contains("SELECT 'create'"));
  }

  // The files of a tablespace commit on the tablespace's host.
  TMyTablespace *ts = host->TableSpaces()->Add();
  ts->TMetaNamedItem::SetName("ts1");
  TMyBaseClusterFile *file = ts->DataFiles()->Add();
  file->TMetaNamedItem::SetName("ts1.dat");
  file->SetInitialSize(1 << 20);
  // The direct owner is the tablespace, yet the commit below must climb one level further and
  // reach the host. The size 1 << 20 appears as 1048576.
  EXPECT_EQ(file->OwnerItem(), ts);
  EXPECT_EQ(S(FilesText(ts->DataFiles())), "ts1.dat=1048576");
  TDdlHookCapture hook(TDdlHookCapture::RecordOnly);
  file->AddScript("SELECT 'file'");
  EXPECT_TRUE(file->Commit());
  ASSERT_EQ(hook.Shown.size(), 1);
  EXPECT_EQ(hook.Executors.at(0), static_cast<IDDLBatchExecutor *>(host.get()));
}

// Missing rights on one list must stay local to that list: it is flagged and empty, while the host
// is not broken and its other lists load.
TEST(MySQLMetaHostObjects, AccountWithoutReadAccessSeesNoServersAndTheHostStillLoads) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ServerObjectsLock objectsLock(server.Port);
  ASSERT_TRUE(objectsLock.Locked());
  ScratchDatabase scratch(server);
  TestAccount account(scratch, QStringLiteral("fs_"));
  ASSERT_EQ(S(account.Error()), "");
  ASSERT_EQ(S(account.Grant("SELECT ON " + QuoteMySqlIdentifier(scratch.Name()) + ".*")), "");
  const QString name = QStringLiteral("fed_") + scratch.Name().right(12);
  ServerDefinition definition(scratch, name);
  ASSERT_EQ(S(scratch.Exec("CREATE SERVER " + QuoteMySqlIdentifier(name) +
                           " FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PASSWORD 'secret')")),
            "");
  auto host = ConnectedHost(server, false, account.User(), account.Password());
  host->Servers()->Refresh();
  // The flag is what tells a refused list from one that is really empty; the count is 0 in both
  // cases.
  EXPECT_TRUE(host->Servers()->AccessDeniedToMetadata());
  EXPECT_EQ(host->Servers()->Count(), 0);
  EXPECT_FALSE(host->Broken()) << S(host->BrokenReason());
  // the rest of the host loads
  TStringList databases;
  host->GetDatabaseNames(&databases, {});
  EXPECT_GE(databases.IndexOf(scratch.Name()), 0);
  host->Users()->Refresh();
  EXPECT_EQ(host->Users()->Count(), 1);
  // the same host with the right to read the list sees it
  auto root = ConnectedHost(server, false);
  root->Servers()->Refresh();
  EXPECT_FALSE(root->Servers()->AccessDeniedToMetadata());
  EXPECT_NE(root->Servers()->FindByName(name), nullptr);
}

TEST(MySQLMetaHostObjects, NoClusterObjectsOnMariaDb) {
  TESSALY_REQUIRE_MYSQL(server);
  for (bool useIS : {false, true}) {
    auto host = ConnectedHost(server, useIS);
    EXPECT_FALSE(host->IsClusterServer());
    host->TableSpaces()->Refresh();
    host->LogFileGroups()->Refresh();
    EXPECT_EQ(host->TableSpaces()->Count(), 0);
    EXPECT_EQ(host->LogFileGroups()->Count(), 0);
    // Empty, refreshed and not denied together mean that the server has no such objects, as
    // opposed to a list that was refused or never loaded.
    EXPECT_FALSE(host->TableSpaces()->AccessDeniedToMetadata());
    EXPECT_TRUE(host->TableSpaces()->Refreshed());
    TStringList names;
    // Put in beforehand to show that the call replaces the contents of the list instead of
    // appending to them.
    names.Add("stale");
    host->GetLFGNames(&names, true);
    EXPECT_EQ(names.Count(), 0);
    host->GetTableSpaceNames(&names, false);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_FALSE(host->Broken());
  }
  // Not connected: the lists refuse to load instead of answering empty.
  TMyHost offline;
  EXPECT_THROW(offline.TableSpaces()->RefreshNames(), EMetaError);
}

// Rows describe files, and the reader has to group them into tablespaces and log file groups in
// order of first appearance.
TEST(MySQLMetaHostObjects, ClusterFilesMakeTablespacesAndLogFileGroups) {
  TMyRows rows;
  rows.Columns = QStringList{"FILE_NAME",   "FILE_TYPE",    "TABLESPACE_NAME", "LOGFILE_GROUP_NAME",
                             "EXTENT_SIZE", "INITIAL_SIZE", "ENGINE",          "EXTRA"};
  // A null string stands for SQL NULL in the rows below.
  const QString null;
  // The rows cover one case each: repeats for another node, a file type in lower case, a missing
  // size, a group row without a file name, and a row of another engine that must add nothing.
  rows.Rows = {
      // one row per data node for the same file
      {"undo_1.log", "UNDO LOG", null, "lg 1", null, "16777216", "ndbcluster",
       "CLUSTER_NODE=5;UNDO_BUFFER_SIZE=8388608"},
      {"undo_1.log", "UNDO LOG", null, "lg 1", null, "16777216", "ndbcluster",
       "CLUSTER_NODE=6;UNDO_BUFFER_SIZE=8388608"},
      {"undo_2.log", "undo log", null, "lg 1", null, null, "ndbcluster", "CLUSTER_NODE=5"},
      {"data_1.dat", "DATAFILE", "ts`1", "lg 1", "1048576", "33554432", "ndbcluster",
       "CLUSTER_NODE=5"},
      {"data_2.dat", "DATAFILE", "ts`1", "lg 1", "1048576", "67108864", "ndbcluster",
       "CLUSTER_NODE=5"},
      {"data_1.dat", "DATAFILE", "ts`1", "lg 1", "1048576", "33554432", "ndbcluster",
       "CLUSTER_NODE=6"},
      {"other.dat", "DATAFILE", "ts2", "lg2", "2097152", "1024", "ndbcluster", null},
      {null, "UNDO LOG", null, "lg2", null, null, "ndbcluster", "UNDO_BUFFER_SIZE=1024"},
      {"x.ibd", "TABLESPACE", "innodb_system", null, null, null, "InnoDB", null},
  };
  QList<TMyTablespaceInfo> tablespaces;
  QList<TMyLogFileGroupInfo> groups;
  MyReadClusterFiles(rows, tablespaces, groups);
  ASSERT_EQ(tablespaces.size(), 2);
  EXPECT_EQ(S(tablespaces[0].Name), "ts`1");
  EXPECT_EQ(S(tablespaces[0].LogFileGroupName), "lg 1");
  EXPECT_EQ(tablespaces[0].ExtentSize, 1048576);
  // Three rows name this tablespace, but data_1.dat comes twice with different nodes, so two files
  // remain.
  ASSERT_EQ(tablespaces[0].DataFiles.size(), 2);
  EXPECT_EQ(S(tablespaces[0].DataFiles[1].Name), "data_2.dat");
  EXPECT_EQ(tablespaces[0].DataFiles[1].InitialSize, 67108864);
  EXPECT_EQ(S(tablespaces[1].Name), "ts2");
  EXPECT_EQ(S(tablespaces[1].Engine), "ndbcluster");
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(S(groups[0].Name), "lg 1");
  // The size comes from EXTRA of the first two rows; the undo_2.log row has none and must not
  // reset it.
  EXPECT_EQ(groups[0].UndoBufferSize, 8388608);
  ASSERT_EQ(groups[0].UndoFiles.size(), 2);
  EXPECT_EQ(groups[0].UndoFiles[1].InitialSize, -1); // the server's default
  EXPECT_EQ(S(groups[1].Name), "lg2");
  // This size comes from the row without a file name, which sets the group's buffer but adds no
  // undo file.
  EXPECT_EQ(groups[1].UndoBufferSize, 1024);
  EXPECT_EQ(groups[1].UndoFiles.size(), 0);
}

TEST(MySQLMetaHostObjects, ADroppedFileStillKnowsItsTablespace) {
  TMyHost host;
  // a tablespace as the server lists it
  auto *ts = qobject_cast<TMyTablespace *>(host.TableSpaces()->TCollection::Add());
  ASSERT_NE(ts, nullptr);
  ts->TMetaNamedItem::SetName("ts");
  EXPECT_FALSE(ts->IsNew());
  TMyBaseClusterFile *file = ts->DataFiles()->AddLoaded("a.dat", 10);
  EXPECT_FALSE(file->IsNew());
  EXPECT_EQ(file->OwnerItem(), ts);
  // The file leaves the visible list but the object stays alive: the pointer is used again below,
  // and Rollback puts the same object back.
  ts->DataFiles()->Delete(0, true);
  EXPECT_EQ(ts->DataFiles()->Count(), 0);
  // the owner's commit writes the file's drop: the file still names its owner
  EXPECT_EQ(file->OwnerItem(), ts);
  EXPECT_TRUE(ts->Modified());
  ts->Rollback();
  ASSERT_EQ(ts->DataFiles()->Count(), 1);
  EXPECT_EQ(ts->DataFiles()->GetItems(0), file);
  EXPECT_EQ(file->InitialSize(), 10);
}
