/*
 * Turns the tokenizer's flagged tokens into plain LEX_ codes for a caller that pulls them one at a
 * time. Start loads a text, then each Get classifies the tokenizer's current token. The setters
 * pass the server version and quoting options on to the tokenizer.
 */
#include "sqllang/MyLexer.h"

TMyLexer::TMyLexer() : FTokenizer(toSkipComments) {}

void TMyLexer::SetVersion(int version) {
  FVersion = version;
  FTokenizer.SetExecutableCommentVersion(version);
}

void TMyLexer::SetNoBackslashEscapes(bool value) {
  TTokenizerOptions o = FTokenizer.Options();
  o.setFlag(toNoBackslashEscapes, value);
  FTokenizer.SetOptions(o);
}

void TMyLexer::SetAnsiQuotes(bool value) {
  TTokenizerOptions o = FTokenizer.Options();
  o.setFlag(toAnsiQuotes, value);
  FTokenizer.SetOptions(o);
}

void TMyLexer::Start(const QString &text) {
  FStarted = false;
  FTokenizer.SetText(text);
  FLexType = LEX_EOF;
  FTokStart = FTokEnd = 1;
  FInComment = false;
}

int TMyLexer::Get() {
  // The first Get after Start must not advance, or the first token would be lost.
  if (FStarted)
    FTokenizer.NextToken();
  FStarted = true;
  Classify();
  return FLexType;
}

void TMyLexer::Classify() {
  const TToken &t = FTokenizer.Token();
  FTokStart = t.Pos;
  FTokEnd = t.Pos + t.Length;
  FInComment = t.InVersionComment();
  const TTokenTypes k = t.TokenType;
  // Order matters: a token flagged both ttReserved and ttWord becomes a keyword.
  if (k.testFlag(ttEnd))
    FLexType = LEX_EOF;
  else if (k.testFlag(ttReserved))
    FLexType = LEX_KEYWORD;
  else if (k.testFlag(ttWord) || k.testFlag(ttQuotedIdent))
    FLexType = LEX_IDENT;
  else if (k.testFlag(ttString))
    FLexType = LEX_STRING;
  else if (k.testFlag(ttNumber))
    FLexType = LEX_NUMBER;
  else if (k.testFlag(ttVariable))
    FLexType = LEX_VARIABLE;
  else
    FLexType = LEX_DELIM;
}
