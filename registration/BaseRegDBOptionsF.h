#pragma once

#include "appcore/RegistrationRules.h"
#include "shell/DialogTreeF.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class TBaseConnectFrame;
class TConnectHTTPFrame;
class TConnectSSHFrame;
class TDropDownComboBox;
class TcxDirectoryEdit;
class TcxFilenameEdit;
class TLoadConnectInfoFrame;
class TManagerDatabase;
class TServObjHost;

// What the registration options dialog asks of the explorer once it was
// closed with OK; without a hook: the database is disconnected, nothing
// else happens.
struct TRegistrationOptionsHooks {
  // The registration must be reconnected: close it first.
  std::function<void(TManagerDatabase *database)> CloseDatabase;
  // Its font character set changed while it is connected: the open windows
  // of the database refresh their fonts.
  std::function<void(TManagerDatabase *database)> RefreshDatabaseFonts;
  // Its scripts folder changed while it is connected: the local-scripts
  // node shows the new folder.
  std::function<void(TManagerDatabase *database, const QString &scriptDir)> ScriptDirChanged;
};
TRegistrationOptionsHooks &RegistrationOptionsHooks();

// "Database Registration Info": every setting of one registration on
// pages chosen in a category tree. The dialog edits a copy (StoreDatabase)
// and holds the registration's cross-process hold while it is open; OK is
// refused while another instance holds it, and when the connection settings
// of a connected registration changed the user is asked to reconnect.
class TfmBaseRegDBOptions : public TfmDialogTree {
  Q_OBJECT
public:
  explicit TfmBaseRegDBOptions(QWidget *owner = nullptr);
  ~TfmBaseRegDBOptions() override;

  bool Execute(TManagerDatabase *database, bool editMode, bool &needRefresh, bool &needReopen);
  bool FocusedExecute(TManagerDatabase *database, bool editMode, const TFoundOption &option,
                      bool &needRefresh, bool &needReopen);

  TManagerDatabase *Database() const { return FDatabase; }
  void SetDatabase(TManagerDatabase *database);
  TManagerDatabase *StoreDatabase() const { return FStoreDatabase.get(); }
  bool EditMode() const { return FEditMode; }
  void SetEditMode(bool value);
  bool NeedReconnect() const { return FNeedReconnect; }
  bool NeedRefresh() const { return FNeedRefresh; }
  bool IsHTTPSupported() const { return FIsHTTPSupported; }
  bool IsSSHSupported() const { return FIsSSHSupported; }
  bool IsDBConnected() const { return FIsDBConnected; }
  TDBConnectionType ConnectionType() const;

  virtual void FillCharsets();
  virtual void LoadFromDatabase(TManagerDatabase *database);
  virtual void SaveToDatabase(TManagerDatabase *database);
  virtual bool IsSameConnectionInfo(TManagerDatabase *a, TManagerDatabase *b) = 0;
  virtual bool ConnectionInfoChanged(TManagerDatabase *a, TManagerDatabase *b);
  virtual bool HiddenObjectsChanged(TManagerDatabase *a, TManagerDatabase *b);
  virtual bool IsConnectionReady() const;
  virtual TBaseConnectFrame *GetConnectFrame() const = 0;
  virtual QString MakeDefaultAlias(const QString &host, const QString &port, TDBConnectionType kind,
                                   const QString &dbName) const;
  virtual void PrepareHost(THost *host, TManagerDatabase *database);
  virtual void FillDatabasesToTry(QList<TMetaDatabase *> &list) {}
  virtual bool TunnelsDisabled() const { return false; }
  virtual void SetStartPage(int pageNumber) {}
  virtual bool ValidateLogFiles();
  bool ShowOptionsEx(const TFoundOption &option, const QString &name) override;
  bool EnableFindOption() const override { return true; }
  void SetHelpContext() override;

  void TestConnect();
  void FillDatabaseNames();
  void LoadConnectInfo(TManagerDatabase *database);
  void UpdateButtons();
  void done(int result) override;
  // The close query of OK: false keeps the dialog open.
  bool CloseQuery();

  // Pages and controls.
  TTabSheet *tsConnection() const { return FtsConnection; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  TTabSheet *tsDBExplorer() const { return FtsDBExplorer; }
  TTabSheet *tsDirectories() const { return FtsDirectories; }
  TTabSheet *tsLogs() const { return FtsLogs; }
  TTabSheet *tsSSHTunneling() const { return FtsSSHTunneling; }
  TTabSheet *tsHTTPTunneling() const { return FtsHTTPTunneling; }
  TTabSheet *tsGridDataOptions() const { return FtsGridDataOptions; }
  TDropDownComboBox *cbDBName() const { return FcbDBName; }
  QLineEdit *edAlias() const { return FedAlias; }
  QComboBox *cbCharset() const { return FcbCharset; }
  QCheckBox *chLoginPrompt() const { return FchLoginPrompt; }
  QCheckBox *chAutoConnect() const { return FchAutoConnect; }
  QCheckBox *chRefreshOnConnect() const { return FchRefreshOnConnect; }
  QGroupBox *gbDBObjects() const { return FgbDBObjects; }
  // The display-option boxes, each with its object kind as "Kind".
  const QList<QCheckBox *> &ObjectKindBoxes() const { return FObjectKindBoxes; }
  TcxDirectoryEdit *FolderBox(int index) const { return FFolders.value(index); }
  TcxDirectoryEdit *edMetaDir() const { return FFolders.value(0); }
  TcxDirectoryEdit *edScriptDir() const { return FFolders.value(5); }
  TcxDirectoryEdit *edReportDir() const { return FFolders.value(4); }
  QCheckBox *chMetaLog() const { return FchMetaLog; }
  TcxFilenameEdit *edMetaLog() const { return FedMetaLog; }
  QCheckBox *chUnicodeMetaLog() const { return FchUnicodeMetaLog; }
  QCheckBox *chMetaLogSuccessOnly() const { return FchMetaLogSuccessOnly; }
  QCheckBox *chSQLLog() const { return FchSQLLog; }
  TcxFilenameEdit *edSQLLog() const { return FedSQLLog; }
  QCheckBox *chUnicodeEditorLog() const { return FchUnicodeEditorLog; }
  QCheckBox *cbSSHTunneling() const { return FcbSSHTunneling; }
  QCheckBox *cbHTTPTunneling() const { return FcbHTTPTunneling; }
  TConnectSSHFrame *frmConnectSSH() const { return FfrmConnectSSH; }
  TConnectHTTPFrame *frmConnectHTTP() const { return FfrmConnectHTTP; }
  QRadioButton *raSelectAll() const { return FraSelectAll; }
  QRadioButton *raSelectLimited() const { return FraSelectLimited; }
  QSpinBox *edLimit() const { return FedLimit; }
  QCheckBox *chSharedConnection() const { return FchSharedConnection; }
  QCheckBox *chClientSort() const { return FchClientSort; }
  QCheckBox *chClientFilter() const { return FchClientFilter; }
  QCheckBox *chAsyncExecution() const { return FchAsyncExecution; }
  QCheckBox *cbUseTransactions() const { return FcbUseTransactions; }
  QRadioButton *rbLoadVisibleRecords() const { return FrbLoadVisibleRecords; }
  QRadioButton *rbLoadAllRecords() const { return FrbLoadAllRecords; }
  QSpinBox *edSwitchToGridModeRecs() const { return FedSwitchToGridModeRecs; }
  QPushButton *buTestConnect() const { return FbuTestConnect; }
  QAction *aTestConnect() const { return FaTestConnect; }
  TLoadConnectInfoFrame *fmLoadConnectInfo() const { return FfmLoadConnectInfo; }

protected:
  void FormCreate() override;
  // Where the layers above put their controls.
  QWidget *ConnectionTop() const { return FConnectionTop; }
  QGridLayout *ConnectionGrid() const { return FConnectionGrid; }
  QVBoxLayout *OptionsLayout() const { return FOptionsLayout; }
  QGroupBox *gbRecordsCount() const { return FgbRecordsCount; }
  TTabSheet *AddOptionsPage(const QString &caption, int tag, const QString &name);
  // The alias rule after a change of the connection settings or the name.
  void ConnectionChanged();
  void ApplyTunnelBoxes(QCheckBox *clicked);
  void UpdateDataOptions();
  void UpdateLogControls();
  // Sets "Use transactions", or the state it gets back when it is enabled.
  void LoadUseTransactions(bool value);

  bool FLoading = false;

private:
  void BuildConnectionPage();
  void BuildOptionsPage();
  void BuildDisplayPage();
  void BuildDirectoriesPage();
  void BuildLogsPage();
  void BuildTunnelPages();
  void BuildDataPage();
  void BuildObjectKindBoxes();
  void ReportDirEdited();
  bool TestLogFileOf(TcxFilenameEdit *box, const char *ident, const char *templ);

  TManagerDatabase *FDatabase = nullptr;
  std::unique_ptr<TManagerDatabase> FStoreDatabase;
  bool FEditMode = false;
  bool FNeedReconnect = false;
  bool FNeedRefresh = false;
  TAliasFollower FAlias;
  bool FIsHTTPSupported = false;
  bool FIsSSHSupported = false;
  bool FScriptDirChanged = false;
  bool FIsDBConnected = false;
  // "Use transactions" while the box is disabled: its state to come back.
  bool FUseTransactionsRemembered = false;
  bool FUseTransactionsDisabled = false;

  TTabSheet *FtsConnection;
  TTabSheet *FtsOptions;
  TTabSheet *FtsDBExplorer;
  TTabSheet *FtsDirectories;
  TTabSheet *FtsLogs;
  TTabSheet *FtsSSHTunneling;
  TTabSheet *FtsHTTPTunneling;
  TTabSheet *FtsSpareDataOptions;
  TTabSheet *FtsGridDataOptions;
  QWidget *FConnectionTop;
  QGridLayout *FConnectionGrid;
  TDropDownComboBox *FcbDBName;
  QLineEdit *FedAlias;
  QComboBox *FcbCharset;
  QVBoxLayout *FOptionsLayout;
  QCheckBox *FchLoginPrompt;
  QCheckBox *FchAutoConnect;
  QCheckBox *FchRefreshOnConnect;
  QGroupBox *FgbDBObjects;
  QMenu *FpmDBObjects;
  QList<QCheckBox *> FObjectKindBoxes;
  QList<TcxDirectoryEdit *> FFolders;
  QString FStoredReportDir;
  QCheckBox *FchMetaLog;
  QLabel *FlaMetaLog;
  TcxFilenameEdit *FedMetaLog;
  QCheckBox *FchUnicodeMetaLog;
  QCheckBox *FchMetaLogSuccessOnly;
  QCheckBox *FchSQLLog;
  QLabel *FlaSQLLog;
  TcxFilenameEdit *FedSQLLog;
  QCheckBox *FchUnicodeEditorLog;
  QCheckBox *FcbSSHTunneling;
  QCheckBox *FcbHTTPTunneling;
  TConnectSSHFrame *FfrmConnectSSH;
  TConnectHTTPFrame *FfrmConnectHTTP;
  QRadioButton *FraSelectAll;
  QRadioButton *FraSelectLimited;
  QSpinBox *FedLimit;
  QLabel *FlaRecords;
  QCheckBox *FchSharedConnection;
  QCheckBox *FchClientSort;
  QCheckBox *FchClientFilter;
  QCheckBox *FchAsyncExecution;
  QCheckBox *FcbUseTransactions;
  QRadioButton *FrbLoadVisibleRecords;
  QRadioButton *FrbLoadAllRecords;
  QSpinBox *FedSwitchToGridModeRecs;
  QGroupBox *FgbRecordsCount;
  QRadioButton *FrbCountAlways;
  QRadioButton *FrbCountNever;
  QRadioButton *FrbCountSometimes;
  QSpinBox *FedQuickQueryLatency;
  QCheckBox *FchTreeBySchemas;
  QPushButton *FbuTestConnect;
  QAction *FaTestConnect;
  TLoadConnectInfoFrame *FfmLoadConnectInfo;
};

// The dialog of the server kind for a registration; true on OK. NeedReopen:
// the registration was closed to take new connection settings and is to be
// opened again; NeedRefresh: its display options changed. The page number
// is passed to the dialog's start-page hook.
bool ExecuteDBRegistrationOptions(TManagerDatabase *database, bool editMode, bool &needReopen,
                                  int pageNumber, bool &needRefresh);
// The same, opened at an option the option search found.
bool ExecuteDBRegistrationOptionsEx(TManagerDatabase *database, bool editMode, bool &needReopen,
                                    const TFoundOption &option, bool &needRefresh);
bool EditNewDatabaseRegistration(TManagerDatabase *database);
bool EditDatabaseRegistration(TManagerDatabase *database, bool &needOpen, bool &needRefresh,
                              int pageNumber = -1);
bool EditDatabaseRegistrationEx(TManagerDatabase *database, bool &needOpen, bool &needRefresh,
                                const TFoundOption &option);
