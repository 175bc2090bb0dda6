/*
 * Puts a visual query builder, an SQL editor, a result and an execution plan on four pages and
 * runs their statement against one database. A run takes its text from the builder or the editor,
 * hands it to the data frame FDataFm and ends in ExecutionFinished, which shows the rows and
 * reports through OnExecuted. FSqlFromBuilderPage remembers which page the statement came from,
 * and FIsExecuting blocks a second run meanwhile. An open transaction lives in the data frame, so
 * ending it frees that frame and hides the result. UpdateActions derives the state of the commands
 * from all this and has to follow each change of it.
 */
#include "sqlwindows/QueryBuilderFm.h"

#include "sqlwindows/SQLBuilderRules.h"
#include "sqlwindows/SQLEditorRules.h"
#include "sqlwindows/TransactionQuestions.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/AppearanceQBOptions.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/BaseServer.h"
#include "platform/registry/Registry.h"
#include "appcore/CoreFunx.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/BaseMeta.h"

#include "dataview/BaseDataFm.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "frames/ObjectListController.h"
#include "appcore/ObjectTypeImages.h"
#include "platform/ui/ApplicationHint.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ImagesDm.h"
#include "sqlwindows/PlanTree.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"

#include <QAction>
#include <QSplitter>
#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Tab indexes: they have to match the order of the addTab calls in the constructor, since pages
// are switched, hidden and compared by these numbers.
constexpr int PageBuilder = 0, PageEdit = 1, PageResult = 2, PagePlan = 3;
// The status bar's panel of the running query's time.
constexpr int kTimePanel = 6;

} // namespace

// Order matters here: the editor exists before BuildActions, which changes two of its actions, and
// the page and text signals are connected last, because their handlers need the complete frame and
// its actions.
TQueryBuilderFrame::TQueryBuilderFrame(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QueryBuilderFrame"));
  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("Pages"));
  FtsBuilder = new QWidget;
  FtsBuilder->setObjectName(QStringLiteral("tsBuilder"));
  FtsEdit = new QWidget;
  FtsEdit->setObjectName(QStringLiteral("tsEdit"));
  FtsResult = new QWidget;
  FtsResult->setObjectName(QStringLiteral("tsResult"));
  FtsPlan = new QWidget;
  FtsPlan->setObjectName(QStringLiteral("tsPlan"));
  // Each page gets its layout here. The code below reaches it through layout() to add the plan and
  // the editor, and would find a null pointer without this loop.
  for (QWidget *page : {FtsBuilder, FtsEdit, FtsResult, FtsPlan}) {
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
  }
  FPages->addTab(FtsBuilder, QStringLiteral("Builder"));
  FPages->addTab(FtsEdit, QStringLiteral("Edit"));
  FPages->addTab(FtsResult, QStringLiteral("Result"));
  FPages->addTab(FtsPlan, QStringLiteral("Plan"));
  // Both tabs stay hidden until there is something to show: ShowResultPage reveals the first,
  // ShowPlanOf the second.
  FPages->setTabVisible(PageResult, false);
  FPages->setTabVisible(PagePlan, false);
  // The plan page: the diagram with the chosen row's values beside it, the
  // plan's rows below.
  FptPlan = new TPlanTree;
  FptPlan->setObjectName(QStringLiteral("ptPlan"));
  FptPlan->SetHorRange(68);
  FptPlan->SetVertRange(48);
  FptPlan->SetMode(pmCompact);
  FptPlan->SetRootLine(false);
  FptPlan->SetImages(dmImages()->ilDaigram());
  FptPlan->SetBorderSingle(false);
  // The diagram hooks into the application-wide hint here; the destructor takes the hook out again
  // before the diagram is destroyed.
  FptPlan->SetApplicationShowHintEvent(TApplicationHint::Instance());
  FtlPlan = new TTreeList;
  FtlPlan->setObjectName(QStringLiteral("tlPlan"));
  FtlPlan->setRootIsDecorated(false);
  FtlPlan->setAlternatingRowColors(true);
  FtlPlan->SetEditing(false);
  FtlPlanParams = new QTreeWidget;
  FtlPlanParams->setObjectName(QStringLiteral("tlPlanParams"));
  FtlPlanParams->setRootIsDecorated(false);
  FtlPlanParams->setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
  FspPlanHor = new QSplitter(Qt::Horizontal);
  FspPlanHor->setObjectName(QStringLiteral("spPlanHor"));
  FspPlanHor->addWidget(FptPlan);
  FspPlanHor->addWidget(FtlPlanParams);
  // The diagram's pane cannot be collapsed, the second one can. A second pane of size 0 is what
  // counts as closed when the layout is stored.
  FspPlanHor->setCollapsible(0, false);
  FspPlanHor->setStretchFactor(0, 1);
  FspPlanVert = new QSplitter(Qt::Vertical);
  FspPlanVert->setObjectName(QStringLiteral("spPlanVert"));
  FspPlanVert->addWidget(FspPlanHor);
  FspPlanVert->addWidget(FtlPlan);
  FspPlanVert->setCollapsible(0, false);
  FspPlanVert->setStretchFactor(0, 1);
  FtsPlan->layout()->addWidget(FspPlanVert);
  // Before a pane closes, it remembers its size to open at again.
  connect(FspPlanHor, &QSplitter::splitterMoved, this, [this] {
    // Sizes up to 10 are ignored, so a pane dragged through 180, 8 and 0 is remembered at 180.
    // StorePlanSplitters passes this value on for a closed pane.
    const int width = FspPlanHor->sizes().value(1);
    if (width > 10)
      FPlanReopenPosition = width;
  });
  connect(FspPlanVert, &QSplitter::splitterMoved, this, [this] {
    const int height = FspPlanVert->sizes().value(1);
    if (height > 10)
      FPlanVertReopenPosition = height;
  });
  // The chosen plan row, one column per line, and its node in the diagram.
  FtlPlan->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *row) {
    ShowPlanRow(row ? row->Index() : -1);
  };
  FptPlan->OnSelection = [this](TCustomPlanTree *, TPlanNode *node, bool on) {
    if (!on)
      return;
    // The node's data is the row index BuildPlanDiagram stored. It is checked against the list,
    // since a node need not stand for a row in it.
    const int row = node->Data().toInt();
    if (row >= 0 && row < FtlPlan->Count() && FtlPlan->FocusedNode() != FtlPlan->Items(row))
      FtlPlan->SetFocusedNode(FtlPlan->Items(row));
  };
  BuildPlanMenu();
  FfrmEdit = new TEditFrame(FtsEdit);
  FfrmEdit->setObjectName(QStringLiteral("frmEdit"));
  FtsEdit->layout()->addWidget(FfrmEdit);
  // Status bar: 0 the editor's macro state, 1 to 5 its caret and state
  // texts (5 the character set), 6 the time of a running query.
  FstEdit = new TStatusBar;
  FstEdit->setObjectName(QStringLiteral("stEdit"));
  FstEdit->SetPanelCount(7);
  // One width for each of the seven panels; the array, SetPanelCount and the loop have to change
  // together.
  const int widths[] = {70, 100, 80, 80, 80, 150, -1};
  for (int i = 0; i < 7; ++i)
    FstEdit->SetPanelWidth(i, widths[i]);
  FfrmEdit->SetStatus(FstEdit);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FPages, 1);
  layout->addWidget(FstEdit);
  BuildActions();
  // Every page change keeps the text and the builder in step, however it
  // came: a click, the keyboard, an accessibility action or the program.
  FCurrentPage = FPages->currentIndex();
  connect(FPages, &QTabWidget::currentChanged, this, [this](int index) { PagesChanged(index); });
  // Execute and Explain depend on whether the editor holds text, so each edit recomputes the
  // actions. UpdateActions uses the actions without a null check and must not be reached before
  // BuildActions has made them.
  connect(smmEdit(), &QsciScintilla::textChanged, this, [this] { UpdateActions(); });
}

// The builder is detached and the hint hook removed while the child widgets still exist; Qt
// deletes those after this body has run. The data frame is released here as well, without asking
// about a transaction: that question belongs to CheckTransaction.
TQueryBuilderFrame::~TQueryBuilderFrame() {
  DetachBuilder();
  FptPlan->RestoreApplicationShowHintEvent(TApplicationHint::Instance());
  if (FDataFm)
    FreeDataFrame(FDataFm);
}

TSQLUniMemo *TQueryBuilderFrame::smmEdit() const {
  return FfrmEdit->smmEdit();
}

// Searches by object name and returns null for an unknown one. Callers in this class use the
// result directly, so a name changed in BuildActions must be changed at each of its uses.
QAction *TQueryBuilderFrame::Action(const QString &Name) const {
  for (QAction *a : actions())
    if (a->objectName() == Name)
      return a;
  return nullptr;
}

void TQueryBuilderFrame::BuildActions() {
  // Makes an action owned by the frame and found again by its name. Its key works while the focus
  // is in the frame or one of its children, so the same key can serve something else in another
  // part of the window.
  auto add = [this](const char *name, const char *caption, const QKeySequence &key,
                    std::function<void()> run) {
    auto *a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, std::move(run));
    addAction(a);
    return a;
  };
  add("aCommitTransaction", "Commit Transaction", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C),
      [this] { CommitTransactionCommand(); });
  add("aRollbackTransaction", "Rollback Transaction",
      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), [this] { RollbackTransactionCommand(); });
  add("aRunQuery", "Execute Query", QKeySequence(Qt::Key_F9), [this] { RunQuery(); });
  QAction *cancel =
      add("aCancelExecution", "Cancel Execution", QKeySequence(), [this] { CancelExecution(); });
  cancel->setToolTip(QStringLiteral("Cancel Query Execution"));
  cancel->setEnabled(false);
  add("aExplainQuery", "Explain Query", QKeySequence(), [this] { ExplainQuery(); });
  add("aClearQuery", "Clear Query", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
    // The statements run before belong to the query cleared.
    ClearMessage(false);
    // Clearing also discards the result: RollbackTransaction closes and frees the data frame even
    // when no transaction is open. FEmptyQuery records that the query is empty on purpose, which
    // keeps SetManagerDatabase from restoring stored contents for the first database.
    ClearQuery();
    FEmptyQuery = true;
    RollbackTransaction();
  });
  // The filter is captured by value below, because the actions run long after this local string is
  // gone.
  const QString filter = GetMessageString(QStringLiteral("sVQBFilter"),
                                          QStringLiteral("Visual Query Builder diagrams (*.vqb)")) +
                         QStringLiteral(";;") +
                         GetMessageString(QStringLiteral("sAllFilesFilter"),
                                          QStringLiteral("All files (*)"));
  add("aLoadDiagram", "Load Diagram", QKeySequence(), [this, filter] {
    // A set handler replaces the file dialog; its argument is false for loading and true for
    // saving. An empty name means that the user cancelled, and nothing happens.
    const QString name =
        OnChooseDiagramFile
            ? OnChooseDiagramFile(false)
            : QFileDialog::getOpenFileName(
                  this,
                  GetMessageString(QStringLiteral("sLoadDiagram"), QStringLiteral("Load diagram")),
                  QString(), filter);
    if (!name.isEmpty())
      LoadDiagram(name);
  });
  add("aSaveDiagram", "Save Diagram", QKeySequence(), [this, filter] {
    QString name =
        OnChooseDiagramFile
            ? OnChooseDiagramFile(true)
            : QFileDialog::getSaveFileName(this,
                                           GetMessageString(QStringLiteral("sSaveDiagramAs"),
                                                            QStringLiteral("Save diagram as")),
                                           QString(), filter);
    if (name.isEmpty())
      return;
    // A name without an extension gets one: "orders" becomes "orders.vqb", while "orders.txt"
    // stays as typed.
    if (QFileInfo(name).suffix().isEmpty())
      name += QStringLiteral(".vqb");
    SaveDiagram(name);
  });
  add("aExportData", "Export Data", QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
    // Asked again at the trigger, because the enabled state is as old as the last UpdateActions
    // call and the data frame may have changed since.
    if (CanExportResult())
      FDataFm->ExportData();
  });
  add("aExportAsInsert", "Export as SQL Script...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E),
      [this] {
        if (CanExportResult())
          FDataFm->ExportAsInsert();
      });
  const QString sqlFilter =
      GetMessageString(QStringLiteral("sSQLFilesFilter"), QStringLiteral("SQL files (*.sql)")) +
      QStringLiteral(";;") +
      GetMessageString(QStringLiteral("sAllFilesFilter"), QStringLiteral("All files (*)"));
  add("aLoadSQL", "Load SQL", QKeySequence(), [this, sqlFilter] {
    const QString name =
        OnChooseSQLFile
            ? OnChooseSQLFile(false)
            : QFileDialog::getOpenFileName(
                  this, GetMessageString(QStringLiteral("sLoadSQL"), QStringLiteral("Load SQL")),
                  QString(), sqlFilter);
    if (!name.isEmpty())
      LoadSQL(name);
  });
  add("aSaveSQL", "Save SQL", QKeySequence(), [this, sqlFilter] {
    QString name =
        OnChooseSQLFile
            ? OnChooseSQLFile(true)
            : QFileDialog::getSaveFileName(
                  this, GetMessageString(QStringLiteral("sSaveSQL"), QStringLiteral("Save SQL")),
                  QString(), sqlFilter);
    if (name.isEmpty())
      return;
    if (QFileInfo(name).suffix().isEmpty())
      name += QStringLiteral(".sql");
    SaveSQL(name);
  });
  // Load and Save Query: SQL files on the edit page, diagrams on the
  // builder page.
  add("aLoadQuery", "Load Query", QKeySequence(Qt::CTRL | Qt::Key_L), [this] {
    Action(FPages->currentIndex() == PageEdit ? QStringLiteral("aLoadSQL")
                                              : QStringLiteral("aLoadDiagram"))
        ->trigger();
  });
  add("aSaveQuery", "Save Query", QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
    Action(FPages->currentIndex() == PageEdit ? QStringLiteral("aSaveSQL")
                                              : QStringLiteral("aSaveDiagram"))
        ->trigger();
  });
  // The editor's own Load and Save keep their keys in its menu but leave
  // them to Load Query and Save Query, which load and save the SQL on the
  // edit page: one key on two live commands would run neither.
  for (const char *own : {"sqlLoadFromFile", "sqlSaveToFile"})
    if (QAction *a = FfrmEdit->Action(QLatin1String(own)))
      a->setShortcutContext(Qt::WidgetShortcut);
  // Comes last, since it looks up each of the actions made above.
  UpdateActions();
}

// Export needs an open result on a visible result page and no run in progress. The data frame's
// own export action has the last word, so whatever disables or hides it there disables the
// commands here too.
bool TQueryBuilderFrame::CanExportResult() const {
  if (FIsExecuting || !FDataFm || !FPages->isTabVisible(PageResult) || !FDataFm->Active())
    return false;
  QAction *own = FDataFm->FrameAction(QStringLiteral("aExportData"));
  return own && own->isEnabled() && own->isVisible();
}

// The parse error mark is reset even when nobody listens for the message to be cleared.
void TQueryBuilderFrame::ClearMessage(bool KeepVisible) {
  FParseErrorShown = false;
  if (OnClearMessage)
    OnClearMessage(KeepVisible);
}

// Loads a file into the editor and makes it the current SQL file. On failure the error is reported
// and the file name kept so far stays.
bool TQueryBuilderFrame::LoadSQL(const QString &FileName) {
  ClearMessage(false);
  QString name = FileName;
  const bool opened = FfrmEdit->LoadFromFile(name, false, QString());
  // The loader has to finish before the text is marked and the actions are computed from it.
  FfrmEdit->WaitForLoader();
  if (!opened || !QFileInfo::exists(FileName)) {
    ShowError(Format(QStringLiteral("The file %s could not be read."), {FileName}));
    return false;
  }
  FSQLFileName = FileName;
  // Loaded text counts as modified, although it equals the file: the mark is not a "needs saving"
  // flag here, and SaveSQL leaves it standing on the edit page for the same reason.
  smmEdit()->SetModified(true);
  UpdateActions();
  if (OnChangeFilename)
    OnChangeFilename();
  return true;
}

// The editor and the frame around it each carry a flag of their own; both have to be cleared for
// the text to count as unmodified.
void TQueryBuilderFrame::MarkEditorUnmodified() {
  smmEdit()->SetModified(false);
  FfrmEdit->SetModified(false);
}

// Writes the editor's text, after replacing it with the builder's query unless the edit page is
// open. The name becomes the current SQL file once the save has succeeded.
bool TQueryBuilderFrame::SaveSQL(const QString &FileName) {
  // Read before the save so that it can be put back afterwards, whether or not the save succeeds.
  const bool modified = smmEdit()->Modified();
  const bool editPage = FPages->currentIndex() == PageEdit;
  // From the builder page the builder's query is what is saved.
  if (!editPage) {
    smmEdit()->SetText(BuilderSQL());
    MarkEditorUnmodified();
  }
  QString name = FileName;
  const bool saved = FfrmEdit->SaveToFile(name, false, QString());
  if (editPage)
    smmEdit()->SetModified(modified);
  if (!saved) {
    ShowError(Format(QStringLiteral("The file %s could not be saved."), {FileName}));
    return false;
  }
  FSQLFileName = FileName;
  if (OnChangeFilename)
    OnChangeFilename();
  return true;
}

// Recomputes the commands from the current page, the run, the transaction and the result. It does
// not watch these itself, so code that changes one of them has to call it.
void TQueryBuilderFrame::UpdateActions() {
  const bool transaction = !IsBusy() && UseTransactions() && InTransaction();
  Action(QStringLiteral("aCommitTransaction"))->setEnabled(transaction);
  Action(QStringLiteral("aRollbackTransaction"))->setEnabled(transaction);
  const int page = FPages->currentIndex();
  bool run = false;
  // On the result and plan pages run stays false. The builder page needs a table, the edit page
  // some text other than white space.
  if (!IsBusy() && FManagerDatabase) {
    if (page == PageEdit)
      run = !smmEdit()->Text().trimmed().isEmpty();
    else if (page == PageBuilder)
      run = HasBuilderTables();
  }
  Action(QStringLiteral("aRunQuery"))->setEnabled(run);
  Action(QStringLiteral("aExplainQuery"))->setEnabled(run);
  // These commands ask for FIsExecuting alone, so they are available again while the rows of a
  // finished open are still being shown; Execute and the transaction commands wait for IsBusy to
  // end.
  Action(QStringLiteral("aClearQuery"))
      ->setEnabled(!FIsExecuting && (page == PageBuilder || page == PageEdit));
  Action(QStringLiteral("aLoadDiagram"))
      ->setEnabled(!FIsExecuting && (page == PageBuilder || page == PageEdit));
  Action(QStringLiteral("aSaveDiagram"))->setEnabled(!FIsExecuting && page == PageBuilder);
  const bool builderOrEdit = !FIsExecuting && (page == PageBuilder || page == PageEdit);
  for (const char *name : {"aLoadQuery", "aSaveQuery", "aSaveSQL"})
    Action(QLatin1String(name))->setEnabled(builderOrEdit);
  Action(QStringLiteral("aLoadSQL"))->setEnabled(!FIsExecuting && page == PageEdit);
  const bool exportable = CanExportResult();
  Action(QStringLiteral("aExportData"))->setEnabled(exportable);
  Action(QStringLiteral("aExportAsInsert"))->setEnabled(exportable);
  // Cancel is offered while the statement runs on a connection that supports it, and is withdrawn
  // once the open is done.
  Action(QStringLiteral("aCancelExecution"))
      ->setEnabled(FIsExecuting && FDataFm && FDataFm->CancelSupported() &&
                   !FDataFm->IsAfterOpen());
  UpdateVariantActions();
  if (OnActionsUpdate)
    OnActionsUpdate();
}

void TQueryBuilderFrame::CancelExecution() {
  // No question: the command itself is the answer. The rows of a finished
  // open are being shown already and are not cancelled.
  if (FIsExecuting && FDataFm && !FDataFm->IsAfterOpen())
    FDataFm->buCancelClick();
}

// Covers two phases: the statement running, and the moment after an open while the data frame
// still handles the rows. FIsExecuting alone can be false during the second.
bool TQueryBuilderFrame::IsBusy() const {
  return FIsExecuting || ResultJustOpened();
}

void TQueryBuilderFrame::ExecutionTimeNotify(double Time) {
  // Time is a fraction of a day, rounded to whole seconds: 0.0425 is 3672 seconds and shows as
  // 01:01:12.
  const qint64 seconds = qint64(Time * 86400.0 + 0.5);
  FstEdit->SetPanelText(kTimePanel, QStringLiteral("%1:%2:%3")
                                        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

bool TQueryBuilderFrame::ResultJustOpened() const {
  return FDataFm && FDataFm->IsAfterOpen();
}

// Switches the frame to another database, or to none. The steps depend on their order: what
// belongs to the old database is stored and ended while FManagerDatabase still points to it, then
// the pages are emptied, and last the new database's layout and contents are read.
void TQueryBuilderFrame::SetManagerDatabase(TManagerDatabase *Value) {
  if (Value == FManagerDatabase)
    return;
  // The old database's contents stay stored under its own key.
  const bool hadDatabase = FManagerDatabase != nullptr;
  // Has to precede the change of FManagerDatabase: StorePlanSplitters builds the registry key from
  // that field and would otherwise write under the new database's key.
  if (hadDatabase) {
    SaveQueryToRegistry();
    StorePlanSplitters();
  }
  // The old database's open transaction ends with it.
  if (FDataFm && InTransaction())
    RollbackTransaction();
  FManagerDatabase = Value;
  FfrmEdit->SetDatabase(Value);
  // A rollback above has ended with the frame freed already; this covers a frame that had no open
  // transaction.
  if (FDataFm)
    FreeDataFrame(FDataFm);
  FPages->setTabVisible(PageResult, false);
  FPages->setTabVisible(PagePlan, false);
  FtlPlan->Clear();
  FptPlan->Clear();
  ClearQuery();
  // The plan layout of this database and window, read now that its key is
  // known.
  RestorePlanSplitters();
  // Without a database, or without a handler that supplies keys, there is nothing to restore and
  // the pages stay empty.
  if (!Value || !OnGetContentsKey)
    return;
  if (!hadDatabase) {
    // The first database restores its contents without asking.
    if (!FEmptyQuery)
      LoadQueryFromRegistry();
    return;
  }
  // From here on a previous database is being replaced, so restoring is offered rather than done
  // at once.
  FEmptyQuery = false;
  const QString key = OnGetContentsKey(Value);
  bool stored = false;
  if (!key.isEmpty()) {
    TRegistry reg(KEY_READ);
    // Contents count as stored when the database's key holds an "SQL" value; without one the
    // question is skipped.
    stored = reg.OpenKeyReadOnly(QLatin1Char('\\') + key) && reg.ValueExists(QStringLiteral("SQL"));
  }
  if (!stored) {
    FEmptyQuery = true;
    MarkEditorUnmodified();
    return;
  }
  // Answering No leaves the query cleared as above; the stored contents are not touched by the
  // answer.
  if (MessageDlgEx(GetMessageStringFmt(
                       QStringLiteral("sRestoreQBContents"),
                       QStringLiteral("Do you wish to restore contents of Query Builder for "
                                      "database '%s'?"),
                       {Value->Alias()}),
                   mtConfirmation, mbYesNo, 0) == mrYes)
    LoadQueryFromRegistry();
}

// --- the plan page's layout -----------------------------------------------------------

namespace {

constexpr int HorSplitLimit = 1200;

} // namespace

namespace {

constexpr int VertSplitLimit = 800;

// A stored splitter value; the default when the key or value is missing or
// unreadable.
int ReadSplitterValue(const QString &Key, const QString &Name, int Default) {
  try {
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(QLatin1Char('\\') + Key) && reg.ValueExists(Name))
      return reg.ReadInteger(Name);
  } catch (...) {
  }
  return Default;
}

// Sizes of a splitter whose second pane takes Position (0 when closed).
QList<int> SplitterSizes(int Total, const TPlanSplitterState &State) {
  // The total is raised to leave the first pane at least 200 pixels. With 600 and position 200 the
  // sizes are 400 and 200; with 0, as before the first layout, they are 200 and 200. A closed pane
  // gives all the room to the first.
  const int total = qMax(Total, State.Position + 200);
  return {State.Closed ? total : total - State.Position, State.Closed ? 0 : State.Position};
}

} // namespace

// Needs the new FManagerDatabase to be set, since the key comes from it. Without a database,
// handler or key the splitters keep their present sizes.
void TQueryBuilderFrame::RestorePlanSplitters() {
  if (!FManagerDatabase || !OnGetContentsKey)
    return;
  const QString key = OnGetContentsKey(FManagerDatabase);
  if (key.isEmpty())
    return;
  const TPlanSplitterState hor = ReadPlanSplitter(
      ReadSplitterValue(key, QStringLiteral("HorSplitPosition"), 200), HorSplitLimit);
  // Kept even when the pane is restored closed, so that storing it again later does not lose the
  // size it should open at.
  FPlanReopenPosition = hor.Position;
  FspPlanHor->setSizes(SplitterSizes(FspPlanHor->width(), hor));
  const TPlanSplitterState vert = ReadPlanSplitter(
      ReadSplitterValue(key, QStringLiteral("VertSplitPosition"), 100), VertSplitLimit);
  FPlanVertReopenPosition = vert.Position;
  FspPlanVert->setSizes(SplitterSizes(FspPlanVert->height(), vert));
}

// Writes both positions under the current database's key. ReadPlanSplitter in RestorePlanSplitters
// has to understand what StorePlanSplitter makes here, so the two must be changed together.
void TQueryBuilderFrame::StorePlanSplitters() {
  if (!FManagerDatabase || !OnGetContentsKey)
    return;
  const QString key = OnGetContentsKey(FManagerDatabase);
  if (key.isEmpty())
    return;
  // A size of 0 marks the pane as closed; the remembered position is then handed over along with
  // it.
  const int width = FspPlanHor->sizes().value(1);
  const int height = FspPlanVert->sizes().value(1);
  try {
    TRegistry reg;
    if (reg.OpenKey(QLatin1Char('\\') + key, true)) {
      reg.WriteInteger(QStringLiteral("HorSplitPosition"),
                       StorePlanSplitter(width == 0, FPlanReopenPosition, width));
      reg.WriteInteger(QStringLiteral("VertSplitPosition"),
                       StorePlanSplitter(height == 0, FPlanVertReopenPosition, height));
    }
  } catch (...) {
    // The layout is not worth an error at a database change or a close.
  }
}

// --- the plan's diagram and menu ---------------------------------------------------------

void TQueryBuilderFrame::BuildPlanDiagram() {
  // Columns are found by caption in any case, not by position, because the plan's columns come
  // from the server. A missing one gives -1, which the text helper below turns into an empty
  // string.
  auto column = [this](const char *name) {
    for (int i = 0; i < FtlPlan->ColumnCount(); ++i)
      if (FtlPlan->Columns(i)->Caption().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
        return i;
    return -1;
  };
  const int id = column("id"), selectType = column("select_type"), table = column("table"),
            type = column("type"), extra = column("Extra");
  QList<TPlanRow> rows;
  for (int i = 0; i < FtlPlan->Count(); ++i) {
    TTreeListNode *node = FtlPlan->Items(i);
    auto text = [node](int c) { return c >= 0 ? node->Texts(c) : QString(); };
    rows.append({text(id), text(selectType), text(table), text(type), text(extra)});
  }
  FptPlan->BeginUpdate();
  FptPlan->Clear();
  QList<TPlanNode *> made;
  // Parent is an index into the nodes made so far, so PlanShape has to list a parent before its
  // children. Parents of -1, 0 and 0 make one root with two children.
  for (const TPlanShapeNode &shape : PlanShape(rows)) {
    TPlanNode *node = shape.Parent < 0 ? FptPlan->Add() : made.at(shape.Parent)->AddChild();
    node->SetCaption(shape.Caption);
    node->SetImageIndex(shape.Image);
    // The link between diagram and list: selecting a node and showing a row both rely on this row
    // index.
    node->SetData(shape.Row);
    made.append(node);
  }
  FptPlan->EndUpdate();
}

// Fills the parameter list with the row's values and selects its node in the diagram. The list is
// cleared before the range check, so -1 or a row no longer there leaves it empty.
void TQueryBuilderFrame::ShowPlanRow(int Row) {
  FtlPlanParams->clear();
  if (Row < 0 || Row >= FtlPlan->Count())
    return;
  TTreeListNode *node = FtlPlan->Items(Row);
  // Hidden plan columns are left out here too, which is why SetPlanColumnVisible calls this method
  // again.
  for (int i = 0; i < FtlPlan->ColumnCount(); ++i)
    if (FtlPlan->Columns(i)->Visible())
      new QTreeWidgetItem(FtlPlanParams, {FtlPlan->Columns(i)->Caption(), node->Texts(i)});
  FtlPlanParams->resizeColumnToContents(0);
  // The diagram follows the list: the table's node rather than its block's.
  TPlanNode *shown = nullptr;
  // The loop runs on after a match, so the last node of a row wins. If a block and its table both
  // carry row 0, the table that follows the block is chosen.
  for (int i = 0; i < FptPlan->NodeCount(); ++i)
    if (FptPlan->Nodes(i)->Data().toInt() == Row)
      shown = FptPlan->Nodes(i);
  // The comparison keeps the selection handler, which focuses the row in turn, from starting the
  // exchange again.
  if (shown && FptPlan->Selected() != shown) {
    FptPlan->SetSelected(shown);
    FptPlan->ShowSelection();
  }
}

void TQueryBuilderFrame::SetPlanColumnVisible(int Column, bool Visible) {
  TTreeListColumn *column = FtlPlan->Columns(Column);
  if (!column)
    return;
  column->SetVisible(Visible);
  // Hidden columns are remembered by caption, so the choice carries over to the next plan, which
  // sets up the columns anew. Removing the caption before adding it keeps the list free of
  // duplicates.
  FHiddenPlanColumns.removeAll(column->Caption());
  if (!Visible)
    FHiddenPlanColumns << column->Caption();
  ShowPlanRow(FtlPlan->FocusedNode() ? FtlPlan->FocusedNode()->Index() : -1);
}

// One hook shared by all frames of the program, created empty at the first call. It is returned by
// reference, so assigning to the result installs an exporter.
std::function<void(TManagerDatabase *, TTreeList *, const QString &)> &
TQueryBuilderFrame::ExportPlanHook() {
  static std::function<void(TManagerDatabase *, TTreeList *, const QString &)> hook;
  return hook;
}

// Does nothing without an installed exporter or without plan rows; the menu item is disabled under
// the same two conditions.
void TQueryBuilderFrame::ExportPlan() {
  if (ExportPlanHook() && FtlPlan->Count() > 0)
    ExportPlanHook()(FManagerDatabase, FtlPlan, QStringLiteral("plan"));
}

void TQueryBuilderFrame::BuildPlanMenu() {
  FpmPlan = new QMenu(this);
  FpmPlan->setObjectName(QStringLiteral("pmPlan"));
  QAction *exportPlan = FpmPlan->addAction(
      GetMessageString(QStringLiteral("sExportPlan"), QStringLiteral("Export Plan...")));
  exportPlan->setObjectName(QStringLiteral("bbExportPlan"));
  connect(exportPlan, &QAction::triggered, this, [this] { ExportPlan(); });
  // The list shows no bands: the band menu is there, off, and says why.
  QMenu *bands = FpmPlan->addMenu(
      GetMessageString(QStringLiteral("sVisiblePlanBands"), QStringLiteral("Visible Bands")));
  bands->setObjectName(QStringLiteral("bsiVisiblePlanBands"));
  bands->menuAction()->setEnabled(false);
  const QString bandsHint = GetMessageString(
      QStringLiteral("sVisiblePlanBandsHint"),
      QStringLiteral("The plan list has no bands to show or hide; its columns are under Visible Columns."));
  bands->menuAction()->setToolTip(bandsHint);
  bands->menuAction()->setStatusTip(bandsHint);
  QMenu *columns = FpmPlan->addMenu(
      GetMessageString(QStringLiteral("sVisiblePlanColumns"), QStringLiteral("Visible Columns")));
  columns->setObjectName(QStringLiteral("bsiVisiblePlanColumns"));
  // Decided each time the menu opens, since the exporter and the plan's rows can change after the
  // menu is built.
  connect(FpmPlan, &QMenu::aboutToShow, this,
          [this, exportPlan] { exportPlan->setEnabled(ExportPlanHook() && FtlPlan->Count() > 0); });
  connect(columns, &QMenu::aboutToShow, this, [this, columns] {
    // The columns belong to the last plan, so the menu is rebuilt at each opening instead of being
    // kept in step with them.
    columns->clear();
    for (int i = 0; i < FtlPlan->ColumnCount(); ++i) {
      TTreeListColumn *column = FtlPlan->Columns(i);
      // Columns that ShowPlanOf keeps hidden are not offered, so the user cannot switch them on
      // here.
      if (column->Caption().isEmpty() || !IsVisiblePlanColumn(i))
        continue;
      QAction *a = columns->addAction(column->Caption());
      a->setCheckable(true);
      // Set before the toggled signal is connected; otherwise filling the menu would already call
      // SetPlanColumnVisible for the checked columns.
      a->setChecked(column->Visible());
      a->setData(i);
      connect(a, &QAction::toggled, this, [this, i](bool on) { SetPlanColumnVisible(i, on); });
    }
  });
  // The header is a widget of its own and would not open the list's menu, so both get the handler.
  for (QWidget *area :
       {static_cast<QWidget *>(FtlPlan), static_cast<QWidget *>(FtlPlan->header())}) {
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(area, &QWidget::customContextMenuRequested, this,
            [this, area](const QPoint &pos) { FpmPlan->popup(area->mapToGlobal(pos)); });
  }
}

// --- drops from object lists -------------------------------------------------------------

namespace {

// The object a dragged node stands for: a node of the window's object list
// or of the database explorer's tree.
TExplorerObject *DraggedObject(const TTreeListNode *Node) {
  // The object list's nodes are tried first. Otherwise the node's object has to be an explorer
  // node, and the result is null for a list that carries neither.
  if (TExplorerObject *eo = TObjectListController::NodeObject(Node))
    return eo;
  const auto *node = Node ? dynamic_cast<const IExplorerTreeNode *>(Node->Object()) : nullptr;
  return node ? node->Data() : nullptr;
}

} // namespace

bool TQueryBuilderFrame::IsDropableNode(const TTreeListNode *Node) const {
  if (!DraggedObject(Node))
    return false;
  // The node's picture decides, not the type of its object: base index 2 or 28, or a picture
  // IsProcImage accepts. A change to the image list therefore changes what can be dropped.
  const int image = GetBaseImageIndex(Node->ImageIndex());
  if (image == 2 || image == 28)
    return true;
  return IsProcImage(Node->ImageIndex());
}

namespace {

// Any tree list may be the source: its nodes say whether they can be
// dropped (the window's object list and the explorer's tree carry objects).
TTreeList *ObjectListOf(QObject *Source) {
  return qobject_cast<TTreeList *>(Source);
}

// The nodes a drop from the list carries: the selected ones in the order
// chosen, else the focused one.
QList<TTreeListNode *> DroppedNodes(TTreeList *List) {
  // Nodes of a drag in progress come first, then the selection, then the focused node; the list is
  // empty when there is none of these.
  QList<TTreeListNode *> nodes = List->DragNodes();
  if (nodes.isEmpty())
    nodes = List->SelectedNodes();
  if (nodes.isEmpty() && List->FocusedNode())
    nodes << List->FocusedNode();
  return nodes;
}

// Host names compare as text without regard to case, ports exactly. Two different names of one
// machine count as different hosts, and a null database matches nothing.
bool SameHostAndPort(TManagerDatabase *A, TManagerDatabase *B) {
  return A && B && A->Host().compare(B->Host(), Qt::CaseInsensitive) == 0 && A->Port() == B->Port();
}

} // namespace

bool TQueryBuilderFrame::QueryBuilderDragOver(QObject *Source) const {
  TTreeList *list = ObjectListOf(Source);
  if (!list || !FManagerDatabase)
    return false;
  // The first node alone decides whether the cursor shows a possible drop. QueryBuilderDragDrop
  // checks each of them.
  const QList<TTreeListNode *> nodes = DroppedNodes(list);
  // Objects of another database are taken to the drop, which says why it
  // refuses them.
  return !nodes.isEmpty() && IsDropableNode(nodes.first());
}

// Collects the dragged objects, checks them as a whole and then adds them in one call, so a
// refused drop leaves the builder unchanged up to that call. X and Y are passed on to AddTables.
void TQueryBuilderFrame::QueryBuilderDragDrop(QObject *Source, int X, int Y) {
  TTreeList *list = ObjectListOf(Source);
  if (!list || !FManagerDatabase)
    return;
  TManagerDatabase *source = nullptr;
  QList<TDragObjectItem> items;
  TBaseServer *server = GetServerKind();
  // A part that holds a dot is quoted, so that the name is not split there.
  auto part = [&](const QString &name) {
    // For an object "a.b" in "sales" this gives sales, a dot and the quoted a.b, which splits into
    // two parts and not three. Without a known server the name stays as it is.
    return name.contains(QLatin1Char('.')) && server ? server->FormatIdentifier(name, FManagerDatabase)
                                                     : name;
  };
  for (TTreeListNode *node : DroppedNodes(list)) {
    // One object that cannot be dropped voids the whole drop.
    if (!IsDropableNode(node))
      return;
    TExplorerObject *eo = DraggedObject(node);
    // An object that names no database counts as one of the current database. The first object
    // sets the source, and one from elsewhere among the rest voids the drop.
    TManagerDatabase *db = eo->Database() ? eo->Database() : FManagerDatabase;
    if (source && db != source)
      return;
    source = db;
    TDragObjectItem item;
    item.ObjName = eo->Name();
    item.ObjNameSpace = eo->NameSpace();
    item.ImgIndex = node->ImageIndex();
    // The name grows with the distance: "orders", "sales.orders" within a namespace, and
    // "shop.sales.orders" when the object comes from the database "shop".
    item.FullName = item.ObjNameSpace.isEmpty()
                        ? part(item.ObjName)
                        : part(item.ObjNameSpace) + QLatin1Char('.') + part(item.ObjName);
    if (db != FManagerDatabase)
      item.FullName = part(db->Name()) + QLatin1Char('.') + item.FullName;
    items << item;
  }
  if (items.isEmpty())
    return;
  // Objects of another database are accepted when the builder allows such queries and both
  // databases are on the same host and port, where one connection can reach both.
  if (source != FManagerDatabase &&
      !(IsCrossDatabaseAllowed() && SameHostAndPort(source, FManagerDatabase))) {
    MessageDlgEx(GetMessageString(
                     QStringLiteral("sAnotherDatabase"),
                     QStringLiteral(
                         "The source database is different from the current database in Query "
                         "Builder.")),
                 mtWarning, mbOKButton, 0);
    return;
  }
  try {
    AddTables(items, X, Y);
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return;
  }
  // The drag started elsewhere, so the builder's window is brought forward and its work area
  // focused, ready for the tables just added. A failed AddTables has returned before this.
  if (QWidget *owner = window(); owner && owner != this) {
    owner->raise();
    owner->activateWindow();
  }
  if (QWidget *area = BuilderWorkArea())
    area->setFocus();
}

// Without a handler the text is dropped; LoadSQL and SaveSQL still tell their caller through the
// result.
void TQueryBuilderFrame::ShowError(const QString &Message) {
  if (OnShowError)
    OnShowError(Message);
}

// --- running ---------------------------------------------------------------------------

bool TQueryBuilderFrame::RunQuery() {
  // Returns false when no run is started: busy, no database, no text, a refused warning, no data
  // frame or missing parameters. True means that the run was started, not that it succeeded; the
  // outcome goes to OnExecuted.
  if (IsBusy() || !FManagerDatabase)
    return false;
  // A run from the result page repeats the source of the run before it: the builder if the last
  // statement came from there, else the editor.
  FSqlFromBuilderPage = FPages->currentIndex() == PageBuilder ||
                        (FPages->currentIndex() == PageResult && FSqlFromBuilderPage);
  if (FPages->currentIndex() == PageBuilder)
    LeaveBuilder();
  const QString sql = TrimStatementSeparators(
      FSqlFromBuilderPage ? BuilderSQL() : smmEdit()->Text(), StatementSeparator());
  if (sql.trimmed().isEmpty())
    return false;
  // Asked before anything is touched, so a No leaves the messages, the log and the earlier result
  // as they were.
  if (!ConfirmUnboundedChanges(sql))
    return false;
  ClearMessage(true);
  // The plan first, beside the rows the run brings; an error getting it is
  // reported and the run goes on.
  if (FExplainOnRun && ReturnsRows(sql))
    ShowPlanOf(sql, false);
  WriteToSQLLog(sql);
  ShowResultPage(false);
  // A frame that wants to be rebuilt is kept while a transaction is open, because freeing it would
  // take the transaction along.
  if (FDataFm && FDataFm->NeedRecreate() && !InTransaction())
    FreeDataFrame(FDataFm);
  EnsureDataFrame(FDataFm, this, FtsResult, FManagerDatabase);
  if (!FDataFm)
    return false;
  // Kept for ExecutionFinished, which may be called much later, when the text on the page can
  // already be different.
  FRunningSql = sql;
  FDataFm->SetSQL(sql);
  FDataFm->SetTableName(QString());
  // Comes before FIsExecuting is set, so giving up here leaves no run to be ended.
  if (!FDataFm->CheckParams())
    return false;
  // Set before the call: the update right after it locks Execute and lets Cancel be offered while
  // the statement runs.
  FIsExecuting = true;
  UpdateActions();
  const bool async = FDataFm->IsAsyncExec();
  QString error;
  auto finished = [this](bool cancelled, const QString &message, const QString &) {
    ExecutionFinished(cancelled, message);
  };
  auto time = [this](double elapsed) { ExecutionTimeNotify(elapsed); };
  FstEdit->SetPanelText(kTimePanel, QString());
  bool cancelled = false;
  try {
    if (ReturnsRows(sql))
      FDataFm->ExecuteExt(nullptr, finished, time, this);
    else
      FDataFm->ExecQueryExt(finished, time, this);
  } catch (const EAbort &) {
    cancelled = true; // the wait for the server was cancelled
  } catch (const Exception &e) {
    // An exception without text becomes a single space, so that the error still counts as one in
    // the tests below. ExecutionFinished trims it before building the message.
    error = e.Message().isEmpty() ? QStringLiteral(" ") : e.Message();
  }
  // A cancel or an exception is finished here, and so is a synchronous run. An asynchronous run
  // that started without error is finished by the callback instead; calling it here too would
  // report an end before the rows have arrived.
  if (cancelled)
    ExecutionFinished(true, QString());
  else if (!async || !error.isEmpty())
    ExecutionFinished(false, error);
  return true;
}

void TQueryBuilderFrame::ExecutionFinished(bool Cancelled, const QString &Error) {
  // Cleared first, since UpdateActions and the handlers called from here have to see the run as
  // over.
  FIsExecuting = false;
  // The result's frame wrote into the status bar the editor shares with
  // it: the editor's character set is shown again.
  FfrmEdit->SetCurrCharset(FfrmEdit->CurrCharset());
  UpdateActions();
  // A failed or cancelled run reports and stops here: the result page, hidden when the run began,
  // remains hidden.
  if (!Error.isEmpty() || Cancelled) {
    if (OnExecuted)
      OnExecuted(SQLBuilderFailureMessage(Cancelled, Error.trimmed(),
                                          FDataFm ? FDataFm->InfoMessage().trimmed() : QString(),
                                          FDataFm && FDataFm->OriginalCancelMsg()),
                 true);
    return;
  }
  // Both are needed: a statement that returns rows by its text may still have opened no data set,
  // and is then reported by its affected rows.
  const bool rows = ReturnsRows(FRunningSql) && FDataFm->Active();
  qint64 count = 0;
  if (rows) {
    if (TDataSet *q = FDataFm->Query()) {
      // The count is taken with the cursor on the last row, then the cursor goes back so that the
      // user sees the result from its start.
      q->Last();
      count = q->RecordCount();
      q->First();
    }
    ShowResultPage(true);
  } else {
    count = FDataFm->RowsAffected();
  }
  // A second update, because export depends on the result page, which has become visible since the
  // first one.
  UpdateActions();
  if (OnExecuted)
    OnExecuted(SQLBuilderResultMessage(rows, count, FDataFm->OpenTimeAsStr()), false);
}

// Showing also switches to the page. Hiding goes back to where the statement came from, so
// FSqlFromBuilderPage has to be right before this is called.
void TQueryBuilderFrame::ShowResultPage(bool Show) {
  if (Show) {
    FPages->setTabVisible(PageResult, true);
    FPages->setCurrentIndex(PageResult);
    return;
  }
  // The page is left before its tab is hidden; otherwise Qt would choose the next page itself. The
  // plan page is left as well, as a new run starts from the query.
  if (FPages->currentIndex() == PageResult || FPages->currentIndex() == PagePlan)
    FPages->setCurrentIndex(FSqlFromBuilderPage ? PageBuilder : PageEdit);
  FPages->setTabVisible(PageResult, false);
}

// Shows the plan of the query on the builder or edit page without running it here; from the other
// pages it does nothing. False also stands for an empty query or a plan that could not be had.
bool TQueryBuilderFrame::ExplainQuery() {
  if (FIsExecuting || !FManagerDatabase)
    return false;
  const int page = FPages->currentIndex();
  if (page != PageBuilder && page != PageEdit)
    return false;
  FSqlFromBuilderPage = page == PageBuilder;
  if (FSqlFromBuilderPage)
    LeaveBuilder();
  QString sql = FSqlFromBuilderPage ? BuilderSQL()
                                    : TrimStatementSeparators(smmEdit()->Text(),
                                                              StatementSeparator());
  // Takes off line ends left at the end of either text, so "SELECT 1\r\n" loses both characters.
  // Other white space stays.
  while (sql.endsWith(QLatin1Char('\n')) || sql.endsWith(QLatin1Char('\r')))
    sql.chop(1);
  if (sql.trimmed().isEmpty())
    return false;
  ClearMessage(false);
  return ShowPlanOf(sql, true);
}

// Used by Explain, which switches to the plan, and by a run, which passes false so that the plan
// waits behind the result. Errors go to OnExecuted and not to the caller, which is why a run can
// go on after one.
bool TQueryBuilderFrame::ShowPlanOf(const QString &sql, bool activate) {
  WriteToSQLLog(sql);
  // Hidden before the attempt, so a failure does not leave the previous query's plan on show as if
  // it were this one's.
  FPages->setTabVisible(PagePlan, false);
  bool shown = false;
  try {
    shown = Explain(sql, FtlPlan);
  } catch (const Exception &e) {
    if (OnExecuted)
      OnExecuted(GetMessageString(QStringLiteral("sErrorOnGetPlan"),
                                  QStringLiteral("Error on getting execution plan:")) +
                     QStringLiteral("\n") + e.Message(),
                 true);
    return false;
  }
  if (shown) {
    // The new plan brings new columns, so their visibility is set again: those without a caption
    // are hidden, the others appear if the builder allows them and the user has not hidden them.
    for (int i = 0; i < FtlPlan->ColumnCount(); ++i) {
      TTreeListColumn *column = FtlPlan->Columns(i);
      if (column->Caption().isEmpty())
        column->SetVisible(false);
      else
        column->SetVisible(IsVisiblePlanColumn(i) &&
                           !FHiddenPlanColumns.contains(column->Caption()));
    }
    BuildPlanDiagram();
    FPages->setTabVisible(PagePlan, true);
    if (activate)
      FPages->setCurrentIndex(PagePlan);
  }
  return shown;
}

// Returns false at the first No. A script with both an unbounded DELETE and an unbounded UPDATE
// asks twice. The last question depends on FSqlFromBuilderPage, which RunQuery sets beforehand.
bool TQueryBuilderFrame::ConfirmUnboundedChanges(const QString &Sql) {
  const TUnboundedChanges found = FindUnboundedChanges(Sql, GetTokenizerServerType());
  auto ask = [](const char *id, const char *text) {
    return MessageDlgEx(GetMessageString(QString::fromLatin1(id), QString::fromLatin1(text)),
                        mtWarning, mbYesNo, 0) == mrYes;
  };
  if (found.Delete && !ask("sRunDeleteQueryWarning",
                           "You try to execute the DELETE query without WHERE clause.\n\n"
                           "ALL rows will be DELETED!\n\n"
                           "Do you really want to execute the query?"))
    return false;
  if (found.Update && !ask("sRunUpdateQueryWarning",
                           "You try to execute the UPDATE query without WHERE clause.\n\n"
                           "All rows will be UPDATED!\n\n"
                           "Do you really want to execute the query?"))
    return false;
  // A condition left out while it waits for its value widens the rows an
  // UPDATE or DELETE reaches; the question above already covers all rows.
  if (!found.Delete && !found.Update && FSqlFromBuilderPage &&
      BuilderChangesWithUnfinishedConditions() &&
      !ask("sRunQueryUnfinishedConditionWarning",
           "A condition has no value yet and is left out of the query.\n\n"
           "The query may change more rows than the conditions show.\n\n"
           "Do you really want to execute the query?"))
    return false;
  return true;
}

void TQueryBuilderFrame::WriteToSQLLog(const QString &Sql) {
  // The settings are read as Qt properties by name. A property that is not set reads as false or
  // as an empty string, and nothing is logged.
  if (!FManagerDatabase || !FManagerDatabase->property("SQLLog").toBool())
    return;
  const QString file = FManagerDatabase->property("SQLLogFile").toString();
  if (file.isEmpty())
    return;
  // The entry masks the passwords of account statements; a new log file is
  // readable by its owner only.
  AppendTextToFile(file, QStringLiteral("\r\n") +
                             SQLLogStatementEntry(QDateTime::currentDateTime(), Sql),
                   FManagerDatabase->property("SQLLogIsUnicode").toBool());
}

// --- transactions ----------------------------------------------------------------------

bool TQueryBuilderFrame::UseTransactions() const {
  return FManagerDatabase && FManagerDatabase->property("UseTransactions").toBool();
}

// Relies on the data frame: without one there is no open transaction for this class, which is why
// freeing the frame and ending the transaction go together.
bool TQueryBuilderFrame::InTransaction() const {
  return FDataFm && FDataFm->InTransaction() && FDataFm->TransactSafe();
}

// Ends the transaction and then tears down the result that belongs to it: close, hide, free, log,
// update the actions, tell the owner. An exception from the commit leaves before these steps, so
// the frame stays and no COMMIT is logged.
void TQueryBuilderFrame::EndTransaction(bool Commit) {
  if (!FDataFm)
    return;
  if (Commit) {
    // Rows still being edited are posted first so that they are part of the commit. The rollback
    // branch cancels them instead, as posting them would be wasted.
    FDataFm->PostAllIfEditing(false);
    FDataFm->Commit();
  } else {
    FDataFm->CancelAllIfEditing();
    FDataFm->Rollback();
  }
  if (FDataFm->Active())
    FDataFm->Close();
  ShowResultPage(false);
  FreeDataFrame(FDataFm);
  TBaseServer *server = GetServerKind();
  // This text is for the log; the data frame has already ended the transaction. Without a known
  // server the plain COMMIT or ROLLBACK is written.
  const QString statement =
      server ? (Commit ? server->GetCommitStatement() : server->GetRollbackStatement())
             : (Commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
  WriteToSQLLog(statement);
  UpdateActions();
  if (OnCloseTransaction)
    OnCloseTransaction();
}

void TQueryBuilderFrame::CommitTransaction() {
  EndTransaction(true);
}

void TQueryBuilderFrame::RollbackTransaction() {
  EndTransaction(false);
}

// The user's command, unlike CommitTransaction, checks the state and asks. Rows in editing are
// posted before the question, so an entry that cannot be posted stops the commit and the
// transaction stays open.
void TQueryBuilderFrame::CommitTransactionCommand() {
  if (!InTransaction() || IsBusy())
    return;
  if (!FDataFm->PostAllIfEditing(true))
    return;
  if (ConfirmTransactionEnd(true))
    CommitTransaction();
}

// Nothing is posted before this question: EndTransaction cancels the rows in editing, and a No
// leaves them as they are.
void TQueryBuilderFrame::RollbackTransactionCommand() {
  if (!InTransaction() || IsBusy())
    return;
  if (ConfirmTransactionEnd(false))
    RollbackTransaction();
}

// Hands the current settings to the builder and to an existing data frame. Without application
// settings nothing changes.
void TQueryBuilderFrame::RefreshOptions() {
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings)
    return;
  TBaseQueryBuilderOptions *options = settings->Tools()->QueryBuilder();
  TManagerAppearanceOptions *appearance = settings->Appearance();
  auto *theme =
      appearance ? dynamic_cast<TManagerAppearanceTheme *>(appearance->GetActiveTheme()) : nullptr;
  // Without an active theme of this type the builder keeps the palette it has.
  if (theme)
    AssignBuilderPalette(theme->QueryBuilder());
  // The result page's tab is always there: the options page offers the
  // other four.
  AssignBuilderOptions(int(options->General()), options->Style(), int(options->Tabs() | qbtData),
                       int(options->ScriptFormat()->KeywordsFormat()),
                       int(options->ScriptFormat()->FunctionsFormat()),
                       options->UnionAllByDefault(), options->UseIcons());
  if (FDataFm)
    FDataFm->RefreshOptions();
}

// Settles an open transaction before the caller closes the frame or changes the database. False
// means that the caller has to stop; true means that none was open or that it has been ended.
bool TQueryBuilderFrame::CheckTransaction(bool Closing) {
  if (!UseTransactions() || !InTransaction())
    return true;
  try {
    // An exception here counts as a veto: no question is asked and the transaction stays open.
    BeforeAskTransaction();
  } catch (...) {
    return false;
  }
  TBaseAppSettings *settings = GetAppSettings();
  // The option answers before a change of database; closing with a pending
  // change always asks, so that nothing is committed or lost unseen.
  if (!Closing && settings && settings->Tools()->DisableTransactConfirm()) {
    EndTransaction(settings->Tools()->TransactDefaultAction() == AppOptionTypes::tcCommit);
    return true;
  }
  QString text =
      GetMessageString(QStringLiteral("sCommitTransaction"), QStringLiteral("Commit transaction?"));
  // Names the window in front of the question, as in "Orders: Commit transaction?", so that with
  // several windows open it is clear whose transaction is meant.
  if (QWidget *form = window(); form && form != this && !form->windowTitle().isEmpty())
    text = form->windowTitle() + QStringLiteral(": ") + text;
  const int answer = MessageDlgCustomButtons(
      text, mtConfirmation,
      {QStringLiteral("&") + GetMessageString(QStringLiteral("sCommit"), QStringLiteral("Commit")),
       QStringLiteral("&") +
           GetMessageString(QStringLiteral("sRollback"), QStringLiteral("Rollback")),
       GetMessageString(QStringLiteral("sCancel"), QStringLiteral("Cancel"))});
  // Answers follow the order of the buttons: the first commits, the second rolls back. Any other
  // answer, Cancel included, returns false and leaves the transaction open.
  if (answer == mrCustomFirst)
    CommitTransaction();
  else if (answer == mrCustomFirst + 1)
    RollbackTransaction();
  else
    return false;
  return true;
}
