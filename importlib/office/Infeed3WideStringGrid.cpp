/*
 * Stores the texts and object references of a grid sparsely, row by row, and offers a row or a
 * column of it as a list. A write passes CheckIndex, EnsureDataRow grows the store, the row's Put
 * or PutObject changes it, and TrimData drops empty rows at the end; a read outside the store
 * gives an empty result instead of raising. The column and row counts are kept apart from the
 * stored cells: they bound the list views but neither limit nor erase cells. A view keeps just a
 * grid pointer and an index code, so the grid must outlive it.
 */
#include "importlib/office/Infeed3WideStringGrid.h"

#include <algorithm>

namespace {
const QString SGridIndex = QStringLiteral("Grid index out of range");
const QString SInsertDelete = QStringLiteral("Cannot insert or delete rows from grid");
} // namespace

// ------------------------------------------------------------------ row

template <class TList> auto TVantixWideStringGrid::TRow::Find(TList &List, int Col) {
  // A binary search, so both lists must stay sorted by column. The return type is deduced, which
  // is why this definition stands above the methods that call it.
  return std::lower_bound(List.begin(), List.end(), Col, [](const auto &Item, int C) {
    if constexpr (std::is_same_v<std::decay_t<decltype(Item)>, TEntry>)
      return Item.Col < C;
    else
      return Item.first < C;
  });
}

int TVantixWideStringGrid::TRow::Count() const {
  int n = Cells.empty() ? 0 : Cells.back().Col + 1;
  // A column with an object but no text counts too; otherwise TrimData would drop a row that still
  // holds objects.
  if (Objects && !Objects->empty())
    n = std::max(n, Objects->back().first + 1);
  return n;
}

// Looks at texts alone: a cell with just an object is not found here.
bool TVantixWideStringGrid::TRow::Has(int Col) const {
  const auto it = Find(Cells, Col);
  return it != Cells.end() && it->Col == Col;
}

QString TVantixWideStringGrid::TRow::Get(int Col) const {
  const auto it = Find(Cells, Col);
  if (it == Cells.end() || it->Col != Col)
    return QString();
  // A text begins where the one before it ends: with ends 2 and 5, the second cell is the three
  // characters from offset 2.
  const quint32 start = it == Cells.begin() ? 0 : (it - 1)->End;
  return Text.mid(start, it->End - start);
}

// Replaces the cell's slice of Text and keeps Cells in step. An empty S removes the entry, so no
// entry ever stands for an empty text, which Has relies on.
void TVantixWideStringGrid::TRow::Put(int Col, const QString &S) {
  auto it = Find(Cells, Col);
  const quint32 start = it == Cells.begin() ? 0 : (it - 1)->End;
  const bool exists = it != Cells.end() && it->Col == Col;
  if (!exists && S.isEmpty())
    return;
  const qsizetype old = exists ? it->End - start : 0;
  Text.replace(start, old, S);
  const qsizetype delta = S.size() - old;
  if (!exists)
    it = Cells.insert(it, TEntry{Col, start});
  else if (S.isEmpty())
    it = Cells.erase(it) - 1;
  if (!S.isEmpty())
    it->End = static_cast<quint32>(start + S.size());
  // The later texts have shifted within the buffer. With "ab" and "xyz" (ends 2 and 5), putting
  // "abcd" in the first cell gives delta 2 and ends 4 and 7.
  for (auto next = it + 1; delta != 0 && next != Cells.end(); ++next)
    next->End = static_cast<quint32>(next->End + delta);
  if (Cells.empty())
    Text.clear();
}

// A row outside the store is passed over, since a reader may finish a row that had no text to
// store.
void TVantixWideStringGrid::Squeeze(int ARow) {
  if (ARow >= 0 && ARow < DataRowCount())
    FData[size_t(ARow)].Squeeze();
}

QObject *TVantixWideStringGrid::TRow::Object(int Col) const {
  if (!Objects)
    return nullptr;
  const auto it = Find(*Objects, Col);
  return it != Objects->end() && it->first == Col ? it->second : nullptr;
}

void TVantixWideStringGrid::TRow::PutObject(int Col, QObject *Object) {
  if (!Objects) {
    if (!Object)
      return;
    Objects = std::make_unique<std::vector<std::pair<int, QObject *>>>();
  }
  const auto it = Find(*Objects, Col);
  const bool exists = it != Objects->end() && it->first == Col;
  if (Object && exists)
    it->second = Object;
  else if (Object)
    Objects->insert(it, {Col, Object});
  else if (exists)
    Objects->erase(it);
  if (Objects->empty())
    Objects.reset();
}

// ----------------------------------------------------------------- grid

TVantixWideStringGrid::TVantixWideStringGrid() = default;
TVantixWideStringGrid::~TVantixWideStringGrid() = default;

// Bounds writes and views by the store's range, not by ColCount and RowCount. A negative index
// raises another exception class than one that is too large.
void TVantixWideStringGrid::CheckIndex(int ACol, int ARow) {
  if (ACol < 0)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(ACol));
  if (ARow < 0)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(ARow));
  if (ACol >= kMaxCols || ARow >= kMaxRows)
    throw EInvalidGridOperation(SGridIndex);
}

// Keeps at least one column and fewer fixed columns than columns, lowering FFixedCols where
// needed: a count of 0 becomes 1 with no fixed column. Stored cells are not touched.
void TVantixWideStringGrid::SetColCount(int Value) {
  Value = std::max(Value, 1);
  if (FFixedCols >= Value)
    FFixedCols = Value - 1;
  FColCount = Value;
}

void TVantixWideStringGrid::SetRowCount(int Value) {
  Value = std::max(Value, 1);
  if (FFixedRows >= Value)
    FFixedRows = Value - 1;
  FRowCount = Value;
}

// Refuses a value where SetColCount would adjust it, so raise the column count first: with 5
// columns, 4 is accepted and 5 raises.
void TVantixWideStringGrid::SetFixedCols(int Value) {
  if (Value < 0)
    throw EInvalidGridOperation(SGridIndex);
  if (Value >= FColCount)
    throw EInvalidGridOperation(
        QStringLiteral("Fixed column count must be less than column count"));
  FFixedCols = Value;
}

void TVantixWideStringGrid::SetFixedRows(int Value) {
  if (Value < 0)
    throw EInvalidGridOperation(SGridIndex);
  if (Value >= FRowCount)
    throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
  FFixedRows = Value;
}

// The index must have been checked already. The reference holds only until FData next changes
// size, and the rows added are empty, so callers run TrimData afterwards.
TVantixWideStringGrid::TRow &TVantixWideStringGrid::EnsureDataRow(int ARow) {
  if (ARow >= DataRowCount())
    FData.resize(ARow + 1);
  return FData[ARow];
}

// Only rows at the end go; an empty row between used ones stays to keep the indexes. Clearing the
// sole used row, at index 9, removes all ten.
void TVantixWideStringGrid::TrimData() {
  while (!FData.empty() && FData.back().Count() == 0)
    FData.pop_back();
}

QString TVantixWideStringGrid::Cells(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ARow >= DataRowCount())
    return QString();
  return FData[ARow].Get(ACol);
}

bool TVantixWideStringGrid::CellIsEmpty(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ARow >= DataRowCount())
    return true;
  return !FData[ARow].Has(ACol);
}

void TVantixWideStringGrid::SetCells(int ACol, int ARow, const QString &Value) {
  CheckIndex(ACol, ARow);
  // Clearing a cell of a row that is not stored must not grow the store.
  if (Value.isEmpty() && ARow >= DataRowCount())
    return;
  EnsureDataRow(ARow).Put(ACol, Value);
  TrimData();
}

QObject *TVantixWideStringGrid::Objects(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ARow >= DataRowCount())
    return nullptr;
  return FData[ARow].Object(ACol);
}

void TVantixWideStringGrid::SetObjects(int ACol, int ARow, QObject *Value) {
  CheckIndex(ACol, ARow);
  if (!Value && ARow >= DataRowCount())
    return;
  EnsureDataRow(ARow).PutObject(ACol, Value);
  TrimData();
}

int TVantixWideStringGrid::RowCellCount(int ARow) const {
  return ARow >= 0 && ARow < DataRowCount() ? FData[ARow].Count() : 0;
}

// The code is one past the index so that row 0 differs from column 0: they become 1 and -1, and 0
// names neither.
TVantixWideStringGridStrings TVantixWideStringGrid::Rows(int Index) {
  CheckIndex(0, Index);
  return TVantixWideStringGridStrings(this, Index + 1);
}

TVantixWideStringGridStrings TVantixWideStringGrid::Cols(int Index) {
  CheckIndex(Index, 0);
  return TVantixWideStringGridStrings(this, -(Index + 1));
}

// Renumbers the cells of each stored row; the column counts stay as they are. Moving 1 to 3 sends
// 1 to 3, 2 to 1 and 3 to 2.
void TVantixWideStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  CheckIndex(FromIndex, 0);
  CheckIndex(ToIndex, 0);
  if (FromIndex == ToIndex)
    return;
  const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
  // Where a column between the two goes: the moved one to ToIndex, the
  // others one place towards FromIndex.
  auto target = [&](int Col) {
    if (Col == FromIndex)
      return ToIndex;
    return FromIndex < ToIndex ? Col - 1 : Col + 1;
  };
  for (TRow &row : FData) {
    struct TMoved {
      int Col;
      QString Text;
      QObject *Object;
    };
    std::vector<TMoved> moved;
    for (const TEntry &e : row.Cells)
      if (e.Col >= lo && e.Col <= hi)
        moved.push_back({e.Col, QString(), nullptr});
    // Columns that hold an object without text must move as well; Has keeps a column from being
    // listed twice.
    if (row.Objects)
      for (const auto &[col, object] : *row.Objects)
        if (col >= lo && col <= hi && !row.Has(col))
          moved.push_back({col, QString(), nullptr});
    for (TMoved &m : moved) {
      m.Text = row.Get(m.Col);
      m.Object = row.Object(m.Col);
    }
    // Every old place is emptied before any new one is filled, because the targets are also
    // sources: writing at once would overwrite cells or clear ones just moved.
    for (const TMoved &m : moved) {
      row.Put(m.Col, QString());
      row.PutObject(m.Col, nullptr);
    }
    for (const TMoved &m : moved) {
      row.Put(target(m.Col), m.Text);
      row.PutObject(target(m.Col), m.Object);
    }
  }
}

void TVantixWideStringGrid::RowMoved(int FromIndex, int ToIndex) {
  CheckIndex(0, FromIndex);
  CheckIndex(0, ToIndex);
  if (FromIndex == ToIndex || std::min(FromIndex, ToIndex) >= DataRowCount())
    return;
  // The rotation needs both rows to exist, so a row may move past the stored end; TrimData then
  // removes what is left empty there.
  EnsureDataRow(std::max(FromIndex, ToIndex));
  // Moving 1 to 3 turns rows A B C D into A C D B; the other branch rotates the opposite way.
  if (FromIndex < ToIndex)
    std::rotate(FData.begin() + FromIndex, FData.begin() + FromIndex + 1,
                FData.begin() + ToIndex + 1);
  else
    std::rotate(FData.begin() + ToIndex, FData.begin() + FromIndex, FData.begin() + FromIndex + 1);
  TrimData();
}

// ----------------------------------------------------------------- views

int TVantixWideStringGridStrings::Count() const {
  // For code 0, ColOf gives -1, so Get returns an empty text and Put raises.
  if (FIndex == 0)
    return 0;
  return FIndex > 0 ? FGrid->ColCount() : FGrid->RowCount();
}

QString TVantixWideStringGridStrings::Get(int Index) const {
  return FGrid->Cells(ColOf(Index), RowOf(Index));
}

void TVantixWideStringGridStrings::Put(int Index, const QString &S) {
  FGrid->SetCells(ColOf(Index), RowOf(Index), S);
}

QObject *TVantixWideStringGridStrings::GetObject(int Index) const {
  return FGrid->Objects(ColOf(Index), RowOf(Index));
}

void TVantixWideStringGridStrings::PutObject(int Index, QObject *Object) {
  FGrid->SetObjects(ColOf(Index), RowOf(Index), Object);
}

// A cell holding only an object counts as empty here, and it keeps that object.
int TVantixWideStringGridStrings::Add(const QString &S) {
  for (int i = 0; i < Count(); ++i)
    if (Get(i).isEmpty()) {
      Put(i, S.isEmpty() ? QStringLiteral(" ") : S);
      return i;
    }
  return -1;
}

void TVantixWideStringGridStrings::Insert(int, const QString &) {
  throw EInvalidGridOperation(SInsertDelete);
}

void TVantixWideStringGridStrings::Delete(int) {
  throw EInvalidGridOperation(SInsertDelete);
}

// Reaches only as far as the grid's counts; cells stored beyond them remain.
void TVantixWideStringGridStrings::Clear() {
  for (int i = 0; i < Count(); ++i) {
    Put(i, QString());
    PutObject(i, nullptr);
  }
}

// Cells past the end of a shorter Source keep their texts, and objects are left alone.
void TVantixWideStringGridStrings::Assign(const QStringList &Source) {
  BeginUpdate();
  const int n = std::min<int>(Count(), static_cast<int>(Source.size()));
  for (int i = 0; i < n; ++i)
    Put(i, Source[i]);
  EndUpdate();
}

// Empty cells are included, so an item's position is its index in the view.
QStringList TVantixWideStringGridStrings::ToStringList() const {
  QStringList result;
  for (int i = 0; i < Count(); ++i)
    result.append(Get(i));
  return result;
}

// The state is a plain flag, not a counter: the first EndUpdate ends it for nested calls as well.
void TVantixWideStringGridStrings::BeginUpdate() {
  FGrid->SetGridUpdateState(true);
}

void TVantixWideStringGridStrings::EndUpdate() {
  FGrid->SetGridUpdateState(false);
}
