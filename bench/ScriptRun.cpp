// Running a dump: the batch executor of the components (TZBatchSql over a
// TZMySqlTransact, the script streamed from its file) beside the server's
// own client, "mariadb DB < dump.sql", loading the same dump (see
// bench/ScriptDump.h) into a fresh database on the sandbox server. Prints
// the ratio of the wall times and the peak memory of each (and of the script
// runner: the script window's batch thread running the file); the goals are
// 1.1 times the client's wall time and memory that does not grow with the
// script.

#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"
#include "sqlwindows/MySQLScriptThreads.h"

#include "bench/ScriptDump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <QEventLoop>

#include <fstream>
#include <string>

namespace {

using namespace bench;

// Result of one way of loading the dump: wall in seconds, memory in kB. The benchmarks fill these
// and main reads them after the run; a wall still at 0 means that no run was recorded.
struct Figures {
  double wall = 0;
  long peakKb = 0;
  long baseKb = 0;
};
Figures gOurs, gScript, gClient;

// The peak resident memory of this process (VmHWM), after resetting it to
// the current size.
long statusKb(const char *key) {
  // The key has to include the colon and match the start of a line. std::stol skips the blanks
  // after it and stops at the unit, so "VmRSS:   5120 kB" gives 5120. A key that is not found
  // gives 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0)
      return std::stol(line.substr(std::string(key).size()));
  return 0;
}
// The kernel keeps VmHWM as a high-water mark for the whole life of the process. Without this
// reset a run would report the peak of an earlier benchmark, or of making the dump, if that was
// higher.
void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The process id keeps benchmarks running side by side apart, and n keeps the runs within one
// process apart: the callers count from 0, 100 and 200, so process 4321 gets bench_run_4321_1,
// bench_run_4321_101 and bench_run_4321_201. The DROP clears what an earlier process with the same
// id may have left. The caller removes the database with dropDatabase.
QByteArray freshDatabase(int n) {
  const QByteArray db =
      "bench_run_" + QByteArray::number(qlonglong(getpid())) + "_" + QByteArray::number(n);
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + db + "`");
  run(m, "CREATE DATABASE `" + db + "`");
  mysql_close(m);
  return db;
}

void dropDatabase(const QByteArray &db) {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + db + "`");
  mysql_close(m);
}

void BM_BatchExecutorRunsDump(benchmark::State &state) {
  if (!scriptDump().error.isEmpty()) {
    state.SkipWithError(scriptDump().error.toUtf8().constData());
    return;
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QByteArray db = freshDatabase(++n);
    state.ResumeTiming();
    // Declared outside the block below, so that the message outlives the connection objects and
    // can be reported after the database is dropped.
    QString error;
    {
      TZMySqlDatabase database;
      database.SetHost(QString::fromUtf8(gServer.host));
      database.SetPort(QString::number(gServer.port));
      database.SetLogin(QString::fromUtf8(gServer.user));
      database.SetPassword(QString::fromUtf8(gServer.password));
      database.SetDatabase(QString::fromUtf8(db));
      database.SetClientCharset(myctUtf8mb4);
      TZMySqlTransact transact;
      transact.SetDatabase(&database);
      TZBatchSql batch;
      batch.SetTransaction(&transact);
      // The batch gets only the address of this stream, so the file must stay open until ExecSql
      // returns.
      TFileStream file(scriptDump().path, fmOpenRead | fmShareDenyWrite);
      batch.SetSqlStream(&file);
      batch.SetSqlStreamEncoding(ctUtf8);
      // Taken once the objects are set up and right before the run, so that peak minus base shows
      // what the run itself added.
      gOurs.baseKb = statusKb("VmRSS:");
      resetPeak();
      QElapsedTimer timer;
      timer.start();
      try {
        batch.ExecSql();
      } catch (const Exception &e) {
        error = e.Message();
      }
      // Read before the block ends, so the time for destroying the batch, transaction and
      // connection is not in this figure, though the benchmark's own timer still counts it.
      gOurs.wall = double(timer.nsecsElapsed()) / 1e9;
      gOurs.peakKb = statusKb("VmHWM:");
    }
    state.PauseTiming();
    dropDatabase(db);
    state.ResumeTiming();
    if (!error.isEmpty()) {
      state.SkipWithError(error.left(300).toUtf8().constData());
      return;
    }
  }
  state.counters["peak_MB"] = double(gOurs.peakKb) / 1024;
  // Both values are in kB: a peak of 92160 over a base of 61440 gives peak_MB 90 and growth_MB 30.
  state.counters["growth_MB"] = double(gOurs.peakKb - gOurs.baseKb) / 1024;
}
// Real time is used because much of the work happens in the server process, which this process's
// CPU time would not show. One iteration loads the whole dump once.
BENCHMARK(BM_BatchExecutorRunsDump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The script runner: a file run of the script window's batch thread (the
// statement parser over the file, each statement run on the session of its
// own copy of the registered database), its notices handled by an event
// loop as the window does.
class RunOwner : public QObject, public IScriptThreadOwner {
public:
  QEventLoop loop;
  QString error;
  QObject *ScriptEventReceiver() override { return this; }
  bool ParserUpdated() const override { return true; }
  TScriptTreeModel *ScriptTree() override { return nullptr; }
  // Answers the charset question without a dialog, with the same UTF-8 that the run request names.
  bool ChooseFileCharset(TStream *, TManagerDatabase *, TCharsetType &charset) override {
    charset = ctUtf8;
    return true;
  }
  void DatabaseDropped(TMetaDatabase *) override {}
  // Receives the thread's notices, since ScriptEventReceiver returns this object. The type check
  // comes first because it is what makes the cast below valid; other events go to QObject. The
  // first non-empty error message is kept and later ones are ignored. An error alone does not end
  // the loop, only snRunEnd does.
  bool event(QEvent *e) override {
    if (e->type() != TScriptThreadEvent::EventType())
      return QObject::event(e);
    auto *notice = static_cast<TScriptThreadEvent *>(e);
    if (auto *d = dynamic_cast<TBatchErrorData *>(notice->Data()); d && error.isEmpty())
      error = d->ErrorMsg;
    if (notice->Code() == snRunEnd)
      loop.quit();
    return true;
  }
};

void BM_ScriptRunnerRunsDump(benchmark::State &state) {
  if (!scriptDump().error.isEmpty()) {
    state.SkipWithError(scriptDump().error.toUtf8().constData());
    return;
  }
  int n = 200;
  for (auto _ : state) {
    state.PauseTiming();
    const QByteArray db = freshDatabase(++n);
    state.ResumeTiming();
    RunOwner owner;
    {
      TMetaRepository repository(nullptr, CollectionItemClassOf<TMyDatabase>());
      TManagerDatabase *database = repository.RegisterDatabase();
      database->SetAlias(QString::fromUtf8(db));
      database->SetName(QString::fromUtf8(db));
      database->SetHost(QString::fromUtf8(gServer.host));
      database->SetPort(QString::number(gServer.port));
      database->SetLogin(QString::fromUtf8(gServer.user));
      database->SetPassword(QString::fromUtf8(gServer.password));
      database->SetLoginPrompt(false);
      TMyCompileSequence statements;
      TMyBatchThread thread(&owner, &statements);
      thread.SetDatabase(database);
      TScriptRunRequest request;
      request.FromFile = true;
      request.FileName = scriptDump().path;
      request.FileCharset = ctUtf8;
      thread.SetRequest(request);
      gScript.baseKb = statusKb("VmRSS:");
      resetPeak();
      QElapsedTimer timer;
      timer.start();
      thread.start();
      // Blocks here while event() handles the notices, until snRunEnd quits the loop. The wait()
      // after it lets the thread finish before the clock is read and before the request,
      // statements and repository of this block go away.
      owner.loop.exec();
      thread.wait();
      gScript.wall = double(timer.nsecsElapsed()) / 1e9;
      gScript.peakKb = statusKb("VmHWM:");
    }
    state.PauseTiming();
    dropDatabase(db);
    state.ResumeTiming();
    if (!owner.error.isEmpty()) {
      state.SkipWithError(owner.error.left(300).toUtf8().constData());
      return;
    }
  }
  state.counters["peak_MB"] = double(gScript.peakKb) / 1024;
  state.counters["growth_MB"] = double(gScript.peakKb - gScript.baseKb) / 1024;
}
BENCHMARK(BM_ScriptRunnerRunsDump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The client is a separate process, so its time and peak memory come from runClient and not from
// statusKb; baseKb stays 0 and no growth is reported. The wall time includes starting the program
// and connecting.
void BM_ClientRunsDump(benchmark::State &state) {
  const QString client = clientTool("mariadb", "mysql");
  if (!scriptDump().error.isEmpty() || client.isEmpty()) {
    state.SkipWithError("no dump or no mariadb client");
    return;
  }
  int n = 100;
  for (auto _ : state) {
    state.PauseTiming();
    const QByteArray db = freshDatabase(++n);
    state.ResumeTiming();
    const ClientRun r = runClient(client, {QString::fromUtf8(db)}, scriptDump().path, QString());
    state.PauseTiming();
    dropDatabase(db);
    state.ResumeTiming();
    if (!r.ok) {
      state.SkipWithError("the mariadb client failed");
      return;
    }
    // Reached only after a successful run, so a failed client leaves wall at 0 and main ends with
    // 1.
    gClient.wall = r.wallSeconds;
    gClient.peakKb = r.maxRssKb;
  }
  state.counters["peak_MB"] = double(gClient.peakKb) / 1024;
}
BENCHMARK(BM_ClientRunsDump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  // Comes before the benchmarks because they take host, port and login from gServer.
  if (!readServer())
    return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Also guards the divisions by gClient.wall below. A benchmark filter that leaves out the batch
  // executor or the client therefore ends with 1 and prints no summary.
  if (!scriptDump().error.isEmpty() || gOurs.wall <= 0 || gClient.wall <= 0)
    return 1;
  // The ratio is the executor's time over the client's: 22 s against 20 s prints 1.10, and lower
  // is better.
  std::printf("dump %.1f MB: batch executor %.2f s, peak %.0f MB (%.0f MB above its start); "
              "client %.2f s, peak %.0f MB; wall ratio %.2f (goal 1.1)\n",
              double(scriptDump().bytes) / (1 << 20), gOurs.wall, double(gOurs.peakKb) / 1024,
              double(gOurs.peakKb - gOurs.baseKb) / 1024, gClient.wall,
              double(gClient.peakKb) / 1024, gOurs.wall / gClient.wall);
  std::printf("script runner %.2f s, peak %.0f MB (%.0f MB above its start); wall ratio to the "
              "client %.2f\n",
              gScript.wall, double(gScript.peakKb) / 1024,
              double(gScript.peakKb - gScript.baseKb) / 1024, gScript.wall / gClient.wall);
  return 0;
}
