// The explorer's context menus just before they open: which entries show
// for the focused node, and the connection actions with their captions.

#include "shell/explorer/BaseDBExplorerF.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/ui/BarManager.h"
#include "shell/ShellHooks.h"

#include <QAction>

namespace {

bool IsServerKind(TExplorerNodeKind kind) {
  return kind == enkServer || kind == enkServerCategory;
}

bool IsCategoryKind(TExplorerNodeKind kind) {
  return kind == enkCategory || kind == enkSchemaCategory || kind == enkSubItemCategory;
}

// The link of an item (by its name or its action's) in one menu shows or
// hides, in that menu only.
void SetLinkVisible(TBarPopupMenu *menu, const QString &name, bool visible) {
  TBarItemLinks *links = menu ? menu->ItemLinks() : nullptr;
  // The loop goes on after a match, so an item linked twice in the menu changes in both places. A
  // null menu has no links and nothing happens.
  for (int i = 0; links && i < links->Count(); ++i) {
    TBarItem *item = links->Items(i)->Item();
    if (item->Name() == name || (item->Action() && item->Action()->objectName() == name))
      links->Items(i)->SetVisible(visible);
  }
}

} // namespace

// The enabled states are set at every call; the captions only when the tree or the node changes
// between project and database, or between server and other nodes.
void TfmBaseDBExplorer::UpdateConnectionActions(TExplorerObject *object, TExplorerNodeKind kind) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  QAction *connect = Action(QStringLiteral("aConnectToDb"));
  QAction *disconnect = Action(QStringLiteral("aDisconnectFromDB"));
  TManagerDatabase *db = object ? object->Database() : nullptr;
  if (db) {
    // A database node without children counts as not connected, while a project node goes by the
    // database's own state. So a database node with 0 children offers Connect, and one with 5
    // offers Disconnect; the two are never enabled together.
    const bool on = (kind == enkDatabase && node && node->Count() == 0) ||
                    (kind == enkProject && !db->Active());
    connect->setEnabled(on);
    disconnect->setEnabled(!on && kind != enkServer);
  } else {
    connect->setEnabled(false);
    // A server node has Disconnect enabled even without a database of its own, with the host
    // caption set further down.
    disconnect->setEnabled(IsServerKind(kind));
  }
  Action(QStringLiteral("aRegisterDB"))->setEnabled(tree != FProjectsTree);
  Action(QStringLiteral("aUnregisterDB"))->setEnabled(db && !Server()->IsProjectDatabase(db));
  const bool projects = tree == FProjectsTree;
  const bool server = IsServerKind(kind);
  const TBoolWithUnknown isProject = projects ? bwuTrue : bwuFalse;
  const TBoolWithUnknown isServer = server ? bwuTrue : bwuFalse;
  // Both remembered values must match to skip the captions, since either one can change them.
  if (isProject == FUpdConnActionsIsProject && isServer == FUpdConnActionsIsServerNode)
    return;
  FUpdConnActionsIsProject = isProject;
  FUpdConnActionsIsServerNode = isServer;
  auto caption = [](QAction *action, const QString &text) {
    action->setText(text);
    // The tool tip is set along with the text, so that the two cannot differ.
    action->setToolTip(text);
  };
  if (projects) {
    caption(connect, GetMessageString(QStringLiteral("sConnectToProject"),
                                      QStringLiteral("Connect to Project")));
    caption(disconnect, GetMessageString(QStringLiteral("sDisconnectFromProject"),
                                         QStringLiteral("Disconnect from Project")));
  } else {
    caption(connect, GetMessageString(QStringLiteral("sConnectToDB"),
                                      QStringLiteral("Connect to Database")));
    caption(disconnect, server ? FDisconnectFromDBOnHostCaption : FDisconnectFromDBCaption);
  }
}

void TfmBaseDBExplorer::UpdateExtraActions(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  TManagerDatabase *db = eo ? eo->Database() : nullptr;
  const bool project = db && Server()->IsProjectDatabase(db);
  // An ordinary database must be active to be refreshed; a project one need not be, but its nodes
  // with image 399 are left out. Testing db first also covers the node: db is found through the
  // node's object, so the node exists when its image is read.
  Action(QStringLiteral("aRefresh"))
      ->setEnabled(db && !FRefreshingTree && GetNodeKind(node) != enkServer &&
                   ((!project && db->Active()) || (project && node->ImageIndex() != 399)));
}

void TfmBaseDBExplorer::pmOperationsPopup(TBarPopupMenu *menu) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // Made again at every opening.
  FObjSignature.clear();
  // Runs before any link is touched, because the visibility below is read from the enabled states.
  // With the signature cleared, a focused node gets its captions anew.
  UpdateActions();
  const TExplorerNodeKind kind = GetNodeKind(node);
  const bool category = IsCategoryKind(kind);
  // On a category node a disabled entry disappears; on other nodes it stays visible but grey.
  for (const char *name : {"aEditObject", "aDropObject", "aRenameObject"})
    SetLinkVisible(menu, QLatin1String(name),
                   !category || Action(QLatin1String(name))->isEnabled());
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return;
  const bool system = IsSystemObjectNode(node);
  // The hook itself is tested before it is called, since it may not be set. Scripts need a current
  // database as well as an object that is neither a category nor a system one.
  const bool scripts = !category && !system && GetSqlSetForScriptTo(eo) != 0 &&
                       ShellHooks().CurrentDatabase && ShellHooks().CurrentDatabase();
  SetLinkVisible(menu, QStringLiteral("bsiScriptToNewSQLEditor"), scripts);
  SetLinkVisible(menu, QStringLiteral("bsiScriptToCipboard"), scripts);
}

void TfmBaseDBExplorer::pmDatabasePopup(TBarPopupMenu *menu) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // The states must be up to date first: the enabled helper below reads them to choose the
  // entries.
  UpdateActions();
  const bool server = IsServerKind(GetNodeKind(node));
  auto enabled = [this](const char *name) { return Action(QLatin1String(name))->isEnabled(); };
  // Server nodes hide what they cannot do, while other nodes keep these entries, grey if disabled.
  for (const char *name : {"aConnectToDb", "aUnregisterDB", "aDBRegInfo", "aDropDB", "aRefresh"})
    SetLinkVisible(menu, QLatin1String(name), !server || enabled(name));
  // Unlike the entries above, this one also disappears when no node is focused.
  SetLinkVisible(menu, QStringLiteral("aDisconnectFromDB"),
                 node && (!server || enabled("aDisconnectFromDB")));
  // The other way round: a server node always shows it, other nodes only while it is enabled.
  SetLinkVisible(menu, QStringLiteral("aHostRegInfo"), server || enabled("aHostRegInfo"));
  // Hosts are registered through their databases.
  SetLinkVisible(menu, QStringLiteral("aRegisterHost"), false);
  // aUnregisterDB is enabled only for a node with a database that is not the project one, so its
  // state stands in for that test here.
  const bool scripts =
      enabled("aUnregisterDB") && ShellHooks().CurrentDatabase && ShellHooks().CurrentDatabase();
  SetLinkVisible(menu, QStringLiteral("bsiScriptToNewSQLEditor"), scripts);
  SetLinkVisible(menu, QStringLiteral("bsiScriptToCipboard"), scripts);
}
