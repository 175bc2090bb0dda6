// Opening a large script in the SQL Script window, beside reading the same
// file with plain QFile on the GUI thread. The script has
// TESSALY_BENCH_SCRIPT_MB megabytes (default 200, 2 for the smoke run) of
// UTF-8 INSERT lines with a procedure between DELIMITER lines now and then.
//   - ScriptWindow: SetFileName until the text is in the editor, the event
//     loop turning meanwhile (the editor frame's loader reads and decodes
//     in its thread). "longest_stall_ms" is the longest time the GUI thread
//     spent in one turn of its loop: how long the window could not answer.
//     The large-file question is answered as a user opening a dump would
//     (code features off); TESSALY_BENCH_KEEP_FEATURES=1 keeps them on.
//   - QFile: readAll and QString::fromUtf8 of the same file on the GUI
//     thread, as a window that reads the file itself would; its stall is
//     the whole read.

#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "sqlwindows/MySQLScriptF.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

QString gFile;
qint64 gBytes = 0;

void prepareScript(qint64 megabytes) {
  QFile f(gFile);
  if (!f.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(gFile));
    std::exit(1);
  }
  QByteArray block;
  for (int row = 1; row <= 1000; ++row) {
    block += QStringLiteral("INSERT INTO `kunden` VALUES (%1,'Käufer %2','Straße %3',NULL);\n")
                 .arg(row)
                 .arg(row % 97)
                 .arg(row % 50)
                 .toUtf8();
    if (row % 250 == 0)
      block += "DELIMITER $$\nCREATE PROCEDURE p" + QByteArray::number(row) +
               "() BEGIN SELECT 1; END$$\nDELIMITER ;\n";
  }
  while (gBytes < megabytes * 1024 * 1024) {
    f.write(block);
    gBytes += block.size();
  }
}

void ScriptWindow(benchmark::State &state) {
  const bool keepFeatures = qEnvironmentVariableIsSet("TESSALY_BENCH_KEEP_FEATURES");
  SetDialogRunHook([keepFeatures](QDialog *dialog) {
    QTimer::singleShot(0, dialog, [dialog, keepFeatures] { dialog->done(keepFeatures ? mrNo : mrYes); });
  });
  qint64 longest = 0, length = 0;
  for (auto _ : state) {
    auto *window = new TfmMySQLScript;
    window->AfterConstruction();
    window->resize(900, 600);
    window->show();
    QCoreApplication::processEvents();
    QElapsedTimer total, turn;
    total.start();
    turn.start();
    if (!window->SetFileName(gFile)) {
      state.SkipWithError("the file did not open");
      delete window;
      return;
    }
    longest = std::max(longest, turn.restart());
    while (window->FileOpening()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      longest = std::max(longest, turn.restart());
    }
    state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
    length = window->smmEdit()->TextLength();
    delete window;
  }
  SetDialogRunHook(nullptr);
  state.counters["longest_stall_ms"] = double(longest);
  state.counters["chars"] = double(length);
  state.SetBytesProcessed(state.iterations() * gBytes);
}

void PlainQFile(benchmark::State &state) {
  qint64 length = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    QFile f(gFile);
    if (!f.open(QIODevice::ReadOnly)) {
      state.SkipWithError("the file did not open");
      return;
    }
    const QString text = QString::fromUtf8(f.readAll());
    length = text.size();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    state.counters["longest_stall_ms"] = double(t.elapsed());
  }
  state.counters["chars"] = double(length);
  state.SetBytesProcessed(state.iterations() * gBytes);
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qint64 megabytes = qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 2 : 200;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SCRIPT_MB"))
    megabytes = qEnvironmentVariableIntValue("TESSALY_BENCH_SCRIPT_MB");
  QTemporaryDir dir;
  gFile = dir.filePath(QStringLiteral("script.sql"));
  prepareScript(megabytes);
  benchmark::RegisterBenchmark("ScriptWindow", ScriptWindow)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("QFile", PlainQFile)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
