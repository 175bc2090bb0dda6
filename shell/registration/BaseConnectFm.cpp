/*
 * Carries the connection values between a frame's controls and a registered database or host.
 * Loading runs under a TFrameChanging guard on FChanging, and PropertiesChange reports an edit
 * only while that flag is off, so filling the controls does not look like a user's change. Saving
 * reads the controls back through the same accessors.
 */
#include "shell/registration/BaseConnectFm.h"

#include "metadata/BaseMeta.h"

TBaseConnectFrame::TBaseConnectFrame(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("BaseConnectFrame"));
}

void TBaseConnectFrame::LoadSettings() {
  TFrameChanging changing(FChanging);
  DoLoadSettings();
}

void TBaseConnectFrame::DoChange(QObject *sender) {
  // Raises the event whatever FChanging says, so control handlers should go through
  // PropertiesChange. No handler need be attached.
  if (OnChange)
    OnChange(sender);
}

void TBaseConnectFrame::PropertiesChange(QObject *sender) {
  if (!FChanging)
    DoChange(sender);
}

void TBaseConnectFrame::DoLoad(TMetaDatabase *database) {
  // Load has already ruled out a null database and set the guard.
  SetHost(database->Host());
  SetPort(database->Port());
  SetLogin(database->Login());
  SetPassword(database->Password());
}

void TBaseConnectFrame::Load(TMetaDatabase *database) {
  if (!database)
    return;
  TFrameChanging changing(FChanging);
  DoLoad(database);
}

void TBaseConnectFrame::Save(TMetaDatabase *database) {
  if (!database)
    return;
  database->SetHost(Host());
  database->SetPort(Port());
  database->SetLogin(Login());
  database->SetPassword(Password());
}

void TBaseConnectFrame::DoLoadFromHost(THost *host) {
  SetHost(host->Name());
  SetPort(host->Port());
  SetLogin(host->Login());
  SetPassword(host->Password());
}

void TBaseConnectFrame::LoadFromHost(THost *host) {
  if (!host)
    return;
  TFrameChanging changing(FChanging);
  DoLoadFromHost(host);
}

void TBaseConnectFrame::SaveToHost(THost *host) {
  if (!host)
    return;
  // The frame's host value is stored as the host's name, the counterpart of DoLoadFromHost.
  host->SetName(Host());
  host->SetPort(Port());
  host->SetLogin(Login());
  host->SetPassword(Password());
}
