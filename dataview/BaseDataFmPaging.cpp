// Paging, the record limit, grid modes and the record counts.

#include "dataview/BaseDataFm.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "dataview/DataSetInfo.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/DataGrid.h"
#include "shell/WaitingFm.h"

#include <QAction>
#include <QApplication>
#include <QPair>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

namespace {

bool DoNotRecCount() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->Tools()->TableEditor()->DoNotRecCount();
}

} // namespace

void TBaseDataFrame::SetRecordFrom(int Value) {
  if (Value == FRecordFrom)
    return;
  FRecordFrom = std::max(0, Value);
  LimitChanged();
}

void TBaseDataFrame::SetRecordCount(int Value) {
  if (Value == FRecordCount)
    return;
  FRecordCount = Value;
  const QSignalBlocker block(FLimitEditor);
  FLimitEditor->setValue(Value);
  LimitChanged();
}

void TBaseDataFrame::SetShowLimit(bool Value) {
  if (Value == FShowLimit || (Value && !IsLimitSupported()))
    return;
  FShowLimit = Value;
  if (Value)
    InitRecordLimit();
  ShowLimitBar(Value);
}

void TBaseDataFrame::InitRecordLimit() {
  if (!FShowLimit)
    return;
  SetRecordFrom(0);
  if (DataStaticOptions()->SelectAll())
    SetRecordCount(0);
  else if (FLimitEditor->isEnabled() && FLimitEditor->value() > 0)
    SetRecordCount(FLimitEditor->value());
  else
    SetRecordCount(DataStaticOptions()->LimitRecords());
}

void TBaseDataFrame::ShowLimitBar(bool Show) {
  if (!IsLimitSupported())
    return;
  FLimitBarVisible = Show;
  if (FLimitBar)
    FLimitBar->setVisible(Show && !IsPrintPageActive());
  if (Show)
    UpdateLimitActions();
}

bool TBaseDataFrame::IsLimit() const {
  return FLimitBarVisible && (FaLimitFirst->isEnabled() || FaLimitPrev->isEnabled() ||
                              FaLimitNext->isEnabled() || FaLimitLast->isEnabled());
}

void TBaseDataFrame::UpdateLimitActions() {
  if (FDestroying)
    return;
  const bool busy = IsSessionBusy() || (IsAsyncExec() && (Executing() || FFetching));
  const TLimitActionsState s =
      LimitActionsState(FRecordFrom, FRecordCount, FRecordsTotal, FRecordsFetched, busy);
  FaLimitFirst->setEnabled(s.First);
  FaLimitPrev->setEnabled(s.Prior);
  FaLimitNext->setEnabled(s.Next);
  FaLimitLast->setEnabled(s.Last);
  FLimitEditor->setEnabled(s.Editor);
}

void TBaseDataFrame::sbFirstClick() {
  if (!PostEditsBeforeReading())
    return;
  SetRecordFrom(0);
  ReopenPage(false);
}

void TBaseDataFrame::sbPrevClick() {
  if (!PostEditsBeforeReading())
    return;
  SetRecordFrom(FRecordFrom - FRecordCount);
  ReopenPage(false);
}

void TBaseDataFrame::sbNextClick() {
  if (!PostEditsBeforeReading())
    return;
  SetRecordFrom(NextPageOffset(FRecordFrom, FRecordCount));
  ReopenPage(false);
}

void TBaseDataFrame::sbLastClick() {
  if (!PostEditsBeforeReading())
    return;
  if (FRecordsTotal >= 0 && FRecordCount > 0) {
    SetRecordFrom(LastPageOffset(FRecordsTotal, FRecordCount));
    ReopenPage(false);
    // The total is that of the last count: rows deleted or added by others
    // since then moved the last page. The page read counted them again;
    // when its offset is not the last page's of that count, the last page
    // is read again where it is now (an empty page past the rows otherwise).
    if (TDataSet *q = Query(); !IsAsyncExec() && q && q->Active() && FRecordsTotal >= 0 &&
                               LastPageOffset(FRecordsTotal, FRecordCount) != FRecordFrom) {
      SetRecordFrom(LastPageOffset(FRecordsTotal, FRecordCount));
      ReopenPage(false);
    }
  } else {
    ReopenPage(true);
  }
}

void TBaseDataFrame::ReopenPage(bool LoadAll) {
  if (IsAsyncExec() && (IsSessionBusy() || FIsAfterOpen))
    throw Exception(DataFrameTexts::AsyncInProgress());
  // Closing the page would drop a row in edit: it is posted first, and a
  // refused post keeps the page as it is.
  if (TDataSet *q = Query(); !FIsAfterOpen && q && q->Active() && !PostEditsBeforeReading())
    return;
  FCanceling = false;
  FNotResetIsSelect = IsAsyncExec();
  if (!FIsAfterOpen) {
    FIsSelect = true;
    if (TDataSet *q = Query())
      q->Close();
    FdgData->BeginUpdate();
    StartWaitCursor(true);
    try {
      FLoadedAllRecs = LoadAll;
      // The rows fetched are the new page's: its count starts again.
      FRecordsFetched = 0;
      if (TDataSetInfo *info = FDataSetInfoMap.Get(Query()))
        info->RecordsFetched = 0;
      OpenTablePage(LoadAll);
      if (DataStaticOptions()->SelectAll() && FRecordsTotal > 0)
        FRecordCount = FRecordsTotal;
      ShowLimitBar(FShowLimit);
    } catch (...) {
      StopWaitCursor();
      FdgData->EndUpdate();
      FFetching = false;
      FIsSelect = false;
      FNotResetIsSelect = false;
      throw;
    }
    StopWaitCursor();
    FdgData->EndUpdate();
    FFetching = false;
  }
  if (!(FNotResetIsSelect && Executing()))
    FIsSelect = false;
  FNotResetIsSelect = false;
}

void TBaseDataFrame::ApplyLimitEditor() {
  int from = FRecordFrom;
  int count = FRecordCount;
  if (!ApplyRecordLimit(FLimitEditor->value(), FRecordsTotal, from, count))
    return;
  {
    // Meanwhile the editor shows the limit the page was read with, which
    // it keeps when the post is refused (the error box takes the focus
    // from the editor, and its leaving applies nothing then).
    const QSignalBlocker block(FLimitEditor);
    FLimitEditor->setValue(FRecordCount);
  }
  if (!PostEditsBeforeReading())
    return;
  SetRecordCount(count);
  SetRecordFrom(from);
  ReopenPage(false);
}

bool TBaseDataFrame::AllRecordsLoaded(TDataSet *DataSet) {
  return PageHoldsAllRecords(FShowLimit, FLoadedAllRecs, GetDataSetRecordCount(DataSet),
                             FRecordFrom, FRecordCount);
}

int TBaseDataFrame::GetDataSetRecordCount(TDataSet *DataSet) {
  return DataSet && DataSet->Active() ? DataSet->RecordCount() : 0;
}

void TBaseDataFrame::UpdateRecordsTotal(TDataSet *DataSet) {
  if (IsAsyncExec())
    return;
  if (!FLoadedAllRecs) {
    FRecordsTotal = DoNotRecCount() ? -1 : CountRecords();
  } else {
    FRecordsTotal = GetDataSetRecordCount(DataSet);
    if (TDataSetInfo *info = FDataSetInfoMap.Get(DataSet))
      info->RecordsTotal = FRecordsTotal;
  }
}

void TBaseDataFrame::DataFetched(TDataSet *DataSet, int Fetched, int Total) {
  Q_UNUSED(DataSet);
  Q_UNUSED(Total);
  AfterOpenQuery();
  if (FRecordsFetched < Fetched) {
    FRecordsFetched = Fetched;
    UpdateRecordsStatus();
    UpdateTimeText();
  }
  if (FRecordsTotal >= 0 && FRecordsTotal < FRecordsFetched && !DoNotRecCount()) {
    FRecordsTotal = FRecordsFetched;
    UpdateRecordsStatus();
  }
  UpdateLimitActions();
}

void TBaseDataFrame::QueryReadAgain() {
  // The rows are those of the statement run again: others may have added or
  // taken away rows meanwhile. The grid takes them all, as after an open,
  // and the counts and the page buttons follow them; they kept those of the
  // rows read before.
  TDataSet *ds = Query();
  TDataGridTableView *view = RootView();
  if (FDestroying || !ds || !ds->Active() || !view || view->DataSet() != ds)
    return;
  FRecordsFetched = 0;
  if (IsAsyncExec() && FShowLimit && !FTableName.isEmpty() && !FLoadedAllRecs) {
    // The count runs beside, as after an open, and sets the total when it ends.
    FRecordsTotal = -1;
    if (!DoNotRecCount())
      CountRecords();
  }
  TakeRowCounts(ds, view);
  UpdateLimitActions();
  StartFetchInSteps(ds);
}

bool TBaseDataFrame::AskLoadAllRecords(bool &Yes) {
  Yes = false;
  if (!FShowLimit || FLoadedAllRecs)
    return true;
  QApplication::beep();
  const int answer =
      MessageDlgEx(DataFrameTexts::LoadAllRecords(), mtConfirmation, mbYesNoCancel, 0);
  if (answer == mrCancel)
    return false;
  Yes = answer == mrYes;
  return true;
}

bool TBaseDataFrame::LoadAllRecordsIfAsked() {
  bool yes = false;
  if (!AskLoadAllRecords(yes))
    return false;
  if (yes && !PostEditsBeforeReading())
    return false;
  if (yes)
    ReopenPage(true);
  return true;
}

// ---------------------------------------------------------------------------
// Grid mode

TGridMode TBaseDataFrame::GridMode() {
  TFormStorage *storage = GetFormStorage();
  if (!storage)
    return FGridModeWithoutStorage;
  const QVariant value = storage->GetStoredValue(QStringLiteral("GridMode"));
  if (value.isValid() && value.typeId() != QMetaType::QString) {
    try {
      storage->SetStoredValue(QStringLiteral("GridMode"), QStringLiteral("Default"));
    } catch (...) {
    }
    return gmDefault;
  }
  return GridModeFromText(value.toString());
}

bool TBaseDataFrame::IsLoadAllRowsMode() {
  const TGridMode mode = GridMode();
  return mode == gmLoadAllRows || (mode == gmDefault && DataStaticOptions()->LoadAllRowsMode());
}

void TBaseDataFrame::SetGridMode(TGridMode Value) {
  const bool loadAll =
      Value == gmLoadAllRows || (Value == gmDefault && DataStaticOptions()->LoadAllRowsMode());
  const bool changed = loadAll != IsLoadAllRowsMode();
  if (changed && ReexecuteOnGridModeChange() && Executing()) {
    FNewGridMode = Value;
    FSetGridModeTimer->start();
    return;
  }
  if (TFormStorage *storage = GetFormStorage()) {
    try {
      storage->SetStoredValue(QStringLiteral("GridMode"), GridModeText(Value));
    } catch (...) {
    }
  } else {
    FGridModeWithoutStorage = Value;
  }
  FGridModeWasActuallyChanged = false;
  if (changed) {
    TDataGridTableView *focused = FocusedView();
    const int row = focused ? focused->FocusedRecordIndex() : -1;
    QList<QPair<QPointer<TDataGridTableView>, bool>> tops;
    for (TDataGridLevel *level : FdgData->AllLevels())
      if (level->IsTopLevel() && level->View())
        tops.append({level->View(), level->View()->HasServerFilterHook()});
    {
      TWaitCursor cursor;
      InitGridMode(loadAll);
    }
    for (const auto &[view, wasOnServer] : tops)
      if (view)
        HandOverFilter(view, wasOnServer);
    FGridModeWasActuallyChanged = true;
    if (ReexecuteOnGridModeChange()) {
      Execute();
    } else {
      if (TDataGridTableView *root = RootView())
        FRecordsFetched = root->RecordCount();
      UpdateRecordsStatus();
    }
    if (focused && row >= 0 && FocusedView() == focused)
      focused->SetFocusedRecordIndex(row);
  }
  FfrmWaiting->Stop();
}

void TBaseDataFrame::InitGridMode(bool LoadAllRows) {
  FChangingGridMode = true;
  FdgData->BeginUpdate();
  const auto end = qScopeGuard([&] {
    FdgData->EndUpdate();
    FChangingGridMode = false;
  });
  for (TDataGridLevel *level : FdgData->AllLevels()) {
    TDataGridTableView *view = level->View();
    if (!view)
      continue;
    const bool modeChanged = view->GridMode() == LoadAllRows;
    TLevelInfo *info = FLevels.GetLevelInfo(level);
    TDataSet *ds = view->DataSet();
    if (!level->IsTopLevel() && modeChanged && info && ds) {
      // A detail reads its master row's rows on demand, or all rows at once.
      ds->Close();
      SetDataSetSQL(ds, LoadAllRows ? info->Sql() : info->SqlPar(), false);
      TDataGridLevel *master = level->ParentLevel();
      view->SetGridMode(!LoadAllRows);
      if (!LoadAllRows) {
        LinkMasterSource(ds, master && master->View() ? master->View()->DataSource() : nullptr);
        OpenDataSet(ds);
        if (ds->Active())
          LevelDataSetOpened(ds);
      } else {
        LinkMasterSource(ds, nullptr);
        OpenLevelDataSet(ds);
      }
    } else {
      view->SetGridMode(!LoadAllRows);
    }
    ApplyGridModeOptions(view);
  }
}

bool TBaseDataFrame::NeedsGridMode(TDataSet *DataSet) {
  return ::NeedsGridMode(GetDataSetRecordCount(DataSet),
                         DataStaticOptions()->SwitchToGridModeRecs());
}

void TBaseDataFrame::SetGridModeTimerTimer() {
  FSetGridModeTimer->stop();
  SetGridMode(FNewGridMode);
}

TDataFrameWizards &DataFrameWizards() {
  static TDataFrameWizards wizards;
  return wizards;
}

void TBaseDataFrame::ImportData() {
  const auto &show = DataFrameWizards().ShowDataImportWizard;
  if (!show)
    return;
  // A query imports into the table its text reads from.
  if (!TableName().isEmpty())
    show(Database(), TableName(), GetDataSQL(false, true), false);
  else
    show(Database(), WizardTableName(), GetDataSQL(false, true), true);
}

QString TBaseDataFrame::HandOverObjectName() const {
  TDataGridTableView *view = FocusedView();
  if (!view)
    return QString();
  if (!TableName().isEmpty() && view == RootView())
    return TableName();
  TDataGridLevel *level = view->Level();
  QString caption = level ? level->Caption() : QString();
  if (caption.isEmpty())
    caption = GetMessageString(QStringLiteral("sLevel"), QStringLiteral("Level")) +
              QLatin1Char(' ') + QString::number((level ? level->Index() : 0) + 1);
  return caption;
}

void TBaseDataFrame::UpdateHandOverCaptions() {
  // An ampersand of the name is shown, not taken as the accelerator.
  QString name = HandOverObjectName();
  name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  for (const auto &[action, ident, text] :
       {std::tuple{"aExportData", "sExportDataOf", "&Export Data of '%s'..."},
        {"aExportAsInsert", "sExportAsInsertFrom", "Export '%s' as &SQL Script..."},
        {"aImportData", "sImportDataTo", "&Import Data to '%s'..."}})
    if (QAction *a = FrameAction(QLatin1String(action)))
      a->setText(GetMessageString(QLatin1String(ident), QLatin1String(text))
                     .replace(QLatin1String("%s"), name));
}

void TBaseDataFrame::ExportData() {
  const auto &show = DataFrameWizards().ShowDataExportWizard;
  if (!show)
    return;
  // A row in edit goes to the server first, so that the grid and a new
  // query alike export what the user typed (a refusal was shown; nothing
  // is exported then).
  if (!PostAllIfEditing(false))
    return;
  // The grid's rows leave as shown: all of them, not those read so far.
  FinishFetchInSteps();
  bool loadAll = false;
  if (!AskLoadAllRecords(loadAll))
    return;
  // A table's data is named after the table, a query's "Query_Result".
  const QString fileName =
      TableName().isEmpty()
          ? GetMessageString(QStringLiteral("sQueryResult"), QStringLiteral("Query_Result"))
          : TableName();
  // Small results leave as the grid shows them, without a new query; so do
  // those whose texts the owner gives otherwise (a new query would give the
  // server's own).
  TDataGridTableView *view = GetFocusedTableView();
  const auto &fromGrid = DataFrameWizards().ShowGridExportWizard;
  if (!loadAll && view && fromGrid && (IsSmallResult(view) || view->ItemTextHook)) {
    if (view->GridMode())
      view->LoadAllRecords();
    fromGrid(Database(), TableName(), GetDataSQL(loadAll, false), fileName, view);
    return;
  }
  show(Database(), TableName(), GetDataSQL(loadAll, false), fileName);
}

bool TBaseDataFrame::IsSmallResult(TDataGridTableView *View) {
  constexpr int kLargeResult = 20001;
  if (!View)
    return true;
  try {
    const int count =
        View->GridMode() ? GetDataSetRecordCount(View->DataSet()) : View->FilteredRecordCount();
    return count < kLargeResult;
  } catch (...) {
    return true;
  }
}

void TBaseDataFrame::ExportAsInsert() {
  const auto &show = DataFrameWizards().ShowExportSQLScriptWizard;
  if (!show)
    return;
  // A row in edit goes to the server first, so that the grid and a new
  // query alike export what the user typed (a refusal was shown; nothing
  // is exported then).
  if (!PostAllIfEditing(false))
    return;
  // The grid's rows leave as shown: all of them, not those read so far.
  FinishFetchInSteps();
  bool loadAll = false;
  if (!AskLoadAllRecords(loadAll))
    return;
  // Small results leave as the grid shows them, like the other formats.
  TDataGridTableView *view = GetFocusedTableView();
  const auto &fromGrid = DataFrameWizards().ShowGridExportSQLScriptWizard;
  if (!loadAll && view && fromGrid && (IsSmallResult(view) || view->ItemTextHook)) {
    if (view->GridMode())
      view->LoadAllRecords();
    fromGrid(Database(), TableName(), GetDataSQL(loadAll, false), view);
    return;
  }
  TDataSet *ds = FocusedDataset();
  show(Database(), TableName(), GetDataSQL(loadAll, false), ds ? GetDataSetRecordCount(ds) : 0);
}
