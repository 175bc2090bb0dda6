/*
 * Checks TSQLFormat by laying out SQL texts and comparing the result with the expected text,
 * character by character. Where no single layout is expected, the texts are run through a list of
 * option sets and the token streams before and after are compared, which shows that only blanks,
 * line breaks and letter case moved. The last big test sends both the written and the formatted
 * statements to a MySQL server and compares rows and procedure results. The tests share three
 * helpers: one builds a fresh formatter per call, one reduces a text to its tokens, one supplies
 * the option sets.
 */
#include "sqllang/SQLFormat.h"

#include "sqllang/SqlTextRoutines.h"
#include "sqllang/uTokenizer.h"
#include "tests/sqllang/SqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

#include <memory>

namespace {

// Options are set before the text, and the text before the layout is asked for. Each call has a
// formatter of its own, so no option carries over from one expectation to the next. The column is
// where the first line is taken to start; with 0 the text begins at the left edge.
QString format(const QString &sql, const std::function<void(TSQLFormat &)> &setup = {},
               int column = 0) {
  TSQLFormat formatter;
  // An empty std::function tests false and would throw if called. Both the default argument and
  // the {} entry of optionSets() depend on this check to mean "default options".
  if (setup)
    setup(formatter);
  formatter.SetText(sql);
  const QString out = formatter.GetFormattedText(column);
  // The text given back as it stood would hide a layout that changed it.
  EXPECT_FALSE(formatter.LayoutRefused()) << sql.toStdString();
  return out;
}

// Holds one of each clause from SELECT to LIMIT, plus three traps: the AND of BETWEEN, which joins
// no conditions, a sub-query inside a condition, and a minus sign that belongs to its number.
const QString kSelect = QStringLiteral(
    "select a, b, count(*) as n from t1 join t2 on t1.id=t2.id left outer join t3 using (id) "
    "where a=1 and b between 2 and 3 or c in (select x from y where z = -1) group by a, b "
    "having count(*)>1 order by a desc limit 10, 5");

// The tokens of a text without blanks: words compared without case.
QStringList significantTokens(const QString &sql) {
  // DELIMITER commands have to be recognised here, because several test texts change the
  // terminator and their later tokens depend on it.
  TMySQLTokenizer tokenizer(TTokenizerOptions(toDelimiterCommands) | toVersionCommentAsComment);
  QStringList result;
  // SetText already stands on the first token, so the loop reads Token() before it calls
  // NextToken(). An empty text gives an empty list.
  for (tokenizer.SetText(sql); !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    const TToken &t = tokenizer.Token();
    // Strings, comments, quoted names and operators are compared exactly, so a changed blank
    // inside a string makes the lists differ. Since words are folded to upper case, letter case
    // itself is tested by exact text in ChangesLetterCaseOfWordsOnly.
    result << (t.IsWord() ? t.Text.toUpper() : t.Text);
  }
  return result;
}

// Option sets the formatter is checked with.
QList<std::function<void(TSQLFormat &)>> optionSets() {
  // The first entry is an empty function and stands for the default options. The server test makes
  // one view, one table copy and one pair of procedures for each entry, so a new set here is also
  // run on the server.
  return {
      {},
      [](TSQLFormat &f) {
        f.SetCaseReservedWord(cwUpper);
        f.SetCaseIdentifier(cwLower);
        f.SetOptionOrAnd(opOrAndLeft);
        // Or-ing onto Option() keeps the two default flags, so queries and sub-queries are still
        // laid out along with the routine blocks.
        f.SetOption(f.Option() | opFormatBeginEnd | opSpaceBeforeBracket | opSpaceIntoBracket);
      },
      [](TSQLFormat &f) {
        f.SetCaseReservedWord(cwUpperLower);
        f.SetOptionOrAnd(opOrAndFull);
        // 0x3fff sets the low fourteen bits, so the first element of each flagged clause goes to a
        // new line. A flag added above bit 13 would not be covered by this mask, nor by the
        // in-line masks below.
        f.SetOptionCRLFFirstElement(TCRLFFirstElementOptions(0x3fff));
        f.SetOption(f.Option() | opFormatBeginEnd);
        f.SetListIndent(4);
      },
      [](TSQLFormat &f) {
        f.SetCaseReservedWord(cwLower);
        f.SetOptionInLine(TInLineOptions(0x3fff));
        // This replaces the defaults instead of adding to them: routine blocks are laid out while
        // the query and sub-query flags are off.
        f.SetOption(TOptions(opFormatBeginEnd));
      },
      [](TSQLFormat &f) { f.SetOption(TOptions()); },
      [](TSQLFormat &f) {
        f.SetOptionInLine(TInLineOptions(0x3fff));
        // A border this narrow is passed by most lists kept on one line, so the wrapping code runs
        // on nearly each text of the corpus.
        f.SetRightBorder(12);
        f.SetTabSpaces(2);
      },
  };
}

} // namespace

TEST(SQLFormat, FactoryGivesAFormatterForMySqlKindsOnly) {
  // The formatters are created with this object as parent, and a QObject deletes its children, so
  // the test has no delete of its own.
  QObject owner;
  TSQLFormat *f = TSQLFormat::CreateFormatter(sqlMySQL, &owner);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parent(), &owner);
  EXPECT_NE(TSQLFormat::CreateFormatter(sqlMySQL5, &owner), nullptr);
  EXPECT_EQ(TSQLFormat::CreateFormatter(sqlOracle, &owner), nullptr);
  // The defaults of the formatter options.
  EXPECT_EQ(f->CaseReservedWord(), cwDefault);
  EXPECT_EQ(f->CaseIdentifier(), cwDefault);
  EXPECT_EQ(f->OptionInLine(), TInLineOptions());
  EXPECT_EQ(f->OptionOrAnd(), opOrAndRight);
  EXPECT_EQ(f->OptionCRLFFirstElement(), TCRLFFirstElementOptions());
  // Other tests build on these defaults: format(sql) without a setup gives clause lines and
  // indented sub-queries but leaves BEGIN ... END blocks as they were written.
  EXPECT_EQ(f->Option(), TOptions(opFormatSubQuery) | opFormatQuery);
  EXPECT_EQ(f->ListIndent(), 2);
}

TEST(SQLFormat, PutsEachClauseOnItsLineWithIndentedLists) {
  // A function name is not treated as a reserved word, so count stays in lower case under cwUpper.
  // The comma of LIMIT 10, 5 starts no new line, unlike those of the select and GROUP BY lists.
  // The sub-query stands at 4, one list indent of 2 deeper than the condition that holds it, and
  // its closing bracket returns to 2.
  EXPECT_EQ(format(kSelect, [](TSQLFormat &f) { f.SetCaseReservedWord(cwUpper); }),
            QStringLiteral("SELECT a,\n"
                           "  b,\n"
                           "  count(*) AS n\n"
                           "FROM t1\n"
                           "  JOIN t2 ON t1.id = t2.id\n"
                           "  LEFT OUTER JOIN t3 USING (id)\n"
                           "WHERE a = 1 AND\n"
                           "  b BETWEEN 2 AND 3 OR\n"
                           "  c IN (\n"
                           "    SELECT x\n"
                           "    FROM y\n"
                           "    WHERE z = -1\n"
                           "  )\n"
                           "GROUP BY a,\n"
                           "  b\n"
                           "HAVING count(*) > 1\n"
                           "ORDER BY a DESC\n"
                           "LIMIT 10, 5"));
}

TEST(SQLFormat, PlacesOrAndAsChosen) {
  // The second AND belongs to BETWEEN 1 AND 2 and must stay on its line in each placement;
  // breaking there would take the range for two conditions.
  const QString sql = QStringLiteral("SELECT 1 FROM t WHERE a = 1 AND b = 2 OR c BETWEEN 1 AND 2");
  EXPECT_EQ(format(sql, [](TSQLFormat &f) { f.SetOptionOrAnd(opOrAndLeft); }),
            QStringLiteral("SELECT 1\nFROM t\nWHERE a = 1\n  AND b = 2\n  OR c BETWEEN 1 AND 2"));
  EXPECT_EQ(format(sql, [](TSQLFormat &f) { f.SetOptionOrAnd(opOrAndRight); }),
            QStringLiteral("SELECT 1\nFROM t\nWHERE a = 1 AND\n  b = 2 OR\n  c BETWEEN 1 AND 2"));
  EXPECT_EQ(
      format(sql, [](TSQLFormat &f) { f.SetOptionOrAnd(opOrAndFull); }),
      QStringLiteral("SELECT 1\nFROM t\nWHERE a = 1\n  AND\n  b = 2\n  OR\n  c BETWEEN 1 AND 2"));
  // With ilWhere and no right border the placement of AND and OR has no effect, as no line is
  // broken at them.
  EXPECT_EQ(format(sql, [](TSQLFormat &f) { f.SetOptionInLine(ilWhere); }),
            QStringLiteral("SELECT 1\nFROM t\nWHERE a = 1 AND b = 2 OR c BETWEEN 1 AND 2"));
}

TEST(SQLFormat, KeepsChosenClausesInLineAndStartsFirstElementsOnNewLines) {
  const QString sql = QStringLiteral("SELECT a, b FROM t, u ORDER BY a, b");
  EXPECT_EQ(
      format(sql, [](TSQLFormat &f) { f.SetOptionInLine(TInLineOptions(ilSelect) | ilOrderBy); }),
      QStringLiteral("SELECT a, b\nFROM t,\n  u\nORDER BY a, b"));
  EXPECT_EQ(format(sql,
                   [](TSQLFormat &f) {
                     // crSelect moves the first select element to its own line. ORDER BY has no
                     // such flag here, so its first element stays beside the keyword and just the
                     // second one is indented, by the same list indent of 4.
                     f.SetOptionCRLFFirstElement(crSelect);
                     f.SetOptionInLine(ilFrom);
                     f.SetListIndent(4);
                   }),
            QStringLiteral("SELECT\n    a,\n    b\nFROM t, u\nORDER BY a,\n    b"));
}

TEST(SQLFormat, ChangesLetterCaseOfWordsOnly) {
  const QString sql =
      QStringLiteral("Select `Select`, 'From x', MyCol, t.from, count(*) From Tbl -- From\n");
  // The two settings differ so that each word shows which one it followed. FROM after a dot is a
  // column name and becomes T.FROM, while the clause word becomes From. COUNT follows the
  // identifier setting too. The quoted name, the string and the comment hold the same words and
  // must not change.
  EXPECT_EQ(
      format(sql,
             [](TSQLFormat &f) {
               f.SetCaseReservedWord(cwUpperLower);
               f.SetCaseIdentifier(cwUpper);
               f.SetOptionInLine(TInLineOptions(0x3fff));
             }),
      QStringLiteral("Select `Select`, 'From x', MYCOL, T.FROM, COUNT(*)\nFrom TBL -- From\n"));
  // Words reserved by one server only may be names on the other: left as written.
  EXPECT_EQ(format(QStringLiteral("select rank, returning from t"),
                   [](TSQLFormat &f) {
                     f.SetCaseReservedWord(cwUpper);
                     f.SetOptionInLine(TInLineOptions(0x3fff));
                   }),
            QStringLiteral("SELECT rank, returning\nFROM t"));
  // A letter whose other case does not lead back to it keeps its word as written: upper-casing
  // "straße" gives "STRASSE" and lower-casing the theta symbol a plain theta, other names both.
  const auto identifiers = [](TCaseWord c) {
    // The setting is captured by value because the returned function is used after this call has
    // ended.
    return [c](TSQLFormat &f) {
      f.SetCaseIdentifier(c);
      f.SetOptionInLine(TInLineOptions(0x3fff));
    };
  };
  // ABC and T prove that upper-casing was on, so the unchanged word was left out on purpose and
  // not because the option was ignored. The next two checks carry ordinary words for the same
  // reason.
  EXPECT_EQ(format(QStringLiteral("select straße, Abc from t"), identifiers(cwUpper)),
            QStringLiteral("select straße, ABC\nfrom T"));
  // Lower-casing U+03F4 gives U+03B8, and upper-casing that gives U+0398, a different letter, so
  // the way back is lost.
  EXPECT_EQ(format(QStringLiteral("select \u03f4ATE, Abc from t"), identifiers(cwLower)),
            QStringLiteral("select \u03f4ATE, abc\nfrom t"));
  EXPECT_EQ(format(QStringLiteral("select ßa, aBC from t"), identifiers(cwUpperLower)),
            QStringLiteral("select ßa, Abc\nfrom T"));
  // Nor does a name that its new case would make a number.
  EXPECT_EQ(format(QStringLiteral("select 0XC, 0B1, 1Ab from t"), identifiers(cwLower)),
            QStringLiteral("select 0XC, 0B1, 1Ab\nfrom t"));
  // Nor does a word that its new case would make the terminator of a
  // DELIMITER command, even inside it.
  EXPECT_EQ(format(QStringLiteral("DELIMITER R\nselect r, x, ar from t R"), identifiers(cwUpper)),
            QStringLiteral("DELIMITER R\nselect r, X, ar\nfrom T R"));
}

TEST(SQLFormat, SpacesAroundBracketsAsChosenButNeverAfterAFunction) {
  // MySQL by default recognises a built-in function such as COUNT by the bracket that follows it
  // directly. A blank in between would break the call, so opSpaceBeforeBracket acts on the table
  // name and on VALUES but not on count.
  const QString sql = QStringLiteral("INSERT INTO t(a,b) VALUES(1,count(2))");
  EXPECT_EQ(format(sql), QStringLiteral("INSERT INTO t(a, b)\nVALUES(1, count(2))"));
  EXPECT_EQ(format(sql,
                   [](TSQLFormat &f) {
                     f.SetOption(f.Option() | opSpaceBeforeBracket | opSpaceIntoBracket);
                   }),
            QStringLiteral("INSERT INTO t ( a, b )\nVALUES ( 1, count( 2 ) )"));
}

TEST(SQLFormat, LeavesSubQueriesInLineWhenAsked) {
  const QString sql = QStringLiteral("SELECT a FROM (SELECT a FROM t WHERE b = 1) s");
  EXPECT_EQ(format(sql),
            QStringLiteral("SELECT a\nFROM (\n  SELECT a\n  FROM t\n  WHERE b = 1\n) s"));
  // Setting opFormatQuery alone drops the sub-query flag from the defaults: the outer clauses get
  // their lines and the bracket stays whole. With no flag at all, the next check expects the outer
  // query on one line as well.
  EXPECT_EQ(format(sql, [](TSQLFormat &f) { f.SetOption(TOptions(opFormatQuery)); }),
            QStringLiteral("SELECT a\nFROM (SELECT a FROM t WHERE b = 1) s"));
  EXPECT_EQ(format(sql, [](TSQLFormat &f) { f.SetOption(TOptions()); }),
            QStringLiteral("SELECT a FROM (SELECT a FROM t WHERE b = 1) s"));
}

TEST(SQLFormat, IndentsRoutineBlocks) {
  const QString sql = QStringLiteral("DELIMITER $$\nCREATE PROCEDURE p(IN n INT) BEGIN DECLARE i "
                                     "INT DEFAULT 0; lbl: WHILE i < n DO "
                                     "SET i = i + 1; IF i = 2 THEN SELECT i FROM dual; ELSE "
                                     "ITERATE lbl; END IF; END WHILE lbl; END$$\n"
                                     "DELIMITER ;\n");
  // ELSE and END IF return to the level of their IF, a label stays in front of its loop, and the
  // $$ is written directly after the last END. The SELECT inside the IF gets clause lines because
  // the query flag is still set, and these start from the indent of the block.
  EXPECT_EQ(format(sql, [](TSQLFormat &f) { f.SetOption(f.Option() | opFormatBeginEnd); }),
            QStringLiteral("DELIMITER $$\n"
                           "CREATE PROCEDURE p(IN n INT)\n"
                           "BEGIN\n"
                           "  DECLARE i INT DEFAULT 0;\n"
                           "  lbl: WHILE i < n DO\n"
                           "    SET i = i + 1;\n"
                           "    IF i = 2 THEN\n"
                           "      SELECT i\n"
                           "      FROM dual;\n"
                           "    ELSE\n"
                           "      ITERATE lbl;\n"
                           "    END IF;\n"
                           "  END WHILE lbl;\n"
                           "END$$\n"
                           "DELIMITER ;\n"));
  // Without the option the routine keeps its own layout.
  EXPECT_EQ(format(sql), sql);
}

TEST(SQLFormat, EndsARoutineWrittenWithoutDelimiterAtItsLastEnd) {
  // The query after the routine is a statement of its own and gets its
  // clause lines; the routine keeps its layout.
  const char *const routines[] = {
      "CREATE PROCEDURE p() BEGIN CASE 1 WHEN 1 THEN SELECT 1; END CASE; END;",
      "CREATE PROCEDURE p() BEGIN CASE 1 WHEN 1 THEN BEGIN SELECT 1; END; END CASE; END;",
      "CREATE PROCEDURE p() BEGIN CASE WHEN 1 THEN l: BEGIN SET @a = CASE WHEN 1 THEN 2 END; END "
      "l; ELSE CASE @b WHEN 1 THEN IF 1 THEN SELECT 1; END IF; END CASE; END CASE; END;",
  };
  // The texts have no DELIMITER, so the end must be found by matching each END with what it
  // closes. END CASE closes a CASE statement, but a CASE expression closes with a bare END, which
  // must not be taken for the end of the block around it. If the routine were held to end too
  // late, the last SELECT would stay on one line.
  for (const char *routine : routines)
    EXPECT_EQ(format(QString::fromUtf8(routine) + QStringLiteral("\nSELECT a, b FROM t;")),
              QString::fromUtf8(routine) + QStringLiteral("\nSELECT a,\n  b\nFROM t;"))
        << routine;
}

TEST(SQLFormat, TextsEndingInsideAClauseKeepTheirTokens) {
  // Texts cut off while they are typed: clause words of several tokens
  // that the text ends inside, strings and comments that run to its end.
  const char *const texts[] = {
      "insert into t values (1) on duplicate",
      "insert into t values (1) on duplicate key",
      "insert into t values (1) on duplicate /* c */",
      "select a from t group",
      "select a from t order",
      "select a from t window",
      "select 'an open string  ",
      "select 1 -- a note  ",
      "select 1 -- a note  \nfrom t",
      // a word DELIMITER that a blank after it would make a client command
      "select 1;\nDELIMITER-;",
      "select a, delimiter x from t",
      "DELIMITER\nR",
      "DELIMITER $\nDELIMITER\n$",
      // tokens that written together would make the terminator
      "DELIMITER x(\nx (",
      "DELIMITER \xef\xbf\xbd(\n\xef\xbf\xbd (",
      // a terminator with no statement before it
      "DELIMITER D\nD",
      "select 1;\n  delimiter /* c */ ;",
      "select 1;DELIMITER :",
      // a terminator that would begin at the statement's last character
      "DELIMITER $$\nselect $ $$",
      "DELIMITER E\nselect 3 E",
      // a line comment between the words of END IF, UNION ALL, BEGIN NOT ATOMIC
      "DELIMITER /\nCREATE FUNCTION f() BEGIN IF 1 THEN SET @a = 1; END # c\nIF; END/",
      "select 1 union -- c\n all select 2",
      "CREATE PROCEDURE p() BEGIN # c\n NOT # d\n ATOMIC SELECT 1; END",
  };
  for (const auto &setup : optionSets())
    for (const char *text : texts) {
      const QString sql = QString::fromUtf8(text);
      // Just the tokens are compared, since an unfinished text has no one right layout. The helper
      // also expects that the layout was not refused, so handing the text back unchanged because
      // of a lost token does not pass.
      EXPECT_EQ(significantTokens(format(sql, setup)), significantTokens(sql)) << text;
    }
}

TEST(SQLFormat, KeepsCommentsStringsAndOtherStatementsAsWritten) {
  // Mixes statements that are laid out with ones that are not. ALTER TABLE keeps its own line
  // break and indent, and the comment behind its semicolon goes to a line of its own before the
  // query. The double blank and the line break inside the strings are data and must survive. The
  // line comment already ends its line, so FROM follows without an empty line.
  const QString sql = QStringLiteral("/*!40101 SET NAMES utf8 */;\n"
                                     "ALTER TABLE t\n   ADD COLUMN x INT;   -- keep\n"
                                     "SELECT 'a  b', \"c\n  d\" -- note\n FROM t;\n");
  EXPECT_EQ(format(sql), QStringLiteral("/*!40101 SET NAMES utf8 */;\n"
                                        "ALTER TABLE t\n   ADD COLUMN x INT;\n"
                                        "-- keep\n"
                                        "SELECT 'a  b',\n  \"c\n  d\" -- note\n"
                                        "FROM t;\n"));
}

TEST(SQLFormat, LaysOutTheQueryOfAView) {
  // DEFINER and VIEW are not reserved words in MySQL, so cwUpper leaves them in lower case while
  // CREATE, OR, REPLACE and AS change. The query starts at the left edge after AS, not indented
  // under the view.
  EXPECT_EQ(
      format(QStringLiteral(
                 "create or replace definer=`a`@`%` view v as select a, b from t where a > 1"),
             [](TSQLFormat &f) { f.SetCaseReservedWord(cwUpper); }),
      QStringLiteral(
          "CREATE OR REPLACE definer = `a`@`%` view v AS\nSELECT a,\n  b\nFROM t\nWHERE a > 1"));
  // A column list before AS: the view keeps its own layout.
  const QString withColumns = QStringLiteral("CREATE VIEW v (x)  AS SELECT 1");
  EXPECT_EQ(format(withColumns), withColumns);
}

TEST(SQLFormat, WrapsListsKeptOnOneLineAtTheRightBorder) {
  const QString sql = QStringLiteral(
      "select customer_id, first_name, last_name, email, address_id, active, create_date "
      "from customer where store_id in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)");
  // Two clauses are kept in line so that only the border can break them. A border of 0 means that
  // there is none.
  const auto inLine = [](int border, int tab = 4) {
    return [border, tab](TSQLFormat &f) {
      f.SetOptionInLine(TInLineOptions(ilSelect) | ilWhere);
      f.SetRightBorder(border);
      f.SetTabSpaces(tab);
    };
  };
  // No border: the lists stay on their lines.
  EXPECT_EQ(format(sql, inLine(0)),
            QStringLiteral("select customer_id, first_name, last_name, email, address_id, active, "
                           "create_date\nfrom customer\nwhere store_id in (1, 2, 3, 4, 5, 6, 7, "
                           "8, 9, 10, 11, 12)"));
  // Lists are filled, not split at each comma. The first line has 31 characters and the next name
  // with its comma would make it 42, so it breaks. The list in brackets goes on at 4, one level
  // deeper than the 2 of a list that belongs to the clause itself.
  EXPECT_EQ(format(sql, inLine(40)), QStringLiteral("select customer_id, first_name,\n"
                                                    "  last_name, email, address_id, active,\n"
                                                    "  create_date\n"
                                                    "from customer\n"
                                                    "where store_id in (1, 2, 3, 4, 5, 6, 7,\n"
                                                    "    8, 9, 10, 11, 12)"));
  const QString wrapped = format(sql, inLine(30));
  for (const QString &line : wrapped.split(QLatin1Char('\n')))
    EXPECT_LE(line.size(), 30) << wrapped.toStdString();
  // An element longer than the border starts a line of its own; its own
  // lists wrap too.
  EXPECT_EQ(format(QStringLiteral("select a, concat(first_name, last_name) from t"), inLine(12)),
            QStringLiteral("select a,\n  concat(first_name,\n    last_name)\nfrom t"));
  // The text's own tabs count by the tab width: the comment ends at column
  // 16 with tabs of 8, at 10 with tabs of 2.
  const QString tabbed = QStringLiteral("select /*\t*/ a, b from t");
  // Up to the tab there are 9 characters. A tab width of 8 leads to column 16, so the line with b
  // would end at 23 and passes 19. A width of 2 leads to column 10, the line ends at 17 and stays
  // whole.
  EXPECT_EQ(format(tabbed, inLine(19, 8)), QStringLiteral("select /*\t*/ a,\n  b\nfrom t"));
  EXPECT_EQ(format(tabbed, inLine(19, 2)), QStringLiteral("select /*\t*/ a, b\nfrom t"));
  // The first line stands at the start column.
  EXPECT_EQ(format(QStringLiteral("select aaa, bbb from t"), inLine(20), 10),
            QStringLiteral("select aaa,\n            bbb\n          from t"));
}

// Lines that would pass the right border break: a condition at its AND and
// OR, placed as chosen, a list at its commas; a text that fits keeps its
// lines. Strings, quoted names and comments stay whole.
TEST(SQLFormat, BreaksLinesThatWouldPassTheRightBorder) {
  // Sets what is kept in line and where AND and OR go; the border comes from the table entry.
  const auto with = [](TInLineOptions inLine, TOrAndOption orAnd = opOrAndRight) {
    return [inLine, orAnd](TSQLFormat &f) {
      f.SetOptionInLine(inLine);
      f.SetOptionOrAnd(orAnd);
    };
  };
  // The WHERE line made from this has 61 characters, so it fits a border of 64 and not one of 40.
  // A condition that does not fit breaks at each AND and OR of its level, unlike a list:
  // "last_name = 'Smith' or age > 30" would fit in 40 with its indent and is still split.
  const QString where = QStringLiteral(
      "select a from t where first_name = 'Anna' and last_name = 'Smith' or age > 30");
  const struct {
    QString Sql;
    // A line may be exactly as long as the border: the CASE line with its comma has 77 characters
    // and stays whole at 77. A single string, name or comment longer than the border makes its
    // line longer, so these cases do not check line widths.
    int Border;
    std::function<void(TSQLFormat &)> Setup;
    // Indents show the nesting. A condition broken inside a bracket goes on at 4 while its outer
    // level goes on at 2, and a bracket that fits after the outer break, such as (d = 4 or e = 5),
    // is not opened up.
    QString Expected;
  } cases[] = {
      // a condition kept on one line, in each placement of AND and OR
      {where, 40, with(ilWhere, opOrAndRight),
       "select a\nfrom t\nwhere first_name = 'Anna' and\n  last_name = 'Smith' or\n  age > 30"},
      {where, 40, with(ilWhere, opOrAndLeft),
       "select a\nfrom t\nwhere first_name = 'Anna'\n  and last_name = 'Smith'\n  or age > 30"},
      {where, 40, with(ilWhere, opOrAndFull),
       "select a\nfrom t\nwhere first_name = 'Anna'\n  and\n"
       "  last_name = 'Smith'\n  or\n  age > 30"},
      // it fits: one line, as without a border
      {where, 64, with(ilWhere),
       "select a\nfrom t\nwhere first_name = 'Anna' and last_name = 'Smith' or age > 30"},
      {where, 0, with(ilWhere),
       "select a\nfrom t\nwhere first_name = 'Anna' and last_name = 'Smith' or age > 30"},
      // HAVING likewise
      {"select a from t group by a having count(*) > 10 and sum(b) < 100", 30, with(ilHaving),
       "select a\nfrom t\ngroup by a\nhaving count(*) > 10 and\n  sum(b) < 100"},
      // an ON condition breaks under its join
      {"select a from t1 join t2 on t1.id = t2.id and t1.kind = t2.kind and t2.active = 1 "
       "where a = 1",
       40, with({}),
       "select a\nfrom t1\n  join t2 on t1.id = t2.id and\n    t1.kind = t2.kind and\n"
       "    t2.active = 1\nwhere a = 1"},
      {"select a from t1 join t2 on t1.id = t2.id and t1.kind = t2.kind", 40, with({}, opOrAndLeft),
       "select a\nfrom t1\n  join t2 on t1.id = t2.id\n    and t1.kind = t2.kind"},
      // in a FROM kept on one line, a join that would pass the border starts a line
      {"select a from customer c join address a on a.address_id = c.address_id join city ci on "
       "ci.city_id = a.city_id",
       80, with(ilFrom),
       "select a\nfrom customer c join address a on a.address_id = c.address_id\n"
       "  join city ci on ci.city_id = a.city_id"},
      {"select a from customer c left outer join address a on a.address_id = c.address_id and "
       "a.active = 1",
       50, with(ilFrom),
       "select a\nfrom customer c\n  left outer join address a on a.address_id = c.address_id and\n"
       "    a.active = 1"},
      // bracketed conditions: the outer level breaks first, a bracket that
      // still does not fit breaks under it
      {"select a from t where (a = 1 or b = 2 or c = 3) and (d = 4 or e = 5)", 30, with(ilWhere),
       "select a\nfrom t\nwhere (a = 1 or\n    b = 2 or\n    c = 3) and\n  (d = 4 or e = 5)"},
      {"select a from t where (a = 1 or b = 2 or c = 3) and (d = 4 or e = 5)", 30,
       with(ilWhere, opOrAndLeft),
       "select a\nfrom t\nwhere (a = 1\n    or b = 2\n    or c = 3)\n  and (d = 4 or e = 5)"},
      // BETWEEN keeps its AND
      {"select a from t where a between 1 and 100 and b between 200 and 300", 30, with(ilWhere),
       "select a\nfrom t\nwhere a between 1 and 100 and\n  b between 200 and 300"},
      // a long select list kept on one line wraps at its commas
      {"select customer_id, first_name, last_name, email from customer", 30, with(ilSelect),
       "select customer_id,\n  first_name, last_name, email\nfrom customer"},
      // a long IN list, and a function's arguments, under their condition
      {"select a from t where id in (1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008) and b = 2", 30,
       with({}),
       "select a\nfrom t\nwhere id in (1001, 1002, 1003,\n    1004, 1005, 1006, 1007,\n    1008) "
       "and\n"
       "  b = 2"},
      {"select concat(first_name, ' ', last_name, ' <', email, '>') as who from t", 30, with({}),
       "select concat(first_name, ' ',\n    last_name, ' <', email,\n    '>') as who\nfrom t"},
      // a sub-query's own condition breaks at its level
      {"select a from t where b in (select c from u where d = 1 and e = 2 and f = 3 and g = 4)", 30,
       with(ilWhere),
       "select a\nfrom t\nwhere b in (\n  select c\n  from u\n  where d = 1 and\n    e = 2 and\n"
       "    f = 3 and\n    g = 4\n)"},
      // a CASE that would pass the border: a line for each WHEN and ELSE
      {"select case when a = 1 then 'one' when a = 2 then 'two' else 'many' end as n, b from t", 40,
       with({}),
       "select case\n    when a = 1 then 'one'\n    when a = 2 then 'two'\n    else 'many'\n"
       "  end as n,\n  b\nfrom t"},
      {"select case when a = 1 then 'one' when a = 2 then 'two' else 'many' end as n, b from t", 77,
       with({}),
       "select case when a = 1 then 'one' when a = 2 then 'two' else 'many' end as n,\n  b\nfrom "
       "t"},
      // a string longer than the border stays whole on a line of its own
      {"select a from t where a = 'a string much longer than the border' and b = 2", 20,
       with(ilWhere),
       "select a\nfrom t\nwhere a = 'a string much longer than the border' and\n  b = 2"},
      {"select 'a string much longer than the border', `a quoted name as long`, b from t", 20,
       with(ilSelect),
       "select 'a string much longer than the border',\n  `a quoted name as long`,\n  b\nfrom t"},
      // comments stay whole; a line comment ends its line
      {"select a from t where a = 1 /* the first condition */ and b = 2", 30, with(ilWhere),
       "select a\nfrom t\nwhere a = 1 /* the first condition */ and\n  b = 2"},
      {"select a from t where a = 1 and b = 2 -- the two conditions\n", 30, with(ilWhere),
       "select a\nfrom t\nwhere a = 1 and\n  b = 2 -- the two conditions\n"},
  };
  for (const auto &c : cases) {
    // The entry can be captured by reference because the function is called before format returns.
    // The border is set last, so it holds whatever the setup did.
    const QString out = format(c.Sql, [&c](TSQLFormat &f) {
      c.Setup(f);
      f.SetRightBorder(c.Border);
    });
    EXPECT_EQ(out.toStdString(), c.Expected.toStdString()) << c.Sql.toStdString();
    // Compared in addition to the text, so that a token missing from both the output and a
    // mistyped expectation is still noticed.
    EXPECT_EQ(significantTokens(out), significantTokens(c.Sql)) << c.Sql.toStdString();
  }
}

// Indents are written with tabs for whole tab widths when asked, the rest
// with blanks; the start column counts too.
TEST(SQLFormat, WritesIndentsWithTabsWhenAsked) {
  const QString sql = QStringLiteral("select a from t where b in (select c from u where d = 1)");
  const auto tabs = [](int width, bool useTabs) {
    return [width, useTabs](TSQLFormat &f) {
      f.SetTabSpaces(width);
      f.SetUseTabs(useTabs);
      // An indent of 3 divides differently by each width used here: one tab for a width of 3, a
      // tab and a blank for 2, and blanks alone when tabs are off.
      f.SetListIndent(3);
    };
  };
  EXPECT_EQ(
      format(sql, tabs(4, false)),
      QStringLiteral("select a\nfrom t\nwhere b in (\n   select c\n   from u\n   where d = 1\n)"));
  EXPECT_EQ(
      format(sql, tabs(3, true)),
      QStringLiteral("select a\nfrom t\nwhere b in (\n\tselect c\n\tfrom u\n\twhere d = 1\n)"));
  EXPECT_EQ(format(sql, tabs(2, true)), QStringLiteral("select a\nfrom t\nwhere b in (\n\t select "
                                                       "c\n\t from u\n\t where d = 1\n)"));
  // From column 9: the lines after the first start at 9 and 12.
  EXPECT_EQ(format(sql, tabs(4, true), 9),
            QStringLiteral("select a\n\t\t from t\n\t\t where b in (\n\t\t\tselect c\n\t\t\tfrom "
                           "u\n\t\t\twhere d = 1\n\t\t )"));
  // Tabs of the indent count by the tab width at the border.
  const QString list = QStringLiteral("select a from t where b in (select c from u where d in "
                                      "(10, 20, 30, 4))");
  // The line break after 20 depends on the tab being counted as 8: the line is then 27 wide and "
  // 30," would make it 31. Counted as one character, the whole list would fit. The rest starts at
  // 24, three tabs, and ends exactly at the border of 30.
  const QString out = format(list, [](TSQLFormat &f) {
    f.SetTabSpaces(8);
    f.SetUseTabs(true);
    f.SetListIndent(8);
    f.SetRightBorder(30);
  });
  EXPECT_EQ(out.toStdString(), "select a\nfrom t\nwhere b in (\n\tselect c\n\tfrom u\n\twhere d in "
                               "(10, 20,\n\t\t\t30, 4)\n)");
}

TEST(SQLFormat, IndentsFollowingLinesByTheStartColumn) {
  // The second line of the string stays at the left edge, because an indent there would become
  // part of its value. The first line gets no indent either, as the text before it already reaches
  // the start column.
  EXPECT_EQ(format(QStringLiteral("select a, 'x\ny' from t"), {}, 4),
            QStringLiteral("select a,\n      'x\ny'\n    from t"));
}

TEST(SQLFormat, FormatsOnlyTheSelectionWhenAsked) {
  TSQLFormat f;
  const QString text = QStringLiteral("-- head\nx = select a, b from t;\n-- tail");
  // The selection begins 4 characters into its line, after "x = ". The formatted lines that follow
  // are indented from that column: b stands at 4 + 2 and from at 4.
  const int start = int(text.indexOf(QLatin1String("select")));
  const int length = int(QStringLiteral("select a, b from t").size());
  // Without opFormatSelection the selection makes no difference to the number of line breaks: both
  // calls lay out the whole text.
  EXPECT_EQ(f.FormatSelection(text, start, length).count(QLatin1Char('\n')),
            f.FormatSelection(text, 0, int(text.size())).count(QLatin1Char('\n')));
  f.SetOption(f.Option() | opFormatSelection);
  EXPECT_EQ(f.FormatSelection(text, start, length),
            QStringLiteral("-- head\nx = select a,\n      b\n    from t;\n-- tail"));
}

TEST(SQLFormat, NeverChangesTheTokensOfTheText) {
  // Many entries aim at the double minus. MySQL starts a comment at -- only when a blank or
  // control character follows, so 1--1 is a subtraction of -1. In 3 --(1) a blank put before the
  // bracket would turn the rest of the line into a comment, and in - -y the blank may not be lost
  // if the tokens are to stay the same.
  const QStringList corpus = {
      kSelect,
      QStringLiteral(
          "SELECT 1--1, a-- b\n, -x, - -y, @v:=@@session.sql_mode, _utf8mb4'x', x'41', 1e5, .5"),
      QStringLiteral("SELECT * FROM `a``b`.`c d` WHERE `x`='it''s \\' ok' AND y<=>NULL # end"),
      QStringLiteral("insert into t set a=1, b=default on duplicate key update a=values(a)+1"),
      QStringLiteral(
          "WITH c AS (SELECT 1 AS x UNION ALL SELECT 2) SELECT x FROM c ORDER BY x DESC"),
      QStringLiteral("DELETE LOW_PRIORITY FROM t WHERE a IN (1,2,3) ORDER BY b LIMIT 1"),
      QStringLiteral(
          "CREATE TABLE t (a INT, b VARCHAR(10) DEFAULT 'x,y', KEY k (a, b)) ENGINE=InnoDB"),
      QStringLiteral(
          "DELIMITER //\nCREATE FUNCTION f(x INT) RETURNS INT BEGIN DECLARE CONTINUE HANDLER FOR "
          "SQLEXCEPTION BEGIN SET x = 0; END; REPEAT SET x = x + 1; UNTIL x > 3 END REPEAT; "
          "CASE x WHEN 1 THEN SET x = 2; ELSE BEGIN END; END CASE; RETURN x; END//\nDELIMITER ;"),
      QStringLiteral("CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN IF NEW.a < 0 THEN "
                     "SET NEW.a = 0; "
                     "ELSEIF NEW.a > 9 THEN SET NEW.a = 9; END IF; END"),
      QStringLiteral("select /* c1 */ a /* c2 */ from t -- c3"),
      QStringLiteral(
          "CREATE ALGORITHM=MERGE VIEW v AS SELECT a FROM t WHERE b IN (SELECT c FROM u)"),
      QStringLiteral("SELECT 5--1, (--2), 3 --(1) FROM dual WHERE 1=1--1 AND 2=2"),
      QStringLiteral(
          "SELECT a FROM t1 NATURAL LEFT JOIN t2 CROSS JOIN t3 STRAIGHT_JOIN t4 ON t3.a = t4.a"),
  };
  for (const auto &setup : optionSets())
    for (const QString &sql : corpus) {
      const QString out = format(sql, setup);
      EXPECT_EQ(significantTokens(out), significantTokens(sql)) << sql.toStdString() << "\n->\n"
                                                                << out.toStdString();
      // Formatting twice gives the same text.
      EXPECT_EQ(format(out, setup), out) << out.toStdString();
    }
}

// Formatted statements run on the server and give the same results as the
// statements as written.
TEST(SQLFormat, FormattedStatementsGiveTheSameResultsOnTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  // Declared before the session, so it exists when the session connects to it and, by the reverse
  // order of destruction, outlives it.
  tessaly::test::ScratchDatabase db(server);
  tessaly::test::SqlTestSession session(server, db.Name());
  ASSERT_TRUE(session.Connected()) << session.ConnectError().toStdString();
  // Exec hands back an error text, and an empty one counts as success throughout this test. The
  // rows include a NULL, a doubled quote and a string that looks like a comment, and t2 has no row
  // for id 3, so the outer join gives a NULL as well.
  ASSERT_EQ(session.Exec(QStringLiteral(
                "CREATE TABLE t1 (id INT PRIMARY KEY, a INT, b VARCHAR(20));"
                "CREATE TABLE t2 (id INT PRIMARY KEY, c INT);"
                "INSERT INTO t1 VALUES (1, 1, 'x'), (2, 2, 'it''s'), (3, 1, NULL), (4, 5, '-- no');"
                "INSERT INTO t2 VALUES (1, 10), (2, 20), (4, 40);")),
            QString());
  // The first query also becomes the body of the views below, so its columns need distinct names.
  // Tables and columns are written in lower case in the whole test, because one option set
  // lower-cases identifiers and some servers tell T1 from t1. In the last query 1=1--1 compares 1
  // with 2, so it returns no rows unless the double minus is misread.
  const QStringList queries = {
      QStringLiteral(
          "select t1.a, count(*) as n, sum(c) from t1 left outer join t2 on t1.id=t2.id "
          "where a=1 and b is not null or c between 15 and 45 group by t1.a having count(*)>0 "
          "order by 1 desc limit 5"),
      QStringLiteral("SELECT id, (SELECT MAX(c) FROM t2 WHERE t2.id<=t1.id) m FROM t1 WHERE id IN "
                     "(SELECT id FROM t2 WHERE c>-1) ORDER BY id"),
      QStringLiteral("SELECT 1--1 AS x, 2 - -3, 'a -- b' AS s, b FROM t1 -- comment\nWHERE b LIKE "
                     "'%s' ORDER BY id"),
      QStringLiteral(
          "WITH c AS (SELECT a FROM t1 UNION ALL SELECT c FROM t2) SELECT SUM(a) FROM c"),
      QStringLiteral("SELECT a FROM t1 WHERE a=1 UNION SELECT c FROM t2 WHERE c>10 ORDER BY 1"),
      QStringLiteral("SELECT COUNT(*) FROM t1 NATURAL JOIN t2 CROSS JOIN (SELECT 1 x) q"),
      QStringLiteral("SELECT 5--1, (--2), 3 --(1) FROM t1 WHERE 1=1--1 AND a=--1"),
  };
  int v = 0;
  for (const auto &setup : optionSets()) {
    // A view made from the formatted definition reads the same rows.
    const QString view = QStringLiteral("CREATE VIEW v%1 AS %2").arg(++v).arg(queries.first());
    const QString formattedView = format(view, setup);
    ASSERT_EQ(session.Exec(formattedView), QString()) << formattedView.toStdString();
    EXPECT_EQ(session.Query(QStringLiteral("SELECT * FROM v%1").arg(v)),
              session.Query(queries.first()));
  }
  for (const auto &setup : optionSets())
    for (const QString &sql : queries) {
      const QString out = format(sql, setup);
      QString e1, e2;
      const QList<QStringList> expected = session.Query(sql, &e1);
      const QList<QStringList> actual = session.Query(out, &e2);
      // The statement as written must succeed first. If both forms failed, two empty results would
      // compare as equal.
      ASSERT_EQ(e1, QString()) << sql.toStdString();
      EXPECT_EQ(e2, QString()) << out.toStdString();
      EXPECT_EQ(actual, expected) << out.toStdString();
    }

  // A changing script: both forms run on copies and leave the same rows.
  const QString script = QStringLiteral(
      "insert into t1(id,a,b) values(10,1,'n'),(11,2,'m') on duplicate key update a=values(a)+1;"
      "update t1 set a=a+1, b=concat(b,'!') where id>=10 and a<5;"
      "delete from t1 where id=11;");
  // Nests the loop, IF, REPEAT and CASE blocks. Called with 7 on the four rows of t1, r becomes 3
  // at i = 2, 6 at i = 3, 9 at i = 4 and 13 at i = 6, while the other rounds iterate. REPEAT then
  // raises it to 21 and the ELSE of CASE to 22.
  const auto routine = [](const QString &name) {
    return QStringLiteral(
               "CREATE PROCEDURE %1(IN n INT, OUT r INT) BEGIN DECLARE i INT DEFAULT 0; "
               "SET r = 0; lbl: WHILE i < n DO SET i = i + 1; IF i MOD 2 = 0 THEN "
               "SET r = r + (SELECT COUNT(*) FROM t1 WHERE a <= i); ELSEIF i = 3 THEN SET r = r * "
               "2; "
               "ELSE ITERATE lbl; END IF; END WHILE lbl; REPEAT SET r = r + 1; UNTIL r > 20 "
               "END REPEAT; CASE WHEN r > 100 THEN SET r = 0; ELSE SET r = r + 1; END CASE; END")
        .arg(name);
  };
  int k = 0;
  for (const auto &setup : optionSets()) {
    ++k;
    const QString copy = QStringLiteral("c%1").arg(k);
    ASSERT_EQ(session.Exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM t1").arg(copy)),
              QString());
    // replace() changes the string it is called on, so a copy of the script is taken and the
    // original still names t1 in the next round.
    QString formatted = format(QString(script).replace(QLatin1String("t1"), copy), setup);
    ASSERT_EQ(session.Exec(formatted), QString()) << formatted.toStdString();
    ASSERT_EQ(session.Exec(QString(script).replace(QLatin1String("t1"), QLatin1String("t1"))),
              QString());
    EXPECT_EQ(session.Query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(copy)),
              session.Query(QStringLiteral("SELECT * FROM t1 ORDER BY id")));
    // Puts t1 back to its four rows. Otherwise the next copy would hold row 10 already, and the
    // next insert would hit the primary key in t1 but not in the copy.
    ASSERT_EQ(session.Exec(QStringLiteral("DELETE FROM t1 WHERE id >= 10")), QString());

    const QString name = QStringLiteral("p%1").arg(k);
    formatted = format(routine(name), setup);
    ASSERT_EQ(session.Exec(formatted), QString()) << formatted.toStdString();
    // The routine as written is created under a second name, so both forms exist side by side and
    // can be called with the same argument.
    ASSERT_EQ(session.Exec(routine(name + QStringLiteral("_plain"))), QString());
    EXPECT_EQ(session.Value(QStringLiteral("CALL %1(7, @r); SELECT @r").arg(name)),
              session.Value(QStringLiteral("CALL %1_plain(7, @r); SELECT @r").arg(name)))
        << formatted.toStdString();
  }
}

TEST(SQLFormat, OptionEnumerationsHaveNamesForStoring) {
  // The key is the enumerator's spelling in the source, so renaming one changes the text that
  // stands for it and this test fails.
  EXPECT_STREQ(QMetaEnum::fromType<TCaseWord>().valueToKey(cwUpperLower), "cwUpperLower");
  EXPECT_STREQ(QMetaEnum::fromType<TOrAndOption>().valueToKey(opOrAndRight), "opOrAndRight");
  // For a set of flags the names are joined with a bar in one string.
  EXPECT_EQ(QMetaEnum::fromType<TInLineOptions>().valueToKeys(int(ilSelect | ilInto)),
            QByteArray("ilSelect|ilInto"));
  // The fourteen names match the fourteen bits of the 0x3fff mask used by the option sets; when
  // this number changes, look at that mask as well.
  EXPECT_EQ(QMetaEnum::fromType<TCRLFFirstElementOptions>().keyCount(), 14);
  EXPECT_EQ(
      QMetaEnum::fromType<TOptions>().valueToKeys(int(TOptions(opFormatSubQuery) | opFormatQuery)),
      QByteArray("opFormatSubQuery|opFormatQuery"));
}
