#!/usr/bin/env python3
# Writes the seed inputs of the fuzz programs into fuzz/seeds/<program>/:
# texts taken from the tests, each behind the option bytes its program reads
# first. Run again after changing this file; the fuzzers grow their own
# corpora from these elsewhere (see scripts/fuzz). The seeds written here are
# named "gen-..." and only those are replaced: seeds of any other name (files
# made by hand or by another program, such as the diagrams and documents)
# stay as they are.
import os
import io
import struct
import zipfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")

SCRIPTS = [
    "SELECT 'a;b', \"c;d\", `e;f` FROM t; /* x; y */ SELECT 2",
    "SELECT 'it\\'s;', 'x''y;';SELECT 3",
    "/*!40101 SET NAMES utf8mb4 */;\n/*M!100100 SET @a=1 */;SELECT 1",
    "SELECT 1--1;\n-- note; here\nSELECT 2; # c;\nSELECT 3",
    "CREATE PROCEDURE p() BEGIN SELECT 1; lbl: BEGIN SELECT 2; END lbl; IF 1 THEN SELECT 3; END IF; END; SELECT 4",
    "CREATE PROCEDURE p() BEGIN CASE 1 WHEN 1 THEN BEGIN SELECT 1; END; END CASE; END; SELECT 2; SELECT 3",
    "CREATE PROCEDURE p() BEGIN CASE @x WHEN 1 THEN SET @y = CASE WHEN @x THEN 1 ELSE 0 END; END CASE; END; SELECT 4",
    "DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND$$\nDELIMITER ;\nSELECT 2",
    "DELIMITER //\nSELECT '//', `a//b`//\nSELECT 2//",
    "CREATE FUNCTION f() RETURNS INT\r\nBEGIN\r\n  RETURN 1;\r\nEND\r\n;\r\nSELECT 2",
    "ALTER\nEVENT e DO BEGIN SELECT 1; END; SELECT 2",
    "SELECT 1; SELECT [go]\nGO\nSELECT 2",
    "SELECT $tag$ a; b $tag$; SELECT 2",
    "/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN IF NEW.a < 0 THEN SET NEW.a = 0; END IF; END */;;\nDELIMITER ;\n",
    "INSERT INTO `t` VALUES (1,'Customer 1 \\\"M\u00fcller\\\" O''Brien',12.50,'2026-12-21 10:00:00'),(2,NULL,0x1F,'x');\n",
]

QUERIES = [
    "select a, b, count(*) as n from t1 join t2 on t1.id=t2.id left outer join t3 using (id) "
    "where a=1 and b between 2 and 3 or c in (select x from y where z = -1) group by a, b "
    "having count(*)>1 order by a desc limit 10, 5",
    "SELECT 1--1, a-- b\n, -x, - -y, @v:=@@session.sql_mode, _utf8mb4'x', x'41', 1e5, .5",
    "SELECT * FROM `a``b`.`c d` WHERE `x`='it''s \\' ok' AND y<=>NULL # end",
    "insert into t set a=1, b=default on duplicate key update a=values(a)+1",
    "insert into t values (1) on duplicate",
    "WITH c AS (SELECT 1 AS x UNION ALL SELECT 2) SELECT x FROM c ORDER BY x DESC",
    "DELETE LOW_PRIORITY FROM t WHERE a IN (1,2,3) ORDER BY b LIMIT 1",
    "CREATE TABLE t (a INT, b VARCHAR(10) DEFAULT 'x,y', KEY k (a, b)) ENGINE=InnoDB",
    "DELIMITER //\nCREATE FUNCTION f(x INT) RETURNS INT BEGIN DECLARE CONTINUE HANDLER FOR "
    "SQLEXCEPTION BEGIN SET x = 0; END; REPEAT SET x = x + 1; UNTIL x > 3 END REPEAT; "
    "CASE x WHEN 1 THEN SET x = 2; ELSE BEGIN END; END CASE; RETURN x; END//\nDELIMITER ;",
    "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN IF NEW.a < 0 THEN SET NEW.a = 0; "
    "ELSEIF NEW.a > 9 THEN SET NEW.a = 9; END IF; END",
    "select /* c1 */ a /* c2 */ from t -- c3",
    "CREATE ALGORITHM=MERGE VIEW v AS SELECT a FROM t WHERE b IN (SELECT c FROM u)",
    "SELECT 5--1, (--2), 3 --(1) FROM dual WHERE 1=1--1 AND 2=2",
    "SELECT a FROM t1 NATURAL LEFT JOIN t2 CROSS JOIN t3 STRAIGHT_JOIN t4 ON t3.a = t4.a",
    "create or replace definer=`a`@`%` view v as select a, b from t where a > 1",
]

ROUTINES = [
    "BEGIN END",
    "CREATE FUNCTION f(a INT) RETURNS INT DETERMINISTIC RETURN a + 1",
    "CREATE PROCEDURE p(IN a INT, OUT b VARCHAR(10))\nBEGIN\n  DECLARE x, y INT DEFAULT a * 2;\n"
    "  SET b = CONCAT('a', x, t.a, a.b);\n  SELECT a INTO b FROM t WHERE t.x = x;\nEND",
    "CREATE PROCEDURE p() BEGIN\n DECLARE done INT DEFAULT FALSE;\n DECLARE v INT;\n"
    " DECLARE c CURSOR FOR SELECT id FROM t WHERE id > v;\n"
    " DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;\n OPEN c;\n"
    " read_loop: LOOP\n  FETCH c INTO v;\n  IF done THEN LEAVE read_loop; END IF;\n"
    "  INSERT INTO log (v) VALUES (v);\n END LOOP;\n CLOSE c;\nEND",
    "BEGIN DECLARE i TEXT DEFAULT 0; DECLARE no_table CONDITION FOR SQLSTATE '42S02';"
    " DECLARE EXIT HANDLER FOR no_table, 1146, SQLEXCEPTION BEGIN SET i = -1; END;"
    " WHILE i < 3 DO SET i = i + 1; END WHILE;"
    " lbl: REPEAT SET i = i - 1; IF i = 1 THEN ITERATE lbl; END IF; UNTIL i <= 0 END REPEAT lbl; END",
    "CREATE PROCEDURE p() BEGIN CASE 1 WHEN 1 THEN BEGIN SELECT 1; END; WHEN 2 THEN l: BEGIN "
    "SET @a = CASE WHEN 1 THEN 2 END; END l; ELSE CASE @b WHEN 3 THEN BEGIN SELECT 3; END; "
    "END CASE; END CASE; SELECT 4; END",
    "CREATE TRIGGER tr BEFORE UPDATE ON shop.items FOR EACH ROW BEGIN IF NEW.price < 0 THEN "
    "SET NEW.price = OLD.price; END IF; INSERT INTO audit VALUES (old.price, new.Price); END",
    "CREATE EVENT e ON SCHEDULE EVERY 1 DAY STARTS '2020-01-01' DO DELETE FROM t WHERE d < NOW()",
    "CREATE DEFINER=`root`@`%` FUNCTION `my``fn`(a INT, b DECIMAL(10,2)) RETURNS varchar(20) "
    "CHARSET utf8mb4 COMMENT 'x' NOT DETERMINISTIC READS SQL DATA\nBEGIN\n"
    "  DECLARE c CURSOR FOR SELECT a;\n  DECLARE s TEXT;\n  RETURN s;\nEND",
]

FILTERS = [
    "2 + 3 * 4", "(2 + 3) * 4", "2 ^ 3 ^ 2", "-2 ^ 2", "a = 1 AND NOT b = 2",
    "TRUE XOR FALSE", "6 AND 3", "NAME LIKE 'jo*'", "NAME LIKE '*[a-c]?n*'", "X IS NULL",
    "UPPER(NAME) = 'JOHN'", "D > '2021-01-01'", "BIG / 3 > F", "[My Field] = 7",
    "NAME = 'John  '", "F * 2 <> 5.0", "A IN (1, 2, 3)", "NOT FLAG OR A >= 1",
]

SELECTS = [
    "SELECT * FROM t", "SELECT a, b AS bb, t.c FROM t WHERE a > 1 ORDER BY b DESC",
    "SELECT t1.*, t2.`my col` FROM t1 JOIN t2 ON t1.x = t2.x WHERE t1.id = :id",
    "SELECT `back``tick` FROM `odd name` o", "select id, name from t1 group by name having count(*) > 1 limit 10",
    "SELECT * FROM t WHERE b = 'a''b' AND c = \"x\" -- tail\nORDER BY 1",
    "SELECT COUNT(*) FROM (SELECT * FROM t) AS d", "UPDATE t SET a = 1 WHERE id = 2",
    "SELECT a FROM t UNION SELECT x FROM t1",
]

GRANTS = [
    "GRANT ALL PRIVILEGES ON *.* TO 'root'@'localhost' WITH GRANT OPTION",
    "GRANT SELECT, INSERT ON `shop`.* TO 'u'@'%'",
    "GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY PASSWORD '*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19'",
    "GRANT SELECT (`a`, `b c`), UPDATE (`c`) ON `db`.`t` TO 'u'@'h'",
    "GRANT EXECUTE, ALTER ROUTINE ON PROCEDURE `db`.`p` TO 'u'@'h'",
    "GRANT EXECUTE ON FUNCTION `d``b`.`f` TO `u`@`h`",
    "GRANT ALL PRIVILEGES ON *.* TO `root`@`localhost` IDENTIFIED VIA mysql_native_password USING 'invalid' OR unix_socket WITH GRANT OPTION",
    "GRANT DELETE HISTORY, SELECT ON `my\\_db`.* TO `o'neil`@`10.0.0.%`",
    "GRANT `r1`@`%`,`r2`@`%` TO `u`@`%` WITH ADMIN OPTION",
    "SET DEFAULT ROLE `reader` FOR `u`@`%`",
    "GRANT PROXY ON ''@'%' TO 'root'@'localhost' WITH GRANT OPTION",
    "GRANT USAGE ON *.* TO `u`@`%` REQUIRE SSL WITH MAX_QUERIES_PER_HOUR 10 MAX_USER_CONNECTIONS 2",
]

COLUMN_TYPES = [
    "int(11)", "decimal(10,2) unsigned zerofill", "double unsigned", "float(7,3) unsigned",
    "varchar(255)", "char(10) binary", "enum('a','b,c','d)''e')", "set('x','y')",
    "timestamp(6)", "bit(8)", "year(4)", "geometrycollection", "json", "",
]

URLS = [
    "mysql://joe:secret@db.example:3307/shop/orders",
    "mysql://j%C3%B6rg:p%40ss%2Fw@db.example/my%20shop/order%2Fitems",
    "mysql://u:p@[::1]:3310/db/t", "u@h", "user:pa:ss@host/db", "[fe80::1%25eth0]:3306",
]

CSV = [
    "a,b,c\r\n1,\"x,y\",\"q\"\"uote\"\r\n2,,\"line\nbreak\"\r\n",
    "head1\n\nhead2\n1\n2,x\n3\n4\n5\n", "\"unterminated,1\n2,3", "x;y;z\n;;\n\"a\";b",
]

INI = [
    "[Settings]\r\nCount=-42\r\nLetter=81\r\nWideLetter=937\r\nMode=vmTree\r\nEnabled=False\r\n"
    "Ratio=0.333333333333333\r\nScale=0.300000011920929\r\nName=Main \"server\"\r\n"
    "AnsiName=plain\r\nOptions=10\r\nHistory=\"\"SELECT 1\",\"a,b\",,\"\"\"q\"\"\"\"\r\n\r\n"
    "[Settings\\Grid]\r\nRowHeight=25\r\nShowLines=False\r\nFontName=Mono\r\n\r\n"
    "[Settings\\Columns]\r\nVersion=3\r\nItem0=Settings\\Columns\\Item0\r\n\r\n"
    "[Settings\\Columns\\Item0]\r\nCaption=Id\r\nWidth=40\r\n",
    "[Settings]\r\nHistory=a\x00b,c\r\n", "\xef\xbb\xbf[A]\nx=1\n[b]\ny = 0x1F\nz=$10\n",
    "\xff\xfe[\x00S\x00]\x00\n\x00a\x00=\x001\x00",
]

DECODE = [
    ("utf", "Gr\u00fc\u00dfe \U0001F600 \u540d\u524d".encode("utf-8")),
    ("bom", b"\xef\xbb\xbfline one\r\nline two"),
    ("bad", b"ok \xff\xfe half \xe2\x82"),
    ("gbk", "\u4e2d\u6587".encode("gbk") + b"\x81"),
    ("big5", "\u4e2d\u6587".encode("big5") + b"\xa1"),
]


GENERATED = "gen-"


def write(program, name, data):
    folder = os.path.join(ROOT, program)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, GENERATED + name), "wb") as f:
        f.write(data)


def remove_generated():
    """Removes the seeds an earlier run wrote, and the folders left empty."""
    if not os.path.isdir(ROOT):
        return
    for program in os.listdir(ROOT):
        folder = os.path.join(ROOT, program)
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if name.startswith(GENERATED):
                os.remove(os.path.join(folder, name))
        if not os.listdir(folder):
            os.rmdir(folder)


def text(s):
    return s.encode("utf-8")


def compound_file(streams):
    """A version-3 compound file: streams under 4096 bytes in the mini stream,
    the rest in sectors of their own; one FAT sector (small files only)."""
    sectors, fat, mini, minifat, entries = [], [], b"", [], []

    def chain(data):
        start = len(sectors)
        count = max(1, (len(data) + 511) // 512)
        for i in range(count):
            sectors.append(data[i * 512:(i + 1) * 512].ljust(512, b"\0"))
            fat.append(start + i + 1 if i + 1 < count else 0xFFFFFFFE)
        return start

    for name, data in streams:
        if len(data) >= 4096:
            entries.append((name, 2, chain(data), len(data)))
        else:
            first = len(mini) // 64
            count = (len(data) + 63) // 64
            mini += data.ljust(count * 64, b"\0")
            minifat += [first + i + 1 if i + 1 < count else 0xFFFFFFFE for i in range(count)]
            entries.append((name, 2, first if data else 0xFFFFFFFE, len(data)))
    root_start = chain(mini) if mini else 0xFFFFFFFE
    minifat_start = chain(b"".join(struct.pack("<I", x) for x in minifat)) if minifat else 0xFFFFFFFE

    def entry(name, kind, start, size, right=0xFFFFFFFF, child=0xFFFFFFFF):
        raw = name.encode("utf-16-le")
        return (raw.ljust(64, b"\0") + struct.pack("<HBBIII", len(raw) + 2, kind, 1, 0xFFFFFFFF, right, child)
                + b"\0" * 36 + struct.pack("<IQ", start, size))

    # The streams as a chain of right siblings, in the format's name order.
    order = sorted(range(len(entries)), key=lambda i: (len(entries[i][0]), entries[i][0].upper()))
    directory = [entry("Root Entry", 5, root_start, len(mini), child=order[0] + 1 if order else 0xFFFFFFFF)]
    for i, (name, kind, start, size) in enumerate(entries):
        k = order.index(i)
        right = order[k + 1] + 1 if k + 1 < len(order) else 0xFFFFFFFF
        directory.append(entry(name, kind, start, size, right=right))
    dir_start = chain(b"".join(directory))
    fat_sector = len(sectors)
    fat.append(0xFFFFFFFD)
    sectors.append(b"".join(struct.pack("<I", x) for x in fat).ljust(512, b"\xff"))
    header = (b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, 1, dir_start, 0, 4096, minifat_start, len(minifat) and
                            (len(minifat) * 4 + 511) // 512, 0xFFFFFFFE, 0)
              + struct.pack("<I", fat_sector) + b"\xff" * 4 * 108)
    return header + b"".join(sectors)


# Statements longer than a line, for the formatter's right border.
LONG_CONDITIONS = [
    "select customer_id, first_name, last_name from customer where store_id = 1 and active = 1 "
    "and create_date > '2006-01-01' or (email like '%@x' and not (a between 1 and 2 or b in (1, 2, 3)))",
    "select a from t1 join t2 on t1.id = t2.id and t1.kind = t2.kind left join t3 on t3.a = t2.a "
    "or t3.b = -1 where x in (select y from u where z = 1 and w = 2) group by a having count(*) > 1 "
    "and sum(b) < 10",
    "select case when a and b then 1 when c or d then 2 end, concat(a, ' and ', b) from t "
    "where a = 1--1 and b = 'x' /* and */ and c = `and or` -- tail\n and d = 2",
]


def main():
    remove_generated()
    for i, s in enumerate(SCRIPTS):
        write("ScriptSplitter", "script%02d" % i, bytes([i * 37 % 256, 0 if i % 2 else 7]) + text(s))
    for i, s in enumerate(SCRIPTS + QUERIES):
        write("SqlTokenizer", "sql%02d" % i, bytes([i * 11 % 256, i % 16]) + text(s))
    # option bytes: cases and placement, switches, clause sets and indent,
    # right border (0: none), tab width and tabs
    for i, s in enumerate(QUERIES + SCRIPTS[4:8] + LONG_CONDITIONS):
        write("SqlFormatter", "sql%02d" % i,
              bytes([i * 29 % 256, i * 13 % 64, i * 7 % 256, i * 17 % 100, i * 5 % 16]) + text(s))
    for i, s in enumerate(ROUTINES):
        write("RoutineParser", "routine%02d" % i, text(s))
    for i, s in enumerate(FILTERS):
        write("FilterParser", "filter%02d" % i, bytes([i % 2]) + text(s))
    for i, s in enumerate(SELECTS):
        write("SelectParser", "select%02d" % i, bytes([i * 3 % 16]) + text(s))
    for i, s in enumerate(GRANTS):
        write("GrantParser", "grant%02d" % i, text(s))
    for i, s in enumerate(COLUMN_TYPES):
        write("ColumnTypeParser", "type%02d" % i, text(s))
    for i, s in enumerate(URLS):
        write("ConnectionText", "url%02d" % i, text(s))
    for i, s in enumerate(CSV):
        write("CsvReader", "csv%02d" % i, bytes([i * 5 % 128, i % 8, 20]) + text(s))
    fixed = "abcdef  12\r\n\r\n   \r\nxyz\r\nuvwxyz 345"
    write("FixedWidthReader", "fixed", bytes([0, 0, 3, 4, 5, 7, 3]) + text(fixed))
    write("FixedWidthReader", "delimited", bytes([1, 1, 0, 2, 0, 3, 0]) + text(CSV[1]))
    for i, s in enumerate(INI):
        write("IniFiles", "ini%02d" % i, bytes([i]) + s.encode("latin-1"))
        write("IniStorage", "ini%02d" % i, s.encode("latin-1"))
    for i, (name, data) in enumerate(DECODE):
        # the first byte picks the character set (TCharsetType): Latin-1, UTF-8,
        # UTF-16, the Unicode form, Big5, code page 943, GBK and Base64
        for charset in (1, 25, 26, 28, 54, 66, 68, 70):
            write("DecodingStream", "%s%d" % (name, charset), bytes([charset, 7 + i, i % 2]) + data)
    # The reply of the tunnel: "OK:" and items of one length byte (or 255 and four).
    def item(b):
        return (bytes([len(b)]) if len(b) < 255 else b"\xff" + struct.pack("<I", len(b))) + b
    reply = b"OK:" + item(b"2") + item(b"2") + item(b"name") + item(b"253") + item(b"1") + item(b"3") \
        + item(b"n") + item(b"3") + item(b"32768") + item(b"11") + item(b"\x01abcdef") \
        + item(b"\x01" + b"5") + item(b"") + item(b"\x01" + b"6")
    write("TunnelReply", "rows", reply)
    write("TunnelReply", "error", b"err:1146#Table 'x.y' doesn't exist")
    write("TunnelReply", "counts", b"OK:" + item(b"1") + item(b"2000000000") + item(b"x"))
    script = b"".join(b"INSERT INTO t VALUES (%d, 'row %d');\n" % (i, i) for i in range(40))
    header = bytes([2, 0, 0x10, 0, 0, 0, 0, 0x5A, 0])
    write("CompressedScript", "raw", bytes([0]) + header + bytes([40, 40]) + zlib.compress(script))
    write("CompressedScript", "compressed", bytes([1]) + header + bytes([40, 40]) + script)
    write("CompressedScript", "parts", bytes([9]) + header + bytes([30, 25]) + script)
    # Office packages: stored and deflated entries, a folder, a ZIP64 archive.
    def archive(entries, **options):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", **options) as z:
            for name, data, method in entries:
                z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
        return out.getvalue()
    write("ZipReader", "package", archive([
        ("mimetype", b"application/vnd.oasis.opendocument.text", zipfile.ZIP_STORED),
        ("content.xml", b"<a>" * 200, zipfile.ZIP_DEFLATED),
        ("META-INF/manifest.xml", b"<m/>", zipfile.ZIP_DEFLATED)]))
    write("ZipReader", "empty", archive([]))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", allowZip64=True) as z:
        with z.open("big.bin", "w", force_zip64=True) as f:
            f.write(b"\0" * 1000)
    write("ZipReader", "zip64", out.getvalue())
    def rec(rid, data):
        return struct.pack("<HH", rid, len(data)) + data

    def bof(kind):
        return rec(0x0809, struct.pack("<HH", 0x0600, kind) + b"\0" * 12)

    def s8(text):
        return struct.pack("<HB", len(text), 0) + text

    book = bof(5) + rec(0x041E, struct.pack("<H", 164) + s8(b"yyyy-mm-dd"))
    book += b"".join(rec(0x00E0, struct.pack("<HH", 0, 164 if i == 15 else 0) + b"\0" * 16) for i in range(16))
    book += rec(0x0085, b"\0" * 6 + bytes([4, 0]) + b"Data") + rec(0x0022, struct.pack("<H", 1))
    book += rec(0x00FC, struct.pack("<II", 2, 2) + s8(b"one")) + rec(0x003C, s8(b"two")) + rec(0x000A, b"")
    sheet = bof(0x10) + rec(0x0203, struct.pack("<HHHd", 0, 0, 15, 45000.5))
    sheet += rec(0x00FD, struct.pack("<HHHI", 1, 0, 0, 1)) + rec(0x027E, struct.pack("<HHHI", 2, 0, 0, (12345 << 2) | 3))
    sheet += rec(0x00BD, struct.pack("<HHHIHIH", 3, 0, 0, 2 | (5 << 2), 0, 2 | (6 << 2), 1))
    sheet += rec(0x0205, struct.pack("<HHHBB", 4, 0, 0, 7, 1))
    sheet += rec(0x0006, struct.pack("<HHHdHIH", 5, 0, 0, 0.0, 0, 0, 5) + bytes([1]) + struct.pack("<HH", 5, 0))
    sheet += rec(0x04BC, struct.pack("<HHBBHH", 5, 6, 0, 0, 0, 5) + bytes([0x2C]) + struct.pack("<HH", 0xFFFF, 0xC000))
    sheet += rec(0x0006, struct.pack("<HHH", 6, 1, 0) + b"\0" * 6 + b"\xff\xff" + struct.pack("<HIH", 0, 0, 0))
    sheet += rec(0x0207, s8(b"result")) + rec(0x000A, b"")
    write("XlsWorkbook", "stream", book + sheet)
    write("XlsWorkbook", "compound", compound_file([("Workbook", (book + sheet) * 4)]))
    # Tables: option byte (bit 0: .dbt memo; the rest a character set),
    # the table length, the table, then the memo file.
    def dbf(version, fields, records, tail=0):
        size = 1 + sum(f[2] for f in fields)
        head = struct.pack("<B3sIHH20s", version, b"\x7c\x0c\x1b", len(records),
                           32 + 32 * len(fields) + 1 + tail, size, b"")
        for name, kind, width in fields:
            head += name.ljust(11, b"\0") + kind + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
        body = b"".join(flag + b"".join(v.ljust(f[2], b" ") for v, f in zip(vals, fields))
                        for flag, vals in records)
        return head + b"\x0d" + b"\0" * tail + body + b"\x1a"

    def dbf_seed(options, table, memo):
        return bytes([options]) + struct.pack("<H", len(table)) + table + memo

    plain = dbf(0x83, [(b"NAME", b"C", 6), (b"DAY", b"D", 8), (b"M", b"M", 10)],
                [(b" ", [b"alpha", b"20240229", b"1"]), (b"*", [b"\x80\xae", b"        ", b"2"])])
    dbt = b"\x03" + b"\0" * 511 + (b"text\x1a\x1a").ljust(512, b"\0") + b"more\x8d\x1a\x00"
    write("DbfRead", "dbase", dbf_seed(1 | (6 << 1), plain, dbt))
    fox = dbf(0x30, [(b"ID", b"I", 4), (b"M", b"M", 4)],
              [(b" ", [struct.pack("<i", -5), struct.pack("<I", 8)]), (b" ", [b"\1\0\0\0", struct.pack("<I", 9)])], 263)
    fpt = struct.pack(">IHH", 10, 0, 64) + b"\0" * 504
    fpt += (struct.pack(">II", 1, 5) + b"hello").ljust(64, b"\0") + struct.pack(">II", 0, 4) + b"\x89PNG"
    write("DbfRead", "foxpro", dbf_seed(25 << 1, fox, fpt))
    write("HtmlTables", "page", bytes([0]) + "<html><head><meta charset=windows-1251><script>x()</script></head>"
          "<body><table><thead><tr><th>a</th></tr></thead><tr><td>1<br>2</td><td><table><tr><td>in</td></tr>"
          "</table></td></tr></table><p>\xc2\xa0</body></html>".encode("latin-1"))
    write("HtmlTables", "limit", bytes([2]) + b"<table>" + b"<tr><td>x</td><td>&amp;&lt;</td></tr>" * 5 + b"</table>")
    write("XmlDocMatrix", "items", bytes([2]) + b'<?xml version="1.0" encoding="windows-1251"?>'
          b'<r><i id="1" n="\xc0"/><i id="2"><n>x</n><!--c--></i></r>')
    write("XmlDocMatrix", "ns", bytes([1]) + b'<a:r xmlns:a="u"><a:i a:x="1">t<![CDATA[c]]></a:i></a:r>')
    packet = (b'\xef\xbb\xbf <?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<DATAPACKET Version="2.0">'
              b'<METADATA><FIELDS><FIELD FieldName="a" FieldType="String"/></FIELDS></METADATA><ROWDATA>'
              b'<ROW a="x&amp;lt;&#10;&#160;&#x263A;" b="2"/><ROW a=""/></ROWDATA></DATAPACKET>\r\n')
    write("XmlScanner", "packet", bytes([0]) + packet)
    write("XmlScanner", "onfly", bytes([2]) + packet)
    write("XmlScanner", "office", bytes([1]) + b'<?xml version="1.0"?><dataroot xmlns:od="urn:schemas-microsoft-com:officedata">'
          b'<t><a>1</a><b>x &amp; y</b></t><t><a>2</a></t><!-- c --></dataroot>')
    # The XML view's reader: option byte (bit 0 UTF-16, then the root requirement).
    xml_values = [
        b'<?xml version="1.0"?>\n<r a="1" b=\'>\'>\n  <c k="q&quot;">v &lt; w</c>\n  <d/>text<!-- c --><![CDATA[<x>]]>\n</r>',
        b'<a/><b>x</b>tail', b'<x y=">"></x>', b'<a/>x', b'<b/>\x00<', b'<r><!--', b'<!DOCTYPE r [<!ENTITY e "x">]><r>&e;</r>',
    ]
    for i, value in enumerate(xml_values):
        write("XmlDecoder", "value%02d" % i, bytes([(i % 3) << 1]) + value)
    write("XmlDecoder", "utf16", bytes([1]) + "<r>\u00e9<a b='\u4e2d'/></r>".encode("utf-16-le"))
    # The hex editor: value length, value, keys (low three bits the key).
    write("HexEditData", "typing", bytes([4, 0x11, 0x22, 0x33, 0x44]) + bytes([4 | (9 << 3), 0 | (4 << 3), 2, 0 | (2 << 3), 6, 7, 0 | (5 << 3), 3, 1 | (30 << 3), 5 | (1 << 3), 2, 6, 6]))
    write("HexEditData", "empty", bytes([0, 0, 2, 0, 0, 7 | (1 << 3), 1, 3, 6]))
    for i, s in enumerate(QUERIES + ["INSERT INTO t DEFAULT VALUES", "SELECT `t a,\r\n b", "SELECT a AFROM t LEFT u",
                                     "UPDATE t SET a = 1, b = 'x' WHERE id = 2", "DELETE FROM t WHERE a IN (1, 2)",
                                     "INSERT INTO t (a, b) VALUES (1, 'x')", "SELECT a FROM t UNION ALL SELECT b FROM u",
                                     "SELECT 1 - -y, 1--1, a-- c\r\n FROM t", "SELECT 5 - -(3), a / *b FROM t",
                                     "SELECT x'41', b'01', N'it''s', _latin1'x', 0x41, 0b01, 1e5, .5, 1.e3 FROM t",
                                     "SELECT a FROM t WHERE b IN (x'41', b'1') AND c = - -1"]):
        write("QueryBuilder", "query%02d" % i, bytes([i % 4]) + text(s))
    # Settings files: registry text as Save Settings writes it (UTF-16 with
    # its mark) and as older files hold it (REGEDIT4, 8-bit).
    reg_text = ("Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Preferences]\r\n"
                "\"Name\"=\"sel \\\"all\\\" \\\\ x\"\r\n\"Count\"=dword:0000000a\r\n"
                "\"Bin\"=hex:01,02,\\\r\n  03\r\n\"Multi\"=hex(7):41,00,00,00,42,00,00,00,00,00\r\n"
                "\"Line\"=hex(1):61,00,0a,00,00,00\r\n\"\"=\"default\"\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Preferences\\\ufeff]\r\n"
                "\"\ufeff\"=\"mark\"\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\blank ]\r\n"
                "[HKEY_FOO\\Software]\r\n\"x\"=\"y\"\r\n")
    write("SettingsFile", "utf16", b"\xff\xfe" + reg_text.encode("utf-16-le"))
    write("SettingsFile", "regedit4", b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"
          b"\"E\"=hex(2):41,00\r\n\"D\"=dword:ffffffff\r\n[Relative]\r\n\"R\"=\"\xe4\"\r\n")
    # Wizard templates: option byte 0 Save Settings, 1 Load/Save Data, 2 a table service.
    write("Templates", "settings", bytes([0]) + "\ufeff[General]\r\nFileName=/x/s.reg\r\n[Options]\r\n"
          "RegInfo=1\r\nMRUs=0\r\n[Databases]\r\nCount=2000000000\r\nDatabase_0=a [x]\r\n"
          "Database_1= \"b [y]\" \r\n".encode("utf-8"))
    write("Templates", "data", bytes([1]) + b"[#General#]\r\nProduct=MySQLLoadDataService\r\n"
          b"[FileOptions]\r\nDataFile=/d.txt\r\n[Fields]\r\nFieldsCount=3\r\nField0=a\r\nField2=c\r\n"
          b"[Options]\r\nFieldsTerminatedBy=\\t\r\nFieldsEnclosedBy='\"'\r\nOptionally=1\r\n")
    write("Templates", "service", bytes([2]) + b"[#General#]\r\nProduct=MySQLCheckService\r\nVersion=1\r\n"
          b"[#Comment#]\r\nLine0=c\r\n[General]\r\nCount=2\r\nDatabase=db [h]\r\n[Tables]\r\n"
          b"Table_0=t1\r\nTable_1=t2\r\n")
    write("CompareOptions", "options", b"[Compare]\r\nCaseSensitive=1\r\nUseDeps=0\r\n"
          b"[Tables Compare Options]\r\nTablesEnabled=1\r\nFilter=a*\r\nFilterRegExp=0\r\n"
          b"MasterSchema=s\r\nItem_Count=2000000000\r\nItem_0=a\r\nItem_3=c\r\nComment=0\r\n"
          b"[Views Compare Options]\r\nTargetSchema=t\r\n")
    # The server's CREATE texts: option byte bit 0, a function.
    creates = [
        (0, "CREATE DEFINER=`a(b`@`%` PROCEDURE `p(``x`(IN a INT(10) UNSIGNED, OUT b VARCHAR(20) "
            "CHARSET latin1, INOUT `c``d, e` DECIMAL(10,2), e enum('a,b','c)'))\nbegin end"),
        (1, "CREATE DEFINER=`root`@`localhost` FUNCTION `f`(x int) RETURNS varchar(5) CHARSET "
            "utf8mb4 COLLATE utf8mb4_general_ci\n    NO SQL\n    DETERMINISTIC\nreturn 'a'"),
        (1, "CREATE FUNCTION f() RETURNS set('x','y') CHARACTER SET `a``b`\nRETURN 'x'"),
        (0, "CREATE PROCEDURE p(a ENUM('x', b DECIMAL(1=,2)) BEGIN END"),
    ]
    for i, (flag, s) in enumerate(creates):
        write("CreateTexts", "create%02d" % i, bytes([flag]) + text(s))
    write("QueryBuilder", "joins", bytes([1]) + text(
        "SELECT * FROM a LEFT OUTER JOIN b ON b.x = a.x LEFT OUTER JOIN c ON b.y = a.y"))
    write("QueryBuilder", "bracketed-union", bytes([1]) + text(
        "(SELECT a AS first FROM t ORDER BY a LIMIT 2) UNION ALL\n"
        "(SELECT status FROM u AS comment WHERE (type = 1 OR status > 2)) ORDER BY 1"))
    for i, value in enumerate([b'<!DOCTYPE r [<!ENTITY e "]">]><r />', b'<?pi a"b?><r/>',
                               b'<?php if ($a > 1) echo 2; ?><r/>']):
        write("XmlDecoder", "markup%02d" % i, bytes([2]) + value)
    write("CompoundFile", "workbook", compound_file([
        ("Workbook", struct.pack("<HHHH", 0x0809, 8, 0x0600, 5) + b"\0" * 4 + b"\x0a\0\0\0" * 1200),
        ("\x05SummaryInformation", b"\xfe\xff" + b"\0" * 300), ("empty", b"")]))

    # The wizards' template files: the property form and the older sectioned one.
    write("ExportTemplate", "properties", text(
        "[ExportOptions]\r\nExportType=aePDF\r\nFileName=/tmp/out.pdf\r\n"
        "ExportedFields=\"first name\",\"last name\"\r\nFieldCaptions=a,\"b, c\",\"\"\"q\"\"\"\r\n"
        "FieldWidths=10,20\r\nFieldAligns=\r\nHeader=\"Header line \u00e4\u00f6\",\" lead\"\r\n"
        "Footer=\"\"\r\nXLSStripType=1\r\nDBFCodePage=1253\r\n"
        "[ExportOptions\\Options]\r\nExportRecCount=5\r\nExportMode=1\r\n"
        "[ExportOptions\\Formats]\r\nIntegerFormat=#,##0\r\nFloatFormat=\r\nDecimalSeparator=,\r\n"
        "[ExportOptions\\PDFOptions]\r\nPageUnits=1\r\nPageFormat=8\r\nPageOrientation=1\r\n"
        "PageWidth=210.5\r\nPageHeight=297\r\nMarginLeft=20\r\nMarginRight=14.8166666666667\r\n"
        "[ExportOptions\\XLSStripStyles\\Item0]\r\nFontName=Arial\r\n"))
    write("ExportTemplate", "sectioned", text(
        "[GENERAL]\nExportType=12\nFileName=a.xls\n[FORMATS]\nFloat=0.000\n"
        "[FIELDS]\nf1=name\nf2=id\n[HEADER]\nl1=one, two\n[XLS]\nSheetTitle=Orders\nStripType=1\n"
        "[XLS_STYLE_2]\nFontName=Second\n[PDF]\nPageFormat=8\nPageWidth=8\nPageHeight=11\n"))
    write("ImportTemplate", "current", text(
        "[Import]\r\nImportType=itCSV\r\nFileName=/tmp/in.csv\r\nDelimiter=59\r\nQuote=34\r\n"
        "CSVSkipLines=1\r\nXlsxSheetName=\"Sheet 1\"\r\nMap=id=1,\"first name=2\"\r\n"
        "ImportModeType=imtBatchInsert\r\n[Import\\Formats]\r\nDecimalSeparator=.\r\n"
        "ShortDateFormat=yyyy-mm-dd\r\nNullValues=NULL,\"\"\r\n[Import\\Options]\r\n"
        "CommitRecCount=100\r\nImportMode=UpdateOrInsert\r\nKeyColumns=id\r\n"
        "[Import\\FieldFormats\\Item0]\r\nFieldName=name\r\nLeftQuote=\"\r\n"
        "[Import\\FieldFormats\\Item0\\Item0]\r\nTextToFind=a\r\nReplaceWith=b\r\n"))
    write("ImportTemplate", "legacy", text(
        "[FIRST_STEP]\nFileName=in.txt\nImportType=5\n[TXT_MAP]\nid=0;3\nname=3;10\n"))

    # The byte reader of XML parts: content.xml parts read as it reads them
    # and parts it leaves to the parser, behind the block size byte.
    def content(body, prolog=b'<?xml version="1.0" encoding="UTF-8"?>\r\n'):
        return (prolog + b'<office:document-content xmlns:office="urn:o" xmlns:table="urn:t" '
                b'xmlns:text="urn:x"><office:body><office:spreadsheet>' + body +
                b'</office:spreadsheet></office:body></office:document-content>\n')
    byte_parts = [
        ("tables", 127, content(
            b'<table:table table:name="A&amp;B"><table:table-row table:number-rows-repeated="2">'
            b'<table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2">'
            b'<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/><text:span>d</text:span>'
            b'</text:p><text:p/><office:annotation><text:p>n</text:p></office:annotation>'
            b'</table:table-cell><table:covered-table-cell table:number-columns-repeated="3"/>'
            b'</table:table-row></table:table>')),
        ("markup", 6, content(
            b'<!-- c --><table:table table:name=\'x "y"\tz\r\nw\'>\r\n  <table:table-row>'
            b'<table:table-cell><text:p>&#233;&#x41;&lt;&gt;&quot;&apos;<!-- <a> --><![CDATA[<a> & b]]>'
            b'<![CDATA[]]>\r\nz</text:p></table:table-cell></table:table-row><?pi data?></table:table>')),
        ("prefixes", 200, content(
            b'<t:table xmlns:t="urn:t" t:name="n"><t:table-row><t:table-cell><p xmlns="urn:d">'
            b'\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80</p></t:table-cell></t:table-row></t:table>'
            b'<table:table table:is-sub-table="true"><table:table-row><table:table-cell>'
            b'<table:table table:name="in"/></table:table-cell></table:table-row></table:table>',
            prolog=b'\xef\xbb\xbf<?xml version="1.0" encoding="UTF-8" standalone="yes"?>')),
        ("doctype", 0, b'<?xml version="1.0"?><!DOCTYPE d [<!ENTITY e "x">]><d>&e;</d>'),
        ("latin1", 20, b'<?xml version="1.0" encoding="ISO-8859-1"?><d a="\xe9">\xe9</d>'),
        ("undeclared", 3, content(b'<q:table q:name="x"/>')),
        ("mismatched", 1, content(b'<table:table><text:p></table:table></text:p>')),
        ("cut", 64, content(b'<table:table table:name="x">')[:-30]),
        ("cdata-cr", 9, content(b'<text:p><![CDATA[a\r\nb\rc]]></text:p>')),
        ("ns-reference", 2, content(b'<u:table xmlns:u="u&amp;v" u:name="x"/>')),
    ]
    # Parts built from steps (0xFF first): elements, ends, texts, sections
    # of text, comments, processing instructions.
    byte_parts += [("built", 40, b"\xff" + bytes(range(256))),
                   ("built-nested", 3, b"\xff" + bytes([0, 8, 3, 16, 11, 5, 2, 25, 6, 2, 7, 48, 4]))]
    for name, block, part in byte_parts:
        write("XmlByteReader", name, bytes([block]) + part)


if __name__ == "__main__":
    main()
