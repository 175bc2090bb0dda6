#pragma once

// The MySQL and MariaDB metadata model: the registered database and host
// that connect through the data-access components, the server information
// read after connecting, the statements that load every object kind, the
// reading of SHOW GRANTS lines, and the loaded objects themselves (tables
// with their columns and indexes, views, procedures and functions).

#include "dataaccess/direct/TunnelOptions.h"
#include "metadata/MySqlMetaSession.h"
#include "metadata/ServObjMeta.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqllang/ServerTypes.h"
#include "sqllang/SqlTextRoutines.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TZMySqlDatabase;
class TZMySqlTransact;
class TMyDatabase;
class TMyTable;
class TMyGlobalReadLock;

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

// The index of the status row that belongs to the table: its name (first
// column) equal to the table name, case-insensitively when the server stores
// names in lower case; -1 when none.
int MyFindStatusRow(const QList<QStringList> &rows, const QString &table, int lowerCaseTableNames);

// The position of the parenthesis that closes the one at `open` in a
// statement text, quoted names and strings skipped; -1 when it is not closed.
int MyClosingParen(const QString &text, int open);

// The database a model object reads from; an error when there is none or
// it is not connected.
TMyDatabase &MyRequireOpenDatabase(TMyDatabase *db);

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

// Column-type predicates.
bool IsFloatFieldType(TMyFieldType type);   // FLOAT, DOUBLE, DECIMAL
bool IsIntegerFieldType(TMyFieldType type); // TINYINT .. BIGINT
bool IsNumericFieldType(TMyFieldType type); // the integer and the float types
bool IsEnumOrSetFieldType(TMyFieldType type);
// CHAR, VARCHAR, the TEXT types and ENUM.
bool IsCharacterFieldType(TMyFieldType type);
bool IsBlobOrTextFieldType(TMyFieldType type);
// The integer types; the float types without features or when the server
// takes UNSIGNED on them.
bool CanFieldTypeBeUnsigned(TMyFieldType type, const IMySqlSupportedFeatures *features = nullptr);
// A size may be given on this server.
bool FieldTypeHasSize(TMyFieldType type, const IMySqlSupportedFeatures &features);
bool FieldTypeHasSizeOrScale(TMyFieldType type, const IMySqlSupportedFeatures &features);
bool IsFieldTypeSupported(TMyFieldType type, const IMySqlSupportedFeatures &features);
int GetDefaultFieldSize(TMyFieldType type, const IMySqlSupportedFeatures &features);
int GetDefaultFieldScale(TMyFieldType type);
// -1: no bound.
int MaxFieldSize(TMyFieldType type, const IMySqlSupportedFeatures &features);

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
  static QString GetRowFormatAsString(int rowFormat);
  // TMyRowFormat by its keyword, any case; myrfDefault for unknown text.
  static int GetRowFormatByString(const QString &text);
};

// ROW_FORMAT values, in their keyword order.
enum TMyRowFormat {
  myrfDefault,
  myrfFixed,
  myrfDynamic,
  myrfCompressed,
  myrfRedundant,
  myrfCompact,
  myrfPage
};
// The row format can be written for that server.
bool IsRowFormatAvailable(TMyRowFormat format, const IMySqlSupportedFeatures &features);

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

// Whether the privilege can be granted on an object of that kind on this
// server (a database, a table or view, a routine, a column); false for any
// other kind, the global one included.
bool IsPrivilegeApplicable(TMyPrivilege privilege, TMyDBObject kind,
                           const IMySqlSupportedFeatures &features);

// The SSL requirement of an account.
enum TMyRequireBy { mrbNone, mrbSSL, mrbX509 };
// The conditions of a requirement of kind NONE.
enum TMyRequireByParam { mrbpCipher, mrbpIssuer, mrbpSubject };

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

// ---------------------------------------------------------------------------
// Objects of a database

// ---------------------------------------------------------------------------
// Dependencies between the objects of a database

enum TMyDepObjType {
  mdotTable,
  mdotTrigger,
  mdotField,
  mdotProcedure,
  mdotUDF,
  mdotFunction,
  mdotView,
  mdotForeignKey,
  mdotEvent,
  mdotUnknown,
  mdotPartition,
  mdotFederatedServer,
  mdotIndex
};

// One object another depends on, or that depends on another.
class TMyDepInfo {
public:
  TMyDepInfo() = default;
  TMyDepInfo(TMyDepObjType type, const QString &name, const QString &database,
             const QString &parentName = QString())
      : FObjectType(type), FObjName(name), FObjDataBase(database), FParentName(parentName) {}
  TMyDepObjType ObjectType() const { return FObjectType; }
  QString ObjName() const { return FObjName; }
  // The object's database; empty for a federated server.
  QString ObjDataBase() const { return FObjDataBase; }
  // The table of a trigger, index or foreign key; else empty.
  QString ParentName() const { return FParentName; }
  bool operator==(const TMyDepInfo &other) const;

  TMyDepObjType FObjectType = mdotUnknown;
  QString FObjName, FObjDataBase, FParentName;
};
// The caller owns the records.
using TMyDepInfoList = std::vector<std::unique_ptr<TMyDepInfo>>;

// The objects of a MySQL database that can say what depends on them and
// what they depend on. The answers come from the definitions the model has
// loaded; no statement is sent for them.
class IMyDependedObject {
public:
  virtual ~IMyDependedObject() = default;
  virtual void GetDependency(TMyDepInfoList &dependents, TMyDepInfoList &dependsOn,
                             bool refresh) = 0;
};

// The names a definition may refer to, of one database. Table (and view)
// names compare case-insensitively when the server stores them in lower
// case; routine, UDF and event names always do.
struct TMyKnownNames {
  QString Database;
  bool CaseInsensitiveTables = false;
  QStringList Tables, Views, Procedures, Functions, UDFs;
};

// The objects a statement text refers to: names in table position (after
// FROM, JOIN, INTO, UPDATE, TABLE, REFERENCES and in their lists) that are
// tables or views, calls of stored functions and UDFs, CALL of procedures.
// Words in strings, comments and quoted names are never taken for keywords;
// names qualified with another database are kept with that database (as a
// table, or a function when called). `ownName` (the object itself) is left
// out.
QList<TMyDepInfo> ExtractMyTextReferences(const QString &text, const TMyKnownNames &names,
                                          const QString &ownName = QString());
// The tables of a MERGE table's UNION list and the server of a FEDERATED
// table's CONNECTION (as mdotFederatedServer), from its CREATE TABLE text.
QList<TMyDepInfo> ExtractMyTableOptionReferences(const QString &createTableText,
                                                 const QString &database);

// The kind an entry of GetAllDependencies carries as its object: a tag made
// from the kind, never a real object (never dereferenced, never owned).
QObject *MyDepKindTag(TMyDepObjType kind);
TMyDepObjType MyDepKindOfTag(const QObject *tag);

// Flags of ExtractObjectReferences.
enum TMyReferenceFlag {
  mrfNone = 0,
  mrfWithTriggers = 0x01 // a table's references include those of its triggers
};

// The objects the object's loaded definition refers to: a table's foreign-key
// targets, MERGE tables and federated server; a view's, routine's, trigger's
// (its table first) and event's body. Appended to `result`, each once.
void ExtractObjectReferences(TMyDepInfoList &result, TMetaObject *object, TMyDatabase *database,
                             unsigned flags = mrfNone);
// The table, view, procedure, function, UDF or event the record names in
// the database; nullptr for other kinds and other databases.
TMetaObject *FindObjectByDepInfo(TMyDatabase *database, const TMyDepInfo &info);

// Base of the MySQL objects that belong to a database.
class TMyMetaItem : public TMetaItem, public IMyDependedObject {
  Q_OBJECT
public:
  explicit TMyMetaItem(TCollection *collection = nullptr);
  ~TMyMetaItem() override;
  TMyDatabase *MyDatabase() const;
  // The objects of the database whose definitions refer to this one, and
  // those this one refers to; with `refresh` the database's lists are
  // loaded first where they were never loaded.
  void GetDependency(TMyDepInfoList &dependents, TMyDepInfoList &dependsOn, bool refresh) override;
  // The CREATE text as the server reports it (empty when unknown).
  QString CreateText() const { return FCreateText; }
  void SetCreateText(const QString &value) { FCreateText = value; }
  // The definition between DELIMITER lines for routines, triggers and
  // events (whose bodies hold ";"), else the plain definition.
  QString GetDelimitedDefinition() const;
  // The database's script options and escaping, with defaults when the
  // item belongs to no database.
  TMyScriptOptions ScriptOptions() const;
  TMySqlEscapeMode EscapeMode() const;
  // The name through the one quoting core, following the database's quoting
  // option.
  QString QuoteName(const QString &name) const;
  // The database the item belongs to, or belonged to before it was taken
  // out of its collection (a pending drop is still written for it).
  TMyDatabase *ScriptDatabase() const;
  void SetCollection(TCollection *value) override;

protected:
  QString DoGetDefinition() const override { return FCreateText; }

private:
  QString FCreateText;
  QPointer<TMyDatabase> FLastDatabase;
};

// A part of a table: column, index.
class TMySubItem : public TMyMetaItem {
  Q_OBJECT
public:
  explicit TMySubItem(TCollection *collection = nullptr);
  ~TMySubItem() override;
  TMyTable *Table() const;
  QString TableName() const;
  QString GetTableName() const { return TableName(); }
};

class TMyField : public TMySubItem {
  Q_OBJECT
public:
  explicit TMyField(TCollection *collection = nullptr);
  ~TMyField() override;

  TMyFieldType FieldType() const { return FFieldType; }
  int Size() const { return FSize; }
  int Precision() const { return FPrecision; }
  TMyFieldFlags Flags() const { return FFlags; }
  // Each setter records a pending modification (not while loading).
  void SetFlags(TMyFieldFlags value);
  // The ENUM or SET list with its parentheses, and without.
  QString Values() const { return FValues; }
  QString PureValues() const;
  QString Collation() const { return FCollation; }
  void SetCollation(const QString &value);
  // Empty: no default; "''": the empty string; one character of code 0:
  // DEFAULT NULL; anything else the value or expression as the server
  // writes it.
  QString DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const QString &value);
  static QString DefaultNullMarker() { return QString(QChar(0)); }
  bool OnUpdateCurrentTimestamp() const { return FOnUpdateCurrentTimestamp; }
  void SetOnUpdateCurrentTimestamp(bool value);
  TMyGeneratedFieldType GeneratedType() const { return FGeneratedType; }
  void SetGeneratedType(TMyGeneratedFieldType value);
  QString GeneratedExpression() const { return FGeneratedExpression; }
  void SetGeneratedExpression(const QString &value);
  // --- editing the column (DDL of the column lives in MySQLMetaTableDdl.cpp)
  void SetFieldType(TMyFieldType value);
  void SetSize(int value);
  void SetPrecision(int value);
  // The ENUM or SET list, with or without its parentheses.
  void SetValues(const QString &value);
  // A type that may take a size is written with it only when set; by
  // default set when the column has a size.
  bool UseDimension() const { return FUseDimension < 0 ? FSize > 0 : FUseDimension != 0; }
  void SetUseDimension(bool value);
  // The flags the column had on the server (before the pending changes).
  TMyFieldFlags OldFlags() const;
  // The column was moved within its table (MODIFY ... FIRST / AFTER).
  bool Moved() const { return FMoved; }
  // The dimension text: "(10,2)", "(20)", "('a','b')" or empty.
  QString GetDimension() const;
  void Assign(TPersistent *source) override;
  // The type text exactly as the server reported it.
  QString TypeAsIs() const { return FTypeAsIs; }
  QString GetTypeAsIs() const { return FTypeAsIs; }
  // The type keyword; for an unknown type the server's text in upper case.
  QString TypeAsString() const;
  QString GetTypeAsString() const { return TypeAsString(); }
  // Fills type, size, precision, value list and the UNSIGNED, ZEROFILL and
  // BINARY flags from the type text as the server writes it.
  void SetTypeFromSysData(const QString &typeText);

  static QString GetFieldTypeAsString(TMyFieldType type);
  static TMyFieldType GetFieldTypeByString(const QString &text);
  static QString GetGeneratedFieldTypeAsString(TMyGeneratedFieldType type);
  static TMyGeneratedFieldType GetGeneratedFieldTypeByString(const QString &text);

protected:
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void SaveState() override;
  void RestoreState() override;

private:
  friend class TMyFields;
  struct TState {
    TMyFieldType FieldType = myftUnknown;
    int Size = -1, Precision = -1, UseDimension = -1;
    TMyFieldFlags Flags = 0;
    QString Values, Collation, DefaultValue, GeneratedExpression, TypeAsIs;
    bool OnUpdateCurrentTimestamp = false;
    TMyGeneratedFieldType GeneratedType = mgftUnknown;
    int Index = -1;
  };
  void Changing();
  TMyFieldType FFieldType = myftUnknown;
  int FSize = -1;
  int FPrecision = -1;
  TMyFieldFlags FFlags = 0;
  QString FValues, FCollation, FDefaultValue, FGeneratedExpression, FTypeAsIs;
  bool FOnUpdateCurrentTimestamp = false;
  TMyGeneratedFieldType FGeneratedType = mgftUnknown;
  int FUseDimension = -1;
  bool FMoved = false;
  bool FHasSaved = false;
  TState FSaved;
};

class TMyFields : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyFields(TMetaDatabase *database, TMetaObject *owner);
  TMyField *GetItems(int index) const;
  TMyField *FindByName(const QString &name) const;
  QString GetNamesCommaText(bool quote) const;
  // A new column at that position (pending creation).
  TMyField *Insert(int position);
  // Moves a column; on the server it moves with MODIFY ... FIRST / AFTER.
  void Move(int from, int to);
};

enum TMyIndexType { mitNone, mitUnique, mitFullText, mitSpatial };
enum TMyIndexUsing { miuDefault, miuBtree, miuHash };
enum TMyIndexCollation { icAscending, icNotSorted };

struct TMyIndexPart {
  QString FieldName;
  qint64 Cardinality = 0;
  int SubPart = 0; // the prefix length, 0 for the whole column
};

class TMyIndex : public TMySubItem {
  Q_OBJECT
public:
  explicit TMyIndex(TCollection *collection = nullptr);
  ~TMyIndex() override;
  TMyIndexType IndexType() const { return FIndexType; }
  void SetIndexType(TMyIndexType value);
  TMyIndexUsing IndexUsing() const { return FIndexUsing; }
  void SetIndexUsing(TMyIndexUsing value);
  TMyIndexCollation Collation() const { return FCollation; }
  void SetCollation(TMyIndexCollation value) { FCollation = value; }
  // The parts for loading; editors change them with SetParts, which records
  // the change.
  QList<TMyIndexPart> &Parts() { return FParts; }
  const QList<TMyIndexPart> &Parts() const { return FParts; }
  void SetParts(const QList<TMyIndexPart> &parts);
  // The parser of a FULLTEXT index and the key block size (0: the default).
  QString ParserName() const { return FParserName; }
  void SetParserName(const QString &value);
  int KeyBlockSize() const { return FKeyBlockSize; }
  void SetKeyBlockSize(int value);
  void Assign(TPersistent *source) override;
  bool Primary() const;
  bool GetPrimary() const { return Primary(); }
  bool Unique() const { return FIndexType == mitUnique; }
  bool GetUnique() const { return Unique(); }
  // The column names joined by ", ", each with its prefix length.
  QString GetPartsCommaText() const;
  static QString GetIndexTypeAsString(TMyIndexType type);
  static QString GetIndexUsingAsString(TMyIndexUsing value);

protected:
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void SaveState() override;
  void RestoreState() override;

private:
  void Changing();
  TMyIndexType FIndexType = mitNone;
  TMyIndexUsing FIndexUsing = miuDefault;
  TMyIndexCollation FCollation = icAscending;
  QList<TMyIndexPart> FParts;
  QString FParserName;
  int FKeyBlockSize = 0;
  struct TState {
    TMyIndexType IndexType = mitNone;
    TMyIndexUsing IndexUsing = miuDefault;
    QList<TMyIndexPart> Parts;
    QString ParserName;
    int KeyBlockSize = 0;
  } FSaved;
};

class TMyIndices : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyIndices(TMetaDatabase *database, TMetaObject *owner);
  TMyIndex *GetItems(int index) const;
  TMyIndex *FindByName(const QString &name) const;
  // The first index whose columns are the names in this order.
  TMyIndex *FindByFieldNames(const QStringList &names) const;
};

enum TMyForeignAction { myfaRestrict, myfaNoAction, myfaCascade, myfaSetNull, myfaSetDefault };

class TMyForeignKey : public TMySubItem {
  Q_OBJECT
public:
  explicit TMyForeignKey(TCollection *collection = nullptr);
  ~TMyForeignKey() override;
  // Each setter records a change that ALTER cannot make: the key is dropped
  // and added again (macHardModify).
  QStringList FieldNames() const { return FFieldNames; }
  void SetFieldNames(const QStringList &value);
  QStringList RefFieldNames() const { return FRefFieldNames; }
  void SetRefFieldNames(const QStringList &value);
  QString RefTableName() const { return FRefTableName; }
  void SetRefTableName(const QString &value);
  // Empty for the key's own database.
  QString RefDatabaseName() const { return FRefDatabaseName; }
  QString GetRefDatabaseName() const { return FRefDatabaseName; }
  void SetRefDatabaseName(const QString &value);
  // Only RESTRICT, NO ACTION, CASCADE and SET NULL are taken, and only when
  // the server has the clause; other values are ignored.
  void SetDeleteAction(TMyForeignAction value);
  void SetUpdateAction(TMyForeignAction value);
  QString GetFieldsCommaText() const { return FieldsCommaText(); }
  QString GetRefFieldsCommaText() const { return RefFieldsCommaText(); }
  // "(%s) ref to %s(%s)"
  QString Pseudonym() const;
  void SetName(const QString &value) override;
  void Assign(TPersistent *source) override;
  TMyForeignAction DeleteAction() const { return FDeleteAction; }
  TMyForeignAction UpdateAction() const { return FUpdateAction; }
  // The action words as the server wrote them; they stay when they name no
  // known action, so that the key is never re-created with a guessed one.
  QString DeleteActionText() const { return FDeleteActionText; }
  QString UpdateActionText() const { return FUpdateActionText; }
  void SetDeleteActionText(const QString &words);
  void SetUpdateActionText(const QString &words);
  bool HasUnknownAction() const;
  QString FieldsCommaText() const { return FFieldNames.join(QLatin1Char(',')); }
  QString RefFieldsCommaText() const { return FRefFieldNames.join(QLatin1Char(',')); }
  static QString GetForeignActionAsString(TMyForeignAction value);
  // RESTRICT for an empty or unknown text.
  static TMyForeignAction GetForeignActionByString(const QString &text);
  static bool IsKnownForeignAction(const QString &text);

protected:
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void SaveState() override;
  void RestoreState() override;

private:
  void Changing();
  bool ActionAllowed(TMyForeignAction value, bool onDelete) const;
  QStringList FFieldNames, FRefFieldNames;
  QString FRefTableName, FRefDatabaseName, FDeleteActionText, FUpdateActionText;
  TMyForeignAction FDeleteAction = myfaRestrict, FUpdateAction = myfaRestrict;
  struct TState {
    QStringList FieldNames, RefFieldNames;
    QString RefTableName, RefDatabaseName, DeleteActionText, UpdateActionText;
    TMyForeignAction DeleteAction = myfaRestrict, UpdateAction = myfaRestrict;
  } FSaved;
};

// The actions the server takes for ON DELETE (clause 0) or ON UPDATE (1):
// RESTRICT, NO ACTION, CASCADE, SET NULL when it has the clause, else none.
QList<TMyForeignAction> GetSupportedForeignActions(int clause,
                                                   const IMySqlSupportedFeatures &features);

class TMyForeignKeys : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyForeignKeys(TMetaDatabase *database, TMetaObject *owner);
  TMyForeignKey *GetItems(int index) const;
  TMyForeignKey *FindByName(const QString &name) const;
};

// The foreign keys of a CREATE TABLE text, in their order there.
struct TMyForeignKeyClause {
  QString Name, RefDatabase, RefTable, OnDelete, OnUpdate;
  QStringList Fields, RefFields;
};
QList<TMyForeignKeyClause> ParseMyForeignKeyClauses(const QString &createTable);

enum class TMyTriggerType { myttBefore, myttAfter };
enum TMyTriggerEvent { myteInsert, myteUpdate, myteDelete };

class TMyTrigger : public TMySubItem {
  Q_OBJECT
public:
  explicit TMyTrigger(TCollection *collection = nullptr);
  ~TMyTrigger() override;
  TMyTriggerType TrigType() const { return FTrigType; }
  TMyTriggerEvent Event() const { return FEvent; }
  QString Body() const { return FBody; }
  QString Definer() const { return FDefiner; }
  // Each setter records a pending modification (not while loading).
  void SetTrigType(TMyTriggerType value);
  void SetEvent(TMyTriggerEvent value);
  void SetBody(const QString &value);
  void SetDefiner(const QString &value);
  // The table the trigger is on; a trigger of no table collection (a copy)
  // names its table here.
  QString OnTableName() const;
  void SetOnTableName(const QString &value) { FOnTableName = value; }
  static QString GetTriggerTypeAsString(TMyTriggerType value);
  static QString GetTriggerEventAsString(TMyTriggerEvent value);
  // DROP TRIGGER of the old name and CREATE TRIGGER, pending changes or not.
  QString GetAlterSQL() override;
  void Assign(TPersistent *source) override;

protected:
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  // A failed DROP and CREATE that left the trigger dropped creates the old
  // one again before the error is passed on.
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;

private:
  QString CreateStatement() const;
  TMyTriggerType FTrigType = TMyTriggerType::myttBefore;
  TMyTriggerEvent FEvent = myteInsert;
  QString FBody, FDefiner, FOnTableName;
  struct TSaved {
    TMyTriggerType TrigType = TMyTriggerType::myttBefore;
    TMyTriggerEvent Event = myteInsert;
    QString Body, Definer;
  } FSaved;
};

class TMyTriggers : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyTriggers(TMetaDatabase *database, TMetaObject *owner);
  TMyTrigger *GetItems(int index) const;
  TMyTrigger *FindByName(const QString &name) const;
};

// ---------------------------------------------------------------------------
// Partitions of a table

enum TMyPartitionType { mptNoPartition, mptRange, mptList, mptHash, mptLinearHash, mptKey };

// True for RANGE and LIST: their partitions carry values.
bool IsRangeOrListPartitionType(TMyPartitionType type);
// "RANGE", "LIST", "HASH", "LINEAR HASH", "KEY"; empty for no partitioning.
QString GetPartitionTypeAsString(TMyPartitionType type);
// The method as the server names it ("RANGE COLUMNS", "LINEAR KEY" count as
// their kind); mptNoPartition for an empty or unknown text.
TMyPartitionType GetPartitionTypeByString(const QString &method);

class TMyPartitions;

// One partition: its name, its value (the RANGE bound as written inside
// LESS THAN (...), or MAXVALUE; the LIST values), its comment and the names
// of its sub-partitions.
class TMyPartition : public TMySubItem {
  Q_OBJECT
public:
  explicit TMyPartition(TCollection *collection = nullptr);
  ~TMyPartition() override;
  QString Value() const { return FValue; }
  void SetValue(const QString &value);
  // The i-th sub-partition's name; empty past the end.
  QString GetSubPartitions(int index) const { return FSubPartitions.value(index); }
  QString SubPartitions(int index) const { return GetSubPartitions(index); }
  void SetSubPartitions(int index, const QString &name);
  const QStringList &SubPartitionNames() const { return FSubPartitions; }
  // The sub-partition count of the owning collection, 0 without one.
  int GetSubPartitionsCount() const;
  int SubPartitionsCount() const { return GetSubPartitionsCount(); }
  TMyPartitions *Partitions() const;
  // Its clause in PARTITION BY, ADD PARTITION and REORGANIZE
  // (MySQLMetaTableDdl.cpp).
  QString GetPartitionClause(TMySqlEscapeMode mode = emBackslashEscapes) const;

protected:
  void SaveState() override;
  void RestoreState() override;
  // ADD PARTITION for a new one, REORGANIZE PARTITION for a changed one.
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  QString FValue, FSavedValue;
  QStringList FSubPartitions, FSavedSubPartitions;
};

// How a table is partitioned, as the server describes it.
struct TMyPartitionLayout {
  struct TPart {
    QString Name, Value, Comment;
    QStringList SubPartitions;
  };
  QString Method, SubMethod; // the server's words: "RANGE COLUMNS", "LINEAR HASH"
  QString Expression, SubExpression;
  QList<TPart> Parts;
};
// The PARTITION BY clause of a SHOW CREATE TABLE text (also inside a
// versioned comment); an empty layout when the table is not partitioned.
// Partitions and sub-partitions the server numbers itself ("PARTITIONS 4")
// get the names the server gives them (p0, p0sp0).
TMyPartitionLayout ParseMyPartitionClause(const QString &createTable);
// The rows of MyPartitionsSql in the same form.
TMyPartitionLayout MyPartitionLayoutFromRows(const TMyRows &rows);
// The table's layout from the server on the database's loading path: the
// INFORMATION_SCHEMA rows, or the clause of the CREATE TABLE text (read when
// not given). Empty when the server has no partitioning.
TMyPartitionLayout MyReadPartitionLayout(TMyDatabase &db, const QString &table,
                                         const QString &createTable = QString());

// The partitions of a table (loaded with the table, or by Refresh).
class TMyPartitions : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyPartitions(TMetaDatabase *database, TMetaObject *owner);
  ~TMyPartitions() override;
  TMyPartition *GetItems(int index) const;
  TMyPartition *FindByName(const QString &name) const;
  TMyPartition *Add();
  TMyPartition *Last() const { return Count() > 0 ? GetItems(Count() - 1) : nullptr; }
  TMyTable *GetTable() const;

  TMyPartitionType PartitionType() const { return FPartitionType; }
  void SetPartitionType(TMyPartitionType value);
  TMyPartitionType SubPartitionType() const { return FSubPartitionType; }
  void SetSubPartitionType(TMyPartitionType value);
  // The method words as the server wrote them; kept so that "RANGE COLUMNS"
  // or "LINEAR KEY" are not written back as plain RANGE or KEY. Setting the
  // kind replaces them with the kind's keyword.
  QString PartitionMethod() const;
  QString SubPartitionMethod() const;
  QString PartitionExpression() const { return FPartitionExpression; }
  void SetPartitionExpression(const QString &value);
  QString SubPartitionExpression() const { return FSubPartitionExpression; }
  void SetSubPartitionExpression(const QString &value);
  int SubPartitionsCount() const { return FSubPartitionsCount; }
  void SetSubPartitionsCount(int value);
  // Asks the table's next commit to coalesce that many partitions; accepted
  // only from 1 to the partition count minus 1 (false otherwise).
  bool Coalesce(int count);
  int CoalesceCount() const { return FCoalesceCount; }
  // Takes the server's description of the table.
  void Load(const TMyPartitionLayout &layout);
  // Forgets everything: no partitioning.
  void ClearPartitioning();

private:
  void Changed();
  TMyPartitionType FPartitionType = mptNoPartition, FSubPartitionType = mptNoPartition;
  QString FMethod, FSubMethod, FPartitionExpression, FSubPartitionExpression;
  int FSubPartitionsCount = 0;
  int FCoalesceCount = 0;
};

// What SHOW TABLE STATUS reports of a table.
struct TMyTableStatus {
  qint64 Rows = 0, AvgRowLength = 0, DataFree = 0;
  qint64 DataLength = 0, IndexLength = 0, MaxDataLength = 0;
  QString Checksum, Version;
  QDateTime CreateTime, UpdateTime, CheckTime; // null when unknown
};

enum TMyInsertMethod { myimNo, myimFirst, myimLast };
enum TMyFederatedConnectType { myfctNone, myfctConnectString, myfctServer };

struct TMyTableOptions {
  qint64 AutoIncrement = 0;
  QString RowFormat; // the row format the server reports (SHOW TABLE STATUS)
  // The ROW_FORMAT option as the table declares it.
  TMyRowFormat RowFormatType = myrfDefault;
  QString Collation;
  QString CreateOptions; // as the server lists them
  // The options of CREATE TABLE; 0 or empty means "not given" (the server's
  // default). PackKeys: -1 not given, 0 or 1.
  bool CheckSum = false;
  bool DelayKeyWrite = false;
  int PackKeys = -1;
  qint64 AvgRowLength = 0, MinRows = 0, MaxRows = 0;
  int KeyBlockSize = 0;
  TMyInsertMethod InsertMethod = myimNo;
  bool InsertMethodGiven = false;
  QString Union;      // the tables of a MERGE table, as "a, b"
  QString ConnectStr; // CONNECTION of a FEDERATED table
  QString DataDirectory, IndexDirectory;
  // The table's character set (from its collation when empty).
  QString Charset;
  bool operator==(const TMyTableOptions &other) const;
  bool operator!=(const TMyTableOptions &other) const { return !(*this == other); }
  static QString GetInsertMethodAsString(TMyInsertMethod value);
  TMyRowFormat GetRowFormat() const;
};

// Parts of a table's definition.
enum TMyTableDefType {
  mtdtTable = 1 << 0,
  mtdtIndices = 1 << 1,
  mtdtForeignKeys = 1 << 2,
  mtdtTriggers = 1 << 3
};
using TMyTableDefTypes = unsigned;

class TMyTable : public TMyMetaItem {
  Q_OBJECT
public:
  explicit TMyTable(TCollection *collection = nullptr);
  ~TMyTable() override;

  TMyFields *Fields() const { return FFields; }
  TMyIndices *Indices() const { return FIndices; }
  TMyTriggers *Triggers() const { return FTriggers; }
  TMyForeignKeys *ForeignKeys() const { return FForeignKeys; }
  TMyPartitions *Partitions() const { return FPartitions; }
  const TMyTableStatus &Status() const { return FStatus; }
  TMyTableStatus &Status() { return FStatus; }
  const TMyTableOptions &Options() const { return FOptions; }
  TMyTableOptions &Options() { return FOptions; }
  TMyTableType TableType() const { return FTableType; }
  // The engine as the server names it; kept for engines outside the known
  // list, so that no generated text turns such a table into MyISAM.
  QString EngineName() const { return FEngineName; }
  void SetEngineName(const QString &value);
  QString TypeAsString() const;
  QString GetTypeAsString() const { return TypeAsString(); }
  // The engine is among the server's engines and supports transactions.
  bool TransactSafe() const;
  bool GetTransactSafe() const { return TransactSafe(); }
  // Reloads the table's status: engine, comment, sizes.
  void RefreshAppendix();

  // --- DDL (MySQLMetaTableDdl.cpp)
  bool Temporary() const { return FTemporary; }
  void SetTemporary(bool value);
  // Records an engine change; the server's name is kept for known engines.
  void SetTableType(TMyTableType value);
  // Any engine by its name (also one outside the known list).
  void SetEngine(const QString &name);
  // Records an option change; only changed options are written by ALTER.
  void SetOptions(const TMyTableOptions &value);
  TMyFederatedConnectType FederatedConnectType() const;
  // The parts that the definition holds (table, indexes, foreign keys by default).
  TMyTableDefTypes DefinitionType() const { return FDefinitionType; }
  void SetDefinitionType(TMyTableDefTypes value) { FDefinitionType = value; }
  // The server's CREATE TABLE text (under NameForDef), or for a new table,
  // when comments are trimmed or when the name for the definition differs,
  // the text the definition builder writes.
  void Assign(TPersistent *source) override;
  // Reloads the table; its columns, indexes and foreign keys keep their
  // identity when they still exist (an editor's pointer stays valid).
  void Refresh() override;
  // Also runs the pending changes of its columns, indexes and foreign keys.
  bool Commit() override;

protected:
  void DoRefresh() override;
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void SaveState() override;
  void RestoreState() override;

private:
  void ReadOptionsFromCreateText();
  bool FTemporary = false;
  TMyTableDefTypes FDefinitionType = mtdtTable | mtdtIndices | mtdtForeignKeys;
  struct TState {
    TMyTableOptions Options;
    QString EngineName, Comment;
    TMyTableType TableType = TMyTableType::myttMyISAM;
    bool Temporary = false;
    // the partitioning: method words and expressions of both levels
    QString PartitionMethod, PartitionExpression, SubPartitionMethod, SubPartitionExpression;
  } FSaved;
  TMyFields *FFields;
  TMyIndices *FIndices;
  TMyTriggers *FTriggers;
  TMyForeignKeys *FForeignKeys;
  TMyPartitions *FPartitions;
  TMyTableStatus FStatus;
  TMyTableOptions FOptions;
  TMyTableType FTableType = TMyTableType::myttMyISAM;
  QString FEngineName;
};

class TMyTables : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyTables(TMyDatabase *database);
  TMyTable *GetItems(int index) const;
  TMyTable *FindByName(const QString &name) const;
  // The status of all tables in one statement.
  void RefreshBaseProperties();
  // The index names of all tables in one statement (the indexes are then
  // known by name only until the table is refreshed).
  void RefreshIndexNames();
  // The trigger names of all tables in one statement, when the server has
  // triggers.
  void RefreshTriggerNames();
  // All triggers of all tables, complete, in one statement.
  void RefreshTriggers();
  TMyTable *Add() { return qobject_cast<TMyTable *>(TMetaItemsCollection::Add()); }
};

// INSERT INTO target (columns) SELECT columns FROM source; the target is
// qualified by its database when that differs from the source's.
QString GetInsertSelectSQL(const TMyTable &source, const QString &newName,
                           const QString &targetDatabase, bool skipAutoIncrement);

enum TMyViewAlgorithm { myvaUndefined, myvaMerge, myvaTempTable };
enum TMySQLSecurity { mysUnknown, mysDefiner, mysInvoker };

class TMyView : public TMyMetaItem {
  Q_OBJECT
public:
  explicit TMyView(TCollection *collection = nullptr);
  ~TMyView() override;
  TMyViewAlgorithm AlgorithmType() const { return FAlgorithm; }
  static QString GetAlgorithmTypeAsString(TMyViewAlgorithm value);
  QString Definer() const { return FDefiner; }
  TMySQLSecurity SQLSecurity() const { return FSQLSecurity; }
  QString Body() const { return FBody; }
  bool Updatable() const { return FUpdatable; }
  TMyFields *Fields() const { return FFields; }
  // Each setter records a pending modification (not while loading).
  void SetAlgorithmType(TMyViewAlgorithm value);
  void SetDefiner(const QString &value);
  void SetSQLSecurity(TMySQLSecurity value);
  void SetBody(const QString &value);
  void Assign(TPersistent *source) override;

protected:
  void DoRefresh() override;
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void SaveState() override;
  void RestoreState() override;

private:
  friend class TMyViewsLoader;
  // "CREATE ..." or "ALTER ..." without the final ";".
  QString ViewStatement(const QString &verb, const QString &name) const;
  TMyViewAlgorithm FAlgorithm = myvaUndefined;
  QString FDefiner, FBody;
  TMySQLSecurity FSQLSecurity = mysUnknown;
  bool FUpdatable = false;
  TMyFields *FFields;
  struct TSaved {
    TMyViewAlgorithm Algorithm = myvaUndefined;
    QString Definer, Body;
    TMySQLSecurity SQLSecurity = mysUnknown;
  } FSaved;
};

class TMyViews : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyViews(TMyDatabase *database);
  TMyView *GetItems(int index) const;
  TMyView *FindByName(const QString &name) const;
};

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

// Parameters of procedures and functions.
enum TMyParamType { myptIn, myptOut, myptInOut };
enum TMyParamFlag { mypfUnsigned = 1 << 0, mypfZeroFill = 1 << 1, mypfBinary = 1 << 2 };
using TMyParamFlags = unsigned;

class TMyBaseParameter {
public:
  virtual ~TMyBaseParameter() = default;
  TMyFieldType DataType = myftUnknown;
  int DataSize = -1; // -1: none given
  int DataPrec = -1;
  QString DataEnum; // the ENUM or SET list with its parentheses
  TMyParamFlags Flags = 0;
  QString Charset; // empty: the database's
  virtual void Assign(const TMyBaseParameter &source);
  // Fills the type fields from a declaration such as
  // "varchar(20) CHARSET utf8mb4 COLLATE utf8mb4_bin".
  void SetTypeFromText(const QString &typeText);
  // The type as it is declared: "DECIMAL(10,2) UNSIGNED", "VARCHAR(5) CHARSET latin1".
  QString TypeDefinition() const;
  virtual QString GetDefinition() const { return TypeDefinition(); }
  QString Definition() const { return GetDefinition(); }
};

class TMyParameter : public TMyBaseParameter {
public:
  QString Name;
  TMyParamType ParamType = myptIn;
  void Assign(const TMyBaseParameter &source) override;
  // "IN a INT", as in the parameter list of CREATE PROCEDURE.
  QString GetDefinition() const override;
  static QString GetParamTypeAsString(TMyParamType value);
};

class TMyReturnParameter : public TMyBaseParameter {};

class TMyParameters {
public:
  int Count() const { return int(FItems.size()); }
  TMyParameter *GetItems(int index) const { return FItems.at(index).get(); }
  void Clear() { FItems.clear(); }
  TMyParameter *Add();
  void Assign(const TMyParameters &source);
  // By name, without regard to case; -1 when absent.
  int IndexOf(const QString &name) const;

private:
  std::vector<std::unique_ptr<TMyParameter>> FItems;
};

// The parameter list of a CREATE PROCEDURE / CREATE FUNCTION text (the
// server's own form) and, for a function, its RETURNS type. Quoted names,
// strings and nested parentheses are respected.
void ParseMyRoutineHeader(const QString &createText, bool isFunction, TMyParameters &params,
                          TMyReturnParameter *returnParam);
// One routine's parameters; the function result is the row with ORDINAL_POSITION 0.
QString MyRoutineParametersSql(const QString &db, const QString &routine, bool isFunction,
                               TMySqlEscapeMode mode);

// Base of procedures and functions.
class TMyStoredObject : public TMyMetaItem {
  Q_OBJECT
public:
  explicit TMyStoredObject(TCollection *collection = nullptr);
  ~TMyStoredObject() override;
  virtual bool IsFunction() const = 0;
  QString Definer() const { return FDefiner; }
  TMySQLSecurity SQLSecurity() const { return FSQLSecurity; }
  static QString GetSQLSecurityAsString(TMySQLSecurity value);
  bool Deterministic() const { return FDeterministic; }
  QString SQLDataAccess() const { return FSQLDataAccess; }
  // The body was not given to this account: the definition is unknown.
  bool AccessDeniedToMetadata() const { return FAccessDenied; }
  bool DefinitionIsNull() const { return FAccessDenied; }
  TMyParameters *Params() const { return &FParams; }
  TMyParameters *Parameters() const { return &FParams; }
  QString GetParamList() const;
  // The routine body: as edited, else taken from the server's CREATE text
  // (empty when the definition is unknown).
  QString Body() const;
  // Body, parameter, determinism and definer changes (and a new name) need
  // DROP and CREATE and record macHardModify; security, data access and
  // comment changes record macModify (ALTER). Not while loading.
  void SetBody(const QString &value);
  void SetDefiner(const QString &value);
  void SetSQLSecurity(TMySQLSecurity value);
  void SetDeterministic(bool value);
  // "CONTAINS SQL", "NO SQL", "READS SQL DATA", "MODIFIES SQL DATA" or empty.
  void SetSQLDataAccess(const QString &value);
  void SetParams(const TMyParameters &params);
  // The body of a CREATE PROCEDURE / FUNCTION text: what follows the
  // parameter list, the RETURNS type and the characteristics.
  static QString BodyFromCreateText(const QString &createText, bool isFunction);
  void Refresh() override;
  void Assign(TPersistent *source) override;

protected:
  void DoRefresh() override;
  // Parameters (and a function's result) from INFORMATION_SCHEMA or the CREATE text.
  void LoadParameters(TMyDatabase &db, const QString &createText);
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  // A failed DROP and CREATE that left the routine dropped creates the old
  // definition again before the error is passed on.
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;
  QString KindKeyword() const;
  // The CREATE statement from the routine's values, without the final ";".
  QString CreateStatement() const;
  mutable TMyParameters FParams;
  TMyReturnParameter FReturnParam;

private:
  friend class TMyRoutinesLoader;
  QString FDefiner, FSQLDataAccess;
  TMySQLSecurity FSQLSecurity = mysUnknown;
  bool FDeterministic = false;
  bool FAccessDenied = false;
  QString FBody;
  bool FBodyEdited = false;
  struct TSaved {
    QString Definer, SQLDataAccess, Body, CreateText;
    TMySQLSecurity SQLSecurity = mysUnknown;
    bool Deterministic = false, BodyEdited = false;
    TMyParameters Params;
    TMyReturnParameter ReturnParam;
  } FSaved;
};

class TMyProcedure : public TMyStoredObject {
  Q_OBJECT
public:
  explicit TMyProcedure(TCollection *collection = nullptr) : TMyStoredObject(collection) {}
  bool IsFunction() const override { return false; }
};

class TMyFunction : public TMyStoredObject {
  Q_OBJECT
public:
  explicit TMyFunction(TCollection *collection = nullptr) : TMyStoredObject(collection) {}
  bool IsFunction() const override { return true; }
  const TMyReturnParameter &ReturnParam() const { return FReturnParam; }
  const TMyReturnParameter &Return() const { return FReturnParam; }
  // A new return type needs DROP and CREATE (macHardModify).
  void SetReturnParam(const TMyReturnParameter &value);
  QString GetRetTypeAsString() const { return FReturnParam.TypeDefinition(); }
  QString RetTypeAsString() const { return GetRetTypeAsString(); }
};

class TMyProcedures : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyProcedures(TMyDatabase *database);
  TMyProcedure *GetItems(int index) const;
  TMyProcedure *FindByName(const QString &name) const;
};

class TMyFunctions : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyFunctions(TMyDatabase *database);
  TMyFunction *GetItems(int index) const;
  TMyFunction *FindByName(const QString &name) const;
};

enum TMyEventType { myetOneTime, myetRecurring };
enum TMyEventInterval {
  myeiYear,
  myeiQuarter,
  myeiMonth,
  myeiDay,
  myeiHour,
  myeiMinute,
  myeiWeek,
  myeiSecond,
  myeiYearMonth,
  myeiDayHour,
  myeiDayMinute,
  myeiDaySecond,
  myeiHourMinute,
  myeiHourSecond,
  myeiMinuteSecond,
  myeiUnknown
};

class TMyEvent : public TMyMetaItem {
  Q_OBJECT
public:
  explicit TMyEvent(TCollection *collection = nullptr);
  ~TMyEvent() override;
  TMyEventType EventType() const { return FEventType; }
  // Date-time texts as the server writes them; empty when not set.
  QString ExecuteAt() const { return FExecuteAt; }
  QString IntervalValue() const { return FIntervalValue; }
  TMyEventInterval Interval() const { return FInterval; }
  QString Starts() const { return FStarts; }
  QString Ends() const { return FEnds; }
  bool Enabled() const { return FEnabled; }
  bool Preserve() const { return FPreserve; }
  QString Body() const { return FBody; }
  QString Definer() const { return FDefiner; }
  QString LastExecuted() const { return FLastExecuted; }
  static QString GetEventIntervalAsString(TMyEventInterval value);
  static TMyEventInterval GetEventIntervalByString(const QString &text);
  // Each setter records a pending modification (not while loading). Times
  // are texts: a date-time ('2030-01-01 00:00:00', quoted or not) or an
  // expression such as CURRENT_TIMESTAMP; empty: not set.
  void SetEventType(TMyEventType value);
  void SetExecuteAt(const QString &value);
  void SetIntervalValue(const QString &value);
  void SetInterval(TMyEventInterval value);
  void SetStarts(const QString &value);
  void SetEnds(const QString &value);
  void SetEnabled(bool value);
  void SetPreserve(bool value);
  void SetBody(const QString &value);
  void SetDefiner(const QString &value);
  void Assign(TPersistent *source) override;

protected:
  void DoRefresh() override;
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void SaveState() override;
  void RestoreState() override;

private:
  // CREATE or ALTER without the final ";"; alter carries RENAME TO for a
  // new name and ON SCHEDULE only when the schedule changed.
  QString EventStatement(bool alter) const;
  QString ScheduleClause() const;
  TMyEventType FEventType = myetOneTime;
  QString FExecuteAt, FIntervalValue, FStarts, FEnds, FBody, FDefiner, FLastExecuted;
  TMyEventInterval FInterval = myeiUnknown;
  bool FEnabled = true;
  bool FPreserve = false;
  struct TSaved {
    TMyEventType EventType = myetOneTime;
    QString ExecuteAt, IntervalValue, Starts, Ends, Body, Definer;
    TMyEventInterval Interval = myeiUnknown;
    bool Enabled = true, Preserve = false;
  } FSaved;
};

class TMyEvents : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyEvents(TMyDatabase *database);
  TMyEvent *GetItems(int index) const;
  TMyEvent *FindByName(const QString &name) const;
};

enum TMyUDFResType { myrtString, myrtReal, myrtInteger };

// A user-defined function of the server (listed with every database).
class TMyUDF : public TMyMetaItem {
  Q_OBJECT
public:
  explicit TMyUDF(TCollection *collection = nullptr);
  ~TMyUDF() override;
  bool Aggregate() const { return FAggregate; }
  TMyUDFResType Returns() const { return FReturns; }
  // "STRING", "REAL" or "INTEGER".
  QString ReturnsAsString() const;
  QString GetReturnsAsString() const { return ReturnsAsString(); }
  QString LibName() const { return FLibName; }
  // Each setter records a pending modification (not while loading); a
  // changed function is dropped and created again.
  void SetAggregate(bool value);
  void SetReturns(TMyUDFResType value);
  void SetLibName(const QString &value);
  void Assign(TPersistent *source) override;

protected:
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  // A failed DROP and CREATE creates the function as it was again.
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;

private:
  QString CreateStatementOf(const QString &name, bool aggregate, TMyUDFResType returns,
                            const QString &libName) const;
  bool FAggregate = false;
  TMyUDFResType FReturns = myrtString;
  QString FLibName;
  struct TSaved {
    bool Aggregate = false;
    TMyUDFResType Returns = myrtString;
    QString LibName;
  } FSaved;
};

// Without read access to the server's function table the list is empty;
// that is no error.
class TMyUDFs : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyUDFs(TMyDatabase *database);
  TMyUDF *GetItems(int index) const;
  TMyUDF *FindByName(const QString &name) const;
};

// ---------------------------------------------------------------------------
// Database-wide lists of table parts: the triggers of all tables

// An entry of a database-wide list: a name and the table it belongs to.
class TMyListItem : public TMetaItem {
  Q_OBJECT
public:
  explicit TMyListItem(TCollection *collection = nullptr);
  ~TMyListItem() override;
  QString TableName() const { return FTableName; }
  void SetTableName(const QString &value) { FTableName = value; }
  TMyDatabase *MyDatabase() const;

private:
  QString FTableName;
};

// A list of table parts across the database, loaded in one statement; a
// sub-object editor refreshes it as a whole after a commit.
class TMyList : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMyList(TMyDatabase *database, TCollectionItemClass itemClass);
  ~TMyList() override;
  TMyListItem *GetItems(int index) const;
  // The entry of that name on that table, or nullptr.
  TMyListItem *FindByName(const QString &name, const QString &tableName) const;
  // The first entry of that name, or nullptr.
  TMyListItem *FindObject(const QString &name) const;
  // Refreshes the names (always, or when never loaded) and lists them.
  void GetNames(TStrings *list, bool refresh);
};

class TMyTriggerItem : public TMyListItem {
  Q_OBJECT
public:
  explicit TMyTriggerItem(TCollection *collection = nullptr);
  ~TMyTriggerItem() override;
  // The trigger object of the table (the table is loaded when it was not);
  // nullptr when the table or the trigger is gone.
  TMyTrigger *GetTrigger() const;
  TMyTriggerType TrigType() const { return FTrigType; }
  TMyTriggerEvent Event() const { return FEvent; }

private:
  friend class TMyTriggerList;
  TMyTriggerType FTrigType = TMyTriggerType::myttBefore;
  TMyTriggerEvent FEvent = myteInsert;
};

// All triggers of the database (its TriggerList); trigger names are unique
// in a database.
class TMyTriggerList : public TMyList {
  Q_OBJECT
public:
  explicit TMyTriggerList(TMyDatabase *database);
  ~TMyTriggerList() override;
  TMyTriggerItem *GetItems(int index) const;
  // The entry of that trigger, or nullptr.
  TMyTriggerItem *FindByName(const QString &name) const;
  TMyTriggerItem *FindByName(const QString &name, const QString &tableName) const;
  // The trigger object of that name, or nullptr.
  TMyTrigger *Find(const QString &name) const;

protected:
  TMetaNamedItem *CreateLoadedItem(const TMetaNameEntry &entry) override;

private:
  friend class TMyTriggerListLoader;
  struct TRow {
    QString Table;
    TMyTriggerType Timing = TMyTriggerType::myttBefore;
    TMyTriggerEvent Event = myteInsert;
  };
  void Apply(TMyTriggerItem *entry) const;
  QHash<QString, TRow> FRows; // of the last reading, by trigger name
};

// The trigger rows of MyTriggersSql applied to one table's triggers (the
// CREATE TRIGGER texts are read per trigger).
void MyLoadTriggerRows(TMyDatabase &db, TMyTriggers *triggers, const TMyRows &rows,
                       const QString &table);

// ---------------------------------------------------------------------------
// Reports kept with the database: rows of the table brnreports (kind 31)
// and ".fr3" files of the report folder (kind 32)

class TMyReport : public TMetaReport {
  Q_OBJECT
public:
  explicit TMyReport(TCollection *collection = nullptr);
  ~TMyReport() override;
  TMyDatabase *MyDatabase() const;
  // The file of a file report: the report folder, the name and ".fr3".
  // Raises EFileReport for a name that would leave the folder.
  QString FileName() const;
  // The template as text (the stream's bytes read as UTF-8).
  QString Template() const;
  // Replaces the template (its UTF-8 bytes) and records the change.
  void SetTemplate(const QString &text);
  // The template in the stream was changed in place: record it.
  void TemplateChanged();

  // Commit writes a database report with one script through the database's
  // batch execution: INSERT for a new report, the rename's UPDATE before
  // the template's, a DELETE for a dropped one (a drop wins). A file report
  // is written, moved or put into the trash. A dropped file report that is
  // freed before its commit deletes its file.

protected:
  void DoRefresh() override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void ExecuteScript(const QString &script) override;

  void SaveState() override;
  void RestoreState() override;

private:
  void CommitFile();
  QString FileNameOf(const QString &name) const;
  QPointer<TMyDatabase> FDatabase; // also while dropped and out of the collection
  QByteArray FSavedTemplate;
  // The file this report was last read from or written to; freeing a
  // dropped file report deletes it without asking the database.
  mutable QString FKnownFileName;
};

class TMyReports : public TMetaReports {
  Q_OBJECT
public:
  explicit TMyReports(TMyDatabase *database);
  ~TMyReports() override;
  TMyReport *GetItems(int index) const;
  TMyReport *FindByName(const QString &name, int kind) const;
  TMyReport *Add();
  // The database is connected and holds the table brnreports.
  bool IsReportTableAvailable() const;
  // The report folder (the database's ReportDir).
  QString ReportDir() const;
  // The table exists but the account may not read it: only the file
  // reports are listed.
  bool AccessDeniedToMetadata() const { return FAccessDenied; }

private:
  friend class TMyReportsLoader;
  bool FAccessDenied = false;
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

// ---------------------------------------------------------------------------
// The registered database and the host

// The tunnel settings of a registration or host: the SSH server that
// forwards a local port to the MySQL server, or the URL of the HTTP tunnel
// script. The SSH password is stored enciphered only; the key's pass phrase
// lives in memory only.
struct TMyTunnelSettings {
  QString SSHHost = QStringLiteral("localhost");
  int SSHPort = 22;
  QString SSHLogin, SSHPassword, SSHKeyFile;
  bool SSHUseKeyFile = false;
  QString SSHPassPhrase;
  int SSHListenPort = 0; // the local port of the open forward, 0 when closed
  QString HttpProxy;
};

// Opens what the connection type asks for and points the session
// parameters at it: for SSH the forward to the parameters' host and port
// (asking for a key's pass phrase through the hook when needed; a refused
// prompt aborts), after which the session connects to 127.0.0.1 and the
// local port; for HTTP the tunnel script's URL. Direct connections are left
// as they are.
void OpenMyTunnel(TDBConnectionType type, ISSHTunnel *tunnel, IHttpTunnel *http, QObject *sender,
                  TMySessionParams &params);
// Releases an open SSH forward of the tunnel.
void CloseMyTunnel(ISSHTunnel *tunnel);

// The tunnel settings of a registered database or host behind the tunnel
// interfaces; whether a tunnel is used follows the owner's connection type.
class TMyTunnelAccess : public ISSHTunnel, public IHttpTunnel {
public:
  QString SSHLogin() override { return FTunnel.SSHLogin; }
  void SetSSHLogin(const QString &v) override { FTunnel.SSHLogin = v; }
  QString SSHPassword() override { return FTunnel.SSHPassword; }
  void SetSSHPassword(const QString &v) override { FTunnel.SSHPassword = v; }
  QString SSHHost() override { return FTunnel.SSHHost; }
  void SetSSHHost(const QString &v) override { FTunnel.SSHHost = v; }
  int SSHPort() override { return FTunnel.SSHPort; }
  void SetSSHPort(int v) override { FTunnel.SSHPort = v; }
  QString SSHKeyFile() override { return FTunnel.SSHKeyFile; }
  void SetSSHKeyFile(const QString &v) override { FTunnel.SSHKeyFile = v; }
  QString SSHPassPhrase() override { return FTunnel.SSHPassPhrase; }
  void SetSSHPassPhrase(const QString &v) override { FTunnel.SSHPassPhrase = v; }
  int SSHListenPort() override { return FTunnel.SSHListenPort; }
  void SetSSHListenPort(int v) override { FTunnel.SSHListenPort = v; }
  bool SSHUseKeyFile() override { return FTunnel.SSHUseKeyFile; }
  void SetSSHUseKeyFile(bool v) override { FTunnel.SSHUseKeyFile = v; }
  QString HttpProxy() override { return FTunnel.HttpProxy; }
  void SetHttpProxy(const QString &v) override { FTunnel.HttpProxy = v; }
  const TMyTunnelSettings &TunnelSettings() const { return FTunnel; }
  void SetTunnelSettings(const TMyTunnelSettings &v) { FTunnel = v; }

protected:
  TMyTunnelSettings FTunnel;
};

class TMyDatabase : public TServObjDatabase, public TMyTunnelAccess {
  Q_OBJECT
  Q_PROPERTY(QString NamedPipe MEMBER FNamedPipe)
  Q_PROPERTY(QString SSHHost READ SSHHost WRITE SetSSHHost)
  Q_PROPERTY(int SSHPort READ SSHPort WRITE SetSSHPort)
  Q_PROPERTY(QString SSHLogin READ SSHLogin WRITE SetSSHLogin)
  Q_PROPERTY(QString EncryptedSSHPassword READ EncryptedSSHPassword WRITE SetEncryptedSSHPassword)
  Q_PROPERTY(QString SSHKeyFile READ SSHKeyFile WRITE SetSSHKeyFile)
  Q_PROPERTY(bool SSHUseKeyFile READ SSHUseKeyFile WRITE SetSSHUseKeyFile)
  Q_PROPERTY(QString HttpProxy READ HttpProxy WRITE SetHttpProxy)
  Q_PROPERTY(int ClientEncoding MEMBER FClientEncoding)
  Q_PROPERTY(bool Compress MEMBER FCompress)
  Q_PROPERTY(bool Interactive MEMBER FInteractive)
  Q_PROPERTY(bool UseQuotes MEMBER FUseQuotes)
  Q_PROPERTY(bool QuoteUserNames MEMBER FQuoteUserNames)
  Q_PROPERTY(bool UseIStoRefreshMetadata MEMBER FUseIStoRefreshMetadata)
  Q_PROPERTY(bool SSL MEMBER FSSL)
  Q_PROPERTY(QString SSLCA MEMBER FSSLCA)
  Q_PROPERTY(QString SSLCert MEMBER FSSLCert)
  Q_PROPERTY(QString SSLKey MEMBER FSSLKey)
  Q_PROPERTY(int ConnectTimeout MEMBER FConnectTimeout)
  Q_PROPERTY(int PerformanceOptions MEMBER FPerformanceOptions)
public:
  // Members of PerformanceOptions.
  enum TMyPerformanceOption { mpoReconnect = 0x01, mpoLinuxLineBreak = 0x02 };
  explicit TMyDatabase(TCollection *collection = nullptr);
  ~TMyDatabase() override;

  QString NamedPipe() const { return FNamedPipe; }
  void SetNamedPipe(const QString &v) { FNamedPipe = v; }
  // A TMyCharsetType code; 0 means utf8mb4.
  int ClientEncoding() const { return FClientEncoding; }
  void SetClientEncoding(int v) { FClientEncoding = v; }
  bool UseQuotes() const { return FUseQuotes; }
  void SetUseQuotes(bool v) { FUseQuotes = v; }
  bool UseIStoRefreshMetadata() const { return FUseIStoRefreshMetadata; }
  void SetUseIStoRefreshMetadata(bool v) { FUseIStoRefreshMetadata = v; }
  bool SSL() const { return FSSL; }
  void SetSSL(bool v) { FSSL = v; }
  void SetConnectTimeout(int seconds) { FConnectTimeout = seconds; }

  TMySqlMetaSession &Session() const { return *FSession; }
  TZMySqlDatabase *Connection() const;
  TZMySqlTransact *Transaction() const;

  const TMyServerInfo &ServerInfo() const { return FServerInfo; }
  int ServerVersion() const { return FServerInfo.ServerVersion; }
  QString ServerString() const { return FServerInfo.ServerString; }
  int ConnectionWaitTimeout() const { return FServerInfo.ConnectionWaitTimeout; }
  bool LowerCaseTableNames() const { return FServerInfo.LowerCaseTableNames != 0; }
  bool IsSSLConnect() const { return FServerInfo.SSL; }
  // Never null: answers for version 0 before the first connection.
  TMySqlSupportedFeaturesPtr SupportedFeatures() const { return FSupportedFeatures; }
  TMySqlEscapeMode EscapeMode() const { return FServerInfo.EscapeMode(); }
  // The path the loaders take.
  bool UseIS() const { return FUseIStoRefreshMetadata; }

  void ExecQuery(const QString &sql) override;
  TMyRows ReadRows(const QString &sql);
  void AssignProperties(TMetaDatabase *source) override;

  // Session operations. ExecBatch runs the statements of a script one by
  // one, split as the server reads them (quotes, comments, stored-program
  // bodies, DELIMITER lines), and stops at the first failing one with
  // EMyBatchError, which names it.
  void ExecBatch(const QString &sql) override;
  // Stops the statement running in that server thread: "KILL QUERY %d"
  // where the server has it, else "KILL %d"; on the database's own session.
  void KillQuery(unsigned long threadId);
  // Raises the data-access error when the connection is lost; nothing over
  // the HTTP tunnel.
  void PingServer();
  // Reopens a lost session (restarting the SSH tunnel when it is down) and
  // puts back its character set, sql_mode and lock-wait timeout; raises the
  // lost-connection error instead when the session held an open
  // transaction, table locks, temporary tables or debugger state.
  void SafeReconnect();
  // The metadata lock-wait timeout of the database's sessions (seconds; 0:
  // the server's own).
  void SetLockWaitTimeout(int seconds);
  int LockWaitTimeout() const { return FLockWaitTimeout; }
  int ConnectTimeout() const { return FConnectTimeout; }
  // Asks the server to shut down.
  void ShutdownServer();
  // The server thread of the database's session (taken anew on reconnect).
  unsigned long ThreadId() const;
  // "PerformanceOptions": reopen lost sessions by themselves; write Unix
  // line breaks into text fields.
  int PerformanceOptions() const { return FPerformanceOptions; }
  void SetPerformanceOptions(int v) { FPerformanceOptions = v; }
  bool ReconnectEnabled() const { return (FPerformanceOptions & mpoReconnect) != 0; }

  // --- tunnels (ISSHTunnel, IHttpTunnel)
  bool SSHEnabled() override { return DBConnectionType() == dbctSSH; }
  void SetSSHEnabled(bool v) override;
  bool HttpProxyEnable() override { return DBConnectionType() == dbctHTTP; }
  void SetHttpProxyEnable(bool v) override;
  // The SSH password as stored: enciphered.
  QString EncryptedSSHPassword() const;
  void SetEncryptedSSHPassword(const QString &value);
  // Copies the connection settings, tunnels included, into a host (in
  // memory only: host objects are never stored).
  void PrepareHostInfo(THost *host) override;
  // A connection with the registration's settings (tunnel included) that
  // is not kept; raises on failure.
  void TestConnect() override;
  // The same server connection and session settings: host settings, the
  // database name, SSL switch and files, Interactive, UseIStoRefreshMetadata,
  // Compress, UseTransactions and ClientEncoding.
  bool IsDBConnectionInfoEqual(TMyDatabase *other);
  // The same host, port, named pipe, login, password, connection type and
  // tunnel settings.
  bool IsHostConnectionInfoEqual(TMyDatabase *other);

  // The server's engines, read once per connection.
  const QList<TMyEngineInfo> &Engines();
  // False when not connected; MyISAM always; else the engine is in the
  // server's list with support YES or DEFAULT.
  bool IsEngineSupported(const QString &engine);
  // The engine marked DEFAULT; MyISAM when none is.
  QString DefaultStorageEngine();
  // False over the HTTP tunnel; else the server has a transactional engine.
  bool IsTransactSupported();
  bool GetIsTransactSupported() { return IsTransactSupported(); }
  TMyCollations &Collations() { return FCollations; }

  TMyTables *Tables() const { return FTables; }
  TMyViews *Views() const { return FViews; }
  TMyProcedures *Procedures() const { return FProcedures; }
  TMyFunctions *Functions() const { return FFunctions; }
  TMyEvents *Events() const { return FEvents; }
  TMyUDFs *UDFs() const { return FUDFs; }
  // All triggers of the database, by name and table.
  TMyTriggerList *TriggerList() const;
  TMyReports *MyReports();

  // The schema's default character set and collation and its CREATE
  // DATABASE text, read on first use while connected (RefreshDefinition
  // reads them again). The setters record a modification of the schema.
  QString DBCharacterSet() const;
  QString DBCollation() const;
  void SetDBCharacterSet(const QString &value);
  void SetDBCollation(const QString &value);
  void RefreshDefinition();
  // Refreshes every collection; the schema's definition and the trigger
  // list are read again on their next use.
  void Refresh() override;
  void GetDefinition(QString &text) const { text = TMetaObject::GetDefinition(); }

  // --- DDL of the schema and the options of generated definitions
  // (MySQLMetaTableDdl.cpp)
  enum TMyDefFlag { myfdExcludePriKeyInFieldDef = 1 << 0, myfdExcludeAutoIncInFieldDef = 1 << 1 };
  unsigned DefGlags() const { return FDefGlags; }
  void SetDefGlags(unsigned value) { FDefGlags = value; }
  // Above 0: table comments in generated definitions are cut to that many
  // characters, and table definitions are written by the definition builder.
  int TrimCommentsLength() const { return FTrimCommentsLength; }
  void SetTrimCommentsLength(int value) { FTrimCommentsLength = value; }
  // Generated column definitions leave the inline UNIQUE out.
  bool ForDBComparer() const { return FForDBComparer; }
  void SetForDBComparer(bool value) { FForDBComparer = value; }
  // The schema's name on the server as a rename would change it ("RENAME
  // DATABASE", only on servers that have it).
  QString SchemaName() const { return FSchemaName.isEmpty() ? Name() : FSchemaName; }
  void SetSchemaName(const QString &value);
  // The capability set that change scripts are written for: the connected
  // server's unless one is set (a script meant for another server).
  TMySqlSupportedFeaturesPtr ScriptFeatures() const {
    return FScriptFeatures ? FScriptFeatures : FSupportedFeatures;
  }
  void SetScriptFeatures(TMySqlSupportedFeaturesPtr value) { FScriptFeatures = std::move(value); }
  // CREATE DATABASE with the schema's defaults.
  QString GetCreateDatabaseSQL(const IMySqlSupportedFeatures &features) const;

  std::unique_ptr<TServObjHost> CreateHostObject() override;

  // --- scripts and server commands (MySQLMetaObjectDdl.cpp)
  TMyScriptOptions ScriptOptions() const { return FScriptOptions; }
  void SetScriptOptions(TMyScriptOptions value) { FScriptOptions = value; }
  // Answers for that server without connecting: generated scripts of a
  // model that is built in memory (a copy, a comparison) follow it.
  void SetOfflineServerInfo(const TMyServerInfo &info);
  // One FLUSH statement per member, in option order, run as one batch on
  // the database's session; nothing for an empty set. FLUSH TABLES WITH
  // READ LOCK would block every write on the server for as long as this
  // shared session lives, so it is left out: the answer is then the warning
  // to show (empty otherwise), and FlushTablesWithReadLock gives the lock on
  // a session of its own.
  QString Flush(TMyFlushObjects objects);
  // "FLUSH TABLES WITH READ LOCK;" on a new session of this registration;
  // the lock lasts until the object is released ("UNLOCK TABLES", then the
  // session is closed). With a time-out the FLUSH waits at most that many
  // seconds for statements that hold tables.
  std::unique_ptr<TMyGlobalReadLock> FlushTablesWithReadLock(int lockWaitTimeoutSeconds = 0);

  // Every dependency pair of the database's tables, views, procedures,
  // functions, events and UDFs: entry i of `objects` depends on entry i of
  // `dependsOn`; each entry carries its TMyDepObjType as its object.
  // Sub-objects (triggers, and with showSubObjects foreign keys) are named
  // "table.name"; names in other databases carry the database and "..".
  // The lists are refreshed first when they were never loaded.
  void GetAllDependencies(TStrings *objects, TStrings *dependsOn, bool showSubObjects);
  // The names the definitions of this database may refer to.
  TMyKnownNames KnownNames() const;

protected:
  void DoConnect() override;
  void DoDisconnect() override;
  TMetaReports *CreateReports() override;
  QString DoGetDefinition() const override;
  void SaveState() override;
  void RestoreState() override;

private:
  void EnsureDefinition() const;
  QString FNamedPipe, FSSLCA, FSSLCert, FSSLKey;
  int FClientEncoding = 0;
  bool FCompress = false, FInteractive = false, FUseQuotes = true, FQuoteUserNames = true;
  bool FUseIStoRefreshMetadata = false, FSSL = false;
  int FConnectTimeout = 0;
  int FLockWaitTimeout = 0;
  int FPerformanceOptions = mpoReconnect;
  std::unique_ptr<TMySqlMetaSession> FSession;
  TMyServerInfo FServerInfo;
  TMySqlSupportedFeaturesPtr FSupportedFeatures;
  QList<TMyEngineInfo> FEngines;
  bool FEnginesLoaded = false;
  TMyCollations FCollations{this};
  TMyTables *FTables;
  TMyViews *FViews;
  TMyProcedures *FProcedures;
  TMyFunctions *FFunctions;
  TMyEvents *FEvents;
  TMyUDFs *FUDFs;
  mutable std::unique_ptr<TMyTriggerList> FTriggerList;
  mutable QString FDBCharacterSet, FDBCollation, FDBCreateText;
  mutable bool FDBDefinitionLoaded = false;
  mutable bool FDBReloadAfterChange = false;
  QString FSavedDBCharacterSet, FSavedDBCollation;
  TMyScriptOptions FScriptOptions = 0;
  unsigned FDefGlags = 0;
  int FTrimCommentsLength = 0;
  bool FForDBComparer = false;
  QString FSchemaName;
  TMySqlSupportedFeaturesPtr FScriptFeatures;

protected:
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void CommitSucceeded() override;
};

// The global read lock of FLUSH TABLES WITH READ LOCK, held on a session of
// its own; Release (or the destructor) runs "UNLOCK TABLES" and closes it.
class TMyGlobalReadLock {
public:
  explicit TMyGlobalReadLock(TMyDatabase *source, int lockWaitTimeoutSeconds = 0);
  ~TMyGlobalReadLock();
  TMyGlobalReadLock(const TMyGlobalReadLock &) = delete;
  TMyGlobalReadLock &operator=(const TMyGlobalReadLock &) = delete;
  bool Held() const { return FHeld; }
  // The server thread that holds the lock.
  unsigned long ThreadId() const;
  void Release();

private:
  std::unique_ptr<TMyDatabase> FSession;
  bool FHeld = false;
};

// ---------------------------------------------------------------------------
// Accounts, roles and their grants, as the host loads them

class TMyHost;

// The privileges of one column of a table grant.
struct TMyColumnGrant {
  QString ColumnName;
  QList<TMyPrivilege> Privileges;
  // Granted or revoked since the pending changes were last forgotten.
  QList<TMyPrivilege> Added, Removed;
};

class TMyGrants;
class TMyGlobalGrant;

// The privileges an account or role holds on one target: *.*, a database
// (object "*"), a table or view, a procedure or a function.
class TMyGrant {
public:
  TMyGrant(TMyDBObject kind, const QString &objectName, const QString &dbName);
  virtual ~TMyGrant() = default;
  TMyDBObject ObjectKind() const { return FKind; }
  QString DBName() const { return FDBName; }
  QString ObjectName() const { return FObjectName; }
  const QList<TMyPrivilege> &Privileges() const { return FPrivileges; }
  bool HasPrivilege(TMyPrivilege privilege) const { return FPrivileges.contains(privilege); }
  // Keywords of privileges the model has no value for, as the server wrote
  // them ("DELETE HISTORY"); kept so that nothing granted is lost.
  const QStringList &OtherPrivileges() const { return FOtherPrivileges; }
  const QList<TMyColumnGrant> &ColumnGrants() const { return FColumnGrants; }
  const TMyColumnGrant *FindColumnGrant(const QString &column) const;
  bool WithGrantOption() const { return FPrivileges.contains(myprGrant); }
  // The SSL requirement and limits; only the global grant has them.
  QString RequireBy() const { return FRequireBy; }
  QString Cipher() const { return FCipher; }
  QString Issuer() const { return FIssuer; }
  QString Subject() const { return FSubject; }
  qint64 MaxQueries() const { return FMaxQueries; }
  qint64 MaxUpdates() const { return FMaxUpdates; }
  qint64 MaxConnections() const { return FMaxConnections; }
  qint64 MaxUserConnections() const { return FMaxUserConnections; }

  // --- pending changes; nothing reaches the server before TMyGrants::Apply

  static QString GetPrivilegeAsString(TMyPrivilege privilege) {
    return ::GetPrivilegeAsString(privilege);
  }
  // Records the privilege as granted or revoked. GRANT OPTION is a privilege
  // of its own: ALL PRIVILEGES neither holds nor drops it. Undoing a change
  // that is still pending only forgets it.
  void GrantPrivilege(TMyPrivilege privilege);
  void RevokePrivilege(TMyPrivilege privilege);
  // The same on one column of a table grant (created when missing).
  void GrantColumnPrivilege(TMyPrivilege privilege, const QString &column);
  void RevokeColumnPrivilege(TMyPrivilege privilege, const QString &column);
  const QList<TMyPrivilege> &AddedPrivileges() const { return FAdded; }
  const QList<TMyPrivilege> &RemovedPrivileges() const { return FRemoved; }
  bool OptionsChanged() const { return FOptionsChanged; }
  bool Modified() const;
  // False forgets the recorded grants, revokes and changed options.
  void SetModified(bool value);
  TMyGrants *Grants() const { return FOwner; }
  TMyGlobalGrant *AsGlobalGrant();

  // The GRANT statement of the current privileges (with privileges the
  // model does not know, as the server named them).
  QString GetDefinition() const;
  QString Definition() const { return GetDefinition(); }
  // REVOKE of what was removed, a blank line, GRANT of what was added;
  // empty when nothing changed.
  QString GetChangeScript() const;

protected:
  // The parts of the statements; see the .cpp file.
  QString ObjectText() const;
  QString PrivilegeText(const QList<TMyPrivilege> &privileges, int columnSet, bool forRevoke,
                        bool withOthers) const;
  QString GrantText(const QList<TMyPrivilege> &privileges, int columnSet, bool withOthers,
                    bool limitsToSend) const;
  virtual QString OptionsText(bool withGrantOption, bool limitsToSend) const;
  virtual QString AlterUserText(bool onlyWhenSet) const;
  QList<TMyPrivilege> ApplicablePrivileges() const;
  bool HasAllPrivileges() const { return FPrivileges.contains(myprAllPrivileges); }

private:
  friend class TMyGrants;
  friend class TMyGlobalGrant;
  void AddPrivilege(const TMyGrantPrivilege &privilege);
  TMyGrants *FOwner = nullptr;
  QList<TMyPrivilege> FAdded, FRemoved;
  bool FOptionsChanged = false;
  TMyDBObject FKind;
  QString FObjectName, FDBName;
  QList<TMyPrivilege> FPrivileges;
  QStringList FOtherPrivileges;
  QList<TMyColumnGrant> FColumnGrants;
  QString FRequireBy = QStringLiteral("NONE"), FCipher, FIssuer, FSubject;
  qint64 FMaxQueries = 0, FMaxUpdates = 0, FMaxConnections = 0, FMaxUserConnections = 0;
};

// The *.* grant of an account: its privileges, the SSL requirement and the
// limits. Each setter marks the options changed when the value differs.
class TMyGlobalGrant : public TMyGrant {
public:
  TMyGlobalGrant() : TMyGrant(mydboGlobal, QString(), QString()) {}
  static QString GetRequireByAsString(TMyRequireBy value);
  // NONE for a requirement by conditions (cipher, issuer, subject).
  TMyRequireBy GetRequireBy() const;
  void SetRequireBy(TMyRequireBy value);
  QString GetRequireByParams(TMyRequireByParam index) const;
  void SetRequireByParams(TMyRequireByParam index, const QString &value);
  void SetMaxQueries(qint64 value);
  void SetMaxUpdates(qint64 value);
  void SetMaxConnections(qint64 value);
  void SetMaxUserConnections(qint64 value);
  // "REQUIRE ... " as GRANT takes it.
  QString RequireText() const;
  // The limits, each on a line of its own.
  QString LimitsText() const;

protected:
  QString OptionsText(bool withGrantOption, bool limitsToSend) const override;
  QString AlterUserText(bool onlyWhenSet) const override;
};

class TMyUser;

// The grants of one account or role, from SHOW GRANTS.
class TMyGrants {
public:
  explicit TMyGrants(TMyUser *user) : FUser(user) {}
  void Refresh();
  int Count() const { return int(FItems.size()); }
  TMyGrant *GetItems(int index) const { return FItems.at(size_t(index)).get(); }
  // mydboGlobal looks up "*"."*", mydboDatabase the database with "*".
  TMyGrant *FindByName(const QString &dbName, const QString &objectName, TMyDBObject kind) const;
  // The *.* grant, or nil.
  TMyGlobalGrant *FindGlobalGrant() const;
  TMyUser *User() const { return FUser; }
  // The grant of that target, created when missing.
  TMyGrant *Add(TMyDBObject kind, const QString &dbName, const QString &objectName) {
    return Ensure(kind, dbName, objectName);
  }
  // The definitions of all grants, separated by blank lines.
  QString GetScript() const;
  QString Script() const { return GetScript(); }
  bool Modified() const;
  void SetModified(bool value);
  // The change scripts of all grants and "FLUSH PRIVILEGES;".
  QString GetChangeScript() const;
  // Runs the change scripts on the host, grant by grant, then "FLUSH
  // PRIVILEGES;"; a grant whose statements ran has no pending changes any
  // more, so after an error the model still equals the server and the
  // failed change stays pending. The server's error is raised.
  void Apply();
  // Roles granted to the account, the default role (MariaDB) and the
  // accounts it may proxy, as 'user'@'host' lines.
  const QStringList &Roles() const { return FRoles; }
  const QStringList &DefaultRoles() const { return FDefaultRoles; }
  const QList<TMyGrantLine> &ProxyGrants() const { return FProxyGrants; }
  // Reads one SHOW GRANTS line into the list; false for a text that is no
  // grant line.
  bool AddGrantLine(const QString &line);

private:
  TMyGrant *Ensure(TMyDBObject kind, const QString &dbName, const QString &objectName);
  TMyUser *FUser;
  std::vector<std::unique_ptr<TMyGrant>> FItems;
  QStringList FRoles, FDefaultRoles;
  QList<TMyGrantLine> FProxyGrants;
};

// An account ('user'@'host') or, on MariaDB, a role (no host).
class TMyUser {
public:
  TMyUser(TMyHost *host, const QString &name, const QString &hostName, bool isRole);
  QString Name() const { return FName; }
  QString Host() const { return FHostName; }
  bool IsRole() const { return FIsRole; }
  TMyHost *MyHost() const { return FHost; }
  // 'user'@'host' with both parts as string literals; a role's name alone.
  QString FullUserName() const;
  TMyGrants &Grants() { return FGrants; }
  const TMyGrants &Grants() const { return FGrants; }
  void Refresh() { FGrants.Refresh(); }

  // --- pending changes, applied by Apply
  // A changed name or host of an existing account is a rename.
  void SetName(const QString &value) { FName = value; }
  void SetHost(const QString &value) { FHostName = value; }
  // Records a password change (the password of a new account); the text is
  // kept only until it was sent.
  void SetPassword(const QString &value);
  // Records that the account is to be dropped.
  void Drop() { FDropped = true; }
  bool IsNew() const { return FNew; }
  bool Dropped() const { return FDropped; }
  bool Renamed() const;
  bool PasswordChanged() const { return FPasswordChanged; }
  bool Modified() const;
  // The account as the server knows it now.
  QString OldName() const { return FOldName; }
  QString OldHost() const { return FOldHost; }
  QString OldFullUserName() const;
  // The account's change script: a rename first, then the new account, a
  // new password or the drop, separated by blank lines.
  QString GetScript() const;
  QString Script() const { return GetScript(); }
  // The statements that drop the account as the server knows it.
  QString GetDropSQL() const;
  // Runs the change script on the host step by step (a step that ran is no
  // longer pending), then TMyGrants::Apply.
  void Apply();
  // Find the grant of the target (routines: a second try with the names in
  // lower case), create it when missing and record the change on it.
  void GrantPrivilege(TMyPrivilege privilege, const QString &dbName, TMyDBObject kind,
                      const QString &objectName);
  void RevokePrivilege(TMyPrivilege privilege, const QString &dbName, TMyDBObject kind,
                       const QString &objectName);
  // The same on a column of the table grant.
  void GrantPrivilege(TMyPrivilege privilege, const QString &dbName, const QString &columnName,
                      const QString &objectName);
  void RevokePrivilege(TMyPrivilege privilege, const QString &dbName, const QString &columnName,
                       const QString &objectName);

private:
  friend class TMyUsers;
  struct TStep {
    QString Sql;
    int Kind;
  };
  QList<TStep> Steps() const;
  TMyGrant *TargetGrant(const QString &dbName, TMyDBObject kind, const QString &objectName);
  TMyHost *FHost;
  QString FName, FHostName;
  bool FIsRole;
  TMyGrants FGrants{this};
  QString FOldName, FOldHost, FPassword;
  bool FNew = false, FDropped = false, FPasswordChanged = false;
};

class TMyUsers {
public:
  explicit TMyUsers(TMyHost *host) : FHost(host) {}
  // Reloads the accounts and, on MariaDB, the roles (kept apart from the
  // accounts); grants load per account on Refresh of the account. Without
  // read access to the server's user table the list holds the current
  // account only. The accounts and roles are made anew: pointers to
  // earlier items are no longer valid.
  void Refresh();
  void RefreshNames() { Refresh(); }
  void Clear();
  int Count() const { return int(FItems.size()); }
  TMyUser *GetItems(int index) const { return FItems.at(size_t(index)).get(); }
  TMyUser *FindByName(const QString &name, const QString &host) const;
  int RoleCount() const { return int(FRoles.size()); }
  TMyUser *GetRoles(int index) const { return FRoles.at(size_t(index)).get(); }
  TMyUser *FindRole(const QString &name) const;
  // 'user'@'host' of every account, reloaded.
  QStringList GetNames();
  // The privileges the server names in SHOW PRIVILEGES, read on first use.
  const QList<TMyPrivilege> &KnownPrivileges() const { return FKnownPrivileges; }
  // For scripts without a server.
  void SetKnownPrivileges(const QList<TMyPrivilege> &value) {
    FKnownPrivileges = value;
    FKnownLoaded = true;
  }
  // A new, empty account with its global grant; created on the server by
  // its Apply.
  TMyUser *Add();

private:
  TMyHost *FHost;
  std::vector<std::unique_ptr<TMyUser>> FItems, FRoles;
  QList<TMyPrivilege> FKnownPrivileges;
  bool FKnownLoaded = false;
};

// ---------------------------------------------------------------------------
// Host-level objects: federated servers, and the tablespaces and log-file
// groups of NDB cluster servers

// An object of the server rather than of a database (so no database
// item); its collection belongs to the host, and its changes run on the
// host's session.
class TMyHostItem : public TMetaObject {
  Q_OBJECT
public:
  explicit TMyHostItem(TCollection *collection = nullptr);
  ~TMyHostItem() override;
  TMyHost *GetHost() const;
  // Runs the drop statement on the host; on success the item leaves its
  // collection and is freed.
  void Drop();

protected:
  void ExecuteScript(const QString &script) override;
};

// A data file of a tablespace or an undo file of a log-file group.
class TMyBaseClusterFile : public TMetaItem {
  Q_OBJECT
public:
  explicit TMyBaseClusterFile(TCollection *collection = nullptr);
  ~TMyBaseClusterFile() override;
  // Bytes; -1 for the server's default size.
  qint64 InitialSize() const { return FInitialSize; }
  void SetInitialSize(qint64 value);
  // The tablespace or log-file group the file belongs to; still known
  // while a dropped file waits for its owner's commit.
  TMyHostItem *OwnerItem() const;

protected:
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  qint64 FInitialSize = -1, FSavedInitialSize = -1;
  QPointer<TMyHostItem> FOwnerItem;
};

class TMyBaseClusterFiles : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyBaseClusterFiles(TMyHostItem *owner);
  ~TMyBaseClusterFiles() override;
  TMyBaseClusterFile *GetItems(int index) const;
  TMyBaseClusterFile *FindByName(const QString &name) const;
  // A new file, a pending creation committed by itself.
  TMyBaseClusterFile *Add();
  // A file of the object as the server lists it (no pending creation).
  TMyBaseClusterFile *AddLoaded(const QString &name, qint64 initialSize);
};

class TMyTablespace : public TMyHostItem {
  Q_OBJECT
public:
  explicit TMyTablespace(TCollection *collection = nullptr);
  ~TMyTablespace() override;
  // Bytes; 0 when not set.
  qint64 ExtentSize() const { return FExtentSize; }
  void SetExtentSize(qint64 value);
  TMyBaseClusterFiles *DataFiles() const { return FDataFiles; }
  QString LogFileGroupName() const { return FLogFileGroupName; }
  void SetLogFileGroupName(const QString &value);
  // The storage engine as the server names it ("ndbcluster").
  QString Engine() const { return FEngine; }
  void SetEngine(const QString &value) { FEngine = value; }

protected:
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  qint64 FExtentSize = 0, FSavedExtentSize = 0;
  TMyBaseClusterFiles *FDataFiles;
  QString FLogFileGroupName, FSavedLogFileGroupName;
  QString FEngine = QStringLiteral("ndbcluster");
};

class TMyLogFileGroup : public TMyHostItem {
  Q_OBJECT
public:
  explicit TMyLogFileGroup(TCollection *collection = nullptr);
  ~TMyLogFileGroup() override;
  // Bytes; 0 when not set.
  qint64 UndoBufferSize() const { return FUndoBufferSize; }
  void SetUndoBufferSize(qint64 value);
  TMyBaseClusterFiles *UndoFiles() const { return FUndoFiles; }
  QString Engine() const { return FEngine; }
  void SetEngine(const QString &value) { FEngine = value; }

protected:
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

private:
  qint64 FUndoBufferSize = 0, FSavedUndoBufferSize = 0;
  TMyBaseClusterFiles *FUndoFiles;
  QString FEngine = QStringLiteral("ndbcluster");
};

// A federated server definition (a row of mysql.servers). The password is
// the server's secret: it stays in memory, is never part of a message and
// is never stored by the model.
class TMyFederatedServer : public TMyHostItem {
  Q_OBJECT
public:
  explicit TMyFederatedServer(TCollection *collection = nullptr);
  ~TMyFederatedServer() override;
  QString HostName() const { return FValues.HostName; }
  void SetHostName(const QString &value);
  // 0 when not set.
  int Port() const { return FValues.Port; }
  void SetPort(int value);
  QString UserName() const { return FValues.UserName; }
  void SetUserName(const QString &value);
  QString Password() const { return FValues.Password; }
  void SetPassword(const QString &value);
  QString Database() const { return FValues.Database; }
  void SetDatabase(const QString &value);
  QString Socket() const { return FValues.Socket; }
  void SetSocket(const QString &value);
  // The foreign data wrapper; "mysql" for MySQL servers.
  QString Wrapper() const { return FValues.Wrapper; }
  void SetWrapper(const QString &value);

protected:
  void SaveState() override;
  void RestoreState() override;
  // The statements of the pending changes (MySQLMetaHostObjectDdl.cpp).
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;

public:
  struct TValues {
    QString HostName, UserName, Password, Database, Socket, Wrapper = QStringLiteral("mysql");
    int Port = 0;
  };
  // The values as they were before the pending modifications (as loaded,
  // or as last committed); the current ones while nothing is pending.
  const TValues &OriginalValues() const { return FHasSaved ? FSaved : FValues; }

protected:
  void CommitSucceeded() override;

private:
  TValues FValues, FSaved;
  bool FHasSaved = false;
};

// The host's objects of one kind; names are exact and case-sensitive.
class TMyHostItemsCollection : public TMetaCollection {
  Q_OBJECT
public:
  TMyHostItemsCollection(TMyHost *host, TCollectionItemClass itemClass);
  ~TMyHostItemsCollection() override;
  TMyHost *Host() const { return FHost; }
  TMyHostItem *GetItems(int index) const;
  TMyHostItem *Items(int index) const { return GetItems(index); }
  // Refreshes the names (always, or when never loaded) and lists them.
  void GetNames(TStrings *list, bool refresh);
  TMyHostItem *FindByName(const QString &name) const;
  // A new object, a pending creation committed by itself.
  TMyHostItem *AddNew();
  // The account may not read the server's list: the collection is empty.
  bool AccessDeniedToMetadata() const { return FAccessDenied; }

private:
  friend class TMyHostItemsLoader;
  TMyHost *FHost;
  bool FAccessDenied = false;
};

class TMyFederatedServers : public TMyHostItemsCollection {
  Q_OBJECT
public:
  explicit TMyFederatedServers(TMyHost *host);
  TMyFederatedServer *GetItems(int index) const;
  TMyFederatedServer *FindByName(const QString &name) const;
  TMyFederatedServer *Add();
};

class TMyTablespaces : public TMyHostItemsCollection {
  Q_OBJECT
public:
  explicit TMyTablespaces(TMyHost *host);
  TMyTablespace *GetItems(int index) const;
  TMyTablespace *FindByName(const QString &name) const;
  TMyTablespace *Add();
};

class TMyLogFileGroups : public TMyHostItemsCollection {
  Q_OBJECT
public:
  explicit TMyLogFileGroups(TMyHost *host);
  TMyLogFileGroup *GetItems(int index) const;
  TMyLogFileGroup *FindByName(const QString &name) const;
  TMyLogFileGroup *Add();
};

// The NDB objects described by rows of MyClusterFilesSql: data files
// (FILE_TYPE "DATAFILE") make the tablespaces, undo files ("UNDO LOG") the
// log-file groups; a file listed once per data node counts once.
struct TMyClusterFileInfo {
  QString Name;
  qint64 InitialSize = -1;
};
struct TMyTablespaceInfo {
  QString Name, LogFileGroupName, Engine;
  qint64 ExtentSize = 0;
  QList<TMyClusterFileInfo> DataFiles;
};
struct TMyLogFileGroupInfo {
  QString Name, Engine;
  qint64 UndoBufferSize = 0;
  QList<TMyClusterFileInfo> UndoFiles;
};
void MyReadClusterFiles(const TMyRows &rows, QList<TMyTablespaceInfo> &tablespaces,
                        QList<TMyLogFileGroupInfo> &logFileGroups);

class TMyHost : public TServObjHost, public TMyTunnelAccess {
  Q_OBJECT
public:
  explicit TMyHost(TCollection *collection = nullptr);
  ~TMyHost() override;

  TMySqlMetaSession &Session() const { return *FSession; }
  const TMyServerInfo &ServerInfo() const { return FServerInfo; }
  TMySqlSupportedFeaturesPtr SupportedFeatures() const { return FSupportedFeatures; }
  bool IsClusterServer() const { return FServerInfo.ClusterServer; }
  bool GetIsClusterServer() const { return IsClusterServer(); }
  bool UseIStoRefreshMetadata() const { return FUseIS; }
  void SetUseIStoRefreshMetadata(bool v) { FUseIS = v; }
  QString NamedPipe() const { return FNamedPipe; }
  void SetNamedPipe(const QString &v) { FNamedPipe = v; }

  // --- tunnels (ISSHTunnel, IHttpTunnel)
  bool SSHEnabled() override { return DBConnectionType() == dbctSSH; }
  void SetSSHEnabled(bool v) override;
  bool HttpProxyEnable() override { return DBConnectionType() == dbctHTTP; }
  void SetHttpProxyEnable(bool v) override;
  bool UseSSL() const { return FSSL; }
  void SetUseSSL(bool v) { FSSL = v; }
  void SetSSLFiles(const QString &ca, const QString &cert, const QString &key) {
    FSSLCA = ca;
    FSSLCert = cert;
    FSSLKey = key;
  }
  void SetCompress(bool v) { FCompress = v; }
  void SetInteractive(bool v) { FInteractive = v; }
  void SetConnectTimeout(int seconds) { FConnectTimeout = seconds; }

  void ExecQuery(const QString &sql);
  TMyRows ReadRows(const QString &sql);
  // As TMyDatabase::ExecBatch, on the host's session.
  void ExecBatch(const QString &sql) override;
  void PingServer();
  void SafeReconnect();
  // The accounts as (user, host) pairs; MariaDB roles are not among them.
  QList<QPair<QString, QString>> GetAccountNames();
  // The accounts and roles; loaded by Refresh.
  TMyUsers *Users();
  // The host's federated servers, NDB tablespaces and log-file groups
  // (empty lists on servers without them).
  TMyFederatedServers *Servers();
  TMyTablespaces *TableSpaces();
  TMyLogFileGroups *LogFileGroups();
  void GetFedServerNames(TStrings *list, bool refresh);
  void GetLFGNames(TStrings *list, bool refresh);
  void GetTableSpaceNames(TStrings *list, bool refresh);
  // The server accepts SSL connections (have_ssl); asked of the server while
  // connected unless set.
  bool SSLServer();
  void SetSSLServer(bool value) { FSSLServer = value; }
  // The server information without a connection, for scripts written for a
  // given server.
  void SetServerInfo(const TMyServerInfo &info);
  void AssignProperties(THost *source) override;

protected:
  void DoConnect() override;
  void DoDisconnect() override;
  QStringList DoGetDatabaseNames() override;

private:
  std::unique_ptr<TMySqlMetaSession> FSession;
  TMyServerInfo FServerInfo;
  TMySqlSupportedFeaturesPtr FSupportedFeatures;
  bool FUseIS = false;
  QString FNamedPipe;
  std::unique_ptr<TMyUsers> FUsers;
  bool FSSL = false, FCompress = false, FInteractive = false;
  QString FSSLCA, FSSLCert, FSSLKey;
  int FConnectTimeout = 0;
  std::unique_ptr<TMyFederatedServers> FServers;
  std::unique_ptr<TMyTablespaces> FTableSpaces;
  std::unique_ptr<TMyLogFileGroups> FLogFileGroups;
  std::optional<bool> FSSLServer;
};

// Splits a connection text "user:password@host:port/database/table" (an
// optional "mysql://" in front; port "3306" when absent). The user part ends
// at the last "@" and the password starts after the first ":" of it, so a
// password may hold ":", "@" and "/"; every part is percent-decoded (an "@"
// or "/" in a database or table name must be written %40 or %2F). A host in
// brackets is an IPv6 address.
void ParseMySqlConnectionUrl(const QString &text, QString &user, QString &password, QString &table,
                             QString &database, QString &port, QString &host);
// The connection text of the parts, each percent-encoded so that
// ParseMySqlConnectionUrl gives them back unchanged.
QString BuildMySqlConnectionUrl(const QString &user, const QString &password, const QString &host,
                                const QString &port, const QString &database, const QString &table);

// The MySQL repository: its registered databases are TMyDatabase objects.
// Worker threads make their own (no owner) and add to it a copy of the
// window's database, which opens a session of its own.
class TMyRepository : public TMetaRepository {
  Q_OBJECT
public:
  explicit TMyRepository(QObject *owner = nullptr);
  ~TMyRepository() override;
  // A new registration with all settings of the source, tunnel and pass
  // phrase included; the login prompt is off when the source is connected
  // (its login is known). The copy is not connected.
  TMyDatabase *AddDatabaseCopy(TMyDatabase *source);
};

// Reads the server-info record on a connected session.
TMyServerInfo ReadMyServerInfo(TMySqlMetaSession &session);
