#include "exportlib/core/Outfeed4FormatSettings.h"

#include <QDateTime>
#include <QLocale>

#include "platform/rtl/CompiledDateFormat.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// One section of a number mask, taken apart.
struct NumberMask {
  enum Kind { Literal, Digit, Point, Exponent };
  struct Item {
    Kind kind;
    QString text; // literal text, or "0"/"#", or the exponent letters "E+"
    int expDigits = 0;
  };
  QList<Item> items;
  bool thousands = false;
  int intPlaces = 0;
  int minInt = 0;
  int decPlaces = 0;
  int minDec = 0;
  bool scientific = false;
  int expDigits = 0;
  QString expSign;
  bool placeholdersOnly = false; // digits and a point, nothing else

  explicit NumberMask(const QString &s) {
    bool afterPoint = false;
    int firstZeroInt = -1;
    int lastZeroDec = -1;
    for (int i = 0; i < s.size(); ++i) {
      const QChar c = s[i];
      if (c == u'"' || c == u'\'') {
        int j = s.indexOf(c, i + 1);
        if (j < 0)
          j = s.size();
        items.append({Literal, s.mid(i + 1, j - i - 1)});
        i = j;
      } else if (c == u'0' || c == u'#') {
        items.append({Digit, QString(c)});
        if (afterPoint) {
          if (c == u'0')
            lastZeroDec = decPlaces;
          ++decPlaces;
        } else {
          if (c == u'0' && firstZeroInt < 0)
            firstZeroInt = intPlaces;
          ++intPlaces;
        }
      } else if (c == u'.' && !afterPoint && !scientific) {
        afterPoint = true;
        items.append({Point, QString()});
      } else if (c == u',') {
        thousands = true;
      } else if ((c == u'E' || c == u'e') && i + 1 < s.size() &&
                 (s[i + 1] == u'+' || s[i + 1] == u'-') && !scientific) {
        int d = 0;
        int j = i + 2;
        while (j < s.size() && s[j] == u'0' && d < 4) {
          ++d;
          ++j;
        }
        scientific = true;
        expDigits = d;
        expSign = s.mid(i, 2);
        items.append({Exponent, expSign, d});
        i = j - 1;
      } else if (c == u'\\' && i + 1 < s.size()) {
        items.append({Literal, QString(s[i + 1])});
        ++i;
      } else {
        items.append({Literal, QString(c)});
      }
    }
    minInt = firstZeroInt < 0 ? 0 : intPlaces - firstZeroInt;
    minDec = lastZeroDec + 1;
    placeholdersOnly = std::all_of(items.begin(), items.end(), [](const Item &item) {
      return item.kind == Digit || item.kind == Point;
    });
  }
};

// The sections of a format: its parts between ";" outside quotes.
QStringList SplitSections(const QString &format) {
  QStringList sections;
  QString cur;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      cur += c;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
      cur += c;
    } else if (c == u';') {
      sections << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  sections << cur;
  return sections;
}

// A number format taken apart: its sections and their masks.
struct NumberFormat {
  QStringList sections;
  std::vector<NumberMask> masks;

  explicit NumberFormat(const QString &format) : sections(SplitSections(format)) {
    for (const QString &section : sections)
      masks.emplace_back(section);
    plain = masks[0].placeholdersOnly && !Has(1) && !Has(2);
  }
  // The section exists and is not empty.
  bool Has(int index) const { return index < sections.size() && !sections[index].isEmpty(); }
  // One section of placeholders alone: a number is its digits, padded and
  // grouped, and its decimals down to the mask's fixed ones (see
  // WritePlainNumber).
  bool plain = false;
};

// The parsed form of a format, from a small per-thread cache: an export
// formats every value of a column by the same few formats, and a format that
// the settings hold is found by its shared text without comparing it. The
// reference holds until the thread asks for another format.
const NumberFormat &ParsedFormat(const QString &format) {
  using Entry = std::pair<QString, std::unique_ptr<const NumberFormat>>;
  thread_local std::vector<Entry> cache;
  for (const Entry &e : cache)
    if (e.first.constData() == format.constData() && e.first.size() == format.size())
      return *e.second;
  for (const Entry &e : cache)
    if (e.first == format)
      return *e.second;
  if (cache.size() >= 16)
    cache.erase(cache.begin());
  cache.emplace_back(format, std::make_unique<const NumberFormat>(format));
  return *cache.back().second;
}

// The significant digits of a finite, non-zero |value| as its 15-digit form
// shows them (trailing zeros dropped), and the decimal exponent of the first.
// For a normal double the shortest text that reads back as the same double
// has the same digits whenever it has at most 15 (it lies within half a unit
// of the last of 15 digits), which is nearly always so for the values a
// server sends; only the others take the slower 15-digit conversion.
struct SignificantDigits {
  char digits[15];
  int count = 0;
  int exponent = 0;

  explicit SignificantDigits(double a) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    if (a < std::numeric_limits<double>::min() || !Take(buf, r.ptr)) {
      const QByteArray e = QByteArray::number(a, 'e', 14);
      Take(e.constData(), e.constData() + e.size());
    }
    while (count > 1 && digits[count - 1] == '0')
      --count;
  }

private:
  // Reads "d.ddde+XX"; false for more than 15 digits.
  bool Take(const char *p, const char *end) {
    count = 0;
    for (; p < end && *p != 'e'; ++p) {
      if (*p == '.')
        continue;
      if (count == 15)
        return false;
      digits[count++] = *p;
    }
    exponent = 0;
    if (p + 1 < end) {
      const bool minus = p[1] == '-';
      std::from_chars(p + 2, end, exponent);
      if (minus)
        exponent = -exponent;
    }
    return true;
  }
};

// Digits and texts are put together on the stack and copied into their
// string once: an export formats every number of a column.
using TDigits = QVarLengthArray<char16_t, 48>;
using TText = QVarLengthArray<char16_t, 96>;

void Append(TText &out, QStringView text) {
  out.append(reinterpret_cast<const char16_t *>(text.data()), text.size());
}

QStringView ViewOf(const TDigits &digits) {
  return QStringView(digits.constData(), digits.size());
}

void SetZeros(TDigits &digits, int count) {
  digits.resize(count);
  std::fill(digits.begin(), digits.end(), u'0');
}

// The absolute value rounded half away from zero to `decimals` decimals, from
// its 15 significant digits (what the platform shows of a double): the
// integer digits without leading zeros and exactly `decimals` fraction digits.
void RoundedDigits(double value, int decimals, TDigits &intDigits, TDigits &fracDigits) {
  intDigits.clear();
  fracDigits.clear();
  const double a = std::fabs(value);
  if (a == 0 || !std::isfinite(a)) {
    SetZeros(fracDigits, decimals);
    return;
  }
  // A value of at most `decimals` decimals and 15 digits in all (a price, an
  // amount) is the only decimal of up to 15 digits that reads back as it:
  // those are its 15-digit form, and the digits come from the integer.
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals >= 0 && decimals <= 15) {
    const double scaled = a * kPow10[decimals];
    if (scaled < 1e15 && scaled == std::floor(scaled) && scaled / kPow10[decimals] == a) {
      auto n = quint64(scaled);
      fracDigits.resize(decimals);
      for (int i = decimals - 1; i >= 0; --i, n /= 10)
        fracDigits[i] = char16_t(u'0' + n % 10);
      char16_t buffer[16];
      int count = 0;
      for (; n > 0; n /= 10)
        buffer[15 - count++] = char16_t(u'0' + n % 10);
      intDigits.append(buffer + 16 - count, count);
      return;
    }
  }
  const SignificantDigits sig(a);
  char digits[16];
  int n = sig.count;
  std::memcpy(digits, sig.digits, n);
  // digits represent 0.D * 10^(exponent + 1)
  int pointPos = sig.exponent + 1; // digits before the point
  const int keep = pointPos + decimals;
  if (keep < 0) {
    SetZeros(fracDigits, decimals);
    return;
  }
  if (keep < n) {
    const bool up = digits[keep] >= '5';
    n = keep;
    if (up) {
      int k = n - 1;
      while (k >= 0 && digits[k] == '9')
        digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        std::memmove(digits + 1, digits, n);
        digits[0] = '1';
        ++n;
        ++pointPos;
      }
    }
  }
  if (pointPos > 0) {
    const int take = qMin(pointPos, n);
    int lead = 0;
    while (lead < take && digits[lead] == '0')
      ++lead;
    if (lead < take) {
      for (int i = lead; i < take; ++i)
        intDigits.append(char16_t(digits[i]));
      for (int i = take; i < pointPos; ++i)
        intDigits.append(u'0');
    }
  }
  fracDigits.resize(decimals);
  for (int i = 0; i < decimals; ++i) {
    const int at = pointPos + i;
    fracDigits[i] = at >= 0 && at < n ? char16_t(digits[at]) : u'0';
  }
}

// Lays the digits out by the mask after what `out` holds, a minus first
// where asked: intDigits without leading zeros, fracDigits exactly the
// mask's decimal places.
void ApplyMaskInto(TText &out, const NumberMask &m, QStringView intDigits, QStringView fracDigits,
                   int exponent, const TOutfeedFormatSettings &fs, bool minus = false) {
  while (fracDigits.size() > m.minDec && fracDigits.endsWith(u'0'))
    fracDigits.chop(1);
  TDigits padded;
  if (intDigits.size() < m.minInt) {
    SetZeros(padded, int(m.minInt - intDigits.size()));
    padded.append(reinterpret_cast<const char16_t *>(intDigits.data()), intDigits.size());
    intDigits = ViewOf(padded);
  }

  if (minus)
    out.append(u'-');
  int placeholder = 0; // integer placeholders seen
  int decSeen = 0;
  bool afterPoint = false;
  const int extra =
      intDigits.size() - m.intPlaces; // digits the first placeholder takes in addition
  int nextDigit = 0;
  const char16_t separator = fs.ThousandSeparator.unicode();
  auto emitIntDigit = [&](int index) {
    // grouping by the position of the digit from the right of the integer part
    const int fromRight = intDigits.size() - index;
    out.append(intDigits[index].unicode());
    if (m.thousands && fromRight > 1 && (fromRight - 1) % 3 == 0)
      out.append(separator);
  };
  if (m.placeholdersOnly) {
    // What the walk below gives for such a mask: every integer digit in
    // order, then the point and the fraction digits where there are any.
    while (nextDigit < intDigits.size())
      emitIntDigit(nextDigit++);
    if (!fracDigits.isEmpty()) {
      out.append(fs.DecimalSeparator.unicode());
      out.append(reinterpret_cast<const char16_t *>(fracDigits.data()), fracDigits.size());
    }
    return;
  }
  for (const NumberMask::Item &item : m.items) {
    switch (item.kind) {
    case NumberMask::Literal:
      Append(out, item.text);
      break;
    case NumberMask::Digit:
      if (!afterPoint) {
        const int slotsLeft = m.intPlaces - placeholder; // including this one
        int take;
        if (placeholder == 0 && extra > 0)
          take = extra + 1;
        else
          take = (intDigits.size() - nextDigit >= slotsLeft) ? 1 : 0;
        for (int k = 0; k < take && nextDigit < intDigits.size(); ++k)
          emitIntDigit(nextDigit++);
        ++placeholder;
      } else {
        if (decSeen < fracDigits.size())
          out.append(fracDigits[decSeen].unicode());
        ++decSeen;
      }
      break;
    case NumberMask::Point:
      if (m.intPlaces == 0)
        while (nextDigit < intDigits.size())
          emitIntDigit(nextDigit++);
      afterPoint = true;
      if (!fracDigits.isEmpty())
        out.append(fs.DecimalSeparator.unicode());
      break;
    case NumberMask::Exponent: {
      QString e = item.text.left(1);
      if (exponent < 0)
        e += u'-';
      else if (item.text[1] == u'+')
        e += u'+';
      e += QString::number(std::abs(exponent)).rightJustified(item.expDigits, u'0');
      Append(out, e);
      break;
    }
    }
  }
  if (m.intPlaces == 0 && !afterPoint)
    while (nextDigit < intDigits.size())
      emitIntDigit(nextDigit++);
}

QString TextOf(const TText &text) {
  return QString(reinterpret_cast<const QChar *>(text.constData()), text.size());
}

void AppendText(TText &out, const QString &text) {
  out.append(reinterpret_cast<const char16_t *>(text.constData()), text.size());
}

QString ApplyMask(const NumberMask &m, QStringView intDigits, QStringView fracDigits, int exponent,
                  const TOutfeedFormatSettings &fs, bool minus = false) {
  TText out;
  ApplyMaskInto(out, m, intDigits, fracDigits, exponent, fs, minus);
  return TextOf(out);
}

bool AllZero(QStringView intDigits, QStringView fracDigits) {
  if (!intDigits.isEmpty())
    return false;
  for (QChar c : fracDigits)
    if (c != u'0')
      return false;
  return true;
}

// Formats one section after what `out` holds, a minus first for a negative
// value where asked and the rounded value is not zero; false (nothing
// written) when the number is too large for the mask.
bool FormatSectionInto(TText &out, const NumberMask &m, double value,
                       const TOutfeedFormatSettings &fs, bool &allZero, bool withMinus = false) {
  TDigits intDigits, fracDigits;
  int exponent = 0;
  double v = std::fabs(value);
  if (m.scientific) {
    const int intWanted = qMax(1, m.intPlaces);
    if (v != 0) {
      exponent = static_cast<int>(std::floor(std::log10(v))) - (intWanted - 1);
      v = v / std::pow(10.0, exponent);
    }
    RoundedDigits(v, m.decPlaces, intDigits, fracDigits);
    if (intDigits.size() > intWanted) { // rounding carried into a new digit
      ++exponent;
      RoundedDigits(std::fabs(value) / std::pow(10.0, exponent), m.decPlaces, intDigits,
                    fracDigits);
    }
  } else {
    RoundedDigits(v, m.decPlaces, intDigits, fracDigits);
    if (intDigits.size() > 18)
      return false;
  }
  allZero = AllZero(ViewOf(intDigits), ViewOf(fracDigits));
  ApplyMaskInto(out, m, ViewOf(intDigits), ViewOf(fracDigits), exponent, fs,
                withMinus && value < 0 && !allZero);
  return true;
}

// What FormatSectionInto and ApplyMaskInto make of a number by a plain
// mask (NumberFormat::plain), written straight at p: a minus where asked,
// the integer digits (n of them, without leading zeros) padded with zeros to
// the mask's least and grouped where it groups, then the point and the first
// `frac` fraction digits (zeros where fracs is null) where there are any. The
// end is returned; the room needed is at most PlainNumberRoom.
template <class Char, class Digit>
Char *WritePlainNumber(Char *p, const NumberMask &m, const Digit *ints, int n, const Digit *fracs,
                       qsizetype frac, bool minus, Char separator, Char point) {
  if (minus)
    *p++ = Char('-');
  const int total = std::max(n, m.minInt);
  // The digits before the next separator: a separator goes where a positive
  // multiple of three digits follows.
  int untilSeparator = m.thousands ? (total - 1) % 3 + 1 : total + 1;
  auto put = [&](Char digit, int left) {
    *p++ = digit;
    if (--untilSeparator == 0 && left > 0) {
      *p++ = separator;
      untilSeparator = 3;
    }
  };
  const int zeros = total - n;
  for (int i = 0; i < zeros; ++i)
    put(Char('0'), total - i - 1);
  for (int i = 0; i < n; ++i)
    put(Char(ints[i]), n - i - 1);
  if (frac > 0) {
    *p++ = point;
    for (qsizetype i = 0; i < frac; ++i)
      *p++ = fracs ? Char(fracs[i]) : Char('0');
  }
  return p;
}

qsizetype PlainNumberRoom(const NumberMask &m, int n, qsizetype frac) {
  const int total = std::max(n, m.minInt);
  return 1 + total + total / 3 + 1 + frac;
}

// A finite value's digits for a plain mask as FormatSectionInto rounds them,
// with the fraction digits that ApplyMaskInto keeps; false for a number too
// large for the mask (the general way writes it).
struct PlainFloatDigits {
  const char16_t *ints = nullptr; // n digits, without leading zeros
  int n = 0;
  const char16_t *fracs = nullptr; // frac of them kept
  qsizetype frac = 0;
  bool minus = false;

  bool Take(const NumberMask &m, double value) {
    const int decimals = m.decPlaces;
    const double a = std::fabs(value);
    // A value of at most `decimals` decimals and 15 digits in all: the
    // digits RoundedDigits takes from the integer, made here without its
    // arrays.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals <= 15 && std::isfinite(a)) {
      const double scaled = a * kPow10[decimals];
      if (a == 0 ||
          (scaled < 1e15 && scaled == std::floor(scaled) && scaled / kPow10[decimals] == a)) {
        auto v = quint64(a == 0 ? 0 : scaled);
        minus = value < 0 && v != 0;
        for (int i = decimals - 1; i >= 0; --i, v /= 10)
          FracBuffer[i] = char16_t(u'0' + v % 10);
        int count = 0;
        for (; v > 0; v /= 10)
          IntBuffer[15 - count++] = char16_t(u'0' + v % 10);
        ints = IntBuffer + 16 - count;
        n = count;
        fracs = FracBuffer;
        Trim(m, decimals);
        return true;
      }
    }
    RoundedDigits(value, decimals, SlowInts, SlowFracs);
    if (SlowInts.size() > 18)
      return false;
    minus = value < 0 && !AllZero(ViewOf(SlowInts), ViewOf(SlowFracs));
    ints = SlowInts.constData();
    n = int(SlowInts.size());
    fracs = SlowFracs.constData();
    Trim(m, SlowFracs.size());
    return true;
  }

private:
  void Trim(const NumberMask &m, qsizetype count) {
    frac = count;
    while (frac > m.minDec && fracs[frac - 1] == u'0')
      --frac;
  }
  char16_t IntBuffer[16];
  char16_t FracBuffer[15];
  TDigits SlowInts, SlowFracs;
};

// The digits of a 64-bit integer's magnitude, without leading zeros (none
// for zero), at the end of buffer.
template <class Char> const Char *IntegerDigits(qint64 value, Char (&buffer)[20], int &n) {
  n = 0;
  // The magnitude as unsigned: the lowest value has no positive twin.
  for (quint64 v = value < 0 ? 0 - quint64(value) : quint64(value); v > 0; v /= 10)
    buffer[20 - 1 - n++] = Char('0' + v % 10);
  return buffer + 20 - n;
}

// A text of `most` characters at most made by write (given where to write,
// it gives the end), made at its size.
template <class Write> QString PlainText(qsizetype most, const Write &write) {
  char16_t local[128];
  if (most <= qsizetype(std::size(local)))
    return QString(reinterpret_cast<const QChar *>(local), write(local) - local);
  QString text(most, Qt::Uninitialized);
  char16_t *begin = reinterpret_cast<char16_t *>(text.data());
  text.truncate(write(begin) - begin);
  return text;
}

// The same bytes after what `out` holds.
template <class Write> void AppendPlainBytes(QByteArray &out, qsizetype most, const Write &write) {
  char local[128];
  if (most <= qsizetype(sizeof local)) {
    OutfeedAppendBytes(out, local, write(local) - local);
    return;
  }
  const qsizetype had = out.size();
  out.resize(had + most);
  out.truncate(write(out.data() + had) - out.constData());
}

} // namespace

TOutfeedFormatSettings TOutfeedFormatSettings::System() {
  TOutfeedFormatSettings fs;
  static_cast<TFormatSettings &>(fs) = TFormatSettings::FromLocale(QLocale());
  return fs;
}

QChar TOutfeedFormatSettings::ListSeparator() {
  const QChar c = TFormatSettings::FromLocale(QLocale()).ListSeparator;
  return c.isNull() ? QChar(u',') : c;
}

QString OutfeedFloatText(double value, const TOutfeedFormatSettings &fs) {
  if (value == 0 || !std::isfinite(value))
    return QString::number(value, 'g', 15).toUpper();
  const SignificantDigits sig(std::fabs(value));
  const QLatin1StringView digits(sig.digits, sig.count);
  QString s;
  if (value < 0)
    s += u'-';
  // The first `ints` digits, then the point and the others.
  auto put = [&](int ints) {
    s += digits.left(ints);
    if (sig.count > ints) {
      s += fs.DecimalSeparator;
      s += digits.mid(ints);
    }
  };
  if (sig.exponent < -4 || sig.exponent >= 15) {
    put(1);
    s += sig.exponent < 0 ? u"E-" : u"E+";
    s += QString::number(std::abs(sig.exponent)).rightJustified(2, u'0');
  } else if (sig.exponent < 0) {
    s += u'0';
    s += fs.DecimalSeparator;
    s += QString(-sig.exponent - 1, u'0');
    s += digits;
  } else {
    put(sig.exponent + 1);
    if (sig.count < sig.exponent + 1)
      s += QString(sig.exponent + 1 - sig.count, u'0');
  }
  return s;
}

namespace {

// The shortest digits that read back as the value's magnitude, and the
// exponent of the first of them ("d.ddde+XX" without its point).
struct TShortestDigits {
  char Digits[32];
  int Count = 0;
  int Exponent = 0;

  explicit TShortestDigits(double Value) {
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific);
    const char *p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
      if (*p != '.' && Count < int(sizeof Digits))
        Digits[Count++] = *p;
    // The exponent ends where the converted text does: the buffer is not
    // terminated, and what lies after it is no part of the number.
    if (p < r.ptr) {
      const char *e = p + 1;
      if (e < r.ptr && *e == '+')
        ++e;
      std::from_chars(e, r.ptr, Exponent);
    }
  }
};

} // namespace

QString OutfeedExactFloatText(double value, const TOutfeedFormatSettings &fs) {
  if (!std::isfinite(value))
    return QString::number(value).toUpper();
  if (value == 0)
    return QStringLiteral("0");
  TShortestDigits d(value);
  const QByteArray digits(d.Digits, d.Count);
  const int exponent = d.Exponent;
  QString s;
  if (value < 0)
    s += u'-';
  const int count = d.Count;
  if (exponent < -6 || exponent >= 21) {
    s += QLatin1Char(digits.at(0));
    if (count > 1) {
      s += fs.DecimalSeparator;
      s += QLatin1StringView(digits.constData() + 1, count - 1);
    }
    s += exponent < 0 ? u"E-" : u"E+";
    s += QString::number(std::abs(exponent)).rightJustified(2, u'0');
  } else if (exponent < 0) {
    s += u'0';
    s += fs.DecimalSeparator;
    s += QString(-exponent - 1, u'0');
    s += QLatin1StringView(digits);
  } else {
    const int ints = exponent + 1;
    s += QLatin1StringView(digits.constData(), std::min(ints, count));
    if (count < ints)
      s += QString(ints - count, u'0');
    if (count > ints) {
      s += fs.DecimalSeparator;
      s += QLatin1StringView(digits.constData() + ints, count - ints);
    }
  }
  return s;
}

void OutfeedAppendExactFloat(QByteArray &out, double value, const TOutfeedFormatSettings &fs) {
  const char16_t point = fs.DecimalSeparator.unicode();
  if (!std::isfinite(value) || point >= 0x80) {
    OutfeedAppendUtf8(out, OutfeedExactFloatText(value, fs));
    return;
  }
  if (value == 0) {
    OutfeedAppendByte(out, '0');
    return;
  }
  // The text OutfeedExactFloatText makes, from the same digits, in bytes.
  const TShortestDigits d(value);
  const char *digits = d.Digits;
  const int count = d.Count, exponent = d.Exponent;
  char text[96];
  char *t = text;
  if (value < 0)
    *t++ = '-';
  if (exponent < -6 || exponent >= 21) {
    *t++ = digits[0];
    if (count > 1) {
      *t++ = char(point);
      std::memcpy(t, digits + 1, size_t(count - 1));
      t += count - 1;
    }
    *t++ = 'E';
    *t++ = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10)
      *t++ = '0';
    t = std::to_chars(t, text + sizeof text, magnitude).ptr;
  } else if (exponent < 0) {
    *t++ = '0';
    *t++ = char(point);
    for (int i = 0; i < -exponent - 1; ++i)
      *t++ = '0';
    std::memcpy(t, digits, size_t(count));
    t += count;
  } else {
    const int ints = exponent + 1;
    const int lead = std::min(ints, count);
    std::memcpy(t, digits, size_t(lead));
    t += lead;
    for (int i = count; i < ints; ++i)
      *t++ = '0';
    if (count > ints) {
      *t++ = char(point);
      std::memcpy(t, digits + ints, size_t(count - ints));
      t += count - ints;
    }
  }
  OutfeedAppendBytes(out, text, t - text);
}

QString OutfeedExactDecimalText(const QString &text, const TOutfeedFormatSettings &fs) {
  QString s = text.trimmed();
  // With the point as the separator the text is given as it is, without a
  // copy of its own.
  if (fs.DecimalSeparator != u'.') {
    const qsizetype point = s.indexOf(u'.');
    if (point >= 0)
      s[point] = fs.DecimalSeparator;
  }
  return s;
}

namespace {

// A finite value by a parsed number format, after what `out` holds.
void FormatFloatInto(TText &out, const NumberFormat &parsed, double value,
                     const TOutfeedFormatSettings &fs) {
  const int section = value < 0 && parsed.Has(1) ? 1 : 0;
  const NumberMask &mask = parsed.masks[section];
  const qsizetype start = out.size();
  bool allZero = false;
  if (!FormatSectionInto(out, mask, value, fs, allZero, section == 0)) {
    if (mask.intPlaces + mask.decPlaces > 0)
      AppendText(out, OutfeedFloatText(value, fs));
    return;
  }
  if (allZero && parsed.Has(2)) {
    out.resize(start);
    bool dummy = false;
    if (!FormatSectionInto(out, parsed.masks[2], 0.0, fs, dummy))
      out.resize(start);
  }
}

} // namespace

QString OutfeedFormatFloat(const QString &format, double value, const TOutfeedFormatSettings &fs) {
  if (format.isEmpty() || !std::isfinite(value))
    return OutfeedFloatText(value, fs);
  const NumberFormat &parsed = ParsedFormat(format);
  if (parsed.plain) {
    const NumberMask &m = parsed.masks[0];
    PlainFloatDigits d;
    if (d.Take(m, value)) {
      return PlainText(PlainNumberRoom(m, d.n, d.frac), [&](char16_t *p) {
        return WritePlainNumber(p, m, d.ints, d.n, d.fracs, d.frac, d.minus,
                                char16_t(fs.ThousandSeparator.unicode()),
                                char16_t(fs.DecimalSeparator.unicode()));
      });
    }
  }
  TText out;
  FormatFloatInto(out, parsed, value, fs);
  return TextOf(out);
}

namespace {

// An integer by its digits without leading zeros (none for zero) and its
// sign, after what `out` holds; Value is what a scientific mask formats.
// parsed is null for an empty format.
void FormatIntegerDigitsInto(TText &out, const NumberFormat *parsed, QStringView digits,
                             bool negative, double value, const TOutfeedFormatSettings &fs) {
  const bool zero = digits.isEmpty();
  if (!parsed) {
    if (negative && !zero)
      out.append(u'-');
    if (zero)
      out.append(u'0');
    else
      out.append(reinterpret_cast<const char16_t *>(digits.data()), digits.size());
    return;
  }
  int section = 0;
  if (negative && !zero && parsed->Has(1))
    section = 1;
  if (zero && parsed->Has(2))
    section = 2;
  const NumberMask &mask = parsed->masks[section];
  if (mask.scientific) {
    if (std::isfinite(value))
      FormatFloatInto(out, *parsed, value, fs);
    else
      AppendText(out, OutfeedFloatText(value, fs));
    return;
  }
  TDigits zeros;
  SetZeros(zeros, mask.decPlaces);
  ApplyMaskInto(out, mask, digits, ViewOf(zeros), 0, fs, negative && !zero && section == 0);
}

QString FormatIntegerDigits(const QString &format, QStringView digits, bool negative, double value,
                            const TOutfeedFormatSettings &fs) {
  TText out;
  FormatIntegerDigitsInto(out, format.isEmpty() ? nullptr : &ParsedFormat(format), digits,
                          negative, value, fs);
  return TextOf(out);
}

// The digits of a 64-bit integer's magnitude, without leading zeros (none
// for zero), at the end of buffer.
QStringView MagnitudeDigits(qint64 value, char16_t (&buffer)[20]) {
  int n = 0;
  // The magnitude as unsigned: the lowest value has no positive twin.
  for (quint64 v = value < 0 ? 0 - quint64(value) : quint64(value); v > 0; v /= 10)
    buffer[20 - 1 - n++] = char16_t(u'0' + v % 10);
  return QStringView(buffer + 20 - n, n);
}

} // namespace

QString OutfeedFormatInteger(const QString &format, const QString &decimalText,
                             const TOutfeedFormatSettings &fs) {
  QStringView digits = QStringView(decimalText).trimmed();
  bool negative = false;
  if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
    negative = digits[0] == u'-';
    digits = digits.mid(1);
  }
  bool onlyDigits = !digits.isEmpty();
  for (QChar c : digits)
    if (c.unicode() < '0' || c.unicode() > '9')
      onlyDigits = false;
  if (!onlyDigits)
    return decimalText;
  while (digits.startsWith(u'0'))
    digits = digits.mid(1);
  return FormatIntegerDigits(format, digits, negative, decimalText.toDouble(), fs);
}

QString OutfeedFormatInteger(const QString &format, qint64 value,
                             const TOutfeedFormatSettings &fs) {
  // The exact digits' own format "0" writes what its plain mask does (a
  // minus, the digits, a zero for zero), without looking the mask up.
  if (format.size() == 1 && format.front() == u'0') {
    char16_t buffer[21];
    char16_t *p = std::end(buffer);
    // The magnitude as unsigned: the lowest value has no positive twin.
    quint64 v = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
      *--p = char16_t(u'0' + v % 10);
      v /= 10;
    } while (v > 0);
    if (value < 0)
      *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), std::end(buffer) - p);
  }
  if (!format.isEmpty()) {
    const NumberFormat &parsed = ParsedFormat(format);
    if (parsed.plain) {
      // An integer has no fraction: the mask's fixed decimals are zeros.
      const NumberMask &m = parsed.masks[0];
      char16_t buffer[20];
      int n = 0;
      const char16_t *digits = IntegerDigits(value, buffer, n);
      return PlainText(PlainNumberRoom(m, n, m.minDec), [&](char16_t *p) {
        return WritePlainNumber(p, m, digits, n, static_cast<const char16_t *>(nullptr), m.minDec,
                                value < 0, char16_t(fs.ThousandSeparator.unicode()),
                                char16_t(fs.DecimalSeparator.unicode()));
      });
    }
  }
  char16_t buffer[20];
  return FormatIntegerDigits(format, MagnitudeDigits(value, buffer), value < 0, double(value), fs);
}

// ---------------------------------------------------------------------------

struct TOutfeedNumberFormat::TParsed : NumberFormat {
  using NumberFormat::NumberFormat;
};

TOutfeedNumberFormat::TOutfeedNumberFormat(const QString &format)
    : FFormat(format), FParsed(format.isEmpty() ? nullptr : std::make_unique<TParsed>(format)) {}

TOutfeedNumberFormat::~TOutfeedNumberFormat() = default;

void TOutfeedNumberFormat::AppendFloat(QString &out, double value,
                                       const TOutfeedFormatSettings &fs) const {
  if (!FParsed || !std::isfinite(value)) {
    out += OutfeedFloatText(value, fs);
    return;
  }
  TText text;
  FormatFloatInto(text, *FParsed, value, fs);
  out.append(reinterpret_cast<const QChar *>(text.constData()), text.size());
}

void TOutfeedNumberFormat::AppendInteger(QString &out, qint64 value,
                                         const TOutfeedFormatSettings &fs) const {
  char16_t buffer[20];
  TText text;
  FormatIntegerDigitsInto(text, FParsed.get(), MagnitudeDigits(value, buffer), value < 0,
                          double(value), fs);
  out.append(reinterpret_cast<const QChar *>(text.constData()), text.size());
}

void TOutfeedNumberFormat::AppendFloat(QByteArray &out, double value,
                                       const TOutfeedFormatSettings &fs) const {
  if (!FParsed || !std::isfinite(value)) {
    OutfeedAppendUtf8(out, OutfeedFloatText(value, fs));
    return;
  }
  if (FParsed->plain) {
    const NumberMask &m = FParsed->masks[0];
    const char16_t separator = fs.ThousandSeparator.unicode();
    const char16_t point = fs.DecimalSeparator.unicode();
    PlainFloatDigits d;
    // The bytes of the text in UTF-8, written straight where the separators
    // are single bytes.
    if ((!m.thousands || separator < 0x80) && (m.decPlaces == 0 || point < 0x80) &&
        d.Take(m, value)) {
      AppendPlainBytes(out, PlainNumberRoom(m, d.n, d.frac), [&](char *p) {
        return WritePlainNumber(p, m, d.ints, d.n, d.fracs, d.frac, d.minus, char(separator),
                                char(point));
      });
      return;
    }
  }
  TText text;
  FormatFloatInto(text, *FParsed, value, fs);
  OutfeedAppendUtf8(out, QStringView(text.constData(), text.size()));
}

void TOutfeedNumberFormat::AppendInteger(QByteArray &out, qint64 value,
                                         const TOutfeedFormatSettings &fs) const {
  if (FParsed && FParsed->plain) {
    const NumberMask &m = FParsed->masks[0];
    const char16_t separator = fs.ThousandSeparator.unicode();
    const char16_t point = fs.DecimalSeparator.unicode();
    if ((!m.thousands || separator < 0x80) && (m.minDec == 0 || point < 0x80)) {
      char buffer[20];
      int n = 0;
      const char *digits = IntegerDigits(value, buffer, n);
      AppendPlainBytes(out, PlainNumberRoom(m, n, m.minDec), [&](char *p) {
        return WritePlainNumber(p, m, digits, n, static_cast<const char *>(nullptr), m.minDec,
                                value < 0, char(separator), char(point));
      });
      return;
    }
  }
  char16_t buffer[20];
  TText text;
  FormatIntegerDigitsInto(text, FParsed.get(), MagnitudeDigits(value, buffer), value < 0,
                          double(value), fs);
  OutfeedAppendUtf8(out, QStringView(text.constData(), text.size()));
}

void OutfeedAppendUtf8(QByteArray &out, QStringView text) {
  const qsizetype had = out.size();
  const qsizetype n = text.size();
  // The ASCII characters go straight after the bytes where the array has
  // the room (see OutfeedAppendBytes), four at a time while there are four.
  QByteArray::DataPointer &d = out.data_ptr();
  const bool inPlace = !d.needsDetach() && d.freeSpaceAtEnd() > n;
  if (!inPlace)
    out.resize(had + n);
  char *p = (inPlace ? d.data() : out.data()) + had;
  const char16_t *s = text.utf16();
  qsizetype i = 0;
  for (; i + 4 <= n; i += 4) {
    quint64 four;
    std::memcpy(&four, s + i, sizeof four);
    if (four & 0xFF80FF80FF80FF80ULL)
      break;
    p[i] = char(s[i]);
    p[i + 1] = char(s[i + 1]);
    p[i + 2] = char(s[i + 2]);
    p[i + 3] = char(s[i + 3]);
  }
  for (; i < n && s[i] < 0x80; ++i)
    p[i] = char(s[i]);
  if (inPlace) {
    d.size += i;
    d.data()[d.size] = 0;
  }
  if (i == n)
    return;
  // The rest as the writer's encoder writes it; stateless, so that a lone
  // surrogate at the end is written (as the replacement character) as it
  // is inside a row.
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  const QStringView rest = text.mid(i);
  out.resize(had + i + encoder.requiredSpace(rest.size()));
  char *end = encoder.appendToBuffer(out.data() + had + i, rest);
  out.truncate(end - out.constData());
}

namespace {

// The length of the UTF-8 sequence at p (before end) when it is valid and
// stands for a character that QString::fromUtf8 and the encoder give back
// as the same bytes; 0 for anything else (an invalid or cut sequence, a
// surrogate, a noncharacter, a byte-order mark), which takes the long way.
int PlainUtf8Sequence(const uchar *p, const uchar *end) {
  const uchar b = p[0];
  auto cont = [&](int k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
  if (b >= 0xC2 && b <= 0xDF)
    return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2))
      return 0;
    const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF || (c >= 0xFDD0 && c <= 0xFDEF) ||
        (c & 0xFFFE) == 0xFFFE)
      return 0;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3))
      return 0;
    const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                       (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    if (c < 0x10000 || c > 0x10FFFF || (c & 0xFFFE) == 0xFFFE)
      return 0;
    return 4;
  }
  return 0;
}

} // namespace

void OutfeedAppendUtf8Bytes(QByteArray &out, QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const uchar *>(bytes.data());
  const uchar *end = p + bytes.size();
  for (const uchar *q = p; q < end;) {
    if (*q < 0x80) {
      ++q;
      continue;
    }
    const int n = PlainUtf8Sequence(q, end);
    if (n == 0) {
      OutfeedAppendUtf8(out, QString::fromUtf8(bytes));
      return;
    }
    q += n;
  }
  OutfeedAppendBytes(out, bytes.data(), bytes.size());
}

QString OutfeedFormatDecimal(const QString &format, const QString &decimalText,
                             const TOutfeedFormatSettings &fs) {
  QString text = decimalText.trimmed();
  bool negative = false;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    negative = text[0] == u'-';
    text.remove(0, 1);
  }
  const qsizetype point = text.indexOf(u'.');
  QString intDigits = point < 0 ? text : text.left(point);
  QString fracDigits = point < 0 ? QString() : text.mid(point + 1);
  auto digitsOnly = [](const QString &s) {
    for (QChar c : s)
      if (c.unicode() < '0' || c.unicode() > '9')
        return false;
    return true;
  };
  if ((intDigits.isEmpty() && fracDigits.isEmpty()) || !digitsOnly(intDigits) ||
      !digitsOnly(fracDigits))
    return OutfeedFormatFloat(format, decimalText.toDouble(), fs);
  if (format.isEmpty())
    return decimalText.trimmed();
  const NumberFormat &parsed = ParsedFormat(format);
  if (parsed.masks[0].scientific)
    return OutfeedFormatFloat(format, decimalText.toDouble(), fs);
  auto rounded = [&](const NumberMask &m, QString &ints, QString &fracs) {
    ints = intDigits;
    fracs = fracDigits;
    if (fracs.size() > m.decPlaces) {
      const bool up = fracs[m.decPlaces] >= u'5';
      fracs.truncate(m.decPlaces);
      if (up) {
        QString all = ints + fracs;
        int k = all.size() - 1;
        while (k >= 0 && all[k] == u'9')
          all[k--] = u'0';
        if (k < 0)
          all.prepend(u'1');
        else
          all[k] = QChar(all[k].unicode() + 1);
        ints = all.left(all.size() - fracs.size());
        fracs = all.right(fracs.size());
      }
    }
    fracs = fracs.leftJustified(m.decPlaces, u'0');
    while (ints.startsWith(u'0'))
      ints.remove(0, 1);
  };
  const int section = negative && parsed.Has(1) ? 1 : 0;
  const NumberMask &mask = parsed.masks[section];
  QString ints, fracs;
  rounded(mask, ints, fracs);
  const bool zero = AllZero(ints, fracs);
  if (zero && parsed.Has(2)) {
    const NumberMask &zeroMask = parsed.masks[2];
    return ApplyMask(zeroMask, QStringView(), QString(zeroMask.decPlaces, u'0'), 0, fs);
  }
  return ApplyMask(mask, ints, fracs, 0, fs, negative && !zero && section == 0);
}

namespace {

// The options FormatDateTime writes a TDateTime with.
const TDateTimeFormatOptions &DateTimeOptions() {
  static const TDateTimeFormatOptions options = [] {
    TDateTimeFormatOptions o;
    o.HoursOfDay = true;
    o.Milliseconds = true;
    o.EraYear = true;
    return o;
  }();
  return options;
}

// What a compiled format of the cache below was last asked for: the format
// and the settings it reads (TCompiledDateFormat::Fits). An export asks for
// the same format with the same settings for every value of a column, so
// the texts and names are held here, and a text that is still the one held
// is known by its address and size alone: held text is shared, so it can
// neither change nor be freed while it is held. A text changed, or settings
// assigned anew (in place too), have other addresses, and Fits is asked.
class TDateFormatAsked {
public:
  bool Holds(const QString &format, const TFormatSettings &fs, bool compiled) const {
    if (!Same(format, FFormat) || fs.DateSeparator != FDateSeparator ||
        fs.TimeSeparator != FTimeSeparator || !Same(fs.TimeAMString, FTimeAMString) ||
        !Same(fs.TimePMString, FTimePMString) || !Same(fs.ShortMonthNames, FShortMonthNames) ||
        !Same(fs.LongMonthNames, FLongMonthNames) || !Same(fs.ShortDayNames, FShortDayNames) ||
        !Same(fs.LongDayNames, FLongDayNames))
      return false;
    // A format that is not compiled reads the settings' own formats too.
    return compiled ||
           (Same(fs.ShortDateFormat, FShortDateFormat) &&
            Same(fs.LongDateFormat, FLongDateFormat) &&
            Same(fs.ShortTimeFormat, FShortTimeFormat) && Same(fs.LongTimeFormat, FLongTimeFormat));
  }
  void Set(const QString &format, const TFormatSettings &fs) {
    FFormat = format;
    FDateSeparator = fs.DateSeparator;
    FTimeSeparator = fs.TimeSeparator;
    FTimeAMString = fs.TimeAMString;
    FTimePMString = fs.TimePMString;
    FShortMonthNames = fs.ShortMonthNames;
    FLongMonthNames = fs.LongMonthNames;
    FShortDayNames = fs.ShortDayNames;
    FLongDayNames = fs.LongDayNames;
    FShortDateFormat = fs.ShortDateFormat;
    FLongDateFormat = fs.LongDateFormat;
    FShortTimeFormat = fs.ShortTimeFormat;
    FLongTimeFormat = fs.LongTimeFormat;
  }

private:
  static bool Same(const QString &a, const QString &b) {
    return a.constData() == b.constData() && a.size() == b.size();
  }
  static bool Same(const QStringList &a, const QStringList &b) {
    return a.constData() == b.constData() && a.size() == b.size();
  }

  QString FFormat;
  QChar FDateSeparator, FTimeSeparator;
  QString FTimeAMString, FTimePMString;
  QStringList FShortMonthNames, FLongMonthNames, FShortDayNames, FLongDayNames;
  QString FShortDateFormat, FLongDateFormat, FShortTimeFormat, FLongTimeFormat;
};

// A compiled format of the per-thread cache below, with the texts of the
// days it wrote (OutfeedFormatDate): an export writes the few days of a
// column many times over. The texts go with the format when the cache
// drops it.
struct TCachedDateFormat {
  explicit TCachedDateFormat(const QString &format, const TOutfeedFormatSettings &fs)
      : Compiled(format, fs, DateTimeOptions()) {
    Asked[0].Set(format, fs);
    Asked[1] = Asked[0];
  }
  const TCompiledDateFormat Compiled;
  // The last two askings that fit it, so that two columns whose equal
  // formats are texts of their own (a date and a date-time format of the
  // same text) do not take each other's place at every value.
  TDateFormatAsked Asked[2];
  int NextAsked = 1;
  bool Holds(const QString &format, const TOutfeedFormatSettings &fs) const {
    const bool compiled = Compiled.Compiled();
    return Asked[0].Holds(format, fs, compiled) || Asked[1].Holds(format, fs, compiled);
  }
  void Fitted(const QString &format, const TOutfeedFormatSettings &fs) {
    Asked[NextAsked].Set(format, fs);
    NextAsked ^= 1;
  }
  struct TDayText {
    qint64 Day = std::numeric_limits<qint64>::min();
    QString Text;
  };
  static constexpr int kDays = 4096; // by day number modulo their count
  std::unique_ptr<TDayText[]> Days;  // made on first use
};

TCachedDateFormat &CompiledDateFormat(const QString &format, const TOutfeedFormatSettings &fs) {
  thread_local std::vector<std::unique_ptr<TCachedDateFormat>> cache;
  for (const auto &c : cache)
    if (c->Holds(format, fs))
      return *c;
  for (const auto &c : cache)
    if (c->Compiled.Fits(format, fs, DateTimeOptions())) {
      c->Fitted(format, fs);
      return *c;
    }
  if (cache.size() >= 16)
    cache.erase(cache.begin());
  cache.push_back(std::make_unique<TCachedDateFormat>(format, fs));
  return *cache.back();
}

} // namespace

QString OutfeedFormatDateTime(const QString &format, TDateTime value,
                              const TOutfeedFormatSettings &fs) {
  // An export formats every date of a column with one format: it is read once.
  if (!format.isEmpty()) {
    const TCompiledDateFormat &compiled = CompiledDateFormat(format, fs).Compiled;
    if (compiled.Compiled()) {
      TDateTimeFormatFields fields;
      int msec = 0;
      DecodeDateTime(value, fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute,
                     fields.Second, msec);
      fields.Fractions = msec * 1000000;
      QString text;
      if (compiled.Write(fields, [value] { return DayOfWeek(value); }, text))
        return text;
    }
  }
  return FormatDateTime(format, value, fs);
}

QString OutfeedFormatDate(const QString &format, const QDate &date,
                          const TOutfeedFormatSettings &fs) {
  // The year, month and day are taken from the date once, not from the day
  // number it makes, and go to the compiled format as they are. The text of
  // each day is kept with the format and given again.
  if (!format.isEmpty() && date.isValid()) {
    TCachedDateFormat &cached = CompiledDateFormat(format, fs);
    const qint64 day = date.toJulianDay();
    TCachedDateFormat::TDayText *entry =
        cached.Days ? &cached.Days[size_t(quint64(day) % TCachedDateFormat::kDays)] : nullptr;
    if (entry && entry->Day == day)
      return entry->Text;
    TDateTimeFormatFields fields;
    date.getDate(&fields.Year, &fields.Month, &fields.Day);
    TDateTime value = 0;
    if (TryEncodeDate(fields.Year, fields.Month, fields.Day, value)) {
      const TCompiledDateFormat &compiled = cached.Compiled;
      QString text;
      if (compiled.Compiled() && compiled.Write(
                                     fields, [value] { return DayOfWeek(value); }, text)) {
        if (!entry) {
          cached.Days = std::make_unique<TCachedDateFormat::TDayText[]>(TCachedDateFormat::kDays);
          entry = &cached.Days[size_t(quint64(day) % TCachedDateFormat::kDays)];
        }
        entry->Day = day;
        entry->Text = text;
        return text;
      }
    }
  }
  return OutfeedFormatDateTime(format, OutfeedDateToDateTime(date), fs);
}

namespace {

// Where the last seconds letter of a format ends, outside quoted text; -1
// without seconds or with a fraction of its own.
qsizetype SecondsEnd(const QString &format) {
  qsizetype secondsEnd = -1;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'"' || c == u'\'') {
      const qsizetype close = format.indexOf(c, i + 1);
      if (close < 0)
        break;
      i = close;
      continue;
    }
    const QChar letter = c.toLower();
    if (letter == u'z')
      return -1; // a fraction of its own
    if (letter == u's')
      secondsEnd = i + 1;
  }
  return secondsEnd;
}

} // namespace

QString OutfeedFormatWithSecondFraction(const QString &format, int digits) {
  const qsizetype secondsEnd = SecondsEnd(format);
  if (digits <= 0 || secondsEnd < 0)
    return format;
  return format.left(secondsEnd) + u'.' + QString(digits, u'z') + format.mid(secondsEnd);
}

std::vector<TCompiledDateFormat::TStep> OutfeedDateFormatSteps(const QString &format,
                                                               const TOutfeedFormatSettings &fs) {
  if (format.isEmpty())
    return {};
  const TCompiledDateFormat compiled(format, fs, DateTimeOptions());
  return compiled.Compiled() ? compiled.Steps() : std::vector<TCompiledDateFormat::TStep>();
}

QString OutfeedFormatDateTimeFraction(const QString &format, TDateTime value, int nanoseconds,
                                      int digits, const TOutfeedFormatSettings &fs) {
  const qsizetype secondsEnd = SecondsEnd(format);
  if (digits <= 0 || secondsEnd < 0)
    return OutfeedFormatDateTime(format, value, fs);
  TDateTimeFormatFields fields;
  int msec = 0;
  DecodeDateTime(value, fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute,
                 fields.Second, msec);
  fields.Fractions = std::clamp(nanoseconds, 0, 999999999);
  // Each "z" is one digit of the fraction here.
  TDateTimeFormatOptions options = DateTimeOptions();
  options.Milliseconds = false;
  options.DayOfWeek = [value] { return DayOfWeek(value); };
  const QString withFraction = format.left(secondsEnd) + QStringLiteral("\".\"") +
                               QString(std::min(digits, 9), u'z') + format.mid(secondsEnd);
  return FormatDateTimeFields(withFraction, fields, fs, options);
}

TOutfeedDateFormat::TOutfeedDateFormat(const QString &format, const TOutfeedFormatSettings &fs)
    : FFormat(format), FSettings(fs),
      FCompiled(format.isEmpty()
                    ? nullptr
                    : std::make_unique<const TCompiledDateFormat>(format, fs, DateTimeOptions())) {
  if (FCompiled && FCompiled->Compiled()) {
    const int dateSteps = FCompiled->DateStepCount();
    if (dateSteps > 0 && dateSteps < FCompiled->StepCount())
      FDateSteps = dateSteps;
  }
}

bool TOutfeedDateFormat::AppendDatePart(QString &out, const TDateTimeFormatFields &fields,
                                        const std::function<int()> &dayOfWeek) const {
  return FDateSteps > 0 && FCompiled->AppendSteps(fields, dayOfWeek, out, 0, FDateSteps);
}

bool TOutfeedDateFormat::AppendTimePart(QString &out, const TDateTimeFormatFields &fields,
                                        const std::function<int()> &dayOfWeek) const {
  return FDateSteps > 0 &&
         FCompiled->AppendSteps(fields, dayOfWeek, out, FDateSteps, FCompiled->StepCount());
}

TOutfeedDateFormat::~TOutfeedDateFormat() = default;

void TOutfeedDateFormat::Append(QString &out, TDateTime value) const {
  if (FCompiled && FCompiled->Compiled()) {
    TDateTimeFormatFields fields;
    int msec = 0;
    DecodeDateTime(value, fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute,
                   fields.Second, msec);
    fields.Fractions = msec * 1000000;
    Append(out, fields, value);
    return;
  }
  out += FormatDateTime(FFormat, value, FSettings);
}

void TOutfeedDateFormat::Append(QString &out, const TDateTimeFormatFields &fields,
                                TDateTime value) const {
  if (FCompiled && FCompiled->Append(fields, [value] { return DayOfWeek(value); }, out))
    return;
  out += FormatDateTime(FFormat, value, FSettings);
}

std::optional<double> OutfeedTextToFloat(const QString &text, const TOutfeedFormatSettings &fs) {
  double value = 0;
  if (!TryStrToFloat(text, value, fs))
    return std::nullopt;
  return value;
}

std::optional<TDateTime> OutfeedTextToDateTime(const QString &text,
                                               const TOutfeedFormatSettings &fs) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value, fs))
    return std::nullopt;
  return value;
}

TDateTime OutfeedDateToDateTime(const QDate &d) {
  TDateTime t = 0;
  return d.isValid() && TryEncodeDate(d.year(), d.month(), d.day(), t) ? t : 0.0;
}

TDateTime OutfeedTimeToDateTime(const QTime &tm) {
  TDateTime t = 0;
  return tm.isValid() && TryEncodeTime(tm.hour(), tm.minute(), tm.second(), tm.msec(), t) ? t
                                                                                          : 0.0;
}

TDateTime OutfeedDateAndTimeToDateTime(const QDate &date, const QTime &time) {
  const TDateTime d = OutfeedDateToDateTime(date);
  // the time of day counts forward also before 1899-12-30
  return d + (d < 0 ? -OutfeedTimeToDateTime(time) : OutfeedTimeToDateTime(time));
}

TDateTime OutfeedVariantToDateTime(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::QDateTime: {
    const QDateTime dt = v.toDateTime();
    return OutfeedDateAndTimeToDateTime(dt.date(), dt.time());
  }
  case QMetaType::QDate:
    return OutfeedDateToDateTime(v.toDate());
  case QMetaType::QTime:
    return OutfeedTimeToDateTime(v.toTime());
  default:
    return v.toDouble();
  }
}
