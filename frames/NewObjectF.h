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
  QLabel *laDatabase() const { return FlaDatabase; }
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
  // Takes the database without listing its kinds.
  void StoreManagerDatabase(TManagerDatabase *database) { FManagerDatabase = database; }
  // The entry of the combo whose value is the object; -1 for none.
  static int IndexOfComboObject(const TAdvancedImageComboBox *box, const QObject *object);
  // Selects the entry of the object-type code; false when none has it.
  bool SelectObjectType(int objectType);

private:
  TAdvancedImageComboBox *FcbDatabase;
  QLabel *FlaDatabase;
  QLabel *FtpSelectType;
  QListWidget *FlvNew;
  TOkCancelFrame *FfrmOkCancel;
  TManagerDatabase *FManagerDatabase = nullptr;
};
