// The grid's clipboard at scale: Copy All Records of up to 10^5 rows of a
// table window (the text stops at the 10 MB cap) beside `mariadb -B` of the
// same rows, and Paste Records of 10^4 rows into a table beside the
// client's LOAD DATA LOCAL INFILE of the same text. The ratios printed at
// the end are the frame's cost.
//
// Uses the server of TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD and
// TESSALY_BENCH_ROWS rows for the copy (default 100000; 1000 for the smoke
// run of TESSALY_BENCH_SMOKE); the paste takes a tenth of them. Runs under
// the offscreen platform.

#include "dataview/MyDataFm.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMeta.h"
#include "platform/ui/DataGrid.h"
#include "shell/BaseChildF.h"

#include "bench/BenchServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>

namespace {

using namespace bench;

class TTableWindow : public TfmBaseChild {
public:
  int ObjectType() const override { return 1; }
};

long PasteRows() {
  return std::max(10L, gServer.rows / 10);
}

std::unique_ptr<TMyDatabase> Registration() {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(QString::fromUtf8(gServer.database));
  db->SetHost(QString::fromUtf8(gServer.host));
  db->SetPort(QString::number(gServer.port));
  db->SetLogin(QString::fromUtf8(gServer.user));
  db->SetPassword(QString::fromUtf8(gServer.password));
  db->setProperty("SelectAll", true);
  db->setProperty("LoadAllRowsMode", true);
  if (!db->Connect()) {
    std::fprintf(stderr, "connect failed\n");
    std::exit(1);
  }
  return db;
}

bool RunClient(const QStringList &extra, const QString &sql) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(QStringLiteral("mariadb"),
          QStringList{QStringLiteral("-h"), QString::fromUtf8(gServer.host), QStringLiteral("-P"),
                      QString::number(gServer.port), QStringLiteral("-u"),
                      QString::fromUtf8(gServer.user)} +
              extra + QStringList{QString::fromUtf8(gServer.database), QStringLiteral("-e"), sql});
  return p.waitForFinished(600000) && p.exitCode() == 0;
}

void FrameCopyAll(benchmark::State &state) {
  auto db = Registration();
  TTableWindow window;
  auto frame = std::make_unique<TMyDataFrame>(&window);
  frame->SetShowExceptions(false);
  frame->SetDatabase(db.get());
  frame->SetTableName(QStringLiteral("t"));
  frame->Execute();
  for (auto _ : state) {
    Measure measure;
    frame->aCopyAllExecute();
    const qsizetype length = QGuiApplication::clipboard()->text().size();
    state.counters["chars"] = double(length);
    measure.Done(state, "copy all");
  }
}

// The text of the pasted rows: the copy's format, a header line first.
QString PasteText() {
  QString text = QStringLiteral("\"id\"\t\"c\"\t\"m\"\t\"d\"");
  for (long i = 1; i <= PasteRows(); ++i)
    text += QStringLiteral("\r\n\"%1\"\t\"pasted row %1\"\t\"%2.50\"\t\"2024-01-01 00:00:00\"")
                .arg(i)
                .arg(i % 1000);
  return text + QStringLiteral("\r\n");
}

void ClientLoadData(benchmark::State &state) {
  QTemporaryFile file;
  file.open();
  QString text = PasteText();
  text = text.mid(text.indexOf(QLatin1Char('\n')) + 1).remove(QLatin1Char('"'));
  file.write(text.toUtf8());
  file.flush();
  for (auto _ : state) {
    RunClient({}, QStringLiteral("TRUNCATE u"));
    Measure measure;
    if (!RunClient({QStringLiteral("--local-infile=1")},
                   QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE u FIELDS TERMINATED BY "
                                  "'\\t' LINES TERMINATED BY '\\r\\n'")
                       .arg(file.fileName())))
      state.SkipWithError("LOAD DATA failed");
    measure.Done(state, "load data local infile");
  }
}

void FramePasteRecords(benchmark::State &state) {
  auto db = Registration();
  QGuiApplication::clipboard()->setText(PasteText());
  // The column association dialog is answered with OK.
  SetDialogRunHook([](QDialog *dialog) {
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  for (auto _ : state) {
    RunClient({}, QStringLiteral("TRUNCATE u"));
    TTableWindow window;
    auto frame = std::make_unique<TMyDataFrame>(&window);
    frame->SetShowExceptions(false);
    frame->SetDatabase(db.get());
    frame->SetTableName(QStringLiteral("u"));
    frame->Execute();
    Measure measure;
    frame->PasteRecords();
    // The last record stays in insert state for the user: it is posted too.
    if (frame->qData()->State() == dsInsert)
      frame->qData()->Post();
    measure.Done(state, "paste records");
    state.counters["rows"] = double(PasteRows());
  }
  SetDialogRunHook(nullptr);
}

} // namespace

BENCHMARK_CAPTURE(ClientLoop, select, QByteArray("SELECT * FROM t"), "mariadb -B")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(FrameCopyAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ClientLoadData)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FramePasteRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!readServer())
    return 1;
  if (!qEnvironmentVariableIsSet("TESSALY_BENCH_ROWS") &&
      !qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gServer.rows = 100000;
  gServer.database = "bench_clip_" + QByteArray::number(QCoreApplication::applicationPid());
  prepareTable();
  {
    MYSQL *m = connectRaw(gServer.database);
    run(m, "CREATE TABLE u LIKE t");
    mysql_close(m);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("copy all", "mariadb -B");
  printRatio("paste records", "load data local infile");
  dropTable();
  return 0;
}
