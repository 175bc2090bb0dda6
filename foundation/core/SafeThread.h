#pragma once

#include "platform/rtl/SysUtils.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

// How an error of a worker thread reaches the user: window code installs a
// routine that shows the message with the caption (an error box); the core
// never shows a dialog itself. Without one, the message goes to standard
// error, as in a console program. The routine runs on the main thread.
using TThreadErrorHook = std::function<void(const QString &Message, const QString &Caption)>;
void SetThreadErrorHook(TThreadErrorHook Hook);
// Shows the message through the hook (or on standard error); on the main
// thread, waiting there when called from another thread.
void ShowThreadError(const QString &Message);

// The base of the program's worker threads. Execute runs on the thread;
// OnTerminate runs on the main thread when Execute has ended. An exception
// raised by the termination step is shown on the main thread instead of
// being lost. An exception that ends Execute is kept as FatalException for
// the owner; if the owner never asks for it, it is shown when the thread
// object goes away, so it is never lost either.
class TSafeThread : public QThread {
public:
  // A thread is created suspended (the derived object must be complete
  // before Execute runs): call Start() when it is.
  explicit TSafeThread(QObject *parent = nullptr);
  ~TSafeThread() override;

  void Start() { start(); }
  void Resume();
  // Asks Execute to end; it polls Terminated().
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  // Waits for the thread to end; on the main thread, calls that the thread
  // makes to the main thread meanwhile are served. Returns the return value.
  int WaitFor();

  // Called on the main thread after Execute has ended.
  std::function<void(TSafeThread *Sender)> OnTerminate;

  std::exception_ptr FatalException();
  QString FatalExceptionMessage();
  int ReturnValue() const { return FReturnValue; }
  void SetReturnValue(int Value) { FReturnValue = Value; }

  // Runs the routine on the main thread and waits for it; exceptions pass
  // back to the caller.
  static void Synchronize(const std::function<void()> &Method);
  // Waits for any thread to end. On the main thread the routines it runs
  // there meanwhile (Synchronize: a box it asks, such as a key's pass
  // phrase) are served, and nothing else; a plain wait would wait for ever.
  static void WaitServingCalls(QThread *Thread);

protected:
  virtual void Execute() = 0;
  virtual void DoTerminate();
  virtual void TerminatedSet() {}

private:
  void run() override;
  void SafeDoTerminate();

  std::atomic<bool> FTerminated{false};
  std::exception_ptr FFatalException;
  bool FFatalExceptionTaken = false;
  std::exception_ptr FTmpException;
  int FReturnValue = 0;
};
