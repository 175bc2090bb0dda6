// The server kind's editor links and completion lists over a large schema,
// beside the server's own client listing the same names: a generated
// database of TESSALY_BENCH_TABLES tables (default 10000; 20 for the smoke
// run of TESSALY_BENCH_SMOKE) and one view.
//
// Measured: filling the highlighter's link list from the tables, filling it
// for the whole database, the completion list of tables, one link test per
// identifier (a hit and a miss), reading the names into the model, and
// `mariadb -N -e "SHOW FULL TABLES"` reading them in a client of its own.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them); the client is mariadb (or mysql) on PATH.

#include "appcore/MyServer.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

using namespace bench;

long gTables = 10000;

void prepareSchema() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  run(m, "CREATE DATABASE `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  for (long i = 0; i < gTables; ++i)
    run(m, "CREATE TABLE t" + QByteArray::number(static_cast<qlonglong>(i)) +
               " (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB");
  run(m, "CREATE VIEW v0 AS SELECT id FROM t0");
  mysql_close(m);
}

// The server kind with a repository and one connected registration whose
// names are loaded; the explorer shows the database as connected.
struct TSetup {
  TMyServer Kind;
  std::unique_ptr<TMetaRepository> Repository;
  TMyDatabase *DB = nullptr;

  TSetup() {
    Repository.reset(Kind.CreateRepository(nullptr));
    Kind.InitMainRepository(Repository.get());
    DB = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    DB->SetName(QString::fromUtf8(gServer.database));
    DB->SetHost(QString::fromUtf8(gServer.host));
    DB->SetPort(QString::number(gServer.port));
    DB->SetLogin(QString::fromUtf8(gServer.user));
    DB->SetPassword(QString::fromUtf8(gServer.password));
    DB->Connect();
    for (TMetaCollection *coll :
         std::initializer_list<TMetaCollection *>{DB->Tables(), DB->UDFs(), DB->Procedures(),
                                                  DB->Functions(), DB->Views(), DB->Events()})
      coll->RefreshNames();
    Kind.SetCurrentDatabase(DB);
    Kind.Links().CurrentDatabase = [this] { return DB; };
    Kind.Links().DatabaseNodeImage = [](TManagerDatabase *) { return 0; };
  }
  ~TSetup() { DB->Disconnect(); }
};

void LinksOfTables(benchmark::State &state) {
  TSetup s;
  TStringList links;
  links.SetSorted(true);
  for (auto _ : state) {
    links.Clear();
    s.Kind.FillLinksOfCollection(&links, s.DB->Tables(), s.DB);
    if (links.Count() != gTables)
      state.SkipWithError("not every table became a link");
  }
  state.counters["links"] = static_cast<double>(links.Count());
}

void LinksOfDatabase(benchmark::State &state) {
  TSetup s;
  TStringList links;
  links.SetSorted(true);
  for (auto _ : state) {
    s.Kind.FillLinks(&links, s.DB);
    if (links.Count() != gTables + 1)
      state.SkipWithError("not every object became a link");
  }
  state.counters["links"] = static_cast<double>(links.Count());
}

void CompletionListOfTables(benchmark::State &state) {
  TSetup s;
  TStringList list, display;
  for (auto _ : state) {
    s.Kind.AddItemsToAutoComplete(2, &list, &display, true);
    if (list.Count() != gTables)
      state.SkipWithError("not every table was listed");
  }
  state.counters["items"] = static_cast<double>(list.Count());
}

void LinkTestPerIdentifier(benchmark::State &state, bool hit) {
  TSetup s;
  const QString name =
      hit ? QStringLiteral("t%1").arg(gTables - 1) : QStringLiteral("nothing_here");
  for (auto _ : state)
    if (s.Kind.IsObjectLink(s.DB, name) != hit)
      state.SkipWithError("wrong answer");
}

void ModelTableNames(benchmark::State &state) {
  TSetup s;
  for (auto _ : state) {
    s.DB->Tables()->RefreshNames();
    if (s.DB->Tables()->Count() != gTables)
      state.SkipWithError("not every table was read");
  }
}

void ClientShowFullTables(benchmark::State &state) {
  QString tool = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
  if (tool.isEmpty())
    tool = QStandardPaths::findExecutable(QStringLiteral("mysql"));
  if (tool.isEmpty()) {
    state.SkipWithError("no mariadb or mysql client on PATH");
    return;
  }
  for (auto _ : state) {
    QProcess p;
    // the password goes through the environment, never the command line
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
    p.setProcessEnvironment(env);
    p.start(tool,
            {QStringLiteral("-h"), QString::fromUtf8(gServer.host), QStringLiteral("-P"),
             QString::number(gServer.port), QStringLiteral("-u"), QString::fromUtf8(gServer.user),
             QStringLiteral("-D"), QString::fromUtf8(gServer.database), QStringLiteral("-N"),
             QStringLiteral("-e"), QStringLiteral("SHOW FULL TABLES")});
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        out.count('\n') != gTables + 1)
      state.SkipWithError("the client did not list every table");
  }
}

} // namespace

BENCHMARK(LinksOfTables)->Unit(benchmark::kMillisecond);
BENCHMARK(LinksOfDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(CompletionListOfTables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LinkTestPerIdentifier, hit, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LinkTestPerIdentifier, miss, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModelTableNames)->Unit(benchmark::kMillisecond);
BENCHMARK(ClientShowFullTables)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gTables = 20;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_TABLES"))
    gTables = qEnvironmentVariableIntValue("TESSALY_BENCH_TABLES");
  gServer.database = "bench_links_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareSchema();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dropTable();
  return 0;
}
