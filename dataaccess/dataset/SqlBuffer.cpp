#include "dataaccess/dataset/SqlBuffer.h"

#include "dataaccess/components/SqlTokens.h"
#include "foundation/storage/Charsets.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

template <class T> T load(const uint8_t *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T> void store(uint8_t *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

QString valueTextForError(const QVariant &Value) {
  if (Value.typeId() == QMetaType::QByteArray)
    return QStringLiteral("(%1 bytes)").arg(Value.toByteArray().size());
  return Value.toString();
}

[[noreturn]] void conversionError(const TFieldDesc *FieldDesc, const QVariant &Value) {
  throw EConvertError(QStringLiteral("'%1' is not a valid value for the column %2")
                          .arg(valueTextForError(Value), FieldDesc->Alias));
}

bool isNumberVariant(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Bool:
    return true;
  default:
    return false;
  }
}

bool isTextVariant(const QVariant &v) {
  return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// An integer from a number or a text; false when it is neither or has a fraction.
bool toInt64(const QVariant &v, qint64 &out) {
  bool ok = false;
  switch (v.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float: {
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18)
      return false;
    out = qint64(d);
    return true;
  }
  case QMetaType::ULongLong:
    if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
      return false;
    out = qint64(v.toULongLong());
    return true;
  case QMetaType::QString:
  case QMetaType::QByteArray:
    out = v.toString().trimmed().toLongLong(&ok);
    return ok;
  default:
    if (!isNumberVariant(v))
      return false;
    out = v.toLongLong(&ok);
    return ok;
  }
}

bool toDouble(const QVariant &v, double &out) {
  bool ok = false;
  if (isTextVariant(v)) {
    const QString text = v.toString().trimmed();
    out = text.toDouble(&ok);
    if (!ok)
      out = QLocale().toDouble(text, &ok);
    return ok;
  }
  if (!isNumberVariant(v))
    return false;
  out = v.toDouble(&ok);
  return ok;
}

bool toDateTime(const QVariant &v, TDateTime &out) {
  switch (v.typeId()) {
  case QMetaType::QDateTime: {
    const QDateTime dt = v.toDateTime();
    out = QDate(1899, 12, 30).daysTo(dt.date()) +
          dt.time().msecsSinceStartOfDay() / double(MSecsPerDay);
    return dt.isValid();
  }
  case QMetaType::QDate:
    out = QDate(1899, 12, 30).daysTo(v.toDate());
    return v.toDate().isValid();
  case QMetaType::QTime:
    out = v.toTime().msecsSinceStartOfDay() / double(MSecsPerDay);
    return v.toTime().isValid();
  case QMetaType::QString:
    try {
      out = SqlTextToDateTime(v.toString());
      return true;
    } catch (const Exception &) {
      return false;
    }
  default:
    return toDouble(v, out);
  }
}

void dateTimeToTimeStamp(TDateTime value, int32_t &date, int32_t &time) {
  time = int32_t(std::llround(std::fabs(value - std::trunc(value)) * MSecsPerDay));
  date = DateDelta + int32_t(std::trunc(value));
  if (time >= MSecsPerDay) {
    time -= MSecsPerDay;
    ++date;
  }
}

TDateTime timeStampToDateTime(int32_t date, int32_t time) {
  const double days = double(date) - DateDelta;
  const double fraction = double(time) / MSecsPerDay;
  return days < 0 ? days - fraction : days + fraction;
}

template <class T> int cmp(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The slot of a wide text (see TSqlBuffer::SharedTextBit).
constexpr uintptr_t SharedTextBit = TSqlBuffer::SharedTextBit;
constexpr uintptr_t SharedAsciiBit = TSqlBuffer::SharedAsciiBit;

uintptr_t wideSlot(const uint8_t *Value) {
  return load<uintptr_t>(Value);
}

bool isSharedText(uintptr_t Slot) {
  return Slot & SharedTextBit;
}

QByteArrayView sharedTextBytes(uintptr_t Slot) {
  const char *p = reinterpret_cast<const char *>(Slot & ~(SharedTextBit | SharedAsciiBit));
  return QByteArrayView(p + sizeof(uint32_t), load<uint32_t>(reinterpret_cast<const uint8_t *>(p)));
}

// Text with the UTF-8 bytes after it, as Utf8ToText reads them (a byte
// order mark at the start kept, a broken sequence replaced): bytes
// that are all ASCII are widened where they go, as most texts are.
void AppendUtf8(QString &Text, QByteArrayView Utf8) {
  const auto *in = reinterpret_cast<const uchar *>(Utf8.data());
  const qsizetype n = Utf8.size();
  // The high bits of eight bytes at a time, then of the rest.
  quint64 high = 0;
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 eight;
    std::memcpy(&eight, in + i, sizeof eight);
    high |= eight;
  }
  for (; i < n; ++i)
    high |= in[i];
  if (high & 0x8080808080808080u) {
    Text += Utf8ToText(Utf8);
    return;
  }
  AppendAscii(Text, Utf8.data(), n);
}

QString wideValueOf(uintptr_t Slot) {
  if (isSharedText(Slot)) {
    const QByteArrayView bytes = sharedTextBytes(Slot);
    if (Slot & SharedAsciiBit)
      return QString::fromLatin1(bytes.data(), bytes.size());
    return Utf8ToText(bytes);
  }
  const QString *text = reinterpret_cast<const QString *>(Slot);
  return text ? *text : QString();
}

// Gives up what the slot owns (a shared text belongs to the buffer).
void releaseWideSlot(uint8_t *Value) {
  const uintptr_t slot = wideSlot(Value);
  if (!isSharedText(slot))
    delete reinterpret_cast<QString *>(slot);
  store<uintptr_t>(Value, 0);
}

// Bytes that order like the UTF-16 text they encode: without lead bytes
// of U+E000 and above, UTF-8 order and UTF-16 order are the same.
bool ordersLikeUtf16(QByteArrayView Bytes) {
  for (const char c : Bytes)
    if (static_cast<unsigned char>(c) >= 0xEE)
      return false;
  return true;
}

int compareWideSlots(uintptr_t A, uintptr_t B) {
  if (isSharedText(A) && isSharedText(B)) {
    const QByteArrayView a = sharedTextBytes(A), b = sharedTextBytes(B);
    if (ordersLikeUtf16(a) && ordersLikeUtf16(b)) {
      const int r = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
      return r != 0 ? cmp(r, 0) : cmp(a.size(), b.size());
    }
  }
  if (!isSharedText(A) && !isSharedText(B)) {
    const QString *a = reinterpret_cast<const QString *>(A);
    const QString *b = reinterpret_cast<const QString *>(B);
    return cmp(QString::compare(a ? *a : QString(), b ? *b : QString(), Qt::CaseSensitive), 0);
  }
  return cmp(QString::compare(wideValueOf(A), wideValueOf(B), Qt::CaseSensitive), 0);
}

// The text of an 8-bit column up to its NUL, at most Limit bytes.
QByteArray ansiBytes(const uint8_t *p, int limit) {
  int n = 0;
  while (n < limit && p[n])
    ++n;
  return QByteArray(reinterpret_cast<const char *>(p), n);
}

// The signed length in microseconds of a time in the server's text
// ("-838:59:59.5"), or false when the text is no such time.
bool timeTextLength(const QByteArray &Text, qint64 &Micros) {
  static const QRegularExpression form(
      QStringLiteral("^\\s*(-?)(\\d{1,3}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?\\s*$"));
  const QRegularExpressionMatch m = form.match(QString::fromLatin1(Text));
  if (!m.hasMatch())
    return false;
  const QString fraction = (m.captured(5) + QStringLiteral("000000")).left(6);
  Micros = ((m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong()) * 60 +
            m.captured(4).toLongLong()) *
               1000000 +
           fraction.toLongLong();
  if (!m.captured(1).isEmpty())
    Micros = -Micros;
  return true;
}

// Dates and date-times kept as server text order like the server orders
// them by their text (zero dates first); a 'T' between date and time is
// the same value as a space. Times order by their signed length.
int compareDateTimeText(TFieldType Type, const QByteArray &A, const QByteArray &B) {
  if (Type == ftTime) {
    qint64 a = 0, b = 0;
    const bool okA = timeTextLength(A, a), okB = timeTextLength(B, b);
    if (okA && okB)
      return cmp(a, b);
    if (okA != okB)
      return okA ? 1 : -1; // text that is no time sorts first, as the server's zero does
  }
  QByteArray a = A.trimmed(), b = B.trimmed();
  if (a.size() > 10 && a[10] == 'T')
    a[10] = ' ';
  if (b.size() > 10 && b[10] == 'T')
    b[10] = ' ';
  return cmp(std::strcmp(a.constData(), b.constData()), 0);
}

// A decimal text split in place: the digits before and after the point
// (leading zeros left out, and trailing ones unless the scale is kept),
// over 8-bit or UTF-16 characters.
template <class Ch> struct DecimalParts {
  bool negative = false;
  const Ch *intDigits = nullptr;
  qsizetype intCount = 0;
  const Ch *fracDigits = nullptr;
  qsizetype fracCount = 0;
};

template <class Ch> bool isDigitChar(Ch c) {
  return c >= Ch('0') && c <= Ch('9');
}

// Splits a trimmed decimal text: an optional sign, digits, and "." or ","
// with more digits.
template <class Ch>
bool splitDecimal(const Ch *t, qsizetype n, DecimalParts<Ch> &parts, bool keepScale = false) {
  if (n > 0 && (t[0] == Ch('-') || t[0] == Ch('+'))) {
    parts.negative = t[0] == Ch('-');
    ++t;
    --n;
  }
  qsizetype point = -1;
  for (qsizetype i = 0; i < n && point < 0; ++i)
    if (t[i] == Ch('.'))
      point = i;
  for (qsizetype i = 0; i < n && point < 0; ++i)
    if (t[i] == Ch(','))
      point = i;
  const Ch *i = t, *f = point < 0 ? t + n : t + point + 1;
  qsizetype ni = point < 0 ? n : point, nf = point < 0 ? 0 : n - point - 1;
  if (ni == 0 && nf == 0)
    return false;
  for (qsizetype k = 0; k < ni; ++k)
    if (!isDigitChar(i[k]))
      return false;
  for (qsizetype k = 0; k < nf; ++k)
    if (!isDigitChar(f[k]))
      return false;
  while (ni > 0 && *i == Ch('0')) {
    ++i;
    --ni;
  }
  while (!keepScale && nf > 0 && f[nf - 1] == Ch('0'))
    --nf;
  parts.intDigits = i;
  parts.intCount = ni;
  parts.fracDigits = f;
  parts.fracCount = nf;
  if (ni == 0 && nf == 0)
    parts.negative = false;
  return true;
}

template <class Ch>
bool splitDecimal(QStringView Text, DecimalParts<Ch> &parts, bool keepScale = false) {
  const QStringView t = Text.trimmed();
  return splitDecimal(reinterpret_cast<const Ch *>(t.utf16()), t.size(), parts, keepScale);
}

// Packs a decimal text with its scale ("12.50" stays 12.50), or without its
// trailing zeros where the scale would not fit.
template <class Ch> bool packDecimalText(const Ch *t, qsizetype n, uint8_t *Bcd, bool &valid) {
  DecimalParts<Ch> parts;
  valid = splitDecimal(t, n, parts, true);
  if (!valid)
    return false;
  if (packDecimal(parts, Bcd))
    return true;
  return splitDecimal(t, n, parts) && packDecimal(parts, Bcd);
}

// Packs the digits of a split decimal; false when it has more digits than
// a decimal holds.
template <class Ch> bool packDecimal(const DecimalParts<Ch> &parts, uint8_t *Bcd) {
  const qsizetype count = std::max<qsizetype>(parts.intCount + parts.fracCount, 1);
  if (count > FmtBcdMaxDigits || parts.fracCount > 63)
    return false;
  std::memset(Bcd, 0, FmtBcdDataSize);
  Bcd[0] = uint8_t(count);
  Bcd[1] = uint8_t(parts.fracCount) | (parts.negative ? 0x80 : 0);
  // No digits at all is the one digit 0, which the cleared bytes hold.
  for (qsizetype i = 0; i < parts.intCount + parts.fracCount; ++i) {
    const Ch c = i < parts.intCount ? parts.intDigits[i] : parts.fracDigits[i - parts.intCount];
    const uint8_t d = uint8_t(c - Ch('0'));
    Bcd[2 + i / 2] |= (i % 2 == 0) ? uint8_t(d << 4) : d;
  }
  return true;
}

// The server's literal forms, checked by hand over 8-bit or UTF-16 text:
// this runs for every date and time value a dataset reads.
char16_t codeOf(QChar c) {
  return c.unicode();
}
char16_t codeOf(char c) {
  return static_cast<unsigned char>(c);
}

template <class View> bool isDigits(View s, qsizetype from, qsizetype n) {
  if (from < 0 || n < 0 || from + n > s.size())
    return false;
  for (qsizetype i = from; i < from + n; ++i)
    if (!isDigitChar(codeOf(s[i])))
      return false;
  return true;
}

// After "hh:nn": nothing, or ":ss" and then nothing or "." and 1 to 6 digits.
template <class View> bool isSecondsTail(View s, qsizetype p) {
  if (p == s.size())
    return true;
  if (codeOf(s[p]) != u':' || !isDigits(s, p + 1, 2))
    return false;
  p += 3;
  if (p == s.size())
    return true;
  const qsizetype n = s.size() - p - 1;
  return codeOf(s[p]) == u'.' && n >= 1 && n <= 6 && isDigits(s, p + 1, n);
}

// yyyy-mm-dd
template <class View> bool isDateForm(View s) {
  return s.size() == 10 && isDigits(s, 0, 4) && codeOf(s[4]) == u'-' && isDigits(s, 5, 2) &&
         codeOf(s[7]) == u'-' && isDigits(s, 8, 2);
}
// The same of the server's bytes (every DATE a dataset reads): "yyyy-mm-"
// looked at as one word, XORed with that form ('0' at every digit's
// place), so that each digit's byte must be 0 to 9 and each hyphen's 0.
bool isDateForm(QByteArrayView s) {
  if constexpr (std::endian::native != std::endian::little)
    return isDateForm<QByteArrayView>(s);
  if (s.size() != 10)
    return false;
  uint64_t word;
  std::memcpy(&word, s.data(), sizeof word);
  const uint64_t x = word ^ 0x2D30302D30303030ULL;
  // (Bytes of 10 and above, and of 128 and above, carry into their top bit.)
  return !((((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL) &&
         !(x & 0xFF0000FF00000000ULL) && isDigitChar(codeOf(s[8])) && isDigitChar(codeOf(s[9]));
}

// [-]h[h[h]]:nn[:ss[.f]]
template <class View> bool isTimeForm(View s) {
  qsizetype p = s.size() > 0 && codeOf(s[0]) == u'-' ? 1 : 0;
  const qsizetype start = p;
  while (p < s.size() && p - start < 4 && isDigitChar(codeOf(s[p])))
    ++p;
  const qsizetype hours = p - start;
  return hours >= 1 && hours <= 3 && p < s.size() && codeOf(s[p]) == u':' &&
         isDigits(s, p + 1, 2) && isSecondsTail(s, p + 3);
}

// Whether 16 bytes are digits but for the separators given at their places
// (Separators holds them there, zeros elsewhere; SeparatorBits their
// places), told of all of them at once.
#if defined(__SSE2__)
inline bool isDigitsAndSeparators(const char *p, __m128i Separators, int SeparatorBits) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                       _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  return (_mm_movemask_epi8(digits) | SeparatorBits) == 0xFFFF &&
         (_mm_movemask_epi8(_mm_cmpeq_epi8(v, Separators)) & SeparatorBits) == SeparatorBits;
}
#endif

// Whether the first 16 bytes are "yyyy-mm-dd hh:nn" (digits and those
// separators).
bool isDateTimeHead(const char *p) {
#if defined(__SSE2__)
  return isDigitsAndSeparators(
      p, _mm_setr_epi8(0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0),
      (1 << 4) | (1 << 7) | (1 << 10) | (1 << 13));
#else
  static constexpr char form[] = "0000-00-00 00:00";
  for (int i = 0; i < 16; ++i)
    if (form[i] == '0' ? !isDigitChar(p[i]) : p[i] != form[i])
      return false;
  return true;
#endif
}

// Whether the first 19 bytes are "yyyy-mm-dd hh:nn:ss", the form of every
// DATETIME the server sends: as the head above and the 16 bytes from the
// fourth on, "y-mm-dd hh:nn:ss".
bool isWholeDateTimeHead(const char *p) {
#if defined(__SSE2__)
  return isDateTimeHead(p) &&
         isDigitsAndSeparators(
             p + 3, _mm_setr_epi8(0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0),
             (1 << 1) | (1 << 4) | (1 << 7) | (1 << 10) | (1 << 13));
#else
  return isDateTimeHead(p) && p[16] == ':' && isDigitChar(p[17]) && isDigitChar(p[18]);
#endif
}

// yyyy-mm-dd hh:nn[:ss[.f]] (or with "T")
bool isDateTimeForm(QByteArrayView s) {
  if (s.size() >= 19 && isWholeDateTimeHead(s.data())) {
    if (s.size() == 19)
      return true;
    const qsizetype n = s.size() - 20;
    return s[19] == '.' && n >= 1 && n <= 6 && isDigits(s, 20, n);
  }
  if (s.size() >= 16 && isDateTimeHead(s.data()))
    return isSecondsTail(s, 16);
  return s.size() >= 16 && isDateForm(s.first(10)) &&
         (codeOf(s[10]) == u' ' || codeOf(s[10]) == u'T') && isDigits(s, 11, 2) &&
         codeOf(s[13]) == u':' && isDigits(s, 14, 2) && isSecondsTail(s, 16);
}

template <class View> bool isDateTimeForm(View s) {
  return s.size() >= 16 && isDateForm(s.first(10)) &&
         (codeOf(s[10]) == u' ' || codeOf(s[10]) == u'T') && isDigits(s, 11, 2) &&
         codeOf(s[13]) == u':' && isDigits(s, 14, 2) && isSecondsTail(s, 16);
}

template <class View> bool isServerForm(View s, TFieldType Type) {
  return Type == ftDate ? isDateForm(s) : Type == ftTime ? isTimeForm(s) : isDateTimeForm(s);
}

// The server's literal text of a date, time or date-time value; empty when
// the value is none. Texts in the server's forms are kept as they are (zero
// dates, hours beyond a day and six fraction digits included).
QString dateTimeText(const QVariant &Value, TFieldType Type) {
  auto withMs = [](const QTime &t) {
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
  };
  if (isTextVariant(Value)) {
    const QString text = Value.toString().trimmed();
    if (isServerForm(QStringView(text), Type))
      return text;
    if (Type == ftDateTime && isDateForm(QStringView(text)))
      return text + QStringLiteral(" 00:00:00");
  }
  TDateTime value = 0;
  if (!toDateTime(Value, value) || !std::isfinite(value))
    return QString();
  int32_t d, t;
  dateTimeToTimeStamp(value, d, t);
  const QDateTime stamp =
      QDateTime(QDate(1899, 12, 30).addDays(d - DateDelta), QTime(0, 0)).addMSecs(t);
  if (Type == ftDate)
    return stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
  if (Type == ftTime)
    return withMs(stamp.time());
  return stamp.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + withMs(stamp.time());
}

} // namespace

bool IsServerDateTimeText(QStringView Text, TFieldType Type) {
  return (Type == ftDate || Type == ftTime || Type == ftDateTime) && isServerForm(Text, Type);
}

// ---- exact decimals ---------------------------------------------------------

void DecimalTextToBcd(const QString &Text, uint8_t *Bcd) {
  const QStringView t = QStringView(Text).trimmed();
  bool valid = false;
  if (packDecimalText(reinterpret_cast<const char16_t *>(t.utf16()), t.size(), Bcd, valid))
    return;
  if (!valid)
    throw EConvertError(QStringLiteral("'%1' is not a valid decimal").arg(Text));
  throw EConvertError(QStringLiteral("'%1' has more digits than a decimal holds").arg(Text));
}

namespace {

// The server's own text of a decimal ("-12.50": an optional minus, digits,
// an optional point and digits) packed in one pass, as packDecimalText
// packs it; false for any other text and for one whose digits do not fit
// with their scale, which the general way then reads. Every decimal a
// dataset reads from the server comes this way.
bool packServerDecimal(const char *t, qsizetype n, uint8_t *Bcd) {
  if (n <= 0 || n > FmtBcdMaxDigits + 2)
    return false;
  const char *end = t + n;
  const bool negative = *t == '-';
  if (negative)
    ++t;
  // Leading zeros of the integer part are no digits of the value.
  const char *digits = t;
  while (t < end && *t == '0')
    ++t;
  const char *first = t;
  uint8_t packed[FmtBcdDataSize] = {};
  int count = 0, scale = -1;
  bool any = first != digits; // "0" and "00" are digits too
  for (; t < end; ++t) {
    const char c = *t;
    if (c == '.') {
      if (scale >= 0)
        return false;
      scale = 0;
      continue;
    }
    if (c < '0' || c > '9' || count >= FmtBcdMaxDigits)
      return false;
    any = true;
    const uint8_t d = uint8_t(c - '0');
    packed[2 + count / 2] |= (count % 2 == 0) ? uint8_t(d << 4) : d;
    ++count;
    if (scale >= 0)
      ++scale;
  }
  // A point needs digits on one side at least.
  if (!any)
    return false;
  if (scale < 0)
    scale = 0;
  if (scale > 63)
    return false;
  // Without any digit but leading zeros the value has no sign ("-0").
  packed[0] = uint8_t(std::max(count, 1));
  packed[1] = uint8_t(scale) | (negative && count > 0 ? 0x80 : 0);
  std::memcpy(Bcd, packed, FmtBcdDataSize);
  return true;
}

// A decimal from the server is kept in its record as the server's own text
// where that text is the one the packed form reads back as (no leading
// zeros, no negative zero) and fits: a tag byte (DecimalTextTag with the
// text's length), then the text. Readers then give it as it came, without
// packing and unpacking it again.

constexpr uint64_t EveryByte(uint8_t b) {
  return 0x0101010101010101ULL * b;
}

// The bytes of a word, each XORed with '0', that are no digit: 0x80 in
// each (exact for every byte: no carry goes from one byte to the next).
inline uint64_t NonDigitBytes(uint64_t x) {
  return (((x & EveryByte(0x7F)) + EveryByte(0x76)) | x) & EveryByte(0x80);
}

// The bytes p[at] to p[at + 7] (those before p[size] only), each XORed
// with '0', as a word whose first byte is the lowest: the bytes past the
// end are zeros, which read as the digit 0. A word is read where eight
// bytes are there to read (the last word as the one that ends with the
// text), fewer than eight as two words of four, or three bytes, that
// overlap.
inline uint64_t DigitWord(const char *p, qsizetype size, qsizetype at) {
  static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
  const qsizetype rest = size - at;
  uint64_t word;
  if (rest >= 8) {
    std::memcpy(&word, p + at, sizeof word);
    return word ^ EveryByte('0');
  }
  if (size >= 8) {
    std::memcpy(&word, p + size - 8, sizeof word);
    return (word ^ EveryByte('0')) >> (8 * (8 - rest));
  }
  if (rest >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&last, p + rest - 4, sizeof last);
    word = first | uint64_t(last) << (8 * (rest - 4));
  } else {
    word = uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[rest / 2])) << (8 * (rest / 2)) |
           uint64_t(uint8_t(p[rest - 1])) << (8 * (rest - 1));
  }
  return (word ^ EveryByte('0')) & (~0ULL >> (64 - 8 * rest));
}

// The checks of a decimal's text below for the word x of its digits and
// point at p[at] on (DigitWord): whether the word's bytes are digits but
// for one point at most (whose place is then point, and whose byte is
// cleared in x); false for a second point, here or before.
inline bool DigitsAndPoint(uint64_t &x, qsizetype at, qsizetype &point) {
  const uint64_t other = NonDigitBytes(x);
  if (!other)
    return true;
  // One byte that is no digit, a point ('.' ^ '0').
  const int shift = std::countr_zero(other) - 7;
  if ((other & (other - 1)) || point >= 0 || ((x >> shift) & 0xFF) != ('.' ^ '0'))
    return false;
  point = at + (shift >> 3);
  x &= ~(uint64_t(0xFF) << shift);
  return true;
}

// The last checks of a decimal's text below, of its digits and point p[0]
// to p[size - 1] (size >= 1), Digits being the digits ORed (XORed with '0'),
// with Negative where a minus came before them.
inline bool PlainDigitsAndPoint(const char *p, qsizetype size, qsizetype point, uint64_t Digits,
                                bool Negative) {
  // A point between digits; a leading zero only before the point.
  if (point == 0 || point == size - 1)
    return false;
  if (p[0] == '0' && size > 1 && point != 1)
    return false;
  return !Negative || Digits != 0;
}

// The same for more than eight digits and point, a word after another.
[[gnu::noinline]] bool isLongPlainDecimalText(const char *p, qsizetype size, bool Negative) {
  uint64_t digits = 0;
  qsizetype point = -1;
  for (qsizetype at = 0; at < size; at += 8) {
    uint64_t x = DigitWord(p, size, at);
    if (!DigitsAndPoint(x, at, point))
      return false;
    digits |= x;
  }
  return PlainDigitsAndPoint(p, size, point, digits, Negative);
}

// Whether the n bytes at t (1 to DecimalTextMax) are a decimal's text as
// the packed form reads it back: an optional minus, "0" or digits without
// a leading zero, and a point with digits after it; a minus needs a digit
// that is not zero. The digits are looked at eight at a time; most texts
// are eight characters or fewer after the sign, one word.
Q_ALWAYS_INLINE bool isPlainDecimalText(const char *t, qsizetype n) {
  const bool negative = t[0] == '-';
  const char *p = t + (negative ? 1 : 0);
  const qsizetype size = n - (negative ? 1 : 0); // digits and point
  if (size <= 0)
    return false;
  if (size > 8)
    return isLongPlainDecimalText(p, size, negative);
  uint64_t x = DigitWord(p, size, 0);
  qsizetype point = -1;
  return DigitsAndPoint(x, 0, point) && PlainDigitsAndPoint(p, size, point, x, negative);
}

// StoreDecimalText, inline in the fetch's store of a decimal.
Q_ALWAYS_INLINE bool storeDecimalText(QByteArrayView Text, uint8_t *Value, int DataSize) {
  const qsizetype n = Text.size();
  if (DataSize < 1 + DecimalTextMax || n <= 0 || n > DecimalTextMax ||
      !isPlainDecimalText(Text.data(), n))
    return false;
  Value[0] = uint8_t(DecimalTextTag | n);
  CopyShortBytes(Value + 1, Text.data(), size_t(n));
  return true;
}
} // namespace

bool StoreDecimalText(QByteArrayView Text, uint8_t *Value, int DataSize) {
  return storeDecimalText(Text, Value, DataSize);
}

bool StoredDecimalText(const uint8_t *Value, QByteArrayView &Text) {
  if (!(Value[0] & DecimalTextTag))
    return false;
  Text = QByteArrayView(reinterpret_cast<const char *>(Value + 1),
                        std::min<int>(Value[0] & ~DecimalTextTag, DecimalTextMax));
  return true;
}

bool DecimalBytesToBcd(QByteArrayView Text, uint8_t *Bcd) {
  if (packServerDecimal(Text.data(), Text.size(), Bcd))
    return true;
  const QByteArrayView t = Text.trimmed();
  bool valid = false;
  return packDecimalText(t.data(), t.size(), Bcd, valid);
}

namespace {
// The characters of the text of a decimal in the packed form into text
// (room for FmtBcdMaxDigits + 3); their count.
int PackedDecimalText(const uint8_t *Bcd, char16_t *text) {
  const int precision = std::min<int>(Bcd[0], FmtBcdMaxDigits);
  const int scale = std::min<int>(Bcd[1] & 0x3F, precision);
  char16_t digits[FmtBcdMaxDigits];
  bool zero = true;
  for (int i = 0; i < precision; ++i) {
    const uint8_t b = Bcd[2 + i / 2];
    const uint8_t d = (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
    digits[i] = char16_t(u'0' + d);
    zero = zero && d == 0;
  }
  // The integer part without leading zeros (at least "0"), then the fraction.
  int n = 0;
  if ((Bcd[1] & 0x80) && !zero)
    text[n++] = u'-';
  int first = 0;
  while (first < precision - scale - 1 && digits[first] == u'0')
    ++first;
  if (first >= precision - scale)
    text[n++] = u'0';
  for (int i = first; i < precision - scale; ++i)
    text[n++] = digits[i];
  if (scale > 0) {
    text[n++] = u'.';
    for (int i = precision - scale; i < precision; ++i)
      text[n++] = digits[i];
  }
  return n;
}
} // namespace

QString BcdToDecimalText(const uint8_t *Bcd) {
  if (QByteArrayView text; StoredDecimalText(Bcd, text))
    return QString::fromLatin1(text.data(), text.size());
  char16_t text[FmtBcdMaxDigits + 3];
  const int n = PackedDecimalText(Bcd, text);
  return QString(reinterpret_cast<const QChar *>(text), n);
}

char16_t *AppendRoomGrowing(QString &Text, qsizetype Count) {
  const qsizetype at = Text.size();
  if (at == 0 && Text.capacity() < Count)
    Text = QString(Count, Qt::Uninitialized);
  else
    Text.resize(at + Count);
  return reinterpret_cast<char16_t *>(Text.data()) + at;
}

void AppendPackedDecimalText(QString &Text, const uint8_t *Bcd) {
  char16_t text[FmtBcdMaxDigits + 3];
  const int n = PackedDecimalText(Bcd, text);
  std::memcpy(AppendRoom(Text, n), text, size_t(n) * sizeof(char16_t));
}

int CompareDecimalText(const QString &A, const QString &B) {
  DecimalParts<char16_t> a, b;
  if (!splitDecimal(QStringView(A), a) || !splitDecimal(QStringView(B), b))
    return QString::compare(A, B);
  if (a.negative != b.negative)
    return a.negative ? -1 : 1;
  int r = cmp(a.intCount, b.intCount);
  for (qsizetype k = 0; r == 0 && k < a.intCount; ++k)
    r = cmp(a.intDigits[k], b.intDigits[k]);
  // Fractions compare as if the shorter had zeros after it.
  const qsizetype n = std::max(a.fracCount, b.fracCount);
  for (qsizetype k = 0; r == 0 && k < n; ++k) {
    const char16_t x = k < a.fracCount ? a.fracDigits[k] : u'0';
    const char16_t y = k < b.fracCount ? b.fracDigits[k] : u'0';
    r = cmp(x, y);
  }
  return a.negative ? -r : r;
}

// ---- construction -----------------------------------------------------------

TSqlBuffer::TSqlBuffer(ISqlBufferDataset *Dataset)
    : TZItemList(0), FSqlFields(new TSqlFields), FSqlIndices(new TSqlIndices), FDataset(Dataset) {
  // A record is written whole as it is added (InitRecord): its block may
  // take the pages of rows the dataset's query has passed.
  SetTakesPages(true);
  SetOnFilter([this](void *Item) {
    auto *record = static_cast<const TRecordData *>(Item);
    if (!(FFilterTypes & (1u << record->RecordType)))
      return false;
    return FFilterFieldCount <= 0 ||
           CompareRecord(record, FFilterBuffer, FFilterFields, FFilterFieldCount) == 0;
  });
  SetOnSort([this](void *Item1, void *Item2) {
    auto *r1 = static_cast<const TRecordData *>(Item1);
    auto *r2 = static_cast<const TRecordData *>(Item2);
    const int result = CompareRecord(r1, r2, FSortFields, FSortFieldCount);
    // Equal keys keep the order in which the rows came, so that sorting
    // again after a change never shuffles rows with the same key.
    return result != 0 ? result : cmp(r1->Index, r2->Index);
  });
}

TSqlBuffer::TSqlBuffer(TSqlBuffer *Main, bool)
    : TZItemList(0), FIsCache(true), FSqlFields(Main->FSqlFields), FSqlIndices(Main->FSqlIndices),
      FDataset(Main->FDataset), FMain(Main) {}

TSqlBuffer *TSqlBuffer::CreateCache(TSqlBuffer *SqlBuffer) {
  return new TSqlBuffer(SqlBuffer, true);
}

TSqlBuffer::~TSqlBuffer() {
  // The shared lists of a cache buffer belong to the main buffer.
  for (int i = 0; i < FFillCount; ++i) {
    uint8_t *slot = FillSlot(i);
    if (slot[FHeader - 1] != isDeleted && slot[FHeader - 1] != isUnused)
      FreeRecord(reinterpret_cast<PRecordData>(slot + FHeader), false);
  }
  TZItemList::Clear();
  FreeFilterBuffer();
  if (!FIsCache) {
    delete FSqlFields;
    delete FSqlIndices;
  }
}

void TSqlBuffer::SetCache(const TSqlBuffer *SqlBuffer) {
  if (!FIsCache)
    return;
  ClearBuffer(false);
  FBlobCount = SqlBuffer->FBlobCount;
  FRecBufSize = SqlBuffer->FRecBufSize;
  SetItemSize(FRecBufSize);
}

// ---- layout -----------------------------------------------------------------

int TSqlBuffer::NaturalDataSize(TFieldType FieldType, int Size) {
  switch (FieldType) {
  case ftString:
  case ftGuid:
  case ftFixedChar:
    return std::max(Size, 0) + 1;
  case ftSmallint:
  case ftWord:
  case ftBoolean:
    return 2;
  case ftInteger:
  case ftDate:
    return 4;
  case ftTime:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftDateTime:
  case ftAutoInc:
  case ftLargeint:
    return 8;
  case ftVarBytes:
  case ftBytes:
    // The length of the bytes first: a fixed-width value keeps its own size too.
    return std::max(Size, 0) + 2;
  case ftWideString:
  case ftWideMemo:
    return int(sizeof(QString *));
  case ftVariant:
    return int(sizeof(QVariant *)) + VariantTextRoom;
  case ftFMTBcd:
    return FmtBcdDataSize;
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo:
    return int(sizeof(TRecordBlob));
  default:
    return std::max(Size, 0);
  }
}

void TSqlBuffer::BindFields(const TSqlFields *SqlFields, const std::vector<TZFieldInfo> &Fields) {
  ClearBuffer(false);
  FSqlFields->Clear();
  for (const TZFieldInfo &field : Fields) {
    const PFieldDesc source = SqlFields ? SqlFields->FindByAlias(field.FieldName, false) : nullptr;
    PFieldDesc desc;
    if (source) {
      desc = FSqlFields->AddDesc(source);
      desc->Table = source->Table;
      desc->FieldObj = field.Field;
    } else {
      desc = FSqlFields->AddField(field);
    }
    // The layout reads the field object's type, size and number from here.
    desc->FieldType = field.DataType;
    desc->DataSize = field.DataSize;
    desc->FieldNo = field.FieldNo - 1;
    if (!desc->FieldObj && !field.Field)
      DatabaseError(QStringLiteral("Fatal internal error"));
  }
  BuildLayout();
}

void TSqlBuffer::BuildLayout() {
  FRecBufSize = 0;
  FBlobCount = 0;
  int running = 0;
  for (int i = 0; i < FSqlFields->Count(); ++i) {
    PFieldDesc desc = FSqlFields->GetItem(i);
    if (!desc->FieldObj)
      DatabaseError(QStringLiteral("Fatal internal error"));
    desc->Offset = running;
    const TFieldType type = desc->FieldType;
    if (IsBlobType(type)) {
      desc->DataSize = int(sizeof(TRecordBlob));
      ++FBlobCount;
    } else if (IsWideType(type)) {
      desc->DataSize = int(sizeof(QString *));
    } else if (type == ftVariant) {
      desc->DataSize = int(sizeof(QVariant *)) + VariantTextRoom;
    } else {
      // Never less than the stored form needs, whatever the field says.
      desc->DataSize = std::max(desc->DataSize, NaturalDataSize(type, 0));
    }
    PrepareFieldDesc(desc);
    running += std::max<int>(desc->DataSize, 4) + 1;
  }
  FOwned.clear();
  FNullBytes.clear();
  for (int i = 0; i < FSqlFields->Count(); ++i) {
    const PFieldDesc desc = FSqlFields->GetItem(i);
    const int value = RecordHeaderSize + desc->Offset + 1;
    FNullBytes.push_back(value - 1);
    if (IsWideType(desc->FieldType))
      FOwned.push_back({desc, value, TOwnedColumn::ocWide});
    else if (desc->FieldType == ftVariant)
      FOwned.push_back({desc, value, TOwnedColumn::ocVariant});
    else if (IsBlobType(desc->FieldType))
      FOwned.push_back({desc, value, TOwnedColumn::ocBlob});
  }
  FRecBufSize = running + RecordHeaderSize;
  SetItemSize(FRecBufSize);
  FreeFilterBuffer();
  FFilterBuffer = reinterpret_cast<PRecordData>(new uint8_t[FRecBufSize]());
  InitRecord(FFilterBuffer);
  --FLastIndex; // the filter record takes no sequence number
  FFilterBuffer->Index = -1;
}

void TSqlBuffer::BindIndices(const TSqlIndices *SqlIndices) {
  FSqlIndices->Clear();
  if (!SqlIndices)
    return;
  for (int i = 0; i < SqlIndices->Count(); ++i) {
    const PIndexDesc source = SqlIndices->GetItem(i);
    TKeyType keyType = source->KeyType;
    QStringList columns;
    for (int j = 0; j < source->FieldCount; ++j) {
      if (FSqlFields->FindByName(source->Table, source->Fields[j], false))
        columns << source->Fields[j];
      else if (keyType > ktIndex)
        keyType = ktIndex;
    }
    if (columns.isEmpty())
      continue;
    PIndexDesc desc =
        FSqlIndices->AddIndex(source->Name, source->Table, QString(), keyType, source->SortType);
    for (const QString &column : columns)
      desc->Fields[desc->FieldCount++] = column;
  }
}

void TSqlBuffer::FreeFilterBuffer() {
  if (!FFilterBuffer)
    return;
  FreeRecord(FFilterBuffer, false);
  delete[] reinterpret_cast<uint8_t *>(FFilterBuffer);
  FFilterBuffer = nullptr;
}

// ---- records ----------------------------------------------------------------

PRecordData TSqlBuffer::Insert(int Index) {
  auto *record = static_cast<PRecordData>(TZItemList::Insert(Index));
  InitRecord(record);
  return record;
}

PRecordData TSqlBuffer::Delete(int Index) {
  FreeRecord(GetItem(Index), false);
  return static_cast<PRecordData>(TZItemList::Delete(Index));
}

QString *TSqlBuffer::WideText(const TFieldDesc *FieldDesc, const TRecordData *RecordData) {
  const uintptr_t slot = wideSlot(FieldBlock(FieldDesc, RecordData) + 1);
  return isSharedText(slot) ? nullptr : reinterpret_cast<QString *>(slot);
}

QString TSqlBuffer::WideValue(const TFieldDesc *FieldDesc, const TRecordData *RecordData) {
  return wideValueOf(wideSlot(FieldBlock(FieldDesc, RecordData) + 1));
}

QVariant TSqlBuffer::VariantValueAt(const uint8_t *Value) {
  if (const QVariant *own = load<QVariant *>(Value))
    return *own;
  const char *text = reinterpret_cast<const char *>(Value + sizeof(QVariant *));
  if (!text[0])
    return QVariant();
  return QString::fromLatin1(text, qsizetype(qstrnlen(text, VariantTextRoom)));
}

QString TSqlBuffer::WideValueAt(const uint8_t *Value) {
  const uintptr_t slot = wideSlot(Value);
  return slot ? wideValueOf(slot) : QStringLiteral("");
}

void TSqlBuffer::AppendOtherWideValueAt(QString &Text, const uint8_t *Value) {
  const uintptr_t slot = wideSlot(Value);
  if (!slot)
    return;
  if (!isSharedText(slot)) {
    Text += *reinterpret_cast<const QString *>(slot);
    return;
  }
  const QByteArrayView bytes = sharedTextBytes(slot);
  if (slot & SharedAsciiBit)
    AppendAscii(Text, bytes.data(), bytes.size());
  else
    AppendUtf8(Text, bytes);
}

bool TSqlBuffer::WideBytesAt(const uint8_t *Value, QByteArrayView &Utf8, const QString *&Text) {
  const uintptr_t slot = wideSlot(Value);
  if (!slot || isSharedText(slot)) {
    Utf8 = slot ? sharedTextBytes(slot) : QByteArrayView();
    return true;
  }
  Text = reinterpret_cast<const QString *>(slot);
  return false;
}

QString *TSqlBuffer::OwnWideText(const TFieldDesc *FieldDesc, PRecordData RecordData) {
  uint8_t *value = FieldBlock(FieldDesc, RecordData) + 1;
  const uintptr_t slot = wideSlot(value);
  if (slot && !isSharedText(slot))
    return reinterpret_cast<QString *>(slot);
  CountRecordMemory();
  auto *text = new QString(wideValueOf(slot));
  store<QString *>(value, text);
  return text;
}

namespace {
constexpr size_t SharedTextBlock = 64 * 1024;
}

void TSqlBuffer::ReuseSharedTexts() {
  if (!FTextBlock)
    return;
  for (auto &block : FTextBlocks)
    if (block.get() == FTextBlock)
      block.swap(FTextBlocks.front());
  FTextBlocks.resize(1);
  FTextFree = FTextBlock;
  FTextLeft = SharedTextBlock;
}

// Asked for every text a fetch stores: the room left in the current block
// is taken inline, a new block or one of its own by the call below.
Q_ALWAYS_INLINE char *TSqlBuffer::AllocSharedText(size_t Size) {
  Size = (Size + 3) & ~size_t(3);
  if (Size > FTextLeft || Size > SharedTextBlock / 4) [[unlikely]]
    return AllocSharedTextBlock(Size);
  char *p = FTextFree;
  FTextFree += Size;
  FTextLeft -= Size;
  return p;
}

char *TSqlBuffer::AllocSharedTextBlock(size_t Size) {
  constexpr size_t BlockBytes = SharedTextBlock;
  if (Size > BlockBytes / 4) {
    // A long text has a block of its own; the current block stays in use.
    FTextBlocks.emplace_back(new char[Size]);
    return FTextBlocks.back().get();
  }
  if (Size > FTextLeft) {
    FTextBlocks.emplace_back(new char[BlockBytes]);
    FTextBlock = FTextFree = FTextBlocks.back().get();
    FTextLeft = BlockBytes;
  }
  char *p = FTextFree;
  FTextFree += Size;
  FTextLeft -= Size;
  return p;
}

// Inlined into Add: a fetch adds a record for every row it reads.
Q_ALWAYS_INLINE void TSqlBuffer::InitRecordAt(PRecordData Value) {
  auto *bytes = reinterpret_cast<uint8_t *>(Value);
  std::memset(bytes + RecordHeaderSize, 1, size_t(FRecBufSize - RecordHeaderSize));
  Value->Signature = 123;
  Value->Index = FLastIndex++;
  Value->BookmarkFlag = bfCurrent;
  Value->RecordType = ztUnmodified;
  std::memset(Value->RowId, 0, sizeof Value->RowId);
  for (const TOwnedColumn &c : OwnedColumns()) {
    uint8_t *value = bytes + c.Value;
    switch (c.Kind) {
    case TOwnedColumn::ocWide:
      store<QString *>(value, nullptr);
      break;
    case TOwnedColumn::ocVariant:
      store<QVariant *>(value, nullptr);
      value[sizeof(QVariant *)] = 0; // no server text
      break;
    case TOwnedColumn::ocBlob: {
      // Every byte was set to 1 above; a NULL blob holds no bytes.
      auto *blob = reinterpret_cast<PRecordBlob>(value);
      blob->BlobType = c.Desc->BlobType;
      blob->Handle = TBlobHandle{};
      blob->Data = nullptr;
      blob->Size = 0;
      break;
    }
    }
  }
}

void TSqlBuffer::InitRecord(PRecordData Value) {
  if (Value)
    InitRecordAt(Value);
}

PRecordData TSqlBuffer::Add() {
  auto *record = static_cast<PRecordData>(TZItemList::Add());
  InitRecordAt(record);
  return record;
}

// What the record at Bytes owns given back (its texts, variants and blob
// bytes), its slots left empty. Inlined into the close's walk over every
// record.
Q_ALWAYS_INLINE void TSqlBuffer::ReleaseOwned(uint8_t *Bytes,
                                              const std::vector<TOwnedColumn> &Owned) {
  for (const TOwnedColumn &c : Owned) {
    uint8_t *value = Bytes + c.Value;
    switch (c.Kind) {
    case TOwnedColumn::ocBlob: {
      auto *blob = reinterpret_cast<PRecordBlob>(value);
      if (blob->Data)
        delete[] blob->Data;
      blob->Data = nullptr;
      blob->Size = 0;
      break;
    }
    case TOwnedColumn::ocWide:
      releaseWideSlot(value);
      break;
    case TOwnedColumn::ocVariant:
      delete load<QVariant *>(value);
      store<QVariant *>(value, nullptr);
      value[sizeof(QVariant *)] = 0;
      break;
    }
  }
}

void TSqlBuffer::FreeRecord(PRecordData Value, bool Clear) {
  if (!Value)
    return;
  if (FDataset)
    FDataset->FreeRecord(this, Value);
  auto *bytes = reinterpret_cast<uint8_t *>(Value);
  ReleaseOwned(bytes, OwnedColumns());
  if (Clear)
    for (const int nullByte : FMain->FNullBytes)
      bytes[nullByte] = 1;
}

void TSqlBuffer::CopyRecord(PRecordData Source, PRecordData Dest, bool Force) {
  if (!Source || !Dest || Source == Dest)
    return;
  FreeRecord(Dest, false);
  auto *src = reinterpret_cast<const uint8_t *>(Source);
  auto *dst = reinterpret_cast<uint8_t *>(Dest);
  if (Force)
    std::memcpy(dst, src, size_t(FRecBufSize));
  else
    std::memcpy(dst + RecordHeaderSize, src + RecordHeaderSize,
                size_t(FRecBufSize - RecordHeaderSize));
  for (int i = 0; i < FSqlFields->Count(); ++i) {
    const PFieldDesc desc = FSqlFields->GetItem(i);
    if (IsBlobType(desc->FieldType)) {
      PRecordBlob blob = RecordBlob(desc, Dest);
      const PRecordBlob from = RecordBlob(desc, Source);
      blob->Data = nullptr;
      if (FieldBlock(desc, Dest)[0] == 0 && from->Data && from->Size > 0) {
        CountRecordMemory();
        blob->Data = new uint8_t[size_t(from->Size)];
        std::memcpy(blob->Data, from->Data, size_t(from->Size));
      } else {
        blob->Size = 0;
      }
    } else if (IsWideType(desc->FieldType)) {
      // A shared text stays shared: the copy refers to it too.
      if (const QString *text = WideText(desc, Source)) {
        CountRecordMemory();
        store<QString *>(FieldBlock(desc, Dest) + 1, new QString(*text));
      }
    } else if (desc->FieldType == ftVariant) {
      const QVariant *value = load<QVariant *>(FieldBlock(desc, Source) + 1);
      if (value)
        CountRecordMemory();
      store<QVariant *>(FieldBlock(desc, Dest) + 1, value ? new QVariant(*value) : nullptr);
    }
  }
  if (FDataset)
    FDataset->CopyRecord(this, Source, Dest);
}

void TSqlBuffer::ClearBuffer(bool Force) {
  const int total = FCount;
  const bool progress = FDataset && FDataset->HasProgress();
  if (progress)
    FDataset->DoProgress(psStarting, ppClosing, 0, total);
  int done = 0;
  // FreeRecord for every record made, the steps that are the same for all
  // of them taken once; none where no record can own memory (no memory
  // was given to any record since the list was last empty), which a
  // progress display still counts record by record.
  const std::vector<TOwnedColumn> &owned = OwnedColumns();
  const bool ownNothing = !progress && RecordMemoryCount() == FMemoryCountWhenEmpty;
  const int walked = ownNothing ? 0 : FFillCount;
  for (int i = 0; i < walked; ++i) {
    uint8_t *slot = FillSlot(i);
    const uint8_t state = slot[FHeader - 1];
    if (state == isDeleted || state == isUnused)
      continue;
    auto *record = reinterpret_cast<PRecordData>(slot + FHeader);
    if (FDataset)
      FDataset->FreeRecord(this, record);
    ReleaseOwned(reinterpret_cast<uint8_t *>(record), owned);
    if (progress && state == isListed)
      FDataset->DoProgress(psRunning, ppClosing, ++done, total);
  }
  TZItemList::Clear();
  FMemoryCountWhenEmpty = RecordMemoryCount();
  FTextBlocks.clear();
  FTextBlock = FTextFree = nullptr;
  FTextLeft = 0;
  FLastIndex = 0;
  FPrevDiff = 0;
  if (progress)
    FDataset->DoProgress(psEnding, ppClosing, total, total);
  if (Force) {
    FreeFilterBuffer();
    FBlobCount = 0;
    FRecBufSize = 0;
    SetItemSize(0);
    FSortFieldCount = 0;
    FFilterFieldCount = 0;
    FIsSortInverse = false;
    FSqlFields->Clear();
    FSqlIndices->Clear();
    // The descriptions are gone: no record of this layout is made or freed.
    FMain->FOwned.clear();
    FMain->FNullBytes.clear();
  }
}

int TSqlBuffer::IndexOfIndex(int Index) {
  auto matches = [&](int pos) { return reinterpret_cast<PRecordData>(FList[pos])->Index == Index; };
  if (Index >= 0 && Index < FCount && matches(Index))
    return Index;
  const int guess = Index + FPrevDiff;
  if (guess >= 0 && guess < FCount && matches(guess))
    return guess;
  for (int pos = std::max(0, Index - 4); pos <= std::min(Index + 4, FCount - 1); ++pos)
    if (matches(pos)) {
      FPrevDiff = pos - Index;
      return pos;
    }
  // A sorted or filtered buffer: a map from sequence numbers to positions,
  // rebuilt when it proves stale, instead of a scan per look-up.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (Index >= 0 && Index < int(FPositions.size())) {
      const int pos = FPositions[Index];
      if (pos >= 0 && pos < FCount && matches(pos)) {
        FPrevDiff = pos - Index;
        return pos;
      }
    }
    if (attempt == 0) {
      FPositions.assign(size_t(std::max(FLastIndex, 0)), -1);
      for (int pos = 0; pos < FCount; ++pos) {
        const int index = reinterpret_cast<PRecordData>(FList[pos])->Index;
        if (index >= 0 && index < int(FPositions.size()))
          FPositions[index] = pos;
      }
    }
  }
  return -1;
}

int TSqlBuffer::SafeIndexOfIndex(int Index) {
  const int pos = IndexOfIndex(Index);
  if (pos >= 0)
    return pos;
  for (int i = 0; i < FFillCount && OrdersApart(); ++i) {
    uint8_t *slot = FFillList[i];
    if (slot[FHeader - 1] == isHidden &&
        reinterpret_cast<PRecordData>(slot + FHeader)->Index == Index) {
      FList.push_back(slot + FHeader);
      ++FCount;
      return FCount - 1;
    }
  }
  return -1;
}

// ---- raw access -------------------------------------------------------------

bool TSqlBuffer::GetFieldNull(const TFieldDesc *FieldDesc, const TRecordData *RecordData) const {
  return !RecordData || FieldBlock(FieldDesc, RecordData)[0] != 0;
}

void TSqlBuffer::SetFieldNull(const TFieldDesc *FieldDesc, bool Value, PRecordData RecordData) {
  if (!RecordData)
    return;
  if (Value && IsBlobType(FieldDesc->FieldType)) {
    PRecordBlob blob = RecordBlob(FieldDesc, RecordData);
    if (FieldBlock(FieldDesc, RecordData)[0] == 0)
      delete[] blob->Data;
    blob->Data = nullptr;
    blob->Size = 0;
  }
  FieldBlock(FieldDesc, RecordData)[0] = Value ? 1 : 0;
}

bool TSqlBuffer::GetFieldData(const TFieldDesc *FieldDesc, void *Buffer,
                              const TRecordData *RecordData) const {
  if (GetFieldNull(FieldDesc, RecordData))
    return false;
  if (!Buffer)
    return true;
  const uint8_t *value = FieldBlock(FieldDesc, RecordData) + 1;
  if (IsWideType(FieldDesc->FieldType)) {
    *static_cast<QString *>(Buffer) = WideValue(FieldDesc, RecordData);
  } else if (FieldDesc->FieldType == ftVariant) {
    *static_cast<QVariant *>(Buffer) = VariantValueAt(value);
  } else {
    std::memcpy(Buffer, value, size_t(FieldDesc->DataSize));
    // A decimal kept as its text is handed out packed, as it is written.
    if (QByteArrayView text; FieldDesc->FieldType == ftFMTBcd && StoredDecimalText(value, text)) {
      uint8_t bcd[FmtBcdDataSize];
      if (DecimalBytesToBcd(text, bcd))
        std::memcpy(Buffer, bcd, std::min<size_t>(sizeof bcd, size_t(FieldDesc->DataSize)));
    }
  }
  return true;
}

void TSqlBuffer::SetFieldData(const TFieldDesc *FieldDesc, const void *Buffer,
                              PRecordData RecordData) {
  if (!RecordData)
    return;
  if (!Buffer) {
    SetFieldNull(FieldDesc, true, RecordData);
    return;
  }
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  if (IsWideType(FieldDesc->FieldType)) {
    *OwnWideText(FieldDesc, RecordData) = *static_cast<const QString *>(Buffer);
  } else if (FieldDesc->FieldType == ftVariant) {
    QVariant *own = load<QVariant *>(block + 1);
    if (own)
      *own = *static_cast<const QVariant *>(Buffer);
    else {
      CountRecordMemory();
      store<QVariant *>(block + 1, new QVariant(*static_cast<const QVariant *>(Buffer)));
    }
    block[1 + sizeof(QVariant *)] = 0;
  } else if (IsBlobType(FieldDesc->FieldType)) {
    // A blob part is replaced whole: the record keeps its own bytes.
    const auto *blob = static_cast<const TRecordBlob *>(Buffer);
    SetBlobData(FieldDesc, RecordData, reinterpret_cast<const char *>(blob->Data), blob->Size);
    RecordBlob(FieldDesc, RecordData)->BlobType = blob->BlobType;
    RecordBlob(FieldDesc, RecordData)->Handle = blob->Handle;
  } else {
    std::memcpy(block + 1, Buffer, size_t(FieldDesc->DataSize));
  }
  block[0] = 0;
}

void TSqlBuffer::SetFieldDataLen(const TFieldDesc *FieldDesc, const void *Buffer,
                                 PRecordData RecordData, int Length) {
  if (!RecordData)
    return;
  if (!Buffer || IsWideType(FieldDesc->FieldType) || IsBlobType(FieldDesc->FieldType) ||
      FieldDesc->FieldType == ftVariant) {
    SetFieldData(FieldDesc, Buffer, RecordData);
    return;
  }
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  const int n = std::max(0, std::min(FieldDesc->DataSize, Length));
  std::memcpy(block + 1, Buffer, size_t(n));
  if (n < FieldDesc->DataSize)
    block[1 + n] = 0;
  block[0] = 0;
}

void TSqlBuffer::SetBlobData(const TFieldDesc *FieldDesc, PRecordData RecordData, const char *Data,
                             int Size) {
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  PRecordBlob blob = RecordBlob(FieldDesc, RecordData);
  if (Size > 0)
    CountRecordMemory();
  uint8_t *bytes = Size > 0 ? new uint8_t[size_t(Size)] : nullptr;
  if (Size > 0)
    std::memcpy(bytes, Data, size_t(Size));
  if (block[0] == 0)
    delete[] blob->Data;
  blob->Data = bytes;
  blob->Size = std::max(Size, 0);
  block[0] = 0;
}

// ---- variants ---------------------------------------------------------------

bool TSqlBuffer::StoreSpecialValue(const TFieldDesc *FieldDesc, const QVariant &Value,
                                   PRecordData RecordData) {
  Q_UNUSED(FieldDesc);
  Q_UNUSED(Value);
  Q_UNUSED(RecordData);
  return false;
}

bool TSqlBuffer::LoadSpecialValue(const TFieldDesc *FieldDesc, const TRecordData *RecordData,
                                  QVariant &Value) const {
  Q_UNUSED(FieldDesc);
  Q_UNUSED(RecordData);
  Q_UNUSED(Value);
  return false;
}

QVariant TSqlBuffer::GetFieldValue(const TFieldDesc *FieldDesc,
                                   const TRecordData *RecordData) const {
  if (GetFieldNull(FieldDesc, RecordData))
    return Null();
  QVariant special;
  if (LoadSpecialValue(FieldDesc, RecordData, special))
    return special;
  const uint8_t *p = FieldBlock(FieldDesc, RecordData) + 1;
  if (IsDateTimeText(FieldDesc)) {
    const char *text = reinterpret_cast<const char *>(p);
    return QString::fromLatin1(text, qsizetype(qstrnlen(text, size_t(FieldDesc->DataSize))));
  }
  switch (FieldDesc->FieldType) {
  case ftString:
  case ftGuid:
  case ftFixedChar:
    return AnsiToUnicode(ansiBytes(p, FieldDesc->DataSize));
  case ftSmallint:
    return QVariant::fromValue<short>(load<int16_t>(p));
  case ftInteger:
    return QVariant(load<int32_t>(p));
  case ftWord:
    return QVariant::fromValue<ushort>(load<uint16_t>(p));
  case ftBoolean:
    return QVariant(load<int16_t>(p) != 0);
  case ftFloat:
  case ftCurrency:
    return QVariant(load<double>(p));
  case ftBCD:
    return QVariant(double(load<int64_t>(p)) / 10000.0);
  case ftDate:
    return QVariant(timeStampToDateTime(load<int32_t>(p), 0));
  case ftTime:
    return QVariant(timeStampToDateTime(DateDelta, load<int32_t>(p)));
  case ftDateTime: {
    const double ms = load<double>(p);
    if (!std::isfinite(ms) || ms < 0)
      return QVariant(timeStampToDateTime(0, 0));
    const double days = std::floor(ms / MSecsPerDay);
    return QVariant(timeStampToDateTime(int32_t(days), int32_t(ms - days * MSecsPerDay)));
  }
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo: {
    const PRecordBlob blob = RecordBlob(FieldDesc, RecordData);
    return BytesToVarArray(
        QByteArray(reinterpret_cast<const char *>(blob->Data), blob->Data ? blob->Size : 0));
  }
  case ftBytes:
  case ftVarBytes: {
    const int n = std::min<int>(load<uint16_t>(p), FieldDesc->DataSize - 2);
    return BytesToVarArray(QByteArray(reinterpret_cast<const char *>(p + 2), std::max(n, 0)));
  }
  case ftAutoInc:
  case ftLargeint:
    return QVariant(qlonglong(load<int64_t>(p)));
  case ftWideString:
  case ftWideMemo:
    return QVariant(WideValueAt(p));
  case ftFMTBcd:
    return QVariant(BcdToDecimalText(p));
  case ftVariant: {
    const QVariant value = VariantValueAt(p);
    return value.isValid() ? value : Null();
  }
  default:
    return Null();
  }
}

bool TSqlBuffer::ValueText(const TFieldDesc *FieldDesc, const TRecordData *RecordData,
                           QString &Text) const {
  QVariant special;
  if (GetFieldNull(FieldDesc, RecordData) || LoadSpecialValue(FieldDesc, RecordData, special))
    return false;
  const uint8_t *p = FieldBlock(FieldDesc, RecordData) + 1;
  if (IsDateTimeText(FieldDesc)) {
    const char *text = reinterpret_cast<const char *>(p);
    Text = QString::fromLatin1(text, qsizetype(qstrnlen(text, size_t(FieldDesc->DataSize))));
    return true;
  }
  switch (FieldDesc->FieldType) {
  case ftSmallint:
    Text = IntegerText(load<int16_t>(p));
    return true;
  case ftInteger:
    Text = IntegerText(load<int32_t>(p));
    return true;
  case ftWord:
    Text = IntegerText(load<uint16_t>(p));
    return true;
  case ftAutoInc:
  case ftLargeint:
    Text = IntegerText(load<int64_t>(p));
    return true;
  case ftFMTBcd:
    Text = BcdToDecimalText(p);
    return true;
  case ftWideString:
  case ftWideMemo:
    Text = wideSlot(p) ? wideValueOf(wideSlot(p)) : QStringLiteral("");
    return true;
  default:
    return false;
  }
}

void TSqlBuffer::StoreValue(const TFieldDesc *FieldDesc, const QVariant &Value,
                            PRecordData RecordData) {
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  uint8_t *p = block + 1;
  const TFieldType type = FieldDesc->FieldType;
  qint64 i = 0;
  double d = 0;
  switch (type) {
  case ftString:
  case ftGuid:
  case ftFixedChar: {
    const QByteArray bytes = Value.typeId() == QMetaType::QByteArray
                                 ? Value.toByteArray()
                                 : UnicodeToAnsi(Value.toString());
    const int n = std::min<int>(bytes.size(), FieldDesc->DataSize - 1);
    std::memcpy(p, bytes.constData(), size_t(std::max(n, 0)));
    p[std::max(n, 0)] = 0;
    break;
  }
  case ftSmallint:
  case ftInteger:
  case ftWord: {
    if (!toInt64(Value, i))
      conversionError(FieldDesc, Value);
    const qint64 lo = type == ftSmallint ? -32768 : (type == ftWord ? 0 : INT32_MIN);
    const qint64 hi = type == ftSmallint ? 32767 : (type == ftWord ? 65535 : INT32_MAX);
    if (i < lo || i > hi)
      conversionError(FieldDesc, Value);
    if (type == ftInteger)
      store<int32_t>(p, int32_t(i));
    else if (type == ftSmallint)
      store<int16_t>(p, int16_t(i));
    else
      store<uint16_t>(p, uint16_t(i));
    break;
  }
  case ftBoolean: {
    bool b = false;
    if (Value.typeId() == QMetaType::Bool)
      b = Value.toBool();
    else if (isTextVariant(Value)) {
      if (!TryStrToBool(Value.toString().trimmed(), b))
        conversionError(FieldDesc, Value);
    } else if (toDouble(Value, d))
      b = d != 0;
    else
      conversionError(FieldDesc, Value);
    store<int16_t>(p, b ? 1 : 0);
    break;
  }
  case ftFloat:
  case ftCurrency:
    if (!toDouble(Value, d))
      conversionError(FieldDesc, Value);
    store<double>(p, d);
    break;
  case ftBCD:
    if (!toDouble(Value, d) || !std::isfinite(d) || std::fabs(d) > 9.2e14)
      conversionError(FieldDesc, Value);
    store<int64_t>(p, std::llround(d * 10000.0));
    break;
  case ftDate:
  case ftTime:
  case ftDateTime: {
    if (IsDateTimeText(FieldDesc)) {
      const QString text = dateTimeText(Value, type);
      if (text.isEmpty())
        conversionError(FieldDesc, Value);
      const QByteArray bytes = text.toLatin1();
      const int n = std::min<int>(bytes.size(), FieldDesc->DataSize - 1);
      std::memcpy(p, bytes.constData(), size_t(n));
      p[n] = 0;
      break;
    }
    TDateTime dt = 0;
    if (!toDateTime(Value, dt) || !std::isfinite(dt) || std::fabs(dt) > 2958466.0)
      conversionError(FieldDesc, Value);
    int32_t date, time;
    dateTimeToTimeStamp(dt, date, time);
    if (type == ftDate)
      store<int32_t>(p, date);
    else if (type == ftTime)
      store<int32_t>(p, time);
    else
      store<double>(p, double(date) * MSecsPerDay + time);
    break;
  }
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo: {
    QByteArray bytes;
    try {
      bytes = VarArrayToBytes(Value);
    } catch (const Exception &e) {
      throw EConvertError(e.Message());
    }
    SetBlobData(FieldDesc, RecordData, bytes.constData(), int(bytes.size()));
    break;
  }
  case ftBytes:
  case ftVarBytes: {
    const QByteArray bytes = Value.typeId() == QMetaType::QByteArray
                                 ? Value.toByteArray()
                                 : UnicodeToAnsi(Value.toString());
    if (bytes.size() > FieldDesc->DataSize - 2)
      conversionError(FieldDesc, Value);
    store<uint16_t>(p, uint16_t(bytes.size()));
    std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
    break;
  }
  case ftAutoInc:
  case ftLargeint:
    if (!toInt64(Value, i))
      conversionError(FieldDesc, Value);
    store<int64_t>(p, i);
    break;
  case ftWideString:
  case ftWideMemo:
    *OwnWideText(FieldDesc, RecordData) = Value.toString();
    break;
  case ftFMTBcd: {
    uint8_t bcd[FmtBcdDataSize];
    // A double goes in with its 17 significant digits; written without a
    // QString where it needs no exponent.
    char digits[32];
    const auto [end, ec] = Value.typeId() == QMetaType::Double
                               ? std::to_chars(digits, digits + sizeof digits, Value.toDouble(),
                                               std::chars_format::general, 17)
                               : std::to_chars_result{digits, std::errc::invalid_argument};
    const QByteArrayView shortForm(digits, end - digits);
    // A double below 1e-4 or from 1e17 up has an exponent in that form,
    // which no decimal text has: its shortest fixed form is the same number.
    const bool exponent = ec == std::errc() && shortForm.contains('e');
    char fixed[FmtBcdMaxDigits + 4];
    const auto [fixedEnd, fixedEc] =
        exponent
            ? std::to_chars(fixed, fixed + sizeof fixed, Value.toDouble(), std::chars_format::fixed)
            : std::to_chars_result{fixed, std::errc::invalid_argument};
    const bool packed = exponent
                            ? fixedEc == std::errc() &&
                                  DecimalBytesToBcd(QByteArrayView(fixed, fixedEnd - fixed), bcd)
                            : ec == std::errc() && DecimalBytesToBcd(shortForm, bcd);
    if (!packed) {
      const QString text = Value.typeId() == QMetaType::Double
                               ? QString::number(Value.toDouble(), 'g', 17)
                               : Value.toString();
      DecimalTextToBcd(text, bcd);
    }
    std::memcpy(p, bcd, std::min<size_t>(sizeof bcd, size_t(FieldDesc->DataSize)));
    break;
  }
  case ftVariant: {
    // Any value, kept whole in a variant the record owns.
    QVariant *own = load<QVariant *>(p);
    if (own)
      *own = Value;
    else {
      CountRecordMemory();
      store<QVariant *>(p, new QVariant(Value));
    }
    p[sizeof(QVariant *)] = 0;
    break;
  }
  default:
    return; // nothing stored; the null byte stays as it is
  }
  block[0] = 0;
}

bool TSqlBuffer::StoreServerValue(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                  PRecordData RecordData, bool Ascii) {
  // A fetch's text into a new record (whose slot holds nothing yet) is
  // stored here; everything else below.
  if (RecordData && IsWideType(FieldDesc->FieldType) && FShareServerTexts) [[likely]] {
    uint8_t *block = FieldBlock(FieldDesc, RecordData);
    if (!load<uintptr_t>(block + 1)) [[likely]] {
      char *text = AllocSharedText(sizeof(uint32_t) + size_t(Text.size()));
      store<uint32_t>(reinterpret_cast<uint8_t *>(text), uint32_t(Text.size()));
      CopyShortBytes(text + sizeof(uint32_t), Text.data(), size_t(Text.size()));
      store<uintptr_t>(block + 1, reinterpret_cast<uintptr_t>(text) | SharedTextBit |
                                      (Ascii ? SharedAsciiBit : 0));
      block[0] = 0;
      return true;
    }
  }
  return StoreServerValueOtherwise(FieldDesc, Text, RecordData, Ascii);
}

bool TSqlBuffer::StoreServerValueOtherwise(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                           PRecordData RecordData, bool Ascii) {
  if (!RecordData)
    return false;
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  const TFieldType type = FieldDesc->FieldType;
  if (IsWideType(type)) {
    releaseWideSlot(block + 1);
    if (FShareServerTexts) {
      char *text = AllocSharedText(sizeof(uint32_t) + size_t(Text.size()));
      store<uint32_t>(reinterpret_cast<uint8_t *>(text), uint32_t(Text.size()));
      CopyShortBytes(text + sizeof(uint32_t), Text.data(), size_t(Text.size()));
      store<uintptr_t>(block + 1, reinterpret_cast<uintptr_t>(text) | SharedTextBit |
                                      (Ascii ? SharedAsciiBit : 0));
    } else {
      CountRecordMemory();
      store<QString *>(block + 1, new QString(Utf8ToText(Text)));
    }
    block[0] = 0;
    return true;
  }
  if (IsDateTimeText(FieldDesc))
    return StoreServerDateText(FieldDesc, Text, RecordData);
  if (type == ftVariant) {
    // A plain text that fits stays in the record, as the server wrote it
    // (the variant's field reads it as a text); anything else takes the
    // general way.
    if (Text.isEmpty() || Text.size() >= VariantTextRoom ||
        std::any_of(Text.begin(), Text.end(), [](char c) { return c <= 0; }))
      return false;
    // (A record read again may hold a value written before.)
    delete load<QVariant *>(block + 1);
    store<QVariant *>(block + 1, nullptr);
    char *text = reinterpret_cast<char *>(block + 1 + sizeof(QVariant *));
    std::memcpy(text, Text.data(), size_t(Text.size()));
    text[Text.size()] = 0;
    block[0] = 0;
    return true;
  }
  if (type == ftFMTBcd)
    return StoreServerDecimal(FieldDesc, Text, RecordData);
  return StoreServerNumber(FieldDesc, Text, RecordData);
}

bool TSqlBuffer::StoreServerDateText(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                     PRecordData RecordData) {
  if (!RecordData || !isServerForm(Text, FieldDesc->FieldType) ||
      Text.size() > FieldDesc->DataSize - 1)
    return false;
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  CopyShortBytes(block + 1, Text.data(), size_t(Text.size()));
  block[1 + Text.size()] = 0;
  block[0] = 0;
  return true;
}

bool TSqlBuffer::StoreServerDecimal(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                    PRecordData RecordData) {
  if (!RecordData)
    return false;
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  if (storeDecimalText(Text, block + 1, FieldDesc->DataSize)) {
    block[0] = 0;
    return true;
  }
  return StorePackedDecimal(FieldDesc, Text, block);
}

bool TSqlBuffer::StorePackedDecimal(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                    uint8_t *Block) {
  uint8_t bcd[FmtBcdDataSize];
  if (!DecimalBytesToBcd(Text, bcd))
    return false;
  std::memcpy(Block + 1, bcd, std::min<size_t>(sizeof bcd, size_t(FieldDesc->DataSize)));
  Block[0] = 0;
  return true;
}

namespace {
// The server's text of an integer ("-" and digits only): read two digits
// at a time where it has up to 18 digits (no overflow is possible), by
// from_chars otherwise. Inlined into the stores of numbers.
Q_ALWAYS_INLINE bool serverInteger(const char *Begin, const char *End, int64_t &Value) {
  const bool negative = Begin < End && *Begin == '-';
  const char *p = Begin + (negative ? 1 : 0);
  if (p == End || End - p > 18) {
    const auto [ptr, ec] = std::from_chars(Begin, End, Value);
    return ec == std::errc() && ptr == End;
  }
  int64_t magnitude = 0;
  if ((End - p) & 1) {
    const unsigned digit = unsigned(static_cast<unsigned char>(*p++)) - '0';
    if (digit > 9)
      return false;
    magnitude = int64_t(digit);
  }
  for (; p < End; p += 2) {
    const unsigned high = unsigned(static_cast<unsigned char>(p[0])) - '0';
    const unsigned low = unsigned(static_cast<unsigned char>(p[1])) - '0';
    if (high > 9 || low > 9)
      return false;
    magnitude = magnitude * 100 + int64_t(high * 10 + low);
  }
  Value = negative ? -magnitude : magnitude;
  return true;
}

// The server's text of a floating value: a plain "-ddd.ddd" of at most 19
// digits whose digits make at most 2^53 is read as those digits divided by
// the power of ten of its fraction. Both are then doubles exactly, and one
// division rounds to the nearest double, as from_chars does; any other
// text (an exponent, more digits) is read by from_chars.
Q_ALWAYS_INLINE bool serverDouble(const char *Begin, const char *End, double &Value) {
  static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                      1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const bool negative = Begin < End && *Begin == '-';
  const char *p = Begin + (negative ? 1 : 0);
  const char *const first = p;
  uint64_t digits = 0; // wraps past 19 digits, but is then not used
  for (unsigned d; p < End && (d = unsigned(static_cast<unsigned char>(*p)) - '0') <= 9; ++p)
    digits = digits * 10 + d;
  const char *const point = p;
  if (p < End && *p == '.')
    for (++p; p < End; ++p) {
      const unsigned d = unsigned(static_cast<unsigned char>(*p)) - '0';
      if (d > 9)
        break;
      digits = digits * 10 + d;
    }
  // The fraction's digits; a point must have digits on both sides.
  const ptrdiff_t fraction = p == point ? 0 : p - point - 1;
  if (p == End && point > first && (p == point || fraction > 0) &&
      (point - first) + fraction <= 19 && digits <= (uint64_t(1) << 53)) {
    const double v = double(digits) / Powers[fraction];
    Value = negative ? -v : v;
    return true;
  }
  const auto [ptr, ec] = std::from_chars(Begin, End, Value);
  return ec == std::errc() && ptr == End;
}
} // namespace

bool TSqlBuffer::StoreServerInteger(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                    PRecordData RecordData) {
  int64_t v = 0;
  if (!RecordData || !serverInteger(Text.data(), Text.data() + Text.size(), v) || v < INT32_MIN ||
      v > INT32_MAX)
    return false;
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  store<int32_t>(block + 1, int32_t(v));
  block[0] = 0;
  return true;
}

bool TSqlBuffer::StoreServerNumber(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                   PRecordData RecordData) {
  if (!RecordData || Text.isEmpty())
    return false;
  uint8_t *block = FieldBlock(FieldDesc, RecordData);
  const char *begin = Text.data(), *end = Text.data() + Text.size();
  const TFieldType type = FieldDesc->FieldType;
  switch (type) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint: {
    int64_t v = 0;
    if (!serverInteger(begin, end, v))
      return false;
    if (type == ftInteger) {
      if (v < INT32_MIN || v > INT32_MAX)
        return false;
      store<int32_t>(block + 1, int32_t(v));
    } else if (type == ftSmallint) {
      if (v < -32768 || v > 32767)
        return false;
      store<int16_t>(block + 1, int16_t(v));
    } else if (type == ftWord) {
      if (v < 0 || v > 65535)
        return false;
      store<uint16_t>(block + 1, uint16_t(v));
    } else {
      store<int64_t>(block + 1, v);
    }
    break;
  }
  case ftFloat:
  case ftCurrency:
  case ftBCD: {
    double d = 0;
    if (!serverDouble(begin, end, d) || !std::isfinite(d))
      return false;
    if (type != ftBCD)
      store<double>(block + 1, d);
    else if (std::fabs(d) <= 9.2e14)
      store<int64_t>(block + 1, std::llround(d * 10000.0));
    else
      return false;
    break;
  }
  default:
    return false;
  }
  block[0] = 0;
  return true;
}

void TSqlBuffer::SetFieldValue(const TFieldDesc *FieldDesc, const QVariant &Value,
                               PRecordData RecordData) {
  if (!RecordData)
    return;
  if (VarIsClear(Value) || (Value.isNull() && Value.typeId() != QMetaType::QString &&
                            Value.typeId() != QMetaType::QByteArray)) {
    SetFieldData(FieldDesc, nullptr, RecordData);
    return;
  }
  if (StoreSpecialValue(FieldDesc, Value, RecordData))
    return;
  // A value that does not convert is reported and the stored one kept:
  // turning it into NULL would lose data when the row is written back.
  StoreValue(FieldDesc, Value, RecordData);
}

QString TSqlBuffer::GetField(const TFieldDesc *FieldDesc, const TRecordData *RecordData) const {
  QString result;
  const QVariant value = RecordData ? GetFieldValue(FieldDesc, RecordData) : Null();
  // An empty blob is no NULL: the hexadecimal literal has no form for it.
  if (IsBlobType(FieldDesc->FieldType) && !VarIsNull(value) && value.toByteArray().isEmpty())
    return QStringLiteral("''");
  FieldValueToSqlText(value, FieldDesc->FieldType, FDataset ? FDataset->DatabaseType() : dtMySql,
                      result, FDataset ? FDataset->ServerVersion() : 0);
  return result;
}

void TSqlBuffer::SetField(const TFieldDesc *FieldDesc, const QString &Value,
                          PRecordData RecordData) {
  switch (FieldDesc->FieldType) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
    // Numbers are checked by SetFieldValue: the text conversion would read
    // a text that is no number as 0.
    SetFieldValue(FieldDesc, QVariant(Value), RecordData);
    return;
  default:
    SetFieldValue(FieldDesc,
                  SqlTextToFieldValue(Value, FieldDesc->FieldType,
                                      FDataset ? FDataset->DatabaseType() : dtMySql),
                  RecordData);
  }
}

// ---- sorting ----------------------------------------------------------------

void TSqlBuffer::ProcessFieldList(const QString &Fields, int32_t *FieldList,
                                  int &FieldCount) const {
  FieldCount = 0;
  QString buffer = Fields, token;
  while (!buffer.isEmpty() && FieldCount < MaxSortFields - 1) {
    ExtractTokenEx(buffer, QStringLiteral(",;"), token);
    QString name = token.trimmed().toUpper();
    if (name.isEmpty())
      continue;
    if (name.startsWith(u'[')) {
      DeleteSqlQuotes(name);
    } else {
      DeleteQuotes(name);
    }
    int position = -1;
    for (int i = 0; i < FSqlFields->Count(); ++i)
      if (QString::compare(FSqlFields->GetItem(i)->Alias, name, Qt::CaseInsensitive) == 0) {
        position = i;
        break;
      }
    if (position < 0)
      DatabaseError(Format(QStringLiteral("Unknown field %s"), {name}));
    FieldList[FieldCount++] = position;
  }
}

int TSqlBuffer::CompareFieldData(const TFieldDesc *FieldDesc, const uint8_t *Value1,
                                 const uint8_t *Value2) const {
  if (IsDateTimeText(FieldDesc))
    return compareDateTimeText(FieldDesc->FieldType, ansiBytes(Value1, FieldDesc->DataSize),
                               ansiBytes(Value2, FieldDesc->DataSize));
  switch (FieldDesc->FieldType) {
  case ftString:
  case ftGuid:
  case ftFixedChar: {
    const QString a = AnsiToUnicode(ansiBytes(Value1, FieldDesc->DataSize));
    const QString b = AnsiToUnicode(ansiBytes(Value2, FieldDesc->DataSize));
    return cmp(QString::localeAwareCompare(a, b), 0);
  }
  case ftVariant: {
    const QVariant va = VariantValueAt(Value1), vb = VariantValueAt(Value2);
    const QPartialOrdering order = QVariant::compare(va, vb);
    if (order == QPartialOrdering::Less)
      return -1;
    if (order == QPartialOrdering::Greater)
      return 1;
    return order == QPartialOrdering::Equivalent
               ? 0
               : cmp(QString::compare(va.toString(), vb.toString()), 0);
  }
  case ftWideString:
  case ftWideMemo:
    return compareWideSlots(wideSlot(Value1), wideSlot(Value2));
  case ftSmallint:
    return cmp(load<int16_t>(Value1), load<int16_t>(Value2));
  case ftBoolean:
    return cmp(load<int16_t>(Value1) != 0, load<int16_t>(Value2) != 0);
  case ftWord:
    return cmp(load<uint16_t>(Value1), load<uint16_t>(Value2));
  case ftInteger:
  case ftDate:
    return cmp(load<int32_t>(Value1), load<int32_t>(Value2));
  case ftTime:
    return cmp(load<int32_t>(Value1), load<int32_t>(Value2));
  case ftAutoInc:
  case ftLargeint:
  case ftBCD:
    return cmp(load<int64_t>(Value1), load<int64_t>(Value2));
  case ftFloat:
  case ftCurrency:
    return cmp(load<double>(Value1), load<double>(Value2));
  case ftDateTime:
    return cmp(load<double>(Value1), load<double>(Value2));
  case ftFMTBcd:
    return CompareDecimalText(BcdToDecimalText(Value1), BcdToDecimalText(Value2));
  case ftBytes:
  case ftVarBytes: {
    const int n1 = std::min<int>(load<uint16_t>(Value1), FieldDesc->DataSize - 2);
    const int n2 = std::min<int>(load<uint16_t>(Value2), FieldDesc->DataSize - 2);
    const int r = std::memcmp(Value1 + 2, Value2 + 2, size_t(std::max(0, std::min(n1, n2))));
    return r != 0 ? cmp(r, 0) : cmp(n1, n2);
  }
  default:
    return 0;
  }
}

int TSqlBuffer::CompareRecord(const TRecordData *Item1, const TRecordData *Item2,
                              const int32_t *FieldList, int FieldCount) const {
  int result = 0;
  for (int i = 0; i < FieldCount && result == 0; ++i) {
    const PFieldDesc desc = FSqlFields->GetItem(FieldList[i]);
    const bool null1 = GetFieldNull(desc, Item1);
    const bool null2 = GetFieldNull(desc, Item2);
    if (null1 || null2) {
      result = null1 == null2 ? 0 : (null1 ? -1 : 1);
      continue;
    }
    result = CompareFieldData(desc, FieldBlock(desc, Item1) + 1, FieldBlock(desc, Item2) + 1);
  }
  return FSortType == stDescending ? -result : result;
}

void TSqlBuffer::SetSort(const QString &Fields, TSortType SortType) {
  FSortType = SortType;
  FIsSortInverse = false;
  ProcessFieldList(Fields, FSortFields, FSortFieldCount);
  if (FSortFieldCount == 0)
    ClearSort();
  else
    Sort();
}

void TSqlBuffer::SortInverse() {
  SplitOrders();
  for (int i = 0, j = FCount - 1; i < j; ++i, --j)
    std::swap(FList[i], FList[j]);
  FIsSortInverse = !FIsSortInverse;
}

void TSqlBuffer::SortRestore() {
  if (FSortFieldCount > 0)
    Sort();
  if (FIsSortInverse) {
    SortInverse();
    FIsSortInverse = true;
  }
}
