/*
 * Asks for database credentials in a modal dialog: InstallLoginPrompt registers LoginDialog as the
 * hook, and LoginDialog fills a TZLoginDialog from its arguments, runs it and copies the edits
 * back after OK.
 */
#include "dataaccess/components/forms/ZLoginDialog.h"

#include "dataaccess/components/ZConnect.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TZLoginDialog::TZLoginDialog(QWidget *parent)
    : QDialog(parent), FDatabase(new QLabel(this)), FUserName(new QLineEdit(this)),
      FPassword(new QLineEdit(this)) {
  setWindowTitle(tr("Database Login"));
  // Masks the display only: text() still returns the characters typed, so Password() gives the
  // real value.
  FPassword->setEchoMode(QLineEdit::Password);
  auto *form = new QFormLayout;
  form->addRow(tr("Database:"), FDatabase);
  // addRow makes the edit the label's buddy, so the ampersand gives it a keyboard shortcut, Alt+U
  // on most platforms.
  form->addRow(tr("&User Name:"), FUserName);
  form->addRow(tr("&Password:"), FPassword);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void TZLoginDialog::SetDatabaseName(const QString &Value) {
  FDatabase->setText(Value);
}
QString TZLoginDialog::UserName() const {
  return FUserName->text();
}

void TZLoginDialog::SetUserName(const QString &Value) {
  FUserName->setText(Value);
  // With a user name given, the password is what is still to be typed.
  (Value.isEmpty() ? FUserName : FPassword)->setFocus();
}

QString TZLoginDialog::Password() const {
  return FPassword->text();
}
void TZLoginDialog::SetPassword(const QString &Value) {
  FPassword->setText(Value);
}

bool LoginDialog(const QString &Database, QString &Login, QString &Password) {
  TZLoginDialog dialog;
  dialog.SetDatabaseName(Database);
  dialog.SetPassword(Password);
  dialog.SetUserName(Login);
  // Cancel, Escape or closing the window ends here, leaving Login and Password as the caller
  // passed them.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  Login = dialog.UserName();
  Password = dialog.Password();
  return true;
}

void InstallLoginPrompt() {
  SetLoginPromptHook(&LoginDialog);
}
