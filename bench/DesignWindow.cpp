// The design window on a large database diagram: scrolling an offscreen
// window over 500 table boxes and 800 relations at zoom 100 and 25 (one
// synchronous repaint per step; the aim is well under 50 ms a frame), beside
// the same page drawn straight into an image of the window's size (the
// floor: what a repaint costs without the window); moving 300 selected
// boxes by 200 mouse moves (counter "page_draws_per_move" must stay 0: only
// the outlines are repainted); printing a page of 1,000 objects on 20
// sheets to PDF, beside drawing the same page once into a picture.
// TESSALY_BENCH_SMOKE=1 makes everything tiny.

#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "designer/window/vDBDPrint.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

namespace {

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}

// Tables of six columns in rows, each referring to its left neighbour and
// to the table above it, until there are `relations` foreign keys.
struct Diagram {
  TvDBDModel Model;
  TvDBDCustomModelPage *Page = Model.Add();

  Diagram(int tables, int relations, int perRow = 25) {
    Model.SetCurrentPage(Page);
    Page->BeginUpdate();
    QList<TvDBDEntityMetadata> entities;
    for (int i = 0; i < tables; ++i) {
      TvDBDEntityMetadata e;
      e.Name = QStringLiteral("table_%1").arg(i);
      for (const char *c : {"id", "left_id", "up_id", "name", "created_at", "note"}) {
        TvDBDAttributeMetadata a;
        a.Name = QString::fromLatin1(c);
        a.DataType = a.Name == QLatin1String("name") ? QStringLiteral("varchar(40)")
                                                     : QStringLiteral("int(11)");
        a.Nullable = a.Name != QLatin1String("id");
        e.Attributes << a;
      }
      e.PrimaryKey << QStringLiteral("id");
      entities << e;
    }
    int left = relations;
    for (int i = 0; i < tables && left > 0; ++i)
      if (i % perRow != 0) {
        entities[i].ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk_left_%1").arg(i),
                                                           {QStringLiteral("left_id")},
                                                           entities[i - 1].Name,
                                                           {QStringLiteral("id")}};
        --left;
      }
    for (int i = perRow; i < tables && left > 0; ++i) {
      entities[i].ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk_up_%1").arg(i),
                                                         {QStringLiteral("up_id")},
                                                         entities[i - perRow].Name,
                                                         {QStringLiteral("id")}};
      --left;
    }
    for (int i = 0; i < tables; ++i)
      Model.AddTable(Page, entities[i], QPoint(20 + (i % perRow) * 260, 20 + (i / perRow) * 220));
    Model.LinkRelations(Page);
    Page->EndUpdate();
  }
};

struct Window {
  std::unique_ptr<TvDBDesignWindow> View = std::make_unique<TvDBDesignWindow>();
  explicit Window(Diagram &diagram) {
    View->resize(1280, 900);
    View->SetModel(&diagram.Model);
    View->SetPage(diagram.Page);
    View->show();
    QApplication::processEvents();
  }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget *vp = View->viewport();
    QMouseEvent event(type, QPointF(at), QPointF(vp->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &event);
  }
};

int Tables() {
  return Smoke() ? 30 : 500;
}
int Relations() {
  return Smoke() ? 40 : 800;
}

// One step of scrolling: the origin moves 40 pixels and the window paints.
void ScrollDesignWindow(benchmark::State &state) {
  Diagram diagram(Tables(), Relations());
  Window window(diagram);
  window.View->SetZoom(int(state.range(0)));
  const TRect area = window.View->Scale()->LR2DR(diagram.Page->AreaRect());
  const int spanX = std::max(1, area.Right - 1280), spanY = std::max(1, area.Bottom - 900);
  int step = 0, draws = window.View->PageDraws();
  for (auto _ : state) {
    ++step;
    window.View->SetOrigin((step * 40) % spanX, (step * 23) % spanY);
    window.View->viewport()->repaint();
  }
  state.counters["page_draws_per_step"] =
      benchmark::Counter(double(window.View->PageDraws() - draws) / std::max(1, step));
  state.counters["relations"] = double(diagram.Model.Relations(diagram.Page).size());
}

// The floor: the same part of the page drawn straight into an image.
void ScrollDrawPageOnly(benchmark::State &state) {
  Diagram diagram(Tables(), Relations());
  TvDBDScalingSystem scale;
  scale.SetZoom(int(state.range(0)));
  const TRect area = scale.LR2DR(diagram.Page->AreaRect());
  const int spanX = std::max(1, area.Right - 1280), spanY = std::max(1, area.Bottom - 900);
  QImage image(1280, 900, QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    ++step;
    scale.SetXOrgD((step * 40) % spanX);
    scale.SetYOrgD((step * 23) % spanY);
    image.fill(Qt::white);
    QPainter painter(&image);
    benchmark::DoNotOptimize(diagram.Page->DrawTo(painter, QRegion(image.rect()), scale, pmNormal));
  }
}

// 300 selected boxes dragged by 200 mouse moves; the press and the release
// (which draws the page once) are outside the timing.
void MoveSelectedBoxes(benchmark::State &state) {
  const int boxes = Smoke() ? 20 : 300, moves = Smoke() ? 10 : 200;
  Diagram diagram(boxes, boxes);
  Window window(diagram);
  window.View->SetZoom(25);
  window.View->SetOrigin(0, 0);
  diagram.Page->SelectAll();
  const QPoint grab = window.View->Scale()->LP2DP(QPoint(60, 40));
  long long pageDraws = 0, totalMoves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window.Send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    window.Send(QEvent::MouseMove, grab + QPoint(8, 8), Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    const int before = window.View->PageDraws();
    state.ResumeTiming();
    for (int i = 1; i <= moves; ++i) {
      window.Send(QEvent::MouseMove, grab + QPoint(8 + (i % 40) * 2, 8 + (i % 30)), Qt::NoButton,
                  Qt::LeftButton);
      QApplication::processEvents();
    }
    state.PauseTiming();
    pageDraws += window.View->PageDraws() - before;
    totalMoves += moves;
    window.Send(QEvent::MouseButtonRelease, grab + QPoint(8, 8), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["page_draws_per_move"] =
      benchmark::Counter(double(pageDraws) / double(std::max<long long>(1, totalMoves)));
  state.counters["moves"] = moves;
}

int PrintTables() {
  return Smoke() ? 40 : 600;
}
int PrintRelations() {
  return Smoke() ? 20 : 400;
}

// A page of 1,000 objects (600 tables in rows of 20, 400 relations) at
// zoom 60: 5 x 4 sheets of A4, printed to PDF.
void PrintPageToPdf(benchmark::State &state) {
  Diagram diagram(PrintTables(), PrintRelations(), 20);
  QTemporaryDir dir;
  TvDBDPrintOptions options;
  options.PrintZoom = 60;
  int sheets = 0;
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("diagram.pdf")));
    const QString error = PrintPages({diagram.Page}, options, printer);
    if (!error.isEmpty()) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    TvDBDPrintJob job(diagram.Page);
    if (job.CalcPrintParams(options, printer, true))
      sheets = job.PageCount();
  }
  state.counters["sheets"] = sheets;
  state.counters["objects"] = diagram.Page->ObjectsCount();
}

// The floor: the whole page drawn once into a picture at zoom 100.
void DrawPageToPicture(benchmark::State &state) {
  Diagram diagram(PrintTables(), PrintRelations(), 20);
  for (auto _ : state) {
    QPicture picture;
    QSize size;
    benchmark::DoNotOptimize(diagram.Page->DrawToEMF(picture, size, 100));
  }
}

} // namespace

BENCHMARK(ScrollDesignWindow)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollDrawPageOnly)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveSelectedBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintPageToPdf)->Unit(benchmark::kMillisecond)->Iterations(Smoke() ? 1 : 3);
BENCHMARK(DrawPageToPicture)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
