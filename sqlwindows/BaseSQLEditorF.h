#pragma once

// The "SQL Editor" window: the user's queries of one registered database in
// tabs below the editor, run statement by statement through the data frame,
// with their results, messages and plans, the window's transaction and a log
// of what ran. The queries are kept in the shared store (EditorQuery.h), the
// text is parsed in the background for "Execute under Cursor"
// (SQLEditorParserThread.h), and the decisions that need no widget are in
// SQLEditorRules.h. The threaded and MySQL windows build on it.

#include "frames/BaseDBDependToolF.h"
#include "foundation/storage/Charsets.h"
#include "sqlwindows/EditorQuery.h"
#include "sqlwindows/SQLEditorParserThread.h"

#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class IExplorerTreeNode;
class QLabel;
class TBarPopupMenu;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTimer;
class QTreeWidget;
class TBaseDataFrame;
class TBaseEditFrame;
class TBaseParser;
class TBaseSQLEditorOptions;
class TBaseStatement;
class TEditFrame;
class TNavBarGroup;
class TNavBarItem;
class TSQLUniMemo;
class TStatusBar;

class TfmBaseSQLEditor : public TfmBaseDBDependTool {
  Q_OBJECT
public:
  explicit TfmBaseSQLEditor(QWidget *owner = nullptr);
  ~TfmBaseSQLEditor() override;

  // Widgets and actions (tests and the main window reach them).
  TEditFrame *frmEdit() const { return FfrmEdit; }
  TSQLUniMemo *smmEdit() const;
  TBaseEditFrame *frmLog() const { return FfrmLog; }
  QTabWidget *Pages() const { return FPages; }
  QWidget *tsEdit() const { return FtsEdit; }
  QWidget *tsResults() const { return FtsResults; }
  QWidget *tsLogs() const { return FtsLogs; }
  QTabBar *tcHistory() const { return FtcHistory; }
  QWidget *paResults() const { return FpaResults; }
  QWidget *paMessage() const { return FpaMessage; }
  QTabWidget *pcMessage() const { return FpcMessage; }
  QPlainTextEdit *mmMessage() const { return FmmMessage; }
  QTreeWidget *tlPlan() const { return FtlPlan; }
  QMenu *pmPlan() const { return FpmPlan; }
  TBarPopupMenu *pmRun() const { return FpmRun; }
  TStatusBar *stEditor() const { return FstEditor; }
  QAction *Action(const QString &name) const;
  TBaseDataFrame *DataFrame() const { return FDataFm; }
  TEditorQueries *Queries() const { return FQueries.get(); }
  BaseSQLEditorF::TParserThread *ParserThread() const { return FParserThread.get(); }
  const QStringList &FileNames() const { return FFileNames; }
  int DebugPos() const { return FDebugPos; }
  QString RunHintText() const;
  bool IsExecuting() const { return FIsExecuting; }
  bool MessageAreaOpen() const;
  bool PlanVisible() const;
  bool ResultsPanelVisible() const;
  int ResHeightKoef() const { return FResHeightKoef; }
  // The Plan page's splitters: reopening size and whether closed.
  int DiagramPanelWidth() const { return FDiagramPanelWidth; }
  bool DiagramPanelClosed() const { return FDiagramPanelClosed; }

  QString ObjectName() const override;
  int ObjectType() const override { return 10; }
  bool IsToolForm() const override { return true; }
  bool CloseWhenDBDisconnect() const override { return false; }
  bool GetIsModified() const override;
  QString GetSettingsKey() const override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void FormatCaption() override;
  void RefreshOptions() override;

  // The SQL editor options (the application's or the process defaults).
  TBaseSQLEditorOptions *EditorOptions() const;

  // --- query tabs
  void NewQuery(const QString &text = QString(), const QString &name = QString(),
                int imageIndex = -1);
  void SaveCurrentQuery(bool store, int tabIndex = -1);
  // Takes the editor's text and state into the query of the tab it shows
  // (the current tab by default).
  void LeaveTab(int tabIndex = -1);
  void EnterTab();
  void FillQueryTabs();
  void LoadHistory(bool warningIfSavedEmpty);
  // False when the store was refused (locked, or cancelled in the rename
  // question): the window's edits are not stored then.
  bool SaveHistory(bool dontCheckOption);
  enum TTabDirection { tdNext, tdPrevious, tdFirst, tdLast };
  void SelectQueryTab(TTabDirection direction);
  void DeleteQuery(int index);
  void DeleteAllQueries();
  void RenameCurrentQuery(const QString &name);
  void MoveQueryTab(int from, int to);
  int CurrentTab() const;

  // --- favorite queries (a tab linked to its favorite by image, name and path)
  // The favorite in the first SQL editor open on its database, else in a new
  // one; nullptr when none could be opened.
  static TfmBaseSQLEditor *OpenFavoriteQuery(IExplorerTreeNode *node);
  // The SQL editors open on the database, in the order they were made.
  static QList<TfmBaseSQLEditor *> OpenEditors(TManagerDatabase *db);
  // A file open in editor tabs was renamed or moved (from the explorer): the
  // tabs save to the new name from now on.
  static void FileRenamed(const QString &oldFileName, const QString &newFileName);
  // A file open in editor tabs was deleted: the tabs keep their text as
  // queries of the editor, and the next Save asks for a file name.
  static void FileDeleted(const QString &fileName);
  // Selects the favorite's tab, else adds one.
  void NewFavoriteQuery(IExplorerTreeNode *node);
  int FindFavoriteQueryTab(int image, const QString &regName, const QString &path) const;
  // The tab's favorite was given a new text from outside (the explorer): a
  // tab that still shows the favorite as it was loaded takes the new text;
  // one whose text the user changed keeps it.
  void FavoriteTextChanged(int index, const QString &text);
  // After Add to Favorite Queries made the node (nullptr: none was made).
  void FavoriteAdded(IExplorerTreeNode *node, bool selectionOnly);
  void SaveChangesToFavorite();
  // Asks to save (or recreate) the modified favorite tabs; nothing while the
  // favorites observer applies a change.
  void CheckFavoriteQueries();
  void CheckFavoriteQuery(int index);
  // Closes every favorite tab (a window on the common store changes database).
  void DeleteFavoriteQueries();
  // The tab shows its query's name and image again.
  void RefreshTab(int index);

  // --- files
  // showDialog: the code-page dialog of the editor frame asks for the file
  // (and its character set), starting at fileName.
  bool LoadQueryFromFile(const QString &fileName, bool showDialog = false);
  bool SaveQueryToFile(const QString &fileName, bool showDialog = false);
  // All tabs into one file in the code page chosen, with or without the
  // byte-order mark of UTF-16 and UTF-8.
  bool SaveAllQueriesToFile(const QString &fileName, TCharsetType charset, bool bom);
  // One dropped file is loaded into the current tab; several are ignored.
  bool DropFiles(const QStringList &files);

  // --- running
  void StartRun(bool runSelection);
  void RunUnderCursor();
  void ExplainQuery();
  // Writes the plan's rows (the visible columns) to a file asked for: text,
  // CSV or XML by its extension; a failure is shown and loses no file.
  void ExportPlan();
  void ResetExecutionPoint();
  void CommitTransaction();
  void RollbackTransaction();
  void ClearLogs();
  void AddMessageText(const QString &text);
  void ClearMessages(bool closeSplitter);
  QString LogText() const;

  // --- layout
  void ShowResultsPanel();
  void HideResultsPanel();
  void SetResultsOnSameTab(bool on);
  void LoadLayout();
  void StoreLayout();

  // Questions to the user; tests answer them. Answers the index of the
  // button chosen, -1 for closing the box.
  std::function<int(const QString &text, const QStringList &buttons)> OnQuestion;
  // A question with a check box (its state in and out).
  std::function<int(const QString &text, const QStringList &buttons, const QString &check,
                    bool &checked)>
      OnCheckQuestion;
  std::function<void(const QString &text)> OnInformation;
  std::function<bool(const QString &caption, const QString &prompt, QString &value)> OnInputQuery;
  // The explorer refresh a run asks for (object type of the database).
  std::function<void(TManagerDatabase *database, int objectType)> OnRefreshObjects;

protected:
  virtual void InitDataFrame();
  virtual QString GetPlanStorageKey() const;
  virtual void ShowPlan();
  void HidePlan();
  virtual void ReportStatementResult(const QString &text);
  virtual void ReportExecutionError(const Exception *error, const QString &text, bool markPosition,
                                    const QString &prefix, int line, qint64 endPos,
                                    qint64 beginPos);
  virtual void UpdateEditorActions();
  virtual void RunStatements(bool runSelection);
  virtual void ExecuteStatement(int index, bool runSelection, bool &stop);
  virtual void EndRun(bool hadError);
  virtual void DoEndRun(bool hadError);
  virtual void ExplainStatement(const QString &sql);
  virtual bool GetQueryPlan(const QString &sql) = 0;
  virtual void EndDataTransaction(bool commit, bool closing);
  virtual void BeginRun() {}
  virtual bool UsesTransactions() const;
  // Whether the statements end where a session without backslash escapes
  // ends them: the notation of the window's database.
  virtual bool NoBackslashEscapes() const { return false; }
  virtual void SetBatchMode(bool batch);
  virtual int StatementTypeToObjectType(int statementType) const = 0;
  virtual void RefreshExplorerAfterRun();
  virtual void ExecutionFinished(bool cancelled, const QString &errorText);
  virtual void ExecutionProgress(double elapsed);
  // The data frame may be busy: executing or opening a result.
  bool DataFrameBusy() const;
  // Runs a command of the result's data frame (Export Data and its kin) as
  // its popup menu does.
  void RunDataFrameCommand(const QString &name);
  // Opens the query builder of the window's database with the editor's text.
  void RunQueryBuilder();
  bool IsAsyncRun() const { return FAsyncExecWhenRun; }
  bool HadError() const { return FHadError; }
  bool GettingPlan() const { return FGettingPlan; }
  std::shared_ptr<TBaseStatement> StatementUnderCursor() const;
  QString SelectedOrCurrentText() const;

  bool CloseQuery() override;
  // Hides the plan and clears the error marks.
  bool Compile() override;
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  void ObjectActionsUpdate() override;

  int Question(const QString &text, const QStringList &buttons);
  int Question(const QString &text, const QStringList &buttons, const QString &check,
               bool &checked);
  bool YesNo(const QString &text);
  // A proposed file name in the folder of the window's files.
  QString InFileFolder(const QString &proposed) const;
  // The text dialogs, or the hooks that stand in for them.
  bool InputQuery(const QString &caption, const QString &prompt, QString &value);
  void Information(const QString &text);
  // The data frame's commit or rollback with the window's questions; false:
  // the caller stops.
  bool AskEndTransaction(bool closing);
  void FinishTransaction(bool commit, bool closing);
  void ShowErrorBox(const QString &text);
  // Commit or Rollback Transaction with their confirmation.
  void EndTransactionCommand(bool commit);

  TBaseParser *Parser() const { return FParser.get(); }
  int CurStatementIdx() const { return FCurStatementIdx; }
  bool BeginStatement(int index);
  bool HasNonEmptyStatementAfter(int index) const;
  void ResultOpened();
  void ShowLastResult();
  // The result tabs the current statement added take its number and text.
  void NameRunResults();

  // A command on the data frame's result, after the others of its kind: its
  // toolbar button and its item in the Data Management group, offered while
  // the command can run.
  void AddDataManagementCommand(QAction *action);

  QAction *FaCancel = nullptr;
  TNavBarGroup *FngDataManagement = nullptr;
  TNavBarGroup *FngEdit = nullptr;
  TNavBarGroup *FngLogs = nullptr;

private:
  void BuildWindow();
  void BuildActions();
  void BuildNavBar();
  // Ctrl+Alt with Left, Right, PageUp or PageDown: selects another query tab.
  bool QueryTabKey(const QKeyEvent *event);
  void TextChanged();
  void StopParse();
  void StartParse();
  void PageChanged();
  void PlaceResults();
  void ApplyResultsHeight();
  void SetExecutionPoint(int line, const QString &tab);
  void ClearExecutionPoint();
  // The paused batch's point belongs to the tab shown.
  bool ExecutionPointShown() const;
  void CalcAbsolutePositions();
  void ReportFailure(const QString &errorText);
  void AddToLog(const QString &text, bool isResult);
  void ClearErrors(bool clearMarks);
  void ShowErrorIcon();
  void StoreQueryFailed(int index, bool &stored);
  // A registry favorite made or renamed here is written to the registry now.
  void KeepRegistryFavorite(IExplorerTreeNode *node);
  // The favorites root of the window's database, nullptr without one.
  IExplorerTreeNode *FavoritesRoot() const;
  IExplorerTreeNode *FindFavoriteNode(const TEditorQuery *query) const;
  // Asks to recreate a favorite gone from the explorer; true when it was.
  bool AskRecreateFavorite(TEditorQuery *query, IExplorerTreeNode *root);
  void RecreateFavorite(TEditorQuery *query, IExplorerTreeNode *root);
  void StoreFavorite(TEditorQuery *query, IExplorerTreeNode *node);
  // Selects the tab and shows its query.
  void GoToTab(int index);
  int AppendQueryTab(TEditorQuery *query);
  bool AskCommonRepository();
  QString StatusFileFolder() const;
  void RememberFolder(const QString &fileName);
  void SetTabFileName(int index, const QString &fileName);
  void PadTabCaption(int index);
  QString MainCaption() const;

  TEditFrame *FfrmEdit = nullptr;
  TBaseEditFrame *FfrmLog = nullptr;
  QTabWidget *FPages = nullptr;
  QWidget *FtsEdit = nullptr;
  QWidget *FtsDiagram = nullptr;
  QWidget *FtsResults = nullptr;
  QWidget *FtsLogs = nullptr;
  QSplitter *FspResults = nullptr;
  QTabBar *FtcHistory = nullptr;
  QWidget *FpaResults = nullptr;
  QWidget *FpaMessage = nullptr;
  QSplitter *FspMessage = nullptr;
  QTabWidget *FpcMessage = nullptr;
  QWidget *FtsMessage = nullptr;
  QPlainTextEdit *FmmMessage = nullptr;
  QLabel *FErrorImg = nullptr;
  QTreeWidget *FtlPlan = nullptr;
  QMenu *FpmPlan = nullptr;
  TBarPopupMenu *FpmRun = nullptr;
  TStatusBar *FstEditor = nullptr;
  // What ending the pending transaction without a question did, shown with
  // the next run's messages.
  QString FTransactionNote;
  QString FTransactionNoteShown;
  QTimer *FThreadTimer = nullptr;
  TNavBarItem *FnbiResultsOnEditTab = nullptr;
  QHash<QString, TNavBarItem *> FNavItems;
  // The items of AddDataManagementCommand.
  QList<TNavBarItem *> FAddedDataItems;
  QAction *FbbResultsOnSameTab = nullptr;
  QAction *FbbSwitch = nullptr;
  QAction *FbbExplainOnExec = nullptr;

  std::unique_ptr<TEditorQueries> FQueries;
  QStringList FFileNames;
  QString FLastDir;
  // The code page and the mark of each file the tabs last read or wrote:
  // the frame's are those of the last file of any tab, and a tab's file is
  // saved again as it was.
  QHash<QString, QPair<TCharsetType, bool>> FFileCodes;
  std::unique_ptr<TBaseParser> FParser;
  std::unique_ptr<BaseSQLEditorF::TParserThread> FParserThread;
  TBaseDataFrame *FDataFm = nullptr;
  bool FSameQueriesForAllDb = false;
  int FResHeightKoef = 400;
  bool FSwitchToResults = true;
  // The Delete Current Query key while another page than Edit is active.
  QKeySequence FDeleteQueryShortCut;
  bool FDeleteQueryShortCutTaken = false;
  bool FChangingTab = false;
  // The tab whose query the editor shows, -1 before the first is entered.
  int FShownTab = -1;
  bool FIsExecuting = false;
  bool FIsRunSel = false;
  qint64 FSelStart = 1;
  int FFirstLine = 1;
  int FCurLine = 1;
  qint64 FCurStatementBeginPos = 1;
  qint64 FCurStatementEndPos = -1;
  int FCurLineAbs = 1;
  qint64 FCurStatementBeginPosAbs = 1;
  qint64 FCurStatementEndPosAbs = -1;
  int FCurStatementIdx = -1;
  // Result tabs of the run: statements with results so far, the statement
  // last named and the tabs named.
  int FRunResults = 0;
  int FNamedStatement = -1;
  int FNamedLevels = 0;
  QString FExecTab;
  bool FAsyncExecWhenRun = false;
  bool FHadError = false;
  bool FAlreadyHasExplained = false;
  bool FGettingPlan = false;
  int FDebugPos = -1;
  QString FDebugTab;
  // The error line of a run whose tab was left while it ran, shown when the
  // tab is entered again.
  QString FErrorTab;
  int FErrorTabLine = -1;
  QString FLogStr;
  QSet<int> FExecutedStatementTypes;
  int FMessageHeight = 120;
  int FDiagramPanelWidth = 200;
  bool FDiagramPanelClosed = false;
  int FDiagramTreeHeight = 200;
  bool FDiagramTreeClosed = false;
  bool FClosingDown = false;
};
