// The SQL editor's single-query store (a tab left or a run started) among 50
// stored queries of 512 K characters each, beside one plain write of that
// text into the registry store: what the locks, the check of the stored text
// and the name entries add to the write itself.

#include "foundation/storage/VersionRegUtils.h"
#include "metadata/MySQLMeta.h"
#include "platform/registry/Registry.h"
#include "sqlwindows/EditorQuery.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Both sizes are read when a benchmark runs, not when it is registered, so main can still lower
// them to 5 and 4096 for a smoke run.
int gQueries = 50;
int gLength = 512 * 1024;

// Repeats one short line and cuts the result to exactly gLength characters, so the last line may
// be partial. A new version gives a different text of the same length.
QString Text(int n, int version) {
  const QString line =
      QStringLiteral("SELECT %1, %2 FROM some_table WHERE id = 1;\n").arg(n).arg(version);
  QString text;
  text.reserve(gLength + line.size());
  while (text.size() < gLength)
    text += line;
  text.truncate(gLength);
  return text;
}

// The members depend on their order: db comes from repository, and queries, which works on db, is
// declared last so that it is destroyed first.
struct Store {
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TManagerDatabase *db = repository.RegisterDatabase();
  std::unique_ptr<TEditorQueries> queries;

  Store() {
    db->SetAlias(QStringLiteral("bench"));
    TEditorQueries seed(db, false);
    for (int i = 0; i < gQueries; ++i)
      seed.Add(Text(i, 0));
    seed.Store(true);
    // A second list is filled from what the seed stored, so the benchmark starts from restored
    // queries.
    queries = std::make_unique<TEditorQueries>(db, false);
    queries->Restore();
  }
};

void SingleQueryStore(benchmark::State &state) {
  Store store;
  int version = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The version starts at 1 here, so even the first text differs from the seeded version 0.
    store.queries->Items(gQueries / 2)->SetSQL(Text(gQueries / 2, ++version));
    state.ResumeTiming();
    store.queries->StoreQuery(gQueries / 2);
  }
  if (store.queries->Items(gQueries / 2)->Modified())
    state.SkipWithError("the query was not stored");
  // A QChar takes two bytes, so 524288 characters count as 1 MiB per iteration.
  state.SetBytesProcessed(state.iterations() * qint64(gLength) * 2);
}

void PlainRegistryWrite(benchmark::State &state) {
  Store store;
  const QString key = QLatin1Char('\\') + store.queries->StoreKey();
  int version = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString text = Text(gQueries / 2, ++version);
    state.ResumeTiming();
    // Creating the registry object and opening the key are timed along with the write.
    TRegistry reg;
    reg.OpenKey(key, true);
    WriteRegMultiSz(reg, store.queries->Items(gQueries / 2)->RegName(), text);
  }
  state.SetBytesProcessed(state.iterations() * qint64(gLength) * 2);
}

BENCHMARK(SingleQueryStore)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRegistryWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QTemporaryDir dir;
  qputenv("TESSALY_REGISTRY", dir.filePath(QStringLiteral("registry.sqlite")).toUtf8());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE")) {
    gQueries = 5;
    gLength = 4096;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
