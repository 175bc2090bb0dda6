// Filling and expanding a tree of 10^5 nodes (1000 folders of 100 items)
// in our tree list beside a standard item model in a tree view.

#include "platform/ui/TreeList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdlib>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}
// A full run builds 1000 * (100 + 1) = 101000 nodes, a smoke run 10 * 101 = 1010. Both benchmarks
// take their size from here, so their trees stay equally large.
int Folders() {
  return Smoke() ? 10 : 1000;
}
constexpr int kItems = 100;

void BM_TreeListFillAndExpand(benchmark::State &state) {
  for (auto _ : state) {
    // Built anew in each iteration, so the time includes creating and destroying the tree.
    TTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"));
    tree.CreateColumn(QStringLiteral("Kind"));
    tree.resize(400, 600);
    tree.BeginUpdate();
    for (int f = 0; f < Folders(); ++f) {
      TTreeListNode *folder = tree.Add();
      folder->SetText(QStringLiteral("folder %1").arg(f));
      folder->SetImageIndex(2);
      for (int i = 0; i < kItems; ++i) {
        TTreeListNode *node = folder->AddChild();
        node->SetText(QStringLiteral("table %1").arg(i));
        node->SetTexts(1, QStringLiteral("BASE TABLE"));
        node->SetImageIndex(2);
      }
    }
    // Expanding still belongs to the update bracket; scrolling comes after it has closed.
    tree.FullExpand();
    tree.EndUpdate();
    tree.scrollToBottom();
    benchmark::DoNotOptimize(tree.AbsoluteCount());
  }
  // The + 1 counts the folder node itself.
  state.SetItemsProcessed(state.iterations() * Folders() * (kItems + 1));
}

void BM_StandardItemModelFillAndExpand(benchmark::State &state) {
  for (auto _ : state) {
    QStandardItemModel model;
    model.setColumnCount(2);
    // Declared after the model, so the view is destroyed first.
    QTreeView view;
    // Lets the view take one row's height for all rows instead of measuring each.
    view.setUniformRowHeights(true);
    view.resize(400, 600);
    view.setModel(&model);
    QStandardItem *root = model.invisibleRootItem();
    for (int f = 0; f < Folders(); ++f) {
      auto *folder = new QStandardItem(QStringLiteral("folder %1").arg(f));
      for (int i = 0; i < kItems; ++i)
        folder->appendRow({new QStandardItem(QStringLiteral("table %1").arg(i)),
                           new QStandardItem(QStringLiteral("BASE TABLE"))});
      // The folder joins the model with its 100 rows already attached, so the view gets one
      // insertion notice per folder, not one per item.
      root->appendRow(folder);
    }
    view.expandAll();
    view.scrollToBottom();
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * Folders() * (kItems + 1));
}

BENCHMARK(BM_TreeListFillAndExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModelFillAndExpand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // Must precede the QApplication constructor, which picks the platform plugin; a non-empty value
  // from the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
