// Routines, triggers and events keep the sql_mode they were created under
// through every script the model writes for them (an edit that drops and
// creates them, a copy into another database, a generated definition), and
// a view's body is the one SHOW CREATE VIEW gives on either loading path.

#include "metadata/MySQLMeta.h"

#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using mysqlmeta_test::ConnectedModel;
using mysqlmeta_test::FreshModel;
using mysqlmeta_test::OfflineDatabase;
using mysqlmeta_test::S;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// The sql_mode the server stores with each routine, trigger and event of
// the database, as "kind name=mode" lines in name order.
QString StoredModes(TMyDatabase &db, const QString &database) {
  const QString lit = EscapeMySqlString(database, true, db.EscapeMode());
  const TMyRows rows = db.ReadRows(
      QStringLiteral("SELECT CONCAT(LOWER(ROUTINE_TYPE), ' ', ROUTINE_NAME, '=', SQL_MODE) AS m "
                     "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %1 UNION ALL "
                     "SELECT CONCAT('trigger ', TRIGGER_NAME, '=', SQL_MODE) FROM "
                     "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1 UNION ALL "
                     "SELECT CONCAT('event ', EVENT_NAME, '=', SQL_MODE) FROM "
                     "information_schema.EVENTS WHERE EVENT_SCHEMA = %1 ORDER BY m")
          .arg(lit));
  QStringList lines;
  for (const QStringList &row : rows.Rows)
    lines << row.value(0);
  return lines.join(QLatin1Char('\n'));
}

QString SessionMode(TMyDatabase &db) {
  return db.ReadRows(QStringLiteral("SELECT @@SESSION.sql_mode")).Rows.value(0).value(0);
}

// A table, a procedure, a function, a trigger and an event made under
// TRADITIONAL (the sessions of the model run under the server's default).
void MakeTraditionalObjects(const ScratchDatabase &scratch) {
  ASSERT_EQ(S(scratch.Exec(QStringLiteral(
                "CREATE TABLE t (a INT, b VARCHAR(40));"
                "SET sql_mode = 'TRADITIONAL';"
                "CREATE PROCEDURE p(IN x INT) BEGIN INSERT INTO t VALUES (x, 'p'); END;"
                "CREATE FUNCTION f(x INT) RETURNS INT DETERMINISTIC RETURN x + 1;"
                "CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW SET NEW.b = "
                "CONCAT(NEW.b, '!');"
                "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM t"))),
            "");
}

TMyTrigger *TriggerOf(TMyDatabase &db, const QString &table, const QString &name) {
  db.Tables()->Refresh();
  TMyTable *t = db.Tables()->FindByName(table);
  return t ? t->Triggers()->FindByName(name) : nullptr;
}

} // namespace

TEST(StoredProgramSqlMode, EditsDropAndCreateUnderTheModeTheObjectWasMadeUnder) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  MakeTraditionalObjects(scratch);
  auto probe = ConnectedModel(server, scratch.Name());
  const QString stored = StoredModes(*probe, scratch.Name());
  ASSERT_TRUE(stored.contains(QLatin1String("procedure p=STRICT_TRANS_TABLES"))) << S(stored);
  const QString traditional = stored.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('='), 1);

  for (bool useIS : {false, true}) {
    auto db = ConnectedModel(server, scratch.Name(), useIS);
    const QString sessionMode = SessionMode(*db);
    ASSERT_NE(S(sessionMode), S(traditional));
    db->Procedures()->Refresh();
    db->Functions()->Refresh();
    db->Events()->Refresh();
    TMyProcedure *p = db->Procedures()->FindByName(QStringLiteral("p"));
    TMyFunction *f = db->Functions()->FindByName(QStringLiteral("f"));
    TMyEvent *e = db->Events()->FindByName(QStringLiteral("e"));
    TMyTrigger *trg = TriggerOf(*db, QStringLiteral("t"), QStringLiteral("trg"));
    ASSERT_TRUE(p && f && e && trg) << useIS;
    for (TMyMetaItem *item : std::initializer_list<TMyMetaItem *>{p, f, e, trg})
      EXPECT_EQ(S(item->SqlMode().value_or(QStringLiteral("<none>"))), S(traditional))
          << S(item->Name()) << " " << useIS;

    p->SetBody(QStringLiteral("BEGIN INSERT INTO t VALUES (x * 2, 'p'); END"));
    ASSERT_NO_THROW(p->Commit()) << S(p->Script());
    f->SetDeterministic(false);
    ASSERT_NO_THROW(f->Commit()) << S(f->Script());
    trg->SetBody(QStringLiteral("SET NEW.b = CONCAT(NEW.b, '?')"));
    ASSERT_NO_THROW(trg->Commit()) << S(trg->Script());
    e->SetBody(QStringLiteral("DELETE FROM t WHERE a > 1"));
    ASSERT_NO_THROW(e->Commit()) << S(e->Script());

    EXPECT_EQ(S(StoredModes(*probe, scratch.Name())), S(stored)) << useIS;
    // the session is back under its own mode
    EXPECT_EQ(S(SessionMode(*db)), S(sessionMode));
    EXPECT_EQ(S(db->Session().SqlMode()), S(sessionMode));
  }
}

TEST(StoredProgramSqlMode, ARefusedEditCreatesTheOldRoutineAgainUnderItsMode) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  MakeTraditionalObjects(scratch);
  auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Procedures);
  const QString stored = StoredModes(*db, scratch.Name());
  const QString sessionMode = SessionMode(*db);
  TMyProcedure *p = db->Procedures()->FindByName(QStringLiteral("p"));
  ASSERT_NE(p, nullptr);
  p->SetBody(QStringLiteral("BEGIN SELEC 1; END"));
  EXPECT_THROW(p->Commit(), Exception);
  EXPECT_EQ(S(StoredModes(*db, scratch.Name())), S(stored));
  EXPECT_EQ(S(SessionMode(*db)), S(sessionMode));

  // a trigger whose new body the server refuses
  TMyTrigger *trg = TriggerOf(*db, QStringLiteral("t"), QStringLiteral("trg"));
  ASSERT_NE(trg, nullptr);
  trg->SetBody(QStringLiteral("SET NEW.nonexistent = 1"));
  EXPECT_THROW(trg->Commit(), Exception);
  EXPECT_EQ(S(StoredModes(*db, scratch.Name())), S(stored));
  EXPECT_EQ(S(SessionMode(*db)), S(sessionMode));
}

// A new routine made under a mode of its own (a copy of another one) whose
// CREATE the server refuses leaves the session under the session's mode.
TEST(StoredProgramSqlMode, ARefusedNewRoutineLeavesTheSessionUnderItsOwnMode) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScratchDatabase target(server);
  MakeTraditionalObjects(scratch);
  ASSERT_EQ(S(target.Exec(QStringLiteral("CREATE PROCEDURE p() SELECT 1;"
                                         "CREATE FUNCTION f() RETURNS INT RETURN 2"))),
            "");
  for (bool useIS : {false, true}) {
    auto source = ConnectedModel(server, scratch.Name(), useIS);
    source->Procedures()->Refresh();
    source->Functions()->Refresh();
    auto copyTo = ConnectedModel(server, target.Name(), useIS);
    copyTo->Procedures()->Refresh();
    copyTo->Functions()->Refresh();
    const QString sessionMode = SessionMode(*copyTo);
    const QString stored = StoredModes(*copyTo, target.Name());
    struct TCase {
      const char *What;
      TMyStoredObject *Copy;
      TMyStoredObject *Source;
    };
    const TCase cases[] = {
        {"a name the database has",
         qobject_cast<TMyStoredObject *>(copyTo->Procedures()->Add()),
         source->Procedures()->FindByName(QStringLiteral("p"))},
        {"a body the server refuses",
         qobject_cast<TMyStoredObject *>(copyTo->Functions()->Add()),
         source->Functions()->FindByName(QStringLiteral("f"))},
    };
    for (const TCase &c : cases) {
      ASSERT_TRUE(c.Copy && c.Source) << c.What;
      c.Copy->Assign(c.Source);
      if (qobject_cast<TMyFunction *>(c.Copy)) {
        c.Copy->SetName(QStringLiteral("g"));
        c.Copy->SetBody(QStringLiteral("RETURN x +"));
      }
      ASSERT_TRUE(c.Copy->SqlMode().has_value()) << c.What;
      ASSERT_NE(S(*c.Copy->SqlMode()), S(sessionMode)) << c.What;
      EXPECT_THROW(c.Copy->Commit(), Exception) << c.What << " " << S(c.Copy->Script());
      EXPECT_EQ(S(SessionMode(*copyTo)), S(sessionMode)) << c.What << " " << useIS;
      EXPECT_EQ(S(StoredModes(*copyTo, target.Name())), S(stored)) << c.What;
    }
  }
}

TEST(StoredProgramSqlMode, CopiesIntoAnotherDatabaseKeepTheMode) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScratchDatabase target(server);
  MakeTraditionalObjects(scratch);
  ASSERT_EQ(S(target.Exec(QStringLiteral("CREATE TABLE t (a INT, b VARCHAR(40))"))), "");
  for (bool useIS : {false, true}) {
    auto source = ConnectedModel(server, scratch.Name(), useIS);
    source->Procedures()->Refresh();
    source->Events()->Refresh();
    auto copyTo = ConnectedModel(server, target.Name(), useIS);
    copyTo->Procedures()->Refresh();
    copyTo->Events()->Refresh();
    auto *p = qobject_cast<TMyProcedure *>(copyTo->Procedures()->Add());
    p->Assign(source->Procedures()->FindByName(QStringLiteral("p")));
    ASSERT_NO_THROW(p->Commit()) << S(p->Script());
    auto *e = qobject_cast<TMyEvent *>(copyTo->Events()->Add());
    e->Assign(source->Events()->FindByName(QStringLiteral("e")));
    ASSERT_NO_THROW(e->Commit()) << S(e->Script());
    TMyTrigger *trg = TriggerOf(*source, QStringLiteral("t"), QStringLiteral("trg"));
    ASSERT_NE(trg, nullptr);
    copyTo->Tables()->Refresh();
    auto *copy = qobject_cast<TMyTrigger *>(
        copyTo->Tables()->FindByName(QStringLiteral("t"))->Triggers()->Add());
    copy->Assign(trg);
    ASSERT_NO_THROW(copy->Commit()) << S(copy->Script());

    QString expected = StoredModes(*source, scratch.Name());
    expected.remove(QRegularExpression(QStringLiteral("function f=[^\n]*\n")));
    EXPECT_EQ(S(StoredModes(*copyTo, target.Name())), S(expected)) << useIS;
    ASSERT_EQ(S(target.Exec(QStringLiteral("DROP PROCEDURE p; DROP EVENT e; DROP TRIGGER trg"))),
              "");
  }
}

// Under NO_BACKSLASH_ESCAPES a backslash in a literal is a character of its
// own; the routine re-created under another mode would return other text.
TEST(StoredProgramSqlMode, ABodyAndCommentWithBackslashesSurviveUnderNoBackslashEscapes) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(QStringLiteral(
                "SET sql_mode = 'NO_BACKSLASH_ESCAPES';"
                "CREATE FUNCTION fn() RETURNS VARCHAR(20) DETERMINISTIC COMMENT 'it''s C:\\dir' "
                "RETURN 'C:\\temp'"))),
            "");
  for (bool useIS : {false, true}) {
    auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Functions, useIS);
    TMyFunction *f = db->Functions()->FindByName(QStringLiteral("fn"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(S(f->Comment()), "it's C:\\dir");
    f->SetBody(QStringLiteral("RETURN CONCAT('C:\\temp', '')"));
    ASSERT_NO_THROW(f->Commit()) << S(f->Script());
    const TMyRows rows = db->ReadRows(QStringLiteral("SELECT fn()"));
    EXPECT_EQ(S(rows.Rows.value(0).value(0)), "C:\\temp") << useIS;
    auto fresh = FreshModel(server, scratch.Name(), &TMyDatabase::Functions, useIS);
    TMyFunction *r = fresh->Functions()->FindByName(QStringLiteral("fn"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(S(r->Comment()), "it's C:\\dir") << useIS;
    EXPECT_EQ(S(r->SqlMode().value_or(QString())), "NO_BACKSLASH_ESCAPES");
    // its definition, unchanged, run into another database gives the same
    // comment (the server's own text doubles the backslash under the mode)
    ScratchDatabase other(server);
    auto copyTo = ConnectedModel(server, other.Name(), useIS);
    ASSERT_NO_THROW(copyTo->ExecuteBatch(r->GetDelimitedDefinition()))
        << S(r->GetDelimitedDefinition());
    auto copied = FreshModel(server, other.Name(), &TMyDatabase::Functions, useIS);
    TMyFunction *c = copied->Functions()->FindByName(QStringLiteral("fn"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(S(c->Comment()), "it's C:\\dir") << useIS;
    EXPECT_EQ(S(copied->ReadRows(QStringLiteral("SELECT fn()")).Rows.value(0).value(0)),
              "C:\\temp");
  }
}

// What a generated script holds, to the byte: the switch to the object's
// mode, the object's text escaped for that mode, and the way back.
TEST(StoredProgramSqlMode, GeneratedScriptsCarryTheModeByteForByte) {
  auto db = OfflineDatabase(TMyServerType::mystMariaDB, 101106);
  const QString mode = QStringLiteral("NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES");
  const QString on = QStringLiteral("SET @saved_sql_mode = @@SESSION.sql_mode;\nSET SESSION "
                                    "sql_mode = 'NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES';\n");
  const QString off = QStringLiteral("\nSET SESSION sql_mode = @saved_sql_mode;");

  auto *p = qobject_cast<TMyProcedure *>(db->Procedures()->TCollection::Add());
  p->BeginLoading();
  p->SetName(QStringLiteral("p"));
  p->SetCreateText(QStringLiteral("CREATE PROCEDURE `p`()\nSELECT 'a\\b'"));
  p->SetComment(QStringLiteral("it's \\"));
  p->SetSqlMode(mode);
  p->EndLoading();
  EXPECT_FALSE(p->Modified());
  // the server's text would escape the comment's backslash for the other
  // mode: the definition is written from the parts
  EXPECT_EQ(S(p->GetDelimitedDefinition()),
            S(on +
              QStringLiteral("DELIMITER $$\nCREATE PROCEDURE `p`()\nCOMMENT 'it''s \\'\n"
                             "NOT DETERMINISTIC\nSELECT 'a\\b'$$\nDELIMITER ;") +
              off));
  // without a backslash in the comment it is the server's text
  p->BeginLoading();
  p->SetComment(QStringLiteral("it's"));
  p->EndLoading();
  EXPECT_EQ(S(p->GetDelimitedDefinition()),
            S(on +
              QStringLiteral("DELIMITER $$\nCREATE PROCEDURE `p`()\nSELECT 'a\\b'$$\n"
                             "DELIMITER ;") +
              off));
  p->BeginLoading();
  p->SetComment(QStringLiteral("it's \\"));
  p->EndLoading();

  auto other = OfflineDatabase(TMyServerType::mystMariaDB, 101106, QStringLiteral("other"));
  auto *copy = qobject_cast<TMyProcedure *>(other->Procedures()->Add());
  copy->Assign(p);
  // the comment is escaped for NO_BACKSLASH_ESCAPES: the backslash stays single
  EXPECT_EQ(S(copy->Script()),
            S(on +
              QStringLiteral("DELIMITER $$\nCREATE PROCEDURE `p`()\nCOMMENT 'it''s \\'\n"
                             "NOT DETERMINISTIC\nSELECT 'a\\b'$$\nDELIMITER ;") +
              off));

  // a characteristic is changed by ALTER, which keeps the stored mode and
  // runs under the session's
  p->SetComment(QStringLiteral("new \\"));
  EXPECT_EQ(S(p->Script()), "ALTER PROCEDURE `p` COMMENT 'new \\\\';");
  p->Rollback();
  // a new mode needs the routine created again: MariaDB replaces it in one
  // statement under that mode
  p->SetSqlMode(QStringLiteral("ANSI_QUOTES"));
  EXPECT_TRUE(p->ModifyList().ActionExists(macHardModify));
  EXPECT_NE(S(p->Script()).find("SET SESSION sql_mode = 'ANSI_QUOTES';\nDELIMITER $$\n"
                                "CREATE OR REPLACE PROCEDURE `p`()"),
            std::string::npos)
      << S(p->Script());
  p->Rollback();
  EXPECT_EQ(S(p->SqlMode().value_or(QString())), S(mode));

  // a table's definition with its triggers, each under its own mode
  auto *t = qobject_cast<TMyTable *>(db->Tables()->TCollection::Add());
  t->BeginLoading();
  t->SetName(QStringLiteral("t"));
  t->EndLoading();
  auto *trg = qobject_cast<TMyTrigger *>(t->Triggers()->TCollection::Add());
  trg->BeginLoading();
  trg->SetName(QStringLiteral("trg"));
  trg->SetCreateText(
      QStringLiteral("CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW SET @a = 1"));
  trg->SetSqlMode(mode);
  trg->EndLoading();
  t->SetDefinitionType(mtdtTable | mtdtTriggers);
  const QString withTriggers = t->Definition();
  EXPECT_TRUE(withTriggers.endsWith(on + QStringLiteral("DELIMITER $$\n") + trg->CreateText() +
                                    QStringLiteral("$$\nDELIMITER ;") + off))
      << S(withTriggers);

  // a new object runs under the session's mode
  auto *fresh = qobject_cast<TMyProcedure *>(db->Procedures()->Add());
  fresh->SetName(QStringLiteral("n"));
  fresh->SetBody(QStringLiteral("SELECT 1"));
  EXPECT_EQ(S(fresh->Script()).find("sql_mode"), std::string::npos);
}

// INFORMATION_SCHEMA's VIEW_DEFINITION drops the character-set introducers
// of literals; the body comes from SHOW CREATE VIEW on that path as well.
TEST(StoredProgramSqlMode, AViewBodyKeepsItsCharacterSetIntroducersOnEitherPath) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE VIEW v AS SELECT _latin1'x' AS a, "
                                          "CONCAT(_utf8mb3' ', 'y') AS b"))),
            "");
  QString bodies[2];
  for (bool useIS : {false, true}) {
    auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Views, useIS);
    TMyView *v = db->Views()->FindByName(QStringLiteral("v"));
    ASSERT_NE(v, nullptr);
    bodies[useIS] = v->Body();
    EXPECT_TRUE(v->Body().contains(QLatin1String("_latin1'x'"))) << S(v->Body());
    EXPECT_TRUE(v->Body().contains(QLatin1String("_utf8mb3' '"))) << S(v->Body());
    // written back by ALTER, the view still returns its latin1 literal
    v->SetSQLSecurity(useIS ? mysDefiner : mysInvoker);
    ASSERT_NO_THROW(v->Commit()) << S(v->Script());
    EXPECT_EQ(S(db->ReadRows(QStringLiteral("SELECT CHARSET(a) FROM v")).Rows.value(0).value(0)),
              "latin1")
        << useIS;
  }
  EXPECT_EQ(S(bodies[1]), S(bodies[0]));
}

namespace {

// A server whose sessions take a backslash as an ordinary character.
tessaly::test::PrivateMariaDb &NoBackslashEscapesServer() {
  static tessaly::test::PrivateMariaDb server({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  return server;
}

} // namespace

// The server writes an ENUM's or SET's values with backslash escapes in any
// sql_mode; where the session takes backslashes as characters, a column
// changed in the model (its comment, then its name) keeps its values, on
// either loading path, and the list reads in the session's notation.
TEST(StoredProgramSqlMode, EnumAndSetValuesSurviveAChangedColumnUnderNoBackslashEscapes) {
  tessaly::test::PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << S(own.Error());
  const MySqlServer &server = own.Server();
  const QString values = QStringLiteral("'C:\\dir','it''s','q\"'");
  const QString types = QStringLiteral("enum(%1)|set(%1)").arg(values);
  for (bool useIS : {false, true}) {
    ScratchDatabase scratch(server);
    ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE t (e ENUM(%1) DEFAULT 'C:\\dir', "
                                            "s SET(%1) DEFAULT 'it''s')")
                                 .arg(values))),
              "");
    auto db = FreshModel(server, scratch.Name(), &TMyDatabase::Tables, useIS);
    TMyTable *t = db->Tables()->FindByName(QStringLiteral("t"));
    ASSERT_NE(t, nullptr);
    for (const char *name : {"e", "s"}) {
      TMyField *f = t->Fields()->FindByName(QLatin1String(name));
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(S(f->PureValues()), S(values)) << name << useIS;
      f->SetComment(QStringLiteral("changed"));
      ASSERT_NO_THROW(f->Commit()) << S(f->Script());
      f = t->Fields()->FindByName(QLatin1String(name));
      ASSERT_NE(f, nullptr);
      f->SetName(f->Name() + QLatin1Char('2'));
      ASSERT_NO_THROW(f->Commit()) << S(f->Script());
    }
    TMyRows rows = db->ReadRows(
        QStringLiteral("SELECT GROUP_CONCAT(COLUMN_TYPE ORDER BY COLUMN_NAME SEPARATOR '|'), "
                       "GROUP_CONCAT(COLUMN_DEFAULT ORDER BY COLUMN_NAME SEPARATOR '|') "
                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"));
    // the server's own notation: each backslash doubled
    EXPECT_EQ(S(rows.Rows.value(0).value(0)), S(QString(types).replace("\\", "\\\\"))) << useIS;
    EXPECT_EQ(S(rows.Rows.value(0).value(1)), "'C:\\\\dir'|'it''s'") << useIS;
  }
}

// What the server prints of a view's body and of a table's CHECK and
// generation expressions has its literals with backslash escapes in any
// sql_mode: where the session takes backslashes as characters, the view
// changed in the model and the definitions of both, run in another
// database, make the same objects, on either loading path.
TEST(StoredProgramSqlMode, ViewBodiesAndTableExpressionsKeepTheirBackslashesInDefinitions) {
  tessaly::test::PrivateMariaDb &own = NoBackslashEscapesServer();
  ASSERT_TRUE(own.Running()) << S(own.Error());
  const MySqlServer &server = own.Server();
  const QString showTable = QStringLiteral("SHOW CREATE TABLE t");
  const QString showView = QStringLiteral("SELECT VIEW_DEFINITION FROM information_schema.VIEWS "
                                          "WHERE TABLE_SCHEMA = DATABASE()");
  for (bool useIS : {false, true}) {
    ScratchDatabase scratch(server);
    ASSERT_EQ(
        S(scratch.Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(20) CHECK (a <> 'C:\\a'), "
                                      "g VARCHAR(30) AS (CONCAT(a, 'C:\\g')) VIRTUAL, "
                                      "CONSTRAINT ck CHECK (a NOT LIKE 'x\\y%'));"
                                      "CREATE VIEW v AS SELECT 'C:\\dir' AS d, 'it''s' AS q"))),
        "");
    auto db = ConnectedModel(server, scratch.Name(), useIS);
    db->Tables()->Refresh();
    db->Views()->Refresh();
    TMyTable *t = db->Tables()->FindByName(QStringLiteral("t"));
    TMyView *v = db->Views()->FindByName(QStringLiteral("v"));
    ASSERT_TRUE(t && v);
    ScratchDatabase other(server);
    auto copyTo = ConnectedModel(server, other.Name(), useIS);
    ASSERT_NO_THROW(copyTo->ExecuteBatch(t->GetDelimitedDefinition()))
        << S(t->GetDelimitedDefinition());
    ASSERT_NO_THROW(copyTo->ExecuteBatch(v->GetDelimitedDefinition()))
        << S(v->GetDelimitedDefinition());
    EXPECT_EQ(S(copyTo->ReadRows(showTable).Rows.value(0).value(1)),
              S(db->ReadRows(showTable).Rows.value(0).value(1)))
        << useIS;
    EXPECT_EQ(S(copyTo->ReadRows(showView).Rows.value(0).value(0)),
              S(db->ReadRows(showView).Rows.value(0).value(0)))
        << useIS;
    EXPECT_EQ(
        S(copyTo->ReadRows(QStringLiteral("SELECT CONCAT(d, q) FROM v")).Rows.value(0).value(0)),
        "C:\\dirit's")
        << useIS;
    // columns changed in place keep their CHECK and generation expressions
    const QString checks = QStringLiteral(
        "SELECT GROUP_CONCAT(CHECK_CLAUSE ORDER BY CONSTRAINT_NAME SEPARATOR '|'), "
        "(SELECT GENERATION_EXPRESSION FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
        "DATABASE() AND COLUMN_NAME = 'g') FROM information_schema.CHECK_CONSTRAINTS "
        "WHERE CONSTRAINT_SCHEMA = DATABASE()");
    const QStringList before = db->ReadRows(checks).Rows.value(0);
    for (const char *name : {"a", "g"}) {
      TMyField *f = t->Fields()->FindByName(QLatin1String(name));
      ASSERT_NE(f, nullptr);
      f->SetComment(QStringLiteral("changed"));
      ASSERT_NO_THROW(f->Commit()) << S(f->Script());
    }
    EXPECT_EQ(db->ReadRows(checks).Rows.value(0), before) << useIS;
    EXPECT_EQ(before.size(), 2);
    v->SetSQLSecurity(mysInvoker);
    ASSERT_NO_THROW(v->Commit()) << S(v->Script());
    EXPECT_EQ(S(db->ReadRows(QStringLiteral("SELECT CONCAT(d, q) FROM v")).Rows.value(0).value(0)),
              "C:\\dirit's")
        << useIS;
  }
}

// The definition a session under ANSI_QUOTES reads, with its names in double
// quotes, is taken with them in backquotes; texts, names already in
// backquotes and a definition of another session stay as they are.
TEST(CreateTextInBackquotes, NamesInDoubleQuotesBecomeBackquotedAndTextsStay) {
  struct TCase {
    const char *Server;
    const char *Model;
  } cases[] = {
      {"CREATE TABLE \"t\" (\n  \"a\" int(11) DEFAULT 'x\"y'\n)",
       "CREATE TABLE `t` (\n  `a` int(11) DEFAULT 'x\"y'\n)"},
      {"CREATE TABLE \"a \"\"b\"\"`c\" (\n  \"d\" int CHECK (\"d\" <> 'it''s \\' \"q\"')\n)",
       "CREATE TABLE `a \"b\"``c` (\n  `d` int CHECK (`d` <> 'it''s \\' \"q\"')\n)"},
      {"CREATE TABLE \"t\" (\n  \"e\" enum('\\\\','\"') COMMENT 'a\\\\'\n)",
       "CREATE TABLE `t` (\n  `e` enum('\\\\','\"') COMMENT 'a\\\\'\n)"},
      {"CREATE TABLE `t` (\n  `a` varchar(3) DEFAULT '\"'\n)",
       "CREATE TABLE `t` (\n  `a` varchar(3) DEFAULT '\"'\n)"},
      {"CREATE TABLE t (\n  a varchar(3) DEFAULT '\"'\n)",
       "CREATE TABLE t (\n  a varchar(3) DEFAULT '\"'\n)"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(MyCreateTextInBackquotes(QString::fromUtf8(c.Server)).toStdString(), c.Model)
        << c.Server;
}
