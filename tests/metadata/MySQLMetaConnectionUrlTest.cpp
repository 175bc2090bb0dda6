#include "metadata/MySQLMeta.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
  const char *text;
  const char *user, *password, *host, *port, *database, *table;
};

TEST(MySqlConnectionUrl, SplitsUserPasswordHostPortDatabaseAndTable) {
  const UrlCase cases[] = {
      {"mysql://joe:secret@db.example:3307/shop/orders", "joe", "secret", "db.example", "3307",
       "shop", "orders"},
      {"MYSQL://joe:secret@db.example/shop/orders", "joe", "secret", "db.example", "3306", "shop",
       "orders"},
      {"joe@10.0.0.5:3306/shop", "joe", "", "10.0.0.5", "3306", "shop", ""},
      // a password with ":", "@" and "/" in it, as people type them
      {"joe:p:a@s/s@db.example:3306/shop/t", "joe", "p:a@s/s", "db.example", "3306", "shop", "t"},
      // percent-encoded parts
      {"mysql://j%C3%B6rg:p%40ss%2Fw@db.example/my%20shop/order%2Fitems", "jörg", "p@ss/w",
       "db.example", "3306", "my shop", "order/items"},
      {"mysql://u:p@[::1]:3310/db/t", "u", "p", "::1", "3310", "db", "t"},
      {"db.example:3308/shop/t", "", "", "db.example", "3308", "shop", "t"},
      {"", "", "", "", "3306", "", ""},
  };
  for (const UrlCase &c : cases) {
    QString user, password, table, database, port, host;
    ParseMySqlConnectionUrl(QString::fromUtf8(c.text), user, password, table, database, port, host);
    EXPECT_EQ(user, QString::fromUtf8(c.user)) << c.text;
    EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.text;
    EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.text;
    EXPECT_EQ(port, QString::fromUtf8(c.port)) << c.text;
    EXPECT_EQ(database, QString::fromUtf8(c.database)) << c.text;
    EXPECT_EQ(table, QString::fromUtf8(c.table)) << c.text;
  }
}

TEST(MySqlConnectionUrl, BuiltTextsReadBackUnchanged) {
  const QStringList odd = {QStringLiteral("plain"), QStringLiteral("p:a@s/s w%rd#?&"),
                           QStringLiteral("ünïcode"), QStringLiteral("")};
  for (const QString &user : odd)
    for (const QString &password : odd)
      for (const QString &name : odd) {
        const QString text = BuildMySqlConnectionUrl(
            user.isEmpty() ? QStringLiteral("u") : user, password, QStringLiteral("db.example"),
            QStringLiteral("3307"), name.isEmpty() ? QStringLiteral("d") : name, name);
        QString u, p, t, d, port, h;
        ParseMySqlConnectionUrl(text, u, p, t, d, port, h);
        EXPECT_EQ(u, user.isEmpty() ? QStringLiteral("u") : user) << text.toStdString();
        EXPECT_EQ(p, password) << text.toStdString();
        EXPECT_EQ(h, QStringLiteral("db.example"));
        EXPECT_EQ(port, QStringLiteral("3307"));
        EXPECT_EQ(d, name.isEmpty() ? QStringLiteral("d") : name) << text.toStdString();
        EXPECT_EQ(t, name) << text.toStdString();
      }
}

// Hosts with the characters that split the text (an "@" inside an IPv6
// form, "/", "]", a zone after "%") and ports with blanks come back as given.
TEST(MySqlConnectionUrl, HostsAndPortsReadBackUnchanged) {
  const QStringList hosts = {QStringLiteral("db.example"),
                             QStringLiteral("::1"),
                             QStringLiteral("fe80::1%eth0"),
                             QStringLiteral("a@b:c"),
                             QStringLiteral("h/x:1]:2"),
                             QStringLiteral("at@host"),
                             QStringLiteral("")};
  const QStringList ports = {QStringLiteral("3307"), QStringLiteral("3307 "),
                             QStringLiteral(" 3307"), QStringLiteral("33 07")};
  for (const QString &host : hosts)
    for (const QString &port : ports) {
      const QString text = BuildMySqlConnectionUrl(QStringLiteral("u@x"), QStringLiteral("p"), host,
                                                   port, QStringLiteral("d"), QString());
      QString u, p, t, d, gotPort, h;
      ParseMySqlConnectionUrl(text, u, p, t, d, gotPort, h);
      EXPECT_EQ(h, host) << text.toStdString();
      EXPECT_EQ(gotPort, port) << text.toStdString();
      EXPECT_EQ(u, QStringLiteral("u@x")) << text.toStdString();
      EXPECT_EQ(p, QStringLiteral("p")) << text.toStdString();
      EXPECT_EQ(d, QStringLiteral("d")) << text.toStdString();
    }
}

} // namespace
