/*
 * Writes a moment as the quoted text of the schedule boxes, parses that text back, and uses the
 * parser to test whether a one-time event is already over.
 */
#include "objecteditors/EventRules.h"

QString FormatEventTime(const QDateTime &moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  return QStringLiteral("'%1-%2-%3 %4:%5:%6'")
      .arg(d.year())
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'))
      .arg(t.hour(), 2, 10, QLatin1Char('0'))
      .arg(t.minute(), 2, 10, QLatin1Char('0'))
      .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QDateTime ReadEventTime(const QString &text, const QDateTime &now) {
  if (text.size() != 21 || text.front() != QLatin1Char('\'') || text.back() != QLatin1Char('\''))
    return now;
  bool ok = true;
  auto part = [&](int from, int length) {
    bool partOk = false;
    const int value = text.mid(from, length).toInt(&partOk);
    ok = ok && partOk;
    return value;
  };
  // Positions of the quoted form, counted from 0 (the quote).
  const int year = part(1, 4), month = part(6, 2), day = part(9, 2);
  const int hour = part(12, 2), minute = part(15, 2), second = part(18, 2);
  // The fields may be numbers and still no date: 2030-02-30 fails isValid() and gives `now`.
  const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second));
  return ok && moment.isValid() ? moment : now;
}

bool IsEventExpired(const TMyEvent &event, const QDateTime &now) {
  if (event.EventType() != myetOneTime || event.Interval() != myeiUnknown || event.Preserve())
    return false;
  // The comparison is strict, so a text that reads as `now`, such as CURRENT_TIMESTAMP, does not
  // count as expired: `now` is not before itself.
  return ReadEventTime(event.ExecuteAt(), now) < now;
}
