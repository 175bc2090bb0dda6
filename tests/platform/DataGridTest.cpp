// The data grid: levels as tabs, a table view per level over its dataset,
// and rows read on demand in grid mode or all at once otherwise.

#include "platform/ui/DataGrid.h"

#include "platform/db/DataSetTableModel.h"

#include "tests/support/MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QTabBar>

#include <memory>

namespace {

using tessaly::test::MemoryDataSet;

// Rows that arrive as the reader asks for them, as from a streamed result.
class StreamedDataSet : public MemoryDataSet {
public:
  // The number of rows that have arrived so far. Rows holds them all from the start, but those at
  // or past Fetched cannot be read. Open leaves it at 0, so a test that wants rows at once sets it
  // by hand.
  int Fetched = 0;
  int FetchedRecordCount() override { return Fetched; }
  bool CanFetchMore() override { return Fetched < static_cast<int>(Rows.size()); }
  // Clamped to the rows there are: with 900 of 1000 fetched, asking for 500 more gives 1000, after
  // which CanFetchMore is false.
  void FetchMore(int Count) override {
    Fetched = std::min<int>(static_cast<int>(Rows.size()), Fetched + Count);
  }
  bool GetRecordAt(int RecIndex, TRecordBuffer &Buffer) override {
    if (RecIndex < 0 || RecIndex >= Fetched)
      return false;
    // Only successful reads are counted, so a refused index does not show in Reads.
    ++Reads;
    Buffer.Values = Rows[RecIndex];
    return true;
  }
  int Reads = 0;
};

// Ids count from 1, so the record at index 3 has id 4 and the name "row 4". The dataset comes back
// open with nothing fetched.
std::unique_ptr<StreamedDataSet> Numbers(int rows) {
  auto ds = std::make_unique<StreamedDataSet>();
  ds->AddColumn(QStringLiteral("id"), ftInteger);
  ds->AddColumn(QStringLiteral("name"), ftString, 20);
  for (int i = 1; i <= rows; ++i)
    ds->AddRow({i, QStringLiteral("row %1").arg(i)});
  ds->Open();
  return ds;
}

} // namespace

TEST(DataGrid, TabsShowFromTheSecondLevelAndFollowTheFocusedView) {
  TDataGrid grid;
  auto first = Numbers(3);
  auto second = Numbers(2);
  std::vector<std::pair<TDataGridTableView *, TDataGridTableView *>> changes;
  // Collects each change as a pair of the view left and the view entered, to be checked in order
  // at the end.
  grid.OnFocusedViewChanged = [&](TDataGridTableView *from, TDataGridTableView *to) {
    changes.emplace_back(from, to);
  };
  TDataGridLevel *a = grid.AddLevel(QStringLiteral("Result 1"), first.get());
  EXPECT_FALSE(grid.TabsVisible());
  EXPECT_EQ(grid.FocusedView(), a->View());
  TDataGridLevel *b = grid.AddLevel(QStringLiteral("Result 2"), second.get());
  EXPECT_TRUE(grid.TabsVisible());
  EXPECT_EQ(grid.TabBar()->count(), 2);
  EXPECT_EQ(grid.TabBar()->tabText(1), QStringLiteral("Result 2"));
  EXPECT_EQ(grid.LevelOfDataSet(second.get()), b);
  EXPECT_EQ(b->Index(), 1);

  grid.SetActiveLevel(b);
  EXPECT_EQ(grid.FocusedView(), b->View());
  // The deleted level is the active one, so the focus has to pass to the level that remains, and
  // the tabs go as only one is left.
  grid.DeleteLevel(b);
  EXPECT_FALSE(grid.TabsVisible());
  EXPECT_EQ(grid.FocusedView(), a->View());
  // The three changes are the first level added, the switch to b, and the return to a when b is
  // deleted. Adding b did not move the focus.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].second, a->View());
  EXPECT_EQ(changes[2].second, a->View());
  grid.ClearLevels();
  EXPECT_EQ(grid.LevelCount(), 0);
  EXPECT_EQ(grid.FocusedView(), nullptr);
}

TEST(DataGrid, ViewShowsTheFieldsAndReadsCellsFromTheDataset) {
  TDataGrid grid;
  auto ds = Numbers(5);
  // Has to be set before the level is added, so that the view finds five rows when it takes the
  // dataset.
  ds->Fetched = 5;
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("Result 1"), ds.get())->View();
  QAbstractItemModel *m = view->model();
  ASSERT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
  EXPECT_EQ(m->rowCount(), 5);
  // Attaching the view may have read records already, so the count starts again just before the
  // one cell is asked for.
  ds->Reads = 0;
  EXPECT_EQ(m->data(m->index(3, 1)).toString(), QStringLiteral("row 4"));
  // A cell is read from the dataset's record when asked for, not copied
  // ahead for every row.
  EXPECT_EQ(ds->Reads, 1);
  view->SetFocusedRecordIndex(2);
  EXPECT_EQ(view->FocusedRecordIndex(), 2);
}

TEST(DataGrid, GridModeReadsRowsAsNeededAndLeavingItReadsTheRest) {
  TDataGrid grid;
  auto ds = Numbers(1000);
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("Result 1"), ds.get())->View();
  // A new view starts in grid mode, which the rest of this test depends on.
  ASSERT_TRUE(view->GridMode());
  EXPECT_EQ(view->RecordCount(), 0);
  ASSERT_TRUE(view->model()->canFetchMore(QModelIndex()));
  view->model()->fetchMore(QModelIndex());
  // One call brings exactly one step of rows, and the step is well below the 1000 available.
  EXPECT_EQ(view->RecordCount(), view->DataModel()->FetchStep());
  EXPECT_LT(ds->Fetched, 1000);

  // Sorting or grouping in memory would need every row, and leaving grid mode fetches all that had
  // not arrived.
  view->SetGridMode(false);
  EXPECT_EQ(ds->Fetched, 1000);
  EXPECT_EQ(view->RecordCount(), 1000);
  EXPECT_FALSE(view->model()->canFetchMore(QModelIndex()));
}

TEST(DataGrid, AViewLeftWithoutItsDatasetShowsNothing) {
  TDataGrid grid;
  auto ds = Numbers(2);
  ds->Fetched = 2;
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("Result 1"), ds.get())->View();
  // Fetched is still 2 after this, so the empty model comes from the closed dataset and not from a
  // lack of rows.
  ds->Close();
  EXPECT_EQ(view->model()->rowCount(), 0);
  EXPECT_EQ(view->model()->columnCount(), 0);
  view->SetDataSet(nullptr);
  EXPECT_EQ(view->DataSet(), nullptr);
}

// Rows read in blocks join the view without a reset of its model (a reset
// per block maps every row again, quadratic over a large result), and the
// focused record stays where the user put it.
TEST(DataGrid, RowsReadInBlocksJoinTheViewWithoutAResetAndTheFocusStays) {
  TDataGrid grid;
  auto ds = Numbers(1000);
  TDataGridTableView *view = grid.AddLevel(QStringLiteral("Result 1"), ds.get())->View();
  view->model()->fetchMore(QModelIndex());
  // The first block is read before the signals are connected, so it is not among the rows counted
  // below.
  const int step = view->DataModel()->FetchStep();
  ASSERT_EQ(view->model()->rowCount(), step);
  view->setCurrentIndex(view->model()->index(5, 1));
  ASSERT_EQ(view->FocusedRecordIndex(), 5);
  // A reset would be counted in resets, while blocks that join properly add up in inserted. First
  // and last are both included in a block, hence the 1 added per signal.
  int resets = 0, inserted = 0;
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(view->model(), &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
  while (view->model()->canFetchMore(QModelIndex()))
    view->model()->fetchMore(QModelIndex());
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(inserted, 1000 - step);
  EXPECT_EQ(view->model()->rowCount(), 1000);
  EXPECT_EQ(view->RecordCount(), 1000);
  EXPECT_EQ(view->FocusedRecordIndex(), 5);
  // The last row can be read through the model after all the inserts: index 999 holds id 1000.
  EXPECT_EQ(view->model()->index(999, 0).data().toInt(), 1000);
}
