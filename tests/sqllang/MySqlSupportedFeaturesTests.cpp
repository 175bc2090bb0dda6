/*
 * Checks which features are reported for a server type and version, first against a table and then
 * against a live server. A table row names a question and encodes its expected answers; ask builds
 * the feature object for one type and version and puts the question to it by name. Further tests
 * cover version 0, unknown questions and the reading of version texts. The last one runs a
 * statement for many of the questions in a scratch database and compares the server's acceptance
 * with the reported answer.
 */
#include "sqllang/MySqlSupportedFeatures.h"

#include "sqllang/SqlTextRoutines.h"
#include "tests/sqllang/SqlTestSession.h"
#include "tests/support/TestServer.h"
#include "tests/support/ServerObjectsLock.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace {

// Answers per question: "M" is MySQL, "D" MariaDB; "M50010+" means false just
// below and true from that version on, "M50123-" true just below and false
// from it, "M50001=1" a single answer.
struct Row {
  // The name as Answer expects it; it must also be the entry at the same place in Questions().
  const char *question;
  // One or more checks separated by single blanks, since the text is split at each blank. Besides
  // M and D a check may begin with C, which stands for MySQL with the cluster flag set.
  const char *checks;
};

// The order of the rows matters, because the questions are compared with Questions() as an ordered
// list at the end of the test. Several checks in a row can describe a span: M50107+ with M50123-
// means true from 50107 to 50122 and false on either side. A new question needs a row here at its
// place in that list.
const Row kMatrix[] = {
    {"IsStoredObjSupported", "M50000+ D50100=1"},
    {"IsViewSupported", "M50001+ D50100=1"},
    {"IsTriggersSupported", "M50010+ D50100=1"},
    {"IsEventSupported", "M50106+ D50100=0 D50106+"},
    {"IsEventDefinerSupported", "M50201+ D50200=0 D50201=1"},
    {"IsCollationSupported", "M40101+ D50100=1"},
    {"IsRenameDatabaseSupported", "M50107+ M50123- M80036=0 D50107=0 D101106=0"},
    {"IsIndexCommentSupported", "M50503+ D50503+"},
    {"IsIndexKeyBlockSizeSupported", "M50100+ D50100=1"},
    {"IsIndexParserSupported", "M50100+ D50100=1"},
    {"IsForeignNamesSupported", "M40013+ M40100=0 M40101=1 D50100=1"},
    {"IsForeignOnDeleteSupported", "M32350+ D50100=1"},
    {"IsForeignOnUpdateSupported", "M40008+ D50100=1"},
    {"IsReorderColumnSupported", "M40001+ D40001+"},
    {"IsAnalyzeTableSupported", "M32322+ D50100=1"},
    {"IsBackupRestoreSupported", "M32325+ M50500- D50100=1 D50500=0 D101106=0"},
    {"IsCheckTableSupported", "M32313+ D50100=1"},
    {"IsCheckViewServiceSupported", "M50002+ D50100=1"},
    {"IsRepairTableSupported", "M32314+ D50100=1"},
    {"IsTruncateTableSupported", "M32328+ D50100=1"},
    {"IsInnoDBSupported", "M32334+ D50100=1"},
    {"IsLoadXMLSupported", "M50500+ D50500+"},
    {"IsGrantCommandObjTypeSupported", "M50006+ D50100=1"},
    {"IsGrantTLSResourceOptionSupported", "M40002+ M80000- D101106=1"},
    {"IsLockPrivilegeSupported", "M40002+ D50100=1"},
    {"IsRoutinePrivilegeSupported", "M50003+ D50100=1"},
    {"IsTriggerPrivilegeSupported", "M50106+ D50100=1"},
    {"IsCreateDropRenameUserSupported", "M50002+ D50100=1"},
    {"IsMaxConnectionsUserSupported", "M40002+ D50100=1"},
    {"IsMaxUserConnectionsUserSupported", "M50003+ D50100=1"},
    {"IsPasswordFunctionSupported", "M32300=1 M80011- D101106=1"},
    {"IsKillQuerySupported", "M50000+ D50100=1"},
    {"IsInnoDBMetricsSupported", "M50602+ D100000+"},
    {"IsQuotesSupported", "M32306+ D50100=1"},
    {"IsForeignKeysSupported", "M32344+ D50100=1"},
    {"IsForeignDropSupported", "M40013+ M40100=0 D50100=1"},
    {"IsForeignKeyChecksSupported", "M32352+ D50100=1"},
    {"IsTablespacesSupported", "M80036=0 C50106+ D101106=0"},
    {"IsLogFileGroupSupported", "M80036=0 C50106+ D101106=0"},
    {"IsFederatedServerSupported", "M50115+ D50100=1"},
    {"IsTablePartitionsSupported", "M50106+ D50100=1"},
    {"IsMetadataLocksSupported", "M50503+ D50500+"},
    {"IsViewDefinerSupported", "M50016+ D50100=1"},
    {"IsStoredObjDefinerSupported", "M50020+ D50100=1"},
    {"IsTriggerDefinerSupported", "M50017+ D50100=1"},
    {"IsFieldCommentSupported", "M40100+ D50100=1"},
    {"IsFieldCollationSupported", "M40101+ D50100=1"},
    {"IsGeneratedFieldSupported", "M50706+ D50200+"},
    {"IsBinaryFieldFlagSupported", "M32300=1 M80036=1 D101106=1"},
    {"IsTimestampCurrentTimestampSupported", "M40102+ D50100=1"},
    {"IsDatetimeCurrentTimestampSupported", "M50605+ D100001+"},
    {"IsMicrosecondsSupported", "M50604+ D50300+"},
    {"IsTimestampSizeSupported", "M40100=1 M50500- D50300- D101106=0"},
    {"IsTimestampFixedSizeString", "M40100+ D50100=1"},
    {"IsUnsignedDecimalSupported", "M40002+ D50100=1"},
    {"IsVarchar65kSupported", "M50003+ D50100=1"},
    {"IsBlobSizeSupported", "M40100+ D50100=1"},
    {"IsBitSizeSupported", "M50003+ D50100=1"},
    {"IsBinaryVarBinarySupported", "M40102+ D50100=1"},
    {"IsBitSupported", "M50003+ D50100=1"},
    {"IsBooleanSupported", "M40100+ D50100=1"},
    {"IsJsonSupported", "M50708+ D100207+"},
    {"IsSpatialTypesSupported", "M40100+ D50100=1"},
    {"IsRowFormatSupported", "M32306+ D50100=1"},
    {"IsDelayKeyWriteSupported", "M32300=1 D50100=1"},
    {"IsTempTablesSupported", "M32300=1 D50100=1"},
    {"IsAvgRowLengthSupported", "M32300=1 D50100=1"},
    {"IsKeyBlockSizeSupported", "M50110+ D50100=1"},
};

// Answers one question for one server. The kind D selects MariaDB; any other letter selects MySQL,
// and only C sets the cluster flag. A new feature object is made for each call, so no answer
// depends on an earlier one.
bool ask(QChar kind, int version, const QString &question) {
  const TMySqlSupportedFeaturesPtr f =
      kind == QLatin1Char('D') ? CreateMySqlSupportedFeatures(TMyServerType::mystMariaDB, version)
                               : CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, version,
                                                              kind == QLatin1Char('C'));
  // Starts as false, so that the check below passes only if Answer itself reports the question as
  // known.
  bool known = false;
  const bool answer = f->Answer(question, &known);
  // An unknown question also answers false and would satisfy each check that expects false. This
  // catches a misspelt name in the table.
  EXPECT_TRUE(known) << question.toStdString();
  return answer;
}

} // namespace

// Takes the table apart and asks each question at the versions named there. A boundary costs two
// questions, one on either side, so a limit that is off by one fails at once.
TEST(MySqlSupportedFeatures, AnswersEachQuestionAtItsVersionBoundaries) {
  QStringList covered;
  for (const Row &row : kMatrix) {
    const QString question = QString::fromLatin1(row.question);
    covered << question;
    for (const QString &check : QString::fromLatin1(row.checks).split(QLatin1Char(' '))) {
      const QChar kind = check.at(0);
      // The last character carries the expectation in all three forms: + and - for a boundary, 0
      // or 1 for a single answer.
      const QChar op = check.back();
      const QString where = question + QLatin1Char(' ') + check;
      if (check.contains(QLatin1Char('='))) {
        // The digits lie between the kind letter and the equals sign. For M40100=0 the sign is at
        // index 6, so five characters from index 1 give 40100, and the expected answer is false.
        const int version = check.mid(1, check.indexOf(QLatin1Char('=')) - 1).toInt();
        EXPECT_EQ(ask(kind, version, question), op == QLatin1Char('1')) << where.toStdString();
      } else {
        // Drops the first and the last character: M50010+ has seven, and the five in the middle
        // give 50010.
        const int version = check.mid(1, check.size() - 2).toInt();
        const bool from = op == QLatin1Char('+');
        // For M50010+ version 50009 must answer false and 50010 true. For M50123- it is the
        // reverse: 50122 true and 50123 false.
        EXPECT_EQ(ask(kind, version - 1, question), !from) << where.toStdString() << " below";
        EXPECT_EQ(ask(kind, version, question), from) << where.toStdString() << " at";
      }
    }
  }
  // The table must name the same questions in the same order as the class, so a question added
  // there without a row here fails the test.
  EXPECT_EQ(covered, IMySqlSupportedFeatures::Questions());
}

// Version 0 stands for a connection that was never made. All questions must then be answered with
// false, also those that are true at the lowest versions in the table, and even with the cluster
// flag set.
TEST(MySqlSupportedFeatures, NeverConnectedAnswersFalseEverywhere) {
  for (const TMyServerType type : {TMyServerType::mystMySQL, TMyServerType::mystMariaDB}) {
    const TMySqlSupportedFeaturesPtr f = CreateMySqlSupportedFeatures(type, 0, true);
    EXPECT_EQ(f->ServerVersion(), 0);
    for (const QString &question : IMySqlSupportedFeatures::Questions())
      EXPECT_FALSE(f->Answer(question)) << question.toStdString();
  }
  // A text without a version number must lead to the same state, not to a guess.
  EXPECT_FALSE(CreateMySqlSupportedFeatures(QStringLiteral("garbage"))->IsViewSupported());
  // Starts as true, so that the last check proves the call has cleared it. The version is a real
  // one here, so the false answer comes from the unknown name alone.
  bool known = true;
  EXPECT_FALSE(CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 80000)
                   ->Answer("IsNoSuchThing", &known));
  EXPECT_FALSE(known);
}

TEST(MySqlSupportedFeatures, ReadsServerVersionTexts) {
  // The version is one number made of major * 10000 + minor * 100 + patch, so 10.11.6 is 101106
  // and 5.7.44 is 50744.
  struct Case {
    const char *text;
    bool ok;
    TMyServerType type;
    int version;
    bool cluster;
  };
  // MariaDB may put 5.5.5- before its real version, and that prefix has to be dropped to get
  // 101106. A true 5.5.68-MariaDB must keep its own number, 50568. Either cluster or ndb in the
  // text marks a cluster server, and the second number behind ndb is not the server version.
  const Case cases[] = {
      {"8.0.36", true, TMyServerType::mystMySQL, 80036, false},
      {"5.7.44-log", true, TMyServerType::mystMySQL, 50744, false},
      {"10.11.6-MariaDB-0+deb12u1", true, TMyServerType::mystMariaDB, 101106, false},
      {"5.5.5-10.11.6-MariaDB", true, TMyServerType::mystMariaDB, 101106, false},
      {"5.5.68-MariaDB", true, TMyServerType::mystMariaDB, 50568, false},
      {"8.0.34-cluster", true, TMyServerType::mystMySQL, 80034, true},
      {"5.1.51-ndb-7.1.9", true, TMyServerType::mystMySQL, 50151, true},
      {"", false, TMyServerType::mystMySQL, 0, false},
      {"MySQL", false, TMyServerType::mystMySQL, 0, false},
  };
  for (const Case &c : cases) {
    // Has no initial value and is compared below in all cases, so the parser must set it even when
    // it returns false.
    TMyServerType type;
    // Begins at a value no case expects: a text that cannot be read must leave 0 behind, not
    // whatever was there.
    int version = -1;
    bool cluster = false;
    EXPECT_EQ(ParseMySqlServerVersion(QString::fromLatin1(c.text), type, version, &cluster), c.ok)
        << c.text;
    EXPECT_EQ(version, c.version) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(cluster, c.cluster) << c.text;
  }
  // Builds the object straight from the text and checks that the type found in it also decides the
  // class that is created.
  const TMySqlSupportedFeaturesPtr f =
      CreateMySqlSupportedFeatures(QStringLiteral("5.5.5-10.11.6-MariaDB"));
  EXPECT_EQ(f->ServerType(), TMyServerType::mystMariaDB);
  EXPECT_TRUE(dynamic_cast<const TMariaDBSupportedFeatures *>(f.get()) != nullptr);
}

// The answers for the sandbox server must match what that server accepts.
TEST(MySqlSupportedFeatures, AnswersMatchWhatTheSandboxServerAccepts) {
  TESSALY_REQUIRE_MYSQL(server);
  // Users and server definitions belong to the whole server and not to one database, so this is
  // taken before any are made. As the first of the local objects it is also the last to be
  // destroyed.
  tessaly::test::ServerObjectsLock objectsLock(server.Port);
  ASSERT_TRUE(objectsLock.Locked());
  tessaly::test::ScratchDatabase db(server);
  // Declared after the database and so destroyed before it, which ends the connection first.
  tessaly::test::SqlTestSession session(server, db.Name());
  ASSERT_TRUE(session.Connected()) << session.ConnectError().toStdString();
  // The version comes from the server itself, so the answers checked below are those a program
  // would get on this connection.
  const TMySqlSupportedFeaturesPtr f =
      CreateMySqlSupportedFeatures(session.Value("SELECT VERSION()"));
  // The probes are written for MariaDB. Some of them, such as the one for PASSWORD, would be
  // refused by a recent MySQL.
  ASSERT_EQ(f->ServerType(), TMyServerType::mystMariaDB);
  ASSERT_GE(f->ServerVersion(), 101100);

  // The first ten hex digits of a random id make the names of the user and the server definition
  // differ from those of other runs.
  const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
  const QString user =
      QuoteMySqlUserAtHost(QStringLiteral("tst_") + tag, QStringLiteral("localhost"));
  const QString qdb = QuoteMySqlIdentifier(db.Name());
  const QString fedServer = QuoteMySqlIdentifier(QStringLiteral("tst_srv_") + tag);
  // These three objects are the ground for the probes: t is altered, checked and given triggers,
  // parent is the target of the foreign keys, and p0 is the routine of a GRANT. Exec returns the
  // error text, so an empty string means success.
  ASSERT_EQ(session.Exec("CREATE TABLE t (a INT, b INT) ENGINE=InnoDB"), QString());
  ASSERT_EQ(session.Exec("CREATE TABLE parent (id INT PRIMARY KEY) ENGINE=InnoDB"), QString());
  ASSERT_EQ(session.Exec("CREATE PROCEDURE p0() BEGIN END"), QString());

  // A question with a statement that needs the feature in order to run.
  struct Probe {
    const char *question;
    QString sql;
  };
  // The order counts, since later statements use what earlier ones have made: v1 exists before it
  // is checked, c2 has its key fk2 before that is dropped, and the user is created before the
  // grants. The last few, from RENAME DATABASE on, are expected to be refused, and their questions
  // must answer false for this server. Names must not repeat, because a second CREATE of the same
  // name would fail for a reason that has nothing to do with the feature.
  const QList<Probe> probes = {
      {"IsViewSupported", "CREATE VIEW v1 AS SELECT 1 AS x"},
      {"IsViewDefinerSupported",
       "CREATE DEFINER=CURRENT_USER SQL SECURITY INVOKER VIEW v2 AS SELECT 1 AS x"},
      {"IsCheckViewServiceSupported", "CHECK TABLE v1"},
      {"IsStoredObjSupported", "CREATE PROCEDURE p1() BEGIN END"},
      {"IsStoredObjDefinerSupported", "CREATE DEFINER=CURRENT_USER PROCEDURE p2() BEGIN END"},
      {"IsTriggersSupported", "CREATE TRIGGER tr1 BEFORE INSERT ON t FOR EACH ROW SET NEW.b = 1"},
      {"IsTriggerDefinerSupported",
       "CREATE DEFINER=CURRENT_USER TRIGGER tr2 AFTER INSERT ON t FOR EACH ROW SET @x = 1"},
      {"IsEventSupported", "CREATE EVENT e1 ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"},
      {"IsEventDefinerSupported",
       "CREATE DEFINER=CURRENT_USER EVENT e2 ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"},
      {"IsJsonSupported", "CREATE TABLE j (a JSON)"},
      {"IsGeneratedFieldSupported", "CREATE TABLE g (a INT, b INT AS (a + 1) VIRTUAL)"},
      {"IsDatetimeCurrentTimestampSupported",
       "CREATE TABLE d (a DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)"},
      {"IsTimestampCurrentTimestampSupported",
       "CREATE TABLE ts (a TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
      {"IsMicrosecondsSupported", "CREATE TABLE m (a DATETIME(6), b TIME(3))"},
      {"IsIndexCommentSupported", "CREATE TABLE ic (a INT, KEY k (a) COMMENT 'c')"},
      {"IsIndexKeyBlockSizeSupported",
       "CREATE TABLE ik (a INT, KEY k (a) KEY_BLOCK_SIZE=4) ENGINE=MyISAM"},
      {"IsIndexParserSupported",
       "CREATE TABLE ip (a TEXT, FULLTEXT KEY k (a) WITH PARSER simple_parser)"},
      {"IsKeyBlockSizeSupported", "CREATE TABLE kb (a INT) ENGINE=MyISAM KEY_BLOCK_SIZE=8"},
      {"IsTablePartitionsSupported", "CREATE TABLE pt (a INT) PARTITION BY HASH(a) PARTITIONS 2"},
      {"IsBitSupported", "CREATE TABLE bt (a BIT(8))"},
      {"IsVarchar65kSupported", "CREATE TABLE vc (a VARCHAR(65000)) CHARACTER SET latin1"},
      {"IsSpatialTypesSupported", "CREATE TABLE sp (g GEOMETRY, p POINT)"},
      {"IsUnsignedDecimalSupported",
       "CREATE TABLE ud (a DECIMAL(5,2) UNSIGNED, b DOUBLE UNSIGNED)"},
      {"IsBooleanSupported", "CREATE TABLE bo (a BOOLEAN)"},
      {"IsBlobSizeSupported", "CREATE TABLE bs (a BLOB(100), b TEXT(100))"},
      {"IsBinaryVarBinarySupported", "CREATE TABLE bv (a BINARY(4), b VARBINARY(8))"},
      {"IsFieldCommentSupported", "CREATE TABLE fc (a INT COMMENT 'x')"},
      {"IsFieldCollationSupported",
       "CREATE TABLE fl (a CHAR(1) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)"},
      {"IsRowFormatSupported", "CREATE TABLE rf (a INT) ENGINE=InnoDB ROW_FORMAT=DYNAMIC"},
      {"IsForeignKeysSupported",
       "CREATE TABLE c1 (pid INT, FOREIGN KEY (pid) REFERENCES parent (id)) ENGINE=InnoDB"},
      {"IsForeignNamesSupported", "CREATE TABLE c2 (pid INT, CONSTRAINT fk2 FOREIGN KEY (pid) "
                                  "REFERENCES parent (id) ON DELETE CASCADE "
                                  "ON UPDATE SET NULL) ENGINE=InnoDB"},
      {"IsForeignDropSupported", "ALTER TABLE c2 DROP FOREIGN KEY fk2"},
      {"IsForeignKeyChecksSupported", "SET FOREIGN_KEY_CHECKS = 1"},
      {"IsReorderColumnSupported", "ALTER TABLE t MODIFY COLUMN b INT FIRST"},
      {"IsTruncateTableSupported", "TRUNCATE TABLE t"},
      {"IsAnalyzeTableSupported", "ANALYZE TABLE t"},
      {"IsCheckTableSupported", "CHECK TABLE t"},
      {"IsRepairTableSupported", "REPAIR TABLE t"},
      {"IsInnoDBSupported", "CREATE TABLE inn (a INT) ENGINE=InnoDB"},
      {"IsInnoDBMetricsSupported", "SELECT COUNT(*) FROM information_schema.INNODB_METRICS"},
      {"IsMetadataLocksSupported", "SELECT COUNT(*) FROM information_schema.PROCESSLIST"},
      {"IsKillQuerySupported", "KILL QUERY 0 /* no such thread: a syntax check */"},
      {"IsPasswordFunctionSupported", "SELECT PASSWORD('x')"},
      {"IsCreateDropRenameUserSupported", "CREATE USER " + user},
      {"IsGrantTLSResourceOptionSupported",
       "GRANT USAGE ON *.* TO " + user + " REQUIRE NONE WITH MAX_QUERIES_PER_HOUR 10"},
      {"IsMaxConnectionsUserSupported",
       "GRANT USAGE ON *.* TO " + user + " WITH MAX_CONNECTIONS_PER_HOUR 5"},
      {"IsMaxUserConnectionsUserSupported",
       "GRANT USAGE ON *.* TO " + user + " WITH MAX_USER_CONNECTIONS 3"},
      {"IsRoutinePrivilegeSupported",
       "GRANT EXECUTE, CREATE ROUTINE, ALTER ROUTINE ON " + qdb + ".* TO " + user},
      {"IsTriggerPrivilegeSupported", "GRANT TRIGGER ON " + qdb + ".* TO " + user},
      {"IsLockPrivilegeSupported",
       "GRANT LOCK TABLES, CREATE TEMPORARY TABLES ON " + qdb + ".* TO " + user},
      {"IsGrantCommandObjTypeSupported", "GRANT EXECUTE ON PROCEDURE " + qdb + ".p0 TO " + user},
      {"IsFederatedServerSupported",
       "CREATE SERVER " + fedServer +
           " FOREIGN DATA WRAPPER mysql OPTIONS (HOST '127.0.0.1', DATABASE 'x')"},
      {"IsTempTablesSupported", "CREATE TEMPORARY TABLE tmp (a INT)"},
      {"IsDelayKeyWriteSupported", "CREATE TABLE dk (a INT) ENGINE=MyISAM DELAY_KEY_WRITE=1"},
      {"IsAvgRowLengthSupported", "CREATE TABLE ar (a INT) AVG_ROW_LENGTH=100"},
      {"IsRenameDatabaseSupported",
       "RENAME DATABASE " + qdb + " TO " + QuoteMySqlIdentifier(db.Name() + "_r")},
      {"IsBackupRestoreSupported", "BACKUP TABLE t TO '/tmp'"},
      {"IsTablespacesSupported",
       "CREATE TABLESPACE ts1 ADD DATAFILE 'ts1.dat' USE LOGFILE GROUP lg1 ENGINE=NDB"},
      {"IsLogFileGroupSupported", "CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u.dat' ENGINE=NDB"},
  };
  for (const Probe &probe : probes) {
    // Reset for each probe, so that a question known before cannot hide a misspelt one.
    bool known = false;
    const bool answer = f->Answer(QString::fromLatin1(probe.question), &known);
    ASSERT_TRUE(known) << probe.question;
    // The statement is run whatever the answer was, because a feature reported as missing must be
    // refused as well.
    QString error = session.Exec(probe.sql);
    // Two probes can only check the syntax: KILL QUERY of no thread fails with
    // "Unknown thread id", WITH PARSER of a parser that is not installed with
    // "not defined". Any error but a parse error (1064) means "accepted".
    const bool syntaxOnly =
        QLatin1String(probe.question) == QLatin1String("IsKillQuerySupported") ||
        QLatin1String(probe.question) == QLatin1String("IsIndexParserSupported");
    // The text is cleared so that the comparison below counts the statement as accepted. A parse
    // error keeps its text and still counts as a refusal.
    if (syntaxOnly && !error.isEmpty() && session.LastErrorNumber() != 1064)
      error.clear();
    // Works in both directions: a statement that fails although the answer is true, and one that
    // succeeds although it is false, are both reported with the server's message.
    EXPECT_EQ(error.isEmpty(), answer)
        << probe.question << ": " << probe.sql.toStdString() << " -> " << error.toStdString();
  }
  // These two exist outside the scratch database, so removing that database would leave them on
  // the server. IF EXISTS covers a run in which their CREATE did not succeed.
  session.Exec("DROP USER IF EXISTS " + user);
  session.Exec("DROP SERVER IF EXISTS " + fedServer);
}
