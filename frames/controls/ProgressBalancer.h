#pragma once

// Throttles that a worker asks whether to report progress now, so that fast
// loops do not flood their window with messages while slow loops still
// report regularly. The clock is a millisecond tick source that tests
// replace; by default it is the monotonic clock.

#include <QtGlobal>

#include <functional>
#include <memory>

// Milliseconds of a monotonic clock, wrapping at 32 bits.
using TTickSource = std::function<quint32()>;
quint32 SystemTickCount();

// Per-item throttle: every item reports at first; while reports come faster
// than one every 100 ms the interval grows tenfold at each tenth report,
// between 100 and 1000 ms by 1000 / average, and slower than one a second it
// freezes for good.
class IProgressBalancer {
public:
  virtual ~IProgressBalancer() = default;
  virtual void Init() = 0;
  // Counts one item (itemNo from 1) and tells whether to report now.
  virtual bool IsNeedNotify(int itemNo) = 0;
  // Items counted since the last FlushPending: what the report should add.
  virtual int GetPendingCount() const = 0;
  virtual void FlushPending() = 0;
};

class TProgressBalancer : public IProgressBalancer {
public:
  explicit TProgressBalancer(TTickSource ticks = SystemTickCount);

  void Init() override;
  bool IsNeedNotify(int itemNo) override;
  int GetPendingCount() const override { return FPending; }
  void FlushPending() override { FPending = 0; }

  int NotifyInterval() const { return FNotifyInterval; }
  bool GrowLocked() const { return FGrowLocked; }

private:
  void AdjustInterval(int itemNo);

  TTickSource FTicks;
  int FNotifyInterval = 1;
  int FNewNotifyInterval = 1;
  quint32 FPrevTick = 0; // 0: no report yet
  quint32 FAverageTimeInterval = 0;
  bool FGrowLocked = false;
  int FPending = 0;
};

// Throttle over a position against a total: reports when the position passes
// the next third of the total and whenever more than a second has passed
// since the last report. With a total below 3 only the second counts.
class IProgressBalancer2 {
public:
  virtual ~IProgressBalancer2() = default;
  virtual void Init(qint64 max) = 0;
  virtual bool IsNeedNotify(qint64 value) = 0;
};

class TProgressBalancer2 : public IProgressBalancer2 {
public:
  explicit TProgressBalancer2(TTickSource ticks = SystemTickCount);

  void Init(qint64 max) override;
  bool IsNeedNotify(qint64 value) override;

private:
  TTickSource FTicks;
  quint32 FPrevTick = 0; // 0: not asked yet
  qint64 FMax = 0;
  qint64 FNotifyValue = 0;
};

std::shared_ptr<IProgressBalancer> CreateProgressBalancer(TTickSource ticks = SystemTickCount);
std::shared_ptr<IProgressBalancer2> CreateProgressBalancer2(TTickSource ticks = SystemTickCount);
