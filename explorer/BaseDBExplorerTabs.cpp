// The explorer's user tabs: a navigation group per tab whose tree shows a
// copy of one branch of the main tree, found again by its path and kept in
// step with every change of that branch; the window list; the recent
// objects and the quick jump to a database.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseFavorites.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "shell/ActionList.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "shell/WinManager.h"
#include "shell/WindowMessages.h"
#include "shell/WindowBarForm.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerTabs.h"

#include <QAbstractItemDelegate>
#include <QMenu>

namespace {

QString Msg(const char *key, const char *text) {
  return GetMessageString(QLatin1String(key), QLatin1String(text));
}

// Closes an open in-place editor of the tree without taking its text.
void CancelEditing(TExplorerTree *tree) {
  if (!tree || !tree->IsEditing())
    return;
  // closeEditor is a protected slot of the view and is therefore called by name. RevertModelCache
  // drops the typed text instead of committing it.
  if (QWidget *editor = tree->indexWidget(tree->currentIndex()))
    QMetaObject::invokeMethod(
        tree, "closeEditor", Q_ARG(QWidget *, editor),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
}

} // namespace

// The alias is compared exactly, case included. Null stands for an alias no longer registered, and
// callers have to expect it, since tab paths and recent entries outlive a registration.
TManagerDatabase *TfmBaseDBExplorer::RegisteredDatabase(const QString &alias) {
  for (TManagerDatabase *db : RegisteredDatabases())
    if (db->Alias() == alias)
      return db;
  return nullptr;
}

// --- creating, closing, naming -----------------------------------------------------

TTabItem *TfmBaseDBExplorer::CreateTabFromNode(TTreeListNode *node, const QString &name) {
  // The node may sit in a tab tree; the new tab is bound to its counterpart in the main tree, from
  // which the branch is copied. Without a counterpart no tab is made.
  TTreeListNode *main = TabNodeToMainTreeNode(node);
  if (!node || !main)
    return nullptr;
  // The tab is added before the user is asked, because NameNewTab writes the proposed name and the
  // path into it. A name passed in skips the question.
  TTabItem *tab = FTabs->Add();
  NameNewTab(tab, node);
  QString tabName = name.isEmpty() ? tab->Name() : name;
  if (name.isEmpty() && !InputQueryStr(Msg("sNewTab", "New Tab"),
                                       Msg("sEnterNewTabName", "Enter new tab name"), tabName)) {
    // Cancelled: the tab has neither group nor tree yet, so taking it off the list is enough.
    FTabs->Delete(FTabs->IndexOf(tab));
    return nullptr;
  }
  tab->SetName(tabName);
  CreateTabGroup(tab, tab->Path().isEmpty() ? -1 : tab->Path().last().Image);
  if (IsNodeFilled(main))
    FillTabTree(tab->TreeList(), main);
  // A database node with nothing below it (image 1) is shown as a root node of its own. Another
  // branch not loaded yet gets the load node; a loaded one was copied above.
  if (tab->TreeList()->Count() == 0 && main->ImageIndex() == 1)
    InitTabTree(tab);
  else if (!IsNodeFilled(main))
    ResetTabTree(tab);
  // Activated after the tree is filled, as NavBarActiveGroupChanged focuses the first node it
  // finds there.
  FNavBar->SetActiveGroup(tab->Group());
  StoreTabs();
  return tab;
}

// The tab must already be in FTabs, because its index names the tree: the tab at index 3 gets
// "tlTab3". Linking the group to the tab is what lets FindTabByGroup find it later.
void TfmBaseDBExplorer::CreateTabGroup(TTabItem *tab, int image) {
  TNavBarGroup *group = FNavBar->AddGroup(TTabItem::GroupCaption(tab->Name()));
  group->SetSmallImageIndex(image);
  TExplorerTree *tree = CreateTabTreeList(nullptr);
  tree->setObjectName(QStringLiteral("tlTab%1").arg(FTabs->IndexOf(tab)));
  group->SetControl(tree);
  tab->SetGroup(group);
  tab->SetTreeList(tree);
}

void TfmBaseDBExplorer::CloseTab(TTabItem *tab) {
  const int index = FTabs->IndexOf(tab);
  if (index < 0)
    return;
  // Fetched now, since the tab is not touched again after FTabs->Delete, while the tree has to be
  // taken down after it.
  TExplorerTree *tree = tab->TreeList();
  // The main tree becomes current first, so that FCurrentTree does not go on pointing to a tree
  // about to be deleted.
  if (tree && tree == FCurrentTree) {
    FNavBar->SetActiveGroup(FnbgAllDB);
    SetCurrentTree(FMainTree);
  }
  if (TNavBarGroup *group = tab->Group()) {
    group->SetVisible(false);
    // The tree is detached before its group is removed; it is deleted separately below.
    group->SetControl(nullptr);
    FNavBar->RemoveGroup(group);
  }
  FTabs->Delete(index);
  if (tree) {
    // The tree may be the one whose event brought us here.
    tree->ClearHooks();
    tree->hide();
    tree->deleteLater();
  }
  StoreTabs();
}

void TfmBaseDBExplorer::aNewTabExecute() {
  TExplorerTree *tree = CurrentTree();
  CreateTabFromNode(tree ? tree->FocusedNode() : nullptr);
}

void TfmBaseDBExplorer::aDeleteTabExecute() {
  TTabItem *tab = CurrentTab();
  if (CurrentTree() == FMainTree || !tab || tab->Group() == FnbgWindowsList)
    return;
  // Posted rather than closed here, so that the tab goes after the current event is done with its
  // tree. The tab travels as a number, and CloseTab ignores one that has left FTabs by then.
  PostWindowMessage(this, wmExplorerCommand, 1, 0,
                    QVariant::fromValue(reinterpret_cast<quintptr>(tab)));
}

void TfmBaseDBExplorer::aRenameTabExecute() {
  TTabItem *tab = CurrentTab();
  // The window list keeps its name; a cancelled question changes and stores nothing.
  if (!tab || tab->Group() == FnbgWindowsList)
    return;
  QString name = tab->Name();
  if (!InputQueryStr(Msg("sRenameQuery", "Rename Query"),
                     Msg("sEnterNewTabNameRename", "Enter new name of the tab"), name))
    return;
  tab->SetName(name);
  StoreTabs();
}

// Proposes a name from the kind of the node and records the path by which the branch is found
// again. Both are written into the tab, which the caller may still discard.
void TfmBaseDBExplorer::NameNewTab(TTabItem *tab, TTreeListNode *node) {
  if (!tab || !node)
    return;
  TBaseServer *server = Server();
  TTreeListNode *main = TabNodeToMainTreeNode(node);
  const TExplorerNodeKind kind = GetNodeKind(node);
  const QString caption = node->Text();
  const int image = node->ImageIndex();
  QString suffix;
  GetNodeDatabaseSuffix(node, suffix);
  TExplorerObject *eo = NodeObject(node);
  const QLocale locale;
  auto single = [&](int i) { return locale.toLower(server->GetObjectName(i)); };
  QString name = tab->Name();
  // Relies on the order of the enumeration: kinds after enkFolder, and nodes without a counterpart
  // in the main tree, keep the name the tab already has.
  if (main && kind <= enkFolder) {
    switch (kind) {
    case enkServerCategory:
      name = caption + QStringLiteral(" [") +
             (eo ? FormatHostDisplayName(eo->HostName(), eo->HostPort(), eo->HostConnectionType())
                 : QString()) +
             QLatin1Char(']');
      break;
    case enkCategory:
      name = server->GetObjectNames(image) + suffix;
      break;
    case enkItem:
      // An item "ORDERS" whose kind has the singular name "Table" becomes "ORDERS table", followed
      // by the database suffix.
      name = caption + QLatin1Char(' ') + single(image) + suffix;
      break;
    case enkSchemaCategory:
      // The parent is taken from the main tree: in a tab tree the root of the branch has no node,
      // so a copy may have no parent to ask.
      name = GetMessageStringFmt(QStringLiteral("sOf2"), QStringLiteral("%s of %s"),
                                 {server->GetObjectNames(image),
                                  main->Parent() ? main->Parent()->Text() : QString()}) +
             QLatin1Char(' ') + suffix;
      break;
    case enkSchemaItem:
      name = (eo ? eo->DisplayName() : caption) + QLatin1Char(' ') + single(image) + suffix;
      break;
    case enkSubItemCategory:
      name = server->GetObjectNames(image) + QStringLiteral(" [") +
             (eo ? eo->ParentDisplayName() : QString()) + QLatin1Char(']') + suffix;
      break;
    case enkSubItem:
      name = caption + QLatin1Char(' ') + single(image) + QStringLiteral(" [") +
             (eo ? eo->ParentDisplayName() : QString()) + QLatin1Char(']') + suffix;
      break;
    case enkFolder:
      // Folders of category 29 are named like an item, by caption and singular name. Other folders
      // name what they hold, as in "Old folder of tables".
      if (GetNodeCategory(node) == 29)
        name = caption + QLatin1Char(' ') + single(29);
      else
        name = GetMessageStringFmt(
            QStringLiteral("sFolderOf"), QStringLiteral("%s folder of %s"),
            {caption, locale.toLower(server->GetObjectNames(GetNodeCategory(node)))});
      break;
    case enkServer:
    case enkDatabase:
      name = caption + QLatin1Char(' ') + single(image);
      break;
    default:
      break;
    }
  }
  tab->SetName(name);
  // The path leads through the main tree: a node of a tab tree gives its
  // counterpart's.
  BuildNodePath(main ? main : node, tab->Path(), true);
}

void TfmBaseDBExplorer::BuildNodePath(TTreeListNode *node, QList<TPathEntry> &path,
                                      bool foldersAsEmpty) {
  // Replaces whatever the list held. Tab paths are built with foldersAsEmpty set, the focus path
  // of MainTreeNodeChanged without it.
  path = TExplorerTabs::BuildNodePath(node, foldersAsEmpty, Server());
}

// --- filling tab trees ---------------------------------------------------------------

void TfmBaseDBExplorer::FillTabTree(TExplorerTree *tree, TTreeListNode *node) {
  if (!tree)
    return;
  // Clear ends the life of the tree's nodes, so pointers to them must not be kept across this
  // call.
  tree->BeginUpdate();
  tree->Clear();
  // With no target node the children of the branch become the top level; the branch's own root
  // gets no node in the tab. FindTabNode and NodeAdded build on this.
  TExplorerTabs::CopyNode(tree, nullptr, node);
  tree->EndUpdate();
}

void TfmBaseDBExplorer::ResetTabTree(TTabItem *tab) {
  // The type eoPlaceholder is the mark by which NodeAdded knows a tab that is not loaded yet and
  // leaves it alone.
  SetTabSingleNode(tab, Msg("sDblClickToLoad", "Double click here to load objects"),
                   [tab](TExplorerObject &eo) {
                     eo.CreateWithInit(RegisteredDatabase(tab->DBAlias()), eoPlaceholder,
                                       QString(), QString(), QString(), QString(), QString(), -1);
                   });
}

void TfmBaseDBExplorer::SetTabSingleNode(TTabItem *tab, const QString &text,
                                         const std::function<void(TExplorerObject &)> &init) {
  TExplorerTree *tree = tab ? tab->TreeList() : nullptr;
  if (!tree)
    return;
  tree->BeginUpdate();
  tree->Clear();
  TTreeListNode *node = tree->Add();
  node->SetText(text);
  SetNodeImage(node, -1);
  auto eo = NewExplorerObject();
  // The object is filled while still owned here; after the move it belongs to the node and eo is
  // empty.
  init(*eo);
  SetNodeObject(node, std::move(eo));
  tree->EndUpdate();
}

void TfmBaseDBExplorer::InitTabTree(TTabItem *tab) {
  if (!tab || !tab->TreeList() || tab->Path().isEmpty())
    return;
  TExplorerTree *tree = tab->TreeList();
  const QList<TPathEntry> &path = tab->Path();
  int index = 0;
  // A path may start with a host. [host, alias, ...] takes the alias from index 1, [alias, ...]
  // from index 0, and a host alone lists the databases of that host at the top level.
  if (IsHostImageIndex(path.first().Image)) {
    if (path.size() == 1) {
      SyncHostNodeAndSort(tree->Root(), path.first().Text);
      return;
    }
    index = 1;
  }
  // A tree that already shows something is left as it is.
  if (tree->Count() == 0)
    InitTabRootNode(tab, tree->Add(), index);
}

void TfmBaseDBExplorer::InitTabRootNode(TTabItem *tab, TTreeListNode *node, int pathIndex) {
  // The index is checked against the path, since a path can be shorter than the position asked
  // for.
  if (!tab || !node || pathIndex < 0 || pathIndex >= tab->Path().size())
    return;
  const QString alias = tab->Path().at(pathIndex).Text;
  node->SetText(alias);
  SetNodeImage(node, 1);
  SetNodeObject(node, CreateDatabaseNodeObject(alias));
}

// Brings the tab in line with the main tree: copied branch, load node, database node or, when the
// branch is gone, the question whether to delete the tab. The tab may have been closed on return,
// so callers must not use it afterwards.
void TfmBaseDBExplorer::RefreshTab(TTabItem *tab) {
  if (!tab || !tab->TreeList() || tab->Path().isEmpty())
    return;
  TExplorerTree *tree = tab->TreeList();
  const QList<TPathEntry> path = tab->Path();
  // Handled before Clear: the database nodes of a host are synchronised in the tree as it stands,
  // not copied from a branch.
  if (path.size() == 1 && IsHostImageIndex(path.first().Image)) {
    SyncHostDatabaseNodes(tree->Root(), path.first().Text);
    return;
  }
  tree->Clear();
  bool placeholderHit = false;
  // Looks without loading; a part of the way that is not loaded is reported through
  // placeholderHit.
  TTreeListNode *found = FindNodeByPath(FMainTree, path, false, placeholderHit);
  if (found)
    FillTabTree(tree, found);
  // The second test is needed because FindNodeByPath checks the nodes below its starting node, not
  // the starting node itself.
  if (placeholderHit || (found && !IsNodeFilled(found))) {
    ResetTabTree(tab);
    return;
  }
  TManagerDatabase *db = RegisteredDatabase(tab->DBAlias());
  // An empty branch is a valid result when the database is connected or unknown. With a
  // disconnected one it just means there was nothing to copy.
  if (found && (tree->Count() > 0 || !db || db->Active()))
    return;
  // The branch can't be told missing while the database is disconnected, so the tab falls back to
  // the database node.
  if (db && !db->Active()) {
    InitTabTree(tab);
    return;
  }
  // Reached when the path leads nowhere although the database is connected, or when its alias is
  // not registered. If the user keeps the tab, it shows its root node.
  if (MessageDlgEx(GetMessageStringFmt(QStringLiteral("sTabRootNodeNotFound"),
                                       QStringLiteral("Root node of the tab '%s' is not found. "
                                                      "Delete the tab?"),
                                       {tab->Name()}),
                   mtConfirmation, MsgDlgButton(mbYes) | MsgDlgButton(mbNo), 0) == mrYes)
    CloseTab(tab);
  else
    InitTabTree(tab);
}

void TfmBaseDBExplorer::LoadTabBranch(TTabItem *tab) {
  if (!tab)
    return;
  // The main tree is loaded first, along the path and then below the branch, because RefreshTab
  // copies from there and loads nothing itself.
  bool placeholderHit = false;
  if (TTreeListNode *found = FindNodeByPath(FMainTree, tab->Path(), true, placeholderHit))
    LoadNodeChildren(found);
  RefreshTab(tab);
}

// --- paths and the nodes they lead to ------------------------------------------------

TTreeListNode *TfmBaseDBExplorer::FindNodeByPath(TExplorerTree *tree, const QList<TPathEntry> &path,
                                                 bool loadPlaceholders, bool &placeholderHit) {
  // Reset before the first return, so the caller can read it even when null comes back.
  placeholderHit = false;
  if (!tree || tree->Count() == 0 || path.isEmpty())
    return nullptr;
  TBaseServer *server = Server();
  // The first top-level node speaks for the tree: either hosts stand at the top or databases do.
  // The path may have been made under the other arrangement, so the two are compared.
  const bool treeHasHosts = IsHostImageIndex(tree->Items(0)->ImageIndex());
  const bool pathHasHost = IsHostImageIndex(path.first().Image);
  TTreeListNode *node = nullptr;
  int next = 1;
  if (treeHasHosts && !pathHasHost) {
    // The path starts at a database, the tree at hosts: the database node is fetched directly,
    // past its host.
    node = GetDBRootNode(tree, RegisteredDatabase(path.first().Text));
  } else if (treeHasHosts == pathHasHost) {
    for (int i = 0; i < tree->Count() && !node; ++i)
      if (tree->Items(i)->Text() == path.first().Text)
        node = tree->Items(i);
  } else {
    // The path starts with a host the tree does not show. A host alone has no node here; [host,
    // SALES, Tables] starts at the node of SALES and goes on with the third entry, hence next = 2.
    if (path.size() == 1)
      return nullptr;
    node = GetDBRootNode(tree, RegisteredDatabase(path.at(1).Text));
    next = 2;
  }
  for (int i = next; i < path.size() && node; ++i) {
    TTreeListNode *child =
        TExplorerTabs::FindChildForPath(node, path.at(i).Text, path.at(i).Image, server);
    // A child not loaded yet is loaded if allowed. Otherwise it can still be the result as the
    // last entry, with placeholderHit set; earlier in the path the search ends, as its children
    // are not known.
    if (child && !IsNodeFilled(child)) {
      placeholderHit = true;
      if (loadPlaceholders)
        LoadNodeChildren(child);
      else if (i < path.size() - 1)
        return nullptr;
    }
    node = child;
  }
  return node;
}

TTreeListNode *TfmBaseDBExplorer::TabRootNode(TTabItem *tab) {
  // The path of the window list leads into its own tree and would mean nothing in the main tree.
  if (!tab || tab->Path().isEmpty() || tab->Group() == FnbgWindowsList)
    return nullptr;
  bool placeholderHit = false;
  // Does not load, so a tab whose branch is not loaded in the main tree gives null and takes no
  // part in mirroring.
  return FindNodeByPath(FMainTree, tab->Path(), false, placeholderHit);
}

TTabItem *TfmBaseDBExplorer::FindTabByGroup(const TNavBarGroup *group) const {
  // The main tree's group belongs to no tab. Null for another group is what makes
  // NavBarActiveGroupChanged offer to delete it.
  if (!group || group == FnbgAllDB)
    return nullptr;
  for (int i = 0; i < FTabs->Count(); ++i)
    if (FTabs->Items(i)->Group() == group)
      return FTabs->Items(i);
  return nullptr;
}

TTreeListNode *TfmBaseDBExplorer::TabNodeToMainTreeNode(TTreeListNode *node) {
  if (!node)
    return nullptr;
  TTreeList *tree = node->TreeList();
  // Nodes of the main and the projects tree stand for themselves. The result may thus lie outside
  // the main tree, which GetNodeCopies checks before it looks through the tabs.
  if (tree == FMainTree || (FProjectsTree && tree == FProjectsTree))
    return node;
  TTabItem *tab = TabOfTree(tree);
  if (!tab)
    return nullptr;
  TTreeListNode *root = TabRootNode(tab);
  return root ? TExplorerTabs::FindNodeAtSamePosition(root, node, false, Server()) : nullptr;
}

// Null has two meanings, told apart by isRoot: with isRoot set, the node is the root of the tab's
// branch and the whole tree stands for it; without it, the tab holds no copy.
TTreeListNode *TfmBaseDBExplorer::FindTabNode(TTreeListNode *mainNode, TTabItem *tab,
                                              bool &isRoot) {
  isRoot = false;
  TTreeListNode *root = TabRootNode(tab);
  if (!root || !mainNode)
    return nullptr;
  if (root == mainNode) {
    isRoot = true;
    return nullptr;
  }
  return TExplorerTabs::FindTabCopyBelow(root, mainNode, tab->TreeList(), Server());
}

// To be asked while the node still exists. Prefers the next sibling, then the previous one, then
// the parent; null for a top-level node without siblings.
TTreeListNode *TfmBaseDBExplorer::GetNodeAfterDeletion(TTreeListNode *node) {
  if (!node)
    return nullptr;
  if (TTreeListNode *next = node->GetNextSibling())
    return next;
  if (TTreeListNode *previous = node->GetPrevSibling())
    return previous;
  return node->Parent();
}

// --- mirroring -------------------------------------------------------------------------

TfmBaseDBExplorer::TNodeCopies TfmBaseDBExplorer::GetNodeCopies(TTabItem *tab, TTreeListNode *node,
                                                                bool withSubTabs,
                                                                bool withRootTabs) {
  // Nodes holds the main node, then the given node if it is another one, then the copies in
  // further tabs. The given node is therefore part of the result, and callers skip it themselves.
  TNodeCopies copies;
  // Without a node the question is about the root of the given tab's branch. The tab asked from is
  // left out of the loop below, its own node being listed already.
  TTabItem *ownTab = node ? TabOfTree(node->TreeList()) : tab;
  if (ownTab && ownTab->Group() == FnbgWindowsList)
    return copies;
  TTreeListNode *main = node ? TabNodeToMainTreeNode(node) : TabRootNode(tab);
  // Nodes of the assistant tree are not mirrored; just the node itself is returned.
  if (node && node->TreeList() == FtlAssistant)
    main = nullptr;
  if (main)
    copies.Nodes << main;
  if (node && node != main)
    copies.Nodes << node;
  // Tabs copy from the main tree, so a node of the projects tree has no further copies.
  if (!main || main->TreeList() != FMainTree)
    return copies;
  for (int i = 0; i < FTabs->Count(); ++i) {
    TTabItem *other = FTabs->Items(i);
    if (other == ownTab || other->Group() == FnbgWindowsList || other->Group() == FnbgProjects ||
        !other->TreeList())
      continue;
    TTreeListNode *root = TabRootNode(other);
    if (!root)
      continue;
    // A tab relates to the node in three ways. For a database node, a tab made from it shows
    // exactly its branch, a tab of its tables lies below it, and a tab of its host holds a copy.
    // The first two go to WholeTabs, if asked for, the last to Nodes.
    if (root == main) {
      if (withRootTabs)
        copies.WholeTabs << other;
    } else if (root->HasAsParent(main)) {
      if (withSubTabs)
        copies.WholeTabs << other;
    } else if (TTreeListNode *copy =
                   TExplorerTabs::FindTabCopyBelow(root, main, other->TreeList(), Server())) {
      copies.Nodes << copy;
    }
  }
  return copies;
}

QList<TTreeListNode *> TfmBaseDBExplorer::GetNodeCopies(TTreeListNode *node) {
  return GetNodeCopies(nullptr, node, false, false).Nodes;
}

// Called with the node already in place in its own tree; the copies go below the counterparts of
// its parent.
void TfmBaseDBExplorer::NodeAdded(TTreeListNode *node) {
  if (!node)
    return;
  TTreeList *ownTree = node->TreeList();
  if (ownTree == FtlAssistant)
    return;
  TNodeCopies copies;
  if (TTreeListNode *parent = node->Parent()) {
    // Tabs made from the parent have no node for it and get the new one at their top level, hence
    // withRootTabs. The parent itself already has the node.
    copies = GetNodeCopies(nullptr, parent, false, true);
    copies.Nodes.removeAll(parent);
  } else if (TTabItem *tab = TabOfTree(ownTree)) {
    // At the top level of a tab tree the missing parent is the root of the tab's branch, so the
    // copies of that root are asked for.
    copies = GetNodeCopies(tab, nullptr, false, true);
  }
  const int position = node->Index();
  auto addAt = [&](TTreeListNode *container) {
    TTreeList *tree = container->TreeList();
    tree->BeginUpdate();
    // The copy takes the same place as the original. Where a container has fewer children, say 3
    // for position 4, it goes to the end.
    TTreeListNode *copy =
        position < container->Count() ? container->InsertChild(position) : container->AddChild();
    TExplorerTabs::CopyNode(tree, copy, node);
    tree->EndUpdate();
  };
  for (TTreeListNode *copy : copies.Nodes)
    if (copy != node && !copy->HasAsParent(node))
      addAt(copy);
  for (TTabItem *tab : copies.WholeTabs)
    if (tab->TreeList() != ownTree) {
      // A tab that shows only its load node stays so until it is loaded.
      if (tab->TreeList()->Count() == 1 && NodeObject(tab->TreeList()->Items(0)) &&
          NodeObject(tab->TreeList()->Items(0))->ObjType() == eoPlaceholder)
        continue;
      addAt(tab->TreeList()->Root());
    }
}

void TfmBaseDBExplorer::NodeDeleted(TTreeListNode *node, bool freeNode) {
  if (!node)
    return;
  if (node->TreeList() == FtlAssistant) {
    if (freeNode)
      node->Delete();
    return;
  }
  // Collected while the node is still there, since copies are found through its place in the main
  // tree. Tabs made from the node or from something below it are included, as they lose their
  // branch.
  const TNodeCopies copies = GetNodeCopies(nullptr, node, true, true);
  for (TTreeListNode *copy : copies.Nodes) {
    if (copy == node)
      continue;
    TTreeList *tree = copy->TreeList();
    // The focus moves to the parent before the copy goes, so that it does not rest on a node being
    // deleted. A top-level copy has no parent to take it.
    TTreeListNode *focused = tree->FocusedNode();
    if (focused && (focused == copy || focused->HasAsParent(copy)) && copy->Parent())
      tree->SetFocusedNode(copy->Parent());
    copy->Delete();
  }
  for (TTabItem *tab : copies.WholeTabs)
    CloseTab(tab);
  // The node goes last. With freeNode false it stays and its removal is left to the caller.
  if (freeNode)
    node->Delete();
}

// Copies the changed branch anew into the tabs that hold it and refreshes the tabs made from it or
// from below it.
void TfmBaseDBExplorer::MainTreeNodeChanged(TTreeListNode *mainNode) {
  if (!mainNode)
    return;
  const TNodeCopies copies = GetNodeCopies(nullptr, mainNode, true, true);
  for (TTreeListNode *copy : copies.Nodes) {
    if (copy == mainNode)
      continue;
    auto *tree = qobject_cast<TExplorerTree *>(copy->TreeList());
    if (!tree)
      continue;
    TTreeListNode *focused = tree->FocusedNode();
    const bool focusInside = focused && (focused == copy || focused->HasAsParent(copy));
    QList<TPathEntry> focusPath;
    // The focus is noted as a path because CopyNode rebuilds the branch, and the pointer to the
    // focused node may not survive that.
    if (focusInside)
      BuildNodePath(focused, focusPath, false);
    tree->BeginUpdate();
    TExplorerTabs::CopyNode(tree, copy, mainNode);
    tree->EndUpdate();
    // The focus is restored when it was inside the branch or missing altogether; elsewhere in the
    // tree it stays untouched. If the path no longer leads anywhere, the copy itself takes it.
    if (!focused || focusInside) {
      bool hit = false;
      TTreeListNode *again = focusInside ? FindNodeByPath(tree, focusPath, false, hit) : nullptr;
      tree->SetFocusedNode(again ? again : copy);
    }
  }
  // Last, because RefreshTab may ask the user and close a tab.
  for (TTabItem *tab : copies.WholeTabs)
    RefreshTab(tab);
}

// --- the active group ------------------------------------------------------------------

void TfmBaseDBExplorer::NavBarActiveGroupChanged() {
  // Comes first, as CurrentTree() is still the tree being left.
  CancelEditing(CurrentTree());
  TNavBarGroup *group = FNavBar->ActiveGroup();
  if (group == FnbgAllDB || !group) {
    SetCurrentTree(FMainTree);
  } else if (TTabItem *tab = FindTabByGroup(group)) {
    // The window list and the projects are not mirrored, so they are filled again at each
    // activation. Other tabs are shown as they stand.
    if (group == FnbgWindowsList)
      FillWindowList(tab);
    else if (group == FnbgProjects)
      FillProjects(tab);
    SetCurrentTree(tab->TreeList());
  } else {
    // A group no tab belongs to. It is hidden rather than removed, and whatever the answer, the
    // focus step below is skipped.
    if (MessageDlgEx(GetMessageStringFmt(QStringLiteral("sTabRootNodeNotFound"),
                                         QStringLiteral("Root node of the tab '%s' is not found. "
                                                        "Delete the tab?"),
                                         {group->Caption()}),
                     mtConfirmation, MsgDlgButton(mbYes) | MsgDlgButton(mbNo), 0) == mrYes) {
      FNavBar->SetActiveGroup(FnbgAllDB);
      group->SetVisible(false);
      SetCurrentTree(FMainTree);
    }
    return;
  }
  TExplorerTree *tree = CurrentTree();
  // Gives actions that work on the focused node something to start from.
  if (tree && tree->Count() > 0 && !tree->FocusedNode())
    tree->SetFocusedNode(tree->Items(0));
}

// --- storing ---------------------------------------------------------------------------

QString TfmBaseDBExplorer::TabsKey() const {
  return FormsKey() + QStringLiteral("\\DBExplorer\\Tabs");
}

void TfmBaseDBExplorer::StoreTabs() {
  // A failure to save is shown and goes no further: the change to the tabs stays in effect.
  try {
    SaveTabs(TabsKey());
  } catch (const std::exception &error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

void TfmBaseDBExplorer::SaveTabs(const QString &key) {
  QList<TStoredTab> stored;
  for (int i = 0; i < FTabs->Count(); ++i) {
    TTabItem *tab = FTabs->Items(i);
    // Both are filled from the running program on activation and have no stored path.
    if (tab->Group() == FnbgWindowsList || tab->Group() == FnbgProjects)
      continue;
    stored.append({tab->Path(), tab->Name(), tab->Group() && !tab->Group()->Visible()});
  }
  TExplorerTabs::SaveTabs(key, stored, FNavPaneMaxVisibleGroups);
}

void TfmBaseDBExplorer::LoadTabs(const QString &key) {
  // Stays at -1 when no count is stored, and then the current number of visible groups is kept.
  int maxVisible = -1;
  const QList<TStoredTab> stored = TExplorerTabs::LoadTabs(key, maxVisible);
  if (maxVisible >= 0)
    FNavPaneMaxVisibleGroups = maxVisible;
  for (const TStoredTab &entry : stored) {
    // Tabs get their path, group and name here, but no branch is copied yet and their trees stay
    // empty.
    TTabItem *tab = FTabs->Add();
    tab->Path() = entry.Path;
    CreateTabGroup(tab, entry.Path.last().Image);
    tab->SetName(entry.Name);
    if (entry.Hidden)
      tab->Group()->SetVisible(false);
  }
}

// --- the window list -------------------------------------------------------------------

void TfmBaseDBExplorer::FillWindowList(TTabItem *tab) {
  TExplorerTree *tree = tab ? tab->TreeList() : nullptr;
  if (!tree)
    return;
  tree->BeginUpdate();
  tree->Clear();
  // The list's own pictures: the database image, the background image, then
  // one per window.
  auto *images = tree->findChild<TImageList *>(QStringLiteral("WindowListImages"));
  // The image list is a child of the tree: it is found by name at the next filling and freed
  // together with the tree.
  if (!images) {
    images = new TImageList(SharedMenuImages()->ImageSize(), tree);
    images->setObjectName(QStringLiteral("WindowListImages"));
  }
  // Emptied so that the indexes start again: 0 for database groups, 1 for the background node,
  // windows from 2 on. The nodes below count on this order.
  images->Clear();
  images->Add(SharedMenuImages()->Icon(0));
  images->Add(SharedMenuImages()->Icon(215));
  tree->SetImages(images);
  TTreeListNode *root = tree->Add();
  root->SetText(Msg("sBackgroundProcesses", "Background Processes"));
  SetNodeImage(root, 1);
  SetNodeObject(root, NewExplorerObject());
  const QList<QWidget *> windows =
      ExplorerWindowLinks().Windows ? ExplorerWindowLinks().Windows() : QList<QWidget *>();
  // Windows without the IWindowBarForm interface have no caption or icon to offer and are left
  // out.
  for (QWidget *window : windows)
    if (dynamic_cast<IWindowBarForm *>(window))
      AddWindowListNode(tab, window, root);
  root->SetExpanded(true);
  tree->EndUpdate();
  if (tree->Count() > 0) {
    tree->SetFocusedNode(tree->Items(0));
    tree->SelectNode(tree->Items(0), true);
    // This path names a node of the tab's own tree, unlike the paths of other tabs.
    BuildNodePath(tree->Items(0), tab->Path(), true);
  }
  if (tab->Group())
    tab->Group()->SetVisible(true);
}

namespace {

// The place among the siblings (from first on) that keeps them sorted by
// caption, compared by character code.
int SortedPosition(TTreeListNode *container, int first, int end, const QString &caption) {
  // Expects the range to be sorted already. Equal captions keep their order of arrival: "C" put
  // into A, C, C, D from 0 gets position 3.
  int position = first;
  while (position < end && container->Items(position)->Text().compare(caption) <= 0)
    ++position;
  return position;
}

bool StandsForWindow(TTreeListNode *node) {
  // Window nodes carry the window as linked object; the background node and the database groups
  // carry none.
  TExplorerObject *eo = NodeObject(node);
  return eo && eo->LinkedObject();
}

} // namespace

TTreeListNode *TfmBaseDBExplorer::AddWindowListNode(TTabItem *tab, QWidget *window,
                                                    TTreeListNode *root) {
  auto *bar = dynamic_cast<IWindowBarForm *>(window);
  TExplorerTree *tree = tab ? tab->TreeList() : nullptr;
  if (!bar || !tree)
    return nullptr;
  TWindowsManager *manager = WindowsManager();
  const QString caption =
      manager ? manager->MakeButtonFullCaption(window, false) : bar->GetWindowBarButtonCaption();
  // The top level has a fixed order on which the searches below depend: the background node, the
  // database groups by alias, then windows of no database by caption.
  TTreeListNode *container = tree->Root();
  int first = 0;
  if (TManagerDatabase *db = bar->GetManagerDatabase()) {
    // Group nodes of databases stand among the other nodes of no window,
    // after the background processes, in order of their names.
    TTreeListNode *group = nullptr;
    int groupsEnd = 0;
    while (groupsEnd < tree->Count() && !StandsForWindow(tree->Items(groupsEnd)))
      ++groupsEnd;
    // The background node is passed over, so that a database whose alias equals its caption still
    // gets a group of its own.
    for (int i = 0; i < groupsEnd && !group; ++i)
      if (tree->Items(i) != root && tree->Items(i)->Text() == db->Alias())
        group = tree->Items(i);
    if (!group) {
      // Starts at 1 to stay behind the background node. With Background, DEV, TEST and one window,
      // groupsEnd is 3 and a group "PROD" goes to position 2.
      group = tree->Root()->InsertChild(SortedPosition(tree->Root(), 1, groupsEnd, db->Alias()));
      group->SetText(db->Alias());
      SetNodeImage(group, 0);
      SetNodeObject(group, NewExplorerObject());
    }
    container = group;
  } else if (bar->IsToolForm()) {
    // A tool window of no database runs in the background, as in the main
    // window's Windows menu.
    container = root;
  } else {
    // Windows of no database follow the group nodes.
    while (first < tree->Count() && !StandsForWindow(tree->Items(first)))
      ++first;
  }
  // At the top level the range starts behind the groups; in a group or under the background node
  // it covers the whole container.
  TTreeListNode *node =
      container->InsertChild(SortedPosition(container, first, container->Count(), caption));
  node->SetText(caption);
  auto eo = NewExplorerObject();
  eo->SetLinkedObject(window);
  SetNodeObject(node, std::move(eo));
  auto *images = qobject_cast<TImageList *>(tree->Images());
  // Each window adds its own picture, and the index returned by Add is its node image.
  SetNodeImage(node, images ? images->Add(SharedMenuImages()->Icon(bar->GetIconIndex())) : -1);
  return node;
}

void TfmBaseDBExplorer::ActivateWindowOfNode() {
  // Relies on the window list being the first tab.
  TTabItem *window = FTabs->Count() ? FTabs->Items(0) : nullptr;
  TExplorerTree *tree = window ? window->TreeList() : nullptr;
  TExplorerObject *eo = tree ? NodeObject(tree->FocusedNode()) : nullptr;
  auto *target = eo ? static_cast<QWidget *>(eo->LinkedObject()) : nullptr;
  if (!target)
    return;
  // The node may outlive its window: only a listed window is activated.
  const QList<QWidget *> windows =
      ExplorerWindowLinks().Windows ? ExplorerWindowLinks().Windows() : QList<QWidget *>();
  // Compares pointers without following them, which holds even for a window already destroyed.
  if (!windows.contains(target))
    return;
  if (TWindowsManager *manager = WindowsManager()) {
    if (manager->ActiveWindow() != target)
      manager->SetActiveWindow(target);
  } else {
    target->activateWindow();
  }
}

// --- recent objects and the quick jump -------------------------------------------------

int TfmBaseDBExplorer::bsiRecentPopup() {
  auto *sub = qobject_cast<TBarSubItem *>(FbmDBExplorer->ItemByName(QStringLiteral("bsiRecent")));
  if (!sub)
    return 0;
  // The old buttons go first, as their names (bbRecent0, bbRecent1, ...) are used again.
  ClearRecentButtons();
  int category = FbmDBExplorer->IndexOfCategory(sub->Caption());
  if (category < 0)
    category = FbmDBExplorer->AddCategory(sub->Caption());
  TBaseAppSettings *settings = GetAppSettings();
  const int shown = settings ? settings->DBExplorer()->RecentCount() : 10;
  int made = 0;
  // The index moves on in the body, not in the loop head: after a removal the next entry has
  // slipped into the same place. FRecentList and FRecentImages run in parallel and must be changed
  // together.
  for (int i = 0; i < FRecentList.size() && made < shown;) {
    QString name, alias;
    SplitRecentEntry(FRecentList.at(i), name, alias);
    // Below zero drops the entry for good, zero keeps it without showing it, above zero makes a
    // button. Entries not shown do not count against the limit.
    const int available = RecentEntryAvailability(alias, FRecentImages.at(i));
    if (available < 0) {
      FRecentList.removeAt(i);
      FRecentImages.removeAt(i);
      continue;
    }
    if (available == 0) {
      ++i;
      continue;
    }
    TBarButton *button = FbmDBExplorer->CreateButton(
        QStringLiteral("bbRecent%1").arg(i), TTabItem::GroupCaption(FRecentList.at(i)), category);
    // The caption doubles an ampersand; the entry itself names the object.
    button->setProperty("RecentEntry", FRecentList.at(i));
    button->SetImageIndex(FRecentImages.at(i));
    button->OnClick = [this](TBarItem *item) { RecentItemClick(item); };
    sub->ItemLinks()->Add(button, false);
    ++made;
    ++i;
  }
  sub->RebuildMenu();
  return made;
}

int TfmBaseDBExplorer::RecentEntryAvailability(const QString &context, int) {
  // An entry of a disconnected or unregistered database gives -1, so it leaves the list the next
  // time the menu opens.
  TManagerDatabase *db = RegisteredDatabase(context);
  return db && db->Active() ? 1 : -1;
}

void TfmBaseDBExplorer::RecentItemClick(TBarItem *item) {
  if (!item)
    return;
  QString name, alias;
  const QVariant entry = item->property("RecentEntry");
  // The caption serves when the property is missing; it may hold doubled ampersands, which the
  // entry does not.
  SplitRecentEntry(entry.isValid() ? entry.toString() : item->Caption(), name, alias);
  OpenObjectByDisplayName(alias, name, item->ImageIndex());
}

void TfmBaseDBExplorer::SplitRecentEntry(const QString &entry, QString &name, QString &alias) {
  TExplorerTabs::SplitNameAndBracketPart(entry, name, alias);
  if (!entry.endsWith(QLatin1Char(']')) || RegisteredDatabase(alias))
    return;
  // An alias with brackets of its own ("Prod [EU]") starts at an earlier
  // " [": the one that leaves the name of a registered database.
  for (qsizetype open = entry.lastIndexOf(QStringLiteral(" ["), -1); open > 0;
       open = entry.lastIndexOf(QStringLiteral(" ["), open - 1)) {
    // For "ORDERS [Prod [EU]]" the last " [" gives "EU]", which is not registered; the one before
    // gives "Prod [EU]" and leaves the name "ORDERS". If nothing fits, the first split stands.
    const QString candidate = entry.mid(open + 2, entry.size() - open - 3);
    if (RegisteredDatabase(candidate)) {
      name = entry.left(open);
      alias = candidate;
      return;
    }
  }
}

void TfmBaseDBExplorer::OpenObjectByDisplayName(const QString &alias, const QString &displayName,
                                                int image) {
  TManagerDatabase *db = RegisteredDatabase(alias);
  if (!db)
    return;
  auto eo = NewExplorerObject();
  // Editors enter their kind's picture, the tree its node image; explorer
  // objects carry the kind's image as their type.
  const int kind = GetObjectKindFromImageIndex(image);
  eo->CreateByDisplayName(db, kind >= 0 ? kind : image, displayName);
  // With the database disconnected, a failed opening says nothing about the object, so the entry
  // is kept.
  if (OpenObject(eo.get(), true) || !db->Active())
    return;
  // The object is gone (dropped elsewhere, broken or not ours to see): its
  // entry goes, and the user is told as after a double click on its node,
  // which goes too.
  const QString entry = RecentEntryText(displayName, alias);
  // Runs backwards so that a removal does not shift entries still to be looked at. The image must
  // match too, as objects of different kinds can share a name.
  for (int i = FRecentList.size() - 1; i >= 0; --i)
    if (FRecentList.at(i) == entry && FRecentImages.at(i) == image) {
      FRecentList.removeAt(i);
      FRecentImages.removeAt(i);
    }
  if (TTreeListNode *node = GetObjectNode(db, eo->ObjType(), eo->NameSpace(), eo->DisplayName()))
    RemoveUnavailableObject(node, eo.get(), eo->ObjType());
  else
    ShowInformation(ObjectUnavailableText(eo.get(), eo->ObjType()));
}

void TfmBaseDBExplorer::bsiDBsPopup() {
  auto *sub = qobject_cast<TBarSubItem *>(FbmDBExplorer->ItemByName(QStringLiteral("bsiDBs")));
  if (!sub)
    return;
  // Backwards, since deleting an item shifts those behind it.
  for (int i = FbmDBExplorer->ItemCount() - 1; i >= 0; --i)
    if (FbmDBExplorer->Items(i)->Name().startsWith(QLatin1String("bbDB")))
      FbmDBExplorer->DeleteItem(FbmDBExplorer->Items(i));
  int category = FbmDBExplorer->IndexOfCategory(QStringLiteral("Databases"));
  if (category < 0)
    category = FbmDBExplorer->AddCategory(QStringLiteral("Databases"));
  // With the projects group active the menu is left empty.
  if (FNavBar->ActiveGroup() != FnbgProjects) {
    const QList<TManagerDatabase *> databases = RegisteredDatabases();
    for (int i = 0; i < databases.size(); ++i) {
      TManagerDatabase *db = databases.at(i);
      TBarButton *button =
          FbmDBExplorer->CreateButton(QStringLiteral("bbDB%1").arg(i),
                                      TTabItem::GroupCaption(db->Alias() + QStringLiteral(" - [") +
                                                             db->Name() + QLatin1Char(']')),
                                      category);
      // The position in RegisteredDatabases(), which QuickJumpClick looks up again; building the
      // buttons at each opening keeps the two in step.
      button->setProperty("Tag", i);
      button->SetImageIndex(db->Active() ? 4 : 99);
      button->OnClick = [this](TBarItem *item) { QuickJumpClick(item); };
      sub->ItemLinks()->Add(button, false);
    }
  }
  sub->RebuildMenu();
}

void TfmBaseDBExplorer::QuickJumpClick(TBarItem *item) {
  const QList<TManagerDatabase *> databases = RegisteredDatabases();
  const int index = item ? item->property("Tag").toInt() : -1;
  // The list may have become shorter since the menu was built.
  if (index < 0 || index >= databases.size())
    return;
  TManagerDatabase *db = databases.at(index);
  // A hidden database has no node to focus, so disconnected databases are shown again first.
  if (!db->Active() && FDisconnectedInvisible)
    SetDisconnectedInvisible(false);
  FocusAndSelectNode(GetDBRootNode(CurrentTree(), db));
}

void TfmBaseDBExplorer::CreateTabActions() {
  auto add = [this](const char *name, const char *caption, void (TfmBaseDBExplorer::*handler)()) {
    QAction *action = FActionList->AddAction(QLatin1String(name), QLatin1String(caption));
    connect(action, &QAction::triggered, this, handler);
  };
  add("aNewTab", "New Tab from Here...", &TfmBaseDBExplorer::aNewTabExecute);
  add("aDeleteTab", "Delete Current Tab", &TfmBaseDBExplorer::aDeleteTabExecute);
  add("aRenameTab", "Rename Current Tab...", &TfmBaseDBExplorer::aRenameTabExecute);

  TBarSubItem *recent =
      FbmDBExplorer->CreateSubItem(QStringLiteral("bsiRecent"), Msg("sRecent", "Recent"));
  // The buttons are made at the moment of opening, so they follow the current connections. The
  // close is queued because aboutToShow comes before the menu is on screen, when there is nothing
  // to close yet.
  connect(recent->Menu(), &QMenu::aboutToShow, this, [this, recent] {
    // Nothing to offer: the menu closes again.
    if (bsiRecentPopup() == 0)
      QMetaObject::invokeMethod(recent->Menu(), &QMenu::close, Qt::QueuedConnection);
  });
  TBarSubItem *jump = FbmDBExplorer->CreateSubItem(
      QStringLiteral("bsiDBs"), Msg("sQuickJumpToDatabase", "Quick Jump to Database"));
  connect(jump->Menu(), &QMenu::aboutToShow, this, [this] { bsiDBsPopup(); });
  FToolBar->ItemLinks()->Add(recent, true);
  FToolBar->ItemLinks()->Add(jump, false);
  FNavBar->OnActiveGroupChanged = [this] { NavBarActiveGroupChanged(); };
}
