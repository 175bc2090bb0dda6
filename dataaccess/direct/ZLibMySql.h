#pragma once

// The only place where the program talks to the MySQL C client library.
// The library is loaded by name on the first library session and bound by
// name; every wrapper accepts a handle of the library or a tunnel handle and
// routes the call accordingly, so that the direct layer never needs to know
// whether a session runs over a socket or through a tunnel.
//
// Tunnel handles are blocks made here around a TZMyTunnelConnection or a
// TZMyTunnelResult; a process-wide registry of the blocks tells them from
// library handles, so no library structure is ever read to find out.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mysql.h>

#include <cstdint>
#include <functional>

class QThread;

using PMYSQL = MYSQL *;
using PMYSQL_RES = MYSQL_RES *;
using PMYSQL_ROW = MYSQL_ROW;
using PMYSQL_FIELD = MYSQL_FIELD *;

// Option numbers of mysql_options (the same in every accepted library).
enum : int {
  MYSQL_OPT_CONNECT_TIMEOUT_ = 0,
  MYSQL_OPT_COMPRESS_ = 1,
  MYSQL_OPT_NAMED_PIPE_ = 2,
  MYSQL_SET_CHARSET_NAME_ = 7,
  MYSQL_OPT_LOCAL_INFILE_ = 8,
  MYSQL_SECURE_AUTH_ = 18,
  MYSQL_OPT_RECONNECT_ = 20,
  MYSQL_OPT_SSL_VERIFY_SERVER_CERT_ = 21
};

// One result of a tunnel session. The tunnel implementation owns the rows,
// lengths and field descriptions it hands out until the result is freed.
class TZMyTunnelResult {
public:
  virtual ~TZMyTunnelResult();
  virtual MYSQL_ROW Fetch() = 0;        // next row, nullptr at the end
  virtual unsigned long *Lengths() = 0; // lengths of the last fetched row
  virtual unsigned FieldCount() const = 0;
  virtual uint64_t RowCount() const = 0;
  virtual MYSQL_FIELD *Field(unsigned Index) = 0; // nullptr past the last column
  virtual void Seek(uint64_t Row) = 0;            // the next row to fetch
};

// One tunnel session (the HTTP tunnel implements it).
class TZMyTunnelConnection {
public:
  virtual ~TZMyTunnelConnection();
  virtual void SetClientCharsetName(const QByteArray &Name) = 0;
  virtual bool Connect(const QByteArray &Host, const QByteArray &Port, const QByteArray &User,
                       const QByteArray &Passwd, const QByteArray &Db) = 0;
  virtual bool Execute(const QByteArray &Sql) = 0;
  // The items of the last reply (item 1 is the affected-row count).
  virtual int ReplyItemCount() const = 0;
  virtual QByteArray ReplyItem(int Index) const = 0;
  // A result built from the last reply; called only when it holds more than 2 items.
  virtual TZMyTunnelResult *CreateResult() = 0;
  virtual int LastErrorCode() const = 0;
  virtual QByteArray LastError() const = 0;
  virtual QByteArray ServerInfo() const = 0;
  virtual QByteArray HostInfo() const = 0;
  virtual QByteArray ClientInfo() const = 0;
  virtual unsigned ProtoInfo() const = 0;
  virtual void SetSupportTransactions(bool Value) = 0;
  virtual void CancelQuery() = 0;
  // MYSQL_OPT_CONNECT_TIMEOUT of the session, in seconds (0: the tunnel's default).
  virtual void SetConnectTimeout(unsigned Seconds) { (void)Seconds; }
};

// Creates the tunnel session of a tunnel URL; installed by the tunnel code.
using TZMyTunnelFactory = std::function<TZMyTunnelConnection *(const QString &Url)>;
void SetMySqlTunnelFactory(TZMyTunnelFactory Factory);

// The tunnel object of a handle, nullptr for a library handle.
TZMyTunnelConnection *HttpConnectionOf(const void *Handle);
TZMyTunnelResult *HttpResultOf(const void *Handle);
bool IsTunnelHandle(const void *Handle);

// ---- binding and version ------------------------------------------------------

// The file names tried in turn; a name set explicitly is the only one tried.
QStringList MySqlClientLibraryNames();
void SetMySqlClientLibraryName(const QString &Name); // empty: the default names again
void LoadMySqlClientLibrary();
void UnloadMySqlClientLibrary();
void CheckMySqlLibraryVersion();
bool MySqlClientLibraryLoaded();
QString MySqlClientLibraryPath(); // full path of the bound module
// Whether the client library version (mysql_get_client_version) is one this
// program works with: Connector/C 3.x or a MySQL client from 5.7 on.
bool IsAcceptedMySqlClientVersion(unsigned long Version);
unsigned long MySqlGetClientVersion();

// ---- wrappers -------------------------------------------------------------------

PMYSQL MySqlInit(const QString &Http);
void MySqlClose(PMYSQL Handle);
// LOAD DATA LOCAL on this handle sends only the file of that name (as the
// statement names it): a server asking for any other client file is
// refused. False when the handle or the library cannot serve local files.
bool MySqlServeLocalInfile(PMYSQL Handle, const QByteArray &FileName);
int MySqlOptions(PMYSQL Handle, int Option, const void *Arg);
PMYSQL MySqlRealConnect(PMYSQL Handle, const char *Host, const char *User, const char *Passwd,
                        const char *Db, unsigned Port, const char *UnixSocket,
                        unsigned long ClientFlag);
int MySqlQuery(PMYSQL Handle, const char *Sql);
int MySqlRealQuery(PMYSQL Handle, const char *Sql, unsigned long Length);
PMYSQL_RES MySqlStoreResult(PMYSQL Handle);
PMYSQL_RES MySqlUseResult(PMYSQL Handle);
int MySqlNextResult(PMYSQL Handle);
void MySqlFreeResult(PMYSQL_RES Result);
MYSQL_ROW MySqlFetchRow(PMYSQL_RES Result);
unsigned long *MySqlFetchLengths(PMYSQL_RES Result);
// The client library's own readers of a result's rows, for a loop over all
// of them: asked for once, they spare each row the question whose result it
// is. False (none given) for a tunnel's result, which MySqlFetchRow and
// MySqlFetchLengths read.
struct TMySqlRowReaders {
  MYSQL_ROW (*FetchRow)(MYSQL_RES *) = nullptr;
  unsigned long *(*FetchLengths)(MYSQL_RES *) = nullptr;
};
bool MySqlLibraryRowReaders(PMYSQL_RES Result, TMySqlRowReaders &Readers);
unsigned MySqlFieldSeek(PMYSQL_RES Result, unsigned Offset);
PMYSQL_FIELD MySqlFetchField(PMYSQL_RES Result);
void MySqlDataSeek(PMYSQL_RES Result, uint64_t Offset);
unsigned MySqlNumFields(PMYSQL_RES Result);
uint64_t MySqlNumRows(PMYSQL_RES Result);
uint64_t MySqlAffectedRows(PMYSQL Handle);
int MySqlErrno(PMYSQL Handle);
QByteArray MySqlError(PMYSQL Handle);
QByteArray MySqlSqlState(PMYSQL Handle);
unsigned long MySqlThreadId(PMYSQL Handle);
unsigned MySqlWarningCount(PMYSQL Handle);
int MySqlPing(PMYSQL Handle);
QByteArray MySqlGetServerInfo(PMYSQL Handle);
QByteArray MySqlGetHostInfo(PMYSQL Handle);
QByteArray MySqlGetClientInfo(PMYSQL Handle);
unsigned MySqlGetProtoInfo(PMYSQL Handle);
int MySqlSslSet(PMYSQL Handle, const char *Key, const char *Cert, const char *Ca,
                const char *CaPath, const char *Cipher);
QByteArray MySqlGetSslCipher(PMYSQL Handle);
QByteArray MySqlStat(PMYSQL Handle);
int MySqlKill(PMYSQL Handle, unsigned long Pid);
int MySqlShutdown(PMYSQL Handle);
void MySqlSetTunnelTransactions(PMYSQL Handle, bool Value);
bool MySqlCancelQuery(PMYSQL Handle);
// Ends a library session's connection at once, from any thread: a thread
// that waits on it (a statement, its rows) gets the lost-connection error,
// and the session serves nothing more until it is closed. The server learns
// of it as of any client gone. False for a tunnel's handle, or when the
// library offers no way to do it.
bool MySqlAbortSession(PMYSQL Handle);

// ---- sessions lent to one thread ------------------------------------------------
// A session that serves many users on the main thread (a database's shared
// connection) may be lent to one other thread for a statement. Meanwhile
// every call from any other thread that would talk to the server (a
// statement, its results, stat, kill, shutdown) is refused with
// MySqlSessionBusyCode, and MySqlErrno, MySqlError and MySqlSqlState of that
// thread say so; a ping answers that the session is alive; a close waits for
// the loan to end. So two threads never talk on one session at once.
constexpr int MySqlSessionBusyCode = 2014; // the client's "out of sync" number
QByteArray MySqlSessionBusyText();
// Handle is lent to another thread than the caller's.
bool MySqlSessionLentElsewhere(PMYSQL Handle);

class TMySqlSessionLoan {
public:
  // Lends Handle to Thread, which need not run yet.
  TMySqlSessionLoan(PMYSQL Handle, const QThread *Thread);
  ~TMySqlSessionLoan() { End(); }
  TMySqlSessionLoan(const TMySqlSessionLoan &) = delete;
  TMySqlSessionLoan &operator=(const TMySqlSessionLoan &) = delete;
  // Gives the session back (from any thread); later calls do nothing.
  void End();

private:
  PMYSQL FHandle;
};
