#pragma once

// The script window of the MySQL program: its threads, the running-status
// texts of the MySQL statement kinds and the kill of a statement that a
// cancel did not end.

#include "sqlwindows/BaseSQLScriptF.h"

#include <memory>

class TMetaRepository;
class TMyDatabase;
class TMyStatement;

// "Creating table `t`", "Inserting data into `t`", ...; empty for the
// kinds without a text of their own.
QString MyRunningStatusText(const TMyStatement &statement);

class TfmMySQLScript : public TfmBaseSQLScript {
  Q_OBJECT
public:
  // The owner is the class factory's argument: a window or nothing.
  explicit TfmMySQLScript(QObject *owner = nullptr);
  ~TfmMySQLScript() override;

protected:
  QString GetRunningStatusText(const TBaseStatement &statement) const override;
  void PrepareBatchThread(TBatchThread &thread) override;
  void KillRunningStatement() override;
  bool RegisterNewDatabases() const override;
  int StatementObjectType(int statementType) const override;
  TParserThread *CreateParserThread() override;
  bool NoBackslashEscapes() const override;
  TBatchThread *CreateBatchThread() override;
  TFillTreeThread *CreateFillTreeThread() override;

private:
  // A copy of the registration the current run started on, for the kill of
  // its statement once the window no longer holds that database.
  std::unique_ptr<TMetaRepository> FKillRepository;
  TMyDatabase *FKillDatabase = nullptr;
};
