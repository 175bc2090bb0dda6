-- Objects of every kind the HTML report writes, with names and comments
-- that hold mark-up, "&", quotes, "/" and ":".
CREATE TABLE parent (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  body VARCHAR(20) DEFAULT NULL COMMENT 'a column named body'
) ENGINE=InnoDB ROW_FORMAT=COMPACT COMMENT='first line
second line'
;;
CREATE TABLE child (
  id INT NOT NULL PRIMARY KEY,
  parent_id INT,
  kind ENUM('a','b') DEFAULT 'a',
  KEY ix_parent (parent_id),
  CONSTRAINT fk_parent FOREIGN KEY (parent_id) REFERENCES parent (id) ON DELETE CASCADE
) ENGINE=InnoDB
;;
CREATE TABLE lonely (id INT) ENGINE=InnoDB
;;
CREATE TABLE flat (id INT, note TEXT, FULLTEXT KEY ft_note (note)) ENGINE=MyISAM
;;
CREATE TABLE `x<script>alert(1)</script>&y` (
  id INT COMMENT '<b>bold</b> & "quoted"'
) ENGINE=MyISAM COMMENT='<script>x</script> & y'
;;
CREATE TABLE `a:b` (id INT) ENGINE=MyISAM
;;
CREATE TABLE `a/b` (id INT) ENGINE=MyISAM
;;
CREATE TABLE `a b` (id INT) ENGINE=MyISAM
;;
CREATE TABLE `../up` (id INT) ENGINE=MyISAM
;;
CREATE TABLE `50%#off` (id INT) ENGINE=MyISAM
;;
CREATE TABLE parted (
  id INT NOT NULL,
  made DATE NOT NULL
) ENGINE=InnoDB
PARTITION BY RANGE (YEAR(made))
SUBPARTITION BY HASH (id) SUBPARTITIONS 2 (
  PARTITION p2020 VALUES LESS THAN (2021) COMMENT = 'old rows',
  PARTITION pmax VALUES LESS THAN MAXVALUE
)
;;
CREATE VIEW v_parent AS SELECT id, body FROM parent
;;
CREATE PROCEDURE p_none() COMMENT 'no <parameters>' SELECT 1
;;
CREATE PROCEDURE p_args(IN a INT, OUT b VARCHAR(10), INOUT c DECIMAL(10,2))
BEGIN
  SET b = 'x';
  SET c = c + a;
END
;;
CREATE FUNCTION f_twice(n INT) RETURNS INT DETERMINISTIC RETURN n * 2
;;
CREATE TRIGGER trg_parent BEFORE INSERT ON parent FOR EACH ROW SET NEW.body = UPPER(NEW.body)
;;
CREATE EVENT ev_tick ON SCHEDULE EVERY 1 DAY DISABLE COMMENT 'daily & <quiet>' DO SELECT 1
;;
