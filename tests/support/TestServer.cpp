#include "tests/support/TestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <mysql.h>

namespace tessaly::test {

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

static QString execOn(const MySqlServer &server, const QString &database, const QString &sql) {
  MYSQL *conn = mysql_init(nullptr);
  if (!conn)
    return QStringLiteral("mysql_init failed");
  const QByteArray host = server.Host.toUtf8(), user = server.User.toUtf8(),
                   pass = server.Password.toUtf8(), db = database.toUtf8();
  QString error;
  if (!mysql_real_connect(conn, host.constData(), user.constData(), pass.constData(),
                          db.isEmpty() ? nullptr : db.constData(),
                          static_cast<unsigned>(server.Port), nullptr, CLIENT_MULTI_STATEMENTS)) {
    error = QString::fromUtf8(mysql_error(conn));
  } else {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(conn, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
      error = QString::fromUtf8(mysql_error(conn));
    } else {
      // Drain every result so that multi-statement scripts run to the end.
      do {
        if (MYSQL_RES *res = mysql_store_result(conn))
          mysql_free_result(res);
      } while (mysql_next_result(conn) == 0);
      if (mysql_errno(conn) != 0)
        error = QString::fromUtf8(mysql_error(conn));
    }
  }
  mysql_close(conn);
  return error;
}

QString ExecOnSandbox(const MySqlServer &server, const QString &sql) {
  return execOn(server, QString(), sql);
}

ScratchDatabase::ScratchDatabase(const MySqlServer &server) : FServer(server) {
  static QAtomicInt counter;
  FName = QStringLiteral("tst_%1_%2_%3")
              .arg(QCoreApplication::applicationPid())
              .arg(counter.fetchAndAddRelaxed(1))
              .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
  const QString error = ExecOnSandbox(FServer, QStringLiteral("CREATE DATABASE `%1`").arg(FName));
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

ScratchDatabase::~ScratchDatabase() {
  ExecOnSandbox(FServer, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FName));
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

} // namespace tessaly::test
