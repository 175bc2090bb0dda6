// Reading delimited text: the CSV parser alone and the whole text import
// (parser, import row, value rules) into a destination that only counts.
// The file is 1 GB (TESSALY_BENCH_CSV_MB changes it; the smoke run uses 1 MB).

#include "importlib/Infeed3ASCII.h"
#include "importlib/Infeed3CSVClasses.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

qint64 FileMegabytes() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1;
  bool ok = false;
  const qint64 mb = qEnvironmentVariable("TESSALY_BENCH_CSV_MB").toLongLong(&ok);
  return ok && mb > 0 ? mb : 1024;
}

// A file of rows like: 123,"Name 123, quoted ""x""",1234.56,2021-03-15,text
const QString &BenchFile() {
  static const QString path = [] {
    const qint64 target = FileMegabytes() << 20;
    const QString file =
        QDir::temp().filePath(QStringLiteral("tessaly-bench-%1mb.csv").arg(FileMegabytes()));
    if (QFileInfo(file).size() >= target)
      return file;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return file;
    QByteArray block;
    qint64 written = 0;
    for (qint64 i = 0; written < target; ++i) {
      block += QByteArray::number(i) + ",\"Name " + QByteArray::number(i) +
               ", quoted \"\"x\"\"\"," + QByteArray::number(i % 100000) +
               ".56,2021-03-15,plain text value\r\n";
      if (block.size() > (1 << 20)) {
        written += f.write(block);
        block.clear();
      }
    }
    f.write(block);
    return file;
  }();
  return path;
}

void BM_CSVParse(benchmark::State &state) {
  const QString file = BenchFile();
  const qint64 size = QFileInfo(file).size();
  qint64 records = 0;
  for (auto _ : state) {
    TCSVFileReader reader(64 * 1024);
    reader.SetFile(file);
    reader.SetEncoding(ctUtf8);
    reader.Open();
    while (!reader.Eof()) {
      benchmark::DoNotOptimize(reader.Columns(0)->Value);
      reader.Next();
      ++records;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["records"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CSVParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextImport(benchmark::State &state) {
  const QString file = BenchFile();
  const qint64 size = QFileInfo(file).size();
  for (auto _ : state) {
    TInfeed3ASCII importer;
    importer.SetImportDestination(TInfeedDestination::UserDefined);
    importer.SetFileName(file);
    importer.SetComma(',');
    importer.SetEncoding(TZfdCharsetType::ctUtf8);
    importer.SetMap({"id=1", "name=2", "amount=3", "day=4", "note=5"});
    TInfeedFieldFormat *f = importer.FieldFormats().Add();
    f->SetFieldName(QStringLiteral("note"));
    f->SetCharCase(iccUpperFirstWord);
    qint64 rows = 0;
    importer.OnUserDefinedImport = [&](TInfeed3 *, TInfeedRow *Row) {
      benchmark::DoNotOptimize(Row->Get(1)->Value());
      ++rows;
    };
    importer.Execute();
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
