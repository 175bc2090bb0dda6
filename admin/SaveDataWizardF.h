#pragma once

// The Save Data wizard: writes a table (its chosen columns) or a query's
// result into a file on the server host with SELECT ... INTO OUTFILE, on a
// session of its own; Stop kills the running statement.

#include "admin/services/DataWizardRules.h"
#include "admin/MyServiceF.h"
#include "admin/services/DBAMySQLDataServices.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TTabSheet;
class TfrmFieldsAdd;

class TfmSaveDataWizard : public TfmMyServiceWizard {
  Q_OBJECT
public:
  // selectSQL: the table name when forTable, else the query text.
  TfmSaveDataWizard(TManagerDatabase *database, const QString &selectSQL, bool forTable,
                    QWidget *owner = nullptr);

  bool ForTable() const { return FForTable; }
  QString SelectSQL() const { return FSelectSQL; }
  TTabSheet *tsFields() const { return FtsFields; }
  TTabSheet *tsOptions() const { return FtsOptions; }
  QComboBox *cbFileName() const { return FcbFileName; }
  TfrmFieldsAdd *frmFields() const { return FfrmFields; }
  QLineEdit *edFieldsTerm() const { return FedFieldsTerm; }
  QLineEdit *edFieldsEnc() const { return FedFieldsEnc; }
  QCheckBox *chOptionally() const { return FchOptionally; }
  QLineEdit *edFieldsEsc() const { return FedFieldsEsc; }
  QLineEdit *edLinesTerm() const { return FedLinesTerm; }
  QLineEdit *edLinesStartingBy() const { return FedLinesStartingBy; }
  QStringList ChosenColumns() const;
  // Copies the choices into the service (main thread).
  void FillService(TMySaveDataService &service) const;

  QString GetServiceProduct() const override { return QStringLiteral("MySQLSaveDataService"); }
  void CheckTemplateFile(const QString &fileName) override;
  void GetWizardCaption(QString &caption) const override;
  int IconIndex() const override { return 176; }
  bool CanGoNext() const override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void GetTemplateListKey(QString &key) const override;

  // The recent data files under the server kind's key.
  static QString RecentFilesKey();

protected:
  TServiceThread *CreateServiceThread() override;
  void FormCreate() override;
  void FormDestroy() override;
  void PageChanged();

private:
  // The text-file format edits of the options page, as templates keep them.
  TDataFileFormat FileFormat() const;
  void SetFileFormat(const TDataFileFormat &format);
  void BuildPages();
  void LoadColumns();

  bool FForTable;
  QString FSelectSQL;
  QStringList FTemplateFields;
  TTabSheet *FtsFields, *FtsOptions;
  QComboBox *FcbFileName;
  TfrmFieldsAdd *FfrmFields;
  QLineEdit *FedFieldsTerm, *FedFieldsEnc, *FedFieldsEsc, *FedLinesTerm, *FedLinesStartingBy;
  QCheckBox *FchOptionally;
};

class TSaveDataThread : public TMyServiceThread {
  Q_OBJECT
public:
  explicit TSaveDataThread(TfmSaveDataWizard *wizard);

protected:
  std::unique_ptr<TCoreService> CreateService() override {
    return std::make_unique<TMySaveDataService>();
  }
  void FillOptions() override;

private:
  TfmSaveDataWizard *FSaveWizard;
};

TfmSaveDataWizard *CreateSaveDataWizard(TManagerDatabase *database, const QString &selectSQL,
                                        bool forTable);
