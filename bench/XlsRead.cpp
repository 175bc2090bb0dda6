// The workbook reader over a large workbook (16 sheets of 65536 rows x 10
// columns: numbers, and shared texts): read whole and every cell's text
// taken; read row by row (the sheets' shapes, then each sheet's rows as the
// records come) and every cell's text taken; the import of one sheet's ten
// columns, which reads that way; beside them LibreOffice converting the same
// file to CSV. The memory each added at its peak is reported against the
// size of the file.

#include "importlib/xls/Infeed3XLS.h"
#include "importlib/xls/Infeed3XLSFile.h"
#include "platform/office/CompoundFile.h"

#include "bench/ImportCount.h"
#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <vector>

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
  // The sheets' names and where their BOFs lie, filled in below.
  std::vector<qsizetype> offsets;
  for (int sh = 0; sh < sheets; ++sh) {
    const QByteArray name = "Sheet" + QByteArray::number(sh + 1);
    offsets.push_back(s.size() + 4);
    Rec(s, 0x0085, QByteArray(6, '\0') + char(name.size()) + '\0' + name);
  }
  Rec(s, 0x000A, {});
  for (int sh = 0; sh < sheets; ++sh) {
    qToLittleEndian<quint32>(quint32(s.size()), s.data() + offsets[sh]);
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

// The seconds each read took, for its ratio to LibreOffice's conversion.
double gWholeSeconds = 0, gRowsSeconds = 0;

double Seconds(const QElapsedTimer &timer) {
  return double(timer.nsecsElapsed()) / 1e9;
}

void BM_ReadWorkbook(benchmark::State &state) {
  qint64 cells = 0;
  Fixture();
  bench::PeakMemory memory;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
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
    gWholeSeconds = Seconds(timer);
  }
  state.counters["cells"] = double(cells);
  const double fileMb = double(QFileInfo(Fixture().file).size()) / (1024.0 * 1024.0);
  state.counters["file_MB"] = fileMb;
  state.counters["added_peak_MB"] = memory.AddedMb();
  state.counters["peak_per_file_size"] = fileMb > 0 ? memory.AddedMb() / fileMb : 0.0;
}
BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReportMemory(benchmark::State &state, const bench::PeakMemory &memory) {
  const double fileMb = double(QFileInfo(Fixture().file).size()) / (1024.0 * 1024.0);
  state.counters["file_MB"] = fileMb;
  state.counters["added_peak_MB"] = memory.AddedMb();
  state.counters["peak_per_file_size"] = fileMb > 0 ? memory.AddedMb() / fileMb : 0.0;
}

void BM_ReadWorkbookRows(benchmark::State &state) {
  qint64 cells = 0;
  Fixture();
  bench::PeakMemory memory;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    Infeed3Xls::TxlsFile file;
    file.FileName = Fixture().file;
    file.LoadShape();
    cells = 0;
    for (int s = 0; s < file.SheetCount(); ++s) {
      Infeed3Xls::TxlsRowReader rows(file, s);
      while (rows.Next())
        for (const auto &cell : rows.Cells()) {
          benchmark::DoNotOptimize(cell->AsString());
          ++cells;
        }
    }
    gRowsSeconds = Seconds(timer);
  }
  state.counters["cells"] = double(cells);
  ReportMemory(state, memory);
}
BENCHMARK(BM_ReadWorkbookRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import of the first sheet's ten columns into a destination that counts.
void BM_ImportSheet(benchmark::State &state) {
  Fixture();
  qint64 rows = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    TInfeed3XLS importer;
    QStringList map;
    for (int c = 1; c <= 10; ++c)
      map << QStringLiteral("c%1=%2-COLFINISH").arg(c).arg(Infeed3Xls::CellName(0, c - 1));
    rows = bench::CountImportedRows(importer, Fixture().file, map);
  }
  state.counters["rows"] = double(rows);
  ReportMemory(state, memory);
}
BENCHMARK(BM_ImportSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibreOfficeToCsv(benchmark::State &state) {
  Fixture();
  QTemporaryDir profile, out;
  for (auto _ : state) {
    if (Smoke())
      continue; // LibreOffice is compared in full runs only
    QElapsedTimer timer;
    timer.start();
    QProcess soffice;
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
         QStringLiteral("--outdir"), out.path(), Fixture().file});
    soffice.waitForFinished(-1);
    const QFileInfo csv(out.filePath(QStringLiteral("big.csv")));
    if (soffice.exitCode() != 0 || !csv.exists())
      state.SkipWithError("LibreOffice wrote no CSV");
    state.counters["csv_MB"] = double(csv.size()) / (1024.0 * 1024.0);
    // The reads above against this conversion (the goal: at most 1).
    const double peer = Seconds(timer);
    state.counters["whole_read_per_soffice"] = peer > 0 ? gWholeSeconds / peer : 0.0;
    state.counters["rows_read_per_soffice"] = peer > 0 ? gRowsSeconds / peer : 0.0;
  }
}
BENCHMARK(BM_LibreOfficeToCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
