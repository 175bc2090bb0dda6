#include "appcore/MyVantixAppConsts.h"

#include "appcore/RestIniFile.h"
#include "metadata/MySQLMeta.h"
#include "platform/registry/Registry.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

struct TServiceInfo {
  const char *ShortAppName;
  const char *TemplateProductIdentName;
};

constexpr TServiceInfo ServiceInfos[] = {
    {"Backup Tables", "MySQLBackupService"},
    {"Restore Tables", "MySQLRestoreService"},
    {"Analyze Tables", "MySQLAnalyzeService"},
    {"Check Tables", "MySQLCheckService"},
    {"Repair Tables", "MySQLRepairService"},
    {"Optimize Tables", "MySQLOptimizeService"},
    {"Truncate Tables", "MySQLTruncateService"},
    {"Dump Database", "MySQLDumpService"},
    {"Restore Database Dump", "MySQLRestoreDumpService"},
    {"Change Table Engine", "MySqlChangeTableEngine"},
};

// Adds prefix + value when the value is not empty.
void AddPart(QString &hint, const QString &prefix, const QString &value) {
  if (!value.isEmpty())
    hint += prefix + value;
}

// CR LF, the caption, CR LF and every listed line of "Tables" followed by
// CR LF; nothing when the section lists nothing.
void AddTableList(QString &hint, TRestIniFile &ini, const QString &caption) {
  TStringList tables;
  ini.ReadSectionValues(QStringLiteral("Tables"), &tables);
  if (tables.Count() == 0)
    return;
  hint += CRLF + caption + CRLF;
  for (int i = 0; i < tables.Count(); ++i)
    hint += tables.Strings(i) + CRLF;
}

void AddTrueOptions(QString &hint, TRestIniFile &ini, std::initializer_list<const char *> keys) {
  const QString section = QStringLiteral("Options");
  for (const char *key : keys) {
    const QString name = QLatin1String(key);
    if (ini.ValueExists(section, name) && ini.ReadBool(section, name, false))
      hint += CRLF + name;
  }
}

} // namespace

// --- TBrindleConsts ----------------------------------------------------------

QString TBrindleConsts::AddressesKey() {
  return GetAppKeyPath() + QStringLiteral("\\Addresses");
}

QString TBrindleConsts::ReadAddress(const QString &name) {
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(AddressesKey()) || reg.GetDataType(name) != rdString)
      return QString();
    return reg.ReadString(name).trimmed();
  } catch (const std::exception &) {
    return QString(); // an unreadable setting is an address not set
  }
}

QString TBrindleConsts::GetProductHomeURL() {
  return ReadAddress(AppAddress::ProductHome);
}

QString TBrindleConsts::GetProductEmail() {
  return ReadAddress(AppAddress::ProductEmail);
}

QString TBrindleConsts::GetOnLineDocURL() {
  return ReadAddress(AppAddress::OnLineDoc);
}

QString TBrindleConsts::GetFAQURL() {
  return ReadAddress(AppAddress::FAQ);
}

QString TBrindleConsts::GetNewsFeedURL() {
  QString url = ReadAddress(AppAddress::NewsFeed);
  if (!url.isEmpty() && !url.endsWith(QLatin1Char('?')))
    url += QLatin1Char('?');
  return url;
}

QString TBrindleConsts::GetProductDownloadURL() {
  return ReadAddress(AppAddress::ProductDownload);
}

QString TBrindleConsts::GetOnLineSqlRefURL() {
  return ReadAddress(AppAddress::OnLineSqlRef);
}

void TBrindleConsts::RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &list) {
  list.push_back(std::make_unique<TMyBackupTablesServiceConsts>(this));
  list.push_back(std::make_unique<TMyRestoreTablesServiceConsts>(this));
  list.push_back(std::make_unique<TMyAnalyzeTablesServiceConsts>(this));
  list.push_back(std::make_unique<TMyCheckTablesServiceConsts>(this));
  list.push_back(std::make_unique<TMyRepairTablesServiceConsts>(this));
  list.push_back(std::make_unique<TMyOptimizeTablesServiceConsts>(this));
  list.push_back(std::make_unique<TMyTruncateTablesServiceConsts>(this));
  list.push_back(std::make_unique<TMyDumpDatabaseServiceConsts>(this));
  list.push_back(std::make_unique<TMyRestoreDatabaseDumpServiceConsts>(this));
  list.push_back(std::make_unique<TMyChangeTableEngineServiceConsts>(this));
}

// --- the service sets --------------------------------------------------------

TMyServiceConsts::TMyServiceConsts(TBaseManagerConsts *managerConsts, TMyServiceKind kind)
    : TBaseServiceConsts(managerConsts), FKind(kind) {}

QString TMyServiceConsts::GetShortAppName() {
  return QLatin1String(ServiceInfos[FKind].ShortAppName);
}

QString TMyServiceConsts::GetTemplateProductIdentName() {
  return QLatin1String(ServiceInfos[FKind].TemplateProductIdentName);
}

QString TMyServiceConsts::GetHintForTemplateFile(const QString &fileName) {
  return ::GetHintForTemplateFile(FKind, fileName);
}

QString GetHintForTemplateFile(TMyServiceKind kind, const QString &fileName) {
  if (kind == mskDumpDatabase || kind == mskRestoreDatabaseDump || kind == mskChangeTableEngine)
    return QString();
  TRestIniFile ini(fileName);
  const QString general = QStringLiteral("General");
  QString hint;
  switch (kind) {
  case mskAnalyzeTables:
  case mskOptimizeTables:
  case mskTruncateTables:
  case mskCheckTables:
  case mskRepairTables: {
    AddPart(hint, QStringLiteral("Database alias: "), ini.ReadString(general, "Database", {}));
    AddPart(hint, CRLF + QStringLiteral("Host: "), ini.ReadString(general, "Host", {}));
    if (kind == mskCheckTables)
      AddTrueOptions(hint, ini, {"Quick", "Fast", "Medium", "Changed", "Extended"});
    else if (kind == mskRepairTables)
      AddTrueOptions(hint, ini, {"Quick", "Extended", "UseFRM"});
    static const QHash<int, QString> captions = {
        {mskAnalyzeTables, QStringLiteral("Analyze tables: ")},
        {mskOptimizeTables, QStringLiteral("Optimize tables: ")},
        {mskTruncateTables, QStringLiteral("Truncate tables: ")},
        {mskCheckTables, QStringLiteral("Check tables: ")},
        {mskRepairTables, QStringLiteral("Repair tables: ")}};
    AddTableList(hint, ini, captions.value(kind));
    break;
  }
  case mskBackupTables:
    AddPart(hint, QStringLiteral("Database alias: "), ini.ReadString(general, "Database", {}));
    AddPart(hint, CRLF + QStringLiteral("Backup directory: "),
            ini.ReadString(general, "BackupDir", {}));
    if (ini.ValueExists(general, QStringLiteral("BackupAll"))) {
      if (ini.ReadBool(general, QStringLiteral("BackupAll"), true))
        hint += CRLF + QStringLiteral("Backup all tables");
      else
        AddTableList(hint, ini, QStringLiteral("Backup tables: "));
    }
    break;
  case mskRestoreTables: {
    const QString connection = QStringLiteral("Connection");
    AddPart(hint, QStringLiteral("Directory: "), ini.ReadString(general, "Dir", {}));
    AddPart(hint, CRLF + QStringLiteral("Database alias: "),
            ini.ReadString(connection, "DatabaseName", {}));
    AddPart(hint, CRLF + QStringLiteral("Host: "), ini.ReadString(connection, "Host", {}));
    if (ini.ValueExists(general, QStringLiteral("Registered"))) {
      if (!ini.ReadBool(general, QStringLiteral("Registered"), true)) {
        AddPart(hint, CRLF + QStringLiteral("Username: "),
                ini.ReadString(connection, "Username", {}));
        const int port = ini.ReadInteger(connection, QStringLiteral("Port"), 0);
        if (port > 0)
          hint += CRLF + QStringLiteral("Port: ") + QString::number(port);
      }
      AddTableList(hint, ini, QStringLiteral("Restore tables: "));
    }
    break;
  }
  default:
    break;
  }
  return hint;
}

// --- TMyVantixAppConsts ------------------------------------------------------

std::unique_ptr<TBaseManagerConsts> TMyVantixAppConsts::CreateManagerConsts() {
  return std::make_unique<TBrindleConsts>();
}

TMetaRepository *TMyVantixAppConsts::CreateRepository() {
  auto *repository = new TMyRepository();
  InstallRepositoryPropertyFilter(*repository);
  return repository;
}

QString TMyVantixAppConsts::GetPreferDBAliasToConnect(TMetaRepository *repository,
                                                      const QString &hostName, int hostPort) {
  if (!repository)
    return QString();
  const QString port = QString::number(hostPort);
  QString result;
  int best = -1;
  TManagerDatabases *databases = repository->Databases();
  for (int i = 0; i < databases->Count(); ++i) {
    TManagerDatabase *db = databases->GetItems(i);
    if (db->Host().compare(hostName, Qt::CaseInsensitive) != 0 ||
        db->Port().trimmed().compare(port, Qt::CaseInsensitive) != 0)
      continue;
    int score = 0;
    if (db->DBConnectionType() == dbctSSH)
      score += 200;
    else if (db->DBConnectionType() == dbctHTTP)
      score += 100;
    if (db->Login() == QLatin1String("root"))
      score = 50;
    if (!db->Password().isEmpty())
      score += 40;
    if (score > best) {
      best = score;
      result = db->Alias();
    }
  }
  return result;
}
