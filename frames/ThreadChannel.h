#pragma once

// How the worker threads of the tool windows report to their window: a
// channel the thread and the window share. Numbers are posted, texts are
// sent and waited for (the window copies them); nothing reaches a window
// that has let the channel go, and a thread told to stop sends nothing.

#include <QString>

#include <atomic>
#include <memory>

class TSafeThread;

class IThreadMessageReceiver {
public:
  virtual ~IThreadMessageReceiver();
  // On the main thread.
  virtual void ThreadMessage(int message, int code, qint64 value, const QString &text) = 0;
  // The thread has ended (main thread).
  virtual void ThreadEnded(TSafeThread *thread) = 0;
};

// Owner is read and written on the main thread only; Ready tells the thread
// that the window is complete.
struct TThreadChannel {
  IThreadMessageReceiver *Owner = nullptr;
  std::atomic<bool> Ready{false};
};
using TThreadChannelPtr = std::shared_ptr<TThreadChannel>;

// Queued to the main thread; returns at once.
void PostThreadMessage(const TThreadChannelPtr &channel, int message, int code, qint64 value);
// Run on the main thread while the caller waits; nothing when the thread
// was told to stop.
void SendThreadMessage(TSafeThread *thread, const TThreadChannelPtr &channel, int message, int code,
                       qint64 value, const QString &text);
// The thread's end goes to the channel's owner, while it has one.
void RouteThreadEnd(TSafeThread *thread, const TThreadChannelPtr &channel);
