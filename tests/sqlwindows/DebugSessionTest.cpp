// The routine debugger's session on the sandbox MariaDB: stepping gives what
// calling gives, input values, stops, watches, values and hints, and what
// the session's transaction leaves in the tables as a second session sees
// them.

#include "sqlwindows/MyDebugSession.h"

#include "dataaccess/direct/ZMySqlTr.h"
#include "editor/SQLUniMemo.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "sqllang/uMyParser.h"

#include "tests/sqlwindows/DebugTestSupport.h"

#include <functional>

using uMyParser::ParseMyRoutine;
using MyVar = uMyParser::TMyVariable;

namespace {

// A debugging run as the window drives it, with the user's answers to the
// input dialog scripted: each call of the dialog takes the next answer
// (values by parameter name; none left: Cancel).
struct Debugger {
  TMyDebugSession Session;
  QList<QMap<QString, QVariant>> Answers;
  QList<QStringList> Asked; // the parameter names of each dialog
  QStringList ParseErrors;
  QStringList Errors;
  // Called from the session's OnProcessEvents, which lets a test act in the middle of a Run as a
  // user's click would.
  std::function<void()> BetweenSteps;

  // The callbacks capture this object, so a Debugger has to stay where it was built and must not
  // be copied or moved.
  Debugger(TMyDatabase *db, TMetaObject *object) {
    Session.SetDatabase(db);
    Session.SetObject(object);
    // Stands in for the input dialog: false means cancelled, true means that the values are filled
    // in. OUT parameters are passed in too but are left out of Asked, since a user gives no value
    // for them.
    Session.OnRoutineParams = [this](const TMyParameters &params, TParams &values, TMetaDatabase *,
                                     TMyParamObjType, const QString &) {
      QStringList names;
      for (int i = 0; i < params.Count(); ++i)
        if (params.GetItems(i)->ParamType != myptOut)
          names << params.GetItems(i)->Name;
      Asked << names;
      if (Answers.isEmpty())
        return false;
      const QMap<QString, QVariant> answer = Answers.takeFirst();
      // Sets only the names in the scripted answer. A parameter that is already in the list is
      // reused and a missing one is created as a string input, so no name appears twice.
      for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        TParam *p = values.FindParam(it.key());
        if (!p)
          p = values.CreateParam(ftString, it.key(), ptInput);
        p->SetValue(it.value());
      }
      return true;
    };
    Session.OnParseError = [this](const QString &text, int, int) { ParseErrors << text; };
    Session.OnError = [this](const QString &text) { Errors << text; };
    Session.OnProcessEvents = [this] {
      if (BetweenSteps)
        BetweenSteps();
    };
  }
  // Steps until the routine ends; the number of steps.
  int StepToEnd() {
    // Ends on any state but rsReady, so also on an error or a pause, and callers check RunState
    // afterwards. A cancelled dialog leaves the session ready with the same statement, and then
    // only the limit of 1000 ends the loop.
    int steps = 0;
    while (Session.RunState() == rsReady && Session.CurSt() && steps < 1000) {
      Session.StepOver();
      ++steps;
    }
    return steps;
  }
  // Compares names without case, as MariaDB does for routine variables. Null means that the
  // routine now shown has no such variable.
  const TDebugVariable *Var(const QString &name) const {
    for (const TDebugVariable &v : Session.Variables())
      if (v.Name.compare(name, Qt::CaseInsensitive) == 0)
        return &v;
    return nullptr;
  }
  // The marker text keeps a variable that does not exist apart from one that holds NULL, which the
  // session shows as "Null".
  QString Value(const QString &name) const {
    const TDebugVariable *v = Var(name);
    return v ? v->Value : QStringLiteral("<missing>");
  }
  // Uses the first occurrence of the text in the routine now shown; after a Trace Into that is the
  // called routine, not the debugged one.
  int LineOf(const QString &text) const {
    return Session.LineOfPos(int(Session.FuncText().indexOf(text)));
  }
  // The marker belongs to the first statement of the line, which need not be the one searched for,
  // and it is null where no statement starts.
  TBreakpoint *MarkerAt(const QString &text) const {
    return Session.Breakpoints()->GetByLine(LineOf(text));
  }
};

// Looks in the parser's context and not in the session's displayed variables, because GlobalName,
// the user variable that holds the value on the server, is known there.
MyVar *ContextVar(TMyDebugSession &s, const QString &name) {
  for (MyVar *v : s.Context()->AllVars())
    if (v->Name().compare(name, Qt::CaseInsensitive) == 0)
      return v;
  return nullptr;
}

} // namespace

TEST_F(DebugTest, SteppingAProcedureGivesTheOutValuesOfACall) {
  // The real call sets the expected values: three rows count a up to 3 and double c from 3 to 24.
  // Its own log rows are deleted, so the count of 0 further down speaks only of the debugged run.
  const QStringList called = Client(
      QStringLiteral("SET @c = 3; CALL walk(@a, 10, @c); SELECT @a, @c; DELETE FROM out_log"));
  ASSERT_EQ(called, QStringList(QStringLiteral("3\t24")));

  Debugger d(DB, Proc(QStringLiteral("walk")));
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("b"), QStringLiteral("10")},
                                       {QStringLiteral("c"), 3}};
  ASSERT_TRUE(d.Session.Reset());
  EXPECT_EQ(d.Session.Caption(), QStringLiteral("Procedure Debug - [walk] - [debugged]"));
  EXPECT_GT(d.StepToEnd(), 20);
  // One dialog for the whole run, and without a: an OUT parameter takes no input.
  EXPECT_EQ(d.Asked, QList<QStringList>({{QStringLiteral("b"), QStringLiteral("c")}}));
  EXPECT_EQ(d.Session.RunState(), rsStop);
  EXPECT_EQ(d.Errors, QStringList());
  EXPECT_EQ(QStringList({d.Value("a"), d.Value("c")}), QStringList({"3", "24"}));
  // at the end the session is rolled back and gone, the run commands off, said once
  EXPECT_FALSE(d.Session.Transact()->Connected());
  EXPECT_FALSE(d.Session.StepOverEnabled());
  EXPECT_FALSE(d.Session.RunEnabled());
  EXPECT_FALSE(d.Session.CommitEnabled());
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM out_log")), QStringList("0"));
  // Kept to show that a step after the end does nothing, not even report the end a second time.
  const qsizetype messages = d.Session.Messages().size();
  ASSERT_GT(messages, 0);
  EXPECT_EQ(d.Session.Messages().last().Type, QStringLiteral("Information"));
  EXPECT_TRUE(d.Session.Messages().last().Text.contains(QStringLiteral("rolled back")));
  d.Session.StepOver();
  EXPECT_EQ(d.Session.Messages().size(), messages);
  // a new run starts with the OUT parameter null again, as a call does
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("b"), 1}, {QStringLiteral("c"), 1}};
  ASSERT_TRUE(d.Session.Reset());
  // The first step after Reset asks for the input and sets up the parameters. Checking here shows
  // that the 3 of the earlier run is gone from a.
  d.Session.StepOver();
  EXPECT_EQ(QStringList({d.Value("a"), d.Value("c")}), QStringList({"Null", "1"}));
}

// Values that tell about the statement before: the routine sees what its own
// statements left, whatever the debugger reads between the steps (a
// condition, the variables, a watch that reads the same function).
TEST_F(DebugTest, WhatTheLastStatementLeftIsWhatACallSees) {
  struct TCase {
    const char *Function;
    const char *Body; // fills OUT r; x is a local to set in between
  };
  // In each body another statement stands between the one that sets the value and the one that
  // reads it. The last case subtracts the highest seq, which differs between the call and the
  // debugged run; if the id is that of the newest row, both give 7.
  const TCase cases[] = {
      {"FOUND_ROWS",
       "  SELECT id FROM items WHERE id >= p;\n"
       "  IF p > 0 THEN SET x = 1; END IF;\n"
       "  SELECT FOUND_ROWS() INTO r;\n"},
      {"ROW_COUNT",
       "  INSERT INTO out_log (id, kind) VALUES (p, 'a'), (p, 'b');\n"
       "  SET x = 2;\n"
       "  SELECT ROW_COUNT() INTO r;\n"},
      {"LAST_INSERT_ID",
       "  INSERT INTO out_log (id, kind) VALUES (p, 'c');\n"
       "  SELECT id FROM items;\n"
       "  SELECT LAST_INSERT_ID() - (SELECT MAX(seq) FROM out_log) + 7 INTO r;\n"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Function);
    const QString name = QStringLiteral("state_%1").arg(QString::fromLatin1(c.Function).toLower());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE %1(IN p INT, OUT r BIGINT)\n"
                                           "BEGIN\n  DECLARE x INT DEFAULT 0;\n%2END")
                                .arg(name, QLatin1String(c.Body))),
              QString());
    // the rows of the routine's SELECT, then r
    const QStringList call = Client(QStringLiteral("CALL %1(1, @r); SELECT @r").arg(name));
    // The routine's own result rows come first, so @r is the last row. The check against NULL
    // keeps two equally empty results from passing as a match.
    ASSERT_FALSE(call.isEmpty());
    const QString called = call.last();
    EXPECT_NE(called, QStringLiteral("NULL"));
    // The procedure was created past the metadata objects, so the list of names has to be read
    // again before Proc can find it.
    DB->Procedures()->RefreshNames();
    Debugger d(DB, Proc(name));
    // Evaluating a watch sends a query of its own on the session, which is just what could
    // overwrite the value that the routine reads later.
    d.Session.AddWatch(QStringLiteral("%1()").arg(QLatin1String(c.Function)));
    d.Answers << QMap<QString, QVariant>{{QStringLiteral("p"), 1}};
    ASSERT_TRUE(d.Session.Reset());
    // the watch after the first statement shows what the routine would read
    d.Session.StepOver(); // DECLARE
    // Runs the first statement of the body, so the watch now shows its effect: 3 rows selected or
    // 2 rows inserted.
    d.Session.StepOver();
    const QString watched = d.Session.Watches().value(0).Value;
    d.StepToEnd();
    EXPECT_EQ(d.Errors, QStringList());
    EXPECT_EQ(d.Session.RunState(), rsStop);
    EXPECT_EQ(d.Value("r"), called);
    // The watched LAST_INSERT_ID() is a running key with no fixed value, so only the other two are
    // compared with a number.
    if (QLatin1String(c.Function) != QLatin1String("LAST_INSERT_ID")) {
      EXPECT_EQ(watched, QLatin1String(c.Function) == QLatin1String("FOUND_ROWS")
                             ? QStringLiteral("3")
                             : QStringLiteral("2"));
    }
    // Removes the rows that the real call left behind, so each case starts from an empty log; the
    // debugged run has already undone its own.
    Client(QStringLiteral("DELETE FROM out_log"));
  }
}

TEST_F(DebugTest, SteppingAFunctionGivesWhatSelectingItGives) {
  const QStringList selected = Client(QStringLiteral("SELECT price_of(4)"));
  ASSERT_EQ(selected, QStringList(QStringLiteral("225.00")));
  Debugger d(DB, Func(QStringLiteral("price_of")));
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("n"), 4}};
  ASSERT_TRUE(d.Session.Reset());
  // With no breakpoint enabled, Run goes through to the end and takes the input dialog on its way.
  d.Session.Run();
  EXPECT_EQ(d.Session.RunState(), rsStop);
  EXPECT_EQ(d.Session.Caption(), QStringLiteral("Function Debug - [price_of] - [debugged]"));
  // The result is listed as a variable under a name that the parser gives it, so the name is taken
  // from the context and not written out here.
  const TDebugVariable *result = d.Var(d.Session.Context()->ReturnValue()->Name());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Value, selected.value(0));
  // The value is shown in the declared return type, which is why it can be compared as text with
  // the 225.00 of the SELECT.
  EXPECT_EQ(result->Type.toLower(), QStringLiteral("decimal(12,2)"));
}

TEST_F(DebugTest, ATriggerAsksForTheColumnsItReadsAndAnEventForNothing) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE TRIGGER items_bu BEFORE UPDATE ON items FOR EACH ROW BEGIN\n"
                "  IF NEW.price > OLD.price THEN SET NEW.name = CONCAT(OLD.name, '+'); END IF;\n"
                "END")),
            QString());
  // Created disabled, so the server's event scheduler cannot run it while the test does.
  ASSERT_EQ(Scratch->Exec(QStringLiteral(
                "CREATE EVENT tidy ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM out_log")),
            QString());
  // The list may have been read before the trigger existed, so it is refreshed only if the name is
  // not found.
  TMyTriggerItem *item = DB->TriggerList()->FindByName(QStringLiteral("items_bu"));
  if (!item) {
    DB->TriggerList()->RefreshNames();
    item = DB->TriggerList()->FindByName(QStringLiteral("items_bu"));
  }
  ASSERT_NE(item, nullptr);
  Debugger d(DB, item->GetTrigger());
  // Column references are asked for with an underscore in place of the dot. 7.50 is above 5.00, so
  // the IF branch runs and turns "plain" into "plain+". NEW.name is only assigned in the body and
  // gets no answer here.
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("new_price"), QStringLiteral("7.50")},
                                       {QStringLiteral("old_price"), QStringLiteral("5.00")},
                                       {QStringLiteral("old_name"), QStringLiteral("plain")}};
  ASSERT_TRUE(d.Session.Reset());
  EXPECT_EQ(d.Session.Caption(), QStringLiteral("Trigger Debug - [items_bu] - [debugged]"));
  // Reset alone shows no dialog; the first step does, and it also stores the answers in the
  // session's variables.
  d.Session.StepOver();
  ASSERT_EQ(d.Asked.size(), 1);
  EXPECT_TRUE(d.Asked[0].contains(QStringLiteral("new_price")))
      << d.Asked[0].join(",").toStdString();
  EXPECT_TRUE(d.Asked[0].contains(QStringLiteral("old_price")));
  // Reads the user variable straight from the session's connection, to prove that the value
  // reached the server and not only the debugger's display.
  const QString price = d.Session.Transact()->ExecFunc(
      QStringLiteral("@") + ContextVar(d.Session, QStringLiteral("NEW.price"))->GlobalName());
  EXPECT_EQ(price, QStringLiteral("7.50"));
  EXPECT_EQ(d.Var(QStringLiteral("NEW.price"))->Type.toLower(), QStringLiteral("decimal(10,2)"));
  d.StepToEnd();
  EXPECT_EQ(d.Value(QStringLiteral("NEW.name")), QStringLiteral("plain+"));

  DB->Events()->RefreshNames();
  Debugger e(DB, DB->Events()->FindByName(QStringLiteral("tidy")));
  ASSERT_TRUE(e.Session.Reset()) << e.ParseErrors.join(",").toStdString()
                                 << e.Session.FuncText().toStdString();
  EXPECT_EQ(e.Session.Caption(), QStringLiteral("Event Debug - [tidy] - [debugged]"));
  e.StepToEnd();
  // The event has no input, so the dialog must not have been called at all, not even with an empty
  // list.
  EXPECT_TRUE(e.Asked.isEmpty());
  EXPECT_EQ(e.Session.RunState(), rsStop);
  EXPECT_EQ(e.Errors, QStringList());
}

TEST_F(DebugTest, ACancelledDialogRunsNothingAndTheNextStepAsksAgain) {
  Debugger d(DB, Proc(QStringLiteral("bump")));
  ASSERT_TRUE(d.Session.Reset());
  TZStatement *first = d.Session.CurSt();
  // No answer is scripted, so both commands are cancelled in the dialog. Each of them asks, and
  // neither moves the current statement, counts a pass or changes the state.
  d.Session.StepOver();
  d.Session.Run();
  EXPECT_EQ(d.Asked.size(), 2);
  EXPECT_EQ(d.Session.CurSt(), first);
  EXPECT_EQ(d.Session.LastExecutedSt(), nullptr);
  EXPECT_EQ(first->Passes(), 0);
  EXPECT_EQ(d.Session.RunState(), rsReady);
  EXPECT_FALSE(d.Session.Looping());
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("fail"), 0}};
  // With an answer the same statement runs at last. The step after it must not ask again, as the
  // values hold until the next Reset.
  d.Session.StepOver();
  EXPECT_EQ(d.Asked.size(), 3);
  EXPECT_EQ(d.Session.LastExecutedSt(), first);
  d.Session.StepOver();
  EXPECT_EQ(d.Asked.size(), 3);
}

TEST_F(DebugTest, RunStopsAtEnabledBreakpointsAndPauseAfterTheStep) {
  Debugger d(DB, Proc(QStringLiteral("walk")));
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("b"), 10}, {QStringLiteral("c"), 1}};
  ASSERT_TRUE(d.Session.Reset());
  // one marker per line, for its first statement
  TBreakpoint *twoOnALine = d.MarkerAt(QStringLiteral("SET a = a + 1"));
  ASSERT_NE(twoOnALine, nullptr);
  EXPECT_EQ(twoOnALine->Name(), QStringLiteral("SET a = a + 1"));
  EXPECT_EQ(twoOnALine->Style(), bpsAvailable);
  int markers = 0;
  for (int i = 0; i < d.Session.Breakpoints()->Count(); ++i)
    markers += d.Session.Breakpoints()->GetItem(i)->Line() == twoOnALine->Line();
  EXPECT_EQ(markers, 1);

  // The run starts on this statement, so its enabled breakpoint must not stop the run before
  // anything has happened.
  TBreakpoint *first = d.Session.BreakpointOf(d.Session.CurSt());
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->CommonStatement, d.Session.CurSt());
  TBreakpoint *fetch = d.MarkerAt(QStringLiteral("FETCH cur"));
  for (TBreakpoint *b : {first, fetch}) {
    b->SetStyle(bpsEnabled);
    // Setting the style changes only the marker; this call lets the session update its list of
    // breakpoints, which the next check reads.
    d.Session.BreakpointStyleChanged(b);
  }
  EXPECT_EQ(d.Session.BreakpointRows(), QList<TBreakpoint *>({first, fetch}));
  // Runs the first statement in spite of its breakpoint, hence its one pass, and stops before
  // FETCH, so a is still 0.
  d.Session.Run();
  EXPECT_EQ(d.Session.CurSt(), fetch->CommonStatement);
  EXPECT_EQ(d.Session.RunState(), rsReady);
  EXPECT_EQ(first->Passes, 1);
  EXPECT_EQ(d.Value("a"), QStringLiteral("0"));
  // Starting on a breakpoint goes past it: FETCH runs once, the loop comes round and the run stops
  // at the same statement again.
  d.Session.Run();
  EXPECT_EQ(d.Session.CurSt(), fetch->CommonStatement);
  EXPECT_EQ(fetch->Passes, 1);

  // Pause during a run: the run ends after the step in progress
  fetch->SetStyle(bpsDisabled);
  // A disabled breakpoint leaves the list and no longer stops a run, so the pause below is the
  // only thing that can.
  d.Session.BreakpointStyleChanged(fetch);
  EXPECT_EQ(d.Session.BreakpointRows(), QList<TBreakpoint *>({first}));
  // Asks for the pause each time the session processes events, so the run ends after a single
  // statement.
  d.BetweenSteps = [&d] { d.Session.Pause(); };
  TZStatement *before = d.Session.CurSt();
  d.Session.Run();
  EXPECT_EQ(d.Session.RunState(), rsPause);
  EXPECT_EQ(d.Session.LastExecutedSt(), before);
  EXPECT_TRUE(d.Session.StepOverEnabled());
  // Taken out again so that the following commands are not paused as well.
  d.BetweenSteps = nullptr;
  TZStatement *paused = d.Session.CurSt();
  // A paused session can be stepped on from where it stands, and the step brings it back to
  // rsReady.
  d.Session.StepOver();
  EXPECT_EQ(d.Session.LastExecutedSt(), paused);
  EXPECT_EQ(d.Session.RunState(), rsReady);

  // Run to Cursor stops at the first statement of the caret's line
  const int line = d.LineOf(QStringLiteral("CLOSE cur"));
  EXPECT_TRUE(d.Session.RunToCursorEnabled(line));
  // No statement starts on the END LOOP line, so there is nothing to stop at and the command is
  // off.
  EXPECT_FALSE(d.Session.RunToCursorEnabled(d.LineOf(QStringLiteral("END LOOP read_loop"))));
  d.Session.RunToCursor(line);
  ASSERT_NE(d.Session.CurSt(), nullptr);
  EXPECT_EQ(d.Session.LineOfPos(d.Session.CurSt()->src_pos()), line);
  // The loop has finished by the time CLOSE is reached, so all three rows have been counted.
  EXPECT_EQ(d.Value("a"), QStringLiteral("3"));
}

TEST_F(DebugTest, ARoutineThatDoesNotParseCannotBeStepped) {
  Debugger d(DB, Proc(QStringLiteral("bump")));
  // Replaces the text taken from the database; END IF has no matching IF, so the parser rejects
  // it.
  d.Session.SetFuncText(QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 1; END IF"));
  EXPECT_FALSE(d.Session.Reset());
  ASSERT_EQ(d.ParseErrors.size(), 1);
  EXPECT_FALSE(d.ParseErrors[0].isEmpty());
  EXPECT_FALSE(d.Session.StepOverEnabled());
  EXPECT_FALSE(d.Session.RunEnabled());
  EXPECT_EQ(d.Session.RunState(), rsStop);
  // Has to be ignored without an error, because no statement tree exists to step through.
  d.Session.StepOver();
  EXPECT_TRUE(d.Errors.isEmpty());
  // A second attempt parses again and reports again, so the user is not left without a message.
  EXPECT_FALSE(d.Session.Reset());
  EXPECT_EQ(d.ParseErrors.size(), 2);
  EXPECT_EQ(d.ParseErrors[1], d.ParseErrors[0]);
}

// Needs only the parser and the static PrepareWatch, and so runs without the server fixture.
TEST(DebugWatchText, VariablesAreReplacedAsWholeNamesOutsideQuotesAndComments) {
  const auto ctx = ParseMyRoutine(
      QStringLiteral("CREATE PROCEDURE p(IN x INT) BEGIN DECLARE Total INT; SET Total = x; END"));
  ASSERT_EQ(ctx->Error(), QString());
  MyVar *x = nullptr, *total = nullptr;
  // The routine has just the two variables, so whatever is not x has to be Total.
  for (MyVar *v : ctx->AllVars())
    (v->Name() == u"x" ? x : total) = v;
  ASSERT_TRUE(x && total);
  const QString X = QStringLiteral("@") + x->GlobalName();
  const QString T = QStringLiteral("@") + total->GlobalName();
  // A variable becomes its @ name only when it is a whole, unqualified name: xy, t.x, x.y and @x
  // stay as they are. Case does not matter, and a backquoted `x` is replaced together with its
  // quotes.
  const struct {
    const char *watch;
    QString prepared;
  } cases[] = {
      {"x+1", X + "+1"},
      {"xy", "xy"},
      {"X = 'Ab`c'", X + " = 'Ab`c'"},
      {"x<>\"x\" AND `x` = TOTAL", X + "<>\"x\" AND " + X + " = " + T},
      {"t.x + @x + x.y", "t.x + @x + x.y"},
      {"CONCAT('it''s x', x) -- x\n", "CONCAT('it''s x', " + X + ") -- x\n"},
      {"/* x */ Total*2", "/* x */ " + T + "*2"},
      {"`Weird``Name` + x2", "`Weird``Name` + x2"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TMyDebugSession::PrepareWatch(QString::fromUtf8(c.watch), {x, total}), c.prepared)
        << c.watch;
}

TEST_F(DebugTest, WatchesEvaluateOnTheSessionAndAFailingOneShowsItsError) {
  Debugger d(DB, Func(QStringLiteral("price_of")));
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("n"), 2}};
  // Added before Reset, so the watches have no value until the first step has run and are
  // evaluated after each step from then on.
  d.Session.AddWatch(QStringLiteral("i+1"));
  d.Session.AddWatch(QStringLiteral("no_such_column"));
  d.Session.AddWatch(QStringLiteral("CONCAT('Ab`c', i)"));
  d.Session.AddWatch(QStringLiteral("i IS NULL"));
  ASSERT_TRUE(d.Session.Reset());
  EXPECT_EQ(d.Session.Watches().value(0).Value, QString());
  // to the statement after SET i = i + 1
  while (d.Session.LastExecutedSt() == nullptr ||
         !d.Session.StatementText(d.Session.LastExecutedSt()).startsWith(u"SET i"))
    d.Session.StepOver();
  // SET i has just run, so i is 1: i+1 shows 2, the CONCAT ends in 1 and IS NULL gives 0. The
  // backquote inside the string must not keep the i after it from being replaced.
  ASSERT_EQ(d.Session.Watches().size(), 4);
  EXPECT_EQ(d.Session.Watches()[0].Value, QStringLiteral("2"));
  // The failing watch carries the error text as its value, and the watches behind it are still
  // evaluated.
  EXPECT_TRUE(d.Session.Watches()[1].Value.contains(QStringLiteral("no_such_column")))
      << d.Session.Watches()[1].Value.toStdString();
  EXPECT_EQ(d.Session.Watches()[2].Value, QStringLiteral("Ab`c1"));
  EXPECT_EQ(d.Session.Watches()[3].Value, QStringLiteral("0"));
  d.Session.DeleteWatch(1);
  EXPECT_EQ(d.Session.Watches().size(), 3);
  d.Session.DeleteAllWatches();
  EXPECT_TRUE(d.Session.Watches().isEmpty());
}

TEST_F(DebugTest, AFetchedValueReachesTheVariableIntactAndItsHintQuotesIt) {
  // The text is escaped once for C++ and once for SQL. What gets stored is O'Brien, a line break,
  // says and one backslash: the characters that would break if the debugger pasted a fetched value
  // into SQL unescaped.
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("INSERT INTO items VALUES (4, 'O''Brien\\nsays \\\\', 1)")),
      QString());
  ASSERT_EQ(
      Scratch->Exec(QStringLiteral("CREATE PROCEDURE peek()\n"
                                   "BEGIN\n"
                                   "  DECLARE v_name VARCHAR(50);\n"
                                   "  DECLARE v_none INT;\n"
                                   "  DECLARE c CURSOR FOR SELECT name FROM items WHERE id = 4;\n"
                                   "  OPEN c;\n"
                                   "  FETCH c INTO v_name;\n"
                                   "  CLOSE c;\n"
                                   "END")),
      QString());
  DB->Procedures()->RefreshNames();
  Debugger d(DB, Proc(QStringLiteral("peek")));
  ASSERT_TRUE(d.Session.Reset());
  d.StepToEnd();
  const QString stored = QStringLiteral("O'Brien\nsays \\");
  EXPECT_EQ(d.Value(QStringLiteral("v_name")), stored);
  // The hint ignores the case of the name and shows a text as a quoted literal with the inner
  // quote doubled. NULL stays unquoted, so it differs from a text of the same letters.
  EXPECT_EQ(d.Session.GetVariableHint(QStringLiteral("V_NAME")),
            QStringLiteral("'O''Brien\nsays \\'"));
  EXPECT_EQ(d.Value(QStringLiteral("v_none")), QStringLiteral("Null"));
  EXPECT_EQ(d.Session.GetVariableHint(QStringLiteral("v_none")), QStringLiteral("Null"));
  EXPECT_EQ(d.Value(QStringLiteral("c")), QStringLiteral("< Cursor >"));
  // A word that is no variable gives an empty hint, so nothing is shown for it.
  EXPECT_EQ(d.Session.GetVariableHint(QStringLiteral("nothing")), QString());
}

TEST_F(DebugTest, ResetAndAFailingStatementUndoWhatTheRunChanged) {
  Debugger d(DB, Proc(QStringLiteral("bump")));
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("fail"), 0}};
  ASSERT_TRUE(d.Session.Reset());
  d.Session.StepOver(); // the UPDATE
  // The session sees its own uncommitted change from 5.00 to 6.00, while the second connection
  // still reads 5.00. The text for ExecFunc leaves out the word SELECT.
  EXPECT_EQ(d.Session.Transact()->ExecFunc(QStringLiteral("price FROM items WHERE id = 1")),
            QStringLiteral("6.00"));
  EXPECT_EQ(Client(QStringLiteral("SELECT price FROM items WHERE id = 1")), QStringList("5.00"));
  // Reset in the middle of a run rolls the change back, for the session as well as for everyone
  // else.
  ASSERT_TRUE(d.Session.Reset());
  EXPECT_EQ(Client(QStringLiteral("SELECT price FROM items WHERE id = 1")), QStringList("5.00"));
  EXPECT_EQ(d.Session.Transact()->ExecFunc(QStringLiteral("price FROM items WHERE id = 1")),
            QStringLiteral("5.00"));

  // the INSERT fails: an error row, the server's text, the session rolled back and gone
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("fail"), 1}};
  // Three steps: the UPDATE, the IF that is now true, and the INSERT that hits the duplicate key.
  // The error also undoes the UPDATE, which had succeeded.
  d.Session.StepOver();
  d.Session.StepOver();
  d.Session.StepOver();
  EXPECT_EQ(d.Session.RunState(), rsError);
  ASSERT_EQ(d.Errors.size(), 1);
  EXPECT_TRUE(d.Errors[0].contains(QStringLiteral("Duplicate entry"))) << d.Errors[0].toStdString();
  ASSERT_FALSE(d.Session.Messages().isEmpty());
  EXPECT_EQ(d.Session.Messages().last().Type, QStringLiteral("Error"));
  // The callback and the message list have to carry the same text.
  EXPECT_EQ(d.Session.Messages().last().Text, d.Errors[0]);
  EXPECT_FALSE(d.Session.Transact()->Connected());
  EXPECT_FALSE(d.Session.StepOverEnabled());
  EXPECT_EQ(Client(QStringLiteral("SELECT price FROM items WHERE id = 1")), QStringList("5.00"));

  // Commit Retaining keeps what ran so far
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("fail"), 0}};
  ASSERT_TRUE(d.Session.Reset());
  EXPECT_TRUE(d.Session.CommitEnabled());
  d.Session.StepOver();
  d.Session.CommitRetaining();
  EXPECT_EQ(Client(QStringLiteral("SELECT price FROM items WHERE id = 1")), QStringList("6.00"));
  // CloseSession returns an empty text when all went well. The price stays at 6.00, because
  // closing can only undo what came after the commit.
  EXPECT_TRUE(d.Session.CloseSession().isEmpty());
  EXPECT_EQ(Client(QStringLiteral("SELECT price FROM items WHERE id = 1")), QStringList("6.00"));
}

TEST_F(DebugTest, TheEndOfTheRoutineLeavesNoTransactionOpen) {
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE PROCEDURE stamp()\n"
                                         "BEGIN\n"
                                         "  INSERT INTO out_log (id, kind) VALUES (8, 'kept');\n"
                                         "  INSERT INTO out_log (id, kind) VALUES (9, 'last');\n"
                                         "END")),
            QString());
  DB->Procedures()->RefreshNames();
  Debugger d(DB, Proc(QStringLiteral("stamp")));
  ASSERT_TRUE(d.Session.Reset());
  // Counts the InnoDB transactions of connections that use the scratch database, so other work on
  // the server does not disturb the numbers.
  const auto transactions = [this] {
    return Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.innodb_trx t JOIN "
                                 "information_schema.processlist p ON p.id = t.trx_mysql_thread_id "
                                 "WHERE p.db = '%1'")
                      .arg(Scratch->Name()));
  };
  // Runs the first INSERT, which opens the transaction counted next.
  d.Session.StepOver();
  EXPECT_EQ(transactions(), QStringList("1"));
  // Commit Retaining keeps what ran so far
  d.Session.CommitRetaining();
  EXPECT_EQ(Client(QStringLiteral("SELECT kind FROM out_log WHERE id = 8")), QStringList("kept"));
  // Runs the second INSERT and reaches the end, where the rollback takes only what followed the
  // commit: row 9 goes and row 8 stays.
  d.Session.Run();
  EXPECT_EQ(d.Session.RunState(), rsStop);
  EXPECT_EQ(d.Session.CurSt(), nullptr);
  // the last statement's change went with the session, which is gone
  EXPECT_FALSE(d.Session.Transact()->Connected());
  EXPECT_EQ(transactions(), QStringList("0"));
  EXPECT_EQ(Client(QStringLiteral("SELECT kind FROM out_log ORDER BY id")), QStringList("kept"));
  EXPECT_FALSE(d.Session.StepOverEnabled());
  EXPECT_FALSE(d.Session.RunEnabled());
  // The line does hold a statement; the command is off because the run is over, not because of the
  // line.
  EXPECT_FALSE(d.Session.RunToCursorEnabled(d.LineOf(QStringLiteral("INSERT"))));
  EXPECT_FALSE(d.Session.WatchActionsEnabled());
  // a new run starts on a new session
  ASSERT_TRUE(d.Session.Reset());
  EXPECT_TRUE(d.Session.Transact()->Connected());
  EXPECT_TRUE(d.Session.StepOverEnabled());
}

namespace {

// "caller" hands its locals to walk (OUT a, IN b, INOUT c) and goes on with
// what came back; "breaks" calls bump, which fails on a duplicate key.
const char *const CallerSql[] = {
    "CREATE PROCEDURE caller(IN lim DECIMAL(10,2))\n"
    "BEGIN\n"
    "  DECLARE n INT DEFAULT 0;\n"
    "  DECLARE k INT DEFAULT 5;\n"
    "  CALL walk(n, lim, k);\n"
    "  SET n = n + 100;\n"
    "END",
    "CREATE PROCEDURE breaks()\n"
    "BEGIN\n"
    "  CALL `bump`(1);\n"
    "  SELECT 2;\n"
    "END",
};

// Steps over until the current statement starts with Text; false at the end.
bool StepTo(Debugger &d, const QString &text) {
  // Tests before it steps, so the statement found is current and has not run yet. The limit keeps
  // a loop in the routine from hanging the test.
  for (int i = 0; i < 100 && d.Session.CurSt(); ++i) {
    if (d.Session.StatementText(d.Session.CurSt()).startsWith(text))
      return true;
    d.Session.StepOver();
  }
  return false;
}

} // namespace

TEST_F(DebugTest, TraceIntoStepsTheCalledProcedureWithItsOwnVariablesAndReturnsItsOutput) {
  for (const char *sql : CallerSql)
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  Debugger d(DB, Proc(QStringLiteral("caller")));
  QStringList shown;
  // Cuts the name out of the header: the part before the first bracket, its last word, without
  // backquotes. The list then tells which routine's text was shown, and in what order.
  d.Session.OnRoutineShown = [&](const QString &text, TBreakpoints *) {
    shown << text.section(u'(', 0, 0).section(u' ', -1).remove(u'`');
  };
  // lim is DECIMAL(10,2), so the 10 arrives in walk's b as 10.00. walk's a starts as Null although
  // n holds 0, as an OUT parameter does not take the caller's value.
  d.Answers << QMap<QString, QVariant>{{QStringLiteral("lim"), QStringLiteral("10")}};
  ASSERT_TRUE(d.Session.Reset());
  // Trace Into on a statement that calls nothing is a step
  d.Session.StepInto();
  EXPECT_EQ(d.Session.CallDepth(), 0);
  EXPECT_NE(d.Session.LastExecutedSt(), nullptr);
  ASSERT_TRUE(StepTo(d, QStringLiteral("CALL walk")));
  // Kept to show by pointer that the caller gets the same marker list back on return, not one
  // built anew.
  TBreakpoints *callerMarks = d.Session.Breakpoints();

  d.Session.StepInto();
  ASSERT_EQ(d.Session.CallDepth(), 1) << d.Session.Messages().value(0).Text.toStdString();
  EXPECT_EQ(d.Session.CallStack(), QStringList({"caller", "walk"}));
  EXPECT_EQ(d.Session.FuncName(), QStringLiteral("walk"));
  EXPECT_TRUE(d.Session.FuncText().contains(QStringLiteral("read_loop")));
  EXPECT_EQ(shown, QStringList{QStringLiteral("walk")});
  // the callee's parameters with the caller's values, none of the caller's names
  EXPECT_EQ(QStringList({d.Value("a"), d.Value("b"), d.Value("c")}),
            QStringList({"Null", "10.00", "5"}));
  EXPECT_EQ(d.Var("n"), nullptr);
  EXPECT_EQ(d.Var("lim"), nullptr);
  // its statements have marks of their own
  EXPECT_NE(d.Session.Breakpoints(), callerMarks);
  EXPECT_NE(d.MarkerAt(QStringLiteral("FETCH cur")), nullptr);

  int steps = 0;
  // Stops as soon as the depth drops to 0, so the step that ends walk is the last one taken. The
  // count of 200 guards against a callee that never returns.
  while (d.Session.CallDepth() == 1 && d.Session.RunState() == rsReady && steps++ < 200)
    d.Session.StepOver();
  ASSERT_EQ(d.Session.CallDepth(), 0);
  EXPECT_EQ(d.Errors, QStringList());
  EXPECT_GT(steps, 20);
  EXPECT_EQ(shown, QStringList({"walk", "caller"}));
  EXPECT_EQ(d.Session.FuncName(), QStringLiteral("caller"));
  EXPECT_EQ(d.Session.Breakpoints(), callerMarks);
  ASSERT_NE(d.Session.CurSt(), nullptr);
  // The return completes the CALL: the caller stands on the statement after it and does not run
  // the call a second time.
  EXPECT_TRUE(d.Session.StatementText(d.Session.CurSt()).startsWith(QStringLiteral("SET n")));
  // OUT and INOUT came back as a call gives them (3 rows, 5 doubled 3 times)
  EXPECT_EQ(QStringList({d.Value("n"), d.Value("k")}), QStringList({"3", "40"}));
  // Adds 100 to the 3 that walk returned, which proves that the value reached the caller's
  // variable on the server and not only the display. It is also the last statement, so the run
  // ends here.
  d.Session.StepOver();
  EXPECT_EQ(d.Value("n"), QStringLiteral("103"));
  EXPECT_EQ(d.Session.RunState(), rsStop);
  EXPECT_FALSE(d.Session.Transact()->Connected());
  // the rows walk wrote are the run's, rolled back with it
  EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM out_log")), QStringList("0"));
}

TEST_F(DebugTest, AFailureInACalledProcedureEndsTheRunInTheCaller) {
  for (const char *sql : CallerSql)
    ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
  Debugger d(DB, Proc(QStringLiteral("breaks")));
  d.Answers << QMap<QString, QVariant>{};
  ASSERT_TRUE(d.Session.Reset());
  d.Session.StepInto(); // the input (none), then into bump
  ASSERT_EQ(d.Session.CallDepth(), 1);
  // The literal argument of the CALL becomes the parameter's value, with no dialog for the called
  // routine.
  EXPECT_EQ(d.Value("fail"), QStringLiteral("1"));
  d.Session.StepOver(); // the UPDATE
  d.Session.StepOver(); // IF fail
  d.Session.StepOver(); // the duplicate key
  EXPECT_EQ(d.Session.RunState(), rsError);
  ASSERT_EQ(d.Errors.size(), 1);
  EXPECT_TRUE(d.Errors[0].contains(QStringLiteral("Duplicate"))) << d.Errors[0].toStdString();
  // The failure unwinds the call stack, so the text and name shown are again those of the routine
  // being debugged, while the message names the one that failed.
  EXPECT_EQ(d.Session.CallDepth(), 0);
  EXPECT_EQ(d.Session.FuncName(), QStringLiteral("breaks"));
  EXPECT_TRUE(d.Session.FuncText().contains(QStringLiteral("SELECT 2")));
  EXPECT_TRUE(d.Session.Messages().last().Text.contains(QStringLiteral("called routine bump")));
  // The UPDATE inside bump belonged to the run's transaction and was undone with it.
  EXPECT_EQ(Client(QStringLiteral("SELECT price FROM items WHERE id = 1")), QStringList("5.00"));
  // a reset starts the debugged routine again
  d.Answers << QMap<QString, QVariant>{};
  // Begins on the outer routine with a stack of one entry, so nothing of the failed call is left
  // over.
  ASSERT_TRUE(d.Session.Reset());
  EXPECT_EQ(d.Session.CallStack(), QStringList{QStringLiteral("breaks")});
}
