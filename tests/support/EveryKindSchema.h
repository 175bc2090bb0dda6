#pragma once

// A database of every kind of object and of value that a dump or a script
// must carry whole, as a script for the mariadb client run inside the
// database: names with a blank, a backquote and a letter beyond ASCII;
// every byte in a blob, NULL beside the empty text and the empty blob; the
// widest decimal, zero dates (the session allows them), bits, JSON and
// generated columns; a foreign key to a table that sorts after its own;
// views reading views; a trigger that has fired, a procedure, a function,
// an event and a sequence that has given a value.

namespace tessaly::test {

inline const char kEveryKindSchema[] = R"(
SET SESSION sql_mode = '';
CREATE TABLE `parent ö` (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB;
CREATE TABLE `a child` (id INT PRIMARY KEY, pid INT,
  FOREIGN KEY (pid) REFERENCES `parent ö` (id)) ENGINE=InnoDB;
CREATE TABLE `we``ird` (id INT PRIMARY KEY, b VARBINARY(10), s VARCHAR(10),
  d DECIMAL(65,30), dt DATE, dtt DATETIME, bt BIT(10), j JSON,
  g INT AS (id * 2) VIRTUAL, gs VARCHAR(20) AS (CONCAT(s, 'x')) STORED) ENGINE=InnoDB;
CREATE TABLE bytes (id INT PRIMARY KEY, b BLOB);
CREATE TABLE log (id INT AUTO_INCREMENT PRIMARY KEY, msg VARCHAR(50));
INSERT INTO `parent ö` VALUES (1, 'ä'), (2, ''), (4, NULL);
INSERT INTO `a child` VALUES (1, 1), (2, 2), (3, NULL);
INSERT INTO `we``ird` (id, b, s, d, dt, dtt, bt, j) VALUES
  (1, X'00FF00', NULL, '12345678901234567890123456789012345.123456789012345678901234567890',
   '0000-00-00', '0000-00-00 00:00:00', b'1010101010', '{"a": [1, 2, "ü"], "b": null}'),
  (2, X'', '', '-0.000000000000000000000000000001', '2020-02-29', '1999-12-31 23:59:59',
   b'0', '[]'),
  (3, NULL, 'x''"\\', NULL, NULL, NULL, NULL, NULL);
INSERT INTO bytes SELECT 1, UNHEX(GROUP_CONCAT(LPAD(HEX(seq), 2, '0') ORDER BY seq SEPARATOR ''))
  FROM seq_0_to_255;
INSERT INTO bytes VALUES (2, ''), (3, NULL);
CREATE VIEW `v one` AS SELECT id, name FROM `parent ö`;
CREATE VIEW `v two` AS SELECT id FROM `v one` WHERE id > 0;
CREATE VIEW `a view` AS SELECT COUNT(*) AS n FROM `v two`;
DELIMITER //
CREATE TRIGGER `trg ö` AFTER INSERT ON `parent ö` FOR EACH ROW
  BEGIN INSERT INTO log (msg) VALUES (CONCAT('p ', NEW.id)); END//
CREATE PROCEDURE `proc ä`(IN x INT) BEGIN SELECT x * 2; END//
CREATE FUNCTION `fn``q`(x INT) RETURNS INT DETERMINISTIC RETURN x + 1//
CREATE EVENT `ev 1` ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE
  DO INSERT INTO log (msg) VALUES ('ev')//
DELIMITER ;
INSERT INTO `parent ö` VALUES (3, 'fired');
CREATE SEQUENCE `seq ü` START WITH 5 INCREMENT BY 3;
SELECT NEXTVAL(`seq ü`);
)";

} // namespace tessaly::test
