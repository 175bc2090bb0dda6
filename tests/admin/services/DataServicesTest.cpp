// The load and save services: their statements pinned as text for servers
// of several versions, and runs on the sandbox with the mariadb client as
// the independent reader of what reached the tables and the files.

#include "admin/services/DBAMySQLDataServices.h"

#include "dataaccess/direct/ZMySqlCon.h"
#include "foundation/storage/Charsets.h"
#include "metadata/MySQLMeta.h"
#include "sqllang/SqlTextRoutines.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

TEST(DataServiceStatements, LoadClausesFollowTheServerVersion) {
  struct TCase {
    const char *Name;
    int Version;
    // Applied to a service that already has the table t and the file /srv/d.txt, so a row states
    // only what differs from the defaults.
    std::function<void(TMyLoadDataService &)> Set;
    QString Sql;
  };
  // An empty clause still leaves its blank, so the expected texts must be matched blank for blank:
  // two after DATA when no priority is set, two after the file name without REPLACE or IGNORE.
  const QList<TCase> cases = {
      {"defaults: the empty clauses leave their blanks", 101106, [](TMyLoadDataService &) {},
       "LOAD DATA  INFILE '/srv/d.txt'  INTO TABLE `t` ;"},
      {"a Windows path goes with slashes", 101106,
       [](TMyLoadDataService &s) { s.SetFileName(QStringLiteral("C:\\data\\d.txt")); },
       "LOAD DATA  INFILE 'C:/data/d.txt'  INTO TABLE `t` ;"},
      {"a share too", 101106,
       [](TMyLoadDataService &s) { s.SetFileName(QStringLiteral("\\\\host\\d.txt")); },
       "LOAD DATA  INFILE '//host/d.txt'  INTO TABLE `t` ;"},
      {"a backslash of any other name is part of it", 101106,
       [](TMyLoadDataService &s) { s.SetFileName(QStringLiteral("/srv/a\\b.txt")); },
       "LOAD DATA  INFILE '/srv/a\\\\b.txt'  INTO TABLE `t` ;"},
      {"concurrent from the client", 50730,
       [](TMyLoadDataService &s) {
         // The statement allows just one of the two priorities; with both set, CONCURRENT is
         // expected to win.
         s.SetLowPriority(true);
         s.SetConcurrent(true);
         s.SetLocal(true);
         s.SetIgnore(true);
       },
       "LOAD DATA CONCURRENT LOCAL INFILE '/srv/d.txt' IGNORE INTO TABLE `t` ;"},
      {"character set, then fields, then lines", 80030,
       [](TMyLoadDataService &s) {
         s.Fields()->SetCharset(int(FindMySqlCharsetByName(QStringLiteral("utf8mb4"))));
         s.DataFields()->TerminatedBy = QStringLiteral(",");
         s.DataFields()->EnclosedBy = QStringLiteral("\"");
         s.DataFields()->EnclosedOptionally = true;
         // This is four characters, backslash r backslash n, and not a CR LF pair. The option is
         // given in SQL notation and goes into the literal unchanged, where the server decodes it.
         s.LinesTerminatedBy = QStringLiteral("\\r\\n");
         s.SetIgnoreLines(1);
       },
       "LOAD DATA  INFILE '/srv/d.txt'  INTO TABLE `t` CHARACTER SET utf8mb4 FIELDS TERMINATED "
       "BY ',' OPTIONALLY ENCLOSED BY '\"' LINES TERMINATED BY '\\r\\n' IGNORE 1 LINES ;"},
      {"columns and a SET expression", 50730,
       [](TMyLoadDataService &s) {
         s.SetReplace(true);
         s.Fields()->SetFieldList({"a", "b c"});
         // The column name gets backticks while the expression goes in as written, so the server
         // evaluates NOW() and doesn't store it as text.
         s.SetExpressions().append(TLoadSetExpression{"d", "NOW()"});
       },
       "LOAD DATA  INFILE '/srv/d.txt' REPLACE INTO TABLE `t` (`a`, `b c`) SET `d` = NOW();"},
      {"no SET before 5.0", 40100,
       [](TMyLoadDataService &s) {
         // Version 40100 is 4.1.0. The expression is dropped without an error, and the rest of the
         // statement stays as it would be without it.
         s.SetExpressions().append(TLoadSetExpression{"d", "1"});
       },
       "LOAD DATA  INFILE '/srv/d.txt'  INTO TABLE `t` ;"},
      {"a quote in a terminator stays inside its literal", 101106,
       [](TMyLoadDataService &s) {
         // A raw quote at the start would close the literal and turn the rest into SQL. It comes
         // out as a backslash and a quote here, but as two quotes in the file name below, so the
         // two texts follow different quoting rules.
         s.DataFields()->TerminatedBy = QStringLiteral("' INTO TABLE x; --");
         s.DataFields()->EscapedBy = QStringLiteral("\\");
         s.SetFileName(QStringLiteral("/srv/it's.txt"));
       },
       "LOAD DATA  INFILE '/srv/it''s.txt'  INTO TABLE `t` FIELDS TERMINATED BY '\\' INTO TABLE "
       "x; --' ESCAPED BY '\\\\' ;"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMyLoadDataService service;
    service.SetTableList({"t"});
    service.SetFileName(QStringLiteral("/srv/d.txt"));
    c.Set(service);
    EXPECT_EQ(service.GetSQLForVersion(c.Version), c.Sql);
  }
  // The XML load: ROWS only for another identifier, SET on 5.x as well.
  TMyLoadXMLDataService xml;
  xml.SetTableList({"t"});
  xml.SetFileName(QStringLiteral("/srv/d.xml"));
  // LOAD XML looks for <row> by default, so the clause can be left out for that name. For item it
  // is needed, and the angle brackets are added around the bare name.
  xml.XMLFields()->RowIdentifier = QStringLiteral("row");
  EXPECT_EQ(xml.GetSQLForVersion(50730), "LOAD XML  INFILE '/srv/d.xml'  INTO TABLE `t` ;");
  xml.XMLFields()->RowIdentifier = QStringLiteral("item");
  xml.SetExpressions().append(TLoadSetExpression{"d", "2"});
  EXPECT_EQ(xml.GetSQLForVersion(50730), "LOAD XML  INFILE '/srv/d.xml'  INTO TABLE `t` ROWS "
                                         "IDENTIFIED BY '<item>'  SET `d` = 2;");
}

TEST(DataServiceStatements, OptionTextsKeepTheirNotationAndNeverEndTheLiteral) {
  struct TCase {
    // The expected literal for a server that reads backslashes as escapes, and for one in the
    // NO_BACKSLASH_ESCAPES mode, where a backslash is an ordinary character.
    QString Text, Backslash, NoBackslash;
  };
  // The texts are already in SQL notation, so a pair such as backslash t stays. Only what would
  // break the literal changes: a bare quote is escaped, and a single backslash at the end, which
  // would swallow the closing quote, is doubled. Without backslash escapes that last backslash
  // can't swallow anything and stays single.
  const QList<TCase> cases = {
      {"\\t", "'\\t'", "'\\t'"},
      {"\\\\", "'\\\\'", "'\\\\'"},
      {"'", "'\\''", "''''"},
      {"\\'", "'\\''", "'\\'''"},
      {"a\\", "'a\\\\'", "'a\\'"},
      {"x'y\\", "'x\\'y\\\\'", "'x''y\\'"},
      {QString(QChar(0)), "'\\0'", QStringLiteral("'") + QChar(0) + QStringLiteral("'")},
  };
  for (const TCase &c : cases) {
    // A backslash followed by a quote shows the difference between the modes: in the first it is
    // an escaped quote already and stays, in the second it is a backslash and a bare quote, so the
    // quote is doubled.
    EXPECT_EQ(QuoteMySqlEscapedText(c.Text, emBackslashEscapes), c.Backslash) << c.Text.toStdString();
    EXPECT_EQ(QuoteMySqlEscapedText(c.Text, emNoBackslashEscapes), c.NoBackslash)
        << c.Text.toStdString();
  }
}

TEST(DataServiceStatements, SaveWritesEveryOptionAndFindsTheOuterFrom) {
  TMySaveDataService save;
  save.FileName = QStringLiteral("/srv/o.txt");
  save.TableName = QStringLiteral("t");
  // No option is set, so this text pins the service's defaults. They equal the server's own: a tab
  // between fields, no enclosing, backslash as escape and a line feed at the end of a row.
  const QString into = "INTO OUTFILE '/srv/o.txt' \r\nFIELDS \r\n    TERMINATED BY '\\t'\r\n    "
                       "ENCLOSED BY ''\r\n    ESCAPED BY '\\\\'\r\nLINES \r\n    STARTING BY "
                       "''\r\n    TERMINATED BY '\\n'\r\n";
  EXPECT_EQ(save.GetSQLForVersion(101106), "SELECT * FROM `t` " + into + ";");
  save.FieldList = {"a", "b"};
  EXPECT_EQ(save.GetSQLForVersion(101106), "SELECT `a`, `b` FROM `t` " + into + ";");

  // With the table name and the field list emptied, the statement has to come from the SQL
  // property.
  save.TableName.clear();
  save.FieldList.clear();
  struct TCase {
    QString Sql;
    QString Tail; // the text after the INTO clause; none: no statement
  };
  // The rows hide other FROMs in a comment, a subquery, a string, a quoted column name and a WITH
  // clause; only the one of the outer SELECT counts. A SELECT without FROM and an UPDATE offer no
  // place at all.
  const QList<TCase> cases = {
      {"SELECT a FROM t WHERE a > 1", "FROM t WHERE a > 1"},
      {"/* FROM */ select a from t", "from t"},
      {"SELECT (SELECT MAX(b) FROM u) AS m, 'FROM' FROM t", "FROM t"},
      {"SELECT a, `from` FROM t", "FROM t"},
      {"WITH c AS (SELECT 1 AS x FROM DUAL) SELECT x FROM c", "FROM c"},
      {"SELECT 1", QString()},
      {"UPDATE t SET a = 1", QString()},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Sql.toStdString());
    // The tail is the end of the statement, so its start is the difference of the lengths: the
    // first row has 27 characters and a tail of 18, which gives position 9. A null tail stands for
    // -1, no place found.
    const int at = c.Tail.isNull() ? -1 : int(c.Sql.size() - c.Tail.size());
    EXPECT_EQ(FindIntoOutfilePosition(c.Sql), at);
    save.SQL = c.Sql;
    EXPECT_EQ(save.GetSQLForVersion(101106),
              at < 0 ? QString() : c.Sql.left(at) + save.IntoClause() + c.Tail);
  }
}

// --- on the sandbox ---------------------------------------------------------

struct TMessage {
  QString Text;
  TServiceMessageStatus Status;
};

class DataServices : public ::testing::Test {
protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, why)) << why.toStdString();
    // The server writes to and reads from this folder by itself, while the tests copy and remove
    // files there, so both sides must see it under the same path.
    FileDir = qEnvironmentVariable("TESSALY_TEST_MYSQL_FILEDIR");
    ASSERT_FALSE(FileDir.isEmpty()) << "TESSALY_TEST_MYSQL_FILEDIR is not set";
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    // The rows hold what separators and escapes easily spoil: a tab, a line break, a backslash,
    // quotes, umlauts, and NULL beside empty strings. The table my uses MyISAM so that a load into
    // it takes the path with table locks.
    for (const char *sql :
         {"CREATE TABLE src (id INT PRIMARY KEY, name VARCHAR(40), note TEXT, d DATE) "
          "ENGINE=InnoDB CHARACTER SET utf8mb4",
          "INSERT INTO src VALUES (1, 'plain', 'a\\tb', '2024-01-02'), (2, 'it''s', NULL, NULL), "
          "(3, 'Grüße, \"quoted\"', 'line\\nbreak \\\\ slash', '1999-12-31'), (4, '', '', "
          "'2000-02-29')",
          "CREATE TABLE dst LIKE src", "CREATE TABLE dst2 LIKE src",
          "CREATE TABLE my (id INT PRIMARY KEY, name VARCHAR(40), note TEXT, d DATE) "
          "ENGINE=MyISAM"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    // The session logs in to the scratch database by name, so it can only be opened once that
    // exists.
    Db = Connect();
  }
  void TearDown() override {
    for (const QString &file : Written)
      QFile::remove(file);
    // TearDown also runs when an assertion in SetUp has failed, and then Db may still be null. The
    // session ends before Scratch goes, since it has that database selected.
    if (Db && Db->Active())
      Db->Disconnect();
    Db.reset();
    Scratch.reset();
  }
  std::unique_ptr<TMyDatabase> Connect() {
    auto db = std::make_unique<TMyDatabase>();
    db->SetName(Scratch->Name());
    db->SetHost(Sandbox.Host);
    db->SetPort(QString::number(Sandbox.Port));
    db->SetLogin(Sandbox.User);
    db->SetPassword(Sandbox.Password);
    db->SetLoginPrompt(false);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  void Run(TCoreService &service, TMyDatabase *db = nullptr) {
    // Clearing first means that Log() and the loops over Messages speak of the latest run only.
    // Without a db argument the service works on the shared session.
    Messages.clear();
    service.OnServiceMessage = [this](TCoreService *, const QString &text,
                                      TServiceMessageStatus status) {
      Messages.append({text, status});
    };
    service.SetManagerDatabase(db ? db : Db.get());
    service.Execute();
  }
  QString Log() const {
    QStringList texts;
    for (const TMessage &m : Messages)
      texts << m.Text;
    return texts.join(" | ");
  }
  // A file in the server's file folder, removed after the test.
  QString ServerFile(const QString &name) {
    const QString path = QDir(FileDir).filePath(Scratch->Name() + QLatin1Char('_') + name);
    // INTO OUTFILE refuses an existing file, so a leftover under this name has to go before the
    // test. The scratch name in front keeps files of different scratch databases apart.
    QFile::remove(path);
    Written << path;
    return path;
  }
  // What the mariadb client reads (tabs between values, a line per row).
  QString Client(const QString &sql, bool localInfile = false) {
    QProcess client;
    // --no-defaults has to come first to be accepted, and keeps option files of the machine from
    // changing the result. -N drops the column names, and -B separates values by tabs and prints
    // special characters inside a value as escapes.
    QStringList args{"--no-defaults", "-h",     Sandbox.Host, "-P", QString::number(Sandbox.Port),
                     "-u",            Sandbox.User, "-N",       "-B", "-D", Scratch->Name()};
    if (localInfile)
      args << "--local-infile=1";
    args << "-e" << sql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The environment carries the password, so it doesn't appear among the arguments of the
    // process.
    env.insert(QStringLiteral("MYSQL_PWD"), Sandbox.Password);
    client.setProcessEnvironment(env);
    client.start(QStringLiteral("mariadb"), args);
    EXPECT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  QString Checksum(const QString &table) {
    // The reply is the qualified table name, a tab and the number. Only the number is kept, so
    // that tables with different names can be compared.
    return Client(QStringLiteral("CHECKSUM TABLE `%1`").arg(table)).section(u'\t', 1);
  }

  MySqlServer Sandbox;
  QString FileDir;
  std::unique_ptr<ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  QList<TMessage> Messages;
  QStringList Written;
};

TEST_F(DataServices, SavedFileWithEveryOptionLoadsBackEqual) {
  const QString file = ServerFile("every.txt");
  TMySaveDataService save;
  save.TableName = QStringLiteral("src");
  save.FileName = file;
  save.TerminatedBy = QStringLiteral(";");
  save.EnclosedBy = QStringLiteral("\"");
  save.OptionallyEnclosed = true;
  // Two characters, the SQL notation for a single backslash.
  save.EscapedBy = QStringLiteral("\\\\");
  save.LinesStartingBy = QStringLiteral(">>");
  save.LinesTerminatedBy = QStringLiteral("\\r\\n");
  Run(save);
  ASSERT_TRUE(save.Success()) << Log().toStdString();
  EXPECT_EQ(save.AffectedRows(), 4);
  EXPECT_TRUE(Log().contains("Succeeded 4 rows affected.")) << Log().toStdString();
  // The mariadb client reads the file back with the same six options.
  Client(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE dst FIELDS TERMINATED BY ';' "
                        "OPTIONALLY ENCLOSED BY '\"' ESCAPED BY '\\\\' LINES STARTING BY '>>' "
                        "TERMINATED BY '\\r\\n'")
             .arg(file));
  EXPECT_EQ(Checksum("dst"), Checksum("src"));
  // dst2 is still empty, so this shows that the checksum does tell different contents apart and
  // that the equality above means something.
  EXPECT_NE(Checksum("src"), Checksum("dst2"));

  // A query: the INTO clause goes before its outer FROM, the rest unchanged.
  const QString query = ServerFile("query.txt");
  TMySaveDataService select;
  // The text has a comment line and a FROM inside the subquery before the outer one, and both must
  // be passed over. The condition leaves ids 3 and 4, each with the count 4.
  select.SQL = QStringLiteral(
      "-- the named rows\nSELECT id, (SELECT COUNT(*) FROM src) AS n FROM src WHERE id > 2");
  select.FileName = query;
  Run(select);
  ASSERT_TRUE(select.Success()) << Log().toStdString();
  EXPECT_EQ(select.AffectedRows(), 2);
  // The file holds real tabs and line feeds, but batch mode prints them inside a value as a
  // backslash and a letter, hence the doubled backslashes here.
  EXPECT_EQ(Client(QStringLiteral("SELECT LOAD_FILE('%1')").arg(query)), "3\\t4\\n4\\t4\\n");

  // An existing file is the server's refusal, reported as a failure.
  Run(select);
  EXPECT_FALSE(select.Success());
  bool refused = false;
  // 1086 is the server's error number for a file that already exists; unlike the message text, it
  // doesn't depend on the server's language.
  for (const TMessage &m : Messages)
    refused |= m.Status == smsError && m.Text.startsWith("Failed: ") && m.Text.contains("1086");
  EXPECT_TRUE(refused) << Log().toStdString();
}

TEST_F(DataServices, AServerFileAndAClientFileLoadTheSameRows) {
  const QString serverFile = ServerFile("rows.txt");
  // The client writes the file with the server's default separators, so the load below is checked
  // against a writer that doesn't share the service's code.
  Client(QStringLiteral("SELECT * FROM src INTO OUTFILE '%1'").arg(serverFile));
  TMyLoadDataService onServer;
  onServer.SetTableList({"dst"});
  onServer.SetFileName(serverFile);
  Run(onServer);
  ASSERT_TRUE(onServer.Success()) << Log().toStdString();
  EXPECT_EQ(Checksum("dst"), Checksum("src"));
  EXPECT_TRUE(Log().contains("Flushing tables...") && Log().contains("Loading data..."))
      << Log().toStdString();

  // The same rows from this machine, into a MyISAM table (locked around the load),
  // on a session of its own; the file name holds a quote.
  QTemporaryDir dir;
  const QString local = dir.filePath("it's rows.txt");
  ASSERT_TRUE(QFile::copy(serverFile, local));
  std::unique_ptr<TMyDatabase> own = Connect();
  TMyLoadDataService onClient;
  onClient.SetTableList({"my"});
  // With LOCAL the server sends the file name back to ask for the content, so the quote in it has
  // to survive the way into the statement and back.
  onClient.SetFileName(local);
  onClient.SetLocal(true);
  Run(onClient, own.get());
  ASSERT_TRUE(onClient.Success()) << Log().toStdString();
  EXPECT_TRUE(Log().contains("Locking tables...") && Log().contains("Unlocking tables..."))
      << Log().toStdString();
  // CHECKSUM TABLE can depend on how an engine stores its rows, so between MyISAM and InnoDB a
  // CRC32 per row is summed instead. The sum doesn't depend on the order of the rows.
  EXPECT_EQ(Client("SELECT COUNT(*), SUM(CRC32(CONCAT_WS('|', id, name, note, d))) FROM my"),
            Client("SELECT COUNT(*), SUM(CRC32(CONCAT_WS('|', id, name, note, d))) FROM src"));
  // The session sends no other file than the chosen one, whatever is asked.
  EXPECT_THROW(own->ExecQuery(QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE dst2")
                                  .arg(dir.filePath("other.txt"))),
               Exception);
  // The exception alone doesn't show that no row arrived, so the empty table is checked as well.
  EXPECT_EQ(Client("SELECT COUNT(*) FROM dst2"), "0");
  // The explorer-like session of the test was never allowed local files.
  EXPECT_THROW(Db->ExecQuery(QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE dst2")
                                 .arg(EscapeMySqlString(local))),
               Exception);
  EXPECT_EQ(Client("SELECT COUNT(*) FROM dst2"), "0");

  // A server error ends the load with its message, after the unlock.
  TMyLoadDataService missing;
  missing.SetTableList({"my"});
  // ServerFile() removes a file of this name and only returns the path, so the server surely finds
  // nothing to load.
  missing.SetFileName(ServerFile("none.txt"));
  Run(missing);
  EXPECT_FALSE(missing.Success());
  bool failed = false;
  for (const TMessage &m : Messages)
    failed |= m.Status == smsError && m.Text.startsWith("Failed: ");
  EXPECT_TRUE(failed) << Log().toStdString();
  // The lock is taken before the load fails. Without the unlock on this path the table would stay
  // locked for as long as the shared session lives.
  EXPECT_TRUE(Log().contains("Unlocking tables...")) << Log().toStdString();
}

} // namespace
