// The XLSX and ODS readers over a sheet of rows x 10 columns that
// LibreOffice wrote (numbers and texts), every cell's text taken as the
// importers do; beside them LibreOffice converting each file to CSV. The
// peak resident memory of the process is reported after each read, and the
// memory a read added at its peak against the size of its file; the ratios
// of each read to its conversion and of its memory to its file are printed
// at the end. TESSALY_BENCH_ROWS and TESSALY_BENCH_COLS set the sheet's size
// (default 100000 x 10, a file of about 4 MB).

#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3Xlsx.h"

#include "bench/ImportCount.h"
#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool Smoke() {
  return std::getenv("TESSALY_BENCH_SMOKE") != nullptr;
}

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

bool Convert(const QString &Profile, const QString &Source, const QString &Filter,
             const QString &OutDir) {
  QProcess soffice;
  soffice.start(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"), Filter,
                 QStringLiteral("--outdir"), OutDir, Source});
  return soffice.waitForFinished(-1) && soffice.exitCode() == 0;
}

struct TFixture {
  QTemporaryDir dir, profile;
  QString xlsx, ods;
  int cols = 10;
  TFixture() {
    // TESSALY_BENCH_ROWS sets another size (10^6 rows for the full figure).
    const char *wanted = std::getenv("TESSALY_BENCH_ROWS");
    const int rows = Smoke() ? 100 : wanted ? std::atoi(wanted) : 100000;
    const char *wantedCols = std::getenv("TESSALY_BENCH_COLS");
    cols = wantedCols && std::atoi(wantedCols) > 0 ? std::atoi(wantedCols) : 10;
    const QString fods = dir.filePath(QStringLiteral("big.fods"));
    QFile f(fods);
    f.open(QIODevice::WriteOnly);
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Big">
)");
    for (int r = 0; r < rows; ++r) {
      QByteArray row = "<table:table-row>";
      for (int c = 0; c < cols; ++c) {
        if (c % 3 == 0) {
          const QByteArray v = QByteArray::number(r * 10.25 + c);
          row += "<table:table-cell office:value-type=\"float\" office:value=\"" + v +
                 "\"><text:p>" + v + "</text:p></table:table-cell>";
        } else {
          const QByteArray t = "text " + QByteArray::number((r * 7 + c) % 5000);
          row += "<table:table-cell office:value-type=\"string\"><text:p>" + t +
                 "</text:p></table:table-cell>";
        }
      }
      f.write(row + "</table:table-row>\n");
    }
    f.write("</table:table></office:spreadsheet></office:body></office:document>\n");
    f.close();
    Convert(profile.path(), fods, QStringLiteral("xlsx"), dir.path());
    Convert(profile.path(), fods, QStringLiteral("ods"), dir.path());
    QFile::remove(fods); // the flat file is ten times the others
    xlsx = dir.filePath(QStringLiteral("big.xlsx"));
    ods = dir.filePath(QStringLiteral("big.ods"));
  }
};

TFixture &Fixture() {
  static TFixture f;
  return f;
}

// Each read's seconds and added peak memory (MB), and the seconds of
// LibreOffice's conversion of the same file, for the ratios printed at the
// end.
struct TFigures {
  double ReadSeconds = 0, AddedMb = 0, FileMb = 0, PeerSeconds = 0;
  QString Error; // the read refused the file
};

// Runs a read; a file the reader refuses (a package above its cap) is
// reported as the benchmark's error and in the ratios.
template <class TRead> bool Guarded(benchmark::State &state, TFigures &Figures, TRead Read) {
  try {
    Read();
    return true;
  } catch (const std::exception &e) {
    Figures.Error = QString::fromUtf8(e.what());
    state.SkipWithError(e.what());
    return false;
  }
}
TFigures gXlsx, gXlsxImport, gOds, gOdsImport;

// The memory the read added at its peak, in MB and as a multiple of the
// file's size.
void ReportMemory(benchmark::State &state, const bench::PeakMemory &memory, const QString &file,
                  TFigures &figures) {
  const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
  figures.FileMb = fileMb;
  figures.AddedMb = memory.AddedMb();
  state.counters["file_MB"] = fileMb;
  state.counters["added_peak_MB"] = memory.AddedMb();
  state.counters["peak_per_file_size"] = fileMb > 0 ? memory.AddedMb() / fileMb : 0.0;
}

qint64 TakeTexts(const TVantixWideStringGrid &Grid, int Cols, int Rows) {
  qint64 cells = 0;
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) {
      benchmark::DoNotOptimize(Grid.Cells(c, r));
      ++cells;
    }
  return cells;
}

void BM_ReadXlsx(benchmark::State &state) {
  Fixture();
  qint64 cells = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    if (!Guarded(state, gXlsx, [&] {
          TXlsxFile file;
          file.SetFileName(Fixture().xlsx);
          file.Load();
          const TXlsxWorkSheet &sheet = *file.Workbook().WorkSheets().GetFirstSheet();
          cells = TakeTexts(sheet.DataCells(), sheet.ColCount(), sheet.RowCount());
        }))
      return;
    gXlsx.ReadSeconds = double(timer.nsecsElapsed()) / 1e9;
  }
  state.counters["cells"] = double(cells);
  state.counters["peak_MB"] = PeakMb();
  ReportMemory(state, memory, Fixture().xlsx, gXlsx);
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadOds(benchmark::State &state) {
  Fixture();
  qint64 cells = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    if (!Guarded(state, gOds, [&] {
          TODSFile file;
          file.SetFileName(Fixture().ods);
          file.Load();
          const TODSSpreadSheet &sheet = *file.Workbook().SpreadSheets().Items(0);
          cells = TakeTexts(sheet.DataCells(), sheet.ColCount(), sheet.RowCount());
        }))
      return;
    gOds.ReadSeconds = double(timer.nsecsElapsed()) / 1e9;
  }
  state.counters["cells"] = double(cells);
  state.counters["peak_MB"] = PeakMb();
  ReportMemory(state, memory, Fixture().ods, gOds);
}
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import of the sheet's columns into a destination that counts the
// rows: the way the import wizard reads a sheet.
template <class TImporter>
void ImportSheet(benchmark::State &state, const QString &File, const QStringList &Map,
                 TFigures &Figures) {
  qint64 rows = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    if (!Guarded(state, Figures, [&] {
          TImporter importer;
          rows = bench::CountImportedRows(importer, File, Map);
        }))
      return;
    Figures.ReadSeconds = double(timer.nsecsElapsed()) / 1e9;
  }
  state.counters["rows"] = double(rows);
  ReportMemory(state, memory, File, Figures);
}

// Each column mapped from its first cell down.
void BM_ImportXlsx(benchmark::State &state) {
  QStringList map;
  for (int c = 1; c <= Fixture().cols; ++c)
    map << QStringLiteral("c%1=%2-COLFINISH").arg(c).arg(TXlsxRangeItem::CellName(c, 1));
  ImportSheet<TInfeed3Xlsx>(state, Fixture().xlsx, map, gXlsxImport);
}
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each column by its letters.
void BM_ImportOds(benchmark::State &state) {
  QStringList map;
  for (int c = 1; c <= Fixture().cols; ++c)
    map << QStringLiteral("c%1=%2").arg(c).arg(ColumnNumberToLetters(c));
  ImportSheet<TInfeed3ODS>(state, Fixture().ods, map, gOdsImport);
}
BENCHMARK(BM_ImportOds)->Unit(benchmark::kMillisecond)->Iterations(1);

void LibreOfficeToCsv(benchmark::State &state, bool xlsx) {
  Fixture();
  QTemporaryDir out;
  for (auto _ : state) {
    if (Smoke())
      continue; // LibreOffice is compared in full runs only
    QElapsedTimer timer;
    timer.start();
    if (!Convert(Fixture().profile.path(), xlsx ? Fixture().xlsx : Fixture().ods,
                 QStringLiteral("csv"), out.path()) ||
        QFileInfo(out.filePath(QStringLiteral("big.csv"))).size() == 0)
      state.SkipWithError("LibreOffice wrote no CSV");
    const double peer = double(timer.nsecsElapsed()) / 1e9;
    TFigures &figures = xlsx ? gXlsx : gOds;
    figures.PeerSeconds = peer;
    (xlsx ? gXlsxImport : gOdsImport).PeerSeconds = peer;
    state.counters["read_per_soffice"] = peer > 0 ? figures.ReadSeconds / peer : 0.0;
    QFile::remove(out.filePath(QStringLiteral("big.csv")));
  }
}
BENCHMARK_CAPTURE(LibreOfficeToCsv, xlsx, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(LibreOfficeToCsv, ods, false)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintRatios(const char *kind, const TFigures &f) {
  if (!f.Error.isEmpty()) {
    std::printf("ratio %s read: the file was refused (%s)\n", kind, qPrintable(f.Error));
    return;
  }
  if (f.PeerSeconds > 0)
    std::printf("ratio %s read / soffice to CSV: time %.2fx (%.3f s / %.3f s)\n", kind,
                f.ReadSeconds / f.PeerSeconds, f.ReadSeconds, f.PeerSeconds);
  if (f.FileMb > 0)
    std::printf("ratio %s read / file: peak memory added %.2fx (%.1f MB / %.1f MB)\n", kind,
                f.AddedMb / f.FileMb, f.AddedMb, f.FileMb);
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios("XLSX", gXlsx);
  PrintRatios("XLSX import", gXlsxImport);
  PrintRatios("ODS", gOds);
  PrintRatios("ODS import", gOdsImport);
  return 0;
}
