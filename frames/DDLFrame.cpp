#include "frames/DDLFrame.h"

#include "frames/EditFm.h"

#include <QLabel>
#include <QVBoxLayout>

TBaseDDLFrame::TBaseDDLFrame(QWidget *parent) : TBaseFrame(parent) {
  setObjectName(QStringLiteral("DDLFm"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  FEditFrame = CreateFrame<TEditFrame>(this);
  FEditFrame->setObjectName(QStringLiteral("frmEdit"));
  FEditFrame->SetReadOnly(true);
  layout->addWidget(FEditFrame, 1);
  FStatus = new QLabel(this);
  FStatus->setObjectName(QStringLiteral("laStatus"));
  FStatus->hide();
  layout->addWidget(FStatus);
}

QString TBaseDDLFrame::Text() const {
  return FEditFrame->GetText();
}

void TBaseDDLFrame::SetText(const QString &text) {
  FEditFrame->SetReadOnly(false);
  FEditFrame->SetText(text);
  FEditFrame->SetReadOnly(true);
}

void TBaseDDLFrame::SetDatabase(TManagerDatabase *database) {
  FDatabase = database;
  FEditFrame->SetDatabase(database);
}

void TBaseDDLFrame::Clear() {
  SetText(QString());
  Stop();
}

void TBaseDDLFrame::Start(const QString &message) {
  FStatus->setText(message);
  FStatus->show();
}

void TBaseDDLFrame::Stop() {
  FStatus->clear();
  FStatus->hide();
}

void TBaseDDLFrame::Info(const QString &message) {
  Start(message);
}

QString TBaseDDLFrame::Status() const {
  return FStatus->text();
}
