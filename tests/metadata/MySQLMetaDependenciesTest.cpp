/*
 * Checks how references between MySQL objects are found, first in bare statement texts against a
 * hand-made set of known names, then in a model loaded from a running server. Text flattens a
 * result into one sorted line, so expectations do not depend on the order in which references turn
 * up. The server tests build one schema across two scratch databases, load the first as a model
 * and only then ask it for dependencies, in both directions. The schema must exist before the
 * load, because the model is filled by a refresh.
 */
#include "metadata/MySQLMeta.h"

#include "platform/rtl/Classes.h"
#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

using mysqlmeta_test::S;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// These short words form the left part of the expected strings. Kinds without a case of their own,
// mdotIndex among them, come out as "other" and cannot be told apart in an expectation.
QString KindName(TMyDepObjType t) {
  switch (t) {
  case mdotTable:
    return QStringLiteral("table");
  case mdotView:
    return QStringLiteral("view");
  case mdotProcedure:
    return QStringLiteral("proc");
  case mdotFunction:
    return QStringLiteral("func");
  case mdotUDF:
    return QStringLiteral("udf");
  case mdotTrigger:
    return QStringLiteral("trigger");
  case mdotEvent:
    return QStringLiteral("event");
  case mdotFederatedServer:
    return QStringLiteral("server");
  case mdotForeignKey:
    return QStringLiteral("fk");
  default:
    return QStringLiteral("other");
  }
}

// Builds kind:database.parent/name for each reference and drops the database or parent part
// together with its separator when it is empty. A foreign key fk_cust of table order s in shop
// reads "fk:shop.order s/fk_cust". Duplicates are kept, so a reference reported twice fails the
// comparison.
QString Text(const QList<TMyDepInfo> &refs) {
  QStringList out;
  for (const TMyDepInfo &r : refs)
    out << KindName(r.ObjectType()) + QLatin1Char(':') +
               (r.ObjDataBase().isEmpty() ? QString() : r.ObjDataBase() + QLatin1Char('.')) +
               (r.ParentName().isEmpty() ? QString() : r.ParentName() + QLatin1Char('/')) +
               r.ObjName();
  // Sorting goes by the whole text, kind first, so the expected strings must be written in that
  // order: func, proc, table, udf, view.
  out.sort();
  return out.join(QLatin1Char(' '));
}

// Copies the pointed-to entries into a plain list so that both result types share one format. No
// entry may be null, since each is dereferenced.
QString Text(const TMyDepInfoList &refs) {
  QList<TMyDepInfo> list;
  for (const auto &r : refs)
    list << *r;
  return Text(list);
}

// The names a text may use without a database in front. The list a name stands in decides the kind
// reported for it, and "order items" holds a space so that quoted names are covered too.
TMyKnownNames ShopNames() {
  TMyKnownNames n;
  n.Database = QStringLiteral("shop");
  n.Tables = {QStringLiteral("orders"), QStringLiteral("customer"), QStringLiteral("order items"),
              QStringLiteral("log")};
  n.Views = {QStringLiteral("v_orders")};
  n.Procedures = {QStringLiteral("archive")};
  n.Functions = {QStringLiteral("net_price")};
  n.UDFs = {QStringLiteral("metaphon")};
  return n;
}

// An unqualified name counts only if ShopNames knows it and it stands where a table or a call can
// stand. A name qualified with another database is reported without being known, as other.t1 and
// other.f show.
TEST(MySqlReferences, FindsTablesViewsAndCallsInStatementTexts) {
  // Many pairs differ in one detail. TRUNCATE log names a table, but TRUNCATE(customer, 2) is a
  // function call whose argument is a column. The comma after ON c.id = o.cust leads back to the
  // table list, while the one inside USING (id, log) separates columns. After ON DUPLICATE KEY
  // UPDATE the commas separate assignments. In RENAME only the old names count, so log TO customer
  // gives log alone.
  const std::pair<const char *, const char *> cases[] = {
      {"SELECT o.id, c.name FROM orders o JOIN customer AS c ON c.id = o.cust",
       "table:shop.customer table:shop.orders"},
      {"select * from `order items`, v_orders where 1",
       "table:shop.order items view:shop.v_orders"},
      {"SELECT 'FROM orders' AS x, `customer` FROM dual -- FROM log\n",
       ""}, // a string, a column and a comment are no table references
      {"SELECT id FROM (SELECT id FROM orders) AS d WHERE id IN (SELECT cust FROM customer)",
       "table:shop.customer table:shop.orders"},
      {"INSERT INTO log (msg) VALUES (net_price(1))", "func:shop.net_price table:shop.log"},
      {"insert low_priority log values (1)", "table:shop.log"},
      {"UPDATE orders, customer SET orders.x = customer.y",
       "table:shop.customer table:shop.orders"},
      {"BEGIN\n  CALL archive(1);\n  DELETE FROM shop.orders WHERE metaphon(x) = 1;\nEND",
       "proc:shop.archive table:shop.orders udf:shop.metaphon"},
      {"SELECT * FROM other.t1 JOIN `other db`.`t 2` USING (id) WHERE other.f(1) = 0",
       "func:other.f table:other db.t 2 table:other.t1"},
      {"SELECT unknown_fn(1), customer FROM unknown_table", ""},
      {"SELECT COUNT(*) FROM orders WHERE orders.cust = customer.id", "table:shop.orders"},
      {"/*!50001 SELECT * FROM log */", "table:shop.log"},
      {"UPDATE IGNORE orders SET x = 1", "table:shop.orders"},
      {"UPDATE LOW_PRIORITY IGNORE `order items`, log SET x = 1",
       "table:shop.log table:shop.order items"},
      {"TRUNCATE log", "table:shop.log"},
      {"TRUNCATE TABLE shop.log", "table:shop.log"},
      {"SELECT TRUNCATE(customer, 2) FROM orders", "table:shop.orders"},
      {"SELECT 1 FROM orders JOIN (customer c, `order items`) ON 1",
       "table:shop.customer table:shop.order items table:shop.orders"},
      {"SELECT 1 FROM (SELECT id, log FROM orders) d, customer",
       "table:shop.customer table:shop.orders"},
      {"SELECT 1 FROM orders JOIN (customer c JOIN log l ON c.id = l.id, v_orders) ON 1",
       "table:shop.customer table:shop.log table:shop.orders view:shop.v_orders"},
      {"SELECT 1 FROM orders o JOIN customer c ON c.id = o.cust, log",
       "table:shop.customer table:shop.log table:shop.orders"},
      {"SELECT 1 FROM orders JOIN (customer JOIN log USING (id, log), v_orders) ON 1",
       "table:shop.customer table:shop.log table:shop.orders view:shop.v_orders"},
      {"DELETE FROM o USING orders o JOIN customer c ON c.id = o.cust, log",
       "table:shop.customer table:shop.log table:shop.orders"},
      {"INSERT INTO log (msg) VALUES (1) ON DUPLICATE KEY UPDATE customer = 1, orders = 2",
       "table:shop.log"},
      {"INSERT INTO log SELECT * FROM orders ON DUPLICATE KEY UPDATE customer = 1, v_orders = 2",
       "table:shop.log table:shop.orders"},
      {"SELECT id, cust FROM orders INTO log, customer", "table:shop.orders"},
      {"SELECT INSERT(customer, 1, 2, 'x'), REPLACE(log, 'a', 'b') FROM orders",
       "table:shop.orders"},
      {"DROP TABLE IF EXISTS log", "table:shop.log"},
      {"CREATE TEMPORARY TABLE IF NOT EXISTS customer (id INT, orders INT)", "table:shop.customer"},
      {"DROP TABLE orders, `order items`", "table:shop.order items table:shop.orders"},
      {"LOCK TABLES orders READ, log AS l WRITE", "table:shop.log table:shop.orders"},
      {"RENAME TABLE orders TO o2, log TO customer", "table:shop.log table:shop.orders"},
      {"ALTER TABLE log ADD COLUMN orders INT, ADD customer INT", "table:shop.log"},
  };
  // The statement is streamed into the message because all pairs share one assertion, and EXPECT
  // lets the remaining pairs run after a mismatch.
  for (const auto &[sql, expected] : cases)
    EXPECT_EQ(S(Text(ExtractMyTextReferences(QString::fromUtf8(sql), ShopNames()))), expected)
        << sql;
}

// The third argument names the object whose text is being read. Without it the inner call
// net_price(x - 1) would be reported as func:shop.net_price, making the function depend on itself.
TEST(MySqlReferences, LeavesTheObjectItselfOut) {
  // a recursive function and a view's own name in its CREATE text
  EXPECT_EQ(S(Text(ExtractMyTextReferences(
                QStringLiteral("CREATE FUNCTION net_price(x INT) RETURNS INT RETURN "
                               "IF(x > 0, net_price(x - 1), 0)"),
                ShopNames(), QStringLiteral("net_price")))),
            "");
  // Only the view's own name is dropped; the table it selects from must still be reported.
  EXPECT_EQ(
      S(Text(ExtractMyTextReferences(QStringLiteral("CREATE VIEW v_orders AS SELECT * FROM orders"),
                                     ShopNames(), QStringLiteral("v_orders")))),
      "table:shop.orders");
}

// Whether MySQL tells table names apart by letter case depends on the server's setup, so the
// caller passes that in as a flag instead of the scan assuming one rule.
TEST(MySqlReferences, TableNamesFollowTheServersLetterCase) {
  TMyKnownNames n = ShopNames();
  EXPECT_EQ(S(Text(ExtractMyTextReferences(QStringLiteral("SELECT * FROM ORDERS"), n))), "");
  // found, a name takes the spelling the database gives it
  n.CaseInsensitiveTables = true;
  EXPECT_EQ(S(Text(ExtractMyTextReferences(QStringLiteral("SELECT * FROM ORDERS"), n))),
            "table:shop.orders");
  // routine names never depend on letter case
  n.CaseInsensitiveTables = false;
  EXPECT_EQ(S(Text(ExtractMyTextReferences(QStringLiteral("SELECT NET_PRICE(1)"), n))),
            "func:shop.net_price");
}

// The second argument is the database given to names that have none: t1 becomes shop.t1, while
// other.t2 keeps its own. No known names are passed, so what the options list is reported as it
// stands.
TEST(MySqlReferences, ReadsMergeListsAndFederatedServersFromTableOptions) {
  // The column comment also holds UNION=(`x`). It lies inside a string, so x must not appear in
  // the result.
  EXPECT_EQ(S(Text(ExtractMyTableOptionReferences(
                QStringLiteral("CREATE TABLE `m` (\n  `a` int(11) COMMENT 'UNION=(`x`)'\n) "
                               "ENGINE=MRG_MyISAM DEFAULT CHARSET=latin1 "
                               "INSERT_METHOD=LAST UNION=(`t1`,`other`.`t2`)"),
                QStringLiteral("shop")))),
            "table:other.t2 table:shop.t1");
  // A CONNECTION of the form server/table refers to a server object by name. Only the part before
  // the slash is reported, and without a database, since servers belong to the host.
  EXPECT_EQ(S(Text(ExtractMyTableOptionReferences(
                QStringLiteral("CREATE TABLE `f` (`a` int) ENGINE=FEDERATED "
                               "CONNECTION='remote_srv/remote_table'"),
                QStringLiteral("shop")))),
            "server:remote_srv");
  // A connection written as a URL carries its data itself and refers to no server object, so there
  // is nothing to report.
  EXPECT_EQ(S(Text(ExtractMyTableOptionReferences(
                QStringLiteral("CREATE TABLE `f` (`a` int) ENGINE=FEDERATED "
                               "CONNECTION='mysql://u:p@h:3306/db/t'"),
                QStringLiteral("shop")))),
            "");
}

// The loop counts through the enum, so it relies on the values from mdotTable to mdotIndex
// following each other without a gap.
TEST(MySqlReferences, KindTagsRoundTrip) {
  for (int k = mdotTable; k <= mdotIndex; ++k)
    EXPECT_EQ(MyDepKindOfTag(MyDepKindTag(TMyDepObjType(k))), TMyDepObjType(k));
  // A null tag reads as unknown instead of as one of the real kinds.
  EXPECT_EQ(MyDepKindOfTag(nullptr), mdotUnknown);
}

// ---------------------------------------------------------------------------
// On a loaded database

struct DependencyFixture : ::testing::Test {
  // Creates the objects that the expectations below name. A new object here may also add lines to
  // the complete list expected from GetAllDependencies.
  void SetUpSchema(const ScratchDatabase &db, const ScratchDatabase &other) {
    // The name is pasted into SQL text, so it is quoted here; the expectations use the bare name.
    const QString o = QuoteMySqlIdentifier(other.Name());
    // The order matters, since later statements use earlier objects: order s needs customer for
    // its foreign key, v_big needs both tables, v_top needs v_big. The event calls archive, which
    // reads v_top and calls net, so there is a chain of several links to follow. The event is
    // created disabled so that it does not run and write to log by itself.
    const char *const statements[] = {
        "CREATE TABLE customer (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB",
        "CREATE TABLE `order s` (id INT PRIMARY KEY, cust INT, "
        "CONSTRAINT fk_cust FOREIGN KEY (cust) REFERENCES customer (id)) ENGINE=InnoDB",
        "CREATE TABLE log (msg VARCHAR(100))",
        "CREATE TABLE unused (a INT)",
        "CREATE VIEW v_big AS SELECT o.id, c.name FROM `order s` o JOIN customer c ON c.id = "
        "o.cust",
        "CREATE VIEW v_top AS SELECT * FROM v_big WHERE id < 10",
        "CREATE FUNCTION net(x INT) RETURNS INT DETERMINISTIC RETURN x * 2",
        "CREATE PROCEDURE archive() BEGIN INSERT INTO log SELECT name FROM v_top; "
        "SELECT net(1); END",
        "CREATE TRIGGER tr_cust AFTER INSERT ON customer FOR EACH ROW INSERT INTO log VALUES "
        "('new customer')",
        "CREATE EVENT ev_nightly ON SCHEDULE EVERY 1 DAY DISABLE DO CALL archive()",
    };
    // Exec gives back an error text, empty on success. The first failure ends the set-up, because
    // the statements after it would mostly fail for the same reason.
    for (const char *sql : statements)
      ASSERT_EQ(S(db.Exec(QString::fromUtf8(sql))), "") << sql;
    // The table in the second database has to exist before the view that reads across to it.
    ASSERT_EQ(S(other.Exec(QStringLiteral("CREATE TABLE remote (id INT PRIMARY KEY)"))), "");
    ASSERT_EQ(S(db.Exec(QStringLiteral("CREATE VIEW v_remote AS SELECT id FROM %1.remote").arg(o))),
              "");
  }
  // Connects a model and fills it in one go. The caller owns the result, and objects found in it
  // are to be used only while it lives.
  std::unique_ptr<TMyDatabase> Load(const MySqlServer &server, const QString &name) {
    auto db = mysqlmeta_test::ConnectedModel(server, name);
    db->Refresh();
    return db;
  }
  // GetDependency fills both lists in one call, first what depends on the item, then what the item
  // depends on; the flag picks one. The item must not be null.
  static QString Deps(TMyMetaItem *item, bool dependents) {
    TMyDepInfoList on, by;
    item->GetDependency(by, on, false);
    return Text(dependents ? by : on);
  }
};

TEST_F(DependencyFixture, EveryKindSaysWhatItDependsOnAndWhatDependsOnIt) {
  // The macro also declares server, which the lines below use.
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScratchDatabase other(server);
  SetUpSchema(scratch, other);
  auto db = Load(server, scratch.Name());
  const QString n = scratch.Name();
  // Puts the scratch database's real name in place of each DB, so an expected text may contain
  // those two letters only as the placeholder.
  auto q = [&](const char *text) { return QString::fromUtf8(text).replace("DB", n); };

  TMyTable *customer = db->Tables()->FindByName(QStringLiteral("customer"));
  TMyTable *orders = db->Tables()->FindByName(QStringLiteral("order s"));
  ASSERT_TRUE(customer && orders);
  // Seen from customer, the dependent is the foreign key with order s as its parent, not the table
  // order s. Seen from order s, the next check gets the table customer.
  EXPECT_EQ(Deps(customer, true),
            q("fk:DB.order s/fk_cust trigger:DB.customer/tr_cust view:DB.v_big"));
  EXPECT_EQ(Deps(orders, false), q("table:DB.customer"));
  EXPECT_EQ(Deps(db->Views()->FindByName(QStringLiteral("v_top")), false), q("view:DB.v_big"));
  EXPECT_EQ(Deps(db->Views()->FindByName(QStringLiteral("v_top")), true), q("proc:DB.archive"));
  EXPECT_EQ(Deps(db->Procedures()->FindByName(QStringLiteral("archive")), false),
            q("func:DB.net table:DB.log view:DB.v_top"));
  EXPECT_EQ(Deps(db->Procedures()->FindByName(QStringLiteral("archive")), true),
            q("event:DB.ev_nightly"));
  EXPECT_EQ(Deps(db->Functions()->FindByName(QStringLiteral("net")), true), q("proc:DB.archive"));
  EXPECT_EQ(Deps(db->Events()->FindByName(QStringLiteral("ev_nightly")), false),
            q("proc:DB.archive"));
  EXPECT_EQ(Deps(db->Tables()->FindByName(QStringLiteral("log")), true),
            q("proc:DB.archive trigger:DB.customer/tr_cust"));
  // Nothing in the schema mentions this table, which covers the empty result.
  EXPECT_EQ(Deps(db->Tables()->FindByName(QStringLiteral("unused")), true), "");
  // The reference must carry the other database's name, not that of the database the view lives
  // in.
  EXPECT_EQ(S(Deps(db->Views()->FindByName(QStringLiteral("v_remote")), false)),
            S(QStringLiteral("table:%1.remote").arg(other.Name())));

  TMyTrigger *trigger = customer->Triggers()->FindByName(QStringLiteral("tr_cust"));
  ASSERT_NE(trigger, nullptr);
  // A trigger depends on the table it hangs on as well as on the table its body writes to.
  EXPECT_EQ(Deps(trigger, false), q("table:DB.customer table:DB.log"));

  // each reference leads back to the object
  TMyDepInfoList refs;
  ExtractObjectReferences(refs, db->Procedures()->FindByName(QStringLiteral("archive")), db.get());
  for (const auto &r : refs)
    EXPECT_NE(FindObjectByDepInfo(db.get(), *r), nullptr) << S(r->ObjName());
  // The table exists on the server, but its database is not the one this model was loaded from, so
  // the lookup gives null.
  EXPECT_EQ(
      FindObjectByDepInfo(db.get(), TMyDepInfo(mdotTable, QStringLiteral("remote"), other.Name())),
      nullptr);
  // a table's triggers count for it when asked
  TMyDepInfoList withTriggers;
  // The text of tr_cust writes to log, so log now counts for customer. The trigger's own table is
  // customer itself and is left out.
  ExtractObjectReferences(withTriggers, customer, db.get(), mrfWithTriggers);
  EXPECT_EQ(Text(withTriggers), q("table:DB.log"));
}

// The two lists are read in step: objects[i] depends on dependsOn[i]. The kind is not in the text
// but in the object slot beside it, as a tag that MyDepKindOfTag turns back into the enum.
TEST_F(DependencyFixture, AllDependenciesComeInParallelListsWithTheirKinds) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ScratchDatabase other(server);
  SetUpSchema(scratch, other);
  auto db = Load(server, scratch.Name());
  TStringList objects, dependsOn;
  db->GetAllDependencies(&objects, &dependsOn, false);
  // Has to stop the test on a mismatch, because the loop below indexes both lists with one
  // counter.
  ASSERT_EQ(objects.Count(), dependsOn.Count());
  QStringList pairs;
  for (int i = 0; i < objects.Count(); ++i)
    pairs << KindName(MyDepKindOfTag(objects.Objects(i))) + QLatin1Char(':') + objects[i] +
                 QStringLiteral(" -> ") + KindName(MyDepKindOfTag(dependsOn.Objects(i))) +
                 QLatin1Char(':') + dependsOn[i];
  pairs.sort();
  const QString o = other.Name();
  // Names of the loaded database stand alone here, while one from another database is written with
  // that database and two dots. The foreign key shows up as table order s depending on customer,
  // and the trigger's link to its own table is not listed.
  EXPECT_EQ(S(pairs.join(QLatin1Char('\n'))),
            S(QStringList{QStringLiteral("event:ev_nightly -> proc:archive"),
                          QStringLiteral("proc:archive -> func:net"),
                          QStringLiteral("proc:archive -> table:log"),
                          QStringLiteral("proc:archive -> view:v_top"),
                          QStringLiteral("table:order s -> table:customer"),
                          QStringLiteral("trigger:customer.tr_cust -> table:log"),
                          QStringLiteral("view:v_big -> table:customer"),
                          QStringLiteral("view:v_big -> table:order s"),
                          QStringLiteral("view:v_remote -> table:%1..remote").arg(o),
                          QStringLiteral("view:v_top -> view:v_big")}
                  .join(QLatin1Char('\n'))));

  TStringList withSub, withSubOn;
  // With the last argument true, a foreign key gets an entry of its own, written as table.key.
  db->GetAllDependencies(&withSub, &withSubOn, true);
  const int fk = withSub.IndexOf(QStringLiteral("order s.fk_cust"));
  // The position is used as an index next, so a missing entry must end the test here.
  ASSERT_GE(fk, 0);
  EXPECT_EQ(S(withSubOn[fk]), "customer");
  EXPECT_EQ(MyDepKindOfTag(withSub.Objects(fk)), mdotForeignKey);
  // Triggers are listed in both modes, as the full list above shows for the other one.
  EXPECT_GE(withSub.IndexOf(QStringLiteral("customer.tr_cust")), 0);
}

} // namespace
