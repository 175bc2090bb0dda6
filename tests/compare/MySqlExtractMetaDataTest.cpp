/*
 * Builds scratch databases on a test server, has the extractor turn them into SQL scripts, and
 * checks either the text of a script or what it makes when it is replayed. Source creates the
 * schema and registers it for the extractor, ExtractToText runs an extraction into memory, and the
 * replay tests feed the result to the command-line client or the program's own script runner.
 * State and Checksums then compare source and target. A test has to check Source's Error before it
 * goes on, because a failed setup still yields a usable-looking object. The tests near the end
 * also cover datasets, broken objects, pauses and lost connections.
 */
#include "compare/MySqlExtractMetaData.h"
#include "compare/MySqlScript.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/Charsets.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/ServerObjectsLock.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace tessaly::test;

namespace {

// Beside the dump schema: the kinds of values and names that a script
// most easily gets wrong.
const char *const kExtraSchema[] = {
    "CREATE TABLE `odd``name` (`id``x` INT AUTO_INCREMENT PRIMARY KEY, b4 BINARY(4), "
    "vb VARBINARY(8), b1 BIT(1), b8 BIT(8), b64 BIT(64), e ENUM('a','b'), s SET('x','y'), "
    "t VARCHAR(20) CHARACTER SET utf8mb4)",
    "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO'); INSERT INTO `odd``name` "
    "VALUES (0, 0x00010203, NULL, b'1', b'10000001', "
    "b'1000000000000000000000000000000000000000000000000000000000000001', 'b', 'x,y', '😀'), "
    "(5, 0xFF000000, '', b'0', b'0', b'0', 'a', '', 'a\\\\b'), "
    "(6, 0x01020304, 0x01FF, NULL, NULL, NULL, NULL, NULL, NULL)",
    "CREATE TABLE parts (id INT PRIMARY KEY, v INT) PARTITION BY RANGE (id) "
    "(PARTITION p0 VALUES LESS THAN (100), PARTITION p1 VALUES LESS THAN MAXVALUE)",
    "INSERT INTO parts SELECT seq, seq * 2 FROM seq_1_to_1200",
};

// Owns the scratch database and the repository entry through which the extractor reaches it. Error
// holds the first setup failure, or stays empty.
struct Source {
  ScriptDumpFixture Dump;
  // Has to be declared before Db: members are initialised in declaration order, and Db's
  // initialiser registers a database in this repository.
  TMetaRepository Repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  TMyDatabase *Db = qobject_cast<TMyDatabase *>(Repository.RegisterDatabase());
  QString Error;

  // After the first failure the remaining statements are skipped, so Error names the cause and not
  // its consequences. Db is pointed at the scratch database either way.
  explicit Source(const MySqlServer &server) : Dump(server) {
    Error = Dump.Error;
    // The order of the array matters: the tables have to exist before the INSERT that fills them,
    // and the session's sql_mode is changed in the same entry as the row with the id 0.
    for (const char *sql : kExtraSchema)
      if (Error.isEmpty())
        Error = Dump.Source->Exec(QString::fromUtf8(sql));
    PointAtSandbox(Db, server, Dump.Source->Name());
  }
  // The body of a destructor runs before the members are destroyed, so the connection is closed
  // while the repository and the scratch database still exist.
  ~Source() {
    if (Db->Active())
      Db->Disconnect();
  }
  QString Name() const { return Dump.Source->Name(); }
  // A table of that many rows of 250 bytes: more than the sockets between
  // server and client hold, so the server waits on a reader that pauses.
  QString CreateBigTable(int rows) {
    // Returns an empty string on success. The rows come from MariaDB's sequence tables: for 1000
    // rows the query reads seq_1_to_1000, which yields the ids 1 to 1000.
    return Dump.Source->Exec(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, t "
                                            "VARCHAR(250)); INSERT INTO big SELECT seq, "
                                            "REPEAT('x', 250) FROM seq_1_to_%1")
                                 .arg(rows));
  }
};

// The names are given raw: a single backtick here becomes the doubled one of `odd``name` when the
// script quotes it.
const QStringList kTables{QStringLiteral("items"), QStringLiteral("loose"), QStringLiteral("audit"),
                          QStringLiteral("odd`name"), QStringLiteral("parts")};

// Everything of the source, rows included.
void ChooseAll(TMyMetaData &e) {
  // Definitions and rows are chosen separately: a name in the table list asks for its CREATE
  // TABLE, the same name in DataTables asks for its INSERTs.
  e.SetTableList(kTables);
  for (const QString &t : kTables)
    e.DataTables()->Add(t);
  // The view cheapest stands before cheap, on which it depends, so the order of this list is not
  // an order in which the views could simply be created.
  e.SetViewList({QStringLiteral("cheapest"), QStringLiteral("cheap")});
  e.SetProcedureList({QStringLiteral("restock")});
  e.SetFunctionList({QStringLiteral("with_tax")});
  e.SetEventList({QStringLiteral("nightly")});
  e.SetTriggerList({QStringLiteral("items_bu")});
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true); // the client reads no byte-order mark
}

// The bytes are decoded as UTF-8 whatever output set was chosen, so for a script in another set
// only its ASCII part can be relied on. Reading starts at Memory(), so the stream's position does
// not matter.
QString ExtractToText(TMyMetaData &e) {
  TMemoryStream stream;
  e.Extract(&stream);
  return QString::fromUtf8(static_cast<const char *>(stream.Memory()), int(stream.Size()));
}

// CHECKSUM TABLE prints names together with their database, so the database name is replaced by a
// fixed mark; otherwise equal tables in two databases would compare as different.
QString Checksums(const MySqlServer &server, const QString &db) {
  QString s = ClientQuery(server, db,
                          QStringLiteral("CHECKSUM TABLE `odd``name`, parts; "
                                         "SHOW CREATE TABLE `odd``name`; SHOW CREATE TABLE parts; "
                                         "SHOW CREATE TABLE items; SHOW CREATE TABLE loose"));
  return s.replace(db, QStringLiteral("<db>"));
}

// BlockSize counts rows with merbtRecordCount and bytes with merbtBytes. Name becomes the suffix
// of the test's name, so GoogleTest needs it to be unique and made of letters, digits and
// underscores.
struct RoundTripCase {
  const char *Name;
  TMyExtractRecordBlockType BlockType;
  int BlockSize;
  bool DataAfterDefinition;
};

class MySqlExtractRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Extracts everything, replays the script into an empty database through the client, and compares
// both databases. The ASSERT on the client's output comes first, because after a failed replay the
// comparisons would only report consequences.
TEST_P(MySqlExtractRoundTrip, ReplaysByTheClientIntoTheSameStructureAndData) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  ChooseAll(e);
  e.GenerateSetNames = true;
  e.DisableForeignChecks = true;
  e.RecordBlockSizeType = GetParam().BlockType;
  e.SetRecordBlockSize(GetParam().BlockSize);
  e.DataAfterDefinition = GetParam().DataAfterDefinition;
  const QString script = ExtractToText(e);

  ScratchDatabase target(server);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("x.sql"));
  ASSERT_TRUE(WriteTestFile(file, script.toUtf8()));
  // The client by default may strip comments before it sends a statement; this option keeps those
  // inside routine bodies, which the comparison would otherwise miss.
  const QString err = RunClient(server, ClientTool("mariadb", "mysql"),
                                {QStringLiteral("--comments"), target.Name()}, file);
  ASSERT_TRUE(err.isEmpty()) << err.toStdString() << script.left(3000).toStdString();
  EXPECT_EQ(source.Dump.State(target.Name()).toStdString(),
            source.Dump.State(source.Name()).toStdString());
  EXPECT_EQ(Checksums(server, target.Name()).toStdString(),
            Checksums(server, source.Name()).toStdString());
  // Inserting 0 into an AUTO_INCREMENT column makes the server generate a number unless
  // NO_AUTO_VALUE_ON_ZERO is set. The source holds the ids 0, 5 and 6, so a minimum other than 0
  // means the replay renumbered the first row.
  EXPECT_EQ(
      ClientQuery(server, target.Name(), QStringLiteral("SELECT MIN(`id``x`) FROM `odd``name`")),
      QStringLiteral("0\n"));
}

// The sizes make blocks end in different places. With 500 rows the 1200 rows of parts need 3
// blocks, with 7 rows they need 172, the last holding 3 rows, while the 3 rows of `odd``name` fit
// into one.
INSTANTIATE_TEST_SUITE_P(Blocks, MySqlExtractRoundTrip,
                         ::testing::Values(RoundTripCase{"Rows", merbtRecordCount, 500, false},
                                           RoundTripCase{"Bytes", merbtBytes, 4096, false},
                                           RoundTripCase{"DataAfterDefinition", merbtRecordCount, 7,
                                                         true}),
                         [](const auto &info) { return std::string(info.param.Name); });

// The script of the procedure restock alone, with the SET NAMES header.
QString ExtractRestockWithSetNames(Source &source, TCharsetType charset = ctUtf8) {
  // A fresh extractor for each call keeps the lists and the character set of one run from reaching
  // the next.
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.GenerateSetNames = true;
  e.SetProcedureList({QStringLiteral("restock")});
  e.SetOutputCharset(charset);
  e.SetUseExistStream(true);
  return ExtractToText(e);
}

// The start and the end are compared exactly: the saved client settings have to be the first thing
// in the script, and restoring the collation the last, with no line break after it.
TEST(MySqlExtract, WritesTheHeaderAndClosingTextsAndDelimitsRoutines) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  const QString s = ExtractRestockWithSetNames(source);
  EXPECT_TRUE(s.startsWith(
      QStringLiteral("/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\r\n"
                     "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;\r\n"
                     "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;\r\n"
                     "/*!40101 SET NAMES 'utf8mb4' */;\r\n\r\n")))
      << s.toStdString();
  EXPECT_TRUE(s.endsWith(
      QStringLiteral("/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;")));
  // The body of the routine contains semicolons. Without another delimiter the client would cut
  // the CREATE PROCEDURE at the first of them and send a fragment.
  EXPECT_TRUE(s.contains(QStringLiteral("DELIMITER $$\r\n\r\n")));
  EXPECT_TRUE(s.contains(QStringLiteral("END CASE;\r\nEND$$\r\n\r\nDELIMITER ;\r\n\r\n")))
      << s.toStdString();
}

// The Korean client set shows as "euc-kr" in the lists; a script in that
// set names it as the server knows it, so that a client can replay the
// script. A script in UTF-8 names UTF-8 whatever the connection's set.
TEST(MySqlExtract, TheSetNamesOfTheKoreanClientSetIsANameTheServerKnows) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  // Sets the connection's encoding for both extractions below. The first still writes UTF-8 and
  // names utf8mb4, the second writes the Korean set and names euckr, so the name follows the
  // output set and not the connection.
  source.Db->SetClientEncoding(myctKSC5601);
  EXPECT_TRUE(ExtractRestockWithSetNames(source).contains("/*!40101 SET NAMES 'utf8mb4' */;"));
  const QString s = ExtractRestockWithSetNames(source, ctKSC5601);
  EXPECT_TRUE(s.contains(QStringLiteral("/*!40101 SET NAMES 'euckr' */;"))) << s.toStdString();
  ScratchDatabase target(server);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("x.sql"));
  ASSERT_TRUE(WriteTestFile(file, s.toUtf8()));
  const QString err = RunClient(server, ClientTool("mariadb", "mysql"), {target.Name()}, file);
  EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

// The positions of the line feeds not preceded by a carriage return.
QList<qsizetype> BareLineFeeds(const QString &s) {
  // A line feed at position 0 has nothing before it and counts as bare; testing i == 0 first also
  // keeps s[i - 1] in range. For "a\r\nb\nc" the result is the single position 4.
  QList<qsizetype> at;
  for (qsizetype i = s.indexOf(u'\n'); i >= 0; i = s.indexOf(u'\n', i + 1))
    if (i == 0 || s[i - 1] != u'\r')
      at << i;
  return at;
}

// Checks that line ends in the script are CR LF while a line feed inside a string literal stays as
// it is, and that replaying such a script still gives the bodies the source has.
TEST(MySqlExtract, EveryLineEndsWithCrLfAndBodiesComeBackAsTheServerHadThem) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  // a body with a line break inside a literal, which is a value, not a line
  ASSERT_EQ(source.Dump.Source
                ->Exec(QStringLiteral("CREATE PROCEDURE two_lines()\nBEGIN\n  # a comment's "
                                      "quote\n  SELECT 'first\nsecond' AS t;\nEND"))
                .toStdString(),
            "");
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  ChooseAll(e);
  e.SetProcedureList({QStringLiteral("restock"), QStringLiteral("two_lines")});
  e.GenerateSetNames = true;
  const QString script = ExtractToText(e);
  const QList<qsizetype> bare = BareLineFeeds(script);
  // The literal in two_lines holds the one line feed that may stand alone. A second one would be a
  // line that missed its carriage return, and none would mean that the value was changed.
  ASSERT_EQ(bare.size(), 1) << script.toStdString();
  // The opening quote and "first" are 6 characters, the line feed is 1 and "second" is 6, so 13
  // characters starting 6 before the line feed cover the whole value.
  EXPECT_EQ(script.mid(bare[0] - 6, 13).toStdString(), "'first\nsecond");
  // The apostrophe in the comment must not be taken for the start of a literal: the line break
  // after it would then count as part of a value and keep its bare line feed.
  EXPECT_TRUE(script.contains(QStringLiteral("  # a comment's quote\r\n  SELECT")));

  // loaded by the client and by the program's own script runner: the same
  // bodies, byte for byte, as the source has
  const auto bodies = [&](const QString &db) {
    // HEX makes a carriage return or line feed in a body visible and keeps each body on one line
    // of the client's output. The single arg call fills all three places of %1.
    return ClientQuery(server, QStringLiteral("mysql"),
                       QStringLiteral("SELECT name, HEX(body) FROM mysql.proc WHERE db = '%1' "
                                      "ORDER BY name; SELECT TRIGGER_NAME, "
                                      "HEX(ACTION_STATEMENT) FROM information_schema.TRIGGERS "
                                      "WHERE TRIGGER_SCHEMA = '%1'; SELECT EVENT_NAME, "
                                      "HEX(EVENT_DEFINITION) FROM information_schema.EVENTS "
                                      "WHERE EVENT_SCHEMA = '%1'")
                           .arg(db));
  };
  const QString want = bodies(source.Name());
  // Proves that the query finds the routines at all; two empty results would otherwise compare as
  // equal.
  ASSERT_TRUE(want.contains(QStringLiteral("two_lines"))) << want.toStdString();
  // The two replays need a database each, because the second would run into the objects the first
  // has created.
  ScratchDatabase byClient(server), byProgram(server);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("x.sql"));
  ASSERT_TRUE(WriteTestFile(file, script.toUtf8()));
  const QString err = RunClient(server, ClientTool("mariadb", "mysql"),
                                {QStringLiteral("--comments"), byClient.Name()}, file);
  ASSERT_TRUE(err.isEmpty()) << err.toStdString();
  EXPECT_EQ(bodies(byClient.Name()).toStdString(), want.toStdString());

  TMetaRepository repository{nullptr, CollectionItemClassOf<TMyDatabase>()};
  auto *target = qobject_cast<TMyDatabase *>(repository.RegisterDatabase());
  PointAtSandbox(target, server, byProgram.Name());
  TMySqlScript runner;
  runner.SetDatabase(target);
  QStringList errors;
  // Collects the messages so that a failing ExecuteScript below shows what the server objected to.
  runner.OnError = [&](TBaseStatement *, const TScriptError &e) { errors << e.Message; };
  TMemoryStream stream;
  const QByteArray bytes = script.toUtf8();
  stream.Write(bytes.constData(), bytes.size());
  // Writing leaves the position at the end of the stream, so it is put back for the runner to read
  // the script from its start.
  stream.SetPosition(0);
  EXPECT_TRUE(runner.ExecuteScript(&stream, ctUtf8)) << errors.join(u'|').toStdString();
  // Closed here while the repository that owns the entry and the scratch database still exist, as
  // the destructor of Source does for its own connection.
  target->Disconnect();
  EXPECT_EQ(bodies(byProgram.Name()).toStdString(), want.toStdString());
}

// The first extractor keeps the default block size, which the expected limits show to be 500 rows;
// the second writes single rows and stops at the table's limit.
TEST(MySqlExtract, BlocksOfRowsCarryTheirLimitsAndLimitListCutsTheRows) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.DataTables()->Add(QStringLiteral("parts"));
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  QString s = ExtractToText(e);
  EXPECT_EQ(s.count(QStringLiteral("INSERT INTO `parts`")), 3);
  // The expected offsets equal the rows written so far less 500: 500 - 500 = 0, 1000 - 500 = 500
  // and 1200 - 500 = 700. The short last block of 200 rows therefore shows 700 and not 1000.
  for (const char *limit : {"LIMIT 0,500", "LIMIT 500,500", "LIMIT 700,500"})
    EXPECT_TRUE(s.contains(
        QStringLiteral("/* Data for the `parts` table  (%1) */").arg(QString::fromLatin1(limit))))
        << limit;

  TMyMetaData one;
  one.SetManagerDatabase(source.Db);
  one.DataTables()->Add(QStringLiteral("parts"));
  one.SetRecordBlockSize(1);
  // An entry has the form name=count. With blocks of one row, the limit of 10 gives 10 INSERTs,
  // and their comments carry no LIMIT range.
  one.LimitList()->Add(QStringLiteral("parts=10"));
  one.SetOutputCharset(ctUtf8);
  one.SetUseExistStream(true);
  s = ExtractToText(one);
  EXPECT_EQ(s.count(QStringLiteral("/* Data for the `parts` table */\r\n\r\nINSERT INTO")), 10);
}

TEST(MySqlExtract, WritesBinaryAndBitValuesAsLiterals) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.DataTables()->Add(QStringLiteral("odd`name"));
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  const QString s = ExtractToText(e);
  EXPECT_TRUE(s.contains(QStringLiteral("INSERT INTO `odd``name` (`id``x`, `b4`, `vb`")));
  // Binary columns are written as hexadecimal and BIT columns as b'' literals, so zero bytes and
  // bytes that are no valid text pass through the script unchanged.
  EXPECT_TRUE(s.contains(QStringLiteral("(0,0x00010203,NULL,b'1',b'10000001',")))
      << s.toStdString();
  // An empty binary value is written as '' because 0x without digits is no literal. BIT zeros are
  // written as b'0' whatever the column's width, and the one backslash stored in the last column
  // is doubled.
  EXPECT_TRUE(s.contains(QStringLiteral("(5,0xFF000000,'',b'0',b'0',b'0','a','','a\\\\b')")));
  EXPECT_TRUE(s.contains(QStringLiteral("(6,0x01020304,0x01FF,NULL")));
}

TEST(MySqlExtract, WithDependenciesWritesTheTablesOfAViewFirst) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.WithDependencies = true;
  e.SetViewList({QStringLiteral("cheapest")});
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  const QString s = ExtractToText(e);
  const int items = s.indexOf(QStringLiteral("CREATE TABLE `items`"));
  const int cheap = s.indexOf(QStringLiteral("Definition for the `cheap` view"));
  const int cheapest = s.indexOf(QStringLiteral("Definition for the `cheapest` view"));
  // indexOf returns -1 for text that is absent, which would satisfy the two order checks that
  // follow; requiring items to be found makes them meaningful for all three positions.
  EXPECT_GE(items, 0) << s.toStdString();
  EXPECT_LT(items, cheap);
  EXPECT_LT(cheap, cheapest);

  // The same view without WithDependencies has to come alone, which shows that the table above was
  // written because of the flag.
  TMyMetaData plain;
  plain.SetManagerDatabase(source.Db);
  plain.SetViewList({QStringLiteral("cheapest")});
  plain.SetOutputCharset(ctUtf8);
  plain.SetUseExistStream(true);
  EXPECT_FALSE(ExtractToText(plain).contains(QStringLiteral("CREATE TABLE")));
}

// The missing database is tested before a server is required, since that refusal needs none. The
// same extractor is then given a database, so the first refusal must leave it usable.
TEST(MySqlExtract, RefusesWithoutADatabaseOrIntoAFilledStream) {
  TMyMetaData e;
  TMemoryStream stream;
  try {
    e.Extract(&stream);
    ADD_FAILURE();
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Database to extract is not specified"));
  }
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  e.SetManagerDatabase(source.Db);
  // SetUseExistStream is not called here, unlike in most other tests; a single byte already in the
  // stream is then enough for the refusal.
  stream.WriteBuffer("x", 1);
  try {
    e.Extract(&stream);
    ADD_FAILURE();
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Stream size is not equal zero"));
  }
}

TEST(MySqlExtract, VersionIndexes) {
  const int expected[] = {0, 40101, 50001, 50101, 50501, 50601, 50701, 80001};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(MySqlVersionByIndex(i), expected[i]);
  // An index past the end gives 0, the same value as index 0, so a caller cannot tell the two
  // apart by the result.
  EXPECT_EQ(MySqlVersionByIndex(8), 0);
  TStringList list;
  FillMySqlVersionList(&list);
  // The list and the version numbers share their indexes: entry 7 reads "Version 8.0" and index 7
  // gives 80001. A new version has to be added to both at the same place.
  EXPECT_EQ(list.Count(), 8);
  EXPECT_EQ(list.Strings(7), QStringLiteral("Version 8.0"));
}

} // namespace

namespace {

TEST(MySqlExtract, CreatesAccountsWithTheirAuthenticationAndWritesTheirGrants) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  // Accounts belong to the whole server and not to a database, so the name is built from the
  // scratch database's name to keep it apart from those of other runs.
  const QString user = source.Name() + QStringLiteral("_u");
  const QString account = QStringLiteral("'%1'@'localhost'").arg(user);
  ASSERT_EQ(source.Dump.Source->Exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'se''cret'; "
                                                    "GRANT SELECT ON `%2`.* TO %1")
                                         .arg(account, source.Name())),
            QString());
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.SetUserList({account});
  e.SetPrivileges(true);
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  const QString s = ExtractToText(e);
  // Dropping the scratch database would not remove the account, so it is dropped here, as soon as
  // the script has been taken.
  source.Dump.Source->Exec(QStringLiteral("DROP USER %1").arg(account));
  EXPECT_TRUE(s.contains(QStringLiteral("/* Definition for the %1 user : */").arg(account)));
  // The text after PASSWORD begins with an asterisk, the mark of a native password hash: the
  // script recreates the account from its stored hash, not from the password in clear.
  EXPECT_TRUE(s.contains(
      QStringLiteral("CREATE USER `%1`@`localhost` IDENTIFIED BY PASSWORD '*").arg(user)))
      << s.toStdString();
  EXPECT_FALSE(s.contains(QStringLiteral("IDENTIFIED BY ''")));
  EXPECT_TRUE(s.contains(
      QStringLiteral("GRANT SELECT ON `%1`.* TO `%2`@`localhost`;").arg(source.Name(), user)))
      << s.toStdString();
}

TEST(MySqlExtract, AMergeTableWithoutItsRowsIsDefinedAndStaysUnmarked) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  ASSERT_EQ(source.Dump.Source->Exec(QStringLiteral(
                "CREATE TABLE m1 (a INT) ENGINE=MyISAM; INSERT INTO m1 VALUES (1); "
                "CREATE TABLE mall (a INT) ENGINE=MERGE UNION=(m1) INSERT_METHOD=LAST")),
            QString());
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.SetTableList(QStringList{QStringLiteral("mall")});
  e.DataTables()->Add(QStringLiteral("mall"));
  // A MERGE table stores no rows itself; those it shows are in m1. With this flag off its
  // definition is written, but it gets no INSERT, no start event and no Extracted mark, although
  // it is in DataTables.
  e.ExtractDataFromMrgTables = false;
  int events = 0;
  e.OnExtractDataStart = [&](TAbstractMetaData *, const QString &) { ++events; };
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  const QString s = ExtractToText(e);
  EXPECT_TRUE(s.contains(QStringLiteral("CREATE TABLE `mall`"))) << s.toStdString();
  EXPECT_FALSE(s.contains(QStringLiteral("INSERT INTO")));
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(e.DataTables()->FindDataTable(QStringLiteral("mall"))->Extracted());
}

TEST(MySqlExtract, ABrokenObjectGoesToTheErrorHandlerAndTheRestIsWritten) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  ASSERT_EQ(source.Dump.Source->Exec(QStringLiteral(
                "CREATE TABLE gone (a INT); CREATE VIEW orphan AS SELECT a FROM gone; "
                "DROP TABLE gone")),
            QString());
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  // The broken view stands first, so finding cheap in the script shows that the run went on after
  // the error.
  e.SetViewList({QStringLiteral("orphan"), QStringLiteral("cheap")});
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  QStringList failed;
  // The handler leaves its bool argument untouched, and with that the extraction skips the object
  // and continues.
  e.OnExtractionError = [&](TAbstractMetaData *, const QString &name, const std::exception &,
                            bool &) { failed << name; };
  const QString s = ExtractToText(e);
  EXPECT_EQ(failed, QStringList{QStringLiteral("orphan")});
  EXPECT_TRUE(s.contains(QStringLiteral("Definition for the `cheap` view"))) << s.toStdString();

  // Without a handler the same broken view ends the run: the exception leaves Extract, and Aborted
  // tells the caller that the script is incomplete.
  TMyMetaData strict;
  strict.SetManagerDatabase(source.Db);
  strict.SetViewList({QStringLiteral("orphan")});
  TMemoryStream stream;
  EXPECT_THROW(strict.Extract(&stream), std::exception);
  EXPECT_TRUE(strict.Aborted());
}

} // namespace

namespace {

TEST(MySqlExtract, PagesHoldAboutFiftyMebibytesOfRows) {
  // 50 MiB are 52,428,800 bytes. Divided by 300 they give about 174,762 rows and divided by 50
  // they give 1,048,576; the expected pages are these numbers cut down to their leading digit,
  // 100,000 and 1,000,000.
  EXPECT_EQ(MySqlExtractPageSize(300), 100000);
  EXPECT_EQ(MySqlExtractPageSize(50), 1000000);
  // A row length of 0, which could not be divided by, gives a page of 100,000 rows.
  EXPECT_EQ(MySqlExtractPageSize(0), 100000);
}

// Each INSERT of merbtBytes, head and terminator included, fits the block
// size in the counting character set; only a single row may exceed it.
TEST(MySqlExtract, ByteBlocksCountTheWholeStatementInTheirCharacterSet) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  ASSERT_EQ(source.Dump.Source->Exec(QStringLiteral(
                "CREATE TABLE wide (id INT PRIMARY KEY, t VARCHAR(200) CHARACTER SET utf8mb4); "
                "INSERT INTO wide SELECT seq, REPEAT('é', seq % 50) FROM seq_1_to_300; "
                "INSERT INTO wide VALUES (1000, REPEAT('x', 200))")),
            QString());
  // In UTF-8 and UTF-16 an é takes two bytes and in Latin-1 one, so the same rows fill a block of
  // this size differently from set to set.
  const int size = 600;
  for (const TCharsetType charset : {ctUtf8, ctUnicode, ctLatin1}) {
    TMyMetaData e;
    e.SetManagerDatabase(source.Db);
    e.DataTables()->Add(QStringLiteral("wide"));
    e.RecordBlockSizeType = merbtBytes;
    e.BlockSizeCharset = charset;
    e.SetRecordBlockSize(size);
    e.SetInsertComments(false);
    e.SetOutputCharset(ctUtf8);
    e.SetUseExistStream(true);
    const QString s = ExtractToText(e);
    int rows = 0, statements = 0;
    for (QString statement : s.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts)) {
      if (!statement.startsWith(QStringLiteral("INSERT")))
        continue;
      // The split removed both line breaks after the statement. One of them counts as part of it
      // and is put back before measuring; the other is the blank line between statements.
      statement += QStringLiteral("\r\n");
      ++statements;
      // Every row starts on a line of its own, indented by two spaces, so this pattern counts rows
      // and misses the parenthesis of the column list.
      const int inStatement = statement.count(QStringLiteral("\r\n  ("));
      rows += inStatement;
      // A QString holds UTF-16 units, so its size doubled is the length in ctUnicode. For Latin-1
      // the size itself is right, because the characters in this table take one byte each there.
      const qint64 bytes = charset == ctUtf8      ? statement.toUtf8().size()
                           : charset == ctUnicode ? 2 * statement.size()
                                                  : statement.size();
      EXPECT_TRUE(bytes <= size || inStatement == 1) << charset << ": " << bytes;
    }
    EXPECT_EQ(rows, 301) << charset;
    // A lower bound that shows the limit was really applied: at 30 bytes a row, 301 * 30 / 600 is
    // 15 in whole numbers, so more than 15 statements are expected. One huge statement would fail
    // here.
    EXPECT_GT(statements, 301 * 30 / size) << charset;
  }
}

// The dataset path of the export wizard: blocks of a query dataset follow
// the key (by offset where the key holds an ENUM or a FLOAT), and CREATE TABLE holds the
// listed columns only.
TEST(MySqlExtract, ADatasetOfATableIsReadInBlocksAlongItsKey) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  ASSERT_EQ(source.Dump.Source->Exec(
                "CREATE TABLE ek (e ENUM('z', 'a') NOT NULL, id INT NOT NULL, PRIMARY KEY (e, id));"
                "INSERT INTO ek VALUES ('z', 1), ('z', 2), ('a', 1), ('a', 2), ('a', 3);"
                "CREATE TABLE fk (f FLOAT NOT NULL, id INT NOT NULL, PRIMARY KEY (f, id));"
                "INSERT INTO fk VALUES (1.0000001, 1), (1.0000002, 2), (1.0000002, 3),"
                " (1.0000003, 4), (1.0000003, 5), (1.0000004, 6)"),
            QString());
  MySqlTestSession session(server, source.Name());
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  // The caller supplies the first block itself. ExtractDataSet then changes the SQL of this same
  // query for the blocks that follow, which is what the handler below records.
  query.SetSql(QStringLiteral("SELECT id, v FROM parts ORDER BY id LIMIT 0, 500"));

  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.SetOutputCharset(ctUtf8);
  e.SetUseMultiInsert(true);
  e.SetInsertComments(false);
  QStringList sql;
  TMemoryStream stream;
  const QStringList fields{QStringLiteral("id"), QStringLiteral("v")};
  e.OnExtractData = [&](TAbstractMetaData *, const QString &, bool &, int recNo) {
    // Runs for the records 1, 501 and 1001, the first of each block, and so keeps one SQL text per
    // block.
    if (recNo % 500 == 1)
      sql << query.Sql();
  };
  e.ExtractDataSet(&stream, &query, QString(), fields, QStringLiteral("parts"),
                   QStringLiteral("copy"));
  const QString s =
      QString::fromUtf8(static_cast<const char *>(stream.Memory()), int(stream.Size()));
  int at = 0;
  for (int id = 1; id <= 1200; ++id) {
    // Each search starts where the last row was found, so the loop checks the order of the rows as
    // well as their presence. The closing parenthesis keeps (1,2) from matching the start of
    // (1,20).
    at = s.indexOf(QStringLiteral("(%1,%2)").arg(id).arg(id * 2), at);
    ASSERT_GE(at, 0) << id << s.left(600).toStdString();
  }
  // Each row opens one parenthesis, and so does the column list of each of the 3 INSERTs. A row
  // written twice at a block's edge would raise the count.
  EXPECT_EQ(s.count(QStringLiteral("(")), 1200 + 3) << s.left(400).toStdString();
  ASSERT_EQ(sql.size(), 3);
  // The second block is read by offset, the third by key: it continues after 1000, the last id of
  // the second block.
  EXPECT_TRUE(sql[1].endsWith(QStringLiteral("ORDER BY `id` LIMIT 500, 500")))
      << sql[1].toStdString();
  EXPECT_TRUE(sql[2].contains(QStringLiteral("WHERE ((`id` > 1000)) ORDER BY `id` LIMIT 500")))
      << sql[2].toStdString();

  // a dataset of all the rows it wants is not continued
  TMemoryStream whole;
  sql.clear();
  query.Close();
  query.SetSql(QStringLiteral("SELECT id, v FROM parts WHERE id <= 700"));
  e.ExtractDataSet(&whole, &query, QString(), fields, QStringLiteral("parts"),
                   QStringLiteral("copy"));
  // Rows inside a statement are separated by "),". The 700 rows form two statements, of 500 and
  // 200, and the last row of each has no comma after it, which leaves 698.
  EXPECT_EQ(QByteArray(static_cast<const char *>(whole.Memory()), int(whole.Size())).count("),"),
            700 - 2);
  // The handler saw the records 1 and 501. A dataset wrongly continued past its 700 rows would
  // also have reached record 1001.
  EXPECT_EQ(sql.size(), 2);

  // a key that holds an ENUM column sorts by its members' numbers, and a
  // FLOAT's text has six digits, alike for values that differ: the blocks
  // follow by their offsets, and every row is written once
  const struct {
    // In ek, 'z' is member 1 and 'a' is member 2, so the key's order is the reverse of the text's.
    // In fk the rows are recognised by their id alone, as the text of the FLOAT does not tell them
    // apart.
    const char *table, *key;
    std::vector<const char *> rows;
  } keyed[] = {
      {"ek", "e", {"('z',1)", "('z',2)", "('a',1)", "('a',2)", "('a',3)"}},
      {"fk", "f", {",1)", ",2)", ",3)", ",4)", ",5)", ",6)"}},
  };
  // Blocks of two rows put their edges where a wrong comparison would show: ek changes from 'z' to
  // 'a' between blocks, and in fk the ids 2 and 3 share one FLOAT but fall into different blocks.
  e.SetRecordBlockSize(2);
  for (const auto &c : keyed) {
    const QString table = QString::fromLatin1(c.table), key = QString::fromLatin1(c.key);
    TMemoryStream byKey;
    query.Close();
    query.SetSql(
        QStringLiteral("SELECT %1, id FROM %2 ORDER BY %1, id LIMIT 0, 2").arg(key, table));
    e.ExtractDataSet(&byKey, &query, QString(), {key, QStringLiteral("id")}, table, table);
    const QString rows =
        QString::fromUtf8(static_cast<const char *>(byKey.Memory()), int(byKey.Size()));
    // A count of exactly one catches both a row lost at a block's edge and a row read again in the
    // next block.
    for (const char *row : c.rows)
      EXPECT_EQ(rows.count(QString::fromLatin1(row)), 1) << row << "\n" << rows.toStdString();
  }
  // The extractor is used again below, so the block size is set back to 500.
  e.SetRecordBlockSize(500);

  QString create;
  e.GetCreateStatement(&query, {QStringLiteral("v")}, create, QStringLiteral("parts"),
                       QStringLiteral("parts_v"));
  EXPECT_TRUE(create.startsWith(QStringLiteral("CREATE TABLE `parts_v` (")));
  EXPECT_TRUE(create.contains(QStringLiteral("`v` INTEGER(11)"))) << create.toStdString();
  // no column, key or partitioning over the column left out
  EXPECT_FALSE(create.contains(QStringLiteral("id"))) << create.toStdString();
  // The definition under the new name must not stay behind in the database's collection, where it
  // would look like an existing table.
  EXPECT_EQ(source.Db->Tables()->FindByName(QStringLiteral("parts_v")), nullptr);
}

TEST(MySqlExtract, FederatedServersAreDroppedAndCreatedBeforeTheDefinitions) {
  TESSALY_REQUIRE_MYSQL(server);
  // Federated servers belong to the whole server, so tests that touch them take turns. Declared
  // before source, the lock is released after source has been cleaned up.
  tessaly::test::ServerObjectsLock objectsLock(server.Port);
  ASSERT_TRUE(objectsLock.Locked());
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  const QString name = source.Name() + QStringLiteral("_srv");
  ASSERT_EQ(source.Dump.Source->Exec(
                QStringLiteral("CREATE SERVER `%1` FOREIGN DATA WRAPPER mysql OPTIONS (HOST "
                               "'127.0.0.1', DATABASE 'shop', USER 'reader', PORT 3307)")
                    .arg(name)),
            QString());
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  // The second name does not exist. It is passed over without ending the run, and the event below
  // reports the real one alone.
  e.SetServerList({name, QStringLiteral("no such server")});
  e.SetTableList(QStringList{QStringLiteral("items")});
  e.GenerateDropObjects = true;
  QStringList written;
  e.OnExtractServerObjectEvent = [&](TAbstractMetaData *, TMyHostItem *item, bool &) {
    written << item->Name();
  };
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  const QString s = ExtractToText(e);
  const QString drop = QStringLiteral("DROP SERVER IF EXISTS `%1`;").arg(name);
  const int create = s.indexOf(QStringLiteral("CREATE SERVER %1 FOREIGN").arg(name));
  EXPECT_TRUE(s.startsWith(QStringLiteral("/* Dropping server objects */\r\n\r\n") + drop))
      << s.toStdString();
  EXPECT_GT(create, 0) << s.left(1500).toStdString();
  EXPECT_LT(create, s.indexOf(QStringLiteral("CREATE TABLE `items`")));
  EXPECT_TRUE(
      s.contains(QStringLiteral("/* Structure for the `%1` federated server */").arg(name)));
  EXPECT_EQ(written, QStringList{name});

  // the script's part for the server makes it again as it was
  const QString before =
      ClientQuery(server, QStringLiteral("mysql"),
                  QStringLiteral("SELECT Host, Db, Username, Port, Wrapper FROM servers WHERE "
                                 "Server_name = '%1'")
                      .arg(name));
  // The server has to be gone before the replay, or the comparison afterwards would find the old
  // entry even if the script created nothing.
  source.Dump.Source->Exec(QStringLiteral("DROP SERVER `%1`").arg(name));
  // Cuts the script just before the first table, so that the replay runs the server's DROP and
  // CREATE statements and nothing of items.
  const QString part = s.left(s.indexOf(QStringLiteral("/* Structure for the `items`")));
  ScratchDatabase target(server);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.sql"));
  ASSERT_TRUE(WriteTestFile(file, part.toUtf8()));
  const QString err = RunClient(server, ClientTool("mariadb", "mysql"), {target.Name()}, file);
  EXPECT_TRUE(err.isEmpty()) << err.toStdString();
  EXPECT_EQ(ClientQuery(server, QStringLiteral("mysql"),
                        QStringLiteral("SELECT Host, Db, Username, Port, Wrapper FROM servers "
                                       "WHERE Server_name = '%1'")
                            .arg(name))
                .toStdString(),
            before.toStdString());
  // The entry would outlive the scratch database. IF EXISTS covers a replay that did not create it
  // again.
  source.Dump.Source->Exec(QStringLiteral("DROP SERVER IF EXISTS `%1`").arg(name));
}

// Replaces the text for a single identifier and returns the built-in one for the others, so the
// rest of the script keeps its usual comments.
QString TaggedMessage(const QString &ident, const QString &builtIn, const QString &) {
  return ident == QStringLiteral("sStructureForTableFmt") ? QStringLiteral("Tabelle %s :")
                                                          : builtIn;
}

TEST(MySqlExtract, CommentsComeFromTheMessageTexts) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.SetTableList(kTables);
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  // The hook applies to the whole process, so it is taken away again straight after the
  // extraction; left in place it would change the comments that later tests expect.
  SetMessageStringHook(&TaggedMessage);
  const QString s = ExtractToText(e);
  SetMessageStringHook(nullptr);
  EXPECT_TRUE(s.contains(QStringLiteral("/* Tabelle parts : */\r\n\r\nCREATE TABLE `parts`")))
      << s.left(500).toStdString();
  // more than a tenth of the tables chosen: they were loaded in one go
  EXPECT_TRUE(source.Db->Tables()->Refreshed());
}

// A handler that pauses inside a table (a question to the user) outlasts
// the server's default wait for a reader: the extractor's session has its
// own, so the run goes on.
TEST(MySqlExtract, AHandlerPausingInsideATableDoesNotEndTheRun) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  ASSERT_EQ(source.CreateBigTable(100000), QString());
  // A server whose sessions wait two seconds for a reader: only while the
  // extractor opens its connection, so that no other session gets it.
  const QString before =
      ClientQuery(server, source.Name(), "SELECT @@GLOBAL.net_write_timeout").trimmed();
  // A new global value reaches sessions opened after it and leaves those already open alone.
  ASSERT_EQ(ExecOnSandbox(server, "SET GLOBAL net_write_timeout = 2"), QString());
  bool restored = false;
  // Called from the start event and again on both ways out of the extraction. The flag makes the
  // later calls do nothing, and the call before FAIL is needed because FAIL returns from the test.
  auto restore = [&] {
    if (!restored)
      ExecOnSandbox(server, QStringLiteral("SET GLOBAL net_write_timeout = %1").arg(before));
    restored = true;
  };
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.DataTables()->Add(QStringLiteral("big"));
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  e.OnExtractDataStart = [&](TAbstractMetaData *, const QString &) { restore(); };
  e.OnExtractData = [&](TAbstractMetaData *, const QString &, bool &, int recNo) {
    // Five seconds is longer than the two the server would wait, so the run can survive only on
    // the extractor's own timeout.
    if (recNo == 10)
      QThread::sleep(5);
  };
  TMemoryStream stream;
  try {
    e.Extract(&stream);
  } catch (const std::exception &ex) {
    restore();
    FAIL() << ex.what();
  }
  restore();
  EXPECT_FALSE(e.Aborted());
  const QByteArray text = stream.Bytes();
  // Finding the last id shows that the table was read to its end after the pause.
  EXPECT_TRUE(text.contains("(100000,'")) << text.right(300).toStdString();

  // The same pause against a session that waits only a second fails the run.
  TMyMetaData shortWait;
  shortWait.SetManagerDatabase(source.Db);
  shortWait.DataTables()->Add(QStringLiteral("big"));
  shortWait.SetOutputCharset(ctUtf8);
  shortWait.SetUseExistStream(true);
  // The global value has been restored by now, so the one second comes from this setting alone.
  // The five-second pause of the shared handler exceeds it, and the server gives up on the reader.
  shortWait.ExtractNetTimeout = 1;
  shortWait.OnExtractData = e.OnExtractData;
  TMemoryStream lost;
  EXPECT_THROW(shortWait.Extract(&lost), std::exception);
}

// A connection lost in the middle of a table is an error: the script is
// never a shorter one that passes for complete.
TEST(MySqlExtract, AConnectionLostInsideATableFailsTheExtraction) {
  TESSALY_REQUIRE_MYSQL(server);
  Source source(server);
  ASSERT_TRUE(source.Error.isEmpty()) << source.Error.toStdString();
  // 200,000 rows of 250 bytes are about 50 MB, so the server is still sending when the handler
  // reaches row 10 and the connection is cut in mid-table.
  ASSERT_EQ(source.CreateBigTable(200000), QString());
  TMyMetaData e;
  e.SetManagerDatabase(source.Db);
  e.DataTables()->Add(QStringLiteral("big"));
  e.SetOutputCharset(ctUtf8);
  e.SetUseExistStream(true);
  // Starts with a text that is neither empty nor an error, so the check for an empty string below
  // fails as well if the handler never got to the kill.
  QString killed = QStringLiteral("not yet");
  e.OnExtractData = [&](TAbstractMetaData *, const QString &, bool &, int recNo) {
    // The kill happens once, at row 10, over other connections, since the extractor's own is busy
    // delivering rows. Its session is found by the text of the SELECT it is running.
    if (recNo != 10)
      return;
    const QString id =
        ClientQuery(server, source.Name(),
                    QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO "
                                   "LIKE 'SELECT `id`, `t` FROM `%1`.`big`%'")
                        .arg(source.Name()))
            .trimmed();
    // If no session matched, toLongLong gives 0 and the KILL fails; its error text then stays in
    // killed and is shown by the check below.
    killed = ExecOnSandbox(server, QStringLiteral("KILL CONNECTION %1").arg(id.toLongLong()));
  };
  TMemoryStream stream;
  EXPECT_THROW(e.Extract(&stream), std::exception);
  EXPECT_EQ(killed, QString());
  EXPECT_TRUE(e.Aborted());
}

} // namespace
