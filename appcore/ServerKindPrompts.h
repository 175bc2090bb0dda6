#pragma once

// The questions the server kind asks the user while it loads, connects and
// logs in: the window layer installs the dialogs (appcore/forms, the login
// dialogs of the registration windows); without one the answer is "cancel".

#include <QString>

class QObject;

#include <functional>

// What the database login dialog of a report shows and answers.
struct TDatabaseLoginRequest {
  QString Caption; // database name + " on " + host
  bool ShowSSH = false;
  QString Login, Password, SSHLogin, SSHPassword;
};

struct TServerKindPrompts {
  // A one-line input with the text masked; true with the text on OK.
  std::function<bool(const QString &caption, QString &text)> MaskedInput;
  // A Yes/No question; true for Yes.
  std::function<bool(const QString &question)> ConfirmYesNo;
  // The SSH login dialog: the host shown, the user name and password edited.
  std::function<bool(const QString &sshHost, QString &userName, QString &password)> SSHLogin;
  // The database login dialog of a report database component.
  std::function<bool(TDatabaseLoginRequest &request)> DatabaseLogin;
  // The information box.
  std::function<void(const QString &text)> Information;
  // The error box: the text, its details, the details shown at once.
  std::function<void(const QString &text, const QString &details, bool expanded)> ErrorBox;
  // A Yes/No question in the error box's look; true for Yes.
  std::function<bool(const QString &question)> ErrorYesNo;
  // An OK/Cancel confirmation; true for OK.
  std::function<bool(const QString &question)> ConfirmOkCancel;
  // A one-line input; true with the text on OK.
  std::function<bool(const QString &caption, const QString &prompt, QString &text)> InputQuery;
  // The new password of an account stored with the old hashing method, set
  // through the connection; true with the new password on OK.
  std::function<bool(QObject *connection, QString &newPassword)> SetPasswordOldAuth;
};

TServerKindPrompts &ServerKindPrompts();

// The report engine's MySQL database component as the report login reads
// and fills it.
class IReportDatabaseComponent {
public:
  virtual ~IReportDatabaseComponent();
  virtual QString HostName() const = 0;
  virtual QString Port() const = 0;
  virtual QString DatabaseName() const = 0;
  virtual QString Login() const = 0;
  virtual void SetLogin(const QString &value) = 0;
  virtual QString Password() const = 0;
  virtual void SetPassword(const QString &value) = 0;
  virtual bool LoginPrompt() const = 0;
  virtual bool HttpProxyEnabled() const = 0;
  virtual QString HttpProxy() const = 0;
  virtual bool SSHEnabled() const = 0;
  virtual QString SSHHost() const = 0;
  virtual int SSHPort() const = 0;
  virtual QString SSHLogin() const = 0;
  virtual void SetSSHLogin(const QString &value) = 0;
  virtual QString SSHPassword() const = 0;
  virtual void SetSSHPassword(const QString &value) = 0;
  // The pass phrase of the SSH key (components without one ignore it).
  virtual void SetSSHPassPhrase(const QString &) {}
};
