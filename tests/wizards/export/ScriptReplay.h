#pragma once
// A written script fed to the `mariadb` client, and rows read back with it:
// a session of its own, independent of the code under test.
#include "tests/support/TestServer.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace export_test {

// Starts the client for the database with the arguments that follow the
// connection's.
inline void StartClient(QProcess &p, const tessaly::test::MySqlServer &server, const QString &db,
                        const QStringList &args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("mariadb"), QStringList{QStringLiteral("-h"), server.Host,
                                                 QStringLiteral("-P"), QString::number(server.Port),
                                                 QStringLiteral("-u"), server.User,
                                                 QStringLiteral("-D"), db} +
                                         args);
}

// Runs the script's statements in the database with the session's sql_mode;
// empty on success, else what the client said.
inline QString ReplayScript(const tessaly::test::MySqlServer &server, const QString &db,
                            const QByteArray &script, const QString &sqlMode) {
  QProcess p;
  StartClient(p, server, db,
              {QStringLiteral("--default-character-set=utf8mb4"),
               QStringLiteral("--init-command=SET sql_mode='%1'").arg(sqlMode)});
  p.write(script);
  p.closeWriteChannel();
  if (!p.waitForFinished(30000))
    return QStringLiteral("timeout");
  return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The rows of a query as the client prints them in batch mode, one line per
// row with tabs between the values.
inline QStringList ClientRows(const tessaly::test::MySqlServer &server, const QString &db,
                              const QString &sql) {
  QProcess p;
  StartClient(p, server, db, {QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), sql});
  p.waitForFinished(30000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// A table of the server's date and time types, with values at their edges,
// for the SQL scripts that must write each value in its type's own form.
inline const char *DateTimeTableSql() {
  return "CREATE TABLE t (id INT PRIMARY KEY, d DATE, tm TIME, y YEAR, dt DATETIME, "
         "dt6 DATETIME(6), tm6 TIME(6))";
}
// Run with sql_mode '' (the zero dates).
inline const char *DateTimeRowsSql() {
  return "INSERT INTO t VALUES "
         "(1, '2022-06-15', '13:14:08', 2022, '2022-06-15 13:14:08', "
         "'2022-06-15 13:14:08.123456', '100:00:00.500001'), "
         "(2, '0000-00-00', '-01:02:03', 0, '0000-00-00 00:00:00', "
         "'1000-01-01 00:00:00.000001', '-838:59:59.000000'), "
         "(3, '9999-12-31', '00:00:00', 1901, '2022-06-15 00:00:00', NULL, NULL), "
         "(4, NULL, NULL, NULL, NULL, NULL, NULL)";
}

// The rows of DateTimeRowsSql as an SQL script writes them, each value in its
// type's own form (one INSERT per row).
inline QStringList DateTimeRowsAsWritten() {
  return {QStringLiteral("(1,'2022-06-15','13:14:08',2022,'2022-06-15 13:14:08',"
                         "'2022-06-15 13:14:08.123456','100:00:00.500001');"),
          QStringLiteral("(2,'0000-00-00','-01:02:03',0,'0000-00-00 00:00:00',"
                         "'1000-01-01 00:00:00.000001','-838:59:59');"),
          QStringLiteral("(3,'9999-12-31','00:00:00',1901,'2022-06-15 00:00:00',NULL,NULL);"),
          QStringLiteral("(4,NULL,NULL,NULL,NULL,NULL,NULL);")};
}

// A script of the table t of DateTimeTableSql in the source database: its
// values as DateTimeRowsAsWritten has them, and, fed to the client in an
// empty table of another database, the same rows as the source's.
inline void ExpectScriptRecreatesDateTimeRows(const tessaly::test::MySqlServer &server,
                                              const QString &source, const QByteArray &bytes) {
  const QString script = QString::fromUtf8(bytes).simplified();
  for (const QString &values : DateTimeRowsAsWritten())
    EXPECT_TRUE(script.contains(values)) << values.toStdString() << "\n" << script.toStdString();
  tessaly::test::ScratchDatabase empty(server);
  ASSERT_EQ(empty.Exec(QLatin1String(DateTimeTableSql())), QString());
  ASSERT_EQ(ReplayScript(server, empty.Name(), bytes, QStringLiteral("STRICT_ALL_TABLES")),
            QString());
  const QString all = QStringLiteral("SELECT * FROM t ORDER BY id");
  const QStringList rows = ClientRows(server, source, all);
  EXPECT_EQ(rows.size(), 4);
  EXPECT_EQ(ClientRows(server, empty.Name(), all), rows);
}

} // namespace export_test
