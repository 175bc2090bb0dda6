// Record buffer: appending and sorting rows of an integer, a float and a
// wide-text column, with the memory a record takes beside the raw size of
// its values (4 + 8 bytes plus the text's UTF-16 bytes).

#include "dataaccess/dataset/SqlBuffer.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QtGlobal>

namespace {

int rowCount() {
  return qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE") ? 2000 : 1000000;
}

char ids[3];

void bind(TSqlBuffer &buffer) {
  buffer.BindFields(nullptr,
                    {TZFieldInfo{reinterpret_cast<TField *>(&ids[0]), "id", ftInteger, 0,
                                 TSqlBuffer::NaturalDataSize(ftInteger, 0), 1, true, false},
                     TZFieldInfo{reinterpret_cast<TField *>(&ids[1]), "amount", ftFloat, 0,
                                 TSqlBuffer::NaturalDataSize(ftFloat, 0), 2, false, false},
                     TZFieldInfo{reinterpret_cast<TField *>(&ids[2]), "name", ftWideString, 20,
                                 TSqlBuffer::NaturalDataSize(ftWideString, 20), 3, false, false}});
}

// Text of 10 characters, as a typical short name column.
void fill(TSqlBuffer &buffer, int n, qint64 &rawBytes) {
  QRandomGenerator rng(7);
  const PFieldDesc id = buffer.SqlFields()->GetItem(0);
  const PFieldDesc amount = buffer.SqlFields()->GetItem(1);
  const PFieldDesc name = buffer.SqlFields()->GetItem(2);
  rawBytes = 0;
  for (int i = 0; i < n; ++i) {
    PRecordData r = buffer.Add();
    buffer.SetFieldValue(id, int(rng.bounded(1 << 30)), r);
    buffer.SetFieldValue(amount, rng.generateDouble(), r);
    const QString text = QString::number(rng.bounded(1u << 31)).leftJustified(10, u'x');
    buffer.SetFieldValue(name, text, r);
    rawBytes += 4 + 8 + text.size() * 2;
  }
}

void BM_SqlBufferAppend(benchmark::State &state) {
  const int n = rowCount();
  qint64 raw = 0;
  double perRecord = 0;
  for (auto _ : state) {
    TSqlBuffer buffer(nullptr);
    bind(buffer);
    fill(buffer, n, raw);
    // The record slots plus, per wide text, the QString object and its
    // shared data (header, characters, terminator).
    const qint64 slots = qint64(buffer.Capacity()) * (buffer.ItemSize() + 1);
    const qint64 perText = sizeof(QString) + 32 + (10 + 1) * 2;
    perRecord = double(slots + qint64(n) * perText) / n;
    benchmark::DoNotOptimize(buffer.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes_per_record"] = perRecord;
  state.counters["raw_bytes_per_record"] = double(raw) / n;
}
BENCHMARK(BM_SqlBufferAppend)->Unit(benchmark::kMillisecond);

// Rows as a fetch stores them, from the server's text of each value: the
// texts go into the buffer's shared blocks as their UTF-8 bytes.
void BM_SqlBufferAppendServerRows(benchmark::State &state) {
  const int n = rowCount();
  double perRecord = 0;
  for (auto _ : state) {
    TSqlBuffer buffer(nullptr);
    bind(buffer);
    QRandomGenerator rng(7);
    const PFieldDesc id = buffer.SqlFields()->GetItem(0);
    const PFieldDesc amount = buffer.SqlFields()->GetItem(1);
    const PFieldDesc name = buffer.SqlFields()->GetItem(2);
    for (int i = 0; i < n; ++i) {
      PRecordData r = buffer.Add();
      buffer.StoreServerValue(id, QByteArray::number(rng.bounded(1 << 30)), r);
      buffer.StoreServerValue(amount, QByteArray::number(rng.generateDouble(), 'g', 17), r);
      buffer.StoreServerValue(name,
                              QByteArray::number(rng.bounded(1u << 31)).leftJustified(10, 'x'), r);
    }
    // The record slots plus, per text, its length and bytes (4-byte aligned).
    const qint64 slots = qint64(buffer.Capacity()) * (buffer.ItemSize() + 1);
    perRecord = double(slots + qint64(n) * (4 + 12)) / n;
    benchmark::DoNotOptimize(buffer.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes_per_record"] = perRecord;
}
BENCHMARK(BM_SqlBufferAppendServerRows)->Unit(benchmark::kMillisecond);

void BM_SqlBufferSort(benchmark::State &state) {
  const int n = rowCount();
  TSqlBuffer buffer(nullptr);
  bind(buffer);
  qint64 raw = 0;
  fill(buffer, n, raw);
  const char *keys[] = {"id", "name", "amount,id"};
  const QString key = QString::fromLatin1(keys[state.range(0)]);
  for (auto _ : state) {
    state.PauseTiming();
    buffer.ClearSort();
    state.ResumeTiming();
    buffer.SetSort(key, stAscending);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(key.toStdString());
}
BENCHMARK(BM_SqlBufferSort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
