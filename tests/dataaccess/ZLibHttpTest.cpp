#include "dataaccess/direct/ZLibHttp.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUuid>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>
#include <thread>

namespace {

QByteArray item(const QByteArray &bytes) {
  QByteArray out;
  if (bytes.size() < 255) {
    out.append(char(bytes.size()));
  } else {
    const quint32 n = static_cast<quint32>(bytes.size());
    out.append(char(255));
    out.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF));
    out.append(char((n >> 16) & 0xFF)).append(char((n >> 24) & 0xFF));
  }
  return out + bytes;
}

struct EscapeCase {
  QByteArray in;
  QByteArray out;
};

TEST(ZLibHttp, EscapesFormValuesByteByByte) {
  const EscapeCase cases[] = {
      {"a=1&b", "a%3D1%26b"},
      {"a b", "a+b"},
      {"\t", "%09"},
      {"+", "%2B"},
      {"100%", "100%25"},
      {QByteArray("\x00\x1f", 2), "%00%1F"},
      {"\xc3\xa9\xff", "\xc3\xa9\xff"}, // bytes above 127 pass unchanged
      {"select 'x';", "select+'x';"},
  };
  for (const EscapeCase &c : cases)
    EXPECT_EQ(HttpFormEscape(c.in), c.out) << c.in.toHex().constData();
}

TEST(ZLibHttp, BuildsFormFieldsInTheirOrder) {
  EXPECT_EQ(BuildHttpTunnelForm("mysql", "db.example", "3306", "u", "p&w", "test", "utf8mb4", true,
                                {"select 1", "x=y"}),
            QByteArray("server=mysql&host=db.example&port=3306&user=u&password=p%26w&dbname=test"
                       "&charset=utf8mb4&commit=1&decimals=1&r1=select+1&r2=x%3Dy"));
  // No charset, no commit, port 0 empty.
  EXPECT_EQ(BuildHttpTunnelForm("mysql", "h", "0", "u", "", "", "", false, {"connect"}),
            QByteArray("server=mysql&host=h&port=&user=u&password=&dbname=&decimals=1&r1=connect"));
}

struct ReplyCase {
  const char *name;
  QByteArray data;
  QList<QByteArray> items;
};

TEST(ZLibHttp, ParsesReplyItems) {
  const QByteArray b300(300, 'x');
  const QByteArray b254(254, 'y');
  const ReplyCase cases[] = {
      {"empty body", QByteArray(), {}},
      {"two short items", item("1") + item("42"), {"1", "42"}},
      {"empty item", item("a") + item("") + item("b"), {"a", "", "b"}},
      {"254 bytes use one length byte", item(b254), {b254}},
      {"300 bytes use the 255 marker", item(b300), {b300}},
      {"255 marker with fewer than 4 bytes ends the list",
       item("a") + QByteArray("\xff\x01\x00", 3),
       {"a"}},
      {"item running past the end takes what is there",
       QByteArray("\x05"
                  "abc",
                  4),
       {"abc"}},
      {"long item running past the end",
       QByteArray("\xff\x00\x01\x00\x00"
                  "abcd",
                  9),
       {"abcd"}},
      {"zero bytes inside items", item(QByteArray("\x00\x01", 2)), {QByteArray("\x00\x01", 2)}},
  };
  for (const ReplyCase &c : cases)
    EXPECT_EQ(ParseHttpReplyItems(c.data), c.items) << c.name;
  EXPECT_EQ(QByteArray(1, char(254)) + b254, item(b254));
  EXPECT_EQ(QByteArray("\xff\x2c\x01\x00\x00", 5) + b300, item(b300));
}

struct CheckCase {
  const char *name;
  QByteArray reply;
  bool ok;
  QByteArray body; // when ok
  QString message; // when not
  int errNo;
};

TEST(ZLibHttp, ChecksOkAndErrorReplies) {
  const QByteArray junk = "<html>" + QByteArray(400, 'z');
  const CheckCase cases[] = {
      {"ok with items", "OK:" + item("1"), true, item("1"), {}, 0},
      {"ok alone", "OK:", true, {}, {}, 0},
      {"error with number",
       "err: 1146#Table 't.x' doesn't exist",
       false,
       {},
       "http: Table 't.x' doesn't exist",
       1146},
      {"error without number",
       "err: missing field: host",
       false,
       {},
       "http: missing field: host",
       0},
      {"error with a text before the hash", "err: abc#def", false, {}, "http: def", -1},
      {"hash too far away is text", "err: 12345678#x", false, {}, "http: 12345678#x", 0},
      {"malformed",
       junk,
       false,
       {},
       QStringLiteral("http: malformed responce \"") + QString::fromLatin1(junk.left(300)) + "\"",
       0},
      {"too short for OK", "OK", false, {}, "http: malformed responce \"OK\"", 0},
  };
  for (const CheckCase &c : cases) {
    int errNo = 0;
    if (c.ok) {
      EXPECT_EQ(CheckHttpTunnelReply(c.reply, errNo), c.body) << c.name;
      continue;
    }
    try {
      CheckHttpTunnelReply(c.reply, errNo);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
      EXPECT_EQ(errNo, c.errNo) << c.name;
    }
  }
}

TEST(ZLibHttp, KnowsStatementsThatCommitImplicitly) {
  const std::pair<const char *, bool> cases[] = {
      {"CREATE TABLE t (a int)", true},
      {"  /* c */ drop table t", true},
      {"create temporary table t (a int)", false},
      {"ALTER TABLE t ADD b int", true},
      {"TRUNCATE t", true},
      {"lock tables t write", true},
      {"insert into t values (1)", false},
      {"update t set a = 1", false},
      {"select * from t", false},
      {"set autocommit = 1", true},
      {"set names utf8mb4", false},
      {"grant select on *.* to x", true},
      {"START TRANSACTION", true},
      {"begin work", true},
  };
  for (const auto &[sql, commits] : cases)
    EXPECT_EQ(HttpStatementCommitsImplicitly(sql), commits) << sql;
}

// A result built from a reply, without a server.
class CannedConnection : public TZMyHttpConnection {
public:
  // clientInfo: what the script's connect reply says of its MySQL driver.
  explicit CannedConnection(const QByteArray &clientInfo = QByteArray())
      : TZMyHttpConnection(QStringLiteral("http://127.0.0.1:9/")) {
    SetClientInfo(clientInfo);
  }
};

// ---- through the sandbox PHP server -------------------------------------------

// A copy of the served tunnel script beside it, with other ports and read
// timeout in its settings.
struct EditedScript {
  QString Path, Url;
  bool Ok = false;
  EditedScript(const QString &scriptUrl, const QList<int> &ports, int readTimeout) {
    const QString dir = qEnvironmentVariable("TESSALY_TEST_HTTP_DIR");
    QFile stock(dir + QStringLiteral("/vantixproxy.php"));
    if (!stock.open(QIODevice::ReadOnly))
      return;
    QString text = QString::fromUtf8(stock.readAll());
    QStringList list;
    for (int p : ports)
      list << QString::number(p);
    const QRegularExpression portLine(QStringLiteral("^\\$VANTIX_ALLOWED_PORTS = .*;$"),
                                      QRegularExpression::MultilineOption);
    const QRegularExpression timeoutLine(QStringLiteral("^\\$VANTIX_READ_TIMEOUT = \\d+;$"),
                                         QRegularExpression::MultilineOption);
    Ok = text.contains(portLine) && text.contains(timeoutLine);
    text.replace(portLine,
                 QStringLiteral("$VANTIX_ALLOWED_PORTS = array(%1);").arg(list.join(", ")));
    text.replace(timeoutLine, QStringLiteral("$VANTIX_READ_TIMEOUT = %1;").arg(readTimeout));
    const QString name = QStringLiteral("t-%1.php").arg(QUuid::createUuid().toString(QUuid::Id128));
    Path = dir + QLatin1Char('/') + name;
    Url = scriptUrl.left(scriptUrl.lastIndexOf(QLatin1Char('/')) + 1) + name;
    QFile f(Path);
    Ok = Ok && f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
  }
  ~EditedScript() { QFile::remove(Path); }
};

int LocalPort(int fd) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) != 0)
    return 0;
  return ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&a)->sin6_port
                                       : reinterpret_cast<sockaddr_in *>(&a)->sin_port);
}

// A loopback port that takes connections (the system completes them) and
// never says a word: what a non-MySQL service looks like to the script.
struct SilentPort {
  int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
  SilentPort() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(Fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(Fd, 8) != 0)
      Fd = -1;
  }
  ~SilentPort() { ::close(Fd); }
  int Port() const { return Fd < 0 ? 0 : LocalPort(Fd); }
};

// Passes connections to [::1]:Port() on to a port on 127.0.0.1, one at a
// time: the sandbox server listens on IPv4 only.
class Ipv6Relay {
public:
  explicit Ipv6Relay(int target) : FTarget(target) {
    FListen = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    if (::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(FListen, 8) != 0)
      return;
    FPort = LocalPort(FListen);
    FThread = std::thread([this] { Run(); });
  }
  ~Ipv6Relay() {
    FStop = true;
    if (FThread.joinable())
      FThread.join();
    ::close(FListen);
  }
  int Port() const { return FPort; }

private:
  void Run() {
    while (!FStop) {
      pollfd p{FListen, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0)
        continue;
      const int client = ::accept(FListen, nullptr, nullptr);
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(quint16(FTarget));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        Pump(client, server);
      ::close(server);
      ::close(client);
    }
  }
  void Pump(int a, int b) {
    char buf[16384];
    while (!FStop) {
      pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
      if (::poll(p, 2, 100) <= 0)
        continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
          continue;
        const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
        if (n <= 0 || ::write(p[1 - i].fd, buf, size_t(n)) != n)
          return;
      }
    }
  }

  int FTarget;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

struct TunnelSession {
  PMYSQL h = nullptr;
  ~TunnelSession() {
    if (h)
      MySqlClose(h);
  }
};

class ZLibHttpTunnel : public ::testing::Test {
protected:
  void SetUp() override { InstallMySqlHttpTunnel(); }

  // Connects a tunnel session to the scratch database; fails the test otherwise.
  void connect(TunnelSession &s, const QString &url, const tessaly::test::MySqlServer &server,
               const QString &db) {
    s.h = MySqlInit(url);
    ASSERT_NE(s.h, nullptr);
    ASSERT_TRUE(HttpConnectionOf(s.h));
    MySqlOptions(s.h, MYSQL_SET_CHARSET_NAME_, "utf8mb4");
    const QByteArray host = server.Host.toUtf8(), user = server.User.toUtf8(),
                     pass = server.Password.toUtf8(), name = db.toUtf8();
    ASSERT_EQ(MySqlRealConnect(s.h, host, user, pass, name, server.Port, nullptr, 0), s.h)
        << MySqlError(s.h).constData();
  }

  static int exec(const TunnelSession &s, const QByteArray &sql) {
    return MySqlQuery(s.h, sql.constData());
  }
};

QString directCount(const tessaly::test::MySqlServer &server, const QString &db,
                    const QString &table) {
  MYSQL *c = mysql_init(nullptr);
  QString out;
  if (mysql_real_connect(c, server.Host.toUtf8(), server.User.toUtf8(), server.Password.toUtf8(),
                         db.toUtf8(), server.Port, nullptr, 0) &&
      mysql_query(c, QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table).toUtf8()) == 0) {
    MYSQL_RES *r = mysql_store_result(c);
    if (MYSQL_ROW row = mysql_fetch_row(r))
      out = QString::fromUtf8(row[0]);
    mysql_free_result(r);
  } else {
    out = QString::fromUtf8(mysql_error(c));
  }
  mysql_close(c);
  return out;
}

TEST_F(ZLibHttpTunnel, ConnectsAndReadsValuesIntact) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  TunnelSession s;
  connect(s, url, server, db.Name());
  EXPECT_TRUE(MySqlGetServerInfo(s.h).contains("MariaDB")) << MySqlGetServerInfo(s.h).constData();
  EXPECT_GT(MySqlGetProtoInfo(s.h), 0u);
  EXPECT_FALSE(MySqlGetHostInfo(s.h).isEmpty());

  ASSERT_EQ(exec(s, "CREATE TABLE t (id INT PRIMARY KEY, txt VARCHAR(20), bin VARBINARY(10), "
                    "big MEDIUMTEXT) CHARACTER SET utf8mb4"),
            0)
      << MySqlError(s.h).constData();
  const QByteArray big(70000, 'q');
  ASSERT_EQ(
      exec(s, "INSERT INTO t VALUES (1, 'gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80', 0x00FF0A26, '" +
                  big + "'), (2, NULL, '', ''), (3, 'a=b&c+d', NULL, NULL)"),
      0)
      << MySqlError(s.h).constData();
  EXPECT_EQ(MySqlAffectedRows(s.h), 3u);

  ASSERT_EQ(exec(s, "SELECT id, txt, bin, big FROM t ORDER BY id"), 0);
  PMYSQL_RES r = MySqlStoreResult(s.h);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(MySqlNumFields(r), 4u);
  ASSERT_EQ(MySqlNumRows(r), 3u);
  MySqlFieldSeek(r, 1);
  PMYSQL_FIELD f = MySqlFetchField(r);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->name, "txt");
  EXPECT_EQ(f->type, MYSQL_TYPE_VAR_STRING);

  MYSQL_ROW row = MySqlFetchRow(r);
  ASSERT_NE(row, nullptr);
  unsigned long *len = MySqlFetchLengths(r);
  EXPECT_EQ(QByteArray(row[0], len[0]), "1");
  EXPECT_EQ(QByteArray(row[1], len[1]), "gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80");
  EXPECT_EQ(QByteArray(row[2], len[2]), QByteArray("\x00\xff\x0a\x26", 4));
  EXPECT_EQ(QByteArray(row[3], len[3]), big);

  row = MySqlFetchRow(r);
  len = MySqlFetchLengths(r);
  EXPECT_EQ(row[1], nullptr); // NULL
  ASSERT_NE(row[2], nullptr); // empty, not NULL
  EXPECT_EQ(len[2], 0u);

  row = MySqlFetchRow(r);
  EXPECT_EQ(QByteArray(row[1], MySqlFetchLengths(r)[1]), "a=b&c+d");
  EXPECT_EQ(row[2], nullptr);
  EXPECT_EQ(MySqlFetchRow(r), nullptr);
  MySqlFreeResult(r);

  // A statement without a result set has none.
  ASSERT_EQ(exec(s, "UPDATE t SET txt = 'x' WHERE id = 3"), 0);
  EXPECT_EQ(MySqlStoreResult(s.h), nullptr);
  EXPECT_EQ(MySqlAffectedRows(s.h), 1u);
}

// Every column read through the script has the count of decimals the
// server gives it directly (a FLOAT(7,2), ROUND(x, 2), a floating value's
// 31), so that a fixed scale shows its trailing zeros. A client that does not
// ask for them (an earlier version) gets the reply it reads: the character
// sets are the last item.
TEST_F(ZLibHttpTunnel, ColumnsHaveTheDecimalsTheServerGivesThemDirectly) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  TunnelSession s;
  connect(s, url, server, db.Name());
  ASSERT_EQ(exec(s, "CREATE TABLE fx (f FLOAT, f2 FLOAT(7,2), d3 DOUBLE(10,3), x DOUBLE, "
                    "de DECIMAL(12,4), t TIME(2), v VARCHAR(5))"),
            0)
      << MySqlError(s.h).constData();
  ASSERT_EQ(exec(s, "INSERT INTO fx VALUES (1.5, 1.5, 1.5, 1.5, 1.5, '01:02:03.5', 'a'), "
                    "(NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
            0)
      << MySqlError(s.h).constData();
  const QByteArray sql = "SELECT f, f2, d3, x, ROUND(x, 2), ROUND(x, 0), x * 1, f2 * 2, "
                         "TRUNCATE(x, 3), COALESCE(f2), de, de / 3, t, v, NULL FROM fx";
  QStringList direct;
  {
    MYSQL *c = mysql_init(nullptr);
    ASSERT_TRUE(mysql_real_connect(c, server.Host.toUtf8(), server.User.toUtf8(),
                                   server.Password.toUtf8(), db.Name().toUtf8(), server.Port,
                                   nullptr, 0));
    ASSERT_EQ(mysql_query(c, sql.constData()), 0) << mysql_error(c);
    MYSQL_RES *r = mysql_store_result(c);
    ASSERT_NE(r, nullptr);
    while (MYSQL_FIELD *f = mysql_fetch_field(r))
      direct << QStringLiteral("%1 %2").arg(QString::fromUtf8(f->name)).arg(f->decimals);
    mysql_free_result(r);
    mysql_close(c);
  }
  ASSERT_EQ(exec(s, sql), 0) << MySqlError(s.h).constData();
  PMYSQL_RES r = MySqlStoreResult(s.h);
  ASSERT_NE(r, nullptr);
  QStringList tunnel;
  while (PMYSQL_FIELD f = MySqlFetchField(r))
    tunnel << QStringLiteral("%1 %2").arg(QString::fromUtf8(f->name)).arg(f->decimals);
  MySqlFreeResult(r);
  EXPECT_EQ(tunnel.join(u'\n').toStdString(), direct.join(u'\n').toStdString());
  EXPECT_TRUE(direct.contains(QStringLiteral("f2 2")) && direct.contains(QStringLiteral("x 31")))
      << direct.join(u'\n').toStdString();

  // The same statement as an earlier client posts it.
  QByteArray form = BuildHttpTunnelForm(
      "mysql", server.Host.toUtf8(), QByteArray::number(server.Port), server.User.toUtf8(),
      server.Password.toUtf8(), db.Name().toUtf8(), "utf8mb4", false, {sql});
  ASSERT_TRUE(form.contains("&decimals=1&"));
  for (const bool asks : {false, true}) {
    SCOPED_TRACE(asks);
    const QByteArray posted = asks ? form : QByteArray(form).replace("&decimals=1&", "&");
    QByteArray reply;
    HttpTunnelRequest(url, &posted, false, reply, nullptr, TZHttpProgress());
    int errNo = 0;
    const TByteItems items = ParseHttpReplyItems(CheckHttpTunnelReply(reply, errNo));
    const int cols = 15, rows = 2;
    ASSERT_EQ(items.size(), 2 + 4 * cols + rows * cols + (asks ? 2 : 1));
    EXPECT_EQ(items.at(2 + 4 * cols + rows * cols).split(',').size(), cols);
    if (asks) {
      QStringList decimals;
      for (const QString &column : direct)
        decimals << column.section(u' ', -1);
      EXPECT_EQ(items.last().toStdString(), decimals.join(u',').toStdString());
    }
  }

  // A script of an earlier version, which sends no decimals: the session
  // reads the rows, the decimals told by the texts as before.
  const QString dir = qEnvironmentVariable("TESSALY_TEST_HTTP_DIR");
  QFile stock(dir + QStringLiteral("/vantixproxy.php"));
  ASSERT_TRUE(stock.open(QIODevice::ReadOnly));
  QByteArray text = stock.readAll();
  const QByteArray asked = "$withDecimals = vantix_field('decimals') === '1';";
  ASSERT_TRUE(text.contains(asked));
  text.replace(asked, "$withDecimals = false;");
  const QString name = QStringLiteral("e-%1.php").arg(QUuid::createUuid().toString(QUuid::Id128));
  QFile earlier(dir + QLatin1Char('/') + name);
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write(text) == text.size());
  earlier.close();
  const auto removeEarlier = qScopeGuard([&] { earlier.remove(); });
  TunnelSession e;
  connect(e, url.left(url.lastIndexOf(QLatin1Char('/')) + 1) + name, server, db.Name());
  ASSERT_EQ(exec(e, sql), 0) << MySqlError(e.h).constData();
  r = MySqlStoreResult(e.h);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(MySqlNumRows(r), 2u);
  QStringList told;
  while (PMYSQL_FIELD f = MySqlFetchField(r))
    told << QString::number(f->decimals);
  MySqlFreeResult(r);
  EXPECT_EQ(told.join(u',').toStdString(), "0,0,0,0,0,0,0,0,0,0,4,8,2,0,0");
}

TEST_F(ZLibHttpTunnel, ALargeResultArrivesWholeAndRight) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  // Made on the server itself: the rows and the BLOB only travel back.
  ASSERT_EQ(db.Exec(QStringLiteral(
                "CREATE TABLE r (id INT PRIMARY KEY, txt VARCHAR(40)) CHARACTER SET utf8mb4; "
                "INSERT INTO r SELECT seq, CONCAT('\u00e9t\u00e9 \u65e5\u672c ', seq) FROM "
                "seq_1_to_100000; "
                "CREATE TABLE b (id INT PRIMARY KEY, v LONGBLOB); "
                "INSERT INTO b SELECT 1, REPEAT(UNHEX('00FF7F0A0D27225C'), 655360)")),
            QString());
  TunnelSession s;
  connect(s, url, server, db.Name());

  ASSERT_EQ(exec(s, "SELECT id, txt FROM r ORDER BY id"), 0) << MySqlError(s.h).constData();
  PMYSQL_RES r = MySqlStoreResult(s.h);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(MySqlNumRows(r), 100000u);
  int expected = 1;
  int wrong = 0;
  while (MYSQL_ROW row = MySqlFetchRow(r)) {
    const unsigned long *len = MySqlFetchLengths(r);
    const QByteArray want = QByteArray::number(expected);
    if (QByteArray(row[0], len[0]) != want ||
        QString::fromUtf8(row[1], len[1]) !=
            QStringLiteral("\u00e9t\u00e9 \u65e5\u672c ") + QString::fromLatin1(want))
      ++wrong;
    ++expected;
  }
  MySqlFreeResult(r);
  EXPECT_EQ(expected, 100001);
  EXPECT_EQ(wrong, 0);

  ASSERT_EQ(exec(s, "SELECT v FROM b"), 0) << MySqlError(s.h).constData();
  r = MySqlStoreResult(s.h);
  ASSERT_NE(r, nullptr);
  MYSQL_ROW row = MySqlFetchRow(r);
  ASSERT_NE(row, nullptr);
  const QByteArray blob(row[0], MySqlFetchLengths(r)[0]);
  MySqlFreeResult(r);
  EXPECT_EQ(blob.size(), 5242880);
  EXPECT_EQ(blob, QByteArray::fromHex("00FF7F0A0D27225C").repeated(655360));
}

// The web server's PHP keeps a request within its memory_limit: a result
// larger than that arrives whole, as the script keeps no more than a row in
// memory; a row that does not fit is refused with PHP's reason, where the
// page was an empty one with status 500.
TEST_F(ZLibHttpTunnel, AResultLargerThanTheScriptsMemoryLimitArrivesWhole) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  tessaly::test::PrivateWebServer web(server, {QStringLiteral("memory_limit=24M")});
  ASSERT_TRUE(web.Running());
  TunnelSession s;
  connect(s, web.Url(), server, db.Name());

  ASSERT_EQ(exec(s, "SELECT seq, REPEAT(CHAR(65 + seq % 26), 1 << 20) FROM seq_1_to_64"), 0)
      << MySqlError(s.h).constData();
  PMYSQL_RES r = MySqlStoreResult(s.h);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(MySqlNumRows(r), 64u);
  int rows = 0;
  int wrong = 0;
  while (MYSQL_ROW row = MySqlFetchRow(r)) {
    const unsigned long *len = MySqlFetchLengths(r);
    ++rows;
    if (QByteArray(row[0], len[0]).toInt() != rows ||
        QByteArray(row[1], len[1]) != QByteArray(1 << 20, char('A' + rows % 26)))
      ++wrong;
  }
  MySqlFreeResult(r);
  EXPECT_EQ(rows, 64);
  EXPECT_EQ(wrong, 0);

  EXPECT_NE(exec(s, "SELECT REPEAT('x', 7 << 20), REPEAT('y', 7 << 20)"), 0);
  const QByteArray why = MySqlError(s.h);
  EXPECT_TRUE(why.startsWith("http: the tunnel script stopped: Allowed memory size")) << why.data();
  EXPECT_TRUE(why.contains("(memory_limit = 24M)")) << why.data();
  // The web server goes on serving.
  ASSERT_EQ(exec(s, "SELECT 6 * 7"), 0) << MySqlError(s.h).constData();
  r = MySqlStoreResult(s.h);
  ASSERT_NE(r, nullptr);
  MYSQL_ROW row = MySqlFetchRow(r);
  EXPECT_STREQ(row ? row[0] : "no row", "42");
  MySqlFreeResult(r);
}

// LOAD DATA LOCAL through the script would read a file of the web server,
// wherever its PHP allows such reads (all files, or those of one folder),
// for anyone with a MySQL login.
TEST_F(ZLibHttpTunnel, ScriptReadsNoFileOfTheWebServerForLoadDataLocal) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (a VARCHAR(100))")), QString());
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("web-server-secret.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("secret of the web server\n");
  file.close();
  for (const QString &setting : {QStringLiteral("mysqli.allow_local_infile=1"),
                                 QStringLiteral("mysqli.local_infile_directory=") + dir.path()}) {
    SCOPED_TRACE(setting.toStdString());
    tessaly::test::PrivateWebServer web(server, {setting});
    ASSERT_TRUE(web.Running());
    TunnelSession s;
    connect(s, web.Url(), server, db.Name());
    const QByteArray sql =
        "LOAD DATA LOCAL INFILE '" + QFile::encodeName(file.fileName()) + "' INTO TABLE t";
    EXPECT_NE(exec(s, sql), 0);
    EXPECT_EQ(MySqlError(s.h), QByteArray("http: LOAD DATA LOCAL INFILE is refused by the tunnel "
                                          "script: it would read a file of the web server, not "
                                          "one of your computer"));
    EXPECT_EQ(directCount(server, db.Name(), QStringLiteral("t")), QStringLiteral("0"));
  }
}

// A statement whose rows end in the server's error fails the whole request,
// wherever it stands in it, and nothing of the request is committed.
TEST_F(ZLibHttpTunnel, RowsEndingInAnErrorFailTheRequestAtAnyPlace) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB")), QString());
  // The third row's subquery gives two rows: the server stops there.
  const QByteArray failing =
      "SELECT seq, IF(seq = 3, (SELECT 1 UNION SELECT 2), 1) FROM seq_1_to_5";
  const TByteItems requests[] = {{failing},
                                 {failing, "INSERT INTO t VALUES (1)"},
                                 {"INSERT INTO t VALUES (2)", failing},
                                 {"INSERT INTO t VALUES (3)", failing, "SELECT 1"}};
  for (const TByteItems &queries : requests) {
    SCOPED_TRACE(queries.size());
    QByteArray reply;
    int errNo = 0;
    try {
      BuildHttpTunnelRequest(url, "mysql", server.Host.toUtf8(), QByteArray::number(server.Port),
                             server.User.toUtf8(), server.Password.toUtf8(), db.Name().toUtf8(),
                             "utf8mb4", true, queries, nullptr, reply, errNo);
      ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("http: Subquery returns more than 1 row"));
    }
    EXPECT_EQ(errNo, 1242);
    EXPECT_EQ(directCount(server, db.Name(), QStringLiteral("t")), QStringLiteral("0"));
  }
}

TEST_F(ZLibHttpTunnel, ReturnsServerErrorsWithTheirNumber) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  TunnelSession s;
  connect(s, url, server, db.Name());
  EXPECT_EQ(exec(s, "SELECT * FROM no_such_table"), 2000);
  EXPECT_EQ(MySqlErrno(s.h), 1146);
  EXPECT_TRUE(MySqlError(s.h).startsWith("http: Table ")) << MySqlError(s.h).constData();
  EXPECT_TRUE(MySqlError(s.h).contains("no_such_table"));
  // The next statement works and clears the error text.
  EXPECT_EQ(exec(s, "SELECT 1"), 0);
  EXPECT_TRUE(MySqlError(s.h).isEmpty());
}

TEST_F(ZLibHttpTunnel, RefusesAWrongPasswordWithoutEchoingIt) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  InstallMySqlHttpTunnel();
  TunnelSession s;
  s.h = MySqlInit(url);
  const QByteArray secret = "wrong-" + QUuid::createUuid().toByteArray(QUuid::Id128);
  EXPECT_EQ(MySqlRealConnect(s.h, server.Host.toUtf8(), server.User.toUtf8(), secret, "",
                             server.Port, nullptr, 0),
            nullptr);
  EXPECT_EQ(MySqlErrno(s.h), 1045);
  EXPECT_FALSE(MySqlError(s.h).contains(secret));
}

TEST_F(ZLibHttpTunnel, ScriptConnectsOnlyToItsListedHostsAndPorts) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  SilentPort other;
  ASSERT_GT(other.Port(), 0);
  const struct {
    QByteArray host, port;
    QByteArray error;
  } cases[] = {
      {"10.255.255.1", QByteArray::number(server.Port),
       "http: the tunnel script does not connect to the host 10.255.255.1: only to the hosts "
       "listed in $VANTIX_ALLOWED_HOSTS at the top of the script"},
      {"127.0.0.1", QByteArray::number(other.Port()),
       "http: the tunnel script does not connect to port " + QByteArray::number(other.Port()) +
           " of 127.0.0.1: only to the ports listed in $VANTIX_ALLOWED_PORTS at the top of the "
           "script"},
      {"127.0.0.1", "22",
       "http: the tunnel script does not connect to port 22 of 127.0.0.1: only to the ports "
       "listed in $VANTIX_ALLOWED_PORTS at the top of the script"},
  };
  for (const auto &tc : cases) {
    TZMyHttpConnection c(url);
    EXPECT_FALSE(c.Connect(tc.host, tc.port, server.User.toUtf8(), server.Password.toUtf8(), ""));
    EXPECT_EQ(c.LastError(), tc.error) << tc.host.constData() << ":" << tc.port.constData();
  }
}

TEST_F(ZLibHttpTunnel, ScriptGivesUpOnAPortThatDoesNotAnswer) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  SilentPort silent;
  ASSERT_GT(silent.Port(), 0);
  EditedScript script(url, {silent.Port()}, 1);
  ASSERT_TRUE(script.Ok);
  TZMyHttpConnection c(script.Url);
  EXPECT_FALSE(c.Connect("127.0.0.1", QByteArray::number(silent.Port()), server.User.toUtf8(),
                         server.Password.toUtf8(), ""));
  EXPECT_EQ(c.LastErrno(), 2006) << c.LastError().constData(); // server gone away
  // The script answers the next request as before.
  TZMyHttpConnection next(url);
  EXPECT_TRUE(next.Connect(server.Host.toUtf8(), QByteArray::number(server.Port),
                           server.User.toUtf8(), server.Password.toUtf8(), ""))
      << next.LastError().constData();
}

TEST_F(ZLibHttpTunnel, ScriptReachesTheIpv6Loopback) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  Ipv6Relay relay(server.Port);
  ASSERT_GT(relay.Port(), 0);
  EditedScript script(url, {relay.Port()}, 30);
  ASSERT_TRUE(script.Ok);
  TZMyHttpConnection c(script.Url);
  ASSERT_TRUE(c.Connect("::1", QByteArray::number(relay.Port()), server.User.toUtf8(),
                        server.Password.toUtf8(), ""))
      << c.LastError().constData();
  ASSERT_TRUE(c.Execute("SELECT 6 * 7")) << c.LastError().constData();
  EXPECT_EQ(c.GetStr(6), QByteArray("\x01"
                                    "42"));
}

TEST_F(ZLibHttpTunnel, CommitsAndRollsBackEmulatedTransactions) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (a INT) ENGINE=InnoDB"), QString());
  TunnelSession s;
  connect(s, url, server, db.Name());
  TZMyHttpConnection *c = dynamic_cast<TZMyHttpConnection *>(HttpConnectionOf(s.h));
  ASSERT_NE(c, nullptr);

  ASSERT_EQ(exec(s, "BEGIN"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (1)"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (2)"), 0);
  EXPECT_EQ(c->TrQueries().size(), 2);
  // The request sees its own transaction's work ...
  ASSERT_EQ(exec(s, "SELECT COUNT(*) FROM t"), 0);
  EXPECT_EQ(c->TrQueries().size(), 2); // reads are not queued
  PMYSQL_RES r = MySqlStoreResult(s.h);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(MySqlFetchRow(r)[0], "2");
  MySqlFreeResult(r);
  // ... a direct session does not.
  EXPECT_EQ(directCount(server, db.Name(), "t"), "0");
  ASSERT_EQ(exec(s, "COMMIT"), 0);
  EXPECT_EQ(directCount(server, db.Name(), "t"), "2"); // each statement committed once
  EXPECT_FALSE(c->InTransaction());

  ASSERT_EQ(exec(s, "BEGIN"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (3)"), 0);
  ASSERT_EQ(exec(s, "ROLLBACK"), 0);
  EXPECT_EQ(directCount(server, db.Name(), "t"), "2");
  EXPECT_TRUE(c->TrQueries().isEmpty());

  // Outside a transaction every statement is committed at once.
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (4)"), 0);
  EXPECT_EQ(directCount(server, db.Name(), "t"), "3");
}

TEST_F(ZLibHttpTunnel, RefusedStatementLeavesTheTransactionUsable) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (a INT PRIMARY KEY) ENGINE=InnoDB"), QString());
  TunnelSession s;
  connect(s, url, server, db.Name());
  ASSERT_EQ(exec(s, "BEGIN"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (1)"), 0);
  EXPECT_EQ(exec(s, "INSERT INTO t VALUES (1)"), 2000); // duplicate key
  EXPECT_EQ(MySqlErrno(s.h), 1062);
  EXPECT_EQ(exec(s, "INSERT INTO t VALUES (2)"), 0) << MySqlError(s.h).constData();
  ASSERT_EQ(exec(s, "COMMIT"), 0) << MySqlError(s.h).constData();
  EXPECT_EQ(directCount(server, db.Name(), "t"), "2");
}

TEST_F(ZLibHttpTunnel, StatementThatCommitsImplicitlyRunsOnceInsideATransaction) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (a INT) ENGINE=InnoDB"), QString());
  TunnelSession s;
  connect(s, url, server, db.Name());
  TZMyHttpConnection *c = dynamic_cast<TZMyHttpConnection *>(HttpConnectionOf(s.h));
  ASSERT_EQ(exec(s, "BEGIN"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (1)"), 0);
  // Resending this one with the next request would fail with "table exists".
  ASSERT_EQ(exec(s, "CREATE TABLE u (b INT) ENGINE=InnoDB"), 0) << MySqlError(s.h).constData();
  EXPECT_EQ(directCount(server, db.Name(), "t"), "1"); // committed as the server would
  EXPECT_TRUE(c->TrQueries().isEmpty());
  EXPECT_TRUE(c->InTransaction());
  ASSERT_EQ(exec(s, "INSERT INTO u VALUES (7)"), 0) << MySqlError(s.h).constData();
  EXPECT_EQ(directCount(server, db.Name(), "u"), "0");
  ASSERT_EQ(exec(s, "COMMIT"), 0) << MySqlError(s.h).constData();
  EXPECT_EQ(directCount(server, db.Name(), "u"), "1");
  EXPECT_EQ(directCount(server, db.Name(), "t"), "1");
}

TEST_F(ZLibHttpTunnel, ChangeOfATableWithoutTransactionsIsNotRepeated) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE m (a INT) ENGINE=MyISAM"), QString());
  ASSERT_EQ(db.Exec("CREATE TABLE t (a INT) ENGINE=InnoDB"), QString());
  TunnelSession s;
  connect(s, url, server, db.Name());
  TZMyHttpConnection *c = dynamic_cast<TZMyHttpConnection *>(HttpConnectionOf(s.h));
  ASSERT_EQ(exec(s, "BEGIN"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO m VALUES (1)"), 0);
  EXPECT_TRUE(c->TrQueries().isEmpty()); // done for good, as on the server
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (1)"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO m VALUES (2)"), 0);
  ASSERT_EQ(exec(s, "INSERT INTO t VALUES (2)"), 0);
  EXPECT_EQ(c->TrQueries().size(), 2);
  EXPECT_EQ(directCount(server, db.Name(), "m"), "2");
  EXPECT_EQ(directCount(server, db.Name(), "t"), "0");
  ASSERT_EQ(exec(s, "COMMIT"), 0);
  EXPECT_EQ(directCount(server, db.Name(), "m"), "2"); // each row once
  EXPECT_EQ(directCount(server, db.Name(), "t"), "2");
}

TEST_F(ZLibHttpTunnel, ScriptRefusesATransactionLongerThanPhpAccepts) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (a INT) ENGINE=InnoDB"), QString());
  TZMyHttpConnection c(url);
  ASSERT_TRUE(c.Connect(server.Host.toUtf8(), QByteArray::number(server.Port), server.User.toUtf8(),
                        server.Password.toUtf8(), db.Name().toUtf8()));
  ASSERT_TRUE(c.Execute("begin"));
  c.BatchStart();
  for (int i = 0; i < 1200; ++i) // PHP takes 1000 fields by default
    ASSERT_TRUE(c.Execute("INSERT INTO t VALUES (" + QByteArray::number(i) + ")"));
  EXPECT_THROW(c.BatchEnd(), Exception);
  EXPECT_TRUE(c.LastError().contains("max_input_vars")) << c.LastError().constData();
  EXPECT_FALSE(c.Execute("commit"));
  EXPECT_EQ(directCount(server, db.Name(), "t"), "0"); // nothing half done
}

TEST_F(ZLibHttpTunnel, BatchSendsTheQueueOnceAtItsEnd) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (a INT) ENGINE=InnoDB"), QString());
  TZMyHttpConnection c(url);
  c.SetClientCharset("utf8mb4");
  ASSERT_TRUE(c.Connect(server.Host.toUtf8(), QByteArray::number(server.Port), server.User.toUtf8(),
                        server.Password.toUtf8(), db.Name().toUtf8()))
      << c.LastError().constData();
  ASSERT_TRUE(c.Execute("begin"));
  c.BatchStart();
  ASSERT_TRUE(c.Execute("INSERT INTO t VALUES (1)"));
  ASSERT_TRUE(c.Execute("INSERT INTO no_such VALUES (1)")); // queued, not sent yet
  EXPECT_EQ(c.TrQueries().size(), 2);
  EXPECT_THROW(c.BatchEnd(), Exception);
  EXPECT_FALSE(c.InBatch());
  EXPECT_TRUE(c.LastError().contains("no_such")) << c.LastError().constData();
  c.Reset();
  EXPECT_TRUE(c.TrQueries().isEmpty());
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(directCount(server, db.Name(), "t"), "0");
}

TEST_F(ZLibHttpTunnel, CancelledRequestIsReportedAndTheNextOneWorks) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TZMyHttpConnection c(url);
  ASSERT_TRUE(c.Connect(server.Host.toUtf8(), QByteArray::number(server.Port), server.User.toUtf8(),
                        server.Password.toUtf8(), ""));
  c.CancelQuery();
  EXPECT_FALSE(c.Execute("SELECT 1"));
  EXPECT_EQ(c.LastError(), "http: query was cancelled");
  EXPECT_TRUE(c.Execute("SELECT 2"));
  EXPECT_EQ(c.GetStr(0), "1");
  EXPECT_EQ(c.GetStr(2 + 4), "\x01"
                             "2");
}

TEST_F(ZLibHttpTunnel, MalformedReplyAndHttpStatusAreErrors) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  const QString dir = qEnvironmentVariable("TESSALY_TEST_HTTP_DIR");
  ASSERT_FALSE(dir.isEmpty());
  const QString name =
      QStringLiteral("junk-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128));
  QFile junk(dir + QLatin1Char('/') + name);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  const QByteArray body = "<html>" + QByteArray(500, 'j') + "</html>";
  junk.write(body);
  junk.close();
  QString base = url.left(url.lastIndexOf(QLatin1Char('/')) + 1);

  TZMyHttpConnection c(base + name);
  EXPECT_FALSE(c.Connect("127.0.0.1", "3306", "u", "p", ""));
  EXPECT_EQ(QString::fromLocal8Bit(c.LastError()), QStringLiteral("http: malformed responce \"") +
                                                       QString::fromLatin1(body.left(300)) +
                                                       QLatin1Char('"'));
  QFile::remove(junk.fileName());

  QByteArray reply;
  try {
    HttpGetUrl(base + QStringLiteral("no-such-file-here.txt"), nullptr, reply, TZHttpProgress());
    ADD_FAILURE() << "no exception";
  } catch (const TZHttpException &e) {
    EXPECT_EQ(e.HttpError(), 404);
    EXPECT_TRUE(e.Message().startsWith(QLatin1String("http: 404 "))) << e.Message().toStdString();
    EXPECT_GT(e.Message().size(), 10);
  }
}

// A tunnel script behind the web server's login: without it in the URL the
// message says where it goes, and given there it logs in.
TEST_F(ZLibHttpTunnel, AWebServerThatAsksForALoginSaysWhereItGoes) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  const QString dir = qEnvironmentVariable("TESSALY_TEST_HTTP_DIR");
  const QString name =
      QStringLiteral("login-%1.php").arg(QUuid::createUuid().toString(QUuid::Id128));
  QFile guard(dir + QLatin1Char('/') + name);
  ASSERT_TRUE(guard.open(QIODevice::WriteOnly));
  guard.write("<?php\nif (($_SERVER['PHP_AUTH_USER'] ?? '') !== 'web' || "
              "($_SERVER['PHP_AUTH_PW'] ?? '') !== 'p@ss w') {\n"
              "  header('WWW-Authenticate: Basic realm=\"tunnel\"');\n"
              "  http_response_code(401);\n  exit;\n}\ninclude 'vantixproxy.php';\n");
  guard.close();
  const auto removeGuard = qScopeGuard([&] { QFile::remove(guard.fileName()); });
  const QString base = url.left(url.lastIndexOf(QLatin1Char('/')) + 1);
  const QString withLogin =
      QString(base).replace(QStringLiteral("://"), QStringLiteral("://web:p%40ss%20w@"));
  const struct {
    QString url;
    const char *error;
  } cases[] = {
      {base + name, "http: 401 Unauthorized - the web server asks for a login: give it in the URL "
                    "(https://user:password@host/path)"},
      {withLogin + name, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    TZMyHttpConnection h(c.url);
    EXPECT_EQ(h.Connect(server.Host.toUtf8(), QByteArray::number(server.Port), server.User.toUtf8(),
                        server.Password.toUtf8(), ""),
              !*c.error);
    EXPECT_EQ(h.LastError(), QByteArray(c.error));
  }
}

TEST_F(ZLibHttpTunnel, UnreachableScriptIsATransportError) {
  TZMyHttpConnection c(QStringLiteral("http://127.0.0.1:1/vantixproxy.php"));
  EXPECT_FALSE(c.Connect("127.0.0.1", "3306", "u", "p", ""));
  EXPECT_TRUE(c.LastError().startsWith("http: ")) << c.LastError().constData();
  QByteArray reply;
  EXPECT_THROW(HttpGetUrl(QStringLiteral("http://127.0.0.1:1/"), nullptr, reply, TZHttpProgress()),
               TZHttpException);
}

TEST(ZLibHttpComponents, TunnelledSessionWorksWithoutTheClientLibrary) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  tessaly::test::ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (a INT, b VARCHAR(10)) ENGINE=InnoDB"), QString());
  // Tests before this one in the process may have bound the library.
  UnloadMySqlClientLibrary();
  ASSERT_FALSE(MySqlClientLibraryLoaded());
  {
    TZMySqlDatabase database;
    TZMySqlTransact transact;
    database.SetHost(server.Host);
    database.SetPort(QString::number(server.Port));
    database.SetLogin(server.User);
    database.SetPassword(server.Password);
    database.SetDatabase(db.Name());
    database.SetHttpProxyEnable(true);
    database.SetHttpProxy(url);
    database.SetHttpProxyTransactions(true);
    transact.SetDatabase(&database);
    transact.SetAutoCommit(false);
    transact.SetTransactSafe(true);
    ASSERT_NO_THROW(transact.Connect());
    EXPECT_TRUE(transact.GetServerInfo().contains("MariaDB"));
    transact.StartTransaction();
    transact.ExecSql("INSERT INTO t VALUES (1, 'one')");
    transact.ExecSql("INSERT INTO t VALUES (2, NULL)");
    EXPECT_EQ(directCount(server, db.Name(), "t"), "0");
    EXPECT_EQ(transact.ExecFunc("COUNT(*) FROM t"), "2");
    transact.Commit();
    EXPECT_EQ(directCount(server, db.Name(), "t"), "2");
    try {
      transact.ExecSql("SELECT * FROM nosuch");
      ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
      EXPECT_TRUE(e.Message().contains("nosuch")) << e.Message().toStdString();
    }
  }
  EXPECT_FALSE(MySqlClientLibraryLoaded());
}

// A server that goes away in the middle of a session: the next statement
// through the HTTP tunnel ends at once, as it does directly, with a message
// that names the MySQL server the script could not reach, not to be taken
// for the web server's. (The sandbox sshd forwards only to the sandbox
// server; an SSH server lost under a session is a test of the data frames.)
TEST(ZLibHttpComponents, AServerLostMidSessionIsAClearErrorThroughTheTunnel) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  QStringList said;
  for (const bool tunnel : {false, true}) {
    SCOPED_TRACE(tunnel ? "HTTP tunnel" : "direct");
    auto own = std::make_unique<tessaly::test::PrivateMariaDb>(QStringList());
    ASSERT_TRUE(own->Running()) << own->Error().toStdString();
    const int port = own->Server().Port;
    EditedScript script(url, {own->Server().Port}, 30);
    ASSERT_TRUE(script.Ok);
    MySqlTestSession session(own->Server(), QString(), myctUtf8mb4, false);
    session.Database->SetHttpProxyEnable(tunnel);
    session.Database->SetHttpProxy(tunnel ? script.Url : QString());
    ASSERT_NO_THROW(session.Transact->Connect());
    EXPECT_EQ(session.Transact->ExecFunc(QStringLiteral("40 + 2")), "42");
    own.reset();
    try {
      session.Transact->ExecFunc(QStringLiteral("40 + 2"));
      ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
      said << QLatin1String(tunnel ? "HTTP tunnel: " : "direct: ") + e.Message();
    }
    if (tunnel)
      said << QStringLiteral("HTTP tunnel: ERROR 2002: http: the tunnel script cannot reach the "
                             "MySQL server at 127.0.0.1:%1: Connection refused")
                  .arg(port);
  }
  ASSERT_EQ(said.size(), 3);
  EXPECT_EQ(said.at(0).toStdString(),
            "direct: ERROR 2013 (HY000): Lost connection to server during query");
  EXPECT_EQ(said.at(1).toStdString(), said.at(2).toStdString());
}

TEST(ZLibHttpResult, ReadsColumnsAndRowsOfAReply) {
  CannedConnection c;
  TZMyHttpResult empty(&c); // before any reply: the placeholder item only
  EXPECT_EQ(empty.FieldCount(), 0u);
  EXPECT_EQ(empty.Fetch(), nullptr);

  // Two columns (a VAR_STRING announced 3 wide, a LONG), two rows.
  c.SetReply(item("2") + item("2") + item("name") + item("253") + item("1") + item("3") +
             item("n") + item("3") + item("32768") + item("11") +
             item("\x01"
                  "abcdef") +
             item("\x01"
                  "5") +
             item("") +
             item("\x01"
                  "6"));
  TZMyHttpResult r(&c);
  c.SetReply(item("0") + item("0")); // a later reply leaves the result alone
  ASSERT_EQ(r.FieldCount(), 2u);
  ASSERT_EQ(r.RowCount(), 2u);
  MYSQL_FIELD *f0 = r.Field(0);
  EXPECT_STREQ(f0->name, "name");
  EXPECT_EQ(f0->name_length, 4u);
  EXPECT_EQ(f0->type, MYSQL_TYPE_VAR_STRING);
  EXPECT_EQ(f0->length, 6u); // widened to the longest value
  EXPECT_EQ(f0->max_length, 6u);
  EXPECT_EQ(f0->flags, 1u);
  EXPECT_EQ(r.Field(1)->type, MYSQL_TYPE_LONG);
  EXPECT_EQ(r.Field(1)->length, 11u);
  EXPECT_EQ(r.Field(1)->flags, 32768u);
  EXPECT_EQ(r.Field(2), nullptr);

  MYSQL_ROW row = r.Fetch();
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "abcdef");
  EXPECT_EQ(r.Lengths()[0], 6u);
  EXPECT_STREQ(row[1], "5");
  row = r.Fetch();
  EXPECT_EQ(row[0], nullptr);
  EXPECT_EQ(r.Lengths()[0], 0u);
  EXPECT_STREQ(row[1], "6");
  EXPECT_EQ(r.Fetch(), nullptr);
  r.Seek(1);
  ASSERT_NE(r.Fetch(), nullptr);
  EXPECT_EQ(r.Fetch(), nullptr);
}

TEST(ZLibHttpResult, OffersOnlyTheRowsTheReplyHolds) {
  CannedConnection c;
  c.SetReply(item("1") + item("5") + item("a") + item("3") + item("0") + item("11") +
             item("\x01"
                  "1"));
  TZMyHttpResult r(&c);
  EXPECT_EQ(r.RowCount(), 1u);
  ASSERT_NE(r.Fetch(), nullptr);
  EXPECT_EQ(r.Fetch(), nullptr);

  // No columns, no rows, whatever the count says.
  c.SetReply(item("0") + item("2000000000") + item("x"));
  TZMyHttpResult none(&c);
  EXPECT_EQ(none.RowCount(), 0u);
  EXPECT_EQ(none.Fetch(), nullptr);
}

// The item after the rows names the columns' character sets; a reply
// without it (a script of an earlier version) or with one that does not
// give a number a column leaves them unknown, and only a BLOB with the
// binary flag is then taken as bytes.
TEST(ZLibHttpResult, TakesTheCharacterSetsOfTheItemAfterTheRows) {
  // A VARBINARY, a BLOB with the binary flag and a VARCHAR of a binary collation.
  const QByteArray columns = item("vb") + item("253") + item("128") + item("300") + item("bl") +
                             item("252") + item("144") + item("65535") + item("s") + item("253") +
                             item("128") + item("160");
  const QByteArray row = item("\x01"
                              "\x80") +
                         item("\x01"
                              "\xff") +
                         item("\x01"
                              "x");
  const struct {
    const char *name;
    QByteArray after;
    std::vector<unsigned> charsets;
  } cases[] = {
      {"named", item("63,63,45"), {63, 63, 45}},
      {"none (an earlier script)", QByteArray(), {0, 63, 0}},
      {"one number short", item("63,63"), {0, 63, 0}},
      {"not numbers", item("63,x,45"), {0, 63, 0}},
      {"a sign", item("63,+63,45"), {0, 63, 0}},
      {"an empty number", item("63,,45"), {0, 63, 0}},
      {"with the decimals", item("63,63,45") + item("0,0,0"), {63, 63, 45}},
      {"three items", item("63,63,45") + item("0,0,0") + item("0,0,0"), {0, 63, 0}},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.name);
    CannedConnection c;
    c.SetReply(item("3") + item("1") + columns + row + tc.after);
    std::unique_ptr<TZMyTunnelResult> r(c.CreateResult());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->RowCount(), 1u);
    for (unsigned i = 0; i < 3; ++i)
      EXPECT_EQ(r->Field(i)->charsetnr, tc.charsets[i]) << i;
    MYSQL_ROW values = r->Fetch();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(QByteArray(values[0], 1), "\x80");
    EXPECT_EQ(r->Fetch(), nullptr);
  }
  // One column: the item after the rows is no further row.
  CannedConnection c;
  c.SetReply(item("1") + item("2") + item("vb") + item("253") + item("128") + item("1") +
             item("\x01"
                  "a") +
             item("\x01"
                  "b") +
             item("63"));
  std::unique_ptr<TZMyTunnelResult> r(c.CreateResult());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->RowCount(), 2u);
  EXPECT_EQ(r->Field(0)->charsetnr, 63u);
}

// PHP's native driver hands the script a BIT value as the decimal text of
// the bytes the server sent (a BIT column's bits, or the text of an
// expression's number); the result gives the client those bytes back. A
// script on the client library passes the bytes on, and other columns are
// left alone.
TEST(ZLibHttpResult, GivesBackTheBytesOfBitValuesThatPhpsNativeDriverMadeNumbers) {
  const QByteArray native = "mysqlnd 8.2.37";
  const struct {
    QByteArray clientInfo;
    const char *type, *flags, *length;
    QByteArray sent, read;
  } cases[] = {
      {native, "16", "32", "1", "0", QByteArray(1, '\0')},
      {native, "16", "32", "1", "1", "\x01"},
      {native, "16", "32", "8", "5", "\x05"},
      {native, "16", "32", "8", "255", "\xff"},
      {native, "16", "32", "10", "1023", "\x03\xff"},
      {native, "16", "32", "10", "5", QByteArray("\x00\x05", 2)},
      {native, "16", "32", "64", "5", QByteArray("\0\0\0\0\0\0\0\x05", 8)},
      {native, "16", "32", "64", "9223372036854775808", QByteArray("\x80\0\0\0\0\0\0\0", 8)},
      {native, "16", "32", "64", "18446744073709551615", QByteArray(8, '\xff')},
      // An expression over a BIT column: the server sent the number's text.
      {native, "16", "160", "64", "48", "0"},
      {native, "16", "160", "64", "53", "5"},
      {native, "16", "160", "64", "3290421", "255"},
      {native, "16", "160", "64", "3617292328856139833", "23456789"},
      // The rows of a UNION: bits, as few bytes as they need.
      {native, "16", "160", "8", "0", QByteArray(1, '\0')},
      {native, "16", "160", "16", "258", "\x01\x02"},
      // No number of the driver: as it came.
      {native, "16", "32", "8", "\x05", "\x05"},
      {native, "16", "32", "64", "18446744073709551616", "18446744073709551616"},
      {native, "16", "32", "8", "", ""},
      {"3.3.20", "16", "32", "8", "5", "5"},
      {"", "16", "32", "8", "5", "5"},
      {native, "3", "32", "11", "255", "255"},
      {native, "253", "128", "8", "255", "255"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::Message()
                 << tc.clientInfo.constData() << " type " << tc.type << " flags " << tc.flags
                 << " length " << tc.length << " sent " << tc.sent.toHex().constData());
    CannedConnection c(tc.clientInfo);
    c.SetReply(item("1") + item("2") + item("v") + item(tc.type) + item(tc.flags) +
               item(tc.length) + item("\x01" + tc.sent) + item(""));
    std::unique_ptr<TZMyTunnelResult> r(c.CreateResult());
    ASSERT_NE(r, nullptr);
    MYSQL_ROW row = r->Fetch();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row[0], nullptr);
    EXPECT_EQ(QByteArray(row[0], qsizetype(r->Lengths()[0])).toHex().toStdString(),
              tc.read.toHex().toStdString());
    row = r->Fetch();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], nullptr); // NULL stays NULL
  }
}

// A script of an earlier version sends no count of decimals; a time or
// date-time column's width and an exact decimal's digits tell it, and the
// result gives it back as the client library does. A floating column's text
// does not tell it.
TEST(ZLibHttpResult, GivesTheDecimalsThatTheColumnsWidthOrDigitsTell) {
  const struct {
    const char *type, *length;
    QList<QByteArray> values; // "" a NULL
    unsigned decimals;
  } cases[] = {
      {"11", "10", {"-838:59:59"}, 0},
      {"11", "13", {"00:00:01.25"}, 2},
      {"11", "17", {"", "-838:59:59.999999"}, 6},
      {"12", "19", {"2024-05-06 07:08:09"}, 0},
      {"12", "23", {"2024-05-06 07:08:09.123"}, 3},
      {"12", "24", {"", ""}, 4},
      {"7", "23", {"0000-00-00 00:00:00.000"}, 3},
      {"12", "40", {"2024-05-06 07:08:09"}, 0}, // no width of a date-time
      {"10", "10", {"2024-05-06"}, 0},
      {"246", "22", {"", "-99999999999999999.999"}, 3},
      {"246", "67", {"0.000000000000000000000000000000"}, 30},
      {"246", "6", {"1"}, 0},
      {"246", "6", {""}, 0},
      {"5", "23", {"2.200000047683716"}, 0},
      {"3", "11", {"5"}, 0},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(testing::Message() << "type " << tc.type << " length " << tc.length);
    CannedConnection c;
    QByteArray rows;
    for (const QByteArray &v : tc.values)
      rows += v.isEmpty() ? item("") : item("\x01" + v);
    c.SetReply(item("1") + item(QByteArray::number(tc.values.size())) + item("v") + item(tc.type) +
               item("128") + item(tc.length) + rows);
    std::unique_ptr<TZMyTunnelResult> r(c.CreateResult());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Field(0)->decimals, tc.decimals);
  }
}

// A script that is asked for them sends the columns' counts of decimals
// after their character sets: the result takes them as the server gave them
// (31 for a floating value, 2 for a FLOAT(7,2)). A list that is not one
// number a column is not taken, and the width or the digits tell as before.
TEST(ZLibHttpResult, TakesTheDecimalsOfTheItemAfterTheCharacterSets) {
  const QByteArray columns = item("f2") + item("4") + item("32768") + item("7") + item("r") +
                             item("5") + item("32896") + item("19") + item("d") + item("5") +
                             item("32768") + item("22") + item("de") + item("246") + item("32768") +
                             item("12");
  const QByteArray row = item("\x01"
                              "1.50") +
                         item("\x01"
                              "2.00") +
                         item("\x01"
                              "1.5") +
                         item("\x01"
                              "-1.100");
  const struct {
    const char *name;
    QByteArray after;
    std::vector<unsigned> decimals;
  } cases[] = {
      {"sent", item("63,63,63,63") + item("2,2,31,3"), {2, 2, 31, 3}},
      {"none (an earlier script)", item("63,63,63,63"), {0, 0, 0, 3}},
      {"one number short", item("63,63,63,63") + item("2,2,31"), {0, 0, 0, 3}},
      {"not numbers", item("63,63,63,63") + item("2,x,31,3"), {0, 0, 0, 3}},
      {"too large", item("63,63,63,63") + item("2,2,256,3"), {0, 0, 0, 3}},
      {"without character sets", item("63,63,x,63") + item("2,2,31,3"), {0, 0, 0, 3}},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.name);
    CannedConnection c;
    c.SetReply(item("4") + item("1") + columns + row + tc.after);
    std::unique_ptr<TZMyTunnelResult> r(c.CreateResult());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->RowCount(), 1u);
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(r->Field(i)->decimals, tc.decimals[i]) << i;
    MYSQL_ROW values = r->Fetch();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(QByteArray(values[0], 4), "1.50");
    EXPECT_EQ(r->Fetch(), nullptr);
  }
}

TEST(ZLibHttpResult, RefusesCountsAndTypesTheReplyCannotHold) {
  const QByteArray column = item("a") + item("3") + item("0") + item("11");
  const struct {
    const char *name;
    QByteArray reply;
    const char *error;
  } cases[] = {
      {"a billion columns in 11 bytes", item("1100000000") + item("1") + item("x"),
       "http: malformed responce (1100000000 columns announced in 3 items)"},
      {"a count that overflows 2 + 4 * cols", item("600000000") + item("0") + column,
       "http: malformed responce (600000000 columns announced in 6 items)"},
      {"one column short", item("2") + item("0") + column + item("b"),
       "http: malformed responce (2 columns announced in 7 items)"},
      {"a type between the ranges",
       item("1") + item("0") + item("a") + item("100") + item("0") + item("1"),
       "http: malformed responce (unknown column type 100)"},
      {"a type past the last",
       item("1") + item("0") + item("a") + item("256") + item("0") + item("1"),
       "http: malformed responce (unknown column type 256)"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.name);
    CannedConnection c;
    c.SetReply(tc.reply);
    EXPECT_EQ(c.CreateResult(), nullptr);
    EXPECT_EQ(c.LastError(), tc.error);
    EXPECT_EQ(c.LastErrorCode(), 2027); // a malformed packet, as the client library says
  }
  // The last types of both ranges are taken.
  CannedConnection c;
  c.SetReply(item("2") + item("0") + item("a") + item("19") + item("0") + item("1") + item("b") +
             item("255") + item("0") + item("1"));
  std::unique_ptr<TZMyTunnelResult> r(c.CreateResult());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Field(1)->type, MYSQL_TYPE_GEOMETRY);
}

} // namespace
