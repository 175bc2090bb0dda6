#pragma once

// A list of equal-sized items allocated in blocks (1024 items at first,
// larger ones as the list grows), for the rows and column and index
// descriptions a dataset keeps in memory. It keeps two
// orders at once: the order in which items were handed out (fill order) and
// the order in which they are shown (listed order). Sorting and filtering
// rearrange only the listed order; items never move, so an item pointer
// stays valid until Clear. While the two orders are one (nothing sorted,
// filtered, deleted or exchanged since the list was last in fill order)
// only the listed order is kept: a large result read and shown as it came
// holds one pointer a row, not two.
//
// Every item is preceded by one state byte: 0 never handed out, 1 listed,
// 2 hidden by the filter, 3 deleted.

#include "dataaccess/components/ZMappedBlocks.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The item pointers of one order of a TZItemList. Inserting and removing
// move a gap to the place of the change, so that changes at or near one
// place (rows inserted one after another at the current row) cost no move
// of the whole list; appending keeps the gap at the end.
class TZPointerList {
public:
  int size() const { return int(FItems.size() - FGap); }
  bool empty() const { return size() == 0; }
  uint8_t *operator[](int Index) const { return FItems[Slot(Index)]; }
  uint8_t *&operator[](int Index) { return FItems[Slot(Index)]; }
  void insert(int Index, uint8_t *Item);
  void erase(int Index);
  Q_ALWAYS_INLINE void push_back(uint8_t *Item) {
    // Appending without a gap (rows as they are read) is the vector's own.
    if (FGap == 0) {
      FItems.push_back(Item);
      FStart = FItems.size();
    } else {
      insert(size(), Item);
    }
  }
  // Room for Count items appended without moving the list.
  void reserve(int Count);
  void clear();
  void shrink_to_fit() { FItems.shrink_to_fit(); }

private:
  size_t Slot(int Index) const { return size_t(Index) < FStart ? size_t(Index) : Index + FGap; }
  void MoveGap(size_t Index);

  std::vector<uint8_t *> FItems; // the items with FGap unused places from FStart on
  size_t FStart = 0;
  size_t FGap = 0;
};

class TZItemList {
public:
  static constexpr int BlockSize = 1024;
  static constexpr int MaxListSize = 0x7FFFFFF;

  enum : uint8_t { isUnused = 0, isListed = 1, isHidden = 2, isDeleted = 3 };

  // Negative, zero or positive as Item1 sorts before, with or after Item2.
  using TZItemListSortEvent = std::function<int(void *Item1, void *Item2)>;
  // True keeps the item visible.
  using TZItemListFilterEvent = std::function<bool(void *Item)>;

  // Items of a type with managed members pass its alignment: the state
  // byte then sits in front of an aligned item.
  explicit TZItemList(int ItemSize, int Alignment = 1);
  virtual ~TZItemList();
  TZItemList(const TZItemList &) = delete;
  TZItemList &operator=(const TZItemList &) = delete;

  // One item at the end, as ExtendCount(Count() + 1) adds it: rows are
  // added so one by one as they are read. Inline where the slot is the
  // next one of a block that comes filled with zeros and the orders are
  // one (a result read as it comes): its pointer is all there is to write.
  Q_ALWAYS_INLINE void *Add() {
    if (FTakeNext < FTakeEnd && FOneOrder && FCount < MaxListSize) [[likely]] {
      uint8_t *slot = FTakeNext;
      FTakeNext += FItemSize;
      ++FTakeSlot;
      slot[FHeader - 1] = isListed;
      FList.push_back(slot + FHeader);
      ++FCount;
      ++FFillCount;
      return slot + FHeader;
    }
    return AddSlot();
  }
  void *Insert(int Index);
  void *Get(int Index) const {
    CheckIndex(Index);
    return FList[Index];
  }
  void Put(int Index, const void *Item);
  void *First() const { return Get(0); }
  void *Last() const { return Get(FCount - 1); }
  void *Delete(int Index);
  int Remove(void *Item);
  int IndexOf(const void *Item) const;
  void *Exchange(int Index1, int Index2);
  void *Move(int CurIndex, int NewIndex);
  int GetRealIndex(const void *Item) const;
  // The slot (its state byte) at a fill position.
  uint8_t *GetRealItem(int Index) const;
  // Whether the fill order is kept apart from the listed order.
  bool OrdersApart() const { return !FOneOrder; }
  TZItemList *Expand();
  void ExtendCount(int NewCount);

  void Sort();
  void ClearSort();
  void Filter();
  // True when the listed item was hidden by the filter (or there is no filter).
  bool FilterItem(int Index);
  void ClearFilter();

  virtual void Grow();
  [[noreturn]] virtual void Error(const QString &Msg, int Data) const;
  virtual void Clear();

  int Count() const { return FCount; }
  int FillCount() const { return FFillCount; }
  int Capacity() const { return FCapacity; }
  void SetCapacity(int Value);
  // Room for Count items in all, for a list whose size is known before it
  // is filled: its slots in one block (whose pages are taken as the slots
  // are used) and its orders without growing.
  void Reserve(int Count);
  // For a list whose owner writes every byte of an item it is handed
  // (SetTakesPages): moves the huge page at Page into the block being
  // filled, after its last slot handed out (ZMappedBlocks::TPageTaker).
  // False when the block has no whole huge page untouched there.
  bool TakeHugePage(char *Page);
  bool HasHugePageRoom() const { return HugePageRoom() != nullptr; }
  // Whether a huge page would have room after the one waiting for the
  // slots to reach it (or now, where none waits).
  bool HasHugePageRoomLater() const { return HugePageRoom(true) != nullptr; }
  // The huge pages taken so since the list was cleared.
  int TakenPages() const { return FTakenPages; }
  int ItemSize() const { return FItemSize - FHeader; }
  bool Sorted() const { return FSorted; }
  bool Filtered() const { return FFiltered; }
  uint8_t FillValue() const { return FFillValue; }
  void SetFillValue(uint8_t Value) {
    FFillValue = Value;
    FTakeNext = FTakeEnd = nullptr;
  }
  const TZItemListSortEvent &OnSort() const { return FOnSort; }
  void SetOnSort(TZItemListSortEvent Value) { FOnSort = std::move(Value); }
  const TZItemListFilterEvent &OnFilter() const { return FOnFilter; }
  void SetOnFilter(TZItemListFilterEvent Value) { FOnFilter = std::move(Value); }

  static uint8_t ItemState(const void *Item) { return static_cast<const uint8_t *>(Item)[-1]; }
  static void SetItemState(void *Item, uint8_t State) { static_cast<uint8_t *>(Item)[-1] = State; }

protected:
  // Lets TakeHugePage fill blocks with pages that hold other bytes: only
  // for a list whose items are written whole as they are handed out (a
  // slot is not cleared then).
  void SetTakesPages(bool Value) { FTakesPages = Value; }
  // Where TakeHugePage puts the next page; nullptr when there is no room.
  // Later: where it would go once the page waiting there is reached.
  char *HugePageRoom(bool Later = false) const;
  // Changes the slot size; only while no block is allocated.
  void SetItemSize(int ItemSize);
  void CheckIndex(int Index) const {
    if (Index < 0 || Index >= FCount)
      IndexError(Index);
  }
  void IndexError(int Index) const;
  // The next slot not handed out yet, marked listed (the capacity must allow it).
  uint8_t *TakeUnused();
  // Add where the inline step does not apply.
  void *AddSlot();
  // The slot at a fill position (0 to FFillCount - 1).
  uint8_t *FillSlot(int Index) const {
    return FOneOrder ? FList[Index] - FHeader : FFillList[Index];
  }
  // Keeps the fill order apart, before the listed order changes in a way
  // the fill order does not.
  void SplitOrders() {
    if (FOneOrder)
      SplitOrdersNow();
  }
  void SplitOrdersNow();
  // Keeps one order again where the listed one holds every slot handed
  // out in fill order.
  void JoinOrders();
  void RebuildListed();
  void QuickSort(int L, int R);

  // Adds a block of at least Slots slots.
  void AddBlock(int Slots);

  std::vector<ZMappedBlocks::TBlockPtr> FBuffer; // the blocks of slots, in fill order
  std::vector<int> FBlockSlots;                  // the slots of each block
  TZPointerList FList;                           // item pointers in listed order
  TZPointerList FFillList;                       // slot pointers in fill order, handed out only
  // The fill order is the listed order, and FFillList is empty: FillSlot.
  bool FOneOrder = true;
  // The next slot handed out: slots are handed out in the order of the
  // blocks and of their addresses in a block, and never given back.
  size_t FTakeBlock = 0;
  int FTakeSlot = 0;
  // The slots after it in block FTakeBlock that Add hands out inline: the
  // rest of a mapped block (filled with zeros) while there is no fill
  // value; none otherwise. Set by TakeUnused.
  uint8_t *FTakeNext = nullptr;
  uint8_t *FTakeEnd = nullptr;
  // Where the last inserted slot went in fill order: the next row inserted
  // at the same place goes before it without a search.
  uint8_t *FInsertedSlot = nullptr;
  int FInsertedAt = -1;
  // The end of the huge pages TakeHugePage moved into block FTakenBlock.
  size_t FTakenBlock = 0;
  char *FTakenEnd = nullptr;
  int FTakenPages = 0;
  bool FTakesPages = false;
  int FHeader;   // bytes before an item; the last is its state
  int FItemSize; // slot size: header + item, a multiple of the header
  int FCount = 0;
  int FFillCount = 0;
  int FCapacity = 0;
  bool FSorted = false;
  bool FFiltered = false;
  uint8_t FFillValue = 0;
  TZItemListSortEvent FOnSort;
  TZItemListFilterEvent FOnFilter;
};
