#pragma once

// The dialog that sets a new password for the connecting account when the
// server refused the connection because the stored password uses the old
// hashing method: the old password, the new one and its confirmation. The
// server kind offers it after the user agreed to update the password.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QObject;
class QPushButton;

class TfmSetPasswordOldAuth : public QDialog {
  Q_OBJECT
public:
  explicit TfmSetPasswordOldAuth(QWidget *parent = nullptr);

  // The failed connection (a registered database or host) whose settings
  // the update reuses.
  void SetConnection(QObject *connection) { FConnection = connection; }
  QLineEdit *edPasswordOld() const { return FedPasswordOld; }
  QLineEdit *edPasswordNew() const { return FedPasswordNew; }
  QLineEdit *edPasswordConfirm() const { return FedPasswordConfirm; }

  // The checks and the update of OK: false (with the message shown) keeps
  // the dialog open.
  bool AcceptChanges();
  void done(int result) override;

private:
  QObject *FConnection = nullptr;
  QLineEdit *FedPasswordOld;
  QLineEdit *FedPasswordNew;
  QLineEdit *FedPasswordConfirm;
  QLabel *FlaNote;
};

// Connects a copy of the connection with the old password and sets the new
// one ("SET old_passwords = 0", then SET PASSWORD); raises the server's
// error. The connect waits for the server off the window's thread, under
// the waiting panel with Cancel over the owner: false when the user
// cancelled it (nothing was changed).
bool UpdateOldAuthPassword(QWidget *owner, QObject *connection, const QString &oldPassword,
                           const QString &newPassword);

// Installs the dialog as the server kind's prompt.
void RegisterSetPasswordOldAuth();
