#pragma once

// The MySQL binding of the direct-access layer: connect with all options,
// TLS and character set; explicit transactions; statements and result sets
// (several from one call) with their column descriptions; the mapping of
// MySQL column types to dataset field types; and the reporting of every
// server conversation to the process-wide SQL monitor list.

#include "dataaccess/components/MySqlEscaping.h"
#include "dataaccess/components/ShortBytes.h"
#include "dataaccess/components/ZMappedBlocks.h"
#include "dataaccess/components/ZDirSql.h"
#include "dataaccess/direct/ZLibMySql.h"

#include "foundation/storage/Charsets.h"

#include <QByteArrayView>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class TZMonitorList;

// The one process-wide statement monitor list.
TZMonitorList *MonitorList();

class TDirMySqlConnect : public TDirConnect {
public:
  TDirMySqlConnect();
  ~TDirMySqlConnect() override;

  int ErrorCode() const { return FStatus == csOk ? -1 : FErrorCode; }
  unsigned ClientFlag() const { return FClientFlag; }
  void SetClientFlag(unsigned Value) { FClientFlag = Value; }
  const QString &HttpProxy() const { return FHttpProxy; }
  void SetHttpProxy(const QString &Value) { FHttpProxy = Value; }
  bool HttpProxyEnable() const { return FHttpProxyEnable; }
  void SetHttpProxyEnable(bool Value) { FHttpProxyEnable = Value; }
  bool HttpTransactions() const { return FHttpTransactions; }
  void SetHttpTransactions(bool Value) { FHttpTransactions = Value; }
  TMyCharsetType ClientCharset() const { return FClientCharset; }
  void SetClientCharset(TMyCharsetType Value) { FClientCharset = Value; }
  const QByteArray &SSLCA() const { return FSSLCA; }
  void SetSSLCA(const QByteArray &Value) { FSSLCA = Value; }
  const QByteArray &SSLKey() const { return FSSLKey; }
  void SetSSLKey(const QByteArray &Value) { FSSLKey = Value; }
  const QByteArray &SSLCert() const { return FSSLCert; }
  void SetSSLCert(const QByteArray &Value) { FSSLCert = Value; }
  bool UseSSL() const { return FUseSSL; }
  void SetUseSSL(bool Value) { FUseSSL = Value; }
  const QByteArray &SSLCipher() const { return FSSLCipher; }
  void SetSSLCipher(const QByteArray &Value) { FSSLCipher = Value; }
  // The local connection: on this platform the path of the server's Unix socket.
  const QByteArray &NamedPipe() const { return FNamedPipe; }
  void SetNamedPipe(const QByteArray &Value) { FNamedPipe = Value; }
  bool Reconnect() const { return FReconnect; }
  void SetReconnect(bool Value) { FReconnect = Value; }
  unsigned ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(unsigned Value) { FConnectTimeout = Value; }
  bool SecureAuth() const { return FSecureAuth; }
  void SetSecureAuth(bool Value) { FSecureAuth = Value; }
  // LOAD DATA LOCAL lets the server read any file of the user; sessions
  // allow it only when the operation that loads a file the user chose asks.
  bool AllowLocalInfile() const { return FAllowLocalInfile; }
  void SetAllowLocalInfile(bool Value) { FAllowLocalInfile = Value; }
  // With a name, the sessions send that one file only (its name as the
  // statement writes it) and refuse the server any other.
  const QByteArray &LocalInfileFile() const { return FLocalInfileFile; }
  void SetLocalInfileFile(const QByteArray &Value) { FLocalInfileFile = Value; }

  QString GetError() override;
  void Connect() override;
  void Disconnect() override;
  void CreateDatabase(const QByteArray &Params) override;
  void DropDatabase() override;
  QByteArray FromUnicode(const QString &Value) override;
  QString ToUnicode(const QByteArray &Value) override;

  // Whether text goes through the character set of ClientCharset (else the
  // system ANSI code page).
  bool UsesClientCharset() const;

private:
  friend bool ConnectMySqlSession(TDirMySqlConnect *, PMYSQL, const QByteArray &, QByteArray &,
                                  int &, unsigned long &, unsigned);
  QByteArray FError;
  int FErrorCode = -1;
  unsigned FClientFlag = 0;
  QString FHttpProxy;
  bool FHttpProxyEnable = false;
  bool FHttpTransactions = false;
  TMyCharsetType FClientCharset = myctUnknown;
  QByteArray FSSLCA, FSSLKey, FSSLCert;
  bool FUseSSL = false;
  QByteArray FSSLCipher;
  QByteArray FNamedPipe;
  bool FReconnect = false;
  unsigned FConnectTimeout = 0;
  bool FSecureAuth = true;
  bool FAllowLocalInfile = false;
  QByteArray FLocalInfileFile;
};

// A server session opened ahead of the transaction that will run it: the
// wait for the server (up to the connect timeout) may so be spent on
// another thread, while the one that owns the transaction goes on. It
// touches nothing but the connection's settings it is given. Handle is
// null when the open failed; Error and ErrorCode are then what the
// transaction reports. A session never taken is closed with this object.
struct TMySqlOpenedSession {
  TMySqlOpenedSession() = default;
  TMySqlOpenedSession(const TMySqlOpenedSession &) = delete;
  TMySqlOpenedSession &operator=(const TMySqlOpenedSession &) = delete;
  ~TMySqlOpenedSession();
  PMYSQL Handle = nullptr;
  unsigned long ThreadId = 0;
  QByteArray Error;
  int ErrorCode = 0;
  QByteArray SSLCipher;
};
// Opens a session with the connection's settings, as a transaction's Open
// does (with its CONNECT events for the monitor).
std::unique_ptr<TMySqlOpenedSession> OpenMySqlSession(TDirMySqlConnect *Connect);

class TDirMySqlTransact : public TDirTransact {
public:
  using TOnOpenLost = std::function<void()>;

  explicit TDirMySqlTransact(TDirMySqlConnect *AConnect);
  ~TDirMySqlTransact() override;

  PMYSQL Handle() const { return FHandle; }
  // The next Open takes this session (or its failure) instead of opening
  // one itself.
  void SetOpenedSession(std::unique_ptr<TMySqlOpenedSession> Opened);
  int ServerVersion() const { return FServerVersion; }
  bool ReopenQueryOnLost() const { return FReopenQueryOnLost; }
  void SetReopenQueryOnLost(bool Value) { FReopenQueryOnLost = Value; }
  unsigned long ThreadID() const { return FThreadID; }
  const QString &ThreadIDStr() const { return FThreadIDStr; }
  TOnOpenLost OnOpenLost;

  QString GetError() override;
  int GetErrorCode() override;
  void Open() override;
  void Close() override;
  void StartTransaction() override;
  void EndTransaction() override;
  void Commit() override;
  void Rollback() override;

  QString GetWarningMsg();
  TDirMySqlConnect *MySqlConnect() const;
  // How the session reads backslashes in string literals: its sql_mode is
  // read after connecting and again after every statement that may change
  // it, so that every literal the data layer writes is escaped for it.
  TMySqlEscapeMode EscapeMode() const { return FEscapeMode; }
  // Reads the session's sql_mode now (the session must have no result
  // being read); a statement that could not do so at once marks it stale
  // and the next free moment reads it.
  void ReadSqlMode();
  void SetSqlModeStale() { FSqlModeStale = true; }
  bool SqlModeStale() const { return FSqlModeStale; }
  // Runs one statement without result through MySqlQuery, with monitor events.
  bool ExecuteControl(const QString &Sql);

private:
  // Ends the transaction with Sql (COMMIT or ROLLBACK) and starts the next.
  void EndAndBegin(const QString &Sql);
  void CloseHandle();

  PMYSQL FHandle = nullptr;
  std::unique_ptr<TMySqlOpenedSession> FOpened;
  QByteArray FError;
  int FErrorCode = 0;
  int FServerVersion = 0;
  bool FReopenQueryOnLost = false;
  unsigned long FThreadID = 0;
  QString FThreadIDStr = QStringLiteral("0");
  TMySqlEscapeMode FEscapeMode = emBackslashEscapes;
  bool FSqlModeStale = false;
};

// A statement and its result. A stored result (StoreResult) is read whole
// at opening into blocks of the query's own (a third smaller than the
// client library's stored form), with the count of rows known and every
// row reachable; a streamed one comes row by row from the library.
// No class derives from it: the calls a reader makes for every value
// (through a pointer to this class) and the query's own calls go straight
// to its functions.
class TDirMySqlQuery final : public TDirQuery {
public:
  explicit TDirMySqlQuery(TDirMySqlConnect *AConnect = nullptr,
                          TDirMySqlTransact *ATransact = nullptr);
  ~TDirMySqlQuery() override;

  PMYSQL_RES Handle() const { return FHandle; }
  bool StoreResult() const { return FStoreResult; }
  void SetStoreResult(bool Value) { FStoreResult = Value; }
  // For a reader that only goes forward (a dataset copying rows): the rows
  // of a stored result behind the current one are given back as it moves
  // on, so that they are not held twice. Going back finds no row then.
  bool ReleasePassedRows() const { return FReleasePassedRows; }
  void SetReleasePassedRows(bool Value) { FReleasePassedRows = Value; }
  // Where the huge pages of the rows given back so go, for a reader that
  // fills a store of its own with them (nullptr: back to the system).
  void SetPageTaker(ZMappedBlocks::TPageTaker *Taker) { FPageTaker = Taker; }
  // For a reader that copies every row of a stored result into a store of
  // its own at once (a dataset opening): the rows of the first result stay
  // with the client library at opening, only its columns are known, and
  // ReadStoredRows hands each row on straight from the library, without a
  // copy of the query's own first. A move or a value asked for before that
  // takes the rows into the query's store as without this setting.
  bool DeferStoredRows() const { return FDeferStoredRows; }
  void SetDeferStoredRows(bool Value) { FDeferStoredRows = Value; }
  // The open result's rows wait for ReadStoredRows.
  bool RowsDeferred() const { return FRowsDeferred; }
  // Reads the waiting rows: Row is called for each with it as the current
  // row (Field, FieldView and the others read it). Afterwards the query is
  // past its last row, the count of rows is known and the further results
  // are queued as at opening. False when the reading failed: the error is
  // the session's, the rows before it were handed on.
  bool ReadStoredRows(const std::function<void()> &Row);
  const QString &DelayedError() const { return FDelayedError; }
  // The next queued result set of the same call; the caller owns it.
  TDirMySqlQuery *NextResult();
  int NextResultCount() const { return FNextResults.size(); }
  int FieldFlags(int FieldNum);
  QByteArray FromUnicode(const QString &Value);
  QString ToUnicode(const QByteArray &Value);

  bool GetBof() override;
  // Inline where it is called on this class (a dataset's fetch asks before
  // every row).
  bool GetEof() override {
    TakeDeferredRows();
    return FStoreResult ? FEof : !FRow && !FPackedRow;
  }
  QString GetError() override;
  qint64 Execute() override;
  void Open() override;
  void Close() override;
  void ShowDatabases(const QString &DatabaseName) override;
  void ShowTables(const QString &TableName) override;
  void ShowColumns(const TZTableInfo *Table, const QString &ColumnName) override;
  void ShowIndexes(const TZTableInfo *Table) override;
  void First() override;
  void Last() override;
  void Prev() override;
  void Next() override;
  void Go(int Num) override;
  int FieldCount() override;
  qint64 RecordCount() override;
  QString FieldName(int FieldNum) override;
  int FieldSize(int FieldNum) override;
  int FieldMaxSize(int FieldNum) override;
  int FieldPrecision(int FieldNum) override;
  int FieldDecimals(int FieldNum) override;
  int FieldType(int FieldNum) override;
  TFieldType FieldDataType(int FieldNum) override;
  bool FieldIsNull(int FieldNum) override;
  QString Field(int FieldNum) override;
  QByteArray FieldBytes(int FieldNum) override;
  QByteArray FieldPlain(int FieldNum) override;
  // The value's bytes in the row itself (valid until the next move); empty
  // for NULL.
  QByteArrayView FieldView(int FieldNum);
  // The value as UTF-8: the row's own bytes where they are that already
  // (plain ASCII, or valid UTF-8 of a UTF-8 session), else its text
  // converted into Scratch.
  QByteArrayView FieldUtf8(int FieldNum, QByteArray &Scratch);
  // For a reader walking the rows it was given, reading all of a row's
  // values in one go: the current row's values (nullptr for NULL; valid
  // until the next move) and their lengths (nullptr where the row tells
  // none: each value ends with a NUL); false where there is no row.
  bool CurrentRow(const char *const *&Values, const unsigned long *&Lengths) {
    TakeRow();
    Values = FRow;
    Lengths = FFieldLengths;
    return FRow != nullptr;
  }
  // The same for a row of the query's own store as it is kept there, read
  // without making the arrays of CurrentRow: the length of each value
  // (StoredNullLength for NULL), and the values one after the other from
  // Values, each with a NUL after it. False where the current row is not
  // kept so (CurrentRow reads it then).
  static constexpr uint32_t StoredNullLength = 0xFFFFFFFF;
  bool CurrentStoredRow(const uint32_t *&Lengths, const char *&Values) const {
    Lengths = FPackedRow;
    Values = FPackedValues;
    return FPackedRow != nullptr;
  }
  // Value as UTF-8, as FieldUtf8 gives it; Ascii tells whether it is plain
  // ASCII (asked for every text a dataset stores: the test is here, the
  // conversion in ConvertedUtf8Of).
  QByteArrayView Utf8Of(int FieldNum, QByteArrayView Value, QByteArray &Scratch, bool &Ascii) {
    Ascii = IsPlainAsciiBytes(Value.data(), Value.size());
    return Ascii ? Value : ConvertedUtf8Of(FieldNum, Value, Scratch);
  }
  QByteArrayView Utf8Of(int FieldNum, QByteArrayView Value, QByteArray &Scratch) {
    bool ascii;
    return Utf8Of(FieldNum, Value, Scratch, ascii);
  }
  const char *FieldBuffer(int FieldNum) override;
  QString StringToSql(const QString &Value) override;
  // The escaping of the session the query runs on.
  TMySqlEscapeMode EscapeMode() const;

private:
  class TRowStore;
  TDirMySqlQuery(TDirMySqlConnect *AConnect, TDirMySqlTransact *ATransact, PMYSQL_RES AHandle,
                 std::unique_ptr<TRowStore> Rows);
  // Reads every row of a streamed result into a store; nullptr (with the
  // error on the session) when the reading failed.
  static std::unique_ptr<TRowStore> ReadRows(PMYSQL Session, PMYSQL_RES Result);
  // Keeps a result read at opening (the first one here, the others queued);
  // false when reading its rows failed.
  bool TakeResult(PMYSQL_RES Result);
  // The results after the first one of a stored read; ReadFailed when the
  // first failed already.
  void TakeFurtherResults(bool ReadFailed);
  // The rows waiting for ReadStoredRows, taken into the query's store
  // (asked for every value read: the test is here, the work in TakeWaitingRows).
  void TakeDeferredRows() {
    if (FRowsDeferred)
      TakeWaitingRows();
  }
  void TakeWaitingRows();
  // A move to a stored row only finds it: its values are pointed at when
  // one is read (asked for every value read: the test is here, the work
  // in UnpackRow).
  void TakeRow() {
    TakeDeferredRows();
    if (FPackedRow)
      UnpackRow();
  }
  void UnpackRow();
  // Utf8Of for a value that is not plain ASCII.
  QByteArrayView ConvertedUtf8Of(int FieldNum, QByteArrayView Value, QByteArray &Scratch);
  TDirMySqlTransact *MyTransact() const;
  PMYSQL SessionHandle() const;
  bool SessionReady() const;
  bool SessionTextIsUtf8() const;
  void OpenOnce();
  void FetchRow();
  void SeekAndFetch();
  PMYSQL_FIELD FieldAt(int FieldNum);
  void DrainPendingResults();
  void Report(const QString &Sql, const QString &Result, bool Started, int ExecTime, int FetchTime);

  PMYSQL_RES FHandle = nullptr;
  std::unique_ptr<TRowStore> FRows; // the rows of a stored result
  std::vector<char *> FRowValues;   // the current stored row as the library gives rows
  std::vector<unsigned long> FRowLengths;
  PMYSQL_RES FCachedHandle = nullptr; // the result FFieldCount and FRowCount belong to
  int FFieldCount = 0;
  qint64 FRowCount = -1;
  bool FStoreResult = true;
  bool FReleasePassedRows = false;
  ZMappedBlocks::TPageTaker *FPageTaker = nullptr;
  bool FDeferStoredRows = false;
  bool FRowsDeferred = false;
  bool FTextIsUtf8 = false;
  bool FStreamEnded = false;
  bool FPendingResults = false; // a streamed result may have further results behind it
  MYSQL_ROW FRow = nullptr;
  // The current row of the store, not yet in FRowValues (FRow is nullptr
  // then): its lengths, and its first value.
  const uint32_t *FPackedRow = nullptr;
  const char *FPackedValues = nullptr;
  QList<TDirMySqlQuery *> FNextResults;
  unsigned long *FFieldLengths = nullptr;
  QString FDelayedError;
};

bool ConnectMySqlSession(TDirMySqlConnect *Connect, PMYSQL Handle, const QByteArray &Database,
                         QByteArray &ErrorText, int &ErrorCode, unsigned long &ThreadId,
                         unsigned ClientFlag);
int ParseServerVersion(const QString &Text);
bool MySqlIdentQuotingSupported(PMYSQL Handle);
// Every name goes in backquotes with inner backquotes doubled.
QString MySqlQuoteIdent(PMYSQL Handle, const QString &Name);
QString RemoveTrailingSemicolons(const QString &Text);
TFieldType MySqlFieldDataType(int TypeCode, unsigned Flags, int ServerVersion);
TFieldType MySqlTypeToFieldType(const QString &TypeText, bool AlternativeView, int &Size,
                                int &Precision, int &Decimals, int &ExtraInfo);
int MySqlEnumMaxLength(const QString &Text);
// A statement that only reads, so that sending it again after a lost
// connection cannot do anything twice.
bool IsReadOnlyStatement(const QString &Sql);

// The TLS cipher list offered when TLS is asked for without key, certificate and CA.
extern const char *const MySqlDefaultCipherList;
