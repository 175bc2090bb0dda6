#pragma once

#include "platform/rtl/SysUtils.h"

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

// The query builder's SQL tokenizer and the dialect's lexical rules: word
// lists, operators, how names and string literals are quoted. A dialect
// derives from TQBSQLScanner and overrides the virtual rules.

enum TTokenKind {
  tkKeyword,
  tkFunction,
  tkDelim,
  tkInteger,
  tkFloat,
  tkString,
  tkQuote,
  tkSpace,
  tkEol,
  tkEnd,
  tkIdent,
  tkOperation,
  tkComparison,
  tkBoolean,
  tkSpecial,
  // A constant the parser keeps as written: a hexadecimal or bit number
  // (0x41, 0b01) or a quoted text with a prefix (x'41', b'01', N'text').
  tkLiteral
};

// A set of token kinds, value n in bit n.
class TTokenKinds {
public:
  constexpr TTokenKinds() = default;
  constexpr TTokenKinds(std::initializer_list<TTokenKind> kinds) {
    for (TTokenKind k : kinds)
      FBits |= quint16(1u << k);
  }
  constexpr bool Has(TTokenKind k) const { return FBits & (1u << k); }
  constexpr bool Meets(TTokenKinds other) const { return FBits & other.FBits; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(TTokenKind k) { FBits |= quint16(1u << k); }
  constexpr void Exclude(TTokenKind k) { FBits &= quint16(~(1u << k)); }
  constexpr quint16 Bits() const { return FBits; }
  constexpr bool operator==(const TTokenKinds &) const = default;
  constexpr bool operator==(TTokenKind k) const { return FBits == (1u << k); }

private:
  quint16 FBits = 0;
};

class TVantixCharacter {
public:
  static bool IsAlpha(QChar C) { return C.isLetter(); }
  static bool IsDigit(QChar C) { return C.isDigit(); }
  static bool InArray(QChar C, const QString &Chars) { return Chars.contains(C); }
};

class EQBScannerError : public Exception {
public:
  using Exception::Exception;
};

// Text the scanner reads but the builder cannot hold, refused with the
// parser's message of that code at the place it stands.
class EQBScannerRefusal : public EQBScannerError {
public:
  EQBScannerRefusal(int Code, const QString &Token, int LineNo, int LinePos)
      : EQBScannerError(Token), Code(Code), Token(Token), LineNo(LineNo), LinePos(LinePos) {}
  int Code;
  QString Token;
  int LineNo, LinePos;
};

// Position and quote bookkeeping of a scanner.
class TQBScanner {
public:
  TQBScanner();
  virtual ~TQBScanner();

  int Position() const { return FPosition; }
  int PrevPosition() const { return FPrevPosition; }
  void SetPrevPosition(int Value) { FPrevPosition = Value; }
  const QString &Expression() const { return FExpression; }
  void SetExpression(const QString &Value);
  const QString &Token() const { return FToken; }
  QString TokenPlus() { return GetTokenPlus(); }
  int Level() const { return FLevel; }
  bool InQuote() const { return FInQuote; }

  virtual bool IsAlphaChar(QChar Ch) const;
  virtual bool IsDelimiter(QChar Ch) const;
  virtual bool IsDigitChar(QChar Ch) const;
  virtual bool IsQuote(QChar Ch) const;
  virtual bool IsSpace(QChar Ch) const;
  virtual QString GetTokenPlus() = 0;
  virtual bool IsOpenBracket(QChar Ch) const;
  virtual bool IsCloseBracket(QChar Ch) const;
  virtual void Reset();
  QString GetFirstToken();
  virtual QString GetNextToken() = 0;
  virtual QChar GetQuotePair(QChar Quote) const;
  virtual void MoveBy(int Offset);

protected:
  // A character that opens or closes a quoted text.
  virtual bool IsQuoteChar(QChar Ch) const { return IsQuote(Ch); }

  // The character at a 1-based position, #0 outside the text.
  QChar At(int Pos) const { return Pos >= 1 && Pos <= FExprLen ? FExpression[Pos - 1] : QChar(); }

  QString FExpression;
  int FPrevPosition = 0;
  int FPosition = 1;
  int FExprLen = 0;
  QString FToken;
  int FLevel = 0;
  bool FInQuote = false;
  QChar FPrevQuote;
};

class TQBSQLScanner : public TQBScanner {
public:
  TQBSQLScanner();
  ~TQBSQLScanner() override;
  // Word lists and defaults are loaded here, after construction, so that a
  // dialect's comma texts take part (virtual calls from a constructor would
  // reach the base only).
  void Init();

  TTokenKinds TokenKind() const { return FTokenKind; }
  TTokenKinds TokenPlusKind();
  // The quote character that enclosed the current token (#0 for a bare one).
  QChar TokenQuote() const { return FTokenQuote; }

  QStringList Functions() const { return FFunctions.Items; }
  void SetFunctions(const QStringList &V) { FFunctions.Set(V); }
  QStringList Keywords() const { return FKeywords.Items; }
  void SetKeywords(const QStringList &V) { FKeywords.Set(V); }
  QStringList Qualifiers() const { return FQualifiers.Items; }
  void SetQualifiers(const QStringList &V) { FQualifiers.Set(V); }
  QStringList Predicates() const { return FPredicates.Items; }
  void SetPredicates(const QStringList &V) { FPredicates.Set(V); }
  QStringList Operations() const { return FOperations.Items; }
  void SetOperations(const QStringList &V) { FOperations.Set(V); }
  QStringList ComplexOperators() const { return FComplexOperators.Items; }
  void SetComplexOperators(const QStringList &V) { FComplexOperators.Set(V); }
  QStringList CompareOperators() const { return FCompareOperators.Items; }
  void SetCompareOperators(const QStringList &V) { FCompareOperators.Set(V); }
  QStringList JoinOperators() const { return FJoinOperators.Items; }
  void SetJoinOperators(const QStringList &V) { FJoinOperators.Set(V); }

  int LineNo() const { return FLineNo; }
  int LinePos() const { return FLinePos; }
  int PrevLineNo() const { return FPrevLineNo; }
  void SetPrevLineNo(int V) { FPrevLineNo = V; }
  int PrevLinePos() const { return FPrevLinePos; }
  void SetPrevLinePos(int V) { FPrevLinePos = V; }
  virtual bool ProcessAliases() const { return FProcessAliases; }
  void SetProcessAliases(bool V) { FProcessAliases = V; }
  virtual bool QuoteIdentifiers() const { return FQuoteIdentifiers; }
  void SetQuoteIdentifiers(bool V) { FQuoteIdentifiers = V; }
  virtual QChar IdentQuote() const { return QLatin1Char('"'); }
  virtual QChar StringQuote() const { return QLatin1Char('\''); }
  int SpacesSkipped() const { return FSpacesSkipped; }

  virtual QString CommaKeywords() const;
  virtual QString CommaFunctions() const;
  virtual QString CommaOperations() const;
  virtual QString CommaComplexOperators() const;
  virtual QString CommaCompareOperators() const;
  virtual QString CommaJoinOperators() const;
  virtual QString CommaQualifiers() const;
  virtual QString CommaPredicates() const;

  virtual bool IsOperation(const QString &S) const { return FOperations.Has(S); }
  // A word operator that NOT before it negates ("NOT REGEXP").
  virtual bool IsNegatedOperation(const QString &) const { return false; }
  virtual bool IsComplexOperator(const QString &S) const { return FComplexOperators.Has(S); }
  virtual bool IsCompareOperator(const QString &S) const { return FCompareOperators.Has(S); }
  virtual bool IsIdentChar(QChar Ch) const;
  virtual bool IsIdent(const QString &S) const;
  virtual bool IsNumber(const QString &S) const;
  virtual bool IsBoolean(const QString &S) const;
  virtual bool IsKeyword(const QString &S) const { return FKeywords.Has(S); }
  virtual bool IsFunction(const QString &S) const { return FFunctions.Has(S); }
  bool IsQualifier(const QString &S) const { return FQualifiers.Has(S); }
  // A bare word that the dialect reads as a value, not as a name.
  virtual bool IsValueWord(const QString &) const { return false; }
  // A keyword (in capitals) that is also the name of a function, called
  // where a bracket follows it.
  virtual bool IsCallWord(const QString &) const { return false; }
  // FULL [OUTER] JOIN is a join of the dialect; without it FULL is a name.
  virtual bool HasFullJoin() const { return true; }
  // A keyword the dialect's server keeps for its syntax: it names nothing
  // unquoted. Every keyword here; a dialect may know better.
  virtual bool IsReservedWord(const QString &S) const { return IsKeyword(S); }
  bool IsPredicate(const QString &S) const { return FPredicates.Has(S); }
  // Whether the quote character Ch closes the text opened by Quote, given
  // the token read so far and the character after Ch.
  virtual bool IsQuoteEnd(QChar Ch, const QString &Token, QChar NextCh, QChar Quote) const;
  // Whether a line comment starts at the 1-based position: "--" here. A
  // comment opened by "-" takes two characters, any other one.
  virtual bool IsLineCommentAt(int Pos) const;
  // Whether a "/*" inside a block comment opens one more that must be
  // closed first.
  virtual bool NestsComments() const { return true; }
  // The opening of a comment whose text the server runs as part of the
  // statement, standing at the 1-based position ("/*!" of the MySQL
  // dialect); empty for an ordinary comment.
  virtual QString RunCommentAt(int Pos) const;
  // A word that, written right before a quoted text, makes one constant
  // with it (x'41', b'01', N'text'): here X, B and N in either case.
  virtual bool IsLiteralPrefix(const QString &Word) const;
  // Whether the text A written right before the text B would be read as
  // something else than these two tokens (a comment, a longer operator),
  // so that a space must stand between them.
  bool RunsTogether(const QString &A, const QString &B) const;

  virtual void InitBooleans();
  virtual QString QuoteDottedIdent(const QString &S, bool InQuote) const;
  virtual bool NeedQuotes(const QString &Ident) const;
  virtual QString ProcessName(const QString &S) const;
  virtual QString QuoteName(const QString &S) const;
  // An alias as written: quoted as a name where the dialect quotes aliases,
  // else as it stands unless it would not read back as one name.
  QString AliasName(const QString &S) const;
  // The current quoted name token written again: a name that came with a
  // dot is quoted already, any other is the bare name and quoted as needed.
  virtual QString QuoteTokenName(const QString &Token) const;
  // The current token is a quoted name with a dot, given quoted again.
  bool TokenRequoted() const;
  // Whether a bare name (no quotes of its own) needs quotes.
  bool NeedQuotesBare(const QString &Ident) const;
  virtual QString QuoteStr(const QString &S) const;
  virtual bool IsIdentQuote(QChar Ch) const { return Ch == QLatin1Char('"'); }
  virtual bool IsJoinOperator(const QString &S) const { return FJoinOperators.Has(S); }
  virtual QString ProcessIdent(const QString &S) const;

  QString GetBooleans(bool Value) const { return Value ? FBoolTrue : FBoolFalse; }
  void SetBooleans(bool Value, const QString &S) { (Value ? FBoolTrue : FBoolFalse) = S; }

  // The whole reading state, for reading ahead and giving tokens back.
  struct TScanState {
    QString Token;
    int Position = 1, Level = 0, LineNo = 1, LinePos = 1, LineStart = 1, SpacesSkipped = 0;
    int QuoteStart = 1, QuoteLineNo = 1, QuoteLineStart = 1, TokenLineNo = 1, TokenLineStart = 1;
    int TokenStart = 1;
    bool InQuote = false, EmptyString = false;
    QChar PrevQuote, TokenQuote;
    TTokenKinds Kind;
    QList<bool> BracketCalls;
    int CaseDepth = 0;
  };
  // The current token is read as a name, whatever word it is.
  void TakeAsName() { FTokenKind = TTokenKinds{tkIdent}; }
  TScanState SaveState() const;
  void RestoreState(const TScanState &State);
  // 1-based position of the current token's first character (for a quoted
  // token, of its text inside the quotes).
  int TokenStart() const { return FTokenStart; }
  // Line and column of the current token's first character, counted like
  // LineNo and LinePos (a token may run over line breaks: a quoted text).
  int TokenLineNo() const { return FTokenLineNo; }
  int TokenColumn() const {
    return FTokenStart - FTokenLineStart + 1 + (FTokenLineNo == FPrevLineNo + 1 ? FPrevLinePos : 0);
  }

  QString GetNextToken() override;
  QString GetTokenPlus() override;
  void Reset() override;
  void MoveBy(int Offset) override;

protected:
  bool IsQuoteChar(QChar Ch) const override { return IsQuote(Ch) || IsIdentQuote(Ch); }
  bool IsLineBreakAt(int Pos) const;
  // A value is due after the token of those kinds: an operator, a "(" or
  // ",", a word such as WHEN, THEN or AND.
  bool ExpectsOperand(const QString &Token, TTokenKinds Kind) const;
  // The word JOIN or OUTER starts at Pos.
  bool IsJoinWordAt(int Pos) const;
  // Consumes the line break at FPosition (CR LF, or LF alone).
  void PassLineBreak();
  void UpdateLinePos();

  // A sorted, case-insensitive word list.
  struct TWordList {
    QStringList Items;
    QStringList UpperItems;
    QSet<QString> Upper;
    // The first characters of the items, upper-cased: a quick test before
    // the prefix search of an operator.
    QSet<QChar> FirstUpper;
    // Every beginning of an item (as it is and upper-cased).
    QSet<QString> Prefixes, UpperPrefixes;
    void Set(const QStringList &V);
    void Load(const QString &CommaText);
    bool Has(const QString &S) const { return Upper.contains(S.toUpper()); }
    bool HasUpper(const QString &UpperS) const { return Upper.contains(UpperS); }
  };

  TTokenKinds FTokenKind;
  TTokenKinds FTokenKindPlus;
  TWordList FKeywords, FFunctions, FComplexOperators, FCompareOperators, FJoinOperators;
  int FLineNo = 1;
  int FLinePos = 1;
  int FPrevLineNo = 0;
  int FPrevLinePos = 0;
  int FSpacesSkipped = 0;
  bool FEmptyString = false;
  bool FQuoteIdentifiers = true;
  TWordList FOperations;
  bool FProcessAliases = false;
  QString FBoolTrue, FBoolFalse;
  TWordList FQualifiers, FPredicates;
  // Position of the first character of the current line.
  int FLineStart = 1;
  QChar FTokenQuote;
  int FTokenStart = 1;
  // Where the open quote opened: an unterminated text is reported there.
  int FQuoteStart = 1, FQuoteLineNo = 1, FQuoteLineStart = 1;
  int FTokenLineNo = 1, FTokenLineStart = 1;
  // For every bracket open, from the outermost: it opened a call's
  // arguments (it came right after a name, "CAST(").
  QList<bool> FBracketCalls;
  // CASE words read and not closed by their END yet.
  int FCaseDepth = 0;

private:
  QString ReadOneToken(TTokenKinds &Kind);
  bool MatchOperator(const TWordList &List, bool Upper, QString &Text) const;
  void SkipBlockComment();
  // A number beginning at FPosition with its end (one past) and kind: a
  // decimal with a fraction or an exponent, or a hexadecimal or bit
  // number; false for anything else (plain digits included).
  bool ReadNumber(int &End, TTokenKinds &Kind) const;
  // The quoted text opening at FPosition, read to its closing quote, with
  // line breaks counted; false (nothing moved) when it is never closed.
  bool ReadQuotedConstant(QString &Text);
};
