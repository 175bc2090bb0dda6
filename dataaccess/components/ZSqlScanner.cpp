/*
 * Cuts an SQL script into statements for several database dialects. ExtractStatement pulls tokens
 * with Lex, asks the virtual IsStatementEnd whether a token ends the statement before that token
 * goes into the TZStatementText, and lets FinishStatement correct text and length. Below Lex,
 * ScanToken tries its readers in a fixed order; a reader answers 0 without moving FBufferPos when
 * the token is not its own. The MySQL scanner carries state from token to token, such as the
 * delimiter and the open blocks of a stored program, so tokens must reach IsStatementEnd in order,
 * apart from the runs SkipPlainSource takes.
 */
#include "dataaccess/components/ZSqlScanner.h"

#include "dataaccess/components/SqlTokens.h"

#include "platform/rtl/SysUtils.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The characters of a bare word or number: letters, digits, "_", "$" and ".".
struct TWordChars {
  bool Is[128] = {};
  constexpr TWordChars() {
    for (int c = '0'; c <= '9'; ++c)
      Is[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
      Is[c] = Is[c + 32] = true;
    Is[int('_')] = Is[int('$')] = Is[int('.')] = true;
  }
};
constexpr TWordChars kWordChars;

inline bool isWordStart(QChar c) {
  return c.unicode() < 128 && kWordChars.Is[c.unicode()];
}

// An ASCII word compared without case; b is upper case.
bool sameWord(QStringView a, const char *b) {
  const qsizetype n = qstrlen(b);
  if (a.size() != n)
    return false;
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = a[i].unicode();
    if (c >= u'a' && c <= u'z')
      c -= 32;
    if (c != char16_t(b[i]))
      return false;
  }
  return true;
}

const char *const kKeywords[] = {"SELECT", "UPDATE", "DELETE", "CREATE", "DROP",  "EXPLAIN",
                                 "FROM",   "WHERE",  "ORDER",  "BY",     "GROUP", "HAVING",
                                 "SET",    "VALUES", "INTO",   "UNION",  "ALL",   "DISTINCT",
                                 "LEFT",   "RIGHT",  "ON",     "JOIN",   "OUTER", "INNER"};

bool isKeyword(QStringView word) {
  for (const char *k : kKeywords)
    if (sameWord(word, k))
      return true;
  return false;
}

// Only blanks: a line break (or an unwrapped string of blanks).
bool isBlank(QStringView text) {
  for (const QChar c : text)
    if (!c.isSpace())
      return false;
  return true;
}

bool isChar(QStringView text, char16_t c) {
  return text.size() == 1 && text[0] == c;
}

// Copies a short text into a string whose room is reused.
void assignText(QString &target, QStringView text) {
  // The string may share its data with a block's label; resize and begin give it data of its own
  // first, so the label keeps its text.
  target.resize(text.size());
  std::copy(text.begin(), text.end(), target.begin());
}

} // namespace

// ---- TZCompoundBlocks -------------------------------------------------------

void TZCompoundBlocks::Reset() {
  FBlocks.clear();
  FAfterEnd = FPrevColon = FPrevNoBlock = FPrevDot = FPrevName = FColonAfterName = false;
}

// CASE entries do not count: only an open BEGIN makes this true.
bool TZCompoundBlocks::InBlock() const {
  for (const TBlock &b : FBlocks)
    if (!b.Case)
      return true;
  return false;
}

// Follows BEGIN and CASE as a stack, fed with the tokens of a stored program in order. END alone
// closes nothing: the token after it decides, so FAfterEnd carries it over to the next call. In
// "lbl: BEGIN ... END lbl;" BEGIN is stored with the label lbl, END sets FAfterEnd, and the second
// lbl removes the block.
void TZCompoundBlocks::Add(QStringView Text, TKind Kind) {
  // The "*/" that ends a version comment around the program ("... END */;")
  // stands between END and what closes its block.
  if (FAfterEnd && Kind == tkSymbol && (isChar(Text, u'*') || isChar(Text, u'/')))
    return;
  // A word after "." is a name ("t.end"), never a keyword.
  const bool word = Kind == tkWord && !FPrevDot;
  const bool semicolon = Kind == tkSymbol && isChar(Text, u';');
  bool consumed = false; // the CASE of END CASE opens nothing
  if (FAfterEnd) {
    // END IF, END LOOP, END WHILE and END REPEAT close constructs that were never put on the
    // stack, so they must not remove a BEGIN.
    const bool otherCompound = word && (sameWord(Text, "IF") || sameWord(Text, "LOOP") ||
                                        sameWord(Text, "WHILE") || sameWord(Text, "REPEAT"));
    consumed = word && sameWord(Text, "CASE");
    if (!otherCompound && !FBlocks.isEmpty()) {
      const TBlock &top = FBlocks.last();
      // A CASE goes with whatever follows its END, as an expression can end before a comma or a
      // name. A BEGIN goes only at "END;" or at END with its own label.
      if (top.Case)
        FBlocks.removeLast(); // END CASE, or the END of a CASE expression
      else if (semicolon ||
               (!top.Label.isEmpty() && Text.compare(top.Label, Qt::CaseInsensitive) == 0))
        FBlocks.removeLast();
    }
  }
  if (word && !consumed) {
    // BEGIN right after a symbol such as a comma or "=" is taken as a name. After a semicolon, a
    // colon or ")" it can open a block.
    if (sameWord(Text, "BEGIN") && !FPrevNoBlock)
      FBlocks.append(TBlock{false, FPrevColon && FColonAfterName ? FName : QString()});
    else if (sameWord(Text, "CASE"))
      FBlocks.append(TBlock{true, QString()});
  }
  // The flags are set last, as the code above needs those of the token before: in "END END;" the
  // first END is settled before the second one sets FAfterEnd again.
  FAfterEnd = word && !FPrevNoBlock && sameWord(Text, "END");
  const bool colon = Kind == tkSymbol && isChar(Text, u':');
  FColonAfterName = colon && FPrevName;
  FPrevColon = colon;
  FPrevDot = Kind == tkSymbol && isChar(Text, u'.');
  FPrevNoBlock = Kind == tkSymbol && !semicolon && !colon && !isChar(Text, u')');
  FPrevName = Kind != tkSymbol;
  // Symbols leave FName alone, so at BEGIN it still holds the name that stood before the colon.
  if (FPrevName && Text.size() <= 64)
    assignText(FName, Text);
}

// ---- TZStatementText --------------------------------------------------------

void TZStatementText::Append(QStringView Text) {
  // The pending run comes before Text, so it has to be copied first.
  Flush();
  FText += Text;
}

bool TZStatementText::EndsWith(QChar c) const {
  // A pending run is the newest text, so its last character counts before that of FText.
  if (FRunLength > 0)
    return FBuffer.at(FRunStart + FRunLength - 1) == c;
  return FText.endsWith(c);
}

void TZStatementText::Flush() {
  if (FRunLength <= 0)
    return;
  if (FText.isEmpty())
    FText = FBuffer.mid(FRunStart, FRunLength);
  else
    FText += QStringView(FBuffer).mid(FRunStart, FRunLength);
  FRunLength = 0;
}

QString &TZStatementText::Text() {
  Flush();
  return FText;
}

// ---- TZSqlScanner -----------------------------------------------------------

TZSqlScanner::TZSqlScanner(TDatabaseType DatabaseType) : FDatabaseType(DatabaseType) {}

QString TZSqlScanner::StatementExtraData() const {
  if (FStatementExtraDataPos <= 0 || FStatementExtraDataLen <= 0)
    return QString();
  return FBuffer.mid(FStatementExtraDataPos - 1, static_cast<int>(FStatementExtraDataLen));
}

QString TZSqlScanner::WrapString(const QString &Value) const {
  QString inner = Value;
  inner.replace(u'\'', QLatin1String("''"));
  return u'\'' + inner + u'\'';
}

// Starts behind the opening quote and drops the closing one; a doubled quote becomes one: 'it''s'
// gives it's.
QString TZSqlScanner::UnwrapString(const QString &Value) const {
  QString result;
  for (int i = 1; i < Value.size(); ++i) {
    const QChar c = Value[i];
    if (c == u'\'' || c == u'"') {
      if (i + 1 < Value.size() && Value[i + 1] == c) {
        result += c;
        ++i;
      }
      continue;
    }
    result += c;
  }
  return result;
}

int TZSqlScanner::ReadLineComment() {
  const int start = FBufferPos;
  for (;;) {
    const QChar c = CharAt(FBufferPos);
    if (c.isNull() || c == u'\n' || c == u'\r')
      break;
    ++FBufferPos;
  }
  const QChar c = CharAt(FBufferPos);
  if (c == u'\n' || c == u'\r') {
    // The comment ends with its line break, read as LF.
    if (c == u'\r')
      SetTokenText(ScannedText(start).toString() + u'\n');
    ++FBufferPos;
    if (c == u'\r' && CharAt(FBufferPos) == u'\n')
      ++FBufferPos;
    ++FBufferLine;
  }
  return tokComment;
}

// Line breaks are counted here because ReadCharStep never sees those inside a token. An unclosed
// comment runs to the end of the text.
int TZSqlScanner::ReadBlockComment() {
  int p = FBufferPos + 1; // the star of the opening already counts
  for (;;) {
    const QChar c = CharAt(p);
    if (c.isNull()) {
      FBufferPos = p;
      break;
    }
    if (c == u'\n')
      ++FBufferLine;
    if (c == u'*' && CharAt(p + 1) == u'/') {
      FBufferPos = p + 2;
      break;
    }
    ++p;
  }
  return tokComment;
}

// Reads from the opening quote at FBufferPos to behind the closing one, or to the end of the text
// when none comes. A doubled Close does not end the token, and with Backslash neither does a quote
// behind a backslash: 'a\'b' is one token then. Quotes and escapes stay in the token; UnwrapString
// is what removes them.
int TZSqlScanner::ReadQuoted(QChar Close, bool Backslash, bool CountLines, int Code) {
  const char16_t close = Close.unicode();
  int p = FBufferPos + 1;
  // An OnAppend handler called while quoted text is being read sees ReadUpBuffer() true.
  FReadUpBuffer = true;
  for (;;) {
    // Plain characters, as far as the buffer goes: eight at a time first.
#ifdef __SSE2__
    const __m128i closeVec = _mm_set1_epi16(short(close));
    const __m128i backslashVec = _mm_set1_epi16(short(u'\\'));
    const __m128i lineVec = _mm_set1_epi16(short(u'\n'));
    // The load takes eight UTF-16 characters from p on, all of which must lie in the buffer.
    while (p + 7 <= FBufferLen) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(FData + p - 1));
      const __m128i hits = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi16(chars, closeVec), _mm_cmpeq_epi16(chars, backslashVec)),
          _mm_cmpeq_epi16(chars, lineVec));
      const int mask = _mm_movemask_epi8(hits);
      if (mask) {
        // The mask has two bits per character: a first hit on the fourth one sets bit 6, and 6 / 2
        // moves p on by 3.
        p += __builtin_ctz(unsigned(mask)) / 2;
        break;
      }
      p += 8;
    }
#endif
    while (p <= FBufferLen) {
      const char16_t c = FData[p - 1].unicode();
      if (c == close || c == u'\\' || c == u'\n')
        break;
      ++p;
    }
    const QChar c = CharAt(p);
    if (c.isNull())
      break;
    if (c == u'\n' && CountLines)
      ++FBufferLine;
    if (Backslash && c == u'\\') {
      const QChar d = CharAt(p + 1);
      if (!d.isNull()) {
        if (d == u'\n' && CountLines)
          ++FBufferLine;
        p += 2;
        continue;
      }
      ++p;
      continue;
    }
    if (c == Close) {
      if (CharAt(p + 1) == Close) {
        p += 2;
        continue;
      }
      ++p;
      break;
    }
    // Steps over a stop that closes nothing, such as a line break, or a backslash when Backslash
    // is off.
    ++p;
  }
  FReadUpBuffer = false;
  FBufferPos = p;
  return Code;
}

int TZSqlScanner::ScanComment(int &, int &) {
  const QChar c = CharAt(FBufferPos);
  if (c != u'/')
    return 0;
  const QChar d = CharAt(FBufferPos + 1);
  if (d == u'/')
    return ReadLineComment();
  if (d == u'*')
    return ReadBlockComment();
  return 0;
}

// Each symbol is one character, except >=, <= and <>. For SQL Server, square brackets are refused
// here, which leaves them to the readers that ScanToken tries next.
int TZSqlScanner::ScanSymbol(int &, int &) {
  const QChar c = CharAt(FBufferPos);
  const bool ms = FDatabaseType == dtMsSql || FDatabaseType == dtAdoMs;
  switch (c.unicode()) {
  case '[':
  case ']':
    if (ms)
      return 0;
    [[fallthrough]];
  case '(':
  case ')':
  case '{':
  case '}':
    ++FBufferPos;
    return tokBrace;
  case ',':
  case ':':
  case ';':
    ++FBufferPos;
    return tokSeparator;
  case '~':
  case '!':
  case '#':
  case '%':
  case '?':
  case '|':
  case '=':
  case '+':
  case '-':
  case '<':
  case '>':
  case '/':
  case '*':
  case '^':
  case '@': {
    ++FBufferPos;
    const QChar d = CharAt(FBufferPos);
    if ((c == u'>' && d == u'=') || (c == u'<' && (d == u'=' || d == u'>')))
      ++FBufferPos;
    return tokOperator;
  }
  default:
    return 0;
  }
}

int TZSqlScanner::ScanString(int &, int &) {
  const QChar c = CharAt(FBufferPos);
  if (c != u'\'' && c != u'"')
    return 0;
  return ReadQuoted(c, false, false, tokString);
}

// A leading dot or digit makes a number: .5 and 5.1 are tokFloat and 5 is tokInt, while a.5 stays
// a word because its dot is met with type tokIdent.
int TZSqlScanner::ScanWord(int &Position, int &) {
  const QChar c = CharAt(FBufferPos);
  if (!isWordStart(c))
    return 0;
  int type = c == u'.' ? tokFloat : (c >= u'0' && c <= u'9') ? tokInt : tokIdent;
  ++FBufferPos;
  for (;;) {
    while (FBufferPos <= FBufferLen && isWordStart(FData[FBufferPos - 1])) {
      if (FData[FBufferPos - 1] == u'.' && type == tokInt)
        type = tokFloat;
      ++FBufferPos;
    }
    if (FBufferPos <= FBufferLen || !isWordStart(CharAt(FBufferPos)))
      break; // a word that ends at the end of the buffer goes on when more text came
  }
  if (type == tokIdent && ShowKeyword() && isKeyword(ScannedText(Position)))
    type = tokKeyword;
  return type;
}

int TZSqlScanner::ScanToken(int &Position, int &LineNo) {
  const int step = ReadCharStep(Position, LineNo);
  if (step >= 0)
    return step;
  // Comments come first because "/" and "-" are symbols as well. Strings come before quoted names,
  // so a double quote that ScanString accepts never reaches IsIdentQuote.
  int code = ScanComment(Position, LineNo);
  if (!code)
    code = ScanSymbol(Position, LineNo);
  if (!code)
    code = ScanString(Position, LineNo);
  if (!code && IsIdentQuote(CharAt(FBufferPos)))
    code = ReadQuoted(GetOutdentQuote(CharAt(FBufferPos)), false, true, tokQuotedIdent);
  if (!code)
    code = ScanWord(Position, LineNo);
  // No reader took the character: it becomes a token of its own with type 0 (tokUnknown), so the
  // scan still moves on.
  if (!code)
    ++FBufferPos;
  return code;
}

bool TZSqlScanner::IsStatementEnd(TZStatementText &, QStringView Token, int) {
  return isChar(Token, u';');
}

// CurrPos is the 1-based start in the buffer and CurrLen the source length with the delimiter,
// while the text comes without it. For "  SELECT 1;" CurrPos is 3, FBufferPos ends at 12 and
// CurrLen is 9, but the text is "SELECT 1". GetStatementDataEnd and FinishStatement may still
// change the length.
QString TZSqlScanner::ExtractStatement(int &CurrPos, qint64 &CurrLen, qint64 &CurrLineNo,
                                       int &FirstKeywordPos, int &FirstKeywordLine,
                                       bool AdjustLineBreaks) {
  StartStatement();
  SkipSpaces();
  CurrPos = FBufferPos;
  CurrLineNo = FBufferLine;
  CurrLen = 0;
  FStatementExtraDataPos = 0;
  FStatementExtraDataLen = 0;
  TZStatementText text(FBuffer);

  int type = Lex();
  while (type == tokEol || type == tokLf)
    type = Lex();
  if (FSkipInitialEmptyLines) {
    CurrPos = Position();
    CurrLineNo = LineNo();
  }
  FirstKeywordPos = Position();
  FirstKeywordLine = LineNo();
  if (FDone)
    return QString();

  QString firstWord;
  int lastStart = -1, lastLength = 0; // the last token put into the text
  QString lastOwn;
  for (;;) {
    const QStringView token = TokenView();
    if (type == tokEof || IsStatementEnd(text, token, type)) {
      CurrLen = FBufferPos - CurrPos;
      // A positive endPos is the 1-based last character of the statement and replaces the length
      // taken from FBufferPos.
      qint64 endPos = -1;
      const QString lastToken = lastStart < 0 ? lastOwn : FBuffer.mid(lastStart, lastLength);
      GetStatementDataEnd(firstWord, lastToken, endPos);
      if (endPos > 0)
        CurrLen = endPos - CurrPos + 1;
      QString &result = text.Text();
      FinishStatement(result, type == tokEof ? QStringView() : token, CurrLen);
      if (ShowComment() && ShowEol() && AdjustLineBreaks)
        result.replace(QLatin1String("\n"), QLatin1String("\r\n"));
      FEof = type == tokEof;
      return result;
    }
    if (firstWord.isEmpty() && (type == 2 || type == 4 || type == 8 || type == 14))
      firstWord = token.toString();
    if ((type == tokEol || type == tokLf) && !FKeepSQLFormatting) {
      if (!text.EndsWith(u' ') && !text.EndsWith(u'\t'))
        text.Append(u' ');
    } else if (TokenIsSource()) {
      text.AppendSource(Position() - 1, TokenLength());
      lastStart = Position() - 1;
      lastLength = TokenLength();
    } else {
      text.Append(token);
      lastStart = -1;
      // The view ends with the next Lex, so this text has to be copied now.
      lastOwn = token.toString();
    }
    const int spaces = SkipSpaces();
    if (FKeepSQLFormatting) {
      text.AppendSource(FBufferPos - 1 - spaces, spaces);
      // A run of tokens that only go into the text is read as a whole.
      if (!firstWord.isEmpty() && ShowString() && !HasLookahead()) {
        // The conditions above keep the order and the text right: a token read ahead would be
        // overtaken by the run, and strings that are to be unwrapped need Lex.
        const int start = FBufferPos;
        if (SkipPlainSource() > 0) {
          // Blanks where the run stopped at the end of the text so far.
          SkipSpaces();
          text.AppendSource(start - 1, FBufferPos - start);
          lastStart = start - 1;
          lastLength = FBufferPos - start;
        }
      }
    } else if (spaces > 0 && !text.EndsWith(u' '))
      text.Append(u' ');
    type = Lex();
  }
}

QString TZSqlScanner::ExtractStatement(int &CurrPos, qint64 &CurrLen, qint64 &CurrLineNo) {
  int pos = 0, line = 0;
  return ExtractStatement(CurrPos, CurrLen, CurrLineNo, pos, line, true);
}

// Gives length and line as int. A value above 2147483647 throws before either of them is assigned.
QString TZSqlScanner::ExtractStatement(int &CurrPos, int &CurrLen, int &CurrLineNo) {
  qint64 len = 0, line = 0;
  const QString text = ExtractStatement(CurrPos, len, line);
  if (len > 2147483647)
    throw Exception(QStringLiteral("The value is out of int type range: %1.").arg(len));
  if (line > 2147483647)
    throw Exception(QStringLiteral("The value is out of int type range: %1").arg(line));
  CurrLen = static_cast<int>(len);
  CurrLineNo = static_cast<int>(line);
  return text;
}

// ---- TZMySqlScanner ---------------------------------------------------------

TZMySqlScanner::TZMySqlScanner() : TZSqlScanner(dtMySql) {}

bool TZMySqlScanner::IsNonexecutableStatement(const QString &SQL) const {
  return SQL.left(9).compare(QLatin1String("DELIMITER"), Qt::CaseInsensitive) == 0;
}

QString TZMySqlScanner::WrapString(const QString &Value) const {
  return u'\'' + MySqlEscapeText(Value) + u'\'';
}

QString TZMySqlScanner::UnwrapString(const QString &Value) const {
  return MySqlUnescapeText(Value.mid(1, Value.size() - 2));
}

int TZMySqlScanner::ScanToken(int &Position, int &LineNo) {
  // The readers in the order of TZSqlScanner::ScanToken, called directly:
  // a dump has millions of tokens.
  const int step = ReadCharStep(Position, LineNo);
  if (step >= 0)
    return step;
  // ReadCharStep answered -1, so FBufferPos lies inside the buffer.
  const QChar c = FData[FBufferPos - 1];
  int code = 0;
  if (c == u'#' || c == u'-' || c == u'/')
    code = TZMySqlScanner::ScanComment(Position, LineNo);
  if (!code)
    code = FTrimmedDelimiter.isEmpty() ? TZSqlScanner::ScanSymbol(Position, LineNo)
                                       : TZMySqlScanner::ScanSymbol(Position, LineNo);
  if (!code && (c == u'\'' || c == u'"'))
    code = ReadQuoted(c, !FNoBackslashEscapes, true, tokString);
  if (!code && c == u'`')
    code = ReadQuoted(c, false, true, tokQuotedIdent);
  if (!code)
    code = FTrimmedDelimiter.isEmpty() ? TZSqlScanner::ScanWord(Position, LineNo)
                                       : ScanWordBeforeDelimiter(Position, LineNo);
  if (!code)
    ++FBufferPos;
  return code;
}

int TZMySqlScanner::ScanComment(int &, int &) {
  const QChar c = CharAt(FBufferPos);
  if (c == u'#')
    return ReadLineComment();
  if (c != u'-' && c != u'/')
    return 0;
  const QChar d = CharAt(FBufferPos + 1);
  if (c == u'-' && d == u'-') {
    // The server wants a blank or control character after the two dashes:
    // "a=a--1" is an expression, not a comment.
    const QChar e = CharAt(FBufferPos + 2);
    if (e.isNull() || e.unicode() <= 32)
      return ReadLineComment();
    return 0;
  }
  // "/*!" and MariaDB's "/*M!" are executable comments: their text is SQL.
  if (c == u'/' && d == u'*' && CharAt(FBufferPos + 2) != u'!' &&
      !(CharAt(FBufferPos + 2) == u'M' && CharAt(FBufferPos + 3) == u'!'))
    return ReadBlockComment();
  return 0;
}

bool TZMySqlScanner::DelimiterAt(int Pos) {
  const QString &delimiter = FTrimmedDelimiter;
  if (delimiter.isEmpty())
    return false;
  for (int i = 0; i < delimiter.size(); ++i) {
    // Past the end of the text there is no character (a delimiter of NUL
    // characters must not match there).
    const QChar c = CharAt(Pos + i);
    if (Pos + i > FBufferLen || c.toUpper() != delimiter[i].toUpper())
      return false;
  }
  return true;
}

// The delimiter is tried before single symbols, so "//" comes as one token. Its type tokIdent is
// one that IsStatementEnd compares with the delimiter.
int TZMySqlScanner::ScanSymbol(int &Position, int &LineNo) {
  if (DelimiterAt(FBufferPos)) {
    FBufferPos += FTrimmedDelimiter.size();
    return tokIdent;
  }
  return TZSqlScanner::ScanSymbol(Position, LineNo);
}

int TZMySqlScanner::ScanWordBeforeDelimiter(int &Position, int &LineNo) {
  const int start = FBufferPos;
  int code = TZSqlScanner::ScanWord(Position, LineNo);
  // "$" and "." belong to words, so "3$$SELECT" would be one word and the
  // delimiter $$ inside it would end nothing. The client cuts a statement
  // wherever its delimiter stands outside quotes and comments; so does this
  // scanner for a delimiter that begins with one of these two characters.
  // A delimiter of letters (GO) still ends a statement only at a word's end,
  // or "category" would be cut in two.
  const QChar first = FTrimmedDelimiter.at(0);
  if (!code || (first != u'$' && first != u'.'))
    return code;
  for (int p = start + 1; p < FBufferPos; ++p) {
    if (FData[p - 1] != first || !DelimiterAt(p))
      continue;
    FBufferPos = p;
    const QStringView word = ScannedText(start);
    // The type was found for the longer word. With the delimiter $$, "1$$a.b" was tokFloat because
    // of its dot, but the "1" that is left is tokInt; $$ is read as the next token.
    code = word[0] == u'.' ? tokFloat : (word[0] >= u'0' && word[0] <= u'9') ? tokInt : tokIdent;
    if (code == tokInt && word.contains(u'.'))
      code = tokFloat;
    if (code == tokIdent && ShowKeyword() && isKeyword(word))
      code = tokKeyword;
    break;
  }
  return code;
}

// Moves FBufferPos over tokens that can neither end a statement nor change the tracking, and
// answers how many characters it passed. It stops before a semicolon, a line break, a comment or a
// non-ASCII character, which the token reader then handles.
int TZMySqlScanner::SkipPlainSource() {
  // Inside a program, a DELIMITER command, after CREATE or ALTER or with a
  // delimiter of its own every token counts.
  if (FProcStarted || FCreateStarted || FPrevAlter || FAlterDefiner || FDelimiterStarted ||
      !FTrimmedDelimiter.isEmpty() || FDone)
    return 0;
  const int start = FBufferPos;
  int p = FBufferPos;
  // Each step sees the character after the one it reads (p < FBufferLen):
  // a token cut by the end of the text is left to the token reader, which
  // asks for more.
  while (p < FBufferLen) {
    const char16_t c = FData[p - 1].unicode();
    if (c >= 128)
      break;
    if (c == u' ' || c == u'\t') {
      ++p;
      continue;
    }
    if (kWordChars.Is[c]) {
      const int word = p;
      while (p <= FBufferLen && FData[p - 1].unicode() < 128 && kWordChars.Is[FData[p - 1].unicode()])
        ++p;
      const QStringView text(FData + word - 1, p - word);
      // CREATE and ALTER may begin a stored program and DELIMITER a command, so IsStatementEnd has
      // to see them: p goes back to the word's start.
      if (p > FBufferLen || sameWord(text, "CREATE") || sameWord(text, "ALTER") ||
          sameWord(text, "DELIMITER")) {
        p = word;
        break;
      }
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`') {
      // ReadQuoted starts at FBufferPos, so p is handed over first and taken back afterwards. It
      // also counts the lines inside the quotes, the only line breaks a run can hold.
      FBufferPos = p;
      ReadQuoted(QChar(c), c != u'`' && !FNoBackslashEscapes, true,
                 c == u'`' ? tokQuotedIdent : tokString);
      p = FBufferPos;
      continue;
    }
    const char16_t d = FData[p].unicode();
    if ((c == u'-' && d == u'-') || (c == u'/' && d == u'*'))
      break;
    switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case ',':
    case ':':
    case '~':
    case '!':
    case '%':
    case '?':
    case '|':
    case '=':
    case '+':
    case '-':
    case '<':
    case '>':
    case '/':
    case '*':
    case '^':
    case '@':
    case '&':
      ++p;
      continue;
    default:
      break;
    }
    break;
  }
  FBufferPos = p;
  if (p == start)
    return 0;
  // What the tokens of the run leave behind for the next one.
  FPrevBlank = FPrevPrevBlank = false;
  return p - start;
}

// FDelimiterPos is the 1-based place of DELIMITER in Text, and 9 is that word's length. "DELIMITER
// $$ -- x" gives "$$"; with nothing behind the word the result is empty, which means the semicolon
// rule too.
QString TZMySqlScanner::DelimiterOfCommand(const QString &Text) const {
  // The first word after DELIMITER, as the client takes it: a comment or
  // anything else behind it on the line is no part of the delimiter.
  const QString rest = Text.mid(FDelimiterPos - 1 + 9).trimmed();
  qsizetype end = 0;
  while (end < rest.size() && !rest[end].isSpace())
    ++end;
  const QString delimiter = rest.left(end);
  return delimiter == u";" ? QString() : delimiter; // ";" is the semicolon rule
}

void TZMySqlScanner::SetDelimiter(const QString &Value) {
  FDelimiter = Value;
  FTrimmedDelimiter = Value.trimmed();
}

// The two blank flags start as true, so that DELIMITER as the first word counts as a command. The
// delimiter itself stays, as it holds for the statements that follow.
void TZMySqlScanner::ResetTracking() {
  FPrevBlank = FPrevPrevBlank = true;
  FPrevAlter = false;
  FAlterDefiner = false;
  FBlocks.Reset();
  FProcStarted = false;
  FCreateStarted = false;
  FDelimiterStarted = false;
}

// Takes one token into the tracking and answers whether it ends the statement. The flags about
// earlier tokens are read first and moved on last; an end resets them for the next statement.
bool TZMySqlScanner::IsStatementEnd(TZStatementText &Text, QStringView Token, int TokenType) {
  const bool isWord = TokenType == tokIdent || TokenType == tokKeyword;
  const bool lineBreak = TokenType == tokEol || TokenType == tokLf;
  // A stored program begins with one of these words after CREATE, even with others between, as in
  // CREATE DEFINER = x PROCEDURE, or with ALTER EVENT. From then on a semicolon inside an open
  // block ends nothing.
  if (!FProcStarted && isWord &&
      ((FCreateStarted && (sameWord(Token, "FUNCTION") || sameWord(Token, "PROCEDURE") ||
                           sameWord(Token, "TRIGGER") || sameWord(Token, "EVENT"))) ||
       ((FPrevAlter || FAlterDefiner) && sameWord(Token, "EVENT")))) {
    FProcStarted = true;
    FBlocks.Reset();
  }
  // Both tokens before must be blank: DELIMITER is a command at the start of a statement or behind
  // an empty line, and a plain word elsewhere.
  if (!FDelimiterStarted && isWord && FPrevBlank && FPrevPrevBlank &&
      sameWord(Token, "DELIMITER")) {
    FDelimiterStarted = true;
    // Text does not hold the word yet, so its 1-based place is one behind the present size.
    FDelimiterPos = int(Text.Size()) + 1;
  }
  if (FProcStarted && TokenType != tokComment && !lineBreak) {
    const TZCompoundBlocks::TKind kind =
        isWord ? TZCompoundBlocks::tkWord
        : (TokenType == tokOperator || TokenType == tokSeparator || TokenType == tokBrace)
            ? TZCompoundBlocks::tkSymbol
            : TZCompoundBlocks::tkOther;
    // Must come before the semicolon test below: the ";" of "END;" closes the block here and can
    // then end the statement.
    FBlocks.Add(Token, kind);
  }

  bool answer;
  if (FDelimiterStarted) {
    // The command ends at its line end, also where a line comment behind it
    // took the line break in.
    answer = lineBreak || (TokenType == tokComment && Token.endsWith(u'\n'));
    if (answer) {
      SetDelimiter(DelimiterOfCommand(Text.Text()));
      FIsDelimiterStmt = true;
    }
  } else if (!FTrimmedDelimiter.isEmpty()) {
    if (TokenType == tokComment || TokenType == tokString || TokenType == tokQuotedIdent) {
      answer = false;
    } else {
      const QString &delimiter = FTrimmedDelimiter;
      // The token may be longer than the delimiter; FinishStatement gives the part in front back
      // to the text.
      answer = Token.size() >= delimiter.size() &&
               Token.right(delimiter.size()).compare(delimiter, Qt::CaseInsensitive) == 0;
    }
  } else {
    answer = isChar(Token, u';') && (!FProcStarted || !FBlocks.Open());
  }

  if (answer) {
    ResetTracking();
  } else if (TokenType != tokComment) {
    FPrevPrevBlank = FPrevBlank;
    FPrevBlank = isBlank(Token);
    // A line break, like a comment, does not part ALTER from the word that follows it.
    if (!lineBreak) {
      if (FPrevAlter && isWord && sameWord(Token, "DEFINER"))
        FAlterDefiner = true;
      FPrevAlter = isWord && sameWord(Token, "ALTER");
    }
    if (isWord && sameWord(Token, "CREATE"))
      FCreateStarted = true;
  }
  return answer;
}

void TZMySqlScanner::FinishStatement(QString &Text, QStringView Token, qint64 &CurrLen) {
  if (FIsDelimiterStmt) {
    CurrLen -= 1;
    FIsDelimiterStmt = false;
    return;
  }
  if (Token.isEmpty() && FDelimiterStarted) {
    // A DELIMITER command on the last line of the text, without a line end.
    SetDelimiter(DelimiterOfCommand(Text));
    ResetTracking();
    return;
  }
  const QString &delimiter = FTrimmedDelimiter;
  if (!delimiter.isEmpty() && !Token.isEmpty()) {
    if (delimiter.size() > Token.size()) {
      Text.chop(delimiter.size() - Token.size());
    } else {
      // For "SELECT 1$$" the token is $$: nothing is added to the text and CurrLen goes from 10 to
      // 8. Under the semicolon rule this branch is not reached and the length keeps the ";".
      Text += Token.left(Token.size() - delimiter.size());
      CurrLen -= delimiter.size();
    }
  }
}

// ---- other dialects ---------------------------------------------------------

TZPgSqlScanner::TZPgSqlScanner() : TZSqlScanner(dtPostgreSql) {}

// Quotes are escaped with a backslash rather than doubled, which is how ScanString of this class
// reads them, with Backslash on.
QString TZPgSqlScanner::WrapString(const QString &Value) const {
  QString result;
  for (const QChar c : Value) {
    switch (c.unicode()) {
    case 0:
      result += QLatin1String("\\0");
      break;
    case '\t':
      result += QLatin1String("\\t");
      break;
    case '\n':
      result += QLatin1String("\\n");
      break;
    case '\r':
      result += QLatin1String("\\r");
      break;
    case '\'':
      result += QLatin1String("\\'");
      break;
    case '"':
      result += QLatin1String("\\\"");
      break;
    case '\\':
      result += QLatin1String("\\\\");
      break;
    default:
      result += c;
    }
  }
  return u'\'' + result + u'\'';
}

int TZPgSqlScanner::ScanComment(int &, int &) {
  const QChar c = CharAt(FBufferPos);
  const QChar d = CharAt(FBufferPos + 1);
  if (c == u'-' && d == u'-')
    return ReadLineComment();
  if (c == u'/' && d == u'*')
    return ReadBlockComment();
  return 0;
}

int TZPgSqlScanner::ScanString(int &, int &) {
  const QChar c = CharAt(FBufferPos);
  if (c == u'$' && FAllowDollarQuotedStr) {
    int lines = 0, stop = 0;
    CharAt(FBufferLen + 1); // make the whole text available
    // On success, stop is the literal's last character and lines is added to the line count. A "$"
    // that opens no such literal is left to the later readers.
    if (ScanDollarQuote(FBuffer, FBufferPos, FBufferLen, lines, stop)) {
      FBufferPos = stop + 1;
      FBufferLine += lines;
      return tokString;
    }
  }
  if (c != u'\'' && c != u'"')
    return 0;
  return ReadQuoted(c, true, true, tokString);
}

TZMsSqlScanner::TZMsSqlScanner() : TZSqlScanner(dtMsSql) {}

int TZMsSqlScanner::ScanComment(int &, int &) {
  const QChar c = CharAt(FBufferPos);
  const QChar d = CharAt(FBufferPos + 1);
  if (c == u'-' && d == u'-')
    return ReadLineComment();
  if (c == u'/' && d == u'*')
    return ReadBlockComment();
  return 0;
}

// GO ends the statement only as a whole word, and not right after "[", where it is a name. It is
// not in kKeywords, so it arrives as tokIdent even with ShowKeyword on.
bool TZMsSqlScanner::IsStatementEnd(TZStatementText &, QStringView Token, int TokenType) {
  const bool end = TokenType == tokIdent && sameWord(Token, "GO") && !FPrevBracket;
  FPrevBracket = !end && isChar(Token, u'[');
  return end;
}

// The caller owns the new scanner. A type without a case of its own gets the MySQL one.
TZSqlScanner *CreateScannerByType(TDatabaseType DatabaseType) {
  switch (DatabaseType) {
  case dtPostgreSql:
    return new TZPgSqlScanner();
  case dtInterbase:
    return new TZIbSqlScanner();
  case dtMsSql:
  case dtAdoMs:
    return new TZMsSqlScanner();
  case dtOracle:
    return new TZOraSqlScanner();
  default:
    return new TZMySqlScanner();
  }
}
