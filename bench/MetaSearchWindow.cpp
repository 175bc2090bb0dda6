// The Search in Metadata window over one database of TESSALY_BENCH_ROWS
// objects (default 10000: a third tables, a third views over them, a third
// procedures reading the views; 30 for the smoke run of TESSALY_BENCH_SMOKE),
// every one of them holding the text searched: from the start of the search
// until its thread has ended and the window shows every found object in its
// results tree (offscreen). Beside it, `mariadb-dump --no-data --routines db
// | grep -c TEXT`, which reads the same definitions and searches them.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/MyVantixAppConsts.h"
#include "editorcore/SearchTypes.h"
#include "frames/SearchMetaDataF.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/TreeList.h"
#include "shell/AppShellSettings.h"
#include "shell/ShellHooks.h"

#include "bench/BenchServer.h"

#include <QApplication>
#include <QThread>

#include <memory>

namespace {

using namespace bench;

// The one text for both benchmarks. It is also the column name that PrepareObjects writes into
// each definition, so a change here alone would leave nothing to find.
const QString SearchText = QStringLiteral("needle_col");

// Integer division sets the number of each kind: 10000 rows give 3333 tables, views and
// procedures, 9999 objects in all, and the lower bound keeps at least one of each. The table must
// come before the view that selects from it.
void PrepareObjects() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "CREATE DATABASE IF NOT EXISTS `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  const long third = std::max(1L, gServer.rows / 3);
  for (long i = 0; i < third; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    run(m, "CREATE TABLE t" + n + " (id INT PRIMARY KEY, needle_col INT)");
    run(m, "CREATE VIEW v" + n + " AS SELECT id, needle_col FROM t" + n);
    // The WHERE clause puts the searched text into the procedure body, which would otherwise name
    // only the view and not match.
    run(m, "CREATE PROCEDURE p" + n + "() SELECT COUNT(*) FROM v" + n + " WHERE needle_col > 0");
  }
  mysql_close(m);
}

// The program's process-wide objects the window reads.
struct TWorld {
  TWorld() {
    CreateAppConsts<TMyVantixAppConsts>();
    Settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(Settings.get());
    SetShellSettings(std::make_unique<TAppShellSettings>());
    Server = std::make_unique<TMyServer>();
    Repository.reset(Server->CreateRepository(nullptr));
    Server->InitMainRepository(Repository.get());
    // The hooks capture this object, so they may be called only while it lives.
    ShellHooks().CurrentDatabase = [this] { return Current; };
    ShellHooks().SetCurrentDatabase = [this](TManagerDatabase *db) { Current = db; };
    RegisterMetaSearchWindow();
  }
  // Teardown runs from users to owners: connections are closed first, the server lets go of the
  // repository before that is destroyed, and the settings object is freed last, as a member, after
  // its global pointer is cleared.
  ~TWorld() {
    for (int i = 0; i < Repository->Databases()->GetCount(); ++i)
      if (Repository->Databases()->GetItems(i)->Active())
        Repository->Databases()->GetItems(i)->Disconnect();
    Server->InitMainRepository(nullptr);
    Repository.reset();
    Server.reset();
    SetShellSettings(nullptr);
    SetAppSettings(nullptr);
  }
  // Only fills in the registration; the caller connects it and must not delete it.
  TMyDatabase *Register() {
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->SetAlias(QStringLiteral("bench"));
    db->SetName(QString::fromUtf8(gServer.database));
    db->SetHost(QString::fromUtf8(gServer.host));
    db->SetPort(QString::number(gServer.port));
    db->SetLogin(QString::fromUtf8(gServer.user));
    db->SetPassword(QString::fromUtf8(gServer.password));
    return db;
  }

  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Server;
  std::unique_ptr<TMetaRepository> Repository;
  // Not owned; read and written through the two hooks above.
  TManagerDatabase *Current = nullptr;
};

// Benchmark functions receive only their state, so main passes the world through this pointer,
// valid during the run.
TWorld *gWorld = nullptr;

// Counts the nodes of the third level only: two top nodes with one child each, holding 3 and 4
// nodes, give 7.
int CountResults(TTreeList *tree) {
  int n = 0;
  for (int i = 0; i < tree->Count(); ++i)
    for (int k = 0; k < tree->Items(i)->Count(); ++k)
      n += tree->Items(i)->Items(k)->Count();
  return n;
}

void SearchWindow(benchmark::State &state) {
  TMyDatabase *db = gWorld->Register();
  if (!db->Connect()) {
    state.SkipWithError("connect failed");
    return;
  }
  for (auto _ : state) {
    auto *window = CreateForm<TfmMyMetaSearch>();
    window->resize(800, 500);
    window->show();
    // Showing and painting the empty window is handled here, before the measurement starts.
    QCoreApplication::processEvents();
    Measure measure;
    TSearchInfo info;
    info.TextToSearch = SearchText;
    info.StringSearchOptions = soDown;
    window->SetSearchInfo(info);
    window->SetManagerDatabase(db);
    // Events must be processed while waiting, as this thread also runs the window; the short sleep
    // keeps the loop from spinning.
    while (!window->ThreadTerminated()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::usleep(200);
    }
    // Handles what was still queued when the thread ended, so that this work is timed too.
    QCoreApplication::processEvents();
    measure.Done(state, "search in metadata window");
    state.counters["found"] = CountResults(window->tlResults());
    window->Free();
    // No exec() loop runs here, and processEvents leaves deferred deletions waiting, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  db->Disconnect();
}

// Gives the shared function the one-argument form BENCHMARK needs; the bench:: prefix is required
// because this name hides the other.
void DumpAndGrep(benchmark::State &state) {
  bench::DumpAndGrep(state, SearchText);
}

} // namespace

BENCHMARK(DumpAndGrep)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SearchWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  // Must precede QApplication, which picks its platform plugin when constructed; a value already
  // set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (!qEnvironmentVariableIsSet("TESSALY_BENCH_ROWS"))
    gServer.rows = qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 30 : 10000;
  gServer.database = "bench_metawin_" + QByteArray::number(QCoreApplication::applicationPid());
  PrepareObjects();
  int result = 0;
  {
    // The inner scope destroys the world, and with it the connections, before the database is
    // dropped and while the application object still exists.
    TWorld world;
    gWorld = &world;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWorld = nullptr;
  }
  printRatio("search in metadata window", "mariadb-dump | grep");
  dropTable();
  return result;
}
