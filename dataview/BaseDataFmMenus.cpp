// The data frame's commands: its actions, the data menu and the form view
// menu, the rule by which every action is enabled, the deletion question,
// the keys of the grid views and the mouse wheel.

#include "dataview/BaseDataFm.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/GridOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "shell/MissingWindows.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTimer>

namespace {

// A null Id marks a text that is not looked up among the messages and is shown as it stands. The
// table's position is the navigator's button index, so entries cannot be reordered freely.
struct TNavigatorHint {
  const char *Id;
  const char *Text;
};

// By button index; Append (7) keeps its own hint.
const TNavigatorHint NavigatorHints[16] = {
    {"sDB_NavigatorHint_First", "First record"},
    {"sDB_NavigatorHint_PriorPage", "Prior page"},
    {"sDB_NavigatorHint_Prior", "Prior record"},
    {"sDB_NavigatorHint_Next", "Next record"},
    {"sDB_NavigatorHint_NextPage", "Next page"},
    {"sDB_NavigatorHint_Last", "Last record"},
    {"sDB_NavigatorHint_Insert", "Insert record"},
    {nullptr, "Append Record"},
    {"sDB_NavigatorHint_Delete", "Delete record (Ctrl+Del)"},
    {"sDB_NavigatorHint_Edit", "Edit record (F2)"},
    {"sDB_NavigatorHint_Post", "Post edit (Ctrl+Enter)"},
    {"sDB_NavigatorHint_Cancel", "Cancel edit"},
    {"sDB_NavigatorHint_Refresh", "Refresh data"},
    {"sDB_NavigatorHint_SaveBookmark", "Save Bookmark"},
    {"sDB_NavigatorHint_GotoBookmark", "Go to Bookmark"},
    {"sDB_NavigatorHint_Filter", "Filter data"},
};

QString Msg(const char *id, const char *text) {
  return GetMessageString(QLatin1String(id), QString::fromUtf8(text));
}

// Accepts null and answers false, so a true result also tells the caller that the data set is
// there.
bool IsEditing(const TDataSet *ds) {
  return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

} // namespace

// An index outside 0 to 15 gives an empty hint instead of reading past the table.
QString TBaseDataFrame::NavigatorHint(int Button) {
  if (Button < 0 || Button >= 16)
    return QString();
  const TNavigatorHint &h = NavigatorHints[Button];
  return h.Id ? Msg(h.Id, h.Text) : QString::fromUtf8(h.Text);
}

// The cast is needed because FrameActions is not const. The lookup goes by the name given in
// CreateMenuActions, and several callers use the result without a null test, so those names must
// stay in step.
QAction *TBaseDataFrame::FrameAction(const QString &Name) const {
  return const_cast<TBaseDataFrame *>(this)->FrameActions()->ActionByName(Name);
}

// Takes away the keys alone; the actions stay usable from the menus. Names that are not found are
// passed over.
void TBaseDataFrame::YieldShortCuts(const QStringList &Names) {
  for (const QString &name : Names)
    if (QAction *a = FrameAction(name))
      a->setShortcuts({});
}

// ---------------------------------------------------------------------------
// Actions and menus

void TBaseDataFrame::CreateMenuActions() {
  // The actions must exist before CreatePopupMenus and UpdateActions run, since both fetch them by
  // these name strings. Renaming one here means changing it there as well.
  TActionList *actions = FrameActions();
  auto add = [&](const char *name, const char *caption, const char *category,
                 std::function<void()> handler, const QKeySequence &shortcut = QKeySequence()) {
    QAction *a = actions->AddAction(QLatin1String(name), QString::fromUtf8(caption), shortcut);
    a->setProperty("Category", QString::fromUtf8(category));
    // Qt does not support exceptions leaving a slot, so each handler's errors are caught and shown
    // here. A handler added through this helper needs no try block of its own.
    connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] {
      try {
        handler();
      } catch (...) {
        ShowException(std::current_exception());
      }
    });
    return a;
  };
  const char *io = "Export/Import";
  // The export and import wizards are bound at start-up; a command whose
  // wizard is not bound is disabled with a hint (UpdateActions).
  add("aExportData", "&Export Data...", io, [this] { ExportData(); });
  add("aExportAsInsert", "Export as &SQL Script...", io, [this] { ExportAsInsert(); });
  add("aImportData", "&Import Data...", io, [this] { ImportData(); });
  // Loading and saving on the server host, for MySQL data.
  add("aLoadData", "&Load Data...", io, [this] {
    if (DataFrameWizards().ShowLoadDataWindow && !TableName().isEmpty())
      DataFrameWizards().ShowLoadDataWindow(Database(), TableName());
  });
  add("aSaveData", "Save Data to File on Server...", io, [this] {
    if (!DataFrameWizards().ShowSaveDataWizard)
      return;
    // Data without a table is saved through its SQL text, with the last argument false; a table is
    // passed by name, with true.
    if (TableName().isEmpty())
      DataFrameWizards().ShowSaveDataWizard(Database(), GetDataSQL(true, false), false);
    else
      DataFrameWizards().ShowSaveDataWizard(Database(), TableName(), true);
  })->setToolTip(QStringLiteral("Save Data to File on Server"));
  const char *set = "Set Field Value";
  add("aSetToNull", "Set to &NULL", set, [this] { aSetToNullExecute(); });
  add("aSetToEmptyString", "Set to Empty &String", set, [this] { aSetToEmptyStringExecute(); });
  add("aSetToNow", "Set to No&w", set, [this] { aSetToNowExecute(); });
  add("aSetToGUID", "Set to New &GUID", set, [this] { aSetToGUIDExecute(); });
  add("aEditBlob", "Edit &BLOB...", "Blob", [this] { aEditBlobExecute(); });
  add("aSaveBlob", "Save BLOB to File...", "Blob", [this] { aSaveBlobExecute(); });
  add("aLoadBlob", "Load BLOB from File...", "Blob", [this] { aLoadBlobExecute(); });
  const char *filter = "Filter";
  // The number is the comparison code that aQFilterExecute takes. The codes do not follow the
  // order of these lines: 1 is =, 2 is <>, 3 is <, 4 is >, 5 is <= and 6 is >=.
  add("aQFilterEquals", "= Value", filter, [this] { aQFilterExecute(1); });
  add("aQFilterSmaller", "< Value", filter, [this] { aQFilterExecute(3); });
  add("aQFilterGreater", "> Value", filter, [this] { aQFilterExecute(4); });
  add("aQFilterNotEquals", "<> Value", filter, [this] { aQFilterExecute(2); });
  add("aQFilterSmallerEquals", "<= Value", filter, [this] { aQFilterExecute(5); });
  add("aQFilterGreaterEquals", ">= Value", filter, [this] { aQFilterExecute(6); });
  add("aDisableFilter", "Disable Filter", filter, [this] { aDisableFilterExecute(); });
  const char *clip = "Copy/Paste";
  add("aCopy", "Copy Cell", clip, [this] { aCopyExecute(); });
  add("aPaste", "Paste Cell", clip, [this] { aPasteExecute(); });
  add("aCopyAll", "Copy All &Records", clip, [this] { aCopyAllExecute(); });
  add("aCopySelected", "Copy &Selected Records", clip, [this] { aCopySelectedExecute(); });
  add("aPasteRecs", "Paste Records", clip, [this] { aPasteRecsExecute(); });
  // These two share their captions with aCopy and aPaste but are actions of their own, used by the
  // form view menu.
  add("aCopyFormView", "Copy Cell", clip, [this] { aCopyFormViewExecute(); });
  add("aPasteFormView", "Paste Cell", clip, [this] { aPasteFormViewExecute(); });
  const char *grid = "Grid";
  add("aAddLevel", "&Add Grid Level...", grid, [this] {
    aAddLevelExecute();
  })->setToolTip(QStringLiteral("Add Level"));
  add("aDeleteLevel", "&Delete Grid Level", grid, [this] {
    aDeleteLevelExecute();
  })->setToolTip(QStringLiteral("Delete Current Level"));
  add("aSummary", "Column S&ummary...", grid, [this] { PostFrameCommand(5); });
  add("aBestFit", "Fit Columns &Widths", grid, [this] { aBestFitExecute(); });
  add("aExpandAll", "E&xpand All", grid, [this] { aExpandAllExecute(); });
  add("aCollapseAll", "C&ollapse All", grid, [this] { aCollapseAllExecute(); });
  add("aNextTab", "Next Tab", grid, [this] {
    aNextTabExecute();
  })->setToolTip(QStringLiteral("Next Tab"));
  add("aPrevTab", "Previous Tab", grid, [this] {
    aPrevTabExecute();
  })->setToolTip(QStringLiteral("Previous Tab"));
  // Linked details need foreign-key support the server kinds lack so far.
  QAction *fk = add("aShowFKDetails", "Show Linked Details", grid, [] {});
  fk->setToolTip(QStringLiteral("Show Linked Table Details"));
  fk->setCheckable(true);
  // While the action is hidden, the flag L in UpdateActions stays false, so it does not block
  // adding or deleting levels.
  fk->setVisible(false);
  add("aClearSorting", "Clear Sorting", "", [this] { aClearSortingExecute(); });
  // The grid's Insert key, also at hand in the menu (the key is the view's).
  add("aInsertRecord", "&Insert Record\tIns", "Data", [this] {
    if (TDataGridTableView *view = GetFocusedTableView())
      view->InsertRecord();
  });
}

void TBaseDataFrame::CreatePopupMenus() {
  auto action = [this](const char *name) { return FrameAction(QLatin1String(name)); };
  FDataMenu = new QMenu(this);
  FDataMenu->setObjectName(QStringLiteral("pmData"));
  for (const char *name : {"aCopy", "aPaste", "aCopyAll", "aCopySelected", "aPasteRecs"})
    FDataMenu->addAction(action(name));
  FDataMenu->addSeparator();
  FDataMenu->addAction(action("aInsertRecord"));
  FDataMenu->addSeparator();
  // Submenus and the kind and mode entries are created with empty texts; SetMenuCaptions fills
  // them in at the end.
  FDataManipulationMenu = FDataMenu->addMenu(QString());
  for (const char *name : {"aExportData", "aExportAsInsert", "aImportData"})
    FDataManipulationMenu->addAction(action(name));
  FDataManipulationMenu->addSeparator();
  for (const char *name : {"aLoadData", "aSaveData"})
    FDataManipulationMenu->addAction(action(name));
  FDataMenu->addSeparator();
  FFilterSubMenu = FDataMenu->addMenu(QString());
  for (const char *name : {"aQFilterEquals", "aQFilterNotEquals", "aQFilterSmaller",
                           "aQFilterGreater", "aQFilterSmallerEquals", "aQFilterGreaterEquals"})
    FFilterSubMenu->addAction(action(name));
  FDataMenu->addAction(action("aDisableFilter"));
  FDataMenu->addAction(action("aClearSorting"));
  FDataMenu->addSeparator();
  FSetToSubMenu = FDataMenu->addMenu(QString());
  for (const char *name : {"aSetToNull", "aSetToEmptyString", "aSetToNow", "aSetToGUID"})
    FSetToSubMenu->addAction(action(name));
  FDataMenu->addSeparator();
  FDataMenu->addAction(action("aEditBlob"));
  FDataMenu->addAction(action("aSaveBlob"));
  FDataMenu->addSeparator();
  FDataMenu->addAction(aReopenData());
  FDataMenu->addSeparator();
  for (const char *name : {"aExpandAll", "aCollapseAll", "aNextTab", "aPrevTab"})
    FDataMenu->addAction(action(name));
  FDataMenu->addSeparator();
  FDataMenu->addAction(action("aShowFKDetails"));
  FLevelsSubMenu = FDataMenu->addMenu(QString());
  FLevelsSubMenu->addAction(action("aAddLevel"));
  FLevelsSubMenu->addAction(action("aDeleteLevel"));
  FLevelsSubMenu->addSeparator();
  // The group is exclusive: checking one kind unchecks the other, so later code only ever has to
  // check the right one.
  auto *kinds = new QActionGroup(this);
  FTableViewBtn = FLevelsSubMenu->addAction(QString(), this, [this] { miTableViewClick(true); });
  FCardViewBtn = FLevelsSubMenu->addAction(QString(), this, [this] { miTableViewClick(false); });
  for (QAction *a : {FTableViewBtn, FCardViewBtn}) {
    a->setCheckable(true);
    kinds->addAction(a);
  }
  FTableViewBtn->setChecked(true);
  FDataMenu->addSeparator();
  FDataMenu->addAction(action("aSummary"));
  FVisibleColumnsMenu = FDataMenu->addMenu(QString());
  FDataMenu->addAction(action("aBestFit"));
  FGridModeSubMenu = FDataMenu->addMenu(QString());
  auto *modes = new QActionGroup(this);
  // Each entry carries its mode as its data, which UpdatePopupState compares with the current mode
  // to find the entry to check. A further mode also has to be added to the list there and get its
  // text in SetMenuCaptions.
  auto mode = [this, modes](TGridMode m) {
    QAction *a =
        FGridModeSubMenu->addAction(QString(), this, [this, m] { PostFrameCommand(4, m); });
    a->setCheckable(true);
    a->setData(int(m));
    modes->addAction(a);
    return a;
  };
  FLoadAllRowsBtn = mode(gmLoadAllRows);
  FLoadVisibleRowsBtn = mode(gmLoadIfNeed);
  FDefaultModeBtn = mode(gmDefault);
  FLoadAllRowsBtn->setChecked(true);
  FDataMenu->addAction(aProperties());
  // Has to come after the last entry of the data menu is made: SetMenuCaptions tests FDataMenu
  // alone and then uses the other pointers unchecked.
  SetMenuCaptions();

  FFormViewMenu = new QMenu(this);
  FFormViewMenu->setObjectName(QStringLiteral("pmFormView"));
  FFormViewMenu->setTitle(QStringLiteral("Form View Menu"));
  FFormViewMenu->addAction(action("aCopyFormView"));
  FFormViewMenu->addAction(action("aPasteFormView"));
}

// Does nothing before the menus exist. Otherwise it can be called repeatedly, since it sets texts
// and creates nothing.
void TBaseDataFrame::SetMenuCaptions() {
  if (!FDataMenu)
    return;
  FDataMenu->setTitle(Msg("sDataMenu", "Data Menu"));
  FDataManipulationMenu->setTitle(Msg("sDataManipulation", "&Data Manipulation"));
  FFilterSubMenu->setTitle(Msg("sQuickFilter", "Quick &Filter"));
  FSetToSubMenu->setTitle(Msg("sSetValue", "Set &Value"));
  FLevelsSubMenu->setTitle(Msg("sGridLevels", "Grid &Levels"));
  FTableViewBtn->setText(Msg("sTableView", "&Table View"));
  FCardViewBtn->setText(Msg("sCardView", "&Card View"));
  FVisibleColumnsMenu->setTitle(Msg("sVisibleColumns", "Visible &Columns"));
  FGridModeSubMenu->setTitle(Msg("sGridMode", "Grid &Mode"));
  FLoadAllRowsBtn->setText(Msg("sLoadAllRows", "Load &All Rows"));
  FLoadVisibleRowsBtn->setText(Msg("sLoadVisibleRows", "Load &Visible Rows"));
  FDefaultModeBtn->setText(Msg("sDefaultA", "&Default"));
}

// Brings the menu up to date just before it is shown. False means that the grid has no level and
// the menu should stay closed.
bool TBaseDataFrame::PrepareDataMenu() {
  if (FdgData->LevelCount() == 0)
    return false;
  TDataGridTableView *view = GetFocusedTableView();
  // A table view with child levels cannot change its kind, while a card view always can. Without a
  // focused view both entries are disabled and Table View is shown as checked.
  const bool kindSwitch =
      view && (view->IsCardView() || !view->Level() || view->Level()->ChildCount() == 0);
  FTableViewBtn->setEnabled(kindSwitch);
  FCardViewBtn->setEnabled(kindSwitch);
  (view && view->IsCardView() ? FCardViewBtn : FTableViewBtn)->setChecked(true);
  // This order matters: UpdateActions also sets aPaste and aPasteRecs but knows nothing of the
  // clipboard, so UpdatePopupState has to follow it and narrow them down.
  UpdateActions();
  UpdatePopupState();
  FillVisibleColumnsMenu(view);
  return true;
}

void TBaseDataFrame::pmDataPopup(const QPoint &GlobalPos) {
  if (PrepareDataMenu())
    FDataMenu->popup(GlobalPos);
}

// The list is built anew for the view each time, so the item indexes held by the entries belong to
// its present columns.
void TBaseDataFrame::FillVisibleColumnsMenu(TDataGridTableView *View) {
  FVisibleColumnsMenu->clear();
  if (!View)
    return;
  int visible = 0;
  for (int i = 0; i < View->ItemCount(); ++i)
    visible += View->IsItemVisible(i) ? 1 : 0;
  // Entries follow the display order, while each one keeps the item index for showing and hiding.
  const QList<int> order = View->ItemOrder();
  for (int item : order) {
    QAction *a = FVisibleColumnsMenu->addAction(View->ItemCaption(item));
    a->setCheckable(true);
    a->setChecked(View->IsItemVisible(item));
    // The last visible column cannot be hidden.
    a->setEnabled(!(visible == 1 && View->IsItemVisible(item)));
    // The entries stay in the menu after it closes and may outlive the view, so the view is held
    // by a guarded pointer and tested before use.
    QPointer<TDataGridTableView> guard(View);
    // Connected after setChecked above, so that setting the initial check mark does not already
    // change the column.
    connect(a, &QAction::toggled, this, [guard, item](bool on) {
      if (guard)
        guard->SetItemVisible(item, on);
    });
  }
}

void TBaseDataFrame::UpdatePopupState() {
  const TGridMode mode = GridMode();
  for (QAction *a : {FLoadAllRowsBtn, FLoadVisibleRowsBtn, FDefaultModeBtn})
    if (a->data().toInt() == int(mode))
      a->setChecked(true);
  // The clipboard may have no data to give, hence the null test. Text or the BLOB format counts as
  // something to paste.
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  const bool hasData = mime && (mime->hasText() || mime->hasFormat(BlobDataMimeType()));
  TDataSet *ds = FocusedDataset();
  TDataGridTableView *view = GetFocusedTableView();
  // The records go into the focused view's rows.
  FrameAction(QStringLiteral("aPasteRecs"))
      ->setEnabled(hasData && ds && ds->Active() && !IsReadOnlyDataSet(ds) && IsResultSet());
  // A cell paste needs more than a record paste: a focused field and a focused row to receive the
  // value.
  FrameAction(QStringLiteral("aPaste"))
      ->setEnabled(hasData && ds && ds->Active() && !IsReadOnlyDataSet(ds) && FocusedField() &&
                   view && view->FocusedRecordIndex() >= 0);
}

// ---------------------------------------------------------------------------
// Enabling

void TBaseDataFrame::ScheduleUpdateActions() {
  // The timer is made on first use and is single-shot. Starting it again restarts it, so several
  // requests in a row end in one UpdateActions once control is back in the event loop.
  if (!FActionsTimer) {
    FActionsTimer = new QTimer(this);
    FActionsTimer->setSingleShot(true);
    connect(FActionsTimer, &QTimer::timeout, this, [this] {
      // A timeout may still arrive while the frame is being torn down, when its views and data
      // sets can no longer be relied on.
      if (!FDestroying)
        UpdateActions();
    });
  }
  // Set on each call, because UpdateActions raises the interval of the same timer to 100 while it
  // waits.
  FActionsTimer->setInterval(0);
  FActionsTimer->start();
}

void TBaseDataFrame::UpdateAppendHint(bool Opening) {
  // UpdateActions calls this on every run; the hints are touched only when the state has changed.
  if (Opening == FAppendHintOpening)
    return;
  FAppendHintOpening = Opening;
  const QString hint =
      Opening ? Msg("sAppendWhileOpening", "Append Record (once the rows have been read)")
              : NavigatorHint(nbAppend);
  // The hint goes to the frame's own navigator and to the one of each view in the grid, so that
  // they agree.
  FNavigator->SetHint(nbAppend, hint);
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *view = level->View())
      view->Navigator()->SetHint(nbAppend, hint);
}

void TBaseDataFrame::UpdateActions() {
  // A statement opening on its runner has the data set to itself: a row is
  // appended once its rows have been read (Append waits disabled, and its
  // hint says so).
  UpdateAppendHint(IsAsyncExec() && Executing());
  if (FdgData->UpdateCount() > 0 || FFetching || (IsAsyncExec() && Executing())) {
    // Rows are still coming or the grid is being rebuilt: the commands are
    // set once that is over, else they keep the state of the statement
    // before (a result opened inside a batch had Export Data disabled).
    if (!FActionsTimer || !FActionsTimer->isActive()) {
      // The call makes the timer if there is none yet, and the longer interval then replaces its
      // zero. While the wait lasts, the state is looked at again every 100 ms; with zero the event
      // loop would spin. A timer already running is left alone.
      ScheduleUpdateActions();
      FActionsTimer->setInterval(100);
      FActionsTimer->start();
    }
    return;
  }
  // Disables as well as enables, so each run sets the complete state and nothing of the previous
  // view is left. A name without an action is skipped.
  auto set = [this](const char *name, bool enabled) {
    if (QAction *a = FrameAction(QLatin1String(name)))
      a->setEnabled(enabled);
  };
  TDataGridTableView *view = GetFocusedTableView();
  TField *field = FocusedField();
  TDataSet *focusedDs = FocusedDataset();
  // The conditions build on each other: R is a result set, F adds a focused field, W a writable
  // data set behind that field. D asks the same of the focused data set, V wants rows left by the
  // filter, G a row to act on, T a table view.
  const bool R = IsResultSet();
  const bool F = R && field;
  const bool W = F && !IsReadOnlyDataSet(field->DataSet());
  const bool D = focusedDs && !IsReadOnlyDataSet(focusedDs);
  const bool V = view && view->FilteredRecordCount() > 0;
  // A record being edited or inserted counts as a row to act on even when no focused record index
  // is reported.
  const bool G = V && (view->FocusedRecordIndex() >= 0 || IsEditing(focusedDs));
  const bool T = view && !view->IsCardView();
  QAction *fk = FrameAction(QStringLiteral("aShowFKDetails"));
  const bool L = fk && fk->isVisible() && fk->isChecked();
  // Without a view or a field the value stays invalid, which counts as no value and disables Copy
  // Cell, just as a null does.
  const QVariant value = view && field ? view->FocusedValue(view->FocusedItem()) : QVariant();
  const bool hasValue = value.isValid() && !value.isNull();

  const TDataFrameWizards &wizards = DataFrameWizards();
  // The two conditions are passed on separately, so that a command whose wizard is not bound can
  // be told from one that merely cannot run now.
  const auto entry = [this](const char *name, bool canRun, bool bound, const char *entryName) {
    EnableEntryCommand(FrameAction(QLatin1String(name)), canRun, bound, QLatin1String(entryName));
  };
  entry("aExportData", R && CanExport(), bool(wizards.ShowDataExportWizard),
        "ShowDataExportWizard");
  entry("aExportAsInsert", R && CanExport(), bool(wizards.ShowExportSQLScriptWizard),
        "ShowExportSQLScriptWizard");
  entry("aImportData", R && D && CanImport(), bool(wizards.ShowDataImportWizard),
        "ShowDataImportWizard");
  entry("aLoadData", R && D && CanImport() && !TableName().isEmpty(),
        bool(wizards.ShowLoadDataWindow), "ShowLoadDataWindow");
  entry("aSaveData", R && CanExport(), bool(wizards.ShowSaveDataWizard), "ShowSaveDataWizard");
  set("aCopyAll", R && V);
  set("aCopySelected", R && view && !view->SelectedRecordIndexes().isEmpty());
  set("aCopy", F && view && view->FocusedRecordIndex() >= 0 && hasValue);
  set("aSetToNull", W && G && CanSetNull(field));
  set("aSetToEmptyString", W && G && CanSetEmptyString(field));
  set("aSetToNow", W && G && CanSetNow(field));
  set("aSetToGUID", W && G && IsGuidField(field));
  // Viewing and saving a BLOB are allowed on read-only data; loading one also needs D. The caption
  // below changes to View BLOB in the read-only case.
  const bool editBlob = F && G && IsEditAsBlob(field);
  set("aEditBlob", editBlob);
  set("aLoadBlob", editBlob && D);
  set("aSaveBlob", editBlob);
  FrameAction(QStringLiteral("aEditBlob"))
      ->setText(D ? Msg("sEditBLOB", "Edit BLOB...") : Msg("sViewBLOB", "&View BLOB..."));
  // Whether a level can be added depends on the root view, not on the focused one, and the root
  // must be a table.
  TDataGridTableView *root = RootView();
  set("aAddLevel", root && !root->IsCardView() && !L);
  set("aDeleteLevel", view && view->Level() && !view->Level()->IsTopLevel() && !L);
  set("aInsertRecord", T && D && view->AllowInsert() && focusedDs->CanModify());
  set("aBestFit", T);
  set("aSummary", T);
  if (FFindEdit)
    FFindEdit->setEnabled(view && view->AllowFiltering());
  ShowFilterButtonState(FNavigator, view);
  set("aDisableFilter", view && !view->Filter().IsEmpty());
  // The quick filter goes by the grid's active level and needs exactly one selected record there:
  // with none or with two selected, its six commands and their submenu are off.
  TDataGridLevel *active = FdgData->ActiveLevel();
  TDataGridTableView *activeView = active ? active->View() : nullptr;
  const bool oneSelected = activeView && activeView->SelectedRecordIndexes().size() == 1;
  for (const char *name : {"aQFilterEquals", "aQFilterSmaller", "aQFilterGreater",
                           "aQFilterNotEquals", "aQFilterSmallerEquals", "aQFilterGreaterEquals"})
    set(name, oneSelected);
  // The menu pointers are used unchecked here and at the end, so CreatePopupMenus must have run
  // before the first full pass.
  FFilterSubMenu->setEnabled(oneSelected);
  set("aClearSorting", view != nullptr);
  set("aExpandAll", IsLoadAllRowsMode());
  set("aCollapseAll",
      T && (!view->GroupItems().isEmpty() || (view->Level() && view->Level()->ChildCount() > 0)));
  // Their keys reach them with no menu opened: a read-only result takes
  // nothing (Paste Records went through the column dialog to fail on
  // every record).
  set("aPaste", FPages->ActivePageIndex() != 1 && W && G);
  set("aPasteRecs", R && D && focusedDs->Active());
  TDataGridLevel *level = view ? view->Level() : nullptr;
  // Without a level, index -1 and 0 siblings turn both tab commands off. Of three tabs, the last
  // has index 2: 3 < 3 is false, so Next Tab is off, and 2 > 0 leaves Previous Tab on.
  const int index = level ? level->Index() : -1;
  const int siblings = !level                 ? 0
                       : level->ParentLevel() ? level->ParentLevel()->ChildCount()
                                              : FdgData->LevelCount();
  set("aNextTab", level && index + 1 < siblings);
  set("aPrevTab", level && index > 0);
  // The grid mode can be chosen from a top-level view only, not from a detail view.
  FGridModeSubMenu->setEnabled(view && (!view->Level() || view->Level()->IsTopLevel()));
}

// ---------------------------------------------------------------------------
// Deleting and keys

bool TBaseDataFrame::ConfirmDeleteRecords(TDataGridTableView *View) {
  TBaseAppSettings *settings = GetAppSettings();
  // When the settings or their confirmations are missing, the question is still asked; only a
  // switched-off confirmation skips it.
  TBaseConfirmations *confirm = settings ? settings->Confirmations() : nullptr;
  if (confirm && !confirm->DeletingRecords())
    return true;
  // The number decides the wording: two or more selected records are named with their count,
  // otherwise the question speaks of one record.
  const int selected = View ? int(View->SelectedRecordIndexes().size()) : 0;
  const QString question =
      selected > 1 ? GetMessageStringFmt(QStringLiteral("sDeleteRecords"),
                                         QStringLiteral("Do you really want to delete all "
                                                        "selected records (%d)?"),
                                         {TVarRec(selected)})
                   : Msg("sDeleteRecordQuery", "Delete record?");
  bool unconfirmed = false;
  const int answer =
      MessageDlgCheck(question, mtConfirmation, MsgDlgButton(mbYes) | MsgDlgButton(mbNo), QString(),
                      Msg("sDeleteWoQuestions", "Delete without confirmation"), unconfirmed);
  // Whatever is not a clear yes refuses, and the check box then has no effect.
  if (answer != mrYes)
    return false;
  // With yes and the box checked, the setting tested at the top is switched off, so later
  // deletions go through without asking.
  if (unconfirmed && confirm)
    confirm->SetDeletingRecords(false);
  return true;
}

void TBaseDataFrame::DeleteSelectedRecords(TDataGridTableView *View) {
  TDataSet *ds = View ? View->DataSet() : nullptr;
  if (!ds || !ds->Active())
    return;
  // The selection is copied as row numbers before the question is asked. Rows are positions in the
  // view, which sorting or a filter may move, so they are then translated to record numbers of the
  // data set.
  const QList<int> rows = View->SelectedRecordIndexes();
  if (rows.isEmpty() || !ConfirmDeleteRecords(View))
    return;
  QList<int> records;
  for (int row : rows)
    records << View->DataModel()->RecordOfRow(row);
  // Deleting a record not posted yet drops it.
  if (records.contains(-1)) {
    ds->Cancel();
    return;
  }
  // From the last, so that the rows before keep their numbers.
  std::sort(records.begin(), records.end(), std::greater<int>());
  // Deleting records 2, 5 and 7 runs as 7, 5, 2. Starting with 2 would move record 5 to place 4,
  // and the next step would hit the wrong one.
  for (int record : records) {
    try {
      // An edit in progress is dropped before moving, so that half-typed values are not carried
      // into the move.
      if (IsEditing(ds))
        ds->Cancel();
      // Record numbers from the model count from 0, RecNo counts from 1: record 4 is RecNo 5.
      ds->SetRecNo(record + 1);
      ds->Delete();
    } catch (const EAbort &) {
      // Refused, and shown already by the data set's error handler.
      break;
    } catch (...) {
      ShowException(std::current_exception());
      // The first failure ends the loop. Records deleted before it stay deleted.
      break;
    }
  }
}

// True means that the key has been dealt with; false leaves it to the caller.
bool TBaseDataFrame::GridKeyDown(TDataGridTableView *View, QKeyEvent *Event) {
  // Masking drops the keypad flag that Qt sets for the keypad's Enter; with it, the comparison
  // with Ctrl alone would fail for that key.
  const Qt::KeyboardModifiers mods =
      Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Delete works alone or with Ctrl. Other combinations, such as Shift+Delete, are not taken here.
  if (Event->key() == Qt::Key_Delete && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
    TDataSet *ds = View->DataSet();
    if (!View->AllowDelete() || !ds || !ds->CanModify() || IsReadOnlyDataSet(ds))
      return false;
    try {
      DeleteSelectedRecords(View);
    } catch (...) {
      ShowException(std::current_exception());
    }
    // The key counts as used even when the user answers no or the deletion fails.
    return true;
  }
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
      mods == Qt::ControlModifier) {
    TDataSet *ds = View->DataSet();
    // Outside an edit there is nothing to post, so Ctrl+Enter is passed back. The test also covers
    // a view without a data set.
    if (!IsEditing(ds))
      return false;
    try {
      ds->Post();
    } catch (const EAbort &) {
      // Refused, and shown already by the data set's error handler; the
      // record stays as typed.
    } catch (...) {
      ShowException(std::current_exception());
    }
    return true;
  }
  // Ctrl+Insert is the older copy key and does the same as Ctrl+C. The action is run directly,
  // whatever its enabled state.
  if ((Event->key() == Qt::Key_C || Event->key() == Qt::Key_Insert) &&
      mods == Qt::ControlModifier) {
    try {
      aCopyExecute();
    } catch (...) {
      ShowException(std::current_exception());
    }
    return true;
  }
  return false;
}
