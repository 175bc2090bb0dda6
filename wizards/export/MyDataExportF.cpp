#include "wizards/export/MyDataExportF.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "sqllang/SqlTextRoutines.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportWizardRules.h"

TMyTable *MyExportSourceTable(TManagerDatabase *database, const QString &fullTableName) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db || fullTableName.isEmpty())
    return nullptr;
  db->Tables()->RefreshNamesIfNeed();
  TMyTable *table = db->Tables()->FindByName(fullTableName);
  if (table)
    table->RefreshIfNeed();
  return table;
}

QStringList MyExportInvisibleColumns(TMyTable *table) {
  QStringList columns;
  if (!table)
    return columns;
  for (int i = 0; i < table->Fields()->Count(); ++i) {
    const TMyField *field = table->Fields()->GetItems(i);
    if (field->Invisible() && field->RowPeriod() == mrpNone)
      columns << QuoteMySqlIdentifier(field->Name());
  }
  return columns;
}

void TfmMyDataExport::GetSourceSQL(bool StructureOnly, QString &SQL) const {
  // The table's name as the explorer knows it goes to the server quoted, so
  // that a name with a blank, a dot, a backquote or a reserved word is read.
  // A table of its own (not a window's query) gives every column of it.
  const bool ofTable = SQLText().trimmed().isEmpty() && !TableName().isEmpty();
  SQL = MyExportSourceSQL(
      SQLText(), TableName().isEmpty() ? QString() : QuoteMySqlIdentifier(TableName()),
      StructureOnly,
      ofTable ? MyExportInvisibleColumns(MyExportSourceTable(ManagerDatabase(), TableName()))
              : QStringList());
}

TDataSet *TfmMyDataExport::CreateSourceDataSet(TManagerDatabase *Database, const QString &SQL,
                                               TExportEngine *Engine) {
  auto *db = qobject_cast<TMyDatabase *>(Database);
  if (!db)
    return nullptr;
  auto *query = new TZMySqlQuery();
  query->setObjectName(QStringLiteral("qExport"));
  query->SetDatabase(db->Connection());
  query->SetTransaction(db->Transaction());
  query->SetSql(SQL);
  // The rows stream from the server, unless the exporter measures its
  // columns first and so reads every row twice.
  query->SetExtraOptions(Engine->ReadsRowsTwice() ? MyOpt(moStoreResult)
                                                  : MyOpt(moDontCacheRecords));
  // Kept rows become records while they arrive, at the opening: nothing but
  // the run reads this dataset, so no reader waits for the first rows.
  if (Engine->ReadsRowsTwice())
    query->SetOptions(query->Options() | ZOpt(doQueryAllRecords));
  return query;
}

QString TfmMyDataExport::TableNameToFileName(const QString &name) const {
  return ::TableNameToFileName(name, true);
}
