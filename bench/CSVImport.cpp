// Reading delimited text: the CSV parser alone and the whole text import
// (parser, import row, value rules) into a destination that only counts.
// The file is 1 GB (TESSALY_BENCH_CSV_MB changes it; the smoke run uses 1 MB).
//
// Then the import into a server table through the MySQL dataset (cached
// updates applied and committed in blocks, as the import asks; rows appended,
// and inserted at the current row as the import does by default; and a live
// dataset, writing each post, committed by the import's count), beside
// LOAD DATA LOCAL INFILE of the same file; the ratios are printed at the end.
// It uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD and
// TESSALY_BENCH_ROWS rows (default 1000000; 1000 for the smoke run), and is
// skipped without a server.

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataview/DataSetImportDestination.h"
#include "importlib/Infeed3ASCII.h"
#include "importlib/Infeed3CSVClasses.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Gives the file size in megabytes, never below 1. The smoke variable wins over
// TESSALY_BENCH_CSV_MB. An unset variable, text that is not a number, 0 or a negative value all
// end in 1024: toLongLong leaves ok false for the first two, and the mb > 0 test catches the rest.
qint64 FileMegabytes() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1;
  bool ok = false;
  const qint64 mb = qEnvironmentVariable("TESSALY_BENCH_CSV_MB").toLongLong(&ok);
  return ok && mb > 0 ? mb : 1024;
}

// A file of rows like: 123,"Name 123, quoted ""x""",1234.56,2021-03-15,text
const QString &BenchFile() {
  // The lambda runs on the first call only, so both benchmarks of this file share one path and the
  // writing happens once per process at most.
  static const QString path = [] {
    // Megabytes to bytes: 1024 << 20 is 1073741824.
    const qint64 target = FileMegabytes() << 20;
    const QString file =
        QDir::temp().filePath(QStringLiteral("tessaly-bench-%1mb.csv").arg(FileMegabytes()));
    // A file left by an earlier run is reused. The size is part of the name, so a smoke file never
    // stands in for the full one, and a file cut short by a broken run is below the target and
    // gets written again. The test is >= because whole blocks overshoot the target a little.
    if (QFileInfo(file).size() >= target)
      return file;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return file;
    QByteArray block;
    qint64 written = 0;
    for (qint64 i = 0; written < target; ++i) {
      // The doubled quotes and the comma inside the quoted name make the parser unescape and keep
      // a delimiter as text. Row 123456 gets the amount 23456.56, as the remainder keeps that
      // column at five digits before the point.
      block += QByteArray::number(i) + ",\"Name " + QByteArray::number(i) +
               ", quoted \"\"x\"\"\"," + QByteArray::number(i % 100000) +
               ".56,2021-03-15,plain text value\r\n";
      // Rows gather in memory and go out in blocks of just over 1 MB. Since written grows only
      // here, the loop looks at the target block by block, not row by row.
      if (block.size() > (1 << 20)) {
        written += f.write(block);
        block.clear();
      }
    }
    f.write(block);
    return file;
  }();
  return path;
}

void BM_CSVParse(benchmark::State &state) {
  const QString file = BenchFile();
  const qint64 size = QFileInfo(file).size();
  qint64 records = 0;
  for (auto _ : state) {
    // A new reader for each iteration, so opening the file and filling the first buffer belong to
    // the measured time.
    TCSVFileReader reader(64 * 1024);
    reader.SetFile(file);
    reader.SetEncoding(ctUtf8);
    reader.Open();
    while (!reader.Eof()) {
      // Reading one value and handing it to DoNotOptimize keeps the compiler from dropping the
      // work as unused.
      benchmark::DoNotOptimize(reader.Columns(0)->Value);
      reader.Next();
      ++records;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
  // records adds up over all iterations, and kIsRate divides the sum by the elapsed time, which
  // gives records per second.
  state.counters["records"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CSVParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextImport(benchmark::State &state) {
  const QString file = BenchFile();
  const qint64 size = QFileInfo(file).size();
  for (auto _ : state) {
    TInfeed3ASCII importer;
    importer.SetImportDestination(TInfeedDestination::UserDefined);
    importer.SetFileName(file);
    importer.SetComma(',');
    importer.SetEncoding(TZfdCharsetType::ctUtf8);
    // The numbers are file columns counted from 1, unlike the reader's Columns(0) above: the
    // generated rows have five columns, and note is the fifth.
    importer.SetMap({"id=1", "name=2", "amount=3", "day=4", "note=5"});
    // One field gets a letter-case rule, so the run also pays for changing a value and not just
    // for passing it on.
    TInfeedFieldFormat *f = importer.FieldFormats().Add();
    f->SetFieldName(QStringLiteral("note"));
    f->SetCharCase(iccUpperFirstWord);
    qint64 rows = 0;
    importer.OnUserDefinedImport = [&](TInfeed3 *, TInfeedRow *Row) {
      benchmark::DoNotOptimize(Row->Get(1)->Value());
      ++rows;
    };
    importer.Execute();
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// A CSV file of the benchmark table's rows: id,text,amount,date-time.
QString TableCsv() {
  // Unlike the large file, this one is written anew in each process, on the first call.
  static const QString path = [] {
    const QString file = QDir::temp().filePath(
        QStringLiteral("tessaly-bench-table-%1.csv").arg(bench::gServer.rows));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QByteArray block;
      for (long i = 1; i <= bench::gServer.rows; ++i) {
        // The hour is 10 + i % 14, which stays within 10 to 23 and so has two digits: row 13 gets
        // 23:30:00, row 14 gets 10:30:00.
        block += QByteArray::number(static_cast<qlonglong>(i)) + ",\"row " +
                 QByteArray::number(static_cast<qlonglong>(i)) + " of the table\"," +
                 QByteArray::number(static_cast<qlonglong>(i % 100000)) + ".25,2024-01-01 " +
                 QByteArray::number(static_cast<qlonglong>(10 + i % 14)) + ":30:00\n";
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

// Set in main before the benchmarks run. They are registered during static initialization, before
// main, so each server benchmark has to test the flag itself and skip.
bool gHaveServer = false;

// Every load writes the same ids, 1 to rows, so each has to start from an empty table. The delete
// goes through a connection of its own, apart from the one being measured.
void EmptyTable() {
  MYSQL *m = bench::connectRaw(bench::gServer.database);
  bench::run(m, "DELETE FROM t");
  mysql_close(m);
}

void BM_LoadDataLocal(benchmark::State &state) {
  if (!gHaveServer) {
    state.SkipWithError("no server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  // Called ahead of the loop, so writing the file is not part of the load's time.
  const QByteArray file = TableCsv().toUtf8();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    bench::Measure measure;
    MYSQL *m = mysql_init(nullptr);
    unsigned on = 1;
    // The option has to be set before connecting, because the client announces its LOCAL INFILE
    // ability in the handshake.
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &on);
    if (!mysql_real_connect(m, bench::gServer.host, bench::gServer.user, bench::gServer.password,
                            bench::gServer.database, bench::gServer.port, nullptr, 0))
      state.SkipWithError(mysql_error(m));
    // The clauses mirror TableCsv: commas between fields, quotes around the text column alone, and
    // a bare line feed at the end of a row.
    bench::run(m, "LOAD DATA LOCAL INFILE '" + file +
                      "' INTO TABLE t FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
                      "LINES TERMINATED BY '\\n'");
    mysql_close(m);
    measure.Done(state, "LOAD DATA LOCAL");
  }
}
BENCHMARK(BM_LoadDataLocal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Rows appended at the end, or inserted at the current row as the import
// does by default.
void BM_ImportIntoTable(benchmark::State &state, TInfeedAddType addType, bool cached,
                        const char *name) {
  if (!gHaveServer) {
    state.SkipWithError("no server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  const QString file = TableCsv();
  for (auto _ : state) {
    state.PauseTiming();
    EmptyTable();
    state.ResumeTiming();
    bench::Measure measure;
    // Declared before the query, the destination and the importer, which hold pointers to what
    // stands above them. Destruction runs in reverse, so the session goes last.
    bench::Session session;
    TZMySqlQuery query;
    query.SetDatabase(&session.database);
    query.SetTransaction(&session.transact);
    query.SetRequestLive(true);
    query.SetCachedUpdates(cached);
    query.SetSql(QStringLiteral("SELECT * FROM t"));
    query.Open();
    TDataSetImportDestination destination(&query);
    TInfeed3ASCII importer;
    importer.SetImportDestination(TInfeedDestination::DataSet);
    importer.SetDataSet(&destination);
    importer.SetFileName(file);
    importer.SetComma(',');
    importer.SetEncoding(TZfdCharsetType::ctUtf8);
    importer.SetMap({"id=1", "c=2", "m=3", "d=4"});
    importer.SetAddType(addType);
    // The formats follow the file's date-time column, such as 2024-01-01 11:30:00. Minutes are nn,
    // since mm already means the month.
    importer.Formats().SetShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    importer.Formats().SetDateSeparator(u'-');
    importer.Formats().SetLongTimeFormat(QStringLiteral("hh:nn:ss"));
    importer.Formats().SetTimeSeparator(u':');
    importer.SetCommitRecCount(10000);
    // In cached mode the posted rows wait in the dataset, so ApplyUpdates has to send them before
    // the transaction commits; otherwise the commit would not cover them. The live dataset has
    // written its rows already and needs the commit alone.
    importer.OnNeedCommit = [&](TInfeed3 *) {
      if (cached) {
        query.ApplyUpdates();
        query.CommitUpdates();
      }
      session.transact.Commit();
    };
    importer.Execute();
    query.Close();
    state.counters["rows"] = static_cast<double>(importer.ImportedRecs());
    state.counters["errors"] = static_cast<double>(importer.ErrorRecs());
    state.counters["value_errors"] = static_cast<double>(importer.ValueErrorCount());
    // Prints the last message to stderr, since the counters tell how many values failed but not
    // why.
    if (importer.ValueErrorCount() > 0)
      std::fprintf(stderr, "import: %s\n", qPrintable(importer.LastError()));
    measure.Done(state, name);
  }
}
BENCHMARK_CAPTURE(BM_ImportIntoTable, append, TInfeedAddType::Append, true, "dataset import")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportIntoTable, insert, TInfeedAddType::Insert, true,
                  "dataset import, inserted")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportIntoTable, live, TInfeedAddType::Append, false, "live dataset import")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // The && keeps readServer from being called when the host variable is unset; the two file
  // benchmarks still run then.
  gHaveServer = qEnvironmentVariableIsSet("TESSALY_TEST_MYSQL_HOST") && bench::readServer();
  if (gHaveServer) {
    // The process id in the name keeps two runs at the same time out of each other's tables. It
    // has to be set before prepareTable and before any benchmark connects.
    bench::gServer.database =
        "bench_import_" + QByteArray::number(QCoreApplication::applicationPid());
    bench::prepareTable(false);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gHaveServer) {
    // The names must match those given to Measure::Done letter for letter, as they are what ties a
    // ratio to its figures.
    bench::printRatio("dataset import", "LOAD DATA LOCAL");
    bench::printRatio("dataset import, inserted", "LOAD DATA LOCAL");
    bench::printRatio("live dataset import", "LOAD DATA LOCAL");
    bench::dropTable();
  }
  return 0;
}
