#pragma once

// The "Table Properties" dialog of the explorer's object-properties
// command: the properties frame for one table, committed on OK.

#include "shell/DialogF.h"

class TManagerDatabase;
class TMyDatabase;
class TMyTable;
class TOkCancelFrame;
class TfrmTableProp;

class TfmTableProp : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmTableProp(QWidget *owner = nullptr);

  TfrmTableProp *frmTableProp() const { return FfrmTableProp; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  TMyTable *TableInfo() const { return FTableInfo; }
  void SetHelpContext() override { AssignHelpContext(5480); }

  // False when the table is not there.
  bool EditTable(const QString &tableName);

protected:
  void done(int result) override;

private:
  TfrmTableProp *FfrmTableProp;
  TOkCancelFrame *FfrmOkCancel;
  TMyDatabase *FDatabase = nullptr;
  TMyTable *FTableInfo = nullptr;
  QString FTableName; // as loaded
};

// True on OK; the explorer is asked to refresh the table (and told of a
// new name).
bool ShowTablePropertiesDialog(const QString &tableName, TManagerDatabase *database);
