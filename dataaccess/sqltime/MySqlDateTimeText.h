#pragma once

// Date and time values as the server's literal text ("yyyy-mm-dd",
// "hh:mm:ss" with at most six fraction digits), whatever the user's locale,
// and the reading of a date-time typed by the user by a display format.

#include "dataaccess/sqltime/SqlDateTime.h"

// en_US with ".", "-", "yyyy-mm-dd", "hh:mm" and "hh:mm:ss"; built once.
const TFormatSettings &MySqlFormatSettings();

// "yyyy-mm-dd hh:mm:ss" and min(digits, 6) fraction digits after ".".
QString SqlDateTimeToSqlText(const TSqlDateTime &value, int digits);
QString SqlDateToSqlText(const TSqlDateTime &value);
// "hh:mm:ss", hours of three digits in full, a negative value with "-".
QString SqlTimeToSqlText(const TSqlDateTime &value, int digits);

// Writes a value (not negative) at `out` with zeros before it up to `width`
// digits, for texts put together on the stack; gives the characters written.
inline int WritePaddedNumber(qint64 value, int width, char16_t *out) {
  char16_t digits[20];
  int n = 0;
  do {
    digits[n++] = char16_t(u'0' + value % 10);
    value /= 10;
  } while (value > 0);
  char16_t *p = out;
  for (; width > n; --width)
    *p++ = u'0';
  while (n > 0)
    *p++ = digits[--n];
  return int(p - out);
}

// The server's text to a value; dates are kept as sent, also with month or
// day 0. Raise EConvertError "'%s' is not a valid date and time", "... date",
// "... time".
TSqlDateTime SqlTextToSqlDateTime(const QString &text);
TSqlDateTime SqlTextToSqlDate(const QString &text);
TSqlDateTime SqlTextToSqlTime(const QString &text);

// Upper case, and an M run after an H becomes N ("hh:mm" -> "HH:NN").
QString NormalizeFormatMask(const QString &format);

// Reads `text` by walking the display format beside it. Never raises: a
// text that does not fit sets `error` and gives 0. Characters left over
// after the format are ignored.
TDateTime ScanDateTimeByFormat(const QString &text, const QString &format, bool &error);
