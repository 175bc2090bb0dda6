#pragma once

// A table model over a dataset, so that an item view shows its records
// (rows) and visible fields (columns). It follows the dataset through a data
// link; records that the dataset has not read yet are fetched in steps as
// the view scrolls. Editing a cell of a record puts that record in edit and
// types the value into it; the record is posted when its row is left or
// posted (PostRecord), so that its cells can be changed one after another.
// While the dataset inserts a record, the model shows it as a row of its
// own where the dataset will put it (the insert row): its cells are typed
// into the dataset's record without posting it either. A failed post keeps
// the record, with its values, for the user to mend or to drop.

#include "platform/db/DB.h"

#include <QAbstractTableModel>

#include <memory>

class TDataSetTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // A row number's role that is true for the row of the record in edit.
  static constexpr int InEditRole = Qt::UserRole + 0x70;

  explicit TDataSetTableModel(QObject *Parent = nullptr);
  ~TDataSetTableModel() override;

  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *Value);
  // Null while inactive or while another thread works on it.
  TDataSet *DataSet() const;
  // The field shown in a column.
  TField *ColumnField(int Column) const;
  // Rows read at a time when the view asks for more.
  int FetchStep() const { return FFetchStep; }
  void SetFetchStep(int Value) { FFetchStep = Value > 0 ? Value : 1; }

  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex &Parent) const override;
  void fetchMore(const QModelIndex &Parent) override;
  // Posts the record being inserted or edited (false with LastError when
  // the dataset refused it; the record stays as typed). Not submit(): item
  // views call that on every change of the current row, onto the insert
  // row too.
  bool PostRecord();
  // Drops a record being inserted that nothing was typed into yet.
  void revert() override;

  // The row of the record being inserted, -1 when none.
  int InsertRow() const { return FInsertRow; }
  bool IsInsertRow(int Row) const { return FInsertRow >= 0 && Row == FInsertRow; }
  // The inserted record goes after all the others.
  bool InsertRowAppended() const { return FInsertAppended; }
  // The row of the record in edit, -1 when none is.
  int EditRow() const;
  // The dataset's record shown in a row: -1 for the insert row.
  int RecordOfRow(int Row) const;
  int RowOfRecord(int Record) const;
  // Leaving the row of the record being inserted or edited: posts what was
  // typed into it, or drops it when nothing was (false with LastError when
  // the dataset refused the post; the record stays as typed).
  bool LeaveEditedRecord();

  // The message of the last edit through setData that failed; empty after success.
  const QString &LastError() const { return FLastError; }

  // Rebuilds rows and columns from the dataset (the link calls it).
  void Reload();
  // Makes Record the dataset's current record, as the view's focus moves
  // to its row. The rows are rebuilt only when the move read new ones or
  // posted a record: a reset would drop the view's selection anchor.
  void MoveToRecord(int Record);

private:
  class TModelDataLink;
  std::unique_ptr<TModelDataLink> FLink;
  QList<TField *> FColumns;
  int FRows = 0;
  int FInsertRow = -1;
  bool FInsertAppended = false;
  int FFetchStep = 256;
  bool FUpdating = false;
  QString FLastError;
  // Storage of the record read for a cell, kept for the next cell.
  TRecordBuffer FCellBuffer;
  int FCellReads = 0;
};
