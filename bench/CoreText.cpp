// Text building and decoding: the statement concatenator's appends, and
// reading a large script through the decoding stream in UTF-8 and CP1251.
// The files are 100 MB (TESSALY_BENCH_TEXT_MB changes it; the smoke run
// uses 1 MB); results are in bytes per second of the source file.

#include "foundation/core/EncoderStream.h"
#include "foundation/core/StrConcatenator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

qint64 FileMegabytes() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1;
  bool ok = false;
  const qint64 mb = qEnvironmentVariable("TESSALY_BENCH_TEXT_MB").toLongLong(&ok);
  return ok && mb > 0 ? mb : 100;
}

QString SampleLine(qint64 i, bool cyrillicOnly) {
  if (cyrillicOnly)
    return QStringLiteral(
               "INSERT INTO t VALUES (%1, '\u0417\u0430\u043f\u0438\u0441\u044c %1');\r\n")
        .arg(i);
  return QStringLiteral("INSERT INTO t VALUES (%1, 'caf\u00e9 \u4e2d\u6587 \U0001F600');\r\n")
      .arg(i);
}

QString BenchFile(TCharsetType charset) {
  const QString name = QStringLiteral("tessaly-bench-%1-%2mb.sql")
                           .arg(GetEncodingName(charset))
                           .arg(FileMegabytes());
  const QString file = QDir::temp().filePath(name);
  const qint64 target = FileMegabytes() << 20;
  if (QFileInfo(file).size() >= target)
    return file;
  // Written aside and renamed into place, so a run from another build folder
  // reading the same file meanwhile never sees it cut short.
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly))
    return file;
  qint64 written = 0;
  for (qint64 i = 0; written < target;) {
    QString block;
    for (int k = 0; k < 1000; ++k)
      block += SampleLine(i++, charset != ctUtf8);
    const QByteArray bytes = UnicodeToEncoding(block, charset);
    f.write(bytes);
    written += bytes.size();
  }
  f.commit();
  return file;
}

void DecodeFile(benchmark::State &state, TCharsetType charset) {
  const QString file = BenchFile(charset);
  const qint64 size = QFileInfo(file).size();
  std::vector<char16_t> buffer(1 << 20);
  for (auto _ : state) {
    auto s = TEncoderStream::CreateFromFile(file, charset);
    qint64 total = 0;
    for (;;) {
      const qint64 n = s->Read(buffer.data(), qint64(buffer.size()));
      if (n <= 0)
        break;
      total += n;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_DecodeUtf8File(benchmark::State &state) {
  DecodeFile(state, ctUtf8);
}
void BM_DecodeCp1251File(benchmark::State &state) {
  DecodeFile(state, ctCp1251);
}

void BM_ConcatenatorAppendChars(benchmark::State &state) {
  const QString line = SampleLine(12345, false);
  for (auto _ : state) {
    TStrConcatenator c;
    for (int i = 0; i < 100000; ++i)
      c.Add(line[i % line.size()]);
    benchmark::DoNotOptimize(c.Length());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_ConcatenatorAppendStrings(benchmark::State &state) {
  const QString line = SampleLine(12345, false);
  for (auto _ : state) {
    TStrConcatenator c;
    for (int i = 0; i < 10000; ++i)
      c.Add(line);
    benchmark::DoNotOptimize(c.Length());
  }
  state.SetBytesProcessed(state.iterations() * 10000 * line.size() * 2);
}

} // namespace

BENCHMARK(BM_ConcatenatorAppendChars);
BENCHMARK(BM_ConcatenatorAppendStrings);
BENCHMARK(BM_DecodeUtf8File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCp1251File)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
