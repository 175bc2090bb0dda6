// Reverse engineering and diagram files with fixture callbacks (no server):
// 1,000 tables with 1,500 foreign keys added one by one through AddTableRI
// and their relations linked in one pass, and added through
// AddTableRIForRevers inside the bulk bracket (the name list asked once,
// relations linked at its end); refreshing that page (each box
// reads its metadata once); saving and opening diagrams of 250, 500 and
// 1,000 tables (20 columns each, 1.5 relations a table), where the open
// re-creates every table from the callbacks. The open time should grow
// about linearly; the aim is seconds for 1,000 tables.
// TESSALY_BENCH_SMOKE=1 makes everything tiny.

#include "designer/model/vDBDModel.h"
#include "designer/persist/vDBDPersist.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QHash>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}

// n tables of 20 columns; table i refers to i - 1 and every other table
// also to i - 7: 1.5 foreign keys a table.
QHash<QString, TvDBDEntityMetadata> Schema(int n) {
  QHash<QString, TvDBDEntityMetadata> schema;
  for (int i = 0; i < n; ++i) {
    TvDBDEntityMetadata e;
    e.Name = QStringLiteral("table_%1").arg(i);
    for (int c = 0; c < 20; ++c) {
      TvDBDAttributeMetadata a;
      a.Name = c == 0 ? QStringLiteral("id") : QStringLiteral("column_%1").arg(c);
      a.DataType = c % 3 ? QStringLiteral("int(11)") : QStringLiteral("varchar(60)");
      a.Nullable = c != 0;
      e.Attributes << a;
    }
    e.PrimaryKey << QStringLiteral("id");
    if (i >= 1)
      e.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk_%1_a").arg(i),
                                               {QStringLiteral("column_1")},
                                               QStringLiteral("table_%1").arg(i - 1),
                                               {QStringLiteral("id")}};
    if (i >= 7 && i % 2 == 0)
      e.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk_%1_b").arg(i),
                                               {QStringLiteral("column_2")},
                                               QStringLiteral("table_%1").arg(i - 7),
                                               {QStringLiteral("id")}};
    schema.insert(e.Name, e);
  }
  return schema;
}

void Answer(TvDBDModel &model, const QHash<QString, TvDBDEntityMetadata> &schema) {
  model.GetTableMetadata = [&schema](const QString &name, TvDBDEntityMetadata &entity) {
    const auto it = schema.constFind(name);
    if (it == schema.constEnd())
      return false;
    entity = *it;
    return true;
  };
}

// Every table of the schema added by name, then the relations linked.
void ReverseEngineer(TvDBDModel &model, TvDBDCustomModelPage *page, int n) {
  page->BeginUpdate();
  for (int i = 0; i < n; ++i)
    model.AddTableRI(page, QStringLiteral("table_%1").arg(i),
                     QPoint(20 + (i % 40) * 300, 20 + (i / 40) * 420));
  model.LinkRelations(page);
  page->EndUpdate();
}

int Tables(benchmark::State &state) {
  return Smoke() ? 20 : int(state.range(0));
}

void AddTablesOneByOne(benchmark::State &state) {
  const int n = Tables(state);
  const auto schema = Schema(n);
  int relations = 0;
  for (auto _ : state) {
    TvDBDModel model;
    Answer(model, schema);
    TvDBDCustomModelPage *page = model.Add();
    ReverseEngineer(model, page, n);
    relations = int(model.Relations(page).size());
  }
  state.counters["relations"] = relations;
}

// The same tables added as reverse engineering does: in the bulk bracket,
// each existence check answered by the name list asked once.
void AddTablesForRevers(benchmark::State &state) {
  const int n = Tables(state);
  const auto schema = Schema(n);
  const QStringList names = schema.keys();
  int relations = 0, lists = 0;
  for (auto _ : state) {
    TvDBDModel model;
    Answer(model, schema);
    model.GetTablesList = [&names, &lists](TvDBDModel *, QStringList &list) {
      ++lists;
      list = names;
    };
    TvDBDCustomModelPage *page = model.Add();
    page->BeginUpdate();
    model.BeginReverse();
    for (int i = 0; i < n; ++i)
      model.AddTableRIForRevers(page, QStringLiteral("table_%1").arg(i), true);
    model.EndReverse();
    page->EndUpdate();
    relations = int(model.Relations(page).size());
  }
  state.counters["relations"] = relations;
  state.counters["lists"] = benchmark::Counter(lists, benchmark::Counter::kAvgIterations);
}

void RefreshPage(benchmark::State &state) {
  const int n = Tables(state);
  const auto schema = Schema(n);
  TvDBDModel model;
  Answer(model, schema);
  TvDBDCustomModelPage *page = model.Add();
  ReverseEngineer(model, page, n);
  for (auto _ : state)
    model.RefreshPage(page);
  state.counters["boxes"] = double(model.Boxes(page).size());
}

void SaveDiagram(benchmark::State &state) {
  const int n = Tables(state);
  const auto schema = Schema(n);
  TvDBDModel model;
  Answer(model, schema);
  ReverseEngineer(model, model.Add(), n);
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStreamNewFormat(model, buffer);
    bytes = buffer.size();
  }
  state.counters["bytes"] = double(bytes);
}

void OpenDiagram(benchmark::State &state) {
  const int n = Tables(state);
  const auto schema = Schema(n);
  QByteArray file;
  {
    TvDBDModel model;
    Answer(model, schema);
    ReverseEngineer(model, model.Add(), n);
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    SaveToStreamNewFormat(model, buffer);
  }
  int relations = 0;
  for (auto _ : state) {
    TvDBDModel model;
    Answer(model, schema);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(model, buffer);
    relations = model.PagesCount() ? int(model.Relations(model.GetPages(0)).size()) : 0;
  }
  state.counters["relations"] = relations;
}

} // namespace

BENCHMARK(AddTablesOneByOne)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(AddTablesForRevers)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(RefreshPage)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveDiagram)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDiagram)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
