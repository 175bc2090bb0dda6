/*
 * Runs routines on a live MySQL server and checks that stepping through them has the same effect
 * as calling them. The usual path is to create a routine, call it through one session, read its
 * definition back, parse it, attach a second session with SetCommonQuery, set the parameters and
 * step to the end. Results are then compared through the variables read back and the tables
 * written. The routine's variables live in the second session, so that connection has to stay the
 * same for a whole run. Further tests cover handlers, value transfer, a replaced session and
 * triggers.
 */
#include "sqllang/uMyParser.h"

#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/sqllang/SqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace uMyParser;
using tessaly::test::ScratchDatabase;
using tessaly::test::SqlTestSession;

namespace {

// The debugger's own session: auto-commit on, the routine's database.
struct DebugSession : MySqlTestSession {
  // Auto-commit makes rows written by stepped statements visible to the other session, through
  // which the tests read the tables. It is set before the connection is opened.
  DebugSession(const tessaly::test::MySqlServer &server, const QString &db)
      : MySqlTestSession(server, db, myctUtf8mb4, false) {
    Transact->SetAutoCommit(true);
    Transact->Connect();
  }
};

// SHOW CREATE puts the statement text in its third column for procedures, functions and triggers
// alike, hence index 2. With no row the answer is an empty string.
QString Definition(SqlTestSession &s, const QString &kind, const QString &name) {
  const QList<QStringList> rows = s.Query(QStringLiteral("SHOW CREATE %1 %2").arg(kind, name));
  return rows.isEmpty() ? QString() : rows[0].value(2);
}

// Takes the first match in AllVars order, ignoring case, so a name declared again in an inner
// block is not reached. Answers null for an unknown name; the tests use the result unchecked and
// must pass names that the routine has.
TMyVariable *Var(const TMyParserContext &ctx, const QString &name) {
  for (TMyVariable *v : ctx.AllVars())
    if (v->Name().compare(name, Qt::CaseInsensitive) == 0)
      return v;
  return nullptr;
}

// Steps the routine to its end the way the debugger does, reading the
// variables back after every step; answers the number of steps.
int StepToEnd(TMyParserContext &ctx) {
  TMyStatement *root = ctx.Statements();
  // Makes the next NextStatement call start from the top, so the same tree can be run again.
  root->firstExecute = true;
  int steps = 0;
  // The limit ends a run that would otherwise loop forever. A result of 10000 therefore means the
  // end was not reached.
  for (TMyStatement *s = root->NextStatement(); s && steps < 10000; ++steps) {
    ++s->Passes;
    // Execute runs the statement and answers the one to run next, or null at the end of the
    // routine. The values are held by the server, so they have to be fetched after each step.
    s = s->Execute();
    ctx.RefreshVars();
  }
  return steps;
}

// Spells out NULL so that it can't be mistaken for an empty string, and decodes bytes as UTF-8, to
// make values comparable with the text rows from the test session.
QString Text(const QVariant &v) {
  if (!v.isValid() || v.isNull())
    return QStringLiteral("<NULL>");
  if (v.typeId() == QMetaType::QByteArray)
    return QString::fromUtf8(v.toByteArray());
  return v.toString();
}

// A FETCH past the last row runs the CONTINUE handler and then goes on, so the test of done has to
// follow at once, before the old values are used again. @w is a plain session variable, not one of
// the routine's, and drives a loop whose condition the parser has to leave as it is.
const char *const Walk =
    "CREATE PROCEDURE walk(IN lim DECIMAL(10,2), OUT total DECIMAL(12,2), OUT cnt INT)\n"
    "BEGIN\n"
    "  DECLARE done INT DEFAULT FALSE;\n"
    "  DECLARE v_id INT;\n"
    "  DECLARE v_name VARCHAR(50);\n"
    "  DECLARE v_price DECIMAL(10,2);\n"
    "  DECLARE c CURSOR FOR SELECT id, name, price FROM items ORDER BY id;\n"
    "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;\n"
    "  SET total = 0, cnt = 0;\n"
    "  OPEN c;\n"
    "  read_loop: LOOP\n"
    "    FETCH c INTO v_id, v_name, v_price;\n"
    "    IF done THEN LEAVE read_loop; END IF;\n"
    "    IF v_price > lim THEN ITERATE read_loop; END IF;\n"
    "    CASE WHEN v_price IS NULL THEN INSERT INTO out_log (id, name, kind) VALUES (v_id, v_name, "
    "'none');\n"
    "      WHEN v_price < 10 THEN INSERT INTO out_log (id, name, kind) VALUES (v_id, v_name, "
    "'cheap');\n"
    "      ELSE INSERT INTO out_log (id, name, kind) VALUES (v_id, v_name, 'dear');\n"
    "    END CASE;\n"
    "    SET total = total + IFNULL(v_price, 0), cnt = cnt + 1;\n"
    "  END LOOP read_loop;\n"
    "  CLOSE c;\n"
    "  SET @w = 0;\n"
    "  WHILE @w < 3 DO SET @w = @w + 1; END WHILE;\n"
    "  REPEAT SET cnt = cnt + 0; UNTIL TRUE END REPEAT;\n"
    "  INSERT INTO out_log (id, name, kind, total) VALUES (cnt, 'end', 'sum', total);\n"
    "END";

} // namespace

// Performs each run twice on the same rows, first with CALL and then by stepping, and takes the
// server's own result as the expected one.
TEST(uMyParserServer, SteppingAProcedureMatchesCallingIt) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  SqlTestSession s(server, db.Name());
  ASSERT_TRUE(s.Connected()) << s.ConnectError().toStdString();
  ASSERT_EQ(s.Exec("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(50), price "
                   "DECIMAL(10,2))"),
            QString());
  // names that end a naively quoted literal or hold control characters
  ASSERT_EQ(s.Exec("INSERT INTO items VALUES (1, 'plain', 5), (2, 'O''Brien\\\\', 20), "
                   "(3, 'x\\\\''; DROP TABLE items; -- ', 200), (4, 'tab\\there\\nline', NULL), "
                   "(5, 'caf\xc3\xa9 \xe2\x82\xac', 9.99)"),
            QString());
  ASSERT_EQ(s.Exec("CREATE TABLE out_log (seq INT AUTO_INCREMENT PRIMARY KEY, id INT, name "
                   "VARCHAR(50), kind VARCHAR(10), total DECIMAL(12,2))"),
            QString());
  ASSERT_EQ(s.Exec(QString::fromUtf8(Walk)), QString());

  // The limits send the rows down different paths. With 50 only the price 200 is skipped, giving a
  // total of 34.99 for 4 rows. With 10 the price 20 goes too, leaving 14.99 for 3. With 0 just the
  // NULL price remains, since NULL > 0 is not true, and the total is 0 for 1 row.
  for (const char *limit : {"50", "10", "0"}) {
    // TRUNCATE also resets AUTO_INCREMENT. Both runs thus number their rows from 1, and seq can be
    // part of the comparison; after a DELETE the numbers would go on.
    ASSERT_EQ(s.Exec("TRUNCATE out_log"), QString());
    ASSERT_EQ(s.Exec(QStringLiteral("CALL walk(%1, @t, @c)").arg(limit)), QString());
    const QList<QStringList> called = s.Query("SELECT seq, id, name, kind, total FROM out_log");
    const QList<QStringList> calledOut = s.Query("SELECT @t, @c");
    // The closing 'sum' row is written for any limit, so an empty table means the call did nothing
    // and the comparison would prove nothing.
    ASSERT_GE(called.size(), 1);

    ASSERT_EQ(s.Exec("TRUNCATE out_log"), QString());
    const auto ctx = ParseMyRoutine(Definition(s, "PROCEDURE", "walk"));
    ASSERT_EQ(ctx->Error(), QString());
    DebugSession debug(server, db.Name());
    // Has to come before any value is set or statement run, as both go through this session.
    ctx->SetCommonQuery(debug.Transact.get());
    Var(*ctx, "lim")->SetValue(QString::fromLatin1(limit));
    const int steps = StepToEnd(*ctx);
    // The lower bound shows that the routine was really walked, the upper one that it ended by
    // itself and not at the limit in StepToEnd.
    EXPECT_GT(steps, 10);
    EXPECT_LT(steps, 10000);
    EXPECT_EQ(s.Query("SELECT seq, id, name, kind, total FROM out_log"), called) << limit;
    EXPECT_EQ(QStringList({Text(Var(*ctx, "total")->Value()), Text(Var(*ctx, "cnt")->Value())}),
              calledOut.value(0))
        << limit;
    // The loop is left only after a FETCH has found no row, so done is 1 for every limit. The next
    // check shows that CLOSE was carried out as well.
    EXPECT_EQ(Text(Var(*ctx, "done")->Value()), QStringLiteral("1"));
    EXPECT_FALSE(Var(*ctx, "c")->CursorOpen());
  }
  // One of the names holds the text of a DROP TABLE. All five rows still being there shows that it
  // travelled as a value and was not run.
  EXPECT_EQ(s.Value("SELECT COUNT(*) FROM items"), QStringLiteral("5"));
}

// Covers RETURN at the end of a body, inside a CASE branch and in a nested block. The value is
// read from the Result variable, as stepping has no caller to hand it to.
TEST(uMyParserServer, SteppingAFunctionMatchesCallingIt) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  SqlTestSession s(server, db.Name());
  ASSERT_TRUE(s.Connected());
  ASSERT_EQ(s.Exec("CREATE FUNCTION fact(n INT) RETURNS BIGINT DETERMINISTIC\nBEGIN\n"
                   "  DECLARE r BIGINT DEFAULT 1;\n  DECLARE i INT DEFAULT 2;\n"
                   "  WHILE i <= n DO SET r = r * i; SET i = i + 1; END WHILE;\n"
                   "  RETURN r;\nEND"),
            QString());
  ASSERT_EQ(s.Exec("CREATE FUNCTION classify(x INT) RETURNS VARCHAR(20) DETERMINISTIC\nBEGIN\n"
                   "  CASE x WHEN 1 THEN RETURN 'one';\n  WHEN 2 THEN RETURN 'two';\n"
                   "  ELSE BEGIN DECLARE k INT DEFAULT 0; lp: REPEAT SET k = k + 1; "
                   "UNTIL k >= x END REPEAT lp; RETURN CONCAT('many:', k); END;\n"
                   "  END CASE;\nEND"),
            QString());
  // Argument and Literal are the same value in two forms, one for SetValue and one for the text of
  // the SELECT, and must be kept equal.
  struct Call {
    const char *Function;
    QVariant Argument;
    const char *Literal;
  };
  // The edge cases are the arguments for which a loop hardly runs. For fact(NULL) the test 2 <=
  // NULL is not true, so the body is skipped and the result is 1, as for fact(0). For classify(0)
  // the REPEAT body runs once before its condition is tested, giving 'many:1'.
  const Call calls[] = {{"fact", 10, "10"},   {"fact", 0, "0"},     {"fact", QVariant(), "NULL"},
                        {"classify", 1, "1"}, {"classify", 2, "2"}, {"classify", 7, "7"},
                        {"classify", 0, "0"}};
  for (const Call &c : calls) {
    const QString expected = s.Value(QStringLiteral("SELECT %1(%2)").arg(c.Function, c.Literal));
    const auto ctx = ParseMyRoutine(Definition(s, "FUNCTION", c.Function));
    ASSERT_EQ(ctx->Error(), QString());
    ASSERT_NE(ctx->ReturnValue(), nullptr);
    DebugSession debug(server, db.Name());
    ctx->SetCommonQuery(debug.Transact.get());
    // Parameters come first in AllVars, and both functions have just one.
    ctx->AllVars()[0]->SetValue(c.Argument);
    StepToEnd(*ctx);
    EXPECT_EQ(Text(ctx->ReturnValue()->Value()), expected) << c.Function << " " << c.Literal;
  }
}

// Both failing statements raise 1146, but the handlers differ. The INSERT lies in the inner block,
// whose CONTINUE handler sets 'skipped' and goes on. The SELECT comes after that block, so only
// the outer EXIT handler applies; it sets 'failed' and ends the routine before 'ok' can be
// assigned.
TEST(uMyParserServer, HandlersTakeServerErrors) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  SqlTestSession s(server, db.Name());
  ASSERT_TRUE(s.Connected());
  ASSERT_EQ(s.Exec("CREATE PROCEDURE guarded(OUT st VARCHAR(20))\nBEGIN\n"
                   "  DECLARE EXIT HANDLER FOR SQLEXCEPTION SET st = 'failed';\n"
                   "  BEGIN\n    DECLARE CONTINUE HANDLER FOR 1146 SET st = 'skipped';\n"
                   "    INSERT INTO nosuch VALUES (1);\n  END;\n"
                   "  SET st = CONCAT(st, '+');\n  SELECT 1 FROM nosuch2;\n  SET st = 'ok';\nEND"),
            QString());
  ASSERT_EQ(s.Exec("CALL guarded(@st)"), QString());
  const QString called = s.Value("SELECT @st");
  EXPECT_EQ(called, QStringLiteral("failed"));

  const auto ctx = ParseMyRoutine(Definition(s, "PROCEDURE", "guarded"));
  ASSERT_EQ(ctx->Error(), QString());
  DebugSession debug(server, db.Name());
  ctx->SetCommonQuery(debug.Transact.get());
  TMyStatement *root = ctx->Statements();
  root->firstExecute = true;
  // step by step: the inner handler continues after the failed INSERT
  TMyStatement *st = root->NextStatement();
  ASSERT_EQ(ctx->Text().mid(st->SourceStart, st->SourceLength),
            QStringLiteral("INSERT INTO nosuch VALUES (1)"));
  // One Execute covers the failed INSERT and the handler's body. It answers the statement after
  // the inner block, where a CONTINUE handler resumes.
  st = st->Execute();
  ctx->RefreshVars();
  EXPECT_EQ(Text(Var(*ctx, "st")->Value()), QStringLiteral("skipped"));
  // The value was written by the handler and not by the stepped statement itself, yet it has to be
  // marked all the same.
  EXPECT_TRUE(Var(*ctx, "st")->Changed());
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(ctx->Text().mid(st->SourceStart, st->SourceLength),
            QStringLiteral("SET st = CONCAT(st, '+')"));
  st = st->Execute();
  ctx->RefreshVars();
  EXPECT_EQ(Text(Var(*ctx, "st")->Value()), QStringLiteral("skipped+"));
  // the outer handler ends the routine
  st = st->Execute();
  EXPECT_EQ(st, nullptr);
  ctx->RefreshVars();
  EXPECT_EQ(Text(Var(*ctx, "st")->Value()), called);
  EXPECT_TRUE(Var(*ctx, "st")->Changed());

  // without a handler the server's error is raised
  const auto bare = ParseMyRoutine(QStringLiteral("BEGIN SELECT 1 FROM nosuch3; END"));
  // Reuses the session of the routine above, which has ended.
  bare->SetCommonQuery(debug.Transact.get());
  bare->Statements()->firstExecute = true;
  TMyStatement *failing = bare->Statements()->NextStatement();
  // The error has to come out of Execute with the server's code and text kept, so that a caller
  // can show it. If Execute returns normally, ADD_FAILURE fails the test.
  try {
    failing->Execute();
    ADD_FAILURE() << "no error";
  } catch (const EZDatabaseError &e) {
    EXPECT_EQ(e.ErrorCode(), 1146);
    EXPECT_TRUE(e.Message().contains("nosuch3"));
  }
}

// Under NO_BACKSLASH_ESCAPES a backslash is an ordinary character, otherwise it starts an escape.
// Each value has to come back the same both ways, so the literals sent must not depend on the
// mode.
TEST(uMyParserServer, ValuesReachTheSessionUnchangedInEverySqlMode) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  const QString values[] = {"a\\",
                            "x\\'; SELECT 1; -- ",
                            "q'q\"q",
                            "nul\x01z\r\n\t",
                            QString::fromUtf8("\xe2\x82\xac\\\\"),
                            ""};
  for (const char *mode : {"", "NO_BACKSLASH_ESCAPES"}) {
    const auto ctx = ParseMyRoutine(QStringLiteral(
        "CREATE PROCEDURE p(IN a TEXT, IN b BLOB) BEGIN DECLARE c INT; SET c = LENGTH(a); END"));
    ASSERT_EQ(ctx->Error(), QString());
    DebugSession debug(server, db.Name());
    // The mode belongs to the session and has to be set before the first value is sent.
    debug.Transact->ExecSql(QStringLiteral("SET sql_mode = '%1'").arg(mode));
    ctx->SetCommonQuery(debug.Transact.get());
    TMyVariable *a = ctx->AllVars()[0];
    TMyVariable *b = ctx->AllVars()[1];
    for (const QString &v : values) {
      a->SetValue(v);
      // The same characters also go through a BLOB as raw bytes and are compared as bytes, which
      // would reveal a change of character set that the text comparison might miss.
      b->SetValue(v.toUtf8());
      ctx->RefreshVars();
      EXPECT_EQ(Text(a->Value()), v) << mode;
      EXPECT_EQ(b->Value().toByteArray(), v.toUtf8()) << mode;
    }
    // a value read back unchanged is not marked changed
    ctx->RefreshVars();
    EXPECT_FALSE(a->Changed());
    // several assignments go in one request; the values are kept at once
    ctx->SetValues({{a, QStringLiteral("one")}, {b, QVariant()}});
    EXPECT_EQ(Text(a->Value()), QStringLiteral("one"));
    ctx->RefreshVars();
    EXPECT_EQ(Text(a->Value()), QStringLiteral("one"));
    EXPECT_FALSE(b->Value().isValid());
    // A value set from outside becomes the new base for comparison, so the refresh that follows
    // does not mark it. The mark is for changes that the routine makes.
    EXPECT_FALSE(a->Changed());
    // a change made by a statement of the routine is marked
    debug.Transact->ExecSql(QStringLiteral("SET @%1 = 'two'").arg(a->GlobalName()));
    ctx->RefreshVars();
    EXPECT_EQ(Text(a->Value()), QStringLiteral("two"));
    EXPECT_TRUE(a->Changed());
    // b was NULL before and still is; two NULLs must count as equal here.
    EXPECT_FALSE(b->Changed());
  }
}

// A SELECT INTO that finds no row is not an error for the server: it raises the NOT FOUND
// condition and leaves the target as it was. Stepping has to run the handler in that case too.
TEST(uMyParserServer, SelectIntoWithoutRowIsNotFound) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  SqlTestSession s(server, db.Name());
  ASSERT_TRUE(s.Connected());
  ASSERT_EQ(s.Exec("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20))"), QString());
  ASSERT_EQ(s.Exec("INSERT INTO items VALUES (1, 'one')"), QString());
  ASSERT_EQ(s.Exec("CREATE PROCEDURE lookup(IN k INT, OUT res VARCHAR(20), OUT misses INT)\n"
                   "BEGIN\n  DECLARE CONTINUE HANDLER FOR NOT FOUND SET misses = misses + 1;\n"
                   "  SET res = 'start', misses = 0;\n"
                   "  SELECT name INTO res FROM items WHERE id = k;\n"
                   "  SELECT name INTO res FROM items WHERE id = k + 1;\nEND"),
            QString());
  // Each value makes a different SELECT miss. With 0 the first finds nothing and the second reads
  // 'one'; with 1 the first reads 'one' and the second leaves it in place. Both end with res 'one'
  // and misses 1.
  for (int k : {0, 1}) {
    ASSERT_EQ(s.Exec(QStringLiteral("CALL lookup(%1, @r, @m)").arg(k)), QString());
    const QList<QStringList> called = s.Query("SELECT @r, @m");
    const auto ctx = ParseMyRoutine(Definition(s, "PROCEDURE", "lookup"));
    ASSERT_EQ(ctx->Error(), QString());
    DebugSession debug(server, db.Name());
    ctx->SetCommonQuery(debug.Transact.get());
    Var(*ctx, "k")->SetValue(k);
    StepToEnd(*ctx);
    EXPECT_EQ(QStringList({Text(Var(*ctx, "res")->Value()), Text(Var(*ctx, "misses")->Value())}),
              called.value(0))
        << k;
  }
}

// User variables vanish with their connection. On a new one x would be NULL and x + 1 would
// quietly give NULL, so Execute has to notice the change and stop with an error.
TEST(uMyParserServer, ALostSessionStopsTheRun) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  SqlTestSession s(server, db.Name());
  ASSERT_TRUE(s.Connected());
  const auto ctx = ParseMyRoutine(
      QStringLiteral("BEGIN DECLARE x INT DEFAULT 5; SET x = x + 1; SET x = x + 1; END"));
  ASSERT_EQ(ctx->Error(), QString());
  DebugSession debug(server, db.Name());
  ctx->SetCommonQuery(debug.Transact.get());
  TMyStatement *root = ctx->Statements();
  root->firstExecute = true;
  // This step runs the DECLARE and sets x to 5; st is then the first SET x = x + 1.
  TMyStatement *st = root->NextStatement()->Execute();
  ctx->RefreshVars();
  EXPECT_EQ(Text(ctx->AllVars()[0]->Value()), QStringLiteral("5"));
  // the session is replaced under the interpreter, as a reconnect would do
  const QString id = debug.Transact->ExecFunc(QStringLiteral("CONNECTION_ID()"));
  ASSERT_EQ(s.Exec(QStringLiteral("KILL ") + id), QString());
  debug.Transact->Disconnect();
  debug.Transact->Connect();
  ASSERT_NE(debug.Transact->ExecFunc(QStringLiteral("CONNECTION_ID()")), id);
  // Stays empty if Execute does not throw, which makes the check of the message below fail.
  QString error;
  try {
    st->Execute();
  } catch (const EZDatabaseError &e) {
    error = e.Message();
  }
  EXPECT_TRUE(error.contains(QStringLiteral("the routine's variables are gone")))
      << error.toStdString();
  // a new run starts over on whatever session is there
  root->firstExecute = true;
  try {
    st = root->NextStatement();
    while (st)
      st = st->Execute();
    ctx->RefreshVars();
    EXPECT_EQ(Text(ctx->AllVars()[0]->Value()), QStringLiteral("7"));
  } catch (const Exception &e) {
    ADD_FAILURE() << e.Message().toStdString();
  }
}

// The INSERT lets the server run the trigger and supplies the expected values: 12.50 * 9 is
// 112.50, which is over 100, so note becomes 'big:7'. Stepping then works on variables named
// NEW.total and so on and adds no row to order_lines, so these variables are compared with the
// stored row.
TEST(uMyParserServer, SteppingATriggerBodyMatchesTheTrigger) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  SqlTestSession s(server, db.Name());
  ASSERT_TRUE(s.Connected());
  ASSERT_EQ(
      s.Exec("CREATE TABLE order_lines (id INT PRIMARY KEY, price DECIMAL(10,2), qty INT, total "
             "DECIMAL(12,2), note VARCHAR(30))"),
      QString());
  ASSERT_EQ(s.Exec("CREATE TABLE audit (id INT, total DECIMAL(12,2))"), QString());
  ASSERT_EQ(s.Exec("CREATE TRIGGER lines_bi BEFORE INSERT ON order_lines FOR EACH ROW BEGIN\n"
                   "  SET NEW.total = NEW.price * NEW.qty;\n"
                   "  IF NEW.total > 100 THEN SET NEW.note = CONCAT('big:', NEW.id); END IF;\n"
                   "  INSERT INTO audit VALUES (NEW.id, NEW.total);\nEND"),
            QString());
  ASSERT_EQ(s.Exec("INSERT INTO order_lines (id, price, qty) VALUES (7, 12.50, 9)"), QString());
  const QList<QStringList> row = s.Query("SELECT total, note FROM order_lines");
  const QList<QStringList> audited = s.Query("SELECT id, total FROM audit");
  // Removes the row that the real trigger wrote, so that the table holds only what stepping adds.
  ASSERT_EQ(s.Exec("DELETE FROM audit"), QString());

  const auto ctx = ParseMyRoutine(Definition(s, "TRIGGER", "lines_bi"));
  ASSERT_EQ(ctx->Error(), QString());
  EXPECT_EQ(ctx->TriggerTable(), QStringLiteral("order_lines"));
  DebugSession debug(server, db.Name());
  ctx->SetCommonQuery(debug.Transact.get());
  // the values take their columns' types, as the debugger reads them from the table
  for (TMyVariable *v : ctx->AllVars())
    v->SetTypeStr(s.Value(QStringLiteral("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'order_lines' "
                                         "AND COLUMN_NAME = '%1'")
                              .arg(v->Name().mid(4))));
  EXPECT_EQ(Var(*ctx, "NEW.total")->typeStr(), QStringLiteral("decimal(12,2)"));
  // Sets just the columns that the INSERT supplied. NEW.total and NEW.note are left for the
  // trigger body to work out.
  ctx->SetValues({{Var(*ctx, "NEW.id"), 7},
                  {Var(*ctx, "NEW.price"), QStringLiteral("12.50")},
                  {Var(*ctx, "NEW.qty"), 9}});
  StepToEnd(*ctx);
  EXPECT_EQ(
      QStringList({Text(Var(*ctx, "NEW.total")->Value()), Text(Var(*ctx, "NEW.note")->Value())}),
      row.value(0));
  EXPECT_EQ(s.Query("SELECT id, total FROM audit"), audited);
}
