/*
 * Splits a text buffer into typed tokens, one per call of Lex, with at most one token read ahead.
 * Lex takes the waiting lookahead slot or has LexInto fill the current one; LexInto calls
 * InternalLex, which filters what ScanToken reads, and ScanToken leaves blanks and line breaks to
 * ReadCharStep. They all share FBufferPos, which is 1-based, so character n is FData[n - 1]. Text
 * that arrives through OnAppend extends the same buffer, so positions of earlier tokens still fit
 * as long as the handler only appends.
 */
#include "dataaccess/components/ZScanner.h"

TZScanner::TZScanner() = default;
TZScanner::~TZScanner() = default;

void TZScanner::ResetTokens() {
  FCur = TSlot();
  FNext = TSlot();
  FHasNext = false;
  FTokenCopied = false;
}

// FDone is left as it is: a scanner ended by Done stays ended when it only gets a new buffer,
// until Restart or Resync clears the flag.
void TZScanner::SetBuffer(const QString &Value) {
  FBuffer = Value;
  FData = FBuffer.constData();
  FBufferLen = FBuffer.size();
  FBufferPos = 1;
  FBufferLine = 1;
  ResetTokens();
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

// Length comes from FBufferPos, so it covers the source even when the token has a text of its own:
// a CR LF break has Length 2 and the text LF.
void TZScanner::LexInto(TSlot &Slot) {
  FScanOwn = false;
  Slot.Type = InternalLex(Slot.Position, Slot.LineNo);
  Slot.Length = FBufferPos - Slot.Position;
  Slot.Own = FScanOwn;
  if (FScanOwn)
    Slot.Text = std::move(FScanText);
}

// After a lookahead, FBufferPos already stands behind the token that becomes current here.
int TZScanner::Lex() {
  FTokenCopied = false;
  if (FHasNext) {
    FHasNext = false;
    FCur = std::move(FNext);
  } else {
    LexInto(FCur);
  }
  return FCur.Type;
}

const QString &TZScanner::Token() const {
  if (!FTokenCopied) {
    FTokenCopy = ViewOf(FCur).toString();
    FTokenCopied = true;
  }
  return FTokenCopy;
}

int TZScanner::NextTokenType() {
  if (!FHasNext) {
    LexInto(FNext);
    FHasNext = true;
  }
  return FNext.Type;
}

QString TZScanner::NextToken() {
  NextTokenType();
  return ViewOf(FNext).toString();
}

int TZScanner::NextPosition() {
  NextTokenType();
  return FNext.Position;
}

int TZScanner::NextLineNo() {
  NextTokenType();
  return FNext.LineNo;
}

int TZScanner::SkipSpaces() {
  const int start = FBufferPos;
  for (;;) {
    while (FBufferPos <= FBufferLen &&
           (FData[FBufferPos - 1] == u' ' || FData[FBufferPos - 1] == u'\t'))
      ++FBufferPos;
    if (FBufferPos <= FBufferLen)
      break;
    const QChar c = CharAt(FBufferPos); // more text may follow
    if (c != u' ' && c != u'\t')
      break;
  }
  return FBufferPos - start;
}

QString TZScanner::ExtractSpaces() {
  const int start = FBufferPos;
  return FBuffer.mid(start - 1, SkipSpaces());
}

bool TZScanner::ReadMore() {
  if (!OnAppend || FDone)
    return false;
  const int before = FBuffer.size();
  const int after = OnAppend(FBuffer, FBufferPos - 1);
  // Appending may move the characters, so pointer and length are taken anew before anything reads
  // through them.
  FData = FBuffer.constData();
  FBufferLen = FBuffer.size();
  return after > before && FBufferLen > before;
}

QChar TZScanner::CharAtPastEnd(int Pos) {
  if (Pos < 1)
    return QChar();
  // One append may bring less than is needed, so it asks until Pos is reached or nothing more
  // comes.
  while (Pos > FBufferLen) {
    if (!ReadMore())
      return QChar();
  }
  return FData[Pos - 1];
}

int TZScanner::ReadCharStep(int &Position, int &LineNo) {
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
    const QChar c = FData[FBufferPos - 1];
    if (c == u' ' || c == u'\t') {
      ++FBufferPos;
      continue;
    }
    // Recorded before the break is counted: a line break belongs to the line it ends.
    Position = FBufferPos;
    LineNo = FBufferLine;
    if (c == u'\r' || c == u'\n') {
      ++FBufferPos;
      if (c == u'\r') {
        if (CharAt(FBufferPos) == u'\n')
          ++FBufferPos;
        SetTokenText(QStringLiteral("\n")); // every line break reads as LF
      }
      ++FBufferLine;
      return tokEol;
    }
    return -1;
  }
}

int TZScanner::ScanToken(int &Position, int &LineNo) {
  const int step = ReadCharStep(Position, LineNo);
  if (step >= 0)
    return step;
  const QChar c = FData[FBufferPos - 1];
  ++FBufferPos;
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
  // The brackets and separators above are delimiters too, so this test has to come after them.
  if (IsDelim(c))
    return tokOperator;
  if (IsQuote(c)) {
    // A doubled quote is not joined here: 'a''b' gives two string tokens. An unclosed string runs
    // to the end of the text.
    for (;;) {
      const QChar d = CharAt(FBufferPos);
      if (d.isNull())
        break;
      ++FBufferPos;
      if (d == u'\n')
        ++FBufferLine;
      if (d == c)
        break;
    }
    return tokString;
  }
  // The first character decides between number and word, and a dot turns a number into a float:
  // 12.5 is tokFloat, a.5 stays tokIdent.
  int type = IsDigit(c) ? tokInt : tokIdent;
  for (;;) {
    const QChar d = CharAt(FBufferPos);
    if (d.isNull() || IsDelim(d) || IsQuote(d))
      break;
    if (d == u'.' && type == tokInt)
      type = tokFloat;
    ++FBufferPos;
  }
  return type;
}

int TZScanner::InternalLex(int &Position, int &LineNo) {
  for (;;) {
    // A skipped CR LF break has left a text of its own, which must not pass to the next token.
    FScanOwn = false;
    const int type = ScanToken(Position, LineNo);
    if ((type == tokEol || type == tokLf) && !FShowEol)
      continue;
    if (type == tokComment && !FShowComment && !IsCommentVisible())
      continue;
    if (type == tokString && !FShowString)
      SetTokenText(UnwrapString(FScanOwn ? FScanText : ScannedText(Position).toString()));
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
