// The frame's print page: the preview of the focused view's grid report.

#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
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
  explicit TEscWatcher(bool &Abort) : FAbort(Abort) { qApp->installEventFilter(this); }
  ~TEscWatcher() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    // Another key after Esc leaves the stop asked for.
    if (Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
      FAbort = true;
      return true;
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  bool &FAbort;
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
  if (!FPrintDataTimer)
    return;
  // Built once the page change has been painted.
  FdgData->BeginUpdate();
  FPrintDataTimer->start();
  FdgData->EndUpdate();
}

void TBaseDataFrame::PrintDataTimerTimer() {
  FPrintDataTimer->stop();
  if (!FPrnPreview || FPrintBuilding)
    return;
  FPrintBuilding = true;
  QPointer<TBaseDataFrame> self(this);
  QPointer<TfmDataPrnPrvw> preview(FPrnPreview);
  TEscWatcher watcher(FPrintDataViewAbort);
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
  if (view && model) {
    // The columns as shown: in their order, visible ones, at their widths.
    QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
      const int logical = header->logicalIndex(visual);
      if (header->isSectionHidden(logical))
        continue;
      TDataPrintColumn c;
      c.Caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
      c.Width = header->sectionSize(logical);
      const QVariant align = model->rowCount() > 0
                                 ? model->data(model->index(0, logical), Qt::TextAlignmentRole)
                                 : QVariant();
      c.Alignment = align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft;
      columns << c;
      sections << logical;
    }
    rows = model->rowCount();
  }
  preview->Report().Build(
      columns, rows,
      [&](int row, int column) {
        // The rows may change under a long build (the events go on).
        if (!view || row >= view->model()->rowCount())
          return QString();
        return view->CellText(view->model()->index(row, sections[column]));
      },
      [&](int percent) {
        if (preview)
          preview->ShowBuildProgress(percent);
        QCoreApplication::processEvents();
        return self && preview && !FPrintDataViewAbort;
      });
}
