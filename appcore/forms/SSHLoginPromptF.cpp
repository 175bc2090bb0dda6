#include "appcore/forms/SSHLoginPromptF.h"

#include "appcore/ServerKindPrompts.h"
#include "foundation/forms/krDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmBaseSSHLoginPrompt::TfmBaseSSHLoginPrompt(const QString &sshHostName, const QString &userName,
                                             QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("fmBaseSSHLoginPrompt"));
  setWindowTitle(QStringLiteral("SSH Login"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  FHost = new QLabel(sshHostName, this);
  FHost->setObjectName(QStringLiteral("lbHostName"));
  FHost->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(QStringLiteral("SSH Host:"), FHost);
  FUserName = new QLineEdit(userName, this);
  FUserName->setObjectName(QStringLiteral("UserName"));
  auto *userLabel = new QLabel(QStringLiteral("&User Name:"), this);
  userLabel->setBuddy(FUserName);
  form->addRow(userLabel, FUserName);
  FPassword = new QLineEdit(this);
  FPassword->setObjectName(QStringLiteral("Password"));
  FPassword->setEchoMode(QLineEdit::Password);
  auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
  passwordLabel->setBuddy(FPassword);
  form->addRow(passwordLabel, FPassword);
  layout->addLayout(form);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(320);
  // The user name is asked for first when it is not known.
  if (userName.isEmpty())
    FUserName->setFocus();
  else
    FPassword->setFocus();
}

void InstallServerKindDialogs() {
  TServerKindPrompts &prompts = ServerKindPrompts();
  prompts.MaskedInput = [](const QString &caption, QString &text) {
    return InputQueryStr(caption, QString(), text, QLatin1Char('*'));
  };
  prompts.ConfirmYesNo = [](const QString &question) { return ConfirmYesNo(question); };
  prompts.Information = [](const QString &text) { ShowInfoMessage(text); };
  prompts.ErrorBox = [](const QString &text, const QString &details, bool expanded) {
    ShowErrorMessage(text, details, expanded);
  };
  prompts.ErrorYesNo = [](const QString &question) {
    return MessageDlgEx(question, mtError, MsgDlgButton(mbYes) | MsgDlgButton(mbNo), 0) == mrYes;
  };
  prompts.ConfirmOkCancel = [](const QString &question) { return ConfirmOkCancel(question); };
  prompts.InputQuery = [](const QString &caption, const QString &prompt, QString &text) {
    return InputQueryStr(caption, prompt, text);
  };
  prompts.SSHLogin = [](const QString &host, QString &user, QString &password) {
    TfmBaseSSHLoginPrompt dialog(host, user);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    user = dialog.UserName()->text();
    password = dialog.Password()->text();
    return true;
  };
}
