#pragma once

#include "dataview/BaseAsyncRunThread.h"

#include "dataaccess/direct/ZLibMySql.h"

// The runner of the MySQL data frame: connects the dataset's session when
// it is not connected, records that session's client handle for the
// cancel, and opens the dataset or executes its statement with the
// hourglass off (a worker thread never touches the cursor) and BLOB
// contents left unread. A session shared with the main thread is lent to
// the runner for the run and given back as soon as the statement is over.
class TMyAsyncRunThread : public TBaseAsyncRunThread {
public:
  using TBaseAsyncRunThread::TBaseAsyncRunThread;
  // Lends the session of Handle to this thread until the run is over.
  void BorrowSession(PMYSQL Handle) { FLoan = std::make_unique<TMySqlSessionLoan>(Handle, this); }
  bool BorrowsSession() const { return FLoan != nullptr; }

protected:
  void Run(QString &ErrorMsg, QString &ErrorDetails) override;

private:
  std::unique_ptr<TMySqlSessionLoan> FLoan;
};
