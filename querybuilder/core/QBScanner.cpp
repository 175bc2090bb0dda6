#include "querybuilder/core/QBScanner.h"

#include "querybuilder/core/QBUtils.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

// ---------------------------------------------------------------------------
// TQBScanner

TQBScanner::TQBScanner() {
  Reset();
}

TQBScanner::~TQBScanner() = default;

void TQBScanner::SetExpression(const QString &Value) {
  FExpression = Value;
  FExprLen = int(Value.size());
  GetFirstToken();
}

bool TQBScanner::IsAlphaChar(QChar Ch) const {
  return TVantixCharacter::IsAlpha(Ch);
}

bool TQBScanner::IsDelimiter(QChar Ch) const {
  return QStringLiteral(".,/\\;:(){}[]*+-<=>!~").contains(Ch);
}

bool TQBScanner::IsDigitChar(QChar Ch) const {
  return TVantixCharacter::IsDigit(Ch);
}

bool TQBScanner::IsQuote(QChar Ch) const {
  return Ch == QLatin1Char('"') || Ch == QLatin1Char('\'');
}

bool TQBScanner::IsSpace(QChar Ch) const {
  // A carriage return without a line feed, a form feed and a vertical tab
  // part words as the server's blanks do (CR LF is a line break).
  return Ch == QLatin1Char(' ') || Ch == QLatin1Char('\t') || Ch == QChar(13) || Ch == QChar(12) ||
         Ch == QChar(11);
}

bool TQBScanner::IsOpenBracket(QChar Ch) const {
  return Ch == QLatin1Char('(');
}

bool TQBScanner::IsCloseBracket(QChar Ch) const {
  return Ch == QLatin1Char(')');
}

void TQBScanner::Reset() {
  FToken.clear();
  FPosition = 1;
  FInQuote = false;
  FPrevQuote = QChar();
  FLevel = 0;
}

QString TQBScanner::GetFirstToken() {
  Reset();
  return GetNextToken();
}

QChar TQBScanner::GetQuotePair(QChar Quote) const {
  return Quote;
}

void TQBScanner::MoveBy(int Offset) {
  if (Offset == 0)
    return;
  FToken.clear();
  const int step = Offset < 0 ? -1 : 1;
  for (int n = std::abs(Offset); n > 0; --n) {
    const int next = FPosition + step;
    if (next < 1 || next > FExprLen + 1)
      break;
    const QChar c = step < 0 ? At(next) : At(FPosition);
    FPosition = next;
    if (IsQuoteChar(c)) {
      if (!FInQuote) {
        FInQuote = true;
        FPrevQuote = c;
      } else if (c == FPrevQuote) {
        FInQuote = false;
        FPrevQuote = QChar();
      }
    } else if (!FInQuote && IsOpenBracket(c)) {
      FLevel -= step;
    } else if (!FInQuote && IsCloseBracket(c)) {
      FLevel += step;
    }
  }
}

// ---------------------------------------------------------------------------
// TQBSQLScanner

void TQBSQLScanner::TWordList::Set(const QStringList &V) {
  Items = V;
  UpperItems.clear();
  Upper.clear();
  FirstUpper.clear();
  Prefixes.clear();
  UpperPrefixes.clear();
  for (const QString &s : V) {
    UpperItems << s.toUpper();
    Upper.insert(UpperItems.back());
    if (!s.isEmpty())
      FirstUpper.insert(UpperItems.back().front());
    for (int n = 1; n <= s.size(); ++n) {
      Prefixes.insert(s.left(n));
      UpperPrefixes.insert(UpperItems.back().left(n));
    }
  }
}

void TQBSQLScanner::TWordList::Load(const QString &CommaText) {
  // Every parser of a dialect loads the same lists: they are read once.
  static thread_local QHash<QString, TWordList> loaded;
  if (const auto it = loaded.constFind(CommaText); it != loaded.constEnd()) {
    *this = it.value();
    return;
  }
  // Comma text: items separated by commas, a double-quoted item keeps its
  // blanks.
  QStringList items;
  QString item;
  bool quoted = false;
  for (int i = 0; i < CommaText.size(); ++i) {
    const QChar c = CommaText[i];
    if (c == QLatin1Char('"')) {
      if (quoted && i + 1 < CommaText.size() && CommaText[i + 1] == QLatin1Char('"')) {
        item += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == QLatin1Char(',') && !quoted) {
      items << item;
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.isEmpty() || !items.isEmpty())
    items << item;
  std::sort(items.begin(), items.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  Set(items);
  loaded.insert(CommaText, *this);
}

TQBSQLScanner::TQBSQLScanner() = default;

TQBSQLScanner::~TQBSQLScanner() = default;

void TQBSQLScanner::Init() {
  FFunctions.Load(CommaFunctions());
  FKeywords.Load(CommaKeywords());
  FOperations.Load(CommaOperations());
  FComplexOperators.Load(CommaComplexOperators());
  FCompareOperators.Load(CommaCompareOperators());
  FJoinOperators.Load(CommaJoinOperators());
  InitBooleans();
  FQualifiers.Load(CommaQualifiers());
  FPredicates.Load(CommaPredicates());
  FQuoteIdentifiers = true;
  Reset();
}

QString TQBSQLScanner::CommaKeywords() const {
  return QStringLiteral(
      "SELECT,DISTINCT,INTO,FROM,WHERE,GROUP,BY,HAVING,ORDER,ASC,DESC,AS,LEFT,RIGHT,FULL,INNER,"
      "OUTER,JOIN,ON,AND,OR,NOT,LIKE,BETWEEN,IN,IS,NULL,DATE,SIZE,ALL,ALTER,ANY,ASCENDING,AT,BLOB,"
      "CHAR,CHARACTER,COLLATE,COLLATION,COLUMN,COMMIT,COMPUTED,CONNECT,CONSTRAINT,CONTINUE,"
      "CREATE,DAY,DEFAULT,DELETE,DESCENDING,DOUBLE,DROP,EXECUTE,FILTER,FIRST,FLOAT,FOR,FOREIGN,"
      "FROM,FUNCTION,INDEX,INT,INTEGER,LENGTH,MONTH,NUMERIC,TIME,TIMESTAMP,TRIM,UNIQUE,VARCHAR");
}

QString TQBSQLScanner::CommaFunctions() const {
  return QStringLiteral("SUM,MIN,MAX,AVG,COUNT");
}

QString TQBSQLScanner::CommaOperations() const {
  return QStringLiteral("+,-,*,/,||");
}

QString TQBSQLScanner::CommaComplexOperators() const {
  return QString();
}

QString TQBSQLScanner::CommaCompareOperators() const {
  return QStringLiteral("=,<>,<,<=,>,>=,\" LIKE \"");
}

QString TQBSQLScanner::CommaJoinOperators() const {
  return CommaCompareOperators();
}

QString TQBSQLScanner::CommaQualifiers() const {
  return QStringLiteral("ALL,SOME,ANY");
}

QString TQBSQLScanner::CommaPredicates() const {
  return QStringLiteral("EXISTS");
}

bool TQBSQLScanner::IsIdentChar(QChar Ch) const {
  return IsAlphaChar(Ch) || IsDigitChar(Ch) || Ch == QLatin1Char('_');
}

bool TQBSQLScanner::IsIdent(const QString &S) const {
  if (S.isEmpty() || !IsAlphaChar(S[0]))
    return false;
  for (int i = 1; i < S.size(); ++i)
    if (!IsIdentChar(S[i]))
      return false;
  return true;
}

// A number of SQL is made of the digits 0 to 9; other digits of Unicode
// ("۹") are letters of names to the server, as they are to RunsTogether.
bool TQBSQLScanner::IsNumber(const QString &S) const {
  if (S.isEmpty())
    return false;
  for (QChar c : S)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

bool TQBSQLScanner::IsBoolean(const QString &S) const {
  return (!FBoolFalse.isEmpty() && S.compare(FBoolFalse, Qt::CaseInsensitive) == 0) ||
         (!FBoolTrue.isEmpty() && S.compare(FBoolTrue, Qt::CaseInsensitive) == 0);
}

bool TQBSQLScanner::IsQuoteEnd(QChar Ch, const QString &Token, QChar NextCh, QChar Quote) const {
  if (Ch != GetQuotePair(Quote) || NextCh == Quote)
    return false;
  if (Ch != Quote)
    return true;
  int n = 0;
  for (int i = int(Token.size()) - 1; i >= 0 && Token[i] == Quote; --i)
    ++n;
  return n % 2 == 0;
}

void TQBSQLScanner::InitBooleans() {
  FBoolFalse = QStringLiteral("False");
  FBoolTrue = QStringLiteral("True");
}

QString TQBSQLScanner::QuoteDottedIdent(const QString &S, bool InQuote) const {
  const QChar open = IdentQuote();
  const QChar close = GetQuotePair(open);
  // Always quoted again, also a name that starts and ends with a quote of
  // its own: the token is the bare name.
  if (InQuote && QuoteIdentifiers() && S.contains(QLatin1Char('.')) && S.size() > 1)
    return QuoteWith(S, open, close);
  return S;
}

bool TQBSQLScanner::TokenRequoted() const {
  return !FTokenQuote.isNull() && IsIdentQuote(FTokenQuote) && FTokenKind.Has(tkIdent) &&
         QuoteIdentifiers() && FToken.contains(QLatin1Char('.')) && FToken.size() > 1;
}

QString TQBSQLScanner::QuoteTokenName(const QString &Token) const {
  if (TokenRequoted() || !QuoteIdentifiers() || !NeedQuotesBare(Token))
    return Token;
  return QuoteWith(Token, IdentQuote(), GetQuotePair(IdentQuote()));
}

bool TQBSQLScanner::NeedQuotesBare(const QString &Ident) const {
  if (Ident.isEmpty())
    return false;
  if (!IsAlphaChar(Ident[0]))
    return true;
  for (QChar c : Ident)
    if (!IsIdentChar(c))
      return true;
  return IsFunction(Ident) || IsKeyword(Ident);
}

bool TQBSQLScanner::NeedQuotes(const QString &Ident) const {
  const QChar open = IdentQuote();
  const QChar close = GetQuotePair(open);
  if (Ident.isEmpty() || Ident.trimmed() == QLatin1String("*"))
    return false;
  if (Ident.contains(QString(QLatin1Char('.')) + open) ||
      Ident.contains(QString(close) + QLatin1Char('.')))
    return false;
  if (Ident.size() >= 2 && IsIdentQuote(Ident.front()) && IsIdentQuote(Ident.back()))
    return false;
  return NeedQuotesBare(Ident);
}

QString TQBSQLScanner::QuoteName(const QString &S) const {
  const QChar open = IdentQuote();
  const QChar close = GetQuotePair(open);
  // An already quoted name is taken apart first (its doubled quotes made
  // single), so that quoting it again doubles them only once; what is left
  // is the bare name, quoted also when it starts and ends with a quote.
  if (S.size() >= 3 && IsIdentQuote(S.front()) && S.back() == GetQuotePair(S.front())) {
    const QString bare = Dequote(S, S.front(), S.back());
    return QuoteIdentifiers() && NeedQuotesBare(bare) ? QuoteWith(bare, open, close) : bare;
  }
  if (QuoteIdentifiers() && NeedQuotes(S))
    return QuoteWith(S, open, close);
  return S;
}

QString TQBSQLScanner::AliasName(const QString &S) const {
  // An alias "*" (AS `*`) is a name only in quotes.
  if (QuoteIdentifiers() && S.trimmed() == QLatin1String("*"))
    return QuoteWith(S, IdentQuote(), GetQuotePair(IdentQuote()));
  if (ProcessAliases())
    return QuoteName(S);
  // "AS "a b"" read as the alias a b: written bare it is two words, and a
  // keyword (AS "on") no name. An alias kept in quotes (its text has
  // quotes at both ends) is written so.
  bool plain = !S.isEmpty() && IsAlphaChar(S[0]) && !IsKeyword(S);
  for (int i = 0; plain && i < S.size(); ++i)
    plain = IsIdentChar(S[i]);
  const bool quoted =
      S.size() >= 2 && IsIdentQuote(S.front()) && S.back() == GetQuotePair(S.front());
  if (S.isEmpty() || plain || quoted)
    return S;
  return QuoteWith(S, IdentQuote(), GetQuotePair(IdentQuote()));
}

QString TQBSQLScanner::ProcessName(const QString &S) const {
  if (!QuoteIdentifiers())
    return S;
  // A name with a quoted part ("x y"."a""b") keeps that part as it stands;
  // its other parts are quoted where they need it (written bare, x y was
  // two words).
  const QChar open = IdentQuote();
  const QChar close = GetQuotePair(open);
  const bool quotedPart = S.contains(QString(QLatin1Char('.')) + open) ||
                          S.contains(QString(close) + QLatin1Char('.'));
  if (!quotedPart && !NeedQuotes(S))
    return S;
  QString result;
  QString part;
  bool partQuoted = false;
  QChar quote, pair;
  int count = 0;
  auto flush = [&]() {
    QString p = part;
    if (!result.isEmpty())
      result += QLatin1Char('.');
    if (partQuoted && quotedPart) {
      result += p;
    } else {
      if (partQuoted)
        p = Dequote(p, quote, pair);
      result += QuoteName(p);
    }
    part.clear();
    partQuoted = false;
    count = 0;
  };
  for (int i = 0; i < S.size(); ++i) {
    const QChar c = S[i];
    if (part.isEmpty() && !partQuoted && IsIdentQuote(c)) {
      partQuoted = true;
      quote = c;
      pair = GetQuotePair(c);
      count = 0;
    }
    if (partQuoted) {
      if (quote == pair) {
        if (c == quote)
          ++count;
      } else if (c == quote) {
        ++count;
      } else if (c == pair) {
        --count;
      }
    }
    if (c == QLatin1Char('.')) {
      const bool inside = partQuoted && (quote == pair ? count % 2 == 1 : count != 0);
      if (!inside) {
        flush();
        continue;
      }
    }
    part += c;
  }
  flush();
  return result;
}

QString TQBSQLScanner::QuoteStr(const QString &S) const {
  const QChar q = StringQuote();
  if (S.size() > 1 && S.front() == q && S.back() == q)
    return S;
  return QuoteWith(S, q, q);
}

QString TQBSQLScanner::ProcessIdent(const QString &S) const {
  if (S.size() >= 2 && IsIdentQuote(S.front()) && IsIdentQuote(S.back()) &&
      S.back() == GetQuotePair(S.front()))
    return Dequote(S, S.front(), S.back());
  return S;
}

void TQBSQLScanner::Reset() {
  TQBScanner::Reset();
  FLineNo = FTokenLineNo = FPrevLineNo + 1;
  FLinePos = FPrevLinePos + 1;
  FLineStart = FTokenLineStart = 1;
  FSpacesSkipped = 0;
  FEmptyString = false;
  FTokenKind = TTokenKinds();
  FTokenQuote = QChar();
  FBracketCalls.clear();
  FCaseDepth = 0;
}

bool TQBSQLScanner::ExpectsOperand(const QString &Token, TTokenKinds Kind) const {
  if (Kind.Has(tkOperation) || Kind.Has(tkComparison))
    return true;
  if (Token == QLatin1String("(") || Token == QLatin1String(","))
    return true;
  if (!Kind.Has(tkKeyword))
    return false;
  for (const char *w : {"CASE", "WHEN", "THEN", "ELSE", "AND", "OR", "NOT", "XOR", "BETWEEN",
                        "LIKE", "IN", "IS", "REGEXP", "RLIKE", "DIV", "MOD"})
    if (Token.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

bool TQBSQLScanner::IsJoinWordAt(int Pos) const {
  QString word;
  for (int p = Pos; IsIdentChar(At(p)); ++p)
    word += At(p);
  return word.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0 ||
         word.compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0;
}

bool TQBSQLScanner::IsLineBreakAt(int Pos) const {
  const QChar c = At(Pos);
  return (c == QChar(13) && At(Pos + 1) == QChar(10)) || c == QChar(10);
}

void TQBSQLScanner::PassLineBreak() {
  if (At(FPosition) == QChar(13))
    ++FPosition;
  ++FPosition; // the line feed
  ++FLineNo;
  FLineStart = FPosition;
}

void TQBSQLScanner::UpdateLinePos() {
  // The column of the reading position; the first line of a cut-out text
  // starts where the text stood in the statement it came from.
  FLinePos = FPosition - FLineStart + 1 + (FLineNo == FPrevLineNo + 1 ? FPrevLinePos : 0);
}

bool TQBSQLScanner::MatchOperator(const TWordList &List, bool Upper, QString &Text) const {
  if (List.Items.isEmpty() || !List.FirstUpper.contains(At(FPosition).toUpper()))
    return false;
  const QSet<QString> &prefixes = Upper ? List.UpperPrefixes : List.Prefixes;
  auto norm = [Upper](const QString &s) { return Upper ? s.toUpper() : s; };
  QString candidate = At(FPosition);
  for (int p = FPosition + 1; p <= FExprLen && prefixes.contains(norm(candidate + At(p))); ++p)
    candidate += At(p);
  if (Upper ? List.Upper.contains(candidate.toUpper()) : List.Items.contains(candidate)) {
    Text = candidate;
    return true;
  }
  return false;
}

bool TQBSQLScanner::IsLineCommentAt(int Pos) const {
  return At(Pos) == QLatin1Char('-') && At(Pos + 1) == QLatin1Char('-');
}

bool TQBSQLScanner::IsLiteralPrefix(const QString &Word) const {
  return Word.size() == 1 && QStringLiteral("xXbBnN").contains(Word[0]);
}

bool TQBSQLScanner::RunsTogether(const QString &A, const QString &B) const {
  if (A.isEmpty() || B.isEmpty())
    return false;
  const QChar last = A.back(), first = B.front();
  // "- -x" written "--x" or "-- x" would start a comment, "/ *" too.
  if ((last == QLatin1Char('-') && first == QLatin1Char('-')) ||
      (last == QLatin1Char('/') && first == QLatin1Char('*')))
    return true;
  // A dot after a number would be read as part of it ("1.e3" "." "x" is no
  // name 1.e3.x), a word after a number's point too ("5." "e3").
  static const QRegularExpression numeric(
      QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const bool number =
      (A.front().isDigit() || A.front() == QLatin1Char('.')) && numeric.match(A).hasMatch();
  if (number &&
      (first == QLatin1Char('.') || (last == QLatin1Char('.') && first.isLetterOrNumber())))
    return true;
  // Two words written together are one ("&" "b" is no "&b").
  const auto word = [this](QChar C) {
    return !IsDelimiter(C) && !IsSpace(C) && !IsQuote(C) && !IsIdentQuote(C) && C != QChar(10) &&
           C != QChar(13);
  };
  if (word(last) && word(first))
    return true;
  // A number's point after a word would make the word its qualifier
  // ("@" ".5" is no "@.5").
  if (word(last) && first == QLatin1Char('.') && B.size() > 1 && B[1].isDigit())
    return true;
  // "<" before "=", "|" before "|": one longer operator.
  const QString joined = A + first;
  for (const TWordList *list : {&FCompareOperators, &FComplexOperators, &FOperations})
    if (list->UpperPrefixes.contains(joined.toUpper()))
      return true;
  return false;
}

namespace {

bool IsAsciiDigit(QChar C) {
  return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

bool IsHexDigit(QChar C) {
  return IsAsciiDigit(C) || (C.toLower() >= QLatin1Char('a') && C.toLower() <= QLatin1Char('f'));
}

} // namespace

bool TQBSQLScanner::ReadNumber(int &End, TTokenKinds &Kind) const {
  // Where a word would go on, there is no number: 1abc is a name.
  auto wordEnds = [this](int p) {
    const QChar c = At(p);
    return p > FExprLen || IsDelimiter(c) || IsSpace(c) || c == QChar(10) || IsQuote(c) ||
           IsIdentQuote(c) || IsLineCommentAt(p);
  };
  const QChar c = At(FPosition);
  const QChar before = At(FPosition - 1);
  // A part after a dot belongs to a name (t.1e5).
  if (before == QLatin1Char('.'))
    return false;
  // 0x and 0b in lower case only: 0X1 is a word.
  if (c == QLatin1Char('0') &&
      (At(FPosition + 1) == QLatin1Char('x') || At(FPosition + 1) == QLatin1Char('b'))) {
    const bool hex = At(FPosition + 1) == QLatin1Char('x');
    int p = FPosition + 2;
    while (p <= FExprLen &&
           (hex ? IsHexDigit(At(p)) : (At(p) == QLatin1Char('0') || At(p) == QLatin1Char('1'))))
      ++p;
    if (p > FPosition + 2 && wordEnds(p)) {
      End = p;
      Kind = TTokenKinds{tkLiteral};
      return true;
    }
    return false;
  }
  int p = FPosition;
  int digits = 0;
  while (IsAsciiDigit(At(p))) {
    ++p;
    ++digits;
  }
  bool fraction = false, exponent = false;
  if (At(p) == QLatin1Char('.')) {
    // ".5" only where no name stands before it.
    if (digits == 0 && !(before.isNull() || IsSpace(before) || before == QChar(10) ||
                         (IsDelimiter(before) && before != QLatin1Char(')') &&
                          before != QLatin1Char(']') && before != QLatin1Char('}'))))
      return false;
    fraction = true;
    ++p;
    while (IsAsciiDigit(At(p))) {
      ++p;
      ++digits;
    }
  }
  if (digits == 0)
    return false;
  if (At(p).toLower() == QLatin1Char('e')) {
    int q = p + 1;
    if (At(q) == QLatin1Char('+') || At(q) == QLatin1Char('-'))
      ++q;
    if (IsAsciiDigit(At(q))) {
      while (IsAsciiDigit(At(q)))
        ++q;
      p = q;
      exponent = true;
    }
  }
  // Plain digits are read as a word (an integer).
  if (!fraction && !exponent)
    return false;
  // "1.2.3" and ".5.x" are no number and no name: written back, their
  // parts would come apart.
  if (At(p) == QLatin1Char('.'))
    throw EQBScannerError(QStringLiteral("Invalid number."));
  if (!wordEnds(p))
    return false;
  End = p;
  Kind = TTokenKinds{tkFloat};
  return true;
}

bool TQBSQLScanner::ReadQuotedConstant(QString &Text) {
  const QChar quote = At(FPosition);
  QString inner;
  int lineNo = FLineNo, lineStart = FLineStart;
  for (int p = FPosition + 1; p <= FExprLen; ++p) {
    const QChar c = At(p);
    if (c == quote && IsQuoteEnd(c, inner, At(p + 1), quote)) {
      Text = quote + inner + quote;
      FPosition = p + 1;
      FLineNo = lineNo;
      FLineStart = lineStart;
      return true;
    }
    inner += c;
    if (c == QChar(10)) {
      ++lineNo;
      lineStart = p + 1;
    }
  }
  return false;
}

QString TQBSQLScanner::RunCommentAt(int) const {
  return QString();
}

void TQBSQLScanner::SkipBlockComment() {
  // FPosition stands after "/*"; nested comments are skipped the same way,
  // however long they are.
  while (FPosition <= FExprLen) {
    const QChar c = At(FPosition);
    if (c == QLatin1Char('*') && At(FPosition + 1) == QLatin1Char('/')) {
      FPosition += 2;
      return;
    }
    if (c == QLatin1Char('/') && At(FPosition + 1) == QLatin1Char('*') && NestsComments()) {
      FPosition += 2;
      SkipBlockComment();
      continue;
    }
    if (IsLineBreakAt(FPosition)) {
      PassLineBreak();
      continue;
    }
    ++FPosition;
  }
}

QString TQBSQLScanner::ReadOneToken(TTokenKinds &Kind) {
  QString S;
  Kind = TTokenKinds();
  while (FPosition <= FExprLen) {
    const QChar C = At(FPosition);
    const QChar next = At(FPosition + 1);
    // A control character outside quotes and comments is no part of any
    // word, name or blank of SQL: a statement holding one is not read
    // (written back, its words would run together or apart).
    if (FPrevQuote.isNull() && (C.unicode() < 0x20 || C.unicode() == 0x7F) && !IsSpace(C) &&
        C != QChar(10) && C != QChar(13))
      throw EQBScannerError(QStringLiteral("Invalid character."));
    if (FPrevQuote.isNull() && C == QLatin1Char('\'') && IsQuote(C) && !S.isEmpty() &&
        IsLiteralPrefix(S)) {
      // x'41', N'text': the prefix and its quoted text are one constant.
      QString text;
      if (ReadQuotedConstant(text)) {
        Kind.Include(tkLiteral);
        return S + text;
      }
    }
    if (IsQuote(C) || IsIdentQuote(C)) {
      bool closes = false;
      if (!FPrevQuote.isNull())
        closes = C == GetQuotePair(FPrevQuote) && IsQuoteEnd(C, S, next, FPrevQuote);
      if (FPrevQuote.isNull() || closes) {
        if (!S.isEmpty() || FEmptyString) {
          // A name of nothing ("SELECT `` FROM t") names no column: the
          // builder took it for none and wrote another statement. Where
          // the quote of names also quotes strings ("" in the generic
          // dialect) the builder still takes it for a name.
          if (S.isEmpty() && IsIdentQuote(C))
            throw EQBScannerError(QStringLiteral("Empty name."));
          if (!FPrevQuote.isNull()) {
            if (IsIdentQuote(C)) {
              Kind.Include(tkIdent);
              if (IsQuote(C))
                Kind.Include(tkString);
            } else if (IsQuote(C)) {
              Kind.Include(tkString);
            }
          }
          FEmptyString = false;
          return S;
        }
        const bool opening = FPrevQuote.isNull();
        if (opening) {
          FQuoteStart = FPosition;
          FQuoteLineNo = FLineNo;
          FQuoteLineStart = FLineStart;
        }
        FPrevQuote = opening ? C : QChar();
        FInQuote = !FPrevQuote.isNull();
        FEmptyString = opening && GetQuotePair(C) == C && next == C &&
                       (FPosition + 1 == FExprLen || At(FPosition + 2) != C);
        Kind.Include(tkQuote);
        ++FPosition;
        return QString(C);
      }
    }
    if (!FInQuote) {
      if (S.isEmpty()) {
        int end = 0;
        if (ReadNumber(end, Kind)) {
          S = FExpression.mid(FPosition - 1, end - FPosition);
          FPosition = end;
          return S;
        }
      }
      if (S.isEmpty() && IsLineCommentAt(FPosition)) {
        FPosition += C == QLatin1Char('-') ? 2 : 1;
        while (FPosition <= FExprLen && !IsLineBreakAt(FPosition))
          ++FPosition;
        if (FPosition <= FExprLen) {
          PassLineBreak();
          Kind.Include(tkEol);
        } else {
          Kind.Include(tkSpace); // a comment at the end: nothing follows
        }
        return QString();
      }
      if (C == QLatin1Char('/') && next == QLatin1Char('*') && S.isEmpty()) {
        // Dropped, such a comment would take its part of the statement
        // along.
        const QString run = RunCommentAt(FPosition);
        if (!run.isEmpty())
          throw EQBScannerRefusal(16, run, FLineNo,
                                  FPosition - FLineStart + 1 +
                                      (FLineNo == FPrevLineNo + 1 ? FPrevLinePos : 0));
        FPosition += 2;
        SkipBlockComment();
        Kind.Include(tkSpace);
        return QString();
      }
      // "5." after a dot is a name's part (`t`.5.), no number.
      if (C == QLatin1Char('.') && IsNumber(S) && At(FPosition - int(S.size()) - 1) != C) {
        int p = FPosition + 1;
        while (p <= FExprLen && At(p) >= QLatin1Char('0') && At(p) <= QLatin1Char('9'))
          ++p;
        const QChar after = At(p);
        if (p > FExprLen || IsSpace(after) || IsLineBreakAt(p) ||
            (IsDelimiter(after) && after != QLatin1Char('.'))) {
          S += FExpression.mid(FPosition - 1, p - FPosition);
          FPosition = p;
          Kind.Include(tkFloat);
          return S;
        }
      }
      if (!S.isEmpty() && IsLineCommentAt(FPosition))
        return S;
      if (IsDelimiter(C) || IsSpace(C) || C == QChar(10)) {
        if (!S.isEmpty())
          return S;
        QString op;
        if (MatchOperator(FCompareOperators, true, op)) {
          Kind.Include(tkComparison);
          FPosition += int(op.size());
          return op;
        }
        if (MatchOperator(FComplexOperators, false, op)) {
          Kind.Include(tkSpecial);
          FPosition += int(op.size());
          return op;
        }
        if (MatchOperator(FOperations, false, op)) {
          Kind.Include(tkOperation);
          if (IsDelimiter(C))
            Kind.Include(tkDelim);
          FPosition += int(op.size());
          return op;
        }
        if (IsLineBreakAt(FPosition)) {
          PassLineBreak();
          Kind.Include(tkEol);
          return C == QChar(13) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        }
        if (IsDelimiter(C))
          Kind.Include(tkDelim);
        if (IsSpace(C))
          Kind.Include(tkSpace);
        ++FPosition;
        return QString(C);
      }
    }
    S += C;
    ++FPosition;
    if (C == QChar(10)) {
      // A line break inside a quoted text still counts as one.
      ++FLineNo;
      FLineStart = FPosition;
    }
  }
  return S;
}

QString TQBSQLScanner::GetNextToken() {
  const TTokenKinds prevKind = FTokenKind;
  const bool afterAs = FTokenQuote.isNull() && prevKind.Has(tkKeyword) &&
                       FToken.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0;
  if (!prevKind.Has(tkSpace) && !prevKind.Has(tkEol))
    FSpacesSkipped = 0;
  QString S;
  TTokenKinds kind;
  for (;;) {
    FTokenStart = FPosition;
    FTokenLineNo = FLineNo;
    FTokenLineStart = FLineStart;
    S = ReadOneToken(kind);
    // Classification.
    if (!kind.IsEmpty()) {
      // A ";" ends the statement; in quotes it is a text (';', `;`).
      if (S == QLatin1String(";") && !FInQuote)
        kind = TTokenKinds{tkEnd};
    } else if (S.isEmpty()) {
      kind = TTokenKinds{tkEnd};
    } else if (IsBoolean(S)) {
      kind = TTokenKinds{tkBoolean};
    } else if (const QString up = S.toUpper(); FFunctions.HasUpper(up) || FKeywords.HasUpper(up) ||
                                               FQualifiers.HasUpper(up) ||
                                               FPredicates.HasUpper(up)) {
      if (FFunctions.HasUpper(up) || FQualifiers.HasUpper(up) || FPredicates.HasUpper(up))
        kind.Include(tkFunction);
      if (FKeywords.HasUpper(up))
        kind.Include(tkKeyword);
      if (kind.Has(tkKeyword) && !kind.Has(tkFunction)) {
        int next = FPosition;
        while (IsSpace(At(next)) || IsLineBreakAt(next))
          ++next;
        // A keyword the server also calls (REPLACE(s, 'a', 'b'), DAY(d)),
        // and one that stands for a value alone (CURRENT_DATE).
        if (At(next) == QLatin1Char('(') && IsCallWord(up))
          kind.Include(tkFunction);
        else if (At(next) != QLatin1Char('(') && At(FPosition) != QLatin1Char('.') &&
                 IsValueWord(up))
          kind = TTokenKinds{tkIdent};
      }
      // A word the server does not reserve names a column or a table: before
      // the dot of a qualified name, right after AS, and anywhere else but
      // for the words the builder reads itself (CASE ... END, FULL JOIN).
      // In a call's brackets it keeps its part ("CAST(a AS DATE)",
      // "EXTRACT(DAY FROM d)"), as it does before a bracket (a call) or a
      // quoted text (DATE '2024-01-01').
      if (kind.Has(tkKeyword) && !IsReservedWord(S)) {
        int next = FPosition;
        while (IsSpace(At(next)))
          ++next;
        const QChar after = At(next);
        bool name = false;
        if (up == QLatin1String("END")) {
          // END closes the CASE that is open; where a value is due it is a
          // column ("CASE end WHEN 2 THEN end END", "SELECT end FROM t").
          name = afterAs || FCaseDepth == 0 || ExpectsOperand(FToken, prevKind);
        } else {
          // FULL is a join's word only before JOIN or OUTER.
          const bool syntax = up == QLatin1String("FULL") && HasFullJoin() && IsJoinWordAt(next);
          const bool inCall =
              FLevel > 0 && (FLevel > FBracketCalls.size() || FBracketCalls.at(FLevel - 1));
          name = At(FPosition) == QLatin1Char('.') ||
                 (!inCall && after != QLatin1Char('(') && !IsQuote(after) && (afterAs || !syntax));
        }
        if (name)
          kind = TTokenKinds{tkIdent};
      }
      if (kind.Has(tkKeyword) && up == QLatin1String("CASE"))
        ++FCaseDepth;
      else if (kind.Has(tkKeyword) && up == QLatin1String("END") && FCaseDepth > 0)
        --FCaseDepth;
    } else if (IsNumber(S)) {
      kind = TTokenKinds{tkInteger};
    } else if (IsIdent(S) || IsIdent(ProcessIdent(S))) {
      kind = TTokenKinds{tkIdent};
    }
    // A quoted text is no operator ("`.`", '-'); a word that is one (DIV)
    // names nothing.
    if (!FInQuote && IsOperation(S)) {
      if (S.front().isLetter())
        kind = TTokenKinds{tkOperation};
      else
        kind.Include(tkOperation);
    }
    UpdateLinePos();
    if (kind.Has(tkQuote) || kind.Has(tkSpace) || kind.Has(tkEol)) {
      if (kind.Has(tkSpace) || kind.Has(tkEol))
        ++FSpacesSkipped;
      FTokenKind = kind;
      continue;
    }
    break;
  }
  if (!FInQuote && !S.isEmpty()) {
    if (IsOpenBracket(S.back()) && S.size() == 1) {
      ++FLevel;
      if (FLevel > 0) {
        FBracketCalls.resize(FLevel - 1);
        FBracketCalls.append(prevKind.Has(tkFunction) || prevKind.Has(tkIdent));
      }
    } else if (IsCloseBracket(S.back()) && S.size() == 1) {
      --FLevel;
    }
  }
  // A quote that the text never closes: its text is no token of its own.
  // The open quote is the current token, where it opened, also when the
  // text ran over line breaks.
  if (FInQuote && (kind.Has(tkEnd) || FPosition > FExprLen)) {
    FTokenKind = prevKind;
    FToken = QString(FPrevQuote);
    FTokenStart = FQuoteStart;
    FLineNo = FTokenLineNo = FQuoteLineNo;
    FLineStart = FTokenLineStart = FQuoteLineStart;
    UpdateLinePos();
    throw EQBScannerError(QStringLiteral("Unterminated string."));
  }
  FTokenQuote = FInQuote ? FPrevQuote : QChar();
  // In quotes that only names take (MySQL's backquotes) the text is a name
  // whatever it holds ("`a.`" is the alias a.).
  const bool onlyName = !FTokenQuote.isNull() && IsIdentQuote(FTokenQuote) && !IsQuote(FTokenQuote);
  if (!onlyName && (kind.Has(tkString) || kind.Has(tkIdent)) &&
      ((S.contains(QLatin1Char('.')) && S.contains(QLatin1Char(' '))) ||
       (S.contains(QLatin1Char('.')) && S.indexOf(QLatin1Char('.')) == S.size() - 1)))
    kind.Exclude(tkIdent);
  if (kind.Has(tkIdent)) {
    // A quoted name arrives as the name itself: its doubled quotes made single.
    if (!FTokenQuote.isNull() && IsIdentQuote(FTokenQuote)) {
      const QChar pair = GetQuotePair(FTokenQuote);
      S.replace(QString(pair) + pair, QString(pair));
    }
    S = QuoteDottedIdent(S, FInQuote);
  }
  // "a NOT REGEXP b": NOT before a word operator that it negates is one
  // operator with it, as the server reads the two.
  if (FTokenQuote.isNull() && kind.Has(tkKeyword) &&
      S.compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0) {
    int from = FPosition;
    while (IsSpace(At(from)))
      ++from;
    int to = from;
    while (to <= FExprLen &&
           (At(to).isLetterOrNumber() || At(to) == QLatin1Char('_') || At(to) == QLatin1Char('$')))
      ++to;
    const QString word = FExpression.mid(from - 1, to - from);
    if (from > FPosition && IsNegatedOperation(word)) {
      S += QLatin1Char(' ') + word;
      kind = TTokenKinds{tkOperation};
      FPosition = to;
      UpdateLinePos();
    }
  }
  if (prevKind.Has(tkComparison) && kind.Has(tkKeyword) &&
      S.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
    kind.Exclude(tkKeyword);
    kind.Include(tkInteger);
  }
  FTokenKind = kind;
  FToken = S;
  return S;
}

TQBSQLScanner::TScanState TQBSQLScanner::SaveState() const {
  TScanState st;
  st.Token = FToken;
  st.Position = FPosition;
  st.Level = FLevel;
  st.LineNo = FLineNo;
  st.LinePos = FLinePos;
  st.LineStart = FLineStart;
  st.SpacesSkipped = FSpacesSkipped;
  st.InQuote = FInQuote;
  st.EmptyString = FEmptyString;
  st.PrevQuote = FPrevQuote;
  st.TokenQuote = FTokenQuote;
  st.Kind = FTokenKind;
  st.TokenStart = FTokenStart;
  st.QuoteStart = FQuoteStart;
  st.QuoteLineNo = FQuoteLineNo;
  st.QuoteLineStart = FQuoteLineStart;
  st.TokenLineNo = FTokenLineNo;
  st.TokenLineStart = FTokenLineStart;
  st.BracketCalls = FBracketCalls;
  st.CaseDepth = FCaseDepth;
  return st;
}

void TQBSQLScanner::RestoreState(const TScanState &st) {
  FToken = st.Token;
  FPosition = st.Position;
  FLevel = st.Level;
  FLineNo = st.LineNo;
  FLinePos = st.LinePos;
  FLineStart = st.LineStart;
  FSpacesSkipped = st.SpacesSkipped;
  FInQuote = st.InQuote;
  FEmptyString = st.EmptyString;
  FPrevQuote = st.PrevQuote;
  FTokenQuote = st.TokenQuote;
  FTokenKind = st.Kind;
  FTokenStart = st.TokenStart;
  FQuoteStart = st.QuoteStart;
  FQuoteLineNo = st.QuoteLineNo;
  FBracketCalls = st.BracketCalls;
  FCaseDepth = st.CaseDepth;
  FQuoteLineStart = st.QuoteLineStart;
  FTokenLineNo = st.TokenLineNo;
  FTokenLineStart = st.TokenLineStart;
}

QString TQBSQLScanner::GetTokenPlus() {
  TScanState st = SaveState();
  QString result;
  try {
    result = GetNextToken();
    FTokenKindPlus = FTokenKind;
  } catch (...) {
    FTokenKindPlus = TTokenKinds{tkEnd};
    RestoreState(st);
    throw;
  }
  RestoreState(st);
  return result;
}

TTokenKinds TQBSQLScanner::TokenPlusKind() {
  GetTokenPlus();
  return FTokenKindPlus;
}

void TQBSQLScanner::MoveBy(int Offset) {
  const int before = FPosition;
  TQBScanner::MoveBy(Offset);
  // Line breaks passed backwards give the line back.
  if (FPosition < before) {
    for (int p = FPosition; p < before; ++p)
      if (At(p) == QChar(10))
        --FLineNo;
    FLineStart = 1;
    for (int p = FPosition - 1; p >= 1; --p)
      if (At(p) == QChar(10)) {
        FLineStart = p + 1;
        break;
      }
  }
  UpdateLinePos();
}
