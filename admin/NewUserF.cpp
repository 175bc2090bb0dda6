/*
 * Runs the dialog that creates or edits a MySQL account: name, host, password, global privileges
 * and SSL requirements. ShowUserDialog hands over features, user, mode and SSL support in that
 * order, and FormShow then fills the fields from the user. On OK, done calls AcceptChanges, which
 * checks the values and writes them into the same TMyUser; a refused check keeps the dialog open.
 */
#include "admin/NewUserF.h"

#include "admin/GlobalPrivilegesFrame.h"
#include "admin/UserDialogRules.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaAccounts.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/OkCancelFr.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the password boxes show for an existing account: never its password.
const QString DummyPassword = QString(25, u'*');

QLineEdit *Edit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

} // namespace

TfmNewUser::TfmNewUser(QWidget *owner)
    : TfmDialog(owner), FedName(Edit(this, "edName")), FedHost(Edit(this, "edHost")),
      FedPassword(Edit(this, "edPassword")), FedPasswordConfirm(Edit(this, "edPasswordConfirm")) {
  setObjectName(QStringLiteral("fmNewUser"));
  AssignHelpContext(10120);
  FedHost->setText(QStringLiteral("%"));
  for (QLineEdit *edit : {FedPassword, FedPasswordConfirm}) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setText(DummyPassword);
  }
  auto *account = new QFormLayout;
  account->addRow(QStringLiteral("Name"), FedName);
  account->addRow(QStringLiteral("Host"), FedHost);
  account->addRow(QStringLiteral("Password"), FedPassword);
  account->addRow(QStringLiteral("Confirm password"), FedPasswordConfirm);

  auto *privs = new QGroupBox(QStringLiteral(" Global privileges "), this);
  privs->setObjectName(QStringLiteral("paPrivs"));
  auto *privsLayout = new QVBoxLayout(privs);
  FPrivilegesFm = CreateFrame<TGlobalPrivilegesFm>(privs);
  FPrivilegesFm->setObjectName(QStringLiteral("PrivilegesFm"));
  privsLayout->addWidget(FPrivilegesFm);

  FgbSSLRequire = new QGroupBox(QStringLiteral(" SSL Require "), this);
  FgbSSLRequire->setObjectName(QStringLiteral("gbSSLRequire"));
  auto *ssl = new QFormLayout(FgbSSLRequire);
  FcbRequireBy = new QComboBox(FgbSSLRequire);
  FcbRequireBy->setObjectName(QStringLiteral("cbRequireBy"));
  // An entry's position doubles as its TMyRequireBy value: FormShow selects by the cast value and
  // Values() returns the index, so the order here must match the enum.
  for (TMyRequireBy kind : {mrbNone, mrbSSL, mrbX509})
    FcbRequireBy->addItem(TMyGlobalGrant::GetRequireByAsString(kind));
  FcbRequireBy->setCurrentIndex(0);
  ssl->addRow(QStringLiteral("Require By"), FcbRequireBy);
  FpaRequire = new QWidget(FgbSSLRequire);
  FpaRequire->setObjectName(QStringLiteral("paRequire"));
  auto *require = new QFormLayout(FpaRequire);
  require->setContentsMargins(0, 0, 0, 0);
  FedRequireByCipher = Edit(FpaRequire, "edRequireByCipher");
  FedRequireByIssuer = Edit(FpaRequire, "edRequireByIssuer");
  FedRequireBySubject = Edit(FpaRequire, "edRequireBySubject");
  require->addRow(QStringLiteral("Require By Cipher "), FedRequireByCipher);
  require->addRow(QStringLiteral("Require By Issuer"), FedRequireByIssuer);
  require->addRow(QStringLiteral("Require By Subject"), FedRequireBySubject);
  ssl->addRow(FpaRequire);

  FOkCancel = CreateFrame<TOkCancelFrame>(this);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(account);
  layout->addWidget(privs, 1);
  layout->addWidget(FgbSSLRequire);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOkCancel);
  layout->addLayout(buttons);

  // textEdited fires for the user's typing but not for setText, so filling the box with
  // DummyPassword does not count as a new password.
  connect(FedPassword, &QLineEdit::textEdited, this, [this] { FPasswordChanged = true; });
  // Connected only now because adding the first item already changes the index, and the handler
  // needs FpaRequire to exist.
  connect(FcbRequireBy, &QComboBox::currentIndexChanged, this, [this] { cbRequireByChange(); });
  SetEditMode(false);
  resize(620, 560);
}

// Passes on the features stored so far, so SetSupportedFeatures has to come first; that method
// does not update the frame itself.
void TfmNewUser::SetUserInfo(TMyUser *user) {
  FUserInfo = user;
  FPrivilegesFm->SetSupportedFeatures(FSupportedFeatures);
  FPrivilegesFm->SetUserInfo(user);
}

void TfmNewUser::SetSupportedFeatures(TMySqlSupportedFeaturesPtr features) {
  FSupportedFeatures = std::move(features);
}

// The caption takes name and host from FUserInfo, so SetUserInfo has to come first; without a
// user, as in the constructor, both are empty.
void TfmNewUser::SetEditMode(bool value) {
  FEditMode = value;
  setWindowTitle(UserDialogCaption(value, FUserInfo ? FUserInfo->Name() : QString(),
                                   FUserInfo ? FUserInfo->Host() : QString()));
  // An existing account shows filled password boxes (never its password):
  // they are sent only when the password box is edited.
  for (QLineEdit *edit : {FedPassword, FedPasswordConfirm})
    edit->setText(value ? DummyPassword : QString());
}

void TfmNewUser::SetSSLServer(bool value) {
  FSSLServer = value;
  // The search is recursive and also enables the edits inside paRequire; the call to
  // cbRequireByChange below then narrows that panel to the current choice.
  for (QWidget *w : FgbSSLRequire->findChildren<QWidget *>())
    w->setEnabled(value);
  cbRequireByChange();
  // The handler has just set the flag, but a call from code is no edit by the user.
  FPrivChanged = false;
}

void TfmNewUser::cbRequireByChange() {
  // Cipher, issuer and subject are open only with the first entry, mrbNone, on a server with SSL.
  // Choosing mrbSSL (index 1) disables the panel but leaves its texts in place.
  FpaRequire->setEnabled(FcbRequireBy->currentIndex() == 0 && FSSLServer);
  FPrivChanged = true;
}

void TfmNewUser::FormShow() {
  TfmDialog::FormShow();
  // A new account can always be named. An existing one can be renamed only when the features are
  // known and include it; null features count as no support.
  const bool canRename =
      !FEditMode || (FSupportedFeatures && FSupportedFeatures->IsCreateDropRenameUserSupported());
  FedName->setEnabled(canRename);
  FedHost->setEnabled(canRename);
  if (FUserInfo) {
    FedName->setText(FUserInfo->Name());
    // A new account's host is "%" until the user says otherwise.
    FedHost->setText(FUserInfo->Host().isEmpty() && !FEditMode ? QStringLiteral("%")
                                                               : FUserInfo->Host());
    // Without a global grant the SSL fields keep what they had, initially the first entry and
    // empty texts.
    if (TMyGlobalGrant *global = FUserInfo->Grants().FindGlobalGrant()) {
      FcbRequireBy->setCurrentIndex(int(global->GetRequireBy()));
      FedRequireByCipher->setText(global->GetRequireByParams(mrbpCipher));
      FedRequireByIssuer->setText(global->GetRequireByParams(mrbpIssuer));
      FedRequireBySubject->setText(global->GetRequireByParams(mrbpSubject));
    }
  }
  if (FedName->isEnabled())
    FedName->setFocus();
  // Reset last, because setCurrentIndex above may have run cbRequireByChange and set FPrivChanged.
  // Filling the fields must not look like a change.
  FPasswordChanged = false;
  FPrivChanged = false;
}

TUserDialogValues TfmNewUser::Values() const {
  TUserDialogValues v;
  v.Name = FedName->text();
  v.Host = FedHost->text();
  v.Password = FedPassword->text();
  v.PasswordConfirm = FedPasswordConfirm->text();
  // For an existing account with untouched boxes, Password holds the 25 asterisks of
  // DummyPassword; this flag tells them from a typed password.
  v.PasswordChanged = FPasswordChanged;
  v.RequireBy = FcbRequireBy->currentIndex();
  v.Cipher = FedRequireByCipher->text();
  v.Issuer = FedRequireByIssuer->text();
  v.Subject = FedRequireBySubject->text();
  return v;
}

bool TfmNewUser::AcceptChanges() {
  if (!FUserInfo)
    return false;
  const TUserDialogValues values = Values();
  TMyHost *host = FUserInfo->MyHost();
  // Everything is checked before the first write, so a refused dialog leaves the user object as it
  // was. The list of accounts is null when the user has no host.
  const QString error = CheckUserDialog(values, FEditMode, host ? host->Users() : nullptr);
  if (!error.isEmpty()) {
    ShowErrorMessage(error);
    return false;
  }
  // Unlike in FormShow, this is the server's support alone; WriteUserDialog gets the edit mode as
  // a separate argument.
  const bool canRename =
      FSupportedFeatures && FSupportedFeatures->IsCreateDropRenameUserSupported();
  WriteUserDialog(FUserInfo, values, FEditMode, canRename);
  // The frame keeps its own record of changes, and untouched privileges are not written back.
  if (FPrivilegesFm->PrivChanged())
    FPrivilegesFm->SaveToUserInfo();
  return true;
}

void TfmNewUser::done(int result) {
  // Returning without the base call keeps the dialog open with the user's input. Other results,
  // such as Cancel, skip the check and write nothing.
  if (result == mrOk && !AcceptChanges())
    return;
  TfmDialog::done(result);
}

bool ShowUserDialog(TMyUser *user, bool editMode, TMySqlSupportedFeaturesPtr features,
                    bool sslServer) {
  std::unique_ptr<TfmNewUser> dialog(CreateForm<TfmNewUser>(nullptr));
  // Features go before the user, who passes them to the privileges frame, and the user before the
  // mode, whose caption names the account.
  dialog->SetSupportedFeatures(std::move(features));
  dialog->SetUserInfo(user);
  dialog->SetEditMode(editMode);
  dialog->SetSSLServer(sslServer);
  // A true result means AcceptChanges has already updated the user object, since done lets mrOk
  // through only after that.
  return RunModalDialog(dialog.get()) == mrOk;
}

bool AddUserDialog(TMyUser *user, TMySqlSupportedFeaturesPtr features, bool sslServer) {
  return ShowUserDialog(user, false, std::move(features), sslServer);
}

bool EditUserDialog(TMyUser *user, TMySqlSupportedFeaturesPtr features, bool sslServer) {
  return ShowUserDialog(user, true, std::move(features), sslServer);
}
