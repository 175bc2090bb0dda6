// Reading the records of an open dataset by their number, as a grid does
// for every cell it paints: with a local filter on (one that every row
// passes, so both walks read the same rows) beside the same walk without it.

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace bench;

void WalkByNumber(benchmark::State &state, bool filtered, const char *name) {
  Session session;
  auto query = std::make_unique<TZMySqlQuery>();
  query->SetDatabase(&session.database);
  query->SetTransaction(&session.transact);
  query->SetExtraOptions(MyOpt(moStoreResult));
  query->SetSql(QStringLiteral("SELECT * FROM t"));
  if (filtered) {
    query->SetFilterText(QStringLiteral("id > 0"));
    query->SetFiltered(true);
  }
  query->Open();
  const int rows = query->RecordCount();
  TField *id = query->FieldByName(QStringLiteral("id"));
  for (auto _ : state) {
    Measure measure;
    TRecordBuffer buffer;
    QVariant stored;
    long sum = 0;
    int read = 0;
    for (int i = 0; i < rows && query->GetRecordAt(i, buffer); ++i, ++read)
      if (query->GetBufferFieldData(buffer, id, stored))
        sum += id->ValueOf(stored).toLongLong();
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = static_cast<double>(read);
    measure.Done(state, name);
  }
  query->Close();
}

} // namespace

BENCHMARK_CAPTURE(WalkByNumber, plain, false, "walk by number")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(WalkByNumber, filtered, true, "walk by number, filtered")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv) {
  return RunOverTable(argc, argv, {{"walk by number, filtered", "walk by number"}});
}
