#pragma once

// The rows the export benchmarks write: a source that makes its rows as
// they are read, ten columns of integers, texts, floats, dates and large
// integers; 10^5 rows, TESSALY_BENCH_EXPORT_ROWS changes the count and the
// smoke run uses 1000.

#include "exportlib/core/Outfeed4DataSet.h"
#include "exportlib/formats/Outfeed4ASCII.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace bench_export {

inline int RowCount(int rows = 100000) {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1000;
  bool ok = false;
  const int n = qEnvironmentVariable("TESSALY_BENCH_EXPORT_ROWS").toInt(&ok);
  return ok && n > 0 ? n : rows;
}

// A source whose fields make their values from the row number as they are
// read: the fields are made by the benchmark (with this source and their
// index).
class GeneratedRows : public IOutfeedDataSet {
public:
  using TMakeField = std::function<std::unique_ptr<IOutfeedField>(const GeneratedRows *, int)>;
  GeneratedRows(int rows, int columns, const TMakeField &make) : FRows(rows) {
    for (int i = 0; i < columns; ++i)
      FFields.push_back(make(this, i));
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
  std::vector<std::unique_ptr<IOutfeedField>> FFields;
};

constexpr int kColumns = 10;

class GeneratedField : public IOutfeedField {
public:
  GeneratedField(const GeneratedRows *owner, int index) : FOwner(owner), FIndex(index) {}
  QString FieldName() const override { return QStringLiteral("c%1").arg(FIndex); }
  TOutfeedFieldType DataType() const override {
    static const TOutfeedFieldType types[] = {
        TOutfeedFieldType::ftInteger, TOutfeedFieldType::ftString, TOutfeedFieldType::ftFloat,
        TOutfeedFieldType::ftDate, TOutfeedFieldType::ftLargeint};
    return types[FIndex % 5];
  }
  int DisplayWidth() const override { return 12; }
  int Size() const override { return FIndex % 5 == 1 ? 30 : 0; }
  int DataSize() const override { return 8; }
  bool IsNull() const override { return false; }
  QVariant Value() const override;

private:
  const GeneratedRows *FOwner;
  int FIndex;
};

// Ten columns of integers, texts, floats, dates and large integers.
class GeneratedDataSet : public GeneratedRows {
public:
  explicit GeneratedDataSet(int rows)
      : GeneratedRows(rows, kColumns, [](const GeneratedRows *owner, int index) {
          return std::make_unique<GeneratedField>(owner, index);
        }) {}
};

inline QVariant GeneratedField::Value() const {
  const int row = FOwner->Row();
  switch (FIndex % 5) {
  case 0:
    return row + FIndex;
  case 1:
    return QStringLiteral("Name %1 & <%2>").arg(row).arg(FIndex);
  case 2:
    return row * 1.25 + FIndex;
  case 3:
    return QDate(2020, 1, 1).addDays((row + FIndex) % 3000);
  default:
    return qint64(row) * 1000003;
  }
}

inline const QString kOutput = QDir::temp().filePath(
    QStringLiteral("tessaly-bench-office-%1").arg(QCoreApplication::applicationPid()));

inline double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// One export of the rows to a file per iteration: rows per second, the
// file's size and the peak memory. `setup`, when given, adds to each
// exporter's settings before its run.
template <class Exporter> void ExportWith(benchmark::State &state, void (*setup)(Exporter &)) {
  const QString file = kOutput + QStringLiteral(".out");
  qint64 rows = 0;
  for (auto _ : state) {
    GeneratedDataSet source(RowCount());
    Exporter exporter;
    if constexpr (std::is_same_v<Exporter, TOutfeed4ASCII>)
      exporter.SetExportType(etCSV);
    exporter.SetDataSet(&source);
    exporter.SetFileName(file);
    if (setup)
      setup(exporter);
    exporter.Execute();
    rows += exporter.RecordCounter();
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(file).size());
  state.counters["peak_rss_mb"] = PeakRssMb();
  QFile::remove(file);
}

template <class Exporter> void Export(benchmark::State &state) {
  ExportWith<Exporter>(state, nullptr);
}

} // namespace bench_export
