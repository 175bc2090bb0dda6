// The import wizard's engine writing a CSV file into a server table in
// each of its mode types: universal (the rows go through the live
// destination dataset), batch insert (multi-row INSERTs of its own) and
// single commands (one INSERT a row), each committed in blocks of 10000
// rows, and batch insert of UpdateOrInsert (every block through the
// temporary copy of the table), beside LOAD DATA LOCAL INFILE and the
// server's mariadb-import of the same file; rows per second and the ratios
// are printed at the end.
// It uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD and
// TESSALY_BENCH_ROWS rows (default 1000000; 1000 for the smoke run), and is
// skipped without a server.

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataview/DataSetImportDestination.h"
#include "sqllang/SqlTextRoutines.h"
#include "wizards/import/MyImportEngine.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Times how fast one generated CSV file gets into table t: through two baselines, a raw LOAD DATA
// LOCAL statement and the server's command-line client, and then through the import engine in four
// set-ups. main prepares the table before the benchmarks run, and each round empties it with the
// timer paused, so that the rounds start alike. A round also records its own measurement under a
// text name, and main passes the same names to printRatio. While gHaveServer is false the
// benchmarks skip themselves and the program still ends with 0.
bool gHaveServer = false;

// id,text,amount,date-time rows of the benchmark table.
QString TableCsv() {
  // The static local runs the lambda once per process, so every benchmark reads the same file. The
  // callers ask for the path before their timed loops, which keeps the writing of the file out of
  // the results.
  static const QString path = [] {
    const QString file = QDir::temp().filePath(
        QStringLiteral("tessaly-bench-modes-%1.csv").arg(bench::gServer.rows));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QByteArray block;
      for (long i = 1; i <= bench::gServer.rows; ++i) {
        // Row 1 reads: 1,"row 1, it's ""quoted""",1.25,2024-01-01 11:30:00. The text holds a
        // comma, an apostrophe and doubled quotes, so a reader has to honour the quoting. The
        // amount starts again at 0.25 every 100000 rows, and the hour stays within 10 to 23.
        block += QByteArray::number(static_cast<qlonglong>(i)) + ",\"row " +
                 QByteArray::number(static_cast<qlonglong>(i)) + ", it's \"\"quoted\"\"\"," +
                 QByteArray::number(static_cast<qlonglong>(i % 100000)) + ".25,2024-01-01 " +
                 QByteArray::number(static_cast<qlonglong>(10 + i % 14)) + ":30:00\n";
        // Rows are gathered to just over 1 MiB before a write, which bounds the memory at large
        // row counts; the write after the loop stores the remainder.
        if (block.size() > (1 << 20)) {
          f.write(block);
          block.clear();
        }
      }
      f.write(block);
    }
    return file;
  }();
  return path;
}

// Deletes the rows over a connection of its own, apart from the session being measured.
void EmptyTable() {
  MYSQL *m = bench::connectRaw(bench::gServer.database);
  bench::run(m, "DELETE FROM t");
  mysql_close(m);
}

// Returns -1 when the query or its result fails, which cannot be mistaken for an empty table. It
// counts over a new connection, so rows the import left uncommitted would not show up under the
// default isolation level.
long CountRows() {
  MYSQL *m = bench::connectRaw(bench::gServer.database);
  long n = -1;
  if (mysql_query(m, "SELECT COUNT(*) FROM t") == 0)
    if (MYSQL_RES *res = mysql_store_result(m)) {
      if (MYSQL_ROW row = mysql_fetch_row(res))
        n = std::atol(row[0]);
      mysql_free_result(res);
    }
  mysql_close(m);
  return n;
}

void BM_LoadDataLocal(benchmark::State &state) {
  if (!gHaveServer) {
    state.SkipWithError("no server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  const QByteArray file = TableCsv().toUtf8();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    // Connecting is part of the measurement here, because the client program and the engine's
    // session also connect inside theirs.
    bench::Measure measure;
    MYSQL *m = mysql_init(nullptr);
    unsigned on = 1;
    // The option has to be set before mysql_real_connect, since the client announces the local
    // file capability while connecting.
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &on);
    if (!mysql_real_connect(m, bench::gServer.host, bench::gServer.user, bench::gServer.password,
                            bench::gServer.database, bench::gServer.port, nullptr, 0))
      state.SkipWithError(mysql_error(m));
    // The clauses mirror TableCsv: only the text column is quoted, hence OPTIONALLY, and a doubled
    // quote inside it is read as one.
    bench::run(m, "LOAD DATA LOCAL INFILE '" + file +
                      "' INTO TABLE t FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
                      "LINES TERMINATED BY '\\n'");
    mysql_close(m);
    measure.Done(state, "LOAD DATA LOCAL");
  }
  // An iteration-invariant rate multiplies the value by the iterations and divides by the time:
  // 1000000 rows in one round of 4 s give 250000 rows per second.
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(bench::gServer.rows), benchmark::Counter::kIsIterationInvariantRate);
}
// Real time is needed because the server does much of the work, and its CPU time is not charged to
// this process.
BENCHMARK(BM_LoadDataLocal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The server's import client on the same file (it names the table after the
// file, so the file is linked as t.csv).
void BM_MariadbImport(benchmark::State &state) {
  if (!gHaveServer) {
    state.SkipWithError("no server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  QString tool = QStandardPaths::findExecutable(QStringLiteral("mariadb-import"));
  if (tool.isEmpty())
    tool = QStandardPaths::findExecutable(QStringLiteral("mysqlimport"));
  if (tool.isEmpty()) {
    state.SkipWithError("no mariadb-import");
    return;
  }
  // The directory goes away with this object and takes only the link with it; the shared CSV file
  // stays for the engine benchmarks.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.csv"));
  if (!QFile::link(TableCsv(), file)) {
    state.SkipWithError("cannot link the CSV file");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    bench::Measure measure;
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client reads the password from MYSQL_PWD, which keeps it off the command line.
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(bench::gServer.password));
    import.setProcessEnvironment(env);
    import.start(tool, {QStringLiteral("--local"), QStringLiteral("--fields-terminated-by=,"),
                        QStringLiteral("--fields-optionally-enclosed-by=\""), QStringLiteral("-h"),
                        QString::fromUtf8(bench::gServer.host), QStringLiteral("-P"),
                        QString::number(bench::gServer.port), QStringLiteral("-u"),
                        QString::fromUtf8(bench::gServer.user),
                        QString::fromUtf8(bench::gServer.database), file});
    // The limit is one hour. waitForFinished is also false when the program could not be started,
    // so that case ends the benchmark here as well.
    if (!import.waitForFinished(3600000) || import.exitCode() != 0) {
      state.SkipWithError(import.readAllStandardError().constData());
      return;
    }
    measure.Done(state, "mariadb-import");
  }
  state.counters["rows"] = static_cast<double>(CountRows());
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(bench::gServer.rows),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MariadbImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The name labels both the stored measurement and the error line, and has to match the spelling in
// main's list of modes.
void BM_EngineImport(benchmark::State &state, TImportModeType type, TInfeedMode mode,
                     const char *name) {
  if (!gHaveServer) {
    state.SkipWithError("no server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  const QString file = TableCsv();
  int errors = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    bench::Measure measure;
    // The declaration order matters: the query points at the session, the destination at the query
    // and the engine at the destination. Destruction runs backwards, so each object goes before
    // the one it points at.
    bench::Session session;
    TZMySqlQuery query;
    query.SetDatabase(&session.database);
    query.SetTransaction(&session.transact);
    query.SetRequestLive(true);
    query.SetSql(QStringLiteral("SELECT * FROM t"));
    query.Open();
    TDataSetImportDestination destination(&query);
    TMyImportEngine engine;
    engine.SetImportType(itCSV);
    engine.SetDelimiter(',');
    engine.SetFileName(file);
    engine.SetImportModeType(type);
    engine.TextEncoding = TZfdCharsetType::ctUtf8;
    // Each entry pairs a table column with its position in the CSV row, counted from 1, so "m=3"
    // takes the amount.
    engine.Map() = QStringList{"id=1", "c=2", "m=3", "d=4"};
    TInfeedFormatSettings &s = engine.Formats().Settings;
    // The separators and patterns have to fit the text TableCsv writes, such as 1.25 and
    // 2024-01-01 11:30:00; nn stands for the minutes, as mm is the month.
    s.DecimalSeparator = u'.';
    s.DateSeparator = u'-';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.ShortTimeFormat = QStringLiteral("hh:nn:ss");
    engine.Options().ImportMode = mode;
    // UpdateOrInsert needs a key to find existing rows. The table is empty and the ids are unique,
    // so this run measures the cost of that route when every row turns out to be new.
    if (mode != TInfeedMode::InsertAll)
      engine.Options().SetKeyColumns({QStringLiteral("id")});
    engine.Options().CommitType = ctCommitEachBlock;
    // 1000000 rows make 100 blocks; the 1000 rows of a smoke run do not fill even one.
    engine.Options().CommitRecCount = 10000;
    engine.SetDataSet(&destination);
    engine.SetTableName(QStringLiteral("t"));
    engine.LoadFieldList();
    engine.SetTransaction(&session.transact);
    engine.SetQuotedTableName(
        QuoteMySqlQualifiedName({QString::fromUtf8(bench::gServer.database), QStringLiteral("t")}));
    engine.SetSchemaName(QString::fromUtf8(bench::gServer.database));
    // Every error is counted, but only the first is printed, so that a fault repeated on each row
    // does not flood the output.
    engine.OnImportError = [&](TInfeed3 *import) {
      if (++errors == 1)
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(import->LastError()));
    };
    engine.OnNeedCommit = [&](TInfeed3 *) { session.transact.Commit(); };
    engine.DoImport();
    // Commits whatever is still open after the last block, before the time is taken and before
    // CountRows looks from another connection.
    session.transact.Commit();
    query.Close();
    measure.Done(state, name);
  }
  state.counters["rows"] = static_cast<double>(CountRows());
  state.counters["errors"] = errors;
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(bench::gServer.rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_EngineImport, universal, imtUniversal, TInfeedMode::InsertAll,
                  "universal mode")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_EngineImport, batch, imtBatchInsert, TInfeedMode::InsertAll, "batch insert")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_EngineImport, batch_update_or_insert, imtBatchInsert,
                  TInfeedMode::UpdateOrInsert, "batch update or insert")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_EngineImport, single, imtSingleCommands, TInfeedMode::InsertAll,
                  "single commands")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // readServer is called only when the host variable is set.
  gHaveServer = qEnvironmentVariableIsSet("TESSALY_TEST_MYSQL_HOST") && bench::readServer();
  if (gHaveServer) {
    // The process id keeps concurrent runs on one server apart. The name has to be set before the
    // benchmarks connect by it.
    bench::gServer.database =
        "bench_modes_" + QByteArray::number(QCoreApplication::applicationPid());
    bench::prepareTable(false);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gHaveServer) {
    // Each engine mode is compared with both baselines, which makes eight calls; the strings must
    // equal those given to measure.Done.
    for (const char *mode :
         {"universal mode", "batch insert", "batch update or insert", "single commands"}) {
      bench::printRatio(mode, "LOAD DATA LOCAL");
      bench::printRatio(mode, "mariadb-import");
    }
    bench::dropTable();
  }
  return 0;
}
