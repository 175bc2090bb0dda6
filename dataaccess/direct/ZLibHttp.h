#pragma once

// Client side of the HTTP tunnel: every statement becomes one HTTP POST to a
// tunnel script on a web server that can reach the MySQL server; the script
// answers with a length-prefixed list of byte items. There is no server
// session between requests, so transactions are emulated by resending the
// open transaction's statements with every request.
//
// TZMyHttpConnection and TZMyHttpResult are the MySQL flavour that the client
// library wrappers route a tunnel handle to; a session whose HTTP switch is on
// therefore never needs the client library.

#include "dataaccess/direct/ZLibMySql.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

using TByteItems = QList<QByteArray>;

// Transport failure or an HTTP status of 300 and above; HttpError is the
// transport's error code or the status code.
class TZHttpException : public Exception {
public:
  TZHttpException(const QString &msg, int httpErr);
  int HttpError() const { return FHttpError; }

private:
  int FHttpError;
};

using TZHttpProgress = std::function<void(int position, int total)>;

// Value escaping of the request form: bytes 0-31 and "%&+=" as %XX, a space
// as "+", every other byte unchanged.
QByteArray HttpFormEscape(const QByteArray &value);

// The request body for the fields in their fixed order.
QByteArray BuildHttpTunnelForm(const QByteArray &serverType, const QByteArray &host,
                               const QByteArray &port, const QByteArray &user,
                               const QByteArray &password, const QByteArray &database,
                               const QByteArray &charset, bool commit, const TByteItems &queries);

// The items of a reply body after its "OK:" (one length byte, or 255 and a
// 4-byte little-endian length; an item running past the end takes what is
// there; a 255 marker without 4 bytes after it ends the list).
TByteItems ParseHttpReplyItems(const QByteArray &data);

// Checks a reply: returns the bytes after "OK:"; raises Exception for "err:"
// (errNo set from "<number>#" when given) and for anything else.
QByteArray CheckHttpTunnelReply(const QByteArray &reply, int &errNo);

// One HTTP exchange (GET without body or POST of the form); raises
// TZHttpException for transport failures and for statuses of 300 and above.
void HttpTunnelRequest(const QString &url, const QByteArray *data, bool get, QByteArray &reply,
                       const std::atomic<bool> *cancel, const TZHttpProgress &progress);

// Time limits of one exchange in seconds (0: none): reaching the web server,
// and the whole exchange with its answer.
struct TZHttpTimeouts {
  long ConnectSeconds = 0;
  long AnswerSeconds = 0;
};

// The limit a tunnel session's connect request and every connection to the
// web server keep when the registration sets no connect timeout.
constexpr unsigned DefaultHttpConnectTimeoutSeconds = 30;

// Builds the form, posts it, checks and strips the reply. nonTransactional
// (may be null) tells whether the script reported changes to tables that its
// rollback could not take back.
void BuildHttpTunnelRequest(const QString &url, const QByteArray &serverType,
                            const QByteArray &host, const QByteArray &port, const QByteArray &user,
                            const QByteArray &password, const QByteArray &database,
                            const QByteArray &charset, bool commit, const TByteItems &queries,
                            const std::atomic<bool> *cancel, QByteArray &reply, int &errNo,
                            bool *nonTransactional = nullptr,
                            const TZHttpTimeouts &timeouts = TZHttpTimeouts());

// A GET of the URL; the reply bytes as received. Errors reach the caller.
void HttpGetUrl(const QString &url, const std::atomic<bool> *cancel, QByteArray &reply,
                const TZHttpProgress &progress);

// Whether a statement ends the server's transaction implicitly (DDL, account
// and lock statements and the like). Such a statement inside an emulated
// transaction is sent once, together with the queue and the commit.
bool HttpStatementCommitsImplicitly(const QByteArray &statement);

class TZHttpConnection {
public:
  explicit TZHttpConnection(const QString &Http);
  virtual ~TZHttpConnection();

  // The object exists and carries its magic number.
  static bool Valid(const TZHttpConnection *Conn) { return Conn && Conn->FMagic == 123456789; }

  virtual void SetError(const QString &Msg) = 0;
  virtual QByteArray GetServerType() = 0;
  virtual bool Connect(const QByteArray &Host, const QByteArray &Port, const QByteArray &User,
                       const QByteArray &Password, const QByteArray &Database);

  bool Execute(const QByteArray &Query);
  QByteArray GetStr(int idx) const;
  int GetInt(int idx) const;
  void CancelQuery() { FCancel.store(true); }
  // The connect timeout in seconds (0: the default above). It bounds the
  // connect request as a whole, so that a web server that takes the
  // connection and never answers ends the login with an error, and every
  // later request's connection to the web server.
  void SetConnectTimeout(unsigned Seconds) { FConnectTimeout = Seconds; }
  unsigned ConnectTimeout() const { return FConnectTimeout; }
  void BatchStart() { FInBatch = true; }
  void BatchEnd();
  void Reset();
  // Takes the items of a reply body (the bytes after "OK:") as the last reply.
  void SetReply(const QByteArray &Body);

  bool SupportTransactions() const { return FSupportTransactions; }
  void SetSupportTransactions(bool v) { FSupportTransactions = v; }
  const QByteArray &ClientCharset() const { return FClientCharset; }
  void SetClientCharset(const QByteArray &v) { FClientCharset = v; }
  int LastErrno() const { return FLastErrno; }
  bool InTransaction() const { return FInTransaction; }
  bool InBatch() const { return FInBatch; }
  const TByteItems &TrQueries() const { return FTrQueries; }
  const TByteItems &ResList() const { return FResList; }
  const QString &HttpUrl() const { return FHttpUrl; }

protected:
  // Sends the statements; the items of the reply land in FResList.
  void SendRequest(const TByteItems &queries, bool commit);
  void SetLastErrno(int Value) { FLastErrno = Value; }

private:
  int FMagic;
  QString FHttpUrl;
  QByteArray FHost, FPort, FDatabase, FUser, FPassword;
  bool FInTransaction = false;
  bool FInBatch = false;
  TByteItems FTrQueries;
  bool FSupportTransactions = true;
  QByteArray FClientCharset;
  QByteArray FStickQuery;
  std::atomic<bool> FCancel{false};
  int FLastErrno = 0;
  TByteItems FResList;
  bool FLastNonTransactional = false;
  // The user opened a transaction (BEGIN, START TRANSACTION) and has not
  // ended it yet; and statements since then were committed at once, so a
  // ROLLBACK cannot take them back.
  bool FTransactionOpened = false;
  bool FCommittedSinceBegin = false;
  unsigned FConnectTimeout = 0;
  bool FConnecting = false;
};

class TZHttpResult {
public:
  explicit TZHttpResult(const TZHttpConnection *Conn);
  virtual ~TZHttpResult();
  static bool Valid(const TZHttpResult *Res) { return Res && Res->FMagic == 123456790; }
  int NumFields() const { return FNumFields; }
  int NumRows() const { return FNumRows; }

protected:
  int FMagic;
  TByteItems FResList;
  int FNumFields = 0;
  int FNumRows = 0;
};

class TZMyHttpConnection : public TZHttpConnection, public TZMyTunnelConnection {
public:
  explicit TZMyHttpConnection(const QString &Http);

  void SetError(const QString &Msg) override;
  QByteArray GetServerType() override { return QByteArrayLiteral("mysql"); }
  bool Connect(const QByteArray &Host, const QByteArray &Port, const QByteArray &User,
               const QByteArray &Password, const QByteArray &Database) override;

  // The wrappers' view of a tunnel session.
  void SetClientCharsetName(const QByteArray &Name) override { SetClientCharset(Name); }
  bool Execute(const QByteArray &Sql) override { return TZHttpConnection::Execute(Sql); }
  int ReplyItemCount() const override { return ResList().size(); }
  QByteArray ReplyItem(int Index) const override { return GetStr(Index); }
  TZMyTunnelResult *CreateResult() override;
  int LastErrorCode() const override { return LastErrno(); }
  QByteArray LastError() const override { return FError; }
  QByteArray ServerInfo() const override { return FServerInfo; }
  QByteArray HostInfo() const override { return FHostInfo; }
  QByteArray ClientInfo() const override { return FClientInfo; }
  unsigned ProtoInfo() const override { return FProtoInfo; }
  void SetSupportTransactions(bool Value) override {
    TZHttpConnection::SetSupportTransactions(Value);
  }
  void CancelQuery() override { TZHttpConnection::CancelQuery(); }
  void SetConnectTimeout(unsigned Seconds) override {
    TZHttpConnection::SetConnectTimeout(Seconds);
  }

protected:
  // The client information the script's connect reply gave.
  void SetClientInfo(const QByteArray &Value) { FClientInfo = Value; }

private:
  QByteArray FServerInfo, FClientInfo, FHostInfo;
  unsigned FProtoInfo = 0;
  QByteArray FError;
};

class TZMyHttpResult : public TZHttpResult, public TZMyTunnelResult {
public:
  explicit TZMyHttpResult(const TZMyHttpConnection *Conn);

  MYSQL_ROW Fetch() override;
  unsigned long *Lengths() override { return FLengths.data(); }
  unsigned FieldCount() const override { return static_cast<unsigned>(FNumFields); }
  uint64_t RowCount() const override { return static_cast<uint64_t>(FNumRows); }
  MYSQL_FIELD *Field(unsigned Index) override;
  void Seek(uint64_t Row) override { FCurRow = static_cast<int>(Row); }

private:
  std::vector<MYSQL_FIELD> FFields;
  std::vector<QByteArray> FFieldNames;
  std::vector<char *> FRow;
  std::vector<unsigned long> FLengths;
  int FCurRow = 0;
  int FFieldSeek = 0;
};

// Makes the client library wrappers create TZMyHttpConnection sessions for
// HTTP tunnel URLs. Idempotent; the connection layer calls it before a tunnel
// session is made.
void InstallMySqlHttpTunnel();
