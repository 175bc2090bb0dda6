// Writing the HTML report of a database of TESSALY_BENCH_TABLES tables
// (default 2000; 20 for the smoke run of TESSALY_BENCH_SMOKE), each with 5
// columns, 2 indexes and a comment, every tenth with a foreign key and a
// trigger: the model loaded once, then the whole report (style sheet,
// images, index and list pages, a page per table and trigger with its
// highlighted definition) written per iteration; pages per second is the
// counter. A second benchmark measures the SQL highlighter alone.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "reports/html/MySQLHTMLReport.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QTemporaryDir>

namespace {

using namespace bench;

long gTables = 2000;

void prepareSchema() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  run(m, "CREATE DATABASE `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  for (long i = 0; i < gTables; ++i) {
    const QByteArray n = QByteArray::number(static_cast<qlonglong>(i));
    const bool extras = i % 10 == 9;
    const QByteArray reference =
        extras ? ", parent INT, CONSTRAINT fk_" + n + " FOREIGN KEY (parent) REFERENCES t" +
                     QByteArray::number(static_cast<qlonglong>(i - 1)) + " (id)"
               : QByteArray();
    run(m, "CREATE TABLE t" + n +
               " (id INT NOT NULL AUTO_INCREMENT, code VARCHAR(32) NOT NULL, amount DECIMAL(12,2) "
               "DEFAULT 0, created DATETIME NULL, note TEXT, PRIMARY KEY (id), KEY ix_code (code, "
               "created)" +
               reference + ") ENGINE=InnoDB COMMENT 'table " + n + " <of> the bench'");
    if (extras)
      run(m, "CREATE TRIGGER trg_" + n + " BEFORE INSERT ON t" + n +
                 " FOR EACH ROW SET NEW.code = UPPER(NEW.code)");
  }
  mysql_close(m);
}

std::unique_ptr<TMyDatabase> connectModel() {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(QString::fromUtf8(gServer.database));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->Connect();
  return db;
}

void WriteReport(benchmark::State &state) {
  auto db = connectModel();
  // The report refreshes the tables itself; the first run loads them, the
  // timed runs find them loaded only as far as a refresh keeps them.
  long pages = 0;
  for (auto _ : state) {
    QTemporaryDir dir;
    TmyHTMLReport report(db.get());
    report.SetPath(dir.path());
    report.SetReportedObjects({moTable, moTrigger});
    report.Generate();
    pages = 0;
    QDirIterator it(dir.path(), {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      ++pages;
    }
    // title, two group pages, two list pages, tables and triggers
    if (pages != 5 + gTables + gTables / 10)
      state.SkipWithError("not every page was written");
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}

void HighlightDefinitions(benchmark::State &state) {
  auto db = connectModel();
  db->Tables()->Refresh();
  QStringList definitions;
  for (int i = 0; i < db->Tables()->Count(); ++i)
    definitions << db->Tables()->GetItems(i)->Definition();
  for (auto _ : state) {
    qsizetype bytes = 0;
    for (const QString &text : definitions)
      bytes +=
          THTMLReport::HighlightDDL(THTMLReport::SQLToHTMLDocument(text)).join(QString()).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["definitions/s"] = benchmark::Counter(
      static_cast<double>(definitions.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(WriteReport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HighlightDefinitions)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gTables = 20;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_TABLES"))
    gTables = qEnvironmentVariableIntValue("TESSALY_BENCH_TABLES");
  gServer.database = "bench_html_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareSchema();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  mysql_close(m);
  return 0;
}
