#pragma once

// What the SHOW commands window decides without a widget: the sixteen
// commands with their actions and statements, which need a database, and
// what a run does with the window's current target.

#include <QString>

enum TSQLShowCommand {
  sscUnknown,
  sscShowBinaryLogs,
  sscShowBinlogEvents,
  sscShowCharacterSet,
  sscShowCollation,
  sscShowDatabases,
  sscShowEngines,
  sscShowErrors,
  sscShowPrivileges,
  sscShowProcesslist,
  sscShowWarnings,
  sscShowCreateDatabase,
  sscShowOpenTables,
  sscShowProcedureStatus,
  sscShowTableStatus,
  sscShowTables,
  sscShowTriggers
};
constexpr int SQLShowCommandCount = 16;

// "aShowBinaryLogs" ...
QString SQLShowActionName(TSQLShowCommand command);
// The action's caption and hint: the statement ("Show create database").
QString SQLShowCaption(TSQLShowCommand command);
// The statement; Show create database names the database quoted as an
// identifier where it needs it (empty without one).
QString SQLShowStatement(TSQLShowCommand command, const QString &databaseName = QString());
bool IsDatabaseShowCommand(TSQLShowCommand command);

// What a run does: nothing to run, clear the command (a database command
// without a database), ask for a host or database, or run on the database
// or on the host.
enum TSQLShowRun { ssrNone, ssrClearCommand, ssrSelectTarget, ssrRunOnDatabase, ssrRunOnHost };
TSQLShowRun SQLShowRunKind(TSQLShowCommand command, bool hasDatabase, bool hasHost);
