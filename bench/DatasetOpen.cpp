// Opening a large table through the MySQL dataset and reading every field
// of every row, beside the bare client-library loops over the same table
// (mysql_store_result or mysql_use_result, then mysql_fetch_row); the
// ratios printed at the end are the cost of the dataset layer in time and
// in peak memory. Each case runs once per repetition, so that its peak
// memory is its own.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them) and TESSALY_BENCH_ROWS rows (default 1000000; 1000 for
// the smoke run of TESSALY_BENCH_SMOKE).

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <mysql.h>

#include <memory>
#include <vector>

namespace {

using namespace bench;

// Every field of every row read as the grid shows it (its text, written
// into one buffer that is used again for every value), or with
// asKept as an export reads it: as the record keeps it (no text made for a
// number, a date or a text), the field's text only where the dataset has no
// such read for the column. The second shows what moving through the rows
// costs, the first that and what the grid's texts add. With allAtOpening the
// opening makes every record at once (the grid's "query all records"),
// straight from the client library; otherwise records are made as the
// reader moves, from the direct query's store.
long DatasetOnce(Session &session, TZMySqlOptions options, bool allAtOpening, bool asKept) {
  auto query = std::make_unique<TZMySqlQuery>();
  query->SetDatabase(&session.database);
  query->SetTransaction(&session.transact);
  query->SetExtraOptions(options);
  if (allAtOpening)
    query->SetOptions(query->Options() | ZOpt(doQueryAllRecords));
  query->SetSql(QStringLiteral("SELECT * FROM t"));
  query->Open();
  const int columns = query->FieldCount();
  std::vector<TField *> fields;
  std::vector<int> routes;
  for (int i = 0; i < columns; ++i) {
    fields.push_back(query->Fields()->Fields(i));
    routes.push_back(asKept ? query->FieldValueRoute(fields.back()) : -1);
  }
  size_t chars = 0;
  long rows = 0;
  TFieldValueView value;
  QString text;
  for (; !query->Eof(); query->Next()) {
    for (int i = 0; i < columns; ++i) {
      if (routes[i] >= 0 && query->ReadFieldValue(fields[i], routes[i], value)) {
        chars += value.Kind == TFieldValueView::fvUtf8 ? size_t(value.Utf8.size()) : 1;
      } else {
        text.resize(0);
        fields[i]->AppendText(text);
        chars += size_t(text.size());
      }
    }
    ++rows;
  }
  query->Close();
  query.reset();
  benchmark::DoNotOptimize(chars);
  return rows;
}

void Dataset(benchmark::State &state, TZMySqlOptions options, const char *name,
             bool allAtOpening = false, bool asKept = false) {
  Session session;
  for (auto _ : state) {
    Measure measure;
    const long rows = DatasetOnce(session, options, allAtOpening, asKept);
    state.counters["rows"] = static_cast<double>(rows);
    measure.Done(state, name);
  }
}

// The C API loop and the dataset (grid texts) one after the other in each
// run, in store and in use mode, so that a machine whose speed comes and
// goes (a shared one) weighs on both alike.
void TakingTurns(benchmark::State &state) {
  Session session;
  MYSQL *m = connectRaw(gServer.database);
  for (auto _ : state) {
    for (const bool store : {true, false}) {
      MeasureRawRead(state, m, store,
                     store ? "C API store, taking turns" : "C API use, taking turns");
      Measure measure;
      const long rows = DatasetOnce(session, store ? MyOpt(moStoreResult) : 0, false, false);
      state.counters["rows"] = static_cast<double>(rows);
      measure.Done(state, store ? "dataset store, taking turns" : "dataset use, taking turns");
    }
  }
  mysql_close(m);
}

// The same with the dates shown in a format of padded numbers (the
// locale of the machine may write names or unpadded days).
void DatasetIsoDates(benchmark::State &state) {
  const TFormatSettings saved = FormatSettings;
  ChangeFormatSettings()->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
  ChangeFormatSettings()->DateSeparator = u'-';
  ChangeFormatSettings()->TimeSeparator = u':';
  Dataset(state, MyOpt(moStoreResult), "dataset store, ISO dates");
  *ChangeFormatSettings() = saved;
}

} // namespace

BENCHMARK_CAPTURE(BareClientLoop, store, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Dataset, store, MyOpt(moStoreResult), "dataset store")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Dataset, store_all_at_opening, MyOpt(moStoreResult),
                  "dataset store, all at opening", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Dataset, store_as_kept, MyOpt(moStoreResult), "dataset store, values as kept",
                  false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(DatasetIsoDates)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BareClientLoop, use, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Dataset, use, 0, "dataset use")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Dataset, use_without_cache, MyOpt(moDontCacheRecords),
                  "dataset use without cache")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Dataset, use_as_kept, 0, "dataset use, values as kept", false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(TakingTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  return RunOverTable(argc, argv,
                      {{"dataset store", "C API store"},
                       {"dataset store, all at opening", "C API store"},
                       {"dataset store, values as kept", "C API store"},
                       {"dataset store, ISO dates", "C API store"},
                       {"dataset use", "C API use"},
                       {"dataset use, values as kept", "C API use"},
                       {"dataset use without cache", "C API use"},
                       {"dataset store, taking turns", "C API store, taking turns"},
                       {"dataset use, taking turns", "C API use, taking turns"}});
}
