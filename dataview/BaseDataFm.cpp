// Structure, options, binding, status panels, errors and the life of the
// data frame. Execution is in BaseDataFmExec.cpp, asynchronous runs in
// BaseDataFmAsync.cpp, paging and grid modes in BaseDataFmPaging.cpp,
// transactions and edit tracking in BaseDataFmTran.cpp.

#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"

#include "dataview/BaseAsyncRunThread.h"
#include "dataview/TimerDm.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/GridOptions.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "shell/ActionList.h"
#include "shell/BaseChildF.h"
#include "shell/BaseF.h"
#include "shell/ShellHooks.h"
#include "shell/WaitingFm.h"
#include "shell/WindowMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QResizeEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

// ---------------------------------------------------------------------------
// Options

TDataStaticOptions::TDataStaticOptions(TBaseDataFrame *Frame) : QObject(nullptr), FFrame(Frame) {}

// Database properties win over the grid options as a whole, with no mixing per value: a property
// the database lacks reads as an invalid variant, so it gives false or 0, not the grid's setting.
// With neither a database nor settings, the members keep what they had, at first all rows with a
// limit of 1000.
void TDataStaticOptions::LoadAppSettings(TManagerDatabase *DB) {
  TBaseAppSettings *settings = GetAppSettings();
  TBaseGridOptions *grid = settings ? settings->Grid() : nullptr;
  if (DB) {
    FSelectAll = DB->property("SelectAll").toBool();
    FLimitRecords = DB->property("LimitRecords").toInt();
    FSwitchToGridModeRecs = DB->property("SwitchToGridModeRecs").toInt();
    FSQLFilter = DB->property("SQLFilter").toBool();
    FSQLSort = DB->property("SQLSort").toBool();
    FLoadAllRowsMode = DB->property("LoadAllRowsMode").toBool();
    FStoreResult = DB->property("StoreResult").toBool();
  } else if (grid) {
    FSelectAll = grid->SelectAll();
    FLimitRecords = grid->LimitRecords();
    FSwitchToGridModeRecs = grid->SwitchToGridModeRecs();
    FSQLFilter = grid->SQLFilter();
    FSQLSort = grid->SQLSort();
    FLoadAllRowsMode = grid->LoadAllRowsMode();
    FStoreResult = grid->StoreResult();
  }
  // This option has no database counterpart, so it comes from the grid options even when DB is
  // given.
  FDontRestoreSorting = grid ? grid->DontRestoreSorting() : false;
}

// ---------------------------------------------------------------------------
// Query parameters

TQueryParam *TQueryParams::Add(const QString &AName, const QVariant &AValue) {
  return Add(AName, AValue, -1);
}

// Names are not checked for duplicates. The pointer returned stays valid while the list grows, as
// each parameter has its own allocation, and ends with Clear or the list itself.
TQueryParam *TQueryParams::Add(const QString &AName, const QVariant &AValue, int AType) {
  FItems.push_back(std::make_unique<TQueryParam>(AName, AValue, AType));
  return FItems.back().get();
}

// A deep copy, value types included, so the receiver may keep it after the frame clears or frees
// its own parameters.
std::unique_ptr<TQueryParams> TQueryParams::Clone() const {
  auto copy = std::make_unique<TQueryParams>();
  for (const auto &p : FItems)
    copy->Add(p->Name(), p->Value(), p->ValueType());
  return copy;
}

// ---------------------------------------------------------------------------
// Creation and destruction

TBaseDataFrame::TBaseDataFrame(QObject *AOwner)
    : TLocalizedFrame(qobject_cast<QWidget *>(AOwner)), FOwner(AOwner) {
  setObjectName(QStringLiteral("DataFrame"));
  FRecFetchedStr = DataFrameTexts::RecordsFetchedFormat();
  FRecordsTotal = -1;
  CreateComponents();
  CreateActions();
  // Comes after CreateComponents, since the navigator made there is placed on the Data bar.
  CreateDataBars();
}

// The child widgets are destroyed by the QWidget base, after this class's members have gone. Their
// callbacks capture this, so they are cleared here; otherwise a late focus or data event would run
// frame code on a half-destroyed object.
TBaseDataFrame::~TBaseDataFrame() {
  // The preview takes its items off the print bar as it goes (before the
  // bar, which comes after the pages).
  // The concrete frame ran BeforeDestroy; what is left are the components,
  // which go with the widget tree.
  FdgData->OnActiveTabChanged = nullptr;
  FdgData->OnFocusedViewChanged = nullptr;
  FdgData->OnViewCreated = nullptr;
  FDS->OnStateChange = nullptr;
  FDS->OnDataChange = nullptr;
  FDS->OnUpdateData = nullptr;
  // Detached last: with the handlers already cleared, the state change this may cause no longer
  // reaches the frame.
  FDS->SetDataSet(nullptr);
}

void TBaseDataFrame::CreateComponents() {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FPages = new TPageControl(this);
  FPages->setObjectName(QStringLiteral("Pages"));
  FPages->setFocusPolicy(Qt::NoFocus);
  FtsGrid = FPages->AddPage(QStringLiteral("&Grid View"), QStringLiteral("tsGrid"));
  // The form, print and BLOB pages get their content with their own views;
  // until then their tabs stay hidden and the grid page shows alone.
  for (const auto &[caption, name] : {std::pair{"For&m View", "tsForm"},
                                      {"Pri&nt Data", "tsPrint"},
                                      {"&Blob View", "tsBlobView"}})
    FPages->AddPage(QLatin1String(caption), QLatin1String(name))->SetTabVisible(false);
  FPages->SetShowTabs(false);
  // Both page handlers are set after the pages were added, so adding them cannot reach frame code
  // while the grid and the data source are still null.
  FPages->OnChanging = [this](TTabSheet *page, bool &allow) {
    allow = PagesPageChanging(FPages->IndexOfPage(page));
  };
  FPages->OnChange = [this] { PagesChange(); };
  CreateFormPage();
  auto *gridLayout = new QVBoxLayout(FtsGrid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  FdgData = new TDataGrid(FtsGrid);
  FdgData->setObjectName(QStringLiteral("dgData"));
  gridLayout->addWidget(FdgData);
  CreateFetchBar(FtsGrid);
  gridLayout->addWidget(FFetchBar);
  // The stretch of 1 gives the pages all spare height; the status bar below keeps its own.
  layout->addWidget(FPages, 1);
  // It stands first on the Data bar and works on the focused view, on the
  // Grid View and the Form View alike.
  FNavigator = new TDataGridNavigator(this);
  FNavigator->setObjectName(QStringLiteral("Navigator"));

  FstData = new TStatusBar(this);
  FstData->setObjectName(QStringLiteral("stData"));
  // Records, page and time keep their widths; modified, read-only and
  // filter share the rest.
  FstData->SetPanelCount(6);
  for (const auto &[index, width] :
       {std::pair{0, 220}, {1, -1}, {2, -1}, {3, -1}, {4, 120}, {5, 150}})
    FstData->SetPanelWidth(index, width);
  layout->addWidget(FstData);
  FActiveStatusBar = FstData;

  // Kept out of the layout on purpose: resizeEvent lays it over the pages, so it covers the data
  // and leaves the status bar in view.
  FfrmWaiting = new TWaitingFrame(this);
  FfrmWaiting->setObjectName(QStringLiteral("frmWaiting"));
  FfrmWaiting->OnCancel = [this](TWaitingFrame *) { buCancelClick(); };
  FfrmWaiting->SetStoppable(true);
  FfrmWaiting->hide();

  FDS = new TDataSource(this);
  FDS->setObjectName(QStringLiteral("DS"));
  FDS->OnStateChange = [this](TDataSource *) { DSStateChange(); };
  FDS->OnDataChange = [this](TDataSource *, TField *) { DSDataChange(); };
  FDS->OnUpdateData = [this](TDataSource *) { DSUpdateData(); };
  FNavigator->SetDataSource(FDS);
  // A function is passed instead of a view, because the focused view changes and views are made
  // and deleted during the frame's life.
  SetupNavigator(FNavigator, [this] { return GetFocusedTableView(); });

  // The record-limit editor; its bar comes with the frame's toolbars.
  FLimitEditor = new QSpinBox(this);
  FLimitEditor->setObjectName(QStringLiteral("LimitEditor"));
  FLimitEditor->setRange(0, std::numeric_limits<int>::max());
  FLimitEditor->setToolTip(
      GetMessageString(QStringLiteral("sLimitCount"), QStringLiteral("Record Limit")));
  FLimitEditor->hide();
  // The signal also comes when the editor loses the focus, which can happen while the frame is
  // torn down; the flag keeps that from applying a limit to closing data.
  connect(FLimitEditor, &QSpinBox::editingFinished, this, [this] {
    if (!FDestroying)
      ApplyLimitEditor();
  });
  // Enter applies the limit (as leaving the editor does) and goes on to the
  // grid.
  if (auto *edit = FLimitEditor->findChild<QLineEdit *>())
    connect(edit, &QLineEdit::returnPressed, this, [this] {
      if (FDestroying)
        return;
      if (TDataGridTableView *view = GetFocusedTableView(); view && view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
    });

  // Single shot: a start gives one status update 300 ms later, and starting it again before then
  // postpones that update, so a burst of starts costs one refresh.
  FRecsFetchedTimer = new QTimer(this);
  FRecsFetchedTimer->setObjectName(QStringLiteral("RecsFetchedTimer"));
  FRecsFetchedTimer->setInterval(300);
  FRecsFetchedTimer->setSingleShot(true);
  connect(FRecsFetchedTimer, &QTimer::timeout, this, &TBaseDataFrame::RecsFetchedTimerTimer);
  FSetGridModeTimer = new QTimer(this);
  FSetGridModeTimer->setObjectName(QStringLiteral("SetGridModeTimer"));
  FSetGridModeTimer->setInterval(50);
  FSetGridModeTimer->setSingleShot(true);
  connect(FSetGridModeTimer, &QTimer::timeout, this, &TBaseDataFrame::SetGridModeTimerTimer);

  // The grid's handlers are connected near the end, as they write to the status bar and read the
  // data source, which must exist by then.
  FdgData->OnActiveTabChanged = [this](TDataGridLevel *) { UpdateStatusBarText(); };
  FdgData->OnFocusedViewChanged = [this](TDataGridTableView *previous,
                                         TDataGridTableView *focused) {
    FocusedViewChanged(previous, focused);
  };
  FdgData->OnViewCreated = [this](TDataGridTableView *view) { ViewCreated(view); };
  ReadGridColors();
  ApplyNavigatorOptions();
}

void TBaseDataFrame::CreateActions() {
  TActionList *actions = FrameActions();
  auto add = [&](const char *name, const QString &caption, const QString &category,
                 void (TBaseDataFrame::*handler)()) {
    QAction *a = actions->AddAction(QLatin1String(name), caption);
    a->setProperty("Category", category);
    // Each handler runs inside a catch, so that an error is handed to ShowException and does not
    // unwind through Qt's signal dispatch. With ShowExceptions off, ShowException raises it again.
    connect(a, &QAction::triggered, this, [this, handler] {
      try {
        (this->*handler)();
      } catch (...) {
        ShowException(std::current_exception());
      }
    });
    return a;
  };
  const QString limit = QStringLiteral("Limit");
  FaLimitFirst =
      add("aLimitFirst", QStringLiteral("First Page"), limit, &TBaseDataFrame::sbFirstClick);
  FaLimitPrev =
      add("aLimitPrev", QStringLiteral("Prior Page"), limit, &TBaseDataFrame::sbPrevClick);
  FaLimitNext = add("aLimitNext", QStringLiteral("Next Page"), limit, &TBaseDataFrame::sbNextClick);
  FaLimitLast = add("aLimitLast", QStringLiteral("Last Page"), limit, &TBaseDataFrame::sbLastClick);
  FaReopenData = add("aReopenData", QStringLiteral("Reopen Data"), QString(),
                     &TBaseDataFrame::aReopenDataExecute);
  // Made without the add helper, which takes a method of the frame; this action only calls the
  // shell.
  FaProperties =
      actions->AddAction(QStringLiteral("aProperties"), QStringLiteral("&Properties..."));
  FaProperties->setProperty("Category", QStringLiteral("Grid"));
  connect(FaProperties, &QAction::triggered, this, [] { ShellShowToolOptions(1001); });
  // No data are open yet, so there is no page to go to.
  for (QAction *a : {FaLimitFirst, FaLimitPrev, FaLimitNext, FaLimitLast})
    a->setEnabled(false);
  CreateMenuActions();
  CreatePopupMenus();
}

// The indexes 1, 2 and 3 are the form, print and BLOB pages in the order CreateComponents adds
// them; a change of that order must be made here too.
void TBaseDataFrame::InitFrame() {
  setProperty("HelpContext", 7000);
  FtsGrid->SetHelpContext(7110);
  FPages->Pages(1)->SetHelpContext(7120);
  FPages->Pages(2)->SetHelpContext(7130);
  FPages->Pages(3)->SetHelpContext(7140);
}

// The order matters: the timers stop first, then running statements are cancelled, and only then
// is the query closed and its records dropped. Closing earlier would take the data set away from a
// runner still using it.
void TBaseDataFrame::BeforeDestroy() {
  if (FBeforeDestroyDone)
    return;
  FBeforeDestroyDone = true;
  if (FFetchStepTimer)
    FFetchStepTimer->stop();
  if (dmTimer)
    dmTimer->DelFromTimer(this, &TBaseDataFrame::AsyncTimerTick);
  // Cancels without asking. The block below is entered only when something runs and the cancel did
  // not end it.
  if (Executing() && !AskCancelAsyncExecution(false, true)) {
    // A runner that did not end: it must never call back, and what it uses
    // stays alive until its thread has ended.
    for (TBaseAsyncRunThread *runner : Runners()) {
      // Runners() returns a list of its own, so taking entries out of FThreadList does not disturb
      // this loop.
      FThreadList.removeAll(runner);
      runner->ClearNotify();
      AbandonRunner(runner);
    }
  }
  // Set after the cancel and before the close: from here on the status updates, the limit editor
  // and most posted commands return at once, so closing the query does not refresh a frame that is
  // going away.
  FDestroying = true;
  ClearDataBars();
  try {
    Close();
  } catch (...) {
    // ShowException raises the error again when ShowExceptions is off. This code runs on the way
    // to destruction, where an escaping exception would end the program, so the inner catch drops
    // it and Cleanup still runs.
    try {
      ShowException(std::current_exception());
    } catch (...) {
    }
  }
  Cleanup();
}

void TBaseDataFrame::Cleanup() {
  FRecordSetList.clear();
  FQueryParams.reset();
  // Query() reads the data source, so this entry can be removed only while the data set is still
  // attached, that is before the destructor detaches it.
  if (TDataSet *q = Query())
    FDataSetInfoMap.Remove(q);
}

// The base has nothing to hand over. A concrete frame overrides it to keep the data set and
// session alive for a thread that outlives the frame.
void TBaseDataFrame::AbandonRunner(TBaseAsyncRunThread *Runner) {
  Q_UNUSED(Runner);
}

// ---------------------------------------------------------------------------
// Embedding and freeing

void EnsureDataFrame(TBaseDataFrame *&Frame, QObject *Owner, QWidget *Parent,
                     TManagerDatabase *Database) {
  // An existing frame is left as it is: Parent and Database are then ignored, and a caller that
  // wants another database calls SetDatabase itself.
  if (Frame)
    return;
  TBaseClassFactory *factory = ClassFactory();
  if (!factory)
    throw EClassFactoryError(QStringLiteral("CreateDataFrame: no class factory"));
  Frame = factory->CreateDataFrame(Owner);
  Frame->SetDatabase(Database);
  if (Parent) {
    // Changing the parent hides a widget in Qt, which is why the function ends with show().
    Frame->setParent(Parent);
    if (QLayout *layout = Parent->layout())
      layout->addWidget(Frame);
  }
  // The host window is the owner when that is a widget, else the window Parent stands in. It
  // decides both the bar manager and the scheme below.
  QWidget *form = qobject_cast<QWidget *>(Owner);
  if (!form && Parent)
    form = Parent->window();
  // The bar manager is set before AfterConstruction, so that the steps run there can already find
  // it.
  if (auto *child = qobject_cast<TfmBaseChild *>(form))
    Frame->SetBarManager(child->BarManager());
  if (!Frame->Constructed())
    Frame->AfterConstruction();
  // A host of the base form kind applies its own active scheme; for other hosts the program-wide
  // hook does it, if one is bound.
  if (auto *base = qobject_cast<TBaseForm *>(form))
    base->ApplyActiveScheme(Frame);
  else if (ShellHooks().GlobalUpdateComponents)
    ShellHooks().GlobalUpdateComponents(Frame);
  if (ShellHooks().GlobalUpdateComponentsFont)
    ShellHooks().GlobalUpdateComponentsFont(Frame, Database);
  Frame->show();
}

// When it refuses, the variable keeps its value, so a caller can tell by it whether the frame has
// gone.
void FreeDataFrame(TBaseDataFrame *&Frame) {
  if (!Frame || Frame->IsAfterOpen() || Frame->WaitingForRun())
    return;
  TBaseDataFrame *frame = Frame;
  // Cleared before the transaction is closed and the frame deleted, so a nested call made
  // meanwhile finds nullptr and returns, and the frame is not freed twice.
  Frame = nullptr;
  frame->CloseTransaction();
  frame->setParent(nullptr);
  delete frame;
}

// ---------------------------------------------------------------------------
// Binding

TDataStaticOptions *TBaseDataFrame::DataStaticOptions() const {
  // Made on first use because CreateStaticOptions is virtual: called from the base constructor, it
  // would reach the base version and not the concrete frame's.
  if (!FDataStaticOptions)
    const_cast<TBaseDataFrame *>(this)->FDataStaticOptions =
        const_cast<TBaseDataFrame *>(this)->CreateStaticOptions();
  return FDataStaticOptions.get();
}

std::unique_ptr<TDataStaticOptions> TBaseDataFrame::CreateStaticOptions() {
  return std::make_unique<TDataStaticOptions>(this);
}

void TBaseDataFrame::SetDatabase(TManagerDatabase *Value) {
  // Runs before the equality test, so a query attached since the last call gets its events hooked
  // even when the database stays the same.
  if (TDataSet *q = Query())
    HookDataSetEvents(q);
  if (Value == FDatabase)
    return;
  const bool hadNone = !FDatabase;
  FDatabase = Value;
  if (ShellHooks().GlobalUpdateComponentsFont)
    ShellHooks().GlobalUpdateComponentsFont(this, Value);
  // The options must be loaded before the data set is set up and the record count is taken, as the
  // count below is read from them.
  DataStaticOptions()->LoadAppSettings(Value);
  if (TDataSet *q = Query())
    SetupDataSet(q);
  // A count of 0 stands for no limit. With SelectAll off and LimitRecords 1000 the count becomes
  // 1000 and the limit is shown; with SelectAll on it becomes 0 and the limit's visibility is left
  // alone.
  SetRecordCount(DataStaticOptions()->SelectAll() ? 0 : DataStaticOptions()->LimitRecords());
  if (!DataStaticOptions()->SelectAll())
    SetShowLimit(true);
  // Recorded only for the first database. After a later change the old mode stays, so NeedRecreate
  // can notice that the new database fetches in another way.
  if (hadNone)
    FPrevIsAsyncExec = IsAsyncFetch();
}

TQueryParams *TBaseDataFrame::QueryParameters() {
  if (!FQueryParams)
    FQueryParams = std::make_unique<TQueryParams>();
  return FQueryParams.get();
}

// The collection itself stays, so a pointer from QueryParameters remains valid, while pointers to
// single parameters do not.
void TBaseDataFrame::RefreshQueryParams() {
  if (FQueryParams)
    FQueryParams->Clear();
}

// FOwner is a guarded pointer, so an owner already destroyed also gives -1.
int TBaseDataFrame::GetOwnerObjectType() const {
  if (auto *child = qobject_cast<const TfmBaseChild *>(FOwner.data()))
    return child->ObjectType();
  return -1;
}

bool TBaseDataFrame::IsLimitSupported() const {
  const int type = GetOwnerObjectType();
  return type == 1 || type == 30;
}

bool TBaseDataFrame::IsTableOrViewOwner() const {
  // The call is virtual: a frame that overrides IsLimitSupported changes this answer too, unless
  // it overrides both.
  return IsLimitSupported();
}

TFormStorage *TBaseDataFrame::GetFormStorage() {
  // A flag marks the lookup as done, not the pointer, so an owner without a storage is asked once
  // and the null answer is kept.
  if (!FFormStorageLooked) {
    FFormStorageLooked = true;
    if (auto *child = qobject_cast<TfmBaseChild *>(FOwner.data()))
      FFormStorage = child->FormStorage();
  }
  return FFormStorage;
}

// The frame keeps no query pointer of its own: whatever data set is attached to DS is the query,
// and attaching another one changes the answer everywhere.
TDataSet *TBaseDataFrame::Query() const {
  return FDS->DataSet();
}

void TBaseDataFrame::SetTableName(const QString &Value) {
  // A detail level being made or removed leaves the frame's table alone.
  if (FCreatingSublevel)
    return;
  FTableName = Value;
  // An empty name clears the frame's name only; the root level keeps the one it had.
  if (TLevelInfo *root = FLevels.GetLevelInfo(FdgData->Levels(0)); root && !Value.isEmpty())
    root->SetTableName(Value);
}

QString TBaseDataFrame::SQL() const {
  TDataSet *q = Query();
  return q ? GetDataSetSQL(q) : QString();
}

int TBaseDataFrame::DatasetCount() const {
  int n = 0;
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (level->View() && level->View()->DataSet())
      ++n;
  return n;
}

// Counts only views that have a data set, as DatasetCount does, so 0 to DatasetCount() - 1 are
// valid. With three levels of which the first has no data set, index 1 passes the second level,
// falls to 0 and returns the third's. Other indexes give nullptr.
TDataSet *TBaseDataFrame::GetDatasets(int Index) const {
  for (TDataGridLevel *level : FdgData->AllLevels())
    if (TDataGridTableView *v = level->View())
      if (v->DataSet() && Index-- == 0)
        return v->DataSet();
  return nullptr;
}

TDataGridTableView *TBaseDataFrame::FocusedView() const {
  return FdgData->FocusedView();
}

TDataSet *TBaseDataFrame::FocusedDataset() const {
  TDataGridTableView *v = FocusedView();
  return v ? v->DataSet() : nullptr;
}

TDataGridTableView *TBaseDataFrame::RootView() const {
  TDataGridLevel *level = FdgData->Levels(0);
  return level ? level->View() : nullptr;
}

bool TBaseDataFrame::Active() const {
  TDataSet *q = Query();
  return q && q->Active();
}

// An open data set without fields, as after a statement that returns no rows, is active but no
// result set.
bool TBaseDataFrame::IsResultSet() const {
  TDataSet *q = Query();
  return q && q->Active() && q->FieldCount() > 0;
}

TSortedFieldItem *TBaseDataFrame::AddSortedField(TDataSet *DataSet, const TField *Field,
                                                 bool Descending) {
  TDataSetInfo *info = FDataSetInfoMap.Get(DataSet);
  return info ? info->SortedFields().Add(Field, Descending) : nullptr;
}

bool TBaseDataFrame::IsSQLSort() const {
  return DataStaticOptions()->SQLSort();
}

bool TBaseDataFrame::IsSQLFilter() const {
  return DataStaticOptions()->SQLFilter();
}

// A test of the text, not a parse; a table name answers true without it. For "select id from t"
// SELECT is found at 0 and FROM at 9, so it holds; "SHOW TABLES" has no SELECT and fails.
bool TBaseDataFrame::IsSimpleSelect() const {
  const QString sql = SQL().toUpper();
  const int select = sql.indexOf(QLatin1String("SELECT "));
  return !FTableName.isEmpty() ||
         (select >= 0 && sql.indexOf(QLatin1String(" FROM "), select) > select);
}

bool TBaseDataFrame::IsSQLEmpty() const {
  return SQL().trimmed().isEmpty();
}

void TBaseDataFrame::resizeEvent(QResizeEvent *e) {
  TLocalizedFrame::resizeEvent(e);
  FfrmWaiting->setGeometry(FPages->geometry());
}

// ---------------------------------------------------------------------------
// Status

void TBaseDataFrame::SetStatus(TStatusBar *Value) {
  if (!Value)
    Value = FstData;
  // A guarded pointer: when the host's bar is destroyed it becomes null, and the next
  // SetStatusText goes back to the frame's own bar.
  FActiveStatusBar = Value;
  if (Value != FstData)
    Value->SetOwner(this);
  FstData->setVisible(Value == FstData);
}

// With a host bar of seven panels whose first holds a control, index 0 goes to panel 1 and index 4
// to panel 5. SetStatusText and StatusText both map through here, so a text is read back from
// where it was written.
int TBaseDataFrame::StatusPanelOf(int Index) const {
  // A host's bar whose first panel holds a control of the host (the SQL
  // editor's macro indicator) takes the frame's texts one panel further on,
  // where they can be seen.
  if (FActiveStatusBar && FActiveStatusBar != FstData && FActiveStatusBar->PanelControl(0) &&
      Index + 1 < FActiveStatusBar->PanelCount())
    return Index + 1;
  return Index;
}

void TBaseDataFrame::SetStatusText(int Index, const QString &Text) {
  if (!FActiveStatusBar)
    FActiveStatusBar = FstData;
  Index = StatusPanelOf(Index);
  // A host's bar may have fewer panels than the frame uses; texts beyond its last one are dropped.
  if (Index >= FActiveStatusBar->PanelCount())
    return;
  // The bar gives each shared panel the room its text needs while there is
  // room, and shortens the text when there is not.
  FActiveStatusBar->SetPanelText(Index, Text);
}

QString TBaseDataFrame::StatusText(int Index) const {
  return FActiveStatusBar ? FActiveStatusBar->PanelText(StatusPanelOf(Index)) : QString();
}

void TBaseDataFrame::UpdateRecordsText() {
  if (FFetching) {
    SetStatusText(0, DataFrameTexts::Empty());
    return;
  }
  // A statement without rows (FRecordsFetched < 0) has no count to show.
  if (FRecordsFetched < 0) {
    SetStatusText(0, QString());
    return;
  }
  QString text;
  try {
    // The format is a localized text and may not fit its argument; then it is shown as it is, so a
    // bad translation does not stop the status update.
    text = Format(FRecFetchedStr, {FRecordsFetched});
  } catch (const Exception &) {
    text = FRecFetchedStr;
  }
  // A total of 0 is known and shown, -1 is unknown and left out. With a total of 5000 the text
  // ends in "/5000".
  if (FRecordsTotal >= 0)
    text += QLatin1Char('/') + QString::number(FRecordsTotal);
  SetStatusText(0, text);
}

void TBaseDataFrame::UpdateModifiedText() {
  // Skips the work when the text would go to the frame's own bar while that is hidden, unless
  // ShowModified asks for it.
  if (!FShowModified && !FstData->isVisibleTo(this) && FActiveStatusBar == FstData)
    return;
  TDataSet *q = Query();
  // Being in edit or insert state is not enough: the text appears once the record has really been
  // changed.
  const bool modified =
      q && q->Active() && (q->State() == dsEdit || q->State() == dsInsert) && q->Modified();
  SetStatusText(1, modified ? DataFrameTexts::Modified() : QString());
}

void TBaseDataFrame::UpdateTimeText() {
  // The time runs on until all records are loaded and then stays at its last value, so later
  // refreshes do not add idle time. Started at tick 1000 and read at 1250, it gives 250 ms;
  // without a start it gives 0.
  if (!FLoadedAllRecs || FFetchTime == 0)
    FFetchTime = FStartTime ? TickCount() - FStartTime : 0;
  const quint32 ms = FFetching ? FOpenTime : FFetchTime;
  SetStatusText(4, FormatDuration(ms));
  TDataSet *focused = FocusedDataset();
  // Read-only is judged for the focused data set, which may belong to a detail level and not be
  // the frame's query.
  SetStatusText(2, focused && IsReadOnlyDataSet(focused) ? DataFrameTexts::ReadOnly() : QString());
}

void TBaseDataFrame::UpdateStatusBarText() {
  if (FDestroying)
    return;
  UpdateRecordsText();
  UpdateModifiedText();
  UpdateFilteredText();
  UpdateTimeText();
  UpdateExtraStatus();
}

void TBaseDataFrame::UpdateRecordsStatus() {
  if (FDestroying)
    return;
  TDataSet *focused = FocusedDataset();
  // While a run is under way and nothing has arrived, the old text stays, so the panel does not
  // drop to zero at once. A filtered data set is an exception, as zero rows can be its real
  // result.
  if (FRecordsFetched > 0 || !IsBusy() || (focused && focused->Filtered())) {
    UpdateRecordsText();
    // The base answers true here, so callers that want the time refreshed call UpdateTimeText
    // themselves, as the timer and the records message do.
    if (!SkipTimeInRecordsStatus())
      UpdateTimeText();
  }
}

void TBaseDataFrame::DSStateChange() {
  UpdateModifiedText();
  ScheduleUpdateActions();
}

void TBaseDataFrame::DSDataChange() {
  UpdateModifiedText();
  ScheduleUpdateActions();
  // The boxes are left alone while a record is edited, so a refresh does not work against what the
  // user is setting in the form.
  if (FDS->DataSet() && FDS->DataSet()->State() != dsEdit)
    RefreshNullCheckBoxes();
  RefreshBlobView();
}

void TBaseDataFrame::wheelEvent(QWheelEvent *e) {
  // The wheel stays in the frame and never scrolls the host window.
  e->accept();
}

void TBaseDataFrame::RecsFetchedTimerTimer() {
  FRecsFetchedTimer->stop();
  UpdateRecordsStatus();
  UpdateTimeText();
}

void TBaseDataFrame::LocalizerLanguageChanged() {
  // The format is cached in a member, so it has to be fetched again before the status text is
  // rebuilt below.
  FRecFetchedStr = DataFrameTexts::RecordsFetchedFormat();
  FLimitEditor->setToolTip(
      GetMessageString(QStringLiteral("sLimitCount"), QStringLiteral("Record Limit")));
  SetMenuCaptions();
  UpdateRecordsStatus();
}

// ---------------------------------------------------------------------------
// Errors

void TBaseDataFrame::ShowException(std::exception_ptr E) {
  if (!E)
    return;
  if (!FShowExceptions)
    std::rethrow_exception(E);
  const QString message = ExceptionMessage(E);
  // The text is taken from the exception first, on the thread that caught it; only the box goes to
  // the main thread. The lambda captures by reference and so relies on Synchronize returning after
  // it has run.
  TSafeThread::Synchronize([&] { ShowErrorBox(message); });
}

void TBaseDataFrame::ShowMessageText(const QString &Msg) {
  if (!FShowExceptions)
    throw Exception(Msg);
  TSafeThread::Synchronize([&] { ShowErrorBox(Msg); });
}

// ---------------------------------------------------------------------------
// Messages

bool TBaseDataFrame::event(QEvent *e) {
  if (TWindowMessageEvent::Is(e, wmReopenData)) {
    HandleReopenMessage(false);
    return true;
  }
  if (TWindowMessageEvent::Is(e, wmReopenDataIfIdle)) {
    HandleReopenMessage(true);
    return true;
  }
  if (TWindowMessageEvent::Is(e, wmRecordsFetched)) {
    // The message carries the zero-based number of the last record, so 0 means one record fetched
    // and 99 means a hundred.
    FRecordsFetched = static_cast<int>(static_cast<TWindowMessageEvent *>(e)->WParam()) + 1;
    UpdateRecordsStatus();
    UpdateTimeText();
    return true;
  }
  if (TWindowMessageEvent::Is(e, wmDataFrameCommand)) {
    auto *m = static_cast<TWindowMessageEvent *>(e);
    // Code 4: the grid-mode menu item's mode.
    if (m->WParam() == 4 && m->LParam() >= 0 && m->LParam() <= 2) {
      // Marks the mode change as coming from the menu for as long as SetGridMode runs. The catch
      // clears it before showing the error, since ShowException may raise again and skip the line
      // after the block.
      FIsInitGridMode = true;
      try {
        SetGridMode(TGridMode(m->LParam()));
      } catch (...) {
        FIsInitGridMode = false;
        ShowException(std::current_exception());
      }
      FIsInitGridMode = false;
    } else if (!FDestroying) {
      try {
        RunFrameCommand(int(m->WParam()), m->LParam());
      } catch (...) {
        ShowException(std::current_exception());
      }
    }
    return true;
  }
  if (TWindowMessageEvent::Is(e, wmOpenDetailDataSet)) {
    // A detail data set to open again (after the server's new order); only
    // one still shown in the grid.
    auto *ds = reinterpret_cast<TDataSet *>(static_cast<TWindowMessageEvent *>(e)->LParam());
    // The level may have been deleted between posting and delivery, so the pointer is looked up
    // among the grid's levels before the data set is opened.
    if (!FDestroying && FdgData->LevelOfDataSet(ds)) {
      try {
        OpenLevelDataSet(ds);
      } catch (...) {
        ShowException(std::current_exception());
      }
    }
    return true;
  }
  return TLocalizedFrame::event(e);
}

void TBaseDataFrame::HandleReopenMessage(bool IfIdle) {
  // Neither message reopens while the session is busy. The plain one also gives up during the
  // after-open step; the other one does not look at that.
  if (IsSessionBusy() || (!IfIdle && FIsAfterOpen))
    return;
  try {
    ReopenData();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

void TBaseDataFrame::ReopenData() {
  // The rows shown are read again: a row in edit goes to the server first.
  if (TDataSet *q = Query(); q && q->Active() && !PostEditsBeforeReading())
    return;
  // With a limit shown the data start again at the first page, whichever page was open.
  if (FShowLimit)
    FRecordFrom = 0;
  // A table is read by pages: everything is loaded when no limit is shown or SelectAll is on, else
  // one page. Without a table name the query's own statement is opened again.
  if (!FTableName.isEmpty())
    ReopenPage(!FShowLimit || DataStaticOptions()->SelectAll());
  else
    OpenQuery();
}
