#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>

#include <utility>

// A reading position in a list of tokens of a statement text, for the small
// readers of server-written clauses. A token type has `kind` (with the kinds
// Word and Punct) and `text`; past the end the reader sees a default token.
template <class TToken> class TMyTokenCursor {
public:
  explicit TMyTokenCursor(QList<TToken> tokens, int pos = 0)
      : FTokens(std::move(tokens)), FPos(pos) {}
  bool AtEnd() const { return FPos >= FTokens.size(); }
  const TToken &Peek(int ahead = 0) const {
    static const TToken end{};
    return FPos + ahead < FTokens.size() ? FTokens.at(FPos + ahead) : end;
  }
  TToken Next() {
    TToken t = Peek();
    if (FPos < FTokens.size())
      ++FPos;
    return t;
  }
  // The word (any case) or punctuation character at the position.
  bool IsWord(const char *word, int ahead = 0) const {
    const TToken &t = Peek(ahead);
    return t.kind == TToken::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool IsPunct(char c, int ahead = 0) const {
    const TToken &t = Peek(ahead);
    return t.kind == TToken::Punct && t.text == QLatin1Char(c);
  }
  // As IsWord and IsPunct, moving past the token when it is there.
  bool Accept(const char *word) {
    if (!IsWord(word))
      return false;
    ++FPos;
    return true;
  }
  bool AcceptPunct(char c) {
    if (!IsPunct(c))
      return false;
    ++FPos;
    return true;
  }

protected:
  QList<TToken> FTokens;
  int FPos;
};
