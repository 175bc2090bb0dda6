// The MySQL statement parser over a real dump (see bench/ScriptDump.h; set
// TESSALY_BENCH_DUMP_MB=200 for the 200 MB figure): cut and classified
// through its sliding window, read from the UTF-8 file as a file run does,
// and from the UTF-16 text as the script window hands it over. Every
// statement's text is read once, as the executor does.

#include "metadata/MySQLParser.h"

#include "bench/ScriptDump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace bench;

double gFileRate = 0, gTextRate = 0;

double Parse(benchmark::State &state, const std::function<std::unique_ptr<TStream>()> &open,
             TCharsetType charset) {
  qint64 statements = 0, characters = 0;
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) {
    std::unique_ptr<TStream> stream = open();
    TMyParser parser;
    parser.OnStatementParsed = [&](TBaseParser *, TBaseStatement *st, bool &) {
      ++statements;
      characters += st->GetSqlStatement().size();
    };
    parser.ParseSql(stream.get(), charset);
  }
  const double bytes = double(scriptDump().bytes) * double(state.iterations());
  state.SetBytesProcessed(qint64(bytes));
  state.counters["statements"] = double(statements) / double(state.iterations());
  benchmark::DoNotOptimize(characters);
  return bytes / (1 << 20) / (double(timer.nsecsElapsed()) / 1e9);
}

void BM_MyParserFromFile(benchmark::State &state) {
  if (!scriptDump().error.isEmpty()) {
    state.SkipWithError(scriptDump().error.toUtf8().constData());
    return;
  }
  gFileRate = Parse(
      state,
      [] {
        return std::make_unique<TFileStream>(scriptDump().path, fmOpenRead | fmShareDenyWrite);
      },
      ctUtf8);
}
BENCHMARK(BM_MyParserFromFile)->Unit(benchmark::kMillisecond);

void BM_MyParserFromText(benchmark::State &state) {
  if (!scriptDump().error.isEmpty()) {
    state.SkipWithError(scriptDump().error.toUtf8().constData());
    return;
  }
  const QString &text = scriptDumpText();
  gTextRate = Parse(
      state,
      [&] {
        auto stream = std::make_unique<TMemoryStream>();
        stream->Write(text.constData(), text.size() * 2);
        stream->SetPosition(0);
        return stream;
      },
      ctUnicode);
}
BENCHMARK(BM_MyParserFromText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!scriptDump().error.isEmpty())
    return 1;
  std::printf("dump %.1f MB: TMyParser parses %.0f MB/s from the UTF-8 file, %.0f MB/s from "
              "the UTF-16 text\n",
              double(scriptDump().bytes) / (1 << 20), gFileRate, gTextRate);
  return 0;
}
