#include "registration/ConnectHTTPFm.h"

#include "appcore/RegistrationRules.h"
#include "dataaccess/direct/TunnelOptions.h"
#include "registration/BaseConnectFm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

TConnectHTTPFrame::TConnectHTTPFrame(QWidget *parent)
    : TLocalizedFrame(parent), FcbURL(new QComboBox(this)), FimURLWarning(new QLabel(this)),
      FlaURLWarning(new QLabel(this)) {
  setObjectName(QStringLiteral("frmConnectHTTP"));
  FcbURL->setObjectName(QStringLiteral("cbURL"));
  FcbURL->setEditable(true);
  FcbURL->setInsertPolicy(QComboBox::NoInsert);
  FcbURL->setEditText(HttpTunnelPlaceholderUrl());
  auto *laURL = new QLabel(QStringLiteral("U&RL"), this);
  laURL->setObjectName(QStringLiteral("laURL"));
  laURL->setBuddy(FcbURL);
  FimURLWarning->setObjectName(QStringLiteral("imURLWarning"));
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
  FimURLWarning->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
  FimURLWarning->setAlignment(Qt::AlignTop);
  FlaURLWarning->setObjectName(QStringLiteral("laURLWarning"));
  FlaURLWarning->setWordWrap(true);

  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(laURL, 0, 0);
  layout->addWidget(FcbURL, 0, 1, 1, 2);
  layout->addWidget(FimURLWarning, 1, 1);
  layout->addWidget(FlaURLWarning, 1, 2);
  layout->setColumnStretch(2, 1);
  connect(FcbURL, &QComboBox::editTextChanged, this, &TConnectHTTPFrame::URLChanged);
  URLChanged();
}

QString TConnectHTTPFrame::URL() const {
  return FcbURL->currentText().trimmed();
}

void TConnectHTTPFrame::SetURL(const QString &value) {
  FcbURL->setEditText(value);
}

bool TConnectHTTPFrame::IsReady() const {
  return !URL().isEmpty();
}

void TConnectHTTPFrame::URLChanged() {
  const QString warning = HttpTunnelUrlWarning(URL());
  FlaURLWarning->setText(warning);
  FlaURLWarning->setVisible(!warning.isEmpty());
  FimURLWarning->setVisible(!warning.isEmpty());
  if (!FChanging && OnChange)
    OnChange(FcbURL);
}

void TConnectHTTPFrame::LoadSettings() {
  TFrameChanging changing(FChanging);
  const QStringList urls = LoadConnectMru(sMruHTTPUrls, false);
  FcbURL->clear();
  FcbURL->addItems(urls);
  SetURL(urls.isEmpty() ? HttpTunnelPlaceholderUrl() : urls.first());
}

void TConnectHTTPFrame::SaveSettings() {
  SaveConnectMru(sMruHTTPUrls, URL());
}

void TConnectHTTPFrame::Load(IHttpTunnel *tunnel) {
  if (!tunnel)
    return;
  TFrameChanging changing(FChanging);
  if (!tunnel->HttpProxy().isEmpty())
    SetURL(tunnel->HttpProxy());
}

void TConnectHTTPFrame::Save(IHttpTunnel *tunnel) {
  if (tunnel)
    tunnel->SetHttpProxy(URL());
}
