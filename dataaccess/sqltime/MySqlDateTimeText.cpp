/*
 * Converts date and time values to and from MySQL's text forms and reads text typed in a display
 * format. Writing and reading the server's form each have a fast path for the ordinary case and
 * hand the rest to the general routines with MySqlFormatSettings. Display formats are first
 * normalised, so that M after H becomes N, and then FormatScanner walks the format and the text
 * side by side. Composite elements call ScanDateTimeByFormat again with the format they stand for.
 */
#include "dataaccess/sqltime/MySqlDateTimeText.h"

#include <QLocale>

#include <algorithm>

namespace {

// One pass of the display-format scanner over the text and a normalised
// (upper-case) format, both read through views that move forward.
class FormatScanner {
public:
  // Both views only point at their strings, which must outlive the scanner.
  FormatScanner(QStringView text, QStringView format) : V(text), F(format) {}

  TDateTime Run(bool &error) {
    if (V.isEmpty() || F.isEmpty())
      Error = true;
    // The format drives the scan: text that runs out first is an error, while text left over after
    // the last element is ignored.
    while (!F.isEmpty()) {
      if (V.isEmpty())
        Error = true;
      if (Error)
        break;
      Step();
    }
    error = Error;
    if (Error)
      return 0;
    const int h = Hour < 0 ? 0 : Hour;
    TDateTime result = 0;
    bool ok;
    // With no date part read, the result is a pure time; an hour that was never read counts as 0.
    if (Year == 0 && Month == 0 && Day == 0)
      ok = TryEncodeTime(h, Minute, Second, 0, result);
    else
      ok = TryEncodeDateTime(Year, Month, Day, h, Minute, Second, 0, result);
    if (!ok) {
      error = true;
      return 0;
    }
    return result;
  }

private:
  bool Starts(const char *token) const { return F.startsWith(QLatin1String(token)); }
  void DropF(qsizetype n) { F = F.sliced(std::min(n, F.size())); }
  void DropV(qsizetype n) { V = V.sliced(std::min(n, V.size())); }

  // The number of characters a one-letter element reads.
  int OneLetterWidth(int tokenLength) const {
    if (V.size() < 2)
      return 1;
    if (F.size() > tokenLength && F[tokenLength] == V[1])
      return 1;
    return 2;
  }

  // Reads up to `width` characters as a number: the leading digits of them.
  // Gives -1 when there are none.
  int ReadNumber(int width) {
    const QStringView part = V.left(width);
    int digits = 0;
    while (digits < part.size() && part[digits] >= QLatin1Char('0') &&
           part[digits] <= QLatin1Char('9'))
      ++digits;
    if (digits == 0)
      return -1;
    // At most four digits get here, so the conversion cannot overflow.
    const int value = part.left(digits).toInt();
    DropV(digits);
    return value;
  }

  // An element of two (or four) letters or its one-letter form.
  int ReadField(int fullWidth, int tokenLength, bool oneLetter) {
    // The width is worked out before the token is dropped, because it looks at the format
    // character after the token.
    const int width = oneLetter ? OneLetterWidth(tokenLength) : fullWidth;
    DropF(tokenLength);
    return ReadNumber(width);
  }

  void DateField(int &field, const char *one, const char *two) {
    int v;
    // A two-letter element normally reads two characters; with just one left in the text it reads
    // that one.
    if (Starts(two) && V.size() > 1)
      v = ReadField(2, 2, false);
    else if (Starts(two))
      v = ReadField(1, 2, true);
    else
      v = ReadField(0, int(strlen(one)), true);
    // Zero is refused along with a missing number, since days and months start at 1; TimeField
    // accepts zero.
    if (v <= 0)
      Error = true;
    else
      field = v;
  }

  void TimeField(int &field, const char *two) {
    int v;
    if (Starts(two))
      v = V.size() > 1 ? ReadField(2, 2, false) : ReadField(1, 2, true);
    else
      v = ReadField(0, 1, true);
    if (v < 0)
      Error = true;
    else
      field = v;
  }

  // Called when either the hour or the half is read, and it acts only once both are known, so
  // their order in the format does not matter. 12 am becomes 0, 12 pm stays 12 and 3 pm becomes
  // 15.
  void ApplyHalf() {
    if (Half < 0 || Hour < 0)
      return;
    if (Half == 0 && Hour == 12)
      Hour = 0;
    else if (Half == 1 && Hour != 12)
      Hour += 12;
  }

  void MatchHalf(const QString &am, const QString &pm, int formatLength) {
    DropF(formatLength);
    TwelveHour = true;
    // The text is compared without regard to case, and an empty marker is skipped because every
    // text starts with it.
    if (!am.isEmpty() && V.startsWith(am, Qt::CaseInsensitive)) {
      Half = 0;
      DropV(am.size());
    } else if (!pm.isEmpty() && V.startsWith(pm, Qt::CaseInsensitive)) {
      Half = 1;
      DropV(pm.size());
    } else {
      Error = true;
      return;
    }
    ApplyHalf();
  }

  // A part of V scanned by another format, for T, TT, DDDDD and DDDDDD.
  void SubScan(int tokenLength, QString partFormat, bool time) {
    QStringView part = V;
    if (F.size() > tokenLength) {
      const int end = V.indexOf(F[tokenLength]);
      if (end < 0) {
        Error = true;
        return;
      }
      part = V.left(end);
    }
    if (time)
      partFormat = partFormat.toUpper().replace(QLatin1Char('M'), QLatin1Char('N'));
    bool partError = false;
    const TDateTime value = ScanDateTimeByFormat(part.toString(), partFormat, partError);
    if (partError) {
      Error = true;
      return;
    }
    if (time) {
      int ms;
      DecodeTime(value, Hour, Minute, Second, ms);
    } else {
      DecodeDate(value, Year, Month, Day);
    }
    // The separator stays at the front of both views, and the next step matches it as a literal.
    DropV(part.size());
    DropF(tokenLength);
  }

  void MonthName(const QStringList &names, int tokenLength) {
    for (int i = 0; i < names.size(); ++i) {
      // Empty names are passed over, as an empty string would match any text.
      if (!names[i].isEmpty() && V.contains(names[i], Qt::CaseInsensitive)) {
        Month = i + 1;
        DropV(names[i].size());
        DropF(tokenLength);
        return;
      }
    }
    Error = true;
  }

  // Takes one element off the format, and relies on Run for both views being non-empty. Longer
  // elements are tested before the shorter ones they begin with: with M before MMMM, a month name
  // would be read as a number.
  void Step() {
    const TFormatSettings &fs = FormatSettings;
    const QChar c = F[0];
    if (c == QLatin1Char('A')) {
      // Only the form that stands at the front is read; a lone A ends the scan.
      if (Starts("AM/PM"))
        MatchHalf(QStringLiteral("am"), QStringLiteral("pm"), 5);
      else if (Starts("A/P"))
        MatchHalf(QStringLiteral("a"), QStringLiteral("p"), 3);
      else if (Starts("AMPM"))
        MatchHalf(fs.TimeAMString.isEmpty() ? QStringLiteral("AM") : fs.TimeAMString,
                  fs.TimePMString.isEmpty() ? QStringLiteral("PM") : fs.TimePMString, 4);
      else
        Error = true;
    } else if (Starts("YYYY") && V.size() > 1) {
      const int v = ReadField(4, 4, false);
      if (v <= 0)
        Error = true;
      else
        Year = v;
    } else if (Starts("YY") && V.size() > 1) {
      const int v = ReadField(2, Starts("YYYY") ? 4 : 2, false);
      if (v < 0)
        Error = true;
      else
        Year = 2000 + v;
    } else if (c == QLatin1Char('Y')) {
      // Takes the whole run of up to four letters but reads one digit, so a text ending in "5"
      // gives 2005 even for YYYY.
      int n = 1;
      while (n < F.size() && F[n] == QLatin1Char('Y') && n < 4)
        ++n;
      const int v = ReadField(1, n, false);
      if (v < 0)
        Error = true;
      else
        Year = 2000 + v;
    } else if (Starts("MMMM")) {
      MonthName(fs.LongMonthNames, 4);
    } else if (Starts("MMM")) {
      MonthName(fs.ShortMonthNames, 3);
    } else if (c == QLatin1Char('M')) {
      DateField(Month, "M", "MM");
    } else if (Starts("TT")) {
      SubScan(2, fs.LongTimeFormat, true);
    } else if (c == QLatin1Char('T')) {
      SubScan(1, fs.ShortTimeFormat, true);
    } else if (Starts("DDDDDD")) {
      SubScan(6, fs.LongDateFormat, false);
    } else if (Starts("DDDDD")) {
      SubScan(5, fs.ShortDateFormat, false);
    } else if (Starts("DDDD")) {
      DropF(4);
    } else if (Starts("DDD")) {
      DropF(3);
    } else if (c == QLatin1Char('D')) {
      DateField(Day, "D", "DD");
    } else if (c == QLatin1Char('H')) {
      TimeField(Hour, "HH");
      // Needed for formats that put the half before the hour, where MatchHalf ran too early to
      // adjust it.
      if (TwelveHour)
        ApplyHalf();
    } else if (c == QLatin1Char('N')) {
      TimeField(Minute, "NN");
    } else if (c == QLatin1Char('S')) {
      TimeField(Second, "SS");
    } else if (V[0] == c) {
      DropV(1);
      DropF(1);
    } else {
      Error = true;
    }
  }

  QStringView V, F;
  bool Error = false;
  int Year = 0, Month = 0, Day = 0;
  // Hour starts at -1 because 0 is a real hour, and ApplyHalf must know whether one was read.
  int Hour = -1, Minute = 0, Second = 0;
  bool TwelveHour = false;
  int Half = -1; // 0 before noon, 1 after
};

} // namespace

const TFormatSettings &MySqlFormatSettings() {
  // Built once on first use. Starting from en_US and then setting the separators and formats keeps
  // the server's text independent of the machine's locale.
  static const TFormatSettings settings = [] {
    TFormatSettings s = TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")));
    s.DecimalSeparator = QLatin1Char('.');
    s.ShortTimeFormat = QStringLiteral("hh:mm");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss");
    s.DateSeparator = QLatin1Char('-');
    s.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    s.TimeSeparator = QLatin1Char(':');
    return s;
  }();
  return settings;
}

namespace {

// The server's forms are fixed: every value a statement sends takes one, so
// they are written straight into their string. A value with a sign (a
// negative time) takes the general writer, which places the sign.
class ServerForm {
public:
  static bool Fits(const TSqlDateTime &v) {
    return v.Year >= 0 && v.Hour >= 0 && v.Minute >= 0 && v.Second >= 0 && v.Fractions >= 0;
  }
  void Date(const TSqlDateTime &v) {
    Put(v.Year, 4);
    *FEnd++ = u'-';
    Put(v.Month, 2);
    *FEnd++ = u'-';
    Put(v.Day, 2);
  }
  void Space() { *FEnd++ = u' '; }
  void Time(const TSqlDateTime &v, int digits) {
    Put(v.Hour, 2);
    *FEnd++ = u':';
    Put(v.Minute, 2);
    *FEnd++ = u':';
    Put(v.Second, 2);
    if (digits <= 0)
      return;
    // At most six digits are written, and the rest is cut off, not rounded: with 3 digits the
    // divisor is 10^6, so 123456789 nanoseconds come out as ".123".
    digits = std::min(digits, 6);
    int divisor = 1;
    for (int i = digits; i < 9; ++i)
      divisor *= 10;
    *FEnd++ = u'.';
    Put(v.Fractions / divisor, digits);
  }
  QString Text() const { return QString(reinterpret_cast<const QChar *>(FText), FEnd - FText); }

private:
  void Put(int value, int width) { FEnd += WritePaddedNumber(value, width, FEnd); }

  // A full date and time with six fraction digits takes 26 characters at its normal widths.
  char16_t FText[48];
  // Points into the object's own buffer, so a copied ServerForm would still write to the source's
  // buffer.
  char16_t *FEnd = FText;
};

} // namespace

QString SqlDateTimeToSqlText(const TSqlDateTime &value, int digits) {
  // Values with a sign take the general writer, under the same limit of six fraction digits.
  if (!ServerForm::Fits(value))
    return SqlDateTimeToStr(value, std::min(digits, 6), MySqlFormatSettings());
  ServerForm f;
  f.Date(value);
  f.Space();
  f.Time(value, digits);
  return f.Text();
}

QString SqlDateToSqlText(const TSqlDateTime &value) {
  if (!ServerForm::Fits(value))
    return SqlDateToStr(value, MySqlFormatSettings());
  ServerForm f;
  f.Date(value);
  return f.Text();
}

QString SqlTimeToSqlText(const TSqlDateTime &value, int digits) {
  if (!ServerForm::Fits(value))
    return SqlTimeToStr(value, std::min(digits, 6), MySqlFormatSettings());
  ServerForm f;
  f.Time(value, digits);
  return f.Text();
}

namespace {

// The form the server sends, "YYYY-MM-DD[ hh:mm:ss[.f]]" with one to nine
// fraction digits, read without the general scanner: a grid reads one per
// cell it paints. It gives what the scanner gives; false for any other text
// (blanks, other separators, a minute or second of 60 or more), which takes
// the scanner.
bool ReadServerDateTime(QStringView text, TSqlDateTime &value) {
  const qsizetype size = text.size();
  // 10 is a date, 19 adds the time, and 21 to 29 add a point with one to nine digits; 20 would be
  // a point with nothing after it.
  if (size != 10 && size != 19 && (size < 21 || size > 29))
    return false;
  // Only the digits 0 to 9 count, and the longest field has nine of them, so the result fits an
  // int.
  auto number = [&](qsizetype from, qsizetype digits, int &result) {
    result = 0;
    for (qsizetype i = from; i < from + digits; ++i) {
      const char16_t c = text[i].unicode();
      if (c < u'0' || c > u'9')
        return false;
      result = result * 10 + (c - u'0');
    }
    return true;
  };
  int year, month, day;
  if (!number(0, 4, year) || text[4] != u'-' || !number(5, 2, month) || text[7] != u'-' ||
      !number(8, 2, day))
    return false;
  TSqlDateTime v;
  v.Year = int16_t(year);
  v.Month = uint8_t(month);
  v.Day = uint8_t(day);
  if (size > 10) {
    int hour, minute, second, fractions = 0;
    // The hour, like the month and day, is taken as it stands; only minutes and seconds are
    // limited here.
    if (text[10] != u' ' || !number(11, 2, hour) || text[13] != u':' || !number(14, 2, minute) ||
        text[16] != u':' || !number(17, 2, second) || minute >= 60 || second >= 60)
      return false;
    if (size > 19) {
      if (text[19] != u'.' || !number(20, size - 20, fractions))
        return false;
      // Scales the fraction to nanoseconds: ".5" reads as 5 and is multiplied by ten eight times,
      // giving 500000000.
      for (qsizetype digits = size - 20; digits < 9; ++digits)
        fractions *= 10;
    }
    v.Hour = int16_t(hour);
    v.Minute = int8_t(minute);
    v.Second = int8_t(second);
    v.Fractions = fractions;
  }
  // The output is set only after everything has matched, so a false result leaves it untouched.
  value = v;
  return true;
}

} // namespace

TSqlDateTime SqlTextToSqlDateTime(const QString &text) {
  TSqlDateTime value;
  if (ReadServerDateTime(text, value))
    return value;
  return StrToSqlDateTimeAsIs(text, MySqlFormatSettings());
}

TSqlDateTime SqlTextToSqlDate(const QString &text) {
  return StrToSqlDate(text, MySqlFormatSettings());
}

TSqlDateTime SqlTextToSqlTime(const QString &text) {
  return StrToSqlTime(text, MySqlFormatSettings());
}

// Tells minutes from months by the letter before: "yyyy-mm-dd hh:mm:ss" becomes "YYYY-MM-DD
// HH:NN:SS". Characters that are not letters do not break the link, so the colon in "hh:mm" is
// skipped.
QString NormalizeFormatMask(const QString &format) {
  QString r = format.toUpper();
  QChar lastLetter;
  for (int i = 0; i < r.size(); ++i) {
    const QChar c = r[i];
    if (!c.isLetter())
      continue;
    if (c == QLatin1Char('M') && lastLetter == QLatin1Char('H')) {
      // The whole run after the H means minutes.
      while (i < r.size() && r[i] == QLatin1Char('M'))
        r[i++] = QLatin1Char('N');
      // The inner loop stopped one past the run, and the outer loop will step forward again.
      --i;
      // Ends the effect of the H: in "hh:mm mm" the second group stays a month.
      lastLetter = QLatin1Char('N');
      continue;
    }
    lastLetter = c;
  }
  return r;
}

namespace {

// The normalised form of the last few formats scanned by: a grid's or an
// import's values come row after row with the same one.
const QString &NormalizedMask(const QString &format) {
  struct TEntry {
    QString Format, Mask;
  };
  // Each thread has its own entries, so no lock is needed. The returned reference holds only until
  // its entry is used for another format.
  thread_local TEntry entries[4];
  thread_local unsigned next = 0;
  for (const TEntry &e : entries)
    if (!e.Format.isNull() && e.Format == format)
      return e.Mask;
  // Entries are replaced in turn, whichever was used last.
  TEntry &e = entries[next++ % 4];
  e.Format = format;
  e.Mask = NormalizeFormatMask(format.trimmed());
  return e.Mask;
}

} // namespace

TDateTime ScanDateTimeByFormat(const QString &text, const QString &format, bool &error) {
  error = false;
  // A copy, not a reference: nested scans for composite elements can replace the cache entry while
  // the scanner still reads this string.
  const QString f = NormalizedMask(format);
  if (f == QLatin1String("C")) {
    const TFormatSettings &fs = FormatSettings;
    // A lone C tries date and time, then the date, then the time. Each call resets error first, so
    // the caller sees the outcome of the last attempt made.
    TDateTime r = ScanDateTimeByFormat(
        text, fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat, error);
    if (error)
      r = ScanDateTimeByFormat(text, fs.ShortDateFormat, error);
    if (error)
      r = ScanDateTimeByFormat(text, fs.LongTimeFormat, error);
    return r;
  }
  FormatScanner scanner(text, f);
  return scanner.Run(error);
}
