/*
 * Exercises, on a live server, the database-wide trigger list and the readings that fetch index
 * and trigger names for all tables at once. Each test fills a scratch database, opens a model on
 * it, changes triggers directly through the scratch session and then checks what the model shows
 * before or after a refresh. Where a test loops over useIS, the SHOW and INFORMATION_SCHEMA paths
 * have to give the same entries. The model learns of outside changes only by a refresh, so the
 * order of statement, refresh and check matters throughout.
 */
#include "tests/metadata/MySQLMetaObjectsSupport.h"

using namespace mysqlmeta_test;
using tessaly::test::ScratchDatabase;

namespace {

// Flattens the list to one "name|table|timing|event" line per entry, in list order, so comparing
// the joined text checks the order as well. The four values go into one arg() call, which replaces
// them in a single pass; a name containing %2 would be damaged by chained calls.
QStringList EntriesOf(TMyTriggerList *list) {
  QStringList out;
  for (int i = 0; i < list->Count(); ++i) {
    TMyTriggerItem *e = list->GetItems(i);
    out << QStringLiteral("%1|%2|%3|%4")
               .arg(e->Name(), e->TableName(), TMyTrigger::GetTriggerTypeAsString(e->TrigType()),
                    TMyTrigger::GetTriggerEventAsString(e->Event()));
  }
  return out;
}

// Takes the common base class, so it serves index and trigger collections alike, and keeps their
// order for the comparisons below.
QStringList NamesOf(const TMetaItemsCollection *c) {
  QStringList out;
  for (int i = 0; i < c->Count(); ++i)
    out << c->GetItems(i)->Name();
  return out;
}

} // namespace

TEST(MySQLMetaTriggerList, ListsTheTriggersOfAllTablesOnBothPaths) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  LoadFixture(scratch, QStringLiteral("mysqlmeta_schema.sql"));
  // A fatal assertion inside LoadFixture ends only that function, so the test has to stop by
  // itself before it works on a half-filled database.
  if (HasFatalFailure())
    return;
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    // A fresh model for each path, so that names read through SHOW cannot stand in for a failed
    // INFORMATION_SCHEMA reading.
    auto db = ConnectedModel(server, scratch.Name(), useIS);
    TMyTriggerList *list = db->TriggerList();
    // Repeated calls return the same list object, so its read state and its entries carry over
    // between them.
    EXPECT_EQ(list, db->TriggerList());
    // The return value tells whether a reading took place: true on the first use, false once the
    // names are there.
    EXPECT_TRUE(list->RefreshNamesIfNeed());
    EXPECT_FALSE(list->RefreshNamesIfNeed());
    EXPECT_EQ(S(EntriesOf(list).join("\n")),
              "trg #1|cust`omer #1|BEFORE|INSERT\nпосле|заказ|AFTER|DELETE");
    TMyTriggerItem *first = list->FindByName("trg #1");
    ASSERT_NE(first, nullptr);
    // With a table name both parts have to fit, so the right trigger name on the wrong table finds
    // nothing.
    EXPECT_EQ(list->FindByName("trg #1", "cust`omer #1"), first);
    EXPECT_EQ(list->FindByName("trg #1", "заказ"), nullptr);
    EXPECT_EQ(list->FindByName("TRG #1"), nullptr); // trigger names are exact
    // FindObject gives the list entry, while Find below gives the trigger object that belongs to
    // the table.
    EXPECT_EQ(list->FindObject("после"), list->GetItems(1));
    EXPECT_EQ(first->SubType(), 39);
    // the entry's trigger is the table's trigger object, loaded on demand
    TMyTrigger *trigger = list->Find("после");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->Event(), myteDelete);
    EXPECT_EQ(S(trigger->TableName()), "заказ");
    EXPECT_TRUE(trigger->Definition().startsWith("CREATE DEFINER="));
    EXPECT_EQ(db->Tables()->FindByName("заказ")->Triggers()->GetItems(0), trigger);
    EXPECT_EQ(list->Find("nope"), nullptr);
    TStringList names;
    list->GetNames(&names, false);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(S(names.Strings(0)), "trg #1");
    EXPECT_EQ(S(names.Strings(1)), "после");

    // A trigger made again on another table keeps its entry, with the new table.
    ASSERT_EQ(S(scratch.Exec("DROP TRIGGER `trg #1`")), "");
    ASSERT_EQ(S(scratch.Exec("CREATE TRIGGER `trg #1` AFTER UPDATE ON `my_table` FOR EACH ROW "
                             "SET @x = 1")),
              "");
    list->RefreshNames();
    EXPECT_EQ(list->FindByName("trg #1"), first);
    EXPECT_EQ(S(EntriesOf(list).join("\n")),
              "trg #1|my_table|AFTER|UPDATE\nпосле|заказ|AFTER|DELETE");
    ASSERT_EQ(S(scratch.Exec("DROP TRIGGER `после`")), "");
    // The entry of a dropped trigger leaves the list, and the remaining one moves up to the first
    // place.
    list->Refresh();
    EXPECT_EQ(S(EntriesOf(list).join("\n")), "trg #1|my_table|AFTER|UPDATE");
    // put the fixture back for the other path
    ASSERT_EQ(S(scratch.Exec("DROP TRIGGER `trg #1`")), "");
    // Both fixture triggers are gone by now. Unless they are made again with the same table,
    // timing and event, the second pass would fail at its first comparison.
    ASSERT_EQ(S(scratch.Exec("CREATE TRIGGER `trg #1` BEFORE INSERT ON `cust``omer #1` FOR EACH "
                             "ROW SET NEW.`quote` = 'x;y'")),
              "");
    ASSERT_EQ(S(scratch.Exec("CREATE TRIGGER `после` AFTER DELETE ON `заказ` FOR EACH ROW\n"
                             "BEGIN\n  DECLARE n INT;\n  SET n = OLD.`номер`;\nEND")),
              "");
  }
}

TEST(MySQLMetaTriggerList, NamesAndTriggersOfAllTablesInOneGo) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  LoadFixture(scratch, QStringLiteral("mysqlmeta_schema.sql"));
  if (HasFatalFailure())
    return;
  // One list per path, indexed by useIS as 0 or 1 and compared after the loop.
  QStringList seen[2];
  for (bool useIS : {false, true}) {
    SCOPED_TRACE(useIS ? "INFORMATION_SCHEMA" : "SHOW");
    auto db = ConnectedModel(server, scratch.Name(), useIS);
    // Fills the index collections of the tables in one go without loading the tables: the customer
    // table still counts as not refreshed, only its index names as read.
    db->Tables()->RefreshIndexNames();
    TMyTable *customer = db->Tables()->FindByName("cust`omer #1");
    ASSERT_NE(customer, nullptr);
    EXPECT_FALSE(customer->Refreshed());
    EXPECT_TRUE(customer->Indices()->RefreshedNames());
    EXPECT_EQ(S(NamesOf(customer->Indices()).join("|")), "PRIMARY|ft note|kind price|uq name");
    EXPECT_EQ(S(NamesOf(db->Tables()->FindByName("заказ")->Indices()).join("|")), "idx#1");
    // A table without indexes ends up with an empty collection.
    EXPECT_EQ(db->Tables()->FindByName("my_table")->Indices()->Count(), 0);

    db->Tables()->RefreshTriggerNames();
    EXPECT_EQ(S(NamesOf(customer->Triggers()).join("|")), "trg #1");
    EXPECT_TRUE(customer->Triggers()->RefreshedNames());
    EXPECT_EQ(db->Tables()->FindByName("my_table")->Triggers()->Count(), 0);
    // Reading names must not look like an edit of the table.
    EXPECT_FALSE(customer->Modified());

    // complete triggers in one statement, as the table's own refresh loads them
    db->Tables()->RefreshTriggers();
    TMyTrigger *full = customer->Triggers()->GetItems(0);
    EXPECT_NE(full, nullptr);
    // The texts are copied before the table's own refresh and the trigger is fetched again after
    // it, so the comparison does not depend on the first object living on.
    const QString complete = full->Definition() + "|" + full->Body() + "|" + full->Definer();
    customer->Refresh();
    TMyTrigger *own = customer->Triggers()->GetItems(0);
    EXPECT_EQ(S(complete), S(own->Definition() + "|" + own->Body() + "|" + own->Definer()));
    EXPECT_TRUE(complete.contains("SET NEW.`quote` = 'x;y'"));
    // a full refresh keeps the index objects the names-only reading made
    TMyIndex *primary = db->Tables()->FindByName("заказ")->Indices()->GetItems(0);
    db->Tables()->RefreshIndexNames();
    EXPECT_EQ(db->Tables()->FindByName("заказ")->Indices()->GetItems(0), primary);
    // The first names-only reading gave PRIMARY, ft note, kind price, uq name. After the table's
    // full refresh the order is PRIMARY, uq name, kind price, ft note, and another names-only
    // reading has to leave it so.
    EXPECT_EQ(S(NamesOf(customer->Indices()).join("|")), "PRIMARY|uq name|kind price|ft note");
    seen[useIS] << NamesOf(customer->Indices()) << complete;
  }
  // Apart from the checks on each path, both have to agree on the index order and on the complete
  // text of the trigger.
  EXPECT_EQ(S(seen[0].join("\n")), S(seen[1].join("\n")));
}

TEST(MySQLMetaTriggerList, AccountWithoutTriggerRightSeesAnEmptyList) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  LoadFixture(scratch, QStringLiteral("mysqlmeta_schema.sql"));
  if (HasFatalFailure())
    return;
  TestAccount account(scratch, QStringLiteral("tl_"));
  ASSERT_EQ(S(account.Error()), "");
  // SELECT covers the whole database but TRIGGER only one table. The server leaves out triggers
  // the account has no right to and reports no error, so the list is just shorter.
  ASSERT_EQ(S(account.Grant("SELECT ON " + QuoteMySqlIdentifier(scratch.Name()) + ".*")), "");
  ASSERT_EQ(
      S(account.Grant("TRIGGER ON " + QuoteMySqlQualifiedName({scratch.Name(), "cust`omer #1"}))),
      "");
  for (bool useIS : {false, true}) {
    auto db = ConnectedModel(server, scratch.Name(), useIS, account.User(), account.Password());
    db->TriggerList()->Refresh();
    // only the trigger of the table the account may see triggers of
    EXPECT_EQ(S(EntriesOf(db->TriggerList()).join("\n")), "trg #1|cust`omer #1|BEFORE|INSERT");
    // A missing right must not mark the database as broken, and looking up a hidden trigger gives
    // a null pointer like any unknown name.
    EXPECT_FALSE(db->Broken()) << S(db->BrokenReason());
    EXPECT_EQ(db->TriggerList()->Find("после"), nullptr);
  }
}

TEST(MySQLMetaTriggerList, TheDatabasesRefreshReadsTheListAgainOnItsNextUse) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec("CREATE TABLE `t` (a INT)")), "");
  ASSERT_EQ(S(scratch.Exec("CREATE TRIGGER `t#1` BEFORE INSERT ON `t` FOR EACH ROW SET @a = 1")),
            "");
  auto db = ConnectedModel(server, scratch.Name(), false);
  EXPECT_TRUE(db->TriggerList()->RefreshNamesIfNeed());
  ASSERT_NE(db->TriggerList()->FindByName("t#1"), nullptr);
  ASSERT_EQ(S(scratch.Exec("DROP TRIGGER `t#1`")), "");
  // The drop went past the model, so the names still count as read and nothing is fetched.
  EXPECT_FALSE(db->TriggerList()->RefreshNamesIfNeed());
  db->Refresh();
  // Refreshing the database only makes the names count as unread; the reading itself happens in
  // this call, which therefore returns true.
  EXPECT_TRUE(db->TriggerList()->RefreshNamesIfNeed());
  EXPECT_EQ(db->TriggerList()->FindByName("t#1"), nullptr);
}
