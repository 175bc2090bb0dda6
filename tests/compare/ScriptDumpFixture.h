#pragma once

// A schema generated on the sandbox server and dumped by the server's own
// dump tool (BLOBs in hex, utf8mb4 text with emoji, quotes, backslashes and
// semicolons, a table without a key, views over views, triggers, a
// procedure and a function with several ";" under DELIMITER, an event),
// the server's own client to load a dump as the reference and to read the
// state of a database back (checksums of every table, the definitions of
// every view, trigger, routine and event). The script runner tests run the
// dump and compare.

#include "metadata/BaseMeta.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tessaly::test {

// Writes a file of the test (the whole of it); false when it cannot.
inline bool WriteTestFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Points a registration at a database of the sandbox server, logging in
// without a prompt.
inline void PointAtSandbox(TManagerDatabase *db, const MySqlServer &server, const QString &name) {
  db->SetAlias(name);
  db->SetName(name);
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(server.User);
  db->SetPassword(server.Password);
  db->SetLoginPrompt(false);
}

inline QString ClientTool(const char *name, const char *other) {
  QString tool = QStandardPaths::findExecutable(QString::fromLatin1(name));
  return tool.isEmpty() ? QStandardPaths::findExecutable(QString::fromLatin1(other)) : tool;
}

// Runs a client program with the sandbox login (the password through the
// environment); empty on success, else its error output.
inline QString RunClient(const MySqlServer &server, const QString &program, QStringList args,
                         const QString &inFile = QString(), const QString &outFile = QString(),
                         QByteArray *out = nullptr) {
  if (program.isEmpty())
    return QStringLiteral("client program not found on PATH");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  if (!inFile.isEmpty())
    p.setStandardInputFile(inFile);
  if (!outFile.isEmpty())
    p.setStandardOutputFile(outFile);
  args = QStringList{QStringLiteral("-h"),         server.Host,          QStringLiteral("-P"),
                     QString::number(server.Port), QStringLiteral("-u"), server.User} +
         args;
  p.start(program, args);
  if (!p.waitForFinished(300000))
    return QStringLiteral("%1 did not finish").arg(program);
  if (out)
    *out = p.readAllStandardOutput();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QString::fromUtf8(p.readAllStandardError());
  return QString();
}

// The output of one statement run by the client in a database, tab-separated.
inline QString ClientQuery(const MySqlServer &server, const QString &database, const QString &sql,
                           QString *error = nullptr) {
  QByteArray out;
  const QString e =
      RunClient(server, ClientTool("mariadb", "mysql"),
                {QStringLiteral("-N"), QStringLiteral("-B"), database, QStringLiteral("-e"), sql},
                QString(), QString(), &out);
  if (error)
    *error = e;
  return QString::fromUtf8(out);
}

inline const char *const kDumpSchema[] = {
    "SET NAMES utf8mb4",
    "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(100) CHARACTER SET utf8mb4, "
    "note TEXT CHARACTER SET utf8mb4, data BLOB, code VARBINARY(16), flags BIT(8), "
    "price DECIMAL(10,2), made DATETIME(3), KEY latest (made DESC, price)) ENGINE=InnoDB",
    "INSERT INTO items SELECT seq, CONCAT('Grüße 😀 ', seq, ' it''s \"q\" ; -- not a comment'), "
    "IF(seq % 5 = 0, NULL, CONCAT('line one;\\nline two \\\\ \\t', REPEAT('ü', seq % 50))), "
    "UNHEX(SHA2(seq, 256)), UNHEX(LPAD(HEX(seq), 8, '0')), seq % 256, seq * 1.25, "
    "'2024-01-01 00:00:00.125' + INTERVAL seq MINUTE FROM seq_1_to_700",
    "CREATE TABLE loose (a INT, b VARCHAR(20)) ENGINE=MyISAM",
    "INSERT INTO loose VALUES (1, 'x'), (1, 'x'), (NULL, NULL), (2, '/* y */')",
    "CREATE TABLE audit (id INT AUTO_INCREMENT PRIMARY KEY, item INT, what VARCHAR(40))",
    "CREATE VIEW cheap AS SELECT id, name, price FROM items WHERE price < 100",
    "CREATE VIEW cheapest AS SELECT id, name FROM cheap WHERE price < 10",
    "CREATE TRIGGER items_bu BEFORE UPDATE ON items FOR EACH ROW BEGIN\n"
    "  IF NEW.price < 0 THEN SET NEW.price = 0; END IF;\n"
    "  INSERT INTO audit (item, what) VALUES (NEW.id, 'update; changed');\nEND",
    "CREATE PROCEDURE restock(IN n INT, OUT total DECIMAL(12,2))\nBEGIN\n"
    "  DECLARE i INT DEFAULT 0;\n  -- counts; and sums\n"
    "  WHILE i < n DO SET i = i + 1; END WHILE;\n"
    "  CASE WHEN n > 0 THEN SELECT SUM(price) INTO total FROM items; ELSE SET total = 0; END "
    "CASE;\n"
    "END",
    "CREATE FUNCTION with_tax(p DECIMAL(10,2)) RETURNS DECIMAL(10,2) DETERMINISTIC\n"
    "RETURN CASE WHEN p > 0 THEN p * 1.19 ELSE 0 END",
    "CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE DO "
    "DELETE FROM audit WHERE what = 'x;y'",
};

// The schema above in a database of its own, dumped to a file.
struct ScriptDumpFixture {
  MySqlServer Server;
  std::unique_ptr<ScratchDatabase> Source;
  QTemporaryDir Dir;
  QString DumpFile;
  QString Error;

  // Without hexBlob the dump holds BLOB and binary values as raw bytes
  // inside its string literals, as the dump tool writes them by default.
  explicit ScriptDumpFixture(const MySqlServer &server, bool hexBlob = true) : Server(server) {
    Source = std::make_unique<ScratchDatabase>(server);
    for (const char *sql : kDumpSchema) {
      const QString e = Source->Exec(QString::fromUtf8(sql));
      if (!e.isEmpty()) {
        Error = e + QStringLiteral(" in ") + QString::fromUtf8(sql);
        return;
      }
    }
    DumpFile = Dir.filePath(QStringLiteral("dump.sql"));
    QStringList args{QStringLiteral("--routines"), QStringLiteral("--triggers"),
                     QStringLiteral("--events")};
    if (hexBlob)
      args << QStringLiteral("--hex-blob");
    Error = RunClient(server, ClientTool("mariadb-dump", "mysqldump"), args << Source->Name(),
                      QString(), DumpFile);
  }

  // The client loads the dump into a database as the reference.
  QString LoadWithClient(const QString &database) const {
    // with the comments inside routine bodies, which the client drops otherwise
    return RunClient(Server, ClientTool("mariadb", "mysql"),
                     {QStringLiteral("--comments"), database}, DumpFile);
  }

  // The state of a database as the client reads it, with the database's
  // name taken out.
  QString State(const QString &database) const {
    QString state;
    state += ClientQuery(Server, database, QStringLiteral("CHECKSUM TABLE items, loose, audit"));
    for (const QString &table :
         {QStringLiteral("items"), QStringLiteral("loose"), QStringLiteral("audit")})
      state += ClientQuery(Server, database, QStringLiteral("SHOW CREATE TABLE ") + table);
    state += ClientQuery(Server, database,
                         QStringLiteral("SELECT COUNT(*), SUM(LENGTH(note)), HEX(MAX(data)) "
                                        "FROM items"));
    for (const QString &view : {QStringLiteral("cheap"), QStringLiteral("cheapest")})
      state += ClientQuery(Server, database, QStringLiteral("SHOW CREATE VIEW ") + view);
    state += ClientQuery(Server, database, QStringLiteral("SHOW CREATE TRIGGER items_bu"));
    state += ClientQuery(Server, database, QStringLiteral("SHOW CREATE PROCEDURE restock"));
    state += ClientQuery(Server, database, QStringLiteral("SHOW CREATE FUNCTION with_tax"));
    state += ClientQuery(Server, database, QStringLiteral("SHOW CREATE EVENT nightly"));
    state.replace(database, QStringLiteral("<db>"));
    // a trigger's creation time differs between loads
    static const QRegularExpression created(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d"));
    state.replace(created, QStringLiteral("<time>"));
    return state;
  }
};

} // namespace tessaly::test
