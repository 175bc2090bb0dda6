/*
 * Text and geometry helpers: they quote names and literals, split qualified names, spot operators
 * and function calls, code control characters, rename qualifiers and hit-test polylines. They are
 * free functions that keep no state between calls; the quote characters come from the caller.
 * Where one character both opens and closes, a doubled one inside stands for itself. QualifierDot
 * serves both halves of a name split, and QualifierPlaces both the test for a qualifier and its
 * replacement, so the two callers of each agree.
 */
#include "querybuilder/core/QBUtils.h"

#include "platform/rtl/SysUtils.h"

#include <QLocale>

QString QuoteWith(const QString &S, QChar Open, QChar Close) {
  // Two different quotes are put around the text as it stands. Doubling applies when one character
  // serves both ends: a"b becomes "a""b".
  if (Open != Close)
    return Open + S + Close;
  QString result;
  result.reserve(S.size() + 2);
  result += Open;
  for (QChar c : S) {
    result += c;
    if (c == Open)
      result += c;
  }
  result += Open;
  return result;
}

QString EnsureQuoted(const QString &S, QChar Open, QChar Close) {
  // Judged by the first and last character alone; what lies between is not examined.
  if (!S.isEmpty() && S.front() == Open && S.back() == Close)
    return S;
  return QuoteWith(S, Open, Close);
}

// Returns S unchanged when it does not start with Open. With equal quotes a missing closing one is
// tolerated and the rest is taken; with different quotes the last character must be Close, so "[a"
// comes back whole.
QString Dequote(const QString &S, QChar Open, QChar Close) {
  if (S.size() < 2 || S.front() != Open)
    return S;
  if (Open == Close) {
    QString result;
    int i = 1;
    while (i < S.size()) {
      if (S[i] == Open) {
        if (i + 1 < S.size() && S[i + 1] == Open) {
          result += Open;
          i += 2;
          continue;
        }
        break; // closing quote: the rest is dropped
      }
      result += S[i++];
    }
    return result;
  }
  if (S.back() == Close)
    return S.mid(1, S.size() - 2);
  return S;
}

namespace {

// Index of the dot that ends the qualifier, -1 when there is none.
int QualifierDot(const QString &S, QChar Open, QChar Close) {
  int i = int(S.size()) - 1;
  int count = 0;
  if (i >= 0 && S[i] == Close) {
    count = 1;
    --i;
  }
  for (; i >= 0; --i) {
    const QChar c = S[i];
    if (Open != Close) {
      if (c == Close)
        ++count;
      else if (c == Open)
        --count;
    } else if (c == Open && count > 0) {
      if (i > 0 && S[i - 1] == Open) {
        --i; // a doubled quote inside the quoted part
      } else {
        --count;
      }
    } else if (c == Open) {
      ++count;
    }
    if (c == QLatin1Char('.') && count == 0)
      return i;
  }
  return -1;
}

} // namespace

QString ExtractTablePart(const QString &S, QChar Open, QChar Close) {
  const int dot = QualifierDot(S, Open, Close);
  return dot < 0 ? QString() : S.left(dot);
}

// A name without a qualifier is all field: the table part is then empty and this returns S whole.
QString ExtractFieldPart(const QString &S, QChar Open, QChar Close) {
  const int dot = QualifierDot(S, Open, Close);
  return dot < 0 ? S : S.mid(dot + 1);
}

// The position is 1-based, with 0 for not found: "b" in "ABC" gives 2 when case is ignored and 0
// when it counts.
int PosText(const QString &Sub, const QString &S, bool CaseSensitive) {
  if (CaseSensitive)
    return int(S.indexOf(Sub)) + 1;
  const QLocale locale;
  return int(locale.toUpper(S).indexOf(locale.toUpper(Sub))) + 1;
}

namespace {
bool IsOperatorChar(QChar c) {
  // The bracket and the comma belong here because a function name may directly follow them, which
  // ContainsFunctionCall relies on.
  return QStringLiteral("+-*/|,(").contains(c);
}
} // namespace

bool HasOperatorChar(const QString &S) {
  if (S.trimmed().isEmpty())
    return false;
  for (QChar c : S)
    if (IsOperatorChar(c))
      return true;
  return false;
}

bool IsIntegerText(const QString &S) {
  // toLongLong sets the limits: " -7 " passes, while empty text, "1.5" and numbers beyond 64 bits
  // do not.
  bool ok = false;
  S.trimmed().toLongLong(&ok);
  return ok;
}

// A call is a name, optional spaces and "(", with the start of the text, a space or an operator
// character before it. For SUM, "SUM (a)" counts and "MYSUM(a)" does not. The search is
// case-sensitive, so text and names must agree in case.
bool ContainsFunctionCall(const QString &S, const QStringList &Names) {
  for (const QString &name : Names) {
    // An empty name would be found at position 0 and make any text starting with "(" look like a
    // call.
    if (name.isEmpty())
      continue;
    const qsizetype at = S.indexOf(name);
    if (at < 0)
      continue;
    qsizetype j = at + name.size();
    while (j < S.size() && S[j] == QLatin1Char(' '))
      ++j;
    if (j >= S.size() || S[j] != QLatin1Char('('))
      continue;
    if (at == 0 || IsOperatorChar(S[at - 1]) || S[at - 1] == QLatin1Char(' '))
      return true;
  }
  return false;
}

void UpperCaseStrings(QStringList &List) {
  const QLocale locale;
  for (QString &s : List)
    s = locale.toUpper(s);
}

// With the quote " and the escape #, the text a LF b is first quoted, then walked to "a"#10"b",
// and last given one more outer pair that is not doubled. DecodeQuotedText expects the value
// without that outer pair.
QString EncodeQuotedText(const QString &S, QChar Quote, QChar Escape) {
  const QString quoted = QuoteWith(S, Quote, Quote);
  QString walked;
  bool prevPrintable = true;
  for (QChar c : quoted) {
    const bool printable = c.unicode() >= 32;
    if (printable) {
      if (!prevPrintable)
        walked += Quote;
      walked += c;
    } else {
      // The quote closes before the first code of a run only, so CR LF becomes #13#10 with nothing
      // between.
      if (prevPrintable)
        walked += Quote;
      walked += Escape;
      walked += QString::number(c.unicode());
    }
    prevPrintable = printable;
  }
  return Quote + walked + Quote;
}

namespace {

// Reads the inner form as what the encoder makes of it: quoted pieces (with
// doubled quotes) and escape runs between them. False when the text is not
// of that form.
bool DecodeStructured(const QString &S, QChar Quote, QChar Escape, QString &out) {
  qsizetype i = 0;
  const qsizetype n = S.size();
  if (n == 0 || (S[0] != Quote && S[0] != Escape))
    return false;
  while (i < n) {
    if (S[i] == Quote) {
      ++i;
      for (;;) {
        if (i >= n)
          return false;
        if (S[i] == Quote) {
          // A doubled quote is tested before a closing one; otherwise the piece would end at its
          // first inner quote.
          if (i + 1 < n && S[i + 1] == Quote) {
            out += Quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += S[i++];
      }
    } else if (S[i] == Escape) {
      ++i;
      qsizetype start = i;
      while (i < n && S[i].isDigit())
        ++i;
      bool ok = false;
      const uint code = S.mid(start, i - start).toUInt(&ok);
      if (!ok || code > 0xFFFF)
        return false;
      out += QChar(char16_t(code));
    } else {
      return false;
    }
  }
  return true;
}

} // namespace

QString DecodeQuotedText(const QString &S, QChar Quote, QChar Escape) {
  // A doubled quote followed by the escape character inside a quoted piece
  // would be taken for an escape run by a plain search, so the structured
  // reading comes first.
  QString structured;
  if (DecodeStructured(S, Quote, Escape, structured))
    return structured;
  // The looser reading for other forms: a"#65"b gives aAb. Unlike the structured reading, which
  // just returns false, a bad code throws here.
  QString output;
  QString rest = S;
  const QString pair = QString(Quote) + Escape;
  for (;;) {
    const qsizetype at = rest.indexOf(pair);
    if (at < 0)
      break;
    output += rest.left(at);
    rest = rest.mid(at + 2);
    const qsizetype end = rest.indexOf(Quote);
    const QString run = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QString() : rest.mid(end + 1);
    for (const QString &number : run.split(Escape)) {
      bool ok = false;
      const uint code = number.toUInt(&ok);
      if (!ok || code > 0xFFFF)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
      output += QChar(char16_t(code));
    }
  }
  output += rest;
  return Dequote(output, Quote, Quote);
}

QString SingleLine(const QString &S) {
  QString result = S;
  // The pair goes first: replacing LF alone would leave its CR in the text.
  result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  result.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // One pass turns four spaces into two, so it repeats until no double is left. At most one space
  // can then remain at the end, and a single chop removes it.
  while (result.contains(QStringLiteral("  ")))
    result.replace(QStringLiteral("  "), QStringLiteral(" "));
  if (result.endsWith(QLatin1Char(' ')))
    result.chop(1);
  return result;
}

namespace {

// The places where Text uses Qualifier and a dot as the qualifier of a name:
// outside string literals and quoted names, not the end of a longer name.
QList<qsizetype> QualifierPlaces(const QString &Text, const QString &Qualifier, bool CaseSensitive,
                                 QChar IdentOpen, QChar IdentClose, QChar StringQuote) {
  QList<qsizetype> places;
  if (Qualifier.isEmpty())
    return places;
  const QString prefix = Qualifier + QLatin1Char('.');
  const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QChar open; // the quote that is open, #0 outside
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (!open.isNull()) {
      const QChar close = open == IdentOpen ? IdentClose : open;
      if (c == close) {
        if (i + 1 < Text.size() && Text[i + 1] == close && close == open)
          ++i; // a doubled quote
        else
          open = QChar();
      }
      continue;
    }
    // Tested before the quote check below, so that a qualifier which is itself quoted, such as
    // "t", matches at its opening quote.
    if (QStringView(Text).mid(i).startsWith(prefix, cs)) {
      // A name character or dot before the match means a longer name: for the qualifier t, neither
      // mt.a nor db.t.a counts.
      const QChar before = i > 0 ? Text[i - 1] : QChar();
      if (!(before.isLetterOrNumber() || before == QLatin1Char('_') || before == QLatin1Char('.') ||
            before == QLatin1Char('$'))) {
        places << i;
        i += prefix.size() - 1; // on to the name after the dot
        continue;
      }
    }
    if (c == StringQuote || c == IdentOpen || c == QLatin1Char('"'))
      open = c;
  }
  return places;
}

} // namespace

bool TextRefersToQualifier(const QString &Text, const QString &Qualifier, bool CaseSensitive,
                           QChar IdentOpen, QChar IdentClose, QChar StringQuote) {
  return !QualifierPlaces(Text, Qualifier, CaseSensitive, IdentOpen, IdentClose, StringQuote)
              .isEmpty();
}

QString ReplaceQualifier(const QString &Text, const QString &Qualifier, const QString &NewQualifier,
                         bool CaseSensitive, QChar IdentOpen, QChar IdentClose, QChar StringQuote) {
  QString result = Text;
  const QList<qsizetype> places =
      QualifierPlaces(Text, Qualifier, CaseSensitive, IdentOpen, IdentClose, StringQuote);
  // Replaced from the last place to the first, since a new qualifier of another length shifts all
  // that follows it. In t.a+t.b the places are 0 and 4; changing 4 first keeps 0 valid.
  for (qsizetype k = places.size() - 1; k >= 0; --k)
    result.replace(places[k], Qualifier.size(), NewQualifier);
  return result;
}

namespace {

// On upright and level segments the tolerance applies across the line but not beyond its ends. A
// segment of no length ends in the first branch, so steps below is at least 1 and the division is
// sound.
bool SegmentHit(QPoint A, QPoint B, QPoint P, int Tolerance) {
  if (A.x() == B.x())
    return P.y() >= qMin(A.y(), B.y()) && P.y() <= qMax(A.y(), B.y()) &&
           qAbs(P.x() - A.x()) <= Tolerance;
  if (A.y() == B.y())
    return P.x() >= qMin(A.x(), B.x()) && P.x() <= qMax(A.x(), B.x()) &&
           qAbs(P.y() - A.y()) <= Tolerance;
  // Along the longer axis the Manhattan distance to the segment's points is
  // convex: narrow the step range down by halving.
  const int dx = B.x() - A.x(), dy = B.y() - A.y();
  const int steps = qMax(qAbs(dx), qAbs(dy));
  auto distance = [&](int step) {
    const double x = A.x() + double(dx) * step / steps;
    const double y = A.y() + double(dy) * step / steps;
    return qAbs(x - P.x()) + qAbs(y - P.y());
  };
  int lo = 0, hi = steps;
  // Each round drops about a third of the range. It must stop at 2, where a third rounds to 0 and
  // the range would no longer shrink; the loop after it tries the steps left. From (0,0) to (10,5)
  // with P (4,3), steps 3 to 5 remain and step 4 gives the distance 1.
  while (hi - lo > 2) {
    const int m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (distance(m1) <= distance(m2))
      hi = m2;
    else
      lo = m1;
  }
  double best = distance(lo);
  for (int s = lo + 1; s <= hi; ++s)
    best = qMin(best, distance(s));
  return best <= Tolerance;
}

} // namespace

// Returns the index of the first segment hit, where segment i joins points i and i + 1; fewer than
// two points give -1.
int HitTestPolyline(const QList<QPoint> &Points, QPoint P, int Tolerance) {
  for (int i = 0; i + 1 < Points.size(); ++i)
    if (SegmentHit(Points[i], Points[i + 1], P, Tolerance))
      return i;
  return -1;
}
