#include "metadata/MySqlMetaSession.h"

#include "dataaccess/components/ZSqlScanner.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqllang/uTokenizer.h"

#include <QElapsedTimer>
#include <QRegularExpression>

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
  Connect(params, nullptr);
}

void TMySqlMetaSession::Connect(const TMySessionParams &params,
                                std::unique_ptr<TMySqlOpenedSession> opened) {
  Disconnect();
  FParams = params;
  FOpeningNamesCharset = QString();
  OpenSession(std::move(opened));
  try {
    ReadSessionSettings();
    if (FLockWaitTimeout > 0)
      SetLockWaitTimeout(FLockWaitTimeout);
  } catch (...) {
    Disconnect();
    throw;
  }
}

namespace {

// The connection component's settings for the session parameters.
void ApplySessionParams(TZMySqlDatabase &c, const TMySessionParams &params) {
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
  // The client library's own reconnect would replace the session behind
  // the model's back, open transaction and locks lost; the session decides.
  c.SetReconnect(false);
  c.SetHttpProxy(params.HttpTunnelUrl);
  c.SetHttpProxyEnable(!params.HttpTunnelUrl.isEmpty());
  c.MySqlHandle()->SetConnectTimeout(params.ConnectTimeout);
  c.MySqlHandle()->SetSecureAuth(params.SecureAuth);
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
}

} // namespace

std::unique_ptr<TMySqlOpenedSession> TMySqlMetaSession::OpenAhead(const TMySessionParams &params) {
  // A connection component of its own, set as the session's will be.
  TZMySqlDatabase c;
  ApplySessionParams(c, params);
  c.Connect();
  std::unique_ptr<TMySqlOpenedSession> opened = OpenMySqlSession(c.MySqlHandle());
  c.Disconnect();
  return opened;
}

void TMySqlMetaSession::OpenSession(std::unique_ptr<TMySqlOpenedSession> opened) {
  TZMySqlDatabase &c = *FConnection;
  ApplySessionParams(c, FParams);
  FTransaction->SetAutoCommit(FParams.AutoCommit);
  // lost until the new session stands
  FLost = true;
  FTablesLocked = false;
  FTemporaryTables = false;
  FDebuggerState = false;
  FExplicitTransaction = false;
  FServerAutoCommitOff = false;
  FChangedSinceCommit = false;
  // A session opened ahead serves this connect only.
  struct TDropOpened {
    TZMySqlTransact &T;
    ~TDropOpened() {
      if (TDirMySqlTransact *handle = T.MySqlHandle())
        handle->SetOpenedSession(nullptr);
    }
  } dropOpened{*FTransaction};
  if (opened && FTransaction->MySqlHandle())
    FTransaction->MySqlHandle()->SetOpenedSession(std::move(opened));
  try {
    FTransaction->Connect();
  } catch (...) {
    try {
      FConnection->Disconnect();
    } catch (...) {
    }
    throw;
  }
  FLost = false;
  FLastUse.start();
}

void TMySqlMetaSession::Disconnect() {
  FLost = false;
  FTablesLocked = false;
  FTemporaryTables = false;
  FDebuggerState = false;
  FExplicitTransaction = false;
  FServerAutoCommitOff = false;
  FChangedSinceCommit = false;
  if (FTransaction->Connected())
    FTransaction->Disconnect();
  if (FConnection->Connected())
    FConnection->Disconnect();
}

bool TMySqlMetaSession::Connected() const {
  return FTransaction->Connected();
}

bool TMySqlMetaSession::AutoCommit() const {
  return FTransaction->AutoCommit();
}

bool TMySqlMetaSession::Reconnect() const {
  return FParams.Reconnect;
}

unsigned long TMySqlMetaSession::ThreadId() const {
  return FTransaction->MySqlHandle() ? FTransaction->MySqlHandle()->ThreadID() : 0;
}

bool TMySqlMetaSession::IsLostConnectionCode(int code) {
  // server gone away, lost during the query, and the forms a dead socket
  // reports before any byte was read
  return code == 2006 || code == 2013 || code == 2055;
}

bool TMySqlMetaSession::HasOpenTransaction() const {
  // With the server's autocommit off every statement may open one.
  if (FExplicitTransaction || FServerAutoCommitOff)
    return true;
  // The component opens transactions of its own only when it is
  // transaction-safe; otherwise the server commits every statement.
  return FTransaction->TransactSafe() && !FTransaction->AutoCommit() &&
         FTransaction->HasUncommittedChanges();
}

bool TMySqlMetaSession::CanReconnectSilently() const {
  return !HasOpenTransaction() && !FTablesLocked && !FTemporaryTables && !FDebuggerState &&
         FStateHolds == 0;
}

void TMySqlMetaSession::RaiseLost(const QString &message, int code) {
  QStringList held;
  if (HasOpenTransaction())
    held << QStringLiteral("an open transaction");
  if (FTablesLocked)
    held << QStringLiteral("table locks");
  if (FTemporaryTables)
    held << QStringLiteral("temporary tables");
  if (FDebuggerState || FStateHolds > 0)
    held << QStringLiteral("debugger state");
  QString text = message;
  if (!held.isEmpty())
    text += QStringLiteral("\r\nThe session held %1, which a new session would not have; it was "
                           "not reopened.")
                .arg(held.join(QStringLiteral(", ")));
  throw EZDatabaseError(text, code);
}

void TMySqlMetaSession::Ping() {
  if (FLost && !Connected())
    RaiseDatabaseError(QStringLiteral("Lost connection to the server"), 2006);
  if (!Connected() || !FTransaction->MySqlHandle())
    RaiseDatabaseError(QStringLiteral("Not connected yet"), -1);
  if (IsHttpTunnel())
    return;
  TDirMySqlTransact *h = FTransaction->MySqlHandle();
  const QString sql = QStringLiteral("PING %1").arg(FParams.Database);
  MonitorList()->InvokeEvent(sql, QString(), h->ThreadIDStr(), true, -1, -1);
  QElapsedTimer timer;
  timer.start();
  const int r = h->Handle() ? MySqlPing(h->Handle()) : -1;
  const QString error = r != 0 ? h->GetError() : QString();
  const int code = r != 0 ? (h->Handle() ? int(MySqlErrno(h->Handle())) : 2006) : 0;
  MonitorList()->InvokeEvent(sql, error, h->ThreadIDStr(), false, int(timer.elapsed()), -1);
  if (r != 0) {
    if (IsLostConnectionCode(code) || !h->Handle())
      FLost = true;
    RaiseDatabaseError(error.isEmpty() ? QStringLiteral("Lost connection to the server") : error,
                       code);
  }
  FLost = false;
  FLastUse.restart();
}

void TMySqlMetaSession::ReconnectNow() {
  if (OnBeforeReconnect)
    OnBeforeReconnect(FParams);
  try {
    if (FTransaction->Connected())
      FTransaction->Disconnect();
  } catch (...) {
    // the old session is gone; closing it may fail
  }
  try {
    if (FConnection->Connected())
      FConnection->Disconnect();
  } catch (...) {
  }
  OpenSession(nullptr);
  ++FReconnectCount;
  RestoreSessionSettings();
}

void TMySqlMetaSession::SafeReconnect() {
  if (!Connected() && !FLost)
    RaiseDatabaseError(QStringLiteral("Not connected yet"), -1);
  if (IsHttpTunnel() && Connected())
    return;
  if (Connected() && !FLost) {
    try {
      Ping();
      return;
    } catch (const EZDatabaseError &) {
      if (!FLost)
        throw;
    }
  }
  if (!CanReconnectSilently())
    RaiseLost(QStringLiteral("Lost connection to the server"), 2013);
  ReconnectNow();
}

void TMySqlMetaSession::EnsureAlive() {
  if (FLost && !Connected()) {
    // an earlier reconnect failed half-way
    if (!FParams.Reconnect || !CanReconnectSilently())
      RaiseLost(QStringLiteral("Lost connection to the server"), 2013);
    ReconnectNow();
    return;
  }
  if (!Connected() || !FTransaction->MySqlHandle())
    RaiseDatabaseError(QStringLiteral("Not connected yet"), -1);
  if (IsHttpTunnel())
    return;
  // A session used a moment ago is taken as alive; after a longer pause
  // (the server drops idle sessions after its wait timeout) it is asked.
  qint64 idleLimit = FPingIdleMs;
  if (FWaitTimeout > 0)
    idleLimit = qMin<qint64>(idleLimit, qint64(FWaitTimeout) * 900);
  if (!FLost && FLastUse.isValid() && FLastUse.elapsed() < idleLimit)
    return;
  try {
    Ping();
    return;
  } catch (const EZDatabaseError &e) {
    if (!FLost)
      throw;
    if (!FParams.Reconnect || !CanReconnectSilently())
      RaiseLost(e.Message(), e.ErrorCode());
  }
  ReconnectNow();
}

void TMySqlMetaSession::RaiseIfFailed(TDirMySqlQuery &query) {
  if (query.Status() == qsCommandOk || query.Status() == qsTuplesOk)
    return;
  const QString error = query.Error();
  const int code = query.ErrorCode();
  query.Close();
  if (IsLostConnectionCode(code))
    FLost = true;
  RaiseDatabaseError(error.isEmpty() ? QStringLiteral("The server sent no result") : error, code);
}

void TMySqlMetaSession::ExecControl(const QString &sql) {
  if (!Connected() || !FTransaction->MySqlHandle())
    RaiseDatabaseError(QStringLiteral("Not connected yet"), -1);
  TDirMySqlTransact *transact = FTransaction->MySqlHandle();
  TDirMySqlQuery query(transact->MySqlConnect(), transact);
  query.SetSql(sql);
  query.Execute();
  RaiseIfFailed(query);
  query.Close();
  FLastUse.restart();
}

qint64 TMySqlMetaSession::Exec(const QString &sql) {
  EnsureAlive();
  const unsigned effects = MySessionStatementEffects(sql);
  qint64 result = 0;
  try {
    // A session setting changes no data: it must not count as a change of
    // the open transaction.
    if (effects == mseSessionSetting)
      ExecControl(sql);
    else
      result = FTransaction->ExecSql(sql);
  } catch (const EZDatabaseError &e) {
    if (IsLostConnectionCode(e.ErrorCode()))
      FLost = true;
    throw;
  }
  FLastUse.restart();
  AfterStatement(effects, IsReadOnlyStatement(sql));
  return result;
}

void TMySqlMetaSession::AfterStatement(unsigned effects, bool readOnly) {
  if (effects & mseLocksTables)
    FTablesLocked = true;
  if (effects & mseUnlocksTables)
    FTablesLocked = false;
  if (effects & mseTemporaryTable)
    FTemporaryTables = true;
  if (effects & mseDebuggerState)
    FDebuggerState = true;
  if (effects & (mseImplicitCommit | mseEndsTransaction)) {
    FExplicitTransaction = false;
    FChangedSinceCommit = false;
  }
  if (effects & mseStartsTransaction)
    FExplicitTransaction = true;
  if ((effects & ~mseDebuggerState) == mseNone && !readOnly)
    FChangedSinceCommit = true;
  if (effects & mseAutoCommitOff)
    FServerAutoCommitOff = true;
  if (effects & mseAutoCommitOn)
    FServerAutoCommitOff = false;
  // The server ended the transaction (DDL commits implicitly, COMMIT and
  // ROLLBACK end it); the component learns of it here, which also opens its
  // next transaction. Not after LOCK TABLES: opening a transaction would
  // release the locks again.
  if (!FTransaction->AutoCommit() && (effects & (mseImplicitCommit | mseEndsTransaction)) &&
      !(effects & (mseLocksTables | mseStartsTransaction)))
    FTransaction->Commit();
  if (effects & mseSessionSetting)
    ReadSessionSettings();
}

int TMySqlMetaSession::ExecBatch(const QString &script) {
  const QStringList statements = SplitMyBatch(script);
  for (int i = 0; i < statements.size(); ++i) {
    try {
      Exec(statements.at(i));
    } catch (const EZDatabaseError &e) {
      throw EMyBatchError(e.Message(), e.ErrorCode(), i + 1, statements.at(i),
                          int(statements.size()));
    } catch (const EDatabaseError &e) {
      throw EMyBatchError(e.Message(), -1, i + 1, statements.at(i), int(statements.size()));
    }
  }
  return int(statements.size());
}

void TMySqlMetaSession::SetLockWaitTimeout(int seconds) {
  FLockWaitTimeout = qMax(0, seconds);
  if (!Connected() || IsHttpTunnel())
    return;
  if (FLockWaitTimeout > 0)
    ExecControl(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(FLockWaitTimeout));
  else
    ExecControl(QStringLiteral("SET SESSION lock_wait_timeout = @@GLOBAL.lock_wait_timeout"));
  ReadSessionSettings();
}

namespace {
const char *const kSessionSettingsSql =
    "SELECT @@SESSION.sql_mode, @@SESSION.lock_wait_timeout, @@SESSION.character_set_client, "
    "@@SESSION.collation_connection";
}

void TMySqlMetaSession::ReadSessionSettings() {
  if (IsHttpTunnel() || !Connected())
    return;
  TMyRows rows;
  try {
    rows = ReadRowsOnce(QString::fromLatin1(kSessionSettingsSql));
  } catch (const EZDatabaseError &) {
    // servers without lock_wait_timeout (before 5.5) keep what they have
    return;
  }
  if (rows.Count() == 0)
    return;
  const QStringList &r = rows.Rows.at(0);
  FSqlMode = r.value(0);
  FSessionLockWait = r.value(1).toInt();
  FNamesCharset = r.value(2);
  FNamesCollation = r.value(3);
  FollowNamesCharset();
}

void TMySqlMetaSession::FollowNamesCharset() {
  // The set the session reads texts in right after it was opened is the
  // registration's choice.
  if (FOpeningNamesCharset.isNull()) {
    FOpeningNamesCharset = FNamesCharset;
    return;
  }
  const TMyCharsetType charset = CharsetForNames(FNamesCharset);
  if (charset != myctUnknown)
    FConnection->SetClientCharset(charset);
}

TMyCharsetType TMySqlMetaSession::CharsetForNames(const QString &names) const {
  if (!FOpeningNamesCharset.isNull() &&
      names.compare(FOpeningNamesCharset, Qt::CaseInsensitive) == 0)
    return FParams.ClientCharset;
  // the server's own name of the three-byte UTF-8
  const TMyCharsetType charset = FindMySqlCharsetByName(
      names.compare(QLatin1String("utf8mb3"), Qt::CaseInsensitive) == 0 ? QStringLiteral("utf8")
                                                                        : names);
  // a set the program cannot write (binary, ucs2, ...) leaves the texts as
  // they went
  if (charset == myctUnknown || MySqlCharsetToEncoding(charset) == ctUndefined)
    return myctUnknown;
  return charset;
}

void TMySqlMetaSession::FollowNamesCharsetOf(TZMySqlTransact &transact) {
  if (&transact == FTransaction.get()) {
    ReadSessionSettings();
    return;
  }
  TDirMySqlTransact *handle = transact.MySqlHandle();
  TZMySqlDatabase *connection = transact.MySqlDatabase();
  if (IsHttpTunnel() || !connection || !transact.Connected() || !handle)
    return;
  TDirMySqlQuery query(handle->MySqlConnect(), handle);
  query.SetSql(QStringLiteral("SELECT @@SESSION.character_set_client"));
  query.Open();
  QString names;
  if (query.Status() == qsTuplesOk && query.FieldCount() == 1) {
    query.First();
    if (!query.Eof())
      names = query.Field(0);
  }
  query.Close();
  // not read (the session was lost): the next statement says so
  if (names.isEmpty())
    return;
  const TMyCharsetType charset = CharsetForNames(names);
  if (charset != myctUnknown)
    connection->SetClientCharset(charset);
}

void TMySqlMetaSession::RestoreSessionSettings() {
  if (IsHttpTunnel())
    return;
  const QString sqlMode = FSqlMode, charset = FNamesCharset, collation = FNamesCollation;
  const int lockWait = FLockWaitTimeout > 0 ? FLockWaitTimeout : FSessionLockWait;
  TMyRows rows;
  try {
    rows = ReadRowsOnce(QString::fromLatin1(kSessionSettingsSql));
  } catch (const EZDatabaseError &) {
    return;
  }
  const QStringList now = rows.Rows.value(0);
  const TMySqlEscapeMode mode = EscapeModeForSqlMode(now.value(0));
  if (!charset.isEmpty() && (now.value(2) != charset || now.value(3) != collation)) {
    QString sql = QStringLiteral("SET NAMES %1").arg(EscapeMySqlString(charset, true, mode));
    if (!collation.isEmpty())
      sql += QStringLiteral(" COLLATE %1").arg(EscapeMySqlString(collation, true, mode));
    ExecControl(sql);
  }
  if (lockWait > 0 && now.value(1).toInt() != lockWait)
    ExecControl(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(lockWait));
  if (!sqlMode.isNull() && now.value(0) != sqlMode)
    ExecControl(
        QStringLiteral("SET SESSION sql_mode = %1").arg(EscapeMySqlString(sqlMode, true, mode)));
  ReadSessionSettings();
}

TMyRows TMySqlMetaSession::ReadRows(const QString &sql) {
  EnsureAlive();
  try {
    return ReadRowsOnce(sql);
  } catch (const EZDatabaseError &e) {
    if (!FLost || IsHttpTunnel() || !FParams.Reconnect || !CanReconnectSilently())
      throw;
  }
  // Reading twice does nothing twice.
  ReconnectNow();
  return ReadRowsOnce(sql);
}

TMyRows TMySqlMetaSession::ReadRowsOnce(const QString &sql) {
  if (!Connected() || !FTransaction->MySqlHandle())
    RaiseDatabaseError(QStringLiteral("Not connected yet"), -1);
  TDirMySqlTransact *transact = FTransaction->MySqlHandle();
  TDirMySqlQuery query(transact->MySqlConnect(), transact);
  query.SetSql(sql);
  query.Open();
  RaiseIfFailed(query);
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
  FLastUse.restart();
  return rows;
}

// ---------------------------------------------------------------------------
// Batches and statement kinds

namespace {
// What ran of the batch: nothing when its first statement failed, so the
// message of a single statement is the server's alone.
QString BatchErrorText(const QString &serverMessage, int statementNumber, int statementCount) {
  if (statementCount <= 1)
    return serverMessage;
  if (statementNumber <= 1)
    return QStringLiteral("%1\r\nStatement 1 of %2 in the batch failed; none of the batch's "
                          "statements was executed.")
        .arg(serverMessage)
        .arg(statementCount);
  return QStringLiteral("%1\r\nStatement %2 of %3 in the batch failed; the statements before it "
                        "were executed.")
      .arg(serverMessage)
      .arg(statementNumber)
      .arg(statementCount);
}
} // namespace

void EMyBatchError::SetObjectRestored(const QString &what) {
  if (FStatementNumber <= 1 || FStatementCount <= 1)
    return;
  SetMessage(QStringLiteral("%1\r\nStatement %2 of %3 in the batch failed; %4 was made again as "
                            "it was before the change.")
                 .arg(FServerMessage)
                 .arg(FStatementNumber)
                 .arg(FStatementCount)
                 .arg(what));
}

EMyBatchError::EMyBatchError(const QString &serverMessage, int errorCode, int statementNumber,
                             const QString &statement, int statementCount)
    : EZDatabaseError(BatchErrorText(serverMessage, statementNumber, statementCount), errorCode),
      FServerMessage(serverMessage), FStatement(statement), FStatementNumber(statementNumber),
      FStatementCount(statementCount) {}

QStringList SplitMyBatch(const QString &script) {
  std::unique_ptr<TZSqlScanner> scanner(CreateScannerByType(dtMySql));
  scanner->SetSkipInitialEmptyLines(true);
  scanner->SetKeepSQLFormatting(true);
  scanner->SetShowEol(true);
  scanner->SetBuffer(script);
  QStringList statements;
  int pos = 0;
  qint64 len = 0, line = 1;
  for (;;) {
    QString statement = scanner->ExtractStatement(pos, len, line);
    if (len == 0)
      break;
    if (statement.startsWith(QChar(0xFEFF)))
      statement.remove(0, 1);
    const QString trimmed = statement.trimmed();
    if (trimmed.isEmpty() || scanner->IsNonexecutableStatement(trimmed))
      continue;
    statements << trimmed;
    if (scanner->Eof())
      break;
  }
  return statements;
}

namespace {
bool IsWordToken(const TToken &t) {
  return t.TokenType.testFlag(ttWord);
}
} // namespace

unsigned MySessionStatementEffects(const QString &sql) {
  TMySQLTokenizer tokenizer(toSkipComments);
  tokenizer.SetText(sql);
  QStringList words; // the leading words, upper case
  bool leading = true, debugger = false, global = false, userVariable = false;
  for (int guard = 0; !tokenizer.Token().IsEnd() && guard < 100000; ++guard) {
    const TToken &t = tokenizer.Token();
    if (t.TokenType.testFlag(ttVersionComment)) {
      tokenizer.NextToken();
      continue;
    }
    if (t.TokenType.testFlag(ttVariable)) {
      const QString v = t.Text.toLower();
      if (v.startsWith(QLatin1String("@vantixdbg_")) || v.startsWith(QLatin1String("@`vantixdbg_")))
        debugger = true;
      if (v.startsWith(QLatin1String("@@global")))
        global = true;
      if (!v.startsWith(QLatin1String("@@")) && words.size() <= 1)
        userVariable = true;
    }
    if (leading) {
      if (IsWordToken(t))
        words << t.UpperText();
      else if (!(t.Text == QLatin1String("(") && words.isEmpty()))
        leading = false;
      if (words.size() >= 6)
        leading = false;
    }
    tokenizer.NextToken();
  }
  unsigned effects = mseNone;
  if (debugger)
    effects |= mseDebuggerState;
  const QString w0 = words.value(0), w1 = words.value(1), w2 = words.value(2);
  if (w0 == QLatin1String("LOCK") &&
      (w1 == QLatin1String("TABLES") || w1 == QLatin1String("TABLE")))
    return effects | mseLocksTables | mseImplicitCommit;
  if (w0 == QLatin1String("UNLOCK") &&
      (w1 == QLatin1String("TABLES") || w1 == QLatin1String("TABLE")))
    return effects | mseUnlocksTables | mseImplicitCommit;
  if (w0 == QLatin1String("FLUSH")) {
    const QString upper = sql.toUpper().simplified();
    if (upper.contains(QLatin1String("WITH READ LOCK")) ||
        upper.contains(QLatin1String("FOR EXPORT")))
      return effects | mseLocksTables | mseImplicitCommit;
    return effects | mseImplicitCommit;
  }
  if (w0 == QLatin1String("CREATE") || w0 == QLatin1String("DROP")) {
    if (w1 == QLatin1String("TEMPORARY"))
      return effects | (w0 == QLatin1String("CREATE") ? mseTemporaryTable : mseNone);
    return effects | mseImplicitCommit;
  }
  static const QStringList implicit = {
      QStringLiteral("ALTER"),     QStringLiteral("RENAME"),  QStringLiteral("TRUNCATE"),
      QStringLiteral("GRANT"),     QStringLiteral("REVOKE"),  QStringLiteral("INSTALL"),
      QStringLiteral("UNINSTALL"), QStringLiteral("ANALYZE"), QStringLiteral("OPTIMIZE"),
      QStringLiteral("REPAIR"),    QStringLiteral("CACHE"),   QStringLiteral("RESET")};
  if (implicit.contains(w0))
    return effects | mseImplicitCommit;
  if (w0 == QLatin1String("CHECK") && w1 == QLatin1String("TABLE"))
    return effects | mseImplicitCommit;
  if (w0 == QLatin1String("LOAD") && w1 == QLatin1String("INDEX"))
    return effects | mseImplicitCommit;
  if (w0 == QLatin1String("COMMIT"))
    return effects | mseEndsTransaction;
  if (w0 == QLatin1String("ROLLBACK")) {
    // ROLLBACK TO SAVEPOINT keeps the transaction open
    if (w1 == QLatin1String("TO") || w2 == QLatin1String("TO"))
      return effects;
    return effects | mseEndsTransaction;
  }
  if ((w0 == QLatin1String("BEGIN") && (words.size() == 1 || w1 == QLatin1String("WORK"))) ||
      (w0 == QLatin1String("START") && w1 == QLatin1String("TRANSACTION")))
    return effects | mseStartsTransaction | mseImplicitCommit;
  if (w0 == QLatin1String("SET")) {
    if (w1 == QLatin1String("PASSWORD"))
      return effects | mseImplicitCommit;
    static const QRegularExpression autoCommit(QStringLiteral("autocommit\\s*:?=\\s*(\\S+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = autoCommit.match(sql);
    if (m.hasMatch()) {
      const QString v = m.captured(1).toUpper();
      if (v.startsWith(QLatin1String("0")) || v.startsWith(QLatin1String("OFF")) ||
          v.startsWith(QLatin1String("FALSE")))
        return effects | mseAutoCommitOff;
      return effects | mseAutoCommitOn | mseImplicitCommit;
    }
    if (w1 == QLatin1String("GLOBAL") || global || w1 == QLatin1String("TRANSACTION") ||
        w1 == QLatin1String("ROLE") || w1 == QLatin1String("DEFAULT") || userVariable)
      return effects;
    return effects | mseSessionSetting;
  }
  return effects;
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
