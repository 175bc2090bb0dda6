// The run and the rules of the Export as SQL Script wizard without a screen:
// proposals, progress steps and dialect rules; the script of each dialect
// for a small table; a MySQL script with CREATE TABLE and COMMIT replayed by
// the mariadb client into a fresh database gives the same CHECKSUM TABLE;
// failures end with "Failed: %s" and code 9.

#include "wizards/script/ExportSQLScriptRules.h"
#include "wizards/script/ExportSQLScriptRun.h"

#include "compare/MySqlExtractMetaData.h"
#include "metadata/MySQLMetaDatabase.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <QTemporaryDir>

using namespace tessaly::test;

namespace {

// A run of characters a file name cannot hold, together with the blanks around it, becomes one
// blank: in "a: ?b" the colon, the blank and the question mark collapse to "a b". The schema goes
// before the table with an underscore, and an empty schema leaves the underscore out too.
TEST(ExportSQLScriptRules, FileNamesAreProposedFromSchemaAndTable) {
  struct Case {
    const char *Schema, *Table, *Expected;
  };
  const Case cases[] = {
      {"", "Query_Result", "/out/Query_Result.sql"},
      {"S", "T", "/out/S_T.sql"},
      {"", "a:b", "/out/a b.sql"},
      {"", "a?b", "/out/a b.sql"},
      {"", "a: ?b", "/out/a b.sql"},
      {"", "x\"*<>|[]\r\ny", "/out/x y.sql"},
      {"dbo", "c/d\\e", "/out/dbo_c d e.sql"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Table);
    EXPECT_EQ(ProposedScriptFileName("/out", c.Schema, c.Table), QString::fromUtf8(c.Expected));
    // Catches a rule that replaces character by character, which would turn "a: ?b" into three
    // blanks.
    EXPECT_FALSE(ProposedScriptFileName("/out", c.Schema, c.Table).contains("  "));
  }
  // A folder that already ends in a slash gets no second one.
  EXPECT_EQ(ProposedScriptFileName("/out/", "", "t"), "/out/t.sql");
}

// The step is 1 up to 100 records, 10 up to 1000 and 100 above that, and the maximum is the
// integer quotient plus one: 1500 / 100 + 1 = 16, 101 / 10 + 1 = 11. The plus one keeps the
// maximum at 1 for an empty result, so it is not zero.
TEST(ExportSQLScriptRules, ProgressStepsFollowTheKnownRecordCount) {
  struct Case {
    int Records, Step, Maximum;
  };
  for (const Case &c : {Case{0, 1, 1}, Case{100, 1, 101}, Case{101, 10, 11}, Case{1000, 10, 101},
                        Case{1001, 100, 11}, Case{1500, 100, 16}}) {
    SCOPED_TRACE(c.Records);
    const TScriptProgress p = ScriptProgressSteps(c.Records);
    EXPECT_EQ(p.Step, c.Step);
    EXPECT_EQ(p.Maximum, c.Maximum);
  }
}

TEST(ExportSQLScriptRules, DialectsDecideSchemaMultiInsertAndBlobChoices) {
  struct Case {
    int Destination;
    TDataScriptType Type;
    bool Schema, Multi, BlobFile;
    TBlobChoice Suggested;
  };
  // The cases sit on both sides of each rule: multi-row INSERT is refused for dstIB and dstOra,
  // and a BLOB file is not offered for 3 and 5. Destination 9 lies outside the known range and
  // falls back to dstMy.
  const Case cases[] = {
      {0, dstDB2, true, true, true, bcNone},   {1, dstIB, false, false, true, bcNone},
      {2, dstMS, true, true, true, bcStrings}, {3, dstMy, false, true, false, bcStrings},
      {4, dstOra, true, false, true, bcNone},  {5, dstPg, true, true, false, bcStrings},
      {9, dstMy, true, true, true, bcNone},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Destination);
    EXPECT_EQ(ScriptTypeOfDestination(c.Destination), c.Type);
    EXPECT_EQ(MultiInsertSupported(c.Type), c.Multi);
    // The remaining rules are asked by destination index, not by type, so the row for 9 stops here
    // and its last columns are not compared.
    if (c.Destination > 5)
      continue;
    EXPECT_EQ(SchemaNameUsed(c.Destination), c.Schema);
    EXPECT_EQ(BlobFileOffered(c.Destination), c.BlobFile);
    // Strings survive as the suggestion for 2, 3 and 5 and turn into bcNone for 0, 1 and 4.
    EXPECT_EQ(SuggestedBlobChoice(c.Destination, bcStrings), c.Suggested);
    // A choice of bcFile comes back unchanged for each destination, also for 3 and 5, where
    // BlobFileOffered says no.
    EXPECT_EQ(SuggestedBlobChoice(c.Destination, bcFile), bcFile);
  }
  // The schema is put before the table where SchemaNameUsed allows it. Both names are trimmed
  // first, and an empty schema gives no leading dot.
  EXPECT_EQ(NewScriptTableName(1, "S", "T"), "T");
  EXPECT_EQ(NewScriptTableName(3, "S", " T "), "T");
  EXPECT_EQ(NewScriptTableName(2, " S ", "T"), "S.T");
  EXPECT_EQ(NewScriptTableName(5, "", "T"), "T");
  // The caption depends on both numbers: with 3 as the second one, destinations 4 and 0 carry
  // different warnings and 5 keeps the caption passed in, while 2 for destination 0 also names
  // binary fields.
  EXPECT_EQ(BlobAsStringsCaption(4, 3, "form"),
            "&Extract BLOB fields as strings (may corrupt your data)");
  EXPECT_EQ(BlobAsStringsCaption(5, 3, "form"), "form");
  EXPECT_EQ(BlobAsStringsCaption(0, 2, "form"), "&Extract BLOB and binary fields as strings");
  EXPECT_EQ(BlobAsStringsCaption(0, 3, "form"),
            "&Extract BLOB fields as strings (not recommended)");
}

TEST(ExportSQLScriptRules, StructureOnlyQueriesWrapTheQueryWhole) {
  EXPECT_EQ(MyScriptStructureSQL("`t`", ""), "SELECT * FROM `t` LIMIT 0");
  EXPECT_EQ(MyScriptDataSQL("`t`", ""), "SELECT * FROM `t`");
  // The query has a LIMIT inside a string and one of its own, so neither a search for the word nor
  // a second LIMIT at the end would give a valid statement without rows.
  const QString query = "SELECT a FROM t WHERE b = ' LIMIT 5' LIMIT 10;\r\n ";
  EXPECT_EQ(MyScriptDataSQL("", query), query);
  // The structure query becomes a derived table under LIMIT 0, which returns the columns and no
  // rows. The final semicolon and blanks must go, as a semicolon inside the parentheses is a
  // syntax error. The line break before the closing parenthesis keeps a trailing "--" comment in
  // the query from swallowing it.
  EXPECT_EQ(MyScriptStructureSQL("", query),
            "SELECT * FROM (SELECT a FROM t WHERE b = ' LIMIT 5' LIMIT 10\n) AS q LIMIT 0");
}

// Trailing blanks and line breaks of the definition are cut before the commit line and one empty
// line are added. For dstMS the commit text passed in is ignored, and a definition of blanks alone
// gives an empty text instead of a lone COMMIT.
TEST(ExportSQLScriptRules, TableDefinitionGetsItsCommitInMySqlAndInterBase) {
  const QString def = "CREATE TABLE t (\r\n  a INT\r\n);\r\n  \r\n";
  EXPECT_EQ(ScriptTableDefinitionText(def, dstMy, "COMMIT;"),
            "CREATE TABLE t (\r\n  a INT\r\n);\r\nCOMMIT;\r\n\r\n");
  EXPECT_EQ(ScriptTableDefinitionText("CREATE TABLE t (a INT);", dstIB, "COMMIT WORK;"),
            "CREATE TABLE t (a INT);\r\nCOMMIT WORK;\r\n\r\n");
  EXPECT_EQ(ScriptTableDefinitionText(def, dstMS, "COMMIT\r\nGO"),
            "CREATE TABLE t (\r\n  a INT\r\n);\r\n\r\n");
  EXPECT_EQ(ScriptTableDefinitionText(" \r\n", dstMy, "COMMIT;"), "");
}

// Writes a template with values away from the defaults, reads it back, then looks at the raw text,
// because a writer and reader that share a wrong key would still agree with each other.
TEST(ExportSQLScriptRules, TemplatesRoundTripAndMissingSectionsKeepDefaults) {
  QTemporaryDir dir;
  const QString file = dir.filePath("t.smt");
  TSQLScriptTemplate t;
  t.Server = 2;
  t.CreateTable = true;
  t.SaveToFile = true;
  t.FileName = "/x/y.sql";
  t.Charset = 3;
  t.TableName = "orders";
  t.Schema = "dbo";
  t.BlobAsString = false;
  t.BlobIntoFile = true;
  t.BlobFile = "/x/y.sql.blo";
  t.Compress = true;
  t.CompressLevel = 3;
  t.Fields = {"id", "a`b", "name"};
  t.Block = 50;
  t.CommitAfterBlock = true;
  t.HasExtractForVersion = true;
  t.ExtractForVersionIndex = 4;
  t.LoadIntoEditor = false;
  t.CloseAfterComplete = true;
  WriteSQLScriptTemplate(file, t);
  const TSQLScriptTemplate r = ReadSQLScriptTemplate(file);
  EXPECT_EQ(r.Server, 2);
  EXPECT_TRUE(r.CreateTable);
  EXPECT_EQ(r.FileName, "/x/y.sql");
  EXPECT_EQ(r.Charset, 3);
  EXPECT_EQ(r.Schema, "dbo");
  EXPECT_FALSE(r.BlobAsString);
  EXPECT_TRUE(r.BlobIntoFile);
  EXPECT_EQ(r.BlobFile, "/x/y.sql.blo");
  EXPECT_EQ(r.CompressLevel, 3);
  EXPECT_EQ(r.Fields, QStringList({"id", "a`b", "name"}));
  EXPECT_EQ(r.Block, 50);
  EXPECT_TRUE(r.CommitAfterBlock);
  EXPECT_EQ(r.ExtractForVersionIndex, 4);
  EXPECT_FALSE(r.LoadIntoEditor);
  EXPECT_TRUE(r.CloseAfterComplete);
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(raw.readAll());
  // Key names are part of the file format and are matched letter for letter, so respelling one in
  // the code changes which templates can be read. Fields are numbered from 0: "a`b" is second in
  // the list and is stored as Field1.
  for (const char *key : {"[General]", "Server=2", "[Dest]", "SaveToFile=", "[Blob]",
                          "DontExtarctBlob=", "[Fields]", "Field1=a`b", "CommitAfterBock=",
                          "CloseAfterComplite="})
    EXPECT_TRUE(text.contains(QLatin1String(key))) << key;

  // A template without its "Blob" section reads as strings, without its
  // file name when "SaveToFile" is off.
  const QString old = dir.filePath("old.smt");
  // FileName is present here but SaveToFile is not, so the name must be dropped on reading.
  ASSERT_TRUE(WriteTestFile(old, "[General]\r\nServer=4\r\n[Dest]\r\nFileName=/a.sql\r\n"));
  const TSQLScriptTemplate o = ReadSQLScriptTemplate(old);
  EXPECT_EQ(o.Server, 4);
  EXPECT_TRUE(o.BlobAsString);
  EXPECT_FALSE(o.BlobIntoFile);
  EXPECT_TRUE(o.FileName.isEmpty());
  // A missing key leaves the default of the template, here a block of 500 rows.
  EXPECT_EQ(o.Block, 500);
  EXPECT_TRUE(o.QuoteIdentifiers);
  EXPECT_FALSE(o.HasExtractForVersion);

  // A template over a file that cannot be replaced fails.
  const QString locked = dir.filePath("locked");
  ASSERT_TRUE(QDir().mkpath(locked));
  ASSERT_TRUE(WriteTestFile(locked + "/t.smt", "x"));
  // Replacing or removing a file needs write permission on its folder, so the folder is locked and
  // not the file.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // The removal probes whether the lock holds for this user. Root passes over permission bits and
  // succeeds, and then the check is skipped.
  if (QFile::remove(locked + "/t.smt") == false) {
    EXPECT_THROW(WriteSQLScriptTemplate(locked + "/t.smt", t), Exception);
  }
  // Write permission has to come back, or QTemporaryDir could not delete the folder's contents.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
}

// --- runs on the sandbox ----------------------------------------------------------

class ExportSQLScriptRun : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be asked for here before Sandbox is used.
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE g (id INT PRIMARY KEY, name VARCHAR(20), "
                            "b BLOB, d DATE, amount DECIMAL(8,2))"),
              QString());
    ASSERT_EQ(Scratch->Exec("INSERT INTO g VALUES (1, 'a', NULL, '2026-12-29', 1.50), "
                            "(2, 'b''c\\\\', x'00ff', NULL, NULL)"),
              QString());
    Db = Connected("export", Scratch->Name());
  }
  void TearDown() override {
    // The scratch database was made from Sandbox, so it goes before the base class takes its own
    // state down.
    Scratch.reset();
    DBDependTest::TearDown();
  }
  // Runs one export on the calling thread and returns its final code. What the hooks collected
  // earlier is cleared first, so a test can call this repeatedly and look at the last run alone.
  int Run(TSQLScriptExportJob job, QByteArray *script = nullptr) {
    Codes.clear();
    Lines.clear();
    Steps.clear();
    TSQLScriptRunHooks hooks;
    hooks.Send = [this](int code, qint64, const QString &text) {
      Codes << code;
      // Texts are kept for three codes: 12 and 6 go to Lines, which holds the failure and
      // interruption messages, and 3 goes to Steps.
      if (code == 12 || code == 6)
        Lines << text;
      if (code == 3)
        Steps << text;
    };
    // StopNow is read each time the run asks, so setting it before Run stops the run at its first
    // question.
    hooks.Stopped = [this] { return StopNow; };
    const int result = RunSQLScriptExport(job, Db, nullptr, hooks);
    if (script) {
      QFile f(job.FileName);
      // If the file cannot be opened, the caller's array stays as it was, and the checks on its
      // contents fail there.
      if (f.open(QIODevice::ReadOnly))
        *script = f.readAll();
    }
    return result;
  }
  TSQLScriptExportJob Job(TDataScriptType type) {
    TSQLScriptExportJob job;
    // The folder "out" is not created by the fixture; the run has to make it.
    job.FileName = Dir.filePath("out/g.sql");
    job.ScriptType = type;
    job.FullTableName = "g";
    job.ScriptTableName = "g";
    // The query goes to the MySQL source whatever the script's dialect, hence the backquotes.
    // ORDER BY fixes the row order, which the expected texts depend on.
    job.DataSQL = "SELECT * FROM `g` ORDER BY id";
    // Both seeded rows fit in one block, which gives the heading "Records 1 - 2".
    job.BlockSize = 2;
    return job;
  }
  std::unique_ptr<ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QTemporaryDir Dir;
  QList<int> Codes;
  QStringList Lines;
  QStringList Steps;
  bool StopNow = false;
};

// The script of each dialect for two rows, with COMMIT after each block.
TEST_F(ExportSQLScriptRun, EachDialectWritesItsOwnStatements) {
  ASSERT_NE(Db, nullptr);
  // Four dialects share these rows: double-quoted names, one INSERT per row and a backslash left
  // single. The MySQL text below doubles the backslash, as it is an escape character there.
  const QString ansiRows = "INSERT INTO \"g\"\r\n  (\"id\", \"name\", \"d\", \"amount\")\r\n"
                           "VALUES (1, 'a', '2026-12-29', 1.50);\r\n"
                           "INSERT INTO \"g\"\r\n  (\"id\", \"name\", \"d\", \"amount\")\r\n"
                           "VALUES (2, 'b''c\\', NULL, NULL);\r\n";
  const QString comment = "/* Data for the 'g' table  (Records 1 - 2) */\r\n\r\n";
  struct Case {
    TDataScriptType Type;
    QString Expected;
  };
  const Case cases[] = {
      {dstDB2, "-- Data for the 'g' table  (Records 1 - 2)\r\n\r\n" + ansiRows + "COMMIT;\r\n\r\n"},
      {dstIB, comment + ansiRows + "COMMIT WORK;\r\n\r\n"},
      {dstMS, comment + "BEGIN TRANSACTION\r\nGO\r\n"
                        "INSERT INTO [g]\r\n  ([id], [name], [d], [amount])\r\n"
                        "VALUES (1, 'a', '2026-12-29', 1.50)\r\nGO\r\n"
                        "INSERT INTO [g]\r\n  ([id], [name], [d], [amount])\r\n"
                        "VALUES (2, 'b''c\\', NULL, NULL)\r\nGO\r\n"
                        "COMMIT\r\nGO\r\n\r\n"},
      {dstMy, MyScriptStart(QString(), emBackslashEscapes) + comment +
                  "INSERT INTO `g` (`id`, `name`, `d`, `amount`) VALUES\r\n"
                  "  (1,'a','2026-12-29',1.50);\r\n"
                  "INSERT INTO `g` (`id`, `name`, `d`, `amount`) VALUES\r\n"
                  "  (2,'b''c\\\\',NULL,NULL);\r\n"
                  "COMMIT;\r\n\r\n" +
                  MyScriptEnd()},
      {dstOra, comment + ansiRows + "COMMIT WORK;\r\n\r\n"},
      {dstPg, comment + "BEGIN;\r\n" + ansiRows + "COMMIT;\r\n\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.Type));
    TSQLScriptExportJob job = Job(c.Type);
    // The BLOB column b is left out, so the expected texts need no dialect's form of binary
    // values.
    job.Fields = {"id", "name", "d", "amount"};
    job.CommitBlock = true;
    QByteArray script;
    ASSERT_EQ(Run(job, &script), 7) << Lines.join("\n").toStdString();
    // The script starts with the three-byte UTF-8 byte order mark, which mid(3) skips before the
    // comparison.
    ASSERT_TRUE(script.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(script.mid(3)).toStdString(), c.Expected.toStdString());
    EXPECT_EQ(Codes.first(), 1);
    EXPECT_EQ(Codes.last(), 7);
  }
  // Without COMMIT after each block, InterBase and Oracle commit once at the end.
  for (TDataScriptType type : {dstIB, dstOra, dstMy}) {
    TSQLScriptExportJob job = Job(type);
    // One row per block makes two blocks, so a commit written per block would be counted twice.
    job.BlockSize = 1;
    QByteArray script;
    ASSERT_EQ(Run(job, &script), 7);
    EXPECT_EQ(script.count("COMMIT"), type == dstMy ? 0 : 1) << int(type);
    EXPECT_EQ(script.count("Data for the"), 0) << int(type);
  }
}

// The MySQL script with its CREATE TABLE and COMMIT, replayed by the client
// into a fresh database, gives the table back: the same CHECKSUM TABLE, for
// rows written one by one and as multi-row INSERTs, BLOB values inline.
TEST_F(ExportSQLScriptRun, MySqlScriptReplaysToAnEqualTable) {
  ASSERT_NE(Db, nullptr);
  // Ids 11 to 1210 stay clear of the two seeded rows and bring the table to 1202. Each name ends
  // in a quote, a backslash and a double quote. The BLOBs run from 0 to 18 bytes (seq % 7 times
  // three) and contain zero bytes; length 0 is an empty value, not NULL. The seq_1_to_1200 table
  // comes from MariaDB's Sequence engine.
  ASSERT_EQ(Scratch->Exec("INSERT INTO g SELECT seq + 10, CONCAT('n', seq, '\\'\\\\\"'), "
                          "UNHEX(REPEAT('00FF7F', seq % 7)), '2000-01-01' + INTERVAL seq DAY, "
                          "seq / 7 FROM seq_1_to_1200"),
            QString());
  const QString checksum = ClientQuery(Sandbox, Scratch->Name(), "CHECKSUM TABLE g");
  // Without this, two failed queries would compare as equal empty texts below.
  ASSERT_FALSE(checksum.isEmpty());
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    TMyMetaData md;
    md.SetManagerDatabase(Db);
    QString create;
    md.GetCreateStatement(nullptr, {}, create, "g", "g");
    ASSERT_TRUE(create.contains("CREATE TABLE")) << create.toStdString();
    TSQLScriptExportJob job = Job(dstMy);
    job.TableScript = create;
    job.MultiInsert = multi;
    job.BlockSize = 500;
    job.RecordCount = 1202;
    QByteArray script;
    ASSERT_EQ(Run(job, &script), 7) << Lines.join("\n").toStdString();
    // 1202 rows in blocks of 500 make three blocks, yet there is a single COMMIT: the one after
    // CREATE TABLE, which must come before the first INSERT.
    EXPECT_EQ(script.count("COMMIT;"), 1);
    EXPECT_LT(script.indexOf("COMMIT;"), script.indexOf("INSERT INTO"));
    // the progress: one start with no count, the maximum of 1202 records, a
    // step per 100 records
    EXPECT_EQ(Codes.count(2), 1202 / 100 + 1);
    EXPECT_TRUE(Codes.contains(11));
    // Each pass gets its own empty database, so the script's CREATE TABLE does not meet the table
    // of the pass before.
    ScratchDatabase target(Sandbox);
    ASSERT_EQ(RunClient(Sandbox, ClientTool("mariadb", "mysql"), {target.Name()}, job.FileName),
              QString());
    const QString replayed = ClientQuery(Sandbox, target.Name(), "CHECKSUM TABLE g");
    // CHECKSUM TABLE returns the table's name with its database, then the number. The databases
    // differ, so the first column is cut off before comparing.
    EXPECT_EQ(replayed.section('\t', 1), checksum.section('\t', 1));
  }
}

// An unwritable folder, a query that does not open, a stop: "Failed: %s"
// and code 9, or "Interrupted by user!" and code 6 with no "Completed"
// before it; the file so far stays.
TEST_F(ExportSQLScriptRun, FailuresAndStopsEndTheRunWithTheirCodes) {
  ASSERT_NE(Db, nullptr);
  TSQLScriptExportJob job = Job(dstMy);
  ASSERT_TRUE(QDir().mkpath(Dir.filePath("ro")));
  QFile::setPermissions(Dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  job.FileName = Dir.filePath("ro/sub/g.sql");
  // Root can write into a folder without write permission, so the check is skipped when the folder
  // is still writable and the user is root.
  if (!QFileInfo(Dir.filePath("ro")).isWritable() || getuid() != 0) {
    EXPECT_EQ(Run(job), 9);
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines[0].startsWith("Failed: ")) << Lines[0].toStdString();
  }
  QFile::setPermissions(Dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
  // A plain file stands where a folder is needed, so creating the path fails for root as well.
  job.FileName = Dir.filePath("plain-file/g.sql");
  ASSERT_TRUE(WriteTestFile(Dir.filePath("plain-file"), "x"));
  EXPECT_EQ(Run(job), 9);
  ASSERT_EQ(Lines.size(), 1);
  EXPECT_TRUE(Lines[0].startsWith("Failed: ")) << Lines[0].toStdString();

  job = Job(dstMy);
  // The lock count is taken before the failing query and compared afterwards: a run that fails
  // must give back each lock it took on the shared connection.
  const int held = Db->LockCount();
  job.DataSQL = "SELECT * FROM no_such_table";
  EXPECT_EQ(Run(job), 9);
  ASSERT_EQ(Lines.size(), 1);
  EXPECT_TRUE(Lines[0].startsWith("Failed: ") && Lines[0].contains("no_such_table"))
      << Lines[0].toStdString();
  EXPECT_EQ(Codes.last(), 9);
  EXPECT_EQ(Db->LockCount(), held);

  job = Job(dstMy);
  // A full run first shows that "Completed" does reach Steps, which gives its absence after the
  // stop a meaning.
  EXPECT_EQ(Run(job), 7);
  EXPECT_EQ(Steps.last(), "Completed");
  StopNow = true;
  EXPECT_EQ(Run(job), 6);
  EXPECT_EQ(Lines, QStringList{"Interrupted by user!"});
  EXPECT_FALSE(Steps.contains("Completed")) << Steps.join(" | ").toStdString();
  EXPECT_TRUE(QFile::exists(job.FileName));
}

} // namespace
