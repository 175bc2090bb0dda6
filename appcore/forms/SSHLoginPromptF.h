#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The SSH login dialog: the SSH host, and the user name and password to log
// in to it with.
class TfmBaseSSHLoginPrompt : public QDialog {
  Q_OBJECT
public:
  TfmBaseSSHLoginPrompt(const QString &sshHostName, const QString &userName,
                        QWidget *parent = nullptr);

  QLineEdit *UserName() const { return FUserName; }
  QLineEdit *Password() const { return FPassword; }
  QLabel *HostLabel() const { return FHost; }

private:
  QLabel *FHost;
  QLineEdit *FUserName;
  QLineEdit *FPassword;
};

// Installs the server kind's dialogs: the masked input of a key's pass
// phrase, the Yes/No question, the SSH login dialog and the message boxes
// and input of the database operations.
void InstallServerKindDialogs();
