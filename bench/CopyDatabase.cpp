// Copying a database on the sandbox server into a new one: a table of
// TESSALY_BENCH_ROWS rows (10^6 by default; 1000 for the smoke run of
// TESSALY_BENCH_SMOKE) and 100 small tables (5 in the smoke run). Ours is the
// copy thread's pipeline: the extractor's output, group by group (a
// definition, a block of rows), run on the target's session by the script
// executor, the blocks of the copy wizard's default size. Beside it the
// server's own tools, "mariadb-dump SOURCE | mariadb TARGET". Prints the
// time and peak memory of each and their ratio.

#include "compare/MySqlExtractMetaData.h"
#include "compare/MySqlScript.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/Streams.h"

#include "bench/BenchDatabase.h"
#include "bench/ScriptDump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>

#include <sys/resource.h>

namespace {

using namespace bench;

// Lowered by main for the smoke run. That has to happen before PrepareSource, which creates this
// many tables.
long gSmallTables = 100;
QByteArray gSource;

// Builds on gSource, so it is of use only after PrepareSource has set it: bench_copy_4242 gives
// bench_copy_4242_ours.
QByteArray CopyName(const char *who) {
  return gSource + "_" + who;
}

void PrepareSource() {
  gSource = "bench_copy_" + QByteArray::number(QCoreApplication::applicationPid());
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gSource + "`");
  run(m, "CREATE DATABASE `" + gSource + "` CHARACTER SET utf8mb4");
  run(m, "USE `" + gSource + "`");
  // The table has a number, text, decimal, date-time and nullable column, so the copy has to write
  // each of these kinds as a literal.
  run(m, "CREATE TABLE big (id INT PRIMARY KEY, c VARCHAR(40), m DECIMAL(12,2), d DATETIME, "
         "note TEXT) ENGINE=InnoDB");
  // The seq_1_to_N tables come from MariaDB's SEQUENCE engine, so the rows are made on the server.
  // The apostrophe in c forces escaping in the copied script. In note, row 3 is NULL, row 40 an
  // empty string and row 41 a single x, so NULL and empty text both occur.
  run(m, "INSERT INTO big SELECT seq, CONCAT('row ', seq, ' it''s'), seq / 7, "
         "'2024-01-01 00:00:00' + INTERVAL seq SECOND, IF(seq % 3 = 0, NULL, REPEAT('x', seq % "
         "40)) FROM seq_1_to_" +
             QByteArray::number(qlonglong(gServer.rows)));
  for (long i = 0; i < gSmallTables; ++i) {
    const QByteArray n = QByteArray::number(qlonglong(i));
    run(m,
        "CREATE TABLE s" + n + " (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(20), KEY kv (v))");
    run(m, "INSERT INTO s" + n + " (v) SELECT CONCAT('v', seq) FROM seq_1_to_20");
  }
  mysql_close(m);
}

// IF EXISTS lets this work when a benchmark was filtered out or skipped and its target was never
// created.
void DropAll() {
  MYSQL *m = connectRaw(QByteArray());
  for (const QByteArray &db : {gSource, CopyName("ours"), CopyName("peer")})
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
  mysql_close(m);
}

void FreshTarget(const QByteArray &name) {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + name + "`");
  run(m, "CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4");
  mysql_close(m);
}

// Refreshes the collection first, since the names are read from its loaded items.
QStringList AllNames(TMetaItemsCollection *collection) {
  collection->RefreshIfNeed();
  QStringList names;
  for (int i = 0; i < collection->Count(); ++i)
    names << static_cast<TMetaNamedItem *>(collection->Items(i))->Name();
  return names;
}

void BM_CopyPipelineCopiesTheDatabase(benchmark::State &state) {
  for (auto _ : state) {
    // Done before Measure is created, so dropping and creating the target stays out of the
    // pipeline's own figure.
    FreshTarget(CopyName("ours"));
    Measure measure;
    QString error;
    try {
      TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
      auto *source = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
      auto *target = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
      PointAt(source, gSource);
      PointAt(target, CopyName("ours"));
      source->Connect();
      target->Connect();
      TMySqlScript script;
      script.SetDatabase(target);
      // Keeps the first message only, as later errors are often just results of it. It is looked
      // at after the copy, once both sessions are closed.
      script.OnError = [&error](TBaseStatement *, const TScriptError &e) {
        if (error.isEmpty())
          error = e.Message;
      };
      TMemoryStream stream;
      // Runs what the extractor has written so far and empties the stream, so memory holds one
      // group at a time and not the whole dump. The position goes back to 0 because writing left
      // it at the end; without Clear the next call would run the same statements again.
      auto runStream = [&] {
        if (stream.Size() == 0)
          return;
        stream.SetPosition(0);
        script.ExecuteScript(&stream, ctUtf8);
        stream.Clear();
      };
      TMyMetaData md;
      md.SetManagerDatabase(source);
      const QStringList tables = AllNames(source->Tables());
      md.SetTableList(tables);
      md.RefreshNames = false;
      // The table list covers the definitions; the rows need the names in DataTables as well.
      for (const QString &t : tables)
        md.DataTables()->Add(t);
      md.DisableForeignChecks = true;
      md.RecordBlockSizeType = merbtRecordCount;
      // A million rows make 2000 blocks of 500.
      md.SetRecordBlockSize(500);
      md.SetCommitBlock(true);
      // The target's session already stands in its own database. Statements that create, drop or
      // select a database would carry the source's name and lead the script away from the copy.
      md.GenerateUse = md.GenerateCreate = md.GenerateDropDatabase = false;
      md.GenerateSetNames = false;
      md.SetInsertComments(false);
      md.SetOutputCharset(ctUtf8);
      md.SetUseExistStream(true);
      md.BlockSizeCharset = ctUtf8;
      md.OnExtractMetadataFinish = [&](TAbstractMetaData *, QObject *) { runStream(); };
      // Flushes the definitions before the first rows, so the table exists when its inserts run.
      md.OnExtractDataStart = [&](TAbstractMetaData *, const QString &) { runStream(); };
      md.OnDataBlock = [&](TAbstractMetaData *, const QString &, bool &, int) { runStream(); };
      md.OnExtractDataFinish = [&](TAbstractMetaData *, const QString &) { runStream(); };
      md.Extract(&stream);
      // Picks up whatever was written after the last callback; with nothing left it returns at
      // once.
      runStream();
      source->Disconnect();
      target->Disconnect();
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      return;
    }
    if (!error.isEmpty()) {
      state.SkipWithError(error.toUtf8().constData());
      return;
    }
    measure.Done(state, "copy pipeline");
  }
  // Each small table has 20 rows, so the default run counts 1000000 + 20 * 100 = 1002000. The sum
  // is not multiplied by the iterations, which holds because the benchmark is fixed at one.
  state.counters["rows_per_s"] =
      benchmark::Counter(double(gServer.rows + 20 * gSmallTables), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyPipelineCopiesTheDatabase)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_DumpPipedIntoTheClient(benchmark::State &state) {
  const QString dump = clientTool("mariadb-dump", "mysqldump");
  const QString client = clientTool("mariadb", "mysql");
  if (dump.isEmpty() || client.isEmpty()) {
    state.SkipWithError("no dump tool or client");
    return;
  }
  for (auto _ : state) {
    FreshTarget(CopyName("peer"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client tools read the password from this variable, which keeps it out of the argument
    // list.
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
    const QStringList login{QStringLiteral("-h"), QString::fromUtf8(gServer.host),
                            QStringLiteral("-P"), QString::number(gServer.port),
                            QStringLiteral("-u"), QString::fromUtf8(gServer.user)};
    QProcess from, into;
    from.setProcessEnvironment(env);
    into.setProcessEnvironment(env);
    // Joins the two processes with a pipe and has to be set before either starts.
    from.setStandardOutputProcess(&into);
    into.setStandardOutputFile(QProcess::nullDevice());
    Measure measure;
    into.start(client, login + QStringList{QString::fromUtf8(CopyName("peer"))});
    from.start(dump, login + QStringList{QString::fromUtf8(gSource)});
    // Up to an hour for each. The dump is awaited first, because the client ends only when its
    // input closes. The exit codes are read last, once both have finished.
    const bool ok = from.waitForFinished(3600000) && into.waitForFinished(3600000) &&
                    from.exitCode() == 0 && into.exitCode() == 0;
    if (!ok) {
      state.SkipWithError("mariadb-dump | mariadb failed");
      return;
    }
    measure.Done(state, "mariadb-dump | mariadb");
    rusage usage{};
    // Counts only children that have ended and been waited for, so it comes after both waits.
    // ru_maxrss is the peak of the largest child, not the sum of the two; Linux gives it in
    // kilobytes, so 20480 becomes 20 MB.
    getrusage(RUSAGE_CHILDREN, &usage);
    const double mb = double(usage.ru_maxrss) / 1024.0;
    state.counters["client_peak_rss_mb"] = mb;
    // the tools' memory, not this process's
    Measure::RecordChildRun("mariadb-dump | mariadb", mb);
  }
}
BENCHMARK(BM_DumpPipedIntoTheClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

// Both benchmarks need the server, so without one the program ends with 1 before creating
// anything. The ratio can be printed after DropAll because it comes from recorded figures, not
// from the databases. The exit code is 0 only if the pipeline recorded a figure: a failed copy
// returns before Done and gives 1, as does a filter that leaves the pipeline out.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gSmallTables = 5;
  PrepareSource();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DropAll();
  printRatio("copy pipeline", "mariadb-dump | mariadb");
  return Measure::Figures().count("copy pipeline") ? 0 : 1;
}
