#include "registration/ConnectSSHFm.h"

#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/SSHFwd.h"
#include "frames/controls/cxDvsEdit.h"
#include "registration/BaseConnectFm.h"
#include "registration/RegistrationControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

TConnectSSHFrame::TConnectSSHFrame(QWidget *parent)
    : TLocalizedFrame(parent), FcbSSHHost(new QComboBox(this)), FedSSHPort(new QSpinBox(this)),
      FedSSHLogin(new QLineEdit(this)), FedSSHPassword(new QLineEdit(this)),
      FcbUsePrivKey(new QCheckBox(QStringLiteral("Use Private Key for authentication"), this)),
      FedSSHKeyFile(new TcxFilenameEdit(this)) {
  setObjectName(QStringLiteral("frmConnectSSH"));
  FcbSSHHost->setObjectName(QStringLiteral("cbSSHHost"));
  FcbSSHHost->setEditable(true);
  FcbSSHHost->setInsertPolicy(QComboBox::NoInsert);
  FedSSHPort->setObjectName(QStringLiteral("edSSHPort"));
  // 0 stands for a port not entered yet (the frame is then not ready).
  FedSSHPort->setRange(0, 65535);
  FedSSHPort->setValue(22);
  FedSSHLogin->setObjectName(QStringLiteral("edSSHLogin"));
  FedSSHPassword->setObjectName(QStringLiteral("edSSHPassword"));
  FedSSHPassword->setEchoMode(QLineEdit::Password);
  FcbUsePrivKey->setObjectName(QStringLiteral("cbUsePrivKey"));
  FedSSHKeyFile->setObjectName(QStringLiteral("edSSHKeyFile"));
  FedSSHKeyFile->SetFilter(QStringLiteral("All files (*.*)|*.*"));

  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      BuddyLabel(QStringLiteral("laSSHHost"), QStringLiteral("SSH &host name"), FcbSSHHost, this),
      0, 0);
  layout->addWidget(FcbSSHHost, 0, 1, 1, 2);
  layout->addWidget(
      BuddyLabel(QStringLiteral("laSSHPort"), QStringLiteral("SSH &port "), FedSSHPort, this), 1,
      0);
  layout->addWidget(FedSSHPort, 1, 1);
  layout->addWidget(
      BuddyLabel(QStringLiteral("laSSHLogin"), QStringLiteral("SSH &user name"), FedSSHLogin, this),
      2, 0);
  layout->addWidget(FedSSHLogin, 2, 1, 1, 2);
  FlaSSHPassword = BuddyLabel(QStringLiteral("laSSHPassword"), QStringLiteral("SSH pa&ssword"),
                              FedSSHPassword, this);
  layout->addWidget(FlaSSHPassword, 3, 0);
  layout->addWidget(FedSSHPassword, 3, 1, 1, 2);
  layout->addWidget(FcbUsePrivKey, 4, 0, 1, 3);
  FlaSSHKeyFile = BuddyLabel(QStringLiteral("laSSHKeyFile"), QStringLiteral("SSH &key file"),
                             FedSSHKeyFile->Edit(), this);
  layout->addWidget(FlaSSHKeyFile, 5, 0);
  layout->addWidget(FedSSHKeyFile, 5, 1, 1, 2);
  layout->setColumnStretch(2, 1);
  layout->setColumnMinimumWidth(1, 90);
  setTabOrder(FcbSSHHost, FedSSHPort);
  setTabOrder(FedSSHPort, FedSSHLogin);
  setTabOrder(FedSSHLogin, FedSSHPassword);
  setTabOrder(FedSSHPassword, FcbUsePrivKey);
  setTabOrder(FcbUsePrivKey, FedSSHKeyFile->Edit());
  setTabOrder(FedSSHKeyFile->Edit(), FedSSHKeyFile->Buttons(0));

  connect(FcbSSHHost, &QComboBox::editTextChanged, this, [this] { PropertiesChange(FcbSSHHost); });
  connect(FedSSHPort, &QSpinBox::textChanged, this, [this] { PropertiesChange(FedSSHPort); });
  for (QLineEdit *edit : {FedSSHLogin, FedSSHPassword})
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { PropertiesChange(edit); });
  connect(FcbUsePrivKey, &QCheckBox::toggled, this, [this] { PropertiesChange(FcbUsePrivKey); });
  connect(FedSSHKeyFile, &TcxCustomButtonEdit::TextChanged, this,
          [this] { PropertiesChange(FedSSHKeyFile); });
  EnableControls();
}

QString TConnectSSHFrame::SSHHost() const {
  return FcbSSHHost->currentText().trimmed();
}
void TConnectSSHFrame::SetSSHHost(const QString &value) {
  FcbSSHHost->setEditText(value);
}
QString TConnectSSHFrame::SSHPort() const {
  return FedSSHPort->cleanText().trimmed();
}
void TConnectSSHFrame::SetSSHPort(const QString &value) {
  SetPortText(FedSSHPort, value);
}
QString TConnectSSHFrame::SSHLogin() const {
  return FedSSHLogin->text();
}
void TConnectSSHFrame::SetSSHLogin(const QString &value) {
  FedSSHLogin->setText(value);
}
QString TConnectSSHFrame::SSHPassword() const {
  return FedSSHPassword->text();
}
void TConnectSSHFrame::SetSSHPassword(const QString &value) {
  FedSSHPassword->setText(value);
}
QString TConnectSSHFrame::SSHKeyFile() const {
  return FedSSHKeyFile->Text().trimmed();
}
void TConnectSSHFrame::SetSSHKeyFile(const QString &value) {
  FedSSHKeyFile->SetText(value);
}
bool TConnectSSHFrame::SSHUseKeyFile() const {
  return FcbUsePrivKey->isChecked();
}
void TConnectSSHFrame::SetSSHUseKeyFile(bool value) {
  FcbUsePrivKey->setChecked(value);
}

bool TConnectSSHFrame::IsReady() const {
  const QString port = SSHPort();
  return !port.isEmpty() && port != QLatin1String("0") && !SSHHost().isEmpty();
}

void TConnectSSHFrame::LoadSettings() {
  TFrameChanging changing(FChanging);
  FcbSSHHost->clear();
  FcbSSHHost->addItems(LoadConnectMru(sMruSSHHosts, true));
  SetSSHHost(QStringLiteral("localhost"));
  SetSSHPort(QStringLiteral("22"));
  SetSSHLogin(QString());
  SetSSHPassword(QString());
  SetSSHKeyFile(QString());
  SetSSHUseKeyFile(false);
}

void TConnectSSHFrame::SaveSettings() {
  SaveConnectMru(sMruSSHHosts, SSHHost());
}

void TConnectSSHFrame::Load(ISSHTunnel *tunnel) {
  if (!tunnel)
    return;
  TFrameChanging changing(FChanging);
  const QString host = tunnel->SSHHost().trimmed();
  SetSSHHost(host.isEmpty() ? QStringLiteral("localhost") : host);
  SetSSHPort(QString::number(tunnel->SSHPort() == 0 ? 22 : tunnel->SSHPort()));
  SetSSHLogin(tunnel->SSHLogin());
  SetSSHPassword(tunnel->SSHPassword());
  SetSSHKeyFile(tunnel->SSHKeyFile());
  SetSSHUseKeyFile(tunnel->SSHUseKeyFile());
}

void TConnectSSHFrame::Save(ISSHTunnel *tunnel) {
  if (!tunnel)
    return;
  tunnel->SetSSHHost(SSHHost());
  tunnel->SetSSHPort(SSHPort().toInt());
  tunnel->SetSSHLogin(SSHLogin());
  tunnel->SetSSHPassword(SSHPassword());
  // A pass phrase typed for a key opens that key only.
  if (tunnel->SSHKeyFile() != SSHKeyFile() || tunnel->SSHUseKeyFile() != SSHUseKeyFile())
    tunnel->SetSSHPassPhrase(QString());
  tunnel->SetSSHKeyFile(SSHKeyFile());
  tunnel->SetSSHUseKeyFile(SSHUseKeyFile());
}

void TConnectSSHFrame::EnableControls() {
  const bool enabled = isEnabled();
  const bool useKey = FcbUsePrivKey->isChecked();
  FedSSHPassword->setEnabled(enabled && !useKey);
  FlaSSHPassword->setEnabled(enabled && !useKey);
  FedSSHKeyFile->setEnabled(enabled && useKey);
  FlaSSHKeyFile->setEnabled(enabled && useKey);
}

void TConnectSSHFrame::PropertiesChange(QObject *sender) {
  if (sender == FcbUsePrivKey && FcbUsePrivKey->isEnabled())
    EnableControls();
  if (!FChanging && OnChange)
    OnChange(sender);
}
