#include "wizards/export/MyDataExportF.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "metadata/MySQLMetaDatabase.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportWizardRules.h"

void TfmMyDataExport::GetSourceSQL(bool StructureOnly, QString &SQL) const {
  SQL = MyExportSourceSQL(SQLText(), TableName(), StructureOnly);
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
  return query;
}

QString TfmMyDataExport::TableNameToFileName(const QString &name) const {
  return ::TableNameToFileName(name, true);
}
