#include "metadata/MySqlMetaSession.h"

#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"

int MyServerErrorCode(const Exception &error) {
  if (auto *e = dynamic_cast<const EZDatabaseError *>(&error))
    return e->ErrorCode();
  return -1;
}

bool IsMyAccessDeniedError(const Exception &error) {
  switch (MyServerErrorCode(error)) {
  case 1044: // access to the database
  case 1142: // a command on a table
  case 1143: // a column
  case 1227: // a privilege the statement needs
  case 1370: // a routine
    return true;
  default:
    return false;
  }
}

TMySqlMetaSession::TMySqlMetaSession()
    : FConnection(std::make_unique<TZMySqlDatabase>()),
      FTransaction(std::make_unique<TZMySqlTransact>()) {
  FTransaction->SetDatabase(FConnection.get());
}

TMySqlMetaSession::~TMySqlMetaSession() {
  try {
    Disconnect();
  } catch (...) {
    // a session that cannot say goodbye is closed all the same
  }
  FTransaction.reset();
  FConnection.reset();
}

void TMySqlMetaSession::Connect(const TMySessionParams &params) {
  Disconnect();
  TZMySqlDatabase &c = *FConnection;
  c.SetHost(params.Host);
  c.SetPort(params.Port);
  c.SetLogin(params.Login);
  c.SetPassword(params.Password);
  c.SetDatabase(params.Database);
  c.SetNamedPipe(params.NamedPipe);
  c.SetClientCharset(params.ClientCharset);
  c.SetUseSSL(params.UseSSL);
  c.SetSSLCA(params.SSLCA);
  c.SetSSLCert(params.SSLCert);
  c.SetSSLKey(params.SSLKey);
  c.SetReconnect(params.Reconnect);
  c.MySqlHandle()->SetConnectTimeout(params.ConnectTimeout);
  // The model asks for the login itself (through its hook) before it
  // connects; the component never prompts.
  c.SetLoginPrompt(false);
  TZMySqlClientFlag flags = c.ClientFlag();
  auto setFlag = [&](TZMySqlClientFlagItem item, bool on) {
    if (on)
      flags |= MySqlClientFlagOf(item);
    else
      flags &= ~MySqlClientFlagOf(item);
  };
  setFlag(cfCompress, params.Compress);
  setFlag(cfInteractive, params.Interactive);
  c.SetClientFlag(flags);
  FTransaction->SetAutoCommit(params.AutoCommit);
  try {
    FTransaction->Connect();
  } catch (...) {
    try {
      FConnection->Disconnect();
    } catch (...) {
    }
    throw;
  }
}

void TMySqlMetaSession::Disconnect() {
  if (FTransaction->Connected())
    FTransaction->Disconnect();
  if (FConnection->Connected())
    FConnection->Disconnect();
}

bool TMySqlMetaSession::Connected() const {
  return FTransaction->Connected();
}

qint64 TMySqlMetaSession::Exec(const QString &sql) {
  return FTransaction->ExecSql(sql);
}

bool TMySqlMetaSession::AutoCommit() const {
  return FTransaction->AutoCommit();
}

bool TMySqlMetaSession::Reconnect() const {
  return FConnection->Reconnect();
}

void TMySqlMetaSession::Ping() {
  FTransaction->Ping();
}

unsigned long TMySqlMetaSession::ThreadId() const {
  return FTransaction->MySqlHandle() ? FTransaction->MySqlHandle()->ThreadID() : 0;
}

TMyRows TMySqlMetaSession::ReadRows(const QString &sql) {
  if (!Connected() || !FTransaction->MySqlHandle())
    RaiseDatabaseError(QStringLiteral("Not connected yet"), -1);
  TDirMySqlTransact *transact = FTransaction->MySqlHandle();
  TDirMySqlQuery query(transact->MySqlConnect(), transact);
  query.SetSql(sql);
  query.Open();
  if (query.Status() != qsTuplesOk && query.Status() != qsCommandOk) {
    const QString error = query.Error();
    const int code = query.ErrorCode();
    query.Close();
    RaiseDatabaseError(error.isEmpty() ? QStringLiteral("The server sent no result") : error, code);
  }
  TMyRows rows;
  const int fields = query.Status() == qsTuplesOk ? query.FieldCount() : 0;
  for (int i = 0; i < fields; ++i)
    rows.Columns << query.FieldName(i);
  if (fields > 0) {
    query.First();
    while (!query.Eof()) {
      QStringList row;
      row.reserve(fields);
      for (int i = 0; i < fields; ++i)
        row << (query.FieldIsNull(i) ? QString() : query.Field(i));
      rows.Rows << row;
      query.Next();
    }
  }
  query.Close();
  return rows;
}

// ---------------------------------------------------------------------------
// Rows

int TMyRows::ColumnIndex(const QString &name) const {
  for (int i = 0; i < Columns.size(); ++i)
    if (Columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QString TMyRows::Value(int row, const QString &column) const {
  const int c = ColumnIndex(column);
  if (c < 0 || row < 0 || row >= Rows.size())
    return QString();
  return Rows.at(row).value(c);
}
