#include "metadata/MySQLMeta.h"

namespace {

TMyCharsetType CharsetOf(int code) {
  return code <= 0 ? myctUtf8mb4 : TMyCharsetType(code);
}

} // namespace

TMyServerInfo ReadMyServerInfo(TMySqlMetaSession &session) {
  const TMyRows info = session.ReadRows(MyServerInfoSql());
  QString cipher;
  const TMyRows ssl = session.ReadRows(MySslCipherSql());
  if (ssl.Count() > 0)
    cipher = ssl.Rows.at(0).value(1);
  return MakeMyServerInfo(info.Rows.value(0), cipher);
}

// ---------------------------------------------------------------------------
// TMyDatabase

TMyDatabase::TMyDatabase(TCollection *collection)
    : TServObjDatabase(collection), FSession(std::make_unique<TMySqlMetaSession>()),
      FSupportedFeatures(CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0)) {
  SetHost(QStringLiteral("localhost"));
  SetPort(QStringLiteral("3306"));
  SetLogin(QStringLiteral("root"));
  FTables = new TMyTables(this);
  FViews = new TMyViews(this);
  FProcedures = new TMyProcedures(this);
  FFunctions = new TMyFunctions(this);
  AddCollection(FTables);
  AddCollection(FViews);
  AddCollection(FProcedures);
  AddCollection(FFunctions);
}

TMyDatabase::~TMyDatabase() = default;

TZMySqlDatabase *TMyDatabase::Connection() const {
  return FSession->Connection();
}

TZMySqlTransact *TMyDatabase::Transaction() const {
  return FSession->Transaction();
}

void TMyDatabase::DoConnect() {
  QString login = Login(), password = Password();
  if (LoginPrompt()) {
    const TDatabaseLoginPromptHook &hook = DatabaseLoginPromptHook();
    if (!hook || !hook(this, login, password))
      throw EAbort(QStringLiteral("Operation aborted"));
    SetLogin(login);
    SetPassword(password);
  }
  TMySessionParams p;
  p.Host = Host();
  p.Port = Port();
  p.Login = login;
  p.Password = password;
  p.Database = Name();
  p.NamedPipe = FNamedPipe;
  p.ClientCharset = CharsetOf(FClientEncoding);
  p.UseSSL = FSSL;
  p.SSLCA = FSSLCA;
  p.SSLCert = FSSLCert;
  p.SSLKey = FSSLKey;
  p.Compress = FCompress;
  p.Interactive = FInteractive;
  p.ConnectTimeout = unsigned(qMax(0, FConnectTimeout));
  p.Reconnect = true;
  p.AutoCommit = false;
  FSession->Connect(p);
  try {
    FServerInfo = ReadMyServerInfo(*FSession);
  } catch (...) {
    FSession->Disconnect();
    throw;
  }
  FSupportedFeatures = CreateSupportedFeatures(FServerInfo);
}

void TMyDatabase::DoDisconnect() {
  FSession->Disconnect();
}

void TMyDatabase::ExecQuery(const QString &sql) {
  if (!FSession->Connected())
    RaiseNotOpened();
  FSession->Exec(sql);
}

TMyRows TMyDatabase::ReadRows(const QString &sql) {
  if (!FSession->Connected())
    RaiseNotOpened();
  return FSession->ReadRows(sql);
}

void TMyDatabase::AssignProperties(TMetaDatabase *source) {
  TServObjDatabase::AssignProperties(source);
  if (auto *my = qobject_cast<TMyDatabase *>(source)) {
    FNamedPipe = my->FNamedPipe;
    FClientEncoding = my->FClientEncoding;
    FCompress = my->FCompress;
    FInteractive = my->FInteractive;
    FUseQuotes = my->FUseQuotes;
    FQuoteUserNames = my->FQuoteUserNames;
    FUseIStoRefreshMetadata = my->FUseIStoRefreshMetadata;
    FSSL = my->FSSL;
    FSSLCA = my->FSSLCA;
    FSSLCert = my->FSSLCert;
    FSSLKey = my->FSSLKey;
    FConnectTimeout = my->FConnectTimeout;
    SetPassword(my->Password());
  }
}

std::unique_ptr<TServObjHost> TMyDatabase::CreateHostObject() {
  auto host = std::make_unique<TMyHost>();
  host->SetNamedPipe(FNamedPipe);
  host->SetUseIStoRefreshMetadata(FUseIStoRefreshMetadata);
  host->SetClientEncoding(FClientEncoding);
  return host;
}

// ---------------------------------------------------------------------------
// TMyHost

TMyHost::TMyHost(TCollection *collection)
    : TServObjHost(collection), FSession(std::make_unique<TMySqlMetaSession>()),
      FSupportedFeatures(CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0)) {
  SetPort(QStringLiteral("3306"));
}

TMyHost::~TMyHost() = default;

void TMyHost::DoConnect() {
  QString login = Login(), password = Password();
  if (LoginPrompt()) {
    const THostLoginPromptHook &hook = HostLoginPromptHook();
    if (!hook || !hook(this, login, password))
      throw EAbort(QStringLiteral("Operation aborted"));
    SetLogin(login);
    SetPassword(password);
  }
  TMySessionParams p;
  p.Host = Name();
  p.Port = Port();
  p.Login = login;
  p.Password = password;
  p.Database = DBName();
  p.NamedPipe = FNamedPipe;
  p.ClientCharset = CharsetOf(ClientEncoding());
  p.Reconnect = true;
  p.AutoCommit = true;
  FSession->Connect(p);
  try {
    FServerInfo = ReadMyServerInfo(*FSession);
  } catch (...) {
    FSession->Disconnect();
    throw;
  }
  FSupportedFeatures = CreateSupportedFeatures(FServerInfo);
}

void TMyHost::DoDisconnect() {
  FSession->Disconnect();
}

void TMyHost::ExecQuery(const QString &sql) {
  if (!FSession->Connected())
    throw EMetaError(QStringLiteral("Not connected to host %1.").arg(Name()));
  FSession->Exec(sql);
}

TMyRows TMyHost::ReadRows(const QString &sql) {
  if (!FSession->Connected())
    throw EMetaError(QStringLiteral("Not connected to host %1.").arg(Name()));
  return FSession->ReadRows(sql);
}

QStringList TMyHost::DoGetDatabaseNames() {
  const TMyRows rows = ReadRows(MyDatabaseNamesSql(FUseIS));
  QStringList names;
  for (const QStringList &row : rows.Rows)
    names << row.value(0);
  names.sort(Qt::CaseSensitive);
  return names;
}

QList<QPair<QString, QString>> TMyHost::GetAccountNames() {
  QList<QPair<QString, QString>> accounts;
  const TMyRows rows = ReadRows(MyAccountsSql(*FSupportedFeatures));
  for (const QStringList &row : rows.Rows)
    accounts.append({row.value(0), row.value(1)});
  return accounts;
}

void TMyHost::AssignProperties(THost *source) {
  TServObjHost::AssignProperties(source);
  if (auto *my = qobject_cast<TMyHost *>(source)) {
    FUseIS = my->FUseIS;
    FNamedPipe = my->FNamedPipe;
  }
}
