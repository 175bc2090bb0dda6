/*
 * Converts grid layout data to stored texts and streams and back, and picks and orders stored
 * entry names. The summary list, the level SQL and the view layout each have a writer and a reader
 * that must change together, or layouts already stored no longer read back. The name functions
 * treat a final "T" or "C" as the view's kind and compare names without it. No state is kept
 * between calls; results depend on the arguments and, for detail levels, on the caller's IsActive.
 */
#include "dataview/GridLayoutRules.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace GridLayoutRules {

namespace {

QString QuoteElement(const QString &Text) {
  if (!Text.contains(QLatin1Char(',')))
    return Text;
  // Inner quotes are doubled before the outer pair goes on: a,"b" becomes "a,""b""".
  QString doubled = Text;
  doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Reads one element at Pos; moves Pos past it and its comma.
QString ReadElement(const QString &Text, int &Pos) {
  // At the end of the text this returns an empty element and leaves Pos there, so a missing
  // element reads as empty.
  const int n = int(Text.size());
  QString result;
  if (Pos < n && Text[Pos] == QLatin1Char('"')) {
    ++Pos;
    while (Pos < n) {
      // Two quotes in a row stand for one; a single quote closes the element, and commas before it
      // belong to the text.
      if (Text[Pos] == QLatin1Char('"')) {
        if (Pos + 1 < n && Text[Pos + 1] == QLatin1Char('"')) {
          result += QLatin1Char('"');
          Pos += 2;
          continue;
        }
        ++Pos;
        break;
      }
      result += Text[Pos++];
    }
    if (Pos < n && Text[Pos] == QLatin1Char(','))
      ++Pos;
    return result;
  }
  const int comma = Text.indexOf(QLatin1Char(','), Pos);
  const int end = comma < 0 ? n : comma;
  result = Text.mid(Pos, end - Pos);
  Pos = comma < 0 ? n : comma + 1;
  return result;
}

bool IsHex(QChar c) {
  return c.isDigit() || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// LoadViewLayout refuses a stream that starts with another number, so changing this drops the
// layouts stored so far.
const quint32 LayoutMagic = 0x54474C31; // "TGL1"

} // namespace

// Writes three elements per entry without a trailing comma: Qty, 1 and #,##0 give Qty,1,"#,##0".
QString WriteSummaryList(const QList<TSummaryEntry> &Entries) {
  QStringList parts;
  for (const TSummaryEntry &e : Entries)
    parts << QuoteElement(e.FieldName) << QString::number(e.Kind) << QuoteElement(e.Format);
  return parts.join(QLatin1Char(','));
}

QList<TSummaryEntry> ReadSummaryList(const QString &Text) {
  const QString text = Text.trimmed();
  QList<TSummaryEntry> entries;
  int pos = 0;
  // ReadElement moves pos forward while text is left, so the loop ends on broken input too.
  while (pos < text.size()) {
    TSummaryEntry e;
    e.FieldName = ReadElement(text, pos);
    const QString kind = ReadElement(text, pos);
    e.Format = ReadElement(text, pos);
    bool ok = false;
    e.Kind = kind.toInt(&ok);
    // Entries before the bad one are kept. The format may be missing: "Qty,1" gives an entry with
    // an empty format.
    if (e.FieldName.isEmpty() || kind.isEmpty() || !ok || e.Kind < 0 || e.Kind > 5)
      break;
    entries << e;
  }
  return entries;
}

// A line feed becomes "#$0A". A literal "#$41" becomes "#$23$41", of which only "#$23" is decoded,
// giving "#$41" again.
QString EncodeLevelSql(const QString &Sql) {
  QString escaped;
  for (int i = 0; i < Sql.size(); ++i) {
    const QChar c = Sql[i];
    const bool startsEscape = c == u'#' && i + 3 < Sql.size() && Sql[i + 1] == u'$' &&
                              IsHex(Sql[i + 2]) && IsHex(Sql[i + 3]);
    if (c.unicode() < 32 || startsEscape)
      escaped += QStringLiteral("#$%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    else
      escaped += c;
  }
  // The UTF-8 bytes, one character each.
  return QString::fromLatin1(escaped.toUtf8());
}

QString DecodeLevelSql(const QString &Stored) {
  // Undoes the encoder's steps in reverse: the characters become UTF-8 bytes and then text, and
  // only then are escapes read.
  const QString text = QString::fromUtf8(Stored.toLatin1());
  QString result;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'#' && i + 3 < text.size() && text[i + 1] == u'$' && IsHex(text[i + 2]) &&
        IsHex(text[i + 3])) {
      result += QChar(text.mid(i + 2, 2).toUShort(nullptr, 16));
      // Together with the loop's own step this passes the four characters of the escape.
      i += 3;
    } else {
      result += text[i];
    }
  }
  return result;
}

QString LayoutSubKey(const QString &ObjectTypeName, int ObjectType, const QString &Sql,
                     const QString &Alias, const QString &ObjectName) {
  if (ObjectType != 10 && ObjectType != 12) {
    QString key = ObjectTypeName;
    // Without an object name the alias is left out as well.
    if (ObjectName.isEmpty())
      return key;
    // A backslash would open a key level of its own.
    for (QString part : {Alias, ObjectName})
      if (!part.isEmpty())
        key += QLatin1Char('\\') + part.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key;
  }
  // The same SQL text always leads to the same key, and any change to the text, even a space,
  // leads to another.
  const QString tail =
      Sql.isEmpty()
          ? Sql
          : QString::fromLatin1(
                QCryptographicHash::hash(Sql.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
  return ObjectTypeName + QStringLiteral("\\CustomQueries\\") + tail;
}

QString StripFrameName(const QString &Name, const QString &FrameName) {
  // The dot belongs to the prefix, so "Frame1" is not taken off "Frame10.GridT".
  const QString prefix = FrameName + QLatin1Char('.');
  return !FrameName.isEmpty() && Name.startsWith(prefix) ? Name.mid(prefix.size()) : Name;
}

QString TwinName(const QString &Name) {
  if (Name.isEmpty())
    return Name;
  // A name with another last letter comes back unchanged; applied twice, the function gives the
  // first name again.
  QString twin = Name;
  if (twin.endsWith(QLatin1Char('T')))
    twin.back() = QLatin1Char('C');
  else if (twin.endsWith(QLatin1Char('C')))
    twin.back() = QLatin1Char('T');
  return twin;
}

bool IsCurrentViewEntry(const QString &Name, const QString &FrameName,
                        const QStringList &ViewNames) {
  if (Name.isEmpty() || !(Name.endsWith(QLatin1Char('T')) || Name.endsWith(QLatin1Char('C'))))
    return false;
  // The last letter is cut on both sides, so a stored "Frame1.OrdersC" is kept while the view is
  // "OrdersT".
  const QString bare = StripFrameName(Name, FrameName).chopped(1);
  for (const QString &view : ViewNames)
    if (!view.isEmpty() && view.chopped(1) == bare)
      return true;
  return false;
}

QStringList OrderDetailLevelNames(const QStringList &Names, const QString &FrameName,
                                  const std::function<bool(const QString &Name)> &IsActive) {
  QStringList names;
  // Names with fewer than two underscores or another last letter are not detail levels and are
  // dropped.
  for (const QString &n : Names)
    if ((n.endsWith(QLatin1Char('T')) || n.endsWith(QLatin1Char('C'))) &&
        n.count(QLatin1Char('_')) >= 2 && n != FrameName + QLatin1Char('.'))
      names << n;
  // Reads the digits before the last letter: "x_1_12T" gives 12. No digits give -1, which sorts
  // first.
  auto number = [](const QString &n) {
    int i = int(n.size()) - 1;
    int start = i;
    while (start > 0 && n[start - 1].isDigit())
      --start;
    return start < i ? n.mid(start, i - start).toInt() : -1;
  };
  // Depth is the count of underscores less one. Equal entries keep their stored order, and the
  // loop below finds twins only as neighbours.
  std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
    const int da = int(a.count(QLatin1Char('_'))) - 1, db = int(b.count(QLatin1Char('_'))) - 1;
    if (da != db)
      return da < db;
    return number(a) < number(b);
  });
  QStringList result;
  for (int i = 0; i < names.size(); ++i) {
    const QString &n = names[i];
    if (i + 1 < names.size() && names[i + 1].size() == n.size() &&
        names[i + 1].chopped(1) == n.chopped(1)) {
      const QString &other = names[i + 1];
      const bool activeA = IsActive(n), activeB = IsActive(other);
      // When exactly one twin is active it is taken; when both or neither are, the one ending with
      // "T" is.
      if (activeA != activeB)
        result << (activeA ? n : other);
      else
        result << (n.endsWith(QLatin1Char('T')) ? n : other);
      ++i;
      continue;
    }
    result << n;
  }
  return result;
}

QByteArray SaveViewLayout(const TViewLayout &Layout) {
  QByteArray data;
  QDataStream s(&data, QIODevice::WriteOnly);
  // Fixed so that another Qt version writes the same bytes; the loader must set the same one.
  s.setVersion(QDataStream::Qt_6_0);
  s << LayoutMagic << qint32(Layout.Columns.size());
  for (const TViewLayout::TColumn &c : Layout.Columns)
    s << c.FieldName << qint32(c.Width) << c.Visible;
  s << qint32(Layout.Sorting.size());
  for (const auto &[field, descending] : Layout.Sorting)
    s << field << descending;
  // The font stays behind the filter because the loader treats what follows the filter as
  // optional.
  s << Layout.Grouping << Layout.Filter << Layout.Font;
  return data;
}

bool LoadViewLayout(const QByteArray &Data, TViewLayout &Layout) {
  QDataStream s(Data);
  s.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  qint32 count = 0;
  s >> magic >> count;
  // Checked before the loop, so a foreign or broken count cannot start a long run of reads.
  if (magic != LayoutMagic || count < 0 || count > 100000)
    return false;
  TViewLayout layout;
  for (int i = 0; i < count; ++i) {
    TViewLayout::TColumn c;
    qint32 width = 0;
    s >> c.FieldName >> width >> c.Visible;
    c.Width = width;
    layout.Columns << c;
  }
  s >> count;
  if (count < 0 || count > 100000)
    return false;
  for (int i = 0; i < count; ++i) {
    QString field;
    bool descending = false;
    s >> field >> descending;
    layout.Sorting.append({field, descending});
  }
  s >> layout.Grouping >> layout.Filter;
  // A failed read leaves the status set, so this one test covers the reads above. Layout is
  // untouched on failure, as the data went into a local copy.
  if (s.status() != QDataStream::Ok)
    return false;
  // Written after the rest: a layout kept before has none.
  if (!s.atEnd()) {
    // A font that cannot be read is left empty, and the rest of the layout still loads.
    QString font;
    s >> font;
    if (s.status() == QDataStream::Ok)
      layout.Font = font;
  }
  Layout = layout;
  return true;
}

} // namespace GridLayoutRules
