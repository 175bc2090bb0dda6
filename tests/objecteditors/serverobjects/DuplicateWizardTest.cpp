// The duplication wizard on the sandbox: the names it suggests, a taken
// name refused, and copies of a table and of a federated server run from
// its last page and read back by the mariadb client.

#include "objecteditors/serverobjects/MyDuplicateWizardF.h"

#include "frames/EditFm.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/PageControl.h"
#include "shell/AdvancedImageComboBox.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/WindowShots.h"
#include "tests/support/ServerObjectsLock.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

class DuplicateWizardTest : public ObjEditorTest {
protected:
  void SetUp() override {
    ObjEditorTest::SetUp();
    if (HasFatalFailure())
      return;
    HostList().SetAllDatabases(Repository().Databases());
    Client("CREATE TABLE MixedT (id INT); CREATE TABLE MixedT_new (id INT);"
           "CREATE TABLE UPPERT (id INT);"
           "CREATE TABLE orders (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, d DATE, "
           "KEY idx_date (d)); INSERT INTO orders (d) VALUES ('2024-01-01'), (NULL);");
  }
  void TearDown() override {
    Wizard.reset();
    for (const QString &name : Servers)
      tessaly::test::ExecOnSandbox(Sandbox, "DROP SERVER IF EXISTS " + name);
    HostList().Clear();
    HostList().SetAllDatabases(nullptr);
    ObjEditorTest::TearDown();
  }
  TfmMyDuplicateWizard &Open(const QString &table, TManagerDatabase *toDB = nullptr) {
    Wizard = std::make_unique<TfmMyDuplicateWizard>();
    Wizard->Prepare(Db, 1, toDB, table);
    return *Wizard;
  }
  void RunToTheEnd(TfmMyDuplicateWizard &w) {
    w.cbCloseWizard()->setChecked(false);
    w.aReady()->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !w.Running(); }, 60000));
    Process();
  }
  // The table copied under "<table>_copy" (into `into`, or beside it) from
  // the wizard's last page with its parts as proposed; the copy's name as
  // the client reaches it.
  QString CopyToTheEnd(const QString &table, TMyDatabase *into) {
    TfmMyDuplicateWizard &w = Open(table, into);
    w.edName()->setText(table + "_copy");
    w.NextPage();
    w.NextPage();
    EXPECT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
    RunToTheEnd(w);
    EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
    Dialogs.Shown.clear();
    return (into ? "`" + into->Name() + "`." : QString()) + table + "_copy";
  }

  // The sandbox's host, connected, for its federated servers.
  TMyHost *ConnectedHost() {
    auto *host = qobject_cast<TMyHost *>(
        HostList().GetByName(Db->Host(), Db->Port(), Repository().Databases(), dbctDirect));
    return host && (host->Active() || host->Connect()) ? host : nullptr;
  }

  std::unique_ptr<TfmMyDuplicateWizard> Wizard;
  QStringList Servers;
};

TEST_F(DuplicateWizardTest, ACopySuggestsAFreeNameAndRefusesATakenOne) {
  TfmMyDuplicateWizard &w = Open("MixedT");
  EXPECT_EQ(w.pcWizard()->ActivePage(), w.tsNewObjectParam());
  EXPECT_EQ(w.edName()->text(), "MixedT_new1");
  // The MySQL wizard gives database objects "_new" whatever their case.
  EXPECT_EQ(Open("UPPERT").edName()->text(), "UPPERT_new");
  // Into another database the name stays while it is free there.
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  EXPECT_EQ(Open("MixedT", other).edName()->text(), "MixedT");

  TfmMyDuplicateWizard &typed = Open("MixedT");
  typed.edName()->setText("UPPERT");
  typed.NextPage();
  EXPECT_EQ(Dialogs.Shown.value(0), "Object 'UPPERT' already exists!");
  EXPECT_EQ(typed.pcWizard()->ActivePage(), typed.tsNewObjectParam());
  Wizard.reset();
  other->Disconnect();
}

// A name of 64 characters, the most the server takes, and one of 62: the
// suggested name of the copy is shortened to fit with "_new", stays free
// beside the names taken, and the copy is made under it.
TEST_F(DuplicateWizardTest, TheSuggestedNameOfALongNameFitsTheServersLimit) {
  const QString longest = QString(58, 'l') + "abcdef";
  ASSERT_EQ(longest.size(), 64);
  Client("CREATE TABLE " + longest + " (id INT); CREATE TABLE " + longest.left(60) +
         "_new (id INT); CREATE TABLE " + QString(62, 'm') + " (id INT)");
  struct Case {
    QString Source, Suggested;
  };
  for (const Case &c : {Case{longest, longest.left(59) + "_new"},
                        Case{QString(62, 'm'), QString(60, 'm') + "_new"}}) {
    SCOPED_TRACE(c.Source.toStdString());
    TfmMyDuplicateWizard &w = Open(c.Source);
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsNewObjectParam());
    EXPECT_EQ(w.edName()->text().toStdString(), c.Suggested.toStdString());
    w.NextPage();
    if (w.pcWizard()->ActivePage() == w.tsObjectDetails())
      w.NextPage();
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish()) << Shown().toStdString();
    RunToTheEnd(w);
    EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
    EXPECT_EQ(Client("SHOW TABLES LIKE '" + c.Suggested + "'").toStdString(),
              c.Suggested.toStdString());
    Dialogs.Shown.clear();
  }
}

// A long new name put into the names of a table's parts: each proposed
// name is cut to the 64 characters the server takes, shorter while a part
// of its kind holds it already, and the copy is made with every part.
TEST_F(DuplicateWizardTest, ThePartsOfACopyGetNamesThatFitTheServersLimit) {
  const QString tail = "_by_a_then_by_b_and_a_rather_long_tail_";
  Client("CREATE TABLE parts (id INT PRIMARY KEY, a INT, b INT, o INT, KEY parts" + tail +
         "1 (a), KEY parts" + tail +
         "2 (b), CONSTRAINT parts_fk_to_the_orders_table FOREIGN "
         "KEY (o) REFERENCES orders (id)); CREATE TRIGGER parts_before_insert_sets_a BEFORE "
         "INSERT ON parts FOR EACH ROW SET NEW.a = 1");
  const QString copy = "parts_copied_for_the_archive_of_the_year_2026";
  TfmMyDuplicateWizard &w = Open("parts");
  w.edName()->setText(copy);
  w.NextPage();
  ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsObjectDetails());
  QStringList names;
  for (QTreeWidgetItem *item :
       w.tlDetails()->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive, 1))
    if (item->parent())
      names << item->text(1);
  // the server's index for the key, the key, the trigger
  ASSERT_EQ(names.size(), 6);
  EXPECT_EQ(names[0], "PRIMARY");
  EXPECT_EQ(names[1], (copy + tail + "1").left(64));
  // cut to the same 64 characters as the first, then shortened until free
  EXPECT_EQ(names[2], (copy + tail + "2").left(63));
  EXPECT_EQ(names[3], (copy + "_fk_to_the_orders_table").left(64));
  EXPECT_EQ(names[4], names[3]);
  EXPECT_EQ(names[5], (copy + "_before_insert_sets_a").left(64));
  w.NextPage();
  ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
  RunToTheEnd(w);
  EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
  const QString schema = "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" + copy + "'";
  EXPECT_EQ(Client("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME) FROM "
                   "information_schema.STATISTICS WHERE " +
                   schema)
                .toStdString(),
            QStringList({names[2], names[1], names[3], "PRIMARY"}).join(',').toStdString());
  EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.TABLE_CONSTRAINTS WHERE "
                   "CONSTRAINT_TYPE = 'FOREIGN KEY' AND " +
                   schema)
                .toStdString(),
            "1");
  EXPECT_EQ(Client("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                   "EVENT_OBJECT_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = '" +
                   copy + "'")
                .toStdString(),
            names[5].toStdString());
}

TEST_F(DuplicateWizardTest, ATableIsCopiedFromTheLastPage) {
  TfmMyDuplicateWizard &w = Open("orders");
  EXPECT_EQ(w.edName()->text(), "orders_new");
  EXPECT_TRUE(w.chCopyAutoInc()->isEnabled());
  w.edName()->setText("orders_copy");
  w.NextPage();
  ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsObjectDetails());
  QStringList names;
  for (QTreeWidgetItem *item :
       w.tlDetails()->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive, 1))
    if (item->parent())
      names << item->text(1);
  EXPECT_EQ(names, QStringList({"PRIMARY", "idx_date_copy"}));
  w.NextPage();
  ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
  EXPECT_TRUE(w.EditFrame()->Text().startsWith("CREATE TABLE `orders_copy`"));
  w.resize(640, 480);
  Process();
  Shoot(&w, "DuplicateWizardFinish");
  RunToTheEnd(w);
  EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
  EXPECT_TRUE(Shown().contains("New object has been successfully created"));
  EXPECT_EQ(Client("CHECKSUM TABLE orders").section('\t', 1),
            Client("CHECKSUM TABLE orders_copy").section('\t', 1));

  // The same copy again: the server refuses, the wizard stays and says why.
  Dialogs.Shown.clear();
  RunToTheEnd(w);
  EXPECT_FALSE(w.DuplicateSuccessfully());
  EXPECT_TRUE(Shown().contains("already exists")) << Shown().toStdString();
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders_copy"), "2");
}

// Stored programs made under a mode of their own (literals without
// backslash escapes, identifiers in double quotes) copied into the same and
// into another database: each copy is made under the source's mode and gives
// what the source gives.
TEST_F(DuplicateWizardTest, StoredProgramsAreCopiedUnderTheModeTheyWereMadeUnder) {
  ASSERT_EQ(Scratch->Exec("SET sql_mode = 'NO_BACKSLASH_ESCAPES';"
                   "CREATE PROCEDURE winpath() COMMENT 'it''s' SELECT 'C:\\temp' AS p;"
                   "CREATE TABLE paths (p VARCHAR(20));"
                   "CREATE TRIGGER paths_fill BEFORE INSERT ON paths FOR EACH ROW BEGIN "
                   "SET NEW.p = 'C:\\temp'; SET NEW.p = CONCAT(NEW.p, '!'); END;"
                   "SET sql_mode = 'ANSI_QUOTES';"
                   "CREATE FUNCTION counted() RETURNS INT DETERMINISTIC "
                   "RETURN (SELECT COUNT(*) FROM \"orders\")"),
            "");
  Db->Refresh();
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  ASSERT_EQ(scratch2->Exec("CREATE TABLE orders (id INT); INSERT INTO orders VALUES (1), (2)"), "");
  TMyDatabase *other = Connected("other", scratch2->Name());
  auto modeOf = [&](const QString &database, const QString &table, const QString &name) {
    const QString column = table == "TRIGGERS" ? "TRIGGER" : "ROUTINE";
    return Client("SELECT SQL_MODE FROM information_schema." + table + " WHERE " + column +
                  "_SCHEMA = '" + database + "' AND " + column + "_NAME = '" + name + "'");
  };
  struct TCase {
    int Type;
    const char *Name;
    bool OtherDatabase;
    const char *Copy;
    QString Kind;
    const char *Run;
  };
  const TCase cases[] = {
      {8, "winpath", false, "winpath_new", "ROUTINES", "CALL %1()"},
      {8, "winpath", true, "winpath", "ROUTINES", "CALL %1()"},
      {9, "counted", false, "counted_new", "ROUTINES", "SELECT %1()"},
      {9, "counted", true, "counted", "ROUTINES", "SELECT %1()"},
      {1, "paths", false, "paths_new_fill", "TRIGGERS", "INSERT INTO %1 VALUES (NULL)"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.OtherDatabase ? " into another database" : ""));
    Wizard = std::make_unique<TfmMyDuplicateWizard>();
    TfmMyDuplicateWizard &w = *Wizard;
    w.Prepare(Db, c.Type, c.OtherDatabase ? other : nullptr, c.Name);
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsNewObjectParam());
    for (int i = 0; i < 3 && w.pcWizard()->ActivePage() != w.tsFinish(); ++i)
      w.NextPage();
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
    RunToTheEnd(w);
    ASSERT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString() << "\n"
                                           << w.EditFrame()->Text().toStdString();
    const QString target = c.OtherDatabase ? scratch2->Name() : Scratch->Name();
    const QString name = QString::fromLatin1(c.Name), copy = QString::fromLatin1(c.Copy);
    EXPECT_EQ(modeOf(target, c.Kind, copy),
              modeOf(Scratch->Name(), c.Kind, c.Type == 1 ? QStringLiteral("paths_fill") : name));
    if (c.Type == 1) {
      Client("INSERT INTO paths VALUES (NULL); INSERT INTO paths_new VALUES (NULL)");
      EXPECT_EQ(Client("SELECT p FROM paths_new"), Client("SELECT p FROM paths"));
      continue;
    }
    const QString run = QString::fromLatin1(c.Run);
    EXPECT_EQ(ClientOn(Sandbox, target, run.arg(copy)), Client(run.arg(name)));
    EXPECT_EQ(Client("SELECT ROUTINE_COMMENT FROM information_schema.ROUTINES WHERE "
                     "ROUTINE_SCHEMA = '" + target + "' AND ROUTINE_NAME = '" + copy + "'"),
              Client("SELECT ROUTINE_COMMENT FROM information_schema.ROUTINES WHERE "
                     "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = '" + name + "'"));
  }
  Wizard.reset();
  other->Disconnect();
}

// A table whose key refers to the table itself: the copy's key refers to
// the copy, under a new name in the same database and in another one.
TEST_F(DuplicateWizardTest, AKeyOfATableOnItselfRefersToTheCopy) {
  ASSERT_EQ(
      Scratch->Exec("CREATE TABLE `tr ee` (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                    "up INT, CONSTRAINT `up_tr ee_fk` FOREIGN KEY (up) REFERENCES `tr ee` (id)"
                    ") ENGINE=InnoDB; INSERT INTO `tr ee` (up) VALUES (NULL), (1), (2)"),
      "");
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  const struct {
    TMyDatabase *To;
    QString Database, Name;
  } cases[] = {{nullptr, Scratch->Name(), "tr ee_copy"}, {other, scratch2->Name(), "branch"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TfmMyDuplicateWizard &w = Open("tr ee", c.To);
    w.edName()->setText(c.Name);
    w.chCopyData()->setChecked(true);
    for (int i = 0; i < 3 && w.pcWizard()->ActivePage() != w.tsFinish(); ++i)
      w.NextPage();
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
    RunToTheEnd(w);
    ASSERT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
    EXPECT_EQ(ClientOn(Sandbox, c.Database,
                       "SELECT CONCAT(UNIQUE_CONSTRAINT_SCHEMA, '.', REFERENCED_TABLE_NAME) FROM "
                       "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
                       "DATABASE() AND TABLE_NAME = '" +
                           c.Name + "'"),
              c.Database + "." + c.Name);
    EXPECT_EQ(ClientOn(Sandbox, c.Database, "SELECT GROUP_CONCAT(up) FROM `" + c.Name + "`"),
              "1,2");
  }
  Wizard.reset();
  other->Disconnect();
}

// Copy data onto another server goes as INSERT statements read from the
// source: a generated column, which takes no values, is left out of them.
// "Copy autoincrement fields" unticked: the copy numbers the rows itself,
// beside the source and on another server, and the source's trigger comes
// after the rows, which it would have changed.
TEST_F(DuplicateWizardTest, ACopyWithoutTheAutoIncrementValuesNumbersItsRows) {
  ASSERT_EQ(Scratch->Exec("UPDATE orders SET id = id * 4 + 1;"
                          "CREATE TRIGGER orders_fill BEFORE INSERT ON orders FOR EACH ROW "
                          "SET NEW.d = IFNULL(NEW.d, '1999-09-09')"),
            "");
  Db->Refresh();
  tessaly::test::PrivateMariaDb &own = ObjEditorPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  tessaly::test::ScratchDatabase remote(own.Server());
  TMyDatabase *elsewhere = ConnectedOn(own.Server(), "remote", remote.Name());
  const QString rows =
      "SELECT GROUP_CONCAT(id ORDER BY id), GROUP_CONCAT(IFNULL(d, '-') ORDER BY d) "
      "FROM orders_numbered";
  for (TMyDatabase *target : {static_cast<TMyDatabase *>(nullptr), elsewhere}) {
    TfmMyDuplicateWizard &w = Open("orders", target);
    w.edName()->setText("orders_numbered");
    w.chCopyData()->setChecked(true);
    ASSERT_TRUE(w.chCopyAutoInc()->isEnabled());
    w.chCopyAutoInc()->click();
    ASSERT_FALSE(w.chCopyAutoInc()->isChecked());
    for (int i = 0; i < 3 && w.pcWizard()->ActivePage() != w.tsFinish(); ++i)
      w.NextPage();
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
    RunToTheEnd(w);
    EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
    Dialogs.Shown.clear();
    const QString copied = target ? ClientOn(own.Server(), remote.Name(), rows) : Client(rows);
    EXPECT_EQ(copied, "1,2\t-,2024-01-01") << (target ? "remote" : "beside");
    Wizard.reset();
  }
  elsewhere->Disconnect();
}

TEST_F(DuplicateWizardTest, ARowCopyOntoAnotherServerLeavesGeneratedColumnsToIt) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE sized (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                          "w INT, h INT, area INT AS (w * h) VIRTUAL, "
                          "label VARCHAR(20) AS (CONCAT(w, 'x', h)) STORED); "
                          "INSERT INTO sized (w, h) VALUES (2, 3), (4, 5)"),
            "");
  tessaly::test::PrivateMariaDb &own = ObjEditorPrivateServer();
  ASSERT_TRUE(own.Running()) << own.Error().toStdString();
  tessaly::test::ScratchDatabase remote(own.Server());
  TMyDatabase *target = ConnectedOn(own.Server(), "remote", remote.Name());
  TfmMyDuplicateWizard &w = Open("sized", target);
  EXPECT_EQ(w.edName()->text(), "sized");
  w.chCopyData()->setChecked(true);
  for (int i = 0; i < 3 && w.pcWizard()->ActivePage() != w.tsFinish(); ++i)
    w.NextPage();
  ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
  ASSERT_TRUE(w.EditFrame()->Text().contains("-- INSERT STATEMENTS"));
  RunToTheEnd(w);
  EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
  const QString rows = "SELECT id, w, h, area, label FROM sized ORDER BY id";
  EXPECT_EQ(ClientOn(own.Server(), remote.Name(), rows), Client(rows));
  Wizard.reset();
  target->Disconnect();
}

TEST_F(DuplicateWizardTest, AFederatedServerIsCopiedOnItsHost) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  const QString name = QStringLiteral("tess_dup_%1").arg(QCoreApplication::applicationPid());
  Servers << name << name + "_new";
  tessaly::test::ExecOnSandbox(Sandbox, "DROP SERVER IF EXISTS " + name + "_new");
  ASSERT_EQ(tessaly::test::ExecOnSandbox(
                Sandbox, "CREATE SERVER " + name +
                             " FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PORT 3307, USER 'u')"),
            QString());
  TMyHost *host = ConnectedHost();
  ASSERT_NE(host, nullptr);
  Wizard = std::make_unique<TfmMyDuplicateWizard>();
  TfmMyDuplicateWizard &w = *Wizard;
  w.DuplicateServObject(Db, host, 160, nullptr, name, false);
  EXPECT_TRUE(w.rbServerObject()->isChecked());
  EXPECT_EQ(w.edName()->text(), name + "_new");
  w.NextPage();
  ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
  EXPECT_EQ(w.EditFrame()->Text(), "CREATE SERVER " + name +
                                       "_new FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PORT "
                                       "3307, USER 'u');");
  RunToTheEnd(w);
  EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
  EXPECT_EQ(Client("SELECT Host, Port FROM mysql.servers WHERE Server_name = '" + name + "_new'"),
            "h\t3307");
}

// The finish page shows a server's password masked; the copy gets the
// source's password where the mask was left, and the one typed over it.
TEST_F(DuplicateWizardTest, AServersPasswordIsMaskedOnTheFinishPageAndCopiedWhole) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  const QString name = QStringLiteral("tess_dupw_%1").arg(QCoreApplication::applicationPid());
  Servers << name << name + "_new";
  ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox, "CREATE SERVER " + name +
                                                      " FOREIGN DATA WRAPPER mysql OPTIONS "
                                                      "(HOST 'h', PASSWORD 'p''w\\\\z')"),
            QString());
  TMyHost *host = ConnectedHost();
  ASSERT_NE(host, nullptr);
  const struct {
    const char *Case;
    QString TypedOverMask; // empty: the mask is left
    QString Held;          // the copy's password as the client writes it
  } cases[] = {{"mask left", QString(), "p'w\\\\z"}, {"typed over", "n\"ew", "n\"ew"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    tessaly::test::ExecOnSandbox(Sandbox, "DROP SERVER IF EXISTS " + name + "_new");
    host->Servers()->Refresh();
    Wizard = std::make_unique<TfmMyDuplicateWizard>();
    TfmMyDuplicateWizard &w = *Wizard;
    w.DuplicateServObject(Db, host, 160, nullptr, name, false);
    w.NextPage();
    ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
    const QString shown = w.EditFrame()->Text();
    EXPECT_EQ(shown.toStdString(),
              ("CREATE SERVER " + name +
               "_new FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PORT 3306, PASSWORD '***');")
                  .toStdString());
    if (!c.TypedOverMask.isEmpty())
      w.EditFrame()->SetText(QString(shown).replace("'***'", "'" + c.TypedOverMask + "'"));
    RunToTheEnd(w);
    EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
    EXPECT_EQ(Client("SELECT Password FROM mysql.servers WHERE Server_name = '" + name + "_new'")
                  .toStdString(),
              c.Held.toStdString());
  }
}

} // namespace

// The table's own CHECK constraints, named and unnamed, go with its copy
// into the same and into another database: the copy refuses what the source
// refuses.
TEST_F(DuplicateWizardTest, ATablesChecksGoWithItsCopy) {
  Client("CREATE TABLE checked (id INT PRIMARY KEY, lo INT, hi INT, "
         "CONSTRAINT `lo below ``hi``` CHECK (lo < hi), CHECK (id > 0)); "
         "INSERT INTO checked VALUES (1, 1, 2)");
  Db->Tables()->RefreshNames();
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  const QString source = Client("SHOW CREATE TABLE checked").section('\t', 1);
  for (TMyDatabase *into : {static_cast<TMyDatabase *>(nullptr), other}) {
    SCOPED_TRACE(into ? "into another database" : "beside the source");
    const QString table = CopyToTheEnd("checked", into);
    EXPECT_EQ(Client("SHOW CREATE TABLE " + table).section('\t', 1).toStdString(),
              QString(source).replace("`checked`", "`checked_copy`").toStdString());
    EXPECT_EQ(Client("SELECT * FROM " + table), "1\t1\t2");
    EXPECT_NE(tessaly::test::ExecOnSandbox(Sandbox, "INSERT INTO `" +
                                                        (into ? scratch2->Name() : Db->Name()) +
                                                        "`.checked_copy VALUES (2, 3, 3)"),
              QString());
  }
  Wizard.reset();
  other->Disconnect();
}

// Triggers of one time and event run in the order they were made in: a
// table whose triggers were made with FOLLOWS and PRECEDES, in another
// order than their names, is copied with triggers that run in the source's
// order, beside it and in another database, so that a row gets in the copy
// what it gets in the source.
TEST_F(DuplicateWizardTest, ACopiedTablesTriggersRunInTheSourcesOrder) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE log (id INT PRIMARY KEY, what VARCHAR(60)); "
                          "CREATE TRIGGER t_b BEFORE INSERT ON log FOR EACH ROW "
                          "SET NEW.what = CONCAT(NEW.what, '/b'); "
                          "CREATE TRIGGER t_a BEFORE INSERT ON log FOR EACH ROW FOLLOWS t_b "
                          "SET NEW.what = CONCAT(NEW.what, '/a'); "
                          "CREATE TRIGGER t_c BEFORE INSERT ON log FOR EACH ROW PRECEDES t_b "
                          "SET NEW.what = CONCAT(NEW.what, '/c'); "
                          "CREATE TRIGGER t_z BEFORE UPDATE ON log FOR EACH ROW "
                          "SET NEW.what = CONCAT(NEW.what, '/z')"),
            "");
  Db->Tables()->RefreshNames();
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  const QString order = "SELECT ACTION_ORDER, ACTION_TIMING, EVENT_MANIPULATION, "
                        "SUBSTRING_INDEX(ACTION_STATEMENT, '/', -1) FROM "
                        "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                        "EVENT_OBJECT_TABLE = '%2' ORDER BY 2, 3, 1";
  for (TMyDatabase *into : {static_cast<TMyDatabase *>(nullptr), other}) {
    SCOPED_TRACE(into ? "into another database" : "beside the source");
    const QString table = CopyToTheEnd("log", into);
    EXPECT_EQ(Client(order.arg(into ? scratch2->Name() : Db->Name(), "log_copy")).toStdString(),
              Client(order.arg(Db->Name(), "log")).toStdString());
    EXPECT_EQ(Client("INSERT INTO " + table + " VALUES (1, 'x'); SELECT what FROM " + table),
              "x/c/b/a");
  }
  Wizard.reset();
  other->Disconnect();
}

// A system-versioned table's copy is versioned too, with its declared
// period and its partitions by time, and takes the source's current rows
// (the server fills the copy's row times); within and across databases.
TEST_F(DuplicateWizardTest, ASystemVersionedTableIsCopiedVersioned) {
  Client("CREATE TABLE hist (id INT PRIMARY KEY, v VARCHAR(10)) WITH SYSTEM VERSIONING; "
         "CREATE TABLE period (id INT PRIMARY KEY, v INT, "
         "rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START, "
         "re TIMESTAMP(6) GENERATED ALWAYS AS ROW END, PERIOD FOR SYSTEM_TIME (rs, re), "
         "loose INT WITHOUT SYSTEM VERSIONING) WITH SYSTEM VERSIONING; "
         "CREATE TABLE parted (id INT, v INT) WITH SYSTEM VERSIONING "
         "PARTITION BY SYSTEM_TIME (PARTITION p_hist HISTORY, PARTITION p_cur CURRENT); "
         "INSERT INTO hist VALUES (1, 'a'), (2, 'b'); UPDATE hist SET v = 'c' WHERE id = 2; "
         "INSERT INTO period (id, v, loose) VALUES (1, 10, 5); UPDATE period SET v = 11; "
         "INSERT INTO parted VALUES (1, 1); DELETE FROM parted; INSERT INTO parted VALUES (2, 2)");
  Db->Tables()->RefreshNames();
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  const struct {
    const char *Table, *Rows;
  } cases[] = {{"hist", "1\ta\n2\tc"}, {"period", "1\t11\t5"}, {"parted", "2\t2"}};
  for (const auto &c : cases)
    for (TMyDatabase *into : {static_cast<TMyDatabase *>(nullptr), other}) {
      SCOPED_TRACE(std::string(c.Table) + (into ? " into another database" : " beside it"));
      const QString table = c.Table;
      const QString copy = CopyToTheEnd(table, into);
      EXPECT_EQ(Client("SHOW CREATE TABLE " + copy).section('\t', 1).toStdString(),
                Client("SHOW CREATE TABLE " + table)
                    .section('\t', 1)
                    .replace("`" + table + "`", "`" + table + "_copy`")
                    .toStdString());
      const QString columns = table == "period" ? "id, v, loose" : "*";
      EXPECT_EQ(Client("SELECT " + columns + " FROM " + copy + " ORDER BY id"), c.Rows);
      // the copy keeps the history of its own changes
      Client("UPDATE " + copy + " SET v = " + (table == "hist" ? "CONCAT(v, 'x')" : "v + 1"));
      EXPECT_EQ(Client("SELECT COUNT(*) FROM " + copy + " FOR SYSTEM_TIME ALL"),
                Client("SELECT COUNT(*) * 2 FROM " + copy));
    }
  Wizard.reset();
  other->Disconnect();
}

// Tables with options of their engine that the editors have no box for
// (page compression and its level, persistent statistics, Aria's
// transactional and page checksum flags) and with ones they have (row
// sizes, packed keys, checksums, a MERGE table's tables, data and index
// folders): the copy, beside the source and in another database, has the
// options of the source.
TEST_F(DuplicateWizardTest, ATablesOptionsGoWithItsCopy) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Client("CREATE TABLE packed (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=InnoDB COMMENT='p' "
         "PAGE_COMPRESSED=1 PAGE_COMPRESSION_LEVEL=6; "
         "CREATE TABLE stats (id INT PRIMARY KEY) ENGINE=InnoDB STATS_PERSISTENT=1 "
         "STATS_AUTO_RECALC=0 STATS_SAMPLE_PAGES=25; "
         "CREATE TABLE zipped (id INT) ENGINE=InnoDB ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=8 "
         "STATS_PERSISTENT=0; "
         "CREATE TABLE aria_t (id INT PRIMARY KEY, v TEXT) ENGINE=Aria TRANSACTIONAL=1 "
         "ROW_FORMAT=PAGE; "
         "CREATE TABLE aria_n (id INT PRIMARY KEY) ENGINE=Aria TRANSACTIONAL=0 PAGE_CHECKSUM=0; "
         "CREATE TABLE sized (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM MAX_ROWS=1000 "
         "MIN_ROWS=10 PACK_KEYS=1 AVG_ROW_LENGTH=50 CHECKSUM=1 DELAY_KEY_WRITE=1; "
         "CREATE TABLE m1 (id INT) ENGINE=MyISAM; "
         "CREATE TABLE merged (id INT) ENGINE=MRG_MyISAM UNION=(m1) INSERT_METHOD=LAST; "
         "CREATE TABLE placed (id INT) ENGINE=MyISAM DATA DIRECTORY='" +
         folder.path() + "' INDEX DIRECTORY='" + folder.path() +
         "'; "
         "INSERT INTO packed VALUES (1, 'a'); INSERT INTO aria_t VALUES (1, 'x')");
  Db->Tables()->RefreshNames();
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  const struct {
    const char *Table;
    bool Elsewhere; // also into another database
  } cases[] = {{"packed", true}, {"stats", true}, {"zipped", true},  {"aria_t", true},
               {"aria_n", true}, {"sized", true}, {"merged", false}, {"placed", false}};
  for (const auto &c : cases)
    for (TMyDatabase *into : {static_cast<TMyDatabase *>(nullptr), other}) {
      if (into && !c.Elsewhere)
        continue;
      SCOPED_TRACE(std::string(c.Table) + (into ? " into another database" : " beside it"));
      const QString table = c.Table;
      const QString copy = CopyToTheEnd(table, into);
      EXPECT_EQ(Client("SHOW CREATE TABLE " + copy).section('\t', 1).toStdString(),
                Client("SHOW CREATE TABLE " + table)
                    .section('\t', 1)
                    .replace("`" + table + "`", "`" + table + "_copy`")
                    .toStdString());
    }
  // their files are in the folder, which goes before the database does
  Client("DROP TABLE placed, placed_copy");
  Wizard.reset();
  other->Disconnect();
}

// A MERGE table's rows are the rows of the tables it joins: its copy with
// "Copy data" on joins the same tables and writes no row into them (the
// server would put each row a second time into the last one, or refuse a
// table that takes no inserts). In another database, which has none of
// those tables, the copy joins the source's tables and shows their rows.
TEST_F(DuplicateWizardTest, AMergeTablesCopyWritesNoRowsIntoTheTablesItJoins) {
  Client("CREATE TABLE m1 (id INT) ENGINE=MyISAM; CREATE TABLE m2 (id INT) ENGINE=MyISAM; "
         "INSERT INTO m1 VALUES (1); INSERT INTO m2 VALUES (2); "
         "CREATE TABLE last_in (id INT) ENGINE=MRG_MyISAM UNION=(m1,m2) INSERT_METHOD=LAST; "
         "CREATE TABLE no_insert (id INT) ENGINE=MRG_MyISAM UNION=(m1,m2)");
  Db->Tables()->RefreshNames();
  auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  TMyDatabase *other = Connected("other", scratch2->Name());
  for (TMyDatabase *into : {static_cast<TMyDatabase *>(nullptr), other})
    for (const char *table : {"last_in", "no_insert"}) {
      SCOPED_TRACE(std::string(table) + (into ? " into another database" : " beside it"));
      TfmMyDuplicateWizard &w = Open(table, into);
      w.edName()->setText(QString::fromLatin1(table) + "_copy");
      w.chCopyData()->setChecked(true);
      for (int i = 0; i < 3 && w.pcWizard()->ActivePage() != w.tsFinish(); ++i)
        w.NextPage();
      ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
      RunToTheEnd(w);
      EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
      Dialogs.Shown.clear();
      EXPECT_EQ(Client("SELECT GROUP_CONCAT(id ORDER BY id) FROM m1 UNION ALL "
                       "SELECT GROUP_CONCAT(id ORDER BY id) FROM m2")
                    .toStdString(),
                "1\n2");
      const QString copy =
          (into ? "`" + into->Name() + "`." : QString()) + QString::fromLatin1(table) + "_copy";
      EXPECT_EQ(Client("SELECT GROUP_CONCAT(id ORDER BY id) FROM " + copy).toStdString(), "1,2");
    }
  Wizard.reset();
  other->Disconnect();
}

// The copy's thread ends before its end reaches the window: until the
// window has taken it in (the result known, the buttons back) the wizard
// still counts as running, so that Cancel waits and no caller reads a
// result that is not there yet.
TEST_F(DuplicateWizardTest, TheWizardRunsUntilItHasTakenInTheCopysEnd) {
  TfmMyDuplicateWizard &w = Open("orders");
  w.edName()->setText("orders_copy");
  w.NextPage();
  w.NextPage();
  ASSERT_EQ(w.pcWizard()->ActivePage(), w.tsFinish());
  w.cbCloseWizard()->setChecked(false);
  w.aReady()->trigger();
  auto *runner = w.findChild<QThread *>();
  ASSERT_NE(runner, nullptr);
  ASSERT_TRUE(runner->wait(60000));
  EXPECT_TRUE(w.Running());
  EXPECT_FALSE(w.aReady()->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !w.Running(); }, 60000));
  EXPECT_TRUE(w.DuplicateSuccessfully()) << Shown().toStdString();
  EXPECT_TRUE(w.aReady()->isEnabled());
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders_copy"), "2");
}

// A table whose key refers to another table of its database, copied into
// another database of the server: where that database has no table of the
// key's name, the copy's key refers to the source's table, as the source's
// does, and the copy is made whole with its rows; where it has one, the key
// refers to that one. Without such a table the key named a table that was
// not there, so the server refused the last statement and the copy was left
// without its key.
TEST_F(DuplicateWizardTest, ACopysKeyInAnotherDatabaseRefersToTheTableItCanReach) {
  Client("CREATE TABLE fkp (a INT, b INT, PRIMARY KEY (b, a)) ENGINE=InnoDB; "
         "CREATE TABLE fkc (id INT PRIMARY KEY, x INT, y INT, CONSTRAINT `fk ``c``` "
         "FOREIGN KEY (y, x) REFERENCES fkp (b, a) ON DELETE CASCADE) ENGINE=InnoDB; "
         "INSERT INTO fkp VALUES (1, 2); INSERT INTO fkc VALUES (1, 1, 2)");
  Db->Tables()->RefreshNames();
  struct Case {
    const char *Name;
    bool OwnParent; // the other database has a table fkp of its own
  };
  for (const Case &c :
       {Case{"without the key's table", false}, Case{"with a fkp of its own", true}}) {
    SCOPED_TRACE(c.Name);
    auto scratch2 = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    if (c.OwnParent) {
      ASSERT_EQ(scratch2->Exec("CREATE TABLE fkp (a INT, b INT, PRIMARY KEY (b, a)) "
                               "ENGINE=InnoDB; INSERT INTO fkp VALUES (1, 2)"),
                "");
    }
    TMyDatabase *other = Connected(c.OwnParent ? "own" : "other", scratch2->Name());
    const QString copy = CopyToTheEnd("fkc", other);
    const QString parent = c.OwnParent ? "`fkp`" : "`" + Db->Name() + "`.`fkp`";
    EXPECT_EQ(Client("SHOW CREATE TABLE " + copy).section('\t', 1).toStdString(),
              Client("SHOW CREATE TABLE fkc")
                  .section('\t', 1)
                  .replace("`fkc`", "`fkc_copy`")
                  .replace("`fk ``c```", "`fk ``c``_copy`")
                  .replace("`fkp`", parent)
                  .toStdString());
    EXPECT_EQ(Client("SELECT * FROM " + copy), "1\t1\t2");
    EXPECT_NE(tessaly::test::ExecOnSandbox(Sandbox, "INSERT INTO " + copy + " VALUES (2, 9, 9)"),
              QString());
    Wizard.reset();
    other->Disconnect();
  }
}
