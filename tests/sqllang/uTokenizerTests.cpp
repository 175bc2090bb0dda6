/*
 * Checks the SQL tokenizer through its public calls and needs no server. The helpers load a text
 * with SetText, read Token, step with NextToken and copy what they see until the end token, so a
 * test can compare plain lists of texts, positions or type flags. The end token is part of those
 * lists, as an entry with an empty text. Options go to the tokenizer's constructor, and the last
 * test gets its tokenizers from the CreateExt factory to compare two dialects.
 */
#include "sqllang/uTokenizer.h"

#include "tests/sqllang/SqlTestSession.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Holds copies of a token's text, position and type flags, so that they stay readable after the
// tokenizer has moved on.
struct Tok {
  QString Text;
  int Pos;
  TTokenTypes Types;
};

// SetText already stands on the first token, so the loop reads before it steps. The end token is
// stored before the loop leaves, which makes the list one longer than the real tokens: "a" gives
// two entries.
QList<Tok> tokens(TTokenizer &tokenizer, const QString &text) {
  QList<Tok> result;
  tokenizer.SetText(text);
  // The bound turns a tokenizer that never reaches its end into a failed comparison instead of a
  // test that hangs.
  for (int guard = 0; guard < 10000; ++guard) {
    const TToken &t = tokenizer.Token();
    result << Tok{t.Text, t.Pos, t.TokenType};
    if (t.IsEnd())
      break;
    tokenizer.NextToken();
  }
  return result;
}

// Builds a new tokenizer for each call, so no delimiter or option carries over from one text to
// the next.
QList<Tok> tokens(const QString &text, TTokenizerOptions options = {}) {
  TMySQLTokenizer tokenizer(options);
  return tokens(tokenizer, text);
}

QStringList reservedWords(const QString &text, TTokenizerOptions options = {}) {
  QStringList words;
  for (const Tok &t : tokens(text, options))
    if (t.Types.testFlag(ttReserved))
      words << t.Text;
  return words;
}

} // namespace

// Every row hides keywords in places where they must not count, and only the real SELECT and FROM
// may remain. Doubled quotes and a backslash before a quote keep the string open, and a name after
// a dot, as in t.select, is an identifier. The last row expects lower case because a token keeps
// the spelling of the source.
TEST(MySQLTokenizer, KeywordsInsideStringsIdentifiersAndCommentsAreNoKeywords) {
  struct Case {
    const char *sql;
    const char *reserved; // the reserved words found, joined by blanks
  };
  const Case cases[] = {
      {"SELECT 'FROM WHERE' FROM t", "SELECT FROM"},
      {"SELECT \"from\" , `select` FROM t", "SELECT FROM"},
      {"SELECT a -- FROM x\nFROM t", "SELECT FROM"},
      {"SELECT a # WHERE\nFROM t", "SELECT FROM"},
      {"SELECT /* JOIN ON */ a FROM t", "SELECT FROM"},
      {"SELECT 'it''s WHERE' FROM t", "SELECT FROM"},
      {"SELECT 'a\\' WHERE' FROM t", "SELECT FROM"},
      {"SELECT `a``WHERE` FROM t", "SELECT FROM"},
      {"SELECT t.select, t.from FROM t", "SELECT FROM"},
      {"select x'4142', N'where' from t", "select from"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(reservedWords(QString::fromUtf8(c.sql)).join(QLatin1Char(' ')),
              QString::fromLatin1(c.reserved))
        << c.sql;
}

TEST(MySQLTokenizer, GivesOneBasedPositionsAndKinds) {
  const QList<Tok> t = tokens(QStringLiteral("SELECT `a b`, 'x',1.5e3 FROM t1;"));
  // Positions count characters from 1, quotes included: `a b` starts at 8 and takes five
  // characters, so the comma is at 13. The text has 32 characters, and the end token stands one
  // past them at 33.
  const QList<QPair<QString, int>> expected = {
      {"SELECT", 1}, {"`a b`", 8}, {",", 13},  {"'x'", 15}, {",", 18},
      {"1.5e3", 19}, {"FROM", 25}, {"t1", 30}, {";", 32},   {"", 33}};
  // Has to be fatal, as the loop and the fixed indexes below would read past a shorter list.
  ASSERT_EQ(t.size(), expected.size());
  for (int i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].Text, expected[i].first) << i;
    EXPECT_EQ(t[i].Pos, expected[i].second) << i;
  }
  EXPECT_TRUE(t[0].Types.testFlag(ttWord) && t[0].Types.testFlag(ttReserved));
  EXPECT_TRUE(t[1].Types.testFlag(ttQuotedIdent));
  EXPECT_TRUE(t[2].Types.testFlag(ttDelim));
  EXPECT_TRUE(t[3].Types.testFlag(ttString));
  EXPECT_TRUE(t[5].Types.testFlag(ttNumber));
  EXPECT_TRUE(t[7].Types.testFlag(ttWord) && !t[7].Types.testFlag(ttReserved));
  EXPECT_TRUE(t[8].Types.testFlag(ttTerminator));
  EXPECT_TRUE(t[9].Types.testFlag(ttEnd));
}

// The end lies at length + 1, so at 2 for "a", and a further NextToken does not move it. An empty
// text is at its end right after SetText, at position 1.
TEST(MySQLTokenizer, EndTokenStaysAtTheEnd) {
  TMySQLTokenizer tokenizer;
  tokenizer.SetText(QStringLiteral("a"));
  tokenizer.NextToken();
  ASSERT_TRUE(tokenizer.Token().IsEnd());
  tokenizer.NextToken();
  EXPECT_TRUE(tokenizer.Token().IsEnd());
  EXPECT_EQ(tokenizer.Token().Pos, 2);
  tokenizer.SetText(QString());
  EXPECT_TRUE(tokenizer.Token().IsEnd());
  EXPECT_EQ(tokenizer.Token().Pos, 1);
}

TEST(MySQLTokenizer, CommentsAreTokensUnlessSkipped) {
  const QString sql = QStringLiteral("a /* c1 */ -- c2\n# c3\nb");
  QStringList withComments, skipped;
  for (const Tok &t : tokens(sql))
    withComments << t.Text;
  for (const Tok &t : tokens(sql, toSkipComments))
    skipped << t.Text;
  // A line comment stops before its line break, which belongs to no token.
  EXPECT_EQ(withComments, (QStringList{"a", "/* c1 */", "-- c2", "# c3", "b", ""}));
  EXPECT_EQ(skipped, (QStringList{"a", "b", ""}));
}

// With no blank after them the two dashes are two minus operators, so 1--1 stays an expression and
// the second 1 is not lost in a comment.
TEST(MySQLTokenizer, DoubleDashNeedsABlankToStartAComment) {
  QStringList texts;
  for (const Tok &t : tokens(QStringLiteral("SELECT 1--1")))
    texts << t.Text;
  EXPECT_EQ(texts, (QStringList{"SELECT", "1", "-", "-", "1", ""}));
}

// Skipping comments drops only the markers of a version comment; its content still comes out as
// tokens. CommentVersion carries the number after the exclamation mark and returns to -1 behind
// the closing marker, as the semicolon shows.
TEST(MySQLTokenizer, LexesInsideVersionCommentsAndMarksTheirTokens) {
  TMySQLTokenizer tokenizer(toSkipComments);
  tokenizer.SetText(QStringLiteral("/*!40101 SET NAMES utf8 */; SELECT /*!50001 1 */ 2"));
  QStringList texts;
  QList<int> versions;
  for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    texts << tokenizer.Token().Text;
    versions << tokenizer.Token().CommentVersion;
  }
  EXPECT_EQ(texts, (QStringList{"SET", "NAMES", "utf8", ";", "SELECT", "1", "2"}));
  EXPECT_EQ(versions, (QList<int>{40101, 40101, 40101, -1, -1, 50001, -1}));
}

TEST(MySQLTokenizer, VersionCommentCanBeOneCommentToken) {
  QStringList texts;
  for (const Tok &t : tokens(QStringLiteral("/*!40101 SET x=1 */;"), toVersionCommentAsComment))
    texts << t.Text;
  EXPECT_EQ(texts, (QStringList{"/*!40101 SET x=1 */", ";", ""}));
}

// The longest operator wins, so ->> is not split into -> and >. A variable's name ends at the dot:
// @@session.x gives three tokens.
TEST(MySQLTokenizer, KeepsOperatorsAndVariablesWhole) {
  QStringList texts;
  for (const Tok &t : tokens(QStringLiteral("@a:=@@session.x<=>b->>'$.k' AND c<>d")))
    texts << t.Text;
  EXPECT_EQ(texts, (QStringList{"@a", ":=", "@@session", ".", "x", "<=>", "b", "->>", "'$.k'",
                                "AND", "c", "<>", "d", ""}));
}

// An @ directly before a quoted name is a token of its own here, unlike the @ that begins a
// variable such as @a.
TEST(MySQLTokenizer, UserAtHostKeepsTheSeparator) {
  QStringList texts;
  for (const Tok &t : tokens(QStringLiteral("DEFINER=`root`@`localhost`")))
    texts << t.Text;
  EXPECT_EQ(texts, (QStringList{"DEFINER", "=", "`root`", "@", "`localhost`", ""}));
}

// Commas count as tokens, so the values stand at the odd indexes. 0x1F is a number, while 0xZZ has
// no hex digits and falls back to a word, as 1abc and 2t do.
TEST(MySQLTokenizer, DigitsFollowedByLettersFormAWord) {
  const QList<Tok> t = tokens(QStringLiteral("SELECT 1abc, 0x1F, 0xZZ, 12, .5 FROM 2t"));
  EXPECT_TRUE(t[1].Types.testFlag(ttWord)) << t[1].Text.toStdString();
  EXPECT_EQ(t[3].Text, QStringLiteral("0x1F"));
  EXPECT_TRUE(t[3].Types.testFlag(ttNumber));
  EXPECT_TRUE(t[5].Types.testFlag(ttWord));
  EXPECT_TRUE(t[7].Types.testFlag(ttNumber));
  EXPECT_EQ(t[9].Text, QStringLiteral(".5"));
  EXPECT_TRUE(t[9].Types.testFlag(ttNumber));
  EXPECT_TRUE(t[11].Types.testFlag(ttWord));
}

// The SQL is 'x\' AS a, 'y'. With escapes the first string runs on to the quote before y, and the
// last quote opens a string that never closes. Without them the string ends right after the
// backslash.
TEST(MySQLTokenizer, NoBackslashEscapesEndsAStringAtTheBackslashQuote) {
  const QString sql = QStringLiteral("SELECT 'x\\' AS a, 'y'");
  QStringList escaped, plain;
  for (const Tok &t : tokens(sql))
    escaped << t.Text;
  for (const Tok &t : tokens(sql, toNoBackslashEscapes))
    plain << t.Text;
  EXPECT_EQ(escaped, (QStringList{"SELECT", "'x\\' AS a, '", "y", "'", ""}));
  EXPECT_EQ(plain, (QStringList{"SELECT", "'x\\'", "AS", "a", ",", "'y'", ""}));
}

TEST(MySQLTokenizer, UnterminatedStringsAndCommentsRunToTheEnd) {
  const QList<Tok> s = tokens(QStringLiteral("SELECT 'abc"));
  ASSERT_EQ(s.size(), 3);
  EXPECT_EQ(s[1].Text, QStringLiteral("'abc"));
  const QList<Tok> c = tokens(QStringLiteral("SELECT /* abc"));
  ASSERT_EQ(c.size(), 3);
  EXPECT_TRUE(c[1].Types.testFlag(ttComment));
}

// While $$ is the delimiter, the semicolon after SELECT 1 is an ordinary token and is counted
// once. A whole DELIMITER line is one token, so its own semicolon is not counted, and $$ is split
// off although it touches END.
TEST(MySQLTokenizer, FollowsDelimiterCommands) {
  const QString sql = QStringLiteral("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\n"
                                     "DELIMITER ;\nSELECT 2;");
  QStringList terminators, commands;
  int semicolonsInside = 0;
  for (const Tok &t : tokens(sql, toDelimiterCommands)) {
    if (t.Types.testFlag(ttTerminator))
      terminators << t.Text;
    else if (t.Text == QLatin1String(";"))
      ++semicolonsInside;
    if (t.Types.testFlag(ttDelimiterCommand))
      commands << t.Text;
  }
  EXPECT_EQ(commands, (QStringList{"DELIMITER $$", "DELIMITER ;"}));
  EXPECT_EQ(terminators, (QStringList{"$$", ";"}));
  EXPECT_EQ(semicolonsInside, 1);
}

TEST(MySQLTokenizer, CallersMayAddDelimiterCharacters) {
  TMySQLTokenizer tokenizer;
  // Has to come before the text is set, because SetText already reads the first token.
  tokenizer.AddDelimChars(QStringLiteral("$"));
  QStringList texts;
  for (const Tok &t : tokens(tokenizer, QStringLiteral("a$b")))
    texts << t.Text;
  EXPECT_EQ(texts, (QStringList{"a", "$", "b", ""}));
  EXPECT_EQ(tokens(QStringLiteral("a$b")).size(), 2); // one word by default
}

// The lookup ignores case but not accents, so "sélect" is no match for "select".
TEST(MySQLTokenizer, ReservedWordTableKnowsBothServers) {
  EXPECT_EQ(MySqlReservedWordIn(QStringLiteral("select")), riBoth);
  EXPECT_EQ(MySqlReservedWordIn(QStringLiteral("RANK")), riMySQL);
  EXPECT_EQ(MySqlReservedWordIn(QStringLiteral("Returning")), riMariaDB);
  EXPECT_EQ(MySqlReservedWordIn(QStringLiteral("status")), riNone);
  EXPECT_EQ(MySqlReservedWordIn(QString::fromUtf8("sélect")), riNone);
}

TEST(Tokenizer, CreateExtChoosesTheDialect) {
  // CreateExt hands over a raw pointer that the caller owns.
  std::unique_ptr<TTokenizer> my(TTokenizer::CreateExt(sqlMySQL5, toSkipComments));
  std::unique_ptr<TTokenizer> pg(TTokenizer::CreateExt(sqlPostgreSQL, {}));
  EXPECT_TRUE(my->SkipComments());
  EXPECT_EQ(tokens(*my, QStringLiteral("a # c")).size(), 2);
  // "#" is no comment and double quotes are identifiers outside MySQL.
  const QList<Tok> p = tokens(*pg, QStringLiteral("\"a\" # c"));
  EXPECT_TRUE(p[0].Types.testFlag(ttQuotedIdent));
  EXPECT_EQ(p.size(), 4);
}
