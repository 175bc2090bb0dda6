#include "appcore/DDLCommitHook.h"

#include "appcore/MyAppSettings.h"
#include "metadata/BaseMeta.h"

#include <QCoreApplication>
#include <QThread>

namespace {
TCompileWindowHook GCompileWindow;
int GWaitingCommits = 0;

bool ShowCompileWindow() {
  TMyAppSettings *settings = GetMyAppSettings();
  return !settings || settings->Confirmations()->ShowCompileWindow();
}
} // namespace

void SetCompileWindowHook(TCompileWindowHook hook) {
  GCompileWindow = std::move(hook);
}

bool ConfirmDDLCommit(IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database) {
  // A worker thread (a wizard's run, which the user started with Run) has
  // no window to show: its text runs at once, as with the option off.
  const bool programThread = !QCoreApplication::instance() ||
                             QThread::currentThread() == QCoreApplication::instance()->thread();
  if (programThread && ShowCompileWindow() && GCompileWindow) {
    ++GWaitingCommits;
    bool executed = false;
    try {
      executed = GCompileWindow(batch, sql, database);
    } catch (...) {
      --GWaitingCommits;
      throw;
    }
    --GWaitingCommits;
    if (executed)
      return true;
    throw ETransactionRollback(QString());
  }
  batch.ExecuteBatch(sql);
  return true;
}

bool IsDDLCommitWaiting() {
  return GWaitingCommits > 0;
}

void InstallDDLCommitHook() {
  SetDDLExecutionHook([](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database) {
    ConfirmDDLCommit(batch, sql, database);
  });
}

void RemoveDDLCommitHook() {
  SetDDLExecutionHook({});
}
