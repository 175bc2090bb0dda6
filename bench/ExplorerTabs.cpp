// The explorer's user tabs, offscreen: a folder of TESSALY_BENCH_NODES
// objects (default 10000) rebuilt in the main tree and mirrored into five
// tabs that show it (two rooted at the folder, three at the database),
// beside copying the same captions into five QStandardItemModels. The smoke
// run of TESSALY_BENCH_SMOKE uses 200 nodes.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them) for one empty schema.

#include "explorer/MyInspF.h"

#include "bench/BenchServer.h"
#include "bench/ExplorerWorld.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

using namespace bench;

long gNodes = 10000;
QByteArray gSchema;

// Six digits with leading zeros make text order equal to number order: object_000009 comes before
// object_000010. This holds up to 999999.
QString NodeName(long i) {
  return QStringLiteral("object_%1").arg(i, 6, 10, QLatin1Char('0'));
}

void ExplorerFolderMirroredIntoFiveTabs(benchmark::State &state) {
  TExplorerWorld world;
  TMyDatabase *db = world.Register(QStringLiteral("bench"), gSchema);
  world.Explorer->FillObjectsTree();
  if (!world.Explorer->OpenDatabase(db, false)) {
    state.SkipWithError("the database did not connect");
    return;
  }
  TfmDBExplorer *explorer = world.Explorer;
  // These objects exist in the tree alone; the schema on the server stays empty.
  for (long i = 0; i < gNodes; ++i)
    explorer->AddObjectToObjectsTree(NodeName(i), 1, QString(), -1, QString(), db);
  TTreeListNode *folder = explorer->GetObjectRootNode(explorer->MainTree(), db, 1, QString());
  TTreeListNode *dbNode = explorer->GetDBRootNode(explorer->MainTree(), db);
  QList<TTabItem *> tabs;
  for (int i = 0; i < 5; ++i)
    tabs << explorer->CreateTabFromNode(i < 2 ? folder : dbNode, QStringLiteral("tab %1").arg(i));
  for (auto _ : state) {
    Measure measure;
    // The folder does not change between iterations, so each one passes the same nodes to the
    // tabs.
    explorer->MainTreeNodeChanged(folder);
    measure.Done(state, "explorer mirror");
  }
  // Counted after the timed loop as a check on the mirroring. A tab that is null or has no tree
  // adds 0.
  long copied = 0;
  for (TTabItem *tab : tabs)
    copied += tab && tab->TreeList() ? tab->TreeList()->AbsoluteCount() : 0;
  state.counters["nodes"] = static_cast<double>(folder ? folder->Count() : 0);
  state.counters["tab_nodes"] = static_cast<double>(copied);
}

void StandardModelsCopiedFiveTimes(benchmark::State &state) {
  QStringList captions;
  for (long i = 0; i < gNodes; ++i)
    captions << NodeName(i);
  // The models outlive the iterations, so from the second one on clear() also deletes the rows of
  // the previous round, within the measured time.
  QStandardItemModel models[5];
  for (auto _ : state) {
    Measure measure;
    for (QStandardItemModel &model : models) {
      model.clear();
      auto *folder = new QStandardItem(QStringLiteral("Tables"));
      QList<QStandardItem *> rows;
      rows.reserve(captions.size());
      for (const QString &caption : captions)
        rows << new QStandardItem(caption);
      // The rows join the folder before the folder joins the model, so the model does not announce
      // each row. Ownership passes along the same way, from folder to model, and nothing here has
      // to be deleted.
      folder->appendRows(rows);
      model.appendRow(folder);
    }
    measure.Done(state, "standard models");
  }
  state.counters["nodes"] = static_cast<double>(captions.size());
}

} // namespace

BENCHMARK(ExplorerFolderMirroredIntoFiveTabs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StandardModelsCopiedFiveTimes)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir settings;
  qputenv("TESSALY_REGISTRY", settings.filePath(QStringLiteral("settings.sqlite")).toUtf8());
  QApplication app(argc, argv);
  if (!readServer())
    return 1;
  // The node count given explicitly is read last and so wins over the smoke run's 200.
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gNodes = 200;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_NODES"))
    gNodes = qEnvironmentVariableIntValue("TESSALY_BENCH_NODES");
  // The process id keeps two runs on one server from dropping each other's schema.
  gSchema = "bench_explorer_tabs_" + QByteArray::number(QCoreApplication::applicationPid());
  // This connection stays open over the whole run, because the schema is dropped through it at the
  // end.
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gSchema + "`");
  run(m, "CREATE DATABASE `" + gSchema + "`");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both names must match the strings given to measure.Done in the two benchmarks.
  printRatio("explorer mirror", "standard models");
  run(m, "DROP DATABASE IF EXISTS `" + gSchema + "`");
  mysql_close(m);
  return 0;
}
