#pragma once

// The explorer of servers with host-level objects (tablespaces, federated
// servers, log-file groups). With hosts shown, every host node holds a
// "Databases" folder with the host's registered databases and a "Server
// Objects" folder with one folder per host-level kind, loaded when the
// user opens it (or at once for hosts marked to load on connection). The
// editors and wizards keep the branch in step through the tree operations
// below; the host commands (connect, disconnect, test, drop) live in
// ServObjDBExplorerCommands.cpp.

#include "explorer/BaseDBExplorerF.h"

class THost;
class TServObjHost;

// Images of the two folders under a host node.
constexpr int ImgServerObjectsFolder = 225;
constexpr int ImgDatabasesFolder = 226;
// ObjType of the single node of a tab that cannot show server objects.
constexpr int eoCantShowHostObjects = -120;

class TfmServObjDBExplorer : public TfmBaseDBExplorer {
  Q_OBJECT
public:
  explicit TfmServObjDBExplorer(QWidget *owner = nullptr);
  ~TfmServObjDBExplorer() override;

  // The application's explorer when it is one of this class.
  static TfmServObjDBExplorer *GetServObjExplorer();
  // Fills the server kind's current-host links: the focused node of the
  // explorer's current tree, the active child window. Done at creation.
  static void InstallCurrentHostLinks();

  // --- the operations of this class, in slot order
  // Whether a host's server objects load as soon as the host connects.
  virtual bool IsRefreshOnConnection(const QString &hostCaption) = 0;
  virtual void SetRefreshOnConnection(const QString &hostCaption, bool value) = 0;
  // The description of a host-level object: its name, its kind image.
  virtual std::unique_ptr<TExplorerObject>
  CreateHostObjectDescription(const QString &name, int objectImage, THost *host);
  // A kind folder below the host's "Server Objects" node; none without it.
  virtual TTreeListNode *AddServerObjectFolder(THost *host, int objectType);
  // Closes every window bound to the host, from the last to the first; a
  // host-object window is first told whether to come back with its host
  // (the desktop option).
  virtual bool CloseHostWindows(THost *host);
  // A connected host without host-level kinds: its "Server Objects" node.
  virtual void ServerObjectsUnavailable(TTreeListNode *) {}
  // The object's node shows the object's state (its image).
  virtual void UpdateServerObjectState(TMetaNamedItem *object);

  // --- the tree operations editors and wizards call
  void AddServerObjectToTree(TMetaNamedItem *object);
  void AddServerObjectToTree(const QString &objectName, int objectType, THost *host, int image);
  void RemoveServerObjectFromTree(const QString &objectName, int objectType, THost *host);
  // Reloads one kind folder of the host (the collection too with refreshColl).
  void RefreshHostObjectBranch(THost *host, int objectType, bool refreshColl);
  void RefreshHostObjects(const QString &hostName, const QString &portName, bool refreshObjects,
                          TDBConnectionType connectionType) override;
  // Connects the host and fills its "Server Objects" node (its kind
  // folders, with their objects when forced or marked to load on
  // connection); true when the server objects were loaded.
  bool OpenServObjHost(THost *host, bool forceRefresh);
  // Closes the host's windows, disconnects it when nothing else uses it and
  // empties its "Server Objects" node; false only when the host could not
  // be disconnected.
  bool CloseServerObjects(THost *host);
  bool OpenDatabase(TManagerDatabase *db, bool restoreDesktop) override;
  // The host's "Server Objects" node of the main tree has loaded children.
  bool IsHostConnected(THost *host);
  // Connected, or an open host-bound window works on it.
  bool IsHostUsed(THost *host);
  // A host node whose host is connected, or one of whose registered
  // databases is; its caption is bold.
  bool IsHostNodeActive(TTreeListNode *node);
  // Every host-bound window hears that the host connected or disconnected.
  void HostConnectionChanged(THost *host);

  // --- node lookups
  TTreeListNode *HostNode(const QString &hostCaption);
  TTreeListNode *HostNode(THost *host);
  // The "Databases" (226) or "Server Objects" (225) child of a host node.
  static TTreeListNode *HostFolder(TTreeListNode *hostNode, int image);
  // The kind folder of the host's "Server Objects" node (an object-type code).
  TTreeListNode *KindFolder(THost *host, int objectType);
  TTreeListNode *ServerObjectNode(THost *host, int objectType, const QString &name);
  // The tree image of a host-level kind's folder.
  static int KindFolderImage(int objectType);
  // A node below (or being) a "Server Objects" node, or of a tab rooted there.
  bool IsInServerObjectsBranch(TTreeListNode *node);
  // The host of a name triple: a listed one, or one made from a registered
  // database that lends its data; none (with the user told) otherwise.
  TServObjHost *ResolveHost(const QString &hostName, const QString &port,
                            TDBConnectionType connectionType, bool tell = true);
  TServObjHost *NodeHost(TTreeListNode *node, bool tell = true);

  // Add a host's folders to a node made by the base.
  void InitHostNode(TTreeListNode *node, TManagerDatabase *db) override;

  // --- commands
  // Opens the editor of a host-level object of a connected host.
  void OpenServerObject(THost *host, int objectType, const QString &name);
  void aConnectToDbExecute() override;
  void aDisconnectFromDBExecute() override;
  void aTestConnectExecute() override;
  // The focused node's host loads (or no longer loads) its server objects on connection.
  void aRefreshServObjOnConnExecute();
  // The SQL assistant's Edit Objects: host-level objects open in their editors on their host.
  void aEditObjectsExecute() override;
  void UpdateActions() override;
  void UpdateConnectionActions(TExplorerObject *object, TExplorerNodeKind kind) override;
  QWidget *FindWindowOfObject(TExplorerObject *object) override;
  bool IsHostObjectAvailable(TTreeListNode *node) override;
  void bbDuplicateClick() override;
  // Host-level objects are dropped on their host at once, each through its adapter.
  bool DropNodeObjects(const QList<TTreeListNode *> &list, TManagerDatabase *db,
                       const QString &hostName, const QString &port,
                       TDBConnectionType connectionType) override;
  void AddRecent(QWidget *editorWindow) override;
  void ClearRecent(const QString &alias) override;
  int RecentEntryAvailability(const QString &context, int image) override;
  void OpenObjectByDisplayName(const QString &alias, const QString &displayName,
                               int image) override;
  void BeforeFillObjectsTree(TExplorerTree *tree) override;

  // --- the base explorer's tree, with host folders
  void FillHostNodes() override;
  TTreeListNode *GetDBRootNode(TExplorerTree *tree, TManagerDatabase *db) override;
  TTreeListNode *GetDatabaseParentNode(TManagerDatabase *db) override;
  TExplorerNodeKind GetNodeKind(TTreeListNode *node) override;
  int GetNodeLevelKind(TTreeListNode *node) override;
  void GetNodeDatabaseSuffix(TTreeListNode *node, QString &text) override;
  int CountConnectedDatabases(TTreeListNode *node) override;
  bool LoadNodeChildren(TTreeListNode *node) override;
  void RefreshObjectType(int objectType, TExplorerObject *object) override;
  TTreeListNode *RemovableDatabaseNode(TTreeListNode *node) override;
  void AfterHostDisconnected(TTreeListNode *node) override;
  int MainTreeCompare(TTreeListNode *node1, TTreeListNode *node2) override;
  bool IsGreyPlaceholder(TTreeListNode *node) override;
  bool IsNodeCaptionBold(TTreeListNode *node, TExplorerNodeKind kind, int count) override;
  void MainTreeDblClick(TExplorerTree *tree) override;
  TBarPopupMenu *MainTreeContextPopup(TExplorerTree *tree, TTreeListNode *node) override;
  void InitTabTree(TTabItem *tab) override;
  void RefreshTab(TTabItem *tab) override;
  void RefreshTabsOfDatabase(TManagerDatabase *db) override;

protected:
  void FormCreate() override;
  void LocalizerLanguageChanged() override;

private:
  // The refresh-on-connection action, the database menu in its order and
  // the menu of the -120 placeholder.
  void CreateHostActions();
  void LoadHostCaptions();
  // The caption, check mark and state of aRefreshServObjOnConn for the
  // focused node's host (always when forced, else when the host changed).
  void UpdateRefreshServObjOnConnAction(bool force);
  // Connects the host (a second try with a login prompt after a failure);
  // its connected state.
  bool ConnectHost(THost *host, bool showProgress, bool hideProgress);
  // Reloads one kind folder; see RefreshHostObjectBranch.
  void RefreshKindFolder(int objectType, THost *host, bool loadNames, bool fullReload,
                         bool hideProgress);
  void FillKindFolder(TTreeListNode *folder, TRefreshableMetaCollection *collection, THost *host,
                      int objectType);
  // Every kind of the host, loaded (and fully reloaded with refresh).
  void RefreshAllHostKinds(THost *host, bool refresh);
  TTreeListNode *InsertServerObjectNode(TTreeListNode *folder, TTreeListNode *before,
                                        const QString &name, int objectType, THost *host,
                                        int image);
  // The sub-objects of a host-level object node, or their expand mark.
  void PrepareSubObjects(TTreeListNode *node, THost *host);
  // The tabs of the host's caption (rooted at the host or its folders).
  void RefreshHostTabs(const QString &hostCaption);
  void AddHostFolders(TTreeListNode *hostNode);
  // The -120 node as the tab tree's only node.
  void SetCantShowHostObjects(TTabItem *tab);
  class TPanelHider;
  void HidePanel();
  void ShowPanel(const QString &message);

  QString FConnectToHostCaption;
  QString FDisconnectFromHostCaption;
  QString FConnectToDBCaption;
  // The host key last shown by aRefreshServObjOnConn.
  QString FLastSelHost;
};
