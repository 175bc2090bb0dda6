#pragma once

#include "sqllang/ServerTypes.h"

#include <QFlags>
#include <QString>
#include <QStringView>

#include <array>
#include <string>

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

// The text of a token: a view into the tokenizer's text, so that reading a
// long script makes no string per token. A copy owns its characters (it may
// outlive the tokenizer and its text); where a QString is wanted, the text
// turns into one.
class TTokenText {
public:
  TTokenText() = default;
  TTokenText(const TTokenText &Other) { Assign(Other.FView); }
  TTokenText &operator=(const TTokenText &Other) {
    if (this != &Other)
      Assign(Other.FView);
    return *this;
  }

  // A view into a text the caller keeps unchanged while the token is read.
  void SetView(QStringView View) {
    if (!FOwn.isNull())
      FOwn = QString();
    FView = View;
  }
  void clear() { SetView(QStringView()); }

  QStringView View() const { return FView; }
  QString toString() const { return FOwn.isNull() ? FView.toString() : FOwn; }
  operator QString() const { return toString(); }
  std::string toStdString() const { return toString().toStdString(); }

  qsizetype size() const { return FView.size(); }
  bool isEmpty() const { return FView.isEmpty(); }
  QChar at(qsizetype i) const { return FView.at(i); }
  QChar operator[](qsizetype i) const { return FView[i]; }
  bool startsWith(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return FView.startsWith(s, cs);
  }
  bool startsWith(QLatin1String s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return FView.startsWith(s, cs);
  }
  bool startsWith(QChar c) const { return FView.startsWith(c); }
  bool endsWith(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return FView.endsWith(s, cs);
  }
  bool endsWith(QLatin1String s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return FView.endsWith(s, cs);
  }
  bool endsWith(QChar c) const { return FView.endsWith(c); }
  int compare(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return FView.compare(s, cs);
  }
  int compare(QLatin1String s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return FView.compare(s, cs);
  }
  QString mid(qsizetype Pos, qsizetype Count = -1) const { return toString().mid(Pos, Count); }
  QString toUpper() const { return toString().toUpper(); }
  QString toLower() const { return toString().toLower(); }

  friend bool operator==(const TTokenText &a, QStringView b) { return a.FView == b; }
  friend bool operator==(const TTokenText &a, const QString &b) { return a.FView == b; }
  friend bool operator==(const TTokenText &a, QLatin1String b) { return a.FView == b; }
  friend bool operator==(const TTokenText &a, const char16_t *b) { return a.FView == b; }
  friend bool operator==(const TTokenText &a, QChar b) {
    return a.FView.size() == 1 && a.FView[0] == b;
  }
  friend bool operator==(const TTokenText &a, const TTokenText &b) { return a.FView == b.FView; }
  template <class T> friend bool operator!=(const TTokenText &a, const T &b) { return !(a == b); }

private:
  void Assign(QStringView View) {
    FOwn = View.toString();
    FView = FOwn;
  }

  QString FOwn; // the characters of a copy
  QStringView FView;
};

// One token of a text. Pos is the 1-based position of its first character
// (UTF-16 code units, as QString counts), Length its length in the text.
struct TToken {
  TTokenText Text;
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

  virtual bool IsReservedWord(QStringView word) const;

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
  bool IsDelimChar(QChar c) const {
    const char16_t u = c.unicode();
    return u < 128 ? FDelimAscii[u] : FDelimChars.contains(c);
  }
  bool IsWordChar(QChar c) const { return !IsDelimChar(c) && IsIdentChar(c); }
  void Emit(int start, int end, TTokenTypes types);
  void SetDelimiter(const QString &delimiter);

  TServerType FServerType = sqlUnknown;
  bool FMySql = false;
  TTokenizerOptions FOptions;
  QString FText;
  const QChar *FData = nullptr; // FText's characters
  int FLength = 0;
  int FPos = 0; // 0-based scan position
  TToken FToken;
  QString FDelimChars;
  std::array<bool, 128> FDelimAscii{};
  QString FDelimiter = QStringLiteral(";");
  bool FCustomDelimiter = false; // a DELIMITER command set another terminator
  int FCommentVersion = -1;      // inside a version comment being lexed
  int FExecutableVersion = 0x7fffffff;
  TTokenTypes FPrevTypes; // kinds of the previous significant token
  bool FPrevDot = false;  // ... which was "."
};

// The MySQL and MariaDB tokenizer: backquoted identifiers, "#" and "-- "
// comments, version comments, backslash escapes (unless the session runs
// NO_BACKSLASH_ESCAPES), @variables and the reserved words of both servers.
class TMySQLTokenizer : public TTokenizer {
public:
  explicit TMySQLTokenizer(TTokenizerOptions options = {});
  bool IsReservedWord(QStringView word) const override;
};

// Servers whose reserved-word list holds a word.
enum TReservedIn { riNone = 0, riMySQL = 1, riMariaDB = 2, riBoth = 3 };

// The reserved-word table of MySQL 8.0 and MariaDB 10.11, built once by the
// unit. A word reserved in either server must be quoted as an identifier.
TReservedIn MySqlReservedWordIn(QStringView word);
bool IsMySqlReservedWord(QStringView word);
