// The workbook reader over a large workbook: sheets of numbers and shared
// texts, read and every cell's text taken, as the importer does; beside it
// LibreOffice converting the same file to CSV. The memory the read added at
// its peak is reported against the size of the file.

#include "importlib/xls/Infeed3XLSFile.h"
#include "platform/office/CompoundFile.h"

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace {

bool Smoke() {
  return std::getenv("TESSALY_BENCH_SMOKE") != nullptr;
}

void Rec(QByteArray &out, quint16 id, const QByteArray &data) {
  char h[4];
  qToLittleEndian<quint16>(id, h);
  qToLittleEndian<quint16>(quint16(data.size()), h + 2);
  out.append(h, 4).append(data);
}

// Sheets of rows x 10 columns: numbers, and shared texts in every other column.
QByteArray Workbook(int sheets, int rows) {
  QByteArray s;
  auto bof = [&](quint16 type) {
    QByteArray d(16, '\0');
    qToLittleEndian<quint16>(0x0600, d.data());
    qToLittleEndian<quint16>(type, d.data() + 2);
    Rec(s, 0x0809, d);
  };
  bof(0x0005);
  Rec(s, 0x00E0, QByteArray(20, '\0'));
  QByteArray sst(8, '\0');
  qToLittleEndian<quint32>(100, sst.data());
  qToLittleEndian<quint32>(100, sst.data() + 4);
  for (int i = 0; i < 100; ++i) {
    const QByteArray t = "text " + QByteArray::number(i);
    sst.append(char(t.size())).append('\0').append('\0').append(t);
  }
  Rec(s, 0x00FC, sst);
  Rec(s, 0x000A, {});
  for (int sh = 0; sh < sheets; ++sh) {
    bof(0x0010);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 10; ++c) {
        QByteArray d(c % 2 ? 10 : 14, '\0');
        qToLittleEndian<quint16>(quint16(r), d.data());
        qToLittleEndian<quint16>(quint16(c), d.data() + 2);
        if (c % 2) {
          qToLittleEndian<quint32>(quint32((r + c) % 100), d.data() + 6);
          Rec(s, 0x00FD, d);
        } else {
          const double v = r * 10.25 + c;
          std::memcpy(d.data() + 6, &v, 8);
          Rec(s, 0x0203, d);
        }
      }
    Rec(s, 0x000A, {});
  }
  return s;
}

struct TFixture {
  QTemporaryDir dir;
  QString file;
  TFixture() {
    file = dir.filePath(QStringLiteral("big.xls"));
    TCompoundFileWriter w(file);
    w.CreateStream(QStringLiteral("Workbook"))
        ->WriteBuffer(Smoke() ? Workbook(1, 100) : Workbook(16, 65536));
    w.Close();
  }
};

TFixture &Fixture() {
  static TFixture f;
  return f;
}

void BM_ReadWorkbook(benchmark::State &state) {
  qint64 cells = 0;
  Fixture();
  bench::PeakMemory memory;
  for (auto _ : state) {
    Infeed3Xls::TxlsFile file;
    file.FileName = Fixture().file;
    file.Load();
    cells = 0;
    for (int s = 0; s < file.SheetCount(); ++s)
      for (int r = 0; r < file.Sheet(s).RowCount(); ++r)
        for (const auto &cell : file.Sheet(s).RowCells(r)) {
          benchmark::DoNotOptimize(cell->AsString());
          ++cells;
        }
  }
  state.counters["cells"] = double(cells);
  const double fileMb = double(QFileInfo(Fixture().file).size()) / (1024.0 * 1024.0);
  state.counters["file_MB"] = fileMb;
  state.counters["added_peak_MB"] = memory.AddedMb();
  state.counters["peak_per_file_size"] = fileMb > 0 ? memory.AddedMb() / fileMb : 0.0;
}
BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibreOfficeToCsv(benchmark::State &state) {
  QTemporaryDir profile, out;
  for (auto _ : state) {
    if (Smoke())
      continue; // LibreOffice is compared in full runs only
    QProcess soffice;
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
         QStringLiteral("--outdir"), out.path(), Fixture().file});
    soffice.waitForFinished(-1);
  }
}
BENCHMARK(BM_LibreOfficeToCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
