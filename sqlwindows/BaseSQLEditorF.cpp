/*
 * Runs SQL typed on query tabs and shows result sets, messages, a plan and a log. One editor
 * control serves every tab: LeaveTab moves its text and state into the tab's query and EnterTab
 * brings them back, so queries, tabs and file names must keep one order. A run goes from StartRun
 * through RunStatements and ExecuteStatement to ExecutionFinished, which in an asynchronous run
 * starts the next statement itself. The current statement's index and position live in members
 * because that callback may come after the starting call has returned. Changing database or
 * closing first settles edits, transaction and stored queries, and can be refused there.
 */
#include "sqlwindows/BaseSQLEditorF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/BaseFavorites.h"
#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/GlobalDm.h"
#include "appcore/ToolOptions.h"
#include "dataaccess/dataset/ZQuery.h"
#include "dataview/BaseDataFm.h"
#include "editor/BaseSelectCodePageF.h"
#include "editor/SQLUniMemo.h"
#include "editor/VantixDialogs.h"
#include "foundation/core/SecretMask.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/EditFm.h"
#include "compare/engine/DbComparerTypes.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/db/DB.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"
#include "shell/ActionList.h"
#include "shell/BaseFm.h"
#include "shell/ShellHooks.h"
#include "explorer/BaseDBExplorerF.h"
#include "shell/MissingWindows.h"
#include "sqlwindows/BaseSQLBuilderF.h"
#include "sqlwindows/FavoriteObserver.h"
#include "sqlwindows/QueryBuilderFm.h"
#include "sqlwindows/PlanExport.h"
#include "sqlwindows/SQLEditorRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStringConverter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const auto Msg = EditorMsg;
const auto Fmt = EditorFmt;

// The callers judge an answer by the position of the button, not by its text: YesNo takes position
// 0 for yes, so kYes has to stand first in each list given to Question. The ampersand marks the
// button's mnemonic key.
const QString kYes = QStringLiteral("&Yes");
const QString kNo = QStringLiteral("&No");

// Rows of the editor as the server kind counts them for a first
// non-comment line.
// A query's editor document while another tab is shown, with the text it
// had when it was left.
class TQueryDocument : public TEditorQueryState {
public:
  TQueryDocument(const QsciDocument &doc, const QString &text) : Doc(doc), Text(text) {}
  // Holding the document keeps it and its undo history alive while the editor shows the document
  // of another query.
  QsciDocument Doc;
  // Compared with the query's SQL when the tab is entered. Equal texts mean the kept document
  // still fits; otherwise the query was changed meanwhile and the document is dropped for the new
  // text.
  QString Text;
};

// The open SQL editors in the order they were made.
QList<TfmBaseSQLEditor *> &AllEditors() {
  // A static inside the function is built at the first call, so no order of start-up matters. The
  // list owns nothing: the constructor adds a window and the destructor takes it off.
  static QList<TfmBaseSQLEditor *> editors;
  return editors;
}

// Finds the line to mark when an error message names none. Lines count from 0 here, so the caller
// passes the statement's line less one; without a server kind that line comes back unchanged.
int FirstNonCommentLine(const QString &text, int fromLine) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  if (TBaseServer *server = GetServerKind())
    return server->GetFirstNonCommentLine(lines, fromLine);
  return fromLine;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

TfmBaseSQLEditor::TfmBaseSQLEditor(QWidget *owner) : TfmBaseDBDependTool(owner) {
  // The order of the build steps matters. BuildActions puts commands into the menus of the editor
  // and log frames that BuildWindow makes, and BuildNavBar looks the commands up by name and would
  // skip those not yet there.
  setObjectName(QStringLiteral("fmSQLEditor"));
  // Read once, because the store the window works with must not change under its open queries.
  // AskCommonRepository compares this value with the option at closing to see whether the option
  // was switched on meanwhile.
  FSameQueriesForAllDb = EditorOptions()->SameQueriesForAllDb();
  BuildWindow();
  BuildActions();
  // The editor's own Load and the log's Save keep their keys in their menus
  // but leave them to Load from File and Save to File: one key on two live
  // commands would run neither.
  for (TBaseEditFrame *frame : {static_cast<TBaseEditFrame *>(FfrmEdit), FfrmLog})
    for (const char *own : {"sqlLoadFromFile", "sqlSaveToFile"})
      if (QAction *a = frame->Action(QLatin1String(own)))
        a->setShortcutContext(Qt::WidgetShortcut);
  BuildNavBar();
  FitNavBarToLinks();
  TBaseServer *server = GetServerKind();
  // Without a server kind there is no parser, and RunStatements then returns before it touches
  // anything.
  FParser = server ? server->CreateSqlParser() : nullptr;
  // The queries start without a database; SetManagerDatabase gives them one and loads what was
  // stored for it.
  FQueries = std::make_unique<TEditorQueries>(nullptr, FSameQueriesForAllDb);
  FQueries->OnStoreQuery = [this](int index, bool &stored) { StoreQueryFailed(index, stored); };
  FQueries->OnNameConflict = [this](const QString &local, const QString &stored) {
    // Both names go in at once: a "%s" in a name is shown as it stands.
    const QString text =
        GetMessageStringFmt(QStringLiteral("sNameOfQueryChanged"),
                            QStringLiteral("Name of the query is changed in the current (%s) and "
                                           "in another copy (%s) of SQL Editor."),
                            {local, stored}) +
        QStringLiteral("\r\n") + Msg("sWhatQueryNameUse", "What query name to use?");
    const QString use = Msg("sUse", "Use") + QLatin1Char(' ');
    // The answer is the position of the pressed button: 0 for the name in this window, 1 for the
    // name in the store, 2 for Cancel. Changing the order of the buttons changes the meaning of
    // the result.
    return Question(text, {use + QLatin1Char('\'') + local + QLatin1Char('\''),
                           use + QLatin1Char('\'') + stored + QLatin1Char('\''),
                           Msg("sCancel", "Cancel")});
  };
  // Stored favorite tabs take their text from the favorite itself.
  FQueries->OnFavoriteText = [this](const QString &regName, int image, const QString &path,
                                    QString &text) {
    TBaseServer *kind = GetServerKind();
    TBaseFavorites *store = kind ? kind->Favorite() : nullptr;
    IExplorerTreeNode *node =
        store ? store->FindFavoriteNode(FQueries->Database(), regName, image, path) : nullptr;
    // A favorite that is not found, or has no data, leaves the text as it was passed in and
    // answers false.
    if (!node || !node->Data())
      return false;
    text = node->Data()->FavBody();
    return true;
  };
  FQueries->OnFavoriteExists = [this](const QString &name, const QString &path) {
    TBaseServer *kind = GetServerKind();
    TBaseFavorites *store = kind ? kind->Favorite() : nullptr;
    return store && store->FindFavoriteNode(FQueries->Database(), name, -1, path);
  };
  FfrmEdit->OnSaveAsFavorite = [this](IExplorerTreeNode *node, bool selectionOnly) {
    FavoriteAdded(node, selectionOnly);
  };
  // A new favorite is offered under the name of its tab.
  FfrmEdit->OnFavoriteName = [this] {
    const int index = CurrentTab();
    return index >= 0 && index < FQueries->Count()
               ? RemoveAccelerators(FQueries->Items(index)->Name()).trimmed()
               : QString();
  };
  TFavoriteObserver::Install();
  AllEditors().append(this);
  // One query is added before a database is known, because EnterTab, called at the end of
  // FillQueryTabs, returns at once when there is no query to show.
  FQueries->Add();
  FillQueryTabs();
  SetBatchMode(false);
  setAcceptDrops(true);
  resize(900, 640);
  FormatCaption();
}

TfmBaseSQLEditor::~TfmBaseSQLEditor() {
  // Taken off the list first, so that OpenEditors, FileRenamed and FileDeleted, which walk it,
  // cannot reach a window that is half taken down.
  AllEditors().removeAll(this);
  // The queries' kept documents are released through a living editor.
  FQueries.reset();
  // The timer is stopped before the thread: its timeout calls StartParse, which would make a new
  // thread after the old one was stopped.
  FThreadTimer->stop();
  BaseSQLEditorF::TParserThread::Stop(FParserThread);
  if (FDataFm)
    FreeDataFrame(FDataFm);
  // The frames give their controls back to the status bar while it stands.
  delete FfrmEdit;
  delete FfrmLog;
}

// Gives the editors of one database in the order they were made. A window whose close was accepted
// is left out although its object may still exist, so callers don't hand work to a window on its
// way out.
QList<TfmBaseSQLEditor *> TfmBaseSQLEditor::OpenEditors(TManagerDatabase *db) {
  QList<TfmBaseSQLEditor *> list;
  for (TfmBaseSQLEditor *editor : AllEditors())
    if (editor->ManagerDatabase() == db && !editor->FClosingDown)
      list << editor;
  return list;
}

// Follows a renamed file in all open editors. Names are compared exactly as stored, and one file
// may stand on several tabs, so the walk does not end at the first match. Tabs without a file hold
// an empty name and are passed over.
void TfmBaseSQLEditor::FileRenamed(const QString &oldFileName, const QString &newFileName) {
  for (TfmBaseSQLEditor *editor : AllEditors()) {
    bool changed = false;
    for (QString &name : editor->FFileNames)
      if (!name.isEmpty() && name == oldFileName) {
        name = newFileName;
        changed = true;
      }
    if (!changed)
      continue;
    // The character set and byte-order mark are remembered by file name, not by tab. They are
    // entered under the new name as well, or EnterTab would find none for the renamed file and
    // leave those of the tab shown before.
    if (const auto code = editor->FFileCodes.constFind(oldFileName);
        code != editor->FFileCodes.constEnd())
      editor->FFileCodes.insert(newFileName, code.value());
    editor->FormatCaption();
  }
}

// The tabs of a deleted file keep their text and lose just the name. With the name empty, Save to
// File goes on to Save to File as, so the user chooses a place again.
void TfmBaseSQLEditor::FileDeleted(const QString &fileName) {
  for (TfmBaseSQLEditor *editor : AllEditors()) {
    bool changed = false;
    for (QString &name : editor->FFileNames)
      if (!name.isEmpty() && name == fileName) {
        name.clear();
        changed = true;
      }
    if (changed)
      editor->FormatCaption();
  }
}

TSQLUniMemo *TfmBaseSQLEditor::smmEdit() const {
  return FfrmEdit->smmEdit();
}

QAction *TfmBaseSQLEditor::Action(const QString &name) const {
  return ObjectActions()->ActionByName(name);
}

QString TfmBaseSQLEditor::ObjectName() const {
  return Msg("sSQLEditor", "SQL Editor");
}

TBaseSQLEditorOptions *TfmBaseSQLEditor::EditorOptions() const {
  return SQLEditorOptions();
}

// Callers put a backslash before this key when they open it, so it is built without one at its
// start.
QString TfmBaseSQLEditor::GetSettingsKey() const {
  TBaseServer *server = GetServerKind();
  return (server ? server->GetToolFormsKey() : QStringLiteral("Software\\Tessaly\\Forms\\Tools")) +
         QStringLiteral("\\SQLEditor");
}

// Two splitters are nested here: FspMessage divides the pages from the message area below them,
// and FspResults, inside the Edit page, divides the editor from the results panel. The data frame
// itself is not made here but by InitDataFrame, once a database is set, and it goes either into
// FpaResults or onto the Results page.
void TfmBaseSQLEditor::BuildWindow() {
  FPages = new QTabWidget;
  FPages->setObjectName(QStringLiteral("Pages"));
  // Edit: the editor, the query tabs below it, then the results panel.
  FtsEdit = new QWidget;
  FtsEdit->setObjectName(QStringLiteral("tsEdit"));
  FspResults = new QSplitter(Qt::Vertical);
  FspResults->setObjectName(QStringLiteral("spResults"));
  FspResults->setChildrenCollapsible(false);
  auto *editor = new QWidget;
  auto *editorLayout = new QVBoxLayout(editor);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  editorLayout->setSpacing(0);
  FfrmEdit = CreateFrame<TEditFrame>();
  FfrmEdit->setObjectName(QStringLiteral("frmEdit"));
  FfrmEdit->PrintingCaption = Msg("sContentOfSQLEditor", "Content of SQL editor");
  FfrmEdit->smmEdit()->installEventFilter(this);
  // A failed load is said by the window (LoadQueryFromFile).
  FfrmEdit->SetReportsLoadErrors(false);
  FtcHistory = new QTabBar;
  FtcHistory->setObjectName(QStringLiteral("tcHistory"));
  FtcHistory->setShape(QTabBar::RoundedSouth);
  FtcHistory->setMovable(true);
  FtcHistory->setExpanding(false);
  FtcHistory->setDocumentMode(true);
  editorLayout->addWidget(FfrmEdit, 1);
  editorLayout->addWidget(FtcHistory);
  FpaResults = new QWidget;
  FpaResults->setObjectName(QStringLiteral("paResults"));
  auto *resultsLayout = new QVBoxLayout(FpaResults);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  FspResults->addWidget(editor);
  FspResults->addWidget(FpaResults);
  FpaResults->hide();
  auto *editLayout = new QVBoxLayout(FtsEdit);
  editLayout->setContentsMargins(0, 0, 0, 0);
  editLayout->addWidget(FspResults);
  // Qt sends this signal when the handle is dragged, not when setSizes is called. FResHeightKoef
  // therefore keeps the user's own choice, and ApplyResultsHeight can use it again and again
  // without drifting.
  connect(FspResults, &QSplitter::splitterMoved, this, [this] {
    if (FpaResults->isVisible())
      FResHeightKoef =
          ResultsHeightKoef(FpaResults->height(), FtsEdit->height(), FspResults->handleWidth());
  });

  FtsDiagram = new QWidget;
  FtsDiagram->setObjectName(QStringLiteral("tsDiagram"));
  FtsResults = new QWidget;
  FtsResults->setObjectName(QStringLiteral("tsResults"));
  auto *resultsPage = new QVBoxLayout(FtsResults);
  resultsPage->setContentsMargins(0, 0, 0, 0);
  FtsLogs = new QWidget;
  FtsLogs->setObjectName(QStringLiteral("tsLogs"));
  FfrmLog = CreateFrame<TBaseEditFrame>();
  FfrmLog->setObjectName(QStringLiteral("frmLog"));
  FfrmLog->PrintingCaption = Msg("sContentOfSQLLog", "Content of SQL log");
  FfrmLog->SetShowModified(false);
  FfrmLog->SetReadOnly(true);
  // The log is only shown: one that cannot be read leaves the page empty.
  FfrmLog->SetReportsLoadErrors(false);
  auto *logsLayout = new QVBoxLayout(FtsLogs);
  logsLayout->setContentsMargins(0, 0, 0, 0);
  logsLayout->addWidget(FfrmLog);
  FPages->addTab(FtsEdit, QStringLiteral("&Edit"));
  FPages->addTab(FtsDiagram, QStringLiteral("&Plan"));
  FPages->addTab(FtsResults, QStringLiteral("Res&ults"));
  FPages->addTab(FtsLogs, QStringLiteral("&Logs"));
  // The numbers are positions in FPages, so the order of the addTab calls above counts: 1 is Plan
  // and 2 is Results. Results comes back through ShowResultsPanel once there is something to show.
  FPages->setTabVisible(1, false);
  FPages->setTabVisible(2, false);

  // The message area below the pages: messages, and the plan of a statement.
  FpaMessage = new QWidget;
  FpaMessage->setObjectName(QStringLiteral("paMessage"));
  FpcMessage = new QTabWidget;
  FpcMessage->setObjectName(QStringLiteral("pcMessage"));
  FpcMessage->setTabPosition(QTabWidget::West);
  FtsMessage = new QWidget;
  FtsMessage->setObjectName(QStringLiteral("tsMessage"));
  auto *messageLayout = new QHBoxLayout(FtsMessage);
  messageLayout->setContentsMargins(0, 0, 0, 0);
  FErrorImg = new QLabel;
  FErrorImg->setObjectName(QStringLiteral("ErrorImg"));
  FErrorImg->setFixedWidth(40);
  FErrorImg->setAlignment(Qt::AlignCenter);
  FErrorImg->hide();
  FmmMessage = new QPlainTextEdit;
  FmmMessage->setObjectName(QStringLiteral("mmMessage"));
  FmmMessage->setReadOnly(true);
  FmmMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  messageLayout->addWidget(FErrorImg, 0, Qt::AlignTop);
  messageLayout->addWidget(FmmMessage, 1);
  FtlPlan = new QTreeWidget;
  FtlPlan->setObjectName(QStringLiteral("tlPlan"));
  FtlPlan->setRootIsDecorated(false);
  FtlPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The plan's menu: Export Plan and its columns shown or hidden (the tree
  // has no bands to choose from).
  FpmPlan = new QMenu(this);
  FpmPlan->setObjectName(QStringLiteral("pmPlan"));
  QAction *exportPlan = FpmPlan->addAction(Msg("sExportPlan", "Export Plan..."));
  exportPlan->setObjectName(QStringLiteral("bbExportPlan"));
  connect(exportPlan, &QAction::triggered, this, [this] { ExportPlan(); });
  connect(FpmPlan, &QMenu::aboutToShow, this,
          [this, exportPlan] { exportPlan->setEnabled(FtlPlan->topLevelItemCount() > 0); });
  QMenu *columns = FpmPlan->addMenu(Msg("sVisiblePlanColumns", "Visible Columns"));
  columns->setObjectName(QStringLiteral("bsiVisiblePlanColumns"));
  // The submenu is filled anew each time it opens, because the column titles and their hidden
  // state are read from the tree at that moment and may differ from one plan to the next.
  connect(columns, &QMenu::aboutToShow, this, [this, columns] {
    columns->clear();
    QTreeWidgetItem *header = FtlPlan->headerItem();
    for (int i = 0; i < FtlPlan->columnCount(); ++i) {
      QAction *a = columns->addAction(header->text(i));
      a->setCheckable(true);
      // The check is set before the handler is connected, so filling the menu does not itself call
      // setColumnHidden.
      a->setChecked(!FtlPlan->isColumnHidden(i));
      connect(a, &QAction::toggled, this, [this, i](bool on) { FtlPlan->setColumnHidden(i, !on); });
    }
  });
  for (QWidget *area :
       {static_cast<QWidget *>(FtlPlan), static_cast<QWidget *>(FtlPlan->header())}) {
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(area, &QWidget::customContextMenuRequested, this,
            [this, area](const QPoint &pos) { FpmPlan->popup(area->mapToGlobal(pos)); });
  }
  FpcMessage->addTab(FtsMessage, QStringLiteral("Message"));
  FpcMessage->addTab(FtlPlan, QStringLiteral("Plan"));
  FpcMessage->setTabVisible(1, false);
  // A bar with a single tab has nothing to choose, so it is shown only while both the message and
  // the plan page are there. ShowPlan, HidePlan and the handler of the message text keep to this.
  FpcMessage->tabBar()->hide();
  auto *paMessageLayout = new QVBoxLayout(FpaMessage);
  paMessageLayout->setContentsMargins(0, 0, 0, 0);
  paMessageLayout->addWidget(FpcMessage);
  FspMessage = new QSplitter(Qt::Vertical);
  FspMessage->setObjectName(QStringLiteral("spMessage"));
  FspMessage->addWidget(FPages);
  FspMessage->addWidget(FpaMessage);
  FspMessage->setCollapsible(0, false);
  FspMessage->setStretchFactor(0, 4);
  FpaMessage->hide();

  FstEditor = new TStatusBar;
  FstEditor->setObjectName(QStringLiteral("stEditor"));
  FstEditor->SetPanelCount(7);
  // The list must have as many widths as SetPanelCount and the loop below say. Panels are written
  // by number elsewhere: ExecutionProgress puts the running time into panel 5 and
  // AskEndTransaction its note into panel 6, so a panel inserted before them moves both.
  const int widths[] = {70, 155, 80, 80, 150, 150, -1};
  for (int i = 0; i < 7; ++i)
    FstEditor->SetPanelWidth(i, widths[i]);
  // The bar serves the frame lent it last until another takes the focus:
  // that is the editor, on the page the window opens with, and not the log,
  // which writes no correction mode or code page.
  FfrmLog->SetStatus(FstEditor);
  FfrmEdit->SetStatus(FstEditor);

  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  work->setSpacing(0);
  work->addWidget(FspMessage, 1);
  SetStatusBar(FstEditor);

  FThreadTimer = new QTimer(this);
  FThreadTimer->setObjectName(QStringLiteral("ThreadTimer"));
  // TextChanged restarts this single-shot timer at each edit, so the parse waits for a pause of
  // one second. Edits at 0, 400 and 800 ms give one parse at about 1800 ms instead of three.
  FThreadTimer->setInterval(1000);
  FThreadTimer->setSingleShot(true);
  connect(FThreadTimer, &QTimer::timeout, this, [this] { StartParse(); });
  // The state of the actions follows the editor, the parse and the data
  // frame's worker, which change without telling the window.
  auto *actionsTimer = new QTimer(this);
  actionsTimer->setInterval(250);
  connect(actionsTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
  actionsTimer->start();
  connect(smmEdit(), &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });

  // A parse of the old text is told to end as soon as the text begins to change. From then on
  // Terminated answers true and StatementUnderCursor gives nothing, so positions of the old text
  // are not used on the new one.
  FfrmEdit->OnChanging = [this](QObject *) {
    if (FParserThread)
      FParserThread->Terminate();
  };
  connect(smmEdit(), &QsciScintilla::textChanged, this, [this] { TextChanged(); });
  // The editor's own load and save commands are taken over here. Setting done marks them as
  // handled, and the window's actions do the work, so that the tab's file name, caption and last
  // folder are kept up to date.
  FfrmEdit->OnExtraCommand = [this](int command, void *, bool &done) {
    if (command == 1001) {
      done = true;
      Action(QStringLiteral("aLoadFile"))->trigger();
    } else if (command == 1002) {
      done = true;
      Action(QStringLiteral("aSaveFile"))->trigger();
    }
  };
  connect(FPages, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
  // The strip changes its tab by a click, its arrow keys, the mouse wheel
  // or a screen reader's Press: the tab left keeps what was typed into it,
  // whichever way it was left.
  connect(FtcHistory, &QTabBar::currentChanged, this, [this] {
    // Code that switches the tab itself sets this flag and calls EnterTab afterwards. Handling the
    // signal as well would do the work twice, in part while queries and tabs do not yet match.
    if (FChangingTab)
      return;
    // The strip already stands on the new tab when this signal comes, while the editor still holds
    // the old tab's text. FShownTab says whose text it is; leaving the current tab instead would
    // write the old text into the new query.
    if (FShownTab >= 0 && FShownTab != CurrentTab())
      LeaveTab(FShownTab);
    EnterTab();
  });
  // The strip has moved its tab already, so the queries and then the file names are moved the same
  // way to keep the three lists in step.
  connect(FtcHistory, &QTabBar::tabMoved, this, [this](int from, int to) {
    FQueries->Move(from, to);
    // The queries now stand as the tabs do, so the current tab's query is the
    // one in the editor: it takes the editor's text and state before the tab
    // is entered again, or entering it would bring back what it held when it
    // was last left.
    if (!FChangingTab)
      LeaveTab();
    FShownTab = CurrentTab();
    // FFileNames may be shorter than the strip, since names are entered only when a file is used.
    // It is padded before the move: with one name "a.sql" and tab 0 moved to 2, the list grows to
    // three entries and ends as two empty names followed by "a.sql". When both positions lie
    // beyond the list, there is nothing to move.
    if (from < FFileNames.size() || to < FFileNames.size()) {
      while (FFileNames.size() <= std::max(from, to))
        FFileNames << QString();
      FFileNames.move(from, to);
    }
  });
  // Qt reports -1 for a double click beside the tabs, on the free part of the strip. That adds a
  // query; a double click on a tab does nothing here.
  connect(FtcHistory, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
    if (index < 0)
      Action(QStringLiteral("aNewQuery"))->trigger();
  });
  // The message area follows its contents: it is open while there is text or a plan. Appending the
  // first message therefore opens it by itself, which AddMessageText has to allow for.
  connect(FmmMessage, &QPlainTextEdit::textChanged, this, [this] {
    FpcMessage->setTabVisible(0, true);
    FpcMessage->tabBar()->setVisible(FpcMessage->isTabVisible(1));
    FpaMessage->setVisible(!FmmMessage->document()->isEmpty() || PlanVisible());
  });
}

// Makes the commands and places them in the menus and the toolbar. Their names are the link
// between the parts: the toolbar list, the navigation bar, UpdateEditorActions and
// ObjectActionsUpdate find them by these strings, so a renamed command has to be renamed in each
// of those places.
void TfmBaseSQLEditor::BuildActions() {
  TActionList *actions = ObjectActions();
  // The function to run may be null. The checkable commands pass none and connect their own
  // handler afterwards, because they need the new state as an argument.
  auto add = [&](const char *name, const char *caption, const QKeySequence &key,
                 std::function<void()> run) {
    QAction *a = actions->AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), key);
    if (run)
      connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  // F9 runs the selection only if the option allows it, and the whole text otherwise. Execute
  // Selected Only, below, does not ask the option but does nothing without a selection.
  add("aRunQuery", "Execute", QKeySequence(Qt::Key_F9),
      [this] { StartRun(smmEdit()->HasSelection() && EditorOptions()->ExecuteSelText()); });
  add("aRunSelected", "Execute Selected Only", QKeySequence(Qt::ALT | Qt::Key_F9), [this] {
    if (smmEdit()->HasSelection())
      StartRun(true);
  });
  add("aRunUnderCursor", "Execute under Cursor", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9),
      [this] { RunUnderCursor(); });
  add("aExplainQuery", "Explain Query", {}, [this] { ExplainQuery(); });
  add("aResetExecPoint", "Reset Execution Point", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F2),
      [this] { ResetExecutionPoint(); });
  add("aCommit", "Commit Transaction", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C),
      [this] { CommitTransaction(); });
  add("aRollback", "Rollback Transaction", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
      [this] { RollbackTransaction(); });
  add("aNewQuery", "Add New Query", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewQuery(); });
  add("aDeleteQuery", "Delete Current Query", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
    if (FPages->currentWidget() == FtsEdit &&
        YesNo(Msg("sAskDeleteCurQuery", "Do you really want to delete current query page?")))
      DeleteQuery(CurrentTab());
  });
  add("aClearHistory", "Delete All Queries", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete),
      [this] { DeleteAllQueries(); });
  add("aRenameQuery", "Rename Current Query", QKeySequence(Qt::CTRL | Qt::Key_F2), [this] {
    // the query's name: the tab's caption may be padded to a width
    const int index = CurrentTab();
    if (index < 0 || index >= FQueries->Count())
      return;
    // The caption as the tab shows it, without the mnemonic's "&"; left as
    // it was, the name keeps its mnemonic.
    const QString shown = RemoveAccelerators(FQueries->Items(index)->Name());
    QString name = shown;
    const QString caption = Msg("sRenameTab", "Rename Query");
    const QString prompt = Msg("sEnterNewTabName", "Enter new tab name");
    if (InputQuery(caption, prompt, name) && name != shown)
      RenameCurrentQuery(name);
  });
  add("aSaveHistory", "Save Queries", {}, [this] {
    if (!YesNo(Msg("sSaveQueries", "Do you wish to save queries for the next session?")))
      return;
    // The text of the current tab lives in the editor until it is copied, so this has to come
    // before the store. SaveHistory gets true because the user asked for it here, whether or not
    // the option keeps queries.
    SaveCurrentQuery(false);
    SaveHistory(true);
    UpdateModifiedState();
  });
  add("aRestoreHistory", "Restore Saved Queries", {}, [this] {
    if (!YesNo(
            Msg("sLoadSavedQueries", "Do you wish to load queries saved on the previous session?")))
      return;
    LoadHistory(true);
    UpdateModifiedState();
  });
  add("aAddToFavorites", "Add to Favorite Queries", {}, [this] {
    if (QAction *save = FfrmEdit->Action(QStringLiteral("sqlSaveAsFavorite")))
      save->trigger();
  });
  add("aSaveChangesToFavorite", "Save Changes to Favorite Query", {},
      [this] { SaveChangesToFavorite(); });
  // The code-page dialogs of the editor frame: the file, its character set
  // and, when saving, whether Unicode gets a byte-order mark.
  add("aLoadFile", "Load from File...", QKeySequence(Qt::CTRL | Qt::Key_L),
      [this] { LoadQueryFromFile(FFileNames.value(CurrentTab()), true); });
  add("aSaveFile", "Save to File", QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
    // value() gives an empty name for an index beyond the list, so a tab that never had a file
    // counts as one without a name and goes on to Save to File as.
    const QString current = FFileNames.value(CurrentTab());
    if (!current.isEmpty()) {
      SaveQueryToFile(current);
      return;
    }
    Action(QStringLiteral("aSaveAs"))->trigger();
  });
  add("aSaveAs", "Save to File as...", {}, [this] {
    // A tab with a file proposes that file again; one without proposes a name made from its
    // caption. InFileFolder then puts a folder before a bare name.
    QString proposed = FFileNames.value(CurrentTab());
    if (proposed.isEmpty())
      proposed = FileNameFromTabCaption(FtcHistory->tabText(CurrentTab()).trimmed());
    SaveQueryToFile(InFileFolder(proposed), true);
  });
  add("aSaveAllToFile", "Save All...", {}, [this] {
    TCodePageSaveDlg *dlg = FfrmEdit->dlgSave();
    dlg->selectFile(InFileFolder(QStringLiteral("queries.sql")));
    dlg->SetCharsetList(ScriptCharsetNames());
    if (!dlg->Execute())
      return;
    SaveAllQueriesToFile(dlg->FileName(), FindEncodingByDisplayName(dlg->CharsetName()),
                         !dlg->DontAddBOM());
  });
  add("aFindText", "Find Text", {}, [this] {
    // The command serves two pages: on Logs it searches the log, elsewhere the editor.
    // UpdateEditorActions enables it on those two pages only.
    TBaseEditFrame *frame = FPages->currentWidget() == FtsLogs ? FfrmLog : FfrmEdit;
    if (QAction *search = frame->Action(QStringLiteral("sqlSearch")))
      search->trigger();
  });
  add("aClearLogs", "Clear Logs", {}, [this] { ClearLogs(); });
  // The result's export and import are the data frame's own commands.
  add("aExportData", "Export Data", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
      [this] { RunDataFrameCommand(QStringLiteral("aExportData")); });
  add("aExportAsInsert", "Export as SQL Script...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I),
      [this] { RunDataFrameCommand(QStringLiteral("aExportAsInsert")); });
  add("aImportData", "Import Data", {},
      [this] { RunDataFrameCommand(QStringLiteral("aImportData")); });
  // Ctrl+I is the editor's Incremental Search too, and the result's own
  // Import Data in the grid: where the focus is in neither, it is this one.
  KeyByPreview(Action(QStringLiteral("aImportData")));
  add("aVisualBuilder", "Run Query Builder", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B),
      [this] { RunQueryBuilder(); });
  FbbResultsOnSameTab = add("bbResultsOnSameTab", "Show Results on Edit Tab",
                            QKeySequence(Qt::CTRL | Qt::Key_D), nullptr);
  FbbResultsOnSameTab->setCheckable(true);
  // Ctrl+D switches the results' place in this window; Restore Default Size
  // of the window base keeps its commands without the key.
  aDefaultSize()->setShortcuts({});
  FbbResultsOnSameTab->setChecked(EditorOptions()->QueryResultsOnSameTab());
  connect(FbbResultsOnSameTab, &QAction::triggered, this,
          [this](bool on) { SetResultsOnSameTab(on); });
  FbbSwitch = add("bbSwitch", "Switch to Results Tab", {}, nullptr);
  FbbSwitch->setCheckable(true);
  FbbSwitch->setChecked(true);
  connect(FbbSwitch, &QAction::toggled, this, [this](bool on) { FSwitchToResults = on; });
  FbbExplainOnExec = add("bbExplainOnExec", "Explain Query on Execution", {}, nullptr);
  FbbExplainOnExec->setCheckable(true);
  FbbExplainOnExec->setChecked(EditorOptions()->ExplainQuery());
  connect(FbbExplainOnExec, &QAction::toggled, this,
          [this](bool on) { EditorOptions()->SetExplainQuery(on); });
  for (QAction *a :
       {Action(QStringLiteral("aRunQuery")), Action(QStringLiteral("aResetExecPoint"))})
    smmEdit()->addAction(a);
  aCompile()->setVisible(false);

  // The frame's own load, save and favorite items give way to the window's;
  // Execute and Reset Execution Point lead the editor's menu, Clear Logs the
  // log's.
  QMenu *edit = FfrmEdit->PopupMenu();
  // Just the menu entries go. The actions live on in the frame, and Add to Favorite Queries still
  // triggers sqlSaveAsFavorite.
  for (const char *name : {"sqlLoadFromFile", "sqlSaveToFile", "sqlSaveAsFavorite"})
    if (QAction *a = FfrmEdit->Action(QLatin1String(name)))
      edit->removeAction(a);
  // Puts the commands and a separator before the old entries. The separator goes in first so that
  // the list can be inserted in front of it. For an empty menu the first entry is null, and Qt
  // then appends.
  auto lead = [](QMenu *menu, const QList<QAction *> &list) {
    QAction *first = menu->actions().value(0);
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(first, separator);
    menu->insertActions(separator, list);
  };
  lead(edit, {Action(QStringLiteral("aRunQuery")), Action(QStringLiteral("aResetExecPoint"))});
  lead(FfrmLog->PopupMenu(), {Action(QStringLiteral("aClearLogs"))});

  TBarManager *bm = BarManager();
  bmBar1()->SetCaption(QStringLiteral("SQL Editor"));
  bool group = true;
  TBarButton *execute = nullptr;
  // The toolbar from left to right; a bar sign starts a new group at the next button. A name with
  // no action behind it is skipped while the group flag stays set, so the button after it still
  // begins the group.
  static const char *const buttons[] = {"aRunQuery",
                                        "aExplainQuery",
                                        "aCancel",
                                        "|",
                                        "aCommit",
                                        "aRollback",
                                        "|",
                                        "aNewQuery",
                                        "aDeleteQuery",
                                        "aRenameQuery",
                                        "|",
                                        "aLoadFile",
                                        "aSaveFile",
                                        "aSaveAllToFile",
                                        "|",
                                        "aExportData",
                                        "aExportAsInsert",
                                        "aImportData",
                                        "|",
                                        "aVisualBuilder",
                                        "|",
                                        "bbResultsOnSameTab"};
  for (const char *name : buttons) {
    if (*name == '|') {
      group = true;
      continue;
    }
    QAction *a = Action(QString::fromLatin1(name));
    if (!a)
      continue;
    TBarButton *b = bm->CreateActionButton(a);
    // The first letter of the command's name is replaced: aRunQuery gives the button bbRunQuery,
    // and the navigation bar makes nbiRunQuery in the same way. Code that looks for a button by
    // name depends on this rule.
    b->setObjectName(QStringLiteral("bb") + QLatin1String(name + 1));
    bmBar1()->ItemLinks()->Add(b, group);
    group = false;
    if (a == Action(QStringLiteral("aRunQuery")))
      execute = b;
  }
  // Execute drops down the run menu: the other ways to run and the run's
  // two switches.
  FpmRun = new TBarPopupMenu(bm);
  FpmRun->setObjectName(QStringLiteral("pmRun"));
  for (const char *name : {"aRunSelected", "aRunUnderCursor", "bbSwitch", "bbExplainOnExec"})
    FpmRun->ItemLinks()->Add(bm->CreateActionButton(Action(QLatin1String(name))));
  if (execute) {
    execute->SetButtonStyle(TBarButton::bsDropDown);
    execute->SetDropDownMenu(FpmRun);
  }
}

void TfmBaseSQLEditor::BuildNavBar() {
  auto item = [this](TNavBarGroup *g, const char *name) {
    QAction *a = Action(QString::fromLatin1(name));
    if (!a)
      return static_cast<TNavBarItem *>(nullptr);
    // A command in two groups shares one item: aFindText is linked into both Edit and Logs. Its
    // caption and visibility are therefore set once, through FNavItems, and hold in both places.
    TNavBarItem *i = FNavItems.value(QString::fromLatin1(name));
    if (!i) {
      i = NavBar()->CreateItem(NavItemCaption(a->text()),
                               QStringLiteral("nbi") + QLatin1String(name + 1));
      i->SetAction(a);
      FNavItems.insert(QString::fromLatin1(name), i);
    }
    g->CreateLink(i);
    return i;
  };
  for (const char *name : {"aRunQuery", "aExplainQuery", "aRunSelected", "aRunUnderCursor",
                           "aVisualBuilder", "aCancel"})
    item(ngGeneral(), name);
  FnbiResultsOnEditTab = item(ngGeneral(), "bbResultsOnSameTab");
  TNavBarGroup *queries =
      NavBar()->AddGroup(QStringLiteral("Queries"), QStringLiteral("ngQueries"));
  for (const char *name :
       {"aNewQuery", "aDeleteQuery", "aClearHistory", "aRenameQuery", "aSaveHistory",
        "aRestoreHistory", "aAddToFavorites", "aSaveChangesToFavorite", "aLoadFile", "aSaveFile",
        "aSaveAs", "aSaveAllToFile"})
    item(queries, name);
  FngEdit = NavBar()->AddGroup(QStringLiteral("Edit"), QStringLiteral("ngEdit"));
  item(FngEdit, "aFindText");
  FngDataManagement =
      NavBar()->AddGroup(QStringLiteral("Data Management"), QStringLiteral("ngDataManagement"));
  for (const char *name : {"aCommit", "aRollback", "aExportData", "aExportAsInsert", "aImportData"})
    item(FngDataManagement, name);
  FngLogs = NavBar()->AddGroup(QStringLiteral("Logs"), QStringLiteral("ngLogs"));
  item(FngLogs, "aClearLogs");
  item(FngLogs, "aFindText");
}

// Adds a command to the toolbar and to the Data Management group of a window that is already
// built: BuildNavBar must have run, as it makes that group. The item also goes into
// FAddedDataItems, and ObjectActionsUpdate shows it only while its action is visible and enabled.
void TfmBaseSQLEditor::AddDataManagementCommand(QAction *action) {
  TBarButton *b = BarManager()->CreateActionButton(action);
  b->setObjectName(QStringLiteral("bb") + action->objectName().mid(1));
  bmBar1()->ItemLinks()->Add(b, false);
  TNavBarItem *i =
      NavBar()->CreateItem(action->text(), QStringLiteral("nbi") + action->objectName().mid(1));
  i->SetAction(action);
  FNavItems.insert(action->objectName(), i);
  FAddedDataItems << i;
  FngDataManagement->CreateLink(i);
}

// ---------------------------------------------------------------------------
// Questions

int TfmBaseSQLEditor::Question(const QString &text, const QStringList &buttons) {
  // A handler set in OnQuestion answers instead of the dialog. Either way the result is the
  // position of the chosen button in the list passed in; when no button of the list was pressed,
  // indexOf gives -1, which the callers treat as a refusal.
  if (OnQuestion)
    return OnQuestion(text, buttons);
  QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::NoButton, this);
  QList<QAbstractButton *> added;
  for (const QString &b : buttons)
    added << box.addButton(b, QMessageBox::ActionRole);
  box.exec();
  return int(added.indexOf(box.clickedButton()));
}

// The same question with a check box. The box starts with the state passed in and its final state
// is written back whichever button is pressed, so a caller that cares about Cancel has to look at
// the answer too.
int TfmBaseSQLEditor::Question(const QString &text, const QStringList &buttons,
                               const QString &check, bool &checked) {
  if (OnCheckQuestion)
    return OnCheckQuestion(text, buttons, check, checked);
  QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::NoButton, this);
  QList<QAbstractButton *> added;
  for (const QString &b : buttons)
    added << box.addButton(b, QMessageBox::ActionRole);
  auto *box2 = new QCheckBox(check, &box);
  box2->setChecked(checked);
  box.setCheckBox(box2);
  box.exec();
  checked = box2->isChecked();
  return int(added.indexOf(box.clickedButton()));
}

// Puts the folder for files before a bare name: "queries.sql" with the folder "D:/Scripts" becomes
// "D:/Scripts/queries.sql". An absolute path, or a name when no folder is known, stays as it is.
QString TfmBaseSQLEditor::InFileFolder(const QString &proposed) const {
  const QString folder = StatusFileFolder();
  return QFileInfo(proposed).isAbsolute() || folder.isEmpty()
             ? proposed
             : folder + QLatin1Char('/') + proposed;
}

// The value goes in as the proposal and is replaced only if the user confirms; after Cancel it
// still holds the proposal and the result is false.
bool TfmBaseSQLEditor::InputQuery(const QString &caption, const QString &prompt, QString &value) {
  if (OnInputQuery)
    return OnInputQuery(caption, prompt, value);
  bool ok = false;
  const QString answer =
      QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
  if (ok)
    value = answer;
  return ok;
}

bool TfmBaseSQLEditor::YesNo(const QString &text) {
  return Question(text, {kYes, kNo}) == 0;
}

void TfmBaseSQLEditor::Information(const QString &text) {
  if (OnInformation)
    OnInformation(text);
  else
    QMessageBox::information(this, windowTitle(), text);
}

// Errors go through the same OnInformation handler as plain notices, so whoever sets that handler
// receives both kinds; the two methods differ only in the icon of the box.
void TfmBaseSQLEditor::ShowErrorBox(const QString &text) {
  if (OnInformation)
    OnInformation(text);
  else
    QMessageBox::critical(this, windowTitle(), text);
}

// ---------------------------------------------------------------------------
// Caption, modified state, options

QString TfmBaseSQLEditor::MainCaption() const {
  // Gives the title of the active window when that is not the one holding this editor, and an
  // empty text otherwise. FormatCaption uses nothing but its length.
  QWidget *main = QApplication::activeWindow();
  return main && main != window() ? main->windowTitle() : QString();
}

void TfmBaseSQLEditor::FormatCaption() {
  // Until BuildWindow has made the tab strip there is no current tab whose file could be named.
  if (!FtcHistory)
    return;
  const QString alias = ManagerDatabase() ? ManagerDatabase()->Alias() : QString();
  setWindowTitle(FormatSQLEditorCaption(alias, FFileNames.value(CurrentTab()), IsMdiChild(),
                                        int(MainCaption().size())));
  TfmBaseDBDependTool::FormatCaption();
}

// Only favorite queries count as modified; ordinary ones are kept through the query store. For the
// tab in front the frame's flag is asked, because its edits are still in the editor and reach the
// query when the tab is left.
bool TfmBaseSQLEditor::GetIsModified() const {
  if (!FQueries)
    return false;
  const int current = CurrentTab();
  for (int i = 0; i < FQueries->Count(); ++i) {
    TEditorQuery *q = FQueries->Items(i);
    if (!q->IsFavorite())
      continue;
    if (i == current ? FfrmEdit->Modified() : q->Modified())
      return true;
  }
  return false;
}

void TfmBaseSQLEditor::RefreshOptions() {
  TfmBaseDBDependTool::RefreshOptions();
  if (FDataFm)
    FDataFm->RefreshOptions();
  FbbExplainOnExec->setChecked(EditorOptions()->ExplainQuery());
  const bool keep = EditorOptions()->SQLEditorKeepContents();
  // While the queries are kept by themselves, saving and restoring them by hand is not offered.
  Action(QStringLiteral("aSaveHistory"))->setVisible(!keep);
  Action(QStringLiteral("aRestoreHistory"))->setVisible(!keep);
  if (FbbResultsOnSameTab->isChecked() != EditorOptions()->QueryResultsOnSameTab())
    SetResultsOnSameTab(EditorOptions()->QueryResultsOnSameTab());
  // A batch pauses only with this option on. When it is switched off, a point left by an earlier
  // pause is dropped, so that the next run begins at the top instead of in the middle.
  if (!EditorOptions()->ShowEachResult())
    ResetExecutionPoint();
}

QString TfmBaseSQLEditor::RunHintText() const {
  return Action(QStringLiteral("aRunQuery"))->toolTip();
}

// Changes just the hints and captions of Execute and Explain. Whether a run continues a paused
// batch is decided by ExecutionPointShown, so the two have to be kept in step by whoever sets or
// clears the point.
void TfmBaseSQLEditor::SetBatchMode(bool batch) {
  for (const auto &[name, hint] :
       {std::pair{"aRunQuery", RunHint(batch)}, std::pair{"aExplainQuery", ExplainHint(batch)}}) {
    QAction *a = Action(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    if (TNavBarItem *item = FNavItems.value(QString::fromLatin1(name)))
      item->SetCaption(NavItemCaption(hint));
  }
}

// ---------------------------------------------------------------------------
// Pages, results and messages

void TfmBaseSQLEditor::PageChanged() {
  // The bar is shared by the frames, so what the last page wrote is removed before the page now in
  // front writes its own. Panel 0 is left alone. A note in panel 6 is lost here as well, which is
  // why DoEndRun puts the transaction's note back.
  for (int i = 1; i < FstEditor->PanelCount(); ++i)
    FstEditor->SetPanelText(i, QString());
  QWidget *page = FPages->currentWidget();
  // The key of Delete Current Query (the shortcut table's or the window's
  // own) deletes a query only where the queries are: it is taken away on
  // the other pages and given back on the Edit page.
  QAction *deleteQuery = Action(QStringLiteral("aDeleteQuery"));
  if (page == FtsEdit) {
    // The key is given back only if the command still has none; a key assigned to it in the
    // meantime is not overwritten.
    if (FDeleteQueryShortCutTaken && deleteQuery->shortcut().isEmpty())
      deleteQuery->setShortcut(FDeleteQueryShortCut);
    FDeleteQueryShortCutTaken = false;
  } else if (!deleteQuery->shortcut().isEmpty()) {
    FDeleteQueryShortCut = deleteQuery->shortcut();
    deleteQuery->setShortcut(QKeySequence());
    FDeleteQueryShortCutTaken = true;
  }
  UpdateActions();
  if (page == FtsEdit) {
    FfrmEdit->UpdateStatusBarText();
    smmEdit()->setFocus();
  } else if (page == FtsLogs) {
    FfrmLog->UpdateStatusBarText();
    FfrmLog->smmEdit()->setFocus();
  } else if (page == FtsResults && FDataFm) {
    FDataFm->UpdateStatusBarText();
    FDataFm->setFocus();
  }
}

// Makes the data frame once and does nothing if it exists. It goes where the option wants the
// results; a later change of place is the work of PlaceResults. The frame may still be missing
// afterwards, which is why the run and update methods test FDataFm.
void TfmBaseSQLEditor::InitDataFrame() {
  if (FDataFm)
    return;
  QWidget *parent = EditorOptions()->QueryResultsOnSameTab() ? FpaResults : FtsResults;
  EnsureDataFrame(FDataFm, this, parent, ManagerDatabase());
  if (!FDataFm)
    return;
  FDataFm->SetStatus(FstEditor);
  // The window has commands of these names which trigger the frame's. The frame gives up its keys
  // so that one key does not stand on two live commands.
  FDataFm->YieldShortCuts({QStringLiteral("aExportData"), QStringLiteral("aExportAsInsert"),
                           QStringLiteral("aImportData")});
}

void TfmBaseSQLEditor::PlaceResults() {
  if (!FDataFm)
    return;
  const bool same = FbbResultsOnSameTab->isChecked();
  QWidget *parent = same ? FpaResults : FtsResults;
  if (FDataFm->parentWidget() == parent)
    return;
  // Visibility and focus are read before the panel is hidden, since hiding it and moving the frame
  // to another parent changes both.
  const bool visible = ResultsPanelVisible();
  const bool gridFocused = FDataFm->isAncestorOf(QApplication::focusWidget());
  HideResultsPanel();
  FDataFm->setParent(parent);
  parent->layout()->addWidget(FDataFm);
  // Qt hides a widget when it gets a new parent, so the frame has to be shown again. Whether it
  // can be seen then depends on the panel or page around it.
  FDataFm->show();
  if (visible)
    ShowResultsPanel();
  if (gridFocused) {
    if (same) {
      smmEdit()->setFocus();
    } else {
      FPages->setCurrentWidget(FtsResults);
      FDataFm->setFocus();
    }
  }
}

// The option is written first because a data frame made later reads it, and the action is checked
// before PlaceResults, which takes the place from it. setChecked does not send triggered, so this
// does not call itself. The item's caption names the other place, the one a click would lead to.
void TfmBaseSQLEditor::SetResultsOnSameTab(bool on) {
  EditorOptions()->SetQueryResultsOnSameTab(on);
  FbbResultsOnSameTab->setChecked(on);
  if (FnbiResultsOnEditTab)
    FnbiResultsOnEditTab->SetCaption(on ? Msg("sResultsOnSeparateTab", "Results on separate tab")
                                        : Msg("sResultsOnEditTab", "Results on Edit tab"));
  PlaceResults();
}

// isVisibleTo asks whether the panel would be visible if the Edit page were. isVisible would
// answer no whenever another page is in front, and the panel would be taken for hidden.
bool TfmBaseSQLEditor::ResultsPanelVisible() const {
  return FPages->isTabVisible(FPages->indexOf(FtsResults)) || FpaResults->isVisibleTo(FtsEdit);
}

void TfmBaseSQLEditor::ShowResultsPanel() {
  if (!FDataFm || ResultsPanelVisible())
    return;
  if (FDataFm->parentWidget() == FpaResults) {
    // The panel is shown before its height is set, because ApplyResultsHeight returns at once for
    // a hidden panel.
    FpaResults->show();
    ApplyResultsHeight();
  } else {
    FPages->setTabVisible(FPages->indexOf(FtsResults), true);
  }
}

void TfmBaseSQLEditor::HideResultsPanel() {
  // The Edit page is brought to the front first. Otherwise hiding the current tab would leave the
  // choice of the next page to Qt.
  if (FPages->currentWidget() == FtsResults)
    FPages->setCurrentWidget(FtsEdit);
  FPages->setTabVisible(FPages->indexOf(FtsResults), false);
  FpaResults->hide();
}

// Divides the Edit page by the remembered proportion. With a height of 600, a handle of 5 and 200
// worked out for the results, the editor gets 395. It is called again at each resize, so the
// proportion holds and not the number of pixels.
void TfmBaseSQLEditor::ApplyResultsHeight() {
  if (!FpaResults->isVisibleTo(FtsEdit))
    return;
  const int total = FspResults->height();
  const int results = ResultsPanelHeight(FResHeightKoef, total, FspResults->handleWidth());
  FspResults->setSizes({total - results - FspResults->handleWidth(), results});
}

void TfmBaseSQLEditor::resizeEvent(QResizeEvent *event) {
  TfmBaseDBDependTool::resizeEvent(event);
  ApplyResultsHeight();
}

bool TfmBaseSQLEditor::MessageAreaOpen() const {
  return FpaMessage->isVisibleTo(this);
}

bool TfmBaseSQLEditor::PlanVisible() const {
  return FpcMessage->isTabVisible(1);
}

void TfmBaseSQLEditor::AddMessageText(const QString &text) {
  if (text.trimmed().isEmpty())
    return;
  // Read before anything is appended, since the append changes the text and the handler of that
  // change already opens the area.
  const bool wasOpen = MessageAreaOpen();
  QString tail = text;
  // Cuts line breaks at the end together with the blanks after them: "Done", a break, two blanks
  // and another break leave "Done". Breaks inside the text stay.
  static const QRegularExpression trailing(QStringLiteral("[\\r\\n][\\r\\n \\t]*$"));
  tail.remove(trailing);
  // Keeps one empty line between messages. If the last line has text, an empty paragraph is added
  // first; "a" followed by "b" then reads as "a", an empty line and "b".
  const QString current = FmmMessage->toPlainText();
  if (!current.isEmpty() && !current.section(QLatin1Char('\n'), -1).trimmed().isEmpty())
    FmmMessage->appendPlainText(QString());
  FmmMessage->appendPlainText(tail);
  FpaMessage->show();
  // The area took its height from the editor as it opened, which may have covered the caret's
  // line, so that line is scrolled back into view.
  if (!wasOpen)
    smmEdit()->ensureLineVisible(smmEdit()->CaretY());
  FmmMessage->moveCursor(QTextCursor::End);
  FmmMessage->verticalScrollBar()->setValue(FmmMessage->verticalScrollBar()->maximum());
}

void TfmBaseSQLEditor::ClearMessages(bool closeSplitter) {
  FmmMessage->clear();
  if (closeSplitter && !PlanVisible())
    FpaMessage->hide();
}

void TfmBaseSQLEditor::ShowPlan() {
  FpcMessage->setTabVisible(1, true);
  FpcMessage->setCurrentIndex(1);
  FpcMessage->tabBar()->setVisible(FpcMessage->isTabVisible(0));
  FpaMessage->show();
}

// The message page is made visible before it is chosen, as a hidden tab cannot be the current one.
// The area itself closes only when there are no messages to read either.
void TfmBaseSQLEditor::HidePlan() {
  FpcMessage->setTabVisible(1, false);
  FpcMessage->setTabVisible(0, true);
  FpcMessage->setCurrentIndex(0);
  FpcMessage->tabBar()->hide();
  if (FmmMessage->document()->isEmpty())
    FpaMessage->hide();
}

void TfmBaseSQLEditor::ShowErrorIcon() {
  FErrorImg->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  FErrorImg->show();
}

// The icon goes in either case. With clearMarks the mark in the text goes too, and so does the one
// waiting for another tab in FErrorTab; otherwise entering that tab later would show an error of a
// run already replaced.
void TfmBaseSQLEditor::ClearErrors(bool clearMarks) {
  FErrorImg->hide();
  if (clearMarks) {
    smmEdit()->ClearErrors();
    FErrorTab.clear();
  }
}

QString TfmBaseSQLEditor::GetPlanStorageKey() const {
  return QStringLiteral("\\SQLEditor\\SQLPlan");
}

// ---------------------------------------------------------------------------
// Layout

void TfmBaseSQLEditor::LoadLayout() {
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(QLatin1Char('\\') + GetSettingsKey()))
    return;
  // Each value is read with its own guard, so one of the wrong type costs its own setting and not
  // the ones after it.
  auto read = [&](const char *name, int fallback) {
    try {
      if (reg.ValueExists(QString::fromLatin1(name)))
        return reg.ReadInteger(QString::fromLatin1(name));
    } catch (const Exception &) {
      // An unreadable value keeps its default.
    }
    return fallback;
  };
  FResHeightKoef = read("ResHeightKoef", 400);
  // The stored height is limited to half of the window, so that a height from a larger window does
  // not squeeze the editor: 500 stored and a window of 640 give 320.
  FMessageHeight = std::min(read("MessageHeight", 120), std::max(1, height() / 2));
  // The Plan page is never shown: it takes the size of the pages.
  const QSize page = FPages->size();
  // One stored number holds both the size and whether the part was closed; StoreLayout packs the
  // two again with EncodeStoredSplitter.
  const TStoredSplitter panel = DecodeStoredSplitter(read("DiagramPanelWidth", 200), page.width());
  FDiagramPanelWidth = panel.Size;
  FDiagramPanelClosed = panel.Closed;
  const TStoredSplitter tree = DecodeStoredSplitter(read("DiagramTreeHeight", 200), page.height());
  FDiagramTreeHeight = tree.Size;
  FDiagramTreeClosed = tree.Closed;
  FspMessage->setSizes({std::max(1, FspMessage->height() - FMessageHeight), FMessageHeight});
}

void TfmBaseSQLEditor::StoreLayout() {
  TRegistry reg;
  if (!reg.OpenKey(QLatin1Char('\\') + GetSettingsKey(), true))
    return;
  // A hidden area, or one dragged almost shut, does not replace the remembered height. Otherwise
  // the next window would open its messages in a strip too low to read.
  if (FpaMessage->isVisible() && FpaMessage->height() > 10)
    FMessageHeight = FpaMessage->height();
  reg.WriteInteger(QStringLiteral("ResHeightKoef"), FResHeightKoef);
  reg.WriteInteger(QStringLiteral("MessageHeight"), FMessageHeight);
  reg.WriteInteger(QStringLiteral("DiagramPanelWidth"),
                   EncodeStoredSplitter(FDiagramPanelClosed, FDiagramPanelWidth));
  reg.WriteInteger(QStringLiteral("DiagramTreeHeight"),
                   EncodeStoredSplitter(FDiagramTreeClosed, FDiagramTreeHeight));
}

// Runs after the base has loaded its own settings. A failure in the registry is swallowed, and the
// values not yet read keep their defaults, so the window opens in any case.
void TfmBaseSQLEditor::DoLoadSettings() {
  TfmBaseDBDependTool::DoLoadSettings();
  try {
    LoadLayout();
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(QLatin1Char('\\') + GetSettingsKey()) &&
        reg.ValueExists(QStringLiteral("LastDir")))
      FLastDir = reg.ReadString(QStringLiteral("LastDir"));
  } catch (const Exception &) {
    // The defaults stay.
  }
}

void TfmBaseSQLEditor::DoSaveSettings() {
  TfmBaseDBDependTool::DoSaveSettings();
  try {
    StoreLayout();
    TRegistry reg;
    if (reg.OpenKey(QLatin1Char('\\') + GetSettingsKey(), true))
      reg.WriteString(QStringLiteral("LastDir"), FLastDir);
  } catch (const Exception &) {
    // A lost layout is no reason to keep the window open.
  }
}

// ---------------------------------------------------------------------------
// Keys, drops, actions

bool TfmBaseSQLEditor::QueryTabKey(const QKeyEvent *event) {
  // The other modifiers are masked out before the comparison, so Shift held as well does not
  // matter. Both Ctrl and Alt have to be down.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (mods != (Qt::ControlModifier | Qt::AltModifier))
    return false;
  switch (event->key()) {
  case Qt::Key_Right:
    SelectQueryTab(tdNext);
    return true;
  case Qt::Key_Left:
    SelectQueryTab(tdPrevious);
    return true;
  case Qt::Key_PageUp:
    SelectQueryTab(tdFirst);
    return true;
  case Qt::Key_PageDown:
    SelectQueryTab(tdLast);
    return true;
  default:
    return false;
  }
}

// Serves the keys when the focus is outside the editor control; inside it eventFilter sees them
// first.
void TfmBaseSQLEditor::keyPressEvent(QKeyEvent *event) {
  if (!QueryTabKey(event))
    TfmBaseDBDependTool::keyPressEvent(event);
}

// The query-tab keys are the window's before the editor's: the editor would
// take Ctrl+Alt+Left and Right for scrolling.
bool TfmBaseSQLEditor::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<TSQLUniMemo *>(watched) &&
      QueryTabKey(static_cast<QKeyEvent *>(event)))
    return true;
  return TfmBaseDBDependTool::eventFilter(watched, event);
}

void TfmBaseSQLEditor::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TfmBaseSQLEditor::dropEvent(QDropEvent *event) {
  QStringList files;
  for (const QUrl &url : event->mimeData()->urls())
    if (url.isLocalFile())
      files << url.toLocalFile();
  DropFiles(files);
  event->acceptProposedAction();
}

// Takes exactly one file, which replaces the text of the current tab. With several, or none that
// is local, nothing is loaded and the result is false.
bool TfmBaseSQLEditor::DropFiles(const QStringList &files) {
  if (files.size() != 1)
    return false;
  return LoadQueryFromFile(files.first());
}

// The frame's actions are brought up to date first, since their enabled state may be older than
// the data. A command the frame doesn't have, or has disabled, is passed over without a word.
void TfmBaseSQLEditor::RunDataFrameCommand(const QString &name) {
  if (!FDataFm)
    return;
  FDataFm->UpdateActions();
  QAction *own = FDataFm->FrameAction(name);
  if (own && own->isEnabled())
    own->trigger();
}

void TfmBaseSQLEditor::RunQueryBuilder() {
  auto *builder =
      qobject_cast<TfmBaseSQLBuilder *>(OpenToolWindow(2, true, ManagerDatabase(), false, true));
  if (!builder || !builder->QueryBuilderFrame())
    return;
  // A text the builder cannot read waits on its SQL page, with the reason.
  TQueryBuilderFrame *frame = builder->QueryBuilderFrame();
  // The whole text of the editor goes over, not the selection. The builder's copy is separate from
  // then on; nothing here brings its changes back.
  frame->SetText(smmEdit()->Text());
  if (!frame->LastParseError().isEmpty())
    ShowErrorMessage(frame->LastParseError());
}

// A frame counts as busy from the start of a statement until the work after its opening is done. A
// run or a transaction command begun in between would meet a frame that still uses its session.
bool TfmBaseSQLEditor::DataFrameBusy() const {
  return FDataFm && (FDataFm->Executing() || FDataFm->IsAfterOpen());
}

void TfmBaseSQLEditor::UpdateEditorActions() {
  // The same two conditions as in AskEndTransaction: a transaction must be open and the frame must
  // report it as TransactSafe. Otherwise there is nothing to commit or roll back.
  const bool tran = FDataFm && FDataFm->InTransaction() && FDataFm->TransactSafe();
  Action(QStringLiteral("aCommit"))->setEnabled(tran);
  Action(QStringLiteral("aRollback"))->setEnabled(tran);
  QWidget *page = FPages->currentWidget();
  Action(QStringLiteral("aFindText"))->setEnabled(page == FtsEdit || page == FtsLogs);
  Action(QStringLiteral("aRunSelected"))->setEnabled(FDataFm && smmEdit()->HasSelection());
  // The statement at the caret comes from the background parse, so the command waits until there
  // is a parse that was not ended by a newer edit.
  Action(QStringLiteral("aRunUnderCursor"))
      ->setEnabled(FParserThread && !FParserThread->Terminated());
  // The result's commands follow the data frame's own, while it is idle.
  const bool idle = FDataFm && FDataFm->Active() && !FDataFm->Executing() &&
                    !FDataFm->Canceling() && !FDataFm->IsAfterOpen();
  const TDataFrameWizards &wizards = DataFrameWizards();
  // The window's command copies the state of the frame's command of the same name. While the frame
  // is not idle its command is not asked at all and counts as disabled. The second argument says
  // whether the wizard behind it has been set, and the third names that wizard.
  const auto follow = [&](const char *name, bool bound, const char *entry) {
    QAction *own = idle ? FDataFm->FrameAction(QLatin1String(name)) : nullptr;
    EnableEntryCommand(Action(QLatin1String(name)), own && own->isEnabled(), bound,
                       QLatin1String(entry));
  };
  follow("aExportData", bool(wizards.ShowDataExportWizard), "ShowDataExportWizard");
  follow("aExportAsInsert", bool(wizards.ShowExportSQLScriptWizard), "ShowExportSQLScriptWizard");
  follow("aImportData", bool(wizards.ShowDataImportWizard), "ShowDataImportWizard");
  EnableEntryCommand(Action(QStringLiteral("aVisualBuilder")), ManagerDatabase() != nullptr,
                     GetToolFormClass(2) != nullptr, QStringLiteral("OpenToolWindow(2)"));
  Action(QStringLiteral("aAddToFavorites"))
      ->setEnabled(ManagerDatabase() && dmGlobal() && dmGlobal()->Hooks().CreateFavorite);
  Action(QStringLiteral("aSaveChangesToFavorite"))
      ->setEnabled(CurrentTab() >= 0 && CurrentTab() < FQueries->Count() &&
                   FQueries->Items(CurrentTab())->IsFavorite());
}

void TfmBaseSQLEditor::ObjectActionsUpdate() {
  TfmBaseDBDependTool::ObjectActionsUpdate();
  UpdateEditorActions();
  // These items are offered only while they can run.
  for (const char *name :
       {"aCommit", "aRollback", "aRunQuery", "aRunSelected", "aRunUnderCursor", "aFindText",
        "aCancel", "aSaveChangesToFavorite", "aExportData", "aExportAsInsert", "aImportData"})
    if (TNavBarItem *item = FNavItems.value(QString::fromLatin1(name)))
      item->SetVisible(Action(QString::fromLatin1(name))->isEnabled());
  for (TNavBarItem *item : FAddedDataItems)
    item->SetVisible(item->Action() && item->Action()->isVisible() && item->Action()->isEnabled());
  FngEdit->SetVisible(FPages->currentWidget() == FtsEdit);
  FngLogs->SetVisible(FPages->currentWidget() == FtsLogs);
  FngDataManagement->SetVisible(Action(QStringLiteral("aCommit"))->isEnabled() ||
                                Action(QStringLiteral("aExportData"))->isEnabled());
  FbbExplainOnExec->setChecked(EditorOptions()->ExplainQuery());
  // The check is corrected from where the data frame really stands. This is quiet: the handler
  // hangs on triggered, which setChecked does not send, so the frame is not moved by it.
  const bool same = FDataFm && FDataFm->parentWidget() == FpaResults;
  if (FDataFm && FbbResultsOnSameTab->isChecked() != same)
    FbbResultsOnSameTab->setChecked(same);
}

// ---------------------------------------------------------------------------
// Background parse

void TfmBaseSQLEditor::TextChanged() {
  // The marked line may no longer be the failing one once the text changes, so the mark is taken
  // away at the first edit.
  smmEdit()->SetShowErrors(false);
  if (FParserThread)
    FParserThread->Terminate();
  FThreadTimer->stop();
  FThreadTimer->start();
  UpdateActions();
  // Loading a tab's text is a change as well, but not the user's; FChangingTab keeps it from
  // marking the query as modified. The window's state is brought up to date only at the first
  // change, not at each key.
  if (!FChangingTab && !FfrmEdit->Modified()) {
    FfrmEdit->SetModified(true);
    UpdateModifiedState();
  }
}

void TfmBaseSQLEditor::StopParse() {
  BaseSQLEditorF::TParserThread::Stop(FParserThread);
}

// The old thread is stopped before a new one takes its place. The new one is given the text when
// it is made, so typing can go on while it works. Parser and editor get the same setting for
// backslashes, or they would disagree about where a string ends and so about where a statement
// does.
void TfmBaseSQLEditor::StartParse() {
  FThreadTimer->stop();
  StopParse();
  FParserThread = std::make_unique<BaseSQLEditorF::TParserThread>(smmEdit()->text());
  FParserThread->SetDatabase(ManagerDatabase());
  FParserThread->SetNoBackslashEscapes(NoBackslashEscapes());
  smmEdit()->SetNoBackslashEscapes(NoBackslashEscapes());
  FParserThread->start(QThread::LowPriority);
  UpdateActions();
}

// Gives nothing when there is no parse or when an edit has ended it. The result is a shared
// pointer, so a caller may keep the statement even if the thread is replaced meanwhile.
std::shared_ptr<TBaseStatement> TfmBaseSQLEditor::StatementUnderCursor() const {
  if (!FParserThread || FParserThread->Terminated())
    return nullptr;
  return FParserThread->GetStatementByCharPosition(smmEdit()->CaretPos());
}

void TfmBaseSQLEditor::RunUnderCursor() {
  if (!FDataFm || FDataFm->IsAfterOpen() || !FParserThread || FParserThread->Terminated())
    return;
  std::shared_ptr<TBaseStatement> statement = StatementUnderCursor();
  if (!statement) {
    Information(Msg("sCantFindCurrentStatement", "Can't find a statement under cursor."));
    return;
  }
  // Statement positions count from 1 and the editor's from 0: a statement from 1 to 11 is selected
  // from 0 to 10. It is then run as a selection, whatever the option for selected text says.
  smmEdit()->SetSel(int(statement->SourceBeginPos() - 1), int(statement->SourceEndPos() - 1));
  StartRun(true);
}

// ---------------------------------------------------------------------------
// Files

QString TfmBaseSQLEditor::StatusFileFolder() const {
  // The database's own script folder comes before the folder used last; without either the result
  // is empty and names are left as they are.
  QString folder = FLastDir;
  if (ManagerDatabase()) {
    const QString dbFolder = ManagerDatabase()->property("ScriptDir").toString();
    if (!dbFolder.isEmpty())
      folder = dbFolder;
  }
  return folder;
}

void TfmBaseSQLEditor::RememberFolder(const QString &fileName) {
  FLastDir = QFileInfo(fileName).absolutePath();
}

// Enters the file for a tab and grows the list as far as needed. The character set and byte-order
// mark in use are kept for the file, so call this after the load or save that settled them. An
// empty name takes the file from the tab.
void TfmBaseSQLEditor::SetTabFileName(int index, const QString &fileName) {
  while (FFileNames.size() <= index)
    FFileNames << QString();
  FFileNames[index] = fileName;
  if (!fileName.isEmpty())
    FFileCodes.insert(fileName, qMakePair(FfrmEdit->CurrCharset(), FfrmEdit->CurrAddBOM()));
  FormatCaption();
}

bool TfmBaseSQLEditor::LoadQueryFromFile(const QString &fileName, bool showDialog) {
  // Only the name the dialog starts from is trimmed: a file named without
  // the dialog (a dropped one) is that file, even when its name ends with a
  // blank, and not its namesake without it.
  QString name = showDialog ? fileName.trimmed() : fileName;
  if (!FfrmEdit->LoadFromFile(name, showDialog, StatusFileFolder()))
    return false;
  // LoadFromFile returns while its loader may still be reading. The wait is needed because the tab
  // may take the file's name only when the whole text has arrived.
  FfrmEdit->WaitForLoader();
  if (!FfrmEdit->LastLoadDone()) {
    // The tab keeps its text and its own file: a later save must not
    // write that text over the file that was not opened. The frame has no
    // progress bar here, so its loader shows no error by itself.
    if (!FfrmEdit->LoadError().isEmpty())
      ShowErrorBox(FfrmEdit->LoadError());
    return false;
  }
  RememberFolder(name);
  SetTabFileName(CurrentTab(), name);
  return true;
}

// The name is a copy which the dialog may replace, and the chosen one is used from there on.
// Folder, tab and modified state change only after a successful save, so a refused one leaves the
// tab with its former file.
bool TfmBaseSQLEditor::SaveQueryToFile(const QString &fileName, bool showDialog) {
  QString name = fileName;
  if (!FfrmEdit->SaveToFile(name, showDialog, StatusFileFolder()))
    return false;
  RememberFolder(name);
  SetTabFileName(CurrentTab(), name);
  UpdateModifiedState();
  return true;
}

bool TfmBaseSQLEditor::SaveAllQueriesToFile(const QString &fileName, TCharsetType charset,
                                            bool bom) {
  // The text in the editor is newer than that of its query, so it is copied before the queries are
  // gathered.
  SaveCurrentQuery(false);
  QList<QPair<QString, QString>> tabs;
  for (int i = 0; i < FQueries->Count() && i < FtcHistory->count(); ++i)
    tabs << qMakePair(FtcHistory->tabText(i).trimmed(), FQueries->Items(i)->SQL());
  TBaseServer *server = GetServerKind();
  const QString text =
      SaveAllQueriesText(server ? server->GetProductName() : QStringLiteral("Tessaly"), tabs);
  // Written as the editor writes a script: in the code page chosen, Unicode
  // as UTF-16 with the little end first, packed for a ".zsql" name; a
  // character the code page has no byte for refuses the save, and the old
  // file stays until the new one is whole.
  return FfrmEdit->WriteTextToFile(fileName, text, charset, bom);
}

// ---------------------------------------------------------------------------
// Query tabs

int TfmBaseSQLEditor::CurrentTab() const {
  return FtcHistory ? FtcHistory->currentIndex() : -1;
}

// A tab narrower than 35 pixels gets four blanks on each side to make it easier to hit. Captions
// are therefore trimmed before they are compared with names. A caption that already begins with
// four blanks is not padded again.
void TfmBaseSQLEditor::PadTabCaption(int index) {
  QString caption = FtcHistory->tabText(index);
  if (FtcHistory->tabRect(index).width() < 35 && !caption.startsWith(QStringLiteral("    ")))
    FtcHistory->setTabText(index, QStringLiteral("    ") + caption + QStringLiteral("    "));
}

// Only the current tab takes its text from the editor; for another index the editor holds a
// different query's text. Writing to the store also needs the option that keeps contents and a
// database, and a failure there is left to the store at closing.
void TfmBaseSQLEditor::SaveCurrentQuery(bool store, int tabIndex) {
  const int index = tabIndex < 0 ? CurrentTab() : tabIndex;
  if (index < 0 || index >= FQueries->Count() || index >= FtcHistory->count())
    return;
  TEditorQuery *q = FQueries->Items(index);
  if (index == CurrentTab())
    q->SetSQL(smmEdit()->text());
  if (store && EditorOptions()->SQLEditorKeepContents() && ManagerDatabase()) {
    try {
      q->Store(FQueries->StoreKey());
    } catch (const Exception &) {
      // The full store at closing takes it.
    }
  }
}

// Copies everything the shared editor knows about a tab into its query. A negative index stands
// for the current tab; the strip's handler passes the old one because the strip has moved on. The
// text is set before SaveCurrentQuery, which may write the query to the store at once.
void TfmBaseSQLEditor::LeaveTab(int tabIndex) {
  const int index = tabIndex < 0 ? CurrentTab() : tabIndex;
  if (!FQueries || index < 0 || index >= FQueries->Count())
    return;
  TEditorQuery *q = FQueries->Items(index);
  TSQLUniMemo *memo = smmEdit();
  q->SetSQL(memo->text());
  SaveCurrentQuery(true, index);
  q->SetTopLine(memo->FirstVisibleLine());
  q->SetSelStart(memo->SelStart());
  q->SetSelEnd(memo->SelEnd());
  q->SetCurrentDebugLine(memo->CurrentDebugLine());
  q->SetBookmarks(memo->BookmarkPositions());
  q->SetMarkers(memo->MarkerPositions());
  QList<int> breakpoints;
  if (TBreakpoints *list = memo->Breakpoints())
    for (int i = 0; i < list->Count(); ++i)
      breakpoints << list->GetItem(i)->Line() * 4 + int(list->GetItem(i)->Style());
  q->SetBreakpoints(breakpoints);
  if (const QString charset = FfrmEdit->dlgOpen()->CharsetName(); !charset.isEmpty())
    q->SetCharsetString(charset);
  // The editor's document goes with the query: its undo history comes back
  // with the tab.
  q->SetUndoList(std::make_shared<TQueryDocument>(memo->document(), q->SQL()));
}

// Loads the current tab's query into the shared editor. The editor must have been left before, if
// its text still matters, since this overwrites it. FShownTab is set here, so that the next change
// of tab knows whose text the editor holds.
void TfmBaseSQLEditor::EnterTab() {
  const int index = CurrentTab();
  if (!FQueries || index < 0 || index >= FQueries->Count())
    return;
  FShownTab = index;
  TEditorQuery *q = FQueries->Items(index);
  TSQLUniMemo *memo = smmEdit();
  FChangingTab = true;
  memo->ClearErrors();
  memo->ClearBreakpoints();
  // The document kept with the query, unless its text was changed from
  // outside meanwhile (a favorite, another copy's store).
  const auto *kept = dynamic_cast<const TQueryDocument *>(q->UndoList().get());
  if (kept && kept->Text == q->SQL()) {
    memo->SwapDocument(&kept->Doc);
  } else {
    memo->SwapDocument(nullptr);
    memo->SetText(q->SQL());
    // Filling the fresh document is itself a step that could be undone, and the first Undo would
    // take the query's text away.
    memo->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  }
  for (int b : q->Breakpoints())
    memo->AddBreakpoint(b / 4, TBreakpointStyle(b % 4));
  // An error found while another tab was in front is marked now. It is shown once and then
  // forgotten here; the tab is recognized by its caption.
  if (!FErrorTab.isEmpty() && FtcHistory->tabText(index) == FErrorTab) {
    memo->SetErrorLine(FErrorTabLine);
    FErrorTab.clear();
  }
  FChangingTab = false;
  FfrmEdit->SetModified(q->Modified() && q->IsFavorite());
  FormatCaption();
  smmEdit()->SetCurrentDebugLine(ExecutionPointShown() ? FDebugPos : -1);
  // Execute continues the paused batch only in its own tab.
  SetBatchMode(ExecutionPointShown());
  // Negative values mean that the query was never left with a position, as with a new one, so it
  // starts at the top.
  if (q->TopLine() < 0 || q->SelStart() < 0 || q->SelEnd() < 0) {
    smmEdit()->SetSel(0, 0);
    smmEdit()->SetFirstVisibleLine(0);
  } else {
    // The selection comes before the first visible line, since setting it may scroll to the caret
    // and undo the scroll position.
    smmEdit()->SetSel(q->SelStart(), q->SelEnd());
    smmEdit()->SetFirstVisibleLine(q->TopLine());
    memo->SetBookmarkPositions(q->Bookmarks());
    memo->SetMarkerPositions(q->Markers());
  }
  FfrmEdit->dlgOpen()->SetCharsetName(q->CharsetString());
  const auto code = FFileCodes.constFind(FFileNames.value(index));
  if (code != FFileCodes.constEnd()) {
    FfrmEdit->SetCurrCharset(code->first);
    FfrmEdit->SetCurrAddBOM(code->second);
  }
  if (isVisible())
    smmEdit()->setFocus();
}

// Rebuilds the strip from the queries. Signals are blocked and the flag is set so that adding and
// removing tabs enters none of them; the first tab is then entered once at the end. A caller that
// wants another tab chooses it afterwards, as SaveHistory does.
void TfmBaseSQLEditor::FillQueryTabs() {
  FChangingTab = true;
  const QSignalBlocker block(FtcHistory);
  while (FtcHistory->count())
    FtcHistory->removeTab(0);
  for (int i = 0; i < FQueries->Count(); ++i) {
    FtcHistory->addTab(FQueries->Items(i)->Name());
    RefreshTab(i);
  }
  FtcHistory->setCurrentIndex(FQueries->Count() ? 0 : -1);
  FChangingTab = false;
  EnterTab();
}

// Replaces the open queries by the stored ones. The links to files belong to the former tabs and
// are dropped. If nothing was stored a fresh query is added, so the strip does not end up empty.
void TfmBaseSQLEditor::LoadHistory(bool warningIfSavedEmpty) {
  FQueries->Restore();
  FFileNames.clear();
  if (FQueries->Count() == 0) {
    if (warningIfSavedEmpty)
      Information(Fmt("sNoSavedQueries",
                      "There are no queries saved on the previous session for '%s' database.",
                      ManagerDatabase() ? ManagerDatabase()->Alias() : QString()));
    FQueries->Add();
  }
  FillQueryTabs();
}

bool TfmBaseSQLEditor::SaveHistory(bool dontCheckOption) {
  if (!ManagerDatabase())
    return true;
  // A changed favorite is offered for saving even when the queries are not
  // kept: its favorite is where the text lives.
  CheckFavoriteQueries();
  if (!dontCheckOption && !EditorOptions()->SQLEditorKeepContents())
    return true;
  // Counted before the store, which may merge in queries of other copies, to see afterwards
  // whether the strip has to be rebuilt.
  const int before = FQueries->Count();
  QString errors;
  try {
    errors = FQueries->Store();
  } catch (const Exception &e) {
    ShowErrorBox(e.Message());
    return false;
  }
  if (FQueries->StoreCancelled())
    return false;
  if (!errors.isEmpty())
    ShowErrorBox(errors);
  // The merge may have brought queries of the other copies.
  if (FQueries->Count() != before || FQueries->Count() != FtcHistory->count()) {
    // FillQueryTabs ends on the first tab, so the one shown before is chosen again, limited to the
    // last there is: position 5 with three tabs becomes 2.
    const int current = CurrentTab();
    FillQueryTabs();
    FtcHistory->setCurrentIndex(std::min(current, FtcHistory->count() - 1));
  } else {
    for (int i = 0; i < FQueries->Count(); ++i)
      if (FtcHistory->tabText(i).trimmed() != FQueries->Items(i)->Name())
        RefreshTab(i);
  }
  return errors.isEmpty();
}

void TfmBaseSQLEditor::NewQuery(const QString &text, const QString &name, int imageIndex) {
  // The shown tab is left before the new one is added, while the editor and the current index
  // still belong together.
  LeaveTab();
  TEditorQuery *q = nullptr;
  // Used for a text opened under a name: if a tab with this name and image is open already,
  // nothing is added and the shown tab stays.
  if (!name.isEmpty()) {
    for (int i = 0; i < FtcHistory->count(); ++i)
      if (FtcHistory->tabText(i).trimmed() == name &&
          FQueries->Items(i)->ImageIndex() == imageIndex)
        return;
    q = FQueries->Add(text, name);
  } else {
    q = FQueries->Add(text);
  }
  q->SetImageIndex(-1);
  FChangingTab = true;
  const int index = FtcHistory->addTab(q->Name());
  FtcHistory->setCurrentIndex(index);
  FChangingTab = false;
  PadTabCaption(index);
  EnterTab();
  FPages->setCurrentWidget(FtsEdit);
}

// The ends do not wrap round: Next on the last tab and Previous on the first change nothing, and
// the editor is then not left or entered at all.
void TfmBaseSQLEditor::SelectQueryTab(TTabDirection direction) {
  const int current = CurrentTab();
  int target = current;
  switch (direction) {
  case tdNext:
    target = std::min(current + 1, FtcHistory->count() - 1);
    break;
  case tdPrevious:
    target = std::max(current - 1, 0);
    break;
  case tdFirst:
    target = 0;
    break;
  case tdLast:
    target = FtcHistory->count() - 1;
    break;
  }
  if (target == current)
    return;
  LeaveTab();
  FChangingTab = true;
  FtcHistory->setCurrentIndex(target);
  FChangingTab = false;
  EnterTab();
}

void TfmBaseSQLEditor::DeleteQuery(int index) {
  if (index < 0 || index >= FQueries->Count())
    return;
  const int current = CurrentTab();
  // When another tab goes (a deleted favorite's), the shown one keeps what
  // was typed into it and stays shown.
  if (index != current)
    LeaveTab();
  try {
    if (FQueries->Items(index)->IsFavorite()) {
      // A favorite is offered for saving before it goes, with the text now in the editor if it is
      // the shown tab, because the favorite is where its text lives.
      SaveCurrentQuery(false, index);
      CheckFavoriteQuery(index);
    }
    // The stored copy goes before the one in memory. If the store refuses with an exception, query
    // and tab are still there and stay.
    if (EditorOptions()->SQLEditorKeepContents() && ManagerDatabase())
      FQueries->DeleteQueryFromRegistry(ManagerDatabase(), index);
    const QString caption = FtcHistory->tabText(index);
    FQueries->Delete(index);
    // What a run left for the tab goes with it: a new tab may get its name.
    if (caption == FDebugTab)
      ClearExecutionPoint();
    if (caption == FErrorTab)
      FErrorTab.clear();
    FChangingTab = true;
    // The last tab is not removed but given a fresh query, so there is always a tab to type into.
    // The editor is emptied under the flag, which keeps that from counting as an edit.
    if (FtcHistory->count() == 1) {
      smmEdit()->ClearErrors();
      smmEdit()->SetCurrentDebugLine(-1);
      smmEdit()->SetText(QString());
      TEditorQuery *q = FQueries->Add();
      FtcHistory->setTabText(0, q->Name());
    } else {
      FtcHistory->removeTab(index);
    }
    if (index < FFileNames.size())
      FFileNames.removeAt(index);
    // After the current tab goes, its left neighbour is shown; after another one goes, the shown
    // tab stays and only its index may shift. With tab 2 shown, deleting 2 leads to 1, deleting 0
    // leads to 1 (the same tab, moved), and deleting 3 leaves 2. Deleting a shown tab 0 gives -1,
    // which the clamp makes 0.
    const int next = index == current ? index - 1 : current > index ? current - 1 : current;
    FtcHistory->setCurrentIndex(std::clamp(next, 0, FtcHistory->count() - 1));
    FChangingTab = false;
    EnterTab();
    UpdateModifiedState();
  } catch (const Exception &) {
    // A store locked by another copy leaves the query where it was.
    FChangingTab = false;
  }
}

void TfmBaseSQLEditor::DeleteAllQueries() {
  if (Question(Msg("sAreYouSureClearHistory", "Are you sure to clear all queries?"),
               {kYes, Msg("sCancel", "Cancel")}) != 0)
    return;
  // Goes from the last tab to the first, so that the indexes still to come are not shifted by a
  // deletion. At index 0 one tab is left, and DeleteQuery gives it a fresh query.
  for (int i = FtcHistory->count() - 1; i >= 0; --i)
    DeleteQuery(i);
  if (EditorOptions()->SQLEditorKeepContents() && ManagerDatabase()) {
    CheckFavoriteQueries();
    try {
      FQueries->Store();
    } catch (const Exception &) {
      // Stored at closing.
    }
  }
}

void TfmBaseSQLEditor::RenameCurrentQuery(const QString &name) {
  const int index = CurrentTab();
  if (index < 0 || index >= FQueries->Count() || name == FQueries->Items(index)->Name())
    return;
  // A favorite is not stored under a blank name: its tab keeps the one it has.
  if (FQueries->Items(index)->IsFavorite() && name.trimmed().isEmpty())
    return;
  // The same name on another tab is allowed, but the user is asked. The tab itself is not counted
  // as its own double.
  const int existing = FQueries->FindByName(name, true);
  if (existing >= 0 && existing != index &&
      !YesNo(Fmt("sQueryWithNameExists",
                 "A query with name '%s' already exists. Use this name nevertheless?",
                 RemoveAccelerators(name))))
    return;
  TEditorQuery *q = FQueries->Items(index);
  q->SetName(name);
  // A favorite's tab renames its favorite, which may make the name unique.
  if (q->IsFavorite()) {
    TBaseServer *kind = GetServerKind();
    if (IExplorerTreeNode *node =
            TFavoriteObserver::Instance().Change(q, ManagerDatabase(), this)) {
      if (kind && kind->Favorite())
        kind->Favorite()->QueryRenamed(node);
      KeepRegistryFavorite(node);
    }
  }
  // The caption is renewed after the favorite was renamed, as the query may have come out of that
  // with a different name than the one typed.
  RefreshTab(index);
  FfrmEdit->SetModified(true);
}

// moveTab sends tabMoved, and the handler connected in BuildWindow moves the query and the file
// name. Moving them here too would move them twice.
void TfmBaseSQLEditor::MoveQueryTab(int from, int to) {
  SaveCurrentQuery(false);
  FtcHistory->moveTab(from, to);
}

// Called when a query could not be written to the store. Its tab is brought to the front first,
// because Save to File as works on the current tab. That action returns no result, so whether the
// text found a place is read from the tab's file name.
void TfmBaseSQLEditor::StoreQueryFailed(int index, bool &stored) {
  FChangingTab = true;
  FtcHistory->setCurrentIndex(index);
  FChangingTab = false;
  EnterTab();
  stored = false;
  if (YesNo(Fmt("sAskSaveQueryToFile", "Can't save the query from tab '%s'!\r\nSave it to file?",
                RemoveAccelerators(FtcHistory->tabText(index)).trimmed()))) {
    Action(QStringLiteral("aSaveAs"))->trigger();
    stored = !FFileNames.value(index).isEmpty();
  }
}

bool TfmBaseSQLEditor::AskCommonRepository() {
  // Asked only when the option for one common store was switched on after this window opened and
  // there is no such store yet; otherwise closing goes on.
  if (FSameQueriesForAllDb || !EditorOptions()->SameQueriesForAllDb() ||
      TEditorQueries::CommonStoreExists())
    return true;
  const int answer = Question(Msg("sSaveCurrentQueriesForAllDb",
                                  "Copy current queries to query repository for all databases?"),
                              {kYes, kNo, Msg("sCancel", "Cancel")});
  if (answer == 0) {
    CheckFavoriteQueries();
    TEditorQueries common(ManagerDatabase(), true);
    common.Assign(*FQueries);
    common.Store(true, true);
  } else if (answer == 1) {
    // No still makes the common store, just without these queries. Cancel is the one answer that
    // keeps the window open.
    TEditorQueries::CreateCommonStore();
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Database change and closing

void TfmBaseSQLEditor::SetManagerDatabase(TManagerDatabase *database) {
  // The steps that can refuse come first: edits in the data, the open transaction, the store of
  // the queries and the connection. Only after them are the old data frame and its results given
  // up. A step moved below that point could fail with half of the window already changed.
  if (database == ManagerDatabase() || FClosingDown)
    return;
  if (FDataFm) {
    try {
      if (!FDataFm->PostAllIfEditing(false))
        return;
    } catch (const EDatabaseError &e) {
      // An error in posting is shown and the change goes on, while one in ending the transaction,
      // below, stops it.
      ShowErrorBox(e.Message());
    }
  }
  try {
    if (!AskEndTransaction(false))
      return;
  } catch (const EDatabaseError &e) {
    ShowErrorBox(e.Message());
    return;
  }
  if (ManagerDatabase()) {
    SaveCurrentQuery(false);
    // A store refused (locked, or cancelled in the rename question) keeps the
    // window on its database, so that the edits are not dropped.
    if (!FSameQueriesForAllDb && !SaveHistory(false))
      return;
  }
  // The database chosen is connected (the user asked first) before the
  // window lets go of its own: a refused, failed or cancelled connect leaves
  // the window on its database with its data frame and queries.
  if (database && !CheckDatabase(database))
    Abort();
  // The common store keeps no favorites: they belong to one database.
  if (ManagerDatabase() && FSameQueriesForAllDb)
    DeleteFavoriteQueries();
  // The frame was made for the old database, so it is freed before the window takes the new one;
  // InitDataFrame makes another. Without a database there is none, and the run commands then do
  // nothing.
  if (FDataFm)
    FreeDataFrame(FDataFm);
  HideResultsPanel();
  FPages->setCurrentWidget(FtsEdit);
  TfmBaseDBDependTool::SetManagerDatabase(database);
  FfrmEdit->SetDatabase(database);
  if (database)
    InitDataFrame();
  HidePlan();
  ClearErrors(true);
  ClearMessages(true);
  // A batch paused on the other database's session ends with it.
  ClearExecutionPoint();
  FQueries->SetDatabase(database);
  if (database)
    LoadHistory(false);
  FfrmLog->SetText(QString());
  if (database && database->property("SQLLog").toBool()) {
    const QString logFile = database->property("SQLLogFile").toString();
    if (!logFile.isEmpty() && QFileInfo::exists(logFile)) {
      QString name = logFile;
      try {
        FfrmLog->LoadFromFile(name, false, QString());
        FfrmLog->WaitForLoader();
      } catch (const Exception &) {
        // The log file is only shown.
      }
    }
  }
  FormatCaption();
}

// There is nothing to compile here. The marks and the plan of the last run are cleared, and the
// answer is success.
bool TfmBaseSQLEditor::Compile() {
  HidePlan();
  ClearErrors(true);
  return true;
}

bool TfmBaseSQLEditor::CloseQuery() {
  // Closing settles the same things as a change of database, but an error leads to a question
  // here: the user may discard the changes instead of being held in the window by a server that
  // doesn't answer.
  if (!CloseWithoutQuestions() && FDataFm) {
    try {
      if (!FDataFm->PostAllIfEditing(false))
        return false;
    } catch (const EDatabaseError &e) {
      if (Question(e.Message() + QStringLiteral("\r\n") +
                       Msg("sDiscardChangesS", "Discard changes?"),
                   {kYes, kNo}) != 0)
        return false;
      // The edits the user gave up are cancelled at once, so that ending the transaction does not
      // try to post them again.
      FDataFm->CancelAllIfEditing();
    }
  }
  try {
    if (!AskEndTransaction(true))
      return false;
  } catch (const EDatabaseError &e) {
    if (Question(e.Message() + QStringLiteral("\r\n") + Msg("sDiscardChangesS", "Discard changes?"),
                 {kYes, kNo}) != 0)
      return false;
  }
  if (ManagerDatabase()) {
    SaveCurrentQuery(false);
    // Queries that could not be stored keep the window open, unless it is being closed without
    // questions, when nobody could answer.
    if (!SaveHistory(false) && !CloseWithoutQuestions())
      return false;
  }
  if (!CloseWithoutQuestions() && !AskCommonRepository())
    return false;
  return TfmBaseDBDependTool::CloseQuery();
}

void TfmBaseSQLEditor::closeEvent(QCloseEvent *event) {
  TfmBaseDBDependTool::closeEvent(event);
  // The base may have refused the close, and the window must then go on with its data frame.
  if (!event->isAccepted())
    return;
  // From here on OpenEditors passes this window over and SetManagerDatabase does nothing, although
  // the object may live a little longer.
  FClosingDown = true;
  // A frame that is still in the work after an opening is not freed under its own feet; the
  // destructor does it later.
  if (FDataFm && !FDataFm->IsAfterOpen())
    FreeDataFrame(FDataFm);
}

// ---------------------------------------------------------------------------
// Running

bool TfmBaseSQLEditor::UsesTransactions() const {
  return ManagerDatabase() && ManagerDatabase()->property("UseTransactions").toBool();
}

void TfmBaseSQLEditor::StartRun(bool runSelection) {
  if (!FDataFm || DataFrameBusy())
    return;
  FfrmEdit->CloseCompletion(); // a run key closes the list it was pressed in
  // A paused batch goes on in the transaction it began, so nothing is asked. Any other run first
  // settles what the last one left open, and Cancel in that question means no run.
  if (!ExecutionPointShown()) {
    try {
      if (!AskEndTransaction(false))
        return;
    } catch (const EDatabaseError &e) {
      ShowErrorBox(e.Message());
      return;
    }
  }
  FHadError = false;
  RunStatements(runSelection);
}

void TfmBaseSQLEditor::CalcAbsolutePositions() {
  FCurLineAbs = FCurLine;
  FCurStatementBeginPosAbs = FCurStatementBeginPos;
  FCurStatementEndPosAbs = FCurStatementEndPos;
  if (FIsRunSel) {
    FCurStatementBeginPosAbs += FSelStart - 1;
    if (FCurStatementEndPosAbs > 0)
      FCurStatementEndPosAbs += FSelStart - 1;
    FCurLineAbs += FFirstLine - 1;
  }
}

void TfmBaseSQLEditor::RunStatements(bool runSelection) {
  if (DataFrameBusy() || !FParser)
    return;
  // The tab is remembered by its caption, because the user may change tabs while the statements
  // run. Errors and the pause are put on this tab and not on the one shown by then.
  FExecTab = FtcHistory->tabText(CurrentTab());
  // Fixed for the whole run: it decides whether the loop below or ExecutionFinished goes on to the
  // next statement, and the two must not both do it.
  FAsyncExecWhenRun = FDataFm->IsAsyncExec();
  FHadError = false;
  if (FAsyncExecWhenRun)
    HideResultsPanel();
  FAlreadyHasExplained = false;
  FIsExecuting = true;
  FRunResults = FNamedLevels = 0;
  FNamedStatement = -1;
  SaveCurrentQuery(true);
  const QString text = runSelection ? smmEdit()->SelText() : smmEdit()->text();
  ClearMessages(false);
  if (!FTransactionNote.isEmpty()) { // the transaction this run ended
    AddMessageText(FTransactionNote);
    FTransactionNote.clear();
  }
  FSelStart = smmEdit()->SelStart() + 1;
  FIsRunSel = runSelection;
  FFirstLine = runSelection ? smmEdit()->LineOfPos(smmEdit()->SelStart()) + 1 : 1;
  FParser->SetNoBackslashEscapes(NoBackslashEscapes());
  FParser->ParseSqlStr(text);
  ClearErrors(true);
  HidePlan();
  // These stand for the whole text until the first statement is reached, so an error before that
  // still has a place.
  FCurLine = 1;
  FCurStatementBeginPos = 1;
  FCurStatementEndPos = -1;
  CalcAbsolutePositions();
  int start = 0;
  if (ExecutionPointShown()) {
    start = FParser->StatementCount();
    for (int i = 0; i < FParser->StatementCount(); ++i)
      if (FFirstLine + FParser->GetStatement(i)->SourceLine() - 2 > FDebugPos) {
        start = i;
        break;
      }
    if (start == FParser->StatementCount())
      start = 0;
  }
  BeginRun();
  try {
    // In a synchronous run this loop goes through the script. In an asynchronous one it ends after
    // the first statement that was started, because ExecuteStatement sets stop.
    for (int i = start; i < FParser->StatementCount(); ++i) {
      if (!BeginStatement(i))
        continue;
      bool stop = false;
      ExecuteStatement(i, runSelection, stop);
      if (stop)
        break;
    }
  } catch (const EDatabaseError &e) {
    FHadError = true;
    HideResultsPanel();
    ReportExecutionError(&e, e.Message(), true, QString(), FCurLineAbs, FCurStatementEndPosAbs,
                         FCurStatementBeginPosAbs);
  } catch (...) {
    // Other exceptions are not reported here but passed on; the flag has to be cleared first, or
    // the window would look as if it were still running.
    FIsExecuting = false;
    throw;
  }
  FIsExecuting = false;
  EndRun(FHadError);
}

// Prepares a statement and says whether it is to be run. Empty ones are skipped at once. For a
// nonexecutable one the position is still moved on, but nothing is sent. The log entry is begun
// here with the time of the start, and its outcome is added when the statement ends.
bool TfmBaseSQLEditor::BeginStatement(int index) {
  FLogStr.clear();
  std::shared_ptr<TBaseStatement> s = FParser->GetStatement(index);
  if (!s || s->GetEmpty())
    return false;
  FCurLine = s->SourceLine();
  FCurStatementBeginPos = s->SourceBeginPos();
  FCurStatementEndPos = s->SourceEndPos();
  CalcAbsolutePositions();
  if (s->IsNonexecutable())
    return false;
  FLogStr = SQLLogStatementEntry(QDateTime::currentDateTime(), s->Sql());
  return true;
}

// Skips the same statements as BeginStatement, so that a batch does not pause when nothing but
// comments or the like is left after it.
bool TfmBaseSQLEditor::HasNonEmptyStatementAfter(int index) const {
  for (int i = index + 1; i < FParser->StatementCount(); ++i) {
    std::shared_ptr<TBaseStatement> s = FParser->GetStatement(i);
    if (s && !s->GetEmpty() && !s->IsNonexecutable())
      return true;
  }
  return false;
}

void TfmBaseSQLEditor::ExecuteStatement(int index, bool runSelection, bool &stop) {
  (void)runSelection;
  // The callbacks get no statement passed to them; they read this index to know which one opened
  // or finished.
  FCurStatementIdx = index;
  std::shared_ptr<TBaseStatement> s = FParser->GetStatement(index);
  QString sql = s->GetSqlStatement();
  // the server ends a line comment at a line feed only
  if (HasLoneCarriageReturn(sql))
    sql = ScriptLineEnds(sql, u"\n", !s->NoBackslashEscapes());
  FDataFm->SetSQL(sql);
  FDataFm->SetSQLExtraData(s->SqlExtraData());
  FDataFm->SetTableName(QString());
  if (!FDataFm->CheckParams())
    return;
  QString errorText;
  bool cancelled = false;
  auto finished = [this](bool cancelled, const QString &message, const QString &) {
    ExecutionFinished(cancelled, message);
  };
  auto progress = [this](double elapsed) { ExecutionProgress(elapsed); };
  if (s->HasResult()) {
    // A run explains one statement at most, the first that gives rows; the flag is set by
    // ExplainStatement and cleared at the start of a run.
    if (EditorOptions()->ExplainQuery() && !FAlreadyHasExplained)
      ExplainStatement(s->Sql());
    try {
      FDataFm->ExecuteExt([this](QObject *) { ResultOpened(); }, finished, progress, this);
      // The loop ends here in two cases: an asynchronous statement is under way and its callback
      // will go on, or each result is to be looked at and more statements follow, so the batch
      // pauses.
      stop = FAsyncExecWhenRun ||
             (EditorOptions()->ShowEachResult() && HasNonEmptyStatementAfter(index));
    } catch (const EAbort &) {
      // the user cancelled the wait for the server
      HideResultsPanel();
      cancelled = stop = true;
    } catch (const EDatabaseError &e) {
      HideResultsPanel();
      // A CALL that selects nothing has run: the script goes on.
      if (e.Message() != NoResultSetError()) {
        // An error without a message is turned into a blank, because a text that is not empty is
        // what tells a failure from success below.
        errorText = e.Message().isEmpty() ? QStringLiteral(" ") : e.Message();
        stop = true;
      }
    }
  } else {
    if (ResultsPanelVisible())
      HideResultsPanel();
    // It would wait on the server for the data pages still streaming a
    // table's rows, which come on this thread: they stop reading first.
    if (WaitsForTableReaders(s->IntStatementType(), s->Sql()))
      RunBeforeOwnDDLHook();
    try {
      FDataFm->ExecQueryExt(finished, progress, this);
      stop = FAsyncExecWhenRun;
    } catch (const EAbort &) {
      cancelled = stop = true;
    } catch (const EDatabaseError &e) {
      errorText = e.Message().isEmpty() ? QStringLiteral(" ") : e.Message();
      stop = true;
    }
  }
  // A synchronous statement is finished from here. An asynchronous one is finished here only if it
  // was cancelled or failed while it was being started; otherwise its own callback does it.
  if (cancelled)
    ExecutionFinished(true, QString());
  else if (!FAsyncExecWhenRun || !errorText.isEmpty())
    ExecutionFinished(false, errorText);
  // ExecutionFinished can find an error of its own, as from a procedure that failed after some of
  // its results, and the script must stop there too.
  if (FHadError)
    stop = true;
}

// Captions the grid levels that came since the last call. FNamedLevels counts those already done
// and FRunResults the statements that gave rows. If the first statement gives two sets, they are
// numbered 1 and 2 within result 1; a level added by the next statement is set 1 of result 2. A
// second call with nothing new returns at once.
void TfmBaseSQLEditor::NameRunResults() {
  TDataGrid *grid = FDataFm->dgData();
  std::shared_ptr<TBaseStatement> s = FParser ? FParser->GetStatement(FCurStatementIdx) : nullptr;
  if (!grid || !s || grid->LevelCount() <= FNamedLevels)
    return;
  if (FNamedStatement != FCurStatementIdx) {
    FNamedStatement = FCurStatementIdx;
    ++FRunResults;
  }
  for (int i = FNamedLevels, set = 1; i < grid->LevelCount(); ++i, ++set)
    grid->Levels(i)->SetCaption(RunResultCaption(FRunResults, set, s->Sql()));
  FNamedLevels = grid->LevelCount();
}

void TfmBaseSQLEditor::ShowLastResult() {
  NameRunResults();
  // A batch keeps each result set on a level of its own: the newest is shown.
  if (TDataGrid *grid = FDataFm->dgData(); grid && grid->LevelCount() > 1)
    grid->SetActiveLevel(grid->Levels(grid->LevelCount() - 1));
}

// Called when a statement's rows are open, which may be before it has finished. If not each result
// is to be shown, one that has another result after it stays in the background.
void TfmBaseSQLEditor::ResultOpened() {
  std::shared_ptr<TBaseStatement> s = FParser->GetStatement(FCurStatementIdx);
  if (!s || !s->HasResult())
    return;
  if (!EditorOptions()->ShowEachResult() && FParser->HasResultAfter(FCurStatementIdx))
    return;
  if (!FDataFm->Active())
    return;
  ShowLastResult();
  ShowResultsPanel();
  if (FSwitchToResults && FDataFm->parentWidget() == FtsResults)
    FPages->setCurrentWidget(FtsResults);
}

void TfmBaseSQLEditor::ExecutionFinished(bool cancelled, const QString &errorText) {
  // A statement that may give rows (a CALL) and gave none has run all the
  // same: its affected rows are reported and the script goes on.
  FHadError = !errorText.isEmpty() && errorText.trimmed() != NoResultSetError();
  // The point of the last pause is used up as soon as a statement ends; if the batch pauses again,
  // a new one is set further down.
  ClearExecutionPoint();
  if (cancelled || FHadError) {
    ReportFailure(errorText.trimmed());
    // The loop of an asynchronous run ended long ago, so the end of the run has to be handled
    // here. A synchronous run comes to it through EndRun.
    if (FAsyncExecWhenRun)
      DoEndRun(true);
    return;
  }
  if (FDataFm->Active()) {
    ShowLastResult();
    ShowResultsPanel();
    if (FSwitchToResults && FDataFm->parentWidget() == FtsResults)
      FPages->setCurrentWidget(FtsResults);
  } else {
    HideResultsPanel();
  }
  bool warning = false;
  const QString message = FDataFm->GetExecResultMsg(warning);
  if (FDataFm->HasExtError()) {
    // A procedure that failed after the result sets it gave: they stay
    // shown, and the run stops at the failed CALL as at any other error.
    FHadError = true;
    ReportExecutionError(nullptr, message, true, QString(), FCurLineAbs, FCurStatementEndPosAbs,
                         FCurStatementBeginPosAbs);
    if (FAsyncExecWhenRun)
      DoEndRun(true);
    return;
  }
  bool paused = false;
  if (FDataFm->Active()) {
    if (FDataFm->IsResultSet() && EditorOptions()->ShowEachResult() &&
        HasNonEmptyStatementAfter(FCurStatementIdx)) {
      // The pause is tied to the tab the run started in. If another tab is in front, the hints
      // stay as they are until that tab is entered.
      SetExecutionPoint(FCurLineAbs, FExecTab);
      SetBatchMode(ExecutionPointShown());
      paused = true;
    }
  }
  if (warning)
    ShowErrorIcon();
  ReportStatementResult(message);
  if (std::shared_ptr<TBaseStatement> s = FParser->GetStatement(FCurStatementIdx))
    FExecutedStatementTypes.insert(s->IntStatementType());
  if (!FAsyncExecWhenRun)
    return;
  // An asynchronous run goes on from here: the next statement that can be run is started, and its
  // callback will bring control back to this method. When none is left, or the batch pauses, the
  // run ends.
  if (!paused)
    for (int i = FCurStatementIdx + 1; i < FParser->StatementCount(); ++i)
      if (BeginStatement(i)) {
        bool stop = false;
        ExecuteStatement(i, FIsRunSel, stop);
        return;
      }
  DoEndRun(false);
}

void TfmBaseSQLEditor::ExecutionProgress(double elapsed) {
  if (FHadError)
    return;
  // The time comes in days, hence the 86400 seconds, and is rounded to a whole second: 0.001 gives
  // 86 and is shown as 00:01:26.
  const int seconds = int(elapsed * 86400.0 + 0.5);
  FstEditor->SetPanelText(5, QStringLiteral("%1:%2:%3")
                                 .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void TfmBaseSQLEditor::EndRun(bool hadError) {
  // An asynchronous run is still going when the starting call comes to this point;
  // ExecutionFinished ends it.
  if (FAsyncExecWhenRun)
    return;
  DoEndRun(hadError);
}

void TfmBaseSQLEditor::DoEndRun(bool hadError) {
  (void)hadError;
  RefreshExplorerAfterRun();
  UpdateActions();
  // The data frame wrote its rows and time into the shared bar while it ran.
  // A run that leaves the Edit page in front without results on it (an
  // error, a statement without rows) gives the bar back to the editor, which
  // kept the focus and so does not ask for it.
  // Refreshing the editor's panels takes its error mark away, as an edit
  // does; the mark of the failed statement stays.
  if (FPages->currentWidget() == FtsEdit && !FpaResults->isVisibleTo(FtsEdit)) {
    const bool errors = smmEdit()->ShowErrors();
    FfrmEdit->SetStatus(FstEditor);
    smmEdit()->SetShowErrors(errors);
  }
  // the pages the run showed cleared the status bar: the note comes back
  if (!FTransactionNoteShown.isEmpty()) {
    FstEditor->SetPanelText(6, FTransactionNoteShown);
    FTransactionNoteShown.clear();
  }
}

void TfmBaseSQLEditor::RefreshExplorerAfterRun() {
  if (EditorOptions()->RefreshDBExplorer() && ManagerDatabase()) {
    // The kinds are gathered in a set, so a script with ten statements for one type of object
    // refreshes that type once. A negative type means there is nothing in the explorer to refresh.
    QSet<int> types;
    for (int kind : FExecutedStatementTypes) {
      const int type = StatementTypeToObjectType(kind);
      if (type >= 0)
        types.insert(type);
    }
    for (int type : types) {
      if (OnRefreshObjects) {
        OnRefreshObjects(ManagerDatabase(), type);
      } else if (ShellHooks().Explorer) {
        if (auto *explorer = qobject_cast<TfmBaseDBExplorer *>(ShellHooks().Explorer()))
          explorer->RefreshObjects(type, ManagerDatabase(), true, true, true, true);
      }
    }
  }
  // Cleared even if the option is off, so that the statements of this run are not counted with the
  // next one.
  FExecutedStatementTypes.clear();
}

// An empty text stands for a run the user cancelled, and the message then says so. Results that
// are still open stay in view; otherwise the panel is closed.
void TfmBaseSQLEditor::ReportFailure(const QString &errorText) {
  FHadError = true;
  if (FDataFm->Active())
    ShowResultsPanel();
  else
    HideResultsPanel();
  QString prefix = FDataFm->InfoMessage();
  if (errorText.isEmpty()) {
    if (!prefix.isEmpty())
      prefix += QStringLiteral("\r\n");
    prefix += Msg("sCanceledByUser", "Query execution was canceled by user request.");
  }
  ReportExecutionError(nullptr, errorText, true, prefix, FCurLineAbs, FCurStatementEndPosAbs,
                       FCurStatementBeginPosAbs);
}

void TfmBaseSQLEditor::ReportExecutionError(const Exception *error, const QString &text,
                                            bool markPosition, const QString &prefix, int line,
                                            qint64 endPos, qint64 beginPos) {
  (void)error;
  (void)endPos;
  (void)beginPos;
  ClearExecutionPoint();
  if (markPosition) {
    // The error is the text's of the tab the run started in, which the user
    // may have left while it ran: that tab shows the mark once entered.
    int runTab = CurrentTab();
    for (int i = 0; i < FtcHistory->count() && i < FQueries->Count(); ++i)
      if (FtcHistory->tabText(i) == FExecTab) {
        runTab = i;
        break;
      }
    const bool shown = runTab == CurrentTab();
    // The server counts the lines of the statement: "... at line N".
    static const QRegularExpression atLine(QStringLiteral("at line (\\d+)"));
    const QRegularExpressionMatch m = atLine.match(text);
    const int errorLine =
        m.hasMatch() ? line - 1 + m.captured(1).toInt() - 1
                     : FirstNonCommentLine(
                           shown ? smmEdit()->text() : FQueries->Items(runTab)->SQL(), line - 1);
    if (shown) {
      smmEdit()->SetErrorLine(errorLine);
    } else {
      // The text in front is another tab's, so the mark waits here until EnterTab opens the right
      // one.
      FErrorTab = FExecTab;
      FErrorTabLine = errorLine;
    }
  }
  HidePlan();
  ShowErrorIcon();
  QString message = prefix;
  if (!text.isEmpty()) {
    if (!prefix.isEmpty())
      message += QStringLiteral("\r\n\r\n");
    message += text;
  }
  FLogStr += SQLLogErrorComment(message);
  // The entry is logged before the running time is added to the message, so the time appears in
  // the message area alone. The false tells AddToLog that this is an error, which goes to the file
  // only if the option asks for it.
  AddToLog(FLogStr, false);
  if (FDataFm && FDataFm->OpenTime() > 299) {
    if (!message.endsWith(QLatin1Char('\n')))
      message += QStringLiteral("\r\n");
    message += QLatin1Char('(') + FDataFm->OpenTimeAsStr() + QLatin1Char(')');
  }
  AddMessageText(message);
}

// The entry begun by BeginStatement gets its result and is logged in one piece.
void TfmBaseSQLEditor::ReportStatementResult(const QString &text) {
  AddMessageText(text);
  FLogStr += SQLLogResultComment(text);
  AddToLog(FLogStr, true);
}

// The Logs page receives each entry. The database's log file receives it only when logging is on
// for that database, and errors need an option of their own as well.
void TfmBaseSQLEditor::AddToLog(const QString &text, bool isResult) {
  TManagerDatabase *db = ManagerDatabase();
  if (db && db->property("SQLLog").toBool() &&
      (isResult || EditorOptions()->LogQueriesWithError())) {
    const QString file = db->property("SQLLogFile").toString();
    if (!file.isEmpty())
      AppendTextToFile(file, text, db->property("SQLLogIsUnicode").toBool());
  }
  TSQLUniMemo *log = FfrmLog->smmEdit();
  log->append(text);
}

QString TfmBaseSQLEditor::LogText() const {
  return FfrmLog->smmEdit()->text();
}

void TfmBaseSQLEditor::ClearLogs() {
  if (!YesNo(Msg("sAreYouSureClearLogs", "Are you sure that you want to clear logs?")))
    return;
  FfrmLog->SetText(QString());
  TManagerDatabase *db = ManagerDatabase();
  if (db && db->property("SQLLog").toBool()) {
    const QString file = db->property("SQLLogFile").toString();
    if (!file.isEmpty()) {
      // A log that may not be written keeps its statements: the user is told,
      // or the file would be taken for emptied.
      QFile f(file);
      // Opening the file with Truncate is what empties it; nothing is written, and it is closed
      // when the object goes out of scope.
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ShowErrorBox(QStringLiteral("Cannot open file \"%1\". %2")
                         .arg(QDir::toNativeSeparators(file), f.errorString()));
    }
  }
}

// The line comes in counted from 1 and is kept counted from 0. The tab is known by its caption,
// and the line is marked right away only if that tab is in front; otherwise EnterTab marks it.
void TfmBaseSQLEditor::SetExecutionPoint(int line, const QString &tab) {
  FDebugPos = line - 1;
  FDebugTab = tab.isEmpty() ? FtcHistory->tabText(CurrentTab()) : tab;
  if (FtcHistory->tabText(CurrentTab()) == FDebugTab)
    smmEdit()->SetCurrentDebugLine(FDebugPos);
}

// A point in another tab does not count, so Execute there runs the text from its beginning. -1
// means that there is no point.
bool TfmBaseSQLEditor::ExecutionPointShown() const {
  return FDebugPos >= 0 && FtcHistory->tabText(CurrentTab()) == FDebugTab;
}

void TfmBaseSQLEditor::ClearExecutionPoint() {
  FDebugPos = -1;
  FDebugTab.clear();
  smmEdit()->SetCurrentDebugLine(-1);
  SetBatchMode(false);
}

void TfmBaseSQLEditor::ResetExecutionPoint() {
  ClearExecutionPoint();
}

// Gives the selection if the option allows it, or else the statement at the caret. The result is
// empty when the caret is on no statement or the text has not been parsed since the last edit.
QString TfmBaseSQLEditor::SelectedOrCurrentText() const {
  if (smmEdit()->HasSelection() && EditorOptions()->ExecuteSelText())
    return smmEdit()->SelText();
  if (std::shared_ptr<TBaseStatement> s = StatementUnderCursor())
    return s->Sql();
  return QString();
}

void TfmBaseSQLEditor::ExplainStatement(const QString &sql) {
  // Set before the plan is fetched, so a plan that cannot be had is not asked for again at each
  // later statement of the run.
  FAlreadyHasExplained = true;
  if (GetQueryPlan(sql))
    ShowPlan();
  else
    HidePlan();
}

void TfmBaseSQLEditor::ExportPlan() {
  if (FtlPlan->topLevelItemCount() == 0)
    return;
  // Without a hook to ask for the file, or when its answer is empty, nothing is exported. The
  // format follows from the name of the file.
  const QString file = PlanExportFileHook() ? PlanExportFileHook()(this) : QString();
  if (file.isEmpty())
    return;
  try {
    ExportPlanToFile(FtlPlan, file, PlanExportFormatOf(file));
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
  }
}

void TfmBaseSQLEditor::ExplainQuery() {
  FGettingPlan = true;
  ClearErrors(true);
  ClearMessages(false);
  const bool selected = smmEdit()->HasSelection() && EditorOptions()->ExecuteSelText();
  const QString text = SelectedOrCurrentText();
  // The notice is for a missing statement only. A selection of nothing but blanks is passed over
  // in silence, since the user did choose something.
  if (!selected && text.isEmpty())
    Information(Msg("sCantFindCurrentStatement", "Can't find a statement under cursor."));
  else if (!text.trimmed().isEmpty())
    ExplainStatement(text);
  FGettingPlan = false;
}

// ---------------------------------------------------------------------------
// The window's transaction

bool TfmBaseSQLEditor::AskEndTransaction(bool closing) {
  // True means that the caller may go on, false that the user chose to cancel. Without an open
  // transaction there is nothing to ask. A commit or rollback that fails raises an exception,
  // which the callers handle each in their own way.
  if (!ManagerDatabase() || !UsesTransactions() || !FDataFm ||
      !(FDataFm->InTransaction() && FDataFm->TransactSafe()))
    return true;
  TBaseAppSettings *settings = GetAppSettings();
  // the status bar takes the question's ending when the next run ends
  FTransactionNoteShown.clear();
  // A transaction that only read has nothing to keep or lose: it ends
  // without a question or a word.
  if (!FDataFm->HasUncommitedChanges() && !FDataFm->CurRecordModified()) {
    try {
      FinishTransaction(true, closing);
    } catch (const EDatabaseError &) {
      // A lost session took nothing of the user's with it: the log tells,
      // and the run goes on in a new one.
    }
    return true;
  }
  // Before a run or a change of database the option may answer; closing with
  // a pending change always asks, the window still on screen.
  if (!closing && settings && settings->Tools()->DisableTransactConfirm()) {
    const bool commit = settings->Tools()->TransactDefaultAction() == AppOptionTypes::tcCommit;
    FinishTransaction(commit, closing);
    // said where the user looks: the messages, the status bar and the log
    FTransactionNote =
        commit ? Msg("sPendingTransactionCommitted", "The pending transaction was committed.")
               : Msg("sPendingTransactionRolledBack", "The pending transaction was rolled back.");
    AddMessageText(FTransactionNote);
    FstEditor->SetPanelText(6, FTransactionNote);
    // The note is kept twice because a run wipes both places: RunStatements adds FTransactionNote
    // again after it clears the messages, and DoEndRun writes this copy back into the status bar.
    FTransactionNoteShown = FTransactionNote;
    return true;
  }
  const int answer = Question(
      windowTitle() + QStringLiteral(": ") + Msg("sCommitTransaction", "Commit transaction?"),
      {QStringLiteral("&") + Msg("sCommit", "Commit"),
       QStringLiteral("&") + Msg("sRollback", "Rollback"), Msg("sCancel", "Cancel")});
  if (answer != 0 && answer != 1)
    return false;
  FinishTransaction(answer == 0, closing);
  return true;
}

void TfmBaseSQLEditor::FinishTransaction(bool commit, bool closing) {
  (void)closing;
  // Rows still being edited are settled before the statement goes out: a commit has to include
  // them, and a rollback has to drop them.
  if (commit)
    FDataFm->PostAllIfEditing(false);
  else
    FDataFm->CancelAllIfEditing();
  TBaseServer *server = GetServerKind();
  const QString statement =
      server ? (commit ? server->GetCommitStatement() : server->GetRollbackStatement())
             : (commit ? QStringLiteral("COMMIT;") : QStringLiteral("ROLLBACK;"));
  // The log entry is the transaction's own: a failure is written after it.
  FLogStr = SQLLogTransactionEntry(QDateTime::currentDateTime(), statement);
  // A failure is logged here and passed on, so the caller decides whether to stop, and what
  // follows for a transaction that ended well is skipped. No position is marked, because the
  // statement does not stand in the user's text.
  try {
    EndDataTransaction(commit, true);
  } catch (const EDatabaseError &e) {
    ReportExecutionError(&e, e.Message(), false, QString(), 1, -1, 1);
    throw;
  }
  HideResultsPanel();
  FPages->setCurrentWidget(FtsEdit);
  AddToLog(FLogStr, true);
}

void TfmBaseSQLEditor::EndDataTransaction(bool commit, bool closing) {
  (void)closing;
  // A commit that fails (a session lost with its changes) is not taken for
  // one that went through: the caller says so and stops. The frame is
  // closed all the same, so that the next statement starts a new session.
  try {
    if (commit)
      FDataFm->CommitOrRaise();
    else
      FDataFm->RollbackOrRaise();
  } catch (...) {
    // An error in closing is swallowed so that the throw after it passes on the first one, which
    // says why the transaction could not be ended.
    try {
      if (FDataFm->Active())
        FDataFm->Close();
    } catch (...) {
    }
    throw;
  }
  if (FDataFm->Active())
    FDataFm->Close();
}

void TfmBaseSQLEditor::CommitTransaction() {
  EndTransactionCommand(true);
}

void TfmBaseSQLEditor::RollbackTransaction() {
  EndTransactionCommand(false);
}

void TfmBaseSQLEditor::EndTransactionCommand(bool commit) {
  if (!FDataFm || DataFrameBusy())
    return;
  try {
    // A commit needs the edited rows posted first, and stops if that is refused. A rollback skips
    // this, since those rows are to be dropped.
    if (commit && !FDataFm->PostAllIfEditing(true))
      return;
    ClearExecutionPoint();
    TBaseAppSettings *settings = GetAppSettings();
    const auto member = commit ? AppOptionTypes::etcTranCommit : AppOptionTypes::etcTranRollback;
    // Without settings the question is always asked; with them, commit and rollback each have
    // their own switch.
    const bool confirm = !settings || (settings->Confirmations()->TranConfirmations() & member);
    const QString text = commit ? Msg("sCommitTransaction", "Commit transaction?")
                                : Msg("sRollbackTransaction", "Rollback transaction?");
    if (confirm) {
      bool withoutConfirmation = false;
      const int answer =
          Question(text, {QStringLiteral("OK"), Msg("sCancel", "Cancel")},
                   commit ? Msg("sCommitWoQuestions", "Commit without confirmation")
                          : Msg("sRollbackWoQuestions", "Rollback without confirmation"),
                   withoutConfirmation);
      // A ticked box switches the question off, whatever the answer.
      if (withoutConfirmation && settings) {
        // Only the flag of the command just used is cleared; the question for the other one stays
        // as it was.
        AppOptionTypes::TEnvTranConfirms kept = settings->Confirmations()->TranConfirmations();
        kept.setFlag(member, false);
        settings->Confirmations()->SetTranConfirmations(kept);
      }
      if (answer != 0)
        return;
    }
    FinishTransaction(commit, false);
    // Reached only when the transaction ended without an error. After a failure the messages stay,
    // since FinishTransaction has written the reason there.
    HidePlan();
    ClearErrors(true);
    ClearMessages(true);
  } catch (const EDatabaseError &e) {
    ShowErrorBox(e.Message());
  }
}
