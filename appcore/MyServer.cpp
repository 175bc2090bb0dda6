/*
 * Answers the shared code's questions about MySQL: which kinds of object a database or host
 * offers, which icon stands for them, which collection holds them and how to find one by name. Two
 * numberings run through it, image indexes for what the tree shows and object types for choosing a
 * collection, and FindObject converts the first into the second. Answers that depend on the
 * server's abilities come from the supported features of a database or host, or of the current
 * database kept by SetCurrentDatabase. Host objects are reached through two stateless adapters,
 * and free functions at the end look up objects and databases.
 */
#include "appcore/MyServer.h"

#include "appcore/MyFavorites.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/OptionGroups.h"
#include "foundation/storage/Charsets.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLParser.h"

namespace {

bool In(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value)
      return true;
  return false;
}

// The schema object kinds of a database node, in the order they show.
constexpr int AllObjectTypes[] = {2, 28, 26, 27, 3, 137, 60};

// Lists the kinds that the server of this database supports, keeping the order of AllObjectTypes.
// Tables (2) and UDFs (3) are never filtered out. With no MySQL database, or no feature
// information, all seven kinds are listed. A server without views and events gives 2, 26, 27, 3,
// 60.
QList<int> ObjectTypesOf(TMetaDatabase *DB) {
  QList<int> kinds;
  auto *db = qobject_cast<TMyDatabase *>(DB);
  const TMySqlSupportedFeaturesPtr features = db ? db->SupportedFeatures() : nullptr;
  for (int kind : AllObjectTypes) {
    if (features) {
      if (kind == 28 && !features->IsViewSupported())
        continue;
      if ((kind == 26 || kind == 27) && !features->IsStoredObjSupported())
        continue;
      if (kind == 137 && !features->IsEventSupported())
        continue;
      if (kind == 60 && !features->IsTriggersSupported())
        continue;
    }
    kinds.append(kind);
  }
  return kinds;
}

// The adapter is made on first use and lives until the program ends, so the pointer that
// GetServerObjectAdapterClass hands out stays valid and must not be deleted by its receiver. The
// collection adapter below works the same way.
const TMyServObjAdapter &TheServObjAdapter() {
  static const TMyServObjAdapter adapter;
  return adapter;
}

const TMyServObjCollectionAdapter &TheServObjCollectionAdapter() {
  static const TMyServObjCollectionAdapter adapter;
  return adapter;
}

} // namespace


TMyServer::TMyServer() = default;
TMyServer::~TMyServer() {
  // The repository may live longer than this object, so its callback is cleared before the server
  // goes.
  if (TMetaRepository *repository = Repository())
    repository->OnCollectionRefreshed = nullptr;
  // Unregisters only itself: if another server kind has been set in the meantime, that one stays.
  if (ServerKind() == this)
    SetServerKind(nullptr);
}

TMyServer *MyServerKind() {
  return qobject_cast<TMyServer *>(GetServerKind());
}

QString TMyServer::TableDelimiter() {
  return QStringLiteral(" on ");
}

bool TMyServer::IsObjEditorNonModal(int ImgIndex) {
  return IsDBObject(ImgIndex);
}

bool TMyServer::IsManagerSysObject(const QString &Name) {
  return TBaseServer::IsManagerSysObject(Name) || Name == QLatin1String("brnreports");
}

void TMyServer::FillDBObjectTypes(TMetaDatabase *DB, QList<int> &List, bool AllAvailable,
                                  bool IncludeNonDB) {
  TBaseServer::FillDBObjectTypes(DB, List, AllAvailable, IncludeNonDB);
  // The removal has to follow the base call, which may add 377 to the list. A 377 that the caller
  // had already put there is dropped as well.
  List.removeAll(377);
}

int TMyServer::GetObjectTypeCount(TMetaDatabase *DB) {
  return int(ObjectTypesOf(DB).size());
}

// Index counts within the filtered list, so the same index can mean different kinds on different
// servers: index 1 is 28 where views are supported and 26 where they are not. The list is built
// anew on each call, so a loop must use GetObjectTypeCount of the same database. An index outside
// the list throws.
int TMyServer::GetObjectTypes(TMetaDatabase *DB, int Index) {
  const QList<int> kinds = ObjectTypesOf(DB);
  if (Index < 0 || Index >= kinds.size())
    throw EListError(QStringLiteral("List index is out of bounds"));
  return kinds.at(Index);
}

// The answer is a function that makes explorer objects, not an object. Each call of it gives a new
// one, owned by the caller.
TExplorerObjectClass TMyServer::GetExplorerObjectClass() {
  return [] { return std::make_unique<TMyExplorerObject>(); };
}

// Compares class descriptions by address, so only the exact class matches and a class derived from
// one of these gets the fallback 19. GetObjectImgIndex works on objects and does accept derived
// classes.
int TMyServer::ObjClassToImageIndex(const QMetaObject *ObjClass) {
  if (ObjClass == &TMyTable::staticMetaObject)
    return 2;
  if (ObjClass == &TMyView::staticMetaObject)
    return 28;
  if (ObjClass == &TMyUDF::staticMetaObject)
    return 3;
  if (ObjClass == &TMyProcedure::staticMetaObject)
    return 26;
  if (ObjClass == &TMyFunction::staticMetaObject)
    return 27;
  if (ObjClass == &TMyEvent::staticMetaObject)
    return 137;
  if (ObjClass == &TMyTrigger::staticMetaObject)
    return 60;
  return 19;
}

TDependencyType TMyServer::DepTypeByQDOType(int QDOType) {
  if (QDOType == 2)
    return dtDependent;
  if (QDOType == 39 || QDOType == 85)
    return dtDependOn;
  return dtBoth;
}

QString TMyServer::GetDefaultPort() {
  return QStringLiteral("3306");
}

void TMyServer::CreateTable(TMetaDatabase *) {
  RaiseNotAvailable("CreateTable");
}

// These are object type numbers, not image indexes: 43 and 169 are the tablespaces and log file
// groups of GetHostItemsByQDOType.
bool TMyServer::HasSQLHelp(int ObjectType) {
  return !In(ObjectType, {43, 47, 169});
}

bool TMyServer::HasObjProps(int ObjImgIndex) {
  return ObjImgIndex == 0 || ObjImgIndex == 2;
}

bool TMyServer::CanDuplicateObject(int ImgIndex) {
  // The last numbers include the host objects 65, 343 and 363 beside the database objects, so both
  // families can be duplicated.
  return TServObjServer::CanDuplicateObject(ImgIndex) ||
         In(ImgIndex, {2, 3, 26, 27, 28, 65, 137, 343, 363});
}

bool TMyServer::CanExportImportData(int ObjImgIndex) {
  return ObjImgIndex == 2 || ObjImgIndex == 28;
}

// Maps an object type number to the collection of the database that holds it, or nullptr for a
// number without one or a database that is not MySQL. The numbers differ from image indexes: 2
// means UDFs here but a table as an image, and views are 30 here but 28 as an image. Mixing the
// two picks a wrong collection without any error.
TRefreshableMetaCollection *TMyServer::GetItemsByQDOType(int QDOType, TMetaDatabase *DB,
                                                         bool Refresh) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db)
    return nullptr;
  TRefreshableMetaCollection *coll = nullptr;
  switch (QDOType) {
  case 1:
    coll = db->Tables();
    break;
  case 2:
    coll = db->UDFs();
    break;
  case 8:
    coll = db->Procedures();
    break;
  case 9:
    coll = db->Functions();
    break;
  case 30:
    coll = db->Views();
    break;
  case 31:
    coll = db->MyReports();
    break;
  case 39:
    coll = db->TriggerList();
    break;
  case 85:
    coll = db->Events();
    break;
  default:
    return nullptr;
  }
  // A refresh happens only on request and only for a collection that counts as old; otherwise the
  // caller gets it as it stands and must load the names itself, as FindObject does.
  if (Refresh && coll)
    coll->RefreshIfOld();
  return coll;
}

// Sub-items have meanings of their own for some numbers: 3 is the indices of a table. Type 39
// gives the triggers of this one table, while GetItemsByQDOType gives those of the whole database
// for the same number.
TRefreshableMetaCollection *TMyServer::GetTableSubItemsByDOT(TMetaObject *ParentObj,
                                                             int SubItemDOT) {
  auto *table = qobject_cast<TMyTable *>(ParentObj);
  if (!table)
    return nullptr;
  switch (SubItemDOT) {
  case 3:
    return table->Indices();
  case 4:
    return table->Fields();
  case 7:
    return table->ForeignKeys();
  case 39:
    return table->Triggers();
  default:
    return nullptr;
  }
}

// The reports table is shown by its contents: its name leads to the report collection, and any
// other table name gives nullptr. The comparison is case-sensitive.
TRefreshableMetaCollection *TMyServer::GetPseudoCollOfTable(TMetaDatabase *DB,
                                                            const QString &TableName) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db || TableName != QLatin1String("brnreports"))
    return nullptr;
  return db->MyReports();
}

// Finds the metadata object behind an explorer node. The database comes from the node itself, not
// from the second argument. Triggers, parts of tables and whole objects take separate paths, and
// each loads the names it needs before it searches. The result is nullptr when the database is not
// MySQL or nothing has that name.
TMetaNamedItem *TMyServer::FindObject(const TExplorerObject *EO, TMetaDatabase *) {
  if (!EO)
    return nullptr;
  auto *db = qobject_cast<TMyDatabase *>(EO->Database());
  if (!db)
    return nullptr;
  const int kind = EO->ObjType();
  // This test must come before IsSubObject, which also answers true for 60 and would send a
  // trigger down the path that needs its table.
  if (kind == 60) {
    // A trigger is found through the database's trigger list, so that its
    // table need not be known.
    TMyTriggerList *list = db->TriggerList();
    list->RefreshNamesIfNeed();
    TMyTriggerItem *entry = EO->ParentName().isEmpty()
                                ? list->FindByName(EO->Name())
                                : list->FindByName(EO->Name(), EO->ParentName());
    // The list holds entries that describe triggers, so the trigger itself is taken from the entry
    // found.
    return entry ? entry->GetTrigger() : nullptr;
  }
  if (IsSubObject(kind)) {
    db->Tables()->RefreshNamesIfNeed();
    TMyTable *table = db->Tables()->FindByName(EO->ParentName());
    if (!table)
      return nullptr;
    // The image index is turned into an object type first, because the collections are chosen by
    // that numbering.
    TRefreshableMetaCollection *coll = GetTableSubItemsByDOT(table, ImageIndexToObjectType(kind));
    if (!coll)
      return nullptr;
    // The parts of a table are read with the table.
    table->RefreshIfNeed();
    return coll->FindByName(EO->Name(), EO->NameSpace());
  }
  TRefreshableMetaCollection *coll = GetItemsByQDOType(ImageIndexToObjectType(kind), db);
  if (!coll)
    return nullptr;
  coll->RefreshNamesIfNeed();
  // Reports and their folders share one collection, so the kind is passed along with the name: 32
  // looks for a report, and any other kind is searched as 31.
  if (auto *reports = qobject_cast<TMetaReports *>(coll))
    return reports->FindByName(EO->Name(), kind == 32 ? 32 : 31);
  return coll->FindByName(EO->Name(), EO->NameSpace());
}

QString TMyServer::GetStartQuote() {
  return QStringLiteral("`");
}

QString TMyServer::GetEndQuote() {
  return QStringLiteral("`");
}

bool TMyServer::IsSubObject(int ImgIndex) {
  return In(ImgIndex, {4, 5, 7, 60});
}

bool TMyServer::IsPersistObject(int ImgIndex) {
  return In(ImgIndex, {2, 3, 26, 27, 28, 60, 137});
}

// Only a table (2) can have children. With ForCurOptions the user's ShowTableSubobjs option must
// be on too; without it the answer tells what is possible, whatever the option says.
bool TMyServer::HasSubObjects(int ImgIndex, bool ForCurOptions) {
  if (ImgIndex != 2)
    return false;
  return !ForCurOptions || ExplorerOption("ShowTableSubobjs");
}

bool TMyServer::IsFolder(int ImgIndex) {
  return TServObjServer::IsFolder(ImgIndex) || In(ImgIndex, {79, 344, 364});
}

bool TMyServer::IsObjFolder(int ImgIndex) {
  return In(ImgIndex, {29, 36, 37, 38, 39, 40, 41, 74, 79, 138, 186, 344, 364, 374});
}

bool TMyServer::IsSubObjFolder(int ImgIndex) {
  return In(ImgIndex, {43, 44, 45});
}

int TMyServer::GetObjectImgIndex(TMetaNamedItem *Obj, bool ForShow) {
  // The base class is asked first and its answer kept; the tests below run only when it gives -1.
  // A null object also returns here, with whatever the base said.
  const int base = TServObjServer::GetObjectImgIndex(Obj, ForShow);
  if (base != -1 || !Obj)
    return base;
  // qobject_cast accepts derived classes too, so the first matching test wins. If a class is added
  // that derives from one tested here and needs its own icon, its test must come before that of
  // its parent.
  if (qobject_cast<TMyTable *>(Obj))
    return 2;
  if (qobject_cast<TMyField *>(Obj))
    return 4;
  if (qobject_cast<TMyIndex *>(Obj))
    return 5;
  if (qobject_cast<TMyForeignKey *>(Obj))
    return 7;
  if (qobject_cast<TMyUDF *>(Obj))
    return 3;
  if (qobject_cast<TMyReport *>(Obj))
    return 32;
  if (qobject_cast<TMyProcedure *>(Obj))
    return 26;
  if (qobject_cast<TMyFunction *>(Obj))
    return 27;
  if (qobject_cast<TMyView *>(Obj))
    return 28;
  if (qobject_cast<TMyTrigger *>(Obj) || qobject_cast<TMyTriggerItem *>(Obj))
    return 60;
  if (qobject_cast<TMyEvent *>(Obj))
    return 137;
  return -1;
}

QString TMyServer::GetObjectArgs(const IObjectIdentifyingInfo *) {
  return QString();
}

// Collects the object types offered in the insight list, as a set of type numbers. Types 1 to 4
// are always in. The others need the matching feature of the current database, or All. With no
// current database and All false, just those four remain.
TDatabaseObjectTypes TMyServer::GetInsightListDBObjects(bool All) {
  TDatabaseObjectTypes set;
  for (int code : {1, 2, 3, 4})
    set.set(size_t(code));
  const TMySqlSupportedFeaturesPtr features =
      FMyCurrentDatabase ? FMyCurrentDatabase->SupportedFeatures() : nullptr;
  // All is tested first, so the features are not touched when they may be null. The argument is a
  // pointer to the feature's member function, which lets one lambda serve each of the checks
  // below.
  auto with = [&](bool (IMySqlSupportedFeatures::*question)() const) {
    return All || (features && ((*features).*question)());
  };
  if (with(&IMySqlSupportedFeatures::IsForeignKeysSupported))
    set.set(7);
  if (with(&IMySqlSupportedFeatures::IsViewSupported))
    set.set(30);
  if (with(&IMySqlSupportedFeatures::IsStoredObjSupported)) {
    set.set(8);
    set.set(9);
  }
  if (with(&IMySqlSupportedFeatures::IsTriggersSupported))
    set.set(39);
  if (with(&IMySqlSupportedFeatures::IsEventSupported))
    set.set(85);
  return set;
}

QString TMyServer::GetAppShortName() {
  return QStringLiteral("Kestrum");
}

QString TMyServer::GetUpdateFileName() {
  return QStringLiteral("brindle_exe.zip");
}

// A database of another repository is ignored and the current one stays. Null passes the check and
// clears the current database, and so does a database of this repository that is not MySQL.
void TMyServer::SetCurrentDatabase(TMetaDatabase *DB) {
  if (DB && Repository() && DB->Repository() != Repository())
    return;
  FMyCurrentDatabase = qobject_cast<TMyDatabase *>(DB);
}

QObject *TMyServer::CreateDBExplorer(QObject *) {
  RaiseNotAvailable("CreateDBExplorer");
}

bool TMyServer::ShowToolOptions(int) {
  RaiseNotAvailable("ShowToolOptions");
}

bool TMyServer::IsHostOptionsNeeded() {
  return false;
}

bool TMyServer::IsHostPropsOptionsNeeded() {
  return false;
}

// Each detail's enum value is used as a bit position, so a caller tests for one with 1 shifted
// left by that value.
quint32 TMyServer::GetSupportedTableDetails() {
  quint32 details = 0;
  for (TEnvTableDetails detail :
       {tdFields, tdIndices, tdForeignKeys, tdStatus, tdComment, tdDDL, tdTriggers})
    details |= 1u << detail;
  return details;
}

TMetaRepository *TMyServer::CreateRepository(QObject *Owner) {
  return new TMyRepository(Owner);
}

std::unique_ptr<TBaseParser> TMyServer::CreateSqlParser() {
  return std::make_unique<TMyParser>();
}

std::unique_ptr<TBaseStatement> TMyServer::CreateSqlStatement() {
  return std::make_unique<TMyStatement>();
}

QString TMyServer::GetVantixAppConstsClass() {
  return QStringLiteral("TMyVantixAppConsts");
}

TServerType TMyServer::GetEditorServerType(TMetaDatabase *) {
  return sqlMySQL5;
}

TManagerDatabase *TMyServer::CreateManagerDatabase(TCollection *Collection) {
  return new TMyDatabase(Collection);
}

const QMetaObject *TMyServer::GetHostClass() {
  return &TMyHost::staticMetaObject;
}

void TMyServer::ShowOriginalHelp(QObject *, const QString &, bool &) {
  RaiseNotAvailable("ShowOriginalHelp");
}

bool TMyServer::IsHostObject(int ImgIndex) {
  return In(ImgIndex, {65, 343, 363});
}

QString TMyServer::GetExtractorClass() {
  return QStringLiteral("TMyMetaData");
}

std::unique_ptr<TBaseFavorites> TMyServer::GetFavoritesClass() {
  return std::make_unique<TMyFavorites>();
}

TServerPlatform TMyServer::GetServerPlatform(TMetaDatabase *DB) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  return db ? db->ServerInfo().Platform : spUnknown;
}

quint64 TMyServer::GetEditorAttributes() {
  RaiseNotAvailable("GetEditorAttributes");
}

bool TMyServer::IsQuoteSupported() {
  // Without a current database quoting is taken as supported; otherwise the features of its server
  // decide.
  return !FMyCurrentDatabase || FMyCurrentDatabase->SupportedFeatures()->IsQuotesSupported();
}

void TMyServer::FillCharsetList(TStrings *List) {
  FillMySqlCharsetList(List);
}

// Goes from the database's character set name to the MySQL charset and from there to an encoding.
// A name that is not recognised ends as ctUndefined, the same answer as for a database that is not
// MySQL.
int TMyServer::GetDBDefaultCharset(TMetaDatabase *DB) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db)
    return ctUndefined;
  const TMyCharsetType charset = FindMySqlCharsetByName(db->DBCharacterSet());
  return charset == myctUnknown ? ctUndefined : MySqlCharsetToEncoding(charset);
}

void TMyServer::GetStatementType(TBaseStatement *Stmt, TSqlStmtType &SqlType) {
  SqlType = MyScriptStatementKind(Stmt);
}

QString TMyServer::SkipLowerCase() {
  // The added text starts with a comma because it continues the base class's list of quoted
  // phrases.
  return TServObjServer::SkipLowerCase() + QStringLiteral(",\"as SQL script\",\"PHP page\"");
}

QString TMyServer::GetCloseTranCommandText(bool DoCommit) {
  return DoCommit ? QStringLiteral("COMMIT;") : QStringLiteral("ROLLBACK;");
}

bool TMyServer::IsProjectDatabase(TMetaDatabase *) {
  return false;
}

quint32 TMyServer::GetSupportedVDDElements() {
  // All fourteen element kinds.
  return (1u << 14) - 1;
}

bool TMyServer::DebuggerExists() {
  return true;
}

const TServObjAdapter *TMyServer::GetServerObjectAdapterClass() {
  return &TheServObjAdapter();
}

const TServObjCollectionAdapter *TMyServer::GetServerObjectCollectionAdapterClass() {
  return &TheServObjCollectionAdapter();
}

// Lists the host object kinds as image indexes. Without a MySQL host all three are given, as the
// question is then about MySQL in general; a host whose features are not known gives an empty
// list.
QList<int> TMyServer::GetServerObjectTypes(THost *Host) {
  QList<int> kinds;
  auto *host = qobject_cast<TMyHost *>(Host);
  if (!host)
    return {363, 65, 343};
  const TMySqlSupportedFeaturesPtr features = host->SupportedFeatures();
  if (!features)
    return kinds;
  // Log file groups (363) and tablespaces (65) need a cluster server as well as the feature, while
  // federated servers (343) need only the feature. A plain server with federated support therefore
  // lists 343 alone.
  if (host->IsClusterServer()) {
    if (features->IsLogFileGroupSupported())
      kinds.append(363);
    if (features->IsTablespacesSupported())
      kinds.append(65);
  }
  if (features->IsFederatedServerSupported())
    kinds.append(343);
  return kinds;
}

int TMyServer::GetServerObjectTypeCount(THost *Host) {
  return int(GetServerObjectTypes(Host).size());
}

// Shares the list with the count above, so valid indexes run from 0 to the count less one. On a
// host that lists only 343, index 0 gives 343 and index 1 throws.
int TMyServer::GetServerObjectTypes(THost *Host, int Index) {
  const QList<int> kinds = GetServerObjectTypes(Host);
  if (Index < 0 || Index >= kinds.size())
    throw EListError(QStringLiteral("List index is out of bounds: %1").arg(Index));
  return kinds.at(Index);
}

// The host counterpart of GetItemsByQDOType. The types 43, 160 and 169 belong to the image indexes
// 65, 343 and 363 that GetServerObjectTypes lists.
TRefreshableMetaCollection *TMyServer::GetHostItemsByQDOType(int QDOType, THost *Host,
                                                             bool Refresh) {
  auto *host = qobject_cast<TMyHost *>(Host);
  if (!host)
    return nullptr;
  TRefreshableMetaCollection *coll = nullptr;
  switch (QDOType) {
  case 43:
    coll = host->TableSpaces();
    break;
  case 160:
    coll = host->Servers();
    break;
  case 169:
    coll = host->LogFileGroups();
    break;
  default:
    return nullptr;
  }
  if (Refresh)
    coll->RefreshIfOld();
  return coll;
}

bool TMyServer::IsHostObjFolder(int ImgIndex) {
  // The folder's icon is first turned into the icon of the items it holds, so the list of host
  // object kinds is kept only in IsHostObject.
  return IsHostObject(FolderIconToItemIcon(ImgIndex));
}

// ---------------------------------------------------------------------------
// Host-object adapters

void TMyServObjAdapter::Refresh(TMetaObject *ServObj) const {
  if (ServObj)
    ServObj->Refresh();
}
// The conditional refreshes do nothing, so through this adapter a host object is read again only
// by an explicit Refresh.
void TMyServObjAdapter::RefreshIfOld(TMetaObject *) const {}
void TMyServObjAdapter::RefreshIfNeed(TMetaObject *) const {}
QString TMyServObjAdapter::GetName(TMetaObject *ServObj) const {
  return ServObj ? ServObj->Name() : QString();
}
QString TMyServObjAdapter::GetDefinition(TMetaObject *ServObj) const {
  return ServObj ? ServObj->Definition() : QString();
}
// Gives the definition for display, while GetDefinition returns the text unchanged. A host item
// supplies its own display form; for other objects the secrets in the SQL are masked here.
QString TMyServObjAdapter::GetShownDefinition(TMetaObject *ServObj) const {
  if (auto *item = qobject_cast<TMyHostItem *>(ServObj))
    return item->ShownDefinition();
  return ServObj ? MaskSecretsInSql(ServObj->Definition()) : QString();
}
bool TMyServObjAdapter::GetRefreshed(TMetaObject *ServObj) const {
  return ServObj && ServObj->Refreshed();
}
THost *TMyServObjAdapter::GetHost(TMetaObject *ServObj) const {
  auto *item = qobject_cast<TMyHostItem *>(ServObj);
  return item ? item->GetHost() : nullptr;
}
// An object that is none of the three host kinds, or null, gets 19, the same fallback as in
// ObjClassToImageIndex.
int TMyServObjAdapter::GetImageIndex(TMetaObject *ServObj, bool) const {
  if (qobject_cast<TMyFederatedServer *>(ServObj))
    return 343;
  if (qobject_cast<TMyLogFileGroup *>(ServObj))
    return 363;
  if (qobject_cast<TMyTablespace *>(ServObj))
    return 65;
  return 19;
}
void TMyServObjAdapter::Commit(TMetaObject *ServObj) const {
  if (ServObj)
    ServObj->Commit();
}
void TMyServObjAdapter::Rollback(TMetaObject *ServObj) const {
  if (ServObj)
    ServObj->Rollback();
}
void TMyServObjAdapter::Drop(TMetaObject *ServObj) const {
  if (auto *item = qobject_cast<TMyHostItem *>(ServObj))
    item->Drop();
}

void TMyServObjCollectionAdapter::Refresh(TRefreshableMetaCollection *Coll) const {
  if (Coll)
    Coll->Refresh();
}
void TMyServObjCollectionAdapter::RefreshNames(TRefreshableMetaCollection *Coll) const {
  if (Coll)
    Coll->RefreshNames();
}
void TMyServObjCollectionAdapter::RefreshIfOld(TRefreshableMetaCollection *) const {}
void TMyServObjCollectionAdapter::RefreshNamesIfOld(TRefreshableMetaCollection *) const {}
// Searches the names already loaded and does not refresh them; FindHostItemByName below is the
// variant that reads them first.
TMetaObject *TMyServObjCollectionAdapter::FindByName(TRefreshableMetaCollection *Coll,
                                                     const QString &Name) const {
  auto *items = qobject_cast<TMyHostItemsCollection *>(Coll);
  return items ? items->FindByName(Name) : nullptr;
}
void TMyServObjCollectionAdapter::Delete(TRefreshableMetaCollection *, int, bool) const {}
bool TMyServObjCollectionAdapter::GetRefreshed(TRefreshableMetaCollection *) const {
  return true;
}
bool TMyServObjCollectionAdapter::GetRefreshedNames(TRefreshableMetaCollection *Coll) const {
  return Coll && Coll->RefreshedNames();
}
TMetaObject *TMyServObjCollectionAdapter::MoveToPosByName(TRefreshableMetaCollection *,
                                                          TMetaObject *Obj) const {
  return Obj;
}

// ---------------------------------------------------------------------------

int MyKindToObjType(int kind) {
  static constexpr int images[] = {2, 60, 4, 26, 3, 27, 28, 7, 137, -1, 223, 343, 5};
  // The mask keeps the low seven bits, so a flag in bit 7 does not change the result: 0x81 becomes
  // 1 and gives 60. It also makes the index non-negative for any input. The table has 13 entries,
  // so 13 to 127 give -1, as entry 9 does.
  const int index = kind & 0x7F;
  return index < int(std::size(images)) ? images[index] : -1;
}

// Finds the object that a dependency names. The kind only narrows the search to a group of
// collections, and within a group the first one that has the name wins.
TMetaNamedItem *FindObjectByDepType(TMyDatabase *DB, TMyDepObjType Kind, const QString &Name) {
  if (!DB)
    return nullptr;
  auto find = [&Name](TMetaItemsCollection *coll) -> TMetaNamedItem * {
    coll->RefreshNamesIfNeed();
    return coll->FindByName(Name);
  };
  switch (Kind) {
  case mdotTable:
  case mdotView:
    // Tables and views are searched for either kind, tables first. The view names are loaded only
    // when no table matches.
    if (TMetaNamedItem *table = find(DB->Tables()))
      return table;
    return find(DB->Views());
  case mdotTrigger:
    return find(DB->TriggerList());
  case mdotProcedure:
  case mdotUDF:
  case mdotFunction:
    // The three routine kinds share one search, in the order procedures, functions, UDFs,
    // whichever of them was asked for.
    if (TMetaNamedItem *proc = find(DB->Procedures()))
      return proc;
    if (TMetaNamedItem *func = find(DB->Functions()))
      return func;
    return find(DB->UDFs());
  case mdotEvent:
    return find(DB->Events());
  default:
    return nullptr;
  }
}

TMetaNamedItem *FindHostItemByName(TRefreshableMetaCollection *Coll, const QString &Name) {
  auto *items = qobject_cast<TMyHostItemsCollection *>(Coll);
  if (!items)
    return nullptr;
  // The names are read unconditionally, so an item created since the last load is found, at the
  // price of a read on each call.
  items->RefreshNames();
  return items->FindByName(Name);
}

// Picks the registered database through which a host is best reached, among those whose displayed
// host name equals HostCaption. Each candidate gets a score and the highest wins; nullptr means
// that none matches.
TManagerDatabase *FindBestDatabaseForHost(THost *Host, const QString &HostCaption) {
  TBaseServer *server = GetServerKind();
  TManagerDatabases *databases =
      server && server->Repository() ? server->Repository()->Databases() : nullptr;
  if (!databases)
    return nullptr;
  TManagerDatabase *best = nullptr;
  // Starting below zero lets a matching database with a score of 0 still be chosen.
  int bestScore = -1;
  for (int i = 0; i < databases->GetCount(); ++i) {
    TManagerDatabase *db = databases->GetItems(i);
    if (!db || GetDatabaseHostDisplayName(db) != HostCaption)
      continue;
    // The weights rank the criteria strictly, since each outweighs all that follow it together. An
    // open connection counts 400 against at most 290 for a closed one with SSH, root and a
    // password (200 + 50 + 40), and SSH alone at 200 beats HTTP with both others at 190. A new
    // weight must keep these gaps.
    int score = 0;
    if (db->Active())
      score += 400;
    if (db->DBConnectionType() == dbctSSH)
      score += 200;
    else if (db->DBConnectionType() == dbctHTTP)
      score += 100;
    if (db->Login() == QLatin1String("root"))
      score += 50;
    if (!db->Password().isEmpty())
      score += 40;
    // The strict comparison keeps the earlier database when two score the same, so the order of
    // registration decides ties.
    if (score > bestScore) {
      best = db;
      bestScore = score;
    }
  }
  // The chosen database fills in the host only when the caller passed one and the database is of
  // the kind that has host objects. The database is returned in either case.
  if (best && Host)
    if (auto *servObj = qobject_cast<TServObjDatabase *>(best))
      servObj->PrepareHostInfo(Host);
  return best;
}
