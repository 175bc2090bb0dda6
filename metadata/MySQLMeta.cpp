/*
 * Builds the SQL that reads a MySQL or MariaDB server's catalogue and parses the texts that come
 * back. The statement functions only return text: a useIS flag picks information_schema or the
 * matching SHOW statement, and the escape mode must be that of the session that runs it.
 * Whole-database queries for columns, indexes and partitions end in TABLE_NAME, so their rows can
 * be split by table and read like single-table results. The parsers turn column types, CREATE
 * texts, engine names, privileges and SHOW GRANTS lines into typed values. Both halves depend on
 * column order and on keyword tables matching their enums.
 */
#include "metadata/MySQLMetaAccounts.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include "metadata/MyTokenCursor.h"

#include <QRegularExpression>

namespace {

QString Q(const QString &name) {
  return QuoteMySqlIdentifier(name);
}

// Escapes without adding the surrounding quotes, so the templates below must write '%1'
// themselves. Where a statement calls EscapeMySqlString with true instead, the quotes come with
// the value and the template has a bare %1.
QString Lit(const QString &value, TMySqlEscapeMode mode) {
  return EscapeMySqlString(value, false, mode);
}

} // namespace

// ---------------------------------------------------------------------------
// Server information

TMyServerInfo MakeMyServerInfo(const QStringList &values, const QString &sslCipher) {
  // The values are read by position and must arrive in the order of MyServerInfoSql: 0 is the
  // version, 1 the comment, 2 the operating system, 3 the wait timeout, 4 the table name case, 5
  // the result character set and 6 the SQL mode. A short list is accepted: a missing text becomes
  // a null string and a missing number 0.
  TMyServerInfo info;
  auto value = [&](int i) { return i < values.size() ? values.at(i) : QString(); };
  info.ServerString = value(0);
  info.VersionComment = value(1);
  // Versions are single numbers, two digits each for minor and patch: 5.7.6 is 50706 and 10.2.5 is
  // 100205. An unreadable version string ends up as 0, which the version checks of the SHOW
  // statements below treat as unknown and not as very old.
  int version = 0;
  TMyServerType type = TMyServerType::mystMySQL;
  bool cluster = false;
  if (!ParseMySqlServerVersion(info.ServerString, type, version, &cluster))
    version = 0;
  // Some MariaDB builds name themselves only in the comment.
  if (info.VersionComment.contains(QLatin1String("mariadb"), Qt::CaseInsensitive))
    type = TMyServerType::mystMariaDB;
  info.ServerVersion = version;
  info.ServerType = type;
  // This has to follow the look at the comment: a server recognised there as MariaDB loses the
  // cluster mark, because only the MySQL type may carry it.
  info.ClusterServer = cluster && type == TMyServerType::mystMySQL;
  const QString os = value(2);
  // "darwin" contains "win", so it must be ruled out explicitly or macOS would count as Windows.
  // "Win64" gives spWindows; whatever else the server reports, an empty text included, gives
  // spLinux.
  info.Platform = os.contains(QLatin1String("win"), Qt::CaseInsensitive) &&
                          !os.contains(QLatin1String("darwin"), Qt::CaseInsensitive)
                      ? spWindows
                      : spLinux;
  info.ConnectionWaitTimeout = value(3).toInt();
  info.LowerCaseTableNames = value(4).toInt();
  info.ResultCharset = value(5);
  info.SqlMode = value(6);
  // The session counts as encrypted when the server names a cipher for it; a blank value means a
  // plain connection. The argument is the value column of the MyServerInfo cipher query, not the
  // variable name beside it.
  info.SSL = !sslCipher.trimmed().isEmpty();
  return info;
}

// The capability set follows from type, version and cluster mark alone, so the info must be filled
// by MakeMyServerInfo or by hand before this call; a later change to it does not reach a set
// already made.
TMySqlSupportedFeaturesPtr CreateSupportedFeatures(const TMyServerInfo &info) {
  return CreateMySqlSupportedFeatures(info.ServerType, info.ServerVersion, info.ClusterServer);
}

// ---------------------------------------------------------------------------
// Loading statements

QString MyServerInfoSql() {
  // The order of these variables is a contract with MakeMyServerInfo, which picks them by index. A
  // new variable belongs at the end, or the indexes there must move with it.
  return QStringLiteral("SELECT @@version, @@version_comment, @@version_compile_os, "
                        "@@wait_timeout, @@lower_case_table_names, @@character_set_results, "
                        "@@sql_mode");
}

QString MySslCipherSql() {
  return QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'");
}

QString MyDatabaseNamesSql(bool useIS) {
  return useIS ? QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA")
               : QStringLiteral("SHOW DATABASES");
}

// The two forms answer differently: information_schema gives character set and collation as two
// columns, while SHOW CREATE DATABASE gives the name and a CREATE text that still has to be
// parsed. The name is a value in the first and an identifier in the second, hence the different
// quoting.
QString MyDatabaseDefinitionSql(const QString &db, bool useIS, TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                          "information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
        .arg(Lit(db, mode));
  return QStringLiteral("SHOW CREATE DATABASE %1").arg(Q(db));
}

QString MyTableNamesSql(const QString &db, bool useIS, int serverVersion, TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                          "TABLE_SCHEMA = '%1'")
        .arg(Lit(db, mode));
  // SHOW FULL TABLES, which adds the table type, exists from 5.0.2 (50002). Older servers get the
  // plain form with names only; version 0, meaning unknown, fails the first test and gets the FULL
  // form.
  if (serverVersion > 0 && serverVersion < 50002)
    return QStringLiteral("SHOW TABLES FROM %1").arg(Q(db));
  return QStringLiteral("SHOW FULL TABLES FROM %1").arg(Q(db));
}

namespace {
// These are the columns of SHOW TABLE STATUS in its own order, with TABLE_NAME first, so a row can
// be read by the same positions whichever statement produced it. MyFindStatusRow also relies on
// the name being at index 0.
const char *const TableStatusColumns =
    "TABLE_NAME, ENGINE, VERSION, ROW_FORMAT, TABLE_ROWS, AVG_ROW_LENGTH, DATA_LENGTH, "
    "MAX_DATA_LENGTH, INDEX_LENGTH, DATA_FREE, AUTO_INCREMENT, CREATE_TIME, UPDATE_TIME, "
    "CHECK_TIME, TABLE_COLLATION, CHECKSUM, CREATE_OPTIONS, TABLE_COMMENT";
}

// The table name is a LIKE pattern in the SHOW form, so its wildcards are escaped: without that,
// a_b would also match axb. The db argument is used only by the information_schema form; the SHOW
// form needs the session to be in that database already.
QString MyTableStatusSql(const QString &db, const QString &table, bool useIS,
                         TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral("SELECT %1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%2' "
                          "AND TABLE_NAME = '%3'")
        .arg(QLatin1String(TableStatusColumns), Lit(db, mode), Lit(table, mode));
  // The session's default database is the table's: the statement keeps its
  // short form.
  return QStringLiteral("SHOW TABLE STATUS LIKE '%1';").arg(EscapeMySqlLikePattern(table, mode));
}

// TABLE_TYPE is added behind the shared status columns so that their positions stay the same. The
// SHOW form has no such column, so a reader must not count on it there.
QString MyAllTablesStatusSql(const QString &db, bool useIS, TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral(
               "SELECT %1, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%2'")
        .arg(QLatin1String(TableStatusColumns), Lit(db, mode));
  return QStringLiteral("SHOW TABLE STATUS FROM %1").arg(Q(db));
}

// The kind goes into the statement unquoted and must therefore be a keyword such as TABLE or VIEW,
// not a name. Database and object are quoted together as one qualified name.
QString MyShowCreateSql(const QString &kind, const QString &db, const QString &name) {
  return QStringLiteral("SHOW CREATE %1 %2").arg(kind, QuoteMySqlQualifiedName({db, name}));
}

QString MyColumnsSql(const QString &db, const QString &table, bool useIS, int serverVersion,
                     TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral(
               "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
               "COLLATION_NAME, COLUMN_KEY, COLUMN_COMMENT, GENERATION_EXPRESSION FROM "
               "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' "
               "ORDER BY ORDINAL_POSITION")
        .arg(Lit(db, mode), Lit(table, mode));
  // From 4.1.0 (40100) the FULL form brings the collation and comment of each column; older
  // servers are asked for the short list. As with the table names, version 0 takes the newer form.
  if (serverVersion > 0 && serverVersion < 40100)
    return QStringLiteral("SHOW COLUMNS FROM %1 FROM %2").arg(Q(table), Q(db));
  return QStringLiteral("SHOW FULL COLUMNS FROM %1 FROM %2").arg(Q(table), Q(db));
}

// Sorting by name and then by SEQ_IN_INDEX keeps the columns of one index together and in key
// order. An index on (a, b) gives two rows with sequence 1 and 2, and a reader can build it by
// watching for a change of INDEX_NAME.
QString MyIndexesSql(const QString &db, const QString &table, bool useIS, TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral("SELECT INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, COLLATION, "
                          "CARDINALITY, SUB_PART, INDEX_TYPE, INDEX_COMMENT FROM "
                          "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND "
                          "TABLE_NAME = '%2' ORDER BY INDEX_NAME, SEQ_IN_INDEX")
        .arg(Lit(db, mode), Lit(table, mode));
  return QStringLiteral("SHOW INDEX FROM %1 FROM %2").arg(Q(table), Q(db));
}

QString MyAllIndexNamesSql(const QString &db, TMySqlEscapeMode mode) {
  return QStringLiteral("SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM "
                        "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1'")
      .arg(Lit(db, mode));
}

// A constraint name is not unique on the whole server, so the name alone cannot join the two
// views: schema and table are fixed on both sides as well, which is why %1 and %2 each appear
// twice. A key over several columns gives one row per column, in key order, with the rules
// repeated on each.
QString MyForeignKeysSql(const QString &db, const QString &table, TMySqlEscapeMode mode) {
  return QStringLiteral(
             "SELECT k.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_SCHEMA, "
             "k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, r.UPDATE_RULE, r.DELETE_RULE "
             "FROM information_schema.KEY_COLUMN_USAGE k JOIN "
             "information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_NAME = "
             "k.CONSTRAINT_NAME WHERE k.TABLE_SCHEMA = '%1' AND k.TABLE_NAME = '%2' AND "
             "r.CONSTRAINT_SCHEMA = '%1' AND r.TABLE_NAME = '%2' ORDER BY k.CONSTRAINT_NAME, "
             "k.ORDINAL_POSITION")
      .arg(Lit(db, mode), Lit(table, mode));
}
// A table without partitions still has one row in this view, with a NULL PARTITION_NAME, so a
// returned row does not by itself mean that the table is partitioned.
QString MyPartitionsSql(const QString &db, const QString &table, TMySqlEscapeMode mode) {
  return QStringLiteral(
             "SELECT PARTITION_NAME, SUBPARTITION_NAME, PARTITION_METHOD, SUBPARTITION_METHOD, "
             "PARTITION_EXPRESSION, SUBPARTITION_EXPRESSION, PARTITION_DESCRIPTION, "
             "PARTITION_COMMENT FROM information_schema.PARTITIONS WHERE TABLE_SCHEMA = '%1' AND "
             "TABLE_NAME = '%2' ORDER BY PARTITION_ORDINAL_POSITION, "
             "SUBPARTITION_ORDINAL_POSITION")
      .arg(Lit(db, mode), Lit(table, mode));
}
namespace {
// INFORMATION_SCHEMA.COLUMNS names the expression of generated columns from
// MySQL 5.7.6 and MariaDB 10.2.5 (MariaDB has had such columns longer).
bool HasGenerationExpressionColumn(const IMySqlSupportedFeatures &features) {
  // The server type must be looked at before the number, because the two version lines do not
  // compare: MariaDB 10.1 is 100100, far above 50706, yet it lacks the column.
  return features.ServerType() == TMyServerType::mystMariaDB ? features.ServerVersion() >= 100205
                                                             : features.ServerVersion() >= 50706;
}
} // namespace

// The columns are those of MyColumnsSql in the same order, with TABLE_NAME added at the end. Where
// the server has no GENERATION_EXPRESSION, NULL is selected under that name, so the query does not
// fail and the later columns keep their positions.
QString MyAllColumnsSql(const QString &db, const IMySqlSupportedFeatures &features,
                        TMySqlEscapeMode mode) {
  return QStringLiteral(
             "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
             "COLLATION_NAME, COLUMN_KEY, COLUMN_COMMENT, %1 AS GENERATION_EXPRESSION, TABLE_NAME "
             "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%2' ORDER BY TABLE_NAME, "
             "ORDINAL_POSITION")
      .arg(HasGenerationExpressionColumn(features) ? QLatin1String("GENERATION_EXPRESSION")
                                                   : QLatin1String("NULL"),
           Lit(db, mode));
}
// Gives the rows of MyIndexesSql for a whole database with TABLE_NAME last. The table leads the
// sort order, so indexes of the same name, PRIMARY above all, do not mix between tables. A server
// without index comments returns NULL in that column.
QString MyAllIndexesSql(const QString &db, const IMySqlSupportedFeatures &features,
                        TMySqlEscapeMode mode) {
  return QStringLiteral("SELECT INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME, COLLATION, "
                        "CARDINALITY, SUB_PART, INDEX_TYPE, %1 AS INDEX_COMMENT, TABLE_NAME FROM "
                        "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%2' ORDER BY "
                        "TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX")
      .arg(features.IsIndexCommentSupported() ? QLatin1String("INDEX_COMMENT")
                                              : QLatin1String("NULL"),
           Lit(db, mode));
}
// One half of the foreign key data, to be combined with MyAllForeignKeyRulesSql by
// MyJoinForeignKeyRows in place of a join on the server. KEY_COLUMN_USAGE also lists primary and
// unique keys; these reference no table, and the NOT NULL condition leaves them out.
QString MyAllForeignKeyColumnsSql(const QString &db, TMySqlEscapeMode mode) {
  return QStringLiteral("SELECT CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_SCHEMA, "
                        "REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME, TABLE_NAME FROM "
                        "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = '%1' AND "
                        "REFERENCED_TABLE_NAME IS NOT NULL ORDER BY TABLE_NAME, CONSTRAINT_NAME, "
                        "ORDINAL_POSITION")
      .arg(Lit(db, mode));
}
QString MyAllForeignKeyRulesSql(const QString &db, TMySqlEscapeMode mode) {
  return QStringLiteral("SELECT CONSTRAINT_NAME, TABLE_NAME, UPDATE_RULE, DELETE_RULE FROM "
                        "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
                        "'%1'")
      .arg(Lit(db, mode));
}
// Tables without partitions have a row with a NULL PARTITION_NAME in this view; the condition
// drops it, so here, unlike in MyPartitionsSql, a table that has rows is partitioned.
QString MyAllPartitionsSql(const QString &db, TMySqlEscapeMode mode) {
  return QStringLiteral(
             "SELECT PARTITION_NAME, SUBPARTITION_NAME, PARTITION_METHOD, SUBPARTITION_METHOD, "
             "PARTITION_EXPRESSION, SUBPARTITION_EXPRESSION, PARTITION_DESCRIPTION, "
             "PARTITION_COMMENT, TABLE_NAME FROM information_schema.PARTITIONS WHERE "
             "TABLE_SCHEMA = '%1' AND PARTITION_NAME IS NOT NULL ORDER BY TABLE_NAME, "
             "PARTITION_ORDINAL_POSITION, SUBPARTITION_ORDINAL_POSITION")
      .arg(Lit(db, mode));
}
// A null table name asks for the triggers of the whole database; an empty but non-null one still
// adds the filter. The optional clause is completed first and then inserted together with the
// database in a single arg call, so a percent sign inside either name is not taken for a
// placeholder.
QString MyTriggersSql(const QString &db, bool useIS, TMySqlEscapeMode mode, const QString &table) {
  if (useIS)
    return QStringLiteral("SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, "
                          "ACTION_STATEMENT, ACTION_TIMING, DEFINER, SQL_MODE FROM "
                          "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'%2")
        .arg(Lit(db, mode),
             table.isNull()
                 ? QString()
                 : QStringLiteral(" AND EVENT_OBJECT_TABLE = '%1'").arg(Lit(table, mode)));
  // LIKE matches the table name; the caller keeps that table's rows only
  return QStringLiteral("SHOW TRIGGERS FROM %1%2")
      .arg(Q(db), table.isNull()
                      ? QString()
                      : QStringLiteral(" LIKE '%1'").arg(EscapeMySqlLikePattern(table, mode)));
}

QString MyViewsSql(const QString &db, TMySqlEscapeMode mode) {
  return QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, IS_UPDATABLE, "
                        "DEFINER, SECURITY_TYPE FROM information_schema.VIEWS WHERE "
                        "TABLE_SCHEMA = '%1'")
      .arg(Lit(db, mode));
}

// SHOW PROCEDURE STATUS and SHOW FUNCTION STATUS cover the whole server, so the Db condition is
// what limits them to one database. That form does not return the routine's body, while the
// information_schema form has it in ROUTINE_DEFINITION.
QString MyRoutineNamesSql(const QString &db, bool isFunction, bool useIS, TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral(
               "SELECT ROUTINE_NAME, ROUTINE_TYPE, DEFINER, SECURITY_TYPE, IS_DETERMINISTIC, "
               "SQL_DATA_ACCESS, ROUTINE_COMMENT, DTD_IDENTIFIER, ROUTINE_DEFINITION, SQL_MODE "
               "FROM "
               "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' AND ROUTINE_TYPE = '%2'")
        .arg(Lit(db, mode), isFunction ? QLatin1String("FUNCTION") : QLatin1String("PROCEDURE"));
  return QStringLiteral("SHOW %1 STATUS WHERE Db = '%2'")
      .arg(isFunction ? QLatin1String("FUNCTION") : QLatin1String("PROCEDURE"), Lit(db, mode));
}

QString MyEventsSql(const QString &db, bool useIS, TMySqlEscapeMode mode) {
  if (useIS)
    return QStringLiteral(
               "SELECT EVENT_NAME, DEFINER, EVENT_TYPE, EXECUTE_AT, INTERVAL_VALUE, "
               "INTERVAL_FIELD, STARTS, ENDS, STATUS, ON_COMPLETION, EVENT_COMMENT, "
               "EVENT_DEFINITION, LAST_EXECUTED, SQL_MODE FROM information_schema.EVENTS WHERE "
               "EVENT_SCHEMA = '%1'")
        .arg(Lit(db, mode));
  return QStringLiteral("SHOW EVENTS FROM %1").arg(Q(db));
}

QString MyUDFsSql() {
  return QStringLiteral("SELECT name, ret, dl, type FROM mysql.func");
}

QString MyCollationsSql(bool useIS) {
  return useIS ? QStringLiteral("SELECT COLLATION_NAME, CHARACTER_SET_NAME, IS_DEFAULT FROM "
                                "information_schema.COLLATIONS")
               : QStringLiteral("SHOW COLLATION");
}

QString MyEnginesSql(bool useIS) {
  return useIS ? QStringLiteral(
                     "SELECT ENGINE, SUPPORT, TRANSACTIONS FROM information_schema.ENGINES")
               : QStringLiteral("SHOW ENGINES");
}

// Neither statement says GLOBAL, so the server answers with the values that hold for the asking
// session.
QString MyVariablesSql(bool status) {
  return status ? QStringLiteral("SHOW STATUS;") : QStringLiteral("SHOW VARIABLES;");
}

QString MyAccountsSql(const IMySqlSupportedFeatures &features) {
  // MariaDB keeps its roles in mysql.user too (is_role = 'Y', no host);
  // they are no accounts, and SHOW GRANTS for them as accounts fails.
  if (features.ServerType() == TMyServerType::mystMariaDB && features.ServerVersion() >= 100005)
    return QStringLiteral("SELECT User,Host\r\nFROM mysql.user\r\nWHERE is_role <> 'Y'\r\n"
                          "ORDER BY User, Host");
  return QStringLiteral("SELECT User,Host\r\nFROM mysql.user\r\nORDER BY User, Host");
}

QString MyCurrentUserSql() {
  return QStringLiteral("SELECT CURRENT_USER()");
}

QString MyShowPrivilegesSql() {
  return QStringLiteral("SHOW PRIVILEGES");
}

// The server answers with one GRANT line per row, in the form that ParseMyGrantLine reads.
QString MyShowGrantsSql(const QString &user, const QString &host, TMySqlEscapeMode mode) {
  return QStringLiteral("SHOW GRANTS FOR %1;").arg(QuoteMySqlUserAtHost(user, host, mode));
}

QString MyUserLimitsSql(const QString &user, const QString &host,
                        const IMySqlSupportedFeatures &features, TMySqlEscapeMode mode) {
  QString sql = QStringLiteral("SELECT User,Host,ssl_type,ssl_cipher,x509_issuer,x509_subject");
  // The column list grows with the server: 6 columns at least, 9 with the hourly limits, 10 with
  // max_user_connections as well. Read the limits by name or test the same features again, since
  // positions after the sixth depend on them.
  if (features.IsMaxConnectionsUserSupported())
    sql += QStringLiteral(",max_questions,max_updates,max_connections");
  if (features.IsMaxUserConnectionsUserSupported())
    sql += QStringLiteral(",max_user_connections");
  sql += QStringLiteral("\r\nFROM mysql.user");
  // User and host are compared as exact values and are quoted by the escape call itself, so the
  // template has no quotes around %1 and %2.
  sql += QStringLiteral("\r\nWHERE User = %1 and Host = %2")
             .arg(EscapeMySqlString(user, true, mode), EscapeMySqlString(host, true, mode));
  return sql;
}

QString MyFederatedServersSql() {
  return QStringLiteral(
      "SELECT Server_name, Host, Db, Username, Password, Port, Socket, Wrapper FROM mysql.servers");
}

QString MyClusterFilesSql() {
  return QStringLiteral("SELECT FILE_NAME, FILE_TYPE, TABLESPACE_NAME, LOGFILE_GROUP_NAME, "
                        "EXTENT_SIZE, INITIAL_SIZE, ENGINE, EXTRA FROM information_schema.FILES "
                        "WHERE ENGINE = 'ndbcluster'");
}

// Like the other report statements, this names no database and so works on the session's default
// one, which must be chosen first. An empty result means the table is not there yet.
QString MyReportTableExistsSql(TMySqlEscapeMode mode) {
  return QStringLiteral("SHOW TABLES LIKE '%1';")
      .arg(EscapeMySqlLikePattern(QStringLiteral("brnreports"), mode));
}

// Without the source the result has the name column only, which keeps a listing small. With it,
// each byte comes as two hex digits, so the text is twice as long as the template and has to be
// decoded.
QString MyReportsSql(bool withSource) {
  // the template travels as hex digits: its bytes arrive unchanged
  return withSource ? QStringLiteral("SELECT repname, HEX(source) FROM brnreports")
                    : QStringLiteral("SELECT repname FROM brnreports");
}

// The unique index on repname stops two reports from sharing a name. At up to four bytes a
// character, its 100 characters take 400 bytes of key, within the 1000 that MyISAM allows; a much
// longer name column would not fit.
QString MyCreateReportTableSql() {
  return QStringLiteral("CREATE TABLE %1 (%2\n)%3%4;")
      .arg(QStringLiteral("brnreports"),
           QStringLiteral("id INTEGER AUTO_INCREMENT NOT NULL, repalias VARCHAR(100) NOT NULL, "
                          "repname VARCHAR(100) NOT NULL, source LONGBLOB NOT NULL, PRIMARY KEY "
                          "(id), UNIQUE INDEX ui_repname (repname)"),
           // utf8mb4: the server's utf8 holds no character of four bytes, and a
           // report named with one would not be stored
           QStringLiteral("ENGINE=MyISAM DEFAULT CHARACTER SET utf8mb4 COMMENT='Please do not "
                          "modify this table!'"),
           QString());
}

// The source column is a LONGBLOB and has no character set, so the conversion re-encodes the name
// columns and leaves the stored templates as they are.
QString MyConvertReportTableSql() {
  // CONVERT TO: a new default alone leaves the name columns in their old
  // character set, where a name beyond it cannot be stored.
  return QStringLiteral("ALTER TABLE %1 %2;")
      .arg(QStringLiteral("brnreports"), QStringLiteral("CONVERT TO CHARACTER SET utf8mb4"));
}

// Gives the form under which a table name is stored and looked up in a hash. With
// lower_case_table_names at 1 or 2 the server compares names without case, so "Orders" and
// "orders" share a key; at 0 they stay two tables.
QString MyTableKey(const QString &name, int lowerCaseTableNames) {
  return lowerCaseTableNames != 0 ? name.toLower() : name;
}

// Splits a whole-database result into one row set per table, each with the full column list, so
// that it can be read as if it had been queried for that table. Look a share up through MyTableKey
// with the same case setting. A table without rows has no entry.
QHash<QString, TMyRows> MyRowsByTable(const TMyRows &rows, const QString &column,
                                      int lowerCaseTableNames) {
  QHash<QString, TMyRows> out;
  const int c = rows.ColumnIndex(column);
  for (const QStringList &row : rows.Rows) {
    // The first row of a table creates its entry here. Rows are appended in the order they come,
    // so the server's sorting by position or sequence still holds inside each share. If the column
    // is not in the result, the rows gather under an empty key.
    TMyRows &share = out[MyTableKey(row.value(c), lowerCaseTableNames)];
    if (share.Columns.isEmpty())
      share.Columns = rows.Columns;
    share.Rows.append(row);
  }
  return out;
}

// Does on the client what the JOIN of MyForeignKeysSql does on the server, for a whole database at
// once. The output has that query's columns in the same order with TABLE_NAME added last, so one
// reader can serve both.
TMyRows MyJoinForeignKeyRows(const TMyRows &columns, const TMyRows &rules) {
  TMyRows out;
  out.Columns = QStringList{QStringLiteral("CONSTRAINT_NAME"),
                            QStringLiteral("COLUMN_NAME"),
                            QStringLiteral("REFERENCED_TABLE_SCHEMA"),
                            QStringLiteral("REFERENCED_TABLE_NAME"),
                            QStringLiteral("REFERENCED_COLUMN_NAME"),
                            QStringLiteral("UPDATE_RULE"),
                            QStringLiteral("DELETE_RULE"),
                            QStringLiteral("TABLE_NAME")};
  // A key's name is its own within the database; with its table it finds
  // the rules.
  const int ruleName = rules.ColumnIndex(QStringLiteral("CONSTRAINT_NAME")),
            ruleTable = rules.ColumnIndex(QStringLiteral("TABLE_NAME")),
            onUpdate = rules.ColumnIndex(QStringLiteral("UPDATE_RULE")),
            onDelete = rules.ColumnIndex(QStringLiteral("DELETE_RULE"));
  // Maps table and constraint name to a row number in the rules, so that each key column finds its
  // rule without a search. The comparison is exact, so both results must write the table name in
  // the same case.
  QHash<QPair<QString, QString>, int> ruleOf;
  for (int i = 0; i < rules.Count(); ++i)
    ruleOf.insert({rules.Rows.at(i).value(ruleTable), rules.Rows.at(i).value(ruleName)}, i);
  const int name = columns.ColumnIndex(QStringLiteral("CONSTRAINT_NAME")),
            column = columns.ColumnIndex(QStringLiteral("COLUMN_NAME")),
            refSchema = columns.ColumnIndex(QStringLiteral("REFERENCED_TABLE_SCHEMA")),
            refTable = columns.ColumnIndex(QStringLiteral("REFERENCED_TABLE_NAME")),
            refColumn = columns.ColumnIndex(QStringLiteral("REFERENCED_COLUMN_NAME")),
            table = columns.ColumnIndex(QStringLiteral("TABLE_NAME"));
  for (const QStringList &row : columns.Rows) {
    const int r = ruleOf.value({row.value(table), row.value(name)}, -1);
    // A key column without a rule row is dropped, as an inner join would do. A key over two
    // columns finds the same rule twice and gives two output rows with equal rules.
    if (r < 0)
      continue;
    const QStringList &rule = rules.Rows.at(r);
    out.Rows.append(QStringList{row.value(name), row.value(column), row.value(refSchema),
                                row.value(refTable), row.value(refColumn), rule.value(onUpdate),
                                rule.value(onDelete), row.value(table)});
  }
  return out;
}

// Tells an unknown mode from an empty one. A missing column, a row out of range or a NULL gives
// nullopt; an empty text is returned as a value, since a server with no modes set reports just
// that.
std::optional<QString> MySqlModeOf(const TMyRows &rows, int row, const QString &column) {
  const int c = rows.ColumnIndex(column);
  if (c < 0 || row < 0 || row >= rows.Count() || rows.Rows.at(row).value(c).isNull())
    return std::nullopt;
  return rows.Rows.at(row).value(c);
}

// Finds a table's row in a status result, where the name is the first column. A LIKE query can
// return more than the table asked for, so the name is compared again, with or without case as the
// server does it. The result is -1 when no row fits.
int MyFindStatusRow(const QList<QStringList> &rows, const QString &table, int lowerCaseTableNames) {
  const Qt::CaseSensitivity cs = lowerCaseTableNames != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int i = 0; i < rows.size(); ++i)
    if (!rows.at(i).isEmpty() && QString::compare(rows.at(i).at(0), table, cs) == 0)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Column types

namespace {

// The position of a keyword is the number of its TMyFieldType, and both directions of the
// conversion index this table directly. A new type must go into the enum and into this list at the
// same place.
const char *const FieldTypeKeywords[] = {"TINYINT",      "SMALLINT",
                                         "MEDIUMINT",    "INTEGER",
                                         "BIGINT",       "FLOAT",
                                         "DOUBLE",       "DECIMAL",
                                         "DATE",         "DATETIME",
                                         "TIMESTAMP",    "TIME",
                                         "YEAR",         "CHAR",
                                         "VARCHAR",      "TINYBLOB",
                                         "BLOB",         "MEDIUMBLOB",
                                         "LONGBLOB",     "TINYTEXT",
                                         "TEXT",         "MEDIUMTEXT",
                                         "LONGTEXT",     "ENUM",
                                         "SET",          "BINARY",
                                         "VARBINARY",    "BIT",
                                         "BOOLEAN",      "JSON",
                                         "GEOMETRY",     "POINT",
                                         "LINESTRING",   "POLYGON",
                                         "MULTIPOINT",   "MULTILINESTRING",
                                         "MULTIPOLYGON", "GEOMETRYCOLLECTION"};

// Reads a type keyword in any case and with blanks around it. The table has one spelling for each
// type; the checks after the loop map other spellings onto it, so "int" becomes myftInteger and is
// later written as INTEGER. An unknown word gives myftUnknown.
TMyFieldType FieldTypeByKeyword(const QString &word) {
  const QString w = word.trimmed().toUpper();
  for (int i = 0; i <= int(myftGeometryCollection); ++i)
    if (w == QLatin1String(FieldTypeKeywords[i]))
      return TMyFieldType(i);
  // the spellings the server writes for the same types
  if (w == QLatin1String("INT"))
    return myftInteger;
  if (w == QLatin1String("BOOL"))
    return myftBoolean;
  if (w == QLatin1String("NUMERIC") || w == QLatin1String("DEC") || w == QLatin1String("FIXED"))
    return myftDecimal;
  if (w == QLatin1String("REAL") || w == QLatin1String("DOUBLE PRECISION"))
    return myftDouble;
  if (w == QLatin1String("GEOMCOLLECTION"))
    return myftGeometryCollection;
  return myftUnknown;
}

} // namespace

// Types outside the table, myftUnknown among them, give a null string; the range test keeps the
// index inside the array.
QString TMyField::GetFieldTypeAsString(TMyFieldType type) {
  if (type < myftTinyInt || type > myftGeometryCollection)
    return QString();
  return QLatin1String(FieldTypeKeywords[type]);
}

// Rewrites names in double quotes, as a server under ANSI_QUOTES writes them, into backquotes. The
// first quote mark of the text decides: in a CREATE statement the object's name comes early, so if
// that mark is a backquote or an apostrophe, or there is none, the text is returned unchanged.
QString MyCreateTextInBackquotes(const QString &text) {
  qsizetype first = 0;
  while (first < text.size() && text.at(first) != QLatin1Char('`') &&
         text.at(first) != QLatin1Char('"') && text.at(first) != QLatin1Char('\''))
    ++first;
  if (first == text.size() || text.at(first) != QLatin1Char('"'))
    return text;
  QString out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('`')) {
      // a text (with backslash escapes, as the server writes them) or a name
      // already in backquotes, as it stands
      const qsizetype from = i;
      // Searches for the end of the quoted part. A doubled mark stays inside it, and in a text a
      // backslash hides the character after it, so a double quote within 'a\'"b' is not mistaken
      // for the start of a name.
      for (++i; i < text.size(); ++i) {
        if (c == QLatin1Char('\'') && text.at(i) == QLatin1Char('\\')) {
          ++i;
          continue;
        }
        if (text.at(i) == c) {
          if (i + 1 < text.size() && text.at(i + 1) == c)
            ++i;
          else
            break;
        }
      }
      out += QStringView(text).mid(from, i - from + 1);
      continue;
    }
    if (c != QLatin1Char('"')) {
      out += c;
      continue;
    }
    // Collects the bare name, with each doubled double quote reduced to one, before quoting it
    // again: "a""b" is read as a"b and written as `a"b`. Quoting afresh also takes care of a
    // backquote inside the name.
    QString name;
    for (++i; i < text.size(); ++i) {
      if (text.at(i) == QLatin1Char('"')) {
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
          name += QLatin1Char('"');
          ++i;
          continue;
        }
        break;
      }
      name += text.at(i);
    }
    out += QuoteMySqlIdentifier(name);
  }
  return out;
}

// Converts a CREATE text, whose literals the server writes with backslash escapes, for a session
// that reads literals in another notation. Each literal is decoded to its value and escaped again
// for the mode; names and everything between are copied. In the backslash mode nothing has to
// change.
QString ServerTextInNotation(const QString &text, TMySqlEscapeMode mode) {
  if (mode == emBackslashEscapes)
    return text;
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('`') || c == QLatin1Char('"')) {
      // a name (or, under ANSI_QUOTES, a name in double quotes): a doubled
      // quote stands for one, a backslash for itself
      const int from = i;
      for (++i; i < text.size(); ++i)
        if (text.at(i) == c) {
          if (i + 1 < text.size() && text.at(i + 1) == c)
            ++i;
          else
            break;
        }
      out += text.mid(from, i - from + 1);
      continue;
    }
    if (c != QLatin1Char('\'')) {
      out += c;
      continue;
    }
    // Holds the decoded value of one literal. For 'it\'s' it becomes it's, and the mode then
    // decides how the apostrophe is written. The start is remembered in case no closing quote
    // follows.
    QString value;
    bool closed = false;
    const int from = i;
    for (++i; i < text.size(); ++i) {
      const QChar d = text.at(i);
      if (d == QLatin1Char('\\') && i + 1 < text.size()) {
        const QChar e = text.at(++i);
        switch (e.unicode()) {
        case '0':
          value += QChar(0);
          break;
        case 'b':
          value += QLatin1Char('\b');
          break;
        case 'n':
          value += QLatin1Char('\n');
          break;
        case 'r':
          value += QLatin1Char('\r');
          break;
        case 't':
          value += QLatin1Char('\t');
          break;
        case 'Z':
          value += QChar(26);
          break;
        case '%':
        case '_':
          // the server keeps the backslash of these two
          value += QLatin1Char('\\');
          // Both the backslash and the sign go into the value, so \% remains two characters;
          // dropping the backslash would turn an escaped sign of a LIKE pattern into a wildcard.
          value += e;
          break;
        default:
          value += e;
        }
      } else if (d == QLatin1Char('\'')) {
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
          value += d;
          ++i;
        } else {
          closed = true;
          break;
        }
      } else {
        value += d;
      }
    }
    if (!closed) // an unclosed text stays as the server gave it
      return out + text.mid(from);
    out += EscapeMySqlString(value, true, mode);
  }
  return out;
}

// Splits a type as the server prints it into keyword, dimension and attributes. "decimal(10,2)
// unsigned" has the head "decimal", the inner part "10,2" and the rest " unsigned", which gives
// myftDecimal, Size 10, Precision 2 and the unsigned flag. A dimension that is missing or not a
// number leaves the default in place.
TMyColumnType ParseMyColumnType(const QString &typeText) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  TMyColumnType result;
  const QString text = typeText.trimmed();
  const int open = text.indexOf(QLatin1Char('('));
  QString head = open < 0 ? text : text.left(open);
  QString rest;
  QString inner;
  if (open >= 0) {
    // the closing parenthesis outside quoted values
    int i = open + 1;
    // ENUM and SET values may hold parentheses, so one inside quotes must not end the list: in
    // enum('a)','b') only the last one counts. Both a backslash and a doubled apostrophe keep the
    // quoted value open.
    bool inQuote = false;
    for (; i < text.size(); ++i) {
      const QChar c = text.at(i);
      if (inQuote) {
        if (c == QLatin1Char('\\') && i + 1 < text.size())
          ++i;
        else if (c == QLatin1Char('\'')) {
          if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\''))
            ++i;
          else
            inQuote = false;
        }
      } else if (c == QLatin1Char('\'')) {
        inQuote = true;
      } else if (c == QLatin1Char(')')) {
        break;
      }
    }
    // If the closing parenthesis is missing, the loop has run to the end: the inner part is then
    // all that follows the opening one, and no attributes are left.
    inner = text.mid(open + 1, i - open - 1);
    rest = text.mid(i + 1);
  } else {
    // "double unsigned": the attributes follow the keyword
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    head = words.value(0);
    if (words.size() >= 2 &&
        words.at(0).compare(QLatin1String("double"), Qt::CaseInsensitive) == 0 &&
        words.at(1).compare(QLatin1String("precision"), Qt::CaseInsensitive) == 0)
      head = QStringLiteral("double precision");
    rest = text.mid(text.indexOf(head, 0, Qt::CaseInsensitive) + head.size());
  }
  result.FieldType = FieldTypeByKeyword(head);
  if (open >= 0) {
    // Value lists are kept as written, with quotes and parentheses, because splitting at commas
    // would break a value such as 'a,b'. Other types have plain numbers here.
    if (result.FieldType == myftEnum || result.FieldType == myftSet) {
      result.Values = QLatin1Char('(') + inner + QLatin1Char(')');
    } else {
      const QStringList parts = inner.split(QLatin1Char(','));
      bool ok = false;
      const int size = parts.value(0).trimmed().toInt(&ok);
      if (ok)
        result.Size = size;
      if (parts.size() > 1) {
        const int prec = parts.at(1).trimmed().toInt(&ok);
        if (ok)
          result.Precision = prec;
      }
    }
  }
  // Attributes are searched in the part after the keyword only. So "char(10) binary" sets
  // myffBinary, while the type "binary(16)" does not, its own name being in the head.
  const QStringList attributes = rest.toLower().split(blanks, Qt::SkipEmptyParts);
  if (attributes.contains(QLatin1String("unsigned")))
    result.Flags |= myffUnsigned;
  if (attributes.contains(QLatin1String("zerofill")))
    result.Flags |= myffZeroFill;
  if (attributes.contains(QLatin1String("binary")))
    result.Flags |= myffBinary;
  return result;
}

// ---------------------------------------------------------------------------
// Engines

namespace {
// The index is the TMyTableType value, and names and values are converted by a plain cast, so
// entries may not be moved without the enum.
const char *const TableTypeNames[] = {"MyISAM",    "ISAM",       "MEMORY", "MERGE",
                                      "InnoDB",    "BerkeleyDB", "Gemini", "EXAMPLE",
                                      "FEDERATED", "ARCHIVE",    "CSV",    "NDBCLUSTER",
                                      "BLACKHOLE", "SOLIDDB",    "FALCON", "PERFORMANCE_SCHEMA",
                                      "MRG_ISAM",  "ndbinfo",    "PBXT",   "Aria",
                                      "SPHINX"};

// Returns the position in the name table, or -1 for an unknown engine. The extra names after the
// loop are read but not written: HEAP is accepted, and the table will then be shown as MEMORY.
int TableTypeIndex(const QString &text) {
  const QString t = text.trimmed();
  for (int i = 0; i < int(std::size(TableTypeNames)); ++i)
    if (t.compare(QLatin1String(TableTypeNames[i]), Qt::CaseInsensitive) == 0)
      return i;
  // the other names servers use for the same engines
  if (t.compare(QLatin1String("HEAP"), Qt::CaseInsensitive) == 0)
    return int(TMyTableType::myttMemory);
  if (t.compare(QLatin1String("MRG_MYISAM"), Qt::CaseInsensitive) == 0)
    return int(TMyTableType::myttMerge);
  if (t.compare(QLatin1String("BDB"), Qt::CaseInsensitive) == 0)
    return int(TMyTableType::myttBDB);
  if (t.compare(QLatin1String("NDB"), Qt::CaseInsensitive) == 0)
    return int(TMyTableType::myttNDBCluster);
  return -1;
}
} // namespace

// The type is used as an index without a range test, so it must be one that TableTypeNames lists.
QString TMyStorageEngine::GetTableTypeAsString(TMyTableType type) {
  return QLatin1String(TableTypeNames[int(type)]);
}

// An unknown engine name becomes MyISAM here, which looks the same as a real MyISAM. Ask
// IsKnownTableType first where the difference matters.
TMyTableType TMyStorageEngine::GetTableTypeByString(const QString &text) {
  const int i = TableTypeIndex(text);
  return i < 0 ? TMyTableType::myttMyISAM : TMyTableType(i);
}

bool TMyStorageEngine::IsKnownTableType(const QString &text) {
  return TableTypeIndex(text) >= 0;
}

// ---------------------------------------------------------------------------
// Privileges

namespace {
// Indexed by TMyPrivilege. Entry 0 is the empty keyword of the unknown privilege, which is why the
// search in GetPrivilegeByString starts at 1.
const char *const PrivilegeKeywords[] = {"",
                                         "ALL PRIVILEGES",
                                         "SELECT",
                                         "INSERT",
                                         "UPDATE",
                                         "DELETE",
                                         "CREATE",
                                         "DROP",
                                         "RELOAD",
                                         "SHUTDOWN",
                                         "PROCESS",
                                         "FILE",
                                         "GRANT OPTION",
                                         "REFERENCES",
                                         "INDEX",
                                         "ALTER",
                                         "SHOW DATABASES",
                                         "SUPER",
                                         "CREATE TEMPORARY TABLES",
                                         "LOCK TABLES",
                                         "EXECUTE",
                                         "REPLICATION SLAVE",
                                         "REPLICATION CLIENT",
                                         "CREATE VIEW",
                                         "SHOW VIEW",
                                         "CREATE ROUTINE",
                                         "ALTER ROUTINE",
                                         "CREATE USER",
                                         "EVENT",
                                         "TRIGGER",
                                         "CREATE TABLESPACE",
                                         "PROXY",
                                         "USAGE",
                                         "CREATE ROLE",
                                         "DROP ROLE",
                                         "APPLICATION_PASSWORD_ADMIN",
                                         "AUDIT_ADMIN",
                                         "BACKUP_ADMIN",
                                         "BINLOG_ADMIN",
                                         "BINLOG_ENCRYPTION_ADMIN",
                                         "CONNECTION_ADMIN",
                                         "ENCRYPTION_KEY_ADMIN",
                                         "FIREWALL_ADMIN",
                                         "FIREWALL_USER",
                                         "GROUP_REPLICATION_ADMIN",
                                         "PERSIST_RO_VARIABLES_ADMIN",
                                         "REPLICATION_SLAVE_ADMIN",
                                         "RESOURCE_GROUP_ADMIN",
                                         "RESOURCE_GROUP_USER",
                                         "ROLE_ADMIN",
                                         "SESSION_VARIABLES_ADMIN",
                                         "SET_USER_ID",
                                         "SYSTEM_VARIABLES_ADMIN",
                                         "VERSION_TOKEN_ADMIN",
                                         "XA_RECOVER_ADMIN"};
// Stops the build when the enum and the list differ in length. It cannot see two entries in the
// wrong order, so that has to be checked by eye when one is added.
static_assert(std::size(PrivilegeKeywords) == int(myprXARecoverAdmin) + 1);
} // namespace

QString GetPrivilegeAsString(TMyPrivilege privilege) {
  const int i = int(privilege);
  if (i < 0 || i >= int(std::size(PrivilegeKeywords)))
    return QString();
  return QLatin1String(PrivilegeKeywords[i]);
}

// Blanks are reduced to single ones and case is ignored before the comparison, so "create  view"
// is found. Servers also accept the short ALL, which counts as ALL PRIVILEGES. Anything not listed
// gives myprUnknown.
TMyPrivilege GetPrivilegeByString(const QString &keyword) {
  const QString k = keyword.simplified().toUpper();
  if (k.isEmpty())
    return myprUnknown;
  if (k == QLatin1String("ALL"))
    return myprAllPrivileges;
  for (int i = 1; i < int(std::size(PrivilegeKeywords)); ++i)
    if (k == QLatin1String(PrivilegeKeywords[i]))
      return TMyPrivilege(i);
  return myprUnknown;
}

// ---------------------------------------------------------------------------
// SHOW GRANTS lines

namespace {

// A token of a grant line: a word, a quoted name or text, or a punctuation mark.
struct TGrantToken {
  // A token made without values is of kind End, not an empty word. The quote mark is kept for
  // Quoted tokens only and is a null character for the others.
  enum Kind { Word, Quoted, Punct, End } kind = End;
  QString text;
  QChar quote;
};

// Breaks a line into tokens, dropping blanks outside quotes. `d`.* TO 'u'@'%' becomes the quoted
// d, a dot, a star, the word TO, the quoted u, an at sign and the quoted percent sign. An unclosed
// quote simply runs to the end of the line, so this step cannot fail.
QList<TGrantToken> TokenizeGrantLine(const QString &s) {
  QList<TGrantToken> out;
  int i = 0;
  const int n = s.size();
  while (i < n) {
    const QChar c = s.at(i);
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      TGrantToken t{TGrantToken::Quoted, QString(), c};
      ++i;
      while (i < n) {
        const QChar d = s.at(i);
        if (d == c) {
          if (i + 1 < n && s.at(i + 1) == c) {
            t.text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // Backslash escapes are decoded in texts but not in backquoted names, where the backslash
        // belongs to the name: `my\_db` keeps it, which matters because a database name in a grant
        // is a pattern.
        if (d == QLatin1Char('\\') && c != QLatin1Char('`') && i + 1 < n) {
          const QChar e = s.at(i + 1);
          switch (e.unicode()) {
          case 'n':
            t.text += QLatin1Char('\n');
            break;
          case 'r':
            t.text += QLatin1Char('\r');
            break;
          case 't':
            t.text += QLatin1Char('\t');
            break;
          case '0':
            t.text += QChar(0);
            break;
          case 'Z':
            t.text += QChar(26);
            break;
          default:
            t.text += e;
            break;
          }
          i += 2;
          continue;
        }
        t.text += d;
        ++i;
      }
      out << t;
      continue;
    }
    if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
      int j = i;
      while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_') ||
                       s.at(j) == QLatin1Char('$')))
        ++j;
      out << TGrantToken{TGrantToken::Word, s.mid(i, j - i), QChar()};
      i = j;
      continue;
    }
    out << TGrantToken{TGrantToken::Punct, QString(c), QChar()};
    ++i;
  }
  return out;
}

using TGrantReader = TMyTokenCursor<TGrantToken>;

// A name part: quoted, a word, or "*".
bool ReadNamePart(TGrantReader &r, QString &name) {
  // On failure nothing is consumed, so the caller can still look at the token. An empty quoted
  // name is accepted, since the anonymous user is written as ''.
  const TGrantToken &t = r.Peek();
  if (t.kind == TGrantToken::Quoted || t.kind == TGrantToken::Word) {
    name = r.Next().text;
    return true;
  }
  if (r.IsPunct('*')) {
    r.Next();
    name = QStringLiteral("*");
    return true;
  }
  return false;
}

// user, or user@host (the host may be missing for roles).
bool ReadAccount(TGrantReader &r, QString &user, QString &host, bool &hasHost) {
  if (!ReadNamePart(r, user))
    return false;
  // Host and flag are reset before the at sign is looked for, so values from an earlier account do
  // not survive in them. The flag tells 'r' without a host from 'r'@'', where the host is present
  // but empty.
  hasHost = false;
  host.clear();
  if (r.AcceptPunct('@')) {
    if (!ReadNamePart(r, host))
      return false;
    hasHost = true;
  }
  return true;
}

// Takes one token whether or not it is a number; the value is 0 when it is not. The option reader
// ignores the result, so an unreadable limit counts as 0.
bool ReadNumber(TGrantReader &r, qint64 &value) {
  bool ok = false;
  value = r.Next().text.toLongLong(&ok);
  return ok;
}

// The tail after the grantee: authentication (skipped; it may hold a
// password hash), REQUIRE and WITH options.
void ReadGrantOptions(TGrantReader &r, TMyGrantLine &grant) {
  // Each round takes at least one token, so the loop ends on input it does not know. For
  // IDENTIFIED WITH the skipping stops at once at WITH; the WITH branch then finds no option it
  // knows and leaves, and the last statement steps over the plugin and its text one token at a
  // time.
  while (!r.AtEnd()) {
    if (r.Accept("IDENTIFIED")) {
      // IDENTIFIED BY PASSWORD '...' | IDENTIFIED VIA plugin [USING '...'] [OR ...]
      // | IDENTIFIED WITH plugin [AS '...']: nothing of it is kept.
      while (!r.AtEnd() && !r.IsWord("REQUIRE") && !r.IsWord("WITH"))
        r.Next();
      continue;
    }
    if (r.Accept("REQUIRE")) {
      // Collects the condition words without AND and without their values, which go into their own
      // fields. REQUIRE SUBJECT 'a' AND CIPHER 'b' gives RequireBy "SUBJECT CIPHER", Subject a and
      // Cipher b; REQUIRE SSL gives just "SSL".
      QStringList conditions;
      while (!r.AtEnd() && !r.IsWord("WITH")) {
        const TGrantToken t = r.Next();
        if (t.kind != TGrantToken::Word)
          continue;
        const QString word = t.text.toUpper();
        if (word == QLatin1String("AND"))
          continue;
        if (word == QLatin1String("CIPHER") || word == QLatin1String("ISSUER") ||
            word == QLatin1String("SUBJECT")) {
          const QString value = r.Peek().kind == TGrantToken::Quoted ? r.Next().text : QString();
          if (word == QLatin1String("CIPHER"))
            grant.Cipher = value;
          else if (word == QLatin1String("ISSUER"))
            grant.Issuer = value;
          else
            grant.Subject = value;
        }
        conditions << word;
      }
      grant.RequireBy = conditions.join(QLatin1Char(' '));
      continue;
    }
    if (r.Accept("WITH")) {
      while (!r.AtEnd()) {
        // The option pairs are tested two words ahead before either is taken, so a lone GRANT or
        // ADMIN ends the list and is left to the outer loop.
        if (r.IsWord("GRANT") && r.IsWord("OPTION", 1)) {
          r.Next();
          r.Next();
          grant.WithGrantOption = true;
        } else if (r.IsWord("ADMIN") && r.IsWord("OPTION", 1)) {
          r.Next();
          r.Next();
          grant.WithAdminOption = true;
        } else if (r.Accept("MAX_QUERIES_PER_HOUR")) {
          ReadNumber(r, grant.MaxQueries);
        } else if (r.Accept("MAX_UPDATES_PER_HOUR")) {
          ReadNumber(r, grant.MaxUpdates);
        } else if (r.Accept("MAX_CONNECTIONS_PER_HOUR")) {
          ReadNumber(r, grant.MaxConnections);
        } else if (r.Accept("MAX_USER_CONNECTIONS")) {
          ReadNumber(r, grant.MaxUserConnections);
        } else if (r.Accept("MAX_STATEMENT_TIME")) {
          // The value is read only to move past it: without this the number would stop the loop
          // and the options after it would be missed.
          qint64 ignored;
          ReadNumber(r, ignored);
        } else {
          break;
        }
      }
      continue;
    }
    r.Next(); // anything else the server may add later
  }
}

} // namespace

// Recognises default roles, proxy grants, role grants and privilege grants, and sets Kind to tell
// which fields count. The order of the tests matters, as each form is known by its first tokens.
// The result is cleared first; when the function returns false it may hold the parts read so far
// and should not be used.
bool ParseMyGrantLine(const QString &line, TMyGrantLine &grant) {
  grant = TMyGrantLine();
  TGrantReader r(TokenizeGrantLine(line));
  if (r.Accept("SET")) {
    // MariaDB: SET DEFAULT ROLE role FOR account
    if (!r.Accept("DEFAULT") || !r.Accept("ROLE"))
      return false;
    QString role;
    if (!ReadNamePart(r, role))
      return false;
    grant.Roles << role;
    grant.RoleNames << TMyRoleName{role, QString(), false};
    if (!r.Accept("FOR") || !ReadAccount(r, grant.User, grant.Host, grant.HasHost))
      return false;
    grant.Kind = mglDefaultRole;
    return true;
  }
  if (!r.Accept("GRANT"))
    return false;

  // PROXY ON account TO account
  if (r.IsWord("PROXY") && r.IsWord("ON", 1)) {
    // This form must be caught before the privileges: PROXY would pass as a privilege word, but
    // the account after ON would be read as an object name, and its at sign would then make the
    // line fail.
    r.Next();
    r.Next();
    // HasHost is only borrowed for the proxied account; the second ReadAccount sets it again, so
    // in the end it describes the grantee.
    if (!ReadAccount(r, grant.ProxyUser, grant.ProxyHost, grant.HasHost))
      return false;
    if (!r.Accept("TO") || !ReadAccount(r, grant.User, grant.Host, grant.HasHost))
      return false;
    grant.Kind = mglProxy;
    ReadGrantOptions(r, grant);
    return true;
  }

  // A role grant names quoted roles and has no ON.
  if (r.Peek().kind == TGrantToken::Quoted) {
    while (true) {
      QString role, roleHost;
      bool roleHasHost = false;
      if (!ReadAccount(r, role, roleHost, roleHasHost))
        return false;
      // Each role is kept twice: as one text for display, such as r@%, and in parts. The text
      // alone could not tell a role r with host % from a role whose name contains the at sign.
      grant.Roles << (roleHasHost ? role + QLatin1Char('@') + roleHost : role);
      grant.RoleNames << TMyRoleName{role, roleHost, roleHasHost};
      if (!r.AcceptPunct(','))
        break;
    }
    if (!r.Accept("TO") || !ReadAccount(r, grant.User, grant.Host, grant.HasHost))
      return false;
    grant.Kind = mglRole;
    ReadGrantOptions(r, grant);
    return true;
  }

  // privilege [(columns)] {, privilege [(columns)]} ON [kind] object TO account
  while (true) {
    // A privilege may have several words, so they are gathered until ON, a comma or a parenthesis:
    // CREATE TEMPORARY TABLES becomes one keyword. No word at all means the line is not a grant of
    // this form.
    QStringList words;
    while (r.Peek().kind == TGrantToken::Word && !r.IsWord("ON"))
      words << r.Next().text.toUpper();
    if (words.isEmpty())
      return false;
    TMyGrantPrivilege privilege;
    privilege.Keyword = words.join(QLatin1Char(' '));
    // A privilege that the table does not list still keeps its keyword next to myprUnknown, so one
    // from a newer server is not lost and the line is still accepted.
    privilege.Privilege = GetPrivilegeByString(privilege.Keyword);
    if (r.AcceptPunct('(')) {
      // Commas in the list are punctuation and are passed over. SELECT (`a`, `b`), INSERT gives
      // two privileges, the first with the columns a and b; the comma after the parenthesis is
      // what starts the next one.
      while (!r.AtEnd() && !r.IsPunct(')')) {
        const TGrantToken t = r.Next();
        if (t.kind == TGrantToken::Quoted || t.kind == TGrantToken::Word)
          privilege.Columns << t.text;
      }
      if (!r.AcceptPunct(')'))
        return false;
    }
    grant.Privileges << privilege;
    if (!r.AcceptPunct(','))
      break;
  }
  if (!r.Accept("ON"))
    return false;
  // The kind word is optional and stands before the name, so it is taken first. Routines can be
  // told from tables only by it; without it the kind is derived from the two name parts below.
  TMyDBObject kind = mydboUnknown;
  if (r.Accept("PROCEDURE"))
    kind = mydboProcedure;
  else if (r.Accept("FUNCTION"))
    kind = mydboFunction;
  else if (r.Accept("TABLE"))
    kind = mydboTable;
  QString first, second;
  if (!ReadNamePart(r, first))
    return false;
  if (r.AcceptPunct('.')) {
    if (!ReadNamePart(r, second))
      return false;
  } else {
    second = first; // "ON *" or "ON table" of the current database
    first = QStringLiteral("*");
  }
  grant.DatabaseName = first;
  grant.ObjectName = second;
  // With no kind word the stars decide: *.* is global, `d`.* is a database and `d`.`t` a table.
  // Global must be tested first, because its second part is a star as well.
  if (kind == mydboUnknown) {
    if (first == QLatin1String("*") && second == QLatin1String("*"))
      kind = mydboGlobal;
    else if (second == QLatin1String("*"))
      kind = mydboDatabase;
    else
      kind = mydboTable;
  }
  grant.ObjectKind = kind;
  if (!r.Accept("TO") || !ReadAccount(r, grant.User, grant.Host, grant.HasHost))
    return false;
  // Kind is set once object and grantee have been read. The options that follow cannot make the
  // line fail; they only fill in more fields.
  grant.Kind = mglPrivileges;
  ReadGrantOptions(r, grant);
  return true;
}
