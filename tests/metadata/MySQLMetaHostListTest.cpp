/*
 * Checks how a registered database passes its connection data on: to a host object, to a copy used
 * by a worker thread, and to comparisons and trial connects. The fixture ties a repository of its
 * own to the global host list, Register fills that repository, and hosts are then looked up by
 * address, port and connection type. The host list and the login prompt hook outlive a single
 * test, so the fixture resets both at its end. Some tests need a running server, the others only
 * set and compare properties.
 */
#include "metadata/MySQLMeta.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "platform/rtl/Classes.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>
#include <QUuid>

#include <thread>

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// Every statement text the SQL monitor sees while it lives.
class TMonitorLog {
public:
  // The handler is set before the monitor is registered, so no event can find it empty. It holds
  // this, so the object has to stay where it was made.
  TMonitorLog() {
    FMonitor.OnMonitorEvent = [this](const QString &sql, const QString &result, const QString &,
                                     bool, double, int, int) {
      // Keeps an event from another thread from changing the list while Text joins it.
      QMutexLocker lock(&FLock);
      FLines << sql << result;
    };
    MonitorList()->AddMonitor(&FMonitor);
  }
  // The monitor list was given a pointer to a member, which must be taken out before the member is
  // destroyed.
  ~TMonitorLog() { MonitorList()->DeleteMonitor(&FMonitor); }
  QString Text() {
    QMutexLocker lock(&FLock);
    return FLines.join(QLatin1Char('\n'));
  }

private:
  TZMonitor FMonitor;
  QMutex FLock;
  QStringList FLines;
};

struct MyHostListFixture : ::testing::Test {
  TMyRepository repository;
  MyHostListFixture() { HostList().SetAllDatabases(repository.Databases()); }
  // The body runs while repository still exists, so hosts made from its registrations go first and
  // the list lets go of the databases after that. The hook is reset because a test's lambda refers
  // to that test's local variables.
  ~MyHostListFixture() override {
    HostList().Clear();
    HostList().SetAllDatabases(nullptr);
    SetDatabaseLoginPromptHook({});
  }
  // Adds a registration without connecting it. The password is a separate argument, so a test can
  // register a wrong or an empty one for the same server.
  TMyDatabase *Register(const MySqlServer &server, const QString &name, const QString &password) {
    auto *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
    db->SetAlias(QStringLiteral("reg ") + name);
    db->SetName(name);
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(password);
    return db;
  }
};

TEST_F(MyHostListFixture, AHostMadeFromARegistrationConnectsWithItsLoginKeptInMemoryOnly) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  TMyDatabase *lender = Register(server, scratch.Name(), server.Password);
  lender->SetUseIStoRefreshMetadata(true);
  TMyDatabase *refuser = Register(server, QStringLiteral("other"), QStringLiteral("x"));
  // This registration has the same address and port but does not lend its data, so the host has to
  // come from lender.
  refuser->SetUseDBInfoToConnectToHost(false);
  const QString port = QString::number(server.Port);

  TServObjHost *found = HostList().GetByName(server.Host, port, repository.Databases(), dbctDirect);
  auto *host = qobject_cast<TMyHost *>(found);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->SourceDatabase(), lender);
  EXPECT_EQ(FindHostSourceDatabase(host), lender);
  EXPECT_EQ(S(host->Login()), S(server.User));
  EXPECT_TRUE(host->UseIStoRefreshMetadata());

  // Starts before Connect so that the log covers the connection itself.
  TMonitorLog log;
  ASSERT_TRUE(host->Connect());
  TStringList names;
  host->GetDatabaseNames(&names, {});
  EXPECT_GE(names.IndexOf(scratch.Name()), 0);
  // the connection data reached the host, but no log line carries the password
  EXPECT_FALSE(log.Text().contains(server.Password)) << S(log.Text());
  // An empty log would pass the check above without showing anything.
  EXPECT_FALSE(log.Text().isEmpty());

  // the repository stores registrations only, passwords enciphered
  repository.SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly\\HostListTest") +
                        QUuid::createUuid().toString(QUuid::Id128));
  ASSERT_TRUE(repository.Save()) << S(repository.LastError());
  // (the store and its write-ahead log, where fresh writes land first)
  const QString storeName = QString::fromLocal8Bit(qgetenv("TESSALY_REGISTRY"));
  QByteArray bytes;
  for (const QString &name : {storeName, storeName + QStringLiteral("-wal")}) {
    QFile f(name);
    // A file that cannot be opened is passed over, since the log beside the store need not exist.
    if (f.open(QIODevice::ReadOnly))
      bytes += f.readAll();
  }
  // Shows that the bytes read do hold the saved registration; only then does the missing password
  // below mean something.
  ASSERT_TRUE(bytes.contains(repository.Databases()->GetItems(0)->Alias().toUtf8()));
  EXPECT_FALSE(bytes.contains(server.Password.toUtf8()));

  // the same server asked for again gives the connected host
  EXPECT_EQ(HostList().GetByName(server.Host, port, repository.Databases(), dbctDirect), host);
  host->Disconnect();
  // a server no registration may lend its data to: no host
  refuser->SetHost(QStringLiteral("elsewhere.example"));
  EXPECT_EQ(HostList().GetByName(QStringLiteral("elsewhere.example"), port, repository.Databases(),
                                 dbctDirect),
            nullptr);
}

TEST_F(MyHostListFixture, TheHostTakesTheTunnelOfItsRegistration) {
  // Nothing connects in this test, so the address need not exist. The registration takes its
  // password from the last argument, not from the empty field of the server record.
  TMyDatabase *db = Register(
      MySqlServer{QStringLiteral("10.0.0.5"), 3306, QStringLiteral("u"), QString(), QString()},
      QStringLiteral("shop"), QStringLiteral("pw"));
  db->SetSSHEnabled(true);
  db->SetSSHHost(QStringLiteral("gate.example"));
  db->SetSSHLogin(QStringLiteral("tunnel"));
  db->SetSSHPassword(QStringLiteral("ssh-pw"));
  db->SetSSHPassPhrase(QStringLiteral("phrase"));
  db->SetHttpProxy(QStringLiteral("https://web.example/vantixproxy.php"));
  db->SetSSL(true);
  auto *host = qobject_cast<TMyHost *>(db->GetHostObject());
  ASSERT_NE(host, nullptr);
  // The type follows from the SSH switch set on the registration.
  EXPECT_EQ(host->DBConnectionType(), dbctSSH);
  EXPECT_EQ(S(host->SSHHost()), "gate.example");
  EXPECT_EQ(S(host->SSHLogin()), "tunnel");
  EXPECT_EQ(S(host->SSHPassword()), "ssh-pw");
  EXPECT_EQ(S(host->SSHPassPhrase()), "phrase");
  EXPECT_EQ(S(host->HttpProxy()), "https://web.example/vantixproxy.php");
  EXPECT_EQ(host->SSHListenPort(), 0);
  EXPECT_TRUE(host->UseSSL());
  // The connection type is part of the lookup: the same address and port finds the host as dbctSSH
  // but not as dbctDirect.
  EXPECT_EQ(HostList().FindByName(QStringLiteral("10.0.0.5"), QStringLiteral("3306"), dbctSSH),
            host);
  EXPECT_EQ(HostList().FindByName(QStringLiteral("10.0.0.5"), QStringLiteral("3306"), dbctDirect),
            nullptr);
}

TEST_F(MyHostListFixture, AWorkerCopyOpensItsOwnSessionWithoutAskingForTheLogin) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Registered without a password, so the first connect depends on the prompt hook to supply one.
  TMyDatabase *main = Register(server, scratch.Name(), QString());
  main->SetLoginPrompt(true);
  int prompts = 0;
  SetDatabaseLoginPromptHook([&](TMetaDatabase *, QString &login, QString &password) {
    ++prompts;
    login = server.User;
    password = server.Password;
    return true;
  });
  ASSERT_TRUE(main->Connect());
  EXPECT_EQ(prompts, 1);
  main->ExecQuery(QStringLiteral("CREATE TABLE w (a INT)"));

  QString workerResult, workerError;
  unsigned long workerThread = 0;
  std::thread worker([&] {
    try {
      // The worker works on a repository and a copy of its own, so its session is separate from
      // that of main.
      TMyRepository own;
      TMyDatabase *copy = own.AddDatabaseCopy(main);
      // Thrown instead of asserted, so that it ends the worker's run and reaches the main thread
      // through workerError.
      if (copy->LoginPrompt())
        throw Exception(QStringLiteral("the copy would ask again"));
      copy->Connect();
      workerThread = copy->ThreadId();
      copy->ExecQuery(QStringLiteral("INSERT INTO w VALUES (5)"));
      workerResult = copy->ReadRows(QStringLiteral("SELECT SUM(a) FROM w")).Rows.value(0).value(0);
      copy->Disconnect();
    } catch (const Exception &e) {
      // An exception that leaves a std::thread's function ends the whole program, so only its text
      // is handed over.
      workerError = e.Message();
    }
  });
  // The results are plain variables without a lock; they may be read only after the join.
  worker.join();
  EXPECT_EQ(S(workerError), "");
  EXPECT_EQ(S(workerResult), "5");
  // Still one prompt: the copy connected with the login that main had been given.
  EXPECT_EQ(prompts, 1);
  EXPECT_NE(workerThread, 0u);
  // Different ids show two sessions, and the checks below show that the worker's disconnect left
  // main connected.
  EXPECT_NE(workerThread, main->ThreadId());
  EXPECT_TRUE(main->Active());
  EXPECT_EQ(S(main->ReadRows(QStringLiteral("SELECT COUNT(*) FROM w")).Rows.value(0).value(0)),
            "1");
}

// Changes one setting of b at a time and puts it back, so each result rests on a single
// difference.
TEST(MySQLMetaRegistration, ComparesConnectionSettingsPartByPart) {
  TMyDatabase a;
  a.SetName(QStringLiteral("shop"));
  a.SetHost(QStringLiteral("DB.example"));
  a.SetLogin(QStringLiteral("u"));
  a.SetPassword(QStringLiteral("p"));
  TMyDatabase b;
  b.AssignProperties(&a);
  // Differs from a's host only in letter case, which must not count.
  b.SetHost(QStringLiteral("db.example"));
  EXPECT_TRUE(a.IsHostConnectionInfoEqual(&b));
  EXPECT_TRUE(a.IsDBConnectionInfoEqual(&b));
  // The database name matters to the database comparison but not to the host comparison.
  b.SetName(QStringLiteral("archive"));
  EXPECT_TRUE(a.IsHostConnectionInfoEqual(&b));
  EXPECT_FALSE(a.IsDBConnectionInfoEqual(&b));
  b.SetName(QStringLiteral("shop"));
  b.SetSSL(true);
  EXPECT_FALSE(a.IsDBConnectionInfoEqual(&b));
  b.SetSSL(false);
  b.SetSSHEnabled(true);
  EXPECT_FALSE(a.IsHostConnectionInfoEqual(&b));
  // With SSH on at both ends the two are equal again, until the SSH login differs.
  a.SetSSHEnabled(true);
  EXPECT_TRUE(a.IsHostConnectionInfoEqual(&b));
  b.SetSSHLogin(QStringLiteral("other"));
  EXPECT_FALSE(a.IsHostConnectionInfoEqual(&b));
  b.SetSSHLogin(QString());
  b.SetPassword(QStringLiteral("q"));
  EXPECT_FALSE(a.IsHostConnectionInfoEqual(&b));
  EXPECT_FALSE(a.IsHostConnectionInfoEqual(nullptr));
}

TEST(MySQLMetaRegistration, TestConnectTriesTheSettingsWithoutKeepingTheSession) {
  TESSALY_REQUIRE_MYSQL(server);
  TMyDatabase db;
  db.SetHost(server.Host);
  db.SetPort(QString::number(server.Port));
  db.SetLogin(server.User);
  db.SetPassword(server.Password);
  // Failure is reported by an exception, so returning at all is the success; no session may be
  // left open afterwards.
  db.TestConnect();
  EXPECT_FALSE(db.Active());
  // The prefix makes the password wrong even where the real one is empty.
  db.SetPassword(QStringLiteral("wrong-") + server.Password);
  EXPECT_THROW(db.TestConnect(), EZDatabaseError);
  EXPECT_FALSE(db.Active());
}

} // namespace
