/*
 * Ties the general import wizard to MySQL by supplying the engine, the destination query and the
 * commit and rollback calls. All of them work through the transaction of the one TMyDatabase, so
 * the rows the engine writes are those that RunCommit and RunRollback settle.
 */
#include "wizards/import/MyDataImportF.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMetaDatabase.h"
#include "sqllang/SqlTextRoutines.h"
#include "wizards/import/MyImportEngine.h"

namespace {

// The cast gives null both for no database and for one of another kind, so both end in the same
// message.
TMyDatabase *MyDatabase(TManagerDatabase *Database) {
  auto *db = qobject_cast<TMyDatabase *>(Database);
  if (!db)
    throw Exception(ImportMessage("sNoImportDatabase", "There is no database to import into."));
  return db;
}

// The table as the caller named it: a name in backquotes is taken apart.
QString PlainName(const QString &name) {
  return DequoteName(name.trimmed(), QLatin1Char('`'));
}

} // namespace

std::unique_ptr<TImportEngine> TfmMyDataImport::CreateImportEngine() const {
  return std::make_unique<TMyImportEngine>();
}

QString TfmMyDataImport::GetSelectSQL(const QString &TableName) const {
  // The name is unquoted before it is quoted, so a name already in backquotes is not quoted twice.
  return QStringLiteral("SELECT * FROM ") + QuoteMySqlIdentifier(PlainName(TableName));
}

// The query is only set up here, not opened, and goes to the caller without a parent.
TDataSet *TfmMyDataImport::CreateQuery(TManagerDatabase *Database, const QString &SQL) {
  TMyDatabase *db = MyDatabase(Database);
  auto *query = new TZMySqlQuery();
  query->setObjectName(QStringLiteral("qImport"));
  query->SetDatabase(db->Connection());
  query->SetTransaction(db->Transaction());
  query->SetRequestLive(true);
  query->SetSql(SQL);
  return query;
}

void TfmMyDataImport::PrepareRunEngine(TImportEngine *Engine, TManagerDatabase *Database) {
  TMyDatabase *db = MyDatabase(Database);
  // The run's statements go in transactions of their own.
  db->Transaction()->SetTransactSafe(true);
  auto *my = qobject_cast<TMyImportEngine *>(Engine);
  if (!my)
    return;
  my->SetTransaction(db->Transaction());
  my->SetEscapeMode(db->EscapeMode());
  my->SetSchemaName(db->Name());
  // With no table name the engine's quoted name stays unset, and outside universal mode it then
  // refuses to start.
  if (!TableName().isEmpty())
    my->SetQuotedTableName(QuoteMySqlQualifiedName({db->Name(), PlainName(TableName())}));
}

void TfmMyDataImport::RunCommit(TManagerDatabase *Database) {
  MyDatabase(Database)->Transaction()->Commit();
}

void TfmMyDataImport::RunRollback(TManagerDatabase *Database) {
  MyDatabase(Database)->Transaction()->Rollback();
}
