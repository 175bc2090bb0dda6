/*
 * Checks and converts values on their way into package documents: number texts, integers, XML
 * text, format masks and picture headers. IntegerPartFitsDouble filters its text through
 * IsNumberText and hands the bare digits to FitsDouble, which compares decimal strings and never
 * converts to a double. PicturePixelSize reads header bytes through the little-endian and
 * big-endian helpers; these don't check bounds, so the length is tested before they are called.
 * Nothing is kept between calls.
 */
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
  // QChar::isDigit also accepts the digits of other scripts; the limit of 128 keeps this to 0-9.
  while (i < n && s[i].isDigit() && s[i].unicode() < 128)
    ++i, ++digits;
  if (i < n && s[i] == u'.') {
    ++i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128)
      ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "", "-" and "."
  // fail.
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
  // Anything left over, even a trailing space, makes the text no number.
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
    // The bound lies just under 2^63 (about 9.22e18), so the cast to qint64 can't overflow. NaN,
    // infinities and values with a fraction give an empty text.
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
    // An empty text or a sign alone has no digits.
    if (i >= text.size())
      return QString();
    for (qsizetype k = i; k < text.size(); ++k)
      if (text[k] < u'0' || text[k] > u'9')
        return QString();
    // "+7" becomes "7"; a minus sign and leading zeros stay as they are.
    if (text.startsWith(u'+'))
      text.remove(0, 1);
    return text;
  }
  }
}

// Integers beyond 2^53 do not survive a reader's double: they go as text.
bool FitsDouble(const QString &digits) {
  const QString magnitude = digits.startsWith(u'-') ? digits.mid(1) : digits;
  // 2^53 is 9007199254740992, which has 16 digits, so any shorter number is below it.
  if (magnitude.size() < 16)
    return true;
  if (magnitude.size() > 16)
    return false;
  // With equal lengths, comparing as text orders the same way as comparing as numbers. This needs
  // digits without leading zeros, which IntegerPartFitsDouble strips before it calls.
  return magnitude <= QLatin1String("9007199254740992");
}

bool IntegerPartFitsDouble(const QString &text) {
  const QString trimmed = text.trimmed();
  if (!IsNumberText(trimmed) || trimmed.contains(u'e') || trimmed.contains(u'E'))
    return true;
  QString digits = trimmed.section(u'.', 0, 0);
  if (digits.startsWith(u'-') || digits.startsWith(u'+'))
    digits.remove(0, 1);
  qsizetype lead = 0;
  // Stops before the last digit so that "0" stays "0". For "-0012.50" the digits are "0012", lead
  // ends at 2 and "12" is checked.
  while (lead + 1 < digits.size() && digits[lead] == u'0')
    ++lead;
  return FitsDouble(digits.mid(lead));
}

QString DropXmlForbidden(const QString &s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    // A proper surrogate pair is copied whole here, so a surrogate that reaches the test below is
    // a lone one and is dropped.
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

// Walks the mask once, copying quoted text unchanged and turning either kind of quote into a
// double one. For example, "hh:nn:ss.zzz" becomes "hh:mm:ss.000".
QString SpreadsheetFormatCode(const QString &format) {
  QString code;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'"' || c == u'\'') {
      quoted = !quoted;
      code += u'"';
      continue;
    }
    if (quoted) {
      code += c;
      continue;
    }
    if (c == u'n' || c == u'N') {
      code += u'm';
      if (i + 1 < format.size() && (format[i + 1] == u'n' || format[i + 1] == u'N')) {
        code += u'm';
        ++i;
      }
    } else if (c == u'z' || c == u'Z') {
      code += u'0';
    } else if (format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
      code += QStringLiteral("AM/PM");
      // Together with the loop's own step this passes the four letters of "ampm".
      i += 3;
    } else {
      code += c;
    }
  }
  return code;
}

} // namespace OfficeValues

namespace OfficeValues {

namespace {
// The casts to quint8 stop bytes of 0x80 and above from being sign-extended where char is signed.
quint32 LE16(const QByteArray &b, int at) {
  return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8);
}
quint32 LE32(const QByteArray &b, int at) {
  return LE16(b, at) | (LE16(b, at + 2) << 16);
}
quint32 BE16(const QByteArray &b, int at) {
  return (quint32(quint8(b[at])) << 8) | quint32(quint8(b[at + 1]));
}
quint32 BE32(const QByteArray &b, int at) {
  return (BE16(b, at) << 16) | BE16(b, at + 2);
}
} // namespace

// Each case leaves w and h at zero when its header is too short or doesn't match, and the range
// check at the end turns that into false. The caller's width and height are written only on
// success.
bool PicturePixelSize(const QByteArray &b, Outfeed4Common::TImagePictureType kind, int &width,
                      int &height) {
  using namespace Outfeed4Common;
  qint64 w = 0, h = 0;
  switch (kind) {
  case iptPng:
    if (b.size() >= 24 && b.mid(12, 4) == "IHDR") {
      w = BE32(b, 16);
      h = BE32(b, 20);
    }
    break;
  case iptGif:
    if (b.size() >= 10) {
      w = LE16(b, 6);
      h = LE16(b, 8);
    }
    break;
  case iptBmp:
    if (b.size() >= 26) {
      w = qint32(LE32(b, 18));
      // A negative height marks a bitmap stored from the top row down; its size is the absolute
      // value.
      h = qAbs(qint32(LE32(b, 22)));
    }
    break;
  case iptIcon:
    if (b.size() >= 8) {
      // The size fields are one byte wide, so 256 is stored as 0. Only the first image of the icon
      // is looked at.
      w = quint8(b[6]) == 0 ? 256 : quint8(b[6]);
      h = quint8(b[7]) == 0 ? 256 : quint8(b[7]);
    }
    break;
  case iptPcx:
    if (b.size() >= 12) {
      // The header holds the corner coordinates, both inclusive: 0 to 639 is 640 pixels.
      w = qint64(LE16(b, 8)) - LE16(b, 4) + 1;
      h = qint64(LE16(b, 10)) - LE16(b, 6) + 1;
    }
    break;
  case iptJpeg:
    // The frame header (SOFn) holds the size; walk the markers to it.
    for (int at = 2; at + 9 < b.size();) {
      if (quint8(b[at]) != 0xFF)
        return false;
      const quint8 marker = quint8(b[at + 1]);
      // Extra 0xFF bytes may pad the space before a marker; step over one at a time.
      if (marker == 0xFF) {
        ++at;
        continue;
      }
      const int length = int(BE16(b, at + 2));
      // C4, C8 and CC lie in the same range but are not frame headers.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        h = BE16(b, at + 5);
        w = BE16(b, at + 7);
        break;
      }
      if (length < 2)
        return false;
      // The length counts its own two bytes but not the marker's two. A length under 2 was refused
      // above, as it can't be valid.
      at += 2 + length;
    }
    break;
  case iptEmf:
    // The frame in 0.01 mm.
    if (b.size() >= 40) {
      const qint64 fw = qint64(qint32(LE32(b, 32))) - qint32(LE32(b, 24));
      const qint64 fh = qint64(qint32(LE32(b, 36))) - qint32(LE32(b, 28));
      // An inch is 2540 units of 0.01 mm, so a frame 21000 wide gives 793 pixels.
      w = fw * 96 / 2540;
      h = fh * 96 / 2540;
    }
    break;
  case iptWmf:
    // Only the placeable form gives a size: its box in units per inch.
    if (b.size() >= 22 && b.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4))) {
      const qint64 units = LE16(b, 14);
      if (units > 0) {
        // A box 2880 wide at 1440 units per inch gives 2880 * 96 / 1440 = 192 pixels.
        w = (qint64(qint16(LE16(b, 10))) - qint16(LE16(b, 6))) * 96 / units;
        h = (qint64(qint16(LE16(b, 12))) - qint16(LE16(b, 8))) * 96 / units;
      }
    }
    break;
  case iptTiff:
    if (b.size() >= 8) {
      const bool little = b.startsWith("II");
      auto u16 = [&](int at) { return little ? LE16(b, at) : BE16(b, at); };
      auto u32 = [&](int at) { return little ? LE32(b, at) : BE32(b, at); };
      const qint64 ifd = u32(4);
      if (ifd + 2 > b.size())
        return false;
      const int entries = int(u16(int(ifd)));
      for (int i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= b.size(); ++i) {
        const int e = int(ifd) + 2 + 12 * i;
        const quint32 tag = u16(e), type = u16(e + 2);
        // Type 3 is a 16-bit value held in the first two bytes of the field. Read as 32 bits in a
        // big-endian file, 640 would come out as 640 * 65536.
        const qint64 value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256)
          w = value;
        else if (tag == 257)
          h = value;
      }
    }
    break;
  default:
    break;
  }
  // The upper limit also keeps the narrowing to int below from losing anything.
  if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000)
    return false;
  width = int(w);
  height = int(h);
  return true;
}

} // namespace OfficeValues
