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

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <mysql.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench;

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
  if (!readServer())
    return 1;
  prepareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dropTable();
  return 0;
}
