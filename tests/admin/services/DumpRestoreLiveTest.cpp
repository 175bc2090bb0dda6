// Dumps by the real mariadb-dump and restores by the real mariadb client,
// run through the services against the sandbox: a database of every kind
// of object dropped and restored compares equal through the mariadb client
// (CHECKSUM TABLE, SHOW CREATE of every object).

#include "admin/services/DBAMySQLServices.h"

#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tessaly::test::MySqlServer;

// Each test gets its own database, Db, on the sandbox server, and a temporary folder for its
// dumps. Run() drives a service and gathers its messages, while Picture() and Client() read the
// result through the command line client, so a restore is judged by something other than the
// services under test.
class DumpRestoreLive : public ::testing::Test {
protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, why)) << why.toStdString();
    Dump = FindClientProgram({"mariadb-dump", "mysqldump"});
    Mysql = FindClientProgram({"mariadb", "mysql"});
    ASSERT_FALSE(Dump.isEmpty())
        << ClientProgramNotFoundMessage({"mariadb-dump", "mysqldump"}).toStdString();
    ASSERT_FALSE(Mysql.isEmpty());
    // The process id keeps runs that share a server apart, and Counter the tests of one process:
    // in process 4711 the second database is tdump_4711_2. Counter is static because gtest builds
    // a new fixture object for each test.
    Db = QStringLiteral("tdump_%1_%2").arg(QCoreApplication::applicationPid()).arg(++Counter);
    // A run that was killed can leave a database behind, and process ids come round again, so
    // CREATE must not meet an old one.
    Exec("DROP DATABASE IF EXISTS `" + Db + "`");
    Exec("CREATE DATABASE `" + Db + "` CHARACTER SET utf8mb4");
  }
  void TearDown() override {
    Exec("DROP DATABASE IF EXISTS `" + Db + "`");
    if (!Account.isEmpty())
      Exec("DROP USER IF EXISTS " + Account);
  }
  // ExecOnSandbox() answers with an empty string on success, otherwise with a text that the
  // assertion prints. ASSERT_EQ returns from Exec() alone: the calling test records the failure
  // and goes on with its next line.
  void Exec(const QString &sql) {
    ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox, sql), QString()) << sql.toStdString();
  }
  QString Client(const QString &sql) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client takes the password from its environment, so it stays out of the argument list
    // that process listings show.
    env.insert("MYSQL_PWD", Sandbox.Password);
    client.setProcessEnvironment(env);
    // --no-defaults has to be the first option to count; it keeps the machine's option files from
    // changing the output. -N and -B give bare rows with tabs between the columns, which the
    // section('\t') calls rely on, and -r leaves line breaks inside values as they are.
    client.start(Mysql,
                 {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                  Sandbox.User, "-N", "-B", "-r", "--default-character-set=utf8mb4", "-e", sql});
    EXPECT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    // Trimming drops the closing line break, so a single value compares directly, as with "42".
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  // Every object of the database as the server shows it, with the
  // checksums of the tables.
  QStringList Picture() {
    QStringList picture;
    const QString q = "`" + Db + "`";
    // The first column is the name, the second tells a view from a table. A view has no rows of
    // its own, so it adds its definition alone; a table adds its definition and its checksum.
    for (const QString &line : Client("SHOW FULL TABLES FROM " + q).split('\n')) {
      const QString name = line.section('\t', 0, 0);
      const bool view = line.section('\t', 1, 1) == "VIEW";
      picture << Client(QString("SHOW CREATE %1 %2.`%3`").arg(view ? "VIEW" : "TABLE", q, name));
      if (!view)
        picture << Client(QString("CHECKSUM TABLE %1.`%2`").arg(q, name)).section('\t', 1);
    }
    // ORDER BY matters here and below: the pictures are compared as lists, entry by entry, so both
    // must name the objects in the same order.
    for (const char *kind : {"PROCEDURE", "FUNCTION"})
      for (const QString &name :
           Client(QString("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                          "ROUTINE_SCHEMA='%1' AND ROUTINE_TYPE='%2' ORDER BY 1")
                      .arg(Db, kind))
               .split('\n', Qt::SkipEmptyParts))
        picture << Client(QString("SHOW CREATE %1 %2.`%3`").arg(kind, q, name)).section('\t', 0, 2);
    for (const QString &name : Client("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                      "TRIGGER_SCHEMA='" +
                                      Db + "' ORDER BY 1")
                                   .split('\n', Qt::SkipEmptyParts))
      picture << Client(QString("SHOW CREATE TRIGGER %1.`%2`").arg(q, name)).section('\t', 0, 2);
    // SHOW CREATE EVENT has a time zone column before the CREATE text, so here the text is column
    // 3 and one more column is kept than for routines and triggers.
    for (const QString &name : Client("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE "
                                      "EVENT_SCHEMA='" +
                                      Db + "' ORDER BY 1")
                                   .split('\n', Qt::SkipEmptyParts))
      picture << Client(QString("SHOW CREATE EVENT %1.`%2`").arg(q, name)).section('\t', 0, 3);
    return picture;
  }
  // The order counts: the view and the trigger need their tables. The values are ones a dump can
  // easily spoil: a four-byte character, zero bytes and a CR LF inside a blob, NULL beside an
  // empty blob, and decimals using all six places. The event is disabled so that it does not fire
  // during the test, and its fixed start keeps its text the same from run to run.
  void Fixture() {
    const QString q = "`" + Db + "`.";
    for (const QString &sql : QStringList{
             "CREATE TABLE " + q +
                 "i (id INT PRIMARY KEY, t VARCHAR(40), b LONGBLOB) ENGINE=InnoDB",
             "CREATE TABLE " + q + "m (id INT PRIMARY KEY, n DECIMAL(20,6)) ENGINE=MyISAM",
             "INSERT INTO " + q + "i VALUES (1, 'Grüße 😀 ŝ', X'00FF0041000D0A'), (2, NULL, '')",
             "INSERT INTO " + q + "m VALUES (1, 12345678901234.123456), (2, -0.000001)",
             "CREATE VIEW " + q + "v AS SELECT i.id, m.n FROM " + q + "i JOIN " + q +
                 "m USING (id)",
             "CREATE PROCEDURE " + q + "p(IN x INT) SELECT x * 2",
             "CREATE FUNCTION " + q + "f(x INT) RETURNS INT DETERMINISTIC RETURN x + 1",
             "CREATE TRIGGER " + q + "tr BEFORE INSERT ON " + q +
                 "m FOR EACH ROW SET NEW.n = NEW.n",
             "CREATE EVENT " + q +
                 "e ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE DO SELECT 1"})
      Exec(sql);
  }
  struct TMsg {
    QString Text;
    TServiceMessageStatus Status;
  };
  // A template, so that dump and restore services share it. Messages is emptied first, so Log()
  // afterwards tells of the latest run alone. The callback holds the fixture's this, which
  // outlives the services because they are locals of the tests.
  template <class S> void Run(S &service, const QString &user, const QString &password) {
    service.SetConnect({Sandbox.Host, QString::number(Sandbox.Port), user, password});
    Messages.clear();
    service.OnServiceMessage = [this](TCoreService *, const QString &text,
                                      TServiceMessageStatus st) {
      Messages.append({text, st});
    };
    service.Execute();
  }
  QString Log() const {
    QStringList texts;
    for (const TMsg &m : Messages)
      texts << m.Text;
    return texts.join("\n");
  }
  // Must be called while the database still exists, since the server writes the statement. Column
  // 0 is the name and column 1 the text, which comes without a semicolon. Asking with IF NOT
  // EXISTS puts that clause into the text as well, so that it can also run where the database is
  // already there.
  QString DDL() {
    return Client("SHOW CREATE DATABASE IF NOT EXISTS `" + Db + "`").section('\t', 1) + ";";
  }
  // The files are added in the order given, so the caller lists tables before the views that read
  // them. A failed run shows its messages, but the assertion ends this helper and not the test.
  void Restore(const QStringList &files, const QString &user, const QString &password) {
    TMyRestoreDatabaseDumpService restore;
    restore.SetClientPath(Mysql);
    restore.FCharset = "utf8mb4";
    for (const QString &f : files)
      restore.AddFile(f);
    Run(restore, user, password);
    ASSERT_TRUE(restore.Success()) << Log().toStdString();
  }

  static inline int Counter = 0;
  MySqlServer Sandbox;
  QString Dump, Mysql, Db, Account;
  // Deletes itself with the dumps in it when the fixture is destroyed.
  QTemporaryDir Dir;
  QList<TMsg> Messages;
};

TEST_F(DumpRestoreLive, ADatabaseOfEveryKindComesBackFromAFileAndFromAFolder) {
  Fixture();
  const QStringList before = Picture();
  // Guards against two empty pictures comparing equal. The fixture yields nine entries: two for
  // each of the two tables, and one each for the view, procedure, function, trigger and event.
  ASSERT_GE(before.size(), 8);

  // One file with every object.
  TMyDumpDatabaseService dump;
  dump.SetClientPath(Dump);
  dump.FDumpAllTablesViews = true;
  dump.FDumpStored = dump.FDumpEvents = true;
  dump.FCharset = "utf8mb4";
  dump.FFilePath = Dir.filePath("all.sql");
  dump.AddDatabaseName(Db, DDL());
  Run(dump, Sandbox.User, Sandbox.Password);
  ASSERT_TRUE(dump.Success()) << Log().toStdString();
  // With the database gone, whatever the next picture shows must have come from the file, the
  // database itself included.
  Exec("DROP DATABASE `" + Db + "`");
  Restore({dump.FFilePath}, Sandbox.User, Sandbox.Password);
  EXPECT_EQ(Picture(), before);

  // A folder: a file per table, the views and routines in the last.
  TMyDumpDatabaseService folder;
  folder.SetClientPath(Dump);
  folder.FSingleFile = false;
  folder.FDumpStored = folder.FDumpEvents = true;
  folder.FCharset = "utf8mb4";
  folder.FFolderPath = Dir.filePath("folder");
  folder.AddDatabaseName(Db, DDL());
  folder.AddTableName(Db, "i");
  folder.AddTableName(Db, "m");
  folder.AddViewName(Db, "v");
  Run(folder, Sandbox.User, Sandbox.Password);
  ASSERT_TRUE(folder.Success()) << Log().toStdString();
  // Sorting by name does two jobs: it makes the list comparable, and it puts _i and _m before
  // _routines, so that view v finds both its tables when the files are restored in this order.
  QStringList files = QDir(folder.FFolderPath).entryList({"*.sql"}, QDir::Files, QDir::Name);
  EXPECT_EQ(files, (QStringList{Db + "_i.sql", Db + "_m.sql", Db + "_routines.sql"}));
  QFile first(QDir(folder.FFolderPath).filePath(files[0]));
  // Opened without text mode, so the CR LF line ends of the header are compared byte for byte on
  // every platform.
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_TRUE(first.readAll().startsWith(
      ("--\r\n-- Current Database: `" + Db + "`\r\n--\r\n\r\n").toUtf8()));
  Exec("DROP DATABASE `" + Db + "`");
  QStringList paths;
  for (const QString &f : files)
    paths << QDir(folder.FFolderPath).filePath(f);
  Restore(paths, Sandbox.User, Sandbox.Password);
  EXPECT_EQ(Picture(), before);

  // XML is well formed.
  TMyDumpDatabaseService xml;
  xml.SetClientPath(Dump);
  xml.FXmlFormat = true;
  xml.FDumpAllTablesViews = true;
  xml.FFilePath = Dir.filePath("all.xml");
  // No CREATE statement is handed over, as the XML is checked for its form and not restored.
  xml.AddDatabaseName(Db, QString());
  Run(xml, Sandbox.User, Sandbox.Password);
  ASSERT_TRUE(xml.Success()) << Log().toStdString();
  QProcess lint;
  lint.start("xmllint", {"--noout", xml.FFilePath});
  // This also fails when xmllint cannot be started, so the program has to be installed where the
  // test runs.
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  // A document with nothing but a root element would pass xmllint too; the size shows that there
  // is content.
  EXPECT_GT(QFileInfo(xml.FFilePath).size(), 200);
}

TEST_F(DumpRestoreLive, AnAccountWithAnAwkwardPasswordDumpsAndRestores) {
  const QString user = QStringLiteral("tu_dump_%1").arg(QCoreApplication::applicationPid());
  // Quotes, a backslash, a blank, a hash sign and characters outside ASCII: each can be misread
  // where a password is passed on as text.
  const QString password = QString::fromUtf8("p#\"' \\ Grüße ж€");
  // Set before the account is created, so TearDown() drops it even if the test stops halfway. It
  // holds the quoted name and host, ready to be put into a statement.
  Account = "'" + user + "'@'%'";
  Exec("DROP USER IF EXISTS " + Account);
  // Backslashes are doubled first. The other way round, the backslash just added before a quote
  // would be doubled too, and the quote would end the literal.
  Exec("CREATE USER " + Account + " IDENTIFIED BY '" +
       QString(password).replace("\\", "\\\\").replace("'", "\\'") + "'");
  Exec("GRANT ALL PRIVILEGES ON `" + Db + "`.* TO " + Account);
  Exec("CREATE TABLE `" + Db + "`.t (id INT PRIMARY KEY, s TEXT) ENGINE=InnoDB");
  Exec("INSERT INTO `" + Db + "`.t VALUES (1, 'x'), (2, 'ÿ')");
  const QString sum = Client("CHECKSUM TABLE `" + Db + "`.t");
  TMyDumpDatabaseService dump;
  dump.SetClientPath(Dump);
  dump.FFilePath = Dir.filePath("t.sql");
  dump.AddDatabaseName(Db, "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `" + Db + "`;");
  dump.AddTableName(Db, "t");
  Run(dump, user, password);
  ASSERT_TRUE(dump.Success()) << Log().toStdString();
  EXPECT_FALSE(Log().contains(password));
  // Just the table goes, so the restore meets an existing database; this is why the CREATE
  // DATABASE text above carries IF NOT EXISTS.
  Exec("DROP TABLE `" + Db + "`.t");
  Restore({dump.FFilePath}, user, password);
  EXPECT_EQ(Client("CHECKSUM TABLE `" + Db + "`.t"), sum);
  // A wrong password: the client's refusal is an error of the run.
  TMyDumpDatabaseService wrong;
  wrong.SetClientPath(Dump);
  wrong.FFilePath = Dir.filePath("w.sql");
  wrong.AddDatabaseName(Db, QString());
  wrong.AddTableName(Db, "t");
  Run(wrong, user, password + "x");
  EXPECT_FALSE(wrong.Success());
  // 1045 is the server's code for access denied; finding it shows that the run failed over the
  // password and not for some other reason.
  EXPECT_TRUE(Log().contains("1045")) << Log().toStdString();
}

TEST_F(DumpRestoreLive, AScriptThatPrintsManyRowsRestoresCompletely) {
  // 200,000 rows printed by the script itself: a client whose output
  // nobody read would stop on a full pipe.
  QFile script(Dir.filePath("chatty.sql"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The rows come to more than 20 MB, far beyond what a pipe holds. The INSERT stands after the
  // SELECT, so the 42 is there only if the client got through all the output. seq_1_to_200000 is a
  // virtual table of MariaDB's sequence engine and needs no data.
  script.write(("USE `" + Db +
                "`;\nCREATE TABLE c (n INT);\n"
                "SELECT seq, REPEAT('x', 100) FROM seq_1_to_200000;\n"
                "INSERT INTO c VALUES (42);\n")
                   .toUtf8());
  script.close();
  Restore({script.fileName()}, Sandbox.User, Sandbox.Password);
  EXPECT_EQ(Client("SELECT n FROM `" + Db + "`.c"), "42");
}

// A file of random bytes fails with the client's error, shown as a short
// printable excerpt instead of the bytes it quotes.
TEST_F(DumpRestoreLive, ARestoreOfRandomBytesReportsAShortPrintableError) {
  QFile file(Dir.filePath("random.sql"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  QRandomGenerator random(122);
  QByteArray bytes(200000, Qt::Uninitialized);
  for (char &b : bytes)
    b = char(random.bounded(256));
  file.write(bytes);
  file.close();
  TMyRestoreDatabaseDumpService restore;
  restore.SetClientPath(Mysql);
  restore.FCharset = "utf8mb4";
  restore.AddFile(file.fileName());
  Run(restore, Sandbox.User, Sandbox.Password);
  EXPECT_FALSE(restore.Success());
  QStringList errors;
  for (const TMsg &m : Messages)
    if (m.Status == smsError)
      errors << m.Text;
  ASSERT_FALSE(errors.isEmpty()) << Log().toStdString();
  EXPECT_TRUE(errors.first().startsWith("ERROR")) << errors.first().toStdString();
  for (const QString &line : errors) {
    EXPECT_LE(line.size(), 203) << line.toStdString();
    // A character beyond U+FFFF is two surrogates in a QString, neither printable by itself, so
    // they are let through. The replacement character counts as printable but is what decoding
    // leaves for invalid bytes, so it is refused by name.
    for (const QChar c : line)
      EXPECT_TRUE(c == u'\t' || c.isSurrogate() ||
                  (c.isPrint() && c != QChar::ReplacementCharacter))
          << "U+" << QString::number(c.unicode(), 16).toStdString();
  }
}

} // namespace
