#pragma once

// The global privileges of one account: a check box per server-wide
// privilege the server knows, "All privileges", "With grant option" and the
// four resource limits. The grant manager applies every change at once
// (OnUserInfoChange); the user dialog only records them until it closes.

#include "metadata/MySQLMetaAccounts.h"
#include "shell/LocFm.h"

#include <QList>

#include <functional>

class QCheckBox;
class QLabel;
class QDoubleSpinBox;
class QWidget;

class TGlobalPrivilegesFm : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TGlobalPrivilegesFm(QWidget *parent = nullptr);
  ~TGlobalPrivilegesFm() override;

  TMyUser *UserInfo() const { return FUserInfo; }
  // Shows the account (none: every control disabled); the boxes are built
  // anew for an account of another host.
  void SetUserInfo(TMyUser *user);
  void SetSupportedFeatures(TMySqlSupportedFeaturesPtr features) {
    FSupportedFeatures = std::move(features);
  }
  bool PrivChanged() const { return FPrivChanged; }
  // The boxes and limits from the account (its grants read again first
  // when asked).
  void LoadFromUserInfo(bool needRefresh);
  // The boxes and limits into the account.
  void SaveToUserInfo();

  QWidget *paPrivs() const { return FpaPrivs; }
  QCheckBox *chAllPriv() const { return FchAllPriv; }
  QCheckBox *chGrantPriv() const { return FchGrantPriv; }
  const QList<QCheckBox *> &CheckList() const { return FCheckList; }
  QCheckBox *PrivilegeBox(TMyPrivilege privilege) const;
  QDoubleSpinBox *edMaxQueries() const { return FedMaxQueries; }
  QDoubleSpinBox *edMaxUpdates() const { return FedMaxUpdates; }
  QDoubleSpinBox *edMaxConnections() const { return FedMaxConnections; }
  QDoubleSpinBox *edMaxUserConnections() const { return FedMaxUserConnections; }

  // Called on every change by the user (not while loading).
  std::function<void()> OnUserInfoChange;

private:
  void RebuildCheckBoxes();
  void BoxChanged();
  void AllPrivChanged();
  void ChangeNotice();
  void UpdateAllPriv();
  QList<TMyPrivilege> Boxes() const;

  TMyUser *FUserInfo = nullptr;
  const TMyUsers *FUserCollection = nullptr;
  QList<QCheckBox *> FCheckList;
  bool FPrivChanged = false;
  bool FCheckBoxUpdating = false;
  bool FLoadingUserInfo = false;
  // "All privileges" was checked by the user, no box changed since.
  bool FAllChosen = false;
  TMySqlSupportedFeaturesPtr FSupportedFeatures;
  QWidget *FpaPrivs;
  QCheckBox *FchAllPriv;
  QCheckBox *FchGrantPriv;
  QDoubleSpinBox *FedMaxQueries;
  QDoubleSpinBox *FedMaxUpdates;
  QDoubleSpinBox *FedMaxConnections;
  QDoubleSpinBox *FedMaxUserConnections;
  QLabel *FlaMaxUserConnections;
};
