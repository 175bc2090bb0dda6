// The data frame's grid levels and views: result levels, detail levels
// bound to their master's row, their data sets opened one after another,
// the view kind switch, tabs, and the commands that run after the event
// that asked for them.

#include "dataview/BaseDataFm.h"

#include "dataview/BaseAsyncRunThread.h"
#include "dataview/TimerDm.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/GridOptions.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/db/DataSetTableModel.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/registry/Registry.h"
#include "shell/BaseChildF.h"
#include "shell/ShellHooks.h"
#include "shell/WaitingFm.h"
#include "shell/WindowMessages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabBar>
#include <QToolBar>

namespace {

// A single bit of a data set's Tag, apart from the bit of value 2 that SetDataSetReadOnly uses, so
// both marks can stand together.
const qintptr FailedDetailTag = 65536;

// SwitchViewKind uses these captions to carry visibility over to the new view.
QStringList VisibleCaptions(TDataGridTableView *view) {
  QStringList captions;
  for (int i = 0; i < view->ItemCount(); ++i)
    if (view->IsItemVisible(i))
      captions << view->ItemCaption(i);
  return captions;
}

// One key for both StoredFindPanelWidth and ClearDataBars, so the width written is the one read
// next time.
QString DataBarKey() {
  return QLatin1Char('\\') + ShellCommonBarsKey() + QStringLiteral("\\Data");
}

// The stored width of the find box; 100 when none can be read or it is
// below 10.
int StoredFindPanelWidth() {
  try {
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(DataBarKey()) && reg.ValueExists(QStringLiteral("FindPanelWidth"))) {
      const int width = reg.ReadInteger(QStringLiteral("FindPanelWidth"));
      if (width >= 10)
        return width;
    }
  } catch (...) {
  }
  return 100;
}

} // namespace

// Gives null when there are no application settings, so each caller needs a test or a default.
TBaseGridOptions *DataFrameGridOptions() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->Grid() : nullptr;
}

// ---------------------------------------------------------------------------
// Views

void TBaseDataFrame::ViewCreated(TDataGridTableView *View) {
  // Ties a new view to the frame. CreateLevelView calls it once for each view it makes; a view it
  // reuses keeps the handlers it has.
  View->OnSortingChanged = [this](TDataGridTableView *v) { SortingChanged(v); };
  View->OnGroupingChanged = [this](TDataGridTableView *v) { GroupingChanged(v); };
  SetupNavigator(View->Navigator(), [View] { return View; });
  // A value typed into a cell enables Post and Cancel of the frame's
  // navigator too (the view's own follows by itself).
  View->OnEditorChanged = [this](TDataGridTableView *) {
    // The view can still report changes while the frame is being taken down, so the frame's
    // navigator is left alone then.
    if (!FDestroying)
      FNavigator->UpdateButtons();
  };
  // The navigators show where the focused record stands among those shown.
  View->OnRecordPlaceChanged = [this](TDataGridTableView *v) {
    if (FDestroying)
      return;
    v->Navigator()->UpdateButtons();
    // The view's own navigator follows every move, the frame's only those of the focused view.
    if (v == GetFocusedTableView())
      FNavigator->UpdateButtons();
  };
  ApplyViewOptions(View);
  View->ValueFormatter = [this, View](const TDataGridFilterCondition &c) {
    return FormatFilterTextValue(View, c);
  };
  View->OnFilterBoxChanged = [this](TDataGridTableView *) { UpdateFilteredText(); };
  View->OnFilterCustomize = [this](TDataGridTableView *v) {
    // Errors are shown here so that none travels back into the grid code that raised the event.
    try {
      ShowFilterBuilder(v);
    } catch (...) {
      ShowException(std::current_exception());
    }
  };
  View->OnFilterButtonClick = [this](TDataGridTableView *v, int item) {
    try {
      ColumnFilterButtonClick(v, item);
    } catch (...) {
      ShowException(std::current_exception());
    }
  };
}

// A top view is named by the number of levels, a detail view from its parent's name together with
// the names its siblings already have.
QString TBaseDataFrame::GetViewName(TDataGridTableView *ParentView, bool TableView) const {
  if (!ParentView || !ParentView->Level())
    return GridRules::TopViewName(FdgData->LevelCount(), TableView);
  TDataGridLevel *parent = ParentView->Level();
  QStringList siblings;
  for (int i = 0; i < parent->ChildCount(); ++i)
    if (TDataGridTableView *v = parent->Children(i)->View())
      siblings << v->Name();
  return GridRules::DetailViewName(ParentView->Name(), siblings, TableView);
}

TDataGridTableView *TBaseDataFrame::CreateGridView(TDataGridTableView *ParentView,
                                                   TDataSet *DataSet, const QString &Caption,
                                                   const QString &Name, bool TableView) {
  FdgData->BeginUpdate();
  // The guard pairs EndUpdate with BeginUpdate also when making the level or its view throws.
  const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
  const QString name = Name.isEmpty() ? GetViewName(ParentView, TableView) : Name;
  TDataGridLevel *level = FdgData->AddLevel(
      Caption, nullptr, ParentView ? ParentView->Level() : nullptr, TableView ? vkTable : vkCard);
  // The caption is passed empty because AddLevel has already set it; CreateLevelView changes a
  // caption only when given one.
  return CreateLevelView(level, DataSet, QString(), name, TableView);
}

// Puts a view of the wanted kind on the level and binds the data set to it, for new levels and for
// SwitchViewKind alike. It does not open the data set.
TDataGridTableView *TBaseDataFrame::CreateLevelView(TDataGridLevel *Level, TDataSet *DataSet,
                                                    const QString &Caption, const QString &Name,
                                                    bool TableView) {
  FdgData->BeginUpdate();
  const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
  TDataGridTableView *view = Level->View();
  // Equal here means the wrong kind: a card view (true) when a table is wanted (true) is replaced,
  // while a table view (false) is kept.
  if (!view || view->IsCardView() == TableView) {
    view = new TDataGridTableView(nullptr, TableView ? vkTable : vkCard);
    Level->SetView(view);
    ViewCreated(view);
  }
  // A view made after the window's font walk (the grid's own, or one made
  // here) takes the grid font now; it had the system font of the frame.
  if (ShellHooks().GlobalUpdateComponentsFont)
    ShellHooks().GlobalUpdateComponentsFont(view, FDatabase);
  if (!Caption.isEmpty())
    Level->SetCaption(Caption);
  view->setObjectName(
      Name.isEmpty()
          ? GetViewName(Level->ParentLevel() ? Level->ParentLevel()->View() : nullptr, TableView)
          : Name);
  // The data's own rows are read in steps after the open; details and
  // further result sets at once.
  view->SetLoadInSteps(DataSet && DataSet == Query() && Level->IsTopLevel());
  // Load steps and grid mode are set before the data set, so that they already hold when the view
  // first meets its data.
  view->SetGridMode(!IsLoadAllRowsMode());
  view->SetDataSet(DataSet);
  ApplyGridModeOptions(view);
  const bool writable = !IsReadOnlyDataSet(DataSet);
  // The last right is given to top levels only, so detail levels lack it even when their data can
  // be written.
  view->SetEditingRights(writable, writable, writable, writable && Level->IsTopLevel());
  if (DataSet && DataSet == Query()) {
    // Rows the view reads as it scrolls count as fetched.
    connect(view->DataModel(), &QAbstractItemModel::rowsInserted, this, [this, view] {
      // The connection lasts as long as the model, so the handler checks again that the view still
      // shows the main query.
      if (view->DataSet() != Query() || FDestroying)
        return;
      // The count only grows here: rows arriving again after a reload do not lower or repeat it.
      if (view->RecordCount() > FRecordsFetched) {
        FRecordsFetched = view->RecordCount();
        if (TDataSetInfo *info = FDataSetInfoMap.Get(Query()))
          info->RecordsFetched = FRecordsFetched;
        UpdateRecordsStatus();
      }
    });
  }
  return view;
}

// The index counts from 0 and the caption from 1, so index 0 without an object name gives "Result
// 1".
QString TBaseDataFrame::TopLevelCaption(int Index) const {
  QString name;
  if (auto *child = qobject_cast<TfmBaseChild *>(Owner()))
    name = child->ObjectName();
  // Without an object name the results are numbered from the first.
  if (name.isEmpty())
    return QStringLiteral("Result %1").arg(Index + 1);
  return GridRules::ResultCaption(name, Index);
}

TDataGridTableView *TBaseDataFrame::GetFocusedTableView() const {
  return FocusedView();
}

// Gives -1 when no view has the focus.
int TBaseDataFrame::FocusedColumn() const {
  TDataGridTableView *view = GetFocusedTableView();
  return view ? view->FocusedItem() : -1;
}

TField *TBaseDataFrame::FocusedField() const {
  TDataGridTableView *view = GetFocusedTableView();
  return view ? view->ItemField(view->FocusedItem()) : nullptr;
}

bool TBaseDataFrame::HasBLOBs() const {
  for (int i = 0; i < DatasetCount(); ++i)
    if (DataSetHasBlobs(GetDatasets(i)))
      return true;
  return false;
}

void TBaseDataFrame::SetDataSetReadOnly(TDataSet *DataSet, bool ReadOnly) {
  auto *c = qobject_cast<TComponent *>(DataSet);
  if (!c)
    return;
  // Only the bit of value 2 changes. A tag of 65536 becomes 65538 when set read-only and 65536
  // again when cleared, so the failed mark survives.
  c->SetTag(ReadOnly ? c->Tag() | 2 : c->Tag() & ~qintptr(2));
  if (TDataGridLevel *level = FdgData->LevelOfDataSet(DataSet))
    if (TDataGridTableView *view = level->View())
      view->SetEditingRights(!ReadOnly, !ReadOnly, !ReadOnly, !ReadOnly && level->IsTopLevel());
  UpdateNavigatorSource();
}

// ---------------------------------------------------------------------------
// Detail levels

TDataGridTableView *TBaseDataFrame::CreateDetailLevel(
    TDataGridTableView *MasterView, TDataSet *DataSet, const QString &Caption, bool TableView,
    const QString &MasterFields, const QString &DetailFields, const QString &KeyFields,
    const QString &TableName, const QString &SqlPar, const QString &Sql, const QString &ViewName) {
  // Takes over the data set: if anything fails, the data set is freed with its level or alone, and
  // the error goes on to the caller. In a background open this function returns before the rows
  // are there, and LevelDataSetOpened finishes the work.
  FCreatingSublevel = true;
  const auto creating = qScopeGuard([&] { FCreatingSublevel = false; });
  TDataGridLevel *level = nullptr;
  TDataGridTableView *view = nullptr;
  try {
    // When not all rows are loaded, the detail query follows the master's current row through this
    // link. With all rows loaded there is no link, and ApplyMasterKeys ties the details to their
    // master.
    if (!IsLoadAllRowsMode() && MasterView && MasterView->DataSource())
      LinkMasterSource(DataSet, MasterView->DataSource());
    view = CreateGridView(MasterView, DataSet, Caption, ViewName, TableView);
    level = view->Level();
    FLevels.AddLevel(level, TableName, SqlPar, Sql);
    // The key names must be in place before the open, because LevelDataSetOpened already applies
    // the master keys.
    view->SetMasterKeyFieldNames(MasterFields);
    view->SetDetailKeyFieldNames(DetailFields);
    view->SetKeyFieldNames(KeyFields);
    TWaitCursor cursor;
    OpenLevelDataSet(DataSet);
  } catch (...) {
    // The data set goes with its level, or alone when there is none yet.
    if (level)
      DeleteLevelNow(level);
    else
      FreeLevelDataSet(DataSet);
    // Rethrown after the cleanup, so the caller never gets a view on a level that has gone.
    throw;
  }
  if (TDataGridLevel *master = level->ParentLevel()) {
    TBaseGridOptions *grid = DataFrameGridOptions();
    // Tabs are hidden only for a single detail with the option on. Without any settings they are
    // shown on top.
    if (!(master->ChildCount() <= 1 && grid && grid->HideDetailTabsForOne()))
      master->SetDetailTabs(grid && !grid->DetailTabsOnTop() ? dtabLeft : dtabTop);
    else
      master->SetDetailTabs(dtabNone);
    view->ApplyMasterKeys(master->View());
  }
  return view;
}

TDataGridTableView *
TBaseDataFrame::AddDetailLevel(TDataGridLevel *MasterLevel, const QString &Caption, bool TableView,
                               const QString &MasterFields, const QString &DetailFields,
                               const QString &SqlPar, const QString &Sql, const QString &TableName,
                               const QString &ViewName) {
  if (!MasterLevel || !MasterLevel->View())
    return nullptr;
  FCreatingSublevel = true;
  const auto creating = qScopeGuard([&] { FCreatingSublevel = false; });
  QString keys;
  try {
    // Keys come from the table when one is named, otherwise from the query text.
    keys = TableName.isEmpty() ? GetQueryKeyFields(Sql) : GetTableKeyFields(TableName);
  } catch (...) {
    // Keys that cannot be found leave the level without keys.
    keys.clear();
  }
  // The full statement fetches the details of all masters at once; the one with parameters is run
  // for a master's row.
  TDataSet *ds = CreateLevelDataSet(IsLoadAllRowsMode() ? Sql : SqlPar);
  return CreateDetailLevel(MasterLevel->View(), ds, Caption, TableView, MasterFields, DetailFields,
                           keys, TableName, SqlPar, Sql, ViewName);
}

// Opens a level's data set in one of two ways. Loading all rows with background execution starts a
// runner, whose end goes to LevelDataSetOpenEnd. Otherwise the set is opened here, and errors
// reach the caller directly.
void TBaseDataFrame::OpenLevelDataSet(TDataSet *DataSet) {
  if (!FIsAfterOpen && IsLoadAllRowsMode() && IsAsyncExec()) {
    // One open runs at a time. A data set turned away here stays closed until OpenNextLevelDataSet
    // finds it after the running one ends.
    if (Executing())
      return;
    FExecuting = true;
    // Not paired in this function: LevelDataSetOpenEnd calls the matching EndUpdate.
    FdgData->BeginUpdate();
    ShowQueryExecuting();
    StartTiming();
    // The runner may end after the frame has been deleted. The guarded pointer then reads null and
    // the callback does nothing.
    QPointer<TBaseDataFrame> self(this);
    StartRunner(DataSet, false,
                [self](TBaseAsyncRunThread *r, TDataSet *d, const QString &e, const QString &) {
                  if (!self)
                    return;
                  self->StopTiming();
                  self->RunnerEnded(r);
                  self->LevelDataSetOpenEnd(d, e, self->Canceled());
                });
    if (dmTimer)
      dmTimer->AddToTimer(this, &TBaseDataFrame::AsyncTimerTick);
    return;
  }
  BeforeOpenLevelDataSet(DataSet);
  OpenDataSet(DataSet);
  // A data set that is still closed after the call skips the follow-up work.
  if (DataSet->Active())
    LevelDataSetOpened(DataSet);
}

void TBaseDataFrame::LevelDataSetOpened(TDataSet *DataSet) {
  if (TDataGridLevel *level = FdgData->LevelOfDataSet(DataSet))
    if (TDataGridTableView *view = level->View()) {
      // Controls bound to the data set stay quiet while the view's items are rebuilt from its
      // fields.
      DataSet->DisableControls();
      view->RebuildItems();
      DataSet->EnableControls();
      if (!FIsExecuteMethod)
        RestoreSorting(view);
      // Repeated here for background opens, where the rows come only after CreateDetailLevel has
      // applied the keys once.
      if (TDataGridLevel *master = level->ParentLevel())
        view->ApplyMasterKeys(master->View());
    }
  UpdateDataSetEditable(DataSet);
  // Passes the present read-only state back in, which renews the view's editing rights and the
  // navigator now that the data set is open.
  SetDataSetReadOnly(DataSet, IsReadOnlyDataSet(DataSet));
  if (BarManager())
    EnableBlobTab(HasBLOBs());
}

// Ends a background open: settles the grid and the waiting display, deals with a failure, then
// starts the next pending level. The order matters, as the next open calls BeginUpdate and shows
// the waiting display again.
void TBaseDataFrame::LevelDataSetOpenEnd(TDataSet *DataSet, const QString &Error, bool Canceled) {
  // Cleared first, because OpenNextLevelDataSet at the end starts nothing while an open counts as
  // running.
  FExecuting = false;
  if (dmTimer)
    dmTimer->DelFromTimer(this, &TBaseDataFrame::AsyncTimerTick);
  const bool opened = !Canceled && DataSet && DataSet->Active();
  const QString error = Canceled && !OriginalCancelMsg() ? QString() : Error;
  try {
    if (opened)
      LevelDataSetOpened(DataSet);
  } catch (...) {
    // An error in the follow-up work must still release the grid lock taken in OpenLevelDataSet.
    // The waiting display stops only if no other runner needs it.
    FdgData->EndUpdate();
    if (RunnerCount() == 0)
      FfrmWaiting->Stop();
    throw;
  }
  // Released before the question below, so the grid can repaint while the message box is open.
  FdgData->EndUpdate();
  FfrmWaiting->Stop();
  TDataGridLevel *level = FdgData->LevelOfDataSet(DataSet);
  if (!Canceled && !error.isEmpty() && DataSet) {
    // Marks the data set as failed. If the user keeps the level, the search for the next one
    // passes over it instead of trying and failing again without end.
    if (auto *c = qobject_cast<TComponent *>(DataSet))
      c->SetTag(c->Tag() | FailedDetailTag);
    if (level && AskDeleteFailedLevel(level, error))
      FNeedDeleteLevel = true;
  }
  // The message box runs its own event loop, in which the frame may have begun to close.
  if (FDestroying)
    return;
  if (FNeedDeleteLevel) {
    // Reset before the delete, so the request cannot act on a later level.
    FNeedDeleteLevel = false;
    if (level)
      DeleteLevelNow(level);
  }
  OpenNextLevelDataSet();
}

// Only OK deletes the level. Any other answer keeps it, empty and marked as failed.
bool TBaseDataFrame::AskDeleteFailedLevel(TDataGridLevel *Level, const QString &Error) {
  const QString text =
      Format(GetMessageString(QStringLiteral("sErrorOnOpenSubLevel"),
                              QStringLiteral("Error on opening data of child level '%s':\r\n%s\r\n"
                                             "Delete the level?")),
             {Level->Caption(), Error});
  return MessageDlgEx(text, mtError, mbOKCancel, 0) == mrOk;
}

// Starts at most one data set. Its end comes back here through LevelDataSetOpenEnd, so the pending
// levels open as a chain that stops when none is left.
void TBaseDataFrame::OpenNextLevelDataSet() {
  if (!IsLoadAllRowsMode() || !IsAsyncExec() || Executing())
    return;
  auto failed = [](TDataSet *ds) {
    auto *c = qobject_cast<TComponent *>(ds);
    return c && (c->Tag() & FailedDetailTag);
  };
  // A std::function because the search calls itself. It looks through all direct children of a
  // level before going deeper, so siblings open before their details.
  std::function<TDataSet *(TDataGridLevel *)> find = [&](TDataGridLevel *level) -> TDataSet * {
    for (int i = 0; i < level->ChildCount(); ++i)
      if (TDataGridTableView *v = level->Children(i)->View())
        if (TDataSet *ds = v->DataSet(); ds && !ds->Active() && !failed(ds))
          return ds;
    for (int i = 0; i < level->ChildCount(); ++i) {
      TDataGridTableView *v = level->Children(i)->View();
      TDataSet *ds = v ? v->DataSet() : nullptr;
      // Nothing is opened below a failed level, since its details would have no master rows to
      // belong to.
      if (ds && (ds->Active() || !failed(ds)))
        if (TDataSet *found = find(level->Children(i)))
          return found;
    }
    return nullptr;
  };
  for (int i = 0; i < FdgData->LevelCount(); ++i)
    if (TDataSet *ds = find(FdgData->Levels(i))) {
      OpenLevelDataSet(ds);
      return;
    }
}

// Deletes a level with everything below it, top levels included; DeleteLevel is the guarded way in
// for commands.
void TBaseDataFrame::DeleteLevelNow(TDataGridLevel *Level) {
  if (!Level)
    return;
  FdgData->BeginUpdate();
  FCreatingSublevel = true;
  const auto end = qScopeGuard([&] {
    FCreatingSublevel = false;
    FdgData->EndUpdate();
  });
  // Details go before their master, and from last to first, because each delete shifts the indexes
  // after it.
  for (int i = Level->ChildCount() - 1; i >= 0; --i)
    DeleteLevelNow(Level->Children(i));
  if (TDataGridTableView *view = Level->View()) {
    TDataSet *ds = view->DataSet();
    view->ClearFilter();
    // The view lets go of the data set before it is closed and freed, so it is not left showing a
    // data set that has gone.
    view->SetDataSet(nullptr);
    if (ds) {
      ds->Close();
      FreeLevelDataSet(ds);
    }
  }
  // Taken off the frame's list while the level still exists, so no entry is left pointing to a
  // deleted one.
  FLevels.RemoveLevel(Level);
  FdgData->DeleteLevel(Level);
}

void TBaseDataFrame::DeleteLevel(TDataGridLevel *Level) {
  if (!Level || Level->IsTopLevel())
    return;
  DeleteLevelNow(Level);
  if (BarManager())
    EnableBlobTab(HasBLOBs());
}

void TBaseDataFrame::DeleteAllDetailLevels() {
  // One delete also removes the entries of the level's own details, so the index is tested again.
  // With five entries, deleting the last together with a detail at index 3 leaves three, and the
  // turn for index 3 is skipped.
  for (int i = FLevels.Count() - 1; i >= 0; --i)
    if (i < FLevels.Count())
      if (TDataGridLevel *level = FLevels.Items(i)->Level(); level && !level->IsTopLevel())
        DeleteLevelNow(level);
}

// ---------------------------------------------------------------------------
// Commands

void TBaseDataFrame::PostFrameCommand(int Code, qintptr Argument) {
  // Posts the command to the frame itself, and RunFrameCommand carries it out later. The view or
  // level that raised the event may thus be replaced or deleted once its handler has returned. An
  // argument must still make sense by then.
  PostWindowMessage(this, wmDataFrameCommand, Code, Argument);
}

void TBaseDataFrame::aAddLevelExecute() {
  PostFrameCommand(6);
}

void TBaseDataFrame::aDeleteLevelExecute(TDataGridLevel *Level) {
  TDataGridTableView *focused = FocusedView();
  // No level given means the focused one, but never the root view's.
  if (!Level) {
    if (!focused || focused == RootView())
      return;
    Level = focused->Level();
  }
  if (!Level || Level->IsTopLevel())
    return;
  // The pointer travels as a plain number and may be out of date on arrival; RunFrameCommand
  // checks it.
  PostFrameCommand(3, reinterpret_cast<qintptr>(Level));
}

void TBaseDataFrame::miTableViewClick(bool TableView) {
  PostFrameCommand(2, TableView ? 1 : 0);
}

void TBaseDataFrame::aNextTabExecute() {
  PostFrameCommand(7, 1);
}

void TBaseDataFrame::aPrevTabExecute() {
  PostFrameCommand(7, 0);
}

void TBaseDataFrame::aExpandAllExecute() {
  // Card views are passed over here and in the collapse command.
  if (TDataGridTableView *view = FocusedView(); view && !view->IsCardView())
    view->ExpandAll(true);
}

void TBaseDataFrame::aCollapseAllExecute() {
  if (TDataGridTableView *view = FocusedView(); view && !view->IsCardView())
    view->ExpandAll(false);
}

// Runs a posted command by its code. The numbers must match those given to PostFrameCommand, and
// an unknown one is ignored.
void TBaseDataFrame::RunFrameCommand(int Code, qintptr Argument) {
  switch (Code) {
  case 1:
    RunBlobCommand(Argument);
    break;
  case 2:
    SwitchViewKind(Argument != 0);
    break;
  case 4:
    SetGridMode(TGridMode(Argument));
    break;
  case 3: {
    // The level may have gone meanwhile: only a level still in the grid.
    auto *level = reinterpret_cast<TDataGridLevel *>(Argument);
    // The address is only compared with the levels in the grid and not followed until it is found
    // there.
    if (FdgData->AllLevels().contains(level))
      DeleteLevel(level);
    break;
  }
  case 5:
    ShowColumnSummary();
    break;
  case 6:
    AddGridLevelCommand();
    break;
  case 7:
    MoveTab(Argument != 0);
    break;
  default:
    break;
  }
}

// False means no level was described, and AddGridLevelCommand then stops without a change. The
// reference parameters would carry the answers back, the master level among them.
bool TBaseDataFrame::ExecuteAddGridLevel(TDataGridLevel *&, QString &, bool &, QString &, QString &,
                                         QString &, QString &, QString &) {
  return false;
}

void TBaseDataFrame::AddGridLevelCommand() {
  FCreatingSublevel = true;
  const auto creating = qScopeGuard([&] { FCreatingSublevel = false; });
  TDataGridTableView *focused = FocusedView();
  // May be null when nothing has the focus; AddDetailLevel then returns without adding anything.
  TDataGridLevel *master = focused ? focused->Level() : nullptr;
  QString caption, detailFields, masterFields, sqlPar, sql, tableName;
  bool tableView = true;
  if (!ExecuteAddGridLevel(master, caption, tableView, detailFields, masterFields, sqlPar, sql,
                           tableName))
    return;
  AddDetailLevel(master, caption, tableView, masterFields, detailFields, sqlPar, sql, tableName);
}

// Swaps the focused view for one of the other kind on the same level and data set, carrying over
// keys, column order and visibility. The data set is not opened again here, and the view's filter
// is cleared, not carried over.
void TBaseDataFrame::SwitchViewKind(bool TableView) {
  TDataGridTableView *old = FocusedView();
  // Unequal means the view is already of the wanted kind: a table view (false) asked to be a table
  // (true) ends here.
  if (!old || old->IsCardView() != TableView)
    return;
  TDataGridLevel *level = old->Level();
  if (!level)
    return;
  FdgData->BeginUpdate();
  const auto end = qScopeGuard([&] { FdgData->EndUpdate(); });
  // Everything worth keeping is read now, because CreateLevelView puts another view on the level
  // and the old one must not be used after that.
  TDataSet *ds = old->DataSet();
  const QString name = old->Name();
  const QStringList visible = VisibleCaptions(old);
  QList<int> order = old->ItemOrder();
  const QString masterKeys = old->MasterKeyFieldNames();
  const QString detailKeys = old->DetailKeyFieldNames();
  const QString keys = old->KeyFieldNames();
  old->ClearFilter();
  // Only the first top level sets the remembered choice; switching a detail or a further result
  // leaves it alone.
  if (level->IsTopLevel() && FdgData->IndexOfLevel(level) == 0)
    FCardViewSelected = !TableView;
  TDataGridTableView *view = CreateLevelView(
      level, ds, QString(), GridRules::SwitchedViewName(name, TableView), TableView);
  view->SetMasterKeyFieldNames(masterKeys);
  view->SetDetailKeyFieldNames(detailKeys);
  view->SetKeyFieldNames(keys);
  view->SetItemOrder(order);
  // Items are matched by caption, so columns sharing a caption are all shown if any of them was.
  for (int i = 0; i < view->ItemCount(); ++i)
    view->SetItemVisible(i, visible.contains(view->ItemCaption(i)));
  if (TDataGridLevel *master = level->ParentLevel())
    view->ApplyMasterKeys(master->View());
  FdgData->SetFocusedView(view);
}

void TBaseDataFrame::MoveTab(bool Next) {
  TDataGridTableView *focused = FocusedView();
  TDataGridLevel *level = focused ? focused->Level() : nullptr;
  if (!level)
    return;
  // At the ends the index falls outside the row: stepping back from 0 asks for -1. Without a
  // sibling there, nothing moves.
  const int index = level->Index() + (Next ? 1 : -1);
  if (level->IsTopLevel()) {
    if (TDataGridLevel *sibling = FdgData->Levels(index))
      FdgData->SetActiveLevel(sibling);
    return;
  }
  TDataGridLevel *parent = level->ParentLevel();
  if (TDataGridLevel *sibling = parent->Children(index)) {
    parent->SetActiveChild(sibling);
    if (TDataGridTableView *view = sibling->View()) {
      FdgData->SetFocusedView(view);
      // A detail view without a focused record starts at its first one.
      if (view->FocusedRecordIndex() < 0)
        view->SetFocusedRecordIndex(0);
    }
  }
}

// ---------------------------------------------------------------------------
// Focus

void TBaseDataFrame::FocusedViewChanged(TDataGridTableView *Previous, TDataGridTableView *Focused) {
  TDataGridLevel *level = Focused ? Focused->Level() : nullptr;
  if (!FIsAfterOpen) {
    // For a detail level the status shows its caption and the linked fields, such as "Orders (ID -
    // CUSTOMER_ID)". Top levels clear the text.
    if (level && !level->IsTopLevel())
      SetStatusText(4, QStringLiteral("%1 (%2 - %3)")
                           .arg(level->Caption(), Focused->MasterKeyFieldNames(),
                                Focused->DetailKeyFieldNames()));
    else
      SetStatusText(4, QString());
  }
  UpdateFindHint();
  UpdateHandOverCaptions();
  UpdateNavigatorSource();
  // Record counts are swapped only between two result sets. Moving into a detail level and back
  // keeps the counts of the result above it.
  const bool bothTop = Previous && Previous->Level() && Previous->Level()->IsTopLevel() && level &&
                       level->IsTopLevel();
  if (!FIsAfterOpen && bothTop && Previous != Focused) {
    // The frame's counters belong to the focused result, so they are put away for the old one
    // before those of the new one are loaded.
    if (TDataSetInfo *info = FDataSetInfoMap.Get(Previous->DataSet())) {
      info->RecordsFetched = FRecordsFetched;
      info->RecordsTotal = FRecordsTotal;
    }
    if (TDataSetInfo *info = FDataSetInfoMap.Get(Focused->DataSet())) {
      FRecordsFetched = info->RecordsFetched;
      FRecordsTotal = info->RecordsTotal;
    }
  }
  // Comes last so that it shows the counters just loaded.
  UpdateStatusBarText();
}

// ---------------------------------------------------------------------------
// Bars

namespace {

// The frame's bars side by side, or one under the other when the frame is
// too narrow for them side by side, so that none of them is cut (the find
// box stays whole beside the navigator).
class TDataBarRow : public QWidget {
public:
  using QWidget::QWidget;

protected:
  bool event(QEvent *e) override {
    // Qt sends this event when a child's size hint or visibility changes, as when the limit bar is
    // shown or hidden, which can alter the space needed without a resize.
    if (e->type() == QEvent::LayoutRequest)
      Arrange();
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent *e) override {
    QWidget::resizeEvent(e);
    Arrange();
  }

private:
  void Arrange() {
    auto *box = qobject_cast<QBoxLayout *>(layout());
    if (!box)
      return;
    // Adds up the wanted widths of the bars not hidden; the stretch at the end has no widget and
    // does not count. Bars wanting 420 and 180 need 600, so a row 500 wide puts them one under the
    // other.
    int needed = 0;
    for (int i = 0; i < box->count(); ++i)
      if (QWidget *w = box->itemAt(i)->widget(); w && !w->isHidden())
        needed += w->sizeHint().width();
    const QBoxLayout::Direction direction =
        needed > width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // A changed direction makes the layout ask for another pass, which comes back here. That pass
    // finds the direction already right and ends.
    if (box->direction() != direction)
      box->setDirection(direction);
  }
};

} // namespace

// Gathers the navigator, the find box and the limit controls into the two toolbars. All of these
// must exist before the call.
void TBaseDataFrame::CreateDataBars() {
  auto *row = new TDataBarRow(this);
  row->setObjectName(QStringLiteral("dcData"));
  // The fixed vertical policy keeps the row at the height of its bars, one or two lines, and
  // leaves the rest to the grid.
  row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  FDataBar =
      new QToolBar(GetMessageString(QStringLiteral("sDataBar"), QStringLiteral("Data")), row);
  FDataBar->setObjectName(QStringLiteral("DataBar"));
  FDataBar->setMovable(false);
  UpdateFindHint();
  // The toolbar shows the controls it holds; none of them is hidden before.
  FLimitEditor->setVisible(true);
  FDataBar->addWidget(FNavigator);
  FDataBar->addSeparator();
  auto *find =
      new QLabel(GetMessageString(QStringLiteral("sFind"), QStringLiteral("Find:")), FDataBar);
  find->setObjectName(QStringLiteral("laFind"));
  find->setBuddy(FFindEdit);
  find->setContentsMargins(4, 0, 4, 0);
  FDataBar->addWidget(find);
  // The width saved by ClearDataBars in an earlier run, or the default.
  FFindEdit->setFixedWidth(StoredFindPanelWidth());
  FDataBar->addWidget(FFindEdit);
  FLimitBar =
      new QToolBar(GetMessageString(QStringLiteral("sLimitBar"), QStringLiteral("Limit")), row);
  FLimitBar->setObjectName(QStringLiteral("LimitBar"));
  FLimitBar->setMovable(false);
  FLimitBar->addSeparator();
  FLimitBar->addAction(FaLimitFirst);
  FLimitBar->addAction(FaLimitPrev);
  FLimitEditor->setSingleStep(100);
  // At least 60 pixels, more if the editor's own hint asks for it.
  FLimitEditor->setFixedWidth(qMax(60, FLimitEditor->sizeHint().width()));
  FLimitBar->addWidget(FLimitEditor);
  FLimitBar->addAction(FaLimitNext);
  FLimitBar->addAction(FaLimitLast);
  FLimitBar->setVisible(FLimitBarVisible);
  rowLayout->addWidget(FDataBar);
  rowLayout->addWidget(FLimitBar);
  rowLayout->addStretch(1);
  // Inserted at index 0, before everything else in the frame's layout.
  if (auto *frameLayout = qobject_cast<QBoxLayout *>(layout()))
    frameLayout->insertWidget(0, row);
}

// Saves the width of the find box, at most once in the frame's life, and does nothing if the box
// was never made.
void TBaseDataFrame::ClearDataBars() {
  if (FDataBarsCleared || !FFindEdit)
    return;
  // Set before the write, so a store that fails is not tried a second time.
  FDataBarsCleared = true;
  try {
    TRegistry reg;
    // Unlike the reading side, this creates the key when it is missing.
    if (reg.OpenKey(DataBarKey(), true))
      reg.WriteInteger(QStringLiteral("FindPanelWidth"), FFindEdit->width());
  } catch (...) {
    // A store that cannot be written keeps the width it had.
  }
}
