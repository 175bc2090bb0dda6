-- Schema that the MySQL model tests load. A line holding only ";;" ends a
-- statement, so that routine bodies may hold ";".
CREATE TABLE `cust``omer #1` (
  `id` INT(11) NOT NULL AUTO_INCREMENT,
  `naïve name` VARCHAR(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci NOT NULL DEFAULT '' COMMENT 'it''s a name',
  `kind` ENUM('a','b,c','d''e') DEFAULT 'a',
  `price` DECIMAL(10,2) UNSIGNED DEFAULT NULL,
  `quote` VARCHAR(10) DEFAULT 'it''s',
  `note` TEXT,
  `created` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `doubled` DECIMAL(12,2) AS (`price` * 2) VIRTUAL,
  `stored` VARCHAR(12) AS (concat(`kind`,'!')) STORED,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq name` (`naïve name`(10)),
  KEY `kind price` (`kind`, `price`),
  FULLTEXT KEY `ft note` (`note`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci COMMENT='customers'
;;
CREATE TABLE `заказ` (
  `номер` BIGINT UNSIGNED NOT NULL,
  `flag` BIT(3) DEFAULT b'101',
  KEY `idx#1` (`номер`) USING HASH
) ENGINE=MEMORY
;;
CREATE TABLE `my_table` (`a` INT) ENGINE=InnoDB COMMENT='the real one'
;;
CREATE TABLE `myXtable` (`a` INT) ENGINE=MyISAM COMMENT='a LIKE match only'
;;
CREATE SEQUENCE `counter`
;;
CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW `v w` AS SELECT `id`, `naïve name` AS `n` FROM `cust``omer #1` WHERE `kind` = 'a'
;;
CREATE ALGORITHM=TEMPTABLE VIEW `сводка` AS SELECT COUNT(*) AS `c` FROM `заказ`
;;
CREATE PROCEDURE `p#1`(IN a INT, OUT b VARCHAR(10), INOUT c INT)
  MODIFIES SQL DATA
  SQL SECURITY INVOKER
  COMMENT 'three modes'
BEGIN
  SET b = 'x;y';
  SET c = c + a;
END
;;
CREATE FUNCTION `f ünï`(x INT) RETURNS INT DETERMINISTIC NO SQL COMMENT 'adds one'
RETURN x + 1
;;
CREATE TRIGGER `trg #1` BEFORE INSERT ON `cust``omer #1` FOR EACH ROW SET NEW.`quote` = 'x;y'
;;
CREATE TRIGGER `после` AFTER DELETE ON `заказ` FOR EACH ROW
BEGIN
  DECLARE n INT;
  SET n = OLD.`номер`;
END
;;
CREATE EVENT `ev 1` ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' ON COMPLETION PRESERVE DISABLE COMMENT 'nightly' DO DELETE FROM `my_table`
;;
CREATE EVENT `однажды` ON SCHEDULE AT '2030-06-01 12:00:00' DO SELECT 'a;b'
;;
