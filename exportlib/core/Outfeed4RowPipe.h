#pragma once

#include "exportlib/core/Outfeed4ColumnText.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Rows of a run held for their writer: the values of each row, one per
// column, their bytes in Bytes. Each batch has a cache line of its own: the
// one being filled changes with every value while the writing thread reads
// another.
struct alignas(64) TOutfeedHeldRows {
  std::vector<TOutfeedHeldValue> Values;
  QByteArray Bytes;
  int Rows = 0;
  void Clear() {
    Values.clear();
    Bytes.resize(0);
    Rows = 0;
  }
};

// The rows of an export read on the run's thread and written on a thread of
// the pipe's own: the reading thread holds a batch of rows at a time and
// hands it over, and the writing thread makes and writes their text while
// the next rows are read. Batches go in the order they were held. A few
// batches are on their way at most (the reading thread waits for room), so
// a run takes the same memory however many rows it writes. A run of fewer
// rows than a batch starts no thread: Finish writes them.
//
// An error of the writer stops the writing (the rows after it are dropped)
// and is raised on the reading thread, by the next hand-over or by Finish.
class TOutfeedRowPipe {
public:
  using TWriteRows = std::function<void(const TOutfeedHeldRows &)>;

  explicit TOutfeedRowPipe(TWriteRows write, int rowsPerBatch = 512, int batches = 16);
  // Stops the writing thread; rows not written yet are dropped.
  ~TOutfeedRowPipe();
  TOutfeedRowPipe(const TOutfeedRowPipe &) = delete;
  TOutfeedRowPipe &operator=(const TOutfeedRowPipe &) = delete;

  // The batch that the reading thread holds rows in.
  TOutfeedHeldRows &Filling() { return *FFilling; }
  // After a row was held: a full batch goes to the writing thread.
  void RowAdded() {
    if (++FFilling->Rows >= FRowsPerBatch)
      Pass();
  }
  // Every row held is written when it returns (the writer's error raised).
  void Finish();

private:
  void Pass();
  void Run();
  void RaiseError();

  TWriteRows FWrite;
  int FRowsPerBatch;
  std::unique_ptr<TOutfeedHeldRows> FFilling;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::unique_ptr<TOutfeedHeldRows>> FFull; // on their way, oldest first
  std::vector<std::unique_ptr<TOutfeedHeldRows>> FFree;
  std::exception_ptr FError;
  bool FClosing = false; // no more rows come
  std::thread FThread;
};
