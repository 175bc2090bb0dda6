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

void TZPointerList::MoveGap(size_t Index) {
  if (Index < FStart)
    std::memmove(FItems.data() + Index + FGap, FItems.data() + Index,
                 (FStart - Index) * sizeof(uint8_t *));
  else if (Index > FStart)
    std::memmove(FItems.data() + FStart, FItems.data() + FStart + FGap,
                 (Index - FStart) * sizeof(uint8_t *));
  FStart = Index;
}

void TZPointerList::insert(int Index, uint8_t *Item) {
  if (FGap == 0 && size_t(Index) == FItems.size()) {
    // Appending without a gap: the vector grows as it does (or into the
    // room reserved).
    FItems.push_back(Item);
    FStart = FItems.size();
    return;
  }
  MoveGap(size_t(Index));
  if (FGap == 0) {
    // Doubling keeps a run of inserts linear.
    const size_t extra = std::max<size_t>(16, FItems.size());
    FItems.insert(FItems.begin() + ptrdiff_t(FStart), extra, nullptr);
    FGap = extra;
  }
  FItems[FStart++] = Item;
  --FGap;
}

void TZPointerList::reserve(int Count) {
  if (FGap == 0 && Count > 0)
    FItems.reserve(size_t(Count));
}

void TZPointerList::erase(int Index) {
  MoveGap(size_t(Index));
  ++FGap;
}

void TZPointerList::clear() {
  FItems.clear();
  FStart = FGap = 0;
}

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

void TZItemList::IndexError(int Index) const {
  Error(SListIndexError, Index);
}

void TZItemList::SetCapacity(int Value) {
  if (Value < FCount || Value > MaxListSize)
    Error(SListCapacityError, Value);
  while (FCapacity < Value)
    AddBlock(Value - FCapacity);
}

void TZItemList::AddBlock(int Slots) {
  // A list grows by about half of what it holds, from BlockSize slots on,
  // in blocks of up to MaxBlockBytes (of LargeBlockBytes once it holds
  // LargeListBytes: the rows of a large result read as they come), unless
  // it is reserved for more. A block of a huge page or more is mapped.
  constexpr size_t MaxBlockBytes = 1024 * 1024;
  constexpr size_t LargeListBytes = 16 * 1024 * 1024;
  constexpr size_t LargeBlockBytes = 2 * ZMappedBlocks::HugePageBytes;
  const size_t slotBytes = size_t(FItemSize);
  const size_t maxBlock =
      size_t(FCapacity) * slotBytes >= LargeListBytes ? LargeBlockBytes : MaxBlockBytes;
  size_t slots = std::max<size_t>({size_t(Slots), size_t(BlockSize), size_t(FCapacity) / 2});
  slots = std::min(slots, std::max<size_t>(size_t(Slots), maxBlock / slotBytes));
  slots = std::min(slots, size_t(MaxListSize - FCapacity));
  size_t bytes = slots * slotBytes;
  // Slots are filled as they are handed out (TakeUnused).
  FBuffer.push_back(ZMappedBlocks::Allocate(bytes, ZMappedBlocks::HugePageBytes));
  FBlockSlots.push_back(int(slots));
  FCapacity += int(slots);
}

void TZItemList::Reserve(int Count) {
  if (Count <= FCount || Count > MaxListSize)
    return;
  const int more = Count - FCount;
  if (FFillCount + more > FCapacity)
    AddBlock(FFillCount + more - FCapacity);
  FList.reserve(Count);
  if (!FOneOrder)
    FFillList.reserve(FFillCount + more);
}

void TZItemList::Grow() {
  AddBlock(1);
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
    uint8_t *slot = TakeUnused();
    if (!FOneOrder)
      FFillList.push_back(slot);
    FList.push_back(slot + FHeader);
    ++FCount;
    ++FFillCount;
  }
}

char *TZItemList::HugePageRoom(bool Later) const {
  constexpr size_t Huge = ZMappedBlocks::HugePageBytes;
  if (!FTakesPages || FTakeBlock >= FBuffer.size())
    return nullptr;
  const ZMappedBlocks::TBlockPtr &block = FBuffer[FTakeBlock];
  // A block of whole huge pages starts at a huge page's boundary.
  if (block.get_deleter().Mapped < Huge)
    return nullptr;
  char *start = block.get();
  const size_t slotBytes = size_t(FItemSize);
  // Pages up to the one of the next slot may be touched (a huge page is
  // all in memory once touched). A page is taken for the huge page after
  // it only, so that it is held no longer than until the slots reach it,
  // and not twice.
  const auto next = reinterpret_cast<uintptr_t>(start + size_t(FTakeSlot) * slotBytes);
  char *room = reinterpret_cast<char *>((next + Huge - 1) & ~uintptr_t(Huge - 1));
  if (FTakenBlock == FTakeBlock && FTakenEnd > room) {
    if (!Later)
      return nullptr;
    room = FTakenEnd;
  }
  // Only huge pages the slots fill whole (the rest of a block has small
  // ones, ZMappedBlocks::Allocate), and none in the block's last eighth or
  // last four huge pages: the memory a walk holds is at its highest as it
  // ends, and a page taken holds up to a huge page more until the slots
  // reach it (the passed rows it held went back in smaller steps).
  const size_t bytes = size_t(FBlockSlots[FTakeBlock]) * slotBytes;
  const size_t last = std::min(bytes, std::max(bytes / 8, 4 * Huge));
  char *end = start + ((bytes - last) & ~(Huge - 1));
  return room + Huge <= end ? room : nullptr;
}

bool TZItemList::TakeHugePage(char *Page) {
  char *room = HugePageRoom();
  if (!room || !ZMappedBlocks::MoveHugePage(Page, room))
    return false;
  FTakenBlock = FTakeBlock;
  FTakenEnd = room + ZMappedBlocks::HugePageBytes;
  ++FTakenPages;
  return true;
}

uint8_t *TZItemList::TakeUnused() {
  while (FTakeSlot == FBlockSlots[FTakeBlock]) {
    ++FTakeBlock;
    FTakeSlot = 0;
  }
  const ZMappedBlocks::TBlockPtr &block = FBuffer[FTakeBlock];
  uint8_t *slot =
      reinterpret_cast<uint8_t *>(block.get()) + size_t(FTakeSlot++) * size_t(FItemSize);
  // A mapped block comes filled with zeros, and a slot is handed out once
  // (the owner of a list that takes pages writes its items whole).
  if (FFillValue || !block.get_deleter().Mapped) {
    std::memset(slot, FFillValue, size_t(FItemSize));
    FTakeNext = FTakeEnd = nullptr;
  } else {
    FTakeNext = slot + FItemSize;
    FTakeEnd = reinterpret_cast<uint8_t *>(block.get()) +
               size_t(FBlockSlots[FTakeBlock]) * size_t(FItemSize);
  }
  slot[FHeader - 1] = isListed;
  return slot;
}

void *TZItemList::AddSlot() {
  if (FCount >= MaxListSize)
    Error(SListCountError, FCount + 1);
  if (FFillCount >= FCapacity)
    Grow();
  uint8_t *slot = TakeUnused();
  if (!FOneOrder)
    FFillList.push_back(slot);
  FList.push_back(slot + FHeader);
  ++FCount;
  ++FFillCount;
  return slot + FHeader;
}

// A new item in front of the one at Index, whose place in fill order it
// takes too (as Add and Move would), without moving the lists as a whole.
void *TZItemList::Insert(int Index) {
  if (Index < 0 || Index > FCount)
    Error(SListIndexError, Index);
  if (Index == FCount)
    return Add();
  if (FFillCount == FCapacity)
    Grow();
  if (FOneOrder) {
    // In front of the item at Index in both orders, which stay one.
    uint8_t *slot = TakeUnused();
    FList.insert(Index, slot + FHeader);
    ++FCount;
    ++FFillCount;
    return slot + FHeader;
  }
  uint8_t *target = FList[Index] - FHeader;
  int to = FInsertedAt;
  if (to < 0 || to >= FFillCount || FInsertedSlot != target || FFillList[to] != target)
    to = GetRealIndex(target + FHeader);
  uint8_t *slot = TakeUnused();
  FList.insert(Index, slot + FHeader);
  ++FCount;
  if (to >= 0)
    FFillList.insert(to, slot);
  else
    FFillList.push_back(slot);
  ++FFillCount;
  FInsertedSlot = slot;
  FInsertedAt = to;
  return slot + FHeader;
}

void TZItemList::Put(int Index, const void *Item) {
  CheckIndex(Index);
  std::memmove(FList[Index], Item, size_t(FItemSize - FHeader));
}

void *TZItemList::Delete(int Index) {
  CheckIndex(Index);
  // A deleted slot stays in fill order (the cached updates find it there).
  SplitOrders();
  uint8_t *item = FList[Index];
  item[-1] = isDeleted;
  FList.erase(Index);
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
  if (Index1 != Index2)
    SplitOrders();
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
  FList.erase(CurIndex);
  FList.insert(NewIndex, item);
  FInsertedAt = -1;
  // The slot takes the fill position of the item it displaced (as it
  // does in the listed order where the two are one).
  if (FOneOrder)
    return item;
  const int from = GetRealIndex(item);
  const int to = GetRealIndex(target);
  if (from >= 0 && to >= 0) {
    uint8_t *slot = FFillList[from];
    FFillList.erase(from);
    FFillList.insert(to, slot);
  }
  FInsertedAt = -1;
  return item;
}

int TZItemList::GetRealIndex(const void *Item) const {
  if (FOneOrder)
    return IndexOf(Item);
  const auto *slot = static_cast<const uint8_t *>(Item) - FHeader;
  for (int i = 0; i < FFillCount; ++i)
    if (FFillList[i] == slot)
      return i;
  return -1;
}

uint8_t *TZItemList::GetRealItem(int Index) const {
  if (Index < 0 || Index >= FFillCount)
    Error(SListIndexError, Index);
  return FillSlot(Index) + FHeader - 1;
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
  if (FCount > 1 && FOnSort) {
    SplitOrders();
    QuickSort(0, FCount - 1);
  }
  FSorted = true;
}

void TZItemList::SplitOrdersNow() {
  FFillList.clear();
  FFillList.reserve(FFillCount);
  for (int i = 0; i < FFillCount; ++i)
    FFillList.push_back(FList[i] - FHeader);
  FOneOrder = false;
}

void TZItemList::JoinOrders() {
  if (FOneOrder || FCount != FFillCount)
    return;
  FFillList.clear();
  FFillList.shrink_to_fit();
  FOneOrder = true;
}

void TZItemList::RebuildListed() {
  // Where the orders are one every slot is listed, in fill order.
  if (FOneOrder)
    return;
  FList.clear();
  for (int i = 0; i < FFillCount; ++i)
    if (FFillList[i][FHeader - 1] == isListed)
      FList.push_back(FFillList[i] + FHeader);
  FCount = int(FList.size());
  JoinOrders();
}

void TZItemList::ClearSort() {
  FSorted = false;
  RebuildListed();
}

void TZItemList::Filter() {
  if (!FOnFilter)
    return;
  FFiltered = true;
  SplitOrders();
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
  SplitOrders();
  item[-1] = isHidden;
  FList.erase(Index);
  --FCount;
  return true;
}

void TZItemList::ClearFilter() {
  FFiltered = false;
  for (int i = 0; i < FFillCount && !FOneOrder; ++i)
    if (FFillList[i][FHeader - 1] == isHidden)
      FFillList[i][FHeader - 1] = isListed;
  RebuildListed();
  if (FSorted)
    Sort();
}

void TZItemList::Clear() {
  FBuffer.clear();
  FBlockSlots.clear();
  FList.clear();
  FFillList.clear();
  FList.shrink_to_fit();
  FFillList.shrink_to_fit();
  FOneOrder = true;
  FTakeBlock = 0;
  FTakeSlot = 0;
  FTakeNext = FTakeEnd = nullptr;
  FTakenBlock = 0;
  FTakenEnd = nullptr;
  FTakenPages = 0;
  FInsertedSlot = nullptr;
  FInsertedAt = -1;
  FCapacity = 0;
  FFillCount = 0;
  FCount = 0;
}
