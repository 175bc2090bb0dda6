/*
 * Collects connection settings once and turns them into either one database registration or a
 * batch of them on the same server. Settings travel from a template into the connection frame,
 * from there into throwaway databases used to list or test the server, and after OK into the
 * resulting registrations. In multiple mode each tree row owns its own database, which the option
 * controls edit directly for the selected rows. FChangingNode marks the times when code rather
 * than the user changes those controls, and FHostInfoChanged marks a database list that has to be
 * fetched again. Execute drives the whole run, NextPage decides which step follows, and
 * UpdateButtons must run after a change that can affect whether Next or Finish is allowed.
 */
#include "registration/BaseRegDBWizardF.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/SSHFwd.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/controls/cxDvsEdit.h"
#include "frames/controls/krDualList.h"
#include "metadata/ServObjMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DropDownComboBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "registration/BaseConnectFm.h"
#include "registration/ConnectionWork.h"
#include "registration/RegistrationControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The object a row of the multiple-mode page holds: its own database.
class TRowDatabase : public TTreeNodeObject {
public:
  // Takes over the database, so the row object holding it decides how long it lives; pointers
  // given out by RowDatabase are borrowed and end with that object.
  explicit TRowDatabase(std::unique_ptr<TManagerDatabase> db) : Database(std::move(db)) {}
  std::unique_ptr<TManagerDatabase> Database;
};

// Deletes the spacers that sit directly in this layout; nested layouts are not entered. Counting
// down matters because takeAt shifts the later items: with widget, spacer, spacer at 0 to 2,
// removing 2 and then 1 misses nothing, while counting up would skip the second spacer. takeAt
// hands the item to the caller, hence the delete.
void RemoveSpacers(QLayout *layout) {
  for (int i = layout->count() - 1; i >= 0; --i)
    if (layout->itemAt(i)->spacerItem())
      delete layout->takeAt(i);
}

// Swallows this one exception type; others pass through to the caller. The step stops where it
// threw, so whatever it had done before that point stays done.
void IgnoreNotAvailable(const std::function<void()> &step) {
  try {
    step();
  } catch (const EServerKindNotAvailable &) {
    // the part of the program that answers it is not built in
  }
}

} // namespace

TfmBaseRegDBWizard::TfmBaseRegDBWizard(QWidget *owner)
    : TfmWizard(owner), FDatabase(nullptr), FBeginLayout(new QVBoxLayout),
      FcbRegisterSingle(
          CheckBox("cbRegisterSingle", QStringLiteral("Register a &single database"))),
      FtsTunneling(AddPage(QStringLiteral("Tunneling"), QStringLiteral("tsTunneling"))),
      FtsDatabases(AddPage(QStringLiteral("Databases"), QStringLiteral("tsDatabases"))),
      FdlDatabases(new TExtraDualList), FpcFinish(new TPageControl),
      FcbDBName(new TDropDownComboBox), FedAlias(new QLineEdit), FpcSingle(new TPageControl),
      FGeneralGrid(new QGridLayout), FGeneralChecks(new QGridLayout), FcbCharset(new QComboBox),
      FtlDatabases(new TTreeList), FpcMulti(new TPageControl), FGeneralGridM(new QGridLayout),
      FGeneralChecksM(new QGridLayout), FlaAliasM(nullptr), FedAliasM(new QLineEdit),
      FcbCharsetM(new QComboBox) {
  setObjectName(QStringLiteral("fmBaseRegDBWizard"));
  setWindowTitle(QStringLiteral("Register Database Wizard"));
  wipWizard()->SetCaption(QStringLiteral("Register Database"));
  aReady()->setText(QStringLiteral("&Finish"));
  // The texts follow the page order: begin, tunneling, databases, finish. A page added or moved
  // needs its text at the matching place.
  wipWizard()->SetComments(
      {QStringLiteral("Specify the connection parameters"),
       QStringLiteral("Specify the Secure Shell (SSH) tunnel  parameters"),
       QStringLiteral("Select databases to register"),
       QStringLiteral(
           "Set some specific options for registered database(s) and click the Finish button")});
  tsBegin()->SetHelpContext(4110);
  FtsTunneling->SetHelpContext(4120);
  FtsDatabases->SetHelpContext(4130);
  tsFinish()->SetHelpContext(4140);
  BuildBeginPage();
  BuildDatabasesPage();
  BuildFinishPage();

  // Next checks the page before it moves on.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  // The disconnect above drops all connections from this signal to the wizard, so a handler
  // attached by the base class cannot also advance the page behind the back of NextPage.
  connect(aNext(), &QAction::triggered, this, &TfmBaseRegDBWizard::NextPage);
  resize(680, 500);
}

TfmBaseRegDBWizard::~TfmBaseRegDBWizard() {
  // Both callbacks capture this and reach members of this class. The tree is a child widget, so it
  // is destroyed by the QWidget base after those members are gone; a focus or selection change
  // during that teardown must not call back.
  FtlDatabases->OnFocusedNodeChanged = nullptr;
  FtlDatabases->OnSelectionChanged = nullptr;
}

void TfmBaseRegDBWizard::SetHelpContext() {
  AssignHelpContext(4100);
}

// --- Pages ---------------------------------------------------------------------

void TfmBaseRegDBWizard::BuildBeginPage() {
  laWelcome()->hide();
  laWill()->hide();
  auto *layout = static_cast<QVBoxLayout *>(tsBegin()->layout());
  RemoveSpacers(layout);
  // The content goes in at the top and a single stretch follows it, which keeps the controls
  // together at the upper edge now that the page's own spacers are removed.
  layout->insertLayout(0, FBeginLayout);
  layout->addStretch(1);
  FBeginLayout->setSpacing(6);
  FBeginLayout->addSpacing(6);
  FBeginLayout->addWidget(FcbRegisterSingle);
  // The choice between one and several databases also changes what Finish requires, so the buttons
  // are worked out again.
  connect(FcbRegisterSingle, &QCheckBox::toggled, this, &TfmBaseRegDBWizard::UpdateButtons);
}

void TfmBaseRegDBWizard::BuildDatabasesPage() {
  FdlDatabases->setObjectName(QStringLiteral("dlDatabases"));
  FdlDatabases->SetLeftCaption(QStringLiteral("Available databases"));
  FdlDatabases->SetRightCaption(QStringLiteral("Selected databases"));
  FdlDatabases->SetImages(SharedMenuImages());
  // Next on this page depends on the selected list being non-empty, so moves in both directions
  // have to refresh the buttons.
  FdlDatabases->OnAfterAddition = [this](QObject *) { UpdateButtons(); };
  FdlDatabases->OnAfterDeletion = [this](QObject *) { UpdateButtons(); };
  auto *layout = new QVBoxLayout(FtsDatabases);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(FdlDatabases);
}

// Builds the metadata and the SQL Editor log group for one mode and keeps them in the members of
// that mode. In multiple mode the object names get the suffix M, so chMetaLog becomes chMetaLogM
// and the two sets can be told apart by name.
TLogControls TfmBaseRegDBWizard::BuildLogs(QVBoxLayout *layout, bool multi) {
  const QString suffix = multi ? QStringLiteral("M") : QString();
  auto named = [&](QWidget *w, const char *name) {
    w->setObjectName(QString::fromLatin1(name) + suffix);
    return w;
  };
  TLogControls meta, sql;
  for (TLogControls *log : {&meta, &sql}) {
    const bool isMeta = log == &meta;
    log->Enable = new QCheckBox(isMeta ? QStringLiteral("Enable log of &metadata changes")
                                       : QStringLiteral("Enable log of SQL Editor &queries"));
    named(log->Enable, isMeta ? "chMetaLog" : "chSQLLog");
    log->File = NewSaveEdit();
    named(log->File, isMeta ? "edMetaLog" : "edSQLLog");
    log->File->SetDefaultExt(QStringLiteral("sql"));
    log->File->SetFilter(QStringLiteral("Script files (*.sql)|*.sql|All files (*.*)|*.*"));
    log->File->SetTitle(QStringLiteral("Browse"));
    log->FileLabel = new QLabel(isMeta ? QStringLiteral("Log &file") : QStringLiteral("Log f&ile"));
    named(log->FileLabel, isMeta ? "laMetaLog" : "laSQLLog");
    log->FileLabel->setBuddy(log->File->Edit());
    log->Unicode = new QCheckBox(QStringLiteral("Is Unicode"));
    named(log->Unicode, isMeta ? "chUnicodeMetaLog" : "chUnicodeEditorLog");
    log->Unicode->setChecked(true);
    auto *fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(18, 0, 0, 0);
    fileRow->addWidget(log->FileLabel);
    fileRow->addWidget(log->File, 1);
    layout->addWidget(log->Enable);
    layout->addLayout(fileRow);
    auto *flags = new QVBoxLayout;
    flags->setContentsMargins(18, 0, 0, 0);
    flags->addWidget(log->Unicode);
    // Only the metadata group gets this box. SuccessOnly stays null in the SQL group, and code
    // that handles both groups has to test for that.
    if (isMeta) {
      log->SuccessOnly =
          new QCheckBox(QStringLiteral("Write only successfully executed SQL statements to log"));
      named(log->SuccessOnly, "chMetaLogSuccessOnly");
      log->SuccessOnly->setChecked(true);
      flags->addWidget(log->SuccessOnly);
    }
    layout->addLayout(flags);
    layout->addSpacing(8);
  }
  layout->addStretch(1);
  if (multi) {
    FMetaLogM = meta;
    FSQLLogM = sql;
  } else {
    FMetaLog = meta;
    FSQLLog = sql;
  }
  for (const TLogControls &log : {meta, sql}) {
    // The lambda copies the struct of control pointers, because the loop variable and the local
    // structs are gone when the signal arrives. The enabled states are refreshed in both modes,
    // but only multiple mode writes the change straight into the rows.
    connect(log.Enable, &QCheckBox::toggled, this, [this, log, multi] {
      UpdateLogControls(log, multi);
      if (multi)
        MultiControlChanged(log.Enable);
    });
    if (multi) {
      // SuccessOnly is null for the SQL log, so the list can contain a null pointer.
      for (QCheckBox *box : {log.Unicode, log.SuccessOnly})
        if (box)
          connect(box, &QCheckBox::toggled, this, [this, box] { MultiControlChanged(box); });
      connect(log.File, &TcxCustomButtonEdit::TextChanged, this,
              [this, file = log.File] { MultiControlChanged(file); });
    }
  }
  return meta;
}

void TfmBaseRegDBWizard::BuildFinishPage() {
  laReady()->hide();
  auto *finishLayout = static_cast<QVBoxLayout *>(tsFinish()->layout());
  RemoveSpacers(finishLayout);
  finishLayout->setContentsMargins(12, 8, 12, 8);
  finishLayout->insertWidget(0, FpcFinish, 1);
  FpcFinish->setObjectName(QStringLiteral("pcFinish"));
  // The two sheets are alternatives, not tabs for the user: InitWizard hides the tab bar and
  // NextPage activates the sheet that fits the chosen mode.
  FtsSingleInfo = FpcFinish->AddPage(QStringLiteral("Single"), QStringLiteral("tsSingleInfo"));
  FtsMultiInfo = FpcFinish->AddPage(QStringLiteral("Multi"), QStringLiteral("tsMultiInfo"));

  // Single mode: name, alias and the tabs of options.
  FcbDBName->setObjectName(QStringLiteral("cbDBName"));
  FcbDBName->setEditable(true);
  // A typed name stays in the edit field and is not added to the list, which keeps the list to
  // what the server returned.
  FcbDBName->setInsertPolicy(QComboBox::NoInsert);
  FcbDBName->setMaxVisibleItems(14);
  FedAlias->setObjectName(QStringLiteral("edAlias"));
  auto *single = new QVBoxLayout(FtsSingleInfo);
  single->setContentsMargins(0, 0, 0, 0);
  auto *names = new QGridLayout;
  names->addWidget(BuddyLabel("laDBName", QStringLiteral("Database &name"), FcbDBName), 0, 0);
  names->addWidget(FcbDBName, 0, 1);
  names->addWidget(BuddyLabel("laAlias", QStringLiteral("Database &alias"), FedAlias), 1, 0);
  names->addWidget(FedAlias, 1, 1);
  names->setColumnStretch(1, 1);
  single->addLayout(names);
  FpcSingle->setObjectName(QStringLiteral("pcSingle"));
  single->addWidget(FpcSingle, 1);
  TTabSheet *general = FpcSingle->AddPage(QStringLiteral("General"), QStringLiteral("tsGeneral"));
  auto *generalLayout = new QVBoxLayout(general);
  FcbCharset->setObjectName(QStringLiteral("cbCharset"));
  FGeneralGrid->addWidget(BuddyLabel("laCharset", QStringLiteral("&Font charset"), FcbCharset), 0,
                          0);
  FGeneralGrid->addWidget(FcbCharset, 0, 1);
  FGeneralGrid->setColumnStretch(1, 1);
  generalLayout->addLayout(FGeneralGrid);
  FchLoginPrompt = CheckBox("chLoginPrompt", QStringLiteral("Login &prompt before connection"));
  FchAutoConnect = CheckBox("chAutoConnect", QStringLiteral("Autoconnect at &startup"));
  FcbCreateTab = CheckBox("cbCreateTab", QStringLiteral("&Create new tab for this database"));
  FchRefreshOnConnect =
      CheckBox("chRefreshOnConnect", QStringLiteral("Refresh objects on connection"), true);
  // The order here is the order on the page, two per row: login prompt and autoconnect first, then
  // new tab and refresh.
  for (QCheckBox *box : {FchLoginPrompt, FchAutoConnect, FcbCreateTab, FchRefreshOnConnect})
    AddGeneralCheck(box, false);
  FGeneralChecks->setVerticalSpacing(4);
  generalLayout->addLayout(FGeneralChecks);
  generalLayout->addStretch(1);
  TTabSheet *logs = FpcSingle->AddPage(QStringLiteral("Logs"), QStringLiteral("tsLogs"));
  BuildLogs(new QVBoxLayout(logs), false);

  // Multiple mode: the rows and the tabs of the focused row's options.
  FtlDatabases->setObjectName(QStringLiteral("tlDatabases"));
  FtlDatabases->CreateColumn(QStringLiteral("Database"));
  FtlDatabases->CreateColumn(QStringLiteral("Alias"));
  FtlDatabases->SetMultiSelect(true);
  FtlDatabases->setRootIsDecorated(false);
  // Cells are not edited in place. The alias changes through the edit box below, which lets
  // AliasMChanged refresh the Finish button as well.
  FtlDatabases->SetEditing(false);
  FtlDatabases->header()->setSectionResizeMode(QHeaderView::Stretch);
  FtlDatabases->setMinimumHeight(90);
  auto *multi = new QVBoxLayout(FtsMultiInfo);
  multi->setContentsMargins(0, 0, 0, 0);
  multi->addWidget(FtlDatabases, 1);
  FpcMulti->setObjectName(QStringLiteral("pcMulti"));
  multi->addWidget(FpcMulti, 2);
  TTabSheet *database =
      FpcMulti->AddPage(QStringLiteral("Database"), QStringLiteral("tsDatabaseM"));
  auto *databaseLayout = new QVBoxLayout(database);
  FedAliasM->setObjectName(QStringLiteral("edAliasM"));
  FcbCharsetM->setObjectName(QStringLiteral("cbCharsetM"));
  FlaAliasM = BuddyLabel("laAliasM", QStringLiteral("Database &alias"), FedAliasM);
  FGeneralGridM->addWidget(FlaAliasM, 0, 0);
  FGeneralGridM->addWidget(FedAliasM, 0, 1);
  FGeneralGridM->addWidget(BuddyLabel("laCharsetM", QStringLiteral("&Font charset"), FcbCharsetM),
                           1, 0);
  FGeneralGridM->addWidget(FcbCharsetM, 1, 1);
  FGeneralGridM->setColumnStretch(1, 1);
  databaseLayout->addLayout(FGeneralGridM);
  FchLoginPromptM = CheckBox("chLoginPromptM", QStringLiteral("Login &prompt before connection"));
  FchAutoConnectM = CheckBox("chAutoConnectM", QStringLiteral("Autoconnect at &startup"));
  FchRefreshOnConnectM =
      CheckBox("chRefreshOnConnectM", QStringLiteral("Refresh objects on connection"), true);
  for (QCheckBox *box : {FchLoginPromptM, FchAutoConnectM, FchRefreshOnConnectM})
    AddGeneralCheck(box, true);
  FGeneralChecksM->setVerticalSpacing(4);
  databaseLayout->addLayout(FGeneralChecksM);
  databaseLayout->addStretch(1);
  TTabSheet *logsM = FpcMulti->AddPage(QStringLiteral("Logs"), QStringLiteral("tsLogsM"));
  BuildLogs(new QVBoxLayout(logsM), true);

  connect(FcbDBName, &QComboBox::editTextChanged, this, &TfmBaseRegDBWizard::DBNameChanged);
  connect(FedAlias, &QLineEdit::textChanged, this, &TfmBaseRegDBWizard::UpdateButtons);
  connect(FedAliasM, &QLineEdit::textChanged, this, &TfmBaseRegDBWizard::AliasMChanged);
  // The server is asked each time the list is about to open. GetDatabaseNames does its own error
  // display, and when it returns false the items already in the box are left alone.
  FcbDBName->OnDropDown = [this](TDropDownComboBox *box) {
    QStringList names;
    if (GetDatabaseNames(names)) {
      names.sort(Qt::CaseInsensitive);
      box->clear();
      box->addItems(names);
    }
  };
  for (QCheckBox *box : {FchLoginPromptM, FchAutoConnectM, FchRefreshOnConnectM})
    connect(box, &QCheckBox::toggled, this, [this, box] { MultiControlChanged(box); });
  // This fires for changes made by code too, such as filling the box; FChangingNode is what keeps
  // those from being written into rows.
  connect(FcbCharsetM, &QComboBox::currentIndexChanged, this,
          [this] { MultiControlChanged(FcbCharsetM); });
  FtlDatabases->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *) {
    LoadFocusedRow();
  };
  // Clearing the alias box emits a change signal, so the flag is raised around the update. The
  // former value is put back instead of false, because this callback can run inside another
  // guarded section. The focused row is reloaded only for a count of 0 or 1; with more rows
  // selected there is no single set of values to show.
  FtlDatabases->OnSelectionChanged = [this] {
    const bool was = FChangingNode;
    FChangingNode = true;
    const int count = int(SelectedRows().size());
    UpdateMultiControls(count);
    FChangingNode = was;
    if (count <= 1)
      LoadFocusedRow();
  };
  FpcSingle->OnChange = [this] {
    UpdateLogControls(FMetaLog, false);
    UpdateLogControls(FSQLLog, false);
  };
}

// Fills the grid left to right in two columns, taking the number of items already there as the
// next position: the fourth box has index 3 and lands in row 1, column 1. A layer that adds more
// boxes simply continues the sequence.
void TfmBaseRegDBWizard::AddGeneralCheck(QCheckBox *box, bool multi) {
  QGridLayout *grid = multi ? FGeneralChecksM : FGeneralChecks;
  const int index = grid->count();
  grid->addWidget(box, index / 2, index % 2);
}

// Rebuilds the list and selects the first name, so an earlier choice is lost. Callers that have
// change handlers on the box must guard the call.
void TfmBaseRegDBWizard::FillCharsets(QComboBox *box) {
  box->clear();
  box->addItems(FontCharsetNames());
  box->setCurrentIndex(0);
}

void TfmBaseRegDBWizard::InitWizard() {
  FpcSingle->SetActivePageIndex(0);
  FpcMulti->SetActivePageIndex(0);
  FpcFinish->SetShowTabs(false);
  FillCharsets(FcbCharset);
  {
    // Filling the multiple-mode box emits index changes that would otherwise count as an edit by
    // the user and be saved into the rows.
    const bool was = FChangingNode;
    FChangingNode = true;
    FillCharsets(FcbCharsetM);
    FChangingNode = was;
  }
  // Ties each control to the property that MultiControlChanged saves for it. The Enable and
  // Unicode boxes of a log share a number, so a change to one saves both. A control without a
  // number here is ignored when it changes.
  SetMultiNumber(FedAliasM, mpAlias);
  SetMultiNumber(FchLoginPromptM, mpLoginPrompt);
  SetMultiNumber(FchAutoConnectM, mpAutoConnect);
  SetMultiNumber(FMetaLogM.Enable, mpMetaLog);
  SetMultiNumber(FMetaLogM.Unicode, mpMetaLog);
  SetMultiNumber(FMetaLogM.File, mpMetaLogFile);
  SetMultiNumber(FSQLLogM.Enable, mpSQLLog);
  SetMultiNumber(FSQLLogM.Unicode, mpSQLLog);
  SetMultiNumber(FSQLLogM.File, mpSQLLogFile);
  SetMultiNumber(FchRefreshOnConnectM, mpRefreshOnConnect);
  SetMultiNumber(FMetaLogM.SuccessOnly, mpMetaLogSuccessOnly);
  SetMultiNumber(FcbCharsetM, mpDBFontCharset);
  UpdateLogControls(FMetaLog, false);
  UpdateLogControls(FSQLLog, false);
  UpdateMultiControls(0);
  // An existing database is kept, so running this again does not throw away what it already holds.
  if (!FDatabase)
    FDatabase = CreateDatabaseObject();
  // The settings are loaded before the change callback is set, so filling the frame does not pass
  // through HostInfoChanged.
  GetConnectFrame()->LoadSettings();
  GetConnectFrame()->OnChange = [this](QObject *sender) { HostInfoChanged(sender); };
}

void TfmBaseRegDBWizard::SetMultiNumber(QWidget *control, int number) {
  FMultiNumbers.insert(control, number);
}

std::unique_ptr<TManagerDatabase> TfmBaseRegDBWizard::CreateDatabaseObject() const {
  // The leading colons select the free function; without them the name would resolve to this
  // method and recurse without end.
  return ::CreateDatabaseObject();
}

// --- Results ---------------------------------------------------------------------

bool TfmBaseRegDBWizard::IsRegisterSingleDB() const {
  return FcbRegisterSingle->isChecked();
}

// Together with GetDatabase this is how results are read: valid indexes run from 0 to one below
// this count. The mode box decides the source, so rows left over from multiple mode do not count
// once single mode is chosen.
int TfmBaseRegDBWizard::DatabasesCount() const {
  return IsRegisterSingleDB() ? 1 : FtlDatabases->Count();
}

// The pointer stays owned by the wizard or by the row, so it must not be deleted or kept longer
// than they last. In single mode an index other than 0 gives null.
TManagerDatabase *TfmBaseRegDBWizard::GetDatabase(int index) const {
  if (IsRegisterSingleDB())
    return index == 0 ? FDatabase.get() : nullptr;
  return RowDatabase(FtlDatabases->Items(index));
}

bool TfmBaseRegDBWizard::CreateDatabaseTab() const {
  // The mode is tested first because the box belongs to the single-database page and its state has
  // no meaning for a batch.
  return IsRegisterSingleDB() && FcbCreateTab->isChecked();
}

// Gives null for a null node and for a node that carries no TRowDatabase, so callers may pass
// FocusedNode without a check.
TManagerDatabase *TfmBaseRegDBWizard::RowDatabase(TTreeListNode *node) const {
  auto *row = node ? dynamic_cast<TRowDatabase *>(node->Object()) : nullptr;
  return row ? row->Database.get() : nullptr;
}

// Compares addresses, not names or aliases. A database that SyncDatabaseRows has just created is
// not found until SetObject has attached it to its row.
bool TfmBaseRegDBWizard::IsRowDatabase(const TManagerDatabase *database) const {
  for (int i = 0; i < FtlDatabases->Count(); ++i)
    if (RowDatabase(FtlDatabases->Items(i)) == database)
      return true;
  return false;
}

void TfmBaseRegDBWizard::ApplyLoginPrompt(TManagerDatabase *database) {
  // A registration that asks for its login keeps no password.
  if (!database->LoginPrompt())
    return;
  // Clears the SSH password as well when the database type has a tunnel. This must come after
  // SaveToDatabase, which writes the connection settings and, in single mode, the prompt flag
  // tested above.
  database->SetPassword(QString());
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(database))
    ssh->SetSSHPassword(QString());
}

bool TfmBaseRegDBWizard::Execute(TManagerDatabase *templateDatabase, bool singleDB) {
  // Has to come first: the code below uses FDatabase without a null check.
  AfterConstruction();
  if (templateDatabase) {
    FDatabase->AssignProperties(templateDatabase);
    FDatabase->ResetVersionControl();
    // The template's own default folders are named after its alias; the
    // new registration gets those of its alias at the end. Folders chosen
    // by the user are kept.
    if (TBaseServer *server = GetServerKind())
      IgnoreNotAvailable([&] { server->ForgetDefaultDBFolders(FDatabase.get()); });
  }
  LoadFromDatabase(FDatabase.get());
  // Forces the first step that needs the database list to ask the server, even if the user changes
  // nothing in the loaded settings.
  FHostInfoChanged = true;
  FcbRegisterSingle->setChecked(singleDB);
  UpdateButtons();
  // Leaving without OK returns before anything is saved, so FDatabase and the rows do not receive
  // the final settings.
  if (exec() != mrOk)
    return false;
  TBaseServer *server = GetServerKind();
  // Saves first, then drops passwords, then stores the paths. SaveDBPaths comes last because
  // default folders are named after the alias, which must be final by then.
  if (IsRegisterSingleDB()) {
    SaveToDatabase(FDatabase.get(), false);
    ApplyLoginPrompt(FDatabase.get());
    if (server)
      IgnoreNotAvailable([&] { server->SaveDBPaths(FDatabase.get()); });
  } else {
    for (int i = 0; i < FtlDatabases->Count(); ++i) {
      TTreeListNode *node = FtlDatabases->Items(i);
      TManagerDatabase *db = RowDatabase(node);
      // Each row gets the shared connection settings; true leaves out the controls of the single
      // page, which do not belong to this row.
      SaveToDatabase(db, true);
      // Name and alias are taken from the row texts because alias edits are kept there and not in
      // the database. AliasMChanged stores the text as typed, so it is trimmed here.
      db->SetName(node->Texts(0));
      db->SetAlias(node->Texts(1).trimmed());
      ApplyLoginPrompt(db);
      if (server)
        IgnoreNotAvailable([&] { server->SaveDBPaths(db); });
    }
  }
  return true;
}

// --- Page flow -------------------------------------------------------------------

void TfmBaseRegDBWizard::NextPage() {
  TTabSheet *page = pcWizard()->ActivePage();
  const bool single = IsRegisterSingleDB();
  if (page == tsBegin()) {
    const bool tunnel = IsUseTunneling();
    FtsTunneling->SetTabVisible(tunnel);
    if (tunnel)
      PrepareTunnelPage();
    FtsDatabases->SetTabVisible(!single);
    FpcFinish->SetActivePage(single ? FtsSingleInfo : FtsMultiInfo);
    // The order of the tests avoids needless server access. One database needs no list, a tunnel
    // has to be set up on the next page first, and an unchanged host keeps its current list. Only
    // then is the list loaded, and a failure leaves the user on this page.
    if (single || tunnel || !FHostInfoChanged || LoadDatabaseList())
      GoNext();
  } else if (page == FtsTunneling) {
    // With a tunnel the list is loaded here, once the tunnel settings have been entered. Going
    // back and forth without changing the host skips the load, so the selected rows and their
    // edits survive.
    if (!FHostInfoChanged || single || LoadDatabaseList())
      GoNext();
  } else if (page == FtsDatabases) {
    SyncDatabaseRows();
    GoNext();
  } else {
    GoNext();
  }
  UpdateButtons();
}

// Makes the rows match the selected list in content and order while reusing existing rows, so
// options already set for them are kept. Rows A, B, C and a selection C, A, D go this way: C moves
// before A, A already fits, D is created and moves before B, and B is left at the end and deleted.
void TfmBaseRegDBWizard::SyncDatabaseRows() {
  QStringList chosen;
  FdlDatabases->FillRightList(chosen);
  bool changed = false;
  FtlDatabases->BeginUpdate();
  for (int i = 0; i < chosen.size(); ++i) {
    // Counts on Items giving null past the last row, which happens when the selection is longer
    // than the tree.
    TTreeListNode *atPosition = FtlDatabases->Items(i);
    if (atPosition && atPosition->Texts(0) == chosen.at(i))
      continue;
    TTreeListNode *found = nullptr;
    // The search starts behind i because the rows before it already match their places in the
    // selection.
    for (int j = i + 1; j < FtlDatabases->Count() && !found; ++j)
      if (FtlDatabases->Items(j)->Texts(0) == chosen.at(i))
        found = FtlDatabases->Items(j);
    if (!found) {
      std::unique_ptr<TManagerDatabase> db = CreateDatabaseObject();
      NewRowDatabase(db.get());
      // Everything that needs db is done before SetObject, because the move leaves db empty.
      db->SetName(chosen.at(i));
      found = FtlDatabases->Add();
      found->SetTexts(0, chosen.at(i));
      found->SetTexts(1, MakeAlias(chosen.at(i)));
      db->SetAlias(found->Texts(1));
      found->SetObject(std::make_unique<TRowDatabase>(std::move(db)));
    }
    // Without a row at this position the new one was appended exactly where it belongs, so no move
    // is needed.
    if (atPosition)
      found->MoveTo(atPosition, tlamInsert);
    changed = true;
  }
  // The first rows now match the selection one by one, so whatever lies beyond its length is no
  // longer selected. Deleting from the end leaves the other positions untouched.
  while (FtlDatabases->Count() > chosen.size()) {
    FtlDatabases->Items(FtlDatabases->Count() - 1)->Delete();
    changed = true;
  }
  FtlDatabases->EndUpdate();
  // When nothing changed, focus and selection stay as the user left them. Otherwise the first row
  // becomes the only selected one, and it is loaded explicitly so that the tabs do not depend on a
  // callback having fired.
  if (changed && FtlDatabases->Count() > 0) {
    FtlDatabases->ClearSelectionOfNodes();
    TTreeListNode *top = FtlDatabases->Items(0);
    FtlDatabases->SetFocusedNode(top);
    top->SetSelected(true);
    top->MakeVisible();
    LoadFocusedRow();
  }
}

bool TfmBaseRegDBWizard::LoadDatabaseList() {
  // The old rows came from earlier host settings, so they go even if the new query fails. The
  // options set for them are lost with them.
  FtlDatabases->Clear();
  QStringList names;
  const bool ok = GetDatabaseNames(names);
  if (ok) {
    FdlDatabases->BeginUpdate();
    FdlDatabases->Clear();
    for (int i = 0; i < names.size(); ++i)
      FdlDatabases->AddItemToLeft(names.at(i), 1, i);
    FdlDatabases->EndUpdate();
  }
  // A failed or empty result leaves the flag set, so the next attempt asks the server again
  // instead of moving on with no databases.
  FHostInfoChanged = !ok || names.isEmpty();
  return ok && !names.isEmpty();
}

// Fetches the list over a temporary database, leaving FDatabase and the rows alone. On failure
// names is empty and the return value is false; it is filled only after the last check has passed.
bool TfmBaseRegDBWizard::GetDatabaseNames(QStringList &names) {
  names.clear();
  std::unique_ptr<TManagerDatabase> db;
  try {
    db = CreateDatabaseObject();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return false;
  }
  // A copy of the entered connection settings.
  SaveToDatabase(db.get(), true);
  // Applies to the temporary database only; the prompt setting of the registration itself is not
  // affected.
  db->SetLoginPrompt(false);
  QList<TMetaDatabase *> tries;
  FillDatabasesToTry(tries);
  QStringList listed;
  // Passed by address so that it can come back changed. It is compared with the frame's password
  // afterwards, and a new one is put there even if the listing failed in the end, ready for the
  // next attempt.
  QString hostPassword = GetConnectFrame()->Password();
  const bool ok = ListServerDatabases(this, db.get(), tries, listed, &hostPassword);
  // The error display may have set a new password on the host.
  if (hostPassword != GetConnectFrame()->Password())
    GetConnectFrame()->SetPassword(hostPassword);
  if (!ok)
    return false;
  // A server can answer and still offer nothing that may be registered; this counts as a failure,
  // with a message only if there is a text for it.
  if (!HasRegistrableDatabase(listed)) {
    if (!NoDatabasesText().isEmpty())
      ShowInfoMessage(NoDatabasesText());
    return false;
  }
  names = listed;
  return true;
}

void TfmBaseRegDBWizard::HostInfoChanged(QObject *) {
  // The next forward step in multiple mode will fetch the list again and clear the rows, since
  // they belong to the former settings.
  FHostInfoChanged = true;
  UpdateButtons();
}

QString TfmBaseRegDBWizard::MakeAlias(const QString &dbName) const {
  TBaseServer *server = GetServerKind();
  // Without a server kind or repository the alias is still built, just with no list of registered
  // databases passed along.
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  return MakeDefaultAlias(GetConnectFrame()->Host(), GetConnectFrame()->Port(), dbName,
                          repository ? repository->Databases() : nullptr);
}

void TfmBaseRegDBWizard::DBNameChanged() {
  // Replaces the alias on each change of the name, so one typed by hand lasts until the name is
  // changed again. The buttons are updated separately because an unchanged alias text sends no
  // signal, while the name may have become empty.
  FedAlias->setText(MakeAlias(FcbDBName->currentText().trimmed()));
  UpdateButtons();
}

// --- Saving and loading -----------------------------------------------------------

void TfmBaseRegDBWizard::LoadFromDatabase(TManagerDatabase *database) {
  // Only the connection settings come from the database; the option boxes of the finish page keep
  // their own initial states.
  GetConnectFrame()->Load(database);
}

void TfmBaseRegDBWizard::SaveToDatabase(TManagerDatabase *database, bool multi) {
  // Defaults are written first so that the frame and the controls can override them; the other way
  // round they would undo the user's input.
  if (TBaseServer *server = GetServerKind())
    IgnoreNotAvailable([&] { server->SetDefaultDBProperties(database); });
  GetConnectFrame()->Save(database);
  // For several databases, and for the temporary one used to list them, the connection settings
  // are all that is shared. Names, aliases and options come from elsewhere.
  if (multi)
    return;
  database->SetName(FcbDBName->currentText().trimmed());
  database->SetAlias(FedAlias->text().trimmed());
  database->SetLoginPrompt(FchLoginPrompt->isChecked());
  SetRegValue(database, "AutoConnect", FchAutoConnect->isChecked());
  // The box shows names while the registration keeps the number, so the name is converted here and
  // back again in LoadMultiProperty.
  SetRegValue(database, "DBFontCharset", int(FontCharsetByName(FcbCharset->currentText())));
  SetRegValue(database, "RefreshOnConnect", FchRefreshOnConnect->isChecked());
  SetRegValue(database, "AskedNotToRefreshOnConnect", false);
  SetRegValue(database, "MetaLog", FMetaLog.Enable->isChecked());
  // The file name is stored even when the log is switched off, so it is still there if the log is
  // enabled later.
  SetRegValue(database, "MetaLogFile", FMetaLog.File->Text().trimmed());
  SetRegValue(database, "MetaLogIsUnicode", FMetaLog.Unicode->isChecked());
  SetRegValue(database, "MetaLogSuccessOnly", FMetaLog.SuccessOnly->isChecked());
  SetRegValue(database, "SQLLog", FSQLLog.Enable->isChecked());
  SetRegValue(database, "SQLLogFile", FSQLLog.File->Text().trimmed());
  SetRegValue(database, "SQLLogIsUnicode", FSQLLog.Unicode->isChecked());
}

// --- Multiple mode -------------------------------------------------------------

QList<TTreeListNode *> TfmBaseRegDBWizard::SelectedRows() const {
  QList<TTreeListNode *> rows = FtlDatabases->SelectedNodes();
  // With no selection the focused row stands in, so an edit in the tabs still reaches the row they
  // show.
  if (rows.isEmpty() && FtlDatabases->FocusedNode())
    rows.append(FtlDatabases->FocusedNode());
  return rows;
}

void TfmBaseRegDBWizard::LoadFocusedRow() {
  TManagerDatabase *db = RowDatabase(FtlDatabases->FocusedNode());
  if (!db)
    return;
  const bool was = FChangingNode;
  // Setting the controls sends the same signals as the user does. Without the flag, loading one
  // row would write its values into all selected rows.
  FChangingNode = true;
  for (int number = 0; number <= mpLast; ++number)
    LoadMultiProperty(db, number);
  // Follows the loading because the log controls depend on the Enable boxes just set, and because
  // the file names must be blanked again when several rows are selected.
  UpdateMultiControls(int(FtlDatabases->SelectedNodes().size()));
  FChangingNode = was;
}

// Shows one property of a row in its control and relies on the caller having raised FChangingNode.
// Numbers without a case are skipped, which lets the caller simply count up to mpLast.
void TfmBaseRegDBWizard::LoadMultiProperty(TManagerDatabase *database, int number) {
  switch (number) {
  case mpAlias: {
    TTreeListNode *focused = FtlDatabases->FocusedNode();
    // The alias comes from the row text, where edits are kept, and stays blank when two or more
    // rows are selected because each needs its own.
    FedAliasM->setText(focused && FtlDatabases->SelectedNodes().size() <= 1 ? focused->Texts(1)
                                                                            : QString());
    break;
  }
  case mpLoginPrompt:
    FchLoginPromptM->setChecked(database->LoginPrompt());
    break;
  case mpAutoConnect:
    FchAutoConnectM->setChecked(database->AutoConnect());
    break;
  case mpMetaLog:
    FMetaLogM.Enable->setChecked(RegValue(database, "MetaLog").toBool());
    FMetaLogM.Unicode->setChecked(RegValue(database, "MetaLogIsUnicode").toBool());
    break;
  case mpMetaLogFile:
    FMetaLogM.File->SetText(database->MetaLogFile());
    break;
  case mpSQLLog:
    FSQLLogM.Enable->setChecked(RegValue(database, "SQLLog").toBool());
    FSQLLogM.Unicode->setChecked(RegValue(database, "SQLLogIsUnicode").toBool());
    break;
  case mpSQLLogFile:
    FSQLLogM.File->SetText(RegValue(database, "SQLLogFile").toString());
    break;
  case mpRefreshOnConnect:
    FchRefreshOnConnectM->setChecked(database->RefreshOnConnect());
    break;
  case mpMetaLogSuccessOnly:
    FMetaLogM.SuccessOnly->setChecked(RegValue(database, "MetaLogSuccessOnly").toBool());
    break;
  case mpDBFontCharset:
    FcbCharsetM->setCurrentIndex(FcbCharsetM->findText(FontCharsetName(database->DBFontCharset())));
    break;
  default:
    break;
  }
}

// Counterpart of LoadMultiProperty for one row. The alias has no case here: it belongs to a single
// row and goes through AliasMChanged.
void TfmBaseRegDBWizard::SaveMultiProperty(TManagerDatabase *database, int number) {
  // A partially checked box stands for no definite value, so false tells the caller to leave the
  // property as it is.
  auto checked = [](QCheckBox *box, bool &value) {
    if (box->checkState() == Qt::PartiallyChecked)
      return false;
    value = box->isChecked();
    return true;
  };
  bool value = false;
  switch (number) {
  case mpLoginPrompt:
    if (checked(FchLoginPromptM, value))
      database->SetLoginPrompt(value);
    break;
  case mpAutoConnect:
    if (checked(FchAutoConnectM, value))
      SetRegValue(database, "AutoConnect", value);
    break;
  case mpMetaLog:
    if (checked(FMetaLogM.Enable, value))
      SetRegValue(database, "MetaLog", value);
    if (checked(FMetaLogM.Unicode, value))
      SetRegValue(database, "MetaLogIsUnicode", value);
    break;
  case mpMetaLogFile:
    // The file box is disabled when the log is off or several rows are selected. Its text is then
    // not an input, and saving it could wipe the rows' own file names.
    if (FMetaLogM.File->isEnabled())
      SetRegValue(database, "MetaLogFile", FMetaLogM.File->Text().trimmed());
    break;
  case mpSQLLog:
    if (checked(FSQLLogM.Enable, value))
      SetRegValue(database, "SQLLog", value);
    if (checked(FSQLLogM.Unicode, value))
      SetRegValue(database, "SQLLogIsUnicode", value);
    break;
  case mpSQLLogFile:
    if (FSQLLogM.File->isEnabled())
      SetRegValue(database, "SQLLogFile", FSQLLogM.File->Text().trimmed());
    break;
  case mpRefreshOnConnect:
    if (checked(FchRefreshOnConnectM, value))
      SetRegValue(database, "RefreshOnConnect", value);
    break;
  case mpMetaLogSuccessOnly:
    if (checked(FMetaLogM.SuccessOnly, value))
      SetRegValue(database, "MetaLogSuccessOnly", value);
    break;
  case mpDBFontCharset:
    SetRegValue(database, "DBFontCharset", int(FontCharsetByName(FcbCharsetM->currentText())));
    break;
  default:
    break;
  }
}

// Writes a changed control into the selected rows at once, so there is no separate apply step.
// Only the property of that control is saved: with three rows selected, toggling autoconnect
// changes it in all three but leaves their different charsets alone.
void TfmBaseRegDBWizard::MultiControlChanged(QObject *control) {
  if (IsRegisterSingleDB() || FChangingNode)
    return;
  const int number = MultiNumber(control);
  // Negative means the control has no property number. The alias is left out because one text must
  // not be given to several rows.
  if (number < 0 || number == mpAlias)
    return;
  for (TTreeListNode *node : SelectedRows())
    if (TManagerDatabase *db = RowDatabase(node))
      SaveMultiProperty(db, number);
}

void TfmBaseRegDBWizard::UpdateMultiControls(int selectionCount) {
  const bool one = selectionCount < 2;
  // Disabled before it is cleared further down: AliasMChanged ignores a disabled box, so the blank
  // text cannot overwrite the alias of the focused row.
  FedAliasM->setEnabled(one);
  FlaAliasM->setEnabled(one);
  if (!one)
    FedAliasM->clear();
  UpdateLogControls(FMetaLogM, true);
  UpdateLogControls(FSQLLogM, true);
}

void TfmBaseRegDBWizard::UpdateLogControls(const TLogControls &log, bool multi) {
  const bool on = log.Enable->isChecked() && log.Enable->isEnabled();
  // In multiple mode a log file can be edited for at most one selected row, since rows usually
  // need separate files. With two rows and the log enabled, Unicode stays available while the file
  // box is disabled and emptied.
  const bool file = on && (!multi || FtlDatabases->SelectedNodes().size() < 2);
  log.File->setEnabled(file);
  log.FileLabel->setEnabled(file);
  if (multi && !file && FtlDatabases->SelectedNodes().size() >= 2) {
    // Emptying the box is display only. The flag keeps the blank text from being saved into the
    // selected rows.
    const bool was = FChangingNode;
    FChangingNode = true;
    log.File->SetText(QString());
    FChangingNode = was;
  }
  log.Unicode->setEnabled(on);
  if (log.SuccessOnly)
    log.SuccessOnly->setEnabled(on);
}

void TfmBaseRegDBWizard::AliasMChanged() {
  // The disabled check covers the clearing done for a multiple selection, the flag covers loading
  // a row.
  if (IsRegisterSingleDB() || FChangingNode || !FedAliasM->isEnabled())
    return;
  // Only the row text changes; Execute copies it into the database after OK. It is not trimmed
  // yet, so spaces can be typed between words.
  if (TTreeListNode *focused = FtlDatabases->FocusedNode())
    focused->SetTexts(1, FedAliasM->text());
  UpdateButtons();
}

// --- Buttons ---------------------------------------------------------------------

void TfmBaseRegDBWizard::UpdateButtons() {
  // The base class goes first, so the states set below for Next and Finish are the ones that last.
  TfmWizard::UpdateButtons();
  TTabSheet *page = pcWizard()->ActivePage();
  bool next = true;
  // The frame is tested for null because this can be called before there is one. Pages not named
  // here leave Next enabled.
  if (page == tsBegin())
    next = GetConnectFrame() && GetConnectFrame()->IsReady();
  else if (page == FtsTunneling)
    next = TunnelPageReady();
  else if (page == FtsDatabases)
    next = FdlDatabases->RightListView()->Count() > 0;
  aNext()->setEnabled(next);
  bool finish = false;
  if (page == tsFinish()) {
    if (IsRegisterSingleDB()) {
      finish =
          !FcbDBName->currentText().trimmed().isEmpty() && !FedAlias->text().trimmed().isEmpty();
    } else {
      // Needs at least one row and an alias in each; the loop ends at the first blank one. An
      // alias of spaces counts as blank because Execute would trim it to nothing.
      finish = FtlDatabases->Count() > 0;
      for (int i = 0; i < FtlDatabases->Count() && finish; ++i)
        finish = !FtlDatabases->Items(i)->Texts(1).trimmed().isEmpty();
    }
  }
  aReady()->setEnabled(finish);
}

namespace {

// Before one database is registered: a second registration of the same
// database reached the same way (tunnel included) is asked for, since a
// No keeps the wizard open and a Yes goes on as before; then the login is
// tried; a failed login
// is shown and may still be saved after a clear question. False keeps the
// wizard open.
bool ConfirmSingleRegistration(TfmBaseRegDBWizard *wizard) {
  // Shared ownership, because the connection attempt runs on another thread and its lambda keeps a
  // copy: the database stays alive as long as either side still needs it.
  std::shared_ptr<TManagerDatabase> probe(wizard->CreateDatabaseObject().release());
  // The settings go into the probe, so refusing a question below leaves FDatabase unchanged.
  wizard->SaveToDatabase(probe.get(), false);
  TBaseServer *server = GetServerKind();
  if (TMetaRepository *repository = server ? server->Repository() : nullptr) {
    TManagerDatabases *databases = repository->Databases();
    for (int i = 0; i < databases->Count(); ++i) {
      TManagerDatabase *db = databases->GetItems(i);
      if (SameConnection(db, probe.get())) {
        if (!ConfirmYesNo(GetMessageStringFmt(
                QStringLiteral("sDatabaseRegisteredAlready"),
                QStringLiteral("The database '%s' of the server '%s' is registered already as "
                               "'%s'. Register it once more?"),
                {probe->Name(), probe->Host(), db->Alias()})))
          return false;
        // One question is enough: after a Yes, further registrations with the same connection are
        // not asked about.
        break;
      }
    }
  }
  // Must follow SaveToDatabase, which copies the prompt box. Only the probe is changed; the
  // registration keeps what the user chose.
  probe->SetLoginPrompt(false);
  // The key's pass phrase is asked here: the attempt below runs off the
  // window's thread, where no dialog may open.
  auto *tunnel = dynamic_cast<ISSHTunnel *>(probe.get());
  // The tunnel pointer is null when the database type has none. A false result ends the check and
  // keeps the wizard open.
  if (!PrepareTunnelKey(tunnel, probe->DBConnectionType(), probe.get(), probe.get(), nullptr))
    return false;
  // Errors come back as an exception pointer, null meaning that both connecting and disconnecting
  // worked.
  const std::exception_ptr error = RunConnectionWithHostKeyCheck(wizard, tunnel, [probe] {
    probe->Connect();
    probe->Disconnect();
  });
  if (!error)
    return true;
  try {
    // Thrown again only to learn its type: an abort returns quietly, while other errors go on to
    // the message and the question below.
    std::rethrow_exception(error);
  } catch (const EAbort &) {
    return false; // the user stopped the attempt
  } catch (...) {
  }
  ShowConnectionError(error, probe.get(), nullptr);
  return ConfirmYesNo(GetMessageString(
      QStringLiteral("sRegisterAfterFailedLogin"),
      QStringLiteral("The connection with these settings failed. Register the database with "
                     "them all the same?")));
}

} // namespace

void TfmBaseRegDBWizard::aReadyExecute() {
  // Brings the button up to date before its state is tested, so the decision rests on the current
  // input and not on an earlier state.
  UpdateButtons();
  if (!aReady()->isEnabled())
    return;
  // Only a single registration is tested against the server here; several databases are accepted
  // without a login attempt. A false result leaves the wizard open with its input.
  if (IsRegisterSingleDB() && !ConfirmSingleRegistration(this))
    return;
  done(mrOk);
}

void TfmBaseRegDBWizard::SaveSettings() {
  GetConnectFrame()->SaveSettings();
}

// The connection frame remembers its settings only after OK, so a cancelled run leaves nothing for
// the LoadSettings call in InitWizard to pick up next time. They are saved before the base class
// ends the dialog.
void TfmBaseRegDBWizard::done(int result) {
  if (result == mrOk)
    SaveSettings();
  TfmWizard::done(result);
}
