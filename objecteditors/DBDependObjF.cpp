/*
 * Builds the window for one database object, with pages for editing, data, dependencies,
 * description and DDL, and runs what happens on them. A refresh loads the object from the metadata
 * into the fields. Compile() sends the fields the other way, commits them and then tells the
 * explorer and a waiting designer. The data page has a frame of its own that is created when rows
 * are first read and freed when the page is left. Its query may run on after the call that started
 * it, so FDataRefreshing, FLockPages and FAsyncDataRefreshFinished decide whether pages, object
 * and database may change meanwhile. The base class's version of an overridden method mostly runs
 * first, and the code here builds on its result.
 */
#include "objecteditors/DBDependObjF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/CoreFunx.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/DDLFrame.h"
#include "objecteditors/DependencyFm.h"
#include "objecteditors/RoutineRules.h"
#include "editor/SQLUniMemo.h"
#include "dataview/BaseDataFm.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "platform/rtl/SaveFiles.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "shell/MissingWindows.h"
#include "shell/WindowMessages.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "sqlwindows/TransactionQuestions.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

// Shared by all windows of this class. The callbacks inside may be unset, so each one is tested
// before it is called; a new call needs the same test.
TfmDBDependObj::TExplorerLinks &TfmDBDependObj::ExplorerLinks() {
  static TExplorerLinks links;
  return links;
}

// FormCreate() reads this hook once to show or hide the print action. A hook set later does not
// bring the action up in a window that is already open.
std::function<void(TfmDBDependObj *)> &TfmDBDependObj::PrintHook() {
  static std::function<void(TfmDBDependObj *)> hook;
  return hook;
}

void TfmDBDependObj::Print() {
  if (PrintHook())
    PrintHook()(this);
}

TfmDBDependObj::TfmDBDependObj(QWidget *owner) : TfmBaseDBDependObject(owner) {
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  FcxPages = new TPageControl(WorkArea());
  FcxPages->setObjectName(QStringLiteral("cxPages"));
  // Tiled among many, a window is too short for most pages: they scroll
  // rather than lay their controls over one another.
  FcxPages->SetScrollShortPages(true);
  layout->addWidget(FcxPages);
  FtsEdit = FcxPages->AddPage(QStringLiteral("&Edit"), QStringLiteral("tsEdit"));
  FtsData = FcxPages->AddPage(QStringLiteral("Data"), QStringLiteral("tsData"));
  auto *dataLayout = new QVBoxLayout(FtsData);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  FtsDependencies =
      FcxPages->AddPage(QStringLiteral("Dependen&cies"), QStringLiteral("tsDependencies"));
  auto *dependenciesLayout = new QVBoxLayout(FtsDependencies);
  dependenciesLayout->setContentsMargins(0, 0, 0, 0);
  FtsDescription =
      FcxPages->AddPage(QStringLiteral("Description"), QStringLiteral("tsDescription"));
  FtsDDL = FcxPages->AddPage(QStringLiteral("DD&L"), QStringLiteral("tsDDL"));
  auto *descLayout = new QVBoxLayout(FtsDescription);
  descLayout->setContentsMargins(0, 0, 0, 0);
  FmmDesc = new QPlainTextEdit(FtsDescription);
  FmmDesc->setObjectName(QStringLiteral("mmDesc"));
  descLayout->addWidget(FmmDesc);
  auto *ddlLayout = new QVBoxLayout(FtsDDL);
  ddlLayout->setContentsMargins(0, 0, 0, 0);
  FDDLFm = CreateFrame<TDDLFrame>(FtsDDL);
  ddlLayout->addWidget(FDDLFm);
  // Set only after the pages and the DDL frame exist, because cxPagesChange() compares the active
  // page with the page pointers stored above.
  FcxPages->OnChange = [this] { cxPagesChange(); };
  FcxPages->OnChanging = [this](TTabSheet *, bool &allow) {
    // A page change is refused during a refresh, while FLockPages is held and while rows are being
    // fetched. Code that calls SetActivePage() must therefore cope with the old page staying
    // active, as ManipulateData() and MarkBodyError() do.
    allow = !Refreshing() && !FLockPages && !(FDataFm && FDataFm->Fetching());
    // Leaving the data page frees its frame, whose transaction's end drops
    // a row still in edit: the row is asked about first, Cancel stays.
    if (allow && FDataFm && IsDataPageActive() && !IsDataBusy())
      allow = FDataFm->PostAllIfEditing(true);
  };
  connect(FmmDesc, &QPlainTextEdit::textChanged, this, &TfmDBDependObj::mmDescPropertiesChange);

  FngObject = NavBar()->AddGroup(QStringLiteral("Object"), QStringLiteral("ngObject"));
  FalObject = new TActionList(this, QStringLiteral("alDBDependObj"), QStringLiteral("Object"));
  auto add = [this](const char *name, const char *caption) {
    return FalObject->AddAction(QLatin1String(name), QLatin1String(caption));
  };
  FaCommitData = add("aCommitData", "Commit Transaction");
  FaRollbackData = add("aRollbackData", "Rollback Transaction");
  FaExportData = add("aExportData", "Export Data...");
  FaExportAsInsert = add("aExportAsInsert", "Export as SQL Script...");
  FaExportAsPHPPage = add("aExportAsPHPPage", "Export as PHP Page...");
  FaImportData = add("aImportData", "Import Data...");
  FaLoadData = add("aLoadData", "Load Data...");
  FaSaveData = add("aSaveData", "Save Data to File on Server...");
  FaSaveDDLtoFile = add("aSaveDDLtoFile", "Save DDL to File...");
  FaOpenDDLinSQLEditor = add("aOpenDDLinSQLEditor", "Open DDL in SQL Editor");
  FaSaveDescriptionToFile = add("aSaveDescriptionToFile", "Save Description to File...");
  FaCopyDescToClipboard = add("aCopyDescToClipboard", "Copy Description to Clipboard");
  ApplyGlobalShortcuts(FalObject);
  // Ctrl+I is Incremental Search in the window's SQL editors and the data
  // grid's own Import Data: there it is theirs.
  KeyByPreview(FaImportData);

  connect(FaCommitData, &QAction::triggered, this, &TfmDBDependObj::aCommitDataExecute);
  connect(FaRollbackData, &QAction::triggered, this, &TfmDBDependObj::aRollbackDataExecute);
  // The data commands in the order of the explorer's message.
  const QAction *commands[] = {FaExportData, FaExportAsInsert, FaImportData,
                               FaLoadData,   FaSaveData,       FaExportAsPHPPage};
  // The index is captured by value and becomes the command number for RunDataManipulation(). This
  // array, DataCommands and the array in UpdateDataActions() must keep one order: index 3 is
  // FaLoadData here and "aLoadData" in the table.
  for (int type = 0; type < 6; ++type)
    connect(commands[type], &QAction::triggered, this, [this, type] { RunDataManipulation(type); });
  connect(FaSaveDDLtoFile, &QAction::triggered, this, [this] {
    // The object name may hold characters a file name cannot, so they are replaced before the name
    // is proposed.
    QString name = ReplaceInvalidFileNameChars(ObjectName());
    FDDLFm->EditFrame()->SaveToFile(name, true, QString());
  });
  connect(FaOpenDDLinSQLEditor, &QAction::triggered, this, [this] {
    // The cast gives null when no SQL editor was opened, and the command then does nothing.
    auto *editor =
        qobject_cast<TfmBaseSQLEditor *>(OpenToolWindow(3, false, ManagerDatabase(), true, false));
    if (editor)
      editor->NewQuery(FDDLFm->Text());
  });
  connect(FaSaveDescriptionToFile, &QAction::triggered, this, [this] {
    const QString proposed =
        ReplaceInvalidFileNameChars(ObjectName()) + QLatin1Char('_') +
        GetMessageString(QStringLiteral("sDescription"), QStringLiteral("Description"));
    QFileDialog dialog(this, QString(), proposed,
                       QStringLiteral("Text Files (*.txt);;All Files (*)"));
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (RunModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return;
    const QString file = dialog.selectedFiles().constFirst();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was. Opening, writing and committing are checked in that
    // order, and the first failure ends in the one message below.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !WriteWholeBytes(out, FmmDesc->toPlainText().toUtf8()) ||
        !CommitSaveFile(out))
      ShowErrorMessage(QStringLiteral("Cannot write the file '%1'.\r\n%2")
                           .arg(QDir::toNativeSeparators(file), out.errorString()));
  });
  connect(FaCopyDescToClipboard, &QAction::triggered, this,
          [this] { QApplication::clipboard()->setText(FmmDesc->toPlainText()); });
}

TfmDBDependObj::~TfmDBDependObj() = default;

// Null when the window has no database, and also when its database is not a TMyDatabase.
TMyDatabase *TfmDBDependObj::Database() const {
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}

void TfmDBDependObj::FormCreate() {
  TfmBaseDBDependObject::FormCreate();
  aPrint()->setVisible(bool(PrintHook()));
  // The data tab stays hidden here even if the object has data. SetIsEditMode() shows it once
  // there is an existing object to read rows from.
  FtsData->SetTabVisible(false);
  FtsDescription->SetTabVisible(HasDescriptionPage());
  FtsDDL->SetTabVisible(HasDDLPage());
  FtsDependencies->SetTabVisible(IsEditMode() && HasDependenciesPage());
  if (HasDependenciesPage()) {
    // Without a server kind the frame falls back to dtBoth. If the object has no dependencies
    // page, FDependenciesFm is left unset, which is why its users test it first.
    TBaseServer *server = GetServerKind();
    FDependenciesFm = CreateFrame<TDependencyFrame>(
        FtsDependencies, server ? server->DepTypeByQDOType(ObjectType()) : dtBoth);
    FtsDependencies->layout()->addWidget(FDependenciesFm);
  }
  if (HasDataPage()) {
    // The data page's commands on the toolbar; a button shows with its
    // action.
    const std::pair<QAction *, const char *> buttons[] = {
        {FaCommitData, "bbCommitData"}, {FaRollbackData, "bbRollbackData"},
        {FaExportData, "bbExportData"}, {FaExportAsInsert, "bbExportAsInsert"},
        {FaImportData, "bbImportData"}, {FaLoadData, "bbLoadData"},
        {FaSaveData, "bbSaveData"},     {FaExportAsPHPPage, "bbExportDataAsPHPPage"}};
    bool first = true;
    for (auto [action, name] : buttons) {
      TBarButton *button = BarManager()->CreateActionButton(action);
      button->setObjectName(QLatin1String(name));
      bmBar1()->ItemLinks()->Add(button, first);
      first = false;
    }
  }
  if (QMenu *menu = FDDLFm->EditFrame()->PopupMenu()) {
    menu->addSeparator();
    menu->addAction(FaOpenDDLinSQLEditor);
  }
  UpdateActionsVisibility();
  RefreshNavBar();
  // FirstControlName() is looked up among the child widgets by object name; if none matches, the
  // focus is left alone.
  if (auto *first = findChild<QWidget *>(FirstControlName()))
    first->setFocus();
}

// --- pages --------------------------------------------------------------------

bool TfmDBDependObj::IsEditPageActive() const {
  return FcxPages->ActivePage() == FtsEdit;
}

bool TfmDBDependObj::IsDataPageActive() const {
  return FcxPages->ActivePage() == FtsData;
}

bool TfmDBDependObj::IsDescPageActive() const {
  return FcxPages->ActivePage() == FtsDescription;
}

bool TfmDBDependObj::IsDDLPageActive() const {
  return FcxPages->ActivePage() == FtsDDL;
}

bool TfmDBDependObj::IsDependenciesPageActive() const {
  return FcxPages->ActivePage() == FtsDependencies;
}

// Skips the reload when the frame already shows this object of this type in this database. An
// applied change can alter the dependencies while all three stay equal, so AfterApply() sets
// FForceRefreshDependencies to get past the comparison once.
void TfmDBDependObj::RefreshDependencies() {
  if (!FDependenciesFm)
    return;
  if (FDependenciesFm->NeedRefresh() || FForceRefreshDependencies ||
      FDependenciesFm->Database() != ManagerDatabase() ||
      FDependenciesFm->ObjectType() != ObjectType() ||
      FDependenciesFm->ObjectName() != ObjectName())
    FDependenciesFm->RefreshDependency(ObjectName(), ObjectType(), ManagerDatabase(), 0);
  FForceRefreshDependencies = false;
}

// Loads a page when it comes into view. The data frame is freed on leaving the data page unless a
// query is still running; then it stays, and OnDataExecuted() notes that its rows arrived out of
// sight.
void TfmDBDependObj::cxPagesChange() {
  if (IsFormProcess(mfpLoadingSettings))
    return;
  FLockPages = true;
  if (HasDataPage() && !IsDataBusy()) {
    if (IsDataPageActive()) {
      FLockPages = false;
      RefreshData(QString(), false);
      // The lock is taken again because RefreshData() releases it on its way out, and the rest of
      // this method still has to run with page changes blocked.
      FLockPages = true;
    } else {
      FreeDataFrame(FDataFm);
    }
  }
  // The DDL of a new object is built from the current fields each time its page is shown. For an
  // existing object DoRefreshObject() has filled it already.
  if (!IsEditMode() && IsDDLPageActive())
    RefreshDDL();
  else if (IsEditMode() && IsDependenciesPageActive())
    RefreshDependencies();
  RefreshNavBar();
  FLockPages = false;
  // A page whose help context is 0 has none of its own, so the window keeps the one it had.
  if (TTabSheet *page = FcxPages->ActivePage(); page && page->HelpContext() != 0)
    AssignHelpContext(page->HelpContext());
}

void TfmDBDependObj::LocalizerLanguageChanged() {
  TfmBaseDBDependObject::LocalizerLanguageChanged();
  // The group is captioned anew; on their own pages the editors fill it.
  if (IsDataPageActive() || IsDescPageActive() || IsDDLPageActive())
    RefreshNavBar();
}

void TfmDBDependObj::SetHelpContext() {
  TfmBaseDBDependObject::SetHelpContext();
  FtsDDL->SetHelpContext(10);
  FtsDescription->SetHelpContext(11);
  FtsDependencies->SetHelpContext(12);
}

bool TfmDBDependObj::CheckSaveBeforeSwitch(bool refreshAfter) {
  // As on a refresh, the page on show reads the object's dependencies again
  // first.
  if (FDependenciesFm && IsDependenciesPageActive())
    FDependenciesFm->RefreshDependency(ObjectName(), ObjectType(), ManagerDatabase(), 0);
  return TfmBaseDBDependObject::CheckSaveBeforeSwitch(refreshAfter);
}

// An empty caption is derived from the action's text, and an image index of -1 leaves the item's
// image untouched. The item is recorded in FObjectGroupItems, so the next RefreshNavBar() removes
// it.
TNavBarItem *TfmDBDependObj::CreateNavBarItem(QAction *action, const QString &caption,
                                              int imageIndex) {
  TNavBarItem *item = NavBar()->CreateItem(
      caption.isEmpty() ? MakeCaptionFromName(action->text()) : caption, QString());
  item->SetAction(action);
  if (imageIndex != -1)
    item->SetSmallImageIndex(imageIndex);
  FObjectGroupItems << item;
  return item;
}

// Rebuilds the group for the active page. The links go before the items they point to, and the
// list is emptied so that no removed item is removed twice. The edit and dependencies pages add
// nothing here, so the group is hidden for them. It ends with UpdateDataActions(), because a page
// change also alters which commands may run.
void TfmDBDependObj::RefreshNavBar() {
  // Only the items made here are freed; editors link items of their own
  // into the group after this fill.
  ClearNavBarGroup(FngObject, false);
  for (TNavBarItem *item : std::as_const(FObjectGroupItems))
    NavBar()->RemoveItem(item);
  FObjectGroupItems.clear();
  auto add = [this](QAction *action) { FngObject->CreateLink(CreateNavBarItem(action)); };
  if (IsDataPageActive()) {
    FngObject->SetCaption(GetMessageString(QStringLiteral("sDataManipulation"),
                                           QStringLiteral("&Data Manipulation")));
    if (FDataFm && FDataFm->TransactSafe() && ShowsTransactionActions()) {
      add(FaCommitData);
      add(FaRollbackData);
    }
    // Export needs an open result set; import and load also need one that can be written to. An
    // action hidden by UpdateActionsVisibility() gets no item.
    if (FDataFm && FDataFm->IsResultSet()) {
      for (QAction *action : {FaExportData, FaExportAsInsert, FaExportAsPHPPage})
        if (action->isVisible())
          add(action);
      if (!TBaseDataFrame::IsReadOnlyDataSet(FDataFm->Query()))
        for (QAction *action : {FaImportData, FaLoadData})
          if (action->isVisible())
            add(action);
      if (FaSaveData->isVisible())
        add(FaSaveData);
    }
  } else if (IsDescPageActive()) {
    FngObject->SetCaption(
        GetMessageString(QStringLiteral("sDescription"), QStringLiteral("Description")));
    add(FaSaveDescriptionToFile);
    add(FaCopyDescToClipboard);
  } else if (IsDDLPageActive()) {
    FngObject->SetCaption(GetMessageString(QStringLiteral("sDDL"), QStringLiteral("DDL")));
    add(FaSaveDDLtoFile);
    add(FaOpenDDLinSQLEditor);
  }
  FngObject->SetVisible(FngObject->LinkCount() > 0);
  UpdateDataActions();
}

// Data and dependencies exist only for an object already on the server, so these two tabs follow
// the mode. Description and DDL depend only on the kind of object. The active tab is checked last,
// when the visibility of all tabs is settled.
void TfmDBDependObj::SetIsEditMode(bool value) {
  TfmBaseDBDependObject::SetIsEditMode(value);
  FtsData->SetTabVisible(value && HasDataPage());
  FtsDescription->SetTabVisible(HasDescriptionPage());
  FtsDDL->SetTabVisible(HasDDLPage());
  FtsDependencies->SetTabVisible(value && HasDependenciesPage());
  UpdateActionsVisibility();
  CheckActiveTab(false);
}

// Decides visibility, not whether a command can run now; UpdateDataActions() does that for the
// data commands. While an object is being created, only the extra actions pass. An action not
// named here is hidden, so a new one added to FalObject needs a branch of its own.
bool TfmDBDependObj::IsActionAvailable(QAction *action) const {
  if (IsExtraAction(action))
    return true;
  if (!IsEditMode())
    return false;
  if (action == FaSaveDDLtoFile || action == FaOpenDDLinSQLEditor)
    return HasDDLPage();
  if (action == FaSaveDescriptionToFile || action == FaCopyDescToClipboard)
    return HasDescriptionPage();
  if (action == FaCommitData || action == FaRollbackData)
    return HasDataPage();
  if (action == FaExportData || action == FaExportAsInsert || action == FaImportData ||
      action == FaSaveData || action == FaLoadData || action == FaExportAsPHPPage)
    return HasDataPage();
  return false;
}

void TfmDBDependObj::UpdateActionsVisibility() {
  for (QAction *action : FalObject->Actions())
    action->setVisible(IsActionAvailable(action));
}

void TfmDBDependObj::RefreshOptions() {
  TfmBaseDBDependObject::RefreshOptions();
  TBaseAppSettings *settings = GetAppSettings();
  // Without settings or tool options the description is not wrapped. A wrapped text has no use for
  // a horizontal scroll bar, so the bar is switched off with it.
  const bool wrap = settings && settings->Tools() && settings->Tools()->WordWrapDesc();
  FmmDesc->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  FmmDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FmmDesc->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  if (FDataFm)
    FDataFm->RefreshOptions();
}

// The data frame's bars sit inside the frame, so a reset or load of the
// window's bars leaves them in place; only the find box's width is stored.
void TfmDBDependObj::ClearFrameDataBars() {
  if (FDataFm)
    FDataFm->ClearDataBars();
}

// --- object and database ------------------------------------------------------

void TfmDBDependObj::SetObjectName(const QString &name) {
  // While rows are coming the object stays.
  if (name != ObjectName() && IsDataBusy())
    return;
  // The frame holds the rows of the old object, so it goes before the name changes. Setting the
  // same name again keeps the frame.
  if (name != ObjectName())
    FreeDataFrame(FDataFm);
  TfmBaseDBDependObject::SetObjectName(name);
  // Rows that arrived out of sight no longer count as already read, so the next RefreshData() runs
  // its query.
  FAsyncDataRefreshFinished = false;
  // DoRefreshObject() leaves the dependencies out while the object is being opened; they are read
  // here, where the name is known.
  if (OpeningObject() && IsDependenciesPageActive())
    RefreshDependencies();
}

void TfmDBDependObj::SetManagerDatabase(TManagerDatabase *database) {
  // The frame cannot lose its connection under a running query, so the request is refused with a
  // beep and the old database stays.
  if (IsDataBusy()) {
    QApplication::beep();
    return;
  }
  TfmBaseDBDependObject::SetManagerDatabase(database);
  // Takes ManagerDatabase() and not the argument, so the DDL page follows what the base class
  // actually set.
  FDDLFm->SetDatabase(ManagerDatabase());
  FAsyncDataRefreshFinished = false;
}

// This test and the two below look at Executing() alone, which is narrower than IsDataBusy():
// handling the rows after an open does not count. SetManagerDatabase() makes the wider check when
// the change is really requested.
bool TfmDBDependObj::CanChangeDatabase() const {
  return TfmBaseDBDependObject::CanChangeDatabase() && !(FDataFm && FDataFm->Executing());
}

bool TfmDBDependObj::CanCompile() const {
  return TfmBaseDBDependObject::CanCompile() && !(FDataFm && FDataFm->Executing());
}

bool TfmDBDependObj::IsObjectListEnabled() const {
  return TfmBaseDBDependObject::IsObjectListEnabled() && !(FDataFm && FDataFm->Executing());
}

// Returns an empty string when there is no database or the object type has no section. For a
// section S, a new object without a name gets S\newobjectkey, so such windows of one type share
// their settings.
QString TfmDBDependObj::GetSettingsSection(int) const {
  if (!ManagerDatabase())
    return QString();
  const QString section =
      MyServerKind()->GetFormKeySectionByObjType(ManagerDatabase(), ObjectType());
  if (section.isEmpty())
    return QString();
  // One key per object: a backslash of its name would open a key below it.
  return section + QLatin1Char('\\') +
         (ObjectName().isEmpty() && !IsEditMode() ? QStringLiteral("newobjectkey")
                                                  : EscapeRegKeyName(ObjectName()));
}

// Returns false to refuse a database, after telling the user why. If the window already has a
// database it stays open with that one; if not, nothing is left to show and it closes. A null
// database passes.
bool TfmDBDependObj::CheckDatabase(TManagerDatabase *database) {
  if (!TfmBaseDBDependObject::CheckDatabase(database))
    return false;
  if (!database)
    return true;
  // The server must know the kind at all.
  if (auto *my = qobject_cast<TMyDatabase *>(database); my && my->Active()) {
    const TMySqlSupportedFeaturesPtr features = my->SupportedFeatures();
    bool supported = true;
    if (features) {
      switch (ObjectType()) {
      case 8:
      case 9:
        supported = features->IsStoredObjSupported();
        break;
      case 30:
        supported = features->IsViewSupported();
        break;
      case 39:
        supported = features->IsTriggersSupported();
        break;
      case 85:
        supported = features->IsEventSupported();
        break;
      default:
        break;
      }
    }
    if (!supported) {
      const QString kinds = GetObjectTypeNames(ObjectType()).toLower();
      if (ManagerDatabase()) {
        ShowInfoMessage(
            QStringLiteral("The database '%1' doesn't support the %2. Previous database will be "
                           "applied.")
                .arg(database->Name(), kinds));
      } else {
        ShowInfoMessage(QStringLiteral("The database '%1' doesn't support the %2.")
                            .arg(database->Name(), kinds));
        StillClose();
      }
      return false;
    }
  }
  // A new object may be the first of its kind in the database, so an empty list is a reason to
  // refuse only when an existing object is to be edited.
  if (!IsEditMode())
    return true;
  TRefreshableMetaCollection *collection =
      GetServerKind()->GetItemsByQDOType(ObjectType(), database);
  if (!collection)
    return true;
  // The names are brought up to date before they are counted, so that an outdated empty list does
  // not turn the database down.
  collection->RefreshNamesIfNeed();
  if (collection->Count() > 0)
    return true;
  const QString kinds = GetObjectTypeNames(ObjectType()).toLower();
  if (ManagerDatabase()) {
    ShowInfoMessage(
        QStringLiteral("The database '%1' has no %2. Previous database will be applied!")
            .arg(database->Name(), kinds));
  } else {
    ShowInfoMessage(QStringLiteral("The database '%1' has no %2. The editor will be closed!")
                        .arg(database->Name(), kinds));
    StillClose();
  }
  return false;
}

// Keeps the current object if it is both in the list and still on the server, and otherwise moves
// to the first one. While an object is being opened only the list is filled, because the choice is
// already made.
void TfmDBDependObj::SelectDatabaseObject() {
  if (!IsEditMode())
    return;
  FillObjectsList(false);
  if (OpeningObject())
    return;
  if (!ObjectName().isEmpty() && SelectObjectInList(ObjectName(), false) &&
      IsObjectKnown(ObjectName()))
    return;
  SelectFirstObject();
  SelectDatabaseInCombo(ManagerDatabase());
}

// More than a test: it reads the names and the object from the server again, reports failures to
// the user, and closes the window if its own object has vanished. Callers need show no message of
// their own when it returns false.
bool TfmDBDependObj::IsObjectKnown(const QString &name) {
  const QString objectName = ObjectNameFromDisplayName(name);
  if (objectName.isEmpty() || !ManagerDatabase())
    return false;
  // The names come from the server again, so that an object dropped from
  // outside is noticed.
  if (TRefreshableMetaCollection *collection = RealCollection(); collection && !OpeningObject())
    collection->RefreshNames();
  // Looked up after the names were refreshed, so an object dropped elsewhere gives null here
  // instead of an outdated entry.
  TMetaObject *object = FindObjectByName(name);
  if (!object) {
    ShowErrorMessage(QStringLiteral("%1 '%2' not found in current database.\r\nProbably it has "
                                    "been deleted or renamed from outside.")
                         .arg(ObjectTypeName(), name));
    // The window's own object is gone: nothing is left to edit.
    if (IsEditMode() && name == ObjectName())
      StillClose();
    return false;
  }
  // A failed refresh is reported and turned into false, so callers need no handler for it. Unlike
  // a missing object, it does not close the window.
  try {
    object->Refresh();
  } catch (...) {
    ShowErrorMessage(
        QStringLiteral("Can't refresh %1 '%2'.\r\n%3")
            .arg(ObjectTypeName().toLower(), name, ExceptionMessage(std::current_exception())));
    return false;
  }
  return ObjectLoaded(object);
}

bool TfmDBDependObj::CanRefreshObject() const {
  // The second part matters only on the data page, where a refresh would also read the rows again
  // and so collide with a query or fetch in progress.
  return TfmBaseDBDependObject::CanRefreshObject() && !Refreshing() && !FLockPages &&
         !(IsDataPageActive() && FDataFm && (FDataFm->IsBusy() || FDataFm->Fetching()));
}

// Filling the controls during a refresh raises the same change signals as typing. Without the
// Refreshing() test here and in mmDescPropertiesChange(), a loaded object would at once count as
// edited.
void TfmDBDependObj::ObjectPropertyChanged() {
  if (!Refreshing())
    SetIsObjectChanged(true);
}

void TfmDBDependObj::mmDescPropertiesChange() {
  if (!Refreshing())
    SetIsDescriptionSaved(false);
}

// --- refresh ------------------------------------------------------------------

void TfmDBDependObj::DoRefreshObject() {
  // Reloads an existing object in full, but rows and dependencies only if their page is on show;
  // the other cases are handled by cxPagesChange() when the user gets there. For a new object
  // there is nothing to load, and only a visible DDL page is rebuilt.
  TfmBaseDBDependObject::DoRefreshObject();
  if (IsEditMode() && !ObjectName().isEmpty()) {
    TMetaObject *object = FindObjectByName(ObjectName());
    if (!object) {
      // The object is no longer in the metadata, so the window closes and the pages are left as
      // they are.
      StillClose();
      return;
    }
    LoadObjectToFields(object);
    // the editors hold what the server has: loading is no edit
    MarkEditorsSaved();
    if (HasDescriptionPage())
      RefreshDescription(object);
    RefreshDDL();
    if (HasDataPage() && IsDataPageActive())
      RefreshData(QString(), false);
    if (IsDependenciesPageActive() && !OpeningObject())
      RefreshDependencies();
  } else if (IsDDLPageActive()) {
    RefreshDDL();
  }
  RefreshNavBar();
}

// The blocker keeps textChanged from marking the description as unsaved while it is replaced. A
// null item empties the text.
void TfmDBDependObj::RefreshDescription(TMetaObject *item) {
  const QSignalBlocker blocker(FmmDesc);
  FmmDesc->setPlainText(item ? item->Comment() : QString());
  SetIsDescriptionSaved(true);
}

// An existing object shows its stored definition. For a new one, a temporary object is filled from
// the fields just to read the definition it would have, and is then thrown away without a commit.
void TfmDBDependObj::RefreshDDL() {
  if (IsEditMode()) {
    TMetaObject *object = FindObjectByName(ObjectName());
    FDDLFm->SetText(object ? object->Definition() : QString());
    return;
  }
  TMetaObject *object = CreateNewObject();
  if (!object) {
    FDDLFm->Clear();
    return;
  }
  try {
    ApplyFieldsToObject(object);
    // An exception from the fields only blanks the page, because a half-filled form is normal at
    // this point. Compile() reports the same kind of error to the user.
    FDDLFm->SetText(object->Definition());
  } catch (...) {
    FDDLFm->Clear();
  }
  // Reached with or without an exception, since the handler above does not return. The temporary
  // object belongs to this method and is rolled back before it is deleted.
  object->Rollback();
  delete object;
}

// Returns true when the description is saved, including when there was nothing to save, and false
// for a new object or a kind without a description. If the commit fails, the change is rolled
// back, the flag stays unsaved and the user's text remains in the editor. With noCascade the
// explorer is not asked to refresh.
bool TfmDBDependObj::SaveDescription(bool noCascade) {
  if (!HasDescriptionPage() || !IsEditMode())
    return false;
  if (!IsDescriptionSaved()) {
    TMetaObject *object = FindObjectByName(ObjectName());
    if (!object)
      return false;
    try {
      object->SetComment(FmmDesc->toPlainText());
      object->Commit();
      SetIsDescriptionSaved(true);
      if (IsObjectKnown(ObjectName()))
        RefreshObject();
      if (!noCascade && ExplorerLinks().CascadeRefresh)
        ExplorerLinks().CascadeRefresh(ObjectName(), ObjectType(), this, ManagerDatabase());
    } catch (const Exception &e) {
      object->Rollback();
      ShowErrorMessage(e.Message());
    }
  }
  return IsDescriptionSaved();
}

// --- apply --------------------------------------------------------------------

namespace {

// The user declined the statements in the compile window: nothing to point at.
bool IsCancelledCommit(std::exception_ptr error) {
  // Rethrowing is how a stored exception is sorted by type. The pointer must not be null, which
  // holds because Compile() takes it from current_exception() inside a handler.
  try {
    std::rethrow_exception(error);
  } catch (const ETransactionRollback &) {
    return true;
  } catch (...) {
    return false;
  }
}

// The statement of a script that the server refused, when the error tells.
QString RefusedStatement(std::exception_ptr error) {
  // An empty result means the error names no statement; MarkApplyError() is called with it all the
  // same.
  try {
    std::rethrow_exception(error);
  } catch (const EMyBatchError &e) {
    return e.Statement();
  } catch (...) {
    return QString();
  }
}

} // namespace

// Applies the fields to a new or existing object and commits. True means the change is on the
// server, false that the user's input stays in the window for another try. Afterwards there are
// three ways on: a new object turns the window into edit mode, a changed name renames the window's
// object, and an unchanged name just reloads it.
bool TfmDBDependObj::Compile() {
  const bool isNew = !IsEditMode();
  TMetaObject *object = isNew ? CreateNewObject() : FindObjectByName(ObjectName());
  if (!object)
    return false;
  // A part of a table (a trigger) is committed by reading its table again,
  // which makes the table's parts anew: the object itself may be gone then.
  QPointer<TMetaObject> guard(object);
  TBaseServer *server = GetServerKind();
  QString displayName;
  try {
    // False means the fields were not accepted: nothing is committed, and a new object, not yet
    // part of the metadata, is deleted here.
    if (!ApplyFieldsToObject(object)) {
      object->Rollback();
      if (isNew)
        delete object;
      return false;
    }
    // Read before the commit as a fallback, since the object may not outlive it. If it does, the
    // name is read again below.
    displayName = server->GetObjectDisplayName(object);
    object->Commit();
    AfterCommit();
  } catch (...) {
    // A declined compile window rolls back quietly; other errors are shown.
    // The window keeps the user's fields either way.
    if (isNew && guard)
      guard->Rollback();
    const std::exception_ptr error = std::current_exception();
    HandleObjectException(error, guard.data(), isNew && guard);
    // Declining the statements is no error in the text, so no position is marked in the editor for
    // it.
    if (!IsCancelledCommit(error))
      MarkApplyError(ExceptionMessage(error), RefusedStatement(error));
    return false;
  }
  if (guard)
    displayName = server->GetObjectDisplayName(guard.data());
  if (isNew) {
    // Edit mode comes before the name, so whatever the new name sets off already treats the object
    // as an existing one.
    SetIsEditMode(true);
    SetObjectName(displayName);
    RefreshObjectsList();
    // No object was left selected, so there is nothing to edit and the window closes. The result
    // is still true because the commit went through.
    if (ObjectName().isEmpty()) {
      StillClose();
      return true;
    }
    if (ExplorerLinks().AddObject)
      ExplorerLinks().AddObject(ObjectName(), ObjectType(), ManagerDatabase());
    FormatCaption();
    AfterApply();
    return true;
  }
  // Where the explorer can rename, it is told once, after the window has its new name. Otherwise
  // the entry is removed under the old name and added under the new one: for t1 becoming t2,
  // RemoveObject gets t1 first, and AddObject gets t2 after RenameKeepingPlacement().
  if (displayName != ObjectName()) {
    const QString oldName = ObjectName();
    const bool renameLink = bool(ExplorerLinks().RenameObject);
    if (!renameLink && ExplorerLinks().RemoveObject)
      ExplorerLinks().RemoveObject(ObjectName(), ObjectType(), ManagerDatabase());
    // Holds only for the rename, so that the user stays on the page the change was applied from.
    FKeepCurrentTab = true;
    RenameKeepingPlacement(displayName);
    FKeepCurrentTab = false;
    if (renameLink)
      ExplorerLinks().RenameObject(oldName, ObjectName(), ObjectType(), ManagerDatabase());
    else if (ExplorerLinks().AddObject)
      ExplorerLinks().AddObject(ObjectName(), ObjectType(), ManagerDatabase());
  } else if (IsObjectKnown(ObjectName())) {
    RefreshObject();
  }
  AfterApply();
  return true;
}

// Puts the error mark into the body editor. If its text is no longer the one that was applied,
// line and column would point at the wrong place, so nothing is marked; the same goes for a
// message that yields no position.
void TfmDBDependObj::MarkBodyError(TEditFrame *frame, const QString &appliedText,
                                   const QString &message, const QString &statement) {
  if (appliedText != frame->Text())
    return;
  int line = 0, column = 0;
  if (!BodyErrorPosInStatement(message, statement, appliedText, line, column))
    return;
  // The page is shown first because an editor on a hidden page is not visible and would not get
  // the focus. If the page change is refused, the mark is set without moving the focus.
  FcxPages->SetActivePage(FtsEdit);
  TSQLUniMemo *memo = frame->smmEdit();
  memo->SetErrorPos(line, column);
  if (memo->isVisible())
    memo->setFocus();
}

// Qt searches the whole tree below the window, so editors nested inside other frames are reset
// too.
void TfmDBDependObj::MarkEditorsSaved() {
  // what the editors held is now the server's: no page says "Modified"
  for (TEditFrame *editor : findChildren<TEditFrame *>())
    editor->SetModified(false);
}

// Common end of each successful apply that leaves the window with an object. It needs the final
// object name, so Compile() calls it after the rename or reload.
void TfmDBDependObj::AfterApply() {
  FForceRefreshDependencies = true;
  MarkEditorsSaved();
  if (ExplorerLinks().CascadeRefresh)
    ExplorerLinks().CascadeRefresh(ObjectName(), ObjectType(), this, ManagerDatabase());
  // The designer hears of its new object once; the request ends here.
  if (FVDBDHandle) {
    SendWindowMessage(FVDBDHandle, wmDesignerObjectCreated, FVDBDEditorID, 0, ObjectName());
    FVDBDHandle = nullptr;
    FVDBDEditorID = 0;
  }
}

// Stores who wants to hear of the new object. A null designer also resets the id, which cancels an
// earlier request.
void TfmDBDependObj::SetDesignerRequest(QObject *designer, int editorId) {
  FVDBDHandle = designer;
  FVDBDEditorID = designer ? editorId : 0;
}

// --- the data page ------------------------------------------------------------

bool TfmDBDependObj::IsDataBusy() const {
  // FDataRefreshing covers the time from the start of a read until OnDataExecuted(), the other two
  // what the frame itself is doing. Fetching() is not included, so code that must also wait for a
  // fetch tests it separately.
  return FDataRefreshing || (FDataFm && (FDataFm->Executing() || FDataFm->IsAfterOpen()));
}

namespace {

// The data commands by the explorer's number: the data page's command that
// runs them, and the entry of the window it opens.
struct TDataCommandEntry {
  const char *FrameAction;
  const char *Entry;
  // Asked at each use instead of once, so a wizard registered after the window was built is
  // noticed.
  bool (*Bound)(const TDataFrameWizards &);
};
// The position in the table is the command number, so 1 means aExportAsInsert with
// ShowExportSQLScriptWizard. Reordering rows or inserting one in the middle changes what a number
// from the explorer runs.
constexpr TDataCommandEntry DataCommands[] = {
    {"aExportData", "ShowDataExportWizard",
     [](const TDataFrameWizards &w) { return bool(w.ShowDataExportWizard); }},
    {"aExportAsInsert", "ShowExportSQLScriptWizard",
     [](const TDataFrameWizards &w) { return bool(w.ShowExportSQLScriptWizard); }},
    {"aImportData", "ShowDataImportWizard",
     [](const TDataFrameWizards &w) { return bool(w.ShowDataImportWizard); }},
    {"aLoadData", "ShowLoadDataWindow",
     [](const TDataFrameWizards &w) { return bool(w.ShowLoadDataWindow); }},
    {"aSaveData", "ShowSaveDataWizard",
     [](const TDataFrameWizards &w) { return bool(w.ShowSaveDataWizard); }},
    {"aExportAsPHPPage", "ShowExportPHPPageWizard",
     [](const TDataFrameWizards &w) { return bool(w.ShowExportPHPPageWizard); }},
};

} // namespace

void TfmDBDependObj::CreateDataFrame() {
  EnsureDataFrame(FDataFm, this, FtsData, ManagerDatabase());
  // The window's data commands carry the keys.
  if (FDataFm) {
    QStringList names;
    for (const TDataCommandEntry &command : DataCommands)
      names << QLatin1String(command.FrameAction);
    FDataFm->YieldShortCuts(names);
  }
}

// A busy frame is left alone, since its query still needs it. Later calls on the page path or
// FormDestroy() free it.
void TfmDBDependObj::ReleaseDataFrame() {
  if (!IsDataBusy())
    FreeDataFrame(FDataFm);
}

// Reads the rows of the object, or of the given statement, into the data frame. It can return
// while the query is still running; OnDataExecuted() then finishes the work. Errors are shown
// here, or passed on to the caller if raiseOnError is set.
void TfmDBDependObj::RefreshData(const QString &sql, bool raiseOnError) {
  // Rows that came while another page was active are not fetched again on
  // the page's own refresh; a statement asked for always runs.
  if (IsDataBusy() || (FAsyncDataRefreshFinished && sql.isEmpty())) {
    // The flag excuses one refresh only. Rows that came out of sight are kept when the user
    // returns to the page, and the next refresh after that reads them again.
    FAsyncDataRefreshFinished = false;
    return;
  }
  // The rows are read anew and the transaction's end drops a row still in
  // edit: the row is asked about first, Cancel keeps it and the rows.
  if (FDataFm && !FDataFm->PostAllIfEditing(true))
    return;
  FLockPages = true;
  try {
    // A frame made for another database cannot be reused. Freeing it leads to the branch below
    // that creates a new one.
    if (FDataFm && FDataFm->Database() != ManagerDatabase())
      FreeDataFrame(FDataFm);
    if (FDataFm) {
      // A reused frame first ends its transaction and query, then goes back to the first record,
      // so that a position from the previous rows does not carry over.
      FDataFm->CloseTransaction();
      FDataFm->CloseQuery(false);
      FDataFm->SetRecordFrom(0);
    } else {
      CreateDataFrame();
    }
    // Set before the query starts, because OnDataExecuted() clears it and may be called before
    // ExecuteExt() returns. Set afterwards, it could stay on and leave the page busy for good.
    FDataRefreshing = true;
    FAsyncDataRefreshFinished = false;
    if (sql.isEmpty()) {
      FDataFm->SetSQL(QString());
      FDataFm->SetTableName(ObjectNameFromDisplayName(ObjectName()));
    } else {
      FDataFm->SetSQL(sql);
    }
    // The answer can arrive after the window has been deleted. The guarded pointer is null then,
    // and the callback does nothing.
    QPointer<TfmDBDependObj> self(this);
    FDataFm->ExecuteExt(
        nullptr,
        [self](bool cancelled, const QString &error, const QString &) {
          if (self)
            self->OnDataExecuted(cancelled, error);
        },
        nullptr, this);
    if (FDataFm && FDataFm->IsSyncExec())
      FDataRefreshing = false;
  } catch (const Exception &e) {
    // The state is put back before the error is shown or rethrown, so neither the message box nor
    // the caller finds the page still busy or locked.
    FDataRefreshing = false;
    FLockPages = false;
    RefreshNavBar();
    if (raiseOnError)
      throw;
    // A read the user stopped, or whose wait for the server was cancelled,
    // has nothing to say.
    if (!(FDataFm && FDataFm->Canceled() && e.Message().isEmpty()) &&
        !dynamic_cast<const EAbort *>(&e))
      ShowErrorMessage(e.Message());
    return;
  }
  FLockPages = false;
  // A run waited for here served the window meanwhile, and its idle updates
  // saw the page busy: the page's commands follow its end at once.
  if (!FDataRefreshing)
    RefreshNavBar();
}

// End of a read, whether it succeeded or not. The busy flag goes first, because a waiting command
// and the refreshed actions both need the page to count as idle.
void TfmDBDependObj::OnDataExecuted(bool, const QString &error) {
  FDataRefreshing = false;
  if (!IsDataPageActive())
    FAsyncDataRefreshFinished = true;
  if (!error.isEmpty())
    ShowErrorBox(error);
  // A command that waited for the rows runs only if the query is open. The request is dropped
  // below in either case, so it does not start unexpectedly after some later read.
  if (FDataFm && FDataFm->Active() && FIsDataManipulate)
    RunDataManipulation(FDataManipType);
  FIsDataManipulate = false;
  RefreshNavBar();
}

// Runs a data command sent from the explorer. Activating the data page may itself start the read:
// command 2 sent to a window on its edit page goes through cxPagesChange() to RefreshData(), waits
// in FDataManipType while the query runs, and is started by OnDataExecuted(). There is room for
// one waiting command, so a later one replaces it.
void TfmDBDependObj::ManipulateData(int type) {
  FIsDataManipulate = false;
  FcxPages->SetActivePage(FtsData);
  // There is no frame if the page change was refused or the frame could not be created, and the
  // command is dropped.
  if (!FDataFm)
    return;
  if (IsDataBusy()) {
    FIsDataManipulate = true;
    FDataManipType = type;
    return;
  }
  RunDataManipulation(type);
}

// The number can come from a window message, so it is checked against the table; 0 to 5 are valid.
// The work is left to the frame's own action of the same name.
void TfmDBDependObj::RunDataManipulation(int type) {
  if (!FDataFm || type < 0 || type >= int(std::size(DataCommands)))
    return;
  const TDataCommandEntry &command = DataCommands[type];
  if (!command.Bound(DataFrameWizards())) {
    ReportMissingEntry(QLatin1String(command.Entry), ObjectName());
    return;
  }
  // The page's own command, as its popup menu runs it.
  FDataFm->UpdateActions();
  QAction *action = FDataFm->FrameAction(QLatin1String(command.FrameAction));
  if (action && action->isEnabled())
    action->trigger();
}

void TfmDBDependObj::aCommitDataExecute() {
  // The tests run from left to right, so the user is asked only when a transaction is really open.
  if (!FDataFm || !FDataFm->InTransaction() || !ConfirmTransactionEnd(true))
    return;
  FDataFm->Commit();
  // A commit that did not go through (its error was shown) keeps the rows
  // and the pending changes as they are.
  if (FDataFm->HasUncommitedChanges())
    return;
  AfterTransactionEnd();
}

void TfmDBDependObj::aRollbackDataExecute() {
  if (!FDataFm || !FDataFm->InTransaction() || !ConfirmTransactionEnd(false))
    return;
  FDataFm->Rollback();
  AfterTransactionEnd();
}

// The rows shown belonged to the ended transaction. They are read again if visible; otherwise the
// frame is freed and the rows are read when the page is next opened.
void TfmDBDependObj::AfterTransactionEnd() {
  if (IsDataPageActive())
    RefreshData(QString(), false);
  else
    ReleaseDataFrame();
}

void TfmDBDependObj::ObjectActionsUpdate() {
  TfmBaseDBDependObject::ObjectActionsUpdate();
  UpdateDataActions();
}

void TfmDBDependObj::UpdateDataActions() {
  // False without a frame. The expressions below test idle before they use FDataFm, and that order
  // keeps them from following a null pointer.
  const bool idle = FDataFm && !IsDataBusy() && !Refreshing();
  FaCommitData->setEnabled(FaCommitData->isVisible() && idle && FDataFm->InTransaction() &&
                           FDataFm->TransactSafe());
  FaRollbackData->setEnabled(FaCommitData->isEnabled());
  const bool exportable = FaExportData->isVisible() && idle && FDataFm->IsResultSet();
  // The query is looked at only once exportable has confirmed an open result set.
  const bool importable = exportable && !TBaseDataFrame::IsReadOnlyDataSet(FDataFm->Query());
  const TDataFrameWizards &wizards = DataFrameWizards();
  QAction *const actions[] = {FaExportData, FaExportAsInsert, FaImportData,
                              FaLoadData,   FaSaveData,       FaExportAsPHPPage};
  for (int type = 0; type < int(std::size(DataCommands)); ++type) {
    QAction *action = actions[type];
    // Import and load change the table and need writable rows, while the other four commands only
    // read them.
    const bool canRun = action == FaImportData || action == FaLoadData ? importable : exportable;
    EnableEntryCommand(action, canRun && action->isVisible(), DataCommands[type].Bound(wizards),
                       QLatin1String(DataCommands[type].Entry));
  }
}

bool TfmDBDependObj::event(QEvent *event) {
  if (TWindowMessageEvent::Is(event, wmRunEditorDataCommand)) {
    ManipulateData(int(static_cast<TWindowMessageEvent *>(event)->WParam()));
    return true;
  }
  if (TWindowMessageEvent::Is(event, wmObjectRenamed)) {
    // Renamed outside the window (in the table's properties dialog), the
    // object keeps its window: the refresh that follows finds it by its
    // new name.
    auto *message = static_cast<TWindowMessageEvent *>(event);
    const auto *oldObject = reinterpret_cast<const TExplorerObject *>(message->WParam());
    const auto *newObject = reinterpret_cast<const TExplorerObject *>(message->LParam());
    // Each window may see this message, so it reacts only if database, type and old name all match
    // its own object. A new name equal to the current one is skipped, because there is nothing
    // left to rename. The message then goes on to the base class.
    if (oldObject && newObject && IsEditMode() && ManagerDatabase() &&
        oldObject->Database() == ManagerDatabase() &&
        oldObject->ObjType() == GetObjectTypeImageIndex(ObjectType()) &&
        oldObject->GetDisplayName() == ObjectName() && newObject->GetDisplayName() != ObjectName())
      RenameKeepingPlacement(newObject->GetDisplayName());
  }
  return TfmBaseDBDependObject::event(event);
}

bool TfmDBDependObj::CloseQuery() {
  if (!TfmBaseDBDependObject::CloseQuery())
    return false;
  // A frame handling the rows of an open cannot go yet: the window closes
  // once that ends, without asking again.
  if (FDataFm && FDataFm->IsAfterOpen()) {
    // The user has already agreed to close in the base class, so later attempts skip the
    // questions. While the frame is still handling rows, each attempt schedules the next one 50 ms
    // later; the timer is tied to the window and dies with it.
    SetCloseWithoutQuestions(true);
    QTimer::singleShot(50, this, [this] { CloseForm(); });
    return false;
  }
  // Grid edits not yet committed are asked about while the window is still
  // on screen, with Cancel to keep it and them.
  if (FDataFm && !CloseWithoutQuestions() && !IsDataBusy()) {
    // The row in edit is posted first, because posting can itself create the uncommitted changes
    // that the next test looks for. Cancelling either question keeps the window open.
    if (!FDataFm->PostAllIfEditing(true))
      return false;
    if (FDataFm->HasUncommitedChanges() && !FDataFm->CloseTran(true, false))
      return false;
  }
  return true;
}

void TfmDBDependObj::FormDestroy() {
  // The frames go before the base class cleans up. The pointer is cleared because other methods
  // take a non-null FDependenciesFm to mean a usable frame.
  delete FDependenciesFm;
  FDependenciesFm = nullptr;
  FreeDataFrame(FDataFm);
  TfmBaseDBDependObject::FormDestroy();
}
