#pragma once

#include "foundation/core/SafeThread.h"
#include "shell/NonModalWizardF.h"

#include <QPointer>

#include <atomic>
#include <memory>

class TfmThreadedWizard;
class TManagerDatabase;

// The base of the worker threads of the threaded wizards. A thread works on
// a database object of its own (a copy of the wizard's registration, with
// its own server session) and reports to its progress receiver only by
// posted events; it never touches a widget.
class TWizardThread : public TSafeThread {
  Q_OBJECT
public:
  // Created suspended; the wizard starts it.
  TWizardThread(TfmThreadedWizard *AWizard, QObject *AProgressHWND);
  ~TWizardThread() override;

  TfmThreadedWizard *Wizard() const { return FWizard; }
  QObject *ProgressHWND() const { return FProgressHWND; }
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  // Makes the thread's own copy of the registration (main thread). A copy
  // that needs a login and whose original is not connected asks for it;
  // Cancel leaves the thread without a database.
  virtual void SetManagerDatabase(TManagerDatabase *Value);
  // Such a copy of any registration for a thread that works on two
  // (main thread); nullptr when the login was cancelled.
  std::unique_ptr<TManagerDatabase> CopyDatabaseForThread(TManagerDatabase *Value);

  // The wizard pauses the thread while a question is open.
  void SetInternalPause(bool value) { FInternalPause = value; }
  bool InternalPause() const { return FInternalPause.load(); }
  // The thread sits at a pause point (for the owner's waits and the tests).
  bool WaitingAtPause() const { return FWaitingAtPause.load(); }
  // A thread that frees itself once it has ended (the wizard must not).
  bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
  void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }

protected:
  // Called between steps: waits while the wizard holds the pause, unless
  // the thread was told to stop.
  void PauseIfNeed();

private:
  TfmThreadedWizard *FWizard;
  // The wizard's child: it outlives every run, since the wizard closes
  // only once its thread has ended.
  QObject *FProgressHWND;
  std::atomic<bool> FInternalPause{false};
  std::atomic<bool> FWaitingAtPause{false};
  std::atomic<bool> FFreeOnTerminate{false};
  TManagerDatabase *FManagerDatabase = nullptr;
};

// A non-modal wizard whose process runs in a worker thread: the user
// watches the progress, may stop the run (it pauses while the question is
// open) or go on working in other windows. The thread's end reaches the
// wizard on the main thread.
class TfmThreadedWizard : public TfmNonModalWizard {
  Q_OBJECT
public:
  explicit TfmThreadedWizard(QWidget *owner = nullptr);

  TWizardThread *Thread() const { return FThread; }
  bool FinishedWithErrors() const { return FFinishedWithErrors.load(); }
  // Set by the worker thread when a step of the run failed.
  void SetFinishedWithErrors(bool value) { FFinishedWithErrors = value; }
  bool ThreadStopped() const { return FThreadStopped; }
  bool ThreadTerminatedFlag() const { return FThreadTerminated; }

  void StartProcess() override;
  void StopProcess() override;
  bool CanCloseWizard() override;
  bool IsProcessRunning() const override;
  bool CanStop() const override;
  // Waits until the current thread has ended (when there is one).
  void WaitThread();

protected:
  // The concrete wizard's thread, suspended, with its settings.
  virtual TWizardThread *CreateWizardThread() = 0;
  virtual void StopThread(bool Wait);
  virtual void ProcessStarted();
  virtual void ProcessFinished();
  // The user confirmed a stop (with Stop or by closing the window), the
  // thread has been told; here the statement under way is cut short. False
  // when that could not be done (the statement runs on and the run stops
  // after it): Stop can then be pressed again, and the window stays open.
  virtual bool BeforeStoppingThread() { return true; }
  void FormDestroy() override;

private:
  void ThreadTerminate();
  // A confirmed stop: the thread is told and the statement under way cut
  // short; false when that could not be done.
  bool StopRun();
  // The Run / Stop action on the wizard's run button.
  void BindRunButton(QAction *action);

  QPointer<TWizardThread> FThread;
  bool FThreadStopped = false;
  // A stop was confirmed but did not reach the statement under way.
  bool FStopToRetry = false;
  std::atomic<bool> FFinishedWithErrors{false};
  bool FDontFreeTread = false;
  bool FThreadTerminated = false;
  bool FDestroying = false;
};
