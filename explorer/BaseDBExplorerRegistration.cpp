// The explorer's registration commands: the command message, registering
// through the wizard with the alias question, the registration properties
// of a database or host and what follows a change of them (nodes, tabs and
// per-alias registry keys), and unregistering databases and hosts.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/CoreFunx.h"
#include "appcore/GlobalDm.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBManagerF.h"
#include "frames/CommonFunx.h"
#include "metadata/ServObjMeta.h"
#include "platform/registry/Registry.h"
#include "shell/BaseChildF.h"
#include "shell/ShellHooks.h"
#include "shell/WindowBarForm.h"
#include "shell/WindowMessages.h"
#include "explorer/AliasQuestF.h"
#include "explorer/ExplorerScripts.h"
#include "registration/BaseRegDBOptionsF.h"
#include "registration/BaseRegDBWizardF.h"
#include "registration/RegistrationWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>

namespace {

TManagerDatabase *CurrentGlobalDatabase() {
  return ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr;
}

// Gives null while there is no server kind or it has no repository.
TManagerDatabases *Registrations() {
  TBaseServer *server = GetServerKind();
  return server && server->Repository() ? server->Repository()->Databases() : nullptr;
}

// The hourglass while the registrations are written.
struct TBusyCursor {
  // Qt keeps override cursors on a stack, so instances may nest, and each destructor takes off
  // exactly the cursor its constructor put on, also when an exception leaves the scope.
  TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// All three parts must match exactly, including upper and lower case of the host: the same host on
// another port counts as a different one.
bool SameHost(TManagerDatabase *db, const QString &host, const QString &port,
              TDBConnectionType type) {
  return db->Host() == host && db->Port() == port && db->DBConnectionType() == type;
}

// A held registration stays; the user learns which alias blocks.
bool IsLockedOutside(TManagerDatabase *db) {
  // The lock is held just for the length of the question and given back before the answer is
  // returned, so the caller holds nothing afterwards.
  db->LockDatabase();
  const bool outside = db->IsDatabaseLockedOutside();
  db->UnlockDatabase();
  return outside;
}

} // namespace

// --- the command message ---------------------------------------------------------------

void TfmBaseDBExplorer::ExplorerCommand(int code, const QVariant &argument) {
  // Commands 2 and 3 act on the node that is focused when the message arrives, which need not be
  // the one focused when it was posted.
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focused = tree ? tree->FocusedNode() : nullptr;
  switch (code) {
  case 1:
    // The tab by its address: it may have gone since the command was posted.
    for (int i = 0; i < FTabs->Count(); ++i)
      if (reinterpret_cast<quintptr>(FTabs->Items(i)) == argument.value<quintptr>())
        CloseTab(FTabs->Items(i));
    break;
  case 2:
    if (TManagerDatabase *db = NodeDatabase(focused)) {
      UnregisterDatabase(db, true);
      NotifyDBListChanged();
    }
    break;
  case 3:
    UnregisterHostNode(focused);
    break;
  case 4:
    if (TdmGlobal *dm = dmGlobal())
      dm->SyncDatabases();
    AfterSyncDatabases();
    FillObjectsTree();
    break;
  case 5: {
    // The object may have gone while the message waited.
    QObject *object = argument.value<QObject *>();
    if (auto *db = qobject_cast<TManagerDatabase *>(object)) {
      if (!RegisteredDatabases().contains(db))
        break;
      if (TTreeListNode *node = GetDBRootNode(tree, db)) {
        UpdateDatabaseNodeImage(node, db);
        tree->viewport()->update(tree->visualRect(tree->Model()->IndexOf(node)));
      }
    } else if (auto *host = qobject_cast<THost *>(object)) {
      TdmGlobal *dm = dmGlobal();
      TServObjHostList *hosts = dm ? dm->HostList() : nullptr;
      bool known = false;
      for (int i = 0; hosts && i < hosts->Count(); ++i)
        known = known || hosts->Items(i) == host;
      if (!known)
        break;
      if (TTreeListNode *node =
              GetHostRootNode(host->Name(), host->Port(), host->DBConnectionType())) {
        UpdateHostNodeImage(node, host);
        FMainTree->viewport()->update(FMainTree->visualRect(FMainTree->Model()->IndexOf(node)));
      }
    }
    break;
  }
  default:
    break;
  }
}

void TfmBaseDBExplorer::UpdateDatabaseNodeImage(TTreeListNode *node, TManagerDatabase *db) {
  TExplorerObject *eo = NodeObject(node);
  if (!node || !db || !eo)
    return;
  // An error is tested before the connection: a database that is both erroneous and active shows
  // image 330, not 0. The state of the node's object is set together with the image, so the two
  // agree.
  if (db->Erroneous()) {
    SetNodeImage(node, 330);
    eo->SetErroneous(ekBad);
  } else if (db->Active()) {
    SetNodeImage(node, 0);
    eo->SetErroneous(ekGood);
  } else {
    SetNodeImage(node, 1);
    eo->SetErroneous(ekUnknown);
  }
}

void TfmBaseDBExplorer::UpdateHostNodeImage(TTreeListNode *node, QObject *host) {
  auto *h = qobject_cast<THost *>(host);
  TExplorerObject *eo = NodeObject(node);
  if (!node || !h || !eo)
    return;
  // Erroneous is read as a Qt property by name; where it was never set, the value is invalid and
  // toBool gives false, so the host counts as having no error.
  if (h->property("Erroneous").toBool()) {
    SetNodeImage(node, 329);
    eo->SetErroneous(ekBad);
  } else if (h->Active()) {
    SetNodeImage(node, 11);
    eo->SetErroneous(ekGood);
  } else {
    SetNodeImage(node, 121);
    eo->SetErroneous(ekUnknown);
  }
}

// --- registering -----------------------------------------------------------------------

TManagerDatabase *TfmBaseDBExplorer::TemplateDatabase(const QString &hostName,
                                                      const QString &dbName) {
  // Without a host and a database name, the focused database serves as the template.
  if (hostName.isEmpty() && dbName.isEmpty())
    return GetFocusedDatabase();
  TManagerDatabase *found = nullptr;
  // An alias match ends the search at once, while a host match is only remembered. With A and B on
  // the given host and an alias that nobody has, the result is B, the last one of that host.
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (!dbName.isEmpty() && db->Alias() == dbName)
      return db;
    if (!hostName.isEmpty() && GetDatabaseHostDisplayName(db) == hostName)
      found = db;
  }
  return found;
}

void TfmBaseDBExplorer::ShowRegisterDBDialog(bool singleDB, const QString &hostName,
                                             const QString &dbName) {
  TManagerDatabase *templateDb = TemplateDatabase(hostName, dbName);
  std::unique_ptr<TfmBaseRegDBWizard> wizard(CreateRegDBWizard(this));
  if (!wizard || !wizard->Execute(templateDb, singleDB))
    return;
  QList<TManagerDatabase *> databases;
  for (int i = 0; i < wizard->DatabasesCount(); ++i)
    databases << wizard->GetDatabase(i);
  // The wizard lives until this call returns; RegisterWizardDatabases copies the properties into
  // registrations of their own.
  RegisterWizardDatabases(databases, wizard->CreateDatabaseTab());
}

bool TfmBaseDBExplorer::RegisterWizardDatabases(const QList<TManagerDatabase *> &databases,
                                                bool addTab) {
  TManagerDatabases *registered = Registrations();
  if (!registered)
    return false;
  // The last answer is carried from one database to the next. If A, B and C all clash and
  // aaReplaceAll is the answer for A, then B and C are replaced without a question; the same holds
  // for aaSkipAll. Any other answer is asked for again at the next clash.
  TAliasAction last = aaNone;
  bool severalRemain = databases.size() > 1;
  bool completed = true;
  QString alias = databases.isEmpty() ? QString() : databases.first()->Alias();
  // The index moves on only when a database is settled. After aaRename the same database is tried
  // once more with the new alias, which may clash too.
  for (int i = 0; i < databases.size();) {
    TManagerDatabase *existing = registered->FindByAlias(alias, true);
    TAliasAction answer = last;
    if (existing && last != aaReplaceAll && last != aaSkipAll) {
      // Tells the question whether more databases follow. It turns false at the last database or
      // after the first answer other than aaRename, and does not become true again.
      severalRemain = severalRemain && i < databases.size() - 1;
      answer = AskAliasAction(alias, severalRemain);
      last = answer;
      // Aborting ends only the loop: what was registered before it stays, and is still saved and
      // announced below. The false result tells the caller that the list was not finished.
      if (answer == aaAbort) {
        completed = false;
        break;
      }
      if (answer != aaRename)
        severalRemain = false;
    }
    // Reached with a free alias or with leave to replace the holder. The old registration is
    // removed before the new one is added, so two never share the alias.
    if (!existing || answer == aaReplace || answer == aaReplaceAll) {
      if (existing)
        UnregisterDatabase(existing, false);
      // A namesake that could not go keeps its alias to itself.
      if (!existing || !RegisteredDatabases().contains(existing)) {
        // The properties are copied first and the alias is set after them, because the copy would
        // otherwise bring back the alias from before a rename.
        TManagerDatabase *db = registered->Add();
        db->AssignProperties(databases[i]);
        db->SetAlias(alias);
        AddDatabaseToTree(db, addTab);
        NotifyObjectChanged(alias, 0);
      }
    }
    // The answer is cleared, so a second clash is asked about afresh.
    if (existing && answer == aaRename) {
      last = aaNone;
      continue;
    }
    if (++i < databases.size())
      alias = databases[i]->Alias();
  }
  {
    TBusyCursor busy;
    SaveRegistrations();
  }
  NotifyDBListChanged();
  if (isVisible() && CurrentTree())
    CurrentTree()->setFocus();
  return completed;
}

void TfmBaseDBExplorer::ShowRegisterDBManagerDialog(const QString &hostName,
                                                    const QString &dbName) {
  ShowDBRegistrationManager(TemplateDatabase(hostName, dbName));
}

void TfmBaseDBExplorer::AddRegisteredDatabase(TManagerDatabase *db) {
  AddDatabaseToTree(db, false);
  NotifyObjectChanged(db->Alias(), 0);
}

bool TfmBaseDBExplorer::EditRegistrationFromManager(TManagerDatabase *db) {
  // The dialog changes db in place, so the old caption, the old alias and the node are taken
  // before it opens. ApplyRegistrationChange needs them to find the tabs, the registry keys and
  // the node that still go by the old names.
  const QString oldHost = GetDatabaseHostDisplayName(db);
  const QString oldAlias = db->Alias();
  TTreeListNode *dbNode = GetDBRootNode(FMainTree, db);
  bool needOpen = false;
  bool needRefresh = false;
  if (!ShowDBRegistrationProps(db, needOpen, needRefresh, -1))
    return false;
  ApplyRegistrationChange(db, oldHost, oldAlias, dbNode);
  // Changed connection settings closed the database when the user agreed
  // to reconnect now: it connects again with them, as after Database
  // Registration Info.
  if (needOpen && !db->Active())
    OpenDatabase(db, true);
  // Other object kinds to show: the connected database's node is built anew.
  else if (needRefresh && db->Active())
    RebuildDatabaseNode(db);
  // The other windows' lists of hosts and databases follow the changed
  // registration, as after Database Registration Info.
  NotifyDBListChanged();
  return true;
}

void TfmBaseDBExplorer::RegisterNewDatabase(TManagerDatabase *db, bool showDialog) {
  TManagerDatabases *registered = Registrations();
  if (!db || !registered)
    return;
  // The registration is added before the dialog, which edits it in place. Cancelling therefore has
  // to delete it again; the tree and the windows hear of it only after the dialog was accepted.
  TManagerDatabase *copy = registered->Add();
  copy->AssignProperties(db);
  if (showDialog && !EditNewDatabaseRegistration(copy)) {
    registered->Delete(registered->IndexOf(copy));
    return;
  }
  AddDatabaseToTree(copy, false);
  NotifyObjectChanged(copy->Alias(), 0);
  TBusyCursor busy;
  SaveRegistrations();
}

bool TfmBaseDBExplorer::ShowDBRegistrationProps(TManagerDatabase *db, bool &needOpen,
                                                bool &needRefresh, int tabID) {
  // Both flags are cleared first, so that a caller never reads old values after a false result.
  // The registrations are written only when the dialog was accepted.
  needOpen = needRefresh = false;
  if (!db || !EditDatabaseRegistration(db, needOpen, needRefresh, tabID))
    return false;
  TBusyCursor busy;
  SaveRegistrations();
  return true;
}

bool TfmBaseDBExplorer::ShowDBRegistrationPropsAt(TManagerDatabase *db, bool &needOpen,
                                                  bool &needRefresh, const TFoundOption &option) {
  needOpen = needRefresh = false;
  if (!db || !EditDatabaseRegistrationEx(db, needOpen, needRefresh, option))
    return false;
  TBusyCursor busy;
  SaveRegistrations();
  return true;
}

void TfmBaseDBExplorer::RebuildDatabaseNode(TManagerDatabase *db) {
  // The favourites are saved while the children still exist. The database node itself stays in
  // place and is filled again.
  SaveFavoriteObjects(db);
  if (TTreeListNode *node = GetDBRootNode(FMainTree, db))
    node->DeleteChildren();
  RefreshDatabaseNode(db, true, false, true, true);
}

void TfmBaseDBExplorer::ExecuteRegistrationInfo(int tabID, const TFoundOption *option) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // A focused node without an object is replaced by its nearest ancestor that has one; if that
  // object belongs to no database, nothing happens.
  while (node && !NodeObject(node))
    node = node->Parent();
  TManagerDatabase *db = node ? NodeObject(node)->Database() : nullptr;
  if (!db)
    return;
  const QString oldHost = GetDatabaseHostDisplayName(db);
  const QString oldAlias = db->Alias();
  TTreeListNode *dbNode = GetDBRootNode(FMainTree, db);
  bool needOpen = false;
  bool needRefresh = false;
  // When an option is given it decides where the dialog opens, and tabID is ignored.
  if (option ? ShowDBRegistrationPropsAt(db, needOpen, needRefresh, *option)
             : ShowDBRegistrationProps(db, needOpen, needRefresh, tabID)) {
    if (db->Alias() != oldAlias || GetDatabaseHostDisplayName(db) != oldHost)
      ApplyRegistrationChange(db, oldHost, oldAlias, dbNode);
    // The focus has not moved, so the handler is called by hand with no previous node, to let it
    // take in the changed registration.
    if (TExplorerTree *current = CurrentTree())
      MainTreeFocusedNodeChanged(current, nullptr, current->FocusedNode());
    // needOpen counts only while the database is closed and needRefresh only while it is
    // connected, so at most one of the two steps runs.
    if (!db->Active() && needOpen) {
      RunAction(QStringLiteral("aConnectToDb"));
    } else if (db->Active() && needRefresh) {
      RebuildDatabaseNode(db);
    }
    NotifyDBListChanged();
  }
  if (isVisible() && CurrentTree())
    CurrentTree()->setFocus();
}

bool TfmBaseDBExplorer::RegisterDBInfoWithFind(const QString &alias, const TFoundOption &option) {
  TManagerDatabases *registered = Registrations();
  TManagerDatabase *db = registered ? registered->FindByAlias(alias, true) : nullptr;
  TTreeListNode *node = db ? GetDBRootNode(FMainTree, db) : nullptr;
  if (!node)
    return false;
  // ExecuteRegistrationInfo takes its database from the focused node of the current tree, so the
  // tree and the focus have to be set before the call.
  SetCurrentTree(FMainTree);
  FMainTree->SetFocusedNode(node);
  ExecuteRegistrationInfo(-1, &option);
  return true;
}

void TfmBaseDBExplorer::aHostRegInfoExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (!eo || GetNodeKind(node) != enkServer)
    return;
  // The old values are kept beside the ones being edited: they pick out the databases of this host
  // below and give the part of the alias to be replaced.
  const QString oldHost = eo->HostName();
  const QString oldPort = eo->HostPort();
  const TDBConnectionType oldType = eo->HostConnectionType();
  QString host = oldHost;
  QString port = oldPort;
  TDBConnectionType type = oldType;
  bool reconnect = false;
  if (!EditHostRegistration(host, port, type, reconnect))
    return;
  if (host != oldHost || port != oldPort || type != oldType) {
    // With an empty database name, the formatted alias consists of the host part alone, in the
    // form it has inside an alias.
    const QString oldPart = FormatDatabaseAlias(oldHost, oldPort, QString());
    const QString newPart = FormatDatabaseAlias(host, port, QString());
    TManagerDatabases *registered = Registrations();
    for (TManagerDatabase *db : RegisteredDatabases()) {
      if (!SameHost(db, oldHost, oldPort, oldType))
        continue;
      QString alias = db->Alias();
      // What stands before the old host part is kept and the new part follows it: if it is found
      // at position 6, the first 6 characters stay. An alias that does not contain it, such as one
      // chosen freely, is left unchanged.
      if (const int at = alias.indexOf(oldPart); at >= 0)
        alias = alias.left(at) + newPart;
      // Every database of the host gets the new connection data, even if its alias cannot follow.
      db->SetHost(host);
      db->SetPort(port);
      db->SetDBConnectionType(type);
      // A new alias that another registration already has is not taken; the database then keeps
      // its old one.
      if (alias == db->Alias() || registered->FindByAlias(alias, true))
        continue;
      // The child node is found by the old alias, so SetAlias has to come after this step.
      if (TTreeListNode *child = FindChildByText(node, db->Alias())) {
        child->SetText(alias);
        if (TExplorerObject *childEO = NodeObject(child))
          childEO->SetName(alias);
      }
      db->SetAlias(alias);
    }
    AfterHostRegistrationChanged(node, host, port, type);
  }
  {
    // Written whether or not the host changed, and before the reconnect.
    TBusyCursor busy;
    SaveRegistrations();
  }
  if (reconnect)
    ReconnectHost(host, port, type);
}

// --- a registration that changed -----------------------------------------------------------

void TfmBaseDBExplorer::ApplyRegistrationChange(TManagerDatabase *db, const QString &oldHostCaption,
                                                const QString &oldAlias, TTreeListNode *node) {
  if (!db)
    return;
  const QString alias = db->Alias();
  const QString hostCaption = GetDatabaseHostDisplayName(db);
  if (alias == oldAlias && hostCaption == oldHostCaption)
    return;
  // The tabs get the new alias first, because the loop at the end finds the tabs to refresh by
  // that alias.
  for (int i = 0; i < FTabs->Count(); ++i) {
    TTabItem *tab = FTabs->Items(i);
    if (tab->DBAlias() == oldAlias) {
      tab->SetDBAlias(alias);
      tab->SetDBHost(hostCaption);
    }
  }
  if (alias != oldAlias) {
    // The keys are named as their writers name them: escaped aliases.
    TBaseServer *server = Server();
    // The settings of a database lie under its alias below these three roots, so a new alias means
    // moving a key in each of them.
    const QStringList roots = {server->GetFavoriteObjectsKey(), server->GetFavoritesKey2(),
                               server->GetDBFormsKey()};
    QStringList failures;
    for (const QString &root : roots) {
      const QString from = root + QLatin1Char('\\') + EscapeRegKeyName(oldAlias);
      const QString to = root + QLatin1Char('\\') + EscapeRegKeyName(alias);
      // Each root has its own try block: if one move fails, the others are still attempted, and
      // all failures are shown in one message after the loop.
      try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        // A database that never stored anything below this root has no key to move.
        if (!registry.KeyExists(from))
          continue;
        if (registry.KeyExists(to))
          registry.DeleteKey(to);
        registry.MoveKey(from, to, true);
      } catch (const std::exception &) {
        failures << from + QStringLiteral(": ") + ExceptionMessage(std::current_exception());
      }
    }
    if (!failures.isEmpty())
      ShowError(GetMessageString(QStringLiteral("sRegKeysNotMoved"),
                                 QStringLiteral("The settings of the database could not be moved "
                                                "to its new alias.")),
                failures.join(QStringLiteral("\r\n")));
  }
  // Another host caption means another place in the tree, so the node is removed and the database
  // added anew. If only the alias changed, the node stays and both its text and its object's name
  // are set.
  if (hostCaption != oldHostCaption) {
    if (node)
      NodeDeleted(RemovableDatabaseNode(node), true);
    AddDatabaseToTree(db, false);
  } else if (node) {
    node->SetText(alias);
    if (TExplorerObject *eo = NodeObject(node))
      eo->SetName(alias);
  }
  // Counted downwards, so that the index stays valid if a refreshed tab goes away.
  for (int i = FTabs->Count() - 1; i >= 0; --i) {
    TTabItem *tab = FTabs->Items(i);
    // A host tab is one whose path consists of a single host node. When a database moves from host
    // A to host B, the tabs of both are refreshed: A loses it and B gains it.
    const bool hostTab = tab->Path().size() == 1 && IsHostImageIndex(tab->Path().first().Image);
    const QString tabHost = hostTab ? tab->Path().first().Text : QString();
    if (tab->DBAlias() == alias ||
        (hostTab && (tabHost.compare(hostCaption, Qt::CaseInsensitive) == 0 ||
                     (hostCaption != oldHostCaption &&
                      tabHost.compare(oldHostCaption, Qt::CaseInsensitive) == 0))))
      RefreshTab(tab);
  }
}

void TfmBaseDBExplorer::RefreshTabsOfDatabase(TManagerDatabase *db) {
  if (!db)
    return;
  const QString hostCaption = GetDatabaseHostDisplayName(db);
  for (int i = FTabs->Count() - 1; i >= 0; --i) {
    TTabItem *tab = FTabs->Items(i);
    // The same test for host tabs as in ApplyRegistrationChange, but with only one caption, since
    // the registration keeps its host here.
    const bool hostTab = tab->Path().size() == 1 && IsHostImageIndex(tab->Path().first().Image);
    if (tab->DBAlias() == db->Alias() ||
        (hostTab && tab->Path().first().Text.compare(hostCaption, Qt::CaseInsensitive) == 0))
      RefreshTab(tab);
  }
}

void TfmBaseDBExplorer::NotifyDBListChanged() {
  for (QWidget *widget : QApplication::allWidgets())
    if (auto *child = qobject_cast<TfmBaseChild *>(widget))
      child->DBListChanged();
  // The main caption names the current database by its alias.
  if (QWidget *main = ShellMainWindow())
    SendWindowMessage(main, wmFormatMainCaption);
}

// --- unregistering -------------------------------------------------------------------------

void TfmBaseDBExplorer::RemoveDatabaseFromExplorer(TManagerDatabase *db) {
  if (!db)
    return;
  // If the database that goes is the current one, the first other connected database takes its
  // place.
  if (CurrentGlobalDatabase() == db && ShellHooks().SetCurrentDatabase)
    for (TManagerDatabase *other : RegisteredDatabases())
      if (other != db && other->Active()) {
        ShellHooks().SetCurrentDatabase(other);
        break;
      }
  ClearRecent(db->Alias());
  const QList<QWidget *> windows =
      ExplorerWindowLinks().Windows ? ExplorerWindowLinks().Windows() : QList<QWidget *>();
  for (QWidget *window : windows) {
    auto *bar = dynamic_cast<IWindowBarForm *>(window);
    if (!bar || !bar->IsSameDatabase(db))
      continue;
    // A window that stays open keeps no link to the registration that goes.
    if (!bar->GetCloseWhenDBDisconnect() || !window->close())
      bar->SetManagerDatabase(nullptr);
  }
  TExplorerTree *current = CurrentTree();
  // Where hosts are registered independently, a host node stays even after its last database has
  // gone.
  const bool independentHosts = Server()->IsIndependentHost();
  // Removing a node closes the tabs that showed only it: the trees are
  // taken first, and a tree whose tab went meanwhile is passed over.
  QList<QPointer<TExplorerTree>> trees;
  for (int i = 0; i < GetTreeListCount(); ++i)
    trees << GetTreeLists(i);
  for (int i = trees.size() - 1; i >= 0; --i) {
    TExplorerTree *tree = trees.at(i);
    // The guarded pointer turns null when its tree is destroyed, and a tree without a tab is no
    // longer shown. The main tree needs no tab, so it is exempt.
    if (!tree || (tree != FMainTree && !TabOfTree(tree)))
      continue;
    TTreeListNode *node = GetDBRootNode(tree, db);
    // A tab can belong to the database without showing its root node; there is then no node to
    // remove, but the tab has to close.
    if (!node) {
      if (TTabItem *tab = TabOfTree(tree); tab && tab->DBAlias() == db->Alias())
        CloseTab(tab);
      continue;
    }
    // If the database is the only child of its parent, the nearest host node above it is removed
    // instead. With only D below host S, S goes; with D and E, only D goes.
    if (node->Parent() && node->Parent()->Count() == 1 && !independentHosts)
      for (TTreeListNode *up = node->Parent(); up; up = up->Parent()) {
        if (IsHostImageIndex(up->ImageIndex())) {
          node = up;
          break;
        }
        if (!up->Parent())
          break;
      }
    // Chosen after the node to remove is settled and before it is deleted, because its neighbours
    // cannot be asked for later. The next sibling is preferred, then the previous one, then the
    // parent; only the current tree moves its focus.
    TTreeListNode *focus = nullptr;
    if (tree == current) {
      focus = node->GetNextSibling();
      if (!focus)
        focus = node->GetPrevSibling();
      if (!focus)
        focus = node->Parent();
    }
    NodeDeleted(node, true);
    // While a whole host is being unregistered the focus stays put, since the neighbour may be the
    // next to go.
    if (focus && !FIsUnregisteringHost)
      FocusAndSelectNode(focus);
    if (TTabItem *tab = TabOfTree(tree); tab && tree->Count() == 0)
      CloseTab(tab);
  }
}

void TfmBaseDBExplorer::UnregisterDatabase(TManagerDatabase *db, bool ask) {
  TManagerDatabases *registered = Registrations();
  if (!db || !registered)
    return;
  // Copied because db no longer exists when the windows are told at the end.
  const QString alias = db->Alias();
  // Tested before the question, so the user is not asked to confirm something that cannot be done.
  if (IsLockedOutside(db)) {
    ShowInformation(GetMessageStringFmt(
        QStringLiteral("sDBUnregLockedFmt"),
        QStringLiteral("Registered database '%s' is used or edited\r\nin another Vantix "
                       "application and cannot be unregistered.\r\nTo unregister the database you "
                       "should disconnect from this database\r\nor cancel editing of the database "
                       "properties in all other Vantix applications."),
        {alias}));
    return;
  }
  if (ask &&
      !ConfirmYesNo(GetMessageStringFmt(QStringLiteral("sUnregisterDB"),
                                        QStringLiteral("Unregister database '%s'?"), {alias})))
    return;
  // Closing can be refused, which shows in the database still being active. Nothing has been
  // removed up to here, so the registration stays complete.
  if (db->Active()) {
    CloseDatabase(db);
    if (db->Active())
      return;
  }
  RemoveDatabaseFromExplorer(db);
  // The handler gets db while it is still registered; the Delete that follows is the end of the
  // pointer.
  if (OnAfterUnregisterDB)
    OnAfterUnregisterDB(db);
  registered->Delete(registered->IndexOf(db));
  // While a host is being unregistered, UnregisterHost saves once after its loop instead of once
  // for each database.
  if (!FIsUnregisteringHost) {
    TBusyCursor busy;
    SaveRegistrations();
  }
  NotifyObjectChanged(alias, 0);
  if (isVisible() && CurrentTree())
    CurrentTree()->setFocus();
}

void TfmBaseDBExplorer::UnregisterHost(const QString &hostName, const QString &hostPort,
                                       TDBConnectionType connectionType, bool ask) {
  TManagerDatabases *registered = Registrations();
  if (!registered)
    return;
  const QString caption = FormatHostDisplayName(hostName, hostPort, connectionType);
  // All databases of the host are checked before the first one is removed, so a lock held
  // elsewhere stops the whole operation and not just its remainder.
  for (TManagerDatabase *db : RegisteredDatabases())
    if (SameHost(db, hostName, hostPort, connectionType) && IsLockedOutside(db)) {
      ShowInformation(GetMessageStringFmt(
          QStringLiteral("sHostUnregDBLockedFmt"),
          QStringLiteral("Registered database '%s' is used or edited\r\nin another Vantix "
                         "application and cannot be unregistered.\r\nTo unregister the host '%s' "
                         "you should disconnect from this database\r\nor cancel editing of the "
                         "database properties in all other Vantix applications."),
          {db->Alias(), caption}));
      return;
    }
  if (ask) {
    QString prompt;
    GetUnregisterHostPrompt(prompt);
    if (!ConfirmYesNo(Format(prompt, {caption})))
      return;
  }
  {
    TBusyCursor busy;
    BeginUnregisteringHost();
    try {
      // Removing a database moves the next one into its slot, so the index stays. With A and C on
      // this host and B on another, A goes at 0, B is passed over there, and C goes at 1. A
      // database that stayed must be stepped over, or the loop would never end.
      for (int i = 0; i < registered->Count();) {
        TManagerDatabase *db = registered->GetItems(i);
        if (!SameHost(db, hostName, hostPort, connectionType)) {
          ++i;
          continue;
        }
        UnregisterDatabase(db, false);
        if (i < registered->Count() && registered->GetItems(i) == db)
          ++i; // its close was refused: it stays
      }
    } catch (...) {
      // The host mode has to end on an exception too, otherwise later calls of UnregisterDatabase
      // would neither save nor move the focus.
      EndUnregisteringHost();
      throw;
    }
    EndUnregisteringHost();
    RemoveHostNode(hostName, hostPort, connectionType);
    // The single save for all databases removed in the loop.
    SaveRegistrations();
  }
  NotifyDBListChanged();
  // The panel below the tree may list what the host held: it follows the
  // node focused now.
  FChangeTimer->start();
}

void TfmBaseDBExplorer::UnregisterHostNode(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return;
  // On a node that belongs to a database, the host is taken from its registration. Only server
  // nodes without a database use the host data of the node object.
  if (TManagerDatabase *db = eo->Database()) {
    UnregisterHost(db->Host(), db->Port(), db->DBConnectionType(), true);
    return;
  }
  const TExplorerNodeKind kind = GetNodeKind(node);
  if (kind == enkServer || kind == enkServerCategory)
    UnregisterHost(eo->HostName(), eo->HostPort(), eo->HostConnectionType(), true);
}

void TfmBaseDBExplorer::GetUnregisterHostPrompt(QString &text) {
  // The text has to contain one %s, which UnregisterHost fills with the caption of the host.
  text = GetMessageString(QStringLiteral("sUnregisterDatabase"),
                          QStringLiteral("Are you sure you want to unregister host '%s'?"));
}

// --- the ways of the server kind and the data module into the explorer ------------------------

void TfmBaseDBExplorer::InstallExplorerLinks() {
  // The links capture this explorer, so RemoveExplorerLinks has to run before it is destroyed.
  // Without a server kind or data module, the links that belong to it are left out.
  if (TBaseServer *server = GetServerKind()) {
    TServerKindLinks &links = server->Links();
    links.CloseDatabase = [this](TManagerDatabase *db) { return CloseDatabase(db); };
    links.UnregisterDatabase = [this](TManagerDatabase *db, bool ask) {
      UnregisterDatabase(db, ask);
    };
    // This way in has neither a sub-object nor a causing window, so an empty name and null are
    // passed on.
    links.CascadeRefresh = [this](const QString &name, int objectType, int subObjectType,
                                  TManagerDatabase *db) {
      CascadeRefresh(name, objectType, subObjectType, QString(), nullptr, db);
    };
    links.RefreshSubObjects = [this](const QString &name, int image, TManagerDatabase *db) {
      RefreshSubObjects(name, image, db);
    };
    links.SelectTableInAssistant = [this](TManagerDatabase *db, const QString &name) {
      GetTableInAssistant(db, name);
    };
    // True means that no window of the object stands in the way: none was found, none can be
    // looked for, or it has closed. False means that the window refused to close.
    links.CloseObjectWindow = [this](const QString &displayName, int objectType,
                                     TManagerDatabase *db) {
      if (!ExplorerEntryPoints().FindObjectWindow)
        return true;
      QWidget *window = ExplorerEntryPoints().FindObjectWindow(displayName, objectType, db);
      return !window || window->close();
    };
  }
  // The repaint is posted and not done in the call; it comes back to ExplorerCommand as command 5.
  if (TdmGlobal *dm = dmGlobal())
    dm->Hooks().RepaintExplorerObject = [this](QObject *object) {
      PostWindowMessage(this, wmExplorerCommand, 5, 0, QVariant::fromValue(object));
    };
  // What the registration options dialog leaves to the explorer once it
  // was closed with OK.
  TRegistrationOptionsHooks &options = RegistrationOptionsHooks();
  options.CloseDatabase = [this](TManagerDatabase *db) { CloseDatabase(db); };
  options.RefreshDatabaseFonts = [](TManagerDatabase *db) {
    const QList<QWidget *> windows =
        ExplorerWindowLinks().Windows ? ExplorerWindowLinks().Windows() : QList<QWidget *>();
    for (QWidget *window : windows) {
      auto *bar = dynamic_cast<IWindowBarForm *>(window);
      auto *child = qobject_cast<TfmBaseChild *>(window);
      // A window has to be both a window bar form and a TfmBaseChild: the first tells its
      // database, the second can refresh its font.
      if (child && bar && bar->IsSameDatabase(db))
        child->RefreshFont();
    }
  };
  // The folder's object takes the new directory as its name before the folder is filled again.
  // Without such a node in the main tree there is nothing to update.
  options.ScriptDirChanged = [this](TManagerDatabase *db, const QString &dir) {
    TTreeListNode *folder = GetObjectRootNode(FMainTree, db, skLocalScripts, QString());
    if (!folder)
      return;
    if (TExplorerObject *eo = NodeObject(folder))
      eo->SetName(dir);
    FillUserFolder(folder, skLocalScripts, db);
  };
}

// Mirrors InstallExplorerLinks: a link added there has to be cleared here, or it would go on
// calling an explorer that no longer exists.
void TfmBaseDBExplorer::RemoveExplorerLinks() {
  if (TBaseServer *server = GetServerKind()) {
    TServerKindLinks &links = server->Links();
    links.CloseDatabase = nullptr;
    links.UnregisterDatabase = nullptr;
    links.CascadeRefresh = nullptr;
    links.RefreshSubObjects = nullptr;
    links.SelectTableInAssistant = nullptr;
    links.CloseObjectWindow = nullptr;
  }
  if (TdmGlobal *dm = dmGlobal())
    dm->Hooks().RepaintExplorerObject = nullptr;
  // Assigning a fresh structure clears all option hooks together, including ones added to it
  // later.
  RegistrationOptionsHooks() = TRegistrationOptionsHooks();
}
