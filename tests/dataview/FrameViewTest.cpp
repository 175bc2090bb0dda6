// What the frame shows: a table page in its grid with the status panels, and
// the result sets of one statement as tabs (TESSALY_SHOT_DIR keeps pictures
// of them).

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/WindowShots.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/StatusBar.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>

using namespace dataview_test;

namespace {

// Fills a city table on the server before each test, runs a frame on it, then reads back what the
// frame's widgets show. One test opens the table itself and checks the first page, its scroll bar,
// alignment and status panels under two skins. The other calls a procedure with three SELECTs and
// moves between the resulting tabs. Frames are sized and shown before they execute, and a short
// wait precedes the checks of visibility and geometry.
class FrameViewTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE city (id INT PRIMARY KEY, name VARCHAR(40), "
                        "population INT, founded DATE) ENGINE=InnoDB"));
    // seq_1_to_2500 is a virtual table of MariaDB's SEQUENCE engine, one row per number. Row 1
    // becomes 'City number 1', 1000, 1900-01-02. The 2500 rows exceed one page of 1000, which the
    // status checks rely on.
    Exec(QStringLiteral("INSERT INTO city SELECT seq, CONCAT('City number ', seq), seq * 1000, "
                        "'1900-01-01' + INTERVAL seq DAY FROM seq_1_to_2500"));
    Connect();
  }
  // The row of the view drawn at the top and the last one wholly drawn.
  static std::pair<int, int> VisibleRows(QTableView *view) {
    const int top = view->rowAt(0);
    int bottom = view->rowAt(view->viewport()->height() - 1);
    // rowAt gives -1 when the rows end above the viewport's lower edge, so the model's last row is
    // taken; with an empty model both numbers are -1.
    if (bottom < 0)
      bottom = view->model()->rowCount() - 1;
    return {top, bottom};
  }
};

} // namespace

TEST_F(FrameViewTest, ATablePageShowsItsRowsAndTheStatusPanels) {
  TMyDataFrame *f = NewFrame(1);
  f->SetTableName(QStringLiteral("city"));
  f->resize(720, 420);
  f->show();
  f->Execute();
  // The condition is never true, so the wait runs to its limit of 50.
  WaitUntil([] { return false; }, 50);
  QTableView *view = f->RootView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(f->dgData()->TabsVisible());
  const auto [top, bottom] = VisibleRows(view);
  EXPECT_EQ(top, 0);
  EXPECT_GT(bottom, 5);
  EXPECT_EQ(S(view->model()->headerData(1, Qt::Horizontal).toString()), "name");
  // Model indexes count from 0, so row 2 is the city with id 3.
  EXPECT_EQ(S(view->model()->data(view->model()->index(2, 1)).toString()), "City number 3");
  EXPECT_TRUE(view->verticalScrollBar()->isVisible());
  EXPECT_EQ(view->model()->data(view->model()->index(0, 2), Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(view->model()->data(view->model()->index(0, 1), Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignLeft | Qt::AlignVCenter));
  EXPECT_TRUE(f->stData()->isVisible());
  EXPECT_EQ(ClippedTexts(f), QStringList());
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1000/2500");
  EXPECT_EQ(S(f->StatusText(5)), "LIMIT 0, 1000");
  // Every column's title fits in its column.
  for (int c = 0; c < view->model()->columnCount(); ++c) {
    const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(title)) << S(title);
  }
  Shoot(f, QStringLiteral("data-frame-table-page"));
  // The skin belongs to a shared instance and outlasts this frame. The checks up to the switch to
  // Light are EXPECTs, which do not leave the test on failure, so that switch is still reached.
  TSkinController::Instance()->SetSkinName(QStringLiteral("Dark"));
  WaitUntil([] { return false; }, 50);
  EXPECT_EQ(ClippedTexts(f), QStringList());
  Shoot(f, QStringLiteral("data-frame-table-page"));
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
}

TEST_F(FrameViewTest, ThreeResultSetsShowAsTabsWithTheirOwnColumns) {
  // The three results hold 3, 1 and 5 rows, BETWEEN including both ends.
  Exec(QStringLiteral("CREATE PROCEDURE three() BEGIN SELECT id, name FROM city WHERE id <= 3; "
                      "SELECT COUNT(*) AS cities, MAX(population) AS largest FROM city; "
                      "SELECT founded FROM city WHERE id BETWEEN 10 AND 14; END"));
  TMyDataFrame *f = NewFrame();
  f->resize(640, 360);
  f->show();
  f->SetSQL(QStringLiteral("CALL three()"));
  f->Execute();
  WaitUntil([] { return false; }, 50);
  QTabBar *tabs = f->dgData()->TabBar();
  ASSERT_TRUE(tabs->isVisible());
  // A failure stops here, before the code below reaches for the second level.
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(S(tabs->tabText(0)), "Result 1");
  EXPECT_EQ(S(tabs->tabText(2)), "Result 3");
  EXPECT_EQ(f->FocusedView(), f->RootView());
  EXPECT_EQ(S(f->StatusText(2)), "Read Only");
  EXPECT_EQ(ClippedTexts(f), QStringList());
  Shoot(f, QStringLiteral("data-frame-results-1"));
  tabs->setCurrentIndex(1);
  WaitUntil([] { return false; }, 50);
  QTableView *second = f->dgData()->Levels(1)->View();
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(f->RootView()->isVisible());
  EXPECT_EQ(S(second->model()->data(second->model()->index(0, 0)).toString()), "2500");
  // Each result keeps its own counts.
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 1/1");
  Shoot(f, QStringLiteral("data-frame-results-2"));
  tabs->setCurrentIndex(0);
  // No wait comes before this check, so the panel's text has to change within setCurrentIndex
  // itself.
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 3/3");
}
