#pragma once

// The script window of the MySQL program: its threads, the running-status
// texts of the MySQL statement kinds and the kill of a statement that a
// cancel did not end.

#include "sqlwindows/BaseSQLScriptF.h"

class TMyStatement;

// "Creating table `t`", "Inserting data into `t`", ...; empty for the
// kinds without a text of their own.
QString MyRunningStatusText(const TMyStatement &statement);

class TfmMySQLScript : public TfmBaseSQLScript {
  Q_OBJECT
public:
  // The owner is the class factory's argument: a window or nothing.
  explicit TfmMySQLScript(QObject *owner = nullptr);

protected:
  QString GetRunningStatusText(const TBaseStatement &statement) const override;
  void KillRunningStatement() override;
  bool RegisterNewDatabases() const override;
  TParserThread *CreateParserThread() override;
  TBatchThread *CreateBatchThread() override;
  TFillTreeThread *CreateFillTreeThread() override;
};
