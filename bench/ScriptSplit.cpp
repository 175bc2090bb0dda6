// Splitting a dump into statements: the MySQL scanner as the batch executor
// uses it (line breaks shown, source layout kept) over the text of a real
// dump (see bench/ScriptDump.h), beside the server's own client: its CPU
// time for reading the same dump ("mariadb DB < dump.sql", which parses the
// script and sends each statement) gives its parsing rate. The goal is
// 150 MB/s.

#include "dataaccess/components/ZSqlScanner.h"

#include "bench/ScriptDump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace bench;

double gScannerRate = 0, gClientRate = 0;

void BM_MySqlScannerSplit(benchmark::State &state) {
  if (!scriptDump().error.isEmpty()) {
    state.SkipWithError(scriptDump().error.toUtf8().constData());
    return;
  }
  const QString &text = scriptDumpText();
  qint64 statements = 0, characters = 0;
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) {
    TZMySqlScanner scanner;
    scanner.SetShowEol(true);
    scanner.SetSkipInitialEmptyLines(true);
    scanner.SetKeepSQLFormatting(true);
    scanner.SetBuffer(text);
    int pos = 0;
    qint64 len = 0, line = 0;
    for (;;) {
      const QString sql = scanner.ExtractStatement(pos, len, line);
      if (len == 0)
        break;
      ++statements;
      characters += sql.size();
    }
  }
  const double bytes = double(scriptDump().bytes) * double(state.iterations());
  state.SetBytesProcessed(qint64(bytes));
  state.counters["statements"] = double(statements) / double(state.iterations());
  benchmark::DoNotOptimize(characters);
  gScannerRate = bytes / (1 << 20) / (double(timer.nsecsElapsed()) / 1e9);
}
BENCHMARK(BM_MySqlScannerSplit)->Unit(benchmark::kMillisecond);

void BM_ClientReadsDump(benchmark::State &state) {
  const QString client = clientTool("mariadb", "mysql");
  if (!scriptDump().error.isEmpty() || client.isEmpty()) {
    state.SkipWithError("no dump or no mariadb client");
    return;
  }
  const QByteArray db = "bench_split_" + QByteArray::number(qlonglong(getpid()));
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MYSQL *m = connectRaw(QByteArray());
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
    run(m, "CREATE DATABASE `" + db + "`");
    state.ResumeTiming();
    const ClientRun r = runClient(client, {QString::fromUtf8(db)}, scriptDump().path, QString());
    state.PauseTiming();
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
    mysql_close(m);
    state.ResumeTiming();
    if (!r.ok) {
      state.SkipWithError("the mariadb client failed");
      return;
    }
    cpu += r.cpuSeconds;
  }
  state.counters["client_cpu_s"] = cpu / double(state.iterations());
  gClientRate = double(scriptDump().bytes) * double(state.iterations()) / (1 << 20) / cpu;
}
BENCHMARK(BM_ClientReadsDump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!scriptDump().error.isEmpty())
    return 1;
  std::printf("dump %.1f MB: TZMySqlScanner splits %.0f MB/s; the client reads %.0f MB per CPU "
              "second; ratio %.2f (goal 150 MB/s)\n",
              double(scriptDump().bytes) / (1 << 20), gScannerRate, gClientRate,
              gClientRate > 0 ? gScannerRate / gClientRate : 0.0);
  return 0;
}
