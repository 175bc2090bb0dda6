#pragma once

#include "wizards/import/CustomImportF.h"

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class TDataSetImportDestination;

// The import wizard the program's windows open: the first page (import
// type, source file, CSV delimiter and quote) on top of the wizard core,
// bound to a database and a destination table or query.
class TfmDataImport : public TfmCustomImport {
  Q_OBJECT
public:
  explicit TfmDataImport(QObject *owner = nullptr);
  ~TfmDataImport() override;

  // Binds the wizard to the destination and opens it (its fields); raises
  // the database's error when it cannot be opened.
  void Start(TManagerDatabase *Database, const QString &TableName, bool IsQuery,
             const QString &SQL);
  const QString &TableName() const { return FTableName; }
  const QString &SqlText() const { return FSqlText; }

  void EngineToControls() override;
  void SetImportType(TImportType type);
  bool CanGoNext() const override;

  QButtonGroup *rgImportType() const { return FrgImportType; }
  QLineEdit *edSourceFileName() const { return FedSourceFileName; }
  QComboBox *cbDelimiter() const { return FcbDelimiter; }
  QComboBox *cbQuote() const { return FcbQuote; }

protected:
  virtual QString GetSelectSQL(const QString &TableName) const;
  virtual QString GetLimitClause() const = 0;
  QString DataSQL() const override;
  bool IsQueryDestination() const override { return FTableName.isEmpty(); }
  void closeEvent(QCloseEvent *event) override;

private:
  void BuildBeginPage();
  QString InitialImportFolder() const;
  void DelimiterEdited();
  void QuoteEdited();

  QString FTableName;
  QString FSqlText;
  bool FApplying = false;
  std::unique_ptr<TDataSet> FDataSet;
  std::unique_ptr<TDataSetImportDestination> FDestination;
  QButtonGroup *FrgImportType;
  QGroupBox *FgbCSV;
  QComboBox *FcbDelimiter;
  QComboBox *FcbQuote;
  QLineEdit *FedSourceFileName;
};

// Opens the data import wizard non-modally for a table (ObjectName) or a
// query's table; none when no wizard is registered or the destination
// cannot be opened (the error is shown).
TfmDataImport *ShowDataImportWizard(TManagerDatabase *Database, const QString &ObjectName,
                                    const QString &SQL = QString(), bool IsQuery = false);
