#pragma once

#include "sqllang/ServerTypes.h"
#include "sqllang/uTokenizer.h"

#include <QString>

enum TBigTokenType {
  btEOF,     // the end of the text
  btKeyword, // a clause keyword; "GROUP BY", "ORDER BY" and the like are one token
  btOther,   // names (qualified names joined: `db`.`t`, t.*), operators, literals
  btBracket  // a whole parenthesised part, sub-queries included
};

// The clause a big token belongs to.
enum TTokenSection {
  tsNone,
  tsSelect,
  tsFrom, // FROM and the joins of the FROM clause
  tsWhere,
  tsGroupBy,
  tsHaving,
  tsOrderBy,
  tsLimit,
  tsInto,
  tsSet,
  tsValues,
  tsUpdate,
  tsInsert,
  tsDelete,
  tsOther
};

struct TBigToken {
  QString Text;
  TBigTokenType TokenType = btEOF;
  TTokenSection Section = tsNone;
  int Pos = 1; // 1-based position of the first character
  int Length = 0;
};

// Reads a statement as "big tokens": clause keywords, whole qualified names
// and whole parenthesised parts, each with the clause it lies in. Enough to
// find the table after FROM or the clauses of a SELECT without parsing SQL;
// comments are skipped, strings and quoted names are never keywords.
class TSimpleSqlParser {
public:
  explicit TSimpleSqlParser(TServerType serverType = sqlMySQL);
  virtual ~TSimpleSqlParser();

  void SetText(const QString &text);
  const QString &Text() const { return FText; }

  // Moves to the next big token; false once the end is reached.
  bool NextRec();
  const TBigToken &Token() const { return FToken; }
  // The big token after the current one (btEOF at the end).
  const TBigToken &NextToken() const { return FNext; }

  // The table name that follows FROM (as written, quotes kept); empty when
  // the statement has no FROM or a sub-query follows it.
  static QString TableNameAfterFrom(const QString &sql, TServerType serverType = sqlMySQL);

private:
  TBigToken ReadBigToken();

  TServerType FServerType;
  TTokenizer *FTokenizer;
  QString FText;
  TBigToken FToken;
  TBigToken FNext;
  TTokenSection FSection = tsNone;
  bool FStarted = false;
};

// The parser the data frame uses; MySQL text by default.
class TSimplePgSQlParser : public TSimpleSqlParser {
public:
  using TSimpleSqlParser::TSimpleSqlParser;
};
