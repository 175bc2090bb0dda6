/*
 * Feeds short texts to the generic and the MySQL scanner and checks the tokens, their kinds and
 * the positions they report, then checks the helpers that split, encode and search names.
 * SetExpression already reads the first token; GetNextToken moves on from there, and a token that
 * has the kind tkEnd closes the text. Token kinds are sets, so most checks ask with Has whether
 * one kind is in the set. Several tables run the same text through both scanners to pin where the
 * dialects part.
 */
#include "querybuilder/core/QBMySQLParser.h"
#include "querybuilder/core/QBScanner.h"
#include "querybuilder/core/QBUtils.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

struct Tok {
  QString Text;
  TTokenKinds Kind;
};

// The list includes the closing token, because a token is stored before its kind is tested. Max
// bounds the loop should a scanner not reach its end, so a fault shows as a wrong list and not as
// a test that hangs.
template <class TScanner = TQBSQLScanner> QList<Tok> Tokens(const QString &Text, int Max = 100) {
  TScanner scanner;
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

// The semicolon is the end token itself, so the x behind it is not read.
TEST(QBScanner, CutsStatementAndStopsAtSemicolon) {
  const QList<Tok> t = Tokens(QStringLiteral("SELECT a,b FROM t;x"));
  EXPECT_EQ(Texts(t), (QStringList{"SELECT", "a", ",", "b", "FROM", "t", ";"}));
  EXPECT_TRUE(t[0].Kind.Has(tkKeyword));
  EXPECT_EQ(t[1].Kind, tkIdent);
  EXPECT_EQ(t.back().Kind, tkEnd);
}

TEST(QBScanner, TokenTable) {
  // Index picks the token to check, counted from 0. The table shows that the same word can differ
  // by context: NULL after "=" counts as a value, after IS as a keyword. ALL is listed twice since
  // it carries two kinds at once. Strings keep their doubled quotes, whereas a quoted name has
  // them folded into one, and LIKE comes with a blank on each side.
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
    // Too few tokens must end the test here, since the next line indexes the list.
    ASSERT_GT(t.size(), c.Index);
    EXPECT_EQ(t[c.Index].Text, QString::fromUtf8(c.Token));
    // Without blanks the bars do not split the words, so this row asks the opposite: the single
    // token must not count as an operation.
    if (QLatin1String(c.Text) == QLatin1String("a||b")) {
      EXPECT_FALSE(t[0].Kind.Has(tkOperation));
    } else {
      EXPECT_TRUE(t[c.Index].Kind.Has(c.Kind));
    }
  }
}

TEST(QBScanner, ConstantsAndLineCommentsByDialect) {
  // Every token of the text, "|"-separated, with the kind of each token
  // that is a constant (L literal, F float, I integer).
  auto read = [](const QList<Tok> &tokens) {
    QStringList out;
    for (const Tok &t : tokens) {
      // The end token is left out, so the joined text has no empty entry at its end.
      if (t.Kind.Has(tkEnd))
        break;
      // The kinds are tested in a fixed order and the first that fits gives the mark, so a token
      // has at most one.
      const QString mark = t.Kind.Has(tkLiteral) ? QStringLiteral("L")
                           : t.Kind.Has(tkFloat) ? QStringLiteral("F")
                           : t.Kind.Has(tkInteger) ? QStringLiteral("I")
                                                   : QString();
      out << (mark.isEmpty() ? t.Text : mark + QLatin1Char(':') + t.Text);
    }
    return out.join(QLatin1Char('|'));
  };
  const struct {
    const char *Text;
    const char *Generic, *MySQL;
  } cases[] = {
      // "--" before anything but a blank or a control character is two
      // minus signs in MySQL; standard SQL comments it out.
      {"1--1", "I:1", "I:1|-|-|I:1"},
      {"a--b\r\nc", "a|c", "a|-|-|b|c"},
      {"1-- x\r\n2", "I:1|I:2", "I:1|I:2"},
      {"1--\t2", "I:1", "I:1"},
      {"1--", "I:1", "I:1"},
      {"1 - -1", "I:1|-|-|I:1", "I:1|-|-|I:1"},
      // "#" comments to the end of the line in MySQL, also right after a
      // word or a number.
      {"a # b\r\nc", "a|#|b|c", "a|c"},
      {"a#b\nc", "a#b|c", "a|c"},
      {"1#\n2", "1#|I:2", "I:1|I:2"},
      {"a # b", "a|#|b", "a"},
      // A quoted text right after its prefix is one constant.
      {"x'41'", "L:x'41'", "L:x'41'"},
      {"X'4A' + B'01'", "L:X'4A'|+|L:B'01'", "L:X'4A'|+|L:B'01'"},
      {"N'it''s' n''", "L:N'it''s'|L:n''", "L:N'it''s'|L:n''"},
      {"x '41'", "x|41", "x|41"},
      {"xy'41'", "xy|41", "xy|41"},
      {"_latin1'abc'", "_latin1|abc", "L:_latin1'abc'"},
      // A backslash escapes the quote in MySQL only (the generic dialect
      // reads N'a\' and then an open quote).
      {"N'a\\'b'", nullptr, "L:N'a\\'b'"},
      {"x'4\r\n1' y", "L:x'4\r\n1'|y", "L:x'4\r\n1'|y"},
      // Numbers with a fraction or an exponent, hexadecimal and bit ones.
      {"1e5 1.5e-3 2E+3", "F:1e5|F:1.5e-3|F:2E+3", "F:1e5|F:1.5e-3|F:2E+3"},
      {"1.e3,.5,(.25)", "F:1.e3|,|F:.5|,|(|F:.25|)", "F:1.e3|,|F:.5|,|(|F:.25|)"},
      {"0x41 0b0101 0X1", "L:0x41|L:0b0101|0X1", "L:0x41|L:0b0101|0X1"},
      {"1.5-2", "F:1.5|-|I:2", "F:1.5|-|I:2"},
      // Words that only begin like numbers, and name parts after a dot.
      {"1abc 1e5x 0xZZ 0b12", "1abc|1e5x|0xZZ|0b12", "1abc|1e5x|0xZZ|0b12"},
      {"t.1e5", "t|.|1e5", "t|.|1e5"},
      {"t.5", "t|.|I:5", "t|.|I:5"},
  };
  for (const auto &c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    SCOPED_TRACE(c.Text);
    // A null entry skips the generic scanner, which would stop at the open quote with an
    // exception.
    if (c.Generic) {
      EXPECT_EQ(read(Tokens(text)).toStdString(), c.Generic);
    }
    EXPECT_EQ(read(Tokens<TQBMySQLScanner>(text)).toStdString(), c.MySQL);
  }
}

TEST(QBScanner, UnterminatedStringRaisesAtItsQuote) {
  TQBSQLScanner scanner;
  scanner.Init();
  scanner.SetExpression(QStringLiteral("a 'bc"));
  EXPECT_EQ(scanner.Token(), QStringLiteral("a"));
  try {
    scanner.GetNextToken();
    // FAIL leaves the test, so the checks after the catch run only when the error was raised.
    FAIL() << "no error";
  } catch (const EQBScannerError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unterminated string."));
  }
  // After the exception the scanner still stands on the opening quote, column 3 counted from 1, so
  // that whoever catches the error can name the place.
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
  // A lone \n counts as a break just like \r\n, and the column starts again at 1: two blanks put t
  // at column 3.
  EXPECT_EQ(scanner.LineNo(), 4);
  EXPECT_EQ(scanner.TokenColumn(), 3);
}

TEST(QBScanner, LongBlockCommentIsSkippedWhole) {
  const QString body(5000, QLatin1Char('x'));
  const QList<Tok> t = Tokens(QStringLiteral("SELECT /*") + body + QStringLiteral("*/ a"));
  // No x of the comment's body may surface as a token. The empty last entry is the end of the
  // text, which here has no semicolon.
  EXPECT_EQ(Texts(t), (QStringList{"SELECT", "a", ""}));
}

TEST(QBScanner, LookAheadRestoresEverything) {
  TQBSQLScanner scanner;
  scanner.Init();
  // The token after "(" lies behind a line break and inside quotes, so looking ahead has to pass
  // through the line count and the quote state, both of which must be put back.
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
  // The real step then finds the same token that was seen ahead.
  EXPECT_EQ(scanner.GetNextToken(), QStringLiteral("x"));
}

TEST(QBScanner, QuotingInTheGenericDialect) {
  TQBSQLScanner s;
  s.Init();
  // Words the scanner knows, such as select and Sum, need quotes to serve as names, and the quotes
  // keep their case; a plain a1 stays bare.
  EXPECT_EQ(s.QuoteName(QStringLiteral("select")), QStringLiteral("\"select\""));
  EXPECT_EQ(s.QuoteName(QStringLiteral("Sum")), QStringLiteral("\"Sum\""));
  EXPECT_EQ(s.QuoteName(QStringLiteral("a1")), QStringLiteral("a1"));
  EXPECT_EQ(s.QuoteName(QStringLiteral("\"x y\"")), QStringLiteral("\"x y\""));
  EXPECT_EQ(s.QuoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
  // An already quoted name with a doubled quote inside keeps it doubled once.
  EXPECT_EQ(s.QuoteName(QStringLiteral("\"a\"\"b\"")), QStringLiteral("\"a\"\"b\""));
  // The name is cut at the dot and each part is quoted by itself; quotes around the whole would
  // make it one name.
  EXPECT_EQ(s.ProcessName(QStringLiteral("my schema.my table")),
            QStringLiteral("\"my schema\".\"my table\""));
  EXPECT_EQ(s.QuoteStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
  EXPECT_EQ(s.QuoteStr(QStringLiteral("'done'")), QStringLiteral("'done'"));
}

TEST(QBUtils, QualifiedNamesSplitOutsideQuotes) {
  const QChar q = QLatin1Char('"');
  // The dots inside the quotes do not split. A name without a dot has an empty table part and is
  // all field part, as the last two checks show.
  EXPECT_EQ(ExtractTablePart(QStringLiteral("\"a.b\".\"c.d\""), q, q), QStringLiteral("\"a.b\""));
  EXPECT_EQ(ExtractFieldPart(QStringLiteral("\"a.b\".\"c.d\""), q, q), QStringLiteral("\"c.d\""));
  EXPECT_EQ(ExtractTablePart(QStringLiteral("\"a.b\".c"), q, q), QStringLiteral("\"a.b\""));
  EXPECT_EQ(ExtractTablePart(QStringLiteral("abc"), q, q), QString());
  EXPECT_EQ(ExtractFieldPart(QStringLiteral("abc"), q, q), QStringLiteral("abc"));
}

TEST(QBUtils, QuotedTextEncoding) {
  const QChar q = QLatin1Char('"'), e = QLatin1Char('#');
  // Characters such as \r and \n leave the quotes and become the escape sign with their decimal
  // code: #13#10. The encoded form has one more pair of quotes around it, which DecodeQuotedText
  // does not expect.
  EXPECT_EQ(EncodeQuotedText(QStringLiteral("a\r\nb"), q, e),
            QStringLiteral("\"\"a\"#13#10\"b\"\""));
  EXPECT_EQ(EncodeQuotedText(QStringLiteral("plain"), q, e), QStringLiteral("\"\"plain\"\""));
  EXPECT_EQ(DecodeQuotedText(QStringLiteral("\"a\"#13#10\"b\""), q, e), QStringLiteral("a\r\nb"));
}

TEST(QBUtils, QuotedTextRoundTripsRandomTexts) {
  const QChar q = QLatin1Char('"'), e = QLatin1Char('#');
  const QString alphabet = QStringLiteral("ab #\"'\r\n\t\x01xyzé");
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  QRandomGenerator rng(4711);
  for (int n = 0; n < 2000; ++n) {
    QString text;
    // bounded(12) yields 0 to 11, so empty texts are tried too.
    const int len = rng.bounded(12);
    for (int i = 0; i < len; ++i)
      text += alphabet[rng.bounded(int(alphabet.size()))];
    const QString stored = EncodeQuotedText(text, q, e);
    // The store hands back the inner form (one pair of quotes stripped).
    const QString inner = stored.mid(1, stored.size() - 2);
    ASSERT_EQ(DecodeQuotedText(inner, q, e), text) << text.toStdString();
  }
}

// A reference is the qualifier itself in front of a dot, outside of literals and quoted names.
// Neither foo, which ends in o, nor the column o_total counts.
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
