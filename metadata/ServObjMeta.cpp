/*
 * Lets server-level hosts borrow the login data of a registered database on the same server, where
 * sameness means equal connection type, host name and port. GetHostObject and GetByName look in
 * the process-wide list first, and for a missing host they call CreateHostObject, copy the
 * settings with PrepareHostInfo and record the lending database. The list owns the hosts; the link
 * back to a database is a plain pointer, which the database's destructor clears. When a registered
 * database disconnects, its host is closed too unless another connected database still uses that
 * server.
 */
#include "metadata/ServObjMeta.h"

namespace {
bool SameServer(const TManagerDatabase *db, const QString &hostName, const QString &port,
                TDBConnectionType connectionType) {
  return db->DBConnectionType() == connectionType &&
         db->Host().compare(hostName, Qt::CaseInsensitive) == 0 &&
         db->Port().trimmed().compare(port.trimmed(), Qt::CaseInsensitive) == 0;
}

TServObjDatabase *SourceDatabaseOf(TManagerDatabases *databases, const QString &hostName,
                                   const QString &port, TDBConnectionType connectionType) {
  if (!databases)
    return nullptr;
  TServObjDatabase *first = nullptr;
  for (int i = 0; i < databases->Count(); ++i) {
    auto *db = qobject_cast<TServObjDatabase *>(databases->GetItems(i));
    if (!db || !db->UseDBInfoToConnectToHost() || !SameServer(db, hostName, port, connectionType))
      continue;
    // A connected match ends the search, while a closed one is only remembered: with a closed
    // match at index 1 and a connected one at index 3, the result is the one at 3.
    if (db->Active())
      return db;
    if (!first)
      first = db;
  }
  return first;
}
} // namespace

// ---------------------------------------------------------------------------
// TServObjDatabase

TServObjDatabase::TServObjDatabase(TCollection *collection) : TManagerDatabase(collection) {}

TServObjDatabase::~TServObjDatabase() {
  // a host must not keep pointing at a database that is gone
  TServObjHostList &list = HostList();
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i)->SourceDatabase() == this)
      list.Items(i)->SetSourceDatabase(nullptr);
}

std::unique_ptr<TServObjHost> TServObjDatabase::CreateHostObject() {
  return std::make_unique<TServObjHost>();
}

TServObjHost *TServObjDatabase::GetHostObject() {
  TServObjHostList &list = HostList();
  // A listed host is returned as it stands; its settings and source database are not renewed here,
  // unlike in GetByName.
  if (TServObjHost *host = list.FindByDatabase(this))
    return host;
  std::unique_ptr<TServObjHost> host = CreateHostObject();
  PrepareHostInfo(host.get());
  host->SetSourceDatabase(this);
  return list.Add(std::move(host));
}

void TServObjDatabase::PrepareHostInfo(THost *host) {
  if (!host)
    return;
  // The state is read before Disconnect, so that the host can be reconnected with the new settings
  // once all of them are in place.
  const bool wasActive = host->Active();
  if (wasActive)
    host->Disconnect();
  // the copy lives in memory only: hosts are never stored
  host->TMetaNamedItem::SetName(Host());
  host->SetPort(Port());
  host->SetLogin(Login());
  host->SetPassword(Password());
  host->SetDBConnectionType(DBConnectionType());
  // A host logs in to the server, not into this database: one dropped since
  // it was registered must not keep the server out of reach (a restore of
  // that very database needs the host).
  host->SetDBName(QString());
  // A connected database spares the host a second prompt; a closed one passes on its own prompt
  // setting.
  host->SetLoginPrompt(Active() ? false : LoginPrompt());
  if (wasActive)
    host->Connect();
}

void TServObjDatabase::AfterDisconnect() {
  TManagerDatabase::AfterDisconnect();
  TServObjHostList &list = HostList();
  // Only the registered databases drive the hosts: a worker's private copy
  // (its own repository, its own thread) leaves them alone.
  if (list.AllDatabases() && Collection() != list.AllDatabases())
    return;
  TServObjHost *host = list.FindByDatabase(this);
  if (!host || !host->Active())
    return;
  // the host closes with the last of its databases
  if (TManagerDatabases *all = list.AllDatabases())
    for (int i = 0; i < all->Count(); ++i) {
      TManagerDatabase *db = all->GetItems(i);
      // This database is left out of the search, so only another open one on the same server keeps
      // the host connected.
      if (db && db != this && db->Active() &&
          SameServer(db, host->Name(), host->Port(), host->DBConnectionType()))
        return;
    }
  host->Disconnect();
}

// ---------------------------------------------------------------------------
// TServObjHost

TServObjHost::TServObjHost(TCollection *collection) : THost(collection) {}

TServObjHost::~TServObjHost() = default;

void TServObjHost::TestConnect() {
  if (!LoginPrompt())
    return;
  const THostLoginPromptHook &hook = HostLoginPromptHook();
  if (!hook)
    return;
  // The hook works on local copies, so a cancelled prompt leaves the stored login and password as
  // they were.
  QString login = Login();
  QString password = Password();
  if (!hook(this, login, password))
    Abort();
  SetLogin(login);
  SetPassword(password);
}

// ---------------------------------------------------------------------------
// TServObjHostList

TServObjHostList::TServObjHostList() = default;

TServObjHostList::~TServObjHostList() {
  Clear();
}

TServObjHost *TServObjHostList::GetItems(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FItems[size_t(index)].get();
}

// There is no check for duplicates, and FindByName returns the first match, so callers look before
// they add. The returned pointer survives later additions, because the vector moves only the
// owning pointers and not the hosts.
TServObjHost *TServObjHostList::Add(std::unique_ptr<TServObjHost> host) {
  FItems.push_back(std::move(host));
  return FItems.back().get();
}

void TServObjHostList::Remove(TServObjHost *host) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if (it->get() == host) {
      // The host is held until the function returns, so it is destroyed after its entry has left
      // the list.
      std::unique_ptr<TServObjHost> keep = std::move(*it);
      FItems.erase(it);
      return;
    }
}

void TServObjHostList::Clear() {
  // The hosts are moved out first, so the list is already empty while they are being destroyed.
  std::vector<std::unique_ptr<TServObjHost>> items;
  items.swap(FItems);
  items.clear();
}

TServObjHost *TServObjHostList::FindByName(const QString &hostName, const QString &port,
                                           TDBConnectionType connectionType) const {
  for (const auto &h : FItems)
    if (h->DBConnectionType() == connectionType &&
        h->Name().compare(hostName, Qt::CaseInsensitive) == 0 &&
        h->Port().trimmed().compare(port.trimmed(), Qt::CaseInsensitive) == 0)
      return h.get();
  return nullptr;
}

TServObjHost *TServObjHostList::FindByDatabase(const TManagerDatabase *database) const {
  if (!database)
    return nullptr;
  return FindByName(database->Host(), database->Port(), database->DBConnectionType());
}

TServObjHost *TServObjHostList::GetByName(const QString &hostName, const QString &port,
                                          TManagerDatabases *databases,
                                          TDBConnectionType connectionType) {
  TServObjHost *host = FindByName(hostName, port, connectionType);
  // A connected host is handed out untouched, because PrepareHostInfo would drop and reopen its
  // connection.
  if (host && host->Active())
    return host;
  TServObjDatabase *source = SourceDatabaseOf(databases, hostName, port, connectionType);
  if (!source)
    return host;
  if (!host) {
    host = Add(source->CreateHostObject());
  }
  source->PrepareHostInfo(host);
  host->SetSourceDatabase(source);
  return host;
}

TServObjHostList &HostList() {
  static TServObjHostList list;
  return list;
}

TServObjDatabase *FindHostSourceDatabase(const THost *host, TManagerDatabases *databases) {
  if (!host)
    return nullptr;
  return SourceDatabaseOf(databases ? databases : HostList().AllDatabases(), host->Name(),
                          host->Port(), host->DBConnectionType());
}
