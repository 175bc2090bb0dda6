// The spreadsheet writer's per-cell work: every text cell of a large export
// goes through the shared string table, every data cell through the XF
// resolution of its column and strip.

#include "exportlib/xls/Outfeed4XLS.h"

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

void BM_DataXFIndex(benchmark::State &state) {
  const int cells = std::getenv("TESSALY_BENCH_SMOKE") ? 1000 : 1000000;
  Outfeed4Xls::TxlsFormat data;
  Outfeed4Xls::TxlsFormats strips;
  strips.Add()->Fill().Background = Outfeed4Xls::clrRose;
  strips.Add()->Fill().Background = Outfeed4Xls::clrTan;
  Outfeed4Xls::TxlsSheetFormats sheet;
  sheet.DataFormat = &data;
  sheet.StripStyles = &strips;
  sheet.StripType = Outfeed4Xls::xstRow;
  for (int c = 0; c < 10; ++c) {
    sheet.ColumnNames << QStringLiteral("col%1").arg(c);
    sheet.ColumnFormatTexts << (c % 2 ? QStringLiteral("0.00") : QStringLiteral("General"));
  }
  for (auto _ : state) {
    Outfeed4Xls::TxlsFormatTables tables;
    tables.RegisterStripStyles(sheet);
    for (int i = 0; i < cells; ++i)
      benchmark::DoNotOptimize(tables.GetDataXFIndex(sheet, i % 10, i / 10, i / 10));
  }
  state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_DataXFIndex)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
