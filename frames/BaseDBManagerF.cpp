/*
 * Binds a check-box list to the row model in FRows: row i stands behind node i, so a handler goes
 * from the node's index to the row, while FillList and SetRegisterMarks copy the model back into
 * the nodes. Ticks collect as marks in the rows until aApplyChangeExecute hands them to
 * FRows->Apply, with hooks for progress, unregistering and saving. The host is the one chosen in
 * the base window's combo or, while it exists, FNewHost. FApplying locks commands and closing
 * during a run, and FWalkingRows keeps the rows from being rebuilt under the loop. The rows point
 * at the host, so FormDestroy and SelectRegisteredNewHost detach them before a new host goes.
 */
#include "frames/BaseDBManagerF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/FrameExplorerLinks.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/WinManager.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QProgressBar>

namespace {

QString ManagerCaption() {
  return GetMessageString(QStringLiteral("sDBRegManager"),
                          QStringLiteral("Database Registration Manager"));
}

QString RegisterNewHostCaption() {
  return QStringLiteral("(%1)").arg(GetMessageString(QStringLiteral("sRegisterNewHost"),
                                                     QStringLiteral("Register from new host")));
}

} // namespace

TfmBaseDBManager::TfmBaseDBManager(QWidget *owner)
    : TfmBaseHostWithList(owner), FsbStatusBar(new TStatusBar), FpbProgress(new QProgressBar) {
  setObjectName(QStringLiteral("fmBaseDBManager"));
  // Without a server kind the rows get a null repository; tlDatabasesDblClick tests for that
  // before it looks up an alias.
  FRows =
      std::make_unique<TDBManagerRows>(GetServerKind() ? GetServerKind()->Repository() : nullptr);

  TTreeList *list = tlList();
  // The list fills the window: it holds the databases.
  list->setAccessibleName(QStringLiteral("Databases"));
  list->SetImages(SharedMenuImages());
  FtlDatabasesName = list->CreateColumn(QStringLiteral("Database"));
  FtlDatabasesName->setObjectName(QStringLiteral("tlDatabasesName"));
  FtlDatabasesName->SetEditable(false);
  FtlDatabasesName->SetWidth(220);
  FtlDatabasesRegWithAlias = list->CreateColumn(QStringLiteral("Registered with alias "));
  FtlDatabasesRegWithAlias->setObjectName(QStringLiteral("tlDatabasesRegWithAlias"));
  FtlDatabasesRegWithAlias->SetEditable(false);
  FtlDatabasesRegWithAlias->SetWidth(200);
  FtlDatabasesIsReg = list->CreateColumn(QStringLiteral("Register"));
  FtlDatabasesIsReg->setObjectName(QStringLiteral("tlDatabasesIsReg"));
  FtlDatabasesIsReg->SetCheckBox(true);
  FtlDatabasesIsReg->SetWidth(80);
  // A tick goes straight into the row's mark, and UpdateActions then lets Apply Changes follow
  // Modified(). A node past the end of the rows has nothing behind it and is ignored.
  list->OnCheckChanged = [this](TTreeListNode *node, int column) {
    if (column == FtlDatabasesIsReg->Index() && node->Index() < FRows->DatabasesCount()) {
      FRows->SetRegister(node->Index(), node->Checked(column));
      UpdateActions();
    }
  };
  list->OnNodeDblClick = [this](TTreeListNode *node) { tlDatabasesDblClick(node); };

  AssignHelpContext(4600);
  auto add = [this](const char *name, const char *caption) {
    return ObjectActions()->AddAction(QLatin1String(name), QLatin1String(caption), QKeySequence(),
                                      QLatin1String(caption));
  };
  FaApplyChange = add("aApplyChange", "Apply Changes");
  FaCheckAll = add("aCheckAll", "Select All");
  FaUncheckAll = add("aUncheckAll", "Uncheck All");
  FaUncheckDeletedDB = add("aUncheckDeletedDB", "Uncheck Deleted DB");
  connect(FaApplyChange, &QAction::triggered, this, &TfmBaseDBManager::aApplyChangeExecute);
  connect(FaCheckAll, &QAction::triggered, this, [this] { SetRegisterMarks(-1, true); });
  connect(FaUncheckAll, &QAction::triggered, this, [this] { SetRegisterMarks(-1, false); });
  connect(FaUncheckDeletedDB, &QAction::triggered, this, [this] {
    SetRegisterMarks(DeletedDBImage, false);
    FormatCaption();
  });

  // The list commands of the host-window base have no use here.
  for (QAction *action : {aAdd(), aEdit(), aDelete()})
    action->setVisible(false);

  TBarManager *manager = BarManager();
  // The window's own commands follow the host list; the inherited ones come after.
  TBarItemLinks *tools = bmToolBar()->ItemLinks();
  // Place 0 keeps the host list. The five buttons go in at 1 to 5, which leaves at on 6, the first
  // inherited link, and that one then starts a group of its own.
  int at = 1;
  for (QAction *action :
       {aRefresh(), FaApplyChange, FaCheckAll, FaUncheckAll, FaUncheckDeletedDB}) {
    TBarButton *b = manager->CreateActionButton(action);
    // The button's name is the action's without its leading letter: aCheckAll gives bbCheckAll
    // here and pmCheckAll in the list's menu.
    b->setObjectName(QStringLiteral("bb") + action->objectName().mid(1));
    tools->Insert(at++, b, action == aRefresh() || action == FaCheckAll);
  }
  if (at < tools->Count())
    tools->Items(at)->SetBeginGroup(true);

  FpmList = manager->CreatePopupMenu(QStringLiteral("pmList"));
  // The menu gets buttons of its own on the same actions, so what ObjectActionsUpdate enables
  // holds for the toolbar and the menu alike.
  for (QAction *action : {FaCheckAll, FaUncheckAll, FaUncheckDeletedDB, aRefresh()}) {
    TBarButton *b = manager->CreateActionButton(action);
    b->setObjectName(QStringLiteral("pm") + action->objectName().mid(1));
    FpmList->ItemLinks()->Add(b, action == aRefresh());
  }
  FpmList->RebuildMenu();
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt reports the position in viewport coordinates, so it is mapped from the
  // viewport and not from the list itself.
  connect(list, &QWidget::customContextMenuRequested, this,
          [this, list](const QPoint &pos) { FpmList->Popup(list->viewport()->mapToGlobal(pos)); });

  ngDatabase()->SetCaption(QStringLiteral("Host"));
  TNavBarItem *apply =
      NavBar()->CreateItem(QStringLiteral("Apply changes"), QStringLiteral("nbiApplyChange"));
  apply->SetAction(FaApplyChange);
  ngGeneral()->CreateLink(apply);
  FngSelection = NavBar()->AddGroup(QStringLiteral("Selection"), QStringLiteral("ngSelection"));
  const struct {
    QAction *Action;
    const char *Caption;
    const char *Name;
  } selection[] = {{FaCheckAll, "Select all", "nbiCheckAll"},
                   {FaUncheckAll, "Uncheck all", "nbiUncheckAll"},
                   {FaUncheckDeletedDB, "Uncheck deleted DB", "nbiUncheckDeletedDB"}};
  for (const auto &entry : selection) {
    TNavBarItem *item =
        NavBar()->CreateItem(QLatin1String(entry.Caption), QLatin1String(entry.Name));
    item->SetAction(entry.Action);
    FngSelection->CreateLink(item);
  }
  FngLegend = NavBar()->AddGroup(QStringLiteral("Legend"), QStringLiteral("ngLegend"));
  const struct {
    int Image;
    const char *Caption;
    const char *Name;
  } legend[] = {{0, "Exist on host", "nbiExistOnHost"},
                {DeletedDBImage, "Removed from host", "nbiRemovedFromHost"}};
  // The legend entries have a picture and no action: they explain the images FillList gives the
  // nodes.
  for (const auto &entry : legend) {
    TNavBarItem *item =
        NavBar()->CreateItem(QLatin1String(entry.Caption), QLatin1String(entry.Name));
    item->SetSmallImageIndex(entry.Image);
    FngLegend->CreateLink(item);
  }

  FsbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
  FsbStatusBar->SetPanelCount(2);
  FsbStatusBar->SetPanelWidth(0, 160);
  FsbStatusBar->SetPanelWidth(1, -1);
  FpbProgress->setObjectName(QStringLiteral("pbProgress"));
  FpbProgress->setTextVisible(false);
  // The progress panel is hidden by FormCreate and shown for the length of an apply; the other
  // panel takes the text of ShowStatus.
  FsbStatusBar->SetPanelControl(0, FpbProgress);
  WorkArea()->layout()->addWidget(FsbStatusBar);
}

// Members are destroyed in reverse order of declaration, so FNewHost would go before FRows, which
// may still point at it. Cutting the link here makes that order harmless.
TfmBaseDBManager::~TfmBaseDBManager() {
  // The rows point at the host; the host lists must not outlive the new host.
  FRows->SetHost(nullptr);
}

void TfmBaseDBManager::FormCreate() {
  FsbStatusBar->SetPanelVisible(0, false);
  TfmBaseHostWithList::FormCreate();
}

// The base goes first, while Host() can still return the new host. Then the rows let go of it, and
// a connected host is disconnected before it is freed. An exception from Disconnect is swallowed
// so that the reset still runs.
void TfmBaseDBManager::FormDestroy() {
  TfmBaseHostWithList::FormDestroy();
  FRows->SetHost(nullptr);
  if (FNewHost && FNewHost->Active()) {
    try {
      FNewHost->Disconnect();
    } catch (const std::exception &) {
    }
  }
  FNewHost.reset();
}

// --- host -----------------------------------------------------------------------------

THost *TfmBaseDBManager::Host() const {
  // As long as a new host exists it takes the place of the base's host, connected or not, so the
  // code that asks Host() works on it without knowing the difference.
  return FNewHost ? FNewHost.get() : TfmBaseHostWithList::Host();
}

bool TfmBaseDBManager::PrepareHost(const QString &hostCaption) {
  // A new host has no registration to copy the connection from.
  return FNewHost ? true : TfmBaseHostWithList::PrepareHost(hostCaption);
}

QString TfmBaseDBManager::GetSelectedHostCaption() const {
  return FNewHost ? GetHostDisplayName(FNewHost.get())
                  : TfmBaseHostWithList::GetSelectedHostCaption();
}

// ChangeHostFromCombo recognises this entry by its position, index 1, so it relies on exactly one
// entry standing before it.
QList<QPair<QString, int>> TfmBaseDBManager::FixedHostItems() const {
  QList<QPair<QString, int>> items = TfmBaseHostWithList::FixedHostItems();
  items.append({RegisterNewHostCaption(), -1});
  return items;
}

// Refusing by default sends ChangeHostFromCombo back to the first entry, so the new-host entry
// leads somewhere once a derived class overrides this.
bool TfmBaseDBManager::AskNewHost(THost *) {
  return false;
}

void TfmBaseDBManager::ChangeHostFromCombo() {
  // Index 1 means the new host when the select-server item is present at 0; without that item it
  // is an ordinary host. A new host left from an earlier choice is asked about again instead of
  // being created anew.
  if (HasSelectServerItem() && cbServers()->currentIndex() == 1) {
    if (!FNewHost)
      FNewHost = CreateHostObject();
    if (!AskNewHost(FNewHost.get())) {
      SelectHostCaption(cbServers()->itemText(0));
      FNewHost.reset();
      // The list and the caption as for the select-server entry.
      TfmBaseHostWithList::ChangeHostFromCombo();
      return;
    }
  }
  TfmBaseHostWithList::ChangeHostFromCombo();
}

void TfmBaseDBManager::AfterHostChange() {
  TfmBaseHostWithList::AfterHostChange();
  if (IsHostActive()) {
    RefreshDatabaseList();
    return;
  }
  // The emptied list takes its rows and their marks along.
  FRows->SetHost(nullptr);
  FRows->RefreshDatabaseList();
}

// --- rows -----------------------------------------------------------------------------

void TfmBaseDBManager::RefreshDatabaseList() {
  // The rows are being worked through: they stay until the end.
  if (FWalkingRows)
    return;
  // An inactive host is handed over as null, so the rows do not try to read a list through it.
  FRows->SetHost(IsHostActive() ? Host() : nullptr);
  QString error;
  {
    // The block ends the wait cursor before an error box can open.
    TWaitCursor wait(true);
    error = FRows->RefreshDatabaseList();
  }
  // Leaving before FillList keeps the nodes on screen as they were.
  if (!error.isEmpty()) {
    ShowErrorMessage(error);
    return;
  }
  FillList();
  UpdateActions();
}

// Nodes are added in row order, which is what lets the other methods use node->Index() as the row
// number. The list is emptied and filled inside one update.
void TfmBaseDBManager::FillList() {
  TTreeList *list = tlList();
  const int isReg = FtlDatabasesIsReg->Index();
  list->BeginUpdate();
  list->Clear();
  for (int i = 0; i < FRows->DatabasesCount(); ++i) {
    const TDBManagerRow &row = FRows->Row(i);
    TTreeListNode *node = list->Add();
    node->SetTexts(FtlDatabasesName->Index(), row.Name);
    node->SetTexts(FtlDatabasesRegWithAlias->Index(), row.Alias);
    node->SetChecked(isReg, row.Register);
    // Both indexes get the same image, so a node keeps its picture when it is selected.
    node->SetImageIndex(row.ImageIndex);
    node->SetSelectedIndex(row.ImageIndex);
  }
  list->EndUpdate();
}

// The rows decide which of them match the filter; the boxes are then set from the rows, matching
// or not, so marks and boxes cannot drift apart. The double bound copes with a list and rows of
// different length.
void TfmBaseDBManager::SetRegisterMarks(int imageFilter, bool value) {
  FRows->SetRegisterMarks(imageFilter, value);
  TTreeList *list = tlList();
  for (int i = 0; i < list->Count() && i < FRows->DatabasesCount(); ++i)
    list->Items(i)->SetChecked(FtlDatabasesIsReg->Index(), FRows->Row(i).Register);
  UpdateActions();
}

void TfmBaseDBManager::ShowStatus(const QString &text) {
  FsbStatusBar->SetPanelText(1, text);
}

// --- applying -------------------------------------------------------------------------

void TfmBaseDBManager::aApplyChangeExecute() {
  // The progress hook runs the event loop, so this method could be entered again in the middle of
  // a run and walk the same rows twice.
  if (FApplying)
    return;
  FApplying = true;
  const TFrameExplorerLinks &links = FrameExplorerLinks();
  FsbStatusBar->SetPanelVisible(0, true);
  if (links.BeginUnregisteringHost)
    links.BeginUnregisteringHost();
  // The destructor ends the run on a normal return and on an exception alike. FApplying is cleared
  // before UpdateActions because ObjectActionsUpdate reads it.
  struct TEnd {
    TfmBaseDBManager *W;
    ~TEnd() {
      W->FsbStatusBar->SetPanelVisible(0, false);
      if (FrameExplorerLinks().EndUnregisteringHost)
        FrameExplorerLinks().EndUnregisteringHost();
      W->FApplying = false;
      W->UpdateActions();
    }
  } end{this};
  UpdateActions();

  TDBManagerApplyHooks hooks;
  // The range is 0 to count, so position 3 of 12 fills a quarter of the bar. An empty status
  // leaves the previous text standing.
  hooks.Progress = [this](int position, int count, const QString &status) {
    FpbProgress->setRange(0, count);
    FpbProgress->setValue(position);
    if (!status.isEmpty())
      ShowStatus(status);
    // Paint the progress; the user's clicks wait for the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  hooks.UnregisterDatabase = [this](TManagerDatabase *registered) {
    TBaseServer *server = GetServerKind();
    if (!server || !server->Links().UnregisterDatabase)
      return;
    // Whether this is the window's own database is settled before the call, since the object may
    // be gone afterwards. From then on the pointer serves just to ask the list whether it still
    // holds it; if it does, the window keeps its database.
    const bool own = registered == ManagerDatabase();
    TManagerDatabases *databases = FRows->Repository()->Databases();
    server->Links().UnregisterDatabase(registered, false);
    // The window's own database went: it takes the explorer's focused one,
    // without switching the host while the rows are worked through.
    if (own && databases->IndexOf(registered) < 0)
      this->TfmBaseHostDepend::SetManagerDatabase(
          FrameExplorerLinks().FocusedDatabase ? FrameExplorerLinks().FocusedDatabase() : nullptr);
  };
  hooks.DatabaseRegistered = [](TManagerDatabase *registered) {
    if (FrameExplorerLinks().DatabaseRegistered)
      FrameExplorerLinks().DatabaseRegistered(registered);
  };
  hooks.SaveRegistrations = [] {
    if (TdmGlobal *dm = dmGlobal())
      dm->SaveRepositoryAfterChange();
    if (FrameExplorerLinks().ExternalRegistrationChanged)
      FrameExplorerLinks().ExternalRegistrationChanged();
  };
  try {
    // The flag must be down again before RefreshDatabaseList below, which returns at once while it
    // is set. FApplying could not serve for this, because it stays up until TEnd runs.
    FWalkingRows = true;
    try {
      FRows->Apply(hooks);
    } catch (...) {
      FWalkingRows = false;
      throw;
    }
    FWalkingRows = false;
    // The new host is exchanged first, so the refresh reads through the host now chosen in the
    // combo. An exception from Apply skips both steps, and the rows are not rebuilt.
    if (FNewHost)
      SelectRegisteredNewHost();
    RefreshDatabaseList();
    ShowStatus(GetMessageString(QStringLiteral("sDone"), QStringLiteral("Done")));
  } catch (const std::exception &) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
  }
}

void TfmBaseDBManager::SelectRegisteredNewHost() {
  FRows->SetHost(nullptr);
  // The move empties FNewHost, so from here Host() answers with the base's host, while the local
  // pointer keeps the new one alive for its caption and the disconnect.
  std::unique_ptr<THost> host = std::move(FNewHost);
  const QString caption = GetHostDisplayName(host.get());
  SelectHostCaption(cbServers()->itemText(0));
  FillHostsCombo();
  // The working host takes the new one's place (connected as the
  // registration now says).
  if (host->Active())
    host->Disconnect();
  // When the refilled combo does not hold the caption, the change is run by hand for the entry
  // that is current.
  if (IndexOfImageComboItem(cbServers(), caption) >= 0)
    cbServers()->setCurrentIndex(IndexOfImageComboItem(cbServers(), caption));
  else
    ChangeHostFromCombo();
}

// --- editing a registration -----------------------------------------------------------

void TfmBaseDBManager::tlDatabasesDblClick(TTreeListNode *node) {
  if (!node || node->Index() >= FRows->DatabasesCount() || FApplying)
    return;
  const int index = node->Index();
  // Register is also true for a row that was ticked but not yet applied, which has no registration
  // to edit; asking for dbaNone rules that out.
  if (!FRows->Row(index).Register || FRows->GetDBAction(index) != dbaNone)
    return;
  // The row's database is matched to its registration by alias. With no repository or no match the
  // double click does nothing.
  TManagerDatabase *registered =
      FRows->Repository()
          ? FRows->Repository()->Databases()->FindByAlias(FRows->GetDatabases(index)->Alias(), true)
          : nullptr;
  const TFrameExplorerLinks &links = FrameExplorerLinks();
  if (registered && links.EditRegistration && links.EditRegistration(registered))
    RefreshDatabaseList();
}

// --- the window -----------------------------------------------------------------------

void TfmBaseDBManager::FormatCaption() {
  // A connected new host is named: the list shows no other sign of it.
  const QString host = FNewHost && FNewHost->Active() ? GetHostDisplayName(FNewHost.get())
                                                      : cbServers()->currentText();
  // With the built-in text and a host srv1 the title reads "Database Registration Manager -
  // [srv1]"; without a host the bare name stays.
  setWindowTitle(host.isEmpty() ? ManagerCaption()
                                : ManagerCaption() + QStringLiteral(" - [%1]").arg(host));
  TfmBaseHostWithList::FormatCaption();
}

void TfmBaseDBManager::SetHelpContext() {
  TfmBaseHostWithList::SetHelpContext();
  AssignHelpContext(4600);
  FormatCaption();
}

// The index is ignored, so the windows of this class share one settings section.
QString TfmBaseDBManager::GetSettingsSection(int) const {
  return QStringLiteral("DBManager");
}

QString TfmBaseDBManager::GetToolbarLayoutKey(bool) const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\DBManager") : QString();
}

// The base decides first and aRefresh is then merely narrowed. The links of the navigation bar are
// updated last, after the actions they hang on.
void TfmBaseDBManager::ObjectActionsUpdate() {
  TfmBaseHostWithList::ObjectActionsUpdate();
  FaApplyChange->setEnabled(Modified() && !FApplying);
  FaCheckAll->setEnabled(IsHostActive() && !FApplying);
  FaUncheckAll->setEnabled(FaCheckAll->isEnabled());
  FaUncheckDeletedDB->setEnabled(FaCheckAll->isEnabled());
  aRefresh()->setEnabled(aRefresh()->isEnabled() && !FApplying);
  UpdateNavBarGroupLinks(ngGeneral(), false);
  UpdateNavBarGroupLinks(FngSelection, false);
}

bool TfmBaseDBManager::CloseQuery() {
  // A close request can arrive while the progress hook runs the event loop; letting it through
  // would take the rows away from the loop in Apply.
  if (FApplying)
    return false;
  if (Modified()) {
    const bool apply = ConfirmYesNo(GetMessageString(
        QStringLiteral("sDBMangerClose"), QStringLiteral("Do you wish to apply the changes?")));
    if (apply)
      aApplyChangeExecute();
    // Asked once: what is still marked is dropped.
    FRows->ClearMarks();
  }
  return TfmBaseHostWithList::CloseQuery();
}

// --- opening --------------------------------------------------------------------------

void ShowDBRegistrationManager(TManagerDatabase *database) {
  TfmBaseDBManager *window = nullptr;
  if (TWindowsManager *manager = WindowsManager())
    for (int i = 0; i < manager->Count() && !window; ++i)
      window = qobject_cast<TfmBaseDBManager *>(manager->GetWindow(i));
  if (window) {
    window->SetManagerDatabase(database);
    ShowInFront(window);
    return;
  }
  // The factory may yield no window, which ends the call. Otherwise the database is set before
  // show, so the window comes up with its host.
  window = NewFactoryWindow(&TBaseClassFactory::CreateDBManagerForm);
  if (!window)
    return;
  window->SetManagerDatabase(database);
  window->show();
}
