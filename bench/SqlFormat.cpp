// Format SQL over a script of long queries: the formatter without a right
// border, with the editor's right margin (lines broken at AND, OR, commas and
// joins) and with tab indents, each beside the tokenizer alone over the same
// text (the reference: formatting tokenizes the text twice, once to lay it out
// and once to check that the layout kept its tokens). Reported as MB/s of the
// script's UTF-16 text and as the ratio to the tokenizer.

#include "sqllang/SQLFormat.h"
#include "sqllang/uTokenizer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QStringList>

namespace {

const QString &script() {
  static const QString text = [] {
    const QStringList queries = {
        QStringLiteral(
            "SELECT c.customer_id, c.first_name, c.last_name, a.address, ci.city, "
            "SUM(p.amount) AS total_paid FROM customer c JOIN address a ON a.address_id = "
            "c.address_id AND a.last_update > '2006-01-01' LEFT JOIN payment p ON p.customer_id "
            "= c.customer_id AND p.payment_date BETWEEN '2005-05-01' AND '2005-06-01' WHERE "
            "c.active = 1 AND (c.store_id = 1 OR c.store_id = 2 OR c.email LIKE '%@x.org') AND "
            "ci.country_id IN (20, 103, 60, 15, 6, 22, 44, 50, 80, 97) GROUP BY c.customer_id "
            "HAVING SUM(p.amount) > 100 AND COUNT(p.payment_id) >= 10 ORDER BY total_paid DESC "
            "LIMIT 10;"),
        QStringLiteral("UPDATE film SET rental_rate = rental_rate * 1.1, last_update = NOW() "
                       "WHERE film_id IN (SELECT film_id FROM inventory WHERE store_id = 1 AND "
                       "last_update < '2006-02-15') AND rating IN ('G', 'PG', 'PG-13');"),
        QStringLiteral("SELECT CASE WHEN status = 'active' AND balance > 1000 THEN 'gold' WHEN "
                       "status = 'active' OR balance > 0 THEN 'silver' ELSE 'none' END AS tier, "
                       "COALESCE(NULLIF(TRIM(first_name), ''), NULLIF(TRIM(nickname), ''), "
                       "'unknown') AS name FROM accounts WHERE NOT (closed = 1 OR blocked = 1);"),
    };
    const int copies = qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 10 : 3000;
    QString all;
    for (int i = 0; i < copies; ++i)
      all += queries.at(i % queries.size()) + QLatin1Char('\n');
    return all;
  }();
  return text;
}

double gReference = 0; // MB/s of the tokenizer

double megabytesPerSecond(benchmark::State &state, qint64 nanoseconds) {
  const double bytes = double(script().size()) * 2 * double(state.iterations());
  state.SetBytesProcessed(qint64(bytes));
  return bytes / (1 << 20) / (double(nanoseconds) / 1e9);
}

void BM_Tokenizer(benchmark::State &state) {
  QElapsedTimer timer;
  timer.start();
  qint64 tokens = 0;
  for (auto _ : state) {
    TMySQLTokenizer tokenizer(TTokenizerOptions(toDelimiterCommands) | toVersionCommentAsComment);
    tokenizer.SetText(script());
    for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken())
      ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  gReference = megabytesPerSecond(state, timer.nsecsElapsed());
}
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);

// range(0): the right border (0: none); range(1): indents written with tabs.
void BM_Format(benchmark::State &state) {
  TSQLFormat formatter;
  formatter.SetOptionInLine(TInLineOptions(ilSelect) | ilWhere | ilFrom);
  formatter.SetRightBorder(int(state.range(0)));
  formatter.SetUseTabs(state.range(1) != 0);
  formatter.SetText(script());
  QElapsedTimer timer;
  timer.start();
  qsizetype size = 0;
  for (auto _ : state) {
    size += formatter.GetFormattedText().size();
    benchmark::DoNotOptimize(size);
  }
  const double rate = megabytesPerSecond(state, timer.nsecsElapsed());
  state.counters["MB_per_s"] = rate;
  if (gReference > 0)
    state.counters["ratio_to_tokenizer"] = rate / gReference;
  if (formatter.LayoutRefused())
    state.SkipWithError("the layout changed the tokens");
}
BENCHMARK(BM_Format)->Args({0, 0})->Args({80, 0})->Args({80, 1})->Args({40, 0})->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
