/*
 * Turns names and values into MySQL text: backquoted identifiers, escaped string literals,
 * hexadecimal binary, numbers and dates. Both value entry points end in literal(), which settles
 * the value kind, then converts by that kind and by the variant's storage type. Times travel
 * through the helpers as whole microseconds, rounded to the digits to be written before they are
 * split, so a carry reaches the larger units. Values without a literal leave through refuse() as
 * an exception. EnsureTrailingSemicolon stands apart: it tokenizes a finished statement to find
 * where its terminator belongs.
 */
#include "sqllang/SqlTextRoutines.h"

#include "sqllang/uTokenizer.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

QString QuoteMySqlIdentifier(const QString &name) {
  QString result;
  result.reserve(name.size() + 2);
  result += QLatin1Char('`');
  for (QChar c : name) {
    // Doubling keeps the quote from closing the name: a`b becomes `a``b`.
    if (c == QLatin1Char('`'))
      result += QLatin1Char('`');
    result += c;
  }
  result += QLatin1Char('`');
  return result;
}

bool IsPlainMySqlIdentifier(const QString &name) {
  if (name.isEmpty())
    return false;
  for (QChar c : name) {
    const ushort u = c.unicode();
    // Deliberately narrower than a Unicode letter test; a name such as "größe" fails here and gets
    // quoted.
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                    u == '_' || u == '$';
    if (!ok)
      return false;
  }
  // The loop has already limited the name to ASCII, so this rejects just 0 to 9 in first place, as
  // in "1abc".
  if (name.at(0).isDigit())
    return false;
  return !IsMySqlReservedWord(name);
}

QString QuoteMySqlIdentifierIfNeeded(const QString &name, bool useQuotes) {
  if (!useQuotes && IsPlainMySqlIdentifier(name))
    return name;
  return QuoteMySqlIdentifier(name);
}

// Parts are quoted one by one before joining, so a dot inside a part stays part of that name:
// {"a.b", "c"} gives `a.b`.`c`, even with useQuotes false, because a dot is not a plain character.
// An empty database part leaves no stray dot.
QString QuoteMySqlQualifiedName(const QStringList &parts, bool useQuotes) {
  QStringList quoted;
  for (const QString &part : parts)
    if (!part.isEmpty())
      quoted << QuoteMySqlIdentifierIfNeeded(part, useQuotes);
  return quoted.join(QLatin1Char('.'));
}

QString QuoteNameForServerVersion(const QString &name, const QVariant &serverVersion) {
  Q_UNUSED(serverVersion);
  if (name.isEmpty())
    return name;
  return QuoteMySqlIdentifier(name);
}

QString DequoteName(const QString &name, QChar quote) {
  if (name.size() < 2 || name.at(0) != quote || name.at(name.size() - 1) != quote)
    return name;
  QString result;
  result.reserve(name.size() - 2);
  // Index of the closing quote, which the loop must neither copy nor take for the second half of a
  // doubled quote.
  const int last = int(name.size()) - 1;
  for (int i = 1; i < last; ++i) {
    const QChar c = name.at(i);
    result += c;
    // Skips the second quote of a pair: `a``b` yields a`b. A single inner quote is kept as it
    // stands, so malformed input loses nothing but its enclosing pair.
    if (c == quote && i + 1 < last && name.at(i + 1) == quote)
      ++i;
  }
  return result;
}

QString EnsureTrailingSemicolon(const QString &sql, TMySqlEscapeMode mode) {
  TMySQLTokenizer tokenizer;
  // The option has to be set before SetText, since the loop reads Token() right afterwards without
  // a NextToken call.
  if (mode == emNoBackslashEscapes)
    tokenizer.SetOptions(tokenizer.Options() | toNoBackslashEscapes);
  tokenizer.SetText(sql);
  int lastEnd = -1; // 0-based end of the last token that is no comment
  bool lastIsSemicolon = false;
  for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    const TToken &t = tokenizer.Token();
    // Version comments count as statement text because the server executes their content; the
    // semicolon must come after them.
    if (t.TokenType.testFlag(ttComment) && !t.TokenType.testFlag(ttVersionComment))
      continue;
    // Pos counts from 1, so this is the index just past the token. In "SELECT 1 -- x" the token
    // "1" has Pos 8 and Length 1, giving 8, and the result is "SELECT 1; -- x".
    lastEnd = t.Pos - 1 + t.Length;
    lastIsSemicolon = t.Text == QLatin1String(";");
  }
  // lastEnd is still -1 when the text is empty or holds nothing but comments; such text gets no
  // semicolon.
  if (lastEnd < 0 || lastIsSemicolon)
    return sql;
  QString result = sql;
  result.insert(lastEnd, QLatin1Char(';'));
  return result;
}

QString EscapeMySqlString(const QString &text, bool addQuotes, TMySqlEscapeMode mode) {
  QString result;
  if (addQuotes)
    result += QLatin1Char('\'');
  AppendMySqlEscaped(result, text, mode);
  if (addQuotes)
    result += QLatin1Char('\'');
  return result;
}

// Appends to whatever the buffer already holds, so a script can be built up in one array.
void AppendMySqlStringUtf8(QByteArray &out, QByteArrayView utf8, TMySqlEscapeMode mode) {
  out += '\'';
  AppendMySqlEscapedUtf8(out, utf8, mode);
  out += '\'';
}

QString QuoteMySqlEscapedText(const QString &text, TMySqlEscapeMode mode) {
  QString result;
  result.reserve(text.size() + 4);
  result += QLatin1Char('\'');
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == QChar(0)) {
      // Without backslash escapes "\0" would be read as two ordinary characters, so the NUL itself
      // is kept.
      result += mode == emBackslashEscapes ? QStringLiteral("\\0") : QString(c);
      continue;
    }
    if (mode == emNoBackslashEscapes) {
      if (c == QLatin1Char('\''))
        result += QLatin1Char('\'');
      result += c;
      continue;
    }
    if (c == QLatin1Char('\\')) {
      // A backslash followed by NUL is not taken as a pair: the backslash is doubled here and the
      // next turn writes the NUL as "\0". A backslash at the very end is doubled too, otherwise it
      // would escape the closing quote.
      if (i + 1 < n && text.at(i + 1) != QChar(0)) {
        // An escape pair as typed; the escaped character cannot end the literal.
        result += c;
        result += text.at(++i);
      } else {
        result += QStringLiteral("\\\\");
      }
      continue;
    }
    if (c == QLatin1Char('\''))
      result += QLatin1Char('\\');
    result += c;
  }
  result += QLatin1Char('\'');
  return result;
}

QString EscapeMySqlLikePattern(const QString &text, TMySqlEscapeMode mode) {
  // The LIKE escape character is "\" in both modes; under backslash escapes
  // the literal needs it doubled once more, which EscapeMySqlString does.
  QString pattern;
  pattern.reserve(text.size() + 4);
  for (QChar c : text) {
    // The backslash must be escaped along with the wildcards, or one in the text would change the
    // meaning of the character after it. The text 50% becomes the pattern 50\%, and 50\\% once
    // escaped for a literal with backslash escapes.
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
      pattern += QLatin1Char('\\');
    pattern += c;
  }
  return EscapeMySqlString(pattern, false, mode);
}

QString QuoteMySqlUserAtHost(const QString &user, const QString &host, TMySqlEscapeMode mode) {
  return EscapeMySqlString(user, true, mode) + QLatin1Char('@') +
         EscapeMySqlString(host, true, mode);
}

// The bytes 0A FF give X'0AFF'.
QString BinaryToSqlHexLiteral(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return QStringLiteral("''");
  return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex().toUpper()) + QLatin1Char('\'');
}

namespace {

// Never returns, so callers can use it as a guard and carry on with a valid value below it.
[[noreturn]] void refuse(const QVariant &value, const char *why) {
  throw ESqlLiteralError(QStringLiteral("The value %1 cannot be written as an SQL literal: %2")
                             .arg(value.toString(), QString::fromLatin1(why)));
}

// The original variant is passed along just for the error message.
QString floatText(double v, const QVariant &original) {
  if (std::isnan(v))
    refuse(original, "not a number");
  if (std::isinf(v))
    refuse(original, "infinite");
  // Whole values are written without exponent or decimals, 3.0 as "3". The bound is checked before
  // the cast, which keeps the value well inside the range of qint64.
  if (v == std::trunc(v) && std::fabs(v) < 1e15)
    return QString::number(qint64(v));
  // The shortest text that reads back as the same double; never localized.
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Guards text that will stand unquoted in the SQL, so it must match from end to end. "5.", ".5"
// and "-1e3" pass; "1e", "0x10" and an empty text do not. Surrounding blanks are not accepted,
// which is why callers trim first.
bool isNumericText(const QString &text) {
  static const QRegularExpression re(
      QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
  return re.match(text).hasMatch();
}

// Fractional seconds of a count of microseconds (0..999999).
QString fractionText(qint64 micros, int digits) {
  if (digits == 0)
    return QString();
  // Padding to six places keeps the leading zeros: 1500 becomes "001500", written as ".0015" for
  // -1 digits and ".001" for 3.
  QString f = QStringLiteral("%1").arg(micros, 6, 10, QLatin1Char('0'));
  if (digits < 0) {
    if (micros == 0)
      return QString();
    while (f.endsWith(QLatin1Char('0')))
      f.chop(1);
    return QLatin1Char('.') + f;
  }
  // This cuts without rounding; timeText has already applied roundMicros with the same digits.
  return QLatin1Char('.') + f.left(digits);
}

// Rounds microseconds to the number of digits that will be written.
qint64 roundMicros(qint64 micros, int digits) {
  if (digits < 0 || digits >= 6)
    return micros;
  // The unit is one step of the last written digit in microseconds. For 3 digits it is 1000, so
  // 1500 becomes (1500 + 500) / 1000 * 1000 = 2000. Adding half a unit rounds halves up and
  // expects a count that is not negative.
  qint64 unit = 1;
  for (int i = digits; i < 6; ++i)
    unit *= 10;
  return ((micros + unit / 2) / unit) * unit;
}

QString dateText(const QDate &d) {
  return QStringLiteral("%1-%2-%3")
      .arg(d.year(), 4, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// "[-]HH:MM:SS[.f]" of a signed count of microseconds; hours may exceed 24.
QString timeText(qint64 micros, int digits) {
  const bool negative = micros < 0;
  // Sign and amount are handled apart so the divisions work on a positive count. Rounding comes
  // before the split: 3599999999 with 0 digits becomes 3600000000 and prints "01:00:00", never a
  // seconds field of 60.
  qint64 m = roundMicros(negative ? -micros : micros, digits);
  const qint64 hours = m / 3600000000LL;
  m %= 3600000000LL;
  const qint64 minutes = m / 60000000LL;
  m %= 60000000LL;
  const qint64 seconds = m / 1000000LL;
  m %= 1000000LL;
  return QStringLiteral("%1%2:%3:%4%5")
      .arg(negative ? QStringLiteral("-") : QString())
      .arg(hours, 2, 10, QLatin1Char('0'))
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(fractionText(m, digits));
}

// Date and time of a TDateTime number, to the microsecond.
QString dateTimeFromDays(double days, bool withDate, bool withTime, int digits) {
  const double whole = std::trunc(days);
  // The fraction counts forward from midnight even for negative numbers: -1.25 is day -1,
  // 1899-12-29, at 06:00.
  qint64 micros = qint64(std::llround(std::fabs(days - whole) * 86400e6));
  micros = roundMicros(micros, digits);
  qint64 dayNumber = qint64(whole);
  if (micros >= 86400000000LL) { // rounding reached midnight
    micros -= 86400000000LL;
    dayNumber += days < 0 ? -1 : 1;
  }
  const QDate date = QDate(1899, 12, 30).addDays(dayNumber);
  QString result;
  if (withDate)
    result = dateText(date);
  if (withTime) {
    if (withDate)
      result += QLatin1Char(' ');
    result += timeText(micros, digits);
  }
  return result;
}

// Yields neither svtAuto nor svtDecimal. Types not listed become svtString and are therefore
// quoted.
TSqlValueType typeOf(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Bool:
    return svtBoolean;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return svtInteger;
  case QMetaType::Double:
  case QMetaType::Float:
    return svtFloat;
  case QMetaType::QDate:
    return svtDate;
  case QMetaType::QTime:
    return svtTime;
  case QMetaType::QDateTime:
    return svtDateTime;
  case QMetaType::QByteArray:
    return svtBinary;
  default:
    return svtString;
  }
}

bool isNumberVariant(const QVariant &value) {
  const TSqlValueType t = typeOf(value);
  return t == svtInteger || t == svtFloat || t == svtBoolean;
}

QString literal(const QVariant &value, TSqlValueType type, const TSqlLiteralOptions &options) {
  if (!value.isValid() || value.isNull())
    return QStringLiteral("NULL");
  if (type == svtAuto)
    type = typeOf(value);
  // Clamped to what fractionText can produce; beyond 6 there are no further digits in a
  // microsecond count.
  const int digits = qBound(-1, options.FractionalDigits, 6);
  const auto quoted = [&](const QString &text) {
    return EscapeMySqlString(text, true, options.EscapeMode);
  };

  switch (type) {
  case svtBoolean:
    // Text needs its own path because it may hold a word or a number; a number is passed on as
    // written, so "2" stays 2.
    if (value.typeId() == QMetaType::QString) {
      const QString t = value.toString().trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
      if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
      if (!isNumericText(t))
        refuse(value, "not a Boolean");
      return t;
    }
    return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case svtInteger:
  case svtDecimal:
  case svtFloat: {
    // The storage type picks the conversion, not the requested kind. Signed and unsigned integers
    // are kept apart so that unsigned values above the signed 64-bit maximum keep their digits.
    const int id = value.typeId();
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Long ||
        id == QMetaType::Short || id == QMetaType::SChar || id == QMetaType::Char)
      return QString::number(value.toLongLong());
    if (id == QMetaType::ULongLong || id == QMetaType::UInt || id == QMetaType::ULong ||
        id == QMetaType::UShort || id == QMetaType::UChar)
      return QString::number(value.toULongLong());
    if (id == QMetaType::Bool)
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (id == QMetaType::Double || id == QMetaType::Float)
      return floatText(value.toDouble(), value);
    // Text (big integers, exact decimals) is written as it is when it is a
    // number, and refused otherwise: it must never reach the SQL unquoted.
    const QString t = value.toString().trimmed();
    if (!isNumericText(t))
      refuse(value, "not a number");
    return t;
  }
  case svtDate:
  case svtDateTime:
  case svtTime: {
    const bool withDate = type != svtTime;
    const bool withTime = type != svtDate;
    switch (value.typeId()) {
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      // An invalid date is written as the zero date, not as NULL; NULL was settled at the top.
      if (!d.isValid())
        return quoted(withTime ? QStringLiteral("0000-00-00 00:00:00")
                               : QStringLiteral("0000-00-00"));
      if (type == svtTime)
        return quoted(QStringLiteral("00:00:00"));
      return quoted(withTime ? dateText(d) + QStringLiteral(" 00:00:00") : dateText(d));
    }
    case QMetaType::QTime: {
      const QTime t = value.toTime();
      const qint64 micros = qint64(t.msecsSinceStartOfDay()) * 1000;
      if (type == svtDate)
        refuse(value, "a time is no date");
      return quoted(withDate ? QStringLiteral("0000-00-00 ") + timeText(micros, digits)
                             : timeText(micros, digits));
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      if (!dt.isValid())
        return quoted(withTime ? QStringLiteral("0000-00-00 00:00:00")
                               : QStringLiteral("0000-00-00"));
      const qint64 micros = qint64(dt.time().msecsSinceStartOfDay()) * 1000;
      // The time of day is dropped without rounding, so 23:59:59.999 stays on its own day.
      if (!withTime)
        return quoted(dateText(dt.date()));
      if (!withDate)
        return quoted(timeText(micros, digits));
      // The day and its time of day as they are, whichever side of the day
      // zero of date-time numbers the date lies; a time rounded up to
      // midnight starts the next day.
      qint64 rounded = roundMicros(micros, digits);
      QDate day = dt.date();
      // For 23:59:59.999 and 0 digits the rounded time is a full day, which would print as
      // 24:00:00; the carry goes into the date instead.
      if (rounded >= 86400000000LL) {
        rounded -= 86400000000LL;
        day = day.addDays(1);
      }
      return quoted(dateText(day) + QLatin1Char(' ') + timeText(rounded, digits));
    }
    default:
      break;
    }
    if (isNumberVariant(value)) {
      const double days = value.toDouble();
      if (std::isnan(days) || std::isinf(days))
        refuse(value, "not a date or time");
      // Handled before the zero test because 0 is an ordinary interval here. The whole number of
      // days goes into the hours: 1.5 gives "36:00:00" and -0.0625 gives "-01:30:00".
      if (type == svtTime)
        return quoted(timeText(qint64(std::llround(days * 86400e6)), digits));
      if (days == 0.0) // the zero date
        return quoted(withTime ? QStringLiteral("0000-00-00 00:00:00")
                               : QStringLiteral("0000-00-00"));
      return quoted(dateTimeFromDays(days, withDate, withTime, digits));
    }
    // Text in the server's own format goes through as a string literal.
    return quoted(value.toString());
  }
  case svtBinary:
    if (value.typeId() == QMetaType::QByteArray)
      return BinaryToSqlHexLiteral(value.toByteArray());
    return BinaryToSqlHexLiteral(value.toString().toUtf8());
  case svtString:
  case svtAuto:
    // Reached when a caller asks for svtString but holds bytes; hexadecimal writes them without
    // decoding them as text.
    if (value.typeId() == QMetaType::QByteArray)
      return BinaryToSqlHexLiteral(value.toByteArray());
    // Uses the same text as an unquoted float, so NaN and infinity are refused here as well.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
      return quoted(floatText(value.toDouble(), value));
    return quoted(value.toString());
  }
  return quoted(value.toString());
}

} // namespace

QString FieldValueToSqlLiteral(const QVariant &value, TSqlValueType type,
                               const TSqlLiteralOptions &options) {
  return literal(value, type, options);
}

QString FormatParamAsSqlValue(const QVariant &value, TSqlValueType type, TMySqlEscapeMode mode) {
  // FractionalDigits keeps its default of -1, so a parameter shows fractional seconds just when it
  // has some.
  TSqlLiteralOptions options;
  options.EscapeMode = mode;
  return literal(value, type, options);
}
