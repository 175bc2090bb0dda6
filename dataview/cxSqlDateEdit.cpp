/*
 * Turns the system's short date format into a display format and an edit mask, checks typed
 * characters against them, and converts between the editor's text and its SQL date-time value. The
 * properties hold the settings and the text rules; the core holds the value and reads the
 * properties through a reference. Text goes through PrepareEditValue to become a value,
 * ValidateDisplayValue applies the bounds and the error policy, and SetEditValue stores the result
 * and keeps the saved time of day in step. DropDown has to run before ChosenValue, which can reuse
 * the time of day remembered there.
 */
#include "dataview/cxSqlDateEdit.h"

#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "platform/rtl/DateUtils.h"

namespace {

QString InvalidDate() {
  return QStringLiteral("Invalid Date");
}

// Tests the character alone, not its place, so "2022--1" can be typed; the parse in
// PrepareEditValue decides whether the whole text is a date.
bool IsIsoTextChar(QChar c) {
  return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(':') ||
         c == QLatin1Char(' ') || c == QLatin1Char('.');
}

// The short date format with two-digit days and months and four-digit
// years, so that every date fills the mask, and its mask.
void DateFormatAndMask(const QString &shortDate, QString &format, QString &mask) {
  // Works on runs of equal letters, ignoring case: "d/M/yy" gives the format "dd/mm/yyyy" and the
  // mask "!00/00/0000;1;_".
  format.clear();
  mask = QStringLiteral("!");
  for (int i = 0; i < shortDate.size();) {
    const QChar c = shortDate.at(i).toLower();
    int run = 1;
    while (i + run < shortDate.size() && shortDate.at(i + run).toLower() == c)
      ++run;
    if (c == QLatin1Char('d') || c == QLatin1Char('m')) {
      format += QString(2, c);
      mask += QStringLiteral("00");
    } else if (c == QLatin1Char('y')) {
      format += QStringLiteral("yyyy");
      mask += QStringLiteral("0000");
    } else {
      // "/" stays bare in the mask because it stands for the date separator handed to TEditMask;
      // other literals are escaped so that none is read as a mask code.
      for (int k = 0; k < run; ++k) {
        format += c;
        if (c == QLatin1Char('/'))
          mask += c;
        else
          mask += QLatin1Char('\\') + c;
      }
    }
    i += run;
  }
  // This tail is four characters long, and Changed cuts exactly four off when it appends a time
  // mask, so the two must change together.
  mask += QStringLiteral(";1;_");
}

bool IsZeroTime(const TSqlDateTime &v) {
  return v.Hour == 0 && v.Minute == 0 && v.Second == 0 && v.Fractions == 0;
}

// Replaces the time of day instead of summing: whatever time the first argument carries is
// dropped.
TSqlDateTime AddTime(const TSqlDateTime &date, const TSqlDateTime &time) {
  TSqlDateTime v = SqlDateTimeDatePart(date);
  v.Hour = time.Hour;
  v.Minute = time.Minute;
  v.Second = time.Second;
  v.Fractions = time.Fractions;
  return v;
}

} // namespace

// Fields run from the most to the least significant and the first difference decides: 2022-06-15
// 00:00 against 2022-06-14 23:59 stops at the day, 15 against 14, and gives 1.
int CompareSqlDateTime(const TSqlDateTime &a, const TSqlDateTime &b) {
  const qint64 fa[] = {a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second, a.Fractions};
  const qint64 fb[] = {b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second, b.Fractions};
  for (int i = 0; i < 7; ++i)
    if (fa[i] != fb[i])
      return fa[i] < fb[i] ? -1 : 1;
  return 0;
}

TcxCustomSqlDateEditProperties::TcxCustomSqlDateEditProperties() {
  FTime.SetCircular(true);
  Changed();
}

void TcxCustomSqlDateEditProperties::SetKind(TcxCalendarKind value) {
  FKind = value;
  Changed();
}

void TcxCustomSqlDateEditProperties::SetFracSecondsDigits(int value) {
  FFracSecondsDigits = std::clamp(value, 0, 9);
  Changed();
}

// The separate flag lets an assigned 0 mean "no buttons" instead of falling back to the defaults.
int TcxCustomSqlDateEditProperties::DateButtons() const {
  if (FDateButtonsAssigned)
    return FDateButtons;
  if (FKind == ckDateTime)
    return btnClear | btnNow;
  return FView == cavClassic ? btnClear | btnToday : btnClear;
}

void TcxCustomSqlDateEditProperties::SetDateButtons(int value) {
  FDateButtons = value;
  FDateButtonsAssigned = true;
}

// Only the settings are copied; formats and masks are derived again by Changed from the current
// system settings.
void TcxCustomSqlDateEditProperties::Assign(const TcxCustomSqlDateEditProperties &source) {
  FKind = source.FKind;
  FFracSecondsDigits = source.FFracSecondsDigits;
  FDateOnError = source.FDateOnError;
  FSaveTime = source.FSaveTime;
  FShowTime = source.FShowTime;
  FDateButtons = source.FDateButtons;
  FDateButtonsAssigned = source.FDateButtonsAssigned;
  FView = source.FView;
  FMinDate = source.FMinDate;
  FMaxDate = source.FMaxDate;
  Changed();
}

// An AM/PM marker in the system's long time format is what tells a 12-hour clock.
bool TcxCustomSqlDateEditProperties::TimeIs24Hour() const {
  const QString f = FormatSettings.LongTimeFormat.toLower();
  return !(f.contains(QStringLiteral("ampm")) || f.contains(QStringLiteral("am/pm")) ||
           f.contains(QStringLiteral("a/p")));
}

void TcxCustomSqlDateEditProperties::Changed() {
  QString dateMask;
  DateFormatAndMask(FormatSettings.ShortDateFormat, FDateFormat, dateMask);
  // Measured on the date mask alone, before a time part is joined on, because the other methods
  // use this length to split the text into date and time.
  FDateTextLength = TEditMask(dateMask).Length();
  FTime.SetFracSecondsDigits(FFracSecondsDigits);
  FTime.SetUse24HourFormat(TimeIs24Hour());
  if (FKind == ckDate) {
    FDisplayFormat = FDateFormat;
    FEditMask = dateMask;
  } else {
    FDisplayFormat = FDateFormat + QLatin1Char(' ') + FTime.DisplayFormat();
    QString timeMask = FTime.EditMask();
    // The time mask's last character becomes a space, the blank of the joined mask, and its
    // required digits (0) become optional ones (9), so a date with an unfinished time still counts
    // as complete.
    timeMask[timeMask.size() - 1] = QLatin1Char(' ');
    timeMask.replace(QLatin1Char('0'), QLatin1Char('9'));
    FEditMask = dateMask.left(dateMask.size() - 4) + QLatin1Char(' ') + timeMask;
  }
  FMask = TEditMask(FEditMask, QLatin1Char(':'), FormatSettings.DateSeparator);
  // Where "-" parts the editor's own form, it cannot also start the ISO one.
  FIsoTyping = FormatSettings.DateSeparator != QLatin1Char('-');
}

// Looks at the first five characters only: "2022-" is already ISO while "2022" is not, so
// CheckChar changes over as soon as the dash is in.
bool TcxCustomSqlDateEditProperties::IsIsoText(const QString &text) const {
  if (!FIsoTyping || text.size() < 5 || text.at(4) != QLatin1Char('-'))
    return false;
  for (int i = 0; i < 4; ++i)
    if (!text.at(i).isDigit())
      return false;
  return true;
}

QString TcxCustomSqlDateEditProperties::TypedForms() const {
  QString own = FDateFormat;
  own.replace(QLatin1Char('/'), FormatSettings.DateSeparator);
  QString iso = QStringLiteral("yyyy-mm-dd");
  if (FKind == ckDateTime) {
    QString time = FTime.DisplayFormat();
    // Delphi-style formats write minutes as n and fractions as z; the message shows the more
    // familiar m and f.
    time.replace(QLatin1Char('n'), QLatin1Char('m'));
    time.replace(QLatin1Char('z'), QLatin1Char('f'));
    own += QLatin1Char(' ') + time;
    iso += QStringLiteral(" hh:mm:ss");
  }
  return FIsoTyping ? own + QStringLiteral(" or ") + iso : own;
}

TFormatSettings TcxCustomSqlDateEditProperties::DateSettings() const {
  TFormatSettings settings = FormatSettings;
  settings.DecimalSeparator = QLatin1Char('.');
  // The mask is built with ":" too, so formatting and parsing must use it whatever the system's
  // time separator is.
  settings.TimeSeparator = QLatin1Char(':');
  return settings;
}

QString TcxCustomSqlDateEditProperties::EmptyText() const {
  QString s = FMask.EmptyText();
  if (FKind == ckDateTime)
    s = s.left(FDateTextLength + 1) + FTime.FormatTime(EmptySqlDateTime);
  return s;
}

// Only the date part counts, so a date-time text with a time but no date digit is empty; a single
// digit in the date makes it not empty.
bool TcxCustomSqlDateEditProperties::IsEmptyText(const QString &text) const {
  for (QChar c : text.left(FDateTextLength))
    if (c.isDigit())
      return false;
  return true;
}

QString TcxCustomSqlDateEditProperties::DoPrepareDisplayValue(const QVariant &value,
                                                              bool editing) const {
  if (!value.isValid() || value.isNull())
    return QString();
  if (!VarIsSqlDateTime(value))
    throw EConvertError(QStringLiteral("Could not convert to date"));
  const TSqlDateTime v = VarToSqlDateTime(value);
  const TFormatSettings settings = DateSettings();
  QString text = FormatSqlDateTime(FDateFormat, v, settings);
  if (FKind == ckDateTime)
    text += QLatin1Char(' ') + FTime.FormatTime(v);
  else if (!editing && FShowTime && !IsZeroTime(v))
    text += QLatin1Char(' ') +
            FormatSqlDateTime(SqlTimeFormat(SqlFractionDigits(v.Fractions), settings), v, settings);
  while (text.endsWith(QLatin1Char(' ')))
    text.chop(1);
  return text;
}

bool TcxCustomSqlDateEditProperties::IsEditValueValid(const QVariant &value) const {
  return !value.isValid() || value.isNull() || VarIsSqlDateTime(value);
}

// A check of form only; whether the day exists is found out in PrepareEditValue.
bool TcxCustomSqlDateEditProperties::IsDisplayValueValid(const QString &text) const {
  return IsEmptyText(text) || IsIsoText(text) || FMask.IsComplete(FMask.Fit(text));
}

// The ISO test comes first, since such a text no longer lines up with the mask's places. A refusal
// in the last branch can still leave the text fitted to the mask.
bool TcxCustomSqlDateEditProperties::CheckChar(QString &text, int &caret, QChar c) const {
  if (IsIsoText(text)) {
    if (!IsIsoTextChar(c))
      return false;
    caret = std::clamp(caret, 0, int(text.size()));
    text.insert(caret, c);
    ++caret;
    return true;
  }
  if (c == QLatin1Char('-') && FIsoTyping && caret <= FDateTextLength) {
    // The year typed first: the rest follows in the ISO form.
    QString digits;
    for (QChar d : text.left(caret))
      if (d.isDigit())
        digits += d;
    // Separators are skipped in the count: in a dd/mm/yyyy editor 2022 stands as "20/22/", which
    // is four digits, so "-" turns the whole text into "2022-" with the caret at 5.
    if (digits.size() == 4) {
      text = digits + c;
      caret = int(text.size());
      return true;
    }
  }
  if (FKind == ckDateTime && caret > FDateTextLength) {
    // The time starts after the joining space: with a date part of 10 the offset is 11, so caret
    // 13 is place 2 for the time edit, and the way back adds 11 again.
    const int offset = FDateTextLength + 1;
    QString time = text.mid(offset);
    int timeCaret = caret - offset;
    if (!FTime.CheckChar(time, timeCaret, c))
      return false;
    text = text.left(offset) + time;
    caret = timeCaret + offset;
    return true;
  }
  text = FMask.Fit(text);
  const int pos = FMask.NextEditPlace(caret);
  if (pos < 0 || pos >= FDateTextLength || !FMask.CharFits(pos, c))
    return false;
  // Overwrites the place instead of inserting, so the text keeps the mask's length; the caret then
  // skips literals, or goes to the end when no place is left.
  text[pos] = c;
  caret = FMask.NextEditPlace(pos + 1);
  if (caret < 0)
    caret = int(text.size());
  return true;
}

// The properties are kept by reference and must outlive the core.
TcxSqlDateEditCore::TcxSqlDateEditCore(const TcxCustomSqlDateEditProperties &properties)
    : Now([] { return DateTimeToSqlDateTime(::Now()); }), FProperties(properties) {}

TSqlDateTime TcxSqlDateEditCore::Today() const {
  return SqlDateTimeDatePart(Now());
}

TSqlDateTime TcxSqlDateEditCore::WithSavedTime(const TSqlDateTime &date) const {
  return FHasSavedTime ? AddTime(date, FSavedTime) : date;
}

// Emptying the editor also forgets the saved time. In a date editor with SaveTime, a value at
// midnight takes the saved time: after 2022-06-15 13:14:08, setting 2022-06-20 stores 2022-06-20
// 13:14:08.
void TcxSqlDateEditCore::SetEditValue(const QVariant &value) {
  if (!VarIsSqlDateTime(value) || IsZeroSqlDateTime(VarToSqlDateTime(value))) {
    FEditValue = QVariant();
    FHasSavedTime = false;
    return;
  }
  TSqlDateTime v = VarToSqlDateTime(value);
  if (FProperties.Kind() == ckDate && FProperties.SaveTime()) {
    if (IsZeroTime(v))
      v = WithSavedTime(v);
    FSavedTime = SqlDateTimeTimePart(v);
    FHasSavedTime = true;
  } else {
    FHasSavedTime = false;
  }
  FEditValue = VarSqlDateTimeCreate(v);
}

TSqlDateTime TcxSqlDateEditCore::Date() const {
  return FEditValue.isNull() ? EmptySqlDateTime : VarToSqlDateTime(FEditValue);
}

void TcxSqlDateEditCore::SetDate(const TSqlDateTime &value) {
  SetEditValue(VarSqlDateTimeCreate(value));
}

QVariant TcxSqlDateEditCore::PrepareEditValue(const QString &text) const {
  if (text.trimmed().isEmpty() || FProperties.IsEmptyText(text))
    return QVariant();
  TSqlDateTime v;
  QString body = text;
  // Unfilled mask places become spaces, so that those at the end are trimmed away before parsing.
  body.replace(QLatin1Char('_'), QLatin1Char(' '));
  const TFormatSettings settings =
      FProperties.IsIsoText(text) ? MySqlFormatSettings() : FProperties.DateSettings();
  if (!TryStrToSqlDateTimeAsIs(body.trimmed(), v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  // A zero date is let past the validity check because it has a meaning of its own: today under
  // deToday, otherwise NULL.
  const bool zero = IsZeroSqlDateTime(SqlDateTimeDatePart(v));
  if (!zero && !IsValidSqlDateTime(v))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  if (zero) {
    if (FProperties.DateOnError() != deToday)
      return QVariant();
    return VarSqlDateTimeCreate(FProperties.Kind() == ckDateTime ? Now() : Today());
  }
  if (FProperties.Kind() == ckDate && FProperties.SaveTime() && IsZeroTime(v))
    v = WithSavedTime(v);
  return VarSqlDateTimeCreate(v);
}

bool TcxSqlDateEditCore::ValidateDisplayValue(QString &text, QString &error) {
  error.clear();
  QVariant value;
  if (!FProperties.IsEmptyText(text)) {
    try {
      value = PrepareEditValue(text);
    } catch (const EConvertError &) {
      // Said with the forms it reads, so that the user can mend the text.
      error = InvalidDate() + QStringLiteral(": type it as ") + FProperties.TypedForms();
    }
  }
  if (error.isEmpty() && VarIsSqlDateTime(value)) {
    TSqlDateTime v = VarToSqlDateTime(value);
    if ((!IsZeroSqlDateTime(FProperties.MinDate()) &&
         CompareSqlDateTime(v, FProperties.MinDate()) < 0) ||
        (!IsZeroSqlDateTime(FProperties.MaxDate()) &&
         CompareSqlDateTime(v, FProperties.MaxDate()) > 0)) {
      error = QStringLiteral("The date is out of the allowed range");
    } else {
      if (FProperties.Kind() == ckDate && !IsZeroTime(v)) {
        FSavedTime = SqlDateTimeTimePart(v);
        FHasSavedTime = true;
      } else if (FProperties.Kind() == ckDate && !FProperties.SaveTime()) {
        FHasSavedTime = false;
      }
      SetEditValue(VarSqlDateTimeCreate(v));
      text = DisplayText(true);
      return true;
    }
  }
  // No error and no value means an empty text or a zero date, which empties the editor whatever
  // DateOnError says.
  if (error.isEmpty()) {
    SetEditValue(QVariant());
    text = DisplayText(true);
    return true;
  }
  // Unreadable text and a date out of range both end here. deToday and deNull settle the matter
  // with a substitute value, so the error is cleared; deNoChange keeps the old value and hands the
  // message back.
  switch (FProperties.DateOnError()) {
  case deToday:
    SetEditValue(VarSqlDateTimeCreate(FProperties.Kind() == ckDateTime ? Now() : Today()));
    break;
  case deNull:
    SetEditValue(QVariant());
    break;
  case deNoChange:
    text = DisplayText(true);
    return false;
  }
  error.clear();
  text = DisplayText(true);
  return true;
}

QString TcxSqlDateEditCore::DisplayText(bool editing) const {
  if (FEditValue.isNull())
    return editing ? FProperties.EmptyText() : QString();
  return FProperties.DoPrepareDisplayValue(FEditValue, editing);
}

TSqlDateDropDown TcxSqlDateEditCore::DropDown(const TSqlDateTime &current) {
  // Remembered for ChosenValue, which takes the time of day from it in a date editor.
  FDropDownDate = current;
  TSqlDateDropDown d;
  const bool shown = !IsZeroSqlDateTime(SqlDateTimeDatePart(current)) &&
                     IsValidSqlDateTime(SqlDateTimeDatePart(current));
  d.CalendarDate = shown ? SqlDateTimeDatePart(current) : Today();
  if (FProperties.Kind() == ckDateTime)
    d.Time = SqlDateTimeTimePart(current);
  return d;
}

// The time passed in counts only for a date-time editor. A date editor with SaveTime uses the
// remembered one: opened on 2022-06-15 13:14:08, choosing 20 June gives 2022-06-20 13:14:08.
QVariant TcxSqlDateEditCore::ChosenValue(const TSqlDateTime &date, const TSqlDateTime &time) const {
  if (IsZeroSqlDateTime(SqlDateTimeDatePart(date)))
    return QVariant();
  TSqlDateTime v = SqlDateTimeDatePart(date);
  if (FProperties.Kind() == ckDateTime)
    v = AddTime(v, time);
  else if (FProperties.SaveTime())
    v = AddTime(v, SqlDateTimeTimePart(FDropDownDate));
  return VarSqlDateTimeCreate(v);
}

// An empty editor stays empty, and a zero bound is skipped as no limit.
void TcxSqlDateEditCore::ClampToBounds() {
  if (FEditValue.isNull())
    return;
  const TSqlDateTime v = Date();
  if (!IsZeroSqlDateTime(FProperties.MinDate()) && CompareSqlDateTime(v, FProperties.MinDate()) < 0)
    SetDate(FProperties.MinDate());
  else if (!IsZeroSqlDateTime(FProperties.MaxDate()) &&
           CompareSqlDateTime(v, FProperties.MaxDate()) > 0)
    SetDate(FProperties.MaxDate());
}
