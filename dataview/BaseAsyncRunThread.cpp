#include "dataview/BaseAsyncRunThread.h"

#include "platform/db/DB.h"

TBaseAsyncRunThread::TBaseAsyncRunThread(QObject *AOwner, TDataSet *DataSet,
                                         TAsyncExecEndNotify NotifyFync, bool ForExecSql)
    : TSafeThread(nullptr), FDataSet(DataSet), FOwner(AOwner), FNotifyFync(std::move(NotifyFync)),
      FExecSql(ForExecSql) {
  // Free on terminate: the object goes on the main thread once run() is
  // over, the synchronized end call included.
  QObject::connect(this, &QThread::finished, this, &QObject::deleteLater);
  DisableDataSetControls();
}

TBaseAsyncRunThread::~TBaseAsyncRunThread() {
  if (isRunning()) {
    Terminate();
    wait();
  }
  // Last made, first freed: the dataset before its transaction, the
  // transaction before its connection.
  while (!FKeepAlive.empty())
    FKeepAlive.pop_back();
}

void TBaseAsyncRunThread::KeepAlive(std::vector<std::unique_ptr<QObject>> Objects) {
  for (auto &o : Objects)
    FKeepAlive.push_back(std::move(o));
}

void TBaseAsyncRunThread::EnableDataSetControls() {
  if (FDataSet) {
    FDataSet->EndThreadWork();
    FDataSet->EnableControls();
  }
}

void TBaseAsyncRunThread::DisableDataSetControls() {
  // From here to the end call the views of the main thread leave the
  // dataset to this one.
  if (FDataSet) {
    FDataSet->DisableControls();
    FDataSet->BeginThreadWork();
  }
}

void TBaseAsyncRunThread::Execute() {
  FErrorMsg.clear();
  FErrorDetails.clear();
  struct TEndCall {
    TBaseAsyncRunThread *Self;
    ~TEndCall() {
      // The frame always learns that its runner ended, also after a failed run.
      try {
        Synchronize([this] {
          Self->EnableDataSetControls();
          if (Self->FNotifyFync)
            Self->FNotifyFync(Self, Self->FDataSet, Self->FErrorMsg, Self->FErrorDetails);
        });
      } catch (...) {
      }
    }
  } endCall{this};
  if (CanRun()) {
    try {
      Run(FErrorMsg, FErrorDetails);
    } catch (...) {
      FQueryFinished = true;
      AfterRun();
      throw;
    }
    FQueryFinished = true;
    AfterRun();
  }
}
