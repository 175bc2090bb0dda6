#include "dataview/MyAsyncRunTh.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlTr.h"

#include <QScopeGuard>

void TMyAsyncRunThread::Run(QString &ErrorMsg, QString &ErrorDetails) {
  Q_UNUSED(ErrorDetails);
  // Given back last, before the end call: whoever waits to use or close the
  // session goes on without waiting for the main thread.
  const auto giveBack = qScopeGuard([this] {
    if (FLoan)
      FLoan->End();
  });
  // The client library initialises itself for each thread on first use.
  auto *query = qobject_cast<TZDataset *>(FDataSet);
  if (!query)
    return;
  ErrorMsg.clear();
  // Put back before the end call: once the main thread hears of the end the
  // dataset is its own again.
  const bool skipBlobs = query->SkipBlobs;
  query->SkipBlobs = true;
  const auto restore = qScopeGuard([&] { query->SkipBlobs = skipBlobs; });
  try {
    auto *transact = qobject_cast<TZMySqlTransact *>(query->Transaction());
    // A borrowed session was connected by its owner.
    if (transact && !transact->Connected() && !FLoan)
      transact->Connect();
    if (transact && transact->MySqlHandle())
      SetStmtHandle(transact->MySqlHandle()->Handle());
    // Rows streamed over a session of the dataset's own: the statement runs
    // there, and a cancel goes to it.
    auto *mysql = qobject_cast<TZCustomMySqlDataset *>(query);
    if (mysql)
      mysql->OnUseSessionOpened = [this](void *handle) { SetStmtHandle(handle); };
    const auto forget = qScopeGuard([mysql] {
      if (mysql)
        mysql->OnUseSessionOpened = nullptr;
    });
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
