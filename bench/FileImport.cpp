// Reading 10^6 rows (TESSALY_BENCH_ROWS changes it; the smoke run uses
// 1000) from a dBASE table with a memo file and from an XML data packet,
// through the whole import (reader, import row, value rules) into a
// destination that only counts; and the DBF reader alone.

#include "importlib/files/Infeed3DBF.h"
#include "importlib/files/Infeed3XML.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

// The smoke variable wins over TESSALY_BENCH_ROWS whatever its value. An unset, unreadable, zero
// or negative count falls back to 1000000.
qint64 Rows() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1000;
  bool ok = false;
  const qint64 n = qEnvironmentVariable("TESSALY_BENCH_ROWS").toLongLong(&ok);
  return ok && n > 0 ? n : 1000000;
}

// The files carry the pid: runs from several build folders at once share
// the temporary folder, and one run rewriting or removing the table while
// another reads it made the other fail.
QString TempPath(const char *Suffix) {
  return QDir::temp().filePath(QStringLiteral("tessaly-bench-fileimport-%1-%2.%3")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(Rows())
                                   .arg(QLatin1String(Suffix)));
}

// Gives the low Size bytes of Value, lowest first, so Size may be at most 4: LE(193, 2) is C1 00.
QByteArray LE(quint32 Value, int Size) {
  QByteArray b(4, '\0');
  qToLittleEndian(Value, b.data());
  return b.left(Size);
}

// ID N(10), NAME C(30), DAY D, FLAG L, NOTE M(10) with every tenth record
// holding a memo.
const QString &DbfFile() {
  // Written on the first call only. The benchmarks call this before their timing loop, so making
  // the file is not measured, and f and memo are closed before a reader gets the path.
  static const QString path = [] {
    const QString file = TempPath("dbf");
    QFile f(file), memo(TempPath("dbt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !memo.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return file;
    // These lengths must agree with the record length in the header and with the bytes appended
    // for each row; a new field changes all three, and the count of 5.
    struct {
      const char *name;
      char type;
      int len;
    } fields[] = {
        {"ID", 'N', 10}, {"NAME", 'C', 30}, {"DAY", 'D', 8}, {"FLAG", 'L', 1}, {"NOTE", 'M', 10}};
    QByteArray head;
    head += char(0x83);
    // The header length is 32 + 5 * 32 + 1 = 193 bytes, end mark included. The record length is
    // 60: one flag byte and 59 bytes of fields.
    head += QByteArray("\x7C\x0C\x1B", 3) + LE(quint32(Rows()), 4) + LE(32 + 5 * 32 + 1, 2) +
            LE(1 + 10 + 30 + 8 + 1 + 10, 2) + QByteArray(20, '\0');
    // Each descriptor fills 32 bytes: 11 for the padded name, 1 type, 4 zero, 1 length, 15 zero.
    for (const auto &fd : fields)
      head += QByteArray(fd.name).leftJustified(11, '\0') + fd.type + QByteArray(4, '\0') +
              char(fd.len) + QByteArray(15, '\0');
    head += '\x0D';
    f.write(head);
    // Block 0 is taken by the memo file's header, so the first memo lands in block 1.
    QByteArray memoBytes = LE(0, 4) + QByteArray(508, '\0');
    QByteArray block;
    for (qint64 i = 0; i < Rows(); ++i) {
      QByteArray note(10, ' ');
      // The block number is taken before the memo is appended: record 0 points to block 1, record
      // 10 to block 2. Other records keep ten spaces, meaning no memo.
      if (i % 10 == 0) {
        note = QByteArray::number(memoBytes.size() / 512).rightJustified(10, ' ');
        memoBytes += QByteArray("memo of record " + QByteArray::number(i) + "\x1A\x1A")
                         .leftJustified(512, '\0');
      }
      block += ' ' + QByteArray::number(i).rightJustified(10, ' ') +
               ("Name " + QByteArray::number(i)).leftJustified(30, ' ') + "20240229" +
               (i % 2 ? 'T' : 'F') + note;
      // Rows go out in pieces of about 1 MiB, which bounds this buffer; the memo bytes stay in
      // memory until the end.
      if (block.size() > (1 << 20)) {
        f.write(block);
        block.clear();
      }
    }
    f.write(block + '\x1A');
    memo.write(memoBytes);
    return file;
  }();
  return path;
}

const QString &XmlFile() {
  static const QString path = [] {
    const QString file = TempPath("xml");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return file;
    f.write("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">\r\n"
            "<METADATA>\r\n<FIELDS>\r\n<FIELD FieldName=\"id\" FieldType=\"Integer\"/>\r\n"
            "<FIELD FieldName=\"name\" FieldType=\"String\"/>\r\n</FIELDS>\r\n</METADATA>\r\n"
            "<ROWDATA>\r\n");
    QByteArray block;
    for (qint64 i = 0; i < Rows(); ++i) {
      // The entities make the reader decode text: row 7 has the name "Name & 7", a line feed, then
      // "x".
      block += "<ROW id=\"" + QByteArray::number(i) + "\" name=\"Name &amp; " +
               QByteArray::number(i) + "&#10;x\" day=\"2024-02-29\"/>\r\n";
      if (block.size() > (1 << 20)) {
        f.write(block);
        block.clear();
      }
    }
    f.write(block + "</ROWDATA>\r\n</DATAPACKET>\r\n");
    return file;
  }();
  return path;
}

void BM_DbfRead(benchmark::State &state) {
  const QString file = DbfFile();
  for (auto _ : state) {
    TDBFRead reader(file);
    // Nothing here steps to the next record: the loop relies on the reader's own calls to move it
    // on.
    while (!reader.Eof())
      for (int i = 0; i < reader.FieldCount(); ++i)
        benchmark::DoNotOptimize(reader.GetData(i));
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}
BENCHMARK(BM_DbfRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// One import into a destination that counts rows.
template <class Importer>
void RunImport(benchmark::State &state, Importer &importer, const QStringList &map) {
  importer.SetImportDestination(TInfeedDestination::UserDefined);
  importer.SetMap(map);
  qint64 rows = 0;
  // The handler holds references to this call's locals, so the importer must not be executed again
  // after RunImport returns.
  importer.OnUserDefinedImport = [&](TInfeed3 *, TInfeedRow *Row) {
    benchmark::DoNotOptimize(Row->Get(1)->Value());
    ++rows;
  };
  importer.Execute();
  // A short or doubled read is reported as an error instead of passing for a valid time.
  if (rows != Rows())
    state.SkipWithError("not every row was read");
}

void BM_DbfImport(benchmark::State &state) {
  const QString file = DbfFile();
  for (auto _ : state) {
    TInfeed3DBF importer;
    importer.SetFileName(file);
    RunImport(state, importer, {"id=ID", "name=NAME", "day=DAY", "flag=FLAG", "note=NOTE"});
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}
BENCHMARK(BM_DbfImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both captures read the same file and differ only in the OnFly setting.
void BM_XmlImport(benchmark::State &state, bool OnFly) {
  const QString file = XmlFile();
  for (auto _ : state) {
    TInfeed3XML importer;
    importer.SetFileName(file);
    importer.SetWriteOnFly(OnFly);
    RunImport(state, importer, {"id=id", "name=name", "day=day"});
  }
  state.SetItemsProcessed(state.iterations() * Rows());
}
BENCHMARK_CAPTURE(BM_XmlImport, batch, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_XmlImport, on_fly, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The names are built again from the pid and row count, so they match the files written. A file
  // that a filtered run never made is simply not removed.
  QFile::remove(TempPath("dbf"));
  QFile::remove(TempPath("dbt"));
  QFile::remove(TempPath("xml"));
  return 0;
}
