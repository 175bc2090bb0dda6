#include "importlib/office/Infeed3WideStringGrid.h"

#include <algorithm>

namespace {
const QString SGridIndex = QStringLiteral("Grid index out of range");
const QString SInsertDelete = QStringLiteral("Cannot insert or delete rows from grid");
} // namespace

// ------------------------------------------------------------------ row

QString TVantixWideStringGrid::TRow::Get(int Col) const {
  if (Col >= Count())
    return QString();
  const quint32 start = Col > 0 ? Ends[Col - 1] : 0;
  return Text.mid(start, Ends[Col] - start);
}

void TVantixWideStringGrid::TRow::Put(int Col, const QString &S) {
  if (Col >= Count()) {
    if (S.isEmpty())
      return;
    Ends.resize(Col, static_cast<quint32>(Text.size()));
    Text += S;
    Ends.push_back(static_cast<quint32>(Text.size()));
    return;
  }
  const quint32 start = Col > 0 ? Ends[Col - 1] : 0;
  const qsizetype old = Ends[Col] - start;
  Text.replace(start, old, S);
  const qsizetype delta = S.size() - old;
  if (delta != 0)
    for (size_t i = Col; i < Ends.size(); ++i)
      Ends[i] = static_cast<quint32>(Ends[i] + delta);
  Trim();
}

QObject *TVantixWideStringGrid::TRow::Object(int Col) const {
  if (!Objects || Col >= static_cast<int>(Objects->size()))
    return nullptr;
  return (*Objects)[Col];
}

void TVantixWideStringGrid::TRow::PutObject(int Col, QObject *Object) {
  if (!Object && Col >= static_cast<int>(Objects ? Objects->size() : 0))
    return;
  if (!Objects)
    Objects = std::make_unique<std::vector<QObject *>>();
  if (Col >= static_cast<int>(Objects->size()))
    Objects->resize(Col + 1, nullptr);
  (*Objects)[Col] = Object;
  // A cell with an object counts as used even without text.
  if (Object && Col >= Count())
    Ends.resize(Col + 1, static_cast<quint32>(Text.size()));
  Trim();
}

void TVantixWideStringGrid::TRow::Trim() {
  if (Objects) {
    while (!Objects->empty() && !Objects->back())
      Objects->pop_back();
    if (Objects->empty())
      Objects.reset();
  }
  const int objects = Objects ? static_cast<int>(Objects->size()) : 0;
  while (Count() > objects) {
    const quint32 start = Count() > 1 ? Ends[Count() - 2] : 0;
    if (Ends.back() != start)
      break;
    Ends.pop_back();
  }
  if (Ends.empty())
    Text.clear();
}

// ----------------------------------------------------------------- grid

TVantixWideStringGrid::TVantixWideStringGrid() = default;
TVantixWideStringGrid::~TVantixWideStringGrid() = default;

void TVantixWideStringGrid::CheckIndex(int ACol, int ARow) {
  if (ACol < 0)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(ACol));
  if (ARow < 0)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(ARow));
  if (ACol >= kMaxCols || ARow >= kMaxRows)
    throw EInvalidGridOperation(SGridIndex);
}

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

TVantixWideStringGrid::TRow &TVantixWideStringGrid::EnsureDataRow(int ARow) {
  if (ARow >= DataRowCount())
    FData.resize(ARow + 1);
  return FData[ARow];
}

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
  const TRow &row = FData[ARow];
  if (ACol >= row.Count())
    return true;
  return row.Ends[ACol] == (ACol > 0 ? row.Ends[ACol - 1] : 0);
}

void TVantixWideStringGrid::SetCells(int ACol, int ARow, const QString &Value) {
  CheckIndex(ACol, ARow);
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

TVantixWideStringGridStrings TVantixWideStringGrid::Rows(int Index) {
  CheckIndex(0, Index);
  return TVantixWideStringGridStrings(this, Index + 1);
}

TVantixWideStringGridStrings TVantixWideStringGrid::Cols(int Index) {
  CheckIndex(Index, 0);
  return TVantixWideStringGridStrings(this, -(Index + 1));
}

void TVantixWideStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  CheckIndex(FromIndex, 0);
  CheckIndex(ToIndex, 0);
  if (FromIndex == ToIndex)
    return;
  const int width = std::max(FromIndex, ToIndex) + 1;
  for (TRow &row : FData) {
    if (row.Count() <= std::min(FromIndex, ToIndex))
      continue;
    std::vector<QString> texts(width);
    std::vector<QObject *> objects(width, nullptr);
    for (int c = 0; c < width; ++c) {
      texts[c] = row.Get(c);
      objects[c] = row.Object(c);
    }
    auto rotate = [&](auto &v) {
      if (FromIndex < ToIndex)
        std::rotate(v.begin() + FromIndex, v.begin() + FromIndex + 1, v.begin() + ToIndex + 1);
      else
        std::rotate(v.begin() + ToIndex, v.begin() + FromIndex, v.begin() + FromIndex + 1);
    };
    rotate(texts);
    rotate(objects);
    for (int c = 0; c < width; ++c) {
      row.Put(c, texts[c]);
      row.PutObject(c, objects[c]);
    }
  }
  TrimData();
}

void TVantixWideStringGrid::RowMoved(int FromIndex, int ToIndex) {
  CheckIndex(0, FromIndex);
  CheckIndex(0, ToIndex);
  if (FromIndex == ToIndex || std::min(FromIndex, ToIndex) >= DataRowCount())
    return;
  EnsureDataRow(std::max(FromIndex, ToIndex));
  if (FromIndex < ToIndex)
    std::rotate(FData.begin() + FromIndex, FData.begin() + FromIndex + 1,
                FData.begin() + ToIndex + 1);
  else
    std::rotate(FData.begin() + ToIndex, FData.begin() + FromIndex, FData.begin() + FromIndex + 1);
  TrimData();
}

// ----------------------------------------------------------------- views

int TVantixWideStringGridStrings::Count() const {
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

void TVantixWideStringGridStrings::Clear() {
  for (int i = 0; i < Count(); ++i) {
    Put(i, QString());
    PutObject(i, nullptr);
  }
}

void TVantixWideStringGridStrings::Assign(const QStringList &Source) {
  BeginUpdate();
  const int n = std::min<int>(Count(), static_cast<int>(Source.size()));
  for (int i = 0; i < n; ++i)
    Put(i, Source[i]);
  EndUpdate();
}

QStringList TVantixWideStringGridStrings::ToStringList() const {
  QStringList result;
  for (int i = 0; i < Count(); ++i)
    result.append(Get(i));
  return result;
}

void TVantixWideStringGridStrings::BeginUpdate() {
  FGrid->SetGridUpdateState(true);
}

void TVantixWideStringGridStrings::EndUpdate() {
  FGrid->SetGridUpdateState(false);
}
