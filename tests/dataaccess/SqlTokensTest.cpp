/*
 * Feeds short SQL fragments to the tokenizing and quoting functions and compares the tokens, kinds
 * and text left over. ExtractSqlToken takes its buffer by reference and removes what it has read
 * from the front, so a caller loops until the buffer is empty or no token comes. The expected
 * results depend on the database type passed in, which decides what counts as a quote and how
 * names change case.
 */
#include "dataaccess/components/SqlTokens.h"

#include <gtest/gtest.h>

namespace {

// The buffer is taken by value, so the caller's text survives the cutting. Blanks at the end leave
// a non-empty buffer but give tkNone, which is why the loop needs its second exit. Each token
// appended to the result gets one entry in kinds, at the same index.
QStringList tokens(QString buffer, TDatabaseType dt, QList<int> *kinds = nullptr) {
  QStringList out;
  QString token;
  while (!buffer.isEmpty()) {
    const int kind = ExtractSqlToken(buffer, token, dt);
    if (kind == tkNone)
      break;
    out << token;
    if (kinds)
      kinds->append(kind);
  }
  return out;
}

} // namespace

TEST(SqlTokens, SplitsTokensByKind) {
  QList<int> kinds;
  EXPECT_EQ(tokens("a1 12.5 'it''s' \"x\\\"y\" `b`\n;", dtMySql, &kinds),
            QStringList({"a1", "12", ".", "5", "'it''s'", "\"x\\\"y\"", "`b`", "\n", ";"}));
  EXPECT_EQ(kinds, QList<int>({3, 2, 1, 2, 4, 4, 4, 1, 1}));
  // Brackets quote a name for dtMsSql but are plain symbols for dtMySql, where the same shape
  // yields three tokens.
  EXPECT_EQ(tokens("[x]", dtMySql), QStringList({"[", "x", "]"}));
  EXPECT_EQ(tokens("[a]]b] c", dtMsSql), QStringList({"[a]]b]", "c"}));
  EXPECT_EQ(tokens("'open", dtMySql), QStringList({"'open"}));
  // An escaped backslash escapes no quote after it.
  EXPECT_EQ(tokens("'a\\\\' b \"c\\\\\\\"d\" e", dtMySql),
            QStringList({"'a\\\\'", "b", "\"c\\\\\\\"d\"", "e"}));

  // The token starts as "x" to show that it is cleared even when nothing is found.
  QString blanks = "   \t ", token = "x";
  EXPECT_EQ(ExtractSqlToken(blanks, token, dtMySql), tkNone);
  EXPECT_TRUE(token.isEmpty());
  EXPECT_TRUE(blanks.isEmpty());

  QString eol = "\n\r\nword";
  EXPECT_EQ(ExtractSqlTokenSkipEol(eol, token, dtMySql), tkWord);
  EXPECT_EQ(token, "word");
}

TEST(SqlTokens, QuotesAndUnquotes) {
  struct Case {
    QString in, out;
  };
  for (const Case &c : {Case{"'a''b'", "a'b"}, Case{"'open", "open"}, Case{"plain", "plain"},
                        Case{"`x``y`", "x`y"}}) {
    QString v = c.in;
    EXPECT_EQ(DeleteQuotes(v), c.out);
    EXPECT_EQ(v, c.out);
  }
  // Only the outer brackets go here and the doubled one stays, whereas DeleteQuotes above also
  // folds a doubled quote into one.
  QString b = "[a]]b]";
  EXPECT_EQ(DeleteSqlQuotes(b), "a]]b");
  EXPECT_EQ(QuoteSqlIdent("a`b", dtMySql), "`a``b`");
  EXPECT_EQ(QuoteSqlIdent("a]b", dtMsSql), "[a]]b]");
  EXPECT_EQ(QuoteSqlIdent("a\"b", dtPostgreSql), "\"a\"\"b\"");
  EXPECT_EQ(QuoteSqlIdent("ab", dtOracle), "ab");
  EXPECT_EQ(QuoteSqlIdent("", dtMySql), "");
  EXPECT_EQ(NormalizeSqlIdent("`a``b`", dtMySql, false), "a`b");
  // A backtick is no quote for dtPostgreSql, so the text is left as it is.
  EXPECT_EQ(NormalizeSqlIdent("`ab`", dtPostgreSql, true), "`ab`");
  EXPECT_EQ(NormalizeSqlIdent("AbC", dtPostgreSql, true), "abc");
  EXPECT_EQ(NormalizeSqlIdent("AbC", dtDb2, true), "ABC");
}

TEST(SqlTokens, SplitsParameterLists) {
  QStringList names, values;
  // The minus sign ends the value of n, so n stays empty and 3 becomes a name of its own. Entries
  // without a value still add an empty one, which keeps both lists the same length.
  SplitParams("id=5, 'name'='x y', flag, n=-3", &names, &values);
  EXPECT_EQ(names, QStringList({"id", "name", "flag", "n", "3"}));
  EXPECT_EQ(values, QStringList({"5", "x y", "", "", ""}));
}

TEST(SqlTokens, ExtractsListElements) {
  QString buf = "a, 'b,c' ,decimal(10,2) unsigned,(x,(y)),last";
  QStringList got;
  QString token;
  for (;;) {
    ExtractTokenEx(buf, ",", token);
    // An empty token alone does not end the list; the buffer must be used up as well.
    if (token.isEmpty() && buf.isEmpty())
      break;
    got << token.trimmed();
  }
  EXPECT_EQ(got, QStringList({"a", "'b,c'", "decimal(10,2) unsigned", "(x,(y))", "last"}));

  QString plain = ",,'x,y',z";
  // Leading separators are skipped, but the one after the token stays in the buffer.
  ExtractToken(plain, ",", token);
  EXPECT_EQ(token, "'x,y'");
  EXPECT_EQ(plain, ",z");

  QString num = "12.5+x";
  int index = 0;
  EXPECT_EQ(ExtractFieldToken(num, nullptr, token, index), tkNumber);
  EXPECT_EQ(token, "12.5");
  const QStringList fields{"a", "x"};
  QString word = "x";
  EXPECT_EQ(ExtractFieldToken(word, &fields, token, index), tkListedWord);
  EXPECT_EQ(index, 1);

  QString br = "[my col] rest";
  EXPECT_EQ(ExtractBracketToken(br, token), tkWord);
  EXPECT_EQ(token, "my col");
  EXPECT_EQ(br, " rest");
}

TEST(SqlTokens, ScansDollarQuotes) {
  const QString text = "$tag$a\nb$tag$ rest";
  int lines = 0, stop = 0;
  // The scan starts at 1, just behind the first dollar sign. The closing tag covers positions 8 to
  // 12, so stop is 13, one past its last character.
  EXPECT_TRUE(ScanDollarQuote(text, 1, text.size(), lines, stop));
  EXPECT_EQ(stop, 13);
  EXPECT_EQ(text[stop - 1], u'$');
  EXPECT_EQ(lines, 1);
  EXPECT_FALSE(ScanDollarQuote("$1abc", 1, 5, lines, stop));
  EXPECT_TRUE(ScanDollarQuote("$$x$$", 1, 5, lines, stop));
  EXPECT_EQ(stop, 5);
}
