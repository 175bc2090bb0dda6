#pragma once

// The Copy Database wizard: a registered database copied, wholly or in
// part, structure, data or both, into another registered database, into an
// existing database of a server reached by its connection settings, or into
// a new database made on such a server, with the server's accounts,
// federated servers, tablespaces and log-file groups and the accounts'
// privileges when asked for (accounts as the server reports them: with the
// hash of their password, never a password in the clear). The thread runs
// the extractor's script on the target while it is produced, object by
// object and block by block; nothing is saved.

#include "compare/MySqlExtractMetaData.h"
#include "shell/ThreadedWizardF.h"
#include "wizards/compare/CompareWizardPages.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TMemoryStream;
class TMyDatabase;
class TMySqlScript;
class TConnectFrame;
class TLoadConnectInfoFrame;
class TMySelectObjectsFrame;
class TProgressFrame;
class TServObjHost;
class TTabSheet;

enum TCopyType { ctBoth, ctData, ctMetadata };
enum TCopyDataType { cdtSelected, cdtAll, cdtPrevious };

// The choices of one copy, read from the pages on the main thread.
struct TCopyChoices {
  TCopyType CopyType = ctBoth;
  TCopyDataType CopyDataType = cdtSelected;
  bool CopyAll = false;
  // Every account and server-level object of the source's server (else the
  // lists below).
  bool CopyServerAll = false;
  // The GRANT statements of the server's accounts.
  bool Privileges = false;
  // The target's connection uses the compression protocol.
  bool UseCompress = false;
  bool AbortOnError = true;
  bool CommitBlock = true, DeleteAllRecords = false, Dependent = false, DropObject = false,
       DisableChecks = false, DataAfterDefinition = false;
  int RecordBlockSize = 500;
  TMyExtractRecordBlockType RecordBlockSizeType = merbtRecordCount;
  int ByVersion = 0, TrimComments = 0;
  QStringList Tables, Views, Procedures, Functions, UDFs, Events, Triggers, DataTables;
  // Accounts as 'user'@'host'; federated servers, log-file groups, tablespaces.
  QStringList Users, Servers, LogFileGroups, Tablespaces;
};

class TfmCopyDB : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmCopyDB(QWidget *owner = nullptr);
  ~TfmCopyDB() override;

  TTabSheet *tsDatabases() const { return FtsDatabases; }
  TTabSheet *tsCopyType() const { return FtsCopyType; }
  TTabSheet *tsStructureObjects() const { return FtsStructureObjects; }
  TTabSheet *tsServerObjects() const { return FtsServerObjects; }
  TTabSheet *tsDataObjects() const { return FtsDataObjects; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  QComboBox *cbSourceDB() const { return FcbSourceDB; }
  QRadioButton *rbRegistered() const { return FrbRegistered; }
  QRadioButton *rbUnregistered() const { return FrbUnregistered; }
  QRadioButton *rbNewDatabase() const { return FrbNewDatabase; }
  // The server of a non-registered or new target (filled from the source's
  // settings when the first page is left).
  TConnectFrame *frmConnect() const { return FfrmConnect; }
  TLoadConnectInfoFrame *frmLoadConnectInfo() const { return FfrmLoadConnectInfo; }
  QComboBox *cbUnregDB() const { return FcbUnregDB; }
  // The host captions of the registrations; cbRegDBs lists the databases
  // registered under the chosen one.
  QComboBox *cbRegHosts() const { return FcbRegHosts; }
  QComboBox *cbRegDBs() const { return FcbRegDBs; }
  QLineEdit *edCreateDB() const { return FedCreateDB; }
  QCheckBox *chCreateProfile() const { return FchCreateProfile; }
  QRadioButton *raBoth() const { return FraBoth; }
  QRadioButton *raStructure() const { return FraStructure; }
  QRadioButton *raData() const { return FraData; }
  QCheckBox *chCopyAll() const { return FPage.All; }
  TMySelectObjectsFrame *frmCopyObjects() const { return FPage.Frame; }
  QCheckBox *cbCopyAllServer() const { return FServerPage.All; }
  // "Users" and the server-level kinds the source's server has.
  QComboBox *cbServerObjects() const { return FServerPage.Kinds; }
  TMySelectObjectsFrame *frmCopyServerObjects() const { return FServerPage.Frame; }
  QCheckBox *chUseCompress() const { return FchUseCompress; }
  QRadioButton *rbAllData() const { return FrbAllData; }
  QRadioButton *rbDataSame() const { return FrbDataSame; }
  QRadioButton *rbSelData() const { return FrbSelData; }
  TMySelectObjectsFrame *frmCopyData() const { return FfrmCopyData; }
  QGroupBox *gbData() const { return FgbData; }
  QRadioButton *rbRecCount() const { return FrbRecCount; }
  QRadioButton *rbMaxDataBlock() const { return FrbMaxDataBlock; }
  QSpinBox *edRecCount() const { return FedRecCount; }
  QCheckBox *Option(const QString &name) const;
  QCheckBox *cbAbortOnError() const { return FcbAbortOnError; }
  TProgressFrame *ProgressFrame() const { return FProgressFrame; }

  TManagerDatabase *SourceRegistration() const;
  // The target object (connected once the destination page is left).
  TMyDatabase *TargetDatabase() const { return FTargetDatabase.get(); }
  // The registration made for a new database (when asked for).
  TManagerDatabase *NewRegistration() const { return FNewRegistration; }
  TCopyChoices Choices() const;
  // The block size "Max allowed data block" means: the target's
  // max_allowed_packet; the record count when it cannot be read.
  int MaxDataBlock() const;
  // Lists the databases of the server in frmConnect into cbUnregDB (as it
  // drops down); false after the error box when the server cannot be read.
  bool FillUnregisteredDatabases();

  int IconIndex() const override { return 163; }
  int GetDefaultHeight() const override { return 448; }
  void GetWizardCaption(QString &caption) const override;
  bool CanGoNext() const override;
  void UpdateButtons() override;

protected:
  TWizardThread *CreateWizardThread() override;
  void ProcessStarted() override;
  void ProcessFinished() override;
  void FormDestroy() override;

private:
  void BuildPages();
  void FillHosts();
  void FillTargets();
  void pcWizardPageChanging(TTabSheet *newPage, bool &allow);
  bool LeaveBegin();
  bool LeaveDatabases();
  bool IsTheSource(TManagerDatabase *target) const;
  void UpdatePages();
  void UpdateDestination();
  // A target of the connection frame's server (non-registered or new).
  std::unique_ptr<TManagerDatabase> UnregisteredTarget(const QString &name) const;
  bool CreateTargetDatabase(TManagerDatabase *target);
  // A registration of the new target, shown in the explorer and stored.
  void RegisterTarget(TManagerDatabase *target);
  // Connects a host (the source's, or a target's of the connection frame's
  // server) under the waiting panel; false when the user cancelled, a
  // failure is raised.
  bool ConnectTargetHost(TServObjHost *host);

  void FillServerObjectKinds();

  TTabSheet *FtsDatabases = nullptr, *FtsCopyType = nullptr, *FtsStructureObjects = nullptr,
            *FtsServerObjects = nullptr, *FtsDataObjects = nullptr, *FtsOptions = nullptr;
  TObjectsPage FServerPage;
  bool FServerObjectsListed = false;
  QCheckBox *FchUseCompress = nullptr;
  QComboBox *FcbSourceDB = nullptr, *FcbRegHosts = nullptr, *FcbRegDBs = nullptr;
  QRadioButton *FrbRegistered = nullptr, *FrbUnregistered = nullptr, *FrbNewDatabase = nullptr;
  QWidget *FpaRegistered = nullptr, *FpaNew = nullptr;
  QFormLayout *FloNew = nullptr;
  TConnectFrame *FfrmConnect = nullptr;
  TLoadConnectInfoFrame *FfrmLoadConnectInfo = nullptr;
  QComboBox *FcbUnregDB = nullptr;
  QLineEdit *FedCreateDB = nullptr;
  QCheckBox *FchCreateProfile = nullptr;
  QRadioButton *FraBoth = nullptr, *FraStructure = nullptr, *FraData = nullptr;
  TObjectsPage FPage;
  QRadioButton *FrbAllData = nullptr, *FrbDataSame = nullptr, *FrbSelData = nullptr;
  TMySelectObjectsFrame *FfrmCopyData = nullptr;
  QGroupBox *FgbData = nullptr;
  QRadioButton *FrbRecCount = nullptr, *FrbMaxDataBlock = nullptr;
  QSpinBox *FedRecCount = nullptr, *FseTrimCommnets = nullptr;
  QComboBox *FcbExtractForVersion = nullptr;
  QList<QCheckBox *> FOptions;
  QCheckBox *FcbAbortOnError = nullptr;
  TProgressFrame *FProgressFrame = nullptr;
  std::unique_ptr<TManagerDatabase> FDatabase;  // the source, connected
  std::unique_ptr<TMyDatabase> FTargetDatabase; // the target of the copy
  TManagerDatabase *FNewRegistration = nullptr;
  // The database this wizard made and the one it registered (name and
  // server), so that leaving the destination page again, after going back
  // to it, neither makes nor registers them a second time.
  QString FCreatedTarget, FRegisteredTarget;
};

// One copy on private copies of both databases: the extractor's output run
// on the target group by group (an object's definition, a block of rows).
class TCopyWizardThread : public TWizardThread {
  Q_OBJECT
public:
  TCopyWizardThread(TfmCopyDB *wizard, QObject *progress, const TCopyChoices &choices);
  ~TCopyWizardThread() override;

  bool SetDatabases(TManagerDatabase *source, TManagerDatabase *target);
  int ErrorCount() const { return FErrorCount; }

protected:
  void Execute() override;

private:
  void Send(int code, qint64 value = 0, const QString &text = QString());
  void Run();
  // Runs what the extractor wrote since the last group on the target.
  void RunStream();
  void ReportError(const QString &text);
  QStringList AccountsOnTheTarget(TMyDatabase *target, const QStringList &accounts);

  TfmThreadedWizard *FOwner;
  TCopyChoices FChoices;
  std::unique_ptr<TManagerDatabase> FDatabase, FTargetDatabase;
  std::unique_ptr<TMemoryStream> FStream;
  std::unique_ptr<TMySqlScript> FScript;
  TMyMetaData *FMetaData = nullptr;
  int FErrorCount = 0;
  // The target's session was lost: nothing more is sent.
  bool FTargetLost = false;
};

TfmCopyDB *ShowCopyDatabaseWizard(TManagerDatabase *database = nullptr);
