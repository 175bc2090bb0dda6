#pragma once

// The sandbox server and the table that the data-access benchmarks read:
// TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test script sets them)
// and TESSALY_BENCH_ROWS rows (default 1000000; 1000 for the smoke run of
// TESSALY_BENCH_SMOKE). The bare client-library helpers let a benchmark set
// its component beside the plain C API loop over the same rows.

#include <QByteArray>
#include <QCoreApplication>

#include <mysql.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

struct Server {
  QByteArray host, user, password;
  unsigned port = 0;
  QByteArray database;
  long rows = 1000000;
};

inline Server gServer;

inline MYSQL *connectRaw(const QByteArray &db) {
  MYSQL *m = mysql_init(nullptr);
  if (!mysql_real_connect(m, gServer.host, gServer.user, gServer.password,
                          db.isEmpty() ? nullptr : db.constData(), gServer.port, nullptr, 0)) {
    std::fprintf(stderr, "connect: %s\n", mysql_error(m));
    std::exit(1);
  }
  return m;
}

inline void run(MYSQL *m, const QByteArray &sql) {
  if (mysql_real_query(m, sql.constData(), sql.size()) != 0) {
    std::fprintf(stderr, "%s: %s\n", sql.constData(), mysql_error(m));
    std::exit(1);
  }
  if (MYSQL_RES *r = mysql_store_result(m))
    mysql_free_result(r);
}

// Reads the server from the environment; false (with a message) when unset.
inline bool readServer() {
  gServer.host = qgetenv("TESSALY_TEST_MYSQL_HOST");
  if (gServer.host.isEmpty()) {
    std::fprintf(stderr,
                 "set TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (scripts/sandbox/mariadb)\n");
    return false;
  }
  gServer.port = qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT");
  gServer.user = qgetenv("TESSALY_TEST_MYSQL_USER");
  gServer.password = qgetenv("TESSALY_TEST_MYSQL_PASSWORD");
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gServer.rows = 1000;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_ROWS"))
    gServer.rows = qEnvironmentVariableIntValue("TESSALY_BENCH_ROWS");
  gServer.database = "bench_fetch_" + QByteArray::number(QCoreApplication::applicationPid());
  return true;
}

// A table t of gServer.rows rows: INT key, BIGINT, DOUBLE, VARCHAR, DATETIME.
inline void prepareTable() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "CREATE DATABASE IF NOT EXISTS `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  run(m, "DROP TABLE IF EXISTS t");
  run(m, "CREATE TABLE t (id INT PRIMARY KEY, a BIGINT, b DOUBLE, c VARCHAR(32), d DATETIME) "
         "ENGINE=InnoDB CHARACTER SET utf8mb4");
  run(m, "INSERT INTO t SELECT seq, seq * 1000003, seq / 7, CONCAT('row ', seq), "
         "'2024-01-01 00:00:00' + INTERVAL seq SECOND FROM seq_1_to_" +
             QByteArray::number(static_cast<qlonglong>(gServer.rows)));
  mysql_close(m);
}

inline void dropTable() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  mysql_close(m);
}

} // namespace bench
