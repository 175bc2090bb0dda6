// The grid's own work over loaded rows: a table of TESSALY_BENCH_ROWS rows
// (default 1000000) read wholly into the data frame (Load All Rows), then
// sorted by a text column, grouped by a number column and quick-filtered by
// a LIKE pattern in memory, each beside the same ORDER BY, GROUP BY and
// WHERE run by the server and read by `mariadb -B` (output thrown away).
// Times and peak memory; the ratios printed at the end are the grid's cost.

#include "dataview/MyDataFm.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/DataGrid.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

using namespace bench;

std::unique_ptr<TMyDatabase> gDb;
std::unique_ptr<TMyDataFrame> gFrame;

TDataGridTableView *Loaded() {
  if (!gFrame) {
    gDb = std::make_unique<TMyDatabase>();
    gDb->SetName(QString::fromUtf8(gServer.database));
    gDb->SetHost(QString::fromUtf8(gServer.host));
    gDb->SetPort(QString::number(gServer.port));
    gDb->SetLogin(QString::fromUtf8(gServer.user));
    gDb->SetPassword(QString::fromUtf8(gServer.password));
    gDb->setProperty("LoadAllRowsMode", true);
    gDb->setProperty("SelectAll", true);
    if (!gDb->Connect()) {
      std::fprintf(stderr, "connect failed\n");
      std::exit(1);
    }
    gFrame = std::make_unique<TMyDataFrame>();
    gFrame->SetShowExceptions(false);
    gFrame->SetDatabase(gDb.get());
    gFrame->SetSQL(QStringLiteral("SELECT * FROM t"));
    gFrame->Execute();
  }
  return gFrame->RootView();
}

void GridSort(benchmark::State &state) {
  TDataGridTableView *view = Loaded();
  for (auto _ : state) {
    view->ClearSorting(false);
    Measure measure;
    view->SetSorting({{1, true}}, true);
    measure.Done(state, "grid sort");
    state.counters["rows"] = view->model()->rowCount();
  }
  view->ClearSorting(false);
}

void GridGroup(benchmark::State &state) {
  TDataGridTableView *view = Loaded();
  for (auto _ : state) {
    view->SetGroupItems({});
    Measure measure;
    view->SetGroupItems({2}, true);
    measure.Done(state, "grid group");
    state.counters["groups"] = view->GroupModel()->GroupRowCount();
  }
  view->SetGroupItems({});
}

void GridQuickFilter(benchmark::State &state) {
  TDataGridTableView *view = Loaded();
  for (auto _ : state) {
    gFrame->QuickFilter(0, 1);
    Measure measure;
    gFrame->QuickFilter(7, 1, QStringLiteral("99"), true);
    measure.Done(state, "grid quick filter");
    state.counters["rows"] = view->FilteredRecordCount();
  }
  gFrame->QuickFilter(0, 1);
}

} // namespace

BENCHMARK_CAPTURE(ClientLoop, sort, QByteArray("SELECT * FROM t ORDER BY c DESC"), "mariadb sort")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(ClientLoop, group, QByteArray("SELECT m, COUNT(*) FROM t GROUP BY m"),
                  "mariadb group")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(ClientLoop, filter, QByteArray("SELECT * FROM t WHERE c LIKE '%99%'"),
                  "mariadb filter")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(GridSort)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GridGroup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GridQuickFilter)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!readServer())
    return 1;
  gServer.database = "bench_grid_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("grid sort", "mariadb sort");
  printRatio("grid group", "mariadb group");
  printRatio("grid quick filter", "mariadb filter");
  gFrame.reset();
  gDb.reset();
  dropTable();
  return 0;
}
