#pragma once

// Building and showing SQL date-time values in the tests of this folder.

#include "dataaccess/sqltime/SqlDateTime.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <string>

namespace tessaly::test::sqltime {

inline TSqlDateTime DT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int f = 0) {
  return SqlDateTimeOf(y, mo, d, h, mi, s, f);
}

// A time-only value (no date part).
inline TSqlDateTime T(int h, int mi = 0, int s = 0, int f = 0) {
  return DT(0, 0, 0, h, mi, s, f);
}

// Every field, for failure messages.
inline std::string Show(const TSqlDateTime &v) {
  return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
      .arg(v.Year)
      .arg(v.Month)
      .arg(v.Day)
      .arg(v.Hour)
      .arg(v.Minute)
      .arg(v.Second)
      .arg(v.Fractions)
      .toStdString();
}

// The message of the conversion error f raises, or "<no error>".
template <typename F> QString MessageOf(F f) {
  try {
    f();
  } catch (const EConvertError &e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

} // namespace tessaly::test::sqltime
