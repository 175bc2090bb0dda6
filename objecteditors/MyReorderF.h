#pragma once

// The "Reorder Fields" dialog: the table's columns in a list, moved with Up,
// Down or a drag; OK applies a changed order (the MySQL dialog through
// TReorderFields).

#include "shell/BaseF.h"

class QPushButton;
class TManagerDatabase;
class TMyDatabase;
class TMetaObject;
class TOkCancelFrame;
class TTreeList;

class TfmBaseReorder : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmBaseReorder(QWidget *owner = nullptr);

  TTreeList *tlColumns() const { return FtlColumns; }
  QPushButton *buUp() const { return FbuUp; }
  QPushButton *buDown() const { return FbuDown; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  void SetManagerDatabase(TManagerDatabase *database);
  QString TableName() const { return FTableName; }
  void SetTableName(const QString &name) { FTableName = name; }
  void SetHelpContext() override { AssignHelpContext(5433); }
  bool RefreshFontOnCreate() const override { return false; }

  // Fills the list from the table's columns.
  void LoadColumns();
  void MoveRow(int from, int to);
  QStringList GridOrder() const;
  // The order went to ApplyColumnOrder (it differs from the table's).
  bool Applied() const { return FApplied; }

  virtual bool ApplyColumnOrder(TMetaObject *table, const QStringList &names) = 0;

protected:
  void done(int result) override;
  void showEvent(QShowEvent *event) override;

private:
  TTreeList *FtlColumns;
  QPushButton *FbuUp;
  QPushButton *FbuDown;
  TOkCancelFrame *FfrmOkCancel;
  TManagerDatabase *FManagerDatabase = nullptr;
  QString FTableName;
  bool FLoaded = false;
  bool FApplied = false;
};

class TfmMyReorder : public TfmBaseReorder {
  Q_OBJECT
public:
  explicit TfmMyReorder(QWidget *owner = nullptr) : TfmBaseReorder(owner) {}
  TMyDatabase *Database() const;
  void SetDatabase(TMyDatabase *database);
  bool ApplyColumnOrder(TMetaObject *table, const QStringList &names) override;
};

// True when the dialog closed with OK after a changed order.
bool ShowReorderFieldsDialog(const QString &tableName, TManagerDatabase *database);
