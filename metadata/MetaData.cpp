/*
 * Keeps what an extraction is told to write: the tables with their new names, row conditions and
 * limits, and the tables whose rows are wanted. The list setters copy the caller's entries into
 * lists this object owns, and null empties the list. TDataTables owns its tables and hands out
 * plain pointers, which callers must not delete.
 */
#include "metadata/MetaData.h"

// ---------------------------------------------------------------------------
// TDataTables

TDataTable *TDataTables::Add(const QString &Name, const QStringList &FieldList, int StartRow,
                             int RowCount) {
  auto table = std::make_unique<TDataTable>(Name);
  table->SetFieldList(FieldList);
  table->SetStartRow(StartRow);
  table->SetRowCount(RowCount);
  // Growing the vector moves only the owning pointers, so the returned pointer stays good until
  // Delete, Clear or Assign drops the table.
  FItems.push_back(std::move(table));
  return FItems.back().get();
}

int TDataTables::IndexOf(const QString &Name) const {
  // The first match wins; Add lets a name in twice.
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->Name() == Name)
      return i;
  return -1;
}

TDataTable *TDataTables::FindDataTable(const QString &Name) const {
  const int i = IndexOf(Name);
  return i < 0 ? nullptr : FItems[i].get();
}

TDataTable *TDataTables::GetItems(int Index) const {
  return Index >= 0 && Index < Count() ? FItems[Index].get() : nullptr;
}

void TDataTables::Delete(int Index) {
  if (Index >= 0 && Index < Count())
    FItems.erase(FItems.begin() + Index);
}

void TDataTables::Assign(const TDataTables &Source) {
  // The copies are complete before the old tables go, so a failed allocation leaves the list as it
  // was.
  std::vector<std::unique_ptr<TDataTable>> copy;
  for (const auto &t : Source.FItems)
    copy.push_back(std::make_unique<TDataTable>(*t));
  FItems = std::move(copy);
}

// ---------------------------------------------------------------------------
// TMetaData

TMetaData::TMetaData()
    : FTableList(std::make_unique<TStringList>()), FRenameTables(std::make_unique<TStringList>()),
      FDataTables(std::make_unique<TDataTables>()), FWhereList(std::make_unique<TStringList>()),
      FLimitList(std::make_unique<TStringList>()) {}

TMetaData::~TMetaData() = default;

void TMetaData::SetTableList(const TStrings *Value) {
  FTableList->SetSorted(false);
  if (Value)
    FTableList->Assign(const_cast<TStrings *>(Value));
  else
    FTableList->Clear();
  // Turned on last, so the order is made once, after the names are in.
  FTableList->SetSorted(true);
}

void TMetaData::SetTableList(const QStringList &Value) {
  TStringList list(Value);
  SetTableList(&list);
}

namespace {
void CopyList(TStringList *Target, const TStrings *Value) {
  if (Value)
    Target->Assign(const_cast<TStrings *>(Value));
  else
    Target->Clear();
}
} // namespace

void TMetaData::SetRenameTables(const TStrings *Value) {
  CopyList(FRenameTables.get(), Value);
}

void TMetaData::SetWhereList(const TStrings *Value) {
  CopyList(FWhereList.get(), Value);
}

void TMetaData::SetLimitList(const TStrings *Value) {
  CopyList(FLimitList.get(), Value);
}
