#pragma once

// The server-independent data frame: the grid that shows the rows of a
// table, a view or a query result, with paging, record limits, grid modes,
// several result sets, synchronous or asynchronous execution with cancel,
// transactions with edit tracking, and its status panels. It never talks to
// a server itself: it calls the virtual operations that the MySQL frame
// implements. Windows create frames only through the class factory
// (EnsureDataFrame) and free them with FreeDataFrame.

#include "dataview/DataFrameRules.h"
#include "dataview/DataSetInfo.h"
#include "dataview/GridRules.h"

#include "dataaccess/components/MySqlEscaping.h"

#include "platform/db/DB.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/DataGridModels.h"
#include "platform/ui/StatusBar.h"
#include "shell/LocFm.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class TMetaItem;
class QLineEdit;
class QMenu;
class TBlobFrame;
class TfmDataPrnPrvw;
class QToolBar;
class QSpinBox;
class QTimer;
class TBarManager;
class TBaseAsyncRunThread;
class TDataGrid;
class TDataGridLevel;
class TDataGridTableView;
struct TDataPrintDetail;
class TDataGridNavigator;
class TFormStorage;
class TBar;
class TBarControlItem;
class TManagerDatabase;
class TPageControl;
class TTabSheet;
class TWaitingFrame;
class TBaseDataFrame;

// The messages a data frame posts to itself (queued calls).
enum TDataFrameMessage : int {
  wmReopenData = 0x46B,       // reopen the data
  wmReopenDataIfIdle = 0x46D, // reopen unless the session is busy
  wmRecordsFetched = 0x478,   // records fetched so far (first parameter + 1)
  wmOpenDetailDataSet = 0x47E,
  wmDataFrameCommand = 0xB202 // a frame command after the current event
};

// The frame's own copy of the data options, loaded at every execution.
class TDataStaticOptions : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool SQLFilter READ SQLFilter WRITE SetSQLFilter)
  Q_PROPERTY(bool SelectAll READ SelectAll WRITE SetSelectAll)
  Q_PROPERTY(bool SQLSort READ SQLSort WRITE SetSQLSort)
  Q_PROPERTY(bool LoadAllRowsMode READ LoadAllRowsMode WRITE SetLoadAllRowsMode)
  Q_PROPERTY(int LimitRecords READ LimitRecords WRITE SetLimitRecords)
  Q_PROPERTY(int SwitchToGridModeRecs READ SwitchToGridModeRecs WRITE SetSwitchToGridModeRecs)
  Q_PROPERTY(bool StoreResult READ StoreResult WRITE SetStoreResult)
  Q_PROPERTY(bool DontRestoreSorting READ DontRestoreSorting WRITE SetDontRestoreSorting)
public:
  explicit TDataStaticOptions(TBaseDataFrame *Frame);

  // From the database registration, or from the grid options without one.
  virtual void LoadAppSettings(TManagerDatabase *DB);

  TBaseDataFrame *Frame() const { return FFrame; }
  bool SQLFilter() const { return FSQLFilter; }
  void SetSQLFilter(bool Value) { FSQLFilter = Value; }
  bool SelectAll() const { return FSelectAll; }
  void SetSelectAll(bool Value) { FSelectAll = Value; }
  bool SQLSort() const { return FSQLSort; }
  void SetSQLSort(bool Value) { FSQLSort = Value; }
  bool LoadAllRowsMode() const { return FLoadAllRowsMode; }
  void SetLoadAllRowsMode(bool Value) { FLoadAllRowsMode = Value; }
  int LimitRecords() const { return FLimitRecords; }
  void SetLimitRecords(int Value) { FLimitRecords = Value; }
  int SwitchToGridModeRecs() const { return FSwitchToGridModeRecs; }
  void SetSwitchToGridModeRecs(int Value) { FSwitchToGridModeRecs = Value; }
  bool StoreResult() const { return FStoreResult; }
  void SetStoreResult(bool Value) { FStoreResult = Value; }
  bool DontRestoreSorting() const { return FDontRestoreSorting; }
  void SetDontRestoreSorting(bool Value) { FDontRestoreSorting = Value; }

private:
  TBaseDataFrame *FFrame;
  bool FSQLFilter = false;
  bool FSelectAll = true;
  bool FSQLSort = false;
  bool FLoadAllRowsMode = false;
  int FLimitRecords = 1000;
  int FSwitchToGridModeRecs = 0;
  bool FStoreResult = true;
  bool FDontRestoreSorting = false;
};

class TQueryParam {
public:
  TQueryParam(const QString &Name, const QVariant &Value, int ValueType = -1)
      : FName(Name), FValue(Value), FValueType(ValueType) {}
  const QString &Name() const { return FName; }
  const QVariant &Value() const { return FValue; }
  // -1 when the caller gave none.
  int ValueType() const { return FValueType; }

private:
  QString FName;
  QVariant FValue;
  int FValueType;
};

// The query's parameters that the export wizards receive a copy of.
class TQueryParams {
public:
  TQueryParam *Add(const QString &AName, const QVariant &AValue);
  TQueryParam *Add(const QString &AName, const QVariant &AValue, int AType);
  int Count() const { return static_cast<int>(FItems.size()); }
  TQueryParam *GetParam(int Index) const { return FItems.at(Index).get(); }
  void Clear() { FItems.clear(); }
  std::unique_ptr<TQueryParams> Clone() const;

private:
  std::vector<std::unique_ptr<TQueryParam>> FItems;
};

// The caller's notifications of an asynchronous run: the end (cancelled,
// error text and details), the elapsed time (a fraction of a day) and the
// end of an open whose rows keep arriving.
using TAsyncExecNotifyProc =
    std::function<void(bool WasCanceled, const QString &ErrMsg, const QString &ErrDetails)>;
using TAsyncExecTimerProc = std::function<void(double Time)>;
using TFrameNotifyEvent = std::function<void(QObject *Sender)>;

// The wizards the data frame's commands open, bound at start-up; a command
// whose wizard is not bound is disabled with a hint that names it.
struct TDataFrameWizards {
  // The data export wizard for the frame's data: its database, table name
  // (empty for a query), the SQL of the data and the proposed file name.
  std::function<void(TManagerDatabase *database, const QString &tableName, const QString &sql,
                     const QString &fileName)>
      ShowDataExportWizard;
  // The data export wizard for the rows of a grid view as it shows them
  // (its filter, order and columns), with the same arguments beside it;
  // unbound, small results go by their SQL too.
  std::function<void(TManagerDatabase *database, const QString &tableName, const QString &sql,
                     const QString &fileName, TDataGridTableView *view)>
      ShowGridExportWizard;
  // The data import wizard into the frame's table: its database, table
  // name, the SQL of the data and whether it shows a query.
  std::function<void(TManagerDatabase *database, const QString &tableName, const QString &sql,
                     bool isQuery)>
      ShowDataImportWizard;
  // The export as SQL script wizard for the frame's data: its database,
  // table name (empty for a query), the SQL of the data and the number of
  // records the frame knows of.
  std::function<void(TManagerDatabase *database, const QString &tableName, const QString &sql,
                     int recordCount)>
      ShowExportSQLScriptWizard;
  // The same wizard for the rows of a grid view as it shows them; unbound,
  // small results go by their SQL too.
  std::function<void(TManagerDatabase *database, const QString &tableName, const QString &sql,
                     TDataGridTableView *view)>
      ShowGridExportSQLScriptWizard;
  // The load-data window for the frame's table.
  std::function<void(TManagerDatabase *database, const QString &tableName)> ShowLoadDataWindow;
  // The save-data wizard for the frame's table (forTable) or query text.
  std::function<void(TManagerDatabase *database, const QString &tableOrSql, bool forTable)>
      ShowSaveDataWizard;
  // The PHP page wizard for a statement, its pages named after the object
  // (a table, or empty for a query).
  std::function<void(const QString &sql, const QString &objectName, TManagerDatabase *database)>
      ShowExportPHPPageWizard;
};
TDataFrameWizards &DataFrameWizards();

class TBaseDataFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TBaseDataFrame(QObject *AOwner = nullptr);
  ~TBaseDataFrame() override;

  // The part of destruction that needs the frame whole (its runners are
  // cancelled through the concrete frame, its query closed): the most
  // derived destructor and FreeDataFrame call it; it runs once.
  void BeforeDestroy();
  bool Destroying() const { return FDestroying; }

  // --- components
  TPageControl *Pages() const { return FPages; }
  TTabSheet *tsGrid() const { return FtsGrid; }
  TDataGrid *dgData() const { return FdgData; }
  TStatusBar *stData() const { return FstData; }
  TWaitingFrame *frmWaiting() const { return FfrmWaiting; }
  TDataSource *DS() const { return FDS; }
  QSpinBox *LimitEditor() const { return FLimitEditor; }
  QAction *aLimitFirst() const { return FaLimitFirst; }
  QAction *aLimitPrev() const { return FaLimitPrev; }
  QAction *aLimitNext() const { return FaLimitNext; }
  QAction *aLimitLast() const { return FaLimitLast; }
  QAction *aReopenData() const { return FaReopenData; }
  QAction *aProperties() const { return FaProperties; }
  QTimer *RecsFetchedTimer() const { return FRecsFetchedTimer; }
  QTimer *SetGridModeTimer() const { return FSetGridModeTimer; }

  // --- binding and options
  QObject *Owner() const { return FOwner; }
  TManagerDatabase *Database() const { return FDatabase; }
  virtual void SetDatabase(TManagerDatabase *Value);
  // Made by the concrete frame's CreateStaticOptions on first use.
  TDataStaticOptions *DataStaticOptions() const;
  TQueryParams *QueryParameters();
  void RefreshQueryParams();
  bool ShowExceptions() const { return FShowExceptions; }
  void SetShowExceptions(bool Value) { FShowExceptions = Value; }
  bool ShowModified() const { return FShowModified; }
  void SetShowModified(bool Value) { FShowModified = Value; }
  // The status bar that receives the frame's texts; nullptr selects stData.
  void SetStatus(TStatusBar *Value);
  TStatusBar *ActiveStatusBar() const { return FActiveStatusBar; }
  // The owner window's object type (-1 for no child window).
  virtual int GetOwnerObjectType() const;
  virtual bool IsLimitSupported() const;
  virtual bool IsTableOrViewOwner() const;
  TFormStorage *GetFormStorage();
  void SetBarManager(TBarManager *Value) { FBarManager = Value; }
  TBarManager *BarManager() const { return FBarManager; }

  // --- what it shows
  virtual TDataSet *Query() const;
  QString TableName() const { return FTableName; }
  virtual void SetTableName(const QString &Value);
  QString WizardTableName() const { return FWizardTableName; }
  void SetWizardTableName(const QString &Value) { FWizardTableName = Value; }
  QString SQL() const;
  virtual void SetSQL(const QString &Value);
  QString SQLExtraData() const { return FSQLExtraData; }
  void SetSQLExtraData(const QString &Value) { FSQLExtraData = Value; }
  QList<TDataSet *> RecordSetList() const { return FRecordSetList; }
  // The datasets the grid's views show, in view order.
  int DatasetCount() const;
  TDataSet *GetDatasets(int Index) const;
  TDataGridTableView *FocusedView() const;
  TDataSet *FocusedDataset() const;
  TDataGridTableView *RootView() const;
  TDataSetInfoMap &DataSetInfoMap() { return FDataSetInfoMap; }
  virtual bool Active() const;
  bool IsResultSet() const;
  virtual bool IsSQLEmpty() const;
  virtual void GetDefaultSQL(QString &Text) { Text.clear(); }

  // --- execution
  virtual void Execute();
  void ExecuteExt(TFrameNotifyEvent OpenEndProc, TAsyncExecNotifyProc ExecEndProc,
                  TAsyncExecTimerProc TimeNotifyProc, QObject *NotifyObject = nullptr);
  virtual void ExecQuery();
  void ExecQueryExt(TAsyncExecNotifyProc EndExecProc, TAsyncExecTimerProc TimeNotifyProc,
                    QObject *NotifyObject = nullptr);
  virtual bool CheckParams() = 0;
  virtual void CloseQuery(bool Reopen);
  virtual void Close();
  void ReopenQuery();
  void aReopenDataExecute();
  void RefreshQuery();
  void RefreshDatasets();
  void BrowseDataset(TDataSet *ADataset);
  virtual QString GetExecResultMsg(bool &HasNonFatalError);
  virtual bool HasExtError() const { return !ExtError().isEmpty(); }
  virtual QString ExtError() const { return QString(); }
  virtual QString InfoMessage() const { return QString(); }
  virtual qint64 RowsAffected() const = 0;
  virtual bool IsExactRowCount() const { return false; }
  virtual bool IsSyncExec() const { return !IsAsyncExec(); }
  virtual bool InExecute() const { return FIsExecuteMethod; }
  virtual bool IsReopening() const;
  bool Reopening() const { return FReopening; }
  bool AsyncReopening() const { return FAsyncReopening; }
  bool IsAfterOpen() const { return FIsAfterOpen; }
  // A run that is not asynchronous waits for its runner here, with the
  // caller's call still under way (see RunAndWait).
  bool WaitingForRun() const { return FRunWaits > 0; }
  bool Fetching() const { return FFetching; }
  quint32 OpenTime() const { return FOpenTime; }
  virtual QString OpenTimeAsStr() const;
  virtual bool NeedRecreate() const { return IsAsyncFetch() != FPrevIsAsyncExec; }

  // --- asynchronous execution
  virtual bool IsAsyncExec() const = 0;
  virtual bool IsAsyncFetch() const { return IsAsyncExec(); }
  // Whether a run that is not asynchronous still waits for the data set in
  // a runner, this thread serving its events meanwhile (the window stays
  // live and Cancel works), rather than blocking in the client library.
  virtual bool WaitsForRunner(TDataSet *DataSet) const {
    Q_UNUSED(DataSet);
    return false;
  }
  virtual bool Executing() const;
  virtual bool IsBusy() const { return FIsAfterOpen || Executing(); }
  virtual bool IsSessionBusy() const { return Executing(); }
  virtual bool CancelSupported() const { return true; }
  virtual bool OriginalCancelMsg() const { return false; }
  virtual bool AskCancelAsyncExecution(bool Ask, bool ForClose);
  bool Canceling() const { return FCanceling; }
  // The last cancel failed and its error was shown (AskCancelAsyncExecution
  // answered false for it).
  bool CancelFailed() const { return FCancelFailed; }
  bool Canceled() const { return FCanceled; }
  int RunnerCount() const;
  // The waiting frame's Cancel.
  void buCancelClick();

  // --- rows read in steps
  // The root view's rows (all of them when the view loads all rows, and
  // always those of a streamed result) are read in steps of a few
  // milliseconds from the event loop after the open, so that the grid
  // shows the first rows at once and stays live: rows come in blocks and
  // the scroll bar grows. The fetch bar below the grid tells how many
  // came and stops the reading.
  bool FetchingInSteps() const;
  // Before DDL (the program's own or typed in the SQL editor): every data
  // page still streaming a table's rows stops there, so that no stream
  // holds a lock the DDL would wait for, and no DDL waits for the rest of
  // a large table. The rows read stay; the fetch bar says why it stopped.
  static void StopStreamsBeforeDDL();
  // Stops it: the rows read stay; a streamed result ends on the server.
  void StopFetchInSteps();
  // Reads every row still missing now (before an edit of the data, and
  // for those who need them all).
  void FinishFetchInSteps();
  QWidget *FetchBar() const { return FFetchBar; }
  QPushButton *FetchStopButton() const { return FbuStopFetch; }

  // --- paging and counting
  int RecordFrom() const { return FRecordFrom; }
  virtual void SetRecordFrom(int Value);
  int RecordCount() const { return FRecordCount; }
  virtual void SetRecordCount(int Value);
  int RecordsTotal() const { return FRecordsTotal; }
  int RecordsFetched() const { return FRecordsFetched; }
  bool LoadedAllRecs() const { return FLoadedAllRecs; }
  bool ShowLimit() const { return FShowLimit; }
  void SetShowLimit(bool Value);
  bool IsLimit() const;
  void sbFirstClick();
  void sbPrevClick();
  void sbNextClick();
  void sbLastClick();
  virtual void ReopenPage(bool LoadAll);
  void ApplyLimitEditor();
  bool AskLoadAllRecords(bool &Yes);
  // Export Data: the data export wizard on the frame's data.
  void ExportData();
  // Whether the focused view's rows are few enough (fewer than 20001) to
  // export from the grid: the dataset's records while the view fetches on
  // demand, else the view's rows; a failed count counts as small.
  bool IsSmallResult(TDataGridTableView *View);
  // The parts of the detail table levels below a row of the view, for the
  // print report: the rows that belong to that row, as the levels show them.
  QList<TDataPrintDetail> PrintDetailsOf(TDataGridTableView *View, int Row) const;
  void ExportAsInsert();
  void ImportData();
  // The name the export and import commands show: the table's for the root
  // view, else the focused level's caption ("Level 2" without one).
  QString HandOverObjectName() const;
  void UpdateHandOverCaptions();

  // --- printing: the print page previews the focused view's grid report,
  // built 50 ms after the page is shown (Esc stops the build)
  TfmDataPrnPrvw *PrnPreview() const { return FPrnPreview; }
  QToolBar *PrintBar() const { return FPrintBar; }
  QTimer *PrintDataTimer() const { return FPrintDataTimer; }
  bool PrintDataViewAbort() const { return FPrintDataViewAbort; }
  // The preview and its bar, once, when data are first opened.
  void CreateGridPrinter();
  virtual void PrintDataView();
  void PrintDataTimerTimer();
  bool IsPrintPageActive() const;
  bool LoadAllRecordsIfAsked();
  TGridMode GridMode();
  virtual void SetGridMode(TGridMode Value);
  bool IsLoadAllRowsMode();
  virtual bool ReexecuteOnGridModeChange() const { return false; }
  virtual void UpdateLimitActions();

  // --- transactions
  virtual bool InTransaction() const = 0;
  virtual bool HasUncommitedChanges() const;
  virtual bool TransactSafe() const { return true; }
  virtual bool UseTransactions() const;
  virtual void InitUseTran();
  virtual void MarkModified() { FHasUncommitedChanges = true; }
  virtual void Commit() { FHasUncommitedChanges = false; }
  virtual void Rollback() { FHasUncommitedChanges = false; }
  // Commit and rollback raising what fails (Commit and Rollback show it), for
  // a caller that must not go on as if the transaction had ended: a commit
  // that fails on close is rolled back with one error shown.
  virtual void CommitOrRaise() { FHasUncommitedChanges = false; }
  virtual void RollbackOrRaise() { FHasUncommitedChanges = false; }
  virtual void CommitOnClose() { Commit(); }
  virtual void EndTransaction();
  // True: go on closing.
  bool CloseTran(bool AllowCancel, bool RollbackDefInAsk);
  void CloseTransaction();
  void CommitRequest();
  // False: the caller stops.
  bool PostAllIfEditing(bool WithAsk);
  // Before the rows shown are read again (another page, a new record
  // limit): the row in edit in every view, with what its open cell editor
  // holds, goes to the server; false when a post was refused (shown; the
  // row stays as typed and the caller stops).
  bool PostEditsBeforeReading();
  void CancelAllIfEditing();
  bool CurRecordModified() const;
  static bool IsReadOnlyDataSet(const TDataSet *DataSet);

  // --- status
  void SetStatusText(int Index, const QString &Text);
  QString StatusText(int Index) const;
  // The panel of the target bar that shows the frame's panel Index.
  int StatusPanelOf(int Index) const;
  virtual void UpdateRecordsStatus();
  void UpdateStatusBarText();

  // --- sort state
  virtual TSortedFieldItem *AddSortedField(TDataSet *DataSet, const TField *Field, bool Descending);
  virtual bool IsSQLSort() const;
  virtual bool IsSQLFilter() const;
  virtual bool IsSimpleSelect() const;
  // Whether the server can take the view's filter as a condition of its
  // data set's statement; the rows of any other statement (SHOW, CALL) are
  // filtered in the grid, in grid mode too.
  virtual bool ServerCanFilter(TDataGridTableView *View) const;
  // The statement that reproduces the focused dataset's rows (export, import).
  virtual QString GetDataSQL(bool LoadAll, bool ForImport) = 0;

  // --- detail levels and foreign keys (the features that call these are
  // off for servers that lack them)
  virtual TDataSet *CreateLevelDataSet(const QString &SQL) = 0;
  virtual void FreeLevelDataSet(TDataSet *DataSet);
  virtual QString GetTableKeyFields(const QString &TableName) = 0;
  virtual void LinkMasterSource(TDataSet *DataSet, TDataSource *MasterSource) = 0;
  virtual void GetForeignKeyDetails(const QString &TableName, QStringList &Details) = 0;
  virtual void PrepareForeignKeyDetail(const QString &DetailName, QString &SQL) = 0;
  virtual QString GetForeignKeyDetailSQL(const QString &DetailName) = 0;

  // --- grid levels and views
  TLevelInfoColl &Levels() { return FLevels; }
  // A view of the table or card kind for the dataset under the parent
  // view's level (a top level without one), bound to DS for the frame's
  // query and to a data source of its own otherwise; named by GetViewName
  // when no name is given.
  TDataGridTableView *CreateGridView(TDataGridTableView *ParentView, TDataSet *DataSet,
                                     const QString &Caption, const QString &Name, bool TableView);
  // The same for a level that has no view.
  TDataGridTableView *CreateLevelView(TDataGridLevel *Level, TDataSet *DataSet,
                                      const QString &Caption, const QString &Name, bool TableView);
  QString GetViewName(TDataGridTableView *ParentView, bool TableView) const;
  // A detail level under the master view; its data set opened. An error
  // removes the level again and reaches the caller. Without a view name
  // the view is named after its siblings (GetViewName).
  TDataGridTableView *CreateDetailLevel(TDataGridTableView *MasterView, TDataSet *DataSet,
                                        const QString &Caption, bool TableView,
                                        const QString &MasterFields, const QString &DetailFields,
                                        const QString &KeyFields, const QString &TableName,
                                        const QString &SqlPar, const QString &Sql,
                                        const QString &ViewName = QString());
  // Adds a detail level from a definition (what the add-level dialog
  // returns, or a stored level with its view's name): the data set from the
  // plain or the parameterized query.
  TDataGridTableView *AddDetailLevel(TDataGridLevel *MasterLevel, const QString &Caption,
                                     bool TableView, const QString &MasterFields,
                                     const QString &DetailFields, const QString &SqlPar,
                                     const QString &Sql, const QString &TableName,
                                     const QString &ViewName = QString());
  // Deletes the level with its children (never a top level's own query).
  void DeleteLevel(TDataGridLevel *Level);
  void DeleteAllDetailLevels();
  // The view of records that has the focus; its focused item and field.
  virtual TDataGridTableView *GetFocusedTableView() const;
  int FocusedColumn() const;
  TField *FocusedField() const;
  bool HasBLOBs() const;
  void SetDataSetReadOnly(TDataSet *DataSet, bool ReadOnly);
  bool IsCardViewSelected() const { return FCardViewSelected; }
  // Commands run after the current event (posted as wmDataFrameCommand).
  void PostFrameCommand(int Code, qintptr Argument = 0);
  void aAddLevelExecute();
  // The level given, else the focused view's; nothing for the root view.
  void aDeleteLevelExecute(TDataGridLevel *Level = nullptr);
  void miTableViewClick(bool TableView);
  void aNextTabExecute();
  void aPrevTabExecute();
  void aExpandAllExecute();
  void aCollapseAllExecute();
  // Runs the add-level dialog; the base frame has none.
  virtual bool ExecuteAddGridLevel(TDataGridLevel *&MasterLevel, QString &Caption, bool &TableView,
                                   QString &DetailFields, QString &MasterFields, QString &SqlPar,
                                   QString &Sql, QString &TableName);
  virtual QString GetQueryKeyFields(const QString &SQL) {
    Q_UNUSED(SQL);
    return QString();
  }

  // --- filters, sorting and summaries
  // Codes: 0 clears, 1 =, 2 <>, 3 <, 4 >, 5 <=, 6 >=, 7 like; no value takes
  // the focused one.
  virtual void QuickFilter(int Code, int Column, const QVariant &Value = QVariant(),
                           bool HasValue = false);
  virtual bool IsServerQuickFilter() const { return false; }
  virtual bool CanQuickFilter() const;
  void aQFilterExecute(int Code) { QuickFilter(Code, FocusedColumn()); }
  void aDisableFilterExecute();
  // A column header's filter button: its drop-down of values, blanks,
  // non-blanks, all and the custom filter.
  virtual void ColumnFilterButtonClick(TDataGridTableView *View, int Item);
  // Replaces the conditions on one column of the view's filter (none
  // removes them); the other columns' conditions stay, and all of them
  // must hold. The filter reaches the rows as a quick filter does.
  void SetColumnFilter(TDataGridTableView *View, int Item,
                       QList<TDataGridFilterCondition> Conditions);
  // The Custom Filter dialog of a column; OK sets the column's conditions.
  // A column whose conditions it cannot show (more than two, or within the
  // groups of the filter builder) opens the filter builder instead.
  bool ShowCustomFilter(TDataGridTableView *View, int Item);
  // The filter builder of a view (the navigator's Filter button, the filter
  // box's Customize button); OK replaces the view's filter by its tree,
  // on, and the filter reaches the rows as a quick filter does.
  bool ShowFilterBuilder(TDataGridTableView *View);
  // The navigator's Filter button is disabled, with the reason, while its
  // view may not filter.
  void ShowFilterButtonState(TDataGridNavigator *Navigator, TDataGridTableView *View);
  void SetViewFilterTree(TDataGridTableView *View, const TDataGridFilterNode &Tree);
  // A text typed for a condition as a value of the field, read as the find
  // box reads it; false with the reason when it reads as none.
  bool ReadFilterValue(TField *Field, const QString &Text, QVariant &Value, QString &Error) const;
  // The find box's text as a quick filter on the focused column.
  virtual void ApplyFindPanel();
  QLineEdit *FindEdit() const { return FFindEdit; }
  // The frame's bars: "Data" (the find box) and "Limit" (the page buttons
  // and the record limit), above its pages.
  QToolBar *DataBar() const { return FDataBar; }
  QToolBar *LimitBar() const { return FLimitBar; }
  // Stores the find box's width as "FindPanelWidth" under the common bars
  // key ("\Data").
  void ClearDataBars();
  virtual QString MakeLikePattern(const QString &Text) const {
    return GridRules::MakeLikePattern(Text);
  }
  virtual QString DateTimeToSQLText(const QDateTime &Value) const {
    return GridRules::DateTimeToSQLText(Value);
  }
  // A condition's value as the server's literal.
  virtual QString FormatFilterTextValue(TDataGridTableView *View,
                                        const TDataGridFilterCondition &Condition) const;
  // A finished value as the server's literal (texts quoted).
  virtual QString FilterLiteral(const QVariant &Value, TFieldType FieldType) const;
  virtual QString QuoteFilterFieldNames(TDataGridTableView *View, const QString &Text) const;
  // How the session reads backslashes; a field name as the server's identifier.
  virtual TMySqlEscapeMode FilterEscapeMode() const { return emBackslashEscapes; }
  virtual QString FilterIdentifier(const QString &Name) const;
  virtual void ApplySQLFilter(TDataGridTableView *View, const QString &Text);
  // After the root data read its rows again through a changed filter.
  void RecountFetchedAfterFilter(TDataGridTableView *View);
  QString GetFocusedViewFilterText() const;
  virtual int GetFilteredRecordCount(TDataGridTableView *View) const;
  void aClearSortingExecute();
  // Records a view's sorting and has the server order the rows where it
  // must; a database error clears the sorting.
  void SortingChanged(TDataGridTableView *View);
  void RestoreSorting(TDataGridTableView *View);
  void GroupingChanged(TDataGridTableView *View);
  virtual void ShowColumnSummary();
  // The summary dialog; the base frame has none.
  virtual bool ShowGridSummary(TDataGridTableView *View);
  void UpdateFooters(TDataGridTableView *View);
  // Filter, sort and footer abilities by the grid mode.
  void ApplyGridModeOptions(TDataGridTableView *View);

  // --- column editors, display formats and painting
  // Display format and width of one field, by the grid options; the
  // formats of fields without their own go to the frame's painting.
  virtual void SetFieldDisplayFormat(TField *Field);
  void RefreshFieldFormats();
  // The format SetFieldDisplayFormat gave a field that has none of its own.
  QString FieldDisplayFormat(const TField *Field) const { return FFieldFormats.value(Field); }
  void SetFieldFormatText(const TField *Field, const QString &Format);
  // The database's string width, else the options'.
  int StrFldsWidth() const;
  virtual TDataGridEditorKind GetEditPropertiesClass(TField *Field);
  virtual void SetupEditProperties(TDataGridItemProperties &Properties, TField *Field);
  virtual void SetupViewItem(TDataGridTableView *View, int Item);
  // Gives each item its editor, name and settings; rebuilt from the fields
  // when they no longer fit (ViewNeedsRebuild) or a full execution runs.
  virtual void CreateViewItems(TDataGridTableView *View);
  virtual bool ViewNeedsRebuild(TDataGridTableView *View, TDataSet *DataSet);
  // The grid options applied to a view, its events connected.
  virtual void ApplyViewOptions(TDataGridTableView *View);
  virtual void ViewOptionsApplied(TDataGridTableView *View) { Q_UNUSED(View); }
  // Everything again after the application options changed.
  virtual void RefreshOptions();
  virtual void CustomDrawCell(TDataGridCellDraw &Draw);
  // The editors the frame makes itself (none in the base frame).
  virtual TDataGridCustomEditor CreateItemEditor(TDataGridTableView *View, QWidget *Parent,
                                                 int Item);
  // Summaries of values the grid does not know by itself (none in the base
  // frame): such a value as a number to compare and average by, and a
  // summary (a value, or the average number) as the item's cells show it.
  virtual bool SummaryValueNumber(TDataGridTableView *View, int Item, const QVariant &Value,
                                  double &Number);
  virtual bool SummaryValueText(TDataGridTableView *View, int Item, TDataGridSummaryKind Kind,
                                const QVariant &Summary, QString &Text);
  // The button of a BLOB cell.
  virtual void GridEditButtonClick(TDataGridTableView *View, int Item);
  void aBestFitExecute();
  virtual void BestFitViews();
  void BestFitView(TDataGridTableView *View);
  virtual void GridViewsRebuilt();
  virtual void FocusedItemChanged(TDataGridTableView *View);
  // The theme's grid colours, read when the frame is made and by RefreshOptions.
  struct TGridColors {
    QColor Highlight, Inactive, NullValuesFont, Striped, Color, Text, TextHighlight;
  };
  const TGridColors &GridColors() const { return FGridColors; }
  void ReadGridColors();
  // The navigators' hints from the grid options.
  void ApplyNavigatorOptions();
  // Hints and clicks of a navigator on the records of the view given:
  // new records start in the view, a deletion is asked first.
  void SetupNavigator(TDataGridNavigator *Navigator, std::function<TDataGridTableView *()> ViewOf);
  // The frame's navigator follows the focused view.
  void UpdateNavigatorSource();

  // --- data menus, actions and keys
  QMenu *DataMenu() const { return FDataMenu; }
  // The record navigator, first on the Data bar, on the focused view.
  TDataGridNavigator *Navigator() const { return FNavigator; }
  QMenu *FormViewMenu() const { return FFormViewMenu; }
  QMenu *VisibleColumnsMenu() const { return FVisibleColumnsMenu; }
  QMenu *QuickFilterMenu() const { return FFilterSubMenu; }
  QMenu *SetToMenu() const { return FSetToSubMenu; }
  QMenu *DataManipulationMenu() const { return FDataManipulationMenu; }
  QMenu *GridModeMenu() const { return FGridModeSubMenu; }
  // An action of the frame's list by name ("aCopy", "aSetToNull", ...).
  QAction *FrameAction(const QString &Name) const;
  // The host window's own commands of these names run the frame's and
  // carry the keys: the frame's commands give theirs up, which would make
  // the keys ambiguous in the window.
  void YieldShortCuts(const QStringList &Names);
  // The data menu's state when it opens; false (no popup) without views.
  bool PrepareDataMenu();
  void pmDataPopup(const QPoint &GlobalPos);
  void UpdatePopupState();
  // Enables every action of the frame by the state of the data and views.
  virtual void UpdateActions();
  // UpdateActions once the current event is done (many changes, one update).
  void ScheduleUpdateActions();
  virtual bool CanExport() const { return true; }
  virtual bool CanImport() const { return true; }
  // Asks before records are deleted (unless the confirmation option is
  // off); true: delete.
  virtual bool ConfirmDeleteRecords(TDataGridTableView *View);
  // Deletes the view's selected records after a confirmed deletion.
  void DeleteSelectedRecords(TDataGridTableView *View);
  // The keys of a grid view; true when the frame consumed the key.
  virtual bool GridKeyDown(TDataGridTableView *View, QKeyEvent *Event);
  // The navigator's hint of a button (0 First ... 15 Filter).
  static QString NavigatorHint(int Button);
  // The hint of the navigators' Append button, with or without the
  // statement that still opens.
  void UpdateAppendHint(bool Opening);

  // --- value actions and BLOBs
  // Runs a step on the focused field of each selected record of the focused
  // view: a failing step cancels its record, is shown, and the others go on.
  void ForEachSelectedRecord(const std::function<void(TField *Field)> &Step);
  virtual bool CanSetNull(TField *Field);
  virtual bool CanSetEmptyString(TField *Field);
  virtual bool CanSetNow(TField *Field);
  virtual bool IsGuidField(TField *Field);
  virtual void SetFieldToEmptyString(TField *Field);
  virtual void SetFieldToNow(TField *Field);
  void aSetToNullExecute();
  void aSetToEmptyStringExecute();
  void aSetToNowExecute();
  void aSetToGUIDExecute();
  // Whether the server kind edits the field on the BLOB page.
  virtual bool IsEditAsBlob(TField *Field) const;
  bool DataSetHasBlobs(TDataSet *DataSet) const;
  void aEditBlobExecute();
  void aLoadBlobExecute();
  void aSaveBlobExecute();
  // Opens the Blob View page for a field after the current event.
  void EditBlob(const QString &FieldName);
  void EnableBlobTab(bool AEnable);
  TBlobFrame *BlobView() const { return FBlobView; }
  // The bars of the Blob View page: its commands and column, the text
  // page's character set and the rich-text page's formatting.
  TBar *BlobBar() const { return FBlobBar; }
  TBar *BlobTextBar() const { return FBlobTextBar; }
  TBar *BlobRichBar() const { return FBlobRichBar; }
  virtual void CreateBlobView();
  virtual void DestroyBlobView();
  // The frame's own bar manager, made on first use, for the Blob View bars.
  TBarManager *BlobBarManager();
  virtual void RefreshBlobView();
  // The file the load and save commands use; empty on Cancel. Tests
  // replace it.
  std::function<QString(bool Save)> AskBlobFileName;
  // The owner's say in the text of a field's value wherever the grid gives
  // it: where a cell is drawn, where the copy commands take it, where
  // assistive technology reads a cell, in the rows the exports and Save
  // BLOB to File take from the grid, in the Form View's read-only editors
  // and on a read-only Blob View page (a window that shows the server's own
  // texts hides their secrets in each). Not called for NULL.
  using TFieldTextHook = std::function<void(const TField *Field, QString &Text)>;
  void SetOnFieldText(TFieldTextHook Hook);
  const TFieldTextHook &OnFieldText() const { return FOnFieldText; }
  // The raw bytes of BLOB values on the clipboard.
  static QString BlobDataMimeType() { return QStringLiteral("application/x-blobdata"); }
  virtual void CopyBlobToClipboard(TField *Field);
  virtual void PasteBlobFromClipboard(TField *Field);

  // --- form view: the focused record as a form of labels, "Null" boxes
  // and editors on the Form View page
  QScrollArea *paForm() const { return FpaForm; }
  QWidget *FormPanel() const { return FFormPanel; }
  // The fields' "Null" boxes by field name.
  const QList<QPair<QString, QCheckBox *>> &FormNullBoxes() const { return FFields; }
  void BuildFormView(TDataSet *DataSet);
  virtual void ClearFormView();
  virtual void CreateFieldEditor(TField *Field, int &Top, TMetaItem *TableItem);
  virtual void CreateFieldLabel(const QString &Caption, bool IsBlob, TMetaItem *TableItem, int Top);
  virtual QCheckBox *CreateNullCheckBox(TField *Field, TMetaItem *TableItem, int Top);
  virtual void PlaceFieldEditor(TField *Field, TMetaItem *TableItem, int &Top);
  // The field a "Null" box stands for; none once its data set is closed.
  TField *NullBoxField(const QCheckBox *Box) const;
  // A date or a time typed into the form goes into its record as its
  // editor is left; these put what an editor still holds into the record
  // (false: the text is no value, which was said; it stays to be mended),
  // or show the record's value again in place of it.
  bool EndFormEdit();
  void CancelFormEdit();
  virtual QWidget *CreateEditorForField(TField *Field, TMetaItem *TableItem, bool &FullWidth);
  virtual void NullCheckBoxToggled(QCheckBox *Box, TField *Field) {
    Q_UNUSED(Box);
    Q_UNUSED(Field);
  }
  // The column of the frame's table a field shows (none in the base frame).
  virtual TMetaItem *FindTableColumnItem(TField *Field) {
    Q_UNUSED(Field);
    return nullptr;
  }
  virtual QString GetFieldTypeText(TMetaItem *TableItem) {
    Q_UNUSED(TableItem);
    return QString();
  }
  void NullCheckBoxClick(QCheckBox *Box);
  void RefreshNullCheckBoxes();
  // The system font's pixel height the form is laid out by.
  int FormFontHeight() const;
  // The form view's editors follow the word-wrap options; a record being
  // edited is posted or discarded first (asked once).
  void RefreshFormViewOptions();

  // --- stored grid layouts (grid option SaveGridView), under the owner
  // window's tool-forms key, its object type's name (for query windows the
  // digest of the query) and "cxGrid"; empty without a child window owner.
  QString GridLayoutKey(bool ForSaving);
  QString CurrentLayoutSubKey();
  virtual void StoreGridLayouts();
  virtual void StoreViewLayout(TDataGridTableView *View, const QString &Key);
  virtual void RestoreGridLayouts();
  virtual void RestoreViewLayout(TDataGridTableView *View, const QString &Key);
  // After an execution opened its data: the stored layouts once.
  virtual void ApplyStoredGridLayouts();
  virtual QString GetViewStorageName(const QString &Name) const { return Name; }
  // The stored entry of a view: the frame's name, a point and the view's.
  QString ViewEntryName(TDataGridTableView *View) const;
  // The stored kind of the first top-level view: true for cards.
  bool StoredRootViewIsCard();

  // --- clipboard
  // The fields copied as records: every field the frame accepts but those
  // of binary and structured types.
  static bool IsCopyableField(const TField *Field);
  virtual bool AcceptField(TField *Field, int Index, int Count) {
    Q_UNUSED(Field);
    Q_UNUSED(Index);
    Q_UNUSED(Count);
    return true;
  }
  QList<TField *> CopiedFields(TDataSet *DataSet);
  virtual QString GetFieldDisplayText(TField *Field);
  // What the copy commands take: the display text, as the owner has it.
  QString CopiedFieldText(TField *Field);
  void aCopyExecute();
  void aPasteExecute();
  // The Form View's Copy Cell and Paste Cell: the field of the editor the
  // menu was opened on (or of the focused editor) in the shown record.
  void aCopyFormViewExecute();
  void aPasteFormViewExecute();
  TField *FormEditorField() const;
  void aCopyAllExecute();
  void aCopySelectedExecute();
  void aPasteRecsExecute();
  virtual void CopyRecords(bool SelectedOnly);
  virtual void PasteRecords();
  virtual bool AssociateClipboardColumns(const QStringList &ClipColumns,
                                         const QStringList &GridColumns, QList<int> &Associations,
                                         bool &FirstRowIsHeader);
  virtual void RecordsPasted(const QList<int> &Associations) { Q_UNUSED(Associations); }

  // --- errors
  // Shows the error in the program's error box on the main thread while
  // ShowExceptions is on, raises it again otherwise; call it in a catch block.
  virtual void ShowException(std::exception_ptr E);
  void ShowMessageText(const QString &Msg);

  // The frame receives the start of language changes.
  void LocalizerLanguageChanged();

Q_SIGNALS:
  // After the page control showed another page (grid, form, print, BLOB).
  void ActivePageChanged();

protected:
  // --- the abstract and virtual operations of the concrete frame
  virtual QString GetDataSetSQL(TDataSet *DataSet) const = 0;
  virtual void SetDataSetSQL(TDataSet *DataSet, const QString &SQL, bool CheckParams) = 0;
  virtual std::unique_ptr<TDataStaticOptions> CreateStaticOptions();
  virtual void SetupDataSet(TDataSet *DataSet) { Q_UNUSED(DataSet); }
  virtual void HookDataSetEvents(TDataSet *DataSet);
  virtual void UnhookDataSetEvents(TDataSet *DataSet);
  virtual void OpenQuery();
  virtual void OpenDataSet(TDataSet *DataSet);
  virtual void ExecDataSet(TDataSet *DataSet) = 0;
  virtual void BeforeOpenQuery(TDataSet *DataSet);
  virtual void AfterOpenDataSet(TDataSet *DataSet);
  virtual void AfterOpenQuery();
  virtual void PrepareExec(TDataSet *DataSet);
  virtual void AfterExec(bool Success) { Q_UNUSED(Success); }
  virtual void CollectRecordSets() {}
  virtual void UpdateDataSetEditable(TDataSet *DataSet) = 0;
  virtual int CountRecords() = 0;
  virtual void OpenTablePage(bool LoadAll) { Q_UNUSED(LoadAll); }
  virtual void LimitChanged() {}
  virtual void InitRecordLimit();
  virtual bool AllRecordsLoaded(TDataSet *DataSet);
  virtual void UpdateRecordsTotal(TDataSet *DataSet);
  virtual int GetDataSetRecordCount(TDataSet *DataSet);
  virtual void DataFetched(TDataSet *DataSet, int Fetched, int Total);
  // Whether the data set's rows come over a stream of the server that
  // waits for them to be read: they are read to the end in steps in every
  // grid mode, and an edit waits until they are all there.
  virtual bool DataSetStreams(TDataSet *DataSet) const {
    Q_UNUSED(DataSet);
    return false;
  }
  // Ends such a stream where it is; the rows read stay.
  virtual void EndDataSetStream(TDataSet *DataSet) { Q_UNUSED(DataSet); }
  // Why such a stream ended before its last row (a lost session); empty
  // when it ended with it.
  virtual QString DataSetStreamError(TDataSet *DataSet) const {
    Q_UNUSED(DataSet);
    return QString();
  }
  virtual bool NeedsGridMode(TDataSet *DataSet);
  virtual bool SkipTimeInRecordsStatus() const { return true; }
  virtual void UpdateExtraStatus() {}
  virtual void CheckReadOnly(TDataSet *DataSet);
  virtual void AfterPostRecord(TDataSet *DataSet);
  // The page buttons and hints after the counts followed an edit.
  void PageCountsChanged();
  virtual void BeforeDeleteRecord(TDataSet *DataSet) { CheckReadOnly(DataSet); }
  virtual void BeforeInsertRecord(TDataSet *DataSet) { CheckReadOnly(DataSet); }
  void CommitForClose();
  // The uncommitted-transaction question; the answer 101, 102 or 103.
  virtual int AskUncommitedTransaction(bool AllowCancel, bool RollbackFirst);
  virtual void StartAsyncOpen(TDataSet *DataSet);
  virtual void StartAsyncExec(TDataSet *DataSet);
  virtual TBaseAsyncRunThread *CreateAsyncRunner(
      TDataSet *DataSet, bool ForExecSql,
      std::function<void(TBaseAsyncRunThread *, TDataSet *, const QString &, const QString &)>
          EndHandler) = 0;
  // Asks the server to stop the runner's statement; true when the cancel
  // was sent. Failed: sending failed (and was shown).
  virtual bool CancelRunnerStatement(TBaseAsyncRunThread *Runner, bool &Failed) = 0;
  // Stops a runner that a cancel did not end, at destruction: the frame
  // hands its dataset and session over to the runner, which frees them once
  // its thread has ended.
  virtual void AbandonRunner(TBaseAsyncRunThread *Runner);
  virtual void AsyncOpenEnd(TDataSet *DataSet, const QString &ErrorText, const QString &Details);
  virtual void AsyncExecEnd(TDataSet *DataSet, const QString &ErrorText, const QString &Details);
  virtual void CancelClicked() {}
  virtual void HandleAsyncError(std::exception_ptr E);
  virtual TBlobFrame *CreateBlobFrame();
  void CreateMenuActions();
  void CreatePopupMenus();
  // The captions of the submenus and of the kind and mode buttons.
  void SetMenuCaptions();
  void FillVisibleColumnsMenu(TDataGridTableView *View);
  void GridDblClick(TDataGridTableView *View);
  void PagesChange();
  bool PagesPageChanging(int NewPage);
  void RunBlobCommand(qintptr Argument);
  void CreateFormPage();
  void RestoreDetailLevels(const QString &Key);
  // The data source of the view that shows a data set.
  TDataSource *SourceOfDataSet(TDataSet *DataSet) const;
  void StartRunner(
      TDataSet *DataSet, bool ForExecSql,
      std::function<void(TBaseAsyncRunThread *, TDataSet *, const QString &, const QString &)>
          EndHandler);
  void RunnerEnded(TBaseAsyncRunThread *Runner);
  // The open or the statement of a run that is not asynchronous: in a
  // runner, waited for here, when WaitsForRunner; raises its error.
  void OpenDataSetWaiting(TDataSet *DataSet);
  void ExecDataSetWaiting(TDataSet *DataSet);
  void RunAndWait(TDataSet *DataSet, bool ForExecSql);
  // The runners still listed, last started first.
  QList<TBaseAsyncRunThread *> Runners() const;
  void StartTiming();
  void StopTiming();
  void ShowQueryExecuting();
  void ShowOwnerWindow();
  void DataSetError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);

  // --- the grid's overridables
  virtual void BeforeOpenLevelDataSet(TDataSet *DataSet) { Q_UNUSED(DataSet); }
  virtual void OpenLevelDataSet(TDataSet *DataSet);
  virtual void LevelDataSetOpened(TDataSet *DataSet);
  virtual void LevelDataSetOpenEnd(TDataSet *DataSet, const QString &Error, bool Canceled);
  virtual bool AskDeleteFailedLevel(TDataGridLevel *Level, const QString &Error);
  virtual void OpenNextLevelDataSet();
  virtual void AdjustGridModeSorting(TDataGridTableView *View) { Q_UNUSED(View); }
  virtual void ApplyServerSorting(TDataGridTableView *View) { Q_UNUSED(View); }
  virtual void ApplyLevelServerSorting(TDataGridTableView *View) { Q_UNUSED(View); }
  virtual bool CanSortColumns() const { return true; }
  virtual bool IsDBException(std::exception_ptr E) const;
  void RunFrameCommand(int Code, qintptr Argument);
  // Opens the frame's data again (a table from its first page); errors
  // reach the caller.
  void ReopenData();
  void FocusedViewChanged(TDataGridTableView *Previous, TDataGridTableView *Focused);
  void SaveRootFilter();
  void RestoreRootFilter();
  // Runs Open on the data set; when the server refuses the data set's filter
  // (a column renamed or dropped by another session), the filter is turned
  // off, the data open without it (by OpenAgain when given, else by Open)
  // and the user is told.
  void OpenTurningOffRefusedFilter(TDataSet *DataSet, const std::function<void()> &Open,
                                   const std::function<void()> &OpenAgain = {});
  void TellFilterTurnedOff(const QString &Why);

  bool event(QEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void InitFrame() override;
  void AfterLocalize() override { LocalizerLanguageChanged(); }

  // State shared with the concrete frames.
  bool FIsExecuteMethod = false;
  bool FNotResetIsExecuteMethod = false;
  bool FIsSelect = false;
  bool FNotResetIsSelect = false;
  bool FIsAfterOpen = false;
  int FRunWaits = 0;
  bool FReopening = false;
  bool FAsyncReopening = false;
  bool FAppendHintOpening = false;
  bool FReconnecting = false;
  bool FFetching = false;
  bool FStaticIsUseTran = false;
  bool FHasUncommitedChanges = false;
  bool FIsInsertingRecord = false;
  bool FPastingRecords = false; // the record counts are shown once, after the paste
  bool FLoadedAllRecs = false;
  bool FShowLimit = false;
  bool FCanceled = false;
  bool FCanceling = false;
  bool FCancelFailed = false;
  bool FExecuting = false;
  bool FFetchStopped = false;
  bool FPrevIsAsyncExec = false;
  bool FDestroying = false;
  int FRecordCount = 0;
  int FRecordFrom = 0;
  int FRecordsFetched = -1;
  int FRecordsTotal = -1;
  int FDSNameIdx = 0;
  quint32 FStartTime = 0;
  quint32 FOpenTime = 0;
  quint32 FFetchTime = 0;
  QString FTableName;
  QString FRecFetchedStr;
  QList<TDataSet *> FRecordSetList;
  TDataSetInfoMap FDataSetInfoMap;

private:
  TFieldTextHook FOnFieldText;
  // The owner's hook on the texts of a view's items (none without one).
  void ApplyFieldTextHook(TDataGridTableView *View);
  void CreateComponents();
  void CreateActions();
  void UpdateRecordsText();
  void UpdateModifiedText();
  void UpdateFilteredText();
  void UpdateTimeText();
  void ShowLimitBar(bool Show);
  void AsyncTimerTick();
  void RunnerOpenEnded(TBaseAsyncRunThread *Runner, TDataSet *DataSet, const QString &Error,
                       const QString &Details);
  void RunnerExecEnded(TBaseAsyncRunThread *Runner, TDataSet *DataSet, const QString &Error,
                       const QString &Details);
  void FinishAsyncOpen(bool Success, const QString &Error, const QString &Details);
  void InitGridMode(bool LoadAllRows);
  void SetGridModeTimerTimer();
  void RecsFetchedTimerTimer();
  void DSStateChange();
  void DSDataChange();
  void DSUpdateData();
  void DeleteAllLevels();
  void DeleteLevelNow(TDataGridLevel *Level);
  void SwitchViewKind(bool TableView);
  void MoveTab(bool Next);
  void AddGridLevelCommand();
  void ViewCreated(TDataGridTableView *View);
  void ServerFilterHook(TDataGridTableView *View);
  // After a change of the grid mode: a filter the server applied and the
  // grid now applies itself leaves the data set's statement, and a filter
  // the grid applied that the server now applies goes into it.
  void HandOverFilter(TDataGridTableView *View, bool WasOnServer);
  void UpdateFindHint();
  void CreateDataBars();
  QString TopLevelCaption(int Index) const;
  void CreateResultSetViews();
  void HandleReopenMessage(bool IfIdle);
  bool CallerAlive() const;
  bool TimeNotifyBelongsToOwner() const;
  void Cleanup();

  QPointer<QObject> FOwner;
  TManagerDatabase *FDatabase = nullptr;
  TBarManager *FBarManager = nullptr;
  TFormStorage *FFormStorage = nullptr;
  bool FFormStorageLooked = false;
  std::unique_ptr<TDataStaticOptions> FDataStaticOptions;
  std::unique_ptr<TQueryParams> FQueryParams;
  QString FWizardTableName;
  QString FSQLExtraData;
  bool FShowExceptions = true;
  bool FShowModified = false;
  bool FBeforeDestroyDone = false;
  bool FAfterOpenDue = false;
  TGridMode FNewGridMode = gmDefault;
  // A frame without an owner window that stores values keeps its mode here.
  TGridMode FGridModeWithoutStorage = gmDefault;
  bool FChangingGridMode = false;
  bool FGridModeWasActuallyChanged = false;
  bool FIsInitGridMode = false;

  TPageControl *FPages = nullptr;
  TTabSheet *FtsGrid = nullptr;
  TDataGrid *FdgData = nullptr;
  TStatusBar *FstData = nullptr;
  QPointer<TStatusBar> FActiveStatusBar;
  TWaitingFrame *FfrmWaiting = nullptr;
  TDataSource *FDS = nullptr;
  QSpinBox *FLimitEditor = nullptr;
  QAction *FaLimitFirst = nullptr;
  QAction *FaLimitPrev = nullptr;
  QAction *FaLimitNext = nullptr;
  QAction *FaLimitLast = nullptr;
  QAction *FaReopenData = nullptr;
  QAction *FaProperties = nullptr;
  QTimer *FRecsFetchedTimer = nullptr;
  QTimer *FSetGridModeTimer = nullptr;
  bool FLimitBarVisible = false;
  // Rows read in steps.
  QTimer *FFetchStepTimer = nullptr;
  QWidget *FFetchBar = nullptr;
  QLabel *FlaFetch = nullptr;
  QPushButton *FbuStopFetch = nullptr;
  // The total shown is the count of rows once they are all read.
  bool FTotalFromFetch = false;
  void CreateFetchBar(QWidget *Parent);
  // After an open: the first step done, the rest from the event loop.
  void StartFetchInSteps(TDataSet *DataSet);
  // The counts of the rows a data set holds after its open; they follow it
  // read again (QueryReadAgain).
  void TakeRowCounts(TDataSet *DataSet, TDataGridTableView *view);
  void QueryReadAgain();
  void FetchStepTimerTimer();
  void FetchInStepsEnded();
  void UpdateFetchBar();

  TLevelInfoColl FLevels;
  bool FCardViewSelected = false;
  bool FCreatingSublevel = false;
  bool FNeedDeleteLevel = false;
  bool FDestroyingGridViews = false;
  bool FGroupingChanged = false;
  bool FSortingChanging = false;
  bool FNeedGroupingOnDataFetched = false;
  bool FNeedSummaryOnDataFetched = false;
  bool FNeedFilterOnDataFetched = false;
  QByteArray FFilterParams;
  // The saved filter comes back turned off: the server refused it.
  bool FRestoreFilterOff = false;
  QString FFilterParamsSQL;
  QByteArray FFilterOnDataFetched;
  QHash<const TField *, QString> FFieldFormats;
  QString FSavingSubKey;
  // Views whose stored layout was applied at this execution.
  QStringList FRestoredViews;
  bool FNeedLoadGrid = false;
  QScrollArea *FpaForm = nullptr;
  QWidget *FFormPanel = nullptr;
  QList<QPair<QString, QCheckBox *>> FFields;
  // The data set the form shows; its fields are looked up by name, as a
  // new open of it makes them anew.
  QPointer<TDataSet> FFormDataSet;
  // The editor whose popup menu is open.
  QPointer<QWidget> FFormMenuEditor;
  bool FNullBoxesLocked = false;
  QMenu *FDataMenu = nullptr;
  TDataGridNavigator *FNavigator = nullptr;
  QTimer *FActionsTimer = nullptr;
  QMenu *FFormViewMenu = nullptr;
  QMenu *FVisibleColumnsMenu = nullptr;
  QMenu *FFilterSubMenu = nullptr;
  QMenu *FSetToSubMenu = nullptr;
  QMenu *FDataManipulationMenu = nullptr;
  QMenu *FGridModeSubMenu = nullptr;
  QMenu *FLevelsSubMenu = nullptr;
  QAction *FTableViewBtn = nullptr;
  QAction *FCardViewBtn = nullptr;
  QAction *FLoadAllRowsBtn = nullptr;
  QAction *FLoadVisibleRowsBtn = nullptr;
  QAction *FDefaultModeBtn = nullptr;
  TBlobFrame *FBlobView = nullptr;
  // The manager of the Blob View bars, in a row below the Data and Limit
  // bars.
  TBarManager *FBlobBarManager = nullptr;
  TBar *FBlobBar = nullptr;
  TBar *FBlobTextBar = nullptr;
  TBar *FBlobRichBar = nullptr;
  QString FBlobFieldNameToOpen;
  QString FBlobFieldToOpen;
  int FUpdateDataCount = 0;
  int FPrevPage = 0;
  TGridColors FGridColors;
  QLineEdit *FFindEdit = nullptr;
  QToolBar *FDataBar = nullptr;
  QToolBar *FLimitBar = nullptr;
  bool FDataBarsCleared = false;
  TfmDataPrnPrvw *FPrnPreview = nullptr;
  QToolBar *FPrintBar = nullptr;
  QTimer *FPrintDataTimer = nullptr;
  bool FPrintDataViewAbort = false;
  bool FPrintBuilding = false;
  bool FLimitWasVisible = false;

  QList<QPointer<TBaseAsyncRunThread>> FThreadList;
  TFrameNotifyEvent FAsyncOpenEndNotify;
  TAsyncExecNotifyProc FAsyncExecEndNotify;
  TAsyncExecTimerProc FAsyncExecTimeNotify;
  QPointer<QObject> FNotifyObject;
  bool FHasNotifyObject = false;
};

// The program's grid options (none before the settings exist).
class TBaseGridOptions;
TBaseGridOptions *DataFrameGridOptions();

// Creates the frame once through the class factory, binds the database,
// places it in Parent and gives it the owner window's bar manager.
void EnsureDataFrame(TBaseDataFrame *&Frame, QObject *Owner, QWidget *Parent,
                     TManagerDatabase *Database);
// Frees the frame (unless it is in its after-open step or waits for a run:
// it goes with its window then) after closing its transaction, and clears
// the variable.
void FreeDataFrame(TBaseDataFrame *&Frame);
