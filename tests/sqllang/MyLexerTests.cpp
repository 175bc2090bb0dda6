/*
 * Feeds short SQL texts to TMyLexer and compares the types, values and positions of the tokens it
 * returns. The helper lex starts the lexer on a text and copies its state after each Get, up to
 * and including LEX_EOF, so the expected lists end with an empty value. The version and SQL mode
 * are set on the lexer beforehand.
 */
#include "sqllang/MyLexer.h"

#include "tests/sqllang/SqlTestSession.h"

#include <gtest/gtest.h>

namespace {

// A copy of one token, needed because the lexer's accessors describe only the latest Get.
struct Lexed {
  int Type;
  QString Value;
  int Start;
  int End;
  bool InComment;
};

QList<Lexed> lex(TMyLexer &lexer, const QString &text) {
  QList<Lexed> result;
  lexer.Start(text);
  // The bound keeps a lexer that never reaches the end from hanging the test.
  for (int guard = 0; guard < 1000; ++guard) {
    const int type = lexer.Get();
    result << Lexed{type, lexer.Value(), lexer.TokStart(), lexer.TokEnd(), lexer.InComment()};
    if (type == LEX_EOF)
      break;
  }
  return result;
}

} // namespace

TEST(MyLexer, ClassifiesTokensWithOneBasedPositions) {
  TMyLexer lexer;
  // The same sign is read in two ways: between user and host @ is a delimiter of its own, while @v
  // is a single variable token.
  const QList<Lexed> t = lex(
      lexer, QStringLiteral("CREATE DEFINER=`root`@'%' PROCEDURE p(IN x INT) SELECT @v, 'a', 1;"));
  const QList<QPair<int, QString>> expected = {
      {LEX_KEYWORD, "CREATE"},    {LEX_IDENT, "DEFINER"},  {LEX_DELIM, "="},
      {LEX_IDENT, "`root`"},      {LEX_DELIM, "@"},        {LEX_STRING, "'%'"},
      {LEX_KEYWORD, "PROCEDURE"}, {LEX_IDENT, "p"},        {LEX_DELIM, "("},
      {LEX_KEYWORD, "IN"},        {LEX_IDENT, "x"},        {LEX_KEYWORD, "INT"},
      {LEX_DELIM, ")"},           {LEX_KEYWORD, "SELECT"}, {LEX_VARIABLE, "@v"},
      {LEX_DELIM, ","},           {LEX_STRING, "'a'"},     {LEX_DELIM, ","},
      {LEX_NUMBER, "1"},          {LEX_DELIM, ";"},        {LEX_EOF, ""}};
  ASSERT_EQ(t.size(), expected.size());
  for (int i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].Type, expected[i].first) << i << " " << t[i].Value.toStdString();
    EXPECT_EQ(t[i].Value, expected[i].second) << i;
  }
  // The end is one past the token: CREATE covers 1 to 6 and ends at 7. Fifteen characters precede
  // `root`, so it starts at 16 and, six long with its backticks, ends at 22.
  EXPECT_EQ(t[0].Start, 1);
  EXPECT_EQ(t[0].End, 7);
  EXPECT_EQ(t[3].Start, 16);
  EXPECT_EQ(t[3].End, 22);
}

TEST(MyLexer, EndOfACommentOnlyTextIsOnePastTheLastCharacter) {
  TMyLexer lexer;
  const QString text = QStringLiteral("  /* nothing */ -- here\n");
  lexer.Start(text);
  EXPECT_EQ(lexer.Get(), LEX_EOF);
  // The text has 24 characters, so the end token starts at 25.
  EXPECT_EQ(lexer.TokStart(), text.size() + 1);
}

TEST(MyLexer, ReadsVersionCommentsUpToItsVersion) {
  const QString text = QStringLiteral("/*!50003 CREATE */ /*!80013 DEFINER */ /*M!100100 IF */ x");
  struct Case {
    int version;
    QStringList values;
  };
  // A version comment is read when its number is not above the lexer's version. At 80000 only the
  // one with 50003 counts; at 50002 all three are skipped and x remains.
  const QList<Case> cases = {
      {INT_MAX, {"CREATE", "DEFINER", "IF", "x", ""}},
      {80000, {"CREATE", "x", ""}},
      {101106, {"CREATE", "DEFINER", "IF", "x", ""}},
      {50002, {"x", ""}},
  };
  for (const Case &c : cases) {
    TMyLexer lexer;
    lexer.SetVersion(c.version);
    QStringList values;
    for (const Lexed &t : lex(lexer, text))
      values << t.Value;
    EXPECT_EQ(values, c.values) << c.version;
  }
  TMyLexer lexer;
  const QList<Lexed> t = lex(lexer, QStringLiteral("/*!40101 SET NAMES utf8 */"));
  EXPECT_EQ(t[0].Type, LEX_KEYWORD);
  EXPECT_TRUE(t[0].InComment);
  // The flag stays set for each token inside the comment and is cleared by its end.
  EXPECT_TRUE(t[2].InComment);
  EXPECT_FALSE(t.last().InComment);
}

// The apostrophe in the skipped comment must not open a string, which would swallow the SELECT
// behind it.
TEST(MyLexer, SkippedVersionCommentsHideQuotesInside) {
  TMyLexer lexer;
  lexer.SetVersion(50000);
  QStringList values;
  for (const Lexed &t : lex(lexer, QStringLiteral("/*!80000 it's */ SELECT 1")))
    values << t.Value;
  EXPECT_EQ(values, (QStringList{"SELECT", "1", ""}));
}

TEST(MyLexer, FollowsTheSessionSqlMode) {
  TMyLexer lexer;
  lexer.SetAnsiQuotes(true);
  EXPECT_EQ(lex(lexer, QStringLiteral("\"a b\""))[0].Type, LEX_IDENT);
  lexer.SetAnsiQuotes(false);
  EXPECT_EQ(lex(lexer, QStringLiteral("\"a b\""))[0].Type, LEX_STRING);
  lexer.SetNoBackslashEscapes(true);
  // Here the backslash does not escape the quote, so 'a\' is complete and x and the end token
  // follow, three in all.
  EXPECT_EQ(lex(lexer, QStringLiteral("'a\\' x")).size(), 3);
}
