// The explorer's context menus just before they open: which entries show
// for the focused node, and the connection actions with their captions.
// Hiding an entry hides its link in that one menu only.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/ObjectTypeImages.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "shell/ShellHooks.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerScripts.h"

#include <QAction>
#include <QMenu>

namespace {

bool IsServerKind(TExplorerNodeKind kind) {
  return kind == enkServer || kind == enkServerCategory;
}

// The folder kinds among objects. enkServerCategory is left out on purpose of the tests below:
// IsServerKind answers for it.
bool IsCategoryKind(TExplorerNodeKind kind) {
  return kind == enkCategory || kind == enkSchemaCategory || kind == enkSubItemCategory;
}

bool IsScriptFolder(int image) {
  return image == siLocalFolder || image == siSharedFolder;
}

// A node of the shared scripts: it or an ancestor is a shared script or folder.
bool InSharedArea(TTreeListNode *node) {
  // Starts with the node itself and walks up to the root, so a script with picture 375 counts as
  // shared when a folder above it has picture 376. A null node gives false.
  for (; node; node = node->Parent())
    if (OneOf(node->ImageIndex(), {377, 376, 393}))
      return true;
  return false;
}

} // namespace

// Reads the parent's picture directly where there is a parent; a null node or one without a parent
// is left to GetParentImage.
int TfmBaseDBExplorer::ParentImage(TTreeListNode *node) {
  return node && node->Parent() ? node->Parent()->ImageIndex() : GetParentImage(node);
}

// --- building the menus -------------------------------------------------------------

TBarButton *TfmBaseDBExplorer::ActionButton(const QString &buttonName, const QString &actionName) {
  return ActionButton(buttonName, Action(actionName));
}

// Buttons are shared by name: a second request returns the existing button whatever action is
// passed, so one button can sit in several menus. A change to the button or its action shows in
// all of them, which is why the menus hide links instead. Null means the name is new and there is
// no action for it.
TBarButton *TfmBaseDBExplorer::ActionButton(const QString &buttonName, QAction *action) {
  if (auto *existing = qobject_cast<TBarButton *>(FbmDBExplorer->ItemByName(buttonName)))
    return existing;
  if (!action)
    return nullptr;
  TBarButton *button = FbmDBExplorer->CreateButton(buttonName);
  button->SetAction(action);
  return button;
}

// Replaces the links with the named entries in order. A name may be that of an existing bar item
// or of an action, and an empty name starts a new group.
void TfmBaseDBExplorer::LayOutLinks(TBarItemLinks *links,
                                    std::initializer_list<const char *> names) {
  links->Clear();
  bool group = false;
  for (const char *name : names) {
    if (!*name) {
      // The separator is only remembered and goes to the next entry that is really added. As it
      // needs an earlier link, no list begins with one, and two empty names in a row give a single
      // separator.
      group = links->Count() > 0;
      continue;
    }
    TBarItem *entry = FbmDBExplorer->ItemByName(QLatin1String(name));
    // An action name gets its button name by swapping the first letter for "bb": aRefresh becomes
    // bbRefresh. That letter is dropped unchecked, so action names listed here must begin with a
    // one-letter prefix.
    if (!entry && Action(QLatin1String(name)))
      entry = ActionButton(QStringLiteral("bb") + QLatin1String(name + 1), QLatin1String(name));
    // An unknown name is skipped with the group flag still set, so the separator moves on to the
    // next entry instead of being lost.
    if (!entry)
      continue;
    links->Add(entry, group);
    group = false;
  }
}

// Appends pairs of button and action name without clearing, so it can be called several times on
// the same links, with other items added in between. An empty pair starts a new group.
void TfmBaseDBExplorer::AddActionButtons(
    TBarItemLinks *links, std::initializer_list<std::pair<const char *, const char *>> buttons) {
  bool group = false;
  for (const auto &[button, action] : buttons) {
    if (!*button) {
      // The flag lives for one call only: an empty pair at the end of a list does not carry over
      // to the next call.
      group = links->Count() > 0;
      continue;
    }
    if (TBarItem *item = ActionButton(QLatin1String(button), QLatin1String(action))) {
      links->Add(item, group);
      group = false;
    }
  }
}

// An entry is found by its own name or by the object name of its action, so callers may ask for
// bbGrants as well as aRefresh. The first match wins; a null menu or an unknown name gives null.
TBarItem *TfmBaseDBExplorer::MenuItem(TBarPopupMenu *menu, const QString &name) {
  TBarItemLinks *links = menu ? menu->ItemLinks() : nullptr;
  for (int i = 0; links && i < links->Count(); ++i) {
    TBarItem *item = links->Items(i)->Item();
    if (item->Name() == name || (item->Action() && item->Action()->objectName() == name))
      return item;
  }
  return nullptr;
}

void TfmBaseDBExplorer::SetMenuItemVisible(TBarPopupMenu *menu, const QString &name, bool visible) {
  // Only the link in this menu is hidden. The item itself may be shared and stays visible in the
  // other menus.
  SetPopupItemVisible(menu, MenuItem(menu, name), visible);
}

// Builds the menus once; what shows in them is decided at each opening by the popup handlers set
// here. The actions named must be registered already, since AddActionButtons drops a pair whose
// button and action are both unknown.
void TfmBaseDBExplorer::CreateUserMenus() {
  TBarManager *bm = FbmDBExplorer;
  TBarPopupMenu *operations = PopupMenu(QStringLiteral("pmOperations"));
  TBarPopupMenu *database = PopupMenu(QStringLiteral("pmDatabase"));

  TBarSubItem *data =
      bm->CreateSubItem(QStringLiteral("bbDataManipulations"), QStringLiteral("Data Manipulation"));
  AddActionButtons(data->ItemLinks(), {{"bbExportData", "aExportData"},
                                       {"bbExportAsInsert", "aExportAsInsert"},
                                       {"bbImportData", "aImportData"}});
  TBarButton *objProps =
      bm->CreateButton(QStringLiteral("bbObjProps"), QStringLiteral("Object Properties..."));
  // This button has a click handler instead of an action, because bbPropsClick chooses the command
  // by the focused node. No action enables or hides it, so the popup handlers set its visibility
  // themselves.
  objProps->OnClick = [this](TBarItem *) { bbPropsClick(); };
  TBarSubItem *tasks = bm->CreateSubItem(QStringLiteral("bsiTasks"), QStringLiteral("Tasks"));
  // Starts disabled because it is empty; FillTasksMenu enables it once it has links. The same
  // sub-menu hangs in pmOperations and pmDatabase and is filled again as either opens.
  tasks->SetEnabled(false);
  // Created empty here and found again by name: pmDatabasePopup relies on it being there and fills
  // it for the focused node.
  bm->CreateSubItem(QStringLiteral("bsiTools"), QStringLiteral("Database Tools"));

  AddActionButtons(operations->ItemLinks(), {{"bbDuplicate", "aDuplicate"},
                                             {"bbDepTree", "aDepTree"},
                                             {"bbSearchMetadata", "aSearchMetadata"}});
  operations->ItemLinks()->Add(data, true);
  operations->ItemLinks()->Add(objProps, true);
  // The calls run in the order of the menu, which is why the buttons come in two batches around
  // the sub-menu and the Properties entry. bbAddObject2 is a second button for aAddObject,
  // separate from the bbAddObject of the favorites menu.
  AddActionButtons(operations->ItemLinks(), {{"bbGrants", "aGrants"},
                                             {"", ""},
                                             {"bbAddObject2", "aAddObject"},
                                             {"bbDeleteFolder", "aDeleteObject"}});
  operations->ItemLinks()->Add(tasks, true);
  database->ItemLinks()->Add(objProps, true);
  database->ItemLinks()->Add(tasks, true);
  database->ItemLinks()->Add(bm->ItemByName(QStringLiteral("bsiTools")), true);

  TBarPopupMenu *objects = PopupMenu(QStringLiteral("pmFavoriteObjects"));
  // bbDeleteFolder already exists from pmOperations and is reused here and in the queries menu.
  // Its icon belongs to the shared aDeleteObject action, so setting it for one menu affects the
  // others.
  AddActionButtons(objects->ItemLinks(), {{"bbAddObject", "aAddObject"},
                                          {"bbNewSubFolder", "aNewSubFolder"},
                                          {"bbNewRootFolder", "aNewRootFolder"},
                                          {"bbRenameFolder", "aRenameFolder"},
                                          {"bbDeleteFolder", "aDeleteObject"},
                                          {"", ""},
                                          {"bbCopyUserItem", "aCopyUserItemToClipboard"}});
  objects->OnPopup = [this](TBarPopupMenu *menu) { pmFavoriteObjectsPopup(menu); };

  TBarPopupMenu *queries = PopupMenu(QStringLiteral("pmFavoriteQueries"));
  AddActionButtons(queries->ItemLinks(), {{"bbCreateFavorite", "aCreateFavorite"},
                                          {"bbEditFavorite", "aEditFavorite"},
                                          {"bbOpenInSQLEditor", "aOpenFavInNewSqlEditor"},
                                          {"bbDeleteFavorite", "aDeleteFavorite"},
                                          {"", ""},
                                          {"bbCreateQueryProc", "aCreateQueryProc"},
                                          {"bbCreateQueryView", "aCreateQueryView"},
                                          {"", ""},
                                          {"bbNewSubFolder", "aNewSubFolder"},
                                          {"bbNewRootFolder", "aNewRootFolder"},
                                          {"bbRenameFolder", "aRenameFolder"},
                                          {"bbDeleteFolder", "aDeleteObject"},
                                          {"", ""},
                                          {"bbCopyUserItem", "aCopyUserItemToClipboard"}});
  queries->OnPopup = [this](TBarPopupMenu *menu) { pmFavoriteQueriesPopup(menu); };
  // pmFavoriteQueriesPopup puts a picture on the shared aDeleteObject action. It is taken off as
  // the menu closes, or it would turn up in pmOperations, which sets none of its own.
  connect(queries->Menu(), &QMenu::aboutToHide, this, [this] { pmFavoriteQueriesCloseUp(); });

  TBarPopupMenu *scripts = PopupMenu(QStringLiteral("pmScripts"));
  AddActionButtons(scripts->ItemLinks(), {{"bbCreateScript", "aCreateScript"},
                                          {"bbEditScript", "aOpenScript"},
                                          {"bbRenameScript", "aRenameScript"},
                                          {"bbDropScript", "aDropScript"},
                                          {"", ""},
                                          {"bbCreateScriptFolder", "aNewScriptFolder"},
                                          {"bbRenameScriptFolder", "aRenameScriptFolder"},
                                          {"bbDropScriptFolder", "aDropScriptFolder"},
                                          {"", ""},
                                          {"bbSelectScriptDir", "aSelectScriptDir"}});
  scripts->OnPopup = [this](TBarPopupMenu *menu) { pmScriptsPopup(menu); };

  TBarPopupMenu *windows = PopupMenu(QStringLiteral("pmWindowList"));
  AddActionButtons(windows->ItemLinks(), {{"bbBringToFront", "aBringToFront"},
                                          {"bbCloseCurrent", "aCloseCurrent"},
                                          {"", ""},
                                          {"bbCloseDBWindows", "aCloseDBWindows"}});
  windows->OnPopup = [this](TBarPopupMenu *menu) { pmWindowListPopup(menu); };

  // The toolbar's Properties button.
  TBarButton *props = bm->CreateButton(QStringLiteral("bbProps"), QStringLiteral("Properties"));
  // The general object picture: the list has no properties picture of its own.
  props->SetImageIndex(19);
  props->OnClick = [this](TBarItem *) { bbPropsClick(); };
  FToolBar->ItemLinks()->Add(props, true);
}

// --- connection actions ------------------------------------------------------------------

void TfmBaseDBExplorer::UpdateConnectionActions(TExplorerObject *object, TExplorerNodeKind kind) {
  // Sets the enabled states at every call, but rewrites the captions only when the kind of tree or
  // node has changed.
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  QAction *connect = Action(QStringLiteral("aConnectToDb"));
  QAction *disconnect = Action(QStringLiteral("aDisconnectFromDB"));
  TManagerDatabase *db = object ? object->Database() : nullptr;
  if (db) {
    // A database node without children counts as not connected, while a project is asked whether
    // it is active. A database node with 0 children enables connect and disables disconnect; with
    // 12 children it is the other way round, and on an object below it only disconnect is enabled.
    const bool on = (kind == enkDatabase && node && node->Count() == 0) ||
                    (kind == enkProject && !db->Active());
    connect->setEnabled(on);
    disconnect->setEnabled(!on && kind != enkServer);
  } else {
    connect->setEnabled(false);
    // Without a database only a server node or server folder has something to disconnect.
    disconnect->setEnabled(IsServerKind(kind));
  }
  Action(QStringLiteral("aRegisterDB"))->setEnabled(tree != FProjectsTree);
  // A project's database cannot be unregistered here. pmDatabasePopup also reads this state to
  // decide on its script entries.
  Action(QStringLiteral("aUnregisterDB"))->setEnabled(db && !Server()->IsProjectDatabase(db));
  const bool projects = tree == FProjectsTree;
  const bool server = IsServerKind(kind);
  const TBoolWithUnknown isProject = projects ? bwuTrue : bwuFalse;
  const TBoolWithUnknown isServer = server ? bwuTrue : bwuFalse;
  // The captions depend on these two flags alone, so moving between two tables stops here, while
  // stepping onto a server node goes on to change the disconnect caption. A caption that depends
  // on anything else needs its value added to this test, or it goes stale.
  if (isProject == FUpdConnActionsIsProject && isServer == FUpdConnActionsIsServerNode)
    return;
  FUpdConnActionsIsProject = isProject;
  FUpdConnActionsIsServerNode = isServer;
  auto caption = [](QAction *action, const QString &text) {
    // The tooltip is set along with the text because Qt stops deriving it from the text once one
    // has been set.
    action->setText(text);
    action->setToolTip(text);
  };
  QAction *create = Action(QStringLiteral("aCreateDB"));
  if (projects) {
    caption(connect, GetMessageString(QStringLiteral("sConnectToProject"),
                                      QStringLiteral("Connect to Project")));
    caption(disconnect, GetMessageString(QStringLiteral("sDisconnectFromProject"),
                                         QStringLiteral("Disconnect from Project")));
    caption(create,
            GetMessageString(QStringLiteral("sCreateProject"), QStringLiteral("Create Project")));
  } else {
    caption(connect, GetMessageString(QStringLiteral("sConnectToDB"),
                                      QStringLiteral("Connect to Database")));
    caption(disconnect, server ? FDisconnectFromDBOnHostCaption : FDisconnectFromDBCaption);
    caption(create,
            GetMessageString(QStringLiteral("sCreateDatabase"), QStringLiteral("Create Database")));
  }
  // The main window has a create command of its own that must match. Both the hook and the command
  // may be absent. Its text gets dots, so "Create Project" becomes "Create Project...", while the
  // tooltip stays without them.
  if (QAction *button = ShellHooks().MainCommand
                            ? ShellHooks().MainCommand(QStringLiteral("bbCreateDB"))
                            : nullptr) {
    button->setText(create->text() + QStringLiteral("..."));
    button->setToolTip(create->toolTip());
  }
}

void TfmBaseDBExplorer::UpdateExtraActions(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  TManagerDatabase *db = eo ? eo->Database() : nullptr;
  const bool project = db && Server()->IsProjectDatabase(db);
  // No refresh starts while one is running or on a server node. An ordinary database must be
  // active; a project's database may be inactive, but its node must not show picture 399.
  Action(QStringLiteral("aRefresh"))
      ->setEnabled(db && !FRefreshingTree && GetNodeKind(node) != enkServer &&
                   ((!project && db->Active()) || (project && node->ImageIndex() != 399)));
}

// --- the menus as they open ------------------------------------------------------------

void TfmBaseDBExplorer::pmOperationsPopup(TBarPopupMenu *menu) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // Made again at every opening.
  FObjSignature.clear();
  // Has to run before the tests below, which take the visibility of the entries from the enabled
  // state of the actions.
  UpdateActions();
  const TExplorerNodeKind kind = GetNodeKind(node);
  const bool category = IsCategoryKind(kind);
  // An action that is not registered counts as disabled, so its entry is hidden and not left
  // without effect.
  auto enabled = [this](const char *name) {
    QAction *action = Action(QLatin1String(name));
    return action && action->isEnabled();
  };
  // Among the favorite objects the menu offers bbDeleteFolder and leaves out the refresh; in other
  // categories it is the reverse.
  const bool favoriteObjects = node && GetNodeCategory(node) == 29;
  SetMenuItemVisible(menu, QStringLiteral("bbGrants"), node && enabled("aGrants"));
  SetMenuItemVisible(menu, QStringLiteral("bbDuplicate"), node && CanDuplicateNode(node, kind));
  SetMenuItemVisible(menu, QStringLiteral("bbObjProps"), enabled("aObjProps"));
  SetMenuItemVisible(menu, QStringLiteral("bbDeleteFolder"), favoriteObjects);
  // Shown as the menu opens (hiding the items themselves would rebuild every bar).
  SetMenuItemVisible(menu, QStringLiteral("bbAddObject2"), enabled("aAddObject"));
  SetMenuItemVisible(menu, QStringLiteral("bbDataManipulations"), FCanTransferData);
  SetMenuItemVisible(menu, QStringLiteral("aRefresh"), !favoriteObjects);
  // An object's name is searched; a folder has none to search.
  SetMenuItemVisible(menu, QStringLiteral("bbSearchMetadata"),
                     node && !category && enabled("aSearchMetadata"));
  // On an object these entries stay visible even when disabled; on a folder they show only when
  // enabled.
  for (const char *name : {"aEditObject", "aDropObject", "aRenameObject"})
    SetMenuItemVisible(menu, QLatin1String(name), !category || enabled(name));
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return;
  const bool system = IsSystemObjectNode(node);
  // Scripting needs a single, non-system object with at least one script form, and a current
  // database in the shell.
  const bool scripts = !category && !system && GetSqlSetForScriptTo(eo) != 0 &&
                       ShellHooks().CurrentDatabase && ShellHooks().CurrentDatabase();
  SetMenuItemVisible(menu, QStringLiteral("bsiScriptToNewSQLEditor"), scripts);
  SetMenuItemVisible(menu, QStringLiteral("bsiScriptToCipboard"), scripts);
  // Must come before the next step: it empties and refills the sub-menu and leaves it enabled only
  // if it got entries, and that state decides whether Tasks shows.
  FillTasksMenu(node);
  SetMenuItemVisible(menu, QStringLiteral("bsiTasks"),
                     FbmDBExplorer->ItemByName(QStringLiteral("bsiTasks"))->Enabled());
  // Narrows the earlier choice made from FCanTransferData alone: on a system table that flag may
  // be true and the entry was shown, and here it is hidden again.
  if (!FCanTransferData || category || system)
    SetMenuItemVisible(menu, QStringLiteral("bbDataManipulations"), false);
}

// One menu serves server and database nodes. The actions are refreshed first, then the entries are
// shown or hidden by the kind of node, and last the Tasks and Tools sub-menus are filled for it.
void TfmBaseDBExplorer::pmDatabasePopup(TBarPopupMenu *menu) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  UpdateActions();
  const bool server = IsServerKind(GetNodeKind(node));
  auto enabled = [this](const char *name) {
    QAction *action = Action(QLatin1String(name));
    return action && action->isEnabled();
  };
  // With a disabled aDropDB, a database node still shows the entry, while on a server node it
  // disappears.
  for (const char *name : {"aConnectToDb", "aUnregisterDB", "aDBRegInfo", "aDropDB", "aRefresh"})
    SetMenuItemVisible(menu, QLatin1String(name), !server || enabled(name));
  SetMenuItemVisible(menu, QStringLiteral("bbObjProps"), !server || enabled("aObjProps"));
  SetMenuItemVisible(menu, QStringLiteral("aDisconnectFromDB"),
                     node && (!server || enabled("aDisconnectFromDB")));
  // The rule is turned round for the host entry: it is always there on a server, and on other
  // nodes only when its action is enabled.
  SetMenuItemVisible(menu, QStringLiteral("aHostRegInfo"), server || enabled("aHostRegInfo"));
  SetMenuItemVisible(menu, QStringLiteral("aTestConnect"),
                     Action(QStringLiteral("aTestConnect"))->isVisible() &&
                         enabled("aTestConnect"));
  // Hosts are registered through their databases.
  SetMenuItemVisible(menu, QStringLiteral("aRegisterHost"), false);
  // aUnregisterDB serves as the test for a registered database that is not a project's, as
  // UpdateConnectionActions enables it for those.
  const bool scripts =
      enabled("aUnregisterDB") && ShellHooks().CurrentDatabase && ShellHooks().CurrentDatabase();
  SetMenuItemVisible(menu, QStringLiteral("bsiScriptToNewSQLEditor"), scripts);
  SetMenuItemVisible(menu, QStringLiteral("bsiScriptToCipboard"), scripts);
  FillTasksMenu(node);
  SetMenuItemVisible(menu, QStringLiteral("bsiTasks"),
                     FbmDBExplorer->ItemByName(QStringLiteral("bsiTasks"))->Enabled());
  auto *tools = qobject_cast<TBarSubItem *>(FbmDBExplorer->ItemByName(QStringLiteral("bsiTools")));
  // The sub-menu is shared by both kinds of node, so it is emptied first; otherwise server and
  // database tools would mix and pile up with each opening.
  tools->ItemLinks()->Clear();
  if (server) {
    tools->SetCaption(
        GetMessageString(QStringLiteral("sServerTools"), QStringLiteral("Server Tools")));
    AddAdminToolItems();
  } else {
    tools->SetCaption(
        GetMessageString(QStringLiteral("sDatabaseTools"), QStringLiteral("Database Tools")));
    AddToolItems();
  }
  // Checked only after the filling, so that a node without tools shows no empty sub-menu.
  SetMenuItemVisible(menu, QStringLiteral("bsiTools"), tools->ItemLinks()->Count() > 0);
}

void TfmBaseDBExplorer::pmFavoriteObjectsPopup(TBarPopupMenu *menu) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  UpdateActions();
  const bool category = IsCategoryKind(GetNodeKind(node));
  for (const char *name : {"bbRenameFolder", "bbDeleteFolder"}) {
    TBarItem *item = MenuItem(menu, QLatin1String(name));
    // On an object both entries stay, enabled or not. On a folder each needs an enabled item, and
    // a name missing from the menu counts as hidden.
    SetPopupItemVisible(menu, item, !category || (item && item->Enabled()));
  }
  SetMenuItemVisible(menu, QStringLiteral("bbAddObject"), !category);
  // Picture 8 marks a folder as well, even where the node's kind is not one of the category kinds.
  // The result only selects the icon; the visibility above goes by the kind.
  const bool folder = category || (node && node->ImageIndex() == 8);
  Action(QStringLiteral("aDeleteObject"))
      ->setIcon(folder ? SharedMenuImages()->Icon(ImgRemoveFolder) : QIcon());
}

void TfmBaseDBExplorer::pmFavoriteQueriesPopup(TBarPopupMenu *menu) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  UpdateActions();
  const bool category = IsCategoryKind(GetNodeKind(node));
  // Editing and opening make sense for a single query only, so both are hidden for category kinds
  // and for nodes with picture 8.
  const bool folderLike = category || (node && node->ImageIndex() == 8);
  SetMenuItemVisible(menu, QStringLiteral("bbEditFavorite"), !folderLike);
  SetMenuItemVisible(menu, QStringLiteral("bbOpenInSQLEditor"), !folderLike);
  for (const char *name : {"bbRenameFolder", "bbDeleteFolder"}) {
    TBarItem *item = MenuItem(menu, QLatin1String(name));
    SetPopupItemVisible(menu, item, !category || (item && item->Enabled()));
  }
  // One action deletes both folders and favorites, and its icon tells which it will be this time.
  // The icon stays on until pmFavoriteQueriesCloseUp.
  Action(QStringLiteral("aDeleteObject"))
      ->setIcon(SharedMenuImages()->Icon(folderLike ? ImgRemoveFolder : ImgRemoveFavorite));
}

void TfmBaseDBExplorer::pmFavoriteQueriesCloseUp() {
  Action(QStringLiteral("aDeleteObject"))->setIcon(QIcon());
}

void TfmBaseDBExplorer::UpdateScriptActions() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // The -1 for no node must stay different from the folder pictures: the test for
  // aDropScriptFolder reads node's parent as soon as the picture is a folder's.
  const int image = node ? node->ImageIndex() : -1;
  if (QAction *select = Action(QStringLiteral("aSelectScriptDir")))
    select->setEnabled(!OneOf(image, {377, 376, 393}));
  // A folder can be dropped only when its parent is a script folder too. One hanging directly
  // below the database node is a root folder, so its action is disabled.
  if (QAction *drop = Action(QStringLiteral("aDropScriptFolder")))
    drop->setEnabled(IsScriptFolder(image) && node->Parent() &&
                     IsScriptFolder(node->Parent()->ImageIndex()));
}

void TfmBaseDBExplorer::pmScriptsPopup(TBarPopupMenu *menu) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  UpdateActions();
  // Runs after UpdateActions so that its choices for the directory and folder actions are the ones
  // in force when the menu shows.
  UpdateScriptActions();
  const int image = node ? node->ImageIndex() : -1;
  const bool shared = InSharedArea(node);
  const bool folder = IsScriptFolder(image);
  // Of these three pictures, 377 and 393 mark the node itself as shared in InSharedArea; 375 is
  // shared only through an ancestor. So a 375 script outside a shared folder can be renamed, and
  // one inside cannot.
  const bool script = OneOf(image, {375, 377, 393});
  // Root folders hang below the database node.
  const bool subFolder = folder && !IsDatabaseImageIndex(ParentImage(node));
  // Asks for the visibility of the action, not its enabled state: a disabled action keeps its
  // entry here, while a hidden or unregistered one loses it.
  auto visible = [this](const char *name) {
    QAction *action = Action(QLatin1String(name));
    return action && action->isVisible();
  };
  SetMenuItemVisible(menu, QStringLiteral("bbSelectScriptDir"),
                     !shared && visible("aSelectScriptDir"));
  SetMenuItemVisible(menu, QStringLiteral("bbCreateScriptFolder"),
                     folder && visible("aNewScriptFolder"));
  SetMenuItemVisible(menu, QStringLiteral("bbRenameScriptFolder"),
                     subFolder && !shared && visible("aRenameScriptFolder"));
  // Unlike renaming, dropping is also offered in the shared area: a shared sub-folder shows this
  // entry but not the rename entry.
  SetMenuItemVisible(menu, QStringLiteral("bbDropScriptFolder"),
                     subFolder && visible("aDropScriptFolder"));
  SetMenuItemVisible(menu, QStringLiteral("bbEditScript"), script && visible("aOpenScript"));
  SetMenuItemVisible(menu, QStringLiteral("bbDropScript"), script && visible("aDropScript"));
  SetMenuItemVisible(menu, QStringLiteral("bbRenameScript"),
                     script && !shared && visible("aRenameScript"));
}

// --- the Tasks sub-menu ---------------------------------------------------------------

void TfmBaseDBExplorer::EndFillTasks() {
  // Closes one level of a nested lock, so each call must match one earlier increment. From 2 the
  // counter goes to 1 and nothing happens; from 1 it reaches 0 and the sub-menu is filled once for
  // the node focused by then.
  if (--FFillTasksLockCounter != 0)
    return;
  TExplorerTree *tree = CurrentTree();
  FillTasksMenu(tree ? tree->FocusedNode() : nullptr);
}

void TfmBaseDBExplorer::FillTasksMenu(TTreeListNode *node) {
  auto *tasks = qobject_cast<TBarSubItem *>(FbmDBExplorer->ItemByName(QStringLiteral("bsiTasks")));
  // While the lock is held the old entries stay; EndFillTasks does the filling later. A hidden
  // sub-menu is not filled at all.
  if (FFillTasksLockCounter != 0 || !tasks || !tasks->Visible())
    return;
  tasks->ItemLinks()->Clear();
  // A standard exception while collecting tasks is dropped so that the menu can still open.
  // Entries added before it stay and count for the enabled state below.
  try {
    if (NodeObject(node))
      FillTasks(node);
  } catch (const std::exception &) {
  }
  // The popup handlers read this state to show or hide Tasks. A node without an object has had the
  // links cleared and adds none, so it ends up disabled.
  tasks->SetEnabled(tasks->ItemLinks()->Count() > 0);
}

// --- the Properties buttons -------------------------------------------------------------

void TfmBaseDBExplorer::bbPropsClick() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return;
  QAction *objProps = Action(QStringLiteral("aObjProps"));
  // The order matters. A project always opens its own properties, and an enabled aObjProps wins
  // over the registration dialogs. A database node with aObjProps disabled therefore opens
  // aDBRegInfo, a host node opens aHostRegInfo if host registration is supported, and on other
  // nodes the click does nothing.
  if (GetNodeKind(node) == enkProject)
    RunAction(QStringLiteral("aProjectProperties"));
  else if (objProps->isEnabled())
    objProps->trigger();
  else if (IsDatabaseImageIndex(node->ImageIndex()))
    RunAction(QStringLiteral("aDBRegInfo"));
  else if (IsHostRegistrationSupported() && IsHostImageIndex(node->ImageIndex()))
    RunAction(QStringLiteral("aHostRegInfo"));
}
