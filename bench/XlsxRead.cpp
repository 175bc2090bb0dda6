// The XLSX and ODS readers over a sheet of rows x 10 columns that
// LibreOffice wrote (numbers, texts and dates), every cell's text taken as
// the importers do; beside them LibreOffice converting the XLSX to CSV. The
// peak resident memory of the process is reported after each read, and the
// memory a read added at its peak against the size of its file.

#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3Xlsx.h"

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/resource.h>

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
  TFixture() {
    // TESSALY_BENCH_ROWS sets another size (10^6 rows for the full figure).
    const char *wanted = std::getenv("TESSALY_BENCH_ROWS");
    const int rows = Smoke() ? 100 : wanted ? std::atoi(wanted) : 100000;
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
      for (int c = 0; c < 10; ++c) {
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
    xlsx = dir.filePath(QStringLiteral("big.xlsx"));
    ods = dir.filePath(QStringLiteral("big.ods"));
  }
};

TFixture &Fixture() {
  static TFixture f;
  return f;
}

// The seconds the XLSX read took, for its ratio to LibreOffice's conversion.
double gXlsxSeconds = 0;

// The memory the read added at its peak, in MB and as a multiple of the
// file's size.
void ReportMemory(benchmark::State &state, const bench::PeakMemory &memory, const QString &file) {
  const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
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
    TXlsxFile file;
    file.SetFileName(Fixture().xlsx);
    file.Load();
    const TXlsxWorkSheet &sheet = *file.Workbook().WorkSheets().GetFirstSheet();
    cells = TakeTexts(sheet.DataCells(), sheet.ColCount(), sheet.RowCount());
    gXlsxSeconds = double(timer.nsecsElapsed()) / 1e9;
  }
  state.counters["cells"] = double(cells);
  state.counters["peak_MB"] = PeakMb();
  ReportMemory(state, memory, Fixture().xlsx);
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadOds(benchmark::State &state) {
  Fixture();
  qint64 cells = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    TODSFile file;
    file.SetFileName(Fixture().ods);
    file.Load();
    const TODSSpreadSheet &sheet = *file.Workbook().SpreadSheets().Items(0);
    cells = TakeTexts(sheet.DataCells(), sheet.ColCount(), sheet.RowCount());
  }
  state.counters["cells"] = double(cells);
  state.counters["peak_MB"] = PeakMb();
  ReportMemory(state, memory, Fixture().ods);
}
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibreOfficeToCsv(benchmark::State &state) {
  Fixture();
  QTemporaryDir out;
  for (auto _ : state) {
    if (Smoke())
      continue; // LibreOffice is compared in full runs only
    QElapsedTimer timer;
    timer.start();
    Convert(Fixture().profile.path(), Fixture().xlsx, QStringLiteral("csv"), out.path());
    // The XLSX read against this conversion (the goal: at most 1).
    const double peer = double(timer.nsecsElapsed()) / 1e9;
    state.counters["xlsx_read_per_soffice"] = peer > 0 ? gXlsxSeconds / peer : 0.0;
  }
}
BENCHMARK(BM_LibreOfficeToCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
