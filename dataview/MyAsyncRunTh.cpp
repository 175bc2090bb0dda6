#include "dataview/MyAsyncRunTh.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlTr.h"

void TMyAsyncRunThread::Execute() {
  // The client library initialises itself for each thread on first use.
  auto *query = qobject_cast<TZDataset *>(FDataSet);
  const bool skipBlobs = query ? query->SkipBlobs : false;
  if (query)
    query->SkipBlobs = true;
  try {
    TBaseAsyncRunThread::Execute();
  } catch (...) {
    if (query)
      query->SkipBlobs = skipBlobs;
    throw;
  }
  if (query)
    query->SkipBlobs = skipBlobs;
}

void TMyAsyncRunThread::Run(QString &ErrorMsg, QString &ErrorDetails) {
  Q_UNUSED(ErrorDetails);
  auto *query = qobject_cast<TZDataset *>(FDataSet);
  if (!query)
    return;
  ErrorMsg.clear();
  try {
    auto *transact = qobject_cast<TZMySqlTransact *>(query->Transaction());
    if (transact && !transact->Connected())
      transact->Connect();
    if (transact && transact->MySqlHandle())
      SetStmtHandle(transact->MySqlHandle()->Handle());
    const TZDatasetOptions options = query->Options();
    query->SetOptions(options & ~ZOpt(doHourGlass));
    try {
      if (ExecSql())
        query->ExecSql();
      else
        query->Open();
    } catch (...) {
      query->SetOptions(options);
      throw;
    }
    query->SetOptions(options);
  } catch (const Exception &e) {
    ErrorMsg = e.Message();
  } catch (const std::exception &e) {
    ErrorMsg = QString::fromLocal8Bit(e.what());
  }
}
