/*
 * Converts between calendar fields, locale texts and a double that counts days. A value to be
 * decoded is first rounded to whole milliseconds and split into a day number and a time of day,
 * and the formatting functions hand the resulting fields to one interpreter, which can enter the
 * locale's own formats from within a format. Parsing goes the other way: a scanner keeps a
 * position in the text, the date reader and the time reader move it forward in turn, and what they
 * read passes through the same range-checked encoders that callers use directly. The Try functions
 * report bad input by returning false, while the Encode and StrTo functions raise on it.
 */
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QDateTime>

#include <cmath>

namespace {

// The first index is 1 for a leap year and 0 otherwise, the second is the month less one.
const int MonthDaysTable[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day count since 0001-01-01 (that day being 1) and milliseconds of the day.
struct TimeStamp {
  qint64 Date = 0;
  qint64 Time = 0;
};

// Works on the rounded millisecond count, so day and time come from the same number. The time is
// taken from the absolute value because it counts forward even before day 0: -1.25 is -108000000
// ms, which gives day -1 and 21600000 ms, or 06:00.
TimeStamp ToTimeStamp(TDateTime value) {
  TimeStamp ts;
  const qint64 msecs = static_cast<qint64>(std::llround(value * MSecsPerDay));
  ts.Date = DateDelta + msecs / MSecsPerDay; // truncates toward zero, as the day part does
  ts.Time = std::llabs(msecs) % MSecsPerDay;
  return ts;
}

// Turns a day number (1 is 0001-01-01) into a date by taking off whole cycles of 400, 100, 4 and 1
// years, then whole months. The remainders count from zero, hence the -1 at the start and the +1
// on the day at the end.
void DecodeDayNumber(qint64 dayNumber, int &year, int &month, int &day) {
  if (dayNumber <= 0) {
    year = month = day = 0;
    return;
  }
  const qint64 D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  qint64 t = dayNumber - 1;
  qint64 y = 1;
  while (t >= D400) {
    t -= D400;
    y += 400;
  }
  qint64 i = t / D100, d = t % D100;
  // The last day of a 400-year cycle divides into a fifth century that does not exist, so it is
  // put back into the fourth. Day 146097 gives t = 146096, i = 4 and d = 0, which become 3 and
  // 36524 and end as 0400-12-31.
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  i = d / D4;
  d = d % D4;
  y += i * 4;
  i = d / D1;
  d = d % D1;
  // The same correction for the leap day that closes a four-year cycle: 1460 / 365 is 4, but the
  // day belongs to the fourth year as its day 365, counted from zero.
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  const int *days = MonthDaysTable[IsLeapYear(int(y)) ? 1 : 0];
  int m = 0;
  // Here d is below the length of the year, so the loop stops within the twelve months.
  while (d >= days[m]) {
    d -= days[m];
    ++m;
  }
  year = int(y);
  month = m + 1;
  day = int(d) + 1;
}

QString Padded(qint64 value, int digits) {
  return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

bool StartsWithNoCase(const QString &s, int pos, QLatin1StringView what) {
  return QStringView(s).mid(pos).startsWith(what, Qt::CaseInsensitive);
}

// The format interpreter. The fields are shared by all format levels, so
// that the sign of a negative time is written once and every later time
// element sees absolute values.
class Formatter {
public:
  // Keeps references to all three arguments, which must outlive the formatter.
  Formatter(const TDateTimeFormatFields &fields, const TFormatSettings &settings,
            const TDateTimeFormatOptions &options)
      : FFields(fields), FSettings(settings), FOptions(options) {
    FOut.reserve(40);
  }

  // Calls itself for the letters that stand for a locale format. The level limit lets the caller's
  // format enter one such format and ignores requests from inside that one, so a short date format
  // that itself contains "c" or "ddddd" cannot recurse without end.
  void Append(const QString &format) {
    if (FLevel >= 2)
      return;
    ++FLevel;
    QChar lastToken;
    const int len = format.size();
    int p = 0;
    while (p < len) {
      const QChar starter = format[p];
      QChar token = starter.toUpper();
      if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
        // Separators and quoted text leave lastToken alone, so in "hh:mm" the M still follows the
        // H and means minutes. It is then recorded as N, so a further M run means the month again.
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
          token = QLatin1Char('N');
        lastToken = token;
      }
      // Takes the run of the same character in the same case and leaves p after it. Every case
      // must move p forward, or the loop would not end.
      auto count = [&]() {
        const int start = p;
        while (p < len && format[p] == starter)
          ++p;
        return p - start;
      };
      switch (token.unicode()) {
      case 'Y': {
        const int n = count();
        if (n <= 2)
          Put(std::abs(FFields.Year % 100), 2);
        else
          Put(FFields.Year, 4);
        break;
      }
      case 'G': // the Gregorian calendar has no era names of its own
        count();
        break;
      case 'E': {
        const int n = count();
        if (FOptions.EraYear)
          Put(FFields.Year, n <= 1 ? 0 : 2);
        else if (n <= 2)
          Put(std::abs(FFields.Year % 100), 2);
        else
          Put(FFields.Year, 4);
        break;
      }
      case 'M': {
        const int n = count();
        if (n <= 2)
          Put(FFields.Month, n);
        else if (FFields.Month >= 1 && FFields.Month <= 12)
          FOut += NameAt(n == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames,
                         FFields.Month - 1);
        break;
      }
      case 'D': {
        const int n = count();
        if (n <= 2)
          Put(FFields.Day, n);
        else if (n == 3)
          FOut += DayName(false);
        else if (n == 4)
          FOut += DayName(true);
        else if (n == 5)
          Append(FSettings.ShortDateFormat);
        else
          Append(FSettings.LongDateFormat);
        break;
      }
      case 'H': {
        const int n = count();
        CheckSign();
        int h = FHour;
        // p is already past the hour letters, so the search begins with what follows them. Hours
        // of 24 and more are counts, not times of day, and stay as they are: 0 becomes 12, 13
        // becomes 1, 25 stays 25.
        if (Uses12HourClock(format, p)) {
          if (h == 0)
            h = 12;
          else if (h > 12 && h < 24)
            h -= 12;
        }
        // For a time that is not a time of day, the minus sign takes up one place of a width above
        // two: "hhh" writes 5 hours as 005 and -5 hours as -05.
        Put(h, FOptions.HoursOfDay ? std::min(n, 2) : n > 2 && FNegative ? n - 1 : n);
        break;
      }
      case 'N': {
        const int n = count();
        CheckSign();
        Put(FMinute, std::min(n, 2));
        break;
      }
      case 'S': {
        const int n = count();
        CheckSign();
        Put(FSecond, std::min(n, 2));
        break;
      }
      case 'Z': {
        const int n = std::min(count(), 9);
        CheckSign();
        // The fraction is in nanoseconds, so 7 ms is 7000000 and comes out as 7 for "z" and 007
        // for "zz" or more.
        if (FOptions.Milliseconds) {
          Put(FFractions / 1000000, n <= 1 ? 1 : 3);
          break;
        }
        // Keeps the first n of the nine digits by dividing by 10 to the power 9 - n. The rest is
        // cut off, not rounded: 123456789 with "zzz" gives 123.
        qint64 divisor = 1;
        for (int i = n; i < 9; ++i)
          divisor *= 10;
        Put(FFractions / divisor, n);
        break;
      }
      case 'T': {
        const int n = count();
        Append(n == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat);
        break;
      }
      case 'A': {
        // Must come before the comparisons with 12, which need the absolute hour: -13 hours counts
        // as after noon.
        CheckSign();
        if (StartsWithNoCase(format, p, QLatin1StringView("AM/PM"))) {
          // The half is copied out of the format itself, so it keeps the case used there: "am/pm"
          // writes pm and "AM/PM" writes PM.
          FOut += format.mid(FHour >= 12 ? p + 3 : p, 2);
          p += 5;
        } else if (StartsWithNoCase(format, p, QLatin1StringView("A/P"))) {
          FOut += format.mid(FHour >= 12 ? p + 2 : p, 1);
          p += 3;
        } else if (StartsWithNoCase(format, p, QLatin1StringView("AMPM"))) {
          FOut += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
          p += 4;
        } else if (StartsWithNoCase(format, p, QLatin1StringView("AAAA"))) {
          // Tested before the three-letter form, which would otherwise match the start of this one
          // and leave an A behind.
          FOut += DayName(true);
          p += 4;
        } else if (StartsWithNoCase(format, p, QLatin1StringView("AAA"))) {
          FOut += DayName(false);
          p += 3;
        } else {
          FOut += starter;
          ++p;
        }
        break;
      }
      case 'C': {
        count();
        // Called before the date is written, so the sign of a negative time stands in front of the
        // whole text. The time is left out when all its fields are zero, which means midnight
        // shows as a date alone.
        CheckSign();
        Append(FSettings.ShortDateFormat);
        if (FHour != 0 || FMinute != 0 || FSecond != 0 || FFractions != 0) {
          FOut += QLatin1Char(' ');
          Append(FSettings.LongTimeFormat);
        }
        break;
      }
      case '/':
        if (!FSettings.DateSeparator.isNull())
          FOut += FSettings.DateSeparator;
        ++p;
        break;
      case ':':
        if (!FSettings.TimeSeparator.isNull())
          FOut += FSettings.TimeSeparator;
        ++p;
        break;
      case '\'':
      case '"': {
        const int start = ++p;
        // Quoted text runs to the same kind of quote that opened it, or to the end of the format
        // if none follows. The other kind of quote is plain text inside it.
        while (p < len && format[p] != starter)
          ++p;
        FOut += format.mid(start, p - start);
        if (p < len)
          ++p;
        break;
      }
      default:
        FOut += starter;
        ++p;
        break;
      }
    }
    --FLevel;
  }

  const QString &Result() const { return FOut; }

private:
  // The number with zeros before it up to `digits` digits.
  void Put(qint64 value, int digits) {
    if (value < 0) {
      FOut += Padded(value, digits);
      return;
    }
    // Digits are filled in from the end of the buffer, whose 24 places hold the 19 digits of the
    // largest value. The loop runs at least once, so 0 is written even with digits at 0.
    char buffer[24];
    int n = 0;
    do {
      buffer[sizeof buffer - 1 - n++] = char('0' + value % 10);
      value /= 10;
    } while (value > 0);
    for (int zeros = digits - n; zeros > 0; --zeros)
      FOut += QLatin1Char('0');
    FOut += QLatin1StringView(buffer + sizeof buffer - n, n);
  }

  // The hour is on the 12-hour clock when the first unquoted A after it,
  // met before the next H, starts an AM/PM element.
  static bool Uses12HourClock(const QString &format, int p) {
    bool quoted = false;
    for (; p < format.size(); ++p) {
      const QChar c = format[p];
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        quoted = !quoted;
      } else if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a'))) {
        // The first unquoted A decides: if it starts a day name or stands alone, the hour stays on
        // the 24-hour clock even when a half follows later.
        return StartsWithNoCase(format, p, QLatin1StringView("AM/PM")) ||
               StartsWithNoCase(format, p, QLatin1StringView("A/P")) ||
               StartsWithNoCase(format, p, QLatin1StringView("AMPM"));
      } else if (!quoted && (c == QLatin1Char('H') || c == QLatin1Char('h'))) {
        // A later hour claims the half for itself: in "h-h am/pm" the first hour is written on the
        // 24-hour clock and the second on the 12-hour one.
        return false;
      }
    }
    return false;
  }

  // Each element that uses the time fields calls this first. The first call writes the minus and
  // makes all the fields absolute; later calls do nothing, at whatever format level. A format
  // without such an element shows no sign.
  void CheckSign() {
    if (FSignChecked)
      return;
    FSignChecked = true;
    if (FHour < 0 || FMinute < 0 || FSecond < 0 || FFractions < 0) {
      FNegative = true;
      FOut += QLatin1Char('-');
      FHour = std::abs(FHour);
      FMinute = std::abs(FMinute);
      FSecond = std::abs(FSecond);
      FFractions = std::abs(FFractions);
    }
  }

  QString DayName(bool longName) const {
    // Without a function the day is 0, which gives index -1 and so an empty name.
    const int dow = FOptions.DayOfWeek ? FOptions.DayOfWeek() : 0;
    return NameAt(longName ? FSettings.LongDayNames : FSettings.ShortDayNames, dow - 1);
  }

  static QString NameAt(const QStringList &names, int index) {
    return index >= 0 && index < names.size() ? names[index] : QString();
  }

  // Must stay declared before the time fields below, whose initializers read it: members are
  // initialized in order of declaration.
  const TDateTimeFormatFields &FFields;
  const TFormatSettings &FSettings;
  const TDateTimeFormatOptions &FOptions;
  // Working copies, so that CheckSign can drop the signs without touching the caller's fields.
  int FHour = FFields.Hour, FMinute = FFields.Minute, FSecond = FFields.Second,
      FFractions = FFields.Fractions;
  bool FSignChecked = false;
  bool FNegative = false;
  int FLevel = 0;
  QString FOut;
};

// Text scanning shared by the date and time parsers.
struct Scanner {
  // A reference, so the text must outlive the scanner.
  const QString &S;
  int Pos = 0;

  explicit Scanner(const QString &s) : S(s) {}

  void SkipBlanks() {
    while (Pos < S.size() && S[Pos] == QLatin1Char(' '))
      ++Pos;
  }
  bool AtEnd() const { return Pos >= S.size(); }
  // Reads ASCII digits alone, since isDigit also accepts those of other scripts. The digit count
  // includes leading zeros, which lets ScanDate tell the year 05 from 0005 and ScanTime weigh a
  // fraction.
  bool Number(int &value, int &digits) {
    SkipBlanks();
    qint64 n = 0;
    int start = Pos;
    while (Pos < S.size() && S[Pos].isDigit() && S[Pos].unicode() < 128 && n < 1000000000) {
      n = n * 10 + (S[Pos].unicode() - '0');
      ++Pos;
    }
    digits = Pos - start;
    value = int(n);
    return digits > 0;
  }
  bool Char(QChar c) {
    SkipBlanks();
    if (Pos < S.size() && S[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }
  bool String(const QString &what) {
    SkipBlanks();
    // An empty text would match everywhere without moving the position, so a locale with no AM
    // text would turn every time into a morning one.
    if (what.isEmpty())
      return false;
    if (QStringView(S).mid(Pos, what.size()).compare(what, Qt::CaseInsensitive) == 0) {
      Pos += what.size();
      return true;
    }
    return false;
  }
};

enum class DateOrder { MDY, DMY, YMD };

// The first day, month or year letter of the format settles the order: "dd/mm/yyyy" gives DMY and
// "yyyy-mm-dd" gives YMD. With none of them it is MDY.
DateOrder GetDateOrder(const QString &format) {
  for (QChar c : format) {
    switch (c.toUpper().unicode()) {
    case 'D':
      return DateOrder::DMY;
    case 'E':
    case 'Y':
      return DateOrder::YMD;
    case 'M':
      return DateOrder::MDY;
    default:
      break;
    }
  }
  return DateOrder::MDY;
}

// Reads two or three numbers with separators between them and leaves the scanner after the date
// and its blanks, where a time may follow.
bool ScanDate(Scanner &sc, TDateTime &value, const TFormatSettings &fs) {
  int n1, n2, n3, l1, l2, l3;
  if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2))
    return false;
  int year, month, day;
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  if (sc.Char(fs.DateSeparator)) {
    if (!sc.Number(n3, l3))
      return false;
    int yearDigits;
    switch (order) {
    case DateOrder::MDY:
      year = n3, yearDigits = l3, month = n1, day = n2;
      break;
    case DateOrder::DMY:
      year = n3, yearDigits = l3, month = n2, day = n1;
      break;
    default:
      year = n1, yearDigits = l1, month = n2, day = n3;
      break;
    }
    // A year typed with one or two digits is placed in the hundred years that begin window years
    // before the current one. With 2024 and a window of 50 the base is 1900: 80 becomes 1980,
    // while 30 gives 1930, which is before 1974, and so becomes 2030. A window of 0 keeps the
    // current century.
    if (yearDigits <= 2) {
      const int current = QDate::currentDate().year();
      const int window = fs.TwoDigitYearCenturyWindow;
      year += (current - window) / 100 * 100;
      if (window > 0 && year < current - window)
        year += 100;
    }
  } else {
    // With no year given, the current one is taken, and a YMD order reads the two numbers as month
    // and day.
    year = QDate::currentDate().year();
    if (order == DateOrder::DMY)
      day = n1, month = n2;
    else
      month = n1, day = n2;
  }
  // A closing separator after the third number is optional, so the result is not tested.
  sc.Char(fs.DateSeparator);
  sc.SkipBlanks();
  return TryEncodeDate(year, month, day, value);
}

// Minutes, seconds and fraction may be left off from the end, so "7" is 07:00. The half of the day
// may stand before or after the numbers.
bool ScanTime(Scanner &sc, TDateTime &value, const TFormatSettings &fs) {
  int half = -1; // 0 before noon, 1 after
  auto scanHalf = [&]() {
    if (sc.String(fs.TimeAMString) || sc.String(QStringLiteral("AM")))
      half = 0;
    else if (sc.String(fs.TimePMString) || sc.String(QStringLiteral("PM")))
      half = 1;
  };
  scanHalf();
  int hour, min = 0, sec = 0, msec = 0, l;
  if (!sc.Number(hour, l))
    return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(min, l))
      return false;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(sec, l))
        return false;
      if (sc.Char(fs.DecimalSeparator)) {
        if (!sc.Number(msec, l))
          return false;
        // Scales the fraction to milliseconds by its digit count: ".5" becomes 500, ".05" becomes
        // 50 and ".123456" is cut to 123.
        while (l > 3) {
          msec /= 10;
          --l;
        }
        while (l < 3) {
          msec *= 10;
          ++l;
        }
      }
    }
  }
  if (half < 0)
    scanHalf();
  if (half >= 0) {
    // With a half given, the hour must be 1 to 12. Twelve counts as 0 before the half is added, so
    // 12 AM is hour 0 and 12 PM is hour 12.
    if (hour == 0 || hour > 12)
      return false;
    if (hour == 12)
      hour = 0;
    if (half == 1)
      hour += 12;
  }
  sc.SkipBlanks();
  return TryEncodeTime(hour, min, sec, msec, value);
}

} // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12)
    return 0;
  return MonthDaysTable[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &date) {
  // The month is checked before DaysInAMonth is asked. On failure date is left unchanged.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month))
    return false;
  const int *days = MonthDaysTable[IsLeapYear(year) ? 1 : 0];
  for (int m = 0; m < month - 1; ++m)
    day += days[m];
  const int i = year - 1;
  // Adds the days of the i full years, with their leap days, to the day of the year. For
  // 1899-12-30 that is 692770 + 474 - 18 + 4 + 364 = 693594, less DateDelta 0.
  date = double(i * 365 + i / 4 - i / 100 + i / 400 + day - DateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time) {
  if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= MinsPerHour || sec < 0 ||
      sec >= SecsPerMin || msec < 0 || msec >= MSecsPerSec)
    return false;
  // The sum is at most 86399999, which fits an int, and the result stays below 1. Hour 24 is
  // refused above.
  time = double(hour * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
  return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime &value) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t))
    return false;
  // Before day 0 the time is subracted, so that the fraction still reads forward: day -1 with
  // 06:00 is -1.25. ToTimeStamp undoes exactly this, so the two must change together.
  value = d < 0 ? d - t : d + t;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  // The date is encoded first, so its error is the one raised when both parts are invalid.
  const TDateTime d = EncodeDate(year, month, day);
  const TDateTime t = EncodeTime(hour, min, sec, msec);
  return d < 0 ? d - t : d + t;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day) {
  DecodeDayNumber(ToTimeStamp(value).Date, year, month, day);
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec) {
  qint64 t = ToTimeStamp(value).Time;
  hour = int(t / 3600000);
  t %= 3600000;
  min = int(t / 60000);
  t %= 60000;
  sec = int(t / 1000);
  msec = int(t % 1000);
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min, int &sec,
                    int &msec) {
  // Both calls round the value in the same way, so a time that rounds up to midnight goes with the
  // next day's date.
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
  const qint64 d = ToTimeStamp(value).Date;
  // The second modulo keeps the result in 1 to 7 for day counts below zero. Date-time 0 has count
  // 693594, which leaves 6 and gives 7, a Saturday.
  return int(((d % 7) + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value) {
  return double(ToTimeStamp(value).Date - DateDelta);
}

TDateTime TimeOf(TDateTime value) {
  return double(ToTimeStamp(value).Time) / MSecsPerDay;
}

TDateTime Now() {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Date() {
  return DateOf(Now());
}

TDateTime Time() {
  return TimeOf(Now());
}

QString FormatDateTimeFields(const QString &format, const TDateTimeFormatFields &fields,
                             const TFormatSettings &settings,
                             const TDateTimeFormatOptions &options) {
  Formatter f(fields, settings, options);
  f.Append(format.isEmpty() ? QStringLiteral("C") : format);
  return f.Result();
}

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings) {
  TDateTimeFormatFields fields;
  int msec;
  DecodeDateTime(value, fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute,
                 fields.Second, msec);
  // Milliseconds to nanoseconds; 999 gives 999000000, which fits an int. The decoded time fields
  // are not negative, so a value before day 0 is written without a minus.
  fields.Fractions = msec * 1000000;
  TDateTimeFormatOptions options;
  options.HoursOfDay = true;
  options.Milliseconds = true;
  options.EraYear = true;
  options.DayOfWeek = [value] { return DayOfWeek(value); };
  return FormatDateTimeFields(format, fields, settings, options);
}

QString FormatDateTime(const QString &format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &settings) {
  // The empty format is taken as "C", so the time is left out at midnight.
  return FormatDateTime(QString(), value, settings);
}
QString DateTimeToStr(TDateTime value) {
  return DateTimeToStr(value, FormatSettings);
}
QString DateToStr(TDateTime value, const TFormatSettings &settings) {
  return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}
QString DateToStr(TDateTime value) {
  return DateToStr(value, FormatSettings);
}
QString TimeToStr(TDateTime value, const TFormatSettings &settings) {
  return FormatDateTime(QStringLiteral("tt"), value, settings);
}
QString TimeToStr(TDateTime value) {
  return TimeToStr(value, FormatSettings);
}

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings) {
  Scanner sc(text);
  // The whole text must be used up. The value may already be set when trailing text makes the
  // result false, so use it only after true.
  return ScanDate(sc, value, settings) && sc.AtEnd();
}

bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings) {
  Scanner sc(text);
  return ScanTime(sc, value, settings) && sc.AtEnd();
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings) {
  Scanner sc(text);
  TDateTime date;
  // A text that does not start with a date is read again from its beginning as a time alone, which
  // is how "10:30" gets through with "/" as the date separator.
  if (!ScanDate(sc, date, settings))
    return TryStrToTime(text, value, settings);
  if (sc.AtEnd()) {
    value = date;
    return true;
  }
  TDateTime time;
  if (!ScanTime(sc, time, settings) || !sc.AtEnd())
    return false;
  // The same sign rule as in TryEncodeDateTime.
  value = date < 0 ? date - time : date + time;
  return true;
}

TDateTime StrToDate(const QString &text, const TFormatSettings &settings) {
  TDateTime v;
  if (!TryStrToDate(text, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
  return v;
}
TDateTime StrToDate(const QString &text) {
  return StrToDate(text, FormatSettings);
}

TDateTime StrToTime(const QString &text, const TFormatSettings &settings) {
  TDateTime v;
  if (!TryStrToTime(text, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
  return v;
}
TDateTime StrToTime(const QString &text) {
  return StrToTime(text, FormatSettings);
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings) {
  TDateTime v;
  if (!TryStrToDateTime(text, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return v;
}
TDateTime StrToDateTime(const QString &text) {
  return StrToDateTime(text, FormatSettings);
}
