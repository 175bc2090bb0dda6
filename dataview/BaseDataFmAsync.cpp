// Asynchronous runs: starting runners, their end on the main thread, the
// elapsed-time notice and cancelling.

#include "dataview/BaseDataFm.h"

#include "dataview/BaseAsyncRunThread.h"
#include "dataview/TimerDm.h"

#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"
#include "shell/WaitingFm.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

bool TBaseDataFrame::Executing() const {
  return FExecuting || RunnerCount() > 0;
}

int TBaseDataFrame::RunnerCount() const {
  int n = 0;
  for (const auto &r : FThreadList)
    if (r)
      ++n;
  return n;
}

QList<TBaseAsyncRunThread *> TBaseDataFrame::Runners() const {
  QList<TBaseAsyncRunThread *> result;
  for (auto it = FThreadList.crbegin(); it != FThreadList.crend(); ++it)
    if (*it)
      result << it->data();
  return result;
}

void TBaseDataFrame::StartRunner(
    TDataSet *DataSet, bool ForExecSql,
    std::function<void(TBaseAsyncRunThread *, TDataSet *, const QString &, const QString &)>
        EndHandler) {
  TBaseAsyncRunThread *runner = CreateAsyncRunner(DataSet, ForExecSql, std::move(EndHandler));
  if (!runner)
    return;
  FThreadList.append(runner);
  // While the runner works the dataset's state changes on its thread: no
  // data source of the window may follow it meanwhile.
  if (FDS->DataSet() == DataSet) {
    FDS->SetDataSet(nullptr);
    runner->setProperty("DetachedFromDS", true);
  }
  runner->Start();
  UpdateAppendHint(true);
}

void TBaseDataFrame::RunnerEnded(TBaseAsyncRunThread *Runner) {
  FThreadList.removeAll(Runner);
  FThreadList.removeAll(nullptr);
  if (Runner->property("DetachedFromDS").toBool() && !FDS->DataSet())
    FDS->SetDataSet(Runner->DataSet());
  // The commands (Append's hint among them) follow once the run is over.
  ScheduleUpdateActions();
}

void TBaseDataFrame::StartAsyncOpen(TDataSet *DataSet) {
  StartTiming();
  QPointer<TBaseDataFrame> self(this);
  StartRunner(DataSet, false,
              [self](TBaseAsyncRunThread *r, TDataSet *d, const QString &e, const QString &det) {
                if (self)
                  self->RunnerOpenEnded(r, d, e, det);
              });
  if (dmTimer)
    dmTimer->AddToTimer(this, &TBaseDataFrame::AsyncTimerTick);
}

void TBaseDataFrame::StartAsyncExec(TDataSet *DataSet) {
  StartTiming();
  QPointer<TBaseDataFrame> self(this);
  StartRunner(DataSet, true,
              [self](TBaseAsyncRunThread *r, TDataSet *d, const QString &e, const QString &det) {
                if (self)
                  self->RunnerExecEnded(r, d, e, det);
              });
  if (dmTimer)
    dmTimer->AddToTimer(this, &TBaseDataFrame::AsyncTimerTick);
}

void TBaseDataFrame::ShowQueryExecuting() {
  QString text = DataFrameTexts::QueryExecuting();
  if (CancelSupported()) {
    QString hint;
    try {
      hint = Format(DataFrameTexts::PressCancelToStop(), {DataFrameTexts::CancelCaption()});
    } catch (const Exception &) {
      hint = DataFrameTexts::PressCancelToStop();
    }
    text += QLatin1Char(' ') + hint;
  }
  FfrmWaiting->SetStoppable(CancelSupported());
  FfrmWaiting->Start(text);
}

bool TBaseDataFrame::CallerAlive() const {
  return !FHasNotifyObject || FNotifyObject;
}

bool TBaseDataFrame::TimeNotifyBelongsToOwner() const {
  if (!FHasNotifyObject)
    return true;
  const QObject *o = FNotifyObject.data();
  return o && FOwner && (o == FOwner || o->parent() == FOwner);
}

void TBaseDataFrame::AsyncTimerTick() {
  if (!Executing() && !FIsAfterOpen) {
    if (dmTimer)
      dmTimer->DelFromTimer(this, &TBaseDataFrame::AsyncTimerTick);
    return;
  }
  const quint32 elapsed = TickCount() - FStartTime;
  if (FfrmWaiting->Started())
    SetStatusText(4, FormatDuration(elapsed));
  if (FAsyncExecTimeNotify && TimeNotifyBelongsToOwner()) {
    try {
      FAsyncExecTimeNotify(elapsed / 86400000.0);
    } catch (...) {
    }
  }
}

void TBaseDataFrame::ShowOwnerWindow() {
  if (auto *owner = qobject_cast<QWidget *>(FOwner.data())) {
    owner->window()->raise();
    owner->window()->activateWindow();
  }
  for (QWidget *w = parentWidget(); w; w = w->parentWidget())
    if (auto *sheet = qobject_cast<TTabSheet *>(w); sheet && sheet->isVisible()) {
      if (sheet->PageControl())
        sheet->PageControl()->SetActivePage(sheet);
      break;
    }
}

void TBaseDataFrame::HandleAsyncError(std::exception_ptr E) {
  FfrmWaiting->Stop();
  ShowException(E);
}

// ---------------------------------------------------------------------------
// A run that is not asynchronous, waited for off this thread

void TBaseDataFrame::OpenDataSetWaiting(TDataSet *DataSet) {
  if (WaitsForRunner(DataSet))
    RunAndWait(DataSet, false);
  else
    OpenDataSet(DataSet);
}

void TBaseDataFrame::ExecDataSetWaiting(TDataSet *DataSet) {
  if (WaitsForRunner(DataSet))
    RunAndWait(DataSet, true);
  else
    ExecDataSet(DataSet);
}

void TBaseDataFrame::RunAndWait(TDataSet *DataSet, bool ForExecSql) {
  // The caller goes on once the run has ended, as after a run on this
  // thread; meanwhile this thread paints, counts the time and serves
  // Cancel. The end call may come after this call has gone (the program
  // quitting): what it touches is shared.
  struct TWait {
    QEventLoop Loop;
    bool Done = false;
    QString Error;
  };
  auto wait = std::make_shared<TWait>();
  QPointer<TBaseDataFrame> self(this);
  const int before = RunnerCount();
  FExecuting = true;
  ++FRunWaits;
  const auto end = qScopeGuard([&] {
    --FRunWaits;
    FExecuting = false;
    if (dmTimer)
      dmTimer->DelFromTimer(this, &TBaseDataFrame::AsyncTimerTick);
    FfrmWaiting->Stop();
  });
  ShowQueryExecuting();
  StartRunner(DataSet, ForExecSql,
              [self, wait](TBaseAsyncRunThread *r, TDataSet *, const QString &e, const QString &) {
                if (self)
                  self->RunnerEnded(r);
                wait->Error = e;
                wait->Done = true;
                wait->Loop.quit();
              });
  if (RunnerCount() == before && !wait->Done) {
    // No runner for this data set: it runs here.
    FExecuting = false;
    ForExecSql ? ExecDataSet(DataSet) : OpenDataSet(DataSet);
    return;
  }
  QPointer<TBaseAsyncRunThread> runner = FThreadList.isEmpty() ? nullptr : FThreadList.last();
  if (dmTimer)
    dmTimer->AddToTimer(this, &TBaseDataFrame::AsyncTimerTick);
  if (!wait->Done)
    wait->Loop.exec();
  if (!wait->Done) {
    // The loop was left without the end (the program quits): the run is
    // stopped and may not call back.
    if (runner)
      runner->ClearNotify();
    AskCancelAsyncExecution(false, true);
    Abort();
  }
  if (FCanceled)
    throw EDatabaseError(OriginalCancelMsg() ? wait->Error : QString());
  if (!wait->Error.isEmpty())
    throw EDatabaseError(wait->Error);
}

// ---------------------------------------------------------------------------
// End of an open

void TBaseDataFrame::RunnerOpenEnded(TBaseAsyncRunThread *Runner, TDataSet *DataSet,
                                     const QString &Error, const QString &Details) {
  StopTiming();
  RunnerEnded(Runner);
  try {
    AsyncOpenEnd(DataSet, Error, Details);
  } catch (...) {
    if (RunnerCount() == 0)
      FfrmWaiting->Stop();
    try {
      HandleAsyncError(std::current_exception());
    } catch (...) {
    }
  }
}

void TBaseDataFrame::AsyncOpenEnd(TDataSet *DataSet, const QString &ErrorText,
                                  const QString &Details) {
  FExecuting = false;
  bool success = !FCanceled && DataSet->Active();
  QString text = FCanceled && !OriginalCancelMsg() ? QString() : ErrorText;
  auto append = [&text](const QString &message) {
    text = text.isEmpty() ? message : text + QLatin1Char('\n') + message;
  };
  try {
    if (success) {
      AfterOpenDataSet(DataSet);
      if (IsAsyncFetch()) {
        if (FAsyncOpenEndNotify && CallerAlive())
          FAsyncOpenEndNotify(this);
      } else {
        UpdateLimitActions();
        DataFetched(DataSet, FRecordsFetched, FRecordsTotal);
      }
    } else {
      ShowOwnerWindow();
      DataSet->Close();
    }
  } catch (const EDatabaseError &e) {
    append(e.Message());
    success = false;
  } catch (...) {
    try {
      ShowException(std::current_exception());
    } catch (const Exception &e) {
      append(e.Message());
    }
    success = false;
  }
  if (FDestroying)
    return;
  if (!(IsAsyncFetch() && success))
    FinishAsyncOpen(success, text, Details);
}

void TBaseDataFrame::FinishAsyncOpen(bool Success, const QString &Error, const QString &Details) {
  if (dmTimer)
    dmTimer->DelFromTimer(this, &TBaseDataFrame::AsyncTimerTick);
  try {
    AfterExec(Success);
  } catch (...) {
  }
  FIsExecuteMethod = false;
  FIsSelect = false;
  FdgData->EndUpdate();
  FfrmWaiting->Stop();
  UpdateLimitActions();
  UpdateStatusBarText();
  if (FAsyncExecEndNotify) {
    if (CallerAlive()) {
      try {
        FAsyncExecEndNotify(FCanceled, Error, Details);
      } catch (...) {
      }
    }
  } else if (!Error.isEmpty()) {
    // Nobody waits for the end: the error is shown rather than lost.
    try {
      ShowMessageText(Error);
    } catch (...) {
    }
  }
}

// ---------------------------------------------------------------------------
// End of a statement

void TBaseDataFrame::RunnerExecEnded(TBaseAsyncRunThread *Runner, TDataSet *DataSet,
                                     const QString &Error, const QString &Details) {
  StopTiming();
  RunnerEnded(Runner);
  AsyncExecEnd(DataSet, Error, Details);
}

void TBaseDataFrame::AsyncExecEnd(TDataSet *DataSet, const QString &ErrorText,
                                  const QString &Details) {
  Q_UNUSED(DataSet);
  FExecuting = false;
  if (dmTimer)
    dmTimer->DelFromTimer(this, &TBaseDataFrame::AsyncTimerTick);
  const bool success = !FCanceled && ErrorText.isEmpty();
  const QString text = FCanceled && !OriginalCancelMsg() ? QString() : ErrorText;
  if (!success) {
    try {
      ShowOwnerWindow();
    } catch (...) {
    }
  }
  try {
    AfterExec(success);
  } catch (...) {
  }
  UpdateStatusBarText();
  if (FAsyncExecEndNotify) {
    if (CallerAlive()) {
      try {
        FAsyncExecEndNotify(FCanceled, text, Details);
      } catch (...) {
      }
    }
  } else if (!text.isEmpty()) {
    try {
      ShowMessageText(text);
    } catch (...) {
    }
  }
}

// ---------------------------------------------------------------------------
// Cancel

bool TBaseDataFrame::AskCancelAsyncExecution(bool Ask, bool ForClose) {
  Q_UNUSED(ForClose);
  FCancelFailed = false;
  if (!Executing()) {
    FCanceled = true;
    return true;
  }
  if (!CancelSupported())
    return false;
  if (Ask && MessageDlgEx(DataFrameTexts::CancelExecution(), mtConfirmation, mbYesNo, 0) != mrYes)
    return false;
  if (!Executing())
    return true;
  FCanceling = true;
  bool anyFailed = false;
  // A cancel may wait for the server and serve the window's events
  // meanwhile: a runner whose statement ended then has freed itself.
  QList<QPointer<TBaseAsyncRunThread>> runners;
  for (TBaseAsyncRunThread *runner : Runners())
    runners << runner;
  for (const QPointer<TBaseAsyncRunThread> &runner : runners) {
    if (FCanceled || !runner || runner->QueryFinished() || !runner->CanKill())
      continue;
    bool failed = false;
    FCanceled = CancelRunnerStatement(runner, failed);
    anyFailed = anyFailed || failed;
  }
  FCancelFailed = anyFailed;
  // Every statement ended by itself while a cancel waited for the server:
  // nothing is left to stop.
  if (!runners.isEmpty() && RunnerCount() == 0)
    return true;
  if (anyFailed || !FCanceled)
    return false;
  // The runners end by themselves once the server stopped their statement;
  // their synchronized end calls are served while waiting.
  // Up to 70 pauses of 100 ms, looked at every 10 ms.
  QElapsedTimer waited;
  waited.start();
  while (RunnerCount() > 0 && waited.elapsed() < 70 * 100) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (RunnerCount() > 0)
      QThread::msleep(10);
  }
  return RunnerCount() == 0;
}

void TBaseDataFrame::buCancelClick() {
  FFetchStopped = true;
  if (Executing())
    AskCancelAsyncExecution(false, false);
  CancelClicked();
}
