// A large table in the data frame of a table window: opened with Select All
// (the time until the grid shows its first rows, then until every cell of
// every row was read through the grid's model, and the peak memory), beside
// the bare client-library loop (mysql_store_result + mysql_fetch_row) and the
// `mariadb` client (--quick -B, output thrown away); and the last page
// ("LIMIT <rows - 1000>, 1000" in the key's order) beside the same statement
// in `mariadb`. The ratios printed at the end are the frame's cost.
//
// The Data page as a user meets it (FrameLive, in both grid modes): the
// frame shown, Select All executed, and the event loop left running while
// the rows come; meanwhile the grid is scrolled to its end and back again
// and again, each position painted. Recorded: the time until the first rows
// were painted, until every row was there, the longest pause of the GUI
// thread (the largest gap between the ticks of a 1 ms timer, less the 1 ms,
// the first gap reaching back to the start of Execute)
// and the peak memory, beside the store-mode dataset alone (every row
// read into its records) for the memory.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them) and TESSALY_BENCH_ROWS rows (default 1000000; 1000 for
// the smoke run of TESSALY_BENCH_SMOKE). Runs under the offscreen platform.

#include "dataview/MyDataFm.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "metadata/MySQLMeta.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "shell/BaseChildF.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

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

std::unique_ptr<TMyDatabase> Registration(bool selectAll, bool loadAllRows = false) {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(QString::fromUtf8(gServer.database));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->setProperty("SelectAll", selectAll);
  db->setProperty("LimitRecords", 1000);
  db->setProperty("LoadAllRowsMode", loadAllRows);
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

// The store-mode dataset alone with every row in its records, as the data
// frame opens it: the peer of the frame's memory.
void DatasetStore(benchmark::State &state) {
  Session session;
  for (auto _ : state) {
    Measure measure;
    auto query = std::make_unique<TZMySqlQuery>();
    query->SetDatabase(&session.database);
    query->SetTransaction(&session.transact);
    query->SetExtraOptions(MyOpt(moStoreResult) | MyOpt(moGridDateTime));
    query->SetSql(QStringLiteral("SELECT * FROM t"));
    query->Open();
    while (query->CanFetchMore())
      query->FetchMore(4096);
    state.counters["rows"] = query->RecordCount();
    measure.Done(state, "dataset store");
    query.reset();
  }
}

// The Data page shown and live: see the head of the file.
void FrameLive(benchmark::State &state, bool loadAllRows) {
  auto db = Registration(true, loadAllRows);
  const std::string name = loadAllRows ? "frame live, all rows" : "frame live, visible rows";
  for (auto _ : state) {
    Measure measure;
    TTableWindow window;
    auto frame = std::make_unique<TMyDataFrame>(&window);
    frame->SetShowExceptions(false);
    frame->SetDatabase(db.get());
    frame->SetTableName(QStringLiteral("t"));
    frame->resize(800, 600);
    frame->show();
    QElapsedTimer clock;
    clock.start();
    frame->Execute();
    TDataGridTableView *view = frame->RootView();
    if (!view) {
      state.SkipWithError("no grid");
      break;
    }
    view->viewport()->repaint();
    state.counters["first_rows_s"] = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // The GUI thread's pauses: gaps between the ticks of a 1 ms timer, the
    // first from the start of Execute (which runs on this thread).
    qint64 last = 0;
    qint64 longest = 0;
    qint64 longestAt = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (now - last > longest) {
        longest = now - last;
        longestAt = last;
      }
      last = now;
    });
    // The user: to the end, painted; back to the top, painted; again.
    QEventLoop loop;
    int moves = 0;
    int movesAfterEnd = -1;
    double allRows = 0;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
      QScrollBar *bar = view->verticalScrollBar();
      bar->setValue(moves % 2 == 0 ? bar->maximum() : 0);
      view->viewport()->repaint();
      ++moves;
      if (movesAfterEnd < 0 && !view->DataModel()->canFetchMore(QModelIndex())) {
        allRows = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        movesAfterEnd = 0;
      }
      // Twice to the end and back once every row is there.
      if (movesAfterEnd >= 0 && ++movesAfterEnd > 4)
        loop.quit();
      // In visible-rows mode without a stream rows come only as the grid
      // scrolls to its end: 200 moves (4 s) are enough for the figure.
      if (moves > 200 && movesAfterEnd < 0) {
        allRows = -1;
        loop.quit();
      }
    });
    probe.start();
    user.start();
    loop.exec();
    probe.stop();
    user.stop();
    state.counters["all_rows_s"] = allRows;
    state.counters["longest_pause_ms"] = static_cast<double>(longest) / 1e6 - 1.0;
    state.counters["rows"] = view->RecordCount();
    measure.Done(state, name);
    std::printf("%s: first rows %.3f s, every row %.3f s, longest GUI pause %.1f ms (from %.3f "
                "s on), %d rows\n",
                name.c_str(), state.counters["first_rows_s"].value, allRows,
                static_cast<double>(longest) / 1e6 - 1.0, static_cast<double>(longestAt) / 1e9,
                view->RecordCount());
    frame.reset();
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
BENCHMARK(DatasetStore)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(FrameLive, all_rows, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(FrameLive, visible_rows, false)->Unit(benchmark::kMillisecond)->Iterations(1);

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
  printRatio("frame live, all rows", "dataset store");
  printRatio("frame live, visible rows", "dataset store");
  printRatio("dataset store", "C API store");
  dropTable();
  return 0;
}
