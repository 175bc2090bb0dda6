/*
 * Builds the rows that pair each database name of one host with its registration, and applies the
 * marks set on them. SetHost has to come before RefreshDatabaseList, because the names are read
 * from the host. A refresh appends the registered names the server did not list, sorts the whole
 * and gives each row its own database object filled from the host. SetRegister and SetDBAction
 * only mark a row; Apply then walks the rows, matches them to the repository by alias, and adds or
 * removes registrations.
 */
#include "appcore/DBManagerRows.h"

#include "appcore/BaseServer.h"
#include "appcore/RegistrationRules.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// The host names are compared as the server names them: ASCII letters
// without regard to case.
bool SameHostName(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TDBContainer::TDBContainer(std::unique_ptr<TManagerDatabase> database) : FDB(std::move(database)) {}

// Defined here because the header only forward-declares TManagerDatabase, and unique_ptr needs the
// full type to delete it.
TDBContainer::~TDBContainer() = default;

TDBManagerRows::TDBManagerRows(TMetaRepository *repository) : FRepository(repository) {}

TDBManagerRows::~TDBManagerRows() = default;

void TDBManagerRows::CheckIndex(int index) const {
  if (index < 0 || index >= FRows.size())
    throw EListError(GetMessageStringFmt(QStringLiteral("SListIndexError"),
                                         QStringLiteral("List index out of bounds (%d)"), {index}));
}

const TDBManagerRow &TDBManagerRows::Row(int index) const {
  CheckIndex(index);
  return FRows.at(index);
}

bool TDBManagerRows::IsDatabaseOfHost(TManagerDatabase *registered) const {
  // A host behind a tunnel is another host than the direct one of the same
  // address, as the explorer shows them and as the aliases are found.
  return FHost && registered->Host() == FHost->Name() && registered->Port() == FHost->Port() &&
         registered->DBConnectionType() == FHost->DBConnectionType();
}

// The first match in the repository's order wins. An empty result is no error: GetDatabases makes
// a default alias for such a row.
QString TDBManagerRows::FindRegisteredAlias(const QString &dbName) const {
  if (!FHost || !FRepository)
    return QString();
  const TManagerDatabases *databases = FRepository->Databases();
  for (int i = 0; i < databases->GetCount(); ++i) {
    TManagerDatabase *db = databases->GetItems(i);
    if (db->DBConnectionType() == FHost->DBConnectionType() && db->Name() == dbName &&
        db->Port() == FHost->Port() && SameHostName(db->Host(), FHost->Name()))
      return db->Alias();
  }
  return QString();
}

// The server kind's defaults go in first, so that the host's values written after them win where
// both set the same property.
void TDBManagerRows::InitDatabaseForHost(TManagerDatabase *database) const {
  if (TBaseServer *kind = GetServerKind())
    kind->SetDefaultDBProperties(database);
  if (!FHost)
    return;
  database->SetHost(FHost->Name());
  database->SetPort(FHost->Port());
  database->SetLogin(FHost->Login());
  database->SetPassword(FHost->Password());
  // The way to the host too: a database of a host behind the SSH or the HTTP
  // tunnel is registered through that tunnel. The open forward and the key's
  // pass phrase stay the host's.
  database->SetDBConnectionType(FHost->DBConnectionType());
  // Both casts go sideways to the tunnel interface and give null for an object that does not have
  // it; the settings are copied only when both sides do.
  auto *from = dynamic_cast<TMyTunnelAccess *>(FHost);
  auto *to = dynamic_cast<TMyTunnelAccess *>(database);
  if (from && to) {
    TMyTunnelSettings tunnel = from->TunnelSettings();
    tunnel.SSHListenPort = 0;
    tunnel.SSHPassPhrase.clear();
    to->SetTunnelSettings(tunnel);
  }
}

void TDBManagerRows::GetServerDatabaseNames(QStringList &names) const {
  if (!FHost)
    return;
  TStringList list;
  FHost->GetDatabaseNames(&list, {});
  for (int i = 0; i < list.Count(); ++i)
    names.append(list.Get(i));
}

// New names must go to the end of the list: RefreshDatabaseList takes everything beyond the
// server's own count as missing on the server. The check ignores case, so a registered "Shop" is
// not added beside the server's "shop".
void TDBManagerRows::AddMissingRegisteredDatabases(QStringList &names) {
  for (const QString &name : std::as_const(FExistDBReg))
    if (!names.contains(name, Qt::CaseInsensitive))
      names.append(name);
}

QString TDBManagerRows::RefreshDatabaseList() {
  QStringList names;
  try {
    GetServerDatabaseNames(names);
  } catch (const std::exception &e) {
    // The rows and their marks stay as they were.
    const auto *error = dynamic_cast<const Exception *>(&e);
    return GetMessageString(QStringLiteral("sCannotObtainDatabases"),
                            QStringLiteral("Can't obtain database list from the server.")) +
           QLatin1Char('\n') + (error ? error->Message() : QString::fromLocal8Bit(e.what()));
  }
  FModified = false;
  FExistDBReg.clear();
  if (FRepository) {
    const TManagerDatabases *databases = FRepository->Databases();
    for (int i = 0; i < databases->GetCount(); ++i)
      if (IsDatabaseOfHost(databases->GetItems(i)))
        FExistDBReg.append(databases->GetItems(i)->Name());
  }
  // With "a" and "b" from the server and "b" and "c" registered, onServer is 2, names becomes a,
  // b, c and missing is just c, whose row gets DeletedDBImage. This has to happen before the sort,
  // which mixes the two parts.
  const int onServer = static_cast<int>(names.size());
  AddMissingRegisteredDatabases(names);
  const QStringList missing = names.mid(onServer);
  std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });

  FRows.clear();
  TBaseServer *kind = GetServerKind();
  for (const QString &name : std::as_const(names)) {
    TDBManagerRow row;
    row.Name = name;
    // Each row gets a separate object, so setting the name or alias of one does not touch the
    // others.
    std::unique_ptr<TManagerDatabase> db(kind ? kind->CreateManagerDatabase(nullptr)
                                              : new TManagerDatabase);
    InitDatabaseForHost(db.get());
    row.Container = std::make_shared<TDBContainer>(std::move(db));
    row.Register = FExistDBReg.contains(name, Qt::CaseInsensitive);
    row.ImageIndex = missing.contains(name) ? DeletedDBImage : 0;
    if (row.Register)
      row.Alias = FindRegisteredAlias(name);
    FRows.append(row);
  }
  return QString();
}

// The name and alias are written into the row's object on each call. A default alias is not stored
// in the row but made anew from the current registrations. The row's container owns the result, so
// do not keep the pointer past the next refresh.
TManagerDatabase *TDBManagerRows::GetDatabases(int index) {
  CheckIndex(index);
  const TDBManagerRow &row = FRows.at(index);
  TManagerDatabase *db = row.Container->DB();
  db->SetName(row.Name);
  QString alias = row.Alias;
  if (alias.isEmpty() && FHost && FRepository)
    alias = MakeDefaultAlias(FHost->Name(), FHost->Port(), row.Name, FRepository->Databases());
  db->SetAlias(alias);
  return db;
}

TDBAction TDBManagerRows::GetDBAction(int index) const {
  CheckIndex(index);
  return FRows.at(index).Container->Action();
}

// Setting dbaNone on one row leaves FModified as it is; ClearMarks and a successful refresh reset
// it.
void TDBManagerRows::SetDBAction(int index, TDBAction action) {
  CheckIndex(index);
  FRows[index].Container->SetAction(action);
  if (action != dbaNone)
    FModified = true;
}

// The action is set even when the value is the one the row had; Apply passes over marks that ask
// for the state already there.
void TDBManagerRows::SetRegister(int index, bool value) {
  CheckIndex(index);
  FRows[index].Register = value;
  SetDBAction(index, value ? dbaAdd : dbaRemove);
}

void TDBManagerRows::SetRegisterMarks(int imageFilter, bool value) {
  for (int i = 0; i < FRows.size(); ++i)
    if (imageFilter == -1 || FRows.at(i).ImageIndex == imageFilter)
      SetRegister(i, value);
}

void TDBManagerRows::ClearMarks() {
  for (TDBManagerRow &row : FRows)
    row.Container->SetAction(dbaNone);
  FModified = false;
}

TManagerDatabase *TDBManagerRows::FindRegistered(const QString &alias) const {
  return FRepository ? FRepository->Databases()->FindByAlias(alias, true) : nullptr;
}

// Marks that already hold are skipped: dbaAdd on a registered alias and dbaRemove on an
// unregistered one only report progress. Progress counts from 1, so three rows report 1, 2 and 3
// of 3. The marks are not cleared here.
void TDBManagerRows::Apply(const TDBManagerApplyHooks &hooks) {
  const int count = DatabasesCount();
  TBaseServer *kind = GetServerKind();
  for (int i = 0; i < count; ++i) {
    TManagerDatabase *row = GetDatabases(i);
    const QString alias = row->Alias();
    const TDBAction action = GetDBAction(i);
    // Looked up afresh for each row, so registrations added or removed for earlier rows count.
    TManagerDatabase *registered = FindRegistered(alias);
    if (registered && action == dbaRemove) {
      if (hooks.Progress)
        hooks.Progress(i + 1, count,
                       GetMessageString(QStringLiteral("sUnregisterDbSC"),
                                        QStringLiteral("Unregister Database")) +
                           QStringLiteral(" : ") + alias);
      if (hooks.UnregisterDatabase)
        hooks.UnregisterDatabase(registered);
    } else if (!registered && action == dbaAdd && FRepository) {
      if (hooks.Progress)
        hooks.Progress(
            i + 1, count,
            GetMessageString(QStringLiteral("sRegisterDB"), QStringLiteral("Register Database")) +
                QStringLiteral(" : ") + alias);
      TManagerDatabase *entry = FRepository->RegisterDatabase();
      entry->AssignProperties(row);
      entry->SetAlias(alias);
      if (kind)
        kind->SaveDBPaths(entry);
      if (hooks.DatabaseRegistered)
        hooks.DatabaseRegistered(entry);
    } else if (hooks.Progress) {
      hooks.Progress(i + 1, count, QString());
    }
  }
  if (hooks.SaveRegistrations)
    hooks.SaveRegistrations();
}
