#pragma once

// A small modal dialog that picks table names of a database in the object
// chooser (the restore wizard fills its list of names with it).

#include "shell/DialogF.h"

#include <QStringList>

class QFrame;
class TManagerDatabase;
class TMySelectObjectsFrame;
class TOkCancelFrame;

class TfmSelectTablesDlg : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmSelectTablesDlg(QWidget *owner = nullptr);

  TMySelectObjectsFrame *frmMetaObjects() const { return FfrmMetaObjects; }
  TOkCancelFrame *OkCancelFrame1() const { return FOkCancelFrame1; }
  // Binds the chooser to the database; its tables are listed once the
  // dialog shows, so that a database that connects for them waits for the
  // server under the waiting panel over the dialog (Cancel leaves the list
  // empty; a failure is said in the error box).
  void SetDatabase(TManagerDatabase *database);
  QStringList SelectedTables() const;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FillTables();
  TManagerDatabase *FDatabase = nullptr;
  bool FFilled = true;
  TMySelectObjectsFrame *FfrmMetaObjects;
  QFrame *FlaLine;
  TOkCancelFrame *FOkCancelFrame1;
};

// Shows the dialog for the database; on OK appends the chosen table names,
// in their order, to `names` and answers true. Without a list: false.
bool SelectTablesDialog(TManagerDatabase *database, QStringList *names);
