#pragma once

// Column and index descriptions of a query, kept in item lists: the SELECT
// parser and the MySQL dataset fill them from the server's answers, the
// dataset and its record buffer read them to build fields, index
// definitions, the record layout and UPDATE/DELETE statements.

#include "dataaccess/components/ZTableInfo.h"
#include "dataaccess/dataset/ZItemList.h"

#include <QString>

#include <cstdint>

// The dataset's field object (the platform's data-aware field class); the
// descriptions refer to it without owning it.
class TField;

enum TAutoType { atNone, atAutoInc, atTimestamp, atIdentity, atGenerated, atComputed };
enum TKeyType { ktNone, ktIndex, ktUnique, ktPrimary };
enum TSortType { stNone, stAscending, stDescending };

// Bits of TFieldDesc::ExtraInfo: the server type a column came from.
constexpr int fiDate = 0x02;
constexpr int fiTime = 0x04;
constexpr int fiDateTime = 0x10;
constexpr int fiEnum = 0x40;
constexpr int fiSet = 0x80;

// What a description and the record buffer need to know of a dataset field
// object. The dataset fills one per field; `Field` is only an identity.
struct TZFieldInfo {
  TField *Field = nullptr;
  QString FieldName;
  TFieldType DataType = ftUnknown;
  int Size = 0;     // characters of a text, bytes of a binary value
  int DataSize = 0; // bytes the value takes in a record (see TSqlBuffer::NaturalDataSize)
  int FieldNo = 0;  // 1-based column of the result; 0 or below for calculated fields
  bool Required = false;
  bool ReadOnly = false;
};

// One column of a query.
struct TFieldDesc {
  QString Table; // the table as stored on the server; empty for an expression
  QString Field;
  QString Alias; // name in the result, unique among used descriptions
  bool Used = false;
  QString TypeName; // the server's type text, such as varchar(20)
  int32_t Index = 0;
  int32_t Length = 0;
  int32_t Decimals = 0;
  int32_t Precision = 0;
  TAutoType AutoType = atNone;
  bool IsNull = false;
  QString Default; // empty unless AutoType is atNone
  TBlobType BlobType = btInternal;
  bool ReadOnly = false;
  TField *FieldObj = nullptr;
  int32_t DataSize = 0; // bytes of the value in a record of the record buffer
  int32_t Offset = 0;   // start of the column's block in a record's data area
  int32_t BlobNo = 0;
  TFieldType FieldType = ftUnknown;
  int32_t FieldNo = 0; // 0-based result column; negative when the result has none
  int32_t ExtraInfo = 0;
  QString TableAlias;
  QString TypeSchema;
  QString TypeType;
  QString SourceTypeName;
  QString SourceTypeSchema;
  QString Collation;
  // A text of a binary collation (its column carries the binary flag): the
  // server compares it by its characters' codes, other texts without case.
  bool BinaryText = false;
};
using PFieldDesc = TFieldDesc *;

constexpr int MaxIndexFields = 25;

// One index of a table.
struct TIndexDesc {
  QString Table;
  QString Name;
  QString Fields[MaxIndexFields];
  int32_t FieldCount = 0;
  TKeyType KeyType = ktNone;
  TSortType SortType = stNone;
};
using PIndexDesc = TIndexDesc *;

class TSqlFields : public TZItemList {
public:
  TSqlFields();
  ~TSqlFields() override;

  PFieldDesc Add(const QString &Table, const QString &Field, const QString &Alias,
                 const QString &TypeName, TFieldType FieldType, int Length, int Decimals,
                 TAutoType AutoType, bool IsNull, bool ReadOnly, const QString &Default,
                 TBlobType BlobType, int ExtraInfo = 0, int Prec = 0);
  PFieldDesc AddDesc(const TFieldDesc *FieldDesc);
  PFieldDesc AddField(const TZFieldInfo &Field);

  PFieldDesc FindByName(const QString &Table, const QString &Field, bool ACaseSensitive) const;
  PFieldDesc FindByAlias(const QString &Alias, bool ACaseSensitive) const;
  PFieldDesc FindByField(const TField *Field) const;
  PFieldDesc GetItem(int Index) const { return static_cast<PFieldDesc>(Get(Index)); }
  PFieldDesc operator[](int Index) const { return GetItem(Index); }

  // The alias made unique among the used descriptions: an empty alias
  // becomes field_1, a second used id becomes id_1.
  QString MakeUniqueAlias(const QString &Alias) const;

  void Clear() override;

private:
  void Put(int, const void *) = delete; // descriptions hold managed text
};

class TSqlIndices : public TZItemList {
public:
  TSqlIndices();
  ~TSqlIndices() override;

  PIndexDesc AddIndex(const QString &Name, const QString &Table, const QString &Fields,
                      TKeyType KeyType, TSortType SortType);
  PIndexDesc FindByName(const QString &Name) const;
  PIndexDesc FindByField(const QString &Table, const QString &Field) const;
  PIndexDesc GetItem(int Index) const { return static_cast<PIndexDesc>(Get(Index)); }
  PIndexDesc operator[](int Index) const { return GetItem(Index); }

  void Clear() override;

private:
  void Put(int, const void *) = delete;
};
