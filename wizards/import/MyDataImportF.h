#pragma once

#include "wizards/import/DataImportF.h"

// The MySQL data import wizard: the MySQL engine, the destination as a
// live query of the database, and commits on the run's own session.
class TfmMyDataImport : public TfmDataImport {
  Q_OBJECT
public:
  explicit TfmMyDataImport(QObject *owner = nullptr) : TfmDataImport(owner) {}

  std::unique_ptr<TImportEngine> CreateImportEngine() const override;
  TDataSet *CreateQuery(TManagerDatabase *Database, const QString &SQL) override;
  void PrepareRunEngine(TImportEngine *Engine, TManagerDatabase *Database) override;
  void RunCommit(TManagerDatabase *Database) override;
  void RunRollback(TManagerDatabase *Database) override;

protected:
  QString GetSelectSQL(const QString &TableName) const override;
  QString GetLimitClause() const override { return QStringLiteral(" LIMIT 0 ,0"); }
};
