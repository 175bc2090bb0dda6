#pragma once

// The MySQL and MariaDB metadata model: the registered database and host
// that connect through the data-access components, the server information
// read after connecting, the statements that load every object kind, the
// reading of SHOW GRANTS lines, and the loaded objects themselves (tables
// with their columns and indexes, views, procedures and functions).

#include "metadata/MySqlMetaSession.h"
#include "metadata/ServObjMeta.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqllang/ServerTypes.h"
#include "sqllang/SqlTextRoutines.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TZMySqlDatabase;
class TZMySqlTransact;
class TMyDatabase;
class TMyTable;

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
// The status of all tables of the database in one statement.
QString MyAllTablesStatusSql(const QString &db, bool useIS, TMySqlEscapeMode mode);
QString MyShowCreateSql(const QString &kind, const QString &db, const QString &name);
QString MyColumnsSql(const QString &db, const QString &table, bool useIS, int serverVersion,
                     TMySqlEscapeMode mode);
QString MyIndexesSql(const QString &db, const QString &table, bool useIS, TMySqlEscapeMode mode);
QString MyAllIndexNamesSql(const QString &db, TMySqlEscapeMode mode);
QString MyForeignKeysSql(const QString &db, const QString &table, TMySqlEscapeMode mode);
QString MyPartitionsSql(const QString &db, const QString &table, TMySqlEscapeMode mode);
QString MyTriggersSql(const QString &db, bool useIS, TMySqlEscapeMode mode);
QString MyViewsSql(const QString &db, TMySqlEscapeMode mode);
// isFunction false: procedures.
QString MyRoutineNamesSql(const QString &db, bool isFunction, bool useIS, TMySqlEscapeMode mode);
QString MyEventsSql(const QString &db, bool useIS, TMySqlEscapeMode mode);
QString MyUDFsSql();
QString MyCollationsSql(bool useIS);
QString MyEnginesSql(bool useIS);
QString MyVariablesSql(bool status);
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

// The index of the status row that belongs to the table: its name (first
// column) equal to the table name, case-insensitively when the server stores
// names in lower case; -1 when none.
int MyFindStatusRow(const QList<QStringList> &rows, const QString &table, int lowerCaseTableNames);

// ---------------------------------------------------------------------------
// Types of the model

enum TMyFieldType {
  myftTinyInt,
  myftSmallInt,
  myftMediumInt,
  myftInteger,
  myftBigInt,
  myftFloat,
  myftDouble,
  myftDecimal,
  myftDate,
  myftDateTime,
  myftTimestamp,
  myftTime,
  myftYear,
  myftChar,
  myftVarChar,
  myftTinyBlob,
  myftBlob,
  myftMediumBlob,
  myftLongBlob,
  myftTinyText,
  myftText,
  myftMediumText,
  myftLongText,
  myftEnum,
  myftSet,
  myftBinary,
  myftVarBinary,
  myftBit,
  myftBoolean,
  myftJson,
  myftGeometry,
  myftPoint,
  myftLineString,
  myftPolygon,
  myftMultiPoint,
  myftMultiLineString,
  myftMultiPolygon,
  myftGeometryCollection,
  myftUnknown
};

enum TMyFieldFlag {
  myffAutoIncrement = 1 << 0,
  myffBinary = 1 << 1,
  myffNotNull = 1 << 2,
  myffUnsigned = 1 << 3,
  myffZeroFill = 1 << 4,
  myffPriKey = 1 << 5,
  myffUnique = 1 << 6
};
using TMyFieldFlags = unsigned;

enum TMyGeneratedFieldType { mgftUnknown, mgftVirtual, mgftStored, mgftPersistent };

// A column type as the server writes it ("decimal(10,2) unsigned zerofill",
// "enum('a','b')"), taken apart.
struct TMyColumnType {
  TMyFieldType FieldType = myftUnknown;
  int Size = -1;      // -1: none given
  int Precision = -1; // the scale of FLOAT, DOUBLE, DECIMAL
  QString Values;     // the ENUM or SET list with its parentheses
  TMyFieldFlags Flags = 0;
};
TMyColumnType ParseMyColumnType(const QString &typeText);

enum class TMyTableType {
  myttMyISAM,
  myttISAM,
  myttMemory,
  myttMerge,
  myttInnoDB,
  myttBDB,
  myttGemini,
  myttExample,
  myttFederated,
  myttArchive,
  myttCSV,
  myttNDBCluster,
  myttBlackHole,
  myttSolidDB,
  myttFalcon,
  myttPerfomanceSchema,
  myttMrgISAM,
  myttNDBInfo,
  myttPbxt,
  myttAria,
  myttSphinxSE
};

class TMyStorageEngine {
public:
  static QString GetTableTypeAsString(TMyTableType type);
  // Case-insensitive; MyISAM for an unknown text (keep the text itself in
  // TMyTable::EngineName so that nothing converts the table).
  static TMyTableType GetTableTypeByString(const QString &text);
  static bool IsKnownTableType(const QString &text);
};

// ---------------------------------------------------------------------------
// Accounts and grants

enum TMyPrivilege {
  myprUnknown,
  myprAllPrivileges,
  myprSelect,
  myprInsert,
  myprUpdate,
  myprDelete,
  myprCreate,
  myprDrop,
  myprReload,
  myprShutdown,
  myprProcess,
  myprFile,
  myprGrant,
  myprReferences,
  myprIndex,
  myprAlter,
  myprShowDB,
  myprSuper,
  myprTmpTable,
  myprLock,
  myprExecute,
  myprReplSlave,
  myprReplClient,
  myprCreateView,
  myprShowView,
  myprCreateRoutine,
  myprAlterRoutine,
  myprCreateUser,
  myprEvent,
  myprTrigger,
  myprCreateTableSpace,
  myprProxy,
  myprUsage,
  myprCreateRole,
  myprDropRole,
  myprAppPasswordAdmin,
  myprAuditAdmin,
  myprBackupAdmin,
  myprBinlogAdmin,
  myprBinlogEncryptionAdmin,
  myprConnectionAdmin,
  myprEncryptionKeyAdmin,
  myprFirewallAdmin,
  myprFirewallUser,
  myprGroupReplicationAdmin,
  myprPersistRoVariablesAdmin,
  myprReplicationSlaveAdmin,
  myprResourceGroupAdmin,
  myprResourceGroupUser,
  myprRoleAdmin,
  myprSessionVariablesAdmin,
  myprSetUserId,
  myprSystemVariablesAdmin,
  myprVersionTokenAdmin,
  myprXARecoverAdmin
};

enum TMyDBObject {
  mydboGlobal,
  mydboDatabase,
  mydboTable,
  mydboProcedure,
  mydboFunction,
  mydboTrigger,
  mydboUDF,
  mydboView,
  mydboForeignKey,
  mydboField,
  mydboUnknown
};

// The keyword of a privilege; empty for myprUnknown.
QString GetPrivilegeAsString(TMyPrivilege privilege);
// By keyword (any case, blanks as the server writes them); myprUnknown for
// privileges this model does not know, such as MariaDB's "DELETE HISTORY".
TMyPrivilege GetPrivilegeByString(const QString &keyword);

// One privilege of a SHOW GRANTS line, with its columns for column grants.
struct TMyGrantPrivilege {
  QString Keyword; // upper case, as the server names it
  TMyPrivilege Privilege = myprUnknown;
  QStringList Columns;
};

enum TMyGrantLineKind {
  mglPrivileges,  // GRANT privileges ON object TO account
  mglProxy,       // GRANT PROXY ON account TO account
  mglRole,        // GRANT role TO account
  mglDefaultRole, // SET DEFAULT ROLE role FOR account (MariaDB)
  mglUnknown
};

// One line of SHOW GRANTS FOR, in the MySQL and the MariaDB forms.
struct TMyGrantLine {
  TMyGrantLineKind Kind = mglUnknown;
  QList<TMyGrantPrivilege> Privileges;
  TMyDBObject ObjectKind = mydboUnknown; // mydboTable also for views
  QString DatabaseName;                  // "*" for global grants; a pattern as granted
  QString ObjectName;                    // "*" for global and database grants
  QString ProxyUser, ProxyHost;          // the proxied account
  QStringList Roles;                     // granted or default roles
  QString User, Host;                    // the grantee; a role has no host
  bool HasHost = false;
  bool WithGrantOption = false;
  bool WithAdminOption = false;
  QString RequireBy; // "NONE", "SSL", "X509" or the conditions' keywords
  QString Cipher, Issuer, Subject;
  qint64 MaxQueries = -1, MaxUpdates = -1, MaxConnections = -1, MaxUserConnections = -1;
};

// False for a text that is no grant line (the line is then left alone).
bool ParseMyGrantLine(const QString &line, TMyGrantLine &grant);
