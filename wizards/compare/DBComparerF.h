#pragma once

// The Database Comparer wizard: a source and a target among the registered
// databases, which of the two the synchronisation script changes, and where
// the script goes (a script window or a file), and what the comparison
// looks at: the object kinds and each kind's properties, each under its own
// switch. The comparison runs in a thread of its own on private copies of
// both databases.

#include "compare/engine/BaseDbComparer.h"
#include "foundation/storage/Charsets.h"
#include "shell/ThreadedWizardF.h"

#include <memory>

class QComboBox;
class QLabel;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TnewMyCompareOptions;
class TProgressFrame;
class TScriptDestinationFrame;
class TTabSheet;

class TfmDBComparer : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmDBComparer(QWidget *owner = nullptr);
  ~TfmDBComparer() override;

  TTabSheet *tsTargetDatabase() const { return FtsTargetDatabase; }
  TTabSheet *tsScript() const { return FtsScript; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  // The kinds (checkable) and under each its properties (checkable); the
  // columns, indexes and foreign keys under the tables.
  QTreeWidget *tvOptions() const { return FtvOptions; }
  // What the next run compares (as the comparer makes its options: every
  // kind but the accounts, every property but the grants); made when the
  // options page first shows.
  TnewMyCompareOptions *CompareOptions();
  TTabSheet *tsFile() const { return FtsFile; }
  QComboBox *cbSourceHost() const { return FcbSourceHost; }
  QComboBox *cbSourceDB() const { return FcbSourceDB; }
  QComboBox *cbRegHosts() const { return FcbRegHosts; }
  QComboBox *cbTargetDatabase() const { return FcbTargetDatabase; }
  QRadioButton *raSourceToTarget() const { return FraSourceToTarget; }
  QRadioButton *raTargetToSource() const { return FraTargetToSource; }
  QLabel *laInfo() const { return FlaInfo; }
  TScriptDestinationFrame *DestinationFrame() const { return FDestinationFrame; }
  TProgressFrame *ProgressFrame() const { return FProgressFrame; }

  TManagerDatabase *SourceDatabase() const;
  TManagerDatabase *TargetDatabase() const;
  // The registered database the script changes.
  TManagerDatabase *ChangedDatabase() const;
  // The file the last run wrote (kept here: the thread frees itself).
  QString ScriptFileName() const { return FScriptFileName; }

  int IconIndex() const override { return 545; } // the Compare Databases command
  void GetWizardCaption(QString &caption) const override;
  bool CanGoNext() const override;
  void UpdateButtons() override;
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  // ".cmt" files: the choices of the pages in the section "General".
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;

protected:
  TWizardThread *CreateWizardThread() override;
  void ProcessFinished() override;

private:
  void BuildPages();
  void FillHosts(QComboBox *hosts);
  void FillDatabases(QComboBox *hosts, QComboBox *databases, TManagerDatabase *except);
  void pcWizardPageChanging(TTabSheet *newPage, bool &allow);
  void UpdateScriptInfo();
  void FillOptions();
  void OptionChanged(QTreeWidgetItem *item);

  TTabSheet *FtsTargetDatabase = nullptr, *FtsScript = nullptr, *FtsOptions = nullptr,
            *FtsFile = nullptr;
  QTreeWidget *FtvOptions = nullptr;
  std::unique_ptr<TnewMyCompareOptions> FCompareOptions;
  bool FOptionsChanged = false;
  QComboBox *FcbSourceHost = nullptr, *FcbSourceDB = nullptr, *FcbRegHosts = nullptr,
            *FcbTargetDatabase = nullptr;
  QRadioButton *FraSourceToTarget = nullptr, *FraTargetToSource = nullptr;
  QLabel *FlaScriptType = nullptr, *FlaInfo = nullptr;
  TScriptDestinationFrame *FDestinationFrame = nullptr;
  TProgressFrame *FProgressFrame = nullptr;
  QString FScriptFileName;
  bool FScriptIsTemporary = false;
  TCharsetType FScriptCharset = ctUtf8;
  bool FFilling = false;
  friend class TMyCompDatabasesThread; // sets the file's set once it is known
};

// One comparison on private copies of the two databases: the MySQL
// comparer's script written to the file, progress and errors posted to the
// progress frame. A stop ends with "Interrupted by user!" alone, a failure
// with "Failed: %s".
class TMyCompDatabasesThread : public TWizardThread {
  Q_OBJECT
public:
  TMyCompDatabasesThread(TfmDBComparer *wizard, QObject *progress);
  ~TMyCompDatabasesThread() override;

  // Each makes the thread's private copy (main thread); false when the
  // login was cancelled.
  bool SetSourceDatabase(TManagerDatabase *database);
  bool SetTargetDatabase(TManagerDatabase *database);
  void SetCompareType(TdbcDirection value) { FCompareType = value; }
  void SetFileName(const QString &value) { FFileName = value; }
  void SetOutputCharset(TCharsetType value) { FOutputCharset = value; }
  // The file takes the source database's default character set, read on the
  // thread's connection (a database not connected yet does not know it).
  void SetCharsetFromSource(bool value) { FCharsetFromSource = value; }
  // The file is for another program (a client) to run: it starts by naming
  // its character set. The script window reads the file in its set and
  // sends the text in the set of its own connection, so its file does not.
  void SetNamesForClient(bool value) { FNamesForClient = value; }
  // The wizard's switches (copied: the wizard may change its own meanwhile).
  void SetCompareOptions(const TnewMyCompareOptions *value);

protected:
  void Execute() override;

private:
  void Send(int code, qint64 value = 0, const QString &text = QString());
  void StopCheck();

  TfmThreadedWizard *FOwner;
  // A private comparison database with the registration's settings.
  std::unique_ptr<TManagerDatabase> CompareCopy(TManagerDatabase *database);
  std::unique_ptr<TManagerDatabase> FSourceDatabase, FTargetDatabase;
  TdbcDirection FCompareType = dTarget2Source;
  QString FFileName;
  TCharsetType FOutputCharset = ctUtf8;
  bool FCharsetFromSource = false;
  bool FNamesForClient = false;
  TfmDBComparer *FWizard;
  std::unique_ptr<TnewMyCompareOptions> FCompareOptions;
};

TfmDBComparer *ShowDatabaseComparer(TManagerDatabase *database);
