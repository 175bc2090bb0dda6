/*
 * Shows the rows of a service run in a second tab beside the log of operations.
 * TServiceResultModel keeps its own copy of the rows and serves them as a flat, read-only table;
 * TServiceProgressFrame adds that table to the tab widget of its base class. Progress messages
 * pass through HandleMessage, which empties the table at the start of a run, and ShowResultPage is
 * meant to be called once the new rows are set.
 */
#include "admin/ServiceProgressFm.h"

#include "foundation/localization/MessageStrings.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

// --- TServiceResultModel -----------------------------------------------------

void TServiceResultModel::SetRows(const TMyResultRows &rows) {
  // The rows may change only between these two calls: the reset makes attached views drop their
  // old indexes and read the row count again.
  beginResetModel();
  FRows = rows;
  endResetModel();
}

int TServiceResultModel::rowCount(const QModelIndex &parent) const {
  // A valid parent is a cell, and cells have no children; without this test the tree view would
  // find the whole table again under each row.
  return parent.isValid() ? 0 : int(FRows.size());
}

int TServiceResultModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : 4;
}

QVariant TServiceResultModel::data(const QModelIndex &index, int role) const {
  // Tooltips give the same text as the cell, so a message cut off by the column width can be read
  // in full.
  if (!index.isValid() || index.row() >= FRows.size() ||
      (role != Qt::DisplayRole && role != Qt::ToolTipRole))
    return {};
  const TMyResultRow &row = FRows.at(index.row());
  switch (index.column()) {
  case 0:
    return row.Table();
  case 1:
    return row.Op();
  case 2:
    return row.MsgType();
  default:
    return row.MsgText();
  }
}

QVariant TServiceResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  switch (section) {
  case 0:
    return GetMessageString(QStringLiteral("sServiceTableName"), QStringLiteral("Table name"));
  case 1:
    return GetMessageString(QStringLiteral("sServiceOperation"), QStringLiteral("Operation"));
  case 2:
    return GetMessageString(QStringLiteral("sServiceMsgType"), QStringLiteral("Message type"));
  default:
    return GetMessageString(QStringLiteral("sServiceMsgText"), QStringLiteral("Message text"));
  }
}

// --- TServiceProgressFrame ---------------------------------------------------

TServiceProgressFrame::TServiceProgressFrame(QWidget *parent) : TProgressFrame(parent) {
  setObjectName(QStringLiteral("ServiceProgressFrame"));
  // The lookup goes by object name and relies on the base constructor having built a tab widget
  // called "pcDetails"; the lines below use it directly.
  FpcDetails = findChild<QTabWidget *>(QStringLiteral("pcDetails"));
  FtsResult = new QWidget(FpcDetails);
  FtsResult->setObjectName(QStringLiteral("tsResult"));
  auto *layout = new QVBoxLayout(FtsResult);
  layout->setContentsMargins(0, 0, 0, 0);
  FtlResult = new QTreeView(FtsResult);
  FtlResult->setObjectName(QStringLiteral("tlResult"));
  FtlResult->setRootIsDecorated(false);
  FtlResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlResult->setUniformRowHeights(true);
  FtlResult->setAlternatingRowColors(true);
  // A view does not own its model, so the frame is made its parent. The model also has to be set
  // before the header is sized, because the header has no sections until then.
  FResultModel = new TServiceResultModel(this);
  FtlResult->setModel(FResultModel);
  FtlResult->header()->setStretchLastSection(true);
  FtlResult->header()->resizeSection(0, 140);
  FtlResult->header()->resizeSection(1, 90);
  FtlResult->header()->resizeSection(2, 100);
  layout->addWidget(FtlResult);
  FpcDetails->setTabText(
      0, GetMessageString(QStringLiteral("sOperations"), QStringLiteral("Operations")));
  FpcDetails->addTab(FtsResult,
                     GetMessageString(QStringLiteral("sResult"), QStringLiteral("Result")));
  // The list fills its tab: the tab's caption names it.
  FtlResult->setAccessibleName(FpcDetails->tabText(FpcDetails->indexOf(FtsResult)));
  FpcDetails->setDocumentMode(false);
  FpcDetails->tabBar()->show();
  FpcDetails->setCurrentIndex(0);
}

void TServiceProgressFrame::ShowResultPage() {
  FpcDetails->setCurrentWidget(FtsResult);
  // Only the first three columns are fitted to their contents; the message text stretches over the
  // remaining width.
  for (int column = 0; column < 3; ++column)
    FtlResult->resizeColumnToContents(column);
}

void TServiceProgressFrame::HandleMessage(int Code, qint64 Value, const QString &Text) {
  // Code 1 is what TServiceThread::Execute sends once the options are filled in, so rows of an
  // earlier run vanish before the new one produces its own.
  if (Code == 1)
    FResultModel->Clear();
  TProgressFrame::HandleMessage(Code, Value, Text);
}
