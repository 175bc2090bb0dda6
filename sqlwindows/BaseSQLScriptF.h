#pragma once

// The "SQL Script" window: edits a script and runs it, whole or in part,
// against one registered database. The text is parsed into the statement
// list in the background (the parser thread), shown grouped by object in
// the Explorer tree (the fill thread) and run by a batch thread on a copy
// of the database of its own; the window only shows what the threads
// report (message 0xB100) and what BaseSQLScriptRules decides.

#include "shell/BaseChildWithNavBarF.h"
#include "sqlwindows/BaseSQLScriptRules.h"
#include "sqlwindows/BaseSQLScriptThreads.h"

#include <functional>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>

class QComboBox;
class QLabel;
class QProgressBar;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTimer;
class QTreeView;
class TBarPopupMenu;
class TBaseEditFrame;
class TBarTreeCombo;
class TEditFrame;
class TNavBarItem;
class TBaseSQLScriptOptions;
class TSQLUniMemo;
class TStatusBar;

class TfmBaseSQLScript : public TfmBaseChildWithNavBar, public IScriptThreadOwner {
  Q_OBJECT
public:
  explicit TfmBaseSQLScript(QWidget *owner = nullptr);
  ~TfmBaseSQLScript() override;

  // Widgets and actions (tests and the main window reach them).
  TEditFrame *frmEdit() const { return FfrmEdit; }
  TBaseEditFrame *frmRes() const { return FfrmRes; }
  TSQLUniMemo *smmEdit() const { return FsmmEdit; }
  TSQLUniMemo *smmResults() const { return FsmmResults; }
  QTabWidget *Pages() const { return FPages; }
  QTreeView *tlMessages() const { return FtlMessages; }
  QStandardItemModel *Messages() const { return FMessages; }
  QTreeView *tlExplorer() const { return FtlExplorer; }
  TStatusBar *stScript() const { return FstScript; }
  // Panel 6: the window's own status texts.
  QString StatusText() const;
  QProgressBar *pbProgress() const { return FpbProgress; }
  QComboBox *icbDatabases() const { return FicbDatabases; }
  TBarTreeCombo *btvDatabases() const { return FbtvDatabases; }
  QAction *Action(const QString &name) const;
  TBaseCompileSequence *Statements() const { return FStatements.get(); }
  const TScriptRecentFiles &RecentFiles() const { return FRecentFiles; }
  TBarPopupMenu *pmReopenScripts() const { return FpmReopenScripts; }
  TBarPopupMenu *pmRun() const { return FpmRun; }
  TBarPopupMenu *pmSaveScript() const { return FpmSaveScript; }

  // IScriptThreadOwner
  QObject *ScriptEventReceiver() override { return this; }
  bool ParserUpdated() const override { return FParserUpdated; }
  TScriptTreeModel *ScriptTree() override { return FTree; }
  bool ChooseFileCharset(TStream *stream, TManagerDatabase *database,
                         TCharsetType &charset) override;
  void DatabaseDropped(TMetaDatabase *database) override;

  bool Modified() const { return !FScriptSaved; }
  void SetModified(bool value);
  QString FileName() const { return FConsiderAsNewFile ? QString() : FFileName; }
  const QString &InternalFileName() const { return FFileName; }
  bool ExecutingFromFile() const { return FExecutingFromFile; }
  TExecutionMode ExecutionMode() const { return FExecutionMode; }
  bool ScriptExecuting() const { return FScriptExecuting; }
  bool FileChanged() const { return FFileChanged; }
  // Shows or hides the Explorer group. Its command says what a click does
  // ("Hide Explorer" while shown) and carries no tick of its own.
  void ShowExplorer(bool on);
  bool ExplorerShown() const { return FExplorerShown; }
  TNavBarGroup *ngExplorer() const { return FngExplorer; }
  void SetFileChanged(bool value);
  QString FullHostName() const { return FFullHostName; }

  // Starts loading a file into the editor (the editor frame's loader, off
  // the GUI thread, with progress and Stop); false (and the script
  // unchanged) when it cannot be read. The name, Modified and the parse
  // follow when the text is in; a stopped load leaves an empty script.
  bool SetFileName(const QString &value, TCharsetType charset = ctUndefined,
                   bool considerAsNewFile = false, bool modified = false);
  // The file being loaded; empty when no load runs.
  const QString &LoadingFileName() const { return FLoadingFileName; }
  bool FileOpening() const { return FFileOpening; }
  // Waits until a running load has ended (tests and scripted runs).
  void WaitForFile();
  void SetScriptText(const QString &text);
  // Files dropped on the window: one is loaded, several are ignored.
  bool DropFiles(const QStringList &files);
  void ApplyDatabase(TManagerDatabase *database);
  void SetManagerDatabase(TManagerDatabase *database) override;
  void FormatCaption() override;
  // A click on a recent file: raises "The file '%s' does not exist." for a
  // missing one.
  void ReopenScript(const QString &fileName);
  // The file run of "Execute Script from File..." without its dialogs.
  void ExecuteFile(const QString &fileName, const QString &resultsFile = QString());
  // Saves under the name; false when it cannot be written.
  bool SaveScriptAs(const QString &fileName);
  // The file was renamed outside the window: the window follows it.
  void FileRenamed(const QString &fileName);
  // The file was deleted from the explorer while the window holds changes:
  // the window keeps its text, and its next Save asks for a file name.
  void FileDropped();
  void Stop(); // the user's or the time-out's stop, without a question

  // The settings of the script runner (the application's, or the window's
  // own when there are none).
  TBaseSQLScriptOptions *ScriptOptions() const;
  QString ObjectName() const override { return QStringLiteral("SQL Script"); }
  int ObjectType() const override { return 11; }
  bool IsToolForm() const override { return true; }
  bool CloseWhenDBDisconnect() const override { return false; }
  bool GetIsModified() const override { return Modified(); }
  QString WindowBarButtonCaption() const override { return FShortCaption; }
  QString GetSettingsKey() const override;
  TManagerDatabase *DefaultDatabase() const { return GetDefaultDatabase(); }
  TBar *ToolBar() const override { return FToolBar; }

  // A question to the user; tests answer it themselves.
  std::function<QMessageBox::StandardButton(const QString &text, QMessageBox::StandardButtons)>
      OnAsk;

protected:
  virtual void UpdateScriptActions();
  void FileLoaded(bool loaded);
  virtual bool CanExecute() const;
  virtual void StartTreeFill();
  virtual QString GetRunningStatusText(const TBaseStatement &statement) const = 0;
  virtual void StartExecution();
  virtual void BeforeExecution();
  virtual void MarkParseStart() { FTimeStartParser.start(); }
  virtual void AfterExecution(TMetaRepository *repository, const TManagerDatabase *runDatabase);
  virtual bool NeedsCompleteParse() const { return false; }
  virtual TManagerDatabase *GetDefaultDatabase() const;
  virtual void StartParsing();
  // Whether the statements end where a session without backslash escapes
  // ends them: the notation of the window's database.
  virtual bool NoBackslashEscapes() const { return false; }
  virtual bool RegisterNewDatabases() const { return true; }
  virtual bool SelectLastStatementWhenDone() const { return true; }
  // The explorer's object type (1 tables, 30 views, ...) that a statement
  // of that kind creates, changes or drops; -1 for the others.
  virtual int StatementObjectType(int) const { return -1; }
  virtual void PrepareBatchThread(TBatchThread &) {}
  virtual int GetScriptTimeout() const { return 600000; }
  virtual void KillRunningStatement() = 0;
  virtual void AfterParse() {}
  virtual TParserThread *CreateParserThread() = 0;
  virtual TBatchThread *CreateBatchThread() = 0;
  virtual TFillTreeThread *CreateFillTreeThread() = 0;

  bool event(QEvent *event) override;
  void FormActivate() override;
  void FormShow() override;
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  // The explorer and the code features follow the script options changed
  // in the options dialog.
  void RefreshOptions() override;

  TBatchThread *BatchThread() const { return FBatchThread.get(); }

private:
  void BuildWindow();
  void HandleThreadNotice(TScriptThreadEvent &notice);
  void UnregisterDroppedDatabases(const TBatchThread &thread);
  void EndOfRun(int statementIndex);
  void AddMessageRow(const TBatchErrorData &data);
  void AppendResults(const TScriptLog *log);
  void SelectStatement(int index);
  void RunFromEditor(TExecutionMode mode);
  void ScriptChanging();
  void ScriptChanged();
  bool AskToSave();
  void NewScript();
  void OpenScript();
  bool SaveScript();
  bool SaveScriptAsDialog();
  // The window's side of a completed save.
  bool ScriptSaved(const QString &fileName);
  bool OwnWrite(const std::function<bool()> &write);
  void ExecuteFromFileDialog();
  // The recent files below the fixed items of the reopen menu.
  void FillReopenMenu();
  void CancelExecution();
  // The cancel question, with the run paused while it is open; true when
  // the run was told to stop.
  bool AskToStop();
  void FillPickers();
  void FillDatabaseTree(const QStringList &hosts);
  // A node closed up in the tree: a database binds it, a host unbinds.
  void DatabaseTreeChosen();
  void UpdateCodeFeaturesCaptions();
  void StartWatch();
  void WatchReported();
  void RememberFolder(const QString &folder);
  QString ScriptFolder() const;
  void SetStatus(const QString &text);
  void ShowProgress(bool visible);
  void BuildEditorMenus();
  QMessageBox::StandardButton Ask(const QString &text, QMessageBox::StandardButtons buttons);
  // A message with OK only (tests take it through OnAsk).
  void Inform(const QString &text);

  TEditFrame *FfrmEdit = nullptr;
  TBaseEditFrame *FfrmRes = nullptr;
  TSQLUniMemo *FsmmEdit = nullptr;
  TSQLUniMemo *FsmmResults = nullptr;
  QTabWidget *FPages = nullptr;
  QSplitter *FspMessages = nullptr;
  QTreeView *FtlMessages = nullptr;
  QStandardItemModel *FMessages = nullptr;
  QTreeView *FtlExplorer = nullptr;
  TScriptTreeModel *FTree = nullptr;
  TStatusBar *FstScript = nullptr;
  QProgressBar *FpbProgress = nullptr;
  QComboBox *FicbHosts = nullptr;
  QComboBox *FicbDatabases = nullptr;
  TBarTreeCombo *FbtvDatabases = nullptr;
  TNavBarItem *FnbiCodeFeatures = nullptr;
  TNavBarGroup *FngGeneral = nullptr;
  TNavBarGroup *FngExplorer = nullptr;
  TBar *FToolBar = nullptr;
  TBarPopupMenu *FpmReopenScripts = nullptr;
  TBarPopupMenu *FpmRun = nullptr;
  TBarPopupMenu *FpmSaveScript = nullptr;
  static constexpr int FirstRecentFileMenuIndex = 2;
  QTimer *FTimer = nullptr;
  QTimer *FTimerChange = nullptr;
  QTimer *FtiScriptTimeout = nullptr;

  std::unique_ptr<TReadChangeThread> FReadChangeThread;
  QString FFileName;
  bool FConsiderAsNewFile = false;
  bool FScriptSaved = true;
  bool FScriptExecuting = false;
  TScriptResults FResults;
  QString FLastDir;
  QElapsedTimer FTimeStartParser, FTimeStartBatch;
  std::atomic<bool> FParserUpdated{true};
  // Edits since the parse pass began: a pass of an older text completes
  // nothing.
  int FEditCount = 0;
  int FParsedEditCount = 0;
  bool FParsedNoBackslashEscapes = false;
  // A run began after the current parse pass did: the pass's notices no
  // longer speak for the status panel, which tells of the run.
  bool FRunSinceParseStart = false;
  std::unique_ptr<TParserThread> FParserThread;
  bool FHostChanging = false;
  bool FExplorerShown = true;
  bool FIsStop = false;
  bool FExecutingFromFile = false;
  QString FFullHostName;
  bool FHadErrors = false;
  bool FFileOpening = false;
  QString FLoadingFileName;
  bool FLoadingAsNewFile = false;
  bool FLoadingModified = false;
  std::unique_ptr<TFillTreeThread> FFillTreeThread;
  TExecutionMode FExecutionMode = emAll;
  bool FFileChanged = false;
  // The window writes the file itself: what the watch sees meanwhile is
  // that write.
  bool FOwnWrite = false, FChangedInOwnWrite = false;
  bool FFocusedOnShow = false; // the editor took the focus on the first show
  std::unique_ptr<TBatchThread> FBatchThread;
  // Registrations of databases the run dropped, unregistered when it ends.
  QList<QPointer<TManagerDatabase>> FDroppedRegistrations;
  std::unique_ptr<TBaseCompileSequence> FStatements;
  std::unique_ptr<TBaseSQLScriptOptions> FOwnOptions;
  TScriptRecentFiles FRecentFiles;
  QString FShortCaption;
  QString FFileNameToRun;
  bool FSettingText = false;
};

// Opens a script window (the first open one unless a new one is asked for,
// or the one of that file and database): the file loaded with the
// charset, Modified as given, the database bound.
TfmBaseSQLScript *OpenSQLScript(const QString &fileName, TCharsetType charset, bool modified,
                                TManagerDatabase *database, bool findExisting, bool newWindow,
                                bool considerAsNewFile);
TfmBaseSQLScript *OpenSQLScriptWithText(const QString &text, bool modified, bool newWindow,
                                        TManagerDatabase *database);
// Closes every script window of the file, before the file is deleted; a
// window holding changes stays open with its text and lets the file go
// (asked to save, it would write the file that is deleted next). False
// when one refused.
bool CloseSQLScriptsOfFile(const QString &fileName);
// The script windows of a renamed file follow it to its new name.
void RenameSQLScriptsOfFile(const QString &oldFileName, const QString &newFileName);
// One entry per recent script file for a menu, each calling onClick.
void FillRecentFileMenu(QMenu *menu, const std::function<void(const QString &)> &onClick);
bool IsRecentFileMenuEmpty();
// The recently opened script files as stored, newest first.
QStringList RecentScriptFiles();
