// Writing rows to each document and data format: RTF, DBF, PDF, SQL, HTML
// and XML, from a source that makes its rows as they are read (so the
// figures are those of the formats, not of a server). 10^6 rows of an
// integer, a text, a float and a date; TESSALY_BENCH_EXPORT_ROWS changes
// the count, the smoke run uses 1000.

#include "exportlib/formats/Outfeed4DBF.h"
#include "exportlib/formats/Outfeed4HTML.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "exportlib/formats/Outfeed4RTF.h"
#include "exportlib/formats/Outfeed4SQL.h"
#include "exportlib/formats/Outfeed4XML.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

int RowCount() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1000;
  bool ok = false;
  const int n = qEnvironmentVariable("TESSALY_BENCH_EXPORT_ROWS").toInt(&ok);
  return ok && n > 0 ? n : 1000000;
}

class GeneratedDataSet;

class GeneratedField : public IOutfeedField {
public:
  GeneratedField(const GeneratedDataSet *owner, int index) : FOwner(owner), FIndex(index) {}
  QString FieldName() const override;
  TOutfeedFieldType DataType() const override;
  int DisplayWidth() const override { return FIndex == 1 ? 30 : 12; }
  int Size() const override { return FIndex == 1 ? 30 : 0; }
  int DataSize() const override { return 8; }
  bool IsNull() const override { return false; }
  QVariant Value() const override;

private:
  const GeneratedDataSet *FOwner;
  int FIndex;
};

// Rows made from their number: id, a text, an amount and a day.
class GeneratedDataSet : public IOutfeedDataSet {
public:
  explicit GeneratedDataSet(int rows) : FRows(rows) {
    for (int i = 0; i < 4; ++i)
      FFields.push_back(std::make_unique<GeneratedField>(this, i));
  }
  int Row() const { return FCursor; }
  bool Active() const override { return true; }
  void Open() override {}
  void Close() override {}
  int FieldCount() const override { return int(FFields.size()); }
  IOutfeedField *Field(int index) const override {
    return index >= 0 && index < FieldCount() ? FFields[size_t(index)].get() : nullptr;
  }
  IOutfeedField *FindField(const QString &name) const override {
    for (const auto &f : FFields)
      if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
        return f.get();
    return nullptr;
  }
  bool IsEmpty() const override { return FRows == 0; }
  int RecordCount() const override { return FRows; }
  void First() override { FCursor = 0; }
  void Next() override { ++FCursor; }
  bool Eof() const override { return FCursor >= FRows; }
  QByteArray GetBookmark() const override { return QByteArray::number(FCursor); }
  void GotoBookmark(const QByteArray &b) override { FCursor = b.toInt(); }

private:
  int FRows;
  int FCursor = 0;
  std::vector<std::unique_ptr<GeneratedField>> FFields;
};

QString GeneratedField::FieldName() const {
  static const char *const names[] = {"id", "name", "amount", "day"};
  return QString::fromLatin1(names[FIndex]);
}

TOutfeedFieldType GeneratedField::DataType() const {
  static const TOutfeedFieldType types[] = {TOutfeedFieldType::ftInteger,
                                            TOutfeedFieldType::ftString, TOutfeedFieldType::ftFloat,
                                            TOutfeedFieldType::ftDate};
  return types[FIndex];
}

QVariant GeneratedField::Value() const {
  const int row = FOwner->Row();
  switch (FIndex) {
  case 0:
    return row + 1;
  case 1:
    return QStringLiteral("Name %1, \"q\" (x)").arg(row);
  case 2:
    return row * 1.25;
  default:
    return QDate(2020, 1, 1).addDays(row % 3000);
  }
}

const QString kOutput = QDir::temp().filePath(
    QStringLiteral("tessaly-bench-formats-%1.out").arg(QCoreApplication::applicationPid()));

template <class Exporter> void Export(benchmark::State &state) {
  qint64 rows = 0;
  for (auto _ : state) {
    GeneratedDataSet source(RowCount());
    Exporter exporter;
    exporter.SetDataSet(&source);
    exporter.SetFileName(kOutput);
    exporter.Execute();
    rows += exporter.RecordCounter();
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(kOutput).size());
  QFile::remove(kOutput);
  QFile::remove(QFileInfo(kOutput).path() + u'/' + QFileInfo(kOutput).completeBaseName() +
                QStringLiteral(".dbt"));
}

BENCHMARK_TEMPLATE(Export, TOutfeed4RTF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4DBF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4PDF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4SQL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4HTML)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4XML)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
