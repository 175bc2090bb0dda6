#include "exportlib/package/OfficeValues.h"

#include <cmath>

namespace OfficeValues {

// A number text that a reader takes as a number: an optional sign, digits,
// a fraction and an exponent.
bool IsNumberText(const QString &s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && (s[i] == u'-' || s[i] == u'+'))
    ++i;
  qsizetype digits = 0;
  while (i < n && s[i].isDigit() && s[i].unicode() < 128)
    ++i, ++digits;
  if (i < n && s[i] == u'.') {
    ++i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128)
      ++i, ++digits;
  }
  if (digits == 0)
    return false;
  if (i < n && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
      ++i;
    qsizetype exp = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128)
      ++i, ++exp;
    if (exp == 0)
      return false;
  }
  return i == n;
}

// The exact decimal digits of an integer value; empty when it is none.
QString IntegerDigits(const QVariant &data) {
  switch (data.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::Long:
  case QMetaType::LongLong:
  case QMetaType::Short:
  case QMetaType::SChar:
    return QString::number(data.toLongLong());
  case QMetaType::UInt:
  case QMetaType::ULong:
  case QMetaType::ULongLong:
  case QMetaType::UShort:
  case QMetaType::UChar:
    return QString::number(data.toULongLong());
  case QMetaType::Bool:
    return data.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case QMetaType::Double:
  case QMetaType::Float: {
    const double d = data.toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
      return QString::number(qint64(d));
    return QString();
  }
  default: {
    QString text = data.metaType().id() == QMetaType::QByteArray
                       ? QString::fromLatin1(data.toByteArray())
                       : data.toString();
    text = text.trimmed();
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (i >= text.size())
      return QString();
    for (qsizetype k = i; k < text.size(); ++k)
      if (text[k] < u'0' || text[k] > u'9')
        return QString();
    if (text.startsWith(u'+'))
      text.remove(0, 1);
    return text;
  }
  }
}

// Integers beyond 2^53 do not survive a reader's double: they go as text.
bool FitsDouble(const QString &digits) {
  const QString magnitude = digits.startsWith(u'-') ? digits.mid(1) : digits;
  if (magnitude.size() < 16)
    return true;
  if (magnitude.size() > 16)
    return false;
  return magnitude <= QLatin1String("9007199254740992");
}

QString DropXmlForbidden(const QString &s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() &&
        QChar::isLowSurrogate(s[i + 1].unicode())) {
      out += s[i];
      out += s[++i];
      continue;
    }
    if ((u < 0x20 && u != 9 && u != 10 && u != 13) || QChar::isSurrogate(u) || u == 0xFFFE ||
        u == 0xFFFF)
      continue;
    out += s[i];
  }
  return out;
}

} // namespace OfficeValues
