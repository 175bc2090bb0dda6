#pragma once

// The script executor for MySQL: runs the statements of the MySQL parser on
// the connection of the script's registered database, registers a
// database that a CREATE DATABASE makes (and moves into it), and tells
// which server thread runs the statements, so that a runner can kill the
// one in progress.

#include "dataaccess/components/MySqlEscaping.h"
#include "metadata/BaseSqlParser.h"

#include <atomic>
#include <functional>
#include <optional>

class TMySqlScript;

using TMySqlScriptGetAlias = std::function<void(TMySqlScript *sender, TManagerDatabase *database,
                                                TBaseStatement *statement, QString &alias)>;

class TMySqlScript : public TBaseScript {
public:
  // Statements tell their database kinds themselves; a runner may put the
  // server kind's answer in OnGetStatementType instead.
  TMySqlScript();
  ~TMySqlScript() override;

  // The server thread of the script database's session while it is
  // connected; 0 otherwise. Safe to ask from another thread during a run.
  unsigned long GetQueryProcessId() const { return FQueryProcessId; }

  // The alias of a database that a statement creates; empty by default.
  TMySqlScriptGetAlias OnGetAlias;

  // How the script's string literals read, when its runner switched the
  // session to another notation than the one it connected with; otherwise
  // the database's own.
  void SetEscapeMode(std::optional<TMySqlEscapeMode> value) { FEscapeMode = value; }

protected:
  std::unique_ptr<TBaseParser> CreateScriptParser() override;
  void DoExecuteStatement(TBaseStatement &statement, const QString &sql) override;
  TManagerDatabase *GetDatabaseForStatement(TBaseStatement &statement, TScriptStatementKind kind,
                                            bool &created) override;
  void DoScriptFinished(bool hasError) override;
  // The first object name, unquoted.
  QString DatabaseNameOf(const TBaseStatement &statement) const override;

private:
  std::atomic<unsigned long> FQueryProcessId{0};
  std::optional<TMySqlEscapeMode> FEscapeMode;
};
