#pragma once

// The shared vocabulary of the data-access layer: dialects, row states, the
// packed record layouts of the record buffer, the table descriptors that the
// SELECT parser fills, and the conversions between SQL text and values.

#include "dataaccess/components/MySqlEscaping.h"

#include "platform/db/DB.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// SQL dialect of a data-access component; every component of this program is dtMySql.
enum TDatabaseType {
  dtMySql,
  dtPostgreSql,
  dtInterbase,
  dtMsSql,
  dtOracle,
  dtDb2,
  dtAdoMs,
  dtUnknown
};

// Update state of a row held by a dataset with cached updates.
enum TZRecordType : unsigned char { ztModified, ztInserted, ztDeleted, ztUnmodified };
using TZUpdateRecordTypes = unsigned; // bit (1 << TZRecordType)

enum TBlobType : unsigned char { btInternal, btExternal };

// Client text encoding of a connection component.
enum TEncodingType { etNone, et866, etKoi8r, etKoi8u, etCp1251, etIso88592, etCp1250 };

using TFieldList = int32_t[256];
using TRowId = uint8_t[9];
using TByteArray = uint8_t[1];
using PByteArray = uint8_t *;

// Parameters of TZTransact::ExecSqlParams: at most 255 values, passed with a count.
using TVarRecArray = std::vector<QVariant>;
constexpr int MaxVarRecParams = 255;

#pragma pack(push, 1)
// A server-side handle of a large value; MySQL values never carry one.
struct TBlobHandle {
  int32_t Ptr = 0;
  uint32_t PtrEx = 0;
};

// A large value's slot inside a buffered record.
struct TRecordBlob {
  TBlobType BlobType;
  TBlobHandle Handle;
  PByteArray Data; // owned by the record buffer, nullptr when empty
  int32_t Size;
};
using PRecordBlob = TRecordBlob *;

// The header of one buffered row; the field blocks follow directly.
struct TRecordData {
  uint8_t Signature;
  int32_t Index;
  TZRecordType RecordType;
  TRowId RowId;
  TBookmarkFlag BookmarkFlag;
  TByteArray Bytes;
};
using PRecordData = TRecordData *;
#pragma pack(pop)

// One table named in a query: its dotted name split into parts (outermost
// first) and its alias.
class TZTableInfo {
public:
  TZTableInfo() = default;
  ~TZTableInfo();

  void AddNamePart(const QString &Name);
  void Clear();
  QString GetNameParts(int Index) const;
  QString GetTableName(bool Quoted, TDatabaseType DatabaseType) const;
  QString GetAliasForSQL(bool Quoted, TDatabaseType DatabaseType) const;
  bool SameTable(const TZTableInfo *TableInfo, TDatabaseType DatabaseType) const;

  int NamePartCount() const { return static_cast<int>(FNameParts.size()); }
  QString Name() const;
  QString NameSpace() const;
  QString TableName() const;
  const QString &Alias() const { return FAlias; }
  void SetAlias(const QString &Value) { FAlias = Value; }
  bool IsOnly() const { return FIsOnly; }
  void SetIsOnly(bool Value) { FIsOnly = Value; }

private:
  QStringList FNameParts;
  QString FAlias;
  bool FIsOnly = false;
};

// An owning list of table descriptors.
class TZTableList {
public:
  TZTableList() = default;
  TZTableList(const TZTableList &) = delete;
  TZTableList &operator=(const TZTableList &) = delete;

  TZTableInfo *Add();
  void Clear();
  void Delete(int Index);
  void Delete(TZTableInfo *TableInfo);
  int IndexOf(const TZTableInfo *TableInfo) const;
  TZTableInfo *TableByAlias(const QString &Alias) const;
  TZTableInfo *GetItems(int Index) const { return FList.at(Index).get(); }
  int Count() const { return static_cast<int>(FList.size()); }

private:
  std::vector<std::unique_ptr<TZTableInfo>> FList;
};

bool SamePrefix(const QString &S1, const QString &S2);
bool SameTextCase(const QString &S1, const QString &S2, bool CaseSensitive);
inline int IntMax(int A, int B) {
  return A > B ? A : B;
}
inline int IntMin(int A, int B) {
  return A < B ? A : B;
}
QByteArray BufferToAnsiString(const char *P, int Len);
// Files here carry no version resource: all four parts stay 0.
void GetFileVersionParts(const QString &FileName, uint16_t &Major, uint16_t &Minor,
                         uint16_t &Release, uint16_t &Build);

uint16_t DaysOfMonth(uint16_t Month, uint16_t Year);
QString ZeroPadWord(uint16_t Value, uint16_t Width);
QString ZeroPadInt(int Value, uint16_t Width);

// Date-time values are days since 1899-12-30 with the time as fraction; the
// MySQL zero date is -1.0.
constexpr double SqlZeroDate = -1.0;
QString DateToSqlText(double Value);
QString TimeToSqlText(bool WithMs, double Value);
QString DateTimeToSqlText(bool WithMs, double Value);
QString DateTimeToSqlTextZero(bool WithMs, double Value);
QString EncodeSqlDateTimeText(int Kind, double Value);
inline QString DateTimeToSqlDateTimeStr(double Value) {
  return EncodeSqlDateTimeText(0, Value);
}
inline QString DateTimeToSqlDateStr(double Value) {
  return EncodeSqlDateTimeText(1, Value);
}
inline QString DateTimeToSqlTimeStr(double Value) {
  return EncodeSqlDateTimeText(2, Value);
}
double DecodeSqlDateTimeText(const QString &Text, int Kind);
inline double SqlTextToDateTime(const QString &Text) {
  return DecodeSqlDateTimeText(Text, 0);
}
inline double SqlTextToTime(const QString &Text) {
  return DecodeSqlDateTimeText(Text, 2);
}
double EncodeSqlDate(int Year, int Month, int Day);
double EncodeSqlTime(int Hour, int Minute, int Second);
double EncodeSqlDateTime(int Year, int Month, int Day, int Second, int Minute, int Hour);

QString FloatToSqlText(double Value);
double SqlTextToFloatDef(const QString &Text, double Default);
double SqlTextToFloat(const QString &Text);
double SqlTextToCurrDef(const QString &Text, double Default);

// The inside of a string literal read back: backslash escapes and doubled
// quotes.
QString MySqlUnescapeText(const QString &Text);
QString BytesToHexLiteral(const QByteArray &Bytes);
QVariant BytesToVarArray(const QByteArray &Bytes);
QByteArray VarArrayToBytes(const QVariant &Value);
QString VarBytesToText(const QVariant &Value);

// Text to value by field type. DECIMAL values stay exact decimal text and
// 64-bit values keep every digit (an unsigned value above the signed range
// becomes an unsigned 64-bit value).
QVariant SqlTextToFieldValue(const QString &Text, TFieldType FieldType, TDatabaseType DatabaseType);
void FieldValueToSqlText(const QVariant &Value, TFieldType FieldType, TDatabaseType DatabaseType,
                         QString &Result, int ServerVersion);
