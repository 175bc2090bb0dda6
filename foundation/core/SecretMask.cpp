#include "foundation/core/SecretMask.h"

#include <QHash>
#include <QMultiHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

enum TTokKind { tkWord, tkLiteral, tkQuotedName, tkPunct };

struct TTok {
  TTokKind Kind;
  int Start, End;               // the whole token, End exclusive
  int ContentStart, ContentEnd; // a literal without its quotes
  bool Adjacent = false;        // no blank or comment before it
};

bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Splits the text into words, literals, quoted names and punctuation;
// blanks and comments go. A "/*!...*/" comment, like MariaDB's "/*M!...*/",
// holds statement text that the server runs, so its content is read as
// text. backslashEscapes: a backslash in a literal escapes the next
// character (the server's default; under NO_BACKSLASH_ESCAPES it is a
// character like any other).
std::vector<TTok> Tokenize(const QString &s, bool backslashEscapes) {
  std::vector<TTok> toks;
  const int n = s.size();
  int i = 0;
  bool adjacent = false;
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
      adjacent = false;
      continue;
    }
    if (c == QLatin1Char('#') ||
        (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-') &&
         (i + 2 >= n || s[i + 2].isSpace()))) {
      while (i < n && s[i] != QLatin1Char('\n'))
        ++i;
      adjacent = false;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
      const bool versioned = i + 2 < n && s[i + 2] == QLatin1Char('!');
      const bool mariaVersioned =
          i + 3 < n && s[i + 2] == QLatin1Char('M') && s[i + 3] == QLatin1Char('!');
      if (versioned || mariaVersioned) {
        i += mariaVersioned ? 4 : 3;
        while (i < n && s[i].isDigit())
          ++i;
      } else {
        const int close = s.indexOf(QLatin1String("*/"), i + 2);
        i = close < 0 ? n : close + 2;
      }
      adjacent = false;
      continue;
    }
    if (c == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
      // the end of a "/*!" or "/*M!" comment
      i += 2;
      adjacent = false;
      continue;
    }
    TTok t{tkPunct, i, i + 1, i, i + 1, adjacent};
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
      int j = i + 1;
      while (j < n) {
        if (backslashEscapes && s[j] == QLatin1Char('\\') && c != QLatin1Char('`')) {
          j += 2;
          continue;
        }
        if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const int contentEnd = std::min(j, n);
      t.Kind = c == QLatin1Char('`') ? tkQuotedName : tkLiteral;
      t.ContentStart = i + 1;
      t.ContentEnd = contentEnd;
      t.End = std::min(j + 1, n);
      i = t.End;
    } else if (IsWordChar(c)) {
      int j = i;
      while (j < n && IsWordChar(s[j]))
        ++j;
      t.Kind = tkWord;
      t.End = j;
      i = j;
    } else {
      ++i;
    }
    toks.push_back(t);
    adjacent = true;
  }
  return toks;
}

// The contents of a quoted string (quotes removed) as the server reads them:
// the doubled quote character and, with backslashEscapes, the backslash
// escapes. starts, when given, receives where each character read begins in
// raw, and the length of raw after the last.
QString ReadEscapes(QStringView raw, QChar quote, bool backslashEscapes,
                    std::vector<int> *starts = nullptr) {
  QString out;
  out.reserve(raw.size());
  for (int i = 0; i < raw.size(); ++i) {
    if (starts)
      starts->push_back(i);
    const QChar c = raw[i];
    if (backslashEscapes && c == QLatin1Char('\\') && i + 1 < raw.size()) {
      const QChar e = raw[++i];
      switch (e.unicode()) {
      case '0':
        out += QChar(0);
        break;
      case 'b':
        out += QChar(8);
        break;
      case 'n':
        out += QLatin1Char('\n');
        break;
      case 'r':
        out += QLatin1Char('\r');
        break;
      case 't':
        out += QLatin1Char('\t');
        break;
      case 'Z':
        out += QChar(26);
        break;
      default:
        out += e;
      }
      continue;
    }
    if (c == quote && i + 1 < raw.size() && raw[i + 1] == quote)
      ++i;
    out += c;
  }
  if (starts)
    starts->push_back(int(raw.size()));
  return out;
}

// The secret literals of one reading of the text.
class TSecretReading {
public:
  TSecretReading(const QString &text, bool backslashEscapes)
      : FText(text), FToks(Tokenize(text, backslashEscapes)), FBackslashEscapes(backslashEscapes) {
    Run();
  }
  // Content ranges of the secret literals, in text order.
  const std::vector<std::pair<int, int>> &Ranges() const { return FRanges; }

private:
  QString Word(size_t i) const {
    if (i >= FToks.size() || FToks[i].Kind != tkWord)
      return QString();
    const TTok &t = FToks[i];
    return FText.mid(t.Start, t.End - t.Start).toUpper();
  }
  bool IsPunct(size_t i, QChar c) const {
    return i < FToks.size() && FToks[i].Kind == tkPunct && FText[FToks[i].Start] == c;
  }
  // The index of the literal at i (with a character-set introducer such as
  // _utf8mb4'...' or N'...'), or -1.
  long LiteralAt(size_t i) const {
    if (i >= FToks.size())
      return -1;
    if (FToks[i].Kind == tkLiteral)
      return long(i);
    const QString w = Word(i);
    if ((w.startsWith(QLatin1Char('_')) || w == QLatin1String("N") || w == QLatin1String("X")) &&
        i + 1 < FToks.size() && FToks[i + 1].Kind == tkLiteral && FToks[i + 1].Adjacent)
      return long(i + 1);
    return -1;
  }
  // Marks the literal at i as a secret; a following "REPLACE 'old'" (the
  // current password of MySQL 8.0) is one too. Answers the next index.
  size_t Mark(size_t literal) {
    const TTok &t = FToks[literal];
    FRanges.emplace_back(t.ContentStart, t.ContentEnd);
    size_t next = literal + 1;
    if (Word(next) == QLatin1String("REPLACE")) {
      const long old = LiteralAt(next + 1);
      if (old >= 0) {
        FRanges.emplace_back(FToks[size_t(old)].ContentStart, FToks[size_t(old)].ContentEnd);
        next = size_t(old) + 1;
      }
    }
    return next;
  }
  // The statement text of a literal that is run as a statement of its own
  // (EXECUTE IMMEDIATE '...', PREPARE name FROM '...'): its secrets, found
  // in the literal as the server reads it, are marked where they are
  // written in the text. Answers the next index.
  size_t MarkInStatementLiteral(size_t literal) {
    const TTok &t = FToks[literal];
    std::vector<int> starts;
    const QString statement =
        ReadEscapes(QStringView(FText).mid(t.ContentStart, t.ContentEnd - t.ContentStart),
                    FText[t.Start], FBackslashEscapes, &starts);
    const TSecretReading inner(statement, FBackslashEscapes);
    for (const auto &[from, to] : inner.Ranges())
      FRanges.emplace_back(t.ContentStart + starts[size_t(from)],
                           t.ContentStart + starts[size_t(to)]);
    return literal + 1;
  }
  bool IsName(size_t i) const {
    return i < FToks.size() && (FToks[i].Kind == tkWord || FToks[i].Kind == tkQuotedName);
  }
  static bool IsPasswordFunction(const QString &w) {
    return w == QLatin1String("PASSWORD") || w == QLatin1String("OLD_PASSWORD");
  }

  void Run() {
    bool identified = false;
    size_t i = 0;
    while (i < FToks.size()) {
      if (IsPunct(i, QLatin1Char(';'))) {
        identified = false;
        ++i;
        continue;
      }
      const QString w = Word(i);
      if (w.isEmpty()) {
        ++i;
        continue;
      }
      if (w == QLatin1String("IDENTIFIED")) {
        identified = true;
        ++i;
        continue;
      }
      // EXECUTE IMMEDIATE 'statement', PREPARE name FROM 'statement'
      if (w == QLatin1String("EXECUTE") && Word(i + 1) == QLatin1String("IMMEDIATE")) {
        const long lit = LiteralAt(i + 2);
        i = lit >= 0 ? MarkInStatementLiteral(size_t(lit)) : i + 2;
        continue;
      }
      if (w == QLatin1String("PREPARE") && IsName(i + 1) && Word(i + 2) == QLatin1String("FROM")) {
        const long lit = LiteralAt(i + 3);
        i = lit >= 0 ? MarkInStatementLiteral(size_t(lit)) : i + 3;
        continue;
      }
      // PASSWORD('x'), OLD_PASSWORD('x')
      if (IsPasswordFunction(w) && IsPunct(i + 1, QLatin1Char('('))) {
        const long lit = LiteralAt(i + 2);
        if (lit >= 0) {
          i = Mark(size_t(lit));
          continue;
        }
        i += 2;
        continue;
      }
      // IDENTIFIED [WITH|VIA plugin] BY|AS|USING [PASSWORD] 'x'
      if (identified &&
          (w == QLatin1String("BY") || w == QLatin1String("AS") || w == QLatin1String("USING"))) {
        size_t j = i + 1;
        if (Word(j) == QLatin1String("PASSWORD") && !IsPunct(j + 1, QLatin1Char('(')))
          ++j;
        const long lit = LiteralAt(j);
        if (lit >= 0) {
          i = Mark(size_t(lit));
          continue;
        }
        i = j;
        continue;
      }
      // PASSWORD 'x', PASSWORD = 'x', SET PASSWORD FOR account = 'x',
      // MASTER_PASSWORD = 'x'
      if (w == QLatin1String("PASSWORD") || w.endsWith(QLatin1String("_PASSWORD"))) {
        size_t j = i + 1;
        if (Word(j) == QLatin1String("FOR")) {
          while (j < FToks.size() && !IsPunct(j, QLatin1Char('=')) && !IsPunct(j, QLatin1Char(';')))
            ++j;
        }
        if (IsPunct(j, QLatin1Char('=')))
          ++j;
        const long lit = LiteralAt(j);
        if (lit >= 0) {
          i = Mark(size_t(lit));
          continue;
        }
        // "= PASSWORD('x')" is read at the function word.
        i = std::max(j, i + 1);
        continue;
      }
      ++i;
    }
  }

  const QString &FText;
  std::vector<TTok> FToks;
  bool FBackslashEscapes;
  std::vector<std::pair<int, int>> FRanges;
};

// The secrets of a text read both ways: with backslash escapes and without
// them (NO_BACKSLASH_ESCAPES). A text shown or logged does not say how its
// session read it, and a literal read the other way ends elsewhere: 'a\'
// is whole without escapes and runs on with them. What either reading
// holds for a secret is hidden; where the two overlap, the union.
class TSecretFinder {
public:
  explicit TSecretFinder(const QString &text) {
    const TSecretReading escaped(text, true), plain(text, false);
    FRaw = escaped.Ranges();
    FRaw.insert(FRaw.end(), plain.Ranges().begin(), plain.Ranges().end());
    std::sort(FRaw.begin(), FRaw.end());
    FRaw.erase(std::unique(FRaw.begin(), FRaw.end()), FRaw.end());
    for (const auto &r : FRaw) {
      if (!FRanges.empty() && r.first <= FRanges.back().second)
        FRanges.back().second = std::max(FRanges.back().second, r.second);
      else
        FRanges.push_back(r);
    }
  }
  // The ranges to hide, in text order, none overlapping another.
  const std::vector<std::pair<int, int>> &Ranges() const { return FRanges; }
  // The secret literals of both readings, as each reads them.
  const std::vector<std::pair<int, int>> &RawRanges() const { return FRaw; }

private:
  std::vector<std::pair<int, int>> FRaw, FRanges;
};

// scheme://user:password@ in running text: the password runs to the last
// "@" before a blank or a quote.
const QRegularExpression &UrlCredentials() {
  static const QRegularExpression re(
      QStringLiteral(R"(([a-z][a-z0-9+.-]*://[^:/@\s'"`]*:)[^\s'"`]*(@))"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A string literal that is an address, such as a table's connection string:
// "scheme://user:" at its start, its password running to the last "@" of
// the literal (a host, port, database or table name holds none).
const QRegularExpression &UrlLiteralStart() {
  static const QRegularExpression re(QStringLiteral(R"(^\s*[a-z][a-z0-9+.-]*://[^:/@]*:)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Where a password of an address stands, and the quote of the literal that
// holds it as written (none for one read from running text).
struct TUrlPassword {
  int From, To;
  QChar Quote;
};

// The passwords of the addresses in the text, in text order, none
// overlapping another. A literal is read both ways (with backslash escapes
// and without them), so a password holding a quote, written doubled or
// escaped, a blank, an "@" or a ":" is found whole.
std::vector<TUrlPassword> UrlPasswords(const QString &text) {
  std::vector<TUrlPassword> found;
  for (QRegularExpressionMatchIterator it = UrlCredentials().globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    found.push_back({int(m.capturedEnd(1)), int(m.capturedStart(2)), QChar()});
  }
  for (const bool backslashEscapes : {true, false})
    for (const TTok &t : Tokenize(text, backslashEscapes)) {
      if (t.Kind != tkLiteral)
        continue;
      const QStringView content =
          QStringView(text).mid(t.ContentStart, t.ContentEnd - t.ContentStart);
      const QRegularExpressionMatch m = UrlLiteralStart().match(content);
      const qsizetype at = content.lastIndexOf(QLatin1Char('@'));
      if (m.hasMatch() && at >= m.capturedEnd())
        found.push_back(
            {t.ContentStart + int(m.capturedEnd()), t.ContentStart + int(at), text[t.Start]});
    }
  std::sort(found.begin(), found.end(), [](const TUrlPassword &a, const TUrlPassword &b) {
    return a.From != b.From ? a.From < b.From : a.To > b.To;
  });
  std::vector<TUrlPassword> merged;
  for (const TUrlPassword &p : found) {
    if (!merged.empty() && p.From <= merged.back().To) {
      if (p.To > merged.back().To)
        merged.back().To = p.To;
      if (merged.back().Quote.isNull())
        merged.back().Quote = p.Quote;
      continue;
    }
    merged.push_back(p);
  }
  return merged;
}

} // namespace

QString ReadSqlStringEscapes(const QString &raw, QChar quote) {
  return ReadEscapes(raw, quote, true);
}

namespace {
// A mask in a masked text and the secret it stands for.
struct TMaskSpan {
  int From, To; // the mask in the masked text
  QString Value;
};

// The text as MaskSecrets gives it; spans, when given, receives where each
// mask stands in it and what it hides, in text order.
QString MaskWithSpans(const QString &text, std::vector<TMaskSpan> *spans) {
  const QString mask = SecretMaskText();
  // The secret literals first; the credentials of addresses are read after
  // them, so that a URL inside a password literal goes with the literal.
  const TSecretFinder finder(text);
  QString literalsMasked;
  std::vector<TMaskSpan> literals;
  int pos = 0;
  for (const auto &[from, to] : finder.Ranges()) {
    if (from < pos)
      continue;
    literalsMasked += QStringView(text).mid(pos, from - pos);
    literals.push_back({int(literalsMasked.size()), int(literalsMasked.size() + mask.size()),
                        text.mid(from, to - from)});
    literalsMasked += mask;
    pos = to;
  }
  literalsMasked += QStringView(text).mid(pos);

  // A credential never holds a masked literal: it stops at quotes.
  QString out;
  out.reserve(literalsMasked.size());
  size_t next = 0;
  const auto takeLiteralsBefore = [&](int end, int shift) {
    for (; next < literals.size() && literals[next].From < end; ++next)
      if (spans)
        spans->push_back(
            {literals[next].From + shift, literals[next].To + shift, literals[next].Value});
  };
  pos = 0;
  for (const TUrlPassword &p : UrlPasswords(literalsMasked)) {
    const int from = p.From, to = p.To;
    takeLiteralsBefore(from, int(out.size()) - pos);
    out += QStringView(literalsMasked).mid(pos, from - pos);
    if (spans)
      spans->push_back(
          {int(out.size()), int(out.size() + mask.size()), literalsMasked.mid(from, to - from)});
    out += mask;
    pos = to;
  }
  takeLiteralsBefore(int(literalsMasked.size()) + 1, int(out.size()) - pos);
  out += QStringView(literalsMasked).mid(pos);
  return out;
}

// Where the statements of the text start: their first words, in text order.
std::vector<int> StatementStarts(const QString &text) {
  std::vector<int> starts;
  bool atStart = true;
  for (const TTok &t : Tokenize(text, true)) {
    if (atStart)
      starts.push_back(t.Start);
    atStart = t.Kind == tkPunct && text[t.Start] == QLatin1Char(';');
  }
  return starts;
}
} // namespace

QString MaskUrlPasswords(const QString &text, const QString &mask) {
  QString out;
  out.reserve(text.size());
  int pos = 0;
  for (const TUrlPassword &p : UrlPasswords(text)) {
    out += QStringView(text).mid(pos, p.From - pos);
    out += mask;
    pos = p.To;
  }
  out += QStringView(text).mid(pos);
  return out;
}

QString MaskSecrets(const QString &text) {
  if (text.isEmpty())
    return text;
  return MaskWithSpans(text, nullptr);
}

QString RestoreMaskedSecrets(const QString &edited, const QString &original, int *unmatchedAt) {
  if (unmatchedAt)
    *unmatchedAt = -1;
  const QString mask = SecretMaskText();
  // The secrets of the edited text, masked or typed.
  std::vector<std::pair<int, int>> secrets;
  const TSecretFinder now(edited);
  secrets = now.Ranges();
  for (const TUrlPassword &p : UrlPasswords(edited))
    secrets.emplace_back(p.From, p.To);
  std::sort(secrets.begin(), secrets.end());
  const bool anyMask = std::any_of(secrets.begin(), secrets.end(), [&](const auto &r) {
    return QStringView(edited).mid(r.first, r.second - r.first) == mask;
  });
  if (!anyMask)
    return edited;

  // A mask takes the secret of the original's mask whose statement reads
  // the same from its first word up to the mask (the words that say whose
  // secret it is; secrets before it in the statement count as masks):
  // statements added or removed around it, or a change after it, leave it
  // its secret; one renamed, changed before it or copied has none. Where
  // that text stands more than once, the masks and secrets pair in order,
  // and only when both have it as often.
  const auto statementOf = [](const std::vector<int> &starts, int at) {
    const auto it = std::upper_bound(starts.begin(), starts.end(), at);
    return it == starts.begin() ? 0 : *(it - 1);
  };
  std::vector<TMaskSpan> spans;
  const QString masked = MaskWithSpans(original, &spans);
  const std::vector<int> maskedStarts = StatementStarts(masked);
  // Put in last to first: values() lists a key's secrets in text order.
  QMultiHash<QString, size_t> secretsByLead;
  for (size_t i = spans.size(); i-- > 0;)
    secretsByLead.insert(QStringView(masked)
                             .mid(statementOf(maskedStarts, spans[i].From),
                                  spans[i].To - statementOf(maskedStarts, spans[i].From))
                             .toString(),
                         i);
  const std::vector<int> editedStarts = StatementStarts(edited);
  struct TEditedMask {
    int From, To;
    QString Lead;
  };
  std::vector<TEditedMask> masks;
  QHash<QString, int> masksByLead;
  for (size_t i = 0; i < secrets.size(); ++i) {
    const auto [from, to] = secrets[i];
    if (QStringView(edited).mid(from, to - from) != mask ||
        (!masks.empty() && from < masks.back().To))
      continue;
    const int start = statementOf(editedStarts, from);
    QString lead;
    int pos = start;
    for (size_t j = 0; j < i; ++j)
      if (secrets[j].first >= pos && secrets[j].second <= from) {
        lead += QStringView(edited).mid(pos, secrets[j].first - pos);
        lead += mask;
        pos = secrets[j].second;
      }
    lead += QStringView(edited).mid(pos, to - pos);
    ++masksByLead[lead];
    masks.push_back({from, to, lead});
  }

  QString out;
  out.reserve(edited.size());
  int pos = 0;
  QHash<QString, int> taken;
  for (const TEditedMask &m : masks) {
    const QList<size_t> found = secretsByLead.values(m.Lead);
    const int nth = taken[m.Lead]++;
    if (found.size() != masksByLead.value(m.Lead)) {
      if (unmatchedAt && *unmatchedAt < 0)
        *unmatchedAt = m.From;
      continue;
    }
    out += QStringView(edited).mid(pos, m.From - pos);
    out += spans[found.at(nth)].Value;
    pos = m.To;
  }
  out += QStringView(edited).mid(pos);
  return out;
}

QStringList FindSecrets(const QString &text) {
  QStringList secrets;
  TSecretFinder finder(text);
  for (const auto &[from, to] : finder.RawRanges()) {
    const QString raw = text.mid(from, to - from);
    const QChar quote = from > 0 ? text[from - 1] : QLatin1Char('\'');
    QString plain = raw;
    plain.replace(QString(2, quote), QString(quote));
    for (const QString &s : {raw, ReadSqlStringEscapes(raw, quote), plain})
      if (!s.isEmpty() && !secrets.contains(s))
        secrets << s;
  }
  for (const TUrlPassword &p : UrlPasswords(text)) {
    const QString raw = text.mid(p.From, p.To - p.From);
    QStringList forms = {raw};
    if (!p.Quote.isNull())
      forms << ReadSqlStringEscapes(raw, p.Quote)
            << QString(raw).replace(QString(2, p.Quote), QString(p.Quote));
    for (const QString &s : forms)
      if (!s.isEmpty() && !secrets.contains(s))
        secrets << s;
  }
  return secrets;
}

QString MaskSecretValues(const QString &text, const QStringList &secrets) {
  QString out = text;
  QStringList sorted = secrets;
  // Longer first, so that a secret holding another is hidden whole.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString &a, const QString &b) { return a.size() > b.size(); });
  for (const QString &s : sorted)
    if (!s.isEmpty())
      out.replace(s, SecretMaskText());
  return MaskSecrets(out);
}
