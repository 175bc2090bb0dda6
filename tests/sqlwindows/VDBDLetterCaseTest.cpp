// Tables whose names differ only in letter case, on a server that keeps
// them apart (lower_case_table_names 0): the designer draws each as a box
// of its own with its own columns and keys, opens them so again from the
// diagram's file, writes each into its script, and changes the table of
// the box it is asked for.

#include "tests/sqlwindows/VDBDTestSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tessaly::test;

namespace {

// Matches on the action's object name, so the caption does not matter. It looks at the menu's own
// actions without going into submenus and gives null when none fits, which the caller must check
// before triggering.
QAction *PopupAction(QMenu *menu, const char *name) {
  for (QAction *a : menu->actions())
    if (a->objectName() == QLatin1String(name))
      return a;
  return nullptr;
}

} // namespace

TEST_F(Designer, TablesWhoseNamesDifferInCaseAreBoxesOfTheirOwn) {
  // With a value other than 0 the server treats `Item` and `item` as one table, and the second
  // CREATE below would fail. The test is skipped then, since there is nothing to tell apart.
  if (ClientQuery(server, scratch->Name(), QStringLiteral("SELECT @@lower_case_table_names"))
          .trimmed() != QLatin1String("0"))
    GTEST_SKIP() << "the server folds the letter case of table names";
  // The order counts: `Item` and `item` come before the two tables whose foreign keys refer to
  // them. The columns big and small show later which of the pair a box was read from.
  for (const char *sql : {
           "CREATE TABLE `Item` (id INT PRIMARY KEY, note VARCHAR(10), big INT) ENGINE=InnoDB",
           "CREATE TABLE `item` (id INT PRIMARY KEY, note VARCHAR(10), small INT) ENGINE=InnoDB",
           "CREATE TABLE `child` (id INT PRIMARY KEY, a INT, b INT, CONSTRAINT fk_small FOREIGN "
           "KEY (a) REFERENCES `item` (id), CONSTRAINT fk_big FOREIGN KEY (b) REFERENCES `Item` "
           "(id)) ENGINE=InnoDB",
           "CREATE TABLE `Child` (id INT PRIMARY KEY, c INT, CONSTRAINT fk_other FOREIGN KEY (c) "
           "REFERENCES `item` (id)) ENGINE=InnoDB",
       })
    ASSERT_EQ(scratch->Exec(QString::fromLatin1(sql)), QString()) << sql;
  // These tables were made after SetUp gave the window its database, so its objects are refreshed
  // before the diagram is built.
  w->Action(QStringLiteral("aRefreshObjects"))->trigger();
  ASSERT_TRUE(ReverseEngineer());
  // Eight is the fixture's customers, products, orders and order_items plus the four made here.
  // The view and brnfavorites are not counted.
  EXPECT_EQ(informed, QStringList{QStringLiteral("8 object(s) added")});
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 8);
  // The primary key id is not among the lines expected. In child, FK1 is fk_big and FK2 is
  // fk_small, by key name, while IE1 and IE2 follow the order of declaration. Child has a single
  // key, so its marks carry no number.
  const struct {
    const char *Table;
    QStringList Lines;
  } boxes[] = {
      {"Item", {"note: varchar(10)", "big: int(11)"}},
      {"item", {"note: varchar(10)", "small: int(11)"}},
      {"child", {"a: int(11) (FK2)(IE1)", "b: int(11) (FK1)(IE2)"}},
      {"Child", {"c: int(11) (FK)(IE)"}},
  };
  // Looks each box up by name on every call, because opening the file replaces the diagram that
  // held the earlier boxes. A failed ASSERT here leaves the lambda, not the test.
  auto checkBoxes = [&] {
    for (const auto &b : boxes) {
      const TvDBDTable *box = Table(b.Table);
      ASSERT_NE(box, nullptr) << b.Table;
      EXPECT_EQ(box->ColumnLines().join(QLatin1Char('|')).toStdString(),
                b.Lines.join(QLatin1Char('|')).toStdString())
          << b.Table;
    }
  };
  checkBoxes();
  // RelationTexts sorts by character code, so "Child" comes before "child" and this list must keep
  // that order.
  const QStringList relations = {"Child.fk_other -> item",
                                 "child.fk_big -> Item",
                                 "child.fk_small -> item",
                                 "order_items.fk_order -> orders (identifying)",
                                 "order_items.fk_product -> products",
                                 "orders.fk_customer -> customers",
                                 "products.fk_parent -> products"};
  EXPECT_EQ(RelationTexts().join(QLatin1Char('|')).toStdString(),
            relations.join(QLatin1Char('|')).toStdString());

  // Saved and opened again through the window's commands.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("case.myd"));
  // The handler supplies the file name, so it has to be in place before the action that asks for
  // it is triggered. The same goes for opening below.
  w->OnSaveFileName = [&](const QString &, const QString &) { return file; };
  w->Action(QStringLiteral("aSaveAs"))->trigger();
  ASSERT_TRUE(QFileInfo::exists(file));
  // A new diagram in between keeps the boxes drawn earlier from passing for those read from the
  // file.
  w->Action(QStringLiteral("aNewDiagram"))->trigger();
  w->OnOpenFileName = [&](const QString &) { return file; };
  w->Action(QStringLiteral("aOpenDiagram"))->trigger();
  EXPECT_EQ(w->dm()->Tables(Page()).size(), 8);
  checkBoxes();
  EXPECT_EQ(RelationTexts().join(QLatin1Char('|')).toStdString(),
            relations.join(QLatin1Char('|')).toStdString());
  EXPECT_EQ(w->tlErrors()->topLevelItemCount(), 0);

  // The diagram's script makes each table as it is.
  QString script;
  w->OnExtractedScript = [&](const QString &text) { script = text; };
  w->Action(QStringLiteral("aExtract"))->trigger();
  // The script runs in a second scratch database, where none of these tables exists yet, so what
  // is found there was made by the script.
  ScratchDatabase target(server);
  const QString sqlFile = dir.filePath(QStringLiteral("case.sql"));
  ASSERT_TRUE(WriteTestFile(sqlFile, script.toUtf8()));
  ASSERT_EQ(RunClient(server, ClientTool("mariadb", "mysql"), {target.Name()}, sqlFile), QString())
      << script.toStdString();
  // BINARY makes the comparison exact. Compared without regard to case, 'item' would match `Item`
  // too and the columns of both tables would come back in one list.
  auto columnsIn = [&](const QString &database, const char *table) {
    return ClientQuery(server, database,
                       QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND BINARY TABLE_NAME = '%1' "
                                      "ORDER BY ORDINAL_POSITION")
                           .arg(QLatin1String(table)))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  EXPECT_EQ(columnsIn(target.Name(), "item"), QStringList({"id", "note", "small"}));
  EXPECT_EQ(columnsIn(target.Name(), "Item"), QStringList({"id", "note", "big"}));

  // A column dropped from the box of "item" goes from that table only.
  TvDBDTable *lower = Table("item");
  ASSERT_NE(lower, nullptr);
  Page()->UnselectAll();
  Page()->AddObjToSelection(lower);
  lower->SelectColumn(QStringLiteral("note"), true);
  // The fixture answers questions with 1, which means No. The drop needs 0 to go ahead.
  w->OnQuestion = [](const QString &) { return 0; };
  // LineOf answers in Main's device units while BuildPopup takes a logical point, hence the
  // conversion back with DP2LP.
  QAction *drop = PopupAction(
      w->BuildPopup(lower, w->Main()->Scale()->DP2LP(LineOf(w, lower, QStringLiteral("note")))),
      "pmiDropField");
  ASSERT_NE(drop, nullptr);
  drop->trigger();
  EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char('\n')).toStdString();
  // The server is asked before the boxes are looked at, so a box that merely hides the column
  // would not pass. `Item` has a note column as well and must keep it.
  EXPECT_EQ(columnsIn(scratch->Name(), "item"), QStringList({"id", "small"}));
  EXPECT_EQ(columnsIn(scratch->Name(), "Item"), QStringList({"id", "note", "big"}));
  EXPECT_EQ(Table("item")->ColumnLines(), QStringList{"small: int(11)"});
  EXPECT_EQ(Table("Item")->ColumnLines(), QStringList({"note: varchar(10)", "big: int(11)"}));
}
