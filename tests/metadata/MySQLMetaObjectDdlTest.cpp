/*
 * Tests the DDL that the MySQL/MariaDB object model writes for views, routines, triggers, events
 * and UDFs, first as text and then against a running server. The offline tests build an object on
 * a model with a chosen server type and version, set its properties and compare Script() with a
 * full expected text. New objects give CREATE, while objects made with AddLoaded and Loaded give
 * the ALTER, RENAME or DROP needed for the edits since loading. The live tests work in a scratch
 * database, call Commit() and read the result back through a second model, so that they compare
 * what the server stored and not what the first model remembers.
 */
#include "metadata/MySQLMeta.h"

#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/metadata/MetaTestSupport.h"
#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

using mysqlmeta_test::ConnectedModel;
using mysqlmeta_test::FreshModel;
using mysqlmeta_test::OfflineDatabase;
using mysqlmeta_test::S;
using mysqlmeta_test::TServerCase;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// Version numbers are major * 10000 + minor * 100 + patch, so 5.7.44 is 50744 and 10.11.6 is
// 101106. The offline models pick their clauses from the type and this number: 5.0.15 gets no
// DEFINER clause where 5.0.51 does.
const TServerCase MySql50{"MySQL 5.0.15", TMyServerType::mystMySQL, 50015};
const TServerCase MySql5051{"MySQL 5.0.51", TMyServerType::mystMySQL, 50051};
const TServerCase MySql57{"MySQL 5.7.44", TMyServerType::mystMySQL, 50744};
const TServerCase MySql80{"MySQL 8.0.36", TMyServerType::mystMySQL, 80036};
const TServerCase MariaDB1011{"MariaDB 10.11.6", TMyServerType::mystMariaDB, 101106};

// Items made the way a refresh makes them: loaded, no pending creation.
template <class T> T *AddLoaded(TCollection *collection, const QString &name) {
  // The qualified call runs TCollection's own Add even if the collection's class overrides it,
  // which keeps the item from being marked as a pending creation. The item is still loading when
  // it is returned: set its remaining properties first and then pass it to Loaded(), so that they
  // become the baseline that later edits and Rollback() are measured against.
  auto *item = qobject_cast<T *>(collection->TCollection::Add());
  item->BeginLoading();
  item->SetName(name);
  return item;
}
// Ends the loading begun in AddLoaded and hands the same pointer back, so the call can be chained
// or returned. Property changes after this point count as edits and show up in Script().
template <class T> T *Loaded(T *item) {
  item->EndLoading();
  return item;
}

} // namespace

// ---------------------------------------------------------------------------
// Free routines

TEST(MyDefinerText, WritesEveryFormAsEscapedUserAtHost) {
  // Input may be bare, backquoted or single-quoted, and the result is the single-quoted form. The
  // split is at the last "@" outside quotes, so "a@b@host" gives user 'a@b' and host 'host'.
  // CURRENT_USER and CURRENT_ROLE are keywords and must stay unquoted, since quotes would turn
  // them into account names. A name without a host, such as "admins", gets no "@" part, and empty
  // text stays empty. A quote inside a name is doubled, so it cannot end the string early.
  const struct {
    const char *In, *Out;
  } cases[] = {
      {"root@localhost", "'root'@'localhost'"},
      {"`root`@`%`", "'root'@'%'"},
      {"'o''neil'@'10.0.0.1'", "'o''neil'@'10.0.0.1'"},
      {"a@b@host", "'a@b'@'host'"},
      {"current_user", "CURRENT_USER"},
      {"CURRENT_USER()", "CURRENT_USER"},
      {"CURRENT_ROLE", "CURRENT_ROLE"},
      {"admins", "'admins'"},
      {"", ""},
      {"x'; DROP TABLE t; --@h", "'x''; DROP TABLE t; --'@'h'"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(FormatMyDefiner(QString::fromUtf8(c.In))), c.Out) << c.In;
}

// The semicolon inside the BEGIN block must survive, as it ends a statement of the body; just the
// final one gives way to "$$". A text without a final semicolon gets the delimiter all the same,
// and empty text gives empty text with no DELIMITER lines around it.
TEST(MyDelimitedStatement, ReplacesTheLastSemicolonByTheDelimiter) {
  EXPECT_EQ(S(MyDelimitedStatement(QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 1; END;"))),
            "DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;");
  EXPECT_EQ(S(MyDelimitedStatement(QStringLiteral("CREATE PROCEDURE p() SELECT 1"))),
            "DELIMITER $$\nCREATE PROCEDURE p() SELECT 1$$\nDELIMITER ;");
  EXPECT_EQ(S(MyDelimitedStatement(QString())), "");
}

// A client cuts the statement at the first delimiter it meets, so the delimiter must not occur in
// the text, not even inside a string. "$$" is tried first, then "//", and with both taken the
// result is "$$$$".
TEST(MyDelimitedStatement, ChoosesAnotherDelimiterWhenTheBodyHoldsIt) {
  EXPECT_EQ(S(MyDelimitedStatement(QStringLiteral("CREATE PROCEDURE p() SELECT '$$'"))),
            "DELIMITER //\nCREATE PROCEDURE p() SELECT '$$'//\nDELIMITER ;");
  EXPECT_EQ(S(MyDelimitedStatement(QStringLiteral("CREATE PROCEDURE p() SELECT '$$', 1//2"))),
            "DELIMITER $$$$\nCREATE PROCEDURE p() SELECT '$$', 1//2$$$$\nDELIMITER ;");
}

// A delimiter written right after "# done" would belong to the comment and the statement would not
// end, so a line break goes in between. This is done just when the text ends inside a comment: in
// the second case the "#" is part of a string and "$$" follows directly.
TEST(MyDelimitedStatement, PutsTheDelimiterOnItsOwnLineAfterALineComment) {
  EXPECT_EQ(S(MyDelimitedStatement(QStringLiteral("CREATE PROCEDURE p()\nSELECT 1 # done"))),
            "DELIMITER $$\nCREATE PROCEDURE p()\nSELECT 1 # done\n$$\nDELIMITER ;");
  // a "#" inside a string is no comment
  EXPECT_EQ(S(MyDelimitedStatement(QStringLiteral("CREATE PROCEDURE p() SELECT '# x'"))),
            "DELIMITER $$\nCREATE PROCEDURE p() SELECT '# x'$$\nDELIMITER ;");
}

// The expected texts carry their semicolon and name one FLUSH option apiece, with myfoTablesWRL as
// the form of FLUSH TABLES that takes the global read lock.
TEST(MyFlushStatements, OneStatementPerMember) {
  EXPECT_EQ(S(MyFlushStatement(myfoHosts)), "FLUSH HOSTS;");
  EXPECT_EQ(S(MyFlushStatement(myfoLogs)), "FLUSH LOGS;");
  EXPECT_EQ(S(MyFlushStatement(myfoPrivileges)), "FLUSH PRIVILEGES;");
  EXPECT_EQ(S(MyFlushStatement(myfoTables)), "FLUSH TABLES;");
  EXPECT_EQ(S(MyFlushStatement(myfoTablesWRL)), "FLUSH TABLES WITH READ LOCK;");
  EXPECT_EQ(S(MyFlushStatement(myfoStatus)), "FLUSH STATUS;");
}

// A qualifier counts when it is the first part of a dotted name, whatever its case and with or
// without backquotes. So `shop`, Shop and shop match, while the "shop" in other.shop.c, in the
// string, in the comment and in the variable @shop do not.
TEST(ReplaceDatabaseQualifierInView, ChangesIdentifierQualifiersOnly) {
  const QString def =
      QStringLiteral("CREATE VIEW `shop`.`v` AS SELECT `shop`.`t`.`a` AS `a`, 'shop.x' AS s, "
                     "/* shop.y */ Shop . t.b, other.shop.c, @shop FROM shop.t JOIN `other`.`u`");
  // Without a new name the qualifier goes together with its dot and the spaces around it: "Shop .
  // t.b" becomes "t.b".
  EXPECT_EQ(S(ReplaceDatabaseQualifierInView(def, QStringLiteral("shop"), std::nullopt, true)),
            "CREATE VIEW `v` AS SELECT `t`.`a` AS `a`, 'shop.x' AS s, /* shop.y */ t.b, "
            "other.shop.c, @shop FROM t JOIN `other`.`u`");
  // With a new name just the qualifier is swapped, so the spaces around the dot stay. The name is
  // written as a quoted identifier with its backquote doubled: new`db becomes `new``db`.
  EXPECT_EQ(S(ReplaceDatabaseQualifierInView(def, QStringLiteral("SHOP"), QStringLiteral("new`db"),
                                             true)),
            "CREATE VIEW `new``db`.`v` AS SELECT `new``db`.`t`.`a` AS `a`, 'shop.x' AS s, "
            "/* shop.y */ `new``db` . t.b, other.shop.c, @shop FROM `new``db`.t JOIN "
            "`other`.`u`");
}

// With the last argument false the scan stops after one replacement: shop.t.a loses its qualifier
// and the later FROM shop.t keeps it.
TEST(ReplaceDatabaseQualifierInView, ChangesOnlyTheFirstUnlessAll) {
  const QString def = QStringLiteral("CREATE VIEW v AS SELECT shop.t.a FROM shop.t");
  EXPECT_EQ(S(ReplaceDatabaseQualifierInView(def, QStringLiteral("shop"), std::nullopt, false)),
            "CREATE VIEW v AS SELECT t.a FROM shop.t");
  // the text before VIEW stays as it is
  EXPECT_EQ(S(ReplaceDatabaseQualifierInView(
                QStringLiteral("CREATE DEFINER=`shop`@`%` VIEW v AS SELECT 1"),
                QStringLiteral("shop"), std::nullopt, true)),
            "CREATE DEFINER=`shop`@`%` VIEW v AS SELECT 1");
  // The scan starts at the VIEW keyword. A text without that keyword has no starting point and
  // comes back unchanged.
  EXPECT_EQ(S(ReplaceDatabaseQualifierInView(QStringLiteral("SELECT shop.t.a"),
                                             QStringLiteral("shop"), std::nullopt, true)),
            "SELECT shop.t.a");
}

// The body is whatever is left once the name, the parameter list, the RETURNS clause and the
// characteristics have been skipped. The cases hold texts that would mislead a plain search: a
// parameter named `b)`, parentheses and a doubled quote in a COMMENT string, the word COMMENT
// inside the body, a type with its own parentheses followed by "unsigned", and a label before
// BEGIN. The flag tells the parser that a RETURNS clause with a type, and perhaps a character set
// and collation, stands before the characteristics.
TEST(RoutineBodyFromCreateText, SkipsHeaderReturnsAndCharacteristics) {
  const struct {
    const char *Create;
    bool Function;
    const char *Body;
  } cases[] = {
      {"CREATE DEFINER=`root`@`localhost` PROCEDURE `p`(IN a INT, OUT `b)` VARCHAR(5))\n"
       "    COMMENT 'it''s (x)'\n    DETERMINISTIC\nBEGIN SELECT 1; END",
       false, "BEGIN SELECT 1; END"},
      {"CREATE PROCEDURE `db`.`p`()\nSELECT 'COMMENT'", false, "SELECT 'COMMENT'"},
      {"CREATE DEFINER=`root`@`%` FUNCTION `f`(a int) RETURNS varchar(20) CHARSET utf8mb4 "
       "COLLATE utf8mb4_bin\n    NO SQL\n    SQL SECURITY INVOKER\nRETURN CONCAT(a, '#')",
       true, "RETURN CONCAT(a, '#')"},
      {"CREATE FUNCTION f() RETURNS decimal(10,2) unsigned\n    READS SQL DATA\n"
       "    NOT DETERMINISTIC\nlbl: BEGIN RETURN 1; END",
       true, "lbl: BEGIN RETURN 1; END"},
      {"CREATE FUNCTION f() RETURNS int(11)\nRETURN 1", true, "RETURN 1"},
      {"CREATE FUNCTION f() RETURNS varchar(5) CHARACTER SET latin1 DETERMINISTIC RETURN 'a'", true,
       "RETURN 'a'"},
      {"CREATE PROCEDURE p() LANGUAGE SQL CONTAINS SQL MODIFIES SQL DATA SET @a = 1", false,
       "SET @a = 1"},
      {"", false, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(S(TMyStoredObject::BodyFromCreateText(QString::fromUtf8(c.Create), c.Function)),
              c.Body)
        << c.Create;
}

// ---------------------------------------------------------------------------
// Golden texts of new and changed objects

TEST(MyViewScript, CreateFollowsTheServersViewClauses) {
  // The same five properties are set for each server. The 5.0.15 model leaves out DEFINER and SQL
  // SECURITY but keeps ALGORITHM; the 5.0.51 and later models write all three. The name v`1 'x#
  // checks that just the backquote is doubled, while the space, the quote and "#" stay as they are
  // inside the identifier.
  const struct {
    TServerCase Server;
    const char *Expected;
  } cases[] = {
      {MySql50, "CREATE ALGORITHM = MERGE VIEW `v``1 'x#` AS SELECT a FROM t;"},
      {MySql5051, "CREATE ALGORITHM = MERGE DEFINER = 'root'@'localhost' SQL SECURITY INVOKER "
                  "VIEW `v``1 'x#` AS SELECT a FROM t;"},
      {MySql57, "CREATE ALGORITHM = MERGE DEFINER = 'root'@'localhost' SQL SECURITY INVOKER "
                "VIEW `v``1 'x#` AS SELECT a FROM t;"},
      {MySql80, "CREATE ALGORITHM = MERGE DEFINER = 'root'@'localhost' SQL SECURITY INVOKER "
                "VIEW `v``1 'x#` AS SELECT a FROM t;"},
      {MariaDB1011, "CREATE ALGORITHM = MERGE DEFINER = 'root'@'localhost' SQL SECURITY "
                    "INVOKER VIEW `v``1 'x#` AS SELECT a FROM t;"},
  };
  for (const auto &c : cases) {
    auto db = OfflineDatabase(c.Server.Type, c.Server.Version);
    auto *v = qobject_cast<TMyView *>(db->Views()->Add());
    v->SetName(QStringLiteral("v`1 'x#"));
    v->SetAlgorithmType(myvaMerge);
    v->SetDefiner(QStringLiteral("root@localhost"));
    v->SetSQLSecurity(mysInvoker);
    // The body ends in a semicolon on purpose: it must not appear twice in the script, which adds
    // its own.
    v->SetBody(QStringLiteral("SELECT a FROM t;"));
    EXPECT_EQ(S(v->Script()), c.Expected) << c.Server.Label;
    // GetCreateSQL gives the bare statement without the closing semicolon, so one is added here
    // before comparing with the Script() text.
    QString create;
    v->GetCreateSQL(create);
    EXPECT_EQ(S(create + QLatin1Char(';')), c.Expected) << c.Server.Label;
  }
  // nothing optional set: the plain form
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  auto *v = qobject_cast<TMyView *>(db->Views()->Add());
  v->SetName(QStringLiteral("v"));
  v->SetBody(QStringLiteral("SELECT 1"));
  EXPECT_EQ(S(v->Script()), "CREATE VIEW `v` AS SELECT 1;");
}

TEST(MyViewScript, AlterRenameAndDropOfALoadedView) {
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  auto *v = AddLoaded<TMyView>(db->Views(), QStringLiteral("v"));
  v->SetAlgorithmType(myvaMerge);
  v->SetDefiner(QStringLiteral("root@localhost"));
  v->SetSQLSecurity(mysDefiner);
  v->SetBody(QStringLiteral("select `shop`.`t`.`a` AS `a` from `shop`.`t`"));
  // The text is a marker that cannot be built from the properties. When Definition() returns it,
  // the stored server text was used and not a newly written CREATE.
  v->SetCreateText(QStringLiteral("CREATE ALGORITHM=MERGE ... (server text)"));
  Loaded(v);
  EXPECT_FALSE(v->Modified());
  EXPECT_EQ(S(v->Definition()), "CREATE ALGORITHM=MERGE ... (server text)");

  // Two edits are enough to show that ALTER VIEW restates the whole view: the unchanged definer
  // and body are written again, because the statement replaces the definition instead of patching
  // it.
  v->SetAlgorithmType(myvaTempTable);
  v->SetSQLSecurity(mysInvoker);
  EXPECT_EQ(S(v->Script()),
            "ALTER ALGORITHM = TEMPTABLE DEFINER = 'root'@'localhost' SQL SECURITY INVOKER VIEW "
            "`v` AS select `shop`.`t`.`a` AS `a` from `shop`.`t`;");
  // The new name adds a second statement. ALTER must still address the view as `v`, the name the
  // server knows, and RENAME TABLE comes after it; in the reverse order the ALTER would look for a
  // view that is no longer there.
  v->SetName(QStringLiteral("w#"));
  EXPECT_EQ(S(v->Script()),
            "ALTER ALGORITHM = TEMPTABLE DEFINER = 'root'@'localhost' SQL SECURITY INVOKER VIEW "
            "`v` AS select `shop`.`t`.`a` AS `a` from `shop`.`t`;\nRENAME TABLE `v` TO `w#`;");
  // the drop text leaves the pending changes alone
  EXPECT_EQ(S(v->GetDropSQL()), "DROP VIEW `w#`;");
  EXPECT_TRUE(v->Modified());
  // Rollback returns to the values set between AddLoaded and Loaded, after which no script is left
  // to run.
  v->Rollback();
  EXPECT_FALSE(v->Modified());
  EXPECT_EQ(v->AlgorithmType(), myvaMerge);
  EXPECT_EQ(v->SQLSecurity(), mysDefiner);
  EXPECT_EQ(S(v->Name()), "v");
  EXPECT_EQ(S(v->Script()), "");

  // Deleting a loaded view in the collection leaves a pending drop, which belongs to the
  // database's script. The options are read when the script is written, so the same pending drop
  // gains IF EXISTS once msoDropIfExists is set. The rollback then puts the view back in the list.
  db->Views()->Delete(0, true);
  EXPECT_EQ(S(db->Script()), "DROP VIEW `v`;");
  db->SetScriptOptions(msoDropIfExists);
  EXPECT_EQ(S(db->Script()), "DROP VIEW IF EXISTS `v`;");
  db->Rollback();
  ASSERT_EQ(db->Views()->Count(), 1);
}

namespace {

// A new deterministic NO SQL function `name`(a INTEGER) RETURNS VARCHAR(20)
// CHARSET utf8mb4 with the given body.
TMyFunction *AddConcatFunction(TMyDatabase &db, const QString &name, const QString &body) {
  // No definer and no SQL SECURITY are set here. A caller that expects a DEFINER clause sets the
  // definer itself, and the function's script has no SQL SECURITY line.
  auto *f = qobject_cast<TMyFunction *>(db.Functions()->Add());
  f->SetName(name);
  TMyParameters params;
  TMyParameter *a = params.Add();
  a->Name = QStringLiteral("a");
  a->DataType = myftInteger;
  f->SetParams(params);
  TMyReturnParameter ret;
  ret.DataType = myftVarChar;
  ret.DataSize = 20;
  ret.Charset = QStringLiteral("utf8mb4");
  f->SetReturnParam(ret);
  f->SetDeterministic(true);
  f->SetSQLDataAccess(QStringLiteral("NO SQL"));
  f->SetBody(body);
  return f;
}

// One parameter per direction. The first sets no ParamType and is written as IN; the second has a
// name that needs its backquote doubled; the third brings size, scale and a flag and is written as
// DECIMAL(10,2) UNSIGNED. The bodies in the tests below refer to `b``'#` and c, so a renamed
// parameter has to be renamed there too.
TMyParameters ProcedureParams() {
  TMyParameters params;
  TMyParameter *a = params.Add();
  a->Name = QStringLiteral("a");
  a->DataType = myftInteger;
  TMyParameter *b = params.Add();
  b->Name = QStringLiteral("b`'#");
  b->ParamType = myptOut;
  b->DataType = myftVarChar;
  b->DataSize = 20;
  TMyParameter *c = params.Add();
  c->Name = QStringLiteral("c");
  c->ParamType = myptInOut;
  c->DataType = myftDecimal;
  c->DataSize = 10;
  c->DataPrec = 2;
  c->Flags = mypfUnsigned;
  return params;
}

} // namespace

// The servers differ in the DEFINER clause alone: it is empty for 5.0.15 and 'root'@'%' for the
// rest. Everything else in the text must be the same on all four.
TEST(MyRoutineScript, CreateOfProcedureAndFunctionPerServer) {
  const struct {
    TServerCase Server;
    const char *Definer;
  } cases[] = {{MySql50, ""},
               {MySql57, "DEFINER = 'root'@'%' "},
               {MySql80, "DEFINER = 'root'@'%' "},
               {MariaDB1011, "DEFINER = 'root'@'%' "}};
  for (const auto &c : cases) {
    auto db = OfflineDatabase(c.Server.Type, c.Server.Version);
    auto *p = qobject_cast<TMyProcedure *>(db->Procedures()->Add());
    p->SetName(QStringLiteral("p`1 'x#"));
    p->SetDefiner(QStringLiteral("root@%"));
    p->SetParams(ProcedureParams());
    p->SetComment(QStringLiteral("it's \\ here"));
    // Given in lower case to show that the script writes the clause in upper case. Determinism is
    // not set at all, and the script states NOT DETERMINISTIC for it.
    p->SetSQLDataAccess(QStringLiteral("reads sql data"));
    p->SetSQLSecurity(mysInvoker);
    p->SetBody(QStringLiteral("BEGIN\n  SELECT a INTO `b``'#`;\nEND;"));
    EXPECT_EQ(S(p->Script()),
              std::string("DELIMITER $$\nCREATE ") + c.Definer +
                  "PROCEDURE `p``1 'x#`(IN `a` INTEGER, OUT `b``'#` VARCHAR(20), INOUT `c` "
                  "DECIMAL(10,2) UNSIGNED)\nCOMMENT 'it''s \\\\ here'\nNOT DETERMINISTIC\n"
                  "READS SQL DATA\nSQL SECURITY INVOKER\nBEGIN\n  SELECT a INTO `b``'#`;\n"
                  "END$$\nDELIMITER ;")
        << c.Server.Label;

    // A function's parameters are written without IN, which the FUNCTION syntax does not accept.
    // The body ends in a string holding "#;": the "#" starts no comment and the semicolon ends no
    // statement, so "$$" follows on the same line.
    TMyFunction *f =
        AddConcatFunction(*db, QStringLiteral("f"), QStringLiteral("RETURN CONCAT(a, '#;')"));
    f->SetDefiner(QStringLiteral("`root`@`%`"));
    EXPECT_EQ(S(f->Script()), std::string("DELIMITER $$\nCREATE ") + c.Definer +
                                  "FUNCTION `f`(`a` INTEGER) RETURNS VARCHAR(20) CHARSET "
                                  "utf8mb4\nDETERMINISTIC\nNO SQL\nRETURN CONCAT(a, '#;')$$\n"
                                  "DELIMITER ;")
        << c.Server.Label;
  }
}

namespace {

// A procedure as if just read from the server. No body is set: it is taken from the create text,
// as the tests that compare Body() with "BEGIN ... END" show. The properties repeat what the
// create text says, so keep the two in step when changing either, or the baseline contradicts
// itself.
TMyProcedure *LoadedProcedure(TMyDatabase &db, const QString &name) {
  auto *p = AddLoaded<TMyProcedure>(db.Procedures(), name);
  p->SetCreateText(QStringLiteral("CREATE DEFINER=`root`@`localhost` PROCEDURE ") +
                   QuoteMySqlIdentifier(name) +
                   QStringLiteral("(IN a INT)\n    READS SQL DATA\n    COMMENT 'old'\n"
                                  "BEGIN\n  SELECT a;\nEND"));
  p->SetDefiner(QStringLiteral("root@localhost"));
  p->SetSQLSecurity(mysDefiner);
  p->SetSQLDataAccess(QStringLiteral("READS SQL DATA"));
  p->SetComment(QStringLiteral("old"));
  TMyParameters params;
  TMyParameter *a = params.Add();
  a->Name = QStringLiteral("a");
  a->DataType = myftInteger;
  p->SetParams(params);
  return Loaded(p);
}

} // namespace

// Comment and SQL SECURITY are things ALTER PROCEDURE can change, so the edits are recorded as
// macModify and not as macHardModify. The statement also repeats the unchanged READS SQL DATA, and
// the routine is not dropped, so its privileges stay.
TEST(MyRoutineScript, CharacteristicsAlterTheRoutine) {
  auto db = OfflineDatabase(MySql80.Type, MySql80.Version);
  TMyProcedure *p = LoadedProcedure(*db, QStringLiteral("p"));
  EXPECT_FALSE(p->Modified());
  EXPECT_EQ(S(p->Body()), "BEGIN\n  SELECT a;\nEND");
  EXPECT_EQ(S(p->GetDelimitedDefinition()), S(QStringLiteral("DELIMITER $$\n") + p->CreateText() +
                                              QStringLiteral("$$\nDELIMITER ;")));
  p->SetComment(QStringLiteral("new 'c'"));
  p->SetSQLSecurity(mysInvoker);
  EXPECT_TRUE(p->ModifyList().ActionExists(macModify));
  EXPECT_FALSE(p->ModifyList().ActionExists(macHardModify));
  EXPECT_EQ(S(p->Script()),
            "ALTER PROCEDURE `p` SQL SECURITY INVOKER READS SQL DATA COMMENT 'new ''c''';");
  p->Rollback();
  EXPECT_EQ(S(p->Comment()), "old");
  EXPECT_EQ(p->SQLSecurity(), mysDefiner);
}

// ALTER PROCEDURE cannot change the body, the parameters, the name or determinism. Such edits are
// recorded as macHardModify and the script becomes DROP followed by CREATE, opened by a "#" line
// that tells the reader so.
TEST(MyRoutineScript, BodyParametersAndNameDropAndCreateAgain) {
  auto db = OfflineDatabase(MySql80.Type, MySql80.Version);
  TMyProcedure *p = LoadedProcedure(*db, QStringLiteral("p'#"));
  p->SetBody(QStringLiteral("BEGIN\n  SELECT a + 1;\nEND"));
  EXPECT_TRUE(p->ModifyList().ActionExists(macHardModify));
  // The CREATE is built from the properties and not from the server's text, which is why `a` is
  // INTEGER here while the create text has INT.
  const std::string create = "DELIMITER $$\nCREATE DEFINER = 'root'@'localhost' PROCEDURE "
                             "`p'#`(IN `a` INTEGER)\nCOMMENT 'old'\nNOT DETERMINISTIC\nREADS SQL "
                             "DATA\nSQL SECURITY DEFINER\nBEGIN\n  SELECT a + 1;\nEND$$\n"
                             "DELIMITER ;";
  EXPECT_EQ(S(p->Script()), "# PROCEDURE `p'#` is dropped and created again\nDROP PROCEDURE "
                            "`p'#`;\n" +
                                create);
  // a new name: the old one is dropped
  p->SetName(QStringLiteral("q"));
  db->SetScriptOptions(msoDropIfExists);
  EXPECT_TRUE(p->Script().startsWith(QStringLiteral(
      "# PROCEDURE `p'#` is dropped and created again\nDROP PROCEDURE IF EXISTS `p'#`;\n"
      "DELIMITER $$\nCREATE")))
      << S(p->Script());
  // DROP and the notice use the old name `p'#`, since that is what exists on the server; CREATE
  // uses the new name `q`.
  EXPECT_NE(S(p->Script()).find("PROCEDURE `q`(IN `a` INTEGER)"), std::string::npos);
  p->Rollback();
  EXPECT_EQ(S(p->Name()), "p'#");
  EXPECT_EQ(S(p->Body()), "BEGIN\n  SELECT a;\nEND");
  EXPECT_FALSE(p->Modified());

  // Removing the parameters must leave an empty pair of parentheses, as the syntax requires them.
  // Rollback then brings the single loaded parameter back.
  TMyParameters none;
  p->SetParams(none);
  EXPECT_TRUE(p->ModifyList().ActionExists(macHardModify));
  EXPECT_NE(S(p->Script()).find("PROCEDURE `p'#`()\n"), std::string::npos);
  p->Rollback();
  EXPECT_EQ(p->Params()->Count(), 1);
  p->SetDeterministic(true);
  EXPECT_TRUE(p->ModifyList().ActionExists(macHardModify));
}

// CREATE OR REPLACE does in one statement what DROP and CREATE do in two, so there is no moment
// without the routine and no notice line is written. It works on one name, so a rename falls back
// to the form with DROP.
TEST(MyRoutineScript, MariaDBReplacesAChangedRoutineInOneStatement) {
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  TMyProcedure *p = LoadedProcedure(*db, QStringLiteral("p'#"));
  p->SetBody(QStringLiteral("BEGIN\n  SELECT a + 1;\nEND"));
  EXPECT_EQ(S(p->Script()), "DELIMITER $$\nCREATE OR REPLACE DEFINER = 'root'@'localhost' "
                            "PROCEDURE `p'#`(IN `a` INTEGER)\nCOMMENT 'old'\nNOT DETERMINISTIC\n"
                            "READS SQL DATA\nSQL SECURITY DEFINER\nBEGIN\n  SELECT a + 1;\nEND$$\n"
                            "DELIMITER ;");
  // a new name cannot be replaced in place
  p->SetName(QStringLiteral("q"));
  EXPECT_TRUE(p->Script().startsWith(QStringLiteral("# PROCEDURE `p'#` is dropped")))
      << S(p->Script());
  p->Rollback();
}

// A "#" comment ends at the line break, so a break copied into the notice would leave the rest of
// the name to run as a statement. In the notice the break becomes a space. In DROP it stays,
// because it is part of the name and lies between backquotes: that one statement therefore spans
// two lines of the script.
TEST(MyRoutineScript, ANameWithALineBreakCannotLeaveTheCommentLine) {
  auto db = OfflineDatabase(MySql80.Type, MySql80.Version);
  TMyProcedure *p = LoadedProcedure(*db, QStringLiteral("x\nDROP DATABASE shop; -- "));
  p->SetBody(QStringLiteral("SELECT 1"));
  // the comment keeps to its line; the name's line break stays inside the
  // quoted identifier of the statements
  const QStringList lines = p->Script().split(QLatin1Char('\n'));
  // value() gives an empty string for a line that is not there, so a script that is too short
  // fails the comparison instead of reading past the list.
  EXPECT_EQ(S(lines.value(0)),
            "# PROCEDURE `x DROP DATABASE shop; -- ` is dropped and created again");
  EXPECT_EQ(S(lines.value(1)), "DROP PROCEDURE `x");
  EXPECT_EQ(S(lines.value(2)), "DROP DATABASE shop; -- `;");
}

TEST(MyTriggerScript, CreateAlterAndDropOfTriggers) {
  for (const TServerCase &server : {MySql50, MySql57, MySql80, MariaDB1011}) {
    auto db = OfflineDatabase(server.Type, server.Version);
    // The table counts as loaded, so its own creation stays out of the picture and the trigger is
    // the one pending object.
    TMyTable *t = Loaded(AddLoaded<TMyTable>(db->Tables(), QStringLiteral("t`1")));
    auto *trg = qobject_cast<TMyTrigger *>(t->Triggers()->Add());
    trg->SetName(QStringLiteral("trg#1"));
    trg->SetTrigType(TMyTriggerType::myttAfter);
    trg->SetEvent(myteUpdate);
    trg->SetDefiner(QStringLiteral("root@localhost"));
    trg->SetBody(QStringLiteral("SET @n = @n + 1;"));
    // Empty for 5.0.15, whose model writes no definer for triggers either, although the test sets
    // one on each server.
    const std::string definer =
        server.Version == MySql50.Version ? "" : "DEFINER = 'root'@'localhost' ";
    EXPECT_EQ(S(trg->Script()), "DELIMITER $$\nCREATE " + definer +
                                    "TRIGGER `trg#1` AFTER UPDATE ON `t``1` FOR EACH ROW SET @n "
                                    "= @n + 1$$\nDELIMITER ;")
        << server.Label;
  }
  // A changed trigger: MariaDB swaps it in one statement (a refused text
  // leaves the old one); elsewhere it is dropped and created again, and a
  // new name always takes DROP and CREATE.
  const std::string dropCreate = "# TRIGGER `trg` is dropped and created again\n"
                                 "DROP TRIGGER `sh``op`.`trg`;\nDELIMITER $$\nCREATE TRIGGER ";
  // Holds just the start of the script, up to the trigger name. From the name on the text is the
  // same for both servers, so the checks below append it.
  struct TAlterCase {
    TServerCase Server;
    std::string Create;
  } alters[] = {{MariaDB1011, "DELIMITER $$\nCREATE OR REPLACE TRIGGER "}, {MySql80, dropCreate}};
  for (const TAlterCase &c : alters) {
    // The model has a database name with a backquote because DROP TRIGGER is written with its
    // database: sh`op and trg give `sh``op`.`trg`.
    auto db = OfflineDatabase(c.Server.Type, c.Server.Version, QStringLiteral("sh`op"));
    TMyTable *t = Loaded(AddLoaded<TMyTable>(db->Tables(), QStringLiteral("t")));
    auto *trg = AddLoaded<TMyTrigger>(t->Triggers(), QStringLiteral("trg"));
    trg->SetBody(QStringLiteral("SET NEW.a = 1"));
    trg->SetCreateText(QStringLiteral("CREATE DEFINER=`root`@`localhost` TRIGGER `trg` BEFORE "
                                      "INSERT ON `t` FOR EACH ROW SET NEW.a = 1"));
    Loaded(trg);
    // GetAlterSQL writes the full change text even when nothing is pending, while Script() stays
    // empty until there is an edit. Neither text has a DEFINER: no definer property was set, and
    // the one inside the create text is not picked up from there.
    EXPECT_EQ(S(trg->GetAlterSQL()), c.Create + "`trg` BEFORE INSERT ON `t` FOR EACH ROW SET "
                                                "NEW.a = 1$$\nDELIMITER ;")
        << c.Server.Label;
    EXPECT_EQ(S(trg->Script()), "");
    trg->SetEvent(myteDelete);
    trg->SetBody(QStringLiteral("SET @d = OLD.a"));
    EXPECT_EQ(S(trg->Script()), c.Create + "`trg` BEFORE DELETE ON `t` FOR EACH ROW SET @d = "
                                           "OLD.a$$\nDELIMITER ;")
        << c.Server.Label;
    trg->Rollback();
    EXPECT_EQ(trg->Event(), myteInsert);
    // The definition shown to a reader is the server's text with its DEFINER, merely wrapped in
    // the delimiter lines.
    EXPECT_EQ(S(trg->GetDelimitedDefinition()),
              "DELIMITER $$\nCREATE DEFINER=`root`@`localhost` TRIGGER `trg` BEFORE INSERT ON `t` "
              "FOR EACH ROW SET NEW.a = 1$$\nDELIMITER ;");
    // With a rename both servers must give the same text, so the DROP form is spelled out here
    // instead of using c.Create.
    trg->SetName(QStringLiteral("trg2"));
    EXPECT_EQ(S(trg->Script()), "# TRIGGER `trg` is dropped and created again\n"
                                "DROP TRIGGER `sh``op`.`trg`;\nDELIMITER $$\nCREATE TRIGGER "
                                "`trg2` BEFORE INSERT ON `t` FOR EACH ROW SET NEW.a = "
                                "1$$\nDELIMITER ;")
        << c.Server.Label;
    trg->Rollback();
    db->SetScriptOptions(msoDropIfExists);
    // A trigger belongs to its table, so its pending drop is found in the table's script. Just the
    // DROP is searched for, not the whole text.
    t->Triggers()->Delete(0, true);
    EXPECT_NE(S(t->Script()).find("DROP TRIGGER IF EXISTS `sh``op`.`trg`;"), std::string::npos)
        << S(t->Script());
  }
}

TEST(MyEventScript, CreateWithEveryScheduleForm) {
  // Makes a new event without a schedule; the callers fill that in. The definer is set in all
  // cases, so that its absence for the older version below comes from the version and not from
  // missing input.
  auto make = [](TMyDatabase &db) {
    auto *e = qobject_cast<TMyEvent *>(db.Events()->Add());
    e->SetName(QStringLiteral("e`1 'x#"));
    e->SetDefiner(QStringLiteral("root@localhost"));
    e->SetBody(QStringLiteral("BEGIN\n  INSERT INTO log VALUES (1);\nEND"));
    return e;
  };
  const std::string tail = "  DO\nBEGIN\n  INSERT INTO log VALUES (1);\nEND$$\nDELIMITER ;";
  for (const TServerCase &server : {MySql57, MySql80, MariaDB1011}) {
    auto db = OfflineDatabase(server.Type, server.Version);
    TMyEvent *e = make(*db);
    e->SetEventType(myetRecurring);
    // Schedule values may come with or without quotes. The interval is quoted already and must not
    // be quoted twice, the plain start date gets quotes, and the end is an expression that must
    // stay bare, as a quoted one would be read as a date string.
    e->SetIntervalValue(QStringLiteral("'1:30'"));
    e->SetInterval(myeiHourMinute);
    e->SetStarts(QStringLiteral("2030-01-01 00:00:00"));
    e->SetEnds(QStringLiteral("CURRENT_TIMESTAMP + INTERVAL 1 YEAR"));
    e->SetEnabled(false);
    e->SetPreserve(true);
    e->SetComment(QStringLiteral("a'b"));
    EXPECT_EQ(S(e->Script()),
              "DELIMITER $$\nCREATE DEFINER = 'root'@'localhost' EVENT `e``1 'x#`\n  ON SCHEDULE "
              "EVERY '1:30' HOUR_MINUTE STARTS '2030-01-01 00:00:00' ENDS CURRENT_TIMESTAMP + "
              "INTERVAL 1 YEAR\n  ON COMPLETION PRESERVE\n  DISABLE\n  COMMENT 'a''b'\n" +
                  tail)
        << server.Label;
  }
  // before 5.2 events have no definer
  auto db = OfflineDatabase(TMyServerType::mystMySQL, 50130);
  // An empty time for a one-time event means CURRENT_TIMESTAMP, and an interval is added to the
  // time only when one is given: quantity 2 with myeiDay gives "+ INTERVAL 2 DAY". A plain number
  // stays bare, while x'y is quoted and escaped to 'x''y'. Each row holds just the text after ON
  // SCHEDULE.
  const struct {
    TMyEventType Type;
    const char *At, *Quantity;
    TMyEventInterval Unit;
    const char *Starts, *Ends, *Schedule;
  } schedules[] = {
      {myetOneTime, "", "", myeiUnknown, "", "", " AT CURRENT_TIMESTAMP"},
      {myetOneTime, "'2030-01-01 00:00:00'", "2", myeiDay, "", "",
       " AT '2030-01-01 00:00:00' + INTERVAL 2 DAY"},
      {myetOneTime, "CURRENT_TIMESTAMP", "1", myeiHour, "", "",
       " AT CURRENT_TIMESTAMP + INTERVAL 1 HOUR"},
      {myetRecurring, "", "1", myeiWeek, "", "", " EVERY 1 WEEK"},
      {myetRecurring, "", "5", myeiMinute, "'2030-02-03 04:05:06'", "",
       " EVERY 5 MINUTE STARTS "
       "'2030-02-03 04:05:06'"},
      {myetRecurring, "", "1", myeiMonth, "", "2031-1-2", " EVERY 1 MONTH ENDS '2031-1-2'"},
      {myetRecurring, "", "x'y", myeiYearMonth, "", "", " EVERY 'x''y' YEAR_MONTH"},
  };
  for (const auto &c : schedules) {
    TMyEvent *e = make(*db);
    e->SetEventType(c.Type);
    e->SetExecuteAt(QString::fromUtf8(c.At));
    e->SetIntervalValue(QString::fromUtf8(c.Quantity));
    e->SetInterval(c.Unit);
    e->SetStarts(QString::fromUtf8(c.Starts));
    e->SetEnds(QString::fromUtf8(c.Ends));
    EXPECT_EQ(S(e->Script()), std::string("DELIMITER $$\nCREATE EVENT `e``1 'x#`\n  ON SCHEDULE") +
                                  c.Schedule +
                                  "\n  ON COMPLETION NOT PRESERVE\n  ENABLE\n  COMMENT ''\n" + tail)
        << c.Schedule;
    // The next case adds an event with the same name to the same model, so this one is removed
    // first.
    delete e;
  }
  // A recurring event needs an interval. With none set there is no valid EVERY clause, and
  // Script() throws instead of writing half a statement.
  TMyEvent *e = make(*db);
  e->SetEventType(myetRecurring);
  EXPECT_THROW(e->Script(), EMetaError);
}

// With just a rename pending, ON SCHEDULE is left out so that the server keeps the schedule it
// has. Changing the start brings the whole clause back, EVERY part included, because a schedule
// can be replaced but not changed in part. The event is addressed by its old name, and RENAME TO
// carries the new one.
TEST(MyEventScript, AlterRenamesAndKeepsAnUnchangedSchedule) {
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  auto *e = AddLoaded<TMyEvent>(db->Events(), QStringLiteral("e"));
  e->SetEventType(myetRecurring);
  e->SetIntervalValue(QStringLiteral("1"));
  e->SetInterval(myeiDay);
  e->SetStarts(QStringLiteral("2030-01-01 00:00:00"));
  e->SetDefiner(QStringLiteral("root@localhost"));
  e->SetBody(QStringLiteral("SELECT 1"));
  Loaded(e);
  e->SetName(QStringLiteral("e#2"));
  EXPECT_EQ(S(e->Script()), "DELIMITER $$\nALTER DEFINER = 'root'@'localhost' EVENT `e`\n  ON "
                            "COMPLETION NOT PRESERVE\n  RENAME TO `e#2`\n  ENABLE\n  COMMENT ''\n"
                            "  DO\nSELECT 1$$\nDELIMITER ;");
  e->SetStarts(QStringLiteral("2031-01-01 00:00:00"));
  EXPECT_EQ(S(e->Script()), "DELIMITER $$\nALTER DEFINER = 'root'@'localhost' EVENT `e`\n  ON "
                            "SCHEDULE EVERY 1 DAY STARTS '2031-01-01 00:00:00'\n  ON COMPLETION "
                            "NOT PRESERVE\n  RENAME TO `e#2`\n  ENABLE\n  COMMENT ''\n  DO\n"
                            "SELECT 1$$\nDELIMITER ;");
  e->Rollback();
  EXPECT_EQ(S(e->Name()), "e");
  EXPECT_EQ(S(e->Starts()), "2030-01-01 00:00:00");
  EXPECT_EQ(S(e->GetDropSQL()), "DROP EVENT `e`;");
  db->SetScriptOptions(msoDropIfExists);
  // A name passed in replaces the event's own. x` becomes `x```: the name's backquote doubled,
  // then the closing one.
  EXPECT_EQ(S(e->GetDropSQL(QStringLiteral("x`"))), "DROP EVENT IF EXISTS `x```;");
}

// There is no ALTER that changes a UDF's result type or library, so an edit of a loaded one is
// written as DROP and CREATE. These are single statements without a body, so no DELIMITER lines
// are needed. Definition() has no closing semicolon, Script() has one.
TEST(MyUDFScript, CreateAndChangeByDropAndCreate) {
  auto db = OfflineDatabase(MySql57.Type, MySql57.Version);
  auto *u = qobject_cast<TMyUDF *>(db->UDFs()->Add());
  u->SetName(QStringLiteral("u`#"));
  u->SetAggregate(true);
  u->SetReturns(myrtReal);
  u->SetLibName(QStringLiteral("lib'x.so"));
  EXPECT_EQ(S(u->Script()), "CREATE AGGREGATE FUNCTION `u``#` RETURNS REAL SONAME 'lib''x.so';");

  auto *l = AddLoaded<TMyUDF>(db->UDFs(), QStringLiteral("m"));
  l->SetReturns(myrtInteger);
  l->SetLibName(QStringLiteral("m.so"));
  Loaded(l);
  EXPECT_EQ(S(l->Definition()), "CREATE FUNCTION `m` RETURNS INTEGER SONAME 'm.so'");
  l->SetReturns(myrtString);
  EXPECT_EQ(S(l->Script()), "# FUNCTION `m` is dropped and created again\nDROP FUNCTION `m`;\n"
                            "CREATE FUNCTION `m` RETURNS STRING SONAME 'm.so';");
  l->Rollback();
  EXPECT_EQ(l->Returns(), myrtInteger);
  db->SetScriptOptions(msoDropIfExists);
  EXPECT_EQ(S(l->GetDropSQL()), "DROP FUNCTION IF EXISTS `m`;");
}

// Assign copies the routine's properties but not its loaded state: the copy is still new and gives
// a CREATE, although its source has nothing pending. The text carries no database name, so it
// creates the routine in whichever database it is run in.
TEST(MyObjectScripts, CopiesMadeWithAssignCreateTheObject) {
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  TMyProcedure *p = LoadedProcedure(*db, QStringLiteral("p"));
  auto target = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version, QStringLiteral("other"));
  auto *copy = qobject_cast<TMyProcedure *>(target->Procedures()->Add());
  copy->Assign(p);
  EXPECT_TRUE(copy->IsNew());
  EXPECT_EQ(S(copy->Script()),
            "DELIMITER $$\nCREATE DEFINER = 'root'@'localhost' PROCEDURE `p`(IN `a` INTEGER)\n"
            "COMMENT 'old'\nNOT DETERMINISTIC\nREADS SQL DATA\nSQL SECURITY DEFINER\nBEGIN\n"
            "  SELECT a;\nEND$$\nDELIMITER ;");
  // the definition under another name
  p->SetDefinitionAsName(QStringLiteral("p_copy"));
  EXPECT_NE(S(p->Definition()).find("PROCEDURE `p_copy`(IN `a` INTEGER)"), std::string::npos);
}

// The stored create text differs from the set properties where there is one, so each check shows
// which source was used. For the view, another name gives the built "SELECT 1", and its own name
// gives the server's "select 1 AS `1`" again.
TEST(MyObjectScripts, DefinitionsUnderAnotherNameForEveryKind) {
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  auto *v = AddLoaded<TMyView>(db->Views(), QStringLiteral("v"));
  v->SetBody(QStringLiteral("SELECT 1"));
  v->SetCreateText(QStringLiteral("CREATE VIEW `v` AS select 1 AS `1`"));
  Loaded(v)->SetDefinitionAsName(QStringLiteral("v'2"));
  EXPECT_EQ(S(v->Definition()), "CREATE VIEW `v'2` AS SELECT 1");
  v->SetDefinitionAsName(QStringLiteral("v"));
  EXPECT_EQ(S(v->Definition()), "CREATE VIEW `v` AS select 1 AS `1`");

  TMyTable *t = Loaded(AddLoaded<TMyTable>(db->Tables(), QStringLiteral("t")));
  auto *trg = AddLoaded<TMyTrigger>(t->Triggers(), QStringLiteral("trg"));
  trg->SetBody(QStringLiteral("SET NEW.a = 1"));
  trg->SetCreateText(QStringLiteral("server text"));
  Loaded(trg)->SetDefinitionAsName(QStringLiteral("trg#"));
  EXPECT_EQ(S(trg->GetDelimitedDefinition()),
            "DELIMITER $$\nCREATE TRIGGER `trg#` BEFORE INSERT ON `t` FOR EACH ROW SET NEW.a = "
            "1$$\nDELIMITER ;");

  // No event type is set, and the text comes out with AT, the one-time form. Without an interval
  // the time stands alone, with no INTERVAL part.
  auto *e = AddLoaded<TMyEvent>(db->Events(), QStringLiteral("e"));
  e->SetBody(QStringLiteral("SELECT 1"));
  e->SetExecuteAt(QStringLiteral("2030-01-01 00:00:00"));
  Loaded(e)->SetDefinitionAsName(QStringLiteral("e2"));
  EXPECT_EQ(S(e->Definition()), "CREATE EVENT `e2`\n  ON SCHEDULE AT '2030-01-01 00:00:00'\n  ON "
                                "COMPLETION NOT PRESERVE\n  ENABLE\n  COMMENT ''\n  DO\nSELECT 1");

  auto *u = AddLoaded<TMyUDF>(db->UDFs(), QStringLiteral("u"));
  u->SetLibName(QStringLiteral("u.so"));
  Loaded(u)->SetDefinitionAsName(QStringLiteral("u2"));
  // The delimited form of a UDF is the bare statement: with no body there is no semicolon to
  // shield.
  EXPECT_EQ(S(u->GetDelimitedDefinition()), "CREATE FUNCTION `u2` RETURNS STRING SONAME 'u.so'");
}

// A character set name is written as an identifier: utf8mb4 needs no quotes and stays bare, while
// a value with a parenthesis, spaces and semicolons is put in backquotes as a whole. Its ")" then
// does not close the parameter list and its "--" starts no comment.
TEST(MyRoutineScript, ParameterCharacterSetsAreIdentifiers) {
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  auto *f = qobject_cast<TMyFunction *>(db->Functions()->Add());
  f->SetName(QStringLiteral("f"));
  TMyParameters params;
  TMyParameter *a = params.Add();
  a->Name = QStringLiteral("a");
  a->DataType = myftChar;
  a->DataSize = 1;
  a->Charset = QStringLiteral("latin1) RETURNS INT RETURN 1; DROP TABLE t; -- ");
  f->SetParams(params);
  TMyReturnParameter ret;
  ret.DataType = myftVarChar;
  ret.DataSize = 5;
  ret.Charset = QStringLiteral("utf8mb4");
  f->SetReturnParam(ret);
  f->SetBody(QStringLiteral("RETURN a"));
  EXPECT_EQ(S(f->Script()), "DELIMITER $$\nCREATE FUNCTION `f`(`a` CHAR(1) CHARSET `latin1) "
                            "RETURNS INT RETURN 1; DROP TABLE t; -- `) RETURNS VARCHAR(5) CHARSET "
                            "utf8mb4\nNOT DETERMINISTIC\nRETURN a$$\nDELIMITER ;");
}

// Commit shows its script to the DDL hook before running it. When the hook declines, Commit throws
// ETransactionRollback and the model drops the edit, so Body() is again the one from the create
// text. This needs no server, as nothing gets as far as being run.
TEST(MyObjectScripts, CommitGoesThroughTheDdlHookAndADeclineRollsBack) {
  auto db = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version);
  TMyProcedure *p = LoadedProcedure(*db, QStringLiteral("p"));
  TDdlHookCapture hook(TDdlHookCapture::Decline);
  p->SetBody(QStringLiteral("SELECT 2"));
  // Taken before Commit, because the rollback removes the pending edit that the script is built
  // from.
  const QString script = p->Script();
  EXPECT_THROW(p->Commit(), ETransactionRollback);
  ASSERT_EQ(hook.Shown.size(), 1);
  EXPECT_EQ(S(hook.Shown.at(0)), S(script));
  EXPECT_EQ(hook.Databases.at(0), db.get());
  EXPECT_FALSE(p->Modified());
  EXPECT_EQ(S(p->Body()), "BEGIN\n  SELECT a;\nEND");
}

// ---------------------------------------------------------------------------
// Round trips on the sandbox server

namespace {

// user@host of the session, the form the server lists definers in.
QString CurrentAccount(TMyDatabase &db) {
  return db.ReadRows(QStringLiteral("SELECT CURRENT_USER()")).Rows.value(0).value(0);
}

// The parameters by name, direction, type, size and scale (the server adds
// display widths and character sets of its own).
QString ParamsText(const TMyStoredObject &routine) {
  // Gives a text that can be compared before and after a round trip. For types other than VARCHAR
  // and DECIMAL the size and scale are written as -1, so a display width the server adds to an
  // INTEGER makes no difference. The third parameter of ProcedureParams() ends in "(10,2)
  // unsigned", the first in "(-1,-1)".
  QStringList out;
  for (int i = 0; i < routine.Params()->Count(); ++i) {
    const TMyParameter *p = routine.Params()->GetItems(i);
    const bool sized = p->DataType == myftVarChar || p->DataType == myftDecimal;
    out << QStringLiteral("%1 %2 %3(%4,%5)%6")
               .arg(TMyParameter::GetParamTypeAsString(p->ParamType), p->Name,
                    TMyField::GetFieldTypeAsString(p->DataType))
               .arg(sized ? p->DataSize : -1)
               .arg(sized ? p->DataPrec : -1)
               .arg((p->Flags & mypfUnsigned) ? QStringLiteral(" unsigned") : QString());
  }
  return out.join(QStringLiteral(", "));
}

} // namespace

// Takes one view through its life: created in one model, altered, renamed and dropped in another,
// with fresh models in between to see what the server holds. The name and the body contain quotes,
// "#" and ";" so that wrong quoting makes the server refuse the statement or store something else.
TEST(MyObjectDdlLive, ViewCreateAlterRenameDrop) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE t (a INT, b VARCHAR(10))")), "");
  auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Views);
  const QString account = CurrentAccount(*db);
  const QString name = QStringLiteral("v`1 'x#");
  auto *v = qobject_cast<TMyView *>(db->Views()->Add());
  v->SetName(name);
  v->SetAlgorithmType(myvaMerge);
  v->SetSQLSecurity(mysInvoker);
  v->SetDefiner(account);
  // The line break after "-- note" is needed: without it FROM t would be part of the comment.
  v->SetBody(QStringLiteral("SELECT a, 'x#;y' AS s -- note\nFROM t"));
  ASSERT_NO_THROW(v->Commit()) << S(v->Script());
  EXPECT_FALSE(v->IsNew());

  // The view is read with useIS off and on, and both ways must give the same properties. The body
  // is checked for its string alone, as the server stores a view's query in its own wording. The
  // two fields are a and s.
  for (bool useIS : {false, true}) {
    auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::Views, useIS);
    TMyView *r = fresh->Views()->FindByName(name);
    ASSERT_NE(r, nullptr) << useIS;
    EXPECT_EQ(r->AlgorithmType(), myvaMerge);
    EXPECT_EQ(r->SQLSecurity(), mysInvoker);
    EXPECT_EQ(S(r->Definer()), S(account));
    EXPECT_TRUE(r->Body().contains(QLatin1String("'x#;y'"))) << S(r->Body());
    EXPECT_EQ(r->Fields()->Count(), 2);
  }

  auto second = FreshModel(server, scratch.Name(), &TMyDatabase::Views);
  TMyView *r = second->Views()->FindByName(name);
  ASSERT_NE(r, nullptr);
  r->SetAlgorithmType(myvaTempTable);
  r->SetSQLSecurity(mysDefiner);
  ASSERT_NO_THROW(r->Commit());
  {
    auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::Views);
    TMyView *a = fresh->Views()->FindByName(name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->AlgorithmType(), myvaTempTable);
    EXPECT_EQ(a->SQLSecurity(), mysDefiner);
  }

  // Looked up again in the same model, which also checks that the altered view is still listed
  // under its name after the commit.
  r = second->Views()->FindByName(name);
  ASSERT_NE(r, nullptr);
  r->SetName(QStringLiteral("w#\"2"));
  ASSERT_NO_THROW(r->Commit());
  {
    auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::Views);
    EXPECT_EQ(fresh->Views()->FindByName(name), nullptr);
    ASSERT_NE(fresh->Views()->FindByName(QStringLiteral("w#\"2")), nullptr);
    // The rename must not lose the altered algorithm.
    EXPECT_EQ(fresh->Views()->FindByName(QStringLiteral("w#\"2"))->AlgorithmType(), myvaTempTable);
  }

  second->Views()->Refresh();
  const int at = second->Views()->IndexOf(QStringLiteral("w#\"2"));
  // IndexOf gives a negative number for a name that is not found, so the test stops here before it
  // could pass one to Delete. The drop runs when the database is committed, not when the item is
  // deleted.
  ASSERT_GE(at, 0);
  second->Views()->Delete(at, true);
  ASSERT_NO_THROW(second->Commit());
  auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::Views);
  EXPECT_EQ(fresh->Views()->Count(), 0);
}

TEST(MyObjectDdlLive, ProcedureCreateAlterAndReplace) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Procedures);
  const QString name = QStringLiteral("p`1 'x#");
  // The body has a semicolon and "$$" inside a string, a line comment with quotes, and a doubled
  // backquote in a parameter name. It has to come back from the server character for character.
  const QString body =
      QStringLiteral("BEGIN\n  SET `b``'#` = CONCAT('a;b$$', a); -- a note; with \"quotes\"\n"
                     "  SET c = c + 1;\nEND");
  auto *p = qobject_cast<TMyProcedure *>(db->Procedures()->Add());
  p->SetName(name);
  p->SetParams(ProcedureParams());
  p->SetComment(QStringLiteral("it's \\ #here"));
  p->SetSQLDataAccess(QStringLiteral("READS SQL DATA"));
  p->SetSQLSecurity(mysInvoker);
  p->SetDeterministic(true);
  p->SetBody(body);
  // Taken from the properties as set, before the commit, so it is the expected value for all later
  // reads.
  const QString params = ParamsText(*p);
  ASSERT_NO_THROW(p->Commit()) << S(p->Script());

  // Reads the procedure through a fresh model with both settings of useIS and compares it with the
  // given body and comment; security, determinism, data access and parameters must stay the same
  // throughout the test. An ASSERT inside the lambda leaves just the lambda: the failure is
  // recorded and the test goes on with the next step.
  auto check = [&](const QString &expectedBody, const QString &expectedComment) {
    for (bool useIS : {false, true}) {
      auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::Procedures, useIS);
      TMyProcedure *r = fresh->Procedures()->FindByName(name);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(S(r->Body()), S(expectedBody)) << useIS;
      EXPECT_EQ(S(r->Comment()), S(expectedComment)) << useIS;
      EXPECT_EQ(r->SQLSecurity(), mysInvoker);
      EXPECT_TRUE(r->Deterministic());
      EXPECT_EQ(S(r->SQLDataAccess()), "READS SQL DATA");
      EXPECT_EQ(S(ParamsText(*r)), S(params)) << useIS;
    }
  };
  check(body, QStringLiteral("it's \\ #here"));

  auto second = FreshModel(server, scratch.Name(), &TMyDatabase::Procedures);
  TMyProcedure *r = second->Procedures()->FindByName(name);
  ASSERT_NE(r, nullptr);
  r->SetComment(QStringLiteral("second 'c'"));
  // Confirms that the change takes the ALTER path. The check after the commit could not tell it
  // from DROP and CREATE.
  EXPECT_TRUE(r->Script().startsWith(QLatin1String("ALTER PROCEDURE"))) << S(r->Script());
  ASSERT_NO_THROW(r->Commit());
  check(body, QStringLiteral("second 'c'"));

  r = second->Procedures()->FindByName(name);
  const QString body2 = QStringLiteral("BEGIN\n  SET c = c * 2; # doubled\nEND");
  r->SetBody(body2);
  ASSERT_NO_THROW(r->Commit()) << S(r->Script());
  check(body2, QStringLiteral("second 'c'"));

  // a body the server refuses: the routine stays as it was
  r = second->Procedures()->FindByName(name);
  ASSERT_NE(r, nullptr);
  // SELEC is a syntax error that the server finds, not the model, so Commit sends the statement
  // and fails. The routine has to be there afterwards with its former body, whichever way the
  // server's script replaces it.
  r->SetBody(QStringLiteral("BEGIN\n  SELEC 1;\nEND"));
  EXPECT_THROW(r->Commit(), Exception);
  check(body2, QStringLiteral("second 'c'"));

  // the procedure runs as created
  ASSERT_NO_THROW(second->ExecQuery(QStringLiteral("SET @c = 5")));
  ASSERT_NO_THROW(
      second->ExecQuery(QStringLiteral("CALL ") + QuoteMySqlIdentifier(name) + "(1, @b, @c)"));
  EXPECT_EQ(S(second->ReadRows(QStringLiteral("SELECT @c")).Rows.value(0).value(0)), "10.00");
}

// Shows on a server that a body ending in "-- the end" still gives a complete statement. The call
// f#(7) must return "7#;", which also proves that the "#" and ";" in the string were left alone.
TEST(MyObjectDdlLive, FunctionAndProcedureEndingInALineComment) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = ConnectedModel(server, scratch.Name());
  TMyFunction *f = AddConcatFunction(*db, QStringLiteral("f#"),
                                     QStringLiteral("RETURN CONCAT(a, '#;') -- the end"));
  ASSERT_NO_THROW(f->Commit()) << S(f->Script());
  EXPECT_EQ(S(db->ReadRows(QStringLiteral("SELECT `f#`(7)")).Rows.value(0).value(0)), "7#;");

  auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::Functions);
  TMyFunction *r = fresh->Functions()->FindByName(QStringLiteral("f#"));
  ASSERT_NE(r, nullptr);
  // the server keeps the body up to its last token
  EXPECT_EQ(S(r->Body()), "RETURN CONCAT(a, '#;')");
  EXPECT_TRUE(r->GetRetTypeAsString().startsWith(QLatin1String("VARCHAR(20)")))
      << S(r->GetRetTypeAsString());
  EXPECT_TRUE(r->Deterministic());
  EXPECT_EQ(S(r->SQLDataAccess()), "NO SQL");
  EXPECT_EQ(S(r->GetParamList()), "`a` INTEGER");
  // determinism needs DROP and CREATE
  r->SetDeterministic(false);
  ASSERT_NO_THROW(r->Commit()) << S(r->Script());
  // The same model is refreshed and the function has to be in it, so the CREATE after the DROP did
  // run.
  fresh->Functions()->Refresh();
  EXPECT_FALSE(fresh->Functions()->FindByName(QStringLiteral("f#"))->Deterministic());
}

// An account may be allowed to change a routine without being allowed to read its text. Dropping
// such a routine would lose a body that the model cannot write again, so the model refuses before
// anything is run, while changes that ALTER can make still go through.
TEST(MyObjectDdlLive, RoutineWhoseBodyIsUnknownRefusesDropAndCreate) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec("CREATE PROCEDURE p() BEGIN SELECT 'secret'; END")), "");
  // Accounts belong to the server and not to the scratch database, so the name is derived from the
  // scratch name. It is 23 characters at most: "do_" plus the last 20.
  const QString user = QStringLiteral("do_") + scratch.Name().right(20);
  const QString account = QuoteMySqlUserAtHost(user, QStringLiteral("%"));
  ASSERT_EQ(S(scratch.Exec("CREATE USER " + account + " IDENTIFIED BY 'pw-Ddl1'")), "");
  // Drops the account on leaving the test, also when an ASSERT ends it early. It is declared after
  // scratch and so destroyed before it, which keeps the reference and the connection behind it
  // usable in the destructor.
  struct Drop {
    const ScratchDatabase &s;
    QString a;
    ~Drop() { s.Exec("DROP USER IF EXISTS " + a); }
  } drop{scratch, account};
  // These rights let the account see, call and alter the procedure. The procedure was created by
  // another account, so its text is withheld, which gives the AccessDeniedToMetadata state checked
  // below.
  ASSERT_EQ(S(scratch.Exec("GRANT SELECT, EXECUTE, ALTER ROUTINE ON " +
                           QuoteMySqlIdentifier(scratch.Name()) + ".* TO " + account)),
            "");
  // Connected by hand, because the model has to log in as the new account.
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(scratch.Name());
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(user);
  db->SetPassword(QStringLiteral("pw-Ddl1"));
  db->Connect();
  db->Procedures()->Refresh();
  TMyProcedure *p = db->Procedures()->FindByName(QStringLiteral("p"));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->AccessDeniedToMetadata());
  EXPECT_EQ(S(p->Body()), "");
  p->SetBody(QStringLiteral("BEGIN SELECT 'new'; END"));
  // A try block instead of EXPECT_THROW, so that the message can be checked too: it has to give
  // the unreadable body as the reason, not some server error. FAIL() covers the case in which
  // Commit returns.
  try {
    p->Commit();
    FAIL() << "the routine was dropped and created again";
  } catch (const EMetaError &e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("could not be read"))) << S(e.Message());
  }
  // nothing ran: the refused edit stays pending until it is discarded
  EXPECT_TRUE(p->Modified());
  p->Rollback();
  // a copy would be created with an empty body: refused as well
  auto other = OfflineDatabase(MariaDB1011.Type, MariaDB1011.Version, QStringLiteral("copy"));
  auto *copy = qobject_cast<TMyProcedure *>(other->Procedures()->Add());
  copy->Assign(p);
  EXPECT_THROW(copy->Script(), EMetaError);
  // a characteristic is still changed by ALTER
  p = db->Procedures()->FindByName(QStringLiteral("p"));
  ASSERT_NE(p, nullptr);
  p->SetComment(QStringLiteral("commented"));
  ASSERT_NO_THROW(p->Commit()) << S(p->Script());
  auto root = FreshModel(server, scratch.Name(), &TMyDatabase::Procedures);
  TMyProcedure *r = root->Procedures()->FindByName(QStringLiteral("p"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(S(r->Body()), "BEGIN SELECT 'secret'; END");
  EXPECT_EQ(S(r->Comment()), "commented");
}

// The trigger is committed by itself when created and changed, and through its table when dropped.
// A table and a trigger name with quotes, "#" and a backquote check the quoting in each of these
// statements.
TEST(MyObjectDdlLive, TriggerCreateReplaceAndDrop) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `t'1` (a INT, b VARCHAR(20))")), "");
  auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Tables);
  TMyTable *t = db->Tables()->FindByName(QStringLiteral("t'1"));
  ASSERT_NE(t, nullptr);
  const QString name = QStringLiteral("trg`#'");
  auto *trg = qobject_cast<TMyTrigger *>(t->Triggers()->Add());
  trg->SetName(name);
  trg->SetTrigType(TMyTriggerType::myttBefore);
  trg->SetEvent(myteInsert);
  trg->SetDefiner(CurrentAccount(*db));
  trg->SetBody(QStringLiteral("SET NEW.b = CONCAT(NEW.b, '#;')"));
  ASSERT_NO_THROW(trg->Commit()) << S(trg->Script());
  // The insert makes the trigger run: the stored 'x' must read back as 'x#;'.
  ASSERT_EQ(S(scratch.Exec("INSERT INTO `t'1` VALUES (1, 'x')")), "");
  EXPECT_EQ(S(db->ReadRows(QStringLiteral("SELECT b FROM `t'1`")).Rows.value(0).value(0)), "x#;");

  // Refreshes the tables, finds the table and returns its trigger, or null if either is missing.
  // The result belongs to the given model, so that model must outlive the use of the pointer. A
  // lambda that returns a value cannot use ASSERT, so the callers check for null.
  auto reload = [&](TMyDatabase &model) -> TMyTrigger * {
    model.Tables()->Refresh();
    TMyTable *table = model.Tables()->FindByName(QStringLiteral("t'1"));
    return table ? table->Triggers()->FindByName(name) : nullptr;
  };
  auto fresh = ConnectedModel(server, scratch.Name());
  TMyTrigger *r = reload(*fresh);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->TrigType(), TMyTriggerType::myttBefore);
  EXPECT_EQ(r->Event(), myteInsert);
  EXPECT_EQ(S(r->Body()), "SET NEW.b = CONCAT(NEW.b, '#;')");
  EXPECT_EQ(S(r->Definer()), S(CurrentAccount(*db)));

  // The body changes along with the timing, as an AFTER trigger may not assign to NEW; it sets a
  // user variable instead.
  r->SetTrigType(TMyTriggerType::myttAfter);
  r->SetEvent(myteUpdate);
  r->SetBody(QStringLiteral("BEGIN\n  SET @seen = CONCAT(OLD.b, '>', NEW.b);\nEND"));
  ASSERT_NO_THROW(r->Commit()) << S(r->Script());
  {
    auto again = ConnectedModel(server, scratch.Name());
    TMyTrigger *a = reload(*again);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->TrigType(), TMyTriggerType::myttAfter);
    EXPECT_EQ(a->Event(), myteUpdate);
    EXPECT_EQ(S(a->Body()), "BEGIN\n  SET @seen = CONCAT(OLD.b, '>', NEW.b);\nEND");
  }
  // a body the server refuses: the old trigger is back
  r = reload(*fresh);
  ASSERT_NE(r, nullptr);
  // The table has no such column, so the server refuses the new text. Afterwards the trigger must
  // still be there with its former body, on servers that replace it in one statement as well as on
  // those where it is dropped first.
  r->SetBody(QStringLiteral("SET NEW.nonexistent = 1"));
  EXPECT_THROW(r->Commit(), Exception);
  {
    auto again = ConnectedModel(server, scratch.Name());
    TMyTrigger *a = reload(*again);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(S(a->Body()), "BEGIN\n  SET @seen = CONCAT(OLD.b, '>', NEW.b);\nEND");
  }

  // The failed commit is behind us, so the table is loaded anew before the drop. Deleting the
  // trigger marks it, and the table's Commit runs the DROP.
  fresh->Tables()->Refresh();
  t = fresh->Tables()->FindByName(QStringLiteral("t'1"));
  ASSERT_NE(t, nullptr);
  t->Triggers()->Delete(t->Triggers()->IndexOf(name), true);
  ASSERT_NO_THROW(t->Commit()) << S(t->Script());
  auto again = ConnectedModel(server, scratch.Name());
  EXPECT_EQ(reload(*again), nullptr);
}

TEST(MyObjectDdlLive, EventCreateRenameRescheduleDrop) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE t (a INT)")), "");
  auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Events);
  const QString name = QStringLiteral("e`1 'x#");
  auto *e = qobject_cast<TMyEvent *>(db->Events()->Add());
  e->SetName(name);
  e->SetDefiner(CurrentAccount(*db));
  e->SetEventType(myetRecurring);
  e->SetIntervalValue(QStringLiteral("1:30"));
  e->SetInterval(myeiHourMinute);
  // The start is given with quotes and the end without; both must read back as plain dates. The
  // event is disabled and starts in 2030, so it does not write to the table during the test.
  e->SetStarts(QStringLiteral("'2030-01-01 00:00:00'"));
  e->SetEnds(QStringLiteral("2031-01-01 00:00:00"));
  e->SetEnabled(false);
  e->SetPreserve(true);
  e->SetComment(QStringLiteral("a'b#"));
  e->SetBody(QStringLiteral("BEGIN\n  INSERT INTO t VALUES (1);\nEND"));
  ASSERT_NO_THROW(e->Commit()) << S(e->Script());

  // Returns the model together with the event found in it. The event belongs to that model, so a
  // bare pointer would dangle once the lambda returned; the structured bindings below keep both
  // alive to the end of their block. The event is null when the name is not found.
  auto reload = [&](const QString &eventName, bool useIS = false) {
    auto model = FreshModel(server, scratch.Name(), &TMyDatabase::Events, useIS);
    TMyEvent *found = model->Events()->FindByName(eventName);
    struct TResult {
      std::unique_ptr<TMyDatabase> Model;
      TMyEvent *Event;
    };
    return TResult{std::move(model), found};
  };
  for (bool useIS : {false, true}) {
    auto [model, r] = reload(name, useIS);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->EventType(), myetRecurring);
    EXPECT_EQ(r->Interval(), myeiHourMinute);
    EXPECT_EQ(mysqlmeta_test::EventText(*r),
              "every '1:30' HOUR_MINUTE|2030-01-01 00:00:00|2031-01-01 00:00:00|0|1|a'b#|"
              "BEGIN\n  INSERT INTO t VALUES (1);\nEND");
  }

  {
    // Renames and enables without touching the schedule. The next block checks that start and
    // interval are still there, which fails if ALTER loses or alters the schedule.
    auto [model, r] = reload(name);
    ASSERT_NE(r, nullptr);
    r->SetName(QStringLiteral("e2#"));
    r->SetEnabled(true);
    ASSERT_NO_THROW(r->Commit()) << S(r->Script());
  }
  {
    auto [model, r] = reload(QStringLiteral("e2#"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(model->Events()->FindByName(name), nullptr);
    EXPECT_TRUE(r->Enabled());
    EXPECT_EQ(S(r->Starts()), "2030-01-01 00:00:00");
    EXPECT_EQ(r->Interval(), myeiHourMinute);
    r->SetEventType(myetOneTime);
    // The server works the interval into the time when it stores the event: 10:00 plus 2 hours
    // reads back as 12:00 with no separate interval.
    r->SetExecuteAt(QStringLiteral("2030-05-05 10:00:00"));
    r->SetIntervalValue(QStringLiteral("2"));
    r->SetInterval(myeiHour);
    ASSERT_NO_THROW(r->Commit()) << S(r->Script());
  }
  auto [model, r] = reload(QStringLiteral("e2#"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->EventType(), myetOneTime);
  EXPECT_EQ(S(r->ExecuteAt()), "2030-05-05 12:00:00");
  model->Events()->Delete(model->Events()->IndexOf(QStringLiteral("e2#")), true);
  ASSERT_NO_THROW(model->Commit()) << S(model->Script());
  EXPECT_EQ(reload(QStringLiteral("e2#")).Event, nullptr);
}

// The script is correct but the library does not exist, so the server refuses the statement. The
// object must stay new: marked as created, it would claim something the server does not have, and
// a second Commit would not try again.
TEST(MyObjectDdlLive, UdfFromAMissingLibraryLeavesTheModelAsTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = ConnectedModel(server, scratch.Name());
  auto *u = qobject_cast<TMyUDF *>(db->UDFs()->Add());
  // UDFs are shared by the whole server, so the name takes its ending from the scratch database's
  // name to keep clear of others.
  const QString name = QStringLiteral("ddl_udf_") + scratch.Name().right(12);
  u->SetName(name);
  u->SetReturns(myrtInteger);
  u->SetLibName(QStringLiteral("no_such_library_'x.so"));
  EXPECT_EQ(S(u->Script()), S("CREATE FUNCTION " + QuoteMySqlIdentifier(name) +
                              " RETURNS INTEGER SONAME 'no_such_library_''x.so';"));
  EXPECT_THROW(u->Commit(), Exception);
  EXPECT_TRUE(u->IsNew());
  auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::UDFs);
  EXPECT_EQ(fresh->UDFs()->FindByName(name), nullptr);
}

// A global read lock on the session the whole program uses would block its own writes. So Flush
// leaves that member out and returns a warning that names it, and the lock is to be had from
// FlushTablesWithReadLock, which holds it on a session of its own.
TEST(MyObjectDdlLive, FlushRunsEachMemberAndKeepsTheReadLockOffTheSharedSession) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE t (a INT)")), "");
  auto db = ConnectedModel(server, scratch.Name());
  // other tests use the server at the same time (a data page's stream holds
  // its table for a few seconds): nothing waits for long
  db->SetLockWaitTimeout(60);
  // MyFlushSet turns a member into a set, and sets are joined with "|". An empty result means
  // there was nothing to warn about; the empty set 0 is accepted and gives the same.
  EXPECT_EQ(S(db->Flush(MyFlushSet(myfoHosts) | MyFlushSet(myfoLogs) | MyFlushSet(myfoPrivileges) |
                        MyFlushSet(myfoTables) | MyFlushSet(myfoStatus))),
            "");
  EXPECT_EQ(S(db->Flush(0)), "");
  const QString warning = db->Flush(MyFlushSet(myfoTablesWRL) | MyFlushSet(myfoStatus));
  EXPECT_TRUE(warning.contains(QLatin1String("FLUSH TABLES WITH READ LOCK"))) << S(warning);
  // no read lock on the shared session: it still writes
  ASSERT_NO_THROW(db->ExecQuery(QStringLiteral("INSERT INTO t VALUES (1)")));

  std::unique_ptr<TMyGlobalReadLock> lock = db->FlushTablesWithReadLock(60);
  ASSERT_TRUE(lock->Held());
  // Different thread ids prove that the lock sits on another connection. That is why the insert
  // below is blocked: the session that holds a global read lock would get an error at once instead
  // of waiting.
  EXPECT_NE(lock->ThreadId(), db->ThreadId());
  // Cut to one second so that the blocked insert fails soon, rather than waiting for a lock this
  // test itself is holding. It is raised again after the release, to leave room for other users of
  // the server.
  db->SetLockWaitTimeout(1);
  EXPECT_THROW(db->ExecQuery(QStringLiteral("INSERT INTO t VALUES (2)")), Exception);
  lock->Release();
  EXPECT_FALSE(lock->Held());
  db->SetLockWaitTimeout(10);
  ASSERT_NO_THROW(db->ExecQuery(QStringLiteral("INSERT INTO t VALUES (3)")));
  // 1 was written before the lock and 3 after it. 2 must be absent, which shows that the blocked
  // insert was given up and not run later.
  EXPECT_EQ(S(db->ReadRows(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM t"))
                  .Rows.value(0)
                  .value(0)),
            "1,3");
}

TEST(MyObjectDdlLive, UdfCreateChangeAndDrop) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // The server's SphinxSE library holds a function of this name; functions
  // are the server's, so this test alone uses it.
  const QString name = QStringLiteral("sphinx_snippets");
  // Removes the function on any exit from the test, since dropping the scratch database would not
  // remove it. IF EXISTS covers the normal end, where the test has already dropped it.
  struct Drop {
    const ScratchDatabase &s;
    ~Drop() { s.Exec("DROP FUNCTION IF EXISTS sphinx_snippets"); }
  } drop{scratch};
  auto db = FreshModel(server, scratch.Name(), &TMyDatabase::UDFs);
  // A function left on the server would make CREATE fail, so its absence is checked first. The
  // drop object already exists at this point, so a leftover that stops the test here is removed on
  // the way out.
  ASSERT_EQ(db->UDFs()->FindByName(name), nullptr);
  auto *u = qobject_cast<TMyUDF *>(db->UDFs()->Add());
  u->SetName(name);
  u->SetReturns(myrtString);
  u->SetLibName(QStringLiteral("ha_sphinx.so"));
  ASSERT_NO_THROW(u->Commit()) << S(u->Script());

  auto reload = [&](TMyDatabase &model) {
    model.UDFs()->Refresh();
    return model.UDFs()->FindByName(name);
  };
  auto fresh = ConnectedModel(server, scratch.Name());
  TMyUDF *r = reload(*fresh);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Returns(), myrtString);
  EXPECT_EQ(S(r->LibName()), "ha_sphinx.so");
  EXPECT_FALSE(r->Aggregate());

  // A new result type means DROP and CREATE, and this time both run.
  r->SetReturns(myrtInteger);
  ASSERT_NO_THROW(r->Commit()) << S(r->Script());
  r = reload(*fresh);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Returns(), myrtInteger);

  // the library has no aggregate form: the function is created as it was
  r->SetAggregate(true);
  EXPECT_THROW(r->Commit(), Exception);
  {
    auto again = ConnectedModel(server, scratch.Name());
    TMyUDF *a = reload(*again);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Returns(), myrtInteger);
    EXPECT_FALSE(a->Aggregate());
  }

  // Refreshed first so that the index is looked up in a list that matches the server. The
  // database's Commit then runs the DROP, and another model confirms that the function is gone.
  fresh->UDFs()->Refresh();
  fresh->UDFs()->Delete(fresh->UDFs()->IndexOf(name), true);
  ASSERT_NO_THROW(fresh->Commit()) << S(fresh->Script());
  auto again = ConnectedModel(server, scratch.Name());
  EXPECT_EQ(reload(*again), nullptr);
}
