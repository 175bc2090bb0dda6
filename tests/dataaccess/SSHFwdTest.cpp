/*
 * Drives the SSH forwarding functions against a live sandbox sshd and database server and checks
 * ports, session counts and error texts. The fixture writes the path of a temporary known_hosts
 * file under a registry key of its own and points the engine at that key before a test body runs.
 * A typical test trusts the host key, opens a tunnel, queries through the local port it was given
 * and closes it. Sessions and the translation hook outlive a test's local variables, so TearDown
 * clears both.
 */
#include "dataaccess/direct/SSHFwd.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "platform/registry/Registry.h"
#include "tests/dataaccess/SshTunnelValues.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>
#include <mysql.h>

namespace {

// A tunnel that is on, to the default SSH port.
class Tunnel : public SshTunnelValues {
public:
  Tunnel() {
    Port = 22;
    Enabled = true;
  }
};

// Engine settings naming a known_hosts file that trusts the sandbox sshd.
class SSHFwdTest : public ::testing::Test {
protected:
  QTemporaryDir FDir;
  // A random name for each fixture object keeps the engine settings of one test apart from those
  // of another.
  QString FKey =
      QStringLiteral("Software\\TessalyTest\\SSH-") + QUuid::createUuid().toString(QUuid::Id128);

  void SetUp() override {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(FKey, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), FDir.filePath(QStringLiteral("known_hosts")));
    SSHInitEngine(HKEY_CURRENT_USER, FKey);
  }
  void TearDown() override {
    SshFreeSessions();
    SetTranslateResStringHook(nullptr);
  }
  // Appends a known_hosts line of the form "[host]:port type key", built from the first two fields
  // of the server's public key file. It has to run before the open, which otherwise refuses the
  // host key as unknown.
  void trust(const tessaly::test::SshServer &ssh, int port) {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile kh(FDir.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly | QIODevice::Append));
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(port) + " " + parts.value(0) +
             " " + parts.value(1) + "\n");
  }
  // Port 0 means the sandbox sshd's own port; another value leads to a private sshd while the
  // login and password stay the same.
  static Tunnel tunnelTo(const tessaly::test::SshServer &ssh, int port = 0) {
    Tunnel t;
    t.Host = ssh.Host;
    t.Port = port ? port : ssh.Port;
    t.Login = ssh.User;
    t.Password = ssh.Password;
    return t;
  }
};

// Returns the first column of the answer, or the client's error text when the connection or the
// query fails, so a caller can test for "42" in both directions.
QString queryThrough(const tessaly::test::MySqlServer &db, int port) {
  MYSQL *c = mysql_init(nullptr);
  QString out;
  // The numeric address matters: on Unix the client library takes "localhost" to mean a socket
  // file and would ignore the forwarded port.
  if (mysql_real_connect(c, "127.0.0.1", db.User.toUtf8(), db.Password.toUtf8(), nullptr,
                         static_cast<unsigned>(port), nullptr, 0) &&
      mysql_query(c, "SELECT 40 + 2") == 0) {
    MYSQL_RES *r = mysql_store_result(c);
    MYSQL_ROW row = mysql_fetch_row(r);
    out = QString::fromLatin1(row ? row[0] : "no row");
    mysql_free_result(r);
  } else {
    out = QString::fromUtf8(mysql_error(c));
  }
  mysql_close(c);
  return out;
}

// Replaces a message with its bracketed identifier, so a test can check which text was asked for
// whatever its wording.
void hook(const QString &ident, const QString &, QString &result) {
  result = QLatin1Char('[') + ident + QLatin1Char(']');
}

TEST_F(SSHFwdTest, NeedsTheEngineSettings) {
  // Overrides the settings made in SetUp, so the calls below meet an engine that counts as not
  // initialized.
  SSHInitEngine(0, QString());
  Tunnel t;
  t.Host = QStringLiteral("127.0.0.1");
  try {
    SshTunnelOpen(&t, QStringLiteral("127.0.0.1"), QStringLiteral("3306"));
    ADD_FAILURE() << "no exception";
  } catch (const ESSHException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("You should initialize the SSH Engine to use the SSH "
                                          "tunneling.\r\nUse SSHFwd.SSHInitEngine function for "
                                          "this purpose."));
  }
  // Set only after the first half, which checks the untranslated wording; from here on messages
  // are identifiers.
  SetTranslateResStringHook(hook);
  try {
    SshCheckTunnelKey(&t);
    ADD_FAILURE() << "no exception";
  } catch (const ESSHException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("[sSSHNotInitialized]"));
  }
}

TEST_F(SSHFwdTest, SharesAForwardOnlyWithTheSameCredentials) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  trust(ssh, ssh.Port);
  const QString remotePort = QString::number(db.Port);
  Tunnel a = tunnelTo(ssh), b = tunnelTo(ssh);
  SshTunnelOpen(&a, QStringLiteral("127.0.0.1"), remotePort);
  SshTunnelOpen(&b, QStringLiteral("127.0.0.1"), remotePort);
  ASSERT_GT(a.ListenPort, 0);
  // Host, login, password and target are the same, so the second open gets the first one's port
  // and adds no session.
  EXPECT_EQ(b.ListenPort, a.ListenPort);
  EXPECT_EQ(SshSessionCount(), 1);

  // Someone with another password does not ride on that login.
  Tunnel intruder = tunnelTo(ssh);
  intruder.Password = QStringLiteral("guessed");
  EXPECT_THROW(SshTunnelOpen(&intruder, QStringLiteral("127.0.0.1"), remotePort), ESSHException);
  EXPECT_EQ(intruder.ListenPort, 0); // a failed open leaves it unchanged
  EXPECT_EQ(SshSessionCount(), 1);

  SshTunnelClose(&a);
  EXPECT_EQ(a.ListenPort, 0);
  EXPECT_TRUE(SshTunnelIsAlive(b.ListenPort));
  EXPECT_EQ(queryThrough(db, b.ListenPort), QStringLiteral("42"));
  // Closing sets ListenPort to 0, so the number is kept for the two checks after the close.
  const int port = b.ListenPort;
  SshTunnelClose(&b);
  EXPECT_EQ(SshSessionCount(), 0);
  EXPECT_FALSE(SshTunnelIsAlive(port));
  EXPECT_NE(queryThrough(db, port), QStringLiteral("42"));
}

TEST_F(SSHFwdTest, OpensOnceTheUserAcceptedTheHostKey) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Tunnel t = tunnelTo(ssh); // known_hosts is empty
  QString shown;
  try {
    SshTunnelOpen(&t, QStringLiteral("127.0.0.1"), QString::number(db.Port));
    ADD_FAILURE() << "an unknown host key was accepted";
  } catch (const ESSHException &e) {
    shown = e.Message();
  }
  // The refused open leaves a pending fingerprint that can be asked for with the same tunnel
  // description. Accepting takes that fingerprint back, and the next open succeeds although
  // trust() was never called here.
  const QString fingerprint = SshTunnelPendingHostKey(&t);
  ASSERT_TRUE(fingerprint.startsWith(QLatin1String("SHA256:")));
  EXPECT_TRUE(shown.contains(fingerprint)) << shown.toStdString();
  EXPECT_EQ(SshSessionCount(), 0);
  ASSERT_TRUE(SshAcceptTunnelHostKey(&t, fingerprint));
  SshTunnelOpen(&t, QStringLiteral("127.0.0.1"), QString::number(db.Port));
  EXPECT_EQ(queryThrough(db, t.ListenPort), QStringLiteral("42"));
  SshTunnelClose(&t);
}

TEST_F(SSHFwdTest, KeyLoginGetsItsOwnForward) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  trust(ssh, ssh.Port);
  const QString key = FDir.filePath(QStringLiteral("id"));
  QProcess keygen;
  keygen.start(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", key});
  keygen.waitForFinished();
  QString why;
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, key + ".pub", why));
  Tunnel byPassword = tunnelTo(ssh), byKey = tunnelTo(ssh);
  byKey.UseKeyFile = true;
  byKey.KeyFile = key;
  // Without a password, this login can succeed by the key file alone.
  byKey.Password.clear();
  SshTunnelOpen(&byPassword, QStringLiteral("127.0.0.1"), QString::number(db.Port));
  SshTunnelOpen(&byKey, QStringLiteral("127.0.0.1"), QString::number(db.Port));
  EXPECT_NE(byKey.ListenPort, byPassword.ListenPort);
  // Host, user and target agree, but the credentials differ, so the two tunnels get a session and
  // a port each.
  EXPECT_EQ(SshSessionCount(), 2);
  EXPECT_EQ(queryThrough(db, byKey.ListenPort), QStringLiteral("42"));
  EXPECT_EQ(SshCheckTunnelKey(&byKey), 0); // open: nothing to check
  SshTunnelClose(&byKey);
  SshTunnelClose(&byPassword);
}

TEST_F(SSHFwdTest, ReopensADeadForwardOnItsOldPort) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  tessaly::test::PrivateSshd first(ssh);
  ASSERT_TRUE(first.Running()) << first.Log().constData();
  trust(ssh, first.Port());
  Tunnel a = tunnelTo(ssh, first.Port());
  SshTunnelOpen(&a, QStringLiteral("127.0.0.1"), QString::number(db.Port));
  const int oldPort = a.ListenPort;
  EXPECT_TRUE(SshTunnelIsAlive(oldPort));
  first.stop();
  // The loss of the connection may be noticed with some delay. This polls up to 200 times with 50
  // ms between, 10 seconds at most, and stops as soon as the forward is reported dead.
  for (int i = 0; i < 200 && SshTunnelIsAlive(oldPort); ++i)
    QThread::msleep(50);
  EXPECT_FALSE(SshTunnelIsAlive(oldPort));

  // Takes the port of the first one, so the known_hosts line still applies and b describes the
  // same tunnel as a.
  tessaly::test::PrivateSshd second(ssh, first.Port());
  ASSERT_TRUE(second.Running()) << second.Log().constData();
  Tunnel b = tunnelTo(ssh, first.Port());
  SshTunnelOpen(&b, QStringLiteral("127.0.0.1"), QString::number(db.Port));
  // where sessions still pointed at the old one find it
  EXPECT_EQ(b.ListenPort, oldPort);
  EXPECT_EQ(SshSessionCount(), 1); // the dead one is gone
  EXPECT_EQ(queryThrough(db, b.ListenPort), QStringLiteral("42"));
  SshTunnelClose(&a); // a user of the old forward lets go: the new one stays for b
  EXPECT_TRUE(SshTunnelIsAlive(b.ListenPort));
  SshTunnelClose(&b);
  EXPECT_EQ(SshSessionCount(), 0);
}

TEST_F(SSHFwdTest, ReleasingAnUnknownPortDoesNothing) {
  SshSessionRelease(1);
  EXPECT_EQ(SshSessionCount(), 0);
  EXPECT_FALSE(SshTunnelIsAlive(1));
}

TEST_F(SSHFwdTest, RejectsUnknownServiceNames) {
  Tunnel t;
  t.Host = QStringLiteral("127.0.0.1");
  try {
    SshTunnelOpen(&t, QStringLiteral("127.0.0.1"), QStringLiteral("no-such-service-x"));
    ADD_FAILURE() << "no exception";
  } catch (const ESSHException &e) {
    EXPECT_TRUE(e.Message().startsWith(QLatin1String("Invalid service name: no-such-service-x\r"
                                                     "Error: ")))
        << e.Message().toStdString();
  }
}

TEST_F(SSHFwdTest, ChecksTheKeyOfAClosedTunnel) {
  Tunnel t;
  t.KeyFile = QStringLiteral(TESSALY_SOURCE_DIR "/tests/platform/data/rsa-v2-pass.ppk");
  EXPECT_EQ(SshCheckTunnelKey(&t), 1);
  t.KeyFile = QStringLiteral(TESSALY_SOURCE_DIR "/tests/platform/data/ed25519-v3.ppk");
  EXPECT_EQ(SshCheckTunnelKey(&t), 0);
  t.KeyFile = FDir.filePath(QStringLiteral("missing"));
  SetTranslateResStringHook(hook);
  try {
    SshCheckTunnelKey(&t);
    ADD_FAILURE() << "no exception";
  } catch (const ESSHException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("[sSSHPrivateKeyNotValid]"));
  }
}

} // namespace
