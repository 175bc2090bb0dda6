/*
 * Implements the shared parts of the database adapters, and the intrusive lists with the hash
 * table built on them. A hash table turns a key into a list index through its traits object, then
 * works on the link that the stored object itself supplies for that table. Lists and tables
 * therefore allocate no links and free neither links nor objects. An object must be taken out of
 * its lists before it is destroyed.
 */
#include "foundation/core/CoreDataAccess.h"

// Adapters

TCoreTransaction::TCoreTransaction(TPersistent *ALinkObj, QObject *parent)
    : TPersistent(parent), FConnection(dynamic_cast<TCoreConnection *>(ALinkObj)) {}

void TCoreTransaction::Assign(TPersistent *Source) {
  // The base assignment knows no adapter and would refuse every source.
  if (auto *other = dynamic_cast<TCoreTransaction *>(Source)) {
    // Goes through the setter, so assigning from a transaction on another connection can
    // disconnect this one first. AutoCommit is not copied.
    SetConnection(other->Connection());
    SetTransactSafe(other->TransactSafe());
    return;
  }
  TPersistent::Assign(Source);
}

// Disconnect runs while FConnection still names the old connection. Setting the same connection
// again leaves an open transaction alone.
void TCoreTransaction::SetConnection(TCoreConnection *Value) {
  if (Value == FConnection)
    return;
  if (FConnection && Connected())
    Disconnect();
  FConnection = Value;
}

// Only the SQL text is copied, not the open state or the position.
void TCoreQuery::Assign(TPersistent *Source) {
  if (auto *other = dynamic_cast<TCoreQuery *>(Source)) {
    SetSQL(other->SQL());
    return;
  }
  TPersistent::Assign(Source);
}

// " 42 " gives 42; an empty text, "4.5" or a number beyond the int range gives Default.
int TCoreQuery::FieldByNameAsIntDef(const QString &FieldName, int Default) const {
  bool ok = false;
  const int v = FieldByName(FieldName).trimmed().toInt(&ok);
  return ok ? v : Default;
}

TCoreBatch::TCoreBatch(TPersistent *ALinkObj, QObject *parent)
    : TPersistent(parent), FTransaction(dynamic_cast<TCoreTransaction *>(ALinkObj)) {}

// Lists

TDLListItem *TDLListItem::InsertIntoList(PDLList AList, TDLListItem *AItem) {
  // The old links are overwritten, so the item must not be in a list at this point. Inserting A, B
  // and C gives the order C, B, A.
  AItem->FPrev = nullptr;
  AItem->FNext = AList->Head;
  if (AList->Head)
    AList->Head->FPrev = AItem;
  AList->Head = AItem;
  return AItem;
}

// The item must belong to AList: only that list's head is checked, and the neighbours are relinked
// without a search. Clearing both links at the end lets the item be inserted again.
TDLListItem *TDLListItem::RemoveFromList(PDLList AList, TDLListItem *AItem) {
  if (AList->Head == AItem) {
    AList->Head = AItem->FNext;
    if (AList->Head)
      AList->Head->FPrev = nullptr;
  } else {
    if (AItem->FPrev)
      AItem->FPrev->FNext = AItem->FNext;
    if (AItem->FNext)
      AItem->FNext->FPrev = AItem->FPrev;
  }
  AItem->FNext = nullptr;
  AItem->FPrev = nullptr;
  return AItem;
}

// Inserts ANext directly behind this item, so the list head never changes. ANext must not be
// linked elsewhere.
TDLListItem *TDLListItem::SetNextItem(TDLListItem *ANext) {
  ANext->FPrev = this;
  ANext->FNext = FNext;
  if (FNext)
    FNext->FPrev = ANext;
  FNext = ANext;
  return ANext;
}

TDLListIterator *TDLListItem::CreateIterator(PDLList AList) {
  return new TDLListIterator(AList);
}

void TDLListItem::FreeIterator(TDLListIterator *AIterator) {
  delete AIterator;
}

// Returns true for an empty list or a full walk, and false as soon as the callback returns false.
bool TDLListItem::ForEachFromHead(PDLList AList, const TForEachDLListItemCallback &ACallback,
                                  void *AParams) {
  TDLListItem *item = AList->Head;
  if (!item)
    return true;
  bool result = true;
  do {
    result = ACallback(item, AParams);
    // The link is read after the callback, so the callback must not delete the item. If it unlinks
    // it, FNext is null and the walk ends there.
    item = item->FNext;
  } while (result && item && item != AList->Head);
  return result;
}

// FStarted separates "not begun" from "past the end", as the current item is null in both. After
// the end, further calls keep returning false until Reset. The current item must stay linked until
// the next call, which steps on from it.
bool TDLListIterator::GetNextItem(TDLListItem *&ANextItem) {
  TDLListItem *next = FStarted ? (FCurrentItem ? FCurrentItem->Next() : nullptr) : FList->Head;
  FStarted = true;
  // Reaching the head again also counts as the end, which stops the walk on a ring.
  if (!next || (FCurrentItem && next == FList->Head)) {
    FCurrentItem = nullptr;
    ANextItem = nullptr;
    return false;
  }
  FCurrentItem = next;
  ANextItem = next;
  return true;
}

// A null AData alone does not mean the end, since an item may carry no data; test the result.
bool TDLListIterator::GetNextData(QObject *&AData) {
  TDLListItem *item = nullptr;
  const bool result = GetNextItem(item);
  AData = result ? item->Data() : nullptr;
  return result;
}

void TDLListIterator::ClearList() {
  Reset();
  while (FList->Head)
    TDLListItem::RemoveFromList(FList, FList->Head);
}

// A negative size gives an empty table, for which every index is refused.
TDLListTableBase::TDLListTableBase(int Size) : FTable(qMax(Size, 0)) {}

void TDLListTableBase::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= FTable.size())
    throw EContainerException(QStringLiteral("Index out of bounds"));
}

TDLListItem *TDLListTableBase::InsertIntoTable(int AIndex, TDLListItem *AItem) {
  CheckIndex(AIndex);
  return TDLListItem::InsertIntoList(&FTable[AIndex], AItem);
}

TDLListItem *TDLListTableBase::RemoveFromList(int AIndex, TDLListItem *AItem) {
  CheckIndex(AIndex);
  return TDLListItem::RemoveFromList(&FTable[AIndex], AItem);
}

// The table keeps the size given at construction, so the pointer can be used while the table
// exists.
PDLList TDLListTableBase::GetList(int AIndex) {
  CheckIndex(AIndex);
  return &FTable[AIndex];
}

// Hash table

THashTableBase::THashTableBase(int ASize, THashTraitsBase *AHashTraits, int AListID,
                               bool ADestroyTraits)
    : FTable(nullptr), FHashTraits(AHashTraits), FListID(AListID), FDestroyTraits(ADestroyTraits) {
  if (!AHashTraits)
    throw EContainerException(QStringLiteral("Hash traits object can not be nil"));
  FTable = new TDLListTableBase(ASize);
}

// Links still in the table belong to their objects and are not reset here. The traits object is
// deleted only if ownership was handed over in the constructor.
THashTableBase::~THashTableBase() {
  delete FTable;
  if (FDestroyTraits)
    delete FHashTraits;
}

// The object must derive from both QObject and the adapter interface for this cast to succeed.
// FListID tells it which of its links to return, so one object can be in several tables.
TDLListItem *THashTableBase::ItemOf(QObject *AObject) const {
  auto *adapter = dynamic_cast<IDLListItemAdapter *>(AObject);
  if (!adapter)
    throw EContainerException(QStringLiteral("Object must implement IDLListItemAdapter interface"));
  TDLListItem *item = adapter->GetTDLListItem(FListID);
  if (!item)
    throw EContainerException(QStringLiteral("IDLListItemAdapter.GetTDLListItem returns nil"));
  return item;
}

void THashTableBase::InsertIntoTable(QObject *AObject) {
  const int index = FHashTraits->GetItemHashValue(AObject);
  FTable->InsertIntoTable(index, ItemOf(AObject));
}

// The hash is computed anew, so it must still equal the one used on insertion. Remove an object
// before changing its key and insert it afterwards; otherwise the wrong list is addressed.
void THashTableBase::RemoveFromTable(QObject *AObject) {
  const int index = FHashTraits->GetItemHashValue(AObject);
  FTable->RemoveFromList(index, ItemOf(AObject));
}

// Only one list is searched, so the traits must give a key and its matching item the same hash
// value. Among several matches the latest inserted one is returned.
bool THashTableBase::LookUpObject(const void *HashSourceData, QObject *&AObject) const {
  AObject = nullptr;
  PDLList list = FTable->GetList(FHashTraits->GetSourceHashValue(HashSourceData));
  for (TDLListItem *item = list->Head; item; item = item->Next()) {
    if (FHashTraits->Compare(HashSourceData, item->Data())) {
      AObject = item->Data();
      return true;
    }
    if (item->Next() == list->Head)
      break;
  }
  return false;
}

// Earlier contents of FoundObjects are discarded, even when nothing matches.
bool THashTableBase::LookUpObject(const void *HashSourceData, TObjectArray &FoundObjects) const {
  FoundObjects.clear();
  PDLList list = FTable->GetList(FHashTraits->GetSourceHashValue(HashSourceData));
  for (TDLListItem *item = list->Head; item; item = item->Next()) {
    if (FHashTraits->Compare(HashSourceData, item->Data()))
      FoundObjects.append(item->Data());
    if (item->Next() == list->Head)
      break;
  }
  return !FoundObjects.isEmpty();
}

// Adding "a", "" and "b" in turn with the separator ", " gives "a, b", with no stray separator for
// the empty value.
void AppendWithSeparator(QString &S, const QString &Value, const QString &Separator) {
  if (Value.isEmpty())
    return;
  if (S.isEmpty())
    S = Value;
  else
    S += Separator + Value;
}
