/*
 * Lets an import work on a dataset it doesn't own, addressing fields by their position in the
 * dataset's field list. Writing in blocks is a state of its own: a successful BeginPostBatch sets
 * FBatch, and until EndPostBatch clears it, FlushPostBatch passes through to the dataset. Without
 * an open batch, both calls do nothing.
 */
#include "dataview/DataSetImportDestination.h"

#include "dataaccess/dataset/SqlBuffer.h"
#include "dataaccess/dataset/ZQuery.h"

TDataSetImportDestination::TDataSetImportDestination(TDataSet *DataSet) : FDataSet(DataSet) {}

int TDataSetImportDestination::FieldCount() const {
  return FDataSet->FieldCount();
}

QString TDataSetImportDestination::FieldName(int Index) const {
  return Field(Index)->FieldName();
}

TInfeedFieldType TDataSetImportDestination::FieldType(int Index) const {
  return Field(Index)->DataType();
}

// The index counts from 0 and fits the other field methods; an unknown name gives -1, which must
// not be passed on to them.
int TDataSetImportDestination::FindField(const QString &Name) const {
  const TField *f = FDataSet->FindField(Name);
  return f ? FDataSet->Fields()->IndexOf(f) : -1;
}

TInfeedDataSetState TDataSetImportDestination::State() const {
  switch (FDataSet->State()) {
  case dsInsert:
    return TInfeedDataSetState::dsInsert;
  case dsEdit:
    return TInfeedDataSetState::dsEdit;
  case dsInactive:
    return TInfeedDataSetState::dsInactive;
  // Any further dataset state counts as browsing.
  default:
    return TInfeedDataSetState::dsBrowse;
  }
}

QVariant TDataSetImportDestination::FieldValue(int Index) const {
  return Field(Index)->AsVariant();
}

void TDataSetImportDestination::SetFieldValue(int Index, const QVariant &Value) {
  Field(Index)->SetAsVariant(Value);
}

bool TDataSetImportDestination::SetFieldServerText(int Index, const QString &Text) {
  const QString text = Text.trimmed();
  // On false the field keeps its value; on true it gets the trimmed text, so " 2024-01-05 " would
  // be stored without its blanks.
  if (!IsServerDateTimeText(text, Field(Index)->DataType()))
    return false;
  Field(Index)->SetAsVariant(text);
  return true;
}

bool TDataSetImportDestination::Locate(const QString &KeyFields, const QVariant &KeyValues,
                                       bool CaseInsensitive) {
  return FDataSet->Locate(KeyFields, KeyValues, CaseInsensitive ? loCaseInsensitive : 0);
}

// Cached updates wait for their Apply anyway, and a batch already open
// belongs to someone else.
bool TDataSetImportDestination::BeginPostBatch(TPostBatchError OnRowError) {
  auto *z = dynamic_cast<TZDataset *>(FDataSet);
  if (!z || z->CachedUpdates() || z->InPostBatch())
    return false;
  // FBatch is set after this call, so it stays null if the call throws.
  z->BeginPostBatch(std::move(OnRowError));
  FBatch = z;
  return true;
}

void TDataSetImportDestination::FlushPostBatch() {
  if (FBatch)
    FBatch->FlushPostBatch();
}

void TDataSetImportDestination::EndPostBatch() {
  // Cleared before the batch ends, so an exception from the dataset leaves no stale batch and a
  // second call does nothing.
  TZDataset *batch = FBatch;
  FBatch = nullptr;
  if (batch)
    batch->EndPostBatch();
}
