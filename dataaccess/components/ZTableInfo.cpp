/*
 * Holds table names as lists of parts with an alias, and converts between SQL text and dates,
 * numbers, bytes and QVariant field values. Dates and times travel as one double: whole days
 * counted from 1899-12-30, with the time as a fraction of a day that points away from zero.
 * decode() and the EncodeSql functions must keep to the same form, or texts do not survive a round
 * trip. SqlTextToFieldValue brings text in and FieldValueToSqlText writes values out, each
 * choosing the conversion by field type. Date parsing throws EConvertError on bad input, while
 * number parsing falls back to a default.
 */
#include "dataaccess/components/ZTableInfo.h"

#include "dataaccess/components/SqlTokens.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <limits>

// ---- table descriptors ------------------------------------------------------

TZTableInfo::~TZTableInfo() {
  Clear();
}

void TZTableInfo::AddNamePart(const QString &Name) {
  FNameParts.append(Name);
}

void TZTableInfo::Clear() {
  FNameParts.clear();
}

// An index out of range gives an empty string, because value() checks the bounds.
QString TZTableInfo::GetNameParts(int Index) const {
  return FNameParts.value(Index);
}

// Quoting goes part by part, before the join, so a dot inside a part stays apart from the dots
// that separate parts.
QString TZTableInfo::GetTableName(bool Quoted, TDatabaseType DatabaseType) const {
  if (!Quoted)
    return FNameParts.join(u'.');
  QStringList parts;
  for (const QString &part : FNameParts)
    parts.append(QuoteSqlIdent(part, DatabaseType));
  return parts.join(u'.');
}

QString TZTableInfo::GetAliasForSQL(bool Quoted, TDatabaseType DatabaseType) const {
  if (FAlias.isEmpty())
    return GetTableName(Quoted, DatabaseType);
  return Quoted ? QuoteSqlIdent(FAlias, DatabaseType) : FAlias;
}

// Both the alias and the quoted name must match, case included. Unquoted, the single part "a.b"
// and the two parts "a" and "b" would join to the same text.
bool TZTableInfo::SameTable(const TZTableInfo *TableInfo, TDatabaseType DatabaseType) const {
  if (TableInfo == this)
    return true;
  if (!TableInfo)
    return false;
  return FAlias == TableInfo->FAlias &&
         GetTableName(true, DatabaseType) == TableInfo->GetTableName(true, DatabaseType);
}

QString TZTableInfo::Name() const {
  return FNameParts.isEmpty() ? QString() : FNameParts.last();
}

// All parts but the last, so db.schema.t gives "db.schema". One part or none gives an empty
// string.
QString TZTableInfo::NameSpace() const {
  return FNameParts.mid(0, FNameParts.size() - 1).join(u'.');
}

QString TZTableInfo::TableName() const {
  return FNameParts.join(u'.');
}

// The list owns the descriptor. It lives on the heap, so the returned pointer stays valid while
// the list grows and dies with Delete or Clear.
TZTableInfo *TZTableList::Add() {
  FList.push_back(std::make_unique<TZTableInfo>());
  return FList.back().get();
}

void TZTableList::Clear() {
  FList.clear();
}

void TZTableList::Delete(int Index) {
  if (Index >= 0 && Index < Count())
    FList.erase(FList.begin() + Index);
}

// A descriptor that is not in the list gives index -1, which the other Delete ignores.
void TZTableList::Delete(TZTableInfo *TableInfo) {
  Delete(IndexOf(TableInfo));
}

int TZTableList::IndexOf(const TZTableInfo *TableInfo) const {
  for (int i = 0; i < Count(); ++i)
    if (FList[i].get() == TableInfo)
      return i;
  return -1;
}

namespace {
// Folds only a-z, so other letters must match exactly: "é" and "É" differ here, though
// SameTextCase treats them as equal.
bool sameAsciiCase(const QString &a, const QString &b) {
  if (a.size() != b.size())
    return false;
  for (int i = 0; i < a.size(); ++i) {
    QChar x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z')
      x = QChar(x.unicode() - 32);
    if (y >= u'a' && y <= u'z')
      y = QChar(y.unicode() - 32);
    if (x != y)
      return false;
  }
  return true;
}
} // namespace

// Prefers an exact match over one that differs in case. The scan runs backwards: the last exact
// match wins, and without one the first table that matches loosely. For "t", the list "t", "T"
// notes "T" first and then replaces it with "t". A table without an alias is matched by its dotted
// name; no match gives null.
TZTableInfo *TZTableList::TableByAlias(const QString &Alias) const {
  TZTableInfo *found = nullptr;
  for (int i = Count() - 1; i >= 0; --i) {
    const QString name = FList[i]->GetAliasForSQL(false, dtUnknown);
    if (sameAsciiCase(name, Alias)) {
      found = FList[i].get();
      if (name == Alias)
        break;
    }
  }
  return found;
}

// ---- small routines ---------------------------------------------------------

bool SamePrefix(const QString &S1, const QString &S2) {
  // An empty string has to be ruled out first, since a common length of 0 would match anything.
  // Two empty strings match, as do "ab" and "abc".
  if (S1.isEmpty() != S2.isEmpty())
    return false;
  const int n = std::min(S1.size(), S2.size());
  return QStringView(S1).left(n) == QStringView(S2).left(n);
}

bool SameTextCase(const QString &S1, const QString &S2, bool CaseSensitive) {
  if (CaseSensitive)
    return S1 == S2;
  return QString::compare(S1, S2, Qt::CaseInsensitive) == 0;
}

QByteArray BufferToAnsiString(const char *P, int Len) {
  // The length check also matters for QByteArray, which takes a negative length as a request to
  // measure up to the first zero byte.
  if (!P || Len <= 0)
    return QByteArray();
  return QByteArray(P, Len);
}

void GetFileVersionParts(const QString &, uint16_t &Major, uint16_t &Minor, uint16_t &Release,
                         uint16_t &Build) {
  Major = Minor = Release = Build = 0;
}

// Applies the Gregorian leap rule: 2000 has 29 days in February, 1900 has 28. A month outside 1 to
// 12 gives 30, so callers check the month themselves.
uint16_t DaysOfMonth(uint16_t Month, uint16_t Year) {
  switch (Month) {
  case 1:
  case 3:
  case 5:
  case 7:
  case 8:
  case 10:
  case 12:
    return 31;
  case 2:
    if (Year % 400 == 0)
      return 29;
    if (Year % 100 == 0)
      return 28;
    return Year % 4 == 0 ? 29 : 28;
  default:
    return 30;
  }
}

QString ZeroPadWord(uint16_t Value, uint16_t Width) {
  return ZeroPadInt(Value, Width);
}

// Width is a minimum: 7 at width 3 gives "007", and 12345 at width 4 stays whole.
QString ZeroPadInt(int Value, uint16_t Width) {
  QString text = QString::number(Value);
  while (text.size() < Width)
    text.prepend(u'0');
  return text;
}

// ---- date and time texts ----------------------------------------------------

namespace {

constexpr qint64 DateDelta = 2415019; // Julian day of 1899-12-30
constexpr qint64 MSecsPerDay = 86400000;

struct DecodedDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};

// Splits a date-time value the way the platform does: whole days give the
// date, the absolute fraction (rounded to milliseconds) the time.
DecodedDateTime decode(double value) {
  DecodedDateTime d;
  // Truncation goes toward zero, so -1.25 is day -1 with a fraction of 0.25: 1899-12-29 06:00.
  const double days = std::trunc(value);
  qint64 ms = std::llround(std::fabs(value - days) * MSecsPerDay);
  // Rounding can reach a full day: 0.999999999 gives 86400000 ms. The cap turns that into
  // 23:59:59.999, as hour 24 would otherwise appear beside an unchanged date.
  if (ms >= MSecsPerDay)
    ms = MSecsPerDay - 1;
  const QDate date = QDate::fromJulianDay(static_cast<qint64>(days) + DateDelta);
  d.year = date.year();
  d.month = date.month();
  d.day = date.day();
  d.hour = static_cast<int>(ms / 3600000);
  d.minute = static_cast<int>(ms / 60000 % 60);
  d.second = static_cast<int>(ms / 1000 % 60);
  d.msec = static_cast<int>(ms % 1000);
  return d;
}

// Rounds as decode() does, so a remainder below half a millisecond counts as no time at all.
bool hasFraction(double value) {
  return std::llround(std::fabs(value - std::trunc(value)) * MSecsPerDay) != 0;
}

QString pad2(int v) {
  return ZeroPadInt(v, 2);
}

// Takes one number off the front of text together with the separators after it, so the next call
// starts at a digit. From "2024-03-05" the first call returns 2024 and leaves "03-05". A leading
// minus is read only where min is negative.
int readPart(QString &text, const char *name, int min, int max) {
  bool negative = false;
  if (min < 0 && text.startsWith(u'-')) {
    negative = true;
    text.remove(0, 1);
  }
  int p = 0;
  while (p < text.size() && text[p] >= u'0' && text[p] <= u'9')
    ++p;
  // Stands for missing digits and for numbers too large, so that both fail the range check below.
  qint64 value = 2147483647;
  if (p > 0) {
    bool ok = false;
    value = text.left(p).toLongLong(&ok);
    if (!ok || value > 2147483647)
      value = 2147483647;
  }
  while (p < text.size() && !(text[p] >= u'0' && text[p] <= u'9'))
    ++p;
  text.remove(0, p);
  if (negative)
    value = -value;
  // Zero passes even when it is below min; EncodeSqlDate later rejects a zero year, month or day.
  if (value != 0 && (value < min || value > max))
    throw EConvertError(QStringLiteral("%1 value out of bounds").arg(QLatin1String(name)));
  return static_cast<int>(value);
}

} // namespace

QString DateToSqlText(double Value) {
  const DecodedDateTime d = decode(Value);
  return ZeroPadInt(d.year, 4) + u'-' + pad2(d.month) + u'-' + pad2(d.day);
}

// Milliseconds appear only when asked for and not zero, always as three digits: 5 ms ends in
// ".005".
QString TimeToSqlText(bool WithMs, double Value) {
  const DecodedDateTime d = decode(Value);
  QString text = pad2(d.hour) + u':' + pad2(d.minute) + u':' + pad2(d.second);
  if (WithMs && d.msec != 0)
    text += u'.' + ZeroPadInt(d.msec, 3);
  return text;
}

// Leaves out the half that is zero: 2.0 gives "1900-01-01", 0.5 gives "12:00:00", 2.5 gives both,
// and 0 gives an empty string.
QString DateTimeToSqlText(bool WithMs, double Value) {
  QString text;
  if (std::trunc(Value) != 0)
    text = DateToSqlText(Value);
  if (hasFraction(Value)) {
    if (!text.isEmpty())
      text += u' ';
    text += TimeToSqlText(WithMs, Value);
  }
  return text;
}

// Day 0 is written as the zero date: 0 gives "0000-00-00 00:00:00" and 0.5 gives "0000-00-00
// 12:00:00". Another whole day has no time part, so 2.0 gives "1900-01-01".
QString DateTimeToSqlTextZero(bool WithMs, double Value) {
  QString text = std::trunc(Value) != 0 ? DateToSqlText(Value) : QStringLiteral("0000-00-00");
  if (hasFraction(Value))
    text += u' ' + TimeToSqlText(WithMs, Value);
  else if (std::trunc(Value) == 0)
    text += QStringLiteral(" 00:00:00");
  return text;
}

// Kind 0 is a date with time, 1 a date, 2 a time; another Kind gives an empty string. Unlike
// DateTimeToSqlText, Kind 0 writes the time even at midnight.
QString EncodeSqlDateTimeText(int Kind, double Value) {
  switch (Kind) {
  case 0: {
    if (Value == SqlZeroDate)
      return QStringLiteral("0000-00-00 00:00:00");
    const DecodedDateTime d = decode(Value);
    return ZeroPadInt(d.year, 4) + u'-' + pad2(d.month) + u'-' + pad2(d.day) + u' ' + pad2(d.hour) +
           u':' + pad2(d.minute) + u':' + pad2(d.second);
  }
  case 1: {
    if (Value == SqlZeroDate)
      return QStringLiteral("0000-00-00");
    const DecodedDateTime d = decode(Value);
    return ZeroPadInt(d.year, 4) + u'-' + pad2(d.month) + u'-' + pad2(d.day);
  }
  case 2: {
    const DecodedDateTime d = decode(Value);
    // Whole days become hours, so 1.5 gives "36:00:00". The sign is put on afterwards: -1.25 gives
    // 24 + 6 hours, hence "-30:00:00".
    const qint64 hours = static_cast<qint64>(std::fabs(std::trunc(Value))) * 24 + d.hour;
    QString h = QString::number(hours);
    while (h.size() < 2)
      h.prepend(u'0');
    if (Value < 0)
      h.prepend(u'-');
    return h + u':' + pad2(d.minute) + u':' + pad2(d.second);
  }
  default:
    return QString();
  }
}

// Uses the same Kind values as EncodeSqlDateTimeText. The parts must be read in the order of the
// text, since each readPart call removes what it read.
double DecodeSqlDateTimeText(const QString &Text, int Kind) {
  QString text = Text.trimmed();
  if (text.size() < 8)
    throw EConvertError(QStringLiteral("Incorrect date format"));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (Kind == 0 || Kind == 1) {
    // Zero dates must be caught here, because EncodeSqlDate throws on them.
    if (text == u"0000-00-00" || text == u"0000-00-00 00:00:00")
      return SqlZeroDate;
    year = readPart(text, "Year", 1000, 9999);
    month = readPart(text, "Month", 0, 12);
    day = readPart(text, "Day", 0, 31);
  }
  // A Kind 0 text that ends after the day means midnight. Once a time begins, all three parts are
  // needed: "2024-03-05 10:20" throws for the second.
  if (Kind == 2 || (Kind == 0 && !text.isEmpty())) {
    hour = readPart(text, "Hour", -838, 838);
    minute = readPart(text, "Minute", 0, 59);
    second = readPart(text, "Second", 0, 59);
  }
  if (Kind == 2)
    return EncodeSqlTime(hour, minute, second);
  return EncodeSqlDateTime(year, month, day, second, minute, hour);
}

double EncodeSqlDate(int Year, int Month, int Day) {
  // The month is checked before DaysOfMonth is asked, which would answer 30 for month 13.
  if (Year < 1000 || Year > 9999 || Month < 1 || Month > 12 || Day <= 0 ||
      Day > DaysOfMonth(static_cast<uint16_t>(Month), static_cast<uint16_t>(Year)))
    throw EConvertError(QStringLiteral("Incorrect date format"));
  int days = Day;
  for (int m = 1; m < Month; ++m)
    days += DaysOfMonth(static_cast<uint16_t>(m), static_cast<uint16_t>(Year));
  const int y = Year - 1;
  // Adds the days of all earlier years, with their leap days, and shifts the count to day zero.
  // For 1900-01-01: 1 + 693135 + 474 - 18 + 4 - 693594 = 2, which decode() turns back into the
  // same date.
  return days + y * 365 + y / 4 - y / 100 + y / 400 - 693594;
}

// Gives the fraction of a day, from 0 to just under 1: 06:00:00 is 21600 / 86400 = 0.25.
double EncodeSqlTime(int Hour, int Minute, int Second) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute >= 60 || Second < 0 || Second >= 60)
    throw EConvertError(QStringLiteral("Incorrect time format"));
  return (Second + 60.0 * (Minute + 60.0 * Hour)) / 86400.0;
}

// The time arguments run second, minute, hour, the reverse of EncodeSqlTime; all are int, so a
// swapped call still compiles.
double EncodeSqlDateTime(int Year, int Month, int Day, int Second, int Minute, int Hour) {
  const double d = EncodeSqlDate(Year, Month, Day);
  const double t = EncodeSqlTime(Hour, Minute, Second);
  // Before day zero the time is subtracted, to suit decode(): 1899-12-29 06:00 is -1.25. Adding
  // would give -0.75, which reads back as 1899-12-30 18:00.
  return d < 0 ? d - t : d + t;
}

// ---- numbers ----------------------------------------------------------------

QString FloatToSqlText(double Value) {
  // The C locale already writes a point, whatever the user's settings are.
  return QLocale::c().toString(Value, 'g', QLocale::FloatingPointShortest);
}

namespace {
// A comma counts as the decimal point, so "1,5" is 1.5. With thousands separators, "1,234.5"
// becomes "1.234.5" and fails.
bool readFloat(const QString &text, double &value) {
  QString copy = text;
  copy.replace(u',', u'.');
  bool ok = false;
  value = QLocale::c().toDouble(copy.trimmed(), &ok);
  return ok;
}
} // namespace

// Default is for text that cannot be read; empty text gives 0 whatever Default is.
double SqlTextToFloatDef(const QString &Text, double Default) {
  if (Text.isEmpty())
    return 0;
  double value;
  return readFloat(Text, value) ? value : Default;
}

double SqlTextToFloat(const QString &Text) {
  return SqlTextToFloatDef(Text, 0);
}

// Tries the C locale first and the user's locale only if that fails. The result is rounded to four
// decimals, so 1.23456 gives 1.2346. Empty text gives Default here, unlike SqlTextToFloatDef.
double SqlTextToCurrDef(const QString &Text, double Default) {
  bool ok = false;
  const double value = QLocale::c().toDouble(Text.trimmed(), &ok);
  if (!ok) {
    const double local = QLocale().toDouble(Text.trimmed(), &ok);
    if (!ok)
      return Default;
    return std::round(local * 10000) / 10000;
  }
  return std::round(value * 10000) / 10000;
}

// ---- strings and bytes ------------------------------------------------------

QString MySqlUnescapeText(const QString &Text) {
  QString result;
  // Input ends at the first zero character. The result may still hold one, from the escape \0.
  int end = Text.indexOf(QChar(0));
  if (end < 0)
    end = Text.size();
  result.reserve(end);
  for (int i = 0; i < end; ++i) {
    const QChar c = Text[i];
    // A doubled quote is one quote, as the server reads it in a literal.
    if (c == u'\'' && i + 1 < end && Text[i + 1] == u'\'') {
      result += c;
      ++i;
      continue;
    }
    if (c != u'\\') {
      result += c;
      continue;
    }
    // A lone backslash at the end is dropped. Otherwise the character after it is consumed here,
    // so an escaped quote never pairs with a quote that follows it.
    if (++i >= end)
      break;
    switch (Text[i].unicode()) {
    case '0':
      result += QChar(0);
      break;
    case 'Z':
      result += QChar(26);
      break;
    case 'n':
      result += u'\n';
      break;
    case 'r':
      result += u'\r';
      break;
    case 't':
      result += u'\t';
      break;
    case 'b':
      result += QChar(8);
      break;
    default:
      // Any other escaped character stands for itself, which covers the escaped backslash and both
      // quotes.
      result += Text[i];
    }
  }
  return result;
}

// The bytes 0A FF give 0x0AFF; empty bytes give the word NULL.
QString BytesToHexLiteral(const QByteArray &Bytes) {
  if (Bytes.isEmpty())
    return QStringLiteral("NULL");
  return QStringLiteral("0x") + QString::fromLatin1(Bytes.toHex().toUpper());
}

QVariant BytesToVarArray(const QByteArray &Bytes) {
  return QVariant(Bytes);
}

// Converts nothing: a variant of another type, a string included, throws.
QByteArray VarArrayToBytes(const QVariant &Value) {
  if (Value.typeId() != QMetaType::QByteArray)
    throw Exception(QStringLiteral("Invalid VarByte array"));
  return Value.toByteArray();
}

// Latin-1 maps each byte to the character of the same code, so no byte is lost or merged.
QString VarBytesToText(const QVariant &Value) {
  if (Value.typeId() == QMetaType::QByteArray)
    return QString::fromLatin1(Value.toByteArray());
  return Value.toString();
}

// ---- field values -----------------------------------------------------------

QVariant SqlTextToFieldValue(const QString &Text, TFieldType FieldType,
                             TDatabaseType DatabaseType) {
  // Numbers that cannot be read, or do not fit, become 0 and raise no error.
  switch (FieldType) {
  case ftSmallint:
  case ftInteger: {
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    return QVariant(ok ? v : 0);
  }
  case ftBoolean:
    // Only the first character counts: T or Y in either case, or the character with code 1, which
    // is not the digit "1". Empty text is false.
    return QVariant(!Text.isEmpty() && (Text[0] == QChar(1) || Text[0] == u'T' || Text[0] == u'Y' ||
                                        Text[0] == u't' || Text[0] == u'y'));
  case ftFloat:
  case ftCurrency:
    return QVariant(SqlTextToFloatDef(Text, 0));
  case ftBCD:
    return QVariant(SqlTextToCurrDef(Text, 0));
  case ftDate:
  case ftDateTime:
    return QVariant(Text);
  case ftTime:
    if (DatabaseType == dtMySql)
      return QVariant(SqlTextToTime(Text));
    return QVariant(Text);
  case ftAutoInc:
  case ftLargeint: {
    bool ok = false;
    const qlonglong v = Text.trimmed().toLongLong(&ok);
    if (ok)
      return QVariant(v);
    // Values above 9223372036854775807 fit only the unsigned type, so the variant's type depends
    // on the value.
    const qulonglong u = Text.trimmed().toULongLong(&ok);
    return ok ? QVariant(u) : QVariant(qlonglong(0));
  }
  case ftFMTBcd:
    // Kept as decimal text: a double would lose the digits of DECIMAL(65,30)
    // and of BIGINT UNSIGNED values.
    return QVariant(Text);
  default:
    return QVariant(Text);
  }
}

namespace {

// Outside MySQL only the quote is doubled: it's becomes 'it''s'.
QString quoteForDialect(const QString &text, TDatabaseType dt) {
  if (dt == dtMySql)
    return u'\'' + MySqlEscapeText(text) + u'\'';
  QString inner = text;
  inner.replace(u'\'', QLatin1String("''"));
  return u'\'' + inner + u'\'';
}

QString valueText(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float:
    return FloatToSqlText(value.toDouble());
  case QMetaType::QByteArray:
    return QString::fromLatin1(value.toByteArray());
  default:
    return value.toString();
  }
}

// The text comes back without quotes, also for strings and dates. Conversions may throw;
// FieldValueToSqlText catches that.
QString textByFieldType(const QVariant &value, TFieldType fieldType, TDatabaseType dt) {
  switch (fieldType) {
  case ftSmallint:
  case ftInteger:
    return QString::number(value.toLongLong());
  case ftBoolean:
    if (dt == dtPostgreSql)
      return value.toBool() ? QStringLiteral("t") : QStringLiteral("f");
    if (dt == dtMsSql || dt == dtAdoMs)
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
  case ftFloat:
  case ftCurrency:
    return FloatToSqlText(value.toDouble());
  case ftBCD:
    return QLocale().toString(value.toDouble(), 'f', 4);
  case ftDate:
    return DateToSqlText(value.toDouble());
  case ftTime:
    return DateTimeToSqlTimeStr(value.toDouble());
  case ftDateTime:
    return DateTimeToSqlTextZero(false, value.toDouble());
  case ftBytes:
  case ftVarBytes:
    if (dt == dtMsSql || dt == dtAdoMs)
      throw Exception(QStringLiteral("Function MSBinaryToSql not implemented"));
    return valueText(value);
  case ftBlob:
    if (dt == dtMySql)
      return BytesToHexLiteral(VarArrayToBytes(value));
    return valueText(value);
  case ftWideString:
  case ftWideMemo:
    return value.toString();
  default:
    return valueText(value);
  }
}

} // namespace

void FieldValueToSqlText(const QVariant &Value, TFieldType FieldType, TDatabaseType DatabaseType,
                         QString &Result, int ServerVersion) {
  Q_UNUSED(ServerVersion);
  if (!Value.isValid() || Value.isNull()) {
    Result = QStringLiteral("NULL");
    return;
  }
  try {
    // A known field type decides alone. For ftVariant the type stored in the variant decides, and
    // there dates and strings do get quotes.
    if (FieldType != ftVariant) {
      Result = textByFieldType(Value, FieldType, DatabaseType);
      return;
    }
    switch (Value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      Result = textByFieldType(Value, ftSmallint, DatabaseType);
      break;
    case QMetaType::Int:
      Result = textByFieldType(Value, ftInteger, DatabaseType);
      break;
    case QMetaType::Float:
    case QMetaType::Double:
      Result = textByFieldType(Value, ftFloat, DatabaseType);
      break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      // Written directly because textByFieldType goes through a signed 64-bit integer, which
      // cannot hold the upper half of the unsigned range.
      Result = Value.toString();
      break;
    case QMetaType::Bool:
      Result = textByFieldType(Value, ftBoolean, DatabaseType);
      break;
    case QMetaType::QByteArray:
      Result = textByFieldType(QVariant(VarBytesToText(Value)), ftBytes, DatabaseType);
      break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
      const QDateTime dt = Value.toDateTime();
      // Counts from the same day zero as decode(). 1900-01-01 12:00 is 2.5 and gives '1900-01-01
      // 12:00:00'; milliseconds are left out.
      const double days = QDate(1899, 12, 30).daysTo(dt.date()) +
                          dt.time().msecsSinceStartOfDay() / double(MSecsPerDay);
      const QString text = u'\'' + DateTimeToSqlTextZero(false, days) + u'\'';
      Result = (DatabaseType == dtMsSql || DatabaseType == dtAdoMs)
                   ? QStringLiteral("CAST(") + text + QStringLiteral(" AS datetime)")
                   : text;
      break;
    }
    default:
      Result = quoteForDialect(Value.toString(), DatabaseType);
    }
  } catch (...) {
    // A failed conversion ends as an empty Result and no exception reaches the caller. An empty
    // ftWideString value gives the same, so an empty Result alone does not prove a failure.
    Result.clear();
  }
}
