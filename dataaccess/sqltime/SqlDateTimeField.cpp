/*
 * Moves date and time values between a dataset's buffer, the SQL date-time record and the forms a
 * caller asks for: text, Variant, double or QDateTime. Reads fetch the stored Variant from
 * FDataSet and pass it through StoredToValue, which takes a Variant or server text and falls back
 * to the zero value. Writes turn their input into a record and end in SetValue, except that NULL
 * and empty input clear the field. The date, time and interval classes change these paths by
 * overriding virtual steps such as ParseServerText and PlainText.
 */
#include "dataaccess/sqltime/SqlDateTimeField.h"

#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QTime>

#include <cmath>

TDateTime QDateTimeToDateTime(const QDateTime &Value) {
  const QDate d = Value.date();
  const QTime t = Value.time();
  TDateTime result = 0;
  if (!TryEncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(),
                         result))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return result;
}

QDateTime DateTimeToQDateTime(TDateTime Value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(Value, year, month, day, hour, minute, second, msec);
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

bool IsCalendarDate(const TSqlDateTime &Value) {
  // The month is tested before DaysInAMonth is called, so that function is not asked about month 0
  // or 13. 30 February 2024 fails on the last test, 30 against 29 days.
  return Value.Year >= 1 && Value.Month >= 1 && Value.Month <= 12 && Value.Day >= 1 &&
         Value.Day <= DaysInAMonth(Value.Year, Value.Month);
}

bool TryEditTextToSqlDateTime(const QString &Text, TSqlDateTime &Value) {
  if (TryStrToSqlDateTime(Text, Value))
    return true;
  // The scanner of display formats knows month names but no fractions: the
  // digits after the seconds are read apart.
  QString text = Text.trimmed();
  int32_t fractions = 0;
  // The lookahead rejects a run of ten or more digits, which would not fit nanoseconds; such text
  // goes to the scanner unchanged.
  static const QRegularExpression fraction(QStringLiteral("\\d:\\d{1,2}([.,])(\\d{1,9})(?!\\d)"));
  // (No fraction without a colon before it and a separator after.)
  const bool mayHaveFraction =
      text.contains(u':') && (text.contains(u'.') || text.contains(u','));
  const QRegularExpressionMatch m =
      mayHaveFraction ? fraction.match(text) : QRegularExpressionMatch();
  if (m.hasMatch()) {
    // The digits are padded on the right to nine, which makes them nanoseconds: in "12:30:45.5"
    // the captured "5" becomes "500000000". Separator and digits are then cut out, leaving
    // "12:30:45" for the scanner.
    fractions = m.captured(2).leftJustified(9, u'0').toInt();
    text.remove(m.capturedStart(1), m.capturedLength(1) + m.capturedLength(2));
  }
  bool error = false;
  const TDateTime scanned = ScanDateTimeByFormat(text, QStringLiteral("c"), error);
  if (error)
    return false;
  // The scanned value replaces the whole record, so the fraction must be set after it. It bypasses
  // the platform date-time, a double in days that cannot hold nanoseconds.
  Value = DateTimeToSqlDateTime(scanned);
  Value.Fractions = fractions;
  return true;
}

TSqlDateTimeField::TSqlDateTimeField() : TField(ftVariant) {}

void TSqlDateTimeField::SetSize(int Value) {
  // Nine is the limit because Fractions counts nanoseconds. A refused size leaves the old one in
  // force.
  if (Value < 0 || Value > 9)
    DatabaseError(QStringLiteral("Invalid field size"));
  TField::SetSize(Value);
}

void TSqlDateTimeField::SetDisplayFormat(const QString &Value) {
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  if (FDataSet)
    FDataSet->DataEvent(dePropertyChange, 0); // the display only, not the layout
}

TSqlDateTime TSqlDateTimeField::ParseServerText(const QString &Text) const {
  return SqlTextToSqlDateTime(Text);
}

QVariant TSqlDateTimeField::MakeVariant(const TSqlDateTime &Value) const {
  return VarSqlDateTimeCreate(Value);
}

// Raises when the value cannot be converted: SetAsVariant lets that reach the caller, while
// StoredToValue and TextOf catch it.
TSqlDateTime TSqlDateTimeField::VariantToValue(const QVariant &Value) const {
  if (Value.typeId() == QMetaType::QDateTime)
    return DateTimeToSqlDateTime(QDateTimeToDateTime(Value.toDateTime()));
  if (Value.typeId() == QMetaType::QDate)
    return DateTimeToSqlDateTime(QDateTimeToDateTime(Value.toDate().startOfDay()));
  // The platform date-time counts days, so 06:00 is 21600000 / 86400000 = 0.25. Only the time part
  // is kept, since a QTime has no date to give.
  if (Value.typeId() == QMetaType::QTime)
    return SqlDateTimeTimePart(DateTimeToSqlDateTime(
        static_cast<double>(Value.toTime().msecsSinceStartOfDay()) / MSecsPerDay));
  return VarToSqlDateTime(Value);
}

TSqlDateTime TSqlDateTimeField::StoredToValue(const QVariant &Stored) const {
  // The server's text (what a record read from the server holds) first.
  const int type = Stored.typeId();
  if (type != QMetaType::QString && type != QMetaType::QByteArray &&
      (VarIsSqlDateTime(Stored) || VarIsSqlTimeInterval(Stored))) {
    // Both Variant types hold the same record.
    const QVariant copy = Stored;
    return VarIsSqlDateTime(copy) ? VarToSqlDateTime(copy) : VarToSqlTimeInterval(copy);
  }
  if (type == QMetaType::QString || type == QMetaType::QByteArray) {
    const QString text = Stored.typeId() == QMetaType::QString
                             ? Stored.toString()
                             : QString::fromLatin1(Stored.toByteArray());
    // The buffer never raises on a read: a text that is no server value
    // reads as the zero value.
    try {
      return ParseServerText(text.trimmed());
    } catch (const EConvertError &) {
      // Second attempt, under the user's locale instead of the server's format. The AsIs form
      // keeps dates such as month 0 or 30 February.
      TSqlDateTime v;
      if (TryStrToSqlDateTimeAsIs(text.trimmed(), v))
        return v;
      return EmptySqlDateTime;
    }
  }
  try {
    return VariantToValue(Stored);
  } catch (const Exception &) {
    return EmptySqlDateTime;
  }
}

TSqlDateTime TSqlDateTimeField::Value() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return EmptySqlDateTime;
  return StoredToValue(stored);
}

void TSqlDateTimeField::SetValue(const TSqlDateTime &Value) {
  if (!FDataSet)
    DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
  // After a write the buffer holds a Variant even where the server had put text, which is why
  // StoredToValue has to read both.
  FDataSet->SetFieldData(this, MakeVariant(Value));
}

QString TSqlDateTimeField::PlainText(const TSqlDateTime &Value) const {
  return SqlDateTimeToStr(Value, FSize);
}

QString TSqlDateTimeField::ServerLiteral(const TSqlDateTime &Value) const {
  return SqlDateTimeToSqlText(Value, FSize);
}

QString TSqlDateTimeField::TextOfValue(const TSqlDateTime &Value, bool DisplayText) const {
  // This test comes before the display format, so a date such as 2024-02-00 shows the server's
  // text even when DisplayFormat is set. Fields without a date skip it, as their month 0 would
  // fail it each time.
  if (HasDate() && !IsCalendarDate(Value))
    return ServerLiteral(Value);
  if (DisplayText && !FDisplayFormat.isEmpty())
    return FormatSqlDateTime(FDisplayFormat, Value);
  return PlainText(Value);
}

QString TSqlDateTimeField::GetText(bool DisplayText) const {
  // NULL has to be asked for here, because Value() gives the zero value for NULL and the text
  // would show that instead of staying empty.
  if (IsNull())
    return QString();
  return TextOfValue(Value(), DisplayText);
}

QVariant TSqlDateTimeField::ValueOf(const QVariant &Stored) const {
  if (!Stored.isValid() || VarIsNull(Stored))
    return Null();
  return MakeVariant(StoredToValue(Stored));
}

QString TSqlDateTimeField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  TSqlDateTime v;
  try {
    v = VariantToValue(Value);
  } catch (const Exception &) {
    return Value.toString();
  }
  return TextOfValue(v, true);
}

// The value the variant of ValueOf keeps is the stored one, read back by
// TextOf as it was: the text is written from it without that variant.
QString TSqlDateTimeField::TextOfStored(const QVariant &Stored) const {
  if (!Stored.isValid() || VarIsNull(Stored))
    return QString();
  return TextOfValue(StoredToValue(Stored), true);
}

QVariant TSqlDateTimeField::AsVariant() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return Null();
  return MakeVariant(StoredToValue(stored));
}

void TSqlDateTimeField::SetAsVariant(const QVariant &Value) {
  if (VarIsNull(Value)) {
    if (!FDataSet)
      DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
    FDataSet->SetFieldData(this, QVariant());
    return;
  }
  // Unlike Null, which clears the field, an unassigned Variant is refused as an error.
  if (VarIsEmpty(Value))
    DatabaseError(QStringLiteral("Unassigned variant value"));
  SetValue(VariantToValue(Value));
}

void TSqlDateTimeField::SetAsString(const QString &Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  TSqlDateTime v;
  // The user's locale goes first, so a text that both readers would accept gets the locale's
  // meaning.
  if (TryEditTextToSqlDateTime(Value, v)) {
    SetValue(v);
    return;
  }
  // The server's own text is accepted too, whatever the locale.
  try {
    v = ParseServerText(Value.trimmed());
  } catch (const EConvertError &) {
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(Value));
  }
  SetValue(v);
}

double TSqlDateTimeField::AsFloat() const {
  // NULL gives 0, which is also a real value; a caller that must tell them apart has to ask
  // IsNull.
  if (IsNull())
    return 0;
  return SqlDateTimeToDateTime(Value());
}

// The platform date-time 0 is midnight of 30 December 1899 (or the time
// 00:00:00), a value like any other: only NULL clears the field.
void TSqlDateTimeField::SetAsFloat(double Value) {
  SetValue(DateTimeToSqlDateTime(Value));
}

QDateTime TSqlDateTimeField::AsDateTime() const {
  if (IsNull())
    return QDateTime();
  return DateTimeToQDateTime(SqlDateTimeToDateTime(Value()));
}

void TSqlDateTimeField::SetAsDateTime(const QDateTime &Value) {
  if (!Value.isValid()) {
    Clear();
    return;
  }
  // Going through SetAsVariant leaves the conversion to VariantToValue, which the interval class
  // overrides.
  SetAsVariant(Value);
}

// ---------------------------------------------------------------------------

TSqlDateTime TSqlDateField::ParseServerText(const QString &Text) const {
  // Text with a time of day is accepted and cut to its date. Only when that reading fails does
  // SqlTextToSqlDate get the text.
  TSqlDateTime v;
  if (TryStrToSqlDateTimeAsIs(Text, v, MySqlFormatSettings()))
    return SqlDateTimeDatePart(v);
  return SqlTextToSqlDate(Text);
}

QString TSqlDateField::PlainText(const TSqlDateTime &Value) const {
  return SqlDateToStr(Value);
}

QString TSqlDateField::ServerLiteral(const TSqlDateTime &Value) const {
  return SqlDateToSqlText(Value);
}

TSqlDateTime TSqlTimeField::ParseServerText(const QString &Text) const {
  return SqlTextToSqlTime(Text);
}

QString TSqlTimeField::PlainText(const TSqlDateTime &Value) const {
  return SqlTimeToStr(Value, FSize);
}

// ---------------------------------------------------------------------------

void TSqlTimeIntervalField::SetValue(const TSqlDateTime &Value) {
  // Dropping the date here covers strings, doubles and Variants alike, since the base class
  // setters end in this virtual call. Setting 6 May 2024 10:20:30 keeps 10:20:30.
  TSqlDateTimeField::SetValue(SqlDateTimeTimePart(Value));
}

TSqlDateTime TSqlTimeIntervalField::ParseServerText(const QString &Text) const {
  return SqlTextToSqlTime(Text);
}

QVariant TSqlTimeIntervalField::MakeVariant(const TSqlDateTime &Value) const {
  return VarSqlTimeIntervalCreate(Value);
}

TSqlDateTime TSqlTimeIntervalField::VariantToValue(const QVariant &Value) const {
  if (Value.typeId() == QMetaType::QTime)
    return TSqlDateTimeField::VariantToValue(Value);
  // The base class returns a QDateTime with its date, which an interval must not keep. A QDate has
  // no branch here and goes to VarToSqlTimeInterval.
  if (Value.typeId() == QMetaType::QDateTime)
    return SqlDateTimeTimePart(TSqlDateTimeField::VariantToValue(Value));
  return VarToSqlTimeInterval(Value);
}

QString TSqlTimeIntervalField::PlainText(const TSqlDateTime &Value) const {
  return SqlTimeToStr(Value, FSize);
}
