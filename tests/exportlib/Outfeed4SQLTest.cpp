/*
 * Checks the SQL script exporter, first by comparing script text and then by running scripts on a
 * real server. The text tests export small in-memory data sets through Export and look at layout,
 * commits, quoted names and literals for each dialect. The server test reads a table of awkward
 * values from one scratch database, exports it, runs the script with the command line client on
 * another, and compares both tables in hexadecimal. RunClient and TableHex report failure as text
 * in their result, so a caller has to compare that result to notice one.
 */
#include "exportlib/formats/Outfeed4SQL.h"

#include "MemoryDataSet.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString Export(TOutfeed4SQL &exporter) {
  TMemoryStream stream;
  exporter.ExportToStream(&stream);
  QString text = QString::fromUtf8(stream.Bytes());
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  return text;
}

// T with A (integer) and B (string).
struct TwoColumns {
  // Declared ahead of the exporter, which is given a pointer to it: members are destroyed in
  // reverse order, so the data set outlives its user.
  MemoryDataSet ds;
  TOutfeed4SQL exporter;
  explicit TwoColumns(int records) {
    ds.AddField(QStringLiteral("A"), TOutfeedFieldType::ftInteger);
    ds.AddField(QStringLiteral("B"), TOutfeedFieldType::ftString, 20);
    for (int i = 1; i <= records; ++i)
      ds.AppendRow({i, i == 1 ? QStringLiteral("it's") : QStringLiteral("x")});
    exporter.SetDataSet(&ds);
    exporter.SetTableName(QStringLiteral("T"));
  }
};

TEST(SqlScript, GenericSingleInsert) {
  TwoColumns t(1);
  EXPECT_EQ(Export(t.exporter), QStringLiteral("INSERT INTO \"T\"\r\n  (\"A\",\"B\")\r\n"
                                               "VALUES(1,'it''s');\r\n\r\n"));
}

// With a count of 2 the commits come after records 1, 3 and 5: one after the first record, then
// one after every second.
TEST(SqlScript, CommitsFollowTheRecordsOneAndEveryNAfter) {
  TwoColumns t(5);
  t.exporter.SetCommitRecCount(2);
  const QString script = Export(t.exporter);
  const QStringList statements = script.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
  QStringList shape;
  // Reduces an INSERT to its record number. The second opening bracket is the one after VALUES, so
  // the text behind it begins with A, and one character is enough while there are fewer than ten
  // records.
  for (const QString &s : statements)
    shape << (s.startsWith(QStringLiteral("INSERT")) ? s.section(u'(', 2, 2).left(1) : s.trimmed());
  EXPECT_EQ(shape,
            QStringList({"1", "COMMIT WORK;", "2", "3", "COMMIT WORK;", "4", "5", "COMMIT WORK;"}))
      << script.toStdString();
  // an empty commit text writes no commit lines
  t.exporter.SetCommitStatement(QString());
  EXPECT_FALSE(Export(t.exporter).contains(QStringLiteral("COMMIT")));
}

TEST(SqlScript, MultiRowStatementsPerDialect) {
  const struct {
    TOutfeedScriptType type;
    QString script;
  } cases[] = {
      {qstMy, "INSERT INTO `T`\r\n  (`A`,`B`)\r\nVALUES\r\n  (1,'it\\'s'),\r\n  (2,'x');\r\n"},
      {qstOra, "INSERT ALL\r\n  INTO \"T\" (\"A\",\"B\") VALUES (1,'it''s')\r\n"
               "  INTO \"T\" (\"A\",\"B\") VALUES (2,'x')\r\nSELECT * FROM DUAL;\r\n"},
      {qstIB, "INSERT INTO \"T\"\r\n  (\"A\",\"B\")\r\n  SELECT 1,'it''s' FROM RDB$DATABASE "
              "UNION ALL\r\n  SELECT 2,'x' FROM RDB$DATABASE;\r\n"},
      // the statement ends before IDENTITY_INSERT goes off
      {qstMS, "SET IDENTITY_INSERT [T] ON\r\nGO\r\n\r\nINSERT INTO [T]\r\n  ([A],[B])\r\n"
              "VALUES\r\n  (1,'it''s'),\r\n  (2,'x')\r\nGO\r\nSET IDENTITY_INSERT [T] OFF\r\nGO\r\n"
              "\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.type));
    TwoColumns t(2);
    t.exporter.SetCustomScriptType(c.type);
    t.exporter.SetMultipleInsert(true);
    // Set for each dialect on purpose: only the qstMS script may show it, and the others must come
    // out without a trace of it.
    t.exporter.SetIdentityInsert(true);
    EXPECT_EQ(Export(t.exporter).toStdString(), c.script.toStdString());
  }
}

// Most dialects split a name at its dots, quote each part and double a closing quote inside it:
// dbo.t]x becomes [dbo].[t]]x]. The exceptions are what the table is for: qstMy keeps db.t`x as
// one name, qstIB quotes nothing in dialect 1, an empty middle part is dropped, and a dot inside
// brackets or at the end does not split. A part already in quotes is not quoted again.
TEST(SqlScript, NamesAreQuotedPerDialect) {
  const struct {
    TOutfeedScriptType type;
    int ibDialect;
    QString name, quoted;
  } cases[] = {
      {qstAnsi, 3, "db.tab", "\"db\".\"tab\""},
      {qstAnsi, 3, "a\"b", "\"a\"\"b\""},
      {qstAnsi, 3, "\"x\".y", "\"x\".y"},
      {qstDB2, 3, "a..b", "\"a\".\"b\""},
      {qstIB, 1, "db.tab", "db.tab"},
      {qstIB, 3, "tab", "\"tab\""},
      {qstMS, 3, "dbo.t]x", "[dbo].[t]]x]"},
      {qstMy, 3, "db.t`x", "`db.t``x`"},
      {qstMy, 3, "`t`", "`t`"},
      {qstPg, 3, "public.t", "\"public\".\"t\""},
      {qstPg, 3, "f(a.b)", "\"f(a.b)\""},
      {qstPg, 3, "t.", "\"t.\""},
      {qstPg, 3, "\"S\".t", "\"S\".\"t\""},
  };
  for (const auto &c : cases) {
    TOutfeed4SQL exporter;
    exporter.SetCustomScriptType(c.type);
    exporter.SetIBDialect(c.ibDialect);
    EXPECT_EQ(exporter.QuoteName(c.name), c.quoted) << c.name.toStdString();
  }
}

TEST(SqlScript, ValuesAsLiterals) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("n"), TOutfeedFieldType::ftFloat);
  ds.AddField(QStringLiteral("s"), TOutfeedFieldType::ftString, 20);
  ds.AddField(QStringLiteral("b"), TOutfeedFieldType::ftBlob);
  ds.AddField(QStringLiteral("d"), TOutfeedFieldType::ftDate);
  // Holds the characters qstMy escapes with a backslash: the backslash itself, both quotes, LF,
  // CR, NUL and character 26. The other dialects double the single quote and leave the rest raw.
  // NUL is added as a QChar because it would end a plain C string.
  ds.AppendRow({1234.5, QStringLiteral("a\\b'\"\n\r") + QChar(0) + QChar(26),
                QByteArray::fromHex("00ff80"), QDate(2026, 12, 27)});
  ds.AppendRow({QVariant(), QVariant(), QVariant(), QVariant()});
  const struct {
    TOutfeedScriptType type;
    QString first, second;
  } cases[] = {
      {qstMy, "(1234.5,'a\\\\b\\'\\\"\\n\\r\\0\\Z',0x00FF80,'2026-12-27')",
       "(null,null,null,null)"},
      {qstAnsi,
       "(1234.5,'a\\b''\"\n\r" + QString(QChar(0)) + QChar(26) + "','0x00FF80','2026-12-27')",
       "(null,null,null,null)"},
      {qstPg,
       "(1234.5,'a\\b''\"\n\r" + QString(QChar(0)) + QChar(26) +
           "','\\\\000\\\\377\\\\200',"
           "'2026-12-27')",
       "(null,null,null,null)"},
      {qstOra,
       "(1234.5,'a\\b''\"\n\r" + QString(QChar(0)) + QChar(26) +
           "',HEXTORAW('00FF80'),"
           "TO_DATE('27.12.2026 00:00:00','dd.mm.yyyy hh24:mi:ss'))",
       "(null,null,null,null)"},
  };
  // The three bytes 00 FF 80 show how far the dialects differ: a bare hex number for qstMy, the
  // same digits as a quoted string for qstAnsi, octal escapes for qstPg (FF is 377) and HEXTORAW
  // for qstOra.
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.type));
    TOutfeed4SQL exporter;
    exporter.SetDataSet(&ds);
    exporter.SetTableName(QStringLiteral("t"));
    exporter.SetCustomScriptType(c.type);
    exporter.SetMultipleInsert(true);
    const QString script = Export(exporter);
    EXPECT_TRUE(script.contains(c.first)) << script.toStdString();
    EXPECT_TRUE(script.contains(c.second)) << script.toStdString();
  }
  // the generic dialect's null is the formats' text
  TOutfeed4SQL exporter;
  exporter.SetDataSet(&ds);
  exporter.SetNullValue(QStringLiteral("NULL"));
  EXPECT_TRUE(Export(exporter).contains(QStringLiteral("VALUES(NULL,NULL,NULL,NULL);")));
}

TEST(SqlScript, FormattedNumbersLoseTheirSeparators) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("n"), TOutfeedFieldType::ftFloat);
  ds.AppendRow({1234.5});
  TOutfeed4SQL exporter;
  exporter.SetDataSet(&ds);
  exporter.Formats()->SetThousandSeparator(u'.');
  exporter.Formats()->SetDecimalSeparator(u',');
  // The format turns 1234.5 into 1.234,5. Put into the script like that, the comma would split it
  // into two values, so the thousand separator has to go and the decimal one become a point.
  exporter.SetUserFormats({QStringLiteral("n=#,##0.0")});
  EXPECT_TRUE(Export(exporter).contains(QStringLiteral("VALUES(1234.5);")));
}

TEST(SqlScript, ABinaryValueTooLongForTheDialectStopsTheRunNamingTheColumn) {
  MemoryDataSet ds;
  ds.AddField(QStringLiteral("picture"), TOutfeedFieldType::ftBlob);
  ds.AppendRow({QByteArray(20000, 'x')});
  TOutfeed4SQL exporter;
  exporter.SetDataSet(&ds);
  exporter.SetCustomScriptType(qstDB2);
  try {
    Export(exporter);
    // Reached only if the export returns normally, which would let the test pass without an error
    // having been raised.
    ADD_FAILURE() << "no error";
  } catch (const EOutfeedError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("'picture'"))) << e.Message().toStdString();
  }
}

TEST(SqlScript, OptionFileKeepsTheScriptSettings) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sql.ini"));
  TOutfeed4SQL a;
  a.SetCommitAfterScript(true);
  a.SetCreateTable(true);
  a.SetIdentityInsert(true);
  a.SetStatementTerm(u'/');
  a.SetCommitRecCount(7);
  a.SetCommitStatement(QStringLiteral("COMMIT TRAN;"));
  a.SetTableName(QStringLiteral("orders"));
  a.SetCustomScriptType(qstPg);
  a.SetIBDialect(1);
  a.SetMultipleInsert(true);
  a.SavePropertiesToFile(path);
  TOutfeed4SQL b;
  b.LoadPropertiesFromFile(path);
  EXPECT_TRUE(b.CommitAfterScript() && b.CreateTable() && b.IdentityInsert() && b.MultipleInsert());
  EXPECT_EQ(b.StatementTerm(), u'/');
  EXPECT_EQ(b.CommitRecCount(), 7);
  // CommitStatement answers with the dialect's text under qstPg, so only the stored text can show
  // that the file kept this setting.
  EXPECT_EQ(b.StoredCommitStatement(), QStringLiteral("COMMIT TRAN;"));
  EXPECT_EQ(b.CommitStatement(), QStringLiteral("COMMIT;")); // the dialect's own
  EXPECT_EQ(b.TableName(), QStringLiteral("orders"));
  EXPECT_EQ(b.CustomScriptType(), qstPg);
  EXPECT_EQ(b.IBDialect(), 1);
}

// ---------------------------------------------------------------------------
// Scripts run by the server's own client

QString RunClient(const tessaly::test::MySqlServer &server, const QString &database,
                  const QStringList &options, const QString &input, QByteArray *out = nullptr) {
  // The MariaDB client is tried first and the MySQL one second. Callers take an empty result as
  // success, so a missing program is reported as text like any other failure.
  QString tool = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
  if (tool.isEmpty())
    tool = QStandardPaths::findExecutable(QStringLiteral("mysql"));
  if (tool.isEmpty())
    return QStringLiteral("client program not found on PATH");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Passed in the environment, the password stays out of the argument list.
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  p.setProcessEnvironment(env);
  if (!input.isEmpty())
    p.setStandardInputFile(input);
  p.start(tool, QStringList{QStringLiteral("-h"), server.Host, QStringLiteral("-P"),
                            QString::number(server.Port), QStringLiteral("-u"), server.User,
                            QStringLiteral("--default-character-set=utf8mb4")} +
                    options + QStringList{database});
  // Also false when the program could not be started at all.
  if (!p.waitForFinished(120000))
    return QStringLiteral("client did not finish");
  // Copied before the exit code is looked at, so the caller has the output of a failed run as
  // well.
  if (out)
    *out = p.readAllStandardOutput();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QString::fromUtf8(p.readAllStandardError());
  return QString();
}

// Every value of the table in hexadecimal, in key order.
QByteArray TableHex(const tessaly::test::MySqlServer &server, const QString &database,
                    const QString &columns) {
  QTemporaryDir dir;
  const QString sql = dir.filePath(QStringLiteral("q.sql"));
  QFile f(sql);
  f.open(QIODevice::WriteOnly);
  f.write(QStringLiteral("SELECT %1 FROM t ORDER BY id;").arg(columns).toUtf8());
  // Closing flushes the query to disk before the client opens the file by name.
  f.close();
  QByteArray out;
  const QString error =
      RunClient(server, database, {QStringLiteral("-N"), QStringLiteral("-B")}, sql, &out);
  // An error takes the place of the rows, so a failed comparison prints the reason.
  return error.isEmpty() ? out : error.toUtf8();
}

// The position gives the id, counted from 1. The eighth text is finished by an UPDATE on id 8,
// since a NUL cannot stand in these C strings; a text put in before it moves that id. Ids from 20
// up belong to the rows added by hand.
const char *const kHostile[] = {
    "'",
    "\\",
    "ends with \\",
    "\\'",
    "'); DROP TABLE t; --",
    "line\r\nbreak",
    "emoji 😀",
    "nul and ctrl-z ",
};

// Member order matters here: the data set wrapper goes before its query, the query before its
// transaction and connection, and the scratch databases last, once nothing is connected to them.
struct HostileTable {
  tessaly::test::ScratchDatabase source, target;
  TZMySqlDatabase database;
  TZMySqlTransact transact;
  TZMySqlQuery query;
  std::unique_ptr<TOutfeedDBDataSet> data;
  // Gathers what the inserts and the update report, because a fatal assertion cannot be used in a
  // constructor; the test checks it straight after building the table.
  QString Error;

  explicit HostileTable(const tessaly::test::MySqlServer &server) : source(server), target(server) {
    source.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(60), b BLOB, "
                               "big BIGINT, dec30 DECIMAL(30,10), d DATE) "
                               "CHARACTER SET utf8mb4"));
    int id = 0;
    // The texts travel as hex digits, a single quote as X'27', so filling the source does not
    // depend on the quoting that is under test.
    for (const char *text : kHostile)
      Error += source.Exec(
          QStringLiteral("INSERT INTO t VALUES (%1, CONVERT(X'%2' USING utf8mb4), NULL, NULL, "
                         "NULL, NULL)")
              .arg(++id)
              .arg(QString::fromLatin1(QByteArray(text).toHex())));
    Error += source.Exec(
        QStringLiteral("UPDATE t SET s = CONCAT(s, CHAR(0), CHAR(26), '\\\\') WHERE id = 8"));
    // Row 20 has all 256 byte values in the blob, the smallest BIGINT, a 30-digit decimal that a
    // double could not carry, and the zero date. Rows 21 and 22 set empty strings against NULLs,
    // which must not be mixed up. The seq_0_to_255 table comes from MariaDB's sequence engine.
    Error += source.Exec(QStringLiteral(
        "INSERT INTO t VALUES (20, NULL, (SELECT CAST(GROUP_CONCAT(CHAR(seq) ORDER BY seq "
        "SEPARATOR '') AS BINARY) FROM seq_0_to_255), -9223372036854775808, "
        "-12345678901234567890.1234567891, '0000-00-00'), (21, '', '', 9223372036854775807, "
        "0.0000000001, '2026-12-27'), (22, NULL, NULL, NULL, NULL, NULL)"));
    // A table created without a character set takes the database's, and the emoji needs four bytes
    // per character.
    target.Exec(QStringLiteral("ALTER DATABASE CHARACTER SET utf8mb4"));
    database.SetHost(server.Host);
    database.SetPort(QString::number(server.Port));
    database.SetLogin(server.User);
    database.SetPassword(server.Password);
    database.SetDatabase(source.Name());
    database.SetClientCharset(myctUtf8mb4);
    transact.SetDatabase(&database);
    transact.Connect();
    query.SetDatabase(&database);
    query.SetTransaction(&transact);
    query.SetSql(QStringLiteral("SELECT * FROM t ORDER BY id"));
    query.Open();
    data = std::make_unique<TOutfeedDBDataSet>(&query);
  }
};

TEST(SqlScriptOnServer, HostileValuesComeBackThroughTheClientAndNothingElseRuns) {
  TESSALY_REQUIRE_MYSQL(server);
  HostileTable table(server);
  ASSERT_EQ(table.Error, QString());
  ASSERT_EQ(table.data->RecordCount(), int(std::size(kHostile)) + 3);
  QTemporaryDir dir;
  TOutfeed4SQL exporter;
  exporter.SetDataSet(table.data.get());
  exporter.SetCustomScriptType(qstMy);
  exporter.SetCreateTable(true);
  exporter.SetTableName(QStringLiteral("t"));
  exporter.SetCommitRecCount(4);
  exporter.SetFileName(dir.filePath(QStringLiteral("t.sql")));
  exporter.Execute();
  ASSERT_EQ(RunClient(server, table.target.Name(), {}, exporter.FileName()).toStdString(), "");
  const QString columns = QStringLiteral("id, HEX(s), HEX(b), big, dec30, d");
  const QByteArray expected = TableHex(server, table.source.Name(), columns);
  // Two failed queries could give the same error text and so compare equal; eleven rows of output
  // rule that out.
  EXPECT_GT(expected.count('\n'), 10);
  EXPECT_EQ(TableHex(server, table.target.Name(), columns), expected);
  QByteArray tables;
  RunClient(server, table.target.Name(),
            {QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SHOW TABLES")}, QString(),
            &tables);
  // One of the values spells out DROP TABLE t. Had it escaped its literal, the table would be
  // missing here.
  EXPECT_EQ(tables, QByteArray("t\n"));

  // The generic dialect under ANSI quotes without backslash escapes, into
  // a table of the same make, binary columns aside.
  tessaly::test::ScratchDatabase ansi(server);
  ansi.Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(60), big BIGINT, "
                           "dec30 DECIMAL(30,10), d DATE) CHARACTER SET utf8mb4"));
  // The first run has read the data set through, so it is rewound for the second.
  table.data->First();
  // This dialect leaves backslashes as they are, which is right only where the server treats them
  // as plain characters. In the default mode the value "ends with \" would swallow its closing
  // quote, hence the sql_mode given to the client below.
  exporter.SetCustomScriptType(qstAnsi);
  exporter.SetCreateTable(false);
  // Column b is left out because this dialect writes binary as a quoted '0x...' string, which
  // would be stored as those characters and not as the bytes.
  exporter.SetExportedFields({QStringLiteral("id"), QStringLiteral("s"), QStringLiteral("big"),
                              QStringLiteral("dec30"), QStringLiteral("d")});
  exporter.Execute();
  // (raw NUL and CR LF inside literals need the client's binary mode)
  ASSERT_EQ(RunClient(server, ansi.Name(),
                      {QStringLiteral("--binary-mode"),
                       QStringLiteral("--init-command=SET SESSION "
                                      "sql_mode='ANSI_QUOTES,NO_BACKSLASH_ESCAPES'")},
                      exporter.FileName())
                .toStdString(),
            "");
  const QString plain = QStringLiteral("id, HEX(s), big, dec30, d");
  EXPECT_EQ(TableHex(server, ansi.Name(), plain), TableHex(server, table.source.Name(), plain));
}

} // namespace
