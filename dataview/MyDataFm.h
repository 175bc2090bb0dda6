#pragma once

#include "dataview/ZThreadedDataFm.h"

#include <QDateTime>

#include <functional>

class QTimer;
class TMyDatabase;
class TMyField;
class TMyTable;
class TParams;
class TZMySqlDatabase;
class TZMySqlQuery;
class TZMySqlTransact;

class TMyDataStaticOptions : public TDataStaticOptions {
  Q_OBJECT
  Q_PROPERTY(
      bool ForceDisableTransaction READ ForceDisableTransaction WRITE SetForceDisableTransaction)
  Q_PROPERTY(bool SharedConnection READ SharedConnection WRITE SetSharedConnection)
public:
  using TDataStaticOptions::TDataStaticOptions;

  // The base settings, SharedConnection from the MySQL registration (the
  // grid options without one), and StoreResult always on.
  void LoadAppSettings(TManagerDatabase *DB) override;

  // Set by code only (a result frame of a routine, a table without
  // transactions): edit without a transaction.
  bool ForceDisableTransaction() const { return FForceDisableTransaction; }
  void SetForceDisableTransaction(bool Value) { FForceDisableTransaction = Value; }
  bool SharedConnection() const { return FSharedConnection; }
  void SetSharedConnection(bool Value) { FSharedConnection = Value; }

private:
  bool FForceDisableTransaction = false;
  bool FSharedConnection = false;
};

// Asks for the values of a statement's parameters; false when the user
// cancelled. The SQL windows install it; without one the statement runs
// with the values its parameters have.
using TQueryParamsPrompt = std::function<bool(TParams *Params)>;
void SetQueryParamsPrompt(TQueryParamsPrompt Prompt);

// The MySQL data frame, the only data frame the program creates. It runs
// its statements on two sessions of its own (data and row count, copies of
// the registration's connection) or on the database's own session when the
// registration shares it; keeps its session alive; reads a table page by
// page with the key's order; counts a table's rows; runs on a worker
// thread and cancels by KILL QUERY through the database's connection (or
// by cancelling the request over the HTTP tunnel); commits and rolls back;
// takes several statements and several result sets; and decides whether a
// query result may be edited.
class TMyDataFrame : public TZThreadedDataFrame {
  Q_OBJECT
public:
  explicit TMyDataFrame(QObject *AOwner = nullptr);
  ~TMyDataFrame() override;

  TZMySqlQuery *qData() const { return FqData; }
  TZMySqlQuery *qCount() const { return FqCount; }
  TZMySqlTransact *trData() const { return FtrData; }
  TZMySqlTransact *trCount() const { return FtrCount; }
  TZMySqlDatabase *dbData() const { return FdbData; }
  TZMySqlDatabase *dbCount() const { return FdbCount; }
  QTimer *PingTimer() const { return FPingTimer; }

  TMyDatabase *MyDatabase() const;
  TMyDataStaticOptions *MyStaticOptions() const;
  // The data's transaction; nullptr sets the frame's own.
  TZMySqlTransact *Transaction() const;
  void SetTransaction(TZMySqlTransact *Value);
  bool FetchAll() const;
  void SetFetchAll(bool Value);
  std::function<void(QObject *Sender)> OnInitTransaction;

  TDataSet *Query() const override;
  void SetDatabase(TManagerDatabase *Value) override;
  void SetSQL(const QString &Value) override;
  bool CheckParams() override;
  void Close() override;
  void CloseQuery(bool Reopen) override;
  void Commit() override;
  void Rollback() override;
  void CommitOrRaise() override;
  void RollbackOrRaise() override;
  void EndTransaction() override;
  void InitUseTran() override;
  bool UseTransactions() const override;
  bool InTransaction() const override;
  bool HasUncommitedChanges() const override;
  bool TransactSafe() const override;
  qint64 RowsAffected() const override;
  QString InfoMessage() const override;
  QString ExtError() const override { return FExtError; }
  bool IsAsyncExec() const override;
  bool IsAsyncFetch() const override { return false; }
  // The frame runs on the database's shared session, not on sessions of its own.
  bool Shared() const;
  bool WaitsForRunner(TDataSet *DataSet) const override;
  bool IsSessionBusy() const override;
  bool IsSQLEmpty() const override;
  bool IsSQLSort() const override;
  bool IsSQLFilter() const override;
  bool ServerCanFilter(TDataGridTableView *View) const override;
  QString GetDataSQL(bool LoadAll, bool ForImport) override;
  TDataSet *CreateLevelDataSet(const QString &SQL) override;
  void FreeLevelDataSet(TDataSet *DataSet) override;
  QString GetTableKeyFields(const QString &TableName) override;
  void LinkMasterSource(TDataSet *DataSet, TDataSource *MasterSource) override;
  void GetForeignKeyDetails(const QString &TableName, QStringList &Details) override;
  void PrepareForeignKeyDetail(const QString &DetailName, QString &SQL) override;
  QString GetForeignKeyDetailSQL(const QString &DetailName) override;

  // Pings the data session (nothing over the HTTP tunnel); errors reach
  // the caller.
  void Ping();
  // A ping when the last one is older than the keep-alive interval, or
  // always when forced; errors are swallowed.
  void KeepAlive(bool Force);
  // Before a post or a delete: reopens a dead SSH forward of the database.
  void ReopenDeadTunnel();
  // Before a statement on a transaction-safe session: a transaction is open
  // again after the user's COMMIT, ROLLBACK or DDL ended the last one.
  void KeepSessionTransaction(TZMySqlTransact *Transact);
  // Before a statement: the library may reopen a lost session only outside
  // a transaction the user opened (START TRANSACTION up to its end).
  void FollowUserTransaction(TZMySqlTransact *Transact);
  void PingTimerTimer();
  bool IsReadOnly() const;

  // Several statements through one frame: each fills a dataset of its own
  // that shows as a grid level; afterwards the current query follows the
  // active level.
  void InitBatchDataSet();
  void BeginBatchExecution();
  void EndBatchExecution();
  bool BatchExecuting() const { return FBatchExecuting; }

  bool ExecuteAddGridLevel(TDataGridLevel *&MasterLevel, QString &Caption, bool &TableView,
                           QString &DetailFields, QString &MasterFields, QString &SqlPar,
                           QString &Sql, QString &TableName) override;
  TMySqlEscapeMode FilterEscapeMode() const override;
  QString FilterIdentifier(const QString &Name) const override;

  // --- the value side: editors, formats and painting by MySQL field class
  void SetFieldDisplayFormat(TField *Field) override;
  QString DateTimeToSQLText(const QDateTime &Value) const override;
  QString GetFieldDisplayText(TField *Field) override;
  TDataGridEditorKind GetEditPropertiesClass(TField *Field) override;
  void SetupEditProperties(TDataGridItemProperties &Properties, TField *Field) override;
  void CustomDrawCell(TDataGridCellDraw &Draw) override;
  TDataGridCustomEditor CreateItemEditor(TDataGridTableView *View, QWidget *Parent,
                                         int Item) override;
  bool SummaryValueNumber(TDataGridTableView *View, int Item, const QVariant &Value,
                          double &Number) override;
  bool SummaryValueText(TDataGridTableView *View, int Item, TDataGridSummaryKind Kind,
                        const QVariant &Summary, QString &Text) override;
  // The column of the frame's table that a field shows (by the field's
  // name); nullptr without a table or column.
  TMyField *TableColumn(const TField *Field);
  // The members of the field's ENUM or SET column; none for other columns.
  QStringList EnumSetValues(const TField *Field);
  // A date the server stored that is no valid date: drawn in red.
  static bool IsInvalidDateValue(const TField *Field, const QVariant &Value);

  // --- value actions of the MySQL fields
  bool CanSetEmptyString(TField *Field) override;
  // A NOT NULL column of the table takes no NULL, whatever its default.
  bool CanSetNull(TField *Field) override;
  bool CanSetNow(TField *Field) override;
  void SetFieldToNow(TField *Field) override;
  void SetFieldToEmptyString(TField *Field) override;
  void UpdateActions() override;
  void aSetToZeroExecute();
  void aSetToUnixTimeExecute();
  // Export as PHP Page: a table page's SELECT of the whole table, else the
  // statement of the shown rows.
  void ExportDataAsPHPPage();
  // The Unix-time dialog; true on OK. Tests replace it.
  std::function<bool(QDateTime &Value, bool &Now)> SelectUnixTimeHook;
  // --- form view
  TMetaItem *FindTableColumnItem(TField *Field) override;
  QString GetFieldTypeText(TMetaItem *TableItem) override;
  QCheckBox *CreateNullCheckBox(TField *Field, TMetaItem *TableItem, int Top) override;
  QWidget *CreateEditorForField(TField *Field, TMetaItem *TableItem, bool &FullWidth) override;
  void NullCheckBoxToggled(QCheckBox *Box, TField *Field) override;

  // The question before a table without a unique key is edited; true: go on.
  bool AskKeylessTableEdit(const QString &TableName);

protected:
  QString GetDataSetSQL(TDataSet *DataSet) const override;
  void SetDataSetSQL(TDataSet *DataSet, const QString &SQL, bool CheckParams) override;
  std::unique_ptr<TDataStaticOptions> CreateStaticOptions() override;
  void SetupDataSet(TDataSet *DataSet) override;
  void HookDataSetEvents(TDataSet *DataSet) override;
  void UnhookDataSetEvents(TDataSet *DataSet) override;
  void OpenQuery() override;
  void ExecDataSet(TDataSet *DataSet) override;
  void AfterExec(bool Success) override;
  void AfterOpenDataSet(TDataSet *DataSet) override;
  bool DataSetStreams(TDataSet *DataSet) const override;
  void EndDataSetStream(TDataSet *DataSet) override;
  QString DataSetStreamError(TDataSet *DataSet) const override;
  void CollectRecordSets() override;
  void UpdateDataSetEditable(TDataSet *DataSet) override;
  int CountRecords() override;
  // The table's rows counted over that session, -1 when it cannot tell.
  int CountOver(TZMySqlTransact *Transact);
  void OpenTablePage(bool LoadAll) override;
  void LimitChanged() override;
  void BeforeDeleteRecord(TDataSet *DataSet) override;
  void BeforeInsertRecord(TDataSet *DataSet) override;
  TBaseAsyncRunThread *CreateAsyncRunner(
      TDataSet *DataSet, bool ForExecSql,
      std::function<void(TBaseAsyncRunThread *, TDataSet *, const QString &, const QString &)>
          EndHandler) override;
  bool CancelRunnerStatement(TBaseAsyncRunThread *Runner, bool &Failed) override;
  void AbandonRunner(TBaseAsyncRunThread *Runner) override;
  QString QuoteName(const QString &Name) const override;
  // A MySQL BLOB page for the frame's table.
  TBlobFrame *CreateBlobFrame() override;

private:
  // Whether the table page about to be read streams its rows (see
  // SetupDataSet).
  bool StreamsTablePage();
  void BindSessions(TMyDatabase *DB);
  void CopyConnection(TZMySqlDatabase *Target) const;
  // Opens a session of the frame that is not connected yet. A frame that
  // shows spends the wait for the server off the window's thread, under the
  // waiting panel with Cancel; false after Cancel. A failure is raised.
  bool ConnectSession(TZMySqlTransact *Tr) const;
  // KILL QUERY of a server thread sent over a new session of this database;
  // false when the user cancelled the wait for that session, or when
  // StillWanted, asked once it is open, says the statement is over.
  bool KillQueryOnNewSession(unsigned long Thread,
                             const std::function<bool()> &StillWanted = {}) const;
  void CountEnded(TBaseAsyncRunThread *Runner);
  void dgDataActiveTabChanged();
  TZMySqlQuery *MakeQuery(const QString &Name);
  TMyTable *ColumnsTable();
  void CreateValueActions();
  void CreateExportActions();

  TZMySqlQuery *FqData;
  TZMySqlTransact *FtrData;
  TZMySqlDatabase *FdbData;
  TZMySqlQuery *FqCount;
  TZMySqlTransact *FtrCount;
  TZMySqlDatabase *FdbCount;
  QTimer *FPingTimer;
  quint32 FPingTime = 0;
  // A transaction the user opened by a statement on the frame's own session.
  bool FUserTransaction = false;
  bool FTablesLocked = false; // LOCK TABLES holds on the frame's session
  bool FSingleDataSet = true;
  TZMySqlQuery *FBatchDataSet = nullptr;
  bool FBatchExecuting = false;
  // The last run's statement was cancelled through the HTTP tunnel, which
  // only stops waiting for the reply (InfoMessage says so).
  bool FTunnelCancelled = false;
  QString FLastTableSQL;
  QString FExtError;
};
