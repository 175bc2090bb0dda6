/*
 * Binds one server session to the transaction base: the constructor creates the direct-layer
 * session and a query on it, and the service methods pass the session's native handle to the
 * client functions. The information getters give an empty or zero result without a connection,
 * while the commands raise an error instead. Ping also reports itself to the monitors before and
 * after the call.
 */
#include "dataaccess/direct/ZMySqlTr.h"

#include "dataaccess/direct/ZMySqlCon.h"

TZMySqlTransact::TZMySqlTransact(QObject *AOwner) : TZTransact(AOwner) {
  // The session comes first, since the query is built with a raw pointer to it.
  FHandle = std::make_unique<TDirMySqlTransact>(nullptr);
  FQuery =
      std::make_unique<TDirMySqlQuery>(nullptr, static_cast<TDirMySqlTransact *>(FHandle.get()));
  FDatabaseType = dtMySql;
}

TZMySqlTransact::~TZMySqlTransact() {
  // Nothing may be thrown out of a destructor, so errors while disconnecting are dropped.
  try {
    Disconnect();
  } catch (...) {
  }
}

TZMySqlDatabase *TZMySqlTransact::MySqlDatabase() const {
  // Gives null when no database is set or when it is of another kind.
  return qobject_cast<TZMySqlDatabase *>(Database());
}

bool TZMySqlTransact::ReopenQueryOnLost() const {
  return MySqlHandle()->ReopenQueryOnLost();
}

void TZMySqlTransact::SetReopenQueryOnLost(bool Value) {
  MySqlHandle()->SetReopenQueryOnLost(Value);
}

void TZMySqlTransact::SetOnOpenLost(TDirMySqlTransact::TOnOpenLost Value) {
  MySqlHandle()->OnOpenLost = std::move(Value);
}

QString TZMySqlTransact::GetHostInfo() {
  if (!Connected())
    return QString();
  // The limit of 255 counts UTF-8 bytes, as the cut is made before the decoding.
  return QString::fromUtf8(MySqlGetHostInfo(MySqlHandle()->Handle()).left(255));
}

unsigned TZMySqlTransact::GetProtoInfo() {
  return Connected() ? MySqlGetProtoInfo(MySqlHandle()->Handle()) : 0;
}

QString TZMySqlTransact::GetClientInfo() {
  // The client library can be asked without a session, so this getter passes null instead of
  // returning early.
  return QString::fromUtf8(
      MySqlGetClientInfo(Connected() ? MySqlHandle()->Handle() : nullptr).left(255));
}

QString TZMySqlTransact::GetServerInfo() {
  if (!Connected())
    return QString();
  return QString::fromUtf8(MySqlGetServerInfo(MySqlHandle()->Handle()).left(255));
}

QString TZMySqlTransact::GetServerStat() {
  if (!Connected())
    return QString();
  return QString::fromUtf8(MySqlStat(MySqlHandle()->Handle()).left(255));
}

void TZMySqlTransact::Kill(unsigned long PID) {
  if (!Connected())
    DatabaseError(QStringLiteral("Not connected yet"));
  if (MySqlKill(MySqlHandle()->Handle(), PID) != 0)
    DatabaseError(MySqlHandle()->Error());
}

void TZMySqlTransact::Ping() {
  if (!Connected())
    DatabaseError(QStringLiteral("Not connected yet"));
  const QString sql =
      QStringLiteral("PING %1").arg(Database() ? Database()->Database() : QString());
  TDirMySqlTransact *h = MySqlHandle();
  MonitorList()->InvokeEvent(sql, QString(), h->ThreadIDStr(), true, -1, -1);
  const int r = MySqlPing(h->Handle());
  // The error text is taken before the monitors run again, and it is raised only after they have
  // been told, so a failed ping still gets its closing event.
  const QString error = r != 0 ? h->Error() : QString();
  MonitorList()->InvokeEvent(sql, error, h->ThreadIDStr(), false, -1, -1);
  if (r != 0)
    DatabaseError(error);
}

void TZMySqlTransact::Shutdown() {
  if (!Connected())
    DatabaseError(QStringLiteral("Not connected yet"));
  if (MySqlShutdown(MySqlHandle()->Handle()) != 0)
    DatabaseError(MySqlHandle()->Error());
}

TZSqlScanner *TZMySqlTransact::CreateScanner() {
  TZSqlScanner *scanner = CreateScannerByType(dtMySql);
  scanner->SetSkipInitialEmptyLines(true);
  scanner->SetKeepSQLFormatting(true);
  return scanner;
}

void TZMySqlTransact::AddMonitor(TZMonitor *Monitor) {
  MonitorList()->AddMonitor(Monitor);
}

void TZMySqlTransact::DeleteMonitor(TZMonitor *Monitor) {
  MonitorList()->DeleteMonitor(Monitor);
}
