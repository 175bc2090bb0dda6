// The automatic layout of a database page: the force layout (TvQDArrange
// through the page's ArrangeObjects) over 300 and 1,000 linked tables in
// schemas of 20 tables each, and over 300 tables that form one schema
// (where every relaxation pass costs the square of the group: linked tables
// pressing against each other run all 5001 passes); beside it the model's
// layered layout (parents above their children) of the same pages.
// Occupancy is a cell -> table hash, so a step costs no scan of the group.
// TESSALY_BENCH_SMOKE=1 makes everything tiny.

#include "designer/model/vDBDModel.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}

// Tables in schemas of `schema` tables; inside a schema each table refers
// to the one at (i - 1) / 2, a tree.
struct Diagram {
  TvDBDModel Model;
  TvDBDModelPage *Page = qobject_cast<TvDBDModelPage *>(Model.Add());

  Diagram(int tables, int schema) {
    Page->BeginUpdate();
    for (int i = 0; i < tables; ++i) {
      TvDBDEntityMetadata e;
      e.Name = QStringLiteral("t%1").arg(i);
      for (const char *c : {"id", "parent_id", "name"}) {
        TvDBDAttributeMetadata a;
        a.Name = QString::fromLatin1(c);
        a.DataType = QStringLiteral("int");
        e.Attributes << a;
      }
      e.PrimaryKey << QStringLiteral("id");
      const int first = i / schema * schema, local = i - first;
      if (local > 0)
        e.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk%1").arg(i),
                                                 {QStringLiteral("parent_id")},
                                                 QStringLiteral("t%1").arg(first + (local - 1) / 2),
                                                 {QStringLiteral("id")}};
      Model.AddTable(Page, e, QPoint(20 + (i % 40) * 150, 20 + (i / 40) * 120));
    }
    Model.LinkRelations(Page);
    Page->EndUpdate();
  }
  // The boxes back on their first places, so that every layout moves them.
  void Scatter() {
    Page->BeginUpdate();
    const QList<TvDBDBaseTable *> boxes = Model.Boxes(Page);
    for (qsizetype i = 0; i < boxes.size(); ++i)
      boxes[i]->SetBasePointL(QPoint(20 + (i % 40) * 150, 20 + (i / 40) * 120));
    Page->EndUpdate();
  }
};

void ForceLayout(benchmark::State &state) {
  const int tables = Smoke() ? 20 : int(state.range(0));
  const int schema = Smoke() ? 10 : int(state.range(1));
  Diagram diagram(tables, schema);
  for (auto _ : state) {
    state.PauseTiming();
    diagram.Scatter();
    state.ResumeTiming();
    diagram.Page->ArrangeObjects(QList<TvDBDFloatObject *>());
  }
  state.counters["tables"] = tables;
  state.counters["relations"] = double(diagram.Model.Relations(diagram.Page).size());
}

void LayeredLayout(benchmark::State &state) {
  const int tables = Smoke() ? 20 : int(state.range(0));
  const int schema = Smoke() ? 10 : int(state.range(1));
  Diagram diagram(tables, schema);
  for (auto _ : state) {
    state.PauseTiming();
    diagram.Scatter();
    state.ResumeTiming();
    diagram.Model.ArrangeObjects(diagram.Page);
  }
  state.counters["tables"] = tables;
}

} // namespace

BENCHMARK(ForceLayout)
    ->Args({300, 20})
    ->Args({1000, 20})
    ->Args({300, 300})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(LayeredLayout)
    ->Args({300, 20})
    ->Args({1000, 20})
    ->Args({300, 300})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
