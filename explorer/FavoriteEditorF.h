#pragma once

// The editor of a favorite query: its name, where it is stored (the
// registry or the database) and its SQL text.

#include "shell/DialogF.h"

class QComboBox;
class QLineEdit;
class TEditFrame;
class TManagerDatabase;
class TOkCancelFrame;

class TfmFavoriteEditor : public TfmDialog {
  Q_OBJECT
public:
  // Storage codes of favorite queries; NewFavorite passed in means a new one.
  static constexpr int RegistryStorage = -1;
  static constexpr int DatabaseStorage = 0;
  static constexpr int NewFavorite = -2;

  explicit TfmFavoriteEditor(QWidget *owner = nullptr);

  QLineEdit *edName() const { return FedName; }
  QComboBox *cbStorage() const { return FcbStorage; }
  TEditFrame *EditFrame() const { return FEditFrame; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  void SetHelpContext() override { AssignHelpContext(6180); }

  QString FavName() const;
  void SetFavName(const QString &name);
  QString SQL() const;
  void SetSQL(const QString &sql);
  // The combo's index (0 registry, 1 database).
  int Storage() const;
  // A storage code: the database for 0 and above, the registry below.
  void SetStorage(int storage);
  bool FocusedEditor() const { return FFocusedEditor; }
  void SetFocusedEditor(bool value) { FFocusedEditor = value; }

  // Runs the editor; Name comes back empty when the user cancelled.
  static void CallFavoriteEditor(TManagerDatabase *db, QString &name, QString &sql, int &storage);

protected:
  void showEvent(QShowEvent *event) override;

private:
  QLineEdit *FedName;
  QComboBox *FcbStorage;
  TEditFrame *FEditFrame;
  TOkCancelFrame *FfrmOkCancel;
  bool FFocusedEditor = false;
};
