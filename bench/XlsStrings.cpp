// The spreadsheet writer's shared string table: every text cell of a large
// export goes through AddString, then the table is written in one pass.

#include "exportlib/xls/Outfeed4XLSFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

int StringCount() {
  return std::getenv("TESSALY_BENCH_SMOKE") ? 1000 : 650000;
}

void BM_AddUniqueStrings(benchmark::State &state) {
  const int count = StringCount();
  std::vector<QString> texts;
  texts.reserve(count);
  for (int i = 0; i < count; ++i)
    texts.push_back(QStringLiteral("Customer %1 of the region %2").arg(i).arg(i % 37));
  for (auto _ : state) {
    Outfeed4Xls::TsstStrings sst;
    for (const QString &t : texts)
      benchmark::DoNotOptimize(sst.AddString(t));
    // Every text once more: the lookups of repeated cell values.
    for (const QString &t : texts)
      benchmark::DoNotOptimize(sst.AddString(t));
    TMemoryStream out;
    sst.Save(&out);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_AddUniqueStrings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
