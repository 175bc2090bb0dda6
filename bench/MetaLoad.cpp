// Loading a large schema into the metadata model beside the server's own
// dump tool reading the same schema without data: a generated database of
// TESSALY_BENCH_TABLES tables (default 10000; 20 for the smoke run of
// TESSALY_BENCH_SMOKE), each with 5 columns and 2 indexes; every tenth table
// also has a foreign key to the table before it (a sixth column) and a
// trigger. The model is loaded on both paths (SHOW statements and
// INFORMATION_SCHEMA), names only and whole tables with their columns,
// indexes, foreign keys, triggers and definitions; the ratio of a whole load
// to the dump tool's run is printed at the end.
//
// Then a second database with a tenth as many views, procedures, functions
// and events (TESSALY_BENCH_OBJECTS changes it) is loaded whole on both
// paths; its time per object shows whether the load grows linearly.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them); the dump tool is mariadb-dump (or mysqldump) on PATH.

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace bench;

// Measures how long the metadata model takes to read generated schemas, once with SHOW statements
// and once through INFORMATION_SCHEMA, and how long the dump tool takes for the same tables. main
// fixes the sizes and database names first, then builds both databases, runs the benchmarks and
// prints the ratios. The loads leave their wall times in shared arrays indexed by the path, 0 for
// SHOW and 1 for INFORMATION_SCHEMA, and main reads them afterwards. The loads also compare the
// number of loaded items with what the generators created, so a change to a generated statement
// needs the matching change in the checks.
long gTables = 10000;
long gObjects = 1000;
// Set in main to the main database's name with "_objects" added, so both names carry the same
// process id.
QByteArray gObjectsDatabase;
// wall times of the last whole load per path and of the dump tool, in ms
double gWholeMs[2] = {0, 0};
// Stays 0 when the dump benchmark did not run or found no tool; main then leaves out the lines
// that would divide by it.
double gDumpMs = 0;
// every round's wall time per kind of load and path, in ms: the ratios of
// the two paths are printed from their medians
std::vector<double> gRounds[3][2];
// These values index gRounds and also the kinds array in main, so the three have to keep the same
// order.
enum { kNames, kTables, kObjects };

// Takes its argument by value because it sorts it, while the callers' rounds keep their order. An
// even count gives the mean of the middle two: 1, 2, 3 and 10 give 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// True for 9, 19, 29 and so on, which is exactly gTables / 10 of the tables: 25 tables have two,
// t9 and t19. The first hit is 9, so the table before it always exists.
bool HasExtras(long i) {
  return i % 10 == 9;
}

void prepareSchema() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  run(m, "CREATE DATABASE `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  // Ascending order is required: t9 refers to t8, which must already be there when the constraint
  // is created.
  for (long i = 0; i < gTables; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    const QByteArray before = QByteArray::number(static_cast<qlonglong>(i - 1));
    const QByteArray reference = HasExtras(i) ? ", parent INT, CONSTRAINT fk_" + n +
                                                    " FOREIGN KEY (parent) REFERENCES t" + before +
                                                    " (id) ON DELETE CASCADE"
                                              : QByteArray();
    // Gives five columns and two indexes, the primary key and ix_code. The reference adds the
    // column parent, and InnoDB adds an index for the foreign key. ModelWholeTables checks against
    // these numbers.
    run(m, "CREATE TABLE t" + n +
               " (id INT NOT NULL AUTO_INCREMENT, code VARCHAR(32) NOT NULL, amount DECIMAL(12,2) "
               "DEFAULT 0, created DATETIME NULL, note TEXT, PRIMARY KEY (id), KEY ix_code (code, "
               "created)" +
               reference + ") ENGINE=InnoDB CHARACTER SET utf8mb4 COMMENT 'table " + n + "'");
    if (HasExtras(i))
      run(m, "CREATE TRIGGER trg_" + n + " BEFORE INSERT ON t" + n +
                 " FOR EACH ROW SET NEW.code = UPPER(NEW.code)");
  }
  mysql_close(m);
}

// gObjects each of views, procedures, functions and events over one table.
void prepareObjects() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gObjectsDatabase + "`");
  run(m, "CREATE DATABASE `" + gObjectsDatabase + "`");
  run(m, "USE `" + gObjectsDatabase + "`");
  run(m, "CREATE TABLE base (id INT PRIMARY KEY, code VARCHAR(32), amount DECIMAL(12,2))");
  // Each turn creates four objects. A view has three columns and a procedure two parameters, and
  // ModelWholeObjects relies on these numbers.
  for (long i = 0; i < gObjects; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    run(m, "CREATE VIEW v" + n + " AS SELECT id, code, amount * " + n + " AS a FROM base");
    // The semicolons inside BEGIN and END need no DELIMITER, which is a command of the client
    // program; here the whole text goes to the server as one statement.
    run(m, "CREATE PROCEDURE p" + n + "(IN a INT, OUT b VARCHAR(20)) COMMENT 'procedure " + n +
               "' BEGIN SET b = CONCAT('p', a); END");
    // A server that writes a binary log can refuse a function that states neither DETERMINISTIC
    // nor its use of data.
    run(m, "CREATE FUNCTION f" + n + "(x INT) RETURNS INT DETERMINISTIC NO SQL RETURN x + " + n);
    // The interval runs from 1 to 7 days. DISABLE keeps the scheduler from running the event,
    // which would delete from base.
    run(m, "CREATE EVENT e" + n + " ON SCHEDULE EVERY " + QByteArray::number(1 + i % 7) +
               " DAY STARTS '2030-01-01' DISABLE DO DELETE FROM base WHERE id = " + n);
  }
  mysql_close(m);
}

// The default argument is evaluated at each call, so it yields the database name main has set by
// then and not the one from program start. The path is chosen before connecting.
std::unique_ptr<TMyDatabase> connectModel(bool useIS, const QByteArray &name = gServer.database) {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(QString::fromUtf8(name));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->SetUseIStoRefreshMetadata(useIS);
  db->Connect();
  return db;
}

void ModelTableNames(benchmark::State &state, bool useIS) {
  // One connected model serves all rounds of this call, so connecting is not part of the wall
  // times.
  auto db = connectModel(useIS);
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    db->Tables()->RefreshNames();
    // The library may call the function several times while it looks for a suitable iteration
    // count, and the rounds of those calls are collected here too. The bool serves as the index,
    // false being the SHOW path.
    gRounds[kNames][useIS].push_back(double(wall.nsecsElapsed()) / 1e6);
    if (db->Tables()->Count() != gTables)
      state.SkipWithError("not every table was listed");
    state.counters["tables"] = static_cast<double>(db->Tables()->Count());
  }
}

void ModelWholeTables(benchmark::State &state, bool useIS) {
  auto db = connectModel(useIS);
  const long extras = gTables / 10;
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    db->Tables()->Refresh();
    long columns = 0, indexes = 0, keys = 0, triggers = 0;
    // The table list alone is not enough: every table is refreshed if it still needs it, and its
    // four lists are counted inside the timed part, so loading set off by these calls is included.
    for (int i = 0; i < db->Tables()->Count(); ++i) {
      TMyTable *t = db->Tables()->GetItems(i);
      t->RefreshIfNeed();
      columns += t->Fields()->Count();
      indexes += t->Indices()->Count();
      keys += t->ForeignKeys()->Count();
      triggers += t->Triggers()->Count();
    }
    // Keeps only the latest round, for the comparison with the dump tool; gRounds keeps them all
    // for the medians.
    gWholeMs[useIS] = double(wall.nsecsElapsed()) / 1e6;
    gRounds[kTables][useIS].push_back(gWholeMs[useIS]);
    // a foreign key brings an index of its own
    if (db->Tables()->Count() != gTables || columns != 5 * gTables + extras ||
        indexes != 2 * gTables + extras || keys != extras || triggers != extras)
      state.SkipWithError("the model did not load every column, index, key and trigger");
    state.counters["tables"] = static_cast<double>(db->Tables()->Count());
    state.counters["columns"] = static_cast<double>(columns);
  }
}

void ModelWholeObjects(benchmark::State &state, bool useIS) {
  auto db = connectModel(useIS, gObjectsDatabase);
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    db->Views()->Refresh();
    db->Procedures()->Refresh();
    db->Functions()->Refresh();
    db->Events()->Refresh();
    // loaded grows by one for each object that is not Broken, so one that is listed but could not
    // be read makes the check below fail. For 1000 of each kind the check expects 4000 objects,
    // 3000 view columns and 2000 procedure parameters.
    long loaded = 0, fields = 0, params = 0;
    for (int i = 0; i < db->Views()->Count(); ++i) {
      fields += db->Views()->GetItems(i)->Fields()->Count();
      loaded += !db->Views()->GetItems(i)->Broken();
    }
    for (int i = 0; i < db->Procedures()->Count(); ++i) {
      params += db->Procedures()->GetItems(i)->Params()->Count();
      loaded += !db->Procedures()->GetItems(i)->Broken();
    }
    for (int i = 0; i < db->Functions()->Count(); ++i)
      loaded += !db->Functions()->GetItems(i)->Broken();
    for (int i = 0; i < db->Events()->Count(); ++i)
      loaded += !db->Events()->GetItems(i)->Broken();
    gRounds[kObjects][useIS].push_back(double(wall.nsecsElapsed()) / 1e6);
    if (loaded != 4 * gObjects || fields != 3 * gObjects || params != 2 * gObjects)
      state.SkipWithError("the model did not load every view, routine and event");
    state.counters["objects"] = static_cast<double>(loaded);
    // The inverted rate turns objects per time into time per object, and the division by 1e6 makes
    // it microseconds: 4000 objects in 2 s give 0.004 / 2 = 0.002, inverted 500.
    state.counters["us_per_object"] =
        benchmark::Counter(4.0 * gObjects / 1e6, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  }
}

void DumpToolNoData(benchmark::State &state) {
  QString tool = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
  if (tool.isEmpty())
    tool = QStandardPaths::findExecutable(QStringLiteral("mysqldump"));
  if (tool.isEmpty()) {
    state.SkipWithError("no mariadb-dump or mysqldump on PATH");
    return;
  }
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    QProcess p;
    // the password goes through the environment, never the command line
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
    p.setProcessEnvironment(env);
    // Only the structure is dumped. Triggers are part of it, as the tool writes them by default.
    p.start(tool, {QStringLiteral("--no-data"), QStringLiteral("--skip-comments"),
                   QStringLiteral("-h"), QString::fromUtf8(gServer.host), QStringLiteral("-P"),
                   QString::number(gServer.port), QStringLiteral("-u"),
                   QString::fromUtf8(gServer.user), QString::fromUtf8(gServer.database)});
    QByteArray out;
    // The output has to be drained while the tool runs, since a full pipe would stop it. The loop
    // goes on after the exit for as long as bytes are left.
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
      p.waitForReadyRead(1000);
      out += p.readAllStandardOutput();
      if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
        break;
    }
    // Waits without a limit for the exit status, which is checked below, and then takes any last
    // output.
    p.waitForFinished(-1);
    out += p.readAllStandardOutput();
    gDumpMs = double(wall.nsecsElapsed()) / 1e6;
    const qint64 bytes = out.size();
    // Reported as a counter only; unlike the model's counts it is not compared with gTables.
    const long tables = long(out.count("CREATE TABLE "));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      state.SkipWithError(p.readAllStandardError().constData());
    state.counters["tables"] = static_cast<double>(tables);
    state.counters["bytes"] = static_cast<double>(bytes);
  }
}

} // namespace

BENCHMARK_CAPTURE(ModelTableNames, show, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ModelTableNames, information_schema, true)->Unit(benchmark::kMillisecond);
// One iteration is fixed because a whole load is long, and a second one would find the model
// already filled.
BENCHMARK_CAPTURE(ModelWholeTables, show, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ModelWholeTables, information_schema, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(DumpToolNoData)->Unit(benchmark::kMillisecond)->Iterations(1);
// Real time makes us_per_object a wall time that includes waiting for the server; CPU time would
// leave that out.
BENCHMARK_CAPTURE(ModelWholeObjects, show, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(ModelWholeObjects, information_schema, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gTables = 20;
  // Read after the smoke setting, so an explicit table count wins over it.
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_TABLES"))
    gTables = qEnvironmentVariableIntValue("TESSALY_BENCH_TABLES");
  // Derived after gTables is final and never below 2: 10000 tables give 1000, while 15 tables give
  // 1, which is raised to 2.
  gObjects = std::max(gTables / 10, 2L);
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_OBJECTS"))
    gObjects = qEnvironmentVariableIntValue("TESSALY_BENCH_OBJECTS");
  // Both names have to be fixed before the two prepare functions, which drop and recreate the
  // databases under them.
  gServer.database = "bench_meta_" + QByteArray::number(QCoreApplication::applicationPid());
  gObjectsDatabase = gServer.database + "_objects";
  prepareSchema();
  prepareObjects();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A path that did not run keeps 0 and gets no line. A load of 3000 ms beside a dump of 1500 ms
  // prints 2.00.
  if (gDumpMs > 0)
    for (int useIS = 0; useIS < 2; ++useIS)
      if (gWholeMs[useIS] > 0)
        std::printf("whole-table load, %s path, %ld tables: %.0f ms = %.2f x the dump tool "
                    "(%.0f ms)\n",
                    useIS ? "INFORMATION_SCHEMA" : "SHOW", gTables, gWholeMs[useIS],
                    gWholeMs[useIS] / gDumpMs, gDumpMs);
  // The names are compared with the same full dump, so this ratio sets a partial load against a
  // whole one.
  if (gDumpMs > 0)
    for (int useIS = 0; useIS < 2; ++useIS)
      if (!gRounds[kNames][useIS].empty())
        std::printf("ratio table names, %s path / the dump tool: time %.2fx (%.1f ms, median of "
                    "%zu rounds / %.0f ms; %ld tables)\n",
                    useIS ? "INFORMATION_SCHEMA" : "SHOW", Median(gRounds[kNames][useIS]) / gDumpMs,
                    Median(gRounds[kNames][useIS]), gRounds[kNames][useIS].size(), gDumpMs, gTables);
  const char *kinds[] = {"table names", "whole tables", "views, routines and events"};
  // A line needs rounds from both paths, so a filter that leaves one out also drops the
  // comparison. The lower bound of 1e-9 keeps the division away from zero.
  for (int k = 0; k < 3; ++k)
    if (!gRounds[k][0].empty() && !gRounds[k][1].empty())
      std::printf("%s, %ld %s: INFORMATION_SCHEMA path %.1f ms = %.2f x the SHOW path "
                  "(%.1f ms; medians of %zu and %zu rounds)\n",
                  kinds[k], k == kObjects ? 4 * gObjects : gTables,
                  k == kObjects ? "objects" : "tables", Median(gRounds[k][1]),
                  Median(gRounds[k][1]) / std::max(Median(gRounds[k][0]), 1e-9),
                  Median(gRounds[k][0]), gRounds[k][1].size(), gRounds[k][0].size());
  dropTable();
  MYSQL *m = connectRaw(QByteArray());
  // The second database is dropped by a statement of its own, only after every figure has been
  // printed.
  run(m, "DROP DATABASE IF EXISTS `" + gObjectsDatabase + "`");
  mysql_close(m);
  return 0;
}
