#include "wizards/export/MyDataExportF.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "metadata/MySQLMetaDatabase.h"
#include "sqllang/SqlTextRoutines.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportWizardRules.h"

void TfmMyDataExport::GetSourceSQL(bool StructureOnly, QString &SQL) const {
  // The table's name as the explorer knows it goes to the server quoted, so
  // that a name with a blank, a dot, a backquote or a reserved word is read.
  SQL = MyExportSourceSQL(SQLText(),
                          TableName().isEmpty() ? QString() : QuoteMySqlIdentifier(TableName()),
                          StructureOnly);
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
