/*
 * Checks how the SQL scanners cut a script into statements, chiefly by the MySQL rules. A helper
 * feeds a script to a new scanner and calls ExtractStatement until it reports zero length, and the
 * table tests compare the trimmed texts with lists written by hand. Further tests look at
 * positions, line numbers, the delimiter in force and text that arrives in pieces. Near the end,
 * the normal scanner is compared with a variant that reads one token at a time, over fixed and
 * generated scripts. The last test checks which scanner is made for a database type.
 */
#include "dataaccess/components/ZSqlScanner.h"

#include "tests/dataaccess/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One extracted statement. pos counts from 1, so the source span starts at pos - 1. len measures
// the span in the script, not text: for "SELECT 1;" it covers the semicolon, which text leaves
// out.
struct Piece {
  QString text;
  qint64 len;
  qint64 line;
  int pos;
};

// Every statement of a script as the batch executor sees it (line breaks
// shown, source formatting kept, the line of the first token reported).
QList<Piece> split(const QString &script, bool keepFormatting = true, bool showComment = false) {
  TZMySqlScanner scanner;
  scanner.SetShowEol(true);
  scanner.SetShowComment(showComment);
  // Both switches follow keepFormatting, so split(script, false) also stops skipping the empty
  // lines at the start.
  scanner.SetSkipInitialEmptyLines(keepFormatting);
  scanner.SetKeepSQLFormatting(keepFormatting);
  scanner.SetBuffer(script);
  QList<Piece> out;
  // The bound turns a scanner that never reports zero length into a failed comparison instead of a
  // hang. A script of more than 1000 statements would be cut short here.
  for (int guard = 0; guard < 1000; ++guard) {
    Piece p;
    int fkp = 0, fkl = 0;
    p.text = scanner.ExtractStatement(p.pos, p.len, p.line, fkp, fkl, false);
    // Length, not text, marks the end: an empty statement such as the second one in "SELECT
    // 1;;SELECT 2" has an empty text but a length above zero, and stopping on empty text would
    // lose what follows it.
    if (p.len == 0)
      break;
    out << p;
  }
  return out;
}

// Trimming drops the blanks and line breaks left around a statement, so the expected lists need to
// match only its inner layout.
QStringList texts(const QString &script, bool keepFormatting = true) {
  QStringList out;
  for (const Piece &p : split(script, keepFormatting))
    out << p.text.trimmed();
  return out;
}

} // namespace

TEST(MySqlScanner, SplitsStatementsByTheServerRules) {
  struct Case {
    const char *name;
    QString script;
    QStringList expected;
  };
  // Each script puts a terminator where it must not split, or a real one where it is easily
  // missed. In the procedure cases an END may close a CASE expression, an inner block or the body,
  // and only the semicolon behind the last of these ends the statement. In the delimiter cases
  // "a$b$$" keeps its single dollar sign under $$, while under $ the text "x$SELECT y$" gives two
  // statements. GO does not cut "category", as it is only part of that word.
  const Case cases[] = {
      {"semicolons in quotes and comments",
       "SELECT 'a;b', \"c;d\", `e;f` FROM t; /* x; y */ SELECT 2",
       {"SELECT 'a;b', \"c;d\", `e;f` FROM t", "SELECT 2"}},
      {"backslash escapes in strings",
       "SELECT 'it\\'s;', 'x''y;';SELECT 3",
       {"SELECT 'it\\'s;', 'x''y;'", "SELECT 3"}},
      {"executable comments kept",
       "/*!40101 SET NAMES utf8mb4 */;\n/*M!100100 SET @a=1 */;SELECT 1",
       {"/*!40101 SET NAMES utf8mb4 */", "/*M!100100 SET @a=1 */", "SELECT 1"}},
      {"dash-dash comment needs a blank",
       "SELECT 1--1;\n-- note; here\nSELECT 2; # c;\nSELECT 3",
       {"SELECT 1--1", "SELECT 2", "SELECT 3"}},
      {"procedure without a custom delimiter",
       "CREATE PROCEDURE p() BEGIN SELECT 1; lbl: BEGIN SELECT 2; END lbl; IF 1 THEN SELECT 3; "
       "END IF; END; SELECT 4",
       {"CREATE PROCEDURE p() BEGIN SELECT 1; lbl: BEGIN SELECT 2; END lbl; IF 1 THEN SELECT 3; "
        "END IF; END",
        "SELECT 4"}},
      {"case expression inside a procedure",
       "CREATE PROCEDURE p() BEGIN SET @x = CASE WHEN 1 THEN 2 ELSE 3 END; CASE @x WHEN 2 THEN "
       "SELECT 1; END CASE; END; SELECT 5",
       {"CREATE PROCEDURE p() BEGIN SET @x = CASE WHEN 1 THEN 2 ELSE 3 END; CASE @x WHEN 2 THEN "
        "SELECT 1; END CASE; END",
        "SELECT 5"}},
      {"block inside a case statement",
       "CREATE PROCEDURE p() BEGIN CASE 1 WHEN 1 THEN BEGIN SELECT 1; END; END CASE; END; "
       "SELECT 2; SELECT 3",
       {"CREATE PROCEDURE p() BEGIN CASE 1 WHEN 1 THEN BEGIN SELECT 1; END; END CASE; END",
        "SELECT 2", "SELECT 3"}},
      {"labelled blocks inside case branches",
       "CREATE PROCEDURE p() BEGIN CASE WHEN @a THEN lbl: BEGIN SELECT 1; END lbl; ELSE BEGIN "
       "SELECT 2; END; END CASE; END; SELECT 3",
       {"CREATE PROCEDURE p() BEGIN CASE WHEN @a THEN lbl: BEGIN SELECT 1; END lbl; ELSE BEGIN "
        "SELECT 2; END; END CASE; END",
        "SELECT 3"}},
      {"case expression inside a case statement",
       "CREATE PROCEDURE p() BEGIN CASE @x WHEN 1 THEN SET @y = CASE WHEN @x THEN 1 ELSE 0 END; "
       "BEGIN SELECT (CASE @y WHEN 1 THEN 2 END) + 1; END; END CASE; END; SELECT 4",
       {"CREATE PROCEDURE p() BEGIN CASE @x WHEN 1 THEN SET @y = CASE WHEN @x THEN 1 ELSE 0 END; "
        "BEGIN SELECT (CASE @y WHEN 1 THEN 2 END) + 1; END; END CASE; END",
        "SELECT 4"}},
      {"nested case statements and compound statements inside them",
       "CREATE PROCEDURE p() BEGIN CASE WHEN 1 THEN CASE @x WHEN 2 THEN BEGIN SELECT 1; END; "
       "ELSE IF 1 THEN BEGIN END; END IF; END CASE; END CASE; WHILE 0 DO BEGIN END; END WHILE; "
       "END; SELECT 5",
       {"CREATE PROCEDURE p() BEGIN CASE WHEN 1 THEN CASE @x WHEN 2 THEN BEGIN SELECT 1; END; "
        "ELSE IF 1 THEN BEGIN END; END IF; END CASE; END CASE; WHILE 0 DO BEGIN END; END WHILE; "
        "END",
        "SELECT 5"}},
      {"a body that is one case statement",
       "CREATE PROCEDURE p() CASE 1 WHEN 1 THEN SELECT 1; ELSE BEGIN SELECT 2; END; END CASE; "
       "SELECT 3",
       {"CREATE PROCEDURE p() CASE 1 WHEN 1 THEN SELECT 1; ELSE BEGIN SELECT 2; END; END CASE",
        "SELECT 3"}},
      {"a trigger in version comments",
       "/*!50003 CREATE*/ /*!50017 DEFINER=`u`@`h`*/ /*!50003 TRIGGER tr BEFORE INSERT ON t FOR "
       "EACH ROW BEGIN SET NEW.a = 1; END */;\nSELECT 2",
       {"/*!50003 CREATE*/ /*!50017 DEFINER=`u`@`h`*/ /*!50003 TRIGGER tr BEFORE INSERT ON t FOR "
        "EACH ROW BEGIN SET NEW.a = 1; END */",
        "SELECT 2"}},
      {"end and its semicolon on separate lines",
       "CREATE FUNCTION f() RETURNS INT\nBEGIN\n  RETURN 1;\nEND\n;\nSELECT 2",
       {"CREATE FUNCTION f() RETURNS INT\nBEGIN\n  RETURN 1;\nEND", "SELECT 2"}},
      {"alter event across lines",
       "ALTER\nEVENT e DO BEGIN SELECT 1; END; SELECT 2",
       {"ALTER\nEVENT e DO BEGIN SELECT 1; END", "SELECT 2"}},
      {"columns named begin and end",
       "CREATE PROCEDURE p() BEGIN SELECT a, begin, end FROM t; END; SELECT 2",
       {"CREATE PROCEDURE p() BEGIN SELECT a, begin, end FROM t; END", "SELECT 2"}},
      {"custom delimiter",
       "DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND$$\nDELIMITER ;\nSELECT 2",
       {"DELIMITER $$", "CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND", "DELIMITER ;",
        "SELECT 2"}},
      {"delimiter inside strings and names",
       "DELIMITER //\nSELECT '//', `a//b`//\nSELECT 2//",
       {"DELIMITER //", "SELECT '//', `a//b`", "SELECT 2"}},
      {"custom delimiter right behind a number or a name and before the next statement",
       "DELIMITER $$\nSELECT 3$$SELECT 4$$\nSELECT a$b$$SELECT END$$ SELECT 5.5$$",
       {"DELIMITER $$", "SELECT 3", "SELECT 4", "SELECT a$b", "SELECT END", "SELECT 5.5"}},
      {"custom delimiter of one dollar sign inside a word",
       "DELIMITER $\nSELECT x$SELECT y$",
       {"DELIMITER $", "SELECT x", "SELECT y"}},
      {"custom delimiter of full stops behind a number",
       "DELIMITER ..\nSELECT 1..SELECT 2.5..",
       {"DELIMITER ..", "SELECT 1", "SELECT 2.5"}},
      {"custom delimiter of letters ends only a word",
       "DELIMITER GO\nSELECT category FROM t GO\nSELECT 2 GO",
       {"DELIMITER GO", "SELECT category FROM t", "SELECT 2"}},
      {"delimiter word later in a statement", "SELECT 1 AS delimiter", {"SELECT 1 AS delimiter"}},
      {"empty statement between semicolons", "SELECT 1;;SELECT 2", {"SELECT 1", ";", "SELECT 2"}},
  };
  for (const Case &c : cases) {
    // The list is changed in place before the comparison: "SELECT 1;;SELECT 2" gives an empty
    // middle text, which becomes ";" to match its expected entry.
    QStringList got = texts(c.script);
    // An empty statement shows as its own terminator span; compare texts only.
    for (QString &t : got)
      if (t.isEmpty())
        t = ";";
    // A failed EXPECT lets the loop go on, so one run reports every failing case by name.
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// A DELIMITER command ends at its line end and takes the first word behind
// it, as the client does, with the comments shown (the script parser) or
// not (the batch executor).
TEST(MySqlScanner, ADelimiterCommandTakesTheFirstWordOfItsLine) {
  struct Case {
    const char *name;
    QString script;
    QStringList expected; // the statements but the DELIMITER commands
  };
  const Case cases[] = {
      {"line comment behind the delimiter",
       "DELIMITER $$ -- switch\nSELECT 3$$\nDELIMITER ; -- back\nSELECT 4;",
       {"SELECT 3", "SELECT 4"}},
      {"hash comment behind the delimiter",
       "DELIMITER //  # c\nSELECT 5//\nSELECT 6//",
       {"SELECT 5", "SELECT 6"}},
      {"block comment behind the delimiter",
       "DELIMITER ;; /* x */\nSELECT 7;;SELECT 8;;",
       {"SELECT 7", "SELECT 8"}},
      {"a second word behind the delimiter", "DELIMITER $$ x\nSELECT 9$$", {"SELECT 9"}},
      {"a comment on the last line", "SELECT 1;\nDELIMITER $$ -- end", {"SELECT 1"}},
  };
  // The same expected list serves both settings, so showing comments must not change where a
  // statement ends or which delimiter is taken.
  for (bool showComment : {false, true}) {
    for (const Case &c : cases) {
      QStringList got;
      // The commands themselves are filtered out, in any letter case. A wrongly read delimiter
      // still shows, because the statements behind it would then be split differently, for
      // instance "SELECT 3$$" keeping its dollar signs.
      for (const Piece &p : split(c.script, true, showComment))
        if (!p.text.trimmed().startsWith(QLatin1String("DELIMITER"), Qt::CaseInsensitive))
          got << p.text.trimmed();
      EXPECT_EQ(got, c.expected) << c.name << (showComment ? " (comments shown)" : "");
    }
  }
  // In the case with a comment on the last line no statement follows the command, so the lists
  // above cannot show which delimiter was taken. Reading to the end and asking the scanner for it
  // closes that gap.
  TZMySqlScanner scanner;
  scanner.SetShowEol(true);
  scanner.SetBuffer(QStringLiteral("SELECT 1;\nDELIMITER $$ -- end"));
  int pos = 0;
  qint64 len = 0, line = 0;
  while (!scanner.Eof())
    scanner.ExtractStatement(pos, len, line);
  EXPECT_EQ(scanner.Delimiter(), QStringLiteral("$$"));
}

TEST(MySqlScanner, ReportsPositionsLinesAndDelimiterCommands) {
  const QString script = "\n\nSELECT 1;\n  DELIMITER $$\nSELECT 2$$";
  const QList<Piece> pieces = split(script);
  ASSERT_EQ(pieces.size(), 3);
  EXPECT_EQ(pieces[0].line, 3);
  EXPECT_EQ(pieces[0].pos, 3);
  EXPECT_EQ(script.mid(pieces[0].pos - 1, pieces[0].len), "SELECT 1;");
  EXPECT_EQ(pieces[1].line, 4);
  EXPECT_EQ(script.mid(pieces[1].pos - 1, pieces[1].len), "DELIMITER $$");
  // Unlike the semicolon in the first span, the custom delimiter is not counted in the length.
  EXPECT_EQ(script.mid(pieces[2].pos - 1, pieces[2].len), "SELECT 2");
  TZMySqlScanner scanner;
  // Asked of a new scanner with no buffer set, and in lower case: the answer depends on the text
  // passed in.
  EXPECT_TRUE(scanner.IsNonexecutableStatement("delimiter $$"));
  EXPECT_FALSE(scanner.IsNonexecutableStatement("SELECT 1"));
}

TEST(MySqlScanner, StatementsLieInsideTheText) {
  // A delimiter of NUL characters met at the very end of the text.
  const QString script =
      QStringLiteral("DELIMITER ") + QString(2, QChar(0)) + QStringLiteral("\nSELECT 1") + QChar(0);
  // The script has 22 characters and the second statement starts at index 13. The single NUL at
  // the end is only half of the delimiter, so it belongs to the statement: 8 characters plus 1
  // reach exactly 22, and a length counting a full delimiter would run past the text.
  const QList<Piece> pieces = split(script);
  // ASSERT stops the test here on a wrong count, which keeps pieces[1] below within the list.
  ASSERT_EQ(pieces.size(), 2);
  for (const Piece &p : pieces)
    EXPECT_LE(p.pos - 1 + p.len, script.size()) << p.text.toStdString();
  EXPECT_EQ(pieces[1].text, QStringLiteral("SELECT 1") + QChar(0));
}

TEST(MySqlScanner, JoinsLinesWithoutKeptFormatting) {
  // Each run of blanks, tabs and line breaks becomes one space, so "a,\n\t  b" turns into "a, b".
  EXPECT_EQ(texts("SELECT a,\n\t  b\n  FROM t;", false), QStringList({"SELECT a, b FROM t"}));
}

TEST(MySqlScanner, BlankTextsEndAtOnceOrAfterOneEmptyStatement) {
  TZMySqlScanner scanner;
  scanner.SetShowEol(true);
  // With a line break inside, the blank text first gives one empty statement of non-zero length
  // and only then the end. The text of three blanks below ends on the first call. Loops over
  // statements must therefore test the length.
  scanner.SetBuffer("  \n  ");
  int pos = 0;
  qint64 len = 0, line = 0;
  EXPECT_TRUE(scanner.ExtractStatement(pos, len, line).isEmpty());
  EXPECT_GT(len, 0);
  scanner.ExtractStatement(pos, len, line);
  EXPECT_EQ(len, 0);
  scanner.SetBuffer("   ");
  scanner.ExtractStatement(pos, len, line);
  EXPECT_EQ(len, 0);
}

TEST(MySqlScanner, KeepsCharactersAboveLatin1) {
  // The emoji takes two QChar units in a QString, and the name outside the quotes mixes scripts,
  // so both the string and the word reading must pass such characters through unchanged.
  EXPECT_EQ(texts("SELECT 'ü😀', naïve_名前 FROM t;"),
            QStringList({"SELECT 'ü😀', naïve_名前 FROM t"}));
}

TEST(MySqlScanner, ContinuesStringsAcrossAppendedText) {
  TZMySqlScanner scanner;
  scanner.SetShowEol(true);
  // The first piece ends inside an open string, so its semicolon must not end the statement. The
  // second piece closes the string and also stops in the middle of the next statement, right
  // behind SELECT.
  QStringList chunks = {"SELECT 'a;", "b'; SELECT", " 2;"};
  // Starts at 1 because SetBuffer hands over piece 0 itself.
  int next = 1;
  // The callback appends to the scanner's text and returns the new total length. Once the pieces
  // are used up it returns the length unchanged.
  scanner.OnAppend = [&](QString &text, int) {
    if (next < chunks.size())
      text += chunks[next++];
    return text.size();
  };
  scanner.SetBuffer(chunks[0]);
  int pos = 0;
  qint64 len = 0, line = 0;
  EXPECT_EQ(scanner.ExtractStatement(pos, len, line), "SELECT 'a;b'");
  EXPECT_EQ(scanner.ExtractStatement(pos, len, line).trimmed(), "SELECT 2");
}

namespace {

// The same scanner reading every token one at a time: the reference for
// the runs of plain source that the scanner reads as a whole.
class TTokenByTokenScanner : public TZMySqlScanner {
protected:
  // Zero says that no characters were skipped as a run, so everything goes through the ordinary
  // token reading. The override keyword makes a changed signature in the base class a compile
  // error, not a comparison of two equal scanners.
  int SkipPlainSource() override { return 0; }
};

// Every statement with its place, the text given in pieces of Chunk
// characters (0: at once).
QStringList splitWith(TZMySqlScanner &scanner, const QString &script, int chunk) {
  scanner.SetShowEol(true);
  scanner.SetSkipInitialEmptyLines(true);
  scanner.SetKeepSQLFormatting(true);
  // Counts the characters handed over so far. With 10 characters in pieces of 3 it goes 3, 6, 9,
  // 10; with chunk 0 it starts at the full size and the callback never adds anything.
  int given = chunk > 0 ? std::min<int>(chunk, script.size()) : script.size();
  // The callback refers to locals and parameters of this function, so the scanner must not read on
  // after the return. The caller makes new scanners for each call.
  scanner.OnAppend = [&](QString &text, int) {
    if (given < script.size()) {
      const int n = std::min<int>(chunk, script.size() - given);
      text += script.mid(given, n);
      given += n;
    }
    return int(text.size());
  };
  scanner.SetBuffer(script.left(given));
  QStringList out;
  for (int guard = 0; guard < 10000; ++guard) {
    int pos = 0, fkp = 0, fkl = 0;
    qint64 len = 0, line = 0;
    const QString text = scanner.ExtractStatement(pos, len, line, fkp, fkl, true);
    if (len == 0)
      break;
    // Position, length, line and text go into one string, so a single list comparison covers them
    // all. The text is filled in last, as a "%1" inside it would otherwise be replaced by a later
    // arg.
    out << QStringLiteral("%1:%2:%3:%4").arg(pos).arg(len).arg(line).arg(text);
  }
  return out;
}

} // namespace

// The values of long INSERTs are read in runs; wherever a run stops (a
// statement end, a line break, a comment, a DELIMITER command, a program
// or an ALTER EVENT, the end of a piece of text) the statements, their
// places and lines are those of the token-by-token reading.
TEST(MySqlScanner, RunsOfValuesSplitAsTokenByToken) {
  // These scripts have no expected lists: the two readings are only compared with each other, and
  // what a correct split looks like is fixed by the tables above. Each one breaks off plain values
  // with something a run must not swallow, such as a quote, a comment or a CREATE in
  // mid-statement.
  QStringList scripts = {
      "INSERT INTO `t` VALUES (1,'a;b',2.5e-3,NULL,0x1F),(2,\"c\\\";\",-1,'x\ny;',`q;`);\nSELECT 2",
      "INSERT INTO t VALUES (1)\n\nDELIMITER $$\nSELECT 1$$\nDELIMITER ;\nSELECT 2;",
      "INSERT INTO t VALUES (1), (2) -- c;\n, (3) # d;\n, (4) /* e; */, (5) /*!50000 , (6) */;",
      "SET @a = 1--1;SELECT @a - -1, 5/2, a.b, $x, 1 & 2 | 3 ^ 4 ~ 5 != 6 <> 7 <= 8 >= 9;",
      "SELECT 1, 2 CREATE PROCEDURE p() BEGIN SELECT 1; END; SELECT 3",
      "SELECT 1 ALTER EVENT e DO BEGIN SELECT 1; END; SELECT 2",
      "SELECT (1) ALTER\nEVENT e DO BEGIN SELECT 1; END; SELECT 2",
      "SELECT 'unterminated; string",
      "SELECT 1,\t2 ,  \"\\\\\" , 'it''s' ;SELECT 'ü', naïve, 3;",
      "INSERT INTO t VALUES (1,'\\\\'),(2,'\\''),(3,'''');\r\nINSERT INTO t VALUES (4);\r\n",
      "SELECT 1 delimiter\n\ndelimiter //\nSELECT 2//",
  };
  // Dump-like scripts made of fragments in a fixed pseudo-random order.
  const QStringList fragments = {
      "(1,'a b',2.50,NULL)", ",", "(12,\"x;y\",-3,'line\nbreak')", " ", "\n", "\n\n", ";\n",
      "INSERT INTO `t` VALUES ", "-- note;\n", "# note\n", "/* c; */", "/*!40000 ALTER */",
      "DELIMITER ;;\n", "DELIMITER ;\n", ";;\n", "CREATE PROCEDURE p() BEGIN SELECT 1; END",
      "ALTER EVENT e DO BEGIN SELECT 2; END", "`a;b`", "'\\';'", "a--1", "-- ", "x/*", "*/",
      "é", "\t", "@v:=1", "END", "BEGIN", "CASE", "CREATE", "ALTER", "FUNCTION", "delimiter"};
  // A fixed seed builds the same scripts on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps at 32 bits, which the generator relies on.
  quint32 seed = 12345;
  for (int s = 0; s < 60; ++s) {
    QString script;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat after short
      // periods. The first step gives 3554416254, shifted 54236, and modulo the 33 fragments 17,
      // which picks "`a;b`". Adding or moving a fragment changes all the generated scripts.
      script += fragments[(seed >> 16) % fragments.size()];
    }
    scripts << script;
  }
  for (const QString &script : scripts)
    for (const int chunk : {0, 1, 3, 7, 64}) {
      // New scanners for each round, since a script may leave a changed delimiter behind.
      TZMySqlScanner runs;
      TTokenByTokenScanner tokens;
      EXPECT_EQ(splitWith(runs, script, chunk), splitWith(tokens, script, chunk))
          << script.toStdString() << " in pieces of " << chunk;
    }
}

TEST(SqlScanners, DialectsByType) {
  // An unknown database type falls back to the MySQL scanner. The pointer owns the scanner, and
  // each reset deletes the one before.
  std::unique_ptr<TZSqlScanner> s(CreateScannerByType(dtUnknown));
  EXPECT_NE(dynamic_cast<TZMySqlScanner *>(s.get()), nullptr);
  s.reset(CreateScannerByType(dtMsSql));
  // Here the semicolon does not end the statement, and neither does the bracketed name [go]; the
  // GO on its own line does, and it is left out of the text.
  s->SetBuffer("SELECT 1; SELECT [go]\nGO\nSELECT 2");
  int pos = 0;
  qint64 len = 0, line = 0;
  EXPECT_EQ(s->ExtractStatement(pos, len, line).trimmed(), "SELECT 1; SELECT [go]");
  s.reset(CreateScannerByType(dtPostgreSql));
  EXPECT_EQ(s->DatabaseType(), dtPostgreSql);
}
