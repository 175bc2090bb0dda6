// The XLSX and ODS readers over a sheet of rows x 10 columns that
// LibreOffice wrote (numbers and texts), every cell's text taken as the
// importers do; beside them LibreOffice converting each file to CSV. The
// peak resident memory of the process is reported after each read, and the
// memory a read added at its peak against the size of its file; the ratios
// of each read to its conversion and of its memory to its file are printed
// at the end. The import wizard's preview of each file is measured the same
// way. TESSALY_BENCH_ROWS and TESSALY_BENCH_COLS set the sheet's size
// (default 100000 x 10, a file of about 4 MB). A DOCX document of one table
// of the same rows and columns (written here) is read whole and imported
// the same way, for its time and memory.

#include "importlib/office/Infeed3Docx.h"
#include "importlib/office/Infeed3ODS.h"
#include "importlib/office/Infeed3Xlsx.h"
#include "platform/office/Zip.h"
#include "platform/rtl/Streams.h"
#include "wizards/import/ImportEngine.h"
#include "wizards/import/ImportSourcePreview.h"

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
#include <functional>
#include <functional>

namespace {

bool Smoke() {
  return std::getenv("TESSALY_BENCH_SMOKE") != nullptr;
}

// Wall time, and the processor time of the process and of the child
// processes it waited for (LibreOffice), since it was made: the machine may
// be shared, and processor times stay comparable where wall times do not.
class TClock {
public:
  TClock() : FSelf(CpuOf(RUSAGE_SELF)), FChildren(CpuOf(RUSAGE_CHILDREN)) { FTimer.start(); }
  double Wall() const { return double(FTimer.nsecsElapsed()) / 1e9; }
  double Cpu() const { return CpuOf(RUSAGE_SELF) - FSelf; }
  double ChildCpu() const { return CpuOf(RUSAGE_CHILDREN) - FChildren; }

private:
  static double CpuOf(int Who) {
    rusage usage{};
    getrusage(Who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  QElapsedTimer FTimer;
  double FSelf, FChildren;
};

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

// The document: a table of the sheet's size, numbers and texts as in the
// sheet, each cell a paragraph of one run, as word processors write them.
struct TDocxFixture {
  QTemporaryDir dir;
  QString docx;
  int cols = 10;
  TDocxFixture() {
    const char *wanted = std::getenv("TESSALY_BENCH_ROWS");
    const int rows = Smoke() ? 100 : wanted ? std::atoi(wanted) : 100000;
    const char *wantedCols = std::getenv("TESSALY_BENCH_COLS");
    cols = wantedCols && std::atoi(wantedCols) > 0 ? std::atoi(wantedCols) : 10;
    docx = dir.filePath(QStringLiteral("big.docx"));
    QByteArray doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:tbl>"
        "<w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
    for (int c = 0; c < cols; ++c)
      doc += "<w:gridCol w:w=\"900\"/>";
    doc += "</w:tblGrid>";
    for (int r = 0; r < rows; ++r) {
      doc += "<w:tr>";
      for (int c = 0; c < cols; ++c) {
        const QByteArray v = c % 3 == 0 ? QByteArray::number(r * 10.25 + c)
                                        : "text " + QByteArray::number((r * 7 + c) % 5000);
        doc += "<w:tc><w:tcPr><w:tcW w:w=\"900\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + v +
               "</w:t></w:r></w:p></w:tc>";
      }
      doc += "</w:tr>";
    }
    doc += "</w:tbl><w:p/></w:body></w:document>";
    TFileStream out(docx, fmCreate);
    TZipWriter zip(&out);
    zip.AddBytes(QStringLiteral("word/document.xml"), doc);
    zip.Finish();
  }
};

TDocxFixture &DocxFixture() {
  static TDocxFixture f;
  return f;
}

// Each read's seconds and added peak memory (MB), and the seconds of
// LibreOffice's conversion of the same file, for the ratios printed at the
// end.
struct TFigures {
  double ReadSeconds = 0, AddedMb = 0, FileMb = 0, PeerSeconds = 0;
  // processor seconds of the read and of the conversion
  double ReadCpu = 0, PeerCpu = 0;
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
TFigures gXlsx, gXlsxImport, gOds, gOdsImport, gXlsxPreview, gOdsPreview, gOdsShape, gDocx,
    gDocxImport;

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
    TClock timer;
    if (!Guarded(state, gXlsx, [&] {
          TXlsxFile file;
          file.SetFileName(Fixture().xlsx);
          file.Load();
          const TXlsxWorkSheet &sheet = *file.Workbook().WorkSheets().GetFirstSheet();
          cells = TakeTexts(sheet.DataCells(), sheet.ColCount(), sheet.RowCount());
        }))
      return;
    gXlsx.ReadSeconds = timer.Wall();
    gXlsx.ReadCpu = timer.Cpu();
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
    TClock timer;
    if (!Guarded(state, gOds, [&] {
          TODSFile file;
          file.SetFileName(Fixture().ods);
          file.Load();
          const TODSSpreadSheet &sheet = *file.Workbook().SpreadSheets().Items(0);
          cells = TakeTexts(sheet.DataCells(), sheet.ColCount(), sheet.RowCount());
        }))
      return;
    gOds.ReadSeconds = timer.Wall();
    gOds.ReadCpu = timer.Cpu();
  }
  state.counters["cells"] = double(cells);
  state.counters["peak_MB"] = PeakMb();
  ReportMemory(state, memory, Fixture().ods, gOds);
}
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first pass of the ODS import alone: the tables and their extents.
void BM_ShapeOds(benchmark::State &state) {
  Fixture();
  bench::PeakMemory memory;
  for (auto _ : state) {
    TClock timer;
    if (!Guarded(state, gOdsShape, [&] {
          TODSFile file;
          file.SetFileName(Fixture().ods);
          const auto package = file.OpenPackage();
          file.Workbook().LoadShape(*package);
          state.counters["rows"] = file.Workbook().SpreadSheets().Items(0)->RowCount();
          state.counters["read_bytes"] = file.Workbook().ReadBytes();
        }))
      return;
    gOdsShape.ReadSeconds = timer.Wall();
    gOdsShape.ReadCpu = timer.Cpu();
  }
  ReportMemory(state, memory, Fixture().ods, gOdsShape);
}
BENCHMARK(BM_ShapeOds)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import of the sheet's columns into a destination that counts the
// rows: the way the import wizard reads a sheet.
template <class TImporter>
void ImportSheet(benchmark::State &state, const QString &File, const QStringList &Map,
                 TFigures &Figures, const std::function<void(TImporter &)> &Setup = {}) {
  qint64 rows = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    TClock timer;
    if (!Guarded(state, Figures, [&] {
          TImporter importer;
          if (Setup)
            Setup(importer);
          rows = bench::CountImportedRows(importer, File, Map);
        }))
      return;
    Figures.ReadSeconds = timer.Wall();
    Figures.ReadCpu = timer.Cpu();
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

// The document read whole, and its table imported by columns.
void BM_ReadDocx(benchmark::State &state) {
  DocxFixture();
  qint64 rows = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    TClock timer;
    if (!Guarded(state, gDocx, [&] {
          TDocxFile file;
          file.SetFileName(DocxFixture().docx);
          file.Load();
          rows = qint64(file.Tables().at(0).Rows.size());
        }))
      return;
    gDocx.ReadSeconds = timer.Wall();
    gDocx.ReadCpu = timer.Cpu();
  }
  state.counters["rows"] = double(rows);
  ReportMemory(state, memory, DocxFixture().docx, gDocx);
}
BENCHMARK(BM_ReadDocx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportDocx(benchmark::State &state) {
  QStringList map;
  for (int c = 1; c <= DocxFixture().cols; ++c)
    map << QStringLiteral("c%1=%1").arg(c);
  ImportSheet<TInfeed3Docx>(state, DocxFixture().docx, map, gDocxImport,
                            [](TInfeed3Docx &Importer) { Importer.SetTableNumber(1); });
}
BENCHMARK(BM_ImportDocx)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import wizard's preview of the file: its sheets' first rows and
// columns, read as the mapping page reads them.
void Preview(benchmark::State &state, TImportType Type, const QString &File, TFigures &Figures) {
  qint64 cells = 0;
  bench::PeakMemory memory;
  for (auto _ : state) {
    TClock timer;
    if (!Guarded(state, Figures, [&] {
          TImportEngine engine;
          engine.SetImportType(Type);
          engine.SetFileName(File);
          const TImportPreview preview = LoadImportPreview(engine);
          cells = 0;
          for (const TImportPreview::TSheet &sheet : preview.Sheets)
            for (const QStringList &row : sheet.Rows)
              cells += row.size();
        }))
      return;
    Figures.ReadSeconds = timer.Wall();
    Figures.ReadCpu = timer.Cpu();
  }
  state.counters["cells"] = double(cells);
  ReportMemory(state, memory, File, Figures);
}

void BM_PreviewXlsx(benchmark::State &state) {
  Preview(state, itXlsx, Fixture().xlsx, gXlsxPreview);
}
BENCHMARK(BM_PreviewXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PreviewOds(benchmark::State &state) {
  Preview(state, itODS, Fixture().ods, gOdsPreview);
}
BENCHMARK(BM_PreviewOds)->Unit(benchmark::kMillisecond)->Iterations(1);

void LibreOfficeToCsv(benchmark::State &state, bool xlsx) {
  Fixture();
  QTemporaryDir out;
  for (auto _ : state) {
    if (Smoke())
      continue; // LibreOffice is compared in full runs only
    TClock timer;
    if (!Convert(Fixture().profile.path(), xlsx ? Fixture().xlsx : Fixture().ods,
                 QStringLiteral("csv"), out.path()) ||
        QFileInfo(out.filePath(QStringLiteral("big.csv"))).size() == 0)
      state.SkipWithError("LibreOffice wrote no CSV");
    const double peer = timer.Wall(), peerCpu = timer.ChildCpu();
    TFigures &figures = xlsx ? gXlsx : gOds;
    for (TFigures *f : {&figures, &(xlsx ? gXlsxImport : gOdsImport),
                        &(xlsx ? gXlsxPreview : gOdsPreview), xlsx ? nullptr : &gOdsShape})
      if (f) {
        f->PeerSeconds = peer;
        f->PeerCpu = peerCpu;
      }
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
  if (f.PeerCpu > 0)
    std::printf("ratio %s read / soffice to CSV: processor time %.2fx (%.3f s / %.3f s)\n", kind,
                f.ReadCpu / f.PeerCpu, f.ReadCpu, f.PeerCpu);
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
  PrintRatios("ODS import's first pass", gOdsShape);
  PrintRatios("XLSX wizard preview", gXlsxPreview);
  PrintRatios("ODS wizard preview", gOdsPreview);
  PrintRatios("DOCX", gDocx);
  PrintRatios("DOCX import", gDocxImport);
  return 0;
}
