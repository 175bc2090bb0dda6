#pragma once

// The to-do list of a registered database: free-text items with a
// priority, a user name and a category, kept with the registration (no
// connection needed). Row i shows item i at all times; every change is
// written to the database's registry entry at once.

#include "frames/BaseDBDependToolF.h"

class QAction;
class TToDoItem;
class TTreeList;
class TTreeListNode;

class TfmToDo : public TfmBaseDBDependTool {
  Q_OBJECT
public:
  explicit TfmToDo(QWidget *owner = nullptr);

  TTreeList *tlActions() const { return FtlActions; }
  QAction *aAddItem() const { return FaAddItem; }
  QAction *aEditItem() const { return FaEditItem; }
  QAction *aDeleteItem() const { return FaDeleteItem; }
  QAction *aDeleteAll() const { return FaDeleteAll; }

  QString ObjectName() const override;
  int ObjectType() const override { return 22; }
  void SetManagerDatabase(TManagerDatabase *database) override;
  bool CheckDatabase(TManagerDatabase *) override { return true; }
  bool Compile() override { return true; }
  void FormatCaption() override;

  void aAddExecute();
  void aEditExecute();
  void aDeleteExecute();
  void aDeleteAllExecute();
  void LoadItems();
  // The item's cells in the row (a new last row without one).
  void ShowItemNode(TToDoItem *item, TTreeListNode *node, bool focus);
  // Writes the list under the database's registry entry, when that entry
  // is this database's.
  void SaveToDoItems();
  // The registry entry of the database: its registration's key.
  QString DatabaseKey() const;

protected:
  void ObjectActionsUpdate() override;
  void closeEvent(QCloseEvent *event) override;

private:
  TTreeList *FtlActions;
  QAction *FaAddItem;
  QAction *FaEditItem;
  QAction *FaDeleteItem;
  QAction *FaDeleteAll;
};

// The class factory makes the to-do window as tool kind 5 from now on.
void RegisterToDoWindow();
