/*
 * Checks the SSH port forward end to end: a test logs in to a sandbox sshd, gets a local port, and
 * runs MySQL statements through it to the sandbox database. Engine gives a test its own registry
 * key and known_hosts path, open() connects with those settings into a Fwd, and queryThrough()
 * proves that the tunnel carries data. Host keys are checked against known_hosts, so a test that
 * expects a login must first call trust() or accept the pending key. The cases cover password, key
 * file and agent logins, unknown and changed host keys, stalled clients, large values and a server
 * that stops.
 */
#include "platform/registry/Registry.h"
#include "platform/ssh/SshForward.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>
#include <mysql.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Used both for a key generated here and for the fixture files with "pass" in their names, so
// changing it means making those fixtures again.
const QByteArray kPass = "tessaly pass";

QString fixture(const char *name) {
  return QStringLiteral(TESSALY_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Engine settings of one test: its own registry key naming its own known_hosts.
struct Engine {
  // Must stay declared before KnownHosts, whose initializer calls Dir.filePath(); members are
  // initialized in declaration order. The directory and the known_hosts file in it are removed
  // with the Engine.
  QTemporaryDir Dir;
  // The random UUID keeps tests and parallel runs from reading each other's settings.
  QString Key =
      QStringLiteral("Software\\TessalyTest\\SSH-") + QUuid::createUuid().toString(QUuid::Id128);
  QString KnownHosts = Dir.filePath(QStringLiteral("known_hosts"));
  // Stores just the path. The file itself is not created here, so a fresh Engine knows no host.
  Engine() {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(Key, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), KnownHosts);
  }
  // Trusts the sandbox sshd's host key.
  void trust(const tessaly::test::SshServer &ssh, int port = 0) {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    // A .pub file holds "type base64 comment"; the first two fields are what a known_hosts line
    // needs after the host.
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile kh(KnownHosts);
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly | QIODevice::Append));
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(port ? port : ssh.Port) + " " +
             parts.value(0) + " " + parts.value(1) + "\n");
  }
};

// Runs ssh-keygen to write a private key at the returned path and its public half at that path
// plus ".pub". An empty pass leaves the private key unencrypted.
QString keygen(const QTemporaryDir &dir, const QString &name, const QStringList &extra,
               const QByteArray &pass = QByteArray()) {
  const QString file = dir.filePath(name);
  QProcess p;
  p.start(QStringLiteral("ssh-keygen"),
          QStringList{"-q", "-N", QString::fromLatin1(pass), "-C", name, "-f", file} + extra);
  p.waitForFinished(60000);
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros work only in functions that
  // return void.
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  return file;
}

// Makes the engine's known_hosts hold another key for the sandbox sshd,
// then the lines given; returns that key's text (empty on failure).
QByteArray knowAnotherKey(const Engine &e, const tessaly::test::SshServer &ssh,
                          const QByteArray &moreLines = QByteArray()) {
  const QString other = keygen(e.Dir, "otherhost", {"-t", "ed25519"});
  QFile pub(other + ".pub");
  QFile kh(e.KnownHosts);
  // WriteOnly truncates, so lines written earlier, by trust() for instance, are lost.
  if (!pub.open(QIODevice::ReadOnly) || !kh.open(QIODevice::WriteOnly))
    return {};
  const QList<QByteArray> parts = pub.readAll().split(' ');
  // moreLines is written as given, with no newline added, so a caller can leave its last line open
  // and finish it later.
  kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + parts.value(0) +
           " " + parts.value(1) + "\n" + moreLines);
  return parts.value(1);
}

// Runs SELECT 1 + 1 through the local port; the answer or the error text.
QString queryThrough(const tessaly::test::MySqlServer &db, int port) {
  MYSQL *c = mysql_init(nullptr);
  QString out;
  // The numeric address matters: on Unix the client library takes "localhost" to mean the Unix
  // socket, which would bypass the forwarded port.
  if (mysql_real_connect(c, "127.0.0.1", db.User.toUtf8(), db.Password.toUtf8(), nullptr,
                         static_cast<unsigned>(port), nullptr, 0) &&
      mysql_query(c, "SELECT 1 + 1") == 0) {
    MYSQL_RES *r = mysql_store_result(c);
    MYSQL_ROW row = mysql_fetch_row(r);
    out = QString::fromLatin1(row ? row[0] : "no row");
    mysql_free_result(r);
  } else {
    // The text has to be copied before mysql_close(), which frees the handle that holds it.
    out = QString::fromUtf8(mysql_error(c));
  }
  mysql_close(c);
  return out;
}

// Owns one forward and disconnects it at the end of the scope. SshDisconnect() sets Session to
// null, so a test may disconnect by hand without a second disconnect in the destructor.
struct Fwd {
  void *Session = nullptr;
  int Port = 0;
  ~Fwd() {
    if (Session)
      SshDisconnect(Session);
  }
};

QByteArray open(Fwd &f, const tessaly::test::SshServer &ssh, const tessaly::test::MySqlServer &db,
                const Engine &e, const QByteArray &password, const QByteArray &keyFile = {},
                const QByteArray &pass = {}, int sshPort = 0) {
  return SshForwardConnect(f.Session, ssh.Host.toUtf8(), sshPort ? sshPort : ssh.Port, f.Port,
                           "127.0.0.1", db.Port, ssh.User.toUtf8(), password, keyFile, pass,
                           HKEY_CURRENT_USER, e.Key);
}

// The address a local TCP port listens on, from /proc/net/tcp ("" when not listening).
QString listenAddress(int port) {
  QFile f(QStringLiteral("/proc/net/tcp"));
  // "?" keeps an unreadable table apart from the empty result, which would otherwise pass for a
  // closed port.
  if (!f.open(QIODevice::ReadOnly))
    return QStringLiteral("?");
  // The table writes ports as four upper-case hex digits: 3306 becomes ":0CEA" and 80 becomes
  // ":0050". The leading colon ties the match to the whole port field.
  const QByteArray wanted = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  for (const QByteArray &line : f.readAll().split('\n')) {
    const QList<QByteArray> cols = line.simplified().split(' ');
    // After simplified(), column 1 is the local address and port and column 3 the socket state,
    // where 0A is LISTEN. Checking the state skips established connections that use the same local
    // port.
    if (cols.size() > 3 && cols[1].endsWith(wanted) && cols[3] == "0A")
      return QString::fromLatin1(cols[1].left(8));
  }
  return {};
}

TEST(SshForward, ForwardsToTheDatabaseWithAPassword) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Engine e;
  e.trust(ssh);
  Fwd f;
  ASSERT_EQ(open(f, ssh, db, e, ssh.Password.toUtf8()), QByteArray());
  ASSERT_GT(f.Port, 0);
  EXPECT_TRUE(SshIsAlive(f.Session));
  EXPECT_EQ(listenAddress(f.Port), QStringLiteral("0100007F")); // 127.0.0.1 only
  EXPECT_EQ(queryThrough(db, f.Port), QStringLiteral("2"));
  EXPECT_EQ(queryThrough(db, f.Port), QStringLiteral("2")); // a second connection, too
  SshDisconnect(f.Session);
  EXPECT_EQ(f.Session, nullptr);
  EXPECT_EQ(listenAddress(f.Port), QString());
}

TEST(SshForward, CarriesLargeBinaryValuesBothWays) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Engine e;
  e.trust(ssh);
  Fwd f;
  ASSERT_EQ(open(f, ssh, db, e, ssh.Password.toUtf8()), QByteArray());
  MYSQL *c = mysql_init(nullptr);
  ASSERT_TRUE(mysql_real_connect(c, "127.0.0.1", db.User.toUtf8(), db.Password.toUtf8(), nullptr,
                                 static_cast<unsigned>(f.Port), nullptr, 0))
      << mysql_error(c);
  // Up: a 3 MB statement; down: an 8 MB value.
  QByteArray sql =
      "SELECT LENGTH('" + QByteArray(3 << 20, 'u') + "'), REPEAT(UNHEX('00FF7F800A'), 1600000)";
  // The length is passed explicitly. The statement asks for two values: the length of 3 << 20 =
  // 3145728 letters sent up, and 5 bytes repeated 1600000 times, 8000000 bytes, sent down.
  ASSERT_EQ(mysql_real_query(c, sql.constData(), static_cast<unsigned long>(sql.size())), 0)
      << mysql_error(c);
  MYSQL_RES *r = mysql_store_result(c);
  ASSERT_NE(r, nullptr);
  MYSQL_ROW row = mysql_fetch_row(r);
  // The second value contains zero bytes, so its size must come from here and not from a string
  // function.
  unsigned long *len = mysql_fetch_lengths(r);
  EXPECT_STREQ(row[0], "3145728");
  ASSERT_EQ(len[1], 8000000u);
  const QByteArray value(row[1], static_cast<qsizetype>(len[1]));
  // The size 5 is needed because the literal starts with a NUL byte; without it the array would be
  // empty.
  EXPECT_EQ(value, QByteArray("\x00\xff\x7f\x80\x0a", 5).repeated(1600000));
  mysql_free_result(r);
  mysql_close(c);
}

TEST(SshForward, AClientThatReadsNothingHoldsUpNoOtherConnection) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Engine e;
  e.trust(ssh);
  Fwd f;
  ASSERT_EQ(open(f, ssh, db, e, ssh.Password.toUtf8()), QByteArray());
  auto connect = [&] {
    MYSQL *c = mysql_init(nullptr);
    // A forward that stalls fails the test rather than holding it.
    const unsigned limit = 60;
    // Options take effect only when set before mysql_real_connect().
    mysql_options(c, MYSQL_OPT_CONNECT_TIMEOUT, &limit);
    mysql_options(c, MYSQL_OPT_READ_TIMEOUT, &limit);
    mysql_options(c, MYSQL_OPT_WRITE_TIMEOUT, &limit);
    EXPECT_TRUE(mysql_real_connect(c, "127.0.0.1", db.User.toUtf8(), db.Password.toUtf8(), nullptr,
                                   static_cast<unsigned>(f.Port), nullptr, 0))
        << mysql_error(c);
    return c;
  };
  // A stream of 24 MB whose rows nobody fetches: the server's data waits in
  // the forward while the client is busy elsewhere.
  MYSQL *streaming = connect();
  // The sequence table yields 1 to 24, one row of 1 << 20 bytes for each number. It is qualified
  // with mysql. because the connection selects no default database.
  const QByteArray big = "SELECT seq, REPEAT(CHAR(65 + seq % 26), 1 << 20) FROM mysql.seq_1_to_24";
  ASSERT_EQ(mysql_real_query(streaming, big.constData(), static_cast<unsigned long>(big.size())), 0)
      << mysql_error(streaming);
  // mysql_use_result() leaves the rows unread on the connection; mysql_store_result() would fetch
  // them all and nothing would be held up.
  MYSQL_RES *stream = mysql_use_result(streaming);
  ASSERT_NE(stream, nullptr);
  // Gives the server's data time to pile up in the forward before the other connections start.
  QThread::msleep(500);

  for (int i = 0; i < 2; ++i) {
    MYSQL *other = connect();
    ASSERT_EQ(mysql_query(other, "SELECT 1 + 1"), 0) << mysql_error(other);
    MYSQL_RES *r = mysql_store_result(other);
    MYSQL_ROW row = mysql_fetch_row(r);
    EXPECT_STREQ(row ? row[0] : "no row", "2");
    mysql_free_result(r);
    mysql_close(other);
  }

  // The stream then arrives whole.
  int rows = 0;
  while (MYSQL_ROW row = mysql_fetch_row(stream)) {
    const unsigned long *len = mysql_fetch_lengths(stream);
    ++rows;
    // Rows arrive in sequence order, so the counter equals seq and also gives the expected letter:
    // row 1 is filled with 'B' (65 + 1), row 24 with 'Y'.
    EXPECT_EQ(QByteArray(row[0]).toInt(), rows);
    ASSERT_EQ(len[1], 1u << 20);
    EXPECT_EQ(QByteArray(row[1], 1 << 20), QByteArray(1 << 20, char('A' + rows % 26)));
  }
  // The loop also ends when a fetch fails, so the count is what tells a whole stream from a broken
  // one.
  EXPECT_EQ(rows, 24) << mysql_error(streaming);
  mysql_free_result(stream);
  mysql_close(streaming);
}

TEST(SshForward, RefusesAWrongPassword) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Engine e;
  e.trust(ssh);
  Fwd f;
  const QByteArray why = open(f, ssh, db, e, "not-the-password");
  EXPECT_FALSE(why.isEmpty());
  // The error text may be shown to a user, so it must not repeat the password.
  EXPECT_FALSE(why.contains("not-the-password"));
  EXPECT_EQ(f.Session, nullptr);
}

TEST(SshForward, LogsInWithEveryKeyForm) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  QTemporaryDir dir;
  const QString ed = keygen(dir, "ed", {"-t", "ed25519"});
  const QString edPass = keygen(dir, "edp", {"-t", "ed25519"}, kPass);
  const QString pem = keygen(dir, "pem", {"-t", "rsa", "-b", "2048", "-m", "PEM"});
  const QString ecdsa = keygen(dir, "ec", {"-t", "ecdsa", "-b", "256"});
  QString why;
  // The public halves have to be authorized before the logins below. The two fixture .pub files
  // serve the six fixture private keys, which hold the same keys in different formats.
  for (const QString &pub : {ed + ".pub", edPass + ".pub", pem + ".pub", ecdsa + ".pub",
                             fixture("rsa.pub"), fixture("ed25519.pub")})
    ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, pub, why)) << why.toStdString();
  Engine e;
  e.trust(ssh);
  const std::pair<QString, QByteArray> keys[] = {
      {ed, {}},
      {edPass, kPass},
      {pem, {}},
      {ecdsa, {}},
      {fixture("rsa-v2.ppk"), {}},
      {fixture("rsa-v2-pass.ppk"), kPass},
      {fixture("ed25519-v3.ppk"), {}},
      {fixture("ed25519-v3-pass.ppk"), kPass},
      {fixture("rsa-sshcom.key"), {}},
      {fixture("rsa-sshcom-pass.key"), kPass},
  };
  for (const auto &[key, pass] : keys) {
    Fwd f;
    // The password is empty, so a login here can only come from the key file.
    ASSERT_EQ(open(f, ssh, db, e, QByteArray(), QFile::encodeName(key), pass), QByteArray())
        << key.toStdString();
    EXPECT_EQ(queryThrough(db, f.Port), QStringLiteral("2")) << key.toStdString();
  }
  // A key the server does not know is refused.
  const QString stranger = keygen(dir, "stranger", {"-t", "ed25519"});
  Fwd f;
  EXPECT_EQ(open(f, ssh, db, e, QByteArray(), QFile::encodeName(stranger)),
            QByteArray("The SSH server did not accept the private key"));
}

TEST(SshForward, UsesTheAgentsKeysWithoutKeyFileOrPassword) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  QTemporaryDir dir;
  const QString key = keygen(dir, "agentkey", {"-t", "ed25519"});
  QString why;
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, key + ".pub", why));
  const QString sock = dir.filePath(QStringLiteral("agent.sock"));
  QProcess agent;
  // -D keeps the agent in the foreground as this QProcess's own child, so that kill() below
  // reaches it.
  agent.start(QStringLiteral("ssh-agent"), {"-D", "-a", sock});
  ASSERT_TRUE(agent.waitForStarted());
  // A started process may not have made its socket yet; this waits up to 100 * 50 ms, or 5
  // seconds.
  for (int i = 0; i < 100 && !QFile::exists(sock); ++i)
    QThread::msleep(50);
  QProcess add;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SSH_AUTH_SOCK"), sock);
  add.setProcessEnvironment(env);
  add.start(QStringLiteral("ssh-add"), {key});
  add.waitForFinished();
  ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().constData();
  // The environment above belongs to the ssh-add child alone. The forward runs inside the test
  // process and needs the variable set here, before open().
  qputenv("SSH_AUTH_SOCK", sock.toLocal8Bit());

  Engine e;
  e.trust(ssh);
  {
    // The block disconnects the forward before the agent is stopped.
    Fwd f;
    EXPECT_EQ(open(f, ssh, db, e, QByteArray()), QByteArray());
    EXPECT_EQ(queryThrough(db, f.Port), QStringLiteral("2"));
  }
  qunsetenv("SSH_AUTH_SOCK");
  agent.kill();
  agent.waitForFinished();
}

TEST(SshForward, RefusesAnUnknownHostKeyUntilAccepted) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Engine e; // empty known_hosts
  QProcess fp;
  fp.start(QStringLiteral("ssh-keygen"), {"-l", "-E", "sha256", "-f", ssh.HostKeyFile});
  fp.waitForFinished();
  // ssh-keygen -l prints "bits SHA256:... comment (type)", so field 1 is the fingerprint.
  const QByteArray fingerprint = fp.readAllStandardOutput().split(' ').value(1);
  ASSERT_TRUE(fingerprint.startsWith("SHA256:"));

  Fwd f;
  const QByteArray why = open(f, ssh, db, e, ssh.Password.toUtf8());
  EXPECT_TRUE(why.contains("is not known")) << why.constData();
  EXPECT_TRUE(why.contains(fingerprint)) << why.constData();
  EXPECT_EQ(f.Session, nullptr);
  // The refused attempt leaves the server's key pending under this host and port, where
  // SshAcceptHostKey() finds it.
  EXPECT_EQ(SshPendingHostKeyFingerprint(ssh.Host.toUtf8(), ssh.Port),
            QString::fromLatin1(fingerprint));

  // A fingerprint other than the pending one is turned down, and the pending key survives it: the
  // next call still succeeds.
  EXPECT_FALSE(SshAcceptHostKey(ssh.Host.toUtf8(), ssh.Port, QStringLiteral("SHA256:other"),
                                HKEY_CURRENT_USER, e.Key));
  ASSERT_TRUE(SshAcceptHostKey(ssh.Host.toUtf8(), ssh.Port, QString::fromLatin1(fingerprint),
                               HKEY_CURRENT_USER, e.Key));
  QFile kh(e.KnownHosts);
  ASSERT_TRUE(kh.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kh.readAll().startsWith("[" + ssh.Host.toUtf8() +
                                      "]:" + QByteArray::number(ssh.Port) + " ssh-ed25519 "));
  ASSERT_EQ(open(f, ssh, db, e, ssh.Password.toUtf8()), QByteArray());
  EXPECT_EQ(queryThrough(db, f.Port), QStringLiteral("2"));
}

TEST(SshForward, RefusesAChangedHostKey) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Engine e;
  // The extra line stops just before its key, which is not known until this call returns. The
  // append below completes it, so both hosts share one key and an entry can be told apart only by
  // host.
  const QByteArray otherKey = knowAnotherKey(e, ssh, "someother.example ssh-ed25519 ");
  ASSERT_FALSE(otherKey.isEmpty());
  QFile kh(e.KnownHosts);
  ASSERT_TRUE(kh.open(QIODevice::Append));
  kh.write(otherKey + "\n");
  kh.close();
  Fwd f;
  const QByteArray why = open(f, ssh, db, e, ssh.Password.toUtf8());
  EXPECT_TRUE(why.contains("has changed")) << why.constData();
  EXPECT_TRUE(why.contains("SHA256:"));
  EXPECT_EQ(f.Session, nullptr);

  // Accepting replaces this host's entry and keeps the others.
  ASSERT_TRUE(SshAcceptHostKey(ssh.Host.toUtf8(), ssh.Port,
                               SshPendingHostKeyFingerprint(ssh.Host.toUtf8(), ssh.Port),
                               HKEY_CURRENT_USER, e.Key));
  ASSERT_TRUE(kh.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = kh.readAll().trimmed().split('\n');
  kh.close();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("someother.example "));
  // The old entry was removed and the accepted key added at the end, after the untouched line of
  // the other host.
  EXPECT_FALSE(lines[1].contains(otherKey));
  EXPECT_EQ(open(f, ssh, db, e, ssh.Password.toUtf8()), QByteArray());
}

// A known_hosts file of hashed lines (OpenSSH's HashKnownHosts) holds no
// line to find by the host's name: the refusal of a changed key says how to
// remove it, and that way works.
TEST(SshForward, AChangedKeyOnAHashedLineSaysHowToRemoveIt) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  Engine e;
  ASSERT_FALSE(knowAnotherKey(e, ssh).isEmpty());
  const QByteArray pattern = "[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port);
  QFile kh(e.KnownHosts);
  auto keygenRun = [](const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("ssh-keygen"), args);
    p.waitForFinished(60000);
    return p.exitCode();
  };
  ASSERT_EQ(keygenRun({"-H", "-f", e.KnownHosts}), 0);
  ASSERT_TRUE(kh.open(QIODevice::ReadOnly));
  // Hashed host names start with "|1|", which confirms that no plain name is left to search for.
  ASSERT_TRUE(kh.readAll().startsWith("|1|"));
  kh.close();

  Fwd f;
  const QByteArray why = open(f, ssh, db, e, ssh.Password.toUtf8());
  EXPECT_TRUE(why.contains("has changed")) << why.constData();
  EXPECT_TRUE(why.contains("Known ssh-ed25519 key fingerprint: SHA256:")) << why.constData();
  // The name must be in the bracketed form with its port, as it was hashed. The quotes keep a
  // shell from reading the brackets as a file pattern.
  const QByteArray how = "(the file names hosts by their hashes: ssh-keygen -R \"" + pattern +
                         "\" -f " + QFile::encodeName(e.KnownHosts) + " removes it)";
  ASSERT_TRUE(why.contains(how)) << why.constData();
  ASSERT_EQ(keygenRun({"-R", QString::fromUtf8(pattern), "-f", e.KnownHosts}), 0);
  // With the line removed the host counts as unknown, no longer as changed, and can be accepted in
  // the usual way.
  EXPECT_TRUE(open(f, ssh, db, e, ssh.Password.toUtf8()).contains("is not known"));
}

TEST(SshForward, IsNoLongerAliveWhenTheServerStops) {
  TESSALY_REQUIRE_MYSQL(db);
  TESSALY_REQUIRE_SSHD(ssh);
  // A separate sshd is used because the test stops it; the shared one must keep running for other
  // tests. It presents the same host key on its own port, hence the port given to trust() and
  // open().
  tessaly::test::PrivateSshd server(ssh);
  ASSERT_TRUE(server.Running()) << server.Log().constData();
  Engine e;
  e.trust(ssh, server.Port());
  Fwd f;
  ASSERT_EQ(open(f, ssh, db, e, ssh.Password.toUtf8(), {}, {}, server.Port()), QByteArray());
  EXPECT_TRUE(SshIsAlive(f.Session));
  EXPECT_EQ(queryThrough(db, f.Port), QStringLiteral("2"));
  server.stop();
  bool alive = true;
  // The loss is not noticed at once, so this polls for up to 200 * 50 ms, or 10 seconds, and
  // leaves early once the session is dead.
  for (int i = 0; i < 200 && alive; ++i) {
    QThread::msleep(50);
    alive = SshIsAlive(f.Session);
  }
  EXPECT_FALSE(alive);
}

TEST(SshForward, ChecksKeyFiles) {
  // The result is 1 for a key that needs a passphrase, 0 for one that opens without, and -1 for a
  // file that is no private key, such as a public key.
  EXPECT_EQ(SshCheckKey(QFile::encodeName(fixture("rsa-v2-pass.ppk"))), 1);
  EXPECT_EQ(SshCheckKey(QFile::encodeName(fixture("rsa-v2.ppk"))), 0);
  EXPECT_EQ(SshCheckKey(QFile::encodeName(fixture("rsa.pub"))), -1);
}

} // namespace
