// The MySQL comparer over two schemas of the sandbox server of
// TESSALY_BENCH_TABLES tables each (default 1000; 20 for the smoke run of
// TESSALY_BENCH_SMOKE): ten columns, three secondary indexes and a trigger
// per table, one table in twenty differing (a column type, an index, a
// trigger body). The comparison loads both schemas through the server,
// matches and compares every object and writes the synchronisation script;
// beside it the server's dump tool writes the definitions of both schemas
// (--no-data), which is what reading them costs the server's own client.
// Prints the time and peak memory of each and their ratio.

#include "compare/MyDatabaseComparer.h"
#include "compare/engine/MyCompareResStrs.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"

#include "bench/BenchDatabase.h"
#include "bench/ScriptDump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using namespace bench;

// Tables per schema, so the default makes 2000 in all. Main settles the value before
// PrepareSchemas reads it.
long gTables = 1000;
QByteArray gSource, gTarget;

// A differing table departs in two places: column b is VARCHAR(80) instead of VARCHAR(40), and
// index icd gains column f. Everything else depends only on the number, so equal numbers give
// equal tables in both schemas.
QByteArray TableSql(long i, bool differs) {
  const QByteArray n = QByteArray::number(qlonglong(i));
  QByteArray sql = "CREATE TABLE t" + n +
                   " (id INT AUTO_INCREMENT PRIMARY KEY, a INT NOT NULL DEFAULT 0, b VARCHAR(" +
                   (differs ? "80" : "40") +
                   ") NOT NULL DEFAULT '', c DECIMAL(12,2), d DATETIME, e TEXT, f BIGINT, "
                   "g CHAR(8), h DATE, k TINYINT(1) NOT NULL DEFAULT 0, KEY ia (a), KEY ib (b), " +
                   (differs ? "KEY icd (c, d, f)" : "KEY icd (c, d)") +
                   ") ENGINE=InnoDB COMMENT 'table " + n + "'";
  return sql;
}

// The differing body sets a negative a to 1 instead of 0. The text goes to the server as one
// statement, so the semicolons inside BEGIN and END need no DELIMITER, which is a command of the
// command-line client.
QByteArray TriggerSql(long i, bool differs) {
  const QByteArray n = QByteArray::number(qlonglong(i));
  return "CREATE TRIGGER t" + n + "_bi BEFORE INSERT ON t" + n +
         " FOR EACH ROW BEGIN\n  IF NEW.a < 0 THEN SET NEW.a = " + (differs ? "1" : "0") +
         "; END IF;\n  SET NEW.k = NEW.a > 10;\nEND";
}

// Builds both schemas with the same loop and fills in the two names the rest of the program uses.
// The process id keeps parallel runs apart, and the DROP clears a leftover from an earlier process
// with the same id.
void PrepareSchemas() {
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  gSource = "bench_cmp_a_" + pid;
  gTarget = "bench_cmp_b_" + pid;
  MYSQL *m = connectRaw(QByteArray());
  for (const QByteArray &db : {gSource, gTarget}) {
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
    run(m, "CREATE DATABASE `" + db + "` CHARACTER SET utf8mb4");
    run(m, "USE `" + db + "`");
    const bool target = db == gTarget;
    for (long i = 0; i < gTables; ++i) {
      // Only the target is altered, at numbers 7, 27, 47 and so on: 50 of 1000 tables, or just t7
      // of 20. With fewer than eight tables the schemas are identical.
      const bool differs = target && i % 20 == 7;
      run(m, TableSql(i, differs));
      run(m, TriggerSql(i, differs));
    }
  }
  mysql_close(m);
}

void DropSchemas() {
  MYSQL *m = connectRaw(QByteArray());
  for (const QByteArray &db : {gSource, gTarget})
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
  mysql_close(m);
}

void BM_ComparerComparesTwoSchemas(benchmark::State &state) {
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  for (auto _ : state) {
    Measure measure;
    // Declared outside the try block because the count is reported after the comparer that owns
    // the script is gone.
    int statements = 0;
    try {
      // Declared before the comparer, so it is destroyed after it and the databases outlive their
      // user. Connecting, disconnecting and this cleanup all fall within the measured time.
      TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
      auto *source = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
      auto *target = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
      PointAt(source, gSource);
      PointAt(target, gTarget);
      source->Connect();
      target->Connect();
      TMyDatabaseComparer comparer;
      comparer.SetSourceDatabase(source);
      comparer.SetTargetDatabase(target);
      comparer.SetCompareType(dSource2Target);
      comparer.Compare();
      statements = comparer.Script()->Count();
      source->Disconnect();
      target->Disconnect();
    } catch (const std::exception &e) {
      // Returning here skips measure.Done, so no "comparer" figure is stored and main reports
      // failure.
      state.SkipWithError(e.what());
      return;
    }
    measure.Done(state, "comparer");
    state.counters["script_lines"] = statements;
  }
  // The library divides this by the elapsed time: 2000 tables in 4 seconds show as 500 per second.
  // It counts one comparison, which fits the single iteration set below.
  state.counters["tables_per_s"] =
      benchmark::Counter(double(2 * gTables), benchmark::Counter::kIsRate);
}
// Real time is used because the server does part of the work in its own process, which this
// process's CPU time would miss.
BENCHMARK(BM_ComparerComparesTwoSchemas)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_DumpToolWritesBothDefinitions(benchmark::State &state) {
  const QString tool = clientTool("mariadb-dump", "mysqldump");
  if (tool.isEmpty()) {
    state.SkipWithError("no dump tool");
    return;
  }
  QTemporaryDir dir;
  for (auto _ : state) {
    double seconds = 0;
    long peakKb = 0;
    // The tool runs once per schema, one after the other, so times add up while the peak is the
    // larger of the two: 1.5 s and 2 s give 3.5 s, but 60 MB and 80 MB give 80 MB.
    for (const QByteArray &db : {gSource, gTarget}) {
      const ClientRun r = runClient(tool, {QStringLiteral("--no-data"), QString::fromUtf8(db)},
                                    QString(), dir.filePath(QString::fromUtf8(db) + ".sql"));
      if (!r.ok) {
        state.SkipWithError("the dump tool failed");
        return;
      }
      seconds += r.wallSeconds;
      peakKb = std::max(peakKb, r.maxRssKb);
    }
    // Stored by hand because the work happens in child processes, outside what Measure sees of
    // this one. The key must match the one given to printRatio.
    Measure::Figures()["dump tool, both schemas"] = {
        seconds, double(peakKb) / 1024.0, {seconds}, 0, {}};
    state.counters["peak_rss_mb"] = double(peakKb) / 1024.0;
    state.counters["tables_per_s"] = double(2 * gTables) / seconds;
  }
}
BENCHMARK(BM_DumpToolWritesBothDefinitions)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gTables = 20;
  // Checked after the smoke setting, so an explicit count wins over 20. Text that is not a number
  // yields 0, and the schemas stay empty.
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_TABLES"))
    gTables = qEnvironmentVariableIntValue("TESSALY_BENCH_TABLES");
  PrepareSchemas();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DropSchemas();
  printRatio("comparer", "dump tool, both schemas");
  // Success depends on the comparer alone: a missing or failed dump tool does not change the exit
  // code, but a run that filters the comparer out returns 1.
  return Measure::Figures().count("comparer") ? 0 : 1;
}
