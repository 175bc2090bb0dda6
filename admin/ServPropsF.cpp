/*
 * Shows a server's variables, processes, InnoDB status and metrics and general log on tabbed
 * pages, and lets the user change variables, kill processes and copy or export lists. A host
 * change clears all the pages, and LoadPage then reads just the page in front; switching tabs and
 * refreshing go the same way. The loaders throw on failure, and LoadPage or the timer that called
 * them shows the error. The process and log loaders stop their own timer first and restart it only
 * after a full success. FHostChanging keeps tab changes and ticks from loading while the host is
 * being swapped.
 */
#include "admin/ServPropsF.h"

#include "admin/ServPropsRules.h"
#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "dataview/BaseDataFm.h"
#include "frames/BaseHostWithListF.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/PropRoutines.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/OkCancelFr.h"
#include "shell/WinManager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QScrollBar>
#include <QTableView>
#include <QSet>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QLatin1String(text));
}

// Works only inside a catch block: elsewhere std::current_exception() gives a null pointer.
void ShowCurrentError() {
  ShowErrorMessage(ExceptionMessage(std::current_exception()));
}

// The view does not take ownership of the model, which needs a parent of its own. Cells are
// read-only and clicks select whole rows, as the process page relies on when it collects the
// selected rows.
QTableView *MakeView(QWidget *parent, const char *name, QAbstractItemModel *model) {
  auto *view = new QTableView(parent);
  view->setObjectName(QLatin1String(name));
  view->setModel(model);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(20);
  view->horizontalHeader()->setStretchLastSection(true);
  return view;
}

// Takes the first character of the locale's short time format that is neither a letter nor a
// space: "HH:mm" gives ':', "HH.mm" gives '.'. A format without one falls back to a colon.
QChar TimeSeparator() {
  const QString format = QLocale().timeFormat(QLocale::ShortFormat);
  for (QChar c : format)
    if (!c.isLetter() && !c.isSpace())
      return c;
  return u':';
}

// Null when the application settings are of another type, so callers test the result and use their
// own defaults.
TMyServerProperties *Options() {
  auto *settings = dynamic_cast<TMyAppSettings *>(GetAppSettings());
  return settings ? settings->Tools()->ServerProperties() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

void TRowsTableModel::SetRows(const TMyRows &rows, const QList<QPair<QString, QString>> &columns) {
  // The reset makes attached views forget their current row and selection. Callers that want to
  // keep them note them before this call and set them again afterwards.
  beginResetModel();
  FRows = rows;
  FColumns.clear();
  FCaptions.clear();
  // Without a column list the result is shown as it came, under its own column names.
  if (columns.isEmpty()) {
    for (int i = 0; i < rows.Columns.size(); ++i) {
      FColumns << i;
      FCaptions << rows.Columns[i];
    }
  } else {
    for (const auto &[name, caption] : columns) {
      // A name that is not in the result keeps its caption but gets a negative index, which data()
      // shows as blank cells.
      FColumns << rows.ColumnIndex(name);
      FCaptions << caption;
    }
  }
  endResetModel();
}

// Looks in the stored result by the server's column name, not by the caption, so it also reaches
// columns the view does not show.
QString TRowsTableModel::Value(int row, const QString &column) const {
  return FRows.Value(row, column);
}

int TRowsTableModel::rowCount(const QModelIndex &parent) const {
  // A table has no child rows, so a valid parent gets zero here and in columnCount.
  return parent.isValid() ? 0 : FRows.Count();
}

int TRowsTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TRowsTableModel::data(const QModelIndex &index, int role) const {
  // The tooltip repeats the cell's text, which makes values cut off by a narrow column readable.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
    return {};
  // FColumns maps the shown column to its place in the stored row; -1 stands for a section out of
  // range.
  const int column = FColumns.value(index.column(), -1);
  return column < 0 ? QVariant() : QVariant(FRows.Rows.at(index.row()).value(column));
}

QVariant TRowsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  return FCaptions.value(section);
}

// ---------------------------------------------------------------------------

TfmSetVaraible::TfmSetVaraible(QWidget *owner)
    : TfmDialog(owner), FlaVarName(new QLabel(this)), FedValue(new QLineEdit(this)),
      FrgKind(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("fmSetVaraible"));
  setWindowTitle(QStringLiteral("Set variable"));
  FlaVarName->setObjectName(QStringLiteral("laVarName"));
  FedValue->setObjectName(QStringLiteral("edValue"));
  auto *picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image"));
  if (SharedMenuImages())
    picture->setPixmap(SharedMenuImages()->Icon(128).pixmap(32, 32));
  auto *kinds = new QGroupBox(this);
  kinds->setObjectName(QStringLiteral("rgKind"));
  auto *kindLayout = new QHBoxLayout(kinds);
  // The button ids follow the caption order: 0 Default, 1 Global, 2 Session. EditVariable passes
  // this number on as the scope and tests for 1, so the order must not change.
  int id = 0;
  for (const char *caption : {"Default", "Global", "Session"}) {
    auto *radio = new QRadioButton(QLatin1String(caption), kinds);
    FrgKind->addButton(radio, id++);
    kindLayout->addWidget(radio);
  }
  FrgKind->button(0)->setChecked(true);
  auto *ok = CreateFrame<TOkCancelFrame>(this);
  ok->HideHelp();
  auto *top = new QHBoxLayout;
  top->addWidget(picture);
  auto *texts = new QVBoxLayout;
  texts->addWidget(FlaVarName);
  texts->addWidget(new QLabel(QStringLiteral("Set the new value for the variable:"), this));
  texts->addWidget(FedValue);
  top->addLayout(texts, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(kinds);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  resize(420, sizeHint().height());
}

int TfmSetVaraible::Kind() const {
  return FrgKind->checkedId();
}

void TfmSetVaraible::SetKind(int kind) {
  // A number without a button leaves the present choice as it is.
  if (QAbstractButton *button = FrgKind->button(kind))
    button->setChecked(true);
}

// ---------------------------------------------------------------------------

TfmServerProps::TfmServerProps(QWidget *owner) : TfmBaseHost(owner) {
  setObjectName(QStringLiteral("fmServerProps"));
  BuildPages();
  BuildActions();
  // Naming the window loads its stored settings, which choose a page: the
  // pages must exist by then.
  SetObjectName(Msg("sServerProps", "Server Properties"));
  // One tick per second, because UpTimerTick adds exactly one second each time.
  FUpTimer.setInterval(1000);
  connect(&FUpTimer, &QTimer::timeout, this, [this] { UpTimerTick(); });
  // A starting value; RefreshOptions, called at the end of the constructor, replaces it when the
  // tool options are available.
  FProcTimer.setInterval(15000);
  connect(&FProcTimer, &QTimer::timeout, this, [this] { ProcTimerTick(); });
  connect(&FLogTimer, &QTimer::timeout, this, [this] {
    if (FHostChanging || FPages->currentWidget() != FtsGeneralLog)
      return;
    // Nothing may throw out of a timer slot into the event loop. LoadGeneralLog has already
    // stopped the timer when it fails, so the error shows once and not on every tick.
    try {
      LoadGeneralLog();
    } catch (...) {
      ShowCurrentError();
    }
  });
  RefreshOptions();
}

TfmServerProps::~TfmServerProps() {
  FUpTimer.stop();
  FProcTimer.stop();
  FLogTimer.stop();
}

TMyHost *TfmServerProps::MyHost() const {
  // Null when there is no host or it is of another class.
  return qobject_cast<TMyHost *>(Host());
}

QAction *TfmServerProps::Action(const QString &name) const {
  return ObjectActions()->ActionByName(name);
}

QString TfmServerProps::GetSettingsSection(int) const {
  return QStringLiteral("ServerProps");
}

void TfmServerProps::FormatCaption() {
  QString caption = Msg("sServerProps", "Server Properties");
  if (IsHostActive())
    caption += QStringLiteral(" [%1]").arg(SelectedHostCaption());
  setWindowTitle(caption);
  TfmBaseHost::FormatCaption();
}

std::unique_ptr<THost> TfmServerProps::CreateHostObject() {
  return std::make_unique<TMyHost>();
}

bool TfmServerProps::PrepareHost(const QString &hostCaption) {
  const bool result = TfmBaseHost::PrepareHost(hostCaption);
  // The search for a fitting database runs whether or not the base class succeeded, and does not
  // alter the answer.
  FindBestDatabaseForHost(Host(), hostCaption);
  return result;
}

void TfmServerProps::RefreshOptions() {
  TfmBaseHost::RefreshOptions();
  if (TMyServerProperties *options = Options()) {
    // Intervals are in milliseconds with a floor of one second: 200 becomes 1000, 5000 stays. A
    // zero interval would make the timer fire without pause.
    FLogTimer.setInterval(qMax(1000, options->LogsRefreshTime()));
    FProcTimer.setInterval(qMax(1000, options->ProcRefreshTime()));
  }
}

void TfmServerProps::BuildPages() {
  auto *layout = qobject_cast<QVBoxLayout *>(WorkArea()->layout());
  if (!layout) {
    layout = new QVBoxLayout(WorkArea());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  FPages = new QTabWidget(WorkArea());
  FPages->setObjectName(QStringLiteral("Pages"));
  // Builds either variables page, handing its tree, list and model back through the reference
  // parameters. The `status` flag picks the groups and object names and is kept by the tree's
  // handler.
  auto variablesPage = [this](bool status, TTreeList *&tree, QTableView *&list,
                              TRowsTableModel *&model) {
    auto *page = new QWidget(FPages);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    tree = new TTreeList(splitter);
    tree->setObjectName(status ? QStringLiteral("tlStatusTree") : QStringLiteral("tlSystemTree"));
    tree->CreateColumn(QStringLiteral("Group"));
    // The tree and the list fill their page: the tree holds the groups of
    // the variables the list shows, the list is named by the page.
    tree->setAccessibleName(QStringLiteral("Groups"));
    tree->SetShowHeader(false);
    tree->SetImages(SharedMenuImages());
    const TServerVarTree &groups = status ? StatusVariableTree() : SystemVariableTree();
    for (const auto &[root, children] : groups) {
      TTreeListNode *node = tree->Add();
      node->SetText(ServerVarDivisionCaption(root));
      // The node carries its division as a number; FillVariables and SelectDivision read it back
      // to filter and to find the node.
      node->SetData(int(root));
      node->SetImageIndex(157);
      for (TServerVarDivision child : children) {
        TTreeListNode *sub = node->AddChild();
        sub->SetText(ServerVarDivisionCaption(child));
        sub->SetData(int(child));
        sub->SetImageIndex(157);
      }
    }
    tree->FullExpand();
    model = new TRowsTableModel(this);
    list = MakeView(splitter, status ? "tlStatVars" : "tlSysVar", model);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({200, 600});
    pageLayout->addWidget(splitter);
    // Choosing another group only filters the rows already read; the server is not asked again.
    tree->OnFocusedNodeChanged = [this, status](TTreeListNode *, TTreeListNode *) {
      FillVariables(status);
    };
    return page;
  };
  FtsVar = variablesPage(true, FtlStatusTree, FtlStatVars, FStatusModel);
  FtsSysVar = variablesPage(false, FtlSystemTree, FtlSysVar, FSystemModel);
  FPages->addTab(FtsVar, QStringLiteral("&Status variables"));
  FPages->addTab(FtsSysVar, QStringLiteral("System variables"));
  FtlStatVars->setAccessibleName(QStringLiteral("Status variables"));
  FtlSysVar->setAccessibleName(QStringLiteral("System variables"));
  FProcModel = new TRowsTableModel(this);
  FtsProc = new QWidget(FPages);
  auto *procLayout = new QVBoxLayout(FtsProc);
  procLayout->setContentsMargins(2, 2, 2, 2);
  FProcView = MakeView(FtsProc, "ProcView", FProcModel);
  FProcView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Each of these fills its page: the page's caption is its name.
  FProcView->setAccessibleName(QStringLiteral("Process List"));
  procLayout->addWidget(FProcView);
  FPages->addTab(FtsProc, QStringLiteral("&Process List"));
  FtsInnoDBStatus = new QWidget(FPages);
  auto *innoLayout = new QVBoxLayout(FtsInnoDBStatus);
  innoLayout->setContentsMargins(2, 2, 2, 2);
  FmmInnoDBStatus = new QPlainTextEdit(FtsInnoDBStatus);
  FmmInnoDBStatus->setObjectName(QStringLiteral("mmInnoDBStatus"));
  FmmInnoDBStatus->setAccessibleName(QStringLiteral("InnoDB Status"));
  FmmInnoDBStatus->setReadOnly(true);
  FmmInnoDBStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
  FmmInnoDBStatus->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  innoLayout->addWidget(FmmInnoDBStatus);
  FPages->addTab(FtsInnoDBStatus, QStringLiteral("InnoDB Status"));
  FtsGeneralLog = new QWidget(FPages);
  auto *logLayout = new QVBoxLayout(FtsGeneralLog);
  logLayout->setContentsMargins(2, 2, 2, 2);
  FlaLogHint = new QLabel(
      QStringLiteral("This page is only available when connected to MySQL version 5.1.6 and higher "
                     "and when the server is configured for logging to table. Start the server "
                     "with --log-output=TABLE and --general-log (or set the global variables "
                     "log_output and general_log); the server manual's chapter on the log tables "
                     "tells more."),
      FtsGeneralLog);
  FlaLogHint->setObjectName(QStringLiteral("laLogHint"));
  FlaLogHint->setWordWrap(true);
  logLayout->addWidget(FlaLogHint);
  FLogModel = new TRowsTableModel(this);
  FgtvGeneralLog = MakeView(FtsGeneralLog, "gtvGeneralLog", FLogModel);
  FgtvGeneralLog->setAccessibleName(QStringLiteral("General Query Log"));
  // Stays hidden until LoadGeneralLog has found the log table on the server.
  FgtvGeneralLog->hide();
  logLayout->addWidget(FgtvGeneralLog, 1);
  FPages->addTab(FtsGeneralLog, QStringLiteral("General Query Log"));
  FtsInnoDBMetrics = new QWidget(FPages);
  auto *metricsLayout = new QVBoxLayout(FtsInnoDBMetrics);
  metricsLayout->setContentsMargins(2, 2, 2, 2);
  FMetricsModel = new TRowsTableModel(this);
  FgInnoDBMetrics = MakeView(FtsInnoDBMetrics, "gInnoDBMetrics", FMetricsModel);
  FgInnoDBMetrics->setAccessibleName(QStringLiteral("InnoDB Metrics"));
  metricsLayout->addWidget(FgInnoDBMetrics);
  FPages->addTab(FtsInnoDBMetrics, QStringLiteral("InnoDB &Metrics"));
  // Taken once all tabs are in place, since AfterHostChange shows and hides these pages by index.
  // A tab inserted in front of them later would make both numbers stale.
  FInnoDBStatusIndex = FPages->indexOf(FtsInnoDBStatus);
  FMetricsIndex = FPages->indexOf(FtsInnoDBMetrics);
  layout->addWidget(FPages, 1);
  FstServer = new TStatusBar(WorkArea());
  FstServer->setObjectName(QStringLiteral("stServer"));
  // Panel 0 holds the server version, panel 1 the uptime and panel 2 the record limit of the
  // general log.
  FstServer->SetPanelCount(4);
  FstServer->SetPanelWidth(0, 340);
  FstServer->SetPanelWidth(1, 160);
  FstServer->SetPanelWidth(2, 110);
  FstServer->SetPanelWidth(3, -1);
  layout->addWidget(FstServer);
  // Connected after the tabs are added, because adding the first one already changes the current
  // page. During a host change the signal is ignored, as AfterHostChange loads the page itself at
  // its end.
  connect(FPages, &QTabWidget::currentChanged, this, [this] {
    if (!FHostChanging)
      LoadPage();
  });
  connect(FtlSysVar, &QTableView::doubleClicked, this, [this] { EditVariable(); });
}

void TfmServerProps::BuildActions() {
  TActionList *actions = ObjectActions();
  // Action names start with "a"; the toolbar and navigation bar code below cuts that letter off to
  // form its own names.
  auto add = [&](const char *name, const char *caption, auto handler) {
    QAction *a = actions->AddAction(QLatin1String(name), QLatin1String(caption));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  QAction *killProcess = add("aKillProcess", "&Kill Process", [this] { KillSelected(false); });
  QAction *killQuery = add("aKillQuery", "Kill &Query", [this] { KillSelected(true); });
  QAction *copy = add("aCopyList", "&Copy List to Clipboard", [this] { CopyList(); });
  QAction *exportList = add("aExportList", "Export List", [this] { ExportList(); });
  QAction *edit = add("aEditVar", "Edit variable", [this] { EditVariable(); });
  QAction *help = add("aSQLHelp", "Show SQL Help", [this] {
    const QWidget *page = FPages->currentWidget();
    ShowSqlReferenceTopic(page == FtsVar || page == FtsSysVar ? 8 : 9);
  });
  QAction *fit = add("aFitColumnsWidths", "Fit Columns Widths", [this] {
    for (QTableView *view : {FtlStatVars, FtlSysVar, FProcView, FgtvGeneralLog, FgInnoDBMetrics})
      view->resizeColumnsToContents();
  });
  fit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));

  // The toolbar: after the host box, the page's commands.
  TBarManager *manager = BarManager();
  // Only the first button is linked with the group flag set; it is cleared after one pass.
  bool group = true;
  for (QAction *a : {aRefresh(), edit, killProcess, killQuery, copy, exportList, help}) {
    TBarButton *b = manager->CreateActionButton(a);
    // For example, "aKillQuery" gives the button name "bbKillQuery".
    b->setObjectName(QStringLiteral("bb") + a->objectName().mid(1));
    bmToolBar()->ItemLinks()->Add(b, group);
    group = false;
  }
  bmToolBar()->SetVisible(true);

  // The navigation bar: SQL help under General, then the groups of the
  // variables pages and of the process list.
  auto link = [this](TNavBarGroup *group, QAction *action, const char *caption) {
    // The group's index ends the item name, because Export and Copy each appear in two groups and
    // would otherwise have the same name twice.
    TNavBarItem *item = NavBar()->CreateItem(QLatin1String(caption),
                                             QStringLiteral("nbi") + action->objectName().mid(1) +
                                                 QString::number(group->Index()));
    item->SetAction(action);
    group->CreateLink(item);
  };
  link(ngGeneral(), help, "Show SQL Help");
  FngVariables = NavBar()->AddGroup(QStringLiteral("Variables"), QStringLiteral("ngVariables"));
  link(FngVariables, edit, "Edit variable");
  link(FngVariables, exportList, "Export variables");
  link(FngVariables, copy, "Copy variables to Clipboard");
  FngProcessList =
      NavBar()->AddGroup(QStringLiteral("Process List"), QStringLiteral("ngProcessList"));
  link(FngProcessList, exportList, "Export process list");
  link(FngProcessList, copy, "Copy process list to Clipboard");
  link(FngProcessList, killProcess, "Kill Process");
  link(FngProcessList, killQuery, "Kill Query");
  // Never shown: ExportList fills it and passes it to the export hook, which takes its rows from a
  // tree list.
  FExportList = new TTreeList(this);
  FExportList->setObjectName(QStringLiteral("tlExportList"));
  FExportList->hide();
  // With the ActionsContextMenu policy the view's own actions make up its right-click menu, so
  // adding them here is all the menu needs.
  for (QAction *a : {Action(QStringLiteral("aKillProcess")), Action(QStringLiteral("aKillQuery"))})
    FProcView->addAction(a);
  FProcView->setContextMenuPolicy(Qt::ActionsContextMenu);
  FtlSysVar->addAction(Action(QStringLiteral("aEditVar")));
  FtlSysVar->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfmServerProps::AfterHostChange() {
  TfmBaseHost::AfterHostChange();
  // From here to the reset below, tab changes and timer ticks load nothing, so the pages cannot be
  // filled halfway through the switch.
  FHostChanging = true;
  FUpTimer.stop();
  FProcTimer.stop();
  FLogTimer.stop();
  FUptime = 0;
  FstServer->SetPanelText(0, QString());
  FstServer->SetPanelText(1, QString());
  // Rows of the previous host go first, so that none remain if the new host is inactive or a read
  // fails.
  for (TRowsTableModel *model : {FStatusModel, FSystemModel, FProcModel, FLogModel, FMetricsModel})
    model->SetRows({});
  FmmInnoDBStatus->clear();
  if (TMyHost *host = IsHostActive() ? MyHost() : nullptr) {
    FstServer->SetPanelText(0, Msg("sServerVer", "Server Version: %s")
                                   .replace(QStringLiteral("%s"), host->ServerInfo().ServerString));
    // The server's uptime from the start, whatever page opens first: the
    // variables pages read it again, the timer counts on from it.
    try {
      // The status row is name and value, so the number is in column 1. If the query fails, the
      // uptime simply starts from zero and the window still opens.
      const TMyRows up = host->ReadRows(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Uptime'"));
      if (up.Count() > 0)
        FUptime = up.Rows[0].value(1).toLongLong();
    } catch (...) {
    }
    FstServer->SetPanelText(
        1, Msg("sUptime", "Uptime: %s")
               .replace(QStringLiteral("%s"), UptimeText(FUptime, TimeSeparator())));
    const auto features = host->SupportedFeatures();
    // Without feature information both InnoDB pages are hidden.
    FPages->setTabVisible(FInnoDBStatusIndex, features && features->IsInnoDBSupported());
    FPages->setTabVisible(FMetricsIndex, features && features->IsInnoDBMetricsSupported());
    // If the page in front is one that was just hidden, the status variables page, which is never
    // hidden, takes its place.
    if (!FPages->isTabVisible(FPages->currentIndex()))
      FPages->setCurrentWidget(FtsVar);
    FUpTimer.start();
  }
  // Cleared before the single load that ends the change. LoadPage also runs without an active
  // host, in which case the loaders leave their pages empty.
  FHostChanging = false;
  LoadPage();
  FormatCaption();
}

void TfmServerProps::DoRefresh() {
  if (TMyHost *host = MyHost())
    host->SetLoginPrompt(false);
  LoadPage();
}

void TfmServerProps::LoadPage() {
  // The one way into the page loaders for tab changes, refreshes and host changes. A timer
  // belonging to a page no longer in front is stopped here; the loader of the page in front
  // restarts its own.
  QWidget *page = FPages->currentWidget();
  if (page != FtsProc)
    FProcTimer.stop();
  if (page != FtsGeneralLog)
    FLogTimer.stop();
  try {
    if (page == FtsVar || page == FtsSysVar)
      LoadVariables();
    else if (page == FtsProc)
      LoadProcesses();
    else if (page == FtsInnoDBStatus)
      LoadInnoDBStatus();
    else if (page == FtsGeneralLog)
      LoadGeneralLog();
    else if (page == FtsInnoDBMetrics)
      LoadInnoDBMetrics();
  } catch (...) {
    // The loaders clean up their page and throw on; the message is shown here.
    ShowCurrentError();
  }
}

void TfmServerProps::LoadVariables() {
  // The page's focused variable (by name) stays focused, at the same place
  // in the list, when the variables are read again.
  const bool status = FPages->currentWidget() == FtsVar;
  QTableView *list = status ? FtlStatVars : FtlSysVar;
  TRowsTableModel *model = status ? FStatusModel : FSystemModel;
  // Everything about the old position is noted before the models are cleared, since the reset
  // invalidates the current index.
  const QModelIndex current = list->currentIndex();
  const QString focused =
      current.isValid() ? model->Rows().Rows.value(current.row()).value(0) : QString();
  // The focused row's distance in pixels from the top of the visible area, used below to put it
  // back at the same height.
  const int place = current.isValid() ? list->rowViewportPosition(current.row()) : 0;
  const int scrolled = list->verticalScrollBar()->value();
  const int across = list->horizontalScrollBar()->value();
  // Both lists are emptied before the host is checked, so an inactive host leaves no old values
  // behind.
  FStatusModel->SetRows({});
  FSystemModel->SetRows({});
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  if (!host)
    return;
  // Both results are kept whole in FSystemRows and FStatusRows; the models receive only the rows
  // of the focused group.
  FSystemRows = host->ReadRows(QStringLiteral("SHOW VARIABLES;"));
  // The server's own counters: plain SHOW STATUS reads those of this
  // window's session (a few questions, no other connection's statements).
  FStatusRows = host->ReadRows(QStringLiteral("SHOW GLOBAL STATUS;"));
  FillVariables(status);
  // Views lay out their rows lazily. Forcing it now makes the row positions asked for below valid
  // for the new rows.
  list->doItemsLayout();
  int row = -1;
  for (int i = 0; !focused.isEmpty() && i < model->rowCount(); ++i)
    if (model->Rows().Rows[i].value(0) == focused) {
      row = i;
      break;
    }
  if (row < 0) {
    // The variable is gone: the list stays where it was.
    list->verticalScrollBar()->setValue(scrolled);
  } else {
    // `current` dates from before the reset, so only its column number is still used, never the
    // index itself.
    list->setCurrentIndex(model->index(row, qMax(0, current.column())));
    QScrollBar *bar = list->verticalScrollBar();
    // The scroll bar counts pixels or rows depending on the mode. If the row stood at 60 and is
    // now at 100, the pixel bar moves by 40; with rows 20 high the row bar moves by 40 / 20 = 2.
    if (list->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
      bar->setValue(bar->value() + list->rowViewportPosition(row) - place);
    else if (list->rowHeight(row) > 0)
      bar->setValue(bar->value() + (list->rowViewportPosition(row) - place) / list->rowHeight(row));
  }
  // Making a cell current can scroll the list sideways, so the horizontal position is restored
  // last.
  list->horizontalScrollBar()->setValue(across);
}

// Rebuilds one list from the rows last read, keeping the variables of the tree's focused group,
// and brings the uptime up to date on the way. It sends no query, so it is cheap to call on each
// change of group.
void TfmServerProps::FillVariables(bool status) {
  TTreeList *tree = status ? FtlStatusTree : FtlSystemTree;
  // On the first fill nothing is focused yet, so the first group is taken. A tree without nodes
  // falls back to vdAll.
  if (!tree->FocusedNode() && tree->Count())
    tree->SetFocusedNode(tree->Items(0));
  const auto division = TServerVarDivision(tree->FocusedNode() ? tree->FocusedNode()->Data().toInt()
                                                                : int(vdAll));
  const TMyRows &all = status ? FStatusRows : FSystemRows;
  TMyRows shown;
  shown.Columns = {QStringLiteral("Name"), QStringLiteral("Value")};
  for (const QStringList &row : all.Rows) {
    const QString name = row.value(0);
    // Checked ahead of the group filter, so the uptime is picked up even when the focused group
    // does not show it.
    if (name.toUpper() == QLatin1String("UPTIME"))
      FUptime = row.value(1).toLongLong();
    if (VariableInDivision(name, division, status))
      shown.Rows << QStringList{name, row.value(1)};
  }
  (status ? FStatusModel : FSystemModel)->SetRows(shown);
  QTableView *list = status ? FtlStatVars : FtlSysVar;
  list->resizeColumnToContents(0);
  // Content width plus 8 pixels, at most 360: 200 becomes 208, while 400 is cut to 360 to leave
  // room for the values.
  list->setColumnWidth(0, qMin(list->columnWidth(0) + 8, 360));
  if (IsHostActive())
    FstServer->SetPanelText(1, Msg("sUptime", "Uptime: %s")
                                   .replace(QStringLiteral("%s"), UptimeText(FUptime, TimeSeparator())));
}

void TfmServerProps::SelectDivision(bool status, TServerVarDivision division) {
  // If this changes the page, the tab signal loads the variables before the group is looked up.
  FPages->setCurrentWidget(status ? FtsVar : FtsSysVar);
  TTreeList *tree = status ? FtlStatusTree : FtlSystemTree;
  // Walks the nodes from the first one on; a division without a node leaves the focus where it
  // was.
  for (TTreeListNode *node = tree->Count() ? tree->Items(0) : nullptr; node; node = node->GetNext())
    if (node->Data().toInt() == division) {
      tree->SetFocusedNode(node);
      break;
    }
  // Filled explicitly because the focus may not have moved, and then the tree's handler has
  // nothing to report.
  FillVariables(status);
}

void TfmServerProps::UpTimerTick() {
  if (FHostChanging || !IsHostActive())
    return;
  // Counted locally without asking the server. FillVariables overwrites the count with the
  // server's own figure whenever that is in the rows, which removes any drift.
  ++FUptime;
  FstServer->SetPanelText(1, Msg("sUptime", "Uptime: %s")
                                 .replace(QStringLiteral("%s"), UptimeText(FUptime, TimeSeparator())));
}

void TfmServerProps::LoadProcesses() {
  // Stopped for the length of the load and started again only on the last line, so a slow server
  // never has a second request queued by the timer. Without a host, or after an error, it stays
  // stopped.
  FProcTimer.stop();
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  if (!host) {
    FProcModel->SetRows({});
    return;
  }
  TMyRows rows;
  try {
    // The statement text in Info is masked before it reaches the model, so the grid never holds
    // the unmasked rows.
    rows = WithSecretsMasked(host->ReadRows(ProcessListSql(host->ServerInfo().ServerVersion)),
                             QStringLiteral("Info"));
  } catch (...) {
    // Processes the server can no longer be asked about are not shown as
    // if they still ran there, with Kill offered for them.
    ClearGridRows(FProcView, FProcModel, FProcWidths);
    throw;
  }
  // Each pair is the server's column name and the caption shown. Other methods look ids up as
  // "Id", the server's name, not as "ID".
  SetGridRows(FProcView, FProcModel, FProcWidths, rows, {{"Id", "ID"},
                             {"User", "User"},
                             {"Host", "Host"},
                             {"db", "DB"},
                             {"Command", "Command"},
                             {"Time", "Time"},
                             {"State", "State"},
                             {"Info", "Info"}});
  FProcTimer.start();
}

void TfmServerProps::ProcTimerTick() {
  if (FHostChanging || FPages->currentWidget() != FtsProc)
    return;
  // This is -1 when no row is current; focusStays below tests for that.
  const int focused = FProcView->currentIndex().row();
  // The processes the user has chosen stay chosen through the reload, so
  // that Kill still acts on all of them; those that ended drop out.
  QSet<qint64> chosen;
  // Remembered by process id and not by row, as rows shift when processes come and go.
  for (const QModelIndex &index : FProcView->selectionModel()->selectedRows())
    chosen << FProcModel->Value(index.row(), QStringLiteral("Id")).toLongLong();
  try {
    LoadProcesses();
  } catch (...) {
    // The list no longer follows the server: said once, the timer stays
    // stopped until the user refreshes.
    FProcTimer.stop();
    ShowCurrentError();
    return;
  }
  // The focus goes back to its row while the list still reaches it; the
  // chosen processes are chosen again wherever they are now.
  const bool focusStays = focused >= 0 && focused < FProcModel->rowCount();
  if (chosen.isEmpty()) {
    if (focusStays)
      FProcView->setCurrentIndex(FProcModel->index(focused, 0));
    return;
  }
  // The selection model is used directly, because NoUpdate moves the focus alone, while the view's
  // setCurrentIndex would replace the selection too.
  QItemSelectionModel *selection = FProcView->selectionModel();
  if (focusStays)
    selection->setCurrentIndex(FProcModel->index(focused, 0), QItemSelectionModel::NoUpdate);
  // Say 12 and 15 were chosen in rows 1 and 4. If 12 has ended and 15 now stands in row 3, only
  // row 3 is selected again.
  for (int row = 0; row < FProcModel->rowCount(); ++row)
    if (chosen.contains(FProcModel->Value(row, QStringLiteral("Id")).toLongLong())) {
      // A list grown shorter than the focused row: the focus goes to the
      // first chosen process, so that Kill stays offered for the choice.
      if (!selection->currentIndex().isValid())
        selection->setCurrentIndex(FProcModel->index(row, 0), QItemSelectionModel::NoUpdate);
      selection->select(FProcModel->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QList<qint64> TfmServerProps::SelectedProcessIds() const {
  QList<qint64> ids;
  QModelIndexList rows = FProcView->selectionModel()->selectedRows();
  // With no row selected, the focused one counts as the choice.
  if (rows.isEmpty() && FProcView->currentIndex().isValid())
    rows << FProcView->currentIndex();
  // Model indexes sort by row first, so the questions come in the order of the list, whatever
  // order the rows were selected in.
  std::sort(rows.begin(), rows.end());
  for (const QModelIndex &index : rows) {
    bool ok = false;
    const qint64 id = FProcModel->Value(index.row(), QStringLiteral("Id")).toLongLong(&ok);
    // A row whose id is not a number is left out, so no KILL is ever built from it.
    if (ok)
      ids << id;
  }
  return ids;
}

void TfmServerProps::KillSelected(bool queryOnly) {
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  if (!host)
    return;
  // Otherwise a tick could reload the list behind an open question. The LoadProcesses call at the
  // end starts the timer again.
  FProcTimer.stop();
  // The ids are collected once before the first question, so later changes to the list do not
  // affect this round. A No ends the whole round, though what was killed before it stays killed; a
  // failed KILL is reported and the next id follows.
  for (qint64 id : SelectedProcessIds()) {
    if (!ConfirmYesNo(queryOnly ? KillQueryQuestion(id) : KillProcessQuestion(id)))
      break;
    try {
      // KILL QUERY ends the running statement and leaves the connection open; plain KILL closes
      // the connection as well.
      host->ExecQuery((queryOnly ? QStringLiteral("KILL QUERY %1") : QStringLiteral("KILL %1"))
                          .arg(id));
    } catch (...) {
      ShowCurrentError();
    }
  }
  try {
    // Reloaded even after a No, both to show what is left and to get the timer going again.
    LoadProcesses();
  } catch (...) {
    ShowCurrentError();
  }
}

// Searches only the rows shown, that is the focused group, with an exact match of case; -1 when
// the name is not among them.
int TfmServerProps::SystemRow(const QString &name) const {
  for (int i = 0; i < FSystemModel->rowCount(); ++i)
    if (FSystemModel->Rows().Rows[i].value(0) == name)
      return i;
  return -1;
}

bool TfmServerProps::EditVariable(const QString *value, int scope) {
  // Sets the focused system variable. With a `value` it goes ahead without a dialog and uses the
  // caller's scope; with null the dialog supplies both. The answer is true once the server has
  // accepted the statement, and false if nothing was sent or the server refused it.
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  const QModelIndex current = FtlSysVar->currentIndex();
  if (!host || !current.isValid())
    return false;
  const QString name = FSystemModel->Rows().Rows[current.row()].value(0);
  const QString old = FSystemModel->Rows().Rows[current.row()].value(1);
  QString newValue;
  if (value) {
    newValue = *value;
  } else {
    TfmSetVaraible dialog(this);
    dialog.laVarName()->setText(name + QLatin1Char(':'));
    dialog.edValue()->setText(old);
    if (RunModalDialog(&dialog) != mrOk)
      return false;
    newValue = dialog.edValue()->text();
    scope = dialog.Kind();
  }
  if (newValue == old)
    return false;
  // The quoting of the new value depends on the session's escape mode. An empty statement means
  // there is nothing to send.
  const QString sql = SetVariableSql(scope, name, newValue, host->ServerInfo().EscapeMode());
  if (sql.isEmpty())
    return false;
  try {
    host->ExecQuery(sql);
  } catch (...) {
    ShowCurrentError();
    return false;
  }
  // A new sql_mode of the window's own session decides how the literals it
  // sends from now on are written: under NO_BACKSLASH_ESCAPES a backslash is
  // no escape, and doubling it would write two.
  if (scope != 1 && name.compare(QLatin1String("sql_mode"), Qt::CaseInsensitive) == 0) {
    try {
      const TMyRows mode = host->ReadRows(QStringLiteral("SELECT @@SESSION.sql_mode"));
      // The server information is changed in a copy and set back as a whole. If the mode cannot be
      // read, the former one stays in use, and the variable is still set.
      TMyServerInfo info = host->ServerInfo();
      info.SqlMode = mode.Rows.value(0).value(0);
      host->SetServerInfo(info);
    } catch (...) {
    }
  }
  // The value as the server now reads it.
  try {
    // A global change leaves this session's own value alone, so scope 1 must read the global value
    // to see its effect. The other scopes read the session's.
    const TMyRows now = host->ReadRows(
        (scope == 1 ? QStringLiteral("SHOW GLOBAL VARIABLES LIKE ")
                    : QStringLiteral("SHOW VARIABLES LIKE ")) +
        EscapeMySqlString(name, true, host->ServerInfo().EscapeMode()));
    TMyRows rows = FSystemModel->Rows();
    if (now.Count() > 0)
      rows.Rows[current.row()][1] = now.Rows[0].value(1);
    // The complete rows are updated along with the shown ones; otherwise the next change of group
    // would bring back the old value from FSystemRows.
    for (QStringList &row : FSystemRows.Rows)
      if (row.value(0) == name && now.Count() > 0)
        row[1] = now.Rows[0].value(1);
    FSystemModel->SetRows(rows);
    // SetRows has dropped the current index, and without one the Edit action would be disabled.
    FtlSysVar->setCurrentIndex(FSystemModel->index(current.row(), 0));
  } catch (...) {
  }
  // Reached even if reading the value back failed, because the change itself went through.
  return true;
}

void TfmServerProps::LoadInnoDBStatus() {
  // Emptied first, so neither a missing host nor a failed query leaves an old report on the page.
  FmmInnoDBStatus->clear();
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  if (!host)
    return;
  const TMyRows rows = host->ReadRows(QStringLiteral("SHOW ENGINE INNODB STATUS;"));
  // The report is in the last column of the single row: with Type, Name and Status that is index 3
  // - 1 = 2.
  if (rows.Count() > 0)
    FmmInnoDBStatus->setPlainText(rows.Rows[0].value(rows.Columns.size() - 1));
}

void TfmServerProps::LoadGeneralLog() {
  // As on the process page, only a complete load starts the timer again. A server without the log
  // table is therefore not polled; the next refresh or visit to the page looks once more.
  FLogTimer.stop();
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  if (!host) {
    FgtvGeneralLog->hide();
    return;
  }
  bool table = false;
  try {
    // The log can be read only if the table exists, so this decides whether the grid is shown at
    // all.
    table = host->ReadRows(QStringLiteral("show tables from mysql like 'general_log'")).Count() > 0;
  } catch (...) {
    ClearGridRows(FgtvGeneralLog, FLogModel, FLogWidths);
    throw;
  }
  FgtvGeneralLog->setVisible(table);
  if (!table)
    return;
  // Without tool options the log is read without descending order and limited to 1000 records.
  TMyServerProperties *options = Options();
  const bool desc = options && options->LogDescOrder();
  const bool limit = !options || options->GeneralQueryLogUseLimit();
  const int records = options ? options->GeneralQueryLogLimitRecords() : 1000;
  FstServer->SetPanelText(2, limit ? Msg("sLogRecLimit", "Limit: %d")
                                         .replace(QStringLiteral("%d"), QString::number(records))
                                   : QString());
  // New entries shift the rows, so the focused one is remembered by its event time and not by its
  // number.
  const int focused = FgtvGeneralLog->currentIndex().row();
  const QString focusedTime =
      focused >= 0 ? FLogModel->Value(focused, QStringLiteral("event_time")) : QString();
  TMyRows rows;
  try {
    // Logged statements can contain passwords, so the argument column is masked before the rows
    // reach the model.
    rows = WithSecretsMasked(host->ReadRows(GeneralLogSql(desc, limit, records)),
                             QStringLiteral("argument"));
  } catch (...) {
    // The grid is emptied but its column widths are kept for the next successful load, and the
    // error goes on to the caller.
    ClearGridRows(FgtvGeneralLog, FLogModel, FLogWidths);
    throw;
  }
  SetGridRows(FgtvGeneralLog, FLogModel, FLogWidths, rows,
              {{"EventDate", "Event Date"},
               {"EventTime", "Event Time"},
               {"user_host", "User and Host"},
               {"thread_id", "Thread ID"},
               {"server_id", "Server ID"},
               {"command_type", "Command Type"},
               {"argument", "Command Text"}});
  // If several entries share the same time, the first of them gets the focus. Without a match
  // nothing is focused.
  if (!focusedTime.isEmpty())
    for (int i = 0; i < FLogModel->rowCount(); ++i)
      if (FLogModel->Value(i, QStringLiteral("event_time")) == focusedTime) {
        FgtvGeneralLog->setCurrentIndex(FLogModel->index(i, 0));
        break;
      }
  FLogTimer.start();
}

void TfmServerProps::LoadInnoDBMetrics() {
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  // The page can be current without a host or without the feature, so the check is made here too
  // and not left to the hidden tab.
  if (!host || !host->SupportedFeatures() || !host->SupportedFeatures()->IsInnoDBMetricsSupported()) {
    FMetricsModel->SetRows({});
    return;
  }
  try {
    FMetricsModel->SetRows(
        host->ReadRows(QStringLiteral("select * from INFORMATION_SCHEMA.INNODB_METRICS")));
  } catch (...) {
    // Old counters would look current after a failed read, so they are removed before the error
    // goes on to LoadPage.
    FMetricsModel->SetRows({});
    throw;
  }
  FgInnoDBMetrics->resizeColumnsToContents();
}

void TfmServerProps::CopyList() {
  // Only the process and variables pages can be copied; on the others nothing happens and the
  // clipboard keeps its content.
  const QAbstractItemModel *model = FPages->currentWidget() == FtsProc    ? FProcModel
                                    : FPages->currentWidget() == FtsVar   ? FStatusModel
                                    : FPages->currentWidget() == FtsSysVar ? FSystemModel
                                                                           : nullptr;
  if (!model)
    return;
  // One line per shown row with tabs between the cells and no line of captions, ready to paste
  // into a spreadsheet.
  QStringList lines;
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
      cells << model->index(r, c).data().toString();
    lines << cells.join(u'\t');
  }
  QApplication::clipboard()->setText(lines.join(u'\n'));
}

namespace {

// The widths of a grid's columns; what was kept when it shows none yet.
QList<int> GridColumnWidths(const QTableView *view, const QList<int> &kept) {
  // An emptied model has no columns, so the view has no widths to give. Returning the kept list
  // carries the user's widths across an empty grid.
  const int count = view->model() ? view->model()->columnCount() : 0;
  if (count == 0)
    return kept;
  QList<int> widths;
  for (int c = 0; c < count; ++c)
    widths << view->columnWidth(c);
  return widths;
}

} // namespace

void TfmServerProps::SetGridRows(QTableView *view, TRowsTableModel *model, QList<int> &widths,
                                 const TMyRows &rows,
                                 const QList<QPair<QString, QString>> &columns) {
  // Read before the new rows go in, because the reset may rebuild the columns. After an emptied
  // grid, or on the first load, this yields the kept or stored widths.
  widths = GridColumnWidths(view, widths);
  model->SetRows(rows, columns);
  // The last column stretches: its width follows the others.
  for (int c = 0; c + 1 < model->columnCount() && c < widths.size(); ++c)
    if (widths[c] > 0)
      view->setColumnWidth(c, widths[c]);
}

void TfmServerProps::ClearGridRows(QTableView *view, TRowsTableModel *model, QList<int> &widths) {
  // The widths must be saved before the rows go, as an empty model takes its columns with it.
  widths = GridColumnWidths(view, widths);
  model->SetRows({});
}

// Both the window's own values and the "Grids" key below it are built from this path. Without a
// server kind only the "\\ServerProps" part remains.
QString TfmServerProps::SettingsKey() const {
  TBaseServer *server = GetServerKind();
  return (server ? server->GetToolFormsKey() : QString()) + QStringLiteral("\\ServerProps");
}

void TfmServerProps::DoLoadSettings() {
  TfmBaseHost::DoLoadSettings();
  // One entry for each of the eight process columns and, below, the seven log columns. Zero means
  // no stored width, and SetGridRows then leaves that column alone. Adding a column to either grid
  // means changing its number here.
  FProcWidths = QList<int>(8, 0);
  FLogWidths = QList<int>(7, 0);
  ReadRegIntArray(FProcWidths, HKEY_CURRENT_USER, u';', QStringLiteral("ProcessView"),
                  SettingsKey() + QStringLiteral("\\Grids"));
  ReadRegIntArray(FLogWidths, HKEY_CURRENT_USER, u';', QStringLiteral("GeneralLogView"),
                  SettingsKey() + QStringLiteral("\\Grids"));
  // -1 stands for no stored page. A number past the last tab, or that of a hidden page, is ignored
  // as well.
  QList<int> page{-1};
  ReadRegIntArray(page, HKEY_CURRENT_USER, u';', QStringLiteral("ActivePage"), SettingsKey());
  if (page[0] >= 0 && page[0] < FPages->count() && FPages->isTabVisible(page[0]))
    FPages->setCurrentIndex(page[0]);
}

void TfmServerProps::DoSaveSettings() {
  TfmBaseHost::DoSaveSettings();
  // If the grid is empty on closing, the kept widths are written, so a window whose process page
  // was never opened does not lose the stored ones.
  WriteRegIntArray(GridColumnWidths(FProcView, FProcWidths), HKEY_CURRENT_USER, u';',
                   QStringLiteral("ProcessView"), SettingsKey() + QStringLiteral("\\Grids"));
  WriteRegIntArray(GridColumnWidths(FgtvGeneralLog, FLogWidths), HKEY_CURRENT_USER, u';',
                   QStringLiteral("GeneralLogView"), SettingsKey() + QStringLiteral("\\Grids"));
  WriteRegIntArray({FPages->currentIndex()}, HKEY_CURRENT_USER, u';', QStringLiteral("ActivePage"),
                   SettingsKey());
}

bool TfmServerProps::IsVariablesPage() const {
  return FPages->currentWidget() == FtsVar || FPages->currentWidget() == FtsSysVar;
}

// Null on the InnoDB and log pages, which is what turns Copy and Export off there.
TRowsTableModel *TfmServerProps::PageModel() const {
  const QWidget *page = FPages->currentWidget();
  return page == FtsProc ? FProcModel : page == FtsVar ? FStatusModel
                                    : page == FtsSysVar ? FSystemModel
                                                        : nullptr;
}

void TfmServerProps::ObjectActionsUpdate() {
  TfmBaseHost::ObjectActionsUpdate();
  // The state of the refresh action serves as the base condition for the commands that need the
  // server or its rows.
  const bool refresh = aRefresh()->isEnabled();
  const bool procPage = FPages->currentWidget() == FtsProc;
  // Needs a focused row and not just a selection, which is why ProcTimerTick takes care to restore
  // the focus.
  const bool processes = procPage && refresh && FProcModel->rowCount() > 0 &&
                         FProcView->currentIndex().isValid();
  TMyHost *host = IsHostActive() ? MyHost() : nullptr;
  const bool killQuery = processes && host && host->SupportedFeatures() &&
                         host->SupportedFeatures()->IsKillQuerySupported();
  Action(QStringLiteral("aKillProcess"))->setEnabled(processes);
  Action(QStringLiteral("aKillQuery"))->setEnabled(killQuery);
  const TRowsTableModel *model = PageModel();
  const bool rows = refresh && model && model->rowCount() > 0;
  Action(QStringLiteral("aCopyList"))->setEnabled(rows);
  Action(QStringLiteral("aExportList"))->setEnabled(rows);
  Action(QStringLiteral("aEditVar"))->setEnabled(refresh && FPages->currentWidget() == FtsSysVar &&
                                                 FtlSysVar->currentIndex().isValid());
  Action(QStringLiteral("aSQLHelp"))->setEnabled(true);
  // Comes after the actions are enabled or disabled, since the counts returned here decide whether
  // each group is shown at all.
  const int variables = UpdateNavBarGroupLinks(FngVariables, false);
  const int processLinks = UpdateNavBarGroupLinks(FngProcessList, false);
  FngVariables->SetVisible(IsVariablesPage() && variables > 0);
  FngProcessList->SetVisible(procPage && processLinks > 0);
  UpdateNavBarGroupLinks(ngGeneral(), false);
}

void TfmServerProps::ExportList() {
  const TRowsTableModel *model = PageModel();
  TMyHost *host = MyHost();
  // The export itself is done by a hook set elsewhere; while none is set, the command does
  // nothing.
  if (!model || !host || !IsHostActive() || !TfmBaseHostWithList::ExportListHook())
    return;
  const QString hostName = host->Name();
  // The rows as the export wizard reads a tree list, in the given columns
  // only: a list of other columns before leaves none of its own behind.
  auto fill = [this](const QStringList &captions, const QList<QStringList> &rows) {
    FExportList->BeginUpdate();
    FExportList->Clear();
    // Columns are added but never removed. Two variables columns after an export of eight process
    // columns leave the last six hidden and without captions.
    while (FExportList->ColumnCount() < captions.size())
      FExportList->CreateColumn();
    for (int c = 0; c < FExportList->ColumnCount(); ++c) {
      FExportList->Columns(c)->SetCaption(captions.value(c));
      FExportList->Columns(c)->SetVisible(c < captions.size());
    }
    for (const QStringList &row : rows) {
      TTreeListNode *node = FExportList->Add();
      for (int c = 0; c < captions.size(); ++c)
        node->SetTexts(c, row.value(c));
    }
    FExportList->EndUpdate();
  };
  if (!IsVariablesPage()) {
    // The processes as the server tells them now, in its own columns; a
    // statement's password is written as "***", never into the file.
    const TMyRows rows = WithSecretsMasked(
        host->ReadRows(ProcessListSql(host->ServerInfo().ServerVersion)), QStringLiteral("Info"));
    fill(rows.Columns, rows.Rows);
    TfmBaseHostWithList::ExportListHook()(FExportList, ManagerDatabase(), QString(),
                                          hostName + QStringLiteral("_Proccess_List"));
    return;
  }
  // The rows shown.
  QStringList captions;
  // The captions and rows come from the model, so the export holds just the variables of the
  // focused group.
  for (int c = 0; c < model->columnCount(); ++c)
    captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  QList<QStringList> rows;
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < model->columnCount(); ++c)
      row << model->index(r, c).data().toString();
    rows << row;
  }
  fill(captions, rows);
  TfmBaseHostWithList::ExportListHook()(
      FExportList, ManagerDatabase(),
      Msg("sExportVars", "Export variables from [%s]").replace(QStringLiteral("%s"), hostName),
      hostName + (FPages->currentWidget() == FtsSysVar ? QStringLiteral("_sysvars")
                                                       : QStringLiteral("_statvars")));
}

void ShowServerProperties(TManagerDatabase *database) {
  // There is one such window at a time. If it is already open it is only brought to the front; the
  // given database goes to a newly created window.
  auto *window = qobject_cast<TfmServerProps *>(FindFormOfClass(&TfmServerProps::staticMetaObject));
  if (window) {
    ShowInFront(window);
    return;
  }
  window = CreateForm<TfmServerProps>(nullptr);
  // The database is set before the window is shown, so it is already known when the window
  // appears.
  window->SetManagerDatabase(database);
  window->show();
}
