#pragma once

// "Create from table": picks a table of the database and a data operation
// (Select, Insert, Update, Delete) from which a stored procedure is made.

#include "shell/DialogF.h"

class QButtonGroup;
class QGroupBox;
class TMyDatabase;
class TMyTable;
class TTreeList;

class TfmCreateFromTable : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmCreateFromTable(QWidget *owner = nullptr);

  TTreeList *tlTables() const { return FtlTables; }
  QGroupBox *rgOperation() const { return FrgOperation; }
  QButtonGroup *Operations() const { return FOperations; }

  TMyDatabase *Database() const { return FDatabase; }
  // Lists the database's tables in the model's order.
  void SetDatabase(TMyDatabase *database);
  // The table of the focused row, or none.
  TMyTable *Table() const;
  // Focuses the row of the table (nothing when it is not listed).
  void SetTable(TMyTable *table);
  // 1 Select, 4 Insert, 5 Update, 6 Delete.
  int Oper() const;

  void done(int result) override;

private:
  TMyDatabase *FDatabase = nullptr;
  TTreeList *FtlTables;
  QGroupBox *FrgOperation;
  QButtonGroup *FOperations;
};

// True on OK, with the table and the operation code.
bool ShowCreateFromTableDialog(TMyDatabase *database, TMyTable *&table, int &operation);
