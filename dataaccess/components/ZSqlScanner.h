#pragma once

// The SQL scanners: token rules of SQL text and the cutting of a script into
// statements. The MySQL scanner follows the server's own rules (quoting,
// comments, executable comments, DELIMITER commands and compound-statement
// blocks of stored programs); the batch executor and the script parser use it.

#include "dataaccess/components/ZScanner.h"
#include "dataaccess/components/ZTableInfo.h"

#include <QList>
#include <QStringList>

// Follows the BEGIN ... END blocks and the CASE ... END constructs (CASE
// statements and CASE expressions) of a stored program's text, one token at
// a time, so that a splitter knows whether a ";" ends the statement or lies
// inside the body. An END closes the innermost open construct: "END CASE"
// and the END of a CASE expression close a CASE, and a BEGIN block closes at
// its END followed by ";" or by its label; END IF, END LOOP, END WHILE and
// END REPEAT close nothing that is followed here. Comments and line breaks
// are not given to it.
class TZCompoundBlocks {
public:
  enum TKind { tkWord, tkSymbol, tkOther }; // bare word; operator or punctuation; anything else

  void Reset();
  void Add(QStringView Text, TKind Kind);
  bool Open() const { return !FBlocks.isEmpty(); }
  // Inside a BEGIN ... END block (not only a CASE).
  bool InBlock() const;

private:
  struct TBlock {
    bool Case = false;
    QString Label; // of a BEGIN block
  };
  QList<TBlock> FBlocks;
  bool FAfterEnd = false;       // the last token was the word END
  bool FPrevColon = false;      // the last token was ":"
  bool FColonAfterName = false; // ... and the one before it a name: a label
  bool FPrevNoBlock = false;    // a BEGIN or END here is a name ("a, begin", "x = end")
  bool FPrevDot = false;        // a word here is a name ("t.end")
  bool FPrevName = false;       // the last token was a word or a quoted name
  QString FName;                // the last word or quoted name
};

// The text of a statement as it is read, kept as a run of the buffer for as
// long as the tokens follow one another there, so that a statement of a
// megabyte is one copy and not one append per token.
class TZStatementText {
public:
  explicit TZStatementText(const QString &Buffer) : FBuffer(Buffer) {}

  // A span of the buffer (0-based start).
  void AppendSource(int Start, int Length) {
    if (Length <= 0)
      return;
    if (FRunLength > 0 && FRunStart + FRunLength == Start) {
      FRunLength += Length;
      return;
    }
    Flush();
    FRunStart = Start;
    FRunLength = Length;
  }
  void Append(QStringView Text);
  void Append(QChar c) { Append(QStringView(&c, 1)); }
  qsizetype Size() const { return FText.size() + FRunLength; }
  bool EndsWith(QChar c) const;
  QString &Text();

private:
  void Flush();

  const QString &FBuffer;
  QString FText;
  int FRunStart = 0;
  int FRunLength = 0;
};

class TZSqlScanner : public TZScanner {
public:
  explicit TZSqlScanner(TDatabaseType DatabaseType = dtUnknown);

  // Statement extraction. CurrPos is 1-based in the buffer; CurrLen is the
  // length of the statement's source span; CurrLen 0 means the text is done.
  QString ExtractStatement(int &CurrPos, qint64 &CurrLen, qint64 &CurrLineNo, int &FirstKeywordPos,
                           int &FirstKeywordLine, bool AdjustLineBreaks);
  QString ExtractStatement(int &CurrPos, qint64 &CurrLen, qint64 &CurrLineNo);
  // The 32-bit form: raises when the length or the line number does not fit.
  QString ExtractStatement(int &CurrPos, int &CurrLen, int &CurrLineNo);

  virtual bool IsNonexecutableStatement(const QString &SQL) const { return false; }

  bool Eof() const { return FEof; }
  bool SkipInitialEmptyLines() const { return FSkipInitialEmptyLines; }
  void SetSkipInitialEmptyLines(bool Value) { FSkipInitialEmptyLines = Value; }
  bool KeepSQLFormatting() const { return FKeepSQLFormatting; }
  void SetKeepSQLFormatting(bool Value) { FKeepSQLFormatting = Value; }
  int StatementExtraDataPos() const { return FStatementExtraDataPos; }
  qint64 StatementExtraDataLen() const { return FStatementExtraDataLen; }
  QString StatementExtraData() const;
  TDatabaseType DatabaseType() const { return FDatabaseType; }

  QString WrapString(const QString &Value) const override;
  QString UnwrapString(const QString &Value) const override;

protected:
  int ScanToken(int &Position, int &LineNo) override;
  virtual int ScanComment(int &Position, int &LineNo);
  virtual int ScanString(int &Position, int &LineNo);
  virtual int ScanWord(int &Position, int &LineNo);
  virtual int ScanSymbol(int &Position, int &LineNo);
  virtual bool IsStatementEnd(TZStatementText &Text, QStringView Token, int TokenType);
  virtual void FinishStatement(QString &Text, QStringView Token, qint64 &CurrLen) {}
  virtual void GetStatementDataEnd(const QString &FirstWord, const QString &LastToken,
                                   qint64 &EndPos) {
    EndPos = -1;
  }
  virtual void StartStatement() {}
  // Reads, from FBufferPos, a run of source that cannot end the statement
  // nor change how the rest of it is read (no statement end, line break,
  // comment or word that the dialect follows), as the token reader would
  // put it into the statement's text; answers its length (0: none). Only
  // asked while the source layout is kept.
  virtual int SkipPlainSource() { return 0; }

  // Readers shared by the dialects; each starts at FBufferPos (the first
  // character of the token) and leaves FBufferPos past the token.
  int ReadLineComment();
  int ReadBlockComment();
  int ReadQuoted(QChar Close, bool Backslash, bool CountLines, int Code);

  bool FEof = false;
  bool FSkipInitialEmptyLines = false;
  bool FKeepSQLFormatting = false;
  int FStatementExtraDataPos = 0;
  qint64 FStatementExtraDataLen = 0;
  TDatabaseType FDatabaseType;
};

class TZMySqlScanner : public TZSqlScanner {
public:
  TZMySqlScanner();

  const QString &Delimiter() const { return FDelimiter; }
  bool IsNonexecutableStatement(const QString &SQL) const override;
  QString WrapString(const QString &Value) const override;
  QString UnwrapString(const QString &Value) const override;
  bool IsIdentQuote(QChar Value) const override { return Value == u'`'; }
  // The session's sql_mode NO_BACKSLASH_ESCAPES: a backslash in a string is
  // a character of its own, so 'C:\' ends where the server ends it.
  void SetNoBackslashEscapes(bool Value) { FNoBackslashEscapes = Value; }

protected:
  int ScanToken(int &Position, int &LineNo) override;
  int ScanComment(int &Position, int &LineNo) override;
  int ScanSymbol(int &Position, int &LineNo) override;
  // A stored program's body keeps its comments; a DELIMITER command sees
  // the line comment that ends it.
  bool IsCommentVisible() const override { return FBlocks.InBlock() || FDelimiterStarted; }
  bool IsStatementEnd(TZStatementText &Text, QStringView Token, int TokenType) override;
  void FinishStatement(QString &Text, QStringView Token, qint64 &CurrLen) override;
  // A statement that was cut by the end of the text and is scanned again
  // (more text arrived) starts from clean block tracking; the delimiter stays.
  void StartStatement() override { ResetTracking(); }
  // The values of a dump's INSERT: numbers, strings, names and punctuation
  // up to the next ";", line break, comment or a word that starts a
  // program, a block of an ALTER or a DELIMITER command.
  int SkipPlainSource() override;

private:
  void ResetTracking();
  void SetDelimiter(const QString &Value);
  // The delimiter a DELIMITER command whose text is given sets; empty for ";".
  QString DelimiterOfCommand(const QString &Text) const;
  // Whether the custom delimiter is spelled from the 1-based position on.
  bool DelimiterAt(int Pos);
  // A word or number that ends where the custom delimiter begins in it.
  int ScanWordBeforeDelimiter(int &Position, int &LineNo);

  bool FProcStarted = false;
  bool FCreateStarted = false;
  // Whether the last two tokens (line breaks counted) were blank (line
  // breaks) or the statement's start: a DELIMITER command stands first.
  bool FPrevBlank = true, FPrevPrevBlank = true;
  bool FPrevAlter = false; // the last significant token was the word ALTER
  // The statement began "ALTER DEFINER": an ALTER EVENT with its definer,
  // whose EVENT follows the account.
  bool FAlterDefiner = false;
  TZCompoundBlocks FBlocks;
  QString FDelimiter;
  QString FTrimmedDelimiter;
  bool FDelimiterStarted = false;
  bool FIsDelimiterStmt = false;
  int FDelimiterPos = 0;
  bool FNoBackslashEscapes = false;
};

class TZPgSqlScanner : public TZSqlScanner {
public:
  TZPgSqlScanner();
  bool AllowDollarQuotedStr() const { return FAllowDollarQuotedStr; }
  void SetAllowDollarQuotedStr(bool Value) { FAllowDollarQuotedStr = Value; }
  QString WrapString(const QString &Value) const override;

protected:
  int ScanComment(int &Position, int &LineNo) override;
  int ScanString(int &Position, int &LineNo) override;

private:
  bool FAllowDollarQuotedStr = false;
};

class TZMsSqlScanner : public TZSqlScanner {
public:
  TZMsSqlScanner();
  bool IsIdentQuote(QChar Value) const override { return Value == u'"' || Value == u'['; }
  QChar GetOutdentQuote(QChar Value) const override { return Value == u'[' ? u']' : Value; }

protected:
  int ScanComment(int &Position, int &LineNo) override;
  bool IsStatementEnd(TZStatementText &Text, QStringView Token, int TokenType) override;

private:
  bool FPrevBracket = false; // "[go]" is a name, not the batch separator
};

class TZIbSqlScanner : public TZSqlScanner {
public:
  TZIbSqlScanner() : TZSqlScanner(dtInterbase) {}
};

class TZOraSqlScanner : public TZSqlScanner {
public:
  TZOraSqlScanner() : TZSqlScanner(dtOracle) {}
};

// The scanner of a dialect; the caller owns it.
TZSqlScanner *CreateScannerByType(TDatabaseType DatabaseType);
