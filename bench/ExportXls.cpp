// Writing the benchmark rows (ExportRows.h) to a 97-2003 workbook beside
// the CSV text exporter, and beside LibreOffice converting the same rows
// from CSV to that format. With TESSALY_BENCH_EXPORT_ROWS beyond 65,535
// the workbook goes on over several sheets. "peak_rss_mb" is the process's
// peak resident memory after the run: the sheets' records stream to a
// temporary file, so only the shared strings grow with the rows; the
// LibreOffice figure is the peak of the converting child process.
// XlsWithCharts writes the rows with four charts on every sheet.

#include "ExportRows.h"
#include "exportlib/formats/Outfeed4ASCII.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using namespace bench_export;

// soffice --convert-to xls of the same rows written as CSV (not timed).
void LibreOfficeFromCsv(benchmark::State &state) {
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("rows.csv"));
  {
    GeneratedDataSet source(RowCount());
    TOutfeed4ASCII exporter;
    exporter.SetExportType(etCSV);
    exporter.SetDataSet(&source);
    exporter.SetFileName(csv);
    exporter.Execute();
  }
  QTemporaryDir profile;
  for (auto _ : state) {
    QProcess soffice;
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
         QStringLiteral("--outdir"), dir.path(), csv});
    if (!soffice.waitForFinished(-1) || soffice.exitCode() != 0)
      state.SkipWithError("soffice could not convert the rows");
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["bytes"] = double(QFileInfo(dir.filePath(QStringLiteral("rows.xls"))).size());
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}

// The same rows with four charts on every sheet, each over whole columns of
// it: the charts cost their records only, not a pass over the rows.
void AddCharts(Outfeed4Xls::TOutfeed4XLS &exporter) {
  using namespace Outfeed4Xls;
  for (TxlsChartStyle style : {xcsColumn, xcsLine, xcsPie3d, xcsArea}) {
    TxlsChart *chart = exporter.Charts->Add();
    chart->Style = style;
    chart->Title = QStringLiteral("Chart %1").arg(int(style));
    chart->CategoryLabelsColumn = QStringLiteral("c1");
    for (const char *column : {"c0", "c2", "c5"}) {
      TxlsChartSeries *series = chart->Series()->Add();
      series->DataColumn = QString::fromLatin1(column);
      series->Title = series->DataColumn;
    }
  }
}

void XlsWithCharts(benchmark::State &state) {
  ExportWith<Outfeed4Xls::TOutfeed4XLS>(state, &AddCharts);
}

BENCHMARK_TEMPLATE(Export, TOutfeed4ASCII)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, Outfeed4Xls::TOutfeed4XLS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(XlsWithCharts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibreOfficeFromCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
