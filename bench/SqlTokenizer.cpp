// Tokenizing a dump: the MySQL tokenizer over a generated script of CREATE
// TABLE and multi-row INSERT statements with strings, numbers, comments and
// version comments. 100 MB of text (TESSALY_BENCH_SQL_MB changes it; the
// smoke run uses 1 MB). Throughput is reported per byte of UTF-8 text.

#include "sqllang/MyLexer.h"
#include "sqllang/uTokenizer.h"

#include <benchmark/benchmark.h>

namespace {

qint64 DumpMegabytes() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1;
  bool ok = false;
  const qint64 mb = qEnvironmentVariable("TESSALY_BENCH_SQL_MB").toLongLong(&ok);
  return ok && mb > 0 ? mb : 100;
}

struct TDump {
  QString Text;
  qint64 Bytes = 0;
};

const TDump &Dump() {
  static const TDump dump = [] {
    const qint64 target = DumpMegabytes() << 20;
    QString text;
    text.reserve(target + 4096);
    text += QStringLiteral(
        "-- generated dump\n/*!40101 SET NAMES utf8mb4 */;\n"
        "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n");
    for (int table = 0; text.size() < target; ++table) {
      text += QStringLiteral(
                  "DROP TABLE IF EXISTS `orders_%1`;\n"
                  "CREATE TABLE `orders_%1` (\n  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
                  "  `customer` varchar(80) DEFAULT NULL COMMENT 'who, \\'quoted\\'',\n"
                  "  `amount` decimal(12,2) NOT NULL DEFAULT 0.00,\n  `created` datetime(6),\n"
                  "  PRIMARY KEY (`id`), KEY `k_customer` (`customer`)\n"
                  ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
                  "LOCK TABLES `orders_%1` WRITE;\n")
                  .arg(table);
      for (int block = 0; block < 20 && text.size() < target; ++block) {
        text += QStringLiteral("INSERT INTO `orders_%1` VALUES ").arg(table);
        for (int row = 0; row < 100; ++row) {
          const int id = block * 100 + row + 1;
          if (row > 0)
            text += QLatin1Char(',');
          text +=
              QStringLiteral(
                  "(%1,'Customer %1 \\\"Müller\\\" O''Brien',%2.%3,'2026-12-21 10:%4:00.123456')")
                  .arg(id)
                  .arg(id * 7 % 100000)
                  .arg(id % 100, 2, 10, QLatin1Char('0'))
                  .arg(id % 60, 2, 10, QLatin1Char('0'));
        }
        text += QStringLiteral(";\n");
      }
      text += QStringLiteral("UNLOCK TABLES; # table %1 done\n").arg(table);
    }
    return TDump{text, qint64(text.toUtf8().size())};
  }();
  return dump;
}

void BM_MySQLTokenizer(benchmark::State &state) {
  const TDump &dump = Dump();
  qint64 tokens = 0;
  for (auto _ : state) {
    TMySQLTokenizer tokenizer(toSkipComments);
    tokenizer.SetText(dump.Text);
    for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken())
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * dump.Bytes);
  state.counters["tokens"] = double(tokens) / double(state.iterations());
}
BENCHMARK(BM_MySQLTokenizer)->Unit(benchmark::kMillisecond);

void BM_MyLexer(benchmark::State &state) {
  const TDump &dump = Dump();
  qint64 tokens = 0;
  for (auto _ : state) {
    TMyLexer lexer;
    lexer.Start(dump.Text);
    while (lexer.Get() != LEX_EOF)
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * dump.Bytes);
}
BENCHMARK(BM_MyLexer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
