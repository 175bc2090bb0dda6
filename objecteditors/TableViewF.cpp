/*
 * Drives the table editor window: a Properties page, list pages for fields, partitions, indices,
 * foreign keys and triggers, and an explorer tree, side bar and tool bar that act on the same
 * table. The window keeps the table's name and looks the table up again through EditedTable. The
 * constructor builds pages and actions, FormCreate puts the list frames into them, and
 * SetManagerDatabase and SetObjectName then decide which pages show. Changes come back through
 * NeedRefresh, which rereads the pages and explorer kinds they touch. Truncation runs on a worker
 * thread, with a timer that breaks a wait for a metadata lock.
 */
#include "objecteditors/TableViewF.h"

#include "foundation/core/SafeThread.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "dataview/MyDataFm.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "objecteditors/AddColumnF.h"
#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/AddIndexF.h"
#include "objecteditors/CreateFromTableF.h"
#include "objecteditors/FieldsFm.h"
#include "objecteditors/ForeignFm.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/IndicesFm.h"
#include "objecteditors/OptimizeFieldTypesF.h"
#include "objecteditors/PartitionsFm.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/RoutineRules.h"
#include "objecteditors/TriggerF.h"
#include "objecteditors/TriggersFm.h"
#include "objecteditors/VViewF.h"
#include "objecteditors/TablePropFm.h"
#include "objecteditors/TruncateThread.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "shell/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Null when there are no settings, no tool options, or options of another class, so callers test
// the result. Without options the status panel shows and GetDefaultPageIndex names no page.
TMyTableEditorOptions *TableEditorOptions() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Tools()
             ? qobject_cast<TMyTableEditorOptions *>(settings->Tools()->TableEditor())
             : nullptr;
}

// The object type of each explorer kind and the image of its items.
int KindImage(int kind) {
  return GetObjectTypeImageIndex(kind);
}

} // namespace

// The list frames do not exist until FormCreate, so the action handlers connected here ask for the
// active frame when they run instead of capturing one.
TfmTableView::TfmTableView(QWidget *owner) : TfmDBDependObjWithExplorer(owner) {
  setWindowTitle(QStringLiteral("Table Editor"));
  aShowOptions()->setText(QStringLiteral("Table Editor Options"));
  tsEdit()->SetCaption(QStringLiteral("&Properties"));
  auto *edit = new QVBoxLayout(tsEdit());
  edit->setContentsMargins(4, 4, 4, 4);
  auto *paTableProperties = new QWidget(tsEdit());
  paTableProperties->setObjectName(QStringLiteral("paTableProperties"));
  auto *props = new QHBoxLayout(paTableProperties);
  props->setContentsMargins(0, 0, 0, 0);
  FTablePropFrame = CreateFrame<TfrmTableProp>(paTableProperties);
  FTablePropFrame->setObjectName(QStringLiteral("TablePropFrame"));
  // The stretch factors 3 and 2 share the width: of 1000 pixels the properties get about 600 and
  // the status panel 400, as far as the minimum widths allow.
  props->addWidget(FTablePropFrame, 3);
  auto *statusBox = new QWidget(paTableProperties);
  auto *status = new QVBoxLayout(statusBox);
  status->setContentsMargins(0, 0, 0, 0);
  FbuHideTableStatus = new QToolButton(statusBox);
  FbuHideTableStatus->setObjectName(QStringLiteral("buHideTableStatus"));
  FbuHideTableStatus->setText(QStringLiteral("x"));
  FbuHideTableStatus->setToolTip(QStringLiteral("Hide Table Status"));
  FtlTableStatus = new TTreeList(statusBox);
  FtlTableStatus->setObjectName(QStringLiteral("tlTableStatus"));
  FtlTableStatus->setAccessibleName(QStringLiteral("Table Status"));
  FtlTableStatus->CreateColumn(QStringLiteral("Table Status"))
      ->setObjectName(QStringLiteral("tlTableStatusName"));
  FtlTableStatus->CreateColumn()->setObjectName(QStringLiteral("tlTableStatusValue"));
  FtlTableStatus->SetShowHeader(false);
  FtlTableStatus->SetEditing(false);
  FtlTableStatus->setRootIsDecorated(false);
  FtlTableStatus->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  FtlTableStatus->header()->setStretchLastSection(true);
  // A starting value. FillTableStatus raises it when the texts need more room and does not go
  // below it.
  statusBox->setMinimumWidth(240);
  FtlTableStatus->setBackgroundRole(QPalette::Button);
  auto *statusTitle = new QHBoxLayout;
  statusTitle->addWidget(new QLabel(QStringLiteral("Table Status"), statusBox), 1);
  statusTitle->addWidget(FbuHideTableStatus);
  status->addLayout(statusTitle);
  status->addWidget(FtlTableStatus, 1);
  props->addWidget(statusBox, 2);
  edit->addWidget(paTableProperties);
  FlaComment = new QLabel(QStringLiteral("Description"), tsEdit());
  FlaComment->setObjectName(QStringLiteral("laComment"));
  FmmComment = new QPlainTextEdit(tsEdit());
  FmmComment->setObjectName(QStringLiteral("mmComment"));
  FlaComment->setBuddy(FmmComment);
  edit->addWidget(FlaComment);
  edit->addWidget(FmmComment, 1);
  connect(FmmComment, &QPlainTextEdit::textChanged, this, [this] { ObjectPropertyChanged(); });
  connect(FbuHideTableStatus, &QToolButton::clicked, this, [this] {
    // The choice is kept in the editor options, not in the window; UpdateTableStatusVisible reads
    // it back from there.
    if (TMyTableEditorOptions *o = TableEditorOptions())
      o->SetShowTableStatus(false);
    UpdateTableStatusVisible();
  });

  // Each page goes in right behind the one made before it, so the tabs run Properties, Fields,
  // Partitions, Indices, Foreign Keys, Triggers, and pages that stood after Properties move behind
  // them.
  FtsFields = InsertPageAfter(tsEdit(), QStringLiteral("&Fields"), QStringLiteral("tsFields"));
  FtsPartitions =
      InsertPageAfter(FtsFields, QStringLiteral("Partiti&ons"), QStringLiteral("tsPartitions"));
  FtsIndices =
      InsertPageAfter(FtsPartitions, QStringLiteral("&Indices"), QStringLiteral("tsIndices"));
  FtsForeignKeys =
      InsertPageAfter(FtsIndices, QStringLiteral("Foreign &Keys"), QStringLiteral("tsForeignKeys"));
  FtsTriggers =
      InsertPageAfter(FtsForeignKeys, QStringLiteral("T&riggers"), QStringLiteral("tsTriggers"));
  tsData()->SetCaption(QStringLiteral("D&ata"));
  // Puts a named host panel into the page. A list frame placed in the panel then has the page as
  // its grandparent, the nesting that ActivePageChanged relies on.
  auto panel = [](TTabSheet *page, const QString &name) {
    auto *panel = new QWidget(page);
    panel->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
  };
  FpaFields = panel(FtsFields, QStringLiteral("paFields"));
  FpaIndices = panel(FtsIndices, QStringLiteral("paIndices"));
  FpaForeign = panel(FtsForeignKeys, QStringLiteral("paForeign"));
  FpaTriggers = panel(FtsTriggers, QStringLiteral("paTriggers"));
  // This frame sits directly on its page and is not part of ListFrames(), so loops over the list
  // frames pass it by. FormCreate, SetObjectName and LoadObjectToFields serve it separately.
  FfrmPartitions = CreateFrame<TPartitionsFrame>(FtsPartitions);
  FfrmPartitions->setObjectName(QStringLiteral("frmPartitions"));
  auto *partitions = new QVBoxLayout(FtsPartitions);
  partitions->setContentsMargins(0, 0, 0, 0);
  partitions->addWidget(FfrmPartitions);
  tsEdit()->SetHelpContext(207);
  FtsFields->SetHelpContext(5432);
  FtsIndices->SetHelpContext(5434);
  FtsForeignKeys->SetHelpContext(5435);
  FtsTriggers->SetHelpContext(5436);
  tsData()->SetHelpContext(5437);

  TActionList *actions = ObjectActions();
  FaTruncate = actions->AddAction(QStringLiteral("aTruncate"), QStringLiteral("Truncate Table"));
  FaCreateView =
      actions->AddAction(QStringLiteral("aCreateView"), QStringLiteral("Create View..."));
  FaCreateView->setToolTip(QStringLiteral("Create new view from this table"));
  FaCreateProc =
      actions->AddAction(QStringLiteral("aCreateProc"), QStringLiteral("Create Procedure..."));
  FaCreateProc->setToolTip(QStringLiteral("Create new procedure from this table"));
  FaCreateFunc =
      actions->AddAction(QStringLiteral("aCreateFunc"), QStringLiteral("Create Function..."));
  FaCreateFunc->setToolTip(QStringLiteral("Create new function from this table"));
  FaOptimizeFieldTypes = actions->AddAction(QStringLiteral("aOptimizeFieldTypes"),
                                            QStringLiteral("Optimize Field types"));
  connect(FaTruncate, &QAction::triggered, this, &TfmTableView::aTruncateExecute);
  // The table commands close the tool bar, in one group.
  const std::tuple<QAction *, const char *, int> buttons[] = {{FaTruncate, "bTruncate", 236},
                                                              {FaCreateView, "bbCreateView", 281},
                                                              {FaCreateProc, "bbCreateProc", 280},
                                                              {FaCreateFunc, "bbCreateFunc", 366}};
  for (const auto &[action, name, image] : buttons) {
    TBarButton *button = BarManager()->CreateActionButton(action);
    button->setObjectName(QString::fromLatin1(name));
    button->SetImageIndex(image);
    // The second argument is true for Truncate alone, the first of the four, so the group begins
    // there and the other three join it.
    bmBar1()->ItemLinks()->Add(button, action == FaTruncate);
  }
  // The numbers are the object types CreateObjectFromTable switches on: 30 for a view, 9 for a
  // function. The procedure, type 8, has its own handler because it asks for the operation first.
  connect(FaCreateView, &QAction::triggered, this, [this] { CreateFromThisTable(30); });
  connect(FaCreateFunc, &QAction::triggered, this, [this] { CreateFromThisTable(9); });
  connect(FaCreateProc, &QAction::triggered, this, &TfmTableView::aCreateProcExecute);
  connect(FaOptimizeFieldTypes, &QAction::triggered, this,
          &TfmTableView::aOptimizeFieldTypesExecute);
  FaNewItem = actions->AddAction(QStringLiteral("bbNewItem"), QStringLiteral("New"));
  FaEditItem = actions->AddAction(QStringLiteral("bbEditItem"), QStringLiteral("Edit"));
  FaDeleteItem = actions->AddAction(QStringLiteral("bbDeleteItem"), QStringLiteral("Delete"));
  FaDuplicateItem =
      actions->AddAction(QStringLiteral("bbDuplicateItem"), QStringLiteral("Duplicate"));
  connect(FaNewItem, &QAction::triggered, this, &TfmTableView::bbNewItemClick);
  connect(FaEditItem, &QAction::triggered, this, &TfmTableView::bbEditItemClick);
  connect(FaDeleteItem, &QAction::triggered, this, &TfmTableView::bbDeleteItemClick);
  connect(FaDuplicateItem, &QAction::triggered, this, &TfmTableView::bbDuplicateItemClick);
  FaNavBarAddItem =
      actions->AddAction(QStringLiteral("aNavBarAddItem"), QStringLiteral("Add Item"));
  FaNavBarEditItem = actions->AddAction(QStringLiteral("aNavBarEditItem"), QStringLiteral("Edit"));
  FaNavBarDropItem = actions->AddAction(QStringLiteral("aNavBarDropItem"), QStringLiteral("Drop"));
  // The frame is looked up at the click, so this one action serves whichever list page is shown.
  // On a page without a list there is no frame and nothing happens.
  connect(FaNavBarAddItem, &QAction::triggered, this, [this] {
    if (TfrmSubitemList *frame = ActiveListFrame())
      frame->Add();
  });
  connect(FaNavBarEditItem, &QAction::triggered, this, [this] {
    if (TfrmSubitemList *frame = ActiveListFrame())
      frame->Edit();
  });
  connect(FaNavBarDropItem, &QAction::triggered, this, [this] {
    if (TfrmSubitemList *frame = ActiveListFrame())
      frame->Drop();
  });

  TTreeList *tree = tlExplorerTree();
  tree->SetMultiSelect(true);
  tree->OnSelectionChanged = [this] {
    // Keep the selection within the rule: no roots, one kind.
    TTreeList *t = tlExplorerTree();
    // The loop walks this copy, because SelectNode changes the tree's own selection meanwhile.
    const QList<TTreeListNode *> selected = t->SelectedNodes();
    if (selected.size() <= 1)
      return;
    // The last node in the list sets the kind. With fields a and b and then an index selected, the
    // kind is 3 and both fields drop out. A root drops out even when its kind matches; a root
    // selected alone stays, since the early return comes first.
    const int kind = NodeKind(selected.last());
    for (TTreeListNode *node : selected)
      if (node->Level() == 0 || NodeKind(node) != kind)
        t->SelectNode(node, false);
  };
  tree->OnNodeDblClick = [this](TTreeListNode *node) {
    // The action states may still describe the node focused before, so they are worked out again
    // before one is tested. Edit is disabled on a root, and a double click there edits nothing.
    UpdateExplorerActions();
    if (node && IsTreeListHitAtNode(tlExplorerTree()) && FaEditItem->isEnabled())
      bbEditItemClick();
  };
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    if (!tlExplorerTree()->FocusedNode())
      return;
    // The menu shows the shared actions, whose texts, icons and states must first be set for the
    // node under focus.
    UpdateExplorerActions();
    QMenu menu(this);
    menu.addAction(FaNewItem);
    menu.addAction(FaEditItem);
    menu.addAction(FaDeleteItem);
    menu.addSeparator();
    menu.addAction(FaDuplicateItem);
    menu.exec(tlExplorerTree()->viewport()->mapToGlobal(pos));
  });

  FTruncateTimer = new QTimer(this);
  FTruncateTimer->setObjectName(QStringLiteral("TruncateTimer"));
  // The timer fires once, 1.5 seconds after the truncation starts. A truncation that ends sooner
  // stops it in TruncateFinished, and the process list is not read at all.
  FTruncateTimer->setInterval(1500);
  FTruncateTimer->setSingleShot(true);
  connect(FTruncateTimer, &QTimer::timeout, this, &TfmTableView::TruncateTimerTimer);
}

TfmTableView::~TfmTableView() = default;

TTabSheet *TfmTableView::InsertPageAfter(TTabSheet *after, const QString &caption,
                                         const QString &name) {
  auto *page = new TTabSheet(caption);
  page->setObjectName(name);
  // With the earlier page at index 0 the new one goes in at 1, and the pages behind it move up by
  // one.
  cxPages()->InsertPage(cxPages()->IndexOfPage(after) + 1, page);
  return page;
}

// Second building step, after the constructor. The frames made here get the database known at this
// moment; SetManagerDatabase hands them each later one, and the Refresh methods pass the table
// name with every reload.
void TfmTableView::FormCreate() {
  CreateFieldsFrame(FFieldsFm, this, FpaFields, BarManager(), false, QString(), Database());
  CreateSubitemListFrame(FIndicesFm, this, BarManager(), QString(), Database(), FpaIndices);
  CreateSubitemListFrame(FTriggersFm, this, BarManager(), QString(), Database(), FpaTriggers);
  CreateForeignFrame(FForeignFm, this, FpaForeign, BarManager(), QString(), Database());
  // The Object group follows the focused row; the explorer learns of a
  // committed change through the explorer's notice (NeedRefresh).
  for (TfrmSubitemList *frame : ListFrames())
    frame->OnChange = [this](QObject *) { FillTableNavBar(); };
  TfmDBDependObjWithExplorer::FormCreate();
  FfrmPartitions->SetBarManager(BarManager());
  // The partitions frame reports through a callback of its own. A change on its hidden page is
  // ignored, because the Object group lists the active page's commands and is filled again when
  // the page is turned to.
  FfrmPartitions->OnActionsChange = [this](QObject *) {
    if (IsPartitionPageActive())
      FillTableNavBar();
  };
  FfrmPartitions->OnCommitted = [this] { RefreshObject(); };
  // The Object group also lists the commands of the active list page.
  cxPages()->OnChange = [this, pagesChanged = cxPages()->OnChange] {
    if (pagesChanged)
      pagesChanged();
    ActivePageChanged();
    FillTableNavBar();
  };
  // No page change has happened yet, so the shortcuts and the help context of the first page are
  // set by hand.
  ActivePageChanged();
  // The order matters: FillTableNavBar picks these items by position, 0 add, 1 edit, 2 drop, 3
  // coalesce, 4 optimize. A new item belongs at the end, and the count of five tested there must
  // change with it.
  for (QAction *action : {FaNavBarAddItem, FaNavBarEditItem, FaNavBarDropItem,
                          FfrmPartitions->aCoalescePart(), FaOptimizeFieldTypes}) {
    TNavBarItem *item = NavBar()->CreateItem(action->text(), action->objectName());
    item->SetAction(action);
    FNavBarListItems << item;
  }
  FToolsGroup = NavBar()->AddGroup(QStringLiteral("Tools"), QStringLiteral("FToolsGroup"));
  const std::pair<QAction *, const char *> tools[] = {{FaTruncate, "Truncate table"},
                                                      {FaCreateView, "Create view"},
                                                      {FaCreateProc, "Create procedure"},
                                                      {FaCreateFunc, "Create function"}};
  for (const auto &[action, caption] : tools) {
    TNavBarItem *item = NavBar()->CreateItem(
        QString::fromLatin1(caption),
        QStringLiteral("nbi") + action->objectName().mid(1)); // nbiTruncate, nbiCreateView, ...
    item->SetAction(action);
    FToolsGroup->CreateLink(item);
  }
  // Hidden until SetManagerDatabase finds a server that can truncate tables. That one test governs
  // the whole group, the view and routine commands included.
  FToolsGroup->SetVisible(false);
  // The target index is asked for at the moment of the move. The Properties group is then placed
  // by the new position of Tools, which gives General, Tools, Properties.
  NavBar()->MoveGroup(FToolsGroup, NavBar()->IndexOfGroup(ngGeneral()) + 1);
  FTablePropsGroup =
      NavBar()->AddGroup(QStringLiteral("Properties"), QStringLiteral("FTablePropsGroup"));
  NavBar()->MoveGroup(FTablePropsGroup, NavBar()->IndexOfGroup(FToolsGroup) + 1);
  auto *showStatus = new QAction(QStringLiteral("Show table status"), this);
  connect(showStatus, &QAction::triggered, this, [this] {
    if (TMyTableEditorOptions *o = TableEditorOptions())
      o->SetShowTableStatus(true);
    UpdateTableStatusVisible();
  });
  TNavBarItem *status = NavBar()->CreateItem(QStringLiteral("Show table status"),
                                             QStringLiteral("nbiShowTableStatus"));
  status->SetAction(showStatus);
  FTablePropsGroup->CreateLink(status);
  UpdateTableStatusVisible();
}

void TfmTableView::FormDestroy() {
  // Stopped before the wait below, so that no lock check starts for a window that is closing.
  FTruncateTimer->stop();
  if (FTruncateThread) {
    // The session was killed or the statement ends by itself; the result
    // is no longer reported.
    FTruncateThread->disconnect(this);
    // A pass phrase the worker asks meanwhile is still answered.
    TSafeThread::WaitServingCalls(FTruncateThread);
    // The thread object may go only after the wait, since destroying a QThread that still runs
    // crashes the program.
    delete FTruncateThread;
    FTruncateThread = nullptr;
  }
  TfmDBDependObjWithExplorer::FormDestroy();
}

QString TfmTableView::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\Tables") : QString();
}

void TfmTableView::ShowSQLHelp() {
  ShowSqlReferenceTopic(0);
}

// Searches by the window's object name, not by the text of the name box, so a rename not yet
// compiled still finds the existing table. Null without a database, while the name is empty, or
// when the list has no such table; callers must test it.
TMyTable *TfmTableView::EditedTable() const {
  TMyDatabase *db = Database();
  return db && !ObjectName().isEmpty() ? db->Tables()->FindByName(ObjectName()) : nullptr;
}

TMetaObject *TfmTableView::CreateNewObject() {
  TMyDatabase *db = Database();
  return db ? db->Tables()->Add() : nullptr;
}

TMetaObject *TfmTableView::FindObjectByName(const QString &displayName) {
  TMyDatabase *db = Database();
  return db ? db->Tables()->FindByName(ObjectNameFromDisplayName(displayName)) : nullptr;
}

// --- pages --------------------------------------------------------------------

bool TfmTableView::IsFieldsPageActive() const {
  return cxPages()->ActivePage() == FtsFields;
}
bool TfmTableView::IsIndicesPageActive() const {
  return cxPages()->ActivePage() == FtsIndices;
}
bool TfmTableView::IsForeignPageActive() const {
  return cxPages()->ActivePage() == FtsForeignKeys;
}
bool TfmTableView::IsTriggersPageActive() const {
  return cxPages()->ActivePage() == FtsTriggers;
}
bool TfmTableView::IsPartitionPageActive() const {
  return cxPages()->ActivePage() == FtsPartitions;
}

// Both the server and the engine must support foreign keys: an InnoDB table passes, a MyISAM table
// does not. Without a table the answer is no. The page and the explorer root use this same test,
// so they appear together.
bool TfmTableView::ForeignKeysAllowed() const {
  TMyTable *table = EditedTable();
  TMyDatabase *db = Database();
  if (!table || !db || !db->SupportedFeatures()->IsForeignKeysSupported())
    return false;
  const TMyTableType t = table->TableType();
  return t == TMyTableType::myttInnoDB || t == TMyTableType::myttSolidDB ||
         t == TMyTableType::myttPbxt;
}

// Asks the server alone, not the table, so the page is also offered while a table is still being
// defined.
bool TfmTableView::TriggersAllowed() const {
  TMyDatabase *db = Database();
  return db && db->SupportedFeatures()->IsTriggersSupported();
}

// Support on the server is not enough: the table must already be partitioned, or the page stays
// hidden.
bool TfmTableView::PartitionsAllowed() const {
  TMyTable *table = EditedTable();
  TMyDatabase *db = Database();
  return table && db && db->SupportedFeatures()->IsTablePartitionsSupported() &&
         table->Partitions()->PartitionType() != mptNoPartition;
}

// Has to run again whenever the database, the name or the engine may have changed. An InnoDB table
// turned into MyISAM, for example, loses its Foreign Keys tab. The tab hidden may be the one in
// front, which is why several callers go on to CheckActiveTab.
void TfmTableView::UpdatePages() {
  FtsForeignKeys->SetTabVisible(ForeignKeysAllowed());
  FtsTriggers->SetTabVisible(TriggersAllowed());
  FtsPartitions->SetTabVisible(PartitionsAllowed());
  // The description is edited in the box on the Properties page, so the separate page for it stays
  // hidden.
  tsDescription()->SetTabVisible(false);
}

// Skips frames not made yet, so it can be called before FormCreate and callers need no null tests.
// The partitions frame is not in the list; ActiveListFrame does cover it.
QList<TfrmSubitemList *> TfmTableView::ListFrames() const {
  QList<TfrmSubitemList *> frames;
  for (TfrmSubitemList *frame :
       std::initializer_list<TfrmSubitemList *>{FFieldsFm, FIndicesFm, FForeignFm, FTriggersFm})
    if (frame)
      frames << frame;
  return frames;
}

// A frame counts as shown when its grandparent is the active page: frame, host panel, page.
// Changing that nesting would switch off the keys of the frame concerned.
void TfmTableView::ActivePageChanged() {
  // Each list page's keys work only while it is shown (they share keys).
  for (TfrmSubitemList *frame : ListFrames())
    frame->EnableShortCuts(frame->parentWidget() &&
                           frame->parentWidget()->parentWidget() == cxPages()->ActivePage());
  TTabSheet *page = cxPages()->ActivePage();
  // A page without a positive help context falls back to 207, the number given to the Properties
  // page.
  AssignHelpContext(page && page->HelpContext() > 0 ? page->HelpContext() : 207);
}

// -1 stands for no page of its own choosing, when the options are missing or do not ask for the
// Fields tab.
int TfmTableView::GetDefaultPageIndex() const {
  TMyTableEditorOptions *o = TableEditorOptions();
  return o && o->OpenFieldsTab() ? cxPages()->IndexOfPage(FtsFields) : -1;
}

void TfmTableView::SetManagerDatabase(TManagerDatabase *database) {
  // The base class goes first, because Database() is read right after it and must already give the
  // new database. The result may be null, and the frames are then handed null as well.
  TfmDBDependObjWithExplorer::SetManagerDatabase(database);
  TMyDatabase *db = Database();
  if (FToolsGroup)
    FToolsGroup->SetVisible(db && db->SupportedFeatures()->IsTruncateTableSupported());
  FTablePropFrame->SetDatabase(db);
  // Edits in the properties frame are reported the same way as typing in the description box,
  // through ObjectPropertyChanged.
  FTablePropFrame->OnTablePropChange = [this](QObject *, bool) { ObjectPropertyChanged(); };
  for (TfrmSubitemList *frame : ListFrames())
    frame->SetDatabase(db);
  UpdatePages();
  CheckActiveTab(false);
  UpdateTableStatusVisible();
}

void TfmTableView::SetObjectName(const QString &name) {
  // Stored first, because the page tests below find the table through the new name.
  TfmDBDependObjWithExplorer::SetObjectName(name);
  UpdatePages();
  // Whether a table is partitioned can be told only once its name is set, so the partitions frame
  // gets its database here and not in SetManagerDatabase.
  if (FtsPartitions->TabVisible())
    FfrmPartitions->SetDatabase(Database());
  CheckActiveTab(false);
}

void TfmTableView::SetIsEditMode(bool value) {
  TfmDBDependObjWithExplorer::SetIsEditMode(value);
  FTablePropFrame->SetEditMode(value);
  // Both commands work on a table that exists on the server, so they are hidden while a new one is
  // being defined.
  FaTruncate->setVisible(value);
  FaOptimizeFieldTypes->setVisible(value);
}

void TfmTableView::LoadObjectToFields(TMetaObject *object) {
  TfmDBDependObjWithExplorer::LoadObjectToFields(object);
  auto *table = qobject_cast<TMyTable *>(object);
  if (!table)
    return;
  FTablePropFrame->EditTable(table);
  if (IsEditMode()) {
    FfrmPartitions->EditPartitions(table);
    FfrmPartitions->UpdateControls();
  }
  {
    // setPlainText emits textChanged, which would mark a table just loaded as edited. The blocker
    // lasts to the end of this inner block.
    const QSignalBlocker blocker(FmmComment);
    FmmComment->setPlainText(table->Comment());
  }
  FillTableStatus(table);
  // Only the field list is reread on a load; the other lists follow in DoRefreshObject and
  // NeedRefresh.
  RefreshFields();
}

// Carries the controls over into the table object and leaves the commit to the caller. False means
// the object is not a MySQL table, and nothing was written.
bool TfmTableView::ApplyFieldsToObject(TMetaObject *object) {
  auto *table = qobject_cast<TMyTable *>(object);
  if (!table)
    return false;
  FTablePropFrame->SaveTableInfo(table);
  table->SetName(FTablePropFrame->TableName());
  table->SetComment(FmmComment->toPlainText());
  return true;
}

namespace {

// The null test lets the Refresh methods run before FormCreate has made the frames.
void RefreshListFrame(TfrmSubitemList *frame, const QString &table, TMyDatabase *db) {
  if (frame)
    frame->RefreshItems(table, db, false);
}

} // namespace

void TfmTableView::RefreshFields() {
  RefreshListFrame(FFieldsFm, ObjectName(), Database());
}
void TfmTableView::RefreshIndices() {
  RefreshListFrame(FIndicesFm, ObjectName(), Database());
}
void TfmTableView::RefreshForeignKeys() {
  RefreshListFrame(FForeignFm, ObjectName(), Database());
}
void TfmTableView::RefreshTriggers() {
  RefreshListFrame(FTriggersFm, ObjectName(), Database());
}

// The lists are reread first. The tabs follow, since engine or partitioning may have changed on
// the server, and the side bar comes last because its links depend on the active frame and on what
// that frame can edit or drop.
void TfmTableView::DoRefreshObject() {
  TfmDBDependObjWithExplorer::DoRefreshObject();
  RefreshFields();
  RefreshIndices();
  RefreshForeignKeys();
  RefreshTriggers();
  UpdatePages();
  FillTableNavBar();
}

// Null on the Properties and Data pages, where the add, edit and drop commands of the side bar
// have no target.
TfrmSubitemList *TfmTableView::ActiveListFrame() const {
  TTabSheet *page = cxPages()->ActivePage();
  if (page == FtsFields)
    return FFieldsFm;
  if (page == FtsPartitions)
    return FfrmPartitions;
  if (page == FtsIndices)
    return FIndicesFm;
  if (page == FtsForeignKeys)
    return FForeignFm;
  if (page == FtsTriggers)
    return FTriggersFm;
  return nullptr;
}

// The links are only added here, so the method counts on RefreshNavBar to leave a fresh group each
// time. The check for five items covers calls made before FormCreate has filled the list.
void TfmTableView::FillTableNavBar() {
  RefreshNavBar();
  TfrmSubitemList *frame = ActiveListFrame();
  if (!frame || FNavBarListItems.size() != 5)
    return;
  TNavBarGroup *group = ngObject();
  const int kind = frame->GetSubitemType();
  group->SetCaption(GetObjectTypeNames(kind));
  const QString name = GetObjectTypeName(kind).toLower();
  QString drop;
  // The kinds are 4 for fields, 3 for indices, 7 for foreign keys, 39 for triggers and 159 for
  // partitions. The first four also mark the explorer roots and the notices in NeedRefresh.
  switch (kind) {
  case 4:
    drop = QStringLiteral("Drop Selected Field(s)");
    break;
  case 3:
    drop = QStringLiteral("Drop Selected Index(es)");
    break;
  case 7:
    drop = QStringLiteral("Drop Selected Foreign Key(s)");
    break;
  case 39:
    drop = QStringLiteral("Drop Selected Triggers(s)");
    break;
  case 159:
    drop = QStringLiteral("Drop Selected Partition");
    break;
  default:
    drop = QStringLiteral("Drop");
    break;
  }
  // Links the item at the given position of FNavBarListItems. Edit and drop get a link only when
  // the frame allows them, so the group shrinks instead of greying: a Fields page where nothing
  // can be edited or dropped shows just items 0 and 4.
  auto link = [&](int at, const QString &caption, int image = -1) {
    FNavBarListItems.at(at)->SetCaption(caption);
    FNavBarListItems.at(at)->SetSmallImageIndex(image);
    group->CreateLink(FNavBarListItems.at(at));
  };
  FaNavBarAddItem->setText(QStringLiteral("Add new %1").arg(name));
  link(0, FaNavBarAddItem->text(), frame->AddImageIndex());
  if (frame->IsEditEnabled()) {
    FaNavBarEditItem->setText(QStringLiteral("Edit Selected %1").arg(name));
    link(1, FaNavBarEditItem->text(), frame->EditImageIndex());
  }
  if (frame->IsDropEnabled()) {
    FaNavBarDropItem->setText(drop);
    link(2, drop, frame->DropImageIndex());
  }
  if (frame == FfrmPartitions) {
    const TMyPartitionType type = FfrmPartitions->PartitionType();
    // MySQL coalesces only HASH and KEY partitions, so the command is left out for RANGE and LIST.
    if (type != mptRange && type != mptList)
      link(3, FfrmPartitions->aCoalescePart()->text());
  } else if (frame == FFieldsFm) {
    link(4, FaOptimizeFieldTypes->text());
  }
  group->SetVisible(group->LinkCount() > 0);
}

void TfmTableView::AfterCommit() {
  TfmDBDependObjWithExplorer::AfterCommit();
  // The commit may have changed the engine, and with it whether the Foreign Keys page applies.
  UpdatePages();
}

void TfmTableView::NeedRefresh(const QString &changedObjectName,
                               const QString &changedSubObjectName,
                               const QString &changedObjectOldName, QWidget *causeRefreshForm,
                               int changedSubObjectType, int changedObjectType) {
  TfmDBDependObjWithExplorer::NeedRefresh(changedObjectName, changedSubObjectName,
                                          changedObjectOldName, causeRefreshForm,
                                          changedSubObjectType, changedObjectType);
  if (changedObjectType == 39 && FTriggersFm && TriggersAllowed() && !ObjectName().isEmpty()) {
    // A trigger saved in its own window may be one of this table's: the
    // notice names the trigger, not its table, so the table's are reread.
    FTriggersFm->RefreshItems(ObjectName(), Database(), true);
    RefreshExplorerItems(39);
    return;
  }
  // Object type 1 is a table. The name is compared exactly, letter case included, so notices about
  // other tables stop here.
  if (changedObjectName != ObjectName() || changedObjectType != 1)
    return;
  UpdatePages();
  CheckActiveTab(false);
  // The explorer kinds and the page the changed part touches.
  switch (changedSubObjectType) {
  // Indices and foreign keys refer to columns by name, so a field change rereads all three; a
  // renamed column would otherwise keep its old name in the other two lists.
  case 4:
    RefreshExplorerItems(4);
    RefreshExplorerItems(3);
    RefreshExplorerItems(7);
    RefreshFields();
    RefreshIndices();
    RefreshForeignKeys();
    break;
  case 3:
    RefreshExplorerItems(3);
    RefreshIndices();
    break;
  case 7:
    RefreshExplorerItems(7);
    RefreshForeignKeys();
    break;
  case 39:
    RefreshExplorerItems(39);
    RefreshTriggers();
    break;
  default:
    break;
  }
  FillTableNavBar();
}

void TfmTableView::CreateDataFrame() {
  TfmDBDependObjWithExplorer::CreateDataFrame();
  auto *frame = qobject_cast<TMyDataFrame *>(DataFm());
  TMyTable *table = EditedTable();
  // For an engine without transactions, such as MyISAM, a rollback would not undo the grid's
  // changes, so transactions are turned off for its data.
  if (frame && frame->MyStaticOptions() && table)
    frame->MyStaticOptions()->SetForceDisableTransaction(!table->TransactSafe());
}

bool TfmTableView::event(QEvent *event) {
  // Only the refresh message that carries RefreshAfterReorder is taken here; with any other
  // parameter it goes on to the base class. The cast depends on Is() having matched first.
  if (TWindowMessageEvent::Is(event, wmRefreshObject) &&
      static_cast<TWindowMessageEvent *>(event)->WParam() == RefreshAfterReorder) {
    CheckSaveBeforeSwitch(true);
    event->accept();
    return true;
  }
  return TfmDBDependObjWithExplorer::event(event);
}

void TfmTableView::SelectObject(const QString &objectName, int imageIndex) {
  TTabSheet *page = nullptr;
  TfrmSubitemList *frame = nullptr;
  // These are image indices, not object kinds: an index is 5 here but 3 elsewhere, a trigger 60
  // instead of 39. Fields and foreign keys have the same number in both.
  switch (imageIndex) {
  case 4:
    page = FtsFields;
    frame = FFieldsFm;
    break;
  case 5:
    page = FtsIndices;
    frame = FIndicesFm;
    break;
  case 7:
    page = FtsForeignKeys;
    frame = FForeignFm;
    break;
  case 60:
    page = FtsTriggers;
    frame = FTriggersFm;
    break;
  default:
    return;
  }
  // A page that does not apply to this table is not opened, so a request for a foreign key of a
  // MyISAM table leaves the current page in front.
  if (!page->TabVisible() || !frame)
    return;
  cxPages()->SetActivePage(page);
  frame->SelectObject(objectName);
}

// --- table status -------------------------------------------------------------

void TfmTableView::UpdateTableStatusVisible() {
  TMyTableEditorOptions *o = TableEditorOptions();
  // The panel shows unless the options turn it off. The Properties group holds the command that
  // brings it back, so it is visible exactly when the panel is not.
  const bool visible = Database() && (!o || o->ShowTableStatus());
  FtlTableStatus->parentWidget()->setVisible(visible);
  if (FTablePropsGroup)
    FTablePropsGroup->SetVisible(!visible);
}

void TfmTableView::FillTableStatus(TMyTable *table) {
  FtlTableStatus->BeginUpdate();
  FtlTableStatus->Clear();
  const TMyTableStatus &s = table->Status();
  const QFontMetrics metrics = FtlTableStatus->fontMetrics();
  // The widest texts are measured as the rows are added and set the panel's width at the end. With
  // labels of 110, values of 150 and a frame of 1 the sum is 110 + 150 + 2 + 24 = 286, which
  // replaces 240; with 80 and 100 it is 206, and 240 stays.
  int labelWidth = 0, valueWidth = 0;
  auto row = [&](const QString &label, const QString &value) {
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    valueWidth = std::max(valueWidth, metrics.horizontalAdvance(value));
    TTreeListNode *node = FtlTableStatus->Add();
    node->SetTexts(0, label);
    node->SetTexts(1, value);
  };
  // Some engines report no update or check time, which arrives here as a null date.
  auto time = [](const QDateTime &t) {
    return t.isNull() ? QStringLiteral("(none)") : QLocale().toString(t, QLocale::ShortFormat);
  };
  row(QStringLiteral("Version"), s.Version);
  row(QStringLiteral("Rows"), QString::number(s.Rows));
  row(QStringLiteral("Avg Row Length"), FormatByteSize(s.AvgRowLength));
  row(QStringLiteral("Data Length"), FormatByteSize(s.DataLength));
  row(QStringLiteral("Max Data Length"), FormatByteSize(s.MaxDataLength));
  row(QStringLiteral("Index Length"), FormatByteSize(s.IndexLength));
  row(QStringLiteral("Data Free"), FormatByteSize(s.DataFree));
  row(QStringLiteral("Create Time"), time(s.CreateTime));
  row(QStringLiteral("Update Time"), time(s.UpdateTime));
  row(QStringLiteral("Check Time"), time(s.CheckTime));
  row(QStringLiteral("Checksum"), s.Checksum);
  FtlTableStatus->EndUpdate();
  // wide enough for the longest label and value (dates in the user's format)
  FtlTableStatus->parentWidget()->setMinimumWidth(
      std::max(240, labelWidth + valueWidth + 2 * FtlTableStatus->frameWidth() + 24));
}

// --- explorer -----------------------------------------------------------------

int TfmTableView::NodeKind(TTreeListNode *node) {
  // Items carry a TExplObject, roots just their kind number, so the Fields root and a field below
  // it both give 4. Callers that must tell them apart also test the level. No node gives -1, which
  // matches no kind.
  if (!node)
    return -1;
  if (TExplObject *o = ExplObjectOf(node))
    return int(o->ObjType);
  return node->Data().toInt();
}

void TfmTableView::CreateExplorerRootNodes() {
  TTreeList *tree = tlExplorerTree();
  QList<int> kinds = {4, 3};
  // The same tests as in UpdatePages, so a root is missing wherever its page is hidden.
  if (ForeignKeysAllowed())
    kinds << 7;
  if (TriggersAllowed() && Database())
    kinds << 39;
  for (int kind : kinds) {
    TTreeListNode *root = tree->Add();
    root->SetText(GetObjectTypeNames(kind));
    root->SetImageIndex(KindImage(kind));
    // NodeKind and FillExplorerItems read this number back to tell which root it is.
    root->SetData(kind);
  }
}

// Refills the roots of one kind, or all of them for -1. It creates no roots: a call for kind 7 on
// a table without a Foreign Keys root changes nothing.
void TfmTableView::FillExplorerItems(int objectType) {
  TMyTable *table = EditedTable();
  TTreeList *tree = tlExplorerTree();
  const TMySqlSupportedFeaturesPtr f = Database() ? Database()->SupportedFeatures() : nullptr;
  StartWaitCursor(true);
  tree->BeginUpdate();
  for (int i = 0; i < tree->Count(); ++i) {
    TTreeListNode *root = tree->Items(i);
    const int kind = root->Data().toInt();
    if (objectType != -1 && objectType != kind)
      continue;
    // The old items go before the table is tested, so the tree does not keep the parts of a table
    // that is no longer found.
    root->DeleteChildren();
    if (!table)
      continue;
    // The description follows the name in brackets, drawn by the tree.
    auto add = [&](const QString &name, const QString &text, const QString &description) {
      TTreeListNode *node = root->AddChild();
      node->SetText(text);
      node->SetImageIndex(KindImage(kind));
      // The real name is stored beside the shown text, which may differ for foreign keys. The
      // edit, drop and duplicate commands use the stored one.
      SetExplObject(node, TExplObject{name, QString(), description, unsigned(kind), 0});
    };
    switch (kind) {
    case 4:
      for (int k = 0; k < table->Fields()->Count(); ++k) {
        TMyField *field = table->Fields()->GetItems(k);
        add(field->Name(), field->Name(), UpperCaseOutsideQuotes(field->TypeAsIs()));
      }
      break;
    case 3:
      for (int k = 0; k < table->Indices()->Count(); ++k) {
        TMyIndex *index = table->Indices()->GetItems(k);
        add(index->Name(), index->Name(), index->GetPartsCommaText());
      }
      break;
    case 7:
      for (int k = 0; k < table->ForeignKeys()->Count(); ++k) {
        TMyForeignKey *key = table->ForeignKeys()->GetItems(k);
        // On a server without foreign key names the item shows a pseudonym and no column list.
        const bool named = f && f->IsForeignNamesSupported();
        add(key->Name(), named ? key->Name() : key->Pseudonym(),
            named ? key->FieldNames().join(QStringLiteral(", ")) : QString());
      }
      break;
    case 39:
      for (int k = 0; k < table->Triggers()->Count(); ++k)
        add(table->Triggers()->GetItems(k)->Name(), table->Triggers()->GetItems(k)->Name(),
            QString());
      break;
    default:
      break;
    }
  }
  tree->FullExpand();
  tree->EndUpdate();
  StopWaitCursor();
}

// Roots do not count as a selection, so any node may follow one. Once items are selected, only
// items of the same kind may join: with two fields selected a third field passes, while an index
// or a root is refused.
bool TfmTableView::CanSelectExplorerNode(TTreeListNode *node) const {
  const QList<TTreeListNode *> selected = tlExplorerTree()->SelectedNodes();
  QList<TTreeListNode *> items;
  for (TTreeListNode *n : selected)
    if (n->Level() > 0)
      items << n;
  if (items.isEmpty())
    return true;
  if (!node || node->Level() == 0)
    return false;
  for (TTreeListNode *n : items)
    if (NodeKind(n) != NodeKind(node))
      return false;
  return true;
}

void TfmTableView::UpdateExplorerActions() {
  TTreeList *tree = tlExplorerTree();
  TTreeListNode *focused = tree->FocusedNode();
  const int kind = NodeKind(focused);
  const bool item = focused && focused->Level() > 0;
  const TMySqlSupportedFeaturesPtr f = Database() ? Database()->SupportedFeatures() : nullptr;
  const QString kindName = kind >= 0 ? GetObjectTypeName(kind) : QString();
  // An item gives its kind and quoted name, a root the kind alone.
  const QString named = item ? kindName + QStringLiteral(" '") +
                                   focused->Text().section(QStringLiteral(" ("), 0, 0) +
                                   QLatin1Char('\'')
                             : kindName;
  // the pictures of the page of that kind
  for (TfrmSubitemList *frame : ListFrames())
    if (frame->GetSubitemType() == kind) {
      FaNewItem->setIcon(SharedMenuImages()->Icon(frame->AddImageIndex()));
      FaEditItem->setIcon(SharedMenuImages()->Icon(frame->EditImageIndex()));
      FaDeleteItem->setIcon(SharedMenuImages()->Icon(frame->DropImageIndex()));
    }
  FaNewItem->setEnabled(focused != nullptr);
  FaNewItem->setText(QStringLiteral("&New %1...").arg(kindName));
  // A foreign key is opened by its name, so it can be edited only where the server supports such
  // names.
  FaEditItem->setEnabled(item && (kind != 7 || (f && f->IsForeignNamesSupported())));
  FaEditItem->setText(QStringLiteral("&Edit %1...").arg(named));
  const QList<TTreeListNode *> selected = tree->SelectedNodes();
  // True when the command concerns just the focused item: it is the whole selection, or nothing is
  // selected. Several selected nodes, or one that is not focused, give the plural caption instead.
  const bool single =
      (selected.size() == 1 && selected.first() == focused && item) || (selected.isEmpty() && item);
  bool drop = focused && (single || selected.size() > 1 ||
                          (selected.size() == 1 && selected.first() != focused));
  if (item && kind == 7 && !(f && f->IsForeignDropSupported()))
    drop = false;
  FaDeleteItem->setEnabled(drop);
  // Serves the caption below; bbDeleteItemClick works the kind out again from the selection.
  FDeleteKind = single ? kind : (selected.isEmpty() ? kind : NodeKind(selected.first()));
  FaDeleteItem->setText(
      single ? QStringLiteral("&Drop %1").arg(named)
             : QStringLiteral("&Drop Selected %1").arg(GetObjectTypeNames(FDeleteKind).toLower()));
  // Fields alone can be duplicated. On the Fields root the command is visible but disabled, as
  // there is no field to copy.
  FaDuplicateItem->setVisible(focused && kind == 4);
  FaDuplicateItem->setEnabled(item && kind == 4);
}

void TfmTableView::bbNewItemClick() {
  // NodeKind answers for roots as well as items, so New on the Fields root adds a field just as it
  // does on a field.
  switch (NodeKind(tlExplorerTree()->FocusedNode())) {
  case 3:
    ShowAddIndexDialog(ObjectName(), QString(), Database());
    break;
  case 4:
    ShowColumnDialog(ObjectName(), QString(), Database(), -2);
    break;
  case 7:
    ShowAddForeignKeyDialog(ObjectName(), Database());
    break;
  case 39:
    NewTriggerEditor(ObjectName(), Database());
    break;
  default:
    break;
  }
}

void TfmTableView::bbEditItemClick() {
  TTreeListNode *node = tlExplorerTree()->FocusedNode();
  TExplObject *o = ExplObjectOf(node);
  // A root has no TExplObject, so there is nothing to edit.
  if (!o)
    return;
  switch (o->ObjType) {
  case 3:
    ShowEditIndexDialog(ObjectName(), o->ObjName, Database());
    break;
  case 4:
    // A change made in the dialog is announced with the field's name. The hook may be unset, so it
    // is tested before the call.
    if (ShowColumnDialog(ObjectName(), o->ObjName, Database(), -2) &&
        ExplorerLinks().CascadeRefreshSubObject)
      ExplorerLinks().CascadeRefreshSubObject(ObjectName(), o->ObjName, 4, nullptr, Database());
    break;
  case 7:
    ShowForeignKeyDialog(ObjectName(), Database(), o->ObjName, false);
    break;
  case 39:
    ShowTriggerEditor(ObjectName(), o->ObjName, Database());
    break;
  default:
    break;
  }
}

void TfmTableView::bbDeleteItemClick() {
  TTreeList *tree = tlExplorerTree();
  QStringList names;
  int kind = -1;
  const QList<TTreeListNode *> selected = tree->SelectedNodes();
  if (!selected.isEmpty()) {
    kind = NodeKind(selected.first());
    for (TTreeListNode *node : selected) {
      TExplObject *o = ExplObjectOf(node);
      // Stops at the first root or item of another kind, so the names handed on share the one kind
      // passed with them.
      if (!o || int(o->ObjType) != kind)
        break;
      names << o->ObjName;
    }
  } else if (TExplObject *o = ExplObjectOf(tree->FocusedNode())) {
    kind = int(o->ObjType);
    names << o->ObjName;
  }
  // With no names, or when the drop reports false, no notice goes out and no page is reread.
  if (names.isEmpty() || !DropTableSubObjects(Database(), ObjectName(), kind, names))
    return;
  if (ExplorerLinks().CascadeRefreshSubObject)
    ExplorerLinks().CascadeRefreshSubObject(ObjectName(), QString(), kind, nullptr, Database());
}

void TfmTableView::bbDuplicateItemClick() {
  TExplObject *o = ExplObjectOf(tlExplorerTree()->FocusedNode());
  TMyTable *table = EditedTable();
  if (!o || o->ObjType != 4 || !table)
    return;
  try {
    MyServerKind()->DuplicateField(Database(), ObjectName(), o->ObjName, table->Fields());
  } catch (const std::exception &) {
    // shown by the server kind, which takes the refused copy away; the pages
    // show the server's columns again below
  }
  if (ExplorerLinks().CascadeRefreshSubObject)
    ExplorerLinks().CascadeRefreshSubObject(ObjectName(), QString(), 4, nullptr, Database());
}

// --- actions ------------------------------------------------------------------

void TfmTableView::ObjectActionsUpdate() {
  TfmDBDependObjWithExplorer::ObjectActionsUpdate();
  TMyDatabase *db = Database();
  // FTruncateThread is set from the start of a truncation until TruncateFinished, so the command
  // stays off while one runs.
  FaTruncate->setEnabled(db && !ObjectName().isEmpty() &&
                         db->SupportedFeatures()->IsTruncateTableSupported() && !FTruncateThread &&
                         !Refreshing());
  FaTruncate->setVisible(IsEditMode());
  FaOptimizeFieldTypes->setVisible(IsEditMode());
  FaOptimizeFieldTypes->setEnabled(db && !ObjectName().isEmpty() && !Refreshing());
  // These commands read the table's metadata, so a name alone does not enable them: the table must
  // be found.
  const bool fromTable = db && EditedTable() && !Refreshing();
  for (QAction *a : {FaCreateView, FaCreateProc, FaCreateFunc})
    a->setEnabled(fromTable);
  if (nbiCompile())
    nbiCompile()->SetVisible(aCompile()->isEnabled());
  // The option may have been changed from another table editor; this brings the panel into line
  // with it.
  UpdateTableStatusVisible();
}

// --- objects from the table ---------------------------------------------------

void TfmTableView::CreateFromThisTable(int objectType) {
  // The operation matters for procedures only, so coSelect is a mere filler for views and
  // functions.
  CreateObjectFromTable(EditedTable(), objectType, coSelect);
}

void TfmTableView::aCreateProcExecute() {
  TMyTable *table = EditedTable();
  int operation = coSelect;
  if (Database() && ShowCreateFromTableDialog(Database(), table, operation))
    CreateObjectFromTable(table, 8, operation);
}

void TfmTableView::aOptimizeFieldTypesExecute() {
  // The window's table: the name box may hold a new name not yet compiled.
  if (Database() && !ObjectName().isEmpty())
    ShowOptimizeFieldTypesWizard(ObjectName(), Database(), this);
}

// --- truncation ---------------------------------------------------------------

void TfmTableView::aTruncateExecute() {
  TMyDatabase *db = Database();
  // The worker pointer is also the guard that keeps a window to one truncation at a time.
  if (!db || ObjectName().isEmpty() || FTruncateThread)
    return;
  if (!ConfirmYesNo(QStringLiteral("All records from '%1' table will be lost.\r\nDo you really "
                                   "want to truncate the table?\r\n")
                        .arg(ObjectName())))
    return;
  FIsDataFrameActiveBeforeTruncate = false;
  if (DataFm() && DataFm()->Active()) {
    FIsDataFrameActiveBeforeTruncate = true;
    // A transaction that has read the table holds a metadata lock on it until it ends, and
    // TRUNCATE would wait for that lock. The window therefore ends its own transaction and closes
    // the query first; TruncateFinished loads the data again.
    DataFm()->Commit();
    DataFm()->CloseQuery(false);
  }
  FTruncateThread = new TTruncateThread(ObjectName(), db, this);
  // The handler captures this copy, because the member may have been cleared by the time the
  // thread ends. If the two still agree, the result is reported; if not, the truncation was given
  // up and the thread is only freed.
  TTruncateThread *thread = FTruncateThread;
  connect(thread, &QThread::finished, this, [this, thread] {
    if (thread == FTruncateThread)
      TruncateFinished(thread->Error());
    else
      thread->deleteLater();
  });
  // Without metadata locks on the server there is no such wait to look for, and the truncation
  // simply runs to its end.
  if (db->SupportedFeatures()->IsMetadataLocksSupported())
    FTruncateTimer->start();
}

// Finds the worker's connection in the process list and steps in only when it waits for a metadata
// lock; a truncation that is merely slow goes on. It acts in two stages, first ending the query,
// then, if the worker does not answer, its whole connection.
void TfmTableView::TruncateTimerTimer() {
  FTruncateTimer->stop();
  TTruncateThread *thread = FTruncateThread;
  TMyDatabase *db = Database();
  if (!thread || thread->isFinished() || !db)
    return;
  const unsigned long id = thread->GetQueryId();
  // Zero is taken as no connection known, so there is no row to look for.
  if (id == 0)
    return;
  TMyRows rows;
  try {
    rows = db->ReadRows(QStringLiteral("SHOW PROCESSLIST;"));
  } catch (...) {
    // A failed read only skips this check; the truncation itself goes on.
    return;
  }
  const int idColumn = rows.ColumnIndex(QStringLiteral("id"));
  const int stateColumn = rows.ColumnIndex(QStringLiteral("state"));
  if (idColumn < 0 || stateColumn < 0) {
    TruncateFinished(QStringLiteral("An error occurred getting connection status"));
    return;
  }
  for (const QStringList &row : rows.Rows) {
    if (row.value(idColumn).toULong() != id)
      continue;
    if (row.value(stateColumn)
            .compare(QLatin1String("Waiting for table metadata lock"), Qt::CaseInsensitive) != 0)
      return;
    try {
      // The query may have ended by itself in the meantime, so a failed kill is not reported. What
      // counts is the worker's answer below.
      db->KillQuery(id);
    } catch (...) {
    }
    // Allows the worker half a second to react. If it does, or if GiveUp returns false, the
    // outcome is left to the finished handler and nothing is reported here.
    if (thread->WaitEvent(500) || !thread->GiveUp())
      return;
    // The worker does not answer: it runs nothing more, its session goes,
    // and the truncation is given up.
    try {
      // In MySQL, KILL with a bare id ends the connection and not just the running statement.
      db->ExecQuery(QStringLiteral("KILL %1").arg(id));
    } catch (...) {
    }
    TruncateFinished(QStringLiteral("Waiting for table metadata lock"));
    return;
  }
}

void TfmTableView::TruncateFinished(const QString &error) {
  FTruncateTimer->stop();
  TTruncateThread *thread = FTruncateThread;
  // Cleared before the messages below, so the window is ready for another truncation, and a worker
  // that ends later is recognised as given up.
  FTruncateThread = nullptr;
  // deleteLater frees the thread only once control is back in the event loop, so its table name
  // can still be read below.
  if (thread && thread->isFinished())
    thread->deleteLater();
  // an unfinished worker (its session killed) frees itself when it ends:
  // the finished handler above sees that it is no longer the window's
  if (FIsDataFrameActiveBeforeTruncate && DataFm())
    RefreshData(QString(), false);
  FIsDataFrameActiveBeforeTruncate = false;
  if (!error.isEmpty())
    ShowErrorMessage(
        QStringLiteral("Can't truncate table %1").arg(thread ? thread->TableName() : ObjectName()),
        error);
  else
    ShowInfoMessage(QStringLiteral("Table '%1' has been successfully truncated.")
                        .arg(thread ? thread->TableName() : ObjectName()));
}

// --- the open routine ---------------------------------------------------------

QString CountRowsFunctionBody(TMyTable *table) {
  // Gives just the statements, without BEGIN and END. The table name is quoted, so one with spaces
  // or reserved words still works.
  return QStringLiteral("DECLARE ret_param integer;\r\nSELECT\r\n   COUNT(*) INTO "
                        "ret_param\r\nFROM\r\n   %1;\r\nRETURN ret_param")
      .arg(table->QuoteName(table->Name()));
}

// Null for a null table or one without a database, so callers may pass EditedTable() unchecked,
// and for types other than 8, 9 and 30. The function counts the table's rows, the view starts from
// the table's select text, and only the procedure uses the operation.
QWidget *CreateObjectFromTable(TMyTable *table, int objectType, int operation) {
  TMyDatabase *db = table ? table->MyDatabase() : nullptr;
  if (!db)
    return nullptr;
  QWidget *editor = nullptr;
  switch (objectType) {
  case 8:
    editor = NewProcedureFromTable(table, operation);
    break;
  case 9:
    editor = NewFunctionWithBody(db, CountRowsFunctionBody(table));
    break;
  case 30:
    if (TBaseServer *server = GetServerKind()) {
      std::unique_ptr<TExplorerObject> eo = TExplorerObject::MakeByObj(table);
      editor = NewViewEditor(
          db, server->GetObjectSQLTextEx(eo.get(), db, gtSelect, QString(), QString()));
    }
    break;
  default:
    break;
  }
  // The limit on open editors is applied only when an editor was really opened.
  if (editor)
    EnforceEditorsLimit();
  return editor;
}

bool ShowTableEditor(const QString &tableName, TManagerDatabase *database) {
  return OpenTableEditor(tableName, database) != nullptr;
}

QWidget *OpenTableEditor(const QString &tableName, TManagerDatabase *database) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return nullptr;
  // Rereads the names first, so that a table created elsewhere is found and one dropped elsewhere
  // is refused.
  db->Tables()->RefreshNames();
  // On a server that keeps table names in lower case, Orders is looked up as orders. The window
  // search below needs the same form, or it could miss an editor already open.
  const QString name = db->LowerCaseTableNames() ? tableName.toLower() : tableName;
  if (!db->Tables()->FindByName(name))
    return nullptr;
  // A table already open comes to the front and gets no second editor; 1 is the object type of
  // tables.
  if (QWidget *open = FindObjectWindow(name, 1, database, false)) {
    ShowInFront(open);
    return open;
  }
  if (!db->Tables()->FindByName(name))
    return nullptr;
  // A QPointer becomes null if the window is destroyed during the steps below, so the caller then
  // gets null and not a dangling pointer.
  QPointer<TfmTableView> editor = CreateForm<TfmTableView>();
  if (!editor->EditObject(name, database))
    return nullptr;
  // The new window counts against the limit before its first activation.
  if (ShellHooks().AddWindow)
    ShellHooks().AddWindow(editor);
  EnforceEditorsLimit();
  return editor.data();
}
