#include "importlib/Infeed3Utils.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cmath>

const char *const ShortMonthNamesEn[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const LongMonthNamesEn[12] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};

namespace {

const int CharsetCodePages[ZfdCharsetTypeCount] = {
    0,     1252, -1,    20127, 850,   852,   866,  1250, 1251,  1256,  1257,  -1,    -1,   28597,
    28598, -1,   -1,    20866, 21866, 870,   1026, -1,   10029, 10000, 20107, 65001, 1200, 12000,
    28593, -1,   -1,    -1,    28595, 28596, 1026, 1254, 1255,  1258,  437,   500,   737,  855,
    856,   857,  860,   862,   863,   864,   865,  869,  874,   875,   871,   950,   949,  949,
    936,   932,  28599, 28594, -1,    1252,  1253, 775,  858,   943,   874,   936};

QByteArray IconvName(int CodePage) {
  switch (CodePage) {
  case 65001:
    return "UTF-8";
  case 1200:
    return "UTF-16LE";
  case 1201:
    return "UTF-16BE";
  case 12000:
    return "UTF-32LE";
  case 12001:
    return "UTF-32BE";
  case 20127:
    return "ASCII";
  case 20866:
    return "KOI8-R";
  case 21866:
    return "KOI8-U";
  case 10000:
    return "MACINTOSH";
  case 10029:
    return "MAC-CENTRALEUROPE";
  case 20107:
    return "SEN_850200_B";
  case 28591:
  case 28592:
  case 28593:
  case 28594:
  case 28595:
  case 28596:
  case 28597:
  case 28598:
  case 28599:
    return "ISO-8859-" + QByteArray::number(CodePage - 28590);
  case 500:
  case 856:
  case 858:
  case 870:
  case 871:
  case 875:
  case 943:
  case 1026:
    return "IBM" + QByteArray::number(CodePage);
  default:
    return "CP" + QByteArray::number(CodePage);
  }
}

// One conversion through iconv; unconvertible input becomes "?" (or U+FFFD
// when decoding) rather than ending the conversion.
QByteArray Convert(const QByteArray &Input, const QByteArray &From, const QByteArray &To,
                   const QByteArray &Replacement) {
  iconv_t cd = iconv_open(To.constData(), From.constData());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return QByteArray();
  QByteArray out;
  out.reserve(Input.size() * 2 + 16);
  char *in = const_cast<char *>(Input.constData());
  size_t inLeft = static_cast<size_t>(Input.size());
  char buffer[4096];
  while (inLeft > 0) {
    char *outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG)
        continue;
      // EILSEQ or EINVAL: skip one unit of input and mark the loss.
      const size_t unit = From.startsWith("UTF-16") ? 2 : From.startsWith("UTF-32") ? 4 : 1;
      const size_t skip = std::min(unit, inLeft);
      in += skip;
      inLeft -= skip;
      out.append(Replacement);
    }
  }
  char *outPtr = buffer;
  size_t outLeft = sizeof(buffer);
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
  iconv_close(cd);
  return out;
}

int MonthOfName(const QString &Value, const char *const *Names, int &Length) {
  for (int i = 0; i < 12; ++i) {
    const QString name = QString::fromLatin1(Names[i]);
    if (Value.contains(name, Qt::CaseInsensitive)) {
      Length = static_cast<int>(name.size());
      return i + 1;
    }
  }
  return 0;
}

// A whole number of a piece; when that gives 0, the piece's digits alone.
int PieceNumber(const QString &Piece, bool &HasDigit) {
  const QString digits = DigitsOnly(Piece);
  HasDigit = !digits.isEmpty();
  bool ok = false;
  const int value = Piece.toInt(&ok);
  if (ok && value != 0)
    return value;
  return digits.toInt();
}

QString QtToClassicMask(const QString &Format) {
  // Qt writes months as M and minutes as m; the classic masks use m for
  // both (by position) and n for minutes.
  QString result;
  for (qsizetype i = 0; i < Format.size(); ++i) {
    const QChar c = Format[i];
    if (c == QLatin1Char('M'))
      result += QLatin1Char('m');
    else if (c == QLatin1Char('m'))
      result += QLatin1Char('n');
    else if (c == QLatin1Char('H'))
      result += QLatin1Char('h');
    else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
      result += QStringLiteral("AM/PM");
      if (i + 1 < Format.size() && Format[i + 1].toLower() == QLatin1Char('p'))
        ++i;
    } else
      result += c;
  }
  return result;
}

QChar SeparatorOf(const QString &Format, const QString &Fallback) {
  for (const QChar c : Format)
    if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
      return c;
  return Fallback.isEmpty() ? QChar() : Fallback[0];
}

int CurrentYear() {
  return QDate::currentDate().year();
}

int ExpandYear(int Year, int Digits) {
  if (Digits > 2 || Year >= 100)
    return Year;
  // Two-digit years fall in the 100 years ending 50 years after now.
  const int now = CurrentYear();
  const int threshold = now - 50;
  int year = (threshold / 100) * 100 + Year;
  if (year < threshold)
    year += 100;
  return year;
}

bool ParseTimePart(const QString &Text, const TInfeedFormatSettings &Settings, double &Time) {
  QString s = Text.trimmed();
  int pm = -1;
  const QString upper = s.toUpper();
  for (const auto &[tag, isPm] :
       {std::pair{QStringLiteral("AM"), 0}, std::pair{QStringLiteral("PM"), 1},
        std::pair{QStringLiteral("A"), 0}, std::pair{QStringLiteral("P"), 1}}) {
    if (upper.endsWith(tag)) {
      pm = isPm;
      s = s.left(s.size() - tag.size()).trimmed();
      break;
    }
  }
  if (s.isEmpty())
    return false;
  const QChar sep = Settings.TimeSeparator.isNull() ? QLatin1Char(':') : Settings.TimeSeparator;
  QStringList parts = s.split(sep);
  if (parts.size() > 3)
    return false;
  int msec = 0;
  if (parts.size() == 3) {
    QString sec = parts[2];
    const qsizetype dot = sec.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    if (dot >= 0) {
      QString ms = sec.mid(dot + 1);
      sec = sec.left(dot);
      if (ms.isEmpty() || ms.size() > 3)
        return false;
      bool ok = false;
      msec = ms.leftJustified(3, QLatin1Char('0')).toInt(&ok);
      if (!ok)
        return false;
    }
    parts[2] = sec;
  }
  int values[3] = {0, 0, 0};
  for (qsizetype i = 0; i < parts.size(); ++i) {
    bool ok = false;
    const QString piece = parts[i].trimmed();
    if (piece.isEmpty())
      return false;
    values[i] = piece.toInt(&ok);
    if (!ok || values[i] < 0)
      return false;
  }
  if (parts.size() == 1 && pm < 0)
    return false; // a bare number is not a time
  int hour = values[0];
  if (pm >= 0) {
    if (hour < 1 || hour > 12)
      return false;
    if (pm == 1 && hour < 12)
      hour += 12;
    else if (pm == 0 && hour == 12)
      hour = 0;
  }
  return TryEncodeImportTime(hour, values[1], values[2], msec, Time);
}

bool ParseDatePart(const QString &Text, const TInfeedFormatSettings &Settings, double &Date) {
  const QChar sep = Settings.DateSeparator.isNull() ? QLatin1Char('/') : Settings.DateSeparator;
  const QStringList parts = Text.trimmed().split(sep);
  if (parts.size() < 2 || parts.size() > 3)
    return false;
  int values[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString piece = parts[i].trimmed();
    bool ok = false;
    values[i] = piece.toInt(&ok);
    digits[i] = static_cast<int>(piece.size());
    if (!ok || piece.isEmpty() || values[i] < 0)
      return false;
  }
  // Order of day, month and year by the short date format.
  QString order;
  for (const QChar c : Settings.ShortDateFormat.toLower()) {
    if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) &&
        !order.contains(c))
      order += c;
  }
  if (order.size() != 3)
    order = QStringLiteral("mdy");
  int year = CurrentYear(), month = 0, day = 0;
  if (parts.size() == 2) {
    order.remove(QLatin1Char('y'));
    for (int i = 0; i < 2; ++i)
      (order[i] == QLatin1Char('d') ? day : month) = values[i];
  } else {
    for (int i = 0; i < 3; ++i) {
      if (order[i] == QLatin1Char('d'))
        day = values[i];
      else if (order[i] == QLatin1Char('m'))
        month = values[i];
      else
        year = ExpandYear(values[i], digits[i]);
    }
  }
  return TryEncodeImportDate(year, month, day, Date);
}

} // namespace

int SystemAnsiCodePage() {
  return 1252;
}
int SystemOemCodePage() {
  return 437;
}

int CharsetCodePage(TZfdCharsetType Charset) {
  if (Charset == ctWinDefined)
    return SystemAnsiCodePage();
  if (Charset < 0 || Charset >= ZfdCharsetTypeCount)
    return -1;
  return CharsetCodePages[Charset];
}

QByteArray TextToCodePage(const QString &Text, int CodePage) {
  if (CodePage == 65001)
    return Text.toUtf8();
  QByteArray utf16(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
  return Convert(utf16, "UTF-16LE", IconvName(CodePage), "?");
}

QString CodePageToText(const QByteArray &Bytes, int CodePage) {
  if (CodePage == 65001)
    return QString::fromUtf8(Bytes);
  const QByteArray utf16 = Convert(Bytes, IconvName(CodePage), "UTF-16LE", "\xFD\xFF");
  return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}

TInfeedFormatSettings TInfeedFormatSettings::SystemDefault() {
  const QLocale locale = QLocale::system();
  TInfeedFormatSettings s;
  s.DecimalSeparator =
      locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint()[0];
  s.ThousandSeparator =
      locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator()[0];
  s.ShortDateFormat = QtToClassicMask(locale.dateFormat(QLocale::ShortFormat));
  s.LongDateFormat = QtToClassicMask(locale.dateFormat(QLocale::LongFormat));
  s.ShortTimeFormat = QtToClassicMask(locale.timeFormat(QLocale::ShortFormat));
  s.LongTimeFormat = QtToClassicMask(locale.timeFormat(QLocale::LongFormat));
  // Long time formats of some locales carry a zone name; the classic form has none.
  s.LongTimeFormat =
      s.LongTimeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*"))).trimmed();
  s.DateSeparator = SeparatorOf(s.ShortDateFormat, QStringLiteral("/"));
  s.TimeSeparator = SeparatorOf(s.ShortTimeFormat, QStringLiteral(":"));
  // In the classic form "/" and ":" stand for the separators.
  if (!s.DateSeparator.isNull())
    s.ShortDateFormat.replace(s.DateSeparator, QLatin1Char('/'));
  if (!s.TimeSeparator.isNull()) {
    s.ShortTimeFormat.replace(s.TimeSeparator, QLatin1Char(':'));
    s.LongTimeFormat.replace(s.TimeSeparator, QLatin1Char(':'));
  }
  return s;
}

bool TryEncodeImportDate(int Year, int Month, int Day, double &DateTime) {
  const QDate date(Year, Month, Day);
  if (Year < 1 || Year > 9999 || !date.isValid())
    return false;
  DateTime = static_cast<double>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
  return true;
}

bool TryEncodeImportTime(int Hour, int Minute, int Second, int MSec, double &Time) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MSec < 0 ||
      MSec > 999)
    return false;
  Time = (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MSec) / 86400000.0;
  return true;
}

double EncodeImportDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                            int MSec) {
  double date = 0, time = 0;
  if (!TryEncodeImportDate(Year, Month, Day, date) ||
      !TryEncodeImportTime(Hour, Minute, Second, MSec, time))
    return 0;
  return date + time;
}

QDateTime ImportDateTimeToQDateTime(double DateTime) {
  double days = std::floor(DateTime);
  qint64 msecs = std::llround((DateTime - days) * 86400000.0);
  if (msecs >= 86400000) {
    days += 1;
    msecs -= 86400000;
  }
  const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), Qt::UTC);
}

double QDateTimeToImportDateTime(const QDateTime &DateTime) {
  const QDate date = DateTime.date();
  const QTime time = DateTime.time();
  double result = static_cast<double>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
  return result + time.msecsSinceStartOfDay() / 86400000.0;
}

QString FormatImportDateTime(const QString &Mask, double DateTime,
                             const TInfeedFormatSettings &Settings) {
  const QDateTime dt = ImportDateTimeToQDateTime(DateTime);
  const QDate d = dt.date();
  const QTime t = dt.time();
  const QString m = Mask;
  QString out;
  bool lastWasHour = false;
  const bool hasAmPm = m.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive) ||
                       m.contains(QStringLiteral("a/p"), Qt::CaseInsensitive) ||
                       m.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
  auto count = [&](qsizetype i, QChar c) {
    qsizetype n = 0;
    while (i + n < m.size() && m[i + n].toLower() == c)
      ++n;
    return n;
  };
  for (qsizetype i = 0; i < m.size();) {
    const QChar c = m[i];
    const QChar lc = c.toLower();
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      qsizetype j = m.indexOf(c, i + 1);
      if (j < 0)
        j = m.size();
      out += m.mid(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    if (lc == QLatin1Char('a')) {
      const bool pm = t.hour() >= 12;
      if (m.mid(i, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) == 0) {
        const QString tag = pm ? QStringLiteral("pm") : QStringLiteral("am");
        out += m[i].isUpper() ? tag.toUpper() : tag;
        i += 5;
        continue;
      }
      if (m.mid(i, 3).compare(QStringLiteral("a/p"), Qt::CaseInsensitive) == 0) {
        const QString tag = pm ? QStringLiteral("p") : QStringLiteral("a");
        out += m[i].isUpper() ? tag.toUpper() : tag;
        i += 3;
        continue;
      }
      if (m.mid(i, 4).compare(QStringLiteral("ampm"), Qt::CaseInsensitive) == 0) {
        out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
        i += 4;
        continue;
      }
    }
    const qsizetype n = count(i, lc);
    if (lc == QLatin1Char('y')) {
      out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                    : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
      lastWasHour = false;
    } else if (lc == QLatin1Char('m')) {
      if (lastWasHour && n <= 2) {
        out += n == 1 ? QString::number(t.minute())
                      : QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
      } else if (n == 1)
        out += QString::number(d.month());
      else if (n == 2)
        out += QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
      else if (n == 3)
        out += QString::fromLatin1(ShortMonthNamesEn[d.month() - 1]);
      else
        out += QString::fromLatin1(LongMonthNamesEn[d.month() - 1]);
      lastWasHour = false;
    } else if (lc == QLatin1Char('d')) {
      static const char *days[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                    "Friday", "Saturday", "Sunday"};
      if (n == 1)
        out += QString::number(d.day());
      else if (n == 2)
        out += QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
      else if (n == 3)
        out += QString::fromLatin1(days[d.dayOfWeek() - 1]).left(3);
      else
        out += QString::fromLatin1(days[d.dayOfWeek() - 1]);
      lastWasHour = false;
    } else if (lc == QLatin1Char('h')) {
      int hour = t.hour();
      if (hasAmPm) {
        hour %= 12;
        if (hour == 0)
          hour = 12;
      }
      out += n == 1 ? QString::number(hour)
                    : QString::number(hour).rightJustified(2, QLatin1Char('0'));
      lastWasHour = true;
    } else if (lc == QLatin1Char('n')) {
      out += n == 1 ? QString::number(t.minute())
                    : QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
      lastWasHour = false;
    } else if (lc == QLatin1Char('s')) {
      out += n == 1 ? QString::number(t.second())
                    : QString::number(t.second()).rightJustified(2, QLatin1Char('0'));
      lastWasHour = false;
    } else if (lc == QLatin1Char('z')) {
      out += n >= 3 ? QString::number(t.msec()).rightJustified(3, QLatin1Char('0'))
                    : QString::number(t.msec());
      lastWasHour = false;
    } else if (c == QLatin1Char('/')) {
      out += Settings.DateSeparator.isNull() ? QChar(QLatin1Char('/')) : Settings.DateSeparator;
    } else if (c == QLatin1Char(':')) {
      out += Settings.TimeSeparator.isNull() ? QChar(QLatin1Char(':')) : Settings.TimeSeparator;
    } else {
      out += m.mid(i, n > 0 ? n : 1);
    }
    i += n > 0 ? n : 1;
  }
  return out;
}

bool TryStrToImportDateTime(const QString &Text, double &DateTime,
                            const TInfeedFormatSettings &Settings) {
  const QString s = Text.trimmed();
  if (s.isEmpty())
    return false;
  double date = 0, time = 0;
  if (ParseDatePart(s, Settings, date)) {
    DateTime = date;
    return true;
  }
  if (ParseTimePart(s, Settings, time)) {
    DateTime = time;
    return true;
  }
  // Date, blanks, time.
  const qsizetype blank = s.indexOf(QLatin1Char(' '));
  if (blank > 0 && ParseDatePart(s.left(blank), Settings, date)) {
    const QString rest = s.mid(blank + 1).trimmed();
    QString timeText = rest;
    // A time of one number followed by AM/PM is still a time.
    if (ParseTimePart(timeText, Settings, time)) {
      DateTime = date + time;
      return true;
    }
  }
  return false;
}

bool TryStrToImportFloat(const QString &Text, double &Value,
                         const TInfeedFormatSettings &Settings) {
  QString s = Text.trimmed();
  if (s.isEmpty())
    return false;
  const QChar dec =
      Settings.DecimalSeparator.isNull() ? QLatin1Char('.') : Settings.DecimalSeparator;
  if (dec != QLatin1Char('.')) {
    if (s.contains(QLatin1Char('.')))
      return false;
    s.replace(dec, QLatin1Char('.'));
  }
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  if (!number.match(s).hasMatch())
    return false;
  bool ok = false;
  Value = s.toDouble(&ok);
  return ok && std::isfinite(Value);
}

QChar ListSeparatorChar() {
  // Qt has no list separator of its own; the locales that write a decimal
  // comma separate lists by ";".
  const QLocale locale = QLocale::system();
  if (locale.decimalPoint() == QStringLiteral(","))
    return QLatin1Char(';');
  return QLatin1Char(',');
}

QString CharCodeToText(int Code) {
  if (Code >= '!' && Code <= 127)
    return QString(QChar(Code));
  return QLatin1Char('#') + QString::number(Code);
}

QString CharCodeToText(char Code) {
  return CharCodeToText(static_cast<int>(static_cast<uchar>(Code)));
}

int TextToCharCodeDef(const QString &Text, int Default) {
  if (Text.isEmpty())
    return Default;
  if (Text.size() == 1)
    return Text[0].unicode();
  if (Text[0] == QLatin1Char('#')) {
    bool ok = false;
    const int code = Text.mid(1).toInt(&ok);
    return ok ? code : 0;
  }
  return Default;
}

char TextToAnsiCharDef(const QString &Text, char Default) {
  if (Text.isEmpty())
    return Default;
  if (Text.size() == 1)
    return static_cast<char>(Text[0].unicode() & 0xFF);
  if (Text[0] == QLatin1Char('#')) {
    bool ok = false;
    const int code = Text.mid(1).toInt(&ok);
    return ok ? static_cast<char>(code & 0xFF) : '\0';
  }
  return Default;
}

QString RemoveThousandSeparators(const QString &Text, const TInfeedFormatSettings &Settings) {
  if (Settings.ThousandSeparator.isNull())
    return Text;
  QString s = Text;
  s.remove(Settings.ThousandSeparator);
  return s;
}

QString DigitsOnly(const QString &Text) {
  QString s;
  for (const QChar c : Text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      s += c;
  return s;
}

QString StripNumericSpaces(const QString &Text) {
  return RemoveSpaces(Text);
}

QString RemoveSpaces(const QString &Text) {
  QString s = Text;
  s.remove(QLatin1Char(' '));
  return s;
}

int ColLettersToNumber(const QString &Letters) {
  const qsizetype n = Letters.size();
  if (n == 0 || n > 3)
    return 0;
  const int a = Letters[0].unicode();
  if (n == 1)
    return a - 64;
  const int b = Letters[1].unicode();
  if (n == 2)
    return 26 * a + b - 1728;
  const int c = Letters[2].unicode();
  return 676 * a + 26 * b + c - 44992;
}

void ExpandTabs(QString &Text) {
  QString out;
  out.reserve(Text.size());
  for (const QChar c : Text) {
    if (c == QLatin1Char('\t')) {
      const qsizetype p = out.size() + 1;
      out += QString(8 - ((p - 1) % 8), QLatin1Char(' '));
    } else
      out += c;
  }
  Text = out;
}

QString StrToHexText(const QString &Text) {
  QString out;
  out.reserve(Text.size() * 2);
  for (const QChar c : Text)
    out += QString::number(c.unicode() & 0xFF, 16).rightJustified(2, QLatin1Char('0'));
  return out;
}

bool HexTextToStr(const QString &Hex, QString &Text) {
  Text.clear();
  if (Hex.size() % 2 != 0)
    return false;
  QString out;
  for (qsizetype i = 0; i < Hex.size(); i += 2) {
    bool ok = false;
    const QString pair = Hex.mid(i, 2);
    for (const QChar c : pair)
      if (!isxdigit(c.unicode() < 128 ? c.unicode() : 'x'))
        return false;
    const int code = pair.toInt(&ok, 16);
    if (!ok)
      return false;
    out += QChar(code);
  }
  Text = out;
  return true;
}

QString Base64DecodeText(const QString &Text) {
  return AnsiToText(QByteArray::fromBase64(TextToAnsi(Text)));
}

QString Base64EncodeText(const QString &Text) {
  return AnsiToText(TextToAnsi(Text).toBase64());
}

QString FileToBase64Text(const QString &FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromLatin1(file.readAll().toBase64());
}

void ClearAnsiText(QByteArray &S) {
  S.clear();
}

QString WideFormatText(const QString &Format, const QVariantList &Args) {
  QString out;
  int next = 0;
  for (qsizetype i = 0; i < Format.size(); ++i) {
    const QChar c = Format[i];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (i + 1 < Format.size() && Format[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    auto readNumber = [&](int &value) {
      bool any = false;
      value = 0;
      if (j < Format.size() && Format[j] == QLatin1Char('*')) {
        value = next < Args.size() ? Args[next++].toInt() : 0;
        ++j;
        return true;
      }
      while (j < Format.size() && Format[j].isDigit()) {
        value = value * 10 + Format[j].digitValue();
        ++j;
        any = true;
      }
      return any;
    };
    int index = -1, width = -1, precision = -1, number = 0;
    bool left = false;
    const qsizetype start = j;
    if (readNumber(number) && j < Format.size() && Format[j] == QLatin1Char(':')) {
      index = number;
      ++j;
    } else
      j = start;
    if (j < Format.size() && Format[j] == QLatin1Char('-')) {
      left = true;
      ++j;
    }
    if (readNumber(number))
      width = number;
    if (j < Format.size() && Format[j] == QLatin1Char('.')) {
      ++j;
      readNumber(number);
      precision = number;
    }
    if (j >= Format.size()) {
      out += Format.mid(i);
      break;
    }
    if (index >= 0)
      next = index;
    const QVariant arg = next < Args.size() ? Args[next] : QVariant();
    ++next;
    QString piece;
    switch (Format[j].toLower().unicode()) {
    case 'd':
      piece = QString::number(arg.toLongLong());
      if (precision > 0) {
        const bool negative = piece.startsWith(QLatin1Char('-'));
        QString digits = negative ? piece.mid(1) : piece;
        piece = (negative ? QStringLiteral("-") : QString()) +
                digits.rightJustified(precision, QLatin1Char('0'));
      }
      break;
    case 'u':
      piece = QString::number(arg.toULongLong());
      break;
    case 'x':
      piece = QString::number(arg.toULongLong(), 16).toUpper();
      if (precision > 0)
        piece = piece.rightJustified(precision, QLatin1Char('0'));
      break;
    case 'f':
    case 'n':
      piece = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
      break;
    case 'e':
      piece = QString::number(arg.toDouble(), 'E', precision < 0 ? 15 : precision);
      break;
    case 'g':
      piece = QString::number(arg.toDouble(), 'g', precision < 0 ? 15 : precision);
      break;
    default: // s
      piece = arg.toString();
      if (precision >= 0)
        piece = piece.left(precision);
      break;
    }
    if (width > piece.size())
      piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
    out += piece;
    i = j;
  }
  return out;
}

int WideCompareStr(const QString &S1, const QString &S2) {
  return QString::compare(S1, S2);
}
int WideCompareText(const QString &S1, const QString &S2) {
  return QString::compare(S1, S2, Qt::CaseInsensitive);
}
bool WideSameText(const QString &S1, const QString &S2) {
  return WideCompareText(S1, S2) == 0;
}
QString WideUpperCase(const QString &S) {
  return S.toUpper();
}
QString WideLowerCase(const QString &S) {
  return S.toLower();
}

int WidePos(const QString &SubText, const QString &Text) {
  if (SubText.isEmpty() || Text.isEmpty())
    return 0;
  return static_cast<int>(Text.indexOf(SubText)) + 1;
}

void WideInsert(const QString &Source, QString &Text, int Index) {
  Text.insert(std::clamp<qsizetype>(Index - 1, 0, Text.size()), Source);
}

void WideDelete(QString &Text, int Index, int Count) {
  if (Index < 1 || Index > Text.size() || Count <= 0)
    return;
  Text.remove(Index - 1, Count);
}

QString WideReplaceText(const QString &Text, const QString &Old, const QString &New, int Flags) {
  if (Text.isEmpty() || Old.isEmpty())
    return Text;
  const Qt::CaseSensitivity cs = (Flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (Flags & rfReplaceAll) {
    QString s = Text;
    return s.replace(Old, New, cs);
  }
  const qsizetype at = Text.indexOf(Old, 0, cs);
  if (at < 0)
    return Text;
  QString s = Text;
  return s.replace(at, Old.size(), New);
}

QString WideQuotedStr(const QString &Text, QChar Quote) {
  QString s = Text;
  s.replace(Quote, QString(2, Quote));
  return Quote + s + Quote;
}

QString AddQuotes(const QString &Value, const QString &Left, const QString &Right) {
  return Left + Value + Right;
}

QString RemoveQuotes(const QString &Value, const QString &Left, const QString &Right) {
  QString s = Value;
  if (!Left.isEmpty() && s.startsWith(Left))
    s.remove(0, Left.size());
  if (!Right.isEmpty() && s.endsWith(Right))
    s.chop(Right.size());
  return s;
}

QString UpperFirst(const QString &Text) {
  if (Text.isEmpty())
    return Text;
  return Text.left(1).toUpper() + Text.mid(1).toLower();
}

QString UpperFirstWord(const QString &Text) {
  QString s = Text;
  for (qsizetype i = 0; i < s.size(); ++i)
    if (i == 0 || s[i - 1] == QLatin1Char(' '))
      s[i] = s[i].toUpper();
  return s;
}

QString Dequote(const QString &Text, QChar Quote) {
  if (Text.size() > 1 && Text.front() == Quote && Text.back() == Quote)
    return Text.mid(1, Text.size() - 2);
  return Text;
}

TInfeedFieldCategory FieldTypeCategory(TInfeedFieldType FieldType) {
  using F = TInfeedFieldType;
  switch (FieldType) {
  case F::ftString:
  case F::ftBlob:
  case F::ftMemo:
  case F::ftWideString:
  case F::ftOraBlob:
  case F::ftOraClob:
  case F::ftGuid:
  case F::ftWideMemo:
    return fcString;
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftWord:
  case F::ftAutoInc:
  case F::ftLargeint:
    return fcInteger;
  case F::ftBoolean:
    return fcBoolean;
  case F::ftFloat:
  case F::ftBCD:
  case F::ftFMTBcd:
    return fcFloat;
  case F::ftCurrency:
    return fcCurrency;
  case F::ftDate:
  case F::ftTime:
  case F::ftDateTime:
  case F::ftTimeStamp:
    return fcDateTime;
  case F::ftBytes:
  case F::ftVarBytes:
    return fcBytes;
  default:
    return fcUnknown;
  }
}

bool IsBinaryFieldType(TInfeedFieldType FieldType) {
  using F = TInfeedFieldType;
  switch (FieldType) {
  case F::ftBytes:
  case F::ftVarBytes:
  case F::ftBlob:
  case F::ftGraphic:
  case F::ftParadoxOle:
  case F::ftDBaseOle:
  case F::ftTypedBinary:
  case F::ftArray:
  case F::ftOraBlob:
  case F::ftOraClob:
    return true;
  default:
    return false;
  }
}

double ParseDateTimeByFormat(const QString &Value, const QString &Mask) {
  if (Value.isEmpty() || Mask.size() < 5)
    return 0;
  QString v = Value;
  QString m = Mask.toUpper();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;

  // Takes a piece of Length characters at position P (1-based) of the
  // value; consuming removes the piece's length from the front of the value
  // and the tag's from the front of the mask.
  auto consume = [&](qsizetype pieceLength, qsizetype tagLength) {
    if (v.size() < pieceLength || m.size() < tagLength)
      return false;
    v.remove(0, pieceLength);
    m.remove(0, tagLength);
    return true;
  };
  auto pos = [&](const QString &tag) { return static_cast<int>(m.indexOf(tag)) + 1; };
  auto len = [&] { return static_cast<int>(v.size()); };
  // A numeric part by a two-letter or one-letter tag.
  auto numberPart = [&](QChar letter, int &target, bool zeroAllowed) {
    const QString two(2, letter);
    const QString one(1, letter);
    int p = pos(two);
    qsizetype pieceLength = 0, tagLength = 0;
    if (p >= 1 && p < len()) {
      pieceLength = 2;
      tagLength = 2;
    } else {
      p = pos(one);
      if (p >= 1 && p <= len()) {
        pieceLength = 1;
        tagLength = 1;
      } else
        return false;
    }
    const QString piece = v.mid(p - 1, pieceLength);
    bool hasDigit = false;
    target = PieceNumber(piece, hasDigit);
    if (zeroAllowed ? !hasDigit : target == 0)
      return false;
    return consume(piece.size(), tagLength);
  };

  while (!m.isEmpty()) {
    const QChar c = m[0];
    bool ok = true;
    if (c == QLatin1Char('Y')) {
      int p = pos(QStringLiteral("YYYY"));
      bool hasDigit = false;
      if (p >= 1 && p < len()) {
        const QString piece = v.mid(p - 1, 4);
        year = PieceNumber(piece, hasDigit);
        ok = year != 0 && consume(piece.size(), 4);
      } else if ((p = pos(QStringLiteral("YY"))) >= 1 && p < len()) {
        const QString piece = v.mid(p - 1, 2);
        year = PieceNumber(piece, hasDigit);
        year += year < 70 ? 2000 : 1900;
        ok = consume(piece.size(), 2);
      } else if ((p = pos(QStringLiteral("Y"))) >= 1 && p <= len()) {
        const QString piece = v.mid(p - 1, 1);
        year = PieceNumber(piece, hasDigit) + 2000;
        ok = hasDigit && consume(piece.size(), 1);
      } else
        ok = false;
    } else if (c == QLatin1Char('M')) {
      int p = pos(QStringLiteral("MMMM"));
      int nameLength = 0;
      if (p >= 1 && p < len()) {
        month = MonthOfName(v, LongMonthNamesEn, nameLength);
        if (month == 0)
          return 0;
        ok = consume(nameLength, 4);
      } else if ((p = pos(QStringLiteral("MMM"))) >= 1 && p < len()) {
        month = MonthOfName(v, ShortMonthNamesEn, nameLength);
        if (month == 0)
          return 0;
        ok = consume(nameLength, 3);
      } else
        ok = numberPart(QLatin1Char('M'), month, false);
    } else if (c == QLatin1Char('D')) {
      ok = numberPart(QLatin1Char('D'), day, false);
    } else if (c == QLatin1Char('H')) {
      ok = numberPart(QLatin1Char('H'), hour, true);
    } else if (c == QLatin1Char('N')) {
      ok = numberPart(QLatin1Char('N'), minute, true);
    } else if (c == QLatin1Char('S')) {
      ok = numberPart(QLatin1Char('S'), second, true);
    } else if (c == QLatin1Char('Z')) {
      const QString tag =
          m.contains(QStringLiteral("ZZZ")) ? QStringLiteral("ZZZ") : QStringLiteral("Z");
      const int p = pos(tag);
      if (p < 1 || p >= len())
        return 0;
      const QString piece = v.mid(p - 1, 3);
      bool hasDigit = false;
      msec = PieceNumber(piece, hasDigit);
      ok = hasDigit && consume(piece.size(), tag.size());
    } else if (c == QLatin1Char('A')) {
      QString tag;
      for (const QString &t : {QStringLiteral("AP"), QStringLiteral("A/P"), QStringLiteral("AMPM"),
                               QStringLiteral("AM/PM")})
        if (m.contains(t)) {
          tag = t;
          break;
        }
      if (tag.isEmpty())
        return 0;
      const int p = pos(tag);
      const QString piece = v.mid(p - 1, p < len() ? 2 : 1);
      if (!piece.isEmpty() && piece[0].toUpper() == QLatin1Char('P')) {
        if (hour < 12)
          hour += 12;
      } else if (hour == 12)
        hour = 0;
      ok = consume(piece.size(), tag.size());
    } else {
      ok = !v.isEmpty() && v[0] == c;
      if (ok) {
        v.remove(0, 1);
        m.remove(0, 1);
      }
    }
    if (!ok)
      return 0;
  }

  double date = 0, time = 0;
  if (year != 0 || month != 0 || day != 0) {
    if (!TryEncodeImportDate(year, month, day, date))
      return 0;
  }
  if (!TryEncodeImportTime(hour, minute, second, msec, time))
    return 0;
  return date + time;
}

bool TryParseImportDateTime(const QString &Text, double &DateTime,
                            const TInfeedFormatSettings &Settings) {
  DateTime = 0;
  QString s = Text;
  s.replace(QChar(0x00A0), QLatin1Char(' '));
  double value = 0;
  if (TryStrToImportDateTime(s, value, Settings)) {
    DateTime = value;
    return true;
  }
  value = ParseDateTimeByFormat(s, Settings.ShortDateFormat);
  if (value != 0) {
    DateTime = value;
    return true;
  }
  TInfeedFormatSettings system = TInfeedFormatSettings::SystemDefault();
  system.ShortDateFormat = Settings.ShortDateFormat;
  if (TryStrToImportDateTime(s, value, system)) {
    DateTime = value;
    return true;
  }
  if (TryStrToImportFloat(s, value, Settings)) {
    DateTime = value;
    return true;
  }
  value = ParseDateTimeByFormat(s, QStringLiteral("yyyy-mm-ddThh:nn:ss"));
  if (value > 0) {
    DateTime = value;
    return true;
  }
  return false;
}
