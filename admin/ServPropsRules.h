#pragma once

// What the server properties window decides without a widget: the uptime
// text, the literal and statement of the SET dialog, the queries of the
// process list and of the general query log, the kill confirmations.

#include "dataaccess/components/MySqlEscaping.h"
#include "metadata/MySqlMetaSession.h"

#include <QString>

// Hours (days times 24 plus the hour, no leading zeros), minutes and
// seconds joined by the time separator: 3 days 4:05:06 gives "76:05:06".
QString UptimeText(qint64 seconds, QChar separator = u':');

// A SET value as a literal: a number (optional sign, digits, an optional
// decimal point) or a single word of letters, digits and "_" as typed; a
// well-formed single-quoted literal (no quote inside that ends it) as
// typed; anything else quoted through the quoting core for the session's
// mode (empty: '').
QString SetVariableLiteral(const QString &value, TMySqlEscapeMode mode);
// True for a complete single-quoted literal the session reads as one.
bool IsCompleteStringLiteral(const QString &value, TMySqlEscapeMode mode);

// "SET [GLOBAL|SESSION] name = value" for scope 0 default, 1 global,
// 2 session; empty for a name that is no variable name.
QString SetVariableSql(int scope, const QString &name, const QString &value,
                       TMySqlEscapeMode mode);

// SHOW PROCESSLIST before 3.23.57, else SHOW FULL PROCESSLIST.
QString ProcessListSql(int serverVersion);

// The general log's rows, newest first or oldest first; with a limit the
// newest N rows (in the chosen order).
QString GeneralLogSql(bool descOrder, bool useLimit, int limitRecords);

// The rows with every value of the column as it may be shown: each
// password in it written as "***". The process list's statements and the
// general log's command texts are the server's own texts, passwords and all.
TMyRows WithSecretsMasked(TMyRows rows, const QString &column);

// "This will kill the process with ID = n. Continue?" and its query form.
QString KillProcessQuestion(qint64 id);
QString KillQueryQuestion(qint64 id);
