/*
 * Provides the exception basics with a replaceable last-resort handler, the locale's format
 * settings, and conversions between text and numbers, booleans and parts of file names. Floating
 * point values reach text by one path: Decompose yields decimal digits and an exponent, RoundTo
 * shortens them, and FormatGeneral, FormatExponent or FixedParts lays them out with the separators
 * of a TFormatSettings. Format sends its float arguments down that path through FloatToStrF.
 * Parsing rests on Try functions that report by their result; the raising and the Def forms are
 * built on them. Overloads without a settings argument read the shared FormatSettings, which
 * changes through TFormatSettingsChange::Settings.
 */
#include "platform/rtl/SysUtils.h"

#include <QMutex>

#include <cstdio>

// The message is kept twice, as given and as UTF-8 bytes, because what() has to return a pointer
// that outlives the call. SetMessage must renew both.
Exception::Exception(const QString &message) : FMessage(message), FWhat(message.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString &message) {
  FMessage = message;
  FWhat = message.toUtf8();
}

// The pointer leads into FWhat, so it holds only until the message is changed or the exception is
// destroyed.
const char *Exception::what() const noexcept {
  return FWhat.constData();
}

EOSError::EOSError(const QString &message, int errorCode)
    : Exception(message), FErrorCode(errorCode) {}

// Ends an operation quietly: with no handler installed, HandleApplicationException drops EAbort
// without printing it.
void Abort() {
  throw EAbort(QStringLiteral("Operation aborted"));
}

namespace {

// The lock and the handler are function-local statics, built at first use, so that static
// initializers in other source files can already install a handler.
QMutex &applicationHandlerLock() {
  static QMutex lock;
  return lock;
}

TApplicationExceptionHandler &applicationHandler() {
  static TApplicationExceptionHandler handler;
  return handler;
}

} // namespace

// An empty handler brings back the default, which prints to stderr.
void SetApplicationExceptionHandler(TApplicationExceptionHandler Handler) {
  QMutexLocker locker(&applicationHandlerLock());
  applicationHandler() = std::move(Handler);
}

// Passes the exception to the installed handler, or else rethrows it here so that the catch
// clauses can sort it by type. What the handler itself throws ends in the same clauses. A null E
// is ignored, since rethrow_exception needs a real exception.
void HandleApplicationException(QObject *Sender, std::exception_ptr E) {
  if (!E)
    return;
  TApplicationExceptionHandler handler;
  {
    // The handler is copied under the lock and called after its release. Called under it, a
    // handler that installs another one would wait for a mutex its own thread holds.
    QMutexLocker locker(&applicationHandlerLock());
    handler = applicationHandler();
  }
  try {
    if (handler) {
      handler(Sender, E);
      return;
    }
    std::rethrow_exception(E);
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Unknown error\n");
  }
}

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// Format settings

namespace {

QString TimeFormatOfLocale(QString qtFormat) {
  // The locale's time pattern in our format letters: Qt writes the day period
  // as "AP"/"ap", our formatter reads "AMPM".
  qtFormat.replace(QLatin1String("AP"), QLatin1String("AMPM"), Qt::CaseInsensitive);
  // Qt writes the time zone as "t". It is dropped, and the trim takes the blank before it:
  // "HH:mm:ss t" becomes "HH:mm:ss".
  qtFormat.remove(QLatin1Char('t'));
  return qtFormat.trimmed();
}

// Takes the first character that is neither a letter nor a quote as the separator: "dd.MM.yyyy"
// gives ".".
QChar FirstSeparator(const QString &format, QChar fallback) {
  for (QChar c : format)
    if (!c.isLetter() && c != QLatin1Char('\'') && c != QLatin1Char('"'))
      return c;
  return fallback;
}

} // namespace

// Builds the settings from Qt's locale data. A separator field holds one QChar, so only the first
// character of the locale's text is kept; where the locale has no decimal point or day period
// text, the field's default stays.
TFormatSettings TFormatSettings::FromLocale(const QLocale &locale) {
  TFormatSettings s;
  const QString dp = locale.decimalPoint();
  const QString gs = locale.groupSeparator();
  if (!dp.isEmpty())
    s.DecimalSeparator = dp.at(0);
  s.ThousandSeparator = gs.isEmpty() ? QChar(QLatin1Char(' ')) : gs.at(0);
  // The list separator of a locale that writes decimals with a comma is ";".
  s.ListSeparator = s.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
  s.CurrencyString = locale.currencySymbol();
  if (!s.CurrencyString.isEmpty()) {
    // One unit is formatted as a sample, to see on which side of the number the locale puts the
    // symbol and whether a space or no-break space parts them.
    const QString one = locale.toCurrencyString(1.0, s.CurrencyString, 0);
    const bool before = one.startsWith(s.CurrencyString);
    const bool spaced = before ? one.mid(s.CurrencyString.size()).startsWith(QChar(0x00A0)) ||
                                     one.mid(s.CurrencyString.size()).startsWith(QLatin1Char(' '))
                               : one.contains(QLatin1Char(' ')) || one.contains(QChar(0x00A0));
    // The codes are those CurrencyText reads. A sample of "1 €" gives 3 and 8, which write "5 €"
    // and "-5 €".
    s.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
    s.NegCurrFormat = before ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
  }
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  s.ShortDateFormat = shortDate;
  s.LongDateFormat = locale.dateFormat(QLocale::LongFormat);
  s.DateSeparator = FirstSeparator(shortDate, QLatin1Char('/'));
  s.ShortTimeFormat = TimeFormatOfLocale(locale.timeFormat(QLocale::ShortFormat));
  s.LongTimeFormat = TimeFormatOfLocale(locale.timeFormat(QLocale::LongFormat));
  s.TimeSeparator = FirstSeparator(s.LongTimeFormat, QLatin1Char(':'));
  if (!locale.amText().isEmpty())
    s.TimeAMString = locale.amText();
  if (!locale.pmText().isEmpty())
    s.TimePMString = locale.pmText();
  // Months are appended from January and days from Sunday, so month m has an index one below its
  // number.
  for (int m = 1; m <= 12; ++m) {
    s.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
    s.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
  }
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1, Sunday as 7
    s.ShortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
    s.LongDayNames << locale.dayName(qtDay, QLocale::LongFormat);
  }
  return s;
}

// Settings that do not depend on the user's locale, built once at the first call. The month and
// day names come from the C locale; the fields below are then set by hand.
const TFormatSettings &TFormatSettings::Invariant() {
  static const TFormatSettings invariant = [] {
    TFormatSettings s = FromLocale(QLocale::c());
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.ListSeparator = QLatin1Char(',');
    s.CurrencyString = QStringLiteral("\u00A4");
    // With code 0 for both signs and two decimals, CurrencyText writes 5 as "¤5.00" and -5 as
    // "(¤5.00)".
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.CurrencyDecimals = 2;
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, dd MMMMM yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:mm");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    return s;
  }();
  return invariant;
}

namespace {
// Read from the system's locale during static initialization. Static objects of other source files
// may be built earlier and must not rely on it.
TFormatSettings gFormatSettings = TFormatSettings::FromLocale(QLocale::system());
} // namespace

// Readers get a const reference to the live object, so later changes show through it at once.
const TFormatSettings &FormatSettings = gFormatSettings;

std::atomic<quint64> FormatSettingsDetail::Stamp{1};

// Moved() runs at each call, before the caller can change a field. Ask anew for each change:
// writing through a kept reference passes Moved() by.
TFormatSettings &TFormatSettingsChange::Settings() {
  Moved();
  return gFormatSettings;
}

// ---------------------------------------------------------------------------
// Float digits

namespace {

// value = 0.Digits * 10^Exponent; Digits holds no trailing zeros, empty for 0.
struct TFloatRec {
  // Taken from the sign bit, so it is set for -0.0 too. The formatters below drop the sign when no
  // digits are left.
  bool Negative = false;
  QByteArray Digits;
  int Exponent = 0;
};

// Prints the value in scientific form and reads the digits and the exponent back from the text.
// 1234.5 is printed as 1.2345000000000000e+03, which gives Digits "12345" and Exponent 4, that is
// 0.12345 * 10^4. The value must be finite, since infinity and NaN print without an exponent;
// FloatToStrF sorts them out beforehand.
TFloatRec Decompose(double value) {
  TFloatRec r;
  r.Negative = std::signbit(value);
  value = std::fabs(value);
  if (value == 0)
    return r;
  char buf[64];
  // 17 digits hold every double; rounding to fewer digits below is decimal
  // rounding half away from zero, as the RTL does it.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 16);
  *res.ptr = 0;
  const char *e = std::strchr(buf, 'e');
  for (const char *p = buf; p < e; ++p)
    if (*p >= '0' && *p <= '9')
      r.Digits.append(*p);
  // The point moves from behind the first digit to in front of it, hence the extra 1.
  r.Exponent = std::atoi(e + 1) + 1;
  while (r.Digits.endsWith('0'))
    r.Digits.chop(1);
  return r;
}

// Cuts Digits to the given count, rounding on the first dropped digit. The fixed form may ask for
// 0 digits or fewer. At 0 the first digit still decides, so 0.5 without decimals becomes 1; below
// 0 the value is less than a tenth of the last place and becomes zero.
void RoundTo(TFloatRec &r, int significant) {
  if (r.Digits.size() <= significant)
    return;
  if (significant < 0) {
    r.Digits.clear();
    return;
  }
  const bool up = r.Digits.at(significant) >= '5';
  r.Digits.truncate(significant);
  if (up) {
    // The carry runs left through the nines. Digits "9996" cut to three become "000" with the
    // carry left over, so a 1 goes in front, the exponent rises by one, and "1" remains once the
    // zeros are stripped.
    int i = significant - 1;
    while (i >= 0 && r.Digits.at(i) == '9') {
      r.Digits[i] = '0';
      --i;
    }
    if (i < 0) {
      r.Digits.prepend('1');
      // When no digit was to be kept, the carried 1 is the whole number and must stay.
      r.Digits.truncate(qMax(significant, 1));
      ++r.Exponent;
    } else {
      r.Digits[i] = char(r.Digits.at(i) + 1);
    }
  }
  // The cut and the carry can both leave zeros at the end, which Digits must not hold.
  while (r.Digits.endsWith('0'))
    r.Digits.chop(1);
  if (r.Digits.isEmpty())
    r.Exponent = 0;
}

QString Special(double value) {
  // NaN compares false with everything, so without this test it would pass for INF.
  if (std::isnan(value))
    return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ExponentText(int exponent, int minDigits, bool plusSign) {
  QString s;
  if (exponent < 0)
    s += QLatin1Char('-');
  else if (plusSign)
    s += QLatin1Char('+');
  // The sign is set apart before padding: exponent 5 with three digits and a plus sign gives
  // "+005". A longer exponent is not cut.
  s += QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
  return s;
}

// Puts a separator wherever the number of digits still to come is a multiple of three: "1234567"
// gets one before index 1, with 6 to come, and before index 4, with 3. Expects digits only, as a
// sign would be counted as one. A null separator turns grouping off.
QString GroupThousands(const QString &integerPart, QChar separator) {
  if (separator.isNull())
    return integerPart;
  QString out;
  const int n = integerPart.size();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0)
      out += separator;
    out += integerPart.at(i);
  }
  return out;
}

// Uses plain notation while Exponent lies between -3 and precision, and scientific notation
// outside. 0.0001 has Exponent -3 and is written as it is; 0.00001 has -4 and becomes 1E-5.
// Rounding comes first because its carry may raise the exponent.
QString FormatGeneral(double value, int precision, int digits, const TFormatSettings &fs) {
  TFloatRec r = Decompose(value);
  RoundTo(r, precision);
  if (r.Digits.isEmpty())
    return QStringLiteral("0");
  QString out = r.Negative ? QStringLiteral("-") : QString();
  const QString d = QString::fromLatin1(r.Digits);
  if (r.Exponent > precision || r.Exponent < -3) {
    out += d.at(0);
    if (d.size() > 1)
      out += fs.DecimalSeparator + d.mid(1);
    out += QLatin1Char('E') + ExponentText(r.Exponent - 1, digits, false);
    return out;
  }
  if (r.Exponent <= 0) {
    out += QLatin1Char('0') + QString(fs.DecimalSeparator) +
           QString(-r.Exponent, QLatin1Char('0')) + d;
  } else {
    // An integer part longer than the digits gets back the zeros that Decompose stripped: 1200 has
    // Digits "12" and Exponent 4.
    out += d.left(r.Exponent).leftJustified(r.Exponent, QLatin1Char('0'));
    if (d.size() > r.Exponent)
      out += fs.DecimalSeparator + d.mid(r.Exponent);
  }
  return out;
}

// Writes one digit, the point and precision - 1 more, filled up with zeros: 1234.5 at precision 6
// with three exponent digits gives 1.23450E+003. Precision must be at least 1, because d.at(0) is
// read for zero as well; FloatToStrF sees to that.
QString FormatExponent(double value, int precision, int digits, const TFormatSettings &fs) {
  TFloatRec r = Decompose(value);
  RoundTo(r, precision);
  QString d = QString::fromLatin1(r.Digits).leftJustified(precision, QLatin1Char('0'));
  // Zero has no leading digit to count from; r.Exponent - 1 would show it with the exponent -1.
  const int exponent = r.Digits.isEmpty() ? 0 : r.Exponent - 1;
  QString out = (r.Negative && !r.Digits.isEmpty()) ? QStringLiteral("-") : QString();
  out += d.at(0);
  if (precision > 1)
    out += fs.DecimalSeparator + d.mid(1);
  out += QLatin1Char('E') + ExponentText(exponent, digits, true);
  return out;
}

// Integer and fraction digits of a fixed form with the given decimals; the
// sign is returned apart so that currency forms can place it.
void FixedParts(double value, int decimals, bool &negative, QString &integerPart,
                QString &fraction) {
  TFloatRec r = Decompose(value);
  // Counts the digits down to the last decimal place: 1234.567 has Exponent 4, so two decimals
  // keep six digits, "123457".
  RoundTo(r, r.Exponent + decimals);
  // Decided after rounding, so that -0.001 with two decimals gives 0.00 and not -0.00.
  negative = r.Negative && !r.Digits.isEmpty();
  const QString d = QString::fromLatin1(r.Digits);
  if (r.Digits.isEmpty() || r.Exponent <= 0)
    integerPart = QStringLiteral("0");
  else
    integerPart = d.left(r.Exponent).leftJustified(r.Exponent, QLatin1Char('0'));
  fraction.clear();
  for (int i = 0; i < decimals; ++i) {
    // A negative index stands for a zero between the point and the first digit, one past the end
    // for a stripped zero. 0.05 has Exponent -1, so its two decimals are index -1, "0", and index
    // 0, "5".
    const int pos = r.Exponent + i; // index into the digits
    fraction += (!r.Digits.isEmpty() && pos >= 0 && pos < d.size()) ? d.at(pos) : QLatin1Char('0');
  }
}

// The number comes without a sign; NegCurrFormat places the minus or the brackets. Codes without a
// case fall to the defaults along with 0: symbol first, and in brackets when negative.
QString CurrencyText(bool negative, const QString &number, const TFormatSettings &fs) {
  const QString &c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
    case 1:
      return number + c;
    case 2:
      return c + QLatin1Char(' ') + number;
    case 3:
      return number + QLatin1Char(' ') + c;
    default:
      return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
  case 1:
    return QLatin1Char('-') + c + number;
  case 2:
    return c + QLatin1Char('-') + number;
  case 3:
    return c + number + QLatin1Char('-');
  case 4:
    return QLatin1Char('(') + number + c + QLatin1Char(')');
  case 5:
    return QLatin1Char('-') + number + c;
  case 6:
    return number + QLatin1Char('-') + c;
  case 7:
    return number + c + QLatin1Char('-');
  case 8:
    return QLatin1Char('-') + number + QLatin1Char(' ') + c;
  case 9:
    return QLatin1Char('-') + c + QLatin1Char(' ') + number;
  case 10:
    return number + QLatin1Char(' ') + c + QLatin1Char('-');
  case 11:
    return c + QLatin1Char(' ') + number + QLatin1Char('-');
  case 12:
    return c + QLatin1String(" -") + number;
  case 13:
    return number + QLatin1String("- ") + c;
  case 14:
    return QLatin1String("(") + c + QLatin1Char(' ') + number + QLatin1Char(')');
  case 15:
    return QLatin1Char('(') + number + QLatin1Char(' ') + c + QLatin1Char(')');
  default:
    return QLatin1Char('(') + c + number + QLatin1Char(')');
  }
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &settings) {
  if (!std::isfinite(value))
    return Special(value);
  // Arguments out of range are brought into it and raise nothing. Precision counts significant
  // digits, of which Decompose yields 17. The meaning of digits depends on the format: the least
  // width of the exponent, or the number of decimals.
  precision = qBound(1, precision, 17);
  switch (format) {
  case ffGeneral:
    return FormatGeneral(value, precision, qBound(0, digits, 4), settings);
  case ffExponent:
    return FormatExponent(value, precision, qBound(0, digits, 4), settings);
  case ffFixed:
  case ffNumber:
  case ffCurrency: {
    digits = qBound(0, digits, 18);
    // From 1E17 up, where Exponent is 18, a value has more integer digits than the 17 known ones.
    // ffFixed and ffNumber then change to the general form, while ffCurrency fills up with zeros.
    if (Decompose(value).Exponent > qMax(precision, 17) && format != ffCurrency)
      return FormatGeneral(value, precision, 0, settings);
    bool negative;
    QString integerPart, fraction;
    FixedParts(value, digits, negative, integerPart, fraction);
    // Grouping comes before the decimals are joined, since GroupThousands counts from the end of
    // its text.
    if (format != ffFixed)
      integerPart = GroupThousands(integerPart, settings.ThousandSeparator);
    QString number = integerPart;
    if (digits > 0)
      number += settings.DecimalSeparator + fraction;
    if (format == ffCurrency)
      return CurrencyText(negative, number, settings);
    return negative ? QLatin1Char('-') + number : number;
  }
  }
  return QString();
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings);
}

// Fifteen significant digits hide the binary tail: 0.1 + 0.2 prints as 0.3, though it does not
// read back as the same double.
QString FloatToStr(double value, const TFormatSettings &settings) {
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

QString FloatToStr(double value) {
  return FloatToStr(value, FormatSettings);
}

// Copies the text into an ASCII form with "." as its point, which from_chars reads alike in every
// locale: with a decimal comma, " +1,5" becomes "1.5". Blanks and control characters at both ends
// are skipped, everything between must belong to the number, and value is written only on success.
bool TryStrToFloat(const QString &s, double &value, const TFormatSettings &settings) {
  int i = 0, n = s.size();
  while (i < n && s.at(i) <= QLatin1Char(' '))
    ++i;
  while (n > i && s.at(n - 1) <= QLatin1Char(' '))
    --n;
  std::string text;
  if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
    // A plus sign is left out because from_chars accepts only a minus before the mantissa; in the
    // exponent it takes both.
    if (s.at(i) == QLatin1Char('-'))
      text += '-';
    ++i;
  }
  int mantissaDigits = 0;
  bool seenPoint = false;
  for (; i < n; ++i) {
    const QChar c = s.at(i);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      text += char(c.unicode());
      ++mantissaDigits;
    } else if (c == settings.DecimalSeparator && !seenPoint) {
      text += '.';
      seenPoint = true;
    } else {
      break;
    }
  }
  // Digits count on either side of the point, so "5." and ".5" pass, while a lone point or sign
  // does not.
  if (mantissaDigits == 0)
    return false;
  if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
    text += 'e';
    ++i;
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
      text += char(s.at(i).unicode());
      ++i;
    }
    int expDigits = 0;
    for (; i < n && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9'); ++i, ++expDigits)
      text += char(s.at(i).unicode());
    if (expDigits == 0)
      return false;
  }
  if (i != n)
    return false;
  double result = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), result);
  // A number outside the range of a double, such as 1e999, comes back with an error code and is
  // refused.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size())
    return false;
  value = result;
  return true;
}

bool TryStrToFloat(const QString &s, double &value) {
  return TryStrToFloat(s, value, FormatSettings);
}

double StrToFloat(const QString &s, const TFormatSettings &settings) {
  double v;
  if (!TryStrToFloat(s, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return v;
}

double StrToFloat(const QString &s) {
  return StrToFloat(s, FormatSettings);
}

double StrToFloatDef(const QString &s, double defaultValue, const TFormatSettings &settings) {
  double v;
  return TryStrToFloat(s, v, settings) ? v : defaultValue;
}

double StrToFloatDef(const QString &s, double defaultValue) {
  return StrToFloatDef(s, defaultValue, FormatSettings);
}

// ---------------------------------------------------------------------------
// Integers

namespace {

// Val's rules: leading blanks, a sign, "$"/"0x"/"x" for hex, nothing after.
bool ParseInteger(const QString &s, bool &negative, bool &hex, quint64 &magnitude) {
  int i = 0;
  const int n = s.size();
  // Only blanks in front are skipped; one behind the digits fails in the loop below, unlike in
  // TryStrToFloat.
  while (i < n && s.at(i) == QLatin1Char(' '))
    ++i;
  negative = false;
  hex = false;
  if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
    negative = s.at(i) == QLatin1Char('-');
    ++i;
  }
  if (i < n && s.at(i) == QLatin1Char('$')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s.at(i) == QLatin1Char('0') &&
             (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  } else if (i < n && (s.at(i) == QLatin1Char('x') || s.at(i) == QLatin1Char('X'))) {
    hex = true;
    ++i;
  }
  // An empty text, or a sign or hex prefix with nothing behind it, is no number.
  if (i >= n)
    return false;
  magnitude = 0;
  const quint64 base = hex ? 16 : 10;
  for (; i < n; ++i) {
    // toInt answers 0 for a character that is no hex digit, and a letter digit is worth at least
    // 10, so d > 0 below tells them apart.
    const int d = hex ? QStringView(s).mid(i, 1).toInt(nullptr, 16) : -1;
    const QChar c = s.at(i);
    int digit;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      digit = c.unicode() - '0';
    else if (hex && c.isLetter() && c.unicode() < 128 && d > 0)
      digit = d;
    else
      return false;
    // Tested before multiplying, since unsigned arithmetic would wrap without notice. The quotient
    // is the largest magnitude that can still take this digit.
    if (magnitude > (std::numeric_limits<quint64>::max() - digit) / base)
      return false;
    magnitude = magnitude * base + digit;
  }
  return true;
}

} // namespace

bool TryStrToInt64(const QString &s, qint64 &value) {
  bool negative, hex;
  quint64 m;
  if (!ParseInteger(s, negative, hex, m))
    return false;
  if (hex) {
    // Hex text gives a bit pattern and may fill all 64 bits: "$FFFFFFFFFFFFFFFF" is -1.
    const qint64 v = static_cast<qint64>(m);
    value = negative ? -v : v;
    return true;
  }
  if (negative) {
    // The negative side reaches one further than the positive. Subtracting from zero in unsigned
    // arithmetic then gives even the lowest value without signed overflow.
    if (m > quint64(std::numeric_limits<qint64>::max()) + 1)
      return false;
    value = static_cast<qint64>(0 - m);
  } else {
    if (m > quint64(std::numeric_limits<qint64>::max()))
      return false;
    value = static_cast<qint64>(m);
  }
  return true;
}

bool TryStrToInt(const QString &s, int &value) {
  bool negative, hex;
  quint64 m;
  if (!ParseInteger(s, negative, hex, m))
    return false;
  if (hex) {
    // Hex fills 32 bits as a pattern, so "$FFFFFFFF" is -1; a larger number is refused.
    if (m > 0xFFFFFFFFull)
      return false;
    const qint32 v = static_cast<qint32>(static_cast<quint32>(m));
    value = negative ? -v : v;
    return true;
  }
  if (negative ? m > 2147483648ull : m > 2147483647ull)
    return false;
  // Negated in 64 bits, because the magnitude 2147483648 does not fit an int until it has its
  // sign.
  value = static_cast<int>(negative ? -static_cast<qint64>(m) : static_cast<qint64>(m));
  return true;
}

int StrToInt(const QString &s) {
  int v;
  if (!TryStrToInt(s, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

int StrToIntDef(const QString &s, int defaultValue) {
  int v;
  return TryStrToInt(s, v) ? v : defaultValue;
}

qint64 StrToInt64(const QString &s) {
  qint64 v;
  if (!TryStrToInt64(s, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

qint64 StrToInt64Def(const QString &s, qint64 defaultValue) {
  qint64 v;
  return TryStrToInt64(s, v) ? v : defaultValue;
}

QString IntToStr(qint64 value) {
  return QString::number(value);
}

// A negative value shows its 64-bit pattern, so -1 gives sixteen F. The digits argument is a least
// width and cuts nothing.
QString IntToHex(qint64 value, int digits) {
  return QString::number(static_cast<quint64>(value), 16)
      .toUpper()
      .rightJustified(digits, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void FormatError(const QString &format) {
  throw EConvertError(
      QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

bool VariantToInt(const QVariant &v, qint64 &out) {
  bool ok = false;
  out = v.toLongLong(&ok);
  return ok;
}

} // namespace

QString Format(const QString &format, const TVarRecList &args) {
  return Format(format, args, FormatSettings);
}

// Walks the format once, with i as the read position shared by the lambdas. Arguments are taken in
// order through argIndex; an index moves it, counted from 0, and later items go on from there:
// "%1:s %s" takes arguments 1 and 2. An argument that is missing or of the wrong kind raises
// EConvertError.
QString Format(const QString &format, const TVarRecList &args, const TFormatSettings &fs) {
  QString out;
  int argIndex = 0;
  const int n = format.size();
  int i = 0;
  auto nextArg = [&]() -> const TVarRec & {
    if (argIndex < 0 || argIndex >= args.size())
      throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
    return args.at(argIndex++);
  };
  // Answers false and leaves value alone when no number stands at i. A "*" uses up an argument, so
  // "%*.*f" takes the width, the precision and then the value.
  auto readNumber = [&](int &value) -> bool { // digits or "*"
    if (i < n && format.at(i) == QLatin1Char('*')) {
      ++i;
      const TVarRec &a = nextArg();
      qint64 v;
      if (a.Kind() == TVarRec::vkInteger || a.Kind() == TVarRec::vkInt64)
        v = a.AsInteger();
      else if (!(a.Kind() == TVarRec::vkVariant && VariantToInt(a.AsVariant(), v)))
        FormatError(format);
      value = int(v);
      return true;
    }
    if (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
      value = 0;
      while (i < n && format.at(i).unicode() >= '0' && format.at(i).unicode() <= '9') {
        value = value * 10 + (format.at(i).unicode() - '0');
        // Checked after each digit, so that value * 10 stays well inside an int.
        if (value > 1000000)
          FormatError(format);
        ++i;
      }
      return true;
    }
    return false;
  };

  while (i < n) {
    const QChar c = format.at(i);
    if (c != QLatin1Char('%')) {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= n)
      FormatError(format);
    if (format.at(i) == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    // [index ":"]
    {
      // Digits here may be an index or a width, and only a ":" behind them tells which. Without it
      // the position goes back and they are read again as the width, as in "%5d". A "*" is kept
      // out because reading it would use up an argument.
      const int save = i;
      int index;
      if (i < n && format.at(i) != QLatin1Char('*') && readNumber(index) && i < n &&
          format.at(i) == QLatin1Char(':')) {
        argIndex = index;
        ++i;
      } else {
        i = save;
      }
    }
    bool left = false;
    if (i < n && format.at(i) == QLatin1Char('-')) {
      left = true;
      ++i;
    }
    int width = -1;
    readNumber(width);
    // -1 stands for no width. A "*" argument may bring a negative width, which asks for left
    // alignment: -8 becomes left with width 8.
    if (width < 0) {
      left = left || width < -1;
      width = width < -1 ? -width : -1;
    }
    int prec = -1;
    if (i < n && format.at(i) == QLatin1Char('.')) {
      ++i;
      // A point without digits means precision 0. Without the point prec stays -1, and each type
      // applies its own default.
      if (!readNumber(prec))
        prec = 0;
    }
    if (i >= n)
      FormatError(format);
    const char type = char(format.at(i).toLower().unicode());
    ++i;
    const TVarRec &a = nextArg();
    QString text;
    switch (type) {
    case 'd':
    case 'u':
    case 'x': {
      qint64 v;
      // A 32-bit argument keeps its size in "%x" and "%u", so -1 gives FFFFFFFF and 4294967295
      // instead of the 64-bit pattern. A variant counts as 32-bit when its value fits.
      bool is32 = a.Kind() == TVarRec::vkInteger;
      if (a.Kind() == TVarRec::vkInteger || a.Kind() == TVarRec::vkInt64)
        v = a.AsInteger();
      else if (a.Kind() == TVarRec::vkVariant && VariantToInt(a.AsVariant(), v))
        is32 = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
      else
        FormatError(format);
      bool negative = false;
      if (type == 'd') {
        negative = v < 0;
        // The unsigned subtraction also yields the magnitude of the lowest qint64, which has no
        // positive counterpart.
        text = QString::number(negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v));
      } else {
        const quint64 u = is32 ? quint64(quint32(v)) : quint64(v);
        text = type == 'u' ? QString::number(u) : QString::number(u, 16).toUpper();
      }
      // For integers the precision is the least number of digits. The sign goes on afterwards, so
      // "%.5d" of -42 gives -00042.
      if (prec > text.size())
        text = text.rightJustified(prec, QLatin1Char('0'));
      if (negative)
        text.prepend(QLatin1Char('-'));
      break;
    }
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm': {
      double v;
      if (a.Kind() == TVarRec::vkExtended) {
        v = a.AsFloat();
      } else if (a.Kind() == TVarRec::vkVariant && a.AsVariant().canConvert<double>()) {
        bool ok = false;
        v = a.AsVariant().toDouble(&ok);
        if (!ok)
          FormatError(format);
      } else {
        FormatError(format);
      }
      switch (type) {
      case 'e':
        text = FloatToStrF(v, ffExponent, (prec < 0 || prec > 15) ? 15 : prec, 3, fs);
        break;
      case 'g':
        text = FloatToStrF(v, ffGeneral, (prec < 0 || prec > 15) ? 15 : prec, 3, fs);
        break;
      case 'f':
        // The fixed forms take prec as the number of decimals, 2 when left out, or
        // CurrencyDecimals for "m".
        text = FloatToStrF(v, ffFixed, 18, prec < 0 ? 2 : prec, fs);
        break;
      case 'n':
        text = FloatToStrF(v, ffNumber, 18, prec < 0 ? 2 : prec, fs);
        break;
      default:
        text = FloatToStrF(v, ffCurrency, 18, prec < 0 ? fs.CurrencyDecimals : prec, fs);
        break;
      }
      break;
    }
    case 's':
      if (a.Kind() == TVarRec::vkString || a.Kind() == TVarRec::vkChar)
        text = a.AsString();
      else if (a.Kind() == TVarRec::vkVariant)
        text = a.AsVariant().toString();
      else
        FormatError(format);
      // For text the precision is the most characters kept: "%.3s" of "abcdef" gives "abc".
      if (prec >= 0 && prec < text.size())
        text.truncate(prec);
      break;
    case 'p':
      if (a.Kind() != TVarRec::vkPointer)
        FormatError(format);
      text = QString::number(reinterpret_cast<quintptr>(a.AsPointer()), 16)
                 .toUpper()
                 .rightJustified(int(sizeof(void *) * 2), QLatin1Char('0'));
      break;
    default:
      FormatError(format);
    }
    // The width only pads; a longer text passes whole.
    if (width > text.size())
      text = left ? text.leftJustified(width, QLatin1Char(' '))
                  : text.rightJustified(width, QLatin1Char(' '));
    out += text;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Booleans and strings

QString BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs)
    return value ? QStringLiteral("True") : QStringLiteral("False");
  // TryStrToBool reads these back too, since it takes any nonzero number as true.
  return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// Accepts the two words in any letter case, and otherwise a number read with the shared settings:
// "0" is false, "-1" and "2" are true. On failure value stays as it was.
bool TryStrToBool(const QString &s, bool &value) {
  const QString t = s.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    value = true;
    return true;
  }
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    value = false;
    return true;
  }
  double d;
  if (TryStrToFloat(t, d)) {
    value = d != 0;
    return true;
  }
  return false;
}

bool StrToBool(const QString &s) {
  bool v;
  if (!TryStrToBool(s, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
  return v;
}

bool StrToBoolDef(const QString &s, bool defaultValue) {
  bool v;
  return TryStrToBool(s, v) ? v : defaultValue;
}

// Strips every character up to and including the space, so tabs, line ends and other control
// characters go too, while a no-break space stays.
QString TrimLeft(const QString &s) {
  int i = 0;
  while (i < s.size() && s.at(i) <= QLatin1Char(' '))
    ++i;
  return s.mid(i);
}

QString TrimRight(const QString &s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1) <= QLatin1Char(' '))
    --n;
  return s.left(n);
}

QString Trim(const QString &s) {
  return TrimLeft(TrimRight(s));
}
QString UpperCase(const QString &s) {
  return s.toUpper();
}
QString LowerCase(const QString &s) {
  return s.toLower();
}
int CompareStr(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseSensitive);
}
int CompareText(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive);
}
bool SameText(const QString &a, const QString &b) {
  return CompareText(a, b) == 0;
}

// Inner quotes are doubled so that AnsiExtractQuotedStr can tell them from the closing one: it's
// becomes 'it''s'.
QString AnsiQuotedStr(const QString &s, QChar quote) {
  QString out(quote);
  for (QChar c : s) {
    out += c;
    if (c == quote)
      out += c;
  }
  out += quote;
  return out;
}

QString QuotedStr(const QString &s) {
  return AnsiQuotedStr(s, QLatin1Char('\''));
}

// pos must stand on the opening quote; if not, it does not move. Only pos tells that case from an
// empty quoted text, where it moves on by two. Without a closing quote the rest of the text is
// taken.
QString AnsiExtractQuotedStr(const QString &s, int &pos, QChar quote) {
  if (pos < 0 || pos >= s.size() || s.at(pos) != quote)
    return QString();
  QString out;
  int i = pos + 1;
  while (i < s.size()) {
    if (s.at(i) == quote) {
      if (i + 1 < s.size() && s.at(i + 1) == quote) {
        out += quote;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    out += s.at(i);
    ++i;
  }
  pos = i;
  return out;
}

QString AnsiDequotedStr(const QString &s, QChar quote) {
  int pos = 0;
  if (s.isEmpty() || s.at(0) != quote)
    return s;
  // pos shows how far the quoted part reaches: for 'a'b it stops at 3 of 4 characters, and the
  // text is returned unchanged.
  const QString out = AnsiExtractQuotedStr(s, pos, quote);
  // Only a text that is quoted as a whole loses its quotes.
  if (pos != s.size() || s.size() < 2 || s.at(s.size() - 1) != quote)
    return s;
  return out;
}

// ---------------------------------------------------------------------------
// File names

namespace {
int LastDelimiter(const QString &s) {
  // Gives -1 when there is no "/", so that the + 1 of the callers makes the whole text the file
  // name and the path empty.
  return s.lastIndexOf(QLatin1Char('/'));
}
} // namespace

QString ExtractFileName(const QString &fileName) {
  return fileName.mid(LastDelimiter(fileName) + 1);
}

QString ExtractFilePath(const QString &fileName) {
  return fileName.left(LastDelimiter(fileName) + 1);
}

// The dot must lie behind the last "/", so "/etc/conf.d/hosts" has no extension. The result keeps
// its dot, and ".profile" counts as extension as a whole.
QString ExtractFileExt(const QString &fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot > LastDelimiter(fileName) ? fileName.mid(dot) : QString();
}

// The new extension has to bring its own dot. A name without one just gets it appended, and an
// empty extension removes the old one.
QString ChangeFileExt(const QString &fileName, const QString &extension) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  return (dot > LastDelimiter(fileName) ? fileName.left(dot) : fileName) + extension;
}

QString IncludeTrailingPathDelimiter(const QString &path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString &path) {
  // The root "/" stays, since nothing would be left of it; from a longer path one slash is
  // removed.
  return (path.size() > 1 && path.endsWith(QLatin1Char('/'))) ? path.left(path.size() - 1) : path;
}

bool FileExists(const QString &fileName) {
  const QFileInfo fi(fileName);
  // Whatever exists and is no directory counts, devices and pipes included. Links are followed, so
  // one with a missing target does not.
  return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString &path) {
  return QFileInfo(path).isDir();
}

QString Utf8ToText(QByteArrayView bytes) {
  QString text = QString::fromUtf8(bytes);
  // fromUtf8 drops a leading byte order mark; it is put back so that the text still shows that the
  // bytes had one.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    text.prepend(QChar(0xFEFF));
  return text;
}
