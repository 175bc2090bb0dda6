#include "wizards/compare/DBComparerF.h"

#include "appcore/BaseServer.h"
#include "compare/MyDBCompDatabase.h"
#include "compare/MyDatabaseComparer.h"
#include "compare/engine/MyCompareResStrs.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/Charsets.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/ScriptDestinationFm.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/VantixBaseF.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/ProgressFm.h"
#include "wizards/compare/CompareWindows.h"
#include "wizards/compare/CompareWizardPages.h"
#include "wizards/compare/DBComparerRules.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

// A registration unregistered while the wizard is open is no choice.
TManagerDatabase *ChosenIn(QComboBox *box) {
  return FindRegisteredDatabase(box->currentData().value<QObject *>());
}

} // namespace

// --- TfmDBComparer --------------------------------------------------------------------------

TfmDBComparer::TfmDBComparer(QWidget *owner) : TfmThreadedWizard(owner) {
  setObjectName(QStringLiteral("fmDBComparer"));
  BuildPages();
  FFilling = true;
  FillHosts(FcbSourceHost);
  FillHosts(FcbRegHosts);
  FillDatabases(FcbSourceHost, FcbSourceDB, nullptr);
  FillDatabases(FcbRegHosts, FcbTargetDatabase, SourceDatabase());
  FFilling = false;
  pcWizard()->SetActivePage(tsBegin());
  HookPageEvents(
      this, [this](TTabSheet *page, bool &allow) { pcWizardPageChanging(page, allow); },
      [this] {
        if (pcWizard()->ActivePage() == FtsScript)
          UpdateScriptInfo();
        if (pcWizard()->ActivePage() == FtsOptions && !FCompareOptions)
          FillOptions();
        UpdateButtons();
      });
  dlgLoadTemplate()->setNameFilter(QStringLiteral("Templates (*.cmt);;All Files (*)"));
  dlgSaveTemplate()->setNameFilter(QStringLiteral("Templates (*.cmt);;All Files (*)"));
  dlgSaveTemplate()->setDefaultSuffix(QStringLiteral("cmt"));
  FormatCaption();
}

TfmDBComparer::~TfmDBComparer() = default;

void TfmDBComparer::BuildPages() {
  AssignHelpContext(9290);
  wipWizard()->SetCaption(QStringLiteral("Database Comparer"));
  laWelcome()->setText(QStringLiteral(
      "Welcome to the Database Comparer Wizard!\r\nThis wizard allows you to compare databases "
      "and create a script to deploy changes from one database into another one."));
  laWill()->setText(QStringLiteral("This wizard will guide you through the process of specifying "
                                   "the source/target databases, and selecting the type of "
                                   "synchronization script."));
  laWelcome()->setWordWrap(true);
  laWill()->setWordWrap(true);
  tsBegin()->SetHelpContext(9291);
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *sourceForm = new QFormLayout;
  FcbSourceHost = new QComboBox(tsBegin());
  FcbSourceHost->setObjectName(QStringLiteral("cbSourceHost"));
  FcbSourceDB = new QComboBox(tsBegin());
  FcbSourceDB->setObjectName(QStringLiteral("cbSourceDB"));
  sourceForm->addRow(QStringLiteral("Source &host"), FcbSourceHost);
  sourceForm->addRow(QStringLiteral("Source &database"), FcbSourceDB);
  if (begin)
    begin->insertLayout(begin->count() - 1, sourceForm);
  connect(FcbSourceHost, &QComboBox::currentIndexChanged, this, [this] {
    if (FFilling)
      return;
    FillDatabases(FcbSourceHost, FcbSourceDB, nullptr);
  });
  connect(FcbSourceDB, &QComboBox::currentIndexChanged, this, [this] {
    if (FFilling)
      return;
    TfmThreadedWizard::SetManagerDatabaseValue(SourceDatabase());
    UpdateButtons();
  });

  FtsTargetDatabase = AddPage(QStringLiteral("Target"), QStringLiteral("tsTargetDatabase"));
  FtsTargetDatabase->SetHelpContext(9292);
  auto *target = new QVBoxLayout(FtsTargetDatabase);
  target->addWidget(new QLabel(QStringLiteral("At this step you are choosing target database"),
                               FtsTargetDatabase));
  auto *targetForm = new QFormLayout;
  FcbRegHosts = new QComboBox(FtsTargetDatabase);
  FcbRegHosts->setObjectName(QStringLiteral("cbRegHosts"));
  FcbTargetDatabase = new QComboBox(FtsTargetDatabase);
  FcbTargetDatabase->setObjectName(QStringLiteral("cbTargetDatabase"));
  targetForm->addRow(QStringLiteral("&Target host"), FcbRegHosts);
  targetForm->addRow(QStringLiteral("&Target database"), FcbTargetDatabase);
  target->addLayout(targetForm);
  target->addStretch(1);
  connect(FcbRegHosts, &QComboBox::currentIndexChanged, this, [this] {
    if (FFilling)
      return;
    FillDatabases(FcbRegHosts, FcbTargetDatabase, SourceDatabase());
  });
  connect(FcbTargetDatabase, &QComboBox::currentIndexChanged, this, [this] {
    FormatCaption();
    UpdateButtons();
  });

  FtsScript = AddPage(QStringLiteral("Script"), QStringLiteral("tsScript"));
  FtsScript->SetHelpContext(9293);
  auto *script = new QVBoxLayout(FtsScript);
  script->addWidget(new QLabel(QStringLiteral("Generate script that transforms"), FtsScript));
  FraSourceToTarget =
      new QRadioButton(QStringLiteral("Source database into target database"), FtsScript);
  FraSourceToTarget->setObjectName(QStringLiteral("raSourceToTarget"));
  FraTargetToSource =
      new QRadioButton(QStringLiteral("Target database into source database"), FtsScript);
  FraTargetToSource->setObjectName(QStringLiteral("raTargetToSource"));
  FraTargetToSource->setChecked(true);
  FlaScriptType = new QLabel(FtsScript);
  FlaScriptType->setObjectName(QStringLiteral("laScriptType"));
  FlaScriptType->setWordWrap(true);
  FlaInfo = new QLabel(FtsScript);
  FlaInfo->setObjectName(QStringLiteral("laInfo"));
  FlaInfo->setWordWrap(true);
  for (QWidget *w : std::initializer_list<QWidget *>{FraSourceToTarget, FraTargetToSource,
                                                     FlaScriptType, FlaInfo})
    script->addWidget(w);
  script->addStretch(1);
  for (QRadioButton *rb : {FraSourceToTarget, FraTargetToSource})
    connect(rb, &QRadioButton::toggled, this, [this] { UpdateScriptInfo(); });

  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(9293);
  auto *options = new QVBoxLayout(FtsOptions);
  auto *optionsText = new QLabel(
      Msg("sCompareOptionsHint",
          "Compare these object kinds and, of each, these properties (an object whose only "
          "differences are in properties left out counts as identical):"),
      FtsOptions);
  optionsText->setWordWrap(true);
  FtvOptions = new QTreeWidget(FtsOptions);
  FtvOptions->setObjectName(QStringLiteral("tvOptions"));
  FtvOptions->setHeaderHidden(true);
  options->addWidget(optionsText);
  options->addWidget(FtvOptions, 1);
  connect(FtvOptions, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem *item) { OptionChanged(item); });

  FtsFile = AddPage(QStringLiteral("File"), QStringLiteral("tsFile"));
  FtsFile->SetHelpContext(9294);
  auto *file = new QVBoxLayout(FtsFile);
  auto *dest = new QLabel(
      QStringLiteral("You can select file to save script, or load script into Script Editor."),
      FtsFile);
  dest->setWordWrap(true);
  FDestinationFrame = new TScriptDestinationFrame(FtsFile);
  FDestinationFrame->setObjectName(QStringLiteral("DestinationFrame"));
  FDestinationFrame->rbScript()->setChecked(true);
  file->addWidget(dest);
  file->addWidget(FDestinationFrame);
  file->addStretch(1);
  FDestinationFrame->OnChangeDestination = [this](QObject *) { UpdateButtons(); };

  tsFinish()->SetHelpContext(9295);
  FProgressFrame = new TProgressFrame(tsFinish());
  PlaceFinishPage(this, FProgressFrame);
  const QStringList comments = {"Select the source database",
                                "Select the target database",
                                "Select the type of the synchronization script",
                                "Select what the comparison looks at",
                                "Select the destination of the script",
                                "Click \"Run\" to compare the databases"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
}

namespace {

constexpr int KindRole = Qt::UserRole + 1;
constexpr int PropertyRole = Qt::UserRole + 2;

} // namespace

TnewMyCompareOptions *TfmDBComparer::CompareOptions() {
  if (!FCompareOptions) {
    // the kinds and properties are named by the server kind's compare texts
    InitCompareConsts();
    FCompareOptions = std::make_unique<TnewMyCompareOptions>();
  }
  return FCompareOptions.get();
}

void TfmDBComparer::FillOptions() {
  CompareOptions();
  const QSignalBlocker block(FtvOptions);
  FtvOptions->clear();
  QHash<int, QTreeWidgetItem *> kinds;
  // parents first: a sub-kind goes under its parent's entry
  QList<TdbcCompareOptionsCollection *> order;
  for (int i = 0; i < FCompareOptions->Count(); ++i)
    order << FCompareOptions->Get(i);
  std::stable_partition(order.begin(), order.end(), [](TdbcCompareOptionsCollection *c) {
    return c->ParentCollection() == otUnknown;
  });
  for (TdbcCompareOptionsCollection *c : order) {
    QTreeWidgetItem *parent = kinds.value(int(c->ParentCollection()));
    auto *kind = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FtvOptions);
    kind->setText(0, c->ObjectTypeName());
    kind->setData(0, KindRole, int(c->ObjectType()));
    kind->setFlags(kind->flags() | Qt::ItemIsUserCheckable);
    kind->setCheckState(0, c->IsEnabled() ? Qt::Checked : Qt::Unchecked);
    kinds.insert(int(c->ObjectType()), kind);
    for (int j = 0; j < c->Count(); ++j) {
      TdbcCompareOption *option = c->GetItem(j);
      auto *property = new QTreeWidgetItem;
      property->setText(0, option->Name());
      property->setData(0, KindRole, int(c->ObjectType()));
      property->setData(0, PropertyRole, int(option->PropertyIndex()));
      property->setFlags(property->flags() | Qt::ItemIsUserCheckable);
      property->setCheckState(0, option->Enabled() ? Qt::Checked : Qt::Unchecked);
      // the properties before the sub-kinds
      kind->insertChild(j, property);
    }
  }
}

void TfmDBComparer::OptionChanged(QTreeWidgetItem *item) {
  TdbcCompareOptionsCollection *c =
      FCompareOptions->GetItem(TdbcObjectType(item->data(0, KindRole).toInt()));
  if (!c)
    return;
  const bool on = item->checkState(0) == Qt::Checked;
  FOptionsChanged = true;
  const QVariant property = item->data(0, PropertyRole);
  if (!property.isValid())
    c->SetEnabled(on);
  else if (TdbcCompareOption *option = c->GetItemByIndex(TdbcPropertyIndex(property.toInt())))
    option->SetEnabled(on);
}

void TfmDBComparer::FillHosts(QComboBox *hosts) {
  TStringList names;
  FillHostNameList(&names, false, false);
  const QSignalBlocker block(hosts);
  hosts->clear();
  for (int i = 0; i < names.Count(); ++i)
    hosts->addItem(names.Strings(i));
  int chosen = hosts->count() > 0 ? 0 : -1;
  if (TManagerDatabase *current = ManagerDatabase())
    for (int i = 0; i < hosts->count(); ++i)
      if (GetDatabaseHostDisplayName(current) == hosts->itemText(i))
        chosen = i;
  hosts->setCurrentIndex(chosen);
}

void TfmDBComparer::FillDatabases(QComboBox *hosts, QComboBox *databases,
                                  TManagerDatabase *except) {
  QList<TDatabasePickerItem> items;
  FillDatabaseComboItems(items, hosts->currentText(), false, true, 0, false);
  TManagerDatabase *was = ChosenIn(databases);
  {
    const QSignalBlocker block(databases);
    databases->clear();
    for (const TDatabasePickerItem &item : items)
      // a database is never compared with itself
      if (item.Value && item.Value != except)
        databases->addItem(item.Description,
                           QVariant::fromValue(static_cast<QObject *>(item.Value)));
    int at = 0;
    for (int i = 0; i < databases->count(); ++i)
      if (databases->itemData(i).value<QObject *>() == was)
        at = i;
    databases->setCurrentIndex(databases->count() > 0 ? at : -1);
  }
  if (databases == FcbSourceDB)
    TfmThreadedWizard::SetManagerDatabaseValue(SourceDatabase());
  FormatCaption();
  UpdateButtons();
}

TManagerDatabase *TfmDBComparer::SourceDatabase() const {
  return ChosenIn(FcbSourceDB);
}

TManagerDatabase *TfmDBComparer::TargetDatabase() const {
  return ChosenIn(FcbTargetDatabase);
}

TManagerDatabase *TfmDBComparer::ChangedDatabase() const {
  return FraSourceToTarget->isChecked() ? SourceDatabase() : TargetDatabase();
}

void TfmDBComparer::SetManagerDatabaseValue(TManagerDatabase *database) {
  TfmThreadedWizard::SetManagerDatabaseValue(database);
  if (!database || !FcbSourceHost)
    return;
  const int host = FcbSourceHost->findText(GetDatabaseHostDisplayName(database));
  if (host >= 0 && host != FcbSourceHost->currentIndex())
    FcbSourceHost->setCurrentIndex(host);
  for (int i = 0; i < FcbSourceDB->count(); ++i)
    if (FcbSourceDB->itemData(i).value<QObject *>() == database)
      FcbSourceDB->setCurrentIndex(i);
}

void TfmDBComparer::GetWizardCaption(QString &caption) const {
  caption = Msg("sDatabaseComparerWizard", "Database Comparer Wizard");
  TManagerDatabase *source = FcbSourceDB ? SourceDatabase() : nullptr;
  caption += QStringLiteral(" - [") + (source ? source->Alias() : QString()) + QLatin1Char(']');
  if (TManagerDatabase *target = FcbTargetDatabase ? TargetDatabase() : nullptr)
    caption += QStringLiteral(" - [") + target->Alias() + QLatin1Char(']');
}

void TfmDBComparer::pcWizardPageChanging(TTabSheet *newPage, bool &allow) {
  TTabSheet *page = pcWizard()->ActivePage();
  const bool forward = newPage && page && newPage->PageIndex() > page->PageIndex();
  if (!forward)
    return;
  if (page == tsBegin()) {
    allow = SourceDatabase() != nullptr;
    if (allow)
      FillDatabases(FcbRegHosts, FcbTargetDatabase, SourceDatabase());
  } else if (page == FtsTargetDatabase) {
    allow = TargetDatabase() != nullptr;
  }
}

void TfmDBComparer::UpdateScriptInfo() {
  TManagerDatabase *source = SourceDatabase();
  TManagerDatabase *target = TargetDatabase();
  FraTargetToSource->setText(GetMessageStringFmt(
      QStringLiteral("sTargetIntoSource"), QStringLiteral("Target %s into source %s"),
      {QStringLiteral("database"), QStringLiteral("database")}));
  FraSourceToTarget->setText(GetMessageStringFmt(
      QStringLiteral("sSourceIntoTarget"), QStringLiteral("Source %s into target %s"),
      {QStringLiteral("database"), QStringLiteral("database")}));
  FlaScriptType->setText(Msg("sModifyDatabase",
                             "You can modify the target database, i.e. perform source-to-target "
                             "synchronization, or vice versa."));
  FlaInfo->setText(CompareScriptInfo(source ? source->Alias() : QString(),
                                     target ? target->Alias() : QString(),
                                     FraSourceToTarget->isChecked()));
}

bool TfmDBComparer::CanGoNext() const {
  if (!TfmThreadedWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return SourceDatabase() != nullptr;
  if (page == FtsTargetDatabase)
    return TargetDatabase() != nullptr;
  if (page == FtsScript || page == FtsOptions)
    return true;
  if (page == FtsFile)
    return FDestinationFrame->LoadToScript() || !FDestinationFrame->FileName().trimmed().isEmpty();
  return false;
}

void TfmDBComparer::UpdateButtons() {
  TfmThreadedWizard::UpdateButtons();
  if (aNext() && FDestinationFrame)
    aNext()->setEnabled(pcWizard()->ActivePage() != tsFinish() && CanGoNext());
}

namespace {

const QString kGeneral = QStringLiteral("General");
// The switches of the options page (the options file's keys).
const QString kCompareOptions = QStringLiteral("CompareOptions");

// Chooses the entry of exactly that text; false when there is none.
bool SelectText(QComboBox *box, const QString &text) {
  const int at = box->findText(text, Qt::MatchExactly);
  if (at < 0)
    return false;
  box->setCurrentIndex(at);
  return true;
}

} // namespace

void TfmDBComparer::SaveTemplate(const QString &fileName) {
  TfmThreadedWizard::SaveTemplate(fileName);
  TMemIniFile ini(fileName);
  ini.WriteString(kGeneral, QStringLiteral("SourceDatabase"), FcbSourceDB->currentText());
  ini.WriteString(kGeneral, QStringLiteral("TargetHost"), FcbRegHosts->currentText());
  ini.WriteString(kGeneral, QStringLiteral("SourceHost"), FcbSourceHost->currentText());
  ini.WriteString(kGeneral, QStringLiteral("TargetDatabase"), FcbTargetDatabase->currentText());
  ini.WriteBool(kGeneral, QStringLiteral("SourceToTarget"), FraSourceToTarget->isChecked());
  ini.WriteInteger(kGeneral, QStringLiteral("ScriptOptions"),
                   FDestinationFrame->LoadToScript() ? 0 : 1);
  ini.WriteString(kGeneral, QStringLiteral("FileName"), FDestinationFrame->FileName());
  ini.WriteString(kGeneral, QStringLiteral("FileCharset"), FDestinationFrame->CharsetString());
  // the switches only where the user changed them: the file stays as it
  // was without
  if (FCompareOptions && FOptionsChanged)
    FCompareOptions->SaveToIniFile(&ini, kCompareOptions);
  ini.UpdateFile();
}

void TfmDBComparer::LoadTemplate(const QString &fileName) {
  if (!QFileInfo(fileName).isFile())
    throw Exception(GetMessageStringFmt(QStringLiteral("sCouldNotFindTemplate"),
                                        QStringLiteral("Could not find the template file %s!"),
                                        {fileName}));
  TMemIniFile ini(fileName);
  // read in this order; a failure leaves what was read before in place
  auto host = [&](const char *key, QComboBox *hosts) {
    const QString text = ini.ReadString(kGeneral, QLatin1String(key), hosts->currentText());
    if (!SelectText(hosts, text))
      throw Exception(GetMessageStringFmt(
          QStringLiteral("sUnknownHostInTemplate"),
          QStringLiteral("Unknown host name '%s' in the template file."), {text}));
  };
  auto database = [&](const char *key, QComboBox *databases) {
    const QString text = ini.ReadString(kGeneral, QLatin1String(key), databases->currentText());
    if (!SelectText(databases, text))
      throw Exception(GetMessageStringFmt(
          QStringLiteral("sUnknownDatabaseInTemplate"),
          QStringLiteral("Unknown database name '%s' in the template file."), {text}));
  };
  host("SourceHost", FcbSourceHost);
  database("SourceDatabase", FcbSourceDB);
  FillDatabases(FcbRegHosts, FcbTargetDatabase, SourceDatabase());
  host("TargetHost", FcbRegHosts);
  database("TargetDatabase", FcbTargetDatabase);
  const bool toTarget = ini.ReadBool(kGeneral, QStringLiteral("SourceToTarget"), true);
  FraSourceToTarget->setChecked(toTarget);
  FraTargetToSource->setChecked(!toTarget);
  const bool toFile =
      ini.ReadBool(kGeneral, QStringLiteral("ScriptOptions"), !FDestinationFrame->LoadToScript());
  FDestinationFrame->SetLoadToScript(!toFile);
  FDestinationFrame->SetFileName(
      ini.ReadString(kGeneral, QStringLiteral("FileName"), FDestinationFrame->FileName()));
  SelectText(
      FDestinationFrame->cbFileCharset(),
      ini.ReadString(kGeneral, QStringLiteral("FileCharset"), QStringLiteral("Database default")));
  // a template without the switches keeps those of the page
  QStringList damaged;
  if (ini.SectionExists(kCompareOptions)) {
    damaged = CompareOptions()->LoadFromIniFile(&ini, kCompareOptions);
    FillOptions();
    FOptionsChanged = true;
  }
  UpdateScriptInfo();
  UpdateButtons();
  ShowDamagedTemplate(fileName, damaged);
}

TWizardThread *TfmDBComparer::CreateWizardThread() {
  TManagerDatabase *source = SourceDatabase();
  TManagerDatabase *target = TargetDatabase();
  if (!source || !target)
    throw Exception(Msg("sChooseBothDatabases", "Choose the source and the target database."));
  FScriptIsTemporary = FDestinationFrame->LoadToScript();
  FScriptFileName = FScriptIsTemporary ? NewPrivateScriptFile(QStringLiteral("dbc"))
                                       : FDestinationFrame->FileName().trimmed();
  // "Database default" is the character set of the wizard's database, as in the other wizards
  FDestinationFrame->SetManagerDatabase(ManagerDatabase());
  FScriptCharset = FDestinationFrame->CharsetType();
  auto thread = std::make_unique<TMyCompDatabasesThread>(this, FProgressFrame);
  const bool logged = thread->SetSourceDatabase(source) && thread->SetTargetDatabase(target);
  thread->SetCompareType(CompareTypeFor(FraSourceToTarget->isChecked()));
  thread->SetFileName(FScriptFileName);
  thread->SetOutputCharset(FScriptCharset);
  thread->SetCharsetFromSource(FDestinationFrame->DatabaseDefaultChosen() &&
                               FScriptCharset == ctUndefined);
  thread->SetNamesForClient(!FScriptIsTemporary);
  if (FCompareOptions)
    thread->SetCompareOptions(FCompareOptions.get());
  if (!logged)
    FScriptFileName.clear(); // the thread then ends as failed without comparing
  return thread.release();
}

void TfmDBComparer::ProcessFinished() {
  const bool open = FScriptIsTemporary && !ThreadStopped() && !FinishedWithErrors() &&
                    !FScriptFileName.isEmpty() && QFileInfo::exists(FScriptFileName);
  TManagerDatabase *changed = ChangedDatabase();
  TfmThreadedWizard::ProcessFinished();
  if (!open)
    return;
  // the script window works on the changed database: offer to connect it
  if (changed && !changed->Active() &&
      ConfirmYesNo(GetMessageStringFmt(QStringLiteral("sNotActiveConnect"),
                                       QStringLiteral("The database '%s' is not active. Do you "
                                                      "wish to connect to this database right "
                                                      "now?"),
                                       {changed->Name()}))) {
    try {
      if (FrameExplorerLinks().ConnectDatabase)
        FrameExplorerLinks().ConnectDatabase(changed);
      else
        changed->Connect();
    } catch (const Exception &e) {
      ShowErrorMessage(e.Message());
    }
  }
  OpenSQLScript(FScriptFileName, FScriptCharset, true, changed, false, true, true);
}

// --- TMyCompDatabasesThread -----------------------------------------------------------------

TMyCompDatabasesThread::TMyCompDatabasesThread(TfmDBComparer *wizard, QObject *progress)
    : TWizardThread(wizard, progress), FOwner(wizard), FWizard(wizard) {
  InitCompareConsts();
}

TMyCompDatabasesThread::~TMyCompDatabasesThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

std::unique_ptr<TManagerDatabase> TMyCompDatabasesThread::CompareCopy(TManagerDatabase *database) {
  std::unique_ptr<TManagerDatabase> copy = CopyDatabaseForThread(database);
  if (!copy)
    return nullptr;
  // the comparison works on a database with a host of its own
  auto db = std::make_unique<TMyDBCompDatabase>();
  db->AssignProperties(copy.get());
  db->SetLoginPrompt(copy->LoginPrompt());
  db->SetModified(false);
  db->moveToThread(this);
  return db;
}

void TMyCompDatabasesThread::SetCompareOptions(const TnewMyCompareOptions *value) {
  FCompareOptions = std::make_unique<TnewMyCompareOptions>();
  FCompareOptions->Assign(const_cast<TnewMyCompareOptions *>(value));
}

bool TMyCompDatabasesThread::SetSourceDatabase(TManagerDatabase *database) {
  FSourceDatabase = CompareCopy(database);
  return FSourceDatabase != nullptr;
}

bool TMyCompDatabasesThread::SetTargetDatabase(TManagerDatabase *database) {
  FTargetDatabase = CompareCopy(database);
  return FTargetDatabase != nullptr;
}

void TMyCompDatabasesThread::Send(int code, qint64 value, const QString &text) {
  if (ProgressHWND())
    SendProgressMessage(ProgressHWND(), code, value, text);
}

namespace {

// The stop request travels as an exception without a message.
struct TStopRequest : Exception {
  TStopRequest() : Exception(QString()) {}
};

QString ConnectingText(TManagerDatabase *db) {
  return GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                             QStringLiteral("Connecting to %s on %s..."), {db->Name(), db->Host()});
}

} // namespace

void TMyCompDatabasesThread::StopCheck() {
  PauseIfNeed();
  if (Terminated())
    throw TStopRequest();
}

void TMyCompDatabasesThread::Execute() {
  Send(1, 0);
  bool stopped = false;
  try {
    if (!FSourceDatabase || !FTargetDatabase || FFileName.isEmpty())
      throw Exception(Msg("sLoginCancelled", "The login to a database was cancelled."));
    TMyDatabaseComparer comparer;
    if (FCompareOptions)
      comparer.Settings()->Assign(FCompareOptions.get());
    comparer.SetSourceDatabase(FSourceDatabase.get());
    comparer.SetTargetDatabase(FTargetDatabase.get());
    comparer.SetCompareType(FCompareType);
    comparer.OnCollectionCount = [this](int count) { Send(11, qint64(count) * 3 + 1); };
    comparer.OnConnectSource = [this](QObject *) {
      Send(3, 0, ConnectingText(FSourceDatabase.get()));
      StopCheck();
    };
    comparer.OnConnectTarget = [this](QObject *) {
      Send(3, 0, ConnectingText(FTargetDatabase.get()));
      StopCheck();
    };
    comparer.OnComparingObjects = [this](QObject *) {
      Send(3, 0, Msg("sCompareObjects", "Comparing Objects..."));
    };
    comparer.OnComparingMessageLog = [this](TdbcObjectType kind) {
      const TdbObjectInfo *info = ObjectInfoOrNull(kind);
      Send(3, 0,
           GetMessageStringFmt(QStringLiteral("sComparingStr"), QStringLiteral("Comparing %s..."),
                               {info ? info->Name() : QString::number(int(kind))}));
      Send(2, -1);
      StopCheck();
    };
    comparer.OnCalculateDeps = [this](QObject *) {
      Send(3, 0, Msg("sCalculateDeps", "Calculating dependencies..."));
      StopCheck();
    };
    comparer.Compare();
    StopCheck();
    QStringList lines;
    for (int i = 0; i < comparer.Script()->Count(); ++i)
      lines << comparer.Script()->Strings(i);
    bool databaseDefault = false;
    if (FCharsetFromSource)
      if (TBaseServer *kind = GetServerKind()) {
        const auto charset = TCharsetType(kind->GetDBDefaultCharset(FSourceDatabase.get()));
        if (charset != ctUndefined) {
          FOutputCharset = charset;
          databaseDefault = true;
        }
      }
    // a client reads the file in a set of its own unless the file names its set
    const auto withNames = [this, &lines] {
      const QString names =
          FNamesForClient && !lines.isEmpty() ? CompareScriptSetNames(FOutputCharset) : QString();
      return names.isEmpty() ? lines : QStringList{names, QString()} + lines;
    };
    QByteArray bytes;
    try {
      bytes = CompareScriptFileBytes(withNames(), FOutputCharset);
    } catch (const Exception &) {
      // a set the user chose stands; the database's own set gives way to
      // UTF-8 when its columns or comments hold characters it has no byte for
      if (!databaseDefault)
        throw;
      Send(14, 0,
           GetMessageStringFmt(QStringLiteral("sCompareScriptInUtf8"),
                               QStringLiteral("The database's character set %s cannot hold every "
                                              "character of the script; the script is written "
                                              "in UTF-8."),
                               {GetEncodingDisplayName(FOutputCharset)}));
      FOutputCharset = ctUtf8;
      bytes = CompareScriptFileBytes(withNames(), FOutputCharset);
    }
    if (databaseDefault)
      FWizard->FScriptCharset = FOutputCharset; // the script window reads the file in it
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
      throw Exception(GetMessageStringFmt(QStringLiteral("sFileWriteErrorFmt"),
                                          QStringLiteral("File write error: %s"),
                                          {QDir::toNativeSeparators(FFileName)}) +
                      QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
    Send(2, -1);
    Send(14, 0, Msg("sCompleted", "Completed"));
  } catch (const TStopRequest &) {
    stopped = true;
  } catch (const std::exception &e) {
    FOwner->SetFinishedWithErrors(true);
    const auto *ex = dynamic_cast<const Exception *>(&e);
    Send(12, 0,
         GetMessageStringFmt(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                             {ex ? ex->Message() : QString::fromUtf8(e.what())}));
  }
  for (TManagerDatabase *db : {FSourceDatabase.get(), FTargetDatabase.get()})
    try {
      if (db && db->Active())
        db->Disconnect();
    } catch (...) {
    }
  if (stopped)
    Send(6, 0);
  else if (FOwner->FinishedWithErrors())
    Send(9, 0);
  else
    Send(7, 0);
}

TfmDBComparer *ShowDatabaseComparer(TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmDBComparer>(nullptr);
  if (database)
    wizard->SetManagerDatabaseValue(database);
  wizard->show();
  wizard->raise();
  return wizard;
}
