// The explorer's host branches: the "Databases" and "Server Objects" folders
// under every host node, the kind folders below "Server Objects", loading
// them when asked, and the operations that keep them in step with editors.

#include "explorer/ServObjDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/GlobalDm.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ServObjServer.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/NavBar.h"
#include "shell/ConnectionWait.h"
#include "shell/BaseChildF.h"
#include "shell/HostForm.h"
#include "shell/ShellHooks.h"
#include "shell/WaitingFm.h"
#include "shell/WinManager.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

// Captions are matched as whole strings without regard to case, so "SRV1" and "srv1" lead to one
// host node; compare() returns 0 on equality.
bool SameCaption(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Missing settings, or settings without an explorer section, count as the option being off, so
// callers then treat the tree as one without host nodes.
bool ShowHostsOption() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->DBExplorer() && settings->DBExplorer()->ShowHosts();
}

// Host folders are told apart from other nodes by image index, never by text. A tree whose top
// nodes carry one of these images belongs to a tab rooted at a host.
bool IsHostFolderImage(int image) {
  return image == ImgServerObjectsFolder || image == ImgDatabasesFolder;
}

// The filter handed to PickDatabaseNode. A node without an explorer object is simply not a
// database node.
bool IsDatabaseNode(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  return eo && eo->ObjType() == eoDatabase;
}

// Restores a flag on every way out.
class TFlagScope {
public:
  // The previous value is kept instead of assuming false, so scopes can nest: when FRefreshingTree
  // is already true, an inner scope ends by putting true back, and only the outermost one clears
  // it.
  TFlagScope(bool &flag, bool value) : FFlag(flag), FSaved(flag) { flag = value; }
  ~TFlagScope() { FFlag = FSaved; }

private:
  // Held by reference, so the flag must outlive the scope object.
  bool &FFlag;
  bool FSaved;
};

// The open windows bound to a host.
QList<QWidget *> HostWindows() {
  // Starts from the top-level windows and then adds host forms embedded in other widgets, as MDI
  // children are, which topLevelWidgets() leaves out. The contains() test keeps a window from
  // being listed twice.
  QList<QWidget *> forms = QApplication::topLevelWidgets();
  for (QWidget *widget : QApplication::allWidgets())
    if (dynamic_cast<IHostForm *>(widget) && !forms.contains(widget))
      forms << widget;
  // Whatever is not an IHostForm is dropped here. Callers rely on this when they use the result of
  // dynamic_cast<IHostForm *> on a listed window without testing it for null.
  QList<QWidget *> result;
  for (QWidget *widget : forms)
    if (dynamic_cast<IHostForm *>(widget))
      result << widget;
  return result;
}

} // namespace

// Hides the explorer's progress panel on every way out, when asked.
class TfmServObjDBExplorer::TPanelHider {
public:
  // With hide false the object does nothing, so a method can declare it unconditionally and let
  // its parameter decide. Declared ahead of the early returns, it covers them as well as
  // exceptions.
  TPanelHider(TfmServObjDBExplorer *explorer, bool hide) : FExplorer(explorer), FHide(hide) {}
  ~TPanelHider() {
    if (FHide)
      FExplorer->HidePanel();
  }
  // A copy would hide the panel a second time, perhaps while a later operation is showing it.
  TPanelHider(const TPanelHider &) = delete;
  TPanelHider &operator=(const TPanelHider &) = delete;

private:
  TfmServObjDBExplorer *FExplorer;
  bool FHide;
};

TfmServObjDBExplorer::TfmServObjDBExplorer(QWidget *owner) : TfmBaseDBExplorer(owner) {
  CreateHostActions();
}

TfmServObjDBExplorer::~TfmServObjDBExplorer() = default;

// Gives null when there is no explorer or when it is of another class, so callers have to test the
// result.
TfmServObjDBExplorer *TfmServObjDBExplorer::GetServObjExplorer() {
  return qobject_cast<TfmServObjDBExplorer *>(DBExplorer());
}

// Both callbacks capture nothing and look up the explorer or the active window on each call, so
// they hold no pointer to an explorer that may be gone by then.
void TfmServObjDBExplorer::InstallCurrentHostLinks() {
  TServObjServer::TCurrentHostLinks &links = TServObjServer::CurrentHostLinks();
  // Only hosts already listed count: looking never adds a host to the list.
  links.ExplorerHost = []() -> THost * {
    TfmServObjDBExplorer *explorer = GetServObjExplorer();
    TExplorerTree *tree = explorer ? explorer->CurrentTree() : nullptr;
    TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
    if (!eo)
      return nullptr;
    // A node bound to a database finds its host through that database; other nodes fall back on
    // the name, port and connection type stored in their own object.
    if (TManagerDatabase *db = eo->Database())
      return HostList().FindByDatabase(db);
    return HostList().FindByName(eo->HostName(), eo->HostPort(), eo->HostConnectionType());
  };
  links.ActiveWindowHost = []() -> THost * {
    TWindowsManager *manager = WindowsManager();
    // In MDI style the editors live inside the main window, so activeWindow() would name the main
    // window; the windows manager is asked for the active child instead.
    QWidget *active = ShellSettings()->MDIStyle() ? (manager ? manager->ActiveWindow() : nullptr)
                                                  : QApplication::activeWindow();
    if (auto *hostForm = dynamic_cast<IHostForm *>(active))
      return hostForm->GetHost();
    // A window that is no host form can still belong to a database, whose host is then used. Other
    // windows give null.
    auto *child = qobject_cast<TfmBaseChild *>(active);
    return child ? HostList().FindByDatabase(child->ManagerDatabase()) : nullptr;
  };
}

// --- lookups --------------------------------------------------------------------------------

TTreeListNode *TfmServObjDBExplorer::HostNode(const QString &hostCaption) {
  // Looks through the top level only. The image test keeps a database node with the same text from
  // being taken for the host, and a null tree ends the loop at once.
  TExplorerTree *tree = MainTree();
  for (int i = 0; tree && i < tree->Count(); ++i) {
    TTreeListNode *node = tree->Items(i);
    if (IsHostImageIndex(node->ImageIndex()) && SameCaption(node->Text(), hostCaption))
      return node;
  }
  return nullptr;
}

// Finds the node through its text, so the caption a host node is given has to agree with
// GetHostDisplayName, apart from case.
TTreeListNode *TfmServObjDBExplorer::HostNode(THost *host) {
  return host ? HostNode(GetHostDisplayName(host)) : nullptr;
}

// Searches direct children only. A null host node gives null, which lets callers write
// HostFolder(HostNode(host), image) and test just the final result.
TTreeListNode *TfmServObjDBExplorer::HostFolder(TTreeListNode *hostNode, int image) {
  for (int i = 0; hostNode && i < hostNode->Count(); ++i)
    if (hostNode->Items(i)->ImageIndex() == image)
      return hostNode->Items(i);
  return nullptr;
}

// Goes from object type to item image, then to folder image, then to the tree's own picture,
// keeping the folder image when the last step gives a negative index. AddServerObjectFolder sets
// this image and KindFolder searches for it, so both must get it from here.
int TfmServObjDBExplorer::KindFolderImage(int objectType) {
  const int folder = ItemIconToFolderIcon(GetObjectTypeImageIndex(objectType));
  const int tree = GetObjectKindTreeImageIndex(folder);
  return tree >= 0 ? tree : folder;
}

// The folder is found by image, not caption, so the lookup depends on each kind having a folder
// image of its own. It gives null for a null host, a host not in the tree or a kind without a
// folder yet.
TTreeListNode *TfmServObjDBExplorer::KindFolder(THost *host, int objectType) {
  TTreeListNode *serverObjects = HostFolder(HostNode(host), ImgServerObjectsFolder);
  const int image = KindFolderImage(objectType);
  for (int i = 0; serverObjects && i < serverObjects->Count(); ++i)
    if (serverObjects->Items(i)->ImageIndex() == image)
      return serverObjects->Items(i);
  return nullptr;
}

// Prefers the name in the explorer object, since the node's text comes from GetObjectNodeText and
// may differ from the bare name. The comparison is case-sensitive, unlike that of host captions.
TTreeListNode *TfmServObjDBExplorer::ServerObjectNode(THost *host, int objectType,
                                                      const QString &name) {
  TTreeListNode *folder = KindFolder(host, objectType);
  for (int i = 0; folder && i < folder->Count(); ++i) {
    TExplorerObject *eo = NodeObject(folder->Items(i));
    if (eo ? eo->Name() == name : folder->Items(i)->Text() == name)
      return folder->Items(i);
  }
  return nullptr;
}

bool TfmServObjDBExplorer::IsInServerObjectsBranch(TTreeListNode *node) {
  if (!node)
    return false;
  // The walk starts at the node itself, so the "Server Objects" folder counts as part of its own
  // branch.
  for (TTreeListNode *n = node; n; n = n->Parent())
    if (n->ImageIndex() == ImgServerObjectsFolder)
      return true;
  // In a tab rooted at or below "Server Objects" that folder is not in the tab's tree, so the walk
  // finds nothing. The tab's path tells instead: entry 0 must be a host and entry 1 the "Server
  // Objects" folder.
  const TTabItem *tab = TabOfTree(node->TreeList());
  return tab && tab->Path().size() >= 2 && IsHostImageIndex(tab->Path().at(0).Image) &&
         tab->Path().at(1).Image == ImgServerObjectsFolder;
}

TServObjHost *TfmServObjDBExplorer::ResolveHost(const QString &hostName, const QString &port,
                                                TDBConnectionType connectionType, bool tell) {
  // Uses GetByName with the registered databases, where the current-host links use FindByName. A
  // null result means no host could be had; the message explaining it appears only when tell is
  // set, so automatic callers can stay silent.
  TBaseServer *server = Server();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  TServObjHost *host = HostList().GetByName(
      hostName, port, repository ? repository->Databases() : nullptr, connectionType);
  if (!host && tell)
    ShowInformation(GetMessageString(
        QStringLiteral("sNoHostRegInfo"),
        QStringLiteral("There are no databases in registration info of which it is allowed to use "
                       "the info to get server objects.\r\nPlease reset the 'Don't use this "
                       "database registration info to get server objects' option for any "
                       "database on Options tab of Database Registration Info form.")));
  return host;
}

TServObjHost *TfmServObjDBExplorer::NodeHost(TTreeListNode *node, bool tell) {
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return nullptr;
  // For a database node the connection data is read from the registration itself rather than from
  // the host fields of the explorer object.
  if (TManagerDatabase *db = eo->Database())
    return ResolveHost(db->Host(), db->Port(), db->DBConnectionType(), tell);
  return ResolveHost(eo->HostName(), eo->HostPort(), eo->HostConnectionType(), tell);
}

// --- host and database nodes ------------------------------------------------------------------

void TfmServObjDBExplorer::AddHostFolders(TTreeListNode *hostNode) {
  // Can be called repeatedly on one host: a folder already present is skipped. The host's object
  // supplies the name, port and connection type for the new folders, so a node without an object
  // gets none.
  TExplorerObject *hostEO = NodeObject(hostNode);
  if (!hostEO)
    return;
  for (int image : {ImgDatabasesFolder, ImgServerObjectsFolder}) {
    if (HostFolder(hostNode, image))
      continue;
    // "Databases" is put first and "Server Objects" last, so their order holds even when only one
    // of them was missing.
    TTreeListNode *folder =
        image == ImgDatabasesFolder ? hostNode->AddChildFirst() : hostNode->AddChild();
    folder->SetText(Server()->GetObjectNames(image));
    SetNodeImage(folder, image);
    auto eo = NewExplorerObject();
    eo->CreateForHostFolder(hostEO->HostName(), hostEO->HostPort(), hostEO->HostConnectionType());
    // For host folders the object type holds the folder's image index.
    eo->SetObjType(image);
    SetNodeObject(folder, std::move(eo));
    // The folder is still empty, so the expand mark has to be set by hand for the user to be able
    // to open and load it. "Databases" needs no mark, as it is filled with nodes directly.
    if (image == ImgServerObjectsFolder)
      folder->SetHasChildren(true);
  }
}

// The base must run first: AddHostFolders reads the node's explorer object and adds nothing
// without one.
void TfmServObjDBExplorer::InitHostNode(TTreeListNode *node, TManagerDatabase *db) {
  TfmBaseDBExplorer::InitHostNode(node, db);
  AddHostFolders(node);
}

// The node of a database when it is still bound to it by its alias.
static TTreeListNode *BoundDatabaseNode(TfmServObjDBExplorer *explorer, TManagerDatabase *db) {
  // GetDBRootNode may return a node that was picked by something other than the alias, so the
  // alias is checked again here. An exception from the lookup counts as not found, which makes
  // FillHostNodes create a new node.
  TTreeListNode *node = nullptr;
  try {
    node = explorer->GetDBRootNode(explorer->MainTree(), db);
  } catch (const Exception &) {
    return nullptr;
  }
  TExplorerObject *eo = NodeObject(node);
  return eo && eo->Name() == db->Alias() ? node : nullptr;
}

// Rebuilds the host tree in place, keeping existing nodes and what is loaded under them. The
// databases arrive grouped by host, and each host is moved to the end as it is handled, so the
// hosts finish in the order of the list. A second pass then deletes what no longer belongs.
void TfmServObjDBExplorer::FillHostNodes() {
  const QList<TManagerDatabase *> dbs = DatabasesGroupedByHost();
  TExplorerTree *tree = MainTree();
  QString lastHost;
  int position = 0;
  for (TManagerDatabase *db : dbs) {
    if (!IsDatabaseShown(db))
      continue;
    TTreeListNode *node = BoundDatabaseNode(this, db);
    TTreeListNode *host = FindHostNode(tree, db);
    // RemovableDatabaseNode gives the host node when this is its last database, so no empty host
    // is left behind. The host pointer may be dead after the Delete, which is why the loop goes
    // straight on to the next database.
    if (DisconnectedInvisible() && !db->Active()) {
      if (node)
        RemovableDatabaseNode(node)->Delete();
      continue;
    }
    if (host) {
      // Moving under a null parent puts the host at the end of the top level; a host already last
      // stays put, as happens for its second and later databases.
      if (host->Index() != tree->Count() - 1)
        host->MoveTo(nullptr, tlamAddChild);
      AddHostFolders(host);
    } else {
      host = tree->Add();
      InitHostNode(host, db);
    }
    TTreeListNode *folder = HostFolder(host, ImgDatabasesFolder);
    const QString caption = GetDatabaseHostDisplayName(db);
    // The place of the database within its host. With A1 and A2 on host A followed by B1 on host B
    // the positions are 0, 1 and 0. It depends on the grouped order: a host met again after
    // another one would start from 0.
    position = SameCaption(caption, lastHost) ? position + 1 : 0;
    lastHost = caption;
    if (node) {
      // A node under another parent comes from the flat tree or from another host and is moved in
      // whole. Past the end of the folder there is no node to insert before, so it is appended.
      if (node->Parent() != folder) {
        if (position < folder->Count())
          node->MoveTo(folder->Items(position), tlamInsert);
        else
          node->MoveTo(folder, tlamAddChild);
      } else if (node->Index() > position) {
        // Databases handled earlier already hold the places 0 to position - 1, so a node in the
        // right folder needs moving only when it stands too far down.
        node->MoveTo(folder->Items(position), tlamInsert);
      }
      // The node was found by alias and may still hold an earlier object for it, so it is bound to
      // the one from the current list.
      NodeObject(node)->SetDatabase(db);
    } else {
      node = position < folder->Count() ? folder->InsertChild(position) : folder->AddChild();
      InitDatabaseNode(node, db);
    }
    // The databases stay unfolded inside a folded host, so opening the host shows them with one
    // click. Each rebuild folds the hosts again.
    folder->SetExpanded(true);
    host->SetExpanded(false);
  }
  auto registered = [](const QString &alias) { return RegisteredDatabase(alias) != nullptr; };
  // Runs from the end so that deleting a node does not shift the ones still to be visited. The
  // inner loop does the same for the database nodes.
  for (int i = tree->Count() - 1; i >= 0; --i) {
    TTreeListNode *top = tree->Items(i);
    if (!IsHostImageIndex(top->ImageIndex())) {
      // A node of the flat tree no host claimed.
      top->Delete();
      continue;
    }
    TTreeListNode *folder = HostFolder(top, ImgDatabasesFolder);
    if (!folder) {
      top->Delete();
      continue;
    }
    for (int j = folder->Count() - 1; j >= 0; --j) {
      TExplorerObject *eo = NodeObject(folder->Items(j));
      if (!eo || !registered(eo->Name()))
        folder->Items(j)->Delete();
    }
    // A host without databases goes with its folders.
    if (folder->Count() == 0)
      top->Delete();
  }
}

// Copes with three layouts: a flat tree, left to the base; a tab rooted at a host, whose top nodes
// are the host's folders; and the main tree, where the path is host, "Databases", database. A null
// or empty tree or a null database gives null.
TTreeListNode *TfmServObjDBExplorer::GetDBRootNode(TExplorerTree *tree, TManagerDatabase *db) {
  if (!tree || !db || tree->Count() == 0)
    return nullptr;
  TTreeListNode *first = tree->Items(0);
  // Collects the direct children of one node and lets PickDatabaseNode choose among them. It
  // accepts a null parent, so a failed HostFolder lookup can be passed in as it is.
  auto inRow = [db](TTreeListNode *parent) -> TTreeListNode * {
    QList<TTreeListNode *> row;
    for (int i = 0; parent && i < parent->Count(); ++i)
      row.append(parent->Items(i));
    return PickDatabaseNode(row, db, IsDatabaseNode);
  };
  // Looks at the whole top level and not just the first node, because flat database nodes and host
  // nodes stand side by side while FillHostNodes is at work.
  bool hosts = false;
  for (int i = 0; i < tree->Count() && !hosts; ++i)
    hosts = IsHostImageIndex(tree->Items(i)->ImageIndex()) ||
            IsHostFolderImage(tree->Items(i)->ImageIndex());
  if (!hosts)
    return TfmBaseDBExplorer::GetDBRootNode(tree, db);
  // A tab rooted at a host shows the host's folders at its top.
  if (IsHostFolderImage(first->ImageIndex()))
    for (int i = 0; i < tree->Count(); ++i)
      if (TTreeListNode *found = inRow(tree->Items(i)))
        return found;
  if (TTreeListNode *found = inRow(HostFolder(FindHostNode(tree, db), ImgDatabasesFolder)))
    return found;
  // Database nodes still at the top while the tree is rebuilt under hosts.
  return inRow(tree->Root());
}

// Null with hosts switched off means that the database has no folder above it. Otherwise the host
// node and its folders are created on demand, so a newly registered database on a new host gets
// its branch here.
TTreeListNode *TfmServObjDBExplorer::GetDatabaseParentNode(TManagerDatabase *db) {
  if (!ShowHostsOption())
    return nullptr;
  TTreeListNode *host = FindHostNode(MainTree(), db);
  if (!host) {
    host = MainTree()->Add();
    InitHostNode(host, db);
  }
  AddHostFolders(host);
  return HostFolder(host, ImgDatabasesFolder);
}

// The direct children of a host are its two folders, so the count is taken on "Databases", where
// the database nodes are.
int TfmServObjDBExplorer::CountConnectedDatabases(TTreeListNode *node) {
  if (node && IsHostImageIndex(node->ImageIndex()))
    if (TTreeListNode *folder = HostFolder(node, ImgDatabasesFolder))
      return TfmBaseDBExplorer::CountConnectedDatabases(folder);
  return TfmBaseDBExplorer::CountConnectedDatabases(node);
}

// Deleting the only database of a host should take the host and both folders along, so the host
// node is returned in its place. With two or more databases in the folder the base decides.
TTreeListNode *TfmServObjDBExplorer::RemovableDatabaseNode(TTreeListNode *node) {
  TTreeListNode *folder = node ? node->Parent() : nullptr;
  if (folder && folder->ImageIndex() == ImgDatabasesFolder && folder->Count() == 1 &&
      folder->Parent())
    return folder->Parent();
  return TfmBaseDBExplorer::RemovableDatabaseNode(node);
}

// --- node kinds -------------------------------------------------------------------------------

TExplorerNodeKind TfmServObjDBExplorer::GetNodeKind(TTreeListNode *node) {
  // While the navigation bar shows the windows list, nodes are classified by the base, whatever
  // their images are.
  if (!node || (NavBar() && NavBar()->ActiveGroup() == nbgWindowsList()))
    return TfmBaseDBExplorer::GetNodeKind(node);
  const int image = node->ImageIndex();
  // Has to come before the branch test: "Server Objects" is part of its own branch and would
  // otherwise go through the tests meant for its contents.
  if (IsHostFolderImage(image))
    return enkServerCategory;
  if (!IsInServerObjectsBranch(node))
    return TfmBaseDBExplorer::GetNodeKind(node);
  TExplorerObject *eo = NodeObject(node);
  // Message nodes have no image and are recognised by their object type; without this test they
  // would end up as enkItem below.
  if (image == -1 && eo &&
      (eo->ObjType() == eoPlaceholder || eo->ObjType() == eoCantShowHostObjects))
    return enkFolder;
  TBaseServer *server = Server();
  if (server->IsObjFolder(image))
    return enkCategory;
  if (server->IsSubObjFolder(image))
    return enkSubItemCategory;
  return enkItem;
}

// Gives the level as it would be without hosts, so that code written for the flat tree still fits.
// Taking a top node's Level() as 0, a database under host and "Databases" has level 2 and yields
// 0, just as in the flat tree. The host and its folders yield -1.
int TfmServObjDBExplorer::GetNodeLevelKind(TTreeListNode *node) {
  if (!node)
    return -1;
  if (IsHostImageIndex(node->ImageIndex()) && !node->Parent())
    return -1;
  TTreeList *tree = node->TreeList();
  if (tree == MainTree()) {
    TTreeListNode *first = MainTree()->Count() ? MainTree()->Items(0) : nullptr;
    return first && IsHostImageIndex(first->ImageIndex()) ? node->Level() - 2 : node->Level();
  }
  const TTabItem *tab = TabOfTree(tree);
  if (!tab)
    return TfmBaseDBExplorer::GetNodeLevelKind(node);
  if (tab->Path().isEmpty())
    return -1;
  // A tab's tree starts below its path, so the length of the path is added first. For a tab rooted
  // at a host's "Databases" folder, a database at the top gives 0 + 2 - 2 = 0, the same as in the
  // main tree.
  int level = node->Level() + int(tab->Path().size());
  if (IsHostImageIndex(tab->Path().first().Image))
    level -= 2;
  return level;
}

// Server objects belong to no database, so the suffix names the host in brackets. The text is
// replaced, not extended, and is empty for a node without an object.
void TfmServObjDBExplorer::GetNodeDatabaseSuffix(TTreeListNode *node, QString &text) {
  if (IsInServerObjectsBranch(node)) {
    TExplorerObject *eo = NodeObject(node);
    text = eo ? QStringLiteral(" [") + eo->FullHostName() + QLatin1Char(']') : QString();
    return;
  }
  TfmBaseDBExplorer::GetNodeDatabaseSuffix(node, text);
}

// --- loading ----------------------------------------------------------------------------------

void TfmServObjDBExplorer::ShowPanel(const QString &message) {
  // raise() lifts the panel above its sibling widgets. What is shown here stays up until HidePanel
  // is called, usually through TPanelHider.
  paProcess()->show();
  paProcess()->raise();
  frmWaiting()->Start(message);
}

void TfmServObjDBExplorer::HidePanel() {
  frmWaiting()->Stop();
  paProcess()->hide();
}

// Returns true only with an active connection. A host already active returns at once, without
// touching the panel or notifying windows. With hideProgress false the panel is left up for the
// caller, who then has to hide it.
bool TfmServObjDBExplorer::ConnectHost(THost *host, bool showProgress, bool hideProgress) {
  if (!host)
    return false;
  if (host->Active())
    return true;
  TWaitCursor wait;
  const QString caption =
      GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                          QStringLiteral("Connecting to %s..."), {GetHostDisplayName(host)});
  if (showProgress)
    ShowPanel(caption);
  TPanelHider hide(this, hideProgress);
  try {
    // A false result or an EAbort ends the attempt without an error message and without a second
    // try; only other exceptions lead to the retry below.
    if (!ConnectWithWaitingPanel(this, host, caption))
      return false;
  } catch (const EAbort &) {
    return false;
  } catch (const std::exception &) {
    // The "Connecting to ..." line goes before the error comes up.
    if (showProgress)
      HidePanel();
    ShowError(ExceptionMessage(std::current_exception()));
    // The retry is for hosts that connect without asking for a login. If the prompt was already
    // on, the user has just had the chance to type it, so the error is final.
    if (!host->Active() && !host->LoginPrompt()) {
      // One more try, asking for the login this time.
      host->SetLoginPrompt(true);
      // Puts the prompt back to off on return and on exception alike. False is the former value,
      // since the condition above let only hosts with the prompt off come here.
      struct TPromptOff {
        THost *H;
        ~TPromptOff() { H->SetLoginPrompt(false); }
      } off{host};
      try {
        if (!ConnectWithWaitingPanel(this, host, caption))
          return false;
      } catch (const EAbort &) {
        return false;
      } catch (const std::exception &) {
        ShowError(ExceptionMessage(std::current_exception()));
        return false;
      }
    }
  }
  if (host->Active())
    HostConnectionChanged(host);
  return host->Active();
}

// Returns true only when the branch was opened by this call; a branch that is already connected
// and filled gives false too. A null host has no node and so ends at the missing folder test.
bool TfmServObjDBExplorer::OpenServObjHost(THost *host, bool forceRefresh) {
  TTreeListNode *hostNode = HostNode(host);
  TTreeListNode *serverObjects = HostFolder(hostNode, ImgServerObjectsFolder);
  if (!serverObjects)
    return false;
  if (host->Active() && serverObjects->Count() > 0)
    return false;
  const QString caption = GetHostDisplayName(host);
  // A full open reads the objects of each kind at once; otherwise only the kind folders are made,
  // and their names are read when a folder is opened.
  const bool full = forceRefresh || IsRefreshOnConnection(caption);
  TWaitCursor wait;
  // ConnectHost is told not to hide the panel so that it stays up from connecting through
  // refreshing. This guard takes it down at the end, including after a failure.
  TPanelHider hide(this, true);
  if (!ConnectHost(host, full, false))
    return false;
  TBaseServer *server = Server();
  // With no server object kinds to show for this host the branch is closed again, and
  // ServerObjectsUnavailable gets the folder looked up afresh.
  if (server->GetServerObjectTypeCount(host) == 0) {
    CloseServerObjects(host);
    ServerObjectsUnavailable(HostFolder(HostNode(host), ImgServerObjectsFolder));
    return false;
  }
  if (full) {
    try {
      // A failure here is shown but does not undo the opening: the host is connected, and the
      // branch is still expanded with whatever was loaded.
      RefreshAllHostKinds(host, true);
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
  } else {
    // Folders that exist are reused, so opening again makes no duplicates. The expand mark stands
    // in for the names until LoadNodeChildren reads them.
    for (int image : server->GetServerObjectTypes(host)) {
      const int objectType = ImageIndexToObjectType(image);
      TTreeListNode *folder = KindFolder(host, objectType);
      if (!folder)
        folder = AddServerObjectFolder(host, objectType);
      if (folder)
        folder->SetHasChildren(true);
    }
  }
  // Looked up again instead of trusting the pointer taken before connecting and refreshing.
  serverObjects = HostFolder(HostNode(host), ImgServerObjectsFolder);
  if (!serverObjects)
    return true;
  for (TTreeListNode *copy : GetNodeCopies(serverObjects)) {
    copy->SetExpanded(true);
    copy->MakeVisible();
  }
  MainTree()->ClearSelectionOfNodes();
  FocusAndSelectNode(serverObjects);
  RefreshHostTabs(caption);
  // Windows are restored only after a full load. The flag is raised just for this call, so that
  // other code can tell restored windows from those the user opens.
  if (full && SaveDesktopOption()) {
    TFlagScope restoring(FRestoringDesktop, true);
    server->RestoreHostDesktop(host);
  }
  return true;
}

// Returns false only when disconnecting fails and the host is still active; the tree is then left
// as it was. A null host or a missing folder counts as closed. Windows go first, because one that
// stays open keeps the connection in use.
bool TfmServObjDBExplorer::CloseServerObjects(THost *host) {
  if (!host)
    return true;
  try {
    CloseHostWindows(host);
  } catch (const std::exception &) {
  }
  // Packs the stored form keys on roughly one close in ten: only when the clock's count of seconds
  // ends in 9, as 1209 does (1209 % 10 = 9).
  if ((QDateTime::currentMSecsSinceEpoch() / 1000) % 10 == 9)
    Server()->PackHostFormKeys(host);
  TTreeListNode *serverObjects = HostFolder(HostNode(host), ImgServerObjectsFolder);
  if (!serverObjects)
    return true;
  TExplorerTree *current = CurrentTree();
  // The focus is noted before any node is deleted. It may be in a tab, so it is translated to the
  // main tree, where the branch is about to be emptied.
  TTreeListNode *focused = current ? current->FocusedNode() : nullptr;
  TTreeListNode *focusedMain = focused ? TabNodeToMainTreeNode(focused) : nullptr;
  const bool focusThere =
      focusedMain && (focusedMain == serverObjects || focusedMain->HasAsParent(serverObjects));
  // CloseHostWindows returns true even if a window refused to close, so the remaining windows are
  // checked here. One left open keeps the connection alive while the branch is still folded.
  bool used = false;
  for (QWidget *window : HostWindows())
    if (dynamic_cast<IHostForm *>(window)->GetHost() == host)
      used = true;
  if (!used) {
    try {
      host->Disconnect();
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
      // An error with the host no longer active still counts as disconnected, and the cleanup goes
      // on.
      if (host->Active())
        return false;
    }
    HostConnectionChanged(host);
  }
  MainTree()->BeginUpdate();
  // The focus is moved up to the folder before its children go, so it never rests on a deleted
  // node.
  if (focusThere)
    MainTree()->SetFocusedNode(serverObjects);
  serverObjects->DeleteChildren();
  serverObjects->SetExpanded(false);
  // Set after the children are deleted: the empty folder needs the mark so that it can be
  // expanded, and the host connected, once more.
  serverObjects->SetHasChildren(true);
  MainTree()->EndUpdate();
  RefreshHostTabs(GetHostDisplayName(host));
  // Gives the focus back in the tree the user was working in: if that is a tab, the folder's copy
  // there is used instead of the main tree node.
  if (focusThere) {
    TTreeListNode *again = serverObjects;
    if (current && current != MainTree())
      for (TTreeListNode *copy : GetNodeCopies(serverObjects))
        if (copy->TreeList() == current)
          again = copy;
    FocusAndSelectNode(again);
  }
  // The host leaves the list only when no window uses it and no matching database is found. It is
  // not touched after this point, and the order matters, because the tabs above still needed its
  // caption.
  if (!used && !FindDatabaseByHostPort(host->Name(), host->Port(), host->DBConnectionType(), true))
    if (auto *listed = qobject_cast<TServObjHost *>(host))
      HostList().Remove(listed);
  ChangeTimerTimer();
  return true;
}

// Appends the folder and does not check for an existing one, so callers try KindFolder first. The
// object carries host data but no database, which is how LoadNodeChildren later knows to take the
// host route.
TTreeListNode *TfmServObjDBExplorer::AddServerObjectFolder(THost *host, int objectType) {
  TTreeListNode *serverObjects = HostFolder(HostNode(host), ImgServerObjectsFolder);
  if (!serverObjects)
    return nullptr;
  const int image = GetObjectTypeImageIndex(objectType);
  TTreeListNode *folder = serverObjects->AddChild();
  folder->SetText(Server()->GetObjectNames(image));
  SetNodeImage(folder, KindFolderImage(objectType));
  SetNodeObject(folder, TExplorerObject::MakeForHostFolder(host->Name(), host->Port(),
                                                           host->DBConnectionType()));
  return folder;
}

// The object type holds the kind's image index, which HasSubObjects is later asked about. The
// caller owns the result until it is moved into a node by SetNodeObject.
std::unique_ptr<TExplorerObject>
TfmServObjDBExplorer::CreateHostObjectDescription(const QString &name, int objectImage,
                                                  THost *host) {
  auto eo =
      TExplorerObject::MakeForHostObject(host->Name(), host->Port(), host->DBConnectionType());
  eo->SetName(name);
  eo->SetObjType(objectImage);
  return eo;
}

// Needs the node's explorer object to be set already, as it reads the type from it. Sub-objects
// are read now if the host refreshes on connection; otherwise the node just gets an expand mark.
void TfmServObjDBExplorer::PrepareSubObjects(TTreeListNode *node, THost *host) {
  TBaseServer *server = Server();
  TExplorerObject *eo = NodeObject(node);
  if (!eo || !server->HasSubObjects(eo->ObjType(), false))
    return;
  if (IsRefreshOnConnection(GetHostDisplayName(host)))
    server->RefreshNodeSubObjects(ExplorerNode(node), nullptr);
  else
    node->SetHasChildren(true);
}

// Only appends, so the folder has to be emptied beforehand, as RefreshKindFolder does. Nodes
// follow the order of the collection.
void TfmServObjDBExplorer::FillKindFolder(TTreeListNode *folder,
                                          TRefreshableMetaCollection *collection, THost *host,
                                          int objectType) {
  TBaseServer *server = Server();
  const TServObjCollectionAdapter *collAdapter = server->GetServerObjectCollectionAdapterClass();
  const TServObjAdapter *adapter = server->GetServerObjectAdapterClass();
  // Names already read are reused; without this test each fill would read them again.
  if (!collAdapter->GetRefreshedNames(collection))
    collAdapter->RefreshNames(collection);
  const QString caption = folder->Text().toLower();
  const int kindImage = GetObjectTypeImageIndex(objectType);
  for (int i = 0; i < collection->Count(); ++i) {
    auto *item = qobject_cast<TMetaObject *>(collection->Items(i));
    if (!item)
      continue;
    TTreeListNode *node = folder->AddChild();
    // The node shows the image for the item's present state, while its object keeps the image of
    // the kind, which stays the same when the state changes.
    SetNodeImage(node, adapter->GetImageIndex(item, true));
    auto eo = CreateHostObjectDescription(adapter->GetName(item), kindImage, host);
    // The text has to be made before the object is moved into the node, since eo is empty
    // afterwards.
    QString text;
    GetObjectNodeText(eo.get(), text);
    node->SetText(text);
    SetNodeObject(node, std::move(eo));
    PrepareSubObjects(node, host);
    // Progress is reported only in long lists, and not for each item: at 1000, 1100, 1200 and so
    // on.
    if (i >= 1000 && i % 100 == 0)
      ShowLoadingProgress(caption, i);
  }
}

// Rebuilds one kind folder, creating it if needed. loadNames allows names to be read for the first
// time, and fullReload refreshes the collection even if they are known. Opening a folder passes
// true and false; an explicit refresh passes true for both.
void TfmServObjDBExplorer::RefreshKindFolder(int objectType, THost *host, bool loadNames,
                                             bool fullReload, bool hideProgress) {
  TPanelHider hide(this, hideProgress);
  TBaseServer *server = Server();
  TTreeListNode *folder = KindFolder(host, objectType);
  if (!folder)
    folder = AddServerObjectFolder(host, objectType);
  TRefreshableMetaCollection *collection = server->GetHostItemsByQDOType(objectType, host, false);
  if (!folder || !collection)
    return;
  const TServObjCollectionAdapter *collAdapter = server->GetServerObjectCollectionAdapterClass();
  // A kind nobody has opened yet is left unread and only marked as expandable. This holds even
  // with fullReload set, unless the host refreshes on connection.
  if (!loadNames && !collAdapter->GetRefreshedNames(collection) &&
      !IsRefreshOnConnection(GetHostDisplayName(host))) {
    folder->SetHasChildren(true);
    return;
  }
  TWaitCursor wait;
  const bool wasExpanded = folder->Expanded();
  TExplorerTree *tree = MainTree();
  TTreeListNode *focused = tree->FocusedNode();
  QList<TPathEntry> focusedPath;
  // The path is kept because the node itself may be deleted below; it allows the same object to be
  // found again among the new nodes.
  if (focused)
    BuildNodePath(focused, focusedPath, false);
  tree->BeginUpdate();
  try {
    // Moves the focus to the folder first, so that it does not sit on a node being deleted.
    if (focused && focused->HasAsParent(folder))
      tree->SetFocusedNode(folder);
    folder->DeleteChildren();
    if (fullReload)
      collAdapter->Refresh(collection);
    FillKindFolder(folder, collection, host, objectType);
    // Open editors of this kind on this host keep object lists of their own, which are renewed
    // together with the folder.
    for (QWidget *window : HostWindows()) {
      auto *child = qobject_cast<TfmBaseChild *>(window);
      auto *objectForm = dynamic_cast<IHostObjectForm *>(window);
      if (child && objectForm && child->ObjectType() == objectType &&
          dynamic_cast<IHostForm *>(window)->GetHost() == host)
        objectForm->RefreshObjectsList();
    }
    if (wasExpanded)
      folder->SetExpanded(true);
    MainTreeNodeChanged(folder);
  } catch (...) {
    // BeginUpdate must be matched even on failure, or the tree would stop repainting; the
    // exception then goes on to the caller.
    tree->EndUpdate();
    throw;
  }
  tree->EndUpdate();
  // The old pointer is only compared, never followed, as its node may be gone. If the focus was
  // inside the folder it now rests on the folder, so the two differ and the path is searched. When
  // the object no longer exists, the focus stays on the folder.
  if (!focusedPath.isEmpty() && focused != tree->FocusedNode()) {
    bool placeholderHit = false;
    if (TTreeListNode *again = FindNodeByPath(tree, focusedPath, false, placeholderHit))
      tree->SetFocusedNode(again);
  }
}

void TfmServObjDBExplorer::RefreshAllHostKinds(THost *host, bool refresh) {
  TFlagScope refreshing(FRefreshingTree, true);
  TWaitCursor wait;
  const QString caption = GetHostDisplayName(host);
  // The panel is hidden here only if it was shown here; otherwise it is left to the caller.
  const bool panel = refresh || IsRefreshOnConnection(caption);
  TPanelHider hide(this, panel);
  if (panel)
    ShowPanel(GetMessageStringFmt(QStringLiteral("sRefreshingHost"),
                                  QStringLiteral("Refreshing Host %s"), {caption}));
  tlAssistant()->BeginUpdate();
  try {
    // Each kind is told not to hide the panel, so it stays up for the whole loop instead of
    // vanishing after the first kind. An exception ends the loop, leaving the remaining kinds as
    // they were.
    for (int image : Server()->GetServerObjectTypes(host))
      RefreshKindFolder(ImageIndexToObjectType(image), host, refresh, refresh, false);
  } catch (...) {
    tlAssistant()->EndUpdate();
    throw;
  }
  tlAssistant()->EndUpdate();
  RefreshHostTabs(caption);
}

// Refreshes a kind without forcing a first load: since loadNames is false, a folder whose names
// were never read may only get its expand mark, even when refreshColl is set.
void TfmServObjDBExplorer::RefreshHostObjectBranch(THost *host, int objectType, bool refreshColl) {
  if (!host)
    return;
  TFlagScope refreshing(FRefreshingTree, true);
  if (refreshColl)
    ShowPanel(QStringLiteral(" "));
  RefreshKindFolder(objectType, host, false, refreshColl, true);
}

void TfmServObjDBExplorer::RefreshHostObjects(const QString &hostName, const QString &portName,
                                              bool refreshObjects,
                                              TDBConnectionType connectionType) {
  TfmBaseDBExplorer::RefreshHostObjects(hostName, portName, refreshObjects, connectionType);
  TTreeListNode *focused = MainTree()->FocusedNode();
  // Noted before loading, because afterwards the folder is no longer empty.
  const bool focusedUnloaded =
      focused && focused->ImageIndex() == ImgServerObjectsFolder && focused->Count() == 0;
  TServObjHost *host = ResolveHost(hostName, portName, connectionType);
  if (!host)
    return;
  TTreeListNode *serverObjects = HostFolder(HostNode(host), ImgServerObjectsFolder);
  // A branch that is open is refreshed in place; otherwise it is opened in full, which also
  // connects the host.
  if (host->Active() && serverObjects && serverObjects->Count() > 0)
    RefreshAllHostKinds(host, true);
  else
    OpenServObjHost(host, true);
  HidePanel();
  // The user stood on an unloaded "Server Objects" folder, so it is unfolded to show what was
  // fetched, but only if something was.
  if (focusedUnloaded && focused->Count() > 0)
    focused->SetExpanded(true);
}

// Objects with a database, and calls without an object, go to the base. The rest is a full reload
// of one kind on the object's host.
void TfmServObjDBExplorer::RefreshObjectType(int objectType, TExplorerObject *object) {
  if (!object || object->Database()) {
    TfmBaseDBExplorer::RefreshObjectType(objectType, object);
    return;
  }
  TServObjHost *host =
      ResolveHost(object->HostName(), object->HostPort(), object->HostConnectionType());
  if (!host)
    return;
  TFlagScope refreshing(FRefreshingTree, true);
  ShowPanel(QStringLiteral(" "));
  RefreshKindFolder(objectType, host, true, true, true);
}

// Opening the host is an extra step: its outcome does not change the result, which is that of the
// database. A missing host is passed over without a message, since the user asked only for the
// database.
bool TfmServObjDBExplorer::OpenDatabase(TManagerDatabase *db, bool restoreDesktop) {
  const bool result = TfmBaseDBExplorer::OpenDatabase(db, restoreDesktop);
  if (db && db->Active() && ShowHostsOption()) {
    TServObjHost *host = ResolveHost(db->Host(), db->Port(), db->DBConnectionType(), false);
    if (host && IsRefreshOnConnection(GetHostDisplayName(host)))
      OpenServObjHost(host, false);
  }
  return result;
}

// The single entry for filling a node on demand. True means there is nothing more to load, also
// for nodes that have no object or are already filled; false means the host could not be resolved
// or its branch was not opened.
bool TfmServObjDBExplorer::LoadNodeChildren(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (!eo || IsNodeFilled(node))
    return true;
  if (eo->Database())
    return TfmBaseDBExplorer::LoadNodeChildren(node);
  TServObjHost *host = NodeHost(node);
  if (!host)
    return false;
  // Loading is done on the main tree, of which tab nodes are copies. A node without a counterpart
  // there is loaded itself.
  TTreeListNode *main = TabNodeToMainTreeNode(node);
  if (!main)
    main = node;
  const int image = main->ImageIndex();
  TBaseServer *server = Server();
  if (image == ImgServerObjectsFolder)
    return OpenServObjHost(host, false);
  if (server->IsHostObjFolder(image)) {
    // The folder's picture is turned back into the item's and then into the object type. Names are
    // read if missing, but known ones are not fetched again.
    RefreshKindFolder(ImageIndexToObjectType(FolderIconToItemIcon(image)), host, true, false, true);
    return true;
  }
  TExplorerObject *mainEO = NodeObject(main);
  if (mainEO && server->HasSubObjects(mainEO->ObjType(), false)) {
    TWaitCursor wait;
    server->RefreshNodeSubObjects(ExplorerNode(main), nullptr);
    MainTreeNodeChanged(main);
  }
  return true;
}

// --- the tree operations of editors -----------------------------------------------------------

TTreeListNode *TfmServObjDBExplorer::InsertServerObjectNode(TTreeListNode *folder,
                                                            TTreeListNode *before,
                                                            const QString &name, int objectType,
                                                            THost *host, int image) {
  // Inserting at the index of the node before pushes that node down by one; a null before means
  // the end of the folder.
  TTreeListNode *node =
      before ? before->Parent()->InsertChild(before->Index()) : folder->AddChild();
  SetNodeImage(node, image);
  auto eo = CreateHostObjectDescription(name, GetObjectTypeImageIndex(objectType), host);
  QString text;
  GetObjectNodeText(eo.get(), text);
  node->SetText(text);
  SetNodeObject(node, std::move(eo));
  PrepareSubObjects(node, host);
  // Called last, once the node has its image, text and object, so that whoever is told of the node
  // finds it complete.
  NodeAdded(node);
  return node;
}

void TfmServObjDBExplorer::AddServerObjectToTree(TMetaNamedItem *object) {
  auto *item = qobject_cast<TMetaObject *>(object);
  if (!item)
    return;
  TBaseServer *server = Server();
  const TServObjAdapter *adapter = server->GetServerObjectAdapterClass();
  // Two images are needed: the one asked for with true is what the node shows, the one asked for
  // with false is what the object type is worked out from.
  const int image = adapter->GetImageIndex(item, true);
  AddServerObjectToTree(adapter->GetName(item),
                        ImageIndexToObjectType(adapter->GetImageIndex(item, false)),
                        adapter->GetHost(item), image);
}

void TfmServObjDBExplorer::AddServerObjectToTree(const QString &objectName, int objectType,
                                                 THost *host, int image) {
  TTreeListNode *folder = host ? KindFolder(host, objectType) : nullptr;
  if (!folder)
    return;
  // An unopened folder is loaded as a whole. Putting a single node into it would make it look
  // filled, and the other objects would not be loaded later.
  if (!IsNodeFilled(folder)) {
    LoadNodeChildren(folder);
    return;
  }
  // The first child the name sorts before (the folder's own order).
  TTreeListNode *before = nullptr;
  // In a folder with "alpha" and "delta", the name "beta" passes "alpha" and stops at "delta", so
  // it goes before "delta". A name already met on the way ends the call without a second node; one
  // that sorts after the others leaves before null and is appended.
  for (int i = 0; i < folder->Count() && !before; ++i) {
    TTreeListNode *child = folder->Items(i);
    TExplorerObject *eo = NodeObject(child);
    const QString childName = eo ? eo->Name() : child->Text();
    if (childName == objectName)
      return;
    if (QString::localeAwareCompare(objectName, childName) < 0)
      before = child;
  }
  InsertServerObjectNode(folder, before, objectName, objectType, host, image);
}

// Does nothing if the object has no node, for instance when its folder was never loaded or the
// host is null.
void TfmServObjDBExplorer::RemoveServerObjectFromTree(const QString &objectName, int objectType,
                                                      THost *host) {
  if (TTreeListNode *node = ServerObjectNode(host, objectType, objectName))
    NodeDeleted(node);
}

void TfmServObjDBExplorer::UpdateServerObjectState(TMetaNamedItem *object) {
  auto *item = qobject_cast<TMetaObject *>(object);
  if (!item)
    return;
  const TServObjAdapter *adapter = Server()->GetServerObjectAdapterClass();
  TTreeListNode *node = ServerObjectNode(
      adapter->GetHost(item), ImageIndexToObjectType(adapter->GetImageIndex(item, false)),
      adapter->GetName(item));
  if (!node)
    return;
  // Must be read before SetNodeImage overwrites it, since NodeChanged is given the former image.
  // The text itself does not change here.
  const int oldImage = node->ImageIndex();
  SetNodeImage(node, adapter->GetImageIndex(item, true));
  NodeChanged(node, node->Text(), oldImage);
}

// Judged by the tree, not by the connection: the host counts once "Server Objects" has children,
// which CloseServerObjects removes again.
bool TfmServObjDBExplorer::IsHostConnected(THost *host) {
  TTreeListNode *serverObjects = HostFolder(HostNode(host), ImgServerObjectsFolder);
  return serverObjects && serverObjects->Count() > 0;
}

// Adds the windows to the test, since an editor can keep using a host after its branch was folded.
bool TfmServObjDBExplorer::IsHostUsed(THost *host) {
  if (IsHostConnected(host))
    return true;
  for (QWidget *window : HostWindows())
    if (dynamic_cast<IHostForm *>(window)->GetHost() == host)
      return true;
  return false;
}

// Windows of other hosts are told as well; the host is passed along so that each can see whether
// it is concerned.
void TfmServObjDBExplorer::HostConnectionChanged(THost *host) {
  for (QWidget *window : HostWindows())
    dynamic_cast<IHostForm *>(window)->HostConnectionChanged(host);
}

// --- drawing, sorting, clicks -----------------------------------------------------------------

bool TfmServObjDBExplorer::IsGreyPlaceholder(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (eo && eo->ObjType() == eoCantShowHostObjects)
    return true;
  return TfmBaseDBExplorer::IsGreyPlaceholder(node);
}

bool TfmServObjDBExplorer::IsHostNodeActive(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (!eo || !IsHostImageIndex(node->ImageIndex()))
    return false;
  // Uses FindByName, so drawing a node does not add its host to the list. The host also counts as
  // active through one of its databases, even if its own connection is closed.
  THost *host = HostList().FindByName(eo->HostName(), eo->HostPort(), eo->HostConnectionType());
  return (host && host->Active()) ||
         FindDatabaseByHostPort(eo->HostName(), eo->HostPort(), eo->HostConnectionType(), true);
}

bool TfmServObjDBExplorer::IsNodeCaptionBold(TTreeListNode *node, TExplorerNodeKind kind,
                                             int count) {
  if (kind == enkServer && !node->Parent())
    return IsHostNodeActive(node);
  if (node->ImageIndex() == ImgServerObjectsFolder)
    return true;
  if (node->ImageIndex() == ImgDatabasesFolder) {
    // "Databases" is bold as soon as one database below it has child nodes; databases without any
    // leave it plain.
    for (int i = 0; i < node->Count(); ++i)
      if (node->Items(i)->Count() > 0)
        return true;
    return false;
  }
  return TfmBaseDBExplorer::IsNodeCaptionBold(node, kind, count);
}

int TfmServObjDBExplorer::MainTreeCompare(TTreeListNode *node1, TTreeListNode *node2) {
  // Kind folders under a host are ordered by caption; nodes of other kinds keep the order of the
  // base.
  if (Server()->IsHostObjFolder(node1->ImageIndex()))
    return node1->Text().localeAwareCompare(node2->Text());
  return TfmBaseDBExplorer::MainTreeCompare(node1, node2);
}

void TfmServObjDBExplorer::MainTreeDblClick(TExplorerTree *tree) {
  TTreeListNode *node = tree->FocusedNode();
  // On an unloaded "Server Objects" folder a double click connects, provided it hit the node and
  // not the empty area. The base is skipped in both cases.
  if (node && node->ImageIndex() == ImgServerObjectsFolder && node->Count() == 0) {
    if (IsTreeListHitAtNode(tree))
      RunAction(QStringLiteral("aConnectToDb"));
    return;
  }
  TfmBaseDBExplorer::MainTreeDblClick(tree);
}

TBarPopupMenu *TfmServObjDBExplorer::MainTreeContextPopup(TExplorerTree *tree,
                                                          TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (eo && eo->ObjType() == eoCantShowHostObjects)
    return PopupMenu(QStringLiteral("pmNeedShowHosts"));
  return TfmBaseDBExplorer::MainTreeContextPopup(tree, node);
}

// --- tabs ------------------------------------------------------------------------------------

void TfmServObjDBExplorer::SetCantShowHostObjects(TTabItem *tab) {
  // Replaces the tab's content with one explanatory node. Its object type is the mark by which
  // GetNodeKind, IsGreyPlaceholder and the context menu recognise it.
  SetTabSingleNode(
      tab,
      GetMessageString(
          QStringLiteral("sCantShowHostObjects"),
          QStringLiteral("To show server objects the option 'Show Hosts' should be turned on")),
      [](TExplorerObject &eo) { eo.SetObjType(eoCantShowHostObjects); });
}

void TfmServObjDBExplorer::RefreshHostTabs(const QString &hostCaption) {
  // Runs from the end because RefreshTab may close a tab and so shorten the list.
  for (int i = Tabs()->Count() - 1; i >= 0; --i) {
    TTabItem *tab = Tabs()->Items(i);
    const QList<TPathEntry> &path = tab->Path();
    if (path.isEmpty() || !IsHostImageIndex(path.first().Image) ||
        !SameCaption(path.first().Text, hostCaption))
      continue;
    // Covers tabs rooted at the host or at one of its folders, and those deeper inside "Server
    // Objects". Tabs further down under "Databases" are left to RefreshTabsOfDatabase.
    if (path.size() <= 2 || path.at(1).Image == ImgServerObjectsFolder)
      RefreshTab(tab);
  }
}

void TfmServObjDBExplorer::RefreshTabsOfDatabase(TManagerDatabase *db) {
  if (!db)
    return;
  // Tabs of the database, and those of its host down to the host's folders.
  const QString hostCaption = GetDatabaseHostDisplayName(db);
  for (int i = Tabs()->Count() - 1; i >= 0; --i) {
    TTabItem *tab = Tabs()->Items(i);
    const QList<TPathEntry> &path = tab->Path();
    // A path of one or two entries is the host or one of its folders, where a change to the
    // database can show. Deeper tabs are matched by alias only.
    const bool hostTab = !path.isEmpty() && path.size() < 3 &&
                         IsHostImageIndex(path.first().Image) &&
                         SameCaption(path.first().Text, hostCaption);
    if (tab->DBAlias() == db->Alias() || hostTab)
      RefreshTab(tab);
  }
}

void TfmServObjDBExplorer::InitTabTree(TTabItem *tab) {
  if (!tab || !tab->TreeList() || tab->Path().isEmpty() ||
      !IsHostImageIndex(tab->Path().first().Image)) {
    TfmBaseDBExplorer::InitTabTree(tab);
    return;
  }
  const QList<TPathEntry> &path = tab->Path();
  const bool serverObjectsTab = path.size() >= 2 && path.at(1).Image == ImgServerObjectsFolder;
  if (!ShowHostsOption() && (serverObjectsTab || path.size() == 1)) {
    SetCantShowHostObjects(tab);
    return;
  }
  // Tabs at the host or its folders are filled from the main tree straight away; deeper ones only
  // get a starting state below.
  if (path.size() <= 2) {
    RefreshTab(tab);
    return;
  }
  TExplorerTree *tree = tab->TreeList();
  // A leftover message node would make the tree look filled, so it is removed before the Count()
  // tests.
  if (tree->Count() == 1 && IsGreyPlaceholder(tree->Items(0)))
    tree->Clear();
  if (serverObjectsTab) {
    if (tree->Count() == 0)
      ResetTabTree(tab);
    return;
  }
  if (tree->Count() == 0)
    InitTabRootNode(tab, tree->Add(), 2);
}

void TfmServObjDBExplorer::RefreshTab(TTabItem *tab) {
  if (!tab || !tab->TreeList() || tab->Path().isEmpty() ||
      !IsHostImageIndex(tab->Path().first().Image)) {
    TfmBaseDBExplorer::RefreshTab(tab);
    return;
  }
  // Copied, not referenced: the tab may be closed further down, and its own path must not be
  // relied on after that.
  const QList<TPathEntry> path = tab->Path();
  TExplorerTree *tree = tab->TreeList();
  const bool serverObjectsTab = path.size() >= 2 && path.at(1).Image == ImgServerObjectsFolder;
  if (!ShowHostsOption()) {
    // Without hosts the main tree has no "Databases" folder to copy, so this tab is filled
    // directly from the host's caption. The other host tabs can only show the explanatory node.
    if (path.size() == 2 && path.at(1).Image == ImgDatabasesFolder) {
      tree->Clear();
      SyncHostDatabaseNodes(tree->Root(), path.first().Text);
    } else if (serverObjectsTab || path.size() <= 2) {
      SetCantShowHostObjects(tab);
    } else {
      TfmBaseDBExplorer::RefreshTab(tab);
    }
    return;
  }
  if (path.size() > 2 && !serverObjectsTab) {
    TfmBaseDBExplorer::RefreshTab(tab);
    return;
  }
  bool placeholderHit = false;
  TTreeListNode *found = FindNodeByPath(MainTree(), path, false, placeholderHit);
  // A path that runs into a branch not loaded yet waits to be loaded.
  if (placeholderHit || (found && !IsNodeFilled(found))) {
    ResetTabTree(tab);
    return;
  }
  if (!found) {
    tree->Clear();
    // Refusing keeps the tab. InitTabTree is called only for paths longer than two entries,
    // because for shorter ones it comes back to RefreshTab and would ask the same question again.
    if (MessageDlgEx(GetMessageStringFmt(QStringLiteral("sTabRootNodeNotFound"),
                                         QStringLiteral("Root node of the tab '%s' is not found. "
                                                        "Delete the tab?"),
                                         {tab->Name()}),
                     mtConfirmation, MsgDlgButton(mbYes) | MsgDlgButton(mbNo), 0) == mrYes)
      CloseTab(tab);
    else if (path.size() > 2)
      InitTabTree(tab);
    return;
  }
  FillTabTree(tree, found);
  TBaseAppSettings *settings = GetAppSettings();
  if (settings && settings->DBExplorer() && settings->DBExplorer()->SortByAliases())
    tree->SortChildren(nullptr, 0, Qt::AscendingOrder, true);
}

// --- windows ---------------------------------------------------------------------------------

void TfmServObjDBExplorer::AddRecent(QWidget *editorWindow) {
  auto *hostForm = dynamic_cast<IHostForm *>(editorWindow);
  auto *child = qobject_cast<TfmBaseChild *>(editorWindow);
  // Only windows that are a child form, a host form and an object form at once are recorded under
  // a host; others are left to the base.
  if (!hostForm || !child || !dynamic_cast<IHostObjectForm *>(editorWindow)) {
    TfmBaseDBExplorer::AddRecent(editorWindow);
    return;
  }
  // A window without a host or an object name has nothing that could be reopened from the list.
  if (!hostForm->GetHost() || child->ObjectName().isEmpty())
    return;
  const int image = GetObjectTypeImageIndex(child->ObjectType(), false);
  const int picture = GetObjectKindImageIndex(image, 0);
  AddRecentItem(GetHostDisplayName(hostForm->GetHost()), child->ObjectName(),
                picture >= 0 ? picture : image);
}

bool TfmServObjDBExplorer::CloseHostWindows(THost *host) {
  TBaseAppSettings *settings = GetAppSettings();
  // Missing settings count as saving the desktop.
  const bool saveDesktop =
      !settings || !settings->EnvPreferences() || settings->EnvPreferences()->SaveDesktop();
  // While the program shuts down in MDI style, the windows are marked as
  // closing so that nothing takes them up again before they are freed.
  TdmGlobal *global = dmGlobal();
  const bool shuttingDownMdi =
      ShellSettings()->MDIStyle() && global && global->ClosingApplication();
  // A window may close others as it closes: those are skipped.
  QList<QPointer<QWidget>> forms;
  for (QWidget *window : HostWindows())
    forms << window;
  for (int i = int(forms.size()) - 1; i >= 0; --i) {
    // The entry turns null if the window was destroyed meanwhile; the cast then gives null too and
    // the window is skipped.
    QWidget *form = forms.at(i);
    auto *hostForm = dynamic_cast<IHostForm *>(form);
    if (!hostForm || hostForm->GetHost() != host)
      continue;
    // Set before close(), so that the window already knows whether to save itself while it is
    // closing.
    if (auto *objectForm = dynamic_cast<IHostObjectForm *>(form))
      objectForm->SetSaveDesktop(saveDesktop);
    auto *base = qobject_cast<TVantixBaseForm *>(form);
    if (shuttingDownMdi && base)
      base->AddFormProcess(mfpClosure);
    // A window that refuses to close stays in use, so its closing mark is taken off again.
    if (!form->close() && base && shuttingDownMdi)
      base->RemoveFormProcess(mfpClosure);
  }
  // Lets events queued by the closing windows run before the shutdown goes on.
  if (shuttingDownMdi)
    QCoreApplication::processEvents();
  return true;
}
