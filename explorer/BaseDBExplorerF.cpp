/*
 * Builds the database explorer form: a navigation bar whose groups hold trees, an assistant panel
 * behind a splitter, and the actions, bars and menus that work on the focused node. BindTree wires
 * the main tree and the tab trees to the same handlers, passing along which tree called. A tab's
 * path stands for the levels above its tree's top nodes, so level, category and kind are worked
 * out much as in the main tree. The constructor makes the widgets, then FormCreate adds the window
 * list and loads the settings. FormDestroy stores them while tabs and bars still exist, and the
 * destructor takes the trees down last.
 */
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerSearch.h"
#include "shell/MissingWindows.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/ReadableColour.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Splitter.h"
#include "shell/ActionList.h"
#include "shell/BarRegistry.h"
#include "shell/ShellHooks.h"
#include "shell/WaitingFm.h"
#include "shell/WindowMessages.h"
#include "explorer/ExplorerDatabase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <utility>

namespace {

// Set by the constructor and cleared by FormDestroy or the destructor, whichever comes first. Both
// clear it only while it still points at their own object, so an explorer created in the meantime
// keeps its place here.
TfmBaseDBExplorer *GExplorer = nullptr;

// A node's place in its tree by the captions and images from the top, so
// that it is found again after the tree's top levels were rebuilt.
QString NodePlace(const TTreeListNode *node) {
  // Worked example: a node "b" with image 5 below a top node "a" with image 2 gives "2:a", the
  // separator, "5:b", the separator. The control character keeps neighbouring captions from
  // running together. Two siblings with the same caption and image share one place.
  QString place;
  // The loop stops at the node without a parent, the tree's hidden root, which adds nothing. A
  // null node gives an empty string.
  for (; node && node->Parent(); node = node->Parent())
    place.prepend(QString::number(node->ImageIndex()) + QLatin1Char(':') + node->Text() +
                  QChar(0x1f));
  return place;
}

// What the user left open and selected in a tree.
struct TTreeLook {
  // Places are kept instead of node pointers, because a rebuild may free the nodes they would
  // point to.
  QSet<QString> Expanded;
  // Empty when no node had the focus.
  QString Focused;
  QStringList Selected;
};

// Reads the look before a rebuild; RestoreTreeLook puts it back afterwards. Expansion is asked of
// the view and not of the node, since a node below a folded one can carry a mark that differs from
// what the view holds.
TTreeLook TakeTreeLook(const TTreeList *tree) {
  TTreeLook look;
  for (TTreeListNode *node = tree->Root()->GetFirstChild(); node; node = node->GetNext())
    if (tree->isExpanded(tree->Model()->IndexOf(node)))
      look.Expanded.insert(NodePlace(node));
  look.Focused = NodePlace(tree->FocusedNode());
  for (TTreeListNode *node : tree->SelectedNodes())
    look.Selected << NodePlace(node);
  return look;
}

// Matches nodes by place, so a node that was renamed or given another image counts as a new one
// and stays as the rebuild made it. When several nodes share the focused place, the last one met
// gets the focus.
void RestoreTreeLook(TTreeList *tree, const TTreeLook &look) {
  TTreeListNode *focused = nullptr;
  QList<TTreeListNode *> selected;
  // Expanding happens inside the walk, before it steps on, so that children brought in by an
  // expansion can still be met and restored in the same pass.
  for (TTreeListNode *node = tree->Root()->GetFirstChild(); node; node = node->GetNext()) {
    const QString place = NodePlace(node);
    const QModelIndex index = tree->Model()->IndexOf(node);
    if (look.Expanded.contains(place) && !tree->isExpanded(index)) {
      // A node below a folded one keeps its mark, but the rebuilt view forgot it.
      if (node->Expanded())
        tree->setExpanded(index, true);
      else
        node->SetExpanded(true);
    }
    if (!look.Focused.isEmpty() && place == look.Focused)
      focused = node;
    if (look.Selected.contains(place))
      selected << node;
  }
  // When the focused node is gone, focus and selection stay as the rebuild left them, even if some
  // of the selected nodes were found again.
  if (!focused)
    return;
  // Clear, then focus, then select: the selection is put back last so that nothing the focus move
  // does to it can undo the result.
  tree->ClearSelectionOfNodes();
  tree->SetFocusedNode(focused);
  for (TTreeListNode *node : selected)
    tree->SelectNode(node, true);
}

} // namespace

TfmBaseDBExplorer *DBExplorer() {
  return GExplorer;
}

// One table for the whole program, made on the first call and handed out by reference, so that
// other modules can fill in its functions and this explorer sees them.
TExplorerEntryPoints &ExplorerEntryPoints() {
  static TExplorerEntryPoints entries;
  return entries;
}

// Every std::function of the table is listed below: a new entry that is not
// listed fails here.
static_assert(sizeof(TExplorerEntryPoints) == 56 * sizeof(std::function<void()>));

// Takes a snapshot of which entries are filled: a std::function converts to true when it holds
// something to call. There are 55 rows for the 56 functions counted above, because
// OnMissingEntryPoint, the handler MissingEntry calls, has no row. A new entry needs both a row
// here and a higher count there.
QList<TEntrySlot> ExplorerEntrySlots() {
  const TExplorerEntryPoints &e = ExplorerEntryPoints();
  QList<TEntrySlot> slots = {
      {QStringLiteral("ShowTableEditor"), bool(e.ShowTableEditor)},
      {QStringLiteral("ShowViewEditor"), bool(e.ShowViewEditor)},
      {QStringLiteral("ShowProcedureEditor"), bool(e.ShowProcedureEditor)},
      {QStringLiteral("ShowFunctionEditor"), bool(e.ShowFunctionEditor)},
      {QStringLiteral("ShowUDFEditor"), bool(e.ShowUDFEditor)},
      {QStringLiteral("ShowEventEditor"), bool(e.ShowEventEditor)},
      {QStringLiteral("ShowTriggerEditor"), bool(e.ShowTriggerEditor)},
      {QStringLiteral("ShowColumnDialog"), bool(e.ShowColumnDialog)},
      {QStringLiteral("ShowIndexDialog"), bool(e.ShowIndexDialog)},
      {QStringLiteral("ShowForeignKeyDialog"), bool(e.ShowForeignKeyDialog)},
      {QStringLiteral("ShowStoredReport"), bool(e.ShowStoredReport)},
      {QStringLiteral("NewTableEditor"), bool(e.NewTableEditor)},
      {QStringLiteral("NewIndexDialog"), bool(e.NewIndexDialog)},
      {QStringLiteral("NewForeignKeyDialog"), bool(e.NewForeignKeyDialog)},
      {QStringLiteral("NewTriggerEditor"), bool(e.NewTriggerEditor)},
      {QStringLiteral("NewUDFEditor"), bool(e.NewUDFEditor)},
      {QStringLiteral("NewProcedureEditor"), bool(e.NewProcedureEditor)},
      {QStringLiteral("NewFunctionEditor"), bool(e.NewFunctionEditor)},
      {QStringLiteral("NewViewEditor"), bool(e.NewViewEditor)},
      {QStringLiteral("NewEventEditor"), bool(e.NewEventEditor)},
      {QStringLiteral("ShowCreateReportDialog"), bool(e.ShowCreateReportDialog)},
      {QStringLiteral("ShowHostObjectEditor"), bool(e.ShowHostObjectEditor)},
      {QStringLiteral("NewHostObjectEditor"), bool(e.NewHostObjectEditor)},
      {QStringLiteral("ShowCreateDatabaseDialog"), bool(e.ShowCreateDatabaseDialog)},
      {QStringLiteral("OpenInSQLEditor"), bool(e.OpenInSQLEditor)},
      {QStringLiteral("OpenFavoriteQuery"), bool(e.OpenFavoriteQuery)},
      {QStringLiteral("SelectObjects"), bool(e.SelectObjects)},
      {QStringLiteral("ScriptToSQLEditor"), bool(e.ScriptToSQLEditor)},
      {QStringLiteral("OpenScriptFile"), bool(e.OpenScriptFile)},
      {QStringLiteral("CloseScriptWindows"), bool(e.CloseScriptWindows)},
      {QStringLiteral("ScriptFileRenamed"), bool(e.ScriptFileRenamed)},
      {QStringLiteral("DragCopyObject"), bool(e.DragCopyObject)},
      {QStringLiteral("DragCopyDatabase"), bool(e.DragCopyDatabase)},
      {QStringLiteral("ShowExportPHPPageWizard"), bool(e.ShowExportPHPPageWizard)},
      {QStringLiteral("FindObjectWindow"), bool(e.FindObjectWindow)},
      {QStringLiteral("FindReportWindow"), bool(e.FindReportWindow)},
      {QStringLiteral("ReleaseReportWindows"), bool(e.ReleaseReportWindows)},
      {QStringLiteral("ShowExportWizard"), bool(e.ShowExportWizard)},
      {QStringLiteral("ShowExportAsSQLWizard"), bool(e.ShowExportAsSQLWizard)},
      {QStringLiteral("ShowImportWizard"), bool(e.ShowImportWizard)},
      {QStringLiteral("ShowDuplicateWizard"), bool(e.ShowDuplicateWizard)},
      {QStringLiteral("ShowHostDuplicateWizard"), bool(e.ShowHostDuplicateWizard)},
      {QStringLiteral("ShowHTMLReportWizard"), bool(e.ShowHTMLReportWizard)},
      {QStringLiteral("ShowProcedureGenerator"), bool(e.ShowProcedureGenerator)},
      {QStringLiteral("ShowViewGenerator"), bool(e.ShowViewGenerator)},
      {QStringLiteral("CreateObjectFromTable"), bool(e.CreateObjectFromTable)},
      {QStringLiteral("ShowTableProperties"), bool(e.ShowTableProperties)},
      {QStringLiteral("ShowDatabaseProperties"), bool(e.ShowDatabaseProperties)},
      {QStringLiteral("ShowGrantManager"), bool(e.ShowGrantManager)},
      {QStringLiteral("ShowLoadDataWindow"), bool(e.ShowLoadDataWindow)},
      {QStringLiteral("ShowSaveDataWizard"), bool(e.ShowSaveDataWizard)},
      {QStringLiteral("ShowServerProperties"), bool(e.ShowServerProperties)},
      {QStringLiteral("NewFederatedServerEditor"), bool(e.NewFederatedServerEditor)},
      {QStringLiteral("NewLogFileGroupEditor"), bool(e.NewLogFileGroupEditor)},
      {QStringLiteral("NewTablespaceEditor"), bool(e.NewTablespaceEditor)},
  };

  return slots;
}

// Holds the functions through which the explorer reaches the main window. They may be unset, so
// callers test MainAction or ShowExplorerPanel before calling it.
TExplorerWindowLinks &ExplorerWindowLinks() {
  static TExplorerWindowLinks links;
  return links;
}

// --- TTabItem, TTabColl ------------------------------------------------------

TTabItem::TTabItem(TTabColl *collection) : FCollection(collection) {}

TTabItem::~TTabItem() = default;

// Searched for on each call instead of stored, so it stays right after tabs are inserted or
// deleted. It gives -1 without a collection.
int TTabItem::Index() const {
  return FCollection ? FCollection->IndexOf(this) : -1;
}

// Only a group that is already set receives the caption, which is why FormCreate calls SetGroup
// before SetName.
void TTabItem::SetName(const QString &name) {
  FName = name;
  if (FGroup)
    FGroup->SetCaption(GroupCaption(name));
}

QString TTabItem::GroupCaption(const QString &name) {
  // A group's caption marks its mnemonic with "&"; a tab's name is shown as
  // it stands.
  QString caption = name;
  // "R&D" becomes "R&&D", which the group displays as "R&D"; with a single "&" the D would be
  // taken as the mnemonic and the sign would vanish.
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return caption;
}

int TTabItem::Level() const {
  int level = int(FPath.size());
  if (!FPath.isEmpty() && IsHostImageIndex(FPath.first().Image))
    ++level;
  return level;
}

// Looks at the first three path entries at most. For a path of host, database, folder it returns
// 1; for one that starts with the database it returns 0; with no database among the three it
// returns -1.
int TTabItem::DBAliasIndexInPath() const {
  const int count = std::min<int>(3, int(FPath.size()));
  for (int i = 0; i < count; ++i)
    if (IsDatabaseNodeImage(FPath.at(i).Image))
      return i;
  return -1;
}

// Empty for a tab whose path holds no database, so callers can tell such a tab by the empty alias.
QString TTabItem::DBAlias() const {
  const int i = DBAliasIndexInPath();
  return i < 0 ? QString() : FPath.at(i).Text;
}

// Changes the text of the path entry alone. The tab's name and its group's caption stay as they
// are, and a tab without a database in its path is left untouched.
void TTabItem::SetDBAlias(const QString &alias) {
  const int i = DBAliasIndexInPath();
  if (i >= 0)
    FPath[i].Text = alias;
}

// A host can only be the first path entry. When the path is empty or starts with something else,
// the host is empty and SetDBHost does nothing.
QString TTabItem::DBHost() const {
  return !FPath.isEmpty() && IsHostImageIndex(FPath.first().Image) ? FPath.first().Text : QString();
}

void TTabItem::SetDBHost(const QString &host) {
  if (!FPath.isEmpty() && IsHostImageIndex(FPath.first().Image))
    FPath.first().Text = host;
}

// The tree and the group are shared with the source, not duplicated, and FCollection is left
// alone, so the item stays in its own collection.
void TTabItem::Assign(const TTabItem *source) {
  if (!source || source == this)
    return;
  FName = source->FName;
  FTreeList = source->FTreeList;
  FGroup = source->FGroup;
  FPath = source->FPath;
}

// An index out of range gives null instead of failing; GetTreeLists and SetItems depend on that.
TTabItem *TTabColl::Items(int index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

void TTabColl::SetItems(int index, const TTabItem *source) {
  if (TTabItem *item = Items(index))
    item->Assign(source);
}

// The collection owns the item and the caller only borrows it. The pointer survives later
// additions, because the container moves the owning pointers and not the items themselves.
TTabItem *TTabColl::Add() {
  FItems.push_back(std::make_unique<TTabItem>(this));
  return FItems.back().get();
}

// The index is clamped: with three tabs, -1 inserts at the front and 99 appends at position 3.
TTabItem *TTabColl::Insert(int index) {
  index = std::clamp(index, 0, Count());
  auto it = FItems.insert(FItems.begin() + index, std::make_unique<TTabItem>(this));
  return it->get();
}

// Destroys the tab item but not its tree or group, which it only refers to. Later tabs move down
// by one, so a loop that deletes has to run backwards, as in FormDestroy.
void TTabColl::Delete(int index) {
  if (index >= 0 && index < Count())
    FItems.erase(FItems.begin() + index);
}

int TTabColl::IndexOf(const TTabItem *item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == item)
      return i;
  return -1;
}

// Assigning a collection to itself has to be caught here, since Clear would empty the source
// before it was copied.
void TTabColl::Assign(const TTabColl *source) {
  if (!source || source == this)
    return;
  Clear();
  for (int i = 0; i < source->Count(); ++i)
    Add()->Assign(source->Items(i));
}

// --- construction ------------------------------------------------------------

TfmBaseDBExplorer::TfmBaseDBExplorer(QWidget *owner) : TBaseForm(owner) {
  setObjectName(QStringLiteral("fmDBExplorer"));
  setWindowTitle(GetMessageString(QStringLiteral("sDBExplorer"), QStringLiteral("DB Explorer")));
  // Set before the parts are built, so DBExplorer() already answers while they are being made.
  GExplorer = this;
  // Has to exist before the trees are bound: TabOfTree and GetTreeListCount use it without a
  // check.
  FTabs = std::make_unique<TTabColl>();
  CreateComponents();
  // Actions come before bars, because CreateBars looks them up by name to make its buttons.
  CreateActions();
  CreateToolActions();
  CreateBars();
}

TfmBaseDBExplorer::~TfmBaseDBExplorer() {
  // A database disconnected after the explorer has gone tells no one.
  for (const QPointer<TManagerDatabase> &db : std::as_const(FSubscribedDatabases))
    if (db)
      db->DetachSubscriber(this);
  // The favourites were built on this form, so they go first, while the form and its trees still
  // exist.
  FFavorites.reset();
  // The trees go while the explorer is whole, without telling it of the
  // nodes that go with them.
  QList<TExplorerTree *> trees;
  // Gathered before FTabs is cleared, since the tabs are the way to the trees after the first. A
  // tree that has already gone shows up as null and is left out.
  for (int i = 0; i < GetTreeListCount(); ++i)
    if (TExplorerTree *tree = GetTreeLists(i))
      trees.append(tree);
  // The hooks of all trees are cut before the first tree is deleted, so no deletion can call back
  // into a half-destroyed explorer.
  for (TExplorerTree *tree : trees)
    tree->ClearHooks();
  FTabs->Clear();
  qDeleteAll(trees);
  FMainTree = nullptr;
  if (GExplorer == this)
    GExplorer = nullptr;
}

// Qt hides a widget when its parent changes, so after this call the explorer still has to be
// shown, which ShowInspector does. The parent is remembered in both cases, but ShowInspector
// counts the explorer as docked only in MDI style.
void TfmBaseDBExplorer::PrepareDocked(TfmBaseDBExplorer *explorer, QWidget *parent) {
  explorer->FParentControl = parent;
  if (parent && ShellSettings()->MDIStyle()) {
    // Docked: the explorer fills its panel (laid out by its owner), without
    // a frame of its own.
    explorer->setParent(parent, Qt::Widget);
    explorer->FDefaultPos = true;
  } else {
    // A Qt tool window is kept above the window it belongs to, so the floating explorer does not
    // disappear behind the main window.
    QWidget *main = ShellMainWindow();
    explorer->setParent(main, Qt::Tool);
  }
}

// Stacks the client area from top to bottom: waiting panel, navigation bar, splitter, assistant.
// Object names are set throughout, and bar items and menus are later looked up by theirs.
void TfmBaseDBExplorer::CreateComponents() {
  FFormStorage = new TFormStorage(this);
  FFormStorage->setObjectName(QStringLiteral("FormStorage"));
  FFormStorage->SetActive(false); // loaded and saved with the explorer's settings
  FFormStorage->SetUseRegistry(true);
  FFormStorage->StoredValues()->AddValue(QStringLiteral("LastSelectedDB"), QString());

  // Made without a parent; the bar manager receives it at the end through InstallDockControls, so
  // that bars can dock around it.
  FClient = new QWidget;
  FClient->setObjectName(QStringLiteral("paClient"));
  auto *layout = new QVBoxLayout(FClient);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FpaProcess = new QWidget(FClient);
  FpaProcess->setObjectName(QStringLiteral("paProcess"));
  auto *processLayout = new QVBoxLayout(FpaProcess);
  processLayout->setContentsMargins(2, 2, 2, 2);
  FfrmWaiting = new TWaitingFrame(FpaProcess);
  FfrmWaiting->setObjectName(QStringLiteral("frmWaiting"));
  FfrmWaiting->setMinimumHeight(56);
  processLayout->addWidget(FfrmWaiting);
  FpaProcess->hide();
  layout->addWidget(FpaProcess);

  FNavBar = new TNavBar(FClient);
  FNavBar->setObjectName(QStringLiteral("NavBar"));
  FNavBar->SetViewStyle(TNavBar::vsNavigationPane);
  FNavBar->SetSmallImages(SharedMenuImages());
  // The stretch of 1 gives the spare height to the navigation bar, while the assistant's height is
  // ruled by the splitter.
  layout->addWidget(FNavBar, 1);

  FMainTree = new TExplorerTree;
  FMainTree->setObjectName(QStringLiteral("MainTree"));
  FMainTree->CreateColumn()->setObjectName(QStringLiteral("tlObjectsColumn1"));
  BindTree(FMainTree);

  FnbgAllDB =
      FNavBar->AddGroup(GetMessageString(QStringLiteral("sDatabases"), QStringLiteral("Databases")),
                        QStringLiteral("nbgAllDB"));
  FnbgAllDB->SetControl(FMainTree);
  FnbgWindowsList = FNavBar->AddGroup(
      GetMessageString(QStringLiteral("sWindowList"), QStringLiteral("Window List")),
      QStringLiteral("nbgWindowsList"));
  FnbgProjects =
      FNavBar->AddGroup(GetMessageString(QStringLiteral("sProjects"), QStringLiteral("Projects")),
                        QStringLiteral("nbgProjects"));
  FnbgProjects->SetVisible(false);
  FNavBar->SetActiveGroup(FnbgAllDB);
  // Should the tree be deleted by someone else first, for instance with its group, the pointer
  // turns null and the destructor skips it instead of deleting it twice.
  connect(FMainTree, &QObject::destroyed, this, [this] { FMainTree = nullptr; });

  FspBottom = new TSplitter(FClient);
  FspBottom->setObjectName(QStringLiteral("spBottom"));
  layout->addWidget(FspBottom);

  FpaAssistant = new QWidget(FClient);
  FpaAssistant->setObjectName(QStringLiteral("paAssistant"));
  auto *assistantLayout = new QVBoxLayout(FpaAssistant);
  assistantLayout->setContentsMargins(0, 0, 0, 0);
  assistantLayout->setSpacing(0);
  FpaObjects = new QLabel(FpaAssistant);
  FpaObjects->setObjectName(QStringLiteral("paObjects"));
  FpaObjects->setMargin(2);
  FpaObjects->setAutoFillBackground(true);
  assistantLayout->addWidget(FpaObjects);
  FtlAssistant = new TTreeList(FpaAssistant);
  FtlAssistant->setObjectName(QStringLiteral("tlAssistant"));
  // The line above the list says what it lists (and is its name, set with it).
  FpaObjects->setBuddy(FtlAssistant);
  FtlAssistant->setAccessibleName(QStringLiteral("SQL assistant"));
  FtlAssistant->SetImages(SharedMenuImages());
  FtlAssistant->setRootIsDecorated(false);
  assistantLayout->addWidget(FtlAssistant, 1);
  FmmComment = new QPlainTextEdit(FpaAssistant);
  FmmComment->setObjectName(QStringLiteral("mmComment"));
  FmmComment->setReadOnly(true);
  FmmComment->hide();
  assistantLayout->addWidget(FmmComment, 1);
  layout->addWidget(FpaAssistant);
  FspBottom->SetControl(FpaAssistant, TSplitter::saBottom);
  // 150 is the starting height; ApplyAssistantHeight replaces both this value and the one used on
  // opening.
  FspBottom->SetControlSize(150);
  FspBottom->SetPositionAfterOpen(150);
  // Opening also has to fill the panel for the node that has the focus now. Closing has only the
  // checks to bring up to date.
  FspBottom->OnAfterOpen = [this] {
    AssistantShownOrHidden();
    ShowFocusedNodeDetails();
  };
  FspBottom->OnAfterClose = [this] { AssistantShownOrHidden(); };

  FChangeTimer = new QTimer(this);
  FChangeTimer->setObjectName(QStringLiteral("ChangeTimer"));
  // Single shot: starting the timer again while it runs begins the 300 ms anew, so a burst of
  // starts ends in one ChangeTimerTimer call. The 100 ms Refresh timer below works the same way.
  FChangeTimer->setSingleShot(true);
  FChangeTimer->setInterval(300);
  connect(FChangeTimer, &QTimer::timeout, this, &TfmBaseDBExplorer::ChangeTimerTimer);
  FRefresh = new QTimer(this);
  FRefresh->setObjectName(QStringLiteral("Refresh"));
  FRefresh->setSingleShot(true);
  FRefresh->setInterval(100);
  connect(FRefresh, &QTimer::timeout, this, &TfmBaseDBExplorer::RefreshTimerTimer);

  FbmDBExplorer = new TBarManager(this);
  FbmDBExplorer->setObjectName(QStringLiteral("bmDBExplorer"));
  FbmDBExplorer->SetImages(SharedMenuImages());
  FbmDBExplorer->InstallDockControls(FClient);
  // A side must pass two tests: it is top, bottom or floating, and the bar itself does not exclude
  // it. A bar with the dsTop bit in NotDocking is refused at the top even though the explorer
  // would allow it.
  FbmDBExplorer->OnDocking = [](TBar *bar, TBarDockingStyle style, bool &allow) {
    // The explorer's bars dock at its top and bottom, or float.
    allow = (style == dsTop || style == dsBottom || style == dsNone) &&
            !(bar->NotDocking() & DockingStyleBit(style));
  };
}

// The one place where a tree gets its behaviour; the main tree and the tab trees all pass through
// it. The lambdas carry the tree along, so one set of handlers serves them all. ClearHooks undoes
// this wiring before the trees are deleted.
void TfmBaseDBExplorer::BindTree(TExplorerTree *tree) {
  tree->SetImages(SharedMenuImages());
  tree->SetShowHeader(false);
  tree->SetMultiSelect(true);
  tree->SetDragMode(tdmAutomatic);
  tree->SetEditing(true); // each edit is asked of MainTreeEditing first
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->setMouseTracking(true);
  // Both filters are needed: key events arrive at the tree itself, while mouse and tooltip events
  // arrive at its viewport. eventFilter tells the two apart by the watched object.
  tree->installEventFilter(this);
  tree->viewport()->installEventFilter(this);
  tree->OnSelectionChanged = [this, tree] { MainTreeSelectionChanged(tree); };
  tree->OnFocusedNodeChanged = [this, tree](TTreeListNode *previous, TTreeListNode *focused) {
    MainTreeFocusedNodeChanged(tree, previous, focused);
  };
  tree->OnExpanding = [this](TTreeListNode *node, bool &allow) { MainTreeExpanding(node, allow); };
  tree->OnExpanded = [this, tree](TTreeListNode *node) { MainTreeExpanded(tree, node); };
  tree->OnCompare = [this](TTreeListNode *a, TTreeListNode *b, int) {
    return MainTreeCompare(a, b);
  };
  tree->OnNodeDblClick = [this, tree](TTreeListNode *) { MainTreeDblClick(tree); };
  tree->OnCustomDrawCell = [this, tree](QPainter *painter, const QStyleOptionViewItem &option,
                                        TTreeListNode *node, int, bool &done) {
    MainTreeCustomDrawDataCell(tree, painter, option, node, done);
  };
  tree->OnDragOver = [this, tree](TTreeList *source, TTreeListNode *target, const QPoint &pos,
                                  bool &accept) {
    MainTreeDragOver(tree, source, target, pos, accept);
  };
  tree->OnDragDrop = [this, tree](TTreeList *source, TTreeListNode *target, const QPoint &pos) {
    MainTreeDragDrop(tree, source, target, pos);
  };
  tree->OnEditing = [this, tree](TTreeListNode *node, int, bool &allow) {
    MainTreeEditing(tree, node, allow);
  };
  tree->OnEdited = [this, tree](TTreeListNode *node, int, const QString &text, bool &accept) {
    // The rename decides the caption itself (also when it puts the old one
    // back). It runs once the in-place editor has closed, so that while its
    // commit asks the tree shows the name the server has.
    accept = false;
    // Holds one rename at a time. The queued call below picks it up when control is back in the
    // event loop.
    FPendingRename = {tree, node, text};
    QMetaObject::invokeMethod(
        this,
        [this] {
          // The rename is taken out before it runs, so a message loop opened by MainTreeEdited
          // cannot start it again, and a further queued call finds nothing left to do.
          const TPendingRename pending = std::exchange(FPendingRename, {});
          if (pending.Tree && pending.Node)
            MainTreeEdited(pending.Tree, pending.Node, pending.Text);
        },
        Qt::QueuedConnection);
  };
  tree->OnNodeFreed = [this](TTreeListNode *node) { MainTreeDeletion(node); };
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
    // A click on empty space falls back on the focused node, so the menu still has something to
    // work on. The menu itself can be null, and then nothing pops up.
    TTreeListNode *node = tree->GetNodeAt(pos);
    if (TBarPopupMenu *menu = MainTreeContextPopup(tree, node ? node : tree->FocusedNode()))
      menu->Popup(tree->viewport()->mapToGlobal(pos));
  });
}

// The parent may be null, as for the window list, where the tree is handed to its navigation group
// afterwards. The caller still has to put the tree into a tab, or TabOfTree will not find it.
TExplorerTree *TfmBaseDBExplorer::CreateTabTreeList(QWidget *parent) {
  auto *tree = new TExplorerTree(parent);
  tree->CreateColumn();
  BindTree(tree);
  return tree;
}

// Registers the explorer's commands under the names by which bars, menus and RunAction find them.
// Renaming one here means changing each place that looks it up.
void TfmBaseDBExplorer::CreateActions() {
  FActionList = new TActionList(this, QStringLiteral("ActionList"), QStringLiteral("DB Explorer"));
  // Without a handler the action is only registered and returned, and the caller connects its own
  // lambda to it.
  auto add = [this](const char *name, const char *caption, const QKeySequence &key = {},
                    void(TfmBaseDBExplorer::*handler)() = nullptr) {
    QAction *action = FActionList->AddAction(QLatin1String(name), QLatin1String(caption), key);
    if (handler)
      connect(action, &QAction::triggered, this, handler);
    return action;
  };
  // Usable only after the action was added, since the lookup result is used unchecked.
  auto image = [this](const char *name, int index) {
    Action(QLatin1String(name))->setIcon(SharedMenuImages()->Icon(index));
  };
  add("aConnectToDb", "Connect to Database", {}, &TfmBaseDBExplorer::aConnectToDbExecute);
  add("aDisconnectFromDB", "Disconnect from Database", {},
      &TfmBaseDBExplorer::aDisconnectFromDBExecute);
  add("aRefresh", "Refresh", QKeySequence(Qt::Key_F5), &TfmBaseDBExplorer::aRefreshExecute);
  add("aTestConnect", "Test Connection (Reconnect)", {}, &TfmBaseDBExplorer::aTestConnectExecute);
  add("aEditObject", "Edit Object...", {}, &TfmBaseDBExplorer::aEditObjectExecute);
  add("aDropObject", "Drop Object", QKeySequence(Qt::CTRL | Qt::Key_Delete),
      &TfmBaseDBExplorer::aDropObjectExecute);
  add("aDeleteObject", "Remove Object", {}, &TfmBaseDBExplorer::RemoveFavoriteObjects);
  add("aNewObject", "New Object...", {}, &TfmBaseDBExplorer::aNewObjectExecute);
  add("aResize", "Resize", {}, &TfmBaseDBExplorer::aResizeExecute);
  add("aToggleSQLA", "View SQL Assistant", {}, &TfmBaseDBExplorer::aToggleSQLAExecute);
  image("aConnectToDb", 600);
  image("aDisconnectFromDB", 601);
  image("aRefresh", 602);
  image("aNewObject", 603);
  image("aEditObject", 604);
  image("aDropObject", 605);
  image("aToggleSQLA", 608);
  add("aToggleToolbar", "View Tool Bar", {}, &TfmBaseDBExplorer::aToggleToolbarExecute);
  CreateUserFolderActions();
  // Unregistering goes through the command message, after the menu closed.
  connect(add("aRegisterDB", "Register Database..."), &QAction::triggered, this,
          [this] { ShowRegisterDBDialog(true); });
  // The 2 here, and the 3 for hosts below, travel as the message's WParam; event() unpacks them
  // and passes them to ExplorerCommand, so the numbers must agree with that method.
  connect(add("aUnregisterDB", "Unregister Database"), &QAction::triggered, this,
          [this] { SendWindowMessage(this, wmExplorerCommand, 2); });
  connect(add("aDBRegInfo", "Database Registration Info..."), &QAction::triggered, this,
          [this] { ExecuteRegistrationInfo(-1); });
  connect(add("aRegManager", "Database Registration Manager"), &QAction::triggered, this,
          [this] { ShowRegisterDBManagerDialog(); });
  connect(add("aRegisterHost", "Register Host..."), &QAction::triggered, this,
          [this] { ShowRegisterDBDialog(false); });
  connect(add("aUnregisterHost", "Unregister Host"), &QAction::triggered, this,
          [this] { SendWindowMessage(this, wmExplorerCommand, 3); });
  add("aHostRegInfo", "Host Registration Info...", {}, &TfmBaseDBExplorer::aHostRegInfoExecute);
  add("aRenameObject", "Rename Object...", {}, &TfmBaseDBExplorer::aRenameObjectExecute);
  add("aDropDB", "Drop Database", {}, &TfmBaseDBExplorer::DropDB);

  QAction *hide = add("aHideDisconnected", "Hide Disconnected Databases");
  hide->setCheckable(true);
  // Flips the field and does not read the action's check, so FDisconnectedInvisible decides should
  // the two ever differ.
  connect(hide, &QAction::triggered, this,
          [this] { SetDisconnectedInvisible(!FDisconnectedInvisible); });
  // Makes a checkable action that writes its state to an explorer option and then applies it. The
  // option is saved first so that the refill or refresh sees the new value. The option text must
  // match a declared property exactly, as Qt accepts an unknown name silently as a dynamic
  // property. It must also be a string literal, because the lambda keeps only the pointer.
  auto toggle = [this, &add](const char *name, const char *caption, const char *option,
                             std::function<void()> apply) {
    QAction *action = add(name, caption);
    action->setCheckable(true);
    // Connected to triggered, which setChecked does not emit. FormCreate and RefreshOptions can
    // therefore set the check without writing the option again or refilling the tree.
    connect(action, &QAction::triggered, this, [this, action, option, apply] {
      if (TBaseAppSettings *settings = GetAppSettings())
        settings->DBExplorer()->setProperty(option, action->isChecked());
      apply();
    });
  };
  toggle("aShowHosts", "Show Hosts", "ShowHosts", [this] { FillObjectsTree(); });
  image("aShowHosts", 606);
  image("aHideDisconnected", 607);
  // The tree is filled anew for the order of the databases, and then the databases themselves are
  // refreshed.
  toggle("aSortByAlias", "Sort by Aliases", "SortByAliases", [this] {
    FillObjectsTree();
    RefreshAllDatabases();
  });
  toggle("aShowTblSubObjs", "Show Table &Subobjects", "ShowTableSubobjs",
         [this] { ApplyShowTableSubObjects(); });
  QAction *emptySchemas = add("aHideEmptySchemas", "Hide Empty Schemas");
  emptySchemas->setCheckable(true);
  connect(emptySchemas, &QAction::triggered, this, [this, emptySchemas] {
    if (TBaseAppSettings *settings = GetAppSettings())
      settings->DBExplorer()->SetHideEmptySchemas(emptySchemas->isChecked());
    RefreshAllDatabases();
  });
}

// Needs the actions to exist, since each button is made from one by name. Menus are created empty
// first and filled afterwards.
void TfmBaseDBExplorer::CreateBars() {
  TBarManager *bm = FbmDBExplorer;
  FToolBar = bm->AddBar(QStringLiteral("bmDBExplorerBar1"), QStringLiteral("Tool Bar"), dsTop);
  FToolBar->SetOldName(QStringLiteral("Tool Bar"));
  FToolBar->SetNotDocking(DockingStyleBit(dsLeft) | DockingStyleBit(dsRight));
  for (const char *name : {"aConnectToDb", "aDisconnectFromDB", "aRefresh", "", "aNewObject",
                           "aEditObject", "aDropObject", "", "aShowHosts", "aHideDisconnected"}) {
    if (!*name) {
      if (FToolBar->ItemLinks()->Count())
        FToolBar->ItemLinks()->Items(FToolBar->ItemLinks()->Count() - 1)->SetBeginGroup(false);
      continue;
    }
    TBarButton *button = bm->CreateActionButton(Action(QLatin1String(name)));
    FToolBar->ItemLinks()->Add(button);
  }
  // Groups start after the blank entries above.
  if (FToolBar->ItemLinks()->Count() > 7) {
    // The blank entries add no link, so the eight buttons have positions 0 to 7: three before the
    // first blank, three before the second, two after it. Groups therefore start at 3 and 6.
    // Adding or removing a button above means moving these numbers.
    FToolBar->ItemLinks()->Items(3)->SetBeginGroup(true);
    FToolBar->ItemLinks()->Items(6)->SetBeginGroup(true);
  }
  FAssistantBar =
      bm->AddBar(QStringLiteral("bmDBExplorerBar2"), QStringLiteral("SQL Assistant"), dsBottom);
  FAssistantBar->SetOldName(QStringLiteral("SQL Assistant"));
  FAssistantBar->SetVisible(false);
  FSearchPanel =
      bm->AddBar(QStringLiteral("bmDBExplorerBar3"), QStringLiteral("Search Panel"), dsTop);
  FSearchPanel->SetOldName(QStringLiteral("Search Panel"));
  CreateSearchPanel();

  // The menus have to exist before fill runs, because PopupMenu finds them by object name and fill
  // uses the result unchecked.
  for (const char *name :
       {"pmCreate", "pmAssistant", "pmFavoriteObjects", "pmDatabase", "pmOperations",
        "pmFavoriteQueries", "pmWindowList", "pmScripts", "pmDBProjects"})
    bm->CreatePopupMenu(QLatin1String(name));
  // A blank name sets a flag that makes the next button start a group. In pmOperations the blank
  // before aRefresh puts the separator line there. Two blanks in a row count as one, and a
  // trailing blank has no effect.
  auto fill = [this, bm](const char *menu, std::initializer_list<const char *> actions) {
    TBarPopupMenu *popup = PopupMenu(QLatin1String(menu));
    bool group = false;
    for (const char *name : actions) {
      if (!*name) {
        group = true;
        continue;
      }
      popup->ItemLinks()->Add(bm->CreateActionButton(Action(QLatin1String(name))), group);
      group = false;
    }
  };
  fill("pmDatabase",
       {"aConnectToDb", "aDisconnectFromDB", "aTestConnect", "", "aNewObject", "aRefresh", "",
        "aRegisterDB", "aRegisterHost", "aUnregisterDB", "aUnregisterHost", "aDBRegInfo",
        "aHostRegInfo", "aDropDB", "", "aShowHosts", "aHideDisconnected"});
  fill("pmOperations",
       {"aNewObject", "aEditObject", "aRenameObject", "aDropObject", "", "aRefresh"});
  // OnPopup lets the menu be adapted to the focused node each time it opens, instead of once at
  // creation.
  PopupMenu(QStringLiteral("pmOperations"))->OnPopup = [this](TBarPopupMenu *menu) {
    pmOperationsPopup(menu);
  };
  PopupMenu(QStringLiteral("pmDatabase"))->OnPopup = [this](TBarPopupMenu *menu) {
    pmDatabasePopup(menu);
  };
  CreateScriptToMenus();
  CreateCreateMenu();
  CreateUserMenus();
  CreateTabActions();
  CreateAssistantActions();
}

// Null for an unknown name, so a caller that uses the result directly relies on the menu having
// been made in CreateBars.
TBarPopupMenu *TfmBaseDBExplorer::PopupMenu(const QString &name) const {
  for (TBarPopupMenu *menu : FbmDBExplorer->PopupMenus())
    if (menu->objectName() == name)
      return menu;
  return nullptr;
}

// Gives null before the action list exists or, as callers that test the result expect, for a name
// that was not added. Callers that use the result directly count on CreateActions having
// registered the name.
QAction *TfmBaseDBExplorer::Action(const QString &name) const {
  return FActionList ? FActionList->ActionByName(name) : nullptr;
}

void TfmBaseDBExplorer::RunAction(const QString &name) {
  if (QAction *action = Action(name))
    action->trigger();
}

TBaseServer *TfmBaseDBExplorer::Server() const {
  return GetServerKind();
}

// The server kind supplies a factory, and the second pair of parentheses calls it, so nodes get
// the object type of the chosen server. Without a server a plain TExplorerObject is made. The
// caller owns the result.
std::unique_ptr<TExplorerObject> TfmBaseDBExplorer::NewExplorerObject() const {
  if (TBaseServer *server = GetServerKind())
    return server->GetExplorerObjectClass()();
  return std::make_unique<TExplorerObject>();
}

// Returns a separate list, so a caller may loop over it while databases are registered or removed.
// The databases still belong to the repository. Without a server or repository the list is empty.
QList<TManagerDatabase *> TfmBaseDBExplorer::RegisteredDatabases() {
  QList<TManagerDatabase *> result;
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  if (!repository)
    return result;
  TManagerDatabases *dbs = repository->Databases();
  for (int i = 0; i < dbs->Count(); ++i)
    result.append(dbs->GetItems(i));
  return result;
}

// Called when a command has no function in the entry point table. An installed handler takes the
// report over completely; ReportMissingEntry runs only without one.
void TfmBaseDBExplorer::MissingEntry(const QString &entry, const QString &arguments) {
  if (ExplorerEntryPoints().OnMissingEntryPoint)
    ExplorerEntryPoints().OnMissingEntryPoint(entry, arguments);
  else
    ReportMissingEntry(entry, arguments);
}

void TfmBaseDBExplorer::ShowInformation(const QString &text) {
  ShowInfoMessage(text);
}

void TfmBaseDBExplorer::ShowError(const QString &text, const QString &details) {
  ShowErrorBox(text, details);
}

// --- creation and destruction ---------------------------------------------------

void TfmBaseDBExplorer::FormCreate() {
  InstallExplorerLinks();
  FFavorites = std::make_unique<TExplorerFavorites>(this);
  // The window-list tab: its tree lists the open windows.
  auto *windowTree = CreateTabTreeList(nullptr);
  windowTree->setObjectName(QStringLiteral("tlWindowList"));
  TTabItem *windowTab = FTabs->Add();
  // The group comes before the name, because SetName passes the caption on only to a group it
  // already knows.
  windowTab->SetGroup(FnbgWindowsList);
  windowTab->SetName(FnbgWindowsList->Caption());
  windowTab->SetTreeList(windowTree);
  FnbgWindowsList->SetControl(windowTree);
  FnbgWindowsList->SetSmallImageIndex(519);
  // The window list shows once it lists the windows.
  FnbgWindowsList->SetVisible(false);
  FnbgAllDB->SetSmallImageIndex(0);
  // No projects in this explorer: the group and its tree stay empty.
  FnbgProjects->SetVisible(false);

  // The window list tab and the favourites are in place before the base class does its part, and
  // the settings are read only after it.
  TBaseForm::FormCreate();
  FRefreshObjImg = -111;
  FDefaultPos = true;
  FCurrentTree = FMainTree;
  FRecentList.clear();
  FRecentImages.clear();
  FFirstActiveDB = nullptr;

  BindMainWindowButtons();
  if (!IsHostRegistrationSupported())
    Action(QStringLiteral("aHostRegInfo"))->setVisible(false);

  // Comes after the current tree and the window tab are set up, because it restores bars and tabs,
  // and before the groups are counted below.
  LoadSettings();

  if (TBaseAppSettings *settings = GetAppSettings()) {
    TBaseDBExplorerOptions *options = settings->DBExplorer();
    // Counted after LoadSettings so that groups restored with the tabs are included. Databases
    // alone makes 1 and one further group makes 2, and neither expands the pane; from three
    // visible groups on, the visible ones are expanded and the hidden ones folded.
    int visible = 0;
    for (int i = 0; i < FNavBar->GroupCount(); ++i)
      visible += FNavBar->Groups(i)->Visible() ? 1 : 0;
    if (options->AutoExpandNavigationPane() && visible > 2)
      for (int i = 0; i < FNavBar->GroupCount(); ++i)
        FNavBar->Groups(i)->SetExpanded(FNavBar->Groups(i)->Visible());
    // These checks also serve as the record of the options last applied: RefreshOptions compares
    // against them to see what has changed.
    Action(QStringLiteral("aShowTblSubObjs"))->setChecked(options->ShowTableSubobjs());
    Action(QStringLiteral("aShowHosts"))->setChecked(options->ShowHosts());
    Action(QStringLiteral("aSortByAlias"))->setChecked(options->SortByAliases());
    Action(QStringLiteral("aHideEmptySchemas"))->setChecked(options->HideEmptySchemas());
  }

  // The product is 15000 milliseconds, so a hint stays for 15 seconds.
  FMainTree->setToolTipDuration(3 * 5000);
  FMainTreeHintTimer = new QTimer(this);
  FMainTreeHintTimer->setObjectName(QStringLiteral("MainTreeHintTimer"));
  FMainTreeHintTimer->setSingleShot(true);
  LoadDisconnectCaptions();
}

void TfmBaseDBExplorer::BindMainWindowButtons() {
  const TExplorerWindowLinks &links = ExplorerWindowLinks();
  if (!links.MainAction)
    return;
  // The explorer's buttons of the window commands run the main window's actions.
  for (const char *name : {"aCloseAll", "aCascade", "aTileHorizontally", "aTileVertically",
                           "aMinimizeAll", "aSetDefaults", "aRestoreAll"}) {
    QAction *main = links.MainAction(QLatin1String(name));
    // Skips commands the main window lacks and names the list already has, so a repeated call adds
    // nothing twice.
    if (!main || FActionList->ActionByName(QLatin1String(name)))
      continue;
    // The main window's own action object goes into the list, so its enabled state and its handler
    // are the same in both places.
    FActionList->Add(main);
  }
}

// Stores the state and silences the form while its parts still exist. The order matters: the
// selected database goes into the storage first, then the tabs not to be kept are removed, and
// only then SaveSettings writes.
void TfmBaseDBExplorer::FormDestroy() {
  RemoveExplorerLinks();
  if (!FTabs)
    return;
  // A failure to find the current database must not stop the closing; the value stored earlier
  // then simply stays.
  try {
    TManagerDatabase *db = CurrentNodeDB();
    StoreLastSelectedDB(db ? db->Alias() : QString());
  } catch (...) {
  }
  // Only the user's tabs are stored.
  for (int i = FTabs->Count() - 1; i >= 0; --i) {
    TTabItem *tab = FTabs->Items(i);
    if (tab->Group() == FnbgWindowsList || tab->Group() == FnbgProjects)
      FTabs->Delete(i);
  }
  // If saving throws a standard exception, the rest of the teardown still runs.
  try {
    SaveSettings();
  } catch (const std::exception &) {
  }
  if (FtlAssistant)
    FtlAssistant->Clear();
  FRecentList.clear();
  FRecentImages.clear();
  // Released only after SaveSettings, which writes the bar layout through it.
  FBarRegistry.reset();
  if (FMainTreeHintTimer)
    FMainTreeHintTimer->stop();
  // A timer left running could still call its handler on a form that has been taken down.
  FChangeTimer->stop();
  FRefresh->stop();
  TBaseForm::FormDestroy();
  if (GExplorer == this)
    GExplorer = nullptr;
}

void TfmBaseDBExplorer::FormShow() {
  TBaseForm::FormShow();
  BindSearchEdits();
  // Keeps the main window's button in step with the explorer; hideEvent clears the same check
  // again.
  if (QAction *button = ExplorerWindowLinks().MainAction
                            ? ExplorerWindowLinks().MainAction(QStringLiteral("aDBExplorer"))
                            : nullptr)
    button->setChecked(true);
}

void TfmBaseDBExplorer::keyPressEvent(QKeyEvent *event) {
  // The dialog base would reject (hide) the explorer on an Escape that no
  // control took: one pressed in the search field or in a tree.
  if (event->key() == Qt::Key_Escape && !isModal()) {
    // Accepting the key ends its way here, so no parent sees it either. In a modal explorer Escape
    // still goes to the dialog base.
    event->accept();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

void TfmBaseDBExplorer::hideEvent(QHideEvent *event) {
  TBaseForm::hideEvent(event);
  // Only the explorer hidden itself: when the window around it goes (the
  // main window closing), the explorer is still to come back with it.
  if (!isHidden())
    return;
  if (QAction *button = ExplorerWindowLinks().MainAction
                            ? ExplorerWindowLinks().MainAction(QStringLiteral("aDBExplorer"))
                            : nullptr)
    button->setChecked(false);
}

void TfmBaseDBExplorer::SetHelpContext() {
  AssignHelpContext(1000);
}

// --- settings --------------------------------------------------------------------

QString TfmBaseDBExplorer::FormsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetFormsKey() : QString();
}

// Places a floating explorer as a strip below the main window. In MDI style the geometry is left
// to the panel around it.
void TfmBaseDBExplorer::SetDefaults() {
  if (ShellSettings()->MDIStyle())
    return;
  QWidget *main = ShellMainWindow();
  if (!main)
    return;
  const QRect frame = main->frameGeometry();
  QScreen *screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : frame;
  // Leaves one free row: a main window with top 0 and height 100 covers rows 0 to 99, so the
  // explorer starts at 101.
  const int top = frame.top() + frame.height() + 1;
  // With the work area ending at row 1039 and a top of 101 the height is 937. A main window that
  // reaches the bottom of the screen would give a negative height, so 100 is the least.
  setGeometry(frame.left(), top, 275, std::max(100, work.bottom() - 1 - top));
}

void TfmBaseDBExplorer::LoadSettings() {
  // The default place is set first, so that a stored one can replace it afterwards.
  SetDefaults();
  QString section;
  GetStorageSectionName(section);
  // Emptied before the restore, so a database remembered earlier cannot pass for one that was just
  // read.
  FFormStorage->SetStoredValue(QStringLiteral("LastSelectedDB"), QString());
  const QString forms = FormsKey();
  FFormStorage->SetIniFileName(forms);
  FFormStorage->SetIniSection(section);
  // In MDI style the panel decides position and size, so only the other stored values are read.
  // SaveSettings makes the same distinction.
  if (ShellSettings()->MDIStyle())
    FFormStorage->RestoreWOPlacement();
  else
    FFormStorage->RestoreFormPlacement();

  QString barsKey;
  GetBarsRegistryKey(barsKey);
  // Gets both layout keys: the one without the section name, and the explorer's own, which
  // contains it. The object is kept because SaveSettings saves through it. GetToolbarLayoutKey
  // returns the same two keys, so they have to be changed together.
  FBarRegistry = std::make_unique<TBarRegistry>(
      FbmDBExplorer, forms + QStringLiteral("\\CommonBars_16\\DBExplorer"), barsKey);
  FBarRegistry->Execute();
  // Hidden again after Execute, since a restored layout could have shown the bar.
  FAssistantBar->SetVisible(false);

  const TExplorerWindowLinks &links = ExplorerWindowLinks();
  // The checks are set after the layout was restored, so they show the bar's real state and not
  // that from before loading.
  if (QAction *toolbarButton =
          links.MainAction ? links.MainAction(QStringLiteral("bbInspectorTB")) : nullptr)
    toolbarButton->setChecked(FToolBar->Visible());
  Action(QStringLiteral("aToggleToolbar"))->setCheckable(true);
  Action(QStringLiteral("aToggleToolbar"))->setChecked(FToolBar->Visible());
  Action(QStringLiteral("aToggleSQLA"))->setCheckable(true);
  Action(QStringLiteral("aToggleSQLA"))->setChecked(FspBottom->IsOpened());
  LoadTabs(TabsKey());
}

// Takes a stored height only if it is a whole number above 5: "6" is used, while "5", an empty
// value or text leaves the present height. Both sizes are set, so the height also holds when a
// closed panel is opened later.
void TfmBaseDBExplorer::ApplyAssistantHeight(const QVariant &height) {
  bool ok = false;
  const int value = height.toInt(&ok);
  if (ok && value > 5) {
    FspBottom->SetControlSize(value);
    FspBottom->SetPositionAfterOpen(value);
  }
}

// Sets the same key and section as LoadSettings, so that the next start finds what is written
// here. The bars are saved only if LoadSettings got as far as creating their registry object.
void TfmBaseDBExplorer::SaveSettings() {
  QString section;
  GetStorageSectionName(section);
  FFormStorage->SetIniFileName(FormsKey());
  FFormStorage->SetIniSection(section);
  if (ShellSettings()->MDIStyle())
    FFormStorage->SaveWOPlacement();
  else
    FFormStorage->SaveFormPlacement();
  if (FBarRegistry)
    FBarRegistry->Save();
  SaveTabs(TabsKey());
}

QString TfmBaseDBExplorer::GetLastSelectedDB() {
  return FFormStorage->GetStoredValue(QStringLiteral("LastSelectedDB")).toString();
}

// Changes the value in the form storage only; it is SaveSettings that writes the storage out.
void TfmBaseDBExplorer::StoreLastSelectedDB(const QString &alias) {
  FFormStorage->SetStoredValue(QStringLiteral("LastSelectedDB"), alias);
}

void TfmBaseDBExplorer::GetBarsRegistryKey(QString &key) {
  QString section;
  GetStorageSectionName(section);
  // With a forms key "F" and a section "S" the result is "F\S\Bars".
  key = FormsKey() + QLatin1Char('\\') + section + QStringLiteral("\\Bars");
}

QString TfmBaseDBExplorer::GetToolbarLayoutKey(bool ownLayout) const {
  if (!ownLayout)
    return FormsKey() + QStringLiteral("\\CommonBars_16\\DBExplorer");
  QString key;
  // GetBarsRegistryKey is not const, although here it only puts a string together, hence the cast.
  const_cast<TfmBaseDBExplorer *>(this)->GetBarsRegistryKey(key);
  return key;
}

// Runs at creation and again after a language change. The action gets the caption for a single
// database; the one for a host is only kept in its field here.
void TfmBaseDBExplorer::LoadDisconnectCaptions() {
  FDisconnectFromDBCaption = GetMessageString(QStringLiteral("sDisconnectFromDB"),
                                              QStringLiteral("Disconnect from Database"));
  FDisconnectFromDBOnHostCaption =
      GetMessageString(QStringLiteral("sDisconnectFromDBOnHostCaption"),
                       QStringLiteral("Disconnect from all databases on this host"));
  if (QAction *action = Action(QStringLiteral("aDisconnectFromDB")))
    action->setText(FDisconnectFromDBCaption);
}

// Calls MainAction without a test, so both callers check it first. The bsiTools item must exist as
// well. Names the main window does not know are left out.
void TfmBaseDBExplorer::AddMainToolItems(std::initializer_list<const char *> names) {
  const TExplorerWindowLinks &links = ExplorerWindowLinks();
  auto *tools = qobject_cast<TBarSubItem *>(FbmDBExplorer->ItemByName(QStringLiteral("bsiTools")));
  // The entries run the main window's own actions, so they are enabled
  // exactly as the main window's are. The buttons are named apart from the
  // explorer's own (the explorer has a Dependency Tree of its own).
  for (const char *name : names) {
    QAction *main = links.MainAction(QLatin1String(name));
    if (!main)
      continue;
    // Skipping the first letter turns "aDepTree" into "bbMainDepTree".
    TBarButton *button = ActionButton(QStringLiteral("bbMain") + QLatin1String(name + 1), main);
    button->SetAction(main);
    tools->ItemLinks()->Add(button);
  }
}

void TfmBaseDBExplorer::AddToolItems() {
  if (!ExplorerWindowLinks().MainAction)
    return;
  AddMainToolItems({"aSQLEditor", "aQueryBuilder", "aPrintMetadata", "aExtractMetaData",
                    "aHTMLReport", "aDepTree", "aVisualDD"});
}

void TfmBaseDBExplorer::AddAdminToolItems() {
  if (!ExplorerWindowLinks().MainAction)
    return;
  auto *tools = qobject_cast<TBarSubItem *>(FbmDBExplorer->ItemByName(QStringLiteral("bsiTools")));
  // The explorer's own registration manager comes first, ahead of the main window's commands.
  // Without main window actions the method has already returned, and this entry is not added
  // either.
  tools->ItemLinks()->Add(
      ActionButton(QStringLiteral("bbRegManager"), QStringLiteral("aRegManager")));
  AddMainToolItems({"aSQLScript", "aUserManager", "aGrantManager"});
}

// --- showing, placement, appearance ------------------------------------------------

void TfmBaseDBExplorer::ShowInspector(bool visible) {
  // A parent alone is not enough: PrepareDocked records one in either style, but the explorer sits
  // in the panel only in MDI style.
  const bool docked = ShellSettings()->MDIStyle() && FParentControl;
  if (visible) {
    if (isVisible()) {
      raise();
      activateWindow();
    } else {
      if (!docked)
        setWindowTitle(
            GetMessageString(QStringLiteral("sDBExplorer"), QStringLiteral("DB Explorer")));
      show();
    }
    if (docked && ExplorerWindowLinks().ShowExplorerPanel)
      ExplorerWindowLinks().ShowExplorerPanel(true);
  } else {
    hide();
    if (docked && ExplorerWindowLinks().ShowExplorerPanel)
      ExplorerWindowLinks().ShowExplorerPanel(false);
  }
  // Hidden and shown again, the tree is as the user left it: the same
  // folders open, the same nodes focused and selected.
  QList<TTreeLook> looks;
  // One look per tree, at the same index. A missing tree gets an empty look, so that the later
  // ones keep their positions.
  for (int i = 0; i < GetTreeListCount(); ++i)
    looks << (GetTreeLists(i) ? TakeTreeLook(GetTreeLists(i)) : TTreeLook());
  FillObjectsTree();
  // Bounded by both counts, because FillObjectsTree could leave a different number of trees than
  // were recorded.
  for (int i = 0; i < GetTreeListCount() && i < looks.size(); ++i)
    if (TExplorerTree *tree = GetTreeLists(i))
      RestoreTreeLook(tree, looks.at(i));
}

void TfmBaseDBExplorer::resizeEvent(QResizeEvent *event) {
  TBaseForm::resizeEvent(event);
}

void TfmBaseDBExplorer::aResizeExecute() {
  QWidget *main = ShellMainWindow();
  if (!main || ShellSettings()->MDIStyle())
    return;
  // The left strip under the main window, up to the first other window.
  int right = -1;
  // Finds the smallest left edge among the other visible top-level windows, which is where the
  // free strip ends.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w != main && w != this && w->isVisible() && (right < 0 || w->x() < right))
      right = w->x();
  // No other window is open, so there is nothing to fit beside and the explorer keeps its size.
  if (right < 0)
    return;
  const QRect frame = main->frameGeometry();
  QScreen *screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : frame;
  const int top = frame.top() + frame.height() + 2;
  // With the main window's left edge at 0 and the nearest window at 400 the width is 398, leaving
  // a gap of two. A window too close to the left edge still leaves a width of 50.
  setGeometry(frame.left(), top, std::max(50, right - 2 - frame.left()),
              std::max(100, work.bottom() - top));
}

void TfmBaseDBExplorer::aToggleSQLAExecute() {
  // The checks are not set here: the splitter's open and close callbacks call
  // AssistantShownOrHidden for that.
  FspBottom->Toggle();
}

// The panel opens and closes with the toggle, the main window's "SQL
// Assistant" and the splitter's own button: each check follows the panel,
// or the next click of a stale one would only put it right.
void TfmBaseDBExplorer::AssistantShownOrHidden() {
  // setChecked does not emit triggered, so bringing the checks in line cannot toggle the panel
  // again.
  const bool opened = FspBottom->IsOpened();
  if (QAction *toggle = Action(QStringLiteral("aToggleSQLA")))
    toggle->setChecked(opened);
  const TExplorerWindowLinks &links = ExplorerWindowLinks();
  if (QAction *button =
          links.MainAction ? links.MainAction(QStringLiteral("bbDBAssistant")) : nullptr)
    button->setChecked(opened);
}

void TfmBaseDBExplorer::aToggleToolbarExecute() {
  // The bar is switched first and both checks are then read back from it, so they agree with the
  // bar whatever they showed before.
  FToolBar->SetVisible(!FToolBar->Visible());
  Action(QStringLiteral("aToggleToolbar"))->setChecked(FToolBar->Visible());
  if (QAction *button = ExplorerWindowLinks().MainAction
                            ? ExplorerWindowLinks().MainAction(QStringLiteral("bbInspectorTB"))
                            : nullptr)
    button->setChecked(FToolBar->Visible());
}

void TfmBaseDBExplorer::ApplyActiveScheme(QObject *component) {
  TBaseForm::ApplyActiveScheme(component);
  // Read after the base class has applied the scheme, so that the colours below come from the new
  // palette.
  const QPalette pal = palette();
  FObjectTreeCountColor = CountColorFor(pal);
  if (FpaObjects) {
    // A strip darker than the page with light text; on a dark page one
    // lighter than it with the page's text, which reads there. The light
    // skins' button shadow is too pale under white text (2.6:1 in Light):
    // their darker shadow carries it.
    constexpr double Least = 4.5;
    QPalette caption = FpaObjects->palette();
    // Lightness runs from 0 to 255, and below the middle the page counts as dark. That choice
    // picks both the strip and the text colour.
    const bool dark = pal.color(QPalette::Window).lightness() < 128;
    QColor strip = pal.color(dark ? QPalette::Light : QPalette::Dark);
    const QColor text = pal.color(dark ? QPalette::WindowText : QPalette::Base);
    if (!dark && ColourContrast(text, strip) < Least)
      strip = pal.color(QPalette::Shadow);
    caption.setColor(QPalette::Window, strip);
    // 4.5:1 is the WCAG AA minimum for normal text. The text colour goes through ReadableColour
    // with that limit, since even the darker strip may fall short of it.
    caption.setColor(QPalette::WindowText, ReadableColour(text, strip, Least));
    FpaObjects->setPalette(caption);
  }
}

QColor TfmBaseDBExplorer::CountColorFor(const QPalette &palette) {
  // The child counts after folder captions: a blue that reads on light and
  // on dark bases.
  return palette.color(QPalette::Base).lightness() < 128 ? QColor(0x80, 0xb4, 0xf2)
                                                         : QColor(0x2a, 0x66, 0xc2);
}

void TfmBaseDBExplorer::changeEvent(QEvent *event) {
  TBaseForm::changeEvent(event);
  // The count colour is cached, so a palette change that does not come through ApplyActiveScheme
  // has to renew it here.
  if (event->type() == QEvent::PaletteChange)
    FObjectTreeCountColor = CountColorFor(palette());
}

void TfmBaseDBExplorer::RefreshStyle() {
  TBaseForm::RefreshStyle();
}

void TfmBaseDBExplorer::LoadShortCuts() {
  TBaseForm::LoadShortCuts();
  // The keys of the global shortcut table (Shift+Del drops, Ctrl+R renames,
  // ...). A key of the explorer's own that the table replaced stays as a
  // second one while no other action of the explorer has it.
  for (TActionList *list : findChildren<TActionList *>(QString(), Qt::FindDirectChildrenOnly)) {
    // The keys are noted before ApplyGlobalShortcuts replaces them; afterwards they could not be
    // found out.
    QHash<QAction *, QKeySequence> own;
    for (QAction *action : list->Actions())
      own.insert(action, action->shortcut());
    ApplyGlobalShortcuts(list->Actions());
    // Collected after the table was applied and for this list alone, so a key that the table has
    // just given to another action counts as taken.
    QList<QKeySequence> used;
    for (QAction *action : list->Actions())
      used << action->shortcut();
    for (QAction *action : list->Actions()) {
      // Example: Drop Object starts with Ctrl+Del. If the table gives it Shift+Del, that becomes
      // the first key and Ctrl+Del the second, unless another action now uses Ctrl+Del. An action
      // the table left without a key does not get its old one back.
      const QKeySequence previous = own.value(action);
      if (!previous.isEmpty() && !action->shortcut().isEmpty() && previous != action->shortcut() &&
          !used.contains(previous))
        action->setShortcuts({action->shortcut(), previous});
    }
  }
  // Remembered after the table was applied, so it is the key in force and not the built-in one.
  if (QAction *remove = Action(QStringLiteral("aDeleteObject")))
    FDeleteObjectShortCut = remove->shortcut();
}

void TfmBaseDBExplorer::LocalizerLanguageChanged() {
  StartWaitCursor();
  // Up for the whole switch, so code called from here can tell a language change from an ordinary
  // refresh. Both ways out lower it and end the wait cursor, and an exception is passed on
  // afterwards.
  FLangChanged = true;
  try {
    TBaseForm::LocalizerLanguageChanged();
    // The remembered states are dropped, so the next update of the connection actions does not
    // take captions in the old language as still valid.
    FUpdConnActionsIsProject = bwuUnknown;
    FUpdConnActionsIsServerNode = bwuUnknown;
    LoadDisconnectCaptions();
    RefreshObjectRootNodes();
    // Called directly instead of through the timer, so that the focused node's update happens
    // while FLangChanged is still set.
    ChangeTimerTimer();
  } catch (...) {
    FLangChanged = false;
    StopWaitCursor();
    throw;
  }
  FLangChanged = false;
  StopWaitCursor();
}

void TfmBaseDBExplorer::RefreshOptions() {
  TBaseForm::RefreshOptions();
  TBaseAppSettings *settings = GetAppSettings();
  if (!settings)
    return;
  TBaseDBExplorerOptions *options = settings->DBExplorer();
  QAction *hosts = Action(QStringLiteral("aShowHosts"));
  QAction *sort = Action(QStringLiteral("aSortByAlias"));
  // The checks hold what was last applied, so the tree is refilled only when an option really
  // differs. Both checks are set before the single refill that serves the two.
  if (options->ShowHosts() != hosts->isChecked() || options->SortByAliases() != sort->isChecked()) {
    hosts->setChecked(options->ShowHosts());
    sort->setChecked(options->SortByAliases());
    FillObjectsTree();
  }
  QAction *empty = Action(QStringLiteral("aHideEmptySchemas"));
  QAction *subObjects = Action(QStringLiteral("aShowTblSubObjs"));
  if (options->HideEmptySchemas() != empty->isChecked()) {
    empty->setChecked(options->HideEmptySchemas());
    RefreshAllDatabases();
  } else if (options->ShowTableSubobjs() != subObjects->isChecked()) {
    subObjects->setChecked(options->ShowTableSubobjs());
    ApplyShowTableSubObjects();
  }
  // The search bar's toggles show the search options in force.
  for (const auto &[name, down] : {std::pair{"bbSearchByCategory", options->SearchByCategory()},
                                   std::pair{"bbSearchStartWith", options->SearchStartWith()}})
    if (auto *button = qobject_cast<TBarButton *>(FbmDBExplorer->ItemByName(QLatin1String(name))))
      button->SetDown(down);
  const bool floating = ShellSettings()->FloatingBars();
  for (int i = 0; i < FbmDBExplorer->BarCount(); ++i)
    FbmDBExplorer->Bars(i)->SetCanFloat(floating);
}

// --- messages -----------------------------------------------------------------------

bool TfmBaseDBExplorer::event(QEvent *event) {
  // Commands posted by the menu actions arrive here. The number is in WParam and any further data
  // in Data, and returning true keeps the message from the base class.
  if (TWindowMessageEvent::Is(event, wmExplorerCommand)) {
    auto *message = static_cast<TWindowMessageEvent *>(event);
    ExplorerCommand(int(message->WParam()), message->Data());
    event->accept();
    return true;
  }
  if (TWindowMessageEvent::Is(event, wmWindowListChanged)) {
    WindowListChanged(int(static_cast<TWindowMessageEvent *>(event)->WParam()));
    event->accept();
    return true;
  }
  return TBaseForm::event(event);
}

bool TfmBaseDBExplorer::eventFilter(QObject *watched, QEvent *event) {
  TExplorerTree *tree = qobject_cast<TExplorerTree *>(watched);
  // The viewport is a child of the tree, so an event watched there is traced back to the tree by
  // its parent.
  if (!tree && watched->parent())
    tree = qobject_cast<TExplorerTree *>(watched->parent());
  if (tree) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
      // A key of the explorer's commands is the explorer's while its tree has
      // the focus, before the windows around it see it as theirs.
      if (watched == tree && ExplorerKeyAction(tree, static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // matching it against window shortcuts. The action is therefore triggered in the KeyPress
        // case and not here.
        event->accept();
        return true;
      }
      break;
    case QEvent::KeyPress:
      if (watched == tree)
        if (QAction *action = ExplorerKeyAction(tree, static_cast<QKeyEvent *>(event))) {
          action->trigger();
          return true;
        }
      // Reached only by keys that belong to none of the explorer's commands. What MainTreeKeyDown
      // does not take goes on to the tree.
      if (watched == tree && MainTreeKeyDown(tree, static_cast<QKeyEvent *>(event)))
        return true;
      break;
    // Only observed, not consumed: the tree still needs the move for its own selecting and
    // dragging.
    case QEvent::MouseMove:
      MainTreeMouseMove(tree, static_cast<QMouseEvent *>(event)->position().toPoint());
      break;
    case QEvent::ToolTip:
      // Only the viewport's event is used, as its position is in the coordinates GetNodeAt works
      // with. Returning true also suppresses Qt's own tooltip.
      if (watched != tree) {
        TTreeListNode *node = tree->GetNodeAt(static_cast<QHelpEvent *>(event)->pos());
        QString hint;
        if (node && GetAppSettings() && GetAppSettings()->DBExplorer()->ShowHint())
          GetNodeHint(node, hint);
        // An empty hint has to hide the tooltip actively, or the one of the previous node would
        // remain on screen.
        if (hint.isEmpty())
          QToolTip::hideText();
        else
          QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), hint, tree);
        return true;
      }
      break;
    default:
      break;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}

// Finds the command for a key, or null when the tree should handle it. eventFilter asks twice per
// key, once for the override and once for the press, so this must have no side effects.
QAction *TfmBaseDBExplorer::ExplorerKeyAction(TExplorerTree *tree, QKeyEvent *event) {
  // While a caption is being edited the keys belong to the editor; Ctrl+Del would otherwise drop
  // the object instead of deleting text.
  if (tree->IsEditing())
    return nullptr;
  const QKeySequence key(event->keyCombination());
  // F2 renames: in place when the option says so (the tree's own editing),
  // else through Rename Object.
  if (key == QKeySequence(Qt::Key_F2)) {
    TBaseDBExplorerOptions *options =
        GetAppSettings() ? GetAppSettings()->DBExplorer() : nullptr;
    QAction *rename = Action(QStringLiteral("aRenameObject"));
    // Null leaves F2 to the tree, which then edits in place. That happens when the option asks for
    // it, and also when Rename Object is missing or disabled.
    return (options && options->RenameInPlace()) || !rename || !rename->isEnabled() ? nullptr
                                                                                    : rename;
  }
  // The first enabled match wins. shortcuts() is asked and not shortcut(), so the second keys kept
  // by LoadShortCuts work too.
  for (TActionList *list : findChildren<TActionList *>(QString(), Qt::FindDirectChildrenOnly))
    for (QAction *action : list->Actions())
      if (action->isEnabled() && action->shortcuts().contains(key))
        return action;
  return nullptr;
}

// --- trees, node kinds and categories ----------------------------------------------

TExplorerTree *TfmBaseDBExplorer::CurrentTree() {
  // Falls back on the main tree, but can still return null once that tree has gone, so callers
  // check the result.
  if (!FCurrentTree)
    FCurrentTree = FMainTree;
  return FCurrentTree;
}

void TfmBaseDBExplorer::SetCurrentTree(TExplorerTree *tree) {
  if (tree == FCurrentTree)
    return;
  // Stored before the handler runs, because the handler's helpers ask CurrentTree for the tree to
  // work on.
  FCurrentTree = tree;
  // The actions and the assistant follow the new tree's focused node.
  if (tree)
    MainTreeFocusedNodeChanged(tree, nullptr, tree->FocusedNode());
}

TTabItem *TfmBaseDBExplorer::CurrentTab() {
  // Null while the main tree is current, since that one belongs to no tab.
  return TabOfTree(CurrentTree());
}

TExplorerObject *TfmBaseDBExplorer::CurrentNodeEO() {
  TExplorerTree *tree = CurrentTree();
  return tree ? NodeObject(tree->FocusedNode()) : nullptr;
}

TManagerDatabase *TfmBaseDBExplorer::CurrentNodeDB() {
  TExplorerObject *eo = CurrentNodeEO();
  return eo ? eo->Database() : nullptr;
}

// Index 0 is the main tree and index i is the tree of tab i - 1. The result can be null, so loops
// over the trees have to test it.
TExplorerTree *TfmBaseDBExplorer::GetTreeLists(int index) const {
  if (index == 0)
    return FMainTree;
  TTabItem *tab = FTabs->Items(index - 1);
  return tab ? tab->TreeList() : nullptr;
}

int TfmBaseDBExplorer::GetTreeListCount() const {
  // At least 1, even after the main tree was destroyed: its position stays and then holds null.
  return FTabs->Count() + 1;
}

// Null for the main tree as well as for an unknown one, so the other methods also use it to ask
// whether a tree belongs to a tab.
TTabItem *TfmBaseDBExplorer::TabOfTree(const TTreeList *tree) const {
  if (!tree || tree == FMainTree)
    return nullptr;
  for (int i = 0; i < FTabs->Count(); ++i)
    if (FTabs->Items(i)->TreeList() == tree)
      return FTabs->Items(i);
  return nullptr;
}

// Sorts a node by increasingly general tests: active group, placeholder, images in tab trees,
// categories judged by image alone, and last the depth in the tree. The order matters, because the
// later tests assume that the earlier cases are gone.
TExplorerNodeKind TfmBaseDBExplorer::GetNodeKind(TTreeListNode *node) {
  if (!node)
    return enkServer;
  // Goes by the group that is open and not by the node's tree: while the window list is active,
  // any node counts as a window.
  if (FNavBar->ActiveGroup() == FnbgWindowsList)
    return enkWindow;
  // From here on a server kind must be selected, as it is used without a check.
  TBaseServer *server = Server();
  TExplorerObject *eo = NodeObject(node);
  const int image = node->ImageIndex();
  if (image == -1 && eo && eo->ObjType() == eoPlaceholder)
    return enkFolder;
  if (TabOfTree(node->TreeList())) {
    if (image == 1)
      return enkDatabase;
    if (image == 398 || image == 399)
      return enkProject;
  }
  const int category = GetNodeCategory(node);
  // For these categories the depth is not consulted; the node's own image, and for sub-objects its
  // parent's, decide.
  if (OneOf(category, {29, 187, 375, 377, 393})) {
    if (image == 8)
      return enkFolder;
    if (OneOf(image, {29, 186, 374, 376}))
      return enkCategory;
    if (server->IsSubObjFolder(image))
      return enkSubItemCategory;
    if (!server->IsSubObject(image))
      return enkItem;
    // A sub-object image counts as a sub-item only directly below a sub-object folder; anywhere
    // else the node is an item in its own right.
    return server->IsSubObjFolder(node->Parent() ? node->Parent()->ImageIndex() : -1) ? enkSubItem
                                                                                      : enkItem;
  }
  if (category == 398 || category == 399)
    return enkProject;
  // Host nodes are already taken out of the level, so a database is 0 and a folder directly below
  // it is 1, whether hosts are shown or not.
  const int level = GetNodeLevelKind(node);
  const int p = GetParentImage(node);
  switch (level) {
  case 0:
  case 1:
    return GetTopLevelNodeKind(node, level);
  case 2:
    return enkItem;
  case 3:
    // At the same depth a node below image 63 is a category of that parent, whereas elsewhere it
    // is a sub-item or a folder of them.
    if (p == 63)
      return enkSchemaCategory;
    return server->IsSubObject(image) ? enkSubItem : enkSubItemCategory;
  case 4:
    // A category without sub-objects can only have items at this depth; the image is asked only
    // for the others.
    if (!server->HasSubObjects(category, false))
      return enkItem;
    return server->IsSubObject(image) ? enkSubItem : enkItem;
  case 5:
    return server->IsSubObjFolder(image) ? enkSubItemCategory : enkSubItem;
  case 6:
    return enkSubItem;
  case 7:
  case 8:
    return enkSubSubItem;
  default:
    return enkServer;
  }
}

TExplorerNodeKind TfmBaseDBExplorer::GetTopLevelNodeKind(TTreeListNode *, int level) {
  // The node is not looked at: GetNodeKind passes levels 0 and 1 only, and the level alone
  // decides.
  return level == 0 ? enkDatabase : enkCategory;
}

// Gives a depth that means the same in each kind of tree, which GetNodeKind's level cases rely on.
// It is -1 for a null node and for a tree without a usable path.
int TfmBaseDBExplorer::GetNodeLevelKind(TTreeListNode *node) {
  if (!node)
    return -1;
  TTreeList *tree = node->TreeList();
  if (tree == FMainTree) {
    const int level = node->Level();
    // The first top node speaks for the whole tree. If it is a host, the levels shift by one: host
    // -1, database 0, folder 1. Without hosts the database is already at 0.
    TTreeListNode *first = FMainTree->Count() ? FMainTree->Items(0) : nullptr;
    return first && IsHostImageIndex(first->ImageIndex()) ? level - 1 : level;
  }
  if (tree == FProjectsTree)
    return node->Level();
  TTabItem *tab = TabOfTree(tree);
  if (!tab || tab->Path().isEmpty())
    return -1;
  // Example: a tab opened on host and database has two path entries. Its top node has level 0, so
  // 0 + 2 - 1 = 1, the level the same folder has in the main tree.
  int level = node->Level() + int(tab->Path().size());
  if (IsHostImageIndex(tab->Path().first().Image))
    --level;
  return level;
}

int TfmBaseDBExplorer::GetParentImage(TTreeListNode *node) {
  if (!node)
    return -1;
  // The second Parent test rules out the hidden root: a top node does have a parent, but not one
  // with a meaningful image.
  if (node->Parent() && node->Parent()->Parent())
    return node->Parent()->ImageIndex();
  // Above a tab tree's top nodes lies the last entry of the tab's path, so its image stands in for
  // the parent's.
  if (TTabItem *tab = TabOfTree(node->TreeList()); tab && !tab->Path().isEmpty())
    return tab->Path().last().Image;
  return -1;
}

// Reduces a node to the item image of the kind it belongs to. Fixed images are settled first, then
// the tab's path, and last the climb through the parents in GetDefaultNodeCategory.
int TfmBaseDBExplorer::GetNodeCategory(TTreeListNode *node) {
  if (!node)
    return -1;
  const int image = node->ImageIndex();
  // Image 63 is ambiguous, and the parent decides: below image 77 the node is its own category,
  // otherwise it belongs to category 29.
  if (image == 63)
    return GetParentImage(node) == 77 ? 63 : 29;
  if (image == 77)
    return 63;
  if (image == 374 || image == 375)
    return 375;
  if (OneOf(image, {376, 377, 393}))
    return 377;
  TBaseServer *server = Server();
  // The path is read from its top, and the first object folder other than image 77 settles the
  // category for all nodes of the tab that get this far.
  if (TTabItem *tab = TabOfTree(node->TreeList()))
    for (const TPathEntry &entry : tab->Path())
      if (entry.Image != 77 && server->IsObjFolder(entry.Image))
        return FolderIconToItemIcon(entry.Image);
  return GetDefaultNodeCategory(node);
}

int TfmBaseDBExplorer::GetDefaultNodeCategory(TTreeListNode *node) {
  TBaseServer *server = Server();
  // Starts at the node itself, so a folder can name its own category, and passes over whatever is
  // not an object folder.
  for (TTreeListNode *n = node; n; n = n->Parent()) {
    if (!server->IsObjFolder(n->ImageIndex()))
      continue;
    const int item = FolderIconToItemIcon(n->ImageIndex());
    // Above a tab tree's top level lies the last entry of the tab's path.
    TTreeListNode *parent = n->Parent();
    int parentImage = parent ? parent->ImageIndex() : -1;
    if (!parent)
      if (TTabItem *tab = TabOfTree(n->TreeList()); tab && !tab->Path().isEmpty())
        parentImage = tab->Path().last().Image;
    // A folder of sub-objects counts only directly below a database or image 63. Inside an object
    // it is passed over and the climb goes on, so a node below it gets the category of the object
    // that contains it.
    if (!server->IsSubObject(item) || IsDatabaseImageIndex(parentImage) || parentImage == 63)
      return item;
  }
  return -1;
}

// Leaves exactly this node selected: the old selection is cleared before the focus moves, and the
// node is selected explicitly afterwards.
void TfmBaseDBExplorer::FocusAndSelectNode(TTreeListNode *node) {
  if (!node)
    return;
  TTreeList *tree = node->TreeList();
  tree->ClearSelectionOfNodes();
  tree->SetFocusedNode(node);
  tree->SelectNode(node, true);
}

TManagerDatabase *TfmBaseDBExplorer::NodeDatabase(TTreeListNode *node) const {
  if (!node)
    return nullptr;
  // A node with an object answers from that object even if its database is null; only a node
  // without one is looked up by its caption as an alias.
  if (TExplorerObject *eo = NodeObject(node))
    return eo->Database();
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  return repository ? repository->Databases()->FindByAlias(node->Text(), true) : nullptr;
}

// For an object "orders" under the alias "shop" this gives "orders [shop]", so that objects of the
// same name in different databases can be told apart.
QString TfmBaseDBExplorer::RecentEntryText(const QString &objectName, const QString &alias) {
  return objectName + QStringLiteral(" [") + alias + QLatin1Char(']');
}
