// Fetching a large result through the direct layer's MySQL query beside
// the bare client-library loop over the same table; the ratios printed at
// the end are the cost of the direct layer.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them) and TESSALY_BENCH_ROWS rows (default 1000000; 1000 for
// the smoke run of TESSALY_BENCH_SMOKE).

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

void BareClientLibrary(benchmark::State &state, bool store) {
  MYSQL *m = connectRaw(gServer.database);
  for (auto _ : state) {
    run(m, "DO 1");
    MeasureRawRead(state, m, store, store ? "C API store" : "C API use");
  }
  mysql_close(m);
}

long ComponentOnce(TDirMySqlQuery *q, benchmark::State &state) {
  q->SetSql(QStringLiteral("SELECT * FROM t"));
  q->Open();
  if (q->Status() != qsTuplesOk)
    state.SkipWithError(q->Error().toStdString().c_str());
  const int columns = q->FieldCount();
  size_t chars = 0;
  long rows = 0;
  while (!q->Eof()) {
    for (int i = 0; i < columns; ++i)
      if (!q->FieldIsNull(i))
        chars += q->Field(i).size();
    ++rows;
    q->Next();
  }
  q->Close();
  benchmark::DoNotOptimize(chars);
  return rows;
}

void Component(benchmark::State &state, bool store) {
  Session session;
  TDirMySqlQuery *q = session.transact.MySqlQueryHandle();
  q->SetStoreResult(store);
  for (auto _ : state) {
    Measure measure;
    const long rows = ComponentOnce(q, state);
    state.counters["rows"] = static_cast<double>(rows);
    measure.Done(state, store ? "direct store" : "direct use");
  }
}

// The C API loop and the direct layer one after the other in each run, in
// store and in use mode, so that a machine whose speed comes and goes (a
// shared one) weighs on both alike.
void TakingTurns(benchmark::State &state) {
  Session session;
  TDirMySqlQuery *q = session.transact.MySqlQueryHandle();
  MYSQL *m = connectRaw(gServer.database);
  for (auto _ : state) {
    for (const bool store : {true, false}) {
      run(m, "DO 1");
      MeasureRawRead(state, m, store,
                     store ? "C API store, taking turns" : "C API use, taking turns");
      q->SetStoreResult(store);
      Measure measure;
      const long rows = ComponentOnce(q, state);
      state.counters["rows"] = static_cast<double>(rows);
      measure.Done(state, store ? "direct store, taking turns" : "direct use, taking turns");
    }
  }
  mysql_close(m);
}

} // namespace

BENCHMARK_CAPTURE(BareClientLibrary, store, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Component, store, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BareClientLibrary, stream, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Component, stream, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TakingTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  return RunOverTable(argc, argv,
                      {{"direct store", "C API store"},
                       {"direct use", "C API use"},
                       {"direct store, taking turns", "C API store, taking turns"},
                       {"direct use, taking turns", "C API use, taking turns"}});
}
