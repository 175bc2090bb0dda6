#pragma once

// What the tests of partitions, trigger lists, host objects, reports and the
// database definition share: a fixture script loader and a connected model.

#include "metadata/MySQLMeta.h"

#include "dataaccess/components/ZTransact.h"

#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>

#include <memory>

namespace mysqlmeta_test {

inline std::string S(const QString &s) {
  return s.toStdString();
}

// Runs a fixture script of tests/metadata/data in the scratch database; a
// line holding only ";;" ends a statement, "--" lines are comments.
inline void LoadFixture(const tessaly::test::ScratchDatabase &db, const QString &fileName) {
  QFile file(QStringLiteral(TESSALY_TEST_DATA_DIR) + QLatin1Char('/') + fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << S(fileName);
  const QString text = QString::fromUtf8(file.readAll());
  for (const QString &part : text.split(QStringLiteral("\n;;\n"))) {
    QStringList lines;
    for (const QString &line : part.split(QLatin1Char('\n')))
      if (!line.startsWith(QLatin1String("--")))
        lines << line;
    const QString sql = lines.join(QLatin1Char('\n')).trimmed();
    if (!sql.isEmpty() && sql != QLatin1String(";;")) {
      ASSERT_EQ(S(db.Exec(sql)), "") << S(sql);
    }
  }
}

// A model of database `name` on the sandbox server, not yet connected.
inline std::unique_ptr<TMyDatabase> ModelFor(const tessaly::test::MySqlServer &server,
                                             const QString &name, bool useIS = false,
                                             const QString &login = QString(),
                                             const QString &password = QString()) {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(name);
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(login.isEmpty() ? server.User : login);
  db->SetPassword(login.isEmpty() ? server.Password : password);
  db->SetUseIStoRefreshMetadata(useIS);
  return db;
}

inline std::unique_ptr<TMyDatabase> ConnectedModel(const tessaly::test::MySqlServer &server,
                                                   const QString &name, bool useIS = false,
                                                   const QString &login = QString(),
                                                   const QString &password = QString()) {
  auto db = ModelFor(server, name, useIS, login, password);
  db->Connect();
  return db;
}

// A new connected model with one of its collections read from the server.
template <class TList>
std::unique_ptr<TMyDatabase> FreshModel(const tessaly::test::MySqlServer &server,
                                        const QString &name, TList *(TMyDatabase::*list)() const,
                                        bool useIS = false) {
  auto db = ConnectedModel(server, name, useIS);
  (db.get()->*list)()->Refresh();
  return db;
}

inline TMyServerInfo ServerInfoOf(TMyServerType type, int version) {
  TMyServerInfo info;
  info.ServerType = type;
  info.ServerVersion = version;
  return info;
}

// A server the offline tests answer for.
struct TServerCase {
  const char *Label;
  TMyServerType Type;
  int Version;
};

inline TMyServerInfo ServerInfoOf(const TServerCase &c) {
  return ServerInfoOf(c.Type, c.Version);
}

// A host that answers for the server without being connected.
inline std::unique_ptr<TMyHost> OfflineHost(const TServerCase &c, bool ssl = true) {
  auto host = std::make_unique<TMyHost>();
  host->SetServerInfo(ServerInfoOf(c));
  host->SetSSLServer(ssl);
  return host;
}

// Points the host at the sandbox server (the caller connects).
inline void SetUpHost(TMyHost &host, const tessaly::test::MySqlServer &server, const QString &login,
                      const QString &password) {
  host.TMetaNamedItem::SetName(server.Host);
  host.SetPort(QString::number(server.Port));
  host.SetLogin(login);
  host.SetPassword(password);
}

inline void ConnectHost(TMyHost &host, const tessaly::test::MySqlServer &server,
                        const QString &login, const QString &password) {
  SetUpHost(host, server, login, password);
  ASSERT_TRUE(host.Connect());
}

// What the statement monitor receives.
struct TMonitorRecorder {
  TZMonitor Monitor;
  QMutex Lock;
  QStringList Texts;
  explicit TMonitorRecorder(TZTransact *transact) {
    Monitor.OnMonitorEvent = [this](const QString &sql, const QString &result, const QString &,
                                    bool, double, int, int) {
      QMutexLocker locker(&Lock);
      Texts << sql << result;
    };
    Monitor.SetTransaction(transact);
  }
  ~TMonitorRecorder() { Monitor.SetTransaction(nullptr); }
};

// A model database that never connects and answers for one server.
inline std::unique_ptr<TMyDatabase> OfflineDatabase(TMyServerType type, int version,
                                                    const QString &name = QStringLiteral("shop")) {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(name);
  db->SetOfflineServerInfo(ServerInfoOf(type, version));
  return db;
}

// An event's schedule and state in one line:
// once|at or every|value interval, then starts|ends|enabled|preserve|comment|body.
inline std::string EventText(const TMyEvent &e) {
  const bool once = e.EventType() == myetOneTime;
  return S(QStringLiteral("%1 %2|%3|%4|%5|%6|%7|%8")
               .arg(once ? QStringLiteral("once at") : QStringLiteral("every"),
                    once ? e.ExecuteAt()
                         : e.IntervalValue() + QLatin1Char(' ') +
                               TMyEvent::GetEventIntervalAsString(e.Interval()),
                    e.Starts(), e.Ends())
               .arg(e.Enabled())
               .arg(e.Preserve())
               .arg(e.Comment(), e.Body()));
}

// An account of the test's own, dropped again at the end of the scope.
class TestAccount {
public:
  TestAccount(const tessaly::test::ScratchDatabase &db, const QString &prefix)
      : FDb(db), FUser(prefix + db.Name().right(16)) {
    FAccount = QuoteMySqlUserAtHost(FUser, QStringLiteral("%"));
    FError = db.Exec(QStringLiteral("CREATE USER ") + FAccount + QStringLiteral(" IDENTIFIED BY ") +
                     EscapeMySqlString(Password(), true));
  }
  ~TestAccount() { FDb.Exec(QStringLiteral("DROP USER IF EXISTS ") + FAccount); }
  const QString &User() const { return FUser; }
  const QString &Account() const { return FAccount; }
  QString Password() const { return QStringLiteral("pw-Obj1"); }
  const QString &Error() const { return FError; }
  QString Grant(const QString &what) const {
    return FDb.Exec(QStringLiteral("GRANT ") + what + QStringLiteral(" TO ") + FAccount);
  }

private:
  const tessaly::test::ScratchDatabase &FDb;
  QString FUser, FAccount, FError;
};

} // namespace mysqlmeta_test
