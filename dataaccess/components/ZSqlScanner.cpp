#include "dataaccess/components/ZSqlScanner.h"

#include "dataaccess/direct/SqlTokens.h"

#include "platform/rtl/SysUtils.h"

namespace {

bool isWordStart(QChar c) {
  return c == u'$' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
         c == u'_' || (c >= u'a' && c <= u'z');
}

bool sameWord(const QString &a, const char *b) {
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

const char *const kKeywords[] = {"select", "update", "delete", "create", "drop",  "explain",
                                 "from",   "where",  "order",  "by",     "group", "having",
                                 "set",    "values", "into",   "union",  "all",   "distinct",
                                 "left",   "right",  "on",     "join",   "outer", "inner"};

bool isKeyword(const QString &word) {
  for (const char *k : kKeywords)
    if (sameWord(word, k))
      return true;
  return false;
}

} // namespace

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

int TZSqlScanner::ReadLineComment(QString &Token) {
  const int start = FBufferPos;
  for (;;) {
    const QChar c = CharAt(FBufferPos);
    if (c.isNull() || c == u'\n' || c == u'\r')
      break;
    ++FBufferPos;
  }
  Token = FBuffer.mid(start - 1, FBufferPos - start);
  const QChar c = CharAt(FBufferPos);
  if (c == u'\n' || c == u'\r') {
    ++FBufferPos;
    if (c == u'\r' && CharAt(FBufferPos) == u'\n')
      ++FBufferPos;
    ++FBufferLine;
    Token += u'\n';
  }
  return tokComment;
}

int TZSqlScanner::ReadBlockComment(QString &Token) {
  const int start = FBufferPos;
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
  Token = FBuffer.mid(start - 1, FBufferPos - start);
  return tokComment;
}

int TZSqlScanner::ReadQuoted(QChar Close, bool Backslash, bool CountLines, int Code,
                             QString &Token) {
  const int start = FBufferPos;
  int p = FBufferPos + 1;
  FReadUpBuffer = true;
  for (;;) {
    const QChar c = CharAt(p);
    if (c.isNull())
      break;
    if (c == u'\n' && CountLines)
      ++FBufferLine;
    if (Backslash && c == u'\\') {
      if (!CharAt(p + 1).isNull()) {
        if (CharAt(p + 1) == u'\n' && CountLines)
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
    ++p;
  }
  FReadUpBuffer = false;
  FBufferPos = p;
  Token = FBuffer.mid(start - 1, FBufferPos - start);
  return Code;
}

int TZSqlScanner::ScanComment(int &, int &, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  if (c != u'/')
    return 0;
  const QChar d = CharAt(FBufferPos + 1);
  if (d == u'/')
    return ReadLineComment(Token);
  if (d == u'*')
    return ReadBlockComment(Token);
  return 0;
}

int TZSqlScanner::ScanSymbol(int &, int &, QString &Token) {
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
    Token = c;
    ++FBufferPos;
    return tokBrace;
  case ',':
  case ':':
  case ';':
    Token = c;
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
    Token = c;
    ++FBufferPos;
    const QChar d = CharAt(FBufferPos);
    if ((c == u'>' && d == u'=') || (c == u'<' && (d == u'=' || d == u'>'))) {
      Token += d;
      ++FBufferPos;
    }
    return tokOperator;
  }
  default:
    return 0;
  }
}

int TZSqlScanner::ScanString(int &, int &, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  if (c != u'\'' && c != u'"')
    return 0;
  return ReadQuoted(c, false, false, tokString, Token);
}

int TZSqlScanner::ScanWord(int &, int &, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  if (!isWordStart(c))
    return 0;
  const int start = FBufferPos;
  int type = c == u'.' ? tokFloat : (c >= u'0' && c <= u'9') ? tokInt : tokIdent;
  ++FBufferPos;
  for (;;) {
    const QChar d = CharAt(FBufferPos);
    if (!isWordStart(d))
      break;
    if (d == u'.' && type == tokInt)
      type = tokFloat;
    ++FBufferPos;
  }
  Token = FBuffer.mid(start - 1, FBufferPos - start);
  if (type == tokIdent && ShowKeyword() && isKeyword(Token))
    type = tokKeyword;
  return type;
}

int TZSqlScanner::ScanToken(int &Position, int &LineNo, QString &Token) {
  const int step = ReadCharStep(Position, LineNo, Token);
  if (step >= 0)
    return step;
  int code = ScanComment(Position, LineNo, Token);
  if (!code)
    code = ScanSymbol(Position, LineNo, Token);
  if (!code)
    code = ScanString(Position, LineNo, Token);
  if (!code && IsIdentQuote(CharAt(FBufferPos)))
    code = ReadQuoted(GetOutdentQuote(CharAt(FBufferPos)), false, true, tokQuotedIdent, Token);
  if (!code)
    code = ScanWord(Position, LineNo, Token);
  if (!code) {
    Token = CharAt(FBufferPos);
    ++FBufferPos;
  }
  return code;
}

bool TZSqlScanner::IsStatementEnd(QString &, const QString &Token, int) {
  return Token == u";";
}

QString TZSqlScanner::ExtractStatement(int &CurrPos, qint64 &CurrLen, qint64 &CurrLineNo,
                                       int &FirstKeywordPos, int &FirstKeywordLine,
                                       bool AdjustLineBreaks) {
  StartStatement();
  ExtractSpaces();
  CurrPos = FBufferPos;
  CurrLineNo = FBufferLine;
  CurrLen = 0;
  FStatementExtraDataPos = 0;
  FStatementExtraDataLen = 0;
  QString text;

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

  QString firstWord, lastToken;
  for (;;) {
    const QString token = Token();
    if (type == tokEof || IsStatementEnd(text, token, type)) {
      CurrLen = FBufferPos - CurrPos;
      qint64 endPos = -1;
      GetStatementDataEnd(firstWord, lastToken, endPos);
      if (endPos > 0)
        CurrLen = endPos - CurrPos + 1;
      FinishStatement(text, type == tokEof ? QString() : token, CurrLen);
      if (ShowComment() && ShowEol() && AdjustLineBreaks)
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
      FEof = type == tokEof;
      return text;
    }
    if (firstWord.isEmpty() && (type == 2 || type == 4 || type == 8 || type == 14))
      firstWord = token;
    if ((type == tokEol || type == tokLf) && !FKeepSQLFormatting) {
      if (!text.endsWith(u' ') && !text.endsWith(u'\t'))
        text += u' ';
    } else {
      text += token;
      lastToken = token;
    }
    const QString spaces = ExtractSpaces();
    if (FKeepSQLFormatting)
      text += spaces;
    else if (!spaces.isEmpty() && !text.endsWith(u' '))
      text += u' ';
    type = Lex();
  }
}

QString TZSqlScanner::ExtractStatement(int &CurrPos, qint64 &CurrLen, qint64 &CurrLineNo) {
  int pos = 0, line = 0;
  return ExtractStatement(CurrPos, CurrLen, CurrLineNo, pos, line, true);
}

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

int TZMySqlScanner::ScanComment(int &, int &, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  const QChar d = CharAt(FBufferPos + 1);
  if (c == u'#')
    return ReadLineComment(Token);
  if (c == u'-' && d == u'-') {
    // The server wants a blank or control character after the two dashes:
    // "a=a--1" is an expression, not a comment.
    const QChar e = CharAt(FBufferPos + 2);
    if (e.isNull() || e.unicode() <= 32)
      return ReadLineComment(Token);
    return 0;
  }
  // "/*!" and MariaDB's "/*M!" are executable comments: their text is SQL.
  if (c == u'/' && d == u'*' && CharAt(FBufferPos + 2) != u'!' &&
      !(CharAt(FBufferPos + 2) == u'M' && CharAt(FBufferPos + 3) == u'!'))
    return ReadBlockComment(Token);
  return 0;
}

int TZMySqlScanner::ScanString(int &, int &, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  if (c != u'\'' && c != u'"')
    return 0;
  return ReadQuoted(c, true, true, tokString, Token);
}

int TZMySqlScanner::ScanSymbol(int &Position, int &LineNo, QString &Token) {
  const QString delimiter = FDelimiter.trimmed();
  if (!delimiter.isEmpty()) {
    bool match = true;
    for (int i = 0; i < delimiter.size() && match; ++i)
      match = CharAt(FBufferPos + i).toUpper() == delimiter[i].toUpper();
    if (match) {
      Token = FBuffer.mid(FBufferPos - 1, delimiter.size());
      FBufferPos += delimiter.size();
      return tokIdent;
    }
  }
  return TZSqlScanner::ScanSymbol(Position, LineNo, Token);
}

void TZMySqlScanner::ResetTracking() {
  FPrevToken.clear();
  FPrevPrevToken.clear();
  FBlockLabels.clear();
  FCaseDepth = 0;
  FProcStarted = false;
  FCreateStarted = false;
  FDelimiterStarted = false;
}

bool TZMySqlScanner::IsStatementEnd(QString &Text, const QString &Token, int TokenType) {
  const bool isWord = TokenType == tokIdent || TokenType == tokKeyword;
  if (!FProcStarted) {
    if ((FCreateStarted && isWord &&
         (sameWord(Token, "FUNCTION") || sameWord(Token, "PROCEDURE") ||
          sameWord(Token, "TRIGGER") || sameWord(Token, "EVENT"))) ||
        (sameWord(FPrevToken, "ALTER") && sameWord(Token, "EVENT"))) {
      FProcStarted = true;
      FBlockLabels.clear();
      FCaseDepth = 0;
    }
  }
  if (!FDelimiterStarted && isWord && sameWord(Token, "DELIMITER") &&
      FPrevToken.trimmed().isEmpty() && FPrevPrevToken.trimmed().isEmpty()) {
    FDelimiterStarted = true;
    FDelimiterPos = Text.size() + 1;
  }
  if (FProcStarted && TokenType != tokComment) {
    if (isWord && sameWord(Token, "BEGIN")) {
      FBlockLabels.append(FPrevToken == u":" ? FPrevPrevToken : QString());
    } else if (sameWord(FPrevToken, "END")) {
      // END CASE closes a CASE statement and the END of a CASE expression
      // closes that expression; neither closes a BEGIN block.
      if (sameWord(Token, "CASE")) {
        if (FCaseDepth > 0)
          --FCaseDepth;
      } else if (FCaseDepth > 0) {
        --FCaseDepth;
      } else if (!FBlockLabels.isEmpty() &&
                 (Token == u";" || Token.compare(FBlockLabels.last(), Qt::CaseInsensitive) == 0)) {
        FBlockLabels.removeLast();
      }
    } else if (isWord && sameWord(Token, "CASE")) {
      ++FCaseDepth;
    }
  }

  bool answer;
  if (FDelimiterStarted) {
    answer = TokenType == tokEol || TokenType == tokLf;
    if (answer) {
      QString delimiter = Text.mid(FDelimiterPos - 1 + 9).trimmed();
      if (delimiter == u";")
        delimiter.clear();
      FDelimiter = delimiter;
      FIsDelimiterStmt = true;
    }
  } else if (!FDelimiter.trimmed().isEmpty()) {
    if (TokenType == tokComment || TokenType == tokString || TokenType == tokQuotedIdent) {
      answer = false;
    } else {
      const QString delimiter = FDelimiter.trimmed();
      answer = Token.size() >= delimiter.size() &&
               Token.right(delimiter.size()).compare(delimiter, Qt::CaseInsensitive) == 0;
    }
  } else {
    answer = Token == u";" && (!FProcStarted || FBlockLabels.isEmpty());
  }

  if (answer) {
    ResetTracking();
  } else if (TokenType != tokComment) {
    FPrevPrevToken = FPrevToken;
    FPrevToken = Token;
    if (isWord || TokenType == tokQuotedIdent) {
      if (sameWord(Token, "CREATE"))
        FCreateStarted = true;
    }
  }
  return answer;
}

void TZMySqlScanner::FinishStatement(QString &Text, const QString &Token, qint64 &CurrLen) {
  if (FIsDelimiterStmt) {
    CurrLen -= 1;
    FIsDelimiterStmt = false;
    return;
  }
  if (Token.isEmpty() && FDelimiterStarted) {
    // A DELIMITER command on the last line of the text, without a line end.
    QString delimiter = Text.mid(FDelimiterPos - 1 + 9).trimmed();
    if (delimiter == u";")
      delimiter.clear();
    FDelimiter = delimiter;
    ResetTracking();
    return;
  }
  const QString delimiter = FDelimiter.trimmed();
  if (!delimiter.isEmpty() && !Token.isEmpty()) {
    if (delimiter.size() > Token.size()) {
      Text.chop(delimiter.size() - Token.size());
    } else {
      Text += Token.left(Token.size() - delimiter.size());
      CurrLen -= delimiter.size();
    }
  }
}

// ---- other dialects ---------------------------------------------------------

TZPgSqlScanner::TZPgSqlScanner() : TZSqlScanner(dtPostgreSql) {}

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

int TZPgSqlScanner::ScanComment(int &, int &, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  const QChar d = CharAt(FBufferPos + 1);
  if (c == u'-' && d == u'-')
    return ReadLineComment(Token);
  if (c == u'/' && d == u'*')
    return ReadBlockComment(Token);
  return 0;
}

int TZPgSqlScanner::ScanString(int &Position, int &LineNo, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  if (c == u'$' && FAllowDollarQuotedStr) {
    int lines = 0, stop = 0;
    CharAt(FBufferLen + 1); // make the whole text available
    if (ScanDollarQuote(FBuffer, FBufferPos, FBufferLen, lines, stop)) {
      Token = FBuffer.mid(FBufferPos - 1, stop - FBufferPos + 1);
      FBufferPos = stop + 1;
      FBufferLine += lines;
      return tokString;
    }
  }
  if (c != u'\'' && c != u'"')
    return 0;
  return ReadQuoted(c, true, true, tokString, Token);
}

TZMsSqlScanner::TZMsSqlScanner() : TZSqlScanner(dtMsSql) {}

int TZMsSqlScanner::ScanComment(int &, int &, QString &Token) {
  const QChar c = CharAt(FBufferPos);
  const QChar d = CharAt(FBufferPos + 1);
  if (c == u'-' && d == u'-')
    return ReadLineComment(Token);
  if (c == u'/' && d == u'*')
    return ReadBlockComment(Token);
  return 0;
}

bool TZMsSqlScanner::IsStatementEnd(QString &, const QString &Token, int TokenType) {
  const bool end = TokenType == tokIdent && sameWord(Token, "GO") && FPrevToken != u"[";
  FPrevToken = end ? QString() : Token;
  return end;
}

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
