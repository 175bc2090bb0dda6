/*
 * Builds texts and SQL for the server properties window from plain functions that keep no state;
 * the caller runs the statements and shows the texts. For a SET, SetVariableSql checks the name
 * and takes the value from SetVariableLiteral, which asks IsCompleteStringLiteral before it quotes
 * anything. WithSecretsMasked works on fetched rows, after the query and before display.
 */
#include "admin/ServPropsRules.h"

#include "foundation/core/SecretMask.h"
#include "foundation/localization/MessageStrings.h"
#include "sqllang/SqlTextRoutines.h"

#include <QRegularExpression>

QString UptimeText(qint64 seconds, QChar separator) {
  if (seconds < 0)
    seconds = 0;
  // For 3725 seconds this gives 3725 / 3600 = 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5
  // seconds, so "1:02:05"; a negative uptime shows as "0:00:00".
  const qint64 hours = seconds / 3600;
  const int minutes = int(seconds / 60 % 60), secs = int(seconds % 60);
  return QString::number(hours) + separator + QStringLiteral("%1").arg(minutes, 2, 10, QChar(u'0')) +
         separator + QStringLiteral("%1").arg(secs, 2, 10, QChar(u'0'));
}

bool IsCompleteStringLiteral(const QString &value, TMySqlEscapeMode mode) {
  if (value.size() < 2 || !value.startsWith(u'\'') || !value.endsWith(u'\''))
    return false;
  // Walk the inside: a quote must be doubled, a backslash (where it
  // escapes) takes the next character with it.
  const int end = int(value.size()) - 1;
  for (int i = 1; i < end; ++i) {
    const QChar c = value[i];
    if (c == u'\\' && mode == emBackslashEscapes) {
      if (i + 1 >= end)
        return false; // it would escape the closing quote
      ++i;
    } else if (c == u'\'') {
      // In 'it''s' the quote at index 3 has a partner at index 4 and both are passed over; in
      // 'a'b' the quote at index 2 is followed by b and would end the literal early. The closing
      // quote can't be a partner, so ''' is refused.
      if (i + 1 >= end || value[i + 1] != u'\'')
        return false;
      ++i;
    }
  }
  return true;
}

QString SetVariableLiteral(const QString &value, TMySqlEscapeMode mode) {
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  static const QRegularExpression word(QStringLiteral("^\\w+$"));
  // Words such as NULL, DEFAULT or ON must stay bare, since quotes would turn them into strings.
  if (number.match(value).hasMatch() || word.match(value).hasMatch())
    return value;
  if (IsCompleteStringLiteral(value, mode))
    return value;
  return EscapeMySqlString(value, true, mode);
}

QString SetVariableSql(int scope, const QString &name, const QString &value,
                       TMySqlEscapeMode mode) {
  // The name enters the statement unquoted, so it has to match this pattern in full.
  static const QRegularExpression variable(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!variable.match(name).hasMatch())
    return QString();
  const QString prefix = scope == 1   ? QStringLiteral("GLOBAL ")
                         : scope == 2 ? QStringLiteral("SESSION ")
                                      : QString();
  // One arg call with three values fills the places in a single pass, so a "%1" inside the value
  // stays as typed.
  return QStringLiteral("SET %1%2 = %3").arg(prefix, name, SetVariableLiteral(value, mode));
}

QString ProcessListSql(int serverVersion) {
  return serverVersion < 32357 ? QStringLiteral("SHOW PROCESSLIST;")
                               : QStringLiteral("SHOW FULL PROCESSLIST;");
}

QString GeneralLogSql(bool descOrder, bool useLimit, int limitRecords) {
  const QString columns = QStringLiteral(
      "event_time, TIME_FORMAT(event_time, '%H:%i:%S') as EventTime, "
      "DATE_FORMAT(event_time, '%d.%m.%Y') as EventDate, user_host, thread_id, server_id, "
      "command_type, argument");
  const QString order =
      descOrder ? QStringLiteral(" order by event_time desc") : QStringLiteral(" order by event_time");
  // With a limit, the inner order is descending whatever descOrder says, and the outer select can
  // sort again because event_time is among the columns. A negative limit becomes 0, which gives no
  // rows.
  if (!useLimit)
    return QStringLiteral("select ") + columns + QStringLiteral(" from mysql.general_log") + order;
  // The newest rows, then in the order the user chose.
  return QStringLiteral("select * from (select ") + columns +
         QStringLiteral(" from mysql.general_log order by event_time desc LIMIT %1) as newest")
             .arg(qMax(limitRecords, 0)) +
         order;
}

TMyRows WithSecretsMasked(TMyRows rows, const QString &column) {
  // The parameter is a copy, so the caller's rows keep their full texts. Without the column the
  // rows come back unchanged, and null cells stay null.
  const int index = rows.ColumnIndex(column);
  if (index < 0)
    return rows;
  for (QStringList &row : rows.Rows)
    if (index < row.size() && !row[index].isNull())
      row[index] = MaskSecrets(row[index]);
  return rows;
}

QString KillProcessQuestion(qint64 id) {
  return GetMessageString(QStringLiteral("sKillProcessQuestion"),
                          QStringLiteral("This will kill the process with %s. Continue?"))
      .replace(QStringLiteral("%s"), QStringLiteral("ID = ") + QString::number(id));
}

QString KillQueryQuestion(qint64 id) {
  return GetMessageString(QStringLiteral("sKillQueryQuestion"),
                          QStringLiteral("This will kill the query with %s. Continue?"))
      .replace(QStringLiteral("%s"), QStringLiteral("ID = ") + QString::number(id));
}
