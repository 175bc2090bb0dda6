/*
 * Moves batches of rows from the reading thread to a writing thread and back. Pass queues a full
 * batch in FFull, Run takes it, writes it, clears it and returns it to FFree, from where Pass
 * takes the next one to fill. While the thread runs, both containers and FError are shared under
 * FLock.
 */
#include "exportlib/core/Outfeed4RowPipe.h"

#include <algorithm>

TOutfeedRowPipe::TOutfeedRowPipe(TWriteRows write, int rowsPerBatch, int batches)
    : FWrite(std::move(write)), FRowsPerBatch(std::max(rowsPerBatch, 1)),
      FFilling(std::make_unique<TOutfeedHeldRows>()) {
  // FFilling counts as the first batch: 16 gives 15 free ones, and 1 is raised to 2 so that one
  // can fill while another is written.
  for (int i = 1; i < std::max(batches, 2); ++i)
    FFree.push_back(std::make_unique<TOutfeedHeldRows>());
}

TOutfeedRowPipe::~TOutfeedRowPipe() {
  if (!FThread.joinable())
    return;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // A batch Run has already taken is still written before the join returns.
    FFull.clear();
    FClosing = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TOutfeedRowPipe::RaiseError() {
  std::exception_ptr error = FError;
  std::rethrow_exception(error);
}

void TOutfeedRowPipe::Pass() {
  if (!FThread.joinable())
    FThread = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lock(FLock);
  if (FError)
    RaiseError();
  FFull.push_back(std::move(FFilling));
  FChanged.notify_all();
  FChanged.wait(lock, [this] { return !FFree.empty(); });
  FFilling = std::move(FFree.back());
  FFree.pop_back();
  // Checked after the swap too, since the writer may fail during the wait; FFilling is valid again
  // by then, so Finish can still read it.
  if (FError)
    RaiseError();
}

void TOutfeedRowPipe::Finish() {
  if (FThread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (FFilling->Rows > 0) {
        FFull.push_back(std::move(FFilling));
        FFilling = std::make_unique<TOutfeedHeldRows>();
      }
      FClosing = true;
    }
    FChanged.notify_all();
    FThread.join();
  }
  if (FError)
    RaiseError();
  // A few rows (the thread never started): written here.
  if (FFilling->Rows > 0)
    FWrite(*FFilling);
  FFilling->Clear();
}

void TOutfeedRowPipe::Run() {
  for (;;) {
    std::unique_ptr<TOutfeedHeldRows> rows;
    bool failed = false;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FChanged.wait(lock, [this] { return !FFull.empty() || FClosing; });
      // Closing ends the loop only when the queue is empty, so the last batch from Finish is
      // written.
      if (FFull.empty())
        return;
      rows = std::move(FFull.front());
      FFull.pop_front();
      failed = bool(FError);
    }
    if (!failed) {
      try {
        FWrite(*rows);
      } catch (...) {
        std::lock_guard<std::mutex> lock(FLock);
        FError = std::current_exception();
      }
    }
    // Batches return even after a failure, or Pass could wait forever for a free one.
    rows->Clear();
    {
      std::lock_guard<std::mutex> lock(FLock);
      FFree.push_back(std::move(rows));
    }
    FChanged.notify_all();
  }
}
