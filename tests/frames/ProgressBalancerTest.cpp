/*
 * Drives two progress balancers with a hand-set tick counter, so which items get reported follows
 * from the numbers in the tests and not from the machine's speed. The first is asked about item
 * after item and widens or freezes its interval by the time the items take. The second is given a
 * total by Init and reports by thirds of it and by elapsed time. The clock is moved first, then
 * IsNeedNotify is asked; where counts matter, the pending count is read and then flushed.
 */
#include "frames/controls/ProgressBalancer.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// A clock that moves only when the test says so.
struct TManualClock {
  quint32 Now = 5000;
  TTickSource Source() {
    // The returned function keeps a pointer to this clock, so the clock must outlive the balancer.
    // The tests declare it first, and locals are destroyed in reverse order.
    return [this] { return Now; };
  }
};

struct TReport {
  int Item;
  int Pending;
  bool operator==(const TReport &o) const { return Item == o.Item && Pending == o.Pending; }
};

// Runs items 1..count, each taking msPerItem, and records the reports with
// their pending counts as a caller makes them.
QList<TReport> RunItems(int count, quint32 msPerItem) {
  TManualClock clock;
  TProgressBalancer b(clock.Source());
  QList<TReport> reports;
  for (int item = 1; item <= count; ++item) {
    clock.Now += msPerItem;
    if (b.IsNeedNotify(item)) {
      // Read before FlushPending, which starts the count anew.
      reports.append({item, b.GetPendingCount()});
      b.FlushPending();
    }
  }
  return reports;
}

} // namespace

TEST(ProgressBalancer, FastItemsReportLessAndLessOften) {
  const QList<TReport> reports = RunItems(1000, 1);
  QList<TReport> expected;
  // Item 10 is the last one reported singly. Item 20 then stands for items 11 to 20, and item 200
  // for 101 to 200.
  for (int i = 1; i <= 10; ++i)
    expected.append({i, 1});
  for (int i = 20; i <= 100; i += 10)
    expected.append({i, 10});
  for (int i = 200; i <= 1000; i += 100)
    expected.append({i, 100});
  EXPECT_EQ(reports, expected);
}

TEST(ProgressBalancer, ItemsOfAQuarterSecondGrowTheIntervalByFour) {
  TManualClock clock;
  TProgressBalancer b(clock.Source());
  QList<int> reported;
  for (int item = 1; item <= 40; ++item) {
    // Four items of 250 ms fill a second. From item 10 on, reports fall on multiples of 4, so the
    // first comes at 12, after two items only.
    clock.Now += 250;
    if (b.IsNeedNotify(item))
      reported << item;
  }
  EXPECT_EQ(reported, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 20, 24, 28, 32, 36, 40}));
  EXPECT_EQ(b.NotifyInterval(), 4);
}

TEST(ProgressBalancer, SlowItemsFreezeTheInterval) {
  TManualClock clock;
  TProgressBalancer b(clock.Source());
  for (int item = 1; item <= 30; ++item) {
    clock.Now += 2000;
    EXPECT_TRUE(b.IsNeedNotify(item)) << item;
    EXPECT_EQ(b.GetPendingCount(), 1);
    b.FlushPending();
  }
  EXPECT_TRUE(b.GrowLocked());
  EXPECT_EQ(b.NotifyInterval(), 1);
  // Init starts over.
  b.Init();
  EXPECT_FALSE(b.GrowLocked());
  EXPECT_EQ(b.GetPendingCount(), 0);
}

TEST(ProgressBalancer, PendingCountsAddUpToTheItems) {
  TManualClock clock;
  auto b = CreateProgressBalancer(clock.Source());
  int reported = 0;
  for (int item = 1; item <= 12345; ++item) {
    // Time jumps 40 ms at every seventh item and stands still in between, so the balancer also
    // meets items that took no time.
    clock.Now += item % 7 == 0 ? 40 : 0;
    if (b->IsNeedNotify(item)) {
      reported += b->GetPendingCount();
      b->FlushPending();
    }
  }
  reported += b->GetPendingCount(); // the caller's final remainder
  EXPECT_EQ(reported, 12345);
}

TEST(ProgressBalancer2, ReportsAtEachThirdAndAfterASecond) {
  TManualClock clock;
  TProgressBalancer2 b(clock.Source());
  b.Init(300);
  const struct {
    quint32 advance;
    qint64 value;
    bool report;
  } steps[] = {
      {10, 50, false},    {10, 100, false}, {10, 101, true},  {10, 150, false},
      {10, 201, true},    {10, 250, false}, {10, 300, false}, // 300 is not past 300
      {1001, 300, true},                                      // more than a second
      {1000, 300, false}, {1, 300, true},   {10, 301, true},  {10, 350, false},
  };
  for (const auto &s : steps) {
    // Exactly 1000 ms after a report stays quiet; one more millisecond makes 1001 and reports.
    clock.Now += s.advance;
    EXPECT_EQ(b.IsNeedNotify(s.value), s.report) << s.value << " +" << s.advance;
  }
}

TEST(ProgressBalancer2, SmallTotalsReportOnlyByTheSecond) {
  TManualClock clock;
  auto b = CreateProgressBalancer2(clock.Source());
  for (qint64 max : {0, 1, 2}) {
    b->Init(max);
    EXPECT_FALSE(b->IsNeedNotify(5)) << max; // first call starts the clock
    // 500 and 501 add up to 1001 ms, just over the second. Until then even 100, far past these
    // totals, is not reported.
    clock.Now += 500;
    EXPECT_FALSE(b->IsNeedNotify(100)) << max;
    clock.Now += 501;
    EXPECT_TRUE(b->IsNeedNotify(100)) << max;
    clock.Now += 1000;
    EXPECT_FALSE(b->IsNeedNotify(100)) << max;
  }
}

TEST(ProgressBalancer2, SurvivesTheTickCounterWrapping) {
  TManualClock clock;
  clock.Now = 0xFFFFFF00u;
  TProgressBalancer2 b(clock.Source());
  b.Init(0);
  EXPECT_FALSE(b.IsNeedNotify(1));
  // In 32 bits the sum is 1744, yet the unsigned difference from the start is still 2000.
  clock.Now += 2000; // wraps past zero
  EXPECT_TRUE(b.IsNeedNotify(1));
}
