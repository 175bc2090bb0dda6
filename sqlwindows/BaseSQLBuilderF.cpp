/*
 * Builds the query builder window around one builder frame: the frame supplies most commands,
 * while the window adds the toolbar, navigation groups, object list, message pane and print
 * options. The frame reports back through callbacks set in BuildWindow, and BuildActions then
 * looks up its actions by name, so the two must run in that order. State is refreshed in a loop
 * that starts at UpdateBuilderActions, passes through the frame and comes back in
 * UpdateWindowActions. A change of database goes through SetManagerDatabase, which hands it to the
 * frame and the object list. Open windows register in a shared list, from which each new one
 * derives the number that names its settings section and stored query.
 */
#include "sqlwindows/BaseSQLBuilderF.h"

#include "sqlwindows/QueryBuilderFm.h"
#include "sqlwindows/BaseQBPrintPreviewF.h"
#include "sqlwindows/SQLBuilderRules.h"

#include "foundation/localization/MessageStrings.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/ToolOptions.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "frames/ObjectListController.h"
#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"
#include "foundation/forms/FormPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QTabWidget>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The list is made on first use and handed out by reference, because the constructor and
// destructor change it in place. It does not own the windows.
QList<TfmBaseSQLBuilder *> &AllBuilders() {
  static QList<TfmBaseSQLBuilder *> list;
  return list;
}

} // namespace

// Answers a copy, so a caller can loop over it while windows open or close. The pointers in the
// copy are not cleared when a window is destroyed.
QList<TfmBaseSQLBuilder *> TfmBaseSQLBuilder::OpenBuilders() {
  return AllBuilders();
}

TfmBaseSQLBuilder::TfmBaseSQLBuilder(QWidget *owner) : TfmBaseDBDependTool(owner) {
  setObjectName(QStringLiteral("fmSQLBuilder"));
  // The smallest number no open window has: two windows never share the
  // section that keeps their query.
  QList<int> taken;
  for (TfmBaseSQLBuilder *w : AllBuilders())
    taken << w->FQBNumber;
  // The number is chosen before the window joins the list, otherwise its own field would count as
  // taken. The number of a closed window is free again and may go to the next one opened.
  FQBNumber = SmallestFreeNumber(taken);
  AllBuilders().append(this);
  resize(1000, 700);
}

// Saves first, while the database and the callbacks, the contents key among them, are still in
// place, and only then cuts the frame loose. The callbacks capture this window, and the frame
// outlives this destructor's body because Qt deletes child widgets later, in the QWidget
// destructor.
TfmBaseSQLBuilder::~TfmBaseSQLBuilder() {
  if (FQueryBuilderFrame) {
    FQueryBuilderFrame->SaveQueryToRegistry();
    FQueryBuilderFrame->StorePlanSplitters();
    // The frame goes with the window's children: nothing of it reaches
    // this window any more.
    disconnect(FQueryBuilderFrame->Pages(), nullptr, this, nullptr);
    FQueryBuilderFrame->OnChange = nullptr;
    FQueryBuilderFrame->OnActionsUpdate = nullptr;
    FQueryBuilderFrame->OnChangeFilename = nullptr;
    FQueryBuilderFrame->OnExecuted = nullptr;
    FQueryBuilderFrame->OnShowError = nullptr;
    FQueryBuilderFrame->OnClearMessage = nullptr;
    FQueryBuilderFrame->OnGetContentsKey = nullptr;
  }
  FQueryBuilderFrame = nullptr;
  // Leaving the list is what frees the window's number for reuse.
  AllBuilders().removeAll(this);
}

QString TfmBaseSQLBuilder::ObjectName() const {
  return GetMessageString(QStringLiteral("sSQLBuilder"), QStringLiteral("Visual Query Builder"));
}

QString TfmBaseSQLBuilder::FormSettingsSection() const {
  return SQLBuilderSection(FQBNumber);
}

// The window's own actions come first, so a name known to both resolves to the window's. Before
// the frame exists, an unknown name gives null, and UpdateWindowActions uses such a null to tell
// that the actions are not built yet.
QAction *TfmBaseSQLBuilder::Action(const QString &Name) const {
  if (QAction *a = ObjectActions()->ActionByName(Name))
    return a;
  return FQueryBuilderFrame ? FQueryBuilderFrame->Action(Name) : nullptr;
}

// BuildActions takes actions from the frame that BuildWindow makes, so the first two calls cannot
// be swapped. DoLoadSettings uses the object list controller without a test, so BuildWindow must
// also have run before settings are loaded.
void TfmBaseSQLBuilder::FormCreate() {
  BuildWindow();
  BuildActions();
  TfmBaseDBDependTool::FormCreate();
  FormatCaption();
}

// Creates the frame, binds its callbacks, and then lays out the message pane and the object list.
// The two message callbacks use the pane's widgets untested, so nothing may report or clear a
// message before those widgets are made further down.
void TfmBaseSQLBuilder::BuildWindow() {
  FQueryBuilderFrame = CreateQueryBuilderFrame();
  FQueryBuilderFrame->Init();
  FQueryBuilderFrame->OnChangeFilename = [this] { FormatCaption(); };
  FQueryBuilderFrame->OnChange = [this] { UpdateBuilderActions(); };
  FQueryBuilderFrame->OnActionsUpdate = [this] { UpdateWindowActions(); };
  // Clearing empties the text in both cases, but the pane stays open only if it was open already
  // and the frame asks to keep it. The test is isHidden rather than isVisible, because isVisible
  // is also false while the window itself is not shown.
  FQueryBuilderFrame->OnClearMessage = [this](bool keepVisible) {
    ShowMessagePane(keepVisible && !FpaMessage->isHidden(), QString(), false);
  };
  FQueryBuilderFrame->OnShowError = [this](const QString &message) {
    ShowMessagePane(true, message, true);
  };
  // Each database keeps this window's query under its own key.
  FQueryBuilderFrame->OnGetContentsKey = [this](TManagerDatabase *database) {
    // Without a database or a server kind there is no key, and the answer is an empty string. Two
    // windows on one database pass different numbers, so each asks for a key of its own.
    TBaseServer *server = GetServerKind();
    if (!database || !server)
      return QString();
    return SQLBuilderContentsKey(server->GetDBFormsKey(), database->Alias(), FQBNumber);
  };

  // The pane is made without a parent; the splitter takes ownership when the pane is added to it.
  FpaMessage = new QWidget;
  FpaMessage->setObjectName(QStringLiteral("paMessage"));
  auto *messageLayout = new QHBoxLayout(FpaMessage);
  messageLayout->setContentsMargins(0, 0, 0, 0);
  FErrorImage = new QLabel;
  FErrorImage->setObjectName(QStringLiteral("ErrorImage"));
  FErrorImage->setPixmap(
      QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32));
  FErrorImage->setFixedWidth(40);
  FErrorImage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  FErrorImage->hide();
  FmmMessage = new QPlainTextEdit;
  FmmMessage->setObjectName(QStringLiteral("mmMessage"));
  FmmMessage->setReadOnly(true);
  messageLayout->addWidget(FErrorImage);
  messageLayout->addWidget(FmmMessage, 1);
  auto *spMessage = new QSplitter(Qt::Vertical);
  spMessage->setObjectName(QStringLiteral("spMessage"));
  spMessage->addWidget(FQueryBuilderFrame);
  spMessage->addWidget(FpaMessage);
  // The user can drag the message pane shut but not the query frame. The sizes act as proportions,
  // so a shown pane starts with about 70 parts against 600 for the frame.
  spMessage->setCollapsible(0, false);
  spMessage->setStretchFactor(0, 6);
  spMessage->setSizes({600, 70});
  FpaMessage->hide();
  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  work->addWidget(spMessage);

  // The database's objects: dragged onto the work area or double-clicked.
  FtlObjects = CreateBuilderObjectList([this] { AddSelectedObjects(); });
  FpmObjects = new TBarPopupMenu(BarManager());
  FpmObjects->setObjectName(QStringLiteral("pmObjects"));
  // The controller gets both the list and the menu, so both must exist by now. The same menu later
  // becomes the drop-down of the Show Objects button.
  FObjectListController = new TObjectListController(FtlObjects, FpmObjects, this);
  // The stored order's default; the menu then offers the nearest one.
  FObjectListController->SetSortOrder(soBySchemaName);
  TNavBarGroup *objects =
      NavBar()->AddGroup(QStringLiteral("Objects"), QStringLiteral("ngObjects"));
  objects->SetControl(FtlObjects);
  objects->SetClientHeight(320);
}

// Adds the window's own actions first, because the toolbar and navigation code below finds them by
// name. A name that neither the window nor the frame knows would give a null action, which the
// helpers dereference, so renaming an action means changing its uses here too.
void TfmBaseSQLBuilder::BuildActions() {
  TBarManager *bm = BarManager();
  bmBar1()->SetCaption(QStringLiteral("Query Builder"));
  // The window's own commands beside the frame's.
  auto own = [this](const char *name, const QString &caption, int image,
                    std::function<void()> run) {
    QAction *a = ObjectActions()->AddAction(QLatin1String(name), caption);
    // The image number travels with the action as a property, and AddToolbarButton reads it back
    // when it makes the button.
    a->setProperty("imageIndex", image);
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  own("aCreateView", GetMessageString(QStringLiteral("sCreateView"), QStringLiteral("Create View")),
      199, [this] { CreateViewCommand(); })
      ->setToolTip(GetMessageString(QStringLiteral("sCreateViewHint"),
                                    QStringLiteral("Create view based on this query")));
  own("aPrintPreview",
      GetMessageString(QStringLiteral("sPrintPreview"), QStringLiteral("Print Preview")), 20, [this] {
        // With no active builder page nothing happens. The preview and the print setup work on the
        // same FPrintOptions, so what is confirmed in the setup holds for the next preview of this
        // window.
        if (TCustomQueryBuilder *page = FQueryBuilderFrame->ActiveBuilderPage())
          ShowQBPrintPreview(page, &FPrintOptions, this);
      });
  own("aPrintSetup", GetMessageString(QStringLiteral("sPrintSetup"), QStringLiteral("Print setup")),
      110, [this] { EditQBPrintOptions(&FPrintOptions, this); });

  auto button = [this](QAction *a, bool group) { return AddToolbarButton(a, group); };
  // A toolbar button with a drop-down of two more commands.
  auto dropDown = [&](QAction *a, bool group, const char *first, const char *second,
                      const QString &menuName) {
    // A click runs the main action and the arrow opens the two others: aLoadQuery, for example,
    // drops down aLoadSQL and aLoadDiagram.
    TBarButton *b = button(a, group);
    b->SetButtonStyle(TBarButton::bsDropDown);
    auto *menu = new TBarPopupMenu(bm);
    menu->setObjectName(menuName);
    for (const char *name : {first, second})
      menu->ItemLinks()->Add(bm->CreateActionButton(Action(QLatin1String(name))));
    b->SetDropDownMenu(menu);
    return b;
  };
  auto frame = [this](const char *name) { return FQueryBuilderFrame->Action(QLatin1String(name)); };
  // Execute drops down the run menu: whether a run shows the query's plan
  // first, as the query builder option keeps it for every builder window.
  FbbExplainOnExec = ObjectActions()->AddAction(QStringLiteral("bbExplainOnExec"),
                                                QStringLiteral("Explain Query on Execution"));
  FbbExplainOnExec->setToolTip(QStringLiteral("Show Execution Plan on Query Execution"));
  FbbExplainOnExec->setCheckable(true);
  // Connected to triggered, which a user's click emits but setChecked does not.
  // FollowExplainOption can therefore set the check mark without coming back here and writing the
  // option again.
  connect(FbbExplainOnExec, &QAction::triggered, this, [this](bool on) {
    if (TBaseAppSettings *settings = GetAppSettings())
      settings->Tools()->QueryBuilder()->SetExplainQuery(on);
    FollowExplainOption();
  });
  FollowExplainOption();
  TBarButton *execute = button(frame("aRunQuery"), true);
  FpmRun = new TBarPopupMenu(bm);
  FpmRun->setObjectName(QStringLiteral("pmRun"));
  FpmRun->ItemLinks()->Add(bm->CreateActionButton(FbbExplainOnExec));
  execute->SetButtonStyle(TBarButton::bsDropDown);
  execute->SetDropDownMenu(FpmRun);
  for (const char *name : {"aExplainQuery", "aClearQuery"})
    button(frame(name), false);
  for (const char *name : {"aCreateView", "aPrintPreview", "aPrintSetup"})
    button(Action(QLatin1String(name)), false);
  dropDown(frame("aLoadQuery"), true, "aLoadSQL", "aLoadDiagram", QStringLiteral("pmLoadQuery"));
  dropDown(frame("aSaveQuery"), false, "aSaveSQL", "aSaveDiagram", QStringLiteral("pmSaveQuery"));
  button(frame("aCommitTransaction"), true);
  button(frame("aRollbackTransaction"), false);
  button(frame("aExportData"), true);
  button(frame("aExportAsInsert"), false);
  // "Show Objects": the object list's menu.
  // Made by the manager, which then knows it by name: a stored or reset
  // layout finds it there.
  FbbShowObjects = bm->CreateButton(QStringLiteral("bbShowObjects"));
  FbbShowObjects->SetCaption(
      GetMessageString(QStringLiteral("sShowObjects"), QStringLiteral("Show Objects")));
  FbbShowObjects->SetButtonStyle(TBarButton::bsDropDown);
  FbbShowObjects->SetDropDownMenu(FpmObjects);
  // The button has no command of its own, so a click on its face opens the same menu as its arrow,
  // at the mouse position.
  FbbShowObjects->OnClick = [this](TBarItem *) {
    FpmObjects->Popup(QCursor::pos());
  };
  bmBar1()->ItemLinks()->Add(FbbShowObjects, true);

  // Navigation groups.
  auto link = [this](TNavBarGroup *group, QAction *a, const QString &caption) {
    // The item name is built from the action name without its first letter, plus the group's name:
    // aLoadDiagram in a group named nbgBuilder gives nbiLoadDiagramnbgBuilder. The group part
    // keeps the names apart if one action is linked in two groups.
    TNavBarItem *item = NavBar()->CreateItem(caption, QStringLiteral("nbi") + a->objectName().mid(1) +
                                                          group->objectName());
    item->SetAction(a);
    group->CreateLink(item);
  };
  link(ngGeneral(), frame("aRunQuery"), QStringLiteral("Execute query"));
  AddExecutionItems();
  link(ngGeneral(), frame("aExplainQuery"), QStringLiteral("Explain query"));
  link(ngGeneral(), frame("aClearQuery"), QStringLiteral("Clear query"));
  link(ngGeneral(), Action(QStringLiteral("aCreateView")), QStringLiteral("Create view"));
  link(ngGeneral(), Action(QStringLiteral("aPrintPreview")), QStringLiteral("Print preview"));
  link(ngGeneral(), Action(QStringLiteral("aPrintSetup")), QStringLiteral("Print setup"));
  FnbgBuilder = NavBar()->AddGroup(QStringLiteral("Visual Builder"), QStringLiteral("nbgBuilder"));
  link(FnbgBuilder, frame("aLoadDiagram"), QStringLiteral("Load diagram"));
  link(FnbgBuilder, frame("aSaveDiagram"), QStringLiteral("Save diagram"));
  FnbgEdit = NavBar()->AddGroup(QStringLiteral("Edit"), QStringLiteral("nbgEdit"));
  link(FnbgEdit, frame("aLoadSQL"), QStringLiteral("Load query"));
  link(FnbgEdit, frame("aSaveSQL"), QStringLiteral("Save query"));
  FnbgData = NavBar()->AddGroup(QStringLiteral("Data Management"), QStringLiteral("nbgData"));
  link(FnbgData, frame("aCommitTransaction"), QStringLiteral("Commit transaction"));
  link(FnbgData, frame("aRollbackTransaction"), QStringLiteral("Rollback transaction"));
  link(FnbgData, frame("aExportData"), QStringLiteral("Export data"));
  link(FnbgData, frame("aExportAsInsert"), QStringLiteral("Export as SQL script"));
  // The Print group takes the result frame's print preview commands while
  // its print page shows.
  FnbgPrint = NavBar()->AddGroup(QStringLiteral("Print"), QStringLiteral("nbgPrint"));
  // These items start without an action. UpdateWindowActions binds them by position, so their
  // order here must match the action names listed there.
  for (const auto &[caption, name] : {std::pair{"Page setup", "nbiPageSetup"},
                                      {"Print", "nbiPrintData"},
                                      {"Load report", "nbiLoadReport"},
                                      {"Save report", "nbiSaveReport"}}) {
    TNavBarItem *item = NavBar()->CreateItem(QLatin1String(caption), QLatin1String(name));
    FnbgPrint->CreateLink(item);
    FPrintItems << item;
  }
  FnbgPrint->SetVisible(false);
  BindFrameActions();
  connect(FQueryBuilderFrame->Pages(), &QTabWidget::currentChanged, this,
          [this] { UpdateBuilderActions(); });
  // Comes last, when all buttons, groups and items exist, to give them their first state.
  UpdateBuilderActions();
}

// Makes a toolbar button for an action of the window or the frame and names it after the action,
// so aRunQuery becomes bbRunQuery. An action with no imageIndex property reads as 0 and gets no
// image set here.
TBarButton *TfmBaseSQLBuilder::AddToolbarButton(QAction *a, bool group) {
  // The window's own shortcut context: F9 works wherever the focus is.
  a->setShortcutContext(Qt::WindowShortcut);
  // Qt fires an action's shortcut only through a widget the action belongs to, so it is added to
  // the window as well as to the toolbar.
  if (!actions().contains(a))
    addAction(a);
  TBarButton *b = BarManager()->CreateActionButton(a);
  b->setObjectName(QStringLiteral("bb") + a->objectName().mid(1));
  if (int image = a->property("imageIndex").toInt(); image > 0)
    b->SetImageIndex(image);
  bmBar1()->ItemLinks()->Add(b, group);
  return b;
}

// Call this to refresh, not UpdateWindowActions, so that the frame's state is brought up to date
// first. UpdateWindowActions must not call it in turn, or the two would recurse.
void TfmBaseSQLBuilder::UpdateBuilderActions() {
  // The frame's update ends in the window's.
  if (FQueryBuilderFrame)
    FQueryBuilderFrame->UpdateActions();
}

// Brings the button and the frame in line with the shared option. As it runs on every window
// update, a change made in another builder window shows here at the next refresh.
void TfmBaseSQLBuilder::FollowExplainOption() {
  // Without the program's settings the button keeps its own state.
  TBaseAppSettings *settings = GetAppSettings();
  const bool on = settings ? settings->Tools()->QueryBuilder()->ExplainQuery()
                           : FbbExplainOnExec && FbbExplainOnExec->isChecked();
  if (FbbExplainOnExec)
    FbbExplainOnExec->setChecked(on);
  if (FQueryBuilderFrame)
    FQueryBuilderFrame->SetExplainOnRun(on);
}

// The frame can call this through OnActionsUpdate before BuildActions has run; the missing
// aCreateView action then ends it early. The later tests for null groups serve the same stage,
// when only some of the parts exist.
void TfmBaseSQLBuilder::UpdateWindowActions() {
  if (!FQueryBuilderFrame || !Action(QStringLiteral("aCreateView")))
    return;
  FollowExplainOption();
  QAction *view = Action(QStringLiteral("aCreateView"));
  // A view needs a database and a SELECT query with a usable source. A command that is hidden is
  // disabled too, and CreateViewCommand relies on this enabled state as its only check.
  view->setEnabled(view->isVisible() && ManagerDatabase() && FQueryBuilderFrame->IsSelectQuery() &&
                   FQueryBuilderFrame->HasViewSource(AllowProcInView()));
  Action(QStringLiteral("aPrintPreview"))
      ->setEnabled(FQueryBuilderFrame->ActivePage() == TQueryBuilderFrame::bapBuilder);
  const auto page = FQueryBuilderFrame->ActivePage();
  if (FnbgBuilder)
    FnbgBuilder->SetVisible(page == TQueryBuilderFrame::bapBuilder);
  if (FnbgEdit)
    FnbgEdit->SetVisible(page == TQueryBuilderFrame::bapEdit);
  // This group depends on whether a data frame exists, not on the page shown, so it stays visible
  // when the user goes back to the diagram or the SQL text.
  if (FnbgData)
    FnbgData->SetVisible(FQueryBuilderFrame->DataFrame() != nullptr);
  if (FnbgPrint) {
    TBaseDataFrame *data = FQueryBuilderFrame->DataFrame();
    // Each new data frame is connected when an update first sees it. Its page changes then lead
    // back to a refresh, which is how the Print group appears and disappears.
    if (data && FWatchedDataFrame != data) {
      FWatchedDataFrame = data;
      connect(data, &TBaseDataFrame::ActivePageChanged, this,
              &TfmBaseSQLBuilder::UpdateBuilderActions, Qt::UniqueConnection);
    }
    TfmDataPrnPrvw *preview = data ? data->PrnPreview() : nullptr;
    // A non-null preview implies a non-null data frame, so the last test can use data directly.
    const bool print =
        preview && page == TQueryBuilderFrame::bapResult && data->IsPrintPageActive();
    // Matched by index with FPrintItems: item 2, Load report, gets aFileLoad. When the print page
    // is not showing, the items are given null and let go of the preview's actions.
    static const char *const actions[] = {"aPageSetup", "aPrint", "aFileLoad", "aFileSave"};
    for (int i = 0; i < FPrintItems.size(); ++i)
      FPrintItems[i]->SetAction(print ? preview->Action(QLatin1String(actions[i])) : nullptr);
    FnbgPrint->SetVisible(print);
  }
  // With fewer than two object types there is nothing to choose between, so the button is hidden.
  if (FbbShowObjects && FObjectListController)
    FbbShowObjects->SetVisible(FObjectListController->ObjectTypeCount() >= 2);
}

void TfmBaseSQLBuilder::CreateViewCommand() {
  if (!Action(QStringLiteral("aCreateView"))->isEnabled())
    return;
  if (CreateView(FQueryBuilderFrame->ViewColumnNames()))
    FObjectListController->RefreshList(true);
}

// Setting the current database again does nothing, so it neither asks about the transaction nor
// refills the list. The inherited call comes before the rest, so that later steps such as
// FormatCaption see the new database.
void TfmBaseSQLBuilder::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  // Cancel on the transaction question keeps the database.
  if (ManagerDatabase() && !FQueryBuilderFrame->CheckTransaction())
    return;
  TfmBaseDBDependTool::SetManagerDatabase(database);
  FQueryBuilderFrame->SetManagerDatabase(database);
  QList<int> kinds;
  GetObjectKinds(kinds);
  // The old kinds are cleared first so that they do not linger beside those of the new database,
  // and the controller gets the database only once its types are complete. The refresh after that
  // also decides anew whether Show Objects is visible.
  FObjectListController->ClearObjectTypes();
  for (int kind : kinds)
    FObjectListController->AddObjectType(kind);
  FObjectListController->SetDatabase(database);
  UpdateBuilderActions();
  ShowMessagePane(false, QString(), false);
  FormatCaption();
}

void TfmBaseSQLBuilder::RefreshObjectList() {
  FObjectListController->RefreshList(true);
}

void TfmBaseSQLBuilder::AddSelectedObjects() {
  // As a drop of the chosen objects, placed automatically.
  FQueryBuilderFrame->QueryBuilderDragDrop(FtlObjects, -1, -1);
}

// Options may be refreshed before the frame exists, in which case only the inherited part runs.
// Without program settings the frame keeps its present select-only state.
void TfmBaseSQLBuilder::RefreshOptions() {
  TfmBaseDBDependTool::RefreshOptions();
  if (!FQueryBuilderFrame)
    return;
  FQueryBuilderFrame->RefreshOptions();
  if (TBaseAppSettings *settings = GetAppSettings())
    FQueryBuilderFrame->SetOnlySelect(settings->Tools()->QueryBuilder()->OnlySelect());
  FollowExplainOption();
}

void TfmBaseSQLBuilder::DoLoadSettings() {
  TfmBaseDBDependTool::DoLoadSettings();
  if (TFormStorage *storage = FormStorage()) {
    // A value that cannot be read leaves the controller's.
    bool ok = false;
    const QVariant stored = storage->GetStoredValue(QStringLiteral("SortOrder"));
    // With nothing stored, ok stays false and the default order is used, which is why the test
    // below also accepts an invalid value. A stored "abc" converts to 0 with ok false and is
    // skipped, and so is a number outside the range. The range test needs soByTypeName to stay the
    // first order and soBySchemaName the last.
    const int order = stored.isValid() ? stored.toInt(&ok) : int(soBySchemaName);
    if ((ok || !stored.isValid()) && order >= soByTypeName && order <= soBySchemaName)
      FObjectListController->SetSortOrder(TObjectSortOrder(order));
    const QVariant tree = storage->GetStoredValue(QStringLiteral("ListAsTree"));
    if (tree.isValid())
      FObjectListController->SetListAsTree(tree.toBool());
  }
}

void TfmBaseSQLBuilder::DoSaveSettings() {
  if (TFormStorage *storage = FormStorage()) {
    // The order is stored as its number, so renumbering TObjectSortOrder would change the meaning
    // of settings already saved.
    storage->SetStoredValue(QStringLiteral("SortOrder"), int(FObjectListController->SortOrder()));
    storage->SetStoredValue(QStringLiteral("ListAsTree"), FObjectListController->ListAsTree());
  }
  TfmBaseDBDependTool::DoSaveSettings();
}

// Takes the node text as the object name, so the list must show plain names. With nothing selected
// the result is empty.
QStringList SelectedObjectNames(TTreeList *List) {
  QStringList names;
  for (TTreeListNode *node : List->SelectedNodes())
    names << node->Text();
  return names;
}

// The list is made without a parent, and the caller must place it, as BuildWindow does through the
// navigation group. Add is copied into the double-click handler and called untested, so it must
// not be empty and whatever it captures must outlive the list. Editing is off, which leaves the
// double click free for adding.
TTreeList *CreateBuilderObjectList(std::function<void()> Add) {
  auto *list = new TTreeList;
  list->setObjectName(QStringLiteral("tlObjects"));
  list->CreateColumn(QStringLiteral("Name"));
  list->SetShowHeader(false);
  list->setRootIsDecorated(false);
  list->SetMultiSelect(true);
  list->SetEditing(false);
  list->SetDragMode(tdmAutomatic);
  list->SetImages(SharedMenuImages());
  list->OnNodeDblClick = [Add](TTreeListNode *) { Add(); };
  return list;
}

// The builder page names the diagram file; the other pages, the result page included, name the SQL
// file. Without a database the alias is empty.
void TfmBaseSQLBuilder::FormatCaption() {
  const QString alias = ManagerDatabase() ? ManagerDatabase()->Alias() : QString();
  QString file;
  if (FQueryBuilderFrame)
    file = FQueryBuilderFrame->ActivePage() == TQueryBuilderFrame::bapBuilder
               ? FQueryBuilderFrame->DiagramFileName()
               : FQueryBuilderFrame->SQLFileName();
  setWindowTitle(FormatSQLBuilderCaption(file, alias));
  TfmBaseDBDependTool::FormatCaption();
}

// The transaction question comes before the inherited checks, and a refusal there keeps the window
// open. CloseWithoutQuestions skips that question altogether.
bool TfmBaseSQLBuilder::CloseQuery() {
  if (!CloseWithoutQuestions() && !FQueryBuilderFrame->CheckTransaction(true))
    return false;
  return TfmBaseDBDependTool::CloseQuery();
}

// Runs and checks nothing on the server; it only tells whether there is SQL text. Text of spaces
// and line breaks alone counts as none.
bool TfmBaseSQLBuilder::Compile() {
  return FQueryBuilderFrame && !FQueryBuilderFrame->SQL().trimmed().isEmpty();
}

// The text is replaced even when the pane is being hidden, so an old message cannot reappear
// later. The warning icon needs both a shown pane and an error, and moving the cursor to the end
// scrolls a long message to its last lines.
void TfmBaseSQLBuilder::ShowMessagePane(bool Show, const QString &Text, bool IsError) {
  FErrorImage->setVisible(Show && IsError);
  FpaMessage->setVisible(Show);
  FmmMessage->setPlainText(Text);
  FmmMessage->moveCursor(QTextCursor::End);
}
