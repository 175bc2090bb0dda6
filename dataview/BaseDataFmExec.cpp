// Running what the frame shows: opening a table page or a query, executing a
// statement, further result sets, reopening, closing and the result text.

#include "dataview/BaseDataFm.h"

#include "appcore/BaseServer.h"
#include "appcore/GridOptions.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/PageControl.h"
#include "shell/BaseChildF.h"
#include "shell/WaitingFm.h"
#include "sqllang/SimpleSqlParser.h"

#include <algorithm>
#include <QHeaderView>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

// ---------------------------------------------------------------------------
// Statement and table

void TBaseDataFrame::SetSQL(const QString &Value) {
  // Cleared first, so that a statement with no table after FROM, or a frame without a database,
  // does not keep the name taken from the statement before.
  FWizardTableName.clear();
  const QString table = TSimpleSqlParser::TableNameAfterFrom(Value);
  if (!table.isEmpty() && FDatabase) {
    try {
      // If the lookup throws, the name as it was parsed stands in, and the statement is still
      // handed to the data set.
      FWizardTableName = GetObjectDisplayNameByFullName(FDatabase, table, 2);
    } catch (...) {
      FWizardTableName = table;
    }
  }
  if (TDataSet *q = Query())
    SetDataSetSQL(q, Value, true);
}

bool TBaseDataFrame::IsReopening() const {
  // FReopening lasts only as long as the call of ReopenQuery, which an asynchronous open outlives;
  // FAsyncReopening then carries the state on until AfterOpenDataSet clears it.
  return FReopening || (FAsyncReopening && IsAsyncExec());
}

QString TBaseDataFrame::OpenTimeAsStr() const {
  return FormatDuration(FOpenTime);
}

void TBaseDataFrame::StartTiming() {
  // Zero also tells StopTiming that no time has been taken yet.
  FOpenTime = 0;
  FStartTime = TickCount();
}

void TBaseDataFrame::StopTiming() {
  // The first stop counts: started at 1000 and stopped at 1250 gives 250, and a further stop at
  // 1900 leaves it at 250.
  if (FOpenTime == 0)
    FOpenTime = TickCount() - FStartTime;
}

// ---------------------------------------------------------------------------
// Execute: open the data

void TBaseDataFrame::ExecuteExt(TFrameNotifyEvent OpenEndProc, TAsyncExecNotifyProc ExecEndProc,
                                TAsyncExecTimerProc TimeNotifyProc, QObject *NotifyObject) {
  // A call during a run, or from within AfterOpenQuery, is dropped without a word: its callbacks
  // are neither stored nor called.
  if (Executing() || FIsAfterOpen)
    return;
  if (IsAsyncExec()) {
    FAsyncOpenEndNotify = IsAsyncFetch() ? std::move(OpenEndProc) : nullptr;
    FAsyncExecEndNotify = std::move(ExecEndProc);
    FAsyncExecTimeNotify = std::move(TimeNotifyProc);
    FNotifyObject = NotifyObject;
    FHasNotifyObject = NotifyObject != nullptr;
  } else {
    // A synchronous run takes no callbacks; those of an earlier asynchronous run must not linger.
    FAsyncOpenEndNotify = nullptr;
    FAsyncExecEndNotify = nullptr;
    FAsyncExecTimeNotify = nullptr;
    FNotifyObject = nullptr;
    FHasNotifyObject = false;
  }
  Execute();
}

void TBaseDataFrame::Execute() {
  if (Executing() || FIsAfterOpen)
    return;
  FPrevIsAsyncExec = IsAsyncFetch();
  // An asynchronous open goes on after Execute has returned, and AfterOpenDataSet still has to see
  // FIsExecuteMethod to apply the stored layouts. This flag keeps the end of Execute from
  // resetting it.
  FNotResetIsExecuteMethod = IsAsyncExec();
  if (FReopening && IsAsyncExec())
    FAsyncReopening = true;
  // Asked once and kept, so that each StartWaitCursor has its StopWaitCursor even if the mode
  // changes during the open.
  const bool sync = !IsAsyncExec();
  if (sync)
    StartWaitCursor(true);
  FIsExecuteMethod = true;
  try {
    CloseQuery(false);
    FNeedLoadGrid = true;
    InitUseTran();
    DataStaticOptions()->LoadAppSettings(FDatabase);
    if (TDataSet *q = Query())
      SetupDataSet(q);
    FRecordsFetched = 0;
    // -1 stands for a total not known yet; 0 would be a real count.
    FRecordsTotal = -1;
    // A frame on a table with no statement of its own opens a page of that table; otherwise the
    // statement is run.
    if (!FTableName.isEmpty() && IsSQLEmpty())
      ReopenPage(DataStaticOptions()->SelectAll());
    else
      OpenQuery();
  } catch (...) {
    if (sync)
      StopWaitCursor();
    FFetching = false;
    // After a failure the frame counts as executing only while a runner is really left; without
    // one the flags are reset, so that the next Execute is not refused.
    FExecuting = FExecuting && RunnerCount() > 0;
    if (!FExecuting)
      FIsExecuteMethod = false;
    FNotResetIsExecuteMethod = false;
    if (TDataSet *q = Query())
      if (q->ControlsDisabled())
        q->EnableControls();
    throw;
  }
  if (sync)
    StopWaitCursor();
  FFetching = false;
  // Kept only while an asynchronous run is still under way; a run that is already over resets it
  // here.
  if (!(FNotResetIsExecuteMethod && Executing()))
    FIsExecuteMethod = false;
  FNotResetIsExecuteMethod = false;
}

void TBaseDataFrame::OpenQuery() {
  FCanceled = FCanceling = FExecuting = FFetchStopped = false;
  TDataSet *q = Query();
  if (!q)
    return;
  q->Close();
  if (IsAsyncExec()) {
    // On success this update stays open when the method returns, because the rows are still to
    // come. The handler below ends it only if the start failed and no runner is left.
    FdgData->BeginUpdate();
    FExecuting = true;
    try {
      ShowQueryExecuting();
      BeforeOpenQuery(q);
      StartAsyncOpen(q);
    } catch (...) {
      FExecuting = RunnerCount() > 0;
      if (!FExecuting) {
        FdgData->EndUpdate();
        FfrmWaiting->Stop();
      }
      throw;
    }
    return;
  }
  FdgData->BeginUpdate();
  bool success = false;
  {
    // Runs on success and on an exception alike. Declared before the cursor, it runs after the
    // cursor is gone: the grid is released first, then AfterExec learns the outcome, which stays
    // false unless the end of the block is reached.
    const auto end = qScopeGuard([&] {
      FdgData->EndUpdate();
      AfterExec(success);
    });
    TWaitCursor cursor(true);
    BeforeOpenQuery(q);
    StartTiming();
    try {
      OpenTurningOffRefusedFilter(q, [this, q] { OpenDataSetWaiting(q); });
    } catch (...) {
      StopTiming();
      throw;
    }
    StopTiming();
    // A data set that is not active after the open gets no views, yet the run still counts as a
    // success.
    if (q->Active()) {
      AfterOpenDataSet(q);
      AfterOpenQuery();
    }
    success = true;
  }
}

void TBaseDataFrame::OpenDataSet(TDataSet *DataSet) {
  DataSet->Open();
}

void TBaseDataFrame::BeforeOpenQuery(TDataSet *DataSet) {
  FRecordSetList.clear();
  HookDataSetEvents(DataSet);
  FFetching = true;
  // Arms AfterOpenQuery for one pass; whichever caller gets there first uses it up.
  FAfterOpenDue = true;
  FFetchTime = 0;
  UpdateRecordsText();
}

namespace {

// The first step of reading a streamed result during the open.
constexpr int kFirstFetchStepMs = 5;

} // namespace

void TBaseDataFrame::AfterOpenDataSet(TDataSet *DataSet) {
  // Runs on every way out, the early returns included, so a reopening is over even when no view
  // was built.
  const auto end = qScopeGuard([&] {
    if (FAsyncReopening)
      FAsyncReopening = false;
    if (!IsAsyncFetch() && !IsAsyncExec())
      DataFetched(DataSet, FRecordsFetched, FRecordsTotal);
  });
  // An unknown total counts as a large one. With a limit of 1000, totals of -1 and 1001 switch the
  // mode, while 1000 does not. If the switch changes what IsLoadAllRowsMode answers, the method
  // ends here and builds no views.
  if (IsAsyncExec() && GridMode() == gmDefault &&
      (FRecordsTotal == -1 || FRecordsTotal > DataStaticOptions()->SwitchToGridModeRecs()) &&
      IsAsyncFetch()) {
    const bool wasLoadAll = IsLoadAllRowsMode();
    SetGridMode(gmLoadIfNeed);
    if (wasLoadAll != IsLoadAllRowsMode())
      return;
  }
  UpdateTimeText();
  FFetching = false;
  CollectRecordSets();
  if (!DataSet->Active())
    return;
  TDataGridLevel *level = FdgData->LevelOfDataSet(DataSet);
  TDataGridTableView *view = level ? level->View() : nullptr;
  const QString caption = TopLevelCaption(0);
  // A view that survived the open is only refreshed; after CloseQuery, which removes all levels, a
  // new one is made.
  if (view) {
    level->SetCaption(caption);
    view->RebuildItems();
    ApplyGridModeOptions(view);
  } else {
    DataSet->DisableControls();
    try {
      // A card view comes back in two cases: on a reopening when DeleteAllLevels had noted one, or
      // when the stored layout says so.
      const bool table = !(FReopening && FCardViewSelected) && !StoredRootViewIsCard();
      view = CreateGridView(nullptr, DataSet, caption, GridRules::TopViewName(0, table), table);
      FLevels.AddLevel(view->Level(), FTableName.isEmpty() ? caption : FTableName, QString(),
                       QString());
    } catch (...) {
      DataSet->EnableControls();
      throw;
    }
    DataSet->EnableControls();
  }
  if (!DataStaticOptions()->DontRestoreSorting())
    RestoreSorting(view);
  TakeRowCounts(DataSet, view);
  // Made after the root view, so that level 0, activated next, is the main result.
  CreateResultSetViews();
  FdgData->SetActiveLevel(FdgData->Levels(0));
  RestoreRootFilter();
  FSavingSubKey = CurrentLayoutSubKey();
  // Only an open that came through Execute applies the stored layouts.
  if (FIsExecuteMethod)
    ApplyStoredGridLayouts();
  GridViewsRebuilt();
  UpdateHandOverCaptions();
  FPages->Pages(1)->SetTabVisible(true);
  CreateGridPrinter();
  FPages->Pages(2)->SetTabVisible(true);
  if (BarManager())
    EnableBlobTab(HasBLOBs());
  else
    FPages->SetShowTabs(true);
  if (FPages->ActivePageIndex() == 1)
    BuildFormView(FocusedDataset());
  // Comes after the views are built, since it needs the root view. It only starts a timer; the
  // steps themselves run from the event loop.
  StartFetchInSteps(DataSet);
  // Opened on the print page (a statement run again), the report is of
  // these rows; the one of the rows before would print.
  if (IsPrintPageActive())
    PrintDataView();
}

void TBaseDataFrame::TakeRowCounts(TDataSet *DataSet, TDataGridTableView *view) {
  // A streamed result is read on to its end in steps in every grid mode;
  // the first step now, so that a small one is whole before it is counted.
  const bool streams = DataSetStreams(DataSet);
  if (streams && view->GridMode())
    view->LoadRecordsFor(kFirstFetchStepMs);
  FTotalFromFetch = false;
  // Of a page still streaming in only its first rows are held: they would
  // pass for the whole table (Reopen Data made the total that of one row
  // and disabled the next pages); whether the page holds all is known once
  // it is whole.
  if (!(streams && view->CanLoadMoreRecords()))
    FLoadedAllRecs = AllRecordsLoaded(DataSet);
  UpdateRecordsTotal(DataSet);
  // A total taken from the rows held while more are on their way is no
  // total yet: it is shown once the last row came.
  if (streams && view->CanLoadMoreRecords() && FRecordsTotal >= 0 &&
      FRecordsTotal <= GetDataSetRecordCount(DataSet)) {
    FRecordsTotal = -1;
    FTotalFromFetch = true;
  }
  LimitChanged();
  // The view reads rows as it scrolls; the rows the data set already holds
  // (all of a stored result) count as fetched too.
  const int held = std::max(view->RecordCount(),
                            DataSet->Filtered() ? 0 : GetDataSetRecordCount(DataSet));
  // The count is only ever raised. With 40 rows in the view and 300 in the data set it becomes
  // 300; if the data set is filtered, its 300 are left out and 40 is used.
  if (held > FRecordsFetched) {
    FRecordsFetched = held;
    if (TDataSetInfo *info = FDataSetInfoMap.Get(DataSet))
      info->RecordsFetched = FRecordsFetched;
  }
  UpdateRecordsStatus();
}

void TBaseDataFrame::CreateResultSetViews() {
  for (int i = 0; i < FRecordSetList.size(); ++i) {
    // Number 0 belongs to the main result, so the first further set gets 1 in its caption and its
    // view name.
    const QString caption = TopLevelCaption(i + 1);
    TDataGridTableView *view = CreateGridView(nullptr, FRecordSetList[i], caption,
                                              GridRules::TopViewName(i + 1, true), true);
    FLevels.AddLevel(view->Level(), caption, QString(), QString());
  }
}

void TBaseDataFrame::AfterOpenQuery() {
  // Once per open: a synchronous open reaches here from DataFetched and
  // from OpenQuery.
  if (IsSessionBusy() || FIsAfterOpen || !FAfterOpenDue)
    return;
  FAfterOpenDue = false;
  // While this is set, Execute returns at once and ExecQuery throws, so nothing called from here
  // can start another run.
  FIsAfterOpen = true;
  const auto end = qScopeGuard([&] { FIsAfterOpen = false; });
  if (TDataSet *q = Query()) {
    if (auto *c = qobject_cast<TComponent *>(q))
      c->SetTag(c->Tag() & ~qintptr(2));
    const int type = GetOwnerObjectType();
    // For owner types 1 and 30 the main data set is passed over; the further result sets below are
    // updated whatever the type.
    if (type != 1 && type != 30)
      UpdateDataSetEditable(q);
  }
  for (TDataSet *ds : FRecordSetList)
    UpdateDataSetEditable(ds);
  UpdateStatusBarText();
  UpdateLimitActions();
  UpdateNavigatorSource();
}

// ---------------------------------------------------------------------------
// ExecQuery: a statement without rows

void TBaseDataFrame::ExecQueryExt(TAsyncExecNotifyProc EndExecProc,
                                  TAsyncExecTimerProc TimeNotifyProc, QObject *NotifyObject) {
  if (Executing() || FIsAfterOpen)
    return;
  if (IsAsyncExec()) {
    FAsyncExecEndNotify = std::move(EndExecProc);
    FAsyncExecTimeNotify = std::move(TimeNotifyProc);
    FNotifyObject = NotifyObject;
    FHasNotifyObject = NotifyObject != nullptr;
  } else {
    FAsyncExecEndNotify = nullptr;
    FAsyncExecTimeNotify = nullptr;
    FNotifyObject = nullptr;
    FHasNotifyObject = false;
  }
  ExecQuery();
}

void TBaseDataFrame::ExecQuery() {
  // Unlike Execute and ExecQueryExt, which return silently, a direct call during a run is an error
  // the caller gets to see.
  if (Executing() || FIsAfterOpen)
    throw Exception(DataFrameTexts::AsyncInProgress());
  FExecuting = FCanceled = FCanceling = false;
  FRecordsFetched = -1;
  FRecordsTotal = -1;
  FPrevIsAsyncExec = IsAsyncFetch();
  TDataSet *q = Query();
  if (!q)
    return;
  if (IsAsyncExec()) {
    FExecuting = true;
    try {
      // Inside the try, because a failure while closing the old data must also take back
      // FExecuting.
      PrepareExec(q);
      StartAsyncExec(q);
    } catch (...) {
      FExecuting = RunnerCount() > 0;
      throw;
    }
    return;
  }
  PrepareExec(q);
  StartTiming();
  try {
    ExecDataSetWaiting(q);
  } catch (...) {
    // The time of a failed statement is taken too, and AfterExec hears of the failure before the
    // exception goes on to the caller.
    StopTiming();
    AfterExec(false);
    throw;
  }
  StopTiming();
  AfterExec(true);
}

void TBaseDataFrame::PrepareExec(TDataSet *DataSet) {
  Q_UNUSED(DataSet);
  CloseQuery(false);
  InitUseTran();
  // Set before the statement runs, so it holds even if the statement then fails.
  MarkModified();
}

// ---------------------------------------------------------------------------
// Closing and reopening

void TBaseDataFrame::DeleteAllLevels() {
  // The data sets are gathered while the views still exist and deleted only after the views are
  // gone, so that no view is left pointing to a deleted one. The query's own data set is never
  // among them.
  TDataSet *q = Query();
  QList<TDataSet *> others;
  SaveRootFilter();
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *v = level->View())
      if (v->DataSet() && v->DataSet() != q && !others.contains(v->DataSet()))
        others << v->DataSet();
  // Noted for AfterOpenDataSet, which brings the card view back on a reopening; without a root
  // view the earlier note stays.
  if (TDataGridTableView *root = RootView())
    FCardViewSelected = root->IsCardView();
  FDestroyingGridViews = true;
  const auto destroyed = qScopeGuard([&] { FDestroyingGridViews = false; });
  FdgData->ClearLevels();
  FLevels.Clear();
  // Adds result sets that have no view. One already gathered from a view is skipped, or it would
  // be deleted twice.
  for (TDataSet *ds : FRecordSetList)
    if (ds != q && !others.contains(ds))
      others << ds;
  FRecordSetList.clear();
  for (TDataSet *ds : others)
    FreeLevelDataSet(ds);
}

void TBaseDataFrame::FreeLevelDataSet(TDataSet *DataSet) {
  if (!DataSet || DataSet == Query())
    return;
  // Removed before the delete, so that the map keeps no entry for a data set that no longer
  // exists.
  FDataSetInfoMap.Remove(DataSet);
  delete DataSet;
}

void TBaseDataFrame::CloseQuery(bool Reopen) {
  // Rows still read in steps stop coming; closing ends their stream.
  FFetchStepTimer->stop();
  FFetchBar->hide();
  FTotalFromFetch = false;
  const bool wasStoppable = FfrmWaiting->Stoppable();
  const bool showWaiting = !FReconnecting;
  if (showWaiting) {
    FfrmWaiting->SetStoppable(false);
    FfrmWaiting->Start();
    StartWaitCursor(true);
  }
  // When closing for a reopen during a reconnect, the waiting window is left as it is; otherwise
  // it is stopped and gets back the stoppable state it had.
  const auto end = qScopeGuard([&] {
    if (!(Reopen && FReconnecting)) {
      FfrmWaiting->Stop();
      FfrmWaiting->SetStoppable(wasStoppable);
    }
    if (showWaiting)
      StopWaitCursor();
  });
  FdgData->BeginUpdate();
  FdgData->EndUpdate();
  // The layouts must be stored now, while the data is open and the levels exist; DeleteAllLevels
  // removes them below.
  if (TDataSet *q = Query(); q && q->Active() && FdgData->LevelCount() > 0) {
    TBaseGridOptions *options = DataFrameGridOptions();
    try {
      if (options && options->SaveGridView())
        StoreGridLayouts();
    } catch (...) {
      // A layout that cannot be stored never keeps the data from closing.
    }
  }
  for (int i = 0; i < DatasetCount(); ++i)
    if (TDataSet *ds = GetDatasets(i)) {
      if (auto *c = qobject_cast<TComponent *>(ds))
        c->SetTag(c->Tag() & ~qintptr(2));
      ds->Close();
    }
  if (TDataSet *q = Query()) {
    q->SetFilterText(QString());
    q->SetFiltered(false);
    q->Close();
  }
  FdgData->BeginUpdate();
  // Declared after the guard above, so it runs first: the grid's update ends before the waiting
  // window is stopped.
  const auto endUpdate = qScopeGuard([&] { FdgData->EndUpdate(); });
  DeleteAllLevels();
}

void TBaseDataFrame::Close() {
  CloseQuery(false);
}

void TBaseDataFrame::ReopenQuery() {
  // Set over both the close and the open; Execute turns it into FAsyncReopening if the open will
  // outlast this call.
  FReopening = true;
  const auto end = qScopeGuard([&] { FReopening = false; });
  Close();
  // Disabling nests, so one call may not be enough: the loop takes off every level left over
  // before the new open.
  if (TDataSet *q = Query())
    while (q->ControlsDisabled())
      q->EnableControls();
  Execute();
}

void TBaseDataFrame::aReopenDataExecute() {
  TDataSet *q = Query();
  if (!q)
    return;
  // If no bookmark can be had, this stays empty and the reopening goes on without returning to the
  // row.
  TBookmark mark;
  try {
    mark = q->Bookmark();
  } catch (...) {
  }
  // The close empties the views of the query and the open fills them again
  // with columns of the default width: each column gets back the width and
  // the place it had, found by its field's name.
  struct TColumnLayout {
    // A guarded pointer, since a view may be destroyed during the reopening; it is checked before
    // use.
    QPointer<TDataGridTableView> View;
    QHash<QString, int> Widths;
    QStringList Order;
  };
  QList<TColumnLayout> layouts;
  for (TDataGridLevel *level : FdgData->AllLevels()) {
    TDataGridTableView *view = level->View();
    if (!view || view->IsCardView() || view->DataSet() != q)
      continue;
    TColumnLayout layout{view, {}, {}};
    QHeaderView *header = view->horizontalHeader();
    // Walking by visible position makes Order list the fields from left to right. Hidden columns
    // keep their place in it but give no width, as Qt reports 0 for them.
    for (int visual = 0; visual < header->count(); ++visual) {
      const int item = header->logicalIndex(visual);
      if (TField *field = view->ItemField(item)) {
        if (!header->isSectionHidden(item))
          layout.Widths.insert(field->FieldName(), header->sectionSize(item));
        layout.Order << field->FieldName();
      }
    }
    layouts << layout;
  }
  UnhookDataSetEvents(q);
  {
    // The handlers are off only for this close and open, and are put back even if the open throws.
    const auto hook = qScopeGuard([&] { HookDataSetEvents(q); });
    q->Close();
    OpenTurningOffRefusedFilter(q, [q] { q->Open(); });
    // The fields are made anew by the open: they take the display formats
    // and widths of the grid options again, as after any other open, so that
    // dates and numbers read as they did before.
    for (int f = 0; f < q->Fields()->Count(); ++f)
      SetFieldDisplayFormat(q->Fields()->Fields(f));
  }
  for (const TColumnLayout &layout : layouts) {
    if (!layout.View || layout.View->DataSet() != q)
      continue;
    QHeaderView *header = layout.View->horizontalHeader();
    for (int item = 0; item < layout.View->ItemCount(); ++item)
      if (TField *field = layout.View->ItemField(item);
          field && layout.Widths.contains(field->FieldName()))
        header->resizeSection(item, layout.Widths.value(field->FieldName()));
    int visual = 0;
    // The place advances only for fields that are still there. If the order was ID, Name, Date and
    // Name is gone, ID goes to 0 and Date to 1; columns that are new end up behind those listed.
    for (const QString &name : layout.Order) {
      const int item = layout.View->ItemOfField(name);
      if (item < 0)
        continue;
      if (const int from = header->visualIndex(item); from >= 0 && from != visual)
        header->moveSection(from, visual);
      ++visual;
    }
  }
  // The row may no longer exist after the new read; the data then simply stays where the open left
  // it.
  try {
    if (!mark.isEmpty())
      q->GotoBookmark(mark);
  } catch (...) {
  }
  QueryReadAgain();
}

void TBaseDataFrame::RefreshQuery() {
  if (TDataSet *q = Query())
    q->Refresh();
}

void TBaseDataFrame::RefreshDatasets() {
  RefreshQuery();
  for (int i = 0; i < DatasetCount(); ++i)
    if (TDataSet *ds = GetDatasets(i); ds && ds != Query() && ds->Active())
      ds->Refresh();
}

// Builds the views for a data set handed in by the caller and does not open it here.
void TBaseDataFrame::BrowseDataset(TDataSet *ADataset) {
  FRecordSetList.clear();
  CollectRecordSets();
  FdgData->BeginUpdate();
  const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
  const QString caption = TopLevelCaption(0);
  TDataGridTableView *view =
      CreateGridView(nullptr, ADataset, caption, GridRules::TopViewName(0, true), true);
  FLevels.AddLevel(view->Level(), caption, QString(), QString());
  CreateResultSetViews();
}

QString TBaseDataFrame::GetExecResultMsg(bool &HasNonFatalError) {
  TExecResultFacts facts;
  TDataSet *q = Query();
  facts.QueryOpen = q && q->Active();
  facts.FurtherResultSets = static_cast<int>(FRecordSetList.size());
  // Rows are counted only for an open result and affected rows only for a closed one: an update of
  // 12 rows gives RecordCount 0 and RowsAffected 12.
  facts.RecordCount = facts.QueryOpen ? q->RecordCount() : 0;
  facts.RecordsFetched = FRecordsFetched;
  facts.ExactRowCount = IsExactRowCount();
  facts.RowsAffected = facts.QueryOpen ? 0 : RowsAffected();
  facts.OpenTime = OpenTimeAsStr();
  facts.ExtError = ExtError();
  facts.InfoMessage = InfoMessage();
  HasNonFatalError = HasExtError();
  return ExecResultText(facts);
}
