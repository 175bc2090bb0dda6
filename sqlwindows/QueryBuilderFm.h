#pragma once

// The query builder frame: the visual builder, the SQL text of the same
// query and the result grid on three pages. Leaving the builder page copies
// its SQL into the editor; entering it reads the editor's text back into
// boxes and links through the builder's parser, and a text the builder
// cannot show keeps the user on the edit page with the parser's message.
// The frame is server-independent: the MySQL frame supplies the parser and
// the columns of a table.

#include "sqllang/ServerTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QTabWidget;
class QTreeWidget;
class TBaseDataFrame;
class TCustomQueryBuilder;
class TFullQueryBuilder;
class TDataSet;
class TEditFrame;
class TManagerDatabase;
class TPersistent;
class TQBSelectParser;
class TQBListItem;
class TQBTable;
class TSQLUniMemo;
class TTreeList;
class TTreeListNode;
class TStatusBar;
class TPlanTree;

// An object dragged from an object list: its schema and name stay separate
// values; FullName is the name as the builder writes it into SQL (each part
// quoted when it holds a dot, the source database in front when it is not
// the builder's).
struct TDragObjectItem {
  QString ObjNameSpace;
  QString FullName;
  QString ObjName;
  int ImgIndex = -1;
};

class TQueryBuilderFrame : public QWidget {
  Q_OBJECT
public:
  enum TBuilderActivePage { bapEdit, bapBuilder, bapResult };

  explicit TQueryBuilderFrame(QWidget *parent = nullptr);
  ~TQueryBuilderFrame() override;
  // Makes the builder (through CreateParser) and wires it; called once by
  // the owner after construction.
  void Init();
  // The builder takes the palette of the active appearance theme (each
  // theme has its own, which the user edits in the options).
  void RefreshOptions();

  // The builder of the whole statement, and its main query's page.
  TFullQueryBuilder *FullQueryBuilder() const { return FFullBuilder; }
  TCustomQueryBuilder *QueryBuilder() const;
  // The query page the builder shows.
  TCustomQueryBuilder *ActiveBuilderPage() const;
  TEditFrame *frmEdit() const { return FfrmEdit; }
  TSQLUniMemo *smmEdit() const;
  QTabWidget *Pages() const { return FPages; }
  QWidget *tsBuilder() const { return FtsBuilder; }
  QWidget *tsEdit() const { return FtsEdit; }
  QWidget *tsResult() const { return FtsResult; }
  QWidget *tsPlan() const { return FtsPlan; }
  // The plan: the diagram, the rows of the plan below it and the chosen
  // row's values beside it.
  TPlanTree *ptPlan() const { return FptPlan; }
  TTreeList *tlPlan() const { return FtlPlan; }
  // The plan row chosen, one value per line.
  QTreeWidget *tlPlanParams() const { return FtlPlanParams; }
  class QSplitter *spPlanHor() const { return FspPlanHor; }
  class QSplitter *spPlanVert() const {
    return FspPlanVert;
  }
  // The plan list's menu: Export Plan..., Visible Bands (shown only when the
  // list shows bands, which it does not) and Visible Columns.
  class QMenu *pmPlan() const {
    return FpmPlan;
  }
  // Shows or hides a column of the plan list; the choice holds for later
  // plans of this frame.
  void SetPlanColumnVisible(int Column, bool Visible);
  // A variant hides columns that do not apply.
  virtual bool IsVisiblePlanColumn(int) const { return true; }
  // Export Plan...: the data export wizard over the plan's rows, with the
  // default file name "plan" (bound at start-up; the command stays
  // disabled without it).
  static std::function<void(TManagerDatabase *Database, TTreeList *List, const QString &FileName)> &
  ExportPlanHook();
  void ExportPlan();
  // The plan splitters under the database's key ("HorSplitPosition",
  // "VertSplitPosition"): read once a database is set, written before it
  // changes and when the owner closes.
  void RestorePlanSplitters();
  void StorePlanSplitters();
  TBaseDataFrame *DataFrame() const { return FDataFm; }
  QAction *Action(const QString &Name) const;

  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  virtual void SetManagerDatabase(TManagerDatabase *Value);

  // The query as the active page shows it (the editor's text with its
  // trailing separators cut off).
  QString SQL() const;
  QString Text() const;
  // A text for the builder: on the builder page when it can show it, else
  // on the edit page.
  void SetText(const QString &Value);
  // Why the last text did not go into the builder; empty when it did.
  QString LastParseError() const { return FLastParseError; }
  TBuilderActivePage ActivePage() const;
  void SetActivePage(TBuilderActivePage Page);
  // Shows a page; false when the change was refused (a text the builder
  // cannot show). Any change of the page, this one or the user's, runs the
  // exchange: leaving the builder gives the editor its SQL, entering it
  // gives it the editor's text.
  bool SwitchToPage(int Index);
  bool IsSelectQuery() const;
  bool IsExecuting() const { return FIsExecuting; }
  // A query runs, or the rows of a finished open are still being shown: a
  // new run, commit and rollback wait.
  bool IsBusy() const;
  // Below the pages; panel 6 counts the time of a running query.
  TStatusBar *stEdit() const { return FstEdit; }

  // Adds tables by name at a point of the work area (X < 0: placed
  // automatically, else left to right 10 pixels apart); the editor then
  // holds the builder's SQL.
  void AddTables(const QStringList &Names, int X, int Y);
  void AddTables(const QList<TDragObjectItem> &Items, int X, int Y);
  // Drops from an object list: accepted for a tree list (the owner's
  // object list or the database explorer's tree) whose dragged nodes are
  // tables, views (or procedures of a variant); the drop adds the selected objects at X, Y (X < 0:
  // placed automatically). Objects of another database are refused with a warning; a selection with
  // one object that cannot be dropped adds nothing.
  bool QueryBuilderDragOver(QObject *Source) const;
  void QueryBuilderDragDrop(QObject *Source, int X, int Y);
  // A node of a table or view (or a procedure the variant takes).
  bool IsDropableNode(const TTreeListNode *Node) const;
  // The work area of the page shown (the builder without pages).
  QWidget *BuilderWorkArea() const;
  // Empties builder and editor.
  void ClearQuery();
  // The builder reads and offers SELECT statements only.
  void SetOnlySelect(bool Value);
  // The statement kinds the builder offers now.
  QStringList QueryKinds() const;

  // --- the builder's contents per database and in diagram files
  // The registry key (below HKEY_CURRENT_USER) of a database's stored
  // contents; without it (a dialog) nothing is stored or restored.
  std::function<QString(TManagerDatabase *Database)> OnGetContentsKey;
  // Set: the builder was emptied on purpose; the first database assigned
  // then restores nothing.
  bool EmptyQuery() const { return FEmptyQuery; }
  void SetEmptyQuery(bool Value);
  // The builder's layout, SQL included, under the database's key.
  void SaveQueryToRegistry();
  // False (and the builder emptied) when nothing could be restored.
  bool LoadQueryFromRegistry();
  // Diagram (".vqb") files: the builder's layout with its SQL.
  bool LoadDiagram(const QString &FileName);
  bool SaveDiagram(const QString &FileName);
  // SQL files of the edit page (the builder's SQL is saved from the
  // builder page). False when the file could not be read or written.
  bool LoadSQL(const QString &FileName);
  bool SaveSQL(const QString &FileName);
  // The last diagram and SQL file loaded or saved (the window's caption).
  QString DiagramFileName() const { return FDiagramFileName; }
  QString SQLFileName() const { return FSQLFileName; }
  // Chooses the SQL file Load SQL reads or Save SQL writes (empty: none);
  // without it the file dialog asks.
  std::function<QString(bool Save)> OnChooseSQLFile;
  // The same for diagram files (Load and Save Diagram).
  std::function<QString(bool Save)> OnChooseDiagramFile;
  // Fired after a diagram or SQL file was loaded or saved.
  std::function<void()> OnChangeFilename;
  // The output column names of a view over the builder's query: empty when
  // the builder does not show the text (an edited editor) or the query is a
  // union; a repeated name gets the smallest number that makes it unique.
  QStringList ViewColumnNames() const;
  // Any page of the builder has a table, and no page with tables uses a
  // procedure box (unless procedures are allowed).
  bool HasViewSource(bool AllowProcedures) const;
  // The result page shows rows that can be exported.
  bool CanExportResult() const;

  // Runs the query into the result page (a statement without rows is
  // executed); false when there was nothing to run. OnExecuted reports the
  // message of the result or the error.
  bool RunQuery();
  std::function<void(const QString &Message, bool IsError)> OnExecuted;
  // A command starts whose outcome replaces what the window reported
  // before (a run, an explain, a load, clearing the query): the message of
  // an earlier one goes. keepVisible: a run keeps the pane as it is.
  std::function<void(bool keepVisible)> OnClearMessage;
  // Cancel of the running query ("aCancelExecution", enabled while one
  // runs).
  void CancelExecution();
  // The result page's rows have just come and are being shown.
  bool ResultJustOpened() const;
  // A message for the user (parse errors of the text, tables the builder
  // could not read); the window shows it.
  std::function<void(const QString &Message)> OnShowError;
  // The query changed in the builder or the editor.
  std::function<void()> OnChange;
  // The frame's commands were enabled anew (after any change of the query,
  // the page or a run): the window's own commands follow.
  std::function<void()> OnActionsUpdate;

  // The statement separator of the server kind.
  virtual QString StatementSeparator() const { return QStringLiteral(";"); }

  // Shows the plan of the query of the builder or the edit page on the Plan
  // page; false (and the page hidden) when there is none. The explained
  // text goes to the SQL log. An error says why through OnExecuted.
  bool ExplainQuery();
  // A run of a query that returns rows shows its plan first (the Plan page
  // beside the result); the window's Explain Query on Execution sets it.
  void SetExplainOnRun(bool On) { FExplainOnRun = On; }
  bool ExplainOnRun() const { return FExplainOnRun; }

  // --- transactions of the result page
  // The database runs its statements in transactions.
  virtual bool UseTransactions() const;
  // The result page holds a transaction that is not committed yet.
  bool InTransaction() const;
  // Commit and rollback of the result page's transaction, without asking:
  // the result page goes, the statement goes to the SQL log.
  virtual void CommitTransaction();
  virtual void RollbackTransaction();
  // The Commit and Rollback commands: they ask first, unless the user
  // switched the question off (the ticked box does that for later ones).
  void CommitTransactionCommand();
  void RollbackTransactionCommand();
  // Before the database changes or the window closes: an open transaction
  // is committed or rolled back as the user answers; false on Cancel (the
  // caller then stops).
  bool CheckTransaction(bool Closing = false);
  std::function<void()> OnCloseTransaction;
  // Enables the frame's commands for the state it is in.
  void UpdateActions();
  // Appends a statement to the database's SQL log (when the database keeps
  // one), its secrets masked.
  void WriteToSQLLog(const QString &Sql);

protected:
  virtual std::unique_ptr<TQBSelectParser> CreateParser() = 0;
  // The columns of a table or view as an open dataset (nullptr when the
  // object cannot be read).
  virtual std::unique_ptr<TDataSet> GetTableData(const QString &Name) = 0;
  // Fills the plan list with the server's plan of the statement; false
  // when it gives none. Errors are raised.
  virtual bool Explain(const QString &Sql, TTreeList *Plan) = 0;
  // The plan of the text on the Plan page (shown there when activate);
  // false, the page hidden, when there is none.
  bool ShowPlanOf(const QString &sql, bool activate);
  // The dialect the destructive-statement check reads the text in.
  virtual TServerType GetTokenizerServerType() const = 0;
  // A variant's own commands follow the frame's state.
  virtual void UpdateVariantActions() {}
  // Asked before the database changes or the window closes, before the
  // transaction question; an exception cancels silently.
  virtual void BeforeAskTransaction() {}
  // Images of procedures a variant adds as procedure boxes.
  virtual bool IsProcImage(int) const { return false; }
  // Objects of another database on the same host and port may be dropped.
  virtual bool IsCrossDatabaseAllowed() const { return false; }

private:
  // The palette's colours from a theme's set (the builder's side).
  void AssignBuilderPalette(TPersistent *Colors);
  // The tool options' switches (the bits of the options' sets), look and
  // case of the generated words (the builder's side).
  void AssignBuilderOptions(int General, TPersistent *Style, int Tabs, int KeywordsFormat,
                            int FunctionsFormat, bool UnionAllByDefault, bool UseIcons);
  void PagesChanged(int Index);
  void ClearMessage(bool KeepVisible);
  void BuildActions();
  // The DELETE and UPDATE questions for statements without WHERE; false
  // when the user declines.
  bool ConfirmUnboundedChanges(const QString &Sql);
  void EndTransaction(bool Commit);
  void ShowResultPage(bool Show);
  void ExecutionFinished(bool Cancelled, const QString &Error);
  void ExecutionTimeNotify(double Time);
  void ShowError(const QString &Message);
  bool EnterBuilder();
  void LeaveBuilder();
  // The text the program put into the editor: neither the builder's mark
  // nor the editor's "Modified" shows a change until the user edits.
  void MarkEditorUnmodified();
  QString BuilderSQL() const;
  bool HasBuilderTables() const;
  // The builder's statement changes rows (UPDATE or DELETE) and one of its
  // conditions waits for its value, so it is left out of the statement.
  bool BuilderChangesWithUnfinishedConditions() const;
  // The parameter dialog for an input item of a procedure box still shown;
  // an entered value is applied by the box's work area.
  void EnterProcParameter(TQBTable *Proc, TQBListItem *Item);
  // The builder's events reach the frame no more (the frame is going).
  void DetachBuilder();

  TManagerDatabase *FManagerDatabase = nullptr;
  TFullQueryBuilder *FFullBuilder = nullptr;
  QTabWidget *FPages = nullptr;
  QWidget *FtsBuilder = nullptr, *FtsEdit = nullptr, *FtsResult = nullptr, *FtsPlan = nullptr;
  TPlanTree *FptPlan = nullptr;
  TTreeList *FtlPlan = nullptr;
  QTreeWidget *FtlPlanParams = nullptr;
  class QSplitter *FspPlanHor = nullptr, *FspPlanVert = nullptr;
  class QMenu *FpmPlan = nullptr;
  // Where the closed parameter pane and plan list open again.
  int FPlanReopenPosition = 200;
  int FPlanVertReopenPosition = 100;
  // Captions of the plan columns the user hid.
  QStringList FHiddenPlanColumns;
  // The diagram of the plan list's rows.
  void BuildPlanDiagram();
  void ShowPlanRow(int Row);
  void BuildPlanMenu();
  TEditFrame *FfrmEdit = nullptr;
  TStatusBar *FstEdit = nullptr;
  TBaseDataFrame *FDataFm = nullptr;
  // The columns the builder asked for.
  std::vector<std::unique_ptr<TDataSet>> FTableData;
  bool FIsExecuting = false;
  bool FSqlFromBuilderPage = false;
  bool FExplainOnRun = false;
  // The page shown before the current change, and a change the frame makes
  // itself without an exchange.
  int FCurrentPage = 0;
  bool FSettingPage = false;
  bool FHideQBErrors = false;
  bool FEmptyQuery = false;
  QString FDiagramFileName, FSQLFileName;
  QString FLastParseError;
  // The message pane shows why the last text did not go into the builder.
  bool FParseErrorShown = false;
  int FLastErrorLine = 0, FLastErrorPos = 0;
  QString FRunningSql;
};
