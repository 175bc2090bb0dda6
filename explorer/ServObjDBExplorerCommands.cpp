// The explorer's host commands: connecting and disconnecting a host's server
// objects, the connection test, the per-host option to load server objects
// on connection, the state of these actions, opening host-level objects
// (also from the recent list) and finding their windows.

#include "explorer/ServObjDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ServObjServer.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/BarManager.h"
#include "shell/ActionList.h"
#include "shell/BaseChildF.h"
#include "shell/HostForm.h"
#include "explorer/ExplorerTabs.h"

#include <QApplication>

#include <algorithm>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QLatin1String(text));
}

void SetCaption(QAction *action, const QString &text) {
  if (!action)
    return;
  action->setText(text);
  action->setToolTip(text);
}

} // namespace

void TfmServObjDBExplorer::CreateHostActions() {
  TBarManager *bm = bmDBExplorer();
  QAction *refreshOnConn = ActionList()->AddAction(
      QStringLiteral("aRefreshServObjOnConn"),
      Msg("sRefreshServObjOnConnCaption", "Refresh Server Objects on Connection"));
  refreshOnConn->setCheckable(true);
  connect(refreshOnConn, &QAction::triggered, this,
          &TfmServObjDBExplorer::aRefreshServObjOnConnExecute);
  ActionButton(QStringLiteral("bbRefreshServObjOnConn"), refreshOnConn);
  ActionButton(QStringLiteral("bbFindItem"), QStringLiteral("aFind"));
  LayOutLinks(PopupMenu(QStringLiteral("pmDatabase"))->ItemLinks(), {"aConnectToDb",
                                                                     "aDisconnectFromDB",
                                                                     "aHostRegInfo",
                                                                     "",
                                                                     "aRegisterDB",
                                                                     "aUnregisterDB",
                                                                     "aDBRegInfo",
                                                                     "bbObjProps",
                                                                     "",
                                                                     "aRegisterHost",
                                                                     "aUnregisterHost",
                                                                     "",
                                                                     "bsiTasks",
                                                                     "",
                                                                     "aShowHosts",
                                                                     "aSortByAlias",
                                                                     "aHideDisconnected",
                                                                     "",
                                                                     "aRefresh",
                                                                     "bbRefreshServObjOnConn",
                                                                     "",
                                                                     "aNewTab",
                                                                     "aRenameTab",
                                                                     "aDeleteTab",
                                                                     "bbFindItem",
                                                                     "",
                                                                     "bsiTools"});
  TBarPopupMenu *needShowHosts = bm->CreatePopupMenu(QStringLiteral("pmNeedShowHosts"));
  needShowHosts->ItemLinks()->Add(
      ActionButton(QStringLiteral("bbShowHosts"), QStringLiteral("aShowHosts")));
}

void TfmServObjDBExplorer::FormCreate() {
  TfmBaseDBExplorer::FormCreate();
  InstallCurrentHostLinks();
  LoadHostCaptions();
  UpdateRefreshServObjOnConnAction(true);
}

void TfmServObjDBExplorer::LocalizerLanguageChanged() {
  TfmBaseDBExplorer::LocalizerLanguageChanged();
  LoadHostCaptions();
  UpdateRefreshServObjOnConnAction(true);
}

void TfmServObjDBExplorer::LoadHostCaptions() {
  FConnectToHostCaption = Msg("sConnectToHost", "Connect to Host");
  FDisconnectFromHostCaption = Msg("sDisconnectFromHost", "Disconnect from Host");
  FConnectToDBCaption = Msg("sConnectToDB", "Connect to Database");
}

// --- connecting -------------------------------------------------------------------------------

void TfmServObjDBExplorer::aConnectToDbExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (node && node->ImageIndex() == ImgServerObjectsFolder && NodeObject(node)) {
    if (node->Count() == 0) {
      node->SetExpanded(false);
      node->SetExpanded(true);
    }
    return;
  }
  TfmBaseDBExplorer::aConnectToDbExecute();
}

void TfmServObjDBExplorer::aDisconnectFromDBExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (eo && !eo->Database() && IsInServerObjectsBranch(node)) {
    CloseServerObjects(
        HostList().FindByName(eo->HostName(), eo->HostPort(), eo->HostConnectionType()));
    return;
  }
  TfmBaseDBExplorer::aDisconnectFromDBExecute();
}

void TfmServObjDBExplorer::AfterHostDisconnected(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  if (eo)
    CloseServerObjects(
        HostList().FindByName(eo->HostName(), eo->HostPort(), eo->HostConnectionType()));
  TfmBaseDBExplorer::AfterHostDisconnected(node);
}

void TfmServObjDBExplorer::aTestConnectExecute() {
  TExplorerObject *eo = CurrentNodeEO();
  if (!eo)
    return;
  if (eo->Database()) {
    TfmBaseDBExplorer::aTestConnectExecute();
    return;
  }
  TServObjHostList &hosts = HostList();
  TServObjHost *host = hosts.FindByName(eo->HostName(), eo->HostPort(), eo->HostConnectionType());
  const bool added = !host;
  if (!host)
    host = ResolveHost(eo->HostName(), eo->HostPort(), eo->HostConnectionType());
  if (!host)
    return;
  struct TRemove {
    TServObjHost *Host;
    bool Added;
    ~TRemove() {
      // A host made for the test alone leaves the list again.
      if (Added)
        HostList().Remove(Host);
    }
  } remove{host, added};
  try {
    host->TestConnect();
  } catch (const EAbort &) {
    return;
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
    return;
  }
  ShowInformation(Msg("sConnected", "Connected!"));
}

void TfmServObjDBExplorer::BeforeFillObjectsTree(TExplorerTree *tree) {
  TfmBaseDBExplorer::BeforeFillObjectsTree(tree);
  TBaseAppSettings *settings = GetAppSettings();
  const bool hiding = settings && settings->DBExplorer() && !settings->DBExplorer()->ShowHosts() &&
                      tree && tree->Count() && IsHostImageIndex(tree->Items(0)->ImageIndex());
  if (!hiding)
    return;
  TServObjHostList &hosts = HostList();
  for (int i = hosts.Count() - 1; i >= 0; --i)
    if (i < hosts.Count() && hosts.Items(i)->Active())
      CloseServerObjects(hosts.Items(i));
}

// --- refresh on connection ------------------------------------------------------------------

// The caption of the focused node's host, and the key of its host: type,
// host and port joined by "|"; both empty without a described node.
static void FocusedHostKey(TExplorerObject *eo, QString &caption, QString &key) {
  caption.clear();
  key.clear();
  if (!eo)
    return;
  if (TManagerDatabase *db = eo->Database()) {
    caption = GetDatabaseHostDisplayName(db);
    key = QStringLiteral("%1|%2|%3").arg(int(db->DBConnectionType())).arg(db->Host(), db->Port());
    return;
  }
  caption = FormatHostDisplayName(eo->HostName(), eo->HostPort(), eo->HostConnectionType());
  key = QStringLiteral("%1|%2|%3")
            .arg(int(eo->HostConnectionType()) & 0x7F)
            .arg(eo->HostName(), eo->HostPort());
}

void TfmServObjDBExplorer::aRefreshServObjOnConnExecute() {
  QString caption, key;
  FocusedHostKey(CurrentNodeEO(), caption, key);
  if (caption.isEmpty())
    return;
  SetRefreshOnConnection(caption, !IsRefreshOnConnection(caption));
  if (QAction *action = Action(QStringLiteral("aRefreshServObjOnConn")))
    action->setChecked(IsRefreshOnConnection(caption));
}

void TfmServObjDBExplorer::UpdateRefreshServObjOnConnAction(bool force) {
  QAction *action = Action(QStringLiteral("aRefreshServObjOnConn"));
  if (!action)
    return;
  QString caption, key;
  FocusedHostKey(CurrentNodeEO(), caption, key);
  if (!key.isEmpty()) {
    if (!force && key == FLastSelHost)
      return;
    FLastSelHost = key;
    SetCaption(action, GetMessageStringFmt(QStringLiteral("sRefreshServObjOnConnCaptionOf"),
                                           QStringLiteral("Refresh Server Objects of %s on "
                                                          "Connection"),
                                           {caption}));
    action->setChecked(IsRefreshOnConnection(caption));
    action->setEnabled(true);
    return;
  }
  if (FLastSelHost.isEmpty() && !force)
    return;
  FLastSelHost.clear();
  SetCaption(action, Msg("sRefreshServObjOnConnCaption", "Refresh Server Objects on Connection"));
  action->setChecked(false);
  action->setEnabled(false);
}

// --- action states ---------------------------------------------------------------------------

void TfmServObjDBExplorer::UpdateConnectionActions(TExplorerObject *object,
                                                   TExplorerNodeKind kind) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  QAction *connectAction = Action(QStringLiteral("aConnectToDb"));
  QAction *disconnectAction = Action(QStringLiteral("aDisconnectFromDB"));
  if (node && IsInServerObjectsBranch(node)) {
    const bool connectOn = node->ImageIndex() == ImgServerObjectsFolder && node->Count() == 0;
    connectAction->setEnabled(connectOn);
    disconnectAction->setEnabled(!connectOn);
    Action(QStringLiteral("aUnregisterDB"))->setEnabled(false);
    SetCaption(connectAction, FConnectToHostCaption);
    SetCaption(disconnectAction, FDisconnectFromHostCaption);
    // The base sets its captions again on the next node of its own.
    FUpdConnActionsIsProject = bwuUnknown;
    FUpdConnActionsIsServerNode = bwuUnknown;
    return;
  }
  TfmBaseDBExplorer::UpdateConnectionActions(object, kind);
  if (tree != ProjectsTree())
    SetCaption(connectAction, FConnectToDBCaption);
  SetCaption(disconnectAction, disconnectAction->text());
}

void TfmServObjDBExplorer::UpdateActions() {
  TfmBaseDBExplorer::UpdateActions();
  UpdateRefreshServObjOnConnAction(false);
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (QAction *refresh = Action(QStringLiteral("aRefresh")); refresh && eo && !eo->Database())
    refresh->setEnabled(IsInServerObjectsBranch(node));
  TTreeListNode *mainFocused = MainTree()->FocusedNode();
  if (QAction *create = Action(QStringLiteral("aNewObject"));
      create && mainFocused &&
      (mainFocused->ImageIndex() == ImgServerObjectsFolder ||
       mainFocused->ImageIndex() == ImgDatabasesFolder))
    create->setEnabled(false);
  if (QAction *info = Action(QStringLiteral("aDBRegInfo")); info && IsInServerObjectsBranch(node))
    info->setEnabled(false);
}

// --- host-level objects --------------------------------------------------------------------

void TfmServObjDBExplorer::OpenServerObject(THost *host, int objectType, const QString &name) {
  if (!host || !host->Active())
    return;
  auto eo = CreateHostObjectDescription(name, GetObjectTypeImageIndex(objectType), host);
  OpenHostObject(host->Name(), host->Port(), host->DBConnectionType(), eo.get());
}

void TfmServObjDBExplorer::aEditObjectsExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focusedNode = tree ? tree->FocusedNode() : nullptr;
  TBaseServer *server = Server();
  if (!focusedNode || !server->IsHostObject(GetNodeCategory(focusedNode))) {
    TfmBaseDBExplorer::aEditObjectsExecute();
    return;
  }
  auto editable = [server](TTreeListNode *row) {
    TExplorerObject *eo = NodeObject(row);
    const int image = eo ? eo->ObjType() : row->ImageIndex();
    return (server->IsSubObject(image) || server->IsDBObject(image) ||
            server->IsHostObject(image)) &&
           server->IsObjectEditable(ExplorerNode(row));
  };
  QList<TTreeListNode *> rows = tlAssistant()->SelectedNodes();
  if (rows.isEmpty() || !std::all_of(rows.begin(), rows.end(), editable)) {
    rows.clear();
    if (TTreeListNode *focusedRow = tlAssistant()->FocusedNode())
      rows << focusedRow;
  }
  for (TTreeListNode *row : rows)
    if (TExplorerObject *eo = NodeObject(row))
      OpenServerObject(
          HostList().FindByName(eo->HostName(), eo->HostPort(), eo->HostConnectionType()),
          ImageIndexToObjectType(eo->ObjType()), eo->Name());
}

QWidget *TfmServObjDBExplorer::FindWindowOfObject(TExplorerObject *object) {
  if (!object || object->Database() || !Server()->IsHostObject(object->ObjType()))
    return TfmBaseDBExplorer::FindWindowOfObject(object);
  const int objectType = ImageIndexToObjectType(object->ObjType());
  const QString caption = object->FullHostName();
  QList<QWidget *> windows = ExplorerWindowLinks().Windows ? ExplorerWindowLinks().Windows()
                                                           : QApplication::topLevelWidgets();
  for (QWidget *window : QApplication::allWidgets())
    if (!windows.contains(window))
      windows << window;
  for (QWidget *window : windows) {
    auto *child = qobject_cast<TfmBaseChild *>(window);
    auto *hostForm = dynamic_cast<IHostForm *>(window);
    if (!child || !hostForm || !dynamic_cast<IHostObjectForm *>(window) || !hostForm->GetHost())
      continue;
    if (Server()->SameObjTypes(child->ObjectType(), objectType) &&
        child->ObjectName() == object->Name() &&
        GetHostDisplayName(hostForm->GetHost()).compare(caption, Qt::CaseInsensitive) == 0) {
      if (window->isMinimized())
        window->showNormal();
      return window;
    }
  }
  return nullptr;
}

bool TfmServObjDBExplorer::IsHostObjectAvailable(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  auto *server = qobject_cast<TServObjServer *>(Server());
  if (!eo || !server || GetNodeKind(node) != enkItem || !IsInServerObjectsBranch(node))
    return true;
  if (server->FindHostObject(eo, true))
    return true;
  ShowInformation(GetMessageStringFmt(
      QStringLiteral("sObjectUnavailable"),
      QStringLiteral("%s '%s' is unavailable in the database.\r\nPossibly the object was dropped "
                     "or it's broken or you don't have permissions for it.\r\nPush the Refresh "
                     "button or F5 key to refresh the database tree."),
      {server->GetObjectName(eo->ObjType()), eo->Name()}));
  if (QWidget *window = FindWindowOfObject(eo))
    window->close();
  NodeDeleted(TabNodeToMainTreeNode(node));
  return false;
}

void TfmServObjDBExplorer::bbDuplicateClick() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (!eo || eo->Database() || !IsInServerObjectsBranch(node)) {
    TfmBaseDBExplorer::bbDuplicateClick();
    return;
  }
  THost *host = HostList().FindByName(eo->HostName(), eo->HostPort(), eo->HostConnectionType());
  HandOver("ShowHostDuplicateWizard", ExplorerEntryPoints().ShowHostDuplicateWizard, eo->Name(),
           host, ImageIndexToObjectType(node->ImageIndex()), eo->Name());
  if (isVisible() && tree->isEnabled())
    tree->setFocus();
}

// --- drop ---------------------------------------------------------------------------------

bool TfmServObjDBExplorer::DropNodeObjects(const QList<TTreeListNode *> &list, TManagerDatabase *db,
                                           const QString &hostName, const QString &port,
                                           TDBConnectionType connectionType) {
  if (db)
    return TfmBaseDBExplorer::DropNodeObjects(list, db, hostName, port, connectionType);
  auto *server = qobject_cast<TServObjServer *>(Server());
  if (!server || !HostList().FindByName(hostName, port, connectionType))
    return true;
  const TServObjAdapter *adapter = server->GetServerObjectAdapterClass();
  QList<TRefreshableMetaCollection *> collections;
  QList<TTreeListNode *> dropped;
  try {
    for (TTreeListNode *node : list) {
      auto *object = qobject_cast<TMetaObject *>(server->FindHostObject(NodeObject(node), false));
      if (!object)
        continue;
      if (QWidget *window = FindWindowOfObject(NodeObject(node))) {
        if (auto *objectForm = dynamic_cast<IHostObjectForm *>(window))
          objectForm->SetIsDropObj(true);
        window->close();
      }
      auto *collection = qobject_cast<TRefreshableMetaCollection *>(object->Collection());
      adapter->Drop(object);
      if (collection && !collections.contains(collection))
        collections << collection;
      dropped << node;
    }
  } catch (...) {
    // What the server has now is what the folders show.
    const TServObjCollectionAdapter *collAdapter = server->GetServerObjectCollectionAdapterClass();
    try {
      for (TRefreshableMetaCollection *collection : collections)
        collAdapter->RefreshNames(collection);
    } catch (const std::exception &) {
    }
    throw;
  }
  if (dropped.isEmpty())
    return false;
  try {
    DoDropHostCommit(hostName, port, connectionType, dropped);
  } catch (const ETransactionRollback &) {
    return false;
  }
  QMap<QString, int> refreshed;
  bool wasNotification = false;
  for (TTreeListNode *node : dropped)
    DeleteNodeFromTree(node, &refreshed, wasNotification);
  return true;
}

// --- recent objects --------------------------------------------------------------------------

int TfmServObjDBExplorer::RecentEntryAvailability(const QString &context, int image) {
  const int kind = GetObjectKindFromImageIndex(image);
  if (!Server()->IsHostObject(kind >= 0 ? kind : image))
    return TfmBaseDBExplorer::RecentEntryAvailability(context, image);
  auto *server = qobject_cast<TServObjServer *>(Server());
  TServObjHost *host = server ? server->FindHostByFullName(context) : nullptr;
  return host && host->Active() ? 1 : 0;
}

void TfmServObjDBExplorer::OpenObjectByDisplayName(const QString &alias, const QString &displayName,
                                                   int image) {
  const int kind = GetObjectKindFromImageIndex(image);
  const int objectImage = kind >= 0 ? kind : image;
  if (!Server()->IsHostObject(objectImage)) {
    TfmBaseDBExplorer::OpenObjectByDisplayName(alias, displayName, image);
    return;
  }
  auto *server = qobject_cast<TServObjServer *>(Server());
  TServObjHost *host = server ? server->FindHostByFullName(alias) : nullptr;
  if (host && host->Active())
    OpenServerObject(host, ImageIndexToObjectType(objectImage), displayName);
}

void TfmServObjDBExplorer::ClearRecent(const QString &alias) {
  if (alias.isEmpty()) {
    TfmBaseDBExplorer::ClearRecent(alias);
    return;
  }
  for (int i = int(FRecentList.size()) - 1; i >= 0; --i) {
    QString name, context;
    SplitRecentEntry(FRecentList.at(i), name, context);
    const int kind = GetObjectKindFromImageIndex(FRecentImages.at(i));
    if (context == alias && !Server()->IsHostObject(kind >= 0 ? kind : FRecentImages.at(i))) {
      FRecentList.removeAt(i);
      FRecentImages.removeAt(i);
    }
  }
}
