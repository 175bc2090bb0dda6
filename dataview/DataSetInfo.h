#pragma once

#include "platform/db/DB.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

// The sort state a data frame keeps per dataset it shows: the sorted
// columns in order with their direction, so that the sort can be written
// into the statement's ORDER BY or handed to the dataset, and the dataset's
// record counters.

class TSortedFieldItem {
public:
  int FieldIndex() const { return FFieldIndex; }
  void SetFieldIndex(int Value) { FFieldIndex = Value; }
  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value) { FFieldName = Value; }
  bool Desc() const { return FDesc; }
  void SetDesc(bool Value) { FDesc = Value; }
  bool Primary() const { return FPrimary; }
  void SetPrimary(bool Value) { FPrimary = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  // The column's SQL type text, filled by the data frame.
  const QString &StrDataType() const { return FStrDataType; }
  void SetStrDataType(const QString &Value) { FStrDataType = Value; }
  // Copies index, name and the two flags.
  void Assign(const TSortedFieldItem &Source);

private:
  int FFieldIndex = -1;
  QString FFieldName;
  bool FDesc = false;
  bool FPrimary = false;
  TFieldType FDataType = ftUnknown;
  QString FStrDataType;
};

class TSortedFieldList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TSortedFieldItem *Items(int Index) const { return FItems.at(Index).get(); }
  TSortedFieldItem *GetItems(int Index) const { return Items(Index); }
  void SetItems(int Index, const TSortedFieldItem &Value) { FItems.at(Index)->Assign(Value); }
  // An empty item at the end.
  TSortedFieldItem *Add();
  // An item with the field's position, name and type, and the direction.
  TSortedFieldItem *Add(const TField *Field, bool Descending);
  TSortedFieldItem *Insert(int Index);
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  // The first item of that field position, -1 when none.
  int IndexOf(int FieldIndex) const;
  // The first item of exactly that name (letter case counts), -1 when none.
  int IndexOf(const QString &FieldName) const;

private:
  std::vector<std::unique_ptr<TSortedFieldItem>> FItems;
};

class TDataSetInfo {
public:
  int RecordsFetched = 0;
  int RecordsTotal = 0;
  TSortedFieldList &SortedFields() { return FSortedFields; }

private:
  TSortedFieldList FSortedFields;
};

// From dataset to its information; the map owns what is put in it.
class TDataSetInfoMap {
public:
  // nullptr for nullptr or an unknown dataset.
  TDataSetInfo *Get(const TDataSet *DataSet) const;
  // Replaces an entry of the same dataset; ignored for nullptr.
  void Put(const TDataSet *DataSet, std::unique_ptr<TDataSetInfo> Info);
  // Takes the entry out and hands it over; nullptr when there was none.
  std::unique_ptr<TDataSetInfo> Remove(const TDataSet *DataSet);
  int Count() const { return static_cast<int>(FMap.size()); }

private:
  std::unordered_map<const TDataSet *, std::unique_ptr<TDataSetInfo>> FMap;
};
