#include "admin/SetPasswordOldAuthF.h"

#include "admin/UserDialogRules.h"
#include "appcore/BaseServer.h"
#include "appcore/ServerKindPrompts.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/SysUtils.h"
#include "shell/ConnectionWait.h"
#include "shell/ShellHooks.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QLineEdit *PasswordEdit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

} // namespace

TfmSetPasswordOldAuth::TfmSetPasswordOldAuth(QWidget *parent)
    : QDialog(parent), FedPasswordOld(PasswordEdit(this, "edPasswordOld")),
      FedPasswordNew(PasswordEdit(this, "edPasswordNew")),
      FedPasswordConfirm(PasswordEdit(this, "edPasswordConfirm")) {
  setObjectName(QStringLiteral("fmSetPasswordOldAuth"));
  setWindowTitle(QStringLiteral("Set password"));
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Old password"), FedPasswordOld);
  form->addRow(QStringLiteral("New password"), FedPasswordNew);
  form->addRow(QStringLiteral("Confirm password"), FedPasswordConfirm);
  FlaNote = new QLabel(QStringLiteral("Note: you can set your old password"), this);
  FlaNote->setObjectName(QStringLiteral("laNote"));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("buOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(FlaNote);
  layout->addWidget(buttons);
  if (ShellHooks().GlobalUpdateComponents)
    ShellHooks().GlobalUpdateComponents(this);
  resize(360, sizeHint().height());
}

bool TfmSetPasswordOldAuth::AcceptChanges() {
  if (FedPasswordNew->text() != FedPasswordConfirm->text()) {
    ShowErrorMessage(GetMessageString(QStringLiteral("sPasswordDoesNotMatch"),
                                      QStringLiteral("Password confirmation doesn't match password!")));
    return false;
  }
  try {
    // a wait cancelled keeps the dialog as it is
    return UpdateOldAuthPassword(this, FConnection, FedPasswordOld->text(), FedPasswordNew->text());
  } catch (...) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return false;
  }
}

void TfmSetPasswordOldAuth::done(int result) {
  if (result == mrOk && !AcceptChanges())
    return;
  QDialog::done(result);
}

bool UpdateOldAuthPassword(QWidget *owner, QObject *connection, const QString &oldPassword,
                           const QString &newPassword) {
  // The copy connects with secure authentication off: the password it logs
  // in with is the one stored with the old hash. The wait for the server is
  // spent off the window's thread, under the waiting panel over the owner.
  auto update = [&](auto &copy, const QString &caption, auto escapeMode) {
    copy.SetPassword(oldPassword);
    copy.SetLoginPrompt(false);
    copy.SetSecureAuth(false);
    // A login sends the password's UTF-8 bytes, and the server hashes the
    // literal's bytes as the session's character set writes them: the copy
    // talks utf8mb4, so that a letter beyond ASCII is set as the next login
    // sends it (a latin1 session would store another password, and lose a
    // letter latin1 lacks).
    copy.SetClientEncoding(0);
    bool cancelled = false;
    const bool connected = ConnectWithWaitingPanel(owner, &copy, caption, &cancelled);
    if (cancelled)
      return false;
    if (!connected)
      throw Exception(QStringLiteral("Can't connect to the server."));
    copy.ExecQuery(QStringLiteral("SET old_passwords = 0"));
    copy.ExecQuery(SetOldAuthPasswordSql(newPassword, escapeMode(copy)));
    copy.Disconnect();
    return true;
  };
  if (auto *db = qobject_cast<TMyDatabase *>(connection)) {
    TMyDatabase copy;
    copy.AssignProperties(db);
    return update(copy,
                  GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                      QStringLiteral("Connecting to %s on %s..."),
                                      {db->Name(), GetDatabaseHostDisplayName(db)}),
                  [](TMyDatabase &c) { return c.EscapeMode(); });
  }
  if (auto *host = qobject_cast<TMyHost *>(connection)) {
    TMyHost copy;
    copy.AssignProperties(host);
    return update(copy,
                  GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                      QStringLiteral("Connecting to %s..."),
                                      {GetHostDisplayName(host)}),
                  [](TMyHost &c) { return c.ServerInfo().EscapeMode(); });
  }
  throw Exception(QStringLiteral("No connection to update the password on."));
}

void RegisterSetPasswordOldAuth() {
  ServerKindPrompts().SetPasswordOldAuth = [](QObject *connection, QString &newPassword) {
    TfmSetPasswordOldAuth dialog;
    dialog.SetConnection(connection);
    if (RunModalDialog(&dialog) != mrOk)
      return false;
    newPassword = dialog.edPasswordNew()->text();
    return true;
  };
}
