#pragma once

#include "sqllang/ServerTypes.h"

#include <QFlags>
#include <QString>

#include <array>

// Kinds a token can have; a token may carry several (a reserved word is also
// a word, a statement terminator is also a delimiter).
enum TTokenType {
  ttWord = 0x0001,             // bare word (identifier or keyword)
  ttReserved = 0x0002,         // a reserved word of the dialect
  ttDelim = 0x0004,            // delimiter or operator
  ttString = 0x0008,           // string literal, quotes included
  ttQuotedIdent = 0x0010,      // quoted identifier, quotes included
  ttNumber = 0x0020,           // numeric literal
  ttComment = 0x0040,          // comment (only when comments are not skipped)
  ttVariable = 0x0080,         // @name or @@name
  ttTerminator = 0x0100,       // the statement terminator (";" or the DELIMITER text)
  ttDelimiterCommand = 0x0200, // a whole "DELIMITER xx" client command line
  ttVersionComment = 0x0400,   // the opening "/*!NNNNN" or closing "*/" of a version comment
  ttEnd = 0x0800               // the end of the text
};
Q_DECLARE_FLAGS(TTokenTypes, TTokenType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTokenTypes)

enum TTokenizerOption {
  toSkipComments = 0x01,           // comments are not returned as tokens
  toNoBackslashEscapes = 0x02,     // the server's sql_mode NO_BACKSLASH_ESCAPES
  toAnsiQuotes = 0x04,             // sql_mode ANSI_QUOTES: "x" is an identifier
  toDelimiterCommands = 0x08,      // recognise the client's DELIMITER command lines
  toVersionCommentAsComment = 0x10 // a "/*!NNNNN ... */" is one comment token
};
Q_DECLARE_FLAGS(TTokenizerOptions, TTokenizerOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTokenizerOptions)

// One token of a text. Pos is the 1-based position of its first character
// (UTF-16 code units, as QString counts), Length its length in the text.
struct TToken {
  QString Text;
  int Pos = 1;
  int Length = 0;
  TTokenTypes TokenType;
  // The version of the "/*!NNNNN" comment the token lies in; -1 outside one,
  // 0 for a comment without a number.
  int CommentVersion = -1;

  bool IsWord() const { return TokenType.testFlag(ttWord); }
  bool IsReserved() const { return TokenType.testFlag(ttReserved); }
  bool IsEnd() const { return TokenType.testFlag(ttEnd); }
  bool IsDelim() const { return TokenType.testFlag(ttDelim); }
  bool InVersionComment() const { return CommentVersion >= 0; }
  // The word in upper case, for keyword comparisons.
  QString UpperText() const { return Text.toUpper(); }
};

// Splits SQL text into tokens, one at a time. The text is given with
// SetText (which reads the first token); NextToken moves on; Token() is the
// current one, and the end of the text is a token of its own (ttEnd). Words
// inside strings, quoted identifiers and comments never come out as words,
// so callers can look for keywords safely. The dialect decides the quote
// characters and comment forms; the MySQL forms are in TMySQLTokenizer.
class TTokenizer {
public:
  TTokenizer();
  TTokenizer(TServerType serverType, TTokenizerOptions options);
  virtual ~TTokenizer();

  // The named constructor the callers know.
  static TTokenizer *CreateExt(TServerType serverType, TTokenizerOptions options);

  void SetText(const QString &text);
  const QString &Text() const { return FText; }

  // Reads the next token; at the end the token stays the end token.
  void NextToken();
  const TToken &Token() const { return FToken; }

  bool SkipComments() const { return FOptions.testFlag(toSkipComments); }
  void SetSkipComments(bool value) { FOptions.setFlag(toSkipComments, value); }
  TTokenizerOptions Options() const { return FOptions; }
  void SetOptions(TTokenizerOptions options) { FOptions = options; }
  TServerType ServerType() const { return FServerType; }

  // Characters that always form a delimiter token of their own, even where
  // they would otherwise belong to a word. Callers may add characters.
  const QString &DelimChars() const { return FDelimChars; }
  void SetDelimChars(const QString &chars);
  void AddDelimChars(const QString &chars);

  // Version comments whose number is above this one are plain comments for
  // this server (the server skips them); by default every one is lexed.
  int ExecutableCommentVersion() const { return FExecutableVersion; }
  void SetExecutableCommentVersion(int version) { FExecutableVersion = version; }

  // The current statement terminator (";" unless a DELIMITER command changed it).
  const QString &Delimiter() const { return FDelimiter; }

  virtual bool IsReservedWord(const QString &word) const;

protected:
  virtual bool IsIdentChar(QChar c) const;

private:
  void Scan();
  bool ScanComment(int &end, int &version) const;
  int ScanQuoted(int start, QChar quote, bool backslash) const;
  int ScanNumber(int start) const;
  int ScanWord(int start) const;
  int ScanOperator(int start) const;
  bool AtLineStart(int pos) const;
  bool IsDelimChar(QChar c) const;
  void Emit(int start, int end, TTokenTypes types);

  TServerType FServerType = sqlUnknown;
  TTokenizerOptions FOptions;
  QString FText;
  int FPos = 0; // 0-based scan position
  TToken FToken;
  QString FDelimChars;
  std::array<bool, 128> FDelimAscii{};
  QString FDelimiter = QStringLiteral(";");
  int FCommentVersion = -1; // inside a version comment being lexed
  int FExecutableVersion = 0x7fffffff;
  TTokenTypes FPrevTypes; // kinds of the previous significant token
  QString FPrevText;
};

// The MySQL and MariaDB tokenizer: backquoted identifiers, "#" and "-- "
// comments, version comments, backslash escapes (unless the session runs
// NO_BACKSLASH_ESCAPES), @variables and the reserved words of both servers.
class TMySQLTokenizer : public TTokenizer {
public:
  explicit TMySQLTokenizer(TTokenizerOptions options = {});
  bool IsReservedWord(const QString &word) const override;
};

// Servers whose reserved-word list holds a word.
enum TReservedIn { riNone = 0, riMySQL = 1, riMariaDB = 2, riBoth = 3 };

// The reserved-word table of MySQL 8.0 and MariaDB 10.11, built once by the
// unit. A word reserved in either server must be quoted as an identifier.
TReservedIn MySqlReservedWordIn(const QString &word);
bool IsMySqlReservedWord(const QString &word);
