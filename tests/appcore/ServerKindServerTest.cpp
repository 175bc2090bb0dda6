// The server kind against the sandbox MariaDB: object kinds, look-ups,
// generated statement texts (run by the mariadb client as an independent
// reader), links, completion over real objects and the naming routines.

#include "appcore/ExplorerTreeNode.h"
#include "appcore/MyServer.h"
#include "tests/appcore/ServerKindTestSupport.h"
#include "tests/appcore/TestExplorerNodes.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/storage/Charsets.h"

#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Runs TMyServer on a live scratch database and compares what it finds, writes and lists with a
// known schema. For each test, SetUp creates that database, fills it, and registers and connects a
// TMyDatabase for it in a repository tied to the server kind; the tests then work through Kind and
// DB. Generated SQL is compared byte by byte and also run by the mariadb client, which shares no
// code with the generator. Tests that add a table or column refresh the metadata before they look
// for it there. Function links and test tree nodes stand in for the editors and the explorer.
std::string S(const QString &s) {
  return s.toStdString();
}

// The test schema: tables with and without a primary key (one named with a
// backquote, a blank and "#"), a view, routines with IN and OUT parameters,
// a trigger and an event.
const char *const SchemaStatements[] = {
    "CREATE TABLE orders (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, customer VARCHAR(40), "
    "total DECIMAL(10,2)) ENGINE=InnoDB COMMENT='The orders of customers'",
    "CREATE TABLE nokey (a INT, b VARCHAR(10)) ENGINE=InnoDB",
    "CREATE TABLE `we``ird #t` (`c 1` INT NOT NULL PRIMARY KEY, `d``x` VARCHAR(5)) ENGINE=InnoDB",
    "INSERT INTO orders (customer, total) VALUES ('ann', 10.50), ('bob', 3.00)",
    "INSERT INTO `we``ird #t` VALUES (1, 'q')",
    "CREATE VIEW v_orders AS SELECT id, total FROM orders",
    "CREATE PROCEDURE p_in_out(IN a INT, OUT b INT) SET b = a + 1",
    "CREATE PROCEDURE p_out(OUT x INT) SET x = 7",
    "CREATE FUNCTION f_add(a INT, b INT) RETURNS INT DETERMINISTIC RETURN a + b",
    "CREATE TRIGGER orders_after_ins_tr1 AFTER INSERT ON orders FOR EACH ROW SET @seen = 1",
    "CREATE EVENT ev1 ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1",
};

// What the mariadb client prints for a script run in the database (tab
// separated rows, no column names); the error text when it fails.
QString RunClient(const tessaly::test::MySqlServer &server, const QString &db, const QString &sql,
                  bool *ok) {
  QProcess client;
  // The password goes through the environment, which keeps it off the command line and avoids a
  // prompt. The copy starts from the system's variables because setProcessEnvironment replaces
  // them all, PATH among them.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  client.setProcessEnvironment(env);
  client.start(QStringLiteral("mariadb"),
               {QStringLiteral("-h"), server.Host, QStringLiteral("-P"),
                QString::number(server.Port), QStringLiteral("-u"), server.User,
                QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-D"), db});
  // The script goes in through standard input, so its backquotes and line ends pass no shell.
  // Closing the channel marks the end of the input; without it the client would wait for more.
  client.write(sql.toUtf8());
  client.closeWriteChannel();
  client.waitForFinished(30000);
  *ok = client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
  // On failure the caller gets the client's error output, which the tests print with the failed
  // check.
  return QString::fromUtf8(*ok ? client.readAllStandardOutput() : client.readAllStandardError());
}

class ServerKindOnServer : public ::testing::Test {
protected:
  // Each step needs the one before: the schema needs the scratch database, the kind must be tied
  // to the repository, and the connection settings must be in place before Connect. A failed
  // ASSERT ends SetUp; googletest then skips the test body but still calls TearDown.
  void SetUp() override {
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << S(whyNot);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    // Exec returns the error text, empty on success. The view, the trigger and the inserts rely on
    // the tables created earlier in the list.
    for (const char *sql : SchemaStatements)
      ASSERT_EQ(S(Scratch->Exec(QString::fromUtf8(sql))), "") << sql;
    Kind = std::make_unique<TMyServer>();
    Repository = std::unique_ptr<TMetaRepository>(Kind->CreateRepository(nullptr));
    Kind->InitMainRepository(Repository.get());
    // A plain pointer that the fixture never deletes; it is null when the cast from the base type
    // fails.
    DB = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    ASSERT_NE(DB, nullptr);
    DB->SetAlias(QStringLiteral("scratch"));
    DB->SetName(Scratch->Name());
    DB->SetHost(Server.Host);
    DB->SetPort(QString::number(Server.Port));
    DB->SetLogin(Server.User);
    DB->SetPassword(Server.Password);
    ASSERT_TRUE(DB->Connect());
    Kind->SetCurrentDatabase(DB);
    // Captures the fixture, not the pointer, so it gives the value DB has at the time of the call.
    Kind->Links().CurrentDatabase = [this] { return DB; };
  }
  void TearDown() override {
    // DB is null or not active when SetUp stopped early.
    if (DB && DB->Active())
      DB->Disconnect();
    // The kind goes before the repository it is tied to. Left to the destructors, the order would
    // be the reverse, since Repository is declared after Kind. After a test that has already
    // released Kind, this does nothing.
    Kind.reset();
  }

  std::unique_ptr<TExplorerObject> Node(int kind, const QString &name,
                                        const QString &parent = QString()) {
    return TExplorerObject::MakeWithInit(DB, kind, name, parent);
  }

  QString Text(int kind, const QString &name, TSqlGenerateType type,
               const QString &alias = QString(), const QString &prefix = QString()) {
    // The node's own database and the target are both DB, so names come out without a database in
    // front. The temporary node lives until the call returns.
    return Kind->GetObjectSQLTextEx(Node(kind, name).get(), DB, type, alias, prefix);
  }

  // Declared before Scratch, which is built from it, and so destroyed after it.
  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  std::unique_ptr<TMyServer> Kind;
  std::unique_ptr<TMetaRepository> Repository;
  TMyDatabase *DB = nullptr;
};

TEST_F(ServerKindOnServer, AFullServerShowsAllSevenKindsAndTheirCollections) {
  QList<int> kinds;
  for (int i = 0; i < Kind->GetObjectTypeCount(DB); ++i)
    kinds << Kind->GetObjectTypes(DB, i);
  // Image numbers, in the order the kind lists them: tables, views, procedures, functions, UDFs,
  // events, triggers.
  EXPECT_EQ(kinds, (QList<int>{2, 28, 26, 27, 3, 137, 60}));
  EXPECT_EQ(Kind->GetItemsByQDOType(1, DB), DB->Tables());
  EXPECT_EQ(Kind->GetItemsByQDOType(39, DB), DB->TriggerList());
  EXPECT_EQ(Kind->GetItemsByQDOType(31, DB), DB->MyReports());
  // A type code with no collection of its own and a missing database both give null.
  EXPECT_EQ(Kind->GetItemsByQDOType(5, DB), nullptr);
  EXPECT_EQ(Kind->GetItemsByQDOType(1, nullptr), nullptr);
  EXPECT_EQ(Kind->GetPseudoCollOfTable(DB, "brnreports"), DB->MyReports());
  EXPECT_EQ(Kind->GetPseudoCollOfTable(DB, "BRNREPORTS"), nullptr);
  EXPECT_EQ(Kind->ClassByQDOType(DB, 30), &TMyView::staticMetaObject);
  EXPECT_TRUE(Kind->GetInsightListDBObjects(false).test(30));
  EXPECT_TRUE(Kind->GetInsightListDBObjects(false).test(85));

  QList<TMetaNamedItem *> objects;
  Kind->GetObjectsOfType(DB, {2, 28}, objects);
  QStringList names;
  for (TMetaNamedItem *obj : objects)
    names << obj->Name();
  // The tables come first, in name order, then the view; the names are raw, without quotes.
  EXPECT_EQ(names, (QStringList{"nokey", "orders", "we`ird #t", "v_orders"}));
}

TEST_F(ServerKindOnServer, FindObjectByNodeDescriptions) {
  // With no database given, the one in the node is used.
  auto *table = qobject_cast<TMyTable *>(Kind->FindObject(Node(2, "orders").get(), nullptr));
  ASSERT_NE(table, nullptr);
  auto *field = Kind->FindObject(Node(4, "customer", "orders").get(), nullptr);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Name(), "customer");
  // A missing parent ends the search with null, like a missing object.
  EXPECT_EQ(Kind->FindObject(Node(4, "customer", "no_such_table").get(), nullptr), nullptr);
  EXPECT_EQ(Kind->FindObject(Node(2, "no_such_table").get(), nullptr), nullptr);
  // A trigger is found through the trigger list, its table unknown.
  auto *trigger = Kind->FindObject(Node(60, "orders_after_ins_tr1").get(), nullptr);
  ASSERT_NE(qobject_cast<TMyTrigger *>(trigger), nullptr);
  EXPECT_EQ(trigger->Name(), "orders_after_ins_tr1");
  EXPECT_NE(Kind->GetItemByQDOType(9, DB, "f_add", "", "", ""), nullptr);
  // The display form is split at " on " to find the parent table.
  EXPECT_NE(Kind->GetItemByQDOType(4, DB, QStringLiteral("total on orders")), nullptr);
  EXPECT_EQ(Kind->GetItemByQDOType(4, nullptr, QStringLiteral("total on orders")), nullptr);
  EXPECT_EQ(Kind->FindObject(nullptr, DB), nullptr);

  // The description of a trigger list entry names its table.
  auto eo = TExplorerObject::MakeByObj(DB->TriggerList()->FindByName("orders_after_ins_tr1"));
  EXPECT_EQ(eo->ObjType(), 60);
  EXPECT_EQ(eo->ParentName(), "orders");
  EXPECT_EQ(eo->ParentObjType(), 2);
  EXPECT_EQ(eo->Database(), DB);
  EXPECT_EQ(eo->GetDisplayName(), "orders_after_ins_tr1 on orders");
  EXPECT_EQ(Kind->GetObjectDisplayName(field), "customer on orders");
  EXPECT_EQ(GetObjectDisplayNameByFullName(DB, "orders.customer", 4), "customer on orders");
  EXPECT_EQ(GetFullObjectNameByDisplayName(DB, "customer on orders", 4), "orders.customer");

  EXPECT_NE(qobject_cast<TMyView *>(FindObjectByDepType(DB, mdotView, "v_orders")), nullptr);
  // A procedure is found under the UDF kind and a function under the procedure kind, since the
  // look-up goes on to the other routines.
  EXPECT_NE(qobject_cast<TMyProcedure *>(FindObjectByDepType(DB, mdotUDF, "p_out")), nullptr);
  EXPECT_NE(qobject_cast<TMyFunction *>(FindObjectByDepType(DB, mdotProcedure, "f_add")), nullptr);
  EXPECT_NE(FindObjectByDepType(DB, mdotTrigger, "orders_after_ins_tr1"), nullptr);
  EXPECT_EQ(FindObjectByDepType(DB, mdotIndex, "PRIMARY"), nullptr);
  TRefreshableMetaCollection *columns = Kind->FindFields(DB, "v_orders");
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->Count(), 2);
  EXPECT_EQ(Kind->FindFields(DB, "no_such_table"), nullptr);
  EXPECT_EQ(Kind->FindWithDefSchema(DB, DB->Tables(), "nokey"), DB->Tables()->FindByName("nokey"));
}

TEST_F(ServerKindOnServer, GeneratedTextsAreByteExact) {
  EXPECT_EQ(S(Text(2, "orders", gtDefault)), "`orders`");
  // The alias qualifies every column and follows the table name; line ends are CR LF.
  EXPECT_EQ(
      S(Text(2, "orders", gtSelect, "o")),
      "SELECT \r\n  `o`.`id`,\r\n  `o`.`customer`,\r\n  `o`.`total`\r\nFROM \r\n  `orders` `o`;");
  EXPECT_EQ(S(Text(2, "orders", gtInsert)),
            "INSERT INTO `orders`\r\n(\r\n  `id`,\r\n  `customer`,\r\n"
            "  `total`) \r\nVALUE (\r\n  :id,\r\n  :customer,\r\n  :total);");
  // The key column id is only in the WHERE part, never in SET. The prefix goes on parameter names
  // alone: customer becomes :p_customer.
  EXPECT_EQ(S(Text(2, "orders", gtUpdate, "o", "p_")),
            "UPDATE `orders` `o` \r\nSET \r\n  `o`.`customer` = :p_customer,\r\n  `o`.`total` = "
            ":p_total \r\nWHERE \r\n  `o`.`id` = :p_id;");
  EXPECT_EQ(S(Text(2, "orders", gtDelete)), "DELETE FROM `orders` \r\nWHERE \r\n  `id` = :id;");
  // Without a primary key a row is told by all its columns, a NULL in them
  // as well.
  EXPECT_EQ(S(Text(2, "nokey", gtUpdate)),
            "UPDATE `nokey` \r\nSET \r\n  `a` = :a,\r\n  `b` = :b \r\nWHERE \r\n  `a` <=> :a "
            "AND \r\n  `b` <=> :b;");
  EXPECT_EQ(S(Text(2, "nokey", gtDelete)),
            "DELETE FROM `nokey` \r\nWHERE \r\n  `a` <=> :a AND \r\n  `b` <=> :b;");
  EXPECT_EQ(S(Text(2, "orders", gtFields)), "`id`,\r\n`customer`,\r\n`total`");
  EXPECT_EQ(S(Text(2, "orders", gtNameAndType)),
            "`id` INTEGER(11),\r\n`customer` VARCHAR(40),\r\n`total` DECIMAL(10,2)");
  // An OUT argument has to be a variable, so each parameter gets one, set to 0 before the call.
  EXPECT_EQ(S(Text(26, "p_in_out", gtExecute)),
            "set @a = 0;\r\nset @b = 0;\r\nCALL `p_in_out`( @a, @b);");
  EXPECT_EQ(S(Text(26, "p_in_out", gtExecute, "", "v_")),
            "set @v_a = 0;\r\nset @v_b = 0;\r\nCALL `p_in_out`( @v_a, @v_b);");
  // A function is called within a SELECT, which returns its value; CALL is for procedures.
  EXPECT_EQ(S(Text(27, "f_add", gtExecute)),
            "set @a = 0;\r\nset @b = 0;\r\nSELECT `f_add`( @a, @b);");
  EXPECT_EQ(S(Text(26, "p_in_out", gtParams)), "a,\r\nb");
  // Something without columns and a name that does not exist both give an empty text, not an
  // error.
  EXPECT_EQ(S(Text(27, "f_add", gtSelect)), "");
  EXPECT_EQ(S(Text(2, "no_such_table", gtSelect)), "");
  EXPECT_EQ(S(Text(1000, DB->Name(), gtDefault)), S(QuoteMySqlIdentifier(DB->Name())));
}

TEST_F(ServerKindOnServer, SelectAndExecuteTextsRunUnchangedThroughTheClient) {
  bool ok = false;
  QString out = RunClient(Server, DB->Name(), Text(2, "orders", gtSelect, "o"), &ok);
  ASSERT_TRUE(ok) << S(out);
  EXPECT_EQ(S(out), "1\tann\t10.50\n2\tbob\t3.00\n");
  // The raw name goes in; the text runs only if the generator doubles the backquote and quotes the
  // blank and the "#".
  out = RunClient(Server, DB->Name(), Text(2, "we`ird #t", gtSelect), &ok);
  ASSERT_TRUE(ok) << S(out);
  EXPECT_EQ(S(out), "1\tq\n");
  // The alias holds a blank, so it must come out quoted.
  out = RunClient(Server, DB->Name(), Text(28, "v_orders", gtSelect, "a b"), &ok);
  ASSERT_TRUE(ok) << S(out);
  EXPECT_EQ(S(out), "1\t10.50\n2\t3.00\n");
  // CALL prints no row, so a second statement reads the OUT value: a is set to 0 and b becomes 0 +
  // 1 = 1.
  out = RunClient(Server, DB->Name(),
                  Text(26, "p_in_out", gtExecute) + QStringLiteral("\nSELECT @b;"), &ok);
  ASSERT_TRUE(ok) << S(out);
  EXPECT_EQ(S(out), "1\n");
  out = RunClient(Server, DB->Name(), Text(27, "f_add", gtExecute), &ok);
  ASSERT_TRUE(ok) << S(out);
  EXPECT_EQ(S(out), "0\n");

  // An object of another database is qualified by its database.
  tessaly::test::ScratchDatabase other(Server);
  // Registered but not connected: its name alone is set, and differs from that of the node's
  // database.
  auto *target = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
  target->SetName(other.Name());
  const QString text =
      Kind->GetObjectSQLTextEx(Node(2, "we`ird #t").get(), target, gtSelect, QString(), QString());
  EXPECT_TRUE(text.contains(QuoteMySqlIdentifier(DB->Name()) + QStringLiteral(".`we``ird #t`")))
      << S(text);
  // Run in the other database, which has no such table, the text finds the row only through its
  // database name.
  out = RunClient(Server, other.Name(), text, &ok);
  ASSERT_TRUE(ok) << S(out);
  EXPECT_EQ(S(out), "1\tq\n");
}

TEST_F(ServerKindOnServer, LinksOfTheDatabase) {
  TStringList links;
  Kind->FillLinks(&links, DB); // the explorer shows no node for it
  EXPECT_EQ(links.Count(), 0);
  // The result 0 stands for a shown node, -1 for none.
  Kind->Links().DatabaseNodeImage = [this](TManagerDatabase *db) { return db == DB ? 0 : -1; };
  // Loads the names of each collection, so that the links can be filled from them.
  DB->Tables()->RefreshNames();
  DB->Views()->RefreshNames();
  DB->Procedures()->RefreshNames();
  DB->Functions()->RefreshNames();
  DB->Events()->RefreshNames();
  Kind->FillLinks(&links, DB);
  for (const char *name : {"orders", "nokey", "we`ird #t", "v_orders", "p_in_out", "f_add", "ev1"})
    EXPECT_GE(links.IndexOf(QString::fromUtf8(name)), 0) << name;
  EXPECT_EQ(Kind->LinksCollectionCount("TMyTables"), 3);
  EXPECT_EQ(Kind->LinksCollectionCount("TMyViews"), 1);

  EXPECT_TRUE(Kind->IsObjectLink(DB, "orders"));
  EXPECT_TRUE(Kind->IsObjectLink(DB, "f_add"));
  EXPECT_TRUE(Kind->IsObjectLink(DB, "ev1"));
  EXPECT_FALSE(Kind->IsObjectLink(DB, "nothing_here"));
  EXPECT_FALSE(Kind->IsObjectLink(nullptr, "orders"));
  // The element type is spelled out because the collections have different classes, from which no
  // common pointer type would be deduced.
  for (TMetaCollection *coll : std::initializer_list<TMetaCollection *>{
           DB->Tables(), DB->Views(), DB->Procedures(), DB->Functions(), DB->Events(), DB->UDFs(),
           DB->TriggerList()})
    EXPECT_FALSE(coll->IsFictiveCollection());
}

TEST_F(ServerKindOnServer, CompletionOverTheDatabase) {
  TStringList list, display;
  Kind->AddObjectsToAutoComplete("orders", 2, &list, &display, true);
  EXPECT_EQ(list.ToStringList(), (QStringList{"id", "customer", "total"}));
  EXPECT_EQ(display.ToStringList(), list.ToStringList()); // no editor scheme: no tags
  // The list is filled anew, not added to, and the display list may be null. Columns of a view are
  // asked for with image 2 as well.
  Kind->AddObjectsToAutoComplete("v_orders", 2, &list, nullptr, true);
  EXPECT_EQ(list.ToStringList(), (QStringList{"id", "total"}));

  DB->Tables()->RefreshNames();
  Kind->AddItemsToAutoComplete(2, &list, &display, true);
  EXPECT_EQ(list.ToStringList(), (QStringList{"nokey", "orders", "we`ird #t"}));
  // An object name is quoted for insertion, a keyword left as it is.
  EXPECT_EQ(Kind->GetAutoCompleteInsertItem(nullptr, "we`ird #t", 2), "`we``ird #t`");
  EXPECT_EQ(Kind->GetAutoCompleteInsertItem(nullptr, "select", 200), "select");

  // The entry carries its image number in front of the name; the bare name gives no text.
  EXPECT_EQ(S(Kind->GetAutoCompleteInfoString(DB, "\\i2\\\\t\\orders")), "The orders of customers");
  EXPECT_EQ(S(Kind->GetAutoCompleteInfoString(DB, "orders")), "");

  Kind->GetParameters(&list, "f_add");
  EXPECT_EQ(list.ToStringList(), (QStringList{"a : INTEGER, b : INTEGER"}));
  // A routine whose parameters are all OUT gives one empty line.
  EXPECT_TRUE(Kind->GetParameters(&list, "p_out"));
  EXPECT_EQ(list.ToStringList(), (QStringList{""}));
  // A quoted name is accepted, and the OUT parameter b is left out.
  EXPECT_TRUE(Kind->GetParameters(&list, "`p_in_out`"));
  EXPECT_EQ(list.ToStringList(), (QStringList{"a : INTEGER"}));
  // An unknown routine gives false, which sets it apart from a routine with nothing to enter.
  EXPECT_FALSE(Kind->GetParameters(&list, "no_routine"));
}

TEST_F(ServerKindOnServer, AccountsAndTableLookups) {
  // Taken from the scratch database's name, so that runs side by side do not use the same account.
  const QString account = QStringLiteral("app_") + Scratch->Name().right(8);
  ASSERT_EQ(S(tessaly::test::ExecOnSandbox(
                Server, QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'x'").arg(account))),
            "");
  // Drops the account when the test ends, also when an ASSERT leaves it early.
  struct TDropUser {
    const tessaly::test::MySqlServer &Server;
    QString Account;
    ~TDropUser() {
      tessaly::test::ExecOnSandbox(Server, QStringLiteral("DROP USER '%1'@'%'").arg(Account));
    }
  } drop{Server, account};
  // Other tests create and drop accounts on the same server meanwhile, so the
  // list is compared with the accounts the server holds both before and after.
  const auto serverAccounts = [&] {
    bool ok = false;
    const QString reader = RunClient(
        Server, DB->Name(),
        QStringLiteral("SELECT HEX(CONCAT(User, '@', Host)) FROM mysql.user ORDER BY User, Host"),
        &ok);
    EXPECT_TRUE(ok) << S(reader);
    // In hexadecimal, since the client's batch output escapes tabs and
    // backslashes that some tests put into account names.
    QStringList accounts;
    for (const QString &line : reader.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      accounts << QString::fromUtf8(QByteArray::fromHex(line.toLatin1()));
    return accounts;
  };
  const QStringList before = serverAccounts();
  TStringList users;
  FillMySQLUserList(&users, DB, true);
  const QStringList after = serverAccounts();
  const QStringList listed = users.ToStringList();
  ASSERT_FALSE(listed.isEmpty());
  EXPECT_EQ(listed.first(), "CURRENT_USER");
  // Accounts present in both readings must be in the list, in the same order; one that came or
  // went in between is left out on both sides. The first entry, CURRENT_USER, is no account and is
  // skipped.
  QStringList stable;
  for (const QString &a : before)
    if (after.contains(a))
      stable << a;
  QStringList listedStable;
  for (const QString &a : listed.mid(1))
    if (stable.contains(a))
      listedStable << a;
  EXPECT_EQ(listedStable, stable);
  EXPECT_TRUE(users.ToStringList().contains(account + QStringLiteral("@%")));

  EXPECT_TRUE(TableHasAutoIncrement(DB, "orders"));
  EXPECT_FALSE(TableHasAutoIncrement(DB, "nokey"));
  EXPECT_FALSE(TableHasAutoIncrement(DB, "no_such_table"));
  QList<TMyTable *> tables;
  // Either quote is taken off each name, the unknown one is passed over and the order of the input
  // is kept.
  FindTablesByNames(DB, "`orders`,no_such_table,'nokey'", tables);
  ASSERT_EQ(tables.size(), 2);
  EXPECT_EQ(tables[0]->Name(), "orders");
  EXPECT_EQ(tables[1]->Name(), "nokey");
}

TEST_F(ServerKindOnServer, NamesNumberedPastTheTriggersOfTheTable) {
  DB->TriggerList()->RefreshNames();
  QString name;
  {
    TSettingsServer kind; // the default naming templates
    FormatTriggerName("orders", 0, true, name, DB->TriggerList());
    EXPECT_EQ(name, "orders_after_ins_tr2"); // tr1 is taken on the table
    // Only triggers of the named table count, so the number starts at 1 again.
    FormatTriggerName("nokey", 0, true, name, DB->TriggerList());
    EXPECT_EQ(name, "nokey_after_ins_tr1");
    // The second argument picks the event, 0 for insert and 2 for delete, and the third says after
    // or before. A number outside the events, such as 5, leaves that word empty.
    FormatTriggerName("nokey", 2, false, name, DB->TriggerList());
    EXPECT_EQ(name, "nokey_before_del_tr1");
    FormatTriggerName("nokey", 5, false, name, DB->TriggerList());
    EXPECT_EQ(name, "nokey_before__tr1");
    ASSERT_EQ(S(Scratch->Exec("CREATE TABLE items (id INT PRIMARY KEY, order_id INT, CONSTRAINT "
                              "items_fk1 FOREIGN KEY (order_id) REFERENCES orders (id)) "
                              "ENGINE=InnoDB")),
              "");
    // Two steps: the collection must learn the new name before FindByName can give the table, and
    // the table must be refreshed to know its foreign key.
    DB->Tables()->RefreshNames();
    auto *items = DB->Tables()->FindByName("items");
    ASSERT_NE(items, nullptr);
    items->Refresh();
    FormatForeignKeyName("items", "orders", items->ForeignKeys(), name);
    EXPECT_EQ(name, "items_fk2");
    auto *orders = DB->Tables()->FindByName("orders");
    orders->Refresh();
    kind.Settings().ObjTemplates()->Tables()->SubItems()->setProperty(
        "FKNamingTempl", QStringLiteral("[OwnerName]_[ref_table_name]_fk[num_for_dup]"));
    // The table has no foreign key yet, so the number is 1; the referenced name goes in with its
    // case unchanged.
    FormatForeignKeyName("orders", "CUSTOMERS", orders->ForeignKeys(), name);
    EXPECT_EQ(name, "orders_CUSTOMERS_fk1");
  }
  NumberNameForDup("orders_after_ins_tr[num_for_dup]", "orders", DB->TriggerList(), name);
  EXPECT_EQ(name, "orders_after_ins_tr2");
  NumberNameForDup("orders_after_ins_tr[NUM_FOR_DUP]", "nokey", DB->TriggerList(), name);
  EXPECT_EQ(name, "orders_after_ins_tr1"); // taken on another table only
  // Without the placeholder the template comes back as it is.
  NumberNameForDup("plain", "orders", DB->TriggerList(), name);
  EXPECT_EQ(name, "plain");
}

TEST_F(ServerKindOnServer, RefreshedCollectionsOfTheCurrentDatabaseRedrawItsEditors) {
  QList<TManagerDatabase *> repainted;
  Kind->Links().RepaintEditorsOfDatabase = [&](TManagerDatabase *db) { repainted << db; };
  DB->Tables()->RefreshNames();
  ASSERT_TRUE(Repository->OnCollectionRefreshed);
  // Three calls, one repaint: the flag must be true and the collection must belong to the current
  // database.
  Repository->OnCollectionRefreshed(nullptr, DB->Tables(), true);
  Kind->OnRepositoryCollectionRefreshed(nullptr, DB->Views(), false);
  TMyDatabase other;
  Kind->OnRepositoryCollectionRefreshed(nullptr, other.Tables(), true);
  EXPECT_EQ(repainted, (QList<TManagerDatabase *>{DB}));
}

TEST_F(ServerKindOnServer, ColumnsOfAQueryForTheLargeValueEditor) {
  ASSERT_EQ(S(Scratch->Exec("CREATE TABLE docs (id INT PRIMARY KEY, doc JSON, note TEXT, "
                            "code VARCHAR(100), name VARCHAR(101))")),
            "");
  TZMySqlQuery query;
  query.SetDatabase(DB->Connection());
  query.SetTransaction(DB->Transaction());
  query.SetSql("SELECT doc, note, code, name, id FROM docs");
  query.Open();
  // MariaDB keeps JSON as LONGTEXT and names it so: only a server that
  // reports the type JSON keeps its columns out of the large-value editor.
  EXPECT_FALSE(TMyServer::IsJsonField(query.FieldByName("doc")));
  EXPECT_TRUE(Kind->IsBlobForEditor(query.FieldByName("doc")));
  EXPECT_TRUE(Kind->IsBlobForEditor(query.FieldByName("note")));
  // 100 characters still count as short, 101 do not.
  EXPECT_FALSE(Kind->IsBlobForEditor(query.FieldByName("code")));
  EXPECT_TRUE(Kind->IsBlobForEditor(query.FieldByName("name")));
  EXPECT_FALSE(Kind->IsBlobForEditor(query.FieldByName("id")));
  query.Close();
}

TEST_F(ServerKindOnServer, DefaultCharacterSetOfTheDatabase) {
  ASSERT_EQ(S(Scratch->Exec(QStringLiteral("ALTER DATABASE %1 CHARACTER SET latin1")
                                .arg(QuoteMySqlIdentifier(Scratch->Name())))),
            "");
  // The change was made outside DB, which shows the new default once it has read its definition
  // again.
  DB->RefreshDefinition();
  EXPECT_EQ(Kind->GetDBDefaultCharset(DB), ctLatin1);
  EXPECT_EQ(Kind->GetDBDefaultCharset(nullptr), ctUndefined);
}

TEST_F(ServerKindOnServer, CurrentDatabaseOfAnotherRepositoryIsNotTaken) {
  EXPECT_EQ(Kind->MyCurrentDatabase(), DB);
  TMyRepository otherRepository;
  auto *foreign = qobject_cast<TMyDatabase *>(otherRepository.RegisterDatabase());
  // Ignored without an error: the kind keeps the database it had. Null, in contrast, is accepted
  // and clears it.
  Kind->SetCurrentDatabase(foreign);
  EXPECT_EQ(Kind->MyCurrentDatabase(), DB);
  Kind->SetCurrentDatabase(nullptr);
  EXPECT_EQ(Kind->MyCurrentDatabase(), nullptr);
}

TEST_F(ServerKindOnServer, TableNodeGetsItsSubObjectFoldersAndKeepsThemOnRefresh) {
  // The fixture's kind is released first, so that only the new one, which has settings, is tied to
  // the repository.
  Kind.reset();
  auto kind = std::make_unique<TSettingsServer>();
  kind->InitMainRepository(Repository.get());
  kind->Settings().DBExplorer()->SetShowTableSubobjs(true);
  TTestTree tree;
  TTestNode root(nullptr, &tree);
  IExplorerTreeNode *node = root.AddChild();
  node->SetText("orders");
  node->SetImageIndex(2);
  node->SetData(TExplorerObject::MakeWithInit(DB, 2, "orders"));
  tree.FTop = node;

  kind->RefreshNodeSubObjects(node, nullptr);
  EXPECT_EQ(tree.Updates, 0);
  EXPECT_EQ(ChildTexts(node), (QStringList{"Fields", "Foreign Keys", "Indices", "Triggers"}));
  EXPECT_EQ(node->Items(0)->ImageIndex(), 43);
  EXPECT_EQ(ChildTexts(node->Items(0)), (QStringList{"id", "customer", "total"}));
  EXPECT_EQ(node->Items(0)->Items(1)->ImageIndex(), 4);
  EXPECT_EQ(node->Items(0)->Items(1)->Data()->GetDisplayName(), "customer on orders");
  EXPECT_EQ(ChildTexts(node->Items(3)), (QStringList{"orders_after_ins_tr1"}));
  EXPECT_EQ(node->Items(0)->Data()->ParentName(), "orders");

  // Refreshing keeps the folders (and whether they are open).
  IExplorerTreeNode *fields = node->Items(0);
  fields->SetExpanded(true);
  ASSERT_EQ(Scratch->Exec("ALTER TABLE orders ADD COLUMN note TEXT"), "");
  // The table's metadata is read again first, so that the node can show the new column.
  DB->Tables()->FindByName("orders")->Refresh();
  kind->RefreshNodeSubObjects(node, nullptr);
  // The same pointer, so the folder was filled again in place and kept its open state.
  EXPECT_EQ(node->Items(0), fields);
  EXPECT_TRUE(fields->Expanded());
  EXPECT_EQ(ChildTexts(fields), (QStringList{"id", "customer", "total", "note"}));

  // Nothing happens while the explorer hides table sub-objects.
  kind->Settings().DBExplorer()->SetShowTableSubobjs(false);
  IExplorerTreeNode *other = root.AddChild();
  other->SetText("nokey");
  other->SetImageIndex(2);
  other->SetData(TExplorerObject::MakeWithInit(DB, 2, "nokey"));
  kind->RefreshNodeSubObjects(other, nullptr);
  EXPECT_EQ(other->Count(), 0);

  // A favorite object node: a table only gets its expand mark.
  kind->Settings().DBExplorer()->SetShowTableSubobjs(true);
  kind->LoadFavoriteObjectsItem(&root, "nokey", DB, 2);
  IExplorerTreeNode *fav = root.Items(root.Count() - 1);
  EXPECT_EQ(fav->Text(), "nokey");
  EXPECT_EQ(fav->Count(), 0);
  EXPECT_TRUE(fav->HasChildren());
  // The display text is split, so the table name lands in the parent field.
  kind->LoadFavoriteObjectsItem(&root, "customer on orders", DB, 4);
  EXPECT_EQ(root.Items(root.Count() - 1)->Data()->ParentName(), "orders");
}

} // namespace
