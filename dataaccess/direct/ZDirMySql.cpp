#include "dataaccess/direct/ZDirMySql.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/components/SqlTokens.h"
#include "dataaccess/components/ShortBytes.h"
#include "dataaccess/components/ZMappedBlocks.h"
#include "dataaccess/direct/SSHFwd.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <cstring>

// Well-known names only: names that OpenSSL no longer offers (static DH,
// IANA spellings, 3DES) are left out, since the library refuses them.
const char *const MySqlDefaultCipherList =
    "!aNULL:!eNULL:!EXPORT:!LOW:!MD5:!DES:!RC2:!RC4:!PSK:!DHE-DSS-DES-CBC3-SHA:!DHE-RSA-DES-CBC3-"
    "SHA:!ECDH-RSA-DES-CBC3-SHA:!ECDH-ECDSA-DES-CBC3-SHA:!ECDHE-RSA-DES-CBC3-SHA:!ECDHE-ECDSA-DES-"
    "CBC3-SHA:"
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-SHA256:ECDHE-RSA-AES128-SHA256:ECDHE-ECDSA-"
    "AES256-SHA384:ECDHE-RSA-AES256-SHA384:DHE-RSA-AES128-GCM-SHA256:DHE-DSS-AES128-GCM-SHA256:"
    "DHE-RSA-AES128-SHA256:DHE-DSS-AES128-SHA256:DHE-DSS-AES256-GCM-SHA384:DHE-RSA-AES256-SHA256:"
    "DHE-DSS-AES256-SHA256:ECDHE-RSA-AES128-SHA:ECDHE-ECDSA-AES128-SHA:ECDHE-RSA-AES256-SHA:"
    "ECDHE-ECDSA-AES256-SHA:DHE-DSS-AES128-SHA:DHE-RSA-AES128-SHA:DHE-RSA-AES256-SHA:AES128-GCM-"
    "SHA256:AES256-GCM-SHA384:AES128-SHA256:AES256-SHA256:AES128-SHA:AES256-SHA:DHE-RSA-AES256-"
    "GCM-SHA384";

TZMonitorList *MonitorList() {
  static TZMonitorList list;
  return &list;
}

namespace {

const char *orNull(const QByteArray &bytes) {
  return bytes.isEmpty() ? nullptr : bytes.constData();
}

int elapsedMs(const QElapsedTimer &timer) {
  return static_cast<int>(timer.elapsed());
}

// The MySQL character set that matches the system ANSI code page, for
// sessions without a chosen client character set: the server then sends
// exactly what our ANSI conversion reads.
QByteArray ansiSessionCharset() {
  switch (GetSystemAnsiCodePage()) {
  case 1252:
  case 28591:
    return "latin1";
  case 1250:
    return "cp1250";
  case 1251:
    return "cp1251";
  case 1253:
    return "greek";
  case 1254:
    return "latin5";
  case 1255:
    return "hebrew";
  case 1256:
    return "cp1256";
  case 1257:
    return "cp1257";
  case 866:
    return "cp866";
  case 850:
    return "cp850";
  case 852:
    return "cp852";
  case 28592:
    return "latin2";
  case 932:
    return "cp932";
  case 936:
    return "gbk";
  case 949:
    return "euckr";
  case 950:
    return "big5";
  case 65001:
    return "utf8mb4";
  default:
    return QByteArray();
  }
}

// The error of a session as the server's clients show it: "ERROR ", the
// number, the SQL state in parentheses and the text; empty when there is
// none. An error without a number (the HTTP tunnel's own failures) is its
// text alone.
// The handle's error with its number and state; Text, when given, in place
// of the library's words.
QByteArray composedError(PMYSQL handle, const QByteArray &Text = QByteArray()) {
  QByteArray text = MySqlError(handle);
  if (text.isEmpty())
    return QByteArray();
  if (!Text.isEmpty())
    text = Text;
  const int number = int(MySqlErrno(handle));
  if (number == 0)
    return text;
  QByteArray composed = "ERROR " + QByteArray::number(number);
  const QByteArray state = MySqlSqlState(handle);
  if (!state.isEmpty())
    composed += " (" + state + ")";
  composed += ": " + text;
  return composed;
}

// The character set a new session of the connection asks for.
void applySessionCharset(TDirMySqlConnect *connect, PMYSQL handle) {
  QByteArray name;
  if (connect && connect->UsesClientCharset())
    name = GetMySqlServerCharsetName(connect->ClientCharset()).toLatin1();
  else
    name = ansiSessionCharset();
  if (!name.isEmpty())
    MySqlOptions(handle, MYSQL_SET_CHARSET_NAME_, name.constData());
}

QString firstWord(const QString &sql) {
  QString buffer = sql, token;
  ExtractToken(buffer, QStringLiteral(" \t\n\r"), token);
  return token.toUpper();
}

} // namespace

// ---- helpers ----------------------------------------------------------------------

int ParseServerVersion(const QString &Text) {
  int result = 0, p = 0;
  for (int part = 0; part < 3; ++part) {
    while (p < Text.size() && !Text[p].isDigit())
      ++p;
    int number = 0;
    while (p < Text.size() && Text[p].isDigit())
      number = number * 10 + Text[p++].digitValue();
    result = result * 100 + number;
  }
  return result;
}

bool MySqlIdentQuotingSupported(PMYSQL Handle) {
  if (!Handle)
    return false;
  const QString info = QString::fromLatin1(MySqlGetServerInfo(Handle));
  return info.isEmpty() || ParseServerVersion(info) > 32305;
}

QString MySqlQuoteIdent(PMYSQL Handle, const QString &Name) {
  if (Name.isEmpty() || (Handle && !MySqlIdentQuotingSupported(Handle)))
    return Name;
  return QuoteSqlIdent(Name, dtMySql);
}

QString RemoveTrailingSemicolons(const QString &Text) {
  QString result = Text;
  while (result.endsWith(u';')) {
    result.chop(1);
    result = result.trimmed();
  }
  return result;
}

bool IsReadOnlyStatement(const QString &Sql) {
  QString text = Sql.trimmed();
  while (text.startsWith(u'('))
    text = text.mid(1).trimmed();
  const QString word = firstWord(text);
  return word == u"SELECT" || word == u"SHOW" || word == u"DESCRIBE" || word == u"DESC" ||
         word == u"EXPLAIN" || word == u"HELP" || word == u"TABLE" || word == u"VALUES";
}

TFieldType MySqlFieldDataType(int TypeCode, unsigned Flags, int ServerVersion) {
  const bool isUnsigned = Flags & 0x20, autoInc = Flags & 0x200, binary = Flags & 0x80;
  switch (TypeCode) {
  case 0:
  case 246:
    return ftFMTBcd;
  case 1:
  case 2:
  case 9:
  case 13:
    return autoInc ? ftAutoInc : ftInteger;
  case 3:
    if (isUnsigned)
      return ftLargeint;
    return autoInc ? ftAutoInc : ftInteger;
  case 8:
    return isUnsigned ? ftFMTBcd : ftLargeint;
  case 4:
  case 5:
    return ftFloat;
  case 7:
  case 12:
    return ftDateTime;
  case 10:
  case 14:
    return ftDate;
  case 11:
    return ftTime;
  case 16:
    return ServerVersion < 50003 ? ftBoolean : ftLargeint;
  case 245:
    return ftWideMemo;
  case 249:
  case 250:
  case 251:
  case 252:
    return binary ? ftBlob : ftWideMemo;
  case 254:
    return binary ? ftString : ftWideString;
  case 255:
    return ftBlob;
  default:
    return ftWideString;
  }
}

int MySqlEnumMaxLength(const QString &Text) {
  QString buffer = Text.mid(5, Text.size() - 6), token;
  int longest = 0;
  while (!buffer.isEmpty()) {
    ExtractToken(buffer, QStringLiteral(","), token);
    if (!buffer.isEmpty())
      buffer.remove(0, 1);
    DeleteQuotes(token);
    longest = std::max(longest, static_cast<int>(token.size()));
  }
  return longest;
}

TFieldType MySqlTypeToFieldType(const QString &TypeText, bool AlternativeView, int &Size,
                                int &Precision, int &Decimals, int &ExtraInfo) {
  Size = Precision = ExtraInfo = 0;
  const QString &t = TypeText;
  int m = 0, d = 0;
  const int open = t.indexOf(u'('), close = t.indexOf(u')');
  if (open >= 0 && close > open) {
    const QString inner = t.mid(open + 1, close - open - 1);
    const int comma = inner.indexOf(u',');
    if (comma >= 0) {
      m = inner.left(comma).trimmed().toInt();
      d = inner.mid(comma + 1).trimmed().toInt();
    } else {
      m = inner.trimmed().toInt();
    }
  }
  auto starts = [&](const char *prefix) {
    return SamePrefix(t, QLatin1String(prefix)) && !t.isEmpty();
  };
  auto startsFull = [&](const char *prefix) { return t.startsWith(QLatin1String(prefix)); };
  const QString lower = t.toLower();
  if (AlternativeView && (lower == u"enum('y','n')" || lower == u"enum('n','y')" ||
                          lower == u"enum('t','f')" || lower == u"enum('f','t')"))
    return ftBoolean;
  if (starts("enum")) {
    Size = MySqlEnumMaxLength(t);
    ExtraInfo = 0x40;
    return ftWideString;
  }
  if (starts("bigint")) {
    if (m > 20 || (t.contains(QLatin1String("unsigned")) && (m == 0 || m == 20))) {
      Precision = m;
      Decimals = d;
      return ftFMTBcd;
    }
    Size = m;
    return ftLargeint;
  }
  if (starts("int"))
    return t.contains(QLatin1String("unsigned")) ? ftLargeint : ftInteger;
  if (starts("tinyint") || starts("smallint") || starts("mediumint") || starts("year"))
    return ftInteger;
  if (starts("double") || starts("float") || starts("real")) {
    Precision = m;
    Decimals = d;
    return ftFloat;
  }
  if (starts("decimal") || starts("numeric")) {
    Precision = m;
    Decimals = d;
    return ftFMTBcd;
  }
  if (starts("char") || starts("varchar")) {
    Size = m;
    return ftWideString;
  }
  if (t == u"date") {
    ExtraInfo = 2;
    return ftDate;
  }
  if (startsFull("datetime") || startsFull("timestamp")) {
    Decimals = m;
    ExtraInfo = 0x10;
    return ftDateTime;
  }
  if (startsFull("time")) {
    Decimals = m;
    ExtraInfo = 4;
    return ftTime;
  }
  if (t.contains(QLatin1String("blob")))
    return ftBlob;
  if (t.contains(QLatin1String("tinytext"))) {
    Size = 255;
    return ftWideMemo;
  }
  if (t.contains(QLatin1String("mediumtext"))) {
    Size = 16777215;
    return ftWideMemo;
  }
  if (t.contains(QLatin1String("longtext"))) {
    Size = 2147483647;
    return ftWideMemo;
  }
  if (t.contains(QLatin1String("text"))) {
    Size = 65535;
    return ftWideMemo;
  }
  if (starts("set")) {
    Size = t.size() - 4;
    ExtraInfo = 0x80;
    return ftWideString;
  }
  if (startsFull("binary")) {
    Size = m;
    return ftString;
  }
  if (startsFull("varbinary")) {
    Size = m;
    return ftBlob;
  }
  if ((startsFull("bit") && !startsFull("bit(")) || startsFull("bit(1)") || startsFull("bool"))
    return ftBoolean;
  if (startsFull("bit("))
    return ftLargeint;
  if (startsFull("json"))
    return ftWideMemo;
  for (const char *g : {"geometry", "point", "linestring", "polygon", "multipoint",
                        "multilinestring", "geometrycollection"})
    if (startsFull(g))
      return ftBlob;
  return ftUnknown;
}

// ---- TDirMySqlConnect ---------------------------------------------------------------

TDirMySqlConnect::TDirMySqlConnect() {
  FPort = "3306";
}

TDirMySqlConnect::~TDirMySqlConnect() {
  if (FActive)
    TDirMySqlConnect::Disconnect();
}

bool TDirMySqlConnect::UsesClientCharset() const {
  return FClientCharset != myctUnknown && FClientCharset != myctWindowsCharset;
}

QByteArray TDirMySqlConnect::FromUnicode(const QString &Value) {
  if (UsesClientCharset())
    return UnicodeToMySqlCharset(Value, FClientCharset);
  return UnicodeToAnsi(Value);
}

QString TDirMySqlConnect::ToUnicode(const QByteArray &Value) {
  if (UsesClientCharset())
    return EncodingToUnicode(Value, MySqlCharsetToEncoding(FClientCharset));
  return AnsiToUnicode(Value);
}

QString TDirMySqlConnect::GetError() {
  if (FStatus == csOk)
    return QString();
  return ToUnicode(FError);
}

void TDirMySqlConnect::Connect() {
  FActive = true;
  FStatus = csOk;
}

void TDirMySqlConnect::Disconnect() {
  FActive = false;
  FStatus = csOk;
  FSSLCipher.clear();
}

// The client library's "TLS/SSL error" (CR_SSL_CONNECTION_ERROR).
constexpr int CR_SSL_CONNECTION_ERROR_ = 2026;

bool ConnectMySqlSession(TDirMySqlConnect *Connect, PMYSQL Handle, const QByteArray &Database,
                         QByteArray &ErrorText, int &ErrorCode, unsigned long &ThreadId,
                         unsigned ClientFlag) {
  ErrorText.clear();
  const QByteArray host = Connect->HostName().trimmed();
  bool ok = false;
  unsigned port = QString::fromLatin1(Connect->Port().trimmed()).toUInt(&ok);
  if (!ok)
    port = 3306;
  unsigned timeout = Connect->ConnectTimeout();
  MySqlOptions(Handle, MYSQL_OPT_CONNECT_TIMEOUT_, &timeout);
  const QByteArray socket = Connect->NamedPipe().trimmed();
  if (Connect->Reconnect()) {
    char on = 1;
    MySqlOptions(Handle, MYSQL_OPT_RECONNECT_, &on);
  }
  if (!Connect->SecureAuth()) {
    char off = 0;
    MySqlOptions(Handle, MYSQL_SECURE_AUTH_, &off);
  }
  // TLS set up means TLS or no session: the login never goes out in the
  // clear. The client library turns a server without TLS away only while it
  // checks the certificate, so without a CA the first attempt checks it too,
  // and a server that speaks TLS with a certificate nobody here can check
  // is tried once more without the check.
  const bool tls = Connect->UseSSL() && !Connect->HttpProxyEnable();
  const bool probeTls = tls && Connect->SSLCA().isEmpty();
  if (Connect->UseSSL()) {
    const bool noFiles =
        Connect->SSLKey().isEmpty() && Connect->SSLCert().isEmpty() && Connect->SSLCA().isEmpty();
    MySqlSslSet(Handle, orNull(Connect->SSLKey()), orNull(Connect->SSLCert()),
                orNull(Connect->SSLCA()), nullptr, noFiles ? MySqlDefaultCipherList : nullptr);
    if (tls) {
      char on = 1;
      MySqlOptions(Handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT_, &on);
    }
  }
  // A session through an SSH forward that the SSH server does not carry to
  // the server only sees its connection closed; the SSH server said why.
  const bool forwarded = !Connect->HttpProxyEnable() && host == "127.0.0.1";
  const int refusedBefore = forwarded ? SshTunnelRefusals(int(port)) : 0;
  const QString sql = QStringLiteral("CONNECT %1").arg(Connect->ToUnicode(Database));
  MonitorList()->InvokeEvent(sql, QString(), QString(), true, -1, -1);
  QElapsedTimer timer;
  timer.start();
  auto connect = [&](unsigned long extraFlags) {
    return MySqlRealConnect(Handle, orNull(host), Connect->Login().constData(),
                            Connect->Passwd().constData(), orNull(Database), port, orNull(socket),
                            ClientFlag | CLIENT_MULTI_RESULTS | extraFlags);
  };
  // A failed attempt forgets the options unless told to keep them.
  PMYSQL result = connect(probeTls ? CLIENT_REMEMBER_OPTIONS : 0);
  if (!result && probeTls && MySqlErrno(Handle) == CR_SSL_CONNECTION_ERROR_ &&
      !MySqlError(Handle).contains("does not support")) {
    char off = 0;
    MySqlOptions(Handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT_, &off);
    result = connect(0);
  }
  const int time = elapsedMs(timer);
  Connect->FSSLCipher.clear();
  QString resultText;
  if (result && tls && MySqlGetSslCipher(Handle).isEmpty()) {
    // Nothing more goes over a session that came up without TLS: the
    // caller closes it as any failed one.
    result = nullptr;
    ErrorText = "TLS/SSL error: SSL is required, but the server does not support it";
    ErrorCode = CR_SSL_CONNECTION_ERROR_;
    ThreadId = 0;
    resultText = QString::fromLatin1(ErrorText);
  } else if (result) {
    ThreadId = MySqlThreadId(Handle);
    ErrorCode = 0;
    ErrorText.clear();
    resultText = QStringLiteral("OK. Thread ID: %1").arg(ThreadId);
    if (Connect->UseSSL())
      Connect->FSSLCipher = MySqlGetSslCipher(Handle);
  } else {
    ErrorText = MySqlError(Handle);
    if (ErrorText.isEmpty())
      ErrorText = "Server connection error";
    QString refusal;
    if (forwarded && SshTunnelRefusals(int(port), &refusal) > refusedBefore)
      ErrorText = Connect->FromUnicode(refusal);
    ErrorCode = MySqlErrno(Handle);
    ThreadId = 0;
    resultText = Connect->ToUnicode(ErrorText);
  }
  MonitorList()->InvokeEvent(sql, resultText, QString(), false, time, -1);
  MySqlSetTunnelTransactions(Handle, Connect->HttpTransactions());
  return result != nullptr;
}

void TDirMySqlConnect::CreateDatabase(const QByteArray &Params) {
  if (FActive)
    Disconnect();
  FStatus = csFail;
  PMYSQL handle = nullptr;
  try {
    handle = MySqlInit(FHttpProxyEnable ? FHttpProxy : QString());
  } catch (const Exception &e) {
    FError = e.Message().toUtf8();
    FErrorCode = -1;
    return;
  }
  MySqlOptions(handle, MYSQL_OPT_COMPRESS_, nullptr);
  applySessionCharset(this, handle);
  QString sql = QStringLiteral("CREATE DATABASE %1")
                    .arg(MySqlQuoteIdent(nullptr, QString::fromUtf8(FDatabase)));
  if (!Params.isEmpty())
    sql += u' ' + ToUnicode(Params);
  unsigned long thread = 0;
  if (!ConnectMySqlSession(this, handle, QByteArray(), FError, FErrorCode, thread, 0)) {
    MySqlClose(handle);
    return;
  }
  const QString ident = QString::number(thread);
  MonitorList()->InvokeEvent(sql, QString(), ident, true, -1, -1);
  QElapsedTimer timer;
  timer.start();
  const QByteArray bytes = FromUnicode(sql);
  int time = 0;
  if (MySqlRealQuery(handle, bytes.constData(), bytes.size()) != 0) {
    FError = MySqlError(handle);
    if (FError.isEmpty())
      FError = "Database creating error";
    FErrorCode = MySqlErrno(handle);
    time = elapsedMs(timer);
  } else {
    FStatus = csOk;
  }
  MySqlClose(handle);
  MonitorList()->InvokeEvent(sql, GetError(), ident, false, time, -1);
}

void TDirMySqlConnect::DropDatabase() {
  if (FActive)
    Disconnect();
  FStatus = csFail;
  FError = "Server connection error";
  PMYSQL handle = nullptr;
  try {
    handle = MySqlInit(FHttpProxyEnable ? FHttpProxy : QString());
  } catch (const Exception &e) {
    FError = e.Message().toUtf8();
    FErrorCode = -1;
    return;
  }
  MySqlOptions(handle, MYSQL_OPT_COMPRESS_, nullptr);
  applySessionCharset(this, handle);
  const QString name = QString::fromUtf8(FDatabase);
  const QString sql = QStringLiteral("DROP DATABASE %1").arg(MySqlQuoteIdent(nullptr, name));
  const QString shown = QStringLiteral("DROP DATABASE %1").arg(name);
  unsigned long thread = 0;
  QByteArray error;
  int code = 0;
  int time = 0;
  if (!ConnectMySqlSession(this, handle, FromUnicode(name), error, code, thread, FClientFlag)) {
    FError = MySqlError(handle);
    if (FError.isEmpty())
      FError = "Database dropping error";
    FErrorCode = MySqlErrno(handle);
    MySqlClose(handle);
  } else {
    MonitorList()->InvokeEvent(shown, QString(), QString::number(thread), true, -1, -1);
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = FromUnicode(sql);
    if (MySqlRealQuery(handle, bytes.constData(), bytes.size()) != 0) {
      FError = MySqlError(handle);
      if (FError.isEmpty())
        FError = "Database dropping error";
      FErrorCode = MySqlErrno(handle);
    } else {
      FStatus = csOk;
      time = elapsedMs(timer);
    }
    MySqlClose(handle);
  }
  MonitorList()->InvokeEvent(shown, GetError(), QString::number(thread), false, time, -1);
}

// ---- TDirMySqlTransact --------------------------------------------------------------

TDirMySqlTransact::TDirMySqlTransact(TDirMySqlConnect *AConnect) {
  FConnect = AConnect;
  FTransactSafe = false;
}

TDirMySqlTransact::~TDirMySqlTransact() {
  if (FActive)
    TDirMySqlTransact::Close();
  CloseHandle();
}

TDirMySqlConnect *TDirMySqlTransact::MySqlConnect() const {
  return dynamic_cast<TDirMySqlConnect *>(FConnect);
}

void TDirMySqlTransact::CloseHandle() {
  if (FHandle) {
    MySqlClose(FHandle);
    FHandle = nullptr;
  }
}

QString TDirMySqlTransact::GetError() {
  if (!FConnect)
    return QString();
  if (!FHandle)
    return FConnect->ToUnicode(FError);
  FError = composedError(FHandle);
  return FError.isEmpty() ? QString() : FConnect->ToUnicode(FError);
}

int TDirMySqlTransact::GetErrorCode() {
  if (!FHandle)
    return FErrorCode;
  FErrorCode = MySqlErrno(FHandle);
  return FErrorCode;
}

bool TDirMySqlTransact::ExecuteControl(const QString &Sql) {
  MonitorList()->InvokeEvent(Sql, QString(), FThreadIDStr, true, -1, -1);
  QElapsedTimer timer;
  timer.start();
  const QByteArray bytes = FConnect ? FConnect->FromUnicode(Sql) : Sql.toUtf8();
  const bool ok = FHandle && MySqlQuery(FHandle, bytes.constData()) == 0;
  MonitorList()->InvokeEvent(Sql, ok ? QString() : GetError(), FThreadIDStr, false,
                             elapsedMs(timer), -1);
  if (ok && MayChangeSqlMode(Sql))
    ReadSqlMode();
  return ok;
}

void TDirMySqlTransact::ReadSqlMode() {
  FSqlModeStale = false;
  if (!FHandle)
    return;
  const QString sql = QStringLiteral("SELECT @@SESSION.sql_mode");
  MonitorList()->InvokeEvent(sql, QString(), FThreadIDStr, true, -1, -1);
  QElapsedTimer timer;
  timer.start();
  const bool ok = MySqlQuery(FHandle, "SELECT @@SESSION.sql_mode") == 0;
  if (ok) {
    if (PMYSQL_RES r = MySqlStoreResult(FHandle)) {
      if (MYSQL_ROW row = MySqlFetchRow(r); row && row[0])
        FEscapeMode = EscapeModeForSqlMode(QString::fromLatin1(row[0]));
      MySqlFreeResult(r);
    }
  }
  // A session that cannot tell keeps the escaping it had.
  MonitorList()->InvokeEvent(sql, ok ? QString() : GetError(), FThreadIDStr, false,
                             elapsedMs(timer), -1);
}

TMySqlOpenedSession::~TMySqlOpenedSession() {
  if (Handle)
    MySqlClose(Handle);
}

std::unique_ptr<TMySqlOpenedSession> OpenMySqlSession(TDirMySqlConnect *Connect) {
  auto opened = std::make_unique<TMySqlOpenedSession>();
  PMYSQL handle = nullptr;
  try {
    handle = MySqlInit(Connect->HttpProxyEnable() ? Connect->HttpProxy() : QString());
  } catch (const Exception &e) {
    opened->Error = Connect->FromUnicode(e.Message());
    opened->ErrorCode = -1;
    return opened;
  }
  if (!handle) {
    opened->Error = "Server connection error";
    opened->ErrorCode = -1;
    return opened;
  }
  applySessionCharset(Connect, handle);
  unsigned localInfile = Connect->AllowLocalInfile() ? 1 : 0;
  MySqlOptions(handle, MYSQL_OPT_LOCAL_INFILE_, &localInfile);
  if (localInfile && !Connect->LocalInfileFile().isEmpty() &&
      !MySqlServeLocalInfile(handle, Connect->LocalInfileFile())) {
    // Without a handler of ours the library would send any file asked for.
    localInfile = 0;
    MySqlOptions(handle, MYSQL_OPT_LOCAL_INFILE_, &localInfile);
  }
  unsigned flags = Connect->ClientFlag();
  if (Connect->Database().isEmpty())
    flags &= ~static_cast<unsigned>(CLIENT_CONNECT_WITH_DB);
  if (!localInfile)
    flags &= ~static_cast<unsigned>(CLIENT_LOCAL_FILES);
  QByteArray errorText;
  int errorCode = 0;
  // The parameters are kept as UTF-8; the server reads the name of the
  // database in the session's character set.
  const QByteArray database = Connect->FromUnicode(QString::fromUtf8(Connect->Database()));
  const bool ok =
      ConnectMySqlSession(Connect, handle, database, errorText, errorCode, opened->ThreadId, flags);
  if (!ok) {
    // Keep the composed text and number, and give the handle back at once.
    opened->Error = composedError(handle, errorText);
    if (opened->Error.isEmpty())
      opened->Error = errorText;
    opened->ErrorCode = errorCode;
    MySqlClose(handle);
    return opened;
  }
  opened->SSLCipher = Connect->SSLCipher();
  opened->Handle = handle;
  return opened;
}

void TDirMySqlTransact::SetOpenedSession(std::unique_ptr<TMySqlOpenedSession> Opened) {
  FOpened = std::move(Opened);
}

void TDirMySqlTransact::Open() {
  TDirTransact::Open();
  FStatus = csFail;
  // A session whose open failed gave its handle up already; one left from
  // a broken session is closed before a new one is made.
  CloseHandle();
  FError.clear();
  FErrorCode = 0;
  std::unique_ptr<TMySqlOpenedSession> opened = std::move(FOpened);
  if (!FConnect || !FConnect->Active())
    return;
  TDirMySqlConnect *connect = MySqlConnect();
  if (!connect) {
    FError = "Server connection error";
    FErrorCode = -1;
    return;
  }
  if (opened)
    connect->SetSSLCipher(opened->SSLCipher);
  else
    opened = OpenMySqlSession(connect);
  FThreadID = opened->ThreadId;
  FThreadIDStr = QString::number(FThreadID);
  if (!opened->Handle) {
    FError = opened->Error;
    FErrorCode = opened->ErrorCode;
    return;
  }
  FHandle = std::exchange(opened->Handle, nullptr);
  if (connect && connect->UsesClientCharset())
    ExecuteControl(
        QStringLiteral("SET NAMES '%1'").arg(GetMySqlServerCharsetName(connect->ClientCharset())));
  FServerVersion = ParseServerVersion(QString::fromLatin1(MySqlGetServerInfo(FHandle)));
  FEscapeMode = emBackslashEscapes;
  ReadSqlMode();
  StartTransaction();
  FActive = FStatus == csOk;
}

void TDirMySqlTransact::StartTransaction() {
  FStatus = csFail;
  if (!FConnect)
    return;
  if (FTransactSafe)
    ExecuteControl(QStringLiteral("BEGIN"));
  FActive = true;
  FStatus = csOk;
}

void TDirMySqlTransact::EndTransaction() {
  if (FActive && FTransactSafe)
    ExecuteControl(QStringLiteral("ROLLBACK"));
  FStatus = csOk;
}

void TDirMySqlTransact::Commit() {
  EndAndBegin(QStringLiteral("COMMIT"));
}

void TDirMySqlTransact::Rollback() {
  EndAndBegin(QStringLiteral("ROLLBACK"));
}

void TDirMySqlTransact::EndAndBegin(const QString &Sql) {
  FStatus = csFail;
  if (!FActive)
    return;
  FStatus = csOk;
  if (FTransactSafe && (!ExecuteControl(Sql) || !ExecuteControl(QStringLiteral("BEGIN"))))
    FStatus = csFail;
}

void TDirMySqlTransact::Close() {
  EndTransaction();
  if (FActive) {
    const QString sql = QStringLiteral("DISCONNECT %1")
                            .arg(FConnect ? QString::fromUtf8(FConnect->Database()) : QString());
    MonitorList()->InvokeEvent(sql, QString(), FThreadIDStr, true, -1, -1);
    QElapsedTimer timer;
    timer.start();
    CloseHandle();
    MonitorList()->InvokeEvent(sql, QString(), FThreadIDStr, false, elapsedMs(timer), -1);
  }
  CloseHandle();
  FActive = false;
  FThreadID = 0;
  FThreadIDStr = QStringLiteral("0");
}

QString TDirMySqlTransact::GetWarningMsg() {
  if (!FHandle || MySqlWarningCount(FHandle) == 0)
    return QString();
  TDirMySqlQuery query(MySqlConnect(), this);
  query.SetSql(QStringLiteral("SHOW WARNINGS"));
  query.Open();
  const QString message = query.FieldByName(QStringLiteral("message"));
  query.Close();
  return message;
}

// ---- stored rows --------------------------------------------------------------------

// The rows of a stored result, packed in blocks: per row the length of each
// value (NullLength for NULL), then the values, each with a NUL after it so
// that a value is also a C string as the library's rows are. Blocks are
// freed whole once the reader has passed every row in them, and a mapped
// block gives back the pages of the rows passed while it is read. They
// double in size from a small first one (most results are a few rows) up
// to MaxBlockBytes; all but the smallest are mapped apart from the heap,
// and the large ones are asked for huge pages, so that copying a large
// result in takes a page fault per 2 MB rather than per 4 KB.
class TDirMySqlQuery::TRowStore {
public:
  explicit TRowStore(unsigned Columns) : FColumns(Columns), FMaxLengths(Columns, 0) {}

  qint64 Count() const { return FCount; }
  unsigned long MaxLength(unsigned Column) const {
    return Column < FColumns ? FMaxLengths[Column] : 0;
  }

  // Inlined into the loop that reads a result's rows.
  Q_ALWAYS_INLINE void Append(const MYSQL_ROW Row, const unsigned long *Lengths) {
    FFoundEnd = 0;
    // The library keeps a row's values one after the other, each one byte
    // after the end of the one before, where none is NULL: such a row is
    // copied in one go, its NULs written after.
    const unsigned columns = FColumns;
    const char *const first = columns ? Row[0] : nullptr;
    const char *next = first;
    unsigned joined = 0;
    while (joined < columns && next && Row[joined] == next) {
      next += Lengths[joined] + 1;
      ++joined;
    }
    // Room for the row at most: the library gives a NULL the length 0, so
    // the sum of the lengths, one NUL for each value and the alignment
    // cover it without a look at which values are NULL; the row then
    // takes only what it wrote.
    size_t size = columns * sizeof(uint32_t) + 3;
    if (joined == columns) {
      size += size_t(next - first);
    } else {
      size += columns;
      for (unsigned i = 0; i < columns; ++i)
        size += Lengths[i];
    }
    if (!FTail || FTail->Used + size > FTail->Capacity)
      AddBlock(size);
    TBlock &block = *FTail;
    char *const start = block.Data.get() + block.Used;
    char *p = start;
    block.Offsets.push_back(uint32_t(block.Used));
    auto *lengths = reinterpret_cast<uint32_t *>(p);
    p += columns * sizeof(uint32_t);
    unsigned long *maxLengths = FMaxLengths.data();
    if (joined == columns && columns) {
      // (The byte after the last value is not read.)
      CopyRowBytes(p, first, size_t(next - first) - 1);
      for (unsigned i = 0; i < columns; ++i) {
        const unsigned long length = Lengths[i];
        lengths[i] = uint32_t(length);
        p[length] = 0;
        p += length + 1;
        if (length > maxLengths[i])
          maxLengths[i] = length;
      }
    } else {
      for (unsigned i = 0; i < columns; ++i) {
        if (!Row[i]) {
          lengths[i] = NullLength;
          continue;
        }
        const unsigned long length = Lengths[i];
        lengths[i] = uint32_t(length);
        CopyShortBytes(p, Row[i], length);
        p[length] = 0;
        p += length + 1;
        if (length > maxLengths[i])
          maxLengths[i] = length;
      }
    }
    // The lengths of the next row stay aligned.
    block.Used += (size_t(p - start) + 3) & ~size_t(3);
    ++FCount;
  }

  // Counts a row that was handed on without being kept here.
  void CountPassed(const unsigned long *Lengths) {
    for (unsigned i = 0; i < FColumns; ++i)
      FMaxLengths[i] = std::max(FMaxLengths[i], Lengths[i]);
    ++FCount;
    FReleased = FBlocks.size();
  }

  unsigned Columns() const { return FColumns; }

  // The row as it is kept (the lengths of its values, the values after
  // them); nullptr when it is out of range or was given back.
  // Rows are read in order: a row of the block of the last one found is
  // found without a look at the blocks.
  Q_ALWAYS_INLINE const uint32_t *RowAt(qint64 Index) {
    if (Index >= FFoundFirst && Index < FFoundEnd && Index >= FGoneBefore) [[likely]]
      return reinterpret_cast<const uint32_t *>(FFoundData + FFoundOffsets[Index - FFoundFirst]);
    return RowInOtherBlock(Index);
  }

  // RowAt of a row outside the block of the last one found.
  Q_NEVER_INLINE const uint32_t *RowInOtherBlock(qint64 Index) {
    const TBlock *block = nullptr;
    if (FLastBlock < FBlocks.size()) {
      const TBlock &last = FBlocks[FLastBlock];
      if (Index >= last.First && Index < last.First + qint64(last.Offsets.size()))
        block = &last;
    }
    if (!block)
      block = BlockOf(Index);
    if (Index < FGoneBefore || !block || !block->Data)
      return nullptr;
    // (A freed block holds only rows before FGoneBefore; Append forgets
    // the block, whose offsets it may move.)
    FFoundData = block->Data.get();
    FFoundOffsets = block->Offsets.data();
    FFoundFirst = block->First;
    FFoundEnd = block->First + qint64(block->Offsets.size());
    return reinterpret_cast<const uint32_t *>(FFoundData +
                                              block->Offsets[size_t(Index - block->First)]);
  }

  // Points Values and Lengths at the values of a row RowAt gave.
  void Unpack(const uint32_t *Row, std::vector<char *> &Values,
              std::vector<unsigned long> &Lengths) const {
    const uint32_t *lengths = Row;
    char *p = const_cast<char *>(reinterpret_cast<const char *>(Row + FColumns));
    if (Values.size() != FColumns) {
      Values.resize(FColumns);
      Lengths.resize(FColumns);
    }
    char **values = Values.data();
    unsigned long *valueLengths = Lengths.data();
    for (unsigned i = 0; i < FColumns; ++i) {
      const uint32_t length = lengths[i];
      if (length == NullLength) {
        values[i] = nullptr;
        valueLengths[i] = 0;
        continue;
      }
      values[i] = p;
      valueLengths[i] = length;
      p += length + 1;
    }
  }

  // Frees the blocks that hold only rows before Index, and gives back the
  // pages of the rows before it in a mapped block (a large result's last
  // block holds up to a few megabytes of rows): the rows before Index are
  // gone then. Asked at every move: the work is done where a block ends
  // or a step of pages is passed.
  // With a Taker, the passed rows' huge pages go to it rather than back to
  // the system (whole ones: those of a block being read go when passed).
  void ReleaseBefore(qint64 Index, ZMappedBlocks::TPageTaker *Taker) {
    if (Index > FGoneBefore)
      FGoneBefore = Index;
    if (Index >= FReleaseAt) {
      FTaker = Taker;
      GiveBackBefore(Index);
    }
  }

private:
  static constexpr uint32_t NullLength = TDirMySqlQuery::StoredNullLength;
  static constexpr size_t FirstBlockBytes = 16 * 1024;
  static constexpr size_t MaxBlockBytes = 4 * 1024 * 1024;
  static constexpr size_t ReleaseStepBytes = 256 * 1024;
  static constexpr size_t HugePageBytes = ZMappedBlocks::HugePageBytes;

  struct TBlock {
    qint64 First = 0; // number of the block's first row
    ZMappedBlocks::TBlockPtr Data;
    size_t Used = 0, Capacity = 0;
    std::vector<uint32_t> Offsets; // start of each row in Data
    size_t GivenBack = 0; // bytes at the start of a mapped block given back to the system
  };

  void AddBlock(size_t RowSize) {
    TBlock block;
    block.First = FCount;
    size_t capacity = FTail ? std::min(FTail->Capacity * 2, MaxBlockBytes) : FirstBlockBytes;
    capacity = std::max(capacity, RowSize);
    block.Data = ZMappedBlocks::Allocate(capacity);
    block.Capacity = capacity;
    // Rows of a result are alike in size: a block takes about as many as
    // the one before for its size, without growing its offsets step by step.
    if (FTail) {
      const size_t rows = FTail->Offsets.size();
      block.Offsets.reserve(size_t(double(rows) * double(capacity) / double(FTail->Capacity)) +
                            rows / 8 + 1);
    }
    FBlocks.push_back(std::move(block));
    FTail = &FBlocks.back();
  }

  void GiveBackBefore(qint64 Index) {
    for (; FReleased < FBlocks.size(); ++FReleased) {
      TBlock &block = FBlocks[FReleased];
      if (block.First + qint64(block.Offsets.size()) > Index)
        break;
      // The huge pages holding its rows are offered before the block goes.
      if (HandsOnHugePages(block) && FTaker->HasHugePageRoom())
        HandOnHugePages(block, (block.Used + HugePageBytes - 1) & ~(HugePageBytes - 1));
      block.Data.reset();
      std::vector<uint32_t>().swap(block.Offsets);
    }
    if (FReleased == FBlocks.size()) {
      FReleaseAt = FCount;
      return;
    }
    TBlock &block = FBlocks[FReleased];
    const qint64 end = block.First + qint64(block.Offsets.size());
    FReleaseAt = end;
    if (!block.Data.get_deleter().Mapped)
      return;
    // The block is page-aligned; pages go back in steps, not row by row:
    // whole huge pages while the taker has or will have room for them, the
    // last one passed held while it has none yet (and offered again a step
    // later); otherwise in smaller steps (holding passed pages for a taker
    // that will not take them would only add to the memory used).
    const size_t at = block.Offsets[size_t(Index - block.First)];
    size_t nextStep;
    if (HandsOnHugePages(block) && FTaker->HasHugePageRoomLater()) {
      const size_t passed = at & ~(HugePageBytes - 1);
      if (passed > block.GivenBack)
        HandOnHugePages(block, passed, true);
      nextStep = block.GivenBack < passed
                     ? at + ReleaseStepBytes
                     : (block.GivenBack & ~(HugePageBytes - 1)) + HugePageBytes;
    } else {
      const size_t passed = at & ~(ReleaseStepBytes - 1);
      if (passed >= (block.GivenBack & ~(ReleaseStepBytes - 1)) + ReleaseStepBytes) {
        ZMappedBlocks::GiveBack(block.Data.get() + block.GivenBack, passed - block.GivenBack);
        block.GivenBack = passed;
      }
      nextStep = (block.GivenBack & ~(ReleaseStepBytes - 1)) + ReleaseStepBytes;
    }
    // The first row that starts at the next step.
    const auto next = std::lower_bound(block.Offsets.begin() + (Index - block.First),
                                       block.Offsets.end(), uint32_t(nextStep));
    FReleaseAt = std::min(end, block.First + qint64(next - block.Offsets.begin()));
  }

  // A block of whole huge pages (mapped at a huge page's boundary) whose
  // passed pages go to the taker.
  bool HandsOnHugePages(const TBlock &Block) const {
    return FTaker && Block.Data.get_deleter().Mapped >= HugePageBytes;
  }

  // The huge pages of Block from its first not given back up to Passed (a
  // multiple of HugePageBytes) to the taker, or back to the system where
  // it has no room; with HoldLast, the last one stays where it is then
  // (not given back: GivenBack stops in front of it).
  void HandOnHugePages(TBlock &Block, size_t Passed, bool HoldLast = false) {
    // Steps given back before there was a taker end inside a huge page.
    if (const size_t inside = Block.GivenBack & (HugePageBytes - 1)) {
      const size_t next = Block.GivenBack - inside + HugePageBytes;
      ZMappedBlocks::GiveBack(Block.Data.get() + Block.GivenBack, next - Block.GivenBack);
      Block.GivenBack = next;
    }
    for (; Block.GivenBack < Passed; Block.GivenBack += HugePageBytes) {
      char *page = Block.Data.get() + Block.GivenBack;
      if (FTaker->TakeHugePage(page))
        continue;
      if (HoldLast && Block.GivenBack + HugePageBytes >= Passed)
        return;
      ZMappedBlocks::GiveBack(page, HugePageBytes);
    }
  }

  const TBlock *BlockOf(qint64 Index) {
    if (Index < 0 || Index >= FCount || FBlocks.empty())
      return nullptr;
    // Rows are read in order: the block of the last look-up is tried first.
    if (FLastBlock < FBlocks.size()) {
      const TBlock &last = FBlocks[FLastBlock];
      if (Index >= last.First && Index < last.First + qint64(last.Offsets.size()))
        return &last;
      if (FLastBlock + 1 < FBlocks.size() && Index == FBlocks[FLastBlock + 1].First)
        return &FBlocks[++FLastBlock];
    }
    const auto it = std::upper_bound(FBlocks.begin(), FBlocks.end(), Index,
                                     [](qint64 i, const TBlock &b) { return i < b.First; });
    FLastBlock = size_t(it - FBlocks.begin()) - 1;
    const TBlock &block = FBlocks[FLastBlock];
    return Index < block.First + qint64(block.Offsets.size()) ? &block : nullptr;
  }

  unsigned FColumns;
  std::vector<unsigned long> FMaxLengths;
  std::vector<TBlock> FBlocks;
  TBlock *FTail = nullptr; // the block rows are added to
  size_t FLastBlock = 0;
  // The block of the last row RowAt found: its bytes, its offsets and its rows.
  const char *FFoundData = nullptr;
  const uint32_t *FFoundOffsets = nullptr;
  qint64 FFoundFirst = 0, FFoundEnd = 0;
  size_t FReleased = 0;
  qint64 FCount = 0;
  qint64 FGoneBefore = 0; // the rows before it were passed by a reader that gives them back
  qint64 FReleaseAt = 0;  // the first row at which GiveBackBefore has work
  ZMappedBlocks::TPageTaker *FTaker = nullptr;
};

// ---- TDirMySqlQuery -----------------------------------------------------------------

TDirMySqlQuery::TDirMySqlQuery(TDirMySqlConnect *AConnect, TDirMySqlTransact *ATransact) {
  FConnect = AConnect;
  FTransact = ATransact;
  FStoreResult = true;
}

TDirMySqlQuery::TDirMySqlQuery(TDirMySqlConnect *AConnect, TDirMySqlTransact *ATransact,
                               PMYSQL_RES AHandle, std::unique_ptr<TRowStore> Rows)
    : TDirMySqlQuery(AConnect, ATransact) {
  FHandle = AHandle;
  FRows = std::move(Rows);
  FTextIsUtf8 = SessionTextIsUtf8();
  FetchRow();
  FActive = true;
  FStatus = qsTuplesOk;
  GetFieldNames();
  First();
}

std::unique_ptr<TDirMySqlQuery::TRowStore> TDirMySqlQuery::ReadRows(PMYSQL Session,
                                                                    PMYSQL_RES Result) {
  auto rows = std::make_unique<TRowStore>(MySqlNumFields(Result));
  if (TMySqlRowReaders library; MySqlLibraryRowReaders(Result, library)) {
    while (MYSQL_ROW row = library.FetchRow(Result))
      rows->Append(row, library.FetchLengths(Result));
  } else {
    while (MYSQL_ROW row = MySqlFetchRow(Result))
      rows->Append(row, MySqlFetchLengths(Result));
  }
  // The end of the rows and a failure while reading them look the same.
  if (MySqlErrno(Session) != 0)
    return nullptr;
  return rows;
}

bool TDirMySqlQuery::SessionTextIsUtf8() const {
  const auto *connect = dynamic_cast<const TDirMySqlConnect *>(FConnect);
  return connect && connect->UsesClientCharset() &&
         MySqlCharsetToEncoding(connect->ClientCharset()) == ctUtf8;
}

TDirMySqlQuery::~TDirMySqlQuery() {
  TDirMySqlQuery::Close();
}

TDirMySqlTransact *TDirMySqlQuery::MyTransact() const {
  return dynamic_cast<TDirMySqlTransact *>(FTransact);
}

PMYSQL TDirMySqlQuery::SessionHandle() const {
  TDirMySqlTransact *t = MyTransact();
  return t ? t->Handle() : nullptr;
}

bool TDirMySqlQuery::SessionReady() const {
  return FConnect && FTransact && FConnect->Active() && FTransact->Active() && SessionHandle();
}

QByteArray TDirMySqlQuery::FromUnicode(const QString &Value) {
  return FConnect ? FConnect->FromUnicode(Value) : Value.toUtf8();
}

QString TDirMySqlQuery::ToUnicode(const QByteArray &Value) {
  if (!FConnect)
    return QString::fromUtf8(Value);
  QString text = FConnect->ToUnicode(Value);
  if (text.isEmpty() && !Value.isEmpty())
    text = AnsiToUnicode(Value);
  return text;
}

void TDirMySqlQuery::Report(const QString &Sql, const QString &Result, bool Started, int ExecTime,
                            int FetchTime) {
  TDirMySqlTransact *t = MyTransact();
  MonitorList()->InvokeEvent(Sql, Result, t ? t->ThreadIDStr() : QStringLiteral("0"), Started,
                             ExecTime, FetchTime);
}

TDirMySqlQuery *TDirMySqlQuery::NextResult() {
  TakeDeferredRows();
  return FNextResults.isEmpty() ? nullptr : FNextResults.takeFirst();
}

bool TDirMySqlQuery::GetBof() {
  TakeDeferredRows();
  if (FStoreResult)
    return FBof;
  return FRecno == 0 && !FRow && !FPackedRow;
}

QString TDirMySqlQuery::GetError() {
  if (FStatus == qsTuplesOk || FStatus == qsCommandOk || !FConnect || !FTransact)
    return QString();
  return FTransact->Error();
}

void TDirMySqlQuery::DrainPendingResults() {
  PMYSQL h = SessionHandle();
  if (!FPendingResults || !h)
    return;
  FPendingResults = false;
  while (MySqlNextResult(h) == 0) {
    if (PMYSQL_RES r = MySqlStoreResult(h))
      MySqlFreeResult(r);
  }
}

qint64 TDirMySqlQuery::Execute() {
  TDirQuery::Execute();
  FHandle = nullptr;
  FStatus = qsFail;
  if (!SessionReady())
    return 0;
  const PMYSQL h = SessionHandle();
  const QString sql = RemoveTrailingSemicolons(FSql.trimmed());
  Report(sql, QString(), true, -1, -1);
  const QByteArray bytes = FromUnicode(sql);
  QElapsedTimer timer;
  timer.start();
  int time = 0;
  if (MySqlRealQuery(h, bytes.constData(), bytes.size()) == 0) {
    FStatus = qsCommandOk;
    // Every result is taken, whatever the statement is, so that the session
    // is ready for the next one.
    bool readFailed = false;
    if (PMYSQL_RES r = MySqlStoreResult(h)) {
      FAffectedRows = static_cast<qint64>(MySqlNumRows(r));
      MySqlFreeResult(r);
    } else {
      // see OpenOnce: a result that failed while it was read is a failure
      readFailed = MySqlErrno(h) != 0;
      FAffectedRows = static_cast<qint64>(MySqlAffectedRows(h));
    }
    int next = readFailed ? 1 : -1;
    while (!readFailed && (next = MySqlNextResult(h)) == 0) {
      if (PMYSQL_RES r = MySqlStoreResult(h))
        MySqlFreeResult(r);
    }
    if (next > 0)
      FStatus = qsFail;
    time = elapsedMs(timer);
  }
  Report(sql, FTransact->Error(), false, FStatus == qsCommandOk ? time : 0, -1);
  if (FStatus == qsCommandOk && MayChangeSqlMode(sql))
    MyTransact()->ReadSqlMode();
  return FAffectedRows;
}

void TDirMySqlQuery::Open() {
  TDirMySqlTransact *t = MyTransact();
  const bool retry = t && t->ReopenQueryOnLost() && IsReadOnlyStatement(FSql);
  if (!retry) {
    OpenOnce();
    return;
  }
  for (int attempt = 1;; ++attempt) {
    OpenOnce();
    const int code = ErrorCode();
    if (code != 2013 && code != 2006)
      return;
    if (attempt == 1 && t->OnOpenLost)
      t->OnOpenLost();
    QThread::msleep(100);
    if (attempt >= 4)
      return;
  }
}

void TDirMySqlQuery::OpenOnce() {
  FDelayedError.clear();
  if (!SessionReady())
    return;
  TDirQuery::Open();
  Close();
  FActive = false;
  FAffectedRows = 0;
  FRow = nullptr;
  FPackedRow = nullptr;
  FStatus = qsNotImplemented;
  const PMYSQL h = SessionHandle();
  const QString sql = RemoveTrailingSemicolons(FSql.trimmed());
  Report(sql, QString(), true, -1, -1);
  const QByteArray bytes = FromUnicode(sql);
  QElapsedTimer timer;
  timer.start();
  int execTime = 0, fetchTime = -1;
  if (MySqlRealQuery(h, bytes.constData(), bytes.size()) == 0) {
    execTime = elapsedMs(timer);
    FAffectedRows = static_cast<qint64>(MySqlAffectedRows(h));
    if (FStoreResult) {
      QElapsedTimer fetch;
      fetch.start();
      // Every result is read whole into a store of rows, the first one
      // kept here and the others queued; the first one's rows may wait for
      // their reader instead.
      bool readFailed = false;
      PMYSQL_RES first = MySqlUseResult(h);
      if (first && FDeferStoredRows && MySqlNumFields(first) > 0) {
        FHandle = first;
        FRowsDeferred = true;
        FPendingResults = true;
      } else if (first) {
        readFailed = !TakeResult(first);
      } else {
        readFailed = MySqlErrno(h) != 0;
      }
      fetchTime = elapsedMs(fetch);
      if (!FRowsDeferred)
        TakeFurtherResults(readFailed);
    } else {
      FHandle = MySqlUseResult(h);
      FStreamEnded = false;
      FPendingResults = true;
      fetchTime = 0;
    }
    FTextIsUtf8 = SessionTextIsUtf8();
    if (FHandle) {
      if (MySqlNumFields(FHandle) > 0) {
        if (!FRowsDeferred)
          FetchRow();
        FActive = true;
        FStatus = qsTuplesOk;
      }
      GetFieldNames();
    } else if (FTransact->Error().isEmpty()) {
      FStatus = qsCommandOk;
    }
    if (!FHandle)
      DrainPendingResults();
  }
  if (FRowsDeferred) {
    // Whether there are rows is not known yet.
    FRecno = 0;
    FBof = FEof = false;
  } else {
    First();
  }
  Report(sql, FTransact->Error(), false, execTime, fetchTime);
  if (MayChangeSqlMode(sql)) {
    // A streamed result (or rows left waiting) holds the session until it
    // is closed.
    if ((FStoreResult && !FRowsDeferred) || !FHandle)
      MyTransact()->ReadSqlMode();
    else
      MyTransact()->SetSqlModeStale();
  }
}

bool TDirMySqlQuery::TakeResult(PMYSQL_RES Result) {
  std::unique_ptr<TRowStore> rows = ReadRows(SessionHandle(), Result);
  if (!rows || MySqlNumFields(Result) == 0) {
    MySqlFreeResult(Result);
    return rows != nullptr;
  }
  if (!FHandle) {
    FHandle = Result;
    FRows = std::move(rows);
  } else {
    FNextResults.append(new TDirMySqlQuery(dynamic_cast<TDirMySqlConnect *>(FConnect), MyTransact(),
                                           Result, std::move(rows)));
  }
  return true;
}

void TDirMySqlQuery::TakeFurtherResults(bool ReadFailed) {
  const PMYSQL h = SessionHandle();
  // A result that failed while it was read (a killed statement) leaves its
  // error on the session; asking for further results would clear it and
  // the failure would pass for a statement without rows.
  int next = -1;
  while (!ReadFailed && (next = MySqlNextResult(h)) == 0) {
    if (PMYSQL_RES r = MySqlUseResult(h))
      ReadFailed = !TakeResult(r);
  }
  if (next > 0 || (ReadFailed && FHandle))
    FDelayedError = FTransact->Error();
}

bool TDirMySqlQuery::ReadStoredRows(const std::function<void()> &Row) {
  if (!FRowsDeferred)
    return true;
  FRowsDeferred = false;
  FPackedRow = nullptr;
  // Until the last row, closing (after a reader's exception) still drains
  // the results behind this one.
  auto rows = std::make_unique<TRowStore>(MySqlNumFields(FHandle));
  qint64 count = 0;
  TMySqlRowReaders library;
  const bool fromLibrary = MySqlLibraryRowReaders(FHandle, library);
  while ((FRow = fromLibrary ? library.FetchRow(FHandle) : MySqlFetchRow(FHandle))) {
    FFieldLengths = fromLibrary ? library.FetchLengths(FHandle) : MySqlFetchLengths(FHandle);
    FRecno = int(count);
    FBof = FEof = false;
    Row();
    rows->CountPassed(FFieldLengths);
    ++count;
  }
  FRow = nullptr;
  FFieldLengths = nullptr;
  // The end of the rows and a failure while reading them look the same.
  const bool failed = MySqlErrno(SessionHandle()) != 0;
  FRows = std::move(rows);
  FRecno = count > 0 ? int(count - 1) : 0;
  FBof = count == 0;
  FEof = true;
  if (failed) {
    FStatus = qsFail;
    FDelayedError = FTransact->Error();
    return false;
  }
  FPendingResults = false;
  TakeFurtherResults(false);
  return true;
}

void TDirMySqlQuery::TakeWaitingRows() {
  FRowsDeferred = false;
  std::unique_ptr<TRowStore> rows = ReadRows(SessionHandle(), FHandle);
  if (!rows) {
    FStatus = qsFail;
    FDelayedError = FTransact->Error();
    rows = std::make_unique<TRowStore>(MySqlNumFields(FHandle));
  } else {
    FPendingResults = false;
    TakeFurtherResults(false);
  }
  FRows = std::move(rows);
  First();
}

void TDirMySqlQuery::Close() {
  TDirQuery::Close();
  FRowsDeferred = false;
  if (FHandle) {
    MySqlFreeResult(FHandle);
    FHandle = nullptr;
  }
  FRows.reset();
  FCachedHandle = nullptr;
  DrainPendingResults();
  if (TDirMySqlTransact *t = MyTransact(); t && t->SqlModeStale())
    t->ReadSqlMode();
  qDeleteAll(FNextResults);
  FNextResults.clear();
  FActive = false;
  FRow = nullptr;
  FFieldLengths = nullptr;
  FPackedRow = nullptr;
  FFieldNames.clear();
}

void TDirMySqlQuery::ShowDatabases(const QString &DatabaseName) {
  if (FActive)
    Close();
  QString sql = QStringLiteral("SHOW DATABASES");
  if (!DatabaseName.isEmpty())
    sql += QStringLiteral(" LIKE '%1'").arg(MySqlEscapeText(DatabaseName, EscapeMode()));
  SetSql(sql);
  Open();
}

void TDirMySqlQuery::ShowTables(const QString &TableName) {
  if (FActive)
    Close();
  QString sql = QStringLiteral("SHOW TABLES");
  if (!TableName.isEmpty())
    sql += QStringLiteral(" LIKE '%1'").arg(MySqlEscapeText(TableName, EscapeMode()));
  SetSql(sql);
  Open();
}

void TDirMySqlQuery::ShowColumns(const TZTableInfo *Table, const QString &ColumnName) {
  if (FActive)
    Close();
  const bool quoted = MySqlIdentQuotingSupported(SessionHandle());
  QString sql = QStringLiteral("SHOW COLUMNS FROM ") +
                (Table ? Table->GetTableName(quoted, dtMySql) : QString());
  if (!ColumnName.isEmpty())
    sql += QStringLiteral(" LIKE '%1'").arg(MySqlEscapeText(ColumnName, EscapeMode()));
  SetSql(sql);
  Open();
}

void TDirMySqlQuery::ShowIndexes(const TZTableInfo *Table) {
  if (FActive)
    Close();
  const bool quoted = MySqlIdentQuotingSupported(SessionHandle()) || !SessionHandle();
  SetSql(QStringLiteral("SHOW INDEX FROM ") +
         (Table ? Table->GetTableName(quoted, dtMySql) : QString()));
  Open();
}

// Inlined into the moves (with TRowStore::RowAt): asked for every row. A
// stored row is only found: its values are pointed at when one is read.
Q_ALWAYS_INLINE void TDirMySqlQuery::FetchRow() {
  FRow = nullptr;
  FFieldLengths = nullptr;
  FPackedRow = nullptr;
  if (FRows) {
    if (const uint32_t *row = FRows->RowAt(FRecno)) {
      FPackedRow = row;
      FPackedValues = reinterpret_cast<const char *>(row + FRows->Columns());
    }
    return;
  }
  if (!FHandle)
    return;
  FRow = MySqlFetchRow(FHandle);
  FFieldLengths = FRow ? MySqlFetchLengths(FHandle) : nullptr;
  if (!FRow && !FStoreResult)
    FStreamEnded = true;
}

void TDirMySqlQuery::UnpackRow() {
  FRows->Unpack(FPackedRow, FRowValues, FRowLengths);
  FRow = FRowValues.data();
  FFieldLengths = FRowLengths.data();
  FPackedRow = nullptr;
}

void TDirMySqlQuery::SeekAndFetch() {
  if (FHandle)
    FetchRow();
}

void TDirMySqlQuery::First() {
  TakeDeferredRows();
  if (!FStoreResult)
    return;
  TDirQuery::First();
  SeekAndFetch();
}

void TDirMySqlQuery::Last() {
  TakeDeferredRows();
  if (!FStoreResult)
    return;
  TDirQuery::Last();
  SeekAndFetch();
}

void TDirMySqlQuery::Prev() {
  TakeDeferredRows();
  if (!FStoreResult)
    return;
  TDirQuery::Prev();
  SeekAndFetch();
}

void TDirMySqlQuery::Go(int Num) {
  TakeDeferredRows();
  if (!FStoreResult)
    return;
  TDirQuery::Go(Num);
  SeekAndFetch();
}

void TDirMySqlQuery::Next() {
  TakeDeferredRows();
  if (!FStoreResult) {
    if (!FRow && !FPackedRow)
      return;
    FetchRow();
    if (FRow || FPackedRow)
      ++FRecno;
    return;
  }
  if (FHandle && FRows) {
    // A step through the rows taken at opening, as the general step takes
    // it, without asking for their count through the session: the reader
    // of a large result makes it for every row.
    const qint64 n = FRows->Count();
    FBof = false;
    if (FRecno < n - 1) {
      ++FRecno;
      FEof = false;
      if (FReleasePassedRows)
        FRows->ReleaseBefore(FRecno, FPageTaker);
      FetchRow();
      return;
    }
    FEof = true;
    if (n < 1)
      FBof = true;
    FRow = nullptr;
    FPackedRow = nullptr;
    return;
  }
  const int before = FRecno;
  TDirQuery::Next();
  if (FRecno != before) {
    if (FReleasePassedRows && FRows)
      FRows->ReleaseBefore(FRecno, FPageTaker);
    FetchRow();
  } else if (FEof) {
    FRow = nullptr;
    FPackedRow = nullptr;
  }
}

int TDirMySqlQuery::FieldCount() {
  if (!FHandle)
    return 0;
  // Asked for every value: the column count of a result never changes.
  if (FCachedHandle != FHandle) {
    FCachedHandle = FHandle;
    FFieldCount = static_cast<int>(MySqlNumFields(FHandle));
    FRowCount = -1;
  }
  return FFieldCount;
}

qint64 TDirMySqlQuery::RecordCount() {
  if (!FHandle)
    return 0;
  TakeDeferredRows();
  if (FRows)
    return FRows->Count();
  if (FStoreResult) {
    FieldCount();
    if (FRowCount < 0)
      FRowCount = static_cast<qint64>(MySqlNumRows(FHandle));
    return FRowCount;
  }
  if (FStreamEnded)
    return static_cast<qint64>(MySqlNumRows(FHandle));
  return -1;
}

PMYSQL_FIELD TDirMySqlQuery::FieldAt(int FieldNum) {
  if (!FHandle || FieldNum < 0 || FieldNum >= FieldCount())
    return nullptr;
  MySqlFieldSeek(FHandle, static_cast<unsigned>(FieldNum));
  return MySqlFetchField(FHandle);
}

QString TDirMySqlQuery::FieldName(int FieldNum) {
  const PMYSQL_FIELD f = FieldAt(FieldNum);
  return f ? ToUnicode(QByteArray(f->name, static_cast<int>(f->name_length))) : QString();
}

int TDirMySqlQuery::FieldType(int FieldNum) {
  const PMYSQL_FIELD f = FieldAt(FieldNum);
  return f ? (static_cast<int>(f->type) & 0xFF) : 0;
}

int TDirMySqlQuery::FieldFlags(int FieldNum) {
  const PMYSQL_FIELD f = FieldAt(FieldNum);
  return f ? static_cast<int>(f->flags) : 0;
}

int TDirMySqlQuery::FieldSize(int FieldNum) {
  if (FPackedRow)
    UnpackRow();
  if (!FFieldLengths || FieldNum < 0 || FieldNum >= FieldCount())
    return 0;
  return static_cast<int>(FFieldLengths[FieldNum]);
}

int TDirMySqlQuery::FieldMaxSize(int FieldNum) {
  const PMYSQL_FIELD f = FieldAt(FieldNum);
  if (!f)
    return 0;
  // The longest value of a stored result, as the library's stored form tells it.
  const unsigned long longest = FRows ? FRows->MaxLength(unsigned(FieldNum)) : f->max_length;
  return static_cast<int>(std::max({longest, f->max_length, f->length}));
}

int TDirMySqlQuery::FieldDecimals(int FieldNum) {
  const PMYSQL_FIELD f = FieldAt(FieldNum);
  return f ? static_cast<int>(f->decimals) : 0;
}

int TDirMySqlQuery::FieldPrecision(int FieldNum) {
  const PMYSQL_FIELD f = FieldAt(FieldNum);
  if (!f)
    return 0;
  if (f->type == 8)
    return (f->flags & 0x20) ? 20 : 0;
  if (f->type == 246) {
    const int p = static_cast<int>(f->length) - 2 + (f->decimals == 0 ? 1 : 0);
    return p > 0 ? p : 0;
  }
  return 0;
}

TFieldType TDirMySqlQuery::FieldDataType(int FieldNum) {
  const PMYSQL_FIELD f = FieldAt(FieldNum);
  if (!f)
    return ftUnknown;
  TDirMySqlTransact *t = MyTransact();
  return MySqlFieldDataType(static_cast<int>(f->type) & 0xFF, f->flags, t ? t->ServerVersion() : 0);
}

const char *TDirMySqlQuery::FieldBuffer(int FieldNum) {
  TakeRow();
  if (!FHandle || !FRow || FieldNum < 0 || FieldNum >= FieldCount())
    return nullptr;
  return FRow[FieldNum];
}

bool TDirMySqlQuery::FieldIsNull(int FieldNum) {
  TakeRow();
  if (!FRow || FieldNum < 0 || FieldNum >= FieldCount())
    return true;
  if (FFieldLengths && FFieldLengths[FieldNum] != 0)
    return false;
  return FRow[FieldNum] == nullptr;
}

QByteArray TDirMySqlQuery::FieldPlain(int FieldNum) {
  return FieldView(FieldNum).toByteArray();
}

QByteArrayView TDirMySqlQuery::FieldView(int FieldNum) {
  TakeRow();
  if (!FRow || FieldNum < 0 || FieldNum >= FieldCount() || !FRow[FieldNum])
    return QByteArrayView();
  return QByteArrayView(FRow[FieldNum], FFieldLengths ? qsizetype(FFieldLengths[FieldNum])
                                                      : qsizetype(qstrlen(FRow[FieldNum])));
}

QString TDirMySqlQuery::Field(int FieldNum) {
  // Decoded from the row itself, without a copy of its bytes first. Plain
  // ASCII reads the same in every character set a client session can have.
  const QByteArrayView bytes = FieldView(FieldNum);
  if (!bytes.isEmpty() && IsPlainAsciiBytes(bytes.data(), bytes.size()))
    return QString::fromLatin1(bytes.data(), bytes.size());
  return ToUnicode(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

QByteArrayView TDirMySqlQuery::FieldUtf8(int FieldNum, QByteArray &Scratch) {
  return Utf8Of(FieldNum, FieldView(FieldNum), Scratch);
}

QByteArrayView TDirMySqlQuery::ConvertedUtf8Of(int FieldNum, QByteArrayView Value,
                                               QByteArray &Scratch) {
  if (FTextIsUtf8 && Value.isValidUtf8())
    return Value;
  Scratch = Field(FieldNum).toUtf8();
  return Scratch;
}

QByteArray TDirMySqlQuery::FieldBytes(int FieldNum) {
  return FieldPlain(FieldNum);
}

QString TDirMySqlQuery::StringToSql(const QString &Value) {
  return MySqlEscapeText(Value, EscapeMode());
}

TMySqlEscapeMode TDirMySqlQuery::EscapeMode() const {
  const TDirMySqlTransact *t = MyTransact();
  return t ? t->EscapeMode() : emBackslashEscapes;
}
