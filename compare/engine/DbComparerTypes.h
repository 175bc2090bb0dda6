#pragma once

// The two closed vocabularies of the schema comparer: the kinds of object
// collections it compares and the properties of an object it can compare,
// with their description caches. The ordinals are stored (the registry form
// of the compare options), so every named code keeps its value; the codes
// between them are valid members without a name or a text.

#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>

#include <initializer_list>

class QMetaObject;

enum TdbcObjectType : int {
  otUnknown = 0,
  otDatabase = 1,
  otTableList = 2,
  otFieldList = 3,
  otIndexList = 4,
  otTriggerList = 5,
  otForeignKeyList = 6,
  otViewList = 7,
  otProcedureList = 8,
  otFunctionList = 9,
  otUDFList = 10,
  otTableSpaceList = 16,
  otUserList = 35,
  otSynonymList = 38,
  otRuleList = 41,
  otSequenceList = 43,
  otTypeList = 44,
  otAggregateList = 45,
  otOperatorList = 46,
  otDomainList = 48,
  otSchemaList = 49,
  otRoleList = 52,
  otConstraintList = 53,
  otUDTList = 55,
  otDefaultList = 56,
  otCheckList = 57,
  otEventList = 58,
  otViewFieldList = 61,
  otLastObjectType = 180
};
constexpr int dbcObjectTypeCount = 181;

enum TdbcPropertyIndex : int {
  piUnknown = 0,
  piComment = 1,
  piType = 2,
  piRowFormat = 3,
  piCheckSum = 4,
  piDelayKeyWrite = 5,
  piPackKeys = 6,
  piMinRows = 7,
  piMaxRows = 8,
  piUnionTables = 9,
  piSize = 10,
  piPrecision = 11,
  piAutoincrement = 12,
  piUnique = 13,
  piDefault = 14,
  piValues = 15,
  piUseDimension = 16,
  piUnsigned = 17,
  piZerofill = 18,
  piBinary = 19,
  piPrimaryKey = 20,
  piFieldOrder = 21,
  piPrimary = 24,
  piFields = 25,
  piLength = 26,
  piOrder = 27,
  piNotNull = 28,
  piDeleteAcion = 29,
  piUpdateAction = 30,
  piReturns = 31,
  piLibName = 32,
  piAggregate = 33,
  piDeterministic = 34,
  piSecurity = 35,
  piParams = 36,
  piDefinition = 37,
  piReturnType = 38,
  piBody = 39,
  piEvent = 40,
  piOwner = 41,
  piTablespace = 42,
  piIndex = 43,
  piForeignTable = 46,
  piRefFields = 47,
  piDeleteAction = 48,
  piFunction = 51,
  piIncrement = 53,
  piMinValue = 54,
  piMaxValue = 55,
  piTemporary = 57,
  piSynonym = 59,
  piStorage = 69,
  piFinalType = 74,
  piCondition = 85,
  piAction = 86,
  piArguments = 89,
  piEnabled = 90,
  piSchema = 92,
  piDomain = 93,
  piCheck = 94,
  piCharset = 95,
  piScale = 96,
  piCollation = 97,
  piActive = 101,
  piInputParams = 104,
  piOutputParams = 105,
  piValue = 106,
  piFillFactor = 115,
  piClustered = 116,
  piName = 119,
  piDefaultValue = 160,
  piLastExecuted = 164,
  piEnds = 165,
  piStarts = 166,
  piIntervalValue = 167,
  piInterval = 168,
  piExecuteAt = 169,
  piPreserve = 170,
  piEventType = 171,
  piDefiner = 172,
  piRefTableName = 173,
  piGrants = 177,
  piKind = 190,
  piForeignTableFields = 202,
  piTableFields = 203,
  piDataType = 314,
  piOnUpdateCurrentTimestamp = 403,
  piSQLDataAccess = 405,
  piAvgRowLength = 415,
  piRefDBName = 417,
  piConnectionString = 418,
  piAlgorithmType = 419,
  piNamespace = 532,
  piGlobalPrivileges = 718,
  piDatabasePrivileges = 719,
  piMaxQueries = 720,
  piMaxUpdates = 721,
  piMaxConnections = 722,
  piRequireBy = 723,
  piRequireByCipher = 724,
  piRequireByIssuer = 725,
  piRequireBySubject = 726,
  piIndexType = 727,
  piIndexUsing = 728,
  piKeyBlockSize = 729,
  piParserName = 730,
  piLastProperty = 770
};
constexpr int dbcPropertyIndexCount = 771;

// Raised by the compare engine for its own misuse and bad input.
class EDbComparerError : public Exception {
public:
  using Exception::Exception;
};

// Object kinds in insertion order, each at most once.
class TdbcObjectTypeSet {
public:
  TdbcObjectTypeSet() = default;
  TdbcObjectTypeSet(std::initializer_list<TdbcObjectType> kinds) { Add(kinds); }
  void Add(std::initializer_list<TdbcObjectType> kinds);
  void Add(TdbcObjectType kind);
  bool InSet(TdbcObjectType kind) const { return FItems.contains(kind); }
  bool Empty() const { return FItems.isEmpty(); }
  int Count() const { return int(FItems.size()); }
  void Clear() { FItems.clear(); }
  TdbcObjectType GetObjectType(int index) const { return FItems.at(index); }
  // The display names of the kinds in set order, joined by ", ".
  QString GetObjectNames() const;

private:
  QList<TdbcObjectType> FItems;
};

// Property codes in insertion order; a code may be held twice.
class TdbcPropertiesList {
public:
  int Add(TdbcPropertyIndex property) {
    FItems.append(property);
    return int(FItems.size()) - 1;
  }
  TdbcPropertyIndex GetItem(int index) const { return FItems.at(index); }
  bool InSet(TdbcPropertyIndex property) const { return FItems.contains(property); }
  int Count() const { return int(FItems.size()); }
  void Clear() { FItems.clear(); }

private:
  QList<TdbcPropertyIndex> FItems;
};

// The description of one object kind. The display name is looked up on
// every read, so a change of the interface language shows at once.
struct TdbObjectInfo {
  TdbcObjectType ObjectType = otUnknown;
  QString IdName;
  QString DefaultName;
  QString InternalName;
  int IconIndex = -1;
  int ItemIconIndex = -1;
  QString Name() const;
};

struct TdbcPropertyInfo {
  TdbcPropertyIndex PropertyIndex = piUnknown;
  QString IdName;
  QString DefaultName;
  QString Name() const;
};

// Installs the compare-texts class (TBaseCompareConsts or a descendant)
// whose tables describe the kinds and properties. Installing the class that
// is already installed changes nothing; another class (or nullptr: no texts)
// starts fresh descriptions. Descriptions handed out before stay valid until
// the process ends, so a comparison running in another thread never reads a
// freed one.
void SetCompareInfoProviders(const QMetaObject *constsClass);
const QMetaObject *CompareInfoProvidersClass();

// The cached description, created on first use from the installed class;
// raises the class's error for a code it does not know. Never nullptr.
const TdbObjectInfo *EnsureObjectInfo(TdbcObjectType kind);
const TdbcPropertyInfo *EnsurePropertyInfo(TdbcPropertyIndex property);
// The cached description or nullptr when it was never ensured.
const TdbObjectInfo *GetObjectInfo(TdbcObjectType kind);
const TdbcPropertyInfo *GetPropertyInfo(TdbcPropertyIndex property);

// The cached description, or the installed class's one made now; nullptr
// when the class does not know the code. For display texts.
const TdbObjectInfo *ObjectInfoOrNull(TdbcObjectType kind);
const TdbcPropertyInfo *PropertyInfoOrNull(TdbcPropertyIndex property);

// The display texts of a Boolean property value: "Yes" and "No".
QString DbcBoolToStr(bool value);

// The text with every line of it ended by LineEnd (CR LF, as generated
// scripts end their lines; LF, as the command-line client reads a script
// and the server keeps a body): each LF, CR LF and lone CR becomes
// LineEnd, also in comments. A line break inside a quoted string or name
// ('...', "...", `...`, with backslash escapes in the first two) is part of
// a value and stays as it is, so that running the script gives the same
// objects and rows. Without backslash escapes (a session whose sql_mode has
// NO_BACKSLASH_ESCAPES) a backslash in a string is a character of its own.
QString ScriptLineEnds(const QString &text, QStringView lineEnd = u"\r\n",
                       bool backslashEscapes = true);
// A carriage return that no line feed follows: a line end of a text written
// with CR alone, which the server does not take for one (it ends a line
// comment at a line feed only).
bool HasLoneCarriageReturn(QStringView text);
