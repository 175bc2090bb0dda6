/*
 * Decides whether the storage settings are complete enough to use, and converts a layout's SQL and
 * link points between memory and stored form. SQL takes one of two routes: EncodeLayoutSQL and
 * DecodeLayoutSQL write and read a printable INI value, LayoutSQLToBinary and LayoutSQLFromBinary
 * raw bytes. The two functions of a pair mirror each other, so a change of format has to be made
 * in both.
 */
#include "querybuilder/core/QBStorage.h"

#include <algorithm>
#include <map>

bool TQBStorage::UsesRegistry() const {
  // A path of blanks counts as none; the trimming serves this test only and leaves the stored path
  // as it is.
  return FStorageType == qstRegistry && !FRegistryPath.trimmed().isEmpty();
}

bool TQBStorage::UsesIniFile() const {
  return FStorageType == qstIniFile && !FIniFileName.trimmed().isEmpty();
}

void TQBStorage::Assign(TPersistent *Source) {
  auto *other = dynamic_cast<TQBStorage *>(Source);
  if (!other) {
    // A null source or one of another class is left to the base class.
    TPersistent::Assign(Source);
    return;
  }
  FRegistryRoot = other->FRegistryRoot;
  FRegistryPath = other->FRegistryPath;
  FIniFileName = other->FIniFileName;
  FIncludeSQL = other->FIncludeSQL;
  FStorageType = other->FStorageType;
}

QString EncodeLayoutSQL(const QString &Text) {
  QString q = Text;
  // Inner quotes are doubled before the enclosing pair goes on; in the other order that pair would
  // be doubled too.
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  q = QLatin1Char('"') + q + QLatin1Char('"');
  QString out;
  bool prevPrintable = true;
  QChar prev;
  for (QChar c : q) {
    // A "#" right after a quote would open a code list when read back.
    const bool asCode = c.unicode() < 32 || (c == QLatin1Char('#') && prev == QLatin1Char('"'));
    if (!asCode) {
      if (!prevPrintable)
        out += QLatin1Char('"');
      out += c;
      prevPrintable = true;
    } else {
      if (prevPrintable)
        out += QLatin1Char('"');
      out += QLatin1Char('#') + QString::number(c.unicode());
      prevPrintable = false;
    }
    prev = c;
  }
  return QLatin1Char('"') + out + QLatin1Char('"');
}

QString DecodeLayoutSQL(const QString &Value) {
  QString r;
  QString rest = Value;
  for (;;) {
    const int at = int(rest.indexOf(QLatin1String("\"#")));
    if (at < 0)
      break;
    r += rest.left(at);
    rest = rest.mid(at + 2);
    const int end = int(rest.indexOf(QLatin1Char('"')));
    const QString codes = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QString() : rest.mid(end + 1);
    // "13#10" gives CR and LF; a piece that is no number or exceeds 0xFFFF is dropped without an
    // error.
    for (const QString &piece : codes.split(QLatin1Char('#'))) {
      bool ok = false;
      const uint code = piece.toUInt(&ok);
      if (ok && code <= 0xFFFF)
        r += QChar(char16_t(code));
    }
  }
  r += rest;
  // Reads up to the first quote that is not doubled and drops what follows. Text without an
  // opening quote is returned with just its codes resolved.
  if (r.size() >= 2 && r.front() == QLatin1Char('"')) {
    QString text;
    for (int i = 1; i < r.size(); ++i) {
      if (r[i] == QLatin1Char('"')) {
        if (i + 1 < r.size() && r[i + 1] == QLatin1Char('"')) {
          text += QLatin1Char('"');
          ++i;
          continue;
        }
        break;
      }
      text += r[i];
    }
    return text;
  }
  return r;
}

int LayoutPointNumber(const QString &Name, const QString &Prefix) {
  if (!Name.startsWith(Prefix, Qt::CaseInsensitive))
    return -1;
  bool ok = false;
  const int n = Name.mid(Prefix.size()).toInt(&ok);
  return ok && n >= 0 ? n : -1;
}

QList<QPoint> LayoutPoints(const QList<TLayoutPointName> &XNames,
                           const QList<TLayoutPointName> &YNames) {
  // By number: point 10 comes after point 9, not after point 1.
  std::map<int, int> xs, ys;
  for (const TLayoutPointName &x : XNames) {
    const int n = LayoutPointNumber(x.Name, QStringLiteral("PointX"));
    // emplace keeps the first value when a number occurs twice, as with PointX7 and PointX07.
    if (n >= 0 && x.Valid && x.Value >= 0)
      xs.emplace(n, x.Value);
  }
  for (const TLayoutPointName &y : YNames) {
    const int n = LayoutPointNumber(y.Name, QStringLiteral("PointY"));
    if (n >= 0 && y.Valid && y.Value >= 0)
      ys.emplace(n, y.Value);
  }
  QList<QPoint> points;
  // With X for 1 and 2 and Y for 2 and 3, point 2 alone is returned.
  for (const auto &[n, x] : xs) {
    const auto y = ys.find(n);
    if (y != ys.end())
      points << QPoint(x, y->second);
  }
  return points;
}

QByteArray LayoutSQLToBinary(const QString &Text) {
  QByteArray data;
  data.reserve(Text.size() * 2);
  for (QChar c : Text) {
    data.append(char(c.unicode() & 0xFF));
    data.append(char(c.unicode() >> 8));
  }
  return data;
}

QString LayoutSQLFromBinary(const QByteArray &Data) {
  QString text;
  const int n = int(Data.size());
  text.reserve((n + 1) / 2);
  for (int i = 0; i < n; i += 2) {
    // Without the cast a signed char such as 0xE9 would be sign-extended and spoil the high byte.
    const uchar lo = uchar(Data[i]);
    const uchar hi = i + 1 < n ? uchar(Data[i + 1]) : 0;
    text += QChar(char16_t(lo | (hi << 8)));
  }
  return text;
}
