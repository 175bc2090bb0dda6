/*
 * Shows one report stored in a database as a prepared preview, lets the user edit it in the
 * designer and saves it back. A report is identified by its name and kind, so FReportType has to
 * be set before a name is looked up. LoadReport reads the stored template into FfrxReport, and
 * BuildAndShow prepares it and attaches the preview; the designer changes FfrxReport only in
 * memory until Compile commits it. FFilling silences the combos while code changes them, and
 * FBuilding makes a close wait for a running build. OpenStoredReport finds an open window or makes
 * one.
 */
#include "reports/BaseViewReportF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/CoreFunx.h"
#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "shell/ActionList.h"
#include "metadata/BaseMeta.h"
#include "reports/BaseEditReportF.h"
#include "platform/registry/Registry.h"
#include "platform/report/Report.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/report/ReportProgress.h"
#include "shell/WinManager.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QString LoadErrorText() {
  return GetMessageString(QStringLiteral("sLoadingReportErrorFmt"),
                          QStringLiteral("An error occured when loading the report. The report "
                                         "cannot be prepared."));
}

QString NotFoundText(const QString &name) {
  return GetMessageStringFmt(
      QStringLiteral("sEditingObjectNotFoundFmt"),
      QStringLiteral("%s '%s' not found in current database.\nProbably it has been deleted or "
                     "renamed from outside."),
      {QStringLiteral("Report"), name});
}

} // namespace

// The hook is one static function for all windows and can be replaced through the returned
// reference; an empty result means the user cancelled.
std::function<QString(QWidget *owner, const QString &proposed)> &ViewReportSaveAsHook() {
  static std::function<QString(QWidget *, const QString &)> hook = [](QWidget *owner,
                                                                      const QString &proposed) {
    return QFileDialog::getSaveFileName(owner, QStringLiteral("Save Report as"), proposed,
                                        QStringLiteral("Report files (*.fr3)"));
  };
  return hook;
}

// EditInDesigner takes true as "the report was changed" and does nothing when the function is
// empty.
std::function<bool(TManagerDatabase *database, TReport *report)> &ViewReportDesignerHook() {
  static std::function<bool(TManagerDatabase *, TReport *)> hook = &EditReportModal;
  return hook;
}

TfmBaseViewReport::TfmBaseViewReport(QObject *owner)
    : TfmBaseDBDependObject(qobject_cast<QWidget *>(owner)),
      FfrxReport(std::make_unique<TReport>()) {
  setObjectName(QStringLiteral("fmViewReport"));
  AssignHelpContext(9184);
  FaSaveReportAs = ObjectActions()->AddAction(QStringLiteral("aSaveReportAs"),
                                              QStringLiteral("Save Report as..."), QKeySequence(),
                                              QStringLiteral("Save Report as"));
  FaEditReport =
      ObjectActions()->AddAction(QStringLiteral("aEditReport"), QStringLiteral("Edit Report"),
                                 QKeySequence(), QStringLiteral("Edit Report"));
  NameSaveReport();
  aCompile()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
  // The window has no options of its own; it prints what its preview shows.
  aShowOptions()->setVisible(false);
  aPrint()->setVisible(true);
  connect(FaSaveReportAs, &QAction::triggered, this, &TfmBaseViewReport::aSaveReportAsExecute);
  connect(FaEditReport, &QAction::triggered, this, [this] { aEditReportExecute(); });

  TBarManager *manager = BarManager();
  for (auto [action, name] : {std::pair<QAction *, const char *>{FaEditReport, "bbEditReport"},
                              {FaSaveReportAs, "bbSaveReportAs"}}) {
    TBarButton *button = manager->CreateActionButton(action);
    button->setObjectName(QLatin1String(name));
    bmBar1()->ItemLinks()->Add(button);
  }
  QList<TNavBarItem *> reportItems;
  for (auto [action, caption, name] : {std::tuple<QAction *, const char *, const char *>{
                                           FaEditReport, "Edit report", "nbiEditReport"},
                                       {FaSaveReportAs, "Save report as", "nbiSaveReportAs"}}) {
    TNavBarItem *item = NavBar()->CreateItem(QLatin1String(caption), QLatin1String(name));
    item->SetAction(action);
    item->SetCaption(QLatin1String(caption));
    reportItems << item;
  }
  // A report has no description to save.
  aSaveDesc()->setVisible(false);
  OrderCommands(reportItems.value(0), reportItems.value(1));

  FpaPreview = new QWidget(WorkArea());
  FpaPreview->setObjectName(QStringLiteral("paPreview"));
  auto *layout = new QVBoxLayout(FpaPreview);
  layout->setContentsMargins(0, 0, 0, 0);
  FlaPreview = new QLabel(
      GetMessageString(QStringLiteral("sLoadingReport"), QStringLiteral("Loading Report...")),
      FpaPreview);
  FlaPreview->setObjectName(QStringLiteral("laPreview"));
  FlaPreview->setAlignment(Qt::AlignCenter);
  FfrxPreview = new TReportPreview(FpaPreview);
  FfrxPreview->setObjectName(QStringLiteral("frxPreview"));
  // Whether the preview is visible doubles as the sign that a report is shown: CanCompile, Print
  // and ObjectActionsUpdate test it. Only a finished build in BuildAndShow makes it visible.
  FfrxPreview->hide();
  if (FfrxPreview->aClose())
    FfrxPreview->aClose()->setVisible(false);
  layout->addWidget(FlaPreview);
  layout->addWidget(FfrxPreview, 1);
  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  work->addWidget(FpaPreview);

  // The report combos: one entry per report of either kind.
  for (TcxTreeListComboBox *list : {tlcObject(), tlcBarObject()})
    list->Properties().OnChange = [this, list](QObject *) {
      // Filling or selecting from code raises FFilling; without this test those changes would
      // start a switch of report.
      if (FFilling || !list->ItemNode())
        return;
      TTreeListNode *node = list->ItemNode();
      const int kind = node->Data().toInt();
      const QString name = node->Text();
      if (name == ObjectName() && kind == FReportType)
        return;
      // A report has one window: the one that shows it already comes to the
      // front, and this one keeps its own report.
      if (TfmBaseViewReport *open = FindReportWindow(name, kind, ManagerDatabase())) {
        // The combo already shows the new choice, so it is put back to the report the window
        // keeps.
        SelectObjectInList(ObjectName(), false);
        ShowInFront(open);
        return;
      }
      if (!CheckSaveBeforeSwitch(false)) {
        SelectObjectInList(ObjectName(), false);
        return;
      }
      // The kind changes before the name, because lookups use both. The old kind is kept so that a
      // refused switch can put it back.
      const int oldKind = FReportType;
      SetReportType(kind);
      if (name == ObjectName()) {
        // the same name of the other kind: load it in place
        if (IsObjectKnown(name))
          RefreshObject();
        else
          SetReportType(oldKind);
      } else {
        SetObjectName(name);
        if (ObjectName() != name)
          SetReportType(oldKind);
      }
      SelectObjectInList(ObjectName(), false);
    };
}

// The tool bar: the database list, the report combo, Refresh, Edit Report,
// Save Report, Save Report as, Print and Default Size, and the navigation
// group in the same order; SQL help, where the server has it, comes last.
void TfmBaseViewReport::OrderCommands(TNavBarItem *editReport, TNavBarItem *saveReportAs) {
  TBarItemLinks *links = bmBar1()->ItemLinks();
  links->BeginUpdate();
  // Positions below "to" are final. A name found at i is moved to position "to"; a name not found
  // leaves "to" as it is. With links bRefresh, bbDBList, bccObject the first pass moves bbDBList
  // from 1 to 0 and the second moves bccObject from 2 to 1, which leaves bRefresh at 2. Links not
  // named here end up behind.
  int to = 0;
  for (const char *name : {"bbDBList", "bccObject", "bRefresh", "bbEditReport", "bbCompile",
                           "bbSaveReportAs", "bbPrint", "bbDefaultSize", "bbSQLHelp"})
    for (int i = to; i < links->Count(); ++i)
      if (links->Items(i)->Item()->objectName() == QLatin1String(name)) {
        TBarItemLink *link = links->Extract(i);
        link->SetBeginGroup(qstrcmp(name, "bRefresh") == 0);
        links->InsertLink(to++, link);
        break;
      }
  links->EndUpdate();

  TNavBarGroup *general = ngGeneral();
  QList<TNavBarItem *> items = {nbiRefreshObject(), editReport, nbiCompile(),
                                saveReportAs,       nbiPrint(), nbiDefaultSize2(),
                                nbiShowSQLHelp()};
  // Items of the group that the list above does not name are collected before ClearLinks, or
  // nothing would link them again.
  for (int i = 0; i < general->LinkCount(); ++i)
    if (!items.contains(general->Links(i)->Item()))
      items << general->Links(i)->Item();
  general->ClearLinks();
  for (TNavBarItem *item : items)
    general->CreateLink(item);
}

TfmBaseViewReport::~TfmBaseViewReport() {
  // The preview is a child widget and outlives FfrxReport, which goes with this class's members,
  // so it must drop the report first.
  FfrxPreview->SetReport(nullptr);
}

void TfmBaseViewReport::SetReportType(int value) {
  // Any value other than the database kind counts as the file kind. Nothing is loaded here.
  FReportType = value == TMetaReport::DatabaseReportKind ? value : TMetaReport::FileReportKind;
  RefreshIcon();
}

int TfmBaseViewReport::ReportTypeImage() const {
  return ReportTypeImageIndex(FReportType);
}

void TfmBaseViewReport::EndLoading() {
  FLoading = false;
  UpdateModifiedState();
}

// Looks the entry up afresh on each call, so a report that has left the list gives null instead of
// a stale pointer.
TMetaReport *TfmBaseViewReport::CurrentReport() const {
  TManagerDatabase *db = ManagerDatabase();
  if (!db || ObjectName().isEmpty() || !db->Reports())
    return nullptr;
  return db->Reports()->FindByName(ObjectName(), FReportType);
}

TMetaNamedItem *TfmBaseViewReport::GetMetaObject(bool refresh) {
  TMetaReport *report = CurrentReport();
  if (report && refresh)
    report->Refresh();
  return report;
}

bool TfmBaseViewReport::KeepsObjectSettings() const {
  return ManagerDatabase() && !ObjectName().isEmpty();
}

QString TfmBaseViewReport::GetSettingsSection(int index) const {
  TManagerDatabase *db = ManagerDatabase();
  TBaseServer *server = GetServerKind();
  if (!db || !server || ObjectName().isEmpty())
    return TfmBaseDBDependObject::GetSettingsSection(index);
  // The kind's number is added to the name so that two reports of one name keep separate settings:
  // "Sales" with a kind of 1 would end in "Sales1".
  return EscapeRegKeyName(db->Alias()) + QLatin1Char('\\') + server->GetObjString(31) +
         QLatin1Char('\\') + EscapeRegKeyName(ObjectName()) + QString::number(FReportType);
}

void TfmBaseViewReport::DoSaveSettings() {
  TfmBaseDBDependObject::DoSaveSettings();
  if (!ManagerDatabase() || ObjectName().isEmpty())
    return;
  const QString key = GetDesktopKey();
  if (key.isEmpty())
    return;
  try {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKey(key, true))
      registry.WriteInteger(QStringLiteral("ReportType"), FReportType);
  } catch (...) {
    // A broken settings store never keeps a window from closing.
  }
}

void TfmBaseViewReport::FormatCaption() {
  TfmBaseDBDependObject::FormatCaption();
}

// More than a test: it refreshes the report's entry and shows a message when the report is missing
// or cannot be read. The kind looked for is FReportType, so that must already be the wanted one.
// An empty name or no database gives false without a message.
bool TfmBaseViewReport::IsObjectKnown(const QString &name) {
  TManagerDatabase *db = ManagerDatabase();
  if (name.isEmpty() || !db || !db->Reports())
    return false;
  TMetaReports *reports = db->Reports();
  reports->RefreshNamesIfNeed();
  TMetaReport *report = reports->FindByName(name, FReportType);
  if (!report) {
    ShowErrorMessage(NotFoundText(name));
    return false;
  }
  try {
    report->Refresh();
  } catch (...) {
    ShowErrorMessage(GetMessageStringFmt(
        QStringLiteral("sRefreshObjectErrorFmt"), QStringLiteral("Can't refresh %s '%s'.\n%s"),
        {QStringLiteral("report"), name, ExceptionMessage(std::current_exception())}));
    return false;
  }
  return true;
}

void TfmBaseViewReport::DoRefreshObject() {
  if (!IsEditMode() || ObjectName().isEmpty())
    return;
  // With no entry nothing is loaded and FReportLoaded keeps its value, which is how EditReport can
  // return false.
  if (TMetaReport *report = CurrentReport())
    LoadReport(report);
}

bool TfmBaseViewReport::LoadReportFromItem(TMetaReport *entry) {
  if (!entry)
    return false;
  FfrxReport->LoadFromXml(entry->ReportStream().Bytes());
  return true;
}

void TfmBaseViewReport::ShowLoadError(const QString &reason) {
  // With the preview hidden and this flag off, CanCompile is false, so the Save command does not
  // write a template that failed to load over the stored one.
  FBuildCancelled = false;
  FlaPreview->setText(QString());
  FlaPreview->show();
  FfrxPreview->hide();
  ShowErrorMessage(LoadErrorText(), reason);
}

bool TfmBaseViewReport::LoadReport(TMetaReport *entry) {
  if (!entry)
    return false;
  // Set before the try block, so a template that fails to load or build still counts as loaded:
  // the error is shown and OpenStoredReport keeps the window open.
  FReportLoaded = true;
  FBuildCancelled = false;
  FShownDatabase = ManagerDatabase();
  FShownName = ObjectName();
  FShownKind = FReportType;
  TWaitCursor cursor(true);
  FlaPreview->setText(
      GetMessageString(QStringLiteral("sLoadingReport"), QStringLiteral("Loading Report...")));
  FlaPreview->show();
  FfrxPreview->hide();
  // The preview lets go of the report before Clear changes it.
  FfrxPreview->SetReport(nullptr);
  try {
    // a broken or foreign template leaves the report empty; its stored
    // bytes are not touched
    FfrxReport->Clear();
    entry->ReportStream().Seek(0, soBeginning);
    FReportLoaded = LoadReportFromItem(entry);
    if (FReportLoaded)
      BuildAndShow();
  } catch (...) {
    ShowLoadError(ExceptionMessage(std::current_exception()));
  }
  return FReportLoaded;
}

bool TfmBaseViewReport::EditReport(const QString &name, TManagerDatabase *database, int kind) {
  SetReportType(kind);
  // The result comes back through this flag: it is cleared here and only LoadReport sets it again,
  // so an EditObject that never reaches a load gives false.
  FReportLoaded = false;
  EditObject(name, database);
  return FReportLoaded;
}

bool TfmBaseViewReport::IsReportComponentNameExist(const QString &name) const {
  // Names are compared without regard to case across all pages, so "title1" is found when a page
  // holds "Title1".
  for (TReportBasePage *page : FfrxReport->Pages())
    for (TReportComponent *c : page->Objects())
      if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
        return true;
  return false;
}

bool TfmBaseViewReport::CanCompile() const {
  // A build the user cancelled leaves the report unshown but whole: changes
  // made in the designer before it can still be saved.
  return !ObjectName().isEmpty() && (FfrxPreview->isVisibleTo(this) || FBuildCancelled) &&
         IsObjectChanged();
}

bool TfmBaseViewReport::Compile() {
  TMetaReport *entry = CurrentReport();
  if (!entry) {
    // gone from the database's reports meanwhile: the changes stay here
    if (!ObjectName().isEmpty())
      ShowErrorMessage(NotFoundText(ObjectName()));
    return false;
  }
  try {
    // The report is turned into XML before the entry is touched, so a failure there leaves the
    // entry as it was.
    const QByteArray xml = FfrxReport->SaveToXml();
    entry->AddModification(macModify);
    entry->ReportStream().Clear();
    entry->ReportStream().Write(xml.constData(), xml.size());
    entry->ReportStream().Seek(0, soBeginning);
    entry->Commit();
  } catch (const ETransactionRollback &) {
    // A rolled back transaction ends the save without a message from here. The changed mark stays,
    // as it does after other failures.
    return false;
  } catch (...) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return false;
  }
  SetIsObjectChanged(false);
  if (TfmBaseDBExplorer *explorer = DBExplorer())
    explorer->CascadeRefresh(ObjectName(), 31, 0, QString(), this, ManagerDatabase());
  return true;
}

void TfmBaseViewReport::Print() {
  if (FfrxPreview->isVisibleTo(this) && FfrxPreview->aPrint())
    FfrxPreview->aPrint()->trigger();
}

void TfmBaseViewReport::aSaveReportAsExecute() {
  if (!CurrentReport())
    return;
  // A report's name may hold characters a file name cannot, such as "/".
  const QString file = ViewReportSaveAsHook()(this, ReplaceInvalidFileNameChars(ObjectName()) +
                                                        QStringLiteral(".fr3"));
  if (file.isEmpty())
    return;
  try {
    // Writes the report as it is in memory, unsaved changes included. The stored entry and the
    // changed mark are not touched.
    FfrxReport->SaveToFile(file);
  } catch (...) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
  }
}

void TfmBaseViewReport::aEditReportExecute() {
  EditInDesigner(ManagerDatabase());
}

void TfmBaseViewReport::EditInDesigner(TManagerDatabase *database) {
  const auto &designer = ViewReportDesignerHook();
  if (!designer)
    return;
  // True means the report was changed. The mark is set before the build, so that the changes can
  // still be saved if the user cancels it. The preview is detached until BuildAndShow has new
  // pages for it.
  if (designer(database, FfrxReport.get())) {
    SetIsObjectChanged(true);
    FlaPreview->show();
    FfrxPreview->hide();
    FfrxPreview->SetReport(nullptr);
    try {
      BuildAndShow();
    } catch (...) {
      ShowLoadError(ExceptionMessage(std::current_exception()));
    }
  }
}

// Prepares FfrxReport and shows it, or throws EReportError when the preparation fails; LoadReport
// and EditInDesigner catch that and call ShowLoadError. Both hide and detach the preview
// beforehand, so an early return leaves only the label visible.
void TfmBaseViewReport::BuildAndShow() {
  bool cancelled = false;
  FBuildCancelled = false;
  FBuilding = true;
  bool ok = false;
  {
    // The guard clears the flag also when the preparation throws; left set, it would make
    // CloseQuery refuse every later close.
    const auto built = qScopeGuard([this] { FBuilding = false; });
    FlaPreview->setText(GetMessageString(QStringLiteral("sPreparingReport"),
                                         QStringLiteral("Preparing Report...")));
    ok = PrepareReportWithProgress(FfrxReport.get(), this, true, &cancelled);
  }
  // Tested before "cancelled", because CloseQuery stops the run through Terminate and the pending
  // close must not be taken for a cancel by the user.
  if (FCloseAfterBuild) {
    // closed while it was built: the close goes on now that the run is over
    FCloseAfterBuild = false;
    // Queued, so the window closes after this call and its callers have returned.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
    return;
  }
  if (cancelled) {
    FBuildCancelled = true;
    // nothing of a stopped run is shown; Refresh builds the report again
    FlaPreview->setText(GetMessageString(QStringLiteral("sReportCancelled"),
                                         QStringLiteral("Preparing the report was cancelled.")));
    return;
  }
  if (!ok)
    throw EReportError(FfrxReport->Error());
  FfrxPreview->SetReport(FfrxReport.get());
  // Printed under the name it is stored by.
  FfrxPreview->SetDocumentName(ObjectName());
  // The preview lives in the window, which has no Close of its own to
  // hand the preview's over to.
  FfrxPreview->aClose()->setVisible(false);
  FlaPreview->hide();
  FfrxPreview->show();
  FfrxPreview->RefreshPages();
}

bool TfmBaseViewReport::CloseQuery() {
  // Only stops the run and refuses for now; BuildAndShow sees FCloseAfterBuild when the run ends
  // and then closes the window.
  if (FBuilding) {
    // the report being built is the window's: its run stops first
    FCloseAfterBuild = true;
    FfrxReport->Terminate();
    return false;
  }
  return TfmBaseDBDependObject::CloseQuery();
}

void TfmBaseViewReport::FillObjectsList(bool selectCurrent) {
  TManagerDatabase *db = ManagerDatabase();
  FFilling = true;
  for (TcxTreeListComboBox *list : {tlcObject(), tlcBarObject()}) {
    list->Clear();
    list->PopupTreeList()->Clear();
    list->PopupTreeList()->setRootIsDecorated(false);
  }
  if (db && db->Reports()) {
    TMetaReports *reports = db->Reports();
    reports->RefreshNamesIfNeed();
    for (int i = 0; i < reports->Count(); ++i) {
      TMetaReport *report = reports->GetItems(i);
      const int image = ReportTypeImageIndex(report->ReportKind());
      for (TcxTreeListComboBox *list : {tlcObject(), tlcBarObject()}) {
        TTreeListNode *node = list->PopupTreeList()->Root()->AddChild();
        node->SetText(report->Name());
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
        // The kind goes with the node because a name alone does not tell two reports apart.
        node->SetData(report->ReportKind());
      }
    }
  }
  FFilling = false;
  if (selectCurrent && !ObjectName().isEmpty())
    SelectObjectInList(ObjectName(), false);
}

bool TfmBaseViewReport::SelectObjectInList(const QString &name, bool refreshWhenMissing) {
  auto find = [&](TcxTreeListComboBox *list) -> TTreeListNode * {
    TTreeListNode *root = list->PopupTreeList()->Root();
    for (int i = 0; i < root->Count(); ++i) {
      TTreeListNode *node = root->Items(i);
      if (node->Text() == name && node->Data().toInt() == FReportType)
        return node;
    }
    return nullptr;
  };
  // One refill is tried, then the search runs again. It comes before FFilling is set, since
  // FillObjectsList clears that flag at its end.
  if (refreshWhenMissing && !find(tlcObject()))
    FillObjectsList(false);
  FFilling = true;
  bool found = true;
  for (TcxTreeListComboBox *list : {tlcObject(), tlcBarObject()}) {
    if (TTreeListNode *node = find(list))
      list->SelectNode(node);
    else {
      list->Clear();
      found = false;
    }
  }
  FFilling = false;
  return found;
}

// Decides whether the window may move to another database. Outside edit mode, for no database or
// for the current one, the base's answer stands.
bool TfmBaseViewReport::CheckDatabase(TManagerDatabase *database) {
  if (!TfmBaseDBDependObject::CheckDatabase(database))
    return false;
  if (!IsEditMode() || !database || database == ManagerDatabase())
    return true;
  TMetaReports *reports = database->Reports();
  if (reports)
    reports->RefreshNamesIfNeed();
  if (reports && reports->Count() > 0) {
    if (!ManagerDatabase() || ObjectName().isEmpty())
      return true;
    // The report the switch would show: the one of the window's name and
    // kind there, else the database's first. One that another window
    // shows already comes to the front there, and this window stays.
    const TMetaReport *target = reports->FindByName(ObjectName(), FReportType);
    // If the window shows "Sales" and the new database has only "Stock", the target is "Stock";
    // should another window already show it from there, that one comes forward and the switch is
    // refused.
    if (!target)
      target = reports->GetItems(0);
    if (TfmBaseViewReport *open =
            FindReportWindow(target->Name(), target->ReportKind(), database)) {
      ShowInFront(open);
      return false;
    }
    return true;
  }
  const QString plural = QStringLiteral("reports");
  if (ManagerDatabase()) {
    ShowWarningMessage(GetMessageStringFmt(
        QStringLiteral("sDatabaseWoObjectsPrevFmt"),
        QStringLiteral("The database '%s' has no %s. Previous database will be applied!"),
        {database->Alias(), plural}));
  } else {
    ShowWarningMessage(GetMessageStringFmt(
        QStringLiteral("sDatabaseWoObjectsCloseFmt"),
        QStringLiteral("The database '%s' has no %s. The editor will be closed!"),
        {database->Alias(), plural}));
    StillClose();
  }
  return false;
}

void TfmBaseViewReport::SelectDatabaseObject() {
  if (!IsEditMode())
    return;
  FillObjectsList(false);
  if (OpeningObject() || ObjectName().isEmpty())
    return;
  // (a name the list lacks empties the list)
  const TTreeListNode *first = tlcObject()->PopupTreeList()->Root()->GetFirstChild();
  const bool hasFirst = first;
  // Name and kind are copied now, because the node may be gone once SelectObjectInList has emptied
  // the list.
  const QString firstName = hasFirst ? first->Text() : QString();
  const int firstKind = hasFirst ? first->Data().toInt() : FReportType;
  // The report of the window's name and kind there is read from its
  // storage; the switch shows it.
  if (SelectObjectInList(ObjectName(), false) && IsObjectKnown(ObjectName()))
    return;
  if (!hasFirst) {
    StillClose();
    return;
  }
  // Otherwise the database's first report takes the window.
  const int oldKind = FReportType;
  SetReportType(firstKind);
  if (firstName == ObjectName()) {
    // the same name of the other kind: read now, shown by the switch
    if (!IsObjectKnown(firstName))
      SetReportType(oldKind);
  } else {
    SetObjectName(firstName);
    if (ObjectName() != firstName)
      SetReportType(oldKind);
  }
  // True here refills the combos, which the failed selection above may have emptied.
  SelectObjectInList(ObjectName(), true);
}

void TfmBaseViewReport::DatabaseSwitched() {
  // LoadReport records these three even when the template then fails, so the base's step is
  // skipped for such a report too.
  if (FShownDatabase == ManagerDatabase() && FShownName == ObjectName() &&
      FShownKind == FReportType)
    return; // taken while the database was switched, and shown
  TfmBaseDBDependObject::DatabaseSwitched();
}

void TfmBaseViewReport::NameSaveReport() {
  aCompile()->setText(QStringLiteral("Save Report"));
  aCompile()->setToolTip(QStringLiteral("Save Report"));
  nbiCompile()->SetCaption(QStringLiteral("Save report"));
}

void TfmBaseViewReport::DatabaseChanged() {
  TfmBaseDBDependObject::DatabaseChanged();
  // Binding a database names the command "Compile" again; here it saves the report.
  NameSaveReport();
}

void TfmBaseViewReport::ObjectActionsUpdate() {
  TfmBaseDBDependObject::ObjectActionsUpdate();
  const bool shown = FfrxPreview->isVisibleTo(this) && !ObjectName().isEmpty();
  FaSaveReportAs->setEnabled(shown);
  aPrint()->setEnabled(shown && IsEditMode());
  nbiPrint()->SetVisible(aPrint()->isEnabled());
  // Editing does not depend on the preview, so a report that could not be shown can still be
  // opened in the designer.
  FaEditReport->setEnabled(true);
  aCompile()->setEnabled(CanCompile());
}

void TfmBaseViewReport::wheelEvent(QWheelEvent *event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // One step is 10 either way: from 100, up gives 110 and down gives 90. A delta that is not
    // above zero counts as down.
    FfrxPreview->SetZoom(FfrxPreview->Zoom() + (event->angleDelta().y() > 0 ? 10 : -10));
    event->accept();
    return;
  }
  TfmBaseDBDependObject::wheelEvent(event);
}

// ---------------------------------------------------------------------------

TfmBaseViewReport *FindReportWindow(const QString &name, int kind, TManagerDatabase *database) {
  // Matches name, kind and database together, as the same name may exist in another database.
  // Finding a window has a side effect: a minimized one is restored, but bringing it forward is
  // left to the caller.
  for (QWidget *w : QApplication::allWidgets())
    if (auto *window = qobject_cast<TfmBaseViewReport *>(w))
      if (window->ManagerDatabase() == database && window->ObjectName() == name &&
          window->ReportType() == kind) {
        // When the window has a parent, such as an MDI sub-window, the parent is the one that is
        // minimized.
        QWidget *top = window->parentWidget() ? window->parentWidget() : window;
        if (top->isMinimized())
          top->showNormal();
        return window;
      }
  return nullptr;
}

void OpenStoredReport(const QString &name, int kind, TManagerDatabase *database) {
  if (!database || !database->Reports() || !database->Reports()->FindByName(name, kind))
    return;
  if (TfmBaseViewReport *open = FindReportWindow(name, kind, database)) {
    ShowInFront(open);
    return;
  }
  TBaseClassFactory *factory = ClassFactory();
  TfmBaseViewReport *window = factory ? factory->CreateViewReportForm(nullptr) : nullptr;
  if (!window)
    return;
  window->SetReportType(kind);
  // False means that no load took place, not that the template was bad; the new window is then
  // closed again.
  if (!window->EditReport(name, database, kind)) {
    window->StillClose();
    return;
  }
  window->EndLoading();
  EnforceEditorsLimit();
}
