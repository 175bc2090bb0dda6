#include "metadata/MySQLMetaHostObjects.h"

#include "metadata/MySQLMetaDatabase.h"

#include <algorithm>

namespace {

constexpr int SubTypeTablespace = 43;
constexpr int SubTypeFederatedServer = 160;
constexpr int SubTypeLogFileGroup = 169;

TMyHost &RequireHost(TMyHost *host) {
  if (!host)
    throw EMetaError(QStringLiteral("The object does not belong to a MySQL host."));
  if (!host->Active())
    throw EMetaError(QStringLiteral("Host '%1' is not connected.").arg(host->Name()));
  return *host;
}

qint64 SizeOf(const QString &text, qint64 none) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  return ok ? v : none;
}

void SortByName(QList<TMetaNameEntry> &names) {
  std::stable_sort(
      names.begin(), names.end(),
      [](const TMetaNameEntry &a, const TMetaNameEntry &b) { return a.Name < b.Name; });
}

} // namespace

// ---------------------------------------------------------------------------
// NDB files

void MyReadClusterFiles(const TMyRows &rows, QList<TMyTablespaceInfo> &tablespaces,
                        QList<TMyLogFileGroupInfo> &logFileGroups) {
  tablespaces.clear();
  logFileGroups.clear();
  auto addFile = [](QList<TMyClusterFileInfo> &files, const QString &name, qint64 size) {
    // a cluster lists each file once per data node
    for (const TMyClusterFileInfo &f : files)
      if (f.Name == name)
        return;
    files.append({name, size});
  };
  for (int r = 0; r < rows.Count(); ++r) {
    const QString type = rows.Value(r, QStringLiteral("FILE_TYPE")).simplified().toUpper();
    const QString file = rows.Value(r, QStringLiteral("FILE_NAME"));
    const QString engine = rows.Value(r, QStringLiteral("ENGINE"));
    const QString group = rows.Value(r, QStringLiteral("LOGFILE_GROUP_NAME"));
    const qint64 size = SizeOf(rows.Value(r, QStringLiteral("INITIAL_SIZE")), -1);
    if (type == QLatin1String("DATAFILE")) {
      const QString name = rows.Value(r, QStringLiteral("TABLESPACE_NAME"));
      if (name.isEmpty())
        continue;
      auto it = std::find_if(tablespaces.begin(), tablespaces.end(),
                             [&](const TMyTablespaceInfo &t) { return t.Name == name; });
      if (it == tablespaces.end()) {
        TMyTablespaceInfo t;
        t.Name = name;
        tablespaces.append(t);
        it = tablespaces.end() - 1;
      }
      it->LogFileGroupName = group;
      it->Engine = engine;
      it->ExtentSize = SizeOf(rows.Value(r, QStringLiteral("EXTENT_SIZE")), 0);
      if (!file.isEmpty())
        addFile(it->DataFiles, file, size);
    } else if (type == QLatin1String("UNDO LOG")) {
      if (group.isEmpty())
        continue;
      auto it = std::find_if(logFileGroups.begin(), logFileGroups.end(),
                             [&](const TMyLogFileGroupInfo &g) { return g.Name == group; });
      if (it == logFileGroups.end()) {
        TMyLogFileGroupInfo g;
        g.Name = group;
        logFileGroups.append(g);
        it = logFileGroups.end() - 1;
      }
      it->Engine = engine;
      // EXTRA holds "CLUSTER_NODE=5;UNDO_BUFFER_SIZE=8388608"
      for (const QString &part :
           rows.Value(r, QStringLiteral("EXTRA")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("UNDO_BUFFER_SIZE"), Qt::CaseInsensitive) == 0)
          it->UndoBufferSize = SizeOf(part.section(QLatin1Char('='), 1), 0);
      }
      if (!file.isEmpty())
        addFile(it->UndoFiles, file, size);
    }
  }
}

// ---------------------------------------------------------------------------
// Host items

TMyHostItem::TMyHostItem(TCollection *collection) : TMetaObject(collection) {}
TMyHostItem::~TMyHostItem() = default;

TMyHost *TMyHostItem::GetHost() const {
  if (auto *c = qobject_cast<TMyHostItemsCollection *>(Collection()))
    return c->Host();
  return nullptr;
}

QString TMyHostItem::ShownDefinition() const {
  return MaskSecretsInSql(Definition());
}

void TMyHostItem::ExecuteScript(const QString &script) {
  RequireHost(GetHost()).CommitDDL(script);
}

void TMyHostItem::Drop() {
  TMyHost &host = RequireHost(GetHost());
  const QString sql = GetDropSQL();
  if (sql.trimmed().isEmpty())
    throw EMetaError(
        QStringLiteral("There is no statement that drops %1.").arg(QuoteMySqlIdentifier(Name())));
  host.CommitDDL(sql);
  delete this; // gone from the server: gone from the collection
}

// --- cluster files

TMyBaseClusterFile::TMyBaseClusterFile(TCollection *collection) : TMetaItem(collection) {
  if (auto *files = qobject_cast<TMyBaseClusterFiles *>(collection))
    FOwnerItem = qobject_cast<TMyHostItem *>(files->OwnerObject());
}

TMyBaseClusterFile::~TMyBaseClusterFile() = default;

TMyHostItem *TMyBaseClusterFile::OwnerItem() const {
  if (auto *owner = qobject_cast<TMyHostItem *>(Container()))
    return owner;
  return FOwnerItem.data();
}

void TMyBaseClusterFile::SetInitialSize(qint64 value) {
  ChangeProperty(FInitialSize, value, macModify);
}

void TMyBaseClusterFile::ExecuteScript(const QString &script) {
  TMyHostItem *owner = OwnerItem();
  RequireHost(owner ? owner->GetHost() : nullptr).CommitDDL(script);
}

void TMyBaseClusterFile::SaveState() {
  TMetaItem::SaveState();
  FSavedInitialSize = FInitialSize;
}

void TMyBaseClusterFile::RestoreState() {
  TMetaItem::RestoreState();
  FInitialSize = FSavedInitialSize;
}

TMyBaseClusterFiles::TMyBaseClusterFiles(TMyHostItem *owner)
    : TMetaItemsCollection(nullptr, CollectionItemClassOf<TMyBaseClusterFile>(), owner) {
  SetCaseSensitive(true);
}

TMyBaseClusterFiles::~TMyBaseClusterFiles() = default;

TMyBaseClusterFile *TMyBaseClusterFiles::GetItems(int index) const {
  return qobject_cast<TMyBaseClusterFile *>(TMetaItemsCollection::GetItems(index));
}

TMyBaseClusterFile *TMyBaseClusterFiles::FindByName(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->Name() == name)
      return GetItems(i);
  return nullptr;
}

TMyBaseClusterFile *TMyBaseClusterFiles::Add() {
  // A file added to an existing object is committed by itself (ALTER ...
  // ADD ...); the owner records nothing.
  auto *file = qobject_cast<TMyBaseClusterFile *>(TCollection::Add());
  file->SetCreateAction();
  return file;
}

TMyBaseClusterFile *TMyBaseClusterFiles::AddLoaded(const QString &name, qint64 initialSize) {
  auto *file = qobject_cast<TMyBaseClusterFile *>(TCollection::Add());
  TMetaLoadingScope loading(file);
  file->TMetaNamedItem::SetName(name);
  file->SetInitialSize(initialSize);
  return file;
}

// --- tablespaces

TMyTablespace::TMyTablespace(TCollection *collection) : TMyHostItem(collection) {
  SetSubType(SubTypeTablespace);
  FDataFiles = new TMyBaseClusterFiles(this);
  RegisterSubCollection(FDataFiles);
}

TMyTablespace::~TMyTablespace() = default;

void TMyTablespace::SetExtentSize(qint64 value) {
  ChangeProperty(FExtentSize, value, macModify);
}

void TMyTablespace::SetLogFileGroupName(const QString &value) {
  ChangeProperty(FLogFileGroupName, value, macModify);
}

void TMyTablespace::SaveState() {
  TMyHostItem::SaveState();
  FSavedExtentSize = FExtentSize;
  FSavedLogFileGroupName = FLogFileGroupName;
}

void TMyTablespace::RestoreState() {
  TMyHostItem::RestoreState();
  FExtentSize = FSavedExtentSize;
  FLogFileGroupName = FSavedLogFileGroupName;
}

// --- log-file groups

TMyLogFileGroup::TMyLogFileGroup(TCollection *collection) : TMyHostItem(collection) {
  SetSubType(SubTypeLogFileGroup);
  FUndoFiles = new TMyBaseClusterFiles(this);
  RegisterSubCollection(FUndoFiles);
}

TMyLogFileGroup::~TMyLogFileGroup() = default;

void TMyLogFileGroup::SetUndoBufferSize(qint64 value) {
  ChangeProperty(FUndoBufferSize, value, macModify);
}

void TMyLogFileGroup::SaveState() {
  TMyHostItem::SaveState();
  FSavedUndoBufferSize = FUndoBufferSize;
}

void TMyLogFileGroup::RestoreState() {
  TMyHostItem::RestoreState();
  FUndoBufferSize = FSavedUndoBufferSize;
}

// --- federated servers

TMyFederatedServer::TMyFederatedServer(TCollection *collection) : TMyHostItem(collection) {
  SetSubType(SubTypeFederatedServer);
}

TMyFederatedServer::~TMyFederatedServer() = default;

#define MY_FEDERATED_SETTER(Setter, Type, Member)                                                  \
  void TMyFederatedServer::Setter(Type value) {                                                    \
    if (value == FValues.Member)                                                                   \
      return;                                                                                      \
    AddModification(macModify);                                                                    \
    FValues.Member = value;                                                                        \
  }
MY_FEDERATED_SETTER(SetHostName, const QString &, HostName)
MY_FEDERATED_SETTER(SetPort, int, Port)
MY_FEDERATED_SETTER(SetUserName, const QString &, UserName)
MY_FEDERATED_SETTER(SetPassword, const QString &, Password)
MY_FEDERATED_SETTER(SetDatabase, const QString &, Database)
MY_FEDERATED_SETTER(SetSocket, const QString &, Socket)
MY_FEDERATED_SETTER(SetWrapper, const QString &, Wrapper)
#undef MY_FEDERATED_SETTER

void TMyFederatedServer::SaveState() {
  TMyHostItem::SaveState();
  FSaved = FValues;
  FHasSaved = true;
}

void TMyFederatedServer::RestoreState() {
  TMyHostItem::RestoreState();
  FValues = FSaved;
  FHasSaved = false;
}

void TMyFederatedServer::CommitSucceeded() {
  TMyHostItem::CommitSucceeded();
  FHasSaved = false; // the committed values are the original ones now
  FSaved = TValues();
}

// ---------------------------------------------------------------------------
// Collections and their loaders

class TMyHostItemsLoader : public IMetaCollectionLoader {
public:
  enum Kind { Servers, Tablespaces, LogFileGroups };
  explicit TMyHostItemsLoader(Kind kind) : FKind(kind) {}

  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &c) override {
    QList<TMetaNameEntry> names;
    if (!Read(c))
      return names;
    if (FKind == Servers) {
      for (int r = 0; r < FRows.Count(); ++r)
        names.append(
            {FRows.Value(r, QStringLiteral("Server_name")), QString(), SubTypeFederatedServer});
    } else if (FKind == Tablespaces) {
      for (const TMyTablespaceInfo &t : FTablespaces)
        names.append({t.Name, QString(), SubTypeTablespace});
    } else {
      for (const TMyLogFileGroupInfo &g : FGroups)
        names.append({g.Name, QString(), SubTypeLogFileGroup});
    }
    SortByName(names);
    return names;
  }

  void LoadObject(TRefreshableMetaCollection &c, TMetaNamedItem &item) override {
    // One object refreshed on its own reads the server again: the rows kept
    // from the last list are older than a change committed since.
    if (!c.Refreshing())
      Read(c);
    if (auto *server = qobject_cast<TMyFederatedServer *>(&item)) {
      for (int r = 0; r < FRows.Count(); ++r) {
        if (FRows.Value(r, QStringLiteral("Server_name")) != server->Name())
          continue;
        server->SetHostName(FRows.Value(r, QStringLiteral("Host")));
        server->SetDatabase(FRows.Value(r, QStringLiteral("Db")));
        server->SetUserName(FRows.Value(r, QStringLiteral("Username")));
        server->SetPassword(FRows.Value(r, QStringLiteral("Password")));
        server->SetPort(FRows.Value(r, QStringLiteral("Port")).toInt());
        server->SetSocket(FRows.Value(r, QStringLiteral("Socket")));
        server->SetWrapper(FRows.Value(r, QStringLiteral("Wrapper")));
        return;
      }
      return;
    }
    if (auto *ts = qobject_cast<TMyTablespace *>(&item)) {
      for (const TMyTablespaceInfo &t : FTablespaces)
        if (t.Name == ts->Name()) {
          ts->SetExtentSize(t.ExtentSize);
          ts->SetLogFileGroupName(t.LogFileGroupName);
          if (!t.Engine.isEmpty())
            ts->SetEngine(t.Engine);
          ts->DataFiles()->Clear();
          for (const TMyClusterFileInfo &f : t.DataFiles)
            ts->DataFiles()->AddLoaded(f.Name, f.InitialSize);
        }
      return;
    }
    if (auto *lfg = qobject_cast<TMyLogFileGroup *>(&item)) {
      for (const TMyLogFileGroupInfo &g : FGroups)
        if (g.Name == lfg->Name()) {
          lfg->SetUndoBufferSize(g.UndoBufferSize);
          if (!g.Engine.isEmpty())
            lfg->SetEngine(g.Engine);
          lfg->UndoFiles()->Clear();
          for (const TMyClusterFileInfo &f : g.UndoFiles)
            lfg->UndoFiles()->AddLoaded(f.Name, f.InitialSize);
        }
    }
  }

private:
  // The server's rows of the kind; false when the server has no such objects
  // or the account may not read them (then none is shown and the host stays
  // usable).
  bool Read(TRefreshableMetaCollection &c) {
    auto *collection = qobject_cast<TMyHostItemsCollection *>(&c);
    TMyHost &host = RequireHost(collection ? collection->Host() : nullptr);
    collection->FAccessDenied = false;
    FRows = TMyRows();
    FTablespaces.clear();
    FGroups.clear();
    const IMySqlSupportedFeatures &features = *host.SupportedFeatures();
    const bool supported = FKind == Servers       ? features.IsFederatedServerSupported()
                           : FKind == Tablespaces ? features.IsTablespacesSupported()
                                                  : features.IsLogFileGroupSupported();
    if (!supported)
      return false;
    try {
      FRows = host.ReadRows(FKind == Servers ? MyFederatedServersSql() : MyClusterFilesSql());
    } catch (const Exception &e) {
      if (!IsMyAccessDeniedError(e))
        throw;
      collection->FAccessDenied = true;
      return false;
    }
    if (FKind != Servers) {
      MyReadClusterFiles(FRows, FTablespaces, FGroups);
      FRows = TMyRows();
    }
    return true;
  }

  Kind FKind;
  TMyRows FRows; // the federated servers' rows, passwords included: memory only
  QList<TMyTablespaceInfo> FTablespaces;
  QList<TMyLogFileGroupInfo> FGroups;
};

TMyHostItemsCollection::TMyHostItemsCollection(TMyHost *host, TCollectionItemClass itemClass)
    : TMetaCollection(nullptr, std::move(itemClass), host), FHost(host) {
  SetCaseSensitive(true);
}

TMyHostItemsCollection::~TMyHostItemsCollection() = default;

TMyHostItem *TMyHostItemsCollection::GetItems(int index) const {
  return qobject_cast<TMyHostItem *>(TCollection::Items(index));
}

void TMyHostItemsCollection::GetNames(TStrings *list, bool refresh) {
  if (refresh)
    RefreshNames();
  else
    RefreshNamesIfNeed();
  if (!list)
    return;
  list->BeginUpdate();
  list->Clear();
  for (int i = 0; i < Count(); ++i)
    list->Add(GetItems(i)->Name());
  list->EndUpdate();
}

TMyHostItem *TMyHostItemsCollection::AddNew() {
  // a new server object is committed by itself, not with the host
  auto *item = qobject_cast<TMyHostItem *>(TCollection::Add());
  item->SetCreateAction();
  return item;
}

TMyHostItem *TMyHostItemsCollection::FindByName(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (TMyHostItem *item = GetItems(i); item && item->Name() == name)
      return item;
  return nullptr;
}

TMyFederatedServers::TMyFederatedServers(TMyHost *host)
    : TMyHostItemsCollection(host, CollectionItemClassOf<TMyFederatedServer>()) {
  SetLoader(std::make_shared<TMyHostItemsLoader>(TMyHostItemsLoader::Servers));
}

TMyFederatedServer *TMyFederatedServers::GetItems(int index) const {
  return qobject_cast<TMyFederatedServer *>(TMyHostItemsCollection::GetItems(index));
}

TMyFederatedServer *TMyFederatedServers::FindByName(const QString &name) const {
  return qobject_cast<TMyFederatedServer *>(TMyHostItemsCollection::FindByName(name));
}

TMyFederatedServer *TMyFederatedServers::Add() {
  return qobject_cast<TMyFederatedServer *>(AddNew());
}

TMyTablespaces::TMyTablespaces(TMyHost *host)
    : TMyHostItemsCollection(host, CollectionItemClassOf<TMyTablespace>()) {
  SetLoader(std::make_shared<TMyHostItemsLoader>(TMyHostItemsLoader::Tablespaces));
}

TMyTablespace *TMyTablespaces::GetItems(int index) const {
  return qobject_cast<TMyTablespace *>(TMyHostItemsCollection::GetItems(index));
}

TMyTablespace *TMyTablespaces::FindByName(const QString &name) const {
  return qobject_cast<TMyTablespace *>(TMyHostItemsCollection::FindByName(name));
}

TMyTablespace *TMyTablespaces::Add() {
  return qobject_cast<TMyTablespace *>(AddNew());
}

TMyLogFileGroups::TMyLogFileGroups(TMyHost *host)
    : TMyHostItemsCollection(host, CollectionItemClassOf<TMyLogFileGroup>()) {
  SetLoader(std::make_shared<TMyHostItemsLoader>(TMyHostItemsLoader::LogFileGroups));
}

TMyLogFileGroup *TMyLogFileGroups::GetItems(int index) const {
  return qobject_cast<TMyLogFileGroup *>(TMyHostItemsCollection::GetItems(index));
}

TMyLogFileGroup *TMyLogFileGroups::FindByName(const QString &name) const {
  return qobject_cast<TMyLogFileGroup *>(TMyHostItemsCollection::FindByName(name));
}

TMyLogFileGroup *TMyLogFileGroups::Add() {
  return qobject_cast<TMyLogFileGroup *>(AddNew());
}

// ---------------------------------------------------------------------------
// The host's collections

TMyFederatedServers *TMyHost::Servers() {
  if (!FServers)
    FServers = std::make_unique<TMyFederatedServers>(this);
  return FServers.get();
}

TMyTablespaces *TMyHost::TableSpaces() {
  if (!FTableSpaces)
    FTableSpaces = std::make_unique<TMyTablespaces>(this);
  return FTableSpaces.get();
}

TMyLogFileGroups *TMyHost::LogFileGroups() {
  if (!FLogFileGroups)
    FLogFileGroups = std::make_unique<TMyLogFileGroups>(this);
  return FLogFileGroups.get();
}

void TMyHost::GetFedServerNames(TStrings *list, bool refresh) {
  Servers()->GetNames(list, refresh);
}

void TMyHost::GetLFGNames(TStrings *list, bool refresh) {
  LogFileGroups()->GetNames(list, refresh);
}

void TMyHost::GetTableSpaceNames(TStrings *list, bool refresh) {
  TableSpaces()->GetNames(list, refresh);
}
