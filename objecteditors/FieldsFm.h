#pragma once

// The columns page of the table editor (and the view editor, read-only):
// the table's columns with their types, sizes, flags, defaults and
// comments; new, insert, edit, drop, duplicate, reorder (dialog or drag),
// copy of the quoted names and a foreign key from a column.

#include "objecteditors/SubitemListFm.h"

class TMyFields;
class TMyTable;
class TTreeListNode;

// The code of the refresh request (TfmBaseDBDepend::wmRefreshObject) that
// asks the table editor to reload after columns were reordered.
constexpr int RefreshAfterReorder = 0xB204;

// The state image of a column's row: 46 primary key, 49 unique, 47 part of
// a foreign key (tables only), else 21.
int FieldStateImage(const TMyTable *table, const QString &fieldName, unsigned flags, bool isView);
// The names with one moved from its position to the target's.
QStringList MovedFieldOrder(const QStringList &names, int from, int to);

class TFieldsFrame : public TfrmSubitemList {
  Q_OBJECT
public:
  explicit TFieldsFrame(QWidget *parent = nullptr);

  bool IsView() const { return FIsView; }
  void SetIsView(bool value) { FIsView = value; }
  void SetDatabase(TMyDatabase *database) override;
  TMyTable *Table() const;

  QAction *aInsertItem() const { return FaInsertItem; }
  QAction *aReorderFields() const { return FaReorderFields; }
  QAction *aCopyListToClipboard() const { return FaCopyListToClipboard; }
  QAction *aCreateFK() const { return FaCreateFK; }

  void FillItems(bool refresh) override;
  bool DoAdd() override;
  bool DoEdit() override;
  bool DoDrop() override;
  bool DoDuplicate() override;
  int GetAddImageIndex() const override { return 148; }
  int GetEditImageIndex() const override { return 149; }
  int GetDropImageIndex() const override { return 150; }
  void FillPopupMenu(TBarPopupMenu *popup, int category) override;
  void UpdateItemActions() override;
  // Export List: the rows into a CSV file.
  void ExportMetadata() override;
  TTreeListColumn *GetNameCol() const override;
  bool IsAddEnabled() const override;
  bool IsEditEnabled() const override;
  bool IsDropEnabled() const override;
  bool IsDuplicateEnabled() const override;
  int GetSubitemType() const override { return 4; }

  void InsertItem();
  void ReorderFields();
  // The quoted names of all rows in grid order, each followed by CR LF.
  QString FieldNamesText() const;
  void CopyListToClipboard();
  // The foreign key dialog with the focused column as the key's column.
  void CreateFK();
  // Moves the row to the target row's place on the server.
  bool DropRowOn(TTreeListNode *dragged, TTreeListNode *target);

protected:
  void showEvent(QShowEvent *event) override;

private:
  // The name column as wide as its names, the key state image and the
  // column image.
  void FitNameColumn();

  bool Editable() const;
  void RequestOwnerRefresh();

  TMyFields *FFields = nullptr;
  bool FIsView = false;
  TTreeListNode *FDragNode = nullptr;
  bool FIsOldStateSorted = false;
  QAction *FaInsertItem;
  QAction *FaReorderFields;
  QAction *FaCopyListToClipboard;
  QAction *FaCreateFK;
  QList<TTreeListColumn *> FColumns;
};

void CreateFieldsFrame(TFieldsFrame *&frame, QWidget *owner, QWidget *parent,
                       TBarManager *barManager, bool isView, const QString &tableName,
                       TMyDatabase *database);
