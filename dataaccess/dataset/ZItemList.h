#pragma once

// A list of equal-sized items allocated in blocks of 1024, for the rows and
// column and index descriptions a dataset keeps in memory. It keeps two
// orders at once: the order in which items were handed out (fill order) and
// the order in which they are shown (listed order). Sorting and filtering
// rearrange only the listed order; items never move, so an item pointer
// stays valid until Clear.
//
// Every item is preceded by one state byte: 0 never handed out, 1 listed,
// 2 hidden by the filter, 3 deleted.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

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

  void *Add();
  void *Insert(int Index);
  void *Get(int Index) const;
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
  int ItemSize() const { return FItemSize - FHeader; }
  bool Sorted() const { return FSorted; }
  bool Filtered() const { return FFiltered; }
  uint8_t FillValue() const { return FFillValue; }
  void SetFillValue(uint8_t Value) { FFillValue = Value; }
  const TZItemListSortEvent &OnSort() const { return FOnSort; }
  void SetOnSort(TZItemListSortEvent Value) { FOnSort = std::move(Value); }
  const TZItemListFilterEvent &OnFilter() const { return FOnFilter; }
  void SetOnFilter(TZItemListFilterEvent Value) { FOnFilter = std::move(Value); }

  static uint8_t ItemState(const void *Item) { return static_cast<const uint8_t *>(Item)[-1]; }
  static void SetItemState(void *Item, uint8_t State) { static_cast<uint8_t *>(Item)[-1] = State; }

protected:
  // Changes the slot size; only while no block is allocated.
  void SetItemSize(int ItemSize);
  void CheckIndex(int Index) const;
  void RebuildListed();
  void QuickSort(int L, int R);

  std::vector<uint8_t *> FBuffer;   // blocks of BlockSize slots
  std::vector<uint8_t *> FList;     // item pointers in listed order
  std::vector<uint8_t *> FFillList; // slot pointers in fill order
  int FHeader;                      // bytes before an item; the last is its state
  int FItemSize;                    // slot size: header + item, a multiple of the header
  int FCount = 0;
  int FFillCount = 0;
  int FCapacity = 0;
  bool FSorted = false;
  bool FFiltered = false;
  uint8_t FFillValue = 0;
  TZItemListSortEvent FOnSort;
  TZItemListFilterEvent FOnFilter;
};
