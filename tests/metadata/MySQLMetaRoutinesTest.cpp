/*
 * Checks how routine headers, their parameters and server variables reach the model. The first
 * tests need no server: they parse CREATE text into parameter objects, flatten these to one-line
 * strings for comparison, and in one test write them out as a header and parse that again. The
 * later tests create real routines in a scratch database and load them through both the SHOW and
 * the information_schema path, since both must fill the model alike. Objects are refreshed before
 * their parameters are read, and an edit is rolled back before the next one starts.
 */
#include "metadata/MySQLMeta.h"

#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/metadata/RoutineHeaderText.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

using mysqlmeta_test::S;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// mode|name|type|size,prec|enum|flags|charset
std::string ParamText(const TMyBaseParameter &p) {
  // Both stay empty for a return parameter, which is not a TMyParameter, so a function's result
  // prints with two leading bars, as in "||VARCHAR|5,-1||0|latin1".
  QString mode, name;
  if (const auto *param = dynamic_cast<const TMyParameter *>(&p)) {
    mode = TMyParameter::GetParamTypeAsString(param->ParamType);
    name = param->Name;
  }
  // A size or precision that the type text does not give prints as -1: INT(10) UNSIGNED becomes
  // "INTEGER|10,-1||1|" and DECIMAL(10,2) becomes "DECIMAL|10,2||0|". In the flags, 1 is UNSIGNED,
  // 2 is ZEROFILL and 3 is both.
  return S(QStringLiteral("%1|%2|%3|%4,%5|%6|%7|%8")
               .arg(mode, name, TMyField::GetFieldTypeAsString(p.DataType))
               .arg(p.DataSize)
               .arg(p.DataPrec)
               .arg(p.DataEnum)
               .arg(p.Flags)
               .arg(p.Charset));
}

} // namespace

// The texts put brackets, commas and doubled backquotes inside quoted names and enum values, so a
// reader that simply searches for the first "(" or splits at commas fails here. In the first case
// the list opens only at the third "(", after `a(b` and `p(``x`. A parameter written without a
// mode is expected as IN.
TEST(MySQLMetaRoutinesTest, ReadsParameterListsFromCreateText) {
  struct Case {
    const char *text;
    bool function;
    std::vector<std::string> params;
    // Compared for functions only. A procedure leaves it empty, which ParamText could not produce,
    // as it writes its separators even for an empty parameter.
    std::string result;
  } cases[] = {
      {"CREATE DEFINER=`a(b`@`%` PROCEDURE `p(``x`(IN a INT(10) UNSIGNED, OUT b VARCHAR(20) "
       "CHARSET latin1, INOUT `c``d, e` DECIMAL(10,2), e enum('a,b','c)'))\nbegin end",
       false,
       {"IN|a|INTEGER|10,-1||1|", "OUT|b|VARCHAR|20,-1||0|latin1", "INOUT|c`d, e|DECIMAL|10,2||0|",
        "IN|e|ENUM|-1,-1|('a,b','c)')|0|"},
       ""},
      {"CREATE PROCEDURE p()\nbegin end", false, {}, ""},
      {"CREATE DEFINER=`root`@`localhost` FUNCTION `f`(x int) RETURNS varchar(5) CHARSET "
       "utf8mb4 COLLATE utf8mb4_general_ci\n    NO SQL\n    DETERMINISTIC\nreturn 'a'",
       true,
       {"IN|x|INTEGER|-1,-1||0|"},
       "||VARCHAR|5,-1||0|utf8mb4"},
      {"CREATE FUNCTION f() RETURNS set('x','y')\nRETURN 'x'",
       true,
       {},
       "||SET|-1,-1|('x','y')|0|"},
      {"CREATE FUNCTION f(a bigint(20) zerofill) RETURNS decimal(8,3) unsigned DETERMINISTIC "
       "RETURN a",
       true,
       {"IN|a|BIGINT|20,-1||2|"},
       "||DECIMAL|8,3||1|"},
  };
  for (const Case &c : cases) {
    TMyParameters params;
    TMyReturnParameter ret;
    // The success result is not looked at here; a header that was not read shows up as a
    // difference in the parameter strings.
    ParseMyRoutineHeader(QString::fromUtf8(c.text), c.function, params, &ret);
    std::vector<std::string> got;
    for (int i = 0; i < params.Count(); ++i)
      got.push_back(ParamText(*params.GetItems(i)));
    EXPECT_EQ(got, c.params) << c.text;
    if (c.function) {
      EXPECT_EQ(ParamText(ret), c.result) << c.text;
    }
  }
}

// A header is read to parameters that write it back as the same
// parameters, or the reader says that it cannot read it.
TEST(MySQLMetaRoutinesTest, HeadersReadBackOrAreReportedUnread) {
  struct Case {
    const char *text;
    // The two halves of a header are reported separately: RETURNS INET6 leaves the parameters read
    // and only the return type unread. A procedure has no return type to miss, so its returnRead
    // is expected true even when its list is broken.
    bool function, paramsRead, returnRead;
    std::vector<std::string> params;
    std::string result;
  } cases[] = {
      // an unclosed list takes the rest of the header
      {"CREATE PROCEDURE p(a ENUM('x', b INT) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(a ENUM('x)) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(a INT, b SET('x') BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(a DECIMAL(1=,2)) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(a DECIMAL(99999999999)) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(a FOO(3)) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(a INT ASCII) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(a INT, ) BEGIN END", false, false, true, {}, ""},
      // a value list with words between its values
      {"CREATE PROCEDURE p(e ENUM('a','c)'x, b VARCHAR(2) CHARSET c)) BEGIN END", false, false, true,
       {}, ""},
      {"CREATE PROCEDURE p(e SET('a' 'b')) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(e ENUM()) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(e SET(\"a)\")) BEGIN END", false, false, true, {}, ""},
      {"CREATE PROCEDURE p(`a INT) BEGIN END", false, false, true, {}, ""},
      {"CREATE FUNCTION f(x INT) RETURNS INET6 RETURN NULL", true, true, false, {}, ""},
      {"CREATE FUNCTION f(x INT) NO SQL RETURN 1", true, true, false, {}, ""},
      // read whole
      {"CREATE PROCEDURE p(b VARCHAR(5) CHARSET `a``b`) BEGIN END",
       false,
       true,
       true,
       {"IN|b|VARCHAR|5,-1||0|a`b"},
       ""},
      {"CREATE PROCEDURE p(`in` INT, OUT c INT\tUNSIGNED\tZEROFILL) BEGIN END",
       false,
       true,
       true,
       {"IN|in|INTEGER|-1,-1||0|", "OUT|c|INTEGER|-1,-1||3|"},
       ""},
      {"CREATE FUNCTION f() RETURNS VARCHAR(5) CHARACTER SET latin1 DETERMINISTIC RETURN 'a'",
       true,
       true,
       true,
       {},
       "||VARCHAR|5,-1||0|latin1"},
      {"CREATE FUNCTION f() RETURNS ENUM('x)', 'y') CHARSET 'a b' RETURN 'x)'",
       true,
       true,
       true,
       {},
       "||ENUM|-1,-1|('x)', 'y')|0|a b"},
      {"CREATE PROCEDURE p(e SET( \"a\" ,'b''c)' )) BEGIN END",
       false,
       true,
       true,
       {"IN|e|SET|-1,-1|( \"a\" ,'b''c)' )|0|"},
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    TMyParameters params;
    TMyReturnParameter ret;
    // Starts as false so that a true seen below must have been set by the parser.
    bool returnRead = false;
    EXPECT_EQ(ParseMyRoutineHeader(QString::fromUtf8(c.text), c.function, params, &ret,
                                   &returnRead),
              c.paramsRead);
    EXPECT_EQ(returnRead, c.returnRead);
    // After a reported failure the contents of params and ret are not checked, which is why those
    // cases carry empty expectations.
    if (!c.paramsRead || !c.returnRead)
      continue;
    std::vector<std::string> got;
    for (int i = 0; i < params.Count(); ++i)
      got.push_back(ParamText(*params.GetItems(i)));
    EXPECT_EQ(got, c.params);
    if (c.function) {
      EXPECT_EQ(ParamText(ret), c.result);
    }
    // written from the parameters and read again: the same parameters
    const QString written = WrittenRoutineHeader(c.function, params, ret);
    TMyParameters again;
    TMyReturnParameter againRet;
    bool againReturnRead = false;
    EXPECT_TRUE(ParseMyRoutineHeader(written, c.function, again, &againRet, &againReturnRead))
        << S(written);
    EXPECT_TRUE(againReturnRead) << S(written);
    std::vector<std::string> gotAgain;
    for (int i = 0; i < again.Count(); ++i)
      gotAgain.push_back(ParamText(*again.GetItems(i)));
    EXPECT_EQ(gotAgain, got) << S(written);
    // Compared for procedures too, where neither read finds a return type and both objects must
    // still print the same.
    EXPECT_EQ(ParamText(againRet), ParamText(ret)) << S(written);
  }
}

TEST(MySQLMetaRoutinesTest, ParameterDefinitionsAndCopies) {
  TMyParameters params;
  TMyParameter *p = params.Add();
  // The name is held without its quotes; GetDefinition adds them and doubles the inner backquote.
  p->Name = QStringLiteral("a`b");
  p->ParamType = myptInOut;
  p->SetTypeFromText(QStringLiteral("decimal(10,2) unsigned"));
  EXPECT_EQ(S(p->GetDefinition()), "INOUT `a``b` DECIMAL(10,2) UNSIGNED");
  TMyParameters copy;
  copy.Assign(params);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(ParamText(*copy.GetItems(0)), ParamText(*p));
  // Parameter names are matched without regard to case, so A`B finds a`b at index 0. A name that
  // is not in the list gives -1.
  EXPECT_EQ(copy.IndexOf(QStringLiteral("A`B")), 0);
  EXPECT_EQ(copy.IndexOf(QStringLiteral("x")), -1);
}

TEST(MySQLMetaRoutinesTest, LoadsParametersOnBothPaths) {
  // Introduces the name server, which the rest of the test uses.
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Exec returns an error text, so an empty string means that the statement succeeded.
  ASSERT_EQ(S(scratch.Exec(
                "CREATE PROCEDURE `p #1`(IN a INT(10) UNSIGNED, OUT b VARCHAR(20) CHARSET latin1, "
                "INOUT `c``d` DECIMAL(10,2), e ENUM('a,b','c') CHARSET latin1) BEGIN END")),
            "");
  ASSERT_EQ(S(scratch.Exec("CREATE FUNCTION `f ü`(x INT(11)) RETURNS VARCHAR(5) CHARSET latin1 "
                           "DETERMINISTIC NO SQL RETURN 'a'")),
            "");
  ASSERT_EQ(S(scratch.Exec("CREATE PROCEDURE none() BEGIN END")), "");
  // A function of the procedure's name: each kind keeps its own parameters.
  ASSERT_EQ(S(scratch.Exec("CREATE FUNCTION `NONE`(y BIGINT) RETURNS INT RETURN y")), "");
  // Each object refreshed alone, and the whole collections refreshed (their
  // parameters read once for all their routines).
  for (const bool useIS : {false, true}) {
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(std::string(useIS ? "information_schema" : "show") +
                   (whole ? ", whole collections" : ", each object"));
      // A new model for each of the four combinations keeps parameters loaded in one round from
      // hiding a failed load in the next.
      auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name(), useIS);
      if (whole) {
        db->Procedures()->Refresh();
        db->Functions()->Refresh();
      } else {
        // This path lists the routines by name first; each one is then refreshed by itself before
        // its parameters are checked.
        db->Procedures()->RefreshNames();
        db->Functions()->RefreshNames();
      }
      TMyProcedure *proc = db->Procedures()->FindByName(QStringLiteral("p #1"));
      ASSERT_NE(proc, nullptr);
      if (!whole)
        proc->Refresh();
      ASSERT_EQ(proc->Params()->Count(), 4);
      // The two accessors must return the very same list, not equal copies.
      EXPECT_EQ(proc->Parameters(), proc->Params());
      EXPECT_EQ(ParamText(*proc->Params()->GetItems(0)), "IN|a|INTEGER|10,-1||1|");
      EXPECT_EQ(ParamText(*proc->Params()->GetItems(1)), "OUT|b|VARCHAR|20,-1||0|latin1");
      EXPECT_EQ(ParamText(*proc->Params()->GetItems(2)), "INOUT|c`d|DECIMAL|10,2||0|");
      EXPECT_EQ(ParamText(*proc->Params()->GetItems(3)), "IN|e|ENUM|-1,-1|('a,b','c')|0|latin1");
      TMyProcedure *none = db->Procedures()->FindByName(QStringLiteral("none"));
      ASSERT_NE(none, nullptr);
      if (!whole)
        none->Refresh();
      // The function NONE has one parameter, y. A count of 1 here would mean that parameters read
      // for the whole collection were matched by name alone, without the kind of routine.
      EXPECT_EQ(none->Params()->Count(), 0);
      TMyFunction *func = db->Functions()->FindByName(QStringLiteral("f ü"));
      ASSERT_NE(func, nullptr);
      if (!whole)
        func->Refresh();
      ASSERT_EQ(func->Params()->Count(), 1);
      EXPECT_EQ(ParamText(*func->Params()->GetItems(0)), "IN|x|INTEGER|11,-1||0|");
      EXPECT_EQ(ParamText(func->ReturnParam()), "||VARCHAR|5,-1||0|latin1");
      // the server's CREATE text names the result's collation, the
      // parameter list of information_schema none
      EXPECT_EQ(S(func->RetTypeAsString()),
                useIS ? "VARCHAR(5) CHARSET latin1"
                      : "VARCHAR(5) CHARSET latin1 COLLATE latin1_swedish_ci");
      TMyFunction *noneFunc = db->Functions()->FindByName(QStringLiteral("NONE"));
      ASSERT_NE(noneFunc, nullptr);
      if (!whole)
        noneFunc->Refresh();
      ASSERT_EQ(noneFunc->Params()->Count(), 1);
      EXPECT_EQ(noneFunc->Params()->GetItems(0)->Name, "y");
    }
  }
}

// A routine whose parameter type the model cannot hold is not dropped and
// created again from what was read; setting its parameters anew lifts that.
TEST(MySQLMetaRoutinesTest, RoutineWithAnUnreadParameterIsNotCreatedAgain) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // INET6 is the type the model cannot hold; b is an ordinary INT, so the header is read only in
  // part.
  ASSERT_EQ(S(scratch.Exec("CREATE PROCEDURE u(a INET6, b INT) BEGIN SELECT a; END")), "");
  for (const bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "information_schema" : "show");
    auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name(), useIS);
    db->Procedures()->Refresh();
    TMyProcedure *p = db->Procedures()->FindByName(QStringLiteral("u"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->HeaderUnread());
    p->SetBody(QStringLiteral("BEGIN SELECT b; END"));
    // A try block is used because the message is checked as well as the type. FAIL leaves the test
    // at once if Commit does not throw.
    try {
      p->Commit();
      FAIL() << "the routine was created again from parameters read in part";
    } catch (const EMetaError &e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String("could not be read whole"))) << S(e.Message());
    }
    // Discards the refused body, so that the next step starts from the loaded state.
    p->Rollback();
    TMyParameters params;
    // The change is made on a separate list and handed over through SetParams, because it is
    // setting the list that clears HeaderUnread. The first parameter is still present despite its
    // unread type, so it can be given a type the model holds.
    params.Assign(*p->Params());
    params.GetItems(0)->SetTypeFromText(QStringLiteral("VARCHAR(39)"));
    p->SetParams(params);
    EXPECT_FALSE(p->HeaderUnread());
    // The script is only generated, not committed, so the routine on the server keeps its INET6
    // parameter.
    EXPECT_NO_THROW(p->Script());
    p->Rollback();
  }
  // the server kept the routine as it was
  auto fresh = mysqlmeta_test::ConnectedModel(server, scratch.Name(), true);
  fresh->Procedures()->Refresh();
  // Looked up in a newly connected model, so the body comes from the server and not from the edits
  // rolled back above.
  TMyProcedure *u = fresh->Procedures()->FindByName(QStringLiteral("u"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(S(u->Body()), "BEGIN SELECT a; END");
}

TEST(MySQLMetaRoutinesTest, ReadsSessionAndGlobalVariables) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name(), false);
  // Runs on the model's own connection, because a session variable is visible only to the session
  // that set it.
  db->ReadRows(QStringLiteral("SET SESSION sql_select_limit = 4321"));
  TMySystemVariables session(db.get());
  session.Refresh();
  ASSERT_GT(session.Count(), 100);
  // Looked up in capitals to show that the search ignores case, while Name keeps the server's
  // spelling.
  const TMyVariable *limit = session.FindByName(QStringLiteral("SQL_SELECT_LIMIT"));
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(S(limit->Name), "sql_select_limit");
  EXPECT_EQ(S(limit->Value), "4321");
  EXPECT_EQ(session.FindByName(QStringLiteral("no_such_variable")), nullptr);
  TMySystemVariables global(db.get());
  // Set before Refresh, which then reads the global values.
  global.SetGlobal(true);
  global.Refresh();
  ASSERT_NE(global.FindByName(QStringLiteral("sql_select_limit")), nullptr);
  // SET SESSION leaves the global value alone, so finding 4321 here would mean that the session's
  // values were read instead.
  EXPECT_NE(S(global.FindByName(QStringLiteral("sql_select_limit"))->Value), "4321");
  TMyStatusVariables status(db.get());
  status.Refresh();
  ASSERT_NE(status.FindByName(QStringLiteral("Uptime")), nullptr);
  EXPECT_GT(status.FindByName(QStringLiteral("Uptime"))->Value.toLongLong(), 0);
  // a failed refresh keeps the values already read
  db->Disconnect();
  // Without a connection the refresh must throw, and the list filled earlier must still answer the
  // lookup that follows.
  EXPECT_THROW(session.Refresh(), EMetaError);
  ASSERT_NE(session.FindByName(QStringLiteral("sql_select_limit")), nullptr);
}
