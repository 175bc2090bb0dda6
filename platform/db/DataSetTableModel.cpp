#include "platform/db/DataSetTableModel.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QScopeGuard>

namespace {

// The message the window shows for a refused value or record: none for a
// silent abort, which the dataset's error handler raises after it showed
// the error itself.
QString MessageToShow(const Exception &E) {
  return dynamic_cast<const EAbort *>(&E) ? QString() : E.Message();
}

} // namespace

class TDataSetTableModel::TModelDataLink : public TDataLink {
public:
  explicit TModelDataLink(TDataSetTableModel *Model) : FModel(Model) {}

protected:
  void ActiveChanged() override { FModel->Reload(); }
  void LayoutChanged() override { FModel->Reload(); }
  void DataSetChanged() override { FModel->Reload(); }
  // Moving past the last row read (the keyboard at the end of the grid, a
  // search going on) reads rows that fetchMore did not: they are shown too,
  // or the view would keep fewer rows than the dataset holds.
  void DataSetScrolled(int) override {
    TDataSet *ds = FModel->DataSet();
    if (FModel->FUpdating || !ds || FModel->FInsertRow >= 0)
      return;
    const int rows = ds->FetchedRecordCount();
    if (rows <= FModel->FRows)
      return;
    FModel->beginInsertRows(QModelIndex(), FModel->FRows, rows - 1);
    FModel->FRows = rows;
    FModel->endInsertRows();
  }
  // The row numbers mark the record in edit.
  void EditingChanged() override {
    if (!FModel->FUpdating && FModel->FRows > 0)
      Q_EMIT FModel->headerDataChanged(Qt::Vertical, 0, FModel->FRows - 1);
  }
  void RecordChanged(TField *) override {
    if (!FModel->FUpdating && FModel->FRows > 0)
      Q_EMIT FModel->dataChanged(FModel->index(0, 0),
                                 FModel->index(FModel->FRows - 1, FModel->FColumns.size() - 1));
  }

private:
  TDataSetTableModel *FModel;
};

TDataSetTableModel::TDataSetTableModel(QObject *Parent)
    : QAbstractTableModel(Parent), FLink(std::make_unique<TModelDataLink>(this)) {}

TDataSetTableModel::~TDataSetTableModel() {
  FLink->SetDataSource(nullptr);
}

TDataSource *TDataSetTableModel::DataSource() const {
  return FLink->DataSource();
}

void TDataSetTableModel::SetDataSource(TDataSource *Value) {
  FLink->SetDataSource(Value);
  Reload();
}

TDataSet *TDataSetTableModel::DataSet() const {
  // While a thread of its own works on the dataset the model reads nothing
  // of it: the view's timers and paints would read and fetch rows beside
  // that thread.
  TDataSet *ds = FLink->Active() ? FLink->DataSet() : nullptr;
  return ds && !ds->InThreadWork() ? ds : nullptr;
}

TField *TDataSetTableModel::ColumnField(int Column) const {
  return FColumns.value(Column);
}

void TDataSetTableModel::Reload() {
  if (FUpdating)
    return;
  beginResetModel();
  FColumns.clear();
  FRows = 0;
  FInsertRow = -1;
  FInsertAppended = false;
  if (TDataSet *ds = DataSet()) {
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (ds->Fields()->Fields(i)->Visible())
        FColumns << ds->Fields()->Fields(i);
    FRows = qMax(0, ds->FetchedRecordCount());
    FInsertRow = ds->InsertingRecordIndex();
    if (FInsertRow >= 0) {
      FInsertRow = qMin(FInsertRow, FRows);
      FInsertAppended = ds->InsertingAppended();
      ++FRows;
    }
  }
  endResetModel();
}

void TDataSetTableModel::MoveToRecord(int Record) {
  TDataSet *ds = DataSet();
  if (!ds)
    return;
  if (ds->State() != dsBrowse || FUpdating) {
    ds->SetRecNo(Record + 1);
    return;
  }
  const int fetched = ds->FetchedRecordCount();
  FUpdating = true;
  try {
    ds->SetRecNo(Record + 1);
  } catch (...) {
    FUpdating = false;
    Reload();
    throw;
  }
  FUpdating = false;
  if (ds->FetchedRecordCount() != fetched || ds->State() != dsBrowse)
    Reload();
}

int TDataSetTableModel::RecordOfRow(int Row) const {
  if (FInsertRow < 0 || Row < FInsertRow)
    return Row;
  return Row == FInsertRow ? -1 : Row - 1;
}

int TDataSetTableModel::RowOfRecord(int Record) const {
  return FInsertRow >= 0 && Record >= FInsertRow ? Record + 1 : Record;
}

int TDataSetTableModel::EditRow() const {
  TDataSet *ds = DataSet();
  return ds && ds->State() == dsEdit ? RowOfRecord(ds->RecNo() - 1) : -1;
}

int TDataSetTableModel::rowCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : FRows;
}

int TDataSetTableModel::columnCount(const QModelIndex &Parent) const {
  return Parent.isValid() ? 0 : FColumns.size();
}

QVariant TDataSetTableModel::data(const QModelIndex &Index, int Role) const {
  TDataSet *ds = DataSet();
  if (!ds || !Index.isValid() || Index.row() >= FRows || Index.column() >= FColumns.size())
    return QVariant();
  TField *f = FColumns[Index.column()];
  if (Role == Qt::TextAlignmentRole)
    return dynamic_cast<const TNumericField *>(f) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  if (Role != Qt::DisplayRole && Role != Qt::EditRole)
    return QVariant();
  QVariant stored;
  if (IsInsertRow(Index.row())) {
    // The typed values of the record being inserted.
    TRecordBuffer *active = ds->State() == dsInsert ? ds->ActiveBuffer() : nullptr;
    if (!active || !ds->GetBufferFieldData(*active, f, stored))
      return QVariant();
  } else {
    // A view reads every cell of every row it paints: the buffer's storage
    // is kept between cells instead of allocated for each. A read nested in
    // another (from a dataset's event) takes one of its own.
    auto *self = const_cast<TDataSetTableModel *>(this);
    TRecordBuffer nested;
    TRecordBuffer &buffer = self->FCellReads == 0 ? self->FCellBuffer : nested;
    ++self->FCellReads;
    const bool updating = FUpdating;
    self->FUpdating = true;
    bool ok = false;
    QString text;
    try {
      ok = ds->GetRecordAt(RecordOfRow(Index.row()), buffer) &&
           (Role == Qt::DisplayRole ? ds->GetBufferFieldText(buffer, f, text)
                                    : ds->GetBufferFieldData(buffer, f, stored));
    } catch (...) {
      ok = false;
    }
    self->FUpdating = updating;
    --self->FCellReads;
    if (!ok)
      return QVariant();
    if (Role == Qt::DisplayRole)
      return text;
  }
  return Role == Qt::DisplayRole ? QVariant(f->TextOfStored(stored)) : f->ValueOf(stored);
}

QVariant TDataSetTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation == Qt::Vertical && Role == InEditRole)
    return Section == EditRow();
  if (Role != Qt::DisplayRole)
    return QVariant();
  if (Orientation == Qt::Horizontal)
    return Section < FColumns.size() ? QVariant(FColumns[Section]->DisplayLabel()) : QVariant();
  if (IsInsertRow(Section))
    return QStringLiteral("*");
  return RecordOfRow(Section) + 1;
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex &Index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(Index);
  TDataSet *ds = DataSet();
  if (ds && Index.isValid() && Index.column() < FColumns.size() && ds->CanModify() &&
      !FColumns[Index.column()]->ReadOnly() && !FColumns[Index.column()]->Calculated())
    result |= Qt::ItemIsEditable;
  return result;
}

bool TDataSetTableModel::setData(const QModelIndex &Index, const QVariant &Value, int Role) {
  TDataSet *ds = DataSet();
  if (!ds || Role != Qt::EditRole || !Index.isValid() || Index.column() >= FColumns.size())
    return false;
  TField *field = FColumns[Index.column()];
  if (IsInsertRow(Index.row())) {
    // Typed into the record being inserted; it is posted when the row is
    // left or posted, so nothing is lost when a value is refused.
    FUpdating = true;
    try {
      field->SetAsVariant(Value);
    } catch (const Exception &e) {
      FUpdating = false;
      FLastError = MessageToShow(e);
      return false;
    }
    FUpdating = false;
    FLastError.clear();
    Q_EMIT dataChanged(index(Index.row(), 0), index(Index.row(), FColumns.size() - 1));
    return true;
  }
  // Another row while a record is being inserted: that record goes first.
  if (ds->State() == dsInsert && !LeaveEditedRecord())
    return false;
  const int record = RecordOfRow(Index.row());
  if (record < 0)
    return false;
  // So does another record in edit; the same record takes the value into
  // the edit it is in. The record is posted when the user leaves its row
  // or posts it, so that values that only go together (a check over two
  // columns, a unique pair) can be typed one cell after the other.
  const bool editing = ds->State() == dsEdit && ds->RecNo() == record + 1;
  if (ds->State() == dsEdit && !editing && !LeaveEditedRecord())
    return false;
  FUpdating = true;
  try {
    if (!editing) {
      ds->SetRecNo(record + 1);
      ds->Edit();
    }
    field->SetAsVariant(Value);
  } catch (const Exception &e) {
    // Views call this from the event loop, where nothing may be thrown: the
    // message is kept for the window to show. A value the field refused
    // leaves the record as it was: an edit it started ends, one with other
    // typed values goes on with them. Either way no row changed: the view
    // keeps its rows (and the editor with the refused text).
    const auto updated = qScopeGuard([this] { FUpdating = false; });
    FLastError = MessageToShow(e);
    if (!editing && ds->State() == dsEdit && !ds->Modified())
      ds->Cancel();
    return false;
  }
  FUpdating = false;
  FLastError.clear();
  const int row = RowOfRecord(record);
  if (row < FRows) {
    Q_EMIT dataChanged(index(row, 0), index(row, FColumns.size() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
  }
  return true;
}

namespace {

// Posts (or, leaving the record, posts or drops) the record being inserted
// or edited; false with the message when the dataset refused it.
bool EndRecordEdit(TDataSet *DataSet, void (TDataSet::*Step)(), QString &Error) {
  if (!DataSet || (DataSet->State() != dsInsert && DataSet->State() != dsEdit))
    return true;
  try {
    (DataSet->*Step)();
  } catch (const Exception &e) {
    Error = MessageToShow(e);
    return false;
  }
  Error.clear();
  return true;
}

} // namespace

bool TDataSetTableModel::PostRecord() {
  return EndRecordEdit(DataSet(), &TDataSet::Post, FLastError);
}

void TDataSetTableModel::revert() {
  TDataSet *ds = DataSet();
  if (ds && ds->State() == dsInsert && !ds->Modified())
    ds->Cancel();
}

bool TDataSetTableModel::LeaveEditedRecord() {
  return EndRecordEdit(DataSet(), &TDataSet::CheckBrowseMode, FLastError);
}

bool TDataSetTableModel::canFetchMore(const QModelIndex &Parent) const {
  TDataSet *ds = DataSet();
  return !Parent.isValid() && ds && ds->CanFetchMore();
}

void TDataSetTableModel::fetchMore(const QModelIndex &Parent) {
  TDataSet *ds = DataSet();
  if (Parent.isValid() || !ds)
    return;
  FUpdating = true;
  try {
    ds->FetchMore(FFetchStep);
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  const int rows = ds->FetchedRecordCount() + (FInsertRow >= 0 ? 1 : 0);
  if (rows > FRows) {
    beginInsertRows(QModelIndex(), FRows, rows - 1);
    FRows = rows;
    endInsertRows();
  }
}
