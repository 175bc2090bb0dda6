#pragma once

// A host-bound window that lists host-level items (users, registrations):
// Add, Edit, Delete and Export List on the list, a Columns menu to show and
// hide columns, and the columns' widths kept between sessions ("ColWidths",
// a negative width for a hidden column).

#include "frames/BaseHostF.h"

#include <functional>

class TBarItem;
class TBarSubItem;
class TTreeList;
class TNavBarItem;

class TfmBaseHostWithList : public TfmBaseHost {
  Q_OBJECT
public:
  explicit TfmBaseHostWithList(QWidget *owner = nullptr);
  ~TfmBaseHostWithList() override;

  TTreeList *tlList() const { return FtlList; }
  QWidget *paList() const { return FpaList; }
  QWidget *paListOnTop() const { return FpaListOnTop; }
  QAction *aAdd() const { return FaAdd; }
  QAction *aEdit() const { return FaEdit; }
  QAction *aDelete() const { return FaDelete; }
  QAction *aExportList() const { return FaExportList; }
  TBarSubItem *bsiColumns() const { return FbsiColumns; }
  const QList<int> &ColWidths() const { return FColWidths; }

  virtual void AddItem() {}
  virtual void EditItem() {}
  virtual void DeleteItem() {}
  virtual QString GetExportListCaption() const;
  virtual void SaveColumns();
  virtual void LoadColumns();
  virtual bool IsColumnFixed(int column) const { return column == 0; }
  virtual bool IsColumnDisabled(int) const { return false; }
  virtual bool IsColumnExcluded(int) const { return false; }
  virtual bool CanAdd() const;
  virtual bool CanEdit() const;
  virtual bool CanDelete() const;
  virtual bool CanExportList() const;
  bool IsRefreshEnabled() const override;
  void AfterHostChange() override;
  void ResetToolBar() override;

  // The Columns menu anew from the list's columns.
  void BuildColumnsMenu();
  // Brings the menu's check marks up to date (as it opens).
  void bsiColumnsPopup();

  // The data export wizard over a list's rows, with the window's database,
  // a caption and a default file name; the Export List command shows only
  // while it is filled.
  using TExportListHook = std::function<void(TTreeList *list, TManagerDatabase *db,
                                             const QString &caption, const QString &fileName)>;
  static TExportListHook &ExportListHook();

protected:
  void FormCreate() override;
  void FormDestroy() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  void ObjectActionsUpdate() override;
  // Where "ColWidths" lives: the form storage's key and section, "\ListView".
  QString ColumnsKey() const;

private:
  // Removes the Columns menu's buttons with their items.
  void ClearColumnsMenu();
  void ColumnMenuItemClick(TBarItem *item);
  void aExportListExecute();

  QWidget *FpaList;
  QWidget *FpaListOnTop;
  TTreeList *FtlList;
  QAction *FaAdd;
  QAction *FaEdit;
  QAction *FaDelete;
  QAction *FaExportList;
  TBarSubItem *FbsiColumns;
  QList<TNavBarItem *> FNavItems;
  QList<int> FColWidths;
  bool FLockingColumnItemClicks = false;
};
