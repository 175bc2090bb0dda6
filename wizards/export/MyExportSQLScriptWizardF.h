#pragma once

// The Export as SQL Script wizard of MySQL databases: MySQL as the default
// dialect, the rows of a table or query read from a MySQL database, CREATE
// TABLE written for a chosen server version; and the entry point that the
// explorer and the data grids open it through.

#include "wizards/export/BaseExportSQLScriptWizardF.h"

class TDataGridTableView;
class TManagerDatabase;
class TMyTable;

class TfmMyExportSQLScriptWizard : public TfmBaseExportSQLScriptWizard {
  Q_OBJECT
public:
  explicit TfmMyExportSQLScriptWizard(QObject *owner = nullptr);

  QLabel *laExtractForVersion() const { return FlaExtractForVersion; }
  QComboBox *cbExtractForVersion() const { return FcbExtractForVersion; }
  // The server version chosen for the definitions (0: the database's own).
  int ByVersion() const;

  void SetManagerDatabaseValue(TManagerDatabase *database) override;

protected:
  int GetDefaultDestination() const override { return 3; }
  QString GetDataSQL(bool structureOnly) const override;
  TDataSet *CreateSourceDataSet(const QString &sql) const override;
  std::unique_ptr<TAbstractMetaData> CreateExtractor(TDataScriptType type) const override;
  void PrepareDefinitionExtractor(TAbstractMetaData *extractor) const override;
  // The source table in the database's model, loaded; none for a query.
  TMyTable *SourceTable() const;
  bool IsFieldExported(const QString &fieldName) const override;
  bool HoldsTimestamps(TDataSet *structure, const QStringList &fields) const override;
  int DefinitionVersion() const override { return ByVersion(); }
  void rgDestinationPropertiesChange() override;
  TSQLScriptTemplate TemplateFromControls() const override;
  void ApplyTemplate(const TSQLScriptTemplate &value) override;
  TBaseExportSQLScriptThread *NewExportThread() override;

private:
  QLabel *FlaExtractForVersion = nullptr;
  QComboBox *FcbExtractForVersion = nullptr;
};

class TMyExportSQLScriptThread : public TBaseExportSQLScriptThread {
  Q_OBJECT
public:
  using TBaseExportSQLScriptThread::TBaseExportSQLScriptThread;
  // Also the server version of the CREATE TABLE text's extractor.
  void ReadWizardOptions(TfmBaseExportSQLScriptWizard *wizard) override;
};

// Opens the wizard for a table (its name as the explorer shows it) or, with
// an empty table name, for the query; the known record count sets the
// progress steps. The error of a source that does not open is shown and no
// wizard stays. With a grid view the wizard writes the view's rows as shown
// (its visible columns in their order, its filtered rows in their order).
TfmBaseExportSQLScriptWizard *
ShowExportSQLScriptWizard(const QString &tableName, const QString &sql, TManagerDatabase *database,
                          int recordCount = 0, TDataGridTableView *gridView = nullptr);
