// The band-report engine: preparing a list report over a user data set of
// 20000 rows (the smoke run uses 500) and writing the prepared pages as PDF,
// with the memory the prepared pages hold.

#include "platform/report/Report.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <malloc.h>

namespace {

int RowCount() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 500 : 20000;
}

// The callbacks capture this and the report keeps the address of rows, so an instance has to stay
// where it was built.
struct ListReport {
  TReport report;
  TUserDataSet rows;
  int current = 0;
  int count = RowCount();

  ListReport() {
    rows.SetUserName(QStringLiteral("Rows"));
    // The callbacks form a cursor without stored data: current runs from 0, the end is reached
    // when it equals count, and whatever column is asked for gives current + 1. With 500 rows the
    // values are 1 to 500.
    rows.OnFirst = [this] { current = 0; };
    rows.OnNext = [this] { ++current; };
    rows.OnCheckEOF = [this] { return current >= count; };
    rows.OnGetValue = [this](const QString &) -> QVariant { return current + 1; };
    report.AddDataSet(&rows);
    TReportPage *page = report.AddPage();
    auto *header = new TReportBand(bkPageHeader, page);
    header->SetBounds(0, 0, 700, 20);
    auto *title = new TReportMemoView(header);
    title->SetBounds(0, 0, 300, 20);
    title->SetText(QStringLiteral("Rows of the list"));
    auto *data = new TReportBand(bkMasterData, page);
    data->SetBounds(0, 40, 700, 18);
    data->SetDataSetName(QStringLiteral("Rows"));
    auto *cell = new TReportMemoView(data);
    cell->SetBounds(0, 0, 300, 18);
    cell->SetText(QStringLiteral("Row [Rows.\"N\"] of the list"));
    cell->SetHighlightColor(Qt::lightGray);
    // Holds for every second row, so preparing also evaluates an expression per row.
    cell->SetHighlightCondition(QStringLiteral("<Line#> MOD 2 = 0"));
    auto *footer = new TReportBand(bkPageFooter, page);
    footer->SetBounds(0, 80, 700, 20);
    auto *number = new TReportMemoView(footer);
    number->SetBounds(400, 0, 300, 20);
    number->SetText(QStringLiteral("page [Page#] from [TotalPages]"));
  }
};

// glibc counts blocks it maps separately in hblkhd and not in uordblks; without the sum, large
// buffers would be missed.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void ReportPrepare(benchmark::State &state) {
  ListReport r;
  size_t held = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    r.report.PrepareReport();
    held = HeapInUse() - before;
    benchmark::DoNotOptimize(r.report.PreparedPageCount());
    state.PauseTiming();
    // Emptied outside the timing, so that each pass starts without prepared pages and held covers
    // one report, not a growing pile.
    r.report.PreparedPages().clear();
    state.ResumeTiming();
  }
  // The count is per pass, and the library multiplies it by the passes: 20000 rows in 10 passes
  // over 2 s give 100000 rows/s.
  state.counters["rows/s"] =
      benchmark::Counter(double(r.count), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/row"] = double(held) / r.count;
}
BENCHMARK(ReportPrepare)->Unit(benchmark::kMillisecond);

void ReportPdf(benchmark::State &state) {
  ListReport r;
  // Prepared once before the loop, so only the export is timed; each pass writes to the same file
  // name.
  r.report.PrepareReport();
  QTemporaryDir dir;
  for (auto _ : state)
    r.report.ExportToPdf(dir.filePath(QStringLiteral("list.pdf")));
  state.counters["pages"] = r.report.PreparedPageCount();
  state.counters["pages/s"] = benchmark::Counter(double(r.report.PreparedPageCount()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ReportPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // Must precede the QGuiApplication, which picks its platform plugin while being constructed;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
