// The database explorer's tree, offscreen: one object inserted into a
// folder of TESSALY_BENCH_NODES nodes (default 10000) beside the same insert
// into a sorted QStandardItemModel; the tree rebuilt over
// TESSALY_BENCH_REGISTRATIONS registrations (default 1000); and the table
// folder of a schema of TESSALY_BENCH_TABLES tables (default 10000) filled
// beside the client's "SHOW FULL TABLES", and filled with every table's
// parts beside the dump tool reading the schema without data. The smoke run
// of TESSALY_BENCH_SMOKE uses 200 nodes, 50 registrations and 20 tables.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them); the client tools are mariadb and mariadb-dump on PATH.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/MyVantixAppConsts.h"
#include "appcore/ToolOptions.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/AppShellSettings.h"
#include "shell/ShellHooks.h"
#include "explorer/MyInspF.h"

#include "bench/BenchServer.h"
#include "bench/ExplorerWorld.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace bench;

long gNodes = 10000;
long gRegistrations = 1000;
long gTables = 10000;

QByteArray gEmpty, gLarge; // the schemas: none and gTables tables

// Builds both schemas from nothing, dropping any left under the same names. It needs the final
// gTables, so main calls it after reading the environment, and it sets the names that the
// benchmarks and dropSchemas use.
void prepareSchemas() {
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  gEmpty = "bench_explorer_empty_" + pid;
  gLarge = "bench_explorer_" + pid;
  MYSQL *m = connectRaw(QByteArray());
  for (const QByteArray &db : {gEmpty, gLarge}) {
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
    run(m, "CREATE DATABASE `" + db + "`");
  }
  run(m, "USE `" + gLarge + "`");
  for (long i = 0; i < gTables; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    // Every table gets three columns, a primary key and a second index, so the run with parts has
    // something to show below each table node.
    run(m, "CREATE TABLE t" + n +
               " (id INT NOT NULL PRIMARY KEY, code VARCHAR(32) NOT NULL, amount DECIMAL(12,2), "
               "KEY ix_code (code)) ENGINE=InnoDB");
  }
  mysql_close(m);
}

void dropSchemas() {
  MYSQL *m = connectRaw(QByteArray());
  for (const QByteArray &db : {gEmpty, gLarge})
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
  mysql_close(m);
}

// Runs a client tool on the large schema; its output's size, or -1.
qint64 runTool(const QString &name, const QStringList &args) {
  const QString tool = QStandardPaths::findExecutable(name);
  // A missing tool gives the same -1 as a failed one, and the callers report both with one
  // message.
  if (tool.isEmpty())
    return -1;
  QProcess p;
  // the password goes through the environment, never the command line
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
  p.setProcessEnvironment(env);
  // The client tools accept --no-defaults only as the first option. It keeps option files on the
  // machine from changing the connection or the output.
  p.start(tool, QStringList{QStringLiteral("--no-defaults"), QStringLiteral("-h"),
                            QString::fromUtf8(gServer.host), QStringLiteral("-P"),
                            QString::number(gServer.port), QStringLiteral("-u"),
                            QString::fromUtf8(gServer.user)} +
                    args);
  qint64 bytes = 0;
  // Output is read and dropped as it arrives, so a large dump is counted without being held whole
  // in memory. A wait that times out after a second just goes round again; the loop ends once the
  // process has stopped and nothing is left to read.
  while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
    p.waitForReadyRead(1000);
    bytes += p.readAllStandardOutput().size();
    if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
      break;
  }
  p.waitForFinished(-1);
  bytes += p.readAllStandardOutput().size();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? bytes : -1;
}

// --- one object into a large folder ---------------------------------------------------------

QString NodeName(long i) {
  // Only even numbers are used: i = 0, 1, 2 give object_000000, object_000002 and object_000004.
  // The gaps leave room for the odd name that the insert benchmarks add.
  return QStringLiteral("object_%1").arg(i * 2, 6, 10, QLatin1Char('0'));
}

void ExplorerInsertIntoLargeFolder(benchmark::State &state) {
  TExplorerWorld world;
  TMyDatabase *db = world.Register(QStringLiteral("bench"), gEmpty);
  world.Explorer->FillObjectsTree();
  if (!world.Explorer->OpenDatabase(db, false)) {
    state.SkipWithError("the database did not connect");
    return;
  }
  // The schema is empty, so the folder's objects come from this loop, outside the timed part.
  for (long i = 0; i < gNodes; ++i)
    world.Explorer->AddObjectToObjectsTree(NodeName(i), 1, QString(), -1, QString(), db);
  TTreeListNode *folder =
      world.Explorer->GetObjectRootNode(world.Explorer->MainTree(), db, 1, QString());
  // With an even gNodes the number is odd and falls in the middle of the folder. For 10000 nodes
  // it is object_010001, between object_010000 and object_010002, while the last node is
  // object_019998. An odd gNodes would give a name that is already there.
  const QString added = QStringLiteral("object_%1").arg(gNodes + 1, 6, 10, QLatin1Char('0'));
  for (auto _ : state) {
    world.Explorer->AddObjectToObjectsTree(added, 1, QString(), -1, QString(), db);
    state.PauseTiming();
    // Taking the object out again, untimed, lets every timed insert meet a folder of the same
    // size.
    world.Explorer->RemoveObjectFromObjectsTree(added, 2, db);
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(folder ? folder->Count() : 0);
}

void StandardModelInsertIntoLargeFolder(benchmark::State &state) {
  QStandardItemModel model;
  auto *folder = new QStandardItem(QStringLiteral("Tables"));
  model.appendRow(folder);
  for (long i = 0; i < gNodes; ++i)
    folder->appendRow(new QStandardItem(NodeName(i)));
  const QString added = QStringLiteral("object_%1").arg(gNodes + 1, 6, 10, QLatin1Char('0'));
  for (auto _ : state) {
    // The same work as the explorer's: find the place in the sorted rows, insert there.
    int low = 0, high = folder->rowCount();
    // Ends with low at the first row whose text is not less than the added name. With 200 nodes
    // the name is object_000201: row 100 (object_000200) is less, so low becomes 101; row 150
    // (object_000300) is not, so high becomes 150; the halving goes on until both are 101, the row
    // of object_000202.
    while (low < high) {
      const int mid = (low + high) / 2;
      if (folder->child(mid)->text().localeAwareCompare(added) < 0)
        low = mid + 1;
      else
        high = mid;
    }
    folder->insertRow(low, new QStandardItem(added));
    state.PauseTiming();
    // low still points at the row just inserted, so the model is back to gNodes rows before the
    // next search.
    folder->removeRow(low);
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(folder->rowCount());
}

// --- the tree over many registrations -----------------------------------------------------

void ExplorerRebuildTree(benchmark::State &state, bool hosts) {
  TExplorerWorld world;
  world.Settings->DBExplorer()->SetShowHosts(hosts);
  for (long i = 0; i < gRegistrations; ++i) {
    TMyDatabase *db = world.Register(QStringLiteral("registration %1").arg(i), gEmpty);
    // The registrations share 20 host names, so 1000 of them make 50 per host. Names under
    // .invalid never resolve, and this benchmark opens no database.
    db->SetHost(QStringLiteral("host%1.invalid").arg(i % 20));
  }
  // Filling the tree once beforehand gives the first timed Clear a full tree to empty, as in later
  // iterations.
  world.Explorer->FillObjectsTree();
  for (auto _ : state) {
    world.Explorer->MainTree()->Clear();
    world.Explorer->FillObjectsTree();
  }
  state.counters["top_nodes"] = static_cast<double>(world.Explorer->MainTree()->Root()->Count());
}

// --- a large table folder -------------------------------------------------------------------

void ExplorerFillTableFolder(benchmark::State &state, bool withParts) {
  // The database is opened before the loop, so connecting is not part of the measured time.
  // withParts goes both into the settings and into the refresh call, and it also picks the name
  // under which the time is recorded.
  TExplorerWorld world;
  world.Settings->DBExplorer()->SetShowTableSubobjs(withParts);
  TMyDatabase *db = world.Register(QStringLiteral("large"), gLarge);
  world.Explorer->FillObjectsTree();
  if (!world.Explorer->OpenDatabase(db, false)) {
    state.SkipWithError("the database did not connect");
    return;
  }
  for (auto _ : state) {
    Measure measure;
    world.Explorer->RefreshObjectTypeNode(1, db, true, false, false, withParts, true);
    measure.Done(state, withParts ? "explorer tables with parts" : "explorer tables");
  }
  TTreeListNode *folder =
      world.Explorer->GetObjectRootNode(world.Explorer->MainTree(), db, 1, QString());
  // A quick but incomplete fill must not pass as a good time, so the folder needs exactly gTables
  // nodes. For the parts only the first table is looked at; all tables are created alike.
  if (!folder || folder->Count() != gTables)
    state.SkipWithError("not every table has its node");
  else if (withParts && folder->Items(0)->Count() == 0)
    state.SkipWithError("the tables' parts are missing");
  state.counters["tables"] = static_cast<double>(folder ? folder->Count() : 0);
}

// The time covers starting the client and connecting as well as the query, whereas the explorer's
// database is already open when its measurement starts.
void ClientShowFullTables(benchmark::State &state) {
  for (auto _ : state) {
    Measure measure;
    const qint64 bytes =
        runTool(QStringLiteral("mariadb"),
                {QStringLiteral("-N"), QStringLiteral("-e"),
                 QStringLiteral("SHOW FULL TABLES FROM `%1`").arg(QString::fromUtf8(gLarge))});
    measure.Done(state, "client SHOW FULL TABLES");
    if (bytes < 0)
      state.SkipWithError("mariadb failed or is missing");
  }
}

void DumpToolNoData(benchmark::State &state) {
  for (auto _ : state) {
    Measure measure;
    // The tool writes out the definition of every table, and its output is only counted by
    // runTool.
    const qint64 bytes = runTool(QStringLiteral("mariadb-dump"),
                                 {QStringLiteral("--no-data"), QStringLiteral("--skip-comments"),
                                  QString::fromUtf8(gLarge)});
    measure.Done(state, "dump tool --no-data");
    if (bytes < 0)
      state.SkipWithError("mariadb-dump failed or is missing");
  }
}

} // namespace

BENCHMARK(ExplorerInsertIntoLargeFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandardModelInsertIntoLargeFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExplorerRebuildTree, flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExplorerRebuildTree, hosts, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExplorerFillTableFolder, names, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ClientShowFullTables)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ExplorerFillTableFolder, with_parts, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(DumpToolNoData)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The explorer's settings go to a store of this run's own.
  QTemporaryDir settings;
  // The directory is declared before the application object, so it is removed only after that is
  // gone.
  qputenv("TESSALY_REGISTRY", settings.filePath(QStringLiteral("settings.sqlite")).toUtf8());
  QApplication app(argc, argv);
  // Leaving here is harmless to the server, as no schema has been created yet.
  if (!readServer())
    return 1;
  // The smoke values come first, so that a size given in its own variable still replaces them.
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE")) {
    gNodes = 200;
    gRegistrations = 50;
    gTables = 20;
  }
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_NODES"))
    gNodes = qEnvironmentVariableIntValue("TESSALY_BENCH_NODES");
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_REGISTRATIONS"))
    gRegistrations = qEnvironmentVariableIntValue("TESSALY_BENCH_REGISTRATIONS");
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_TABLES"))
    gTables = qEnvironmentVariableIntValue("TESSALY_BENCH_TABLES");
  prepareSchemas();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The names are the ones the benchmarks passed to measure.Done and have to be changed together
  // with them.
  printRatio("explorer tables", "client SHOW FULL TABLES");
  printRatio("explorer tables with parts", "dump tool --no-data");
  dropSchemas();
  return 0;
}
