#pragma once

// The Backup Tables wizard: the server writes the files of chosen tables of
// a database into a folder of its own computer (BACKUP TABLE, which servers
// from 3.23.25 to 5.4 know); Next refuses a server without it.

#include "admin/MyServiceF.h"
#include "sqllang/MySqlSupportedFeatures.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class TAdvancedImageComboBox;
class TBrowseFolderDialog;
class TMySelectObjectsFrame;
class TTabSheet;

// The folder edit of the backup and restore wizards: an edit with "..."
// that opens the folder dialog in the folder typed.
QLineEdit *AddBrowseFolderEdit(QWidget *parent, const QString &name, TBrowseFolderDialog *dialog,
                               QLayout *into);

class TfmTableBackup : public TfmMyServiceWizard {
  Q_OBJECT
public:
  explicit TfmTableBackup(QWidget *owner = nullptr);
  ~TfmTableBackup() override;

  TAdvancedImageComboBox *cbDatabases() const { return FcbDatabases; }
  QLineEdit *edPath() const { return FedPath; }
  TBrowseFolderDialog *dlgBrowse() const { return FdlgBrowse; }
  TTabSheet *tsTables() const { return FtsTables; }
  QCheckBox *chBackupAll() const { return FchBackupAll; }
  TMySelectObjectsFrame *frmSelectTables() const { return FfrmSelectTables; }
  QStringList SelectedTables() const;
  // The capabilities asked instead of the server's (a server that cannot
  // be reached here); none: the work database's.
  void SetSupportedFeatures(TMySqlSupportedFeaturesPtr value) { FFeatures = std::move(value); }
  TMySqlSupportedFeaturesPtr SupportedFeatures() const;

  QString GetServiceProduct() const override { return QStringLiteral("MySQLBackupService"); }
  void GetWizardCaption(QString &caption) const override;
  int IconIndex() const override { return 348; }
  bool CanGoNext() const override;
  void SetExploreDB(TManagerDatabase *database) override;
  void SetManagerDatabaseValue(TManagerDatabase *database) override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void GetTemplateListKey(QString &key) const override;
  void NextPage();

protected:
  TServiceThread *CreateServiceThread() override;
  void PageChanged();

private:
  friend class TTableBackupThread;
  TAdvancedImageComboBox *FcbDatabases;
  QLineEdit *FedPath;
  TBrowseFolderDialog *FdlgBrowse;
  TTabSheet *FtsTables;
  QCheckBox *FchBackupAll;
  TMySelectObjectsFrame *FfrmSelectTables;
  QStringList FTemplateTableNames;
  TMySqlSupportedFeaturesPtr FFeatures;
};

class TTableBackupThread : public TMyServiceThread {
  Q_OBJECT
public:
  explicit TTableBackupThread(TfmTableBackup *wizard);

protected:
  std::unique_ptr<TCoreService> CreateService() override;
  void FillOptions() override;

private:
  TfmTableBackup *FBackupWizard;
};

// The check of the first page: the work database connected for a moment,
// the answer of the capabilities; false after the refusal was shown.
bool CheckBackupRestoreSupported(TfmMyServiceWizard *wizard,
                                 const TMySqlSupportedFeaturesPtr &features,
                                 const QString &serviceName);
// "Service '%s' is not supported on this server version", with the server's
// version text when known, as an error box.
void ShowServiceNotSupported(const QString &serviceName, const QString &serverString);

TfmTableBackup *ShowBackupTablesWizard(TManagerDatabase *database);
