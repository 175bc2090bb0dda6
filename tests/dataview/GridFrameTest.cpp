// The frame's grid against the server: result levels, detail levels bound
// to the master's row, the view kind switch, quick filters and the find box
// sent as conditions of the statement, the server's order, and the
// summaries' question.

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include "appcore/GridOptions.h"
#include "appcore/MyAppSettings.h"
#include "dataview/GridSummaryF.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/StatusBar.h"

#include "platform/registry/Registry.h"
#include "shell/ShellHooks.h"
#include "tests/support/SettingsTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolBar>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QTest>

using namespace dataview_test;

#include <algorithm>

namespace {

class GridFrameTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(40), "
                        "note VARCHAR(40), founded DATE) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO city VALUES (1, 'Alpha', 'up 50% off', '2020-02-29'), "
                        "(2, 'Beta', 'up 500 off', NULL), (3, 'O''Brien', NULL, '2021-01-01'), "
                        "(4, 'back\\\\slash', 'a_b', '2022-03-04')"));
    Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, name VARCHAR(40), "
                        "FOREIGN KEY (city_id) REFERENCES city (id)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO street VALUES (10, 1, 'Main'), (11, 1, 'Side'), "
                        "(20, 2, 'High')"));
    Connect();
  }
  TMyDataFrame *QueryFrame(const QString &sql) {
    TMyDataFrame *f = NewFrame();
    f->resize(640, 420);
    f->SetSQL(sql);
    f->Execute();
    return f;
  }
  // A frame on the city table, shown and active, with the streets of each
  // city as its detail level; the detail's view, or null when a step failed.
  TDataGridTableView *CityWithStreets(TMyDataFrame *&f, bool allRows) {
    Db->setProperty("LoadAllRowsMode", allRows);
    f = NewFrame(1);
    f->resize(640, 420);
    f->SetTableName(QStringLiteral("city"));
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    TDataGridTableView *root = f->RootView();
    if (!root)
      return nullptr;
    root->LoadAllRecords();
    return f->AddDetailLevel(root->Level(), QStringLiteral("street"), true, QStringLiteral("id"),
                             QStringLiteral("city_id"),
                             QStringLiteral("SELECT * FROM street WHERE city_id = :id"),
                             QStringLiteral("SELECT * FROM street"), QStringLiteral("street"));
  }
  static QStringList Column(TDataGridTableView *view, int column) {
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      texts << view->model()->index(r, column).data().toString();
    return texts;
  }
};

} // namespace

TEST_F(GridFrameTest, ResultLevelsAreNamedAndCaptionedByTheOwnersObject) {
  Exec(QStringLiteral("CREATE PROCEDURE three() BEGIN SELECT 1 AS a; SELECT 2 AS b; "
                      "SELECT 3 AS c; END"));
  TMyDataFrame *f = NewFrame(8);
  static_cast<TfmBaseChild *>(f->Owner())->SetObjectName(QStringLiteral("three"));
  f->SetSQL(QStringLiteral("CALL three()"));
  f->Execute();
  QTabBar *tabs = f->dgData()->TabBar();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(S(tabs->tabText(0)), "three");
  EXPECT_EQ(S(tabs->tabText(1)), "three 2");
  EXPECT_EQ(S(tabs->tabText(2)), "three 3");
  EXPECT_EQ(S(f->RootView()->Name()), "View_0T");
  EXPECT_EQ(S(f->dgData()->Levels(2)->View()->Name()), "View_2T");
  EXPECT_EQ(f->Levels().Count(), 3);
  EXPECT_EQ(S(f->Levels().GetLevelInfo(f->dgData()->Levels(1))->TableName()), "three 2");

  TMyDataFrame *one = QueryFrame(QStringLiteral("SELECT * FROM city"));
  EXPECT_FALSE(one->dgData()->TabsVisible());
  // Deleting a level while the root view is focused does nothing.
  one->aDeleteLevelExecute();
  WaitUntil([] { return false; }, 30);
  EXPECT_EQ(one->dgData()->AllLevels().size(), 1);
}

TEST_F(GridFrameTest, DetailLevelsFollowTheMasterRowInBothGridModes) {
  Db->setProperty("LoadAllRowsMode", false);
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT * FROM city ORDER BY id"));
  f->show();
  ASSERT_FALSE(f->IsLoadAllRowsMode());
  TDataGridTableView *root = f->RootView();
  root->LoadAllRecords();
  TStatementLog log;
  TDataGridTableView *detail = f->AddDetailLevel(
      root->Level(), QStringLiteral("street"), true, QStringLiteral("id"),
      QStringLiteral("city_id"),
      QStringLiteral("SELECT * FROM street WHERE city_id = :id ORDER BY city_id"),
      QStringLiteral("SELECT * FROM street ORDER BY city_id"), QStringLiteral("street"));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(S(detail->Name()), "View_0_0T");
  EXPECT_EQ(S(detail->KeyFieldNames()), "id");
  EXPECT_EQ(S(detail->MasterKeyFieldNames()), "id");
  root->SetFocusedRecordIndex(0);
  WaitUntil([&] { return Column(detail, 2).size() == 2; });
  EXPECT_EQ(S(Column(detail, 2).join(",")), "Main,Side");
  root->SetFocusedRecordIndex(1);
  WaitUntil([&] { return Column(detail, 2).size() == 1; });
  EXPECT_EQ(S(Column(detail, 2).join(",")), "High");
  // The parameterized query ran once per master row.
  EXPECT_GE(log.Matching(QStringLiteral("FROM street WHERE city_id = ")).size(), 2);

  TDataGridTableView *second = f->AddDetailLevel(
      root->Level(), QStringLiteral("again"), false, QStringLiteral("id"),
      QStringLiteral("city_id"), QStringLiteral("SELECT * FROM street WHERE city_id = :id"),
      QStringLiteral("SELECT * FROM street"), QString());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(S(second->Name()), "View_0_1C");
  EXPECT_TRUE(root->Level()->DetailTabBar()->isVisibleTo(f));

  // All rows: the plain query once, the master row's rows picked in memory.
  log.Clear();
  f->SetGridMode(gmLoadAllRows);
  ASSERT_TRUE(f->IsLoadAllRowsMode());
  root->SetFocusedRecordIndex(0);
  EXPECT_EQ(S(Column(detail, 2).join(",")), "Main,Side");
  root->SetFocusedRecordIndex(1);
  EXPECT_EQ(S(Column(detail, 2).join(",")), "High");
  EXPECT_TRUE(log.Matching(QStringLiteral("WHERE city_id")).isEmpty());

  // Switching the kind keeps the keys and the visible columns.
  detail->SetItemVisible(0, false);
  f->dgData()->SetFocusedView(detail);
  f->miTableViewClick(false);
  WaitUntil([&] { return f->FocusedView() && f->FocusedView()->IsCardView(); });
  TDataGridTableView *card = f->FocusedView();
  ASSERT_TRUE(card && card->IsCardView());
  EXPECT_EQ(S(card->Name()), "View_0_0C");
  EXPECT_EQ(S(card->DetailKeyFieldNames()), "city_id");
  EXPECT_FALSE(card->IsItemVisible(0));
  EXPECT_TRUE(card->IsItemVisible(2));

  f->aDeleteLevelExecute();
  WaitUntil([&] { return root->Level()->ChildCount() == 1; });
  EXPECT_EQ(root->Level()->ChildCount(), 1);
  EXPECT_EQ(f->Levels().Count(), 2);
}

// A row added with Insert in a detail level belongs to the master row it is
// added under: the server gets the master's key in the detail's key column,
// and the level shows the row under that master.
TEST_F(GridFrameTest, ARowInsertedInADetailLevelTakesTheMastersKey) {
  for (const bool allRows : {true, false}) {
    SCOPED_TRACE(allRows ? "all rows" : "rows on demand");
    Exec(QStringLiteral("DELETE FROM street WHERE id NOT IN (10, 11, 20)"));
    TMyDataFrame *f = nullptr;
    TDataGridTableView *detail = CityWithStreets(f, allRows);
    ASSERT_NE(detail, nullptr);
    TDataGridTableView *root = f->RootView();
    root->SetFocusedRecordIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return Column(detail, 2).join(",") == "High"; }));
    detail->setFocus();
    detail->SetFocusedRecordIndex(0);
    detail->SetFocusedItem(0);
    QTest::keyClick(detail, Qt::Key_Insert);
    ASSERT_EQ(detail->DataSet()->State(), dsInsert);
    // The first key opens the cell's editor, the next goes to it.
    QTest::keyClicks(detail, QStringLiteral("3"));
    ASSERT_TRUE(WaitUntil(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget() != detail; },
        3000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT IFNULL(city_id, 'NULL') FROM street WHERE id = 30"))
                    .join(",")),
              "2");
    EXPECT_EQ(detail->DataSet()->State(), dsBrowse);
    QStringList ids = Column(detail, 0);
    ids.sort();
    EXPECT_EQ(S(ids.join(",")), "20,30");
    Free(f);
  }
}

// The navigator on the Data bar works on the focused view: on a detail
// level it appends, posts, cancels and deletes the detail's rows (asking
// first), and goes back to the master's rows with the master's focus.
TEST_F(GridFrameTest, TheDataBarsNavigatorWorksOnTheFocusedLevel) {
  TMyDataFrame *f = nullptr;
  TDataGridTableView *detail = CityWithStreets(f, true);
  ASSERT_NE(detail, nullptr);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  const auto click = [&](int button) {
    ASSERT_TRUE(nav->Button(button)->isVisible()) << button;
    ASSERT_TRUE(nav->Button(button)->isEnabled()) << button;
    QTest::mouseClick(nav->Button(button), Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  TDataGridTableView *root = f->RootView();
  root->setFocus();
  root->SetFocusedRecordIndex(1);
  ASSERT_TRUE(WaitUntil([&] { return Column(detail, 2).join(",") == "High"; }));
  detail->setFocus();
  detail->SetFocusedRecordIndex(0);
  detail->SetFocusedItem(0);
  click(nbAppend);
  EXPECT_EQ(detail->DataSet()->State(), dsInsert);
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  click(nbCancel);
  EXPECT_EQ(detail->DataSet()->State(), dsBrowse);
  click(nbAppend);
  QTest::keyClicks(detail, QStringLiteral("3"));
  ASSERT_TRUE(WaitUntil(
      [&] { return QApplication::focusWidget() && QApplication::focusWidget() != detail; }, 3000));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
  click(nbPost);
  EXPECT_EQ(detail->DataSet()->State(), dsBrowse);
  EXPECT_EQ(Rows(QStringLiteral("SELECT city_id FROM street WHERE id = 31")), QStringList({"2"}));
  detail->setFocus();
  for (int r = 0; r < detail->DataModel()->rowCount(); ++r)
    if (detail->DataModel()->index(r, 0).data().toString() == QStringLiteral("20"))
      detail->SetFocusedRecordIndex(r);
  ASSERT_EQ(detail->FocusedValue(0).toString(), QStringLiteral("20"));
  TDialogLog dialogs;
  dialogs.Answer(mrNo);
  click(nbDelete);
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Delete record?")));
  dialogs.Answer(mrYes);
  click(nbDelete);
  EXPECT_EQ(Rows(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM street")),
            QStringList({"10,11,31"}));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM city")), QStringList({"4"}));
  QApplication::setActiveWindow(f);
  root->setFocus();
  root->SetFocusedRecordIndex(0);
  QCoreApplication::processEvents();
  click(nbNext);
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("id"))->AsInteger(), 2);
  Free(f);
  // A result that cannot be edited offers no changes, only moves.
  TMyDataFrame *joined = QueryFrame(
      QStringLiteral("SELECT c.name, s.name FROM city c JOIN street s ON s.city_id = c.id"));
  nav = joined->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  for (const int button : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel})
    EXPECT_FALSE(nav->Button(button)->isVisibleTo(nav)) << button;
  EXPECT_TRUE(nav->Button(nbNext)->isVisibleTo(nav));
  Free(joined);
}

// The navigator has no Refresh for a statement with further result sets:
// reading again would run the whole statement (a procedure) again.
TEST_F(GridFrameTest, TheNavigatorOffersNoRefreshForSeveralResultSets) {
  Exec(QStringLiteral("CREATE TABLE calls (n INT)"));
  Exec(QStringLiteral("CREATE PROCEDURE two() BEGIN INSERT INTO calls VALUES (1); SELECT 1 AS a; "
                      "SELECT 2 AS b; END"));
  TMyDataFrame *f = QueryFrame(QStringLiteral("CALL two()"));
  ASSERT_EQ(f->dgData()->TabBar()->count(), 2);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  EXPECT_FALSE(nav->Button(nbRefresh)->isVisibleTo(nav));
  f->dgData()->SetFocusedView(f->dgData()->Levels(1)->View());
  EXPECT_FALSE(nav->Button(nbRefresh)->isVisibleTo(nav));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM calls")), QStringList({"1"}));
  f->SetSQL(QStringLiteral("SELECT * FROM city"));
  f->Execute();
  EXPECT_TRUE(nav->Button(nbRefresh)->isVisibleTo(nav));
  Free(f);
}

// Nor has a view's own navigator (Show navigator) for any of the results.
TEST_F(GridFrameTest, TheViewsNavigatorsOfferNoRefreshForSeveralResultSets) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto restore = qScopeGuard([] { SetAppSettings(nullptr); });
  settings.Grid()->SetRootNavigator(true);
  Exec(QStringLiteral("CREATE PROCEDURE two() BEGIN SELECT 1 AS a; SELECT 2 AS b; END"));
  TMyDataFrame *f = QueryFrame(QStringLiteral("CALL two()"));
  ASSERT_EQ(f->dgData()->LevelCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto *own = f->dgData()->Levels(i)->View()->findChild<TDataGridNavigator *>(
        QStringLiteral("ViewNavigator"));
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->Button(nbRefresh)->isVisibleTo(own)) << i;
    EXPECT_TRUE(own->Button(nbNext)->isVisibleTo(own)) << i;
  }
  Free(f);
}

// "Show navigator" of the root and of the detail levels shows each view's
// own navigator under its rows, on the view's records; the Data bar's
// navigator stays.
TEST_F(GridFrameTest, ShowNavigatorShowsTheViewsOwnNavigators) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto restore = qScopeGuard([] { SetAppSettings(nullptr); });
  settings.Grid()->SetRootNavigator(true);
  TMyDataFrame *f = nullptr;
  TDataGridTableView *detail = CityWithStreets(f, true);
  ASSERT_NE(detail, nullptr);
  TDataGridTableView *root = f->RootView();
  const auto own = [](TDataGridTableView *view) {
    return view->findChild<TDataGridNavigator *>(QStringLiteral("ViewNavigator"));
  };
  ASSERT_NE(own(root), nullptr);
  ASSERT_NE(own(detail), nullptr);
  EXPECT_TRUE(own(root)->isVisible());
  EXPECT_FALSE(own(detail)->isVisible());
  EXPECT_TRUE(f->Navigator()->isVisible());
  Shoot(f, QStringLiteral("view-navigators"));
  // Under the rows, inside the view.
  EXPECT_GE(own(root)->y(), root->viewport()->geometry().bottom());
  EXPECT_LE(own(root)->geometry().bottom(), root->height());
  root->setFocus();
  root->SetFocusedRecordIndex(0);
  QCoreApplication::processEvents();
  QTest::mouseClick(own(root)->Button(nbLast), Qt::LeftButton);
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("id"))->AsInteger(), 4);
  settings.Grid()->SetRootNavigator(false);
  settings.Grid()->SetDetailNavigator(true);
  f->RefreshOptions();
  EXPECT_FALSE(own(root)->isVisible());
  EXPECT_TRUE(own(detail)->isVisible());
  EXPECT_EQ(own(detail)->DataSource()->DataSet(), detail->DataSet());
  Free(f);
}

// A row added to the master shows the detail rows of its own key: none
// while it is typed, and none once posted with a key no detail row has.
TEST_F(GridFrameTest, ARowAddedToTheMasterShowsItsOwnDetailRows) {
  for (const bool allRows : {true, false}) {
    SCOPED_TRACE(allRows ? "all rows" : "rows on demand");
    Exec(QStringLiteral("DELETE FROM city WHERE id = 9"));
    TMyDataFrame *f = nullptr;
    TDataGridTableView *detail = CityWithStreets(f, allRows);
    ASSERT_NE(detail, nullptr);
    TDataGridTableView *root = f->RootView();
    root->setFocus();
    root->SetFocusedRecordIndex(0);
    root->SetFocusedItem(0);
    ASSERT_TRUE(WaitUntil([&] { return Column(detail, 2).join(",") == "Main,Side"; }));
    QTest::keyClick(root, Qt::Key_Insert);
    ASSERT_EQ(root->DataSet()->State(), dsInsert);
    EXPECT_EQ(S(Column(detail, 2).join(",")), "") << "while the row is typed";
    QTest::keyClicks(root, QStringLiteral("9"));
    ASSERT_TRUE(WaitUntil(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget() != root; }, 3000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM city WHERE id = 9")), QStringList({"1"}));
    ASSERT_EQ(S(root->FocusedValue(0).toString()), "9");
    EXPECT_EQ(S(Column(detail, 2).join(",")), "") << "once posted";
    Free(f);
  }
}

// The card layout direction of the grid options reaches an open card view.
TEST_F(GridFrameTest, TheCardLayoutDirectionReachesAnOpenCardView) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto restore = qScopeGuard([] { SetAppSettings(nullptr); });
  settings.Grid()->SetCardWidth(150);
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT * FROM city"));
  f->show();
  f->dgData()->SetFocusedView(f->RootView());
  f->miTableViewClick(false);
  ASSERT_TRUE(WaitUntil([&] { return f->RootView() && f->RootView()->IsCardView(); }));
  TDataGridTableView *card = f->RootView();
  ASSERT_TRUE(WaitUntil([&] { return card->model()->rowCount() == 4; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(card->ViewOptions().CardLayout, TDataGridViewOptions::clHorizontal);
  const QRect first = card->visualRect(card->model()->index(0, 0));
  EXPECT_EQ(first.width(), 150);
  // Horizontal: the second city's card under the first.
  EXPECT_EQ(card->visualRect(card->model()->index(1, 0)).topLeft(),
            first.bottomLeft() + QPoint(0, 1));

  settings.Grid()->SetCardLayoutDirection(AppOptionTypes::ldVertical);
  f->RefreshOptions();
  EXPECT_EQ(card->ViewOptions().CardLayout, TDataGridViewOptions::clVertical);
  EXPECT_EQ(card->visualRect(card->model()->index(1, 0)).topLeft(),
            first.topRight() + QPoint(1, 0));
  // A click on the third card focuses the third city.
  const QPoint at = card->visualRect(card->model()->index(2, 0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, card->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(card->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, card->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(card->viewport(), &release);
  EXPECT_EQ(card->FocusedRecordIndex(), 2);
  EXPECT_EQ(S(card->FocusedValue(card->ItemOfField(QStringLiteral("name"))).toString()), "O'Brien");
}

TEST_F(GridFrameTest, ADetailLevelWhoseQueryFailsIsRemovedAgain) {
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT * FROM city"));
  TDataGridTableView *root = f->RootView();
  EXPECT_THROW(f->AddDetailLevel(root->Level(), QStringLiteral("bad"), true, QStringLiteral("id"),
                                 QStringLiteral("city_id"),
                                 QStringLiteral("SELECT * FROM nowhere WHERE city_id = :id"),
                                 QStringLiteral("SELECT * FROM nowhere"), QString()),
               EDatabaseError);
  EXPECT_EQ(root->Level()->ChildCount(), 0);
  EXPECT_EQ(f->Levels().Count(), 1);
}

// A detail level whose rows fail only when they are read (the columns came
// fine) asks whether to delete it: Cancel keeps the level, OK removes it.
TEST_F(GridFrameTest, AFailedAsynchronousDetailAsksAndOnlyOkRemovesTheLevel) {
  Db->setProperty("AsyncQueryExecution", true);
  struct Case {
    int answer;
    int levelsLeft;
  } cases[] = {{mrCancel, 1}, {mrOk, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    TMyDataFrame *f = NewFrame();
    f->resize(640, 420);
    f->SetSQL(QStringLiteral("SELECT * FROM city ORDER BY id"));
    f->Execute();
    WaitUntil([&] { return f->Active() && !f->Executing() && !f->IsAfterOpen(); }, 10000);
    ASSERT_TRUE(f->IsAsyncExec());
    ASSERT_TRUE(f->IsLoadAllRowsMode());
    TDataGridTableView *root = f->RootView();
    ASSERT_NE(root, nullptr);
    TDialogLog dialogs;
    dialogs.Answer(c.answer);
    // More than one row in a scalar sub-query: only reading the rows fails.
    const QString bad =
        QStringLiteral("SELECT s.*, (SELECT name FROM street) AS other FROM street s");
    f->AddDetailLevel(root->Level(), QStringLiteral("bad"), true, QStringLiteral("id"),
                      QStringLiteral("city_id"), bad + QStringLiteral(" WHERE city_id = :id"), bad,
                      QString());
    WaitUntil([&] { return !dialogs.Shown.isEmpty() && !f->Executing(); }, 10000);
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Error on opening data of child level")))
        << S(dialogs.Shown[0]);
    EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("more than 1 row"))) << S(dialogs.Shown[0]);
    WaitUntil([&] { return root->Level()->ChildCount() == c.levelsLeft; });
    EXPECT_EQ(root->Level()->ChildCount(), c.levelsLeft);
    EXPECT_EQ(f->Levels().Count(), 1 + c.levelsLeft);
    Free(f);
  }
}

TEST_F(GridFrameTest, QuickFiltersReachTheServerAsSafeConditions) {
  Db->setProperty("SQLFilter", true);
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, name, note FROM city"));
  ASSERT_TRUE(f->IsSQLFilter());
  TDataGridTableView *root = f->RootView();
  TStatementLog log;
  struct Case {
    int code;
    int column;
    QVariant value;
    QStringList ids;
  } cases[] = {
      {1, 1, QStringLiteral("O'Brien"), {"3"}},
      {1, 1, QStringLiteral("back\\slash"), {"4"}},
      {7, 2, QStringLiteral("50%"), {"1"}},
      {7, 2, QStringLiteral("a_"), {"4"}},
      {2, 0, 3, {"1", "2", "4"}},
      {1, 2, QVariant(), {"3"}},
  };
  for (const Case &c : cases) {
    f->QuickFilter(c.code, c.column, c.value, true);
    EXPECT_EQ(Column(root, 0), c.ids) << S(c.value.toString());
    EXPECT_TRUE(f->qData()->Filtered());
  }
  EXPECT_EQ(S(f->StatusText(3)), "Filtered");
  EXPECT_FALSE(log.Matching(QStringLiteral("`note` IS NULL")).isEmpty()) << S(log.Sql().join("\n"));

  // A NULL cell's "= Value" is the condition IS NULL shown as NULL.
  root->SetFocusedRecordIndex(0);
  root->SetFocusedItem(2);
  f->aQFilterExecute(1);
  ASSERT_EQ(root->Filter().Count(), 1);
  EXPECT_EQ(S(root->Filter().Conditions()[0].DisplayText), "NULL");
  EXPECT_EQ(Column(root, 0), QStringList({"3"}));

  // The filter survives a re-execution of the same query.
  f->ReopenQuery();
  root = f->RootView();
  EXPECT_TRUE(root->Filter().Filtering());
  EXPECT_EQ(Column(root, 0), QStringList({"3"}));

  f->aDisableFilterExecute();
  EXPECT_EQ(Column(root, 0).size(), 4);
  EXPECT_FALSE(f->qData()->Filtered());
  EXPECT_EQ(S(f->StatusText(3)), "");
}

// The server cannot read a condition on a result column's alias: the error
// is shown, the grid keeps no filter it did not apply, and every row is back.
TEST_F(GridFrameTest, AFilterTheServerRefusesIsShownAndEveryRowComesBack) {
  Db->setProperty("SQLFilter", true);
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, CONCAT(name, '') AS title FROM city"));
  ASSERT_TRUE(f->IsSQLFilter());
  f->SetShowExceptions(true);
  TDataGridTableView *root = f->RootView();
  ASSERT_EQ(Column(root, 0).size(), 4);
  TDialogLog dialogs;
  TStatementLog log;
  f->QuickFilter(1, 1, QStringLiteral("Beta"), true);
  EXPECT_FALSE(log.Matching(QStringLiteral("`title` = 'Beta'")).isEmpty())
      << S(log.Sql().join("\n"));
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("title"))) << S(dialogs.Shown[0]);
  root = f->RootView();
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->Filter().Filtering());
  EXPECT_FALSE(f->qData()->Filtered());
  EXPECT_TRUE(f->qData()->Active());
  EXPECT_EQ(Column(root, 0), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(S(f->StatusText(3)), "");
  // A filter the server reads works afterwards.
  f->QuickFilter(1, 0, 2, true);
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"2"}));
  EXPECT_EQ(dialogs.Shown.size(), 1);
}

TEST_F(GridFrameTest, UnderNoBackslashEscapesTheLiteralsStillHold) {
  Db->setProperty("SQLFilter", true);
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, name, note FROM city"));
  TZMySqlQuery session;
  session.SetDatabase(f->dbData());
  session.SetTransaction(f->trData());
  session.SetSql(QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'"));
  session.ExecSql();
  ASSERT_EQ(f->FilterEscapeMode(), emNoBackslashEscapes);
  f->QuickFilter(1, 1, QStringLiteral("back\\slash"), true);
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"4"}));
  f->QuickFilter(7, 2, QStringLiteral("50%"), true);
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"1"}));
  f->QuickFilter(1, 1, QStringLiteral("O'Brien"), true);
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"3"}));
}

// A screen reader reads a NULL cell as the grid draws it (the grid's NULL
// text), so that it tells NULL from an empty text; other cells read as
// they show.
TEST_F(GridFrameTest, AScreenReaderTellsANullCellFromAnEmptyText) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto restore = qScopeGuard([] { SetAppSettings(nullptr); });
  for (const char *nullText : {"Null", "(nothing)"}) {
    SCOPED_TRACE(nullText);
    settings.Grid()->SetNullText(QString::fromUtf8(nullText));
    TMyDataFrame *f = QueryFrame(
        QStringLiteral("SELECT name, note, COALESCE(note, '') AS blank FROM city WHERE id = 3"));
    f->show();
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->model()->rowCount(), 1);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(v);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    ASSERT_NE(cells, nullptr);
    QStringList read, drawn;
    for (int c = 0; c < 3; ++c) {
      QAccessibleInterface *cell = cells->cellAt(0, c);
      read << (cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)"));
      drawn << v->CellText(v->model()->index(0, c));
    }
    EXPECT_EQ(S(read.join(QLatin1Char('|'))), "O'Brien|" + std::string(nullText) + "|");
    EXPECT_EQ(S(read.join(QLatin1Char('|'))), S(drawn.join(QLatin1Char('|'))));
    // The values themselves stay as they are.
    EXPECT_TRUE(v->model()->index(0, 1).data(Qt::EditRole).isNull());
    EXPECT_EQ(S(v->model()->index(0, 1).data(Qt::DisplayRole).toString()), "");
    Free(f);
  }
}

TEST_F(GridFrameTest, TheFindBoxReadsItsTextByTheFocusedColumn) {
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, name, founded FROM city"));
  TDataGridTableView *root = f->RootView();
  ASSERT_NE(f->FindEdit(), nullptr);
  root->SetFocusedRecordIndex(0);
  root->SetFocusedItem(0);
  EXPECT_EQ(S(f->FindEdit()->toolTip()), "Find in 'id'");
  f->FindEdit()->setText(QStringLiteral("12x"));
  EXPECT_THROW(f->ApplyFindPanel(), EConvertError);
  EXPECT_FALSE(root->Filter().Filtering());
  f->FindEdit()->setText(QStringLiteral("2"));
  f->ApplyFindPanel();
  EXPECT_EQ(Column(root, 0), QStringList({"2"}));
  f->FindEdit()->setText(QStringLiteral("not null"));
  root->SetFocusedItem(2);
  f->ApplyFindPanel();
  EXPECT_EQ(Column(root, 0), QStringList({"1", "3", "4"}));
  // The focused record went with the filter: the first one left is focused.
  root->SetFocusedItem(2);
  f->FindEdit()->setText(QStringLiteral("2020-02-29"));
  f->ApplyFindPanel();
  EXPECT_EQ(Column(root, 0), QStringList({"1"}));
  f->aDisableFilterExecute();
  root->SetFocusedItem(1);
  f->FindEdit()->setText(QStringLiteral("ET"));
  f->ApplyFindPanel();
  EXPECT_EQ(Column(root, 1), QStringList({"Beta"}));
  EXPECT_EQ(S(root->Filter().Conditions()[0].DisplayText), "%ET%");
  // All rows loaded without server filtering: the grid filters itself.
  EXPECT_FALSE(f->IsSQLFilter());
  EXPECT_EQ(S(f->StatusText(3)), "Records filtered: 1");
}

// However narrow the frame, the status bar's panels lie side by side: a
// filter text too long for the room left is shortened, not drawn over the
// time beside it.
TEST_F(GridFrameTest, TheStatusPanelsNeverLieOverEachOtherInANarrowFrame) {
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, name, founded FROM city"));
  f->show();
  QApplication::setActiveWindow(f);
  TDataGridTableView *root = f->RootView();
  ASSERT_TRUE(root);
  root->SetFocusedRecordIndex(0);
  root->SetFocusedItem(1);
  f->FindEdit()->setFocus();
  QTest::keyClicks(f->FindEdit(), QStringLiteral("e"));
  QTest::keyClick(f->FindEdit(), Qt::Key_Return);
  ASSERT_EQ(S(f->StatusText(3)), "Records filtered: 2");
  TStatusBar *bar = f->stData();
  for (const int width : {900, 720, 560, 420}) {
    f->resize(width, 420);
    QApplication::processEvents();
    int right = 0;
    for (int i = 0; i < bar->PanelCount(); ++i) {
      if (!bar->PanelVisible(i))
        continue;
      const QRect r = bar->Panel(i)->geometry();
      EXPECT_GE(r.left(), right) << "panel " << i << " lies over the one before it at " << width;
      right = r.right() + 1;
    }
    // The filter panel shows its text whole or shortened with an ellipsis.
    auto *label = bar->Panel(3)->findChild<QLabel *>();
    ASSERT_TRUE(label);
    const QString shown = label->text();
    if (shown != f->StatusText(3)) {
      EXPECT_TRUE(shown.isEmpty() || shown.endsWith(QChar(0x2026))) << S(shown);
    }
    if (!shown.isEmpty()) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
          << width;
    }
    Shoot(f, QStringLiteral("data-status-bar-%1").arg(width));
  }
  // The panel still answers with its whole text.
  EXPECT_EQ(S(bar->PanelText(3)), "Records filtered: 2");
}

// A date-time or time in the server's form finds the row that holds it
// to the last fraction digit, in the grid and on the server alike.
TEST_F(GridFrameTest, TheFindBoxKeepsEveryFractionDigitOfATime) {
  Exec(QStringLiteral("CREATE TABLE times (id INT PRIMARY KEY, dt6 DATETIME(6), t6 TIME(6), "
                      "ts3 TIMESTAMP(3) NULL)"));
  Exec(QStringLiteral("INSERT INTO times VALUES (1, '2024-01-02 03:04:05.000001', "
                      "'-01:02:03.500000', '2024-01-02 03:04:05.250'), "
                      "(2, '2024-01-02 03:04:05', '-01:02:03', '2024-01-02 03:04:05')"));
  const struct {
    int column;
    const char *text;
    QStringList ids;
  } cases[] = {
      {1, "2024-01-02 03:04:05.000001", {"1"}},
      {1, "2024-01-02 03:04:05", {"2"}},
      {2, "-01:02:03.5", {"1"}},
      {2, "-01:02:03", {"2"}},
      {3, "2024-01-02 03:04:05.250", {"1"}},
  };
  for (bool server : {false, true}) {
    Db->setProperty("SQLFilter", server);
    TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, dt6, t6, ts3 FROM times ORDER BY id"));
    ASSERT_EQ(f->IsSQLFilter(), server);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.text) + (server ? " on the server" : " in the grid"));
      TDataGridTableView *root = f->RootView();
      f->aDisableFilterExecute();
      root = f->RootView();
      root->SetFocusedRecordIndex(0);
      root->SetFocusedItem(c.column);
      f->FindEdit()->setText(QString::fromLatin1(c.text));
      f->ApplyFindPanel();
      EXPECT_EQ(Column(f->RootView(), 0), c.ids);
    }
  }
}

TEST_F(GridFrameTest, TheServerSortsByTheGridAndARefusedOrderClearsIt) {
  Db->setProperty("SQLSort", true);
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, name, founded FROM city"));
  ASSERT_TRUE(f->IsSQLSort());
  TStatementLog log;
  TDataGridTableView *root = f->RootView();
  root->ClickSortItem(2, false);
  root->ClickSortItem(2, false);
  root = f->RootView();
  EXPECT_EQ(Column(root, 0), QStringList({"4", "3", "1", "2"}));
  EXPECT_FALSE(log.Matching(QStringLiteral("ORDER BY 3 DESC")).isEmpty())
      << S(log.Sql().join("\n"));
  ASSERT_EQ(root->Sorting().size(), 1);
  EXPECT_TRUE(root->Sorting()[0].Descending);
  // Sorting comes back after the data was opened again.
  f->ReopenQuery();
  ASSERT_EQ(f->RootView()->Sorting().size(), 1);
  EXPECT_EQ(f->RootView()->Sorting()[0].Column, 2);

  TDialogLog dialogs;
  f->SetShowExceptions(true);
  Exec(QStringLiteral("ALTER TABLE city DROP COLUMN founded"));
  f->RootView()->ClickSortItem(1, false);
  ASSERT_FALSE(dialogs.Shown.isEmpty());
  EXPECT_TRUE(f->RootView() == nullptr || f->RootView()->Sorting().isEmpty());
}

TEST_F(GridFrameTest, ASortedTablePageStartsAgainAtTheFirstPage) {
  Exec(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, v INT)"));
  Exec(QStringLiteral("INSERT INTO big SELECT seq, 3000 - seq FROM seq_1_to_2500"));
  Db->setProperty("SQLSort", true);
  TMyDataFrame *f = NewFrame(1);
  f->SetTableName(QStringLiteral("big"));
  f->Execute();
  f->sbNextClick();
  f->sbNextClick();
  ASSERT_EQ(f->RecordFrom(), 2000);
  f->RootView()->ClickSortItem(1, false);
  EXPECT_EQ(f->RecordFrom(), 0);
  EXPECT_EQ(S(f->RootView()->model()->index(0, 1).data().toString()), "500");
}

// Rows that sort alike on the grid's column are paged through in the key's
// order among themselves: every row shows on exactly one page.
TEST_F(GridFrameTest, PagesOfATableSortedByAColumnWithTiesHoldEveryRowOnce) {
  Exec(QStringLiteral("CREATE TABLE ties (id INT PRIMARY KEY, g INT, pad VARCHAR(200))"));
  Exec(QStringLiteral("INSERT INTO ties SELECT seq, seq % 3, REPEAT('x', seq % 7) "
                      "FROM seq_1_to_60"));
  Db->setProperty("SQLSort", true);
  TMyDataFrame *f = NewFrame(1);
  f->SetTableName(QStringLiteral("ties"));
  f->SetRecordCount(7);
  f->Execute();
  for (const bool descending : {false, true}) {
    f->RootView()->ClickSortItem(1, false);
    ASSERT_EQ(f->RootView()->Sorting().size(), 1);
    ASSERT_EQ(f->RootView()->Sorting()[0].Descending, descending);
    ASSERT_EQ(f->RecordFrom(), 0);
    QStringList ids, groups;
    for (int page = 0; page < 9; ++page) {
      ids << Column(f->RootView(), 0);
      groups << Column(f->RootView(), 1);
      if (!f->aLimitNext()->isEnabled())
        break;
      f->sbNextClick();
    }
    QStringList sortedGroups = groups;
    std::stable_sort(sortedGroups.begin(), sortedGroups.end());
    if (descending)
      std::reverse(sortedGroups.begin(), sortedGroups.end());
    EXPECT_EQ(groups, sortedGroups) << descending;
    QList<int> seen;
    for (const QString &id : ids)
      seen << id.toInt();
    std::sort(seen.begin(), seen.end());
    QList<int> all;
    for (int i = 1; i <= 60; ++i)
      all << i;
    EXPECT_EQ(seen, all) << S(ids.join(' '));
    f->sbFirstClick();
  }
}

// Reopen Data reads the rows again as they were shown: dates, times and
// numbers keep the grid's formats and the fields their display widths.
TEST_F(GridFrameTest, ReopenDataShowsTheRowsInTheirFormatsAgain) {
  Exec(QStringLiteral("CREATE TABLE stamps (id INT PRIMARY KEY, at DATETIME, day DATE, "
                      "t TIME, amount DECIMAL(12,2), n DOUBLE)"));
  Exec(QStringLiteral("INSERT INTO stamps VALUES (1, '2027-01-01 00:47:02', '2026-12-31', "
                      "'12:30:05', 1234567.5, 2.25), (2, NULL, NULL, NULL, NULL, NULL)"));
  // The grid options of the program's settings, with an ISO date-time format.
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto restore = qScopeGuard([] { SetAppSettings(nullptr); });
  ASSERT_TRUE(DataFrameGridOptions());
  DataFrameGridOptions()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(900, 420);
  f->SetTableName(QStringLiteral("stamps"));
  f->Execute();
  auto rows = [f] {
    QStringList texts;
    for (int c = 0; c < 6; ++c)
      texts << Column(f->RootView(), c).join('|');
    return texts;
  };
  auto widths = [f] {
    QList<int> w;
    for (int c = 0; c < f->Query()->Fields()->Count(); ++c)
      w << f->Query()->Fields()->Fields(c)->DisplayWidth();
    return w;
  };
  // The grid's columns as the user left them: one made wider by hand, one
  // moved to the front.
  QHeaderView *header = f->RootView()->horizontalHeader();
  header->resizeSection(4, header->sectionSize(4) + 37);
  header->moveSection(header->visualIndex(2), 0);
  auto columns = [header] {
    QStringList texts;
    for (int visual = 0; visual < header->count(); ++visual) {
      const int item = header->logicalIndex(visual);
      texts << QStringLiteral("%1:%2").arg(item).arg(header->sectionSize(item));
    }
    return texts.join(' ');
  };
  const QStringList before = rows();
  const QList<int> widthsBefore = widths();
  const QString columnsBefore = columns();
  ASSERT_EQ(before.size(), 6);
  EXPECT_EQ(before[1], "2027-01-01 00:47:02|");
  f->aReopenData()->trigger();
  EXPECT_TRUE(f->Query()->Active());
  EXPECT_TRUE(WaitUntil([f] { return f->RootView()->model()->rowCount() == 2; }));
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(widths(), widthsBefore);
  EXPECT_EQ(S(columns()), S(columnsBefore));
}

// A table page filtered on the server counts the rows the filter leaves:
// the last page is the last one that holds some of them.
TEST_F(GridFrameTest, AFilteredTablePageCountsTheRowsOfTheFilter) {
  Exec(QStringLiteral("CREATE TABLE towns (id INT PRIMARY KEY, name VARCHAR(20))"));
  Exec(QStringLiteral("INSERT INTO towns SELECT seq, IF(seq % 6 = 0, CONCAT('Lisbon ', seq), "
                      "CONCAT('Oslo ', seq)) FROM seq_1_to_60"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(640, 420);
  f->SetTableName(QStringLiteral("towns"));
  f->SetRecordCount(4);
  f->Execute();
  ASSERT_TRUE(f->IsSQLFilter());
  EXPECT_EQ(f->RecordsTotal(), 60);
  TDataGridTableView *root = f->RootView();
  root->SetFocusedRecordIndex(0);
  root->SetFocusedItem(1);
  f->FindEdit()->setText(QStringLiteral("lis"));
  f->ApplyFindPanel();
  EXPECT_EQ(f->RecordsTotal(), 10);
  EXPECT_EQ(Column(f->RootView(), 1).size(), 4);
  f->sbLastClick();
  EXPECT_EQ(f->RecordFrom(), 8);
  EXPECT_EQ(Column(f->RootView(), 1), QStringList({"Lisbon 54", "Lisbon 60"}));
  EXPECT_FALSE(f->aLimitNext()->isEnabled());
  // Without the filter, taken off on the last page, the whole table counts
  // and shows again.
  f->aDisableFilterExecute();
  EXPECT_EQ(f->RecordsTotal(), 60);
  EXPECT_EQ(f->RecordFrom(), 0);
  f->sbLastClick();
  EXPECT_EQ(f->RecordFrom(), 56);
  EXPECT_EQ(Column(f->RootView(), 1),
            QStringList({"Oslo 57", "Oslo 58", "Oslo 59", "Lisbon 60"}));
}

// A column renamed by another session while the server filters the table
// page by it: the data read again come without the filter, which stays in
// the grid turned off, and the user is told why; a filter of a column that
// kept its name holds.
TEST_F(GridFrameTest, AFilterOfARenamedColumnIsTurnedOffWhenTheDataAreReadAgain) {
  struct Case {
    const char *alter;
    const char *reopen; // Reopen Data of the Data menu, Refresh, the navigator's Refresh
    bool holds;
  } cases[] = {
      {"ALTER TABLE towns RENAME COLUMN name TO title", "menu", false},
      {"ALTER TABLE towns CHANGE name title VARCHAR(30)", "refresh", false},
      {"ALTER TABLE towns DROP COLUMN name", "navigator", false},
      {"ALTER TABLE towns RENAME COLUMN note TO remark", "menu", true},
      {"ALTER TABLE towns CHANGE note remark BIGINT", "refresh", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alter);
    Exec(QStringLiteral("DROP TABLE IF EXISTS towns"));
    Exec(QStringLiteral("CREATE TABLE towns (id INT PRIMARY KEY, name VARCHAR(20), note INT)"));
    Exec(QStringLiteral("INSERT INTO towns SELECT seq, IF(seq % 6 = 0, CONCAT('Lisbon ', seq), "
                        "CONCAT('Oslo ', seq)), seq FROM seq_1_to_60"));
    TMyDataFrame *f = NewFrame(1);
    f->resize(640, 420);
    f->SetShowExceptions(true);
    f->SetTableName(QStringLiteral("towns"));
    f->SetRecordCount(4);
    f->Execute();
    ASSERT_TRUE(f->IsSQLFilter());
    f->RootView()->SetFocusedRecordIndex(0);
    f->RootView()->SetFocusedItem(1);
    f->FindEdit()->setText(QStringLiteral("lis"));
    f->ApplyFindPanel();
    ASSERT_EQ(f->RecordsTotal(), 10);
    Exec(QString::fromUtf8(c.alter));
    TDialogLog dialogs;
    if (QString::fromUtf8(c.reopen) == QStringLiteral("menu")) {
      ASSERT_TRUE(f->PrepareDataMenu());
      QAction *reopen = tessaly::test::MenuItem(f->DataMenu(), QStringLiteral("Reopen Data"));
      ASSERT_NE(reopen, nullptr);
      reopen->trigger();
    } else if (QString::fromUtf8(c.reopen) == QStringLiteral("navigator")) {
      QTest::mouseClick(f->Navigator()->Button(nbRefresh), Qt::LeftButton);
    } else {
      f->ReopenQuery();
    }
    QApplication::processEvents();
    TDataGridTableView *root = f->RootView();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(f->Query()->Active());
    if (c.holds) {
      EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join("\n"));
      EXPECT_TRUE(root->Filter().Active());
      EXPECT_EQ(Column(root, 1), QStringList({"Lisbon 6", "Lisbon 12", "Lisbon 18", "Lisbon 24"}));
      EXPECT_EQ(f->RecordsTotal(), 10);
      continue;
    }
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("filter was turned off")))
        << S(dialogs.Shown[0]);
    EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("name"))) << S(dialogs.Shown[0]);
    EXPECT_FALSE(root->Filter().Active());
    EXPECT_FALSE(f->Query()->Filtered());
    EXPECT_EQ(Column(root, 0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(f->RecordsTotal(), 60);
    Shoot(f, QStringLiteral("filter-turned-off-%1").arg(QString::fromUtf8(c.reopen)));
  }
}

// Rows deleted or added by another session since the table was counted:
// the last page is that of the rows there are now, not an empty page past
// them or a page short of the last.
TEST_F(GridFrameTest, TheLastPageAfterRowsWereDeletedOrAddedElsewhereHoldsTheLastRows) {
  Exec(QStringLiteral("CREATE TABLE towns (id INT PRIMARY KEY, name VARCHAR(20))"));
  Exec(QStringLiteral("INSERT INTO towns SELECT seq, CONCAT('Oslo ', seq) FROM seq_1_to_60"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(640, 420);
  f->SetTableName(QStringLiteral("towns"));
  f->SetRecordCount(10);
  f->Execute();
  ASSERT_EQ(f->RecordsTotal(), 60);
  Exec(QStringLiteral("DELETE FROM towns WHERE id > 35"));
  ASSERT_TRUE(f->aLimitLast()->isEnabled());
  f->aLimitLast()->trigger();
  EXPECT_EQ(f->RecordFrom(), 30);
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"31", "32", "33", "34", "35"}));
  EXPECT_EQ(f->RecordsTotal(), 35);
  EXPECT_FALSE(f->aLimitNext()->isEnabled());
  // Rows added elsewhere: the last page is past the ones counted before.
  f->aLimitFirst()->trigger();
  Exec(QStringLiteral("INSERT INTO towns SELECT seq, 'Bergen' FROM seq_36_to_57"));
  f->aLimitLast()->trigger();
  EXPECT_EQ(f->RecordFrom(), 50);
  EXPECT_EQ(f->RecordsTotal(), 57);
  EXPECT_EQ(Column(f->RootView(), 0).size(), 7);
  EXPECT_FALSE(f->aLimitNext()->isEnabled());
  // All rows taken away: the last page is the first, empty one.
  f->aLimitFirst()->trigger();
  Exec(QStringLiteral("DELETE FROM towns"));
  ASSERT_TRUE(f->aLimitLast()->isEnabled());
  f->aLimitLast()->trigger();
  EXPECT_EQ(f->RecordFrom(), 0);
  EXPECT_EQ(f->RecordsTotal(), 0);
  EXPECT_TRUE(Column(f->RootView(), 0).isEmpty());
}

// A table whose only key is a UNIQUE index of a column that may be NULL
// holds many rows under NULL: Next Page goes through every row once, with
// the server sorting or not.
TEST_F(GridFrameTest, PagesOfATableKeyedByANullableUniqueColumnHoldEveryRowOnce) {
  Exec(QStringLiteral("CREATE TABLE nullkey (u INT NULL UNIQUE, n INT NOT NULL, pad VARCHAR(20))"));
  Exec(QStringLiteral("INSERT INTO nullkey SELECT IF(seq % 4 = 0, seq, NULL), seq, "
                      "REPEAT('x', seq % 7) FROM seq_1_to_60"));
  for (const bool sqlSort : {false, true}) {
    SCOPED_TRACE(sqlSort ? "sorted by the server" : "sorted in the grid");
    Db->setProperty("SQLSort", sqlSort);
    TMyDataFrame *f = NewFrame(1);
    f->SetTableName(QStringLiteral("nullkey"));
    f->SetRecordCount(7);
    f->Execute();
    QList<int> seen;
    for (int page = 0; page < 12; ++page) {
      for (const QString &n : Column(f->RootView(), 1))
        seen << n.toInt();
      if (!f->aLimitNext()->isEnabled())
        break;
      f->aLimitNext()->trigger();
    }
    std::sort(seen.begin(), seen.end());
    QList<int> all;
    for (int i = 1; i <= 60; ++i)
      all << i;
    EXPECT_EQ(seen, all);
    Free(f);
  }
}

TEST_F(GridFrameTest, ColumnSummaryAsksForAllRowsAndOffersKindsByType) {
  Db->setProperty("LoadAllRowsMode", false);
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT id, name, founded FROM city"));
  ASSERT_FALSE(f->IsLoadAllRowsMode());
  TDialogLog dialogs;
  dialogs.Answer(mrCancel);
  f->ShowColumnSummary();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral(
      "Grid summary works in grid mode Load All Rows only. Do you want to change grid mode?")))
      << S(dialogs.Shown[0]);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Note that it may take much time.")));
  EXPECT_FALSE(f->IsLoadAllRowsMode());

  // Yes: all rows, then the dialog; a choice there takes effect at once and
  // Cancel keeps it.
  dialogs.Answer(mrYes);
  dialogs.Answers.push_back({mrCancel, QString(), [](QDialog *d) {
                               auto *dialog = static_cast<TfmGridSummary *>(d);
                               dialog->tlColumn()->setCurrentRow(1);
                               QList<QRadioButton *> name = dialog->Buttons(spFooter);
                               EXPECT_TRUE(name[skNone]->isEnabled());
                               EXPECT_TRUE(name[skCount]->isEnabled());
                               EXPECT_FALSE(name[skSum]->isEnabled());
                               EXPECT_FALSE(name[skMax]->isEnabled());
                               name[skCount]->click();
                               dialog->tlColumn()->setCurrentRow(2);
                               QList<QRadioButton *> date = dialog->Buttons(spFooter);
                               EXPECT_FALSE(date[skSum]->isEnabled());
                               EXPECT_TRUE(date[skMax]->isEnabled());
                             }});
  f->ShowColumnSummary();
  EXPECT_TRUE(f->IsLoadAllRowsMode());
  EXPECT_EQ(f->RootView()->Summary(1, spFooter).Kind, skCount);
  EXPECT_TRUE(f->RootView()->FooterVisible());
  EXPECT_EQ(S(f->RootView()->FooterText(1)), "4");
}

// The summaries of dates, times and intervals chosen in the Column Summary
// dialog show in the footer as the cells show such values, NULLs skipped:
// the average of dates is a date, of intervals an interval.
TEST_F(GridFrameTest, SummariesOfDatesAndTimesShowAsTheirCellsDo) {
  Exec(QStringLiteral("CREATE TABLE moments (id INT PRIMARY KEY, d DATE, dt DATETIME(3), "
                      "tm TIME, t3 TIME(3))"));
  Exec(QStringLiteral("INSERT INTO moments VALUES "
                      "(1, '2020-01-01', '2020-01-01 10:00:00.500', '-10:00:00', '100:00:00.250'), "
                      "(2, '2020-01-03', '2021-06-15 23:59:59.999', '30:00:00', NULL), "
                      "(3, NULL, NULL, NULL, '-01:00:00.250')"));
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT * FROM moments ORDER BY id"));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  struct Case {
    int column;
    TDataGridSummaryKind kind;
    int row;              // the row whose cell shows the summary, or -1
    const char *expected; // else the text expected
  } cases[] = {
      {1, skAverage, -1, "2 Jan 2020"}, // in the short date format of the test
      {1, skMax, 1, nullptr},
      {2, skMax, 1, nullptr},
      {2, skMin, 0, nullptr},
      {3, skAverage, -1, "10:00:00"},
      {3, skMin, 0, nullptr},
      {4, skMax, 0, nullptr},
      {4, skCount, -1, "2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " kind " + std::to_string(c.kind));
    TDialogLog dialogs;
    dialogs.Answers.push_back({mrOk, QString(), [&c](QDialog *d) {
                                 auto *dialog = static_cast<TfmGridSummary *>(d);
                                 dialog->tlColumn()->setCurrentRow(c.column);
                                 QList<QRadioButton *> kinds = dialog->Buttons(spFooter);
                                 ASSERT_TRUE(kinds[c.kind]->isEnabled());
                                 kinds[c.kind]->click();
                               }});
    f->ShowColumnSummary();
    ASSERT_EQ(v->Summary(c.column, spFooter).Kind, c.kind);
    const QString expected =
        c.expected ? QString::fromLatin1(c.expected) : Column(v, c.column).at(c.row);
    EXPECT_EQ(S(v->FooterText(c.column)), S(expected));
  }
}

TEST_F(GridFrameTest, TheFindBoxKeepsItsStoredWidthAndTheLimitBarShowsWithPages) {
  TRegistryFileScope registry;
  const QString key = QLatin1Char('\\') + ShellCommonBarsKey() + QStringLiteral("\\Data");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(QStringLiteral("FindPanelWidth"), 5);
  }
  TMyDataFrame *f = NewFrame(1);
  EXPECT_EQ(f->FindEdit()->minimumWidth(), 100);
  EXPECT_TRUE(f->DataBar()->isVisibleTo(f));
  f->FindEdit()->setFixedWidth(150);
  Free(f);
  {
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FindPanelWidth")), 150);
  }
  TMyDataFrame *table = NewFrame(1);
  EXPECT_EQ(table->FindEdit()->minimumWidth(), 150);
  table->SetTableName(QStringLiteral("city"));
  table->Execute();
  EXPECT_TRUE(table->LimitBar()->isVisibleTo(table));
}

// Column Summary on DECIMAL and BIGINT columns: the footer gives the sum,
// average, minimum and maximum the server gives, every digit kept (a
// double kept 15 of them, and the texts compared as texts made 9.50 the
// maximum above 1234567890123456789.01).
TEST_F(GridFrameTest, SummariesOfDecimalsAndBigIntegersKeepEveryDigit) {
  Exec(QStringLiteral("CREATE TABLE money (id INT PRIMARY KEY, d DECIMAL(30,2), big BIGINT)"));
  Exec(QStringLiteral("INSERT INTO money VALUES (1, 1234567890123456789.01, 9007199254740993), "
                      "(2, 0.01, 1), (3, NULL, NULL), (4, 0.10, 2), "
                      "(5, 9.50, 9223372036854775800), (6, -10.00, 100)"));
  TMyDataFrame *f = QueryFrame(QStringLiteral("SELECT * FROM money ORDER BY id"));
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  // The server's own figures; its SUM of BIGINT is a DECIMAL too.
  const QStringList server = Rows(QStringLiteral(
      "SELECT SUM(d), AVG(d), MIN(d), MAX(d), COUNT(d), SUM(big), MIN(big), MAX(big), AVG(big) "
      "FROM money"));
  ASSERT_EQ(server.size(), 1);
  const QStringList want = server.first().split(QLatin1Char('\t'));
  ASSERT_EQ(want.size(), 9);
  struct Case {
    int column;
    TDataGridSummaryKind kind;
    int expected; // the server's column
  } cases[] = {
      {1, skSum, 0}, {1, skAverage, 1}, {1, skMin, 2}, {1, skMax, 3},     {1, skCount, 4},
      {2, skSum, 5}, {2, skMin, 6},     {2, skMax, 7}, {2, skAverage, 8},
  };
  QAction *summary = f->FrameAction(QStringLiteral("aSummary"));
  ASSERT_NE(summary, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " kind " + std::to_string(c.kind));
    TDialogLog dialogs;
    dialogs.Answers.push_back({mrOk, QString(), [&c](QDialog *d) {
                                 auto *dialog = static_cast<TfmGridSummary *>(d);
                                 dialog->tlColumn()->setCurrentRow(c.column);
                                 QList<QRadioButton *> kinds = dialog->Buttons(spFooter);
                                 ASSERT_TRUE(kinds[c.kind]->isEnabled());
                                 kinds[c.kind]->click();
                               }});
    summary->trigger();
    ASSERT_TRUE(WaitUntil([&] { return v->Summary(c.column, spFooter).Kind == c.kind; }));
    EXPECT_EQ(S(v->FooterText(c.column)), S(want[c.expected]));
  }
}

// The find box on a DECIMAL or an unsigned BIGINT column finds the row of
// the number typed, every digit of it, whether the grid or the server
// filters: the number went as a double, 18446744073709552000, which no row
// holds exactly, so nothing was found.
TEST_F(GridFrameTest, TheFindBoxFindsDecimalsAndUnsignedBigIntegersByEveryDigit) {
  Exec(QStringLiteral("CREATE TABLE ex (id INT PRIMARY KEY, u BIGINT UNSIGNED, d DECIMAL(30,10))"));
  Exec(QStringLiteral("INSERT INTO ex VALUES (1, 18446744073709551615, "
                      "1234567890123456789.0123456789), (2, 18446744073709551614, "
                      "1234567890123456789.0123456788), (3, 5, 0.1)"));
  const struct {
    int column;
    const char *text;
    const char *ids;
  } cases[] = {
      {1, "18446744073709551614", "2"},
      {2, "1234567890123456789.0123456788", "2"},
      {2, "0.1", "3"},
  };
  for (const char *mode : {"all rows", "visible rows", "table page"}) {
    SCOPED_TRACE(mode);
    TMyDataFrame *f = NewFrame(mode[0] == 't' ? 1 : 0);
    Db->setProperty("LoadAllRowsMode", mode[0] == 'a');
    if (mode[0] == 't')
      f->SetTableName(QStringLiteral("ex"));
    else
      f->SetSQL(QStringLiteral("SELECT * FROM ex"));
    f->Execute();
    f->show();
    for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      TDataGridTableView *root = f->RootView();
      root->SetFocusedRecordIndex(0);
      root->SetFocusedItem(c.column);
      f->FindEdit()->setText(QLatin1String(c.text));
      QTest::keyClick(f->FindEdit(), Qt::Key_Return);
      EXPECT_EQ(S(Column(f->RootView(), 0).join(QLatin1Char(','))), c.ids);
      f->aDisableFilterExecute();
    }
    Free(f);
  }
}

// Texts typed into the find box one after another on a table page, each
// with Enter, as a user searches: each one filters the rows. Typing moves
// the focus to a row that holds the text, beyond the rows the filter then
// leaves; the page was read again under it and the grid kept no focused
// column, so every later Enter did nothing and the rows of the last search
// stayed beside the new text. A search that finds nothing does not end the
// searching either.
TEST_F(GridFrameTest, TextsTypedIntoTheFindBoxOneAfterAnotherEachFilterTheRows) {
  TMyDataFrame *f = NewFrame(1);
  f->resize(900, 420);
  f->SetTableName(QStringLiteral("city"));
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(f->IsSQLFilter());
  TDataGridTableView *v = f->RootView();
  const QModelIndex name = v->model()->index(0, 1);
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(name).center());
  ASSERT_EQ(v->FocusedItem(), 1);
  const struct {
    const char *typed;
    QStringList ids;
  } cases[] = {
      {"slash", {"4"}}, {"e", {"2", "3"}}, {"zzz", {}}, {"O'B", {"3"}}, {"a", {"1", "2", "4"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    f->FindEdit()->setFocus();
    f->FindEdit()->selectAll();
    QTest::keyClicks(f->FindEdit(), QString::fromUtf8(c.typed));
    QTest::keyClick(f->FindEdit(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !f->IsSessionBusy(); }));
    EXPECT_EQ(Column(f->RootView(), 0), c.ids);
  }
}

// A master row in edit goes to the server before the focus goes into its
// detail level (a click on a detail row), so that a detail row added there
// belongs to the master as the server has it. A refused post keeps the
// master row in edit, as typed, with the focus on it and the server's
// message.
TEST_F(GridFrameTest, AMasterRowInEditIsPostedBeforeTheFocusGoesIntoItsDetailLevel) {
  Exec(QStringLiteral("ALTER TABLE city ADD CONSTRAINT no_bad CHECK (name <> 'Bad')"));
  for (const bool allRows : {true, false}) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(allRows ? "all rows" : "rows on demand") +
                   (refused ? ", refused" : ", posted"));
      Exec(QStringLiteral("UPDATE city SET name = 'Beta' WHERE id = 2"));
      TMyDataFrame *f = nullptr;
      TDataGridTableView *detail = CityWithStreets(f, allRows);
      ASSERT_NE(detail, nullptr);
      f->SetShowExceptions(true);
      TDataGridTableView *root = f->RootView();
      root->setFocus();
      root->SetFocusedRecordIndex(1);
      ASSERT_TRUE(WaitUntil([&] { return Column(detail, 2).join(",") == "High"; }));
      TDialogLog dialogs;
      // Typed as a user does: the first key opens the cell's editor.
      root->SetFocusedItem(root->ItemOfField(QStringLiteral("name")));
      const QString typed = refused ? QStringLiteral("Bad") : QStringLiteral("Bravo");
      QTest::keyClicks(root, typed.left(1));
      ASSERT_TRUE(WaitUntil(
          [&] { return QApplication::focusWidget() && QApplication::focusWidget() != root; },
          3000));
      QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QCoreApplication::processEvents();
      ASSERT_EQ(root->DataSet()->State(), dsEdit);
      const QModelIndex cell = detail->model()->index(0, 2);
      QTest::mouseClick(detail->viewport(), Qt::LeftButton, {}, detail->visualRect(cell).center());
      WaitUntil([] { return false; }, 50);
      if (!refused) {
        EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
        EXPECT_EQ(root->DataSet()->State(), dsBrowse);
        EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM city WHERE id = 2")),
                  QStringList({"Bravo"}));
        EXPECT_EQ(QApplication::focusWidget(), detail);
        EXPECT_EQ(S(Column(detail, 2).join(",")), "High");
      } else {
        ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
        EXPECT_EQ(dialogs.Shown.size(), 1);
        EXPECT_TRUE(dialogs.Shown.value(0).contains(QLatin1String("no_bad")))
            << S(dialogs.Shown.value(0));
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == root; }));
        EXPECT_EQ(root->DataSet()->State(), dsEdit);
        EXPECT_EQ(S(root->FocusedValue(root->ItemOfField(QStringLiteral("name"))).toString()),
                  "Bad");
        EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM city WHERE id = 2")),
                  QStringList({"Beta"}));
        EXPECT_EQ(detail->DataSet()->State(), dsBrowse);
      }
      Free(f);
    }
  }
}

// So does a detail row in edit when the user clicks back into the master,
// on another master row: the detail row is posted first, not left in edit
// under rows of another master.
TEST_F(GridFrameTest, ADetailRowInEditIsPostedBeforeTheFocusGoesBackToItsMaster) {
  for (const bool allRows : {true, false}) {
    SCOPED_TRACE(allRows ? "all rows" : "rows on demand");
    Exec(QStringLiteral("UPDATE street SET name = 'High' WHERE id = 20"));
    TMyDataFrame *f = nullptr;
    TDataGridTableView *detail = CityWithStreets(f, allRows);
    ASSERT_NE(detail, nullptr);
    f->SetShowExceptions(true);
    TDataGridTableView *root = f->RootView();
    root->setFocus();
    root->SetFocusedRecordIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return Column(detail, 2).join(",") == "High"; }));
    TDialogLog dialogs;
    detail->setFocus();
    detail->SetFocusedRecordIndex(0);
    detail->SetFocusedItem(detail->ItemOfField(QStringLiteral("name")));
    QTest::keyClicks(detail, QStringLiteral("U"));
    ASSERT_TRUE(WaitUntil(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget() != detail; },
        3000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pper"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(detail->DataSet()->State(), dsEdit);
    const QModelIndex alpha = root->model()->index(0, 1);
    QTest::mouseClick(root->viewport(), Qt::LeftButton, {}, root->visualRect(alpha).center());
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
    EXPECT_EQ(detail->DataSet()->State(), dsBrowse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM street WHERE id = 20")),
              QStringList({"Upper"}));
    EXPECT_EQ(S(root->FocusedValue(0).toString()), "1");
    EXPECT_TRUE(WaitUntil([&] { return Column(detail, 2).join(",") == "Main,Side"; }));
    Free(f);
  }
}

// A detail level that holds the rows of every master row shows those of
// the focused one: the navigator steps through them alone, and Next and
// Last are off on the last of them.
TEST_F(GridFrameTest, TheNavigatorStepsThroughTheMasterRowsDetailsAlone) {
  for (const bool allRows : {true, false}) {
    SCOPED_TRACE(allRows ? "all rows" : "visible rows");
    TMyDataFrame *f = nullptr;
    TDataGridTableView *detail = CityWithStreets(f, allRows);
    ASSERT_NE(detail, nullptr);
    auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
    ASSERT_NE(nav, nullptr);
    TDataGridTableView *root = f->RootView();
    root->setFocus();
    root->SetFocusedRecordIndex(0);
    ASSERT_TRUE(WaitUntil([&] { return Column(detail, 2).join(",") == "Main,Side"; }));
    detail->setFocus();
    detail->SetFocusedRecordIndex(0);
    // The street the detail's record is, and which of First, Prior, Next
    // and Last can be pressed.
    auto state = [&] {
      QCoreApplication::processEvents();
      std::string s = S(detail->DataSet()->FieldByName(QStringLiteral("name"))->AsString()) + " ";
      for (int b : {nbFirst, nbPrior, nbNext, nbLast})
        s += nav->Button(b)->isEnabled() ? '1' : '0';
      return s;
    };
    auto press = [&](int button) {
      QTest::mouseClick(nav->Button(button), Qt::LeftButton);
      QCoreApplication::processEvents();
    };
    EXPECT_EQ(state(), "Main 0011");
    press(nbNext);
    EXPECT_EQ(state(), "Side 1100");
    press(nbFirst);
    press(nbLast);
    EXPECT_EQ(state(), "Side 1100") << "the last street of the city";
    Free(f);
  }
}
