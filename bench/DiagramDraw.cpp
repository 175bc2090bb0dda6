// Drawing and editing a large diagram page: a page of boxes joined by
// routed connectors drawn through the back buffer at zoom 100 and 25, hit
// tests over the page, and Select All / Unselect All on many objects (with
// the rescan-from-the-start selection beside it for comparison).
// TESSALY_BENCH_SMOKE=1 makes everything tiny.

#include "designer/engine/vDBDClasses.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <memory>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}

struct Diagram {
  TvDBDCustomModel Model;
  TvDBDCustomModelPage *Page = Model.Add();
  QList<TvDBDRectObject *> Boxes;

  // Boxes in rows of 40 with 1.5 connectors per box.
  Diagram(int boxes, bool connect) {
    Page->BeginUpdate();
    for (int i = 0; i < boxes; ++i) {
      auto *box = TvDBDFloatObject::Create<TvDBDRectObject>(Page, nullptr);
      box->BeginUpdate();
      box->SetBasePointL(QPoint((i % 40) * 120, (i / 40) * 80));
      box->SetRectLP(TRect(0, 0, 80, 40));
      box->SetText(QStringLiteral("Table %1").arg(i));
      box->SetTextRectLP(TRect(0, 0, 80, 20));
      box->SetVisible(true);
      box->EndUpdate();
      Boxes.append(box);
    }
    // Right neighbours, then the boxes below, then two rows down, until
    // there are one and a half connectors per box.
    int links = connect ? boxes * 3 / 2 : 0;
    for (int step : {1, 40, 80})
      for (int i = 0; links > 0 && i + step < boxes; ++i) {
        if (step == 1 && i % 40 == 39)
          continue;
        auto *c = TvDBDFloatObject::Create<TvDBDConnector>(Page, nullptr);
        c->SetVisible(true);
        c->SetBeginObj(Boxes[i]);
        c->SetEndObj(Boxes[i + step]);
        --links;
      }
    Page->EndUpdate();
  }
};

int BoxCount() {
  return Smoke() ? 20 : 1000;
}

void DrawPage(benchmark::State &state) {
  Diagram diagram(BoxCount(), true);
  const int zoom = int(state.range(0));
  TvDBDScalingSystem scale;
  scale.SetZoom(zoom);
  const TRect device = scale.LR2DR(diagram.Page->AreaRect());
  QImage target(device.Right + 1, device.Bottom + 1, QImage::Format_ARGB32_Premultiplied);
  int drawn = 0;
  for (auto _ : state) {
    QPainter painter(&target);
    drawn = diagram.Page->DrawTo(painter, QRegion(target.rect()), scale, pmNormal);
  }
  state.counters["objects"] = drawn;
}

void HitTest(benchmark::State &state) {
  Diagram diagram(BoxCount(), true);
  const int points = Smoke() ? 100 : 10000;
  const TRect area = diagram.Page->AreaRect();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < points; ++i) {
      const QPoint p(area.Left + (i * 7919) % std::max(1, area.Width()),
                     area.Top + (i * 104729) % std::max(1, area.Height()));
      TvDBDFloatObject *obj = nullptr;
      hits += diagram.Page->HitTest(nullptr, p, obj) != htTOutSide;
    }
    benchmark::DoNotOptimize(hits);
  }
}

int SelectionCount() {
  return Smoke() ? 50 : 5000;
}

void SelectAllUnselectAll(benchmark::State &state) {
  Diagram diagram(SelectionCount(), false);
  for (auto _ : state) {
    diagram.Page->SelectAll();
    diagram.Page->UnselectAll();
  }
}

// Selection as a rescan from the start after each object: the quadratic
// form the ordered pass replaces.
void SelectAllRescan(benchmark::State &state) {
  Diagram diagram(SelectionCount(), false);
  TvDBDCustomModelPage *page = diagram.Page;
  for (auto _ : state) {
    page->BeginUpdate();
    for (;;) {
      int i = 0;
      while (i < page->ObjectsCount() && page->GetObject(i)->Selected())
        ++i;
      if (i == page->ObjectsCount())
        break;
      page->GetObject(i)->SetSelected(true);
    }
    page->EndUpdate();
    page->UnselectAll();
  }
}

} // namespace

BENCHMARK(DrawPage)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(HitTest)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectAllUnselectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectAllRescan)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
