#include "appcore/DDLCommitHook.h"

#include "appcore/MyAppSettings.h"
#include "metadata/BaseMeta.h"

namespace {
TCompileWindowHook GCompileWindow;

bool ShowCompileWindow() {
  TMyAppSettings *settings = GetMyAppSettings();
  return !settings || settings->Confirmations()->ShowCompileWindow();
}
} // namespace

void SetCompileWindowHook(TCompileWindowHook hook) {
  GCompileWindow = std::move(hook);
}

bool ConfirmDDLCommit(IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database) {
  if (ShowCompileWindow() && GCompileWindow) {
    if (GCompileWindow(batch, sql, database))
      return true;
    throw ETransactionRollback(QString());
  }
  batch.ExecuteBatch(sql);
  return true;
}

void InstallDDLCommitHook() {
  SetDDLExecutionHook([](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database) {
    ConfirmDDLCommit(batch, sql, database);
  });
}

void RemoveDDLCommitHook() {
  SetDDLExecutionHook({});
}
