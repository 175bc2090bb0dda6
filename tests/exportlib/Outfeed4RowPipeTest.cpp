// The pipe that carries the rows of an export from the reading thread to
// the writing one: every row once and in order, a writer's error raised on
// the reading thread, and no more batches on their way than it has.

#include "exportlib/core/Outfeed4RowPipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

void HoldRow(TOutfeedRowPipe &pipe, qint64 number) {
  TOutfeedHeldRows &rows = pipe.Filling();
  rows.Values.emplace_back();
  rows.Values.back().Kind = TFieldValueView::fvInteger;
  rows.Values.back().Number = number;
  pipe.RowAdded();
}

TEST(ExportRowPipe, WritesEveryRowOnceInOrder) {
  struct Case {
    int rowsPerBatch, batches, rows;
  };
  const Case cases[] = {{1, 2, 0},  {1, 2, 1},  {1, 2, 50},   {3, 2, 2},     {3, 2, 3},
                        {3, 2, 10}, {7, 4, 99}, {7, 16, 700}, {256, 4, 255}, {256, 4, 3000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowsPerBatch << " a batch, " << c.batches << " batches, "
                                    << c.rows << " rows");
    std::vector<qint64> written;
    bool offThread = false;
    const std::thread::id reading = std::this_thread::get_id();
    TOutfeedRowPipe pipe(
        [&](const TOutfeedHeldRows &rows) {
          EXPECT_EQ(rows.Values.size(), size_t(rows.Rows));
          EXPECT_LE(rows.Rows, c.rowsPerBatch);
          for (const TOutfeedHeldValue &v : rows.Values)
            written.push_back(v.Number);
          offThread = offThread || std::this_thread::get_id() != reading;
        },
        c.rowsPerBatch, c.batches);
    for (int i = 0; i < c.rows; ++i)
      HoldRow(pipe, i);
    pipe.Finish();
    ASSERT_EQ(written.size(), size_t(c.rows));
    for (int i = 0; i < c.rows; ++i)
      ASSERT_EQ(written[size_t(i)], i);
    // fewer rows than a batch start no thread
    EXPECT_EQ(offThread, c.rows >= c.rowsPerBatch);
  }
}

TEST(ExportRowPipe, RaisesTheWritersErrorOnTheReadingThreadAndWritesNothingAfterIt) {
  for (const bool duringTheRows : {true, false}) {
    SCOPED_TRACE(duringTheRows ? "raised while rows are held" : "raised by Finish");
    std::vector<qint64> written;
    TOutfeedRowPipe pipe(
        [&](const TOutfeedHeldRows &rows) {
          if (rows.Values.front().Number == 20)
            throw EOutfeedError(QStringLiteral("Stream write error"));
          for (const TOutfeedHeldValue &v : rows.Values)
            written.push_back(v.Number);
        },
        10, 3);
    QString raised;
    int held = 0;
    try {
      for (; held < (duringTheRows ? 1000 : 25); ++held)
        HoldRow(pipe, held);
      pipe.Finish();
    } catch (const EOutfeedError &e) {
      raised = e.Message();
    }
    EXPECT_EQ(raised, QStringLiteral("Stream write error"));
    if (duringTheRows) {
      EXPECT_LT(held, 1000); // the reading stopped soon after
    }
    // the rows before the failing batch, none after it
    ASSERT_EQ(written.size(), 20u);
    EXPECT_EQ(written.back(), 19);
    // a second Finish on the way out of the failed run raises it again
    EXPECT_THROW(pipe.Finish(), EOutfeedError);
  }
}

TEST(ExportRowPipe, HoldsNoMoreBatchesThanItHasWhileTheWriterIsSlow) {
  std::atomic<bool> release{false};
  std::atomic<int> written{0};
  std::set<const TOutfeedHeldRows *> batches;
  auto pipe = std::make_unique<TOutfeedRowPipe>(
      [&](const TOutfeedHeldRows &rows) {
        batches.insert(&rows);
        while (!release)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        written += rows.Rows;
      },
      4, 3);
  // Three batches of four rows: the reading waits, with twelve rows on their
  // way, until the writer goes on.
  std::atomic<int> held{0};
  std::thread reading([&] {
    for (int i = 0; i < 13; ++i) {
      HoldRow(*pipe, i);
      ++held;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LE(held.load(), 12);
  release = true;
  reading.join();
  pipe->Finish();
  EXPECT_EQ(written.load(), 13);
  EXPECT_LE(batches.size(), 3u);

  // Going away with rows on their way does not wait for them to be written.
  release = false;
  written = 0;
  pipe = std::make_unique<TOutfeedRowPipe>(
      [&](const TOutfeedHeldRows &rows) {
        while (!release)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        written += rows.Rows;
      },
      2, 3);
  for (int i = 0; i < 5; ++i)
    HoldRow(*pipe, i);
  std::thread releasing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  pipe.reset();
  releasing.join();
  EXPECT_LT(written.load(), 5);
}

} // namespace
