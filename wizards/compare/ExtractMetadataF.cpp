/*
 * Walks the user through choosing a database, a destination, components and options, then writes
 * the database's structure and rows as SQL into one script or into a folder with a file per
 * object. The pages only gather input: leaving the first page connects the source and fills the
 * selection frames, and Choices() turns the widgets into plain values when the run starts. A
 * worker thread copies those values into an extractor, answers its events with progress messages,
 * and in folder mode moves a shared memory buffer into each object's file. Templates save and
 * restore the same widgets and wait for an open database before they are applied. The finished
 * script can be handed to the script editor.
 */
#include "wizards/compare/ExtractMetadataF.h"

#include "wizards/compare/CompareWizardPages.h"
#include "wizards/compare/DBComparerRules.h"

#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "compare/MySqlExtractMetaData.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/MySelectObjectsFm.h"
#include "frames/ScriptDestinationExFm.h"
#include "frames/controls/cxDvsEdit.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/ConnectionWait.h"
#include "shell/VantixBaseF.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/ProgressFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cerrno>

namespace {

// The identifier is converted as Latin-1 and the text as UTF-8, so a text may hold any character
// while an identifier has to stay within Latin-1.
QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

// The script's file, which remembers why the disk refused a write: the
// stream's own error says no more than that a write failed.
class TScriptFileStream : public TFileStream {
public:
  using TFileStream::TFileStream;
  // Passes the base's result through unchanged, so the caller's own error handling works as
  // before; the override adds nothing but the note of the reason.
  qint64 Write(const void *buffer, qint64 count) override {
    const qint64 written = TFileStream::Write(buffer, count);
    // errno must be read before any other call can overwrite it. A zero result for a zero count is
    // no failure and is left out, and once a reason is stored later failures don't replace it, so
    // the message names the first cause.
    if (written <= 0 && count > 0 && FReason.isEmpty())
      FReason = qt_error_string(errno);
    return written;
  }
  // Empty until a write has failed. Run() reads it in its handler for EWriteError, which works
  // because the stream is declared outside the try block and is still alive there.
  const QString &Reason() const { return FReason; }

private:
  // The system's text for the first refused write.
  QString FReason;
};

// The first value becomes the name by which Option() finds the box, so renaming one here also
// means changing Choices(), TemplateOptionKeys() and the other lookups. The third is the initial
// tick and the fourth puts the box on the data tab instead of the script tab. OpenSourceDatabase()
// sets some of the ticks again once the server is known.
const QList<TOptionBox> kOptionBoxes = {
    {"chAddCreate", "Generate \"CREATE &DATABASE\" statement", true, false},
    {"chUseDropDB", "Generate \"D&ROP DATABASE IF EXISTS\" statement", false, false},
    {"chUseDropObjects", "Generate \"DROP &IF EXISTS\" statements for objects", false, false},
    {"cbAddSqlMode", "Add SQL_MODE variable", false, false},
    {"cbDependent", "Extract dependent objects", false, false},
    {"chDisableForeignChecks", "Disable &foreign key checks", false, false},
    {"cbSetNames", "Generate \"SET NAMES\" statement", true, false},
    {"cbInsertComment", "Insert comments", true, false},
    {"cbGenerateUse", "Generate \"USE db_name\" statement", true, false},
    {"chInsertCommit", "Insert \"&COMMIT\" statement after each block", false, true},
    {"chDataAfterDef", "&Extract table data just after its definition", false, true},
    // off: the rows of a MERGE table are those of the tables it joins, which
    // come with their own data; written through it as well, a replay adds
    // them to its last table again (or is refused by it)
    {"cbExtractMrg", "Extract data from Merge tables", false, true},
};

} // namespace

// --- TfmExtractMetadata ---------------------------------------------------------------

TfmExtractMetadata::TfmExtractMetadata(QWidget *owner) : TfmThreadedWizard(owner) {
  setObjectName(QStringLiteral("fmExtractMetadata"));
  // The pages come first because each later call uses their widgets. The page events are hooked
  // after the first page has been made active, so that this initial switch doesn't run the page
  // handlers. UpdatePages() then brings the tabs in line with the initial ticks, for which no
  // signal has come.
  BuildPages();
  FillSourceList();
  pcWizard()->SetActivePage(tsBegin());
  HookPageEvents(
      this, [this](TTabSheet *page, bool &allow) { pcWizardPageChanging(page, allow); },
      [this] { pcWizardChange(); });
  dlgLoadTemplate()->setNameFilter(
      QStringLiteral("Extract Database Templates (*.emt);;All Files (*)"));
  dlgSaveTemplate()->setNameFilter(
      QStringLiteral("Extract Database Templates (*.emt);;All Files (*)"));
  dlgSaveTemplate()->setDefaultSuffix(QStringLiteral("emt"));
  UpdatePages();
  FormatCaption();
}

// The frames are child widgets and are deleted by the QWidget base, after this class's own part is
// gone. Their callback captures this wizard and calls UpdateButtons(), so it has to be cut here.
TfmExtractMetadata::~TfmExtractMetadata() {
  // The frames report their cleared choice while they go.
  for (TMySelectObjectsFrame *frame : {FfrmMetaObjects, FfrmServerObjects, FfrmDataObjects})
    frame->OnObjectsListChanged = nullptr;
}

void TfmExtractMetadata::BuildPages() {
  AssignHelpContext(9140);
  wipWizard()->SetCaption(QStringLiteral("Extract Database"));
  laWelcome()->setText(QStringLiteral("Welcome to the Extract Database Wizard!\nThis wizard "
                                      "writes the structure and data of a database into an SQL "
                                      "script."));
  laWill()->hide();

  // the first page
  tsBegin()->SetHelpContext(9141);
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *sourceForm = new QFormLayout;
  FcbSourceDB = new QComboBox(tsBegin());
  FcbSourceDB->setObjectName(QStringLiteral("cbSourceDB"));
  FcbSourceDB->setMinimumWidth(260);
  sourceForm->addRow(QStringLiteral("Source &database"), FcbSourceDB);
  FcbExtractAll =
      new QCheckBox(QStringLiteral("Extract &all metadata and data of the database"), tsBegin());
  FcbExtractAll->setObjectName(QStringLiteral("cbExtractAll"));
  if (begin) {
    // Both inserts go in front of the layout's last item. With three items the form lands at index
    // 2 and pushes the last one to 3; the count is then 4, so the check box lands at index 3,
    // below the form and still above the last item.
    begin->insertLayout(begin->count() - 1, sourceForm);
    begin->insertWidget(begin->count() - 1, FcbExtractAll);
  }
  // A changed source unbinds the database, and that is what makes the next forward step run
  // OpenSourceDatabase() again. The flag asks for a new file name, since the old one was made from
  // the previous database's name. A private connection opened earlier is not closed here but in
  // ReleaseOwnDatabase().
  connect(FcbSourceDB, &QComboBox::currentIndexChanged, this, [this] {
    if (ManagerDatabase())
      SetManagerDatabaseValue(nullptr);
    FGenerateNewFileName = true;
    UpdateButtons();
  });
  connect(FcbExtractAll, &QCheckBox::toggled, this, [this] { UpdatePages(); });

  // the destination
  FtsFile = AddPage(QStringLiteral("File"), QStringLiteral("tsFile"));
  FtsFile->SetHelpContext(9142);
  auto *file = new QVBoxLayout(FtsFile);
  FlaFileInfo = new QLabel(QStringLiteral("You can select a file to save the script, or load "
                                          "the script into Script Editor."),
                           FtsFile);
  FlaFileInfo->setWordWrap(true);
  FfrmScript = new TScriptDestinationExFrame(FtsFile);
  FfrmScript->setObjectName(QStringLiteral("frmScript"));
  // Ticked before the destination callback is assigned below. DestinationChanged() uses the option
  // boxes and the editor box, which are created further down, so it must not run while the pages
  // are being built.
  FfrmScript->rbFile()->setChecked(true);
  file->addWidget(FlaFileInfo);
  file->addWidget(FfrmScript);
  file->addStretch(1);
  FfrmScript->OnChangeDestination = [this](QObject *) { DestinationChanged(); };
  connect(FfrmScript->edFileName(), &TcxFilenameEdit::TextChanged, this,
          [this] { UpdateButtons(); });
  connect(FfrmScript->deSeparateFiles(), &TcxDirectoryEdit::TextChanged, this,
          [this] { UpdateButtons(); });

  // the components
  FtsTarget = AddPage(QStringLiteral("Components"), QStringLiteral("tsTarget"));
  FtsTarget->SetHelpContext(9143);
  auto *target = new QVBoxLayout(FtsTarget);
  target->addWidget(new QLabel(QStringLiteral("Which components would you like to extract?")));
  FchExtractDBObjects = new QCheckBox(QStringLiteral("Extract database objects"), FtsTarget);
  FchExtractDBObjects->setObjectName(QStringLiteral("chExtractDBObjects"));
  FchExtractServerObjects = new QCheckBox(QStringLiteral("Extract server objects"), FtsTarget);
  FchExtractServerObjects->setObjectName(QStringLiteral("chExtractServerObjects"));
  FchExtractData = new QCheckBox(QStringLiteral("Extract data"), FtsTarget);
  FchExtractData->setObjectName(QStringLiteral("chExtractData"));
  for (QCheckBox *box : {FchExtractDBObjects, FchExtractServerObjects, FchExtractData}) {
    // Ticked before toggled is connected: UpdatePages() dereferences the object and data pages,
    // which don't exist yet at this point.
    box->setChecked(true);
    target->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this] { UpdatePages(); });
  }
  target->addStretch(1);

  // the structure's objects and the server objects
  const auto changed = [this] { UpdateButtons(); };
  FtsMetaObjects = AddPage(QStringLiteral("Objects"), QStringLiteral("tsMetaObjects"));
  FtsMetaObjects->SetHelpContext(9145);
  TObjectsPage meta = BuildObjectsPage(
      FtsMetaObjects, QStringLiteral("Extract &all database objects"),
      QStringLiteral("cbExtractAllMetaobjects"), QStringLiteral("&Objects to extract"),
      QStringLiteral("cbObjects"), QStringLiteral("frmMetaObjects"), changed);
  FcbExtractAllMetaobjects = meta.All;
  FcbObjects = meta.Kinds;
  FpaMetaObjects = meta.Panel;
  FfrmMetaObjects = meta.Frame;
  FtsServerObjects = AddPage(QStringLiteral("Server objects"), QStringLiteral("tsServerObjects"));
  FtsServerObjects->SetHelpContext(9144);
  TObjectsPage server = BuildObjectsPage(
      FtsServerObjects, QStringLiteral("Extract &all server objects"),
      QStringLiteral("cbExtractAllServerObjects"), QStringLiteral("&Objects to extract"),
      QStringLiteral("cbServerObjects"), QStringLiteral("frmServerObjects"), changed);
  FcbExtractAllServerObjects = server.All;
  FcbServerObjects = server.Kinds;
  FpaServerObjects = server.Panel;
  FfrmServerObjects = server.Frame;

  // the rows
  FtsDataObjects = AddPage(QStringLiteral("Data"), QStringLiteral("tsDataObjects"));
  FtsDataObjects->SetHelpContext(9146);
  const TDataPage dataPage = BuildDataPage(FtsDataObjects, QStringLiteral("Extract"),
                                           QStringLiteral("frmDataObjects"), changed);
  FrbAllData = dataPage.All;
  FrbDataSame = dataPage.Same;
  FrbSelData = dataPage.Selected;
  FfrmDataObjects = dataPage.Frame;

  // the options
  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(9147);
  auto *options = new QVBoxLayout(FtsOptions);
  FcbAbortOnError = new QCheckBox(QStringLiteral("&Abort extraction on error"), FtsOptions);
  FcbAbortOnError->setObjectName(QStringLiteral("cbAbortOnError"));
  FcbAbortOnError->setChecked(true);
  options->addWidget(FcbAbortOnError);
  FpcOptions = new QTabWidget(FtsOptions);
  FpcOptions->setObjectName(QStringLiteral("pcOptions"));
  auto *script = new QWidget;
  script->setObjectName(QStringLiteral("tsScriptOptions"));
  auto *dataOptions = new QWidget;
  dataOptions->setObjectName(QStringLiteral("tsDataOptions"));
  auto *scriptLayout = new QVBoxLayout(script);
  auto *dataLayout = new QVBoxLayout(dataOptions);
  scriptLayout->setSpacing(2);
  dataLayout->setSpacing(2);
  // The table's boxes are spread over the two tabs and collected in FOptions, the list that
  // Option() searches.
  FOptions = AddOptionBoxes(kOptionBoxes, script, scriptLayout, dataOptions, dataLayout);
  auto *trimRow = new QHBoxLayout;
  auto *trim = new QCheckBox(QStringLiteral("Trim tables and columns comments "), script);
  trim->setObjectName(QStringLiteral("chTrimCommnets"));
  // Added to the same list by hand, so that Choices() can find this box by name as well. The name
  // has to be spelled the same in both places.
  FOptions << trim;
  FlaTrimCommnets = new QLabel(QStringLiteral("Max comment length"), script);
  FseTrimCommnets = new QSpinBox(script);
  FseTrimCommnets->setObjectName(QStringLiteral("seTrimCommnets"));
  // The minimum of 1 keeps 0 free: Choices() passes 0 when trimming is switched off.
  FseTrimCommnets->setRange(1, 65535);
  FseTrimCommnets->setValue(30);
  FlaTrimCommnets->setBuddy(FseTrimCommnets);
  scriptLayout->addWidget(trim);
  trimRow->addSpacing(24);
  trimRow->addWidget(FlaTrimCommnets);
  trimRow->addWidget(FseTrimCommnets);
  trimRow->addStretch(1);
  scriptLayout->addLayout(trimRow);
  auto *versionRow = new QFormLayout;
  FcbExtractForVersion = new QComboBox(script);
  FcbExtractForVersion->setObjectName(QStringLiteral("cbExtractForVersion"));
  TStringList versions;
  // The order of this list matters. Choices() hands the chosen index to MySqlVersionByIndex(), and
  // templates store the index rather than the version's text.
  FillMySqlVersionList(&versions);
  for (int i = 0; i < versions.Count(); ++i)
    FcbExtractForVersion->addItem(versions.Strings(i));
  FcbExtractForVersion->setCurrentIndex(0);
  versionRow->addRow(QStringLiteral("Extract structure for version"), FcbExtractForVersion);
  scriptLayout->addLayout(versionRow);
  scriptLayout->addStretch(1);
  auto *blockRow = new QFormLayout;
  FedRecsInBlock = new QSpinBox(dataOptions);
  FedRecsInBlock->setObjectName(QStringLiteral("edRecsInBlock"));
  // The upper end is the largest int, the type a spin box works with; the lower end rules out a
  // block of no records.
  FedRecsInBlock->setRange(1, 2147483647);
  FedRecsInBlock->setValue(500);
  blockRow->addRow(QStringLiteral("&Records in a block"), FedRecsInBlock);
  // Index 0 puts the row above the data boxes, which AddOptionBoxes() has already placed in this
  // layout.
  dataLayout->insertLayout(0, blockRow);
  dataLayout->addStretch(1);
  FpcOptions->addTab(script, QStringLiteral("Script Options"));
  FpcOptions->addTab(dataOptions, QStringLiteral("Data Options"));
  options->addWidget(FpcOptions, 1);
  auto trimRule = [this, trim] {
    FlaTrimCommnets->setEnabled(trim->isChecked());
    FseTrimCommnets->setEnabled(trim->isChecked());
  };
  connect(trim, &QCheckBox::toggled, this, trimRule);
  // Called once by hand because toggled comes only with a change, and the initial state would
  // otherwise leave the length box out of step with its check box.
  trimRule();
  // The DROP DATABASE box depends on the CREATE DATABASE box, so each toggle of the latter works
  // out the former anew. The direct call below covers the initial state.
  connect(Option(QStringLiteral("chAddCreate")), &QCheckBox::toggled, this,
          [this] { UpdateDropDB(); });
  UpdateDropDB();

  // the finish page
  tsFinish()->SetHelpContext(9148);
  FcbLoadToEditor = new QCheckBox(QStringLiteral("&Load script to Script Editor"), tsFinish());
  FcbLoadToEditor->setObjectName(QStringLiteral("cbLoadToEditor"));
  FProgressFrame = new TProgressFrame(tsFinish());
  FProgressFrame->SetStatus(Msg("sExtractFinish", "Click \"Run\" to extract metadata."));
  PlaceFinishPage(this, FProgressFrame, {FcbLoadToEditor});

  // The texts are matched to the pages by position: first page, File, Components, Objects, Server
  // objects, Data, Options, finish page. A page that is added or moved needs its text at the same
  // place here.
  const QStringList comments = {"Select the source database",
                                "Select the destination file name",
                                "Select database components to extract",
                                "Select database objects to extract their structure",
                                "Select server objects to extract ",
                                "Select database objects to extract their data",
                                "Select additional options for destination script",
                                "Click the 'Run' button to start extraction process"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
}

// Searches the boxes made from kOptionBoxes plus the trim box. UpdateDropDB(), tsOptionsShow() and
// the template code use the result without a null check, so the names they pass have to exist in
// that list.
QCheckBox *TfmExtractMetadata::Option(const QString &name) const {
  return BoxByName(FOptions, name);
}

// Lists the databases of type TMyDatabase and preselects the application's current one, or else
// the first row. It can run after the combo's handler was connected because the signals are
// blocked while the list is rebuilt.
void TfmExtractMetadata::FillSourceList() {
  QList<TDatabasePickerItem> items;
  FillDatabaseComboItems(items, QString(), false, true, 0, false);
  TManagerDatabase *current = dmGlobal() ? dmGlobal()->CurrentDatabase() : nullptr;
  QSignalBlocker block(FcbSourceDB);
  FcbSourceDB->clear();
  int chosen = items.isEmpty() ? -1 : 0;
  for (int i = 0; i < items.size(); ++i) {
    if (!qobject_cast<TMyDatabase *>(items[i].Value))
      continue;
    // Stored as a plain QObject pointer, the type that SelectSourceDatabase(),
    // OpenSourceDatabase() and ProcessFinished() read back.
    FcbSourceDB->addItem(items[i].Description,
                         QVariant::fromValue(static_cast<QObject *>(items[i].Value)));
    // The row is counted in the combo and not in items, as skipped entries take no row. With items
    // other, A, B and B current, B has index 2 in items, but the combo holds two rows by then and
    // chosen becomes 1.
    if (items[i].Value == current)
      chosen = FcbSourceDB->count() - 1;
  }
  // When each item was skipped, chosen is still 0 but the count is 0, so the minimum gives -1, no
  // selection, and CanGoNext() keeps the first page.
  FcbSourceDB->setCurrentIndex(std::min(chosen, FcbSourceDB->count() - 1));
}

// False means that the database has no row in the list; the present choice then stays. A hit on
// another row runs the combo's change handler, which unbinds a database bound before.
bool TfmExtractMetadata::SelectSourceDatabase(TManagerDatabase *database) {
  for (int i = 0; i < FcbSourceDB->count(); ++i)
    if (FcbSourceDB->itemData(i).value<QObject *>() == database) {
      FcbSourceDB->setCurrentIndex(i);
      return true;
    }
  return false;
}

// The alias appears once a database is bound, which is after the first page has been left; until
// then the caption is the bare title.
void TfmExtractMetadata::GetWizardCaption(QString &caption) const {
  caption = Msg("sExtractDatabaseWizard", "Extract Database Wizard");
  if (TManagerDatabase *db = ManagerDatabase())
    caption += QStringLiteral(" - [") + db->Alias() + QLatin1Char(']');
}

// Binds the database to the wizard and the script frame, then finds out whether its server offers
// server-level objects at all. Null only unbinds and skips the probe, which would need a
// connection. The answer sits in the enabled state of the server objects box, and UpdatePages(),
// CanGoNext(), Choices() and OpenSourceDatabase() read it there.
void TfmExtractMetadata::SetManagerDatabaseValue(TManagerDatabase *database) {
  TfmThreadedWizard::SetManagerDatabaseValue(database);
  FfrmScript->SetManagerDatabase(database);
  if (!database)
    return;
  TBaseServer *server = GetServerKind();
  auto *my = qobject_cast<TMyDatabase *>(database);
  bool hostKinds = false;
  if (server && my) {
    try {
      // the server's kinds are known once its host is connected (waited for
      // under the waiting panel; a cancelled wait offers none)
      std::unique_ptr<TServObjHost> host = my->CreateHostObject();
      // The host object is a separate one with its own connection. It is made for the question and
      // closed right after the kinds have been counted.
      my->PrepareHostInfo(host.get());
      if (ConnectSourceHost(host.get())) {
        hostKinds = !server->GetServerObjectTypes(host.get()).isEmpty();
        host->Disconnect();
      }
    } catch (const Exception &) {
      hostKinds = false;
    }
  }
  FchExtractServerObjects->setEnabled(hostKinds);
  // The tick is removed as well as the box disabled. Clearing a ticked box also fires toggled, so
  // UpdatePages() hides the server objects page.
  if (!hostKinds)
    FchExtractServerObjects->setChecked(false);
}

// False stands for a cancelled wait, a failure to connect may come as an exception.
// SetManagerDatabaseValue() takes a cancel as "no server kinds", while OpenSourceDatabase() turns
// it into an exception for its own handler.
bool TfmExtractMetadata::ConnectSourceHost(TServObjHost *host) {
  return ConnectWithWaitingPanel(this, host,
                                 GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                     QStringLiteral("Connecting to %s..."),
                                                     {GetHostDisplayName(host)}));
}

// Runs when the first page is left forwards with no database bound. It finds or opens a
// connection, binds it, resets the options that depend on the server, proposes file names, fills
// the selection frames and applies a waiting template last. False keeps the user on the first
// page.
bool TfmExtractMetadata::OpenSourceDatabase() {
  // The combo holds plain pointers from the time the list was filled, so the entry is looked up
  // among the registered databases again before it is used.
  auto *chosen = FindRegisteredDatabase(FcbSourceDB->currentData().value<QObject *>());
  if (!chosen)
    return false;
  TManagerDatabase *database = chosen;
  // A connected database is used as it is. For a disconnected one the wizard connects a private
  // copy, so the registered object stays disconnected.
  if (!chosen->Active()) {
    // The previous copy goes first, while the bound pointer and the frames can still be detached
    // from it; the assignment to FDatabaseDupl further down would delete it under them.
    ReleaseOwnDatabase();
    TBaseServer *server = GetServerKind();
    if (!server)
      return false;
    std::unique_ptr<TManagerDatabase> own(server->CreateManagerDatabase(nullptr));
    own->AssignProperties(chosen);
    own->SetModified(false);
    StartWaitCursor(true);
    bool connected = false;
    try {
      // The wait for the server is spent off the window's thread, under the
      // waiting panel with Cancel; a cancelled connect keeps the page.
      connected = ConnectWithWaitingPanel(
          this, own.get(),
          GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                              QStringLiteral("Connecting to %s on %s..."),
                              {own->Name(), GetDatabaseHostDisplayName(own.get())}));
    } catch (const Exception &e) {
      // Stopped before the message appears, so the user doesn't answer it under a wait cursor. The
      // normal path has its own call below; a new return added after StartWaitCursor needs one
      // too.
      StopWaitCursor();
      ShowErrorMessage(e.Message());
      return false;
    }
    StopWaitCursor();
    if (!connected)
      return false;
    // The copy is taken over only after it has connected. On a cancel or an error the local
    // pointer deletes it, and FDatabaseDupl stays empty.
    FDatabaseDupl = std::move(own);
    database = FDatabaseDupl.get();
  }
  // Has to come before the server kinds are listed below, because it decides whether the server
  // objects box is enabled.
  SetManagerDatabaseValue(database);
  auto *my = qobject_cast<TMyDatabase *>(database);
  const int version = my ? my->ServerVersion() : 0;
  // The two version tests differ at their edge: 40014 itself ticks the foreign key box, while
  // 40100 itself leaves SET NAMES unticked and 40101 ticks it. A database of another type counts
  // as version 0 and unticks both.
  if (QCheckBox *box = Option(QStringLiteral("chDisableForeignChecks")))
    box->setChecked(version >= 40014);
  // Ticked for each newly opened source, whatever the initial value in kOptionBoxes; a template
  // applied below can still change it.
  if (QCheckBox *box = Option(QStringLiteral("chInsertCommit")))
    box->setChecked(true);
  if (QCheckBox *box = Option(QStringLiteral("cbSetNames")))
    box->setChecked(version > 40100);
  // A new name is made after a change of the source or when the field is empty. The documents
  // folder is used if it exists, otherwise the current directory. A database called shop gives
  // shop.sql there, and the separate files go to the folder Extract beside it. The name passes
  // through MakeValidFileName() since a database name may hold characters that a file name can't.
  if (FGenerateNewFileName || FfrmScript->FileName().isEmpty()) {
    QString folder = QDir::currentPath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
      folder = documents;
    FfrmScript->SetFileName(
        QDir(folder).filePath(MakeValidFileName(database->Name()) + QStringLiteral(".sql")));
    FfrmScript->SetSeparateDir(QDir(folder).filePath(QStringLiteral("Extract")));
    FGenerateNewFileName = false;
  }
  // The frames get their database before their object type, so that the type is applied to the new
  // source and not to the one shown before.
  for (TMySelectObjectsFrame *frame : {FfrmMetaObjects, FfrmDataObjects, FfrmServerObjects})
    frame->SetDatabase(database);
  FfrmDataObjects->SetObjectsType(kTables.Image);
  FillObjectKinds(FcbObjects);
  FcbObjects->setCurrentIndex(0);
  // Set directly and not left to the combo above, whose change signal stays silent when index 0 is
  // already the current one.
  FfrmMetaObjects->SetObjectsType(kTables.Image);
  try {
    // Keeps the combo's change handler quiet while the list is cleared and refilled.
    QSignalBlocker block(FcbServerObjects);
    FcbServerObjects->clear();
    if (FchExtractServerObjects->isEnabled() && my) {
      // the server's kinds are known once its host is connected
      std::unique_ptr<TServObjHost> host = my->CreateHostObject();
      my->PrepareHostInfo(host.get());
      // The exception leads to the handler below, which takes the server objects out of the
      // wizard. The database itself stays open and the page change goes on.
      if (!ConnectSourceHost(host.get()))
        throw EAbort(QStringLiteral("Operation aborted"));
      for (int image : GetServerKind()->GetServerObjectTypes(host.get()))
        FcbServerObjects->addItem(GetServerKind()->GetObjectNames(image), image);
      host->Disconnect();
    }
    if (FcbServerObjects->count() > 0) {
      // The signal blocker is still in force here, so the frame is told its type directly in the
      // next statement.
      FcbServerObjects->setCurrentIndex(0);
      FfrmServerObjects->SetObjectsType(FcbServerObjects->itemData(0).toInt());
    }
  } catch (const Exception &) {
    FchExtractServerObjects->setEnabled(false);
    FchExtractServerObjects->setChecked(false);
  }
  // A template chosen before the database was open is applied now. It comes last because it
  // overrides the defaults set above and needs the filled kind lists. The name is cleared first,
  // so that opening another source later doesn't apply the same template again.
  if (!FTemplateFileName.isEmpty()) {
    const QString file = FTemplateFileName;
    FTemplateFileName.clear();
    ApplyTemplate(file);
  }
  return true;
}

// Deletes the private connection, but first takes its pointer away from the wizard and from the
// selection frames that hold it. Without a private copy there is nothing to do, so it may be
// called at any time; a registered database used directly is not touched.
void TfmExtractMetadata::ReleaseOwnDatabase() {
  if (!FDatabaseDupl)
    return;
  if (ManagerDatabase() == FDatabaseDupl.get())
    TfmThreadedWizard::SetManagerDatabaseValue(nullptr);
  for (TMySelectObjectsFrame *frame : {FfrmMetaObjects, FfrmDataObjects, FfrmServerObjects})
    if (frame->Database() == FDatabaseDupl.get())
      frame->SetDatabase(nullptr);
  // An error while disconnecting is swallowed, as the object is deleted right after and nobody
  // could act on it.
  try {
    if (FDatabaseDupl->Active())
      FDatabaseDupl->Disconnect();
  } catch (const Exception &) {
  }
  FDatabaseDupl.reset();
}

// The private connection ends here, while the frames still exist and can be detached from it.
void TfmExtractMetadata::FormDestroy() {
  TfmThreadedWizard::FormDestroy();
  ReleaseOwnDatabase();
}

// Guards two forward steps; other page changes pass with allow as it came. Going back is not
// checked.
void TfmExtractMetadata::pcWizardPageChanging(TTabSheet *newPage, bool &allow) {
  TTabSheet *page = pcWizard()->ActivePage();
  const bool forward = newPage && page && newPage->PageIndex() > page->PageIndex();
  // With a database still bound, going back to the first page and forward again opens nothing
  // anew. It is the combo's change handler that unbinds and so forces a new opening.
  if (page == tsBegin() && forward && !ManagerDatabase()) {
    allow = OpenSourceDatabase();
    return;
  }
  // The question comes before the rest of the wizard is filled in, though the folder is cleared
  // much later, in Run(). The path is built by the same call as in Choices(), so the folder asked
  // about is the folder that gets cleared. Yes means picking another folder and keeps the page; No
  // goes on. A database is bound here, since the first page isn't left without one.
  if (page == FtsFile && forward && FfrmScript->ScriptDestinationType() == sdtSeparateFiles) {
    const QString folder =
        ExtractSeparateFolder(FfrmScript->SeparateDir(), ManagerDatabase()->Alias());
    if (QDir(folder).exists() &&
        ConfirmYesNo(GetMessageStringFmt(
            QStringLiteral("sExtractFolderExists"),
            QStringLiteral("The folder %s already exists. Before extracting, the wizard removes "
                           "the script files that an extraction wrote there (its kind folders "
                           "and their .sql files); other files stay. Select another folder?"),
            {QDir::toNativeSeparators(folder)})))
      allow = false;
  }
}

// The Options page is worked out each time it is shown, because its state depends on what was
// chosen on the pages before it.
void TfmExtractMetadata::pcWizardChange() {
  if (pcWizard()->ActivePage() == FtsOptions)
    tsOptionsShow();
  UpdateButtons();
}

// Hides the pages that the choices make pointless. With everything extracted, the component,
// object, data and server pages all go, and the way leads from File straight to Options.
void TfmExtractMetadata::UpdatePages() {
  const bool parts = !FcbExtractAll->isChecked();
  FtsTarget->SetTabVisible(parts);
  FtsMetaObjects->SetTabVisible(parts && FchExtractDBObjects->isChecked());
  FtsDataObjects->SetTabVisible(parts && FchExtractData->isChecked());
  FtsServerObjects->SetTabVisible(parts && FchExtractServerObjects->isChecked() &&
                                  FchExtractServerObjects->isEnabled());
  // "The same objects" needs an object page to refer to. If database objects are unticked and data
  // is ticked, the object page is hidden, the choice is disabled and a set choice falls back to
  // the selected tables, so the data page then asks for a list.
  const bool same = FtsMetaObjects->TabVisible() && FtsDataObjects->TabVisible();
  FrbDataSame->setEnabled(same);
  if (!same && FrbDataSame->isChecked())
    FrbSelData->setChecked(true);
  UpdateButtons();
}

// Switches off the options that make no sense with a file per object. The editor box is no member
// of FOptions and is therefore picked out by its name.
void TfmExtractMetadata::DestinationChanged() {
  const bool separate = FfrmScript->ScriptDestinationType() == sdtSeparateFiles;
  for (const QString &name : OptionsOffForSeparateFiles())
    if (QCheckBox *box = name == QLatin1String("cbLoadToEditor") ? FcbLoadToEditor : Option(name))
      box->setEnabled(!separate);
  // Has to follow the loop: it tests whether the CREATE DATABASE box is enabled, which the loop
  // may just have changed.
  UpdateDropDB();
  UpdateButtons();
}

// The box is available for a single script whose CREATE DATABASE box is ticked and enabled.
// Disabling keeps the tick: with both ticked, unticking CREATE greys DROP out, Choices() reads it
// as off, and ticking CREATE again brings it back.
void TfmExtractMetadata::UpdateDropDB() {
  QCheckBox *create = Option(QStringLiteral("chAddCreate"));
  QCheckBox *drop = Option(QStringLiteral("chUseDropDB"));
  const bool separate = FfrmScript->ScriptDestinationType() == sdtSeparateFiles;
  drop->setEnabled(!separate && create->isChecked() && create->isEnabled());
}

// Collects the destination and the object and data choices as plain values, has
// ExtractOptionsState() decide, and applies its answer to the widgets. ApplyTemplate() calls it
// too, to get the right enabled states without showing the page.
void TfmExtractMetadata::tsOptionsShow() {
  TExtractOptionsInput in;
  in.Destination = TScriptDestinationType(FfrmScript->ScriptDestinationType());
  in.LoadToEditorChecked = FcbLoadToEditor->isChecked();
  in.ExtractAll = FcbExtractAll->isChecked();
  in.ExtractAllMetaObjects = FcbExtractAllMetaobjects->isChecked();
  in.ExtractDBObjects = FchExtractDBObjects->isChecked();
  in.ChosenObjects = int(FfrmMetaObjects->ObjectsList().size());
  in.ExtractData = FchExtractData->isChecked();
  in.AllData = FrbAllData->isChecked();
  in.SameData = FrbDataSame->isChecked() && FrbDataSame->isEnabled();
  in.ChosenDataTables = FfrmDataObjects->GetObjectCount(kTables.Image);
  const TExtractOptionsState s = ExtractOptionsState(in);
  FcbLoadToEditor->setEnabled(s.LoadToEditorEnabled);
  FcbLoadToEditor->setChecked(s.LoadToEditorChecked);
  QCheckBox *drops = Option(QStringLiteral("chUseDropObjects"));
  drops->setEnabled(s.UseDropObjectsEnabled);
  // Unlike the DROP DATABASE box, this one loses its tick, so it doesn't come back ticked when it
  // is enabled again.
  if (!s.UseDropObjectsEnabled)
    drops->setChecked(false);
  // Index 1 is the Data Options tab, the second one added in BuildPages().
  FpcOptions->setTabVisible(1, s.DataOptionsVisible);
}

// Holds each page to its least input: a source, a destination, one component, or at least one
// object where the user picks by hand. The base can refuse first. Pages without a rule, such as
// Options, pass.
bool TfmExtractMetadata::CanGoNext() const {
  if (!TfmThreadedWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return FcbSourceDB->currentIndex() >= 0;
  // Names are trimmed before the test, so one made of blanks counts as missing. The editor needs
  // no name, because CreateWizardThread() makes one.
  if (page == FtsFile)
    switch (FfrmScript->ScriptDestinationType()) {
    case sdtScriptEditor:
      return true;
    case sdtSaveToFile:
      return !FfrmScript->FileName().trimmed().isEmpty();
    default:
      return !FfrmScript->SeparateDir().trimmed().isEmpty();
    }
  // The server box counts only while enabled, in keeping with UpdatePages(), which hides its page
  // otherwise.
  if (page == FtsTarget)
    return FchExtractDBObjects->isChecked() || FchExtractData->isChecked() ||
           (FchExtractServerObjects->isChecked() && FchExtractServerObjects->isEnabled());
  if (page == FtsMetaObjects)
    return FcbExtractAllMetaobjects->isChecked() || !FfrmMetaObjects->ObjectsList().isEmpty();
  if (page == FtsServerObjects)
    return FcbExtractAllServerObjects->isChecked() || !FfrmServerObjects->ObjectsList().isEmpty();
  if (page == FtsDataObjects)
    return !FrbSelData->isChecked() || FfrmDataObjects->GetObjectCount(kTables.Image) > 0;
  return true;
}

// The base sets the buttons first and Next is then decided again here, so the order matters. On
// the finish page Next stays off whatever CanGoNext() says.
void TfmExtractMetadata::UpdateButtons() {
  TfmThreadedWizard::UpdateButtons();
  if (aNext())
    aNext()->setEnabled(pcWizard()->ActivePage() != tsFinish() && CanGoNext());
}

// Takes a snapshot of the widgets as plain values. The worker thread works from this copy, so it
// needs no access to the widgets while it runs. Choices that are visible but disabled are read as
// off where that matters.
TExtractMetadataChoices TfmExtractMetadata::Choices() const {
  TExtractMetadataChoices c;
  c.ExtractAll = FcbExtractAll->isChecked();
  c.ExtractDBObjects = FchExtractDBObjects->isChecked();
  c.ServerObjectsSupported = FchExtractServerObjects->isEnabled();
  c.ExtractServerObjects = FchExtractServerObjects->isChecked() && c.ServerObjectsSupported;
  c.ExtractData = FchExtractData->isChecked();
  c.ExtractAllMetaObjects = FcbExtractAllMetaobjects->isChecked();
  c.ExtractAllServerObjects = FcbExtractAllServerObjects->isChecked();
  c.ExtractDataSame = FrbDataSame->isChecked() && FrbDataSame->isEnabled();
  c.ExtractAllData = FrbAllData->isChecked();
  c.AbortOnError = FcbAbortOnError->isChecked();
  c.FileCharset = FfrmScript->CharsetType();
  // An undefined charset becomes UTF-8. ProcessFinished() applies the same rule, so the editor
  // reads the script in the charset it was written in.
  if (c.FileCharset == ctUndefined)
    c.FileCharset = ctUtf8;
  c.Destination = TScriptDestinationType(FfrmScript->ScriptDestinationType());
  c.FileName = FfrmScript->FileName().trimmed();
  // The folder is made from the chosen directory and the alias, as in the question on the File
  // page. Without a bound database it stays empty.
  if (TManagerDatabase *db = ManagerDatabase())
    c.SeparateDir = ExtractSeparateFolder(FfrmScript->SeparateDir(), db->Alias());
  // The lists hold names only when the user picked them by hand. For "all" they stay empty and
  // Run() reads the names from the database itself, so an empty list here doesn't mean an empty
  // extraction.
  if (!c.ExtractAll && !c.ExtractAllMetaObjects && c.ExtractDBObjects) {
    c.Tables = ChosenObjects(FfrmMetaObjects, kTables.Image);
    c.Views = ChosenObjects(FfrmMetaObjects, kViews.Image);
    c.Procedures = ChosenObjects(FfrmMetaObjects, kProcedures.Image);
    c.Functions = ChosenObjects(FfrmMetaObjects, kFunctions.Image);
    c.UDFs = ChosenObjects(FfrmMetaObjects, kUDFs.Image);
    c.Events = ChosenObjects(FfrmMetaObjects, kEvents.Image);
    c.Triggers = ChosenObjects(FfrmMetaObjects, kTriggers.Image);
  }
  if (!c.ExtractAll && !c.ExtractAllServerObjects && c.ExtractServerObjects) {
    c.Servers = ChosenObjects(FfrmServerObjects, kServers.Image);
    c.LogFileGroups = ChosenObjects(FfrmServerObjects, kLogFileGroups.Image);
    c.Tablespaces = ChosenObjects(FfrmServerObjects, kTablespaces.Image);
  }
  // Filled for the third data choice alone. For all tables, or the same tables as the structure,
  // Run() derives the list.
  if (!c.ExtractAll && c.ExtractData && !c.ExtractAllData && !c.ExtractDataSame)
    c.DataTables = ChosenObjects(FfrmDataObjects, kTables.Image);
  // A box counts when it exists, is ticked and is enabled. The last test is what silences options
  // that were ticked earlier and then ruled out by the destination.
  auto on = [this](const char *name) {
    QCheckBox *box = Option(QLatin1String(name));
    return box && box->isChecked() && box->isEnabled();
  };
  c.DisableForeignChecks = on("chDisableForeignChecks");
  c.GenerateCreate = on("chAddCreate");
  c.GenerateUse = on("cbGenerateUse");
  c.GenerateDropDatabase = on("chUseDropDB");
  c.GenerateDropObjects = on("chUseDropObjects");
  c.GenerateSetNames = on("cbSetNames");
  c.RecordBlockSize = FedRecsInBlock->value();
  c.CommitBlock = on("chInsertCommit");
  c.DataAfterDefinition = on("chDataAfterDef");
  c.WithDependencies = on("cbDependent");
  c.ExtractDataFromMrgTables = on("cbExtractMrg");
  c.InsertComments = on("cbInsertComment");
  c.AddSqlMode = on("cbAddSqlMode");
  c.ByVersion = MySqlVersionByIndex(FcbExtractForVersion->currentIndex());
  // With the box ticked and the length at 30 this gives 30; unticked it gives 0, whatever the
  // length box shows.
  c.TrimComments =
      Option(QStringLiteral("chTrimCommnets"))->isChecked() ? FseTrimCommnets->value() : 0;
  return c;
}

namespace {

const QString kGeneralSection = QStringLiteral("General");
const QString kOptionsSection = QStringLiteral("Options");

// The "Options" keys and the boxes they hold.
const QList<QPair<const char *, const char *>> &TemplateOptionKeys() {
  // The left names are the file format, and changing one makes existing templates lose that
  // setting. Boxes missing here, such as cbInsertComment and cbExtractMrg, keep their present
  // state when a template is loaded. The order counts on loading: chAddCreate comes before
  // chUseDropDB, because its toggle decides whether the latter is enabled and may take its value.
  static const QList<QPair<const char *, const char *>> keys = {
      {"GenerateCreateDB", "chAddCreate"},
      {"GenerateUseDB", "cbGenerateUse"},
      {"GenerateDropStatements", "chUseDropObjects"},
      {"GenerateDropDBStatements", "chUseDropDB"},
      {"GenerateSetNames", "cbSetNames"},
      {"InsertCommit", "chInsertCommit"},
      {"DisableForeignChecks", "chDisableForeignChecks"},
      {"DataAfterDefinition", "chDataAfterDef"},
      {"DependentObjects", "cbDependent"}};
  return keys;
}

// A section's entries "<caption without its last letter>_<n>", only those
// there (a count of 2000000000 costs nothing); a section whose count is no
// number or larger than its entries is added to the damaged ones.
QStringList ReadObjectSection(TCustomIniFile &ini, const QString &section, QStringList &damaged) {
  QStringList names;
  QString item = section;
  // The section DataTables thus has the entries DataTable_0, DataTable_1 and so on, the names that
  // WriteObjectSection() writes.
  item.chop(1);
  const TCountedIdents entries =
      CountedIdents(ini, section, QStringLiteral("Count"), item + QLatin1Char('_'), QString());
  for (const QString &ident : entries.Idents)
    names << ini.ReadString(section, ident, QString());
  // Entries without a value would otherwise become objects without a name.
  names.removeAll(QString());
  if (entries.Damaged)
    damaged << section;
  return names;
}

// The counterpart of ReadObjectSection(), so the two must agree on the format. Two tables a and b
// in the section DataTables give Count=2, DataTable_0=a and DataTable_1=b; the numbering starts at
// 0.
void WriteObjectSection(TCustomIniFile &ini, const QString &section, const QStringList &names) {
  QString item = section;
  item.chop(1);
  ini.WriteInteger(section, QStringLiteral("Count"), int(names.size()));
  for (int i = 0; i < names.size(); ++i)
    ini.WriteString(section, QStringLiteral("%1_%2").arg(item).arg(i), names[i]);
}

} // namespace

// Adds this wizard's settings after the base has saved its own. The ini object collects them in
// memory, and they reach the disk with UpdateFile() at the end.
void TfmExtractMetadata::SaveTemplate(const QString &fileName) {
  TfmThreadedWizard::SaveTemplate(fileName);
  TMemIniFile ini(fileName);
  // Has to stay above 305: ApplyTemplate() reads files up to that number by the older rule, with a
  // yes/no value for the data instead of the word written below.
  ini.WriteInteger(kGeneralSection, QStringLiteral("TemplateVersion"), 306);
  ini.WriteBool(kGeneralSection, QStringLiteral("ExtractCompletely"), FcbExtractAll->isChecked());
  ini.WriteBool(kGeneralSection, QStringLiteral("ExtractMetadata"),
                FchExtractDBObjects->isChecked());
  ini.WriteBool(kGeneralSection, QStringLiteral("ExtractData"), FchExtractData->isChecked());
  ini.WriteBool(kGeneralSection, QStringLiteral("ExtractAll"),
                FcbExtractAllMetaobjects->isChecked());
  ini.WriteBool(kGeneralSection, QStringLiteral("ExtractServerAll"),
                FcbExtractAllServerObjects->isChecked());
  // ApplyTemplate() compares these words literally, and takes a word it doesn't know as Selected.
  ini.WriteString(kGeneralSection, QStringLiteral("ExtractDataTables"),
                  FrbDataSame->isChecked()  ? QStringLiteral("Objects")
                  : FrbAllData->isChecked() ? QStringLiteral("All")
                                            : QStringLiteral("Selected"));
  // A single file and separate files are both stored as 1, so a template tells apart only the
  // editor and the disk.
  ini.WriteInteger(kGeneralSection, QStringLiteral("ScriptOptions"),
                   FfrmScript->ScriptDestinationType() == sdtScriptEditor ? 0 : 1);
  ini.WriteString(kGeneralSection, QStringLiteral("FileName"), FfrmScript->FileName());
  ini.WriteBool(kGeneralSection, QStringLiteral("AbortOnError"), FcbAbortOnError->isChecked());
  for (const auto &[key, box] : TemplateOptionKeys()) {
    QCheckBox *b = Option(QLatin1String(box));
    // Stores what takes effect, not what is ticked: a ticked but disabled box is saved as off.
    ini.WriteBool(kOptionsSection, QLatin1String(key), b->isChecked() && b->isEnabled());
  }
  ini.WriteInteger(kOptionsSection, QStringLiteral("CommitAfter"), FedRecsInBlock->value());
  ini.WriteBool(kOptionsSection, QStringLiteral("LoadToEditor"), FcbLoadToEditor->isChecked());
  ini.WriteInteger(kOptionsSection, QStringLiteral("ExtractForVersionIndex"),
                   FcbExtractForVersion->currentIndex());
  ini.WriteString(kOptionsSection, QStringLiteral("FileCharset"), FfrmScript->CharsetString());
  // Object names are written only for choices made by hand. For "all" no names are stored, so such
  // a template fits another database as well.
  if (!FcbExtractAll->isChecked() && FchExtractDBObjects->isChecked() &&
      !FcbExtractAllMetaobjects->isChecked())
    for (const TObjectKind &kind : DatabaseObjectKinds())
      WriteObjectSection(ini, KindCaption(kind), ChosenObjects(FfrmMetaObjects, kind.Image));
  // the server-level kinds the source's server has
  if (!FcbExtractAll->isChecked() && FchExtractServerObjects->isChecked() &&
      FchExtractServerObjects->isEnabled() && !FcbExtractAllServerObjects->isChecked())
    for (const TObjectKind &kind : {kServers, kLogFileGroups, kTablespaces})
      if (FcbServerObjects->findData(kind.Image) >= 0)
        WriteObjectSection(ini, KindCaption(kind), ChosenObjects(FfrmServerObjects, kind.Image));
  // The same rule for the rows: a list belongs to the file only with the "selected" choice.
  if (!FcbExtractAll->isChecked() && FchExtractData->isChecked() && FrbSelData->isChecked())
    WriteObjectSection(ini, QStringLiteral("DataTables"),
                       ChosenObjects(FfrmDataObjects, kTables.Image));
  ini.UpdateFile();
}

// A missing file raises an exception before anything in the wizard has changed.
void TfmExtractMetadata::LoadTemplate(const QString &fileName) {
  if (!QFileInfo(fileName).isFile())
    throw Exception(GetMessageStringFmt(QStringLiteral("sCouldNotFindTemplate"),
                                        QStringLiteral("Could not find the template file %s!"),
                                        {fileName}));
  TMemIniFile ini(fileName);
  // Applied at once, since this box is on the first page and needs no connection. The rest depends
  // on the server and the object lists.
  FcbExtractAll->setChecked(
      ini.ReadBool(kGeneralSection, QStringLiteral("ExtractCompletely"), false));
  // Without a database the name waits for OpenSourceDatabase(), which applies the template once
  // the source is open. With one bound it is applied right away and the name cleared, so it isn't
  // applied a second time.
  FTemplateFileName = fileName;
  if (ManagerDatabase()) {
    FTemplateFileName.clear();
    ApplyTemplate(fileName);
  }
}

// Expects an open database and the filled kind lists. The order follows the dependencies:
// components first, then the pages, the data choice, the destination, the options and the object
// lists, because each step settles which of the next widgets are enabled.
void TfmExtractMetadata::ApplyTemplate(const QString &fileName) {
  TMemIniFile ini(fileName);
  // A key that the file lacks leaves an enabled box as it is.
  auto readBox = [&](QCheckBox *box, const QString &section, const QString &key) {
    // a box the destination or the server leaves no room for stays unchecked
    box->setChecked(box->isEnabled() && ini.ReadBool(section, key, box->isChecked()));
  };
  readBox(FchExtractDBObjects, kGeneralSection, QStringLiteral("ExtractMetadata"));
  readBox(FchExtractData, kGeneralSection, QStringLiteral("ExtractData"));
  readBox(FcbExtractAllMetaobjects, kGeneralSection, QStringLiteral("ExtractAll"));
  readBox(FcbExtractAllServerObjects, kGeneralSection, QStringLiteral("ExtractServerAll"));
  readBox(FcbAbortOnError, kGeneralSection, QStringLiteral("AbortOnError"));
  // Needed between the component boxes and the data choice: it decides whether "the same objects"
  // is enabled, and that is tested below.
  UpdatePages();
  // A file without a version reads as 0 and so takes the older rule. 305 still does, and 306,
  // which SaveTemplate() writes, takes the other branch.
  if (ini.ReadInteger(kGeneralSection, QStringLiteral("TemplateVersion"), 0) <= 305) {
    (ini.ReadBool(kGeneralSection, QStringLiteral("ExtractAllData"), false) ? FrbAllData
                                                                            : FrbSelData)
        ->setChecked(true);
  } else {
    // The word Objects falls back to the selected tables when the template extracts no structure
    // to which "the same" could refer.
    const QString data =
        ini.ReadString(kGeneralSection, QStringLiteral("ExtractDataTables"), QString());
    QRadioButton *choice = data == QLatin1String("Objects") ? FrbDataSame
                           : data == QLatin1String("All")   ? FrbAllData
                                                            : FrbSelData;
    (choice->isEnabled() ? choice : FrbSelData)->setChecked(true);
  }
  // Uses click() because it acts like the user's press and sends clicked, which setChecked()
  // doesn't. It comes before the options, since the destination decides which boxes are enabled.
  // With 1 stored, a destination that is already on disk stays as it is, separate files included.
  if (ini.ReadInteger(kGeneralSection, QStringLiteral("ScriptOptions"), 1) == 0)
    FfrmScript->rbScript()->click();
  else if (FfrmScript->ScriptDestinationType() == sdtScriptEditor)
    FfrmScript->rbFile()->click();
  FfrmScript->SetFileName(
      ini.ReadString(kGeneralSection, QStringLiteral("FileName"), FfrmScript->FileName()));
  for (const auto &[key, box] : TemplateOptionKeys())
    readBox(Option(QLatin1String(box)), kOptionsSection, QLatin1String(key));
  FedRecsInBlock->setValue(
      ini.ReadInteger(kOptionsSection, QStringLiteral("CommitAfter"), FedRecsInBlock->value()));
  // Run before the next line because it sets the enabled state of the editor box, on which
  // readBox() depends.
  tsOptionsShow();
  readBox(FcbLoadToEditor, kOptionsSection, QStringLiteral("LoadToEditor"));
  // The index comes from a file and may not fit this list: with five versions an index of 7 or -1
  // selects the first one.
  const int version = ini.ReadInteger(kOptionsSection, QStringLiteral("ExtractForVersionIndex"), 0);
  FcbExtractForVersion->setCurrentIndex(
      version >= 0 && version < FcbExtractForVersion->count() ? version : 0);
  const int charset = FfrmScript->cbFileCharset()->findText(
      ini.ReadString(kOptionsSection, QStringLiteral("FileCharset"),
                     QStringLiteral("Database default")),
      Qt::MatchExactly);
  // A charset name that the list doesn't know leaves the present choice alone.
  if (charset >= 0)
    FfrmScript->cbFileCharset()->setCurrentIndex(charset);
  // Collects the sections whose entries don't add up. They are reported together at the very end,
  // so a damaged section doesn't keep the remaining settings from being applied.
  QStringList damaged;
  // Each kind is set, also with an empty list, so that picks made before don't mix with the
  // template's. The server kinds below are limited to those the source's server offers.
  for (const TObjectKind &kind : DatabaseObjectKinds())
    FfrmMetaObjects->SetObjects(kind.Image, ReadObjectSection(ini, KindCaption(kind), damaged));
  for (const TObjectKind &kind : {kServers, kLogFileGroups, kTablespaces})
    if (FcbServerObjects->findData(kind.Image) >= 0)
      FfrmServerObjects->SetObjects(kind.Image, ReadObjectSection(ini, KindCaption(kind), damaged));
  if (FrbSelData->isChecked())
    FfrmDataObjects->SetObjects(kTables.Image,
                                ReadObjectSection(ini, QStringLiteral("DataTables"), damaged));
  FcbObjects->setCurrentIndex(0);
  UpdateButtons();
  ShowDamagedTemplate(fileName, damaged);
}

// Called for a new run; takes the choices as they stand and gives the thread its own copy, so
// later changes in the wizard don't reach it.
TWizardThread *TfmExtractMetadata::CreateWizardThread() {
  TExtractMetadataChoices choices = Choices();
  // The editor gets its text through a file too: a private one is written and opened in
  // ProcessFinished().
  FScriptIsTemporary = choices.Destination == sdtScriptEditor;
  if (FScriptIsTemporary)
    choices.FileName = NewPrivateScriptFile(QStringLiteral("extract"));
  // Left empty for separate files, as there is no single script to open afterwards.
  FScriptFileName = choices.Destination == sdtSeparateFiles ? QString() : choices.FileName;
  auto *thread = new TExtractMetadataThread(this, FProgressFrame, choices);
  thread->SetManagerDatabase(ManagerDatabase());
  return thread;
}

void TfmExtractMetadata::ProcessStarted() {
  TfmThreadedWizard::ProcessStarted();
}

void TfmExtractMetadata::ProcessFinished() {
  // This and the charset are taken before the base's handler runs, so the result doesn't depend on
  // what that does to the thread or the widgets. A run with errors still opens its script if the
  // file exists; a stopped one doesn't.
  const bool open =
      !ThreadStopped() && !FScriptFileName.isEmpty() &&
      (FScriptIsTemporary || (FcbLoadToEditor->isChecked() && FcbLoadToEditor->isEnabled())) &&
      QFileInfo::exists(FScriptFileName);
  const TCharsetType charset = FfrmScript->CharsetType();
  TfmThreadedWizard::ProcessFinished();
  if (open) {
    // The editor is given the registered database and not the wizard's private copy, which is
    // deleted with the wizard. It is looked up again because the list's pointer may be outdated
    // after a long run.
    auto *chosen = FindRegisteredDatabase(FcbSourceDB->currentData().value<QObject *>());
    OpenSQLScript(FScriptFileName, charset == ctUndefined ? ctUtf8 : charset, FScriptIsTemporary,
                  chosen, false, true, FScriptIsTemporary);
  }
}

// --- TExtractMetadataThread -----------------------------------------------------------

TExtractMetadataThread::TExtractMetadataThread(TfmExtractMetadata *wizard, QObject *progress,
                                               const TExtractMetadataChoices &choices)
    : TWizardThread(wizard, progress), FChoices(choices), FOwner(wizard) {}

TExtractMetadataThread::~TExtractMetadataThread() = default;

// The worker's way to the progress frame. Without a window the message is dropped and the
// extraction goes on. In this thread code 11 carries the total, 3 the text of the current step and
// 12 the text of an error.
void TExtractMetadataThread::Send(int code, qint64 value, const QString &text) {
  if (ProgressHWND())
    SendProgressMessage(ProgressHWND(), code, value, text);
}

// Wraps Run() so that a failure ends in a message on the progress frame instead of leaving the
// thread. Run() itself reports its end with code 6 or 7; after an exception it is code 9.
void TExtractMetadataThread::Execute() {
  Send(1);
  Send(3, 0, Msg("sPreparing", "Preparing..."));
  try {
    Run();
  } catch (const std::exception &e) {
    FOwner->SetFinishedWithErrors(true);
    // The application's own exceptions carry their message as a QString; for others, what() is
    // taken as UTF-8.
    const auto *ex = dynamic_cast<const Exception *>(&e);
    Send(12, 0,
         GetMessageStringFmt(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                             {ex ? ex->Message() : QString::fromUtf8(e.what())}));
    Send(9);
  }
}

// Counts and shows a failure met while storing an object's file. It does the work of the
// extractor's error event, but has no abort flag to answer with, so it stops the extractor through
// FMetaData.
void TExtractMetadataThread::ReportError(const QString &text) {
  Send(12, 0, text);
  Send(2, -1);
  ++FErrorCount;
  FOwner->SetFinishedWithErrors(true);
  // The wait comes before the test, so a stop requested during the pause is seen at once.
  PauseIfNeed();
  if ((Terminated() || FChoices.AbortOnError) && FMetaData)
    FMetaData->SetAborted(true);
}

// Stores what the extractor has written to the shared buffer as the text of one object, then
// empties the buffer for the next. With a single script it does nothing, because the extractor
// writes straight to the file.
void TExtractMetadataThread::MoveToObjectFile(const QString &kindCaption, const QString &name) {
  if (FChoices.Destination != sdtSeparateFiles || !FBuffer)
    return;
  // Called from the extractor's events, some of them on its way out of a
  // table: the failure is reported here and never thrown.
  // an object's rows follow its definition in its own file
  const QString key = kindCaption + QLatin1Char('\n') + name;
  // The first call for an object makes its path, with the paths already in use passed along; a
  // later call for the same object finds that path again. This is how a table's rows get behind
  // its definition.
  const QString path =
      FObjectFiles.contains(key)
          ? FObjectFiles.value(key)
          : ExtractObjectFile(FChoices.SeparateDir, kindCaption, name, FObjectFiles.values());
  if (path.isEmpty()) {
    // The text is dropped, or it would end up in the next object's file.
    FBuffer->Clear();
    ReportError(name + QStringLiteral(": ") +
                GetMessageStringFmt(QStringLiteral("sBadObjectFileName"),
                                    QStringLiteral("No file name can be made of \"%s\"."), {name}));
    return;
  }
  FObjectFiles.insert(key, path);
  // The kind's folder is made with its first object; the call does no harm when it exists.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // The file's buffer takes a short text whole and hands it to the disk only
  // when the file closes, where a refusal would go unseen: it is flushed
  // here, so that a cut file is an error of the run.
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) &&
                       WriteWholeBytes(file, FBuffer->Bytes()) && FlushWholeFile(file);
  // Emptied after a failed write as well, for the same reason as above. The error text is still
  // available from the file object, which lives until the method ends.
  FBuffer->Clear();
  if (!written)
    ReportError(GetMessageStringFmt(QStringLiteral("sFileWriteErrorFmt"),
                                    QStringLiteral("File write error: %s"),
                                    {QDir::toNativeSeparators(path)}) +
                QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
}

// Works in four parts: connect and lock the database, turn the choices into lists and settings of
// the extractor, hook its events, then extract into the buffer or the script. It throws for what
// ends the whole run, and Execute() reports that; errors of single objects go through the events.
void TExtractMetadataThread::Run() {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db)
    throw Exception(Msg("sDatabaseNotSpecified", "Database to extract is not specified"));
  db->LockDatabase();
  // Releases the lock on each way out, exceptions included. It is declared before the extractor
  // and therefore destroyed after it, so the connection is still there while the extractor goes.
  // Errors are swallowed because an exception leaving a destructor would end the program.
  struct Unlock {
    TMyDatabase *Db;
    ~Unlock() {
      try {
        if (Db->Active())
          Db->Disconnect();
      } catch (...) {
      }
      Db->UnlockDatabase();
    }
  } unlock{db};
  // Connects only when needed, but the Unicode step is required for a connection that is already
  // open as well.
  if ((!db->Active() && !db->Connect()) || !ConnectInFullUnicode(db))
    throw Exception(GetMessageStringFmt(QStringLiteral("sCannotConnectTo"),
                                        QStringLiteral("Cannot connect to the database %s."),
                                        {db->Alias()}));

  TMyMetaData md;
  md.SetManagerDatabase(db);
  // Lets ReportError() stop the extractor. The guard below is declared after it and so resets the
  // pointer before the extractor is destroyed.
  FMetaData = &md;
  struct Forget {
    TMyMetaData *&Data;
    ~Forget() { Data = nullptr; }
  } forget{FMetaData};
  const TExtractMetadataChoices &c = FChoices;
  const bool allObjects = c.ExtractAll || c.ExtractAllMetaObjects;
  QStringList tables;
  int objectCount = 0;
  // For "all", the names are read from the database now and not from the wizard, so objects
  // created since the pages were filled are included.
  if (allObjects) {
    tables = AllNames(db->Tables());
    md.SetTableList(tables);
    md.SetUDFList(AllNames(db->UDFs()));
    md.SetProcedureList(AllNames(db->Procedures()));
    md.SetFunctionList(AllNames(db->Functions()));
    md.SetViewList(AllNames(db->Views()));
    md.SetEventList(AllNames(db->Events()));
    md.SetTriggerList(AllNames(db->TriggerList()));
    // Sequences have no list of their own in the choices, so they come along with "all" and not
    // with a selection by hand.
    md.AllSequences = true;
    md.RefreshNames = false;
  } else if (c.ExtractDBObjects) {
    tables = c.Tables;
    md.SetTableList(c.Tables);
    md.SetUDFList(c.UDFs);
    md.SetProcedureList(c.Procedures);
    md.SetFunctionList(c.Functions);
    md.SetViewList(c.Views);
    md.SetEventList(c.Events);
    md.SetTriggerList(c.Triggers);
    // The picked names date from the wizard's pages, unlike those of the other branch, which were
    // read a moment ago and go with false.
    md.RefreshNames = true;
  }
  // Checked ahead of "extract all": a server without such objects gives none, even when everything
  // was asked for.
  if (c.ServerObjectsSupported) {
    if (c.ExtractAll || (c.ExtractServerObjects && c.ExtractAllServerObjects)) {
      // The names come over a separate host connection, closed again before the extraction starts.
      // The connect is a plain one, since this thread may wait without blocking the window.
      std::unique_ptr<TServObjHost> host = db->CreateHostObject();
      db->PrepareHostInfo(host.get());
      host->Connect();
      if (auto *my = qobject_cast<TMyHost *>(host.get())) {
        md.SetServerList(AllNames(my->Servers()));
        md.SetLogFileGroupList(AllNames(my->LogFileGroups()));
        md.SetTablespaceList(AllNames(my->TableSpaces()));
      }
      host->Disconnect();
    } else if (c.ExtractServerObjects) {
      md.SetServerList(c.Servers);
      md.SetLogFileGroupList(c.LogFileGroups);
      md.SetTablespaceList(c.Tablespaces);
    }
  }
  // "Extract all" and "the same" reuse the structure's table list, "all data" reads the tables
  // afresh, as the structure may cover fewer, and otherwise the picked list is used.
  QStringList dataTables;
  if (c.ExtractAll || c.ExtractData) {
    if (c.ExtractAll || c.ExtractAllData)
      dataTables = c.ExtractAll ? tables : AllNames(db->Tables());
    else if (c.ExtractDataSame)
      dataTables = tables;
    else
      dataTables = c.DataTables;
  }
  for (const QString &t : dataTables)
    md.DataTables()->Add(t);
  // Counts the steps for the progress bar over the lists as the extractor holds them. Sequences
  // are not among them, which is why their finish handler sends no step.
  for (TStrings *list : std::initializer_list<TStrings *>{
           md.TableList(), md.UDFList(), md.ProcedureList(), md.FunctionList(), md.ViewList(),
           md.EventList(), md.TriggerList(), md.ServerList(), md.LogFileGroupList(),
           md.TablespaceList()})
    objectCount += list->Count();

  md.DisableForeignChecks = c.DisableForeignChecks;
  md.GenerateCreate = c.GenerateCreate;
  md.GenerateUse = c.GenerateUse;
  md.GenerateDropDatabase = c.GenerateDropDatabase;
  md.GenerateDropObjects = c.GenerateDropObjects;
  md.GenerateSetNames = c.GenerateSetNames;
  md.SetRecordBlockSize(c.RecordBlockSize);
  md.SetCommitBlock(c.CommitBlock);
  md.DataAfterDefinition = c.DataAfterDefinition;
  md.WithDependencies = c.WithDependencies;
  md.ExtractDataFromMrgTables = c.ExtractDataFromMrgTables;
  md.SetInsertComments(c.InsertComments);
  md.AddSqlMode = c.AddSqlMode;
  md.ByVersion = c.ByVersion;
  md.TrimComments = c.TrimComments;
  md.SetOutputCharset(c.FileCharset);

  // the extractor's events
  const bool separate = c.Destination == sdtSeparateFiles;
  // Only ever raises the flag, so an abort that the extractor has already decided on isn't taken
  // back. The pause comes first, so a stop during it takes effect.
  auto stopRequested = [this](bool &abort) {
    PauseIfNeed();
    if (Terminated())
      abort = true;
  };
  md.OnStartExtraction = [this, db](TAbstractMetaData *sender, TStream *stream) {
    TBaseServer *server = GetServerKind();
    // If the server kind is unknown, the application's name stands in for the product's in the
    // script's header comment.
    sender->WriteBufToStream(ExtractHeaderComment(server ? server->GetProductName()
                                                         : QCoreApplication::applicationName(),
                                                  QCoreApplication::applicationVersion(),
                                                  db->Host(), db->Port(), db->Name()),
                             stream);
  };
  // Clears the buffer at the start of a definition, so that text written between two objects
  // doesn't get into the file of the next one. An object that is no named item is reported with an
  // empty name.
  md.OnExtractMetadata = [this, separate, stopRequested](TAbstractMetaData *, const QString &,
                                                         QObject *object, bool &abort) {
    if (separate && FBuffer)
      FBuffer->Clear();
    auto *item = qobject_cast<TMetaNamedItem *>(object);
    Send(3, 0,
         GetMessageStringFmt(QStringLiteral("sExtractingDefFor"),
                             QStringLiteral("Extracting definition for %s..."),
                             {item ? item->Name() : QString()}));
    stopRequested(abort);
  };
  // By now the definition is complete in the buffer and can be stored. The step counts even if
  // there is no item to name a file by.
  md.OnExtractMetadataFinish = [this](TAbstractMetaData *, QObject *object) {
    auto *item = qobject_cast<TMetaNamedItem *>(object);
    if (item)
      MoveToObjectFile(KindCaption(KindOf(item)), item->Name());
    Send(2, -1);
    Send(3, 0, Msg("sCompleted", "Completed"));
  };
  // Server objects have one event instead of a start and a finish, so storing the text, the
  // message, the step and the check for a stop all happen here.
  md.OnExtractServerObjectEvent = [this, stopRequested](TAbstractMetaData *, TMyHostItem *object,
                                                        bool &abort) {
    if (object) {
      MoveToObjectFile(KindCaption(KindOf(object)), object->Name());
      Send(3, 0,
           GetMessageStringFmt(QStringLiteral("sExtractingDefFor"),
                               QStringLiteral("Extracting definition for %s..."),
                               {object->Name()}));
    }
    Send(2, -1);
    stopRequested(abort);
  };
  // Sequences come by name and not as objects, but follow the same pattern: clear the buffer at
  // the start, store it at the finish.
  md.OnExtractSequence = [this, separate, stopRequested](TAbstractMetaData *, const QString &name,
                                                         bool &abort) {
    if (separate && FBuffer)
      FBuffer->Clear();
    Send(3, 0,
         GetMessageStringFmt(QStringLiteral("sExtractingDefFor"),
                             QStringLiteral("Extracting definition for %s..."), {name}));
    stopRequested(abort);
  };
  md.OnExtractSequenceFinish = [this](TAbstractMetaData *, const QString &name) {
    MoveToObjectFile(KindCaption(kSequences), name);
    Send(3, 0, Msg("sCompleted", "Completed"));
  };
  md.OnExtractDataStart = [this](TAbstractMetaData *, const QString &table) {
    Send(3, 0,
         GetMessageStringFmt(QStringLiteral("sExtractingDataFor"),
                             QStringLiteral("Extracting data for %s..."), {table}));
  };
  md.OnExtractData = [this, stopRequested](TAbstractMetaData *, const QString &table, bool &abort,
                                           int recNo) {
    // Shows a running count at 100000, 200000 and so on. Record 0 has to be excluded, since 0 %
    // 100000 is 0 too. The check for a stop is made on each call, so a large table can be
    // interrupted midway.
    if (recNo > 0 && recNo % 100000 == 0) {
      Send(13, 0,
           GetMessageStringFmt(QStringLiteral("sCopyingDataFor"),
                               QStringLiteral("Copying data for table %s..."), {table}) +
               QStringLiteral(" (") +
               GetMessageStringFmt(QStringLiteral("sRecordNumber"),
                                   QStringLiteral("Record number: %d"), {recNo}) +
               QLatin1Char(')'));
    }
    stopRequested(abort);
  };
  md.OnExtractDataFinish = [this](TAbstractMetaData *, const QString &table) {
    // Uses the same kind caption and name as the table's definition, so the rows are appended to
    // that file. If no definition was extracted, this call makes the file.
    MoveToObjectFile(KindCaption(kTables), table);
    Send(3, 0, Msg("sCompleted", "Completed"));
    Send(2, -1);
  };
  // An object's failure is shown and counted, and ends the run only if the user chose so or has
  // stopped it. The step is still sent, so the bar can reach its total without a finish event.
  md.OnExtractionError = [this](TAbstractMetaData *, const QString &objectName,
                                const std::exception &error, bool &abort) {
    const auto *ex = dynamic_cast<const Exception *>(&error);
    QString text = ex ? ex->Message() : QString::fromUtf8(error.what());
    if (!objectName.isEmpty())
      text = objectName + QStringLiteral(": ") + text;
    Send(12, 0, text);
    Send(2, -1);
    ++FErrorCount;
    FOwner->SetFinishedWithErrors(true);
    if (FBuffer)
      FBuffer->Clear();
    PauseIfNeed();
    if (Terminated() || FChoices.AbortOnError)
      abort = true;
  };

  // Each object is one step and each table with data one more: 12 objects and 5 data tables make
  // 17, even if the tables are the same.
  Send(11, objectCount + dataTables.size());
  if (separate) {
    // Clearing is needed because object files are opened for appending: old files would keep their
    // text and grow with each run. If it fails, the run ends before anything is written.
    if (QDir(c.SeparateDir).exists() && !ClearExtractFolder(c.SeparateDir, AllKindCaptions()))
      throw Exception(GetMessageStringFmt(QStringLiteral("sCannotClearFolder"),
                                          QStringLiteral("Cannot remove the old files of %s."),
                                          {c.SeparateDir}));
    if (!QDir().mkpath(c.SeparateDir))
      throw Exception(GetMessageStringFmt(QStringLiteral("sCannotCreateDir"),
                                          QStringLiteral("Cannot create the folder %s."),
                                          {c.SeparateDir}));
    TMemoryStream buffer;
    // The event handlers reach the buffer through this pointer. It is reset on both ways out,
    // because the buffer ends with this block while the extractor and its handlers live on.
    FBuffer = &buffer;
    md.SetUseExistStream(true);
    try {
      md.Extract(&buffer);
    } catch (...) {
      FBuffer = nullptr;
      throw;
    }
    FBuffer = nullptr;
  } else {
    // fmCreate empties a file that exists. The stream stands outside the try block so that the
    // handler can still ask it for the reason.
    TScriptFileStream file(c.FileName, fmCreate);
    try {
      md.Extract(&file);
    } catch (const EWriteError &) {
      // a full disk ends the run, named as an object's file that the disk
      // cuts short is
      throw Exception(GetMessageStringFmt(QStringLiteral("sFileWriteErrorFmt"),
                                          QStringLiteral("File write error: %s"),
                                          {QDir::toNativeSeparators(c.FileName)}) +
                      QStringLiteral(" (") + file.Reason() + QLatin1Char(')'));
    }
  }

  if (md.Aborted()) {
    // An abort has two causes: a stop by the user with no errors counts as clean, whereas an abort
    // on error has counted at least one and stays marked as failed.
    FOwner->SetFinishedWithErrors(FErrorCount > 0);
    Send(6, 0, InterruptedMessage(FErrorCount));
  } else {
    Send(7, 0, CompletedMessage(FErrorCount));
  }
}

// Shows the wizard without waiting for it and returns it to the caller. Without a database, or
// with one that isn't listed, the choice made by FillSourceList() stays.
TfmExtractMetadata *ShowExtractMetadataWizard(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmExtractMetadata>(nullptr);
  if (database)
    wizard->SelectSourceDatabase(database);
  wizard->show();
  wizard->raise();
  return wizard;
}
