#include "dataview/MyDataFm.h"

#include "dataview/MyAddGridLevelF.h"
#include "dataview/MyAsyncRunTh.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/GridOptions.h"
#include "appcore/ToolOptions.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySqlMetaSession.h"
#include "platform/ui/DataGrid.h"
#include "shell/ConnectionWait.h"
#include "sqllang/SqlTextRoutines.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace {

TQueryParamsPrompt &ParamsPrompt() {
  static TQueryParamsPrompt prompt;
  return prompt;
}

bool AllowParams() {
  TBaseAppSettings *settings = GetAppSettings();
  return !settings || settings->Tools()->AllowParams();
}

bool DoNotRecCount() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Tools()->TableEditor()->DoNotRecCount();
}

TZMySqlQuery *MyQuery(TDataSet *DataSet) {
  return qobject_cast<TZMySqlQuery *>(DataSet);
}

} // namespace

void SetQueryParamsPrompt(TQueryParamsPrompt Prompt) {
  ParamsPrompt() = std::move(Prompt);
}

// ---------------------------------------------------------------------------
// Options

void TMyDataStaticOptions::LoadAppSettings(TManagerDatabase *DB) {
  TDataStaticOptions::LoadAppSettings(DB);
  if (auto *my = qobject_cast<TMyDatabase *>(DB)) {
    FSharedConnection = my->property("SharedConnection").toBool();
  } else {
    TBaseAppSettings *settings = GetAppSettings();
    FSharedConnection = settings && settings->Grid()->SharedConnection();
  }
  // Whole results are always kept on the client.
  SetStoreResult(true);
}

// ---------------------------------------------------------------------------
// Creation

TMyDataFrame::TMyDataFrame(QObject *AOwner) : TZThreadedDataFrame(AOwner) {
  FdbData = new TZMySqlDatabase(this);
  FdbData->setObjectName(QStringLiteral("dbData"));
  FdbData->SetPort(QStringLiteral("3306"));
  FdbData->SetLoginPrompt(false);
  FtrData = new TZMySqlTransact(this);
  FtrData->setObjectName(QStringLiteral("trData"));
  FtrData->SetDatabase(FdbData);
  FtrData->SetAutoCommit(false);
  FtrData->SetTransactSafe(false);
  FqData = MakeQuery(QStringLiteral("qData"));
  FqData->SetOptions(ZOpt(doHourGlass) | ZOpt(doAutoFillDefs) | ZOpt(doUseRowId) |
                     ZOpt(doRefreshAfterPost) | ZOpt(doReadOnlyPartialQuery));
  FqData->SetRequestLive(true);
  FqData->SetParamCheck(true);
  FqData->SetDatabase(FdbData);
  FqData->SetTransaction(FtrData);
  FqData->BeforePost = [this](TDataSet *) {
    ReopenDeadTunnel();
    if (!TransactSafe())
      KeepAlive(false);
  };

  FdbCount = new TZMySqlDatabase(this);
  FdbCount->setObjectName(QStringLiteral("dbCount"));
  FdbCount->SetPort(QStringLiteral("3306"));
  FdbCount->SetLoginPrompt(false);
  FtrCount = new TZMySqlTransact(this);
  FtrCount->setObjectName(QStringLiteral("trCount"));
  FtrCount->SetDatabase(FdbCount);
  FtrCount->SetAutoCommit(false);
  FtrCount->SetTransactSafe(false);
  FqCount = MakeQuery(QStringLiteral("qCount"));
  FqCount->SetOptions(ZOpt(doHourGlass) | ZOpt(doAutoFillDefs) | ZOpt(doQuickOpen) |
                      ZOpt(doUseRowId) | ZOpt(doSqlFilter));
  FqCount->SetDatabase(FdbCount);
  FqCount->SetTransaction(FtrCount);

  FPingTimer = new QTimer(this);
  FPingTimer->setObjectName(QStringLiteral("PingTimer"));
  connect(FPingTimer, &QTimer::timeout, this, &TMyDataFrame::PingTimerTimer);

  DS()->SetDataSet(FqData);
  FDataSetInfoMap.Put(FqData, std::make_unique<TDataSetInfo>());
  FPrevIsAsyncExec = IsAsyncFetch();
  auto tabChanged = dgData()->OnActiveTabChanged;
  dgData()->OnActiveTabChanged = [this, tabChanged](TDataGridLevel *level) {
    if (tabChanged)
      tabChanged(level);
    dgDataActiveTabChanged();
  };
  CreateValueActions();
  CreateExportActions();
}

TMyDataFrame::~TMyDataFrame() {
  BeforeDestroy();
}

TZMySqlQuery *TMyDataFrame::MakeQuery(const QString &Name) {
  auto *q = new TZMySqlQuery(this);
  q->setObjectName(Name);
  q->SetExtraOptions(MyOpt(moStoreResult));
  return q;
}

std::unique_ptr<TDataStaticOptions> TMyDataFrame::CreateStaticOptions() {
  return std::make_unique<TMyDataStaticOptions>(this);
}

TMyDataStaticOptions *TMyDataFrame::MyStaticOptions() const {
  return static_cast<TMyDataStaticOptions *>(DataStaticOptions());
}

TMyDatabase *TMyDataFrame::MyDatabase() const {
  return qobject_cast<TMyDatabase *>(Database());
}

bool TMyDataFrame::Shared() const {
  return MyStaticOptions()->SharedConnection();
}

TDataSet *TMyDataFrame::Query() const {
  return FSingleDataSet ? FqData : FBatchDataSet;
}

TZMySqlTransact *TMyDataFrame::Transaction() const {
  return FqData ? qobject_cast<TZMySqlTransact *>(FqData->Transaction()) : nullptr;
}

void TMyDataFrame::SetTransaction(TZMySqlTransact *Value) {
  if (FqData)
    FqData->SetTransaction(Value ? Value : FtrData);
}

bool TMyDataFrame::FetchAll() const {
  return FqData && FqData->HasOption(doQueryAllRecords);
}

void TMyDataFrame::SetFetchAll(bool Value) {
  if (FqData)
    FqData->SetOptions(Value ? FqData->Options() | ZOpt(doQueryAllRecords)
                             : FqData->Options() & ~ZOpt(doQueryAllRecords));
}

// ---------------------------------------------------------------------------
// Sessions

void TMyDataFrame::SetDatabase(TManagerDatabase *Value) {
  if (Value == Database()) {
    TZThreadedDataFrame::SetDatabase(Value);
    return;
  }
  TZThreadedDataFrame::SetDatabase(Value);
  BindSessions(MyDatabase());
}

void TMyDataFrame::CopyConnection(TZMySqlDatabase *Target) const {
  TMyDatabase *db = MyDatabase();
  if (!db || !Target)
    return;
  TZMySqlDatabase *source = db->Connection();
  Target->Assign(source);
  CopyMySqlConnectSettings(*source->MySqlHandle(), *Target->MySqlHandle());
  Target->SetLoginPrompt(false);
  // The database's own session reopens itself and so leaves the client
  // library's reconnect off; the frame's sessions have no keeper but the
  // library, which reopens them when the registration asks for it (not a
  // transaction-safe one: see InitUseTran).
  Target->SetReconnect(db->ReconnectEnabled());
}

bool TMyDataFrame::ConnectSession(TZMySqlTransact *Tr) const {
  // What shows of the frame: in a window with its results hidden, the
  // window's page that holds them.
  QWidget *owner = const_cast<TMyDataFrame *>(this);
  while (owner && !owner->isVisible())
    owner = owner->parentWidget();
  TMyDatabase *db = MyDatabase();
  const QString caption = db ? GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                                   QStringLiteral("Connecting to %s on %s..."),
                                                   {db->Name(), GetDatabaseHostDisplayName(db)})
                             : QString();
  const QPointer<const TMyDataFrame> alive(this);
  return ConnectSessionWithWaitingPanel(owner, Tr, caption) && alive;
}

void TMyDataFrame::BindSessions(TMyDatabase *DB) {
  if (!DB || !FqData)
    return;
  if (Shared()) {
    for (TZMySqlQuery *q : {FqData, FqCount}) {
      q->SetDatabase(DB->Connection());
      q->SetTransaction(DB->Transaction());
    }
    return;
  }
  CopyConnection(FdbData);
  FtrData->SetDatabase(FdbData);
  FtrData->SetReopenQueryOnLost(DB->Transaction()->ReopenQueryOnLost());
  FqData->SetDatabase(FdbData);
  FqData->SetTransaction(FtrData);
  CopyConnection(FdbCount);
  FtrCount->SetDatabase(FdbCount);
  FqCount->SetDatabase(FdbCount);
  FqCount->SetTransaction(FtrCount);
}

bool TMyDataFrame::UseTransactions() const {
  TMyDatabase *db = MyDatabase();
  return !MyStaticOptions()->ForceDisableTransaction() && TZThreadedDataFrame::UseTransactions() &&
         db && db->IsTransactSupported();
}

void TMyDataFrame::InitUseTran() {
  TZThreadedDataFrame::InitUseTran();
  FTunnelCancelled = false;
  TZMySqlTransact *tr = Transaction();
  TMyDatabase *db = MyDatabase();
  if (!tr || !db)
    return;
  if (Shared()) {
    // The database's own session keeps its own transaction settings.
    if (!db->Active())
      db->Connect();
  } else {
    // A run on the frame's own sessions after the SSH forward died: they
    // would reconnect to the dead forward's port for ever. An SSH server
    // still away fails the run with its reason, as a server error would.
    try {
      ReopenDeadTunnel();
    } catch (const ESSHException &e) {
      throw EZDatabaseError(e.Message());
    }
    tr->SetTransactSafe(UseTransactions());
    tr->SetAutoCommit(false);
    if (!tr->Connected()) {
      if (auto *connection = qobject_cast<TZMySqlDatabase *>(tr->Database())) {
        if (!connection->Connected())
          CopyConnection(connection);
        // A session the library opened again by itself would run the
        // statements that follow outside the transaction the frame keeps.
        connection->SetReconnect(db->ReconnectEnabled() && !tr->TransactSafe());
      }
      FUserTransaction = false;
      FTablesLocked = false;
      // Cancel of the wait ends the run, as a stop of it does.
      if (!ConnectSession(tr))
        Abort();
      FPingTime = TickCount();
      const quint32 interval = PingInterval(static_cast<quint32>(db->ConnectionWaitTimeout()));
      FPingTimer->setInterval(static_cast<int>(interval));
      if (tr->TransactSafe() && interval > 0)
        FPingTimer->start();
      else
        FPingTimer->stop();
    }
  }
  if (!Shared()) {
    KeepSessionTransaction(tr);
    FollowUserTransaction(tr);
  }
  if (OnInitTransaction)
    OnInitTransaction(this);
}

void TMyDataFrame::KeepSessionTransaction(TZMySqlTransact *Transact) {
  // A COMMIT or ROLLBACK typed by the user, or a statement that commits by
  // itself (DDL), ends the transaction the frame keeps open; what ran after
  // it was committed at once, while Commit and Rollback were still offered
  // for it. The next statement opens a new transaction first. Not while
  // tables are locked: a new transaction would unlock them.
  TMyDatabase *db = MyDatabase();
  if (!Transact || !Transact->TransactSafe() || !Transact->Connected() || !db ||
      db->DBConnectionType() == dbctHTTP)
    return;
  const unsigned effects = MySessionStatementEffects(GetDataSetSQL(Query()));
  PMYSQL handle = Transact->MySqlHandle() ? Transact->MySqlHandle()->Handle() : nullptr;
  if (handle && !FTablesLocked && !(handle->server_status & SERVER_STATUS_IN_TRANS) &&
      !(effects & (mseStartsTransaction | mseLocksTables | mseUnlocksTables)))
    Transact->StartTransaction();
  if (effects & mseLocksTables)
    FTablesLocked = true;
  else if (effects & mseUnlocksTables)
    FTablesLocked = false;
}

void TMyDataFrame::AfterExec(bool Success) {
  TZThreadedDataFrame::AfterExec(Success);
  // After a SET NAMES the statements that follow, and the edits of the rows,
  // go in the set the session now reads texts in.
  if (Success && (MySessionStatementEffects(GetDataSetSQL(Query())) & mseSessionSetting) &&
      !IsSessionBusy()) {
    if (TZMySqlTransact *tr = Transaction(); tr && MyDatabase())
      MyDatabase()->Session().FollowNamesCharsetOf(*tr);
  }
  // A statement that ended the frame's transaction (the user's COMMIT or
  // ROLLBACK, DDL) leaves nothing pending: the next run, Commit and closing
  // have no change to commit or to speak of.
  TZMySqlTransact *tr = Transaction();
  TMyDatabase *db = MyDatabase();
  if (Shared() || !tr || !tr->TransactSafe() || !tr->Connected() || !db ||
      db->DBConnectionType() == dbctHTTP || IsSessionBusy())
    return;
  PMYSQL handle = tr->MySqlHandle() ? tr->MySqlHandle()->Handle() : nullptr;
  if (handle && !(handle->server_status & SERVER_STATUS_IN_TRANS)) {
    FHasUncommitedChanges = false;
    tr->TransactionEnded();
  }
}

void TMyDataFrame::FollowUserTransaction(TZMySqlTransact *Transact) {
  TMyDatabase *db = MyDatabase();
  if (!db || !Transact || Transact->TransactSafe() || !db->ReconnectEnabled() ||
      db->DBConnectionType() == dbctHTTP)
    return;
  const unsigned effects = MySessionStatementEffects(GetDataSetSQL(Query()));
  if (effects & mseStartsTransaction)
    FUserTransaction = true;
  else if (effects & (mseEndsTransaction | mseImplicitCommit))
    FUserTransaction = false;
  else
    return;
  // A session lost inside the transaction is reported, not replaced: the
  // statements would run on without its changes, each committed at once.
  const bool reconnect = !FUserTransaction;
  if (auto *connection = qobject_cast<TZMySqlDatabase *>(Transact->Database()))
    connection->SetReconnect(reconnect);
  if (Transact->MySqlHandle() && Transact->MySqlHandle()->Handle()) {
    char on = reconnect ? 1 : 0;
    MySqlOptions(Transact->MySqlHandle()->Handle(), MYSQL_OPT_RECONNECT_, &on);
  }
}

void TMyDataFrame::Ping() {
  TMyDatabase *db = MyDatabase();
  if (db && db->DBConnectionType() == dbctHTTP)
    return;
  if (TZMySqlTransact *tr = Transaction())
    tr->Ping();
}

void TMyDataFrame::KeepAlive(bool Force) {
  TMyDatabase *db = MyDatabase();
  const quint32 now = TickCount();
  const quint32 due = PingInterval(db ? static_cast<quint32>(db->ConnectionWaitTimeout()) : 0);
  if (!Force && now - FPingTime <= due)
    return;
  try {
    Ping();
    FPingTime = now;
  } catch (...) {
    // A lost session is met and reported by the next statement.
  }
}

void TMyDataFrame::ReopenDeadTunnel() {
  // The frame's own sessions reach the server through the database's SSH
  // forward. When that died, only the database's session can open it again
  // (on the same local port); the frame's sessions then reconnect through it.
  TMyDatabase *db = MyDatabase();
  if (Shared() || !db || !db->Active() || db->DBConnectionType() != dbctSSH ||
      !db->ReconnectEnabled() || SshTunnelIsAlive(db->SSHListenPort()))
    return;
  // Still unreachable: the reason (the SSH server's, not the local
  // forward's) stops the post or the delete, which keeps the record.
  db->SafeReconnect();
  KeepAlive(true);
}

void TMyDataFrame::PingTimerTimer() {
  // A runner may be using the session, also for a run that is waited for.
  if (IsSessionBusy())
    return;
  KeepAlive(true);
}

bool TMyDataFrame::InTransaction() const {
  TZMySqlTransact *tr = Transaction();
  return tr && tr->Connected();
}

bool TMyDataFrame::HasUncommitedChanges() const {
  TZMySqlTransact *tr = Transaction();
  return TZThreadedDataFrame::HasUncommitedChanges() && TransactSafe() && tr &&
         tr->HasUncommittedChanges();
}

bool TMyDataFrame::TransactSafe() const {
  TZMySqlTransact *tr = Transaction();
  return tr && tr->TransactSafe();
}

qint64 TMyDataFrame::RowsAffected() const {
  TZMySqlQuery *q = MyQuery(Query());
  return q ? q->RowsAffected() : 0;
}

QString TMyDataFrame::InfoMessage() const {
  // The script on the web server runs the statement whether or not anyone
  // waits for its reply, and commits it as any other.
  if (FTunnelCancelled)
    return QStringLiteral("The HTTP tunnel stopped waiting for the statement's reply; the web "
                          "server may still run the statement to its end, and then its changes "
                          "are kept.");
  TZMySqlTransact *tr = Transaction();
  if (!tr || !tr->Connected() || !tr->MySqlHandle() || IsSessionBusy())
    return QString();
  try {
    return tr->MySqlHandle()->GetWarningMsg();
  } catch (...) {
    return QString();
  }
}

void TMyDataFrame::Close() {
  TZThreadedDataFrame::Close();
  if (Reopening())
    return;
  FPingTimer->stop();
  if (Shared())
    return;
  for (const auto &[tr, db] : {std::pair{FtrData, FdbData}, {FtrCount, FdbCount}}) {
    if (tr && tr->Connected())
      tr->Disconnect();
    if (db && db->Connected())
      db->Disconnect();
  }
}

void TMyDataFrame::CloseQuery(bool Reopen) {
  if (FBatchExecuting)
    return;
  PostAllIfEditing(false);
  TZThreadedDataFrame::CloseQuery(Reopen);
  if (FqData)
    FqData->SetSortFields(QStringList());
}

// ---------------------------------------------------------------------------
// Transactions

void TMyDataFrame::CommitOrRaise() {
  if (!Database() || !Database()->property("UseTransactions").toBool() || !InTransaction())
    return;
  // A record that cannot be posted is not committed without: the error
  // was shown and the edit stays.
  if (!PostAllIfEditing(false))
    Abort();
  Transaction()->Commit();
  FHasUncommitedChanges = false;
}

void TMyDataFrame::Commit() {
  try {
    CommitOrRaise();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    ShowErrorBox(e.Message());
  }
}

void TMyDataFrame::RollbackOrRaise() {
  if (!Database() || !Database()->property("UseTransactions").toBool() || !InTransaction())
    return;
  const auto clear = qScopeGuard([this] { FHasUncommitedChanges = false; });
  if (FqData && (FqData->State() == dsEdit || FqData->State() == dsInsert))
    FqData->Cancel();
  try {
    Transaction()->Rollback();
  } catch (const EZDatabaseError &e) {
    // The session went away with its transaction, so nothing is left to
    // roll back; the dead session is closed, and the next statement opens
    // a new one (it would answer "gone away" for ever).
    const int code = e.ErrorCode();
    if (!Shared() && (code == 2006 || code == 2013 || code == 2055))
      try {
        Transaction()->Disconnect();
      } catch (...) {
      }
    throw;
  }
}

void TMyDataFrame::Rollback() {
  try {
    RollbackOrRaise();
  } catch (const Exception &e) {
    ShowErrorBox(e.Message());
  }
}

void TMyDataFrame::EndTransaction() {
  Rollback();
}

// ---------------------------------------------------------------------------
// Statements

bool TMyDataFrame::CheckParams() {
  TZMySqlQuery *q = MyQuery(Query());
  if (!q || q->ParamCount() == 0 || !AllowParams() || !ParamsPrompt())
    return true;
  return ParamsPrompt()(q->Params());
}

QString TMyDataFrame::GetDataSetSQL(TDataSet *DataSet) const {
  TZMySqlQuery *q = MyQuery(DataSet);
  return q ? q->Sql() : QString();
}

void TMyDataFrame::SetDataSetSQL(TDataSet *DataSet, const QString &SQL, bool CheckParams) {
  TZMySqlQuery *q = MyQuery(DataSet);
  if (!q)
    return;
  if (CheckParams) {
    const bool allow = AllowParams();
    q->SetParamCheck(allow);
    q->SetOptions(allow ? q->Options() & ~ZOpt(doParamsAsIs) : q->Options() | ZOpt(doParamsAsIs));
  }
  q->SetSql(SQL);
}

void TMyDataFrame::SetSQL(const QString &Value) {
  InitBatchDataSet();
  TZThreadedDataFrame::SetSQL(Value);
}

bool TMyDataFrame::IsSQLEmpty() const {
  // The page statement the frame wrote itself does not count as SQL of the
  // caller's: a table frame goes on reading pages.
  const QString sql = GetDataSetSQL(Query()).trimmed();
  return sql.isEmpty() || (!FLastTableSQL.isEmpty() && sql == FLastTableSQL);
}

bool TMyDataFrame::StreamsTablePage() {
  // A table's rows stream over a session of the dataset's own, so that
  // the first ones show at once and the rest come in steps; a query's
  // result, a page read whole on purpose and a session that cannot stream
  // are stored whole. The stream's session sees only what was committed:
  // with changes of the frame's own transaction pending the rows come
  // over that transaction. Only InnoDB tables stream, where the stream's
  // reading holds no lock that a change of a row would wait for.
  if (FTableName.isEmpty() || !IsSQLEmpty() || Shared() || FetchAll() || !FdbData ||
      FdbData->HttpProxyEnable())
    return false;
  if (TZMySqlTransact *tr = Transaction();
      !tr || (tr->TransactSafe() && tr->HasUncommittedChanges()))
    return false;
  TMyDatabase *db = MyDatabase();
  if (!db || !db->Connection() || db->Connection()->HttpProxyEnable())
    return false;
  try {
    TMyTable *table = db->Tables()->FindByName(FTableName);
    if (!table && !db->Tables()->Refreshed()) {
      db->Tables()->Refresh();
      table = db->Tables()->FindByName(FTableName);
    }
    if (table && table->EngineName().isEmpty() && !table->Refreshed())
      table->Refresh();
    return table && table->EngineName().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
  } catch (...) {
    return false;
  }
}

bool TMyDataFrame::DataSetStreams(TDataSet *DataSet) const {
  TZMySqlQuery *q = MyQuery(DataSet);
  return q && !q->HasExtraOption(moStoreResult);
}

void TMyDataFrame::EndDataSetStream(TDataSet *DataSet) {
  if (TZMySqlQuery *q = MyQuery(DataSet))
    q->EndStream();
}

QString TMyDataFrame::DataSetStreamError(TDataSet *DataSet) const {
  // The end of the rows and a failure while they come look the same to the
  // stream; its session tells them apart.
  TZMySqlQuery *q = MyQuery(DataSet);
  TDirMySqlQuery *rows = q ? q->MySqlQuery() : nullptr;
  TDirMySqlTransact *session = q ? q->UseTransact() : nullptr;
  if (!rows || rows->StoreResult() || !rows->Active() || !rows->GetEof() || !session ||
      !session->Handle() || MySqlErrno(session->Handle()) == 0)
    return QString();
  return session->Error();
}

void TMyDataFrame::SetupDataSet(TDataSet *DataSet) {
  TZMySqlQuery *q = MyQuery(DataSet);
  if (!q)
    return;
  if (DataSet == FqData && StreamsTablePage())
    q->SetExtraOptions((q->ExtraOptions() & ~MyOpt(moStoreResult)) | MyOpt(moGridDateTime));
  else
    q->SetExtraOptions(q->ExtraOptions() | MyOpt(moStoreResult) | MyOpt(moGridDateTime));
  TZDatasetOptions options = ZOpt(doHourGlass) | ZOpt(doAutoFillDefs) | ZOpt(doQuickOpen) |
                             ZOpt(doUseRowId) | ZOpt(doSqlFilter) | ZOpt(doRefreshAfterPost) |
                             ZOpt(doReadOnlyPartialQuery);
  if (IsSQLSort())
    options |= ZOpt(doSqlSort);
  q->SetOptions(options | (q->Options() & (ZOpt(doParamsAsIs) | ZOpt(doQueryAllRecords))));
}

void TMyDataFrame::HookDataSetEvents(TDataSet *DataSet) {
  TZThreadedDataFrame::HookDataSetEvents(DataSet);
  if (DataSet && DataSet == FqData)
    DataSet->BeforeOpen = [this](TDataSet *d) {
      // Opened again with changes of the frame's transaction pending (a
      // reopen, the next page): the rows come over that transaction.
      TZMySqlQuery *q = MyQuery(d);
      TZMySqlTransact *tr = q ? qobject_cast<TZMySqlTransact *>(q->Transaction()) : nullptr;
      if (q && !q->HasExtraOption(moStoreResult) &&
          (!tr || (tr->TransactSafe() && tr->HasUncommittedChanges())))
        q->SetExtraOptions(q->ExtraOptions() | MyOpt(moStoreResult));
    };
  if (DataSet)
    DataSet->OnNewRecord = [this](TDataSet *d) { BeforeInsertRecord(d); };
  if (TZMySqlQuery *q = MyQuery(DataSet))
    q->OnKeylessUpdateRecordEvent = [this](TDataSet *, const QString &table, bool &allow) {
      allow = AskKeylessTableEdit(table);
    };
}

void TMyDataFrame::UnhookDataSetEvents(TDataSet *DataSet) {
  TZThreadedDataFrame::UnhookDataSetEvents(DataSet);
  if (DataSet && DataSet == FqData)
    DataSet->BeforeOpen = nullptr;
  if (DataSet)
    DataSet->OnNewRecord = nullptr;
  if (TZMySqlQuery *q = MyQuery(DataSet))
    q->OnKeylessUpdateRecordEvent = nullptr;
}

void TMyDataFrame::BeforeDeleteRecord(TDataSet *DataSet) {
  TZThreadedDataFrame::BeforeDeleteRecord(DataSet);
  ReopenDeadTunnel();
  if (!TransactSafe())
    KeepAlive(false);
}

void TMyDataFrame::BeforeInsertRecord(TDataSet *DataSet) {
  if (!DataSet)
    return;
  DataSet->SetTag(DataSet->Tag() | 4);
  const auto clear = qScopeGuard([DataSet] { DataSet->SetTag(DataSet->Tag() & ~qintptr(4)); });
  TZThreadedDataFrame::BeforeInsertRecord(DataSet);
}

void TMyDataFrame::OpenQuery() {
  FExtError.clear();
  if (IsAsyncExec() && RecordsTotal() < 0 && ShowLimit() && !DoNotRecCount())
    CountRecords();
  TZThreadedDataFrame::OpenQuery();
}

void TMyDataFrame::ExecDataSet(TDataSet *DataSet) {
  if (TZMySqlQuery *q = MyQuery(DataSet))
    q->ExecSql();
}

void TMyDataFrame::AfterOpenDataSet(TDataSet *DataSet) {
  if (IsAsyncExec() && !ShowLimit() && DataSet->Active()) {
    FRecordsTotal = DataSet->RecordCount();
    if (TDataSetInfo *info = FDataSetInfoMap.Get(DataSet))
      info->RecordsTotal = FRecordsTotal;
  }
  TZThreadedDataFrame::AfterOpenDataSet(DataSet);
}

void TMyDataFrame::CollectRecordSets() {
  TZMySqlQuery *q = MyQuery(Query());
  if (!q)
    return;
  try {
    while (TZMySqlQuery *next = q->NextResult()) {
      next->setParent(this);
      next->Open();
      FRecordSetList << next;
      auto info = std::make_unique<TDataSetInfo>();
      info->RecordsFetched = info->RecordsTotal = next->RecordCount();
      FDataSetInfoMap.Put(next, std::move(info));
    }
  } catch (const Exception &e) {
    // The results that came are shown; the statement that failed is told
    // with the result text.
    FExtError = e.Message();
  }
}

void TMyDataFrame::UpdateDataSetEditable(TDataSet *DataSet) {
  if (!DataSet)
    return;
  DataSet->SetTag(DataSet->Tag() | 2);
  try {
    if (DataSet->Active() && !DataSet->CanModify())
      return;
    if (!FRecordSetList.isEmpty())
      return;
    if (IsSingleTableSelect(GetDataSetSQL(DataSet)))
      DataSet->SetTag(DataSet->Tag() & ~qintptr(2));
  } catch (...) {
    DataSet->SetTag(DataSet->Tag() | 2);
  }
}

bool TMyDataFrame::IsReadOnly() const {
  return IsReadOnlyDataSet(FqData);
}

// ---------------------------------------------------------------------------
// Table pages and counting

QString TMyDataFrame::QuoteName(const QString &Name) const {
  TMyDatabase *db = MyDatabase();
  return QuoteMySqlIdentifierIfNeeded(Name, db ? db->UseQuotes() : true);
}

void TMyDataFrame::OpenTablePage(bool LoadAll) {
  QStringList keys;
  TDataSetInfo *info = FDataSetInfoMap.Get(Query());
  TMyDatabase *db = MyDatabase();
  // With the server sorting by the grid's columns the key seeds that sort
  // when the table is opened; otherwise the key's order is written into the
  // page statement, where it follows the grid's sort columns: rows that sort
  // alike on them keep one order from page to page, so that each row shows
  // on one page only.
  const bool serverSort = DataStaticOptions()->SQLSort() && IsSQLSort();
  const bool seedSort = serverSort && InExecute();
  if (db && GetOwnerObjectType() == 1 && !LoadAll) {
    TMyTable *table = db->Tables()->FindByName(FTableName);
    if (!table && !db->Tables()->Refreshed()) {
      db->Tables()->Refresh();
      table = db->Tables()->FindByName(FTableName);
    }
    if (table && !table->Refreshed())
      table->Refresh();
    const TMyIndex *key = nullptr;
    if (table)
      for (int i = 0; i < table->Indices()->Count(); ++i) {
        const TMyIndex *index = table->Indices()->GetItems(i);
        if (index->Primary()) {
          key = index;
          break;
        }
        if (!key && index->Unique())
          key = index;
      }
    if (key) {
      if (seedSort && info)
        info->SortedFields().Clear();
      // A unique key whose columns may be NULL holds many rows under NULL:
      // the table's other columns follow it, so that those rows too keep
      // one order from page to page.
      QStringList order;
      bool mayRepeat = false;
      for (const TMyIndexPart &part : key->Parts()) {
        order << part.FieldName;
        const TMyField *column = table->Fields()->FindByName(part.FieldName);
        mayRepeat = mayRepeat || !column || !(column->Flags() & myffNotNull);
      }
      const int keyParts = int(order.size());
      if (mayRepeat)
        for (int i = 0; i < table->Fields()->Count(); ++i)
          if (const QString name = table->Fields()->GetItems(i)->Name();
              !order.contains(name, Qt::CaseInsensitive))
            order << name;
      for (int i = 0; i < order.size(); ++i) {
        if (seedSort && i < keyParts) {
          if (info)
            info->SortedFields().Add()->SetFieldName(order[i]);
        } else if (!info || info->SortedFields().IndexOf(order[i]) < 0) {
          // A column the grid sorts by already is not named twice.
          keys << QuoteName(order[i]);
        }
      }
    }
  }
  ApplySortFields(Query(), false);
  FLastTableSQL = TablePageSQL(QuoteName(FTableName), keys.join(QStringLiteral(", ")), RecordFrom(),
                               RecordCount(), LoadAll);
  if (TZMySqlQuery *q = MyQuery(Query()))
    q->SetSql(FLastTableSQL);
  OpenQuery();
}

int TMyDataFrame::CountRecords() {
  if (FTableName.isEmpty() || !FqCount)
    return -1;
  FqCount->Close();
  FqCount->SetSql(TableCountSQL(QuoteName(FTableName)));
  // The rows that a filter run by the server leaves are counted, so that the
  // pages end where its rows end. The grid's filter is taken as the user has
  // it now: the data query may still hold the one being cleared.
  QString filter;
  if (IsSQLFilter() && RootView() && RootView()->Filter().Active())
    filter = QuoteFilterFieldNames(RootView(), RootView()->FilterText()).trimmed();
  FqCount->SetFilterText(filter);
  FqCount->SetFiltered(!filter.isEmpty());
  // With changes of the frame's transaction pending, the pages come over
  // that transaction, and only there do its inserted and deleted rows count:
  // the count session saw the committed rows alone, so Next Page missed the
  // rows inserted past the last page. On a runner's busy session the total
  // stays unknown.
  if (TZMySqlTransact *own = Transaction();
      !Shared() && own && own->TransactSafe() && own->Connected() && own->HasUncommittedChanges()) {
    if (IsAsyncExec() || IsSessionBusy())
      return -1;
    return CountOver(own);
  }
  auto *tr = qobject_cast<TZMySqlTransact *>(FqCount->Transaction());
  if (IsAsyncExec()) {
    try {
      if (tr && !tr->Connected()) {
        if (auto *c = qobject_cast<TZMySqlDatabase *>(tr->Database()); c && !c->Connected())
          CopyConnection(c);
        // Without the session the total stays unknown.
        if (!ConnectSession(tr))
          return -1;
      }
      QPointer<TMyDataFrame> self(this);
      StartRunner(FqCount, false,
                  [self](TBaseAsyncRunThread *r, TDataSet *, const QString &, const QString &) {
                    if (self)
                      self->CountEnded(r);
                  });
    } catch (...) {
      // An unknown total is no error.
    }
    return -1;
  }
  try {
    if (tr && !tr->Connected()) {
      if (auto *c = qobject_cast<TZMySqlDatabase *>(tr->Database()); c && !c->Connected())
        CopyConnection(c);
      tr->Connect();
    }
    FqCount->Open();
    const int total =
        FqCount->IsEmpty() ? -1 : static_cast<int>(FqCount->Fields()->Fields(0)->AsLargeInt());
    FqCount->Close();
    return total;
  } catch (...) {
    try {
      FqCount->Close();
    } catch (...) {
    }
    return -1;
  }
}

int TMyDataFrame::CountOver(TZMySqlTransact *Transact) {
  FqCount->SetDatabase(Transact->Database());
  FqCount->SetTransaction(Transact);
  const auto back = qScopeGuard([this] {
    try {
      FqCount->Close();
    } catch (...) {
    }
    FqCount->SetDatabase(FdbCount);
    FqCount->SetTransaction(FtrCount);
  });
  try {
    FqCount->Open();
    return FqCount->IsEmpty() ? -1 : static_cast<int>(FqCount->Fields()->Fields(0)->AsLargeInt());
  } catch (...) {
    return -1;
  }
}

void TMyDataFrame::CountEnded(TBaseAsyncRunThread *Runner) {
  RunnerEnded(Runner);
  if (FqCount->Active() && !FqCount->IsEmpty()) {
    FRecordsTotal = static_cast<int>(FqCount->Fields()->Fields(0)->AsLargeInt());
    if (TDataSetInfo *info = FDataSetInfoMap.Get(FqData))
      info->RecordsTotal = FRecordsTotal;
    if (Query() && Query()->Active()) {
      UpdateRecordsStatus();
      LimitChanged();
    }
  }
  UpdateLimitActions();
  try {
    FqCount->Close();
    if (!Shared() && FtrCount->Connected())
      FtrCount->Disconnect();
  } catch (...) {
  }
}

void TMyDataFrame::LimitChanged() {
  TZThreadedDataFrame::LimitChanged();
  const TLimitHints hints = LimitHints(RecordFrom(), RecordCount(), RecordsTotal());
  aLimitFirst()->setToolTip(hints.First);
  aLimitPrev()->setToolTip(hints.Prior);
  aLimitNext()->setToolTip(hints.Next);
  aLimitLast()->setToolTip(hints.Last);
  const int type = GetOwnerObjectType();
  if ((type == 1 || type == 30) && !DataStaticOptions()->SelectAll() && !FTableName.isEmpty())
    SetStatusText(5, DataFrameTexts::LimitEx(RecordFrom(), RecordCount()));
  else
    SetStatusText(5, QString());
}

// ---------------------------------------------------------------------------
// Runners and cancelling

bool TMyDataFrame::IsAsyncExec() const {
  TMyDatabase *db = MyDatabase();
  return GetOwnerObjectType() != 8 && !Shared() && db &&
         db->property("AsyncQueryExecution").toBool();
}

bool TMyDataFrame::WaitsForRunner(TDataSet *DataSet) const {
  // Also on the database's shared session: the runner borrows it for the
  // run, and the explorer and the other windows are told it is busy
  // meanwhile (see CreateAsyncRunner).
  return MyDatabase() && qobject_cast<TZDataset *>(DataSet);
}

bool TMyDataFrame::IsSessionBusy() const {
  if (FExecuting)
    return true;
  TZMySqlTransact *tr = Transaction();
  for (TBaseAsyncRunThread *runner : Runners())
    if (auto *ds = qobject_cast<TZDataset *>(runner->DataSet()); ds && ds->Transaction() == tr)
      return true;
  return false;
}

TBaseAsyncRunThread *TMyDataFrame::CreateAsyncRunner(
    TDataSet *DataSet, bool ForExecSql,
    std::function<void(TBaseAsyncRunThread *, TDataSet *, const QString &, const QString &)>
        EndHandler) {
  if (!TransactSafe())
    KeepAlive(false);
  if (FCanceling)
    Abort();
  auto *runner = new TMyAsyncRunThread(this, DataSet, std::move(EndHandler), ForExecSql);
  if (Shared()) {
    // The explorer, the timers and the other windows use this session on
    // this thread: it is the runner's alone until its statement is over.
    auto *ds = qobject_cast<TZDataset *>(DataSet);
    auto *tr = ds ? qobject_cast<TZMySqlTransact *>(ds->Transaction()) : nullptr;
    try {
      if (tr && !tr->Connected())
        tr->Connect();
    } catch (...) {
      delete runner;
      throw;
    }
    if (tr && tr->MySqlHandle() && tr->MySqlHandle()->Handle())
      runner->BorrowSession(tr->MySqlHandle()->Handle());
  }
  return runner;
}

bool TMyDataFrame::KillQueryOnNewSession(unsigned long Thread,
                                         const std::function<bool()> &StillWanted) const {
  // The session that runs the statement is lent to its runner: the KILL
  // goes over a short session of its own with the same settings.
  TZMySqlDatabase connection;
  CopyConnection(&connection);
  TZMySqlTransact transact;
  transact.SetDatabase(&connection);
  transact.SetTransactSafe(false);
  if (!ConnectSession(&transact))
    return false;
  // The wait for that session served the window's events: a statement that
  // ended meanwhile gave its session back, which others may use by now.
  if (StillWanted && !StillWanted())
    return false;
  TMyDatabase *db = MyDatabase();
  const bool queryOnly =
      !db || !db->SupportedFeatures() || db->SupportedFeatures()->IsKillQuerySupported();
  const QString sql = queryOnly ? QStringLiteral("KILL QUERY %1").arg(Thread)
                                : QStringLiteral("KILL %1").arg(Thread);
  if (!transact.MySqlHandle()->ExecuteControl(sql))
    throw EZDatabaseError(transact.MySqlHandle()->GetError());
  return true;
}

bool TMyDataFrame::CancelRunnerStatement(TBaseAsyncRunThread *Runner, bool &Failed) {
  Failed = false;
  void *handle = Runner->StmtHandle();
  if (!handle)
    return false;
  // A wait for the server below serves the window's events: the statement
  // may end by itself meanwhile, and its runner frees itself then.
  const QPointer<TBaseAsyncRunThread> runner(Runner);
  const auto running = [runner, handle] {
    return runner && !runner->QueryFinished() && runner->StmtHandle() == handle;
  };
  bool sent = false;
  try {
    if (IsTunnelHandle(handle)) {
      MySqlCancelQuery(static_cast<PMYSQL>(handle));
      FTunnelCancelled = true;
    } else {
      // The live session's own number: a session the client library
      // reconnected runs under a new one.
      const unsigned long thread = MySqlThreadId(static_cast<PMYSQL>(handle));
      if (MySqlSessionLentElsewhere(static_cast<PMYSQL>(handle))) {
        // The wait for the KILL's session given up: the statement runs on,
        // and a Stop may try again. Or it ended meanwhile: nothing to stop.
        if (!KillQueryOnNewSession(thread, running))
          return false;
      } else if (TMyDatabase *db = MyDatabase())
        db->KillQuery(thread);
    }
    sent = true;
  } catch (const Exception &e) {
    // A statement that ended meanwhile needs no KILL, nor its error.
    if (!running())
      return false;
    Failed = true;
    ShowErrorBox(e.Message());
    // Nothing was stopped: the statement runs on, and a Stop may try again.
    return false;
  }
  if (runner)
    runner->SetStmtHandle(nullptr);
  return sent;
}

void TMyDataFrame::AbandonRunner(TBaseAsyncRunThread *Runner) {
  auto *ds = qobject_cast<TZMySqlQuery *>(Runner->DataSet());
  if (void *handle = Runner->StmtHandle()) {
    // Its connection is cut, so that the run ends soon.
    try {
      if (IsTunnelHandle(handle))
        MySqlCancelQuery(static_cast<PMYSQL>(handle));
      else if (MySqlSessionLentElsewhere(static_cast<PMYSQL>(handle)))
        // The shared session: its statement stops, the session stays.
        KillQueryOnNewSession(MySqlThreadId(static_cast<PMYSQL>(handle)));
      else if (TMyDatabase *db = MyDatabase(); db && db->Active())
        db->Transaction()->Kill(MySqlThreadId(static_cast<PMYSQL>(handle)));
    } catch (...) {
    }
  }
  if (!ds)
    return;
  // The dataset and, when they are the frame's own, its transaction and
  // connection go with the runner; the frame forgets them.
  std::vector<std::unique_ptr<QObject>> keep;
  auto take = [&](QObject *o) {
    if (o && o->parent() == this) {
      o->setParent(nullptr);
      keep.emplace_back(o);
    }
  };
  if (ds == FqData) {
    take(FdbData);
    take(FtrData);
    FdbData = nullptr;
    FtrData = nullptr;
    FqData = nullptr;
  } else if (ds == FqCount) {
    take(FdbCount);
    take(FtrCount);
    FdbCount = nullptr;
    FtrCount = nullptr;
    FqCount = nullptr;
  }
  if (ds == FBatchDataSet)
    FBatchDataSet = nullptr;
  FDataSetInfoMap.Remove(ds);
  take(ds);
  Runner->KeepAlive(std::move(keep));
}

// ---------------------------------------------------------------------------
// Several statements, levels and keys

void TMyDataFrame::InitBatchDataSet() {
  if (!FBatchExecuting)
    return;
  if (FqData->Active() && (!FBatchDataSet || FBatchDataSet->Active()))
    FBatchDataSet = static_cast<TZMySqlQuery *>(CreateLevelDataSet(QString()));
  else if (!FqData->Active())
    FBatchDataSet = FqData;
}

void TMyDataFrame::BeginBatchExecution() {
  FBatchExecuting = true;
  FSingleDataSet = false;
  if (!FBatchDataSet)
    FBatchDataSet = FqData;
}

void TMyDataFrame::EndBatchExecution() {
  FBatchExecuting = false;
  if (TDataGridLevel *level = dgData()->ActiveLevel())
    if (TDataGridTableView *view = level->View())
      if (auto *q = MyQuery(view->DataSet()))
        FBatchDataSet = q;
}

void TMyDataFrame::dgDataActiveTabChanged() {
  if (FBatchExecuting || FSingleDataSet)
    return;
  if (TDataGridLevel *level = dgData()->ActiveLevel())
    if (TDataGridTableView *view = level->View())
      if (auto *q = MyQuery(view->DataSet()))
        FBatchDataSet = q;
}

TDataSet *TMyDataFrame::CreateLevelDataSet(const QString &SQL) {
  TZMySqlQuery *q = MakeQuery(QStringLiteral("DataSet%1").arg(++FDSNameIdx));
  SetupDataSet(q);
  q->SetDatabase(FqData->Database());
  q->SetTransaction(FqData->Transaction());
  q->SetSql(SQL);
  q->SetRequestLive(true);
  UpdateDataSetEditable(q);
  FDataSetInfoMap.Put(q, std::make_unique<TDataSetInfo>());
  return q;
}

void TMyDataFrame::FreeLevelDataSet(TDataSet *DataSet) {
  if (!DataSet || DataSet == FqData)
    return;
  if (DataSet == FBatchDataSet)
    FBatchDataSet = FqData;
  FDataSetInfoMap.Remove(DataSet);
  delete DataSet;
}

QString TMyDataFrame::GetTableKeyFields(const QString &TableName) {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return QString();
  TMyTable *table = db->Tables()->FindByName(TableName);
  if (!table && !db->Tables()->Refreshed()) {
    db->Tables()->Refresh();
    table = db->Tables()->FindByName(TableName);
  }
  if (!table)
    return QString();
  table->Refresh();
  for (int i = 0; i < table->Indices()->Count(); ++i) {
    const TMyIndex *index = table->Indices()->GetItems(i);
    if (index->Primary() || index->Unique()) {
      QStringList names;
      for (const TMyIndexPart &part : index->Parts())
        names << part.FieldName;
      return names.join(QLatin1Char(';'));
    }
  }
  return QString();
}

void TMyDataFrame::LinkMasterSource(TDataSet *DataSet, TDataSource *MasterSource) {
  TZMySqlQuery *q = MyQuery(DataSet);
  if (!q)
    return;
  q->SetDataSource(MasterSource);
  q->SetOptions(MasterSource ? q->Options() & ~ZOpt(doParamsAsIs)
                             : q->Options() | ZOpt(doParamsAsIs));
}

void TMyDataFrame::GetForeignKeyDetails(const QString &, QStringList &) {
  throw Exception(QStringLiteral("Method 'TMyDataFrame.GetFKTableLinks' is not implemented"));
}

void TMyDataFrame::PrepareForeignKeyDetail(const QString &, QString &) {
  throw Exception(QStringLiteral("Method 'TMyDataFrame.GetFKTableLinksSQL' is not implemented"));
}

QString TMyDataFrame::GetForeignKeyDetailSQL(const QString &) {
  throw Exception(QStringLiteral("Method 'TMyDataFrame.GetFKTableLinksSQLPar' is not implemented"));
}

// ---------------------------------------------------------------------------
// Filters, sorting and export

bool TMyDataFrame::IsSQLSort() const {
  return (DataStaticOptions()->SQLSort() || (!FTableName.isEmpty() && ShowLimit())) &&
         IsSimpleSelect();
}

bool TMyDataFrame::IsSQLFilter() const {
  auto *self = const_cast<TMyDataFrame *>(this);
  return (DataStaticOptions()->SQLFilter() || !self->IsLoadAllRowsMode() ||
          (!FTableName.isEmpty() && ShowLimit())) &&
         IsSimpleSelect();
}

bool TMyDataFrame::ServerCanFilter(TDataGridTableView *View) const {
  // The condition goes into a SELECT that reads from a table; SHOW, CALL,
  // EXPLAIN, a WITH or a SELECT of values alone would run unchanged.
  auto *ds = qobject_cast<TZDataset *>(View ? View->DataSet() : nullptr);
  if (!ds || !ds->HasOption(doSqlFilter))
    return false;
  const QString sql = ds->Sql();
  int select = 0, where = 0, whereStart = 0, order = 0;
  if (!TSqlParser::FindClausePositions(sql, select, where, whereStart, order))
    return false;
  QString list, from;
  TSqlParser::SplitSelectStatement(sql, list, from);
  return !from.trimmed().isEmpty();
}

QString TMyDataFrame::GetDataSQL(bool LoadAll, bool ForImport) {
  TZMySqlQuery *focused = MyQuery(FocusedDataset());
  if (!focused)
    focused = MyQuery(Query());
  if (!focused)
    return QString();
  if (!IsSQLFilter() || !IsSQLSort()) {
    TMyDatabase *db = MyDatabase();
    TZMySqlQuery temp;
    temp.SetOptions(temp.Options() | ZOpt(doSqlFilter) | ZOpt(doSqlSort));
    if (db) {
      temp.SetDatabase(db->Connection());
      temp.SetTransaction(db->Transaction());
    }
    temp.SetSql(focused->Sql());
    // The values the query ran with go into the text.
    temp.Params()->AssignValues(focused->Params());
    if (IsSQLFilter() && !focused->Filter().isEmpty()) {
      temp.SetFilterText(focused->Filter());
      temp.SetFiltered(true);
    }
    if (IsSQLSort()) {
      temp.SetSortFields(focused->SortFields());
    } else if (TDataSetInfo *info = FDataSetInfoMap.Get(focused)) {
      QStringList fields;
      for (int i = 0; i < info->SortedFields().Count(); ++i) {
        const TSortedFieldItem *item = info->SortedFields().Items(i);
        fields << (item->Desc() ? item->FieldName() + QStringLiteral("=DESC") : item->FieldName());
      }
      temp.SetSortFields(fields);
    }
    return temp.RealSQL();
  }
  QString sql = focused->Sql();
  if (focused->ParamCount() > 0) {
    // The values the query ran with go into the text: the wizards run it on
    // sessions of their own, without the parameters.
    TZMySqlQuery temp;
    temp.SetSql(sql);
    temp.Params()->AssignValues(focused->Params());
    sql = temp.RealSQL();
  }
  if (!FTableName.isEmpty() && ShowLimit() && RecordFrom() + RecordCount() < RecordsTotal() &&
      (LoadAll || ForImport)) {
    const int at = sql.lastIndexOf(QLatin1String("LIMIT"), -1, Qt::CaseInsensitive);
    if (at >= 0)
      sql = sql.left(at);
  }
  return sql;
}

bool TMyDataFrame::ExecuteAddGridLevel(TDataGridLevel *&MasterLevel, QString &Caption,
                                       bool &TableView, QString &DetailFields,
                                       QString &MasterFields, QString &SqlPar, QString &Sql,
                                       QString &TableName) {
  return ::ExecuteAddGridLevel(CreateForm<TfmMyAddGridLevel>(QApplication::activeWindow()),
                               Database(), dgData(), MasterLevel, &Levels(), Caption, TableView,
                               DetailFields, MasterFields, SqlPar, Sql, TableName);
}

TMySqlEscapeMode TMyDataFrame::FilterEscapeMode() const {
  // The escaping of the session the data set runs on.
  if (auto *tr = dynamic_cast<TDirMySqlTransact *>(FtrData ? FtrData->Handle() : nullptr))
    return tr->EscapeMode();
  return emBackslashEscapes;
}

QString TMyDataFrame::FilterIdentifier(const QString &Name) const {
  return QuoteName(Name);
}
