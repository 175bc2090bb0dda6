/*
 * Supplies the grid's logic for levels, view names and filter text, without touching a window.
 * Text from the find box can be read by SqlDateTimeFindValue or FindPanelValue, which give a typed
 * value; FilterValueText turns a condition's value into server text through callbacks of the
 * caller, and QuoteFilterFieldNames then suits the field names in a filter text to the server.
 * Reading a date tries the default locale before fixed formats, both for the find box and for text
 * stored in a condition. The GridRules functions keep no state between calls except compiled
 * patterns, while TLevelInfoColl owns its items.
 */
#include "dataview/GridRules.h"

#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "platform/rtl/SysUtils.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

// ---------------------------------------------------------------------------
// Level information

TLevelInfo *TLevelInfoColl::Add() {
  // Items are held through unique_ptr, so the returned pointer survives later growth of the
  // vector. It ends when the item is removed or the list is cleared or assigned to.
  FItems.push_back(std::make_unique<TLevelInfo>());
  return FItems.back().get();
}

TLevelInfo *TLevelInfoColl::Insert(int Index) {
  // An index outside the list moves to the nearest end: with 3 items, -1 inserts in front and 9
  // appends.
  Index = qBound(0, Index, Count());
  return FItems.insert(FItems.begin() + Index, std::make_unique<TLevelInfo>())->get();
}

TLevelInfo *TLevelInfoColl::AddLevel(TDataGridLevel *Level, const QString &TableName,
                                     const QString &SqlPar, const QString &Sql) {
  TLevelInfo *item = Add();
  item->SetLevel(Level);
  item->SetTableName(TableName);
  item->SetSqlPar(SqlPar);
  item->SetSql(Sql);
  return item;
}

// Compares pointers from the front, and the first hit wins. Null is an ordinary key here: it finds
// an item whose level was never set.
TLevelInfo *TLevelInfoColl::GetLevelInfo(const TDataGridLevel *Level) const {
  for (const auto &item : FItems)
    if (item->Level() == Level)
      return item.get();
  return nullptr;
}

void TLevelInfoColl::RemoveLevel(const TDataGridLevel *Level) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Level() == Level) {
      // Only the first match goes. The loop must end here, because the erase shifts the later
      // items under the index.
      FItems.erase(FItems.begin() + qsizetype(i));
      return;
    }
}

void TLevelInfoColl::Delete(int Index) {
  if (Index >= 0 && Index < Count())
    FItems.erase(FItems.begin() + Index);
}

void TLevelInfoColl::Assign(const TLevelInfoColl &Source) {
  // Without this test, assigning the list to itself would clear the source before it is copied.
  if (&Source == this)
    return;
  Clear();
  // Items are copied into new objects, so the two lists never share an item; the grid levels they
  // point to are shared, not cloned.
  for (const auto &item : Source.FItems)
    Add()->Assign(*item);
}

// ---------------------------------------------------------------------------
// Names and captions

namespace GridRules {

QString TopViewName(int Index, bool TableView) {
  return QStringLiteral("View_%1%2")
      .arg(Index)
      .arg(TableView ? QLatin1Char('T') : QLatin1Char('C'));
}

QString DetailViewName(const QString &ParentViewName, const QStringList &SiblingViewNames,
                       bool TableView) {
  // Under "View_0T" with siblings "View_0_0T" and "View_0_1C", the digits 0 and 1 give number 2
  // and the result "View_0_2T".
  int number = 0;
  for (const QString &name : SiblingViewNames)
    if (name.size() > 1 && name.at(name.size() - 2).isDigit())
      number = qMax(number, name.at(name.size() - 2).digitValue() + 1);
  // One digit is looked at: from the eleventh sibling on the count goes on.
  if (number >= 10)
    number = qMax(10, int(SiblingViewNames.size()));
  QString name;
  // The starting number can be in use. With siblings numbered 9 and 10 it is qMax(10, 2) = 10,
  // which is taken, so the next pass yields 11.
  for (;; ++number) {
    name = ParentViewName.left(ParentViewName.size() - 1) + QLatin1Char('_') +
           QString::number(number) + (TableView ? QLatin1Char('T') : QLatin1Char('C'));
    bool taken = false;
    // The last letter is left out, so "View_0_2C" blocks "View_0_2T" as well. SwitchedViewName can
    // therefore change the kind without running into one of these siblings.
    for (const QString &sibling : SiblingViewNames)
      taken = taken || sibling.left(sibling.size() - 1) == name.left(name.size() - 1);
    if (!taken)
      return name;
  }
}

QString SwitchedViewName(const QString &Name, bool TableView) {
  return Name.left(Name.size() - 1) + (TableView ? QLatin1Char('T') : QLatin1Char('C'));
}

QString ResultCaption(const QString &ObjectName, int Index) {
  return Index > 0 ? ObjectName + QLatin1Char(' ') + QString::number(Index + 1) : ObjectName;
}

// ---------------------------------------------------------------------------
// Filter values

QString MakeLikePattern(const QString &Text) {
  // "50%_a" becomes "%50\%\_a%". The backslash is escaped too, or a typed one would bind to the
  // character after it.
  QString escaped;
  escaped.reserve(Text.size() + 2);
  for (QChar c : Text) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
      escaped += QLatin1Char('\\');
    escaped += c;
  }
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString DateTimeToSQLText(const QDateTime &Value) {
  const QTime t = Value.time();
  if (t.hour() == 0 && t.minute() == 0 && t.second() == 0 && t.msec() == 0)
    return Value.date().toString(QStringLiteral("yyyy-MM-dd"));
  return Value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString MyDateTimeToSQLText(const QDateTime &Value) {
  // The day count separates the cases: 0.25 is a bare time and gives "06:00:00", while 45000.25
  // gives date and time. Zero counts as whole, so midnight on the base day is written as a date;
  // FilterValueText turns that into "00:00:00" for a time column.
  const TDateTime days = QDateTimeToDateTime(Value);
  const double whole = std::trunc(days);
  if (days == whole)
    return Value.date().toString(QStringLiteral("yyyy-MM-dd"));
  if (days > 0 && days < 1)
    return Value.time().toString(QStringLiteral("hh:mm:ss"));
  return Value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TFieldType GridFieldType(const TField *Field) {
  if (!Field)
    return ftUnknown;
  // The special classes are tested before TSqlDateTimeField, because an object of one of them may
  // pass that wider test too and would then count as ftDateTime.
  if (dynamic_cast<const TSqlDateField *>(Field))
    return ftDate;
  if (dynamic_cast<const TSqlTimeIntervalField *>(Field) ||
      dynamic_cast<const TSqlTimeField *>(Field))
    return ftTime;
  if (dynamic_cast<const TSqlDateTimeField *>(Field))
    return ftDateTime;
  return Field->DataType();
}

bool IsTextFilterType(TFieldType Type) {
  switch (Type) {
  case ftString:
  case ftWideString:
  case ftFixedChar:
  case ftFixedWideChar:
  case ftMemo:
  case ftWideMemo:
  case ftFmtMemo:
  case ftGuid:
    return true;
  default:
    return false;
  }
}

QVariant GridCellValue(const TField *Field, const QVariant &Value) {
  // A null field fails this cast as well, so its value comes back unchanged.
  if (!dynamic_cast<const TSqlDateTimeField *>(Field))
    return Value;
  QDateTime dt;
  switch (Value.typeId()) {
  case QMetaType::QDate:
    dt = Value.toDate().startOfDay();
    break;
  case QMetaType::QTime:
    // A time needs a day to become a date-time. 1899-12-30 is day 0 of the platform's count, so
    // 06:00 converts to 0.25.
    dt = QDateTime(QDate(1899, 12, 30), Value.toTime());
    break;
  case QMetaType::QDateTime:
    dt = Value.toDateTime();
    break;
  default:
    return Value;
  }
  TSqlDateTime sql = DateTimeToSqlDateTime(QDateTimeToDateTime(dt));
  // An interval has no day of its own, so the base day set above, or the day of a given date-time,
  // is cleared before the value is compared with cells.
  if (dynamic_cast<const TSqlTimeIntervalField *>(Field)) {
    sql.Year = 0;
    sql.Month = 0;
    sql.Day = 0;
    return VarSqlTimeIntervalCreate(sql);
  }
  return VarSqlDateTimeCreate(sql);
}

QString SqlDateTimeVariantText(const QVariant &Value) {
  if (VarIsSqlTimeInterval(Value)) {
    const TSqlDateTime t = VarToSqlTimeInterval(Value);
    return SqlTimeToSqlText(t, t.Fractions ? 6 : 0);
  }
  if (VarIsSqlDateTime(Value)) {
    const TSqlDateTime d = VarToSqlDateTime(Value);
    if (d.Hour == 0 && d.Minute == 0 && d.Second == 0 && d.Fractions == 0)
      return SqlDateToSqlText(d);
    return SqlDateTimeToSqlText(d, d.Fractions ? 6 : 0);
  }
  // The empty text tells FilterValueText that this is no SQL time value and that it must go on to
  // the other kinds.
  return QString();
}

// Value is assigned only after a conversion has succeeded, so it keeps its old content whenever
// the result is false.
bool SqlDateTimeFindValue(const TField *Field, const QString &Text, QVariant &Value) {
  if (!dynamic_cast<const TSqlDateTimeField *>(Field))
    return false;
  static const QRegularExpression dateText(
      QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}( \\d{1,2}:\\d{2}:\\d{2}(\\.\\d{1,9})?)?$"));
  // Hours may have three digits and a minus sign, since the text can be a duration: "-120:30:00"
  // fits here but not the date pattern.
  static const QRegularExpression timeText(
      QStringLiteral("^-?\\d{1,3}:\\d{2}:\\d{2}(\\.\\d{1,9})?$"));
  const QString text = Text.trimmed();
  const bool interval = dynamic_cast<const TSqlTimeIntervalField *>(Field) ||
                        dynamic_cast<const TSqlTimeField *>(Field);
  if (!(interval ? timeText : dateText).match(text).hasMatch())
    return false;
  try {
    if (interval) {
      const TSqlDateTime t = SqlTextToSqlTime(text);
      // Both kinds use the same time parser, but a time-of-day field gets a date-time variant, the
      // same kind that GridCellValue builds for it.
      Value = dynamic_cast<const TSqlTimeIntervalField *>(Field) ? VarSqlTimeIntervalCreate(t)
                                                                 : VarSqlDateTimeCreate(t);
    } else if (dynamic_cast<const TSqlDateField *>(Field)) {
      Value = VarSqlDateTimeCreate(SqlTextToSqlDate(text));
    } else {
      Value = VarSqlDateTimeCreate(SqlTextToSqlDateTime(text));
    }
  } catch (const EConvertError &) {
    // The patterns check the shape alone. A text that fits but is rejected by the converter ends
    // here as an ordinary miss.
    return false;
  }
  return true;
}

// Code 1 has no case of its own: like any code outside 2 to 7 it takes the default, equality.
TDataGridFilterOperator QuickFilterOperator(int Code) {
  switch (Code) {
  case 2:
    return foNotEqual;
  case 3:
    return foLess;
  case 4:
    return foGreater;
  case 5:
    return foLessEqual;
  case 6:
    return foGreaterEqual;
  case 7:
    return foLike;
  default:
    return foEqual;
  }
}

namespace {

// Returns the first valid reading, or an invalid date-time if no format fits. The order decides
// ambiguous text: the locale's short format, then ISO, then the column's own formats, so
// "03/04/24" follows the locale whenever the locale can read it.
QDateTime ReadDateTime(const QString &Text, TFieldType FieldType, const QString &DateFormat,
                       const QString &TimeFormat, const QString &DateTimeFormat) {
  const QLocale locale;
  const QString text = Text.trimmed();
  QDateTime dt;
  if (FieldType == ftTime) {
    QTime t = locale.toTime(text, QLocale::ShortFormat);
    if (!t.isValid())
      t = QTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid() && !TimeFormat.isEmpty())
      t = QTime::fromString(text, TimeFormat);
    // The time is put on the base day, because a QDateTime without a valid date is itself invalid.
    return t.isValid() ? QDateTime(QDate(1899, 12, 30), t) : QDateTime();
  }
  dt = locale.toDateTime(text, QLocale::ShortFormat);
  if (!dt.isValid()) {
    const QDate d = locale.toDate(text, QLocale::ShortFormat);
    if (d.isValid())
      dt = d.startOfDay();
  }
  if (!dt.isValid())
    dt = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!dt.isValid()) {
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid())
      dt = d.startOfDay();
  }
  if (!dt.isValid() && !DateTimeFormat.isEmpty())
    dt = QDateTime::fromString(text, DateTimeFormat);
  if (!dt.isValid() && !DateFormat.isEmpty()) {
    const QDate d = QDate::fromString(text, DateFormat);
    if (d.isValid())
      dt = d.startOfDay();
  }
  return dt;
}

bool IsIntegerType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint ||
         t == ftShortint || t == ftByte || t == ftLongWord;
}

// ftFMTBcd belongs here although ExactDecimalText is tried for it first: "1e5" fails there and is
// then read as a double.
bool IsFloatType(TFieldType t) {
  return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd || t == ftExtended ||
         t == ftSingle;
}

bool IsDateType(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// A decimal written out in digits (the locale's decimal sign or a point),
// as the server's own text: "-12.50". Empty for any other text, which a
// double reads instead. Such a decimal keeps every one of its up to 65
// digits, where a double keeps 15 or 16.
QString ExactDecimalText(const QString &Text) {
  QString t = Text.trimmed();
  const QString point = QLocale().decimalPoint();
  if (point != QLatin1String("."))
    t.replace(point, QStringLiteral("."));
  // At least one digit is required beside the point: "5." and ".5" pass, "." and "1e5" do not.
  static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
  return decimal.match(t).hasMatch() ? t : QString();
}

} // namespace

TFindValue FindPanelValue(const QString &Text, TFieldType FieldType, const QString &DateFormat,
                          const QString &TimeFormat, const QString &DateTimeFormat) {
  TFindValue result;
  const QLocale locale;
  // Only the integer, floating-point and date cases can clear ok. The other types accept any text,
  // so for them the word NULL does not become a null test.
  bool ok = true;
  switch (FieldType) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftShortint:
  case ftByte: {
    const int v = Text.trimmed().toInt(&ok);
    result.Value = v;
    break;
  }
  case ftAutoInc:
  case ftLargeint:
  case ftLongWord: {
    // An ftLongWord such as 4000000000 does not fit an int, hence the 64-bit reading.
    const qlonglong v = Text.trimmed().toLongLong(&ok);
    result.Value = v;
    break;
  }
  case ftBoolean: {
    const QString t = Text.trimmed().toLower();
    result.Value = t == QLatin1String("true") || t == QLatin1String("t") ||
                   t == QLatin1String("on") || t == QLatin1String("yes") || t == QLatin1String("1");
    break;
  }
  case ftFMTBcd:
    if (const QString exact = ExactDecimalText(Text); !exact.isEmpty()) {
      // Stays a string; FilterValueText recognises it for this type and writes the digits without
      // quotes.
      result.Value = exact;
      break;
    }
    [[fallthrough]];
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftExtended:
  case ftSingle: {
    double v = locale.toDouble(Text.trimmed(), &ok);
    if (!ok)
      v = Text.trimmed().toDouble(&ok);
    result.Value = v;
    break;
  }
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp: {
    const QDateTime dt = ReadDateTime(Text, FieldType, DateFormat, TimeFormat, DateTimeFormat);
    ok = dt.isValid();
    if (FieldType == ftDate)
      result.Value = dt.date();
    else if (FieldType == ftTime)
      result.Value = dt.time();
    else
      result.Value = dt;
    break;
  }
  case ftVariant:
    result.Value = Text;
    break;
  default:
    result.Operator = foLike;
    result.Value = Text;
    break;
  }
  if (!ok) {
    // Only text the type could not read gets here, so a null word never displaces a valid value.
    // Inner blanks are folded for the second form: "not   null" counts too.
    const QString t = Text.trimmed();
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
      result.Value = QVariant();
      result.Operator = foEqual;
      ok = true;
    } else if (t.simplified().compare(QLatin1String("NOT NULL"), Qt::CaseInsensitive) == 0) {
      result.Value = QVariant();
      result.Operator = foNotEqual;
      ok = true;
    } else {
      result.Value = QVariant();
      // Both arguments go in through one arg call, so a "%2" in the typed text stays as it is.
      result.Error = QStringLiteral("'%1' is not a valid %2 value")
                         .arg(Text, IsDateType(FieldType)    ? QStringLiteral("date and time")
                                    : IsFloatType(FieldType) ? QStringLiteral("floating point")
                                                             : QStringLiteral("integer"));
    }
  }
  result.Ok = ok;
  return result;
}

// Works from the most specific kind of value to the least, and the first branch that fits returns.
// Date and text results are handed to Literal as ftString without quotes.
QString FilterValueText(const TDataGridFilterCondition &Condition, TFieldType FieldType,
                        bool ServerFilter, const TLiteralProc &Literal,
                        const TDateTimeTextProc &DateTimeText) {
  const QVariant &v = Condition.Value;
  const int type = v.typeId();
  const QString sqlText = SqlDateTimeVariantText(v);
  if (!sqlText.isEmpty())
    return Literal(sqlText, ftString);
  auto dateText = [&](const QDateTime &dt) {
    // For a time column "1899-12-30 06:30:00.000" is cut to "06:30:00.000", "06:30:00" stays, and
    // a bare "1899-12-30" becomes "00:00:00". For a date column the first ten characters are the
    // date.
    QString text = DateTimeText(dt);
    if (FieldType == ftTime) {
      // A time alone stays; a day without a time is midnight.
      const int blank = text.indexOf(QLatin1Char(' '));
      if (blank >= 0)
        text = text.mid(blank + 1);
      else if (!text.contains(QLatin1Char(':')))
        text = QStringLiteral("00:00:00");
    } else if (FieldType == ftDate) {
      text = text.left(10);
    }
    return Literal(text, ftString);
  };
  if (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime) {
    if (!ServerFilter)
      return Literal(v, FieldType);
    QDateTime dt;
    if (type == QMetaType::QDate)
      dt = v.toDate().startOfDay();
    else if (type == QMetaType::QTime)
      dt = QDateTime(QDate(1899, 12, 30), v.toTime());
    else
      dt = v.toDateTime();
    return dateText(dt);
  }
  if (type == QMetaType::QString || type == QMetaType::QByteArray) {
    // A text typed for a number or a date is read as one; what cannot be
    // read stays a quoted text, so that it can never become SQL itself.
    const QString text =
        type == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString();
    // A pattern such as "%12%" is not a number, so the like operators skip the conversions.
    if (Condition.Operator != foLike && Condition.Operator != foNotLike) {
      bool ok = false;
      if (IsIntegerType(FieldType)) {
        QString t = text.trimmed();
        // A value already in quotes is unwrapped, so '42' reads as 42. The size test keeps a
        // single apostrophe from counting as both quotes.
        if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
          t = t.mid(1, t.size() - 2);
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
          return Literal(n, FieldType);
      } else if (const QString exact = FieldType == ftFMTBcd ? ExactDecimalText(text) : QString();
                 !exact.isEmpty()) {
        // Digits, a sign and a point alone: the number as it stands.
        return exact;
      } else if (IsFloatType(FieldType)) {
        QString t = text.trimmed();
        if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
          t = t.mid(1, t.size() - 2);
        double d = QLocale().toDouble(t, &ok);
        if (!ok)
          d = t.toDouble(&ok);
        if (ok)
          return Literal(d, FieldType);
      } else if (IsDateType(FieldType)) {
        // No column formats are passed, so only the locale's and the ISO forms are understood
        // here.
        const QDateTime dt = ReadDateTime(text, FieldType, QString(), QString(), QString());
        if (dt.isValid())
          return dateText(dt);
      }
    }
    return Literal(text, ftString);
  }
  return Literal(v, FieldType);
}

QString QuoteFilterFieldNames(const QString &FilterText, const QStringList &FieldNames,
                              const std::function<QString(const QString &)> &Quote) {
  // Replaced in one pass, so that a quoted name is never looked at again.
  QString result;
  result.reserve(FilterText.size() + 16);
  QStringList from;
  QStringList to;
  for (const QString &name : FieldNames) {
    // The two lists run in parallel. A key includes the bracket before and the blank after the
    // name, so "(ID " does not match "(ID2 ".
    const QString written = TDataGridFilter::FieldNameText(name);
    const QString quoted = Quote(name);
    if (written == quoted)
      continue;
    from << QLatin1Char('(') + written + QLatin1Char(' ');
    to << QLatin1Char('(') + quoted + QLatin1Char(' ');
  }
  if (from.isEmpty())
    return FilterText;
  qsizetype i = 0;
  bool inString = false;
  while (i < FilterText.size()) {
    const QChar c = FilterText[i];
    // A doubled quote inside a literal flips the flag twice, leaving the scan in the string.
    // Literals are copied unchanged, even if they contain a text like "(Name ".
    if (c == QLatin1Char('\'')) {
      inString = !inString;
      result += c;
      ++i;
      continue;
    }
    if (inString) {
      // A backslash escape keeps the next character in the literal.
      if (c == QLatin1Char('\\') && i + 1 < FilterText.size()) {
        result += c;
        result += FilterText[i + 1];
        i += 2;
        continue;
      }
      result += c;
      ++i;
      continue;
    }
    int match = -1;
    // In "((Name = 1" the first bracket finds no match and is copied; the second one starts the
    // match.
    for (int k = 0; k < from.size() && match < 0; ++k)
      if (QStringView(FilterText).mid(i).startsWith(from[k]))
        match = k;
    if (match >= 0) {
      result += to[match];
      i += from[match].size();
    } else {
      result += c;
      ++i;
    }
  }
  return result;
}

} // namespace GridRules
