/*
 * Connects database and host registrations to a MySQL or MariaDB server, directly, through an SSH
 * forward or through an HTTP tunnel script. A connect settles the credentials, opens the tunnel,
 * which rewrites the session parameters to lead through it, opens the session and reads the
 * server's data, from which the feature set is built. The same work can be split: a begin call
 * does the asking and returns an attempt, the attempt's Run opens tunnel and session on its own
 * copies, and an end call moves both into the owner. Engine and collation lists are read on first
 * use and dropped at disconnect. The remainder parses and builds connection URLs, keeps the proxy
 * password apart from the stored proxy URL and compares registrations.
 */
#include "metadata/MySQLMetaAccounts.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaPartitions.h"

#include "dataaccess/direct/SSHFwd.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/core/PasswordCipher.h"

#include <algorithm>

namespace {

// A code of zero or below counts as no choice and gives utf8mb4; a positive code is cast as it
// stands, so it has to be an enumerator already.
TMyCharsetType CharsetOf(int code) {
  return code <= 0 ? myctUtf8mb4 : TMyCharsetType(code);
}

// The owner's login and password; when the owner asks for them at connect
// the hook asks the user and the answer is kept (no answer aborts).
template <class TOwner, class THook>
void AskLogin(TOwner *owner, const THook &hook, QString &login, QString &password) {
  // The stored values are loaded first, so the hook starts from them and they serve unchanged when
  // no prompt is wanted.
  login = owner->Login();
  password = owner->Password();
  if (!owner->LoginPrompt())
    return;
  // A hook that was never installed counts as a refusal. The setters below run only after an
  // answer, so an abort leaves the owner's login and password as they were.
  if (!hook || !hook(owner, login, password))
    throw EAbort(QStringLiteral("Operation aborted"));
  owner->SetLogin(login);
  owner->SetPassword(password);
}

} // namespace

// Neither query has to return a row: without a cipher row the cipher stays empty, and
// Rows.value(0) yields an empty row where at(0) would assert.
TMyServerInfo ReadMyServerInfo(TMySqlMetaSession &session) {
  const TMyRows info = session.ReadRows(MyServerInfoSql());
  QString cipher;
  const TMyRows ssl = session.ReadRows(MySslCipherSql());
  if (ssl.Count() > 0)
    cipher = ssl.Rows.at(0).value(1);
  return MakeMyServerInfo(info.Rows.value(0), cipher);
}

namespace {

// Opens the session through the owner's tunnel, open already, and reads
// what the server is. The session reopens a dead SSH forward, to the
// server's host as `hostOf` gives it, before it reconnects; a failed
// connect leaves neither session nor forward open. A session opened ahead
// is taken instead of opening one.
template <class TOwner, class THostOf>
TMyServerInfo ConnectThroughOpenTunnel(TOwner *owner, TMySqlMetaSession &session,
                                       const TMySessionParams &p, THostOf hostOf,
                                       std::unique_ptr<TMySqlOpenedSession> opened) {
  // The hook keeps the raw owner pointer, and hostOf captures it too, so the owner must outlive
  // the session. That holds here because the session is a member of the owner.
  session.OnBeforeReconnect = [owner, hostOf](TMySessionParams &params) {
    if (owner->DBConnectionType() != dbctSSH || SshTunnelIsAlive(owner->SSHListenPort()))
      return;
    // the forward died with the session: open it again
    CloseMyTunnel(owner);
    TMySessionParams fresh = params;
    fresh.Host = hostOf();
    fresh.Port = owner->Port();
    OpenMyTunnel(dbctSSH, owner, owner, owner, fresh);
    params.Host = fresh.Host;
    params.Port = fresh.Port;
  };
  try {
    session.Connect(p, std::move(opened));
    // Reading the server data stays inside the try, so a session that opens but fails this read is
    // torn down as well.
    return ReadMyServerInfo(session);
  } catch (...) {
    // The session goes first because it runs through the forward closed next.
    session.Disconnect();
    CloseMyTunnel(owner);
    throw;
  }
}

// Opens the owner's tunnel and the session through it, as above.
template <class TOwner, class THostOf>
TMyServerInfo ConnectThroughTunnel(TOwner *owner, TMySqlMetaSession &session, TMySessionParams &p,
                                   THostOf hostOf) {
  // This rewrites p to lead through the tunnel, so the session must be opened with this same p. It
  // stands ahead of the try block of the function below: when the tunnel fails to open, there is
  // no session to undo.
  OpenMyTunnel(owner->DBConnectionType(), owner, owner, owner, p);
  return ConnectThroughOpenTunnel(owner, session, p, hostOf, nullptr);
}

// The tunnel of a connect attempt: a copy of the registration's settings
// with a forward of its own.
class TMyAttemptTunnel : public TMyTunnelAccess {
public:
  // Port 0 means that no forward is open. With the registration's port copied along,
  // OpenMyTunnelAsked would first close the forward that the registration may still be using.
  TMyAttemptTunnel(const TMyTunnelSettings &settings, TDBConnectionType type) : FType(type) {
    FTunnel = settings;
    FTunnel.SSHListenPort = 0;
  }
  bool SSHEnabled() override { return FType == dbctSSH; }
  // The type is fixed for the life of the attempt, so this setter and the HTTP one ignore their
  // argument.
  void SetSSHEnabled(bool) override {}
  bool HttpProxyEnable() override { return FType == dbctHTTP; }
  void SetHttpProxyEnable(bool) override {}

private:
  TDBConnectionType FType;
};

// Opens the tunnel and the server's session with settings of its own; the
// database takes both at the end of its connect.
class TMyConnectAttempt : public TMetaConnectAttempt {
public:
  TMyConnectAttempt(TDBConnectionType type, const TMyTunnelSettings &tunnel,
                    const TMySessionParams &params)
      : Type(type), Tunnel(tunnel, type), Params(params) {}
  // Cleans up an attempt that was never taken over, session before forward. After a takeover
  // Opened is null and the listen port is 0, so both steps do nothing.
  ~TMyConnectAttempt() override {
    Opened.reset();
    CloseMyTunnel(&Tunnel);
  }
  // Works on the attempt's own copies and has no step that asks the user. With SSH, Params leave
  // here holding the forward's local address, and the takeover passes on these same Params.
  void Run() override {
    // The key's pass phrase was asked before.
    OpenMyTunnelAsked(Type, &Tunnel, &Tunnel, Params);
    try {
      Opened = TMySqlMetaSession::OpenAhead(Params);
    } catch (...) {
      // Closes the forward at once instead of leaving it open until the attempt is destroyed.
      CloseMyTunnel(&Tunnel);
      throw;
    }
  }
  const TDBConnectionType Type;
  TMyAttemptTunnel Tunnel;
  TMySessionParams Params;
  std::unique_ptr<TMySqlOpenedSession> Opened;
};

// Takes over what a finished attempt opened: the forward becomes the
// owner's and the session opened ahead is the owner's session.
template <class TOwner, class THostOf>
TMyServerInfo TakeOverConnectAttempt(TOwner *owner, TMyTunnelSettings &tunnel,
                                     TMySqlMetaSession &session, TMyConnectAttempt &attempt,
                                     THostOf hostOf) {
  // A forward the owner still holds is closed before its port is overwritten, since the port is
  // what CloseMyTunnel goes by.
  CloseMyTunnel(owner);
  tunnel.SSHListenPort = attempt.Tunnel.SSHListenPort();
  // Ownership moves with the port number. If the attempt's forward listens on 50123, the owner now
  // has 50123 and the attempt 0; without this reset the attempt's destructor would close the
  // forward under the running session.
  attempt.Tunnel.SetSSHListenPort(0);
  // From here a failure closes the forward through the owner, which already holds its port.
  return ConnectThroughOpenTunnel(owner, session, attempt.Params, hostOf,
                                  std::move(attempt.Opened));
}

} // namespace

// ---------------------------------------------------------------------------
// TMyDatabase

TMyDatabase::TMyDatabase(TCollection *collection)
    : TServObjDatabase(collection), FSession(std::make_unique<TMySqlMetaSession>()),
      FSupportedFeatures(CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0)) {
  // The feature set built above for version 0 serves until the first connect replaces it, so code
  // such as IsTransactSupported can ask it while the database is closed.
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
  FEvents = new TMyEvents(this);
  AddCollection(FFunctions);
  AddCollection(FEvents);
  FUDFs = new TMyUDFs(this);
  AddCollection(FUDFs);
}

TMyDatabase::~TMyDatabase() = default;

TZMySqlDatabase *TMyDatabase::Connection() const {
  return FSession->Connection();
}

TZMySqlTransact *TMyDatabase::Transaction() const {
  return FSession->Transaction();
}

void TMyDatabase::DoConnect() {
  TMySessionParams p = AskConnectParams();
  FSession->SetLockWaitTimeout(FLockWaitTimeout);
  // The host is passed as a callable because p.Host is overwritten with the local address when a
  // forward is used; the lambda reads the registration's host whenever the forward has to be
  // reopened.
  FServerInfo = ConnectThroughTunnel(this, *FSession, p, [this] { return Host(); });
  // The wait timeout comes from the server data just read, so it can't be set before the connect
  // as the lock timeout is.
  FSession->SetWaitTimeout(FServerInfo.ConnectionWaitTimeout);
  FSupportedFeatures = CreateSupportedFeatures(FServerInfo);
}

std::shared_ptr<TMetaConnectAttempt> TMyDatabase::DoBeginConnect() {
  TMySessionParams p = AskConnectParams();
  // Must come before the attempt is built: an accepted pass phrase is stored in the registration,
  // the attempt copies FTunnel, and Run does not ask for one.
  AskMyTunnelPassPhrase(DBConnectionType(), this, this);
  return std::make_shared<TMyConnectAttempt>(DBConnectionType(), FTunnel, p);
}

void TMyDatabase::DoEndConnect(TMetaConnectAttempt *attempt) {
  // A null attempt or one of another class gives null here and falls back to the complete connect
  // in one go, including its prompts.
  auto *mine = dynamic_cast<TMyConnectAttempt *>(attempt);
  if (!mine) {
    DoConnect();
    return;
  }
  FSession->SetLockWaitTimeout(FLockWaitTimeout);
  FServerInfo = TakeOverConnectAttempt(this, FTunnel, *FSession, *mine, [this] { return Host(); });
  FSession->SetWaitTimeout(FServerInfo.ConnectionWaitTimeout);
  FSupportedFeatures = CreateSupportedFeatures(FServerInfo);
}

TMySessionParams TMyDatabase::AskConnectParams() {
  QString login, password;
  AskLogin(this, DatabaseLoginPromptHook(), login, password);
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
  // Negative values are raised to 0 before the cast; -1 would otherwise turn into 4294967295 with
  // a 32-bit unsigned.
  p.ConnectTimeout = unsigned(qMax(0, FConnectTimeout));
  p.SecureAuth = FSecureAuth;
  p.Reconnect = ReconnectEnabled();
  // Statements of a database session wait for a commit, unlike those of TMyHost, which turns
  // autocommit on.
  p.AutoCommit = false;
  return p;
}

void TMyDatabase::DoDisconnect() {
  // The destructor of this local runs after Disconnect, and also when Disconnect throws, so the
  // forward is closed last in either case. On a throw the cache resets below are skipped.
  struct CloseTunnel {
    TMyDatabase *db;
    ~CloseTunnel() { CloseMyTunnel(db); }
  } closeTunnel{this};
  FSession->Disconnect();
  // another server may answer the next connection
  FEngines.clear();
  // The list is emptied as well as its flag, because Engines() on a closed database returns
  // FEngines just as it is.
  FEnginesLoaded = false;
  FCollations.Clear();
  // nor need its database keep the character set it had
  if (!Modified())
    FDBDefinitionLoaded = false;
}

// DEFAULT marks the usable engine that new tables get, so it counts like YES. Other values, such
// as NO or DISABLED, mean the engine can't be used.
bool TMyEngineInfo::Available() const {
  return Support.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
         Support.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0;
}

const QList<TMyEngineInfo> &TMyDatabase::Engines() {
  // Reads from the server once per connection. On a closed database the flag stays unset, so the
  // next call after connecting still loads the list. The result is a reference to the member and
  // changes with a disconnect.
  if (!FEnginesLoaded && Active()) {
    const TMyRows rows = ReadRows(MyEnginesSql(UseIS()));
    // The information schema and the SHOW statement name the same columns in different case, so
    // each lookup follows the source that was queried.
    const int name =
        rows.ColumnIndex(UseIS() ? QStringLiteral("ENGINE") : QStringLiteral("Engine"));
    const int support =
        rows.ColumnIndex(UseIS() ? QStringLiteral("SUPPORT") : QStringLiteral("Support"));
    const int transactions =
        rows.ColumnIndex(UseIS() ? QStringLiteral("TRANSACTIONS") : QStringLiteral("Transactions"));
    QList<TMyEngineInfo> engines;
    for (const QStringList &row : rows.Rows) {
      TMyEngineInfo e;
      e.Name = row.value(name);
      e.Support = row.value(support);
      // A negative index means the server sent no such column.
      if (transactions >= 0)
        e.Transactions =
            row.value(transactions).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
      else // servers before 5.1.2 do not say; these two are the transactional ones
        e.Transactions = e.Name.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0 ||
                         e.Name.compare(QLatin1String("BDB"), Qt::CaseInsensitive) == 0 ||
                         e.Name.compare(QLatin1String("BerkeleyDB"), Qt::CaseInsensitive) == 0;
      engines << e;
    }
    // The member is replaced only after the whole result has been read, so a failed query leaves
    // both cache and flag untouched and the next call tries again.
    FEngines = engines;
    FEnginesLoaded = true;
  }
  return FEngines;
}

bool TMyDatabase::IsEngineSupported(const QString &engine) {
  if (!Active())
    return false;
  // MyISAM is answered without looking at the list, but only after the check for an open
  // connection. For other engines the first entry with that name decides.
  if (engine.compare(QLatin1String("MyISAM"), Qt::CaseInsensitive) == 0)
    return true;
  for (const TMyEngineInfo &e : Engines())
    if (e.Name.compare(engine, Qt::CaseInsensitive) == 0)
      return e.Available();
  return false;
}

// Falls back to MyISAM when no engine is marked DEFAULT, which includes the empty list of a closed
// database.
QString TMyDatabase::DefaultStorageEngine() {
  for (const TMyEngineInfo &e : Engines())
    if (e.Support.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0)
      return e.Name;
  return QStringLiteral("MyISAM");
}

bool TMyDatabase::IsTransactSupported() {
  // Over the HTTP tunnel the answer is no, whatever engines the server has.
  if (DBConnectionType() == dbctHTTP)
    return false;
  // While closed there is no engine list to search, so the feature set answers instead.
  if (!Active())
    return FSupportedFeatures->IsInnoDBSupported();
  // One engine that is both transactional and available is enough; an InnoDB that is listed but
  // disabled does not count.
  for (const TMyEngineInfo &e : Engines())
    if (e.Transactions && e.Available())
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// TMyCollations

void TMyCollations::Refresh() {
  // Old rows go before anything can fail. With the database closed or the query failing, the list
  // is empty and FLoaded stays false, so EnsureLoaded tries again on the next call.
  FRows.clear();
  FLoaded = false;
  if (!FDatabase || !FDatabase->Active())
    return;
  const bool useIS = FDatabase->UseIS();
  const TMyRows rows = FDatabase->ReadRows(MyCollationsSql(useIS));
  const int collation =
      rows.ColumnIndex(useIS ? QStringLiteral("COLLATION_NAME") : QStringLiteral("Collation"));
  const int charset =
      rows.ColumnIndex(useIS ? QStringLiteral("CHARACTER_SET_NAME") : QStringLiteral("Charset"));
  const int isDefault =
      rows.ColumnIndex(useIS ? QStringLiteral("IS_DEFAULT") : QStringLiteral("Default"));
  for (const QStringList &row : rows.Rows) {
    TRow r;
    r.Collation = row.value(collation);
    r.Charset = row.value(charset);
    r.IsDefault = row.value(isDefault).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    // Rows lacking either name are dropped. A column that was not found gives index -1, for which
    // value() returns an empty string instead of failing.
    if (!r.Collation.isEmpty() && !r.Charset.isEmpty())
      FRows << r;
  }
  // GetCollationList relies on this order and does not sort again.
  std::sort(FRows.begin(), FRows.end(),
            [](const TRow &a, const TRow &b) { return a.Collation < b.Collation; });
  FLoaded = true;
}

void TMyCollations::EnsureLoaded() {
  if (!FLoaded)
    Refresh();
}

// The filter is matched against collation names, not character sets: "swedish" keeps latin1
// because of latin1_swedish_ci. A character set has many collations, so each is added just once.
void TMyCollations::GetCharsetList(TStrings *strings, const QString &collationFilter) {
  EnsureLoaded();
  QStringList sets;
  for (const TRow &r : FRows)
    if ((collationFilter.isEmpty() || r.Collation.contains(collationFilter, Qt::CaseInsensitive)) &&
        !sets.contains(r.Charset))
      sets << r.Charset;
  sets.sort();
  strings->Clear();
  for (const QString &s : sets)
    strings->Add(s);
}

// Two passes put the default collation first and the others after it by name. For latin1 that
// places latin1_swedish_ci ahead of latin1_bin, although it sorts behind it.
void TMyCollations::GetCollationList(const QString &charset, TStrings *strings) {
  EnsureLoaded();
  strings->Clear();
  for (const TRow &r : FRows)
    if (r.IsDefault && r.Charset.compare(charset, Qt::CaseInsensitive) == 0)
      strings->Add(r.Collation);
  for (const TRow &r : FRows)
    if (!r.IsDefault && r.Charset.compare(charset, Qt::CaseInsensitive) == 0)
      strings->Add(r.Collation);
}

// Returns an empty string when the character set is unknown or the list could not be loaded.
QString TMyCollations::GetDefaultCollation(const QString &charset) {
  EnsureLoaded();
  for (const TRow &r : FRows)
    if (r.IsDefault && r.Charset.compare(charset, Qt::CaseInsensitive) == 0)
      return r.Collation;
  return QString();
}

QString TMyCollations::GetCharsetByCollation(const QString &collation) {
  EnsureLoaded();
  for (const TRow &r : FRows)
    if (r.Collation.compare(collation, Qt::CaseInsensitive) == 0)
      return r.Charset;
  return QString();
}

// A session whose reconnect failed is lost, not closed: the next statement
// tries again (the session decides whether it may).
void TMyDatabase::ExecQuery(const QString &sql) {
  if (!FSession->Connected() && !FSession->Lost())
    RaiseNotOpened();
  FSession->Exec(sql);
}

TMyRows TMyDatabase::ReadRows(const QString &sql) {
  if (!FSession->Connected() && !FSession->Lost())
    RaiseNotOpened();
  return FSession->ReadRows(sql);
}

// Settings are copied field by field, so a new connection setting has to be added here too;
// otherwise TestConnect and the repository's copies would connect without it. A source of another
// class passes on only what the base class copies.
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
    FLockWaitTimeout = my->FLockWaitTimeout;
    FPerformanceOptions = my->FPerformanceOptions;
    // the copy opens a forward of its own
    FTunnel = my->FTunnel;
    FTunnel.SSHListenPort = 0;
    SetPassword(my->Password());
  }
}

// Sets only a few options; PrepareHostInfo supplies the tunnel, SSL and other connection settings.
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

TMySessionParams TMyHost::AskConnectParams() {
  QString login, password;
  AskLogin(this, HostLoginPromptHook(), login, password);
  TMySessionParams p;
  // A host registration carries the server address in its name, and the database to open comes
  // from DBName().
  p.Host = Name();
  p.Port = Port();
  p.Login = login;
  p.Password = password;
  p.Database = DBName();
  p.NamedPipe = FNamedPipe;
  p.ClientCharset = CharsetOf(ClientEncoding());
  p.UseSSL = FSSL;
  p.SSLCA = FSSLCA;
  p.SSLCert = FSSLCert;
  p.SSLKey = FSSLKey;
  p.Compress = FCompress;
  p.Interactive = FInteractive;
  p.ConnectTimeout = unsigned(qMax(0, FConnectTimeout));
  p.SecureAuth = FSecureAuth;
  // Reconnect is fixed to on here, where a database follows its own setting, and with autocommit
  // no open transaction has to be carried across statements.
  p.Reconnect = true;
  p.AutoCommit = true;
  return p;
}

void TMyHost::DoConnect() {
  TMySessionParams p = AskConnectParams();
  FServerInfo = ConnectThroughTunnel(this, *FSession, p, [this] { return Name(); });
  FSession->SetWaitTimeout(FServerInfo.ConnectionWaitTimeout);
  FSupportedFeatures = CreateSupportedFeatures(FServerInfo);
}

std::shared_ptr<TMetaConnectAttempt> TMyHost::DoBeginConnect() {
  TMySessionParams p = AskConnectParams();
  // As for a database, the pass phrase has to be stored before FTunnel is copied into the attempt.
  AskMyTunnelPassPhrase(DBConnectionType(), this, this);
  return std::make_shared<TMyConnectAttempt>(DBConnectionType(), FTunnel, p);
}

void TMyHost::DoEndConnect(TMetaConnectAttempt *attempt) {
  auto *mine = dynamic_cast<TMyConnectAttempt *>(attempt);
  if (!mine) {
    DoConnect();
    return;
  }
  FServerInfo = TakeOverConnectAttempt(this, FTunnel, *FSession, *mine, [this] { return Name(); });
  FSession->SetWaitTimeout(FServerInfo.ConnectionWaitTimeout);
  FSupportedFeatures = CreateSupportedFeatures(FServerInfo);
}

void TMyHost::DoDisconnect() {
  struct CloseTunnel {
    TMyHost *host;
    ~CloseTunnel() { CloseMyTunnel(host); }
  } closeTunnel{this};
  FSession->Disconnect();
}

void TMyHost::ExecQuery(const QString &sql) {
  if (!FSession->Connected() && !FSession->Lost())
    throw EMetaError(QStringLiteral("Not connected to host %1.").arg(Name()));
  FSession->Exec(sql);
}

TMyRows TMyHost::ReadRows(const QString &sql) {
  if (!FSession->Connected() && !FSession->Lost())
    throw EMetaError(QStringLiteral("Not connected to host %1.").arg(Name()));
  return FSession->ReadRows(sql);
}

QStringList TMyHost::DoGetDatabaseNames() {
  const TMyRows rows = ReadRows(MyDatabaseNamesSql(FUseIS));
  QStringList names;
  for (const QStringList &row : rows.Rows)
    names << row.value(0);
  // The sort is by character code, so names in capitals come before those in small letters.
  names.sort(Qt::CaseSensitive);
  return names;
}

QList<QPair<QString, QString>> TMyHost::GetAccountNames() {
  QList<QPair<QString, QString>> accounts;
  // The query is chosen by the feature set, so it matches the server only once a connect has
  // replaced the initial set. A row with fewer than two columns gives empty strings.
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
    FTunnel = my->FTunnel;
    // The port belongs to the source's open forward; kept in the copy, it would let the copy close
    // that forward.
    FTunnel.SSHListenPort = 0;
    FSSL = my->FSSL;
    FSSLCA = my->FSSLCA;
    FSSLCert = my->FSSLCert;
    FSSLKey = my->FSSLKey;
    FCompress = my->FCompress;
    FInteractive = my->FInteractive;
    FConnectTimeout = my->FConnectTimeout;
  }
}

// ---------------------------------------------------------------------------
// Session operations

void TMyDatabase::ExecBatch(const QString &sql) {
  if (!FSession->Connected() && !FSession->Lost())
    RaiseNotOpened();
  FSession->ExecBatch(sql);
}

void TMyDatabase::KillQuery(unsigned long threadId) {
  // A lost session is refused here, unlike in ExecQuery.
  if (!FSession->Connected())
    RaiseNotOpened();
  // KILL QUERY ends just the running statement and leaves the connection open. Servers without it
  // get plain KILL, which ends the whole connection of that thread.
  const QString sql = FSupportedFeatures->IsKillQuerySupported()
                          ? QStringLiteral("KILL QUERY %1").arg(threadId)
                          : QStringLiteral("KILL %1").arg(threadId);
  FSession->ExecControl(sql);
}

void TMyDatabase::PingServer() {
  if (!FSession->Connected() && !FSession->Lost())
    RaiseNotOpened();
  FSession->Ping();
}

void TMyDatabase::SafeReconnect() {
  if (!FSession->Connected() && !FSession->Lost())
    RaiseNotOpened();
  FSession->SafeReconnect();
}

// The value is kept in the field as well as passed on, because each connect hands it to the
// session again. Negative values become 0, and so does the stored setting.
void TMyDatabase::SetLockWaitTimeout(int seconds) {
  FLockWaitTimeout = qMax(0, seconds);
  FSession->SetLockWaitTimeout(FLockWaitTimeout);
}

unsigned long TMyDatabase::ThreadId() const {
  return FSession->ThreadId();
}

void TMyDatabase::ShutdownServer() {
  if (!FSession->Connected())
    RaiseNotOpened();
  // The statement exists from MariaDB 10.0.4 and MySQL 5.7.9; older servers
  // take the protocol command.
  const int v = FServerInfo.ServerVersion;
  // Versions are compared as major * 10000 + minor * 100 + patch: 10.0.4 is 100004 and 5.7.9 is
  // 50709. The two server families are numbered separately, so each needs its own limit.
  const bool statement =
      FServerInfo.ServerType == TMyServerType::mystMariaDB ? v >= 100004 : v >= 50709;
  // Only a connection that breaks off is taken as success; other errors, such as a missing
  // privilege, still reach the caller.
  try {
    if (statement)
      FSession->ExecControl(QStringLiteral("SHUTDOWN"));
    else
      Transaction()->Shutdown();
  } catch (const EZDatabaseError &e) {
    // a server that goes down may close the session before it answers
    if (e.ErrorCode() != 2013 && e.ErrorCode() != 2006)
      throw;
  }
}

void TMyHost::ExecBatch(const QString &sql) {
  if (!FSession->Connected() && !FSession->Lost())
    throw EMetaError(QStringLiteral("Not connected to host %1.").arg(Name()));
  FSession->ExecBatch(sql);
}

void TMyHost::PingServer() {
  if (!FSession->Connected() && !FSession->Lost())
    throw EMetaError(QStringLiteral("Not connected to host %1.").arg(Name()));
  FSession->Ping();
}

void TMyHost::SafeReconnect() {
  if (!FSession->Connected() && !FSession->Lost())
    throw EMetaError(QStringLiteral("Not connected to host %1.").arg(Name()));
  FSession->SafeReconnect();
}

// ---------------------------------------------------------------------------
// Tunnels

void AskMyTunnelPassPhrase(TDBConnectionType type, ISSHTunnel *tunnel, QObject *sender) {
  if (type != dbctSSH || !tunnel)
    return;
  // The question comes up only when a key file is in use, no pass phrase is stored and the key
  // check returns 1. In other cases the function returns without a prompt.
  if (tunnel->SSHUseKeyFile() && tunnel->SSHPassPhrase().isEmpty() &&
      SshCheckTunnelKey(tunnel) == 1) {
    QString passPhrase;
    const TSSHPassphraseHook &hook = SSHPassphraseHook();
    if (!hook || !hook(sender, passPhrase))
      throw EAbort(QStringLiteral("Operation aborted"));
    // Only a pass phrase that opens the key is kept for the next connects: a
    // wrong one kept would fail every connect without asking again.
    SshCheckTunnelPassPhrase(tunnel, passPhrase);
    tunnel->SetSSHPassPhrase(passPhrase);
  }
}

void OpenMyTunnel(TDBConnectionType type, ISSHTunnel *tunnel, IHttpTunnel *http, QObject *sender,
                  TMySessionParams &params) {
  // Asking and opening are separate functions, so that a connect attempt can do the first in
  // DoBeginConnect and the second in Run.
  if (type == dbctSSH && tunnel)
    AskMyTunnelPassPhrase(type, tunnel, sender);
  OpenMyTunnelAsked(type, tunnel, http, params);
}

void OpenMyTunnelAsked(TDBConnectionType type, ISSHTunnel *tunnel, IHttpTunnel *http,
                       TMySessionParams &params) {
  if (type == dbctHTTP) {
    // A null tunnel object and a blank URL end in the same exception. Host and port are left alone
    // in this branch, while the pipe name is cleared because the session is to go through the
    // script.
    const QString url = http ? http->HttpProxy().trimmed() : QString();
    if (url.isEmpty())
      throw EMetaError(QStringLiteral("The URL of the HTTP tunnel script is not set."));
    params.HttpTunnelUrl = url;
    params.NamedPipe.clear();
    return;
  }
  // Parameters may have served an HTTP connect before, so the URL is cleared for the other types.
  // A direct connect ends right after this with host, port and pipe name unchanged.
  params.HttpTunnelUrl.clear();
  if (type != dbctSSH || !tunnel)
    return;
  // An earlier forward is closed first, because opening the new one replaces the port by which it
  // could be closed.
  if (tunnel->SSHListenPort() > 0)
    CloseMyTunnel(tunnel);
  // The MySQL host and port as the SSH server sees them.
  SshTunnelOpen(tunnel, params.Host.trimmed().isEmpty() ? QStringLiteral("localhost") : params.Host,
                params.Port.trimmed().isEmpty() ? QStringLiteral("3306") : params.Port,
                params.ConnectTimeout);
  params.Host = QStringLiteral("127.0.0.1");
  params.Port = QString::number(tunnel->SSHListenPort());
  params.NamedPipe.clear();
}

// Does nothing for a null tunnel or a port of 0, so error paths and destructors can call it
// without knowing whether a forward was opened.
void CloseMyTunnel(ISSHTunnel *tunnel) {
  if (tunnel && tunnel->SSHListenPort() > 0)
    SshTunnelClose(tunnel);
}

// Switching SSH off changes the type only if SSH is the current one. A registration set to HTTP
// stays on HTTP, so the two switches can be set in either order without undoing each other.
void TMyDatabase::SetSSHEnabled(bool v) {
  if (v)
    SetDBConnectionType(dbctSSH);
  else if (DBConnectionType() == dbctSSH)
    SetDBConnectionType(dbctDirect);
}

void TMyDatabase::SetHttpProxyEnable(bool v) {
  if (v)
    SetDBConnectionType(dbctHTTP);
  else if (DBConnectionType() == dbctHTTP)
    SetDBConnectionType(dbctDirect);
}

QString TMyDatabase::EncryptedSSHPassword() const {
  // FTunnel holds the password in plain form; it is enciphered and deciphered only as it passes
  // through this property.
  return EncipherStoredPasswordText(FTunnel.SSHPassword);
}

void TMyDatabase::SetEncryptedSSHPassword(const QString &value) {
  FTunnel.SSHPassword = DecipherStoredPasswordText(value);
}

namespace {

// The '@' that ends a URL's "user[:password]@" part; -1 without one.
qsizetype UrlUserInfoEnd(const QString &url) {
  const qsizetype scheme = url.indexOf(QLatin1String("://"));
  if (scheme < 0)
    return -1;
  // The user part can only stand before the first '/', '?' or '#' after the scheme, so an '@' in
  // the path or query is not mistaken for its end.
  qsizetype end = scheme + 3;
  while (end < url.size() && url.at(end) != u'/' && url.at(end) != u'?' && url.at(end) != u'#')
    ++end;
  // The last '@' of that stretch counts, which lets a password contain one: in u:p@ss@host/x the
  // second '@' is the end. A hit before the stretch means there is no user part.
  const qsizetype at = url.lastIndexOf(u'@', end - 1);
  return at < scheme + 3 ? -1 : at;
}

// Where the password of a URL's "user:password@" part lies: the colon
// before it and the length up to the '@'; -1 without one.
std::pair<qsizetype, qsizetype> UrlPasswordSpan(const QString &url) {
  const qsizetype at = UrlUserInfoEnd(url);
  if (at < 0)
    return {-1, 0};
  // The first colon splits user and password, so further colons belong to the password. A colon
  // behind the '@', as in u@host:8080, starts a port and not a password.
  const qsizetype colon = url.indexOf(u':', url.indexOf(QLatin1String("://")) + 3);
  if (colon < 0 || colon > at)
    return {-1, 0};
  // The length includes the colon. In u:p@ss@host the colon is at 1 and the '@' at 6, so 5
  // characters, ":p@ss", are covered.
  return {colon, at - colon};
}

} // namespace

QString TMyDatabase::StoredHttpProxy() const {
  // Cutting the span takes the colon along but leaves user and '@', so u:p@ss@host is stored as
  // u@host and the password can be put back later.
  const auto [pos, len] = UrlPasswordSpan(FTunnel.HttpProxy);
  return pos < 0 ? FTunnel.HttpProxy : QString(FTunnel.HttpProxy).remove(pos, len);
}

void TMyDatabase::SetStoredHttpProxy(const QString &value) {
  // URL and password arrive through separate setters. Each keeps its half and joins again, so the
  // result does not depend on which is set first.
  FStoredHttpProxy = value;
  JoinStoredHttpProxy();
}

QString TMyDatabase::EncryptedHttpProxyPassword() const {
  const auto [pos, len] = UrlPasswordSpan(FTunnel.HttpProxy);
  // One is added to the position and taken from the length to leave out the colon: position 1 and
  // length 5 give the 4 characters "p@ss".
  return pos < 0 ? QString() : EncipherStoredPasswordText(FTunnel.HttpProxy.mid(pos + 1, len - 1));
}

void TMyDatabase::SetEncryptedHttpProxyPassword(const QString &value) {
  FStoredHttpProxyPassword = value.isEmpty() ? QString() : DecipherStoredPasswordText(value);
  JoinStoredHttpProxy();
}

void TMyDatabase::JoinStoredHttpProxy() {
  // A URL stored before its password was kept apart holds it still.
  FTunnel.HttpProxy = FStoredHttpProxy;
  // The password goes in just before the '@', turning u@host into u:secret@host. It is not
  // inserted when the URL has no user part to attach it to or already carries a password.
  const qsizetype at = UrlUserInfoEnd(FStoredHttpProxy);
  if (!FStoredHttpProxyPassword.isEmpty() && at >= 0 && UrlPasswordSpan(FStoredHttpProxy).first < 0)
    FTunnel.HttpProxy.insert(at, u':' + FStoredHttpProxyPassword);
}

void TMyHost::SetSSHEnabled(bool v) {
  if (v)
    SetDBConnectionType(dbctSSH);
  else if (DBConnectionType() == dbctSSH)
    SetDBConnectionType(dbctDirect);
}

void TMyHost::SetHttpProxyEnable(bool v) {
  if (v)
    SetDBConnectionType(dbctHTTP);
  else if (DBConnectionType() == dbctHTTP)
    SetDBConnectionType(dbctDirect);
}

void TMyDatabase::PrepareHostInfo(THost *host) {
  auto *my = qobject_cast<TMyHost *>(host);
  if (!my) {
    TServObjDatabase::PrepareHostInfo(host);
    return;
  }
  // An active host is closed before its settings change. Its forward has to be closed while its
  // port is still known, since the new tunnel settings carry port 0.
  const bool wasActive = host->Active();
  if (wasActive)
    host->Disconnect();
  // login, password and the SSH secrets are copied into the host object in
  // memory only; hosts are never stored and these values are never logged
  TServObjDatabase::PrepareHostInfo(host);
  TMyTunnelSettings tunnel = FTunnel;
  tunnel.SSHListenPort = 0;
  my->SetTunnelSettings(tunnel);
  my->SetNamedPipe(FNamedPipe);
  my->SetClientEncoding(FClientEncoding);
  my->SetUseIStoRefreshMetadata(FUseIStoRefreshMetadata);
  my->SetUseSSL(FSSL);
  my->SetSSLFiles(FSSLCA, FSSLCert, FSSLKey);
  my->SetCompress(FCompress);
  my->SetInteractive(FInteractive);
  my->SetConnectTimeout(FConnectTimeout);
  // Reconnecting comes last, so the new session is opened with all of the settings above.
  if (wasActive)
    host->Connect();
}

// ---------------------------------------------------------------------------
// TMyRepository

TMyRepository::TMyRepository(QObject *owner)
    : TMetaRepository(owner, CollectionItemClassOf<TMyDatabase>()) {}

TMyRepository::~TMyRepository() {
  // the copies close their sessions (and forwards) before they go
  for (int i = 0; i < Databases()->Count(); ++i) {
    TManagerDatabase *db = Databases()->GetItems(i);
    if (db && db->Active()) {
      // An exception leaving a destructor would end the program, so a failed disconnect is
      // swallowed and the remaining databases are still closed.
      try {
        db->Disconnect();
      } catch (...) {
      }
    }
  }
}

TMyDatabase *TMyRepository::AddDatabaseCopy(TMyDatabase *source) {
  auto *db = qobject_cast<TMyDatabase *>(RegisterDatabase());
  // Without a source the newly registered database is returned with its default settings.
  if (!db || !source)
    return db;
  db->AssignProperties(source);
  // An open source already has working credentials, which were just copied, so the copy need not
  // ask for them again.
  if (source->Active())
    db->SetLoginPrompt(false);
  return db;
}

// ---------------------------------------------------------------------------
// Connection texts

namespace {
QString PercentDecoded(const QString &part) {
  // Decoding goes by bytes and then reads them as UTF-8, so %C3%A9 gives one character and not
  // two.
  return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toUtf8()));
}

QString PercentEncoded(const QString &part, const QByteArray &keep = QByteArray()) {
  // unreserved characters stay; everything that could split the text is encoded
  return QString::fromLatin1(part.toUtf8().toPercentEncoding(keep));
}
} // namespace

void ParseMySqlConnectionUrl(const QString &text, QString &user, QString &password, QString &table,
                             QString &database, QString &port, QString &host) {
  // All outputs are reset first, so parts missing from the text come back empty, except for the
  // port, which defaults to 3306. The text joe:p%40x@db:3307/shop/orders gives joe, p@x, db, 3307,
  // shop and orders.
  user.clear();
  password.clear();
  table.clear();
  database.clear();
  host.clear();
  port = QStringLiteral("3306");
  QString rest = text.trimmed();
  // The scheme is optional and matched in any case; 8 is its length.
  if (rest.startsWith(QLatin1String("mysql://"), Qt::CaseInsensitive))
    rest = rest.mid(8);
  // The last '@' splits off the user, so a password may hold a plain one. An '@' in a database or
  // table name has to be encoded, as BuildMySqlConnectionUrl does.
  const int at = rest.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) {
    const QString userPart = rest.left(at);
    rest = rest.mid(at + 1);
    // The split is made on the raw text and each piece is decoded afterwards, so an encoded colon
    // (%3A) in a user name does not act as the separator.
    const int colon = userPart.indexOf(QLatin1Char(':'));
    user = PercentDecoded(colon >= 0 ? userPart.left(colon) : userPart);
    if (colon >= 0)
      password = PercentDecoded(userPart.mid(colon + 1));
  }
  const int slash = rest.indexOf(QLatin1Char('/'));
  QString hostPart = slash >= 0 ? rest.left(slash) : rest;
  const QString path = slash >= 0 ? rest.mid(slash + 1) : QString();
  QString portText;
  if (hostPart.startsWith(QLatin1Char('['))) {
    // Brackets keep the colons of an IPv6 address from being read as a port separator. If the
    // closing bracket is missing, the entire part is taken as the host and no port is read.
    const int close = hostPart.indexOf(QLatin1Char(']'));
    if (close > 0) {
      host = hostPart.mid(1, close - 1);
      const QString after = hostPart.mid(close + 1);
      if (after.startsWith(QLatin1Char(':')))
        portText = after.mid(1);
    } else {
      host = hostPart;
    }
  } else {
    // The last colon starts the port, so an IPv6 address must be in brackets: a bare ::1 would be
    // read as host ":" and port "1".
    const int colon = hostPart.lastIndexOf(QLatin1Char(':'));
    host = colon >= 0 ? hostPart.left(colon) : hostPart;
    if (colon >= 0)
      portText = hostPart.mid(colon + 1);
  }
  host = PercentDecoded(host);
  // A blank port, as in "db:/shop", leaves the default in place.
  if (!portText.trimmed().isEmpty())
    port = PercentDecoded(portText.trimmed());
  // Only the first slash of the path separates. In shop/a/b the database is shop and the table
  // a/b.
  const int next = path.indexOf(QLatin1Char('/'));
  database = PercentDecoded(next >= 0 ? path.left(next) : path);
  if (next >= 0)
    table = PercentDecoded(path.mid(next + 1));
}

QString BuildMySqlConnectionUrl(const QString &user, const QString &password, const QString &host,
                                const QString &port, const QString &database,
                                const QString &table) {
  QString text = QStringLiteral("mysql://");
  // The user part is written even if only a password is given, as ":pw@", which the parser reads
  // back as an empty user with that password.
  if (!user.isEmpty() || !password.isEmpty()) {
    text += PercentEncoded(user);
    if (!password.isEmpty())
      text += QLatin1Char(':') + PercentEncoded(password);
    text += QLatin1Char('@');
  }
  // an IPv6 address keeps its colons inside brackets; anything else that
  // could split the text ("@", "/", "]", "%") is encoded there too
  text += host.contains(QLatin1Char(':'))
              ? QLatin1Char('[') + PercentEncoded(host, "-.:") + QLatin1Char(']')
              : PercentEncoded(host, "-.");
  // the port as given: encoded blanks come back, typed blanks are trimmed
  if (!port.trimmed().isEmpty())
    text += QLatin1Char(':') + PercentEncoded(port);
  // The slash is written even without a database, so that a table still lands in third place:
  // db//orders parses back to an empty database and the table orders.
  text += QLatin1Char('/') + PercentEncoded(database);
  if (!table.isEmpty())
    text += QLatin1Char('/') + PercentEncoded(table);
  return text;
}

// ---------------------------------------------------------------------------
// Comparing and testing registrations

void TMyDatabase::TestConnect() {
  // The test runs on a separate object with its own session and forward, so the connection of this
  // registration is not touched. A failure reaches the caller as the exception thrown by Connect.
  TMyDatabase probe;
  probe.AssignProperties(this);
  probe.Connect();
  probe.Disconnect();
}

bool TMyDatabase::IsHostConnectionInfoEqual(TMyDatabase *other) {
  if (!other)
    return false;
  const TMyTunnelSettings &a = FTunnel, &b = other->FTunnel;
  // Host names are compared without regard to case and ports without surrounding blanks; login and
  // password must match exactly.
  bool same = Host().compare(other->Host(), Qt::CaseInsensitive) == 0 &&
              Port().trimmed() == other->Port().trimmed() && FNamedPipe == other->FNamedPipe &&
              Login() == other->Login() && Password() == other->Password() &&
              DBConnectionType() == other->DBConnectionType();
  // Tunnel settings count only for the connection type in use, so leftover SSH details do not make
  // two direct registrations differ.
  if (same && DBConnectionType() == dbctSSH)
    same = a.SSHHost.compare(b.SSHHost, Qt::CaseInsensitive) == 0 && a.SSHPort == b.SSHPort &&
           a.SSHLogin == b.SSHLogin && a.SSHPassword == b.SSHPassword &&
           a.SSHUseKeyFile == b.SSHUseKeyFile && a.SSHKeyFile == b.SSHKeyFile;
  if (same && DBConnectionType() == dbctHTTP)
    same = a.HttpProxy == b.HttpProxy;
  return same;
}

bool TMyDatabase::IsDBConnectionInfoEqual(TMyDatabase *other) {
  // Adds the database name and session options to the host comparison. UseTransactions is read by
  // name through Qt's property system; if neither object has it, both read as false and count as
  // equal.
  return other && IsHostConnectionInfoEqual(other) && Name() == other->Name() &&
         FSSL == other->FSSL && FSSLCA == other->FSSLCA && FSSLCert == other->FSSLCert &&
         FSSLKey == other->FSSLKey && FInteractive == other->FInteractive &&
         FUseIStoRefreshMetadata == other->FUseIStoRefreshMetadata &&
         FCompress == other->FCompress &&
         property("UseTransactions").toBool() == other->property("UseTransactions").toBool() &&
         FClientEncoding == other->FClientEncoding;
}
