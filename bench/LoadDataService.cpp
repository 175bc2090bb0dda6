// LOAD DATA LOCAL of a file of TESSALY_BENCH_ROWS rows (default 1000000;
// 1000 for the smoke run) into an InnoDB table through the load service
// (its own session, the file served by the session's handler, FLUSH TABLES
// around the load) beside the mariadb client's
// `mariadb --local-infile=1 -e "LOAD DATA LOCAL INFILE ..."` of the same
// file; the ratio is printed at the end. It uses the server of
// TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD and is skipped without one.

#include "admin/services/DBAMySQLDataServices.h"
#include "metadata/MySQLMeta.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Compares two ways of loading the same tab-separated file into table t: the mariadb client
// started as a child process, and the load service run inside this process. Both benchmarks empty
// the table with the timer paused and then measure a whole load, including connecting and closing.
// Their measurements meet in main, which prints the ratio by the two names given to measure.Done.
// gHaveServer is settled before the benchmarks run and makes them skip when it is false.
bool gHaveServer = false;

// Tab-separated rows in the server's default text format.
const QString &RowsFile() {
  // The path is worked out once per process, and both benchmarks use the same file.
  static const QString path = [] {
    const QString file = QDir::temp().filePath(
        QStringLiteral("tessaly-bench-load-%1.txt").arg(bench::gServer.rows));
    QFile f(file);
    // A file that an earlier run left behind is used again as it is. Its name carries only the row
    // count, so after a change to the row layout the old file has to be removed or the name
    // changed.
    if (f.exists() && f.size() > 0)
      return file;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return file;
    QByteArray block;
    for (long i = 1; i <= bench::gServer.rows; ++i) {
      // Row 1 is 1, "row 1 of the table", 0.14 and the fixed date, with tabs between; 1 / 7 is
      // rounded to two decimals. No quoting or escaping is needed, as the text holds no tab,
      // newline or backslash.
      block += QByteArray::number(qlonglong(i)) + "\trow " + QByteArray::number(qlonglong(i)) +
               " of the table\t" + QByteArray::number(double(i) / 7, 'f', 2) +
               "\t2024-01-01 00:00:00\n";
      if (block.size() > (1 << 20)) {
        f.write(block);
        block.clear();
      }
    }
    f.write(block);
    return file;
  }();
  return path;
}

void EmptyTable() {
  MYSQL *m = bench::connectRaw(bench::gServer.database);
  // TRUNCATE recreates an InnoDB table, so each load starts on a new one with no deleted rows left
  // to purge.
  bench::run(m, "TRUNCATE TABLE t");
  mysql_close(m);
}

void BM_MariadbClientLoad(benchmark::State &state) {
  if (!gHaveServer) {
    state.SkipWithError("no server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    bench::Measure measure;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(bench::gServer.password));
    p.setProcessEnvironment(env);
    // No shell is involved: each list entry reaches the client as one argument, so the statement
    // with its spaces and quotes needs no further quoting.
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--local-infile=1"), QStringLiteral("-h"),
             QString::fromUtf8(bench::gServer.host), QStringLiteral("-P"),
             QString::number(bench::gServer.port), QStringLiteral("-u"),
             QString::fromUtf8(bench::gServer.user), QString::fromUtf8(bench::gServer.database),
             QStringLiteral("-e"),
             QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE t").arg(RowsFile())});
    // Waits ten minutes at most; a timeout, a failed start and a non-zero exit code are all
    // reported as a failure.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
      state.SkipWithError("mariadb failed");
    measure.Done(state, "mariadb --local-infile=1");
  }
}
BENCHMARK(BM_MariadbClientLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LoadDataService(benchmark::State &state) {
  if (!gHaveServer) {
    state.SkipWithError("no server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    bench::Measure measure;
    TMyDatabase db;
    db.SetName(QString::fromUtf8(bench::gServer.database));
    db.SetHost(QString::fromUtf8(bench::gServer.host));
    db.SetPort(QString::number(bench::gServer.port));
    db.SetLogin(QString::fromUtf8(bench::gServer.user));
    db.SetPassword(QString::fromUtf8(bench::gServer.password));
    db.SetLoginPrompt(false);
    // Declared after db, so the service is destroyed first and its pointer to the database stays
    // valid throughout.
    TMyLoadDataService load;
    load.SetTableList({QStringLiteral("t")});
    load.SetFileName(RowsFile());
    load.SetLocal(true);
    load.SetManagerDatabase(&db);
    load.Execute();
    if (!load.Success())
      state.SkipWithError("the load failed");
    // Disconnecting is timed too, as the client's measurement also runs until its process has
    // ended.
    db.Disconnect();
    measure.Done(state, "load service");
  }
}
BENCHMARK(BM_LoadDataService)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  gHaveServer = qEnvironmentVariableIsSet("TESSALY_TEST_MYSQL_HOST") && bench::readServer();
  if (gHaveServer) {
    bench::gServer.database =
        "bench_load_" + QByteArray::number(QCoreApplication::applicationPid());
    bench::prepareTable(false);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gHaveServer) {
    // The first name is divided by the second, and both must match the strings given to
    // measure.Done.
    bench::printRatio("load service", "mariadb --local-infile=1");
    bench::dropTable();
  }
  return 0;
}
