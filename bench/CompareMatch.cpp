// The schema comparer's matching and property comparison over two offline
// databases of TESSALY_BENCH_ROWS tables each (default 10000; 50 for the
// smoke run of TESSALY_BENCH_SMOKE): the source holds t0..tN-1, the target
// the same names shifted by a tenth (so a tenth of each side is one-sided)
// with every other comment changed. Matching pairs the objects by name;
// comparing copies each differing comment onto the target, takes its pending
// script and restores it, and scripts the creates and drops; the assembly
// orders the statements without pairs (dependency path) and in item order.

#include "compare/engine/BaseDbComparer.h"
#include "compare/engine/MyCompareResStrs.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

long gRows = 10000;

// A table that writes one statement per pending change.
class TBenchTable : public TMetaItem {
public:
  explicit TBenchTable(TCollection *c = nullptr) : TMetaItem(c) {}

protected:
  void BuildScript(QStringList &statements) override {
    statements << (IsNew() ? QStringLiteral("CREATE TABLE %1 (id INT);").arg(Name())
                           : QStringLiteral("ALTER TABLE %1 COMMENT '%2';").arg(Name(), Comment()));
  }
  QString BuildDropSQL(const QString &name) override {
    return QStringLiteral("DROP TABLE %1;").arg(name);
  }
};

class TBenchItem : public TdbcCompareItem {
public:
  explicit TBenchItem(TCollection *c = nullptr) : TdbcCompareItem(c) {}
  bool IsSubCollectionsHolder() const override { return false; }
};

class TBenchRoot : public TdbcDatabaseItem {
public:
  TBenchRoot(TManagerDatabase *s, TManagerDatabase *t, TdbcCompareOptions *o,
             TMetaItemsCollection *sc, TMetaItemsCollection *tc)
      : TdbcDatabaseItem(s, t, o), FSource(sc), FTarget(tc) {}
  void CreateSubCollections() override {
    TdbcDatabaseItem::CreateSubCollections();
    SubCollections()->AddCollection(DbcItemClassOf<TBenchItem>(), otTableList, FSource, FTarget);
  }
  std::unique_ptr<TdbcDepsCalculator> CreateDepsCalculator() override {
    return std::make_unique<TdbcDepsCalculator>(this);
  }
  void DoSortDependenciesByPositions(TdbcDirection direction, const TdbcSortedItems &,
                                     TdbcDepsCalculator *calculator) override {
    const TdbcSortedItems *sorted =
        calculator->GetSortedItems(direction == dSource2Target ? hSource : hTarget);
    for (int i = 0; i < sorted->Count(); ++i)
      for (TdbcScriptType type : {soDrop, soCreate, soAlter})
        EmitItemScripts(type, sorted->Get(i), direction);
  }

private:
  TMetaItemsCollection *FSource, *FTarget;
};

struct TSide {
  TManagerDatabase db;
  TMetaItemsCollection *tables;
  TSide(long first, long count, bool changeComments) {
    tables = new TMetaItemsCollection(&db, CollectionItemClassOf<TBenchTable>());
    db.AddCollection(tables);
    db.SetWorkOffline(true);
    for (long i = first; i < first + count; ++i) {
      auto *t = qobject_cast<TMetaItem *>(tables->TCollection::Add());
      TMetaLoadingScope loading(t);
      t->SetName(QStringLiteral("t%1").arg(i));
      t->SetComment(changeComments && i % 2 ? QStringLiteral("changed") : QStringLiteral("table"));
    }
  }
};

struct TBenchPair {
  TSide source{0, gRows, false};
  TSide target{gRows / 10, gRows, true};
  TdbcCompareOptions options;
  std::unique_ptr<TBenchRoot> root;
  TBenchPair() {
    options.AddItems(otTableList, {piComment});
    options.Init();
    root = TdbcDatabaseItem::Make<TBenchRoot>(&source.db, &target.db, &options, source.tables,
                                              target.tables);
  }
  TdbcCompareItemsCollection *Tables() const { return root->SubCollections()->GetItem(0); }
};

void MatchItems(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBenchPair pair;
    state.ResumeTiming();
    pair.Tables()->MatchItems();
    benchmark::DoNotOptimize(pair.Tables()->Count());
  }
  state.SetItemsProcessed(state.iterations() * gRows * 2);
}

void MatchAndCompare(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBenchPair pair;
    state.ResumeTiming();
    pair.Tables()->MatchItems();
    pair.Tables()->Compare(dSource2Target);
    if (pair.Tables()->DifferentCount() == 0)
      state.SkipWithError("nothing compared");
  }
  state.SetItemsProcessed(state.iterations() * gRows * 2);
}

void AssembleScript(benchmark::State &state) {
  const bool useDependency = state.range(0) != 0;
  TBenchPair pair;
  pair.Tables()->MatchItems();
  pair.Tables()->Compare(dSource2Target);
  pair.options.SetUseDependency(useDependency);
  for (auto _ : state) {
    std::unique_ptr<TdbcDepsCalculator> calculator = pair.root->CreateDepsCalculator();
    calculator->Execute(dSource2Target, nullptr, nullptr);
    pair.root->BuildFinalScript(dSource2Target, calculator.get());
    // creates and drops of a tenth of each side, an alter of every other pair
    if (pair.root->FinalScript(dSource2Target).Count() < gRows / 5)
      state.SkipWithError("statements missing");
  }
  state.SetLabel(useDependency ? "dependency order" : "item order");
}

} // namespace

BENCHMARK(MatchItems)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchAndCompare)->Unit(benchmark::kMillisecond);
BENCHMARK(AssembleScript)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  gRows = qEnvironmentVariableIsSet("TESSALY_BENCH_ROWS")
              ? qEnvironmentVariableIntValue("TESSALY_BENCH_ROWS")
          : qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 50
                                                             : 10000;
  SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
