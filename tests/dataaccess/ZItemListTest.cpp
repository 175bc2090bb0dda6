#include "dataaccess/dataset/ZItemList.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <malloc.h>
#include <sys/prctl.h>

namespace {

int valueOf(void *item) {
  int v;
  std::memcpy(&v, item, sizeof v);
  return v;
}

void *addValue(TZItemList &list, int v) {
  void *item = list.Add();
  std::memcpy(item, &v, sizeof v);
  return item;
}

std::vector<int> listed(const TZItemList &list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(valueOf(list.Get(i)));
  return out;
}

void expectListError(const std::function<void()> &f, const QString &message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << message.toStdString();
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), message);
  }
}

} // namespace

TEST(ZItemList, NewItemsAreFillBytesAndGrowByOneBlock) {
  TZItemList list(sizeof(int));
  list.SetFillValue(0xAB);
  EXPECT_EQ(list.Capacity(), 0);
  std::vector<void *> first;
  for (int i = 0; i < 1024; ++i)
    first.push_back(list.Add());
  EXPECT_EQ(list.Capacity(), 1024);
  EXPECT_EQ(static_cast<unsigned char *>(first[5])[0], 0xAB);
  void *extra = list.Add();
  EXPECT_EQ(list.Capacity(), 2048);
  EXPECT_NE(extra, nullptr);
  for (int i = 0; i < 1024; ++i)
    ASSERT_EQ(list.Get(i), first[i]); // pointers taken before stay valid
  EXPECT_EQ(TZItemList::ItemState(extra), TZItemList::isListed);
}

// The rows of a large result sit in blocks mapped apart from the heap
// (a list reserved for them, or one that grew large row by row): an item
// handed out there has the fill bytes too (zeros without a fill value),
// before and after the list is cleared and filled again, and every item
// keeps what was written into it.
TEST(ZItemList, ItemsOfLargeBlocksStartAsFillBytes) {
  constexpr int itemBytes = 96;
  for (const bool reserved : {true, false}) {
    // about 6 MB of slots reserved, or 20 MB grown
    const int count = reserved ? 60000 : 210000;
    for (const uint8_t fill : {uint8_t(0), uint8_t(0xAB)}) {
      SCOPED_TRACE(testing::Message() << "reserved " << reserved << ", fill " << int(fill));
      TZItemList list(itemBytes);
      list.SetFillValue(fill);
      const std::vector<uint8_t> fresh(itemBytes, fill);
      for (int round = 0; round < 2; ++round) {
        if (reserved)
          list.Reserve(count);
        for (int i = 0; i < count + 5000; ++i) { // past the reserved room, into grown blocks
          auto *item = static_cast<uint8_t *>(list.Add());
          ASSERT_EQ(std::memcmp(item, fresh.data(), itemBytes), 0) << "item " << i;
          std::memset(item, 0x5C, itemBytes);
          std::memcpy(item, &i, sizeof i);
        }
        for (int i = 0; i < count + 5000; i += 997) {
          ASSERT_EQ(valueOf(list.Get(i)), i);
          ASSERT_EQ(static_cast<uint8_t *>(list.Get(i))[itemBytes - 1], 0x5C);
        }
        list.Clear();
      }
    }
  }
}

// A list of a known size takes its room once: the items added up to it
// need no further block and keep their places, and the list still takes
// inserts, deletes and more items than were reserved.
TEST(ZItemList, ReservedRoomHoldsTheItemsWithoutGrowing) {
  TZItemList list(sizeof(int));
  list.SetFillValue(0xAB);
  addValue(list, -1);
  list.Reserve(5000);
  const int capacity = list.Capacity();
  EXPECT_GE(capacity, 5000);
  std::vector<void *> items;
  for (int i = 0; i < 4999; ++i)
    items.push_back(addValue(list, i));
  EXPECT_EQ(list.Capacity(), capacity);
  EXPECT_EQ(list.Count(), 5000);
  for (int i = 0; i < 4999; ++i)
    ASSERT_EQ(list.Get(i + 1), items[size_t(i)]);
  EXPECT_EQ(valueOf(list.Get(4999)), 4998);
  // A slot handed out has the fill bytes but for what was written.
  void *fresh = list.Insert(2);
  EXPECT_EQ(static_cast<unsigned char *>(fresh)[0], 0xAB);
  std::memcpy(fresh, &capacity, sizeof capacity);
  list.Delete(0);
  for (int i = 0; i < capacity; ++i)
    addValue(list, 7);
  EXPECT_GT(list.Capacity(), capacity);
  EXPECT_EQ(valueOf(list.Get(0)), 0);
  EXPECT_EQ(valueOf(list.Get(1)), capacity);
  EXPECT_EQ(valueOf(list.Get(2)), 1);
  EXPECT_EQ(list.GetRealIndex(fresh), 2); // in front of the item it went before
  EXPECT_EQ(list.Count(), 5000 + capacity);
}

TEST(ZItemList, DeletedItemsStayInFillOrderAndAreNotReused) {
  TZItemList list(sizeof(int));
  for (int i = 0; i < 5; ++i)
    addValue(list, i);
  void *gone = list.Delete(0);
  EXPECT_EQ(TZItemList::ItemState(gone), TZItemList::isDeleted);
  void *fresh = addValue(list, 9);
  EXPECT_NE(fresh, gone);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.FillCount(), 6);
  list.ClearSort();
  EXPECT_EQ(listed(list), (std::vector<int>{1, 2, 3, 4, 9}));
  EXPECT_EQ(list.Remove(gone), -1);
  EXPECT_EQ(list.GetRealIndex(gone), 0);
}

TEST(ZItemList, MoveInsertAndExchangeRearrangeBothOrders) {
  TZItemList list(sizeof(int));
  for (int i = 0; i < 4; ++i)
    addValue(list, i);
  EXPECT_EQ(list.Move(2, 2), nullptr);
  EXPECT_EQ(listed(list), (std::vector<int>{0, 1, 2, 3}));
  void *moved = list.Move(3, 1);
  EXPECT_EQ(valueOf(moved), 3);
  EXPECT_EQ(listed(list), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(list.GetRealIndex(moved), 1); // took the fill place of item 1
  list.ClearSort();
  EXPECT_EQ(listed(list), (std::vector<int>{0, 3, 1, 2}));
  void *inserted = list.Insert(0);
  std::memset(inserted, 0, sizeof(int));
  int seven = 7;
  list.Put(0, &seven);
  EXPECT_EQ(listed(list), (std::vector<int>{7, 0, 3, 1, 2}));
  EXPECT_EQ(valueOf(list.Exchange(0, 4)), 7); // the item that was at the first position
  EXPECT_EQ(listed(list), (std::vector<int>{2, 0, 3, 1, 7}));
}

// Rows inserted one after another at one place, among appends, inserts
// elsewhere and deletes, keep both orders as a list that moves whole items
// would: listed as inserted, and in fill order (what clearing a sort shows)
// each in the place of the item it displaced.
TEST(ZItemList, RunsOfInsertsKeepBothOrders) {
  TZItemList list(sizeof(int));
  std::vector<int> model;
  auto insert = [&](int at, int v) {
    std::memcpy(list.Insert(at), &v, sizeof v);
    model.insert(model.begin() + at, v);
  };
  int next = 0;
  for (int i = 0; i < 5; ++i) {
    addValue(list, next);
    model.push_back(next++);
  }
  for (int i = 0; i < 3000; ++i) // more than two blocks, all at one place
    insert(2, next++);
  insert(0, next++);
  insert(list.Count(), next++); // at the end: an append
  addValue(list, next);
  model.push_back(next++);
  for (int i = 0; i < 50; ++i)
    insert(list.Count() - 3, next++);
  list.Delete(10);
  model.erase(model.begin() + 10);
  for (int i = 0; i < 50; ++i)
    insert(10, next++);
  EXPECT_EQ(listed(list), model);
  EXPECT_EQ(list.FillCount(), next);
  list.ClearSort();
  EXPECT_EQ(listed(list), model);
}

TEST(ZItemList, SortFilterAndTheirUndoing) {
  TZItemList list(sizeof(int));
  for (int v : {5, 3, 8, 1, 6, 2})
    addValue(list, v);
  list.SetOnSort([](void *a, void *b) { return valueOf(a) - valueOf(b); });
  list.Sort();
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(listed(list), (std::vector<int>{1, 2, 3, 5, 6, 8}));
  list.SetOnFilter([](void *a) { return valueOf(a) % 2 == 0; });
  list.Filter();
  EXPECT_EQ(listed(list), (std::vector<int>{2, 6, 8})); // re-sorted after filtering
  list.ClearSort();
  EXPECT_EQ(listed(list), (std::vector<int>{8, 6, 2})); // fill order, hidden stay hidden
  list.SetOnFilter([](void *) { return false; });
  list.Filter();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FillCount(), 6);
  list.ClearFilter();
  EXPECT_EQ(listed(list), (std::vector<int>{5, 3, 8, 1, 6, 2}));
  list.Sort();
  list.ClearFilter();
  EXPECT_EQ(listed(list), (std::vector<int>{1, 2, 3, 5, 6, 8}));
}

TEST(ZItemList, FilterItemHidesOneRejectedItem) {
  TZItemList list(sizeof(int));
  for (int v : {1, 2, 3})
    addValue(list, v);
  EXPECT_TRUE(list.FilterItem(0)); // no handler
  EXPECT_EQ(list.Count(), 3);
  list.SetOnFilter([](void *a) { return valueOf(a) != 2; });
  EXPECT_FALSE(list.FilterItem(0));
  EXPECT_TRUE(list.FilterItem(1));
  EXPECT_EQ(listed(list), (std::vector<int>{1, 3}));
}

namespace {

// The heap's bytes in use, its small blocks and its mapped ones.
size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The values of a list of ints (slots of one header byte) in fill order.
std::vector<int> filled(const TZItemList &list) {
  std::vector<int> out;
  for (int i = 0; i < list.FillCount(); ++i)
    out.push_back(valueOf(list.GetRealItem(i) + 1));
  return out;
}

std::vector<int> upTo(int Count) {
  std::vector<int> out;
  for (int i = 0; i < Count; ++i)
    out.push_back(i);
  return out;
}

} // namespace

// A list filled in order keeps one item pointer on the heap an item (its
// slots are in a mapped block of their own), and so after a change that
// leaves the fill order the listed one (a move, an insert, a sort or a
// filter undone). A change that parts them (sorting, filtering, a delete,
// an exchange) leaves both orders as they are for a list that keeps both
// at all times.
TEST(ZItemList, AListInFillOrderHoldsOnePointerAnItem) {
  constexpr int N = 600000; // slots of 3 MB, more than a huge page: mapped
  struct Case {
    const char *name;
    std::function<void(TZItemList &)> change;
    bool onePointer; // an inserted item may grow the list by more
  };
  const std::vector<int> all = upTo(N);
  const auto without = [&](int Value) {
    std::vector<int> out = all;
    out.erase(out.begin() + Value);
    return out;
  };
  const std::vector<Case> cases = {
      {"as filled", [](TZItemList &) {}, true},
      {"moved",
       [&](TZItemList &list) {
         list.Move(N - 1, 1);
         std::vector<int> model = all;
         model.pop_back();
         model.insert(model.begin() + 1, N - 1);
         EXPECT_EQ(listed(list), model);
         EXPECT_EQ(filled(list), model);
       },
       true},
      {"inserted",
       [&](TZItemList &list) {
         addValue(list, N);
         std::memcpy(list.Insert(2), &N, sizeof N);
         std::vector<int> model = all;
         model.push_back(N);
         model.insert(model.begin() + 2, N);
         EXPECT_EQ(listed(list), model);
         EXPECT_EQ(filled(list), model);
       },
       false},
      {"sorted, then not",
       [&](TZItemList &list) {
         list.SetOnSort([](void *a, void *b) { return valueOf(b) - valueOf(a); });
         list.Sort();
         EXPECT_EQ(listed(list), std::vector<int>(all.rbegin(), all.rend()));
         EXPECT_EQ(filled(list), all);
         list.ClearSort();
         EXPECT_EQ(listed(list), all);
       },
       true},
      {"filtered, then not",
       [&](TZItemList &list) {
         list.SetOnFilter([](void *a) { return valueOf(a) % 3 == 0; });
         list.Filter();
         std::vector<int> thirds;
         for (int v = 0; v < N; v += 3)
           thirds.push_back(v);
         EXPECT_EQ(listed(list), thirds);
         EXPECT_EQ(filled(list), all);
         list.ClearFilter();
         EXPECT_EQ(listed(list), all);
       },
       true},
      {"one item filtered",
       [&](TZItemList &list) {
         list.SetOnFilter([](void *a) { return valueOf(a) != 3; });
         EXPECT_TRUE(list.FilterItem(3));
         EXPECT_EQ(listed(list), without(3));
         EXPECT_EQ(filled(list), all);
         EXPECT_EQ(TZItemList::ItemState(list.GetRealItem(3) + 1), TZItemList::isHidden);
       },
       false},
      {"deleted",
       [&](TZItemList &list) {
         void *gone = list.Delete(5);
         EXPECT_EQ(listed(list), without(5));
         EXPECT_EQ(filled(list), all);
         EXPECT_EQ(list.GetRealIndex(gone), 5);
         list.ClearSort();
         EXPECT_EQ(listed(list), without(5));
       },
       false},
      {"exchanged",
       [&](TZItemList &list) {
         list.Exchange(0, N - 1);
         std::vector<int> model = all;
         std::swap(model.front(), model.back());
         EXPECT_EQ(listed(list), model);
         EXPECT_EQ(filled(list), all);
         EXPECT_EQ(list.GetRealIndex(list.Get(0)), N - 1);
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = heapInUse();
    {
      TZItemList list(sizeof(int));
      list.Reserve(N);
      for (int i = 0; i < N; ++i)
        addValue(list, i);
      ASSERT_LE(heapInUse() - before, N * sizeof(void *) * 5 / 4);
      c.change(list);
      if (c.onePointer) {
        EXPECT_LE(heapInUse() - before, N * sizeof(void *) * 5 / 4);
      }
    }
    EXPECT_LE(heapInUse(), before + 4096);
  }
}

TEST(ZItemList, BadPositionsRaiseListErrors) {
  TZItemList list(sizeof(int));
  addValue(list, 1);
  expectListError([&] { list.Get(1); }, "List Index Error at 1");
  expectListError([&] { list.Delete(-1); }, "List Index Error at -1");
  expectListError([&] { list.Exchange(0, 3); }, "List Index Error at 3");
  expectListError([&] { list.Move(0, 2); }, "List Index Error at 2");
  expectListError([&] { list.GetRealItem(1); }, "List Index Error at 1");
  expectListError([&] { list.FilterItem(4); }, "List Index Error at 4");
  expectListError([&] { list.SetCapacity(0x8000000); }, "List Capacity Error at 134217728");
  expectListError([&] { list.ExtendCount(1); }, "List Count Error at 1");
  list.SetCapacity(10); // below the capacity: no change, no shrink
  EXPECT_EQ(list.Capacity(), 1024);
}

namespace {

// A list whose owner writes every byte of an item it is handed.
class PageTakingList : public TZItemList {
public:
  explicit PageTakingList(int ItemSize) : TZItemList(ItemSize) { SetTakesPages(true); }
};

// Huge pages of a block of their own, each filled with its own byte.
struct PassedPages {
  size_t bytes;
  ZMappedBlocks::TBlockPtr block;
  explicit PassedPages(int Count) : bytes(size_t(Count) * ZMappedBlocks::HugePageBytes) {
    block = ZMappedBlocks::Allocate(bytes);
    for (int i = 0; i < Count; ++i)
      std::memset(Page(i), 0x60 + i, ZMappedBlocks::HugePageBytes);
  }
  char *Page(int Index) const { return block.get() + size_t(Index) * ZMappedBlocks::HugePageBytes; }
};

// Whether the bytes of [Start, Start + Bytes) are all Value.
bool allBytes(const char *Start, size_t Bytes, char Value) {
  for (size_t i = 0; i < Bytes; ++i)
    if (Start[i] != Value)
      return false;
  return true;
}

// Huge pages off for the process while it lives (new pages are small).
struct SmallPagesOnly {
  SmallPagesOnly() { prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); }
  ~SmallPagesOnly() { prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); }
};

} // namespace

// A list whose items are written whole takes a passed huge page into the
// huge page after its last item, where the page keeps its bytes and from
// where it came reads as zeros; one page waits there at a time, and none
// goes into the block's last four huge pages (one passed while a page
// waits would have room after it). Its items, written over those bytes,
// read back as written, the earlier ones too. A list whose items are
// cleared takes none, nor a block below a huge page; a page not taken
// keeps its bytes. With huge pages and with small pages only.
TEST(ZItemList, AListWrittenWholeTakesPassedHugePagesAfterItsLastItem) {
  constexpr size_t Huge = ZMappedBlocks::HugePageBytes;
  constexpr int ItemSize = 60, Slot = ItemSize + 1;
  for (const bool smallPages : {false, true}) {
    SCOPED_TRACE(smallPages);
    std::unique_ptr<SmallPagesOnly> small;
    if (smallPages)
      small = std::make_unique<SmallPagesOnly>();
    PassedPages passed(5);
    PageTakingList list(ItemSize);
    // A block of ten huge pages but a few bytes: the last four huge pages'
    // bytes are left to fresh pages, and so the huge pages they reach into.
    const int count = int(10 * Huge / Slot);
    list.Reserve(count);
    std::vector<char *> items;
    const auto add = [&] {
      auto *item = static_cast<char *>(list.Add());
      std::memset(item, int(items.size() % 251), ItemSize);
      items.push_back(item);
    };
    // The bytes of the pages taken, by their place in the block.
    std::map<size_t, char> taken;
    // Items up to Limit; those on taken pages find the page's bytes.
    const auto addUpTo = [&](size_t Limit) {
      while (items.back() + ItemSize < items[0] - 1 + Limit) {
        const char *next = items[0] + items.size() * Slot;
        const auto page = taken.find(size_t(next - (items[0] - 1)) / Huge);
        if (page != taken.end()) {
          ASSERT_EQ(*next, page->second) << items.size();
        }
        add();
      }
    };
    add();
    char *block = items[0] - 1;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % Huge, 0u);
    // The first huge page is touched: the page goes after it.
    ASSERT_TRUE(list.TakeHugePage(passed.Page(0)));
    taken[1] = 0x60;
    EXPECT_TRUE(allBytes(block + Huge, Huge, 0x60));
    EXPECT_TRUE(allBytes(passed.Page(0), Huge, 0));
    // One page waits at a time; the next would have room after it.
    EXPECT_FALSE(list.HasHugePageRoom());
    EXPECT_TRUE(list.HasHugePageRoomLater());
    EXPECT_FALSE(list.TakeHugePage(passed.Page(1)));
    EXPECT_TRUE(allBytes(passed.Page(1), Huge, 0x61));
    addUpTo(Huge + Huge / 2);
    ASSERT_TRUE(list.TakeHugePage(passed.Page(1)));
    taken[2] = 0x61;
    EXPECT_TRUE(allBytes(block + 2 * Huge, Huge, 0x61));
    // Into a fresh huge page, and the next page after it.
    addUpTo(3 * Huge + 100);
    ASSERT_TRUE(list.TakeHugePage(passed.Page(2)));
    taken[4] = 0x62;
    EXPECT_TRUE(allBytes(block + 4 * Huge, Huge, 0x62));
    EXPECT_EQ(list.TakenPages(), 3);
    // The huge page after the one waiting is in the last four.
    EXPECT_FALSE(list.HasHugePageRoomLater());
    // The next one would be in the last four.
    addUpTo(5 * Huge + 100);
    EXPECT_FALSE(list.HasHugePageRoom());
    EXPECT_FALSE(list.HasHugePageRoomLater());
    EXPECT_FALSE(list.TakeHugePage(passed.Page(3)));
    EXPECT_TRUE(allBytes(passed.Page(3), Huge, 0x63));
    EXPECT_EQ(list.TakenPages(), 3);
    while (int(items.size()) < count)
      add();
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(list.Get(i), items[size_t(i)]);
      ASSERT_TRUE(allBytes(items[size_t(i)], ItemSize, char(i % 251))) << i;
    }

    // A list whose items start as fill bytes.
    TZItemList cleared(ItemSize);
    cleared.Reserve(count);
    cleared.Add();
    EXPECT_FALSE(cleared.TakeHugePage(passed.Page(3)));
    EXPECT_TRUE(allBytes(passed.Page(3), Huge, 0x63));
    // A block below a huge page.
    PageTakingList few(ItemSize);
    few.Reserve(1000);
    few.Add();
    EXPECT_FALSE(few.HasHugePageRoomLater());
    EXPECT_FALSE(few.TakeHugePage(passed.Page(4)));
    EXPECT_TRUE(allBytes(passed.Page(4), Huge, 0x64));
    EXPECT_EQ(cleared.TakenPages() + few.TakenPages(), 0);
  }
}
