/*
 * Edits the host, port, user name, password and named pipe of a MySQL connection, and carries them
 * between the controls and a database or host object. Changes in the controls go to
 * PropertiesChange, whether the user types or a setter fills in new text. The load and save
 * overrides run the base class step first and then add the named pipe, which needs the MySQL class
 * of the object.
 */
#include "registration/ConnectFm.h"

#include "appcore/RegistrationRules.h"
#include "metadata/MySQLMetaDatabase.h"
#include "registration/RegistrationControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <climits>

TConnectFrame::TConnectFrame(QWidget *parent)
    : TBaseConnectFrame(parent), FcbHost(new QComboBox(this)), FedPort(new QSpinBox(this)),
      FedLogin(new QLineEdit(this)), FedPassword(new QLineEdit(this)),
      FedNamedPipe(new QLineEdit(this)), FlaNamedPipe(nullptr) {
  setObjectName(QStringLiteral("frmConnect"));
  FcbHost->setObjectName(QStringLiteral("cbHost"));
  FcbHost->setEditable(true);
  // Pressing Enter on a typed host does not add it to the list, which is filled only from the
  // stored hosts in DoLoadSettings.
  FcbHost->setInsertPolicy(QComboBox::NoInsert);
  FedPort->setObjectName(QStringLiteral("edPort"));
  FedPort->setRange(0, INT_MAX);
  FedPort->setValue(3306);
  FedPort->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  FedLogin->setObjectName(QStringLiteral("edLogin"));
  FedPassword->setObjectName(QStringLiteral("edPassword"));
  FedPassword->setEchoMode(QLineEdit::Password);
  FedNamedPipe->setObjectName(QStringLiteral("edNamedPipe"));
  FedNamedPipe->setToolTip(QStringLiteral("The path of the server's local socket"));

  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      BuddyLabel(QStringLiteral("laHost"), QStringLiteral("&Host name"), FcbHost, this), 0, 0);
  layout->addWidget(FcbHost, 0, 1, 1, 3);
  layout->addWidget(BuddyLabel(QStringLiteral("laPort"), QStringLiteral("&Port"), FedPort, this), 1,
                    0);
  layout->addWidget(FedPort, 1, 1);
  layout->addWidget(
      BuddyLabel(QStringLiteral("laLogin"), QStringLiteral("&User name"), FedLogin, this), 2, 0);
  layout->addWidget(FedLogin, 2, 1, 1, 3);
  layout->addWidget(
      BuddyLabel(QStringLiteral("laPassword"), QStringLiteral("Pa&ssword"), FedPassword, this), 3,
      0);
  layout->addWidget(FedPassword, 3, 1, 1, 3);
  // Kept in a field, unlike the other labels, because SetWithNamedPipe shows and hides it together
  // with its edit.
  FlaNamedPipe =
      BuddyLabel(QStringLiteral("laNamedPipe"), QStringLiteral("&Named pipe"), FedNamedPipe, this);
  layout->addWidget(FlaNamedPipe, 4, 0);
  layout->addWidget(FedNamedPipe, 4, 1, 1, 3);
  layout->setColumnStretch(2, 1);
  layout->setColumnMinimumWidth(1, 90);
  setTabOrder(FcbHost, FedPort);
  setTabOrder(FedPort, FedLogin);
  setTabOrder(FedLogin, FedPassword);
  setTabOrder(FedPassword, FedNamedPipe);

  // Connected after the port got its initial 3306, so building the frame does not report that as a
  // change.
  connect(FcbHost, &QComboBox::editTextChanged, this, [this] { PropertiesChange(FcbHost); });
  connect(FedPort, &QSpinBox::textChanged, this, [this] { PropertiesChange(FedPort); });
  for (QLineEdit *edit : {FedLogin, FedPassword, FedNamedPipe})
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { PropertiesChange(edit); });
}

QString TConnectFrame::Host() const {
  return FcbHost->currentText().trimmed();
}
void TConnectFrame::SetHost(const QString &value) {
  FcbHost->setEditText(value);
}
// Taken from the text rather than the number, so an emptied box gives an empty string that IsReady
// can tell from a port.
QString TConnectFrame::Port() const {
  return FedPort->cleanText().trimmed();
}
void TConnectFrame::SetPort(const QString &value) {
  SetPortText(FedPort, value);
}
QString TConnectFrame::Login() const {
  return FedLogin->text();
}
void TConnectFrame::SetLogin(const QString &value) {
  FedLogin->setText(value);
}
// Not trimmed, unlike the host and the pipe: spaces at either end can belong to a password.
QString TConnectFrame::Password() const {
  return FedPassword->text();
}
void TConnectFrame::SetPassword(const QString &value) {
  FedPassword->setText(value);
}
QString TConnectFrame::NamedPipe() const {
  return FedNamedPipe->text().trimmed();
}
void TConnectFrame::SetNamedPipe(const QString &value) {
  FedNamedPipe->setText(value);
}

// Hiding the pipe does not clear it: NamedPipe still returns the text, and Save and SaveToHost
// still write it.
void TConnectFrame::SetWithNamedPipe(bool value) {
  FWithNamedPipe = value;
  FedNamedPipe->setVisible(value);
  FlaNamedPipe->setVisible(value);
}

// Needs a host and a nonzero port; the login, password and pipe may be empty. A host of blanks
// trims to nothing and is not ready, while "localhost" with "3306" is.
bool TConnectFrame::IsReady() const {
  const QString port = Port();
  return !Host().isEmpty() && !port.isEmpty() && port != QLatin1String("0");
}

void TConnectFrame::DoLoadSettings() {
  // Without this, a second load would list the stored hosts twice.
  FcbHost->clear();
  FcbHost->addItems(LoadConnectMru(sMruHosts, true));
  // Must follow addItems, since filling an empty combo box selects its first entry and puts that
  // into the edit.
  SetHost(QStringLiteral("localhost"));
  SetPort(QString::number(3306));
  SetLogin(QStringLiteral("root"));
  SetPassword(QString());
  SetNamedPipe(QString());
}

void TConnectFrame::SaveSettings() {
  SaveConnectMru(sMruHosts, Host());
}

// For a database of another class the cast gives null and the pipe edit keeps its earlier text.
void TConnectFrame::DoLoad(TMetaDatabase *database) {
  TBaseConnectFrame::DoLoad(database);
  if (auto *my = qobject_cast<TMyDatabase *>(database))
    SetNamedPipe(my->NamedPipe());
}

void TConnectFrame::Save(TMetaDatabase *database) {
  TBaseConnectFrame::Save(database);
  if (auto *my = qobject_cast<TMyDatabase *>(database))
    my->SetNamedPipe(NamedPipe());
}

void TConnectFrame::DoLoadFromHost(THost *host) {
  TBaseConnectFrame::DoLoadFromHost(host);
  if (auto *my = qobject_cast<TMyHost *>(host))
    SetNamedPipe(my->NamedPipe());
}

void TConnectFrame::SaveToHost(THost *host) {
  TBaseConnectFrame::SaveToHost(host);
  if (auto *my = qobject_cast<TMyHost *>(host))
    my->SetNamedPipe(NamedPipe());
}
