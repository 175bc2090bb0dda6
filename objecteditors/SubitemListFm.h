#pragma once

// The common base of the pages that list the parts of one table (columns,
// indexes, foreign keys, triggers, partitions) in a grid and create, edit,
// drop and duplicate them. It owns the grid, the popup menu, the standard
// actions and their enabling, keys and mouse, reloading with the focused
// row kept, and the message over a table that could not be loaded. What a
// row is and what the four commands do belong to the subclass; each
// command commits its change at once, so the frame holds nothing pending.

#include "platform/ui/BarManager.h"
#include "shell/LocFm.h"

#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class TBarManager;
class TBarPopupMenu;
class TMetaObject;
class TMyDatabase;
class TTreeList;
class TTreeListColumn;

class TfrmSubitemList : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TfrmSubitemList(QWidget *parent = nullptr);
  ~TfrmSubitemList() override;

  TTreeList *tlItems() const { return FtlItems; }
  QLabel *laRefreshError() const { return FlaRefreshError; }
  QAction *aNewItem() const { return FaNewItem; }
  QAction *aEditItem() const { return FaEditItem; }
  QAction *aDropItem() const { return FaDropItem; }
  QAction *aDuplicateItem() const { return FaDuplicateItem; }
  QAction *aExportList() const { return FaExportList; }

  TMyDatabase *Database() const { return FDatabase; }
  virtual void SetDatabase(TMyDatabase *database) { FDatabase = database; }
  QString TableName() const { return FTableName; }
  virtual void SetTableName(const QString &name) { FTableName = name; }
  TBarManager *BarManager() const { return FBarManager; }
  void SetBarManager(TBarManager *manager);
  TBarPopupMenu *PopupMenu() const { return FPopupMenu; }
  QString ItemName() const;
  int ItemCount() const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  int AddImageIndex() const { return GetAddImageIndex(); }
  int EditImageIndex() const { return GetEditImageIndex(); }
  int DropImageIndex() const { return GetDropImageIndex(); }
  TTreeListColumn *NameCol() const { return GetNameCol(); }
  // The column of the item names, where the page made one.
  TTreeListColumn *tlItemsName() const { return FtlItemsName; }

  std::function<void(QObject *sender)> OnChange;

  void Add();
  void Edit();
  void Drop();
  void Duplicate();
  void RefreshItems(const QString &tableName, TMyDatabase *database, bool refresh);
  void UpdateControls() { SetItemIndex(0); }
  void SelectObject(const QString &name);

  bool IsShortCutSwitchable(QAction *action) const override;

  // --- what subclasses supply
  virtual void FillItems(bool) {}
  virtual bool DoAdd() { return false; }
  virtual bool DoEdit() { return false; }
  virtual bool DoDrop() { return false; }
  virtual bool DoDuplicate() { return false; }
  virtual int GetAddImageIndex() const;
  virtual int GetDropImageIndex() const;
  virtual int GetEditImageIndex() const;
  virtual void FillPopupMenu(TBarPopupMenu *popup, int category);
  virtual void UpdateItemActions();
  virtual TTreeListColumn *GetNameCol() const { return FtlItemsName; }
  virtual TMetaObject *FindOwnerObject() const;
  virtual bool IsAddEnabled() const { return true; }
  virtual bool IsEditEnabled() const;
  virtual bool IsDropEnabled() const;
  virtual bool IsExtractMetadata() const;
  virtual bool IsDuplicateEnabled() const;
  virtual void ExportMetadata() {}
  virtual int GetSubitemType() const { return -1; }

protected:
  void DoAfterConstruction() override;
  // Makes the first column, of the item names.
  void CreateNameColumn(const QString &caption);
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  int ImageVariant(int variant) const;

  TTreeList *FtlItems;
  TTreeListColumn *FtlItemsName = nullptr;
  QLabel *FlaRefreshError;
  QAction *FaNewItem;
  QAction *FaEditItem;
  QAction *FaDropItem;
  QAction *FaDuplicateItem;
  QAction *FaExportList;
  QString FTableName;
  TMyDatabase *FDatabase = nullptr;
  TBarManager *FBarManager = nullptr;
  // The manager owns it; it may go first when the window is freed.
  QPointer<TBarPopupMenu> FPopupMenu;
};

// Puts the frame into the panel, filling it.
void PlaceSubitemListFrame(TfrmSubitemList *frame, QWidget *parent);

// Creates the frame of the class once (owned by the window, in the parent
// panel), binds it, and loads the table's rows when a table is named.
template <class TFrame>
TFrame *CreateSubitemListFrame(TFrame *&frame, QWidget *owner, TBarManager *barManager,
                               const QString &tableName, TMyDatabase *database, QWidget *parent) {
  if (!frame) {
    frame = CreateFrame<TFrame>(owner);
    PlaceSubitemListFrame(frame, parent);
    frame->SetDatabase(database);
    frame->SetBarManager(barManager);
    frame->show();
  }
  if (!tableName.isEmpty())
    frame->RefreshItems(tableName, database, false);
  frame->UpdateControls();
  return frame;
}
