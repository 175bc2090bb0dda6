#pragma once

// The MySQL and MariaDB metadata model: the objects of a database (tables
// with their columns, indexes, foreign keys and triggers; views, procedures,
// functions, events, UDFs and reports), the types they are made of, and the
// dependencies between them.

#include "metadata/MySQLMetaServer.h"
#include "metadata/ServObjMeta.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TMyDatabase;
class TMyObjectLists;
class TMyTable;
class TMyPartitions;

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

// The part a column plays in a system-versioned table's period (MariaDB):
// none, or the server's start or end time of each row version
// (GENERATED ALWAYS AS ROW START / ROW END).
enum TMyRowPeriod { mrpNone, mrpRowStart, mrpRowEnd };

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
// A text the server prints from what it keeps (a column type's ENUM or SET
// list, SHOW CREATE TABLE and VIEW, a CHECK or generation expression; they
// hold no comments but versioned ones, which hold code) always writes its
// string literals with backslash escapes, whatever the session's sql_mode;
// the same text with its literals in the notation of a session with this
// escaping, for the statements the model writes in that session.
QString ServerTextInNotation(const QString &text, TMySqlEscapeMode mode);
// A CREATE TABLE or VIEW text of a session under ANSI_QUOTES names things in
// double quotes; the same text with every such name in backquotes, which any
// session reads alike and which is how the model looks up the parts in it. A text whose first name
// is in backquotes (or not quoted) is given back as it is.
QString MyCreateTextInBackquotes(const QString &text);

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
  // The sql_mode a routine, trigger or event was created under, as the
  // server reports it; unset for other objects and for new ones, whose
  // scripts run under the session's mode. Every CREATE or ALTER script of an
  // object with a mode switches the session to it and back, and its texts
  // are escaped for it. A change (not while loading) records that the
  // object is created again.
  const std::optional<QString> &SqlMode() const { return FSqlMode; }
  void SetSqlMode(const std::optional<QString> &value);
  // The statements between a switch of the session's sql_mode to the
  // object's and one back to what the session had; unchanged for an object
  // without a mode.
  QStringList InSqlMode(const QStringList &statements) const;
  // The database's script options and escaping (that of its session), with
  // defaults when the item belongs to no database; EscapeMode is that of
  // the object's sql_mode when it has one, for the texts that run under it.
  TMyScriptOptions ScriptOptions() const;
  TMySqlEscapeMode SessionEscapeMode() const;
  TMySqlEscapeMode EscapeMode() const;
  // The name through the one quoting core, following the database's quoting
  // option.
  QString QuoteName(const QString &name) const;
  // The database the item belongs to, or belonged to before it was taken
  // out of its collection (a pending drop is still written for it).
  TMyDatabase *ScriptDatabase() const;
  void SetCollection(TCollection *value) override;
  // Refresh() with the database-wide lists (views, routines, events) that a
  // refresh of the whole collection reads once for all its objects.
  void RefreshSharing(TMyObjectLists &lists);

  void Assign(TPersistent *source) override;

protected:
  // The lists while RefreshSharing runs; else null, and the object reads
  // its own.
  TMyObjectLists *SharedLists() const { return FSharedLists; }
  QString DoGetDefinition() const override { return FCreateText; }
  void SaveState() override;
  void RestoreState() override;
  // What a change of the sql_mode needs: DROP and CREATE unless the kind
  // writes its new mode with ALTER.
  virtual TModifyAction SqlModeChangeAction() const { return macModify; }

private:
  QString FCreateText;
  QPointer<TMyDatabase> FLastDatabase;
  TMyObjectLists *FSharedLists = nullptr;
  std::optional<QString> FSqlMode, FSavedSqlMode;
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
  // The default is an expression the server evaluates (DEFAULT curdate()),
  // as it was read; a new value typed for it is taken as before.
  bool DefaultIsExpression() const { return FDefaultIsExpression; }
  void SetDefaultExpression(const QString &expression);
  bool OnUpdateCurrentTimestamp() const { return FOnUpdateCurrentTimestamp; }
  void SetOnUpdateCurrentTimestamp(bool value);
  TMyGeneratedFieldType GeneratedType() const { return FGeneratedType; }
  void SetGeneratedType(TMyGeneratedFieldType value);
  QString GeneratedExpression() const { return FGeneratedExpression; }
  void SetGeneratedExpression(const QString &value);
  // The column's own CHECK expression as the server wrote it (the test a
  // JSON column gets, say), read under the column name `column`. Not an
  // edit of the column: it goes with every definition of it, under its
  // name of the moment.
  QString CheckExpression() const { return FCheckExpression; }
  void SetCheckExpression(const QString &expression, const QString &column);
  // The CHECK expression under the name the definition gives the column.
  QString CheckExpressionForDef() const;
  // The column is left out of SELECT * (INVISIBLE), as the server reported
  // it. Not an edit of the column either: every definition of it keeps it.
  bool Invisible() const { return FInvisible; }
  void SetInvisible(bool value) { FInvisible = value; }
  // The column's values are stored compressed (MariaDB's COMPRESSED), as
  // the server reported it. Kept like INVISIBLE: a definition of the column
  // without it would make the server store the values plain again.
  bool Compressed() const { return FCompressed; }
  void SetCompressed(bool value) { FCompressed = value; }
  // In a system-versioned table: the column holds the start or end of each
  // row version (a generated column the server fills), and the column is
  // left out of the versioning (WITHOUT SYSTEM VERSIONING). Both as the
  // server reported them; every definition of the column keeps them.
  TMyRowPeriod RowPeriod() const { return FRowPeriod; }
  void SetRowPeriod(TMyRowPeriod value) { FRowPeriod = value; }
  bool WithoutVersioning() const { return FWithoutVersioning; }
  void SetWithoutVersioning(bool value) { FWithoutVersioning = value; }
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
  // BINARY flags from the type text as the server writes it; the value
  // list is kept in the notation of a session with the escaping `mode`,
  // the one the column's statements run in.
  void SetTypeFromSysData(const QString &typeText, TMySqlEscapeMode mode = emBackslashEscapes);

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
    bool OnUpdateCurrentTimestamp = false, DefaultIsExpression = false;
    TMyGeneratedFieldType GeneratedType = mgftUnknown;
    int Index = -1;
  };
  void Changing();
  TMyFieldType FFieldType = myftUnknown;
  int FSize = -1;
  int FPrecision = -1;
  TMyFieldFlags FFlags = 0;
  QString FValues, FCollation, FDefaultValue, FGeneratedExpression, FTypeAsIs;
  QString FCheckExpression, FCheckColumn;
  bool FInvisible = false;
  bool FCompressed = false;
  TMyRowPeriod FRowPeriod = mrpNone;
  bool FWithoutVersioning = false;
  bool FOnUpdateCurrentTimestamp = false, FDefaultIsExpression = false;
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
  bool Descending = false; // a key part sorted from the highest value down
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
  // The optimizer leaves the index aside (MariaDB's IGNORED), as the server
  // reported it. Not an edit of the index: every definition of it keeps it.
  bool Ignored() const { return FIgnored; }
  void SetIgnored(bool value) { FIgnored = value; }
  // The application-time period the key holds WITHOUT OVERLAPS, as the
  // server reported it; empty for any other key. The parts keep the
  // period's end and start columns, which the server lists among them.
  QString WithoutOverlaps() const { return FWithoutOverlaps; }
  void SetWithoutOverlaps(const QString &period) { FWithoutOverlaps = period; }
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
  bool FIgnored = false;
  QString FWithoutOverlaps;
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

// A table's own CHECK constraint (a column's own CHECK is part of its
// column clause): its name and its whole clause "CONSTRAINT `name` CHECK
// (...)" as the server writes it.
struct TMyCheckConstraint {
  QString Name, Clause;
  bool operator==(const TMyCheckConstraint &) const = default;
};
// The table's own CHECK constraints of a CREATE TABLE text, in their order
// there; each stands on a line of its own.
QList<TMyCheckConstraint> ParseMyCheckConstraints(const QString &createTable);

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
  // The body of a CREATE TRIGGER text, as it was written: the text after
  // FOR EACH ROW and an order (FOLLOWS or PRECEDES a trigger); empty when it
  // has none.
  static QString BodyFromCreateText(const QString &createText);
  // DROP TRIGGER of the old name and CREATE TRIGGER, pending changes or not;
  // CREATE OR REPLACE TRIGGER where the server swaps it in one statement.
  QString GetAlterSQL() override;
  // The trigger keeps its name on a server with CREATE OR REPLACE TRIGGER.
  bool ReplacesInPlace() const;
  // The CREATE text of the trigger as it is on the server now (its
  // Definition before any change), made to run before the trigger that runs
  // after it now: made again after a failed change, it keeps its place in
  // the run order. The plain Definition for a new trigger.
  QString DefinitionInRunOrder() const;
  void Assign(TPersistent *source) override;

protected:
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  // A failed DROP and CREATE that left the trigger dropped creates the old
  // one again as soon as the batch fails.
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;

private:
  // `precedes`: the trigger this one runs before, none for the last.
  QString CreateStatement(const QString &precedes = QString()) const;
  // The trigger that runs right after this one on the server, when the
  // change keeps its time and event; `stored`: after the trigger as the
  // server has it, whatever the change.
  QString NextInRunOrder(bool stored = false) const;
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
  // the next counter: a BIGINT UNSIGNED column takes it up to 2^64-1
  quint64 AutoIncrement = 0;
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
  // The options of the CREATE TABLE text that have no field above (an
  // engine's own ones as `PAGE_COMPRESSED`='1', STATS_PERSISTENT=1,
  // TRANSACTIONAL=1, SEQUENCE=1, ...), each as the server wrote it, in the
  // server's order; a table written from the model takes them as they are.
  QStringList OtherOptions;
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

struct TMyTableRows;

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
  // The table's own CHECK constraints, as the server last reported them.
  const QList<TMyCheckConstraint> &CheckConstraints() const { return FChecks; }
  void SetCheckConstraints(const QList<TMyCheckConstraint> &value) { FChecks = value; }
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
  // The server keeps the old versions of the table's rows (MariaDB's WITH
  // SYSTEM VERSIONING).
  bool SystemVersioned() const { return FSystemVersioned; }
  // The columns of the table's PERIOD FOR SYSTEM_TIME when the table
  // declares them; empty for the server's own hidden ones.
  QString PeriodStartColumn() const { return FPeriodStart; }
  QString PeriodEndColumn() const { return FPeriodEnd; }
  // The table's application-time period (PERIOD FOR name (start, end)) as
  // its CREATE TABLE text declares it; empty when it has none.
  QString AppPeriodName() const { return FAppPeriodName; }
  QString AppPeriodStartColumn() const { return FAppPeriodStart; }
  QString AppPeriodEndColumn() const { return FAppPeriodEnd; }
  // The table's PARTITION BY SYSTEM_TIME clause as the server wrote it
  // (history partitions, which the partition model does not take apart);
  // empty for other tables.
  QString SystemTimePartitioning() const { return FSystemTimePartitioning; }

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
  // The CREATE TABLE text for reports and printouts: the password of a
  // connection string shows as asterisks, so a report file or a printed
  // page holds no secret.
  QString ReportDefinition() const;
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
  friend class TMyTablesLoader;
  // Refresh with the rows a refresh of all tables read for this one.
  void RefreshFrom(const TMyTableRows &rows);
  void ReadOptionsFromCreateText();
  const TMyTableRows *FLoadRows = nullptr;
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
  QList<TMyCheckConstraint> FChecks;
  TMyTableStatus FStatus;
  TMyTableOptions FOptions;
  TMyTableType FTableType = TMyTableType::myttMyISAM;
  QString FEngineName;
  bool FSystemVersioned = false;
  QString FPeriodStart, FPeriodEnd, FSystemTimePartitioning;
  QString FAppPeriodName, FAppPeriodStart, FAppPeriodEnd;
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
  // Where each trigger of the database stands in the order the server runs
  // them (by table, time, event and action order); empty when the server
  // cannot tell.
  QHash<QString, int> TriggerRunOrder() const;
  TMyTable *Add() { return qobject_cast<TMyTable *>(TMetaItemsCollection::Add()); }
};

// The server refuses to add, change, move or drop a column of a
// system-versioned table unless the session lets ALTER TABLE change the
// history with it: the statements between a switch of the session to
// system_versioning_alter_history = KEEP and one back to what it had.
QStringList MyInHistoryAlter(const QStringList &statements);

// The options of a CREATE TABLE text's tail (the text after the columns'
// parenthesis, without its partitioning) that TMyTableOptions has no field
// for, each as the text has it; comments that hold options the table's
// engine does not take (the server keeps them so) are not options in effect
// and are left out.
QStringList MyOtherTableOptions(const QString &tail);
// The name of such an option (its text before "="), in upper case; a
// quoted name keeps its quotes.
QString MyTableOptionName(const QString &option);
// What an ALTER TABLE writes to turn the options `was` into `now`: the
// options of `now` that `was` has not as they are, and NAME=DEFAULT for an
// option of `was` that `now` has not.
QStringList MyTableOptionChanges(const QStringList &was, const QStringList &now);
// Of these, the NAME=DEFAULT ones alone.
QStringList MyTableOptionResets(const QStringList &was, const QStringList &now);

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
  // The COLLATE of the declaration as the server wrote it; empty: the
  // character set's default. The parameter dialog drops it with a change of
  // the character set.
  QString Collation;
  // A type this model does not know (INET6, UUID), as the server writes it:
  // the declaration of a parameter made after a column of that type.
  QString TypeText;
  virtual void Assign(const TMyBaseParameter &source);
  // Fills the type fields from a declaration such as
  // "varchar(20) CHARSET utf8mb4 COLLATE utf8mb4_bin". False when the
  // fields cannot hold the text: an unknown type, a size that is no number,
  // an unclosed list, other words.
  bool SetTypeFromText(const QString &typeText);
  // The type as it is declared: "DECIMAL(10,2) UNSIGNED",
  // "VARCHAR(5) CHARSET latin1 COLLATE latin1_bin".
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
// strings and nested parentheses are respected. False when the parameter
// list cannot be read whole (an unclosed list, a type the parameters cannot
// hold), and returnRead false when the RETURNS type cannot: a header written
// from such parameters would be another one.
bool ParseMyRoutineHeader(const QString &createText, bool isFunction, TMyParameters &params,
                          TMyReturnParameter *returnParam, bool *returnRead = nullptr);
// One routine's parameters; the function result is the row with ORDINAL_POSITION 0.
QString MyRoutineParametersSql(const QString &db, const QString &routine, bool isFunction,
                               TMySqlEscapeMode mode);
// The parameter rows of every routine of the kind in the schema, in name
// and position order.
QString MyAllRoutineParametersSql(const QString &db, bool isFunction, TMySqlEscapeMode mode);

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
  // The server's parameter list or result type could not be read whole: the
  // routine is not created again from them until they are set anew.
  bool HeaderUnread() const { return FParamsUnread || FReturnUnread; }
  QString GetParamList() const;
  // The routine body: as edited, else taken from the server's CREATE text
  // (empty when the definition is unknown).
  QString Body() const;
  // The lines of the CREATE statement above the body (its head).
  int CreateStatementHeadLines() const;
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
  // Parameters (and a function's result) from INFORMATION_SCHEMA or the CREATE text;
  // shared: the parameter rows of every routine of the kind in the schema
  // and the indices of this routine's rows among them (a refresh of the
  // whole collection reads them once), else they are read for this routine.
  void LoadParameters(TMyDatabase &db, const QString &createText,
                      const TMyRows *shared = nullptr, const QList<int> *sharedRows = nullptr);
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  // A failed DROP and CREATE that left the routine dropped creates the old
  // definition again before the error is passed on.
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;
  // ALTER PROCEDURE and ALTER FUNCTION keep the stored sql_mode.
  TModifyAction SqlModeChangeAction() const override { return macHardModify; }
  QString KindKeyword() const;
  // The CREATE statement from the routine's values, without the final ";".
  QString CreateStatement() const;
  // A changed routine is written by CREATE OR REPLACE (the server keeps the
  // old one when that fails) rather than by DROP and CREATE.
  bool ReplacesInPlace() const;
  mutable TMyParameters FParams;
  TMyReturnParameter FReturnParam;
  bool FReturnUnread = false;

private:
  friend class TMyRoutinesLoader;
  QString FDefiner, FSQLDataAccess;
  TMySQLSecurity FSQLSecurity = mysUnknown;
  bool FDeterministic = false;
  bool FAccessDenied = false;
  bool FParamsUnread = false;
  QString FBody;
  bool FBodyEdited = false;
  struct TSaved {
    QString Definer, SQLDataAccess, Body, CreateText;
    TMySQLSecurity SQLSecurity = mysUnknown;
    bool Deterministic = false, BodyEdited = false, ParamsUnread = false, ReturnUnread = false;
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
  // Disabled on the slave (the server's status SLAVESIDE_DISABLED: an event
  // made on the master and replicated here); such an event is not Enabled.
  bool DisabledOnSlave() const { return FDisabledOnSlave; }
  bool Preserve() const { return FPreserve; }
  QString Body() const { return FBody; }
  QString Definer() const { return FDefiner; }
  QString LastExecuted() const { return FLastExecuted; }
  // The time zone the event's times are in ("SYSTEM", "+05:00", ...); empty
  // for a new event, whose times are the session's.
  QString TimeZone() const { return FTimeZone; }
  // The statements between a switch of the session to the event's time
  // zone and back: a CREATE or ALTER EVENT stamps the event with the
  // session's zone and reads its times in it, so that an event of another
  // zone would keep its clock times and move in time.
  QStringList InTimeZone(const QStringList &statements) const;
  static QString GetEventIntervalAsString(TMyEventInterval value);
  static TMyEventInterval GetEventIntervalByString(const QString &text);
  // The body of a CREATE EVENT text, as it was written: the text after its
  // DO; empty when it has none.
  static QString BodyFromCreateText(const QString &createText);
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
  // True also clears Enabled; Enabled set true clears it.
  void SetDisabledOnSlave(bool value);
  void SetPreserve(bool value);
  void SetBody(const QString &value);
  void SetDefiner(const QString &value);
  void Assign(TPersistent *source) override;

protected:
  void DoRefresh() override;
  QString DoGetDefinition() const override;
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  // A failed script puts the session's sql_mode back.
  void ExecuteScript(const QString &script) override;
  void SaveState() override;
  void RestoreState() override;

private:
  // CREATE or ALTER without the final ";"; alter carries RENAME TO for a
  // new name and ON SCHEDULE only when the schedule changed.
  QString EventStatement(bool alter) const;
  QString ScheduleClause() const;
  TMyEventType FEventType = myetOneTime;
  QString FExecuteAt, FIntervalValue, FStarts, FEnds, FBody, FDefiner, FLastExecuted, FTimeZone;
  TMyEventInterval FInterval = myeiUnknown;
  bool FEnabled = true;
  bool FDisabledOnSlave = false;
  bool FPreserve = false;
  struct TSaved {
    TMyEventType EventType = myetOneTime;
    QString ExecuteAt, IntervalValue, Starts, Ends, Body, Definer;
    TMyEventInterval Interval = myeiUnknown;
    bool Enabled = true, DisabledOnSlave = false, Preserve = false;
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
  // The template's bytes as stored; a database report writes them as a
  // hex literal, so that any content arrives unchanged.
  QByteArray TemplateBytes() const;
  void SetTemplateBytes(const QByteArray &bytes);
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
