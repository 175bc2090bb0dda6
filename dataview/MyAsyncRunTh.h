#pragma once

#include "dataview/BaseAsyncRunThread.h"

// The runner of the MySQL data frame: connects the dataset's session when
// it is not connected, records that session's client handle for the
// cancel, and opens the dataset or executes its statement with the
// hourglass off (a worker thread never touches the cursor) and BLOB
// contents left unread.
class TMyAsyncRunThread : public TBaseAsyncRunThread {
public:
  using TBaseAsyncRunThread::TBaseAsyncRunThread;

protected:
  void Run(QString &ErrorMsg, QString &ErrorDetails) override;
};
