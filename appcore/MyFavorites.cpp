#include "appcore/MyFavorites.h"

#include "appcore/ExplorerTreeNode.h"
#include "appcore/BaseServer.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "sqllang/SqlTextRoutines.h"

QString TMyFavorites::GetTableName() const {
  return QStringLiteral("brnfavorites");
}

QString TMyFavorites::CreateTableSql(const QString &table) {
  return QStringLiteral(
             " CREATE TABLE %1 (    `id` int(11) NOT NULL AUTO_INCREMENT,    `fav_name` "
             "text,    `fav_source` text,    `fav_path` text,    PRIMARY KEY (`id`)  )   "
             "COMMENT='Please do not modify this table!'; ")
      .arg(QuoteMySqlIdentifier(table));
}

namespace {

// The most a TEXT column holds, in bytes: the encoded text is one byte a digit.
constexpr int ColumnBytes = 65535;

// The text of a favorite as the table keeps it; one too long for the column
// is refused (a session that is not strict would cut it short unasked).
QString StoredSource(const IExplorerTreeNode *node, const TExplorerObject *eo) {
  const QString source = TBaseFavorites::TextToHex(eo->FavBody());
  if (source.size() > ColumnBytes)
    throw EFavoritesError(
        QStringLiteral("The text of the favorite query '%1' is too long to be kept in the "
                       "database: it may hold %2 characters at most.")
            .arg(node->Text())
            .arg((ColumnBytes - 4) / 4));
  return source;
}

} // namespace

TMyDatabase *TMyFavorites::MyDatabase() const {
  auto *db = qobject_cast<TMyDatabase *>(FDatabase);
  return db && db->Active() ? db : nullptr;
}

TMyDatabase *TMyFavorites::CreateFavoritesQuery(IExplorerTreeNode *node) {
  if (node && node->Data())
    FDatabase = node->Data()->Database();
  return MyDatabase();
}

bool TMyFavorites::CreateFavoritesTable() {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return false;
  try {
    db->ExecBatch(CreateTableSql(GetTableName()));
    return true;
  } catch (const Exception &e) {
    ReportError(e.Message());
    return false;
  }
}

bool TMyFavorites::FavoritesTableExists() {
  TMyDatabase *db = MyDatabase();
  if (!db)
    return false;
  const QString sql = QStringLiteral("SHOW TABLES LIKE '%1';")
                          .arg(EscapeMySqlLikePattern(GetTableName(), db->EscapeMode()));
  return db->ReadRows(sql).Count() > 0;
}

bool TMyFavorites::EnsureTable() {
  return FavoritesTableExists() || CreateFavoritesTable();
}

void TMyFavorites::Commit(TMyDatabase *db) {
  if (!db->Session().AutoCommit())
    db->ExecQuery(QStringLiteral("COMMIT"));
}

void TMyFavorites::SaveToDatabase(IExplorerTreeNode *node) {
  if (!node)
    return;
  TBaseFavorites::SaveToDatabase(node);
  TMyDatabase *target = MyDatabase();
  if (!target)
    return;
  // A table that cannot be made is the caller's error, with the server's
  // reason: the favorite is not kept there, and the caller keeps it where
  // it was.
  if (!FavoritesTableExists())
    target->ExecBatch(CreateTableSql(GetTableName()));
  TMyDatabase *db = CreateFavoritesQuery(node);
  TExplorerObject *eo = node->Data();
  if (!db || !eo)
    return;
  const QString source = StoredSource(node, eo);
  const TMySqlEscapeMode mode = db->EscapeMode();
  db->ExecQuery(
      QStringLiteral("INSERT INTO %1 (`fav_name`,`fav_source`, `fav_path`)VALUE ( %2, %3, "
                     "%4 );")
          .arg(QuoteMySqlIdentifier(GetTableName()), EscapeMySqlString(node->Text(), true, mode),
               EscapeMySqlString(source, true, mode),
               EscapeMySqlString(GetFolderPath(node), true, mode)));
  Commit(db);
  const TMyRows rows = db->ReadRows(QStringLiteral("SELECT  LAST_INSERT_ID()"));
  if (rows.Count() > 0 && !rows.Rows[0].isEmpty())
    eo->SetParentObjType(rows.Rows[0][0].toInt());
}

void TMyFavorites::UpdateInDatabase(IExplorerTreeNode *node, const QString &path) {
  // A registry favorite never touches the table.
  if (!node || !node->Data() || node->Data()->ParentObjType() < 0)
    return;
  TMyDatabase *db = CreateFavoritesQuery(node);
  if (!db || !EnsureTable())
    return;
  TExplorerObject *eo = node->Data();
  const QString source = StoredSource(node, eo);
  const TMySqlEscapeMode mode = db->EscapeMode();
  db->ExecQuery(QStringLiteral(
                    " UPDATE %1   SET `fav_name` = %2,          `fav_source` = %3,      `fav_path` "
                    "= %4    WHERE `id` = %5;               ")
                    .arg(QuoteMySqlIdentifier(GetTableName()),
                         EscapeMySqlString(node->Text(), true, mode),
                         EscapeMySqlString(source, true, mode),
                         EscapeMySqlString(path.isEmpty() ? GetFolderPath(node) : path, true, mode))
                    .arg(eo->ParentObjType()));
  Commit(db);
}

void TMyFavorites::DeleteFromDatabase(IExplorerTreeNode *node) {
  if (!node || !node->Data() || node->Data()->ParentObjType() < 0)
    return;
  TMyDatabase *db = CreateFavoritesQuery(node);
  if (!db || !FavoritesTableExists())
    return;
  // Errors reach the caller: a row that stays must keep its node.
  db->ExecQuery(QStringLiteral("DELETE FROM %1 WHERE ID = %2;")
                    .arg(QuoteMySqlIdentifier(GetTableName()))
                    .arg(node->Data()->ParentObjType()));
  Commit(db);
}

void TMyFavorites::LoadFromDatabase(IExplorerTreeNode *node) {
  if (!node)
    return;
  if (node->Data() && node->Data()->Database())
    FDatabase = node->Data()->Database();
  TMyDatabase *db = MyDatabase();
  if (!db)
    return;
  const TMyRows rows =
      db->ReadRows(QStringLiteral("SELECT  * FROM %1").arg(QuoteMySqlIdentifier(GetTableName())));
  for (int row = 0; row < rows.Count(); ++row) {
    const QString name = rows.Value(row, QStringLiteral("fav_name"));
    const QString sql = HexToText(rows.Value(row, QStringLiteral("fav_source")));
    const int id = rows.Value(row, QStringLiteral("id")).toInt();
    IExplorerTreeNode *folder = SetPahtEx(node, rows.Value(row, QStringLiteral("fav_path")));
    if (!folder)
      continue;
    // Made as a stored favorite and given its row afterwards: a row id that
    // happens to equal the "store at once" number must not be written again.
    IExplorerTreeNode *favorite = AddFavorite(folder, name, sql, FDatabase, 0);
    if (favorite && favorite->Data())
      favorite->Data()->SetParentObjType(id);
  }
}
