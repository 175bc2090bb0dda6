#pragma once

// The column dialog: the column editor frame with OK, Cancel and Help. On
// a table of the server it commits the column at once; in design mode (the
// create-table editor, the designer) it only fills the column object.

#include "shell/DialogF.h"

class TManagerDatabase;
class TMyDatabase;
class TMyField;
class TMyTable;
class TOkCancelFrame;
class TfrmEditColumn;

class TfmAddColumn : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAddColumn(QWidget *owner = nullptr);

  TfrmEditColumn *frmEditColumn() const { return FfrmEditColumn; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  TMyTable *TableInfo() const { return FTableInfo; }
  // The column's position in the table: InsertAfter + 1.
  int FieldIndex() const;
  void SetHelpContext() override { AssignHelpContext(5441); }

  // False when the table or the column is not there (nothing to show).
  bool EditField(const QString &tableName, const QString &fieldName, int insertAfter);
  bool DesignField(TMyTable *table, const QString &fieldName, int insertAfter);

  // The OK path: check, insert a new column, save, commit outside design
  // mode; false keeps the dialog open.
  bool ApplyOk();
  void UpdateOk();
  void FitHeight();

protected:
  void done(int result) override;
  void showEvent(QShowEvent *event) override;

private:
  // The column clause of MODIFY for the column as it stands.
  QString ColumnDefinition(TMyField *field) const;
  TfrmEditColumn *FfrmEditColumn;
  TOkCancelFrame *FfrmOkCancel;
  TMyDatabase *FDatabase = nullptr;
  TMyTable *FTableInfo = nullptr;
  TMyField *FFieldInfo = nullptr;
  bool FNewField = false;
  bool FDesignField = false;
};

// Edits (or adds, with an empty column name) a column of a table of the
// database; insertPosition -1 first, a column index to follow, -2 last.
// True on OK (the explorer was asked to refresh the table's columns).
bool ShowColumnDialog(const QString &tableName, const QString &fieldName,
                      TManagerDatabase *database, int insertPosition);
// The same in design mode on a table object: -1 when not confirmed, else
// the column's index, with the name set to the edited one.
int ShowColumnDesignDialog(TMyTable *table, QString &fieldName, TManagerDatabase *database,
                           int insertPosition);
