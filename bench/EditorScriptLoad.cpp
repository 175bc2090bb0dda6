// Loading a large CP1251 script into the SQL editor frame, beside iconv
// decoding the same file. The script has TESSALY_BENCH_SCRIPT_MB megabytes
// (default 200, 2 for the smoke run) of INSERT lines with Cyrillic texts.
//   - LoadFrame: LoadFromFile in CP1251 until the text is in the editor
//     (the loader thread decodes, the GUI thread puts the text in);
//   - iconv: "iconv -f CP1251 -t UTF-8" on the file, output discarded.

#include "editor/BaseEditFrame.h"
#include "editor/SQLUniMemo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString gFile;
qint64 gBytes = 0;

void prepareScript(qint64 megabytes) {
  QFile f(gFile);
  if (!f.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(gFile));
    std::exit(1);
  }
  // CP1251 bytes of a few lines, written again and again.
  QByteArray block;
  for (int row = 1; row <= 1000; ++row) {
    const QString line =
        QStringLiteral("INSERT INTO `клиенты` VALUES (%1,'Покупатель %2','Москва, ул. Тверская, "
                       "%3',NULL);\n")
            .arg(row)
            .arg(row % 97)
            .arg(row % 50);
    for (QChar c : line) {
      const ushort u = c.unicode();
      if (u < 0x80)
        block += char(u);
      else if (u >= 0x410 && u <= 0x44F)
        block += char(0xC0 + (u - 0x410)); // А..я
      else
        block += '?';
    }
  }
  while (gBytes < megabytes * 1024 * 1024) {
    f.write(block);
    gBytes += block.size();
  }
}

void LoadFrame(benchmark::State &state) {
  qint64 length = 0;
  for (auto _ : state) {
    std::unique_ptr<TBaseEditFrame> frame(CreateFrame<TBaseEditFrame>());
    frame->resize(800, 600);
    QString name = gFile;
    if (!frame->LoadFromFile(name, false, QString(), ctCp1251)) {
      state.SkipWithError("the file did not load");
      return;
    }
    frame->WaitForLoader();
    length = frame->smmEdit()->TextLength();
    state.PauseTiming();
    frame.reset();
    state.ResumeTiming();
  }
  state.counters["chars"] = double(length);
  state.SetBytesProcessed(state.iterations() * gBytes);
}

void Iconv(benchmark::State &state) {
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"),
                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), gFile});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
      state.SkipWithError("iconv did not run");
      return;
    }
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
  }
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
  gFile = dir.filePath(QStringLiteral("script-cp1251.sql"));
  prepareScript(megabytes);
  benchmark::RegisterBenchmark("LoadFrame", LoadFrame)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("iconv", Iconv)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
