// Parsing a large SELECT into the query builder's model, and the full round
// trip (parse and write the text again), for generated statements of 10,
// 100 and 500 lines: 20 joins, nested sub-queries and long IN lists. Beside
// them the SQL tokenizer of sqllang over the same text (the floor: reading
// the tokens once) and the sandbox server's own parser (a server-side
// prepare of the statement). Throughput is reported per byte of text, so
// time that grows linearly with the text shows as an even rate.

#include "querybuilder/core/QBMySQLParser.h"
#include "querybuilder/core/QBPageList.h"
#include "sqllang/uTokenizer.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace bench;

constexpr int kJoins = 20;

// A statement of about Lines lines over the tables t0 .. t20 (id, pid, v).
QString Statement(int Lines) {
  QStringList lines;
  const int rest = std::max(4, Lines - (Lines >= 40 ? kJoins + 6 : 7));
  const int columns = rest / 2;
  const int inLines = rest - columns;
  lines << QStringLiteral("SELECT");
  for (int c = 0; c < columns; ++c)
    lines << QStringLiteral("  t%1.v AS c%2,").arg(c % (kJoins + 1)).arg(c);
  lines << QStringLiteral("  (SELECT MAX(s.v) FROM t1 s WHERE s.pid = t0.id) AS m");
  lines << QStringLiteral("FROM t0");
  QString joins;
  for (int j = 1; j <= kJoins; ++j) {
    const QString join = QStringLiteral("  LEFT JOIN t%1 ON t%1.pid = t%2.id").arg(j).arg(j - 1);
    if (Lines >= 40)
      lines << join;
    else
      joins += join;
  }
  if (!joins.isEmpty())
    lines << joins;
  lines << QStringLiteral("WHERE t0.id IN (SELECT x.pid FROM t2 x WHERE x.v IN (SELECT y.v FROM "
                          "t3 y WHERE y.id > 0))");
  QString in = QStringLiteral("  AND t1.v NOT IN (0");
  for (int l = 0; l < inLines; ++l) {
    for (int i = 1; i <= 20; ++i)
      in += QStringLiteral(", %1").arg(l * 20 + i);
    lines << in;
    in.clear();
  }
  lines.back() += QLatin1Char(')');
  lines << QStringLiteral("ORDER BY t0.id DESC");
  return lines.join(QLatin1Char('\n'));
}

TQBParserFactory MySQLPages() {
  return [](TQBQueryPage *Page) { return MakeQBParser<TQBMySelectParser>(Page); };
}

void BM_QBParse(benchmark::State &state) {
  const QString text = Statement(int(state.range(0)));
  TQBPageList pages(MySQLPages());
  for (auto _ : state) {
    pages.SetSQL(text);
    if (!pages.Success()) {
      state.SkipWithError("the statement did not parse");
      return;
    }
  }
  state.SetBytesProcessed(qint64(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_QBParse)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_QBRoundTrip(benchmark::State &state) {
  const QString text = Statement(int(state.range(0)));
  TQBPageList pages(MySQLPages());
  qint64 written = 0;
  for (auto _ : state) {
    pages.SetSQL(text);
    written += pages.SQL().size();
  }
  benchmark::DoNotOptimize(written);
  state.SetBytesProcessed(qint64(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_QBRoundTrip)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_SqlTokenizer(benchmark::State &state) {
  const QString text = Statement(int(state.range(0)));
  qint64 tokens = 0;
  for (auto _ : state) {
    TMySQLTokenizer tokenizer(toSkipComments);
    tokenizer.SetText(text);
    for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken())
      ++tokens;
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(qint64(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_SqlTokenizer)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

MYSQL *gConn = nullptr;

void BM_ServerPrepare(benchmark::State &state) {
  const QByteArray text = Statement(int(state.range(0))).toUtf8();
  for (auto _ : state) {
    MYSQL_STMT *stmt = mysql_stmt_init(gConn);
    if (mysql_stmt_prepare(stmt, text.constData(), text.size()) != 0) {
      state.SkipWithError(mysql_stmt_error(stmt));
      mysql_stmt_close(stmt);
      return;
    }
    mysql_stmt_close(stmt);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}
BENCHMARK(BM_ServerPrepare)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  prepareTable(false);
  gConn = connectRaw(gServer.database);
  for (int t = 0; t <= kJoins; ++t)
    run(gConn, "CREATE TABLE t" + QByteArray::number(t) + " (id INT PRIMARY KEY, pid INT, v INT)");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  mysql_close(gConn);
  dropTable();
  return 0;
}
