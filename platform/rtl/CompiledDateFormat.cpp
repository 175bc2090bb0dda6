/*
 * Translates a date and time format string into a list of steps once, so that writing a value only
 * walks the steps and need not read the format again. The constructor copies the format, settings
 * and options and compiles them; the write methods then share those members without changing them.
 * Append and Write go through AppendSteps, which builds the text in a stack buffer and reports
 * false for what the steps cannot handle. Text turns such a refusal into a call of the general
 * formatter, so it needs no check by its caller.
 */
#include "platform/rtl/CompiledDateFormat.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// An index outside the list gives the empty string, so short name lists and an unknown weekday
// write nothing. The static string lets the function return a reference in that case too.
const QString &NameAt(const QStringList &Names, int Index) {
  static const QString none;
  return Index >= 0 && Index < Names.size() ? Names[Index] : none;
}

// The text put together on the stack, copied into its string once.
struct TText {
  char16_t Chars[160];
  int Size = 0;
  // Once set, the whole result is thrown away, so later steps may still add to the buffer without
  // harm.
  bool Overflow = false;

  void Add(const QString &Text) {
    if (Size + Text.size() > qsizetype(std::size(Chars))) {
      Overflow = true;
      return;
    }
    std::memcpy(Chars + Size, Text.constData(), size_t(Text.size()) * sizeof(char16_t));
    Size += int(Text.size());
  }
  // The value (not negative) with zeros before it up to Digits digits.
  void Put(qint64 Value, int Digits) {
    // Twenty places are kept free because a qint64 has at most 19 digits. A number met with Size
    // above 140 therefore counts as overflow, even a short one.
    if (Size + std::max(Digits, 20) > int(std::size(Chars))) {
      Overflow = true;
      return;
    }
    char16_t digits[20];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse. Put(7, 2) yields one digit,
    // then one zero is written before it: "07". The do loop makes zero still give a digit, and
    // Digits is a minimum, so 123 with Digits 2 stays "123".
    do {
      digits[n++] = char16_t(u'0' + Value % 10);
      Value /= 10;
    } while (Value > 0);
    for (int zeros = Digits - n; zeros > 0; --zeros)
      Chars[Size++] = u'0';
    while (n > 0)
      Chars[Size++] = digits[--n];
  }
};

} // namespace

TCompiledDateFormat::TCompiledDateFormat(const QString &Format, const TFormatSettings &Settings,
                                         const TDateTimeFormatOptions &Options)
    : FFormat(Format), FSettings(Settings), FHoursOfDay(Options.HoursOfDay),
      FMilliseconds(Options.Milliseconds), FEraYear(Options.EraYear) {
  // Must come last, as Compile reads the format, the separators, the half-day strings and the
  // option flags set above.
  FCompiled = Compile();
}

// Tells whether this object can serve the given format and settings. The four date and time
// formats matter only when compiling failed, because a format that refers to them never compiles.
// The DayOfWeek option is not compared, since it is passed anew with each write.
bool TCompiledDateFormat::Fits(const QString &Format, const TFormatSettings &Settings,
                               const TDateTimeFormatOptions &Options) const {
  const TFormatSettings &s = FSettings;
  // Names shared with the settings they came from compare at no cost.
  return Options.HoursOfDay == FHoursOfDay && Options.Milliseconds == FMilliseconds &&
         Options.EraYear == FEraYear && Settings.DateSeparator == s.DateSeparator &&
         Settings.TimeSeparator == s.TimeSeparator &&
         (Format.constData() == FFormat.constData() ? Format.size() == FFormat.size()
                                                    : Format == FFormat) &&
         Settings.TimeAMString == s.TimeAMString && Settings.TimePMString == s.TimePMString &&
         Settings.ShortMonthNames == s.ShortMonthNames &&
         Settings.LongMonthNames == s.LongMonthNames &&
         Settings.ShortDayNames == s.ShortDayNames && Settings.LongDayNames == s.LongDayNames &&
         (FCompiled || (Settings.ShortDateFormat == s.ShortDateFormat &&
                        Settings.LongDateFormat == s.LongDateFormat &&
                        Settings.ShortTimeFormat == s.ShortTimeFormat &&
                        Settings.LongTimeFormat == s.LongTimeFormat));
}

// Replaces Text, where Append adds to its end. On failure Text keeps its old value.
bool TCompiledDateFormat::Write(const TDateTimeFormatFields &Fields,
                                const std::function<int()> &DayOfWeek, QString &Text) const {
  QString text;
  if (!Append(Fields, DayOfWeek, text))
    return false;
  Text = std::move(text);
  return true;
}

// Counts the steps before the first time step, literal text between them included, which gives a
// bound for AppendSteps. "yyyy-mm-dd hh" has year, "-", month, "-", day and " " before the hour,
// so the result is 6; a format without time steps gives the full count.
int TCompiledDateFormat::DateStepCount() const {
  for (size_t i = 0; i < FSteps.size(); ++i)
    switch (FSteps[i].Kind) {
    case skHour:
    case skHour12:
    case skHalf:
    case skMinute:
    case skSecond:
    case skFraction:
    case skMilliseconds:
      return int(i);
    default:
      break;
    }
  return int(FSteps.size());
}

bool TCompiledDateFormat::Append(const TDateTimeFormatFields &Fields,
                                 const std::function<int()> &DayOfWeek, QString &Text) const {
  return AppendSteps(Fields, DayOfWeek, Text, 0, int(FSteps.size()));
}

// Writes the steps from First up to but not including Last. Text is touched only after every step
// has succeeded, so a false result leaves it as it was.
bool TCompiledDateFormat::AppendSteps(const TDateTimeFormatFields &Fields,
                                      const std::function<int()> &DayOfWeek, QString &Text,
                                      int First, int Last) const {
  if (!FCompiled || First < 0 || Last > int(FSteps.size()))
    return false;
  // A signed time is written with its sign by the general writer.
  if (Fields.Year < 0 || Fields.Month < 0 || Fields.Day < 0 || Fields.Hour < 0 ||
      Fields.Minute < 0 || Fields.Second < 0 || Fields.Fractions < 0)
    return false;
  TText out;
  // -1 means not asked yet: DayOfWeek is called only when a day name is met, and its answer is
  // kept for further names. Days count from 1; without a callback the 0 leads to index -1 and an
  // empty name.
  int dayOfWeek = -1;
  auto dayName = [&](bool Long) -> const QString & {
    if (dayOfWeek < 0)
      dayOfWeek = DayOfWeek ? DayOfWeek() : 0;
    return NameAt(Long ? FSettings.LongDayNames : FSettings.ShortDayNames, dayOfWeek - 1);
  };
  for (int i = First; i < Last; ++i) {
    const TStep &step = FSteps[size_t(i)];
    switch (step.Kind) {
    case skText:
      out.Add(step.Text);
      break;
    case skYear:
      out.Put(Fields.Year, step.Digits);
      break;
    case skYear2:
      out.Put(Fields.Year % 100, 2);
      break;
    case skMonth:
      out.Put(Fields.Month, step.Digits);
      break;
    case skMonthName:
      // Month 0, as in a value without a date, writes no name.
      if (Fields.Month >= 1 && Fields.Month <= 12)
        out.Add(NameAt(step.Digits == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames,
                       Fields.Month - 1));
      break;
    case skDay:
      out.Put(Fields.Day, step.Digits);
      break;
    case skDayName:
      out.Add(dayName(step.Digits != 3));
      break;
    case skHour:
      out.Put(Fields.Hour, step.Digits);
      break;
    case skHour12: {
      const int h = Fields.Hour;
      // Midnight and noon both show 12, and 13 to 23 become 1 to 11. Hours from 24 on, which an
      // elapsed time may have, stay as they are.
      out.Put(h == 0 ? 12 : h > 12 && h < 24 ? h - 12 : h, step.Digits);
      break;
    }
    case skHalf:
      out.Add(Fields.Hour >= 12 ? step.Text2 : step.Text);
      break;
    case skMinute:
      out.Put(Fields.Minute, step.Digits);
      break;
    case skSecond:
      out.Put(Fields.Second, step.Digits);
      break;
    case skFraction: {
      // Fractions are nanoseconds, cut and not rounded to the wanted digits. With 3 digits the
      // divisor grows to 1000000, so 123456789 gives 123, and 5000000 gives "005".
      qint64 divisor = 1;
      for (int i = step.Digits; i < 9; ++i)
        divisor *= 10;
      out.Put(Fields.Fractions / divisor, step.Digits);
      break;
    }
    case skMilliseconds:
      out.Put(Fields.Fractions / 1000000, step.Digits);
      break;
    }
  }
  if (out.Overflow)
    return false;
  // A text without room of its own is made at its size at once (the
  // append would allocate and copy through its general growing step).
  if (Text.isEmpty() && Text.capacity() == 0 && out.Size > 0)
    Text = QString(reinterpret_cast<const QChar *>(out.Chars), out.Size);
  else
    Text.append(reinterpret_cast<const QChar *>(out.Chars), out.Size);
  return true;
}

// Falls back to the general formatter when the format did not compile, a field is negative or the
// text outgrows the buffer. It passes the stored settings and options, so both ways follow the
// same rules.
QString TCompiledDateFormat::Text(const TDateTimeFormatFields &Fields,
                                  const std::function<int()> &DayOfWeek) const {
  QString text;
  if (Write(Fields, DayOfWeek, text))
    return text;
  TDateTimeFormatOptions options;
  options.HoursOfDay = FHoursOfDay;
  options.Milliseconds = FMilliseconds;
  options.EraYear = FEraYear;
  options.DayOfWeek = DayOfWeek;
  return FormatDateTimeFields(FFormat, Fields, FSettings, options);
}

// Joins neighbouring literal texts into one step and drops empty ones, such as an empty pair of
// quotes, so that writing has fewer steps to walk.
void TCompiledDateFormat::Add(TStepKind Kind, int Digits, const QString &Text,
                              const QString &Text2) {
  if (Kind == skText && Text.isEmpty())
    return;
  if (Kind == skText && !FSteps.empty() && FSteps.back().Kind == skText)
    FSteps.back().Text += Text;
  else
    FSteps.push_back({Kind, Digits, Text, Text2});
}

bool TCompiledDateFormat::StartsWith(qsizetype Pos, QLatin1StringView What) const {
  return QStringView(FFormat).mid(Pos).startsWith(What, Qt::CaseInsensitive);
}

// An hour is on the 12-hour clock when the first unquoted A after it, met
// before the next H, starts a day half.
bool TCompiledDateFormat::Uses12HourClock(qsizetype Pos) const {
  bool quoted = false;
  for (; Pos < FFormat.size(); ++Pos) {
    const QChar c = FFormat[Pos];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
      quoted = !quoted;
    else if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a')))
      return StartsWith(Pos, QLatin1StringView("AM/PM")) ||
             StartsWith(Pos, QLatin1StringView("A/P")) ||
             StartsWith(Pos, QLatin1StringView("AMPM"));
    else if (!quoted && (c == QLatin1Char('H') || c == QLatin1Char('h')))
      return false;
  }
  return false;
}

// The letters as the general writer reads them: "m" after "h" is the
// minute, "/" and ":" the separators, quoted text as it stands.
bool TCompiledDateFormat::Compile() {
  if (FFormat.isEmpty())
    return false; // "c"
  QChar lastToken;
  const qsizetype len = FFormat.size();
  qsizetype p = 0;
  while (p < len) {
    const QChar starter = FFormat[p];
    QChar token = starter.toUpper();
    if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
      // Separators and quoted text do not change lastToken, so the "mm" of "hh:mm" still follows
      // H. The token is then remembered as N, which makes another "mm" after it a month again.
      if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
        token = QLatin1Char('N');
      lastToken = token;
    }
    // Moves p past the run and returns its length. Case counts here: "yyYY" is two runs of two
    // letters, giving two 2-digit years and not one of four.
    auto count = [&] {
      const qsizetype start = p;
      while (p < len && FFormat[p] == starter)
        ++p;
      return int(p - start);
    };
    switch (token.unicode()) {
    case 'Y':
      if (count() <= 2)
        Add(skYear2, 2);
      else
        Add(skYear, 4);
      break;
    case 'E': {
      const int n = count();
      // Width 0 sets no padding: year 6 is written "6" for a single e and "06" for more.
      if (FEraYear)
        Add(skYear, n <= 1 ? 0 : 2);
      else if (n <= 2)
        Add(skYear2, 2);
      else
        Add(skYear, 4);
      break;
    }
    case 'G': // no era names: nothing is written
      count();
      break;
    case 'M': {
      const int n = count();
      // The run length is kept as the step's Digits: 1 or 2 is the number's width, 3 picks the
      // short name and more the long one.
      Add(n <= 2 ? skMonth : skMonthName, n);
      break;
    }
    case 'D': {
      const int n = count();
      if (n > 4)
        return false; // a date format within the format
      Add(n <= 2 ? skDay : skDayName, n);
      break;
    }
    case 'H': {
      const int n = count();
      // count has already moved p behind the hour, as Uses12HourClock needs. Without FHoursOfDay
      // the full run is the width, so "hhh" writes 7 as "007".
      Add(Uses12HourClock(p) ? skHour12 : skHour, FHoursOfDay ? std::min(n, 2) : n);
      break;
    }
    case 'N':
      Add(skMinute, std::min(count(), 2));
      break;
    case 'S':
      Add(skSecond, std::min(count(), 2));
      break;
    case 'Z': {
      const int n = std::min(count(), 9);
      if (FMilliseconds)
        Add(skMilliseconds, n <= 1 ? 1 : 3);
      else
        Add(skFraction, n);
      break;
    }
    case 'A':
      // The first two forms take their texts from the format itself, keeping its case, while
      // "AMPM" uses the settings' strings. "AAAA" has to be tried before "AAA", or its last letter
      // would be left over as literal text.
      if (StartsWith(p, QLatin1StringView("AM/PM"))) {
        Add(skHalf, 0, FFormat.mid(p, 2), FFormat.mid(p + 3, 2));
        p += 5;
      } else if (StartsWith(p, QLatin1StringView("A/P"))) {
        Add(skHalf, 0, FFormat.mid(p, 1), FFormat.mid(p + 2, 1));
        p += 3;
      } else if (StartsWith(p, QLatin1StringView("AMPM"))) {
        Add(skHalf, 0, FSettings.TimeAMString, FSettings.TimePMString);
        p += 4;
      } else if (StartsWith(p, QLatin1StringView("AAAA"))) {
        Add(skDayName, 4);
        p += 4;
      } else if (StartsWith(p, QLatin1StringView("AAA"))) {
        Add(skDayName, 3);
        p += 3;
      } else {
        Add(skText, 0, QString(starter));
        ++p;
      }
      break;
    case 'C':
    case 'T':
      return false; // the settings' own formats within the format
    case '/':
    case ':': {
      const QChar separator =
          token == QLatin1Char('/') ? FSettings.DateSeparator : FSettings.TimeSeparator;
      if (!separator.isNull())
        Add(skText, 0, QString(separator));
      ++p;
      break;
    }
    case '\'':
    case '"': {
      // The text runs to the same kind of quote that opened it, so the other kind may stand
      // inside. Without a closing quote it runs to the end of the format.
      const qsizetype start = ++p;
      while (p < len && FFormat[p] != starter)
        ++p;
      Add(skText, 0, FFormat.mid(start, p - start));
      if (p < len)
        ++p;
      break;
    }
    default:
      Add(skText, 0, QString(starter));
      ++p;
    }
  }
  return true;
}
