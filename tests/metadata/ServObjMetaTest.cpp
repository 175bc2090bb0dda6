/*
 * Checks how databases on one server share a host object through HostList(): which database lends
 * its login data, and when a host is created, reused, reconnected or closed. The fixture's
 * repository makes databases whose hosts only count connects and disconnects, so no server is
 * needed. Each test registers databases, asks for a host by database or by name, and then reads
 * the host's login, source database and counters. The host list and the login prompt hook outlive
 * a single test, so the fixture points the list at its own repository first and undoes both at the
 * end.
 */
#include "metadata/ServObjMeta.h"

#include <gtest/gtest.h>

namespace {

class TCountingHost : public TServObjHost {
public:
  int Connects = 0;
  int Disconnects = 0;

protected:
  void DoConnect() override { ++Connects; }
  void DoDisconnect() override { ++Disconnects; }
};

class TTestServDatabase : public TServObjDatabase {
  Q_OBJECT
public:
  using TServObjDatabase::TServObjDatabase;
  // The tests cast GetHostObject() to TCountingHost with static_cast, which is valid only as long
  // as this override makes that class.
  std::unique_ptr<TServObjHost> CreateHostObject() override {
    return std::make_unique<TCountingHost>();
  }
};

struct HostListFixture : ::testing::Test {
  TMetaRepository repository{nullptr, CollectionItemClassOf<TTestServDatabase>()};

  HostListFixture() { HostList().SetAllDatabases(repository.Databases()); }
  // This body runs before the member repository is destroyed, so the list lets go of its hosts and
  // of the database collection while both still exist.
  ~HostListFixture() override {
    HostList().Clear();
    HostList().SetAllDatabases(nullptr);
    // A test may leave a hook that captures its own locals by reference; the empty hook drops it
    // before another test can call it.
    SetHostLoginPromptHook({});
  }
  // Login and password are built from the alias, so a host's login tells which database lent it:
  // alias a gives user_a and pw_a. With lend false the database keeps its data from hosts.
  TServObjDatabase *Register(const QString &alias, const QString &host, const QString &port,
                             bool lend = true) {
    auto *db = qobject_cast<TServObjDatabase *>(repository.RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(alias);
    db->SetHost(host);
    db->SetPort(port);
    db->SetLogin(QStringLiteral("user_") + alias);
    db->SetPassword(QStringLiteral("pw_") + alias);
    db->SetUseDBInfoToConnectToHost(lend);
    return db;
  }
};

TEST_F(HostListFixture, GetHostObjectCreatesOneHostPerServer) {
  // b differs from a only in the letter case of the host, c only in the port, so three databases
  // make two hosts. The shared host keeps the spelling and login of a, which asked first.
  TServObjDatabase *a =
      Register(QStringLiteral("a"), QStringLiteral("db.example"), QStringLiteral("3306"));
  TServObjDatabase *b =
      Register(QStringLiteral("b"), QStringLiteral("DB.example"), QStringLiteral("3306"));
  TServObjDatabase *c =
      Register(QStringLiteral("c"), QStringLiteral("db.example"), QStringLiteral("3307"));
  TServObjHost *ha = a->GetHostObject();
  EXPECT_EQ(b->GetHostObject(), ha);
  EXPECT_NE(c->GetHostObject(), ha);
  EXPECT_EQ(HostList().Count(), 2);
  EXPECT_EQ(ha->Name(), QStringLiteral("db.example"));
  EXPECT_EQ(ha->Login(), QStringLiteral("user_a"));
  EXPECT_EQ(ha->SourceDatabase(), a);
  EXPECT_EQ(HostList().FindByName(QStringLiteral("DB.EXAMPLE"), QStringLiteral("3306"), dbctDirect),
            ha);
  // The connection type is part of the key: the same name and port looked up under dbctSSH find
  // nothing.
  EXPECT_EQ(HostList().FindByName(QStringLiteral("db.example"), QStringLiteral("3306"), dbctSSH),
            nullptr);
  EXPECT_EQ(HostList().FindByDatabase(b), ha);
}

TEST_F(HostListFixture, GetByNamePrefersAConnectedLendingDatabase) {
  // Three databases share h and port 1: closed lends but is not connected, private is connected
  // but does not lend, and open does both. So open is chosen although closed was registered first.
  Register(QStringLiteral("closed"), QStringLiteral("h"), QStringLiteral("1"));
  TServObjDatabase *open =
      Register(QStringLiteral("open"), QStringLiteral("h"), QStringLiteral("1"));
  Register(QStringLiteral("private"), QStringLiteral("h"), QStringLiteral("1"), false)->Connect();
  open->SetLoginPrompt(true);
  open->Connect();
  TServObjHost *host = HostList().GetByName(QStringLiteral("h"), QStringLiteral("1"),
                                            repository.Databases(), dbctDirect);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->SourceDatabase(), open);
  EXPECT_EQ(host->Login(), QStringLiteral("user_open"));
  EXPECT_FALSE(host->LoginPrompt()); // the database is connected
  EXPECT_EQ(FindHostSourceDatabase(host), open);
  // a connected listed host is answered as it is
  host->Connect();
  open->SetLogin(QStringLiteral("changed"));
  EXPECT_EQ(HostList().GetByName(QStringLiteral("h"), QStringLiteral("1"), repository.Databases(),
                                 dbctDirect),
            host);
  EXPECT_EQ(host->Login(), QStringLiteral("user_open"));
}

TEST_F(HostListFixture, NoLendingDatabaseGivesTheListedHostOrNothing) {
  Register(QStringLiteral("private"), QStringLiteral("h"), QStringLiteral("1"), false);
  EXPECT_EQ(HostList().GetByName(QStringLiteral("h"), QStringLiteral("1"), repository.Databases(),
                                 dbctDirect),
            nullptr);
  // The failed lookup must not leave an entry behind in the list.
  EXPECT_EQ(HostList().Count(), 0);
}

TEST_F(HostListFixture, HostClosesWithTheLastOfItsDatabases) {
  TServObjDatabase *a = Register(QStringLiteral("a"), QStringLiteral("h"), QStringLiteral("1"));
  TServObjDatabase *b = Register(QStringLiteral("b"), QStringLiteral("h"), QStringLiteral("1"));
  a->Connect();
  b->Connect();
  auto *host = static_cast<TCountingHost *>(a->GetHostObject());
  host->Connect();
  a->Disconnect();
  EXPECT_TRUE(host->Active());
  b->Disconnect();
  EXPECT_FALSE(host->Active());
  EXPECT_EQ(host->Disconnects, 1);
}

// The copy has the same host and port but belongs to a repository the host list was not given. As
// a itself is never connected, the copy's session is the only one on that server, and its end must
// still not count as the last.
TEST_F(HostListFixture, APrivateCopyOfADatabaseLeavesTheHostConnected) {
  TServObjDatabase *a = Register(QStringLiteral("a"), QStringLiteral("h"), QStringLiteral("1"));
  auto *host = static_cast<TCountingHost *>(a->GetHostObject());
  host->Connect();
  // A worker thread's copy in a repository of its own ends its session.
  TMetaRepository own{nullptr, CollectionItemClassOf<TTestServDatabase>()};
  auto *copy = qobject_cast<TServObjDatabase *>(own.RegisterDatabase());
  copy->AssignProperties(a);
  copy->Connect();
  copy->Disconnect();
  EXPECT_TRUE(host->Active());
  EXPECT_EQ(host->Disconnects, 0);
}

TEST_F(HostListFixture, PrepareHostInfoReconnectsAConnectedHost) {
  TServObjDatabase *a = Register(QStringLiteral("a"), QStringLiteral("h"), QStringLiteral("1"));
  auto *host = static_cast<TCountingHost *>(a->GetHostObject());
  host->Connect();
  // The host is already connected under the old login, so taking over the new one costs one
  // disconnect and a second connect: Connects goes from 1 to 2, Disconnects from 0 to 1.
  a->SetLogin(QStringLiteral("other"));
  a->PrepareHostInfo(host);
  EXPECT_EQ(host->Login(), QStringLiteral("other"));
  EXPECT_EQ(host->Connects, 2);
  EXPECT_EQ(host->Disconnects, 1);
  EXPECT_TRUE(host->Active());
}

TEST_F(HostListFixture, LoginPromptStoresTheAnswerOrAborts) {
  TServObjHost host;
  host.SetLogin(QStringLiteral("old"));
  int asked = 0;
  SetHostLoginPromptHook([&](THost *, QString &login, QString &password) {
    ++asked;
    login = QStringLiteral("new");
    password = QStringLiteral("secret");
    // Accepts the first prompt and refuses the second. On refusal the hook has already written
    // "new" to its arguments, yet the host must keep "kept": an answer is stored only once
    // accepted.
    return asked == 1;
  });
  host.TestConnect(); // no prompt wanted
  EXPECT_EQ(asked, 0);
  host.SetLoginPrompt(true);
  host.TestConnect();
  EXPECT_EQ(host.Login(), QStringLiteral("new"));
  EXPECT_EQ(host.Password(), QStringLiteral("secret"));
  host.SetLogin(QStringLiteral("kept"));
  EXPECT_THROW(host.TestConnect(), EAbort);
  EXPECT_EQ(host.Login(), QStringLiteral("kept"));
}

TEST_F(HostListFixture, RemovedDatabaseIsNoLongerTheHostsSource) {
  TServObjDatabase *a = Register(QStringLiteral("a"), QStringLiteral("h"), QStringLiteral("1"));
  // Asking for the host makes a its source, so the deletion below has a reference to clear.
  TServObjHost *host = a->GetHostObject();
  repository.Databases()->Delete(0);
  EXPECT_EQ(host->SourceDatabase(), nullptr);
}

TEST(ServObjDatabase, LendsItsDataByDefaultAndStoresTheChoice) {
  TServObjDatabase db;
  EXPECT_TRUE(db.UseDBInfoToConnectToHost());
  // QObject::property() gives an invalid QVariant for an unknown name, so this fails if the
  // property is renamed or no longer declared.
  EXPECT_TRUE(db.property("UseDBInfoToConnectToHost").isValid());
}

} // namespace

#include "ServObjMetaTest.moc"
