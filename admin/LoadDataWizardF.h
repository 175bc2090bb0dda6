#pragma once

// The Load Data wizard: fills one table of a registered database from a
// text or XML file with one LOAD DATA / LOAD XML statement, run on a
// session of its own; the file lies on the server host or on this machine
// (LOCAL, sent by the session only for that file).

#include "admin/services/DataWizardRules.h"
#include "admin/MyServiceF.h"
#include "admin/services/DBAMySQLDataServices.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class TTabSheet;
class TfrmFieldsAdd;

enum TLoadType { ltText, ltXml };

class TfmLoadData : public TfmMyServiceWizard {
  Q_OBJECT
public:
  explicit TfmLoadData(QWidget *owner = nullptr);

  QString TableName() const { return FTableName; }
  void SetTableName(const QString &value);
  int ServerVersion() const { return FServerVersion; }
  // The registered database: its copy becomes the wizard's, its version
  // decides which choices exist.
  void SetDatabase(TManagerDatabase *database);

  TTabSheet *tsParams() const { return FtsParams; }
  TTabSheet *tsFields() const { return FtsFields; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  QLineEdit *edFileName() const { return FedFileName; }
  QRadioButton *rbFileOnServer() const { return FrbFileOnServer; }
  QRadioButton *rbFileOnClient() const { return FrbFileOnClient; }
  QRadioButton *rbLoadText() const { return FrbLoadText; }
  QRadioButton *rbLoadXml() const { return FrbLoadXml; }
  QRadioButton *rbPriorityNotSpec() const { return FrbPriorityNotSpec; }
  QRadioButton *rbLowPrior() const { return FrbLowPrior; }
  QRadioButton *rbConcurrent() const { return FrbConcurrent; }
  QRadioButton *rbDupDefault() const { return FrbDupDefault; }
  QRadioButton *rbDupReplace() const { return FrbDupReplace; }
  QRadioButton *rbDupIgnore() const { return FrbDupIgnore; }
  TfrmFieldsAdd *frmFields() const { return FfrmFields; }
  QTabWidget *pcOptions() const { return FpcOptions; }
  QSpinBox *edIgnoreLines() const { return FedIgnoreLines; }
  QComboBox *cbCharset() const { return FcbCharset; }
  QLineEdit *edFieldsTermBy() const { return FedFieldsTermBy; }
  QLineEdit *edFieldsEnclBy() const { return FedFieldsEnclBy; }
  QCheckBox *chOptionally() const { return FchOptionally; }
  QLineEdit *edFieldsEscBy() const { return FedFieldsEscBy; }
  QLineEdit *edLinesTermBy() const { return FedLinesTermBy; }
  QLineEdit *edRowsIdentifier() const { return FedRowsIdentifier; }
  QTreeWidget *tlSetExpression() const { return FtlSetExpression; }
  TLoadType LoadType() const;
  QStringList ChosenColumns() const;
  // The checked SET rows as "column=expression".
  TLoadSetExpressions SetExpressions() const;
  // Copies the choices into the service (main thread).
  void FillService(TMyBaseLoadDataService &service) const;

  QString GetServiceProduct() const override { return QStringLiteral("MySQLLoadDataService"); }
  void CheckTemplateFile(const QString &fileName) override;
  void GetWizardCaption(QString &caption) const override;
  int IconIndex() const override { return 87; }
  bool CanGoNext() const override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void GetTemplateListKey(QString &key) const override;
  // Next: the checks of the page being left, then the next page.
  void NextPage();

protected:
  TServiceThread *CreateServiceThread() override;
  void PageChanged();
  void rgLoadTypePropertiesChange();

private:
  // The text-file format edits of the options page, as templates keep them.
  TDataFileFormat FileFormat() const;
  void SetFileFormat(const TDataFileFormat &format);
  void BuildPages();
  void RebuildSetExpressions();
  void LoadColumns();

  QString FTableName;
  int FServerVersion = 0;
  QStringList FTemplateFields;
  TTabSheet *FtsParams, *FtsFields, *FtsOptions;
  QLineEdit *FedFileName;
  QRadioButton *FrbFileOnServer, *FrbFileOnClient, *FrbLoadText, *FrbLoadXml;
  QRadioButton *FrbPriorityNotSpec, *FrbLowPrior, *FrbConcurrent;
  QRadioButton *FrbDupDefault, *FrbDupReplace, *FrbDupIgnore;
  TfrmFieldsAdd *FfrmFields;
  QTabWidget *FpcOptions;
  QWidget *FtsGeneralOptions, *FtsSetExpression;
  QSpinBox *FedIgnoreLines;
  QLabel *FlaCharset;
  QLabel *FlaClientFileHint;
  QComboBox *FcbCharset;
  QStackedWidget *FpcFormat;
  QLineEdit *FedFieldsTermBy, *FedFieldsEnclBy, *FedFieldsEscBy, *FedLinesTermBy,
      *FedRowsIdentifier;
  QCheckBox *FchOptionally;
  QTreeWidget *FtlSetExpression;
};

class TLoadDataThread : public TMyServiceThread {
  Q_OBJECT
public:
  TLoadDataThread(TfmLoadData *wizard, TLoadType loadType);

protected:
  std::unique_ptr<TCoreService> CreateService() override;
  void FillOptions() override;

private:
  TfmLoadData *FLoadWizard;
  TLoadType FLoadType;
};

TfmLoadData *ShowLoadDataWindow(TManagerDatabase *database, const QString &tableName);
