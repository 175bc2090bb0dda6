#pragma once

// Waiting in a window test for what the event loop brings about: a run that
// ends on its thread, a result that arrives, a window that opens.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace tessaly::test {

// Serves the events until the condition holds; false when `ms` milliseconds
// pass first (a stuck run fails its test instead of hanging it).
inline bool WaitUntil(const std::function<bool()> &condition, int ms = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

} // namespace tessaly::test
