#include "dataaccess/sqltime/SqlDateTime.h"

#include "dataaccess/sqltime/DigitLayout.h"
#include "platform/rtl/CompiledDateFormat.h"
#include "platform/rtl/SysUtils.h"

#include <QDate>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

[[noreturn]] void RaiseConvert(const char *message) {
  throw EConvertError(QString::fromLatin1(message));
}

// Scanning primitives: blanks are spaces only; a number takes digits while
// its value is below 10^9.
struct Scanner {
  const QString &S;
  int Pos = 0;

  explicit Scanner(const QString &s, int pos = 0) : S(s), Pos(pos) {}

  bool AtEnd() const { return Pos >= S.size(); }
  void SkipBlanks() {
    while (Pos < S.size() && S[Pos] == QLatin1Char(' '))
      ++Pos;
  }
  bool IsDigitAt(int i) const {
    return i < S.size() && S[i] >= QLatin1Char('0') && S[i] <= QLatin1Char('9');
  }
  bool Number(qint64 &value, int &digits) {
    SkipBlanks();
    value = 0;
    const int start = Pos;
    while (IsDigitAt(Pos) && value < 1000000000) {
      value = value * 10 + (S[Pos].unicode() - '0');
      ++Pos;
    }
    digits = Pos - start;
    return digits > 0;
  }
  bool Char(QChar c) {
    const int start = Pos;
    SkipBlanks();
    // A blank separator (a date shown as "15 06 2022") is the blanks passed over.
    if (c == QLatin1Char(' '))
      return Pos > start;
    if (!c.isNull() && Pos < S.size() && S[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }
  bool String(const QString &what) {
    SkipBlanks();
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

// Scans a date at sc.Pos. `scanned` tells whether the text had the form of a
// date (numbers and separators that fit the record); the result is the
// calendar verdict of EncodeSqlDate. The value is set whenever scanned.
bool ScanSqlDate(Scanner &sc, TSqlDateTime &value, const TFormatSettings &fs, bool &scanned) {
  scanned = false;
  // Formats that begin with an era name: the Gregorian calendar has none to
  // look up, so the text before the first digit is passed over.
  if (fs.ShortDateFormat.startsWith(QLatin1Char('g'), Qt::CaseInsensitive))
    while (sc.Pos < sc.S.size() && !sc.IsDigitAt(sc.Pos))
      ++sc.Pos;

  qint64 n1, n2, n3;
  int l1, l2, l3;
  if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2))
    return false;
  qint64 year, month, day;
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
    if (yearDigits <= 2) {
      const int current = QDate::currentDate().year();
      const int window = fs.TwoDigitYearCenturyWindow;
      year += (current - window) / 100 * 100;
      if (window != 0 && year < current - window)
        year += 100;
    }
  } else {
    year = QDate::currentDate().year();
    if (order == DateOrder::DMY)
      day = n1, month = n2;
    else
      month = n1, day = n2;
  }
  sc.Char(fs.DateSeparator);
  sc.SkipBlanks();
  // Short date formats that end in a day name (some East Asian locales) are
  // followed by it in the text.
  if (fs.ShortDateFormat.contains(QLatin1String("dddd"), Qt::CaseInsensitive)) {
    for (const QStringList *names : {&fs.LongDayNames, &fs.ShortDayNames}) {
      bool found = false;
      for (const QString &name : *names)
        if (sc.String(name)) {
          found = true;
          break;
        }
      if (found)
        break;
    }
    sc.SkipBlanks();
  }
  // A year beyond the server's range or a month or day that does not fit its
  // byte is not a date at all (not even one kept as read).
  if (year > 9999 || month > 255 || day > 255)
    return false;
  scanned = true;
  return EncodeSqlDate(uint16_t(year), uint16_t(month), uint16_t(day), value);
}

bool ScanSqlTime(Scanner &sc, TSqlDateTime &value, const TFormatSettings &fs) {
  int half = -1; // 0 before noon, 1 from noon
  auto scanHalf = [&]() {
    if (sc.String(fs.TimeAMString) || sc.String(QStringLiteral("AM")))
      half = 0;
    else if (sc.String(fs.TimePMString) || sc.String(QStringLiteral("PM")))
      half = 1;
  };
  scanHalf();
  if (half >= 0)
    sc.SkipBlanks();
  const bool negative = sc.Char(QLatin1Char('-'));
  qint64 hour, minute = 0, second = 0, fractions = 0;
  int l;
  if (!sc.Number(hour, l))
    return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(minute, l))
      return false;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(second, l))
        return false;
      // Our own texts write the fraction with "."; accept it besides the
      // locale's separator so that they read back under a comma locale.
      if (sc.Char(fs.DecimalSeparator) ||
          (fs.DecimalSeparator != QLatin1Char('.') && sc.Char(QLatin1Char('.')))) {
        // Digits beyond the ninth are cut off rather than losing the value.
        int digits = 0;
        fractions = 0;
        while (sc.IsDigitAt(sc.Pos)) {
          if (digits < 9) {
            fractions = fractions * 10 + (sc.S[sc.Pos].unicode() - '0');
            ++digits;
          }
          ++sc.Pos;
        }
        if (digits == 0)
          return false;
        for (; digits < 9; ++digits)
          fractions *= 10;
      }
    }
  }
  if (half < 0)
    scanHalf();
  if (half >= 0) {
    if (hour < 1 || hour > 12)
      return false;
    if (hour == 12)
      hour = 0;
    if (half == 1)
      hour += 12;
  }
  sc.SkipBlanks();
  if (hour > 32767 || minute > 65535 || second > 65535)
    return false;
  return EncodeSqlTime(negative ? 255 : 0, uint16_t(hour), uint16_t(minute), uint16_t(second),
                       uint32_t(fractions), value);
}

int FindDigit(const QString &s, int from) {
  while (from < s.size() && !(s[from] >= QLatin1Char('0') && s[from] <= QLatin1Char('9')))
    ++from;
  return from;
}

TSqlDateTime WithTime(const TSqlDateTime &date, const TSqlDateTime &time) {
  TSqlDateTime v = SqlDateTimeDatePart(date);
  v.Hour = time.Hour;
  v.Minute = time.Minute;
  v.Second = time.Second;
  v.Fractions = time.Fractions;
  return v;
}

// The date separator correction of GetSqlDateTimeFormatSettings: remembered
// once, on the first use of the settings (the process-wide settings are
// built by another unit's start code, so not earlier).
struct SeparatorCorrection {
  bool Active = false;
  QChar Remembered; // the process-wide separator at start
  QChar LocaleChar; // first character of the locale's separator

  // Out of line, so that the first use's set-up does not weigh on every
  // later one (GetSqlDateTimeFormatSettings is asked for every date shown).
  [[gnu::noinline]] SeparatorCorrection() {
    // The locale's full separator: the run of non-letters after the first
    // field of its short date pattern (". " in some locales).
    const QString pattern = QLocale::system().dateFormat(QLocale::ShortFormat);
    QString sep;
    int i = 0;
    while (i < pattern.size() && pattern[i].isLetter())
      ++i;
    while (i < pattern.size() && !pattern[i].isLetter() && pattern[i] != QLatin1Char('\''))
      sep += pattern[i++];
    if (sep.size() >= 2) {
      Active = true;
      Remembered = FormatSettings.DateSeparator;
      LocaleChar = sep[0];
    }
  }
};

SeparatorCorrection &Correction() {
  static SeparatorCorrection correction;
  return correction;
}

} // namespace

void SqlDateTimeToBytes(const TSqlDateTime &v, unsigned char b[12]) {
  auto put16 = [&](int at, uint16_t x) {
    b[at] = uint8_t(x);
    b[at + 1] = uint8_t(x >> 8);
  };
  put16(0, uint16_t(v.Year));
  b[2] = v.Month;
  b[3] = v.Day;
  put16(4, uint16_t(v.Hour));
  b[6] = uint8_t(v.Minute);
  b[7] = uint8_t(v.Second);
  const uint32_t f = uint32_t(v.Fractions);
  for (int i = 0; i < 4; ++i)
    b[8 + i] = uint8_t(f >> (8 * i));
}

TSqlDateTime SqlDateTimeFromBytes(const unsigned char b[12]) {
  TSqlDateTime v;
  v.Year = int16_t(uint16_t(b[0] | (b[1] << 8)));
  v.Month = b[2];
  v.Day = b[3];
  v.Hour = int16_t(uint16_t(b[4] | (b[5] << 8)));
  v.Minute = int8_t(b[6]);
  v.Second = int8_t(b[7]);
  uint32_t f = 0;
  for (int i = 0; i < 4; ++i)
    f |= uint32_t(b[8 + i]) << (8 * i);
  v.Fractions = int32_t(f);
  return v;
}

bool EncodeSqlDate(uint16_t year, uint16_t month, uint16_t day, TSqlDateTime &value) {
  value = EmptySqlDateTime;
  value.Year = int16_t(year);
  value.Month = uint8_t(month);
  value.Day = uint8_t(day);
  if (year == 0 && month == 0 && day == 0)
    return true;
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInAMonth(year, month);
}

bool EncodeSqlTime(uint8_t sign, uint16_t hour, uint16_t minute, uint16_t second,
                   uint32_t fractions, TSqlDateTime &value) {
  value = EmptySqlDateTime;
  if (minute >= 60 || second >= 60 || fractions >= 1000000000u)
    return false;
  value.Hour = int16_t(hour);
  value.Minute = int8_t(minute);
  value.Second = int8_t(second);
  value.Fractions = int32_t(fractions);
  if (sign == 255)
    NegateSqlTime(value);
  return true;
}

void EncodeSqlTimeChecked(int16_t hour, int8_t minute, int8_t second, int32_t fractions,
                          TSqlDateTime &value) {
  const long long parts[4] = {hour, minute, second, fractions};
  int negatives = 0;
  bool nonZeroBefore = false;
  bool bad = false;
  for (long long part : parts) {
    if (part < 0) {
      ++negatives;
      if (nonZeroBefore)
        bad = true;
    }
    if (part != 0)
      nonZeroBefore = true;
  }
  if (negatives > 1 || bad)
    RaiseConvert("Invalid argument to time encode");
  if (!EncodeSqlTime(negatives ? 255 : 0, uint16_t(std::abs(int(hour))),
                     uint16_t(std::abs(int(minute))), uint16_t(std::abs(int(second))),
                     uint32_t(std::llabs(fractions)), value))
    RaiseConvert("Invalid argument to time encode");
}

void NegateSqlTime(TSqlDateTime &value) {
  if (int(value.Year) + value.Month + value.Day != 0)
    RaiseConvert("Invalid SQL date/time values");
  if (value.Hour != 0)
    value.Hour = int16_t(-value.Hour);
  else if (value.Minute != 0)
    value.Minute = int8_t(-value.Minute);
  else if (value.Second != 0)
    value.Second = int8_t(-value.Second);
  else
    value.Fractions = -value.Fractions;
}

int SqlTimeSign(const TSqlDateTime &v) {
  if (v.Hour < 0 || v.Minute < 0 || v.Second < 0 || v.Fractions < 0)
    return -1;
  if (v.Hour > 0 || v.Minute > 0 || v.Second > 0 || v.Fractions > 0)
    return 1;
  return 0;
}

void DecodeSqlDate(const TSqlDateTime &v, int &year, int &month, int &day) {
  year = v.Year;
  month = v.Month;
  day = v.Day;
}

void DecodeSqlTime(const TSqlDateTime &v, int &hour, int &minute, int &second, int &fractions) {
  hour = v.Hour;
  minute = v.Minute;
  second = v.Second;
  fractions = v.Fractions;
}

TSqlDateTime SqlDateTimeDatePart(const TSqlDateTime &v) {
  TSqlDateTime r;
  r.Year = v.Year;
  r.Month = v.Month;
  r.Day = v.Day;
  return r;
}

TSqlDateTime SqlDateTimeTimePart(const TSqlDateTime &v) {
  TSqlDateTime r = v;
  r.Year = 0;
  r.Month = 0;
  r.Day = 0;
  return r;
}

bool IsZeroSqlDateTime(const TSqlDateTime &v) {
  return v.Year == 0 && v.Month == 0 && v.Day == 0 && v.Hour == 0 && v.Minute == 0 &&
         v.Second == 0 && v.Fractions == 0;
}

bool SameSqlDateTime(const TSqlDateTime &a, const TSqlDateTime &b) {
  unsigned char x[12], y[12];
  SqlDateTimeToBytes(a, x);
  SqlDateTimeToBytes(b, y);
  return std::memcmp(x, y, 12) == 0;
}

bool IsValidSqlDateTime(const TSqlDateTime &v) {
  bool dateOk =
      int(v.Year) + v.Month + v.Day <= 0 ||
      (v.Month >= 1 && v.Month <= 12 && v.Day >= 1 && v.Day <= DaysInAMonth(v.Year, v.Month));
  bool timeOk =
      int(v.Hour) + v.Minute + v.Second <= 0 || (v.Hour <= 23 && v.Minute <= 59 && v.Second <= 59);
  return dateOk && timeOk;
}

int SqlDateTimeDayOfWeek(const TSqlDateTime &value) {
  return DayOfWeek(SqlDateTimeToDateTime(value));
}

qint64 SqlTimeToNanoSeconds(const TSqlDateTime &v) {
  const qint64 n = (qint64(std::abs(int(v.Hour))) * 3600 + std::abs(int(v.Minute)) * 60 +
                    std::abs(int(v.Second))) *
                       1000000000LL +
                   std::llabs(v.Fractions);
  return SqlTimeSign(v) < 0 ? -n : n;
}

TSqlDateTime NanoSecondsToSqlTime(qint64 n) {
  const qint64 a = n < 0 ? -n : n;
  const qint64 minutes = a / 60000000000LL;
  if (minutes / 60 > 32767)
    RaiseConvert("Invalid SQL time interval value");
  TSqlDateTime r;
  r.Hour = int16_t(minutes / 60);
  r.Minute = int8_t(minutes % 60);
  const qint64 rest = a - minutes * 60000000000LL;
  r.Second = int8_t(rest / 1000000000);
  r.Fractions = int32_t(rest % 1000000000);
  if (n < 0)
    NegateSqlTime(r);
  return r;
}

TSqlDateTime DateTimeToSqlDateTime(TDateTime value) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(value, y, m, d, h, n, s, ms);
  return SqlDateTimeOf(y, m, d, h, n, s, ms * 1000000);
}

TDateTime SqlDateTimeToDateTime(const TSqlDateTime &v) {
  if (IsZeroSqlDateTime(v))
    return 0;
  const TDateTime d = EncodeDate(v.Year, v.Month, v.Day);
  const TDateTime t = EncodeTime(v.Hour, v.Minute, v.Second, v.Fractions / 1000000);
  return d < 0 ? d - t : d + t;
}

namespace {

// The process-wide settings with the locale's separator in place of the
// remembered one. One corrected copy per thread, so that threads using the
// default forms never see a copy that another thread is rewriting. Apart
// from GetSqlDateTimeFormatSettings, which most often needs no copy and is
// asked for every date shown.
[[gnu::noinline]] const TFormatSettings &CorrectedFormatSettings(const SeparatorCorrection &c) {
  thread_local TFormatSettings copy;
  copy = FormatSettings;
  copy.DateSeparator = c.LocaleChar;
  return copy;
}

} // namespace

thread_local constinit SqlDateTimeDetail::TChosenSettings SqlDateTimeDetail::Chosen;

const TFormatSettings &SqlDateTimeDetail::ChooseFormatSettings(quint64 Stamp) {
  const SeparatorCorrection &c = Correction();
  Chosen.Settings = !c.Active || FormatSettings.DateSeparator != c.Remembered
                        ? &FormatSettings
                        : &CorrectedFormatSettings(c);
  Chosen.Stamp = Stamp;
  return *Chosen.Settings;
}

QString SqlDateTimeToString(const TSqlDateTime &value, const QString &format,
                            const TFormatSettings &settings) {
  const TDateTimeFormatFields fields{value.Year,   value.Month,  value.Day,      value.Hour,
                                     value.Minute, value.Second, value.Fractions};
  TDateTimeFormatOptions options;
  // Day names need a real date: the zero value has none, any other value
  // must be one the calendar knows.
  options.DayOfWeek = [&value] {
    return IsZeroSqlDateTime(value) ? 0 : SqlDateTimeDayOfWeek(value);
  };
  return FormatDateTimeFields(format, fields, settings, options);
}

QString FormatSqlDateTime(const QString &format, const TSqlDateTime &value,
                          const TFormatSettings &settings) {
  return SqlDateTimeToString(value, format, settings);
}

QString SqlTimeFormat(int digits, const TFormatSettings &settings) {
  if (digits <= 0)
    return settings.LongTimeFormat;
  const QString f = QLatin1Char('.') + QString(std::min(digits, 9), QLatin1Char('z'));
  if (settings.TimeAMString.isEmpty() ||
      settings.LongTimeFormat.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
    return settings.LongTimeFormat + f;
  return settings.LongTimeFormat.left(settings.LongTimeFormat.size() - 5) + f +
         QStringLiteral(" AMPM");
}

namespace {

enum TKeptKind { kkDate, kkTime, kkDateTime };

// The text of a value in the date, time or date-time format of the
// settings. The format is made again only when the settings or digits
// change: a grid asks for it for every value it shows, so it is also kept
// compiled, which writes the same text without reading the format for each
// value, and, where it is one of padded numbers, as the template of its
// digits (for the values of the ranges the template was tried with).
QString KeptFormatText(TKeptKind Kind, const TSqlDateTime &value, int digits,
                       const TFormatSettings &settings) {
  struct Cache {
    QString shortDate, longTime, am;
    int digits = -1;
    QString format;
    std::unique_ptr<TCompiledDateFormat> compiled;
    TDigitLayout layout;
    int dateSteps = 0; // the compiled steps that write the date alone
    // The text of those steps for the last day written by them.
    bool dateKept = false;
    int year = 0, month = 0, day = 0;
    QString dateText;
  };
  thread_local Cache caches[kkDateTime + 1];
  Cache &cache = caches[Kind];
  if (cache.digits != digits || cache.shortDate != settings.ShortDateFormat ||
      cache.longTime != settings.LongTimeFormat || cache.am != settings.TimeAMString) {
    // One format for a date-time, so that the time is written also when it
    // is zero (unlike "c").
    cache = Cache();
    cache.shortDate = settings.ShortDateFormat;
    cache.longTime = settings.LongTimeFormat;
    cache.am = settings.TimeAMString;
    cache.digits = digits;
    cache.format = Kind == kkDate   ? settings.ShortDateFormat
                   : Kind == kkTime ? SqlTimeFormat(digits, settings)
                                    : settings.ShortDateFormat + QLatin1Char(' ') +
                                          SqlTimeFormat(digits, settings);
  }
  const TDateTimeFormatOptions options;
  if (!cache.compiled || !cache.compiled->Fits(cache.format, settings, options)) {
    cache.compiled = std::make_unique<TCompiledDateFormat>(cache.format, settings, options);
    cache.layout = TDigitLayout();
    cache.layout.Find(*cache.compiled);
    cache.dateSteps = Kind == kkDateTime ? cache.compiled->DateStepCount() : 0;
    cache.dateKept = false;
  }
  const TDateTimeFormatFields fields{value.Year,   value.Month,  value.Day,      value.Hour,
                                     value.Minute, value.Second, value.Fractions};
  if (cache.layout.Found() && cache.layout.Fits(fields))
    return cache.layout.Text(fields);
  const std::function<int()> dayOfWeek = [&value] {
    return IsZeroSqlDateTime(value) ? 0 : SqlDateTimeDayOfWeek(value);
  };
  // A date-time of the day before keeps that day's text (rows of one day
  // mostly follow one another): the steps write the rest after it, as the
  // text of all steps is that of the date's followed by the others'.
  const TCompiledDateFormat &compiled = *cache.compiled;
  if (cache.dateSteps > 0 && cache.dateSteps < compiled.StepCount()) {
    if (!cache.dateKept || cache.year != value.Year || cache.month != value.Month ||
        cache.day != value.Day) {
      cache.dateText.clear();
      cache.dateKept = compiled.AppendSteps(fields, dayOfWeek, cache.dateText, 0, cache.dateSteps);
      cache.year = value.Year;
      cache.month = value.Month;
      cache.day = value.Day;
    }
    if (cache.dateKept) {
      QString text;
      text.reserve(cache.dateText.size() + 24);
      text += cache.dateText;
      if (compiled.AppendSteps(fields, dayOfWeek, text, cache.dateSteps, compiled.StepCount()))
        return text;
    }
  }
  return compiled.Text(fields, dayOfWeek);
}

} // namespace

QString SqlDateToStr(const TSqlDateTime &value, const TFormatSettings &settings) {
  return KeptFormatText(kkDate, value, 0, settings);
}

QString SqlTimeToStr(const TSqlDateTime &value, int digits, const TFormatSettings &settings) {
  return KeptFormatText(kkTime, value, digits, settings);
}

QString SqlDateTimeToStr(const TSqlDateTime &value, int digits, const TFormatSettings &settings) {
  return KeptFormatText(kkDateTime, value, digits, settings);
}

bool TryStrToSqlTime(const QString &text, TSqlDateTime &value, const TFormatSettings &settings) {
  Scanner sc(text);
  return ScanSqlTime(sc, value, settings) && sc.AtEnd();
}

bool TryStrToSqlDateTime(const QString &text, TSqlDateTime &value,
                         const TFormatSettings &settings) {
  Scanner sc(text);
  if (!settings.ShortDateFormat.startsWith(QLatin1Char('g'), Qt::CaseInsensitive))
    sc.Pos = FindDigit(text, 0);
  TSqlDateTime date;
  bool scanned;
  if (!ScanSqlDate(sc, date, settings, scanned))
    return TryStrToSqlTime(text, value, settings);
  const int digit = FindDigit(text, sc.Pos);
  if (digit >= text.size() - 1) {
    value = SqlDateTimeDatePart(date);
    return true;
  }
  int timeStart = digit;
  for (int i = sc.Pos; i < digit; ++i) {
    if (i > sc.Pos && text[i - 1] != QLatin1Char(' '))
      continue;
    bool found = false;
    for (const QString &half : {settings.TimeAMString, QStringLiteral("AM"), settings.TimePMString,
                                QStringLiteral("PM")}) {
      if (!half.isEmpty() &&
          QStringView(text).mid(i, half.size()).compare(half, Qt::CaseInsensitive) == 0) {
        found = true;
        break;
      }
    }
    if (found) {
      timeStart = i;
      break;
    }
  }
  Scanner tsc(text, timeStart);
  TSqlDateTime time;
  if (!ScanSqlTime(tsc, time, settings))
    return false;
  value = WithTime(date, time);
  return true;
}

bool TryStrToSqlDate(const QString &text, TSqlDateTime &value, const TFormatSettings &settings) {
  Scanner sc(text);
  bool scanned;
  ScanSqlDate(sc, value, settings, scanned);
  return scanned && sc.AtEnd();
}

bool TryStrToSqlDateTimeAsIs(const QString &text, TSqlDateTime &value,
                             const TFormatSettings &settings) {
  Scanner sc(text);
  TSqlDateTime date;
  bool scanned;
  ScanSqlDate(sc, date, settings, scanned);
  if (scanned) {
    if (sc.AtEnd()) {
      value = SqlDateTimeDatePart(date);
      return true;
    }
    TSqlDateTime time;
    if (ScanSqlTime(sc, time, settings)) {
      value = WithTime(date, time);
      return true;
    }
  }
  return TryStrToSqlTime(text, value, settings);
}

TSqlDateTime StrToSqlTime(const QString &text, const TFormatSettings &settings) {
  TSqlDateTime v;
  if (!TryStrToSqlTime(text, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
  return v;
}

TSqlDateTime StrToSqlDateTime(const QString &text, const TFormatSettings &settings) {
  TSqlDateTime v;
  if (!TryStrToSqlDateTime(text, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return v;
}

TSqlDateTime StrToSqlDate(const QString &text, const TFormatSettings &settings) {
  TSqlDateTime v;
  if (!TryStrToSqlDate(text, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
  return v;
}

TSqlDateTime StrToSqlDateTimeAsIs(const QString &text, const TFormatSettings &settings) {
  TSqlDateTime v;
  if (!TryStrToSqlDateTimeAsIs(text, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return v;
}
