// Writing a server table to CSV: the text exporter over the MySQL dataset
// (opened and read as a grid shows it), beside the server's own client
// writing the same table with "mariadb -B -e 'SELECT ...' > file". The table has 10^6 rows
// (TESSALY_BENCH_EXPORT_ROWS changes it; the smoke run uses 1000); a second
// one, td, is the same with its amount a DECIMAL, exported with exact numbers
// (the export wizard's default), beside the client's run over td. Needs the
// sandbox server of scripts/test (TESSALY_TEST_MYSQL_*). The ratios printed
// at the end are of the median times (--benchmark_repetitions), as the
// machine is shared; the store-mode exports are also run taking turns with
// the client, so that a load that comes and goes during the run falls on
// both.

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "exportlib/core/Outfeed4DataSet.h"
#include "exportlib/formats/Outfeed4ASCII.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>

namespace {

int RowCount() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1000;
  bool ok = false;
  const int n = qEnvironmentVariable("TESSALY_BENCH_EXPORT_ROWS").toInt(&ok);
  return ok && n > 0 ? n : 1000000;
}

const QString kDatabase =
    QStringLiteral("tessaly_bench_export_%1").arg(QCoreApplication::applicationPid());

struct Session {
  TZMySqlDatabase Database;
  TZMySqlTransact Transact;
  QString Error;

  explicit Session(const QString &database) {
    Database.SetHost(qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST"));
    Database.SetPort(qEnvironmentVariable("TESSALY_TEST_MYSQL_PORT"));
    Database.SetLogin(qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"));
    Database.SetPassword(qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
    Database.SetDatabase(database);
    Database.SetClientCharset(myctUtf8mb4);
    Transact.SetDatabase(&Database);
    try {
      Transact.Connect();
    } catch (const Exception &e) {
      Error = e.Message();
    }
  }
  bool Exec(const QString &sql) {
    TDirMySqlQuery *q = Transact.MySqlQueryHandle();
    q->SetSql(sql);
    q->Execute();
    if (q->Status() == qsFail) {
      Error = q->Error();
      return false;
    }
    return true;
  }
};

// The table, made once per run.
bool PrepareTable(QString &error) {
  static int state = 0; // 0 not tried, 1 ready, 2 failed
  static QString why;
  if (state == 0) {
    if (qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty()) {
      why = QStringLiteral("no sandbox server (TESSALY_TEST_MYSQL_HOST)");
      state = 2;
    } else {
      Session s{QString()};
      const bool ok =
          s.Error.isEmpty() && s.Exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)) &&
          s.Exec(QStringLiteral("CREATE TABLE `%1`.t (id INT PRIMARY KEY, name VARCHAR(40), "
                                "amount DOUBLE, d DATE) CHARACTER SET utf8mb4")
                     .arg(kDatabase)) &&
          s.Exec(QStringLiteral("INSERT INTO `%1`.t SELECT seq, CONCAT('Name ', seq, ', \"q\"'), "
                                "seq * 1.25, DATE '2020-01-01' + INTERVAL MOD(seq, 3000) DAY "
                                "FROM `%1`.seq_1_to_%2")
                     .arg(kDatabase)
                     .arg(RowCount())) &&
          s.Exec(QStringLiteral("CREATE TABLE `%1`.td (id INT PRIMARY KEY, name VARCHAR(40), "
                                "amount DECIMAL(14,2), d DATE) CHARACTER SET utf8mb4")
                     .arg(kDatabase)) &&
          s.Exec(QStringLiteral("INSERT INTO `%1`.td SELECT * FROM `%1`.t").arg(kDatabase));
      why = s.Error;
      state = ok ? 1 : 2;
    }
  }
  error = why;
  return state == 1;
}

void DropTable() {
  if (qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty())
    return;
  Session s{QString()};
  if (s.Error.isEmpty())
    s.Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase));
}

const QString kOutput = QDir::temp().filePath(QStringLiteral("tessaly-bench-export.csv"));

const char *const kExportNames[2] = {"CSV export, store mode", "CSV export, use mode"};
// The same through the export row (the way an export with a text event
// takes: a text per value, which the event sees and the row holds, before
// the row is quoted and written).
const char *const kRowWayNames[2] = {"CSV export through the export row, store mode",
                                     "CSV export through the export row, use mode"};
const char *const kClientName = "mariadb -B";
// The table with the DECIMAL column, exact numbers.
const char *const kDecimalNames[2] = {"CSV export with a DECIMAL column, store mode",
                                      "CSV export with a DECIMAL column, use mode"};
const char *const kDecimalClientName = "mariadb -B, DECIMAL column";
// The DECIMAL table through the export row.
const char *const kDecimalRowWayNames[2] = {
    "CSV export with a DECIMAL column through the export row, store mode",
    "CSV export with a DECIMAL column through the export row, use mode"};

// One export of the dataset in store mode (the grid's default) or in use
// mode without keeping the rows read (what an export of a whole table
// needs); the rows written.
int ExportOnce(Session &s, bool useMode, bool rowWay, bool decimal) {
  // The dataset and its fields, as a grid shows the table.
  TZMySqlQuery query;
  query.SetDatabase(&s.Database);
  query.SetTransaction(&s.Transact);
  query.SetExtraOptions(useMode ? MyOpt(moDontCacheRecords) : MyOpt(moStoreResult));
  query.SetSql(decimal ? QStringLiteral("SELECT * FROM td") : QStringLiteral("SELECT * FROM t"));
  query.Open();
  TOutfeedDBDataSet source(&query);
  TOutfeed4ASCII exporter;
  exporter.SetDataSet(&source);
  exporter.SetExportType(etCSV);
  exporter.SetCSVComma(u',');
  exporter.SetFileName(kOutput);
  exporter.Formats()->SetExactFloats(decimal);
  if (rowWay)
    exporter.OnGetExportText = [](TOutfeed4 *, int, QString &) {};
  exporter.Execute();
  const int rows = exporter.RecordCounter();
  query.Close();
  return rows;
}

void ExportCSV(benchmark::State &state, bool useMode, bool rowWay = false, bool decimal = false) {
  QString error;
  if (!PrepareTable(error)) {
    state.SkipWithError(error.toUtf8().constData());
    return;
  }
  Session s(kDatabase);
  qint64 rows = 0;
  for (auto _ : state) {
    bench::Measure measure;
    rows += ExportOnce(s, useMode, rowWay, decimal);
    measure.Done(state, decimal && rowWay ? kDecimalRowWayNames[useMode]
                        : decimal         ? kDecimalNames[useMode]
                        : rowWay          ? kRowWayNames[useMode]
                                          : kExportNames[useMode]);
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(kOutput).size());
}
void BM_ExportCSV(benchmark::State &state) {
  ExportCSV(state, false);
}
BENCHMARK(BM_ExportCSV)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ExportCSVUseMode(benchmark::State &state) {
  ExportCSV(state, true);
}
BENCHMARK(BM_ExportCSVUseMode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCSVRowWay(benchmark::State &state) {
  ExportCSV(state, false, true);
}
BENCHMARK(BM_ExportCSVRowWay)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ExportCSVRowWayUseMode(benchmark::State &state) {
  ExportCSV(state, true, true);
}
BENCHMARK(BM_ExportCSVRowWayUseMode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCSVDecimal(benchmark::State &state) {
  ExportCSV(state, false, false, true);
}
BENCHMARK(BM_ExportCSVDecimal)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ExportCSVDecimalUseMode(benchmark::State &state) {
  ExportCSV(state, true, false, true);
}
BENCHMARK(BM_ExportCSVDecimalUseMode)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ExportCSVDecimalRowWay(benchmark::State &state) {
  ExportCSV(state, false, true, true);
}
BENCHMARK(BM_ExportCSVDecimalRowWay)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ExportCSVDecimalRowWayUseMode(benchmark::State &state) {
  ExportCSV(state, true, true, true);
}
BENCHMARK(BM_ExportCSVDecimalRowWayUseMode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows a grid already holds (the dataset opened in store mode once,
// outside the measure) written to CSV: the export's own part of the run,
// each row read back from the dataset's records and written.
const char *const kHeldRowsName = "CSV export of the rows a grid holds";

void BM_ExportCSVHeldRows(benchmark::State &state) {
  QString error;
  if (!PrepareTable(error)) {
    state.SkipWithError(error.toUtf8().constData());
    return;
  }
  Session s(kDatabase);
  TZMySqlQuery query;
  query.SetDatabase(&s.Database);
  query.SetTransaction(&s.Transact);
  query.SetExtraOptions(MyOpt(moStoreResult));
  query.SetSql(QStringLiteral("SELECT * FROM t"));
  query.Open();
  query.Last(); // every row read into the dataset, as a grid scrolled to the end
  query.First();
  TOutfeedDBDataSet source(&query);
  qint64 rows = 0;
  for (auto _ : state) {
    bench::Measure measure;
    TOutfeed4ASCII exporter;
    exporter.SetDataSet(&source);
    exporter.SetExportType(etCSV);
    exporter.SetCSVComma(u',');
    exporter.SetFileName(kOutput);
    exporter.Execute();
    rows += exporter.RecordCounter();
    measure.Done(state, kHeldRowsName);
  }
  query.Close();
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(kOutput).size());
}
BENCHMARK(BM_ExportCSVHeldRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client writing table (t or td) to a file; false when it failed.
bool ClientOnce(const QString &table) {
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
  client.setProcessEnvironment(env);
  client.setStandardOutputFile(kOutput + QStringLiteral(".client"));
  client.start(QStringLiteral("mariadb"),
               {QStringLiteral("-h"), qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST"),
                QStringLiteral("-P"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PORT"),
                QStringLiteral("-u"), qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"),
                QStringLiteral("-B"), QStringLiteral("-e"), QStringLiteral("SELECT * FROM ") + table,
                kDatabase});
  return client.waitForFinished(-1) && client.exitCode() == 0;
}

// The client's own peak memory (the largest of any child so far).
void RecordClientPeak(const char *name) {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  bench::Measure::RecordChildRun(name, double(usage.ru_maxrss) / 1024.0);
}

// The client writing table, recorded as name.
void ClientBatchOutput(benchmark::State &state, const QString &table, const char *name) {
  QString error;
  if (!PrepareTable(error)) {
    state.SkipWithError(error.toUtf8().constData());
    return;
  }
  qint64 rows = 0;
  for (auto _ : state) {
    bench::Measure measure;
    if (!ClientOnce(table)) {
      state.SkipWithError("the mariadb client failed");
      return;
    }
    rows += RowCount();
    measure.Done(state, name);
    RecordClientPeak(name);
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
void BM_ClientBatchOutput(benchmark::State &state) {
  ClientBatchOutput(state, QStringLiteral("t"), kClientName);
}
BENCHMARK(BM_ClientBatchOutput)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ClientBatchOutputDecimal(benchmark::State &state) {
  ClientBatchOutput(state, QStringLiteral("td"), kDecimalClientName);
}
BENCHMARK(BM_ClientBatchOutputDecimal)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store-mode exports and the client taking turns, each export right
// after a run of the client over the same table: a load on the machine that
// changes over the program's run weighs on both alike.
const char *const kTurnNames[2] = {"CSV export, store mode, taking turns with the client",
                                   "CSV export with a DECIMAL column, store mode, taking turns "
                                   "with the client"};
const char *const kTurnClientNames[2] = {"mariadb -B, taking turns with the export",
                                         "mariadb -B, DECIMAL column, taking turns with the "
                                         "export"};

void BM_StoreModeTakingTurns(benchmark::State &state) {
  QString error;
  if (!PrepareTable(error)) {
    state.SkipWithError(error.toUtf8().constData());
    return;
  }
  Session s(kDatabase);
  for (auto _ : state) {
    for (const bool decimal : {false, true}) {
      {
        bench::Measure measure;
        if (!ClientOnce(decimal ? QStringLiteral("td") : QStringLiteral("t"))) {
          state.SkipWithError("the mariadb client failed");
          return;
        }
        measure.Done(state, kTurnClientNames[decimal]);
        RecordClientPeak(kTurnClientNames[decimal]);
      }
      bench::Measure measure;
      ExportOnce(s, false, false, decimal);
      measure.Done(state, kTurnNames[decimal]);
    }
  }
}
BENCHMARK(BM_StoreModeTakingTurns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char *name : kExportNames)
    bench::printRatio(name, kClientName);
  for (const char *name : kRowWayNames)
    bench::printRatio(name, kClientName);
  bench::printRatio(kHeldRowsName, kClientName);
  for (const char *name : kDecimalNames)
    bench::printRatio(name, kDecimalClientName);
  for (const char *name : kDecimalRowWayNames)
    bench::printRatio(name, kDecimalClientName);
  for (int i = 0; i < 2; ++i)
    bench::printRatio(kTurnNames[i], kTurnClientNames[i]);
  // With a server at hand, a table that could not be made is a failure.
  QString error;
  const bool failed =
      !qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty() && !PrepareTable(error);
  DropTable();
  QFile::remove(kOutput);
  QFile::remove(kOutput + QStringLiteral(".client"));
  return failed ? 1 : 0;
}
