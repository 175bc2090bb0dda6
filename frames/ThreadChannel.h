#pragma once

// How the worker threads of the tool windows report to their window: a
// channel the thread and the window share. Numbers are posted, texts are
// sent and waited for (the window copies them); nothing reaches a window
// that has let the channel go, and a thread told to stop sends nothing.

#include "foundation/core/SafeThread.h"

#include <QString>

#include <atomic>
#include <exception>
#include <memory>

class TManagerDatabase;
class TMetaRepository;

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

// The base of the tool windows' workers: a repository and a copy of the
// window's database of their own (their own server session, closed when
// the run ends), and the channel to the window.
class TDatabaseCopyThread : public TSafeThread {
  Q_OBJECT
public:
  TDatabaseCopyThread(IThreadMessageReceiver *owner, TManagerDatabase *source);
  ~TDatabaseCopyThread() override;
  // Creates the repository and the copy (main thread, after construction,
  // since CreateRepository is the derived thread's).
  void Init();

  TManagerDatabase *Database() const { return FDatabase; }
  TMetaRepository *Repository() const { return FRepository.get(); }
  const TThreadChannelPtr &Channel() const { return FChannel; }
  // The window lets the thread go: nothing reaches it any more.
  void DetachOwner() { FChannel->Owner = nullptr; }
  // A window's run, before the window's own steps: the end goes to the
  // window, then Init.
  void PrepareRun();
  // After them: the window is complete, the run starts.
  void StartRun();
  // Wakes the run and tells it to stop; with wait, until it has ended.
  void StopRun(bool wait);

protected:
  virtual std::unique_ptr<TMetaRepository> CreateRepository() = 0;
  // Waits until the window is complete; false when told to stop meanwhile
  // (the run then ends without a word to it).
  bool WaitForOwner();
  void Post(int message, int code, qint64 value) {
    PostThreadMessage(FChannel, message, code, value);
  }
  void Send(int message, int code, qint64 value, const QString &text) {
    SendThreadMessage(this, FChannel, message, code, value, text);
  }
  // Connects the copy when it is not; a refusal raises.
  void ConnectCopy();
  void CloseSession();

private:
  TThreadChannelPtr FChannel;
  std::unique_ptr<TMetaRepository> FRepository;
  TManagerDatabase *FSource;
  TManagerDatabase *FDatabase = nullptr;
};

// The thread's registration of the source in its repository: a MySQL copy
// with the tunnel settings, else one with the source's properties; no login
// prompt.
TManagerDatabase *CopyRegisteredDatabase(TMetaRepository *repository, TManagerDatabase *source);
// The message of an exception that ended a run.
QString ThreadErrorText(std::exception_ptr error);
