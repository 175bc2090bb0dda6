#pragma once

// The MySQL and MariaDB metadata model: the registered database and the host
// that connect through the data-access components (tunnels included), the
// connection texts, and the repository of registered databases.

#include "dataaccess/direct/TunnelOptions.h"
#include "metadata/MySQLMetaServer.h"
#include "metadata/ServObjMeta.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TZMySqlDatabase;
class TZMySqlTransact;
class TMyGlobalReadLock;
// The collections a database or host holds; their headers are the unit's
// other parts (MySQLMeta.h includes them all).
class TMyTables;
class TMyViews;
class TMyProcedures;
class TMyFunctions;
class TMyEvents;
class TMyUDFs;
class TMyTriggerList;
class TMyReports;
struct TMyKnownNames;
class TMyUsers;
class TMyFederatedServers;
class TMyTablespaces;
class TMyLogFileGroups;

// ---------------------------------------------------------------------------
// The registered database and the host

// The tunnel settings of a registration or host: the SSH server that
// forwards a local port to the MySQL server, or the URL of the HTTP tunnel
// script. The SSH password is stored enciphered only; the key's pass phrase
// lives in memory only.
struct TMyTunnelSettings {
  QString SSHHost = QStringLiteral("localhost");
  int SSHPort = 22;
  QString SSHLogin, SSHPassword, SSHKeyFile;
  bool SSHUseKeyFile = false;
  QString SSHPassPhrase;
  int SSHListenPort = 0; // the local port of the open forward, 0 when closed
  QString HttpProxy;
};

// Opens what the connection type asks for and points the session
// parameters at it: for SSH the forward to the parameters' host and port
// (asking for a key's pass phrase through the hook when needed; a refused
// prompt aborts), after which the session connects to 127.0.0.1 and the
// local port; for HTTP the tunnel script's URL. Direct connections are left
// as they are.
void OpenMyTunnel(TDBConnectionType type, ISSHTunnel *tunnel, IHttpTunnel *http, QObject *sender,
                  TMySessionParams &params);
// The same with the key's pass phrase known already (AskMyTunnelPassPhrase):
// nothing is asked, so that it may run on any thread.
void OpenMyTunnelAsked(TDBConnectionType type, ISSHTunnel *tunnel, IHttpTunnel *http,
                       TMySessionParams &params);
// Asks for the pass phrase of an SSH tunnel's key file when it needs one
// and none is known; a refused prompt aborts.
void AskMyTunnelPassPhrase(TDBConnectionType type, ISSHTunnel *tunnel, QObject *sender);
// Releases an open SSH forward of the tunnel.
void CloseMyTunnel(ISSHTunnel *tunnel);

// The tunnel settings of a registered database or host behind the tunnel
// interfaces; whether a tunnel is used follows the owner's connection type.
class TMyTunnelAccess : public ISSHTunnel, public IHttpTunnel {
public:
  QString SSHLogin() override { return FTunnel.SSHLogin; }
  void SetSSHLogin(const QString &v) override { FTunnel.SSHLogin = v; }
  QString SSHPassword() override { return FTunnel.SSHPassword; }
  void SetSSHPassword(const QString &v) override { FTunnel.SSHPassword = v; }
  QString SSHHost() override { return FTunnel.SSHHost; }
  void SetSSHHost(const QString &v) override { FTunnel.SSHHost = v; }
  int SSHPort() override { return FTunnel.SSHPort; }
  void SetSSHPort(int v) override { FTunnel.SSHPort = v; }
  QString SSHKeyFile() override { return FTunnel.SSHKeyFile; }
  void SetSSHKeyFile(const QString &v) override { FTunnel.SSHKeyFile = v; }
  QString SSHPassPhrase() override { return FTunnel.SSHPassPhrase; }
  void SetSSHPassPhrase(const QString &v) override { FTunnel.SSHPassPhrase = v; }
  int SSHListenPort() override { return FTunnel.SSHListenPort; }
  void SetSSHListenPort(int v) override { FTunnel.SSHListenPort = v; }
  bool SSHUseKeyFile() override { return FTunnel.SSHUseKeyFile; }
  void SetSSHUseKeyFile(bool v) override { FTunnel.SSHUseKeyFile = v; }
  QString HttpProxy() override { return FTunnel.HttpProxy; }
  void SetHttpProxy(const QString &v) override { FTunnel.HttpProxy = v; }
  const TMyTunnelSettings &TunnelSettings() const { return FTunnel; }
  void SetTunnelSettings(const TMyTunnelSettings &v) { FTunnel = v; }

protected:
  TMyTunnelSettings FTunnel;
};

class TMyDatabase : public TServObjDatabase, public TMyTunnelAccess {
  Q_OBJECT
  Q_PROPERTY(QString NamedPipe MEMBER FNamedPipe)
  Q_PROPERTY(QString SSHHost READ SSHHost WRITE SetSSHHost)
  Q_PROPERTY(int SSHPort READ SSHPort WRITE SetSSHPort)
  Q_PROPERTY(QString SSHLogin READ SSHLogin WRITE SetSSHLogin)
  Q_PROPERTY(QString EncryptedSSHPassword READ EncryptedSSHPassword WRITE SetEncryptedSSHPassword)
  Q_PROPERTY(QString SSHKeyFile READ SSHKeyFile WRITE SetSSHKeyFile)
  Q_PROPERTY(bool SSHUseKeyFile READ SSHUseKeyFile WRITE SetSSHUseKeyFile)
  Q_PROPERTY(QString HttpProxy READ StoredHttpProxy WRITE SetStoredHttpProxy)
  Q_PROPERTY(QString EncryptedHttpProxyPassword READ EncryptedHttpProxyPassword WRITE
                 SetEncryptedHttpProxyPassword)
  Q_PROPERTY(int ClientEncoding MEMBER FClientEncoding)
  Q_PROPERTY(bool Compress MEMBER FCompress)
  Q_PROPERTY(bool Interactive MEMBER FInteractive)
  Q_PROPERTY(bool UseQuotes MEMBER FUseQuotes)
  Q_PROPERTY(bool QuoteUserNames MEMBER FQuoteUserNames)
  Q_PROPERTY(bool UseIStoRefreshMetadata MEMBER FUseIStoRefreshMetadata)
  Q_PROPERTY(bool SSL MEMBER FSSL)
  Q_PROPERTY(QString SSLCA MEMBER FSSLCA)
  Q_PROPERTY(QString SSLCert MEMBER FSSLCert)
  Q_PROPERTY(QString SSLKey MEMBER FSSLKey)
  Q_PROPERTY(int ConnectTimeout MEMBER FConnectTimeout)
  Q_PROPERTY(int PerformanceOptions MEMBER FPerformanceOptions)
public:
  // Members of PerformanceOptions.
  enum TMyPerformanceOption { mpoReconnect = 0x01, mpoLinuxLineBreak = 0x02 };
  explicit TMyDatabase(TCollection *collection = nullptr);
  ~TMyDatabase() override;

  QString NamedPipe() const { return FNamedPipe; }
  void SetNamedPipe(const QString &v) { FNamedPipe = v; }
  // A TMyCharsetType code; 0 means utf8mb4.
  int ClientEncoding() const { return FClientEncoding; }
  void SetClientEncoding(int v) { FClientEncoding = v; }
  bool UseQuotes() const { return FUseQuotes; }
  void SetUseQuotes(bool v) { FUseQuotes = v; }
  bool UseIStoRefreshMetadata() const { return FUseIStoRefreshMetadata; }
  void SetUseIStoRefreshMetadata(bool v) { FUseIStoRefreshMetadata = v; }
  bool SSL() const { return FSSL; }
  void SetSSL(bool v) { FSSL = v; }
  void SetConnectTimeout(int seconds) { FConnectTimeout = seconds; }
  // Secure authentication turns away passwords stored with the old hash;
  // it is off only for the connection that replaces such a password. Not
  // stored.
  bool SecureAuth() const { return FSecureAuth; }
  void SetSecureAuth(bool v) { FSecureAuth = v; }

  TMySqlMetaSession &Session() const { return *FSession; }
  TZMySqlDatabase *Connection() const;
  TZMySqlTransact *Transaction() const;

  const TMyServerInfo &ServerInfo() const { return FServerInfo; }
  int ServerVersion() const { return FServerInfo.ServerVersion; }
  QString ServerString() const { return FServerInfo.ServerString; }
  int ConnectionWaitTimeout() const { return FServerInfo.ConnectionWaitTimeout; }
  bool LowerCaseTableNames() const { return FServerInfo.LowerCaseTableNames != 0; }
  bool IsSSLConnect() const { return FServerInfo.SSL; }
  // Never null: answers for version 0 before the first connection.
  TMySqlSupportedFeaturesPtr SupportedFeatures() const { return FSupportedFeatures; }
  TMySqlEscapeMode EscapeMode() const { return FServerInfo.EscapeMode(); }
  // The path the loaders take.
  bool UseIS() const { return FUseIStoRefreshMetadata; }

  void ExecQuery(const QString &sql) override;
  TMyRows ReadRows(const QString &sql);
  void AssignProperties(TMetaDatabase *source) override;

  // Session operations. ExecBatch runs the statements of a script one by
  // one, split as the server reads them (quotes, comments, stored-program
  // bodies, DELIMITER lines), and stops at the first failing one with
  // EMyBatchError, which names it.
  void ExecBatch(const QString &sql) override;
  // Stops the statement running in that server thread: "KILL QUERY %d"
  // where the server has it, else "KILL %d"; on the database's own session.
  void KillQuery(unsigned long threadId);
  // Raises the data-access error when the connection is lost; nothing over
  // the HTTP tunnel.
  void PingServer();
  // Reopens a lost session (restarting the SSH tunnel when it is down) and
  // puts back its character set, sql_mode and lock-wait timeout; raises the
  // lost-connection error instead when the session held an open
  // transaction, table locks, temporary tables or debugger state.
  void SafeReconnect();
  // The metadata lock-wait timeout of the database's sessions (seconds; 0:
  // the server's own).
  void SetLockWaitTimeout(int seconds);
  int LockWaitTimeout() const { return FLockWaitTimeout; }
  int ConnectTimeout() const { return FConnectTimeout; }
  // Asks the server to shut down.
  void ShutdownServer();
  // The server thread of the database's session (taken anew on reconnect).
  unsigned long ThreadId() const;
  // "PerformanceOptions": reopen lost sessions by themselves; write Unix
  // line breaks into text fields.
  int PerformanceOptions() const { return FPerformanceOptions; }
  void SetPerformanceOptions(int v) { FPerformanceOptions = v; }
  bool ReconnectEnabled() const { return (FPerformanceOptions & mpoReconnect) != 0; }

  // --- tunnels (ISSHTunnel, IHttpTunnel)
  bool SSHEnabled() override { return DBConnectionType() == dbctSSH; }
  void SetSSHEnabled(bool v) override;
  bool HttpProxyEnable() override { return DBConnectionType() == dbctHTTP; }
  void SetHttpProxyEnable(bool v) override;
  // The SSH password as stored: enciphered.
  QString EncryptedSSHPassword() const;
  void SetEncryptedSSHPassword(const QString &value);
  // The tunnel script's URL is stored without the password of a
  // "user:password@" part; that password is stored enciphered beside it.
  // Either may be read first.
  QString StoredHttpProxy() const;
  void SetStoredHttpProxy(const QString &value);
  QString EncryptedHttpProxyPassword() const;
  void SetEncryptedHttpProxyPassword(const QString &value);
  // Copies the connection settings, tunnels included, into a host (in
  // memory only: host objects are never stored).
  void PrepareHostInfo(THost *host) override;
  // A connection with the registration's settings (tunnel included) that
  // is not kept; raises on failure.
  void TestConnect() override;
  // The same server connection and session settings: host settings, the
  // database name, SSL switch and files, Interactive, UseIStoRefreshMetadata,
  // Compress, UseTransactions and ClientEncoding.
  bool IsDBConnectionInfoEqual(TMyDatabase *other);
  // The same host, port, named pipe, login, password, connection type and
  // tunnel settings.
  bool IsHostConnectionInfoEqual(TMyDatabase *other);

  // The server's engines, read once per connection.
  const QList<TMyEngineInfo> &Engines();
  // False when not connected; MyISAM always; else the engine is in the
  // server's list with support YES or DEFAULT.
  bool IsEngineSupported(const QString &engine);
  // The engine marked DEFAULT; MyISAM when none is.
  QString DefaultStorageEngine();
  // False over the HTTP tunnel; else the server has a transactional engine.
  bool IsTransactSupported();
  bool GetIsTransactSupported() { return IsTransactSupported(); }
  TMyCollations &Collations() { return FCollations; }

  TMyTables *Tables() const { return FTables; }
  TMyViews *Views() const { return FViews; }
  TMyProcedures *Procedures() const { return FProcedures; }
  TMyFunctions *Functions() const { return FFunctions; }
  TMyEvents *Events() const { return FEvents; }
  TMyUDFs *UDFs() const { return FUDFs; }
  // All triggers of the database, by name and table.
  TMyTriggerList *TriggerList() const;
  TMyReports *MyReports();

  // The schema's default character set and collation and its CREATE
  // DATABASE text, read on first use while connected (RefreshDefinition
  // reads them again). The setters record a modification of the schema.
  QString DBCharacterSet() const;
  QString DBCollation() const;
  void SetDBCharacterSet(const QString &value);
  void SetDBCollation(const QString &value);
  void RefreshDefinition();
  // Refreshes every collection; the schema's definition and the trigger
  // list are read again on their next use.
  void Refresh() override;
  void ForgetObjects() override;
  void MarkObjectsUnread() override;
  void GetDefinition(QString &text) const { text = TMetaObject::GetDefinition(); }

  // --- DDL of the schema and the options of generated definitions
  // (MySQLMetaTableDdl.cpp)
  enum TMyDefFlag { myfdExcludePriKeyInFieldDef = 1 << 0, myfdExcludeAutoIncInFieldDef = 1 << 1 };
  unsigned DefGlags() const { return FDefGlags; }
  void SetDefGlags(unsigned value) { FDefGlags = value; }
  // Above 0: table comments in generated definitions are cut to that many
  // characters, and table definitions are written by the definition builder.
  int TrimCommentsLength() const { return FTrimCommentsLength; }
  void SetTrimCommentsLength(int value) { FTrimCommentsLength = value; }
  // Generated column definitions leave the inline UNIQUE out.
  bool ForDBComparer() const { return FForDBComparer; }
  void SetForDBComparer(bool value) { FForDBComparer = value; }
  // The schema's name on the server as a rename would change it ("RENAME
  // DATABASE", only on servers that have it).
  QString SchemaName() const { return FSchemaName.isEmpty() ? Name() : FSchemaName; }
  void SetSchemaName(const QString &value);
  // The capability set that change scripts are written for: the connected
  // server's unless one is set (a script meant for another server).
  TMySqlSupportedFeaturesPtr ScriptFeatures() const {
    return FScriptFeatures ? FScriptFeatures : FSupportedFeatures;
  }
  void SetScriptFeatures(TMySqlSupportedFeaturesPtr value) { FScriptFeatures = std::move(value); }
  // CREATE DATABASE with the schema's defaults.
  QString GetCreateDatabaseSQL(const IMySqlSupportedFeatures &features) const;

  std::unique_ptr<TServObjHost> CreateHostObject() override;

  // --- scripts and server commands (MySQLMetaObjectDdl.cpp)
  TMyScriptOptions ScriptOptions() const { return FScriptOptions; }
  void SetScriptOptions(TMyScriptOptions value) { FScriptOptions = value; }
  // Answers for that server without connecting: generated scripts of a
  // model that is built in memory (a copy, a comparison) follow it.
  void SetOfflineServerInfo(const TMyServerInfo &info);
  // One FLUSH statement per member, in option order, run as one batch on
  // the database's session; nothing for an empty set. FLUSH TABLES WITH
  // READ LOCK would block every write on the server for as long as this
  // shared session lives, so it is left out: the answer is then the warning
  // to show (empty otherwise), and FlushTablesWithReadLock gives the lock on
  // a session of its own.
  QString Flush(TMyFlushObjects objects);
  // "FLUSH TABLES WITH READ LOCK;" on a new session of this registration;
  // the lock lasts until the object is released ("UNLOCK TABLES", then the
  // session is closed). With a time-out the FLUSH waits at most that many
  // seconds for statements that hold tables.
  std::unique_ptr<TMyGlobalReadLock> FlushTablesWithReadLock(int lockWaitTimeoutSeconds = 0);

  // Every dependency pair of the database's tables, views, procedures,
  // functions, events and UDFs: entry i of `objects` depends on entry i of
  // `dependsOn`; each entry carries its TMyDepObjType as its object.
  // Sub-objects (triggers, and with showSubObjects foreign keys) are named
  // "table.name"; names in other databases carry the database and "..".
  // The lists are refreshed first when they were never loaded.
  void GetAllDependencies(TStrings *objects, TStrings *dependsOn, bool showSubObjects);
  // The names the definitions of this database may refer to.
  TMyKnownNames KnownNames() const;

protected:
  void DoConnect() override;
  // The tunnel and the server's session are opened by the attempt, the
  // session's settings read at its end.
  std::shared_ptr<TMetaConnectAttempt> DoBeginConnect() override;
  void DoEndConnect(TMetaConnectAttempt *attempt) override;
  void DoDisconnect() override;
  TMetaReports *CreateReports() override;
  QString DoGetDefinition() const override;
  void SaveState() override;
  void RestoreState() override;

private:
  void EnsureDefinition() const;
  // The session parameters of a connect, the login asked when it must be.
  TMySessionParams AskConnectParams();
  QString FNamedPipe, FSSLCA, FSSLCert, FSSLKey;
  int FClientEncoding = 0;
  bool FCompress = false, FInteractive = false, FUseQuotes = true, FQuoteUserNames = true;
  bool FSecureAuth = true;
  bool FUseIStoRefreshMetadata = false, FSSL = false;
  int FConnectTimeout = 0;
  int FLockWaitTimeout = 0;
  // The stored URL and password of the tunnel script as last read.
  QString FStoredHttpProxy, FStoredHttpProxyPassword;
  void JoinStoredHttpProxy();
  int FPerformanceOptions = mpoReconnect;
  std::unique_ptr<TMySqlMetaSession> FSession;
  TMyServerInfo FServerInfo;
  TMySqlSupportedFeaturesPtr FSupportedFeatures;
  QList<TMyEngineInfo> FEngines;
  bool FEnginesLoaded = false;
  TMyCollations FCollations{this};
  TMyTables *FTables;
  TMyViews *FViews;
  TMyProcedures *FProcedures;
  TMyFunctions *FFunctions;
  TMyEvents *FEvents;
  TMyUDFs *FUDFs;
  mutable std::unique_ptr<TMyTriggerList> FTriggerList;
  mutable QString FDBCharacterSet, FDBCollation, FDBCreateText;
  mutable bool FDBDefinitionLoaded = false;
  mutable bool FDBReloadAfterChange = false;
  QString FSavedDBCharacterSet, FSavedDBCollation;
  TMyScriptOptions FScriptOptions = 0;
  unsigned FDefGlags = 0;
  int FTrimCommentsLength = 0;
  bool FForDBComparer = false;
  QString FSchemaName;
  TMySqlSupportedFeaturesPtr FScriptFeatures;

protected:
  void BuildScript(QStringList &statements) override;
  QString BuildDropSQL(const QString &objectName) override;
  void CommitSucceeded() override;
};

// The global read lock of FLUSH TABLES WITH READ LOCK, held on a session of
// its own; Release (or the destructor) runs "UNLOCK TABLES" and closes it.
class TMyGlobalReadLock {
public:
  explicit TMyGlobalReadLock(TMyDatabase *source, int lockWaitTimeoutSeconds = 0);
  ~TMyGlobalReadLock();
  TMyGlobalReadLock(const TMyGlobalReadLock &) = delete;
  TMyGlobalReadLock &operator=(const TMyGlobalReadLock &) = delete;
  bool Held() const { return FHeld; }
  // The server thread that holds the lock.
  unsigned long ThreadId() const;
  void Release();

private:
  std::unique_ptr<TMyDatabase> FSession;
  bool FHeld = false;
};

class TMyHost : public TServObjHost, public TMyTunnelAccess {
  Q_OBJECT
public:
  explicit TMyHost(TCollection *collection = nullptr);
  ~TMyHost() override;

  TMySqlMetaSession &Session() const { return *FSession; }
  const TMyServerInfo &ServerInfo() const { return FServerInfo; }
  TMySqlSupportedFeaturesPtr SupportedFeatures() const { return FSupportedFeatures; }
  bool IsClusterServer() const { return FServerInfo.ClusterServer; }
  bool GetIsClusterServer() const { return IsClusterServer(); }
  bool UseIStoRefreshMetadata() const { return FUseIS; }
  void SetUseIStoRefreshMetadata(bool v) { FUseIS = v; }
  QString NamedPipe() const { return FNamedPipe; }
  void SetNamedPipe(const QString &v) { FNamedPipe = v; }

  // --- tunnels (ISSHTunnel, IHttpTunnel)
  bool SSHEnabled() override { return DBConnectionType() == dbctSSH; }
  void SetSSHEnabled(bool v) override;
  bool HttpProxyEnable() override { return DBConnectionType() == dbctHTTP; }
  void SetHttpProxyEnable(bool v) override;
  bool UseSSL() const { return FSSL; }
  void SetUseSSL(bool v) { FSSL = v; }
  void SetSSLFiles(const QString &ca, const QString &cert, const QString &key) {
    FSSLCA = ca;
    FSSLCert = cert;
    FSSLKey = key;
  }
  void SetCompress(bool v) { FCompress = v; }
  void SetInteractive(bool v) { FInteractive = v; }
  // Secure authentication turns away passwords stored with the old hash;
  // it is off only for the connection that replaces such a password. Not
  // stored.
  bool SecureAuth() const { return FSecureAuth; }
  void SetSecureAuth(bool v) { FSecureAuth = v; }
  void SetConnectTimeout(int seconds) { FConnectTimeout = seconds; }

  void ExecQuery(const QString &sql);
  TMyRows ReadRows(const QString &sql);
  // As TMyDatabase::ExecBatch, on the host's session.
  void ExecBatch(const QString &sql) override;
  void PingServer();
  void SafeReconnect();
  // The accounts as (user, host) pairs; MariaDB roles are not among them.
  QList<QPair<QString, QString>> GetAccountNames();
  // The accounts and roles; loaded by Refresh.
  TMyUsers *Users();
  // The host's federated servers, NDB tablespaces and log-file groups
  // (empty lists on servers without them).
  TMyFederatedServers *Servers();
  TMyTablespaces *TableSpaces();
  TMyLogFileGroups *LogFileGroups();
  void GetFedServerNames(TStrings *list, bool refresh);
  void GetLFGNames(TStrings *list, bool refresh);
  void GetTableSpaceNames(TStrings *list, bool refresh);
  // The server accepts SSL connections (have_ssl); asked of the server while
  // connected unless set.
  bool SSLServer();
  void SetSSLServer(bool value) { FSSLServer = value; }
  // The server information without a connection, for scripts written for a
  // given server.
  void SetServerInfo(const TMyServerInfo &info);
  void AssignProperties(THost *source) override;

protected:
  void DoConnect() override;
  // The tunnel and the server's session are opened by the attempt, the
  // session's settings read at its end.
  std::shared_ptr<TMetaConnectAttempt> DoBeginConnect() override;
  void DoEndConnect(TMetaConnectAttempt *attempt) override;
  void DoDisconnect() override;
  QStringList DoGetDatabaseNames() override;

private:
  // The session parameters of a connect, the login asked when it must be.
  TMySessionParams AskConnectParams();
  std::unique_ptr<TMySqlMetaSession> FSession;
  TMyServerInfo FServerInfo;
  TMySqlSupportedFeaturesPtr FSupportedFeatures;
  bool FUseIS = false;
  QString FNamedPipe;
  std::unique_ptr<TMyUsers> FUsers;
  bool FSSL = false, FCompress = false, FInteractive = false;
  bool FSecureAuth = true;
  QString FSSLCA, FSSLCert, FSSLKey;
  int FConnectTimeout = 0;
  std::unique_ptr<TMyFederatedServers> FServers;
  std::unique_ptr<TMyTablespaces> FTableSpaces;
  std::unique_ptr<TMyLogFileGroups> FLogFileGroups;
  std::optional<bool> FSSLServer;
};

// Splits a connection text "user:password@host:port/database/table" (an
// optional "mysql://" in front; port "3306" when absent). The user part ends
// at the last "@" and the password starts after the first ":" of it, so a
// password may hold ":", "@" and "/"; every part is percent-decoded (an "@"
// or "/" in a database or table name must be written %40 or %2F). A host in
// brackets is an IPv6 address.
void ParseMySqlConnectionUrl(const QString &text, QString &user, QString &password, QString &table,
                             QString &database, QString &port, QString &host);
// The connection text of the parts, each percent-encoded so that
// ParseMySqlConnectionUrl gives them back unchanged.
QString BuildMySqlConnectionUrl(const QString &user, const QString &password, const QString &host,
                                const QString &port, const QString &database, const QString &table);

// The MySQL repository: its registered databases are TMyDatabase objects.
// Worker threads make their own (no owner) and add to it a copy of the
// window's database, which opens a session of its own.
class TMyRepository : public TMetaRepository {
  Q_OBJECT
public:
  explicit TMyRepository(QObject *owner = nullptr);
  ~TMyRepository() override;
  // A new registration with all settings of the source, tunnel and pass
  // phrase included; the login prompt is off when the source is connected
  // (its login is known). The copy is not connected.
  TMyDatabase *AddDatabaseCopy(TMyDatabase *source);
};

// Reads the server-info record on a connected session.
TMyServerInfo ReadMyServerInfo(TMySqlMetaSession &session);
