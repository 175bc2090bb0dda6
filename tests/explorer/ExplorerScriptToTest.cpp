// Script-to, truncating tables and the small hooks of the explorer against
// the sandbox server; the generated texts and the emptied tables are checked
// with the `mariadb` client.

#include "ExplorerTestSupport.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "platform/ui/BarManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class ExplorerScriptToTest : public ExplorerSandboxTest {
protected:
  TBarItem *Button(const QString &name) { return Explorer()->bmDBExplorer()->ItemByName(name); }
  // Selects nodes past the tree's rule of one folder (the object list and
  // favorites make such selections).
  void Select(const QList<TTreeListNode *> &nodes) {
    auto rule = std::move(Tree()->OnSelectionChanged);
    Tree()->SetMultiSelect(true);
    Tree()->SetFocusedNode(nodes.first());
    Tree()->ClearSelectionOfNodes();
    for (TTreeListNode *node : nodes)
      Tree()->SelectNode(node, true);
    Tree()->OnSelectionChanged = std::move(rule);
  }
};

TEST_F(ExplorerScriptToTest, DropToTheClipboardOpensNoWindowAndItsTextRuns) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE scrap (id INT)").isEmpty());
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(Object(Shop(), 1, "scrap"));
  QGuiApplication::clipboard()->clear();
  Button(QStringLiteral("bbDropSQLToClipboard"))->Click();
  const QString drop = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(drop.contains(QStringLiteral("DROP TABLE"))) << drop.toStdString();
  EXPECT_TRUE(Calls.isEmpty()) << Calls.join('\n').toStdString();
  EXPECT_TRUE(ClientQuery(Server, drop, Schema->Main.Name()).isEmpty());
  EXPECT_EQ(ClientQuery(Server, "SHOW TABLES LIKE 'scrap'", Schema->Main.Name()), QStringList());

  // The SELECT of a table runs as well; to the editor it goes through the editor's entry.
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  Button(QStringLiteral("bbSelectSQLTo"))->Click();
  ASSERT_EQ(Calls.size(), 1);
  ASSERT_TRUE(Calls.first().startsWith(QStringLiteral("ScriptToSQLEditor: shop: ")));
  const QString select = Calls.first().mid(QStringLiteral("ScriptToSQLEditor: shop: ").size());
  EXPECT_TRUE(select.startsWith(QStringLiteral("SELECT"))) << select.toStdString();
  EXPECT_FALSE(ClientQuery(Server, select, Schema->Main.Name()).value(0).startsWith("ERROR"))
      << select.toStdString();
}

// The Update and Delete scripts of a table without a primary key, and of a
// table of key columns alone, are statements the server runs: a row without
// a key is told by all its columns. The script runs as the SQL editor runs
// it: its query finds the parameters, one per column (a column name with a
// blank included), and takes their values by name as the parameter dialog
// gives them.
TEST_F(ExplorerScriptToTest, UpdateAndDeleteScriptsOfTablesWithoutOtherColumnsRun) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE nokey (a INT, `b c` VARCHAR(10)); "
                        "INSERT INTO nokey VALUES (1, 'x'), (2, 'y'), (1, 'z'); "
                        "CREATE TABLE allkey (k1 INT, k2 INT, PRIMARY KEY (k1, k2)); "
                        "INSERT INTO allkey VALUES (1, 1), (1, 2)")
                  .isEmpty());
  ShowAndConnect(Shop());
  struct Case {
    const char *Table, *Button;
    QList<QPair<QString, QString>> Params;
    QStringList Rows;
  };
  const Case cases[] = {
      {"nokey", "Update", {{"a", "1"}, {"b c", "x"}}, {"1\tx", "1\tz", "2\ty"}},
      {"nokey", "Delete", {{"a", "1"}, {"b c", "x"}}, {"1\tz", "2\ty"}},
      {"allkey", "Update", {{"k1", "1"}, {"k2", "2"}}, {"1\t1", "1\t2"}},
      {"allkey", "Delete", {{"k1", "1"}, {"k2", "2"}}, {"1\t1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Table) + " " + c.Button);
    Tree()->SetFocusedNode(Object(Shop(), 1, QLatin1String(c.Table)));
    Explorer()->ScriptPopup();
    TBarItem *button = Button(QStringLiteral("bb%1SQLToClipboard").arg(QLatin1String(c.Button)));
    ASSERT_TRUE(button->Visible());
    QGuiApplication::clipboard()->clear();
    button->Click();
    const QString script = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(script.startsWith(QString::fromLatin1(c.Button).toUpper())) << script.toStdString();
    TZMySqlQuery query;
    query.SetDatabase(Shop()->Connection());
    query.SetTransaction(Shop()->Transaction());
    query.SetSql(script);
    QStringList names, wanted;
    for (int i = 0; i < query.ParamCount(); ++i)
      names << query.Params()->Items(i)->Name();
    for (const auto &[param, value] : c.Params)
      wanted << param;
    ASSERT_EQ(names, wanted) << script.toStdString();
    for (const auto &[param, value] : c.Params)
      query.ParamByName(param)->SetAsString(value);
    query.ExecSql();
    Shop()->Transaction()->Commit();
    EXPECT_EQ(
        ClientQuery(Server,
                    QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(c.Table)),
                    Schema->Main.Name()),
        c.Rows)
        << script.toStdString();
  }
}

// Both sub-menus as they open from the node's menu: the name, then the
// object's own scripts, then the statements over it, each group apart.
TEST_F(ExplorerScriptToTest, TheButtonsShownFollowTheObjectsKindInTheirGroups) {
  ShowAndConnect(Shop());
  auto shown = [this](const char *popupName) {
    TBarPopupMenu *popup = Explorer()->PopupMenu(QLatin1String(popupName));
    popup->Popup(Explorer()->mapToGlobal(QPoint(40, 30)));
    Process();
    QStringList menus;
    for (const char *name : {"bsiScriptToNewSQLEditor", "bsiScriptToCipboard"}) {
      QStringList entries;
      for (QAction *action :
           qobject_cast<TBarSubItem *>(Button(QLatin1String(name)))->Menu()->actions())
        if (action->isVisible())
          entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
      menus << entries.join(QLatin1Char(' '));
    }
    popup->Menu()->hide();
    Process();
    EXPECT_EQ(menus.first(), menus.last());
    return menus.first();
  };
  Tree()->SetFocusedNode(DatabaseNode(Shop()));
  EXPECT_EQ(shown("pmDatabase"), QStringLiteral("Name | Create Drop"));
  Tree()->SetFocusedNode(Object(Shop(), 1, "orders"));
  EXPECT_EQ(shown("pmOperations"),
            QStringLiteral("Name | Create Alter Drop | Select Insert Update Delete"));
  Tree()->SetFocusedNode(Object(Shop(), 8, "p_count"));
  ASSERT_NE(Tree()->FocusedNode(), nullptr);
  EXPECT_EQ(shown("pmOperations"), QStringLiteral("Name | Create Alter Drop | Execute"));
}

TEST_F(ExplorerScriptToTest, TheSetsOfStatementKindsByObjectKind) {
  struct TCase {
    int Image;
    int Set;
  } cases[] = {{2, 12147}, {28, 12147}, {3, 1793},  {60, 1793}, {137, 1793}, {4, 1281}, {5, 1281},
               {7, 1281},  {26, 6017},  {27, 6017}, {65, 257},  {343, 257},  {363, 257}};
  for (const TCase &c : cases) {
    auto eo = TExplorerObject::MakeWithInit(Shop(), c.Image, QStringLiteral("x"));
    EXPECT_EQ(Explorer()->GetSqlSetForScriptTo(eo.get()), c.Set) << c.Image;
  }
  auto db = TExplorerObject::MakeWithInit(Shop(), eoDatabase, QStringLiteral("shop"));
  EXPECT_EQ(Explorer()->GetSqlSetForScriptTo(db.get()), 1281);
}

TEST_F(ExplorerScriptToTest, TruncatingTablesOfTheFirstDatabaseOnlyAndEveryOneReported) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE `we``ird` (id INT); "
                        "INSERT INTO `we``ird` VALUES (1), (2); "
                        "CREATE TABLE gone_soon (id INT); "
                        "INSERT INTO customers VALUES (1, 'a', 'b')")
                  .isEmpty());
  ASSERT_TRUE(Schema->Other.Exec("INSERT INTO products VALUES (7)").isEmpty());
  TMyDatabase *other = Register(QStringLiteral("other"), Schema->Other.Name(), Server);
  ShowAndConnect(Shop());
  ASSERT_TRUE(Explorer()->OpenDatabase(other, false));
  Folder(other, 1)->SetExpanded(true);
  Process();
  TTreeListNode *weird = Object(Shop(), 1, "we`ird");
  ASSERT_NE(weird, nullptr);
  Folder(Shop(), 30)->SetExpanded(true);
  Process();
  TTreeListNode *view = Object(Shop(), 30, "v_orders");
  ASSERT_NE(view, nullptr);
  Select({weird, Object(Shop(), 1, "gone_soon"), Object(other, 1, "products"), view});
  // Dropped behind the explorer's back: its statement fails, the others still run.
  ASSERT_TRUE(Schema->Main.Exec("DROP TABLE gone_soon").isEmpty());
  Dialogs.Answers = {{mrYes}, {mrOk}};
  Explorer()->aTruncateTableExecute();
  ASSERT_EQ(Dialogs.Shown.size(), 2);
  EXPECT_EQ(Dialogs.Shown[0], QStringLiteral("All records from 2 tables will be lost.\r\nDo you "
                                             "really want to truncate the tables?\r\n"));
  const QStringList report = Dialogs.Shown[1].split(QStringLiteral("\r\n\r\n"));
  ASSERT_EQ(report.size(), 2) << Dialogs.Shown[1].toStdString();
  EXPECT_EQ(report[0], QStringLiteral("Table 'we`ird' has been successfully truncated."));
  EXPECT_TRUE(report[1].startsWith(QStringLiteral("Can't truncate table 'gone_soon': ")))
      << report[1].toStdString();
  EXPECT_EQ(ClientQuery(Server, "SELECT COUNT(*) FROM `we``ird`", Schema->Main.Name()),
            QStringList{"0"});
  EXPECT_EQ(ClientQuery(Server, "SELECT COUNT(*) FROM products", Schema->Other.Name()),
            QStringList{"1"});

  // One table: its own question; No truncates nothing.
  Dialogs.Shown.clear();
  Dialogs.Answers = {{mrNo}};
  Tree()->ClearSelectionOfNodes();
  Tree()->SetFocusedNode(Object(Shop(), 1, "customers"));
  Tree()->ClearSelectionOfNodes();
  Explorer()->aTruncateTableExecute();
  EXPECT_EQ(Dialogs.Shown, QStringList{"All records from 'customers' table will be lost.\r\nDo "
                                       "you really want to truncate the table?\r\n"});
  EXPECT_EQ(ClientQuery(Server, "SELECT COUNT(*) FROM customers", Schema->Main.Name()),
            QStringList{"1"});
}

TEST_F(ExplorerScriptToTest, HintsMultiEditAndHostObjects) {
  ShowAndConnect(Shop());
  // A favorite query's hint is its text; a folder has none.
  TTreeListNode *favorite = Tree()->Add();
  auto eo = TExplorerObject::MakeWithInit(Shop(), 187, QStringLiteral("top"));
  eo->SetFavBody(QStringLiteral("SELECT * FROM customers"));
  SetNodeObject(favorite, std::move(eo));
  SetNodeImage(favorite, 187);
  QString hint;
  Explorer()->GetNodeHint(favorite, hint);
  EXPECT_EQ(hint, QStringLiteral("SELECT * FROM customers"));
  Explorer()->GetNodeHint(Folder(Shop(), 1), hint);
  EXPECT_TRUE(hint.isEmpty());
  favorite->Delete();

  // A table and a folder together are no multi-edit; two tables are.
  Select({Object(Shop(), 1, "orders"), Folder(Shop(), 1)});
  EXPECT_FALSE(Explorer()->IsMultiEditAllowed(Tree()));
  Select({Object(Shop(), 1, "orders"), Object(Shop(), 1, "customers")});
  EXPECT_TRUE(Explorer()->IsMultiEditAllowed(Tree()));

  // Objects of a database are no host objects, nor is the database itself.
  Tree()->ClearSelectionOfNodes();
  EXPECT_FALSE(Explorer()->IsHostObject(Object(Shop(), 1, "orders")));
  EXPECT_FALSE(Explorer()->IsHostObject(DatabaseNode(Shop())));
}

} // namespace

// "Create" under "Script to Clipboard" gives a text that, replayed with the
// client after the object was dropped, makes the object again as it was, for
// every kind and for names that need quoting.
TEST_F(ExplorerScriptToTest, TheCreateScriptOfEachKindRecreatesItsObject) {
  const QString longName = QString(64, QLatin1Char('x'));
  const QString error = Schema->Main.Exec(
      QStringLiteral(
          "CREATE TABLE `a``b` (id INT PRIMARY KEY, `c``d` INT, KEY `i``x` (`c``d`));"
          "CREATE TABLE `select` (`from` INT);"
          "CREATE TABLE `%1` (`Maß` INT);"
          "CREATE VIEW `vö'.` AS SELECT 1 AS `x``y`;"
          "CREATE PROCEDURE `p``q`() SELECT 'a`b';"
          "CREATE FUNCTION `f'ö.`(`x``y` INT) RETURNS INT DETERMINISTIC RETURN `x``y` * 2;"
          "CREATE TRIGGER `t``r` BEFORE INSERT ON `a``b` FOR EACH ROW SET NEW.`c``d` = 1;"
          "CREATE EVENT `e``v` ON SCHEDULE EVERY 1 DAY DO DELETE FROM `a``b` WHERE id < 0;")
          .arg(longName));
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ShowAndConnect(Shop());
  struct TCase {
    int ObjectType;
    QString Node;
    QString Drop;
    QString Truth; // what the server says of the object
  };
  const QString db = Schema->Main.Name();
  const QString routine =
      QStringLiteral("SELECT routine_type, routine_definition, dtd_identifier, is_deterministic "
                     "FROM information_schema.routines WHERE routine_schema = '%1' AND "
                     "routine_name = '%2'");
  const TCase cases[] = {
      {1, "select", "DROP TABLE `select`", "SHOW CREATE TABLE `select`"},
      {1, longName, "DROP TABLE `" + longName + "`", "SHOW CREATE TABLE `" + longName + "`"},
      {30, "vö'.", "DROP VIEW `vö'.`", "SHOW CREATE VIEW `vö'.`"},
      {8, "p`q", "DROP PROCEDURE `p``q`", routine.arg(db, "p`q")},
      {9, "f'ö.", "DROP FUNCTION `f'ö.`", routine.arg(db, "f''ö.")},
      {39, "t`r on a`b", "DROP TRIGGER `t``r`",
       "SELECT event_manipulation, event_object_table, action_statement, action_timing FROM "
       "information_schema.triggers WHERE trigger_schema = '" +
           db + "' AND trigger_name = 't`r'"},
      {85, "e`v", "DROP EVENT `e``v`",
       "SELECT event_definition, interval_value, interval_field, starts, status FROM "
       "information_schema.events WHERE event_schema = '" +
           db + "' AND event_name = 'e`v'"},
      {1, "a`b", "DROP TABLE `a``b`", "SHOW CREATE TABLE `a``b`"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Node.toStdString());
    Folder(Shop(), c.ObjectType)->SetExpanded(true);
    Process();
    TTreeListNode *node = Object(Shop(), c.ObjectType, c.Node);
    ASSERT_NE(node, nullptr);
    Tree()->SetFocusedNode(node);
    Explorer()->ScriptPopup();
    ASSERT_TRUE(Button(QStringLiteral("bbCreateSQLToClipboard"))->Visible());
    QGuiApplication::clipboard()->clear();
    Button(QStringLiteral("bbCreateSQLToClipboard"))->Click();
    const QString script = QGuiApplication::clipboard()->text();
    const QStringList before = ClientQuery(Server, c.Truth, db);
    ASSERT_EQ(before.size(), 1) << before.join('\n').toStdString();
    ASSERT_TRUE(ClientQuery(Server, c.Drop, db).isEmpty());
    // replayed as the tree's connection would (the client's own default is utf8mb3)
    EXPECT_EQ(ClientQuery(Server, "SET NAMES utf8mb4;\n" + script, db), QStringList())
        << script.toStdString();
    EXPECT_EQ(ClientQuery(Server, c.Truth, db), before) << script.toStdString();
  }
}

// The Create script of a database not connected is read from the server:
// the button offers the connect, and writes the statement once connected;
// No leaves the database as it was. The button did nothing and said nothing.
TEST_F(ExplorerScriptToTest, TheCreateScriptOfADatabaseNotConnectedOffersTheConnect) {
  ASSERT_NE(Shop(), nullptr);
  Explorer()->show();
  Explorer()->FillObjectsTree();
  Process();
  const QString question = QStringLiteral("The database '%1' is not active. Do you wish to "
                                          "connect to this database right now?")
                               .arg(Schema->Main.Name());
  const struct {
    int Answer;
    bool Connected;
  } cases[] = {{mrNo, false}, {mrYes, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Answer == mrYes ? "Yes" : "No");
    ASSERT_NE(DatabaseNode(Shop()), nullptr);
    Tree()->SetFocusedNode(DatabaseNode(Shop()));
    ASSERT_FALSE(Shop()->Active());
    QGuiApplication::clipboard()->clear();
    Dialogs.Shown.clear();
    Dialogs.Answers = {{c.Answer}};
    Button(QStringLiteral("bbCreateSQLToClipboard"))->Click();
    Process();
    EXPECT_EQ(Dialogs.Shown, QStringList{question});
    EXPECT_EQ(Shop()->Active(), c.Connected);
    const QString text = QGuiApplication::clipboard()->text();
    if (c.Connected)
      EXPECT_TRUE(text.startsWith(QStringLiteral("CREATE DATABASE")) &&
                  text.contains(Schema->Main.Name()))
          << text.toStdString();
    else
      EXPECT_EQ(text, QString());
  }
}
