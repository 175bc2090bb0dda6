#pragma once

// The table editor: one table of a registered database with its
// properties and status, columns, indexes, foreign keys, triggers and
// partitions on their pages, its rows, DDL and dependencies, and the
// table-level commands (truncate, objects from the table).

#include "objecteditors/DBDependObjWithExplorerF.h"

#include <QPointer>

class QPlainTextEdit;
class QLabel;
class QToolButton;
class QTimer;
class TFieldsFrame;
class TForeignFrame;
class TIndicesFrame;
class TPartitionsFrame;
class TTriggersFrame;
class TNavBarGroup;
class TNavBarItem;
class TTabSheet;
class TTreeList;
class TTruncateThread;
class TfrmSubitemList;
class TfrmTableProp;
class TMyTable;

class TfmTableView : public TfmDBDependObjWithExplorer {
  Q_OBJECT
public:
  explicit TfmTableView(QWidget *owner = nullptr);
  ~TfmTableView() override;

  TfrmTableProp *TablePropFrame() const { return FTablePropFrame; }
  TFieldsFrame *FieldsFm() const { return FFieldsFm; }
  TIndicesFrame *IndicesFm() const { return FIndicesFm; }
  TForeignFrame *ForeignFm() const { return FForeignFm; }
  TTriggersFrame *TriggersFm() const { return FTriggersFm; }
  TPartitionsFrame *frmPartitions() const { return FfrmPartitions; }
  TTreeList *tlTableStatus() const { return FtlTableStatus; }
  QToolButton *buHideTableStatus() const { return FbuHideTableStatus; }
  QPlainTextEdit *mmComment() const { return FmmComment; }
  TTabSheet *tsFields() const { return FtsFields; }
  TTabSheet *tsPartitions() const { return FtsPartitions; }
  TTabSheet *tsIndices() const { return FtsIndices; }
  TTabSheet *tsForeignKeys() const { return FtsForeignKeys; }
  TTabSheet *tsTriggers() const { return FtsTriggers; }
  QAction *aTruncate() const { return FaTruncate; }
  QAction *aCreateView() const { return FaCreateView; }
  QAction *aCreateProc() const { return FaCreateProc; }
  QAction *aCreateFunc() const { return FaCreateFunc; }
  QAction *aOptimizeFieldTypes() const { return FaOptimizeFieldTypes; }
  QAction *aNewItem() const { return FaNewItem; }
  QAction *aEditItem() const { return FaEditItem; }
  QAction *aDeleteItem() const { return FaDeleteItem; }
  QAction *aDuplicateItem() const { return FaDuplicateItem; }
  TNavBarGroup *ToolsGroup() const { return FToolsGroup; }
  TNavBarGroup *TablePropsGroup() const { return FTablePropsGroup; }
  TTruncateThread *TruncateThread() const { return FTruncateThread; }
  TMyTable *EditedTable() const;

  int ObjectType() const override { return 1; }
  QString GetLocalizationName() const override { return QStringLiteral("fmTableView"); }
  QString GetBarsKey() const override;
  void ShowSQLHelp() override;
  bool HasDataPage() const override { return true; }
  bool HasDescriptionPage() const override { return false; }
  TMetaObject *CreateNewObject() override;
  TMetaObject *FindObjectByName(const QString &displayName) override;
  void LoadObjectToFields(TMetaObject *object) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetObjectName(const QString &name) override;
  void SetIsEditMode(bool value) override;
  void DoRefreshObject() override;
  void AfterCommit() override;
  int GetDefaultPageIndex() const override;
  void NeedRefresh(const QString &changedObjectName, const QString &changedSubObjectName,
                   const QString &changedObjectOldName, QWidget *causeRefreshForm,
                   int changedSubObjectType, int changedObjectType) override;
  void CreateDataFrame() override;

  bool IsFieldsPageActive() const;
  bool IsIndicesPageActive() const;
  bool IsForeignPageActive() const;
  bool IsTriggersPageActive() const;
  bool IsPartitionPageActive() const;
  bool ForeignKeysAllowed() const;
  bool TriggersAllowed() const;
  bool PartitionsAllowed() const;

  void RefreshFields();
  void RefreshIndices();
  void RefreshForeignKeys();
  void RefreshTriggers();
  // The list frame of the active page (columns, partitions, indexes,
  // foreign keys, triggers), or none.
  TfrmSubitemList *ActiveListFrame() const;
  // The Object group with the commands of the active list page.
  void FillTableNavBar();
  QAction *aNavBarAddItem() const { return FaNavBarAddItem; }
  QAction *aNavBarEditItem() const { return FaNavBarEditItem; }
  QAction *aNavBarDropItem() const { return FaNavBarDropItem; }
  void SelectObject(const QString &objectName, int imageIndex);
  void UpdateTableStatusVisible();
  void FillTableStatus(TMyTable *table);

  // --- the explorer of the table's parts
  // The kind (object type) of a node, or of the items of a root node.
  static int NodeKind(TTreeListNode *node);
  // The selection rule: root nodes never, other kinds than the selected never.
  bool CanSelectExplorerNode(TTreeListNode *node) const;
  void UpdateExplorerActions();
  void bbNewItemClick();
  void bbEditItemClick();
  void bbDeleteItemClick();
  void bbDuplicateItemClick();

  // --- objects from the table
  // A new view (30) or function (9) editor made from the table.
  void CreateFromThisTable(int objectType);
  // The table and operation chosen, a new procedure editor.
  void aCreateProcExecute();
  void aOptimizeFieldTypesExecute();

  // --- truncation
  void aTruncateExecute();
  // The lock check the timer runs 1.5 s after the start.
  void TruncateTimerTimer();
  // The worker ended (on the GUI thread).
  void TruncateFinished(const QString &error);

protected:
  void FormCreate() override;
  void FormDestroy() override;
  void ObjectActionsUpdate() override;
  bool event(QEvent *event) override;
  void CreateExplorerRootNodes() override;
  void FillExplorerItems(int objectType) override;

private:
  void UpdatePages();
  // The list frames that exist (columns, indexes, foreign keys, triggers).
  QList<TfrmSubitemList *> ListFrames() const;
  // Shortcuts and help follow the active page.
  void ActivePageChanged();
  TTabSheet *InsertPageAfter(TTabSheet *after, const QString &caption, const QString &name);

  TfrmTableProp *FTablePropFrame;
  TFieldsFrame *FFieldsFm = nullptr;
  TIndicesFrame *FIndicesFm = nullptr;
  TForeignFrame *FForeignFm = nullptr;
  TTriggersFrame *FTriggersFm = nullptr;
  TPartitionsFrame *FfrmPartitions;
  TTreeList *FtlTableStatus;
  QToolButton *FbuHideTableStatus;
  QLabel *FlaComment;
  QPlainTextEdit *FmmComment;
  TTabSheet *FtsFields, *FtsPartitions, *FtsIndices, *FtsForeignKeys, *FtsTriggers;
  QWidget *FpaFields, *FpaIndices, *FpaForeign, *FpaTriggers;
  QAction *FaTruncate, *FaCreateView, *FaCreateProc, *FaCreateFunc, *FaOptimizeFieldTypes;
  QAction *FaNewItem, *FaEditItem, *FaDeleteItem, *FaDuplicateItem;
  QAction *FaNavBarAddItem, *FaNavBarEditItem, *FaNavBarDropItem;
  QList<TNavBarItem *> FNavBarListItems;
  TNavBarGroup *FToolsGroup = nullptr;
  TNavBarGroup *FTablePropsGroup = nullptr;
  bool FIsDataFrameActiveBeforeTruncate = false;
  TTruncateThread *FTruncateThread = nullptr;
  QTimer *FTruncateTimer;
  int FDeleteKind = -1;
};

// Opens the editor of an existing table (or brings its open one forward);
// false for an unknown table.
bool ShowTableEditor(const QString &tableName, TManagerDatabase *database);
// The same, answering the window (none for an unknown table).
QWidget *OpenTableEditor(const QString &tableName, TManagerDatabase *database);

// The body of a function that counts the table's rows.
QString CountRowsFunctionBody(TMyTable *table);
// Opens a new editor of an object made from the table: a procedure (8) for
// the operation (1 select, 4 insert, 5 update, 6 delete), a function (9)
// counting its rows, or a view (30) selecting its columns; none for another
// kind.
QWidget *CreateObjectFromTable(TMyTable *table, int objectType, int operation);
