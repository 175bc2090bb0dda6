#pragma once

// The sandbox server and the table that the data-access benchmarks read:
// TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (as the test script sets them)
// and TESSALY_BENCH_ROWS rows (default 1000000; 1000 for the smoke run of
// TESSALY_BENCH_SMOKE). The bare client-library helpers let a benchmark set
// its component beside the plain C API loop over the same rows; Measure
// and printRatio give each run's time and peak memory and their ratios.

#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <malloc.h>
#include <sys/resource.h>
#include <mysql.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Server {
  QByteArray host, user, password;
  unsigned port = 0;
  QByteArray database;
  long rows = 1000000;
};

inline Server gServer;

inline MYSQL *connectRaw(const QByteArray &db) {
  MYSQL *m = mysql_init(nullptr);
  if (!mysql_real_connect(m, gServer.host, gServer.user, gServer.password,
                          db.isEmpty() ? nullptr : db.constData(), gServer.port, nullptr, 0)) {
    std::fprintf(stderr, "connect: %s\n", mysql_error(m));
    std::exit(1);
  }
  return m;
}

inline void run(MYSQL *m, const QByteArray &sql) {
  if (mysql_real_query(m, sql.constData(), sql.size()) != 0) {
    std::fprintf(stderr, "%s: %s\n", sql.constData(), mysql_error(m));
    std::exit(1);
  }
  if (MYSQL_RES *r = mysql_store_result(m))
    mysql_free_result(r);
}

// The bare client-library loop: the statement's result read row by row
// (mysql_store_result or mysql_use_result, then mysql_fetch_row), every
// value's length added up into bytes; the rows read, -1 on an error.
inline long readRaw(MYSQL *m, const QByteArray &sql, bool store, size_t &bytes) {
  bytes = 0;
  if (mysql_real_query(m, sql.constData(), sql.size()) != 0)
    return -1;
  MYSQL_RES *r = store ? mysql_store_result(m) : mysql_use_result(m);
  if (!r)
    return -1;
  const unsigned columns = mysql_num_fields(r);
  long rows = 0;
  while (MYSQL_ROW row = mysql_fetch_row(r)) {
    const unsigned long *lengths = mysql_fetch_lengths(r);
    for (unsigned i = 0; i < columns; ++i)
      bytes += row[i] ? lengths[i] : 0;
    ++rows;
  }
  mysql_free_result(r);
  return rows;
}

// Reads the server from the environment; false (with a message) when unset.
inline bool readServer() {
  gServer.host = qgetenv("TESSALY_TEST_MYSQL_HOST");
  if (gServer.host.isEmpty()) {
    std::fprintf(stderr,
                 "set TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (scripts/sandbox/mariadb)\n");
    return false;
  }
  gServer.port = qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT");
  gServer.user = qgetenv("TESSALY_TEST_MYSQL_USER");
  gServer.password = qgetenv("TESSALY_TEST_MYSQL_PASSWORD");
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    gServer.rows = 1000;
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_ROWS"))
    gServer.rows = qEnvironmentVariableIntValue("TESSALY_BENCH_ROWS");
  gServer.database = "bench_fetch_" + QByteArray::number(QCoreApplication::applicationPid());
  return true;
}

// A table t of gServer.rows rows (or none): INT key, VARCHAR(40),
// DECIMAL(12,2), DATETIME.
inline void prepareTable(bool fill = true) {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "CREATE DATABASE IF NOT EXISTS `" + gServer.database + "`");
  run(m, "USE `" + gServer.database + "`");
  run(m, "DROP TABLE IF EXISTS t");
  run(m, "CREATE TABLE t (id INT PRIMARY KEY, c VARCHAR(40), m DECIMAL(12,2), d DATETIME) "
         "ENGINE=InnoDB CHARACTER SET utf8mb4");
  if (fill)
    run(m, "INSERT INTO t SELECT seq, CONCAT('row ', seq, ' of the table'), seq / 7, "
           "'2024-01-01 00:00:00' + INTERVAL seq SECOND FROM seq_1_to_" +
               QByteArray::number(static_cast<qlonglong>(gServer.rows)));
  mysql_close(m);
}

inline void dropTable() {
  MYSQL *m = connectRaw(QByteArray());
  run(m, "DROP DATABASE IF EXISTS `" + gServer.database + "`");
  mysql_close(m);
}

// A session of the data-access layer on the benchmark database.
struct Session {
  TZMySqlDatabase database;
  TZMySqlTransact transact;
  Session() {
    database.SetHost(QString::fromUtf8(gServer.host));
    database.SetPort(QString::number(gServer.port));
    database.SetLogin(QString::fromUtf8(gServer.user));
    database.SetPassword(QString::fromUtf8(gServer.password));
    database.SetDatabase(QString::fromUtf8(gServer.database));
    database.SetClientCharset(myctUtf8mb4);
    transact.SetDatabase(&database);
    transact.Connect();
  }
};

// Resident memory in kB: the current value (VmRSS) or the peak since the
// last reset (VmHWM).
inline long statusKb(const char *key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(prefix))
      return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Time, added peak memory and page faults of one measured run. Freed
// memory is given back first, so that an earlier run's free lists do not
// hide what this run needs.
class Measure {
public:
  Measure() {
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
      f.write("5");
    f.close();
    FBefore = statusKb("VmRSS");
    FFaultsBefore = faults();
    getrusage(RUSAGE_SELF, &FUsageBefore);
    FStart = std::chrono::steady_clock::now();
  }
  // Records the run under a name for the ratios printed at the end: of
  // repeated runs (--benchmark_repetitions) the median time, as the machine
  // is shared, the largest peak and the median count of page faults.
  void Done(benchmark::State &state, const std::string &name) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    const double mb = static_cast<double>(statusKb("VmHWM") - FBefore) / 1024.0;
    const double pageFaults = static_cast<double>(faults() - FFaultsBefore);
    state.counters["peak_rss_mb"] = mb;
    state.counters["page_faults"] = pageFaults;
    // The process's own processor time, in the program and in the system
    // (page faults, the socket): the wall time also holds the server's.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["user_ms"] = milliseconds(usage.ru_utime) - milliseconds(FUsageBefore.ru_utime);
    state.counters["system_ms"] =
        milliseconds(usage.ru_stime) - milliseconds(FUsageBefore.ru_stime);
    Figure &f = Figures()[name];
    f.runs.push_back(seconds);
    f.seconds = median(f.runs);
    f.peakMb = std::max(f.peakMb, mb);
    f.faultRuns.push_back(pageFaults);
    f.faults = median(f.faultRuns);
  }
  // A run of another program (a client tool) recorded as name: the peak
  // memory is that program's, its page faults are not counted.
  static void RecordChildRun(const std::string &name, double peakMb) {
    Figure &f = Figures()[name];
    f.peakMb = peakMb;
    f.faults = 0;
  }
  struct Figure {
    double seconds = 0, peakMb = 0;
    std::vector<double> runs;
    double faults = 0; // 0: not counted
    std::vector<double> faultRuns;
  };
  static std::map<std::string, Figure> &Figures() {
    static std::map<std::string, Figure> figures;
    return figures;
  }

private:
  static long faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  }
  static double milliseconds(const timeval &Time) {
    return double(Time.tv_sec) * 1000.0 + double(Time.tv_usec) / 1000.0;
  }
  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  long FBefore = 0;
  long FFaultsBefore = 0;
  rusage FUsageBefore{};
  std::chrono::steady_clock::time_point FStart;
};

// The bare loop over "SELECT * FROM t" as a benchmark, recorded as "C API
// store" or "C API use".
// One timed read of the table by the bare client loop, recorded as name.
inline void MeasureRawRead(benchmark::State &state, MYSQL *m, bool store, const std::string &name) {
  Measure measure;
  size_t bytes = 0;
  const long rows = readRaw(m, "SELECT * FROM t", store, bytes);
  if (rows < 0)
    state.SkipWithError(mysql_error(m));
  benchmark::DoNotOptimize(bytes);
  state.counters["rows"] = static_cast<double>(rows);
  measure.Done(state, name);
}

inline void BareClientLoop(benchmark::State &state, bool store) {
  MYSQL *m = connectRaw(gServer.database);
  for (auto _ : state)
    MeasureRawRead(state, m, store, store ? "C API store" : "C API use");
  mysql_close(m);
}

// The `mariadb` client running sql with its output thrown away (or written
// to the file output, beside a run that writes a file of the rows), recorded
// as name. Its peak memory is the largest of any child so far (getrusage),
// so a benchmark runs its client cases before the others.
inline void ClientLoop(benchmark::State &state, const QByteArray &sql, const char *name,
                       const QString &output = QString()) {
  for (auto _ : state) {
    Measure measure;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("-h"), QString::fromUtf8(gServer.host), QStringLiteral("-P"),
             QString::number(gServer.port), QStringLiteral("-u"), QString::fromUtf8(gServer.user),
             QStringLiteral("--quick"), QStringLiteral("-B"), QString::fromUtf8(gServer.database),
             QStringLiteral("-e"), QString::fromUtf8(sql)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
      state.SkipWithError("mariadb failed");
    measure.Done(state, name);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["client_peak_rss_mb"] = mb;
    // The ratios compare with the client's memory, not with this process's.
    Measure::RecordChildRun(name, mb);
  }
}

// "what: 1.23x the time, 1.05x the memory of peer" for two recorded runs.
inline void printRatio(const std::string &what, const std::string &peer) {
  const auto &f = Measure::Figures();
  if (!f.count(what) || !f.count(peer) || f.at(peer).seconds <= 0)
    return;
  const Measure::Figure a = f.at(what), b = f.at(peer);
  // Runs that took turns with their peer's are also compared run by run:
  // the median of those ratios follows a machine whose speed comes and goes.
  std::string turns;
  if (what.find("taking turns") != std::string::npos && a.runs.size() == b.runs.size()) {
    std::vector<double> each;
    for (size_t i = 0; i < a.runs.size(); ++i)
      if (b.runs[i] > 0)
        each.push_back(a.runs[i] / b.runs[i]);
    std::sort(each.begin(), each.end());
    if (const size_t n = each.size()) {
      char text[80];
      std::snprintf(text, sizeof text, ", run by run %.2fx (%.2fx-%.2fx)",
                    n % 2 ? each[n / 2] : (each[n / 2 - 1] + each[n / 2]) / 2, each.front(),
                    each.back());
      turns = text;
    }
  }
  // Page faults where both runs are this process's.
  std::string faults;
  if (a.faults > 0 && b.faults > 0) {
    char text[80];
    std::snprintf(text, sizeof text, ", page faults %.2fx (%.0f / %.0f)", a.faults / b.faults,
                  a.faults, b.faults);
    faults = text;
  }
  std::printf("ratio %s / %s: time %.2fx (medians of %zu and %zu runs: %.3f s / %.3f s)%s, peak "
              "memory %.2fx (%.1f MB / %.1f MB)%s\n",
              what.c_str(), peer.c_str(), a.seconds / b.seconds, a.runs.size(), b.runs.size(),
              a.seconds, b.seconds, turns.c_str(), b.peakMb > 0 ? a.peakMb / b.peakMb : 0.0,
              a.peakMb, b.peakMb, faults.c_str());
}

// The main of a benchmark over the table: the server read from the
// environment, the table filled, the benchmarks run, the ratio of each pair
// of recorded runs (what, peer) printed and the table dropped; 1 when no
// server is given.
inline int RunOverTable(int argc, char **argv,
                        const std::vector<std::pair<std::string, std::string>> &ratios) {
  QCoreApplication app(argc, argv);
  if (!readServer())
    return 1;
  prepareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto &[what, peer] : ratios)
    printRatio(what, peer);
  dropTable();
  return 0;
}

// The peer of the metadata searches: the schema's definitions written by
// mariadb-dump, piped into "grep -c TEXT", recorded as "mariadb-dump | grep".
inline void DumpAndGrep(benchmark::State &state, const QString &text) {
  for (auto _ : state) {
    Measure measure;
    QProcess dump, grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), QString::fromUtf8(gServer.password));
    dump.setProcessEnvironment(env);
    dump.setStandardOutputProcess(&grep);
    grep.setStandardOutputFile(QProcess::nullDevice());
    dump.start(QStringLiteral("mariadb-dump"),
               {QStringLiteral("-h"), QString::fromUtf8(gServer.host), QStringLiteral("-P"),
                QString::number(gServer.port), QStringLiteral("-u"),
                QString::fromUtf8(gServer.user), QStringLiteral("--no-data"),
                QStringLiteral("--routines"), QString::fromUtf8(gServer.database)});
    grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), text});
    if (!dump.waitForFinished(600000) || !grep.waitForFinished(600000) || dump.exitCode() != 0)
      state.SkipWithError("mariadb-dump failed");
    measure.Done(state, "mariadb-dump | grep");
  }
}

} // namespace bench
