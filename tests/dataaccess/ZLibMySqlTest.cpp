#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "tests/dataaccess/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <mariadb_version.h>

namespace {

// Puts the binding back to the real library when a test ends.
struct LibraryGuard {
  ~LibraryGuard() {
    UnloadMySqlClientLibrary();
    SetMySqlClientLibraryName(QString());
  }
};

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
  EXPECT_GE(MySqlGetClientVersion(), 30000u);
  EXPECT_LT(MySqlGetClientVersion(), 40000u);
}

TEST(MySqlClientLibrary, VersionRuleAcceptsConnectorAndRecentClients) {
  struct Case {
    unsigned long version;
    bool accepted;
  };
  for (const Case &c : {Case{30320, true}, Case{30000, true}, Case{50700, true}, Case{50733, true},
                        Case{80036, true}, Case{50651, false}, Case{20000, false},
                        Case{100512, false}, Case{0, false}})
    EXPECT_EQ(IsAcceptedMySqlClientVersion(c.version), c.accepted) << c.version;
}

TEST(MySqlClientLibrary, AcceptsAFakeLibraryOfAnAcceptedVersion) {
  LibraryGuard guard;
  UnloadMySqlClientLibrary();
  SetMySqlClientLibraryName(FAKE_CLIENT_ACCEPTED);
  PMYSQL handle = MySqlInit(QString());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(MySqlClientLibraryPath(), QFileInfo(FAKE_CLIENT_ACCEPTED).absoluteFilePath());
  EXPECT_EQ(MySqlGetClientVersion(), 30399u);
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

  SetMySqlClientLibraryName("libnosuchclient.so.9");
  EXPECT_EQ(errorOf([] { LoadMySqlClientLibrary(); }),
            "Cannot load dynamic library libnosuchclient.so.9");

  // The direct layer reports it as a failed session instead of raising.
  TDirMySqlConnect connect;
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
    field.name = name.data();
    field.name_length = 1;
    field.type = MYSQL_TYPE_VAR_STRING;
    values = {QByteArray("one"), QByteArray("two")};
  }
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
  void Seek(uint64_t Row) override { next = static_cast<int>(Row); }

  QByteArray name;
  MYSQL_FIELD field{};
  QList<QByteArray> values;
  int next = 0;
  char *cell = nullptr;
  unsigned long length = 0;
};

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
  UnloadMySqlClientLibrary();
  SetMySqlClientLibraryName("libnosuchclient.so.9");
  FakeTunnel *tunnel = nullptr;
  SetMySqlTunnelFactory([&](const QString &url) -> TZMyTunnelConnection * {
    EXPECT_EQ(url, "https://example.invalid/tunnel.php");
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
  EXPECT_EQ(tunnel->port, "3306");
  EXPECT_TRUE(tunnel->transactions);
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
  EXPECT_EQ(query.Execute(), 7);
  query.SetSql("FAIL now");
  query.Execute();
  EXPECT_EQ(query.Status(), qsFail);
  EXPECT_EQ(query.Error(), "ERROR 1064: bad");
  EXPECT_THROW(MySqlShutdown(session.Handle()), Exception);
  EXPECT_EQ(errorOf([&] { MySqlKill(session.Handle(), 1); }), "mysql_kill");
  EXPECT_EQ(MySqlPing(session.Handle()), 0);
  session.Close();
  SetMySqlTunnelFactory(nullptr);
}
