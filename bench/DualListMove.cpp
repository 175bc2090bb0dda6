// Moving every third item of a dual list to the right and back again, for
// lists of 1000 to 16000 items: the return to the order indexes should grow
// about linearly (one sort and a binary search per item), not quadratically.

#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}

void BM_DualListThereAndBack(benchmark::State &state) {
  const int count = Smoke() ? 100 : int(state.range(0));
  TExtraDualList list;
  list.BeginUpdate();
  for (int i = 0; i < count; ++i)
    list.AddItemToLeft(QStringLiteral("column_%1").arg(i), -1, i);
  list.EndUpdate();
  TTreeList *left = list.LeftListView();
  TTreeList *right = list.RightListView();
  for (auto _ : state) {
    // The selection is made as one range list; selecting node by node would
    // measure the view's selection model instead of the moves.
    state.PauseTiming();
    QItemSelection selection;
    for (int i = left->Count() - 1; i >= 0; --i)
      if (i % 3 == 1) {
        const QModelIndex index = left->Model()->IndexOf(left->Items(i));
        selection.select(index, index);
      }
    left->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    state.ResumeTiming();
    list.AddSelected(false);
    state.PauseTiming();
    right->selectAll();
    state.ResumeTiming();
    list.RemoveSelected(false);
    benchmark::DoNotOptimize(left->Count());
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * (count / 3) * 2);
}

BENCHMARK(BM_DualListThereAndBack)
    ->RangeMultiplier(2)
    ->Range(1000, 16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
