// Stored grid layouts: the texts and orders of the rules, and against the
// server a table window and query windows whose layouts come back after
// the window was closed and opened again (the registry on a file per test).

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/SettingsTestSupport.h"

#include "dataview/GridLayoutRules.h"

#include "appcore/GridOptions.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"

#include <QFont>
#include <QHeaderView>

using namespace dataview_test;
using namespace GridLayoutRules;

// Each entry adds three elements to one flat list: field, kind number and format. An element with
// a comma or a quote in it is quoted and its own quotes are doubled, while spaces alone, as in n =
// 0, need no quotes.
TEST(GridLayoutRules, SummaryListsQuoteElementsWithCommas) {
  const QList<TSummaryEntry> entries = {
      {"amount", 1, ",0.00"}, {"id", 4, "n = 0"}, {"odd,name", 3, "say \"x\", y"}};
  const QString text = WriteSummaryList(entries);
  EXPECT_EQ(S(text), "amount,1,\",0.00\",id,4,n = 0,\"odd,name\",3,\"say \"\"x\"\", y\"");
  EXPECT_EQ(ReadSummaryList(text), entries);
  // A kind that is no number from 0 to 5 ends the list.
  EXPECT_EQ(ReadSummaryList(QStringLiteral("a,1,x,b,9,y")), QList<TSummaryEntry>({{"a", 1, "x"}}));
  EXPECT_TRUE(ReadSummaryList(QStringLiteral("  ")).isEmpty());
}

TEST(GridLayoutRules, LevelQueriesEscapeControlCharactersAndKeepUtf8) {
  // The text holds #$0D as plain characters beside a real carriage return. Its # is therefore
  // escaped as well, as #$23, or decoding would turn the literal into a line break. In the C++
  // literal the quote after \xA9 ends the escape; a letter from a to f there would be read into
  // it.
  const QString sql = QString::fromUtf8("SELECT *\r\n\tFROM t WHERE a = '#$0D' AND b = '\xC3\xA9'");
  const QString stored = EncodeLevelSql(sql);
  EXPECT_FALSE(stored.contains(QLatin1Char('\n')));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("SELECT *#$0D#$0A#$09FROM")));
  EXPECT_TRUE(stored.contains(QStringLiteral("'#$23$0D'")));
  EXPECT_EQ(DecodeLevelSql(stored), sql);
}

TEST(GridLayoutRules, KeysStaleEntriesAndLevelOrder) {
  EXPECT_EQ(S(LayoutSubKey("Table", 1, "SELECT 1")), "Table");
  EXPECT_EQ(S(LayoutSubKey("Table", 1, "SELECT 1", "shop", "film")), "Table\\shop\\film");
  // A backslash separates registry keys, so one inside a name becomes a slash; otherwise the
  // layout would land one key deeper.
  EXPECT_EQ(S(LayoutSubKey("Table", 1, "", "", "a\\b")), "Table\\a/b");
  // For type 10 the SQL text is turned into 40 hex digits that name the key. Any change to how
  // they are computed leaves the layouts stored so far under keys that are no longer looked up.
  EXPECT_EQ(S(LayoutSubKey("SQLEditor", 10, "SELECT 1")),
            "SQLEditor\\CustomQueries\\42364A017B73EF516A0ECA9827E6FA00623257EE");
  EXPECT_EQ(S(LayoutSubKey("SQLEditor", 10, "")), "SQLEditor\\CustomQueries\\");
  // The last letter, T or C, is not compared: f.View_0C counts as current through View_0T. The f.
  // prefix may be missing, but the level numbers have to match and a letter other than T or C is
  // refused.
  const QStringList views = {"View_0T", "View_0_0C"};
  EXPECT_TRUE(IsCurrentViewEntry("f.View_0C", "f", views));
  EXPECT_TRUE(IsCurrentViewEntry("View_0_0T", "f", views));
  EXPECT_FALSE(IsCurrentViewEntry("f.View_0_1T", "f", views));
  EXPECT_FALSE(IsCurrentViewEntry("f.View_0X", "f", views));
  EXPECT_FALSE(IsCurrentViewEntry("", "f", views));
  // The root View_0T is left out, and one name of each T and C pair survives: the one the callback
  // accepts (View_0_0C), else the T (View_0_1T). Shallower levels come first, so a parent exists
  // before its children; sorting by text would put View_0_0_1T ahead of View_0_1T.
  const QStringList order = OrderDetailLevelNames(
      {"f.View_0_0_1T", "f.View_0T", "f.View_0_1C", "f.View_0_0T", "f.View_0_0C", "f.View_0_1T"},
      "f", [](const QString &n) { return n == "f.View_0_0C"; });
  EXPECT_EQ(order, QStringList({"f.View_0_0C", "f.View_0_1T", "f.View_0_0_1T"}));
  EXPECT_EQ(S(TwinName("View_0T")), "View_0C");
}

TEST(GridLayoutRules, AViewLayoutStreamsBackOrRefusesBrokenData) {
  TViewLayout layout;
  layout.Columns = {{"b", 120, true}, {"a", 40, false}};
  layout.Sorting = {{"a", true}};
  layout.Grouping = {"b"};
  layout.Filter = QByteArray("filter");
  layout.Font = QFont(QStringLiteral("DejaVu Sans"), 11).toString();
  TViewLayout back;
  ASSERT_TRUE(LoadViewLayout(SaveViewLayout(layout), back));
  EXPECT_EQ(back, layout);
  // A layout kept without its font (the text at its end) reads as before.
  TViewLayout unfonted = layout;
  // An empty font takes up the last 4 bytes of the data, so cutting those off below leaves a
  // layout that ends before its font. A new field stored after the font would make this cut hit
  // the wrong bytes.
  unfonted.Font.clear();
  const QByteArray kept = SaveViewLayout(unfonted);
  ASSERT_TRUE(LoadViewLayout(kept.left(kept.size() - 4), back));
  EXPECT_EQ(back, unfonted);
  EXPECT_FALSE(LoadViewLayout(QByteArray("nonsense"), back));
  // Only a missing font at the end is forgiven; data that breaks off earlier is refused.
  EXPECT_FALSE(LoadViewLayout(SaveViewLayout(layout).left(20), back));
}

namespace {

class GridLayoutsTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    SetAppSettings(&Settings);
    Settings.Grid()->SetSaveGridView(true);
    Exec(QStringLiteral("CREATE TABLE p (id INT PRIMARY KEY, name VARCHAR(20), amount INT)"));
    Exec(QStringLiteral("CREATE TABLE c (cid INT PRIMARY KEY, pid INT, what VARCHAR(20))"));
    Exec(QStringLiteral("CREATE TABLE c2 (did INT PRIMARY KEY, pid INT)"));
    Exec(QStringLiteral("INSERT INTO p VALUES (1, 'one', 1000), (2, 'two', 2000)"));
    Exec(QStringLiteral("INSERT INTO c VALUES (1, 1, 'x'), (2, 2, 'y')"));
    Connect();
  }
  // The base class goes first, while the global settings pointer is still set. It is cleared
  // afterwards because Settings dies with the fixture and the pointer would be left dangling.
  void TearDown() override {
    FrameTest::TearDown();
    SetAppSettings(nullptr);
  }
  TMyDataFrame *Open(int ownerType, const QString &table, const QString &sql = QString()) {
    TMyDataFrame *f = NewFrame(ownerType);
    // The object name becomes part of the stored key, frmData.View_0T, so it is set before the
    // frame executes and is the same for each frame.
    f->setObjectName(QStringLiteral("frmData"));
    f->resize(800, 400);
    if (!table.isEmpty())
      f->SetTableName(table);
    if (!sql.isEmpty())
      f->SetSQL(sql);
    f->Execute();
    return f;
  }
  QString Key(const QString &sub) { return Server.GetToolFormsKey() + "\\" + sub + "\\cxGrid"; }

  // Declared first, so it is built before Server and Settings and destroyed after them: both live
  // entirely within the test's own registry file.
  TRegistryFileScope Registry;
  TMyServer Server;
  TMyAppSettings Settings;
};

} // namespace

TEST_F(GridLayoutsTest, WidthsSummariesAndTheViewKindComeBack) {
  TMyDataFrame *f = Open(1, QStringLiteral("p"));
  TDataGridTableView *v = f->RootView();
  const int name = v->ItemOfField(QStringLiteral("name"));
  const int amount = v->ItemOfField(QStringLiteral("amount"));
  v->setColumnWidth(name, 211);
  v->SetSummary(amount, spFooter, TDataGridSummary{skSum, QStringLiteral(",0.00")});
  Free(f);
  const QString table = Server.GetObjString(1) + QStringLiteral("\\p");
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(Key(table) + QStringLiteral("\\frmData.View_0T")));
  EXPECT_EQ(S(reg.ReadString(QStringLiteral("FooterSummary"))), "amount,1,\",0.00\"");
  reg.CloseKey();

  f = Open(1, QStringLiteral("p"));
  v = f->RootView();
  EXPECT_EQ(v->columnWidth(name), 211);
  EXPECT_EQ(v->Summary(amount, spFooter).Format, QStringLiteral(",0.00"));
  EXPECT_EQ(v->Summary(amount, spFooter).Kind, skSum);

  // Cards: the table twin is no longer active, and cards come back.
  f->miTableViewClick(false);
  // RootView is asked for anew on each try and may be null in between; v dates from before the
  // switch and is not used again.
  ASSERT_TRUE(WaitUntil([&] { return f->RootView() && f->RootView()->IsCardView(); }, 5000));
  Free(f);
  ASSERT_TRUE(reg.OpenKeyReadOnly(Key(table) + QStringLiteral("\\frmData.View_0T")));
  EXPECT_FALSE(reg.ReadBool(QStringLiteral("Active")));
  reg.CloseKey();
  f = Open(1, QStringLiteral("p"));
  EXPECT_TRUE(f->RootView()->IsCardView());
}

TEST_F(GridLayoutsTest, DetailLevelsAreRebuiltButNotOneWithoutItsCaption) {
  TMyDataFrame *f = Open(1, QStringLiteral("p"));
  TDataGridLevel *root = f->RootView()->Level();
  f->AddDetailLevel(root, QStringLiteral("children"), true, QStringLiteral("id"),
                    QStringLiteral("pid"), QString(), QStringLiteral("SELECT * FROM c"),
                    QStringLiteral("c"));
  f->AddDetailLevel(root, QStringLiteral("others"), true, QStringLiteral("id"),
                    QStringLiteral("pid"), QString(), QStringLiteral("SELECT * FROM c2"),
                    QStringLiteral("c2"));
  ASSERT_EQ(root->ChildCount(), 2);
  Free(f);
  const QString key = Key(Server.GetObjString(1) + QStringLiteral("\\p"));
  TRegistry reg;
  // Passing false keeps a missing key from being created, so a wrong path fails here and not later
  // on an empty value.
  ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\frmData.View_0_1T"), false));
  EXPECT_EQ(S(reg.ReadString(QStringLiteral("LevelCapt"))), "others");
  reg.DeleteValue(QStringLiteral("LevelCapt"));
  reg.CloseKey();

  f = Open(1, QStringLiteral("p"));
  root = f->RootView()->Level();
  ASSERT_EQ(root->ChildCount(), 1);
  EXPECT_EQ(S(root->Children(0)->Caption()), "children");
  EXPECT_EQ(root->Children(0)->View()->RecordCount(), 2);
}

// A detail level comes back with its own layout under its stored name: the
// second of two levels, the first removed, keeps the column widths it had.
// It came back under the first one's name, so no layout was found for it
// and its widths were lost.
TEST_F(GridLayoutsTest, ADetailLevelWhoseSiblingWasRemovedKeepsItsLayout) {
  TMyDataFrame *f = Open(1, QStringLiteral("p"));
  TDataGridLevel *root = f->RootView()->Level();
  f->AddDetailLevel(root, QStringLiteral("children"), true, QStringLiteral("id"),
                    QStringLiteral("pid"), QString(), QStringLiteral("SELECT * FROM c"),
                    QStringLiteral("c"));
  TDataGridTableView *others = f->AddDetailLevel(
      root, QStringLiteral("others"), true, QStringLiteral("id"), QStringLiteral("pid"), QString(),
      QStringLiteral("SELECT * FROM c2"), QStringLiteral("c2"));
  ASSERT_NE(others, nullptr);
  EXPECT_EQ(S(others->Name()), "View_0_1T");
  others->setColumnWidth(others->ItemOfField(QStringLiteral("did")), 233);
  f->aDeleteLevelExecute(root->Children(0));
  // The level may go only after the call has returned, so the frame is not freed before the count
  // has dropped.
  ASSERT_TRUE(WaitUntil([&] { return root->ChildCount() == 1; }));
  Free(f);

  f = Open(1, QStringLiteral("p"));
  root = f->RootView()->Level();
  ASSERT_EQ(root->ChildCount(), 1);
  TDataGridTableView *back = root->Children(0)->View();
  EXPECT_EQ(S(root->Children(0)->Caption()), "others");
  EXPECT_EQ(S(back->Name()), "View_0_1T");
  EXPECT_EQ(back->columnWidth(back->ItemOfField(QStringLiteral("did"))), 233);
}

TEST_F(GridLayoutsTest, AColumnAddedElsewhereKeepsTheOtherWidths) {
  TMyDataFrame *f = Open(1, QStringLiteral("p"));
  f->RootView()->setColumnWidth(f->RootView()->ItemOfField(QStringLiteral("amount")), 177);
  Free(f);
  // FIRST shifts the other columns by one: amount moves from index 2 to 3. A layout matched by
  // position would give the 177 to name, so the match has to go by field name.
  Exec(QStringLiteral("ALTER TABLE p ADD COLUMN added INT FIRST"));
  f = Open(1, QStringLiteral("p"));
  TDataGridTableView *v = f->RootView();
  ASSERT_EQ(v->ItemCount(), 4);
  EXPECT_EQ(v->columnWidth(v->ItemOfField(QStringLiteral("amount"))), 177);
  EXPECT_TRUE(v->IsItemVisible(v->ItemOfField(QStringLiteral("added"))));
}

// A column moved by the user in one table stays moved in that table; another
// table with a column of the same name shows its columns in its own order.
TEST_F(GridLayoutsTest, EachTableKeepsItsOwnColumnOrder) {
  Exec(QStringLiteral("CREATE TABLE q (z INT PRIMARY KEY, name VARCHAR(20), amount INT)"));
  const auto fields = [](TDataGridTableView *v) {
    QStringList names;
    for (int item : v->ItemOrder())
      names << v->ItemField(item)->FieldName();
    return names;
  };
  TMyDataFrame *f = Open(1, QStringLiteral("p"));
  TDataGridTableView *v = f->RootView();
  QHeaderView *header = v->horizontalHeader();
  // moveSection takes visual positions, while ItemOfField gives the logical one, hence the
  // conversion.
  header->moveSection(header->visualIndex(v->ItemOfField(QStringLiteral("amount"))), 0);
  EXPECT_EQ(fields(v), QStringList({"amount", "id", "name"}));
  Free(f);
  f = Open(1, QStringLiteral("q"));
  EXPECT_EQ(fields(f->RootView()), QStringList({"z", "name", "amount"}));
  Free(f);
  f = Open(1, QStringLiteral("p"));
  EXPECT_EQ(fields(f->RootView()), QStringList({"amount", "id", "name"}));
  // the same table of another registration is another layout
  Free(f);
  // The frame before was freed under the old alias, so its layout was stored there. Under the new
  // alias nothing is found, and the table's own order shows.
  Db->SetAlias(QStringLiteral("second"));
  f = Open(1, QStringLiteral("p"));
  EXPECT_EQ(fields(f->RootView()), QStringList({"id", "name", "amount"}));
}

TEST_F(GridLayoutsTest, MoreThanTwentyStoredQueriesAreDroppedTogether) {
  const QString custom =
      Server.GetToolFormsKey() + "\\" + Server.GetObjString(10) + QStringLiteral("\\CustomQueries");
  // Each number makes a different SQL text and so a key of its own. Up to 20 the count of keys
  // equals i; with the 21st query the whole CustomQueries key is gone, the newest layout included.
  for (int i = 1; i <= 21; ++i) {
    TMyDataFrame *f = Open(10, QString(), QStringLiteral("SELECT %1 AS n").arg(i));
    Free(f);
    TRegistry reg(KEY_READ);
    const bool exists = reg.OpenKeyReadOnly(custom);
    if (i < 21) {
      ASSERT_TRUE(exists) << i;
      EXPECT_EQ(reg.KeyNames().size(), i);
    } else {
      EXPECT_FALSE(exists);
    }
  }
}
