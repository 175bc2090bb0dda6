// The copies the duplication wizards make: names, the script of a table
// copy, and its run on the sandbox and onto a second server, checked by the
// mariadb client (checksums, SHOW CREATE TABLE).

#include "objecteditors/serverobjects/DuplicateRules.h"

#include "metadata/MySQLMetaObjects.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"

#include <QFileInfo>

namespace {

// Follows a table copy from its names to its rows. The name rules are checked alone, without a
// server. For the rest, the fixture creates a small orders table, Options collects its keys under
// their new names, BuildTableDuplicateScript turns those options into SQL, and a TDuplicateRunner
// executes it in the background while Run waits. Within one server the script copies the rows
// itself; for another server the runner must be given a data source before it starts.
TEST(DuplicateNames, SuffixesAndTheNamesOfATablesParts) {
  EXPECT_EQ(TDuplicateRules::NameSuffix("Orders"), "_new");
  EXPECT_EQ(TDuplicateRules::NameSuffix("orders"), "_new");
  // The suffix is upper case only when the name has no lower-case letter: "Orders" still gets
  // "_new".
  EXPECT_EQ(TDuplicateRules::NameSuffix("ORDERS_2"), "_NEW");
  // A part that contains the table's name gets the new name in its place, whatever the case:
  // ORDERS_fk becomes orders_copy_fk. Other parts get what the new name adds to the old one, here
  // "_copy". PRIMARY is fixed, and with Rename false the name stays as it is.
  const struct {
    const char *Name, *Expected;
    bool Rename;
  } cases[] = {
      {"PRIMARY", "PRIMARY", true},
      {"idx_date", "idx_date_copy", true},
      {"orders_idx1", "orders_copy_idx1", true},
      {"ORDERS_fk", "orders_copy_fk", true},
      {"orders_orders", "orders_orders_copy", true},
      {"idx_date", "idx_date", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TDuplicateRules::SubObjectName(c.Name, "orders", "orders_copy", c.Rename),
              QString(c.Expected))
        << c.Name;
  // A new name without the old one: the parts get "_new".
  EXPECT_EQ(TDuplicateRules::SubObjectName("idx_date", "orders", "archive", true), "idx_date_new");
}

class DuplicateTest : public ObjEditorTest {
protected:
  void SetUp() override {
    ObjEditorTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // code below would run without a connection.
    if (HasFatalFailure())
      return;
    // The table has one part for each naming rule: a primary key, a key without the table's name,
    // one with it, and a foreign key. The rows hold a quote, NULLs and a backslash: the literal
    // reaches the server as 'x\\y' and is stored as x\y. refs comes first because orders refers to
    // it.
    Client("CREATE TABLE refs (id INT PRIMARY KEY);"
           "INSERT INTO refs VALUES (1), (2);"
           "CREATE TABLE orders (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, d DATE, c INT, "
           "note VARCHAR(20), KEY idx_date (d), KEY orders_idx1 (c), "
           "CONSTRAINT orders_fk FOREIGN KEY (c) REFERENCES refs (id)) ENGINE=InnoDB;"
           "INSERT INTO orders (d, c, note) VALUES ('2024-01-02', 1, 'it''s'), "
           "(NULL, 2, NULL), ('2025-12-31', 1, 'x\\\\y');");
    // The tables were made by the client program, so the model's list has to be read again before
    // it can find them.
    Db->Tables()->RefreshNames();
    Orders = Db->Tables()->FindByName("orders");
    ASSERT_NE(Orders, nullptr);
  }
  TTableDuplicateOptions Options(TMyDatabase *target, const QString &newName) {
    TTableDuplicateOptions o;
    o.NewName = newName;
    o.Source = Db;
    o.Target = target;
    o.SubObjects = TableDuplicateSubObjects(Orders, newName, true);
    // Parts with image 7 stay in the list but are unchecked. In the copy test below this is
    // orders_fk: its new name is still listed, while the script has no FOREIGN KEY.
    for (TDuplicateSubObject &sub : o.SubObjects)
      if (sub.Image == 7)
        sub.Checked = false;
    return o;
  }
  // Waits up to 60 seconds for the runner and reads its error only then. An empty string means
  // success; a timeout is reported by the EXPECT.
  static QString Run(TDuplicateRunner &runner) {
    runner.start();
    EXPECT_TRUE(WaitUntil([&] { return runner.isFinished(); }, 60000));
    return runner.Error();
  }
  // CHECKSUM TABLE prints the table's name, a tab and the number. Only the number is compared,
  // since the names of original and copy differ.
  static QString Checksum(const QString &rows) { return rows.section('\t', 1, 1); }

  TMyTable *Orders = nullptr;
};

TEST_F(DuplicateTest, ATableIsCopiedWithItsRowsItsKeyAndItsAutoIncrementLast) {
  const TTableDuplicateOptions options = Options(Db, "orders_copy");
  QStringList names;
  for (const TDuplicateSubObject &sub : options.SubObjects)
    names << sub.NewName;
  EXPECT_EQ(names, QStringList({"PRIMARY", "idx_date_copy", "orders_copy_idx1", "orders_copy_fk"}));
  const QString script = BuildTableDuplicateScript(Orders, options);
  const QStringList statements = script.split(";\n", Qt::SkipEmptyParts);
  ASSERT_GE(statements.size(), 5) << script.toStdString();
  EXPECT_TRUE(statements.first().startsWith("CREATE TABLE `orders_copy`")) << script.toStdString();
  // The server accepts AUTO_INCREMENT only on a column that has a key. The new table starts
  // without keys, so the attribute has to wait until the primary key has been added.
  EXPECT_FALSE(statements.first().contains("AUTO_INCREMENT")) << script.toStdString();
  EXPECT_FALSE(statements.first().contains("KEY")) << script.toStdString();
  EXPECT_TRUE(script.contains("INSERT INTO `orders_copy` (`id`, `d`, `c`, `note`) \nSELECT `id`, "
                              "`d`, `c`, `note` FROM `orders`;"))
      << script.toStdString();
  EXPECT_TRUE(script.contains("ALTER TABLE `orders_copy` ADD PRIMARY KEY (`id`);"));
  EXPECT_TRUE(script.contains("`idx_date_copy`"));
  EXPECT_TRUE(script.contains("`orders_copy_idx1`"));
  EXPECT_FALSE(script.contains("FOREIGN KEY")) << "the unchecked key is left out";
  // Section -1 is the text after the last line break, so this also requires that the script does
  // not end with one.
  const QString last = script.section('\n', -1);
  EXPECT_TRUE(last.startsWith("ALTER TABLE `orders_copy` MODIFY COLUMN `id`"))
      << last.toStdString();
  EXPECT_TRUE(last.endsWith("AUTO_INCREMENT;")) << last.toStdString();
  // The key already exists by then; naming it again in the MODIFY would ask for a second primary
  // key.
  EXPECT_FALSE(last.contains("PRIMARY KEY"));
  // The source table keeps its attribute in the model.
  EXPECT_TRUE(Orders->Fields()->FindByName("id")->Flags() & myffAutoIncrement);
  EXPECT_FALSE(Orders->Modified());

  TDuplicateRunner runner(script, Db, nullptr);
  EXPECT_EQ(Run(runner), QString());
  EXPECT_EQ(Checksum(Client("CHECKSUM TABLE orders")),
            Checksum(Client("CHECKSUM TABLE orders_copy")));
  const QString created = Client("SHOW CREATE TABLE orders_copy");
  EXPECT_TRUE(created.contains("AUTO_INCREMENT")) << created.toStdString();
  EXPECT_TRUE(created.contains("KEY `idx_date_copy`"));
  EXPECT_FALSE(created.contains("CONSTRAINT"));
}

TEST_F(DuplicateTest, ACopyToAnotherServerTakesItsRowsFromAPrivateTemporaryFile) {
  tessaly::test::PrivateMariaDb &own = ObjEditorPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  // The name is in lower case so that it reads the same on a server that stores names that way.
  const QString dbName = "dup_" + Scratch->Name().right(8).toLower();
  ClientOn(own.Server(), "mysql",
           "DROP DATABASE IF EXISTS " + dbName + "; CREATE DATABASE " + dbName);
  TMyDatabase *target = ConnectedOn(own.Server(), "other", dbName);
  ASSERT_TRUE(target && target->Active());
  // On another server the copy can keep the name orders. The target database has no refs table, so
  // the unchecked foreign key matters here too.
  TTableDuplicateOptions options = Options(target, "orders");
  const QString script = BuildTableDuplicateScript(Orders, options);
  EXPECT_TRUE(script.contains("\n-- INSERT STATEMENTS\n")) << script.toStdString();

  TDuplicateRunner runner(script, target, nullptr);
  QStringList fields;
  for (int i = 0; i < Orders->Fields()->Count(); ++i)
    fields << Orders->Fields()->GetItems(i)->Name();
  // The target server cannot select from the source's tables, so the runner gets the connection,
  // table names and columns to fetch the rows, before Run starts it.
  runner.SetDataSource(Db, "orders", "orders", fields);
  EXPECT_EQ(Run(runner), QString());
  // Checked first because an empty name would pass the next line without any file having been
  // written.
  EXPECT_FALSE(runner.TempFileName().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(runner.TempFileName()));
  EXPECT_EQ(Checksum(Client("CHECKSUM TABLE orders")),
            Checksum(ClientOn(own.Server(), dbName, "CHECKSUM TABLE orders")));
  const QString created = ClientOn(own.Server(), dbName, "SHOW CREATE TABLE orders");
  EXPECT_TRUE(created.contains("AUTO_INCREMENT")) << created.toStdString();
  ClientOn(own.Server(), "mysql", "DROP DATABASE " + dbName);
}

TEST_F(DuplicateTest, ACopyWhoseNameWasTakenMeanwhileFailsAndChangesNothing) {
  // The script is built while the name is still free, so the clash shows up only when the server
  // runs the CREATE.
  const QString script = BuildTableDuplicateScript(Orders, Options(Db, "orders_copy"));
  Client("CREATE TABLE orders_copy (x INT); INSERT INTO orders_copy VALUES (7)");
  TDuplicateRunner runner(script, Db, nullptr);
  EXPECT_TRUE(Run(runner).contains("already exists")) << runner.Error().toStdString();
  // The foreign table still has its own column and its single row, so the failed run neither
  // replaced it nor added to it.
  EXPECT_EQ(Client("SELECT x FROM orders_copy"), "7");
}

} // namespace
