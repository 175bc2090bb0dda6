#include "dataview/TimerDm.h"

TdmTimer *dmTimer = nullptr;

TdmTimer::TdmTimer(QObject *parent) : QObject(parent), FTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("dmTimer"));
  FTimer->setObjectName(QStringLiteral("Timer"));
  FTimer->setInterval(1000);
  connect(FTimer, &QTimer::timeout, this, &TdmTimer::TimerTimer);
}

TdmTimer::~TdmTimer() {
  FTimer->stop();
  FMethodList.clear();
}

int TdmTimer::IndexOf(const TTimerProc &proc) const {
  for (size_t i = 0; i < FMethodList.size(); ++i)
    if (FMethodList[i].Equals(proc))
      return static_cast<int>(i);
  return -1;
}

void TdmTimer::Add(TTimerProc proc) {
  if (IndexOf(proc) >= 0)
    return;
  proc.Serial = FNextSerial++;
  FMethodList.push_back(std::move(proc));
  FTimer->start();
}

void TdmTimer::Del(const TTimerProc &proc) {
  const int index = IndexOf(proc);
  if (index >= 0)
    RemoveAt(index);
}

void TdmTimer::RemoveAt(int index) {
  FMethodList.erase(FMethodList.begin() + index);
  if (FMethodList.empty())
    FTimer->stop();
}

void TdmTimer::TimerTimer() {
  // Entries stand in the order of their serial numbers, so the next one to
  // call is always the first with a higher number than the last called:
  // a subscriber may subscribe or unsubscribe (itself or others) from inside
  // its call without anyone being skipped or called twice.
  quint64 last = 0;
  for (;;) {
    size_t i = 0;
    while (i < FMethodList.size() && FMethodList[i].Serial <= last)
      ++i;
    if (i >= FMethodList.size())
      break;
    last = FMethodList[i].Serial;
    if (!FMethodList[i].Object) {
      RemoveAt(static_cast<int>(i));
      continue;
    }
    const std::function<void()> call = FMethodList[i].Call;
    try {
      call();
    } catch (...) {
      for (size_t j = 0; j < FMethodList.size(); ++j)
        if (FMethodList[j].Serial == last) {
          RemoveAt(static_cast<int>(j));
          break;
        }
    }
  }
}
