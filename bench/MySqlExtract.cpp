// Extracting the rows of one table of TESSALY_BENCH_ROWS rows (10^6 by
// default) as INSERT statements into a file: the extractor (pages read
// along the primary key in one snapshot on its own connection) beside the
// server's own dump tool writing the same table's rows. Prints rows per
// second and the peak memory of each and their ratios.

#include "compare/MySqlExtractMetaData.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"

#include "bench/ScriptDump.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using namespace bench;

QTemporaryDir &outDir() {
  static QTemporaryDir dir;
  return dir;
}

void BM_ExtractorWritesRows(benchmark::State &state) {
  for (auto _ : state) {
    TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
    auto *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
    db->SetName(QString::fromUtf8(gServer.database));
    db->SetHost(QString::fromUtf8(gServer.host));
    db->SetPort(QString::number(gServer.port));
    db->SetLogin(QString::fromUtf8(gServer.user));
    db->SetPassword(QString::fromUtf8(gServer.password));
    db->SetLoginPrompt(false);
    Measure measure;
    try {
      TMyMetaData extractor;
      extractor.SetManagerDatabase(db);
      extractor.DataTables()->Add(QStringLiteral("t"));
      extractor.SetOutputCharset(ctUtf8);
      TFileStream file(outDir().filePath(QStringLiteral("ours.sql")), fmCreate);
      extractor.Extract(&file);
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      return;
    }
    measure.Done(state, "extractor");
    db->Disconnect();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(double(gServer.rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExtractorWritesRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DumpToolWritesRows(benchmark::State &state) {
  const QString tool = clientTool("mariadb-dump", "mysqldump");
  if (tool.isEmpty()) {
    state.SkipWithError("no dump tool");
    return;
  }
  for (auto _ : state) {
    const ClientRun r =
        runClient(tool,
                  {QStringLiteral("--no-create-info"), QStringLiteral("--skip-triggers"),
                   QString::fromUtf8(gServer.database), QStringLiteral("t")},
                  QString(), outDir().filePath(QStringLiteral("peer.sql")));
    if (!r.ok) {
      state.SkipWithError("the dump tool failed");
      return;
    }
    Measure::Figures()["dump tool"] = {
        r.wallSeconds, double(r.maxRssKb) / 1024.0, {r.wallSeconds}, 0, {}};
    state.counters["peak_rss_mb"] = double(r.maxRssKb) / 1024.0;
    state.counters["rows_per_s"] = double(gServer.rows) / r.wallSeconds;
  }
}
BENCHMARK(BM_DumpToolWritesRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  if (const int failed = RunOverTable(argc, argv, {{"extractor", "dump tool"}}))
    return failed;
  return Measure::Figures().count("extractor") ? 0 : 1;
}
