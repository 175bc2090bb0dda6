#pragma once

#include "shell/BaseChildWithNavBarF.h"
#include "shell/ServiceControl.h"

#include <QFlags>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TPageControl;

// The instance manager: the database server units of this or another
// computer, started and stopped with a timestamped log, and their
// automatic start, description and server command line changed. At most
// one exists.
class TfmBaseInstance : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  enum TChangeType { ctAutostart = 0x1, ctDisplayName = 0x2, ctDescription = 0x4, ctConfig = 0x8 };
  Q_DECLARE_FLAGS(TChangeTypes, TChangeType)

  explicit TfmBaseInstance(QWidget *owner = nullptr);
  ~TfmBaseInstance() override;

  int ObjectType() const override { return 148; }
  void SetHelpContext() override;
  static TfmBaseInstance *Instance();

  virtual bool IsServerService(const QString &commandLine) const = 0;
  virtual void FillHostNames(QStringList &names) const;
  virtual QString SelectInitialHost() const;
  virtual bool NeedRestart(TServiceState state) const;
  virtual void AdjustServiceArguments(QStringList &arguments) const {}
  virtual void ShowServiceInfo();

  // The systemctl driver (tests point it at stand-ins, or hand one of
  // their own before the window is created).
  TServiceControl &Control() { return *FControl; }
  void SetControl(std::unique_ptr<TServiceControl> control) { FControl = std::move(control); }
  // The longest wait for a pending state, the pause between polls and the
  // pause before the state is read again after a start or stop (ms).
  void SetWaitLimits(int limitMs, int pollMs, int settleMs);

  void FillHosts();
  void SelectHost(const QString &hostName);
  void SelectService(const QString &unit);
  void aRefreshExecute();
  void aStartServiceExecute();
  void aStopServiceExecute();
  void aApplyExecute();
  void AddLog(const QString &message);

  QString HostName() const { return FHostName; }
  QString ErrorText() const;
  const TServiceInfo &ServiceInfo() const { return FServiceInfo; }
  TChangeTypes ChangeTypes() const { return FChangeTypes; }
  QString SelectedService() const;

  QComboBox *tlcConnect() const { return FtlcConnect; }
  QComboBox *tlcServices() const { return FtlcServices; }
  TPageControl *pcInstance() const { return FpcInstance; }
  QPlainTextEdit *meLog() const { return FmeLog; }
  QLabel *laServiceStatus2() const { return FlaServiceStatus2; }
  QLabel *paError() const { return FpaError; }
  QLineEdit *teDisplayName() const { return FteDisplayName; }
  QLineEdit *teServiceDescription() const { return FteServiceDescription; }
  QLineEdit *edServiceParams() const { return FedServiceParams; }
  QCheckBox *cbLaunchServer() const { return FcbLaunchServer; }
  QAction *aStartService() const { return FaStartService; }
  QAction *aStopService() const { return FaStopService; }
  QAction *aRefresh() const { return FaRefresh; }
  QAction *aApply() const { return FaApply; }

protected:
  void ObjectActionsUpdate() override;
  // Changes not applied yet are asked about before the window closes.
  bool CloseQuery() override;
  // The group of settings a server kind adds on the configuration page.
  QWidget *ConfigurePage() const;
  void MarkChanged(TChangeType change);
  TChangeTypes FChangeTypes;
  TServiceInfo FServiceInfo;

private:
  void FillServices();
  void ShowError(const QString &text);
  void ShowStatus();
  bool AskPendingEdits();
  void ClearChanges();
  // Runs a start or stop off the window's thread, with progress and Cancel.
  TServiceState RunWait(bool start);
  void StartStop(bool start);
  void ApplyChanges();
  void Restart();

  std::unique_ptr<TServiceControl> FControl;
  TNavBarGroup *FngManagement;
  QString FHostName;
  // The unit FServiceInfo was read from: the one the changes are made on.
  QString FServiceUnit;
  int FWaitLimitMs = 60000;
  int FPollMs = 500;
  int FSettleMs = 2000;
  bool FSelecting = false;
  QComboBox *FtlcConnect;
  QComboBox *FtlcServices;
  TPageControl *FpcInstance;
  QPlainTextEdit *FmeLog;
  QLabel *FlaServiceStatus2;
  QPushButton *FbuStartStopService;
  QLabel *FpaError;
  QLineEdit *FteDisplayName;
  QLineEdit *FteServiceDescription;
  QLineEdit *FedServiceParams;
  QCheckBox *FcbLaunchServer;
  QAction *FaStartService;
  QAction *FaStopService;
  QAction *FaRefresh;
  QAction *FaApply;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TfmBaseInstance::TChangeTypes)
