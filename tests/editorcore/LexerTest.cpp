/*
 * Exercises the SQL analyzer from its loaded definition to threaded analysis. An Analysis gives a
 * client a text, analyses it at once and keeps the result, and it also serves as the reference
 * that an edited client is compared with. scan bypasses the clients and asks the definition for
 * tokens directly, by scanner or by expressions. Tests that load definitions, change links or the
 * server type, or free the analyzer make one of their own, because the one from Analyzer() is
 * shared.
 */
#include "tests/editorcore/SharedAnalyzer.h"
#include "editorcore/SQLUniSyn.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSemaphore>
#include <atomic>

namespace {

// The whole text analysed at once.
struct Analysis {
  std::unique_ptr<TSQLClientSyntAnalyzer> client;
  std::shared_ptr<const TSQLAnalysis> result;

  explicit Analysis(const QString &text, TSQLUniSyn &analyzer = Analyzer())
      : client(analyzer.AddClient()) {
    client->SetText(text);
    client->Analyze();
    result = client->Current();
  }
  // Occurrences count from 0, and the counter goes down only at a token with the same text:
  // find("x", 1) passes the first x and returns the second. A missing token fails the test and
  // gives -1.
  int find(const QString &text, int occurrence = 0) const {
    for (int i = 0; i < result->Tokens.Count(); ++i)
      if (client->TagStr(i) == text && occurrence-- == 0)
        return i;
    ADD_FAILURE() << "no token " << qPrintable(text);
    return -1;
  }
  int type(const QString &text, int occurrence = 0) const {
    const int i = find(text, occurrence);
    return i < 0 ? -1 : result->Tokens.At(i).TokenType;
  }
  // A token that is not found gives "?", one without a format an empty text, so a case can ask for
  // no style with "". Format names come from the shared analyzer, so this fits only an Analysis
  // made with the default one.
  QString style(const QString &text, int occurrence = 0) const {
    const int i = find(text, occurrence);
    if (i < 0)
      return QStringLiteral("?");
    const int s = result->Tokens.At(i).Style;
    return s < 0 ? QString() : Analyzer().Formats()->GetItem(s)->DisplayName();
  }
  QStringList texts() const {
    QStringList out;
    for (int i = 0; i < result->Tokens.Count(); ++i)
      out << client->TagStr(i);
    return out;
  }
};

// Tokens as (start, end, rule) of the scanner or of the expressions.
std::vector<std::tuple<int, int, int>> scan(const QString &text, bool scanner) {
  std::vector<std::tuple<int, int, int>> out;
  Analyzer().Definition()->ScanTokens(
      text, 0,
      [&](const TSyntToken &t) {
        out.emplace_back(t.StartPos, t.EndPos, t.Rule);
        return true;
      },
      scanner);
  return out;
}

// A negative rule belongs to a token no rule matched and must not index TokenRules.
QString ruleName(int rule) {
  return rule < 0 ? QStringLiteral("(none)")
                  : Analyzer().Definition()->TokenRules[size_t(rule)].DisplayName;
}

// The common part is compared first, so a difference is shown with its token and text; the lengths
// are compared only when that part agrees, for one list may just go on longer. FAIL returns from
// this helper, not from the test.
void expectSameTokens(const QString &text) {
  const auto expressions = scan(text, false);
  const auto scanner = scan(text, true);
  const size_t n = std::min(expressions.size(), scanner.size());
  for (size_t i = 0; i < n; ++i) {
    if (expressions[i] != scanner[i]) {
      const auto [s, e, r] = expressions[i];
      const auto [s2, e2, r2] = scanner[i];
      FAIL() << "token " << i << ": expressions " << qPrintable(ruleName(r)) << " "
             << qPrintable(text.mid(s, e - s)) << ", scanner " << qPrintable(ruleName(r2)) << " "
             << qPrintable(text.mid(s2, e2 - s2)) << " in " << qPrintable(text.mid(s, 60));
    }
  }
  EXPECT_EQ(expressions.size(), scanner.size());
}

} // namespace

// Pins the size of the loaded definition, so a rule, format or word lost in loading shows here and
// not as an odd token elsewhere.
TEST(LexerDefinition, HoldsTheMySqlRules) {
  const auto d = Analyzer().Definition();
  EXPECT_EQ(d->LexerName, QStringLiteral("MySQL"));
  EXPECT_EQ(d->TokenTypeNames.size(), 21);
  EXPECT_EQ(d->TokenTypeNames[10], QStringLiteral("Alias"));
  EXPECT_EQ(d->Formats.size(), 30u);
  EXPECT_EQ(Analyzer().Formats()->Count(), 30);
  EXPECT_EQ(Analyzer().Formats()->GetItem(8)->BgColor(), RGB(0xEF, 0xEF, 0xEF));
  EXPECT_EQ(d->TokenRules.size(), 12u);
  EXPECT_EQ(d->BlockRules.size(), 46u);
  EXPECT_TRUE(d->UsesScanner());
  struct Case {
    const char *rule;
    int words;
  } lists[] = {{"Keyword Candidate Tag", 238},
               {"Keyword Candidate Non-Reserved Tag", 226},
               {"Datatype Tag", 29},
               {"Stmt Candidate Tag", 50},
               {"Function Tag", 300}};
  for (const Case &c : lists) {
    const TBlockRule *rule = Analyzer().BlockRuleByName(QLatin1String(c.rule));
    ASSERT_NE(rule, nullptr) << c.rule;
    EXPECT_EQ(rule->BlockType, btTagDetect);
    EXPECT_EQ(rule->ConditionList.front().TagList.size(), c.words) << c.rule;
  }
  EXPECT_EQ(Analyzer().PreParserStatementKeys()->Count(), 50);
  EXPECT_TRUE(Analyzer().UsePreParser());
  EXPECT_EQ(Analyzer().TokenTypes()->Count(), 21);
}

// The type depends on the place as well as on the word: SELECT is 13 at the start of a statement,
// also inside a procedure body, but 16 after CREATE VIEW ... AS. Type 10 is the alias, with or
// without AS.
TEST(LexerDefinition, ClassifiesTokensAsTheRulesSay) {
  struct Case {
    const char *sql;
    const char *token;
    int type;
    const char *style;
  } cases[] = {
      {"select 1;", "select", 13, "SQL keyword"},
      {"SELECT * FROM a t", "t", 10, ""},
      {"SELECT * FROM a AS t", "t", 10, ""},
      {"SELECT * FROM (SELECT 1) t", "t", 10, ""},
      {"SELECT * FROM (SELECT 1) t", ")", 18, "Symbol"},
      {"SELECT count FROM t", "count", 9, "SQL function"},
      {"SELECT a FROM t WHERE b = 1", "WHERE", 20, "SQL keyword"},
      {"CREATE TABLE t (a INT, b VARCHAR(10))", "INT", 9, "SQL datatype"},
      {"ALTER TABLE t CHARACTER SET utf8", "SET", 9, "SQL keyword"},
      {"SELECT 'it''s', \"x\", 1.5e3, 0x1F, 12", "'it''s'", 4, "String"},
      {"SELECT 'it''s', \"x\", 1.5e3, 0x1F, 12", "1.5e3", 6, "Number"},
      {"SELECT 'it''s', \"x\", 1.5e3, 0x1F, 12", "0x1F", 7, "Number"},
      {"SELECT `a``b` FROM t", "`a``b`", 2, ""},
      {"-- x\nselect 1", "-- x", 1, "Comment"},
      {"# x\nselect 1", "# x", 1, "Comment"},
      {"select 1 /* open", "/* open", 1, "Comment"},
      {"CREATE VIEW v AS SELECT 1", "SELECT", 16, "SQL keyword"},
      {"CREATE PROCEDURE p() BEGIN SELECT 1; END", "BEGIN", 9, "SQL keyword"},
      {"CREATE PROCEDURE p() BEGIN SELECT 1; END", "SELECT", 13, "SQL keyword"},
  };
  for (const Case &c : cases) {
    const Analysis a(QString::fromLatin1(c.sql));
    EXPECT_EQ(a.type(QString::fromLatin1(c.token)), c.type) << c.sql << " / " << c.token;
    EXPECT_EQ(a.style(QString::fromLatin1(c.token)), QString::fromLatin1(c.style))
        << c.sql << " / " << c.token;
  }
}

// "--" directly before a letter opens no comment, so "--x" gives two signs and a name. The empty
// text that ends each full list is the token at the end of the text.
TEST(LexerDefinition, CutsCommentsAndNamesLikeTheExpressions) {
  EXPECT_EQ(
      Analysis(QStringLiteral("--x")).texts(),
      (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("x"), QString()}));
  // A line comment ends at its line, also when "--" is followed by the break.
  EXPECT_EQ(Analysis(QStringLiteral("--\nselect 1")).texts(),
            (QStringList{QStringLiteral("--"), QStringLiteral("select"), QStringLiteral("1"),
                         QString()}));
  EXPECT_EQ(Analysis(QStringLiteral("select `a``b`")).texts().at(1), QStringLiteral("`a``b`"));
  const Analysis open(QStringLiteral("select 1 /* a\nb"));
  EXPECT_EQ(open.texts().at(2), QStringLiteral("/* a\nb"));
}

// The server takes letters, marks and digits beyond ASCII into an unquoted
// name: each such name is one identifier, while signs, blanks and characters
// outside the basic plane still stand apart, and a number stays a number.
TEST(LexerDefinition, ANameInAnyScriptIsOneIdentifier) {
  const QString decomposed = QStringLiteral("nai\u0308ve");
  struct Case {
    QString sql;
    QStringList tokens;
  } cases[] = {
      {QStringLiteral("select Grüße, naïve_t from таблица, 表"),
       {"select", "Grüße", ",", "naïve_t", "from", "таблица", ",", "表", ""}},
      {QStringLiteral("select ") + decomposed + QStringLiteral("=ü1$"),
       {"select", decomposed, "=", "ü1$", ""}},
      {QStringLiteral("select 1é, 2.5ß, 0x1fä"),
       {"select", "1", "é", ",", "2.5", "ß", ",", "0x1f", "ä", ""}},
      {QStringLiteral("a€b «c» d\u00a0e"), {"a", "€", "b", "«", "c", "»", "d", "e", ""}},
      {QStringLiteral("x") + QString::fromUcs4(U"\U0001D400") + QStringLiteral("y"),
       {"x", QString::fromUcs4(U"\U0001D400"), "y", ""}},
      {QStringLiteral("-- Grüße\nselect 'таблица', `表`"),
       {"-- Grüße", "select", "'таблица'", ",", "`表`", ""}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Analysis(c.sql).texts().join(u'|').toStdString(), c.tokens.join(u'|').toStdString());
  // Read as names are: one inside a function's parentheses, and an alias after one.
  const Analysis a(QStringLiteral("SELECT count(Größe) FROM Grüße über"));
  EXPECT_EQ(a.type(QStringLiteral("Größe")), 2);
  EXPECT_EQ(a.type(QStringLiteral("über")), 10);
  EXPECT_EQ(a.style(QStringLiteral("count")), QStringLiteral("SQL function"));
}

// A block comment starts a statement, while "-- note" and "# end" do not. "set" is listed although
// it belongs to the update: a word that can start a statement is enough.
TEST(LexerDefinition, StatementsStartAtStatementWordsAndBlockComments) {
  const Analysis a(QStringLiteral("select 1; -- note\n/* doc */ update t set a = 1; # end\n"
                                  "insert into t values (1)"));
  QStringList starts;
  for (int i = 0; i < a.result->Tokens.Count(); ++i)
    if (a.result->Tokens.At(i).StatementStart)
      starts << a.client->TagStr(i);
  EXPECT_EQ(starts, (QStringList{QStringLiteral("select"), QStringLiteral("/* doc */"),
                                 QStringLiteral("update"), QStringLiteral("set"),
                                 QStringLiteral("insert")}));
  // A statement without ";" ends with the text.
  const int statement = Analyzer().Definition()->BlockRuleIndex(QStringLiteral("Statement Start"));
  const int last = a.client->MaxRangeIndexAtPosByRule(a.result->Text.size() - 1, statement);
  ASSERT_GE(last, 0);
  // The range reaches the empty token at the end of the text, not just the closing parenthesis.
  EXPECT_EQ(a.client->Ranges(last).EndIdx, a.result->Tokens.Count() - 1);
  EXPECT_EQ(a.client->TagStr(a.client->Ranges(last).StartIdx), QStringLiteral("insert"));
}

// The scanner must give the positions and rules of the expressions, also for unfinished strings,
// comments and names, for numbers such as 1.e5 and 0X, and for empty text.
TEST(LexerScanner, AgreesWithTheExpressions) {
  const char *samples[] = {
      "SELECT a.b, `x``y`, 'it''s', \"q\\\"\", 1.5e+3, 15e3, 1e3, 1.e5, 12.5e, 0x1f, 0X, 007;",
      "/* open comment\n",
      "/* x */ -- y\n#z\r\n--\tw\n--x -",
      "`unterminated ``pair",
      "`a``",
      "'\\",
      "'abc''",
      "@v := :p + 3 * (4/2) <> 5 >= 6",
      "é 😀 ¿ $a _b $ 9$",
      "Grüße naïve_t таблица 表 nai\u0308ve ü1$ 1é a€b «c» x\U0001D400y",
      "SELECT\r\n  1\f;\v",
      "",
  };
  for (const char *s : samples)
    expectSameTokens(QString::fromUtf8(s));
  // Random texts over the characters the rules care about.
  const QString alphabet =
      QStringLiteral("aZe_$09.x'\"`\\/*-#;\n\r\t ,()@=<>+éEßя表\u0308€«\u00a0٣");
  QRandomGenerator random(42);
  for (int n = 0; n < 3000; ++n) {
    QString text;
    const int length = int(random.bounded(40));
    for (int i = 0; i < length; ++i)
      text += alphabet[int(random.bounded(int(alphabet.size())))];
    expectSameTokens(text);
    // expectSameTokens returns after its first difference but the loop would go on, so this ends
    // the test with one report.
    if (HasFailure())
      return;
  }
}

// A definition is loaded first, so the first faulty text also has to remove what was there. The
// texts fail in different ways: one breaks off, one has an expression that cannot be compiled, one
// names a style where no format is defined, one sets an unknown property.
TEST(LexerLoading, AFaultyDefinitionLeavesAnEmptyAnalyzer) {
  TSQLUniSyn analyzer;
  analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
  ASSERT_FALSE(analyzer.IsEmpty());
  const char *faulty[] = {
      "object SQLPars: TSQLUniSyn\n  Formats = <\n    item\n      DisplayName = 'x'\n",
      "object SQLPars: TSQLUniSyn\n  TokenRules = <\n    item\n      Expression = '('\n    "
      "end>\nend",
      "object SQLPars: TSQLUniSyn\n  TokenRules = <\n    item\n      StyleName = 'None'\n    "
      "end>\nend",
      "object SQLPars: TSQLUniSyn\n  Colour = 3\nend",
  };
  for (const char *text : faulty) {
    try {
      analyzer.LoadFromText(QString::fromLatin1(text));
      ADD_FAILURE() << "loaded: " << text;
    } catch (const ELexerError &e) {
      EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_TRUE(analyzer.IsEmpty());
  }
  EXPECT_THROW(analyzer.LoadFromResourceName(QStringLiteral("NO_SUCH_LEXER")), ELexerError);
  // The editor still works: every character a plain token.
  const Analysis a(QStringLiteral("select 1"), analyzer);
  // One token for each character of "select" and "1"; the blank gives none.
  EXPECT_EQ(a.result->Tokens.Count(), 7);
  EXPECT_EQ(a.result->Tokens.At(0).Style, -1);
  EXPECT_TRUE(a.result->Ranges.empty());
}

TEST(LexerIncremental, EditsGiveTheTokensOfAFreshScan) {
  QString text = QStringLiteral(
      "CREATE PROCEDURE p()\nBEGIN\n  SELECT 'a' FROM t1 t WHERE x = 1;\nEND;\n"
      "/* note */ SELECT `c`, 2.5 FROM (SELECT 1) s; -- tail\nINSERT INTO t VALUES (1, 'x');\n");
  auto client = Analyzer().AddClient();
  client->SetText(text);
  client->Analyze();
  const QStringList pieces = {
      QStringLiteral("'"),  QStringLiteral("/*"),  QStringLiteral("*/"),
      QStringLiteral("\n"), QStringLiteral("-- "), QStringLiteral("x"),
      QStringLiteral("`"),  QStringLiteral(";"),   QStringLiteral("select ")};
  QRandomGenerator random(7);
  for (int n = 0; n < 400; ++n) {
    const int pos = int(random.bounded(int(text.size()) + 1));
    // From 0 to 4 characters, but never past the end: two before it, the bound is min(4, 2) + 1 =
    // 3, which gives 0 to 2.
    const int removed = int(random.bounded(std::min<qsizetype>(4, text.size() - pos) + 1));
    // One time in three nothing is inserted, so the edit is a pure removal or, with removed 0, no
    // change at all.
    const QString inserted = random.bounded(3) == 0 ? QString() : pieces[random.bounded(9)];
    text.replace(pos, removed, inserted);
    client->TextChanged(pos, removed, inserted);
    if (random.bounded(3) == 0)
      continue; // several edits before one analysis
    client->Analyze();
    const Analysis fresh(text);
    const auto got = client->Current();
    ASSERT_EQ(got->Text, text);
    ASSERT_EQ(got->Tokens.Count(), fresh.result->Tokens.Count()) << "after edit " << n;
    for (int i = 0; i < got->Tokens.Count(); ++i) {
      const TSyntToken a = got->Tokens.At(i), b = fresh.result->Tokens.At(i);
      ASSERT_TRUE(a.StartPos == b.StartPos && a.EndPos == b.EndPos && a.Rule == b.Rule &&
                  a.StatementStart == b.StatementStart)
          << "edit " << n << ", token " << i;
    }
  }
}

// A screen of 10 lines counts as 50: 100 - 50 = 50 above and 100 + 2 * 50 = 200 below. With 80
// lines the real height is used: 20 - 80 stops at 0, and 20 + 2 * 80 = 180.
TEST(LexerWindow, CoversOneScreenAboveAndTwoBelow) {
  int from = 0, to = 0;
  TextWindowLines(100, 10, from, to);
  EXPECT_EQ(from, 50);
  EXPECT_EQ(to, 200);
  TextWindowLines(20, 80, from, to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 180);
}

// When the window starts inside a routine, its first token moves back to the routine's beginning
// if that is not too far. The body of 5000 characters reaches back to token 0; from the body of
// 30000 the start stays behind position 20000, so a long routine does not bring in its whole body.
TEST(LexerWindow, SnapsBackToANearRoutineOnly) {
  const int statement = Analyzer().Definition()->BlockRuleIndex(QStringLiteral("Statement Start"));
  for (const int bodyLength : {5000, 30000}) {
    QString body;
    while (body.size() < bodyLength)
      body += QStringLiteral("  SET @a = @a + 1;\n");
    const QString text = QStringLiteral("CREATE PROCEDURE p()\nBEGIN\n") + body +
                         QStringLiteral("END;\nSELECT 1;\n");
    const Analysis whole(text);
    // The header takes 27 characters, so position 100 lies in the body of the routine.
    const int routine = whole.client->MaxRangeIndexAtPosByRule(100, statement);
    ASSERT_GE(routine, 0);
    // The window starts inside the body, near its end.
    TTextWindow window{true, int(text.size()) - 200, int(text.size())};
    int first = -1, last = -1;
    bool final = false;
    TSQLClientSyntAnalyzer::ComputeTokenWindow(whole.result->Tokens, whole.result->Ranges, true,
                                               true, -1, window, int(text.size()), first, last,
                                               final);
    EXPECT_TRUE(final);
    if (bodyLength < 20000)
      EXPECT_EQ(first, 0) << "a " << bodyLength << " body";
    else
      EXPECT_GT(whole.result->Tokens.At(first).StartPos, 20000) << "a " << bodyLength << " body";
    EXPECT_EQ(last, whole.result->Tokens.Count() - 1);
  }
}

// Counted with the window's own statement: from 30 back to 23 makes eight. The first token is the
// ";" of statement 22, the boundary itself, so 23 begins one token later. No ranges are passed, so
// the boundaries come from the tokens alone.
TEST(LexerWindow, GoesBackEightStatementsAtMost) {
  QString text;
  for (int i = 0; i < 40; ++i)
    text += QStringLiteral("SELECT %1;\n").arg(i);
  const Analysis whole(text);
  const int line30 = int(text.indexOf(QStringLiteral("SELECT 30;")));
  TTextWindow window{true, line30, line30 + 5};
  int first = -1, last = -1;
  bool final = false;
  TSQLClientSyntAnalyzer::ComputeTokenWindow(whole.result->Tokens, {}, true, true, -1, window,
                                             int(text.size()), first, last, final);
  EXPECT_EQ(whole.client->TagStr(first), QStringLiteral(";"));
  EXPECT_EQ(whole.result->Tokens.At(first + 1).StartPos,
            int(text.indexOf(QStringLiteral("SELECT 23;"))));
  // The window ends where the next statement begins.
  EXPECT_EQ(whole.result->Tokens.At(last).StartPos,
            int(text.indexOf(QStringLiteral("SELECT 31;"))));
}

TEST(LexerLinks, AreLookedUpByTheServersCaseRule) {
  TSQLUniSyn analyzer;
  analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
  int reloads = 0;
  analyzer.OnInitLexer = [&](QObject *, TServerType, int) { ++reloads; };
  analyzer.Links()->BeginUpdate();
  analyzer.Links()->Add(QStringLiteral("Orders"));
  analyzer.Links()->Add(QStringLiteral("customers"));
  EXPECT_FALSE(analyzer.IsLink(QStringLiteral("Orders"), false)); // while being filled
  analyzer.Links()->EndUpdate();
  EXPECT_TRUE(analyzer.IsLink(QStringLiteral("orders"), false));
  EXPECT_TRUE(analyzer.IsLink(QStringLiteral("CUSTOMERS"), false));
  EXPECT_FALSE(analyzer.IsLink(QStringLiteral("items"), false));

  // Setting the type it already has causes no reload; only the change to PostgreSQL does.
  analyzer.SetServerType(sqlMySQL);
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(analyzer.IdentifierQuote(), QChar(u'`'));
  analyzer.SetServerType(sqlPostgreSQL);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(analyzer.IdentifierQuote(), QChar(u'"'));
  // The second argument asks for an exact comparison, and the list holds "Orders".
  EXPECT_FALSE(analyzer.IsLink(QStringLiteral("orders"), true));
  analyzer.PostServerType(sqlMySQL);
  EXPECT_EQ(reloads, 1);
  analyzer.OnLinkCheck = [](QObject *, const QString &v, bool) { return v == u"x"; };
  EXPECT_TRUE(analyzer.IsLink(QStringLiteral("x"), false));
  // A set OnLinkCheck decides instead of the list, so the "Orders" added above is no link any
  // more.
  EXPECT_FALSE(analyzer.IsLink(QStringLiteral("Orders"), false));
}

TEST(LexerLinks, AChangedListAsksTheEditorsForANewAnalysis) {
  TSQLUniSyn analyzer;
  analyzer.LoadFromResourceName(QStringLiteral("LEXER"));
  auto client = analyzer.AddClient();
  client->SetText(QStringLiteral("select * from t"));
  client->Analyze();
  int analyses = 0;
  // Connected after the first analysis, so that one is not counted.
  QObject::connect(client.get(), &TSQLClientSyntAnalyzer::Analyzed, [&] { ++analyses; });
  analyzer.Links()->Add(QStringLiteral("t"));
  EXPECT_EQ(analyses, 1);
  TStringList same;
  same.Add(QStringLiteral("t"));
  analyzer.Links()->Assign(&same);
  EXPECT_EQ(analyses, 1); // nothing really changed
}

TEST(LexerThread, AnalysesOffTheCallersThread) {
  QString text;
  for (int i = 0; i < 20000; ++i)
    text += QStringLiteral("INSERT INTO t VALUES (%1, 'row %1');\n").arg(i);
  auto client = Analyzer().AddClient();
  client->SetThreaded(true);
  client->SetText(text);
  client->SetTextWindow(TTextWindow{true, 0, 2000});
  client->RequestAnalysis();
  // The text changes while the first analysis may still be running, so its result can be out of
  // date; after WaitIdle the current result must have the client's newest version.
  client->TextChanged(0, 0, QStringLiteral("-- head\n"));
  client->RequestAnalysis();
  client->WaitIdle();
  const auto result = client->Current();
  EXPECT_EQ(result->Version, client->Version());
  EXPECT_TRUE(result->Complete);
  EXPECT_EQ(result->Tokens.At(0).Length(), 7);
  // The local text lacks the 8 characters inserted into the client, so the end token starts at
  // size + 8.
  EXPECT_EQ(result->Tokens.At(result->Tokens.Count() - 1).StartPos, text.size() + 8);
  // Although the whole text is analysed, the window's last token stays near its end at 2000.
  EXPECT_LT(result->Tokens.At(result->WindowLast).StartPos, 3000);
}

// An analyzer freed while an editor's highlighter thread is in the middle of
// an analysis (as when the program's data module goes at the end of a run):
// the analysis ends with it, then the client is left without an owner.
TEST(LexerThread, AnAnalyzerFreedDuringAnAnalysisLetsItEndFirst) {
  auto *owner = new TSQLUniSyn;
  owner->LoadFromResourceName(QStringLiteral("LEXER"));
  QSemaphore entered, release;
  std::atomic<int> calls{0};
  owner->OnAdjustRange = [&](QObject *, TSyntRange &) {
    // The first call reports that the analysis is under way and then holds it, for 300 ms at most.
    // The limit is needed: delete waits for the analysis, and release.release() comes only after
    // delete, so an unlimited wait would block both threads for good.
    if (calls++ == 0) {
      entered.release();
      release.tryAcquire(1, 300);
    }
    return true;
  };
  auto client = owner->AddClient();
  client->SetThreaded(true);
  client->SetText(QStringLiteral("SELECT 1;\nSELECT 2;\nSELECT 3;\nSELECT 4;\n"));
  client->SetTextWindow(TTextWindow{true, 0, 100});
  client->RequestAnalysis();
  // Only from here is the analysis surely in progress, so delete meets it in the middle.
  ASSERT_TRUE(entered.tryAcquire(1, 10000));
  delete owner;
  release.release();
  client->WaitIdle();
  EXPECT_EQ(client->Owner(), nullptr);
  EXPECT_GE(calls.load(), 2); // every range of the analysis was seen
}

TEST(LexerThread, ALongTextStaysOutOfTheResults) {
  QString text;
  // The shift binds before the comparison: the loop stops once the text is longer than 4194304
  // characters.
  while (text.size() <= 4 << 20)
    text += QStringLiteral("INSERT INTO t VALUES (1, 'a row of a long script');\n");
  auto client = Analyzer().AddClient();
  client->SetText(text);
  client->SetTextWindow(TTextWindow{true, int(text.size()) - 500, int(text.size())});
  client->Analyze();
  const auto result = client->Current();
  // The result for a text this long keeps only the text of the window.
  EXPECT_TRUE(result->Text.isNull());
  EXPECT_FALSE(result->WindowText.isEmpty());
  // Inside the window from the result, outside it from the editor's text.
  EXPECT_EQ(client->TagStr(result->WindowLast - 1), QStringLiteral(";"));
  // Token 0 lies far before the window, and no TextSource is set yet, so its text cannot be given.
  EXPECT_TRUE(client->TagStr(0).isNull());
  // Reads the local text by reference; it is declared before the client and so outlives it.
  client->TextSource = [&](int start, int length) { return text.mid(start, length); };
  EXPECT_EQ(client->TagStr(0), QStringLiteral("INSERT"));
}

// Where backslashes are no escapes a string ends at its first single quote
// of its kind, with the built-in scanner as with the expressions; a doubled
// quote stays one character of the string either way.
TEST(LexerDefinition, WithoutBackslashEscapesAStringEndsAtItsQuote) {
  struct Case {
    const char *sql;
    bool noEscapes;
    const char *string; // the first token
  } cases[] = {
      {"'a\\' , 'b'", true, "'a\\'"},
      {"'a\\' , 'b'", false, "'a\\' , '"},
      {"\"a\\\" , \"b\"", true, "\"a\\\""},
      {"\"a\\\" , \"b\"", false, "\"a\\\" , \""},
      {"'it''s\\' x", true, "'it''s\\'"},
      {"'a\\\nb' x", true, "'a\\\nb'"},
      {"'a\\", true, "'a\\"},
      {"'a\\", false, "'a"},
  };
  const auto d = Analyzer().Definition();
  for (const Case &c : cases)
    for (bool scanner : {true, false}) {
      SCOPED_TRACE(std::string(c.sql) + (c.noEscapes ? " without" : " with") +
                   (scanner ? " scanner" : " expressions"));
      const QString text = QString::fromLatin1(c.sql);
      int pos = 0;
      TSyntToken t;
      ASSERT_TRUE(d->NextToken(text, pos, t, scanner, c.noEscapes));
      EXPECT_EQ(text.mid(t.StartPos, t.Length()).toStdString(), c.string);
      EXPECT_EQ(t.TokenType, 4);
    }
}
