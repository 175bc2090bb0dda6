#pragma once

// The script the script benchmarks read: a real dump written by mariadb-dump
// (or mysqldump) from a schema generated on the sandbox server — tables of
// numbers, dates, texts with quotes, backslashes, line breaks and characters
// beyond ASCII, binary values and NULLs, a view, stored routines and a
// trigger (so DELIMITER commands too); binary values are written in hex, so
// that the dump is text. TESSALY_BENCH_DUMP_MB megabytes
// (default 125; 1 for the smoke run of TESSALY_BENCH_SMOKE). The dump is
// kept in the temporary folder and reused by the next run of the same size.
//
// The peer is the server's own client, run as "mariadb DB < dump.sql".

#include "bench/BenchServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char **environ;

namespace bench {

inline long dumpMegabytes() {
  if (qEnvironmentVariableIsSet("TESSALY_BENCH_SMOKE"))
    return 1;
  bool ok = false;
  const long mb = qEnvironmentVariable("TESSALY_BENCH_DUMP_MB").toLong(&ok);
  return ok && mb > 0 ? mb : 125;
}

inline QString clientTool(const char *name, const char *other) {
  QString tool = QStandardPaths::findExecutable(QString::fromLatin1(name));
  return tool.isEmpty() ? QStandardPaths::findExecutable(QString::fromLatin1(other)) : tool;
}

// What one run of a client program took.
struct ClientRun {
  bool ok = false;
  double wallSeconds = 0;
  double cpuSeconds = 0; // user and system time of the client
  long maxRssKb = 0;     // its peak resident memory
};

// Runs a client program with the sandbox server's login (the password in
// the environment, never on the command line), stdin and stdout from and
// to files (empty: none).
inline ClientRun runClient(const QString &program, const QStringList &args, const QString &in,
                           const QString &out) {
  ClientRun result;
  std::vector<QByteArray> argv{QFile::encodeName(program),       "-h", gServer.host, "-P",
                               QByteArray::number(gServer.port), "-u", gServer.user};
  for (const QString &a : args)
    argv.push_back(a.toUtf8());
  std::vector<char *> argp;
  for (QByteArray &a : argv)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<QByteArray> envs;
  for (char **e = environ; *e; ++e)
    if (qstrncmp(*e, "MYSQL_PWD=", 10) != 0)
      envs.emplace_back(*e);
  envs.push_back("MYSQL_PWD=" + gServer.password);
  std::vector<char *> envp;
  for (QByteArray &e : envs)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray inName = QFile::encodeName(in), outName = QFile::encodeName(out);
  if (!in.isEmpty())
    posix_spawn_file_actions_addopen(&actions, 0, inName.constData(), O_RDONLY, 0);
  if (!out.isEmpty())
    posix_spawn_file_actions_addopen(&actions, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  QElapsedTimer timer;
  timer.start();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return result;
  // The child's own peak memory is read while it runs: the one wait4 gives
  // counts the memory of this process, which the spawned child shared
  // until it started the program.
  const QString statusFile = QStringLiteral("/proc/%1/status").arg(pid);
  int status = 0;
  rusage usage{};
  for (;;) {
    QFile f(statusFile);
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
          result.maxRssKb =
              qMax(result.maxRssKb, line.mid(6).trimmed().split(' ').value(0).toLong());
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid)
      break;
    if (done < 0)
      return result;
    usleep(10000);
  }
  result.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
  result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

struct ScriptDump {
  QString path;
  qint64 bytes = 0;
  QString error;
};

// Generates the schema and dumps it; once per process, reusing a dump of
// the same size left by an earlier run.
inline const ScriptDump &scriptDump() {
  static const ScriptDump dump = [] {
    ScriptDump d;
    const long mb = dumpMegabytes();
    d.path = QDir::temp().filePath(QStringLiteral("tessaly-bench-dump-%1mb-v1.sql").arg(mb));
    if (QFileInfo::exists(d.path)) {
      d.bytes = QFileInfo(d.path).size();
      return d;
    }
    const QString tool = clientTool("mariadb-dump", "mysqldump");
    if (tool.isEmpty()) {
      d.error = QStringLiteral("no mariadb-dump or mysqldump on PATH");
      return d;
    }
    // An order row with its share of customers and binary values takes
    // about 120 bytes of dump.
    const QByteArray orders = QByteArray::number(qlonglong(mb) * 7950);
    const QByteArray db = "bench_dump_" + QByteArray::number(qlonglong(getpid()));
    MYSQL *m = connectRaw(QByteArray());
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
    run(m, "CREATE DATABASE `" + db + "` CHARACTER SET utf8mb4");
    run(m, "USE `" + db + "`");
    run(m, "SET NAMES utf8mb4");
    run(m, "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(80), email VARCHAR(120), "
           "city VARCHAR(40), created DATETIME, note TEXT) ENGINE=InnoDB");
    run(m, "CREATE TABLE orders (id INT PRIMARY KEY AUTO_INCREMENT, customer INT NOT NULL, "
           "amount DECIMAL(12,2), status ENUM('new','paid','sent'), created DATETIME(6), "
           "comment VARCHAR(200), KEY k_customer (customer)) ENGINE=InnoDB");
    run(m, "CREATE TABLE attachments (id INT PRIMARY KEY, data BLOB, ratio DOUBLE) ENGINE=InnoDB");
    run(m, "INSERT INTO customers SELECT seq, CONCAT('Customer ', seq, ' \"Müller\" O''Brien'), "
           "CONCAT('c', seq, '@example.org'), ELT(1 + seq % 4, 'Köln', 'Zürich', 'Łódź', "
           "'São Paulo'), '2020-01-01' + INTERVAL seq MINUTE, IF(seq % 7 = 0, NULL, "
           "CONCAT('line one; with a semicolon\\nline two \\\\ back\\tslash ', REPEAT('x', seq % "
           "40))) FROM seq_1_to_" +
               QByteArray::number(orders.toLongLong() / 10 + 1));
    run(m, "INSERT INTO orders SELECT seq, 1 + seq % " +
               QByteArray::number(orders.toLongLong() / 10 + 1) +
               ", seq * 1.37 % 100000, ELT(1 + seq % 3, 'new', 'paid', 'sent'), "
               "'2024-01-01' + INTERVAL seq SECOND + INTERVAL seq % 1000000 MICROSECOND, "
               "IF(seq % 5 = 0, NULL, CONCAT('order ', seq, ' -- not a comment /* nor this */ ', "
               "'it''s \"fine\"')) FROM seq_1_to_" +
               orders);
    run(m, "INSERT INTO attachments SELECT seq, UNHEX(SHA2(seq, 256)), seq / 7 FROM seq_1_to_" +
               QByteArray::number(orders.toLongLong() / 20 + 1));
    run(m, "CREATE VIEW order_totals AS SELECT customer, SUM(amount) AS total, COUNT(*) AS n "
           "FROM orders GROUP BY customer");
    run(m, "CREATE PROCEDURE customer_total(IN c INT, OUT t DECIMAL(14,2)) BEGIN DECLARE n INT "
           "DEFAULT 0; CASE WHEN c > 0 THEN BEGIN SELECT SUM(amount) INTO t FROM orders WHERE "
           "customer = c; END; ELSE SET t = 0; END CASE; END");
    run(m, "CREATE FUNCTION with_tax(a DECIMAL(12,2)) RETURNS DECIMAL(12,2) DETERMINISTIC "
           "RETURN CASE WHEN a > 0 THEN a * 1.19 ELSE 0 END");
    run(m, "CREATE TRIGGER orders_amount BEFORE INSERT ON orders FOR EACH ROW BEGIN IF "
           "NEW.amount < 0 THEN SET NEW.amount = 0; END IF; END");
    mysql_close(m);
    // Benchmarks running side by side may make the same dump: each writes
    // a file of its own and puts it in place in one step.
    const QString part = d.path + QStringLiteral(".%1.part").arg(getpid());
    const ClientRun r = runClient(tool,
                                  {QStringLiteral("--routines"), QStringLiteral("--triggers"),
                                   QStringLiteral("--hex-blob"), QString::fromUtf8(db)},
                                  QString(), part);
    m = connectRaw(QByteArray());
    run(m, "DROP DATABASE IF EXISTS `" + db + "`");
    mysql_close(m);
    if (!r.ok ||
        ::rename(QFile::encodeName(part).constData(), QFile::encodeName(d.path).constData()) != 0) {
      QFile::remove(part);
      d.error = QStringLiteral("mariadb-dump failed");
      return d;
    }
    d.bytes = QFileInfo(d.path).size();
    return d;
  }();
  return dump;
}

// The dump's text, read whole.
inline const QString &scriptDumpText() {
  static const QString text = [] {
    QFile f(scriptDump().path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }();
  return text;
}

} // namespace bench
