// The hex editor grid over a 64 MB value: painting a screen while scrolling
// through it, and typing into the middle in insert mode. Painting touches
// only the rows in view, so the cost of a screen does not grow with the
// value.

#include "platform/ui/HexEditGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}
int ValueSize() {
  return Smoke() ? 1 << 16 : 64 << 20;
}

void BM_HexGridPaintWhileScrolling(benchmark::State &state) {
  THexEditGrid grid;
  grid.resize(800, 600);
  grid.Data().SetData(QByteArray(ValueSize(), '\x5A'));
  grid.DataReset();
  grid.show();
  QScrollBar *bar = grid.verticalScrollBar();
  int row = 0;
  for (auto _ : state) {
    row = (row + bar->pageStep() * 97) % std::max(1, bar->maximum());
    bar->setValue(row);
    benchmark::DoNotOptimize(grid.grab());
  }
  state.counters["rows painted"] = grid.PaintedRows();
}

void BM_HexDataInsertInTheMiddle(benchmark::State &state) {
  THexEditData data;
  data.SetData(QByteArray(ValueSize(), '\x00'));
  data.SetInsertMode(true);
  data.MoveTo(ValueSize() / 2);
  for (auto _ : state) {
    data.TypeHex(QLatin1Char('a'));
    data.TypeHex(QLatin1Char('b'));
  }
  state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_HexGridPaintWhileScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexDataInsertInTheMiddle)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
