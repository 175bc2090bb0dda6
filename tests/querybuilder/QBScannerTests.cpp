#include "querybuilder/core/QBScanner.h"
#include "querybuilder/core/QBUtils.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

struct Tok {
  QString Text;
  TTokenKinds Kind;
};

QList<Tok> Tokens(const QString &Text, int Max = 100) {
  TQBSQLScanner scanner;
  scanner.Init();
  scanner.SetExpression(Text);
  QList<Tok> out;
  for (int i = 0; i < Max; ++i) {
    out << Tok{scanner.Token(), scanner.TokenKind()};
    if (scanner.TokenKind().Has(tkEnd))
      break;
    scanner.GetNextToken();
  }
  return out;
}

QStringList Texts(const QList<Tok> &Tokens) {
  QStringList texts;
  for (const Tok &t : Tokens)
    texts << t.Text;
  return texts;
}

} // namespace

TEST(QBScanner, CutsStatementAndStopsAtSemicolon) {
  const QList<Tok> t = Tokens(QStringLiteral("SELECT a,b FROM t;x"));
  EXPECT_EQ(Texts(t), (QStringList{"SELECT", "a", ",", "b", "FROM", "t", ";"}));
  EXPECT_TRUE(t[0].Kind.Has(tkKeyword));
  EXPECT_EQ(t[1].Kind, tkIdent);
  EXPECT_EQ(t.back().Kind, tkEnd);
}

TEST(QBScanner, TokenTable) {
  struct Case {
    const char *Text;
    int Index;
    const char *Token;
    TTokenKind Kind;
  } cases[] = {
      {"'it''s'", 0, "it''s", tkString},
      {"''", 0, "", tkString},
      {"a<=b", 1, "<=", tkComparison},
      {"a<>b", 1, "<>", tkComparison},
      {"a || b", 1, "||", tkOperation},
      {"a||b", 0, "a||b", tkEnd}, // one token of no kind of its own
      {"-5", 0, "-", tkOperation},
      {"-5", 1, "5", tkInteger},
      {"1.5", 0, "1.5", tkFloat},
      {"1.5 ", 0, "1.5", tkFloat},
      {"1.5)", 0, "1.5", tkFloat},
      {"t.col", 1, ".", tkDelim},
      {"x LIKE 'a%'", 1, " LIKE ", tkComparison},
      {"x NOT LIKE y", 1, "NOT", tkKeyword},
      {"x NOT LIKE y", 2, " LIKE ", tkComparison},
      {"WHERE a = NULL", 3, "NULL", tkInteger},
      {"WHERE a IS NULL", 3, "NULL", tkKeyword},
      {"ALL", 0, "ALL", tkFunction},
      {"ALL", 0, "ALL", tkKeyword},
      {"TRUE", 0, "TRUE", tkBoolean},
      {"\"my col\"", 0, "my col", tkIdent},
      {"\"a\"\"b\"", 0, "a\"b", tkIdent},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    const QList<Tok> t = Tokens(QString::fromUtf8(c.Text));
    ASSERT_GT(t.size(), c.Index);
    EXPECT_EQ(t[c.Index].Text, QString::fromUtf8(c.Token));
    if (QLatin1String(c.Text) == QLatin1String("a||b")) {
      EXPECT_FALSE(t[0].Kind.Has(tkOperation));
    } else {
      EXPECT_TRUE(t[c.Index].Kind.Has(c.Kind));
    }
  }
}

TEST(QBScanner, UnterminatedStringRaisesAtItsQuote) {
  TQBSQLScanner scanner;
  scanner.Init();
  scanner.SetExpression(QStringLiteral("a 'bc"));
  EXPECT_EQ(scanner.Token(), QStringLiteral("a"));
  try {
    scanner.GetNextToken();
    FAIL() << "no error";
  } catch (const EQBScannerError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unterminated string."));
  }
  EXPECT_EQ(scanner.Token(), QStringLiteral("'"));
  EXPECT_EQ(scanner.TokenColumn(), 3);
}

TEST(QBScanner, CommentsVanishAndLinesAreCounted) {
  TQBSQLScanner scanner;
  scanner.Init();
  scanner.SetExpression(QStringLiteral("SELECT /* one\r\ntwo */ a -- rest\r\nFROM\n  t"));
  EXPECT_EQ(scanner.Token(), QStringLiteral("SELECT"));
  scanner.GetNextToken();
  EXPECT_EQ(scanner.Token(), QStringLiteral("a"));
  EXPECT_EQ(scanner.LineNo(), 2);
  EXPECT_EQ(scanner.SpacesSkipped(), 3); // blank, comment, blank
  scanner.GetNextToken();
  EXPECT_EQ(scanner.Token(), QStringLiteral("FROM"));
  EXPECT_EQ(scanner.LineNo(), 3);
  scanner.GetNextToken();
  EXPECT_EQ(scanner.Token(), QStringLiteral("t"));
  EXPECT_EQ(scanner.LineNo(), 4);
  EXPECT_EQ(scanner.TokenColumn(), 3);
}

TEST(QBScanner, LongBlockCommentIsSkippedWhole) {
  const QString body(5000, QLatin1Char('x'));
  const QList<Tok> t = Tokens(QStringLiteral("SELECT /*") + body + QStringLiteral("*/ a"));
  EXPECT_EQ(Texts(t), (QStringList{"SELECT", "a", ""}));
}

TEST(QBScanner, LookAheadRestoresEverything) {
  TQBSQLScanner scanner;
  scanner.Init();
  scanner.SetExpression(QStringLiteral("a (\r\n 'x' , b"));
  scanner.GetNextToken(); // "("
  const int level = scanner.Level(), pos = scanner.Position(), line = scanner.LineNo();
  EXPECT_EQ(scanner.TokenPlus(), QStringLiteral("x"));
  EXPECT_TRUE(scanner.TokenPlusKind().Has(tkString));
  EXPECT_EQ(scanner.Token(), QStringLiteral("("));
  EXPECT_EQ(scanner.Level(), level);
  EXPECT_EQ(scanner.Position(), pos);
  EXPECT_EQ(scanner.LineNo(), line);
  EXPECT_FALSE(scanner.InQuote());
  EXPECT_EQ(scanner.GetNextToken(), QStringLiteral("x"));
}

TEST(QBScanner, QuotingInTheGenericDialect) {
  TQBSQLScanner s;
  s.Init();
  EXPECT_EQ(s.QuoteName(QStringLiteral("select")), QStringLiteral("\"select\""));
  EXPECT_EQ(s.QuoteName(QStringLiteral("Sum")), QStringLiteral("\"Sum\""));
  EXPECT_EQ(s.QuoteName(QStringLiteral("a1")), QStringLiteral("a1"));
  EXPECT_EQ(s.QuoteName(QStringLiteral("\"x y\"")), QStringLiteral("\"x y\""));
  EXPECT_EQ(s.QuoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
  // An already quoted name with a doubled quote inside keeps it doubled once.
  EXPECT_EQ(s.QuoteName(QStringLiteral("\"a\"\"b\"")), QStringLiteral("\"a\"\"b\""));
  EXPECT_EQ(s.ProcessName(QStringLiteral("my schema.my table")),
            QStringLiteral("\"my schema\".\"my table\""));
  EXPECT_EQ(s.QuoteStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
  EXPECT_EQ(s.QuoteStr(QStringLiteral("'done'")), QStringLiteral("'done'"));
}

TEST(QBUtils, QualifiedNamesSplitOutsideQuotes) {
  const QChar q = QLatin1Char('"');
  EXPECT_EQ(ExtractTablePart(QStringLiteral("\"a.b\".\"c.d\""), q, q), QStringLiteral("\"a.b\""));
  EXPECT_EQ(ExtractFieldPart(QStringLiteral("\"a.b\".\"c.d\""), q, q), QStringLiteral("\"c.d\""));
  EXPECT_EQ(ExtractTablePart(QStringLiteral("\"a.b\".c"), q, q), QStringLiteral("\"a.b\""));
  EXPECT_EQ(ExtractTablePart(QStringLiteral("abc"), q, q), QString());
  EXPECT_EQ(ExtractFieldPart(QStringLiteral("abc"), q, q), QStringLiteral("abc"));
}

TEST(QBUtils, QuotedTextEncoding) {
  const QChar q = QLatin1Char('"'), e = QLatin1Char('#');
  EXPECT_EQ(EncodeQuotedText(QStringLiteral("a\r\nb"), q, e),
            QStringLiteral("\"\"a\"#13#10\"b\"\""));
  EXPECT_EQ(EncodeQuotedText(QStringLiteral("plain"), q, e), QStringLiteral("\"\"plain\"\""));
  EXPECT_EQ(DecodeQuotedText(QStringLiteral("\"a\"#13#10\"b\""), q, e), QStringLiteral("a\r\nb"));
}

TEST(QBUtils, QuotedTextRoundTripsRandomTexts) {
  const QChar q = QLatin1Char('"'), e = QLatin1Char('#');
  const QString alphabet = QStringLiteral("ab #\"'\r\n\t\x01xyzé");
  QRandomGenerator rng(4711);
  for (int n = 0; n < 2000; ++n) {
    QString text;
    const int len = rng.bounded(12);
    for (int i = 0; i < len; ++i)
      text += alphabet[rng.bounded(int(alphabet.size()))];
    const QString stored = EncodeQuotedText(text, q, e);
    // The store hands back the inner form (one pair of quotes stripped).
    const QString inner = stored.mid(1, stored.size() - 2);
    ASSERT_EQ(DecodeQuotedText(inner, q, e), text) << text.toStdString();
  }
}

TEST(QBUtils, QualifierReferenceIgnoresLiteralsAndLongerNames) {
  const QChar dq = QLatin1Char('"'), sq = QLatin1Char('\'');
  struct Case {
    const char *Text;
    bool Refers;
  } cases[] = {
      {"o.id = c.id", true},  {"c.name = 'o.'", false}, {"x.o_total", false},
      {"\"o.x\" = 1", false}, {"foo.id = 1", false},    {"SUM(o.qty * p.price)", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(
        TextRefersToQualifier(QString::fromUtf8(c.Text), QStringLiteral("o"), false, dq, dq, sq),
        c.Refers)
        << c.Text;
}
