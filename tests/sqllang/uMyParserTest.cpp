/*
 * Checks the MySQL routine parser without a server: each test but the one for value literals hands
 * routine text to ParseMyRoutine and inspects the context that comes back. Dump and Chain call
 * each other to turn a statement tree into one line of text, Named puts the routine's own names
 * back, and Graph joins these steps so that a table row can compare a whole tree with one string.
 * Other tests look at header and variables, name visibility, source ranges, stepping order, error
 * ranges and cut-off texts. Tests that step a tree set firstExecute on its root before the first
 * NextStatement call.
 */
#include "sqllang/uMyParser.h"

#include "tests/sqllang/SqlTestSession.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

using namespace uMyParser;

namespace {

// The session variables written back as the routine's names, so that the
// expected texts do not depend on the process-wide numbering.
QString Named(const TMyParserContext &ctx, QString sql) {
  // The \b keeps one session name from matching the front of a longer one: without it a name
  // ending in 1 would also eat the start of one ending in 12.
  for (TMyVariable *v : ctx.AllVars())
    sql.replace(QRegularExpression(QStringLiteral("@%1\\b").arg(v->GlobalName())),
                QStringLiteral("@<") + v->Name() + QStringLiteral(">"));
  return sql;
}

// Declared ahead because Chain and Dump call each other.
QString Dump(const TMyParserContext &ctx, const TMyStatement *s, const TMyStatement *parent);

// Dumps s and the siblings reached through Next, parted by "; ". All of them are checked against
// the same parent, and a null s gives an empty text.
QString Chain(const TMyParserContext &ctx, const TMyStatement *s, const TMyStatement *parent) {
  QStringList parts;
  for (; s; s = s->Next)
    parts << Dump(ctx, s, parent);
  return parts.join(QStringLiteral("; "));
}

// Writes one node and, through Chain, all below it, in a fixed order: kind, label, SQL text,
// cursor, jump target, first branch, second branch, handlers. A fetch of cursor c into v comes out
// as FETCH(c INTO v). The expected strings below depend on this order and on the exact spacing.
QString Dump(const TMyParserContext &ctx, const TMyStatement *s, const TMyStatement *parent) {
  // Indexed by the numeric value of the statement's id, so the order must match that enumeration.
  // A new kind of statement needs its name at the same place here, or later kinds print wrong
  // names or read past the end.
  static const char *const names[] = {"BLOCK", "STMT",  "IF",    "RETURN", "LEAVE", "ITERATE",
                                      "OPEN",  "FETCH", "CLOSE", "LOOP",   "WHILE", "REPEAT"};
  QString out = QString::fromLatin1(names[int(s->id)]);
  // A Parent link is printed just when it is wrong. No expected text holds "!parent", so a single
  // bad link anywhere in a tree makes its comparison fail.
  if (s->Parent != parent)
    out += QStringLiteral("!parent");
  if (!s->Label().isEmpty())
    out += QLatin1Char(':') + s->Label();
  if (!s->SqlText().isEmpty())
    out += QStringLiteral("(") + Named(ctx, s->SqlText()) + QStringLiteral(")");
  // OPEN and CLOSE name a cursor but have no variables, giving OPEN(c); the INTO part appears for
  // FETCH.
  if (s->Cursor()) {
    QStringList into;
    for (TMyVariable *v : s->FetchVars())
      into << v->Name();
    out += QStringLiteral("(") + s->Cursor()->Name() +
           (into.isEmpty() ? QString() : QStringLiteral(" INTO ") + into.join(u',')) +
           QStringLiteral(")");
  }
  // Prints the target's label and does not descend into it. The target of LEAVE or ITERATE
  // encloses this statement, so dumping it here would recurse without end.
  if (s->Target())
    out += QStringLiteral("(->") + s->Target()->Label() + QStringLiteral(")");
  // Holds the body of a block or loop and the THEN part of an IF. An empty block has nothing here
  // and prints as plain BLOCK, without braces.
  if (s->Stmt1)
    out += QStringLiteral("{") + Chain(ctx, s->Stmt1, s) + QStringLiteral("}");
  // The ELSE part of an IF. An ELSEIF arrives as another IF nested in here, so a chain of
  // conditions shows as nested else braces.
  if (s->Stmt2)
    out += QStringLiteral(" else {") + Chain(ctx, s->Stmt2, s) + QStringLiteral("}");
  // Handler bodies are dumped with a null parent, so the expected texts also demand that a body
  // has no Parent link to the block declaring it. The arg call with three values fills its places
  // in one pass, which leaves any %1 inside the dumped SQL alone.
  for (const TMyHandler &h : s->Handlers())
    out += QStringLiteral(" [%1 %2: %3]")
               .arg(h.Kind == TMyHandler::hkExit ? "EXIT" : "CONTINUE", h.Conditions.join(u','),
                    Dump(ctx, h.Body, nullptr));
  return out;
}

QString Graph(const QString &text) {
  const auto ctx = ParseMyRoutine(text);
  if (!ctx->Error().isEmpty())
    return QStringLiteral("error: ") + ctx->Error();
  return ctx->Statements() ? Dump(*ctx, ctx->Statements(), nullptr) : QStringLiteral("<none>");
}

struct GraphCase {
  const char *Text;
  const char *Expected;
};

} // namespace

// The expected texts record how the parser rewrites a routine. A DECLARE turns into a SET of its
// default or of NULL, and RETURN into a SET of the variable Result. Values assigned to INT
// variables are wrapped in CAST(... AS SIGNED), while those for TEXT and VARCHAR go through as
// written. For "x, y INT DEFAULT a * 2" the default is repeated for each name, so y does not
// depend on x.
TEST(uMyParser, BuildsStatementGraphs) {
  // CASE has no node of its own: it becomes a chain of IFs. With an operand, each WHEN compares it
  // in brackets, so "CASE x WHEN 1" gives IF((@<x>) = (1)); without one, the WHEN condition is
  // taken as it is. A CASE inside an expression stays part of the SQL text.
  const GraphCase cases[] = {
      {"BEGIN END", "BLOCK"},
      {"CREATE FUNCTION f(a INT) RETURNS INT DETERMINISTIC RETURN a + 1",
       "BLOCK{RETURN(SET @<Result> = CAST(@<a> + 1 AS SIGNED))}"},
      {"CREATE PROCEDURE p(IN a INT, OUT b VARCHAR(10))\nBEGIN\n  DECLARE x, y INT DEFAULT a * 2;\n"
       "  SET b = CONCAT('a', x, t.a, a.b);\n  SELECT a INTO b FROM t WHERE t.x = x;\nEND",
       "BLOCK{STMT(SET @<x> = CAST(@<a> * 2 AS SIGNED), @<y> = CAST(@<a> * 2 AS SIGNED)); "
       "STMT(SET @<b> = CONCAT('a', @<x>, t.a, a.b)); "
       "STMT(SELECT @<a> INTO @<b> FROM t WHERE t.x = @<x>)}"},
      // cursors with a handler that ends the loop
      {"CREATE PROCEDURE p() BEGIN\n DECLARE done INT DEFAULT FALSE;\n DECLARE v INT;\n"
       " DECLARE c CURSOR FOR SELECT id FROM t WHERE id > v;\n"
       " DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;\n OPEN c;\n"
       " read_loop: LOOP\n  FETCH c INTO v;\n  IF done THEN LEAVE read_loop; END IF;\n"
       "  INSERT INTO log (v) VALUES (v);\n END LOOP;\n CLOSE c;\nEND",
       "BLOCK{STMT(SET @<done> = CAST(FALSE AS SIGNED)); STMT(SET @<v> = NULL); OPEN(c); "
       "LOOP:read_loop{FETCH(c INTO v); IF(@<done>){LEAVE(->read_loop)}; "
       "STMT(INSERT INTO log (v) VALUES (@<v>))}; CLOSE(c)} "
       "[CONTINUE NOT FOUND: STMT(SET @<done> = CAST(TRUE AS SIGNED))]"},
      {"BEGIN DECLARE i TEXT DEFAULT 0; DECLARE no_table CONDITION FOR SQLSTATE '42S02';"
       " DECLARE EXIT HANDLER FOR no_table, 1146, SQLEXCEPTION BEGIN SET i = -1; END;"
       " WHILE i < 3 DO SET i = i + 1; END WHILE;"
       " lbl: REPEAT SET i = i - 1; IF i = 1 THEN ITERATE lbl; END IF; UNTIL i <= 0 END REPEAT lbl;"
       " END",
       "BLOCK{STMT(SET @<i> = 0); WHILE(@<i> < 3){STMT(SET @<i> = @<i> + 1)}; "
       "REPEAT:lbl(@<i> <= 0){STMT(SET @<i> = @<i> - 1); IF(@<i> = 1){ITERATE(->lbl)}}} "
       "[EXIT SQLSTATE 42S02,1146,SQLEXCEPTION: BLOCK{STMT(SET @<i> = -1)}]"},
      // IF with ELSEIF and ELSE, CASE in both forms
      {"BEGIN DECLARE x TEXT; IF x > 1 THEN SET x = 1; ELSEIF x < 0 THEN SET x = 0; ELSE SET x = 2;"
       " SET x = 3; END IF; END",
       "BLOCK{STMT(SET @<x> = NULL); IF(@<x> > 1){STMT(SET @<x> = 1)} else {IF(@<x> < 0)"
       "{STMT(SET @<x> = 0)} else {STMT(SET @<x> = 2); STMT(SET @<x> = 3)}}}"},
      {"BEGIN DECLARE x TEXT; CASE x WHEN 1 THEN SET x = 10; WHEN 2 THEN SELECT 2; "
       "ELSE BEGIN END; END CASE; CASE WHEN x IS NULL THEN SET x = CASE WHEN 1 THEN 2 END; END "
       "CASE; END",
       "BLOCK{STMT(SET @<x> = NULL); IF((@<x>) = (1)){STMT(SET @<x> = 10)} else {IF((@<x>) = (2))"
       "{STMT(SELECT 2)} else {BLOCK}}; IF(@<x> IS NULL){STMT(SET @<x> = CASE WHEN 1 THEN 2 "
       "END)}}"},
      // blocks, labelled blocks, CASE expressions and nested CASE statements inside CASE
      {"CREATE PROCEDURE p() BEGIN CASE 1 WHEN 1 THEN BEGIN SELECT 1; END; WHEN 2 THEN l: BEGIN "
       "SET @a = CASE WHEN 1 THEN 2 END; END l; ELSE CASE @b WHEN 3 THEN BEGIN SELECT 3; END; "
       "END CASE; END CASE; SELECT 4; END",
       "BLOCK{IF((1) = (1)){BLOCK{STMT(SELECT 1)}} else {IF((1) = (2)){BLOCK:l{STMT(SET @a = "
       "CASE WHEN 1 THEN 2 END)}} else {IF((@b) = (3)){BLOCK{STMT(SELECT 3)}}}}; STMT(SELECT 4)}"},
      // a handler whose body is a block, declared in an inner block
      {"BEGIN BEGIN DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN SET @a = 1; END; SELECT 1; END; "
       "END",
       "BLOCK{BLOCK{STMT(SELECT 1)} [EXIT SQLEXCEPTION: BLOCK{STMT(SET @a = 1)}]}"},
      // nested blocks hide outer names; strings, comments and qualified names are left alone
      {"CREATE PROCEDURE p(x INT) BEGIN DECLARE y INT; BEGIN DECLARE x TEXT; SET x = y; END; "
       "SELECT 'x', `x`, /* x */ x.x, x AS x, count(x), x FROM x; END",
       "BLOCK{STMT(SET @<y> = NULL); BLOCK{STMT(SET @<x> = NULL); STMT(SET @<x> = @<y>)}; "
       "STMT(SELECT 'x', @<x>, /* x */ x.x, @<x> AS x, count(@<x>), @<x> FROM x)}"},
      // the columns that INSERT and UPDATE assign stay names
      {"CREATE PROCEDURE p(a INT, b INT) BEGIN INSERT INTO t (a, b) VALUES (a, b); "
       "UPDATE t SET a = b, b = a WHERE a = b; INSERT INTO t SET a = b ON DUPLICATE KEY UPDATE "
       "b = a; END",
       "BLOCK{STMT(INSERT INTO t (a, b) VALUES (@<a>, @<b>)); "
       "STMT(UPDATE t SET a = @<b>, b = @<a> WHERE @<a> = @<b>); "
       "STMT(INSERT INTO t SET a = @<b> ON DUPLICATE KEY UPDATE b = @<a>)}"},
      // trigger values
      {"CREATE TRIGGER tr BEFORE UPDATE ON shop.items FOR EACH ROW BEGIN IF NEW.price < 0 THEN "
       "SET NEW.price = OLD.price; END IF; INSERT INTO audit VALUES (old.price, new.Price); END",
       "BLOCK{IF(@<NEW.price> < 0){STMT(SET @<NEW.price> = @<OLD.price>)}; "
       "STMT(INSERT INTO audit VALUES (@<OLD.price>, @<NEW.price>))}"},
      {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY STARTS '2020-01-01' DO DELETE FROM t WHERE "
       "d < NOW()",
       "BLOCK{STMT(DELETE FROM t WHERE d < NOW())}"},
      {"", "<none>"},
  };
  for (const GraphCase &c : cases)
    EXPECT_EQ(Graph(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Expected)) << c.Text;
}

// The header is built to trip a simple split: the doubled backquote must become one in the name,
// the comma in DECIMAL(10,2) must not start a new parameter, and the return type must keep its
// CHARSET yet stop before COMMENT.
TEST(uMyParser, CollectsRoutineVariablesAndHeader) {
  const auto ctx = ParseMyRoutine(QStringLiteral(
      "CREATE DEFINER=`root`@`%` FUNCTION `my``fn`(a INT, b DECIMAL(10,2)) RETURNS varchar(20) "
      "CHARSET utf8mb4 COMMENT 'x' NOT DETERMINISTIC READS SQL DATA\nBEGIN\n"
      "  DECLARE c CURSOR FOR SELECT a;\n  DECLARE s TEXT;\n  RETURN s;\nEND"));
  ASSERT_EQ(ctx->Error(), QString());
  EXPECT_EQ(ctx->RoutineKind(), QStringLiteral("FUNCTION"));
  EXPECT_EQ(ctx->RoutineName(), QStringLiteral("my`fn"));
  EXPECT_EQ(ctx->ReturnType(), QStringLiteral("varchar(20) CHARSET utf8mb4"));
  QStringList all;
  for (TMyVariable *v : ctx->AllVars())
    all << v->Name() + QLatin1Char(':') + v->typeStr();
  // Fixes the order of AllVars: parameters first, then Result, then declarations as they come.
  // Cursors are listed too, with "cursor" as type. The indexes used below rely on this: 0 and 1
  // are the parameters, 3 is the cursor.
  EXPECT_EQ(all, QStringList({"a:INT", "b:DECIMAL(10,2)", "Result:varchar(20) CHARSET utf8mb4",
                              "c:cursor", "s:TEXT"}));
  ASSERT_NE(ctx->ReturnValue(), nullptr);
  EXPECT_EQ(ctx->ReturnValue()->Kind(), TMyVarKind::mvkReturnValue);
  EXPECT_TRUE(ctx->AllVars()[0]->GlobalName().startsWith(QStringLiteral("vantixdbg_")));
  EXPECT_NE(ctx->AllVars()[0]->GlobalName(), ctx->AllVars()[1]->GlobalName());
  // the cursor's query is sent with the parameter replaced
  EXPECT_EQ(Named(*ctx, ctx->AllVars()[3]->CursorQuery()), QStringLiteral("SELECT @<a>"));
  // the same routine parsed again gets session variables of its own
  const auto again = ParseMyRoutine(ctx->Text());
  // User variables last as long as their connection, so equal names would let one parsed routine
  // overwrite the values of another on the same session.
  EXPECT_NE(again->AllVars()[0]->GlobalName(), ctx->AllVars()[0]->GlobalName());
}

// The inner X hides the parameter x, as names are compared without regard to case, so x is absent
// from the list. What is left runs from the inside out: X and w from the inner block, then z and y
// from the outer one.
TEST(uMyParser, VisibleVariablesInnerFirst) {
  const auto ctx = ParseMyRoutine(QStringLiteral(
      "CREATE PROCEDURE p(IN x INT, OUT z INT) BEGIN DECLARE y INT; BEGIN DECLARE X INT; "
      "DECLARE w INT; SET w = 1; END; END"));
  ASSERT_EQ(ctx->Error(), QString());
  // The first statement of the root is the assignment made from DECLARE y, so the inner block is
  // the second.
  const TMyStatement *inner = ctx->Statements()->Stmt1->Next; // the inner block
  ASSERT_EQ(inner->id, STMT_BLOCK);
  // Skips the two assignments that stand for DECLARE X and DECLARE w to reach SET w = 1.
  const TMyStatement *set = inner->Stmt1->Next->Next;
  TStringList names;
  set->GetVisibleVars(&names);
  QStringList got;
  for (int i = 0; i < names.Count(); ++i)
    got << names.Strings(i);
  EXPECT_EQ(got, QStringList({"X", "w", "z", "y"}));
  // The list carries the variable along with its name. This proves that X stands for the inner
  // declaration and not for the hidden parameter.
  EXPECT_EQ(static_cast<TMyVariable *>(names.Objects(0)), inner->variables[0]);
}

// Source ranges index the text as it was passed in, not the rewritten SQL. The root starts at
// BEGIN and leaves out the header, a loop reaches from its label to the end label, and the closing
// semicolon belongs to no statement.
TEST(uMyParser, SourcePositionsCoverEachStatement) {
  const QString text = QStringLiteral(
      "CREATE PROCEDURE p()\nBEGIN\n  DECLARE i INT DEFAULT 0;\n  l1: WHILE i < 2 DO\n"
      "    SET i = i + 1; -- count\n  END WHILE l1;\nEND");
  const auto ctx = ParseMyRoutine(text);
  ASSERT_EQ(ctx->Error(), QString());
  const auto src = [&](const TMyStatement *s) { return text.mid(s->SourceStart, s->SourceLength); };
  const TMyStatement *root = ctx->Statements();
  EXPECT_EQ(src(root), text.mid(text.indexOf("BEGIN")));
  // The statement's SQL is a SET, but its range covers the DECLARE it came from.
  EXPECT_EQ(src(root->Stmt1), QStringLiteral("DECLARE i INT DEFAULT 0"));
  EXPECT_EQ(src(root->Stmt1->Next),
            QStringLiteral("l1: WHILE i < 2 DO\n    SET i = i + 1; -- count\n  END WHILE l1"));
  EXPECT_EQ(src(root->Stmt1->Next->Stmt1), QStringLiteral("SET i = i + 1"));
  EXPECT_TRUE(root->Stmt1->exceptions.Count() == 0);
}

// NextStatement only walks the tree here; nothing is executed, so no session is needed. Blocks and
// the LOOP itself are not stops, just the statements inside them.
TEST(uMyParser, NextStatementFollowsExecutionOrder) {
  const auto ctx = ParseMyRoutine(QStringLiteral(
      "BEGIN SET @a = 1; BEGIN END; lp: LOOP BEGIN SELECT 2; END; END LOOP; SELECT 3; END"));
  ASSERT_EQ(ctx->Error(), QString());
  TMyStatement *root = ctx->Statements();
  root->firstExecute = true;
  QStringList order;
  TMyStatement *s = root->NextStatement();
  // The bound of five is needed because this loop has no LEAVE and the walk would never return
  // null. It gives SET @a = 1 once and SELECT 2 four times; SELECT 3 is never reached.
  for (int i = 0; s && i < 5; ++i, s = s->NextStatement())
    order << ctx->Text().mid(s->SourceStart, s->SourceLength);
  // the empty block is skipped; the loop body repeats (a LOOP only ends by LEAVE)
  EXPECT_EQ(order, QStringList({"SET @a = 1", "SELECT 2", "SELECT 2", "SELECT 2", "SELECT 2"}));
  // a loop's condition comes after its body
  const auto w = ParseMyRoutine(QStringLiteral("BEGIN REPEAT SELECT 1; UNTIL 1 END REPEAT; END"));
  w->Statements()->firstExecute = true;
  TMyStatement *body = w->Statements()->NextStatement();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->id, STMT_STATEMENT);
  // The REPEAT node is a stop of its own, since its condition has to be evaluated after each pass
  // of the body.
  EXPECT_EQ(body->NextStatement()->id, STMT_REPEAT);
}

// An error range must cover exactly the offending token, and a failed parse must leave no tree.
// When the text ends too early, the position is the length of the text and the length is 0.
TEST(uMyParser, ReportsErrorPositionAndLength) {
  struct ErrorCase {
    const char *Text;
    const char *Error;
    const char *Token; // the erroneous token ("" for the end of the text)
    int Occurrence;    // which occurrence of the token
  };
  // The reported place is where parsing can't go on, which may lie after the actual slip. In
  // "BEGIN SELECT 1 END" no semicolon ends the SELECT, so END is taken as part of it and the error
  // falls at the end of the text.
  const ErrorCase cases[] = {
      {"BEGIN SELECT 1; END IF", "Syntax error", "IF", 0},
      {"BEGIN IF x THEN SELECT 1; END", "Syntax error", "", 0},
      {"BEGIN SELECT 1 END", "Syntax error", "", 0},
      {"BEGIN LEAVE nowhere; END", "LEAVE with no matching label: nowhere", "nowhere", 0},
      {"BEGIN lbl: BEGIN ITERATE lbl; END; END", "ITERATE with no matching label: lbl", "lbl", 1},
      {"BEGIN OPEN cur; END", "Undefined CURSOR: cur", "cur", 0},
      {"BEGIN DECLARE c CURSOR FOR SELECT 1; FETCH c INTO nothere; END",
       "Undeclared variable: nothere", "nothere", 0},
      {"CREATE PROCEDURE p() BEGIN RETURN 1; END", "RETURN is only allowed in a FUNCTION", "RETURN",
       0},
      {"a: BEGIN END b", "End-label b without match", "b", 0},
      {"BEGIN WHILE 1 DO END WHILE; END", "Syntax error", "END", 0},
      {"BEGIN DECLARE EXIT HANDLER FOR nocond SET @a = 1; END", "Undefined CONDITION: nocond",
       "nocond", 0},
      {"BEGIN SELECT (1; END", "Syntax error", "", 0},
      {"CREATE PROCEDURE p(IN) BEGIN END", "Syntax error", ")", 0},
      {"BEGIN SET @a = 1; ; END", "Syntax error", ";", 1},
      // texts that end inside the header
      {"CREATE PROCEDURE p() COMMENT", "Syntax error", "", 0},
      {"CREATE FUNCTION f() RETURNS INT CHARSET", "Syntax error", "", 0},
      {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW FOLLOWS", "Syntax error", "", 0},
      {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY", "Syntax error", "", 0},
      // a dot in a name with no name after it
      {"CREATE EVENT e .", "Syntax error", "", 0},
      {"CREATE PROCEDURE s.", "Syntax error", "", 0},
      {"CREATE PROCEDURE s.(", "Syntax error", "(", 0},
      {"CREATE TRIGGER t BEFORE INSERT ON s.", "Syntax error", "", 0},
  };
  for (const ErrorCase &c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    const auto ctx = ParseMyRoutine(text);
    EXPECT_EQ(ctx->Error(), QString::fromUtf8(c.Error)) << c.Text;
    EXPECT_EQ(ctx->Statements(), nullptr) << c.Text;
    const QString token = QString::fromUtf8(c.Token);
    int pos = text.size();
    if (!token.isEmpty()) {
      // Words get look-arounds so that cur would not be found inside cursor. Punctuation must do
      // without them: the ")" in "p(IN)" follows a letter, and the look-behind would reject it.
      const bool word = token[0].isLetter();
      QRegularExpression re(QString(word ? "(?<![\\w])" : "") + QRegularExpression::escape(token) +
                            QString(word ? "(?![\\w])" : ""));
      auto it = re.globalMatch(text);
      // Occurrence counts from 0. For the second ";" in "BEGIN SET @a = 1; ; END" the first pass
      // sets pos to 16 and the second to 18.
      for (int i = 0; i <= c.Occurrence && it.hasNext(); ++i)
        pos = it.next().capturedStart();
    }
    EXPECT_EQ(ctx->ErrorPos(), pos) << c.Text;
    EXPECT_EQ(ctx->ErrorLen(), token.size()) << c.Text;
  }
}

// A string with just a quote gets it doubled, but one with a backslash or control character is
// sent as hex. What a backslash means in a quoted literal depends on the session's sql_mode, while
// hex reads the same in each mode.
TEST(uMyParser, ValueLiteralsCannotEndTheString) {
  struct LiteralCase {
    QVariant Value;
    const char *Expected;
  };
  // The byte array is given its size because its first byte is zero; without it the constructor
  // would stop there. Bytes carry no _utf8mb4 prefix, so they stay binary.
  const LiteralCase cases[] = {
      {QVariant(), "NULL"},
      {QStringLiteral("it's"), "'it''s'"},
      {QStringLiteral("end\\"), "_utf8mb4 X'656E645C'"},
      {QStringLiteral("a\\'; DROP TABLE t; -- "),
       "_utf8mb4 X'615C273B2044524F50205441424C4520743B202D2D20'"},
      {QStringLiteral("line\nbreak"), "_utf8mb4 X'6C696E650A627265616B'"},
      {QStringLiteral(""), "''"},
      {QByteArray("\x00\x27", 2), "X'0027'"},
      {qlonglong(-42), "-42"},
      {2.5, "2.5"},
      {QDate(2024, 2, 29), "'2024-02-29'"},
      {QDateTime(QDate(2024, 2, 29), QTime(13, 5, 6)), "'2024-02-29 13:05:06'"},
  };
  for (const LiteralCase &c : cases)
    EXPECT_EQ(TMyVariable::ValueToSqlLiteral(c.Value), QString::fromUtf8(c.Expected)) << c.Expected;
}

// The text is valid, but a search for the next statement would circle in the loop forever, as
// neither the LOOP nor the empty block is a stop. NextStatement has to notice this and throw.
TEST(uMyParser, ALoopWithNothingToRunIsAnErrorNotACrash) {
  const auto ctx = ParseMyRoutine(QStringLiteral("BEGIN l: LOOP BEGIN END; END LOOP; END"));
  ASSERT_EQ(ctx->Error(), QString());
  ctx->Statements()->firstExecute = true;
  EXPECT_THROW(ctx->Statements()->NextStatement(), Exception);
}

// Cuts the routine after each character, so the text ends once inside every token and construct it
// holds.
TEST(uMyParser, EveryCutOfARoutineParsesOrReportsAnError) {
  const QString text = QStringLiteral(
      "CREATE DEFINER=`u`@`%` PROCEDURE p(IN a INT, OUT b DECIMAL(5,2)) COMMENT 'c' BEGIN\n"
      " DECLARE done INT DEFAULT FALSE; DECLARE v VARCHAR(5);\n"
      " DECLARE c CURSOR FOR SELECT name FROM t WHERE id > a;\n"
      " DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;\n"
      " OPEN c; l: LOOP FETCH c INTO v; IF done THEN LEAVE l; ELSEIF v = 'x' THEN ITERATE l;"
      " END IF; CASE v WHEN 'a' THEN SET b = 1; ELSE SET b = 2; END CASE;"
      " WHILE b < 3 DO SET b = b + 1; END WHILE; REPEAT SET b = b - 1; UNTIL b < 0 END REPEAT;"
      " END LOOP l; CLOSE c; END");
  // The whole routine must parse first; otherwise an error in the text itself would hide what the
  // cuts are meant to show.
  ASSERT_EQ(ParseMyRoutine(text)->Error(), QString());
  for (int cut = 0; cut < text.size(); ++cut) {
    const auto ctx = ParseMyRoutine(text.left(cut));
    // Some cuts are valid, such as the empty text at 0, and have no error range to check.
    if (ctx->Error().isEmpty())
      continue;
    EXPECT_EQ(ctx->Statements(), nullptr) << cut;
    EXPECT_GE(ctx->ErrorPos(), 0) << cut;
    // The range must end within the cut text, so that a caller can select it without going past
    // the end.
    EXPECT_LE(ctx->ErrorPos() + ctx->ErrorLen(), cut) << cut;
  }
}
