/*
 * Takes tokens off the front of a caller's buffer, one per call, and adds or strips the quotes of
 * names and values. ExtractSqlToken is the core scanner, on which SplitParams and the field and
 * bracket readers build through ExtractSqlTokenSkipEol. ExtractToken and ExtractTokenEx instead
 * split by delimiters that the caller names. ScanDollarQuote stands apart: it leaves its text as
 * it is and reports positions.
 */
#include "dataaccess/components/SqlTokens.h"

namespace {

// Line breaks are not blanks here: ExtractSqlToken returns each one as a delimiter token, and
// ExtractSqlTokenSkipEol drops them.
bool isBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

// Index just past a balanced parenthesis group that opens at `start`.
int balancedGroupEnd(const QString &text, int start) {
  // For "(10,2) x" with start 0 the depth returns to zero at index 5 and the result is 6. A group
  // that is never closed extends to the end of the text.
  int depth = 0;
  for (int i = start; i < text.size(); ++i) {
    if (text[i] == u'(')
      ++depth;
    else if (text[i] == u')' && --depth == 0)
      return i + 1;
  }
  return text.size();
}

} // namespace

bool IsSqlDelimiter(QChar C) {
  switch (C.unicode()) {
  case ' ':
  case '.':
  case ':':
  case ';':
  case ',':
  case '+':
  case '-':
  case '<':
  case '>':
  case '/':
  case '*':
  case '%':
  case '^':
  case '=':
  case '(':
  case ')':
  case '[':
  case ']':
  case '|':
  case '&':
  case '~':
  case '@':
  case '#':
  case '$':
  case '\\':
  case '{':
  case '}':
  case '!':
  case '?':
  case '\n':
  case '\r':
  case '\t':
    return true;
  default:
    return false;
  }
}

// ASCII digits only, unlike QChar::isDigit, which accepts the digits of other scripts too.
bool IsSqlDigit(QChar C) {
  return C >= u'0' && C <= u'9';
}

bool IsSqlQuote(QChar C) {
  return C == u'"' || C == u'\'' || C == u'`';
}

// Only ASCII letters and the underscore count. ExtractSqlToken does not depend on this test, so a
// word starting with another letter is still a tkWord there.
bool IsSqlAlpha(QChar C) {
  return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}

// The kind follows from the first character that is not blank. Leading blanks are removed with the
// token, and a buffer of blanks alone is emptied and gives tkNone, which lets a caller's loop end.
int ExtractSqlToken(QString &Buffer, QString &Token, TDatabaseType DatabaseType) {
  Token.clear();
  int p = 0;
  const int n = Buffer.size();
  while (p < n && isBlank(Buffer[p]))
    ++p;
  if (p >= n) {
    Buffer.clear();
    return tkNone;
  }
  const int start = p;
  const QChar c = Buffer[p];
  int kind;
  // This test has to come before the delimiter test, because '[' is a delimiter for the other
  // database types. Inside the brackets "]]" stands for one bracket, so [a]]b] is a single token.
  if (c == u'[' && (DatabaseType == dtMsSql || DatabaseType == dtAdoMs)) {
    kind = tkQuoted;
    ++p;
    while (p < n) {
      if (Buffer[p] == u']') {
        if (p + 1 < n && Buffer[p + 1] == u']') {
          p += 2;
          continue;
        }
        ++p;
        break;
      }
      ++p;
    }
  } else if (IsSqlDelimiter(c)) {
    kind = tkDelimiter;
    ++p;
  } else if (IsSqlQuote(c)) {
    kind = tkQuoted;
    ++p;
    // A quote is escaped by the backslash before it, unless that backslash
    // is itself escaped: 'a\\' ends at its last quote.
    const auto escaped = [&Buffer, start](int at) {
      // The count stops at the opening quote. In 'a\'b' one backslash precedes the inner quote, an
      // odd number, so the string goes on.
      int backslashes = 0;
      for (int k = at - 1; k > start && Buffer[k] == u'\\'; --k)
        ++backslashes;
      return backslashes % 2 == 1;
    };
    while (p < n) {
      if (Buffer[p] == c && !escaped(p)) {
        // A doubled quote belongs to the string: 'it''s' is one token. A string without a closing
        // quote runs to the end of the buffer.
        if (p + 1 < n && Buffer[p + 1] == c) {
          p += 2;
          continue;
        }
        ++p;
        break;
      }
      ++p;
    }
  } else {
    // Only the first character decides between number and word, so 12ab is a tkNumber. The point
    // is a delimiter, so 1.5 comes out as three tokens; ExtractFieldToken joins them again.
    kind = IsSqlDigit(c) ? tkNumber : tkWord;
    ++p;
    while (p < n && !IsSqlDelimiter(Buffer[p]) && !IsSqlQuote(Buffer[p]))
      ++p;
  }
  Token = Buffer.mid(start, p - start);
  Buffer.remove(0, p);
  return kind;
}

// A quoted token starts with its quote, so a line break inside a string is never skipped. At the
// end of the buffer the token is empty, which ends the loop.
int ExtractSqlTokenSkipEol(QString &Buffer, QString &Token, TDatabaseType DatabaseType) {
  int kind;
  do {
    kind = ExtractSqlToken(Buffer, Token, DatabaseType);
  } while (!Token.isEmpty() && (Token[0] == u'\n' || Token[0] == u'\r'));
  return kind;
}

// Restores the token exactly as it was cut, so it must still carry its quotes. Blanks and line
// breaks skipped before it do not come back.
void PutBackToken(QString &Buffer, const QString &Token) {
  if (!Token.isEmpty())
    Buffer.prepend(Token);
}

// Changes Value in place and also returns it. 'it''s' becomes it's; with no matching quote at the
// end, only the first character is removed. Backslash escapes are left as they are.
QString DeleteQuotes(QString &Value) {
  if (!Value.isEmpty() && IsSqlQuote(Value[0])) {
    const QChar q = Value[0];
    if (Value.size() > 1 && Value.back() == q) {
      Value = Value.mid(1, Value.size() - 2);
      Value.replace(QString(2, q), QString(q));
    } else {
      Value.remove(0, 1);
    }
  }
  return Value;
}

QString DeleteSqlQuotes(QString &Value) {
  if (Value.startsWith(u'[')) {
    Value.remove(0, 1);
    if (Value.endsWith(u']'))
      Value.chop(1);
    return Value;
  }
  return DeleteQuotes(Value);
}

// A quoted name loses its quotes and keeps its case. Only an unquoted one is folded, and only if
// ChangeCase asks for it: to lower case for PostgreSQL, to upper case for DB2, as those servers do
// themselves.
QString NormalizeSqlIdent(const QString &Value, TDatabaseType DatabaseType, bool ChangeCase) {
  if (Value.size() > 1) {
    const QChar c = Value[0];
    QChar closing;
    if (c == u'"')
      closing = u'"';
    else if (c == u'[' && (DatabaseType == dtMsSql || DatabaseType == dtAdoMs))
      closing = u']';
    else if (c == u'`' && DatabaseType == dtMySql)
      closing = u'`';
    if (!closing.isNull()) {
      QString result = Value.mid(1, Value.size() - 2);
      result.replace(QString(2, closing), QString(closing));
      return result;
    }
  }
  if (ChangeCase) {
    if (DatabaseType == dtPostgreSql)
      return Value.toLower();
    if (DatabaseType == dtDb2)
      return Value.toUpper();
  }
  return Value;
}

// Expects a bare name, since quotes already around it would be quoted again. Only the closing
// character is doubled: a]b becomes [a]]b] for SQL Server. An empty name, or one for a type
// without a case below, comes back unchanged.
QString QuoteSqlIdent(const QString &Value, TDatabaseType DatabaseType) {
  if (Value.isEmpty())
    return Value;
  QChar open, close;
  switch (DatabaseType) {
  case dtMySql:
    open = close = u'`';
    break;
  case dtPostgreSql:
  case dtDb2:
    open = close = u'"';
    break;
  case dtMsSql:
  case dtAdoMs:
    open = u'[';
    close = u']';
    break;
  default:
    return Value;
  }
  QString inner = Value;
  inner.replace(QString(close), QString(2, close));
  return open + inner + close;
}

// Names and Values stay parallel, and either may be null. The text a=1, b, 'c d'='x' gives the
// names a, b, c d and the values 1, an empty string, x.
void SplitParams(const QString &Text, QStringList *Names, QStringList *Values) {
  if (Names)
    Names->clear();
  if (Values)
    Values->clear();
  QString buffer = Text, token;
  while (!buffer.isEmpty()) {
    int kind = ExtractSqlTokenSkipEol(buffer, token, dtUnknown);
    if (kind == tkNone || kind == tkDelimiter)
      continue;
    if (kind == tkQuoted)
      DeleteQuotes(token);
    if (Names)
      Names->append(token);
    kind = ExtractSqlTokenSkipEol(buffer, token, dtUnknown);
    if (token != u"=") {
      // The token may be the next name, so it goes back to be read by the next round.
      PutBackToken(buffer, token);
      if (Values)
        Values->append(QString());
      continue;
    }
    kind = ExtractSqlTokenSkipEol(buffer, token, dtUnknown);
    if (kind == tkQuoted)
      DeleteQuotes(token);
    // The kinds are ordered, so this keeps numbers, words and quoted strings; a delimiter or the
    // end of the text gives an empty value.
    if (Values)
      Values->append(kind > tkDelimiter ? token : QString());
  }
}

int ExtractFieldToken(QString &Buffer, const QStringList *Fields, QString &Token, int &Index) {
  Index = -1;
  int kind = ExtractSqlTokenSkipEol(Buffer, Token, dtUnknown);
  // Looks at the buffer directly, so the parts join only when nothing stands between them: "12.5"
  // becomes one token, "12 .5" does not.
  if (kind == tkNumber && Buffer.startsWith(u'.')) {
    QString part;
    ExtractSqlToken(Buffer, part, dtUnknown);
    Token += part;
    if (!Buffer.isEmpty() && IsSqlDigit(Buffer[0])) {
      ExtractSqlToken(Buffer, part, dtUnknown);
      Token += part;
    }
  }
  if (kind == tkWord && Fields) {
    const int i = Fields->indexOf(Token);
    if (i >= 0) {
      Index = i;
      kind = tkListedWord;
    }
  }
  return kind;
}

// Reading with dtUnknown makes '[' a delimiter token of its own. For "[a b] c" the token is then
// "a b" and the buffer keeps " c".
int ExtractBracketToken(QString &Buffer, QString &Token) {
  const int kind = ExtractSqlTokenSkipEol(Buffer, Token, dtUnknown);
  if (Token != u"[")
    return kind;
  const int close = Buffer.indexOf(u']');
  if (close < 0) {
    Token.clear();
  } else {
    Token = Buffer.left(close);
    Buffer.remove(0, close + 1);
  }
  return tkWord;
}

// The delimiter that ends a token stays in the buffer and is skipped by the next call. With a
// delimiter at the very end, as in "a;", the second call therefore empties the buffer and gives an
// empty token.
void ExtractToken(QString &Buffer, const QString &Delimiters, QString &Token) {
  Token.clear();
  if (Buffer.isEmpty())
    return;
  int p = 0;
  const int n = Buffer.size();
  while (p < n && Delimiters.contains(Buffer[p]))
    ++p;
  const int start = p;
  bool inQuote = false;
  while (p < n) {
    const QChar c = Buffer[p];
    if (c == u'\'' || c == u'"')
      inQuote = !inQuote;
    else if (!inQuote && Delimiters.contains(c))
      break;
    ++p;
  }
  Token = Buffer.mid(start, p - start);
  Buffer.remove(0, p);
}

void ExtractTokenEx(QString &Buffer, const QString &Delimiters, QString &Token) {
  Token.clear();
  if (Buffer.isEmpty())
    return;
  int p = 0;
  while (p < Buffer.size() && Delimiters.contains(Buffer[p]))
    ++p;
  Buffer.remove(0, p);
  if (Buffer.isEmpty())
    return;
  const QChar c = Buffer[0];
  if (c == u'\'' || c == u'"') {
    int close = Buffer.indexOf(c, 1);
    close = close < 0 ? Buffer.size() : close + 1;
    Token = Buffer.left(close);
    Buffer.remove(0, close);
  } else if (c == u'(') {
    const int end = balancedGroupEnd(Buffer, 0);
    Token = Buffer.left(end);
    Buffer.remove(0, end);
  } else {
    // A plain element; a group inside it ("decimal(10,2)") belongs to it.
    int p = 0, depth = 0;
    bool inQuote = false;
    while (p < Buffer.size()) {
      const QChar ch = Buffer[p];
      if (ch == u'\'' || ch == u'"')
        inQuote = !inQuote;
      else if (!inQuote && ch == u'(')
        ++depth;
      else if (!inQuote && ch == u')' && depth > 0)
        --depth;
      else if (!inQuote && depth == 0 && Delimiters.contains(ch))
        break;
      ++p;
    }
    Token = Buffer.left(p);
    Buffer.remove(0, p);
    return;
  }
  // A group that follows a quoted string or a group directly belongs to it.
  while (Buffer.startsWith(u'(')) {
    const int end = balancedGroupEnd(Buffer, 0);
    Token += Buffer.left(end);
    Buffer.remove(0, end);
  }
}

// For "$a$x$a$" with Start 1 and End 7, the tag is "a", the closing mark is found at 5 and StopPos
// becomes 7, the position of its last character. LineCount counts the line feeds between the two
// marks.
bool ScanDollarQuote(const QString &Text, int Start, int End, int &LineCount, int &StopPos) {
  LineCount = 0;
  StopPos = 0;
  auto at = [&](int pos) { return pos >= 1 && pos <= Text.size() ? Text[pos - 1] : QChar(); };
  if (at(Start) != u'$' || Start >= End)
    return false;
  const QChar second = at(Start + 1);
  // A tag cannot start with a digit, so a PostgreSQL parameter such as $1 is not taken for a
  // quote.
  if (!(IsSqlAlpha(second) || second == u'$'))
    return false;
  int p = Start + 1;
  int tagEnd = 0;
  while (p <= End) {
    const QChar c = at(p);
    if (c == u'$') {
      tagEnd = p;
      break;
    }
    if (!(IsSqlAlpha(c) || IsSqlDigit(c)))
      return false;
    ++p;
  }
  if (tagEnd == 0)
    return false;
  const QString tag = Text.mid(Start, tagEnd - Start - 1);
  const QString closing = u'$' + tag + u'$';
  for (int q = tagEnd + 1; q <= End - tag.size() - 1; ++q) {
    const QChar c = at(q);
    if (c == u'\n')
      ++LineCount;
    if (c == u'$' && Text.mid(q - 1, closing.size()) == closing) {
      StopPos = q + tag.size() + 1;
      return true;
    }
  }
  // An unclosed quote still counts as one and reaches to End.
  StopPos = End;
  return true;
}
