#pragma once

#include "wizards/export/DataExportF.h"

#include <QStringList>

class TMyTable;

// The table of that full name in the database's model, loaded; none when
// the database is not a MySQL one or holds no such table.
TMyTable *MyExportSourceTable(TManagerDatabase *database, const QString &fullTableName);
// The table's invisible columns, quoted, in their order: * leaves them out,
// though they hold values of the table. A versioned table's row start and
// end are not among them: the server stamps those itself.
QStringList MyExportInvisibleColumns(TMyTable *table);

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
