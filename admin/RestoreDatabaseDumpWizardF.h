/*
 * Declares the restore wizard and the thread class that runs its service. The wizard holds the
 * choices in its controls; the thread creates the service and asks the wizard to fill it. Members
 * beside the controls remember what has been scanned or listed and which template choices still
 * wait for their page.
 */
#pragma once

// The Restore Database wizard: host, one script file (with a default
// target database) or the files of a folder dump chosen by database and
// table, then the runs of the command-line client.

#include "admin/DumpWizardRules.h"
#include "admin/MyHostServiceWizardF.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QComboBox;
class QRadioButton;
class TTabSheet;

class TfmRestoreDatabaseDumpWizard : public TfmMyHostServiceWizard {
  Q_OBJECT
public:
  explicit TfmRestoreDatabaseDumpWizard(QWidget *owner = nullptr);

  TTabSheet *tsFile() const { return FtsFile; }
  TTabSheet *tsDatabases() const { return FtsDatabases; }
  TTabSheet *tsTables() const { return FtsTables; }
  QRadioButton *rbRestoreFromFile() const { return FrbRestoreFromFile; }
  QRadioButton *rbRestoreFromFolder() const { return FrbRestoreFromFolder; }
  QLineEdit *edFilePath() const { return FedFilePath; }
  QLineEdit *edFolderPath() const { return FedFolderPath; }
  QComboBox *cbDefaultTargetDatabase() const { return FcbDefaultTargetDatabase; }
  QComboBox *cbCharset() const { return FcbCharset; }
  TExtraDualList *dlDatabases() const { return FdlDatabases; }
  QLabel *laNoDumpFiles() const { return FlaNoDumpFiles; }
  QCheckBox *cbSelectAllTables() const { return FcbSelectAllTables; }
  TDatabaseObjectsChooser *Tables() const { return FTables; }
  QStringList GetRestoreFiles() const;

  bool AllowHttpHosts() const override { return false; }
  // The order counts: BuildPages shows the first name in the welcome text.
  QStringList ClientNames() const override {
    return {QStringLiteral("mariadb"), QStringLiteral("mysql")};
  }
  QString GetServiceProduct() const override { return QStringLiteral("MySQLRestoreDumpService"); }
  void GetWizardCaption(QString &caption) const override;
  int IconIndex() const override { return 482; }
  bool CanGoNext() const override;
  void UpdateButtons() override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void FillService(TMyRestoreDatabaseDumpService &service);

protected:
  TServiceThread *CreateServiceThread() override;
  void HostChanged() override;
  void PageChanged() override;

private:
  void BuildPages();
  QStringList ChosenDatabases() const;

  // The controls start as null and are created in BuildPages. UpdateButtons tests FtsDatabases for
  // null to recognise a call made during that time.
  TTabSheet *FtsFile = nullptr, *FtsDatabases = nullptr, *FtsTables = nullptr;
  QRadioButton *FrbRestoreFromFile = nullptr, *FrbRestoreFromFolder = nullptr;
  QLineEdit *FedFilePath = nullptr, *FedFolderPath = nullptr;
  QComboBox *FcbDefaultTargetDatabase = nullptr, *FcbCharset = nullptr;
  TExtraDualList *FdlDatabases = nullptr;
  QLabel *FlaNoDumpFiles = nullptr;
  QCheckBox *FcbSelectAllTables = nullptr;
  TDatabaseObjectsChooser *FTables = nullptr;
  // Database names with their tables, as found by the last scan. Must always match FScannedFolder,
  // as both are replaced together.
  TDumpFolderGroups FGroups;
  QString FScannedFolder;
  // True once listing the host's databases was tried, even if it failed; false again after a
  // change of host.
  bool FTargetsFilled = false;
  // A template's choices, applied when their pages are next shown.
  QString FTemplateDefaultTargetDatabase;
  QStringList FTemplateDatabases;
  // Table names by database name; a database without an entry counts as having none chosen.
  QHash<QString, QStringList> FTemplateTables;
  bool FUpdateSelectedDatabases = false, FUpdateSelectedObjects = false;
};

// Creates a service of the type that FillOptions casts to; the two must be changed together, or
// the wizard's options would not reach the service.
class TRestoreDatabaseDumpThread : public TMyHostServiceThread {
  Q_OBJECT
public:
  explicit TRestoreDatabaseDumpThread(TfmRestoreDatabaseDumpWizard *wizard)
      : TMyHostServiceThread(wizard), FRestoreWizard(wizard) {}

protected:
  std::unique_ptr<TCoreService> CreateService() override {
    return std::make_unique<TMyRestoreDatabaseDumpService>();
  }
  void FillOptions() override;

private:
  // The same wizard the base class gets, kept with its full type so that FillService can be
  // called. It isn't deleted here and must still exist when FillOptions runs.
  TfmRestoreDatabaseDumpWizard *FRestoreWizard;
};

TfmRestoreDatabaseDumpWizard *ShowRestoreDatabaseDumpWizard(TManagerDatabase *database);
