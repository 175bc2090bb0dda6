#include "objecteditors/serverobjects/FedServersViewF.h"

#include "appcore/BaseServer.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "appcore/CoreFunx.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "shell/ConnectionWait.h"
#include "shell/VantixBaseF.h"
#include "registration/ConnectFm.h"
#include "registration/LoadConnectInfoFm.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

TfmFedServersView::TfmFedServersView(QWidget *owner) : TfmBaseServObject(owner) {
  AssignHelpContext(54310);
  FfrConnect = new TConnectFrame(paObject());
  FfrConnect->setObjectName(QStringLiteral("frConnect"));
  FfrConnect->SetWithNamedPipe(false);
  ObjectLayout()->addWidget(FfrConnect);
  auto *grid = new QGridLayout;
  auto *label = new QLabel(QStringLiteral("&Database name"), paObject());
  label->setObjectName(QStringLiteral("laDBName"));
  FcbDBName = new QComboBox(paObject());
  FcbDBName->setObjectName(QStringLiteral("cbDBName"));
  FcbDBName->setEditable(true);
  FcbDBName->setMaxVisibleItems(14);
  label->setBuddy(FcbDBName);
  grid->addWidget(label, 0, 0);
  grid->addWidget(FcbDBName, 0, 1);
  grid->setColumnStretch(1, 1);
  ObjectLayout()->addLayout(grid);
  auto *buttons = new QHBoxLayout;
  FbuTestConnect = new QPushButton(QStringLiteral("Test connect"), paObject());
  FbuTestConnect->setObjectName(QStringLiteral("buTestConnect"));
  FfrmLoadConnectInfo = new TLoadConnectInfoFrame(paObject());
  FfrmLoadConnectInfo->setObjectName(QStringLiteral("frmLoadConnectInfo"));
  buttons->addWidget(FfrmLoadConnectInfo);
  buttons->addStretch(1);
  buttons->addWidget(FbuTestConnect);
  ObjectLayout()->addLayout(buttons);
  ObjectLayout()->addStretch(1);
  AlignLabelColumns({NameGrid(), qobject_cast<QGridLayout *>(FfrConnect->layout()), grid});

  connect(FbuTestConnect, &QPushButton::clicked, this, [this] { TestConnect(); });
  FfrConnect->OnChange = [this](QObject *) { Changed(); };
  connect(edName(), &QLineEdit::textEdited, this, [this] { Changed(); });
  connect(FcbDBName, &QComboBox::editTextChanged, this, [this] {
    if (FcbDBName->hasFocus())
      Changed();
  });
  connect(FcbDBName, &QComboBox::activated, this, [this] { Changed(); });
  FfrmLoadConnectInfo->OnLoadConnectInfo = [this](QObject *, TManagerDatabase *db) {
    if (!db)
      return;
    FfrConnect->Load(db);
    FcbDBName->setEditText(db->Name());
    Changed();
  };
  // The list is filled before it drops down.
  FcbDBName->installEventFilter(this);
}

TfmFedServersView::~TfmFedServersView() = default;

void TfmFedServersView::FormCreate() {
  TfmBaseServObject::FormCreate();
  FfrConnect->LoadSettings();
  FfrmLoadConnectInfo->Load();
}

void TfmFedServersView::Changed() {
  if (!ObjectRefreshing() && !GettingDDLFromControls())
    SetIsObjectChanged(true);
}

void TfmFedServersView::ShowSQLHelp() {
  ShowSqlReferenceTopic(13);
}

void TfmFedServersView::SetIsEditMode(bool value) {
  TfmBaseServObject::SetIsEditMode(value);
  edName()->setReadOnly(value);
  laName()->setEnabled(!value);
}

QString TfmFedServersView::GetSettingsSection(int) const {
  if (!Host() || ObjectName().isEmpty())
    return QString();
  return EscapeRegKeyName(GetHostDisplayName(Host())) + QStringLiteral("\\Servers\\") +
         EscapeRegKeyName(ObjectName());
}

// --- object and controls ----------------------------------------------------------

void TfmFedServersView::LoadObjectToControls(TMetaObject *obj) {
  auto *server = qobject_cast<TMyFederatedServer *>(obj);
  if (!server)
    return;
  edName()->setText(server->Name());
  FfrConnect->SetHost(server->HostName());
  FfrConnect->SetPort(server->Port() > 0 ? QString::number(server->Port()) : QString());
  FfrConnect->SetLogin(server->UserName());
  FfrConnect->SetPassword(server->Password());
  const QSignalBlocker blocker(FcbDBName);
  FcbDBName->setEditText(server->Database());
}

void TfmFedServersView::SaveControlsToObject(TMetaObject *obj) {
  auto *server = qobject_cast<TMyFederatedServer *>(obj);
  if (!server)
    return;
  server->SetName(edName()->text().trimmed());
  server->SetHostName(FfrConnect->Host());
  const QString port = FfrConnect->Port();
  bool ok = true;
  const int number = port.isEmpty() ? 0 : port.toInt(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(port));
  server->SetPort(number);
  server->SetUserName(FfrConnect->Login());
  server->SetPassword(FfrConnect->Password());
  server->SetDatabase(FcbDBName->currentText().trimmed());
}

bool TfmFedServersView::ValidateControls(QString &caption) {
  if (edName()->text().trimmed().isEmpty()) {
    caption = laName()->text();
    edName()->setFocus();
    return false;
  }
  if (FfrConnect->Host().trimmed().isEmpty()) {
    auto *hostLabel = FfrConnect->findChild<QLabel *>(QStringLiteral("laHost"));
    caption = hostLabel ? hostLabel->text() : QStringLiteral("Host name");
    FfrConnect->cbHost()->setFocus();
    return false;
  }
  return true;
}

bool TfmFedServersView::Compile() {
  if (!TfmBaseServObject::Compile())
    return false;
  FfrConnect->SaveSettings();
  return true;
}

// --- the entered server -------------------------------------------------------------

std::unique_ptr<TMyHost> TfmFedServersView::EnteredHost(bool withDatabase) const {
  auto host = std::make_unique<TMyHost>();
  FfrConnect->SaveToHost(host.get());
  if (withDatabase)
    host->SetDBName(FcbDBName->currentText().trimmed());
  host->SetLoginPrompt(false);
  return host;
}

bool TfmFedServersView::ConnectEnteredHost(TMyHost *host) {
  // The wait for the server is spent off the window's thread, under the
  // waiting panel with Cancel: a server given by hand may never answer.
  return ConnectWithWaitingPanel(this, host,
                                 GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                                                     QStringLiteral("Connecting to %s..."),
                                                     {GetHostDisplayName(host)}));
}

void TfmFedServersView::TestConnect() {
  TWaitCursor wait;
  std::unique_ptr<TMyHost> host = EnteredHost(true);
  try {
    if (!ConnectEnteredHost(host.get()))
      return;
  } catch (...) {
    ShowErrorBox(ExceptionMessage(std::current_exception()));
    return;
  }
  ShowInfoMessage(GetMessageString(QStringLiteral("sConnected"), QStringLiteral("Connected!")));
}

void TfmFedServersView::FillDatabaseNames() {
  const QString text = FcbDBName->currentText();
  try {
    TWaitCursor wait;
    std::unique_ptr<TMyHost> host = EnteredHost(false);
    // The names are read from the server given on the page; a cancelled
    // wait keeps the list.
    if (!ConnectEnteredHost(host.get()))
      return;
    TStringList names;
    host->GetDatabaseNames(&names, {});
    const QSignalBlocker blocker(FcbDBName);
    FcbDBName->clear();
    for (int i = 0; i < names.Count(); ++i)
      FcbDBName->addItem(names.Strings(i));
    FcbDBName->setEditText(text);
  } catch (...) {
    HandleObjectException(std::current_exception());
  }
}

bool TfmFedServersView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FcbDBName && event->type() == QEvent::MouseButtonPress)
    FillDatabaseNames();
  return TfmBaseServObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TfmFedServersView *ShowFederatedServerEditor(const QString &name, THost *host) {
  return qobject_cast<TfmFedServersView *>(
      OpenHostObjectEditor(name, host, 160, [] { return CreateForm<TfmFedServersView>(); }));
}

TfmFedServersView *NewFederatedServerEditor(THost *host) {
  return qobject_cast<TfmFedServersView *>(
      NewHostObjectEditor(host, 160, [] { return CreateForm<TfmFedServersView>(); }));
}
