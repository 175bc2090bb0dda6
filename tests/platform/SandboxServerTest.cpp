// The test run has a real MariaDB server: these tests fail, never skip,
// when scripts/test did not start one.

#include "tests/support/TestServer.h"

#include <mysql.h>

using namespace tessaly::test;

TEST(SandboxServer, AnswersSelectVersionThroughTheClientLibrary) {
  TESSALY_REQUIRE_MYSQL(server);
  MYSQL *conn = mysql_init(nullptr);
  ASSERT_NE(conn, nullptr);
  const QByteArray host = server.Host.toUtf8(), user = server.User.toUtf8(),
                   pass = server.Password.toUtf8();
  ASSERT_NE(mysql_real_connect(conn, host.constData(), user.constData(), pass.constData(), nullptr,
                               static_cast<unsigned>(server.Port), nullptr, 0),
            nullptr)
      << mysql_error(conn);
  ASSERT_EQ(mysql_query(conn, "SELECT VERSION()"), 0) << mysql_error(conn);
  MYSQL_RES *res = mysql_store_result(conn);
  ASSERT_NE(res, nullptr);
  MYSQL_ROW row = mysql_fetch_row(res);
  ASSERT_NE(row, nullptr);
  // The server's version string names MariaDB, so a different MySQL-compatible server answering on
  // this port would fail here.
  EXPECT_TRUE(QString::fromUtf8(row[0]).contains(QStringLiteral("MariaDB"))) << row[0];
  mysql_free_result(res);
  mysql_close(conn);
}

TEST(SandboxServer, ScratchDatabasesAreSeparateAndDropped) {
  TESSALY_REQUIRE_MYSQL(server);
  QString name;
  {
    ScratchDatabase a(server), b(server);
    EXPECT_NE(a.Name(), b.Name());
    // Both databases get a table of the same name. If a and b shared one database, the second
    // CREATE TABLE would return an error text instead of the empty string.
    EXPECT_EQ(a.Exec(QStringLiteral("CREATE TABLE t (id INT)")), QString());
    EXPECT_EQ(b.Exec(QStringLiteral("CREATE TABLE t (id INT)")), QString());
    // The name is kept outside the block because a and b are destroyed at its end, and the USE
    // below has to run after that.
    name = a.Name();
  }
  // A non-empty result is the server's refusal, which shows that the database is gone.
  EXPECT_NE(ExecOnSandbox(server, QStringLiteral("USE `%1`").arg(name)), QString());
}
