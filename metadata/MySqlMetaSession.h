#pragma once

// The server session of a MySQL model object (a registered database or a
// host): it owns the data-access connection and transaction components and
// is the one place where the model reads rows. The model's own headers do
// not include the data-access headers, so that the two layers' type names
// stay apart.

#include "dataaccess/components/ZConnect.h"
#include "foundation/storage/Charsets.h"
#include "platform/rtl/SysUtils.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDirMySqlQuery;
struct TMySqlOpenedSession;
class TZMySqlDatabase;
class TZMySqlTransact;

// The rows of one statement, every value as text (NULL as a null QString).
struct TMyRows {
  QStringList Columns;
  QList<QStringList> Rows;
  int ColumnIndex(const QString &name) const; // case-insensitive; -1 when absent
  QString Value(int row, const QString &column) const;
  int Count() const { return Rows.size(); }
};

// The server's error number of a data-access error; -1 for other errors.
int MyServerErrorCode(const Exception &error);
// The account may not see these objects (1044, 1142, 1227 and their kin).
bool IsMyAccessDeniedError(const Exception &error);

// One statement of a batch failed. The error number and the server's text
// are those of that statement; the statements before it ran. The message
// names the statement by its number only (a batch of one statement: the
// server's text alone), since a statement may carry a password; Statement()
// gives the text to whoever shows it on purpose.
class EMyBatchError : public EZDatabaseError {
public:
  EMyBatchError(const QString &serverMessage, int errorCode, int statementNumber,
                const QString &statement, int statementCount);
  // The server's own text.
  QString ServerMessage() const { return FServerMessage; }
  // 1-based number of the failed statement in the batch.
  int StatementNumber() const { return FStatementNumber; }
  QString Statement() const { return FStatement; }
  // Statements in the batch; those before StatementNumber() ran.
  int StatementCount() const { return FStatementCount; }
  // What ran before the failed statement was put right afterwards: the
  // object the batch dropped (`what`, such as "trigger `t`") was made again
  // as it was, and the message says so instead of "the statements before it
  // were executed".
  void SetObjectRestored(const QString &what);

private:
  QString FServerMessage, FStatement;
  int FStatementNumber, FStatementCount;
};

// The statements of a script as the server reads them: split at the
// statement terminator outside quotes, comments and stored-program bodies,
// following DELIMITER lines (which are not sent), never at a bare line break.
// Empty statements are left out.
QStringList SplitMyBatch(const QString &script);

// What a statement does to the state of its session, as far as a silent
// reconnect would lose it.
enum TMySessionEffect {
  mseNone = 0,
  mseLocksTables = 0x01,       // LOCK TABLES, FLUSH TABLES ... WITH READ LOCK
  mseUnlocksTables = 0x02,     // UNLOCK TABLES
  mseTemporaryTable = 0x04,    // CREATE TEMPORARY TABLE
  mseImplicitCommit = 0x08,    // DDL and the like end the open transaction
  mseEndsTransaction = 0x10,   // COMMIT, ROLLBACK
  mseSessionSetting = 0x20,    // SET of session variables (sql_mode, names, ...)
  mseDebuggerState = 0x40,     // the routine debugger's "@vantixdbg_" variables
  mseStartsTransaction = 0x80, // BEGIN, START TRANSACTION
  mseAutoCommitOff = 0x100,    // SET autocommit = 0: the server keeps changes open
  mseAutoCommitOn = 0x200      // SET autocommit = 1
};
unsigned MySessionStatementEffects(const QString &sql);

struct TMySessionParams {
  QString Host = QStringLiteral("localhost");
  QString Port = QStringLiteral("3306");
  QString Login, Password, Database;
  QString NamedPipe; // the server's local socket
  TMyCharsetType ClientCharset = myctUtf8mb4;
  bool UseSSL = false;
  QString SSLCA, SSLCert, SSLKey;
  bool Compress = false;
  bool Interactive = false;
  unsigned ConnectTimeout = 0;
  // Off lets a password stored with the old hash log in.
  bool SecureAuth = true;
  // The session may reopen a lost connection by itself (only while nothing
  // that lives in the session would be lost). The client library never
  // reconnects on its own.
  bool Reconnect = true;
  bool AutoCommit = true;
  // The HTTP tunnel script's URL; empty for a direct connection.
  QString HttpTunnelUrl;
};

class TMySqlMetaSession {
public:
  TMySqlMetaSession();
  ~TMySqlMetaSession();
  TMySqlMetaSession(const TMySqlMetaSession &) = delete;
  TMySqlMetaSession &operator=(const TMySqlMetaSession &) = delete;

  // Opens the connection and its transaction with the parameters; the
  // data-access error is raised on failure and nothing stays open. With a
  // session opened ahead (OpenAhead with the same parameters) that one is
  // taken, or its failure raised, instead of waiting for the server here.
  void Connect(const TMySessionParams &params);
  void Connect(const TMySessionParams &params, std::unique_ptr<TMySqlOpenedSession> opened);
  // Opens the server's session of the parameters without touching any
  // session object: it may run on another thread while the session's own
  // goes on. A failure is kept in the answer, for Connect to raise.
  static std::unique_ptr<TMySqlOpenedSession> OpenAhead(const TMySessionParams &params);
  void Disconnect();
  bool Connected() const;

  TZMySqlDatabase *Connection() const { return FConnection.get(); }
  TZMySqlTransact *Transaction() const { return FTransaction.get(); }

  // Runs one statement without rows; returns the rows affected. A session
  // idle for most of the server's wait timeout is pinged first and, when
  // lost, reopened if that loses nothing (see CanReconnectSilently);
  // otherwise the lost-connection error is raised.
  qint64 Exec(const QString &sql);
  // Runs the statements of the script one by one (SplitMyBatch); stops at
  // the first failing one with EMyBatchError. Returns the statements run.
  int ExecBatch(const QString &script);
  // Runs a statement and reads all its rows. Rows are read here only, so
  // that the reading can move onto the dataset component in one place. A
  // read that finds the connection lost is sent again on a reopened session
  // when that loses nothing.
  TMyRows ReadRows(const QString &sql);
  // Raises the data-access error (with the client's error number) when the
  // connection is lost; does nothing over the HTTP tunnel, which keeps no
  // session between requests.
  void Ping();
  // Reopens the session after its connection was lost: raises the
  // lost-connection error instead when a transaction with changes, table
  // locks, temporary tables or debugger state were open on it; a session
  // that still answers is left alone.
  void SafeReconnect();
  bool AutoCommit() const;
  bool Reconnect() const;
  bool IsHttpTunnel() const { return !FParams.HttpTunnelUrl.isEmpty(); }
  // The connection was found lost and is not reopened yet.
  bool Lost() const { return FLost; }
  // The server thread of the session; taken anew with every reconnect.
  unsigned long ThreadId() const;

  // Nothing open on the session that a new session would lose.
  bool CanReconnectSilently() const;
  bool HasOpenTransaction() const;
  bool TablesLocked() const { return FTablesLocked; }
  bool HasTemporaryTables() const { return FTemporaryTables; }
  // Callers that keep state in the session (the routine debugger) hold it,
  // so that the session is never silently replaced under them.
  void HoldSessionState() { ++FStateHolds; }
  void ReleaseSessionState() {
    if (FStateHolds > 0)
      --FStateHolds;
  }

  // The server's wait timeout (seconds): a session idle for 90 % of it is
  // pinged before the next statement.
  void SetWaitTimeout(int seconds) { FWaitTimeout = seconds; }
  // A session idle for longer than this (milliseconds) is pinged before the
  // next statement; right after a statement the session is taken as alive.
  void SetPingIdleMs(int ms) { FPingIdleMs = qMax(0, ms); }
  // The lock-wait timeout of the session (seconds, 0: the server's); kept
  // over reconnects.
  void SetLockWaitTimeout(int seconds);
  int LockWaitTimeout() const { return FLockWaitTimeout; }
  // The session settings put back after a reconnect, as last read.
  QString SqlMode() const { return FSqlMode; }
  QString NamesCharset() const { return FNamesCharset; }
  QString NamesCollation() const { return FNamesCollation; }
  // The character set texts go in to a session of the registration that
  // reads them in the set of that name (its character_set_client):
  // myctUnknown for a set the program cannot write.
  TMyCharsetType CharsetForNames(const QString &names) const;
  // After a statement run on a session of the registration other than
  // through Exec (a data window's own session, or this one's lent to it),
  // which may have been a SET NAMES: texts go to that session in the set it
  // now reads them in.
  void FollowNamesCharsetOf(TZMySqlTransact &transact);
  // Reconnects done by the session itself.
  int ReconnectCount() const { return FReconnectCount; }
  // Called before a reconnect, e.g. to restart the SSH tunnel the session
  // goes through; it may change host and port of the parameters.
  std::function<void(TMySessionParams &params)> OnBeforeReconnect;
  // Runs a statement that changes no data (KILL, SET, SHUTDOWN) outside the
  // transaction's bookkeeping.
  void ExecControl(const QString &sql);

private:
  void OpenSession(std::unique_ptr<TMySqlOpenedSession> opened);
  void ReadSessionSettings();
  void RestoreSessionSettings();
  // Texts go to the server in the character set the session reads them in:
  // a SET NAMES sent through the session changes it, and one back to the
  // set it was opened with brings back the registration's.
  void FollowNamesCharset();
  void EnsureAlive();
  void ReconnectNow();
  void AfterStatement(unsigned effects, bool readOnly);
  TMyRows ReadRowsOnce(const QString &sql);
  // Raises the server's error of a direct statement that did not succeed
  // (closing it first), marking the session lost when the error says so.
  void RaiseIfFailed(TDirMySqlQuery &query);
  [[noreturn]] void RaiseLost(const QString &message, int code);
  static bool IsLostConnectionCode(int code);

  std::unique_ptr<TZMySqlDatabase> FConnection;
  std::unique_ptr<TZMySqlTransact> FTransaction;
  TMySessionParams FParams;
  QElapsedTimer FLastUse;
  int FWaitTimeout = 0;
  int FPingIdleMs = 250;
  int FLockWaitTimeout = 0;
  bool FLost = false;
  bool FTablesLocked = false;
  bool FTemporaryTables = false;
  bool FDebuggerState = false;
  bool FExplicitTransaction = false; // BEGIN sent through Exec
  bool FServerAutoCommitOff = false; // SET autocommit = 0 sent through Exec
  bool FChangedSinceCommit = false;  // a changing statement since the last commit
  int FStateHolds = 0;
  int FSessionLockWait = 0;
  int FReconnectCount = 0;
  QString FSqlMode, FNamesCharset, FNamesCollation;
  QString FOpeningNamesCharset; // as read when the session was first opened
};
