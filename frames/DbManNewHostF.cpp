#include "frames/DbManNewHostF.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/BaseMeta.h"
#include "shell/OkCancelFr.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TfmDbManNewHostF::TfmDbManNewHostF(QWidget *owner)
    : TfmDialog(owner), FedHost(new QLineEdit(QStringLiteral("localhost"))), FsePort(new QSpinBox) {
  setObjectName(QStringLiteral("fmDbManNewHostF"));
  setWindowTitle(QStringLiteral("Connect to New Host"));
  FedHost->setObjectName(QStringLiteral("edHost"));
  FsePort->setObjectName(QStringLiteral("sePort"));
  FsePort->setRange(1, 65535);
  FsePort->setValue(3306);
  auto *laHost = new QLabel(QStringLiteral("&Host"));
  laHost->setObjectName(QStringLiteral("laHost"));
  laHost->setBuddy(FedHost);
  auto *laPort = new QLabel(QStringLiteral("&Port"));
  laPort->setObjectName(QStringLiteral("laPort"));
  laPort->setBuddy(FsePort);
  auto *form = new QFormLayout;
  form->addRow(laHost, FedHost);
  form->addRow(laPort, FsePort);
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);
  // The host is typed first (over the proposed one); the buttons come last.
  FedHost->selectAll();
  FedHost->setFocus();
  setMinimumWidth(320);
}

void TfmDbManNewHostF::done(int result) {
  if (result == mrOk && FHost) {
    FHost->SetName(FedHost->text().trimmed());
    FHost->SetPort(QString::number(FsePort->value()));
  }
  TfmDialog::done(result);
}

bool AskDbManagerNewHost(THost *host) {
  std::unique_ptr<TfmDbManNewHostF> dialog(CreateForm<TfmDbManNewHostF>());
  dialog->SetHost(host);
  return RunModalDialog(dialog.get()) == mrOk;
}
