/*
 * Drives TMyParser over SQL scripts and checks how it cuts, classifies and positions the
 * statements it finds. Most tests hand a script to ParseSqlStr and then read the numbered
 * statements back, comparing type, object names, text and source position with values worked out
 * by hand. Larger tests generate their script, recompute each statement's text from its reported
 * position, or read statements from a second thread while the parse is still going. Positions
 * count UTF-16 units from 1, so the tests subtract 1 before they index a QString.
 */
#include "metadata/MySQLParser.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <thread>

using enum TMyStatementType;
using enum TMyObjectType;

namespace {

// Runs one whole parse and then gathers the statements by index. The parser is passed in rather
// than made here, so a caller can set its mode first or parse with it again, and it stays alive
// while the caller reads the statements' text.
std::vector<std::shared_ptr<TMyStatement>> Parse(TMyParser &parser, const QString &text) {
  parser.ParseSqlStr(text);
  std::vector<std::shared_ptr<TMyStatement>> result;
  for (int i = 0; i < parser.StatementCount(); ++i)
    result.push_back(parser.GetMyStatement(i));
  return result;
}

// One statement with the type and the names it must yield. Names are expected in source order,
// without their quotes and without the database in front: `db`.`t1` gives t1, and the doubled
// backquote in `a``b` gives a single one. For a user the host part is dropped as well.
struct ClassifyCase {
  const char *sql;
  TMyStatementType type;
  QStringList names;
};

TEST(MySQLParser, ClassifiesStatementsAndTheirObjects) {
  // Some rows pin choices that are easy to upset. The name of a WITH query counts as an object,
  // and r is listed once although two FROM clauses mention it. HANDLER has its own type when it
  // reads, and REPLACE INTO is expected to stay unknown with no names, although it resembles
  // INSERT.
  const ClassifyCase cases[] = {
      {"CREATE OR REPLACE ALGORITHM=MERGE VIEW v AS SELECT 1", mystCreateView, {"v"}},
      {"CREATE DEFINER=`u`@`h` PROCEDURE p() BEGIN END", mystCreateProcedure, {"p"}},
      {"CREATE DEFINER='u'@'%' FUNCTION `f`() RETURNS INT RETURN 1",
       mystCreateStoredFunction,
       {"f"}},
      {"CREATE DEFINER=CURRENT_USER() TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET @a=1",
       mystCreateTrigger,
       {"tr"}},
      {"CREATE OR REPLACE PROCEDURE p2() SELECT 1", mystCreateProcedure, {"p2"}},
      {"DROP TABLE IF EXISTS `db`.`t1`, t2", mystDropTable, {"t1", "t2"}},
      {"DROP TEMPORARY TABLE tmp", mystDropTable, {"tmp"}},
      {"CREATE TEMPORARY TABLE IF NOT EXISTS `a``b` (x int)", mystCreateTable, {"a`b"}},
      {"CREATE UNIQUE INDEX ix ON t (a)", mystCreateIndex, {"ix"}},
      {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `shop`", mystCreateDatabase, {"shop"}},
      {"create schema s2", mystCreateDatabase, {"s2"}},
      {"ALTER IGNORE TABLE t ADD x INT", mystAlterTable, {"t"}},
      {"ALTER ALGORITHM=MERGE VIEW v2 AS SELECT 2", mystAlterView, {"v2"}},
      {"CREATE USER 'bob'@'localhost' IDENTIFIED BY 'x'", mystCreateUser, {"bob"}},
      {"DROP USER 'a'@'%', 'b'@'%'", mystDropUser, {"a", "b"}},
      {"INSERT INTO t VALUES (1)", mystInsert, {"t"}},
      {"INSERT LOW_PRIORITY IGNORE INTO `s`.`t` (a) VALUES (1)", mystInsert, {"t"}},
      {"UPDATE t SET a = 1", mystUpdate, {"t"}},
      {"DELETE FROM t WHERE a = 1", mystDelete, {"t"}},
      {"LOAD DATA INFILE 'f' INTO TABLE t", mystLoadData, {"t"}},
      {"LOAD XML LOCAL INFILE 'f' INTO TABLE x1", mystLoadXml, {"x1"}},
      {"SELECT a FROM db.t1 AS x, t2 WHERE 1", mystSelect, {"t1", "t2"}},
      {"SELECT * FROM a LEFT JOIN b ON a.i = b.i ORDER BY 1", mystSelect, {"a", "b"}},
      {"((SELECT 1))", mystSelect, {}},
      {"WITH c AS (SELECT 1 AS n) SELECT n FROM c", mystSelect, {"c"}},
      {"WITH RECURSIVE r (n) AS (SELECT 1 UNION SELECT n + 1 FROM r WHERE n < 3) SELECT * FROM r",
       mystSelect,
       {"r"}},
      {"VALUES (1, 2), (3, 4)", mystSelect, {}},
      {"HANDLER t READ FIRST", mystHandlerReadData, {"t"}},
      {"HANDLER t OPEN", mystHandler, {"t"}},
      {"CALL `p`(1)", mystCallProcedure, {"p"}},
      {"CHECKSUM TABLE t1, t2", mystChecksumTable, {"t1", "t2"}},
      {"OPTIMIZE NO_WRITE_TO_BINLOG TABLE t", mystOptimizeTable, {"t"}},
      {"ANALYZE SELECT 1", mystExplain, {}},
      {"ANALYZE FORMAT=JSON SELECT 1", mystExplain, {}},
      {"REPLACE INTO t VALUES (1)", mystUnknown, {}},
      {"GRANT SELECT ON db.* TO 'u'@'%'", mystGrant, {}},
      {"REVOKE ALL ON *.* FROM 'u'@'%'", mystRevoke, {}},
      {"/*!40101 SET NAMES utf8mb4 */", mystExtension, {}},
      {"SET NAMES utf8mb4", mystSet, {}},
      {"USE `shop`", mystUseDatabase, {"shop"}},
      {"BEGIN", mystStartTrans, {}},
      {"DESC t", mystExplain, {"t"}},
      {"DROP PREPARE s", mystDeallocatePrep, {"s"}},
      {"LOCK TABLES t1 READ", mystLockTables, {"t1"}},
  };
  // One parser serves every row, so each ParseSqlStr has to drop the statements of the parse
  // before it. If any were left over, the size check below would fail from the second row on.
  TMyParser parser;
  for (const ClassifyCase &c : cases) {
    SCOPED_TRACE(c.sql);
    const auto statements = Parse(parser, QString::fromUtf8(c.sql));
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_EQ(statements[0]->StatementType(), c.type);
    EXPECT_EQ(statements[0]->ObjectNames(), c.names);
    EXPECT_EQ(statements[0]->IntStatementType(), int(c.type));
    // a statement made apart from any parser classifies alike
    TMyStatement alone;
    alone.SetSql(QString::fromUtf8(c.sql));
    EXPECT_EQ(alone.StatementType(), c.type);
    EXPECT_EQ(alone.ObjectNames(), c.names);
  }
}

TEST(MySQLParser, ResultsObjectTypesAndExecutability) {
  TMyParser parser;
  // a comment before a statement belongs to it; one at the end stands alone
  const auto st = Parse(parser, QStringLiteral("HANDLER t READ FIRST;\nHANDLER t OPEN;\n"
                                               "-- its comment\nREPLACE INTO t VALUES (1);\n"
                                               "/* only a comment */"));
  // The four are the two HANDLER statements, REPLACE together with the comment above it, and the
  // closing comment that has no statement to follow it.
  ASSERT_EQ(st.size(), 4u);
  EXPECT_TRUE(st[0]->HasResult());
  EXPECT_FALSE(st[1]->HasResult());
  EXPECT_EQ(st[2]->ObjectType(), soUnknown);
  EXPECT_TRUE(st[2]->Unknown());
  EXPECT_EQ(st[3]->StatementType(), mystComment);
  EXPECT_TRUE(st[3]->IsNonexecutable());
  EXPECT_FALSE(st[3]->GetEmpty());
  // The argument is the index after which the search starts, so -1 takes in the whole script and
  // finds HANDLER ... READ at index 0. After index 0 come OPEN, REPLACE and a comment, none of
  // which returns rows.
  EXPECT_TRUE(parser.HasResultAfter(-1));
  EXPECT_FALSE(parser.HasResultAfter(0));
}

TEST(MySQLParser, CutsAtDelimitersWithPositionsAndNoBlankStatements) {
  TMyParser parser;
  // The DELIMITER lines are statements of their own, which makes five: SELECT 1, DELIMITER, CREATE
  // PROCEDURE, DELIMITER, SELECT 2. The procedure holds semicolons both inside a string and after
  // it, and neither may cut it while $$ is in force.
  const QString text = QStringLiteral("SELECT 1;\n\n\nDELIMITER $$\n"
                                      "CREATE PROCEDURE p() BEGIN SELECT 'ä;'; END$$\n"
                                      "DELIMITER ;\nSELECT 2;\n");
  const auto st = Parse(parser, text);
  ASSERT_EQ(st.size(), 5u);
  EXPECT_EQ(st[0]->Sql(), QStringLiteral("SELECT 1\n\n\n")); // to the next statement, less ";"
  // The begin position is 1-based and the end position is one past the delimiter: "SELECT 1;"
  // fills positions 1 to 9, so the end is 10. The blank lines that Sql() returns lie beyond that
  // end.
  EXPECT_EQ(st[0]->SourceBeginPos(), 1);
  EXPECT_EQ(st[0]->SourceEndPos(), 10);
  EXPECT_EQ(st[1]->StatementType(), mystDelimiter);
  EXPECT_TRUE(st[1]->IsNonexecutable());
  EXPECT_EQ(st[1]->SourceLine(), 4);
  EXPECT_EQ(st[2]->StatementType(), mystCreateProcedure);
  EXPECT_EQ(st[2]->Delimiter(), QStringLiteral("$$"));
  EXPECT_EQ(st[2]->Sql(), QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 'ä;'; END\n"));
  EXPECT_FALSE(st[2]->Sql().contains(QLatin1String("$$")));
  EXPECT_EQ(text.mid(st[2]->SourceBeginPos() - 1, 16), QStringLiteral("CREATE PROCEDURE"));
  EXPECT_EQ(st[4]->Sql(), QStringLiteral("SELECT 2\n")); // the last one to the source's end
  EXPECT_EQ(st[4]->SourceLine(), 7);
}

TEST(MySQLParser, KeepsADelimiterThatDoesNotEndTheStatement) {
  TMyParser parser;
  const auto st = Parse(parser, QStringLiteral("SELECT 1; SELECT ';'"));
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[1]->Sql(), QStringLiteral("SELECT ';'"));
  // Just the semicolon is taken out. The blank before it and the two blanks and line break after
  // it remain, which is why three spaces are expected.
  EXPECT_EQ(st[1]->TrimDelimiter(QStringLiteral("SELECT 2 ;  \n")),
            QStringLiteral("SELECT 2   \n"));
}

TEST(MySQLParser, CopiesKeepPositionsTypeAndNamesButNotTheParser) {
  // The list is declared outside the inner block so that the parser and its source text are gone
  // before the copies are examined. What the copies still answer must therefore have been stored
  // in them.
  TMyCompileSequence list;
  {
    TMyParser parser;
    const auto st = Parse(parser, QStringLiteral("INSERT INTO t VALUES (1);\nDROP VIEW v;"));
    for (const auto &s : st)
      list.AddStatement(*s);
  }
  ASSERT_EQ(list.Count(), 2);
  const auto copy = list.MyItems(1);
  EXPECT_EQ(copy->Parser(), nullptr);
  EXPECT_EQ(copy->StatementType(), mystDropView);
  EXPECT_EQ(copy->ObjectName(), QStringLiteral("v"));
  // The INSERT with its semicolon takes 25 characters and the line break is the 26th, so DROP
  // begins at 27.
  EXPECT_EQ(copy->SourceBeginPos(), 27);
  EXPECT_FALSE(copy->GetEmpty());
  EXPECT_EQ(copy->Sql(), QString()); // nothing stored: the window reads its own text
}

TEST(MySQLParser, ObjectNameIsCommaText) {
  TMyStatement st;
  st.SetSql(QStringLiteral("DROP TABLE `a b`, c, `d\"e`"));
  // A name with a blank or a quote in it is put in double quotes and an inner double quote is
  // doubled, so d"e becomes "d""e". The plain name c stays bare.
  EXPECT_EQ(st.ObjectName(), QStringLiteral("\"a b\",c,\"d\"\"e\""));
}

// A script of many megabytes with non-ASCII text: the window slides many
// times, and every statement's text read by position is its own.
TEST(MySQLParser, PositionsHoldAcrossWindowSlides) {
  QString text;
  // The fixed seed gives the same script on every run, so a failing index can be looked up again.
  QRandomGenerator rnd(7);
  int n = 0;
  const QString words[] = {QStringLiteral("Grüße"), QStringLiteral("日本語"),
                           QStringLiteral("emoji 😀"), QStringLiteral("plain")};
  while (text.size() < 20 * 1024 * 1024) {
    // Each kind strains the cutting differently: a semicolon within a string, a comment before a
    // statement of several lines, a single value of up to some 320,000 units, and trailing blanks
    // with a CRLF ending. The running number n makes texts that got mixed up show as a mismatch.
    const int kind = int(rnd.bounded(4));
    const QString w = words[rnd.bounded(4)];
    if (kind == 0)
      text += QStringLiteral("INSERT INTO `t%1` VALUES ('%2 ; %3');\n").arg(n % 7).arg(w).arg(n);
    else if (kind == 1)
      text += QStringLiteral("-- %1 %2\nUPDATE t SET a = '%1'\n  WHERE b = %2;\n\n").arg(w).arg(n);
    else if (kind == 2)
      text += QStringLiteral("INSERT INTO big VALUES ('%1');\n")
                  .arg(QString(w).repeated(int(rnd.bounded(40000))));
    else
      text += QStringLiteral("/* %1 */ SELECT %2 FROM dual;   \r\n").arg(w).arg(n);
    ++n;
  }
  TMyParser parser;
  parser.ParseSqlStr(text);
  ASSERT_GT(parser.StatementCount(), 500);
  EXPECT_EQ(parser.Size(), text.size());
  qint64 previousEnd = 0;
  for (int i = 0; i < parser.StatementCount(); ++i) {
    const auto st = parser.GetMyStatement(i);
    // Past the last statement GetMyStatement answers null, and the checks below take that as the
    // sign of the last one.
    const auto next = parser.GetMyStatement(i + 1);
    ASSERT_GE(st->SourceBeginPos(), previousEnd) << i;
    previousEnd = st->SourceEndPos();
    // For the last statement the bound is one past the final character, hence size() + 1 in
    // 1-based positions.
    const qint64 end = next ? next->SourceBeginPos() : text.size() + 1;
    const QString source = text.mid(st->SourceBeginPos() - 1, end - st->SourceBeginPos());
    // Two extents are compared. Sql() covers everything up to the next statement with the
    // delimiter taken out, while GetSqlStatement() covers SourceLength() units and still has the
    // delimiter at its end.
    ASSERT_EQ(st->Sql(), st->TrimDelimiter(source)) << i;
    ASSERT_FALSE(st->Sql().trimmed().endsWith(u';')) << i;
    const QString own = text.mid(st->SourceBeginPos() - 1, st->SourceLength());
    ASSERT_EQ(st->GetSqlStatement(), own) << i;
    ASSERT_TRUE(own.trimmed().endsWith(u';') || !next) << i;
  }
}

// A SET of the session's sql_mode changes how the strings after it read, as
// the server then reads them: 'a\' ends at its second quote where a
// backslash is a character of its own. The mode follows literals, DEFAULT,
// variables saved from @@sql_mode (as a dump saves and restores it) and
// version comments; a global SET, SET STATEMENT ... FOR and a value the text
// cannot tell leave the reading as it was.
TEST(MySQLParser, StringsAfterASetOfTheSqlModeReadAsTheSessionThenReadsThem) {
  // In every script, the line "X" stands where the mode is tested: it
  // becomes "INSERT INTO t VALUES ('a\'); SELECT 2;", which is two
  // statements without backslash escapes and one with them.
  struct Case {
    const char *name;
    bool startNoEscapes;
    QString script;
    bool noEscapesAtX;
  };
  // In the dump case the parse starts without escapes and @OLD_SQL_MODE keeps that mode. The
  // literal then turns escapes on, so 'it\'s; here' is one string, and the last SET brings the
  // saved mode back before X. The variable nobody set leaves the mode of the SET before it in
  // force.
  const Case cases[] = {
      {"a literal", false, "SET sql_mode = 'ANSI,NO_BACKSLASH_ESCAPES';\nX", true},
      {"a literal in lower case, session scope", false,
       "SET SESSION sql_mode='no_backslash_escapes';\nX", true},
      {"the session variable", false, "SET @@session.sql_mode = \"NO_BACKSLASH_ESCAPES\";\nX",
       true},
      {"a literal without the mode", true, "SET sql_mode = 'STRICT_TRANS_TABLES';\nX", false},
      {"a global set", false, "SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES';\nX", false},
      {"a global variable", false, "SET @@global.sql_mode = 'NO_BACKSLASH_ESCAPES';\nX", false},
      {"the scope holds for the next assignment", false,
       "SET GLOBAL max_connections = 10, sql_mode = 'NO_BACKSLASH_ESCAPES';\nX", false},
      {"set statement for", false, "SET STATEMENT sql_mode='NO_BACKSLASH_ESCAPES' FOR SELECT 1;\nX",
       false},
      {"an expression", false, "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\nX",
       false},
      {"default", true, "SET sql_mode = 'ANSI';\nSET sql_mode = DEFAULT;\nX", true},
      {"a dump's header and trailer", true,
       "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
       "INSERT INTO t VALUES ('it\\'s; here');\n"
       "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\nX",
       true},
      {"inside the dump: escapes", true,
       "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\nX", false},
      {"a routine's saved mode behind a custom delimiter", false,
       "SET @saved_sql_mode = @@sql_mode;\nSET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
       "DELIMITER ;;\n/*!50003 SET sql_mode = @saved_sql_mode */ ;;\nDELIMITER ;\nX",
       false},
      {"a variable of unknown content", false,
       "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\nSET sql_mode = @nobody_set_it;\nX", true},
      {"a set inside a routine's body", false,
       "CREATE PROCEDURE p() BEGIN SET sql_mode = 'NO_BACKSLASH_ESCAPES'; END;\nX", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QString script = c.script;
    // Every capital X in the script is replaced, so a new case must not contain another one, as
    // the word EXISTS would.
    script.replace(QLatin1String("X"), QLatin1String("INSERT INTO t VALUES ('a\\'); SELECT 2;"));
    TMyParser parser;
    parser.SetNoBackslashEscapes(c.startNoEscapes);
    const auto st = Parse(parser, script);
    ASSERT_FALSE(st.empty());
    // With escapes on, \' does not close the string, which then runs to the end of the script.
    // Both halves come back as one statement, and its final semicolon is still cut off.
    const QString last = st.back()->Sql().trimmed();
    if (c.noEscapesAtX) {
      EXPECT_EQ(last, QStringLiteral("SELECT 2"));
      // Has to come before the next line, where size() - 2 would wrap around on a shorter list.
      ASSERT_GE(st.size(), 2u);
      EXPECT_EQ(st[st.size() - 2]->Sql().trimmed(), QStringLiteral("INSERT INTO t VALUES ('a\\')"));
    } else {
      EXPECT_EQ(last, QStringLiteral("INSERT INTO t VALUES ('a\\'); SELECT 2"));
    }
    // a new parse starts from the session's mode again
    const auto again = Parse(parser, QStringLiteral("SELECT 'b\\'; SELECT 3;"));
    // The parser is used again without setting the mode anew. Had the script's SET statements left
    // their mark, a case that switched modes would give the wrong count here: two statements
    // without escapes, one with them.
    EXPECT_EQ(again.size(), c.startNoEscapes ? 2u : 1u);
  }
}

TEST(MySQLParser, StatementsCanBeReadWhileTheParseRuns) {
  QString text;
  for (int i = 0; i < 200000; ++i)
    text += QStringLiteral("INSERT INTO t%1 VALUES (%2);\n").arg(i % 3).arg(i);
  TMyParser parser;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    int checked = 0;
    // The order of the two tests matters. Once done is seen as true the count is final, so the
    // loop cannot end with statements unread. Reading the count first could pair an old count with
    // a done that was set just afterwards.
    while (!done || checked < parser.StatementCount()) {
      // Null means that this statement has not been found yet, so the loop asks for the same index
      // again.
      if (const auto st = parser.GetMyStatement(checked)) {
        EXPECT_TRUE(st->Sql().startsWith(QStringLiteral("INSERT INTO t%1").arg(checked % 3)));
        ++checked;
      }
    }
  });
  parser.ParseSqlStr(text);
  // Set after ParseSqlStr has returned, and the thread is joined before the parser and the text it
  // reads go out of scope.
  done = true;
  reader.join();
  EXPECT_EQ(parser.StatementCount(), 200000);
}

} // namespace
