// Opening a large table through the dataset and reading every field of
// every row, beside the bare client-library loop over the same table; the
// ratio of the two is the cost of the dataset layer.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them) and TESSALY_BENCH_ROWS rows (default 1000000; 1000 for
// the smoke run of TESSALY_BENCH_SMOKE).

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <mysql.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Server {
  QByteArray host, user, password;
  unsigned port = 0;
  QByteArray database;
  long rows = 1000000;
};

Server gServer;

MYSQL *connectRaw(const QByteArray &db) {
  MYSQL *m = mysql_init(nullptr);
  if (!mysql_real_connect(m, gServer.host, gServer.user, gServer.password,
                          db.isEmpty() ? nullptr : db.constData(), gServer.port, nullptr, 0)) {
    std::fprintf(stderr, "connect: %s\n", mysql_error(m));
    std::exit(1);
  }
  return m;
}

void run(MYSQL *m, const QByteArray &sql) {
  if (mysql_real_query(m, sql.constData(), sql.size()) != 0) {
    std::fprintf(stderr, "%s: %s\n", sql.constData(), mysql_error(m));
    std::exit(1);
  }
  if (MYSQL_RES *r = mysql_store_result(m))
    mysql_free_result(r);
}

void prepareTable() {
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

void dropTable() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  mysql_close(m);
}

void BareClientLibrary(benchmark::State &state) {
  MYSQL *m = connectRaw(gServer.database);
  for (auto _ : state) {
    if (mysql_real_query(m, "SELECT * FROM t", 15) != 0)
      state.SkipWithError(mysql_error(m));
    MYSQL_RES *r = mysql_store_result(m);
    const unsigned columns = mysql_num_fields(r);
    size_t bytes = 0;
    long rows = 0;
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
      const unsigned long *lengths = mysql_fetch_lengths(r);
      for (unsigned i = 0; i < columns; ++i)
        bytes += row[i] ? lengths[i] : 0;
      ++rows;
    }
    mysql_free_result(r);
    benchmark::DoNotOptimize(bytes);
    state.counters["rows"] = static_cast<double>(rows);
  }
  mysql_close(m);
}

void Dataset(benchmark::State &state) {
  TZMySqlDatabase database;
  database.SetHost(QString::fromUtf8(gServer.host));
  database.SetPort(QString::number(gServer.port));
  database.SetLogin(QString::fromUtf8(gServer.user));
  database.SetPassword(QString::fromUtf8(gServer.password));
  database.SetDatabase(QString::fromUtf8(gServer.database));
  database.SetClientCharset(myctUtf8mb4);
  TZMySqlTransact transact;
  transact.SetDatabase(&database);
  transact.Connect();
  TZMySqlQuery query;
  query.SetDatabase(&database);
  query.SetTransaction(&transact);
  query.SetSql(QStringLiteral("SELECT * FROM t"));
  for (auto _ : state) {
    query.Open();
    const int columns = query.FieldCount();
    size_t chars = 0;
    long rows = 0;
    for (; !query.Eof(); query.Next()) {
      for (int i = 0; i < columns; ++i)
        chars += query.Fields()->Fields(i)->AsString().size();
      ++rows;
    }
    query.Close();
    benchmark::DoNotOptimize(chars);
    state.counters["rows"] = static_cast<double>(rows);
  }
}

} // namespace

BENCHMARK(BareClientLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(Dataset)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  gServer.host = qgetenv("TESSALY_TEST_MYSQL_HOST");
  if (gServer.host.isEmpty()) {
    std::fprintf(stderr,
                 "set TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (scripts/sandbox/mariadb)\n");
    return 1;
  }
  gServer.port = qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT");
  gServer.user = qgetenv("TESSALY_TEST_MYSQL_USER");
  gServer.password = qgetenv("TESSALY_TEST_MYSQL_PASSWORD");
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gServer.rows = 1000;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_ROWS"))
    gServer.rows = qEnvironmentVariableIntValue("TESSALY_BENCH_ROWS");
  gServer.database = "bench_fetch_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dropTable();
  return 0;
}
