/*
 * Turns times of day and signed intervals into masked text and back, checks typed keys and
 * performs spin steps, with the arithmetic in signed nanoseconds. A change of precision, clock
 * style or hour width runs Changed, which rebuilds the display format, mask, text length, fraction
 * unit and bounds that the other methods read. Typed keys go through CheckChar or ReadTypedRun,
 * spin steps through Increment, and finished text through TryParse, which decides what counts as a
 * value. FormatTime is the way back to text, and its character positions must agree with the mask
 * and with PartPlace.
 */
#include "dataview/cxSqlTimeEdit.h"

#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "platform/rtl/DateUtils.h"

#include <cstdlib>

namespace {

constexpr qint64 NsPerSecond = 1000000000LL;
constexpr qint64 NsPerMinute = 60 * NsPerSecond;
constexpr qint64 NsPerHour = 60 * NsPerMinute;
// The greatest whole second of an interval, used as the bound for spinning. TryParse adds a second
// to it, so that fractions within the last second still pass.
constexpr qint64 IntervalLimit = 838 * NsPerHour + 59 * NsPerMinute + 59 * NsPerSecond;

// Returns 1 when n is zero or negative, which the bounds need when no fraction is shown.
qint64 Power10(int n) {
  qint64 r = 1;
  while (n-- > 0)
    r *= 10;
  return r;
}

// Pads with zeros but does not cut: 7 in width 2 gives 07, while 123 in width 2 stays 123.
QString Digits(qint64 value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString ConvertError() {
  return QStringLiteral("Could not convert to time");
}

QString RangeError(const QString &text) {
  return QStringLiteral("'%1' is outside the range of TIME values (-838:59:59 to 838:59:59)")
      .arg(text.trimmed());
}

} // namespace

// Formats noon and takes what follows the eight characters of the time, so 12:00:00 PM yields a
// blank and two c places. The designator's length thus comes from the format settings, and
// trailing blanks are dropped so that an empty designator adds nothing to the mask.
QString SqlTimeAmPmMaskPart(const TFormatSettings &settings) {
  const QString noon = FormatDateTime(QStringLiteral("hh:mm:ss AMPM"), 0.5, settings);
  QString part;
  for (int i = 8; i < noon.size(); ++i)
    part.append(noon.at(i) == QLatin1Char(' ') ? QLatin1Char(' ') : QLatin1Char('c'));
  while (part.endsWith(QLatin1Char(' ')))
    part.chop(1);
  return part;
}

TcxCustomSqlTimeEditProperties::TcxCustomSqlTimeEditProperties() {
  Changed();
}

void TcxCustomSqlTimeEditProperties::SetFracSecondsDigits(int value) {
  // The range 0 to 9 keeps the exponent 9 - digits from going negative, so the fraction unit is a
  // whole number of nanoseconds, at least 1.
  FFracSecondsDigits = std::clamp(value, 0, 9);
  Changed();
}

void TcxCustomSqlTimeEditProperties::SetUse24HourFormat(bool value) {
  FUse24HourFormat = value;
  Changed();
}

// Copies the settings directly and rebuilds the derived fields once at the end, rather than once
// per setter.
void TcxCustomSqlTimeEditProperties::Assign(const TcxCustomSqlTimeEditProperties &source) {
  FFracSecondsDigits = source.FFracSecondsDigits;
  FUse24HourFormat = source.FUse24HourFormat;
  FCircular = source.FCircular;
  FImmediatePost = source.FImmediatePost;
  Changed();
}

// Keeps the AM and PM strings of the global settings but fixes both separators, because the mask
// writes a colon and a point whatever the locale. With the locale's own separators the editor's
// text might not parse.
TFormatSettings TcxCustomSqlTimeEditProperties::TimeSettings() const {
  TFormatSettings settings = FormatSettings;
  settings.DecimalSeparator = QLatin1Char('.');
  settings.TimeSeparator = QLatin1Char(':');
  return settings;
}

// Besides describing the format, this string is the map PartAt uses from caret to part, so it
// needs one letter per text position: three fraction digits give hh:nn:ss.zzz.
QString TcxCustomSqlTimeEditProperties::MakeDisplayFormat() const {
  QString f = QStringLiteral("hh:nn:ss");
  if (FFracSecondsDigits > 0)
    f += QLatin1Char('.') + QString(FFracSecondsDigits, QLatin1Char('z'));
  if (!FUse24HourFormat)
    f += QStringLiteral(" ampm");
  return f;
}

// Must place its separators where MakeDisplayFormat does. In the tail, 1 keeps the literal
// characters in the text, on which the offsets of PartPlace rely, and the last 0 is the character
// standing for a blank place.
QString TcxCustomSqlTimeEditProperties::MakeEditMask() const {
  QString m = QStringLiteral("00:00:00");
  if (FFracSecondsDigits > 0)
    m += QLatin1Char('.') + QString(FFracSecondsDigits, QLatin1Char('0'));
  if (!FUse24HourFormat)
    m += SqlTimeAmPmMaskPart(FormatSettings);
  return m + QStringLiteral(";1;0");
}

// Must run after any change to a setting that affects the layout. The fraction unit is set before
// the bounds because the upper bound of a clock time is computed from it.
void TcxCustomSqlTimeEditProperties::Changed() {
  FDisplayFormat = MakeDisplayFormat();
  FEditMask = MakeEditMask();
  FMask = TEditMask(FEditMask);
  // Length without the AM/PM part: the hours, six characters for minutes and seconds with their
  // colons, then the point and the fraction. Two hour places and three fraction digits give 2 + 6
  // + 4 = 12.
  FTimeTextLength = HoursLength() + 6 + (FFracSecondsDigits > 0 ? FFracSecondsDigits + 1 : 0);
  FFractionUnit = Power10(9 - FFracSecondsDigits);
  if (IsInterval()) {
    FMinValue = -IntervalLimit;
    FMaxValue = IntervalLimit;
  } else {
    FMinValue = 0;
    // The last time that can be shown at this precision. Three digits add 999 units of 1000000 ns,
    // giving 23:59:59.999; no digits add nothing.
    FMaxValue = 23 * NsPerHour + 59 * NsPerMinute + 59 * NsPerSecond +
                (Power10(FFracSecondsDigits) - 1) * FFractionUnit;
  }
}

// The blank before AM/PM is at FTimeTextLength itself, hence the strict comparison: in a text
// without fraction, caret 9 is in the AM/PM part, while caret 8 is clamped to 7 and counts as
// seconds.
TSqlTimePart TcxCustomSqlTimeEditProperties::PartAt(int caret) const {
  if (!FUse24HourFormat && !IsInterval() && caret > FTimeTextLength)
    return TSqlTimePart::AmPm;
  caret = std::clamp(caret, 0, FTimeTextLength - 1);
  QChar c = FDisplayFormat.at(caret).toUpper();
  // A caret on a separator belongs to the part after it, so caret 2 in hh:nn:ss means minutes.
  if ((c == QLatin1Char(':') || c == QLatin1Char('.')) && caret + 1 < FDisplayFormat.size())
    c = FDisplayFormat.at(caret + 1).toUpper();
  if (c == QLatin1Char('H'))
    return TSqlTimePart::Hours;
  if (c == QLatin1Char('N'))
    return TSqlTimePart::Minutes;
  if (c == QLatin1Char('S') || FFracSecondsDigits == 0)
    return TSqlTimePart::Seconds;
  return TSqlTimePart::Fraction;
}

// Offsets are counted from the width of the hours: with two places the minutes start at 3, the
// seconds at 6 and the fraction at 9. Only the AM/PM part needs the text, since its length is
// whatever follows the time, or 0 if the text ends earlier.
void TcxCustomSqlTimeEditProperties::PartPlace(TSqlTimePart part, int &start, int &length,
                                               const QString &text) const {
  const int h = HoursLength();
  switch (part) {
  case TSqlTimePart::Hours:
    start = 0;
    length = h;
    break;
  case TSqlTimePart::Minutes:
    start = h + 1;
    length = 2;
    break;
  case TSqlTimePart::Seconds:
    start = h + 4;
    length = 2;
    break;
  case TSqlTimePart::Fraction:
    start = h + 7;
    length = FFracSecondsDigits;
    break;
  case TSqlTimePart::AmPm:
    start = FTimeTextLength + 1;
    length = std::max(0, int(text.size()) - start);
    break;
  }
}

QVariant TcxCustomSqlTimeEditProperties::MakeValue(const TSqlDateTime &time) const {
  return IsInterval() ? VarSqlTimeIntervalCreate(time) : VarSqlDateTimeCreate(time);
}

// The two kinds are not interchangeable: an interval editor does not count a date-time variant as
// its own, nor the reverse. ValueOf is meant for values of the matching kind.
bool TcxCustomSqlTimeEditProperties::IsOwnValue(const QVariant &value) const {
  return IsInterval() ? VarIsSqlTimeInterval(value) : VarIsSqlDateTime(value);
}

TSqlDateTime TcxCustomSqlTimeEditProperties::ValueOf(const QVariant &value) const {
  return IsInterval() ? VarToSqlTimeInterval(value) : VarToSqlDateTime(value);
}

// The date is dropped first, so a full date-time counts by its time of day.
qint64 TcxCustomSqlTimeEditProperties::ToNanoSeconds(const TSqlDateTime &time) const {
  return SqlTimeToNanoSeconds(SqlDateTimeTimePart(time));
}

// The sign is split off before dividing, so the parts are computed from a positive number. The
// fraction is cut, not rounded: .9996 at three digits shows as .999 and cannot carry into the
// seconds.
QString TcxCustomSqlTimeEditProperties::FormatTime(const TSqlDateTime &time) const {
  qint64 ns = ToNanoSeconds(time);
  const bool negative = ns < 0;
  ns = std::abs(ns);
  qint64 hours = ns / NsPerHour;
  const qint64 minutes = ns / NsPerMinute % 60;
  const qint64 seconds = ns / NsPerSecond % 60;
  const qint64 fraction = ns % NsPerSecond / FFractionUnit;
  QString half;
  if (IsInterval()) {
    // Keeps the hours within three digits, so that the text does not outgrow its four hour places.
    hours = std::min<qint64>(hours, 999);
  } else {
    hours %= 24;
    if (!FUse24HourFormat) {
      half = hours < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
      // Hours 0 and 12 both show as 12, and 13 shows as 1. The AM/PM string is picked beforehand,
      // while the hour is still on the 24-hour scale.
      hours = hours % 12 == 0 ? 12 : hours % 12;
    }
  }
  // In an interval, 5 hours give 05 in two places and 0005 in four. Minus 9 hours give -9, while
  // minus 10 hours give -010 and 100 hours give 0100.
  QString s;
  // An interval takes its four hour places when the mask has them or the
  // value needs them (the editor widens its mask for such a value first).
  if (IsInterval() && (HoursLength() == 4 || hours >= 100 || (negative && hours >= 10)))
    s = (negative ? QStringLiteral("-") : QStringLiteral("0")) + Digits(hours, 3);
  else if (IsInterval() && negative)
    s = QStringLiteral("-") + Digits(hours, 1);
  else
    s = Digits(hours, 2);
  s += QLatin1Char(':') + Digits(minutes, 2) + QLatin1Char(':') + Digits(seconds, 2);
  if (FFracSecondsDigits > 0)
    s += QLatin1Char('.') + Digits(fraction, FFracSecondsDigits);
  if (!half.isEmpty())
    s += QLatin1Char(' ') + half;
  return s;
}

// A null value shows as a formatted empty time while focused, so that there are digits to type
// over, and as an empty text otherwise. A value of the other kind raises EConvertError instead of
// being converted.
QString TcxCustomSqlTimeEditProperties::DoPrepareDisplayValue(const QVariant &value,
                                                              bool focused) const {
  if (value.isNull() || !value.isValid())
    return focused ? FormatTime(EmptySqlDateTime) : QString();
  if (!IsOwnValue(value))
    throw EConvertError(ConvertError());
  return FormatTime(ValueOf(value));
}

// Writes time only on success, so a caller's value survives a refused text. On the 12-hour clock
// the text is split at the fixed time length, and the designator is put back in the exact spelling
// of the settings before parsing.
bool TcxCustomSqlTimeEditProperties::TryParse(const QString &source, TSqlDateTime &time) const {
  QString text = source.trimmed();
  const TFormatSettings settings = TimeSettings();
  if (!FUse24HourFormat && !IsInterval()) {
    const QString rest = text.mid(FTimeTextLength);
    text = text.left(FTimeTextLength).trimmed();
    // Two characters alone are taken as hours: 07 becomes 07:00.
    if (text.size() == 2)
      text += QStringLiteral(":00");
    const bool am = !settings.TimeAMString.isEmpty() &&
                    rest.contains(settings.TimeAMString, Qt::CaseInsensitive);
    text += QLatin1Char(' ') + (am ? settings.TimeAMString : settings.TimePMString);
  } else if (text.size() == 2) {
    text += QStringLiteral(":00");
  }
  TSqlDateTime parsed;
  if (!TryStrToSqlTime(text, parsed, settings))
    return false;
  // An interval passes up to 838:59:59.999999999 and is refused from 839:00:00. A clock time
  // passes up to the last nanosecond of the day, which can lie above FMaxValue at a coarser
  // precision; Increment handles such values separately.
  const qint64 ns = SqlTimeToNanoSeconds(parsed);
  // The server's TIME holds fractions beyond 838:59:59 (-838:59:59.999999 is
  // a value), though the spin steps stop at whole seconds.
  if (IsInterval() ? std::abs(ns) >= IntervalLimit + NsPerSecond
                   : ns < FMinValue || ns > 24 * NsPerHour - 1)
    return false;
  time = parsed;
  return true;
}

// Does not report failure: a text that cannot be read gives the empty time. The popup calendar
// relies on this, as it converts the text after every key, half-typed states included. Use
// ValidateDisplayValue where the user must be told.
QVariant TcxCustomSqlTimeEditProperties::PrepareEditValue(const QString &text) const {
  TSqlDateTime time;
  if (!TryParse(text, time))
    time = EmptySqlDateTime;
  return MakeValue(time);
}

// Rewrites the text in full form on success, so 07 becomes 07:00:00, and leaves it as typed on
// failure.
bool TcxCustomSqlTimeEditProperties::IsDisplayValueValid(QString &text) const {
  TSqlDateTime time;
  if (!TryParse(text, time))
    return false;
  text = FormatTime(time);
  return true;
}

// Null is valid, and a string is valid if it parses. The rewritten text goes to a local copy, so
// the value itself does not change.
bool TcxCustomSqlTimeEditProperties::IsEditValueValid(const QVariant &value) const {
  if (value.isNull() || !value.isValid() || IsOwnValue(value))
    return true;
  if (value.typeId() != QMetaType::QString)
    return false;
  QString text = value.toString();
  return IsDisplayValueValid(text);
}

bool TcxCustomSqlTimeEditProperties::ValidateDisplayValue(QString &text, QString &error) const {
  if (IsDisplayValueValid(text))
    return true;
  // A time the type cannot hold is named as such.
  TSqlDateTime parsed;
  // Reached only after TryParse has refused the text. If an interval's text still reads as a time
  // here, its size was the reason, and the message names the range.
  error = IsInterval() && TryStrToSqlTime(text.trimmed(), parsed, TimeSettings()) ? RangeError(text)
                                                                                  : ConvertError();
  return false;
}

// Returns whether the key was taken. The character overwrites the place under the caret, and if
// the resulting hour is within range that is all; otherwise the neighbouring digit of a clock hour
// is adjusted so that the key still counts.
bool TcxCustomSqlTimeEditProperties::CheckHoursChar(QString &text, int &caret, QChar c, int start,
                                                    int length) const {
  const int place = caret - start;
  const QString old = text.mid(start, length);
  QString part = old;
  part[place] = c;
  // The 12-hour clock starts at 1, so 00 is out of range there although it is valid on the 24-hour
  // clock.
  const int min = IsInterval() ? -838 : (FUse24HourFormat ? 0 : 1);
  const int max = IsInterval() ? 838 : (FUse24HourFormat ? 23 : 12);
  const QString maxText = Digits(max, length);
  bool ok = false;
  const int n = part.toInt(&ok);
  if (ok && n >= min && n <= max) {
    text.replace(start, length, part);
    caret = start + place + 1;
    return true;
  }
  // A minus is accepted only in the first place of an interval. The range test above has already
  // taken most of them, such as 05 turning into -5; one that reaches this point may leave hours
  // beyond the type, as when 0999 becomes -999.
  if (c == QLatin1Char('-')) {
    if (!IsInterval() || place != 0)
      return false;
    text.replace(start, length, part);
    caret = start + 1;
    return true;
  }
  if (IsInterval() && c.isDigit()) {
    // Hours beyond the type stay as typed: leaving the editor refuses them
    // with a message rather than clip them to a value nobody typed.
    text.replace(start, length, part);
    caret = start + place + 1;
    return true;
  }
  if (place == 0 || (IsInterval() && place == 1 && old.at(0) == QLatin1Char('-'))) {
    // Happens on the 12-hour clock: a 0 typed over the first digit of 10 would give 00, so the old
    // first digit moves right and the result is 01.
    if (c == QLatin1Char('0')) {
      part = old;
      part[place] = QLatin1Char('0');
      if (place + 1 < length)
        part[place + 1] = old.at(place);
      caret = start + place + 1;
    } else if (c > maxText.at(0)) {
      // On the 24-hour clock, 3 typed at the start of 14 would give 34. No hour starts with 3, so
      // it becomes 03 and the caret passes both places.
      part[place] = QLatin1Char('0');
      if (place + 1 < length)
        part[place + 1] = c;
      caret = start + place + 2;
    } else {
      // The digit can start an hour but not with the old second digit: 2 typed at the start of 19
      // would give 29, so the result is 20 and the caret waits on the second place.
      if (place + 1 < length)
        part[place + 1] = QLatin1Char('0');
      caret = start + place + 1;
    }
    text.replace(start, length, part);
    return true;
  }
  // Second place of a clock hour. A 0 that would make 00 on the 12-hour clock is refused; for
  // other digits the first place is cleared, so 5 typed into 20 gives 05 rather than 25.
  if (c == QLatin1Char('0'))
    return false;
  part[place - 1] = QLatin1Char('0');
  text.replace(start, length, part);
  caret = start + place + 1;
  return true;
}

bool TcxCustomSqlTimeEditProperties::CheckChar(QString &text, int &caret, QChar c) const {
  // Fitting the text to the mask comes first, because the places computed below are indexes into a
  // text of the mask's shape.
  text = FMask.Fit(text);
  // Moves the caret over separators: at 2 in 12:34:56 the key goes to place 3. A negative result
  // means no place is left.
  int pos = FMask.NextEditPlace(caret);
  const TSqlTimePart part = PartAt(pos < 0 ? caret : pos);
  int start, length;
  PartPlace(part, start, length, text);
  if (part == TSqlTimePart::AmPm) {
    const QString am = FormatSettings.TimeAMString, pm = FormatSettings.TimePMString;
    // A caret on the blank before the designator lies one short of its start and counts as its
    // first place.
    const int place = std::max(0, caret - start);
    int common = 0;
    while (common < am.size() && common < pm.size() &&
           am.at(common).toUpper() == pm.at(common).toUpper())
      ++common;
    // Within a beginning that both designators share, a matching key cannot tell them apart, so it
    // only moves the caret.
    if (place < common) {
      if (c.toUpper() != am.at(place).toUpper())
        return false;
      caret = start + place + 1;
      return true;
    }
    for (const QString &designator : {am, pm}) {
      if (place < designator.size() && designator.at(place).toUpper() == c.toUpper()) {
        text = text.left(start) + designator;
        caret = start + designator.size();
        return true;
      }
    }
    return false;
  }
  if (pos < 0 || !(c.isDigit() || (c == QLatin1Char('-') && FMask.CharFits(pos, c))))
    return false;
  caret = pos;
  if (part == TSqlTimePart::Hours)
    return CheckHoursChar(text, caret, c, start, length);
  const int place = caret - start;
  QString candidate = text.mid(start, length);
  candidate[place] = c;
  // The greatest fraction is all nines, so any digit fits there. The corrections below therefore
  // concern minutes and seconds, whose two places make the indexes 0 and 1 valid.
  const qint64 max = part == TSqlTimePart::Fraction ? Power10(FFracSecondsDigits) - 1 : 59;
  if (candidate.toLongLong() <= max) {
    text.replace(start, length, candidate);
    caret = start + place + 1;
    return true;
  }
  const QString maxText = Digits(max, length);
  if (place == 0) {
    const QString old = text.mid(start, length);
    if (c == QLatin1Char('0')) {
      candidate[1] = old.at(0);
      caret = start + 1;
    } else if (c > maxText.at(0)) {
      // With 45 in the minutes, 7 typed at the first place would give 75. It becomes 07, and the
      // caret goes past both places.
      candidate[0] = QLatin1Char('0');
      candidate[1] = c;
      caret = start + 2;
    } else {
      candidate[1] = QLatin1Char('0');
      caret = start + 1;
    }
  } else {
    if (c == QLatin1Char('0'))
      return false;
    candidate[place - 1] = QLatin1Char('0');
    caret = start + place + 1;
  }
  text.replace(start, length, candidate);
  return true;
}

// Reads the keys typed since before was shown as one time, such as 7:30, instead of place by
// place. NotARun means the keys belong to the mask, and Refused means the run has a key that
// cannot follow. The out parameters are written only for Read.
TcxCustomSqlTimeEditProperties::TRunReading
TcxCustomSqlTimeEditProperties::ReadTypedRun(const QString &before, const QString &run, qint64 &ns,
                                             TSqlTimePart &part, int &typed) const {
  if ((!FUse24HourFormat && !IsInterval()) || !run.contains(QLatin1Char(':')))
    return TRunReading::NotARun;
  int i = 0;
  const bool negative = run.startsWith(QLatin1Char('-'));
  if (negative) {
    if (!IsInterval())
      return TRunReading::NotARun;
    i = 1;
  }
  QString groups[4];
  while (i < run.size() && run.at(i).isDigit())
    groups[0] += run.at(i++);
  if (i >= run.size() || run.at(i) != QLatin1Char(':'))
    return TRunReading::NotARun;
  // More digits than the hours hold were typed into the mask's places, as
  // they show; the four-place form of an interval's hours is read as one.
  const int hoursPlaces = IsInterval() ? 3 : 2;
  const bool fourPlaces =
      IsInterval() && groups[0].size() == 4 && groups[0].at(0) == QLatin1Char('0');
  if (groups[0].size() > hoursPlaces && !fourPlaces)
    return TRunReading::NotARun;
  if (!IsInterval() && groups[0].toInt() > 23)
    return TRunReading::NotARun;
  // A group of two digits, or one above 5, is full: the next digit goes to
  // the next one, as the mask moves on.
  auto full = [&](int g) {
    const QString &d = groups[g];
    return g == 3 ? d.size() >= FFracSecondsDigits
                  : d.size() >= 2 || (d.size() == 1 && d.at(0) > QLatin1Char('5'));
  };
  // Digits flow on without colons: 12:3045 reads as 12:30:45, and 1:75 as 1:07:05. A full group is
  // left only when the next digit arrives, so a colon typed after 12:30 moves to the seconds and
  // does not skip them.
  int group = 0;
  bool reached[4] = {true, false, false, false};
  for (; i < run.size(); ++i) {
    const QChar c = run.at(i);
    if (c == QLatin1Char(':')) {
      if (group >= 2)
        return TRunReading::Refused;
      reached[++group] = true;
      continue;
    }
    if (c == QLatin1Char('.')) {
      if (group != 2 || FFracSecondsDigits == 0)
        return TRunReading::Refused;
      reached[group = 3] = true;
      continue;
    }
    if (!c.isDigit())
      return TRunReading::Refused;
    if (full(group)) {
      if (group == 3 || (group == 2 && FFracSecondsDigits == 0))
        return TRunReading::Refused;
      reached[++group] = true;
    }
    groups[group] += c;
  }
  // After 12:30 the caret part is already the seconds, with nothing typed in them. They are not
  // marked as reached, so they keep their old value below.
  if (full(group) && group < 3 && !(group == 2 && FFracSecondsDigits == 0)) {
    ++group; // the caret goes on; the part keeps its value until typed
    typed = 0;
  } else {
    typed = int(groups[group].size());
  }
  part = group == 0   ? TSqlTimePart::Hours
         : group == 1 ? TSqlTimePart::Minutes
         : group == 2 ? TSqlTimePart::Seconds
                      : TSqlTimePart::Fraction;
  // The parts not reached as the text the keys began on holds them.
  TSqlDateTime old;
  // The old sign is dropped, so only a minus in the run makes the result negative. An unreadable
  // old text counts as zero.
  qint64 oldNs = TryParse(before, old) ? std::abs(SqlTimeToNanoSeconds(old)) : 0;
  qint64 values[4] = {oldNs / NsPerHour, oldNs / NsPerMinute % 60, oldNs / NsPerSecond % 60,
                      oldNs % NsPerSecond / FFractionUnit};
  // A fraction fills from the left: 5 at three digits means 500 units, half a second, while 5 in
  // the minutes means 5. A group reached but still empty, as after 12:, counts as 0.
  for (int g = 0; g < 4; ++g)
    if (reached[g])
      values[g] = g == 3
                      ? groups[3].leftJustified(FFracSecondsDigits, QLatin1Char('0')).toLongLong()
                      : groups[g].toLongLong();
  // The range is not checked here: an interval run may carry hours up to 999, so the caller must
  // compare the result with the limits.
  ns = ((values[0] * 60 + values[1]) * 60 + values[2]) * NsPerSecond + values[3] * FFractionUnit;
  if (negative)
    ns = -ns;
  return TRunReading::Read;
}

// A fast step is ten times larger for minutes and seconds only. The fraction moves by its last
// shown digit, and AM/PM by twelve hours, which switches the half of the day.
qint64 TcxCustomSqlTimeEditProperties::StepOf(TSqlTimePart part, bool fast) const {
  switch (part) {
  case TSqlTimePart::Hours:
    return NsPerHour;
  case TSqlTimePart::Minutes:
    return NsPerMinute * (fast ? 10 : 1);
  case TSqlTimePart::Seconds:
    return NsPerSecond * (fast ? 10 : 1);
  case TSqlTimePart::Fraction:
    return FFractionUnit;
  case TSqlTimePart::AmPm:
    return 12 * NsPerHour;
  }
  return NsPerSecond;
}

// Returns whether the text changed, but sets the selection in either case. A text that does not
// parse raises EConvertError before anything is written.
bool TcxCustomSqlTimeEditProperties::Increment(QString &text, int caret, bool forward, bool fast,
                                               int &selStart, int &selLength) const {
  const TSqlTimePart part = PartAt(caret);
  const qint64 step = StepOf(part, fast);
  TSqlDateTime time;
  if (!TryParse(text, time))
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
  const qint64 value = SqlTimeToNanoSeconds(time);
  // Stays as it is when a step does not fit and the editor is not circular: 23:30:00 plus one hour
  // remains 23:30:00.
  qint64 result = value;
  // TryParse admits values slightly beyond the spin bounds. A step back towards the range lands on
  // the nearer bound, and a step away from it wraps only in a circular editor.
  if (value < FMinValue) {
    if (forward)
      result = FMinValue;
    else if (FCircular)
      result = FMaxValue;
  } else if (value > FMaxValue) {
    if (!forward)
      result = FMaxValue;
    else if (FCircular)
      result = FMinValue;
  } else if (forward && step <= FMaxValue - value) {
    result = value + step;
  } else if (!forward && step <= value - FMinValue) {
    result = value - step;
  } else if (FCircular) {
    // Treats the range as a ring whose length is the greatest value plus one unit. Without a
    // fraction, 23:30:00 plus one hour gives 24:30:00 - 23:59:59 - 1 s = 00:30:00, and one hour
    // back from there gives 23:30:00 again.
    result = forward ? value + step - FMaxValue - FFractionUnit
                     : FMaxValue - step + value + FFractionUnit;
    // An interval's ring starts at its negative bound, so the result is shifted by it: one second
    // after 838:59:59 comes -838:59:59.
    if (IsInterval())
      result += forward ? FMinValue : -FMinValue;
  }
  const QString newText = FormatTime(NanoSecondsToSqlTime(result));
  int start, length;
  // Measured on the new text, since the AM and PM strings may differ in length.
  PartPlace(part, start, length, newText);
  if (part == TSqlTimePart::AmPm) {
    selStart = start;
    selLength = length;
  } else {
    // Selects the last character of the part, so minutes at 3 and 4 select place 4; AM/PM is
    // selected whole.
    selStart = start + std::max(length, 1) - 1;
    selLength = 1;
  }
  if (newText == text)
    return false;
  text = newText;
  return true;
}

TcxCustomSqlTimeIntervalEditProperties::TcxCustomSqlTimeIntervalEditProperties() {
  // While the base constructor runs, virtual calls do not reach this class, so the format and mask
  // are built again here with the interval's own layout.
  Changed();
}

void TcxCustomSqlTimeIntervalEditProperties::SetWideHours(bool value) {
  if (FWideHours == value)
    return;
  FWideHours = value;
  Changed();
}

// Chooses between two and four hour places and returns true when the layout changed, meaning the
// mask has been rebuilt. The wide form starts at -10:00:00, where the minus leaves room for one
// digit only, and at 100:00:00. Null or a value of the other kind goes back to the narrow form.
bool TcxCustomSqlTimeIntervalEditProperties::AdaptToValue(const QVariant &value) {
  bool wide = false;
  if (IsOwnValue(value)) {
    const qint64 ns = SqlTimeToNanoSeconds(SqlDateTimeTimePart(ValueOf(value)));
    wide = ns < -9 * NsPerHour - 59 * NsPerMinute - 59 * NsPerSecond - (NsPerSecond - 1) ||
           ns >= 100 * NsPerHour;
  }
  if (wide == FWideHours)
    return false;
  SetWideHours(wide);
  return true;
}

// Has as many h letters as the mask has hour places, so that PartAt still finds the right part.
// There is no AM/PM part, whatever the clock setting.
QString TcxCustomSqlTimeIntervalEditProperties::MakeDisplayFormat() const {
  QString f = FWideHours ? QStringLiteral("hhhh:nn:ss") : QStringLiteral("hh:nn:ss");
  if (FracSecondsDigits() > 0)
    f += QLatin1Char('.') + QString(FracSecondsDigits(), QLatin1Char('z'));
  return f;
}

QString TcxCustomSqlTimeIntervalEditProperties::MakeEditMask() const {
  // The # place takes a sign as well as a digit, which lets CheckChar accept a minus there.
  QString m = FWideHours ? QStringLiteral("!#000:00:00") : QStringLiteral("!#0:00:00");
  if (FracSecondsDigits() > 0)
    m += QLatin1Char('.') + QString(FracSecondsDigits(), QLatin1Char('0'));
  return m + QStringLiteral(";1;0");
}
