#include "wizards/compare/CopyDatabaseF.h"

#include "appcore/BaseServer.h"
#include "compare/MySqlScript.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/MySelectObjectsFm.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaServer.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "registration/ConnectFm.h"
#include "registration/LoadConnectInfoFm.h"
#include "shell/ConnectionWait.h"
#include "shell/VantixBaseF.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqlwindows/ProgressFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

const QList<TOptionBox> kOptionBoxes = {
    {"chCommit", "&Commit each data block", true, true},
    {"chDataAfterDefinition", "&Extract table data just after its definition", false, true},
    {"chDeleteAllRows", "Delete old records before copying", false, true},
    {"chDropObject", "Drop &object if exists", false, false},
    {"chDisableChecks", "Disable &foreign key checks", true, false},
    {"cbDependent", "Copy dependent objects", false, false},
    {"chCopyPriv", "Copy privileges", false, false},
};

// A database object of the server kind with the registration's settings.
std::unique_ptr<TManagerDatabase> CopyOf(TManagerDatabase *registration) {
  TBaseServer *server = GetServerKind();
  if (!server || !registration)
    return nullptr;
  std::unique_ptr<TManagerDatabase> copy(server->CreateManagerDatabase(nullptr));
  copy->AssignProperties(registration);
  copy->SetModified(false);
  return copy;
}

// A combo box that fills its list as it drops down.
class TPopupComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> OnInitPopup;
  void showPopup() override {
    if (OnInitPopup)
      OnInitPopup();
    QComboBox::showPopup();
  }
};

} // namespace

// --- TfmCopyDB ------------------------------------------------------------------------------

TfmCopyDB::TfmCopyDB(QWidget *owner) : TfmThreadedWizard(owner) {
  setObjectName(QStringLiteral("fmCopyDB"));
  BuildPages();
  QList<TDatabasePickerItem> items;
  FillDatabaseComboItems(items, QString(), false, true, 0, false);
  for (const TDatabasePickerItem &item : items)
    if (qobject_cast<TMyDatabase *>(item.Value))
      FcbSourceDB->addItem(item.Description, QVariant::fromValue<QObject *>(item.Value));
  FillHosts();
  FillTargets();
  pcWizard()->SetActivePage(tsBegin());
  HookPageEvents(
      this, [this](TTabSheet *page, bool &allow) { pcWizardPageChanging(page, allow); },
      [this] {
        // the accounts are read from the server when the page first shows
        if (pcWizard()->ActivePage() == FtsServerObjects && !FServerObjectsListed) {
          FServerObjectsListed = true;
          try {
            FServerPage.Frame->SetObjectsType(FServerPage.Kinds->currentData().toInt());
          } catch (const Exception &e) {
            ShowErrorMessage(e.Message());
          }
        }
        UpdateButtons();
      });
  bTemplates()->hide();
  UpdatePages();
  FormatCaption();
}

TfmCopyDB::~TfmCopyDB() {
  for (TMySelectObjectsFrame *frame : {FPage.Frame, FServerPage.Frame, FfrmCopyData})
    frame->OnObjectsListChanged = nullptr;
}

void TfmCopyDB::BuildPages() {
  AssignHelpContext(9260);
  wipWizard()->SetCaption(QStringLiteral("Copy Database"));
  laWelcome()->setText(QStringLiteral("Welcome to the Copy Database Wizard!\nThis wizard copies "
                                      "the structure and data of a database into another one."));
  laWill()->hide();
  const auto changed = [this] { UpdateButtons(); };

  tsBegin()->SetHelpContext(9261);
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *sourceForm = new QFormLayout;
  FcbSourceDB = new QComboBox(tsBegin());
  FcbSourceDB->setObjectName(QStringLiteral("cbSourceDB"));
  sourceForm->addRow(QStringLiteral("Source &database"), FcbSourceDB);
  auto *destination = new QGroupBox(QStringLiteral(" Destination database "), tsBegin());
  destination->setObjectName(QStringLiteral("rgDestinationDB1"));
  auto *destinationLayout = new QVBoxLayout(destination);
  FrbRegistered = new QRadioButton(QStringLiteral("&Registered database"), destination);
  FrbRegistered->setObjectName(QStringLiteral("rbRegistered"));
  FrbRegistered->setChecked(true);
  FrbUnregistered = new QRadioButton(QStringLiteral("&Non-registered database"), destination);
  FrbUnregistered->setObjectName(QStringLiteral("rbUnregistered"));
  FrbNewDatabase = new QRadioButton(QStringLiteral("Into new database"), destination);
  FrbNewDatabase->setObjectName(QStringLiteral("rbNewDatabase"));
  destinationLayout->addWidget(FrbRegistered);
  destinationLayout->addWidget(FrbUnregistered);
  destinationLayout->addWidget(FrbNewDatabase);
  if (begin) {
    begin->insertLayout(begin->count() - 1, sourceForm);
    begin->insertWidget(begin->count() - 1, destination);
  }
  connect(FcbSourceDB, &QComboBox::currentIndexChanged, this, [this] {
    FDatabase.reset();
    // the targets without the source chosen now
    FillTargets();
    FormatCaption();
    UpdateButtons();
  });
  for (QRadioButton *rb : {FrbRegistered, FrbUnregistered, FrbNewDatabase})
    connect(rb, &QRadioButton::toggled, this, [this] { UpdateDestination(); });

  FtsDatabases = AddPage(QStringLiteral("Destination"), QStringLiteral("tsDatabases"));
  FtsDatabases->SetHelpContext(9262);
  auto *databases = new QVBoxLayout(FtsDatabases);
  FpaRegistered = new QWidget(FtsDatabases);
  auto *registered = new QFormLayout(FpaRegistered);
  FcbRegHosts = new QComboBox(FpaRegistered);
  FcbRegHosts->setObjectName(QStringLiteral("cbRegHosts"));
  registered->addRow(QStringLiteral("&Host"), FcbRegHosts);
  FcbRegDBs = new QComboBox(FpaRegistered);
  FcbRegDBs->setObjectName(QStringLiteral("cbRegDBs"));
  FcbRegDBs->setPlaceholderText(QStringLiteral("<There are no registered databases on this host>"));
  registered->addRow(QStringLiteral("&Database"), FcbRegDBs);
  FpaNew = new QWidget(FtsDatabases);
  auto *unregistered = new QVBoxLayout(FpaNew);
  unregistered->setContentsMargins(0, 0, 0, 0);
  FfrmConnect = new TConnectFrame(FpaNew);
  FfrmConnect->setObjectName(QStringLiteral("frmConnect"));
  FfrmConnect->SetWithNamedPipe(false);
  FfrmConnect->LoadSettings();
  FfrmConnect->OnChange = [this](QObject *) { UpdateButtons(); };
  FfrmLoadConnectInfo = new TLoadConnectInfoFrame(FpaNew);
  FfrmLoadConnectInfo->setObjectName(QStringLiteral("LoadConnectInfoFrame"));
  // a registration's server settings, and its database for an existing target
  FfrmLoadConnectInfo->OnLoadConnectInfo = [this](QObject *, TManagerDatabase *database) {
    if (!database)
      return;
    FfrmConnect->Load(database);
    if (FrbUnregistered->isChecked())
      FcbUnregDB->setEditText(database->Name());
    else
      FedCreateDB->setFocus();
    UpdateButtons();
  };
  FfrmLoadConnectInfo->Load();
  auto *connectRow = new QHBoxLayout;
  connectRow->addWidget(FfrmConnect, 1);
  connectRow->addWidget(FfrmLoadConnectInfo, 0, Qt::AlignTop);
  unregistered->addLayout(connectRow);
  FloNew = new QFormLayout;
  auto *unregDB = new TPopupComboBox(FpaNew);
  unregDB->OnInitPopup = [this] { FillUnregisteredDatabases(); };
  FcbUnregDB = unregDB;
  FcbUnregDB->setObjectName(QStringLiteral("cbUnregDB"));
  FcbUnregDB->setEditable(true);
  FcbUnregDB->setInsertPolicy(QComboBox::NoInsert);
  FedCreateDB = new QLineEdit(FpaNew);
  FedCreateDB->setObjectName(QStringLiteral("edCreateDB"));
  FchCreateProfile = new QCheckBox(QStringLiteral("&Register destination database"), FpaNew);
  FchCreateProfile->setObjectName(QStringLiteral("chCreateProfile"));
  FloNew->addRow(QStringLiteral("&Database"), FcbUnregDB);
  FloNew->addRow(QStringLiteral("&Database"), FedCreateDB);
  FloNew->addRow(FchCreateProfile);
  unregistered->addLayout(FloNew);
  databases->addWidget(FpaRegistered);
  databases->addWidget(FpaNew);
  databases->addStretch(1);
  FpaNew->hide();
  connect(FcbRegHosts, &QComboBox::currentIndexChanged, this, [this] {
    FillTargets();
    FormatCaption();
    UpdateButtons();
  });
  connect(FcbRegDBs, &QComboBox::currentIndexChanged, this, [this] {
    FormatCaption();
    UpdateButtons();
  });
  connect(FedCreateDB, &QLineEdit::textChanged, this, changed);
  connect(FcbUnregDB, &QComboBox::editTextChanged, this, changed);
  UpdateDestination();

  FtsCopyType = AddPage(QStringLiteral("Components"), QStringLiteral("tsCopyType"));
  FtsCopyType->SetHelpContext(9263);
  auto *copyType = new QVBoxLayout(FtsCopyType);
  copyType->addWidget(
      new QLabel(QStringLiteral("Which components would you like to copy?"), FtsCopyType));
  FraBoth = new QRadioButton(QStringLiteral("Copy both structure and data"), FtsCopyType);
  FraBoth->setObjectName(QStringLiteral("raBoth"));
  FraBoth->setChecked(true);
  FraStructure = new QRadioButton(QStringLiteral("Copy structure only"), FtsCopyType);
  FraStructure->setObjectName(QStringLiteral("raStructure"));
  FraData = new QRadioButton(QStringLiteral("Copy data only"), FtsCopyType);
  FraData->setObjectName(QStringLiteral("raData"));
  for (QRadioButton *rb : {FraBoth, FraStructure, FraData}) {
    copyType->addWidget(rb);
    connect(rb, &QRadioButton::toggled, this, [this] { UpdatePages(); });
  }
  copyType->addStretch(1);

  FtsStructureObjects = AddPage(QStringLiteral("Objects"), QStringLiteral("tsStructureObjects"));
  FtsStructureObjects->SetHelpContext(9264);
  FPage = BuildObjectsPage(FtsStructureObjects, QStringLiteral("Copy &all database objects"),
                           QStringLiteral("chCopyAll"), QStringLiteral("&Objects to copy"),
                           QStringLiteral("cbObjects"), QStringLiteral("frmCopyObjects"), changed);

  FtsServerObjects = AddPage(QStringLiteral("Server objects"), QStringLiteral("tsServerObjects"));
  FtsServerObjects->SetHelpContext(9265);
  FServerPage = BuildObjectsPage(
      FtsServerObjects, QStringLiteral("Copy &all server objects"),
      QStringLiteral("cbCopyAllServer"), QStringLiteral("Server &objects to copy"),
      QStringLiteral("cbServerObjects"), QStringLiteral("frmCopyServerObjects"), changed);

  FtsDataObjects = AddPage(QStringLiteral("Data"), QStringLiteral("tsDataObjects"));
  FtsDataObjects->SetHelpContext(9266);
  const TDataPage dataPage =
      BuildDataPage(FtsDataObjects, QStringLiteral("Copy"), QStringLiteral("frmCopyData"), changed);
  FrbAllData = dataPage.All;
  FrbDataSame = dataPage.Same;
  FrbSelData = dataPage.Selected;
  FfrmCopyData = dataPage.Frame;

  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(9267);
  auto *options = new QVBoxLayout(FtsOptions);
  FgbData = new QGroupBox(QStringLiteral(" Data options "), FtsOptions);
  FgbData->setObjectName(QStringLiteral("gbData"));
  auto *structure = new QGroupBox(QStringLiteral(" Structure options "), FtsOptions);
  structure->setObjectName(QStringLiteral("gbStructure"));
  auto *dataLayout = new QVBoxLayout(FgbData);
  auto *structureLayout = new QVBoxLayout(structure);
  dataLayout->setSpacing(2);
  structureLayout->setSpacing(2);
  auto *blockRow = new QHBoxLayout;
  FrbRecCount = new QRadioButton(QStringLiteral("Record count per each data block"), FgbData);
  FrbRecCount->setObjectName(QStringLiteral("rbRecCount"));
  FrbRecCount->setChecked(true);
  FedRecCount = new QSpinBox(FgbData);
  FedRecCount->setObjectName(QStringLiteral("edRecCount"));
  FedRecCount->setRange(1, 2147483647);
  FedRecCount->setValue(500);
  blockRow->addWidget(FrbRecCount);
  blockRow->addWidget(FedRecCount);
  blockRow->addStretch(1);
  FrbMaxDataBlock = new QRadioButton(QStringLiteral("Max allowed data block"), FgbData);
  FrbMaxDataBlock->setObjectName(QStringLiteral("rbMaxDataBlock"));
  dataLayout->addLayout(blockRow);
  dataLayout->addWidget(FrbMaxDataBlock);
  connect(FrbRecCount, &QRadioButton::toggled, FedRecCount, &QSpinBox::setEnabled);
  FOptions = AddOptionBoxes(kOptionBoxes, structure, structureLayout, FgbData, dataLayout);
  auto *trim = new QCheckBox(QStringLiteral("Trim tables and columns comments "), structure);
  trim->setObjectName(QStringLiteral("chTrimCommnets"));
  FOptions << trim;
  FseTrimCommnets = new QSpinBox(structure);
  FseTrimCommnets->setObjectName(QStringLiteral("seTrimCommnets"));
  FseTrimCommnets->setRange(1, 65535);
  FseTrimCommnets->setValue(30);
  FseTrimCommnets->setEnabled(false);
  structureLayout->addWidget(trim);
  auto *trimRow = new QHBoxLayout;
  trimRow->addSpacing(24);
  auto *trimLabel = new QLabel(QStringLiteral("Max comment length"), structure);
  trimLabel->setBuddy(FseTrimCommnets);
  trimRow->addWidget(trimLabel);
  trimRow->addWidget(FseTrimCommnets);
  trimRow->addStretch(1);
  structureLayout->addLayout(trimRow);
  connect(trim, &QCheckBox::toggled, FseTrimCommnets, &QSpinBox::setEnabled);
  FcbExtractForVersion = new QComboBox(structure);
  FcbExtractForVersion->setObjectName(QStringLiteral("cbExtractForVersion"));
  TStringList versions;
  FillMySqlVersionList(&versions);
  for (int i = 0; i < versions.Count(); ++i)
    FcbExtractForVersion->addItem(versions.Strings(i));
  auto *versionRow = new QFormLayout;
  versionRow->addRow(QStringLiteral("Extract structure for version"), FcbExtractForVersion);
  structureLayout->addLayout(versionRow);
  auto *connection = new QGroupBox(QStringLiteral(" Connection options "), FtsOptions);
  connection->setObjectName(QStringLiteral("gbConnectOption"));
  auto *connectionLayout = new QVBoxLayout(connection);
  FchUseCompress = new QCheckBox(QStringLiteral("Use &compression protocol"), connection);
  FchUseCompress->setObjectName(QStringLiteral("chUseCompress"));
  connectionLayout->addWidget(FchUseCompress);
  options->addWidget(FgbData);
  options->addWidget(structure);
  options->addWidget(connection);
  options->addStretch(1);

  tsFinish()->SetHelpContext(9268);
  FProgressFrame = new TProgressFrame(tsFinish());
  FProgressFrame->SetStatus(Msg("sCopyDBFinish", "Click \"Run\" to copy the database."));
  FcbAbortOnError = new QCheckBox(QStringLiteral("&Abort copying on error"), tsFinish());
  FcbAbortOnError->setObjectName(QStringLiteral("cbAbortOnError"));
  FcbAbortOnError->setChecked(true);
  PlaceFinishPage(this, FProgressFrame, {FcbAbortOnError});
  const QStringList comments = {"Select the source database and the destination database type",
                                "Specify the destination database for copying objects to",
                                "Select database components to copy",
                                "Select database objects to copy their structure",
                                "Select server objects to copy ",
                                "Select database objects to copy their data",
                                "Set additional options for copy process",
                                "Click the \"Run\" button for start the copy process"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
}

QCheckBox *TfmCopyDB::Option(const QString &name) const {
  return BoxByName(FOptions, name);
}

TManagerDatabase *TfmCopyDB::SourceRegistration() const {
  return FindRegisteredDatabase(FcbSourceDB->currentData().value<QObject *>());
}

void TfmCopyDB::GetWizardCaption(QString &caption) const {
  TManagerDatabase *source = FcbSourceDB ? SourceRegistration() : nullptr;
  if (!source) {
    caption = Msg("sCopyDatabaseWizard", "Copy Database Wizard");
    return;
  }
  QString target;
  if (FTargetDatabase)
    target = FTargetDatabase->Alias();
  else if (FrbRegistered && FrbRegistered->isChecked())
    if (auto *chosen = FindRegisteredDatabase(FcbRegDBs->currentData().value<QObject *>()))
      target = chosen->Alias();
  caption = GetMessageStringFmt(QStringLiteral("sCopyDatabaseWizardFmt"),
                                QStringLiteral("Copy Database Wizard - [%s -> %s]"),
                                {source->Alias(), target});
}

void TfmCopyDB::FillHosts() {
  TStringList names;
  FillHostNameList(&names, false, false);
  // a host chosen before stays chosen while it is registered
  const QString was = FcbRegHosts->currentText();
  const QSignalBlocker block(FcbRegHosts);
  FcbRegHosts->clear();
  for (int i = 0; i < names.Count(); ++i)
    FcbRegHosts->addItem(names.Strings(i));
  const int at = FcbRegHosts->findText(was);
  FcbRegHosts->setCurrentIndex(at >= 0 ? at : FcbRegHosts->count() > 0 ? 0 : -1);
}

void TfmCopyDB::FillTargets() {
  QList<TDatabasePickerItem> items;
  if (FcbRegHosts->currentIndex() >= 0)
    FillDatabaseComboItems(items, FcbRegHosts->currentText(), false, true, 0, false);
  TManagerDatabase *source = SourceRegistration();
  const QSignalBlocker block(FcbRegDBs);
  FcbRegDBs->clear();
  for (const TDatabasePickerItem &item : items)
    // the source's own registration is never a target
    if (item.Value && item.Value != source && qobject_cast<TMyDatabase *>(item.Value))
      FcbRegDBs->addItem(item.Description, QVariant::fromValue<QObject *>(item.Value));
  FcbRegDBs->setCurrentIndex(FcbRegDBs->count() > 0 ? 0 : -1);
}

bool TfmCopyDB::LeaveBegin() {
  TManagerDatabase *registration = SourceRegistration();
  if (!registration)
    return false;
  if (!FDatabase) {
    std::unique_ptr<TManagerDatabase> source = CopyOf(registration);
    if (!source)
      return false;
    StartWaitCursor(true);
    try {
      // As the destination's: off the window's thread, under the waiting
      // panel with Cancel; a cancelled connect keeps the page.
      if (!ConnectWithWaitingPanel(
              this, source.get(),
              GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                  QStringLiteral("Connecting to %s on %s..."),
                                  {source->Name(), GetDatabaseHostDisplayName(source.get())}))) {
        StopWaitCursor();
        return false;
      }
    } catch (const Exception &e) {
      StopWaitCursor();
      ShowErrorMessage(e.Message());
      return false;
    }
    StopWaitCursor();
    source->SetLoginPrompt(false);
    FDatabase = std::move(source);
    for (TMySelectObjectsFrame *frame : {FPage.Frame, FServerPage.Frame, FfrmCopyData})
      frame->SetDatabase(FDatabase.get());
    FillServerObjectKinds();
    FillObjectKinds(FPage.Kinds);
    FPage.Kinds->setCurrentIndex(0);
    FPage.Frame->SetObjectsType(kTables.Image);
    FfrmCopyData->SetObjectsType(kTables.Image);
    // another server starts from the source's
    FfrmConnect->Load(FDatabase.get());
  }
  FillHosts();
  FillTargets();
  return true;
}

void TfmCopyDB::FillServerObjectKinds() {
  const QSignalBlocker block(FServerPage.Kinds);
  FServerPage.Kinds->clear();
  // the accounts first; the other kinds where the source's server has them
  FServerPage.Kinds->addItem(Msg("sUsers", "Users"), TMySelectObjectsFrame::UsersKind);
  auto *my = qobject_cast<TMyDatabase *>(FDatabase.get());
  if (TBaseServer *kind = GetServerKind(); kind && my) {
    try {
      // the server's kinds are known once its host is connected (waited for
      // under the waiting panel; a cancelled wait offers the accounts only)
      std::unique_ptr<TServObjHost> host = my->CreateHostObject();
      my->PrepareHostInfo(host.get());
      if (ConnectTargetHost(host.get())) {
        for (int image : kind->GetServerObjectTypes(host.get()))
          FServerPage.Kinds->addItem(kind->GetObjectNames(image), image);
        host->Disconnect();
      }
    } catch (const Exception &) {
      // a server that cannot say offers its accounts only
    }
  }
  FServerPage.Kinds->setCurrentIndex(0);
  FServerObjectsListed = false;
}

void TfmCopyDB::UpdateDestination() {
  FpaRegistered->setVisible(FrbRegistered->isChecked());
  FpaNew->setVisible(!FrbRegistered->isChecked());
  FloNew->setRowVisible(FcbUnregDB, FrbUnregistered->isChecked());
  FloNew->setRowVisible(FedCreateDB, FrbNewDatabase->isChecked());
  if (FcbAbortOnError) {
    FormatCaption();
    UpdateButtons();
  }
}

bool TfmCopyDB::FillUnregisteredDatabases() {
  const QString typed = FcbUnregDB->currentText();
  try {
    std::unique_ptr<TManagerDatabase> probe = UnregisteredTarget(QString());
    auto *my = qobject_cast<TMyDatabase *>(probe.get());
    if (!my)
      return false;
    std::unique_ptr<TServObjHost> host = my->CreateHostObject();
    my->PrepareHostInfo(host.get());
    // The wait for the server is spent off the window's thread, under the
    // waiting panel with Cancel; a cancelled connect lists nothing.
    if (!ConnectTargetHost(host.get()))
      return false;
    const TMyRows rows =
        qobject_cast<TMyHost *>(host.get())->Session().ReadRows(QStringLiteral("SHOW DATABASES"));
    host->Disconnect();
    const QSignalBlocker block(FcbUnregDB);
    FcbUnregDB->clear();
    for (const QStringList &row : rows.Rows)
      if (!row.isEmpty())
        FcbUnregDB->addItem(row.at(0));
    FcbUnregDB->setEditText(typed);
  } catch (const Exception &e) {
    ShowErrorMessage(Msg("sCannotObtainDatabases", "Can't obtain database list from the server.") +
                     QLatin1Char('\n') + e.Message());
    return false;
  }
  return true;
}

bool TfmCopyDB::ConnectTargetHost(TServObjHost *host) {
  return ConnectWithWaitingPanel(this, host,
                                 GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                     QStringLiteral("Connecting to %s..."),
                                                     {GetHostDisplayName(host)}));
}

std::unique_ptr<TManagerDatabase> TfmCopyDB::UnregisteredTarget(const QString &name) const {
  TManagerDatabase *registration = SourceRegistration();
  std::unique_ptr<TManagerDatabase> target = CopyOf(registration);
  if (!target)
    return nullptr;
  // the source's session settings; its tunnel only while the server is the
  // source's own
  const bool sameServer = registration->Host() == FfrmConnect->Host() &&
                          registration->Port() == FfrmConnect->Port() &&
                          registration->Login() == FfrmConnect->Login();
  if (!sameServer)
    target->SetDBConnectionType(dbctDirect);
  FfrmConnect->Save(target.get());
  target->SetLoginPrompt(false);
  target->SetName(name);
  target->SetAlias(GetMessageStringFmt(QStringLiteral("sDBAliasTempl"), QStringLiteral("%s on %s"),
                                       {name, GetDatabaseHostDisplayName(target.get())}));
  return target;
}

bool TfmCopyDB::CreateTargetDatabase(TManagerDatabase *target) {
  // made now, on the target's server, with the source's character set
  auto *source = qobject_cast<TMyDatabase *>(FDatabase.get());
  auto *my = qobject_cast<TMyDatabase *>(target);
  if (!source || !my)
    return false;
  try {
    const TMyRows rows = source->ReadRows(
        QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                       "information_schema.SCHEMATA WHERE SCHEMA_NAME = %1")
            .arg(EscapeMySqlString(source->Name(), true)));
    QString create = QStringLiteral("CREATE DATABASE ") + QuoteMySqlIdentifier(my->Name());
    if (rows.Count() > 0 && rows.Rows.at(0).size() > 1)
      create += QStringLiteral(" CHARACTER SET ") + QuoteMySqlIdentifier(rows.Rows.at(0).at(0)) +
                QStringLiteral(" COLLATE ") + QuoteMySqlIdentifier(rows.Rows.at(0).at(1));
    std::unique_ptr<TServObjHost> host = my->CreateHostObject();
    // (a host logs in without a database: the session cannot start in the
    // database it is to make)
    my->PrepareHostInfo(host.get());
    if (!ConnectTargetHost(host.get()))
      return false;
    struct TClose {
      TServObjHost *Host;
      ~TClose() {
        try {
          Host->Disconnect();
        } catch (...) {
        }
      }
    } close{host.get()};
    qobject_cast<TMyHost *>(host.get())->Session().Exec(create);
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return false;
  }
  return true;
}

void TfmCopyDB::RegisterTarget(TManagerDatabase *target) {
  TBaseServer *server = GetServerKind();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  if (!repository)
    return;
  // The target carries the source's registration: the new one gets the
  // server kind's defaults, and folders of its own alias where the source
  // had the default ones of its alias (a folder the user chose stays).
  std::unique_ptr<TManagerDatabase> made(server->CreateManagerDatabase(nullptr));
  made->AssignProperties(target);
  if (TManagerDatabase *source = SourceRegistration()) {
    made->SetAlias(source->Alias());
    server->ForgetDefaultDBFolders(made.get());
    made->SetAlias(target->Alias());
  }
  server->SetDefaultDBProperties(made.get());
  server->SaveDBPaths(made.get());
  // The explorer shows it and stores it with the other registrations.
  if (FrameExplorerLinks().RegisterNewDatabase)
    FrameExplorerLinks().RegisterNewDatabase(made.get(), false);
  else {
    TManagerDatabase *registration = repository->RegisterDatabase();
    registration->AssignProperties(made.get());
    registration->SetModified(false);
  }
  FNewRegistration = repository->Databases()->FindByAlias(made->Alias(), true);
}

bool TfmCopyDB::LeaveDatabases() {
  if (FTargetDatabase && FTargetDatabase->Active())
    FTargetDatabase->Disconnect();
  FTargetDatabase.reset();
  std::unique_ptr<TManagerDatabase> target;
  if (FrbRegistered->isChecked()) {
    auto *chosen = FindRegisteredDatabase(FcbRegDBs->currentData().value<QObject *>());
    if (!chosen) {
      ShowErrorMessage(Msg("sDatabaseUnassigned", "Unassigned database"));
      return false;
    }
    target = CopyOf(chosen);
  } else {
    const bool fresh = FrbNewDatabase->isChecked();
    const QString name = (fresh ? FedCreateDB->text() : FcbUnregDB->currentText()).trimmed();
    target = UnregisteredTarget(name);
    if (!target)
      return false;
    const QString key = name + QLatin1Char('\n') + GetDatabaseHostDisplayName(target.get());
    StartWaitCursor(true);
    const bool made = !fresh || key == FCreatedTarget || CreateTargetDatabase(target.get());
    StopWaitCursor();
    if (!made)
      return false;
    if (fresh)
      FCreatedTarget = key;
    FfrmConnect->SaveSettings();
    if (FchCreateProfile->isChecked() && key != FRegisteredTarget) {
      FRegisteredTarget = key;
      RegisterTarget(target.get());
    }
  }
  auto *my = qobject_cast<TMyDatabase *>(target.get());
  if (!my)
    return false;
  target.release();
  FTargetDatabase.reset(my);
  StartWaitCursor(true);
  bool connected = false;
  try {
    // The wait for the server is spent off the window's thread, under the
    // waiting panel with Cancel; a cancelled connect keeps the page.
    connected = ConnectWithWaitingPanel(
        this, FTargetDatabase.get(),
        GetMessageStringFmt(
            QStringLiteral("sConnectingToDB"), QStringLiteral("Connecting to %s on %s..."),
            {FTargetDatabase->Name(), GetDatabaseHostDisplayName(FTargetDatabase.get())}));
  } catch (const Exception &e) {
    StopWaitCursor();
    ShowErrorMessage(e.Message());
    return false;
  }
  StopWaitCursor();
  FTargetDatabase->SetLoginPrompt(false);
  FormatCaption();
  if (connected && IsTheSource(FTargetDatabase.get())) {
    // a copy onto itself would drop the objects it reads, or fail at each
    FTargetDatabase->Disconnect();
    ShowErrorMessage(Msg("sCopyIntoSourceDatabase",
                         "The destination is the source database itself: choose another "
                         "database."));
    return false;
  }
  return connected;
}

// The same database of the same server as the source's, whatever name or
// registration the server was reached by.
bool TfmCopyDB::IsTheSource(TManagerDatabase *target) const {
  auto *source = qobject_cast<TMyDatabase *>(FDatabase.get());
  auto *other = qobject_cast<TMyDatabase *>(target);
  if (!source || !other || !source->Active() || !other->Active())
    return false;
  const QString sql =
      QStringLiteral("SELECT @@hostname, @@port, @@datadir, @@lower_case_table_names, DATABASE()");
  try {
    const QStringList a = source->ReadRows(sql).Rows.value(0);
    const QStringList b = other->ReadRows(sql).Rows.value(0);
    if (a.size() < 5 || b.size() < 5 || a.mid(0, 3) != b.mid(0, 3))
      return false;
    return a[4].compare(b[4],
                        a[3] == QLatin1String("0") ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
  } catch (const Exception &) {
    return false; // a server that does not tell is another one
  }
}

void TfmCopyDB::pcWizardPageChanging(TTabSheet *newPage, bool &allow) {
  TTabSheet *page = pcWizard()->ActivePage();
  const bool forward = newPage && page && newPage->PageIndex() > page->PageIndex();
  if (!forward)
    return;
  if (page == tsBegin())
    allow = LeaveBegin();
  else if (page == FtsDatabases)
    allow = LeaveDatabases();
}

void TfmCopyDB::UpdatePages() {
  const bool structure = !FraData->isChecked();
  const bool data = !FraStructure->isChecked();
  FtsStructureObjects->SetTabVisible(structure);
  FtsServerObjects->SetTabVisible(structure);
  FtsDataObjects->SetTabVisible(data);
  if (QCheckBox *drop = Option(QStringLiteral("chDropObject"))) {
    drop->setEnabled(structure);
    if (!structure)
      drop->setChecked(false);
  }
  FgbData->setEnabled(data);
  FrbDataSame->setEnabled(structure && data);
  if (!FrbDataSame->isEnabled() && FrbDataSame->isChecked())
    FrbSelData->setChecked(true);
  UpdateButtons();
}

bool TfmCopyDB::CanGoNext() const {
  if (!TfmThreadedWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return SourceRegistration() != nullptr;
  if (page == FtsDatabases) {
    if (FrbRegistered->isChecked())
      return FcbRegDBs->currentIndex() >= 0;
    const QString name =
        (FrbNewDatabase->isChecked() ? FedCreateDB->text() : FcbUnregDB->currentText()).trimmed();
    return FfrmConnect->IsReady() && !name.isEmpty();
  }
  if (page == FtsStructureObjects)
    return FPage.All->isChecked() || !FPage.Frame->ObjectsList().isEmpty();
  if (page == FtsDataObjects)
    return !FrbSelData->isChecked() || FfrmCopyData->GetObjectCount(kTables.Image) > 0;
  return page != tsFinish();
}

void TfmCopyDB::UpdateButtons() {
  TfmThreadedWizard::UpdateButtons();
  if (aNext() && FcbAbortOnError)
    aNext()->setEnabled(CanGoNext());
}

int TfmCopyDB::MaxDataBlock() const {
  if (FTargetDatabase && FTargetDatabase->Active()) {
    try {
      const TMyRows rows = FTargetDatabase->ReadRows(QStringLiteral("SELECT @@max_allowed_packet"));
      bool ok = false;
      const qint64 value = rows.Count() > 0 && !rows.Rows.at(0).isEmpty()
                               ? rows.Rows.at(0).at(0).toLongLong(&ok)
                               : 0;
      if (ok && value > 0)
        return int(std::min<qint64>(value, 2147483647));
    } catch (const Exception &) {
    }
  }
  return FedRecCount->value();
}

TCopyChoices TfmCopyDB::Choices() const {
  TCopyChoices c;
  c.CopyType = FraBoth->isChecked() ? ctBoth : FraStructure->isChecked() ? ctMetadata : ctData;
  c.CopyDataType = FrbAllData->isChecked()                                ? cdtAll
                   : FrbDataSame->isChecked() && FrbDataSame->isEnabled() ? cdtPrevious
                                                                          : cdtSelected;
  c.CopyAll = FPage.All->isChecked();
  c.CopyServerAll = FServerPage.All->isChecked();
  c.UseCompress = FchUseCompress->isChecked();
  c.AbortOnError = FcbAbortOnError->isChecked();
  auto on = [this](const char *name) {
    QCheckBox *box = Option(QLatin1String(name));
    return box && box->isChecked() && box->isEnabled() && box->parentWidget()->isEnabled();
  };
  c.CommitBlock = on("chCommit");
  c.DeleteAllRecords = on("chDeleteAllRows");
  c.DataAfterDefinition = on("chDataAfterDefinition");
  c.DropObject = on("chDropObject");
  c.DisableChecks = on("chDisableChecks");
  c.Dependent = on("cbDependent");
  c.Privileges = on("chCopyPriv");
  c.ByVersion = MySqlVersionByIndex(FcbExtractForVersion->currentIndex());
  c.TrimComments =
      Option(QStringLiteral("chTrimCommnets"))->isChecked() ? FseTrimCommnets->value() : 0;
  if (FrbMaxDataBlock->isChecked()) {
    c.RecordBlockSizeType = merbtBytes;
    c.RecordBlockSize = MaxDataBlock();
  } else {
    c.RecordBlockSizeType = merbtRecordCount;
    c.RecordBlockSize = FedRecCount->value();
  }
  if (!c.CopyAll && c.CopyType != ctData) {
    c.Tables = ChosenObjects(FPage.Frame, kTables.Image);
    c.Views = ChosenObjects(FPage.Frame, kViews.Image);
    c.Procedures = ChosenObjects(FPage.Frame, kProcedures.Image);
    c.Functions = ChosenObjects(FPage.Frame, kFunctions.Image);
    c.UDFs = ChosenObjects(FPage.Frame, kUDFs.Image);
    c.Events = ChosenObjects(FPage.Frame, kEvents.Image);
    c.Triggers = ChosenObjects(FPage.Frame, kTriggers.Image);
  }
  if (!c.CopyServerAll && c.CopyType != ctData) {
    c.Users = ChosenObjects(FServerPage.Frame, TMySelectObjectsFrame::UsersKind);
    c.Servers = ChosenObjects(FServerPage.Frame, kServers.Image);
    c.LogFileGroups = ChosenObjects(FServerPage.Frame, kLogFileGroups.Image);
    c.Tablespaces = ChosenObjects(FServerPage.Frame, kTablespaces.Image);
  }
  if (c.CopyType != ctMetadata && c.CopyDataType == cdtSelected)
    c.DataTables = ChosenObjects(FfrmCopyData, kTables.Image);
  return c;
}

TWizardThread *TfmCopyDB::CreateWizardThread() {
  auto thread = std::make_unique<TCopyWizardThread>(this, FProgressFrame, Choices());
  thread->SetDatabases(FDatabase.get(), FTargetDatabase.get());
  return thread.release();
}

void TfmCopyDB::ProcessStarted() {
  TfmThreadedWizard::ProcessStarted();
  FcbAbortOnError->setEnabled(false);
}

void TfmCopyDB::ProcessFinished() {
  TfmThreadedWizard::ProcessFinished();
  FcbAbortOnError->setEnabled(true);
}

void TfmCopyDB::FormDestroy() {
  TfmThreadedWizard::FormDestroy();
  for (TMySelectObjectsFrame *frame : {FPage.Frame, FServerPage.Frame, FfrmCopyData})
    frame->SetDatabase(nullptr);
  for (TManagerDatabase *db :
       {static_cast<TManagerDatabase *>(FTargetDatabase.get()), FDatabase.get()})
    try {
      if (db && db->Active())
        db->Disconnect();
    } catch (const Exception &) {
    }
}

// --- TCopyWizardThread ----------------------------------------------------------------------

TCopyWizardThread::TCopyWizardThread(TfmCopyDB *wizard, QObject *progress,
                                     const TCopyChoices &choices)
    : TWizardThread(wizard, progress), FOwner(wizard), FChoices(choices),
      FStream(std::make_unique<TMemoryStream>()) {}

TCopyWizardThread::~TCopyWizardThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

bool TCopyWizardThread::SetDatabases(TManagerDatabase *source, TManagerDatabase *target) {
  FDatabase = CopyDatabaseForThread(source);
  FTargetDatabase = CopyDatabaseForThread(target);
  return FDatabase && FTargetDatabase;
}

void TCopyWizardThread::Send(int code, qint64 value, const QString &text) {
  if (ProgressHWND())
    SendProgressMessage(ProgressHWND(), code, value, text);
}

void TCopyWizardThread::ReportError(const QString &text) {
  Send(12, 0, text);
  ++FErrorCount;
  FOwner->SetFinishedWithErrors(true);
  if ((FChoices.AbortOnError || Terminated()) && FMetaData)
    FMetaData->SetAborted(true);
}

void TCopyWizardThread::RunStream() {
  if (FStream->Size() == 0)
    return;
  if (FTargetLost) {
    FStream->Clear();
    return;
  }
  FStream->SetPosition(0);
  FScript->ExecuteScript(FStream.get(), ctUtf8);
  FStream->Clear();
}

void TCopyWizardThread::Execute() {
  try {
    Run();
  } catch (const std::exception &e) {
    FOwner->SetFinishedWithErrors(true);
    const auto *ex = dynamic_cast<const Exception *>(&e);
    Send(12, 0,
         GetMessageStringFmt(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                             {ex ? ex->Message() : QString::fromUtf8(e.what())}));
    Send(9);
  }
}

// The accounts among those copied that the target's server has already.
// Their privileges there stay as they are: the source's account of that
// name is another server's, and its privileges would widen what someone
// else may do on the target. When the target's accounts cannot be read,
// every copied account counts as one of them.
QStringList TCopyWizardThread::AccountsOnTheTarget(TMyDatabase *target,
                                                   const QStringList &accounts) {
  if (accounts.isEmpty())
    return {};
  QStringList there;
  try {
    for (const QStringList &row :
         target->ReadRows(MyAccountsSql(*target->SupportedFeatures())).Rows)
      there << QuoteMySqlUserAtHost(row.value(0), row.value(1));
  } catch (const Exception &e) {
    Send(14, 0,
         GetMessageStringFmt(QStringLiteral("sCopyPrivsUnknownTargetAccounts"),
                             QStringLiteral("The accounts of the target server cannot be read "
                                            "(%s): no privileges are copied."),
                             {e.Message()}));
    return accounts;
  }
  QStringList kept;
  for (const QString &account : accounts)
    if (there.contains(account)) {
      kept << account;
      Send(14, 0,
           GetMessageStringFmt(QStringLiteral("sCopyPrivsAccountExists"),
                               QStringLiteral("The account %s exists on the target server: it "
                                              "keeps its password and its privileges there, and "
                                              "the source's are not added."),
                               {account}));
    }
  return kept;
}

void TCopyWizardThread::Run() {
  auto *source = qobject_cast<TMyDatabase *>(FDatabase.get());
  auto *target = qobject_cast<TMyDatabase *>(FTargetDatabase.get());
  if (!source || !target)
    throw Exception(Msg("sDatabaseUnassigned", "Unassigned database"));
  struct Release {
    QList<TMyDatabase *> Dbs;
    ~Release() {
      for (TMyDatabase *db : Dbs) {
        try {
          if (db->Active())
            db->Disconnect();
        } catch (...) {
        }
        db->UnlockDatabase();
      }
    }
  } release;
  // the compression protocol for the target's connection, as the wizard asked
  target->setProperty("Compress", FChoices.UseCompress);
  for (TMyDatabase *db : {target, source}) {
    db->LockDatabase();
    release.Dbs << db;
    if ((!db->Active() && !db->Connect()) || !ConnectInFullUnicode(db))
      throw Exception(GetMessageStringFmt(QStringLiteral("sCannotConnectTo"),
                                          QStringLiteral("Cannot connect to the database %s."),
                                          {db->Alias()}));
  }
  // The run's settings live in the target's session (the foreign-key checks
  // off and the value to set them back to, the source's notation): a lost
  // session is not silently replaced by one without them, the copy ends.
  target->Session().HoldSessionState();
  struct Hold {
    TMyDatabase *Target;
    ~Hold() { Target->Session().ReleaseSessionState(); }
  } hold{target};
  FTargetLost = false;
  FScript = std::make_unique<TMySqlScript>();
  FScript->SetDatabase(target);
  // Without "Abort copying on error" a refused statement is logged and the
  // ones sent with it still run: a federated server that the target's
  // server has already must not take the definition that follows it along
  // unseen.
  if (!FChoices.AbortOnError)
    FScript->SetOptions({bsoSkipErroneous});
  // The script writes its literals as the source's session reads them: a
  // target whose session reads backslashes otherwise reads them so for the
  // run, or a value 'C:\dir' would arrive as 'C:dir' or with its backslash
  // doubled. Routines and triggers made now keep that notation with their
  // bodies, which are written in it.
  if (source->EscapeMode() != target->EscapeMode()) {
    target->ExecQuery(
        source->EscapeMode() == emNoBackslashEscapes
            ? QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, "
                             "''), 'NO_BACKSLASH_ESCAPES')")
            : QStringLiteral("SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', "
                             "@@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','))"));
    FScript->SetEscapeMode(source->EscapeMode());
  }
  FScript->OnError = [this, target](TBaseStatement *, const TScriptError &error) {
    ReportError(error.Message);
    // nothing more reaches a target whose session is gone, whatever
    // "Abort copying on error" says: every later group would fail alike
    if (target->Session().Lost()) {
      FTargetLost = true;
      if (FMetaData)
        FMetaData->SetAborted(true);
    }
    if (FChoices.AbortOnError || FTargetLost)
      FScript->Stop();
  };

  TMyMetaData md;
  md.SetManagerDatabase(source);
  FMetaData = &md;
  struct Forget {
    TMyMetaData *&Data;
    ~Forget() { Data = nullptr; }
  } forget{FMetaData};
  const TCopyChoices &c = FChoices;
  QStringList tables;
  if (c.CopyType != ctData) {
    if (c.CopyAll) {
      tables = AllNames(source->Tables());
      md.SetTableList(tables);
      md.SetUDFList(AllNames(source->UDFs()));
      md.SetProcedureList(AllNames(source->Procedures()));
      md.SetFunctionList(AllNames(source->Functions()));
      md.SetViewList(AllNames(source->Views()));
      md.SetEventList(AllNames(source->Events()));
      md.SetTriggerList(AllNames(source->TriggerList()));
      md.AllSequences = true;
      md.RefreshNames = false;
    } else {
      tables = c.Tables;
      md.SetTableList(c.Tables);
      md.SetUDFList(c.UDFs);
      md.SetProcedureList(c.Procedures);
      md.SetFunctionList(c.Functions);
      md.SetViewList(c.Views);
      md.SetEventList(c.Events);
      md.SetTriggerList(c.Triggers);
    }
    if (c.CopyServerAll) {
      std::unique_ptr<TServObjHost> host = source->CreateHostObject();
      source->PrepareHostInfo(host.get());
      host->Connect();
      if (auto *my = qobject_cast<TMyHost *>(host.get())) {
        md.SetServerList(AllNames(my->Servers()));
        md.SetLogFileGroupList(AllNames(my->LogFileGroups()));
        md.SetTablespaceList(AllNames(my->TableSpaces()));
        QStringList accounts;
        for (const auto &account : my->GetAccountNames())
          accounts << QuoteMySqlUserAtHost(account.first, account.second);
        md.SetUserList(accounts);
      }
      host->Disconnect();
    } else {
      md.SetUserList(c.Users);
      md.SetServerList(c.Servers);
      md.SetLogFileGroupList(c.LogFileGroups);
      md.SetTablespaceList(c.Tablespaces);
    }
  }
  QStringList dataTables;
  if (c.CopyType != ctMetadata)
    dataTables = c.CopyDataType == cdtAll        ? AllNames(source->Tables())
                 : c.CopyDataType == cdtPrevious ? tables
                                                 : c.DataTables;
  for (const QString &t : dataTables)
    md.DataTables()->Add(t);
  md.DisableForeignChecks = c.DisableChecks;
  md.DataAfterDefinition = c.DataAfterDefinition;
  md.GenerateDropObjects = c.DropObject;
  md.RecordBlockSizeType = c.RecordBlockSizeType;
  md.SetRecordBlockSize(c.RecordBlockSize);
  md.SetCommitBlock(c.CommitBlock);
  md.DeleteAllRecords = c.DeleteAllRecords;
  // A MERGE table's rows are those of the tables it joins, copied with them;
  // written through the copy of the MERGE table they would be stored twice
  // (or refused by one that takes no inserts).
  md.ExtractDataFromMrgTables = false;
  md.WithDependencies = c.Dependent;
  md.ByVersion = c.ByVersion;
  md.TrimComments = c.TrimComments;
  md.SetPrivileges(c.Privileges);
  // The accounts' GRANT statements would carry their password hashes: the
  // copied accounts get their grants without them (their passwords came
  // with CREATE USER), and the target server's own accounts keep theirs.
  md.GrantsOfCopiedAccounts = true;
  // Every server has accounts of its own (root, mariadb.sys): one of the
  // source's names that the target's server has already stays as it is
  // there, with its password, and the copy goes on; its CREATE USER would
  // be refused and end the run.
  const TMyServerInfo &targetServer = target->ServerInfo();
  md.KeepExistingUsers = targetServer.ServerType == TMyServerType::mystMariaDB
                             ? targetServer.ServerVersion >= 100103
                             : targetServer.ServerVersion >= 50706;
  md.GenerateUse = md.GenerateCreate = md.GenerateDropDatabase = false;
  md.GenerateSetNames = false;
  md.SetInsertComments(false);
  md.SetOutputCharset(ctUtf8);
  md.SetUseExistStream(true);
  md.BlockSizeCharset = ctUtf8;

  auto stop = [this](bool &abort) {
    PauseIfNeed();
    if (Terminated())
      abort = true;
  };
  md.OnExtractMetadata = [this, stop](TAbstractMetaData *, const QString &, QObject *object,
                                      bool &abort) {
    auto *item = qobject_cast<TMetaNamedItem *>(object);
    Send(3, 0,
         GetMessageStringFmt(QStringLiteral("sCreatingObjectFmt"),
                             QStringLiteral("Creating '%s'..."),
                             {item ? item->Name() : QString()}));
    stop(abort);
  };
  md.OnExtractMetadataFinish = [this](TAbstractMetaData *, QObject *) {
    RunStream();
    Send(2, -1);
    Send(3, 0, Msg("sCompleted", "Completed"));
  };
  // accounts and server-level objects: one group each
  const auto serverObject = [this, stop](const QString &name, bool &abort) {
    Send(3, 0,
         GetMessageStringFmt(QStringLiteral("sCreatingObjectFmt"),
                             QStringLiteral("Creating '%s'..."), {name}));
    stop(abort);
    RunStream();
    Send(3, 0, Msg("sCompleted", "Completed"));
    Send(2, -1);
    if (FMetaData && FMetaData->Aborted())
      abort = true;
  };
  md.OnExtractUser = [serverObject](TAbstractMetaData *, const QString &account, bool &abort) {
    serverObject(account, abort);
  };
  md.OnExtractServerObjectEvent = [serverObject](TAbstractMetaData *, TMyHostItem *object,
                                                 bool &abort) {
    serverObject(object ? object->Name() : QString(), abort);
  };
  md.OnExtractPriv = [this](TAbstractMetaData *, const QString &account) {
    RunStream();
    Send(3, 0,
         GetMessageStringFmt(QStringLiteral("sCopingPrivs"),
                             QStringLiteral("Coping privileges for '%s'"), {account}));
  };
  md.OnExtractDataStart = [this](TAbstractMetaData *, const QString &table) {
    RunStream(); // what came before the rows (the header, a DELETE)
    Send(3, 0,
         GetMessageStringFmt(QStringLiteral("sCopyingData"),
                             QStringLiteral("Copying data for '%s'..."), {table}));
  };
  md.OnDataBlock = [this, stop](TAbstractMetaData *, const QString &table, bool &abort, int recNo) {
    RunStream();
    Send(13, 0,
         GetMessageStringFmt(QStringLiteral("sCopyingDataFor"),
                             QStringLiteral("Copying data for table %s..."), {table}) +
             QStringLiteral(" (") +
             GetMessageStringFmt(QStringLiteral("sRecordNumber"),
                                 QStringLiteral("Record number: %d"), {recNo}) +
             QLatin1Char(')'));
    stop(abort);
    if (FMetaData && FMetaData->Aborted())
      abort = true;
  };
  md.OnExtractDataFinish = [this](TAbstractMetaData *, const QString &) {
    RunStream();
    Send(3, 0, Msg("sCompleted", "Completed"));
    Send(2, -1);
  };
  md.OnExtractionError = [this](TAbstractMetaData *, const QString &objectName,
                                const std::exception &error, bool &abort) {
    const auto *ex = dynamic_cast<const Exception *>(&error);
    ReportError((objectName.isEmpty() ? QString() : objectName + QStringLiteral(": ")) +
                (ex ? ex->Message() : QString::fromUtf8(error.what())));
    abort = FChoices.AbortOnError || Terminated();
  };

  int count = 0;
  for (TStrings *list : std::initializer_list<TStrings *>{
           md.TableList(), md.UDFList(), md.ProcedureList(), md.FunctionList(), md.ViewList(),
           md.EventList(), md.TriggerList(), md.UserList(), md.ServerList(), md.LogFileGroupList(),
           md.TablespaceList()})
    count += list->Count();
  Send(1, count + dataTables.size());
  Send(3, 0, Msg("sPreparing", "Preparing..."));
  if (c.Privileges)
    md.AccountsWithoutGrants = AccountsOnTheTarget(target, md.UserList()->ToStringList());
  FStream->Clear();
  try {
    md.Extract(FStream.get());
    RunStream();
  } catch (...) {
    FStream->Clear();
    throw;
  }
  FStream->Clear();
  // The end's message goes with it, so that the log's last line says how
  // the run ended, as the status does.
  if (md.Aborted() || Terminated())
    Send(6, 0, InterruptedMessage(FErrorCount));
  else
    Send(7, 0, CompletedMessage(FErrorCount));
}

TfmCopyDB *ShowCopyDatabaseWizard(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmCopyDB>(nullptr);
  for (int i = 0; database && i < wizard->cbSourceDB()->count(); ++i)
    if (wizard->cbSourceDB()->itemData(i).value<QObject *>() == database)
      wizard->cbSourceDB()->setCurrentIndex(i);
  wizard->show();
  wizard->raise();
  return wizard;
}
