// Writing rows to the office package formats beside the CSV text exporter,
// from a source that makes its rows as they are read: 10^5 rows of ten
// columns (integers, texts, floats, dates); TESSALY_BENCH_EXPORT_ROWS
// changes the count, the smoke run uses 1000. The "peak_rss_mb" counter is
// the process's peak resident memory after the run: the package writers
// stream their parts to files, so it must not grow with the rows. The
// XLSX figure stands beside libxlsxwriter in its constant-memory mode
// writing the same cells.

#include "exportlib/formats/Outfeed4ASCII.h"
#include "exportlib/formats/Outfeed4Docx.h"
#include "exportlib/formats/Outfeed4ODS.h"
#include "exportlib/formats/Outfeed4ODT.h"
#include "exportlib/formats/Outfeed4Xlsx.h"

#include "ExportRows.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace bench_export;

// The same cells through libxlsxwriter: numbers, texts and dates (day
// numbers with a date format), one row at a time.
void Libxlsxwriter(benchmark::State &state) {
  const QByteArray file = QFile::encodeName(kOutput + QStringLiteral(".xlsx"));
  qint64 rows = 0;
  for (auto _ : state) {
    GeneratedDataSet source(RowCount());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "dd.mm.yyyy");
    for (int c = 0; c < kColumns; ++c)
      worksheet_write_string(sheet, 0, lxw_col_t(c),
                             source.Field(c)->FieldName().toUtf8().constData(), nullptr);
    for (source.First(); !source.Eof(); source.Next()) {
      const lxw_row_t row = lxw_row_t(source.Row() + 1);
      for (int c = 0; c < kColumns; ++c) {
        const QVariant v = source.Field(c)->Value();
        switch (c % 5) {
        case 1:
          worksheet_write_string(sheet, row, lxw_col_t(c), v.toString().toUtf8().constData(),
                                 nullptr);
          break;
        case 3:
          worksheet_write_number(sheet, row, lxw_col_t(c),
                                 double(QDate(1899, 12, 30).daysTo(v.toDate())), date);
          break;
        default:
          worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
        }
      }
      ++rows;
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
      state.SkipWithError("libxlsxwriter could not write the workbook");
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(QFile::decodeName(file)).size());
  state.counters["peak_rss_mb"] = PeakRssMb();
  QFile::remove(QFile::decodeName(file));
}

// CSV first: the peak memory of the later runs can only be higher.
BENCHMARK_TEMPLATE(Export, TOutfeed4ASCII)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4Xlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Libxlsxwriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4ODS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4Docx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4ODT)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
