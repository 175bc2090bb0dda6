#pragma once

#include "shell/DialogF.h"

class QLabel;
class QLineEdit;
class THost;
class TMetaDatabase;
class TOkCancelFrame;

// Asks for the user name and password of a registration that logs in at
// every connection, and for the SSH user name and password when it goes
// through the SSH tunnel. A password it was given is never shown.
class TfmDatabaseLogin : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmDatabaseLogin(QWidget *owner = nullptr);

  // With a database type text, the "Database" label shows it and the
  // caption begins with it. True on OK, with the entered values.
  bool Execute(const QString &dbName, bool sshEnabled, QString &login, QString &password,
               QString &sshLogin, QString &sshPassword, const QString &dbType = QString());
  // The dialog as Execute shows it, for callers that run it themselves.
  void Prepare(const QString &dbName, bool sshEnabled, const QString &login,
               const QString &sshLogin, const QString &sshPassword,
               const QString &dbType = QString());

  QLabel *laDatabase() const { return FlaDatabase; }
  QLabel *laDatabaseName() const { return FlaDatabaseName; }
  QLineEdit *edLogin() const { return FedLogin; }
  QLineEdit *edPassword() const { return FedPassword; }
  QLineEdit *edSSHLogin() const { return FedSSHLogin; }
  QLineEdit *edSSHPassword() const { return FedSSHPassword; }
  TOkCancelFrame *OkCancel() const { return FfrmOkCancel; }

protected:
  void FormShow() override;

private:
  QLabel *FlaDatabase;
  QLabel *FlaDatabaseName;
  QLineEdit *FedLogin;
  QLineEdit *FedPassword;
  QLineEdit *FedSSHLogin;
  QLineEdit *FedSSHPassword;
  QList<QWidget *> FSSHControls;
  TOkCancelFrame *FfrmOkCancel;
};

// Runs the dialog on plain values; true on OK (the values then hold the
// entered ones, else they are unchanged).
bool ShowDatabaseLogin(const QString &dbName, bool sshEnabled, QString &login, QString &password,
                       QString &sshLogin, QString &sshPassword);
// Asks for a registration's login (and its SSH login when it uses the SSH
// tunnel) and writes the answer into it; false on Cancel, nothing changed.
bool PromptDatabaseLogin(TMetaDatabase *database);

// The model's login prompts (the hooks' form): the database login for a
// registration, the host login for a host; true on OK with the entered
// login. RegisterRegistrationWindows makes them the main window's prompts.
bool AskDatabaseLogin(TMetaDatabase *database, QString &login, QString &password);
bool AskHostLogin(THost *host, QString &login, QString &password);
