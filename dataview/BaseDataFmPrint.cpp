// The frame's print page: the preview of the focused view's grid report.

#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModels.h"
#include "platform/ui/PageControl.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int pgPrint = 2;

// Esc anywhere in the program stops the report being built.
class TEscWatcher : public QObject {
public:
  explicit TEscWatcher(std::function<void()> OnEsc) : FOnEsc(std::move(OnEsc)) {
    qApp->installEventFilter(this);
  }
  ~TEscWatcher() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    // Another key after Esc leaves the stop asked for.
    if (Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
      FOnEsc();
      return true;
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void()> FOnEsc;
};

} // namespace

bool TBaseDataFrame::IsPrintPageActive() const {
  return FPages && FPages->ActivePageIndex() == pgPrint;
}

void TBaseDataFrame::CreateGridPrinter() {
  if (FPrnPreview)
    return;
  if (!FPrintDataTimer) {
    FPrintDataTimer = new QTimer(this);
    FPrintDataTimer->setObjectName(QStringLiteral("PrintDataTimer"));
    FPrintDataTimer->setSingleShot(true);
    FPrintDataTimer->setInterval(50);
    connect(FPrintDataTimer, &QTimer::timeout, this, [this] { PrintDataTimerTimer(); });
  }
  TTabSheet *page = FPages->Pages(pgPrint);
  auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
  if (!layout) {
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  FPrnPreview = new TfmDataPrnPrvw(page);
  layout->addWidget(FPrnPreview);
  // The bar sits in the row of the Data and Limit bars and shows on the
  // print page only.
  if (FDataBar && FDataBar->parentWidget()) {
    QWidget *row = FDataBar->parentWidget();
    FPrintBar = new QToolBar(
        GetMessageString(QStringLiteral("sPrintDataBar"), QStringLiteral("Print Data")), row);
    FPrintBar->setObjectName(QStringLiteral("PrintBar"));
    FPrintBar->setMovable(false);
    if (auto *rowLayout = qobject_cast<QBoxLayout *>(row->layout()))
      rowLayout->insertWidget(0, FPrintBar);
    FPrnPreview->CreateBarControls(FPrintBar);
    FPrintBar->setVisible(IsPrintPageActive());
  }
  FPrnPreview->SetMarginsVisible(IsPrintPageActive());
}

void TBaseDataFrame::PrintDataView() {
  FinishFetchInSteps();
  if (!FPrintDataTimer)
    return;
  // Built once the page change has been painted.
  FdgData->BeginUpdate();
  FPrintDataTimer->start();
  FdgData->EndUpdate();
}

namespace {

// A view's columns as shown: the visible ones, in their order, at their
// widths; Sections gets the model's column of each. A card view shows its
// visible items one under another on each card (its header holds only the
// first): they print as columns, each as wide as the value half of a card
// or its caption.
QList<TDataPrintColumn> ShownColumns(TDataGridTableView *View, QAbstractItemModel *Model,
                                     QList<int> &Sections) {
  QList<TDataPrintColumn> columns;
  QHeaderView *Header = View->horizontalHeader();
  const bool cards = View->IsCardView();
  QFont bold = View->font();
  bold.setBold(true);
  const QFontMetrics captionMetrics(bold);
  for (int visual = 0; visual < Header->count(); ++visual) {
    const int logical = Header->logicalIndex(visual);
    if (cards ? !View->IsItemVisible(logical) : Header->isSectionHidden(logical))
      continue;
    TDataPrintColumn c;
    c.Caption = Model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    c.Width = cards ? qMax(qMax(50, View->ViewOptions().CardWidth) / 2,
                           captionMetrics.horizontalAdvance(c.Caption) + 8)
                    : Header->sectionSize(logical);
    const QVariant align = Model->rowCount() > 0
                               ? Model->data(Model->index(0, logical), Qt::TextAlignmentRole)
                               : QVariant();
    c.Alignment = align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft;
    columns << c;
    Sections << logical;
  }
  return columns;
}

} // namespace

void TBaseDataFrame::PrintDataTimerTimer() {
  FPrintDataTimer->stop();
  if (!FPrnPreview || FPrintBuilding)
    return;
  FPrintBuilding = true;
  QPointer<TBaseDataFrame> self(this);
  QPointer<TfmDataPrnPrvw> preview(FPrnPreview);
  // The window may close while the build lets the events run (the frame
  // and its preview go): nothing of them is touched once they are gone, and
  // the report is built apart and handed to the preview at the end.
  TEscWatcher watcher([self] {
    if (self)
      self->FPrintDataViewAbort = true;
  });
  FPrintDataViewAbort = false;
  preview->SetBuilding(true);
  const auto end = qScopeGuard([&] {
    if (!self)
      return;
    FPrintBuilding = false;
    if (preview) {
      preview->SetBuilding(false);
      preview->InitContent();
      if (preview->isVisible())
        preview->PageView()->setFocus();
    }
  });

  QList<TDataPrintColumn> columns;
  QList<int> sections;
  QPointer<TDataGridTableView> view = GetFocusedTableView();
  QAbstractItemModel *model = view ? view->model() : nullptr;
  int rows = 0;
  QStringList footer;
  if (view && model) {
    columns = ShownColumns(view, model, sections);
    rows = model->rowCount();
    // The footer's summaries, as the view shows them under its rows.
    bool summaries = false;
    if (view->FooterVisible())
      for (int c : sections) {
        footer << view->FooterText(c);
        summaries = summaries || !footer.last().isEmpty();
      }
    if (!summaries)
      footer.clear();
  }
  TDataPrintReport report;
  report.SetSettings(preview->Report().Settings());
  preview->Report().Clear();
  report.Build(
      columns, rows,
      [&](int row, int column) {
        // The rows may change under a long build (the events go on).
        if (!view || row >= view->model()->rowCount())
          return QString();
        const QModelIndex index = view->model()->index(row, sections[column]);
        // A group footer holds its summaries, not values of a record.
        if (index.data(TDataGridGroupModel::RowKindRole).toInt() != TDataGridGroupModel::rkData)
          return index.data().toString();
        return view->CellText(index);
      },
      [&](int percent) {
        if (preview)
          preview->ShowBuildProgress(percent);
        QCoreApplication::processEvents();
        return self && preview && !FPrintDataViewAbort;
      },
      [&](int row) { return view ? PrintDetailsOf(view, row) : QList<TDataPrintDetail>(); },
      [&](int row, TDataPrintGroup &group) {
        // The grouped grid's group rows print as they show, not as records.
        if (!view || row >= view->model()->rowCount())
          return false;
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data(TDataGridGroupModel::RowKindRole).toInt() != TDataGridGroupModel::rkGroup)
          return false;
        group.Text = index.data().toString();
        group.Level = index.data(TDataGridGroupModel::GroupLevelRole).toInt();
        return true;
      },
      footer);
  if (preview) {
    report.SetSettings(preview->Report().Settings());
    preview->Report() = std::move(report);
  }
}

namespace {

// The table model's row of a view's row; -1 for a group row.
int TableRowOfViewRow(TDataGridTableView *View, int Row) {
  QModelIndex index = View->model()->index(Row, 0);
  TDataSetTableModel *table = View->ProxyModel() ? View->ProxyModel()->TableModel() : nullptr;
  while (index.isValid() && index.model() != table) {
    auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
    if (!proxy)
      return -1;
    index = proxy->mapToSource(index);
  }
  return index.isValid() ? index.row() : -1;
}

bool SameKey(const QVariant &A, const QVariant &B) {
  if (A.isNull() || B.isNull())
    return false;
  return A == B || A.toString() == B.toString();
}

} // namespace

QList<TDataPrintDetail> TBaseDataFrame::PrintDetailsOf(TDataGridTableView *View, int Row) const {
  QList<TDataPrintDetail> details;
  TDataGridLevel *level = View->Level();
  TDataGridProxyModel *masterProxy = View->ProxyModel();
  TDataSetTableModel *masterTable = masterProxy ? masterProxy->TableModel() : nullptr;
  const int masterRow = TableRowOfViewRow(View, Row);
  if (!level || !masterTable || masterRow < 0)
    return details;
  for (int i = 0; i < level->ChildCount(); ++i) {
    TDataGridTableView *detail = level->Children(i) ? level->Children(i)->View() : nullptr;
    TDataGridProxyModel *proxy = detail ? detail->ProxyModel() : nullptr;
    TDataSetTableModel *table = proxy ? proxy->TableModel() : nullptr;
    if (!table)
      continue;
    const QStringList masterNames =
        detail->MasterKeyFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList detailNames =
        detail->DetailKeyFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (masterNames.isEmpty() || masterNames.size() != detailNames.size())
      continue;
    // Rows read per master row hold the focused master row's details only;
    // rows read all at once are picked by the keys.
    const bool perMasterRow = detail->GridMode();
    if (perMasterRow && View->FocusedRecordIndex() != masterTable->RecordOfRow(masterRow))
      continue;
    QList<int> keyColumns;
    QList<QVariant> keyValues;
    for (int k = 0; k < masterNames.size(); ++k) {
      keyColumns << proxy->ColumnOfField(detailNames[k].trimmed());
      const int masterColumn = masterProxy->ColumnOfField(masterNames[k].trimmed());
      keyValues << masterTable->index(masterRow, masterColumn).data(Qt::EditRole);
    }
    TDataPrintDetail part;
    QList<int> sections;
    part.Columns = ShownColumns(detail, table, sections);
    for (int r = 0; r < table->rowCount(); ++r) {
      if (table->IsInsertRow(r))
        continue;
      bool match = true;
      for (int k = 0; k < keyColumns.size() && match; ++k)
        match = perMasterRow ||
                SameKey(table->index(r, keyColumns[k]).data(Qt::EditRole), keyValues[k]);
      if (!match)
        continue;
      // As the level's grid shows them (Null, (BLOB), display formats).
      QStringList texts;
      for (int c : sections)
        texts << detail->ValueText(c, table->RecordOfRow(r), table->index(r, c).data(Qt::EditRole));
      part.Rows.push_back(texts);
    }
    details << part;
  }
  return details;
}
