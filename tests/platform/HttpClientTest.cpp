/*
 * Exercises HttpExchange against two kinds of local server: the sandbox web server, whose script
 * URL the TESSALY_REQUIRE_HTTP_TUNNEL macro supplies, and an openssl process started by TlsServer.
 * ServedFile puts a file into the web server's folder through the file system, and the test then
 * fetches it by URL. A finished or cancelled exchange returns a THttpReply, while a status of 300
 * or more and a transport failure arrive as ENetError, with IsHttpStatus telling the two apart.
 * The second argument chooses between fetching (true) and posting a form (false).
 */
#include "platform/net/HttpClient.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A file in the sandbox web server's folder (or a new folder of it, by its
// name as typed), removed afterwards.
struct ServedFile {
  QString Folder;
  QString Path;
  QString Url;
  ServedFile(const QString &scriptUrl, const QByteArray &content, const QString &folder = QString(),
             const QString &suffix = QStringLiteral(".bin")) {
    // A fresh UUID keeps the names of parallel or aborted runs from colliding in the shared
    // folder.
    const QString name =
        QStringLiteral("f-%1").arg(QUuid::createUuid().toString(QUuid::Id128)) + suffix;
    const QString root = qEnvironmentVariable("TESSALY_TEST_HTTP_DIR");
    const QString sub = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    // Folder is set only when mkdir really created it, so the destructor never removes a folder
    // that was there before.
    if (!folder.isEmpty() && QDir(root).mkdir(folder))
      Folder = root + QLatin1Char('/') + folder;
    Path = root + QLatin1Char('/') + sub + name;
    Url = scriptUrl.left(scriptUrl.lastIndexOf(QLatin1Char('/')) + 1) + sub + name;
    QFile f(Path);
    // The file closes when the constructor returns, so the content is flushed before a request
    // asks for it.
    if (f.open(QIODevice::WriteOnly))
      f.write(content);
  }
  ~ServedFile() {
    QFile::remove(Path);
    if (!Folder.isEmpty())
      QDir(Folder).removeRecursively();
  }
};

TEST(HttpClient, GetsTheBodyAsSentAndReportsProgress) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  QByteArray content;
  // As 7 and 256 share no factor, the bytes run through all 256 values, zero and line ends
  // included, and a conversion as text would show.
  for (int i = 0; i < 200000; ++i)
    content.append(char(i * 7));
  ServedFile file(url, content);
  qint64 lastPos = -1, lastTotal = -1;
  int calls = 0;
  const THttpReply r = HttpExchange(file.Url, true, {}, {}, nullptr, [&](qint64 pos, qint64 total) {
    ++calls;
    EXPECT_GE(pos, lastPos);
    lastPos = pos;
    lastTotal = total;
  });
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, content);
  EXPECT_EQ(r.ContentLength, content.size());
  EXPECT_GE(calls, 2);
  EXPECT_EQ(lastPos, content.size()); // the last call comes after the end
  EXPECT_EQ(lastTotal, content.size());
}

TEST(HttpClient, PostsTheFormToTheScript) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  const THttpReply r = HttpExchange(url, false, "server=mysql", "application/x-www-form-urlencoded",
                                    nullptr, THttpProgress());
  // Complaining of host, not of server, shows that the script parsed the posted field; its own
  // error text still comes back as a normal reply.
  EXPECT_EQ(r.Body, "err: missing field: host");
}

// A URL typed with a blank or a letter beyond ASCII in its path reaches the
// file, as in a browser; it was refused as malformed. One encoded already
// stays as it is.
TEST(HttpClient, ReachesAPathTypedWithBlanksAndOtherLetters) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ServedFile file(
      url, "here",
      QStringLiteral("t %1 \u00e9t\u00e9").arg(QUuid::createUuid().toString(QUuid::Id128)));
  ASSERT_FALSE(file.Folder.isEmpty());
  // The second form must not be encoded twice: %20 turned into %2520 would miss the folder. The
  // third has blanks around the whole URL, which are dropped.
  for (const QString &typed : {file.Url, QString(file.Url).replace(u' ', QStringLiteral("%20")),
                               QLatin1Char(' ') + file.Url + QLatin1Char(' ')}) {
    SCOPED_TRACE(typed.toStdString());
    try {
      EXPECT_EQ(HttpExchange(typed, true, {}, {}, nullptr, THttpProgress()).Body, "here");
    } catch (const ENetError &e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
  }
}

TEST(HttpClient, StopsReadingWhenCancelled) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ServedFile file(url, QByteArray(100000, 'c'));
  // Set before the call, so the transfer stops early; cancelling returns a reply with its flag set
  // and does not throw.
  std::atomic<bool> cancel{true};
  const THttpReply r = HttpExchange(file.Url, true, {}, {}, &cancel, THttpProgress());
  EXPECT_TRUE(r.Cancelled);
  EXPECT_LT(r.Body.size(), 100000);
}

TEST(HttpClient, StatusOf300AndAboveIsAnError) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  try {
    HttpExchange(url + QStringLiteral(".missing"), true, {}, {}, nullptr, THttpProgress());
    ADD_FAILURE() << "no exception";
  } catch (const ENetError &e) {
    EXPECT_TRUE(e.IsHttpStatus());
    EXPECT_EQ(e.Code(), 404);
    EXPECT_EQ(e.Message(), QStringLiteral("http: 404 Not Found"));
  }
}

// A redirect is not followed, and its error names where the web server
// sends it, a relative place resolved against the URL.
TEST(HttpClient, ARedirectSaysWhereTheWebServerSendsIt) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  const QString base = url.left(url.lastIndexOf(QLatin1Char('/')) + 1);
  const struct {
    QByteArray location;
    QString said;
  } cases[] = {
      {"https://secure.example/t/vantixproxy.php",
       QStringLiteral("http: 301 Moved Permanently - the web server sends it to "
                      "https://secure.example/t/vantixproxy.php: use that URL")},
      {"/elsewhere/vantixproxy.php",
       QStringLiteral("http: 301 Moved Permanently - the web server sends it to %1: use that URL")
           .arg(
               QUrl(base).resolved(QUrl(QStringLiteral("/elsewhere/vantixproxy.php"))).toString())},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    ServedFile moved(url, "<?php header('Location: " + c.location + "', true, 301);\n", QString(),
                     QStringLiteral(".php"));
    try {
      HttpExchange(moved.Url, false, "server=mysql", "application/x-www-form-urlencoded", nullptr,
                   THttpProgress());
      ADD_FAILURE() << "no exception";
    } catch (const ENetError &e) {
      EXPECT_EQ(e.Code(), 301);
      EXPECT_EQ(e.Message(), c.said);
    }
  }
}

TEST(HttpClient, TransportFailuresAndOtherSchemesAreErrors) {
  const QString urls[] = {QStringLiteral("http://127.0.0.1:1/x"),
                          QStringLiteral("file:///etc/passwd"),
                          QStringLiteral("ftp://127.0.0.1/x")};
  for (const QString &u : urls) {
    try {
      HttpExchange(u, true, {}, {}, nullptr, THttpProgress());
      ADD_FAILURE() << u.toStdString();
    } catch (const ENetError &e) {
      // No HTTP status exists here, yet the code is still non-zero: port 1 refuses the connection
      // and the other two schemes are rejected.
      EXPECT_FALSE(e.IsHttpStatus());
      EXPECT_NE(e.Code(), 0);
      EXPECT_TRUE(e.Message().startsWith(QLatin1String("http: "))) << e.Message().toStdString();
    }
  }
}

TEST(HttpClient, TakesTheProxyFromTheEnvironment) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  qputenv("http_proxy", "http://127.0.0.1:1"); // nothing listens there
  // An inherited no_proxy could exempt the local server and let the request through, hiding
  // whether http_proxy is used.
  qunsetenv("no_proxy");
  EXPECT_THROW(HttpExchange(url, true, {}, {}, nullptr, THttpProgress()), ENetError);
  qputenv("no_proxy", "127.0.0.1");
  EXPECT_NO_THROW(HttpExchange(url + QStringLiteral("?x"), false, "server=mysql", "text/plain",
                               nullptr, THttpProgress()));
  // The environment belongs to the whole process, so a dead proxy left here would reach the tests
  // that follow.
  qunsetenv("http_proxy");
  qunsetenv("no_proxy");
}

TEST(HttpClient, VerifiesCertificatesUnlessTurnedOff) {
  EXPECT_TRUE(THttpSettings().VerifyPeer);
  EXPECT_TRUE(GetHttpSettings().VerifyPeer);
  EXPECT_EQ(GetHttpSettings().UserAgent, QStringLiteral("Vantix"));
}

// A throwaway HTTPS server (openssl s_server) with a self-signed certificate
// for 127.0.0.1; optionally it demands a client certificate.
class TlsServer {
public:
  explicit TlsServer(bool wantClientCert) {
    FCert = FDir.filePath(QStringLiteral("server.pem"));
    FKey = FDir.filePath(QStringLiteral("server.key"));
    ClientCert = FDir.filePath(QStringLiteral("client.pem"));
    ClientKey = FDir.filePath(QStringLiteral("client.key"));
    makeCert(FCert, FKey, QStringLiteral("/CN=127.0.0.1"), true);
    makeCert(ClientCert, ClientKey, QStringLiteral("/CN=tessaly-client"), false);
    // A random port from 20000 to 49999 may be taken; openssl then exits, the inner loop ends and
    // another port is tried, up to 20 times.
    for (int attempt = 0; attempt < 20 && !FRunning; ++attempt) {
      Port = 20000 + static_cast<int>(QUuid::createUuid().data1 % 30000);
      QStringList args{"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(Port),
                       "-cert",    FCert,     "-key",
                       FKey,       "-www"};
      // -Verify makes the client certificate mandatory, and being self-signed it serves as its own
      // CA.
      if (wantClientCert)
        args << "-Verify"
             << "1"
             << "-CAfile" << ClientCert;
      FProcess.setProcessChannelMode(QProcess::MergedChannels);
      FProcess.start(QStringLiteral("openssl"), args);
      if (!FProcess.waitForStarted())
        continue;
      QByteArray out;
      // Waits about five seconds at most, 100 rounds of 50 ms. The output is collected because
      // ACCEPT may arrive split over two reads.
      for (int i = 0; i < 100 && !FRunning && FProcess.state() == QProcess::Running; ++i) {
        FProcess.waitForReadyRead(50);
        out += FProcess.readAll();
        FRunning = out.contains("ACCEPT");
      }
    }
    Url = QStringLiteral("https://127.0.0.1:%1/").arg(Port);
  }
  ~TlsServer() {
    FProcess.kill(); // by its own process id
    FProcess.waitForFinished();
  }
  // Tells what the constructor saw; tests assert it first, since after a failed start nobody
  // answers at Url.
  bool Running() const { return FRunning; }
  const QString &Cert() const { return FCert; }

  int Port = 0;
  QString Url, ClientCert, ClientKey;

private:
  void makeCert(const QString &cert, const QString &key, const QString &subject, bool ip) {
    // -nodes leaves the key without a passphrase, so neither openssl nor the client has to prompt
    // for one.
    QStringList args{"req",   "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                     "-subj", subject, "-keyout", key,        "-out",   cert};
    // A client that connects by address looks for it in the subject alternative name, so the
    // common name alone would not do.
    if (ip)
      args << "-addext"
           << "subjectAltName=IP:127.0.0.1";
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    p.waitForFinished(60000);
  }

  QTemporaryDir FDir;
  QString FCert, FKey;
  QProcess FProcess;
  bool FRunning = false;
};

TEST(HttpClient, RefusesAnUntrustedCertificateByDefault) {
  TlsServer server(false);
  ASSERT_TRUE(server.Running());
  THttpSettings settings;
  try {
    HttpExchange(server.Url, true, {}, {}, nullptr, THttpProgress(), settings);
    ADD_FAILURE() << "an unknown certificate was accepted";
  } catch (const ENetError &e) {
    EXPECT_FALSE(e.IsHttpStatus());
    EXPECT_TRUE(e.Message().contains(QLatin1String("certificate"), Qt::CaseInsensitive))
        << e.Message().toStdString();
  }
  // A self-signed certificate is its own issuer, so naming it as the CA completes the chain.
  settings.CaFile = server.Cert(); // trusted now
  EXPECT_EQ(HttpExchange(server.Url, true, {}, {}, nullptr, THttpProgress(), settings).Status, 200);
  THttpSettings off;
  off.VerifyPeer = false; // only when asked for explicitly
  EXPECT_EQ(HttpExchange(server.Url, true, {}, {}, nullptr, THttpProgress(), off).Status, 200);
}

TEST(HttpClient, SendsTheClientCertificateOfTheSettings) {
  TlsServer server(true);
  ASSERT_TRUE(server.Running());
  THttpSettings settings;
  // Trusting the server first leaves the absent client certificate as the reason for the failure
  // below.
  settings.CaFile = server.Cert();
  EXPECT_THROW(HttpExchange(server.Url, true, {}, {}, nullptr, THttpProgress(), settings),
               ENetError);
  settings.ClientCertFile = server.ClientCert;
  settings.ClientKeyFile = server.ClientKey;
  const THttpReply r = HttpExchange(server.Url, true, {}, {}, nullptr, THttpProgress(), settings);
  EXPECT_EQ(r.Status, 200);
  // With -www the server answers with a status page that describes the peer's certificate, subject
  // included.
  EXPECT_TRUE(r.Body.contains("tessaly-client")) << r.Body.left(2000).constData();
}

} // namespace
