// A large table in the data frame of a table window: opened with Select All
// (the time until the grid shows its first rows, then until every cell of
// every row was read through the grid's model, and the peak memory), beside
// the bare client-library loop (mysql_store_result + mysql_fetch_row) and the
// `mariadb` client (--quick -B, output thrown away); and the last page
// ("LIMIT <rows - 1000>, 1000" in the key's order) beside the same statement
// in `mariadb`. The ratios printed at the end are the frame's cost.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them) and TESSALY_BENCH_ROWS rows (default 1000000; 1000 for
// the smoke run of TESSALY_BENCH_SMOKE). Runs under the offscreen platform.

#include "dataview/MyDataFm.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/DataGrid.h"
#include "shell/BaseChildF.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>

#include <memory>

namespace {

using namespace bench;

class TTableWindow : public TfmBaseChild {
public:
  int ObjectType() const override { return 1; }
};

long PageOffset() {
  return std::max(0L, gServer.rows - 1000);
}

QByteArray PageSQL() {
  return "SELECT * FROM `t` ORDER BY `id` LIMIT " + QByteArray::number(PageOffset()) + ", 1000";
}

std::unique_ptr<TMyDatabase> Registration(bool selectAll) {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(QString::fromUtf8(gServer.database));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->setProperty("SelectAll", selectAll);
  db->setProperty("LimitRecords", 1000);
  if (!db->Connect()) {
    std::fprintf(stderr, "connect failed\n");
    std::exit(1);
  }
  return db;
}

// Select All in a table window: Execute returns with the first rows in the
// grid (it has drawn them); then every cell of every row is read as the
// grid reads it when painting.
void FrameSelectAll(benchmark::State &state) {
  auto db = Registration(true);
  for (auto _ : state) {
    Measure measure;
    TTableWindow window;
    auto frame = std::make_unique<TMyDataFrame>(&window);
    frame->SetShowExceptions(false);
    frame->SetDatabase(db.get());
    frame->SetTableName(QStringLiteral("t"));
    frame->resize(800, 600);
    const auto start = std::chrono::steady_clock::now();
    frame->Execute();
    frame->grab();
    state.counters["first_rows_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QAbstractItemModel *model = frame->RootView()->model();
    while (model->canFetchMore(QModelIndex()))
      model->fetchMore(QModelIndex());
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    size_t chars = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        chars += model->data(model->index(r, c)).toString().size();
    benchmark::DoNotOptimize(chars);
    state.counters["rows"] = rows;
    measure.Done(state, "frame select all");
    frame.reset();
  }
}

void FramePage(benchmark::State &state) {
  auto db = Registration(false);
  TTableWindow window;
  auto frame = std::make_unique<TMyDataFrame>(&window);
  frame->SetShowExceptions(false);
  frame->SetDatabase(db.get());
  frame->SetTableName(QStringLiteral("t"));
  frame->SetRecordCount(1000);
  for (auto _ : state) {
    Measure measure;
    frame->SetRecordFrom(static_cast<int>(PageOffset()));
    frame->Execute();
    state.counters["rows"] = frame->qData()->RecordCount();
    measure.Done(state, "frame page");
    if (frame->qData()->Sql() != QString::fromUtf8(PageSQL() + ';'))
      state.SkipWithError("unexpected page statement");
  }
}

} // namespace

BENCHMARK_CAPTURE(ClientLoop, select_all, QByteArray("SELECT * FROM t"), "mariadb select all")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BareClientLoop, store, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FrameSelectAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ClientLoop, page, PageSQL(), "mariadb page")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(FramePage)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!readServer())
    return 1;
  gServer.database = "bench_frame_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("frame select all", "C API store");
  printRatio("frame select all", "mariadb select all");
  printRatio("frame page", "mariadb page");
  dropTable();
  return 0;
}
