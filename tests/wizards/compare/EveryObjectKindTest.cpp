// Objects of every kind written by the Extract Database wizard and replayed
// by the mariadb client, and copied by the Copy Database wizard: what the
// client reads of the result equals what it reads of the source.

#include "wizards/compare/CopyDatabaseF.h"
#include "wizards/compare/ExtractMetadataF.h"

#include "frames/ScriptDestinationExFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/MainEntryPoints.h"
#include "sqlwindows/ProgressFm.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/ServerObjectsLock.h"
#include "tests/wizards/compare/CompareWizardTestSupport.h"
#include "wizards/compare/CompareWindows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace tessaly::test;

namespace {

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
    return GetParam() == TWay::Extract ? ExtractAndReplay(db) : CopyAll(db);
  }
  QString ExtractAndReplay(TMyDatabase *db) {
    TfmExtractMetadata *w = ShowExtractMetadataWizard(db);
    Process();
    w->cbExtractAll()->setChecked(true);
    Next(w);
    if (w->pcWizard()->ActivePage() != w->tsFile())
      return QString();
    const QString file = Dir.filePath("every.sql");
    w->frmScript()->SetFileName(file);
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
  // What the client reads of a database, its name taken out.
  QString Read(const QString &database, const QString &sql) {
    return ClientQuery(Sandbox, database, sql).replace(database, QStringLiteral("<db>"));
  }
  QTemporaryDir Dir;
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

} // namespace
