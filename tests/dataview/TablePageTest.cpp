// Reading a table page by page: the page statement with the key's order,
// the row count, the paging actions and their hints, and names that need
// their quotes.

#include "tests/dataview/DataViewTestSupport.h"

#include "appcore/MyAppSettings.h"
#include "appcore/ToolOptions.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/StatusBar.h"
#include "tests/support/MenuPath.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolBar>

#include <functional>
#include <limits>

using namespace dataview_test;

namespace {

class TablePageTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name "
                        "VARCHAR(40)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO city SELECT seq, CONCAT('city ', seq) "
                        "FROM seq_1_to_2500"));
    Connect();
  }
  TMyDataFrame *TableFrame(const QString &table, int ownerType = 1) {
    TMyDataFrame *f = NewFrame(ownerType);
    f->SetTableName(table);
    return f;
  }
  // The table window's frame on the table, opened, shown and active, that
  // shows its errors as the program does.
  TMyDataFrame *ShownTableFrame(const QString &table) {
    TMyDataFrame *f = TableFrame(table);
    f->resize(700, 400);
    f->SetShowExceptions(true);
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    return f;
  }
};

} // namespace

TEST_F(TablePageTest, PageStatementsOrderByTheKeyInATableWindowOnly) {
  Exec(QStringLiteral("CREATE TABLE nokey (a INT, b INT)"));
  Exec(QStringLiteral("CREATE TABLE k2 (a INT, b INT, c INT, PRIMARY KEY (b, a))"));
  Exec(QStringLiteral("CREATE TABLE uq (a INT, u INT NOT NULL, UNIQUE KEY (u))"));
  Exec(QStringLiteral("CREATE VIEW v_city AS SELECT * FROM city"));
  struct Case {
    const char *table;
    int owner;
    const char *sql;
  } cases[] = {
      {"nokey", 1, "SELECT * FROM `nokey` LIMIT 0, 1000;"},
      {"city", 1, "SELECT * FROM `city` ORDER BY `id` LIMIT 0, 1000;"},
      {"k2", 1, "SELECT * FROM `k2` ORDER BY `b`, `a` LIMIT 0, 1000;"},
      {"uq", 1, "SELECT * FROM `uq` ORDER BY `u` LIMIT 0, 1000;"},
      {"v_city", 30, "SELECT * FROM `v_city` LIMIT 0, 1000;"},
  };
  for (const Case &c : cases) {
    TMyDataFrame *f = TableFrame(QString::fromLatin1(c.table), c.owner);
    ASSERT_NO_THROW(f->Execute()) << c.table;
    EXPECT_EQ(S(f->qData()->Sql()), c.sql);
    EXPECT_TRUE(f->Active());
  }

  TMyDataFrame *third = TableFrame(QStringLiteral("city"));
  third->Execute();
  third->sbNextClick();
  third->sbNextClick();
  EXPECT_EQ(S(third->qData()->Sql()), "SELECT * FROM `city` ORDER BY `id` LIMIT 2000, 1000;");
  EXPECT_EQ(third->qData()->RecordCount(), 500);
  EXPECT_EQ(third->qData()->FieldByName(QStringLiteral("id"))->AsInteger(), 2001);
}

TEST_F(TablePageTest, SelectAllReadsEveryRowAndServerSortLeavesTheOrderToTheDataset) {
  Db->setProperty("SelectAll", true);
  TMyDataFrame *all = TableFrame(QStringLiteral("city"));
  all->Execute();
  // The table streams: its total is known once the last row came.
  ASSERT_TRUE(WaitUntil([all] { return !all->FetchingInSteps(); }));
  EXPECT_EQ(S(all->qData()->Sql()), "SELECT * FROM `city`;");
  EXPECT_EQ(all->RecordCount(), 2500);
  EXPECT_FALSE(all->ShowLimit());

  Db->setProperty("SelectAll", false);
  Db->setProperty("SQLSort", true);
  TStatementLog log;
  TMyDataFrame *sorted = TableFrame(QStringLiteral("city"));
  sorted->Execute();
  EXPECT_EQ(S(sorted->qData()->Sql()), "SELECT * FROM `city` LIMIT 0, 1000;");
  EXPECT_EQ(sorted->qData()->SortFields(), QStringList{QStringLiteral("`id`")});
  const QStringList sent = log.Matching(QStringLiteral("SELECT * FROM `city`"));
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_TRUE(sent.first().contains(QStringLiteral("ORDER BY `id`"))) << S(sent.join("\n"));
}

TEST_F(TablePageTest, CountsTheTableAndReadsNamesThatNeedQuotesExactly) {
  Exec(QStringLiteral("CREATE TABLE `a#b` (x INT)"));
  Exec(QStringLiteral("INSERT INTO `a#b` VALUES (1), (2)"));
  Exec(QStringLiteral("CREATE TABLE `we``ird` (x INT)"));
  Exec(QStringLiteral("INSERT INTO `we``ird` VALUES (7)"));
  TStatementLog log;
  TMyDataFrame *f = TableFrame(QStringLiteral("city"));
  f->SetRecordCount(100);
  f->Execute();
  EXPECT_EQ(f->RecordsTotal(), 2500);
  EXPECT_EQ(log.Matching(QStringLiteral("SELECT COUNT(")),
            QStringList{QStringLiteral("SELECT COUNT(*) FROM `city`")});

  Db->SetUseQuotes(false);
  for (const auto &[table, rows] : {std::pair{"a#b", 2}, {"we`ird", 1}}) {
    TMyDataFrame *odd = TableFrame(QString::fromUtf8(table));
    ASSERT_NO_THROW(odd->Execute()) << table;
    EXPECT_EQ(odd->qData()->RecordCount(), rows) << table;
  }
  EXPECT_EQ(log.Matching(QStringLiteral("SELECT * FROM `we``ird` LIMIT 0, 1000")).size(), 1);
  EXPECT_EQ(log.Matching(QStringLiteral("SELECT * FROM `a#b` LIMIT 0, 1000")).size(), 1);
  // A plain name goes without quotes when quoting is off.
  TMyDataFrame *plain = TableFrame(QStringLiteral("city"));
  plain->Execute();
  EXPECT_EQ(S(plain->qData()->Sql()), "SELECT * FROM city ORDER BY id LIMIT 0, 1000;");
}

TEST_F(TablePageTest, PagingMovesByPagesAndTheLastPageFollowsTheTotal) {
  Exec(QStringLiteral("CREATE TABLE t95 (id INT PRIMARY KEY)"));
  Exec(QStringLiteral("INSERT INTO t95 SELECT seq FROM seq_1_to_95"));
  Exec(QStringLiteral("CREATE TABLE t100 (id INT PRIMARY KEY)"));
  Exec(QStringLiteral("INSERT INTO t100 SELECT seq FROM seq_1_to_100"));
  for (const char *table : {"t95", "t100"}) {
    TMyDataFrame *f = TableFrame(QString::fromLatin1(table));
    f->SetRecordCount(10);
    f->Execute();
    EXPECT_FALSE(f->aLimitPrev()->isEnabled());
    EXPECT_TRUE(f->aLimitNext()->isEnabled());
    f->sbPrevClick();
    EXPECT_EQ(f->RecordFrom(), 0);
    f->sbLastClick();
    EXPECT_EQ(f->RecordFrom(), 90) << table;
    EXPECT_FALSE(f->aLimitNext()->isEnabled());
    EXPECT_TRUE(f->aLimitFirst()->isEnabled());
    f->sbFirstClick();
    EXPECT_EQ(f->RecordFrom(), 0);
  }

  TMyDataFrame *big = TableFrame(QStringLiteral("city"));
  big->Execute();
  EXPECT_EQ(S(big->aLimitLast()->toolTip()), "LIMIT 2000, 1000");
  EXPECT_EQ(S(big->aLimitNext()->toolTip()), "LIMIT 1000, 1000");
  EXPECT_EQ(S(big->StatusText(5)), "LIMIT 0, 1000");
  EXPECT_EQ(S(big->StatusText(0)), "Fetched: 1000/2500");
  // The last page holds what is left: the count is that page's.
  big->aLimitLast()->trigger();
  EXPECT_EQ(big->RecordFrom(), 2000);
  EXPECT_EQ(S(big->StatusText(0)), "Fetched: 500/2500");
  big->aLimitFirst()->trigger();
  EXPECT_EQ(S(big->StatusText(0)), "Fetched: 1000/2500");
  // A record limit of 0 is a page of one.
  big->LimitEditor()->setValue(0);
  big->ApplyLimitEditor();
  EXPECT_EQ(big->RecordCount(), 1);
  EXPECT_EQ(big->qData()->RecordCount(), 1);
}

TEST_F(TablePageTest, AnUnknownTotalLoadsAllRowsOnTheLastPage) {
  TMyAppSettings settings;
  SetAppSettings(&settings);
  settings.Tools()->TableEditor()->SetDoNotRecCount(true);
  TStatementLog log;
  TMyDataFrame *f = TableFrame(QStringLiteral("city"));
  f->Execute();
  EXPECT_EQ(f->RecordsTotal(), -1);
  EXPECT_EQ(S(f->aLimitLast()->toolTip()), "Select &All");
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1000");
  EXPECT_TRUE(f->aLimitNext()->isEnabled());
  f->sbLastClick();
  EXPECT_EQ(S(f->qData()->Sql()), "SELECT * FROM `city`;");
  // Every row streams in: the count is whole once the last one came.
  ASSERT_TRUE(WaitUntil([f] { return !f->FetchingInSteps(); }));
  EXPECT_EQ(f->qData()->RecordCount(), 2500);
  EXPECT_TRUE(log.Matching(QStringLiteral("COUNT(")).isEmpty());
  SetAppSettings(nullptr);
}

TEST_F(TablePageTest, ASmallFirstPageIsWholeAndNeedsNoCount) {
  Exec(QStringLiteral("CREATE TABLE seven (id INT PRIMARY KEY)"));
  Exec(QStringLiteral("INSERT INTO seven SELECT seq FROM seq_1_to_7"));
  TStatementLog log;
  TMyDataFrame *f = TableFrame(QStringLiteral("seven"));
  f->SetRecordCount(10);
  f->Execute();
  EXPECT_TRUE(f->LoadedAllRecs());
  EXPECT_EQ(f->RecordsTotal(), 7);
  EXPECT_TRUE(log.Matching(QStringLiteral("COUNT(")).isEmpty());
  // The same rows seen from offset 20 (nothing there) are no proof.
  f->SetRecordFrom(20);
  f->ReopenPage(false);
  EXPECT_FALSE(f->LoadedAllRecs());
  EXPECT_EQ(log.Matching(QStringLiteral("COUNT(")).size(), 1);
}

TEST_F(TablePageTest, StatusShowsTheCountsWhileAndAfterAPageIsRead) {
  Exec(QStringLiteral("CREATE TABLE thousand (id INT PRIMARY KEY)"));
  Exec(QStringLiteral("INSERT INTO thousand SELECT seq FROM seq_1_to_1000"));
  TMyDataFrame *f = TableFrame(QStringLiteral("thousand"));
  f->SetRecordCount(25);
  QString duringOpen;
  f->qData()->AfterOpen = [&](TDataSet *) { duringOpen = f->StatusText(0); };
  f->Execute();
  EXPECT_EQ(S(duringOpen), "(empty)");
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 25/1000");
  EXPECT_EQ(f->dgData()->LevelCount(), 1);
  EXPECT_EQ(f->RootView()->RecordCount(), 25);
}

// A quick filter on a table page reads the rows it leaves from the server:
// the status counts those rows, and every row again once the filter is off.
TEST_F(TablePageTest, TheFetchedCountFollowsTheRowsAFilterLeaves) {
  TMyDataFrame *f = TableFrame(QStringLiteral("city"));
  f->resize(900, 600);
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(f->IsSQLFilter());
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1000/2500");
  struct Case {
    int row; // the record whose id the filter takes
    const char *item, *status;
  } cases[] = {
      {2, "<= Value", "Fetched: 3/3"},
      {0, "= Value", "Fetched: 1/1"},
      {999, "> Value", "Fetched: 1000/1500"},
  };
  for (const Case &c : cases) {
    TDataGridTableView *v = f->RootView();
    ASSERT_NE(v, nullptr);
    const QModelIndex cell = v->model()->index(c.row, 0);
    v->scrollTo(cell);
    v->setCurrentIndex(cell);
    QCoreApplication::processEvents();
    QString why;
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        v->viewport(), v->visualRect(cell).center(),
        {QStringLiteral("Quick Filter"), QLatin1String(c.item)}, &why))
        << c.item << ": " << S(why);
    QCoreApplication::processEvents();
    EXPECT_EQ(S(f->StatusText(0)), c.status) << c.item;
    EXPECT_EQ(S(f->StatusText(3)), "Filtered") << c.item;
    v = f->RootView();
    ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(),
                                               v->visualRect(v->model()->index(0, 0)).center(),
                                               {QStringLiteral("Disable Filter")}, &why))
        << S(why);
    QCoreApplication::processEvents();
    EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1000/2500") << c.item;
  }
}

// Enter in the record-limit editor applies the limit and moves the focus on
// to the grid; it stayed in the editor.
TEST_F(TablePageTest, EnterInTheRecordLimitAppliesItAndGoesOnToTheGrid) {
  TMyDataFrame *f = TableFrame(QStringLiteral("city"));
  f->resize(700, 400);
  f->Execute();
  f->show();
  QApplication::setActiveWindow(f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QSpinBox *limit = f->LimitEditor();
  QTest::mouseClick(limit, Qt::LeftButton);
  ASSERT_TRUE(limit->hasFocus());
  limit->selectAll();
  QTest::keyClicks(limit, QStringLiteral("500"));
  QTest::keyClick(limit, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->RecordCount(), 500);
  EXPECT_EQ(f->RootView()->RecordCount(), 500);
  EXPECT_EQ(QApplication::focusWidget(), f->RootView());
}

// A row in edit when the user goes to another page (the Limit bar's
// buttons, a new record limit) is posted before the page is read again,
// also with its cell's editor still open; a refused post keeps the page,
// the row in edit as typed, and shows the server's message.
TEST_F(TablePageTest, ARowInEditIsPostedBeforeAnotherPageIsRead) {
  Exec(QStringLiteral("ALTER TABLE city ADD CONSTRAINT no_bad CHECK (name <> 'Bad')"));
  struct Case {
    const char *how;
    bool editorOpen;
    std::function<void(TMyDataFrame *)> page;
    int from; // the page's first record after it
  } cases[] = {
      {"Next Page", false,
       [](TMyDataFrame *f) {
         QTest::mouseClick(f->LimitBar()->widgetForAction(f->aLimitNext()), Qt::LeftButton);
       },
       1000},
      {"Next Page with the cell's editor open", true,
       [](TMyDataFrame *f) {
         QTest::mouseClick(f->LimitBar()->widgetForAction(f->aLimitNext()), Qt::LeftButton);
       },
       1000},
      {"Last Page", false,
       [](TMyDataFrame *f) {
         QTest::mouseClick(f->LimitBar()->widgetForAction(f->aLimitLast()), Qt::LeftButton);
       },
       2000},
      {"a record limit typed with Enter", true,
       [](TMyDataFrame *f) {
         QSpinBox *limit = f->LimitEditor();
         QTest::mouseClick(limit, Qt::LeftButton);
         limit->selectAll();
         QTest::keyClicks(limit, QStringLiteral("500"));
         QTest::keyClick(limit, Qt::Key_Return);
       },
       0},
  };
  for (const bool refused : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.how) + (refused ? ", refused" : ""));
      Exec(QStringLiteral("UPDATE city SET name = 'city 2' WHERE id = 2"));
      TMyDataFrame *f = ShownTableFrame(QStringLiteral("city"));
      TDataGridTableView *v = f->RootView();
      ASSERT_NE(v, nullptr);
      TDialogLog dialogs;
      v->setFocus();
      v->SetFocusedRecordIndex(1);
      v->SetFocusedItem(v->ItemOfField(QStringLiteral("name")));
      const QString typed = refused ? QStringLiteral("Bad") : QStringLiteral("typed");
      // The first key opens the cell's editor, the rest go to it.
      QTest::keyClicks(v, typed.left(1));
      ASSERT_TRUE(WaitUntil(
          [&] { return QApplication::focusWidget() && QApplication::focusWidget() != v; }, 3000));
      QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
      if (!c.editorOpen) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(f->qData()->State(), dsEdit);
      }
      c.page(f);
      WaitUntil([] { return false; }, 50);
      if (!refused) {
        EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
        EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM city WHERE id = 2")),
                  QStringList({"typed"}));
        EXPECT_EQ(f->RecordFrom(), c.from);
        EXPECT_EQ(f->qData()->State(), dsBrowse);
      } else {
        ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
        EXPECT_EQ(dialogs.Shown.size(), 1);
        EXPECT_TRUE(dialogs.Shown.value(0).contains(QLatin1String("no_bad")))
            << S(dialogs.Shown.value(0));
        EXPECT_EQ(f->RecordFrom(), 0);
        EXPECT_EQ(f->RecordCount(), 1000);
        EXPECT_EQ(f->LimitEditor()->value(), 1000);
        EXPECT_EQ(f->qData()->State(), dsEdit);
        EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("name"))->AsString()), "Bad");
        EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM city WHERE id = 2")),
                  QStringList({"city 2"}));
        // Dropped, the page moves on.
        QApplication::setActiveWindow(f);
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Escape);
        EXPECT_EQ(f->qData()->State(), dsBrowse);
      }
      Free(f);
    }
}

// Copy All Records (the page as read, or every record) and Copy Selected
// Records with a row in edit, its cell's editor open or closed: the row is
// posted and copied as typed; a refused post copies nothing, shows the
// server's message once and keeps the row as typed.
TEST_F(TablePageTest, CopyingRecordsPostsARowInEditFirst) {
  Exec(QStringLiteral("ALTER TABLE city ADD CONSTRAINT no_bad CHECK (name <> 'Bad')"));
  struct Case {
    const char *command;
    int answer; // to the load-all question, 0 when none comes
    int lines;  // of the clipboard after a post
  } cases[] = {
      {"Copy All Records", mrNo, 1001},
      {"Copy All Records", mrYes, 2501},
      {"Copy Selected Records", 0, 2},
  };
  for (const bool refused : {false, true})
    for (const bool editorOpen : {false, true})
      for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.answer == mrYes ? ", all" : "") +
                     (editorOpen ? ", editor open" : "") + (refused ? ", refused" : ""));
        Exec(QStringLiteral("UPDATE city SET name = 'city 2' WHERE id = 2"));
        TMyDataFrame *f = ShownTableFrame(QStringLiteral("city"));
        TDataGridTableView *v = f->RootView();
        ASSERT_NE(v, nullptr);
        TDialogLog dialogs;
        if (c.answer)
          dialogs.Answer(c.answer);
        v->setFocus();
        v->SetFocusedRecordIndex(1);
        v->SetFocusedItem(v->ItemOfField(QStringLiteral("name")));
        const QString typed = refused ? QStringLiteral("Bad") : QStringLiteral("typed");
        QTest::keyClicks(v, typed.left(1));
        ASSERT_TRUE(WaitUntil(
            [&] { return QApplication::focusWidget() && QApplication::focusWidget() != v; }, 3000));
        QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
        if (!editorOpen) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
          QCoreApplication::processEvents();
          ASSERT_EQ(f->qData()->State(), dsEdit);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QString why;
        ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(),
                                                   v->visualRect(v->model()->index(1, 1)).center(),
                                                   {QLatin1String(c.command)}, &why))
            << S(why);
        WaitUntil([] { return false; }, 50);
        const QString clip = QGuiApplication::clipboard()->text();
        const QStringList shown = dialogs.Shown.filter(QStringLiteral("no_bad"));
        if (!refused) {
          EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM city WHERE id = 2")),
                    QStringList({"typed"}));
          EXPECT_EQ(f->qData()->State(), dsBrowse);
          EXPECT_TRUE(clip.contains(QStringLiteral("\t\"typed\"")) ||
                      clip.contains(QStringLiteral("\ttyped")))
              << S(clip.left(80));
          EXPECT_EQ(clip.count(QLatin1Char('\n')) + 1, c.lines);
          EXPECT_EQ(shown.size(), 0);
        } else {
          EXPECT_EQ(shown.size(), 1) << S(dialogs.Shown.join('\n'));
          EXPECT_EQ(clip, QStringLiteral("before"));
          EXPECT_EQ(f->qData()->State(), dsEdit);
          EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("name"))->AsString()), "Bad");
          EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM city WHERE id = 2")),
                    QStringList({"city 2"}));
          f->qData()->Cancel();
        }
        Free(f);
      }
}

// The greatest record limit typed on a later page reads the whole table
// from its first row, with no page beyond; the page's end ran past the
// greatest int, so the rows from the second page on stayed, Next was
// offered with the hint "LIMIT -2147482649, 2147483647", and went back to
// the first page.
TEST_F(TablePageTest, TheGreatestRecordLimitOnALaterPageReadsTheWholeTable) {
  TMyDataFrame *f = ShownTableFrame(QStringLiteral("city"));
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QTest::mouseClick(f->LimitBar()->widgetForAction(f->aLimitNext()), Qt::LeftButton);
  ASSERT_EQ(f->RecordFrom(), 1000);
  QSpinBox *limit = f->LimitEditor();
  QTest::mouseClick(limit, Qt::LeftButton);
  limit->selectAll();
  QTest::keyClicks(limit, QString::number(std::numeric_limits<int>::max()));
  QTest::keyClick(limit, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->RecordCount(), std::numeric_limits<int>::max());
  EXPECT_EQ(f->RecordFrom(), 0);
  EXPECT_EQ(f->RootView()->RecordCount(), 2500);
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 2500/2500");
  EXPECT_FALSE(f->aLimitNext()->isEnabled());
  EXPECT_FALSE(f->aLimitLast()->isEnabled());
  EXPECT_EQ(S(f->aLimitNext()->toolTip()), "LIMIT 2147483647, 2147483647");
}

// With a row inserted in the frame's open transaction the pages count it:
// a table of a thousand rows goes on to the second page where the new row
// is, and back on the first Next Page is still offered. The count ran on a
// session of its own that saw the committed rows alone: the total went back
// to 1000 and Next Page was disabled, the new row out of reach.
TEST_F(TablePageTest, ARowInsertedInTheOpenTransactionIsCountedOnEveryPage) {
  Exec(QStringLiteral("DELETE FROM city WHERE id > 1000"));
  Db->setProperty("UseTransactions", true);
  TMyAppSettings settings;
  SetAppSettings(&settings);
  const auto unset = qScopeGuard([] { SetAppSettings(nullptr); });
  TMyDataFrame *f = ShownTableFrame(QStringLiteral("city"));
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1000/1000");
  EXPECT_FALSE(f->aLimitNext()->isEnabled());
  TDialogLog dialogs;
  TDataGridTableView *v = f->RootView();
  v->setFocus();
  v->SetFocusedRecordIndex(0);
  QTest::keyClick(v, Qt::Key_Insert);
  QCoreApplication::processEvents();
  ASSERT_TRUE(v->IsInsertRowFocused());
  for (const auto &[field, text] : {std::pair{"id", "5000"}, {"name", "new"}}) {
    v->setFocus();
    v->SetFocusedItem(v->ItemOfField(QLatin1String(field)));
    QTest::keyClicks(v, QLatin1String(text).left(1));
    ASSERT_TRUE(WaitUntil(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget() != v; }, 3000));
    QTest::keyClicks(QApplication::focusWidget(), QLatin1String(text).mid(1));
  }
  PostWithCtrlEnter(v);
  ASSERT_EQ(S(dialogs.Shown.join('\n')), "");
  ASSERT_EQ(f->qData()->State(), dsBrowse);
  EXPECT_TRUE(Rows(QStringLiteral("SELECT id FROM city WHERE id = 5000")).isEmpty());
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1001/1001");
  ASSERT_TRUE(f->aLimitNext()->isEnabled());
  QTest::mouseClick(f->LimitBar()->widgetForAction(f->aLimitNext()), Qt::LeftButton);
  EXPECT_EQ(f->RootView()->RecordCount(), 1);
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1/1001");
  QTest::mouseClick(f->LimitBar()->widgetForAction(f->aLimitPrev()), Qt::LeftButton);
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1000/1001");
  EXPECT_TRUE(f->aLimitNext()->isEnabled());
  EXPECT_TRUE(f->aLimitLast()->isEnabled());
  f->Rollback();
}

// The navigator's Refresh and the data menu's Reopen Data read the page
// again as the table has it now: rows another session took away or added
// meanwhile leave or join the grid, and the counts follow. The counts were
// those read before ("Fetched: 500/2500" over 400 rows), and rows added to
// the page stayed out of the grid, which held only as many rows as before.
TEST_F(TablePageTest, RefreshAndReopenDataReadThePageAsTheTableHasItNow) {
  struct Case {
    const char *command;
    std::function<void(TMyDataFrame *)> run;
  } cases[] = {
      {"Refresh",
       [](TMyDataFrame *f) {
         QTest::mouseClick(f->Navigator()->Button(nbRefresh), Qt::LeftButton);
       }},
      {"Reopen Data",
       [](TMyDataFrame *f) {
         TDataGridTableView *v = f->RootView();
         QString why;
         ASSERT_TRUE(tessaly::test::RunPopupCommand(v->viewport(),
                                                    v->visualRect(v->model()->index(0, 1)).center(),
                                                    {QStringLiteral("Reopen Data")}, &why))
             << S(why);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    TMyDataFrame *f = ShownTableFrame(QStringLiteral("city"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::mouseClick(f->LimitBar()->widgetForAction(f->aLimitLast()), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }));
    ASSERT_EQ(S(f->StatusText(0)), "Fetched: 500/2500");
    TDialogLog dialogs;
    for (const auto &[change, rows, status] :
         {std::tuple{"DELETE FROM city WHERE id > 2400", 400, "Fetched: 400/2400"},
          {"INSERT INTO city SELECT seq, 'new' FROM seq_2401_to_2600", 600, "Fetched: 600/2600"}}) {
      Exec(QLatin1String(change));
      c.run(f);
      ASSERT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }));
      EXPECT_EQ(f->RootView()->RecordCount(), rows) << change;
      EXPECT_EQ(S(f->StatusText(0)), status) << change;
    }
    EXPECT_FALSE(f->aLimitNext()->isEnabled());
    EXPECT_EQ(S(dialogs.Shown.join('\n')), "");
    Free(f);
    Exec(QStringLiteral("DELETE FROM city WHERE id > 2500"));
  }
}
