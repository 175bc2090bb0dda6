/*
 * Adds the MySQL client character set to the base host login and keeps the port in the host's own
 * Port value.
 */
#include "registration/MyHostLoginF.h"

#include "appcore/RegistrationRules.h"
#include "metadata/BaseMeta.h"

#include <QComboBox>

TfmMyHostLogin::TfmMyHostLogin(QWidget *owner) : TfmBaseHostLogin(owner) {
  setObjectName(QStringLiteral("fmMyHostLogin"));
}

void TfmMyHostLogin::FormCreate() {
  TfmBaseHostLogin::FormCreate();
  cbClientCharset()->clear();
  for (const auto &choice : ClientCharsetChoices())
    cbClientCharset()->addItem(choice.first, choice.second);
  cbClientCharset()->setCurrentIndex(0);
}

void TfmMyHostLogin::LoadFromHost(THost *host) {
  TfmBaseHostLogin::LoadFromHost(host);
  cbClientCharset()->setCurrentIndex(ClientCharsetChoiceIndex(host->ClientEncoding()));
}

void TfmMyHostLogin::SaveToHost(THost *host) {
  TfmBaseHostLogin::SaveToHost(host);
  // The item's data is stored, not its position. LoadFromHost goes from the encoding to an index,
  // so the box must keep the order of ClientCharsetChoices.
  host->SetClientEncoding(cbClientCharset()->currentData().toInt());
}

void TfmMyHostLogin::GetHostPort(THost *host, QString &port) const {
  port = host->Port();
}

void TfmMyHostLogin::SetHostPort(THost *host, const QString &port) const {
  host->SetPort(port);
}
