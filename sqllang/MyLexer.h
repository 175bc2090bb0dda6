#pragma once

#include "sqllang/uTokenizer.h"

#include <QString>

#include <climits>

// Token kinds of TMyLexer (FLexType).
constexpr int LEX_EOF = 0;
constexpr int LEX_DELIM = 1;  // operator or punctuation, including "@" and ";"
constexpr int LEX_STRING = 2; // 'text' or "text", quotes included
constexpr int LEX_NUMBER = 3;
constexpr int LEX_VARIABLE = 4; // @name, @@name
constexpr int LEX_KEYWORD = 6;  // a reserved word
constexpr int LEX_IDENT = 7;    // a bare or backquoted identifier (quotes kept)

// The token stream under the script parser: one statement's text, comments
// skipped, with the MySQL version comments "/*!NNNNN ... */" (and MariaDB's
// "/*M!NNNNNN ... */") read as SQL when FVersion reaches their number, and
// skipped otherwise. FInComment tells that the current token lies inside
// such a comment. Positions are 1-based; FTokEnd is the position just after
// the token, so that FTokEnd - FTokStart is its length. At the end of the
// text FTokStart and FTokEnd are one past the last character.
class TMyLexer {
public:
  TMyLexer();

  void Start(const QString &text);
  int Get();
  QString Value() const { return FTokenizer.Token().Text; }

  int LexType() const { return FLexType; }
  int TokStart() const { return FTokStart; }
  int TokEnd() const { return FTokEnd; }
  bool InComment() const { return FInComment; }
  // The version of the comment the token lies in (0 without a number, -1 outside one).
  int CommentVersion() const { return FTokenizer.Token().CommentVersion; }

  int Version() const { return FVersion; }
  // The server version; INT_MAX (the default) lets every versioned part count.
  void SetVersion(int version);

  // The session's sql_mode, when it changes how strings and quotes read.
  void SetNoBackslashEscapes(bool value);
  void SetAnsiQuotes(bool value);

private:
  void Classify();

  TMySQLTokenizer FTokenizer;
  bool FStarted = false;
  int FLexType = LEX_EOF;
  int FTokStart = 1;
  int FTokEnd = 1;
  bool FInComment = false;
  int FVersion = INT_MAX;
};
