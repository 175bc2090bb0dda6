#include "exportlib/core/Outfeed4FormatSettings.h"

#include <QDateTime>
#include <QLocale>

#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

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
  }
};

QStringList SplitSectionsUncached(const QString &format);

// The sections of the masks a thread used last: an export formats every
// value of a column by the same mask.
QStringList SplitSections(const QString &format) {
  thread_local QString lastFormat;
  thread_local QStringList lastSections;
  if (format != lastFormat || lastSections.isEmpty()) {
    lastSections = SplitSectionsUncached(format);
    lastFormat = format;
  }
  return lastSections;
}

QStringList SplitSectionsUncached(const QString &format) {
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

// The absolute value rounded half away from zero to `decimals` decimals, from
// its 15 significant digits (what the platform shows of a double).
void RoundedDigits(double value, int decimals, QString &intDigits, QString &fracDigits) {
  intDigits.clear();
  fracDigits.clear();
  const double a = std::fabs(value);
  if (a == 0 || !std::isfinite(a)) {
    fracDigits = QString(decimals, u'0');
    return;
  }
  const QString e = QString::number(a, 'e', 14); // d.dddddddddddddde+XX
  const int ePos = e.indexOf(u'e');
  QString digits = e.left(1) + e.mid(2, ePos - 2);
  const int exponent = e.mid(ePos + 1).toInt();
  // digits represent 0.D * 10^(exponent + 1)
  int pointPos = exponent + 1; // digits before the point
  int keep = pointPos + decimals;
  if (keep < 0) {
    fracDigits = QString(decimals, u'0');
    return;
  }
  if (keep < digits.size()) {
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
      int k = keep - 1;
      while (k >= 0) {
        if (digits[k] == u'9') {
          digits[k] = u'0';
          --k;
        } else {
          digits[k] = QChar(digits[k].unicode() + 1);
          break;
        }
      }
      if (k < 0) {
        digits.prepend(u'1');
        ++pointPos;
      }
    }
  }
  // digits now cover pointPos integer digits and some decimals
  if (pointPos > 0) {
    intDigits = digits.left(pointPos);
    if (intDigits.size() < pointPos)
      intDigits += QString(pointPos - intDigits.size(), u'0');
    fracDigits = digits.mid(pointPos);
  } else {
    fracDigits = QString(-pointPos, u'0') + digits;
  }
  if (fracDigits.size() < decimals)
    fracDigits += QString(decimals - fracDigits.size(), u'0');
  fracDigits.truncate(decimals);
  while (intDigits.startsWith(u'0'))
    intDigits.remove(0, 1);
}

QString GeneralFloat(double value, const TOutfeedFormatSettings &fs) {
  QString s = QString::number(value, 'g', 15);
  s.replace(u'.', fs.DecimalSeparator);
  return s.toUpper();
}

// Lays the digits out by the mask: intDigits without leading zeros,
// fracDigits exactly the mask's decimal places.
QString ApplyMask(const NumberMask &m, QString intDigits, QString fracDigits, int exponent,
                  const TOutfeedFormatSettings &fs) {
  while (fracDigits.size() > m.minDec && fracDigits.endsWith(u'0'))
    fracDigits.chop(1);
  if (intDigits.size() < m.minInt)
    intDigits = QString(m.minInt - intDigits.size(), u'0') + intDigits;

  QString out;
  int placeholder = 0; // integer placeholders seen
  int decSeen = 0;
  bool afterPoint = false;
  const int extra =
      intDigits.size() - m.intPlaces; // digits the first placeholder takes in addition
  int nextDigit = 0;
  auto emitIntDigit = [&](int index) {
    // grouping by the position of the digit from the right of the integer part
    const int fromRight = intDigits.size() - index;
    out += intDigits[index];
    if (m.thousands && fromRight > 1 && (fromRight - 1) % 3 == 0)
      out += fs.ThousandSeparator;
  };
  for (const NumberMask::Item &item : m.items) {
    switch (item.kind) {
    case NumberMask::Literal:
      out += item.text;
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
          out += fracDigits[decSeen];
        ++decSeen;
      }
      break;
    case NumberMask::Point:
      if (m.intPlaces == 0)
        while (nextDigit < intDigits.size())
          emitIntDigit(nextDigit++);
      afterPoint = true;
      if (!fracDigits.isEmpty())
        out += fs.DecimalSeparator;
      break;
    case NumberMask::Exponent: {
      QString e = item.text.left(1);
      if (exponent < 0)
        e += u'-';
      else if (item.text[1] == u'+')
        e += u'+';
      e += QString::number(std::abs(exponent)).rightJustified(item.expDigits, u'0');
      out += e;
      break;
    }
    }
  }
  if (m.intPlaces == 0 && !afterPoint)
    while (nextDigit < intDigits.size())
      emitIntDigit(nextDigit++);
  return out;
}

// The parsed mask of a section, from a small per-thread cache.
NumberMask MaskOf(const QString &section) {
  thread_local std::vector<std::pair<QString, NumberMask>> cache;
  for (const auto &[text, mask] : cache)
    if (text == section)
      return mask;
  if (cache.size() >= 16)
    cache.erase(cache.begin());
  cache.emplace_back(section, NumberMask(section));
  return cache.back().second;
}

bool AllZero(const QString &intDigits, const QString &fracDigits) {
  if (!intDigits.isEmpty())
    return false;
  for (QChar c : fracDigits)
    if (c != u'0')
      return false;
  return true;
}

// Formats one section; a null text when the number is too large for the mask.
QString FormatSection(const NumberMask &m, double value, const TOutfeedFormatSettings &fs,
                      bool &allZero) {
  QString intDigits, fracDigits;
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
      return QString();
  }
  allZero = AllZero(intDigits, fracDigits);
  return ApplyMask(m, intDigits, fracDigits, exponent, fs);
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

QString OutfeedFormatFloat(const QString &format, double value, const TOutfeedFormatSettings &fs) {
  if (format.isEmpty() || !std::isfinite(value))
    return GeneralFloat(value, fs);
  const QStringList sections = SplitSections(format);
  int section = 0;
  if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
    section = 1;
  const NumberMask mask = MaskOf(sections[section]);
  bool allZero = false;
  QString text = FormatSection(mask, value, fs, allZero);
  if (text.isNull() && mask.intPlaces + mask.decPlaces > 0)
    return GeneralFloat(value, fs);
  if (allZero && sections.size() > 2 && !sections[2].isEmpty()) {
    bool dummy = false;
    return FormatSection(MaskOf(sections[2]), 0.0, fs, dummy);
  }
  if (value < 0 && section == 0 && !allZero)
    text.prepend(u'-');
  return text;
}

QString OutfeedFormatInteger(const QString &format, const QString &decimalText,
                             const TOutfeedFormatSettings &fs) {
  QString digits = decimalText.trimmed();
  bool negative = false;
  if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
    negative = digits[0] == u'-';
    digits.remove(0, 1);
  }
  bool onlyDigits = !digits.isEmpty();
  for (QChar c : digits)
    if (c.unicode() < '0' || c.unicode() > '9')
      onlyDigits = false;
  if (!onlyDigits)
    return decimalText;
  while (digits.startsWith(u'0'))
    digits.remove(0, 1);
  const bool zero = digits.isEmpty();
  if (format.isEmpty())
    return (negative && !zero ? QStringLiteral("-") : QString()) +
           (zero ? QStringLiteral("0") : digits);
  const QStringList sections = SplitSections(format);
  int section = 0;
  if (negative && !zero && sections.size() > 1 && !sections[1].isEmpty())
    section = 1;
  if (zero && sections.size() > 2 && !sections[2].isEmpty())
    section = 2;
  const NumberMask mask = MaskOf(sections[section]);
  if (mask.scientific)
    return OutfeedFormatFloat(format, decimalText.toDouble(), fs);
  QString text = ApplyMask(mask, digits, QString(mask.decPlaces, u'0'), 0, fs);
  if (negative && !zero && section == 0)
    text.prepend(u'-');
  return text;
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
  const QStringList sections = SplitSections(format);
  if (NumberMask(sections[0]).scientific)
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
  int section = negative && sections.size() > 1 && !sections[1].isEmpty() ? 1 : 0;
  const NumberMask mask = MaskOf(sections[section]);
  QString ints, fracs;
  rounded(mask, ints, fracs);
  const bool zero = AllZero(ints, fracs);
  if (zero && sections.size() > 2 && !sections[2].isEmpty()) {
    const NumberMask zeroMask(sections[2]);
    return ApplyMask(zeroMask, QString(), QString(zeroMask.decPlaces, u'0'), 0, fs);
  }
  QString out = ApplyMask(mask, ints, fracs, 0, fs);
  if (negative && !zero && section == 0)
    out.prepend(u'-');
  return out;
}

QString OutfeedFormatDateTime(const QString &format, TDateTime value,
                              const TOutfeedFormatSettings &fs) {
  return FormatDateTime(format, value, fs);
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

TDateTime OutfeedVariantToDateTime(const QVariant &v) {
  auto dateOf = [](const QDate &d) {
    TDateTime t = 0;
    return d.isValid() && TryEncodeDate(d.year(), d.month(), d.day(), t) ? t : 0.0;
  };
  auto timeOf = [](const QTime &tm) {
    TDateTime t = 0;
    return tm.isValid() && TryEncodeTime(tm.hour(), tm.minute(), tm.second(), tm.msec(), t) ? t
                                                                                            : 0.0;
  };
  switch (v.metaType().id()) {
  case QMetaType::QDateTime: {
    const QDateTime dt = v.toDateTime();
    const TDateTime d = dateOf(dt.date());
    // the time of day counts forward also before 1899-12-30
    return d + (d < 0 ? -timeOf(dt.time()) : timeOf(dt.time()));
  }
  case QMetaType::QDate:
    return dateOf(v.toDate());
  case QMetaType::QTime:
    return timeOf(v.toTime());
  default:
    return v.toDouble();
  }
}
