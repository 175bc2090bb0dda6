#pragma once

// The database explorer: the one window through which the user reaches every
// registered host and database and the objects in them. TfmBaseDBExplorer is
// the server-independent part (trees, node kinds and categories, tabs, the
// building of database nodes, the tree events, connecting and refreshing,
// the cascade refresh of windows); the server kind's explorer derives from
// it (MyInspF.h) and fills object folders and opens editors. Exactly one
// explorer exists per process (DBExplorer()).

#include "appcore/BaseServer.h"
#include "shell/BaseF.h"
#include "platform/ui/NavBar.h"
#include "explorer/ExplorerNode.h"
#include "shell/MainEntryPoints.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

struct TFoundOption;

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QTimer;
class TActionList;
class TBar;
class TBarButton;
class TBarItem;
class TBarItemLinks;
class TBarSubItem;
class TBaseDDLFrame;
class TSearchTreeList;
class TBarManager;
class TBarPopupMenu;
class TBarRegistry;
class TFormStorage;
class IExplorerTreeNode;
class TImageList;
class TManagerDatabase;
class TMetaDatabase;
class TNavBar;
class TNavBarGroup;
class TSplitter;
class TTabColl;
class TWaitingFrame;
class TExplorerFavorites;
class TfmBaseDBExplorer;

// The kind of an explorer node; menus, actions, drawing, double click and
// drag rules decide by it.
enum TExplorerNodeKind {
  enkServer,
  enkServerCategory,
  enkDatabase,
  enkCategory,
  enkItem,
  enkSchemaCategory,
  enkSchemaItem,
  enkSubItemCategory,
  enkSubItem,
  enkFolder,
  enkWindow,
  enkSubSubItem,
  enkProject
};

// Pictures of the favorite removal commands in the shared image list.
constexpr int ImgRemoveFolder = 605;
constexpr int ImgRemoveFavorite = 187;

// Where a generated script goes.
enum TDestinationType { dtNone, dtEditor, dtClipboard };

// ObjType values of explorer objects that are no object image.
constexpr int eoFolder = -100;      // an object-type folder
constexpr int eoPlaceholder = -101; // a node whose children are not loaded yet
constexpr int eoDatabase = 1000;    // a database node
constexpr int eoSchema = 63;        // a schema node

// Three-state Boolean of the connect-caption caches.
enum TBoolWithUnknown { bwuFalse, bwuTrue, bwuUnknown };

// One entry of a node path: a node's text and its image, from the main
// tree's top level down.
struct TPathEntry {
  QString Text;
  int Image = -1;
};

// A tab of the explorer: a navigation group with a tree that shows a copy
// of one main-tree subtree, found again by its path.
class TTabItem {
public:
  explicit TTabItem(TTabColl *collection = nullptr);
  ~TTabItem();
  TTabItem(const TTabItem &) = delete;
  TTabItem &operator=(const TTabItem &) = delete;

  TTabColl *Collection() const { return FCollection; }
  int Index() const;
  TNavBarGroup *Group() const { return FGroup; }
  void SetGroup(TNavBarGroup *group) { FGroup = group; }
  QString Name() const { return FName; }
  // Captions the group too.
  void SetName(const QString &name);
  // The caption of a tab's group (or of a menu entry) for its name: its
  // ampersands doubled, so that none marks a mnemonic.
  static QString GroupCaption(const QString &name);
  TExplorerTree *TreeList() const { return FTreeList; }
  void SetTreeList(TExplorerTree *tree) { FTreeList = tree; }
  QList<TPathEntry> &Path() { return FPath; }
  const QList<TPathEntry> &Path() const { return FPath; }

  // The number of path entries, one more when entry 0 is a host entry.
  int Level() const;
  // The first database entry among the first three path entries; -1 when none.
  int DBAliasIndexInPath() const;
  QString DBAlias() const;
  void SetDBAlias(const QString &alias);
  // Entry 0 when it is a host entry, else empty.
  QString DBHost() const;
  void SetDBHost(const QString &host);
  // Copies name, tree, group and path.
  void Assign(const TTabItem *source);

private:
  TTabColl *FCollection;
  QPointer<TNavBarGroup> FGroup;
  QString FName;
  QPointer<TExplorerTree> FTreeList;
  QList<TPathEntry> FPath;
};

class TTabColl {
public:
  TTabColl() = default;
  TTabColl(const TTabColl &) = delete;
  TTabColl &operator=(const TTabColl &) = delete;

  int Count() const { return int(FItems.size()); }
  TTabItem *Items(int index) const;
  // Assigns the source to the item at that index.
  void SetItems(int index, const TTabItem *source);
  TTabItem *Add();
  TTabItem *Insert(int index);
  void Delete(int index);
  void Clear() { FItems.clear(); }
  int IndexOf(const TTabItem *item) const;
  // Clears and copies every item of the other collection.
  void Assign(const TTabColl *source);

private:
  std::vector<std::unique_ptr<TTabItem>> FItems;
};

// The editors, dialogs and tools the explorer starts belong to other parts
// of the program, which fill these entries when they are built in; an empty
// entry does nothing (and the explorer says what it would have opened
// through OnMissingEntryPoint, which tests record).
struct TExplorerEntryPoints {
  // Object editors; the result says whether the editor opened.
  std::function<bool(const QString &name, TManagerDatabase *db)> ShowTableEditor;
  std::function<bool(const QString &name, TManagerDatabase *db)> ShowViewEditor;
  std::function<void(const QString &name, TManagerDatabase *db)> ShowProcedureEditor;
  std::function<void(const QString &name, TManagerDatabase *db)> ShowFunctionEditor;
  std::function<void(const QString &name, TManagerDatabase *db)> ShowUDFEditor;
  std::function<void(const QString &name, TManagerDatabase *db)> ShowEventEditor;
  std::function<void(const QString &table, const QString &name, TManagerDatabase *db)>
      ShowTriggerEditor;
  // The modal dialogs of a table's parts; true when they changed something.
  std::function<bool(const QString &table, const QString &column, TManagerDatabase *db, int pos)>
      ShowColumnDialog;
  std::function<bool(const QString &table, const QString &index, TManagerDatabase *db)>
      ShowIndexDialog;
  std::function<bool(const QString &table, TManagerDatabase *db, const QString &key, bool readOnly)>
      ShowForeignKeyDialog;
  std::function<void(const QString &name, int reportType, TManagerDatabase *db)> ShowStoredReport;
  // New objects.
  std::function<void(TManagerDatabase *db, bool inDesigner)> NewTableEditor;
  std::function<void(const QString &table, TManagerDatabase *db)> NewIndexDialog;
  std::function<void(const QString &table, TManagerDatabase *db)> NewForeignKeyDialog;
  std::function<void(const QString &table, TManagerDatabase *db)> NewTriggerEditor;
  std::function<void(TManagerDatabase *db)> NewUDFEditor;
  std::function<void(TManagerDatabase *db)> NewProcedureEditor;
  std::function<void(TManagerDatabase *db)> NewFunctionEditor;
  std::function<void(TManagerDatabase *db)> NewViewEditor;
  std::function<void(TManagerDatabase *db)> NewEventEditor;
  std::function<void(TManagerDatabase *db, int mode)> ShowCreateReportDialog;
  // Host-level objects.
  std::function<void(QObject *host, int image, const QString &name)> ShowHostObjectEditor;
  std::function<void(QObject *host, int image)> NewHostObjectEditor;
  // The create-database dialog on a database with default settings; true
  // on OK, register set when the user asked to register the new database.
  std::function<bool(TManagerDatabase *db, bool &registerIt)> ShowCreateDatabaseDialog;
  // Favorites and scripts.
  std::function<void(TManagerDatabase *db, const QString &sql)> OpenInSQLEditor;
  // A favorite query as its own tab of an SQL editor of its database.
  std::function<void(IExplorerTreeNode *node)> OpenFavoriteQuery;
  // The object selection dialog of a database: the chosen objects as image
  // and display name; false when cancelled.
  std::function<bool(TManagerDatabase *db, QList<QPair<int, QString>> &chosen)> SelectObjects;
  // A generated text into an SQL editor of the database: a new query tab of
  // one that holds text already, else its text, else a new editor.
  std::function<void(TManagerDatabase *db, const QString &sql)> ScriptToSQLEditor;
  std::function<void(TManagerDatabase *db, const QString &fileName)> OpenScriptFile;
  // Closes the script windows of the file; false when one refused.
  std::function<bool(const QString &fileName)> CloseScriptWindows;
  // The script windows of a renamed file follow it.
  std::function<void(const QString &oldFileName, const QString &newFileName)> ScriptFileRenamed;
  // Copies an object into another database by drag and drop.
  std::function<void(TManagerDatabase *from, TManagerDatabase *to, int objectType,
                     const QString &name)>
      DragCopyObject;
  // Copies dragged objects (or a folder of them) into the database dropped
  // on, or a database onto a server (to nil, with that server's object,
  // nil when it has none), through the copy wizard.
  std::function<void(TManagerDatabase *from, TManagerDatabase *to, QObject *host,
                     const QString &hostCaption, int itemImage, bool folder,
                     const QStringList &names)>
      DragCopyDatabase;
  // The PHP page export wizard.
  std::function<void(const QString &sql, const QString &name, TManagerDatabase *db)>
      ShowExportPHPPageWizard;
  // The window of an object: found and closed.
  std::function<QWidget *(const QString &name, int objectType, TManagerDatabase *db)>
      FindObjectWindow;
  // The window of a stored report of that name and kind (31 or 32).
  std::function<QWidget *(const QString &name, int reportKind, TManagerDatabase *db)>
      FindReportWindow;
  // Closes, without questions, every window of a database report of the
  // database (their table was dropped).
  std::function<void(TManagerDatabase *db)> ReleaseReportWindows;

  // --- the tools the explorer's commands hand an object to
  // The export wizard: the object qualified for its database, the proposed file name.
  std::function<void(TManagerDatabase *db, const QString &objectName, const QString &fileName)>
      ShowExportWizard;
  std::function<void(TManagerDatabase *db, const QString &tableName)> ShowExportAsSQLWizard;
  std::function<void(TManagerDatabase *db, const QString &objectName)> ShowImportWizard;
  std::function<void(TManagerDatabase *db, int objectType, const QString &fullName)>
      ShowDuplicateWizard;
  // The duplication wizard on a host-level object of a host.
  std::function<void(QObject *host, int objectType, const QString &name)> ShowHostDuplicateWizard;
  std::function<void(TManagerDatabase *db)> ShowHTMLReportWizard;
  // The generators of insert/update/delete procedures and of a view for a table.
  std::function<void(TManagerDatabase *db, const QString &table)> ShowProcedureGenerator;
  std::function<void(TManagerDatabase *db, const QString &table)> ShowViewGenerator;
  // A procedure (8), function (9) or view (30) made from a table, for a
  // statement kind.
  std::function<void(TManagerDatabase *db, const QString &table, int objectType,
                     TSqlGenerateType kind)>
      CreateObjectFromTable;
  std::function<void(const QString &table, TManagerDatabase *db)> ShowTableProperties;
  // True on OK; the name may have been changed.
  std::function<bool(TManagerDatabase *db, QString &name)> ShowDatabaseProperties;
  std::function<void(TManagerDatabase *db, const QString &name, int objectType)> ShowGrantManager;
  std::function<void(TManagerDatabase *db, const QString &table)> ShowLoadDataWindow;
  std::function<void(TManagerDatabase *db, const QString &table)> ShowSaveDataWizard;
  std::function<void(TManagerDatabase *db)> ShowServerProperties;
  // New host-level objects on a host; their Create entries show only while
  // the editor is built in.
  std::function<void(QObject *host)> NewFederatedServerEditor;
  std::function<void(QObject *host)> NewLogFileGroupEditor;
  std::function<void(QObject *host)> NewTablespaceEditor;

  // Told of every call of an entry that nobody filled: its name and a text
  // of its arguments.
  std::function<void(const QString &entry, const QString &arguments)> OnMissingEntryPoint;
};

TExplorerEntryPoints &ExplorerEntryPoints();
// The entries of the explorer's table by name (OnMissingEntryPoint aside).
QList<TEntrySlot> ExplorerEntrySlots();

// What the explorer asks of the main window and its window manager, which
// fill it when they exist; empty entries do without.
struct TExplorerWindowLinks {
  // Closes every window of the database; false when one refused.
  std::function<bool(TManagerDatabase *db, bool saveDesktop)> CloseAllDBForms;
  // Tells every open child window of a change (NeedRefresh), except the
  // causing window and, with a database, windows of other databases.
  std::function<void(const QString &objectName, const QString &subObjectName,
                     const QString &oldObjectName, TManagerDatabase *db, QWidget *causingWindow,
                     int subObjectType, int objectType)>
      PostNeedRefresh;
  // The open child windows, in the window manager's order.
  std::function<QList<QWidget *>()> Windows;
  std::function<void(TManagerDatabase *db)> RestoreDesktop;
  // A named action of the main window (the explorer's buttons bind to it).
  std::function<QAction *(const QString &name)> MainAction;
  // The main window's explorer panel shows or hides.
  std::function<void(bool visible)> ShowExplorerPanel;
  // Saves the registrations and tells the other instances.
  std::function<void()> SaveRegistrations;
};

TExplorerWindowLinks &ExplorerWindowLinks();

// The explorer window.
class TfmBaseDBExplorer : public TBaseForm, public IDBSubscriber {
  Q_OBJECT
public:
  // A free-floating explorer (a tool window of the main window).
  explicit TfmBaseDBExplorer(QWidget *owner = nullptr);
  ~TfmBaseDBExplorer() override;
  // The docked explorer: filling its parent when the window style is "MDI".
  static void PrepareDocked(TfmBaseDBExplorer *explorer, QWidget *parent);

  // --- window parts
  TNavBar *NavBar() const { return FNavBar; }
  TNavBarGroup *nbgAllDB() const { return FnbgAllDB; }
  TNavBarGroup *nbgWindowsList() const { return FnbgWindowsList; }
  TNavBarGroup *nbgProjects() const { return FnbgProjects; }
  TExplorerTree *MainTree() const { return FMainTree; }
  TTreeList *tlAssistant() const { return FtlAssistant; }
  QWidget *paAssistant() const { return FpaAssistant; }
  QLabel *paObjects() const { return FpaObjects; }
  QPlainTextEdit *mmComment() const { return FmmComment; }
  TSplitter *spBottom() const { return FspBottom; }
  QWidget *paProcess() const { return FpaProcess; }
  TWaitingFrame *frmWaiting() const { return FfrmWaiting; }
  TBarManager *bmDBExplorer() const { return FbmDBExplorer; }
  TBar *ToolBar() const { return FToolBar; }
  TBar *SearchPanel() const { return FSearchPanel; }
  TBar *AssistantBar() const { return FAssistantBar; }
  TActionList *ActionList() const { return FActionList; }
  QTimer *ChangeTimer() const { return FChangeTimer; }
  QTimer *RefreshTimer() const { return FRefresh; }
  TFormStorage *FormStorage() const { return FFormStorage; }
  TBarPopupMenu *PopupMenu(const QString &name) const;
  QAction *Action(const QString &name) const;
  TBarRegistry *BarRegistry() const { return FBarRegistry.get(); }

  // --- state
  TTabColl *Tabs() const { return FTabs.get(); }
  TExplorerTree *CurrentTree();
  void SetCurrentTree(TExplorerTree *tree);
  TTabItem *CurrentTab();
  TExplorerObject *CurrentNodeEO();
  TManagerDatabase *CurrentNodeDB();
  // The main tree is 0, the tree of tab i - 1 is i.
  TExplorerTree *GetTreeLists(int index) const;
  int GetTreeListCount() const;
  int TreeListCount() const { return GetTreeListCount(); }
  TExplorerTree *ProjectsTree() const { return FProjectsTree; }
  bool DisconnectedInvisible() const { return FDisconnectedInvisible; }
  void SetDisconnectedInvisible(bool value);
  bool RefreshingTree() const { return FRefreshingTree; }
  bool RestoringDesktop() const { return FRestoringDesktop; }
  QString SearchText() const { return FSearchText; }
  // A different text is searched at once (from the focused node, selecting the match).
  void SetSearchText(const QString &text);
  // Enter in the search field: searches again even when the text is the same.
  void SearchAgain(const QString &text);
  // The match of the search text from the node (the focused one for none):
  // direction 0 backward, 1 the node itself first, 2 forward.
  TTreeListNode *SearchNode(TTreeListNode *startNode, int direction, bool select);
  // Find Object... over the current tree with the program's find window,
  // and Find Next Object.
  void aFindExecute();
  void aFindNextExecute();
  TSearchTreeList *Finder() const { return FFinder.get(); }
  const QStringList &RecentList() const { return FRecentList; }
  const QList<int> &RecentImages() const { return FRecentImages; }
  int RefreshObjImg() const { return FRefreshObjImg; }
  bool DefaultPos() const { return FDefaultPos; }
  QWidget *ParentControl() const { return FParentControl; }
  bool SkipRenamingInPlace() const { return FSkipRenamingInPlace; }
  TTreeListNode *HintedNode() const { return FHintedNode; }
  QString MainTreeHint() const { return FMainTreeHint; }
  QTimer *MainTreeHintTimer() const { return FMainTreeHintTimer; }
  QColor ObjectTreeCountColor() const { return FObjectTreeCountColor; }
  int FillTasksLockCounter() const { return FFillTasksLockCounter; }
  std::function<void(TManagerDatabase *db)> OnAfterUnregisterDB;

  // The pending change notification of the cascade refresh.
  QString ChangedObjectName() const { return FChangedObjectName; }
  QString ChangedSubObjectName() const { return FChangedSubObjectName; }
  int ChangedObjectType() const { return FChangedObjectType; }
  int ChangedSubObjectType() const { return FChangedSubObjectType; }
  QString ChangedObjectOldName() const { return FChangedObjectOldName; }

  // --- node kinds and categories
  virtual TExplorerNodeKind GetNodeKind(TTreeListNode *node);
  int GetNodeCategory(TTreeListNode *node);
  int GetParentImage(TTreeListNode *node);
  // The image of the node's parent, also for a top-level node of a tab.
  int ParentImage(TTreeListNode *node);
  // The tab whose tree holds the node, or none (the main tree).
  TTabItem *TabOfTree(const TTreeList *tree) const;
  void FocusAndSelectNode(TTreeListNode *node);
  // The registered database of a node's object, or of the database named by
  // a node without one.
  TManagerDatabase *NodeDatabase(TTreeListNode *node) const;
  // The registered databases of the repository.
  static QList<TManagerDatabase *> RegisteredDatabases();
  // The registered databases in order, those of one host moved together.
  static QList<TManagerDatabase *> DatabasesGroupedByHost();
  // The registered database of an alias (compared exactly), or none.
  static TManagerDatabase *RegisteredDatabase(const QString &alias);

  // --- life cycle, settings, appearance (6.161)
  void ShowInspector(bool visible);
  void LoadSettings();
  void SaveSettings();
  void SetDefaults();
  QString FormsKey() const;
  QString GetLastSelectedDB();
  void StoreLastSelectedDB(const QString &alias);
  // The main window's stored value "MDISQLAssistantHeight".
  void ApplyAssistantHeight(const QVariant &height);
  void ApplyActiveScheme(QObject *component) override;
  void RefreshStyle() override;
  void LoadShortCuts() override;
  bool CanCloseByShortCut() const override { return false; }
  void SetHelpContext() override;
  QString GetToolbarLayoutKey(bool ownLayout) const override;
  void RefreshOptions() override;
  void aResizeExecute();
  void aToggleSQLAExecute();
  void aToggleToolbarExecute();
  QString DisconnectFromDBCaption() const { return FDisconnectFromDBCaption; }
  QString DisconnectFromDBOnHostCaption() const { return FDisconnectFromDBOnHostCaption; }

  // --- building the tree (6.185) and database nodes (6.162)
  void FillObjectsTree();
  void ApplySortByAliases();
  void ApplyShowTableSubObjects();
  void SyncHostDatabaseNodes(TTreeListNode *hostNode, const QString &hostCaption);
  void SyncHostNodeAndSort(TTreeListNode *node, const QString &hostCaption);
  virtual int MainTreeCompare(TTreeListNode *node1, TTreeListNode *node2);
  void MainTreeExpanding(TTreeListNode *node, bool &allow);
  void ExpandNodeCopies(TTreeListNode *node);
  void SetHintTimer(int interval, bool enabled, const std::function<void()> &handler);
  void HideNodeHint();
  bool IsNodeFilled(TTreeListNode *node) const;
  void RefreshDatabaseNode(TManagerDatabase *db, bool addSpecialFolders, bool reload,
                           bool refreshWindows, bool keep);
  void RefreshObjectTypeNode(int objectType, TManagerDatabase *db, bool reload, bool refreshWindows,
                             bool forceDetails, bool refreshSubObjects, bool hidePanel);
  void RefreshSpecialFolder(int objectType, TManagerDatabase *db, bool reload);
  void AddObjectToObjectsTree(TExplorerObject *object, int nodeImgIndex, const QString &fileName);
  void AddObjectToObjectsTree(TMetaNamedItem *object, const QString &fileName);
  // The waiting frame's loading text while the progress panel shows.
  virtual void ShowLoadingProgress(const QString &text, int count);
  // The child of a node found by its text: binary search in the node's sort
  // mode, in the other mode, then a linear search.
  TTreeListNode *FindChildByText(TTreeListNode *parent, const QString &text);
  TTreeListNode *FindChildByImage(TTreeListNode *parent, int image);
  // The fill-task counter (action menus wait while it is raised).
  void BeginFillTasks() { ++FFillTasksLockCounter; }
  // On reaching zero the Tasks sub-menu is filled for the focused node.
  void EndFillTasks();
  // The Tasks sub-menu for a node, unless locked or hidden.
  void FillTasksMenu(TTreeListNode *node);

  // --- tree events (6.163)
  void MainTreeSelectionChanged(TExplorerTree *tree);
  void MainTreeFocusedNodeChanged(TExplorerTree *tree, TTreeListNode *previous,
                                  TTreeListNode *focused);
  virtual TBarPopupMenu *MainTreeContextPopup(TExplorerTree *tree, TTreeListNode *node);
  void MainTreeCustomDrawDataCell(TExplorerTree *tree, QPainter *painter,
                                  const QStyleOptionViewItem &option, TTreeListNode *node,
                                  bool &done);
  // A node drawn in the shadow colour as a placeholder.
  virtual bool IsGreyPlaceholder(TTreeListNode *node);
  // A folder-like node with loaded children: bold as the count says.
  virtual bool IsNodeCaptionBold(TTreeListNode *, TExplorerNodeKind, int count) {
    return count >= 1;
  }
  virtual void MainTreeDblClick(TExplorerTree *tree);
  // True when the key was consumed.
  bool MainTreeKeyDown(TExplorerTree *tree, QKeyEvent *event);
  void MainTreeMouseMove(TExplorerTree *tree, const QPoint &pos);
  void MainTreeExpanded(TExplorerTree *tree, TTreeListNode *node);
  void MainTreeDeletion(TTreeListNode *node);
  virtual void MainTreeDragOver(TExplorerTree *tree, TTreeList *source, TTreeListNode *target,
                                const QPoint &pos, bool &accept);
  void MainTreeDragDrop(TExplorerTree *tree, TTreeList *source, TTreeListNode *target,
                        const QPoint &pos);
  // The tree's own move at the end of a drag: done when handled, copy when
  // the nodes were copied rather than moved.
  virtual void MainTreeMoveTo(TExplorerTree *tree, TTreeListNode *attachNode,
                              const QList<TTreeListNode *> &nodes, bool &isCopy, bool &done);
  void MainTreeEditing(TExplorerTree *tree, TTreeListNode *node, bool &allow);
  void MainTreeEdited(TExplorerTree *tree, TTreeListNode *node, const QString &text);
  bool EditNode(TTreeListNode *node);
  void OpenDatabaseObject(TManagerDatabase *db, const QString &name, const QString &parentName,
                          int objectType, const QString &nameSpace, int subType);
  void ApplyNodeRename(TTreeListNode *node, const QString &newText, const QString &oldText);
  void RenameInTabPaths(const QList<TTreeListNode *> &copies, const QString &oldText);
  // The renamed object's other nodes of the main tree (a trigger stands in the
  // database's folder and under its table) and its rows in the panel's list.
  void RenameOtherNodesOfObject(TTreeListNode *node, const TExplorerObject *oldObject,
                                const TExplorerObject *newObject);
  void RenameInAssistantList(const TExplorerObject *oldObject, const TExplorerObject *newObject);
  bool IsSystemObjectNode(TTreeListNode *node);
  // Every window hears that an object got a new name.
  void RenameNotification(TExplorerObject *oldObject, TExplorerObject *newObject);
  void RenameNotification(TManagerDatabase *db, const QString &oldName, const QString &newName,
                          const QString &nameSpace, int imgIndex);
  // A schema-like container got a new name: its node and the namespaces below.
  void RenameSchema(TManagerDatabase *db, int imgIndex, const QString &oldName,
                    const QString &newName);
  void aRenameObjectExecute();
  // Drops the selected nodes of a tree or of the object list; false only
  // when a confirmed drop failed to commit.
  bool DropSelNodes(TTreeList *treeList, bool confirm);
  // Removes a dropped object's node and its copies.
  void DeleteNodeFromTree(TTreeListNode *node, QMap<QString, int> *refreshedObjs,
                          bool &wasNotification);
  void DropDB();
  // The host of a node (the explorer's focused node for the object list):
  // false when it is below no host node.
  bool GetNodeHost(TTreeListNode *node, QString &hostName, QString &hostPort,
                   TDBConnectionType &connectionType);
  // A host-level object: an item or sub-item whose object has no database.
  virtual bool IsHostObject(TTreeListNode *node);
  // --- script-to (the two sub-menus of the operations and database menus)
  // The focused node's object for a database, item or sub-item node.
  TExplorerObject *GetScriptObject();
  // The buttons of the statement kinds the focused object offers.
  void ScriptPopup();
  // A button's text to its destination.
  void ScriptTo(TSqlGenerateType kind, TDestinationType destination);
  // The tree's edit and drop tests for the focused node.
  bool CanEditFocusedObject();
  bool CanDropFocusedObject();
  int CountSiblingsNamed(TTreeListNode *node, const QString &caption, int image) const;
  // The last in-place editing: the text the node had before.
  QString OldObjName() const { return FOldObjName; }
  void aEditObjectExecute();
  void aDropObjectExecute();
  void aNewObjectExecute();
  // Whether the last drag was accepted by the rules of the tree.
  bool DragProcessed() const { return FDragProcessed; }

  // --- registrations (6.165, 6.179)
  // 0xB205 and its codes.
  void ExplorerCommand(int code, const QVariant &argument);
  // The alias walk over the databases a registration wizard produced; true
  // when it ran to the end (not aborted). The databases stay the caller's.
  bool RegisterWizardDatabases(const QList<TManagerDatabase *> &databases, bool addTab);
  // The registration properties of the focused node's database at a page,
  // or at a found option when one is given.
  void ExecuteRegistrationInfo(int tabID, const TFoundOption *option = nullptr);
  // The registration properties of the database with the alias, opened at
  // a found option (the option finder); false when there is no such database.
  bool RegisterDBInfoWithFind(const QString &alias, const TFoundOption &option);
  void aHostRegInfoExecute();
  void ApplyRegistrationChange(TManagerDatabase *db, const QString &oldHostCaption,
                               const QString &oldAlias, TTreeListNode *node);
  void ExternalRegistrationChanged() { NotifyDBListChanged(); }
  // The registration manager's ways into the tree: a database it registered,
  // and the properties of a registration edited from its list (true when
  // confirmed; its nodes, tabs and keys follow then).
  void AddRegisteredDatabase(TManagerDatabase *db);
  bool EditRegistrationFromManager(TManagerDatabase *db);
  // A connected database's node built anew after its registration changed
  // which object kinds it shows (its favorite objects are kept first).
  void RebuildDatabaseNode(TManagerDatabase *db);
  void NotifyDBListChanged();
  void RemoveDatabaseFromExplorer(TManagerDatabase *db);
  void UnregisterHost(const QString &hostName, const QString &hostPort,
                      TDBConnectionType connectionType, bool ask);
  void BeginUnregisteringHost() { FIsUnregisteringHost = true; }
  void EndUnregisteringHost() { FIsUnregisteringHost = false; }
  bool IsUnregisteringHost() const { return FIsUnregisteringHost; }

  // --- connecting, closing, refreshing (6.164, 6.187)
  bool CloseDatabase(TManagerDatabase *db);
  virtual void aConnectToDbExecute();
  virtual void aDisconnectFromDBExecute();
  void aRefreshExecute();
  virtual void aTestConnectExecute();
  // Grants on the focused object: only a server kind's explorer knows how.
  virtual void aGrantsExecute() = 0;
  void ConnectToDatabases(const QList<TManagerDatabase *> &databases);
  // OpenDatabase with the desktop, the error naming the database.
  void OpenDatabaseAtStartUp(TManagerDatabase *db);
  bool DisconnectFromAll();
  QList<TManagerDatabase *> GetConnectedDatabases();
  bool IsRegistered(TManagerDatabase *db);
  bool IsConnected(TMetaDatabase *db);
  TManagerDatabase *GetFirstActiveDB();
  TManagerDatabase *GetSelectedDatabase();
  TManagerDatabase *GetFocusedDatabase();
  // The system's up-time in seconds (a clock of its own in tests).
  static std::function<qint64()> &UpTimeSeconds();
  // The database is being connected, respectively closed, by the explorer.
  bool IsConnecting(TManagerDatabase *db) const;
  bool IsClosing(TManagerDatabase *db) const;
  // Saves the registrations (and tells the other instances).
  void SaveRegistrations();
  // Whether a slow database keeps refreshing all its objects on connection.
  virtual void AskNotRefreshOnConnect(TManagerDatabase *db, bool &refreshOnConnect);
  // Stores the favorite objects and the registry favorite queries of a
  // database; a failure is shown.
  void SaveFavoriteObjects(TManagerDatabase *db);

  // --- the user-kept folders of a database: favorites and scripts
  TExplorerFavorites *Favorites() const { return FFavorites.get(); }
  // Reads a favorite or script folder (kinds 111, 29, 170, 177) afresh.
  void FillUserFolder(TTreeListNode *folder, int objectType, TManagerDatabase *db);
  // The store hears of a favorite renamed in the tree.
  void FavoriteRenamed(TTreeListNode *node, const QString &oldName);
  // Stores the registry favorites of the database and shows the error of
  // the step before, or else the store's own.
  void SaveRegistryFavoritesAfter(TManagerDatabase *db, std::exception_ptr error);
  // A favorite was renamed or edited: the panel under the tree, when it shows
  // a favorite or a favorites folder, shows the favorite as it is now.
  void ShowChangedFavoriteDetails();
  // Remove Object (false) and Delete Favorite (true) on the selection.
  void RemoveFavoriteSelection(bool forDeleteFavorite);
  void RemoveFavoriteObjects() { RemoveFavoriteSelection(false); }
  // Drop Script on the selected scripts.
  void DropScripts();
  // A script dragged onto a folder of its area.
  void MoveScript(TTreeListNode *folder, TTreeListNode *script);
  // The actions of favorites and scripts.
  void aCreateScriptExecute();
  void aRenameScriptExecute();
  void aNewScriptFolderExecute();
  void aRenameScriptFolderExecute();
  void aDropScriptFolderExecute();
  void aCreateFavoriteExecute();
  void aEditFavoriteExecute();
  void aOpenFavInNewSqlEditorExecute();
  void aDeleteFavoriteExecute();
  void aCopyUserItemToClipboardExecute();
  // A user folder in a favorites branch: below the focused node, or at the
  // top of the database's favorite objects.
  void NewFavoriteFolder(bool rootLevel);
  void aNewSubFolderExecute();
  void aNewRootFolderExecute();
  void aRenameFolderExecute();
  // Objects the user picks go into the focused favorite-objects folder.
  void aAddObjectExecute();
  // Set Directory for Local Scripts...: the database's script directory.
  void aSelectScriptDirExecute();
  // Nodes dragged onto a favorites root or folder: favorites move there,
  // other objects are added as favorite objects; false when the target
  // takes no favorites.
  bool MoveIntoFavorites(TTreeListNode *target, const QList<TTreeListNode *> &nodes);

  // --- cascade refresh (6.175)
  void CascadeRefresh(const QString &changedObjectName, int changedObjectType,
                      int changedSubObjectType = 0, const QString &subObjName = QString(),
                      QWidget *causeRefreshForm = nullptr, TManagerDatabase *db = nullptr,
                      const QString &changedObjectOldName = QString());
  void NotifyObjectChanged(const QString &changedObjectName, int changedObjectType,
                           int changedSubObjectType = 0,
                           const QString &changedSubObjectName = QString(),
                           QWidget *causeRefreshForm = nullptr, TManagerDatabase *db = nullptr,
                           const QString &changedObjectOldName = QString());
  void RefreshTimerTimer();
  void ChangeTimerTimer();
  void RefreshObjects(int objectType, TManagerDatabase *db, bool singleRefresh,
                      bool refreshSameNodes, bool collChanged, bool forceRefresh);
  TTreeListNode *GetObjectNode(TManagerDatabase *db, int imgIndex, const QString &objNameSpace,
                               const QString &displName);
  TTreeListNode *FindObjectNode(int imgIndex, TManagerDatabase *db, const QString &nameSpace,
                                const QString &displName);
  // The display name GetObjectNode compares (the object's display name here).
  virtual void GetObjectNodeDisplayName(TExplorerObject *object, QString &name);
  void RefreshSubObjectsOfNode(TTreeListNode *node);
  void RefreshFavoriteObjectCopies(TExplorerObject *object);
  void FindFavoriteObjectCopies(QList<TTreeListNode *> &list, TManagerDatabase *db,
                                const QString &fullName, int imgIndex);
  void UpdateObjectState(TMetaNamedItem *object);
  void NodeChanged(TTreeListNode *node, const QString &oldName, int oldIcon);
  void RefreshAllDatabases();
  void RefreshObjectRootNodes();

  // --- user tabs: each shows one branch of the main tree and follows it
  // A tab of the node's branch. Without a name the user is asked, the
  // generated one proposed; none when cancelled or the node has no
  // counterpart in the main tree.
  TTabItem *CreateTabFromNode(TTreeListNode *node, const QString &name = QString());
  void CloseTab(TTabItem *tab);
  // The tab's navigation group with its tree.
  void CreateTabGroup(TTabItem *tab, int image);
  // The node's children become the tree's top level.
  void FillTabTree(TExplorerTree *tree, TTreeListNode *node);
  // The tab shows only the node "Double click here to load objects".
  void ResetTabTree(TTabItem *tab);
  // The tab's tree shows only one node with the text and no image; init
  // sets up its explorer object. Nothing for a tab without a tree.
  void SetTabSingleNode(TTabItem *tab, const QString &text,
                        const std::function<void(TExplorerObject &)> &init);
  // Resolves the tab's path with loading, then refreshes it (a double
  // click on the load node).
  void LoadTabBranch(TTabItem *tab);
  // The generated name and the path of a tab made from the node.
  void NameNewTab(TTabItem *tab, TTreeListNode *node);
  void BuildNodePath(TTreeListNode *node, QList<TPathEntry> &path, bool foldersAsEmpty);
  // The node of a path in a tree; placeholderHit tells that the walk met a
  // node whose children were not loaded (loaded when loadPlaceholders).
  TTreeListNode *FindNodeByPath(TExplorerTree *tree, const QList<TPathEntry> &path,
                                bool loadPlaceholders, bool &placeholderHit);
  // The main-tree node a tab is rooted at, or none.
  TTreeListNode *TabRootNode(TTabItem *tab);
  TTabItem *FindTabByTree(const TTreeList *tree) const { return TabOfTree(tree); }
  // The tab of a group; none for the databases group.
  TTabItem *FindTabByGroup(const TNavBarGroup *group) const;
  // A tab's copy of a main-tree node; isRoot when the node is the tab's root
  // (the copy is then none: the root is the whole tree).
  TTreeListNode *FindTabNode(TTreeListNode *mainNode, TTabItem *tab, bool &isRoot);
  // A node's main-tree counterpart and its copies in the other tabs
  // (Nodes, the main node first), and the tabs that show the node as a
  // whole: rooted at it (withRootTabs) or below it (withSubTabs). With only
  // a tab, the tab's root stands for the node.
  struct TNodeCopies {
    QList<TTreeListNode *> Nodes;
    QList<TTabItem *> WholeTabs;
  };
  TNodeCopies GetNodeCopies(TTabItem *tab, TTreeListNode *node, bool withSubTabs,
                            bool withRootTabs);
  // The node and its copies.
  QList<TTreeListNode *> GetNodeCopies(TTreeListNode *node);
  // The node to focus when a node goes: next sibling, previous, else parent.
  static TTreeListNode *GetNodeAfterDeletion(TTreeListNode *node);
  // The tabs hear of a node added, deleted or rebuilt in a tree.
  void NodeAdded(TTreeListNode *node);
  void NodeDeleted(TTreeListNode *node, bool freeNode = true);
  void MainTreeNodeChanged(TTreeListNode *node);
  TTreeListNode *TabNodeToMainTreeNode(TTreeListNode *node);
  // The navigation pane's active group changed.
  void NavBarActiveGroupChanged();
  // The user tabs under a key, and all of them at once under the explorer's.
  void LoadTabs(const QString &key);
  void SaveTabs(const QString &key);
  void StoreTabs();
  QString TabsKey() const;
  void aNewTabExecute();
  void aDeleteTabExecute();
  void aRenameTabExecute();
  // The window list's focused window becomes the active one.
  void ActivateWindowOfNode();
  // The Recent sub-menu as it opens: one button per entry of a connected
  // database (entries of others go); the number of buttons.
  int bsiRecentPopup();
  void RecentItemClick(TBarItem *item);
  virtual void OpenObjectByDisplayName(const QString &alias, const QString &displayName, int image);
  // Whether a recent entry (its context in brackets, its image) is offered
  // now: 1 yes, 0 not now, -1 never again (the entry goes).
  virtual int RecentEntryAvailability(const QString &context, int image);
  // Quick Jump to Database: one button per registered database.
  void bsiDBsPopup();
  void QuickJumpClick(TBarItem *item);
  // "name [alias]" as the recent list writes an entry.
  static QString RecentEntryText(const QString &objectName, const QString &alias);
  // The object's name and the alias of a recent entry, also when the alias
  // holds brackets itself.
  static void SplitRecentEntry(const QString &entry, QString &name, QString &alias);
  // The entry moves to the top (made when new); beyond 100 times RecentCount the last goes.
  void AddRecentItem(const QString &alias, const QString &name, int image);

  // --- the SQL assistant panel
  // The caption line: the node's path (a tab's path in front).
  void SetAssistantCaption(TTreeListNode *node);
  // The list's columns for a kind code (node kind * 1000 + image).
  void CreateAssistantColumnsFor(int code, int category, TExplorerNodeKind kind);
  // The list's rows for a node of the kind.
  void FillAssistantList(TExplorerTree *tree, TExplorerNodeKind kind, int image,
                         TTreeListNode *node);
  // Focuses a table's node ("schema.table" or "table"); false when not found.
  bool GetTableInAssistant(TManagerDatabase *db, const QString &fullTableName);
  void tlAssistantDblClick();
  virtual void aEditObjectsExecute();
  void aDropObjectsExecute();
  void aAddObjectsExecute();
  void pmAssistantPopup(TBarPopupMenu *menu);
  // The panel's DDL frame (made when asked), shown for DDL, favorite texts
  // and script previews.
  TBaseDDLFrame *DDLFrame(bool create = false);

  // --- IDBSubscriber
  void DatabaseConnected(TMetaDatabase *) override {}
  void DatabaseDisconnecting(TMetaDatabase *) override {}
  void DatabaseDisconnected(TMetaDatabase *) override {}
  bool CanDisconnect(TMetaDatabase *) override { return true; }
  bool UsesDatabase(TMetaDatabase *database) override { return IsConnected(database); }

  // --- the virtual operations, in slot order ---------------------------------
  virtual void CreateQueryView(TExplorerObject *) {}
  virtual void CreateQueryProc(TExplorerObject *) {}
  virtual void AfterSyncDatabases() {}
  virtual bool HasObjectProperties(TTreeListNode *node, TExplorerNodeKind kind);
  virtual bool CanDuplicateNode(TTreeListNode *node, TExplorerNodeKind kind);
  virtual void InitTabTree(TTabItem *tab);
  virtual void RefreshTab(TTabItem *tab);
  virtual void RefreshTabsOfDatabase(TManagerDatabase *db);
  virtual bool IsMultiEditAllowed(TTreeList *tree);
  virtual void ShowFocusedNodeDetails();
  virtual void ShowObjectDetails(TTreeListNode *node) = 0;
  virtual bool ReloadObjectsOnRefresh() { return false; }
  virtual void RenameMetaObject(TMetaNamedItem *object, const QString &newName);
  // Renames the focused node's object to caption; the node shows the new
  // name only once the server has it.
  virtual bool RenameNodeInPlace(const QString &caption);
  // Closes the objects' windows, marks them for drop and commits; false
  // when nothing was marked or the commit was declined (the nodes stay).
  virtual bool DropNodeObjects(const QList<TTreeListNode *> &list, TManagerDatabase *db,
                               const QString &hostName, const QString &port,
                               TDBConnectionType connectionType);
  virtual void AfterDropNodes(const QList<TTreeListNode *> &,
                              const QList<TRefreshableMetaCollection *> &) {}
  // Leaves out the report table the user keeps, then asks (with confirm).
  virtual bool ConfirmDrop(QList<TTreeListNode *> &list, bool confirm);
  virtual void CommitDrop(TManagerDatabase *db, const QList<TTreeListNode *> &list);
  virtual void DoDropHostCommit(const QString &, const QString &, TDBConnectionType,
                                const QList<TTreeListNode *> &) {}
  virtual void AfterNodeRemoved(TTreeListNode *) {}
  virtual bool RemoveDroppedObject(TMetaNamedItem *object);
  virtual bool IsRenameAllowed(TTreeListNode *node) = 0;
  virtual void GetDatabaseInfo(TManagerDatabase *db, QString &text) = 0;
  virtual void CreateAssistantColumns(int image) = 0;
  virtual void FillAssistantObjectList(TManagerDatabase *db, const QString &objectName,
                                       int image) = 0;
  virtual bool ConnectDatabase(TManagerDatabase *db);
  // Connects the database, the wait for the server off the window's thread;
  // false when a handler refused or the user cancelled, failures raised.
  // waitedMs, when given, gets the time spent waiting for the server.
  bool ConnectOffTheWindowsThread(TManagerDatabase *db, qint64 *waitedMs = nullptr);
  virtual bool CanConnectDatabase(TManagerDatabase *) { return true; }
  virtual bool DisconnectDatabase(TManagerDatabase *db);
  // Enables, checks and captions every action from the focused node.
  virtual void UpdateActions();
  // The captions naming the focused object (and the selection's size).
  void UpdateActionCaptions(TTreeListNode *node, TExplorerNodeKind kind);
  void UpdateRefreshCaption(TTreeListNode *node, TExplorerNodeKind kind, int category);
  // The selected nodes are all folders, all favorite queries, all scripts or
  // all other nodes.
  bool IsSelectionHomogeneous();
  // The operations and database menus prepare their entries as they open.
  virtual void pmOperationsPopup(TBarPopupMenu *menu);
  virtual void pmDatabasePopup(TBarPopupMenu *menu);
  void pmFavoriteObjectsPopup(TBarPopupMenu *menu);
  void pmFavoriteQueriesPopup(TBarPopupMenu *menu);
  void pmFavoriteQueriesCloseUp();
  void pmScriptsPopup(TBarPopupMenu *menu);
  void pmWindowListPopup(TBarPopupMenu *menu);
  void UpdateScriptActions();
  // The Properties buttons: project, object, registration or host properties.
  void bbPropsClick();

  // --- the Create button and its drop-down
  // The entries of the drop-down for the focused node's database (the
  // current database when it has none).
  void pmCreatePopup();
  // A Create entry or the Create button: what to create follows its kind.
  void bbCreateTableClick(TBarItem *sender);
  // The kind the Create button creates now (-1 none).
  int CreateButtonKind() const { return FCreateButtonKind; }
  virtual bool IsCreateButtonEnabled();

  // --- hand-overs to the tools
  virtual void bbDuplicateClick();
  void aHtmlReportExecute();
  void aCreateSUIDProcsExecute();
  void aCreateUIDViewExecute();
  void aCreateQueryProcExecute();
  void aCreateQueryViewExecute();
  void aObjPropsExecute();
  // Closes the windows of the window list's focused database (the current
  // database outside the window list).
  void bbCloseDBWindowsClick();
  void aCloseCurrentExecute();
  void ClearRecentList(TManagerDatabase *db);
  void ClearRecentButtons();
  // The explorer's designed toolbar layout comes back.
  void ResetToolBar();
  // The tab of the window-list group.
  TTabItem *WindowListTab() const;
  // The window manager's 0x476: the window list is rebuilt while shown.
  void WindowListChanged(int code);
  virtual bool CanTestConnection(TTreeListNode *node);
  virtual TTreeListNode *CreateObjectRootNode(TExplorerTree *tree, TManagerDatabase *db,
                                              const QString &nameSpace, int objectType);
  virtual TTreeListNode *FindHostNode(TExplorerTree *tree, TManagerDatabase *db);
  virtual TTreeListNode *GetDatabaseParentNode(TManagerDatabase *db);
  // What goes when a database node goes: its host too when it holds nothing else.
  virtual TTreeListNode *RemovableDatabaseNode(TTreeListNode *node);
  virtual TTreeListNode *InsertObjectNode(TTreeListNode *parentNode, TTreeListNode *beforeNode,
                                          const QString &displayName, int objectType,
                                          TManagerDatabase *db, const QString &nameSpace,
                                          int nodeImgIndex, const QString &fileName);
  virtual bool EditHostRegistration(QString &, QString &, TDBConnectionType &, bool &) {
    return true;
  }
  // Enables the drop-down's entries for a database (none: nothing to create in).
  virtual void UpdateCreateMenu(TManagerDatabase *db);
  virtual void FillObjectNodes(TTreeListNode *folderNode, TRefreshableMetaCollection *collection,
                               bool reload, int image) = 0;
  virtual void BeforeRefreshDatabase(TManagerDatabase *, bool) {}
  virtual void AfterRefreshDatabase(TManagerDatabase *) {}
  virtual bool IsDatabaseShown(TManagerDatabase *) { return true; }
  virtual void BeforeFillObjectsTree(TExplorerTree *) {}
  virtual void AfterDatabaseConnected(TManagerDatabase *) {}
  virtual void FillHostNodes();
  virtual void InitTabRootNode(TTabItem *tab, TTreeListNode *node, int pathIndex);
  virtual void RunDataTransfer(int mode);
  virtual void RefreshObjectType(int objectType, TExplorerObject *object);
  virtual void GetConnectingCaption(TManagerDatabase *db, QString &text);
  virtual int GetDefaultNodeCategory(TTreeListNode *node);
  virtual TExplorerNodeKind GetTopLevelNodeKind(TTreeListNode *node, int level);
  virtual void GetSystemObjectTypes(QList<int> &images) { images = {2}; }
  virtual bool PromptNewObjectName(const QString &typeName, QString &name);
  virtual void GetNodeDatabaseSuffix(TTreeListNode *node, QString &text);
  virtual int CountConnectedDatabases(TTreeListNode *node);
  virtual void InitDatabaseNode(TTreeListNode *node, TManagerDatabase *db);
  virtual void InitHostNode(TTreeListNode *node, TManagerDatabase *db);
  virtual void RemoveHostNode(const QString &, const QString &, TDBConnectionType) {}
  virtual void DrawObjectNodeExtras(QPainter *, const QStyleOptionViewItem &, TTreeListNode *) {}
  virtual void UnregisterHostNode(TTreeListNode *node);
  virtual void UpdateConnectionActions(TExplorerObject *object, TExplorerNodeKind kind);
  virtual void UpdateExtraActions(TTreeListNode *node);
  virtual bool IsHostRegistrationSupported() { return false; }
  virtual bool ReconnectHost(const QString &, const QString &, TDBConnectionType) { return true; }
  virtual void AfterHostRegistrationChanged(TTreeListNode *, const QString &, const QString &,
                                            TDBConnectionType) {}
  virtual void GetUnregisterHostPrompt(QString &text);
  virtual void FillTasks(TTreeListNode *) {}
  virtual bool IsDatabaseLoadedLazily(TTreeListNode *node);
  virtual bool LoadNodeChildren(TTreeListNode *node);
  virtual int GetNodeLevelKind(TTreeListNode *node);
  virtual bool CanShowRegistrationInfo(TTreeListNode *) { return true; }
  virtual void RefreshNodeOfObject(TMetaNamedItem *object, TTreeListNode *node);
  virtual QWidget *FindWindowOfObject(TExplorerObject *object);
  virtual void OpenFocusedObject(int mode);
  virtual void GetBarsRegistryKey(QString &key);
  virtual void ConnectSelected(TTreeListNode *node);
  virtual void ShowObjectProperties(TExplorerObject *) {}
  virtual void GetObjectNodeText(TExplorerObject *object, QString &text);
  virtual void DrawNodeText(QPainter *painter, const QStyleOptionViewItem &option,
                            TTreeListNode *node, const QString &text, bool &done);
  virtual void FillProjects(TTabItem *tab);
  virtual void AfterHideDisconnected(TExplorerTree *) {}
  virtual void FillWindowList(TTabItem *tab);
  virtual void GetNodeHint(TTreeListNode *node, QString &hint);
  virtual int GetScriptDirMenuIndex() { return -1; }
  virtual int GetObjPropsIndexInOperations() { return -1; }
  virtual int GetObjPropsIndexInDatabase() { return -1; }
  virtual int GetExternalToolsIndex() { return -1; }
  virtual TTreeListNode *AddWindowListNode(TTabItem *tab, QWidget *window, TTreeListNode *root);
  virtual bool IsRefreshAllowed(TExplorerObject *object) { return object != nullptr; }
  // Whether the database's connection still answers (or was opened again);
  // false once the user was told and the database closed. The base has no
  // way to ask the server and answers true.
  virtual bool VerifyDatabaseConnection(TManagerDatabase *) { return true; }
  virtual void UpdateDatabaseNodeImage(TTreeListNode *node, TManagerDatabase *db);
  virtual void UpdateHostNodeImage(TTreeListNode *node, QObject *host);
  virtual bool IsSameNodeName(TTreeListNode *node, const QString &name);
  virtual bool IsSameImage(int image1, int image2) { return image1 == image2; }
  virtual bool CanMoveDatabaseToOtherHost() { return false; }
  virtual int GetSchemaFolderImage() { return 77; }
  virtual bool CanMoveToFavoriteFolder(int) { return true; }
  virtual void AfterHostDisconnected(TTreeListNode *) {}
  virtual void LoadDisconnectCaptions();
  virtual void GetStorageSectionName(QString &name) { name = QStringLiteral("DBExplorer"); }
  virtual void AddAdminToolItems();
  virtual void AddToolItems();
  virtual void GetNodeParentName(TExplorerObject *object, QString &name);
  virtual void GetDefaultFavoriteName(int, TTreeListNode *, QString &,
                                      const std::function<bool(const QString &)> &) {}
  virtual bool CanSortNodes(TTreeListNode *, TTreeListNode *) { return true; }
  virtual TTreeListNode *GetDBRootNode(TExplorerTree *tree, TManagerDatabase *db);
  virtual void RefreshHostObjects(const QString &, const QString &, bool, TDBConnectionType) {}
  virtual bool IsDefCaseSensSort() { return true; }
  virtual void ClearRecent(const QString &alias);
  virtual void AddRecent(QWidget *editorWindow);
  virtual void AddDatabaseToTree(TManagerDatabase *db, bool addTab);
  virtual void AddHostToTree(QObject *, bool) {}
  virtual bool OpenDatabase(TManagerDatabase *db, bool restoreDesktop);
  virtual void CloseHost(QObject *) {}
  // The registration properties at a page (-1 the default); true when
  // accepted (the registrations are then saved).
  virtual bool ShowDBRegistrationProps(TManagerDatabase *db, bool &needOpen, bool &needRefresh,
                                       int tabID);
  // The same, opened at a found option instead of a page.
  bool ShowDBRegistrationPropsAt(TManagerDatabase *db, bool &needOpen, bool &needRefresh,
                                 const TFoundOption &option);
  virtual void UnregisterDatabase(TManagerDatabase *db, bool ask);
  virtual void RegisterNewDatabase(TManagerDatabase *db, bool showDialog);
  virtual void ShowRegisterDBDialog(bool singleDB = true, const QString &hostName = QString(),
                                    const QString &dbName = QString());
  // Opens the registration manager on the template database.
  virtual void ShowRegisterDBManagerDialog(const QString &hostName = QString(),
                                           const QString &dbName = QString());
  virtual void CreateDB() = 0;
  virtual void ShowHostRegistrationPropsEx();
  virtual bool OpenObject(TExplorerObject *object, bool setActiveIfOpened) = 0;
  virtual bool OpenHostObject(const QString &hostName, const QString &hostPort,
                              TDBConnectionType connectionType, TExplorerObject *object);
  // A host-level node about to be opened still has its object (else the
  // user is told and the node goes).
  virtual bool IsHostObjectAvailable(TTreeListNode *) { return true; }
  virtual void ShowObjectByName(const QString &linkName, TManagerDatabase *db) = 0;
  virtual void RefreshSubObjects(const QString &displName, int imgIndex, TManagerDatabase *db);
  virtual void AddObjectToObjectsTree(const QString &name, int objectType, const QString &fileName,
                                      int nodeImgIndex, const QString &nameSpace,
                                      TManagerDatabase *db);
  virtual void RemoveObjectFromObjectsTree(const QString &objectName, int imgIndex,
                                           TManagerDatabase *db);
  // An object renamed in its editor: its node goes, the node of its new name
  // comes in its place in name order and takes the focus the old one had.
  void RenameObjectInObjectsTree(const QString &oldName, const QString &newName, int objectType,
                                 TManagerDatabase *db);
  // The node of an object in its folder of the main tree, by display name.
  TTreeListNode *FindObjectInObjectsTree(const QString &objectName, int imgIndex,
                                         TManagerDatabase *db);
  virtual TTreeListNode *GetObjectRootNode(TExplorerTree *tree, TManagerDatabase *db,
                                           int objectType, const QString &nameSpace);
  virtual void CreateObject(TManagerDatabase *db, int imgIndex, int subObjImg,
                            const QString &parentName, TExplorerObject *object);
  virtual void CreateHostObject(const QString &hostName, const QString &hostPort,
                                TDBConnectionType connectionType, int imgIndex);
  virtual QString GetSQLForScriptTo(TExplorerObject *object, TSqlGenerateType kind);
  virtual int GetSqlSetForScriptTo(TExplorerObject *object);
  virtual void GetCreateScriptTo(TExplorerObject *object, QString &text);
  virtual void GetAlterScriptTo(TExplorerObject *object, QString &text);
  virtual void GetDropScriptTo(TExplorerObject *object, QString &text);
  virtual void PutScriptTo(const QString &script, int destination);
  virtual void DeleteCollectionItem(TMetaNamedItem *object);
  virtual TTreeListNode *GetHostRootNode(const QString &hostName, const QString &hostPort,
                                         TDBConnectionType connectionType);
  virtual bool IsEditObjectEnabled(TExplorerNodeKind kind, bool isManSysObject,
                                   bool isParentManSysObject, TTreeListNode *node);
  virtual bool IsDropObjectEnabled(TExplorerNodeKind kind, bool isManSysObject,
                                   bool isParentManSysObject, TTreeListNode *node);

protected:
  void FormCreate() override;
  void FormDestroy() override;
  void DoUpdateActions() override;
  void FormShow() override;
  void LocalizerLanguageChanged() override;
  bool event(QEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;
  static QColor CountColorFor(const QPalette &palette);
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The enabled command of the explorer whose key the event is (F2: Rename
  // Object unless names are edited in place), none while a name is edited.
  QAction *ExplorerKeyAction(TExplorerTree *tree, QKeyEvent *event);

  // A Create entry for a kind (its picture from the kind), clicked into bbCreateTableClick.
  TBarButton *AddCreateEntry(const QString &name, const QString &caption, int kind);
  // The bar button of that name on an action of the explorer (made once);
  // none while the action does not exist.
  TBarButton *ActionButton(const QString &buttonName, const QString &actionName);
  TBarButton *ActionButton(const QString &buttonName, QAction *action);
  // Adds buttons of the main window's actions to the Tools sub-menu.
  void AddMainToolItems(std::initializer_list<const char *> names);
  // Appends buttons to links: pairs of button and action names, an empty
  // button name starting a group; missing actions are left out.
  void AddActionButtons(TBarItemLinks *links,
                        std::initializer_list<std::pair<const char *, const char *>> buttons);
  // Lays the links out anew: item or action names (an action gets its
  // "bb" button), an empty name starting a group; unknown names are left out.
  void LayOutLinks(TBarItemLinks *links, std::initializer_list<const char *> names);
  // The first item of the menu bound to the name or to an action of that name.
  static TBarItem *MenuItem(TBarPopupMenu *menu, const QString &name);
  // Shows an item's link in one menu only (while the item itself is visible).
  static void SetMenuItemVisible(TBarPopupMenu *menu, const QString &name, bool visible);
  // A new tree of the explorer with the main tree's handlers.
  TExplorerTree *CreateTabTreeList(QWidget *parent);
  // The explorer object the server kind makes for a node.
  std::unique_ptr<TExplorerObject> NewExplorerObject() const;
  std::unique_ptr<TExplorerObject> CreateDatabaseNodeObject(const QString &alias);
  // A folder node's explorer object.
  std::unique_ptr<TExplorerObject> CreateFolderObject(TManagerDatabase *db,
                                                      const QString &nameSpace);
  void FillFolderNode(TTreeListNode *node, TManagerDatabase *db, int itemImage,
                      const QString &nameSpace);
  // Runs an action of the explorer by name.
  void RunAction(const QString &name);
  // Reports an entry point that nobody filled.
  static void MissingEntry(const QString &entry, const QString &arguments);
  // Calls a filled entry point, else reports it with the text of its arguments.
  template <typename F, typename... A>
  static void HandOver(const char *entry, const F &function, const QString &arguments,
                       A &&...args) {
    if (function)
      function(std::forward<A>(args)...);
    else
      MissingEntry(QLatin1String(entry), arguments);
  }
  // The message box of the explorer (information, error).
  static void ShowInformation(const QString &text);
  static void ShowError(const QString &text, const QString &details = QString());
  TBaseServer *Server() const;
  // The panel under the tree: the children of a node (a table's details
  // for image 2), an object's description or its DDL, or nothing.
  void ShowChildList(TTreeListNode *node, int image);
  void ShowObjectComment(TTreeListNode *node);
  void ShowObjectDDL(TTreeListNode *node);
  // A favorite query's text, a script file's text (or that it is missing).
  void ShowFavoriteQueryText(TTreeListNode *node);
  void ShowScriptPreview(TTreeListNode *node);
  void ClearAssistant();
  // The kind the object list's columns were made for (0: rebuild them).
  int AssistantKindTag() const { return FAssistantKindTag; }
  void SetAssistantKindTag(int tag) { FAssistantKindTag = tag; }

  // True (with a beep) while a fill of the tree runs: commands that change
  // the tree wait for it.
  bool RefusedWhileRefreshing();
  // A connect that failed: the server's error or another one, once.
  virtual void ShowConnectionError(const Exception &error, TManagerDatabase *db);
  bool SaveDesktopOption() const;

  QPointer<QWidget> FParentControl;
  bool FDefaultPos = true;
  std::unique_ptr<TTabColl> FTabs;
  QPointer<TExplorerTree> FCurrentTree;
  QStringList FRecentList;
  QList<int> FRecentImages;
  QPointer<TManagerDatabase> FFirstActiveDB;
  // The databases the explorer listens to (it was told of their connect);
  // it stops listening when it goes.
  QList<QPointer<TManagerDatabase>> FSubscribedDatabases;
  bool FDisconnectedInvisible = false;
  bool FRefreshingTree = false;
  bool FRestoringDesktop = false;
  bool FIsUnregisteringHost = false;
  // A failed connection's error names the database (at program start).
  bool FNameFailedDatabase = false;
  bool FDragProcessed = false;
  bool FDrag = false;
  bool FSkipRenamingInPlace = false;
  QString FOldObjName;
  QString FObjSignature;
  int FMainTreePrevSelectionCount = 0;
  bool FMainTreeSelectionCountChanged = false;
  int FRefreshObjImg = -111;
  QKeySequence FDeleteObjectShortCut;
  QColor FObjectTreeCountColor;
  QString FSearchText;
  bool FIsSearchMode = false;
  bool FIsSearching = false;
  QString FChangedObjectName;
  QString FChangedSubObjectName;
  int FChangedObjectType = 0;
  int FChangedSubObjectType = 0;
  QString FChangedObjectOldName;
  QPointer<TManagerDatabase> FChangedObjectDB;
  QPointer<QWidget> FCauseRefreshForm;
  TTreeListNode *FHintedNode = nullptr;
  QString FMainTreeHint;
  QTimer *FMainTreeHintTimer = nullptr;
  std::unique_ptr<TBarRegistry> FBarRegistry;
  bool FLangChanged = false;
  TBoolWithUnknown FUpdConnActionsIsProject = bwuUnknown;
  TBoolWithUnknown FUpdConnActionsIsServerNode = bwuUnknown;
  QString FDisconnectFromDBCaption;
  QString FDisconnectFromDBOnHostCaption;
  int FFillTasksLockCounter = 0;
  bool FSkipRefreshErrorMessages = false;
  QPointer<TExplorerTree> FProjectsTree;
  QSet<TManagerDatabase *> FConnectingDatabases;
  QSet<TManagerDatabase *> FClosingDatabases;
  QString FEditStartText;
  // A name typed in place, renamed once the in-place editor has closed.
  struct TPendingRename {
    QPointer<TExplorerTree> Tree;
    TTreeListNode *Node = nullptr;
    QString Text;
  } FPendingRename;
  int FAssistantKindTag = 0;
  int FCreateButtonKind = -1;
  int FNavPaneMaxVisibleGroups = -1;
  QPointer<TBaseDDLFrame> FDDLFm;
  std::unique_ptr<TSearchTreeList> FFinder;
  // The focused node's data may be exported and imported (whatever tools are built in).
  bool FCanTransferData = false;

private:
  // The server kind's and the data module's ways into the explorer.
  void InstallExplorerLinks();
  void RemoveExplorerLinks();
  TManagerDatabase *TemplateDatabase(const QString &hostName, const QString &dbName);
  TTreeListNode *FocusNodeAfterDrop(TTreeList *treeList, int &image);
  void CreateScriptToMenus();
  void CreateToolActions();
  // A generator of the focused table's procedures or view.
  void ShowTableGenerator(
      const char *entry,
      const std::function<void(TManagerDatabase *db, const QString &table)> &generator);
  void CreateCreateMenu();
  void CreateUserMenus();
  // The Create button's kind, image and state for the focused node.
  void UpdateCreateButton(TTreeListNode *node, TExplorerNodeKind kind, int category);
  // The object-list actions (edit and drop the list's selected entries).
  void UpdateObjectListActions(TTreeListNode *node, TExplorerNodeKind kind, int category,
                               bool sysNode, bool sysParent);
  void CreateComponents();
  void CreateActions();
  void CreateBars();
  void CreateSearchPanel();
  void CreateUserFolderActions();
  void CreateTabActions();
  void CreateAssistantActions();
  void FreeDDLFrame();
  void AssistantShownOrHidden();
  // The DDL frame alone in the panel, with the node's caption.
  TBaseDDLFrame *ShowDDLFrame(TTreeListNode *node);
  // An object gone from the server: its node goes (with the user told) and
  // so does its editor.
  void RemoveUnavailableObject(TTreeListNode *node, TExplorerObject *object, int image);
  // What the user is told about an object the server no longer offers.
  QString ObjectUnavailableText(TExplorerObject *object, int image);
  void tlAssistantDrawExtras(QPainter *painter, const QStyleOptionViewItem &option,
                             TTreeListNode *row);
  void BindSearchEdits();
  void BindTree(TExplorerTree *tree);
  void BindMainWindowButtons();
  TTreeListNode *FindDatabaseNodeInRow(TTreeListNode *parent, TManagerDatabase *db);
  void LoadDatabasesBySchemas(TTreeListNode *schemaFolder, TManagerDatabase *db);
  TTreeListNode *SearchChildSorted(TTreeListNode *parent, const QString &text, bool caseSensitive);
  // Whether the children of a folder stand in case-sensitive name order, else
  // in one without regard to case; the child left out is the one to place.
  bool ChildrenSortedCaseSensitively(TTreeListNode *folder, TTreeListNode *except);
  // Moves a node among its siblings to its place in their name order.
  void MoveNodeToItsNamePlace(TTreeListNode *node);
  void DeleteDisconnectedNodes(TExplorerTree *tree);
  void RenameCommit(TTreeListNode *node, TExplorerObject *object, const QString &newCaption);
  bool DragOverRules(TExplorerTree *tree, TTreeListNode *dragged, TTreeListNode *target,
                     bool onTarget, bool textDrag);
  void ExtraDrawCount(QPainter *painter, const QStyleOptionViewItem &option, TTreeListNode *node,
                      int count, bool boldCount);

  TFormStorage *FFormStorage = nullptr;
  TNavBar *FNavBar = nullptr;
  TNavBarGroup *FnbgAllDB = nullptr;
  TNavBarGroup *FnbgWindowsList = nullptr;
  TNavBarGroup *FnbgProjects = nullptr;
  TExplorerTree *FMainTree = nullptr;
  TTreeList *FtlAssistant = nullptr;
  QWidget *FpaAssistant = nullptr;
  QLabel *FpaObjects = nullptr;
  QPlainTextEdit *FmmComment = nullptr;
  TSplitter *FspBottom = nullptr;
  QWidget *FpaProcess = nullptr;
  TWaitingFrame *FfrmWaiting = nullptr;
  QWidget *FClient = nullptr;
  TBarManager *FbmDBExplorer = nullptr;
  TBar *FToolBar = nullptr;
  TBar *FAssistantBar = nullptr;
  TBar *FSearchPanel = nullptr;
  TActionList *FActionList = nullptr;
  QTimer *FChangeTimer = nullptr;
  // Set while a rename runs on the server: the object's metadata already has
  // the new name, the node still the old one, so the details wait.
  bool FRenamingObject = false;
  // Objects are marked for a drop whose statements have not run yet.
  bool FDroppingObjects = false;
  QTimer *FRefresh = nullptr;
  std::unique_ptr<TTabItem> FWindowListTab;
  std::unique_ptr<TExplorerFavorites> FFavorites;
};

// The process-wide explorer (set while one exists).
TfmBaseDBExplorer *DBExplorer();
