#pragma once

// Edits one to-do item of a registered database: its text, category (from
// a list shared by all databases), priority (0 to 15) and user name.

#include "shell/DialogF.h"

class QComboBox;
class QLineEdit;
class QSpinBox;
class TManagerDatabase;
class TMemoEditFrame;
class TOkCancelFrame;

class TfmToDoItem : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmToDoItem(QWidget *owner = nullptr);

  TMemoEditFrame *frmText() const { return FfrmText; }
  QComboBox *cbCategory() const { return FcbCategory; }
  QSpinBox *edPriority() const { return FedPriority; }
  QLineEdit *edUserName() const { return FedUserName; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  // Shows the item of the database at the index; true when it was changed.
  bool EditItem(TManagerDatabase *database, int index, bool isNew);

  void done(int result) override;
  // The shared list of categories (below the server kind's MRU key).
  static QString CategoriesKey();

protected:
  void FormCreate() override;
  QString GetSettingsSection(int index) const override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  TMemoEditFrame *FfrmText;
  QComboBox *FcbCategory;
  QSpinBox *FedPriority;
  QLineEdit *FedUserName;
  TOkCancelFrame *FfrmOkCancel;
};

bool EditToDoItem(TManagerDatabase *database, int index, bool isNew);
