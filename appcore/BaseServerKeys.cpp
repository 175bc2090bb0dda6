// The server kind's answers of where things are kept: registry key paths,
// the words of object-type codes in keys, stored query paths and the
// per-database default folders.

#include "appcore/BaseServer.h"

#include "appcore/CoreFunx.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QHash>

namespace {

const QHash<int, QString> &BaseObjStrings() {
  static const QHash<int, QString> words = {
      {0, QStringLiteral("Databases")},
      {1, QStringLiteral("Tables")},
      {2, QStringLiteral("UDFs")},
      {3, QStringLiteral("Indices")},
      {4, QStringLiteral("Fields")},
      {5, QStringLiteral("Users")},
      {6, QStringLiteral("Hosts")},
      {7, QStringLiteral("ForeignKeys")},
      {8, QStringLiteral("Procedures")},
      {9, QStringLiteral("Functions")},
      {10, QStringLiteral("SQLEditor")},
      {11, QStringLiteral("SQLScript")},
      {12, QStringLiteral("SQLBuilder")},
      {13, QStringLiteral("SQLMonitor")},
      {14, QStringLiteral("BLOBEditor")},
      {15, QStringLiteral("UserManager")},
      {16, QStringLiteral("GrantManager")},
      {17, QStringLiteral("ServerProps")},
      {18, QStringLiteral("PrintMetadata")},
      {19, QStringLiteral("HTMLReport")},
      {20, QStringLiteral("VisualDD")},
      {21, QStringLiteral("CreateTable")},
      {22, QStringLiteral("ToDoList")},
      {23, QStringLiteral("VantixDirect")},
      {29, QStringLiteral("Favorite Objects")},
      {30, QStringLiteral("Views")},
      {31, QStringLiteral("Reports")},
      {32, QStringLiteral("Types")},
      {33, QStringLiteral("Groups")},
      {34, QStringLiteral("Aggregates")},
      {35, QStringLiteral("Languages")},
      {36, QStringLiteral("Operators")},
      {37, QStringLiteral("Rules")},
      {38, QStringLiteral("Sequences")},
      {39, QStringLiteral("Triggers")},
      {40, QStringLiteral("Checks")},
      {41, QStringLiteral("Schemas")},
      {42, QStringLiteral("Domains")},
      {43, QStringLiteral("TableSpaces")},
      {44, QStringLiteral("GroupManager")},
      {46, QStringLiteral("DepTree")},
      {47, QStringLiteral("FuncDebugger")},
      {49, QStringLiteral("SPParameters")},
      {50, QStringLiteral("PrimaryKeys")},
      {52, QStringLiteral("Arguments")},
      {54, QStringLiteral("MetaSearch")},
      {57, QStringLiteral("Alerts")},
      {59, QStringLiteral("Default")},
      {60, QStringLiteral("Assemblies")},
      {63, QStringLiteral("Logins")},
      {64, QStringLiteral("ServerRoles")},
      {65, QStringLiteral("Jobs")},
      {66, QStringLiteral("Alerts")},
      {67, QStringLiteral("NotifyOperators")},
      {68, QStringLiteral("JobsHistory")},
      {69, QStringLiteral("Rules")},
      {73, QStringLiteral("BackupDevices")},
      {74, QStringLiteral("XMLSchemaColls")},
      {76, QStringLiteral("Synonyms")},
      {77, QStringLiteral("DDLTriggers")},
      {78, QStringLiteral("PartitionFunctions")},
      {79, QStringLiteral("PartitionSchemes")},
      {80, QStringLiteral("DTSPackages")},
      {81, QStringLiteral("UniqueKeys")},
      {82, QStringLiteral("LinkedServers")},
      {83, QStringLiteral("SPVars")},
      {87, QStringLiteral("Packages")},
      {88, QStringLiteral("PackageBodies")},
      {89, QStringLiteral("Clusters")},
      {90, QStringLiteral("MaterializedViews")},
      {91, QStringLiteral("MaterializedViewLogs")},
      {92, QStringLiteral("DatabaseLinks")},
      {93, QStringLiteral("ObjectTypes")},
      {94, QStringLiteral("ObjectTypeBodies")},
      {95, QStringLiteral("ArrayTypes")},
      {96, QStringLiteral("Directories")},
      {97, QStringLiteral("JavaSources")},
      {98, QStringLiteral("JavaClasses")},
      {99, QStringLiteral("JavaResources")},
      {100, QStringLiteral("IndexTypes")},
      {101, QStringLiteral("Dimensions")},
      {102, QStringLiteral("Contexts")},
      {103, QStringLiteral("Profiles")},
      {104, QStringLiteral("RollbackSegments")},
      {105, QStringLiteral("RedoLogGroups")},
      {106, QStringLiteral("ConsumerGroups")},
      {107, QStringLiteral("ResourcePlans")},
      {111, QStringLiteral("FavoriteQueries")},
      {115, QStringLiteral("EventMonitor")},
      {119, QStringLiteral("Proxies")},
      {120, QStringLiteral("Credentials")},
      {121, QStringLiteral("TargetServers")},
      {122, QStringLiteral("Snapshots")},
      {131, QStringLiteral("Schedules")},
      {132, QStringLiteral("DBStatistics")},
      {133, QStringLiteral("ServerTriggers")},
      {134, QStringLiteral("FullTextCatalog")},
      {135, QStringLiteral("SymmetricKey")},
      {136, QStringLiteral("AsymmetricKey")},
      {137, QStringLiteral("Certificate")},
      {138, QStringLiteral("Endpoints")},
      {139, QStringLiteral("ServerLog")},
      {140, QStringLiteral("ActivityMonitor")},
      {145, QStringLiteral("CompositeTypes")},
      {146, QStringLiteral("EnumTypes")},
      {147, QStringLiteral("FindOption")},
      {158, QStringLiteral("ResourcePools")},
      {171, QStringLiteral("Cursors")},
      {173, QStringLiteral("ReportDesigner")},
      {174, QStringLiteral("ReportViewer")},
      {175, QStringLiteral("Collations")},
      {180, QStringLiteral("Extensions")},
      {181, QStringLiteral("RangeTypes")},
      {1001, QStringLiteral("Grid")},
  };
  return words;
}

// DBForms + "\" + the escaped alias + the tail.
QString DatabaseFormsKey(TBaseServer *server, TMetaDatabase *DB, const QString &tail) {
  return server->GetDBFormsKey() + QLatin1Char('\\') + EscapeRegKeyName(DB->Alias()) + tail;
}

TBaseManagerConsts *Manager(const TBaseServer *server) {
  return server->VantixAppConsts() ? server->VantixAppConsts()->Manager() : nullptr;
}

} // namespace

QString TBaseServer::GetVantixDirectURL() const {
  TBaseManagerConsts *manager = Manager(this);
  return manager ? manager->GetNewsFeedURL() : QString();
}

QString TBaseServer::GetFAQURL() const {
  TBaseManagerConsts *manager = Manager(this);
  return manager ? manager->GetFAQURL() : QString();
}

QString TBaseServer::GetOnLineDocURL() const {
  TBaseManagerConsts *manager = Manager(this);
  return manager ? manager->GetOnLineDocURL() : QString();
}

QString TBaseServer::GetProductDownloadURL() const {
  TBaseManagerConsts *manager = Manager(this);
  return manager ? manager->GetProductDownloadURL() : QString();
}

QString TBaseServer::GetProductHomeURL() const {
  TBaseManagerConsts *manager = Manager(this);
  return manager ? manager->GetProductHomeURL() : QString();
}

QString TBaseServer::GetSupportCenterURL() const {
  return VantixAppConsts() ? VantixAppConsts()->GetSupportCenterURL() : QString();
}

QString TBaseServer::GetProductEmail() const {
  TBaseManagerConsts *manager = Manager(this);
  return manager ? manager->GetProductEmail() : QString();
}

QString TBaseServer::GetMRUKey() {
  return GetAppKeyPath() + QStringLiteral("\\MRU");
}

QString TBaseServer::GetFormsKey() {
  return GetAppKeyPath() + QStringLiteral("\\Forms");
}

QString TBaseServer::GetDBFormsKey() {
  return GetFormsKey() + QStringLiteral("\\DBForms");
}

QString TBaseServer::GetToolFormsKey() {
  return GetFormsKey() + QStringLiteral("\\Tools");
}

QString TBaseServer::GetCommonNavBarsKey() {
  return GetFormsKey() + QStringLiteral("\\CommonNavBars");
}

QString TBaseServer::GetDataPrnKey() {
  return GetToolFormsKey() + QStringLiteral("\\PrintData");
}

QString TBaseServer::GetRepositoryKey() {
  return GetAppKeyPath() + QStringLiteral("\\Repository");
}

QString TBaseServer::GetFavoriteObjectsKey() {
  return GetAppKeyPath() + QStringLiteral("\\Projects");
}

QString TBaseServer::GetPluginsKey() {
  return GetAppKeyPath() + QStringLiteral("\\Plugins");
}

QString TBaseServer::GetExportDataKey() {
  return GetAppKeyPath() + QStringLiteral("\\Preferences\\ExportData");
}

QString TBaseServer::GetImportDataKey() {
  return GetAppKeyPath() + QStringLiteral("\\Preferences\\ImportData");
}

QString TBaseServer::GetKeyMappingKey() {
  return GetAppKeyPath() + QStringLiteral("\\KeyMapping");
}

QString TBaseServer::GetCommonBarsKey() {
  return GetFormsKey() + QStringLiteral("\\CommonBars");
}

QString TBaseServer::GetFavoritesKey() {
  return GetAppKeyPath() + QStringLiteral("\\Favorites");
}

QString TBaseServer::GetFavoritesKey2() {
  return GetAppKeyPath() + QStringLiteral("\\Favorites2");
}

QString TBaseServer::GetHostFormsKey() {
  return GetFormsKey() + QStringLiteral("\\HostForms");
}

QString TBaseServer::GetNavBarKey(int ObjType) {
  return GetCommonNavBarsKey() + QLatin1Char('\\') + GetObjString(ObjType);
}

QString TBaseServer::GetObjString(int ObjType) {
  return BaseObjStrings().value(ObjType);
}

QString TBaseServer::GetQueryPath(TMetaDatabase *DB, const QString &, bool CommonQueryRepository) {
  if (CommonQueryRepository || !DB)
    return GetToolFormsKey() + QStringLiteral("\\SQLEditor\\Queries");
  return DatabaseFormsKey(this, DB, QStringLiteral("\\SQLEditor\\Queries"));
}

QString TBaseServer::GetQueryPath2(TMetaDatabase *DB, const QString &, bool CommonQueryRepository) {
  if (CommonQueryRepository || !DB)
    return GetToolFormsKey() + QStringLiteral("\\SQLEditor\\Queries2");
  return DatabaseFormsKey(this, DB, QStringLiteral("\\SQLEditor\\Queries2"));
}

QString TBaseServer::GetQueryPath3(TMetaDatabase *DB, const QString &, bool CommonQueryRepository) {
  if (CommonQueryRepository || !DB)
    return GetToolFormsKey() + QStringLiteral("\\SQLEditor\\Queries3");
  return DatabaseFormsKey(this, DB, QStringLiteral("\\SQLEditor\\Queries3"));
}

namespace {

// The per-database folder properties and the folder below the program's
// documents folder each is named after.
const char *const DBFolders[][2] = {
    {"ReportDir", "Reports"},   {"QuickSaveDirectory", "QuickSave"},
    {"BackupDir", "Backups"},   {"MetaDir", "Metadata"},
    {"ExportDir", "Exports"},   {"ImportDir", "Imports"},
    {"HTMLDir", "HTMLReports"}, {"ScriptDir", "Scripts"},
};

QString DBPathsBase(const QString &appName) {
  QString personal = GetPersonalFolder();
  if (!personal.endsWith(QLatin1Char('/')))
    personal += QLatin1Char('/');
  return personal + ReplaceInvalidFileNameChars(appName);
}

QString DefaultDBFolder(const QString &base, const char *folder, const QString &alias) {
  return base + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') +
         ReplaceInvalidFileNameChars(alias) + QLatin1Char('/');
}

} // namespace

void TBaseServer::SaveDBPaths(TManagerDatabase *DB) {
  if (!DB)
    return;
  const QString base = DBPathsBase(GetAppName());
  const QString alias = ReplaceInvalidFileNameChars(DB->Alias());
  auto fill = [DB](const char *property, const QString &value) {
    if (DB->property(property).toString().trimmed().isEmpty())
      DB->setProperty(property, value);
  };
  if (DB->property("MetaLog").toBool())
    fill("MetaLogFile", base + QStringLiteral("/DDLLog/") + alias + QStringLiteral(".log"));
  if (DB->property("SQLLog").toBool())
    fill("SQLLogFile", base + QStringLiteral("/DMLLog/") + alias + QStringLiteral(".log"));
  for (const auto &folder : DBFolders) {
    // A registration class without the property (QuickSaveDirectory) is
    // left alone.
    if (DB->metaObject()->indexOfProperty(folder[0]) < 0)
      continue;
    fill(folder[0], DefaultDBFolder(base, folder[1], DB->Alias()));
  }
}

void TBaseServer::ForgetDefaultDBFolders(TManagerDatabase *DB) {
  if (!DB)
    return;
  const QString base = DBPathsBase(GetAppName());
  for (const auto &folder : DBFolders)
    if (DB->metaObject()->indexOfProperty(folder[0]) >= 0 &&
        DB->property(folder[0]).toString().trimmed() ==
            DefaultDBFolder(base, folder[1], DB->Alias()))
      DB->setProperty(folder[0], QString());
}
