#pragma once

// The SQL scanners: token rules of SQL text and the cutting of a script into
// statements. The MySQL scanner follows the server's own rules (quoting,
// comments, executable comments, DELIMITER commands and compound-statement
// blocks of stored programs); the batch executor and the script parser use it.

#include "dataaccess/components/ZScanner.h"
#include "dataaccess/components/ZTableInfo.h"

#include <QStringList>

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
  int ScanToken(int &Position, int &LineNo, QString &Token) override;
  virtual int ScanComment(int &Position, int &LineNo, QString &Token);
  virtual int ScanString(int &Position, int &LineNo, QString &Token);
  virtual int ScanWord(int &Position, int &LineNo, QString &Token);
  virtual int ScanSymbol(int &Position, int &LineNo, QString &Token);
  virtual bool IsStatementEnd(QString &Text, const QString &Token, int TokenType);
  virtual void FinishStatement(QString &Text, const QString &Token, qint64 &CurrLen) {}
  virtual void GetStatementDataEnd(const QString &FirstWord, const QString &LastToken,
                                   qint64 &EndPos) {
    EndPos = -1;
  }
  virtual void StartStatement() {}

  // Readers shared by the dialects; each starts at FBufferPos (the first
  // character of the token) and leaves FBufferPos past the token.
  int ReadLineComment(QString &Token);
  int ReadBlockComment(QString &Token);
  int ReadQuoted(QChar Close, bool Backslash, bool CountLines, int Code, QString &Token);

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

protected:
  int ScanComment(int &Position, int &LineNo, QString &Token) override;
  int ScanString(int &Position, int &LineNo, QString &Token) override;
  int ScanSymbol(int &Position, int &LineNo, QString &Token) override;
  bool IsCommentVisible() const override { return !FBlockLabels.isEmpty(); }
  bool IsStatementEnd(QString &Text, const QString &Token, int TokenType) override;
  void FinishStatement(QString &Text, const QString &Token, qint64 &CurrLen) override;
  // A statement that was cut by the end of the text and is scanned again
  // (more text arrived) starts from clean block tracking; the delimiter stays.
  void StartStatement() override { ResetTracking(); }

private:
  void ResetTracking();

  bool FProcStarted = false;
  bool FCreateStarted = false;
  QString FPrevToken, FPrevPrevToken;
  QStringList FBlockLabels;
  int FCaseDepth = 0; // open CASE expressions and statements inside a stored program
  QString FDelimiter;
  bool FDelimiterStarted = false;
  bool FIsDelimiterStmt = false;
  int FDelimiterPos = 0;
};

class TZPgSqlScanner : public TZSqlScanner {
public:
  TZPgSqlScanner();
  bool AllowDollarQuotedStr() const { return FAllowDollarQuotedStr; }
  void SetAllowDollarQuotedStr(bool Value) { FAllowDollarQuotedStr = Value; }
  QString WrapString(const QString &Value) const override;

protected:
  int ScanComment(int &Position, int &LineNo, QString &Token) override;
  int ScanString(int &Position, int &LineNo, QString &Token) override;

private:
  bool FAllowDollarQuotedStr = false;
};

class TZMsSqlScanner : public TZSqlScanner {
public:
  TZMsSqlScanner();
  bool IsIdentQuote(QChar Value) const override { return Value == u'"' || Value == u'['; }
  QChar GetOutdentQuote(QChar Value) const override { return Value == u'[' ? u']' : Value; }

protected:
  int ScanComment(int &Position, int &LineNo, QString &Token) override;
  bool IsStatementEnd(QString &Text, const QString &Token, int TokenType) override;

private:
  QString FPrevToken;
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
