/*
 * The tests pin down how a sparse text grid stores, counts and moves its cells. Cells are
 * addressed column first, then row, and writing may go beyond the current counts up to fixed
 * limits. Row and column views work on the grid itself, so what is written through a view is read
 * back from the grid and the other way round. Steps within a test build on each other, so
 * inserting or reordering writes changes the counts expected later.
 */
#include "importlib/office/Infeed3WideStringGrid.h"

#include "tests/importlib/QtPrinters.h"

#include <gtest/gtest.h>

#include <QObject>

TEST(WideStringGrid, CountsAndCellsFollowTheStoreRules) {
  TVantixWideStringGrid grid;
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 5);
  // A row count of zero is raised to one; the grid keeps at least one row.
  grid.SetRowCount(0);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.FixedRows(), 0);

  // The columns are filled out of order, 2, 0, 1, so the row has to sort them in. The row count
  // was just cut to one, so row 3 also proves that writing past the count works.
  grid.SetCells(2, 3, QStringLiteral("c"));
  grid.SetCells(0, 3, QStringLiteral("a"));
  grid.SetCells(1, 3, QStringLiteral("bb"));
  EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("a"));
  EXPECT_EQ(grid.Cells(1, 3), QStringLiteral("bb"));
  EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("c"));
  EXPECT_EQ(grid.Cells(9, 9), QString()) << "outside the counts reads empty";
  grid.SetCells(1, 3, QStringLiteral("a longer text"));
  EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("c")) << "a longer neighbour does not spill over";
  EXPECT_EQ(grid.RowCellCount(3), 3);
  // Squeezed, a row keeps its cells and takes more.
  grid.Squeeze(3);
  // Row numbers outside the grid must neither throw nor disturb row 3, which is read back next.
  grid.Squeeze(-1);
  grid.Squeeze(99);
  EXPECT_EQ(grid.Cells(1, 3), QStringLiteral("a longer text"));
  EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("c"));
  grid.SetCells(7, 3, QStringLiteral("after"));
  EXPECT_EQ(grid.Cells(7, 3), QStringLiteral("after"));
  EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("a"));
  // The row's count is its last used column plus one. Emptying column 7 drops the unused columns 3
  // to 6 with it, and emptying column 2 then leaves 2.
  grid.SetCells(7, 3, QString());
  grid.SetCells(2, 3, QString());
  EXPECT_EQ(grid.RowCellCount(3), 2) << "an emptied last cell is removed";
  // Column 0 is emptied while column 1 is still in use; once that goes too, no row holds data.
  grid.SetCells(0, 3, QString());
  grid.SetCells(1, 3, QString());
  EXPECT_EQ(grid.DataRowCount(), 0);

  QObject object;
  grid.SetObjects(4, 0, &object);
  EXPECT_EQ(grid.Objects(4, 0), &object);
  // Only column 4 is used, yet the count is 5, as the columns before it are included.
  EXPECT_EQ(grid.RowCellCount(0), 5) << "a cell with an object is used without text";
  grid.SetObjects(4, 0, nullptr);
  EXPECT_EQ(grid.RowCellCount(0), 0);
}

TEST(WideStringGrid, IndexesBeyondTheRangeAreRefused) {
  TVantixWideStringGrid grid;
  // A negative index and one at or above the limit raise different exceptions.
  EXPECT_THROW(grid.SetCells(-1, 0, QStringLiteral("x")), EListError);
  EXPECT_THROW(grid.SetCells(0, TVantixWideStringGrid::kMaxRows, QStringLiteral("x")),
               EInvalidGridOperation);
  EXPECT_THROW(grid.SetCells(TVantixWideStringGrid::kMaxCols, 0, QStringLiteral("x")),
               EInvalidGridOperation);
  // The highest allowed pair of indexes. Reading (0, 0) afterwards would expose a position that
  // wrapped round to the start.
  grid.SetCells(TVantixWideStringGrid::kMaxCols - 1, TVantixWideStringGrid::kMaxRows - 1,
                QStringLiteral("last"));
  EXPECT_EQ(grid.Cells(TVantixWideStringGrid::kMaxCols - 1, TVantixWideStringGrid::kMaxRows - 1),
            QStringLiteral("last"));
  EXPECT_EQ(grid.Cells(0, 0), QString()) << "nothing was written over another cell";
}

TEST(WideStringGrid, RowAndColumnViews) {
  TVantixWideStringGrid grid;
  grid.SetCells(1, 0, QStringLiteral("b"));
  TVantixWideStringGridStrings row = grid.Rows(0);
  // A view is as long as the grid is wide, not as long as its filled part.
  EXPECT_EQ(row.Count(), 5);
  // Add takes the first empty cell and returns its index. The blank stored for an empty text marks
  // column 0 as taken, and column 1 holds "b", so the next Add lands in column 2.
  EXPECT_EQ(row.Add(QString()), 0);
  EXPECT_EQ(grid.Cells(0, 0), QStringLiteral(" ")) << "an added empty text is a blank";
  EXPECT_EQ(row.Add(QStringLiteral("c")), 2);
  // Caught by hand because the message is checked as well; ADD_FAILURE is reached only if Insert
  // does not throw.
  try {
    row.Insert(0, QStringLiteral("x"));
    ADD_FAILURE();
  } catch (const EInvalidGridOperation &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot insert or delete rows from grid"));
  }
  EXPECT_THROW(grid.Cols(1).Delete(0), EInvalidGridOperation);
  // The list fills column 3 from row 0 down; the rows past its end read empty.
  grid.SetCols(3, {QStringLiteral("d0"), QStringLiteral("d1")});
  EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("d1"));
  EXPECT_EQ(grid.Cols(3).ToStringList(), (QStringList{"d0", "d1", "", "", ""}));
  grid.Rows(0).Clear();
  EXPECT_EQ(grid.Cells(1, 0), QString());
}

TEST(WideStringGrid, MovedRowsAndColumnsTakeTheirCells) {
  TVantixWideStringGrid grid;
  // Each text names its origin, "b2" being column b of row 2, so a misplaced cell shows where it
  // came from.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      grid.SetCells(c, r, QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r));
  // The row is taken out and put back at the target: row 0 goes to 2, and rows 1 and 2 move up by
  // one. It is not a swap.
  grid.RowMoved(0, 2);
  EXPECT_EQ(grid.Rows(0).ToStringList().mid(0, 3), (QStringList{"a1", "b1", "c1"}));
  EXPECT_EQ(grid.Rows(2).ToStringList().mid(0, 3), (QStringList{"a0", "b0", "c0"}));
  grid.ColumnMoved(2, 0);
  EXPECT_EQ(grid.Rows(0).ToStringList().mid(0, 3), (QStringList{"c1", "a1", "b1"}));
  // After the column move row 2 reads c0, a0, b0, so column 1 of row 7 must be "a0". Its old place
  // is left empty.
  grid.RowMoved(2, 7);
  EXPECT_EQ(grid.Cells(1, 7), QStringLiteral("a0")) << "a row moved past the data";
  EXPECT_EQ(grid.Cells(0, 2), QString());
}
