#pragma once

#include "foundation/core/SafeThread.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TBaseAsyncRunThread;

using TAsyncExecEndNotify =
    std::function<void(TBaseAsyncRunThread *Sender, TDataSet *Query, const QString &ErrorMsg,
                       const QString &ErrorDetails)>;

// The runner of a data frame: opens a dataset or executes its statement on
// a thread of its own, so that the window stays responsive, and reports the
// end on the main thread. It records the client-library handle of the
// session it uses, through which the frame cancels the statement from the
// main thread. The thread frees itself once it has ended. The dataset's
// controls are disabled from creation to the end call.
class TBaseAsyncRunThread : public TSafeThread {
public:
  TBaseAsyncRunThread(QObject *AOwner, TDataSet *DataSet, TAsyncExecEndNotify NotifyFync,
                      bool ForExecSql);
  ~TBaseAsyncRunThread() override;

  TDataSet *DataSet() const { return FDataSet; }
  QObject *Owner() const { return FOwner; }
  bool QueryFinished() const { return FQueryFinished.load(); }
  bool ExecSql() const { return FExecSql; }
  // The client-library handle of the session the run uses; null while none
  // is known.
  void *StmtHandle() const { return FStmtHandle.load(); }
  void SetStmtHandle(void *Value) { FStmtHandle.store(Value); }
  bool CanKill() const { return StmtHandle() != nullptr; }
  void ClearNotify() { FNotifyFync = nullptr; }
  // Objects the run still uses after their owner went away (the dataset and
  // its session of a frame being destroyed): freed on the main thread once
  // the thread has ended, the last given first (list the connection first
  // and the dataset last).
  void KeepAlive(std::vector<std::unique_ptr<QObject>> Objects);
  const QString &ErrorMsg() const { return FErrorMsg; }

protected:
  void Execute() override;
  virtual void EnableDataSetControls();
  virtual void DisableDataSetControls();
  virtual bool CanRun() { return true; }
  virtual void AfterRun() {}
  virtual void Run(QString &ErrorMsg, QString &ErrorDetails) = 0;

  TDataSet *FDataSet;

private:
  QPointer<QObject> FOwner;
  TAsyncExecEndNotify FNotifyFync;
  QString FErrorMsg, FErrorDetails;
  std::atomic<bool> FQueryFinished{false};
  bool FExecSql;
  std::atomic<void *> FStmtHandle{nullptr};
  std::vector<std::unique_ptr<QObject>> FKeepAlive;
};
