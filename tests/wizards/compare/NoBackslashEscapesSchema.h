#pragma once

// A server whose sessions take a backslash as a character of its own
// (sql_mode NO_BACKSLASH_ESCAPES), shared by the wizards' tests, and a
// schema on it whose literals hold backslashes and quotes in every place an
// object keeps one: ENUM and SET values and defaults, comments, a CHECK, a
// generation expression, views over views, the ENUM parameters and bodies of
// routines, a trigger that calls them, an event's comment and body, rows,
// and literals that end in a backslash. The state reads every object back
// with the server's own client.

#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/TestServer.h"

namespace tessaly::test {

inline PrivateMariaDb &NoBackslashEscapesServer() {
  static PrivateMariaDb server({QStringLiteral("--sql-mode=NO_BACKSLASH_ESCAPES")});
  return server;
}

// Parameters are quoted, as the definitions the program writes quote them,
// so that the server's texts of both databases compare.
inline const char *const kNoBackslashEscapesSchema = R"(
CREATE TABLE log1 (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(100));
CREATE TABLE t1 (
  id INT PRIMARY KEY,
  e ENUM('a\b','it''s','x"y') DEFAULT 'a\b' COMMENT 'col C:\dir it''s',
  s SET('p\q','r') DEFAULT 'p\q',
  v VARCHAR(40) DEFAULT 'def\ault''q' CHECK (v <> 'bad\val'),
  g VARCHAR(60) AS (CONCAT(v, '\gen''d')) VIRTUAL,
  CONSTRAINT chk_named CHECK (id <> 99 OR v = 'n\m')
) COMMENT 'tab C:\dir it''s';
CREATE TABLE t2 (id INT PRIMARY KEY, v VARCHAR(20) DEFAULT 'x\', w VARCHAR(20) COMMENT 'w\');
CREATE FUNCTION f1(`a` ENUM('x\y','z')) RETURNS VARCHAR(50) DETERMINISTIC
COMMENT 'func \ it''s'
BEGIN
  DECLARE r VARCHAR(50);
  SET r = CONCAT(a, '\func;');
  RETURN r;
END;
CREATE FUNCTION f2() RETURNS VARCHAR(10) DETERMINISTIC RETURN 'end\';
CREATE PROCEDURE p1(IN `mode` ENUM('a\b','c''d','e\\f'), OUT `res` VARCHAR(100))
COMMENT 'proc C:\dir it''s'
BEGIN
  DECLARE x VARCHAR(20) DEFAULT 'in\side';
  IF mode = 'a\b' THEN SET res = CONCAT(x, ';', 'semi\colon'); ELSE SET res = 'other''s'; END IF;
  INSERT INTO log1 (what) VALUES (CONCAT('p1 ', mode, ' \ ', res));
END;
CREATE VIEW v1 AS SELECT id, CONCAT(v, 'C:\view''s') AS vv FROM t1 WHERE v <> 'x\y';
CREATE VIEW v2 AS SELECT id, vv, '\\' AS two FROM v1;
CREATE VIEW v3 AS SELECT 'v\' AS a, ';' AS b;
CREATE TRIGGER t1_ai AFTER INSERT ON t1 FOR EACH ROW
BEGIN
  DECLARE out1 VARCHAR(100);
  CALL p1('a\b', out1);
  INSERT INTO log1 (what) VALUES (CONCAT('trig\', NEW.id, ' ', f1('x\y')));
END;
CREATE TRIGGER t2_bi BEFORE INSERT ON t2 FOR EACH ROW SET NEW.w = 'tr\';
CREATE EVENT ev1 ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE
COMMENT 'event C:\dir it''s'
DO BEGIN
  INSERT INTO log1 (what) VALUES ('ev\ent;');
  INSERT INTO log1 (what) VALUES ('ev2''s');
END;
CREATE EVENT ev2 ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE COMMENT 'c\'
DO INSERT INTO t2 (id, w) VALUES (5, 'ev\');
INSERT INTO t1 (id, e, s, v) VALUES (1, 'a\b', 'p\q', 'row\one''s'), (2, 'it''s', 'r', 'two;;three'),
  (3, 'x"y', 'p\q,r', 'three\');
INSERT INTO t2 (id) VALUES (1);
)";

// The state of a database as the client reads it, with the database's name
// taken out: the rows and definitions of the tables, the definitions of the
// views, routines, triggers and events, and the comments as the server keeps
// them.
inline QString NoBackslashEscapesState(const MySqlServer &server, const QString &database) {
  QString state;
  const auto read = [&](const QString &sql, int column) {
    const QString rows = ClientQuery(server, database, sql);
    for (const QString &row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      state +=
          (column < 0 ? row : row.section(QLatin1Char('\t'), column, column)) + QLatin1Char('\n');
  };
  for (const char *table : {"log1", "t1", "t2"}) {
    read(QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(table), 1);
    read(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" ORDER BY id"),
         -1);
  }
  for (const char *view : {"v1", "v2", "v3"})
    read(QStringLiteral("SHOW CREATE VIEW ") + QLatin1String(view), 1);
  read(QStringLiteral("SHOW CREATE PROCEDURE p1"), 2);
  for (const char *function : {"f1", "f2"})
    read(QStringLiteral("SHOW CREATE FUNCTION ") + QLatin1String(function), 2);
  for (const char *trigger : {"t1_ai", "t2_bi"})
    read(QStringLiteral("SHOW CREATE TRIGGER ") + QLatin1String(trigger), 2);
  for (const char *event : {"ev1", "ev2"})
    read(QStringLiteral("SHOW CREATE EVENT ") + QLatin1String(event), 3);
  read(QStringLiteral("SELECT routine_name, routine_comment FROM information_schema.routines "
                      "WHERE routine_schema = DATABASE() UNION ALL SELECT event_name, "
                      "event_comment FROM information_schema.events WHERE event_schema = "
                      "DATABASE() ORDER BY 1"),
       -1);
  state.replace(database, QStringLiteral("<db>"));
  return state;
}

} // namespace tessaly::test
