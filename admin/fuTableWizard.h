#pragma once

// The table maintenance wizards (analyze, check, repair, optimize,
// truncate): host and database on the first page, options and tables on the
// second, the run with its log and result rows on the last.

#include "admin/MyServiceF.h"
#include "admin/services/ServiceWizardRules.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TAdvancedImageComboBox;
class TExtraDualList;
class TTabSheet;

class TfmTableWizard : public TfmMyServiceWizard {
  Q_OBJECT
public:
  explicit TfmTableWizard(TTableServiceKind kind, QWidget *owner = nullptr);
  ~TfmTableWizard() override;

  TTableServiceKind Kind() const { return FKind; }
  TTabSheet *tsTables() const { return FtsTables; }
  TAdvancedImageComboBox *cbHosts() const { return FcbHosts; }
  TAdvancedImageComboBox *cbDatabases() const { return FcbDatabases; }
  TExtraDualList *dlObjects() const { return FdlObjects; }
  QGroupBox *gbOptions() const { return FgbOptions; }
  // The option boxes of the check and repair wizards ("Quick", "Fast",
  // "Medium", "Changed", "Extended", "UseFrm"); nullptr where none.
  QCheckBox *Option(const QString &name) const;
  QStringList SelectedTables() const;
  // Table names a template named, chosen at the next fill of the lists.
  const QStringList &TemplateTables() const { return FTemplateTables; }

  void SetExploreDB(TManagerDatabase *database) override;
  virtual bool IsTableAllowed(const QString &) const { return true; }
  bool IncludeViews() const override;
  bool CanGoNext() const override;
  void GetWizardCaption(QString &caption) const override;
  QString GetServiceProduct() const override { return TableServiceTexts(FKind).Product; }
  int IconIndex() const override { return TableServiceTexts(FKind).Icon; }
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void GetTemplateListKey(QString &key) const override;
  // Next on the first page: the work database, its table list, then the
  // next page; a failure stays on the page.
  void NextFromFirstPage();

protected:
  TServiceThread *CreateServiceThread() override;
  void cbHostsChange();

private:
  void BuildPages();
  void FillHosts();
  void FillLists();

  TTableServiceKind FKind;
  TTabSheet *FtsTables;
  QLabel *FlaHost, *FlaDatabase;
  TAdvancedImageComboBox *FcbHosts;
  TAdvancedImageComboBox *FcbDatabases;
  QGroupBox *FgbOptions = nullptr;
  QList<QCheckBox *> FOptions;
  TExtraDualList *FdlObjects;
  QStringList FTemplateTables;
  bool FFilling = false;
};

class TTableWizardThread : public TMyServiceThread {
  Q_OBJECT
public:
  explicit TTableWizardThread(TfmTableWizard *wizard);

protected:
  std::unique_ptr<TCoreService> CreateService() override;
  void FillOptions() override;

private:
  TfmTableWizard *FTableWizard;
};

// Opens the wizard of that service for the database (may be nullptr).
TfmTableWizard *ShowTableServiceWizard(TTableServiceKind kind, TManagerDatabase *database);
TfmTableWizard *ShowAnalyzeTablesWizard(TManagerDatabase *database);
TfmTableWizard *ShowCheckTablesWizard(TManagerDatabase *database);
TfmTableWizard *ShowRepairTablesWizard(TManagerDatabase *database);
TfmTableWizard *ShowOptimizeTablesWizard(TManagerDatabase *database);
TfmTableWizard *ShowTruncateTablesWizard(TManagerDatabase *database);
