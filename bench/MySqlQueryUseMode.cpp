// Streaming a large result through the MySQL dataset: store mode (the whole
// result read to the client first) against use mode (rows streamed over the
// dataset's private session; the dataset keeps the rows it read, or only the
// current one with moDontCacheRecords), and a use-mode read closed after a few rows
// (the server's query is stopped, not read to its end). Besides the time,
// each run reports the peak resident memory it added (peak_rss_mb), measured
// by resetting the kernel's high-water mark before the run (the fetch
// benchmark DatasetOpen sets these beside the bare client-library loops).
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

#include <memory>

namespace {

using namespace bench;

void ReadAll(benchmark::State &state, TZMySqlOptions options, long stopAfter) {
  Session session;
  for (auto _ : state) {
    Measure measure;
    auto query = std::make_unique<TZMySqlQuery>();
    query->SetDatabase(&session.database);
    query->SetTransaction(&session.transact);
    query->SetExtraOptions(options);
    query->SetSql(QStringLiteral("SELECT * FROM t"));
    query->Open();
    const int columns = query->FieldCount();
    size_t chars = 0;
    long rows = 0;
    for (; !query->Eof() && rows != stopAfter; query->Next()) {
      for (int i = 0; i < columns; ++i)
        chars += query->Fields()->Fields(i)->AsString().size();
      ++rows;
    }
    query->Close();
    query.reset();
    benchmark::DoNotOptimize(chars);
    state.counters["rows"] = static_cast<double>(rows);
    measure.Done(state, std::to_string(options) + "/" + std::to_string(stopAfter));
  }
}

void StoreMode(benchmark::State &state) {
  ReadAll(state, MyOpt(moStoreResult), -1);
}

void UseMode(benchmark::State &state) {
  ReadAll(state, 0, -1);
}

void UseModeWithoutCache(benchmark::State &state) {
  ReadAll(state, MyOpt(moDontCacheRecords), -1);
}

void UseModeClosedEarly(benchmark::State &state) {
  ReadAll(state, 0, 100);
}

} // namespace

BENCHMARK(StoreMode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UseMode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UseModeWithoutCache)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UseModeClosedEarly)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  gServer.database = "bench_usemode_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dropTable();
  return 0;
}
