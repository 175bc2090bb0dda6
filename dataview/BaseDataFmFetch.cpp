// Rows read in steps from the event loop after an open, while the grid
// stays live.

#include "dataview/BaseDataFm.h"

#include "dataview/DataSetInfo.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DB.h"
#include "platform/ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <climits>

namespace {

// One step reads rows for about this long, then the event loop runs
// (paints, scrolling, the keyboard, Stop) before the next one.
constexpr int kFetchStepMs = 25;
// A step that must wait (a runner has the data set) looks again after this.
constexpr int kFetchRetryMs = 50;

// The frames that have begun reading their rows in steps (some may have
// ended since, or be gone).
QList<QPointer<TBaseDataFrame>> &FramesFetchingInSteps() {
  static QList<QPointer<TBaseDataFrame>> frames;
  return frames;
}

} // namespace

void TBaseDataFrame::StopStreamsBeforeDDL() {
  const QList<QPointer<TBaseDataFrame>> frames = FramesFetchingInSteps();
  FramesFetchingInSteps().clear();
  for (const QPointer<TBaseDataFrame> &frame : frames) {
    if (!frame || frame->FDestroying || !frame->FetchingInSteps())
      continue;
    TDataSet *ds = frame->Query();
    if (!ds || !ds->Active() || !frame->DataSetStreams(ds)) {
      FramesFetchingInSteps() << frame;
      continue;
    }
    // The stream, and with it the lock, is given up; the rows read stay.
    frame->StopFetchInSteps();
    TDataGridTableView *view = frame->RootView();
    frame->FlaFetch->setText(
        GetMessageString(QStringLiteral("sFetchStoppedForDDL"),
                         QStringLiteral("Reading rows stopped at %1, so that a change of a "
                                        "table's structure need not wait for the rest. "
                                        "Refresh reads them all."))
            .arg(view ? view->RecordCount() : 0));
    frame->FbuStopFetch->hide();
    frame->FFetchBar->show();
  }
}

void TBaseDataFrame::CreateFetchBar(QWidget *Parent) {
  FFetchBar = new QWidget(Parent);
  FFetchBar->setObjectName(QStringLiteral("FetchBar"));
  auto *layout = new QHBoxLayout(FFetchBar);
  layout->setContentsMargins(4, 1, 4, 1);
  FlaFetch = new QLabel(FFetchBar);
  FlaFetch->setObjectName(QStringLiteral("laFetch"));
  layout->addWidget(FlaFetch, 1);
  FbuStopFetch = new QPushButton(
      GetMessageString(QStringLiteral("sStopFetching"), QStringLiteral("Stop")), FFetchBar);
  FbuStopFetch->setObjectName(QStringLiteral("buStopFetch"));
  FbuStopFetch->setToolTip(
      GetMessageString(QStringLiteral("sStopFetchingHint"),
                       QStringLiteral("Stop reading rows; the rows read stay")));
  layout->addWidget(FbuStopFetch);
  connect(FbuStopFetch, &QPushButton::clicked, this, [this] { StopFetchInSteps(); });
  FFetchBar->hide();
  FFetchStepTimer = new QTimer(this);
  FFetchStepTimer->setObjectName(QStringLiteral("FetchStepTimer"));
  FFetchStepTimer->setSingleShot(true);
  connect(FFetchStepTimer, &QTimer::timeout, this, &TBaseDataFrame::FetchStepTimerTimer);
}

bool TBaseDataFrame::FetchingInSteps() const {
  return FFetchStepTimer && FFetchStepTimer->isActive();
}

void TBaseDataFrame::StartFetchInSteps(TDataSet *DataSet) {
  FFetchStepTimer->stop();
  TDataGridTableView *view = RootView();
  if (FDestroying || !view || !DataSet || DataSet != Query() || view->DataSet() != DataSet)
    return;
  const bool streams = DataSetStreams(DataSet);
  if ((view->GridMode() && !streams) || !view->CanLoadMoreRecords())
    return;
  UpdateFetchBar();
  FbuStopFetch->show();
  FFetchBar->show();
  FFetchStepTimer->start(0);
  static const bool hooked = (SetBeforeOwnDDLHook(&TBaseDataFrame::StopStreamsBeforeDDL), true);
  (void)hooked;
  QList<QPointer<TBaseDataFrame>> &frames = FramesFetchingInSteps();
  frames.removeAll(nullptr);
  if (!frames.contains(this))
    frames << this;
}

void TBaseDataFrame::FetchStepTimerTimer() {
  TDataGridTableView *view = RootView();
  TDataSet *ds = Query();
  if (FDestroying || !view || !ds || !ds->Active() || view->DataSet() != ds) {
    FFetchBar->hide();
    return;
  }
  if (ds->InThreadWork() || Executing() || ds->State() != dsBrowse) {
    FFetchStepTimer->start(kFetchRetryMs);
    return;
  }
  bool more = false;
  try {
    more = view->LoadRecordsFor(kFetchStepMs);
  } catch (const Exception &e) {
    // The rows read stay; the stream is given up (a failure of the stream
    // itself is told once, as such).
    const bool told = !DataSetStreamError(ds).isEmpty();
    FetchInStepsEnded();
    try {
      EndDataSetStream(ds);
    } catch (...) {
    }
    if (!told)
      ShowMessageText(e.Message());
    return;
  }
  if (more) {
    UpdateFetchBar();
    FFetchStepTimer->start(0);
    return;
  }
  FetchInStepsEnded();
}

void TBaseDataFrame::FetchInStepsEnded() {
  FFetchStepTimer->stop();
  FFetchBar->hide();
  TDataSet *ds = Query();
  TDataGridTableView *view = RootView();
  if (FDestroying || !ds || !ds->Active() || !view)
    return;
  const int fetched = view->RecordCount();
  // A stream that failed on its way (its session lost) holds the rows read
  // so far and no more: they are not the table's total, and it is said.
  const QString failure = DataSetStreamError(ds);
  if (!failure.isEmpty()) {
    FTotalFromFetch = false;
    FLoadedAllRecs = false;
  }
  if (FTotalFromFetch) {
    FTotalFromFetch = false;
    FRecordsTotal = ds->Filtered() ? fetched : GetDataSetRecordCount(ds);
    if (TDataSetInfo *info = FDataSetInfoMap.Get(ds))
      info->RecordsTotal = FRecordsTotal;
    if (DataStaticOptions()->SelectAll() && FLoadedAllRecs)
      FRecordCount = FRecordsTotal;
  }
  if (failure.isEmpty())
    FLoadedAllRecs = FLoadedAllRecs || AllRecordsLoaded(ds);
  DataFetched(ds, fetched, FRecordsTotal);
  UpdateRecordsStatus();
  LimitChanged();
  UpdateStatusBarText();
  if (!failure.isEmpty())
    ShowMessageText(GetMessageString(QStringLiteral("sFetchFailed"),
                                     QStringLiteral("Reading rows stopped at %1; the rows read "
                                                    "stay, the others were not read.\r\n%2"))
                        .arg(fetched)
                        .arg(failure));
}

void TBaseDataFrame::StopFetchInSteps() {
  if (!FetchingInSteps() && FFetchBar->isHidden())
    return;
  FFetchStepTimer->stop();
  FFetchBar->hide();
  TDataSet *ds = Query();
  if (ds && ds->Active() && DataSetStreams(ds)) {
    try {
      EndDataSetStream(ds);
    } catch (const Exception &e) {
      ShowMessageText(e.Message());
    }
  }
  FetchInStepsEnded();
}

void TBaseDataFrame::FinishFetchInSteps() {
  if (!FetchingInSteps())
    return;
  FFetchStepTimer->stop();
  if (TDataGridTableView *view = RootView(); view && view->DataSet() == Query()) {
    try {
      view->LoadRecordsFor(INT_MAX);
    } catch (...) {
      FetchInStepsEnded();
      throw;
    }
  }
  FetchInStepsEnded();
}

void TBaseDataFrame::UpdateFetchBar() {
  TDataGridTableView *view = RootView();
  const int rows = view ? view->RecordCount() : 0;
  QString text =
      GetMessageString(QStringLiteral("sFetchingRows"), QStringLiteral("Reading rows: %1 so far"))
          .arg(rows);
  // Filtered or sorted here, the newest rows take their places in steps.
  if (view && view->ProxyModel()->Rearranges())
    text += GetMessageString(QStringLiteral("sFetchingRowsOrder"),
                             QStringLiteral(" (in full order once all are read)"));
  FlaFetch->setText(text);
}
