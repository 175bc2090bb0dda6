#pragma once

// Access to the throwaway servers that scripts/test starts for the test run.
// A test that needs a server and does not find one fails: it is never skipped.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace tessaly::test {

struct MySqlServer {
  QString Host;
  int Port = 0;
  QString User;
  QString Password;
  QString Socket;
};

// The sandbox MariaDB of this test run, from the TESSALY_TEST_MYSQL_* variables.
// Returns false (with a message) when they are not set.
bool FindSandboxServer(MySqlServer &server, QString &whyNot);

// Runs one statement over a direct C API connection of the test itself
// (independent of the code under test). Returns an empty text on success,
// else the server's error message.
QString ExecOnSandbox(const MySqlServer &server, const QString &sql);

// A database made for one test and dropped when it goes out of scope, so
// that tests running in parallel never share tables.
class ScratchDatabase {
public:
  explicit ScratchDatabase(const MySqlServer &server);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase &) = delete;
  ScratchDatabase &operator=(const ScratchDatabase &) = delete;

  const QString &Name() const { return FName; }
  QString Exec(const QString &sql) const; // inside this database

private:
  MySqlServer FServer;
  QString FName;
};

// The URL of the HTTP tunnel script that the sandbox PHP server serves
// (TESSALY_TEST_HTTP_URL). Returns false (with a message) when it is not set.
bool FindSandboxHttpTunnel(QString &url, QString &whyNot);

// The sandbox sshd of this test run, from the TESSALY_TEST_SSH_* variables.
struct SshServer {
  QString Host;
  int Port = 0;
  QString User;
  QString Password;
  QString KeyDir;      // holds its authorized_keys
  QString Config;      // its sshd_config (for a private server on another port)
  QString HostKeyFile; // its public host key
};
bool FindSandboxSshServer(SshServer &server, QString &whyNot);

// Lets the public key (a ".pub" file) log in to the sandbox sshd.
bool AuthorizeSandboxSshKey(const SshServer &server, const QString &publicKeyFile, QString &whyNot);

// The processes holding an established TCP connection on local port `port`.
QList<int> ProcessesServingPort(int port);

// An sshd of the test's own, with the sandbox sshd's configuration on another
// port (a free one, or the one given), serving one connection; it can be
// stopped to see what a lost SSH server does to a forward.
class PrivateSshd {
public:
  explicit PrivateSshd(const SshServer &ssh, int port = 0);
  ~PrivateSshd();
  PrivateSshd(const PrivateSshd &) = delete;
  PrivateSshd &operator=(const PrivateSshd &) = delete;
  // Stops the server and the processes serving its connections (sshd hands a
  // logged-in connection to a child of its own, which outlives it).
  void stop();
  // Stops the server's process where it stands (SIGSTOP) and lets it go on
  // (SIGCONT): a stopped server takes connections (the system does) and
  // never answers them.
  void Pause();
  void Resume();
  // The server has ended (it serves one connection and ends with it).
  bool Ended();
  int Port() const { return FPort; }
  bool Running() const { return FRunning; }
  QByteArray Log() const { return FLog; }

private:
  QProcess FProcess;
  int FPort = 0;
  bool FRunning = false;
  QByteArray FLog;
};

// PHP's built-in web server of the test's own serving this source tree's
// tunnel script (the server's port allowed) with further PHP settings
// ("post_max_size=1M", "memory_limit=16M"), on a loopback port of its own;
// stopped when the object goes.
class PrivateWebServer {
public:
  PrivateWebServer(const MySqlServer &server, const QStringList &phpSettings);
  ~PrivateWebServer();
  PrivateWebServer(const PrivateWebServer &) = delete;
  PrivateWebServer &operator=(const PrivateWebServer &) = delete;
  bool Running() const { return FRunning; }
  QString Url() const;

private:
  QString FDir;
  QProcess FProcess;
  int FPort = 0;
  bool FRunning = false;
};

// A MariaDB of the test's own (scripts/sandbox/mariadb in a temporary
// folder) started with further server options, e.g. its own plugin folder
// or --lower-case-table-names=1; stopped when the object goes.
class PrivateMariaDb {
public:
  explicit PrivateMariaDb(const QStringList &serverOptions);
  ~PrivateMariaDb();
  PrivateMariaDb(const PrivateMariaDb &) = delete;
  PrivateMariaDb &operator=(const PrivateMariaDb &) = delete;
  bool Running() const { return FRunning; }
  const MySqlServer &Server() const { return FServer; }
  // What the start script said when it failed.
  const QString &Error() const { return FError; }

private:
  QString FDir;
  MySqlServer FServer;
  bool FRunning = false;
  QString FError;
};

// A table held under LOCK TABLES ... WRITE by a client session of its own
// (the mariadb program) while the object lives: other sessions' statements on
// it wait for its metadata lock.
class TTableWriteLock {
public:
  TTableWriteLock(const MySqlServer &server, const QString &database, const QString &table);
  ~TTableWriteLock();
  // The lock is taken; otherwise what the client said.
  bool Held() const { return FHeld; }
  QString Said() const { return QString::fromUtf8(FSaid); }
  // Ends the holding session, and with it the lock.
  void Release();

private:
  QProcess FHolder;
  QByteArray FSaid;
  bool FHeld = false;
};

} // namespace tessaly::test

#define TESSALY_REQUIRE_HTTP_TUNNEL(var)                                                           \
  QString var;                                                                                     \
  do {                                                                                             \
    QString whyNot_;                                                                               \
    ASSERT_TRUE(::tessaly::test::FindSandboxHttpTunnel(var, whyNot_)) << whyNot_.toStdString();    \
  } while (0)

#define TESSALY_REQUIRE_SSHD(var)                                                                  \
  ::tessaly::test::SshServer var;                                                                  \
  do {                                                                                             \
    QString whyNot_;                                                                               \
    ASSERT_TRUE(::tessaly::test::FindSandboxSshServer(var, whyNot_)) << whyNot_.toStdString();     \
  } while (0)

// Fetches the sandbox server into `var`, failing the current test when it is missing.
#define TESSALY_REQUIRE_MYSQL(var)                                                                 \
  ::tessaly::test::MySqlServer var;                                                                \
  do {                                                                                             \
    QString whyNot_;                                                                               \
    ASSERT_TRUE(::tessaly::test::FindSandboxServer(var, whyNot_)) << whyNot_.toStdString();        \
  } while (0)
