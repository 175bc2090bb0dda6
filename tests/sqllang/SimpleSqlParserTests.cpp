/*
 * Checks how the tokenizer cuts SQL into big tokens, gives each one a section and finds the table
 * after FROM, by comparing results with fixed strings. The two stateful tests share one protocol:
 * SetText loads a statement, NextRec moves on, and Token and NextToken are read between the moves.
 * TableNameAfterFrom is static and takes the text directly.
 */
#include "sqllang/SimpleSqlParser.h"

#include "tests/sqllang/SqlTestSession.h"

#include <gtest/gtest.h>

TEST(SimpleSqlParser, FindsTheTableAfterFrom) {
  // A FROM inside a string, a comment or backquotes must not count: the third case passes two such
  // decoys before it yields db.t1. A subquery in place of the table and a missing FROM both give
  // empty text. Backquotes stay in the result.
  const QList<QPair<QString, QString>> cases = {
      {"SELECT * FROM customers", "customers"},
      {"select a, b from `shop`.`order items` o where x = 'FROM t'", "`shop`.`order items`"},
      {"SELECT 'FROM x' AS f /* FROM y */ FROM db.t1 LIMIT 5", "db.t1"},
      {"SELECT LEFT(name, 2), REPLACE(a, 'x', 'y') FROM t", "t"},
      {"DELETE FROM `log` WHERE id = 1", "`log`"},
      {"SELECT * FROM (SELECT 1) AS s", ""},
      {"SELECT 1", ""},
      {"SELECT `from` FROM `select`", "`select`"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TSimpleSqlParser::TableNameAfterFrom(c.first), c.second) << c.first.toStdString();
}

TEST(SimpleSqlParser, GivesBigTokensWithTheirSections) {
  TSimplePgSQlParser parser;
  parser.SetText(
      QStringLiteral("SELECT a.b, (SELECT MAX(x) FROM y) m FROM t LEFT OUTER JOIN u ON t.id = u.id "
                     "WHERE c > 1 GROUP BY a.b ORDER BY 1 DESC LIMIT 10"));
  QStringList seen;
  while (parser.NextRec()) {
    const TBigToken &t = parser.Token();
    // Operators, names, commas and numbers all fold into 'O'; only keywords and brackets are told
    // apart.
    const char kind = t.TokenType == btKeyword ? 'K' : t.TokenType == btBracket ? 'B' : 'O';
    // The token text goes in last, so a percent sign inside it cannot be taken for a later marker.
    seen << QStringLiteral("%1:%2:%3").arg(QLatin1Char(kind)).arg(int(t.Section)).arg(t.Text);
  }
  EXPECT_EQ(parser.Token().TokenType, btEOF);
  // A keyword already carries the section it opens, and the FROM inside the bracket changes
  // nothing outside it.
  const QStringList expected = {
      QStringLiteral("K:%1:SELECT").arg(tsSelect),
      QStringLiteral("O:%1:a.b").arg(tsSelect),
      QStringLiteral("O:%1:,").arg(tsSelect),
      QStringLiteral("B:%1:(SELECT MAX(x) FROM y)").arg(tsSelect),
      QStringLiteral("O:%1:m").arg(tsSelect),
      QStringLiteral("K:%1:FROM").arg(tsFrom),
      QStringLiteral("O:%1:t").arg(tsFrom),
      QStringLiteral("K:%1:LEFT OUTER JOIN").arg(tsFrom),
      QStringLiteral("O:%1:u").arg(tsFrom),
      QStringLiteral("K:%1:ON").arg(tsFrom),
      QStringLiteral("O:%1:t.id").arg(tsFrom),
      QStringLiteral("O:%1:=").arg(tsFrom),
      QStringLiteral("O:%1:u.id").arg(tsFrom),
      QStringLiteral("K:%1:WHERE").arg(tsWhere),
      QStringLiteral("O:%1:c").arg(tsWhere),
      QStringLiteral("O:%1:>").arg(tsWhere),
      QStringLiteral("O:%1:1").arg(tsWhere),
      QStringLiteral("K:%1:GROUP BY").arg(tsGroupBy),
      QStringLiteral("O:%1:a.b").arg(tsGroupBy),
      QStringLiteral("K:%1:ORDER BY").arg(tsOrderBy),
      QStringLiteral("O:%1:1").arg(tsOrderBy),
      QStringLiteral("O:%1:DESC").arg(tsOrderBy),
      QStringLiteral("K:%1:LIMIT").arg(tsLimit),
      QStringLiteral("O:%1:10").arg(tsLimit),
  };
  EXPECT_EQ(seen, expected);
}

TEST(SimpleSqlParser, PositionsAreOneBasedAndTheEndIsReported) {
  TSimpleSqlParser parser;
  parser.SetText(QStringLiteral("  SELECT x"));
  ASSERT_TRUE(parser.NextRec());
  EXPECT_EQ(parser.Token().Pos, 3);
  EXPECT_EQ(parser.Token().Length, 6);
  // NextToken only looks ahead: the NextRec below still has to step onto x.
  EXPECT_EQ(parser.NextToken().Text, QStringLiteral("x"));
  ASSERT_TRUE(parser.NextRec());
  EXPECT_EQ(parser.NextToken().TokenType, btEOF);
  EXPECT_FALSE(parser.NextRec());
  // SetText also restarts a parser that has reached its end.
  parser.SetText(QString());
  EXPECT_FALSE(parser.NextRec());
}
