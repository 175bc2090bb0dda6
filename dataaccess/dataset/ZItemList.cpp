#include "dataaccess/dataset/ZItemList.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {
const QString SListIndexError = QStringLiteral("List Index Error at %d");
const QString SListCapacityError = QStringLiteral("List Capacity Error at %d");
const QString SListCountError = QStringLiteral("List Count Error at %d");
} // namespace

namespace {
int slotSize(int ItemSize, int Header) {
  return (ItemSize + Header + Header - 1) / Header * Header;
}
} // namespace

TZItemList::TZItemList(int ItemSize, int Alignment)
    : FHeader(Alignment < 1 ? 1 : Alignment), FItemSize(slotSize(ItemSize, FHeader)) {}

TZItemList::~TZItemList() {
  TZItemList::Clear();
}

void TZItemList::SetItemSize(int ItemSize) {
  if (!FBuffer.empty())
    Error(SListCapacityError, ItemSize);
  FItemSize = slotSize(ItemSize, FHeader);
}

void TZItemList::Error(const QString &Msg, int Data) const {
  throw EListError(Format(Msg, {Data}));
}

void TZItemList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount)
    Error(SListIndexError, Index);
}

void TZItemList::SetCapacity(int Value) {
  if (Value < FCount || Value > MaxListSize)
    Error(SListCapacityError, Value);
  if (Value <= FCapacity)
    return;
  const int newCapacity = (Value + BlockSize - 1) / BlockSize * BlockSize;
  // Geometric growth of the pointer arrays keeps appending linear.
  if (size_t(newCapacity) > FFillList.capacity()) {
    FList.reserve(std::max<size_t>(newCapacity, FFillList.capacity() * 2));
    FFillList.reserve(std::max<size_t>(newCapacity, FFillList.capacity() * 2));
  }
  while (FCapacity < newCapacity) {
    auto *block = new uint8_t[size_t(FItemSize) * BlockSize];
    std::memset(block, FFillValue, size_t(FItemSize) * BlockSize);
    FBuffer.push_back(block);
    for (int i = 0; i < BlockSize; ++i)
      FFillList.push_back(block + size_t(i) * FItemSize);
    FCapacity += BlockSize;
  }
}

void TZItemList::Grow() {
  SetCapacity(FCapacity + BlockSize);
}

TZItemList *TZItemList::Expand() {
  if (FFillCount == FCapacity)
    Grow();
  return this;
}

void TZItemList::ExtendCount(int NewCount) {
  if (NewCount <= FCount || NewCount > MaxListSize)
    Error(SListCountError, NewCount);
  // More than one block may be needed when many items are asked at once.
  while (FFillCount + (NewCount - FCount) > FCapacity)
    Grow();
  while (FCount < NewCount) {
    uint8_t *slot = FFillList[FFillCount];
    slot[FHeader - 1] = isListed;
    FList.push_back(slot + FHeader);
    ++FCount;
    ++FFillCount;
  }
}

void *TZItemList::Add() {
  ExtendCount(FCount + 1);
  return FList[FCount - 1];
}

void *TZItemList::Insert(int Index) {
  if (Index < 0 || Index > FCount)
    Error(SListIndexError, Index);
  void *item = Add();
  Move(FCount - 1, Index);
  return item;
}

void *TZItemList::Get(int Index) const {
  CheckIndex(Index);
  return FList[Index];
}

void TZItemList::Put(int Index, const void *Item) {
  CheckIndex(Index);
  std::memmove(FList[Index], Item, size_t(FItemSize - FHeader));
}

void *TZItemList::Delete(int Index) {
  CheckIndex(Index);
  uint8_t *item = FList[Index];
  item[-1] = isDeleted;
  FList.erase(FList.begin() + Index);
  --FCount;
  return item;
}

int TZItemList::IndexOf(const void *Item) const {
  for (int i = 0; i < FCount; ++i)
    if (FList[i] == Item)
      return i;
  return -1;
}

int TZItemList::Remove(void *Item) {
  const int index = IndexOf(Item);
  if (index >= 0)
    Delete(index);
  return index;
}

void *TZItemList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[Index1], FList[Index2]);
  return FList[Index2];
}

void *TZItemList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return nullptr;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  uint8_t *item = FList[CurIndex];
  uint8_t *target = FList[NewIndex];
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, item);
  // The slot takes the fill position of the item it displaced.
  const int from = GetRealIndex(item);
  const int to = GetRealIndex(target);
  if (from >= 0 && to >= 0) {
    uint8_t *slot = FFillList[from];
    FFillList.erase(FFillList.begin() + from);
    FFillList.insert(FFillList.begin() + to, slot);
  }
  return item;
}

int TZItemList::GetRealIndex(const void *Item) const {
  const auto *slot = static_cast<const uint8_t *>(Item) - FHeader;
  for (int i = 0; i < FFillCount; ++i)
    if (FFillList[i] == slot)
      return i;
  return -1;
}

uint8_t *TZItemList::GetRealItem(int Index) const {
  if (Index < 0 || Index >= FFillCount)
    Error(SListIndexError, Index);
  return FFillList[Index] + FHeader - 1;
}

void TZItemList::QuickSort(int L, int R) {
  // Hoare partition around the middle item; recursion on the smaller side
  // keeps the stack depth logarithmic.
  while (L < R) {
    int i = L, j = R;
    void *pivot = FList[(L + R) / 2];
    do {
      while (FOnSort(FList[i], pivot) < 0)
        ++i;
      while (FOnSort(FList[j], pivot) > 0)
        --j;
      if (i <= j) {
        std::swap(FList[i], FList[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j)
        QuickSort(L, j);
      L = i;
    } else {
      if (i < R)
        QuickSort(i, R);
      R = j;
    }
  }
}

void TZItemList::Sort() {
  if (FCount > 0 && FOnSort)
    QuickSort(0, FCount - 1);
  FSorted = true;
}

void TZItemList::RebuildListed() {
  FList.clear();
  for (int i = 0; i < FFillCount; ++i)
    if (FFillList[i][FHeader - 1] == isListed)
      FList.push_back(FFillList[i] + FHeader);
  FCount = int(FList.size());
}

void TZItemList::ClearSort() {
  FSorted = false;
  RebuildListed();
}

void TZItemList::Filter() {
  if (!FOnFilter)
    return;
  FFiltered = true;
  FList.clear();
  for (int i = 0; i < FFillCount; ++i) {
    uint8_t *slot = FFillList[i];
    if (slot[FHeader - 1] == isDeleted)
      continue;
    if (FOnFilter(slot + FHeader)) {
      slot[FHeader - 1] = isListed;
      FList.push_back(slot + FHeader);
    } else {
      slot[FHeader - 1] = isHidden;
    }
  }
  FCount = int(FList.size());
  if (FSorted)
    Sort();
}

bool TZItemList::FilterItem(int Index) {
  CheckIndex(Index);
  if (!FOnFilter)
    return true;
  uint8_t *item = FList[Index];
  if (FOnFilter(item))
    return false;
  item[-1] = isHidden;
  FList.erase(FList.begin() + Index);
  --FCount;
  return true;
}

void TZItemList::ClearFilter() {
  FFiltered = false;
  for (int i = 0; i < FFillCount; ++i)
    if (FFillList[i][FHeader - 1] == isHidden)
      FFillList[i][FHeader - 1] = isListed;
  RebuildListed();
  if (FSorted)
    Sort();
}

void TZItemList::Clear() {
  for (uint8_t *block : FBuffer)
    delete[] block;
  FBuffer.clear();
  FList.clear();
  FFillList.clear();
  FList.shrink_to_fit();
  FFillList.shrink_to_fit();
  FCapacity = 0;
  FFillCount = 0;
  FCount = 0;
}
