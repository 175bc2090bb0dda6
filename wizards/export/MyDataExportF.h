#pragma once

#include "wizards/export/DataExportF.h"

// The MySQL data export wizard: the SELECT the export reads and a dataset
// that streams the rows from the server.
class TfmMyDataExport : public TfmDataExport {
  Q_OBJECT
public:
  explicit TfmMyDataExport(QObject *owner = nullptr) : TfmDataExport(owner) {}

  void GetSourceSQL(bool StructureOnly, QString &SQL) const override;
  TDataSet *CreateSourceDataSet(TManagerDatabase *Database, const QString &SQL,
                                TExportEngine *Engine) override;
  QString TableNameToFileName(const QString &name) const override;
};
