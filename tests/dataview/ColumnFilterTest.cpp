// The filters a user sets from the column headers: the filter button of a
// column, its drop-down of values, blanks and non-blanks, in memory and as
// conditions of the statement the server runs.

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/WindowShots.h"

#include "dataview/GridFilterDropDown.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QTest>

using namespace dataview_test;

namespace {

// How the rows are filtered: in the grid with every row loaded, by the
// server with every row loaded (the SQLFilter option), or by the server as
// the rows are fetched on demand.
enum TFilterMode { fmInMemory, fmSqlFilter, fmOnDemand };

const char *ModeName(TFilterMode Mode) {
  return Mode == fmInMemory ? "in memory" : Mode == fmSqlFilter ? "SQLFilter" : "on demand";
}

class ColumnFilterTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(40), "
                        "note VARCHAR(40)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO city VALUES (1, 'Alpha', 'up 50% off'), "
                        "(2, 'Beta', 'up 500 off'), (3, 'O''Brien', NULL), "
                        "(4, 'back\\\\slash', 'a_b'), (5, 'Alpha', 'axb'), (6, '', 'a%b')"));
    Connect();
  }
  TMyDataFrame *Frame(TFilterMode Mode, const QString &Sql) {
    Db->setProperty("LoadAllRowsMode", Mode != fmOnDemand);
    Db->setProperty("SQLFilter", Mode == fmSqlFilter);
    TMyDataFrame *f = NewFrame();
    f->resize(720, 420);
    f->SetSQL(Sql);
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    if (f->RootView())
      f->RootView()->LoadAllRecords();
    return f;
  }
  static QStringList Column(TDataGridTableView *View, int Column) {
    QStringList texts;
    for (int r = 0; r < View->model()->rowCount(); ++r)
      texts << View->model()->index(r, Column).data().toString();
    return texts;
  }
  static TGridFilterDropDown *OpenDropDown(TDataGridTableView *View) {
    for (TGridFilterDropDown *d : View->findChildren<TGridFilterDropDown *>())
      if (d->isVisible())
        return d;
    return nullptr;
  }
  // A click on the column's filter button, as the user makes it; the
  // drop-down it opened.
  static TGridFilterDropDown *ClickFilterButton(TDataGridTableView *View, int Item) {
    QHeaderView *header = View->horizontalHeader();
    const QRect button = View->FilterButtonRect(Item);
    EXPECT_FALSE(button.isEmpty()) << Item;
    if (button.isEmpty())
      return nullptr;
    QTest::mouseMove(header->viewport(), button.center());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
    return OpenDropDown(View);
  }
  static QStringList Entries(TGridFilterDropDown *DropDown) {
    QStringList texts;
    for (int i = 0; DropDown && i < DropDown->List()->count(); ++i)
      texts << DropDown->List()->item(i)->text();
    return texts;
  }
  // Clicks the entry of that text in the drop-down of the column's button.
  static void Choose(TDataGridTableView *View, int Item, const QString &Text) {
    TGridFilterDropDown *d = ClickFilterButton(View, Item);
    ASSERT_NE(d, nullptr);
    QListWidget *list = d->List();
    const QList<QListWidgetItem *> found = list->findItems(Text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << S(Text) << " in " << S(Entries(d).join("|"));
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found[0]).center());
    WaitUntil([&] { return !OpenDropDown(View); }, 2000);
    EXPECT_EQ(OpenDropDown(View), nullptr);
  }
};

} // namespace

TEST_F(ColumnFilterTest, TheDropDownListsTheColumnsValuesOnceEachInTheColumnsOrder) {
  TMyDataFrame *f = Frame(fmInMemory, QStringLiteral("SELECT id, name, note FROM city"));
  TDataGridTableView *root = f->RootView();
  ASSERT_NE(root, nullptr);
  TGridFilterDropDown *d = ClickFilterButton(root, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(S(Entries(d).join("|")),
            "(All)|(Custom...)|(Blanks)|(NonBlanks)||Alpha|back\\slash|Beta|O'Brien");
  EXPECT_EQ(d->List()->currentRow(), int(TGridFilterDropDown::fcAll));
  // The click opened the drop-down and did not sort by the column.
  EXPECT_TRUE(root->Sorting().isEmpty());
  Shoot(d, QStringLiteral("grid-filter-dropdown"));
  d->close();
  WaitUntil([&] { return !OpenDropDown(root); }, 2000);
  // The values of a number column go by number.
  d = ClickFilterButton(root, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(S(Entries(d).mid(4).join("|")), "1|2|3|4|5|6");
  d->close();
  WaitUntil([&] { return !OpenDropDown(root); }, 2000);
  // A filtered column shows its button and opens on its own choice.
  Choose(root, 1, QStringLiteral("Beta"));
  Shoot(f, QStringLiteral("grid-filter-header"));
  d = ClickFilterButton(root, 1);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->List()->currentItem(), nullptr);
  EXPECT_EQ(S(d->List()->currentItem()->text()), "Beta");
  d->close();
}

// Where the server filters, the rows it sent are all the grid has: a
// column's drop-down then lists the values of the rows left, and (All) goes
// back to every row.
TEST_F(ColumnFilterTest, ChoicesOfSeveralColumnsAllHoldAndReachTheServerAsData) {
  const QStringList all{"1", "2", "3", "4", "5", "6"};
  struct Step {
    int item;
    const char *entry;
    QStringList ids;
    const char *sent; // the statement's condition when the server filters
  } steps[] = {
      {1, "O'Brien", {"3"}, "WHERE (`name` = 'O''Brien') ORDER"},
      {1, "(All)", all, nullptr},
      {1, "back\\slash", {"4"}, "WHERE (`name` = 'back\\\\slash') ORDER"},
      {1, "(All)", all, nullptr},
      {1, "Alpha", {"1", "5"}, "WHERE (`name` = 'Alpha') ORDER"},
      {2, "up 50% off", {"1"}, "WHERE (`name` = 'Alpha') AND (`note` = 'up 50% off') ORDER"},
      {2, "(NonBlanks)", {"1", "5"}, "WHERE (`name` = 'Alpha') AND (`note` IS NOT NULL) ORDER"},
      {1, "(All)", {"1", "2", "4", "5", "6"}, "WHERE (`note` IS NOT NULL) ORDER"},
      {2, "a_b", {"4"}, "WHERE (`note` = 'a_b') ORDER"},
      {2, "(All)", all, nullptr},
      {2, "a%b", {"6"}, "WHERE (`note` = 'a%b') ORDER"},
      {2, "(Blanks)", {"3"}, "WHERE (`note` IS NULL) ORDER"},
      {2, "(All)", all, nullptr},
      {1, "", {"6"}, "WHERE (`name` = '') ORDER"},
      {2, "(NonBlanks)", {"6"}, "WHERE (`name` = '') AND (`note` IS NOT NULL) ORDER"},
      {1, "(All)", {"1", "2", "4", "5", "6"}, "WHERE (`note` IS NOT NULL) ORDER"},
      {2, "(All)", all, nullptr},
  };
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    ASSERT_EQ(f->IsSQLFilter(), mode != fmInMemory);
    TStatementLog log;
    for (const Step &s : steps) {
      SCOPED_TRACE(s.entry);
      log.Clear();
      Choose(f->RootView(), s.item, QString::fromUtf8(s.entry));
      TDataGridTableView *root = f->RootView();
      root->LoadAllRecords();
      EXPECT_EQ(Column(root, 0), s.ids);
      const bool filtered = s.ids != all;
      EXPECT_EQ(root->Filter().Filtering(), filtered);
      if (mode == fmInMemory) {
        // The grid filtered its own rows: nothing went to the server.
        EXPECT_TRUE(log.Sql().isEmpty()) << S(log.Sql().join("\n"));
        EXPECT_EQ(S(f->StatusText(3)),
                  filtered ? "Records filtered: " + std::to_string(s.ids.size()) : "");
        continue;
      }
      EXPECT_EQ(f->qData()->Filtered(), filtered);
      EXPECT_EQ(S(f->StatusText(3)), filtered ? "Filtered" : "");
      const QStringList sent = log.Matching(QStringLiteral("FROM city"));
      ASSERT_FALSE(sent.isEmpty());
      if (s.sent)
        EXPECT_TRUE(sent.last().contains(QString::fromUtf8(s.sent))) << S(sent.join("\n"));
      else
        EXPECT_FALSE(sent.last().contains(QStringLiteral("WHERE"))) << S(sent.join("\n"));
    }
  }
}

// The quick filter still replaces the whole filter by its one condition,
// and a column's choice then adds to it.
TEST_F(ColumnFilterTest, AQuickFilterAndAColumnsChoiceCombine) {
  TMyDataFrame *f = Frame(fmSqlFilter, QStringLiteral("SELECT id, name, note FROM city"));
  Choose(f->RootView(), 2, QStringLiteral("(NonBlanks)"));
  f->QuickFilter(1, 1, QStringLiteral("Alpha"), true);
  TDataGridTableView *root = f->RootView();
  ASSERT_EQ(root->Filter().Count(), 1);
  EXPECT_EQ(Column(root, 0), QStringList({"1", "5"}));
  Choose(root, 0, QStringLiteral("5"));
  EXPECT_EQ(f->RootView()->Filter().Count(), 2);
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"5"}));
  f->aDisableFilterExecute();
  EXPECT_EQ(Column(f->RootView(), 0).size(), 6);
}
