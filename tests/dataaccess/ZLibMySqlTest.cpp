/*
 * Checks three things: binding the MySQL client library at run time, running sessions through an
 * HTTP tunnel, and lending a session handle to another thread. The library name, the loaded
 * library and the tunnel factory are shared by the whole process, so tests that change them
 * restore them through guard objects. Fakes stand in for the library and the tunnel, while the
 * loan tests talk to a real server. In those, atomic flags fix the order in which the two threads
 * act.
 */
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZLibHttp.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/dataaccess/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <atomic>

#include <mariadb_version.h>

namespace {

// Puts the binding back to the real library when a test ends.
struct LibraryGuard {
  // Unloading comes first, so the next use has to bind again and does so by the restored name.
  ~LibraryGuard() {
    UnloadMySqlClientLibrary();
    SetMySqlClientLibraryName(QString());
  }
};

// Gives the message of an Exception thrown by f, or a null string if f returns normally.
// Exceptions of unrelated types pass through to the test framework.
QString errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QString();
}

} // namespace

TEST(MySqlClientLibrary, DebianLibraryIsFoundAndReportsItsVersion) {
  LibraryGuard guard;
  // An earlier test may have left a library bound; unloading makes the load below a real one.
  UnloadMySqlClientLibrary();
  EXPECT_EQ(MySqlClientLibraryNames().first(), "libmariadb.so.3");
  LoadMySqlClientLibrary();
  EXPECT_NO_THROW(CheckMySqlLibraryVersion());
  ASSERT_TRUE(MySqlClientLibraryLoaded());
  EXPECT_TRUE(QFileInfo(MySqlClientLibraryPath()).isAbsolute())
      << MySqlClientLibraryPath().toStdString();
  EXPECT_TRUE(MySqlClientLibraryPath().contains("libmariadb.so.3"));
  // What the installed package really reports: Connector/C 3.3, not 5.7.
  EXPECT_EQ(MySqlGetClientVersion(), static_cast<unsigned long>(MARIADB_PACKAGE_VERSION_ID));
  EXPECT_EQ(MySqlGetClientInfo(nullptr), QByteArray(MARIADB_PACKAGE_VERSION));
  // Versions are major * 10000 + minor * 100 + patch, so this range admits any 3.x connector:
  // 3.3.20 gives 30320.
  EXPECT_GE(MySqlGetClientVersion(), 30000u);
  EXPECT_LT(MySqlGetClientVersion(), 40000u);
}

TEST(MySqlClientLibrary, VersionRuleAcceptsConnectorAndRecentClients) {
  struct Case {
    unsigned long version;
    bool accepted;
  };
  // The rule is no plain minimum: 50651 (5.6.51) is too old, 50700 is the lowest 5.7 taken, yet
  // 100512 (10.5.12) is refused although it is larger than the accepted 80036.
  for (const Case &c : {Case{30320, true}, Case{30000, true}, Case{50700, true}, Case{50733, true},
                        Case{80036, true}, Case{50651, false}, Case{20000, false},
                        Case{100512, false}, Case{0, false}})
    EXPECT_EQ(IsAcceptedMySqlClientVersion(c.version), c.accepted) << c.version;
}

TEST(MySqlClientLibrary, AcceptsAFakeLibraryOfAnAcceptedVersion) {
  LibraryGuard guard;
  UnloadMySqlClientLibrary();
  SetMySqlClientLibraryName(FAKE_CLIENT_ACCEPTED);
  // No explicit load here: MySqlInit binds the library itself, which is why the path and version
  // can be read afterwards.
  PMYSQL handle = MySqlInit(QString());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(MySqlClientLibraryPath(), QFileInfo(FAKE_CLIENT_ACCEPTED).absoluteFilePath());
  EXPECT_EQ(MySqlGetClientVersion(), 30399u);
  // A failed connect does not free the handle, so it still has to be closed below.
  EXPECT_EQ(MySqlRealConnect(handle, "h", "u", "p", nullptr, 1, nullptr, 0), nullptr);
  MySqlClose(handle);
}

TEST(MySqlClientLibrary, RefusesAFakeLibraryOfAnOldVersionAndUnloadsIt) {
  LibraryGuard guard;
  UnloadMySqlClientLibrary();
  SetMySqlClientLibraryName(FAKE_CLIENT_REFUSED);
  const QString path = QFileInfo(FAKE_CLIENT_REFUSED).absoluteFilePath();
  EXPECT_EQ(errorOf([] { MySqlInit(QString()); }),
            QStringLiteral("Wrong MySql library '%1'. Please update the application").arg(path));
  EXPECT_FALSE(MySqlClientLibraryLoaded());
  // The next attempt binds and checks again.
  EXPECT_FALSE(errorOf([] { MySqlInit(QString()); }).isEmpty());

  // A name that cannot be loaded fails before any version check, hence a different message that
  // quotes the name as given.
  SetMySqlClientLibraryName("libnosuchclient.so.9");
  EXPECT_EQ(errorOf([] { LoadMySqlClientLibrary(); }),
            "Cannot load dynamic library libnosuchclient.so.9");

  // The direct layer reports it as a failed session instead of raising.
  TDirMySqlConnect connect;
  // Nothing is raised here or in Open; the load error surfaces in the session's status and text.
  connect.Connect();
  TDirMySqlTransact session(&connect);
  session.Open();
  EXPECT_EQ(session.Status(), csFail);
  EXPECT_EQ(session.Error(), "Cannot load dynamic library libnosuchclient.so.9");
}

namespace {

// A tunnel session answering every statement with one fixed result.
class FakeTunnelResult : public TZMyTunnelResult {
public:
  FakeTunnelResult() {
    name = "v";
    // Points into the buffer of name, so name must stay unmodified as long as field is in use.
    field.name = name.data();
    field.name_length = 1;
    field.type = MYSQL_TYPE_VAR_STRING;
    values = {QByteArray("one"), QByteArray("two")};
  }
  // Hands out the same one-cell row each time, so a row holds only until the next call. After
  // "one" and "two" the third call returns nullptr, which ends the result.
  MYSQL_ROW Fetch() override {
    if (next >= values.size())
      return nullptr;
    cell = values[next].data();
    length = values[next].size();
    ++next;
    return &cell;
  }
  unsigned long *Lengths() override { return &length; }
  unsigned FieldCount() const override { return 1; }
  uint64_t RowCount() const override { return values.size(); }
  MYSQL_FIELD *Field(unsigned Index) override { return Index == 0 ? &field : nullptr; }
  // Seek(0) replays from "one"; Seek(2) makes the next Fetch return nullptr.
  void Seek(uint64_t Row) override { next = static_cast<int>(Row); }

  QByteArray name;
  MYSQL_FIELD field{};
  QList<QByteArray> values;
  int next = 0;
  char *cell = nullptr;
  unsigned long length = 0;
};

// Records what the layer above passes in and derives its replies from the first word of the last
// statement: SELECT yields a result, FAIL yields error 1064, and others yield a short reply whose
// item 1 is "7".
class FakeTunnel : public TZMyTunnelConnection {
public:
  void SetClientCharsetName(const QByteArray &Name) override { charset = Name; }
  bool Connect(const QByteArray &Host, const QByteArray &Port, const QByteArray &,
               const QByteArray &, const QByteArray &) override {
    host = Host;
    port = Port;
    return true;
  }
  bool Execute(const QByteArray &Sql) override {
    last = Sql;
    return !Sql.startsWith("FAIL");
  }
  int ReplyItemCount() const override { return last.startsWith("SELECT") ? 5 : 2; }
  QByteArray ReplyItem(int Index) const override { return Index == 1 ? "7" : "x"; }
  // A new object per call, so each result starts at its first row; the fake keeps no pointer to
  // it.
  TZMyTunnelResult *CreateResult() override { return new FakeTunnelResult; }
  int LastErrorCode() const override { return last.startsWith("FAIL") ? 1064 : 0; }
  QByteArray LastError() const override { return last.startsWith("FAIL") ? "bad" : ""; }
  QByteArray ServerInfo() const override { return "10.11.0-MariaDB"; }
  QByteArray HostInfo() const override { return "tunnel"; }
  QByteArray ClientInfo() const override { return "tunnel"; }
  unsigned ProtoInfo() const override { return 10; }
  void SetSupportTransactions(bool Value) override { transactions = Value; }
  void CancelQuery() override {}

  QByteArray charset, host, port, last;
  bool transactions = false;
};

} // namespace

TEST(MySqlClientLibrary, TunnelSessionsNeedNoClientLibrary) {
  LibraryGuard guard;
  // The process installs its HTTP tunnel once: the tests after this one get
  // it back.
  struct TunnelFactoryGuard {
    // The factory set below captures a local variable by reference, so it must be replaced before
    // this test returns.
    ~TunnelFactoryGuard() {
      SetMySqlTunnelFactory(
          [](const QString &url) -> TZMyTunnelConnection * { return new TZMyHttpConnection(url); });
    }
  } tunnelGuard;
  UnloadMySqlClientLibrary();
  // With a name that cannot load, any attempt to bind the library would make the session fail.
  SetMySqlClientLibraryName("libnosuchclient.so.9");
  FakeTunnel *tunnel = nullptr;
  SetMySqlTunnelFactory([&](const QString &url) -> TZMyTunnelConnection * {
    EXPECT_EQ(url, "https://example.invalid/tunnel.php");
    // The test keeps this pointer only to inspect what was recorded and never deletes it.
    return tunnel = new FakeTunnel;
  });
  TDirMySqlConnect connect;
  connect.SetHttpProxy("https://example.invalid/tunnel.php");
  connect.SetHttpProxyEnable(true);
  connect.SetHttpTransactions(true);
  connect.SetClientCharset(myctUtf8mb4);
  connect.SetHostName("db.example");
  connect.Connect();
  TDirMySqlTransact session(&connect);
  session.Open();
  ASSERT_EQ(session.Status(), csOk) << session.Error().toStdString();
  ASSERT_TRUE(tunnel);
  EXPECT_EQ(tunnel->charset, "utf8mb4");
  EXPECT_EQ(tunnel->host, "db.example");
  // No port was set on the connection, so the default is passed on, as text.
  EXPECT_EQ(tunnel->port, "3306");
  EXPECT_TRUE(tunnel->transactions);
  // Parsed from "10.11.0-MariaDB": 10 * 10000 + 11 * 100 + 0.
  EXPECT_EQ(session.ServerVersion(), 101100);
  EXPECT_FALSE(MySqlClientLibraryLoaded());

  TDirMySqlQuery query(&connect, &session);
  query.SetSql("SELECT v FROM t");
  query.Open();
  ASSERT_EQ(query.Status(), qsTuplesOk);
  EXPECT_EQ(query.FieldName(0), "v");
  EXPECT_EQ(query.RecordCount(), 2);
  EXPECT_EQ(query.Field(0), "one");
  query.Next();
  EXPECT_EQ(query.Field(0), "two");
  query.Close();
  query.SetSql("UPDATE t SET v = 1");
  // The statement is no SELECT, so the fake reports two reply items and the affected row count is
  // read from item 1.
  EXPECT_EQ(query.Execute(), 7);
  query.SetSql("FAIL now");
  query.Execute();
  EXPECT_EQ(query.Status(), qsFail);
  EXPECT_EQ(query.Error(), "ERROR 1064: bad");
  // Shutdown and kill raise on a tunnel handle, while a ping simply succeeds.
  EXPECT_THROW(MySqlShutdown(session.Handle()), Exception);
  EXPECT_EQ(errorOf([&] { MySqlKill(session.Handle(), 1); }), "mysql_kill");
  EXPECT_EQ(MySqlPing(session.Handle()), 0);
  session.Close();
}

namespace {

// The one value of a statement on Handle, or "refused <errno>: <error>".
QByteArray valueOf(PMYSQL Handle, const char *Sql) {
  if (MySqlQuery(Handle, Sql) != 0)
    return "refused " + QByteArray::number(MySqlErrno(Handle)) + ": " + MySqlError(Handle);
  PMYSQL_RES r = MySqlStoreResult(Handle);
  if (!r)
    return "no result " + MySqlError(Handle);
  MYSQL_ROW row = MySqlFetchRow(r);
  // The row's memory belongs to the result, so the value is copied before the result is freed. A
  // missing row and an SQL NULL both read as "NULL".
  const QByteArray value = row && row[0] ? QByteArray(row[0]) : QByteArray("NULL");
  MySqlFreeResult(r);
  return value;
}

} // namespace

TEST(MySqlSessionLoan, OnlyTheBorrowerTalksOnALentSessionAndItsErrorsSaySo) {
  TESSALY_REQUIRE_MYSQL(server);
  MySqlTestSession s(server, QString());
  const PMYSQL h = s.Transact->MySqlHandle()->Handle();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(valueOf(h, "SELECT 1"), "1");

  QByteArray borrowed;
  std::atomic<bool> started{false}, release{false};
  std::unique_ptr<QThread> borrower(QThread::create([&] {
    started = true;
    while (!release)
      QThread::msleep(5);
    borrowed = valueOf(h, "SELECT 'borrower'");
  }));
  // The loan is made before the thread starts, so the borrower never runs while the session still
  // counts as this thread's.
  TMySqlSessionLoan loan(h, borrower.get());
  borrower->start();
  while (!started)
    QThread::msleep(5);

  EXPECT_TRUE(MySqlSessionLentElsewhere(h));
  // valueOf builds its text from MySqlErrno and MySqlError, so this also shows that both report
  // the refusal.
  const QByteArray busy = "refused 2014: " + MySqlSessionBusyText();
  EXPECT_EQ(valueOf(h, "SELECT 'main'"), busy);
  EXPECT_EQ(MySqlRealQuery(h, "SELECT 2", 8), MySqlSessionBusyCode);
  EXPECT_EQ(MySqlStoreResult(h), nullptr);
  EXPECT_EQ(MySqlKill(h, 1), MySqlSessionBusyCode);
  EXPECT_EQ(MySqlErrno(h), MySqlSessionBusyCode);
  // A lent session is alive; a ping does not touch it.
  EXPECT_EQ(MySqlPing(h), 0);
  // The direct layer reports the refusal as the session's error.
  TDirMySqlQuery *q = s.Query();
  q->SetSql("SELECT 'through the layer'");
  q->Open();
  EXPECT_NE(q->Status(), qsTuplesOk);
  EXPECT_TRUE(s.Transact->MySqlHandle()->GetError().contains("The connection is busy"))
      << s.Transact->MySqlHandle()->GetError().toStdString();

  // The borrower loops until this is set; waiting for it first would never return. The loan ends
  // only after its query is finished.
  release = true;
  borrower->wait();
  EXPECT_EQ(borrowed, "borrower");
  loan.End();
  EXPECT_FALSE(MySqlSessionLentElsewhere(h));
  EXPECT_EQ(valueOf(h, "SELECT 'main again'"), "main again");
  // The refusals above leave no error behind once the session is back.
  EXPECT_EQ(MySqlErrno(h), 0);
}

TEST(MySqlSessionLoan, AClosingSessionWaitsForItsBorrowerToGiveItBack) {
  TESSALY_REQUIRE_MYSQL(server);
  MySqlTestSession s(server, QString());
  const PMYSQL h = s.Transact->MySqlHandle()->Handle();
  ASSERT_NE(h, nullptr);
  QByteArray borrowed;
  std::atomic<bool> started{false}, givenBack{false};
  // The loan needs the thread's address and the thread's code needs the loan, so the pointer is
  // declared first and filled before the thread starts.
  std::unique_ptr<TMySqlSessionLoan> loan;
  std::unique_ptr<QThread> borrower(QThread::create([&] {
    started = true;
    // SLEEP returns 0, so the value is "7", and the session stays occupied for about 400 ms.
    borrowed = valueOf(h, "SELECT SLEEP(0.4) + 7");
    // Set before End, so a Disconnect that waited for the loan must find it true.
    givenBack = true;
    loan->End();
  }));
  loan = std::make_unique<TMySqlSessionLoan>(h, borrower.get());
  borrower->start();
  while (!started)
    QThread::msleep(5);
  QElapsedTimer t;
  t.start();
  s.Transact->Disconnect(); // closes the handle: only once the borrower is done
  EXPECT_TRUE(givenBack);
  // The timer starts a little after the borrower, so the bound is well below the 400 ms of the
  // query.
  EXPECT_GE(t.elapsed(), 200);
  // borrowed is not atomic; it may be read only once the thread has finished.
  borrower->wait();
  EXPECT_EQ(borrowed, "7");
  EXPECT_FALSE(s.Transact->Connected());
}
