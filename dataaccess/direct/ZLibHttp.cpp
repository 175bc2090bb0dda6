#include "dataaccess/direct/ZLibHttp.h"

#include <QRegularExpression>

#include <errmsg.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>

TZHttpException::TZHttpException(const QString &msg, int httpErr)
    : Exception(msg), FHttpError(httpErr) {}

// ---- form and reply ---------------------------------------------------------------

QByteArray HttpFormEscape(const QByteArray &value) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(value.size() + value.size() / 8 + 4);
  for (char ch : value) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 32 || ch == '%' || ch == '&' || ch == '+' || ch == '=') {
      out.append('%');
      out.append(hex[b >> 4]);
      out.append(hex[b & 15]);
    } else if (ch == ' ') {
      out.append('+');
    } else {
      out.append(ch);
    }
  }
  return out;
}

QByteArray BuildHttpTunnelForm(const QByteArray &serverType, const QByteArray &host,
                               const QByteArray &port, const QByteArray &user,
                               const QByteArray &password, const QByteArray &database,
                               const QByteArray &charset, bool commit, const TByteItems &queries) {
  QByteArray form;
  auto field = [&form](const QByteArray &name, const QByteArray &value) {
    if (!form.isEmpty())
      form.append('&');
    form.append(name);
    form.append('=');
    form.append(HttpFormEscape(value));
  };
  field("server", serverType);
  field("host", host);
  field("port", port == "0" ? QByteArray() : port);
  field("user", user);
  field("password", password);
  field("dbname", database);
  if (!charset.isEmpty())
    field("charset", charset);
  if (commit)
    field("commit", "1");
  // Asks for the columns' counts of decimals after their character sets;
  // earlier scripts do not know the field and send neither.
  field("decimals", "1");
  for (int i = 0; i < queries.size(); ++i)
    field("r" + QByteArray::number(i + 1), queries.at(i));
  return form;
}

TByteItems ParseHttpReplyItems(const QByteArray &data) {
  TByteItems items;
  items.reserve(100);
  const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
  const qsizetype n = data.size();
  qsizetype pos = 0;
  while (pos < n) {
    quint64 len = p[pos++];
    if (len == 255) {
      if (n - pos < 4)
        break;
      len = quint64(p[pos]) | quint64(p[pos + 1]) << 8 | quint64(p[pos + 2]) << 16 |
            quint64(p[pos + 3]) << 24;
      pos += 4;
    }
    const qsizetype take = static_cast<qsizetype>(qMin<quint64>(len, quint64(n - pos)));
    items.append(data.mid(pos, take));
    pos += take;
    if (items.size() == items.capacity())
      items.reserve(items.size() + 100);
  }
  return items;
}

QByteArray CheckHttpTunnelReply(const QByteArray &reply, int &errNo) {
  if (reply.size() >= 3 && reply.startsWith("OK:"))
    return reply.mid(3);
  const QString text = QString::fromUtf8(reply);
  if (!text.startsWith(QLatin1String("err:")))
    throw Exception(QStringLiteral("http: malformed responce \"") + text.left(300) +
                    QLatin1Char('"'));
  QString msg = text.mid(5, 200);
  const int hash = msg.indexOf(QLatin1Char('#'));
  if (hash >= 0 && hash < 7) {
    bool ok = false;
    const int number = msg.left(hash).toInt(&ok);
    errNo = ok ? number : -1;
    msg = msg.mid(hash + 1, 200);
  }
  throw Exception(QStringLiteral("http: ") + msg.left(200));
}

// ---- exchange -----------------------------------------------------------------------

namespace {

THttpReply exchange(const QString &url, const QByteArray *data, bool get,
                    const std::atomic<bool> *cancel, const TZHttpProgress &progress,
                    const TZHttpTimeouts &timeouts = TZHttpTimeouts()) {
  THttpProgress step;
  if (progress)
    step = [&progress](qint64 pos, qint64 total) {
      progress(static_cast<int>(qMin<qint64>(pos, INT_MAX)),
               static_cast<int>(qMin<qint64>(total, INT_MAX)));
    };
  THttpSettings settings = GetHttpSettings();
  if (timeouts.ConnectSeconds > 0)
    settings.ConnectTimeoutSeconds = timeouts.ConnectSeconds;
  if (timeouts.AnswerSeconds > 0)
    settings.TimeoutSeconds = timeouts.AnswerSeconds;
  try {
    return HttpExchange(url, get, data ? *data : QByteArray(),
                        QByteArrayLiteral("application/x-www-form-urlencoded"), cancel, step,
                        settings);
  } catch (const ENetError &e) {
    // No window asks for the login a web server wants: the message says
    // where it goes.
    QString message = e.Message();
    if (e.IsHttpStatus() && e.Code() == 401)
      message += QStringLiteral(" - the web server asks for a login: give it in the URL "
                                "(https://user:password@host/path)");
    throw TZHttpException(message, e.Code());
  }
}

} // namespace

void HttpTunnelRequest(const QString &url, const QByteArray *data, bool get, QByteArray &reply,
                       const std::atomic<bool> *cancel, const TZHttpProgress &progress) {
  reply = exchange(url, data, get, cancel, progress).Body;
}

void BuildHttpTunnelRequest(const QString &url, const QByteArray &serverType,
                            const QByteArray &host, const QByteArray &port, const QByteArray &user,
                            const QByteArray &password, const QByteArray &database,
                            const QByteArray &charset, bool commit, const TByteItems &queries,
                            const std::atomic<bool> *cancel, QByteArray &reply, int &errNo,
                            bool *nonTransactional, const TZHttpTimeouts &timeouts) {
  errNo = 0;
  if (nonTransactional)
    *nonTransactional = false;
  const QByteArray form = BuildHttpTunnelForm(serverType, host, port, user, password, database,
                                              charset, commit, queries);
  const THttpReply r = exchange(url, &form, false, cancel, TZHttpProgress(), timeouts);
  if (cancel && cancel->load())
    throw Exception(QStringLiteral("http: query was cancelled"));
  reply = CheckHttpTunnelReply(r.Body, errNo);
  if (nonTransactional)
    *nonTransactional = r.Header("X-Vantix-Nontransactional") == "1";
}

void HttpGetUrl(const QString &url, const std::atomic<bool> *cancel, QByteArray &reply,
                const TZHttpProgress &progress) {
  HttpTunnelRequest(url, nullptr, true, reply, cancel, progress);
}

// ---- statements ---------------------------------------------------------------------

namespace {

QByteArray firstWords(const QByteArray &lower, int count) {
  // Leading words of a lower-cased statement, comments skipped, blanks folded.
  QByteArray out;
  int i = 0;
  const int n = lower.size();
  int words = 0;
  while (i < n && words < count) {
    const char c = lower.at(i);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '/' && i + 1 < n && lower.at(i + 1) == '*' &&
               !(i + 2 < n && lower.at(i + 2) == '!')) {
      const int end = lower.indexOf("*/", i + 2);
      i = end < 0 ? n : end + 2;
    } else if ((c == '#') || (c == '-' && i + 2 < n && lower.at(i + 1) == '-' &&
                              (lower.at(i + 2) == ' ' || lower.at(i + 2) == '\t'))) {
      const int end = lower.indexOf('\n', i);
      i = end < 0 ? n : end + 1;
    } else {
      int j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(lower.at(j))) || lower.at(j) == '_'))
        ++j;
      if (j == i)
        break;
      if (!out.isEmpty())
        out.append(' ');
      out.append(lower.mid(i, j - i));
      ++words;
      i = j;
    }
  }
  return out;
}

bool startsWithNoCase(const QByteArray &text, const char *prefix) {
  const qsizetype n = static_cast<qsizetype>(std::strlen(prefix));
  return text.size() >= n && qstrnicmp(text.constData(), prefix, n) == 0;
}

// Statements that change nothing a rollback would take back.
bool leavesNothingToRollBack(const QByteArray &words) {
  const QByteArray first = words.left(words.indexOf(' ') < 0 ? words.size() : words.indexOf(' '));
  return first.isEmpty() || first == "select" || first == "set" || first == "show" ||
         first == "desc" || first == "describe" || first == "explain" || first == "help" ||
         first == "use" || first == "blob_read" || first == "savepoint" || first == "release" ||
         first == "rollback";
}

// SET autocommit = 0 (OFF, FALSE), in any of the forms the server takes:
// the server would keep every later change open until COMMIT or ROLLBACK.
bool switchesAutocommitOff(const QByteArray &lower) {
  static const QRegularExpression re(QStringLiteral(
      "^set\\s+(?:(?:session|local)\\s+|@@(?:session\\.|local\\.)?)?autocommit\\s*:?=\\s*"
      "(?:0|off|false|'off'|'0')\\s*(?:[,;]|$)"));
  return re.match(QString::fromLatin1(lower)).hasMatch();
}

// The database a USE statement chooses, its quotes taken off; empty for any
// other statement.
QByteArray usedDatabase(const QByteArray &statement) {
  static const QRegularExpression re(
      QStringLiteral(
          "^\\s*(?:/\\*(?!!).*?\\*/\\s*)*use(?:\\s+|(?=[`\"]))(`(?:[^`]|``)+`|\"(?:[^\"]|\"\")+\"|"
          "[^\\s;`\"/]+)\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // Byte for byte: the name is in the session's character set.
  const QRegularExpressionMatch m = re.match(QString::fromLatin1(statement));
  if (!m.hasMatch())
    return {};
  QString name = m.captured(1);
  if (name.startsWith(u'`'))
    name = name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
  else if (name.startsWith(u'"'))
    name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return name.toLatin1();
}

} // namespace

bool HttpStatementCommitsImplicitly(const QByteArray &statement) {
  const QByteArray w = firstWords(statement.toLower(), 3);
  const QList<QByteArray> words = w.split(' ');
  const QByteArray first = words.value(0);
  const QByteArray second = words.value(1);
  if (first == "create" || first == "drop")
    return second != "temporary"; // temporary tables do not end a transaction
  if (first == "alter" || first == "rename" || first == "truncate" || first == "grant" ||
      first == "revoke" || first == "install" || first == "uninstall" || first == "flush" ||
      first == "analyze" || first == "optimize" || first == "repair" || first == "cache" ||
      first == "reset")
    return true;
  if (first == "lock" || first == "unlock")
    return second == "tables" || second == "table";
  if (first == "check")
    return second == "table";
  if (first == "load")
    return second == "index";
  if (first == "set")
    return second == "password" || w.startsWith("set autocommit");
  // Opening a transaction inside one commits the open one.
  if (first == "start")
    return second == "transaction";
  if (first == "begin")
    return second == "work";
  return false;
}

TZHttpConnection::TZHttpConnection(const QString &Http) : FMagic(123456789), FHttpUrl(Http) {}

TZHttpConnection::~TZHttpConnection() {
  FMagic = 0;
}

bool TZHttpConnection::Connect(const QByteArray &Host, const QByteArray &Port,
                               const QByteArray &User, const QByteArray &Password,
                               const QByteArray &Database) {
  FHost = Host;
  FPort = Port;
  FUser = User;
  FPassword = Password;
  FDatabase = Database;
  FTransactionOpened = false;
  FCommittedSinceBegin = false;
  FConnecting = true;
  struct Done {
    bool &flag;
    ~Done() { flag = false; }
  } done{FConnecting};
  return Execute("connect");
}

void TZHttpConnection::SendRequest(const TByteItems &queries, bool commit) {
  QByteArray reply;
  int errNo = 0;
  FLastNonTransactional = false;
  struct ClearCancel {
    std::atomic<bool> &flag;
    ~ClearCancel() { flag.store(false); }
  } clear{FCancel};
  TZHttpTimeouts timeouts;
  timeouts.ConnectSeconds =
      FConnectTimeout > 0 ? FConnectTimeout : DefaultHttpConnectTimeoutSeconds;
  if (FConnecting)
    timeouts.AnswerSeconds = timeouts.ConnectSeconds;
  try {
    BuildHttpTunnelRequest(FHttpUrl, GetServerType(), FHost, FPort, FUser, FPassword, FDatabase,
                           FClientCharset, commit, queries, &FCancel, reply, errNo,
                           &FLastNonTransactional, timeouts);
  } catch (...) {
    FLastErrno = errNo;
    throw;
  }
  FLastErrno = errNo;
  SetReply(reply);
}

void TZHttpConnection::SetReply(const QByteArray &Body) {
  FResList = ParseHttpReplyItems(Body);
}

bool TZHttpConnection::Execute(const QByteArray &Query) {
  bool result = true;
  SetError(QString());
  FResList = TByteItems{QByteArray(2, '\0')};

  const QByteArray sql = Query.trimmed();
  if (sql.isEmpty())
    return result;
  const QByteArray lower = sql.toLower();

  const QByteArray words = firstWords(lower, 3);
  if (lower == "begin") {
    FInTransaction = true;
    FTransactionOpened = true;
    FCommittedSinceBegin = false;
    return result;
  }
  const bool rollback = words == "rollback" || words == "rollback work";
  if (rollback && FCommittedSinceBegin) {
    // Each of those requests was a server session of its own that committed
    // at its end; forgetting them here would report an undo that did not
    // happen.
    FInTransaction = false;
    FTrQueries.clear();
    FTransactionOpened = false;
    FCommittedSinceBegin = false;
    SetError(QStringLiteral(
        "http: ROLLBACK cannot take back the statements since the transaction began: the "
        "HTTP tunnel committed each of them at once"));
    return false;
  }
  if (lower == "rollback") {
    FInTransaction = false;
    FTrQueries.clear();
    FTransactionOpened = false;
    return result;
  }

  bool commit = !(FInTransaction && (FSupportTransactions || FInBatch));
  bool queued = false;
  bool implicitCommit = false;
  const bool ending = lower == "commit" || lower == "end";
  if (ending) {
    commit = true;
  } else {
    if (!commit && HttpStatementCommitsImplicitly(sql)) {
      // The server would commit the open transaction before such a statement
      // anyway; sending it once with the queue and the commit keeps it from
      // being run again with every later request.
      commit = true;
      implicitCommit = true;
    }
    FTrQueries.append(sql);
    queued = true;
  }
  if (commit && !implicitCommit)
    FInTransaction = false;

  bool sent = false;
  if (!FTrQueries.isEmpty() && (!(FInBatch && FInTransaction) || implicitCommit)) {
    result = false;
    TByteItems queries;
    if (!FStickQuery.isEmpty())
      queries.append(FStickQuery);
    queries.append(FTrQueries);
    try {
      SendRequest(queries, commit);
      result = true;
      sent = true;
      if (startsWithNoCase(sql, "SET search_path = ") ||
          startsWithNoCase(sql, "SET search_path TO ") || startsWithNoCase(sql, "SET SCHEMA "))
        FStickQuery = sql;
      // Each request is a session of its own, opened in the database it
      // names: the one a USE chose is named from now on, as a session
      // would stay in it.
      if (const QByteArray used = usedDatabase(sql); !used.isEmpty())
        FDatabase = used;
    } catch (const Exception &e) {
      SetError(e.Message());
    } catch (const std::exception &e) {
      SetError(QString::fromLocal8Bit(e.what()));
    }
  }

  if (ending || words.startsWith("commit") || (rollback && result)) {
    FTransactionOpened = false;
    FCommittedSinceBegin = false;
  } else if (words == "begin work" || words.startsWith("start transaction")) {
    // Sent on its own, it opens nothing the next request still sees; what
    // follows is committed at once, as after a BEGIN the tunnel does not
    // carry over.
    FTransactionOpened = true;
    FCommittedSinceBegin = false;
  } else if (sent && switchesAutocommitOff(lower)) {
    // The session that took it ends with the request; the next ones commit
    // each change as before, while the user expects a ROLLBACK to undo them.
    FTransactionOpened = true;
    FCommittedSinceBegin = false;
  } else if (implicitCommit || (sent && commit && HttpStatementCommitsImplicitly(sql))) {
    // The server ends a transaction before such a statement too.
    FTransactionOpened = false;
    FCommittedSinceBegin = false;
  } else if (sent && commit && FTransactionOpened && !leavesNothingToRollBack(words)) {
    FCommittedSinceBegin = true;
  }

  if (FInTransaction) {
    if (implicitCommit && sent) {
      // Everything so far is committed; the transaction goes on empty.
      FTrQueries.clear();
    } else if (queued && !FTrQueries.isEmpty() &&
               (!result || (sent && FLastNonTransactional) || startsWithNoCase(lower, "select") ||
                startsWithNoCase(lower, "set") || startsWithNoCase(lower, "blob_create") ||
                startsWithNoCase(lower, "blob_read"))) {
      // Reads need not be repeated; a statement the server refused must not
      // make every later request of the transaction fail again; and one whose
      // changes a rollback cannot take back (tables without transactions) is
      // done already, as it would be on the server.
      FTrQueries.removeLast();
    }
  } else {
    FTrQueries.clear();
  }
  return result;
}

QByteArray TZHttpConnection::GetStr(int idx) const {
  return idx >= 0 && idx < FResList.size() ? FResList.at(idx) : QByteArray();
}

int TZHttpConnection::GetInt(int idx) const {
  bool ok = false;
  const int v = GetStr(idx).toInt(&ok);
  return ok ? v : 0;
}

void TZHttpConnection::BatchEnd() {
  struct Leave {
    bool &flag;
    ~Leave() { flag = false; }
  } leave{FInBatch};
  if (!FTrQueries.isEmpty() && FInTransaction) {
    TByteItems queries;
    if (!FStickQuery.isEmpty())
      queries.append(FStickQuery);
    queries.append(FTrQueries);
    try {
      SendRequest(queries, false);
    } catch (const Exception &e) {
      SetError(e.Message());
      throw;
    }
  }
}

void TZHttpConnection::Reset() {
  FTrQueries.clear();
  FInTransaction = false;
  FTransactionOpened = false;
  FCommittedSinceBegin = false;
  FInBatch = false;
  SetError(QString());
}

// ---- results ----------------------------------------------------------------------

TZHttpResult::TZHttpResult(const TZHttpConnection *Conn) : FMagic(123456790) {
  if (Conn)
    FResList = Conn->ResList();
  bool ok = false;
  FNumFields = FResList.value(0).toInt(&ok);
  if (!ok || FNumFields < 0)
    FNumFields = 0;
  FNumRows = FResList.value(1).toInt(&ok);
  if (!ok || FNumRows < 0)
    FNumRows = 0;
}

TZHttpResult::~TZHttpResult() {
  FMagic = 0;
}

TZMyHttpConnection::TZMyHttpConnection(const QString &Http) : TZHttpConnection(Http) {}

void TZMyHttpConnection::SetError(const QString &Msg) {
  FError = Msg.toLocal8Bit();
}

bool TZMyHttpConnection::Connect(const QByteArray &Host, const QByteArray &Port,
                                 const QByteArray &User, const QByteArray &Password,
                                 const QByteArray &Database) {
  if (!TZHttpConnection::Connect(Host, Port, User, Password, Database))
    return false;
  FServerInfo = GetStr(0);
  FClientInfo = GetStr(1);
  FProtoInfo = static_cast<unsigned>(GetInt(2));
  FHostInfo = GetStr(3);
  return true;
}

TZMyTunnelResult *TZMyHttpConnection::CreateResult() {
  try {
    return new TZMyHttpResult(this);
  } catch (const Exception &e) {
    // As the client library does with a broken result: no result, and the
    // session carries the error.
    SetError(e.Message());
    SetLastErrno(CR_MALFORMED_PACKET);
    return nullptr;
  }
}

namespace {

// The column types a result can carry; any other number is not a reply of
// the tunnel script.
bool KnownFieldType(qulonglong type) {
  return type <= MYSQL_TYPE_TIME2 || (type >= MYSQL_TYPE_JSON && type <= MYSQL_TYPE_GEOMETRY);
}

constexpr unsigned BinaryCharsetNumber = 63;

// A list item of the script's after the rows: one number a column,
// separated by commas, none above Max. Anything else is not taken.
QList<unsigned> ColumnNumbers(const QByteArray &item, int cols, uint max) {
  const QList<QByteArray> parts = item.split(',');
  if (parts.size() != cols)
    return {};
  QList<unsigned> numbers;
  numbers.reserve(cols);
  for (const QByteArray &part : parts) {
    bool ok = false;
    const uint number = part.toUInt(&ok);
    if (!ok || part.isEmpty() || !std::isdigit(static_cast<unsigned char>(part.front())) ||
        number > max)
      return {};
    numbers.append(number);
  }
  return numbers;
}

// The script's items after the rows: the columns' character-set numbers,
// then (when the request asked for them) their counts of decimals. Older
// scripts send no such items; no more items than these are taken.
QList<unsigned> ColumnCharsets(const TByteItems &items, qsizetype at, int cols) {
  if (cols <= 0 || (items.size() != at + 1 && items.size() != at + 2))
    return {};
  return ColumnNumbers(items.at(at), cols, 0xFFFF);
}

QList<unsigned> ColumnDecimals(const TByteItems &items, qsizetype at, int cols) {
  if (cols <= 0 || items.size() != at + 2)
    return {};
  return ColumnNumbers(items.at(at + 1), cols, 0xFF);
}

// A tunnel script on PHP's native driver ("mysqlnd ..." as its client
// information) gets no BIT value as the server sent it: the driver reads the
// bytes as a big-endian number and hands the script its decimal text (and
// 0 for more than eight bytes: an expression's number of more than eight
// digits is lost before the script sees it). A script on the client library
// passes the bytes on.
bool ScriptGetsBitsAsNumbers(const QByteArray &clientInfo) {
  return clientInfo.startsWith("mysqlnd");
}

// The bytes the server sent for a BIT value that arrives as the driver's
// decimal text. A column flagged binary (an expression over a BIT column,
// which the server sends as the text of its number, or the rows of a UNION)
// takes as few bytes as the number needs, which gives back the text the
// server sent; a BIT(n) column itself the n bits in whole bytes. A value
// that is no such number (a script that passed the bytes on) stays as it is.
void RestoreBitBytes(QByteArray &item, unsigned long length, bool binaryFlagged) {
  const qsizetype digits = item.size() - 1;
  if (digits < 1 || digits > 20)
    return;
  for (qsizetype i = 1; i < item.size(); ++i)
    if (item.at(i) < '0' || item.at(i) > '9')
      return;
  bool ok = false;
  const quint64 value = item.mid(1).toULongLong(&ok);
  if (!ok)
    return;
  int width = 1;
  while (width < 8 && (value >> (8 * width)) != 0)
    ++width;
  if (!binaryFlagged)
    width = std::max<int>(width, int(std::clamp<unsigned long>((length + 7) / 8, 1, 8)));
  item.resize(1 + width);
  for (int i = 0; i < width; ++i)
    item[1 + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

// An earlier script sends no column's count of decimals. Where the reply
// tells it exactly, the result gives it back, so that a value keeps its fraction
// digits as it does read directly: a time or date-time column is as wide as
// its text ("-838:59:59" or "YYYY-MM-DD hh:mm:ss", then a point and the
// digits), and the server writes an exact decimal with all the digits of its
// scale. Floating columns are left without one: their text does not tell.
unsigned TunnelDecimals(const MYSQL_FIELD &f, const TByteItems &items, qsizetype first, int stride,
                        int rows) {
  switch (f.type) {
  case MYSQL_TYPE_TIME:
  case MYSQL_TYPE_TIME2:
  case MYSQL_TYPE_DATETIME:
  case MYSQL_TYPE_DATETIME2:
  case MYSQL_TYPE_TIMESTAMP:
  case MYSQL_TYPE_TIMESTAMP2: {
    const unsigned long base = f.type == MYSQL_TYPE_TIME || f.type == MYSQL_TYPE_TIME2 ? 10 : 19;
    return f.length >= base + 2 && f.length <= base + 7 ? unsigned(f.length - base - 1) : 0;
  }
  case MYSQL_TYPE_DECIMAL:
  case MYSQL_TYPE_NEWDECIMAL:
    for (int r = 0; r < rows; ++r) {
      const QByteArray &item = items.at(first + qsizetype(r) * stride);
      if (item.isEmpty())
        continue;
      const qsizetype point = item.indexOf('.', 1);
      return point < 0 ? 0 : unsigned(std::min<qsizetype>(item.size() - 1 - point, 38));
    }
    return 0;
  default:
    return 0;
  }
}

[[noreturn]] void MalformedResult(const QString &why) {
  throw Exception(QStringLiteral("http: malformed responce (%1)").arg(why));
}

} // namespace

TZMyHttpResult::TZMyHttpResult(const TZMyHttpConnection *Conn) : TZHttpResult(Conn) {
  auto number = [this](qsizetype idx) {
    bool ok = false;
    const qulonglong v = FResList.value(idx).toULongLong(&ok);
    return ok ? v : 0ULL;
  };
  // Every count is bounded by the items the reply holds before anything is
  // allocated for it: four items describe a column.
  const qsizetype items = FResList.size();
  if (FNumFields > (items - 2) / 4)
    MalformedResult(QStringLiteral("%1 columns announced in %2 items").arg(FNumFields).arg(items));
  const int cols = FNumFields;
  const qsizetype firstRow = 2 + qsizetype(4) * cols;
  // Rows the reply does not hold are not offered; without columns there are none.
  const qsizetype held = cols > 0 ? (items - firstRow) / cols : 0;
  if (held < FNumRows)
    FNumRows = int(held);
  for (int c = 0; c < cols; ++c) {
    const qulonglong type = number(3 + 4 * c);
    if (!KnownFieldType(type))
      MalformedResult(QStringLiteral("unknown column type %1").arg(type));
  }

  const qsizetype afterRows = firstRow + qsizetype(FNumRows) * cols;
  const QList<unsigned> charsets = ColumnCharsets(FResList, afterRows, cols);
  const QList<unsigned> decimals =
      charsets.isEmpty() ? QList<unsigned>() : ColumnDecimals(FResList, afterRows, cols);

  FFields.assign(cols, MYSQL_FIELD{});
  FFieldNames.resize(cols);
  FRow.assign(cols + 1, nullptr);
  FLengths.assign(cols + 1, 0);
  for (int c = 0; c < cols; ++c) {
    MYSQL_FIELD &f = FFields[c];
    FFieldNames[c] = FResList.value(2 + 4 * c);
    f.name = FFieldNames[c].data();
    f.name_length = static_cast<unsigned>(FFieldNames[c].size());
    unsigned long length = static_cast<unsigned long>(number(5 + 4 * c));
    f.type = static_cast<enum_field_types>(number(3 + 4 * c));
    if (f.type == MYSQL_TYPE_VAR_STRING) {
      for (int r = 0; r < FNumRows; ++r) {
        const qsizetype size = FResList.at(firstRow + qsizetype(r) * cols + c).size();
        if (size > 0 && static_cast<unsigned long>(size - 1) > length)
          length = static_cast<unsigned long>(size - 1);
      }
    }
    f.length = length;
    f.max_length = length;
    f.flags = static_cast<unsigned>(number(4 + 4 * c));
    f.decimals = !decimals.isEmpty() ? decimals.at(c)
                                     : TunnelDecimals(f, FResList, firstRow + c, cols, FNumRows);
    if (!charsets.isEmpty()) {
      f.charsetnr = charsets.at(c);
    } else if ((f.flags & BINARY_FLAG) &&
               (f.type == MYSQL_TYPE_TINY_BLOB || f.type == MYSQL_TYPE_MEDIUM_BLOB ||
                f.type == MYSQL_TYPE_LONG_BLOB || f.type == MYSQL_TYPE_BLOB)) {
      // A script that names no character sets: a BLOB column with the
      // binary flag is taken as one of the binary set, so that its bytes are
      // read and written as they are; a text of a binary collation (JSON)
      // is then read as bytes too, which loses nothing. Byte strings
      // (VARBINARY, BINARY) cannot be told from texts of a binary collation
      // there and stay texts.
      f.charsetnr = BinaryCharsetNumber;
    }
  }
  if (Conn && ScriptGetsBitsAsNumbers(Conn->ClientInfo())) {
    for (int c = 0; c < cols; ++c) {
      const MYSQL_FIELD &f = FFields[c];
      if (f.type != MYSQL_TYPE_BIT)
        continue;
      for (int r = 0; r < FNumRows; ++r)
        RestoreBitBytes(FResList[firstRow + qsizetype(r) * cols + c], f.length,
                        f.flags & BINARY_FLAG);
    }
  }
  FCurRow = 0;
  FFieldSeek = 0;
}

MYSQL_ROW TZMyHttpResult::Fetch() {
  if (FCurRow < 0 || FCurRow >= FNumRows)
    return nullptr;
  const qsizetype base = 2 + qsizetype(4) * FNumFields + qsizetype(FCurRow) * FNumFields;
  for (int c = 0; c < FNumFields; ++c) {
    QByteArray &item = FResList[base + c];
    if (item.isEmpty()) {
      FRow[c] = nullptr;
      FLengths[c] = 0;
    } else {
      FRow[c] = item.data() + 1;
      FLengths[c] = static_cast<unsigned long>(item.size() - 1);
    }
  }
  ++FCurRow;
  return FRow.data();
}

MYSQL_FIELD *TZMyHttpResult::Field(unsigned Index) {
  return Index < FFields.size() ? &FFields[Index] : nullptr;
}

void InstallMySqlHttpTunnel() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetMySqlTunnelFactory(
        [](const QString &Url) -> TZMyTunnelConnection * { return new TZMyHttpConnection(Url); });
  });
}
