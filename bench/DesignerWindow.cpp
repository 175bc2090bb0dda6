// The designer window on large databases. Reverse engineering a generated
// schema of TESSALY_BENCH_TABLES tables (default 2,500; 20 for the smoke run
// of TESSALY_BENCH_SMOKE; five columns, two indexes, every tenth table with
// a foreign key to the one before) through the window: its worker reads on
// its own session and the GUI thread adds the boxes, links the relations
// and lays the page out. Beside it, the metadata model's whole load of the
// same schema (as bench/MetaLoad does it); the ratio is printed at the end.
//
// Scrolling a diagram of 1,000 tables (30 for the smoke run) in the window,
// navigator and all (one synchronous repaint of the window per step),
// beside the design window alone over the same page (the floor).
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test
// script sets them).

#include "appcore/MyClassFactory.h"
#include "appcore/MyServer.h"
#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "sqlwindows/VDBDF.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace bench;

long gTables = 2500;
double gWindowMs = 0, gModelMs = 0;

bool Smoke() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE");
}

void prepareSchema() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  run(m, "CREATE DATABASE `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  for (long i = 0; i < gTables; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    const QByteArray before = QByteArray::number(static_cast<qlonglong>(i - 1));
    const QByteArray reference = i % 10 == 9
                                     ? ", parent INT, CONSTRAINT fk_" + n +
                                           " FOREIGN KEY (parent) REFERENCES t" + before + " (id)"
                                     : QByteArray();
    run(m, "CREATE TABLE t" + n +
               " (id INT NOT NULL AUTO_INCREMENT, code VARCHAR(32) NOT NULL, amount DECIMAL(12,2) "
               "DEFAULT 0, created DATETIME NULL, note TEXT, PRIMARY KEY (id), KEY ix_code (code, "
               "created)" +
               reference + ") ENGINE=InnoDB");
  }
  mysql_close(m);
}

void pointAtServer(TMyDatabase *db) {
  db->SetName(QString::fromUtf8(gServer.database));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->SetAlias(QStringLiteral("bench"));
}

// A window that asks nothing and shows no box.
std::unique_ptr<TfmVDBD> quietWindow(QString &report) {
  auto w = std::make_unique<TfmVDBD>();
  w->AfterConstruction();
  w->resize(1280, 900);
  w->OnInformation = [&report](const QString &text) { report = text; };
  w->OnQuestion = [](const QString &) { return 1; };
  w->OnError = [&report](const QString &text) { report = text; };
  return w;
}

void ReverseEngineerThroughTheWindow(benchmark::State &state) {
  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  auto *db = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  pointAtServer(db);
  db->Connect();
  for (auto _ : state) {
    QString report;
    std::unique_ptr<TfmVDBD> w = quietWindow(report);
    w->SetManagerDatabase(db);
    QElapsedTimer wall;
    wall.start();
    if (!w->StartReverseEngineering(true)) {
      state.SkipWithError("reverse engineering did not start");
      break;
    }
    while (w->ReverseEngineering())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gWindowMs = double(wall.nsecsElapsed()) / 1e6;
    const qsizetype boxes = w->dm()->Tables(w->dm()->CurrentPage()).size();
    const qsizetype relations = w->dm()->Relations(w->dm()->CurrentPage()).size();
    if (boxes != gTables || relations != gTables / 10)
      state.SkipWithError(qPrintable(
          QStringLiteral("%1 boxes, %2 relations: %3").arg(boxes).arg(relations).arg(report)));
    state.counters["boxes"] = double(boxes);
    state.counters["relations"] = double(relations);
    w->SetCloseWithoutQuestions(true);
  }
  db->Disconnect();
}

// The peer: the metadata model reads every table whole over one session.
void ModelWholeTables(benchmark::State &state) {
  auto db = std::make_unique<TMyDatabase>();
  pointAtServer(db.get());
  db->Connect();
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    db->Tables()->Refresh();
    long columns = 0, keys = 0;
    for (int i = 0; i < db->Tables()->Count(); ++i) {
      TMyTable *t = db->Tables()->GetItems(i);
      t->RefreshIfNeed();
      columns += t->Fields()->Count();
      keys += t->ForeignKeys()->Count();
    }
    gModelMs = double(wall.nsecsElapsed()) / 1e6;
    if (db->Tables()->Count() != gTables || keys != gTables / 10)
      state.SkipWithError("the model did not load every table and key");
    state.counters["columns"] = double(columns);
  }
}

// 1,000 tables of six columns in rows of 25, each referring to its left
// neighbour.
void fillPage(TvDBDModel &model, TvDBDCustomModelPage *page, int tables) {
  const int perRow = 25;
  page->BeginUpdate();
  for (int i = 0; i < tables; ++i) {
    TvDBDEntityMetadata e;
    e.Name = QStringLiteral("table_%1").arg(i);
    for (const char *c : {"id", "left_id", "name", "amount", "created_at", "note"}) {
      TvDBDAttributeMetadata a;
      a.Name = QString::fromLatin1(c);
      a.DataType = QStringLiteral("int(11)");
      a.Nullable = a.Name != QLatin1String("id");
      e.Attributes << a;
    }
    e.PrimaryKey << QStringLiteral("id");
    if (i % perRow != 0)
      e.ForeignKeys << TvDBDForeignKeyMetadata{QStringLiteral("fk_left_%1").arg(i),
                                               {QStringLiteral("left_id")},
                                               QStringLiteral("table_%1").arg(i - 1),
                                               {QStringLiteral("id")}};
    model.AddTable(page, e, QPoint(20 + (i % perRow) * 260, 20 + (i / perRow) * 220));
  }
  model.LinkRelations(page);
  page->EndUpdate();
}

int ScrollTables() {
  return Smoke() ? 30 : 1000;
}

// One step: the origin moves and the whole window repaints (the design
// window, and the navigator over its cached picture of the page).
void ScrollTheDesignerWindow(benchmark::State &state) {
  QString report;
  std::unique_ptr<TfmVDBD> w = quietWindow(report);
  w->NewDiagram(); // a window without a database has no page yet
  fillPage(*w->dm(), w->dm()->CurrentPage(), ScrollTables());
  w->show();
  QApplication::processEvents();
  TvDBDesignWindow *main = w->Main();
  const TRect area = main->Scale()->LR2DR(w->dm()->CurrentPage()->AreaRect());
  const int spanX = std::max(1, area.Right - main->viewport()->width());
  const int spanY = std::max(1, area.Bottom - main->viewport()->height());
  int step = 0;
  const int navigatorDraws = w->Navigator()->PageDraws();
  for (auto _ : state) {
    ++step;
    main->SetOrigin((step * 40) % spanX, (step * 23) % spanY);
    w->repaint();
  }
  state.counters["navigator_page_draws_per_step"] =
      double(w->Navigator()->PageDraws() - navigatorDraws) / std::max(1, step);
  w->SetCloseWithoutQuestions(true);
}

// The floor: the design window alone, of the main view's size, over the
// same page.
void ScrollTheDesignWindowAlone(benchmark::State &state) {
  TvDBDModel model;
  TvDBDCustomModelPage *page = model.Add();
  model.SetCurrentPage(page);
  fillPage(model, page, ScrollTables());
  QString report;
  std::unique_ptr<TfmVDBD> sizing = quietWindow(report);
  sizing->show();
  QApplication::processEvents();
  const QSize size = sizing->Main()->size();
  sizing->SetCloseWithoutQuestions(true);
  sizing.reset();
  TvDBDesignWindow view;
  view.resize(size);
  view.SetModel(&model);
  view.SetPage(page);
  view.show();
  QApplication::processEvents();
  const TRect area = view.Scale()->LR2DR(page->AreaRect());
  const int spanX = std::max(1, area.Right - view.viewport()->width());
  const int spanY = std::max(1, area.Bottom - view.viewport()->height());
  int step = 0;
  for (auto _ : state) {
    ++step;
    view.SetOrigin((step * 40) % spanX, (step * 23) % spanY);
    view.viewport()->repaint();
  }
}

} // namespace

BENCHMARK(ReverseEngineerThroughTheWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(ModelWholeTables)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ScrollTheDesignerWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollTheDesignWindowAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  if (!readServer())
    return 1;
  if (Smoke())
    gTables = 20;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_TABLES"))
    gTables = qEnvironmentVariableIntValue("TESSALY_BENCH_TABLES");
  gServer.database = "bench_designer_" + QByteArray::number(QCoreApplication::applicationPid());
  // The window's server kind and class factory, as the program has them.
  auto kind = std::make_unique<TMyServer>();
  TMyClassFactory factory;
  SetClassFactory(&factory);
  prepareSchema();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gWindowMs > 0 && gModelMs > 0)
    std::printf("reverse engineering %ld tables through the window: %.0f ms = %.2f x the "
                "model's whole load (%.0f ms)\n",
                gTables, gWindowMs, gWindowMs / gModelMs, gModelMs);
  SetClassFactory(nullptr);
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  mysql_close(m);
  return 0;
}
