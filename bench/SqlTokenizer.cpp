// Tokenizing a dump: the MySQL tokenizer and the script parser's lexer over
// the text of a real dump (see bench/ScriptDump.h: mariadb-dump of a
// generated schema on the sandbox server, 125 MB by default). Throughput is
// reported per byte of the dump's UTF-8 text; the goal is 200 MB/s each.

#include "sqllang/MyLexer.h"
#include "sqllang/uTokenizer.h"

#include "bench/ScriptDump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace bench;

double gRate[2] = {0, 0}; // MB/s of the last run of each

bool haveDump(benchmark::State &state) {
  if (!scriptDump().error.isEmpty()) {
    state.SkipWithError(scriptDump().error.toUtf8().constData());
    return false;
  }
  return !scriptDumpText().isEmpty();
}

void report(benchmark::State &state, int which, qint64 tokens, qint64 nanoseconds) {
  const double bytes = double(scriptDump().bytes) * double(state.iterations());
  state.SetBytesProcessed(qint64(bytes));
  state.counters["tokens"] = double(tokens) / double(state.iterations());
  gRate[which] = bytes / (1 << 20) / (double(nanoseconds) / 1e9);
}

void BM_MySQLTokenizer(benchmark::State &state) {
  if (!haveDump(state))
    return;
  const QString &text = scriptDumpText();
  qint64 tokens = 0;
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) {
    TMySQLTokenizer tokenizer(toSkipComments);
    tokenizer.SetText(text);
    for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken())
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  report(state, 0, tokens, timer.nsecsElapsed());
}
BENCHMARK(BM_MySQLTokenizer)->Unit(benchmark::kMillisecond);

void BM_MyLexer(benchmark::State &state) {
  if (!haveDump(state))
    return;
  const QString &text = scriptDumpText();
  qint64 tokens = 0;
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) {
    TMyLexer lexer;
    lexer.Start(text);
    while (lexer.Get() != LEX_EOF)
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  report(state, 1, tokens, timer.nsecsElapsed());
}
BENCHMARK(BM_MyLexer)->Unit(benchmark::kMillisecond);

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
  std::printf("dump %.1f MB: TMySQLTokenizer %.0f MB/s, TMyLexer %.0f MB/s (goal 200 MB/s)\n",
              double(scriptDump().bytes) / (1 << 20), gRate[0], gRate[1]);
  return 0;
}
