#pragma once

// The login prompt of the connection components: asks for the user name
// and password of a database before a connection is made.

#include <QDialog>

class QLineEdit;
class QLabel;

class TZLoginDialog : public QDialog {
  Q_OBJECT
public:
  explicit TZLoginDialog(QWidget *parent = nullptr);

  void SetDatabaseName(const QString &Value);
  QString UserName() const;
  void SetUserName(const QString &Value);
  QString Password() const;
  void SetPassword(const QString &Value);

  QLineEdit *UserNameEdit() const { return FUserName; }
  QLineEdit *PasswordEdit() const { return FPassword; }

private:
  QLabel *FDatabase;
  QLineEdit *FUserName;
  QLineEdit *FPassword;
};

// Shows the prompt; true when the user pressed OK (Login and Password then
// hold what was entered).
bool LoginDialog(const QString &Database, QString &Login, QString &Password);

// Makes the connection components ask through this dialog.
void InstallLoginPrompt();
