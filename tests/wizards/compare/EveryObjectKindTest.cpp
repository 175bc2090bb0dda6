// Objects of every kind written by the Extract Database wizard and replayed
// by the mariadb client, and copied by the Copy Database wizard: what the
// client reads of the result equals what it reads of the source.

#include "wizards/compare/CopyDatabaseF.h"
#include "wizards/compare/ExtractMetadataF.h"

#include "foundation/storage/Charsets.h"
#include "frames/MySelectObjectsFm.h"
#include "frames/ScriptDestinationExFm.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/MainEntryPoints.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/ServerObjectsLock.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"
#include "wizards/compare/CompareWindows.h"
#include "wizards/compare/CompareWizardPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <optional>

using namespace tessaly::test;

namespace {

const char kSchema[] = R"sql(
SET NAMES utf8mb4;
CREATE TABLE parts (id INT NOT NULL, made DATE NOT NULL, qty INT CHECK (qty >= 0),
  note VARCHAR(40) COMMENT 'Größe ✓', PRIMARY KEY (id, made)) COMMENT='Teile – ü'
  PARTITION BY RANGE (YEAR(made)) (PARTITION p2020 VALUES LESS THAN (2021) COMMENT 'alt',
  PARTITION p2021 VALUES LESS THAN (2022), PARTITION pmax VALUES LESS THAN MAXVALUE);
INSERT INTO parts VALUES (1,'2020-05-01',3,'a'),(2,'2021-06-01',4,'ü'),(3,'2030-01-01',0,NULL);
CREATE TABLE hashed (id INT PRIMARY KEY, v VARCHAR(10)) PARTITION BY HASH(id) PARTITIONS 4;
INSERT INTO hashed VALUES (1,'a'),(2,'b'),(7,'c');
CREATE TABLE listed (id INT NOT NULL, region INT NOT NULL, PRIMARY KEY(id, region))
  PARTITION BY LIST (region) SUBPARTITION BY HASH (id) SUBPARTITIONS 2
  (PARTITION north VALUES IN (1,2), PARTITION south VALUES IN (3,4));
INSERT INTO listed VALUES (1,1),(2,3),(5,4);
CREATE TABLE gen (id INT PRIMARY KEY, a INT, b INT AS (a * 2) VIRTUAL,
  c VARCHAR(20) AS (CONCAT('x', a)) STORED, CONSTRAINT `chk ``ab` CHECK (a < 1000), KEY (c));
INSERT INTO gen (id, a) VALUES (1, 5), (2, NULL);
CREATE TABLE a_emp (id INT PRIMARY KEY, dept INT, KEY(dept));
CREATE TABLE b_dept (id INT PRIMARY KEY, boss INT, KEY(boss),
  CONSTRAINT dept_boss FOREIGN KEY (boss) REFERENCES a_emp(id) ON DELETE SET NULL);
ALTER TABLE a_emp ADD CONSTRAINT emp_dept FOREIGN KEY (dept) REFERENCES b_dept(id)
  ON UPDATE CASCADE;
INSERT INTO b_dept VALUES (10, NULL);
INSERT INTO a_emp VALUES (1, 10), (2, 10);
UPDATE b_dept SET boss = 1;
CREATE TABLE tree (id INT PRIMARY KEY, parent INT, FOREIGN KEY (parent) REFERENCES tree(id));
INSERT INTO tree VALUES (1, NULL), (2, 1), (3, 2);
CREATE TABLE `Bücher ✓` (`id` INT AUTO_INCREMENT PRIMARY KEY,
  `Tít``le` VARCHAR(50) COMMENT 'it''s `q`', `naïve` TEXT, CHECK (`Tít``le` <> ''))
  COMMENT 'Bücher – 書' AUTO_INCREMENT=100;
INSERT INTO `Bücher ✓` (`Tít``le`, `naïve`) VALUES ('Faust', 'Grüße 😀'), ('書', NULL);
CREATE TABLE `we``ird` (`x``y` INT PRIMARY KEY, `z` INT, KEY `i``dx` (`z`),
  CONSTRAINT `f``k` FOREIGN KEY (`z`) REFERENCES `Bücher ✓` (`id`));
INSERT INTO `we``ird` VALUES (1, 100);
CREATE TABLE log (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(60)) ENGINE=InnoDB;
CREATE SEQUENCE seq1 START WITH 100 INCREMENT BY 5;
CREATE TABLE uses_seq (id INT NOT NULL DEFAULT NEXT VALUE FOR seq1 PRIMARY KEY, v VARCHAR(5));
INSERT INTO uses_seq (v) VALUES ('a'), ('b');
CREATE FUNCTION f_base(p INT) RETURNS INT DETERMINISTIC RETURN p + 1;
CREATE FUNCTION `a_ﬁrst`(p INT) RETURNS INT DETERMINISTIC COMMENT 'uses f_base – ü'
  RETURN f_base(p) * 2;
CREATE VIEW zz_base AS SELECT id, qty FROM parts;
CREATE VIEW `mid ü` AS SELECT id, qty, `a_ﬁrst`(qty) AS q2 FROM zz_base;
CREATE VIEW aa_top AS SELECT * FROM `mid ü` WHERE q2 > 2;
CREATE VIEW `v``q` AS SELECT `Tít``le` AS `t``x` FROM `Bücher ✓`;
DELIMITER $$
CREATE PROCEDURE p_inner(IN n INT) COMMENT 'inner ✓'
BEGIN INSERT INTO log (what) VALUES (CONCAT('inner;', n)); END$$
CREATE PROCEDURE `a_outer ü`(IN n INT) SQL SECURITY INVOKER BEGIN
  DECLARE i INT DEFAULT 0; -- loop; count
  WHILE i < n DO CALL p_inner(i); SET i = i + 1; END WHILE;
  SELECT * FROM aa_top;
END$$
CREATE TRIGGER t_b BEFORE INSERT ON log FOR EACH ROW SET NEW.what = CONCAT(NEW.what, '/b')$$
CREATE TRIGGER t_a BEFORE INSERT ON log FOR EACH ROW FOLLOWS t_b
  SET NEW.what = CONCAT(NEW.what, '/a')$$
CREATE TRIGGER t_c BEFORE INSERT ON log FOR EACH ROW PRECEDES t_b
  SET NEW.what = CONCAT(NEW.what, '/c')$$
CREATE TRIGGER `tü after` AFTER INSERT ON `Bücher ✓` FOR EACH ROW
BEGIN INSERT INTO log (what) VALUES (CONCAT('book ', NEW.id)); END$$
CREATE TRIGGER `t``q` BEFORE UPDATE ON `we``ird` FOR EACH ROW SET NEW.`x``y` = NEW.`x``y`$$
CREATE EVENT ev_once ON SCHEDULE AT '2035-01-01 00:00:00' ON COMPLETION PRESERVE DISABLE
  COMMENT 'einmal – ü' DO CALL p_inner(1)$$
CREATE EVENT `ev ü` ON SCHEDULE EVERY 2 HOUR STARTS '2031-01-01 00:00:00'
  ENDS '2032-01-01 00:00:00' DISABLE
DO BEGIN INSERT INTO log (what) VALUES ('ev;1'); INSERT INTO log (what) VALUES ('ev;2'); END$$
DELIMITER ;
INSERT INTO log (what) VALUES ('x');
)sql";

// The server's dump tool's view of a database: its structure with every
// routine, event and trigger, then its rows, the database's name taken out.
QString DumpState(const MySqlServer &server, const QString &database) {
  const QString tool = ClientTool("mariadb-dump", "mysqldump");
  const QStringList common{"--skip-dump-date", "--skip-comments", "--hex-blob"};
  QByteArray structure, rows;
  QString e =
      RunClient(server, tool,
                common + QStringList{"--no-data", "--routines", "--events", "--triggers", database},
                QString(), QString(), &structure);
  if (!e.isEmpty())
    return e;
  e = RunClient(server, tool,
                common + QStringList{"--no-create-info", "--skip-triggers", "--order-by-primary",
                                     "--skip-extended-insert", database},
                QString(), QString(), &rows);
  if (!e.isEmpty())
    return e;
  QString state =
      QString::fromUtf8(structure) + QStringLiteral("\n-- rows\n") + QString::fromUtf8(rows);
  state.replace(database, QStringLiteral("<db>"));
  return state;
}

// The two ways a user writes a database elsewhere: Extract Database with
// everything chosen into a file that the mariadb client runs into an empty
// database, and Copy Database with every object and all rows into a new
// database.
enum class TWay { Extract, Copy };

class EveryObjectKindTest : public CompareWizardTest, public ::testing::WithParamInterface<TWay> {
protected:
  void TearDown() override {
    CompareWizardTest::TearDown();
    for (const QString &db : Drop)
      ExecOnSandbox(Sandbox, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
  }
  // A database of its own made by the client from the script.
  bool MakeSource(const QByteArray &script) {
    Source = std::make_unique<ScratchDatabase>(Sandbox);
    const QString file = Dir.filePath("schema.sql");
    EXPECT_TRUE(WriteTestFile(file, script));
    const QString e = RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Source->Name()}, file);
    EXPECT_EQ(e, QString());
    return e.isEmpty();
  }
  // The source written elsewhere the way of the test; the database it went
  // to, empty when the run failed.
  QString WriteElsewhere() {
    TMyDatabase *db = Register(QStringLiteral("every"), Source->Name());
    if (RegisteredClientSet != myctUnknown)
      db->SetClientEncoding(RegisteredClientSet);
    return GetParam() == TWay::Extract ? ExtractAndReplay(db) : CopyAll(db);
  }
  QString ExtractAndReplay(TMyDatabase *db) {
    // An extraction of everything takes the server's own objects
    // (federated servers) too, which tests running beside this one make and
    // drop: the script would make them again after they were dropped.
    std::optional<tessaly::test::ServerObjectsLock> objectsLock;
    if (!HoldsServerObjectsLock) {
      objectsLock.emplace(Sandbox.Port);
      EXPECT_TRUE(objectsLock->Locked());
    }
    TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
    Process();
    w->cbExtractAll()->setChecked(true);
    Next(w);
    if (w->pcWizard()->ActivePage() != w->tsFile())
      return QString();
    const QString file = Dir.filePath("every.sql");
    w->frmScript()->SetFileName(file);
    if (RegisteredClientSet != myctUnknown) {
      QComboBox *charsets = w->frmScript()->cbFileCharset();
      charsets->setCurrentIndex(charsets->findText(GetEncodingDisplayName(ctUtf8)));
      EXPECT_EQ(w->frmScript()->CharsetType(), ctUtf8);
    }
    Next(w);
    // into a database of the client's choosing
    w->Option("chAddCreate")->setChecked(false);
    w->Option("cbGenerateUse")->setChecked(false);
    Next(w);
    w->cbLoadToEditor()->setChecked(false);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    Target = std::make_unique<ScratchDatabase>(Sandbox);
    const QString e =
        RunClient(Sandbox, ClientTool("mariadb", "mysql"), {"--comments", Target->Name()}, file);
    EXPECT_EQ(e, QString());
    return e.isEmpty() ? Target->Name() : QString();
  }
  QString CopyAll(TMyDatabase *db) {
    TfmCopyDB *w = ShowCopyDatabaseWizard(db);
    Process();
    w->rbNewDatabase()->setChecked(true);
    Next(w);
    const QString copy = Source->Name() + QStringLiteral("_copy");
    Drop << copy;
    w->edCreateDB()->setText(copy);
    Next(w);
    if (w->pcWizard()->ActivePage() != w->tsCopyType())
      return QString();
    Next(w);
    w->chCopyAll()->setChecked(true);
    Next(w);
    Next(w);
    w->rbAllData()->setChecked(true);
    Next(w);
    if (w->pcWizard()->ActivePage() != w->tsOptions())
      return QString();
    Next(w);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    return copy;
  }
  // The chosen tables (rows and all) and triggers of the source written
  // elsewhere the way of the test, with or without the objects they
  // reference; the database it went to, empty when the run failed.
  QString WriteChosenElsewhere(const QStringList &tables, const QStringList &triggers,
                               bool dependent) {
    return WriteChosenElsewhere({{kTables.Image, tables}, {kTriggers.Image, triggers}}, dependent);
  }
  // The same with the objects chosen kind by kind (the kind's image and the
  // names of its objects).
  QString WriteChosenElsewhere(const std::vector<std::pair<int, QStringList>> &chosen,
                               bool dependent) {
    TMyDatabase *db = Register(QStringLiteral("chosen"), Source->Name());
    const auto choose = [&](TMySelectObjectsFrame *frame, QComboBox *kinds) {
      for (const auto &[image, names] : chosen) {
        kinds->setCurrentIndex(kinds->findData(image));
        Process();
        for (const QString &name : names)
          EXPECT_TRUE(frame->dlObjects()->MoveToRight(name)) << name.toStdString();
      }
      Process();
    };
    if (GetParam() == TWay::Extract) {
      TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
      Process();
      Next(w);
      const QString file = Dir.filePath("chosen.sql");
      w->frmScript()->SetFileName(file);
      Next(w);
      w->chExtractServerObjects()->setChecked(false);
      Next(w);
      if (w->pcWizard()->ActivePage() != w->tsMetaObjects())
        return QString();
      choose(w->frmMetaObjects(), w->cbObjects());
      Next(w);
      w->rbDataSame()->setChecked(true);
      Next(w);
      if (w->pcWizard()->ActivePage() != w->tsOptions())
        return QString();
      w->Option("chAddCreate")->setChecked(false);
      w->Option("cbGenerateUse")->setChecked(false);
      w->Option("cbDependent")->setChecked(dependent);
      Next(w);
      w->cbLoadToEditor()->setChecked(false);
      RunAndWait(w);
      EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
      Target = std::make_unique<ScratchDatabase>(Sandbox);
      const QString e = RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file);
      EXPECT_EQ(e, QString());
      return e.isEmpty() ? Target->Name() : QString();
    }
    TfmCopyDB *w = ShowCopyDatabaseWizard(db);
    Process();
    w->rbNewDatabase()->setChecked(true);
    Next(w);
    const QString copy = Source->Name() + QStringLiteral("_chosen");
    Drop << copy;
    w->edCreateDB()->setText(copy);
    Next(w);
    if (w->pcWizard()->ActivePage() != w->tsCopyType())
      return QString();
    Next(w);
    w->chCopyAll()->setChecked(false);
    choose(w->frmCopyObjects(), w->findChild<QComboBox *>(QStringLiteral("cbObjects")));
    Next(w);
    Next(w);
    w->rbDataSame()->setChecked(true);
    Next(w);
    if (w->pcWizard()->ActivePage() != w->tsOptions())
      return QString();
    w->Option("cbDependent")->setChecked(dependent);
    Next(w);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    return copy;
  }
  // What the client reads of a database, its name taken out.
  QString Read(const QString &database, const QString &sql) {
    return ClientQuery(Sandbox, database, sql).replace(database, QStringLiteral("<db>"));
  }
  QTemporaryDir Dir;
  // The test holds the lock of the server's own objects itself.
  bool HoldsServerObjectsLock = false;
  // The client character set of the source's registration, when not the default.
  TMyCharsetType RegisteredClientSet = myctUnknown;
  std::unique_ptr<ScratchDatabase> Source, Target;
  QStringList Drop;
};

INSTANTIATE_TEST_SUITE_P(Ways, EveryObjectKindTest, ::testing::Values(TWay::Extract, TWay::Copy),
                         [](const auto &info) {
                           return info.param == TWay::Extract ? "Extract" : "Copy";
                         });

// A table's own CHECK constraints, named (a backquote in the name) or named
// by the server, arrive with the table; a column's own CHECK did already.
TEST_P(EveryObjectKindTest, TheTablesOwnCheckConstraintsArrive) {
  ASSERT_TRUE(MakeSource("CREATE TABLE t (id INT PRIMARY KEY, a INT CHECK (a >= 0), b INT,"
                         " CONSTRAINT `chk ``ab` CHECK (a < b), CHECK (b <> 7));"
                         "INSERT INTO t VALUES (1, 2, 3);"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  const QString sql = QStringLiteral("SHOW CREATE TABLE t");
  EXPECT_EQ(Read(target, sql).toStdString(), Read(Source->Name(), sql).toStdString());
  EXPECT_TRUE(Read(target, sql).contains("CONSTRAINT `chk ``ab` CHECK"))
      << Read(target, sql).toStdString();
}

// Triggers of one table, time and event run in the order the source runs
// them in (made with FOLLOWS and PRECEDES, in another order than their
// names), so that a row gets the values it gets in the source.
TEST_P(EveryObjectKindTest, TriggersOfOneTableRunInTheSourcesOrder) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE log (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(60));
CREATE TABLE seen (what VARCHAR(60));
DELIMITER $$
CREATE TRIGGER t_b BEFORE INSERT ON log FOR EACH ROW SET NEW.what = CONCAT(NEW.what, '/b')$$
CREATE TRIGGER t_a BEFORE INSERT ON log FOR EACH ROW FOLLOWS t_b
  SET NEW.what = CONCAT(NEW.what, '/a')$$
CREATE TRIGGER t_c BEFORE INSERT ON log FOR EACH ROW PRECEDES t_b
  SET NEW.what = CONCAT(NEW.what, '/c')$$
CREATE TRIGGER z_1 AFTER INSERT ON log FOR EACH ROW INSERT INTO seen VALUES (CONCAT(NEW.what, ' 1'))$$
CREATE TRIGGER a_2 AFTER INSERT ON log FOR EACH ROW FOLLOWS z_1
  INSERT INTO seen VALUES (CONCAT(NEW.what, ' 2'))$$
DELIMITER ;
INSERT INTO log (what) VALUES ('x');
)sql"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  const QString order = QStringLiteral(
      "SELECT TRIGGER_NAME, ACTION_TIMING, ACTION_ORDER FROM information_schema.TRIGGERS WHERE "
      "TRIGGER_SCHEMA = DATABASE() ORDER BY ACTION_TIMING, ACTION_ORDER");
  EXPECT_EQ(Read(target, order).toStdString(), Read(Source->Name(), order).toStdString());
  const QString insert = QStringLiteral("INSERT INTO log (what) VALUES ('y'); "
                                        "SELECT * FROM log ORDER BY id; SELECT * FROM seen");
  // as in the source
  for (const QString &database : {target, Source->Name()})
    EXPECT_EQ(Read(database, insert).toStdString(), "1\tx/c/b/a\n2\ty/c/b/a\nx/c/b/a 1\n"
                                                    "x/c/b/a 2\ny/c/b/a 1\ny/c/b/a 2\n");
}

// The sequences arrive (MariaDB), one a table's column takes its values
// from before that table, one no table uses too, each giving next what it
// gives in the source; the column takes its values from the sequence of its
// own database, not from the source's.
TEST_P(EveryObjectKindTest, SequencesArriveAndServeTheirOwnDatabase) {
  ASSERT_TRUE(MakeSource("CREATE SEQUENCE seq1 START WITH 100 INCREMENT BY 5 NOCACHE;"
                         "CREATE SEQUENCE `sé``q` START WITH 7 NOCACHE;"
                         "CREATE TABLE uses_seq (id INT NOT NULL DEFAULT NEXT VALUE FOR seq1 "
                         "PRIMARY KEY, v VARCHAR(5));"
                         "INSERT INTO uses_seq (v) VALUES ('a'), ('b');"
                         "DO NEXTVAL(`sé``q`);"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  for (const char *sql :
       {"SHOW CREATE SEQUENCE seq1", "SHOW CREATE SEQUENCE `sé``q`", "SHOW CREATE TABLE uses_seq"})
    EXPECT_EQ(Read(target, sql).toStdString(), Read(Source->Name(), sql).toStdString());
  const QString next = QStringLiteral("INSERT INTO uses_seq (v) VALUES ('c'); "
                                      "SELECT id, v FROM uses_seq ORDER BY id; "
                                      "SELECT NEXTVAL(`sé``q`)");
  for (const QString &database : {target, Source->Name()})
    EXPECT_EQ(Read(database, next).toStdString(), "100\ta\n105\tb\n110\tc\n8\n");
}

// Views that read a sequence (as a table, or through a call that the
// server writes with the source database's name) arrive after their
// sequences, and read the sequence of their own database, not the source's.
TEST_P(EveryObjectKindTest, ViewsThatReadASequenceArriveAfterItAndReadTheirOwn) {
  ASSERT_TRUE(MakeSource("CREATE SEQUENCE s START WITH 10 NOCACHE;"
                         "CREATE SEQUENCE `s ``2` START WITH 20 NOCACHE;"
                         "CREATE VIEW as_table AS SELECT next_not_cached_value AS n FROM s;"
                         "CREATE VIEW calls AS SELECT NEXTVAL(`s ``2`) AS n;"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(Read(target, "SHOW CREATE VIEW calls").section('\t', 1, 1).toStdString(),
            Read(Source->Name(), "SHOW CREATE VIEW calls").section('\t', 1, 1).toStdString());
  const QString next = QStringLiteral("SELECT n FROM as_table UNION ALL SELECT n FROM calls");
  EXPECT_EQ(Read(target, next).toStdString(), "10\n20\n");
  // the source's sequence was not the one called
  EXPECT_EQ(Read(Source->Name(), next).toStdString(), "10\n20\n");
}

// System-versioned tables (MariaDB) arrive versioned, as the client reads
// them: the implicit period, a column left out of the versioning, declared
// row start and end columns (invisible timestamps in the key, visible
// transaction ids), history partitions; their current rows arrive too.
TEST_P(EveryObjectKindTest, SystemVersionedTablesArriveVersioned) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE plain_v (id INT PRIMARY KEY, a VARCHAR(10)) WITH SYSTEM VERSIONING;
CREATE TABLE `part ü` (id INT PRIMARY KEY, a INT COMMENT 'kept' WITHOUT SYSTEM VERSIONING,
  b INT) COMMENT 'teils' WITH SYSTEM VERSIONING;
CREATE TABLE stamped (id INT PRIMARY KEY, a INT,
  `from` TIMESTAMP(6) GENERATED ALWAYS AS ROW START INVISIBLE COMMENT 'since',
  `to` TIMESTAMP(6) GENERATED ALWAYS AS ROW END INVISIBLE,
  PERIOD FOR SYSTEM_TIME (`from`, `to`), KEY (a)) WITH SYSTEM VERSIONING;
CREATE TABLE by_trx (id INT, s BIGINT UNSIGNED AS ROW START, e BIGINT UNSIGNED AS ROW END,
  PERIOD FOR SYSTEM_TIME (s, e)) ENGINE=InnoDB WITH SYSTEM VERSIONING;
CREATE TABLE hist (id INT, a INT) WITH SYSTEM VERSIONING
  PARTITION BY SYSTEM_TIME LIMIT 100 (PARTITION p0 HISTORY, PARTITION pn CURRENT);
CREATE TABLE one_col (id INT PRIMARY KEY, a INT WITH SYSTEM VERSIONING, b INT);
INSERT INTO plain_v VALUES (1, 'a'), (2, 'b');
UPDATE plain_v SET a = 'c' WHERE id = 2;
INSERT INTO `part ü` VALUES (1, 2, 3);
INSERT INTO stamped (id, a) VALUES (1, 5);
INSERT INTO by_trx (id) VALUES (7);
INSERT INTO hist VALUES (1, 1);
INSERT INTO one_col VALUES (1, 2, 3);
)sql"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  for (const char *table : {"plain_v", "`part ü`", "stamped", "by_trx", "hist", "one_col"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE %1").arg(table);
    EXPECT_EQ(Read(target, create).toStdString(), Read(Source->Name(), create).toStdString());
    EXPECT_TRUE(Read(target, create).contains("WITH SYSTEM VERSIONING")) << table;
    const QString rows = QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table);
    EXPECT_EQ(Read(target, rows).toStdString(), Read(Source->Name(), rows).toStdString());
  }
  EXPECT_EQ(Read(target, "SELECT id, a FROM plain_v ORDER BY id").toStdString(), "1\ta\n2\tc\n");
}

// Tables with an application-time period (MariaDB) arrive with it, and so do
// their keys that hold it WITHOUT OVERLAPS, a primary one among them, with
// their rows.
TEST_P(EveryObjectKindTest, ApplicationTimePeriodsArriveWithTheirKeys) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE booked (id INT NOT NULL, s DATE NOT NULL, e DATE NOT NULL,
  PERIOD FOR p (s, e), PRIMARY KEY (id, p WITHOUT OVERLAPS));
CREATE TABLE `rent ü` (id INT NOT NULL, room VARCHAR(5) NOT NULL, s DATETIME NOT NULL,
  e DATETIME NOT NULL, PERIOD FOR `o``k ü` (s, e),
  UNIQUE KEY `u ü` (id, room(3), `o``k ü` WITHOUT OVERLAPS), KEY (room));
INSERT INTO booked VALUES (1, '2020-01-01', '2021-01-01'), (1, '2021-01-01', '2022-01-01');
INSERT INTO `rent ü` VALUES (1, 'a1', '2020-01-01', '2020-02-01');
)sql"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  for (const char *table : {"booked", "`rent ü`"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE %1").arg(table);
    EXPECT_EQ(Read(target, create).toStdString(), Read(Source->Name(), create).toStdString());
    const QString rows = QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table);
    EXPECT_EQ(Read(target, rows).toStdString(), Read(Source->Name(), rows).toStdString());
  }
}

// Tables with the options of their engine that the editors have no box for
// (page compression and its level, persistent statistics, Aria's
// transactional and page checksum flags), beside ones they have (MAX_ROWS,
// PACK_KEYS, CHECKSUM, DELAY_KEY_WRITE, a MERGE table's UNION and
// INSERT_METHOD, a compressed row format with its block size): each arrives
// as the client reads the source.
TEST_P(EveryObjectKindTest, TableOptionsArriveAsTheSourceHasThem) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE packed (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=InnoDB COMMENT='p'
  PAGE_COMPRESSED=1 PAGE_COMPRESSION_LEVEL=6;
CREATE TABLE stats (id INT PRIMARY KEY) ENGINE=InnoDB STATS_PERSISTENT=1
  STATS_AUTO_RECALC=0 STATS_SAMPLE_PAGES=25;
CREATE TABLE zipped (id INT) ENGINE=InnoDB ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=8
  STATS_PERSISTENT=0;
CREATE TABLE aria_t (id INT PRIMARY KEY, v TEXT) ENGINE=Aria TRANSACTIONAL=1 ROW_FORMAT=PAGE;
CREATE TABLE aria_n (id INT PRIMARY KEY) ENGINE=Aria TRANSACTIONAL=0 PAGE_CHECKSUM=0;
CREATE TABLE sized (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM MAX_ROWS=1000
  MIN_ROWS=10 PACK_KEYS=1 AVG_ROW_LENGTH=50 CHECKSUM=1 DELAY_KEY_WRITE=1;
CREATE TABLE m1 (id INT) ENGINE=MyISAM;
CREATE TABLE m2 (id INT) ENGINE=MyISAM;
CREATE TABLE merged (id INT) ENGINE=MRG_MyISAM UNION=(m1,m2) INSERT_METHOD=LAST;
INSERT INTO packed VALUES (1, 'a'), (2, 'b');
INSERT INTO aria_t VALUES (1, 'x');
)sql"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  for (const char *table : {"packed", "stats", "zipped", "aria_t", "aria_n", "sized", "merged"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE %1").arg(table);
    EXPECT_EQ(Read(target, create).toStdString(), Read(Source->Name(), create).toStdString());
  }
  EXPECT_EQ(Read(target, "SELECT id, v FROM packed ORDER BY id").toStdString(), "1\ta\n2\tb\n");
}

// A key's own KEY_BLOCK_SIZE (MyISAM's rounded to its blocks, the default
// size asked for by name, Aria's, InnoDB's, a primary key's, one beside a
// comment that names another) arrives with its key.
TEST_P(EveryObjectKindTest, AKeysBlockSizeArrivesWithIt) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE my_k (id INT, a INT, b INT, c VARCHAR(10), PRIMARY KEY (id) KEY_BLOCK_SIZE=2048,
  KEY by_a (a) KEY_BLOCK_SIZE=3000 COMMENT 'KEY_BLOCK_SIZE=4096', UNIQUE KEY by_b (b) KEY_BLOCK_SIZE=1024,
  KEY by_c (c(4)) USING BTREE KEY_BLOCK_SIZE=4096) ENGINE=MyISAM;
CREATE TABLE aria_k (id INT PRIMARY KEY, a INT, KEY by_a (a) KEY_BLOCK_SIZE=2048) ENGINE=Aria;
CREATE TABLE inno_k (id INT PRIMARY KEY, a INT, KEY by_a (a) KEY_BLOCK_SIZE=8) ENGINE=InnoDB;
INSERT INTO my_k VALUES (1, 2, 3, 'four');
)sql"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  for (const char *table : {"my_k", "aria_k", "inno_k"}) {
    const QString create = QStringLiteral("SHOW CREATE TABLE %1").arg(table);
    EXPECT_EQ(Read(target, create).toStdString(), Read(Source->Name(), create).toStdString());
  }
  EXPECT_EQ(Read(target, "SELECT * FROM my_k").toStdString(), "1\t2\t3\tfour\n");
}

// Triggers chosen one by one (the list shows each with its table) arrive
// with the tables chosen beside them, in the order the server runs them; a
// trigger not chosen stays behind.
TEST_P(EveryObjectKindTest, ChosenTriggersArrive) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE `lo g` (id INT PRIMARY KEY, what VARCHAR(20));
INSERT INTO `lo g` VALUES (1, 'a');
CREATE TRIGGER `t``1` BEFORE INSERT ON `lo g` FOR EACH ROW SET NEW.what = CONCAT(NEW.what, '1');
CREATE TRIGGER `t 2` BEFORE INSERT ON `lo g` FOR EACH ROW FOLLOWS `t``1`
  SET NEW.what = CONCAT(NEW.what, '2');
CREATE TRIGGER left_out AFTER UPDATE ON `lo g` FOR EACH ROW SET @n = NEW.id;
)sql"));
  const QString target = WriteChosenElsewhere({"lo g"}, {"t`1 on lo g", "t 2 on lo g"}, false);
  ASSERT_FALSE(target.isEmpty());
  const char *triggers = "SELECT TRIGGER_NAME, ACTION_ORDER, ACTION_STATEMENT FROM "
                         "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                         "AND TRIGGER_NAME <> 'left_out' ORDER BY 2";
  EXPECT_EQ(Read(target, triggers).toStdString(), Read(Source->Name(), triggers).toStdString());
  EXPECT_EQ(Read(target, "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                         "TRIGGER_SCHEMA = DATABASE()")
                .toStdString(),
            "2\n");
  EXPECT_EQ(Read(target, "SELECT * FROM `lo g`").toStdString(), "1\ta\n");
}

// Triggers chosen without their tables but with the objects they reference
// ("Extract dependent objects", "Copy dependent objects") bring the table
// each is made on, so the script runs into an empty database and the copy
// ends without an error; a table no chosen trigger is on stays behind.
TEST_P(EveryObjectKindTest, ATriggerChosenWithWhatItReferencesBringsItsTable) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE `lo g` (id INT PRIMARY KEY, what VARCHAR(20));
CREATE TABLE calls (n INT);
CREATE TABLE other (x INT);
CREATE TRIGGER `t``1` BEFORE INSERT ON `lo g` FOR EACH ROW SET NEW.what = CONCAT(NEW.what, '1');
CREATE TRIGGER t2 BEFORE INSERT ON `lo g` FOR EACH ROW FOLLOWS `t``1`
  SET NEW.what = CONCAT(NEW.what, '2');
CREATE TRIGGER t3 AFTER UPDATE ON calls FOR EACH ROW SET @n = NEW.n;
)sql"));
  const QString target =
      WriteChosenElsewhere({}, {"t`1 on lo g", "t2 on lo g", "t3 on calls"}, true);
  ASSERT_FALSE(target.isEmpty());
  const QString state =
      QStringLiteral("SHOW TABLES; SHOW CREATE TABLE `lo g`; SHOW CREATE TABLE calls; "
                     "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_ORDER, ACTION_STATEMENT FROM "
                     "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() ORDER BY 2, 3");
  EXPECT_EQ(Read(target, state).toStdString(),
            Read(Source->Name(), state).remove(QStringLiteral("other\n")).toStdString());
}

// A trigger chosen alone with the objects it references brings what its
// body writes and calls, and what those reference in turn (a procedure's
// table, a function), so that a row inserted where it arrived fires it as in
// the source; an object it does not reference stays behind.
TEST_P(EveryObjectKindTest, ATriggerChosenWithWhatItReferencesBringsWhatItCalls) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE audit (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(60));
CREATE TABLE counted (n INT);
CREATE TABLE unrelated (x INT);
CREATE FUNCTION tag(p INT) RETURNS VARCHAR(20) DETERMINISTIC RETURN CONCAT('#', p);
CREATE PROCEDURE note(IN w VARCHAR(60)) INSERT INTO audit (what) VALUES (w);
CREATE TABLE orders (id INT PRIMARY KEY);
DELIMITER $$
CREATE TRIGGER orders_ai AFTER INSERT ON orders FOR EACH ROW BEGIN
  CALL note(tag(NEW.id));
  INSERT INTO counted VALUES (NEW.id);
END$$
DELIMITER ;
)sql"));
  const QString target = WriteChosenElsewhere({}, {"orders_ai on orders"}, true);
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(Read(target,
                 "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                 "DATABASE() UNION ALL SELECT routine_name FROM information_schema.routines "
                 "WHERE routine_schema = DATABASE() ORDER BY 1")
                .toStdString(),
            "audit\ncounted\nnote\norders\ntag\n");
  QString error;
  EXPECT_EQ(
      ClientQuery(Sandbox, target,
                  "INSERT INTO orders VALUES (5); SELECT what FROM audit; SELECT n FROM counted",
                  &error)
          .toStdString(),
      "#5\n5\n");
  EXPECT_EQ(error, QString());
}

// Objects chosen on their own, without the objects they reference: those
// and nothing else arrive, each after the chosen ones its definition reads
// (views over views in the other order of their names, the function a view
// calls), the rows with their tables.
TEST_P(EveryObjectKindTest, ChosenObjectsAloneArriveAfterTheChosenOnesTheyRead) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE z_parent (id INT PRIMARY KEY, v VARCHAR(10));
CREATE TABLE a_child (id INT PRIMARY KEY, p INT, FOREIGN KEY (p) REFERENCES z_parent (id));
CREATE TABLE left_out (id INT);
INSERT INTO z_parent VALUES (1, 'a'), (2, 'b'); INSERT INTO a_child VALUES (10, 2);
INSERT INTO left_out VALUES (7);
CREATE FUNCTION f_next(x INT) RETURNS INT DETERMINISTIC RETURN x + 1;
CREATE FUNCTION f_left(x INT) RETURNS INT DETERMINISTIC RETURN x;
CREATE VIEW z_base AS SELECT id, v FROM z_parent;
CREATE VIEW `m mid` AS SELECT id, f_next(id) AS n FROM z_base;
CREATE VIEW a_top AS SELECT * FROM `m mid` WHERE n > 2;
CREATE VIEW b_left AS SELECT * FROM a_top;
CREATE PROCEDURE p_left() SELECT 1;
)sql"));
  const QString target = WriteChosenElsewhere({{kTables.Image, {"a_child", "z_parent"}},
                                               {kFunctions.Image, {"f_next"}},
                                               {kViews.Image, {"a_top", "m mid", "z_base"}}},
                                              false);
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(Read(target, "SELECT table_name, table_type FROM information_schema.tables WHERE "
                         "table_schema = DATABASE() UNION ALL SELECT routine_name, routine_type "
                         "FROM information_schema.routines WHERE routine_schema = DATABASE() "
                         "ORDER BY 1")
                .toStdString(),
            "a_child\tBASE TABLE\na_top\tVIEW\nf_next\tFUNCTION\nm mid\tVIEW\n"
            "z_base\tVIEW\nz_parent\tBASE TABLE\n");
  EXPECT_EQ(Read(target, "SELECT id, n FROM a_top; SELECT * FROM a_child").toStdString(),
            "2\t3\n10\t2\n");
}

// Routines, triggers and events made under an sql_mode of their own (double
// quotes around names, || joining texts) arrive made under that mode: their
// texts read only so, and their bodies keep doing what they did.
TEST_P(EveryObjectKindTest, ProgramsMadeUnderTheirOwnSqlModeKeepIt) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(20));
SET SESSION sql_mode = 'PIPES_AS_CONCAT,ANSI_QUOTES';
CREATE FUNCTION "f_cat"(a VARCHAR(10), b VARCHAR(10)) RETURNS VARCHAR(20) DETERMINISTIC
  RETURN a || b;
CREATE PROCEDURE p_q() SELECT "s" || '?' FROM "t" ORDER BY "id";
CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW."s" = NEW."s" || '!';
CREATE EVENT "e" ON SCHEDULE EVERY 1 DAY STARTS '2031-01-01 00:00:00' DISABLE
  DO INSERT INTO "t" VALUES (9, 'e' || 'v');
SET SESSION sql_mode = DEFAULT;
CREATE PROCEDURE p_plain() SELECT 'a' || 'b';
)sql"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  const char *modes =
      "SELECT ROUTINE_NAME, SQL_MODE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
      "DATABASE() UNION ALL SELECT TRIGGER_NAME, SQL_MODE FROM information_schema.TRIGGERS "
      "WHERE TRIGGER_SCHEMA = DATABASE() UNION ALL SELECT EVENT_NAME, SQL_MODE FROM "
      "information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() ORDER BY 1";
  EXPECT_EQ(Read(target, modes).toStdString(), Read(Source->Name(), modes).toStdString());
  const char *run = "INSERT INTO t VALUES (1, 'x'); CALL p_q(); SELECT f_cat('a', 'b'); "
                    "CALL p_plain()";
  EXPECT_EQ(Read(target, run).toStdString(), "x!?\nab\n0\n");
}

// A trigger and a procedure chosen with the objects they reference bring the
// sequence their bodies take values from, so that they run where they
// arrived as in the source.
TEST_P(EveryObjectKindTest, ProgramsChosenWithWhatTheyReferenceBringTheSequencesTheyCall) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE SEQUENCE `se q` START WITH 50 NOCACHE;
CREATE SEQUENCE other START WITH 7 NOCACHE;
CREATE TABLE t (id INT PRIMARY KEY, n INT);
CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.n = NEXTVAL(`se q`);
CREATE PROCEDURE p_seq() SELECT NEXT VALUE FOR `se q`;
CREATE PROCEDURE p_other() SELECT NEXTVAL(other);
)sql"));
  const QString target = WriteChosenElsewhere(
      {{kTriggers.Image, {"t_bi on t"}}, {kProcedures.Image, {"p_seq"}}}, true);
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(Read(target, "SELECT table_name, table_type FROM information_schema.tables WHERE "
                         "table_schema = DATABASE() ORDER BY 1")
                .toStdString(),
            "se q\tSEQUENCE\nt\tBASE TABLE\n");
  EXPECT_EQ(
      Read(target, "INSERT INTO t (id) VALUES (1); SELECT n FROM t; CALL p_seq()").toStdString(),
      "50\n51\n");
}

// A MERGE table's rows arrive once: with the tables it joins, not a second
// time through it (the server would add them to the last table again, or
// refuse them). Copy Database has no choice about them; Extract Database
// leaves them out unless its box is ticked.
TEST_P(EveryObjectKindTest, AMergeTablesRowsArriveOnce) {
  ASSERT_TRUE(MakeSource("CREATE TABLE m1 (id INT) ENGINE=MyISAM;"
                         "CREATE TABLE m2 (id INT) ENGINE=MyISAM;"
                         "INSERT INTO m1 VALUES (1); INSERT INTO m2 VALUES (2);"
                         "CREATE TABLE last_in (id INT) ENGINE=MRG_MyISAM UNION=(m1,m2) "
                         "INSERT_METHOD=LAST;"
                         "CREATE TABLE no_insert (id INT) ENGINE=MRG_MyISAM UNION=(m1,m2);"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  for (const char *sql : {"SELECT id FROM m1", "SELECT id FROM m2",
                          "SELECT id FROM last_in ORDER BY id", "SHOW CREATE TABLE no_insert"})
    EXPECT_EQ(Read(target, sql).toStdString(), Read(Source->Name(), sql).toStdString());
}

// Written over a database that holds each name as another kind (a table
// where the source has a view, a view where it has a table, one reading the
// other) with its objects dropped first: every name gets the source's
// object, and the target's own other objects stay.
TEST_P(EveryObjectKindTest, ObjectsDroppedFirstReplaceANameOfAnotherKind) {
  ASSERT_TRUE(MakeSource("CREATE TABLE was_view (id INT PRIMARY KEY); "
                         "INSERT INTO was_view VALUES (1), (2); "
                         "CREATE VIEW was_table AS SELECT id * 10 AS id FROM was_view; "
                         "CREATE TABLE same (id INT); INSERT INTO same VALUES (3); "
                         "CREATE SEQUENCE was_plain START WITH 5 NOCACHE;"));
  Target = std::make_unique<ScratchDatabase>(Sandbox);
  ASSERT_EQ(Target->Exec("CREATE TABLE was_table (id INT); INSERT INTO was_table VALUES (7); "
                         "CREATE VIEW was_view AS SELECT id FROM was_table; "
                         "CREATE TABLE same (id INT); CREATE TABLE own (id INT); "
                         "CREATE TABLE was_plain (id INT); "
                         "INSERT INTO own VALUES (8);"),
            QString());
  TMyDatabase *db = Register(QStringLiteral("kinds"), Source->Name());
  if (GetParam() == TWay::Extract) {
    // an extraction of everything reads the server's own objects too
    tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
    ASSERT_TRUE(objectsLock.Locked());
    TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
    Process();
    w->cbExtractAll()->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsFile());
    const QString file = Dir.filePath("kinds.sql");
    w->frmScript()->SetFileName(file);
    Next(w);
    w->Option("chAddCreate")->setChecked(false);
    w->Option("cbGenerateUse")->setChecked(false);
    w->Option("chUseDropObjects")->setChecked(true);
    Next(w);
    w->cbLoadToEditor()->setChecked(false);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {Target->Name()}, file), QString())
        << script.readAll().toStdString();
  } else {
    TMyDatabase *into = Register(QStringLiteral("into"), Target->Name());
    TfmCopyDB *w = ShowCopyDatabaseWizard(db);
    Process();
    Next(w);
    const int at = w->cbRegDBs()->findData(QVariant::fromValue<QObject *>(into));
    ASSERT_GE(at, 0);
    w->cbRegDBs()->setCurrentIndex(at);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
    Next(w);
    w->chCopyAll()->setChecked(true);
    Next(w);
    Next(w);
    w->rbAllData()->setChecked(true);
    Next(w);
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsOptions());
    w->Option("chDropObject")->setChecked(true);
    Next(w);
    RunAndWait(w);
    EXPECT_FALSE(w->FinishedWithErrors()) << w->ProgressFrame()->LogText().toStdString();
  }
  const QString kinds =
      QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                     "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME");
  EXPECT_EQ(Read(Target->Name(), kinds).toStdString(),
            "own\tBASE TABLE\nsame\tBASE TABLE\nwas_plain\tSEQUENCE\nwas_table\tVIEW\n"
            "was_view\tBASE TABLE\n");
  EXPECT_EQ(Read(Target->Name(), "SELECT id FROM was_table UNION ALL SELECT id FROM own "
                                 "UNION ALL SELECT id FROM same UNION ALL "
                                 "SELECT NEXTVAL(was_plain)")
                .toStdString(),
            "10\n20\n8\n3\n5\n");
}

// Values of every kind arrive as the source holds them: empty and non-text
// bytes, JSON, geometry, the widest decimals, fractions of seconds, zero and
// partly zero dates, negative times, ENUM and SET members with commas,
// quotes, backslashes and non-ASCII letters, and the invalid ENUM value that
// a session without strict mode stored; invisible and generated columns
// come with their table, the generated ones computed where they arrive. The
// script goes in also where the session refuses zero dates, and its
// TIMESTAMP values name the same moments where it runs in another time zone.
TEST_P(EveryObjectKindTest, ValuesOfEveryKindArriveAsTheSourceHoldsThem) {
  ASSERT_TRUE(MakeSource(R"sql(
SET NAMES utf8mb4;
CREATE TABLE vals (id INT PRIMARY KEY, b0 BLOB, b1 LONGBLOB, bits BIT(17), j JSON,
  g GEOMETRY, pt POINT NOT NULL DEFAULT POINT(0,0), d DECIMAL(65,30), dt DATETIME(6),
  ts TIMESTAMP(3) NULL, t TIME(4), dd DATE, y YEAR,
  e ENUM('a,b', 'it''s', 'back\\slash', 'ü ✓', 'x y'), s SET('a', 'b c', 'ü', 'q''t'),
  fl FLOAT, db DOUBLE, u BIGINT UNSIGNED, tx TEXT CHARACTER SET latin1, bin BINARY(3),
  vis INT INVISIBLE DEFAULT 7, gen INT AS (id * 3) VIRTUAL,
  gs VARCHAR(30) AS (CONCAT('g', id)) PERSISTENT, inet INET6, uu UUID);
INSERT INTO vals (id, b0, b1, bits, j, g, pt, d, dt, ts, t, dd, y, e, s, fl, db, u, tx, bin,
  vis, inet, uu) VALUES
 (1, '', 0xFFFE80C0, b'10000000000000001', '{"a": [1, "ü", null], "q": "it''s \\"x\\""}',
  ST_GeomFromText('POLYGON((0 0,1 0,1 1,0 0))', 4326), POINT(1.5, -2),
  '12345678901234567890123456789012345.123456789012345678901234567891',
  '2024-02-29 23:59:59.999999', '2024-01-01 00:00:00.125', '-838:59:59.0000', '2024-02-29',
  2024, 'a,b', 'a,b c,ü', 1.5e-10, 1.7976931348623157e308, 18446744073709551615,
  CONVERT(0x4772FCDF65 USING latin1), 0x000102, 9, '::1',
  'f81d4fae-7dec-11d0-a765-00a0c91e6bf6'),
 (2, NULL, 0x00, b'0', 'null', NULL, POINT(0,0), -0.000000000000000000000000000001,
  '0000-00-00 00:00:00', NULL, '00:00:00.0001', '0000-00-00', 0, 'it''s', 'q''t', -0.0,
  -1e-300, 0, '', 0x00, 0, '2001:db8::ff00:42:8329', NULL),
 (3, NULL, NULL, NULL, NULL, NULL, POINT(0,0), 0, '2024-00-00 00:00:00',
  '2038-01-19 03:14:07.999', '838:59:59', '2024-00-15', 1901, 'back\\slash', '', NULL, NULL,
  NULL, NULL, NULL, 1, NULL, NULL),
 (4, NULL, NULL, NULL, NULL, NULL, POINT(0,0), 0, NULL, NULL, NULL, NULL, NULL, 'ü ✓', 'b c',
  NULL, NULL, NULL, NULL, NULL, 2, NULL, NULL);
SET SESSION sql_mode = '';
INSERT INTO vals (id, e) VALUES (5, 'not a member');
)sql"));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(DumpState(Sandbox, target).toStdString(),
            DumpState(Sandbox, Source->Name()).toStdString());
  const char *sql = "SELECT id, vis, gen, gs, e + 0, HEX(b0), ST_SRID(g) FROM vals ORDER BY id";
  EXPECT_EQ(Read(target, sql).toStdString(), Read(Source->Name(), sql).toStdString());
  if (GetParam() != TWay::Extract)
    return;
  // the script run by a client whose session refuses zero dates as well,
  // in another time zone
  ScratchDatabase traditional(Sandbox);
  ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"),
                      {"--init-command=SET SESSION sql_mode = 'TRADITIONAL', time_zone = '+05:00'",
                       traditional.Name()},
                      Dir.filePath("every.sql")),
            QString());
  EXPECT_EQ(DumpState(Sandbox, traditional.Name()).toStdString(),
            DumpState(Sandbox, Source->Name()).toStdString());
}

// Every row of a table read in many pages arrives, also where the key holds
// ENUM and SET columns, which sort by their members' numbers, or FLOAT and
// DOUBLE values whose short text is alike: the tables' statistics say their
// rows are so long that each page holds one row.
TEST_P(EveryObjectKindTest, EveryRowOfATableReadInPagesArrivesWhateverItsKey) {
  ASSERT_TRUE(MakeSource(R"sql(
CREATE TABLE keyed (e ENUM('z', 'a', 'm') NOT NULL, s SET('y', 'b') NOT NULL, id INT NOT NULL,
  PRIMARY KEY (e, s, id)) ENGINE=InnoDB STATS_PERSISTENT=1 STATS_AUTO_RECALC=0;
INSERT INTO keyed VALUES ('z', 'y', 1), ('z', 'y', 2), ('z', 'b', 1), ('z', 'y,b', 1),
  ('a', '', 1), ('a', 'y', 1), ('m', 'b', 2);
CREATE TABLE fkeyed (f FLOAT NOT NULL, id INT NOT NULL, PRIMARY KEY (f, id))
  ENGINE=InnoDB STATS_PERSISTENT=1 STATS_AUTO_RECALC=0;
INSERT INTO fkeyed VALUES (1.0000001, 1), (1.0000002, 1), (1.0000002, 2), (1.0000003, 1),
  (-3.4028234e38, 1), (1.5e-10, 1);
CREATE TABLE dkeyed (d DOUBLE NOT NULL PRIMARY KEY, f FLOAT NOT NULL)
  ENGINE=InnoDB STATS_PERSISTENT=1 STATS_AUTO_RECALC=0;
INSERT INTO dkeyed VALUES (1.0000000000000002, 1.0000001), (1.0000000000000004, 1.0000002),
  (1.0000000000000007, 1.0000003), (0.30000000000000004, 0.1);
ANALYZE TABLE keyed, fkeyed, dkeyed;
UPDATE mysql.innodb_table_stats SET n_rows = 7, clustered_index_size = 1000000
  WHERE database_name = DATABASE() AND table_name IN ('keyed', 'fkeyed', 'dkeyed');
RENAME TABLE keyed TO keyed_reloaded, fkeyed TO fkeyed_reloaded, dkeyed TO dkeyed_reloaded;
RENAME TABLE keyed_reloaded TO keyed, fkeyed_reloaded TO fkeyed, dkeyed_reloaded TO dkeyed;
)sql"));
  for (const char *table : {"keyed", "fkeyed", "dkeyed"})
    ASSERT_GT(Read(Source->Name(),
                   QStringLiteral("SELECT AVG_ROW_LENGTH FROM information_schema.TABLES WHERE "
                                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'")
                       .arg(QLatin1String(table)))
                  .toLongLong(),
              52428800)
        << table;
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  for (const char *rows : {"SELECT e, s, id FROM keyed ORDER BY e, s, id",
                           "SELECT CAST(f AS DOUBLE), id FROM fkeyed ORDER BY f, id",
                           "SELECT d, CAST(f AS DOUBLE) FROM dkeyed ORDER BY d"})
    EXPECT_EQ(Read(target, rows).toStdString(), Read(Source->Name(), rows).toStdString()) << rows;
}

// A registration that talks latin1 to its server still writes elsewhere every
// character of the source: its rows, comments and routines, in the script
// (UTF-8, as the user chose) and in the copy.
TEST_P(EveryObjectKindTest, TextsArriveWholeThroughARegistrationOfANarrowerCharacterSet) {
  ASSERT_TRUE(MakeSource(R"sql(
SET NAMES utf8mb4;
CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(40) COMMENT 'Größe ✓ Привет')
  DEFAULT CHARSET=utf8mb4 COMMENT='書 😀';
INSERT INTO t VALUES (1, 'Grüße 😀 Привет 書');
CREATE VIEW v AS SELECT id, CONCAT(v, ' ✓') AS w FROM t;
CREATE FUNCTION f() RETURNS VARCHAR(10) CHARSET utf8mb4 DETERMINISTIC RETURN 'Ω😀';
)sql"));
  RegisteredClientSet = myctLatin1;
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(DumpState(Sandbox, target).toStdString(),
            DumpState(Sandbox, Source->Name()).toStdString());
}

// Everything at once: the server's dump tool reads the structure and the
// rows of the result as it reads those of the source (hash partitions and
// sub-partitions the server numbered itself too).
TEST_P(EveryObjectKindTest, AWholeDatabaseArrivesAsTheDumpToolReadsIt) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  HoldsServerObjectsLock = true;
  ASSERT_TRUE(MakeSource(QByteArray(kSchema)));
  const QString target = WriteElsewhere();
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(DumpState(Sandbox, target).toStdString(),
            DumpState(Sandbox, Source->Name()).toStdString());
}

} // namespace
