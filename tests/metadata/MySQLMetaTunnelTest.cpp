/*
 * Connects the MySQL model through an SSH forward or an HTTP tunnel script and checks both the
 * working session and what is left after a failure, a lost link or a disconnect. The fixture gives
 * the SSH engine a registry key and a known_hosts file of its own; a test then trusts the host
 * key, builds a registration, puts one tunnel on it and connects. Session count and passphrase
 * hook are shared by the whole process, so they are cleared after each test. The last test needs
 * no server and looks only at which tunnel settings are stored or copied.
 */
#include "metadata/MySQLMeta.h"

#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaProperty>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;
using tessaly::test::SshServer;

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// SSH engine settings whose known_hosts file trusts the sandbox sshd.
class TunnelFixture : public ::testing::Test {
protected:
  // Holds known_hosts and the generated key pair, and is deleted with its contents when the
  // fixture object goes.
  QTemporaryDir FDir;
  // gtest builds a new fixture object for each test, so the random part gives each test a key with
  // no settings from another.
  QString FKey = QStringLiteral("Software\\TessalyTest\\MetaSSH-") +
                 QUuid::createUuid().toString(QUuid::Id128);

  // The path has to be in the registry before SSHInitEngine is handed the key. The file itself
  // does not exist until Trust adds its first line.
  void SetUp() override {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(FKey, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), FDir.filePath(QStringLiteral("known_hosts")));
    SSHInitEngine(HKEY_CURRENT_USER, FKey);
  }
  // The hooks set in the tests capture local variables by reference, so an empty one has to
  // replace them before another test connects. Closing the sessions keeps the counts of the next
  // test at a known start.
  void TearDown() override {
    SshFreeSessions();
    SetSSHPassphraseHook({});
  }
  // Appends one known_hosts line of the form "[host]:port type key", taking the first two words of
  // the public key file and dropping its comment. The port is part of the entry, so a daemon on
  // another port needs a call of its own. A failed assertion here ends only this method, not the
  // test.
  void Trust(const SshServer &ssh, int port) {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile kh(FDir.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly | QIODevice::Append));
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(port) + " " + parts.value(0) +
             " " + parts.value(1) + "\n");
  }
  // Only fills in the settings; the caller adds a tunnel and connects. The name may be empty, as
  // in tests that need no particular database.
  static std::unique_ptr<TMyDatabase> Registration(const MySqlServer &server, const QString &name) {
    auto db = std::make_unique<TMyDatabase>();
    db->SetAlias(QStringLiteral("tunnelled"));
    db->SetName(name);
    // the MySQL server as the tunnel's far end sees it
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    return db;
  }
  // Port 0 stands for the sandbox daemon's own port; the reconnect test passes the port of its
  // private one.
  static void ThroughSsh(TMyDatabase &db, const SshServer &ssh, int port = 0) {
    db.SetSSHEnabled(true);
    db.SetSSHHost(ssh.Host);
    db.SetSSHPort(port ? port : ssh.Port);
    db.SetSSHLogin(ssh.User);
    db.SetSSHPassword(ssh.Password);
  }
};

// Returns the first column of the first row. The marker text keeps an empty result apart from a
// row holding an empty string.
QString Value(TMyDatabase &db, const QString &sql) {
  const TMyRows rows = db.ReadRows(sql);
  return rows.Count() ? rows.Rows.at(0).value(0) : QStringLiteral("<no row>");
}

TEST_F(TunnelFixture, ConnectsThroughAnSshForwardAndLoadsTheModel) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  Trust(ssh, ssh.Port);
  ScratchDatabase scratch(server);
  // Created over the direct scratch session, so finding the table through the model shows that the
  // tunnel leads to the same server.
  ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE through_ssh (a INT)"))), "");
  auto db = Registration(server, scratch.Name());
  ThroughSsh(*db, ssh);
  ASSERT_TRUE(db->Connect());
  EXPECT_GT(db->SSHListenPort(), 0);
  EXPECT_GT(db->ServerVersion(), 100000);
  db->Refresh();
  EXPECT_NE(db->Tables()->FindByName(QStringLiteral("through_ssh")), nullptr);
  // the session really runs through the forward: the server sees the SSH
  // server's side of it, which a direct session of ours would not be
  EXPECT_EQ(S(db->Connection()->Host()), "127.0.0.1");
  EXPECT_EQ(S(db->Connection()->Port()), S(QString::number(db->SSHListenPort())));
  db->Disconnect();
  // Disconnecting has to close the forward and the SSH session as well, not just the MySQL
  // connection.
  EXPECT_EQ(db->SSHListenPort(), 0);
  EXPECT_EQ(SshSessionCount(), 0);
}

TEST_F(TunnelFixture, AWrongSshPasswordFailsAndLeavesNothingOpen) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  // The host key is trusted first, so the refusal comes from the password and not from an unknown
  // host.
  Trust(ssh, ssh.Port);
  auto db = Registration(server, QString());
  ThroughSsh(*db, ssh);
  db->SetSSHPassword(QStringLiteral("not-the-password"));
  EXPECT_THROW(db->Connect(), ESSHException);
  EXPECT_FALSE(db->Active());
  // The failure comes after work on the tunnel has begun, so the half-open parts have to be taken
  // down before the exception reaches the caller.
  EXPECT_EQ(db->SSHListenPort(), 0);
  EXPECT_EQ(SshSessionCount(), 0);
}

TEST_F(TunnelFixture, AKeyThatNeedsAPassPhraseAsksThroughTheHook) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  Trust(ssh, ssh.Port);
  // a key of its own, with a pass phrase, that the sandbox sshd accepts
  const QString keyFile = FDir.filePath(QStringLiteral("id_meta"));
  const QString phrase = QStringLiteral("phrase-") + QUuid::createUuid().toString(QUuid::Id128);
  // Needs ssh-keygen on the path: execute() gives its exit code, or a negative value when it
  // cannot be started. The public half is written beside the key with .pub added, which is the
  // file authorized next.
  ASSERT_EQ(
      QProcess::execute(QStringLiteral("ssh-keygen"),
                        {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                         QStringLiteral("-N"), phrase, QStringLiteral("-f"), keyFile}),
      0);
  QString why;
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, keyFile + QStringLiteral(".pub"), why))
      << S(why);
  auto db = Registration(server, QString());
  ThroughSsh(*db, ssh);
  // With no password left, the login can succeed only by the key.
  db->SetSSHPassword(QString());
  db->SetSSHUseKeyFile(true);
  db->SetSSHKeyFile(keyFile);

  int asked = 0;
  SetSSHPassphraseHook([&](QObject *sender, QString &p) {
    ++asked;
    EXPECT_EQ(sender, db.get());
    return false; // the user cancels
  });
  // A hook that returns false ends the connect with EAbort, which callers can tell from a real SSH
  // error, and it is not asked a second time.
  EXPECT_THROW(db->Connect(), EAbort);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(db->Active());

  // The counter is not reset: it stands at 1 after the cancelled try, so one more question makes
  // 2.
  SetSSHPassphraseHook([&](QObject *, QString &p) {
    ++asked;
    p = phrase;
    return true;
  });
  ASSERT_TRUE(db->Connect());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT 6 * 7"))), "42");
  // the pass phrase is kept in memory for the next connection, never stored
  db->Disconnect();
  ASSERT_TRUE(db->Connect());
  EXPECT_EQ(asked, 2);
  TMyDatabase copy;
  copy.AssignRegistryProperties(db.get());
  EXPECT_TRUE(copy.SSHPassPhrase().isEmpty());
}

TEST_F(TunnelFixture, ReopensTheSshForwardWhenItWentDown) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  // A daemon of the test's own, since it is stopped midway and the shared sandbox one must go on
  // running.
  auto sshd = std::make_unique<tessaly::test::PrivateSshd>(ssh);
  ASSERT_TRUE(sshd->Running()) << sshd->Log().constData();
  const int port = sshd->Port();
  Trust(ssh, port);
  ScratchDatabase scratch(server);
  auto db = Registration(server, scratch.Name());
  ThroughSsh(*db, ssh, port);
  ASSERT_TRUE(db->Connect());
  db->Session().SetPingIdleMs(0);
  const int firstForward = db->SSHListenPort();
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT 1"))), "1");

  sshd->stop();
  // the server of the forward is gone: nothing to reopen yet
  EXPECT_THROW(db->SafeReconnect(), Exception);
  // With the far end down, the ping reports a database error while the other calls may throw other
  // kinds. The database still counts as active afterwards, which is what lets a later statement
  // bring it back.
  EXPECT_THROW(db->PingServer(), EZDatabaseError);
  EXPECT_THROW(Value(*db, QStringLiteral("SELECT 1")), Exception);
  EXPECT_TRUE(db->Active());

  // Started again on the same port, because both the registration and the known_hosts line name
  // that port.
  sshd = std::make_unique<tessaly::test::PrivateSshd>(ssh, port);
  ASSERT_TRUE(sshd->Running()) << sshd->Log().constData();
  // the next statement reopens forward and session by itself
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT 2"))), "2");
  EXPECT_GT(db->SSHListenPort(), 0);
  EXPECT_GE(db->Session().ReconnectCount(), 1);
  // on the port of the old forward, which sessions copied from this one still use
  EXPECT_EQ(db->SSHListenPort(), firstForward);
}

TEST_F(TunnelFixture, ConnectsThroughTheHttpTunnelScript) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE through_http (a INT, b VARCHAR(10))"))),
            "");
  auto db = Registration(server, scratch.Name());
  db->SetHttpProxyEnable(true);
  db->SetHttpProxy(url);
  // Switching the proxy on is what selects the HTTP tunnel; setting the address alone does not.
  EXPECT_EQ(db->DBConnectionType(), dbctHTTP);
  ASSERT_TRUE(db->Connect());
  EXPECT_GT(db->ServerVersion(), 100000);
  // A transaction cannot outlive the request it began in, so none may be offered on this kind of
  // connection.
  EXPECT_FALSE(db->IsTransactSupported());
  db->PingServer(); // nothing to ping: every request is a session of its own
  // The semicolon in 'a;b' lies inside a string, so splitting the batch there would break the
  // first statement. The expected "a;b,c" shows that both rows arrived whole.
  db->ExecBatch(QStringLiteral("INSERT INTO through_http VALUES (1, 'a;b');\n"
                               "INSERT INTO through_http VALUES (2, 'c');"));
  // Matches no row, as a is only 1 or 2, so the next query still sees both.
  EXPECT_EQ(S(scratch.Exec(QStringLiteral("DELETE FROM through_http WHERE a = 99"))), "");
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT GROUP_CONCAT(b ORDER BY a) FROM through_http"))),
            "a;b,c");
  db->Refresh();
  TMyTable *t = db->Tables()->FindByName(QStringLiteral("through_http"));
  ASSERT_NE(t, nullptr);
  t->Refresh();
  EXPECT_EQ(t->Fields()->Count(), 2);
  db->Disconnect();

  // The proxy is still switched on but has no address, and connecting must fail and not fall back
  // to a direct session.
  db->SetHttpProxy(QString());
  EXPECT_THROW(db->Connect(), EMetaError);
  EXPECT_FALSE(db->Active());
}

TEST_F(TunnelFixture, AHostOfATunnelledRegistrationGoesThroughTheSameTunnel) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  Trust(ssh, ssh.Port);
  ScratchDatabase scratch(server);
  for (TDBConnectionType type : {dbctSSH, dbctHTTP}) {
    SCOPED_TRACE(int(type));
    auto db = Registration(server, scratch.Name());
    if (type == dbctSSH) {
      ThroughSsh(*db, ssh);
    } else {
      db->SetHttpProxyEnable(true);
      db->SetHttpProxy(url);
    }
    TMyHost host;
    // Hands the registration's tunnel settings to the host object, which then opens a connection
    // of its own; the database itself is never connected here.
    db->PrepareHostInfo(&host);
    EXPECT_EQ(host.DBConnectionType(), type);
    ASSERT_TRUE(host.Connect());
    TStringList names;
    host.GetDatabaseNames(&names, {});
    // IndexOf gives -1 for a missing name, so 0 or more means that the scratch database was
    // listed.
    EXPECT_GE(names.IndexOf(scratch.Name()), 0);
    if (type == dbctSSH) {
      EXPECT_GT(host.SSHListenPort(), 0);
    }
    host.Disconnect();
    EXPECT_EQ(host.SSHListenPort(), 0);
  }
  EXPECT_EQ(SshSessionCount(), 0);
}

TEST_F(TunnelFixture, TheTunnelIsKeptWithTheRegistrationButItsPasswordOnlyEnciphered) {
  TMyDatabase db;
  db.SetSSHEnabled(true);
  db.SetSSHHost(QStringLiteral("gate.example"));
  db.SetSSHPort(2222);
  db.SetSSHLogin(QStringLiteral("me"));
  db.SetSSHPassword(QStringLiteral("s3cret"));
  db.SetSSHPassPhrase(QStringLiteral("phrase"));
  db.SetHttpProxy(QStringLiteral("https://web.example/vantixproxy.php"));
  QStringList names;
  const QMetaObject *mo = db.metaObject();
  // Starts at index 0 and so includes inherited properties. The plain password and the pass phrase
  // must not be properties at all, while EncryptedSSHPassword is.
  for (int i = 0; i < mo->propertyCount(); ++i)
    names << QString::fromLatin1(mo->property(i).name());
  for (const char *stored : {"SSHHost", "SSHPort", "SSHLogin", "EncryptedSSHPassword", "SSHKeyFile",
                             "SSHUseKeyFile", "HttpProxy"})
    EXPECT_TRUE(names.contains(QLatin1String(stored))) << stored;
  EXPECT_FALSE(names.contains(QLatin1String("SSHPassword")));
  EXPECT_FALSE(names.contains(QLatin1String("SSHPassPhrase")));
  EXPECT_FALSE(db.EncryptedSSHPassword().contains(QLatin1String("s3cret")));

  TMyDatabase copy;
  // The password reaches the copy in usable form, although its property text must not contain the
  // plain one.
  copy.AssignRegistryProperties(&db);
  EXPECT_EQ(S(copy.SSHHost()), "gate.example");
  EXPECT_EQ(copy.SSHPort(), 2222);
  EXPECT_EQ(S(copy.SSHPassword()), "s3cret");
  // The source holds an HTTP address as well, but the kind of connection follows the switch that
  // is on, not the addresses filled in.
  EXPECT_EQ(copy.DBConnectionType(), dbctSSH);
  EXPECT_EQ(S(copy.HttpProxy()), "https://web.example/vantixproxy.php");
  // a working copy (a worker thread's) has the pass phrase too
  TMyDatabase work;
  work.AssignProperties(&db);
  EXPECT_EQ(S(work.SSHPassPhrase()), "phrase");
  EXPECT_EQ(work.SSHListenPort(), 0);
  // Switching SSH off falls back to a direct connection, even though the HTTP address is still
  // set.
  db.SetSSHEnabled(false);
  EXPECT_EQ(db.DBConnectionType(), dbctDirect);
  db.SetHttpProxyEnable(true);
  db.SetSSHEnabled(false); // leaves another tunnel alone
  EXPECT_EQ(db.DBConnectionType(), dbctHTTP);
}

} // namespace
