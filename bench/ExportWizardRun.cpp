// A table through the export wizard's engine on a worker thread, as a run
// of the data export wizard does it (its own session, the rows streamed
// from the server unless the run reads them twice, the engine's copy of the
// settings), to CSV, to XLSX and to fixed-width text (whose widths, measured
// over every row first, make the run keep the rows it reads),
// beside the server's own client writing the same rows with
// "mariadb -B -e 'SELECT ...' > file". The ratios printed at the end give
// the time and peak memory of each against the client; cpu_ms is the
// processor time of the run's threads.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD and
// TESSALY_BENCH_ROWS rows (default 1000000; 1000 for the smoke run).

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "exportlib/core/Outfeed4.h"
#include "wizards/export/ExportEngine.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <thread>

namespace {

using namespace bench;

const QString kOutput = QDir::temp().filePath(QStringLiteral("tessaly-bench-wizard-run"));

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void EngineRun(benchmark::State &state, TAllowedExport type, const char *name) {
  TExportEngine wizardEngine;
  wizardEngine.SetExportType(type);
  wizardEngine.SetFileName(kOutput + QLatin1Char('.') + wizardEngine.ExportTypeExt());
  for (auto _ : state) {
    Measure measure;
    const double cpuBefore = ProcessCpuSeconds();
    long rows = 0;
    QString error;
    std::thread run([&] {
      // The run's own engine, session and streamed dataset.
      TExportEngine engine;
      engine.Assign(&wizardEngine);
      engine.OnExportedRecord = [&rows](TOutfeed4 *, int) { ++rows; };
      try {
        Session session;
        TZMySqlQuery query;
        query.SetDatabase(&session.database);
        query.SetTransaction(&session.transact);
        // The wizard's source: the rows streamed unless the run reads them twice.
        query.SetExtraOptions(engine.ReadsRowsTwice() ? MyOpt(moStoreResult)
                                                      : MyOpt(moDontCacheRecords));
        if (engine.ReadsRowsTwice())
          query.SetOptions(query.Options() | ZOpt(doQueryAllRecords));
        query.SetSql(QStringLiteral("SELECT * FROM t"));
        query.Open();
        engine.SetDataSet(&query);
        engine.DoExport();
        engine.SetDataSet(nullptr);
      } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
      }
    });
    run.join();
    if (!error.isEmpty())
      state.SkipWithError(error.toUtf8().constData());
    state.counters["rows"] = static_cast<double>(rows);
    // the processor time of the run's threads, beside the time it took
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1000;
    measure.Done(state, name);
  }
}

} // namespace

// The client first: its peak memory is read from the finished children. It
// writes its rows to a file, as the run does.
BENCHMARK_CAPTURE(ClientLoop, client, "SELECT * FROM t", "mariadb -B",
                  kOutput + QStringLiteral(".client"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(EngineRun, csv, aeCSV, "wizard run CSV")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(EngineRun, xlsx, aeXlsx, "wizard run XLSX")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(EngineRun, txt, aeTXT, "wizard run TXT")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  gServer.database = "bench_wizard_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("wizard run CSV", "mariadb -B");
  printRatio("wizard run XLSX", "mariadb -B");
  printRatio("wizard run TXT", "mariadb -B");
  dropTable();
  for (const char *ext : {".csv", ".xlsx", ".txt", ".client"})
    QFile::remove(kOutput + QLatin1String(ext));
  return 0;
}
