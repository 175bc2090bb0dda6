#pragma once

#include "admin/services/DBAMySQLServices.h"
#include "sqlwindows/ProgressFm.h"

#include <QAbstractTableModel>

class QTreeView;

// The result rows of a service run as a table: table, operation, message
// type and message text.
class TServiceResultModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetRows(const TMyResultRows &rows);
  void Clear() { SetRows({}); }
  const TMyResultRows &Rows() const { return FRows; }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private:
  TMyResultRows FRows;
};

// The progress frame of the service wizards: the log of operations and a
// Result page with the rows the server gave, emptied when a run starts.
class TServiceProgressFrame : public TProgressFrame {
  Q_OBJECT
public:
  explicit TServiceProgressFrame(QWidget *parent = nullptr);

  QTabWidget *pcDetails() const { return FpcDetails; }
  QWidget *tsResult() const { return FtsResult; }
  QTreeView *tlResult() const { return FtlResult; }
  TServiceResultModel *ResultModel() const { return FResultModel; }
  void ShowResultPage();

  void HandleMessage(int Code, qint64 Value, const QString &Text) override;

private:
  QTabWidget *FpcDetails;
  QWidget *FtsResult;
  QTreeView *FtlResult;
  TServiceResultModel *FResultModel;
};
