// Host and database captions, their parsing, the look-ups of registrations
// by them and the database pickers.

#include "appcore/BaseServer.h"
#include "foundation/localization/MessageStrings.h"

#include <QCollator>

#include <algorithm>

namespace {

TBaseServer *Server() {
  return GetServerKind();
}

QList<TManagerDatabase *> RegisteredDatabases() {
  QList<TManagerDatabase *> result;
  TBaseServer *server = Server();
  TManagerDatabases *databases =
      server && server->Repository() ? server->Repository()->Databases() : nullptr;
  if (!databases)
    return result;
  for (int i = 0; i < databases->GetCount(); ++i)
    if (TManagerDatabase *db = databases->GetItems(i))
      result.append(db);
  return result;
}

QString TunnelMark(const QString &kind) {
  static const QString templ =
      GetMessageString(QStringLiteral("sTunnelTemplForHostName"), QStringLiteral(" (%s)"));
  return Format(templ, {kind});
}

QString ProjectsCaption() {
  return GetMessageString(QStringLiteral("sProjects"), QStringLiteral("Projects"));
}

bool SortByAliases() {
  TBaseServer *server = Server();
  return server && server->ExplorerOption("SortByAliases");
}

// The registrations under a host caption (all for an empty one), as the
// pickers filter them.
bool PassesPicker(TManagerDatabase *db, const QString &hostCaption, bool onlyConnected,
                  Qt::CaseSensitivity cs) {
  if (onlyConnected && !db->Active())
    return false;
  return hostCaption.isEmpty() || GetDatabaseHostDisplayName(db).compare(hostCaption, cs) == 0;
}

} // namespace

QString FormatHostDisplayName(const QString &Host, const QString &Port,
                              TDBConnectionType ConnectionType) {
  TBaseServer *server = Server();
  const QString defaultPort = server ? server->GetDefaultPort() : QString();
  const QString defaultService = server ? server->GetDefaultService() : QString();
  bool showPort = !Port.isEmpty() && Port.compare(defaultPort, Qt::CaseInsensitive) != 0;
  if (showPort && Port == defaultService)
    showPort = server && server->ExplorerOption("ShowDefPort");
  QString caption = showPort ? Host + QLatin1Char(':') + Port : Host;
  if (ConnectionType == dbctSSH)
    caption += TunnelMark(QStringLiteral("SSH"));
  else if (ConnectionType == dbctHTTP)
    caption += TunnelMark(QStringLiteral("HTTP"));
  return caption;
}

QString GetHostDisplayName(THost *Host) {
  return Host ? FormatHostDisplayName(Host->Name(), Host->Port(), Host->DBConnectionType())
              : QString();
}

QString GetDatabaseHostDisplayName(TMetaDatabase *DB) {
  if (!DB)
    return QString();
  TBaseServer *server = Server();
  if (server && server->IsProjectDatabase(DB))
    return ProjectsCaption();
  auto *db = qobject_cast<TManagerDatabase *>(DB);
  return FormatHostDisplayName(DB->Host(), DB->Port(), db ? db->DBConnectionType() : dbctDirect);
}

QString FormatDatabaseAliasAndName(TMetaDatabase *DB) {
  if (!DB)
    return QString();
  return DB->Alias() + QStringLiteral(" [") + DB->Name() + QLatin1Char(']');
}

QString GetDatabaseCaption(TMetaDatabase *DB, bool AliasOnly) {
  if (!DB)
    return GetMessageString(QStringLiteral("sUnknown"), QStringLiteral("Unknown"));
  return AliasOnly ? DB->Alias() : FormatDatabaseAliasAndName(DB);
}

QString FormatDatabaseAlias(const QString &Host, const QString &Port, const QString &DBName) {
  return GetMessageStringFmt(QStringLiteral("sDBAliasTempl"), QStringLiteral("%s on %s"),
                             {DBName.trimmed(), FormatHostDisplayName(Host, Port, dbctDirect)});
}

QString GetDefaultDatabaseAlias(TMetaDatabase *DB) {
  return DB ? FormatDatabaseAlias(DB->Host(), DB->Port(), DB->Name()) : QString();
}

QString ExtractHostFromCaption(const QString &Caption) {
  const int colon = Caption.indexOf(QLatin1Char(':'));
  if (colon >= 0)
    return Caption.left(colon);
  QString host = Caption;
  int mark = host.indexOf(QLatin1String("(SSH)"));
  if (mark >= 0)
    host.remove(mark, 5);
  else if ((mark = host.indexOf(QLatin1String("(HTTP)"))) >= 0)
    host.remove(mark, 6);
  return host.trimmed();
}

QString ExtractPortFromCaption(const QString &Caption) {
  const int colon = Caption.indexOf(QLatin1Char(':'));
  QString port;
  if (colon >= 0) {
    for (int i = colon + 1; i < Caption.size(); ++i) {
      if (Caption[i] == QLatin1Char(' ') || Caption[i] == QLatin1Char('('))
        break;
      port += Caption[i];
    }
  }
  if (port.isEmpty() && Server())
    port = Server()->GetDefaultPort();
  return port;
}

TDBConnectionType ConnectionTypeFromCaption(const QString &Caption) {
  if (Caption.contains(QLatin1String("(SSH)")))
    return dbctSSH;
  if (Caption.contains(QLatin1String("(HTTP)")))
    return dbctHTTP;
  return dbctDirect;
}

TManagerDatabase *FindDatabaseByHostDisplayName(const QString &Caption) {
  TManagerDatabase *first = nullptr;
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (GetDatabaseHostDisplayName(db).compare(Caption, Qt::CaseInsensitive) != 0)
      continue;
    if (db->Active())
      return db;
    if (!first)
      first = db;
  }
  return first;
}

TManagerDatabase *FindDatabaseByHostPort(const QString &Host, const QString &Port,
                                         TDBConnectionType ConnectionType, bool OnlyConnected) {
  TManagerDatabase *first = nullptr;
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (db->Host().compare(Host, Qt::CaseInsensitive) != 0 ||
        db->Port().compare(Port, Qt::CaseInsensitive) != 0 ||
        db->DBConnectionType() != ConnectionType)
      continue;
    if (db->Active())
      return db;
    if (!OnlyConnected && !first)
      first = db;
  }
  return first;
}

TManagerDatabase *FindDatabaseOfHost(THost *Host, bool OnlyConnected) {
  if (!Host)
    return nullptr;
  return FindDatabaseByHostPort(Host->Name(), Host->Port(), Host->DBConnectionType(),
                                OnlyConnected);
}

void FillHostNameList(TStrings *List, bool OnlyConnected, bool AddProjects) {
  if (!List)
    return;
  List->Clear();
  TBaseServer *server = Server();
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (OnlyConnected && !db->Active())
      continue;
    const QString caption = GetDatabaseHostDisplayName(db);
    if (List->IndexOf(caption) >= 0)
      continue;
    const int image = server ? server->GetHostImgIndex(db->DBConnectionType()) : 11;
    List->AddObject(caption, IntToObjectTag(image));
  }
  if (AddProjects)
    List->AddObject(ProjectsCaption(), IntToObjectTag(11));
}

void FillDatabaseListForHost(TStrings *List, const QString &HostCaption, bool OnlyConnected,
                             int Mode, bool AliasOnly) {
  if (!List)
    return;
  List->Clear();
  if (Mode == 1)
    return;
  for (TManagerDatabase *db : RegisteredDatabases())
    if (PassesPicker(db, HostCaption, OnlyConnected, Qt::CaseSensitive))
      List->AddObject(GetDatabaseCaption(db, AliasOnly), db);
  if (SortByAliases())
    if (auto *sl = dynamic_cast<TStringList *>(List))
      sl->Sort();
}

void FillDatabaseList(TStrings *List, bool OnlyConnected, int Mode, bool AliasOnly) {
  FillDatabaseListForHost(List, QString(), OnlyConnected, Mode, AliasOnly);
}

void FillDatabaseComboItems(QList<TDatabasePickerItem> &Items, const QString &HostCaption,
                            bool OnlyConnected, bool ClearFirst, int Mode, bool AliasOnly) {
  if (ClearFirst)
    Items.clear();
  if (Mode == 1)
    return;
  const bool sorted = SortByAliases();
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (db->Erroneous() || !PassesPicker(db, HostCaption, OnlyConnected, Qt::CaseInsensitive))
      continue;
    TDatabasePickerItem item{GetDatabaseCaption(db, AliasOnly), db, db->Active() ? 0 : 1};
    int at = int(Items.size());
    if (sorted) {
      const QString key = FormatDatabaseAliasAndName(db);
      for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Description.compare(key, Qt::CaseInsensitive) > 0) {
          at = i;
          break;
        }
    }
    Items.insert(at, item);
  }
}

TManagerDatabase *FindRegisteredDatabase(const QObject *database) {
  if (!database)
    return nullptr;
  for (TManagerDatabase *db : RegisteredDatabases())
    if (db == database)
      return db;
  return nullptr;
}

void FillDatabaseAdvancedCombo(QList<TDatabasePickerItem> &Items, const QString &HostCaption,
                               bool OnlyConnected, int Mode, bool AliasOnly) {
  Items.clear();
  if (Mode == 1)
    return;
  for (TManagerDatabase *db : RegisteredDatabases())
    if (PassesPicker(db, HostCaption, OnlyConnected, Qt::CaseInsensitive))
      Items.append({GetDatabaseCaption(db, AliasOnly), db, db->Active() ? 0 : 1});
  if (Items.size() >= 2) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(Items.begin(), Items.end(),
                     [&](const TDatabasePickerItem &a, const TDatabasePickerItem &b) {
                       return collator.compare(a.Description, b.Description) < 0;
                     });
  }
}
