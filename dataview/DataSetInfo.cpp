/*
 * Keeps lists of sorted columns and a map from dataset pointers to their information. The list
 * owns its items through unique_ptr, so a pointer returned by Add or Insert stays valid while
 * other items come and go, until its own item is deleted or the list is cleared. The map tells
 * datasets apart by address alone and never looks inside them.
 */
#include "dataview/DataSetInfo.h"

#include <algorithm>

void TSortedFieldItem::Assign(const TSortedFieldItem &Source) {
  FFieldIndex = Source.FFieldIndex;
  FFieldName = Source.FFieldName;
  FDesc = Source.FDesc;
  FPrimary = Source.FPrimary;
}

TSortedFieldItem *TSortedFieldList::Add() {
  FItems.push_back(std::make_unique<TSortedFieldItem>());
  return FItems.back().get();
}

TSortedFieldItem *TSortedFieldList::Add(const TField *Field, bool Descending) {
  TSortedFieldItem *item = Add();
  if (Field) {
    item->SetFieldIndex(Field->Index());
    item->SetFieldName(Field->FieldName());
    item->SetDataType(Field->DataType());
  }
  item->SetDesc(Descending);
  return item;
}

TSortedFieldItem *TSortedFieldList::Insert(int Index) {
  // Out-of-range places are clamped: with 3 items, -2 becomes 0 and 9 becomes 3, which appends.
  Index = std::clamp(Index, 0, Count());
  auto it = FItems.insert(FItems.begin() + Index, std::make_unique<TSortedFieldItem>());
  return it->get();
}

void TSortedFieldList::Delete(int Index) {
  if (Index >= 0 && Index < Count())
    FItems.erase(FItems.begin() + Index);
}

int TSortedFieldList::IndexOf(int FieldIndex) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->FieldIndex() == FieldIndex)
      return i;
  return -1;
}

int TSortedFieldList::IndexOf(const QString &FieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->FieldName() == FieldName)
      return i;
  return -1;
}

TDataSetInfo *TDataSetInfoMap::Get(const TDataSet *DataSet) const {
  if (!DataSet)
    return nullptr;
  const auto it = FMap.find(DataSet);
  return it == FMap.end() ? nullptr : it->second.get();
}

// Replacing an entry destroys the former information, so pointers that Get returned for it are no
// longer valid.
void TDataSetInfoMap::Put(const TDataSet *DataSet, std::unique_ptr<TDataSetInfo> Info) {
  if (DataSet)
    FMap[DataSet] = std::move(Info);
}

std::unique_ptr<TDataSetInfo> TDataSetInfoMap::Remove(const TDataSet *DataSet) {
  const auto it = FMap.find(DataSet);
  if (it == FMap.end())
    return nullptr;
  // Moved out first, since erasing the entry destroys whatever it still owns.
  std::unique_ptr<TDataSetInfo> info = std::move(it->second);
  FMap.erase(it);
  return info;
}
