/*
 * Moves host, port, login and password between a connection frame and a registered database or
 * host, through virtual accessors that derived frames can override. Loading runs under a
 * TFrameChanging guard, so PropertiesChange stays silent until the frame is filled; saving needs
 * no guard because it only reads the frame.
 */
#include "registration/BaseConnectFm.h"

#include "metadata/BaseMeta.h"

#include <QGridLayout>
#include <QSpinBox>
#include <QWidget>

#include <algorithm>

TBaseConnectFrame::TBaseConnectFrame(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("BaseConnectFrame"));
}

void TBaseConnectFrame::LoadSettings() {
  TFrameChanging changing(FChanging);
  DoLoadSettings();
}

void TBaseConnectFrame::DoChange(QObject *sender) {
  if (OnChange)
    OnChange(sender);
}

void TBaseConnectFrame::PropertiesChange(QObject *sender) {
  // Setters called during a load can set off the controls' change signals; the flag keeps those
  // from reaching OnChange.
  if (!FChanging)
    DoChange(sender);
}

void TBaseConnectFrame::DoLoad(TMetaDatabase *database) {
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
  host->SetName(Host());
  host->SetPort(Port());
  host->SetLogin(Login());
  host->SetPassword(Password());
}

// Works in two passes: the widest label hint over all grids is found first, then set as the
// minimum of column 0 in each. Hints of 80 and 120 give both grids 120. Null grids and empty cells
// are skipped.
void AlignLabelColumns(const QList<QGridLayout *> &grids) {
  int width = 0;
  for (QGridLayout *grid : grids)
    for (int row = 0; grid && row < grid->rowCount(); ++row)
      if (QLayoutItem *item = grid->itemAtPosition(row, 0); item && item->widget())
        width = std::max(width, item->widget()->sizeHint().width());
  for (QGridLayout *grid : grids)
    if (grid)
      grid->setColumnMinimumWidth(0, width);
}

void SetPortText(QSpinBox *box, const QString &value) {
  bool ok = false;
  const int port = value.trimmed().toInt(&ok);
  if (ok)
    box->setValue(port); // held within the box's range
  else
    box->clear();
}
