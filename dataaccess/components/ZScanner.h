#pragma once

// The base lexical scanner of the data-access layer: buffer handling,
// character classes and the plain token readers on which the SQL scanners
// build.

#include <QString>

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

  void Restart();
  void Done();
  void Resync();
  int Lex();
  int GotoNextToken() { return Lex(); }
  QString ExtractSpaces();

  int TokenType() const { return FTokenType; }
  const QString &Token() const { return FToken; }
  int LineNo() const { return FLineNo; }
  int Position() const { return FPosition; }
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
  // One raw token; Position and LineNo are where it starts.
  virtual int ScanToken(int &Position, int &LineNo, QString &Token);
  // One token after the filter of the Show switches.
  virtual int InternalLex(int &Position, int &LineNo, QString &Token);
  virtual bool IsCommentVisible() const { return false; }

  // The character step shared by every raw token: skips blanks and tabs,
  // asks for more text at the end, and reads line breaks. Returns tokEof or
  // tokEol when it produced such a token, else -1 with FBufferPos at the
  // token's first character.
  int ReadCharStep(int &Position, int &LineNo, QString &Token);
  // The character at a 1-based position, asking OnAppend for more when the
  // position lies past the end. A null character when there is no more.
  QChar CharAt(int Pos);
  bool HasChar(int Pos) { return !CharAt(Pos).isNull() || Pos <= FBufferLen; }

  QString FBuffer;
  int FBufferPos = 1;
  int FBufferLine = 1;
  int FBufferLen = 0;
  bool FReadUpBuffer = false;
  bool FDone = false;

private:
  bool ReadMore();

  int FTokenType = tokEof;
  int FNextTokenType = tokEof;
  QString FToken, FNextToken;
  int FLineNo = 0, FNextLineNo = 0;
  int FPosition = 0, FNextPosition = 0;
  bool FHasNext = false;
  bool FShowComment = false;
  bool FShowString = true;
  bool FShowEol = false;
  bool FShowKeyword = false;
  bool FShowType = false;
};
