// The MySQL explorer's own actions and menus: the commands on tables
// (truncate, load and save data, PHP page, grants, properties), on databases
// and hosts (server properties), the MySQL kinds of the Create menu by what
// the server can do, objects made from a table, and the Show commands of the
// main window in the Tools sub-menu.

#include "explorer/MyInspF.h"
#include "shell/MissingWindows.h"

#include "appcore/ServObjServer.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ComponentTag.h"
#include "platform/ui/ImageList.h"
#include "shell/ActionList.h"
#include "shell/ConnectionWait.h"
#include "shell/ShellHooks.h"

#include <QMenu>

namespace {

// One row of the table from which CreateTableActions builds this explorer's own actions. A
// negative Image means no icon, and a null Work means the loop connects nothing, leaving the
// trigger to be connected separately.
struct TMyAction {
  const char *Name;
  const char *Caption;
  const char *Hint;
  int Image;
  void (TfmDBExplorer::*Work)();
};

// The names are keys: UpdateActions, the menu layouts and the bar buttons look the actions up by
// these strings, so a renamed row has to be renamed there too. aExportAsPhp has a null Work
// because its handler needs an argument, which a plain member pointer in this table cannot carry.
constexpr TMyAction MyActions[] = {
    {"aLoadData", "Load Data...", "Load Data", -1, &TfmDBExplorer::aLoadDataExecute},
    {"aSaveData", "Save Data to File on Server...", "Save Data to File on Server", -1,
     &TfmDBExplorer::aSaveDataExecute},
    {"aExportAsPhp", "Export as PHP Page...", "Export as PHP Page", -1, nullptr},
    {"aServerProperties", "Server properties...", "Server properties...", 539,
     &TfmDBExplorer::aServerPropertiesExecute},
    {"aCreateFedServer", "Federated Server", "", 343, &TfmDBExplorer::aCreateFedServerExecute},
    {"aCreateLFG", "Log File Group", "", 363, &TfmDBExplorer::aCreateLFGExecute},
    {"aCreateTablespace", "Tablespace", "", 65, &TfmDBExplorer::aCreateTablespaceExecute}};

// A Create menu entry without an action in this table: name, caption and Kind go straight to
// AddCreateEntry, and UpdateCreateMenu later finds the item again by its name.
struct TMyCreateEntry {
  const char *Name;
  const char *Caption;
  int Kind;
};

constexpr TMyCreateEntry MyCreateEntries[] = {
    {"bbCreateTrigger", "Trigger", 60},        {"bbCreateView", "View", 28},
    {"bbCreateProcedure", "Procedure", 26},    {"bbCreateFunction", "Function", 27},
    {"bbCreateEvent", "Scheduled Event", 137}, {"bbCreateUDF", "UDF", 3}};

// An entry that makes a new object from the focused table. ObjectType travels in the button's tag,
// while Kind is not stored on the button and has to be found again by name when it is clicked.
struct TFromTableEntry {
  const char *Name;
  const char *Caption;
  int ObjectType;
  TSqlGenerateType Kind;
};

// All four rows share object type 8, so the tag alone cannot tell them apart. CreateFromTableClick
// compares the sender's name with this table to learn which statement is wanted.
constexpr TFromTableEntry FromTableProcEntries[] = {
    {"bbCreateFromTableProcInsert", "INSERT Statement", 8, gtInsert},
    {"bbCreateFromTableProcUpdate", "UPDATE Statement", 8, gtUpdate},
    {"bbCreateFromTableProcDelete", "DELETE Statement", 8, gtDelete},
    {"bbCreateFromTableProcSelect", "SELECT Statement", 8, gtSelect}};

// Both rows use gtSelect, the value CreateFromTableClick starts from, as it searches only the
// procedure table. A row with another kind added here would need that search extended to this
// table as well.
constexpr TFromTableEntry FromTableEntries[] = {{"bbCreateFromTableView", "View", 30, gtSelect},
                                                {"bbCreateFromTableFunc", "Function", 9, gtSelect}};

// The main window's Show commands, for a database and for a server.
const QList<const char *> DatabaseShows = {"aShowCreateDatabase",  "aShowOpenTables",
                                           "aShowProcedureStatus", "aShowTableStatus",
                                           "aShowTables",          "aShowTriggers"};
// The first letter of each name is cut off and replaced by "bb" in AddShowEntries to form the
// button's name, so entries in both lists have to keep their one-letter prefix.
const QList<const char *> ServerShows = {
    "aShowBinaryLogs",  "aShowBinlogEvents", "aShowCharacterSet", "aShowCollation",
    "aShowDatabases",   "aShowEngines",      "aShowErrors",       "aShowPrivileges",
    "aShowProcesslist", "aShowWarnings"};

// Gives null when the current server kind is not a TServObjServer, when it has no current host, or
// when that host is not a MySQL one. Callers test the result before using it.
TMyHost *CurrentMyHost() {
  auto *server = dynamic_cast<TServObjServer *>(GetServerKind());
  return server ? qobject_cast<TMyHost *>(server->CurrentHost()) : nullptr;
}

// The hook into the main window may be unset, and then the result is null as well. AddShowEntries
// and AddToolItems skip a command whose action is null.
QAction *MainAction(const char *name) {
  const TExplorerWindowLinks &links = ExplorerWindowLinks();
  return links.MainAction ? links.MainAction(QLatin1String(name)) : nullptr;
}

} // namespace

// Builds in a fixed order: actions first, then the bar items that refer to them, and LayOutMenus
// last, because the layouts find both by name. An item created after that call would be missing
// when its menu is laid out.
void TfmDBExplorer::CreateTableActions() {
  TActionList *list = ActionList();
  QAction *truncate =
      list->AddAction(QStringLiteral("aTruncateTable"), QStringLiteral("Truncate Table"));
  truncate->setIcon(SharedMenuImages()->Icon(537));
  connect(truncate, &QAction::triggered, this, &TfmDBExplorer::aTruncateTableExecute);
  for (const TMyAction &a : MyActions) {
    QAction *action = list->AddAction(QLatin1String(a.Name), QLatin1String(a.Caption));
    action->setToolTip(QLatin1String(a.Hint));
    // Zero would count as a valid image index; only negative values such as the -1 of aLoadData
    // leave the action without an icon.
    if (a.Image >= 0)
      action->setIcon(SharedMenuImages()->Icon(a.Image));
    if (a.Work)
      connect(action, &QAction::triggered, this, a.Work);
  }
  // This is the connection the null Work in MyActions leaves open. The lambda supplies the
  // argument that tells RunDataTransfer which transfer to run.
  connect(Action(QStringLiteral("aExportAsPhp")), &QAction::triggered, this,
          [this] { RunDataTransfer(5); });
  // This action is looked up, not added, so it has to exist before this method runs; only its
  // caption changes here. UpdateActions narrows it to tables later.
  QAction *grants = Action(QStringLiteral("aGrants"));
  grants->setText(QStringLiteral("Grants for Object..."));
  // No keys of their own here (two of them shared one in the base).
  for (const char *name :
       {"aCreateSUIDProcs", "aCreateUIDView", "aCreateQueryProc", "aCreateQueryView"})
    Action(QLatin1String(name))->setShortcut(QKeySequence());
  // This server kind makes no procedure and no view from a favorite query
  // (no favorite suits one), so the two commands are not offered.
  for (const char *name : {"aCreateQueryProc", "aCreateQueryView"})
    Action(QLatin1String(name))->setVisible(false);

  TBarManager *bm = bmDBExplorer();
  for (const TMyCreateEntry &entry : MyCreateEntries)
    AddCreateEntry(QLatin1String(entry.Name), QLatin1String(entry.Caption), entry.Kind);
  ActionButton(QStringLiteral("bbCreateFedServer"), QStringLiteral("aCreateFedServer"));
  ActionButton(QStringLiteral("bbCreateLFG"), QStringLiteral("aCreateLFG"));
  ActionButton(QStringLiteral("bbCreateTablespace"), QStringLiteral("aCreateTablespace"));

  bm->CreateSubItem(QStringLiteral("bsiCreateFromTable"), QStringLiteral("Create from table"));
  bm->CreateSubItem(QStringLiteral("bsiCreateFromTableProc"), QStringLiteral("Procedure"));
  // The click handler captures only the explorer and receives the clicked item as its argument.
  // The object type therefore has to sit in the item's tag, from which CreateFromTableClick reads
  // it.
  auto addEntry = [this, bm](const TFromTableEntry &entry) {
    TBarButton *button = bm->CreateButton(QLatin1String(entry.Name), QLatin1String(entry.Caption));
    SetTag(button, entry.ObjectType);
    button->OnClick = [this](TBarItem *item) { CreateFromTableClick(item); };
  };
  for (const TFromTableEntry &entry : FromTableProcEntries)
    addEntry(entry);
  for (const TFromTableEntry &entry : FromTableEntries)
    addEntry(entry);
  TBarSubItem *show = bm->CreateSubItem(QStringLiteral("bsiShow"), QStringLiteral("Show"));
  // The image is computed from an object kind, and the shared list need not contain it; image 550
  // is the substitute, so the sub-menu is not given an index the list lacks.
  const int showImage = GetObjectKindImageIndex(332, 0);
  show->SetImageIndex(SharedMenuImages()->HasImage(showImage) ? showImage : 550);

  // The entries of this sub-menu are shown or hidden each time it is about to open, so they follow
  // the action states of that moment and not those at start-up.
  auto *data = qobject_cast<TBarSubItem *>(bm->ItemByName(QStringLiteral("bbDataManipulations")));
  connect(data->Menu(), &QMenu::aboutToShow, this, [this] { bbDataManipulationsPopup(); });
  LayOutMenus();
}

// Arranges the menus from items that already exist, mixing action names and bar item names in one
// list. Sub-menus and buttons named in a layout have to be created earlier in this method or
// before it is called.
void TfmDBExplorer::LayOutMenus() {
  TBarManager *bm = bmDBExplorer();
  auto item = [bm](const char *name) { return bm->ItemByName(QLatin1String(name)); };
  LayOutLinks(PopupMenu(QStringLiteral("pmCreate"))->ItemLinks(),
              {"bbCreateTable", "bbCreateTrigger", "bbCreateView", "bbCreateProcedure",
               "bbCreateFunction", "bbCreateEvent", "bbCreateUDF", "bbCreateReport",
               "bbCreateFavoriteQuery", "bbCreateLocalScript", "bbCreateSharedScript", "",
               "bbCreateFedServer", "bbCreateLFG", "bbCreateTablespace", "", "bbCreateDatabase"});
  // These buttons are wrapped around existing actions before the layouts below name them.
  // bbRenameDB and the aRenameObject entry of the operations menu thus share one action, whose
  // visibility UpdateActions sets by the focused node.
  ActionButton(QStringLiteral("bbRenameDB"), QStringLiteral("aRenameObject"));
  ActionButton(QStringLiteral("bbFindItem"), QStringLiteral("aFind"));
  ActionButton(QStringLiteral("bbFindNext"), QStringLiteral("aFindNext"));
  // Takes the sub-menu of that name if there is one and creates it only otherwise, since
  // qobject_cast gives null for a missing item as well as for one of another type. The caption is
  // used only on creation.
  auto subMenu = [this, bm, item](const char *name, const QString &caption,
                                  std::initializer_list<const char *> names) {
    auto *sub = qobject_cast<TBarSubItem *>(item(name));
    if (!sub)
      sub = bm->CreateSubItem(QLatin1String(name), caption);
    LayOutLinks(sub->ItemLinks(), names);
  };
  subMenu("bsiViewMode", GetMessageString(QStringLiteral("sViewMode"), QStringLiteral("View Mode")),
          {"aShowHosts", "aSortByAlias", "aHideDisconnected"});
  subMenu("bsiTabs", GetMessageString(QStringLiteral("sTabs"), QStringLiteral("Tabs")),
          {"aNewTab", "aRenameTab", "aDeleteTab"});
  // What the panel under the tree shows of a table and of other objects,
  // chosen from the panel's own popup.
  subMenu(
      "bsbTableDetails",
      GetMessageString(QStringLiteral("sTablesDetails"), QStringLiteral("Tables' Details")),
      {"aShowFields", "aShowIndices", "aShowForeignKeys", "aShowTableDDL", "aShowTableComment"});
  subMenu("bsiObjDetails",
          GetMessageString(QStringLiteral("sObjDetails"), QStringLiteral("Other Objects' Details")),
          {"aShowObjDDL", "aShowObjComment"});
  // The two detail sub-menus are added by hand, the first one opening a new group. They have to
  // follow the subMenu calls above, as the lookup by name needs them to exist.
  TBarItemLinks *assistant = PopupMenu(QStringLiteral("pmAssistant"))->ItemLinks();
  assistant->Add(item("bsbTableDetails"), true);
  assistant->Add(item("bsiObjDetails"), false);
  LayOutLinks(PopupMenu(QStringLiteral("pmDatabase"))->ItemLinks(), {"aConnectToDb",
                                                                     "aDisconnectFromDB",
                                                                     "aTestConnect",
                                                                     "aHostRegInfo",
                                                                     "",
                                                                     "bbObjProps",
                                                                     "",
                                                                     "aCreateDB",
                                                                     "",
                                                                     "aDBRegInfo",
                                                                     "bbRenameDB",
                                                                     "aRegisterDB",
                                                                     "aUnregisterDB",
                                                                     "aDropDB",
                                                                     "",
                                                                     "aRegisterHost",
                                                                     "aUnregisterHost",
                                                                     "aServerProperties",
                                                                     "",
                                                                     "bsiTasks",
                                                                     "",
                                                                     "bsiViewMode",
                                                                     "",
                                                                     "aRefresh",
                                                                     "bbRefreshServObjOnConn",
                                                                     "",
                                                                     "bsiTabs",
                                                                     "",
                                                                     "bbFindItem",
                                                                     "bbFindNext",
                                                                     "",
                                                                     "bsiScriptToNewSQLEditor",
                                                                     "bsiScriptToCipboard",
                                                                     "",
                                                                     "bsiTools"});
  // The operations menu names bsiCreateFromTable, whose content is not laid out here:
  // pmOperationsPopup fills it each time the menu opens over a node.
  LayOutLinks(PopupMenu(QStringLiteral("pmOperations"))->ItemLinks(), {"aNewObject",
                                                                       "aEditObject",
                                                                       "aRenameObject",
                                                                       "aDropObject",
                                                                       "bbDuplicate",
                                                                       "bbDepTree",
                                                                       "bbSearchMetadata",
                                                                       "",
                                                                       "bbDataManipulations",
                                                                       "",
                                                                       "bsiScriptToNewSQLEditor",
                                                                       "bsiScriptToCipboard",
                                                                       "",
                                                                       "bsiCreateFromTable",
                                                                       "",
                                                                       "bbObjProps",
                                                                       "bbGrants",
                                                                       "",
                                                                       "bbAddObject2",
                                                                       "bbDeleteFolder",
                                                                       "aRefresh",
                                                                       "aDBRegInfo",
                                                                       "",
                                                                       "bsiTabs",
                                                                       "",
                                                                       "bbFindItem",
                                                                       "bbFindNext",
                                                                       "",
                                                                       "bsiTasks"});
  auto *data = qobject_cast<TBarSubItem *>(item("bbDataManipulations"));
  LayOutLinks(data->ItemLinks(),
              {"bbExportData", "bbExportAsInsert", "aExportAsPhp", "bbImportData", "", "aSaveData",
               "aLoadData", "", "aTruncateTable"});
}

// --- states --------------------------------------------------------------------------------

TExplorerObject *TfmDBExplorer::FocusedTable() {
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  // The whole chain before the question mark is the condition: an object, of type 2, in a MySQL
  // database. A missing tree, a missing focus or a folder all end in null, so commands can use the
  // result as their only check.
  return eo && eo->ObjType() == 2 && qobject_cast<TMyDatabase *>(eo->Database()) ? eo : nullptr;
}

// The inherited method has to run first. Several states below are read back from actions after it,
// such as aObjProps, aGrants and aUnregisterHost, and are then narrowed for this server kind; run
// the other way round, the base could overwrite them.
void TfmDBExplorer::UpdateActions() {
  TfmServObjDBExplorer::UpdateActions();
  TMyHost *host = CurrentMyHost();
  const TExplorerEntryPoints &editors = ExplorerEntryPoints();
  // The three host-level commands need both a current MySQL host and a registered editor.
  // UpdateCreateMenu sets the state of the buttons' actions again when the Create menu is
  // prepared.
  Action(QStringLiteral("aCreateFedServer"))->setEnabled(host && editors.NewFederatedServerEditor);
  Action(QStringLiteral("aCreateLFG"))->setEnabled(host && editors.NewLogFileGroupEditor);
  Action(QStringLiteral("aCreateTablespace"))->setEnabled(host && editors.NewTablespaceEditor);
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  const TExplorerEntryPoints &tools = ExplorerEntryPoints();
  // Loading works on a single table, so besides the general transfer flag the focused node must
  // carry the table image 2. The same value decides below whether a lone table may be truncated.
  const bool loadData = FCanTransferData && node && node->ImageIndex() == 2;
  EnableEntryCommand(Action(QStringLiteral("aLoadData")), loadData, bool(tools.ShowLoadDataWindow),
                     QStringLiteral("ShowLoadDataWindow"));
  EnableEntryCommand(Action(QStringLiteral("aSaveData")), FCanTransferData,
                     bool(tools.ShowSaveDataWizard), QStringLiteral("ShowSaveDataWizard"));
  EnableEntryCommand(Action(QStringLiteral("aExportAsPhp")), FCanTransferData,
                     bool(tools.ShowExportPHPPageWizard),
                     QStringLiteral("ShowExportPHPPageWizard"));
  TExplorerObject *focused = NodeObject(node);
  // This can only take the command away, as it is entered just when the action is already enabled.
  // Tables and other objects open different windows, so the entry point checked depends on the
  // object type.
  if (focused && Action(QStringLiteral("aObjProps"))->isEnabled())
    Action(QStringLiteral("aObjProps"))
        ->setEnabled(focused->ObjType() == 2 ? bool(tools.ShowTableProperties)
                                             : bool(tools.ShowDatabaseProperties));
  // The action's own state is an input here: what was disabled before stays unwanted, and a focus
  // on anything but a MySQL table adds a further refusal.
  EnableEntryCommand(Action(QStringLiteral("aGrants")),
                     Action(QStringLiteral("aGrants"))->isEnabled() && FocusedTable(),
                     bool(tools.ShowGrantManager), QStringLiteral("ShowGrantManager"));
  // Server properties borrow the condition of unregistering a host, so a change to when
  // aUnregisterHost is enabled also moves this command and its entry in the database menu.
  EnableEntryCommand(Action(QStringLiteral("aServerProperties")),
                     Action(QStringLiteral("aUnregisterHost"))->isEnabled(),
                     bool(tools.ShowServerProperties), QStringLiteral("ShowServerProperties"));
  const bool objProps = Action(QStringLiteral("aObjProps"))->isEnabled();
  bmDBExplorer()->ItemByName(QStringLiteral("bbObjProps"))->SetEnabled(objProps);
  // Without the database properties the button shows the registration.
  bmDBExplorer()
      ->ItemByName(QStringLiteral("bbProps"))
      ->SetEnabled(objProps ||
                   (node && GetNodeKind(node) == enkDatabase && !tools.ShowDatabaseProperties));
  // Several selected tables are truncated together (the state of Load Data
  // would allow one only).
  const int selected = tree ? tree->SelectionCount() : 0;
  // With one table selected the state equals that of Load Data. With three selected, loadData may
  // be false, yet the command is enabled if the focused node is a table and no system object;
  // aTruncateTableExecute then leaves out the selected nodes that are not tables.
  Action(QStringLiteral("aTruncateTable"))
      ->setEnabled(loadData || (selected > 1 && FocusedTable() && !IsSystemObjectNode(node)));
  if (node) {
    QAction *rename = Action(QStringLiteral("aRenameObject"));
    const TExplorerNodeKind kind = GetNodeKind(node);
    TExplorerObject *eo = NodeObject(node);
    if (kind == enkDatabase && eo) {
      auto *db = qobject_cast<TMyDatabase *>(NodeDatabase(node));
      // The feature object may be null, so it is tested before it is asked. For an active database
      // that cannot be renamed the result is false and the command disappears; for an inactive one
      // the result is also false, but the command stays visible.
      const bool can = db && db->SupportedFeatures() && db->Active() &&
                       db->SupportedFeatures()->IsRenameDatabaseSupported();
      // A disconnected database does not know its server yet: shown, not usable.
      rename->setVisible(!db || !db->Active() || can);
      rename->setEnabled(can);
    } else {
      // For other nodes only the visibility is set, which hides renaming on hosts; whether it is
      // enabled stays as the inherited method left it.
      rename->setVisible(kind != enkServer);
    }
  }
  // Hosts are registered through their databases here.
  Action(QStringLiteral("aRegisterHost"))->setVisible(false);
}

// Three steps depend on each other: the inherited update, a possible connect to the host, and only
// then the reading of what database and host support. Read before the connect, the host's features
// would be missing and its kinds hidden.
void TfmDBExplorer::UpdateCreateMenu(TManagerDatabase *db) {
  TfmServObjDBExplorer::UpdateCreateMenu(db);
  auto *my = qobject_cast<TMyDatabase *>(db);
  const bool connected = my && my->Active();
  TMyHost *host = CurrentMyHost();
  // The host's server decides which host-level kinds a connected database
  // offers; without a connected database every entry shows, unusable, and
  // the host is left alone. Its connect waits off the window's thread under
  // the waiting panel with Cancel; a failure is shown, and the menu then
  // offers none of the host-level kinds.
  if (connected && host && !host->Active()) {
    // A cancelled connect arrives as EAbort and ends without a message, other failures are shown.
    // Neither leaves this method, so the entries are still set below and the menu can open.
    try {
      ConnectWithWaitingPanel(this, host,
                              GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                  QStringLiteral("Connecting to %s..."),
                                                  {GetHostDisplayName(host)}));
    } catch (const EAbort &) {
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
  }
  const TMySqlSupportedFeaturesPtr features = connected ? my->SupportedFeatures() : nullptr;
  // Active is asked again because the connect above may have failed or been cancelled. The pointer
  // is then null, and each host-level rule that tests it comes out as not capable.
  const TMySqlSupportedFeaturesPtr hostFeatures =
      host && host->Active() ? host->SupportedFeatures() : nullptr;
  const bool cluster = host && host->IsClusterServer();
  const TExplorerEntryPoints &e = ExplorerEntryPoints();
  // One menu entry with the two questions that decide its visibility: can the server do it, and is
  // there an editor for it. Offered defaults to true, so the database-level kinds leave it out.
  struct TRule {
    const char *Name;
    bool Capable;
    // The host-level kinds show only while their editors are built in.
    bool Offered = true;
  };
  // Procedures and functions share one feature test. Log file groups and tablespaces need a
  // cluster server besides the feature itself, while a federated server needs only the feature.
  const TRule rules[] = {
      {"bbCreateTrigger", features && features->IsTriggersSupported()},
      {"bbCreateView", features && features->IsViewSupported()},
      {"bbCreateProcedure", features && features->IsStoredObjSupported()},
      {"bbCreateFunction", features && features->IsStoredObjSupported()},
      {"bbCreateEvent", features && features->IsEventSupported()},
      {"bbCreateFedServer", hostFeatures && hostFeatures->IsFederatedServerSupported(),
       bool(e.NewFederatedServerEditor)},
      {"bbCreateLFG", cluster && hostFeatures && hostFeatures->IsLogFileGroupSupported(),
       bool(e.NewLogFileGroupEditor)},
      {"bbCreateTablespace", cluster && hostFeatures && hostFeatures->IsTablespacesSupported(),
       bool(e.NewTablespaceEditor)}};
  TBarPopupMenu *menu = PopupMenu(QStringLiteral("pmCreate"));
  for (const TRule &rule : rules) {
    TBarItem *item = bmDBExplorer()->ItemByName(QLatin1String(rule.Name));
    // An item with an action gets its state through that action and needs a host as well as a
    // connection; an item without one needs only the connected database.
    if (item->Action())
      item->Action()->setEnabled(connected && host);
    else
      item->SetEnabled(connected);
    // Without a connection the capability is unknown, so an offered entry is shown but disabled.
    // Once connected to a server without events, bbCreateEvent has Capable false and vanishes,
    // while an entry with Offered false is hidden in both cases.
    SetPopupItemVisible(menu, item, rule.Offered && (!connected || rule.Capable));
  }
  // There is no feature rule for this kind, so it copies the state of the table entry. This has to
  // come after the inherited update at the top.
  bmDBExplorer()
      ->ItemByName(QStringLiteral("bbCreateUDF"))
      ->SetEnabled(bmDBExplorer()->ItemByName(QStringLiteral("bbCreateTable"))->Enabled());
}

// --- menus ----------------------------------------------------------------------------------

void TfmDBExplorer::pmDatabasePopup(TBarPopupMenu *menu) {
  TfmServObjDBExplorer::pmDatabasePopup(menu);
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // Called without a check of the node, which may be null here when no tree or focus exists; the
  // lines that follow guard against that themselves.
  UpdateActionCaptions(node, GetNodeKind(node));
  const bool host = node && GetNodeKind(node) == enkServer;
  // The same strings name the action whose state is read and the menu entry to show. On a host
  // node an entry whose action is disabled is hidden, and on other nodes both are hidden.
  for (const char *name : {"aUnregisterHost", "aServerProperties"})
    SetMenuItemVisible(menu, QLatin1String(name), host && Action(QLatin1String(name))->isEnabled());
}

void TfmDBExplorer::pmOperationsPopup(TBarPopupMenu *menu) {
  TfmServObjDBExplorer::pmOperationsPopup(menu);
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return;
  TExplorerObject *eo = NodeObject(node);
  // Only objects of type 2 can serve as the source, so the sub-menu is hidden for the rest. Its
  // links are still refilled below, whatever the node is.
  SetMenuItemVisible(menu, QStringLiteral("bsiCreateFromTable"), eo && eo->ObjType() == 2);
  TBarManager *bm = bmDBExplorer();
  auto *fromTable =
      qobject_cast<TBarSubItem *>(bm->ItemByName(QStringLiteral("bsiCreateFromTable")));
  auto *proc =
      qobject_cast<TBarSubItem *>(bm->ItemByName(QStringLiteral("bsiCreateFromTableProc")));
  // The links are rebuilt at each opening, and without clearing them first every opening would add
  // the same four entries again. The outer sub-menu is cleared for the same reason before the
  // procedure sub-menu and the two single entries go in.
  proc->ItemLinks()->Clear();
  for (const TFromTableEntry &entry : FromTableProcEntries)
    proc->ItemLinks()->Add(bm->ItemByName(QLatin1String(entry.Name)));
  fromTable->ItemLinks()->Clear();
  fromTable->ItemLinks()->Add(proc);
  for (const TFromTableEntry &entry : FromTableEntries)
    fromTable->ItemLinks()->Add(bm->ItemByName(QLatin1String(entry.Name)));
}

// Hides loading and truncating when their actions are disabled, where the other entries stay
// visible. It relies on the states UpdateActions has set and does not work them out again.
void TfmDBExplorer::bbDataManipulationsPopup() {
  auto *data = qobject_cast<TBarSubItem *>(
      bmDBExplorer()->ItemByName(QStringLiteral("bbDataManipulations")));
  TBarItemLinks *links = data->ItemLinks();
  for (int i = 0; i < links->Count(); ++i) {
    // A link may belong to an item without an action; the name is then an empty string, matches
    // neither command, and the link keeps its visibility.
    QAction *action = links->Items(i)->Item()->Action();
    const QString name = action ? action->objectName() : QString();
    if (name == QLatin1String("aLoadData") || name == QLatin1String("aTruncateTable"))
      links->Items(i)->SetVisible(action->isEnabled());
  }
  // Changing the visibility of links does not by itself reach the menu about to open, so it is
  // rebuilt after the loop, once for all changes.
  data->RebuildMenu();
}

// Adds the main window's commands that exist, in list order. With group set, the separator goes
// before the first command really added: if the first name has no action, the flag is kept for the
// next one.
void TfmDBExplorer::AddShowEntries(TBarSubItem *show, const QList<const char *> &names,
                                   bool group) {
  for (const char *name : names)
    if (QAction *action = MainAction(name)) {
      // Skipping one character turns "aShowTables" into "ShowTables", which gives the button name
      // "bbShowTables".
      show->ItemLinks()->Add(ActionButton(QStringLiteral("bb") + QLatin1String(name + 1), action),
                             group);
      group = false;
    }
}

// Adds the database commands after the inherited tool items. Without the main window's hook there
// is nothing to offer, and the method leaves before it touches the Show sub-menu.
void TfmDBExplorer::AddToolItems() {
  TfmServObjDBExplorer::AddToolItems();
  if (!ExplorerWindowLinks().MainAction)
    return;
  TBarManager *bm = bmDBExplorer();
  auto *tools = qobject_cast<TBarSubItem *>(bm->ItemByName(QStringLiteral("bsiTools")));
  auto *show = qobject_cast<TBarSubItem *>(bm->ItemByName(QStringLiteral("bsiShow")));
  if (QAction *copy = MainAction("aTransferDB"))
    tools->ItemLinks()->Add(ActionButton(QStringLiteral("bbTransferDB"), copy));
  // The Show sub-menu is one shared item, also filled by AddAdminToolItems. It is cleared first,
  // so that it holds only the list for the current use and no entries from the previous one.
  show->ItemLinks()->Clear();
  AddShowEntries(show, DatabaseShows, false);
  tools->ItemLinks()->Add(show, true);
}

void TfmDBExplorer::AddAdminToolItems() {
  TfmServObjDBExplorer::AddAdminToolItems();
  if (!ExplorerWindowLinks().MainAction)
    return;
  TBarManager *bm = bmDBExplorer();
  auto *tools = qobject_cast<TBarSubItem *>(bm->ItemByName(QStringLiteral("bsiTools")));
  auto *show = qobject_cast<TBarSubItem *>(bm->ItemByName(QStringLiteral("bsiShow")));
  show->ItemLinks()->Clear();
  // The server list comes first without a separator, and the database list follows as its own
  // group. The sub-menu itself is then linked into the tools as the start of a new group.
  AddShowEntries(show, ServerShows, false);
  AddShowEntries(show, DatabaseShows, true);
  tools->ItemLinks()->Add(show, true);
}

// --- commands -------------------------------------------------------------------------------

void TfmDBExplorer::ShowObjectProperties(TExplorerObject *object) {
  // A null object gives a null database here, so the one test below covers both cases.
  TManagerDatabase *db = object ? object->Database() : nullptr;
  if (!db)
    return;
  const TExplorerEntryPoints &e = ExplorerEntryPoints();
  if (object->ObjType() == 2) {
    // The dialog reports its changes itself.
    HandOver("ShowTableProperties", e.ShowTableProperties, object->FullName(), object->FullName(),
             db);
  } else if (object->ObjType() == eoDatabase) {
    // The database dialog is called directly and not through HandOver, because its result and the
    // changed name are needed afterwards. The check for a missing entry point therefore has to be
    // made by hand.
    if (!e.ShowDatabaseProperties) {
      MissingEntry(QStringLiteral("ShowDatabaseProperties"), db->Alias());
      return;
    }
    QString name = db->Name();
    // The dialog works on a copy of the name, so the registered one is still there to compare
    // with. The registration is renamed only if the dialog returned true and the name differs;
    // other changes leave it alone.
    if (e.ShowDatabaseProperties(db, name) && name != db->Name())
      RenameRegisteredDatabase(db, name);
  }
}

void TfmDBExplorer::aGrantsExecute() {
  // Grants pass the table's full name, whereas loading and saving data pass the plain name beside
  // the database. The two forms are not interchangeable for the windows that receive them.
  if (TExplorerObject *eo = FocusedTable())
    HandOver("ShowGrantManager", ExplorerEntryPoints().ShowGrantManager, eo->FullName(),
             eo->Database(), eo->FullName(), 1);
}

void TfmDBExplorer::aLoadDataExecute() {
  if (TExplorerObject *eo = FocusedTable())
    HandOver("ShowLoadDataWindow", ExplorerEntryPoints().ShowLoadDataWindow, eo->Name(),
             eo->Database(), eo->Name());
}

void TfmDBExplorer::aSaveDataExecute() {
  if (TExplorerObject *eo = FocusedTable())
    HandOver("ShowSaveDataWizard", ExplorerEntryPoints().ShowSaveDataWizard, eo->Name(),
             eo->Database(), eo->Name());
}

// The window wants a database, not a host, so one is looked up: by address for a host node, from
// the object itself for other nodes, and from the shell when neither gives a result.
void TfmDBExplorer::aServerPropertiesExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return;
  TExplorerObject *eo = NodeObject(node);
  TMyDatabase *db = nullptr;
  if (GetNodeKind(node) == enkServer) {
    // The first registered database on the host of the node's caption; the
    // same name and port through a tunnel is another server.
    QString hostName;
    QString hostPort;
    TDBConnectionType connectionType = dbctDirect;
    // The three variables are filled from the caption; if it cannot be resolved, the search is
    // skipped and db stays null for the fallback below.
    if (ResolveHostByFullName(node->Text(), hostName, hostPort, connectionType))
      for (TManagerDatabase *candidate : RegisteredDatabases()) {
        auto *my = qobject_cast<TMyDatabase *>(candidate);
        // Connection type and host name have to agree, the name without regard to case. The port
        // counts only when the caption gave one: with an empty port a database on 3306 and one on
        // 3307 both match, and the first in the registered list is taken.
        if (my && my->DBConnectionType() == connectionType &&
            my->Host().compare(hostName, Qt::CaseInsensitive) == 0 &&
            (hostPort.isEmpty() || my->Port() == hostPort)) {
          db = my;
          break;
        }
      }
  } else if (eo) {
    db = qobject_cast<TMyDatabase *>(eo->Database());
  }
  // The hook is tested before it is called, and a current database of another server kind becomes
  // null in the cast. Without a database the command ends with no effect.
  if (!db && ShellHooks().CurrentDatabase)
    db = qobject_cast<TMyDatabase *>(ShellHooks().CurrentDatabase());
  if (db)
    HandOver("ShowServerProperties", ExplorerEntryPoints().ShowServerProperties, db->Alias(), db);
}

void TfmDBExplorer::aCreateFedServerExecute() {
  // The host is fetched at the moment of the click and tested again, since the current host can
  // change after the action was enabled. The two commands below do the same.
  if (TMyHost *host = CurrentMyHost())
    HandOver("NewFederatedServerEditor", ExplorerEntryPoints().NewFederatedServerEditor,
             host->Name(), host);
}

void TfmDBExplorer::aCreateLFGExecute() {
  if (TMyHost *host = CurrentMyHost())
    HandOver("NewLogFileGroupEditor", ExplorerEntryPoints().NewLogFileGroupEditor, host->Name(),
             host);
}

void TfmDBExplorer::aCreateTablespaceExecute() {
  if (TMyHost *host = CurrentMyHost())
    HandOver("NewTablespaceEditor", ExplorerEntryPoints().NewTablespaceEditor, host->Name(), host);
}

void TfmDBExplorer::CreateFromTableClick(TBarItem *sender) {
  TExplorerObject *eo = FocusedTable();
  if (!eo || !sender)
    return;
  // gtSelect is the start value and the answer for the view and function buttons, which the loop
  // does not find. A click on bbCreateFromTableProcDelete ends with gtDelete and tag 8, one on
  // bbCreateFromTableView with gtSelect and tag 30.
  TSqlGenerateType kind = gtSelect;
  for (const TFromTableEntry &entry : FromTableProcEntries)
    if (sender->Name() == QLatin1String(entry.Name))
      kind = entry.Kind;
  // The third argument joins table, object type and statement kind with blanks, so that the
  // different requests for one table give different texts. The arguments after it are the ones for
  // the entry point.
  HandOver("CreateObjectFromTable", ExplorerEntryPoints().CreateObjectFromTable,
           eo->FullName() + QLatin1Char(' ') + QString::number(GetTag(sender)) + QLatin1Char(' ') +
               QString::number(int(kind)),
           eo->Database(), eo->FullName(), GetTag(sender), kind);
}

// --- truncate -------------------------------------------------------------------------------

void TfmDBExplorer::aTruncateTableExecute() {
  // Works in three stages: collect the tables, ask once for all of them, then truncate one by one
  // and report. No statement is sent before the question is answered with yes.
  TExplorerTree *tree = CurrentTree();
  if (!tree)
    return;
  // The focused node stands in only when the selection is empty. With a selection, a focused node
  // outside it is not touched.
  QList<TTreeListNode *> nodes = tree->SelectedNodes();
  if (nodes.isEmpty() && tree->FocusedNode())
    nodes << tree->FocusedNode();
  TMyDatabase *db = nullptr;
  QStringList tables;
  for (TTreeListNode *node : nodes) {
    TExplorerObject *eo = NodeObject(node);
    auto *owner = eo ? qobject_cast<TMyDatabase *>(eo->Database()) : nullptr;
    // Folders, views and objects of other server kinds may be part of the selection; they are
    // passed over without a message, and the question counts only the tables kept.
    if (!owner || eo->ObjType() != 2)
      continue;
    // The first table found fixes the database. With tables a and b from one database and c from a
    // second, only a and b are kept, because every statement below runs on this one connection and
    // uses plain table names.
    if (!db)
      db = owner;
    if (owner == db)
      tables << eo->Name();
  }
  if (!db || tables.isEmpty())
    return;
  // A single table is asked about by name, several by their number only. The count is converted to
  // int to suit the %d of the message.
  const QString question =
      tables.size() == 1
          ? GetMessageStringFmt(
                QStringLiteral("sTruncateTableFmt"),
                QStringLiteral("All records from '%s' table will be lost.\r\nDo you "
                               "really want to truncate the table?\r\n"),
                {tables.first()})
          : GetMessageStringFmt(QStringLiteral("sTruncateTableListFmt"),
                                QStringLiteral("All records from %d tables will be lost.\r\nDo you "
                                               "really want to truncate the tables?\r\n"),
                                {int(tables.size())});
  // This is the last point at which nothing has happened yet; a no leaves the data, the tree and
  // the screen as they are.
  if (!ConfirmYesNo(question))
    return;
  QString report;
  // Each table has its own try block, so a failure on the second of three does not keep the third
  // from being truncated. The outcome of each one is added to a common report, with a blank line
  // between entries.
  for (const QString &table : tables) {
    if (!report.isEmpty())
      report += QStringLiteral("\r\n\r\n");
    try {
      // The name goes through the dialect's quoting: a backquote in it stays part of it.
      db->ExecQuery(
          QStringLiteral("TRUNCATE TABLE %1;").arg(Server()->FormatIdentifier(table, db)));
      // Reached only if the statement raised no exception, so the success line cannot appear for a
      // table that failed.
      report += GetMessageStringFmt(QStringLiteral("sTruncatedSuccessfullyFmt"),
                                    QStringLiteral("Table '%s' has been successfully truncated."),
                                    {table});
    } catch (const std::exception &) {
      report += GetMessageStringFmt(QStringLiteral("sTruncatedFailFmt"),
                                    QStringLiteral("Can't truncate table '%s': %s"),
                                    {table, ExceptionMessage(std::current_exception())}) +
                QStringLiteral("\r\n");
    }
  }
  // The refresh runs after all statements and covers the failed tables too, as the list is not
  // split by outcome. The report comes last, when the refresh calls have been made.
  for (const QString &table : tables)
    CascadeRefresh(table, 1, -1);
  ShowInformation(report);
}
