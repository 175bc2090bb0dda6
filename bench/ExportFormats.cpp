// Writing rows to each document and data format: RTF, DBF, PDF, SQL, HTML
// and XML, from a source that makes its rows as they are read (so the
// figures are those of the formats, not of a server). 10^6 rows of an
// integer, a text, a float and a date; TESSALY_BENCH_EXPORT_ROWS changes
// the count, the smoke run uses 1000. With the sandbox server of
// scripts/test (TESSALY_TEST_MYSQL_*) the server's dump tool writes a table
// of the same rows as INSERTs ("--no-create-info") beside the SQL export.

#include "bench/ExportRows.h"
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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

// The smoke run wins over the variable, and a value that is no positive number, such as "0" or
// "abc", falls back to the 10^6 given here.
int RowCount() { return bench_export::RowCount(1000000); }

// One of four columns, picked by FIndex. It stores no data: Value works from the row its owner's
// cursor is on at the moment of the call. The owner holds its fields, so the plain back pointer
// stays good for the field's life.
class GeneratedField : public IOutfeedField {
public:
  GeneratedField(const bench_export::GeneratedRows *owner, int index)
      : FOwner(owner), FIndex(index) {}
  QString FieldName() const override;
  TOutfeedFieldType DataType() const override;
  // 30 matches the VARCHAR(30) of the dump tool's table. At 10^6 rows the longest text, Name
  // 999999, "q" (x), takes 20 characters.
  int DisplayWidth() const override { return FIndex == 1 ? 30 : 12; }
  int Size() const override { return FIndex == 1 ? 30 : 0; }
  int DataSize() const override { return 8; }
  bool IsNull() const override { return false; }
  QVariant Value() const override;

private:
  const bench_export::GeneratedRows *FOwner;
  int FIndex;
};

// Rows made from their number: id, a text, an amount and a day.
class GeneratedDataSet : public bench_export::GeneratedRows {
public:
  // The 4 must agree with the names and types arrays below, which are indexed without a check. The
  // lambda runs inside the base constructor, where the field only keeps the pointer.
  explicit GeneratedDataSet(int rows)
      : GeneratedRows(rows, 4, [](const GeneratedRows *owner, int index) {
          return std::make_unique<GeneratedField>(owner, index);
        }) {}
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

// Rows count from 0 and ids from 1. Row 3000 gives id 3001, the text with 3000 in it, 3750.0 and
// 2020-01-01 again, as the day wraps every 3000 rows; the last day reached is 2028-03-18. The
// INSERT in BM_DumpToolInserts repeats these formulas, so a change here needs the same change
// there.
QVariant GeneratedField::Value() const {
  const int row = FOwner->Row();
  switch (FIndex) {
  case 0:
    return row + 1;
  case 1:
    return QStringLiteral("Name %1, \"q\" (x)").arg(row);
  case 2:
    // Multiples of 1.25 are exact in binary, so no rounding noise lengthens the numbers written.
    return row * 1.25;
  default:
    return QDate(2020, 1, 1).addDays(row % 3000);
  }
}

// The process id keeps runs that overlap from writing to the same file.
const QString kOutput = QDir::temp().filePath(
    QStringLiteral("tessaly-bench-formats-%1.out").arg(QCoreApplication::applicationPid()));

// Fastest run of each side in seconds, compared in main; 0 means nothing has been timed yet.
double gSqlSeconds = 0, gDumpSeconds = 0;

void KeepFastest(double &best, const QElapsedTimer &timer) {
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (best == 0 || seconds < best)
    best = seconds;
}

// Source and exporter are made anew in each iteration, so the cursor starts at row 0 and their
// construction is part of the time. The source is declared first and so outlives the exporter that
// points to it.
template <class Exporter> void Export(benchmark::State &state) {
  qint64 rows = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    GeneratedDataSet source(RowCount());
    Exporter exporter;
    exporter.SetDataSet(&source);
    exporter.SetFileName(kOutput);
    exporter.Execute();
    rows += exporter.RecordCounter();
    // Only the SQL export has a counterpart to be compared with. The timer is read before the
    // exporter and source are destroyed, which the benchmark's own time does include.
    if (std::is_same_v<Exporter, TOutfeed4SQL>)
      KeepFastest(gSqlSeconds, timer);
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(kOutput).size());
  QFile::remove(kOutput);
  // A DBF file can have a memo file beside it, with the same base name and the suffix .dbt. For
  // the other formats there is normally nothing to remove and the call just returns false.
  QFile::remove(QFileInfo(kOutput).path() + u'/' + QFileInfo(kOutput).completeBaseName() +
                QStringLiteral(".dbt"));
}

BENCHMARK_TEMPLATE(Export, TOutfeed4RTF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4DBF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4PDF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4SQL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4HTML)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Export, TOutfeed4XML)->Unit(benchmark::kMillisecond)->UseRealTime();

const QString kDatabase =
    QStringLiteral("tessaly_bench_formats_%1").arg(QCoreApplication::applicationPid());

// The server's client tools with the sandbox login; false when they fail.
bool Client(const QString &tool, const QStringList &args, const QString &output = QString()) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The client tools read the password from this variable, which keeps it off the command line.
  env.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
  p.setProcessEnvironment(env);
  if (!output.isEmpty())
    p.setStandardOutputFile(output);
  p.start(tool, QStringList{QStringLiteral("-h"), qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST"),
                            QStringLiteral("-P"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PORT"),
                            QStringLiteral("-u"), qEnvironmentVariable("TESSALY_TEST_MYSQL_USER")} +
                    args);
  // Waits without a time limit, as a dump of many rows may take long. A tool that cannot be
  // started fails the first test; the exit status is checked before the code because the code
  // means nothing after a crash.
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_DumpToolInserts(benchmark::State &state) {
  if (qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty()) {
    state.SkipWithError("no sandbox server (TESSALY_TEST_MYSQL_HOST)");
    return;
  }
  // The library may call this function several times while it settles the iteration count, so the
  // flag keeps the table from being made twice.
  static bool made = false;
  if (!made) {
    // seq_1_to_N is a virtual table of MariaDB's sequence engine, named through the new database
    // since the client starts without a default one. It counts from 1, hence seq - 1 for the row:
    // seq 1 gives id 1, Name 0, amount 0 and 2020-01-01, the same as row 0 of GeneratedField.
    made = Client(QStringLiteral("mariadb"),
                  {QStringLiteral("-e"),
                   QStringLiteral("CREATE DATABASE `%1`; CREATE TABLE `%1`.t (id INT PRIMARY KEY, "
                                  "name VARCHAR(30), amount DOUBLE, day DATE) CHARACTER SET "
                                  "utf8mb4; INSERT INTO `%1`.t SELECT seq, CONCAT('Name ', seq - "
                                  "1, ', \"q\" (x)'), (seq - 1) * 1.25, DATE '2020-01-01' + "
                                  "INTERVAL MOD(seq - 1, 3000) DAY FROM `%1`.seq_1_to_%2")
                       .arg(kDatabase)
                       .arg(RowCount())});
    if (!made) {
      state.SkipWithError("the table could not be made");
      return;
    }
  }
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // The time covers starting the tool and connecting, as well as writing the file.
    if (!Client(QStringLiteral("mariadb-dump"), {QStringLiteral("--no-create-info"), kDatabase},
                kOutput)) {
      state.SkipWithError("the dump tool failed");
      return;
    }
    KeepFastest(gDumpSeconds, timer);
  }
  state.counters["bytes"] = double(QFileInfo(kOutput).size());
  QFile::remove(kOutput);
}
// Real time matters here, since the work is done in other processes, whose CPU time is not counted
// for this one.
BENCHMARK(BM_DumpToolInserts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Without a server, or with the dump filtered out, there is no time to divide by. 3.0 against
  // 2.0 seconds prints 1.50, the export taking half as long again.
  if (gDumpSeconds > 0)
    std::printf("SQL export / dump tool: %.2f\n", gSqlSeconds / gDumpSeconds);
  // Runs whichever benchmarks were chosen; IF EXISTS covers a run that never made the database.
  if (!qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty())
    Client(QStringLiteral("mariadb"),
           {QStringLiteral("-e"), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase)});
  return 0;
}
