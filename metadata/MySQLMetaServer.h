#pragma once

// The MySQL and MariaDB metadata model: what it reads of the server right
// after connecting, the statements that load every object kind, the options
// of generated scripts and server commands, and the server's variables,
// engines and collations.

#include "metadata/MySqlMetaSession.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqllang/ServerTypes.h"
#include "sqllang/SqlTextRoutines.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TMyDatabase;

// ---------------------------------------------------------------------------
// Server information

// What the model reads from the server right after connecting; every
// version-dependent decision asks the capability object built from it.
struct TMyServerInfo {
  int ServerVersion = 0;  // 101106 for 10.11.6
  QString ServerString;   // @@version as the server writes it
  QString VersionComment; // @@version_comment
  TMyServerType ServerType = TMyServerType::mystMySQL;
  TServerPlatform Platform = spLinux;
  bool SSL = false;              // the session runs over TLS
  QString ResultCharset;         // @@character_set_results
  int ConnectionWaitTimeout = 0; // @@wait_timeout in seconds
  int LowerCaseTableNames = 0;   // @@lower_case_table_names
  QString SqlMode;               // @@sql_mode
  bool ClusterServer = false;    // an NDB cluster version
  TMySqlEscapeMode EscapeMode() const { return EscapeModeForSqlMode(SqlMode); }
};

// The record from the values of MyServerInfoSql() (version, version comment,
// compile OS, wait timeout, lower_case_table_names, character_set_results,
// sql_mode) and the Ssl_cipher status value. The version comes from
// @@version, not from the handshake: MariaDB handshakes announce
// "5.5.5-10.x.y-MariaDB".
TMyServerInfo MakeMyServerInfo(const QStringList &values, const QString &sslCipher);
// The capability object for the record.
TMySqlSupportedFeaturesPtr CreateSupportedFeatures(const TMyServerInfo &info);

// ---------------------------------------------------------------------------
// Loading statements. Identifiers go through the one quoting core, values
// through EscapeMySqlString; `mode` is the session's escaping.

QString MyServerInfoSql();
QString MySslCipherSql();
QString MyDatabaseNamesSql(bool useIS);
QString MyDatabaseDefinitionSql(const QString &db, bool useIS, TMySqlEscapeMode mode);
// Table and view names with their kind; below 5.0.2 tables only.
QString MyTableNamesSql(const QString &db, bool useIS, int serverVersion, TMySqlEscapeMode mode);
// One table's status: "SHOW TABLE STATUS LIKE '%s';" with "\", "%" and "_"
// escaped, so that the pattern names only that table; the caller still takes
// only the row whose name equals the table (MyFindStatusRow).
QString MyTableStatusSql(const QString &db, const QString &table, bool useIS,
                         TMySqlEscapeMode mode);
// The status of all tables of the database in one statement; on the
// INFORMATION_SCHEMA path each row's kind (TABLE_TYPE) follows, so that a
// whole refresh takes the names from it too.
QString MyAllTablesStatusSql(const QString &db, bool useIS, TMySqlEscapeMode mode);
QString MyShowCreateSql(const QString &kind, const QString &db, const QString &name);
QString MyColumnsSql(const QString &db, const QString &table, bool useIS, int serverVersion,
                     TMySqlEscapeMode mode);
QString MyIndexesSql(const QString &db, const QString &table, bool useIS, TMySqlEscapeMode mode);
QString MyAllIndexNamesSql(const QString &db, TMySqlEscapeMode mode);
// The schema and table are constants on both sides of the join: the server
// then reads that table's constraints only, not those of every database.
QString MyForeignKeysSql(const QString &db, const QString &table, TMySqlEscapeMode mode);
QString MyPartitionsSql(const QString &db, const QString &table, TMySqlEscapeMode mode);
// The columns, indexes, foreign keys and partitions of every table of the
// database, each kind in one statement from INFORMATION_SCHEMA (servers from
// 5.0): the columns of the per-table statements of that path, and TABLE_NAME
// last, in table order. Columns the server does not have yet are NULL;
// tables without partitions have no partition rows.
QString MyAllColumnsSql(const QString &db, const IMySqlSupportedFeatures &features,
                        TMySqlEscapeMode mode);
QString MyAllIndexesSql(const QString &db, const IMySqlSupportedFeatures &features,
                        TMySqlEscapeMode mode);
// The foreign keys of the database come as their columns and their rules,
// two statements that the server answers from its table definitions one
// at a time (the join of the two views opens every table again for each
// key); MyJoinForeignKeyRows puts them together in the columns of
// MyForeignKeysSql with TABLE_NAME last, keys without rules left out.
QString MyAllForeignKeyColumnsSql(const QString &db, TMySqlEscapeMode mode);
QString MyAllForeignKeyRulesSql(const QString &db, TMySqlEscapeMode mode);
QString MyAllPartitionsSql(const QString &db, TMySqlEscapeMode mode);
// The triggers of the database, or with a table name those of that table.
QString MyTriggersSql(const QString &db, bool useIS, TMySqlEscapeMode mode,
                      const QString &table = QString());
QString MyViewsSql(const QString &db, TMySqlEscapeMode mode);
// isFunction false: procedures.
QString MyRoutineNamesSql(const QString &db, bool isFunction, bool useIS, TMySqlEscapeMode mode);
QString MyEventsSql(const QString &db, bool useIS, TMySqlEscapeMode mode);
QString MyUDFsSql();
QString MyCollationsSql(bool useIS);
QString MyEnginesSql(bool useIS);
QString MyVariablesSql(bool status);
// With global the server-wide values ("SHOW GLOBAL VARIABLES;"), else the session's.
QString MyVariablesSql(bool status, bool global);
// The accounts; on MariaDB from 10.0.5 roles (is_role = 'Y') are left out.
QString MyAccountsSql(const IMySqlSupportedFeatures &features);
QString MyCurrentUserSql();
QString MyShowPrivilegesSql();
QString MyShowGrantsSql(const QString &user, const QString &host, TMySqlEscapeMode mode);
QString MyUserLimitsSql(const QString &user, const QString &host,
                        const IMySqlSupportedFeatures &features, TMySqlEscapeMode mode);
QString MyFederatedServersSql();
QString MyClusterFilesSql();
QString MyReportTableExistsSql(TMySqlEscapeMode mode);
QString MyReportsSql(bool withSource);
// The report table as the Create Report wizard makes it, and the statement
// that gives an older one the UTF8 default character set.
QString MyCreateReportTableSql();
QString MyConvertReportTableSql();

// The index of the status row that belongs to the table: its name (first
// column) equal to the table name, case-insensitively when the server stores
// names in lower case; -1 when none.
int MyFindStatusRow(const QList<QStringList> &rows, const QString &table, int lowerCaseTableNames);

// The key a table's rows are filed under: its name, in lower case when the
// server stores names so.
QString MyTableKey(const QString &name, int lowerCaseTableNames);
// The rows of a database-wide statement by table (the value of `column`,
// under MyTableKey), each share with the statement's column names.
QHash<QString, TMyRows> MyRowsByTable(const TMyRows &rows, const QString &column,
                                      int lowerCaseTableNames);
TMyRows MyJoinForeignKeyRows(const TMyRows &columns, const TMyRows &rules);

// The sql_mode a stored program was created under, from the column of a
// SHOW CREATE, SHOW TRIGGERS or INFORMATION_SCHEMA row; unset when the
// server gives none.
std::optional<QString> MySqlModeOf(const TMyRows &rows, int row, const QString &column);

// The position of the parenthesis that closes the one at `open` in a
// statement text, quoted names and strings skipped; -1 when it is not closed.
int MyClosingParen(const QString &text, int open);

// The database a model object reads from; an error when there is none or
// it is not connected.
TMyDatabase &MyRequireOpenDatabase(TMyDatabase *db);

// ---------------------------------------------------------------------------
// Options of generated scripts and server commands

enum TMyScriptOption {
  msoDropIfExists = 1 << 0 // DROP statements carry IF EXISTS
};
using TMyScriptOptions = unsigned;

// What FLUSH reloads, in option order; a set holds bit (1 << member).
enum TMyFlushObject { myfoHosts, myfoLogs, myfoPrivileges, myfoTables, myfoTablesWRL, myfoStatus };
using TMyFlushObjects = unsigned;
constexpr TMyFlushObjects MyFlushSet(TMyFlushObject member) {
  return 1u << unsigned(member);
}
// "FLUSH HOSTS;" ... "FLUSH STATUS;".
QString MyFlushStatement(TMyFlushObject member);

// The definer of a view, routine, trigger or event as written after
// "DEFINER = ": 'user'@'host' with both parts escaped (the text may be given
// as user@host, with the parts in backquotes or quotes); CURRENT_USER and
// CURRENT_ROLE stay keywords; a name without host (a role) is a string
// literal. Empty for an empty text.
QString FormatMyDefiner(const QString &definer, TMySqlEscapeMode mode = emBackslashEscapes);

// In the text after the keyword VIEW, qualifiers that name the database (an
// identifier token, backquoted or bare, compared without regard to case,
// followed by a dot) are replaced by the replacement database name, quoted,
// or removed with their dot when no replacement is given; only the first one
// unless all is set. Strings, comments and names after a dot are left alone.
QString ReplaceDatabaseQualifierInView(const QString &definition, const QString &databaseName,
                                       const std::optional<QString> &replacement, bool all);

// The statement between a "DELIMITER $$" line and a "DELIMITER ;" line, its
// last ";" replaced by the delimiter ("$$", or another text when the
// statement holds "$$").
QString MyDelimitedStatement(const QString &statement);

// Server variables (system or status), read as name/value pairs.
class TMyVariable {
public:
  QString Name, Value;
};

class TMyAbstractVariables {
public:
  TMyAbstractVariables(TMyDatabase *database, bool status) : FDatabase(database), FStatus(status) {}
  virtual ~TMyAbstractVariables() = default;
  // Session values unless global is set.
  bool Global() const { return FGlobal; }
  void SetGlobal(bool value) { FGlobal = value; }
  void Refresh();
  int Count() const { return int(FItems.size()); }
  const TMyVariable *GetItems(int index) const { return &FItems.at(index); }
  // Without regard to case; nullptr when absent.
  const TMyVariable *FindByName(const QString &name) const;

private:
  TMyDatabase *FDatabase;
  bool FStatus;
  bool FGlobal = false;
  std::vector<TMyVariable> FItems;
};

class TMySystemVariables : public TMyAbstractVariables {
public:
  explicit TMySystemVariables(TMyDatabase *database) : TMyAbstractVariables(database, false) {}
};

class TMyStatusVariables : public TMyAbstractVariables {
public:
  explicit TMyStatusVariables(TMyDatabase *database) : TMyAbstractVariables(database, true) {}
};

// ---------------------------------------------------------------------------
// Engines and collations of the server

// One row of the server's engine list.
struct TMyEngineInfo {
  QString Name;
  QString Support; // YES, DEFAULT, NO, DISABLED
  bool Transactions = false;
  bool Available() const;
};

// The server's collations, read once per connection of the database.
class TMyCollations {
public:
  explicit TMyCollations(TMyDatabase *database) : FDatabase(database) {}
  void Refresh();
  void Clear() {
    FRows.clear();
    FLoaded = false;
  }
  // The distinct character sets, sorted; only those of collations that
  // contain the filter text when one is given.
  void GetCharsetList(TStrings *strings, const QString &collationFilter = QString());
  // The character set's collations, its default collation first.
  void GetCollationList(const QString &charset, TStrings *strings);
  QString GetDefaultCollation(const QString &charset);
  QString GetCharsetByCollation(const QString &collation);

private:
  struct TRow {
    QString Collation, Charset;
    bool IsDefault = false;
  };
  void EnsureLoaded();
  TMyDatabase *FDatabase;
  QList<TRow> FRows;
  bool FLoaded = false;
};
