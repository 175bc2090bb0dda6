#pragma once

// The base lexical scanner of the data-access layer: buffer handling,
// character classes and the plain token readers on which the SQL scanners
// build.

#include <QString>
#include <QStringView>

#include <functional>

// Token type codes (bit-like constants).
enum : int {
  tokUnknown = 0,
  tokComment = 1,
  tokKeyword = 2,
  tokIdent = 8,
  tokOperator = 16,
  tokBrace = 32,
  tokSeparator = 64,
  tokLf = 128,
  tokEol = 224,
  tokInt = 256,
  tokFloat = 512,
  tokString = 1024,
  tokQuotedIdent = 6656,
  tokEof = 32768
};

// A token is kept as its span in the buffer: scripts of many megabytes are
// read without a string per token. Only a token whose text differs from its
// source (a line break written as CR LF, an unwrapped string) has a text of
// its own.
class TZScanner {
public:
  // Asked for more text when the buffer is used up: appends to AText and
  // returns its new length; the old length means there is no more.
  using TAppendEvent = std::function<int(QString &AText, int AOffset)>;

  TZScanner();
  virtual ~TZScanner();
  TZScanner(const TZScanner &) = delete;
  TZScanner &operator=(const TZScanner &) = delete;

  void SetBuffer(const QString &Value);
  const QString &Buffer() const { return FBuffer; }
  int BufferPos() const { return FBufferPos; } // 1-based position of the next unread character
  void SetBufferPos(int Value) { FBufferPos = Value; }
  int BufferLine() const { return FBufferLine; }
  // The line the next unread character is on; for a buffer that continues
  // an earlier one.
  void SetBufferLine(int Value) { FBufferLine = Value; }

  void Restart();
  void Done();
  void Resync();
  int Lex();
  int GotoNextToken() { return Lex(); }
  QString ExtractSpaces();

  int TokenType() const { return FCur.Type; }
  const QString &Token() const;
  // The current token without a copy; valid until the next Lex.
  QStringView TokenView() const { return ViewOf(FCur); }
  int LineNo() const { return FCur.LineNo; }
  int Position() const { return FCur.Position; }
  int NextTokenType();
  QString NextToken();
  int NextPosition();
  int NextLineNo();

  bool ShowComment() const { return FShowComment; }
  void SetShowComment(bool Value) { FShowComment = Value; }
  bool ShowString() const { return FShowString; }
  void SetShowString(bool Value) { FShowString = Value; }
  bool ShowEol() const { return FShowEol; }
  void SetShowEol(bool Value) { FShowEol = Value; }
  bool ShowKeyword() const { return FShowKeyword; }
  void SetShowKeyword(bool Value) { FShowKeyword = Value; }
  bool ShowType() const { return FShowType; }
  void SetShowType(bool Value) { FShowType = Value; }
  bool ReadUpBuffer() const { return FReadUpBuffer; }

  TAppendEvent OnAppend;

  virtual QString WrapString(const QString &Value) const;
  virtual QString UnwrapString(const QString &Value) const;

  virtual bool IsAlpha(QChar Value) const;
  virtual bool IsDigit(QChar Value) const;
  virtual bool IsDelim(QChar Value) const;
  virtual bool IsWhite(QChar Value) const;
  virtual bool IsEol(QChar Value) const;
  virtual bool IsQuote(QChar Value) const;
  virtual bool IsIdentQuote(QChar Value) const;
  virtual QChar GetOutdentQuote(QChar Value) const;

protected:
  // One raw token starting at Position on LineNo: answers its type. The
  // token is the buffer from Position up to FBufferPos unless the reader
  // gave it a text of its own (SetTokenText).
  virtual int ScanToken(int &Position, int &LineNo);
  // One token after the filter of the Show switches.
  virtual int InternalLex(int &Position, int &LineNo);
  virtual bool IsCommentVisible() const { return false; }

  // The character step shared by every raw token: skips blanks and tabs,
  // asks for more text at the end, and reads line breaks. Returns tokEof or
  // tokEol when it produced such a token, else -1 with FBufferPos at the
  // token's first character.
  int ReadCharStep(int &Position, int &LineNo);
  // The character at a 1-based position, asking OnAppend for more when the
  // position lies past the end. A null character when there is no more.
  QChar CharAt(int Pos) {
    if (Pos >= 1 && Pos <= FBufferLen)
      return FData[Pos - 1];
    return CharAtPastEnd(Pos);
  }
  bool HasChar(int Pos) { return !CharAt(Pos).isNull() || Pos <= FBufferLen; }
  // Skips blanks and tabs; answers how many.
  int SkipSpaces();
  // The text of the token being scanned when it is not its source span.
  void SetTokenText(const QString &Text) {
    FScanText = Text;
    FScanOwn = true;
  }
  // Whether the current token is its source span (Position, TokenLength)
  // or has a text of its own.
  bool TokenIsSource() const { return !FCur.Own; }
  // Whether the token after the current one has been read ahead.
  bool HasLookahead() const { return FHasNext; }
  int TokenLength() const { return FCur.Length; }
  // The source span of the token being scanned, from its first character.
  QStringView ScannedText(int Position) const {
    return QStringView(FBuffer).mid(Position - 1, FBufferPos - Position);
  }

  QString FBuffer;
  const QChar *FData = nullptr; // FBuffer's characters
  int FBufferPos = 1;
  int FBufferLine = 1;
  int FBufferLen = 0;
  bool FReadUpBuffer = false;
  bool FDone = false;

private:
  struct TSlot {
    int Type = tokEof;
    int Position = 0; // 1-based start in the buffer
    int LineNo = 0;
    int Length = 0; // of the source span
    bool Own = false;
    QString Text; // when Own
  };

  bool ReadMore();
  QChar CharAtPastEnd(int Pos);
  void LexInto(TSlot &Slot);
  QStringView ViewOf(const TSlot &Slot) const {
    return Slot.Own ? QStringView(Slot.Text)
                    : QStringView(FBuffer).mid(Slot.Position - 1, Slot.Length);
  }
  void ResetTokens();

  TSlot FCur, FNext;
  bool FHasNext = false;
  mutable QString FTokenCopy; // Token()'s text
  mutable bool FTokenCopied = false;
  QString FScanText;
  bool FScanOwn = false;
  bool FShowComment = false;
  bool FShowString = true;
  bool FShowEol = false;
  bool FShowKeyword = false;
  bool FShowType = false;
};
