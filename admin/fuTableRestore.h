#pragma once

// The Restore Tables wizard: the server reads table files of a folder of its
// own computer back into a database (RESTORE TABLE, servers from 3.23.25 to
// 5.4): a registered database, or one given by host, port, user and
// password that may be created first. For a local server the table files of
// the folder are offered, for any other the names are typed or read.

#include "admin/MyServiceF.h"
#include "sqllang/MySqlSupportedFeatures.h"

class TMyHost;

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class TAdvancedImageComboBox;
class TBrowseFolderDialog;
class TConnectFrame;
class TTabSheet;
class TfrmFileList;

class TfmTableRestore : public TfmMyServiceWizard {
  Q_OBJECT
public:
  explicit TfmTableRestore(QWidget *owner = nullptr);

  TTabSheet *tsDatabase() const { return FtsDatabase; }
  TTabSheet *tsTables() const { return FtsTables; }
  QWidget *paRegistered() const { return FpaRegistered; }
  QWidget *paNonRegistered() const { return FpaNonRegistered; }
  QLineEdit *edPath() const { return FedPath; }
  QRadioButton *rbRegistered() const { return FrbRegistered; }
  QRadioButton *rbNonRegistered() const { return FrbNonRegistered; }
  TAdvancedImageComboBox *cbRegHosts() const { return FcbRegHosts; }
  TAdvancedImageComboBox *cbRegDBs() const { return FcbRegDBs; }
  QComboBox *cbNonRegDBs() const { return FcbNonRegDBs; }
  TConnectFrame *frmConnect() const { return FfrmConnect; }
  QCheckBox *cbCreateNewDatabase() const { return FcbCreateNewDatabase; }
  QStackedWidget *pcTables() const { return FpcTables; }
  QWidget *tsLoadFiles() const { return FtsLoadFiles; }
  QWidget *tsNotLoadFiles() const { return FtsNotLoadFiles; }
  TfrmFileList *frmTableFiles() const { return FfrmTableFiles; }
  QLabel *laNoTableFiles() const { return FlaNoTableFiles; }
  QLineEdit *edAdd() const { return FedAdd; }
  QTreeWidget *tlTables() const { return FtlTables; }
  QPushButton *buFillFromDatabase() const { return FbuFillFromDatabase; }
  QPushButton *buDel() const { return FbuDel; }
  bool Registered() const;
  // The typed table names, in order.
  QStringList TypedTables() const;
  // The tables the run restores: the chosen files or the typed names.
  QStringList TablesToRestore() const;
  void AddTableName(const QString &name, bool warn);
  // Replaces the typed names by the lines of a text file (empty lines and
  // repeats left out).
  void LoadTableNames(const QString &fileName);
  void SaveTableNames(const QString &fileName) const;
  void FillNonRegDatabaseList();
  void SetUpHost(TMyHost &host) const;
  void SetSupportedFeatures(TMySqlSupportedFeaturesPtr value) { FFeatures = std::move(value); }

  QString GetServiceProduct() const override { return QStringLiteral("MySQLRestoreService"); }
  void GetWizardCaption(QString &caption) const override;
  int IconIndex() const override { return 349; }
  bool CanGoNext() const override;
  void SetExploreDB(TManagerDatabase *database) override;
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void GetTemplateListKey(QString &key) const override;
  void NextPage();

protected:
  TServiceThread *CreateServiceThread() override;
  void rgDestinationDBPropertiesChange();
  void cbRegHostsChange();

private:
  friend class TTableRestoreThread;
  void ChooseTablesPage();
  void ShowWhyNoTableFiles(const QString &folder);
  // The server given by hand has RESTORE TABLE; false after saying why not.
  bool TypedServerSupportsRestore(const QString &serviceName);
  // Connects a host of the connection page's server; false after Cancel, a
  // failure is raised.
  bool ConnectTypedHost(TMyHost &host);
  TTabSheet *FtsDatabase, *FtsTables;
  QWidget *FpaRegistered, *FpaNonRegistered;
  QLineEdit *FedPath;
  TBrowseFolderDialog *FdlgBrowse;
  QRadioButton *FrbRegistered, *FrbNonRegistered;
  TAdvancedImageComboBox *FcbRegHosts, *FcbRegDBs;
  QComboBox *FcbNonRegDBs;
  TConnectFrame *FfrmConnect;
  QCheckBox *FcbCreateNewDatabase;
  QStackedWidget *FpcTables;
  QWidget *FtsLoadFiles, *FtsNotLoadFiles;
  TfrmFileList *FfrmTableFiles;
  QLabel *FlaNoTableFiles;
  QLineEdit *FedAdd;
  QTreeWidget *FtlTables;
  QPushButton *FbuFillFromDatabase, *FbuDel, *FbuSave, *FbuOpen;
  QStringList FTemplateFiles;
  TMySqlSupportedFeaturesPtr FFeatures;
  bool FAssigningWorkDatabase = false;
};

class TTableRestoreThread : public TMyServiceThread {
  Q_OBJECT
public:
  explicit TTableRestoreThread(TfmTableRestore *wizard);

protected:
  std::unique_ptr<TCoreService> CreateService() override;
  void FillOptions() override;

private:
  TfmTableRestore *FRestoreWizard;
};

// Whether a database is reached on this computer directly (no tunnel, the
// host "localhost" or "127.0.0.1"): then its server reads this computer's
// folders and the table files are offered.
bool IsLocalDirectDatabase(TManagerDatabase *database);

TfmTableRestore *ShowRestoreTablesWizard(TManagerDatabase *database);
