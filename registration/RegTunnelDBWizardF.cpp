/*
 * Adds a tunnelling choice to the registration wizard and moves SSH or HTTP settings between its
 * two frames and a database. InitWizard reads which kinds are supported, and those two flags steer
 * the rest: which controls show, which frame is loaded and what SaveToDatabase writes. The
 * connection type follows from the flags, the check box and the radio buttons, with SSHChosen
 * settling the kind. Changes in the controls and frames are passed on through HostInfoChanged.
 * InitWizard has to run before LoadFromDatabase, which skips a kind whose flag is still false.
 */
#include "registration/RegTunnelDBWizardF.h"

#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/TunnelOptions.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

TfmRegTunnelDBWizard::TfmRegTunnelDBWizard(QWidget *owner)
    : TfmBaseRegDBWizard(owner), FcbUseTunneling(new QCheckBox(QStringLiteral("Use &tunneling"))),
      FgbTunneling(new QGroupBox(QStringLiteral(" Tunneling "))),
      FrbSSHTunneling(new QRadioButton(QStringLiteral("&SSH tunneling"))),
      FrbHTTPTunneling(new QRadioButton(QStringLiteral("&HTTP tunneling"))), FpaSSH(new QWidget),
      FpaHTTP(new QWidget), FfrmConnectSSH(CreateFrame<TConnectSSHFrame>()),
      FfrmConnectHTTP(CreateFrame<TConnectHTTPFrame>()) {
  setObjectName(QStringLiteral("fmRegTunnelDBWizard"));
  FcbUseTunneling->setObjectName(QStringLiteral("cbUseTunneling"));
  FgbTunneling->setObjectName(QStringLiteral("gbTunneling"));
  FrbSSHTunneling->setObjectName(QStringLiteral("rbSSHTunneling"));
  FrbHTTPTunneling->setObjectName(QStringLiteral("rbHTTPTunneling"));
  // Set before the signals are connected below, so this default does not reach HostInfoChanged.
  FrbSSHTunneling->setChecked(true);
  auto *group = new QVBoxLayout(FgbTunneling);
  group->addWidget(FrbSSHTunneling);
  group->addWidget(FrbHTTPTunneling);
  BeginLayout()->addWidget(FcbUseTunneling);
  BeginLayout()->addWidget(FgbTunneling);

  FpaSSH->setObjectName(QStringLiteral("paSSH"));
  FpaHTTP->setObjectName(QStringLiteral("paHTTP"));
  auto *ssh = new QVBoxLayout(FpaSSH);
  ssh->setContentsMargins(0, 0, 0, 0);
  ssh->addWidget(FfrmConnectSSH);
  ssh->addStretch(1);
  auto *http = new QVBoxLayout(FpaHTTP);
  http->setContentsMargins(0, 0, 0, 0);
  http->addWidget(FfrmConnectHTTP);
  http->addStretch(1);
  // Both panels share the one tunnel page; PrepareTunnelPage shows one and hides the other.
  auto *page = new QVBoxLayout(tsTunneling());
  page->setContentsMargins(16, 16, 16, 16);
  page->addWidget(FpaSSH);
  page->addWidget(FpaHTTP);

  connect(FcbUseTunneling, &QCheckBox::toggled, this, &TfmRegTunnelDBWizard::UseTunnelingChanged);
  // A switch between the radio buttons toggles both of them. The test for on lets a single
  // HostInfoChanged through, sent by the button now chosen.
  for (QRadioButton *button : {FrbSSHTunneling, FrbHTTPTunneling})
    connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
      if (on)
        HostInfoChanged(button);
    });
  FfrmConnectSSH->OnChange = [this](QObject *sender) { HostInfoChanged(sender); };
  FfrmConnectHTTP->OnChange = [this](QObject *sender) { HostInfoChanged(sender); };
}

void TfmRegTunnelDBWizard::InitWizard() {
  TfmBaseRegDBWizard::InitWizard();
  const TTunnelSupport support = DatabaseTunnelSupport();
  FIsSSHSupported = support.SSH;
  FIsHTTPSupported = support.HTTP;
  FcbUseTunneling->setVisible(FIsSSHSupported || FIsHTTPSupported);
  // With one kind there is nothing to choose, so the radio group stays hidden and the check box
  // caption names the kind instead.
  FgbTunneling->setVisible(FIsSSHSupported && FIsHTTPSupported);
  if (FIsHTTPSupported && !FIsSSHSupported)
    FcbUseTunneling->setText(GetMessageString(QStringLiteral("sUseHTTPTunneling"),
                                              QStringLiteral("Use HTTP tunneling")));
  else if (FIsSSHSupported && !FIsHTTPSupported)
    FcbUseTunneling->setText(GetMessageString(QStringLiteral("sUseSSHTunneling"),
                                              QStringLiteral("Use Secure Shell (SSH) tunneling")));
  if (FIsSSHSupported)
    FfrmConnectSSH->LoadSettings();
  if (FIsHTTPSupported)
    FfrmConnectHTTP->LoadSettings();
  // Setting the flags sends no toggled signal, so the enabled state of the choice is worked out by
  // hand here.
  UseTunnelingChanged();
}

void TfmRegTunnelDBWizard::UseTunnelingChanged() {
  const bool on = FcbUseTunneling->isChecked() && FIsSSHSupported && FIsHTTPSupported;
  FgbTunneling->setEnabled(on);
  FrbSSHTunneling->setEnabled(on);
  FrbHTTPTunneling->setEnabled(on);
  HostInfoChanged(FcbUseTunneling);
}

bool TfmRegTunnelDBWizard::IsUseTunneling() const {
  return (FIsSSHSupported || FIsHTTPSupported) && FcbUseTunneling->isChecked();
}

// The kind a tunnel would have, whether or not tunnelling is ticked. With both kinds supported the
// radio button decides; with SSH alone the result is true whatever the radio says, and with HTTP
// alone it is false.
bool TfmRegTunnelDBWizard::SSHChosen() const {
  return FIsSSHSupported && (FrbSSHTunneling->isChecked() || !FIsHTTPSupported);
}

TDBConnectionType TfmRegTunnelDBWizard::GetConnectionType() const {
  if (!IsUseTunneling())
    return dbctDirect;
  return SSHChosen() ? dbctSSH : dbctHTTP;
}

// Panel, prompt and help topic have to change together, since the user may go back and pick the
// other kind before coming here again.
void TfmRegTunnelDBWizard::PrepareTunnelPage() {
  const bool ssh = SSHChosen();
  FpaSSH->setVisible(ssh);
  FpaHTTP->setVisible(!ssh);
  FfrmConnectSSH->EnableControls();
  SetPageInfoItem(1, ssh ? GetMessageString(QStringLiteral("sSpecifySSHTunnelParams"),
                                            QStringLiteral("Specify the Secure Shell (SSH) "
                                                           "tunnel parameters"))
                         : GetMessageString(QStringLiteral("sSpecifyHTTPTunnelParams"),
                                            QStringLiteral("Specify the HTTP tunnel parameters")));
  tsTunneling()->SetHelpContext(ssh ? 4010 : 4020);
}

bool TfmRegTunnelDBWizard::TunnelPageReady() const {
  return SSHChosen() ? FfrmConnectSSH->IsReady() : FfrmConnectHTTP->IsReady();
}

// Ticks the boxes after the tunnel that the database has enabled. HTTP is looked at second, so a
// database with both enabled ends on the HTTP radio button.
void TfmRegTunnelDBWizard::LoadFromDatabase(TManagerDatabase *database) {
  TfmBaseRegDBWizard::LoadFromDatabase(database);
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(database); ssh && FIsSSHSupported) {
    if (ssh->SSHEnabled()) {
      FcbUseTunneling->setChecked(true);
      FrbSSHTunneling->setChecked(true);
    }
    // Loaded even when SSH is not enabled, so the frame shows the stored values if the user turns
    // the tunnel on.
    FfrmConnectSSH->Load(ssh);
  }
  if (auto *http = dynamic_cast<IHttpTunnel *>(database); http && FIsHTTPSupported) {
    if (http->HttpProxyEnable()) {
      FcbUseTunneling->setChecked(true);
      FrbHTTPTunneling->setChecked(true);
    }
    FfrmConnectHTTP->Load(http);
  }
}

void TfmRegTunnelDBWizard::SaveToDatabase(TManagerDatabase *database, bool multi) {
  TfmBaseRegDBWizard::SaveToDatabase(database, multi);
  const bool tunnel = IsUseTunneling();
  // A registration keeps the settings of its own tunnel only: those of the
  // other kind would be the template's (another registration's SSH login
  // and password) or the frame's defaults.
  if (auto *ssh = dynamic_cast<ISSHTunnel *>(database); ssh && FIsSSHSupported) {
    // The rule of SSHChosen joined with the check box. The radio buttons exclude each other, so
    // with both kinds supported at most one tunnel is written as enabled.
    const bool on = tunnel && (FrbSSHTunneling->isChecked() || !FIsHTTPSupported);
    ssh->SetSSHEnabled(on);
    if (on) {
      FfrmConnectSSH->Save(ssh);
    } else {
      ssh->SetSSHHost(QString());
      // 22 is the standard SSH port, the neutral value that goes with the emptied strings.
      ssh->SetSSHPort(22);
      ssh->SetSSHLogin(QString());
      ssh->SetSSHPassword(QString());
      ssh->SetSSHPassPhrase(QString());
      ssh->SetSSHKeyFile(QString());
      ssh->SetSSHUseKeyFile(false);
    }
  }
  if (auto *http = dynamic_cast<IHttpTunnel *>(database); http && FIsHTTPSupported) {
    const bool on = tunnel && (FrbHTTPTunneling->isChecked() || !FIsSSHSupported);
    http->SetHttpProxyEnable(on);
    if (on)
      FfrmConnectHTTP->Save(http);
    else
      http->SetHttpProxy(QString());
  }
}

void TfmRegTunnelDBWizard::SaveSettings() {
  TfmBaseRegDBWizard::SaveSettings();
  // A recent list takes what was used: the page of a tunnel not chosen
  // shows its defaults or the template's values.
  const TDBConnectionType kind = GetConnectionType();
  if (FIsSSHSupported && kind == dbctSSH)
    FfrmConnectSSH->SaveSettings();
  if (FIsHTTPSupported && kind == dbctHTTP)
    FfrmConnectHTTP->SaveSettings();
}
