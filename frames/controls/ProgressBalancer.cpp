#include "frames/controls/ProgressBalancer.h"

#include <chrono>

quint32 SystemTickCount() {
  using namespace std::chrono;
  return static_cast<quint32>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TProgressBalancer::TProgressBalancer(TTickSource ticks) : FTicks(std::move(ticks)) {
  Init();
}

void TProgressBalancer::Init() {
  FNotifyInterval = 1;
  FNewNotifyInterval = 1;
  FPrevTick = 0;
  FAverageTimeInterval = 0;
  FGrowLocked = false;
  FPending = 0;
}

bool TProgressBalancer::IsNeedNotify(int itemNo) {
  ++FPending;
  bool result = itemNo % FNotifyInterval == 0;
  if (!result || FGrowLocked)
    return result;
  if (FNewNotifyInterval != FNotifyInterval) {
    // The new interval starts at a multiple of the old one.
    FNotifyInterval = FNewNotifyInterval;
    result = itemNo % FNotifyInterval == 0;
  }
  if (result)
    AdjustInterval(itemNo);
  return result;
}

void TProgressBalancer::AdjustInterval(int itemNo) {
  const quint32 now = FTicks();
  const quint32 delta = FPrevTick == 0 ? 0 : now - FPrevTick;
  FPrevTick = now;
  FAverageTimeInterval = FAverageTimeInterval == 0 ? delta : (delta + FAverageTimeInterval) >> 1;
  if (itemNo != 10 * FNotifyInterval)
    return;
  if (quint64(FAverageTimeInterval) * 10 >= 1000) {
    const quint32 factor = 1000 / FAverageTimeInterval;
    if (factor == 0) {
      FGrowLocked = true;
      return;
    }
    FNewNotifyInterval = static_cast<int>(factor) * FNotifyInterval;
  } else {
    FNewNotifyInterval = 10 * FNotifyInterval;
  }
  FAverageTimeInterval = 0;
}

TProgressBalancer2::TProgressBalancer2(TTickSource ticks) : FTicks(std::move(ticks)) {
  Init(0);
}

void TProgressBalancer2::Init(qint64 max) {
  FPrevTick = 0;
  FMax = max;
  FNotifyValue = max / 3;
}

bool TProgressBalancer2::IsNeedNotify(qint64 value) {
  const quint32 now = FTicks();
  if (FPrevTick != 0 && now - FPrevTick > 1000) {
    FPrevTick = now;
    return true;
  }
  if (FPrevTick == 0)
    FPrevTick = now;
  if (!(FNotifyValue > 0 && value > FNotifyValue))
    return false;
  FPrevTick = now;
  FNotifyValue += FMax / 3;
  return true;
}

std::shared_ptr<IProgressBalancer> CreateProgressBalancer(TTickSource ticks) {
  return std::make_shared<TProgressBalancer>(std::move(ticks));
}

std::shared_ptr<IProgressBalancer2> CreateProgressBalancer2(TTickSource ticks) {
  return std::make_shared<TProgressBalancer2>(std::move(ticks));
}
