/*
 * Narrows the base window's host and database to their MySQL classes and picks the connection a
 * chosen host uses.
 */
#include "frames/MyHostWithListF.h"

#include "appcore/MyServer.h"
#include "metadata/MySQLMeta.h"

TfmMyHostWithList::TfmMyHostWithList(QWidget *owner) : TfmBaseHostWithList(owner) {}

// Null when no database is set or it is not a MySQL one.
TMyDatabase *TfmMyHostWithList::Database() const {
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}

TMyHost *TfmMyHostWithList::MyHost() const {
  return qobject_cast<TMyHost *>(Host());
}

std::unique_ptr<THost> TfmMyHostWithList::CreateHostObject() {
  return std::make_unique<TMyHost>();
}

// The base prepares the host first; the login is settled on that result.
bool TfmMyHostWithList::PrepareHost(const QString &hostCaption) {
  const bool result = TfmBaseHostWithList::PrepareHost(hostCaption);
  TMyDatabase *db = Database();
  if (db && db->Active() && GetDatabaseHostDisplayName(db) == hostCaption)
    Host()->SetLoginPrompt(false); // the window's own login serves
  else
    FindBestDatabaseForHost(Host(), hostCaption);
  return result;
}
