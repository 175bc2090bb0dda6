// Search in metadata and the dependency-tree load over one database of
// TESSALY_BENCH_ROWS objects (default 10000: a third tables, a third views
// over them, a third procedures reading the views; 30 for the smoke run of
// TESSALY_BENCH_SMOKE), as their threads do them on a copy of the
// registration: every list loaded and each definition tested with the
// search's matcher, and every object's dependencies found in the loaded
// definitions. Beside them, `mariadb-dump --no-data --routines db | grep -c
// TEXT`, which reads the same definitions and searches them.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.

#include "editorcore/SearchEngine.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/Classes.h"

#include "bench/BenchServer.h"

#include <QCoreApplication>

namespace {

using namespace bench;

const QString SearchText = QStringLiteral("needle_col");

void PrepareObjects() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "CREATE DATABASE IF NOT EXISTS `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  const long third = std::max(1L, gServer.rows / 3);
  for (long i = 0; i < third; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    run(m, "CREATE TABLE t" + n + " (id INT PRIMARY KEY, needle_col INT)");
    run(m, "CREATE VIEW v" + n + " AS SELECT id, needle_col FROM t" + n);
    run(m, "CREATE PROCEDURE p" + n + "() SELECT COUNT(*) FROM v" + n);
  }
  mysql_close(m);
}

std::unique_ptr<TMyDatabase> Copy() {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(QString::fromUtf8(gServer.database));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  if (!db->Connect()) {
    std::fprintf(stderr, "connect failed\n");
    std::exit(1);
  }
  return db;
}

void SearchInMetadata(benchmark::State &state) {
  for (auto _ : state) {
    Measure measure;
    std::unique_ptr<TMyDatabase> db = Copy();
    TTunedBoyerMooreMatcher matcher;
    long found = 0;
    for (TRefreshableMetaCollection *list : std::initializer_list<TRefreshableMetaCollection *>{
             db->Tables(), db->Views(), db->Procedures(), db->Functions(), db->Events()}) {
      list->RefreshIfNeed();
      for (int i = 0; i < list->Count(); ++i) {
        auto *object = qobject_cast<TMetaObject *>(list->GetItems(i));
        matcher.Init(object ? object->Definition() : QString(), SearchText, soDown);
        found += matcher.FindNext();
      }
    }
    state.counters["found"] = static_cast<double>(found);
    measure.Done(state, "search in metadata");
  }
}

void DependencyTreeLoad(benchmark::State &state) {
  for (auto _ : state) {
    Measure measure;
    std::unique_ptr<TMyDatabase> db = Copy();
    TStringList objects, dependsOn;
    db->GetAllDependencies(&objects, &dependsOn, false);
    state.counters["pairs"] = objects.Count();
    measure.Done(state, "dependency tree load");
  }
}

void DumpAndGrep(benchmark::State &state) {
  bench::DumpAndGrep(state, SearchText);
}

} // namespace

BENCHMARK(DumpAndGrep)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SearchInMetadata)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DependencyTreeLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (!qEnvironmentVariableIsSet("TESSALY_BENCH_ROWS"))
    gServer.rows = qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 30 : 10000;
  gServer.database = "bench_meta_" + QByteArray::number(QCoreApplication::applicationPid());
  PrepareObjects();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("search in metadata", "mariadb-dump | grep");
  printRatio("dependency tree load", "mariadb-dump | grep");
  dropTable();
  return 0;
}
