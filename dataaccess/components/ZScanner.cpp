#include "dataaccess/components/ZScanner.h"

TZScanner::TZScanner() = default;
TZScanner::~TZScanner() = default;

void TZScanner::SetBuffer(const QString &Value) {
  FBuffer = Value;
  FBufferLen = FBuffer.size();
  FBufferPos = 1;
  FBufferLine = 1;
  FToken.clear();
  FNextToken.clear();
  FLineNo = FNextLineNo = 0;
  FPosition = FNextPosition = 0;
  FHasNext = false;
  FTokenType = tokEof;
  FNextTokenType = tokEof;
}

void TZScanner::Restart() {
  SetBuffer(FBuffer);
  FDone = false;
}

void TZScanner::Done() {
  const QString keep = FBuffer;
  SetBuffer(keep);
  FDone = true;
}

void TZScanner::Resync() {
  if (FBufferPos <= FBufferLen)
    FDone = false;
}

int TZScanner::Lex() {
  if (FHasNext) {
    FHasNext = false;
    FTokenType = FNextTokenType;
    FToken = FNextToken;
    FPosition = FNextPosition;
    FLineNo = FNextLineNo;
  } else {
    FTokenType = InternalLex(FPosition, FLineNo, FToken);
  }
  return FTokenType;
}

int TZScanner::NextTokenType() {
  if (!FHasNext) {
    FNextTokenType = InternalLex(FNextPosition, FNextLineNo, FNextToken);
    FHasNext = true;
  }
  return FNextTokenType;
}

QString TZScanner::NextToken() {
  NextTokenType();
  return FNextToken;
}

int TZScanner::NextPosition() {
  NextTokenType();
  return FNextPosition;
}

int TZScanner::NextLineNo() {
  NextTokenType();
  return FNextLineNo;
}

QString TZScanner::ExtractSpaces() {
  const int start = FBufferPos;
  for (;;) {
    const QChar c = CharAt(FBufferPos);
    if (c != u' ' && c != u'\t')
      break;
    ++FBufferPos;
  }
  return FBuffer.mid(start - 1, FBufferPos - start);
}

bool TZScanner::ReadMore() {
  if (!OnAppend || FDone)
    return false;
  const int before = FBuffer.size();
  const int after = OnAppend(FBuffer, FBufferPos - 1);
  FBufferLen = FBuffer.size();
  return after > before && FBufferLen > before;
}

QChar TZScanner::CharAt(int Pos) {
  while (Pos > FBufferLen) {
    if (!ReadMore())
      return QChar();
  }
  return Pos >= 1 ? FBuffer[Pos - 1] : QChar();
}

int TZScanner::ReadCharStep(int &Position, int &LineNo, QString &Token) {
  Token.clear();
  for (;;) {
    if (FBufferPos > FBufferLen && !ReadMore()) {
      Position = FBufferPos;
      LineNo = FBufferLine;
      return tokEof;
    }
    if (FDone) {
      Position = FBufferPos;
      LineNo = FBufferLine;
      return tokEof;
    }
    const QChar c = FBuffer[FBufferPos - 1];
    if (c == u' ' || c == u'\t') {
      ++FBufferPos;
      continue;
    }
    Position = FBufferPos;
    LineNo = FBufferLine;
    if (c == u'\r' || c == u'\n') {
      ++FBufferPos;
      if (c == u'\r' && CharAt(FBufferPos) == u'\n')
        ++FBufferPos;
      ++FBufferLine;
      Token = QStringLiteral("\n");
      return tokEol;
    }
    return -1;
  }
}

int TZScanner::ScanToken(int &Position, int &LineNo, QString &Token) {
  const int step = ReadCharStep(Position, LineNo, Token);
  if (step >= 0)
    return step;
  const QChar c = FBuffer[FBufferPos - 1];
  ++FBufferPos;
  Token = c;
  switch (c.unicode()) {
  case '(':
  case ')':
  case '[':
  case ']':
  case '{':
  case '}':
    return tokBrace;
  case ',':
  case ':':
  case ';':
    return tokSeparator;
  default:
    break;
  }
  if (IsDelim(c))
    return tokOperator;
  if (IsQuote(c)) {
    for (;;) {
      const QChar d = CharAt(FBufferPos);
      if (d.isNull())
        break;
      Token += d;
      ++FBufferPos;
      if (d == u'\n')
        ++FBufferLine;
      if (d == c)
        break;
    }
    return tokString;
  }
  int type = IsDigit(c) ? tokInt : tokIdent;
  for (;;) {
    const QChar d = CharAt(FBufferPos);
    if (d.isNull() || IsDelim(d) || IsQuote(d))
      break;
    if (d == u'.' && type == tokInt)
      type = tokFloat;
    Token += d;
    ++FBufferPos;
  }
  return type;
}

int TZScanner::InternalLex(int &Position, int &LineNo, QString &Token) {
  for (;;) {
    const int type = ScanToken(Position, LineNo, Token);
    if ((type == tokEol || type == tokLf) && !FShowEol)
      continue;
    if (type == tokComment && !FShowComment && !IsCommentVisible())
      continue;
    if (type == tokString && !FShowString)
      Token = UnwrapString(Token);
    return type;
  }
}

QString TZScanner::WrapString(const QString &Value) const {
  return u'"' + Value + u'"';
}

QString TZScanner::UnwrapString(const QString &Value) const {
  QString v = Value;
  if (!v.isEmpty() && (v[0] == u'\'' || v[0] == u'"')) {
    const QChar q = v[0];
    v.remove(0, 1);
    if (v.endsWith(q))
      v.chop(1);
  }
  return v;
}

bool TZScanner::IsAlpha(QChar Value) const {
  return Value.unicode() >= 32 && Value.unicode() <= 255 && !IsDelim(Value) && !IsDigit(Value);
}

bool TZScanner::IsDigit(QChar Value) const {
  return Value >= u'0' && Value <= u'9';
}

bool TZScanner::IsDelim(QChar Value) const {
  switch (Value.unicode()) {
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
  case '#':
  case '$':
  case '\\':
  case '{':
  case '}':
  case '!':
  case '?':
  case '@':
  case '`':
  case ' ':
  case '\t':
  case '\n':
  case '\r':
    return true;
  default:
    return false;
  }
}

bool TZScanner::IsWhite(QChar Value) const {
  return Value == u'\t' || Value == u'\n' || Value == u'\r' || Value == u' ';
}

bool TZScanner::IsEol(QChar Value) const {
  return Value == u'\n' || Value == u'\r';
}

bool TZScanner::IsQuote(QChar Value) const {
  return Value == u'"' || Value == u'\'';
}

bool TZScanner::IsIdentQuote(QChar Value) const {
  return Value == u'"';
}

QChar TZScanner::GetOutdentQuote(QChar Value) const {
  return Value;
}
