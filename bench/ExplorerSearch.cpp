// The explorer's search bar over a tree of 10^5 nodes (1000 folders of 100
// objects): one search per keystroke of a typed name, each from the node the
// last one found, beside filtering the same captions with a
// QSortFilterProxyModel over a QStandardItemModel per keystroke. The smoke
// run of TESSALY_BENCH_SMOKE uses 10 folders.

#include "platform/ui/TreeList.h"
#include "explorer/ExplorerSearch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace {

int Folders() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 10 : 1000;
}
constexpr int kItems = 100;

QString Caption(int f, int i) {
  return QStringLiteral("table_%1_%2").arg(f).arg(i);
}

// The keystrokes of typing the caption of the last object of the last folder.
QStringList Keystrokes() {
  const QString target = Caption(Folders() - 1, kItems - 1);
  QStringList texts;
  for (int n = 1; n <= target.size(); ++n)
    texts << target.left(n);
  return texts;
}

void BM_SearchNodePerKeystroke(benchmark::State &state) {
  TTreeList tree;
  tree.BeginUpdate();
  for (int f = 0; f < Folders(); ++f) {
    TTreeListNode *folder = tree.Add();
    folder->SetText(QStringLiteral("folder %1").arg(f));
    for (int i = 0; i < kItems; ++i)
      folder->AddChild()->SetText(Caption(f, i));
  }
  tree.EndUpdate();
  const QStringList keys = Keystrokes();
  TExplorerSearchOptions options;
  options.InCollapsed = state.range(0) != 0;
  for (auto _ : state) {
    TTreeListNode *at = tree.Items(0);
    for (const QString &text : keys) {
      TTreeListNode *found = TExplorerSearch::Find(&tree, at, sdFirst, text, options);
      if (found)
        at = found;
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_ProxyFilterPerKeystroke(benchmark::State &state) {
  QStandardItemModel model;
  for (int f = 0; f < Folders(); ++f) {
    auto *folder = new QStandardItem(QStringLiteral("folder %1").arg(f));
    for (int i = 0; i < kItems; ++i)
      folder->appendRow(new QStandardItem(Caption(f, i)));
    model.appendRow(folder);
  }
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setRecursiveFilteringEnabled(true);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  const QStringList keys = Keystrokes();
  for (auto _ : state) {
    for (const QString &text : keys) {
      proxy.setFilterFixedString(text);
      benchmark::DoNotOptimize(proxy.rowCount());
    }
    proxy.setFilterFixedString(QString());
  }
  state.SetItemsProcessed(state.iterations() * keys.size());
}

BENCHMARK(BM_SearchNodePerKeystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxyFilterPerKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
