#include "shell/ThreadedWizardF.h"

#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/ActionButton.h"
#include "shell/MainEntryPoints.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>

namespace {

QString StopProcessingQuestion() {
  return GetMessageString(QStringLiteral("sStopProcessing"),
                          QStringLiteral("Do you really want to stop processing?"));
}

} // namespace

// --- TWizardThread ----------------------------------------------------------

TWizardThread::TWizardThread(TfmThreadedWizard *AWizard, QObject *AProgressHWND)
    : FWizard(AWizard), FProgressHWND(AProgressHWND) {
  // The end handler has run on the main thread before "finished" arrives.
  connect(this, &QThread::finished, this, [this] {
    if (FFreeOnTerminate)
      deleteLater();
  });
}

TWizardThread::~TWizardThread() {
  // The database goes only once the thread no longer uses it.
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
  delete FManagerDatabase;
}

void TWizardThread::SetManagerDatabase(TManagerDatabase *Value) {
  if (!Value)
    return;
  delete FManagerDatabase;
  FManagerDatabase = nullptr;
  FManagerDatabase = CopyDatabaseForThread(Value).release();
}

std::unique_ptr<TManagerDatabase> TWizardThread::CopyDatabaseForThread(TManagerDatabase *Value) {
  if (!Value)
    return nullptr;
  TBaseServer *kind = GetServerKind();
  if (!kind)
    throw Exception(QStringLiteral("No server kind to copy the database registration with."));
  std::unique_ptr<TManagerDatabase> copy(kind->CreateManagerDatabase(nullptr));
  copy->AssignProperties(Value);
  copy->SetModified(false);
  if (copy->LoginPrompt()) {
    if (Value->Active()) {
      // The copy logs in with what the connected original holds.
      copy->SetLoginPrompt(false);
    } else {
      QString login = copy->Login();
      QString password = copy->Password();
      const auto &prompt = MainEntryPoints().DatabaseLoginPrompt;
      if (!prompt || !prompt(copy.get(), login, password))
        return nullptr;
      copy->SetLogin(login);
      copy->SetPassword(password);
      copy->SetLoginPrompt(false);
    }
  }
  // The copy is the thread's: its session lives there.
  copy->moveToThread(this);
  return copy;
}

void TWizardThread::PauseIfNeed() {
  while (FInternalPause && !Terminated()) {
    FWaitingAtPause = true;
    QThread::msleep(10);
  }
  FWaitingAtPause = false;
}

// --- TfmThreadedWizard ------------------------------------------------------

TfmThreadedWizard::TfmThreadedWizard(QWidget *owner) : TfmNonModalWizard(owner) {
  setObjectName(QStringLiteral("fmThreadedWizard"));
  cbCloseWizard()->show();
}

void TfmThreadedWizard::StartProcess() {
  if (!FDontFreeTread && FThread) {
    TWizardThread *previous = FThread;
    FThread = nullptr;
    delete previous;
  }
  FThreadTerminated = false;
  FThread = CreateWizardThread();
  FThread->OnTerminate = [this](TSafeThread *) { ThreadTerminate(); };
  FDontFreeTread = FThread->FreeOnTerminate();
  ProcessStarted();
  FThread->Start();
  UpdateButtons();
}

void TfmThreadedWizard::BindRunButton(QAction *action) {
  (FinishOnNextButton() ? buNext() : buFinish())->SetAction(action);
}

void TfmThreadedWizard::ProcessStarted() {
  FFinishedWithErrors = false;
  FThreadStopped = false;
  FStopToRetry = false;
  aStop()->setText(GetMessageString(QStringLiteral("sStop"), QStringLiteral("Stop")));
  BindRunButton(aStop());
  FormatCaption();
  buCancel()->setEnabled(false);
}

void TfmThreadedWizard::ThreadTerminate() {
  FThreadTerminated = true;
  if (FDestroying)
    return;
  try {
    ProcessFinished();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
  }
  UpdateButtons();
}

void TfmThreadedWizard::ProcessFinished() {
  BindRunButton(aReady());
  if (cbCloseWizard()->isChecked() && !FFinishedWithErrors && !FThreadStopped &&
      (!FThread || !FThread->InternalPause())) {
    if (FThread)
      FThread->SetFreeOnTerminate(true);
    FDontFreeTread = true;
    StillClose();
    return;
  }
  buCancel()->setText(GetMessageString(QStringLiteral("sClose"), QStringLiteral("Close")));
  buCancel()->setEnabled(true);
}

void TfmThreadedWizard::StopProcess() {
  if (!FThread || FThreadTerminated)
    return;
  QPointer<TWizardThread> thread = FThread;
  thread->SetInternalPause(true);
  if (ConfirmYesNo(StopProcessingQuestion()))
    StopRun();
  if (thread)
    thread->SetInternalPause(false);
  UpdateButtons();
}

bool TfmThreadedWizard::StopRun() {
  FThreadStopped = true;
  aStop()->setText(GetMessageString(QStringLiteral("sStopping"), QStringLiteral("Stopping...")));
  // The thread learns of the stop before its statement is cut short, so
  // that a statement ending without an error on the kill still counts as
  // stopped, not as done.
  StopThread(false);
  FStopToRetry = !BeforeStoppingThread() && IsProcessRunning();
  if (FStopToRetry)
    aStop()->setText(GetMessageString(QStringLiteral("sStop"), QStringLiteral("Stop")));
  return !FStopToRetry;
}

void TfmThreadedWizard::StopThread(bool Wait) {
  if (!FThread || FThreadTerminated)
    return;
  FThread->Terminate();
  if (Wait)
    WaitThread();
}

void TfmThreadedWizard::WaitThread() {
  if (FThread)
    FThread->WaitFor();
}

bool TfmThreadedWizard::CanCloseWizard() {
  if (!FThread || FThreadTerminated)
    return true;
  QPointer<TWizardThread> thread = FThread;
  thread->SetInternalPause(true);
  bool result = false;
  if (CanStop()) {
    // The run is stopped as Stop does, its statement cut short, before the
    // window waits for the thread: a long statement would hold the window
    // until it ended by itself. When the statement could not be cut short
    // the window stays open and Stop can be pressed again.
    if ((CloseWithoutQuestions() || ConfirmYesNo(StopProcessingQuestion())) && StopRun()) {
      StopThread(true);
      result = true;
    }
  }
  // A stop already under way: the window waits for the thread's end.
  if (thread)
    thread->SetInternalPause(false);
  if (!result && !FDestroying)
    UpdateButtons();
  return result;
}

bool TfmThreadedWizard::IsProcessRunning() const {
  return FThread && !FThreadTerminated;
}

bool TfmThreadedWizard::CanStop() const {
  return TfmNonModalWizard::CanStop() && FThread && (!FThread->Terminated() || FStopToRetry);
}

void TfmThreadedWizard::FormDestroy() {
  FDestroying = true;
  TfmNonModalWizard::FormDestroy();
  if (!FDontFreeTread && FThread) {
    TWizardThread *thread = FThread;
    FThread = nullptr;
    delete thread; // waits for a thread that still runs
  }
}
