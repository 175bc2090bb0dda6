/*
 * Edits the login, password and tunnel settings of a host and writes them back only when the
 * dialog ends with OK. Execute finishes construction, loads the controls from the host, runs the
 * dialog and saves afterwards. A change of the login, a tunnel box or a tunnel frame leads to
 * UpdateButtons, where IsReady decides over both OK and the connection test. The test builds a
 * host of its own from the controls, so the edited host is not touched. The support flags set in
 * FormCreate decide which tunnel controls take part in loading, saving and readiness.
 */
#include "registration/BaseHostLoginF.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/TunnelOptions.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/PageControl.h"
#include "shell/OkCancelFr.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"
#include "registration/ConnectionWork.h"
#include "registration/LoadConnectInfoFm.h"
#include "registration/RegistrationControls.h"
#include "registration/RegistrationWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QSignalBlocker>

namespace {
// The layout makes the page the parent of the box and the frame, and the stretch keeps both at the
// top.
QWidget *TunnelPage(TTabSheet *page, QCheckBox *box, QWidget *frame) {
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(box);
  layout->addWidget(frame);
  layout->addStretch(1);
  return page;
}
} // namespace

TfmBaseHostLogin::TfmBaseHostLogin(QWidget *owner)
    : TfmDialog(owner), FlaHostName(new QLabel), FedLogin(new QLineEdit),
      FedPassword(new QLineEdit), FcbClientCharset(new QComboBox),
      FbuTestConnect(new TActionButton), FpcTunneling(new TPageControl),
      FcbSSHTunneling(
          new QCheckBox(QStringLiteral("Connect through the Secure SHell (&SSH) tunnel"))),
      FcbHTTPTunneling(new QCheckBox(QStringLiteral("Connect through the HTTP tunnel"))),
      FfrmConnectSSH(CreateFrame<TConnectSSHFrame>()),
      FfrmConnectHTTP(CreateFrame<TConnectHTTPFrame>()),
      FfmLoadConnectInfo(CreateFrame<TLoadConnectInfoFrame>()),
      FfrmOkCancel(CreateFrame<TOkCancelFrame>()) {
  setObjectName(QStringLiteral("fmBaseHostLogin"));
  setWindowTitle(QStringLiteral("Login Host"));
  FaTestConnection = new QAction(QStringLiteral("Test Connection"), this);
  FaTestConnection->setObjectName(QStringLiteral("aTestConnection"));
  connect(FaTestConnection, &QAction::triggered, this, &TfmBaseHostLogin::TestConnection);
  static_cast<TActionButton *>(FbuTestConnect)->SetAction(FaTestConnection);
  FbuTestConnect->setObjectName(QStringLiteral("buTestConnect"));
  // An auto-default button in a dialog can take the Enter key; without this, Enter in a field
  // could start a test instead of OK.
  FbuTestConnect->setAutoDefault(false);

  FlaHostName->setObjectName(QStringLiteral("laHostName"));
  QFont bold = FlaHostName->font();
  bold.setBold(true);
  FlaHostName->setFont(bold);
  FedLogin->setObjectName(QStringLiteral("edLogin"));
  FedPassword->setObjectName(QStringLiteral("edPassword"));
  FedPassword->setEchoMode(QLineEdit::Password);
  FcbClientCharset->setObjectName(QStringLiteral("cbClientCharset"));
  FcbClientCharset->setMaxVisibleItems(14);

  auto *grid = new QGridLayout;
  auto *laHost = new QLabel(QStringLiteral("Host"));
  laHost->setObjectName(QStringLiteral("laHost"));
  grid->addWidget(laHost, 0, 0);
  grid->addWidget(FlaHostName, 0, 1);
  const struct {
    QWidget *control;
    const char *name;
    const char *caption;
  } rows[] = {{FedLogin, "laLogin", "&User name"},
              {FedPassword, "laPassword", "Pa&ssword"},
              {FcbClientCharset, "laClientCharset", "&Client charset"}};
  int row = 1;
  // The buddy makes the letter after & in a caption move the focus to the control, so Alt+U
  // reaches the login field. Rows count from 1 because the host name holds row 0.
  for (const auto &r : rows) {
    auto *label = new QLabel(QString::fromLatin1(r.caption));
    label->setObjectName(QString::fromLatin1(r.name));
    label->setBuddy(r.control);
    grid->addWidget(label, row, 0);
    grid->addWidget(r.control, row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);

  FpcTunneling->setObjectName(QStringLiteral("pcTunneling"));
  FtsSSHTunneling =
      FpcTunneling->AddPage(QStringLiteral("SSH Tunneling"), QStringLiteral("tsSSHTunneling"));
  FtsSSHTunneling->SetHelpContext(4460);
  FtsHTTPTunneling =
      FpcTunneling->AddPage(QStringLiteral("HTTP Tunneling"), QStringLiteral("tsHTTPTunneling"));
  FtsHTTPTunneling->SetHelpContext(4470);
  FcbSSHTunneling->setObjectName(QStringLiteral("cbSSHTunneling"));
  FcbHTTPTunneling->setObjectName(QStringLiteral("cbHTTPTunneling"));
  TunnelPage(FtsSSHTunneling, FcbSSHTunneling, FfrmConnectSSH);
  TunnelPage(FtsHTTPTunneling, FcbHTTPTunneling, FfrmConnectHTTP);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(FbuTestConnect);
  buttons->addWidget(FfmLoadConnectInfo);
  buttons->addStretch(1);
  buttons->addWidget(FfrmOkCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(FpcTunneling, 1);
  layout->addLayout(buttons);

  setTabOrder(FedLogin, FedPassword);
  setTabOrder(FedPassword, FcbClientCharset);
  setTabOrder(FcbClientCharset, FpcTunneling);
  setTabOrder(FfrmConnectHTTP, FbuTestConnect);
  setTabOrder(FbuTestConnect, FfmLoadConnectInfo);
  setTabOrder(FfmLoadConnectInfo, FfrmOkCancel);

  // A change of the box, not only a click: assistive technology toggles it.
  connect(FcbSSHTunneling, &QCheckBox::toggled, this,
          [this] { ApplyTunnelBoxes(FcbSSHTunneling); });
  connect(FcbHTTPTunneling, &QCheckBox::toggled, this,
          [this] { ApplyTunnelBoxes(FcbHTTPTunneling); });
  connect(FedLogin, &QLineEdit::textChanged, this, &TfmBaseHostLogin::UpdateButtons);
  FfrmConnectSSH->OnChange = [this](QObject *) { UpdateButtons(); };
  FfrmConnectHTTP->OnChange = [this](QObject *) { UpdateButtons(); };
  FfmLoadConnectInfo->OnLoadConnectInfo = [this](QObject *, TManagerDatabase *db) {
    LoadConnectInfo(db);
  };
  FpcTunneling->OnChange = [this] {
    AssignHelpContext(FpcTunneling->ActivePage() ? FpcTunneling->ActivePage()->HelpContext() : 32);
  };
}

void TfmBaseHostLogin::SetHelpContext() {
  AssignHelpContext(32);
}

// Fits the tunnel area to what the host supports: with SSH its page comes to the front, with HTTP
// alone the tab bar goes away, and with neither the whole control is hidden. The flags are set
// before ApplyTunnelBoxes and UpdateButtons, which read them through IsReady.
void TfmBaseHostLogin::FormCreate() {
  TfmDialog::FormCreate();
  const TTunnelSupport support = HostTunnelSupport();
  FIsSSHSupported = support.SSH;
  FIsHTTPSupported = support.HTTP;
  if (FIsSSHSupported)
    FfrmConnectSSH->LoadSettings();
  else
    FtsSSHTunneling->SetTabVisible(false);
  if (FIsHTTPSupported)
    FfrmConnectHTTP->LoadSettings();
  else
    FtsHTTPTunneling->SetTabVisible(false);
  ApplyTunnelBoxes(nullptr);
  if (FIsSSHSupported) {
    FpcTunneling->SetActivePage(FtsSSHTunneling);
  } else if (FIsHTTPSupported) {
    FpcTunneling->SetShowTabs(false);
    FpcTunneling->SetActivePage(FtsHTTPTunneling);
  } else {
    FpcTunneling->hide();
  }
  adjustSize();
  UpdateButtons();
}

void TfmBaseHostLogin::FormShow() {
  TfmDialog::FormShow();
  FedLogin->setFocus();
  FedLogin->selectAll();
}

void TfmBaseHostLogin::ApplyTunnelBoxes(QCheckBox *clicked) {
  ::ApplyTunnelBoxes(clicked, FcbSSHTunneling, FfrmConnectSSH, FcbHTTPTunneling, FfrmConnectHTTP);
  UpdateButtons();
}

// An empty password is accepted, a login of blanks is not. A ticked tunnel box also needs its
// frame to be ready; the box of an unsupported tunnel is ignored.
bool TfmBaseHostLogin::IsReady() const {
  if (FedLogin->text().trimmed().isEmpty())
    return false;
  if (FIsSSHSupported && FcbSSHTunneling->isChecked())
    return FfrmConnectSSH->IsReady();
  if (FIsHTTPSupported && FcbHTTPTunneling->isChecked())
    return FfrmConnectHTTP->IsReady();
  return true;
}

void TfmBaseHostLogin::UpdateButtons() {
  const bool ready = IsReady();
  FaTestConnection->setEnabled(ready);
  FfrmOkCancel->buOK()->setEnabled(ready);
}

// LoadConnectInfo calls this with a temporary host, so only the name and port are kept, not a
// pointer to the host. FHostPort stays as it was where GetHostPort is not overridden.
void TfmBaseHostLogin::LoadFromHost(THost *host) {
  FHostName = host->Name();
  GetHostPort(host, FHostPort);
  FlaHostName->setText(FormatHostDisplayName(FHostName, FHostPort, dbctDirect));
  FedLogin->setText(host->Login());
  FedPassword->setText(host->Password());
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(host); ssh && FIsSSHSupported) {
    {
      // With signals on, setChecked would run ApplyTunnelBoxes before the frame is loaded; the
      // blocker leaves that to the single call at the end of the load.
      const QSignalBlocker loading(FcbSSHTunneling);
      FcbSSHTunneling->setChecked(ssh->SSHEnabled());
    }
    FfrmConnectSSH->Load(ssh);
    if (FcbSSHTunneling->isChecked())
      FpcTunneling->SetActivePage(FtsSSHTunneling);
  }
  if (auto *http = dynamic_cast<IHttpTunnel *>(host); http && FIsHTTPSupported) {
    {
      const QSignalBlocker loading(FcbHTTPTunneling);
      FcbHTTPTunneling->setChecked(http->HttpProxyEnable());
    }
    FfrmConnectHTTP->Load(http);
    if (FcbHTTPTunneling->isChecked())
      FpcTunneling->SetActivePage(FtsHTTPTunneling);
  }
  ApplyTunnelBoxes(nullptr);
}

// Writes into whichever host it is given: the edited one after OK, a temporary one for a test.
// Tunnel values are left alone when the host lacks the interface or the tunnel is not supported.
void TfmBaseHostLogin::SaveToHost(THost *host) {
  host->SetLogin(FedLogin->text());
  host->SetPassword(FedPassword->text());
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(host); ssh && FIsSSHSupported) {
    ssh->SetSSHEnabled(FcbSSHTunneling->isChecked());
    FfrmConnectSSH->Save(ssh);
  }
  if (auto *http = dynamic_cast<IHttpTunnel *>(host); http && FIsHTTPSupported) {
    http->SetHttpProxyEnable(FcbHTTPTunneling->isChecked());
    FfrmConnectHTTP->Save(http);
  }
}

bool TfmBaseHostLogin::Execute(THost *host) {
  if (!host)
    return false;
  // LoadFromHost reads the support flags that FormCreate sets, so construction has to be finished
  // before it.
  AfterConstruction();
  FHost = host;
  LoadFromHost(host);
  FfmLoadConnectInfo->Load(FormatHostDisplayName(FHostName, FHostPort, host->DBConnectionType()));
  UpdateButtons();
  if (exec() != mrOk)
    return false;
  SaveToHost(host);
  return true;
}

// Returning without the base call keeps the dialog open. Readiness is checked again here because
// done can be called without the OK button.
void TfmBaseHostLogin::done(int result) {
  if (result == mrOk) {
    if (!IsReady())
      return;
    // A recent list takes the tunnel the host uses, not the page of one
    // it does not use.
    if (FIsSSHSupported && FcbSSHTunneling->isChecked())
      FfrmConnectSSH->SaveSettings();
    if (FIsHTTPSupported && FcbHTTPTunneling->isChecked())
      FfrmConnectHTTP->SaveSettings();
  }
  TfmDialog::done(result);
}

void TfmBaseHostLogin::TestConnection() {
  if (!IsReady())
    return;
  // Shared, because the work below captures the host by value and so keeps it alive for as long as
  // the work exists.
  std::shared_ptr<TServObjHost> host;
  try {
    host = CreateHostObject();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    return;
  }
  // The order matters: the properties of the edited host come first, then the name, the port and
  // the typed values overwrite them. FHost turns null by itself when that host is destroyed, and
  // the test then starts from a new host.
  if (FHost)
    host->AssignProperties(FHost);
  host->SetName(FHostName);
  SetHostPort(host.get(), FHostPort);
  SaveToHost(host.get());
  // The test is to log in with the values typed here, without asking for them again.
  host->SetLoginPrompt(false);
  auto *tunnel = dynamic_cast<ISSHTunnel *>(host.get());
  if (!PrepareTunnelKey(tunnel, host->DBConnectionType(), host.get(), nullptr, host.get()))
    return;
  const std::exception_ptr error = RunConnectionWithHostKeyCheck(this, tunnel, [host] {
    host->Connect();
    host->Disconnect();
  });
  if (error)
    ShowConnectionError(error, nullptr, host.get());
  else
    ShowConnectedMessage();
}

// Goes through a temporary host: the source database fills it and LoadFromHost reads it like a
// real one, so only the dialog changes. A database of another class is ignored.
void TfmBaseHostLogin::LoadConnectInfo(TManagerDatabase *database) {
  auto *source = qobject_cast<TServObjDatabase *>(database);
  if (!source)
    return;
  std::unique_ptr<TServObjHost> host = CreateHostObject();
  source->PrepareHostInfo(host.get());
  LoadFromHost(host.get());
  UpdateButtons();
}

// The result is taken before Free, after which the dialog must not be used.
bool ShowHostLogin(THost *host) {
  TfmBaseHostLogin *dialog = CreateHostLoginDialog();
  const bool result = dialog->Execute(host);
  dialog->Free();
  return result;
}
