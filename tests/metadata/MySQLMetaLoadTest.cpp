/*
 * Loads MariaDB schemas into TMyDatabase and TMyHost models and compares the result with what was
 * created by SQL. Most live tests run once through SHOW and once through INFORMATION_SCHEMA,
 * chosen by useIS, because both paths must build the same model. The text helpers and Dump turn
 * loaded objects into plain lines, so that two paths, or a full and a single refresh, can be
 * compared as strings. Objects live in a ScratchDatabase, and tests that add a user, a role or a
 * function row remove it with a small local guard. Connection rules, statement counts and foreign
 * key parsing are checked as well, the last partly without a server.
 */
#include "metadata/MySQLMeta.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"

#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>

#include <functional>

using mysqlmeta_test::S;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// The order follows the table below and not the bit values, so a set of flags has just one
// spelling, for example "ai,nn,pk" for an auto-increment primary key.
QString FlagsText(TMyFieldFlags f) {
  QStringList out;
  const std::pair<TMyFieldFlag, const char *> names[] = {
      {myffAutoIncrement, "ai"}, {myffBinary, "bin"}, {myffNotNull, "nn"}, {myffUnsigned, "un"},
      {myffZeroFill, "zf"},      {myffPriKey, "pk"},  {myffUnique, "uq"}};
  for (const auto &[flag, name] : names)
    if (f & flag)
      out << QLatin1String(name);
  return out.join(QLatin1Char(','));
}

// Puts a column on one line: name, type word, full type, size and precision, values, flags,
// default, collation, comment, and how it is generated. A decimal(10,2) unsigned column gives
// "DECIMAL|decimal(10,2) unsigned|10,2||un".
QString FieldText(const TMyField *f) {
  QString def = f->DefaultValue();
  // A default of NULL is stored as a marker. It gets a visible text here so that it differs from a
  // column with no default, which stays empty.
  if (def == TMyField::DefaultNullMarker())
    def = QStringLiteral("<NULL>");
  // Each call fills the lowest places still open, so the order of the chained calls has to follow
  // the numbering.
  return QStringLiteral("%1|%2|%3|%4,%5|%6|%7|%8|%9|%10|%11|%12")
             .arg(f->Name(), f->TypeAsString(), f->TypeAsIs())
             .arg(f->Size())
             .arg(f->Precision())
             .arg(f->Values(), FlagsText(f->Flags()), def, f->Collation(), f->Comment(),
                  TMyField::GetGeneratedFieldTypeAsString(f->GeneratedType()),
                  f->GeneratedExpression()) +
         (f->OnUpdateCurrentTimestamp() ? QStringLiteral("|on update") : QString());
}

// A plain index has an empty type and an empty method, as in "kind price|||kind, price|"; the last
// part is filled for the primary key alone.
QString IndexText(const TMyIndex *i) {
  return QStringLiteral("%1|%2|%3|%4|%5")
      .arg(i->Name(), TMyIndex::GetIndexTypeAsString(i->IndexType()),
           TMyIndex::GetIndexUsingAsString(i->IndexUsing()), i->GetPartsCommaText(),
           i->Primary() ? QStringLiteral("primary") : QString());
}

// The name of the table is part of the text, so a trigger attached to the wrong table shows up as
// a difference.
QString TriggerText(const TMyTrigger *t) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
      .arg(t->Name(), TMyTrigger::GetTriggerTypeAsString(t->TrigType()),
           TMyTrigger::GetTriggerEventAsString(t->Event()), t->TableName(), t->Definer(), t->Body(),
           t->Definition());
}

// Every loaded value that does not change with the server's statistics.
QStringList Dump(TMyDatabase &db) {
  // Lines follow the order of the model's lists, so two dumps are equal only if the objects also
  // come in the same order.
  QStringList out;
  for (int t = 0; t < db.Tables()->Count(); ++t) {
    TMyTable *table = db.Tables()->GetItems(t);
    out << QStringLiteral("table %1|%2|%3|%4|%5|broken=%6")
               .arg(table->Name(), table->TypeAsString(), table->Comment(),
                    table->Options().Collation, table->Options().RowFormat)
               .arg(table->Broken());
    // The full CREATE text is included, which also catches differences in options that have no
    // line of their own.
    out << QStringLiteral("  definition %1").arg(table->Definition());
    for (int f = 0; f < table->Fields()->Count(); ++f)
      out << QStringLiteral("  field ") + FieldText(table->Fields()->GetItems(f));
    for (int i = 0; i < table->Indices()->Count(); ++i)
      out << QStringLiteral("  index ") + IndexText(table->Indices()->GetItems(i));
    for (int i = 0; i < table->Triggers()->Count(); ++i)
      out << QStringLiteral("  trigger ") + TriggerText(table->Triggers()->GetItems(i));
  }
  for (int v = 0; v < db.Views()->Count(); ++v) {
    TMyView *view = db.Views()->GetItems(v);
    out << QStringLiteral("view %1|%2|%3|%4|%5|%6")
               .arg(view->Name(), TMyView::GetAlgorithmTypeAsString(view->AlgorithmType()),
                    view->Definer(), TMyStoredObject::GetSQLSecurityAsString(view->SQLSecurity()))
               .arg(view->Updatable())
               .arg(view->Broken());
    for (int f = 0; f < view->Fields()->Count(); ++f)
      out << QStringLiteral("  field ") + FieldText(view->Fields()->GetItems(f));
  }
  // Takes the common base type, so procedures and functions are written by the same code. The
  // denied flag is included because the two paths might learn of it in different ways.
  auto routine = [&](TMyStoredObject *r) {
    out << QStringLiteral("routine %1|%2|%3|%4|%5|%6|%7|%8")
               .arg(r->Name(), r->Definer(),
                    TMyStoredObject::GetSQLSecurityAsString(r->SQLSecurity()))
               .arg(r->Deterministic())
               .arg(r->SQLDataAccess(), r->Comment())
               .arg(r->AccessDeniedToMetadata())
               .arg(r->Definition());
  };
  // The schedule and the remaining properties use two templates, each counting its places from
  // one, and are joined only after both are filled.
  for (int e = 0; e < db.Events()->Count(); ++e) {
    TMyEvent *ev = db.Events()->GetItems(e);
    out << QStringLiteral("event %1|%2|%3|%4 %5|%6|%7|%8|%9")
                   .arg(ev->Name(), ev->Definer())
                   .arg(ev->EventType())
                   .arg(ev->ExecuteAt(), ev->IntervalValue(),
                        TMyEvent::GetEventIntervalAsString(ev->Interval()), ev->Starts(),
                        ev->Ends(), ev->Body()) +
               QStringLiteral("|%1|%2|%3|%4")
                   .arg(ev->Enabled())
                   .arg(ev->Preserve())
                   .arg(ev->Comment(), ev->Definition());
  }
  for (int p = 0; p < db.Procedures()->Count(); ++p)
    routine(db.Procedures()->GetItems(p));
  for (int f = 0; f < db.Functions()->Count(); ++f)
    routine(db.Functions()->GetItems(f));
  return out;
}

// value() yields an empty string when there is no row, where indexing would be out of range. The
// callers compare the result with definers, so it has the form user@host.
QString CurrentUser(TMyDatabase &db) {
  return db.ReadRows(MyCurrentUserSql()).Rows.value(0).value(0);
}

} // namespace

// The server's own answers, read through the same session, are the reference for what the model
// stored when it connected.
TEST(MySQLMetaConnect, ConnectsWithItsOwnSessionAndReadsServerInfo) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name());
  ASSERT_TRUE(db->Active());
  EXPECT_EQ(db->ServerInfo().ServerType, TMyServerType::mystMariaDB);
  EXPECT_GE(db->ServerVersion(), 100000);
  EXPECT_TRUE(db->ServerString().contains(QLatin1String("MariaDB")));
  // Asking for the session variables by SQL avoids fixed expectations that would depend on how the
  // server is set up.
  const TMyRows version = db->ReadRows("SELECT @@version, @@wait_timeout, @@character_set_results");
  EXPECT_EQ(S(db->ServerString()), S(version.Rows[0][0]));
  EXPECT_EQ(db->ConnectionWaitTimeout(), version.Rows[0][1].toInt());
  EXPECT_EQ(S(db->ServerInfo().ResultCharset), S(version.Rows[0][2]));
  EXPECT_FALSE(db->IsSSLConnect());
  EXPECT_EQ(db->SupportedFeatures()->ServerVersion(), db->ServerVersion());
  EXPECT_EQ(db->SupportedFeatures()->ServerType(), TMyServerType::mystMariaDB);
  // The database's transaction does not commit by itself; reconnection is on.
  EXPECT_FALSE(db->Session().AutoCommit());
  EXPECT_TRUE(db->Session().Reconnect());
  EXPECT_EQ(S(db->ReadRows("SELECT DATABASE()").Rows.value(0).value(0)), S(scratch.Name()));
  // A second model opens a session of its own.
  auto other = mysqlmeta_test::ConnectedModel(server, scratch.Name());
  // Different thread ids show that the models do not share a connection, so closing one cannot end
  // the other.
  EXPECT_NE(db->Session().ThreadId(), other->Session().ThreadId());
  db->Disconnect();
  EXPECT_FALSE(db->Active());
  // Reading after Disconnect must fail even though automatic reconnection is on; an explicit
  // disconnect is not undone by the next statement.
  EXPECT_THROW(db->ReadRows("SELECT 1"), EMetaError);
}

// A direct connection would succeed here, so the exceptions show that the model gives up instead
// of going round the tunnel.
TEST(MySQLMetaConnect, TunnelledRegistrationNeverFallsBackToADirectConnection) {
  TESSALY_REQUIRE_MYSQL(server);
  // the server itself is reachable directly; the tunnel to it is not
  auto db = mysqlmeta_test::ModelFor(server, QString(), false);
  db->SetAlias("remote shop");
  db->SetSSHEnabled(true);
  db->SetSSHHost("127.0.0.1");
  // No tunnel service is expected on this port, which makes the tunnel fail while the database
  // server keeps running.
  db->SetSSHPort(1);
  EXPECT_THROW(db->Connect(), Exception);
  EXPECT_FALSE(db->Active());
  // SSH stays switched on, so the second attempt runs with both kinds of tunnel set.
  db->SetHttpProxyEnable(true);
  db->SetHttpProxy("http://127.0.0.1:1/vantixproxy.php");
  EXPECT_THROW(db->Connect(), Exception);
  EXPECT_FALSE(db->Active());
}

// Covers the four outcomes in turn: no hook, a hook that supplies a login, a hook that cancels,
// and no prompt at all.
TEST(MySQLMetaConnect, LoginPromptGoesThroughTheHook) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = mysqlmeta_test::ModelFor(server, scratch.Name(), false);
  // The stored password is wrong on purpose: a successful connect further down can then only come
  // from the values that the hook filled in.
  db->SetPassword("wrong");
  db->SetLoginPrompt(true);
  // A prompt is wanted but nobody can answer it, which counts as a cancelled login and not as a
  // server error.
  SetDatabaseLoginPromptHook(nullptr);
  EXPECT_THROW(db->Connect(), EAbort);
  EXPECT_FALSE(db->Active());
  int asked = 0;
  // The hook is set globally and this one captures locals by reference, so it must be replaced
  // before the test ends. It changes login and password in place, and returning true lets the
  // connection go on.
  SetDatabaseLoginPromptHook([&](TMetaDatabase *d, QString &login, QString &password) {
    ++asked;
    EXPECT_EQ(d, db.get());
    login = server.User;
    password = server.Password;
    return true;
  });
  EXPECT_TRUE(db->Connect());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(db->Active());
  db->Disconnect();
  // Returning false means that the user cancelled, which reaches the caller as EAbort.
  SetDatabaseLoginPromptHook([](TMetaDatabase *, QString &, QString &) { return false; });
  EXPECT_THROW(db->Connect(), EAbort);
  // Clears the global hook so that later tests do not inherit it.
  SetDatabaseLoginPromptHook(nullptr);
  // A wrong password is the server's error, and nothing stays open.
  db->SetLoginPrompt(false);
  db->SetPassword("wrong");
  // The text of the error matters here, so the exception is caught by hand; the failure line is
  // reached only if Connect returns normally.
  try {
    db->Connect();
    ADD_FAILURE() << "connected with a wrong password";
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().startsWith("ERROR 1045 (28000)")) << S(e.Message());
  }
  EXPECT_FALSE(db->Active());
}

// Loads the fixture schema on each path, checks the values against literals, then compares the
// dumps of the two passes. The literals find an error that both paths share, the dumps a
// difference that no literal covers.
TEST(MySQLMetaLoad, LoadsTheSchemaAlikeOnBothPaths) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  mysqlmeta_test::LoadFixture(scratch, QStringLiteral("mysqlmeta_schema.sql"));
  // A fatal assertion inside LoadFixture ends only that function, so the test has to stop itself
  // here.
  if (HasFatalFailure())
    return;
  // Indexed by useIS: element 0 holds the SHOW dump and element 1 the INFORMATION_SCHEMA dump.
  QStringList dumps[2];
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name(), useIS);
    db->Refresh();
    const QString definer = CurrentUser(*db);

    ASSERT_EQ(db->Tables()->Count(), 4); // the sequence is not a table
    // The order is that of the character codes: X comes before the underscore, and Cyrillic
    // letters come after the Latin ones.
    EXPECT_EQ(S(db->Tables()->GetItems(0)->Name()), "cust`omer #1");
    EXPECT_EQ(S(db->Tables()->GetItems(1)->Name()), "myXtable");
    EXPECT_EQ(S(db->Tables()->GetItems(2)->Name()), "my_table");
    EXPECT_EQ(S(db->Tables()->GetItems(3)->Name()), "заказ");

    TMyTable *customer = db->Tables()->FindByName("cust`omer #1");
    ASSERT_NE(customer, nullptr);
    EXPECT_FALSE(customer->Broken());
    EXPECT_EQ(customer->TableType(), TMyTableType::myttInnoDB);
    EXPECT_EQ(S(customer->Comment()), "customers");
    EXPECT_EQ(S(customer->Options().Collation), "utf8mb4_general_ci");
    EXPECT_TRUE(customer->Definition().startsWith("CREATE TABLE `cust``omer #1` ("));
    ASSERT_EQ(customer->Fields()->Count(), 9);
    // A size or precision that the type does not have is -1, so varchar(40) gives 40,-1 and text
    // gives -1,-1. Three defaults must stay apart: none is empty, NULL is <NULL>, and the empty
    // string is a pair of quotes.
    const char *const fields[] = {
        "id|INTEGER|int(11)|11,-1||ai,nn,pk||||NONE|",
        "naïve name|VARCHAR|varchar(40)|40,-1||nn,uq|''|utf8mb4_unicode_ci|it's a name|NONE|",
        "kind|ENUM|enum('a','b,c','d''e')|-1,-1|('a','b,c','d''e')||a|utf8mb4_general_ci||NONE|",
        "price|DECIMAL|decimal(10,2) unsigned|10,2||un|<NULL>|||NONE|",
        "quote|VARCHAR|varchar(10)|10,-1|||it's|utf8mb4_general_ci||NONE|",
        "note|TEXT|text|-1,-1|||<NULL>|utf8mb4_general_ci||NONE|",
        "created|TIMESTAMP|timestamp|-1,-1||nn|current_timestamp()|||NONE||on update",
        "doubled|DECIMAL|decimal(12,2)|12,2||||||VIRTUAL|`price` * 2",
        "stored|VARCHAR|varchar(12)|12,-1||||utf8mb4_general_ci||STORED|concat(`kind`,'!')",
    };
    // The count asserted above equals the length of the array, so neither side is read past its
    // end.
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(S(FieldText(customer->Fields()->GetItems(i))), fields[i]);
    ASSERT_EQ(customer->Indices()->Count(), 4);
    EXPECT_EQ(S(IndexText(customer->Indices()->FindByName("PRIMARY"))),
              "PRIMARY|UNIQUE||id|primary");
    // The prefix length of an indexed column stays with its name, here (10), or a recreated index
    // would cover the whole column.
    EXPECT_EQ(S(IndexText(customer->Indices()->FindByName("uq name"))),
              "uq name|UNIQUE||naïve name(10)|");
    EXPECT_EQ(S(IndexText(customer->Indices()->FindByName("kind price"))),
              "kind price|||kind, price|");
    EXPECT_EQ(S(IndexText(customer->Indices()->FindByName("ft note"))), "ft note|FULLTEXT||note|");
    // The lookup by columns must return the same object as the lookup by name, not a copy.
    EXPECT_EQ(customer->Indices()->FindByFieldNames({"kind", "price"}),
              customer->Indices()->FindByName("kind price"));

    ASSERT_EQ(customer->Triggers()->Count(), 1);
    // The definer occurs twice in different forms: plain as user@host in the property, and with
    // user and host quoted separately in the CREATE text. The name is therefore split at its first
    // @ to build the expected text.
    EXPECT_EQ(S(TriggerText(customer->Triggers()->GetItems(0))),
              S(QStringLiteral("trg #1|BEFORE|INSERT|cust`omer #1|%1|SET NEW.`quote` = 'x;y'|"
                               "CREATE DEFINER=%2 TRIGGER `trg #1` BEFORE INSERT ON "
                               "`cust``omer #1` FOR EACH ROW SET NEW.`quote` = 'x;y'")
                    .arg(definer, QuoteMySqlIdentifier(definer.section('@', 0, 0)) + "@" +
                                      QuoteMySqlIdentifier(definer.section('@', 1)))));

    TMyTable *order = db->Tables()->FindByName("заказ");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->TableType(), TMyTableType::myttMemory);
    ASSERT_EQ(order->Fields()->Count(), 2);
    EXPECT_EQ(S(FieldText(order->Fields()->GetItems(0))),
              "номер|BIGINT|bigint(20) unsigned|20,-1||nn,un||||NONE|");
    EXPECT_EQ(S(FieldText(order->Fields()->GetItems(1))), "flag|BIT|bit(3)|3,-1|||b'101'|||NONE|");
    // The index of this MEMORY table shows its method, HASH, while the type part stays empty
    // because the index is neither unique nor fulltext.
    EXPECT_EQ(S(IndexText(order->Indices()->GetItems(0))), "idx#1||HASH|номер|");
    ASSERT_EQ(order->Triggers()->Count(), 1);
    TMyTrigger *after = order->Triggers()->FindByName("после");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->TrigType(), TMyTriggerType::myttAfter);
    EXPECT_EQ(after->Event(), myteDelete);
    EXPECT_TRUE(after->Body().startsWith("BEGIN\n  DECLARE n INT;"));
    // The body must be the exact tail of the CREATE text, with nothing cut off or added at its
    // end.
    EXPECT_TRUE(after->Definition().endsWith(after->Body()));
    EXPECT_EQ(db->Tables()->FindByName("my_table")->Triggers()->Count(), 0);

    // The underscore in my_table matches any character in a LIKE pattern, so myXtable would match
    // as well. The two comments show whose status row was taken.
    EXPECT_EQ(S(db->Tables()->FindByName("my_table")->Comment()), "the real one");
    EXPECT_EQ(S(db->Tables()->FindByName("myXtable")->Comment()), "a LIKE match only");

    ASSERT_EQ(db->Views()->Count(), 2);
    TMyView *vw = db->Views()->FindByName("v w");
    ASSERT_NE(vw, nullptr);
    EXPECT_EQ(vw->AlgorithmType(), myvaMerge);
    EXPECT_EQ(vw->SQLSecurity(), mysInvoker);
    EXPECT_EQ(S(vw->Definer()), S(definer));
    EXPECT_TRUE(vw->Updatable());
    // The server returns a view in its own rewritten form, which starts with select in lower case.
    EXPECT_TRUE(vw->Body().startsWith("select "));
    ASSERT_EQ(vw->Fields()->Count(), 2);
    EXPECT_EQ(S(vw->Fields()->GetItems(1)->Name()), "n");
    TMyView *summary = db->Views()->FindByName("сводка");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->AlgorithmType(), myvaTempTable);
    EXPECT_EQ(summary->SQLSecurity(), mysDefiner);
    // A view with the TEMPTABLE algorithm cannot be updated, because its rows come from a
    // temporary copy.
    EXPECT_FALSE(summary->Updatable());

    ASSERT_EQ(db->Procedures()->Count(), 1);
    TMyProcedure *proc = db->Procedures()->GetItems(0);
    EXPECT_EQ(S(proc->Name()), "p#1");
    EXPECT_EQ(S(proc->Comment()), "three modes");
    EXPECT_EQ(proc->SQLSecurity(), mysInvoker);
    EXPECT_EQ(S(proc->SQLDataAccess()), "MODIFIES SQL DATA");
    EXPECT_FALSE(proc->Deterministic());
    EXPECT_FALSE(proc->AccessDeniedToMetadata());
    // The quoted text contains a semicolon, so a definition cut at the first semicolon would fail
    // here.
    EXPECT_TRUE(proc->Definition().contains("SET b = 'x;y';"));
    EXPECT_EQ(S(proc->Definer()), S(definer));
    ASSERT_EQ(db->Functions()->Count(), 1);
    TMyFunction *func = db->Functions()->GetItems(0);
    EXPECT_EQ(S(func->Name()), "f ünï");
    EXPECT_TRUE(func->Deterministic());
    EXPECT_EQ(S(func->SQLDataAccess()), "NO SQL");
    EXPECT_EQ(S(func->Comment()), "adds one");
    EXPECT_TRUE(func->Definition().contains("RETURN x + 1"));
    ASSERT_EQ(db->Events()->Count(), 2);
    TMyEvent *nightly = db->Events()->FindByName("ev 1");
    ASSERT_NE(nightly, nullptr);
    EXPECT_EQ(nightly->EventType(), myetRecurring);
    EXPECT_EQ(nightly->Interval(), myeiDay);
    EXPECT_EQ(mysqlmeta_test::EventText(*nightly),
              "every 1 DAY|2030-01-01 00:00:00||0|1|nightly|DELETE FROM `my_table`");
    EXPECT_EQ(S(nightly->Definer()), S(definer));
    EXPECT_TRUE(nightly->Definition().contains("ON SCHEDULE EVERY 1 DAY"));
    TMyEvent *once = db->Events()->FindByName("однажды");
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->EventType(), myetOneTime);
    EXPECT_EQ(S(once->ExecuteAt()), "2030-06-01 12:00:00");
    // A one-time event has no interval, which is shown as unknown rather than as some default
    // unit.
    EXPECT_EQ(once->Interval(), myeiUnknown);
    EXPECT_TRUE(once->Enabled());
    EXPECT_FALSE(once->Preserve());
    EXPECT_EQ(S(once->Body()), "SELECT 'a;b'");
    // Taken before the tables are refreshed one by one, as the reference both for that step and
    // for the comparison of the paths.
    dumps[useIS] = Dump(*db);
    // one table refreshed on its own reads what the refresh of all read
    for (int t = 0; t < db->Tables()->Count(); ++t)
      db->Tables()->GetItems(t)->Refresh();
    EXPECT_EQ(Dump(*db), dumps[useIS]);
  }
  // Checked first so that the loop can index both lists; going line by line then shows which
  // object differs.
  ASSERT_EQ(dumps[0].size(), dumps[1].size());
  for (int i = 0; i < dumps[0].size(); ++i)
    EXPECT_EQ(S(dumps[0][i]), S(dumps[1][i]));
}

// A refresh of every view, routine and event reads each database-wide list
// once for all of them (it read the list again for each object), on both
// paths; the objects still get their own rows.
TEST(MySQLMetaLoad, ObjectListsAreReadOncePerRefreshOfAllObjects) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Large enough to exceed the limits below if a list were read per object: at least 6 statements
  // against 4 on the SHOW path, and 6 lists plus 6 detail reads, 12 in all, against 10 on the
  // other.
  const int n = 6;
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE base (id INT)")), "");
  for (int i = 0; i < n; ++i) {
    const QString k = QString::number(i);
    // Each object carries its own number, so a mixed-up row is noticed: e3 has the comment e3 and
    // runs every 4 days. The events are disabled and start far ahead, so they do not touch the
    // table.
    for (const QString &sql :
         {"CREATE VIEW v" + k + " AS SELECT id + " + k + " AS x FROM base",
          "CREATE PROCEDURE p" + k + "() COMMENT 'p" + k + "' BEGIN END",
          "CREATE FUNCTION f" + k + "() RETURNS INT DETERMINISTIC RETURN " + k,
          "CREATE EVENT e" + k + " ON SCHEDULE EVERY " + QString::number(i + 1) +
              " DAY STARTS '2030-01-01' DISABLE COMMENT 'e" + k + "' DO DELETE FROM base"})
      ASSERT_EQ(S(scratch.Exec(sql)), "") << S(sql);
  }
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name(), useIS);
    // The session's count of SELECT statements (each list is one) and of
    // SHOW ... STATUS and SHOW EVENTS.
    auto counts = [&db] {
      // This statement is itself a SHOW STATUS, which none of the four counters includes, so
      // measuring does not change the result.
      const TMyRows rows = db->ReadRows(
          "SHOW SESSION STATUS WHERE Variable_name IN ('Com_select', "
          "'Com_show_procedure_status', 'Com_show_function_status', 'Com_show_events')");
      long total = 0;
      for (const QStringList &row : rows.Rows)
        total += row.value(1).toLong();
      return total;
    };
    // The callbacks hold db by reference and are used only within this pass, while the model is
    // alive.
    struct Case {
      const char *kind;
      std::function<void()> refresh;
    } cases[] = {
        {"views", [&] { db->Views()->Refresh(); }},
        {"procedures", [&] { db->Procedures()->Refresh(); }},
        {"functions", [&] { db->Functions()->Refresh(); }},
        {"events", [&] { db->Events()->Refresh(); }},
    };
    for (const Case &c : cases) {
      // The counters grow for as long as the session lives, so the cost of one refresh is the
      // difference between two readings.
      const long before = counts();
      c.refresh();
      const long d = counts() - before;
      // The INFORMATION_SCHEMA path reads each object's columns or
      // parameters with a SELECT of its own.
      EXPECT_LE(d, useIS ? n + 4 : 4) << c.kind;
    }
    // Reading a list once must not let objects share a row, so each one is compared with the
    // number it was created with.
    for (int i = 0; i < n; ++i) {
      const QString k = QString::number(i);
      TMyView *view = db->Views()->FindByName("v" + k);
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->Fields()->Count(), 1);
      EXPECT_FALSE(view->Broken());
      TMyProcedure *proc = db->Procedures()->FindByName("p" + k);
      ASSERT_NE(proc, nullptr);
      EXPECT_EQ(S(proc->Comment()), S("p" + k));
      TMyFunction *func = db->Functions()->FindByName("f" + k);
      ASSERT_NE(func, nullptr);
      EXPECT_TRUE(func->Deterministic());
      TMyEvent *event = db->Events()->FindByName("e" + k);
      ASSERT_NE(event, nullptr);
      EXPECT_EQ(S(event->IntervalValue()), S(QString::number(i + 1)));
      EXPECT_EQ(S(event->Comment()), S("e" + k));
    }
  }
}

// Names that are also LIKE patterns must get their own status row, in a refresh of one table as
// well as in a refresh of all.
TEST(MySQLMetaLoad, TableStatusIsTheTablesOwnRowNotALikeMatch) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // "_" and "%" in the name would match the other tables as LIKE wildcards.
  for (const char *sql : {"CREATE TABLE `a_c` (x INT) ENGINE=InnoDB COMMENT 'underscore'",
                          "CREATE TABLE `aXc` (x INT) ENGINE=MyISAM COMMENT 'letter'",
                          "CREATE TABLE `b%` (x INT) ENGINE=MyISAM COMMENT 'percent'",
                          "CREATE TABLE `b%%` (x INT) ENGINE=InnoDB COMMENT 'two percent'",
                          "CREATE TABLE `b\\` (x INT) ENGINE=Aria COMMENT 'backslash'"})
    ASSERT_EQ(S(scratch.Exec(sql)), "") << sql;
  for (bool useIS : {false, true}) {
    auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name(), useIS);
    // Loads the names alone; comment and engine are still missing and come from the separate
    // RefreshAppendix call for each table.
    db->Tables()->RefreshNames();
    ASSERT_EQ(db->Tables()->Count(), 5);
    const std::pair<const char *, const char *> expected[] = {{"a_c", "underscore"},
                                                              {"aXc", "letter"},
                                                              {"b%", "percent"},
                                                              {"b%%", "two percent"},
                                                              {"b\\", "backslash"}};
    for (const auto &[name, comment] : expected) {
      TMyTable *t = db->Tables()->FindByName(name);
      ASSERT_NE(t, nullptr) << name;
      t->RefreshAppendix();
      EXPECT_EQ(S(t->Comment()), comment) << name << (useIS ? " IS" : " SHOW");
    }
    // The engines differ between tables that could be confused, so the type is a second check that
    // the row is the right one.
    EXPECT_EQ(db->Tables()->FindByName("a_c")->TableType(), TMyTableType::myttInnoDB);
    EXPECT_EQ(db->Tables()->FindByName("b\\")->TableType(), TMyTableType::myttAria);
    // All tables' status in one statement lands on the right tables too.
    auto fresh = mysqlmeta_test::ConnectedModel(server, scratch.Name(), useIS);
    fresh->Tables()->RefreshBaseProperties();
    for (const auto &[name, comment] : expected)
      EXPECT_EQ(S(fresh->Tables()->FindByName(name)->Comment()), comment) << name;
    // A table dropped meanwhile is reported, not filled from another row.
    ASSERT_EQ(S(scratch.Exec(useIS ? "DROP TABLE `aXc`" : "SELECT 1")), "");
    if (useIS) {
      // The list has not been read again, so the lookup still finds the table; only reading its
      // status shows that it is gone.
      EXPECT_THROW(db->Tables()->FindByName("aXc")->RefreshAppendix(), EBrokenError);
    }
  }
}

// Uses an account that may run a procedure but not read its source, and expects the mark on that
// procedure alone.
TEST(MySQLMetaLoad, UnreadableRoutineIsMarkedAndTheRestLoads) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  mysqlmeta_test::LoadFixture(scratch, QStringLiteral("mysqlmeta_schema.sql"));
  if (HasFatalFailure())
    return;
  // At most 23 characters long, which stays below the 32 that MySQL allows for a user name.
  const QString user = QStringLiteral("rd_") + scratch.Name().right(20);
  const QString account = QuoteMySqlUserAtHost(user, QStringLiteral("%"));
  ASSERT_EQ(S(scratch.Exec("CREATE USER " + account + " IDENTIFIED BY 'pw-Read1'")), "");
  // Removes the account when the test ends, also after a failed assertion. It is declared after
  // scratch, so it runs while that connection still exists.
  struct Drop {
    const ScratchDatabase &s;
    QString a;
    ~Drop() { s.Exec("DROP USER IF EXISTS " + a); }
  } drop{scratch, account};
  ASSERT_EQ(S(scratch.Exec("GRANT SELECT, SHOW VIEW ON " + QuoteMySqlIdentifier(scratch.Name()) +
                           ".* TO " + account)),
            "");
  // The right to execute makes the procedure visible in the lists, while the text of its body
  // stays withheld.
  ASSERT_EQ(S(scratch.Exec("GRANT EXECUTE ON PROCEDURE " +
                           QuoteMySqlQualifiedName({scratch.Name(), "p#1"}) + " TO " + account)),
            "");
  for (bool useIS : {false, true}) {
    // The model is created unconnected because login and password have to be replaced before
    // Connect.
    auto db = mysqlmeta_test::ModelFor(server, scratch.Name(), useIS);
    db->SetLogin(user);
    db->SetPassword("pw-Read1");
    db->Connect();
    db->Refresh();
    ASSERT_EQ(db->Procedures()->Count(), 1);
    TMyProcedure *proc = db->Procedures()->GetItems(0);
    // The server lists the routine but keeps its body from this account.
    EXPECT_TRUE(proc->AccessDeniedToMetadata());
    // A withheld definition is null and flagged as denied. Broken stays false, which keeps a lack
    // of rights apart from a failed load.
    EXPECT_TRUE(proc->DefinitionIsNull());
    EXPECT_FALSE(proc->Broken());
    EXPECT_FALSE(proc->Definition().contains("SET b"));
    EXPECT_EQ(db->Tables()->Count(), 4);
    // the server's function table is not readable: no functions, no error
    EXPECT_EQ(db->UDFs()->Count(), 0);
    // The refusals above must not spread from single objects to the database.
    EXPECT_FALSE(db->Broken()) << S(db->BrokenReason());
    EXPECT_FALSE(db->Tables()->FindByName("my_table")->Broken());
    EXPECT_EQ(S(db->Tables()->FindByName("my_table")->Comment()), "the real one");
  }
}

// MariaDB keeps roles in the same table as users, so the list of accounts has to leave them out.
TEST(MySQLMetaHost, ListsDatabasesAndAccountsWithoutMariaDbRoles) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  const QString role = QStringLiteral("role_") + scratch.Name().right(20);
  ASSERT_EQ(S(scratch.Exec("CREATE ROLE " + QuoteMySqlIdentifier(role))), "");
  // Roles belong to the server and not to the scratch database, so dropping that database would
  // leave this one behind.
  struct Drop {
    const ScratchDatabase &s;
    QString r;
    ~Drop() { s.Exec("DROP ROLE IF EXISTS " + QuoteMySqlIdentifier(r)); }
  } drop{scratch, role};
  for (bool useIS : {false, true}) {
    TMyHost host;
    mysqlmeta_test::SetUpHost(host, server, server.User, server.Password);
    host.SetUseIStoRefreshMetadata(useIS);
    ASSERT_TRUE(host.Connect());
    EXPECT_EQ(host.ServerInfo().ServerType, TMyServerType::mystMariaDB);
    TStringList names;
    host.GetDatabaseNames(&names, {});
    EXPECT_GE(names.IndexOf(scratch.Name()), 0);
    EXPECT_GE(names.IndexOf("information_schema"), 0);
    const auto accounts = host.GetAccountNames();
    bool sawUser = false, sawRole = false;
    // Both flags gather over the whole list; finding the known user also rules out that the role
    // is missing only because the list is empty.
    for (const auto &[user, h] : accounts) {
      sawUser |= user == server.User;
      sawRole |= user == role;
    }
    EXPECT_TRUE(sawUser);
    EXPECT_FALSE(sawRole);
    // The role is in the server's user table all the same.
    EXPECT_EQ(
        host.ReadRows("SELECT User FROM mysql.user WHERE User = " + EscapeMySqlString(role, true))
            .Count(),
        1);
    host.Disconnect();
    EXPECT_FALSE(host.Active());
  }
}

// Compares the engine and collation lists with the server's own tables and between the two paths.
TEST(MySQLMetaLoad, EnginesAndCollationsOfTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // One table of a transactional engine and one of an engine without transactions, for the
  // TransactSafe checks below.
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `tx` (a INT) ENGINE=InnoDB")), "");
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `plain` (a INT) ENGINE=MyISAM")), "");
  QStringList seen[2];
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    auto db = mysqlmeta_test::ConnectedModel(server, scratch.Name(), useIS);
    const TMyRows engines = db->ReadRows("SELECT ENGINE, SUPPORT FROM information_schema.ENGINES "
                                         "WHERE SUPPORT = 'DEFAULT'");
    ASSERT_EQ(engines.Count(), 1);
    EXPECT_EQ(S(db->DefaultStorageEngine()), S(engines.Rows[0][0]));
    // Written in lower case on purpose: engine names are compared without regard to case.
    EXPECT_TRUE(db->IsEngineSupported("innodb"));
    EXPECT_TRUE(db->IsEngineSupported("MyISAM"));
    EXPECT_TRUE(db->IsEngineSupported("Aria"));
    EXPECT_FALSE(db->IsEngineSupported("NoSuchEngine"));
    EXPECT_TRUE(db->IsTransactSupported());
    db->Tables()->Refresh();
    EXPECT_TRUE(db->Tables()->FindByName("tx")->TransactSafe());
    EXPECT_FALSE(db->Tables()->FindByName("plain")->TransactSafe());

    TMyCollations &collations = db->Collations();
    EXPECT_EQ(S(collations.GetDefaultCollation("latin1")), "latin1_swedish_ci");
    EXPECT_EQ(S(collations.GetCharsetByCollation("utf8mb4_unicode_ci")), "utf8mb4");
    // An unknown collation gives an empty name and no error, so callers have to test for it.
    EXPECT_EQ(S(collations.GetCharsetByCollation("no_such_ci")), "");
    TStringList list;
    collations.GetCollationList("utf8mb4", &list);
    ASSERT_GT(list.Count(), 2);
    // The default collation comes first in the list, whatever its place in the alphabet.
    EXPECT_EQ(S(list.Strings(0)), S(collations.GetDefaultCollation("utf8mb4")));
    EXPECT_GE(list.IndexOf("utf8mb4_bin"), 0);
    EXPECT_LT(list.IndexOf("latin1_bin"), 0);
    TStringList sets;
    collations.GetCharsetList(&sets);
    EXPECT_GE(sets.IndexOf("utf8mb4"), 0);
    EXPECT_GE(sets.IndexOf("latin1"), 0);
    TStringList filtered;
    // The filter text is not part of the name latin1 but of its default collation,
    // latin1_swedish_ci, so matching the set name alone would find nothing.
    collations.GetCharsetList(&filtered, "swedish");
    EXPECT_GE(filtered.IndexOf("latin1"), 0);
    EXPECT_LT(filtered.IndexOf("binary"), 0);
    // Collected before Disconnect, since the engine list no longer answers afterwards.
    seen[useIS] = QStringList{db->DefaultStorageEngine(), sets.Text(), list.Text()};

    db->Disconnect();
    // After disconnecting, even an engine that was supported a moment ago is reported as
    // unsupported.
    EXPECT_FALSE(db->IsEngineSupported("InnoDB"));
  }
  EXPECT_EQ(S(seen[0].join("\n")), S(seen[1].join("\n")));
}

// The function is written straight into the server's table, so no library has to exist for the
// test.
TEST(MySQLMetaLoad, UserDefinedFunctionsFromTheServersFunctionTable) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // A row of the function table is read as it is; the server loads the
  // library only when it starts.
  const QString name = QStringLiteral("udf_") + scratch.Name().right(20);
  // The return type is stored as a number; the 2 written here is expected back as myrtInteger.
  ASSERT_EQ(S(scratch.Exec("INSERT INTO mysql.func (name, ret, dl, type) VALUES (" +
                           EscapeMySqlString(name, true) + ", 2, 'libnone.so', 'aggregate')")),
            "");
  struct Drop {
    const ScratchDatabase &s;
    QString n;
    // The row was inserted by hand, so it is deleted by hand as well.
    ~Drop() { s.Exec("DELETE FROM mysql.func WHERE name = " + EscapeMySqlString(n, true)); }
  } drop{scratch, name};
  for (bool useIS : {false, true}) {
    auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::UDFs, useIS);
    TMyUDF *udf = db->UDFs()->FindByName(name);
    ASSERT_NE(udf, nullptr);
    EXPECT_EQ(udf->Returns(), myrtInteger);
    EXPECT_EQ(S(udf->ReturnsAsString()), "INTEGER");
    EXPECT_EQ(S(udf->LibName()), "libnone.so");
    EXPECT_TRUE(udf->Aggregate());
    EXPECT_FALSE(udf->Broken());
  }
}

// One key points to a table of the same database and one, with two columns, to another database;
// each path must give both in the same form.
TEST(MySQLMetaLoad, ForeignKeysAlsoToAnotherDatabaseOnBothPaths) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScratchDatabase other(server);
  // The pair of columns is the primary key because InnoDB needs an index on the columns that a
  // foreign key refers to.
  ASSERT_EQ(S(other.Exec("CREATE TABLE `ref t` (`a` INT, `b b` INT, PRIMARY KEY (`a`, `b b`)) "
                         "ENGINE=InnoDB")),
            "");
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `par``ent` (`id` INT PRIMARY KEY) ENGINE=InnoDB")), "");
  ASSERT_EQ(
      S(scratch.Exec(
          "CREATE TABLE `child` (`id` INT, `p` INT, `x` INT, `y` INT, "
          "CONSTRAINT `fk to parent` FOREIGN KEY (`p`) REFERENCES `par``ent` (`id`) ON DELETE "
          "CASCADE ON UPDATE SET NULL, "
          "CONSTRAINT `fk#other` FOREIGN KEY (`x`, `y`) REFERENCES " +
          QuoteMySqlQualifiedName({other.Name(), "ref t"}) +
          " (`a`, `b b`) ON UPDATE NO ACTION) ENGINE=InnoDB")),
      "");
  QStringList seen[2];
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    auto db = mysqlmeta_test::FreshModel(server, scratch.Name(), &TMyDatabase::Tables, useIS);
    TMyTable *child = db->Tables()->FindByName("child");
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->ForeignKeys()->Count(), 2);
    // Reads the list anew at each call, so it serves both before and after the single refresh;
    // child stays valid because only its contents are read again.
    auto keys = [&] {
      QStringList out;
      for (int i = 0; i < child->ForeignKeys()->Count(); ++i) {
        TMyForeignKey *k = child->ForeignKeys()->GetItems(i);
        out << QStringList{k->Name(),
                           k->FieldsCommaText(),
                           k->RefDatabaseName(),
                           k->RefTableName(),
                           k->RefFieldsCommaText(),
                           k->DeleteActionText(),
                           k->UpdateActionText()}
                   .join('|');
        EXPECT_FALSE(k->HasUnknownAction());
      }
      return out;
    };
    seen[useIS] = keys();
    // the table refreshed on its own reads the same keys
    child->Refresh();
    EXPECT_EQ(keys(), seen[useIS]);
    // The database part is empty when the referenced table is in the same database, so the key
    // stays right if the schema is copied under another name.
    EXPECT_EQ(S(seen[useIS][0]), "fk to parent|p||par`ent|id|CASCADE|SET NULL");
    // No ON DELETE was written for this key, and it reads as RESTRICT. The written NO ACTION is
    // kept as its own value and not merged with RESTRICT.
    EXPECT_EQ(S(seen[useIS][1]),
              S("fk#other|x,y|" + other.Name() + "|ref t|a,b b|RESTRICT|NO ACTION"));
    EXPECT_EQ(child->ForeignKeys()->GetItems(0)->DeleteAction(), myfaCascade);
    EXPECT_EQ(child->ForeignKeys()->GetItems(0)->UpdateAction(), myfaSetNull);
    EXPECT_EQ(child->ForeignKeys()->GetItems(1)->UpdateAction(), myfaNoAction);
  }
}

// Needs no server: the clauses are parsed from a text, and the words are then set on a key that
// stands alone.
TEST(MySQLMetaForeignKeys, UnknownActionWordsAreKept) {
  // The first key names its update rule before its delete rule and the second has a rule of
  // unknown words, so neither order nor vocabulary may be taken for granted.
  const auto clauses = ParseMyForeignKeyClauses(
      "CREATE TABLE `t` (\n  `a` int,\n  CONSTRAINT `k` FOREIGN KEY (`a`) REFERENCES `u` (`b`) "
      "ON UPDATE CASCADE ON DELETE SET DEFAULT,\n  CONSTRAINT `z` FOREIGN KEY (`a`) REFERENCES "
      "`d`.`u` (`b`) ON DELETE SOMETHING NEW\n) ENGINE=InnoDB");
  ASSERT_EQ(clauses.size(), 2);
  EXPECT_EQ(S(clauses[0].OnUpdate), "CASCADE");
  EXPECT_EQ(S(clauses[0].OnDelete), "SET DEFAULT");
  // Filled because the table name is written with its database, `d`.`u`.
  EXPECT_EQ(S(clauses[1].RefDatabase), "d");
  TMyForeignKey key;
  // Words that match no known action are kept as text and flagged, so writing the key out again
  // does not turn them into another rule.
  key.SetDeleteActionText(clauses[1].OnDelete);
  EXPECT_EQ(S(key.DeleteActionText()), "SOMETHING NEW");
  EXPECT_TRUE(key.HasUnknownAction());
  // An empty text means that no rule was given: it counts as RESTRICT and clears the flag set
  // before.
  key.SetDeleteActionText("");
  EXPECT_EQ(key.DeleteAction(), myfaRestrict);
  EXPECT_FALSE(key.HasUnknownAction());
}

// The database's key columns and key rules read apart are put together by
// table and key name, in the order of the columns; a key without rules is
// not a foreign key.
TEST(MySQLMetaForeignKeys, KeyColumnsAndRulesJoinByTableAndName) {
  TMyRows columns;
  columns.Columns = QStringList{"CONSTRAINT_NAME",        "COLUMN_NAME", "REFERENCED_TABLE_SCHEMA",
                                "REFERENCED_TABLE_NAME",  "REFERENCED_COLUMN_NAME", "TABLE_NAME"};
  // The name fk is used in both t1 and t2, so the name alone would mix up their rules; fk2 has two
  // columns and therefore two rows.
  columns.Rows = {{"fk", "a", "db", "p", "id", "t1"},
                  {"fk2", "x", "other", "q", "a", "t1"},
                  {"fk2", "y", "other", "q", "b", "t1"},
                  {"fk", "c", "db", "p", "id", "t2"},
                  {"lost", "z", "db", "p", "id", "t3"}};
  TMyRows rules;
  rules.Columns = QStringList{"CONSTRAINT_NAME", "TABLE_NAME", "UPDATE_RULE", "DELETE_RULE"};
  // Deliberately in another order than the columns, and with no rule for the key named lost.
  rules.Rows = {{"fk", "t2", "CASCADE", "SET NULL"},
                {"fk2", "t1", "NO ACTION", "RESTRICT"},
                {"fk", "t1", "RESTRICT", "CASCADE"}};
  // The first column row, fk of t1, takes the third rule row and becomes RESTRICT for update and
  // CASCADE for delete. Both rows of fk2 receive the same rules, and the row of t3 is left out.
  const TMyRows joined = MyJoinForeignKeyRows(columns, rules);
  // The rules are inserted before the table name, which keeps its place as the last column.
  EXPECT_EQ(joined.Columns.last(), "TABLE_NAME");
  QStringList got;
  for (const QStringList &row : joined.Rows)
    got << row.join(u'|');
  EXPECT_EQ(got, QStringList({"fk|a|db|p|id|RESTRICT|CASCADE|t1",
                              "fk2|x|other|q|a|NO ACTION|RESTRICT|t1",
                              "fk2|y|other|q|b|NO ACTION|RESTRICT|t1",
                              "fk|c|db|p|id|CASCADE|SET NULL|t2"}));
}

// On the INFORMATION_SCHEMA path a whole refresh of the tables takes their
// names from the status statement it reads anyway; the names alone are
// still read by their own light statement. Both give the tables (no view)
// that the SHOW path gives.
TEST(MySQLMetaLoad, TableNamesComeWithTheStatusOfAWholeRefreshOnly) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Created in reverse order, so the sorted result cannot simply come from the order of creation.
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `b t` (a INT)")), "");
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `a` (a INT)")), "");
  ASSERT_EQ(S(scratch.Exec("CREATE VIEW `v` AS SELECT 1 AS x")), "");
  QStringList sent;
  TZMonitor monitor;
  monitor.OnMonitorEvent = [&](const QString &sql, const QString &, const QString &, bool started,
                               double, int, int) {
    // A statement may be reported more than once as it runs; taking only its start counts it once.
    if (started)
      sent << sql;
  };
  MonitorList()->AddMonitor(&monitor);
  // Declared after the monitor and the list it writes to, so the monitor is removed before either
  // of them is destroyed.
  const auto remove = qScopeGuard([&] { MonitorList()->DeleteMonitor(&monitor); });
  auto names = [](TMyDatabase &db) {
    QStringList out;
    for (int i = 0; i < db.Tables()->Count(); ++i)
      out << db.Tables()->GetItems(i)->Name();
    return out;
  };
  auto count = [&](const char *part) {
    // Counts the statements that contain the text, ignoring case, so a fragment is enough to
    // recognise one.
    return int(sent.filter(QString::fromLatin1(part), Qt::CaseInsensitive).size());
  };
  // The SHOW path supplies the reference list; the view must not be in it.
  auto show = mysqlmeta_test::ConnectedModel(server, scratch.Name(), false);
  show->Tables()->RefreshNames();
  const QStringList expected = names(*show);
  EXPECT_EQ(expected, QStringList({"a", "b t"}));
  auto is = mysqlmeta_test::ConnectedModel(server, scratch.Name(), true);
  // Drops what was sent while connecting and by the other model, so the counts below belong to the
  // next call alone.
  sent.clear();
  is->Tables()->RefreshNames();
  EXPECT_EQ(names(*is), expected);
  EXPECT_EQ(count("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES"), 1);
  // The comment column occurs in the status statement and not in the light one, so its absence
  // shows that no status was read.
  EXPECT_EQ(count("TABLE_COMMENT"), 0);
  sent.clear();
  is->Tables()->Refresh();
  EXPECT_EQ(names(*is), expected);
  // The names must come out of the status rows; sending the light statement as well would be a
  // wasted round trip.
  EXPECT_EQ(count("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES"), 0);
  EXPECT_EQ(count("TABLE_COMMENT, TABLE_TYPE FROM information_schema.TABLES"), 1);
  // A table whose name came from the status statement must still load completely.
  EXPECT_FALSE(is->Tables()->FindByName("b t")->Broken());
}
