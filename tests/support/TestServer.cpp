/*
 * Finds the servers shared by a test run through environment variables and starts private ones for
 * tests that must configure, pause or kill a server. Constructors that start a process report
 * failure through a flag instead of throwing, so a caller checks Running() or Held() before using
 * the object. Destructors end what was started and remove scratch databases and the web server's
 * folder. SQL sent from here goes through execOn(), which opens a new connection for each call.
 * ProcessesServingPort() supports PrivateSshd::stop(), which must also end processes that QProcess
 * does not know.
 */
#include "tests/support/TestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <mysql.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaly::test {

// The host variable alone decides whether there is a server; a port that is unset or no number is
// read as 0.
bool FindSandboxServer(MySqlServer &server, QString &whyNot) {
  const QString host = qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST");
  if (host.isEmpty()) {
    whyNot = QStringLiteral("no sandbox MariaDB: TESSALY_TEST_MYSQL_HOST is not set "
                            "(run the tests through scripts/test)");
    return false;
  }
  server.Host = host;
  server.Port = qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT");
  server.User = qEnvironmentVariable("TESSALY_TEST_MYSQL_USER");
  server.Password = qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD");
  server.Socket = qEnvironmentVariable("TESSALY_TEST_MYSQL_SOCKET");
  return true;
}

// Session settings last for one call only, since the connection closes at its end: a SET must
// stand in the same text as the statements it is for. A script stops at its first failing
// statement, whose message is returned.
static QString execOn(const MySqlServer &server, const QString &database, const QString &sql) {
  MYSQL *conn = mysql_init(nullptr);
  if (!conn)
    return QStringLiteral("mysql_init failed");
  // These arrays own the bytes that constData() points to, so they must live until the connect
  // call returns.
  const QByteArray host = server.Host.toUtf8(), user = server.User.toUtf8(),
                   pass = server.Password.toUtf8(), db = database.toUtf8();
  QString error;
  // The multi-statement flag lets one text hold several statements, which ~ScratchDatabase()
  // needs. An empty database name becomes null, so the session starts without a default database,
  // as CREATE DATABASE requires.
  if (!mysql_real_connect(conn, host.constData(), user.constData(), pass.constData(),
                          db.isEmpty() ? nullptr : db.constData(),
                          static_cast<unsigned>(server.Port), nullptr, CLIENT_MULTI_STATEMENTS)) {
    error = QString::fromUtf8(mysql_error(conn));
  } else {
    const QByteArray text = sql.toUtf8();
    // A failure here concerns the first statement; errors of later ones come up while the results
    // are fetched below.
    if (mysql_real_query(conn, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
      error = QString::fromUtf8(mysql_error(conn));
    } else {
      // Drain every result so that multi-statement scripts run to the end.
      do {
        // Statements that return no rows give a null result, with nothing to free.
        if (MYSQL_RES *res = mysql_store_result(conn))
          mysql_free_result(res);
      } while (mysql_next_result(conn) == 0);
      // The loop ends both when no result is left (-1) and on an error (above 0); the error number
      // tells the two apart.
      if (mysql_errno(conn) != 0)
        error = QString::fromUtf8(mysql_error(conn));
    }
  }
  // The message was copied before this, because closing frees the handle that holds it. A handle
  // whose connect failed needs closing too.
  mysql_close(conn);
  return error;
}

QString ExecOnSandbox(const MySqlServer &server, const QString &sql) {
  return execOn(server, QString(), sql);
}

ScratchDatabase::ScratchDatabase(const MySqlServer &server) : FServer(server) {
  static QAtomicInt counter;
  // A name looks like tst_4711_0_9f3ac07e: the process id separates parallel executables, the
  // counter separates objects within one, and the random part avoids a database left behind under
  // a reused process id.
  FName = QStringLiteral("tst_%1_%2_%3")
              .arg(QCoreApplication::applicationPid())
              .arg(counter.fetchAndAddRelaxed(1))
              .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
  // EXPECT marks the test as failed but lets it go on, so later statements may fail as well.
  const QString error = ExecOnSandbox(FServer, QStringLiteral("CREATE DATABASE `%1`").arg(FName));
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

ScratchDatabase::~ScratchDatabase() {
  // A table of another scratch database may still point into this one
  // (they go in the order of their owners): the server would keep a
  // referenced table, and with it the database.
  ExecOnSandbox(FServer, QStringLiteral("SET SESSION foreign_key_checks = 0; "
                                        "DROP DATABASE IF EXISTS `%1`")
                             .arg(FName));
}

QString ScratchDatabase::Exec(const QString &sql) const {
  return execOn(FServer, FName, sql);
}

bool FindSandboxHttpTunnel(QString &url, QString &whyNot) {
  url = qEnvironmentVariable("TESSALY_TEST_HTTP_URL");
  if (url.isEmpty()) {
    whyNot = QStringLiteral("no sandbox PHP server: TESSALY_TEST_HTTP_URL is not set "
                            "(run the tests through scripts/test)");
    return false;
  }
  return true;
}

bool FindSandboxSshServer(SshServer &server, QString &whyNot) {
  server.Host = qEnvironmentVariable("TESSALY_TEST_SSH_HOST");
  if (server.Host.isEmpty()) {
    whyNot = QStringLiteral("no sandbox sshd: TESSALY_TEST_SSH_HOST is not set "
                            "(run the tests through scripts/test)");
    return false;
  }
  server.Port = qEnvironmentVariableIntValue("TESSALY_TEST_SSH_PORT");
  server.User = qEnvironmentVariable("TESSALY_TEST_SSH_USER");
  server.Password = qEnvironmentVariable("TESSALY_TEST_SSH_PASSWORD");
  server.KeyDir = qEnvironmentVariable("TESSALY_TEST_SSH_KEYDIR");
  server.Config = qEnvironmentVariable("TESSALY_TEST_SSH_CONFIG");
  server.HostKeyFile = qEnvironmentVariable("TESSALY_TEST_SSH_HOSTKEY");
  return true;
}

bool AuthorizeSandboxSshKey(const SshServer &server, const QString &publicKeyFile,
                            QString &whyNot) {
  QFile pub(publicKeyFile);
  if (!pub.open(QIODevice::ReadOnly)) {
    whyNot = QStringLiteral("cannot read ") + publicKeyFile;
    return false;
  }
  // Trimming and adding exactly one newline keeps the next key appended on a line of its own.
  QByteArray line = pub.readAll().trimmed();
  line.append('\n');
  QFile keys(server.KeyDir + QStringLiteral("/authorized_keys"));
  // One append per key: parallel tests add theirs to the same file.
  if (!keys.open(QIODevice::WriteOnly | QIODevice::Append) || keys.write(line) != line.size()) {
    whyNot = QStringLiteral("cannot write the sandbox sshd's authorized_keys");
    return false;
  }
  return true;
}

// The processes holding an established connection on local port `port`.
QList<int> ProcessesServingPort(int port) {
  // Works in two steps: the kernel's IPv4 table gives the socket inodes of the port, then the
  // descriptor links of the processes show who holds one of them.
  QSet<QByteArray> inodes;
  QFile tcp(QStringLiteral("/proc/net/tcp"));
  if (tcp.open(QIODevice::ReadOnly)) {
    // The table writes ports as four upper-case hex digits, so 3306 is looked for as ":0CEA".
    const QByteArray wanted = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : tcp.readAll().split('\n')) {
      const QList<QByteArray> cols = line.simplified().split(' ');
      // Column 1 is the local address, 3 the state (01 is established) and 9 the inode. A socket
      // that only listens has another state and is passed over.
      if (cols.size() > 9 && cols[1].endsWith(wanted) && cols[3] == "01")
        inodes.insert("socket:[" + cols[9] + "]");
    }
  }
  QList<int> pids;
  const QStringList procs = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString &pid : procs) {
    bool isPid = false;
    const int n = pid.toInt(&isPid);
    // The test's own process is left out, since stop() kills whatever is listed.
    if (!isPid || n == ::getpid())
      continue;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    // Socket links point to names such as "socket:[12345]" that exist in no folder; QDir lists
    // such dangling links only with the System filter.
    for (const QString &fd : QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot)) {
      char target[128] = {};
      const QByteArray link = QFile::encodeName(fdDir + QLatin1Char('/') + fd);
      // readlink() writes no terminating zero, so the length it returns marks the end of the text.
      const ssize_t len = ::readlink(link.constData(), target, sizeof target - 1);
      if (len > 0 && inodes.contains(QByteArray(target, static_cast<int>(len)))) {
        pids.append(n);
        // One matching descriptor is enough, and a process is listed once.
        break;
      }
    }
  }
  return pids;
}

namespace {

// A loopback port free at the moment (0 when none could be found).
int FreeLoopbackPort() {
  // Binding to port 0 makes the kernel choose a free port, which getsockname() then reads back.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0)
    ::close(fd);
  return port;
}

// The probe is a real connection, closed at once. It would not suit PrivateSshd, whose server ends
// after one connection; that class waits for a log line instead.
bool TakesConnections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  if (fd >= 0)
    ::close(fd);
  return ok;
}

} // namespace

PrivateWebServer::PrivateWebServer(const MySqlServer &server, const QStringList &phpSettings) {
  QFile stock(QStringLiteral(TESSALY_SOURCE_DIR "/resources/vantixproxy.php"));
  FDir = QDir::temp().filePath(QStringLiteral("tessaly-web-") +
                               QUuid::createUuid().toString(QUuid::Id128));
  if (!QDir().mkpath(FDir) || !stock.open(QIODevice::ReadOnly))
    return;
  QByteArray text = stock.readAll();
  // This must match the script's line character for character. If that line is edited there, the
  // constructor gives up here and Running() stays false.
  const QByteArray ports = "$VANTIX_ALLOWED_PORTS = array(3306);";
  if (!text.contains(ports))
    return;
  text.replace(ports, "$VANTIX_ALLOWED_PORTS = array(" + QByteArray::number(server.Port) + ");");
  QFile script(FDir + QStringLiteral("/vantixproxy.php"));
  if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
    return;
  // Closing writes out the buffered text before PHP reads the script.
  script.close();
  FPort = FreeLoopbackPort();
  if (!FPort)
    return;
  QStringList args;
  for (const QString &setting : phpSettings)
    args << QStringLiteral("-d") << setting;
  args << QStringLiteral("-S") << QStringLiteral("127.0.0.1:%1").arg(FPort) << QStringLiteral("-t")
       << FDir;
  FProcess.start(QStringLiteral("php"), args);
  if (!FProcess.waitForStarted())
    return;
  // Started does not mean listening yet: up to 100 probes, 50 ms apart, give PHP about five
  // seconds.
  for (int i = 0; i < 100 && !FRunning && FProcess.state() != QProcess::NotRunning; ++i) {
    FRunning = TakesConnections(FPort);
    if (!FRunning)
      QThread::msleep(50);
  }
}

PrivateWebServer::~PrivateWebServer() {
  // The server ends before its folder is removed. The check for an empty path matters because QDir
  // takes one as the current directory.
  FProcess.kill();
  FProcess.waitForFinished();
  if (!FDir.isEmpty())
    QDir(FDir).removeRecursively();
}

QString PrivateWebServer::Url() const {
  return QStringLiteral("http://127.0.0.1:%1/vantixproxy.php").arg(FPort);
}

PrivateSshd::PrivateSshd(const SshServer &ssh, int port) {
  for (int attempt = 0; attempt < 20 && !FRunning; ++attempt) {
    // Without a given port, each attempt draws one from 20000 to 49999: a random 65000 leaves 5000
    // and gives 25000. A given port is tried again unchanged.
    FPort = port ? port : 20000 + static_cast<int>(QUuid::createUuid().data1 % 30000);
    // A line from an earlier attempt must not count as this server listening.
    FLog.clear();
    // With -e sshd logs to standard error, and waitForReadyRead() watches only the channel
    // selected here.
    FProcess.setReadChannel(QProcess::StandardError);
    FProcess.start(QStringLiteral("/usr/sbin/sshd"),
                   {"-d", "-e", "-f", ssh.Config, "-o", QStringLiteral("Port=%1").arg(FPort), "-o",
                    "PidFile=none"});
    if (!FProcess.waitForStarted())
      continue;
    for (int i = 0; i < 100 && !FRunning; ++i) {
      FProcess.waitForReadyRead(50);
      FLog += FProcess.readAllStandardError();
      FRunning = FLog.contains("listening on");
      if (FProcess.state() == QProcess::NotRunning)
        break;
    }
    if (!FRunning && port)
      QThread::msleep(100); // the port may still be held by the last server
  }
}

PrivateSshd::~PrivateSshd() {
  stop();
}

void PrivateSshd::Pause() {
  // Without a process the id is 0, and kill() with 0 would signal the test's own process group.
  if (FProcess.state() != QProcess::NotRunning)
    ::kill(pid_t(FProcess.processId()), SIGSTOP);
}

void PrivateSshd::Resume() {
  if (FProcess.state() != QProcess::NotRunning)
    ::kill(pid_t(FProcess.processId()), SIGCONT);
}

bool PrivateSshd::Ended() {
  // The zero wait lets QProcess notice an exit even when no event loop has run since.
  return FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(0);
}

// FRunning is left as it is, so Running() tells that the server came up and Ended() whether its
// process is gone.
void PrivateSshd::stop() {
  QList<int> children = ProcessesServingPort(FPort);
  if (FProcess.state() != QProcess::NotRunning) {
    Resume();
    FProcess.kill(); // by its own process id
    FProcess.waitForFinished();
  }
  // The connection may be served by a child that was still being forked when
  // we looked: look again until nobody holds a connection on the port.
  for (int round = 0; round < 40 && !children.isEmpty(); ++round) {
    // At most 40 rounds of 50 ms, about two seconds, each with a freshly read list.
    for (int pid : children)
      ::kill(pid, SIGKILL);
    QThread::msleep(50);
    children = ProcessesServingPort(FPort);
  }
}

PrivateMariaDb::PrivateMariaDb(const QStringList &serverOptions) {
  FDir = QDir::tempPath() + QStringLiteral("/tessaly-mariadb-") +
         QUuid::createUuid().toString(QUuid::WithoutBraces);
  QProcess start;
  start.start(QStringLiteral(TESSALY_SOURCE_DIR "/scripts/sandbox/mariadb"),
              QStringList{QStringLiteral("start"), FDir} + serverOptions);
  if (!start.waitForFinished(180000) || start.exitCode() != 0) {
    FError = QString::fromLocal8Bit(start.readAllStandardError());
    return;
  }
  for (const QString &line : QString::fromLocal8Bit(start.readAllStandardOutput()).split('\n')) {
    // Takes all after the first "=", so a password "a=b" stays whole.
    const QString value = line.section(QLatin1Char('='), 1);
    if (line.contains(QLatin1String("MYSQL_HOST=")))
      FServer.Host = value;
    else if (line.contains(QLatin1String("MYSQL_PORT=")))
      FServer.Port = value.toInt();
    else if (line.contains(QLatin1String("MYSQL_USER=")))
      FServer.User = value;
    else if (line.contains(QLatin1String("MYSQL_PASSWORD=")))
      FServer.Password = value;
    else if (line.contains(QLatin1String("MYSQL_SOCKET=")))
      FServer.Socket = value;
  }
  // A script that succeeds without printing a port counts as not running, with Error() empty.
  FRunning = FServer.Port > 0;
}

PrivateMariaDb::~PrivateMariaDb() {
  QProcess::execute(QStringLiteral(TESSALY_SOURCE_DIR "/scripts/sandbox/mariadb"),
                    {QStringLiteral("stop"), FDir});
}

TTableWriteLock::TTableWriteLock(const MySqlServer &server, const QString &database,
                                 const QString &table) {
  // Errors of the client land in Said() along with its output.
  FHolder.setProcessChannelMode(QProcess::MergedChannels);
  // The client stops at the first error, so "held" is printed only once the lock is taken; -n
  // flushes it before the sleep begins. The sleep bounds the lock to about 60 seconds.
  FHolder.start(QStringLiteral("mariadb"),
                {QStringLiteral("--no-defaults"), QStringLiteral("-h"), server.Host,
                 QStringLiteral("-P"), QString::number(server.Port), QStringLiteral("-u"),
                 server.User, QStringLiteral("-p") + server.Password, QStringLiteral("-n"),
                 QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-D"), database,
                 QStringLiteral("-e"),
                 QStringLiteral("LOCK TABLES `%1` WRITE; SELECT 'held'; SELECT SLEEP(60)")
                     .arg(table)});
  if (!FHolder.waitForStarted(10000))
    return;
  // Output may come in pieces, "he" and then "ld", so the search runs over all text gathered so
  // far.
  while (!FSaid.contains("held") && FHolder.waitForReadyRead(30000))
    FSaid += FHolder.readAll();
  FHeld = FSaid.contains("held");
}

TTableWriteLock::~TTableWriteLock() {
  Release();
}

void TTableWriteLock::Release() {
  // Makes a second call harmless, such as the destructor's after an explicit Release().
  if (FHolder.state() == QProcess::NotRunning)
    return;
  FHolder.kill();
  FHolder.waitForFinished(10000);
  FHeld = false;
}

} // namespace tessaly::test
