#pragma once

// The MySQL database explorer: the explorer window of this program. It fills
// the object folders of MySQL databases, opens and creates every MySQL
// object kind through its editor, checks the client character set and TLS on
// connect, renames registrations, copies objects by drag and drop, and shows
// the details of tables and other objects in the panel under the tree.

#include "explorer/ServObjDBExplorerF.h"

class TMyDatabase;

// What a drop onto another database or host copies.
enum TDragCopyKind : quint8 { dctUseCopyDB = 0x01, dctDBToHost = 0x02, dctHostObject = 0x04 };
using TDragCopyType = quint8;

class TfmDBExplorer : public TfmServObjDBExplorer {
  Q_OBJECT
public:
  explicit TfmDBExplorer(QWidget *owner = nullptr);
  ~TfmDBExplorer() override;

  TDragCopyType DragCopyType() const { return FDragCopyType; }

  // The connection still answers, or was opened again; false after showing
  // the error and closing the database.
  bool VerifyDatabaseConnection(TManagerDatabase *db) override;
  // The database's trigger folder read again after its tables changed.
  void RefreshTriggerFolder(QObject *database);
  void RenameRegisteredDatabase(TManagerDatabase *db, const QString &newName);
  void aShowFieldsExecute(QAction *sender);
  void aShowObjDDLExecute(QAction *sender);
  // Empties the selected tables of the first selected table's database.
  void aTruncateTableExecute();
  void aGrantsExecute() override;
  void aLoadDataExecute();
  void aSaveDataExecute();
  void aServerPropertiesExecute();
  void aCreateFedServerExecute();
  void aCreateLFGExecute();
  void aCreateTablespaceExecute();
  // A create-from-table entry: its tag is the object type, its statement kind the entry's.
  void CreateFromTableClick(TBarItem *sender);

  void UpdateActions() override;
  void UpdateCreateMenu(TManagerDatabase *db) override;
  void pmDatabasePopup(TBarPopupMenu *menu) override;
  void pmOperationsPopup(TBarPopupMenu *menu) override;
  void bbDataManipulationsPopup();
  void AddToolItems() override;
  void AddAdminToolItems() override;
  void ShowObjectProperties(TExplorerObject *object) override;

  void ShowFocusedNodeDetails() override;
  void ShowObjectDetails(TTreeListNode *node) override;
  bool ReloadObjectsOnRefresh() override { return true; }
  void RenameMetaObject(TMetaNamedItem *object, const QString &newName) override;
  void DoDropHostCommit(const QString &hostName, const QString &hostPort,
                        TDBConnectionType connectionType,
                        const QList<TTreeListNode *> &nodes) override;
  void AfterDropNodes(const QList<TTreeListNode *> &nodes,
                      const QList<TRefreshableMetaCollection *> &collections) override;
  bool IsRenameAllowed(TTreeListNode *node) override;
  void GetDatabaseInfo(TManagerDatabase *db, QString &text) override;
  void CreateAssistantColumns(int image) override;
  void FillAssistantObjectList(TManagerDatabase *db, const QString &objectName, int image) override;
  bool ConnectDatabase(TManagerDatabase *db) override;
  void FillObjectNodes(TTreeListNode *folderNode, TRefreshableMetaCollection *collection,
                       bool reload, int image) override;
  void RunDataTransfer(int mode) override;
  void InitDatabaseNode(TTreeListNode *node, TManagerDatabase *db) override;
  void GetBarsRegistryKey(QString &key) override;
  bool OpenDatabase(TManagerDatabase *db, bool restoreDesktop) override;
  void CreateDB() override;
  bool OpenObject(TExplorerObject *object, bool setActiveIfOpened) override;
  bool OpenHostObject(const QString &hostName, const QString &hostPort,
                      TDBConnectionType connectionType, TExplorerObject *object) override;
  void ShowObjectByName(const QString &linkName, TManagerDatabase *db) override;
  void CreateObject(TManagerDatabase *db, int imgIndex, int subObjImg, const QString &parentName,
                    TExplorerObject *object) override;
  void CreateHostObject(const QString &hostName, const QString &hostPort,
                        TDBConnectionType connectionType, int imgIndex) override;
  int GetSqlSetForScriptTo(TExplorerObject *object) override;
  void GetCreateScriptTo(TExplorerObject *object, QString &text) override;
  void MainTreeDragOver(TExplorerTree *tree, TTreeList *source, TTreeListNode *target,
                        const QPoint &pos, bool &accept) override;
  void MainTreeMoveTo(TExplorerTree *tree, TTreeListNode *attachNode,
                      const QList<TTreeListNode *> &nodes, bool &isCopy, bool &done) override;
  void RefreshOptions() override;

  bool IsRefreshOnConnection(const QString &hostCaption) override;
  void SetRefreshOnConnection(const QString &hostCaption, bool value) override;
  // A host without host-level kinds: its "Server Objects" node loses its expand mark.
  void ServerObjectsUnavailable(TTreeListNode *node) override;

  // The MySQL name of a registration's client character set, "DEFAULT" when unset.
  static QString ClientCharsetName(TMyDatabase *db);

protected:
  void FormCreate() override;
  // The broken mark over the picture of an object that failed to load.
  void DrawObjectNodeExtras(QPainter *painter, const QStyleOptionViewItem &option,
                            TTreeListNode *node) override;
  void ShowConnectionError(const Exception &error, TManagerDatabase *db) override;

private:
  void CreateDetailActions();
  void CreateTableActions();
  // The menus as this explorer lays them out.
  void LayOutMenus();
  // The main window's Show commands of those names, a group started before the first.
  void AddShowEntries(TBarSubItem *show, const QList<const char *> &names, bool group);
  // The table of the focused node of a MySQL database, or none.
  TExplorerObject *FocusedTable();
  // The object the host-level node stands for, found among the registered hosts.
  QObject *FindHost(const QString &hostName, const QString &hostPort,
                    TDBConnectionType connectionType);
  bool CheckClientCharset(TMyDatabase *db);
  void AddDetailRow(const QString &label, const QString &value);

  TDragCopyType FDragCopyType = 0;
};
