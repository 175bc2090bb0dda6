#pragma once

#include "querybuilder/core/QBParser.h"

// The MySQL dialect of the query builder: backquoted names, backslash
// escapes in quoted text, MySQL's word lists and operators, the select
// options, DISTINCTROW and LIMIT.

enum TQBMySQLSelectOption {
  mysoStraightJoin,
  mysoSQLSmallResult,
  mysoSQLBigResult,
  mysoSQLBufferResult,
  mysoHighPriority,
  mysoSQLCache,
  mysoSQLNoCache,
  mysoSQLCalcFoundRows
};
enum TQBMySQLFilter { myfoNone, myfoDistinct, myfoDistinctRow, myfoAll };

// A set of select options, option n in bit n.
class TQBMySQLSelectOptions {
public:
  constexpr TQBMySQLSelectOptions() = default;
  constexpr TQBMySQLSelectOptions(std::initializer_list<TQBMySQLSelectOption> options) {
    for (TQBMySQLSelectOption o : options)
      FBits |= quint8(1u << o);
  }
  constexpr bool Has(TQBMySQLSelectOption o) const { return FBits & (1u << o); }
  constexpr void Include(TQBMySQLSelectOption o) { FBits |= quint8(1u << o); }
  constexpr bool operator==(const TQBMySQLSelectOptions &) const = default;
  constexpr quint8 Bits() const { return FBits; }

private:
  quint8 FBits = 0;
};

class TQBMySQLScanner : public TQBSQLScanner {
public:
  bool IsQuoteEnd(QChar Ch, const QString &Token, QChar NextCh, QChar Quote) const override;
  // "#" starts a comment to the end of the line, also right after a word;
  // "--" only before a blank, a control character or the end of the text:
  // 1--1 is one minus minus one.
  bool IsLineCommentAt(int Pos) const override;
  // The server ends a comment at its first "*/" and runs the text of
  // "/*!" and "/*M!" comments.
  bool NestsComments() const override { return false; }
  QString RunCommentAt(int Pos) const override;
  // Also a character set written right before its text: _latin1'abc'.
  bool IsLiteralPrefix(const QString &Word) const override;
  QChar IdentQuote() const override { return QLatin1Char('`'); }
  bool ProcessAliases() const override { return QuoteIdentifiers(); }
  QString CommaKeywords() const override;
  QString CommaFunctions() const override;
  QString CommaCompareOperators() const override;
  void InitBooleans() override {}
  bool NeedQuotes(const QString &Ident) const override;
  bool IsIdentQuote(QChar Ch) const override { return Ch == QLatin1Char('`'); }
  QString QuoteName(const QString &S) const override;
  QString QuoteTokenName(const QString &Token) const override;
  QString ProcessName(const QString &S) const override;
  QString QuoteStr(const QString &S) const override;
  bool IsValueWord(const QString &S) const override;
  bool IsCallWord(const QString &S) const override;
  bool HasFullJoin() const override { return false; }
  bool IsReservedWord(const QString &S) const override;
  // Also the word operators DIV, MOD, REGEXP and RLIKE ("a DIV 2", "a MOD
  // 2", "s REGEXP '^x'"); MOD before a bracket is the function.
  bool IsOperation(const QString &S) const override;
  // REGEXP and RLIKE after NOT ("s NOT REGEXP '^x'").
  bool IsNegatedOperation(const QString &S) const override;
  // A name in backquotes with every inner backquote doubled.
  static bool IsWellQuoted(const QString &S);
};

class TQBMySelectParser;

class TQBMySQLOptions : public TPersistent {
public:
  explicit TQBMySQLOptions(TQBSelectParser *AParser = nullptr) : FParser(AParser) {}
  TQBMySQLFilter Filter() const { return FFilter; }
  void SetFilter(TQBMySQLFilter V) { FFilter = V; }
  // The numbers of LIMIT, as large as the server takes them.
  quint64 LimitOffset() const { return FLimitOffset; }
  void SetLimitOffset(quint64 V) { FLimitOffset = V; }
  quint64 LimitRows() const { return FLimitRows; }
  void SetLimitRows(quint64 V) { FLimitRows = V; }
  // The statement had a LIMIT clause (LIMIT 0 included).
  bool LimitGiven() const { return FLimitGiven; }
  void SetLimitGiven(bool V) { FLimitGiven = V; }
  TQBMySQLSelectOptions SelectOptions() const { return FSelectOptions; }
  void SetSelectOptions(TQBMySQLSelectOptions V) { FSelectOptions = V; }
  TQBSelectParser *Parser() const { return FParser; }
  QString OptionsScript() const;
  QString FilterScript() const;
  QString LimitScript() const;
  void Clear();
  void Assign(TPersistent *Source) override;

private:
  QString Keyword(const QString &S) const;
  quint64 FLimitRows = 0;
  quint64 FLimitOffset = 0;
  TQBMySQLSelectOptions FSelectOptions;
  TQBMySQLFilter FFilter = myfoNone;
  TQBSelectParser *FParser;
  bool FLimitGiven = false;
};

class TQBMySelectParser : public TQBSelectParser {
public:
  explicit TQBMySelectParser(TQBQueryPage *AParent = nullptr);
  ~TQBMySelectParser() override;

  TQBMySQLOptions *MySQLOptions() const { return FMySQLOptions.get(); }
  void SetMySQLOptions(TQBMySQLOptions *Value);

  std::unique_ptr<TQBSQLScanner> CreateScanner() override;
  QString CommaAggregates() const override;
  QString GetExpression() override;
  void InitOperators() override;
  bool Distinct() const override { return FMySQLOptions->Filter() == myfoDistinct; }
  void SetDistinct(bool Value) override;
  bool CaseSensitiveIdentifiers() const override { return false; }
  // Whether the server keeps the letter case of table names (and so of
  // their aliases): "Item" and "item" are then two tables. Without an
  // answer they are one.
  std::function<bool()> TableNamesKeepCase;
  bool CaseSensitiveTableNames() const override {
    return TableNamesKeepCase && TableNamesKeepCase();
  }
  bool AllowConstJoins() const override { return true; }
  void ClearModel() override;
  bool IsFullOuterJoinSupported() const override { return false; }
  // "t STRAIGHT_JOIN u ON ..." is an inner join, its order kept by the
  // select option STRAIGHT_JOIN for the whole statement.
  bool ReadOrderedJoin() override;
  bool HasRowLimit() const override { return FMySQLOptions->LimitGiven(); }

protected:
  void DoSelect() override;
  void DoAppendix() override;
  // The select options and one filter word, in any order, as the server
  // reads them before the first column.
  void ProcessSelectOptions();
  bool ProcessFilter();

private:
  // The select option the current token spells unquoted, or -1.
  int TokOption() const;

  std::unique_ptr<TQBMySQLOptions> FMySQLOptions;
};
