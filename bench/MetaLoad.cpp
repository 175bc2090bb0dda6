// Loading a large schema into the metadata model beside the server's own
// dump tool reading the same schema without data: a generated database of
// TESSALY_BENCH_TABLES tables (default 10000; 20 for the smoke run of
// TESSALY_BENCH_SMOKE), each with 5 columns and 2 indexes. The model is
// loaded on both paths (SHOW statements and INFORMATION_SCHEMA), names only
// and whole tables with their columns, indexes and definitions.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them); the dump tool is mariadb-dump (or mysqldump) on PATH.

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench;

long gTables = 10000;

void prepareSchema() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  run(m, "CREATE DATABASE `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  for (long i = 0; i < gTables; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    run(m, "CREATE TABLE t" + n +
               " (id INT NOT NULL AUTO_INCREMENT, code VARCHAR(32) NOT NULL, amount DECIMAL(12,2) "
               "DEFAULT 0, created DATETIME NULL, note TEXT, PRIMARY KEY (id), KEY ix_code (code, "
               "created)) ENGINE=InnoDB CHARACTER SET utf8mb4 COMMENT 'table " +
               n + "'");
  }
  mysql_close(m);
}

std::unique_ptr<TMyDatabase> connectModel(bool useIS) {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(QString::fromUtf8(gServer.database));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->SetUseIStoRefreshMetadata(useIS);
  db->Connect();
  return db;
}

void ModelTableNames(benchmark::State &state, bool useIS) {
  auto db = connectModel(useIS);
  for (auto _ : state) {
    db->Tables()->RefreshNames();
    if (db->Tables()->Count() != gTables)
      state.SkipWithError("not every table was listed");
    state.counters["tables"] = static_cast<double>(db->Tables()->Count());
  }
}

void ModelWholeTables(benchmark::State &state, bool useIS) {
  auto db = connectModel(useIS);
  for (auto _ : state) {
    db->Tables()->Refresh();
    long columns = 0, indexes = 0;
    for (int i = 0; i < db->Tables()->Count(); ++i) {
      TMyTable *t = db->Tables()->GetItems(i);
      t->RefreshIfNeed();
      columns += t->Fields()->Count();
      indexes += t->Indices()->Count();
    }
    if (db->Tables()->Count() != gTables || columns != 5 * gTables || indexes != 2 * gTables)
      state.SkipWithError("the model did not load every column and index");
    state.counters["tables"] = static_cast<double>(db->Tables()->Count());
    state.counters["columns"] = static_cast<double>(columns);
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
    QProcess p;
    // the password goes through the environment, never the command line
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
    p.setProcessEnvironment(env);
    p.start(tool, {QStringLiteral("--no-data"), QStringLiteral("--skip-comments"),
                   QStringLiteral("-h"), QString::fromUtf8(gServer.host), QStringLiteral("-P"),
                   QString::number(gServer.port), QStringLiteral("-u"),
                   QString::fromUtf8(gServer.user), QString::fromUtf8(gServer.database)});
    QByteArray out;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
      p.waitForReadyRead(1000);
      out += p.readAllStandardOutput();
      if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
        break;
    }
    p.waitForFinished(-1);
    out += p.readAllStandardOutput();
    const qint64 bytes = out.size();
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
BENCHMARK_CAPTURE(ModelWholeTables, show, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ModelWholeTables, information_schema, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(DumpToolNoData)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gTables = 20;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_TABLES"))
    gTables = qEnvironmentVariableIntValue("TESSALY_BENCH_TABLES");
  gServer.database = "bench_meta_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareSchema();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dropTable();
  return 0;
}
