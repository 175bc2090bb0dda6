#pragma once

// "Create New Object": a connected database and the kind of object to
// create in it; the explorer then starts the creation.

#include "shell/DialogF.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class TAdvancedImageComboBox;
class TManagerDatabase;
class TOkCancelFrame;

class TfmNewObject : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmNewObject(QWidget *owner = nullptr);

  TAdvancedImageComboBox *cbDatabase() const { return FcbDatabase; }
  QLabel *tpSelectType() const { return FtpSelectType; }
  QListWidget *lvNew() const { return FlvNew; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  // Lists the kinds of the database, keeping the selected row where it can.
  virtual void SetManagerDatabase(TManagerDatabase *database);
  // The object-type code of the selected kind; -1 when none is selected.
  int GetObjectType() const;

protected:
  void FormCreate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  virtual void AddObjectTypes();
  virtual QListWidgetItem *AddObjectTypeItem(int objectType);
  void SyncDatabaseCombo();

private:
  TAdvancedImageComboBox *FcbDatabase;
  QLabel *FtpSelectType;
  QListWidget *FlvNew;
  TOkCancelFrame *FfrmOkCancel;
  TManagerDatabase *FManagerDatabase = nullptr;
};

// Runs the dialog for the database and has the explorer create an object
// of the chosen kind in the chosen database.
void ShowNewObjectDialog(TManagerDatabase *database);
