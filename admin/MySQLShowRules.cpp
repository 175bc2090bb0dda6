/*
 * Holds the SHOW commands as a table indexed by the enum and answers the window's questions about
 * them: names, statement text, and where a run goes.
 */
#include "admin/MySQLShowRules.h"

#include "sqllang/SqlTextRoutines.h"

#include <iterator>

namespace {

// Entries must stay in the order of TSQLShowCommand, since the value is the index. The empty entry
// 0 stands for sscUnknown and keeps the rest aligned.
const struct {
  const char *Action;
  const char *Statement;
} Commands[] = {
    {"", ""},
    {"aShowBinaryLogs", "Show binary logs"},
    {"aShowBinlogEvents", "Show binlog events"},
    {"aShowCharacterSet", "Show character set"},
    {"aShowCollation", "Show collation"},
    {"aShowDatabases", "Show databases"},
    {"aShowEngines", "Show engines"},
    {"aShowErrors", "Show errors"},
    {"aShowPrivileges", "Show privileges"},
    {"aShowProcesslist", "Show processlist"},
    {"aShowWarnings", "Show warnings"},
    {"aShowCreateDatabase", "Show create database"},
    {"aShowOpenTables", "Show open tables"},
    {"aShowProcedureStatus", "Show procedure status"},
    {"aShowTableStatus", "Show table status"},
    {"aShowTables", "Show tables"},
    {"aShowTriggers", "Show triggers"},
};

bool Valid(TSQLShowCommand command) {
  // The first test also rejects negative values before the cast to size_t.
  return command > sscUnknown && size_t(command) < std::size(Commands);
}

} // namespace

QString SQLShowActionName(TSQLShowCommand command) {
  return Valid(command) ? QLatin1String(Commands[command].Action) : QString();
}

QString SQLShowCaption(TSQLShowCommand command) {
  return Valid(command) ? QLatin1String(Commands[command].Statement) : QString();
}

QString SQLShowStatement(TSQLShowCommand command, const QString &databaseName) {
  if (!Valid(command))
    return QString();
  if (command == sscShowCreateDatabase)
    return databaseName.isEmpty()
               ? QString()
               : QStringLiteral("Show create database ") +
                     QuoteMySqlIdentifierIfNeeded(databaseName, false);
  return QLatin1String(Commands[command].Statement);
}

bool IsDatabaseShowCommand(TSQLShowCommand command) {
  // A range test: the database commands must stay adjacent in the enum, values 11 to 16.
  return command >= sscShowCreateDatabase && command <= sscShowTriggers;
}

TSQLShowRun SQLShowRunKind(TSQLShowCommand command, bool hasDatabase, bool hasHost) {
  if (command == sscUnknown)
    return ssrNone;
  // Tested before the host: "Show tables" with only a host gives ssrClearCommand, while "Show
  // engines" gives ssrRunOnHost, or ssrSelectTarget with neither target.
  if (!hasDatabase && IsDatabaseShowCommand(command))
    return ssrClearCommand;
  if (hasDatabase)
    return ssrRunOnDatabase;
  return hasHost ? ssrRunOnHost : ssrSelectTarget;
}
