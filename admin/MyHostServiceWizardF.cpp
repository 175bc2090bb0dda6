#include "admin/MyHostServiceWizardF.h"

#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "foundation/core/PasswordCipher.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ConnectionWait.h"
#include "sqlwindows/ProgressFm.h"
#include "platform/ui/ReadableColour.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QLineEdit *AddPathEdit(QWidget *page, const QString &name, QHBoxLayout *row, bool folder, bool save,
                       const QString &filter) {
  auto *edit = new QLineEdit(page);
  edit->setObjectName(name);
  auto *browse = new QPushButton(QStringLiteral("..."), page);
  browse->setMaximumWidth(32);
  row->addWidget(edit, 1);
  row->addWidget(browse);
  QObject::connect(browse, &QPushButton::clicked, page, [page, edit, folder, save, filter] {
    // An empty box starts the dialog in the folder its wizard offers.
    const QString start =
        edit->text().isEmpty() ? edit->property(PathEditStartFolder).toString() : edit->text();
    const QString chosen =
        folder ? QFileDialog::getExistingDirectory(page, QStringLiteral("Browse"), start)
        : save ? QFileDialog::getSaveFileName(page, QString(), start, filter)
               : QFileDialog::getOpenFileName(page, QString(), start, filter);
    if (!chosen.isEmpty())
      edit->setText(chosen);
  });
  return edit;
}

QStringList ClientCharsets() {
  return {"utf8mb4", "utf8", "latin1", "ascii", "binary", "cp1251", "cp1250", "latin2", "greek",
          "hebrew",  "sjis", "gbk",    "big5",  "euckr",  "ucs2",   "utf16",  "utf32"};
}

QString ClientCharsetArgument(const QString &chosen, const IMySqlSupportedFeatures *features) {
  if (chosen.compare(QLatin1String("utf8"), Qt::CaseInsensitive) != 0)
    return chosen;
  if (features && features->ServerVersion() > 0 &&
      features->ServerVersion() <
          (features->ServerType() == TMyServerType::mystMariaDB ? 50500 : 50503))
    return chosen;
  return QStringLiteral("utf8mb4");
}

// --- TDatabaseObjectsChooser -------------------------------------------------

TDatabaseObjectsChooser::TDatabaseObjectsChooser(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmSelectObjects"));
  FcbDatabase = new QComboBox(this);
  FcbDatabase->setObjectName(QStringLiteral("cbDatabase"));
  FdlObjects = new TExtraDualList(this);
  FdlObjects->setObjectName(QStringLiteral("dlObjects"));
  FdlObjects->SetImages(SharedMenuImages());
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *row = new QFormLayout;
  row->addRow(GetMessageString(QStringLiteral("sDatabaseLabel"), QStringLiteral("&Database")),
              FcbDatabase);
  layout->addLayout(row);
  layout->addWidget(FdlObjects, 1);
  connect(FcbDatabase, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling)
      ShowDatabase();
  });
  auto changed = [this](QObject *) {
    if (FFilling)
      return;
    Store();
    if (OnChanged)
      OnChanged();
  };
  FdlObjects->OnItemAdded = changed;
  FdlObjects->OnItemRemoved = changed;
  FdlObjects->OnAfterAddition = changed;
  FdlObjects->OnAfterDeletion = changed;
}

void TDatabaseObjectsChooser::SetDatabases(const QStringList &databases) {
  FFilling = true;
  FcbDatabase->clear();
  FcbDatabase->addItems(databases);
  for (auto it = FChosen.begin(); it != FChosen.end();)
    it = databases.contains(it.key()) ? std::next(it) : FChosen.erase(it);
  FShown.clear();
  FFilling = false;
  FcbDatabase->setCurrentIndex(databases.isEmpty() ? -1 : 0);
  ShowDatabase();
}

void TDatabaseObjectsChooser::SetChosen(const QString &database, const QStringList &objects) {
  FChosen[database] = objects;
  if (database == FShown)
    ShowDatabase();
}

bool TDatabaseObjectsChooser::AnyChosen() const {
  for (const QStringList &list : FChosen)
    if (!list.isEmpty())
      return true;
  return false;
}

void TDatabaseObjectsChooser::Store() {
  if (FShown.isEmpty())
    return;
  QStringList names;
  FdlObjects->FillRightList(names);
  FChosen[FShown] = names;
}

void TDatabaseObjectsChooser::ShowDatabase() {
  FFilling = true;
  FShown = FcbDatabase->currentText();
  FdlObjects->BeginUpdate();
  FdlObjects->Clear();
  const QStringList chosen = FChosen.value(FShown);
  if (!FShown.isEmpty() && ListObjects) {
    const QStringList objects = ListObjects(FShown);
    for (int i = 0; i < objects.size(); ++i) {
      const QString &name = objects.at(i);
      if (chosen.contains(name))
        FdlObjects->AddItemToRight(name, 2, i);
      else
        FdlObjects->AddItemToLeft(name, 2, i);
    }
  }
  FdlObjects->EndUpdate();
  FFilling = false;
  if (OnChanged)
    OnChanged();
}

// --- TfmMyHostServiceWizard --------------------------------------------------

void TfmMyHostServiceWizard::FinishPages() {
  FillHostList();
  pcWizard()->SetActivePage(tsBegin());
  FollowPageChanges([this] { PageChanged(); });
  FormatCaption();
}

TfmMyHostServiceWizard::TfmMyHostServiceWizard(QWidget *owner)
    : TfmServiceWizard(owner), FHost(std::make_unique<TMyHost>()) {
  setObjectName(QStringLiteral("fmMyHostServiceWizard"));
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *form = new QFormLayout;
  FcbHost = new TAdvancedImageComboBox(tsBegin());
  FcbHost->setObjectName(QStringLiteral("cbHost"));
  FcbHost->SetImageList(SharedMenuImages());
  FcbHost->setMinimumWidth(260);
  FedUser = new QLineEdit(tsBegin());
  FedUser->setObjectName(QStringLiteral("edUser"));
  FedPassword = new QLineEdit(tsBegin());
  FedPassword->setObjectName(QStringLiteral("edPassword"));
  FedPassword->setEchoMode(QLineEdit::Password);
  form->addRow(GetMessageString(QStringLiteral("sHostLabel"), QStringLiteral("&Host")), FcbHost);
  form->addRow(GetMessageString(QStringLiteral("sUserLabel"), QStringLiteral("User")), FedUser);
  form->addRow(GetMessageString(QStringLiteral("sPasswordLabel"), QStringLiteral("Password")),
               FedPassword);
  begin->insertLayout(2, form);
  FlaClientMissing = new QLabel(tsBegin());
  FlaClientMissing->setObjectName(QStringLiteral("laClientMissing"));
  FlaClientMissing->setWordWrap(true);
  KeepTextReadable(FlaClientMissing, QColor(0xB0, 0x00, 0x00));
  FlaClientMissing->hide();
  begin->insertWidget(3, FlaClientMissing);
  connect(FcbHost, &QComboBox::currentIndexChanged, this, [this] { cbHostChange(); });
  for (QLineEdit *edit : {FedUser, FedPassword})
    connect(edit, &QLineEdit::textEdited, this, [this] {
      FCredentialsValid = false;
      UpdateButtons();
    });

  FProgressFrame = new TProgressFrame(tsFinish());
  PlaceProgressFrame(this, FProgressFrame);
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, [this] {
    if (pcWizard()->ActivePage() == tsBegin())
      NextFromFirstPage();
    else
      GoNext();
  });
  resize(GetDefaultWidth(), GetDefaultHeight());
}

TfmMyHostServiceWizard::~TfmMyHostServiceWizard() {
  if (FHost && FHost->Active()) {
    try {
      FHost->Disconnect();
    } catch (...) {
    }
  }
}

QString TfmMyHostServiceWizard::ClientPath() const {
  TMyAppSettings *settings = GetMyAppSettings();
  const QString folder = settings ? settings->Tools()->ClientProgramsFolder() : QString();
  return FindClientProgram(ClientNames(), folder);
}

void TfmMyHostServiceWizard::FillHostList() {
  TStringList names;
  FillHostNameList(&names, false, false);
  const QSignalBlocker block(FcbHost);
  FcbHost->clear();
  for (int i = 0; i < names.Count(); ++i) {
    const QString caption = names.Strings(i);
    const TDBConnectionType type = ConnectionTypeFromCaption(caption);
    // The client programs reach a server directly: not through the HTTP
    // tunnel, nor through an SSH tunnel of ours.
    if ((type == dbctHTTP && !AllowHttpHosts()) || type == dbctSSH)
      continue;
    AddImageComboItem(FcbHost, caption, 11, QVariant());
  }
  if (FcbHost->count() > 0)
    FcbHost->setCurrentIndex(0);
  cbHostChange();
  // The client is looked for once, when the window is made.
  const QString client = ClientPath();
  if (client.isEmpty()) {
    TMyAppSettings *settings = GetMyAppSettings();
    FlaClientMissing->setText(ClientProgramNotFoundMessage(
        ClientNames(), settings ? settings->Tools()->ClientProgramsFolder() : QString()));
    FlaClientMissing->show();
  }
}

void TfmMyHostServiceWizard::cbHostChange() {
  const QString caption = FcbHost->currentText();
  if (caption == FHostCaption)
    return;
  if (FHost->Active())
    FHost->Disconnect();
  FHostCaption = caption;
  FCredentialsValid = false;
  QString user, password;
  TStringList databases;
  FillDatabaseListForHost(&databases, caption, false, 0, false);
  for (int i = 0; i < databases.Count(); ++i)
    if (auto *db = qobject_cast<TMyDatabase *>(databases.Objects(i))) {
      db->PrepareHostInfo(FHost.get());
      user = FHost->Login();
      password = FHost->Password();
      break;
    }
  FedUser->setText(user);
  FedPassword->setText(password);
  HostChanged();
  UpdateButtons();
}

void TfmMyHostServiceWizard::SetExploreDB(TManagerDatabase *database) {
  TfmServiceWizard::SetExploreDB(database);
  if (!database)
    return;
  const int index = IndexOfImageComboItem(FcbHost, GetDatabaseHostDisplayName(database));
  if (index >= 0)
    FcbHost->setCurrentIndex(index);
}

bool TfmMyHostServiceWizard::ConnectHost() {
  if (FHost->Active() && FCredentialsValid)
    return true;
  if (FHost->Active())
    FHost->Disconnect();
  FHost->SetLogin(FedUser->text());
  FHost->SetPassword(FedPassword->text());
  FHost->SetLoginPrompt(false);
  // The wait for the server is spent off the window's thread, under the
  // waiting panel with Cancel.
  const bool connected =
      ConnectWithWaitingPanel(this, FHost.get(),
                              GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                  QStringLiteral("Connecting to %s..."),
                                                  {GetHostDisplayName(FHost.get())}));
  FCredentialsValid = connected;
  return connected;
}

THostConnectionInfo TfmMyHostServiceWizard::GetHostConnectionInfo() const {
  if (!FHost)
    return {};
  return {FHost->Name(), FHost->Port(), FHost->Login(), FHost->Password()};
}

QStringList TfmMyHostServiceWizard::HostDatabases() {
  QStringList names;
  for (const QStringList &row : FHost->ReadRows(QStringLiteral("SHOW DATABASES")).Rows)
    if (!row.isEmpty() &&
        row.at(0).compare(QLatin1String("information_schema"), Qt::CaseInsensitive) != 0)
      names << row.at(0);
  return names;
}

QLabel *TfmMyHostServiceWizard::BuddyLabel(QWidget *page, const char *name, const char *text,
                                           QWidget *buddy) {
  auto *label = new QLabel(QString::fromLatin1(text), page);
  label->setObjectName(QString::fromLatin1(name));
  label->setBuddy(buddy);
  return label;
}

void TfmMyHostServiceWizard::NextFromFirstPage() {
  if (ClientPath().isEmpty()) {
    ShowErrorMessage(FlaClientMissing->text());
    return;
  }
  try {
    StartWaitCursor(true);
    const bool connected = ConnectHost();
    StopWaitCursor();
    if (!connected)
      return;
  } catch (...) {
    StopWaitCursor();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return;
  }
  GoNext();
  UpdateButtons();
}

bool TfmMyHostServiceWizard::CanGoNext() const {
  if (IsProcessRunning())
    return false;
  if (pcWizard()->ActivePage() == tsBegin())
    return FcbHost->currentIndex() >= 0 && !FedUser->text().isEmpty() &&
           FlaClientMissing->isHidden();
  return true;
}

void TfmMyHostServiceWizard::BaseActionsUpdate() {
  TfmServiceWizard::BaseActionsUpdate();
  TTabSheet *page = pcWizard()->ActivePage();
  aLoadTemplate()->setEnabled(page == tsBegin() && !IsProcessRunning());
  aSaveTemplate()->setEnabled(page == tsFinish() && !IsProcessRunning());
}

void TfmMyHostServiceWizard::SaveTemplate(const QString &fileName) {
  TfmServiceWizard::SaveTemplate(fileName);
  TMemIniFile ini(fileName);
  SaveTemplateHeader(&ini);
  ini.WriteString(QStringLiteral("Connection"), QStringLiteral("Host"), FcbHost->currentText());
  ini.WriteString(QStringLiteral("Connection"), QStringLiteral("User"), FedUser->text());
  // Enciphered as UTF-8, so that no letter of the password is lost.
  ini.WriteString(QStringLiteral("Connection"), QStringLiteral("Password"),
                  EncipherStoredPassword(FedPassword->text().toUtf8()));
  ini.UpdateFile();
}

void TfmMyHostServiceWizard::LoadTemplate(const QString &fileName) {
  TfmServiceWizard::LoadTemplate(fileName);
  TMemIniFile ini(fileName);
  const QString host =
      ini.ReadString(QStringLiteral("Connection"), QStringLiteral("Host"), QString());
  if (!FindInImageCombobox(FcbHost, host))
    throw Exception(GetMessageStringFmt(
        QStringLiteral("sUnknownHostInTemplate"),
        QStringLiteral("Unknown host name '%s' in the template file."), {host}));
  cbHostChange();
  FedUser->setText(
      ini.ReadString(QStringLiteral("Connection"), QStringLiteral("User"), FedUser->text()));
  const QString stored =
      ini.ReadString(QStringLiteral("Connection"), QStringLiteral("Password"), QString());
  FedPassword->setText(QString::fromUtf8(DecipherStoredPassword(stored.toUtf8())));
  FCredentialsValid = false;
  UpdateButtons();
}

// --- TMyHostServiceThread ----------------------------------------------------

TMyHostServiceThread::TMyHostServiceThread(TfmMyHostServiceWizard *wizard)
    : TServiceThread(wizard, wizard->ProgressFrame()), FHostWizard(wizard) {}

void TMyHostServiceThread::FillOptions() {
  FFillOptionsSuccess = true;
}

void TMyHostServiceThread::UpdateWizardLog() {
  TServiceThread::UpdateWizardLog();
  ServiceWizard()->SetServiceLog(FHostWizard->ProgressFrame()->LogText());
}
