#pragma once

// Date and time values as the server's literal text ("yyyy-mm-dd",
// "hh:mm:ss" with at most six fraction digits), whatever the user's locale,
// and the reading of a date-time typed by the user by a display format.

#include "dataaccess/sqltime/SqlDateTime.h"

#include <QByteArrayView>

#include <bit>
#include <cstdint>
#include <cstring>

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

// Whether the bytes of Text from At to its end are a time of day as the
// server writes it: "hh:mm:ss" with every part in its range (hours to 23),
// then nothing or a point and one to nine digits. The parts are not worked
// out: the eight characters are looked at as one word. Asked for every
// date-time shown whose date is that of the row before.
inline bool IsServerTimeOfDay(QByteArrayView Text, qsizetype At) {
  static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
  const char *p = Text.data();
  const qsizetype n = Text.size();
  if (At < 0 || n < At + 8)
    return false;
  uint64_t word;
  std::memcpy(&word, p + At, sizeof word);
  // XORed with "00:00:00": the digits become their values, the colons zeros.
  const uint64_t x = word ^ 0x30303A30303A3030ULL;
  // Every byte 0 to 9 (no carry goes from one byte into the next), the colons' zero.
  if ((((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL ||
      (x & 0x0000FF0000FF0000ULL))
    return false;
  const unsigned hour = unsigned(x & 0xFF) * 10 + unsigned(x >> 8 & 0xFF);
  if (hour > 23 || (x >> 24 & 0xFF) > 5 || (x >> 48 & 0xFF) > 5)
    return false;
  if (n == At + 8)
    return true;
  const qsizetype digits = n - (At + 9);
  if (p[At + 8] != '.' || digits < 1 || digits > 9)
    return false;
  for (qsizetype i = At + 9; i < n; ++i)
    if (unsigned(static_cast<unsigned char>(p[i])) - '0' > 9)
      return false;
  return true;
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
