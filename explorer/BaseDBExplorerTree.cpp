// The top levels of the main tree built from the registered databases, flat
// or under their hosts; sibling order; lazily loaded nodes; the view options.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "frames/CommonFunx.h"
#include "platform/ui/NavBar.h"
#include "explorer/ExplorerDatabase.h"

#include <QApplication>
#include <QSet>
#include <QTimer>
#include <QToolTip>

namespace {

// Null while there are no application settings, and the callers then treat each view option as
// switched off.
TBaseDBExplorerOptions *Options() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->DBExplorer() : nullptr;
}

bool SameCaption(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsDatabaseOrHostImage(int image) {
  const int type = ImageIndexToObjectType(image);
  return type == 0 || type == 6 || image == 185;
}

} // namespace

// The node of a database when it is still bound to it by its alias.
static TTreeListNode *BoundDatabaseNode(TfmBaseDBExplorer *explorer, TManagerDatabase *db) {
  TTreeListNode *node = nullptr;
  try {
    node = explorer->GetDBRootNode(explorer->MainTree(), db);
  } catch (const Exception &) {
    return nullptr; // a row with foreign nodes: built anew
  }
  TExplorerObject *eo = NodeObject(node);
  // The lookup may give the row of some other object, so the alias is compared exactly, case
  // included; a mismatch counts as no row at all.
  return eo && eo->Name() == db->Alias() ? node : nullptr;
}

static bool IsRegisteredAlias(const QString &alias) {
  for (TManagerDatabase *db : TfmBaseDBExplorer::RegisteredDatabases())
    if (db->Alias() == alias)
      return true;
  return false;
}

// Rebuilds the main tree while reusing rows that are still bound by alias. Flat rows are arranged
// here, host rows in FillHostNodes; sorting follows, then the tab trees, and focus is set last.
void TfmBaseDBExplorer::FillObjectsTree() {
  TManagerDatabase *focus = nullptr;
  FMainTree->BeginUpdate();
  try {
    // Rows are placed by index below, so the sorted state is taken off each tree first;
    // ApplySortByAliases sets it again once the rows are in place.
    for (int i = 0; i < GetTreeListCount(); ++i)
      if (TExplorerTree *tree = GetTreeLists(i))
        tree->SetSortedByCaption(false);
    BeforeFillObjectsTree(FMainTree);

    const QList<TManagerDatabase *> dbs = RegisteredDatabases();
    TBaseServer *server = Server();
    TMetaRepository *repository = server ? server->Repository() : nullptr;
    // The database to focus is chosen before any row moves or goes: the focused row's alias first,
    // then the last selected database, then the first registered one.
    if (TExplorerObject *eo = NodeObject(FMainTree->FocusedNode()); eo && repository)
      focus = repository->Databases()->FindByAlias(eo->Name(), true);
    if (!focus && repository && !GetLastSelectedDB().isEmpty())
      focus = repository->Databases()->FindByAlias(GetLastSelectedDB(), true);
    if (!focus && !dbs.isEmpty())
      focus = dbs.first();

    TBaseDBExplorerOptions *options = Options();
    if (options && options->ShowHosts()) {
      FillHostNodes();
    } else {
      QSet<TTreeListNode *> kept;
      for (TManagerDatabase *db : dbs) {
        TTreeListNode *node = BoundDatabaseNode(this, db);
        if (node) {
          kept.insert(node);
          // The row was matched by alias only, so its object is pointed at the database now
          // registered under that alias.
          NodeObject(node)->SetDatabase(db);
          if (TTreeListNode *host = node->Parent()) {
            host->SetExpanded(true);
            node->MoveTo(nullptr, tlamAddChild);
            // Checked after the move: a host that has just lost its last database is removed.
            if (host->Count() == 0)
              host->Delete();
          } else if (node->Index() != FMainTree->Count() - 1) {
            // Sending each row to the end in turn leaves the rows in registration order. With rows
            // A, B, C and registrations B, A, C the steps give A C B, then C B A, then B A C.
            node->MoveTo(nullptr, tlamAddChild);
          }
        } else if ((!FDisconnectedInvisible || db->Active()) && IsDatabaseShown(db)) {
          node = FMainTree->Add();
          InitDatabaseNode(node, db);
          kept.insert(node);
        }
      }
      // Nodes of no registration go, and so does a stale copy of one that
      // could not be bound (a node of a foreign kind stood in its row).
      for (int i = FMainTree->Count() - 1; i >= 0; --i) {
        TTreeListNode *node = FMainTree->Items(i);
        TExplorerObject *eo = NodeObject(node);
        if (!eo || !IsRegisteredAlias(eo->Name()) || !kept.contains(node))
          node->Delete();
      }
    }
    ApplySortByAliases();
    for (int i = 0; i < FTabs->Count(); ++i)
      if (FTabs->Items(i)->Group() != FnbgWindowsList)
        InitTabTree(FTabs->Items(i));
  } catch (...) {
    // The update lock must be released on the error path too, or the tree would stay locked after
    // the rethrow.
    FMainTree->EndUpdate();
    throw;
  }
  FMainTree->EndUpdate();
  // The row is looked up afresh, because the one focused at the start may have been deleted or
  // rebuilt, and sorting clears the focus.
  if (focus)
    if (TTreeListNode *node = BoundDatabaseNode(this, focus))
      FocusAndSelectNode(node);
}

// Works on a copy of the registration list and keeps the order of databases within a host. Hosts
// A, B, A, C, B become A, A, B, C, B at i = 2 and A, A, B, B, C at i = 4.
QList<TManagerDatabase *> TfmBaseDBExplorer::DatabasesGroupedByHost() {
  QList<TManagerDatabase *> dbs = RegisteredDatabases();
  // The databases of one host come together, in the order hosts first occur.
  for (int i = 1; i < dbs.size(); ++i) {
    const QString caption = GetDatabaseHostDisplayName(dbs.at(i));
    if (SameCaption(caption, GetDatabaseHostDisplayName(dbs.at(i - 1))))
      continue;
    // Everything before i is already grouped, so the first match going backwards is the last
    // member of the host's group; i - 1 has just been compared.
    for (int j = i - 2; j >= 0; --j)
      if (SameCaption(caption, GetDatabaseHostDisplayName(dbs.at(j)))) {
        dbs.move(i, j + 1);
        break;
      }
  }
  return dbs;
}

// Relies on the databases of a host being adjacent: both the order of the hosts and the position
// count below depend on it.
void TfmBaseDBExplorer::FillHostNodes() {
  const QList<TManagerDatabase *> dbs = DatabasesGroupedByHost();
  QString lastHost;
  int position = 0;
  for (TManagerDatabase *db : dbs) {
    if (!IsDatabaseShown(db))
      continue;
    TTreeListNode *node = BoundDatabaseNode(this, db);
    TTreeListNode *host = FindHostNode(FMainTree, db);
    if (FDisconnectedInvisible && !db->Active()) {
      // Deleting a host takes its only database row with it. The host found above may be the one
      // deleted here, so the pass must go on to the next database without using it.
      if (node) {
        TTreeListNode *parent = node->Parent();
        if (parent && parent->Count() == 1)
          parent->Delete();
        else
          node->Delete();
      }
      continue;
    }
    if (host) {
      // The first database of a host brings the host to the end of the top level; the next ones
      // find it there already. The hosts so end up in the order of the grouped list.
      if (host->Index() != FMainTree->Count() - 1 || host->Parent())
        host->MoveTo(nullptr, tlamAddChild);
    } else {
      host = FMainTree->Add();
      InitHostNode(host, db);
    }
    const QString caption = GetDatabaseHostDisplayName(db);
    // Index of the row within its host, restarting when the caption changes: hosts H1, h1, H2 give
    // 0, 1, 0. Skipped databases do not advance it.
    position = SameCaption(caption, lastHost) ? position + 1 : 0;
    lastHost = caption;
    if (node) {
      if (node->Parent() != host)
        node->MoveTo(host, tlamAddChild);
      // A row just moved in stands last under the host, so it may still have to go forward to its
      // position.
      if (node->Index() > position)
        node->MoveTo(host->Items(position), tlamInsert);
      NodeObject(node)->SetDatabase(db);
    } else {
      node = position < host->Count() ? host->InsertChild(position) : host->AddChild();
      InitDatabaseNode(node, db);
    }
    host->SetExpanded(false);
  }
  // A row without an object is stale, and so is a database row whose alias is no longer
  // registered. Rows of other kinds are left alone.
  auto stale = [](TTreeListNode *node) {
    TExplorerObject *eo = NodeObject(node);
    if (!eo)
      return true;
    const bool database = eo->ObjType() == eoDatabase || (eo->ObjType() >= 0 && eo->ObjType() < 2);
    return database && !IsRegisteredAlias(eo->Name());
  };
  for (int i = FMainTree->Count() - 1; i >= 0; --i) {
    TTreeListNode *top = FMainTree->Items(i);
    if (!IsHostImageIndex(top->ImageIndex())) {
      if (stale(top))
        top->Delete();
      continue;
    }
    for (int j = top->Count() - 1; j >= 0; --j) {
      TTreeListNode *child = top->Items(j);
      if (!stale(child))
        continue;
      // The last child goes together with its host, and the loop must stop there because top no
      // longer exists.
      if (top->Count() == 1) {
        top->Delete();
        break;
      }
      child->Delete();
    }
  }
}

void TfmBaseDBExplorer::ApplySortByAliases() {
  TBaseDBExplorerOptions *options = Options();
  const bool sort = options && options->SortByAliases();
  for (int i = 0; i < GetTreeListCount(); ++i) {
    TExplorerTree *tree = GetTreeLists(i);
    // Tree 0 is the main tree and tree i belongs to tab i - 1, hence the offset. Trees of the
    // windows list are never sorted by alias.
    if (!tree || (i > 0 && FTabs->Items(i - 1)->Group() == FnbgWindowsList))
      continue;
    if (sort) {
      // The first row stands for the whole tree: only a tree that starts with a database or a host
      // is sorted, and an empty one is passed over.
      if (tree->Count() && IsDatabaseOrHostImage(tree->Items(0)->ImageIndex())) {
        tree->SetFocusedNode(nullptr);
        tree->SortChildren(nullptr, 0, Qt::AscendingOrder, true);
        tree->SetSortedByCaption(true);
      }
    } else if (tree->SortedByCaption()) {
      tree->SetFocusedNode(nullptr);
      tree->SetSortedByCaption(false);
    }
  }
}

// Negative puts node1 first, positive puts node2 first. Rows that are not folders go by caption
// where CanSortNodes permits, otherwise by their present index, which keeps their order. Only the
// image of node1 selects that branch.
int TfmBaseDBExplorer::MainTreeCompare(TTreeListNode *node1, TTreeListNode *node2) {
  TBaseServer *server = Server();
  int image1 = node1->ImageIndex();
  int image2 = node2->ImageIndex();
  const int schemas = GetSchemaFolderImage();
  if (!server->IsObjFolder(image1) && !server->IsSubObjFolder(image1) && image1 != schemas) {
    if (CanSortNodes(node1, node2))
      return node1->Text().localeAwareCompare(node2->Text());
    return node1->Index() - node2->Index();
  }
  if (image1 == image2)
    return 0;
  // The schema folder comes before all other folders, whichever side it is on.
  if (image1 == schemas)
    return -1;
  if (image2 == schemas)
    return 1;
  QList<int> order;
  TExplorerObject *eo = NodeObject(node1);
  if (server->IsObjFolder(image1) && server->IsObjFolder(image2) && eo && eo->Database()) {
    server->FillDBObjectTypes(eo->Database(), order, false, false);
    // The server's list is searched by item icon, so the folder icons are converted first.
    image1 = FolderIconToItemIcon(image1);
    image2 = FolderIconToItemIcon(image2);
  } else {
    order = {43, 116, 45, 122, 76, 44, 74, 72, 82};
  }
  // Position in the list decides: with the fixed list, 45 against 43 gives 2 - 0 = 2, so 43 comes
  // first. An image not listed has index -1 and goes before the listed ones; two such images tie.
  return int(order.indexOf(image1)) - int(order.indexOf(image2));
}

// Only a node that is marked as having children but holds no rows yet counts as unfilled.
bool TfmBaseDBExplorer::IsNodeFilled(TTreeListNode *node) const {
  return !node || node->Count() > 0 || !node->HasChildren();
}

bool TfmBaseDBExplorer::IsDatabaseLoadedLazily(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  return eo && eo->Database() && !DBStaticRefreshOnConnect(eo->Database());
}

// The result tells MainTreeExpanding whether the node may open. True also covers the cases with
// nothing to load; false leaves the node unfilled, so a later expansion tries again.
bool TfmBaseDBExplorer::LoadNodeChildren(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (!eo || IsNodeFilled(node))
    return true;
  TManagerDatabase *db = eo->Database();
  if (!db || !IsDatabaseLoadedLazily(node))
    return true;
  // Loading is done on the main tree's counterpart, even when the node expanded belongs to a tab.
  TTreeListNode *main = TabNodeToMainTreeNode(node);
  TExplorerObject *mainEO = NodeObject(main);
  if (mainEO && mainEO->ObjType() == eoFolder) {
    // A folder of a database that is not connected cannot be loaded: it keeps its mark.
    if (!db->Active())
      return false;
    RefreshObjectTypeNode(ExplorerObjectType(main->ImageIndex()), db, true, true, false, true,
                          true);
    // Read again after the refresh, since the connection may have been lost during it.
    return db->Active();
  }
  TBaseServer *server = Server();
  if (!mainEO || !server->HasSubObjects(main->ImageIndex(), false))
    return true;
  if (!db->Active())
    return false;
  TWaitCursor wait(true);
  server->RefreshNodeSubObjects(ExplorerNode(main), nullptr);
  MainTreeNodeChanged(main);
  return true;
}

void TfmBaseDBExplorer::MainTreeExpanding(TTreeListNode *node, bool &allow) {
  try {
    // A failed load is shown to the user and the node stays closed; the exception does not travel
    // on into the tree control.
    allow = LoadNodeChildren(node);
  } catch (const std::exception &) {
    allow = false;
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

// Looks at direct children only, and gives 0 for a null node.
int TfmBaseDBExplorer::CountConnectedDatabases(TTreeListNode *node) {
  int count = 0;
  if (!node)
    return 0;
  for (int i = 0; i < node->Count(); ++i) {
    TTreeListNode *child = node->Items(i);
    TExplorerObject *eo = NodeObject(child);
    if (child->ImageIndex() == 0 && eo && eo->Database() && eo->Database()->Active())
      ++count;
  }
  return count;
}

// Brings the rows under one host into registration order in place. Rows before position are final;
// with rows A, B, C and registrations C, A, C moves to 0, A stays at 1, and B is left at 2 to be
// removed.
void TfmBaseDBExplorer::SyncHostDatabaseNodes(TTreeListNode *hostNode, const QString &hostCaption) {
  if (!hostNode)
    return;
  TTreeList *tree = hostNode->TreeList();
  tree->BeginUpdate();
  int position = 0;
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (!SameCaption(GetDatabaseHostDisplayName(db), hostCaption))
      continue;
    if (FDisconnectedInvisible && !db->Active())
      continue;
    TTreeListNode *bound = nullptr;
    // Matches by database pointer, not by alias, so a row bound to another object is not reused.
    // Rows already settled are not searched again.
    for (int i = position; i < hostNode->Count() && !bound; ++i) {
      TExplorerObject *eo = NodeObject(hostNode->Items(i));
      if (eo && eo->Database() == db)
        bound = hostNode->Items(i);
    }
    if (bound && bound->Index() > position)
      bound->MoveTo(hostNode->Items(position), tlamInsert);
    if (!bound) {
      TTreeListNode *node =
          position < hostNode->Count() ? hostNode->InsertChild(position) : hostNode->AddChild();
      InitDatabaseNode(node, db);
    } else if (!db->Active() && bound->Count()) {
      // A disconnected database keeps its row but loses the objects loaded under it, and its image
      // is updated to match.
      bound->DeleteChildren();
      UpdateDatabaseNodeImage(bound, db);
    }
    ++position;
  }
  // What remains past the last position belongs to no database that should be listed. The host row
  // itself stays, even when emptied.
  while (hostNode->Count() > position)
    hostNode->Items(position)->Delete();
  tree->EndUpdate();
}

void TfmBaseDBExplorer::SyncHostNodeAndSort(TTreeListNode *node, const QString &hostCaption) {
  SyncHostDatabaseNodes(node, hostCaption);
  TBaseDBExplorerOptions *options = Options();
  // Must follow the synchronisation, which has just put the rows in registration order.
  if (node && options && options->SortByAliases())
    node->TreeList()->SortChildren(nullptr, 0, Qt::AscendingOrder, true);
}

void TfmBaseDBExplorer::ApplyShowTableSubObjects() {
  TBaseDBExplorerOptions *options = Options();
  const bool shown = options && options->ShowTableSubobjs();
  TBaseServer *server = Server();
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (!db->Active() || !IsConnected(db))
      continue;
    bool force = false;
    if (shown) {
      TRefreshableMetaCollection *tables = server->GetItemsByQDOType(1, db);
      // A forced refresh is requested only when sub-objects are to be shown and the table
      // collection has not been refreshed yet.
      force = tables && !tables->Refreshed();
    }
    RefreshObjectTypeNode(1, db, false, true, force, true, true);
    if (TTreeListNode *folder = GetObjectRootNode(FMainTree, db, 1, QString()))
      MainTreeNodeChanged(folder);
  }
}

void TfmBaseDBExplorer::ExpandNodeCopies(TTreeListNode *node) {
  for (TTreeListNode *copy : GetNodeCopies(node)) {
    copy->SetExpanded(true);
    // Opens the ancestors upwards until one is visible already.
    for (TTreeListNode *p = copy->Parent(); p && !p->IsVisible(); p = p->Parent())
      p->SetExpanded(true);
    // The loop skips a visible parent, which may still be collapsed, so the direct parent is
    // expanded in any case.
    if (TTreeListNode *p = copy->Parent())
      p->SetExpanded(true);
  }
}

void TfmBaseDBExplorer::SetHintTimer(int interval, bool enabled,
                                     const std::function<void()> &handler) {
  if (!FMainTreeHintTimer)
    return;
  FMainTreeHintTimer->stop();
  // Drops the previous handler; without this each call would add another one to the same timeout.
  FMainTreeHintTimer->disconnect();
  FMainTreeHintTimer->setInterval(interval);
  if (handler)
    connect(FMainTreeHintTimer, &QTimer::timeout, this, handler);
  if (enabled)
    FMainTreeHintTimer->start();
}

void TfmBaseDBExplorer::HideNodeHint() {
  // With no hint recorded the timer is left as it is, so a hint still waiting to appear is not
  // cancelled here.
  if (FMainTreeHint.isEmpty() && !FHintedNode)
    return;
  QToolTip::hideText();
  FMainTreeHint.clear();
  FHintedNode = nullptr;
  if (FMainTreeHintTimer)
    FMainTreeHintTimer->stop();
}

void TfmBaseDBExplorer::FillProjects(TTabItem *tab) {
  TBaseDBExplorerOptions *options = Options();
  if (tab && tab->TreeList() && options && options->SortByAliases())
    tab->TreeList()->SortChildren(nullptr, 0, Qt::AscendingOrder, false);
}

// An empty alias clears everything. Otherwise entries go by their ending: alias DB1 removes
// "ORDERS [DB1]" but not "ORDERS [DB10]".
void TfmBaseDBExplorer::ClearRecent(const QString &alias) {
  if (alias.isEmpty()) {
    FRecentList.clear();
    FRecentImages.clear();
    return;
  }
  const QString suffix = QStringLiteral(" [") + alias + QLatin1Char(']');
  for (int i = FRecentList.size() - 1; i >= 0; --i)
    if (FRecentList.at(i).endsWith(suffix)) {
      // The two lists run in parallel, so the same index must leave both.
      FRecentList.removeAt(i);
      FRecentImages.removeAt(i);
    }
}
