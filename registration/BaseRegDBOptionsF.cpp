/*
 * Edits a database registration through a working copy. SetDatabase copies the registration into
 * FStoreDatabase and fills the pages; SaveToDatabase writes the controls into the copy before a
 * connection test, a listing of databases and the closing. CloseQuery compares the copy with the
 * registration to learn whether a reconnect or a refresh is needed, and RunOptionsDialog, shared
 * by the entry points, copies the result into the registration after OK. FormCreate has to run
 * before SetDatabase, because it makes the copy and sets the tunnel support flags that loading and
 * saving read.
 */
#include "registration/BaseRegDBOptionsF.h"

#include "appcore/BaseServer.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/TunnelOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/controls/cxDvsEdit.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DropDownComboBox.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"
#include "registration/BaseConnectFm.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"
#include "registration/ConnectionWork.h"
#include "registration/DatabaseLoginF.h"
#include "registration/LoadConnectInfoFm.h"
#include "registration/RegistrationControls.h"
#include "registration/RegistrationWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QSignalBlocker>

#include <climits>

// One set of hooks for the whole process, made at the first call. Callers fill it through the
// reference; a hook may stay empty, so the code here tests each one before calling it.
TRegistrationOptionsHooks &RegistrationOptionsHooks() {
  static TRegistrationOptionsHooks hooks;
  return hooks;
}

namespace {

QRadioButton *Radio(const char *name, const QString &caption) {
  auto *button = new QRadioButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QLabel *Note(const char *name, const QString &text) {
  auto *label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  return label;
}

// The range has to be set before the value: a new spin box allows 0 to 99, so a value of 1000 set
// first would be held at 99.
QSpinBox *SpinBox(const char *name, int min, int max, int value) {
  auto *box = new QSpinBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(min, max);
  box->setValue(value);
  return box;
}

// Swallows only the exception that says the server kind is not available; any other exception
// leaves the step as usual.
void IgnoreNotAvailable(const std::function<void()> &step) {
  try {
    step();
  } catch (const EServerKindNotAvailable &) {
  }
}

// The layout of the row that holds a widget, inside a widget's layout tree.
QBoxLayout *RowOf(QLayout *layout, QWidget *widget) {
  // Items that are widgets or spacers have no layout and arrive here as null, which ends that
  // branch of the search. A widget held by a layout that is not a box layout also gives null,
  // since the cast fails.
  if (!layout)
    return nullptr;
  if (layout->indexOf(widget) >= 0)
    return qobject_cast<QBoxLayout *>(layout);
  for (int i = 0; i < layout->count(); ++i)
    if (QBoxLayout *found = RowOf(layout->itemAt(i)->layout(), widget))
      return found;
  return nullptr;
}

// Runs parallel to FFolders: entry i names the property edited by folder box i, so the order must
// match the table in BuildDirectoriesPage. Index 5, for example, is ScriptDir here and edScriptDir
// there. Loading and saving both pair them by index.
constexpr const char *FolderProperties[] = {"MetaDir",   "ExportDir", "ImportDir", "HTMLDir",
                                            "ReportDir", "ScriptDir", "BackupDir"};

} // namespace

// Only builds the controls and wires them; nothing here needs a database. What depends on the
// server kind, such as tunnel support, charsets and recent values, waits for FormCreate, and the
// boxes for object kinds wait for SetDatabase.
TfmBaseRegDBOptions::TfmBaseRegDBOptions(QWidget *owner)
    : TfmDialogTree(owner), FConnectionTop(new QWidget), FConnectionGrid(new QGridLayout),
      FcbDBName(new TDropDownComboBox), FedAlias(new QLineEdit), FcbCharset(new QComboBox),
      FOptionsLayout(new QVBoxLayout), FbuTestConnect(new TActionButton),
      FfmLoadConnectInfo(CreateFrame<TLoadConnectInfoFrame>()) {
  setObjectName(QStringLiteral("fmBaseRegDBOptions"));
  setWindowTitle(QStringLiteral("Database Registration Info"));
  FtsConnection = AddPage(QStringLiteral("Connection"), 100, 0, QStringLiteral("tsConnection"));
  FtsOptions = AddPage(QStringLiteral("Options"), 200, 19, QStringLiteral("tsOptions"));
  FtsDBExplorer =
      AddPage(QStringLiteral("Display Options"), 250, 28, QStringLiteral("tsDBExplorer"));
  FtsDirectories = AddPage(QStringLiteral("Directories"), 300, 65, QStringLiteral("tsDirectories"));
  FtsLogs = AddPage(QStringLiteral("Logs"), 400, 26, QStringLiteral("tsLogs"));
  FtsSSHTunneling =
      AddPage(QStringLiteral("SSH Tunneling"), 500, 121, QStringLiteral("tsSSHTunneling"));
  FtsHTTPTunneling =
      AddPage(QStringLiteral("HTTP Tunneling"), 600, 11, QStringLiteral("tsHTTPTunneling"));
  FtsSpareDataOptions =
      AddPage(QStringLiteral("Data Options"), 700, 2, QStringLiteral("tsDataOptions"));
  FtsSpareDataOptions->SetTabVisible(false);
  FtsGridDataOptions =
      AddPage(QStringLiteral("Data Options"), 900, 2, QStringLiteral("tsGridDataOptions"));
  const int helpTopics[][2] = {{100, 4410}, {200, 4420}, {250, 4430}, {300, 4440}, {400, 4450},
                               {500, 4460}, {600, 4470}, {800, 4471}, {900, 4480}};
  // Each row of the table is a page tag and its help context, so the page with tag 300 gets 4440.
  // Pages added after this loop are not reached by it.
  for (int i = 0; i < Pages()->PageCount(); ++i)
    for (const auto &topic : helpTopics)
      if (Pages()->Pages(i)->Tag() == topic[0])
        Pages()->Pages(i)->SetHelpContext(topic[1]);
  tsFindOption()->SetHelpContext(4490);

  // The handlers cross page borders: a tunnel box runs UpdateDataOptions, which works on controls
  // of the data page. All pages therefore have to exist before anything toggles a box.
  BuildConnectionPage();
  BuildOptionsPage();
  BuildDisplayPage();
  BuildDirectoriesPage();
  BuildLogsPage();
  BuildTunnelPages();
  BuildDataPage();

  FaTestConnect = new QAction(QStringLiteral("Test Connection"), this);
  FaTestConnect->setObjectName(QStringLiteral("aTestConnect"));
  FaTestConnect->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
  // The shortcut works in the window because the action is added to it; an action that merely has
  // the dialog as its parent would not react to the keys.
  addAction(FaTestConnect);
  connect(FaTestConnect, &QAction::triggered, this, &TfmBaseRegDBOptions::TestConnect);
  static_cast<TActionButton *>(FbuTestConnect)->SetAction(FaTestConnect);
  FbuTestConnect->setObjectName(QStringLiteral("buTestConnect"));
  FbuTestConnect->setAutoDefault(false);
  // Looks up the row that holds OK and Cancel and puts the two buttons at its left end. When no
  // such box layout is found, they are not inserted anywhere.
  if (QBoxLayout *row = RowOf(OkCancel()->parentWidget()->layout(), OkCancel())) {
    row->insertWidget(0, FbuTestConnect);
    row->insertWidget(1, FfmLoadConnectInfo);
  }
  FfmLoadConnectInfo->OnLoadConnectInfo = [this](QObject *, TManagerDatabase *db) {
    LoadConnectInfo(db);
  };
  resize(660, 500);
}

TfmBaseRegDBOptions::~TfmBaseRegDBOptions() = default;

TTabSheet *TfmBaseRegDBOptions::AddOptionsPage(const QString &caption, int tag,
                                               const QString &name) {
  return AddPage(caption, tag, -1, name);
}

void TfmBaseRegDBOptions::SetHelpContext() {
  AssignHelpContext(4400);
}

// --- Pages ---------------------------------------------------------------------

void TfmBaseRegDBOptions::BuildConnectionPage() {
  auto *layout = new QVBoxLayout(FtsConnection);
  auto *top = new QVBoxLayout(FConnectionTop);
  top->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FConnectionTop);
  FcbDBName->setObjectName(QStringLiteral("cbDBName"));
  FcbDBName->setEditable(true);
  // Enter in the box must not add the typed name to the list, which is meant to hold the names
  // read from the server.
  FcbDBName->setInsertPolicy(QComboBox::NoInsert);
  FcbDBName->setMaxVisibleItems(14);
  FedAlias->setObjectName(QStringLiteral("edAlias"));
  FcbCharset->setObjectName(QStringLiteral("cbCharset"));
  FcbCharset->setMaxVisibleItems(14);
  FConnectionGrid->addWidget(BuddyLabel("laDBName", QStringLiteral("&Database name"), FcbDBName), 0,
                             0);
  FConnectionGrid->addWidget(FcbDBName, 0, 1);
  FConnectionGrid->addWidget(BuddyLabel("laAlias", QStringLiteral("Database &alias"), FedAlias), 1,
                             0);
  FConnectionGrid->addWidget(FedAlias, 1, 1);
  FConnectionGrid->addWidget(BuddyLabel("laCharset", QStringLiteral("&Font charset"), FcbCharset),
                             2, 0);
  FConnectionGrid->addWidget(FcbCharset, 2, 1);
  FConnectionGrid->setColumnStretch(1, 1);
  layout->addLayout(FConnectionGrid);
  layout->addStretch(1);
  // The database name is part of what the alias is made from, so its change goes through
  // ConnectionChanged. The alias field calls UpdateButtons alone; sending it through
  // ConnectionChanged would let the following logic answer the user's own typing.
  connect(FcbDBName, &QComboBox::editTextChanged, this, &TfmBaseRegDBOptions::ConnectionChanged);
  connect(FedAlias, &QLineEdit::textChanged, this, &TfmBaseRegDBOptions::UpdateButtons);
  // The names are read from the server when the list is opened, not when the dialog starts.
  FcbDBName->OnDropDown = [this](TDropDownComboBox *) { FillDatabaseNames(); };
}

void TfmBaseRegDBOptions::BuildOptionsPage() {
  auto *layout = new QVBoxLayout(FtsOptions);
  FchLoginPrompt = CheckBox("chLoginPrompt", QStringLiteral("Login &prompt before connection"));
  FchAutoConnect = CheckBox("chAutoConnect", QStringLiteral("Autoconnect at &startup"));
  FchRefreshOnConnect =
      CheckBox("chRefreshOnConnect", QStringLiteral("Refresh objects on connection"));
  FOptionsLayout->setSpacing(4);
  for (QCheckBox *box : {FchLoginPrompt, FchAutoConnect, FchRefreshOnConnect})
    FOptionsLayout->addWidget(box);
  layout->addLayout(FOptionsLayout);
  layout->addStretch(1);
}

void TfmBaseRegDBOptions::BuildDisplayPage() {
  auto *layout = new QVBoxLayout(FtsDBExplorer);
  FgbDBObjects = new QGroupBox(QStringLiteral(" Objects to display in DB Explorer "));
  FgbDBObjects->setObjectName(QStringLiteral("gbDBObjects"));
  FpmDBObjects = new QMenu(this);
  FpmDBObjects->setObjectName(QStringLiteral("pmDBObjects"));
  QAction *selectAll = FpmDBObjects->addAction(QStringLiteral("Select All"));
  selectAll->setObjectName(QStringLiteral("miSelectAll"));
  QAction *deselectAll = FpmDBObjects->addAction(QStringLiteral("Deselect All"));
  deselectAll->setObjectName(QStringLiteral("miDeselectAll"));
  // The list is read when the menu item is chosen, so the items keep working after
  // BuildObjectKindBoxes has replaced the boxes.
  connect(selectAll, &QAction::triggered, this, [this] {
    for (QCheckBox *box : FObjectKindBoxes)
      box->setChecked(true);
  });
  connect(deselectAll, &QAction::triggered, this, [this] {
    for (QCheckBox *box : FObjectKindBoxes)
      box->setChecked(false);
  });
  FgbDBObjects->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FgbDBObjects, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { FpmDBObjects->popup(FgbDBObjects->mapToGlobal(pos)); });
  // Must be a grid layout: BuildObjectKindBoxes casts the layout of this group box to one without
  // checking.
  new QGridLayout(FgbDBObjects);
  layout->addWidget(FgbDBObjects);
  layout->addStretch(1);
}

// Replaces all boxes with one for each object kind of the current database. Deleting a box also
// takes it out of the grid. SetDatabase sets FDatabase and FIsDBConnected before the call, and
// LoadFromDatabase sets the ticks after it; without a server or database the group stays empty.
void TfmBaseRegDBOptions::BuildObjectKindBoxes() {
  qDeleteAll(FObjectKindBoxes);
  FObjectKindBoxes.clear();
  auto *grid = static_cast<QGridLayout *>(FgbDBObjects->layout());
  TBaseServer *server = GetServerKind();
  if (!server || !FDatabase)
    return;
  QList<int> kinds;
  server->FillDBObjectTypes(FDatabase, kinds, !FIsDBConnected, true);
  // These two kinds get no box. SaveToDatabase collects the hidden kinds from the boxes, so a kind
  // left out here is not among those it collects.
  kinds.removeAll(63);
  kinds.removeAll(377);
  // Up to 7 kinds stay in one column. With 9 kinds split is 5: indexes 0 to 4 fill the first
  // column, and 5 to 8 become rows 0 to 3 of the second. With 8 the columns hold 4 each.
  const int count = int(kinds.size());
  // The second column starts at the larger half.
  const int split = count < 8 ? count : (count + 1) / 2;
  for (int i = 0; i < count; ++i) {
    const int kind = kinds.at(i);
    auto *box = new QCheckBox(server->GetObjectNames(kind));
    box->setObjectName(QStringLiteral("chObjKind%1").arg(kind));
    box->setProperty("Kind", kind);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box](const QPoint &pos) { FpmDBObjects->popup(box->mapToGlobal(pos)); });
    grid->addWidget(box, i < split ? i : i - split, i < split ? 0 : 1);
    FObjectKindBoxes.append(box);
  }
}

void TfmBaseRegDBOptions::BuildDirectoriesPage() {
  auto *layout = new QVBoxLayout(FtsDirectories);
  const struct {
    const char *name;
    const char *caption;
  } folders[] = {{"edMetaDir", "Default directory for &Extract Metadata"},
                 {"edExportDir", "Default directory for E&xport Data"},
                 {"edImportDir", "Default directory for &Import Data"},
                 {"edHTMLDir", "Default directory for &HTML Report"},
                 {"edReportDir", "Default directory for &Reports"},
                 {"edScriptDir", "Default directory for &Scripts"},
                 {"edBackupDir", "Default directory for Backups"}};
  for (const auto &f : folders) {
    auto *box = new TcxDirectoryEdit;
    box->setObjectName(QString::fromLatin1(f.name));
    // The label takes the name of its box with the first two letters changed, so edMetaDir gives
    // laMetaDir. The buddy is the inner edit, which is what receives the focus.
    QByteArray labelName = QByteArray(f.name);
    labelName.replace(0, 2, "la");
    layout->addWidget(
        BuddyLabel(labelName.constData(), QString::fromLatin1(f.caption), box->Edit()));
    layout->addWidget(box);
    FFolders.append(box);
  }
  layout->addStretch(1);
  // Reacts when editing ends rather than at each key, so a half-typed or briefly empty folder
  // raises no error.
  connect(edReportDir()->Edit(), &QLineEdit::editingFinished, this,
          &TfmBaseRegDBOptions::ReportDirEdited);
}

void TfmBaseRegDBOptions::BuildLogsPage() {
  auto *layout = new QVBoxLayout(FtsLogs);
  auto *gbMeta = new QGroupBox(QStringLiteral(" Metadata changes "));
  gbMeta->setObjectName(QStringLiteral("gbMetaLog"));
  auto *gbSQL = new QGroupBox(QStringLiteral(" SQL Editor "));
  gbSQL->setObjectName(QStringLiteral("gbSQLLog"));
  FchMetaLog = CheckBox("chMetaLog", QStringLiteral("Enable log of &metadata changes"));
  FedMetaLog = NewSaveEdit();
  FedMetaLog->setObjectName(QStringLiteral("edMetaLog"));
  FlaMetaLog = BuddyLabel("laMetaLog", QStringLiteral("Metadata log &file"), FedMetaLog->Edit());
  FchUnicodeMetaLog = CheckBox("chUnicodeMetaLog", QStringLiteral("In Unicode"), true);
  FchMetaLogSuccessOnly =
      CheckBox("chMetaLogSuccessOnly",
               QStringLiteral("Write only successfully executed SQL statements to log"));
  FchSQLLog = CheckBox("chSQLLog", QStringLiteral("Enable log of SQL Editor &queries"));
  FedSQLLog = NewSaveEdit();
  FedSQLLog->setObjectName(QStringLiteral("edSQLLog"));
  FlaSQLLog = BuddyLabel("laSQLLog", QStringLiteral("SQL Editor log fi&le"), FedSQLLog->Edit());
  FchUnicodeEditorLog = CheckBox("chUnicodeEditorLog", QStringLiteral("In Unicode"), true);
  for (TcxFilenameEdit *box : {FedMetaLog, FedSQLLog}) {
    box->SetDefaultExt(QStringLiteral("sql"));
    box->SetFilter(QStringLiteral("Script files (*.sql)|*.sql|All files (*.*)|*.*"));
  }
  auto *meta = new QVBoxLayout(gbMeta);
  meta->addWidget(FchMetaLog);
  meta->addWidget(FlaMetaLog);
  meta->addWidget(FedMetaLog);
  meta->addWidget(FchUnicodeMetaLog);
  meta->addWidget(FchMetaLogSuccessOnly);
  auto *sql = new QVBoxLayout(gbSQL);
  sql->addWidget(FchSQLLog);
  sql->addWidget(FlaSQLLog);
  sql->addWidget(FedSQLLog);
  sql->addWidget(FchUnicodeEditorLog);
  layout->addWidget(gbMeta);
  layout->addWidget(gbSQL);
  layout->addStretch(1);
  // Both boxes share one handler that sets the state of both groups, so it does not need to know
  // which box was toggled.
  for (QCheckBox *box : {FchMetaLog, FchSQLLog})
    connect(box, &QCheckBox::toggled, this, &TfmBaseRegDBOptions::UpdateLogControls);
}

void TfmBaseRegDBOptions::BuildTunnelPages() {
  FcbSSHTunneling =
      CheckBox("cbSSHTunneling", QStringLiteral("Connect through the Secure SHell (&SSH) tunnel"));
  FcbHTTPTunneling = CheckBox("cbHTTPTunneling", QStringLiteral("Connect through the HTTP tunnel"));
  FfrmConnectSSH = CreateFrame<TConnectSSHFrame>();
  FfrmConnectHTTP = CreateFrame<TConnectHTTPFrame>();
  auto *ssh = new QVBoxLayout(FtsSSHTunneling);
  ssh->addWidget(Note("laSSHNote",
                      QStringLiteral("Note: You cannot connect through the SSH tunnel and the HTTP "
                                     "tunnel simultaneously. The HTTP tunnel will be disabled when "
                                     "you select the SSH tunnel. \nSSL connections are not "
                                     "available when SSH tunnel is enabled.")));
  ssh->addSpacing(6);
  ssh->addWidget(FcbSSHTunneling);
  ssh->addWidget(FfrmConnectSSH);
  ssh->addStretch(1);
  auto *http = new QVBoxLayout(FtsHTTPTunneling);
  http->addWidget(Note(
      "laHTTPNote", QStringLiteral("Note: You cannot connect through the HTTP tunnel and the SSH "
                                   "tunnel simultaneously. The SSH tunnel is disabled when you "
                                   "select the HTTP tunnel.")));
  http->addWidget(Note("laHTTPAttention",
                       QStringLiteral("Attention: Transactions are not supported with HTTP "
                                      "tunneling enabled. \nVantixProxy.php is available in the "
                                      "application installation directory.")));
  http->addSpacing(6);
  http->addWidget(FcbHTTPTunneling);
  http->addWidget(FfrmConnectHTTP);
  http->addStretch(1);
  // A change of the box, not only a click: assistive technology toggles it.
  connect(FcbSSHTunneling, &QCheckBox::toggled, this,
          [this] { ApplyTunnelBoxes(FcbSSHTunneling); });
  connect(FcbHTTPTunneling, &QCheckBox::toggled, this,
          [this] { ApplyTunnelBoxes(FcbHTTPTunneling); });
  // A change inside a tunnel frame affects readiness only. The alias follows the host, port,
  // connection type and database name, so it needs no update here.
  FfrmConnectSSH->OnChange = [this](QObject *) { UpdateButtons(); };
  FfrmConnectHTTP->OnChange = [this](QObject *) { UpdateButtons(); };
}

void TfmBaseRegDBOptions::BuildDataPage() {
  auto *layout = new QVBoxLayout(FtsGridDataOptions);
  layout->addWidget(Note("laDataNote", QStringLiteral("Note: Changes of these options do not "
                                                      "influence the way data are viewed in "
                                                      "currently opened windows.")));
  auto *gbLimit =
      new QGroupBox(QStringLiteral(" Default limit options in table and view editors "));
  gbLimit->setObjectName(QStringLiteral("gbLimit"));
  FraSelectAll = Radio("raSelectAll", QStringLiteral("Select all records from a table"));
  FraSelectLimited = Radio("raSelectLimited", QStringLiteral("Select only"));
  // Set before the toggled handlers are connected further down, so this starting state does not
  // run UpdateDataOptions while the page is still being built.
  FraSelectAll->setChecked(true);
  // Values are held within the range: a stored limit of 0 is shown as 1 and is saved as 1.
  FedLimit = SpinBox("edLimit", 1, INT_MAX, 1000);
  FlaRecords = new QLabel(QStringLiteral("records"));
  FlaRecords->setObjectName(QStringLiteral("laRecords"));
  // Radio buttons with the same parent exclude each other. Each set sits in a group box of its
  // own, so choosing a limit does not undo the grid mode or the record count mode.
  auto *limit = new QGridLayout(gbLimit);
  limit->addWidget(FraSelectAll, 0, 0, 1, 3);
  limit->addWidget(FraSelectLimited, 1, 0);
  limit->addWidget(FedLimit, 1, 1);
  limit->addWidget(FlaRecords, 1, 2);
  limit->setColumnStretch(3, 1);
  layout->addWidget(gbLimit);

  auto *gbAdvanced = new QGroupBox(QStringLiteral(" Advanced "));
  gbAdvanced->setObjectName(QStringLiteral("gbAdvanced"));
  FchSharedConnection = CheckBox(
      "chSharedConnection", QStringLiteral("Use separate connections for each data view within a "
                                           "database *"));
  FchClientSort =
      CheckBox("chClientSort", QStringLiteral("Perform data sorting on client in data view"));
  FchClientFilter =
      CheckBox("chClientFilter", QStringLiteral("Perform data filtration on client in data view"));
  FchAsyncExecution =
      CheckBox("chAsyncExecution", QStringLiteral("Asynchronous query execution *"));
  FcbUseTransactions = CheckBox("cbUseTransactions", QStringLiteral("Use transactions"));
  auto *advanced = new QVBoxLayout(gbAdvanced);
  advanced->setSpacing(4);
  for (QCheckBox *box :
       {FchSharedConnection, FchClientSort, FchClientFilter, FchAsyncExecution, FcbUseTransactions})
    advanced->addWidget(box);
  layout->addWidget(gbAdvanced);

  auto *gbGridMode = new QGroupBox(QStringLiteral(" Default Grid Mode "));
  gbGridMode->setObjectName(QStringLiteral("gbGridMode"));
  FrbLoadVisibleRecords = Radio("rbLoadVisibleRecords", QStringLiteral("Load visible records"));
  FrbLoadAllRecords = Radio("rbLoadAllRecords", QStringLiteral("Load all records"));
  FrbLoadAllRecords->setChecked(true);
  FedSwitchToGridModeRecs = SpinBox("edSwitchToGridModeRecs", 1, INT_MAX, 1000);
  auto *gridMode = new QGridLayout(gbGridMode);
  gridMode->addWidget(FrbLoadVisibleRecords, 0, 0);
  gridMode->addWidget(FrbLoadAllRecords, 0, 1);
  gridMode->addWidget(BuddyLabel("laSwitchToGridModeRecs",
                                 QStringLiteral("Load visible rows mode if records more than"),
                                 FedSwitchToGridModeRecs),
                      1, 0);
  gridMode->addWidget(FedSwitchToGridModeRecs, 1, 1);
  layout->addWidget(gbGridMode);

  // Kept for servers that count records; their values pass through.
  FgbRecordsCount = new QGroupBox(QStringLiteral(" Default records count retrieving mode"));
  FgbRecordsCount->setObjectName(QStringLiteral("gbRecordsCount"));
  FrbCountAlways = Radio("rbCountAlways", QStringLiteral("Always retrieve"));
  FrbCountNever = Radio("rbCountNever", QStringLiteral("Never retrieve"));
  FrbCountSometimes = Radio("rbCountSometimes", QStringLiteral("Retrieve for quick queries"));
  FedQuickQueryLatency = SpinBox("edQuickQueryLatency", 10, 100000, 800);
  FedQuickQueryLatency->setSingleStep(10);
  FedQuickQueryLatency->setSuffix(QStringLiteral(" msec"));
  auto *count = new QVBoxLayout(FgbRecordsCount);
  count->addWidget(FrbCountAlways);
  count->addWidget(FrbCountNever);
  count->addWidget(FrbCountSometimes);
  count->addWidget(BuddyLabel("laQuickQueryLatency", QStringLiteral("Quick query latency"),
                              FedQuickQueryLatency));
  count->addWidget(FedQuickQueryLatency);
  layout->addWidget(FgbRecordsCount);
  FchTreeBySchemas = CheckBox("chTreeBySchemas", QStringLiteral("Schema-organized database tree"));
  // Hidden, but still loaded and saved, so the stored value survives an edit.
  FchTreeBySchemas->hide();
  layout->addWidget(FchTreeBySchemas);
  layout->addStretch(1);

  for (QRadioButton *button : {FraSelectAll, FraSelectLimited})
    connect(button, &QRadioButton::toggled, this, &TfmBaseRegDBOptions::UpdateDataOptions);
  // Switching separate connections on or off sets asynchronous execution to the same state; the
  // user can then clear it while separate connections stay on. Code that sets both boxes has to
  // set this one first, or the asynchronous value is overwritten.
  connect(FchSharedConnection, &QCheckBox::toggled, this, [this](bool on) {
    FchAsyncExecution->setChecked(on);
    UpdateDataOptions();
  });
  // Only toggles of the enabled box count as the wanted state. UpdateDataOptions clears the box
  // after disabling it, and that forced change must not replace the remembered value.
  connect(FcbUseTransactions, &QCheckBox::toggled, this, [this](bool on) {
    if (FcbUseTransactions->isEnabled())
      FUseTransactionsRemembered = on;
  });
}

// --- Creation and the registration ------------------------------------------------

void TfmBaseRegDBOptions::FormCreate() {
  // The working copy comes first, because SetDatabase and the save functions use it without a
  // check. The support flags follow ahead of ApplyTunnelBoxes, whose UpdateDataOptions reads
  // FIsHTTPSupported.
  FStoreDatabase = CreateDatabaseObject();
  const TTunnelSupport support = DatabaseTunnelSupport();
  FIsHTTPSupported = support.HTTP && !TunnelsDisabled();
  FIsSSHSupported = support.SSH && !TunnelsDisabled();
  if (FIsSSHSupported)
    FfrmConnectSSH->LoadSettings();
  if (FIsHTTPSupported)
    FfrmConnectHTTP->LoadSettings();
  FtsSSHTunneling->SetTabVisible(FIsSSHSupported);
  FtsHTTPTunneling->SetTabVisible(FIsHTTPSupported);
  ApplyTunnelBoxes(nullptr);
  TfmDialogTree::FormCreate();
  // The list must be filled before a registration is loaded, since loading looks up the charset by
  // its caption.
  FillCharsets();
  GetConnectFrame()->LoadSettings();
  // Connected after LoadSettings, so filling in defaults cannot be taken for a change by the user.
  GetConnectFrame()->OnChange = [this](QObject *) { ConnectionChanged(); };
  FfmLoadConnectInfo->Load();
  UpdateDataOptions();
  UpdateLogControls();
}

// The button text changes only when edit mode is switched on; switching it off does not bring the
// earlier text back.
void TfmBaseRegDBOptions::SetEditMode(bool value) {
  FEditMode = value;
  if (value)
    OkCancel()->buOK()->setText(GetMessageString(QStringLiteral("sOK"), QStringLiteral("OK")));
}

// Makes a registration the one being edited. The same pointer again is ignored, so settings
// changed outside in the meantime are not read a second time. A null pointer clears FDatabase and
// leaves the controls and the working copy as they are.
void TfmBaseRegDBOptions::SetDatabase(TManagerDatabase *database) {
  if (database == FDatabase)
    return;
  FDatabase = database;
  if (!database)
    return;
  FStoreDatabase->AssignProperties(database);
  // Taken once at this point; the later decisions about reconnecting and refreshing rest on this
  // value, not on the state at closing.
  FIsDBConnected = database->Active();
  BuildObjectKindBoxes();
  // While FLoading is set, ConnectionChanged leaves the alias alone; otherwise the host and name
  // being filled in could replace the alias of the registration. The old value is put back so that
  // nested loads work.
  const bool was = FLoading;
  FLoading = true;
  LoadFromDatabase(database);
  FLoading = was;
  // Comes after the load, so that later changes are followed from the loaded connection and not
  // from the empty controls.
  FAlias.Reset(GetConnectFrame()->Host(), GetConnectFrame()->Port(), ConnectionType(),
               FcbDBName->currentText().trimmed());
  UpdateButtons();
}

void TfmBaseRegDBOptions::FillCharsets() {
  FcbCharset->clear();
  // Each item's index is the number of its TDatabaseFontCharset value, and the list size sets the
  // end of the range.
  for (int i = 0; i < FontCharsetNames().size(); ++i)
    FcbCharset->addItem(FontCharsetCaption(TDatabaseFontCharset(i)));
  FcbCharset->setCurrentIndex(0);
}

// SSH is asked first, so it wins if both boxes are ticked. A box counts only when its tunnel is
// supported and the box is enabled; otherwise the connection is direct.
TDBConnectionType TfmBaseRegDBOptions::ConnectionType() const {
  if (FIsSSHSupported && FcbSSHTunneling->isEnabled() && FcbSSHTunneling->isChecked())
    return dbctSSH;
  if (FIsHTTPSupported && FcbHTTPTunneling->isEnabled() && FcbHTTPTunneling->isChecked())
    return dbctHTTP;
  return dbctDirect;
}

// Makes the alias from host, port and database name; the connection type has no influence. Unlike
// the global function of the same name, it is not given the list of registered databases.
QString TfmBaseRegDBOptions::MakeDefaultAlias(const QString &host, const QString &port,
                                              TDBConnectionType, const QString &dbName) const {
  return MakeTemplateAlias(host, port, dbName);
}

// Fills every page from the given registration, which is FDatabase or, through LoadConnectInfo,
// another one. It does not set FLoading itself: callers do so around the call. Several settings
// have handlers that change other controls, so the order of the steps below counts.
void TfmBaseRegDBOptions::LoadFromDatabase(TManagerDatabase *database) {
  GetConnectFrame()->Load(database);
  FcbDBName->setEditText(database->Name());
  FedAlias->setText(database->Alias());
  // findText gives -1 for a caption that is not in the list, which leaves the box without a
  // selection.
  FcbCharset->setCurrentIndex(FcbCharset->findText(FontCharsetCaption(database->DBFontCharset())));
  FchLoginPrompt->setChecked(database->LoginPrompt());
  FchAutoConnect->setChecked(database->AutoConnect());
  FchRefreshOnConnect->setChecked(database->RefreshOnConnect());
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(database); ssh && FIsSSHSupported) {
    {
      // Keeps the toggle from running ApplyTunnelBoxes while only one tunnel is loaded. The call
      // with nullptr below settles both boxes and frames at once.
      const QSignalBlocker loading(FcbSSHTunneling);
      FcbSSHTunneling->setChecked(ssh->SSHEnabled());
    }
    FfrmConnectSSH->Load(ssh);
  }
  if (auto *http = dynamic_cast<IHttpTunnel *>(database); http && FIsHTTPSupported) {
    {
      const QSignalBlocker loading(FcbHTTPTunneling);
      FcbHTTPTunneling->setChecked(http->HttpProxyEnable());
    }
    FfrmConnectHTTP->Load(http);
  }
  ApplyTunnelBoxes(nullptr);
  for (int i = 0; i < FFolders.size(); ++i)
    FFolders.at(i)->SetText(RegValue(database, FolderProperties[i]).toString());
  // The starting point for ReportDirEdited, which goes back to this folder when the field is left
  // empty.
  FStoredReportDir = database->ReportDir();
  FchMetaLog->setChecked(RegValue(database, "MetaLog").toBool());
  FchUnicodeMetaLog->setChecked(RegValue(database, "MetaLogIsUnicode").toBool());
  FedMetaLog->SetText(database->MetaLogFile());
  FchSQLLog->setChecked(RegValue(database, "SQLLog").toBool());
  FchUnicodeEditorLog->setChecked(RegValue(database, "SQLLogIsUnicode").toBool());
  FedSQLLog->SetText(RegValue(database, "SQLLogFile").toString());
  UpdateLogControls();
  FScriptDirChanged = false;
  // The registration stores the kinds that are hidden while the boxes show those that are visible,
  // so a box is ticked when its number is missing from the list. With kind 5 in the list, the box
  // for 5 is cleared.
  const QStringList hidden = HiddenObjectKinds(RegValue(database, "TreeHiddenObjs").toString());
  for (QCheckBox *box : FObjectKindBoxes)
    box->setChecked(!hidden.contains(QString::number(box->property("Kind").toInt())));
  // A registration that asks for its login shows no stored password.
  if (database->LoginPrompt()) {
    FfrmConnectSSH->SetSSHPassword(QString());
    GetConnectFrame()->SetPassword(QString());
  }
  // The registration holds the opposite of both boxes: SQLFilter true means filtering is not done
  // on the client. They are set before the record limit, because choosing a limit clears and
  // disables them.
  FchClientFilter->setChecked(!RegValue(database, "SQLFilter").toBool());
  FchClientSort->setChecked(!RegValue(database, "SQLSort").toBool());
  (RegValue(database, "SelectAll").toBool() ? FraSelectAll : FraSelectLimited)->setChecked(true);
  FedLimit->setValue(RegValue(database, "LimitRecords").toInt());
  (RegValue(database, "LoadAllRowsMode").toBool() ? FrbLoadAllRecords : FrbLoadVisibleRecords)
      ->setChecked(true);
  // The box offers separate connections, so it is the reverse of SharedConnection. It goes before
  // AsyncQueryExecution because its toggle handler copies its own state to the asynchronous box;
  // the next line then sets the stored value.
  FchSharedConnection->setChecked(!RegValue(database, "SharedConnection").toBool());
  FchAsyncExecution->setChecked(RegValue(database, "AsyncQueryExecution").toBool());
  FedSwitchToGridModeRecs->setValue(RegValue(database, "SwitchToGridModeRecs").toInt());
  // A stored number that matches neither case falls to the default, which is never counting.
  switch (RegValue(database, "GetRecordsCountMode").toInt()) {
  case grcAlways:
    FrbCountAlways->setChecked(true);
    break;
  case grcSometimes:
    FrbCountSometimes->setChecked(true);
    break;
  default:
    FrbCountNever->setChecked(true);
  }
  FedQuickQueryLatency->setValue(RegValue(database, "QuickQueryLatency").toInt());
  FchTreeBySchemas->setChecked(RegValue(database, "TreeBySchemas").toBool());
  UpdateDataOptions();
}

// Writes all pages into the given registration, which in this dialog is the working copy. It runs
// at each test and each listing as well as at closing, so repeated calls must give the same
// result. Names, folders and log files are trimmed on the way.
void TfmBaseRegDBOptions::SaveToDatabase(TManagerDatabase *database) {
  GetConnectFrame()->Save(database);
  database->SetName(FcbDBName->currentText().trimmed());
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  // The registered databases, when the server kind has a repository, and the registration being
  // edited go along with the typed alias, so the saved alias may differ from the text in the
  // field.
  database->SetAlias(
      MakeSavedAlias(FedAlias->text(), repository ? repository->Databases() : nullptr, FDatabase));
  SetRegValue(database, "DBFontCharset", int(FontCharsetByCaption(FcbCharset->currentText())));
  database->SetLoginPrompt(FchLoginPrompt->isChecked());
  SetRegValue(database, "AutoConnect", FchAutoConnect->isChecked());
  // Settings of an unsupported tunnel are not written, so the copy keeps what it took from the
  // registration.
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(database); ssh && FIsSSHSupported) {
    ssh->SetSSHEnabled(FcbSSHTunneling->isChecked());
    FfrmConnectSSH->Save(ssh);
  }
  if (auto *http = dynamic_cast<IHttpTunnel *>(database); http && FIsHTTPSupported) {
    http->SetHttpProxyEnable(FcbHTTPTunneling->isChecked());
    FfrmConnectHTTP->Save(http);
  }
  for (int i = 0; i < FFolders.size(); ++i) {
    const QString folder = FFolders.at(i)->Text().trimmed();
    // Compared before the new folder is written, since afterwards the two would be equal. The flag
    // is only raised here, not cleared, so a change already stored by a connection test still
    // counts when the dialog closes.
    if (QLatin1String(FolderProperties[i]) == QLatin1String("ScriptDir") &&
        folder != RegValue(database, "ScriptDir").toString())
      FScriptDirChanged = true;
    SetRegValue(database, FolderProperties[i], folder);
  }
  SetRegValue(database, "MetaLog", FchMetaLog->isChecked());
  SetRegValue(database, "MetaLogIsUnicode", FchUnicodeMetaLog->isChecked());
  SetRegValue(database, "MetaLogFile", FedMetaLog->Text().trimmed());
  SetRegValue(database, "SQLLog", FchSQLLog->isChecked());
  SetRegValue(database, "SQLLogIsUnicode", FchUnicodeEditorLog->isChecked());
  SetRegValue(database, "SQLLogFile", FedSQLLog->Text().trimmed());
  // Has to precede the write of RefreshOnConnect: the function takes the old value from the copy
  // and the new one from the box.
  SetRegValue(database, "AskedNotToRefreshOnConnect",
              KeepAskedNotToRefresh(RegValue(database, "AskedNotToRefreshOnConnect").toBool(),
                                    database->RefreshOnConnect(),
                                    FchRefreshOnConnect->isChecked()));
  SetRegValue(database, "RefreshOnConnect", FchRefreshOnConnect->isChecked());
  // Collects the numbers of the cleared boxes, the reverse of what LoadFromDatabase does.
  QStringList hidden;
  for (QCheckBox *box : FObjectKindBoxes)
    if (!box->isChecked())
      hidden.append(QString::number(box->property("Kind").toInt()));
  SetRegValue(database, "TreeHiddenObjs", JoinHiddenObjectKinds(hidden));
  // A disabled box counts as cleared, which gives true for SQLFilter and SQLSort. With a record
  // limit chosen both boxes are disabled, so filtering and sorting are stored as work for the
  // server.
  SetRegValue(database, "SQLFilter",
              !(FchClientFilter->isEnabled() && FchClientFilter->isChecked()));
  SetRegValue(database, "SQLSort", !(FchClientSort->isEnabled() && FchClientSort->isChecked()));
  SetRegValue(database, "SelectAll", FraSelectAll->isChecked());
  SetRegValue(database, "LimitRecords", FedLimit->value());
  SetRegValue(database, "LoadAllRowsMode", FrbLoadAllRecords->isChecked());
  SetRegValue(database, "SharedConnection", !FchSharedConnection->isChecked());
  SetRegValue(database, "AsyncQueryExecution", FchAsyncExecution->isChecked());
  SetRegValue(database, "SwitchToGridModeRecs", FedSwitchToGridModeRecs->value());
  SetRegValue(database, "GetRecordsCountMode",
              int(FrbCountAlways->isChecked()      ? grcAlways
                  : FrbCountSometimes->isChecked() ? grcSometimes
                                                   : grcNever));
  SetRegValue(database, "QuickQueryLatency", FedQuickQueryLatency->value());
  SetRegValue(database, "TreeBySchemas", FchTreeBySchemas->isChecked());
  // Stands at the end on purpose: the connection frame and the SSH frame have written their
  // passwords above, and a registration that asks for its login must not keep them. Moved further
  // up, this would be undone by those saves.
  if (database->LoginPrompt()) {
    database->SetPassword(QString());
    if (auto *ssh = dynamic_cast<ISSHTunnel *>(database))
      ssh->SetSSHPassword(QString());
  }
}

namespace {

// The passwords a registration that asks for its login holds in memory: the
// ones typed at its connect, which the dialog neither shows nor keeps.
struct TTypedPasswords {
  QString Password;
  QString SSHPassword;
};

// For a database without the SSH interface the second password is empty, and SetTypedPasswords
// skips it for such a database.
TTypedPasswords TypedPasswordsOf(TManagerDatabase *database) {
  auto *ssh = dynamic_cast<ISSHTunnel *>(database);
  return {database->Password(), ssh ? ssh->SSHPassword() : QString()};
}

void SetTypedPasswords(TManagerDatabase *database, const TTypedPasswords &passwords) {
  database->SetPassword(passwords.Password);
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(database))
    ssh->SetSSHPassword(passwords.SSHPassword);
}

// False when either pointer is null, so callers may go on to LoginPrompt-dependent steps without
// testing both themselves.
bool AsksForLogin(TManagerDatabase *a, TManagerDatabase *b) {
  return a && b && a->LoginPrompt() && b->LoginPrompt();
}

} // namespace

// Compares the connection settings of a, the registration, with those of b, the working copy. When
// both ask for their login, b is given a's passwords for the comparison and gets its own back
// afterwards. With a password typed at connect in a and none in b, the two then count as equal if
// nothing else differs.
bool TfmBaseRegDBOptions::ConnectionInfoChanged(TManagerDatabase *a, TManagerDatabase *b) {
  if (!AsksForLogin(a, b))
    return !IsSameConnectionInfo(a, b);
  // The dialog keeps no password of a registration that asks for its login:
  // the ones typed at its connect are no change of its settings.
  const TTypedPasswords kept = TypedPasswordsOf(b);
  SetTypedPasswords(b, TypedPasswordsOf(a));
  const bool changed = !IsSameConnectionInfo(a, b);
  SetTypedPasswords(b, kept);
  return changed;
}

bool TfmBaseRegDBOptions::HiddenObjectsChanged(TManagerDatabase *a, TManagerDatabase *b) {
  return HiddenObjectsDiffer(RegValue(a, "TreeHiddenObjs").toString(),
                             RegValue(b, "TreeHiddenObjs").toString());
}

// Does nothing for a database of another class, which leaves the host as it was passed in.
void TfmBaseRegDBOptions::PrepareHost(THost *host, TManagerDatabase *database) {
  if (auto *source = qobject_cast<TServObjDatabase *>(database))
    source->PrepareHostInfo(host);
}

// --- Controls that depend on each other --------------------------------------------

void TfmBaseRegDBOptions::ApplyTunnelBoxes(QCheckBox *clicked) {
  ::ApplyTunnelBoxes(clicked, FcbSSHTunneling, FfrmConnectSSH, FcbHTTPTunneling, FfrmConnectHTTP);
  // The HTTP box takes part in deciding whether transactions can be used, so the data page is
  // brought up to date with each tunnel change.
  UpdateDataOptions();
  // A null box means the state was set by code, during creation or a load; the alias is to follow
  // only when a box was toggled.
  if (clicked)
    ConnectionChanged();
}

void TfmBaseRegDBOptions::UpdateDataOptions() {
  const bool separate = FchSharedConnection->isChecked();
  FchAsyncExecution->setEnabled(separate);
  // "Use transactions" needs separate connections and no HTTP tunnel; it gets
  // its state back when it is enabled again.
  const bool transactions = separate && !(FIsHTTPSupported && FcbHTTPTunneling->isChecked());
  // FUseTransactionsDisabled makes each change of state act once. If the box is ticked and
  // separate connections are switched off, true is remembered and the box is disabled and cleared;
  // switched on again, it gets its tick back. Without the flag a second call while disabled would
  // remember the cleared box. Disabling comes before clearing, so that the toggle handler ignores
  // the change.
  if (!transactions && !FUseTransactionsDisabled) {
    FUseTransactionsRemembered = FcbUseTransactions->isChecked();
    FUseTransactionsDisabled = true;
    FcbUseTransactions->setEnabled(false);
    FcbUseTransactions->setChecked(false);
  } else if (transactions && FUseTransactionsDisabled) {
    FUseTransactionsDisabled = false;
    FcbUseTransactions->setEnabled(true);
    FcbUseTransactions->setChecked(FUseTransactionsRemembered);
  }
  // With a record limit, sorting and filtering on the client are switched off and cleared. Unlike
  // the transactions box, these two do not get their ticks back when all records are selected
  // again.
  const bool limited = FraSelectLimited->isChecked();
  FedLimit->setEnabled(limited);
  FlaRecords->setEnabled(limited);
  for (QCheckBox *box : {FchClientSort, FchClientFilter}) {
    box->setEnabled(!limited);
    if (limited)
      box->setChecked(false);
  }
}

// While the box is disabled the value goes only into the remembered state and shows once the box
// is enabled. Ticking the box directly would show transactions in a state that does not allow
// them.
void TfmBaseRegDBOptions::LoadUseTransactions(bool value) {
  if (FUseTransactionsDisabled)
    FUseTransactionsRemembered = value;
  else
    FcbUseTransactions->setChecked(value);
}

// Disabled fields keep their text, so switching a log off and on again does not lose the file
// name.
void TfmBaseRegDBOptions::UpdateLogControls() {
  const bool meta = FchMetaLog->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{FedMetaLog, FlaMetaLog, FchUnicodeMetaLog,
                                                     FchMetaLogSuccessOnly})
    w->setEnabled(meta);
  const bool sql = FchSQLLog->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{FedSQLLog, FlaSQLLog, FchUnicodeEditorLog})
    w->setEnabled(sql);
}

void TfmBaseRegDBOptions::ConnectionChanged() {
  // During a load the alias of the registration stands as it is. Otherwise Follow gets the current
  // alias and connection and returns the alias to show. The text is set only when it differs,
  // because setText moves the cursor and drops the undo history even for equal text.
  if (!FLoading) {
    const QString alias =
        FAlias.Follow(FedAlias->text(), GetConnectFrame()->Host(), GetConnectFrame()->Port(),
                      ConnectionType(), FcbDBName->currentText().trimmed());
    if (alias != FedAlias->text())
      FedAlias->setText(alias);
  }
  UpdateButtons();
}

// Refuses an empty folder and puts the last accepted one back. For a new folder the previous one
// is noted as ReportLastDir in the working copy: starting from A, entering B and then C leaves B
// there. Leaving the field without a change does nothing.
void TfmBaseRegDBOptions::ReportDirEdited() {
  const QString folder = edReportDir()->Text().trimmed();
  if (folder.isEmpty()) {
    ShowErrorMessage(GetMessageString(QStringLiteral("sDirEmptyError"),
                                      QStringLiteral("Reports directory should be specified!")));
    edReportDir()->SetText(FStoredReportDir);
    return;
  }
  if (folder != FStoredReportDir && FStoreDatabase) {
    SetRegValue(FStoreDatabase.get(), "ReportLastDir", FStoredReportDir);
    FStoredReportDir = folder;
  }
}

// --- Buttons ---------------------------------------------------------------------

bool TfmBaseRegDBOptions::IsConnectionReady() const {
  // The alias is not asked for here, so a connection can be tested before the registration has
  // one. Each ticked and supported tunnel adds the condition that its frame is ready.
  if (FcbDBName->currentText().trimmed().isEmpty() || !GetConnectFrame()->IsReady())
    return false;
  if (FIsSSHSupported && FcbSSHTunneling->isChecked() && !FfrmConnectSSH->IsReady())
    return false;
  if (FIsHTTPSupported && FcbHTTPTunneling->isChecked() && !FfrmConnectHTTP->IsReady())
    return false;
  return true;
}

// Testing needs a ready connection, OK needs an alias of more than blanks as well. done relies on
// the state of the OK button set here.
void TfmBaseRegDBOptions::UpdateButtons() {
  const bool ready = IsConnectionReady();
  FaTestConnect->setEnabled(ready);
  OkCancel()->buOK()->setEnabled(ready && !FedAlias->text().trimmed().isEmpty());
}

void TfmBaseRegDBOptions::TestConnect() {
  if (!IsConnectionReady())
    return;
  // The current input goes into the working copy, and the connection is made with a second object
  // filled from it. The registration being edited, which may be connected, takes no part in the
  // test.
  SaveToDatabase(FStoreDatabase.get());
  std::shared_ptr<TManagerDatabase> copy;
  try {
    copy = CreateDatabaseObject();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return;
  }
  copy->AssignProperties(FStoreDatabase.get());
  std::exception_ptr error;
  // False ends the test without a message from here. After true, error tells a failed connection
  // from a successful one.
  if (!TestConnectionOfCopy(this, copy, error, FStoreDatabase.get()))
    return;
  if (error)
    ShowConnectionError(error, copy.get(), nullptr);
  else
    ShowConnectedMessage();
}

// Reads the names with the settings as they are typed now, not as they were registered. If the
// listing does not succeed, the old entries stay in the box.
void TfmBaseRegDBOptions::FillDatabaseNames() {
  SaveToDatabase(FStoreDatabase.get());
  QList<TMetaDatabase *> tries;
  FillDatabasesToTry(tries);
  QStringList names;
  if (!ListServerDatabases(this, FStoreDatabase.get(), tries, names))
    return;
  names.sort(Qt::CaseInsensitive);
  // Clearing the box empties its edit text, and adding to an empty box selects the first entry.
  // The typed name is therefore kept aside and set again as the last step; otherwise opening the
  // list would change the chosen database.
  const QString text = FcbDBName->currentText();
  FcbDBName->clear();
  FcbDBName->addItems(names);
  FcbDBName->setEditText(text);
}

// Takes over the settings of another registration on all pages, not just the connection, because
// it uses the same load as SetDatabase. The alias is then made anew, since the loaded one belongs
// to the other registration. FDatabase and the working copy are not changed until the next save.
void TfmBaseRegDBOptions::LoadConnectInfo(TManagerDatabase *database) {
  if (!database)
    return;
  const bool was = FLoading;
  FLoading = true;
  LoadFromDatabase(database);
  FLoading = was;
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  FedAlias->setText(::MakeDefaultAlias(GetConnectFrame()->Host(), GetConnectFrame()->Port(),
                                       FcbDBName->currentText().trimmed(),
                                       repository ? repository->Databases() : nullptr));
  // Makes the connection just loaded the new starting point for following, as SetDatabase does.
  FAlias.Reset(GetConnectFrame()->Host(), GetConnectFrame()->Port(), ConnectionType(),
               FcbDBName->currentText().trimmed());
  UpdateButtons();
}

// --- Closing ---------------------------------------------------------------------

bool TfmBaseRegDBOptions::TestLogFileOf(TcxFilenameEdit *box, const char *ident,
                                        const char *templ) {
  // On failure the user is led to the field: its page is shown and the text selected before the
  // message appears. The reason given by TestLogFile takes the place of %s in the message.
  QString error;
  if (TestLogFile(box->Text().trimmed(), error))
    return true;
  SelectPage(FtsLogs);
  box->Edit()->setFocus();
  box->Edit()->selectAll();
  ShowErrorMessage(
      GetMessageStringFmt(QString::fromLatin1(ident), QString::fromLatin1(templ), {error}));
  return false;
}

// Tests only logs that are switched on and have a file name, so an empty name does not keep the
// dialog open. The first failure ends the check, which means one message at a time.
bool TfmBaseRegDBOptions::ValidateLogFiles() {
  if (FchMetaLog->isChecked() && !FedMetaLog->Text().trimmed().isEmpty() &&
      !TestLogFileOf(FedMetaLog, "sMetadataLogFileOpenErrorFmt",
                     "Metadata log file open error:\r\n%s"))
    return false;
  if (FchSQLLog->isChecked() && !FedSQLLog->Text().trimmed().isEmpty() &&
      !TestLogFileOf(FedSQLLog, "sSQLLogFileOpenErrorFmt", "SQL Editor log file open error:\r\n%s"))
    return false;
  return true;
}

// Decides whether OK may close the dialog and works out what must follow. The flags are cleared
// first, because an earlier attempt that was turned down may have set them. The log files are
// tested before the save, and the comparison comes after it since it reads the working copy. Only
// a registration that was connected when it was loaded can need a reconnect or a refresh.
bool TfmBaseRegDBOptions::CloseQuery() {
  FNeedReconnect = false;
  FNeedRefresh = false;
  if (FDatabase && FDatabase->IsDatabaseLockedOutside()) {
    ShowInfoMessage(GetMessageStringFmt(
        QStringLiteral("sDBChangingLockedFmt"),
        QStringLiteral("Registered database '%s' is used or edited\r\nin another Vantix "
                       "application and cannot be changed.\r\nTo save the database properties you "
                       "should disconnect from this database\r\nor cancel editing of the database "
                       "properties in all other Vantix applications."),
        {FDatabase->Alias()}));
    return false;
  }
  if (!ValidateLogFiles())
    return false;
  SaveToDatabase(FStoreDatabase.get());
  if (FDatabase && FIsDBConnected) {
    FNeedReconnect = ConnectionInfoChanged(FDatabase, FStoreDatabase.get());
    FNeedRefresh = HiddenObjectsChanged(FDatabase, FStoreDatabase.get());
    // Answering No keeps the dialog open with the input intact; it does not save without
    // reconnecting.
    if (FNeedReconnect &&
        !ConfirmYesNo(GetMessageString(
            QStringLiteral("sConnectionInfoChanged"),
            QStringLiteral("The database connection info has been changed.\r\nTo apply changes "
                           "you need to reconnect to the database.\r\n\r\nDo you wish to save "
                           "changes and reconnect to the database now?"))))
      return false;
  }
  return true;
}

// OK goes through only if the button is enabled and CloseQuery agrees; returning early leaves the
// dialog open. The lists of recent values are saved after that, so refused input does not get into
// them. Other results skip all of this.
void TfmBaseRegDBOptions::done(int result) {
  if (result == mrOk) {
    if (!OkCancel()->buOK()->isEnabled() || !CloseQuery())
      return;
    GetConnectFrame()->SaveSettings();
    // A recent list takes what the registration uses, not the page of a
    // tunnel it does not use.
    if (FIsSSHSupported && FcbSSHTunneling->isChecked())
      FfrmConnectSSH->SaveSettings();
    if (FIsHTTPSupported && FcbHTTPTunneling->isChecked())
      FfrmConnectHTTP->SaveSettings();
    // For a connected database a new script folder is written into the registration and reported
    // at once, ahead of the copying that RunOptionsDialog does for the other settings.
    if (FScriptDirChanged && FIsDBConnected && FDatabase) {
      const QString folder = RegValue(FStoreDatabase.get(), "ScriptDir").toString();
      SetRegValue(FDatabase, "ScriptDir", folder);
      if (RegistrationOptionsHooks().ScriptDirChanged)
        RegistrationOptionsHooks().ScriptDirChanged(FDatabase, folder);
    }
  }
  TfmDialogTree::done(result);
}

// Runs the dialog for one registration and reports through the two references what the caller has
// to do afterwards. Apart from the script folder, the results stay in the working copy; moving
// them into the registration is left to RunOptionsDialog.
bool TfmBaseRegDBOptions::Execute(TManagerDatabase *database, bool editMode, bool &needRefresh,
                                  bool &needReopen) {
  AfterConstruction();
  SetEditMode(editMode);
  SetDatabase(database);
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  // A registration without an alias, as a new one can be, gets a default one; an existing alias is
  // kept.
  if (database->Alias().isEmpty())
    FedAlias->setText(::MakeDefaultAlias(GetConnectFrame()->Host(), GetConnectFrame()->Port(),
                                         FcbDBName->currentText().trimmed(),
                                         repository ? repository->Databases() : nullptr));
  // The lock spans the whole run of the dialog and is released on both ways out, by a normal
  // return and by an exception, which is passed on. A return added in between would have to unlock
  // as well.
  database->LockDatabase();
  bool ok = false;
  try {
    ok = TfmDialogTree::Execute();
  } catch (...) {
    database->UnlockDatabase();
    throw;
  }
  database->UnlockDatabase();
  // The paths are saved only after OK and from the working copy. A server kind that is not
  // available does not turn the accepted dialog into a failure.
  if (ok && server)
    IgnoreNotAvailable([&] { server->SaveDBPaths(FStoreDatabase.get()); });
  // A registration that is new or was not connected has nothing to reopen or refresh, whatever the
  // flags say.
  needReopen = editMode && FIsDBConnected && FNeedReconnect;
  needRefresh = editMode && FIsDBConnected && FNeedRefresh;
  return ok;
}

// Does the same as Execute for a search result: ExecuteEx gets the found option in place of the
// plain run. The locking rule is the same, with an unlock on return and on an exception.
bool TfmBaseRegDBOptions::FocusedExecute(TManagerDatabase *database, bool editMode,
                                         const TFoundOption &option, bool &needRefresh,
                                         bool &needReopen) {
  AfterConstruction();
  SetEditMode(editMode);
  SetDatabase(database);
  database->LockDatabase();
  bool ok = false;
  try {
    ok = ExecuteEx(option);
  } catch (...) {
    database->UnlockDatabase();
    throw;
  }
  database->UnlockDatabase();
  needReopen = editMode && FIsDBConnected && FNeedReconnect;
  needRefresh = editMode && FIsDBConnected && FNeedRefresh;
  return ok;
}

bool TfmBaseRegDBOptions::ShowOptionsEx(const TFoundOption &option, const QString &) {
  FindCustomControl(option);
  return true;
}

// --- Entry points ----------------------------------------------------------------

namespace {

// The frame shared by the entry points: it makes the dialog, lets run show it, and applies the
// accepted settings. Both flags are cleared at the start, so a null database returns false with
// defined values. run receives the dialog and must not free it, since that is done here on both
// ways out.
template <class TRun>
bool RunOptionsDialog(TManagerDatabase *database, bool editMode, bool &needReopen,
                      bool &needRefresh, TRun run) {
  needReopen = false;
  needRefresh = false;
  if (!database)
    return false;
  TfmBaseRegDBOptions *dialog = CreateRegDBOptionsDialog();
  bool ok = false;
  try {
    ok = run(dialog);
    if (ok) {
      TManagerDatabase *store = dialog->StoreDatabase();
      // Both comparisons have to be made before AssignProperties; afterwards the registration
      // equals the copy and no difference would be found.
      const bool fontChanged = database->DBFontCharset() != store->DBFontCharset();
      const bool otherConnection = editMode && dialog->ConnectionInfoChanged(database, store);
      if (needReopen) {
        // The connection is closed while the registration still holds the settings it was opened
        // with, and the new ones are assigned after that. With a hook set, the closing is left to
        // it entirely.
        if (RegistrationOptionsHooks().CloseDatabase)
          RegistrationOptionsHooks().CloseDatabase(database);
        else if (database->Active())
          database->Disconnect();
        database->AssignProperties(store);
      } else {
        // A connected registration that asks for its login keeps the
        // passwords typed at its connect while it stays connected: copies
        // made of it (the wizards' own sessions) log in with them.
        const bool keepTyped = database->Active() && AsksForLogin(database, store);
        // Read before the assignment, because the working copy of such a registration has empty
        // passwords and would wipe the typed ones.
        const TTypedPasswords typed = TypedPasswordsOf(database);
        database->AssignProperties(store);
        if (keepTyped)
          SetTypedPasswords(database, typed);
        if (database->Active() && fontChanged && RegistrationOptionsHooks().RefreshDatabaseFonts)
          RegistrationOptionsHooks().RefreshDatabaseFonts(database);
      }
      // the objects it holds were read through the old connection settings
      if (otherConnection)
        database->ForgetObjects();
    }
  } catch (...) {
    // The dialog is freed before the exception goes on, as nobody else holds a pointer to it.
    dialog->Free();
    throw;
  }
  dialog->Free();
  return ok;
}

} // namespace

bool ExecuteDBRegistrationOptions(TManagerDatabase *database, bool editMode, bool &needReopen,
                                  int pageNumber, bool &needRefresh) {
  return RunOptionsDialog(database, editMode, needReopen, needRefresh,
                          [&](TfmBaseRegDBOptions *dialog) {
                            // Needed ahead of SetStartPage. Execute calls AfterConstruction once
                            // more, so a second call has to be harmless.
                            dialog->AfterConstruction();
                            dialog->SetStartPage(pageNumber);
                            return dialog->Execute(database, editMode, needRefresh, needReopen);
                          });
}

bool ExecuteDBRegistrationOptionsEx(TManagerDatabase *database, bool editMode, bool &needReopen,
                                    const TFoundOption &option, bool &needRefresh) {
  // Note the order of the two flags: FocusedExecute takes needRefresh before needReopen, the
  // reverse of RunOptionsDialog. Both are bool references, so the compiler would not notice a
  // swap.
  return RunOptionsDialog(
      database, editMode, needReopen, needRefresh, [&](TfmBaseRegDBOptions *dialog) {
        return dialog->FocusedExecute(database, editMode, option, needRefresh, needReopen);
      });
}

// With edit mode off Execute leaves both flags false, so they are dropped here and the settings
// are assigned without closing anything.
bool EditNewDatabaseRegistration(TManagerDatabase *database) {
  bool needReopen = false, needRefresh = false;
  return ExecuteDBRegistrationOptions(database, false, needReopen, -1, needRefresh);
}

// needOpen receives needReopen: true means the connection settings of a connected database
// changed. After OK the database has then already been closed and given the new settings, and
// opening it again is up to the caller.
bool EditDatabaseRegistration(TManagerDatabase *database, bool &needOpen, bool &needRefresh,
                              int pageNumber) {
  return ExecuteDBRegistrationOptions(database, true, needOpen, pageNumber, needRefresh);
}

bool EditDatabaseRegistrationEx(TManagerDatabase *database, bool &needOpen, bool &needRefresh,
                                const TFoundOption &option) {
  return ExecuteDBRegistrationOptionsEx(database, true, needOpen, option, needRefresh);
}
