#pragma once

#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QObject;

// A grid operation out of range or not allowed (inserting into a row view).
class EInvalidGridOperation : public Exception {
public:
  using Exception::Exception;
};

class TVantixWideStringGrid;

// A row or a column of the grid seen as a list of texts: item i is the cell
// (i, row) of a row view or (column, i) of a column view. The view holds no
// cells of its own.
class TVantixWideStringGridStrings {
public:
  TVantixWideStringGridStrings(TVantixWideStringGrid *Grid, int IndexCode)
      : FGrid(Grid), FIndex(IndexCode) {}

  int Count() const;
  QString Get(int Index) const;
  void Put(int Index, const QString &S);
  QObject *GetObject(int Index) const;
  void PutObject(int Index, QObject *Object);
  // Stores S in the first empty cell and returns its index (-1 when none is
  // empty); an empty S is stored as one blank so that the cell counts as used.
  int Add(const QString &S);
  // Rows and columns of a grid are fixed in number: both raise.
  void Insert(int Index, const QString &S);
  void Delete(int Index);
  void Clear();
  // As many lines as both have, text by text.
  void Assign(const QStringList &Source);
  QStringList ToStringList() const;

  void BeginUpdate();
  void EndUpdate();

private:
  int ColOf(int Index) const { return FIndex > 0 ? Index : -FIndex - 1; }
  int RowOf(int Index) const { return FIndex > 0 ? FIndex - 1 : Index; }

  TVantixWideStringGrid *FGrid;
  // row + 1 for a row view, -(column + 1) for a column view.
  int FIndex;
};

// The cell store of the office readers: the cell texts (and an object
// reference per cell, never owned) of one worksheet or table, by column and
// row. The grid is never shown; it keeps each data row as one text buffer
// with the columns and end offsets of its cells, so a sheet of a million rows
// costs two allocations a row, not one per cell. Cells outside the counts stay stored
// and readable; an index beyond the store's range is refused.
class TVantixWideStringGrid {
public:
  // The widest range a worksheet can have: columns A to XFD, a million rows.
  static constexpr int kMaxCols = 16384;
  static constexpr int kMaxRows = 1048576;

  TVantixWideStringGrid();
  ~TVantixWideStringGrid();
  TVantixWideStringGrid(const TVantixWideStringGrid &) = delete;
  TVantixWideStringGrid &operator=(const TVantixWideStringGrid &) = delete;

  int ColCount() const { return FColCount; }
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int Value);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int Value);

  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString &Value);
  bool CellIsEmpty(int ACol, int ARow) const;
  QObject *Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, QObject *Value);

  TVantixWideStringGridStrings Rows(int Index);
  TVantixWideStringGridStrings Cols(int Index);
  void SetRows(int Index, const QStringList &Value) { Rows(Index).Assign(Value); }
  void SetCols(int Index, const QStringList &Value) { Cols(Index).Assign(Value); }

  // The highest used column + 1 of a data row (0 for a row without cells).
  int RowCellCount(int ARow) const;
  // The highest stored data row + 1.
  int DataRowCount() const { return static_cast<int>(FData.size()); }
  // Gives back the room a data row's buffers hold beyond its cells, once
  // the row is filled (as a reader does after each row).
  void Squeeze(int ARow);

  // Moving a column or a row takes its cells along; the cells between move
  // by one place.
  void ColumnMoved(int FromIndex, int ToIndex);
  void RowMoved(int FromIndex, int ToIndex);

  void SetGridUpdateState(bool Updating) { FUpdating = Updating; }
  bool Updating() const { return FUpdating; }

private:
  // The cells of a row that hold text, in column order: their texts one
  // after another in Text, each entry giving its column and where its text
  // ends. Columns without text cost nothing, however far apart the others.
  struct TEntry {
    int Col;
    quint32 End;
  };
  struct TRow {
    QString Text;
    std::vector<TEntry> Cells;
    // Cell objects by column; only rows that hold one have the table.
    std::unique_ptr<std::vector<std::pair<int, QObject *>>> Objects;
    int Count() const;
    QString Get(int Col) const;
    bool Has(int Col) const;
    void Put(int Col, const QString &S);
    QObject *Object(int Col) const;
    void PutObject(int Col, QObject *Object);
    void Squeeze() {
      Text.squeeze();
      Cells.shrink_to_fit();
    }
    // The first item of a column-sorted list at or past Col.
    template <class TList> static auto Find(TList &List, int Col);
  };

  static void CheckIndex(int ACol, int ARow);
  TRow &EnsureDataRow(int ARow);
  void TrimData();

  std::vector<TRow> FData;
  int FColCount = 5;
  int FRowCount = 5;
  int FFixedCols = 1;
  int FFixedRows = 1;
  bool FUpdating = false;
};
