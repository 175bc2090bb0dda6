#include "platform/net/HttpClient.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A file in the sandbox web server's folder, removed afterwards.
struct ServedFile {
  QString Path;
  QString Url;
  ServedFile(const QString &scriptUrl, const QByteArray &content) {
    const QString name = QStringLiteral("f-%1.bin").arg(QUuid::createUuid().toString(QUuid::Id128));
    Path = qEnvironmentVariable("TESSALY_TEST_HTTP_DIR") + QLatin1Char('/') + name;
    Url = scriptUrl.left(scriptUrl.lastIndexOf(QLatin1Char('/')) + 1) + name;
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly))
      f.write(content);
  }
  ~ServedFile() { QFile::remove(Path); }
};

TEST(HttpClient, GetsTheBodyAsSentAndReportsProgress) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  QByteArray content;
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
  EXPECT_EQ(r.Body, "err: missing field: host");
}

TEST(HttpClient, StopsReadingWhenCancelled) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ServedFile file(url, QByteArray(100000, 'c'));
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

TEST(HttpClient, TransportFailuresAndOtherSchemesAreErrors) {
  const QString urls[] = {QStringLiteral("http://127.0.0.1:1/x"),
                          QStringLiteral("file:///etc/passwd"),
                          QStringLiteral("ftp://127.0.0.1/x")};
  for (const QString &u : urls) {
    try {
      HttpExchange(u, true, {}, {}, nullptr, THttpProgress());
      ADD_FAILURE() << u.toStdString();
    } catch (const ENetError &e) {
      EXPECT_FALSE(e.IsHttpStatus());
      EXPECT_NE(e.Code(), 0);
      EXPECT_TRUE(e.Message().startsWith(QLatin1String("http: "))) << e.Message().toStdString();
    }
  }
}

TEST(HttpClient, VerifiesCertificatesUnlessTurnedOff) {
  EXPECT_TRUE(THttpSettings().VerifyPeer);
  EXPECT_TRUE(GetHttpSettings().VerifyPeer);
  EXPECT_EQ(GetHttpSettings().UserAgent, QStringLiteral("Vantix"));
}

} // namespace
