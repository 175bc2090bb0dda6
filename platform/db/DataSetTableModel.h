#pragma once

// A table model over a dataset, so that an item view shows its records
// (rows) and visible fields (columns). It follows the dataset through a data
// link; records that the dataset has not read yet are fetched in steps as
// the view scrolls. Editing a cell edits and posts that record.

#include "platform/db/DB.h"

#include <QAbstractTableModel>

#include <memory>

class TDataSetTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TDataSetTableModel(QObject *Parent = nullptr);
  ~TDataSetTableModel() override;

  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *Value);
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

  // The message of the last edit through setData that failed; empty after success.
  const QString &LastError() const { return FLastError; }

  // Rebuilds rows and columns from the dataset (the link calls it).
  void Reload();

private:
  class TModelDataLink;
  std::unique_ptr<TModelDataLink> FLink;
  QList<TField *> FColumns;
  int FRows = 0;
  int FFetchStep = 256;
  bool FUpdating = false;
  QString FLastError;
};
