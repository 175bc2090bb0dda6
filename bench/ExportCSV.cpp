// Writing a server table to CSV: the text exporter over a stored result of
// the direct MySQL layer, beside the server's own client writing the same
// table with "mariadb -B -e 'SELECT ...' > file". The table has 10^6 rows
// (TESSALY_BENCH_EXPORT_ROWS changes it; the smoke run uses 1000). Needs the
// sandbox server of scripts/test (TESSALY_TEST_MYSQL_*).

#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "exportlib/formats/Outfeed4ASCII.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

namespace {

int RowCount() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1000;
  bool ok = false;
  const int n = qEnvironmentVariable("TESSALY_BENCH_EXPORT_ROWS").toInt(&ok);
  return ok && n > 0 ? n : 1000000;
}

const QString kDatabase =
    QStringLiteral("tessaly_bench_export_%1").arg(QCoreApplication::applicationPid());

struct Session {
  TZMySqlDatabase Database;
  TZMySqlTransact Transact;
  QString Error;

  explicit Session(const QString &database) {
    Database.SetHost(qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST"));
    Database.SetPort(qEnvironmentVariable("TESSALY_TEST_MYSQL_PORT"));
    Database.SetLogin(qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"));
    Database.SetPassword(qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
    Database.SetDatabase(database);
    Database.SetClientCharset(myctUtf8mb4);
    Transact.SetDatabase(&Database);
    try {
      Transact.Connect();
    } catch (const Exception &e) {
      Error = e.Message();
    }
  }
  bool Exec(const QString &sql) {
    TDirMySqlQuery *q = Transact.MySqlQueryHandle();
    q->SetSql(sql);
    q->Execute();
    if (q->Status() == qsFail) {
      Error = q->Error();
      return false;
    }
    return true;
  }
};

// The table, made once per run.
bool PrepareTable(QString &error) {
  static int state = 0; // 0 not tried, 1 ready, 2 failed
  static QString why;
  if (state == 0) {
    if (qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty()) {
      why = QStringLiteral("no sandbox server (TESSALY_TEST_MYSQL_HOST)");
      state = 2;
    } else {
      Session s{QString()};
      const bool ok =
          s.Error.isEmpty() && s.Exec(QStringLiteral("CREATE DATABASE `%1`").arg(kDatabase)) &&
          s.Exec(QStringLiteral("CREATE TABLE `%1`.t (id INT PRIMARY KEY, name VARCHAR(40), "
                                "amount DOUBLE, d DATE) CHARACTER SET utf8mb4")
                     .arg(kDatabase)) &&
          s.Exec(QStringLiteral("INSERT INTO `%1`.t SELECT seq, CONCAT('Name ', seq, ', \"q\"'), "
                                "seq * 1.25, DATE '2020-01-01' + INTERVAL MOD(seq, 3000) DAY "
                                "FROM `%1`.seq_1_to_%2")
                     .arg(kDatabase)
                     .arg(RowCount()));
      why = s.Error;
      state = ok ? 1 : 2;
    }
  }
  error = why;
  return state == 1;
}

void DropTable() {
  if (qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty())
    return;
  Session s{QString()};
  if (s.Error.isEmpty())
    s.Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase));
}

// The export's dataset interface over the stored result.
class ResultField : public IOutfeedField {
public:
  ResultField(TDirMySqlQuery *q, int i) : Q(q), I(i), Type(q->FieldDataType(i)) {}
  QString FieldName() const override { return Q->FieldName(I); }
  TOutfeedFieldType DataType() const override { return Type; }
  int DisplayWidth() const override { return 20; }
  int Size() const override { return Q->FieldSize(I); }
  int DataSize() const override { return 8; }
  bool IsNull() const override { return Q->FieldIsNull(I); }
  QVariant Value() const override {
    if (Q->FieldIsNull(I))
      return QVariant();
    const QString text = Q->Field(I);
    switch (Type) {
    case ftInteger:
    case ftLargeint:
      return text.toLongLong();
    case ftFloat:
      return text.toDouble();
    case ftDate:
      return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    default:
      return text;
    }
  }

private:
  TDirMySqlQuery *Q;
  int I;
  TOutfeedFieldType Type;
};

class ResultDataSet : public IOutfeedDataSet {
public:
  explicit ResultDataSet(TDirMySqlQuery *q) : Q(q) {
    for (int i = 0; i < q->FieldCount(); ++i)
      Fields.push_back(std::make_unique<ResultField>(q, i));
  }
  bool Active() const override { return true; }
  void Open() override {}
  void Close() override {}
  int FieldCount() const override { return static_cast<int>(Fields.size()); }
  IOutfeedField *Field(int i) const override { return Fields.at(i).get(); }
  IOutfeedField *FindField(const QString &) const override { return nullptr; }
  bool IsEmpty() const override { return Q->RecordCount() == 0; }
  int RecordCount() const override { return static_cast<int>(Q->RecordCount()); }
  void First() override { Q->First(); }
  void Next() override { Q->Next(); }
  bool Eof() const override { return Q->GetEof(); }
  QByteArray GetBookmark() const override { return QByteArray::number(Q->RecNo()); }
  void GotoBookmark(const QByteArray &b) override { Q->Go(b.toInt()); }

private:
  TDirMySqlQuery *Q;
  std::vector<std::unique_ptr<ResultField>> Fields;
};

const QString kOutput = QDir::temp().filePath(QStringLiteral("tessaly-bench-export.csv"));

void BM_ExportCSV(benchmark::State &state) {
  QString error;
  if (!PrepareTable(error)) {
    state.SkipWithError(error.toUtf8().constData());
    return;
  }
  Session s(kDatabase);
  qint64 rows = 0;
  for (auto _ : state) {
    TDirMySqlQuery *q = s.Transact.MySqlQueryHandle();
    q->SetSql(QStringLiteral("SELECT * FROM t"));
    q->Open();
    ResultDataSet source(q);
    TOutfeed4ASCII exporter;
    exporter.SetDataSet(&source);
    exporter.SetExportType(etCSV);
    exporter.SetCSVComma(u',');
    exporter.SetFileName(kOutput);
    exporter.Execute();
    rows += source.RecordCount();
    q->Close();
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(kOutput).size());
}
BENCHMARK(BM_ExportCSV)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientBatchOutput(benchmark::State &state) {
  QString error;
  if (!PrepareTable(error)) {
    state.SkipWithError(error.toUtf8().constData());
    return;
  }
  qint64 rows = 0;
  for (auto _ : state) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(kOutput + QStringLiteral(".client"));
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("-h"), qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST"),
                  QStringLiteral("-P"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PORT"),
                  QStringLiteral("-u"), qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"),
                  QStringLiteral("-B"), QStringLiteral("-e"), QStringLiteral("SELECT * FROM t"),
                  kDatabase});
    if (!client.waitForFinished(-1) || client.exitCode() != 0) {
      state.SkipWithError("the mariadb client failed");
      return;
    }
    rows += RowCount();
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClientBatchOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With a server at hand, a table that could not be made is a failure.
  QString error;
  const bool failed =
      !qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST").isEmpty() && !PrepareTable(error);
  DropTable();
  QFile::remove(kOutput);
  QFile::remove(kOutput + QStringLiteral(".client"));
  return failed ? 1 : 0;
}
