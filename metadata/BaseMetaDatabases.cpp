// Databases, hosts and the repository of BaseMeta.

#include "metadata/BaseMeta.h"

#include "foundation/core/PasswordCipher.h"

#include <QMetaProperty>

namespace {
QString HoldNameOf(const QObject *obj, const QString &alias) {
  QString name = QStringLiteral("Sync semaphore for ") +
                 QString::fromLatin1(obj->metaObject()->className()) + QLatin1Char(' ') + alias;
  return name.replace(QLatin1Char('\\'), QLatin1Char('_'));
}

// The hold is made on first use and let go when no one holds it any more.
void AcquireHold(std::unique_ptr<TCrossProcessHold> &hold, const QString &name) {
  if (!hold)
    hold = std::make_unique<TCrossProcessHold>(name);
  hold->Acquire();
}

void ReleaseHold(std::unique_ptr<TCrossProcessHold> &hold) {
  if (!hold)
    return;
  hold->Release();
  if (hold->HeldCount() == 0)
    hold.reset();
}

// Copies every published property that both objects have, except objects.
void CopyPublishedProperties(const QObject *source, QObject *dest) {
  const QMetaObject *mo = dest->metaObject();
  for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    if (!p.isWritable() || p.metaType().flags().testFlag(QMetaType::PointerToQObject))
      continue;
    const int si = source->metaObject()->indexOfProperty(p.name());
    if (si < 0)
      continue;
    p.write(dest, source->metaObject()->property(si).read(source));
  }
}
} // namespace

// ---------------------------------------------------------------------------
// TMetaDatabase

TMetaDatabase::TMetaDatabase(TCollection *collection) : TMetaObject(collection) {
  SetSubType(0);
}

TMetaDatabase::~TMetaDatabase() {
  FReports.reset();
}

TMetaRepository *TMetaDatabase::Repository() const {
  if (FRepository)
    return FRepository;
  if (auto *list = qobject_cast<TMetaDatabases *>(Collection()))
    return list->Repository();
  return nullptr;
}

void TMetaDatabase::SetActive(bool value) {
  if (value == FActive)
    return;
  if (value)
    Connect();
  else
    Disconnect();
}

bool TMetaDatabase::Connect() {
  if (FActive)
    return true;
  bool allow = true;
  if (OnBeforeConnect)
    OnBeforeConnect(this, allow);
  if (!allow)
    return false;
  DoConnect();
  MarkConnected();
  return true;
}

std::shared_ptr<TMetaConnectAttempt> TMetaDatabase::BeginConnect() {
  bool allow = true;
  if (!FActive && OnBeforeConnect)
    OnBeforeConnect(this, allow);
  if (!allow)
    return nullptr;
  // A database connected already is ended at once, with nothing to open.
  return FActive ? std::make_shared<TMetaConnectAttempt>() : DoBeginConnect();
}

void TMetaDatabase::EndConnect(TMetaConnectAttempt *attempt) {
  // Connected meanwhile by another way: what the attempt opened goes with it.
  if (FActive || !attempt)
    return;
  DoEndConnect(attempt);
  MarkConnected();
}

std::shared_ptr<TMetaConnectAttempt> TMetaDatabase::DoBeginConnect() {
  return std::make_shared<TMetaConnectAttempt>();
}

void TMetaDatabase::DoEndConnect(TMetaConnectAttempt *) {
  DoConnect();
}

void TMetaDatabase::MarkConnected() {
  FActive = true;
  if (auto *list = qobject_cast<TMetaDatabases *>(Collection()))
    list->RefreshActiveCount();
  AfterConnect();
  if (OnAfterConnect)
    OnAfterConnect(this);
}

void TMetaDatabase::Disconnect() {
  if (!FActive)
    return;
  BeforeDisconnect();
  DoDisconnect();
  FActive = false;
  if (auto *list = qobject_cast<TMetaDatabases *>(Collection()))
    list->RefreshActiveCount();
  AfterDisconnect();
  if (OnAfterDisconnect)
    OnAfterDisconnect(this);
}

void TMetaDatabase::TestConnect() {
  RaiseNotOpened();
}

void TMetaDatabase::RaiseNotOpened() const {
  throw EMetaError(DatabaseNotOpenedText(Name()));
}

void TMetaDatabase::ExecQuery(const QString &) {
  RaiseNotOpened();
}

void TMetaDatabase::ExecBatch(const QString &) {
  RaiseNotOpened();
}

qint64 TMetaDatabase::ExecSQL(const QString &, const QVariantList &) {
  RaiseNotOpened();
}

qint64 ExecuteSQL(TMetaDatabase *database, const QString &sql, const QVariantList &params) {
  if (!database || !database->Active())
    throw EMetaError(DatabaseNotOpenedText(database ? database->Name() : QString()));
  return database->ExecSQL(sql, params);
}

void TMetaDatabase::ExecuteBatch(const QString &sql) {
  RunBeforeOwnDDLHook();
  try {
    ExecBatch(sql);
  } catch (Exception &e) {
    if (FBatchRepair)
      FBatchRepair(&e);
    throw;
  } catch (...) {
    if (FBatchRepair)
      FBatchRepair(nullptr);
    throw;
  }
}

void TMetaDatabase::CommitDDL(const QString &sql) {
  if (sql.trimmed().isEmpty())
    return;
  if (const TDDLExecutionHook &hook = DDLExecutionHook())
    hook(*this, sql, this);
  else
    ExecuteBatch(sql);
}

void TMetaDatabase::Refresh() {
  if (WorkOffline())
    return;
  for (int i = 0; i < CollectionCount(); ++i)
    Collections(i)->Refresh();
  SetDbRefreshed(true);
}

void TMetaDatabase::ForgetObjects() {
  if (Active())
    return;
  for (int i = 0; i < CollectionCount(); ++i)
    if (TMetaCollection *collection = Collections(i)) {
      collection->Clear();
      collection->ResetRefreshed();
    }
  SetDbRefreshed(false);
}

void TMetaDatabase::MarkObjectsUnread() {
  for (int i = 0; i < CollectionCount(); ++i)
    if (TMetaCollection *collection = Collections(i))
      collection->ResetRefreshed();
  SetDbRefreshed(false);
}

void TMetaDatabase::BuildScript(QStringList &statements) {
  TMetaObject::BuildScript(statements);
}

TMetaReports *TMetaDatabase::CreateReports() {
  return new TMetaReports(this);
}

TMetaReports *TMetaDatabase::Reports() {
  if (!FReports)
    FReports.reset(CreateReports());
  return FReports.get();
}

TMetaReport *TMetaDatabase::FindReport(const QString &name, int kind, bool refresh) {
  TMetaReport *r = Reports()->FindByName(name, kind);
  if (r && refresh)
    r->RefreshIfOld();
  return r;
}

void TMetaDatabase::GetNameParts(const QString &fullName, QString &name, const QString &delimiter,
                                 QString &nameSpace) {
  const int p = delimiter.isEmpty() ? -1 : int(fullName.indexOf(delimiter));
  if (p < 0) {
    name = fullName;
    nameSpace.clear();
  } else {
    nameSpace = fullName.left(p);
    name = fullName.mid(p + delimiter.size());
  }
}

QString TMetaDatabase::Get_Name(const QString &qualified, const QString &delimiter) {
  QString name, space;
  GetNameParts(qualified, name, delimiter, space);
  return name;
}

QString TMetaDatabase::Get_NameSpace(const QString &qualified, const QString &delimiter) {
  QString name, space;
  GetNameParts(qualified, name, delimiter, space);
  return space;
}

void TMetaDatabase::AssignProperties(TMetaDatabase *source) {
  if (!source || source == this)
    return;
  TMetaNamedItem::SetName(source->Name());
  FAlias = source->FAlias;
  FHost = source->FHost;
  FPort = source->FPort;
  FLogin = source->FLogin;
  FPassword = source->FPassword;
  FLoginPrompt = source->FLoginPrompt;
}

// ---------------------------------------------------------------------------
// TManagerDatabase

TManagerDatabase::TManagerDatabase(TCollection *collection)
    : TMetaDatabase(collection), FToDoItems(std::make_unique<TToDoItems>()) {}

TManagerDatabase::~TManagerDatabase() {
  FSubscribers.clear();
  FHold.reset();
}

QString TManagerDatabase::EncryptedPassword() const {
  return EncipherStoredPasswordText(Password());
}

void TManagerDatabase::SetEncryptedPassword(const QString &value) {
  SetPassword(DecipherStoredPasswordText(value));
}

int TManagerDatabase::GetFontCharSet() const {
  // the stored values follow the font character set numbering
  static const int codes[] = {1,   0,   2,   77,  128, 129, 130, 134, 136, 161,
                              162, 163, 177, 178, 186, 204, 222, 238, 255};
  const int i = int(FDBFontCharset);
  return i >= 0 && i < int(std::size(codes)) ? codes[i] : 1;
}

void TManagerDatabase::ResetVersionControl() {
  FVCEnabled = false;
}

void TManagerDatabase::AttachSubscriber(IDBSubscriber *subscriber) {
  if (subscriber && !FSubscribers.contains(subscriber))
    FSubscribers.append(subscriber);
}

void TManagerDatabase::DetachSubscriber(IDBSubscriber *subscriber) {
  FSubscribers.removeAll(subscriber);
}

bool TManagerDatabase::AllowDisconnect() {
  const QList<IDBSubscriber *> subscribers = FSubscribers;
  for (IDBSubscriber *s : subscribers)
    if (!s->CanDisconnect(this))
      return false;
  return true;
}

void TManagerDatabase::AfterConnect() {
  LockDatabase();
  const QList<IDBSubscriber *> subscribers = FSubscribers;
  for (IDBSubscriber *s : subscribers)
    s->DatabaseConnected(this);
}

void TManagerDatabase::BeforeDisconnect() {
  FClosing = true;
  const QList<IDBSubscriber *> subscribers = FSubscribers;
  for (IDBSubscriber *s : subscribers)
    s->DatabaseDisconnecting(this);
}

void TManagerDatabase::AfterDisconnect() {
  FClosing = false;
  UnlockDatabase();
  const QList<IDBSubscriber *> subscribers = FSubscribers;
  for (IDBSubscriber *s : subscribers)
    s->DatabaseDisconnected(this);
}

QString TManagerDatabase::HoldName() const {
  return HoldNameOf(this, Alias());
}

void TManagerDatabase::LockDatabase() {
  AcquireHold(FHold, HoldName());
}

void TManagerDatabase::UnlockDatabase() {
  ReleaseHold(FHold);
}

bool TManagerDatabase::IsDatabaseLockedOutside() const {
  return FHold && FHold->IsHeldElsewhere();
}

void TManagerDatabase::AssignProperties(TMetaDatabase *source) {
  if (!source || source == this)
    return;
  TMetaDatabase::AssignProperties(source);
  if (auto *src = qobject_cast<TManagerDatabase *>(source))
    AssignRegistryProperties(src);
}

void TManagerDatabase::AssignRegistryProperties(TManagerDatabase *source) {
  if (!source || source == this)
    return;
  BeginLoading();
  CopyPublishedProperties(source, this);
  EndLoading();
  FIsSystem = source->FIsSystem;
  FVCEnabled = source->FVCEnabled;
  FToDoItems->Assign(source->FToDoItems.get());
}

// ---------------------------------------------------------------------------
// Database lists

TMetaDatabases::TMetaDatabases(TMetaRepository *repository, TCollectionItemClass itemClass)
    : TMovableCollection(std::move(itemClass)), FRepository(repository) {}

TMetaDatabases::~TMetaDatabases() {
  Clear();
}

QObject *TMetaDatabases::GetOwner() const {
  return FRepository;
}

TMetaDatabase *TMetaDatabases::GetItems(int index) const {
  return qobject_cast<TMetaDatabase *>(Items(index));
}

int TMetaDatabases::IndexOf(const TMetaDatabase *database) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == database)
      return i;
  return -1;
}

TMetaDatabase *TMetaDatabases::Add() {
  auto *db = qobject_cast<TMetaDatabase *>(TCollection::Add());
  if (!db)
    throw EMetaError(QStringLiteral("The database class of the repository is not a database."));
  return db;
}

void TMetaDatabases::RefreshActiveCount() {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (TMetaDatabase *db = GetItems(i); db && db->Active())
      ++n;
  FActiveCount = n;
}

TManagerDatabases::TManagerDatabases(TMetaRepository *repository, TCollectionItemClass itemClass)
    : TMetaDatabases(repository, std::move(itemClass)) {}

TManagerDatabases::~TManagerDatabases() = default;

TManagerDatabase *TManagerDatabases::GetItems(int index) const {
  return qobject_cast<TManagerDatabase *>(Items(index));
}

TManagerDatabase *TManagerDatabases::Add() {
  auto *db = qobject_cast<TManagerDatabase *>(TMetaDatabases::Add());
  if (!db)
    throw EMetaError(QStringLiteral("The database class of the repository is not a database."));
  return db;
}

TManagerDatabase *TManagerDatabases::FindByAlias(const QString &alias, bool caseSensitive) const {
  for (int i = 0; i < Count(); ++i) {
    TManagerDatabase *db = GetItems(i);
    if (db &&
        db->Alias().compare(alias, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
      return db;
  }
  return nullptr;
}

TManagerDatabase *TManagerDatabases::FindByName(const QString &name) const {
  for (int i = 0; i < Count(); ++i) {
    TManagerDatabase *db = GetItems(i);
    if (db && db->Name().compare(name, Qt::CaseInsensitive) == 0)
      return db;
  }
  return nullptr;
}

TManagerDatabase *
TManagerDatabases::FindFirstDatabaseOnHost(const QString &hostName, const QString &port,
                                           TDBConnectionType connectionType) const {
  for (int i = 0; i < Count(); ++i) {
    TManagerDatabase *db = GetItems(i);
    if (db && db->DBConnectionType() == connectionType &&
        db->Host().compare(hostName, Qt::CaseInsensitive) == 0 &&
        db->Port().trimmed() == port.trimmed())
      return db;
  }
  return nullptr;
}

TManagerDatabase *TManagerDatabases::FindDatabase(const QString &databaseName,
                                                  const QString &hostName, const QString &port,
                                                  TDBConnectionType connectionType) const {
  for (int i = 0; i < Count(); ++i) {
    TManagerDatabase *db = GetItems(i);
    if (db && db->DBConnectionType() == connectionType && db->Name() == databaseName &&
        db->Port().trimmed() == port.trimmed() &&
        db->Host().compare(hostName, Qt::CaseInsensitive) == 0)
      return db;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Hosts

TMetaHost::TMetaHost(TCollection *collection) : TMetaObject(collection) {
  SetSubType(6);
}

TMetaHost::~TMetaHost() {
  FHold.reset();
}

void TMetaHost::ExecBatch(const QString &) {
  throw EMetaError(QStringLiteral("Host '%1' is not connected.").arg(Name()));
}

void TMetaHost::CommitDDL(const QString &sql) {
  if (sql.trimmed().isEmpty())
    return;
  if (const TDDLExecutionHook &hook = DDLExecutionHook())
    hook(*this, sql, nullptr);
  else
    ExecBatch(sql);
}

QString TMetaHost::HoldName() const {
  return HoldNameOf(this, Name());
}

void TMetaHost::LockHost() {
  AcquireHold(FHold, HoldName());
}

void TMetaHost::UnlockHost() {
  ReleaseHold(FHold);
}

bool TMetaHost::IsHostLockedOutside() const {
  return FHold && FHold->IsHeldElsewhere();
}

THost::THost(TCollection *collection) : TMetaHost(collection) {}

THost::~THost() = default;

void THost::SetActive(bool value) {
  if (value == FActive)
    return;
  if (value)
    Connect();
  else
    Disconnect();
}

bool THost::Connect() {
  if (FActive)
    return true;
  DoConnect();
  FActive = true;
  return true;
}

std::shared_ptr<TMetaConnectAttempt> THost::BeginConnect() {
  // A host connected already is ended at once, with nothing to open.
  return FActive ? std::make_shared<TMetaConnectAttempt>() : DoBeginConnect();
}

void THost::EndConnect(TMetaConnectAttempt *attempt) {
  // Connected meanwhile by another way: what the attempt opened goes with it.
  if (FActive || !attempt)
    return;
  DoEndConnect(attempt);
  FActive = true;
}

std::shared_ptr<TMetaConnectAttempt> THost::DoBeginConnect() {
  return std::make_shared<TMetaConnectAttempt>();
}

void THost::DoEndConnect(TMetaConnectAttempt *) {
  DoConnect();
}

void THost::Disconnect() {
  if (!FActive)
    return;
  DoDisconnect();
  FActive = false;
}

void THost::AssignProperties(THost *source) {
  if (!source || source == this)
    return;
  TMetaNamedItem::SetName(source->Name());
  FPort = source->FPort;
  FLogin = source->FLogin;
  FPassword = source->FPassword;
  FLoginPrompt = source->FLoginPrompt;
  FDBName = source->FDBName;
  FDBConnectionType = source->FDBConnectionType;
  FClientEncoding = source->FClientEncoding;
}

QStringList THost::DoGetDatabaseNamesThrough(TMetaDatabase *database) {
  if (!database->Active())
    database->Connect();
  return {};
}

void THost::GetDatabaseNames(TStrings *names, const QList<TMetaDatabase *> &databasesToTry) {
  if (!names)
    return;
  QStringList result;
  if (FActive) {
    result = DoGetDatabaseNames();
  } else {
    bool done = false;
    std::exception_ptr lastError;
    for (TMetaDatabase *db : databasesToTry) {
      if (!db)
        continue;
      try {
        result = DoGetDatabaseNamesThrough(db);
        done = true;
        break;
      } catch (const std::exception &) {
        lastError = std::current_exception();
      }
    }
    if (!done && lastError)
      std::rethrow_exception(lastError);
  }
  names->BeginUpdate();
  names->Clear();
  for (const QString &n : result)
    names->Add(n);
  names->EndUpdate();
}

// ---------------------------------------------------------------------------
// TMetaRepository

TMetaRepository::TMetaRepository(QObject *owner, TCollectionItemClass databaseClass)
    : TRegStoringComponent(owner),
      FDatabases(std::make_unique<TManagerDatabases>(
          this,
          databaseClass ? std::move(databaseClass) : CollectionItemClassOf<TManagerDatabase>())),
      FKeyWords(std::make_unique<TStringList>()), FFunctions(std::make_unique<TStringList>()) {}

TMetaRepository::~TMetaRepository() {
  FDatabases.reset();
}

TManagerDatabase *TMetaRepository::RegisterDatabase() {
  return FDatabases->Add();
}

bool TMetaRepository::AllowDisconnect(TManagerDatabase *database, QObject *) {
  return !database || database->AllowDisconnect();
}

void TMetaRepository::Assign(TPersistent *source) {
  auto *src = qobject_cast<TMetaRepository *>(source);
  if (!src) {
    TRegStoringComponent::Assign(source);
    return;
  }
  TRegStoringComponent::Assign(source);
  FDatabases->Clear();
  for (int i = 0; i < src->Databases()->Count(); ++i)
    FDatabases->Add()->AssignProperties(src->Databases()->GetItems(i));
  FKeyWords->Assign(src->KeyWords());
  FFunctions->Assign(src->Functions());
}

QString TMetaRepository::LockName() const {
  QString path = KeyPath();
  return QStringLiteral("Vantix_REGISTRY_LOCK_") +
         path.replace(QLatin1Char('\\'), QLatin1Char('_'));
}

bool TMetaRepository::DoLoad() {
  TCrossProcessMutex mutex(LockName());
  try {
    TCrossProcessMutexLocker lock(mutex, FLockTimeoutMs);
    return TRegStoringComponent::DoLoad();
  } catch (const ECrossProcessLockError &e) {
    SetLastError(e.Message());
    return false;
  }
}

bool TMetaRepository::DoSave() {
  TCrossProcessMutex mutex(LockName());
  try {
    TCrossProcessMutexLocker lock(mutex, FLockTimeoutMs);
    return TRegStoringComponent::DoSave();
  } catch (const ECrossProcessLockError &e) {
    SetLastError(e.Message());
    return false;
  }
}
