#pragma once

// The modal dialog that adds or edits one account: name, host, password,
// the global privileges and the SSL requirement. It changes the account
// model only; the caller applies it.

#include "shell/DialogF.h"
#include "sqllang/MySqlSupportedFeatures.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class TGlobalPrivilegesFm;
class TMyUser;
class TOkCancelFrame;
struct TUserDialogValues;

class TfmNewUser : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmNewUser(QWidget *owner = nullptr);

  TMyUser *UserInfo() const { return FUserInfo; }
  void SetUserInfo(TMyUser *user);
  bool EditMode() const { return FEditMode; }
  void SetEditMode(bool value);
  void SetSupportedFeatures(TMySqlSupportedFeaturesPtr features);
  void SetSSLServer(bool value);
  bool PasswordChanged() const { return FPasswordChanged; }

  QLineEdit *edName() const { return FedName; }
  QLineEdit *edHost() const { return FedHost; }
  QLineEdit *edPassword() const { return FedPassword; }
  QLineEdit *edPasswordConfirm() const { return FedPasswordConfirm; }
  QComboBox *cbRequireBy() const { return FcbRequireBy; }
  QLineEdit *edRequireByCipher() const { return FedRequireByCipher; }
  QLineEdit *edRequireByIssuer() const { return FedRequireByIssuer; }
  QLineEdit *edRequireBySubject() const { return FedRequireBySubject; }
  TGlobalPrivilegesFm *PrivilegesFm() const { return FPrivilegesFm; }
  TOkCancelFrame *OkCancel() const { return FOkCancel; }

  // The checks and writes of OK: false (with the message shown) keeps the
  // dialog open.
  bool AcceptChanges();
  void done(int result) override;

protected:
  void FormShow() override;

private:
  TUserDialogValues Values() const;
  void cbRequireByChange();

  TMyUser *FUserInfo = nullptr;
  bool FEditMode = false;
  bool FPasswordChanged = false;
  bool FPrivChanged = false;
  bool FSSLServer = false;
  TMySqlSupportedFeaturesPtr FSupportedFeatures;
  QLineEdit *FedName;
  QLineEdit *FedHost;
  QLineEdit *FedPassword;
  QLineEdit *FedPasswordConfirm;
  QGroupBox *FgbSSLRequire;
  QComboBox *FcbRequireBy;
  QWidget *FpaRequire;
  QLineEdit *FedRequireByCipher;
  QLineEdit *FedRequireByIssuer;
  QLineEdit *FedRequireBySubject;
  TGlobalPrivilegesFm *FPrivilegesFm;
  TOkCancelFrame *FOkCancel;
};

// Shows the dialog over the account; true when it was confirmed (the
// account then holds the changes).
bool ShowUserDialog(TMyUser *user, bool editMode, TMySqlSupportedFeaturesPtr features,
                    bool sslServer);
bool AddUserDialog(TMyUser *user, TMySqlSupportedFeaturesPtr features, bool sslServer);
bool EditUserDialog(TMyUser *user, TMySqlSupportedFeaturesPtr features, bool sslServer);
