// The dump and restore through the client programs: the runs a dump makes,
// its headers, the runner with fake clients (scripts written here), the
// option file that carries the password, and dumps restored by the real
// mariadb-dump and mariadb against the sandbox, checked with the client.

#include "admin/services/DBAMySQLServices.h"
#include "admin/services/SubprocessWrapper.h"

#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using tessaly::test::MySqlServer;

// Joining with single blanks lets a case look for an option with one substring search. The search
// ignores the borders between arguments, so an option that is the beginning of a longer one would
// match that one too.
QString Args(const TMyDumpDatabaseService::TStep &step) {
  return step.Arguments.join(QLatin1Char(' '));
}

// Compares only the end of the list, so the options a dump puts before the names can change
// without touching the cases. The size check keeps the start index for mid() from going negative
// when the list is shorter than the tail.
bool EndsWith(const QStringList &list, const QStringList &tail) {
  return list.size() >= tail.size() && list.mid(list.size() - tail.size()) == tail;
}

// Gives shop two tables and the second database one, and the step counts in the cases are derived
// from these numbers. Both output paths are set, and FSingleFile decides which of them the steps
// use.
void TwoDatabases(TMyDumpDatabaseService &s) {
  s.SetConnect({"127.0.0.1", "3306", "u", "secret"});
  s.SetClientPath("/usr/bin/mariadb-dump");
  s.AddDatabaseName("shop", "CREATE DATABASE `shop`;");
  // The name is passed raw, with its blank and single backtick, while the CREATE statement carries
  // it quoted with the backtick doubled. The cases expect the raw form in arguments and file
  // names, and the doubled form only in SQL.
  s.AddDatabaseName("my db`x", "CREATE DATABASE `my db``x`;");
  s.AddTableName("shop", "orders");
  s.AddTableName("shop", "items");
  s.AddTableName("my db`x", "t 1");
  s.FFilePath = "/out/dump.sql";
  s.FFolderPath = "/out/folder";
}

// Each block builds its own service, so a flag set for one mode can't reach the next. The paths
// under /out are compared as text and need not exist.
TEST(DumpSteps, EachModeMakesItsRuns) {
  {
    SCOPED_TRACE("all databases to one file");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    // The databases and tables added before stay in place, yet one run is expected, so this flag
    // outranks the chosen names.
    s.FDumpAllDatabases = true;
    const auto steps = s.Steps();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_TRUE(steps[0].Arguments.endsWith("--all-databases"));
    // With --all-databases or --databases the client writes CREATE DATABASE and USE itself, so a
    // header from the service would repeat them. A run that names one database and its tables
    // writes neither, which is why the chosen tables below need the header.
    EXPECT_FALSE(steps[0].Header);
    EXPECT_EQ(steps[0].OutFile, "/out/dump.sql");
  }
  {
    SCOPED_TRACE("all objects of two databases");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    s.FDumpAllTablesViews = true;
    const auto steps = s.Steps();
    ASSERT_EQ(steps.size(), 1);
    // The bare -- ends the options, so a database name that begins with a dash can't be read as
    // one. Each name is an argument of its own, so the blank and the backtick need no quoting.
    EXPECT_TRUE(
        EndsWith(steps[0].Arguments, QStringList({"--databases", "--", "shop", "my db`x"})));
    EXPECT_FALSE(steps[0].Header);
  }
  {
    SCOPED_TRACE("chosen tables of two databases");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    const auto steps = s.Steps();
    // Without --databases the client takes one database followed by its tables, so two databases
    // need two runs: shop with orders and items, then the other with t 1.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_TRUE(EndsWith(steps[0].Arguments, QStringList({"--", "shop", "orders", "items"})));
    EXPECT_TRUE(EndsWith(steps[1].Arguments, QStringList({"--", "my db`x", "t 1"})));
    EXPECT_TRUE(steps[0].Header && steps[1].Header);
    // Both runs write to the same file. The first starts it anew, and the second has to append, or
    // it would overwrite the dump of shop.
    EXPECT_FALSE(steps[0].Append);
    EXPECT_TRUE(steps[1].Append);
  }
  {
    SCOPED_TRACE("a folder: a file per table, then the routines");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    s.FSingleFile = false;
    s.FDumpEvents = true;
    const auto steps = s.Steps();
    // Three tables give three files and two databases add one routines file each: 3 + 2 = 5. The
    // table runs come first, so index 2 is the last table and index 3 the routines of shop.
    ASSERT_EQ(steps.size(), 5);
    EXPECT_EQ(steps[0].OutFile, "/out/folder/shop_orders.sql");
    EXPECT_EQ(steps[2].OutFile, "/out/folder/my db`x_t 1.sql");
    EXPECT_EQ(steps[3].OutFile, "/out/folder/shop_routines.sql");
    // These three switches keep triggers, table definitions and rows out of the routines file, so
    // it doesn't repeat what belongs to the files of the tables.
    EXPECT_TRUE(steps[3].Arguments.contains("--skip-triggers"));
    EXPECT_TRUE(steps[3].Arguments.contains("--no-create-info"));
    EXPECT_TRUE(steps[3].Arguments.contains("--no-data"));
    EXPECT_TRUE(steps[3].Arguments.contains("--events"));
    // Events belong to a database and not to a table. If the table runs asked for them too, each
    // table file would repeat the events of its whole database.
    EXPECT_FALSE(steps[0].Arguments.contains("--events"));
  }
  {
    SCOPED_TRACE("XML");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    s.FSingleFile = false;
    s.FXmlFormat = true;
    const auto steps = s.Steps();
    // The three table files remain and the routines runs fall away. The header is left out as
    // well, since SQL text in front would make the file invalid as XML.
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].OutFile, "/out/folder/shop_orders.xml");
    EXPECT_TRUE(steps[0].Arguments.contains("--xml"));
    EXPECT_FALSE(steps[0].Header);
  }
  {
    SCOPED_TRACE("structure only");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    s.FDumpData = false;
    const QString args = Args(s.Steps().at(0));
    EXPECT_TRUE(args.contains("--no-data"));
    // The option only changes how binary values of rows are written, so it has no use in a dump
    // without rows.
    EXPECT_FALSE(args.contains("--hex-blob"));
  }
  {
    SCOPED_TRACE("data only");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    s.FDumpSchema = false;
    const QString args = Args(s.Steps().at(0));
    // A restore of data alone needs its tables in place already. A DROP TABLE without the matching
    // CREATE would remove the very table the rows are meant for, so the drop has to be switched
    // off together with the creation.
    for (const char *o :
         {"--skip-triggers", "--no-create-db", "--no-create-info", "--skip-add-drop-table"})
      EXPECT_TRUE(args.contains(o)) << o;
    EXPECT_FALSE(args.contains("--create-options"));
  }
  {
    SCOPED_TRACE("tablespaces only for MySQL before 5.0");
    TMyDumpDatabaseService s;
    TwoDatabases(s);
    s.SetServerType(TMyServerType::mystMariaDB);
    // Versions are major * 10000 + minor * 100 + patch: 101106 is 10.11.6, 40122 is 4.1.22 and
    // 80030 is 8.0.30. The same service is asked three times, so Steps() has to follow the current
    // type and version and not an earlier answer.
    s.SetServerVerAsInt(101106);
    EXPECT_FALSE(Args(s.Steps().at(0)).contains("--no-tablespaces"));
    s.SetServerType(TMyServerType::mystMySQL);
    s.SetServerVerAsInt(40122);
    EXPECT_TRUE(Args(s.Steps().at(0)).contains("--no-tablespaces"));
    s.SetServerVerAsInt(80030);
    EXPECT_FALSE(Args(s.Steps().at(0)).contains("--no-tablespaces"));
  }
  {
    SCOPED_TRACE("server names stay inside the folder");
    TMyDumpDatabaseService s;
    s.FSingleFile = false;
    s.FFolderPath = "/out/folder";
    s.AddDatabaseName("..", "");
    s.AddTableName("..", "../../etc/x");
    const auto steps = s.Steps();
    ASSERT_EQ(steps.size(), 1);
    // Slashes turn into underscores, and so do both dots of a database named just "..", while dots
    // inside the longer table name stay. Traced: "__" for the database, "_" as separator,
    // ".._.._etc_x" for the table. Without slashes the remaining dots are plain characters of one
    // file name.
    EXPECT_EQ(steps[0].OutFile, "/out/folder/___.._.._etc_x.sql");
    EXPECT_EQ(QFileInfo(steps[0].OutFile).absolutePath(), "/out/folder");
  }
}

TEST(DumpSteps, TheHeaderCreatesAndSelectsTheDatabase) {
  TMyDumpDatabaseService s;
  TDumpDatabaseInfo info{"my db`x", "CREATE DATABASE `my db``x`;", {}, {}};
  EXPECT_EQ(s.DatabaseHeader(info, false),
            "--\r\n-- Current Database: `my db``x`\r\n--\r\n\r\n"
            "CREATE DATABASE `my db``x`;\r\n\r\nUSE `my db``x`;\r\n\r\n");
  // Two things change for the second call: this flag adds the DROP line, and the argument true
  // puts an empty line in front. The DROP sits in a version comment that MySQL servers from 4.0 on
  // execute, and IF EXISTS lets the restore run where the database isn't there yet.
  s.FAddDropDB = true;
  EXPECT_EQ(s.DatabaseHeader(info, true),
            "\r\n--\r\n-- Current Database: `my db``x`\r\n--\r\n\r\n"
            "/*!40000 DROP DATABASE IF EXISTS `my db``x` */;\r\n"
            "CREATE DATABASE `my db``x`;\r\n\r\nUSE `my db``x`;\r\n\r\n");
}

TEST(DumpSteps, OptionFileTextAndFileNames) {
  // The quote, the backslash, the line feed and the carriage return each come out as a backslash
  // pair; a raw line feed would end the option line in the middle of the password. The # stays as
  // it is, because inside double quotes it starts no comment.
  EXPECT_EQ(ClientOptionFileText("mysql", "a\"b\\c\nd\re #'"),
            "[mysql]\npassword=\"a\\\"b\\\\c\\nd\\re #'\"\n");
  EXPECT_EQ(ShownCommandLine("/usr/bin/mariadb-dump", {"--host=h", "my db"}),
            "mariadb-dump --host=h \"my db\"");
  // A name with two underscores is ambiguous, so the start of the file decides when it names a
  // database that fits. "Database: my_db" splits my_db_orders into my_db and orders; "Database:
  // other" doesn't fit, and the split falls back to the first underscore, giving my and db_orders.
  const struct {
    const char *Name, *Start, *Database, *Table;
  } cases[] = {{"shop_orders", "", "shop", "orders"},
               {"shop_routines", "", "shop", "routines"},
               {"my_db_orders", "-- Host: 127.0.0.1    Database: my_db\n", "my_db", "orders"},
               {"my_db_orders", "-- nothing here\n", "my", "db_orders"},
               {"my_db_orders", "-- Host: h    Database: other\n", "my", "db_orders"},
               // The header in UTF-8 and in latin1.
               {"dümp_db_orders", "-- Host: h    Database: dümp_db\n", "dümp_db", "orders"},
               {"dümp_db_orders", "-- Host: h    Database: d\xFCmp_db\n", "dümp_db", "orders"}};
  // The last row's Start holds the byte FC, which is ü in latin1 and can't occur in UTF-8, so it
  // matches the file name only when the header is read as latin1.
  for (const auto &c : cases) {
    QString db, table;
    ASSERT_TRUE(SplitDumpFileName(c.Name, c.Start, db, table)) << c.Name;
    EXPECT_EQ(db, c.Database) << c.Name << " " << c.Start;
    EXPECT_EQ(table, c.Table) << c.Name << " " << c.Start;
  }
  QString db, table;
  EXPECT_FALSE(SplitDumpFileName("nounderscore", "", db, table));
}

// --- the runner and the run of a step, with fake clients --------------------

class FakeClients : public ::testing::Test {
protected:
  // A program of the test: a shell script under the name given.
  QString Fake(const QString &name, const QString &body) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    // The text has to be written out, and the file no longer open for writing, before the system
    // can run it as a program.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }
  struct TMsg {
    QString Text;
    TServiceMessageStatus Status;
  };
  // A dump of one table run by the fake program; the stop comes when asked.
  void RunDump(const QString &program, const QString &password, int stopAfterMs = -1) {
    // A new service for each run keeps results of an earlier one out. It outlives this method
    // because the tests ask it afterwards for Success(), Interrupted() and TempConfigFileName().
    Service = std::make_unique<TMyDumpDatabaseService>();
    Service->SetClientPath(program);
    Service->SetConnect({"127.0.0.1", "1", "u", password});
    Service->AddDatabaseName("db", "CREATE DATABASE `db`;");
    Service->AddTableName("db", "t");
    Service->FFilePath = FDir.filePath("out.sql");
    Service->FDumpData = false; // every poll 100 ms
    Messages.clear();
    Service->OnServiceMessage = [this](TCoreService *, const QString &text,
                                       TServiceMessageStatus status) {
      Messages.append({text, status});
    };
    QElapsedTimer clock;
    clock.start();
    // The clock is copied into the handler after start(), so the copy counts from the same moment.
    // With -1 the answer stays false; with 300 the first question asked after 300 ms gets true.
    Service->OnCanStop = [stopAfterMs, clock](TCoreService *, bool &stop) {
      stop = stopAfterMs >= 0 && clock.elapsed() > stopAfterMs;
    };
    Service->Execute();
  }
  QStringList Of(TServiceMessageStatus status) const {
    QStringList texts;
    for (const TMsg &m : Messages)
      if (m.Status == status)
        texts << m.Text;
    return texts;
  }
  QStringList All() const {
    QStringList texts;
    for (const TMsg &m : Messages)
      texts << m.Text;
    return texts;
  }
  // Declared first and so destroyed last: the service goes before the folder that holds its
  // out.sql and the fake programs.
  QTemporaryDir FDir;
  std::unique_ptr<TMyDumpDatabaseService> Service;
  QList<TMsg> Messages;
};

TEST_F(FakeClients, LinesComeWholeAndTheLastOneAfterTheEnd) {
  TSubprocessWrapper runner(false, true, true);
  // The program writes half a line, says so, and writes the rest once let go.
  const QString wrote = FDir.filePath("wrote"), go = FDir.filePath("go");
  runner.SetProgram(Fake("pieces", QStringLiteral("printf 'first ' >&2; touch '%1'; "
                                                  "while [ ! -e '%2' ]; do sleep 0.01; done; "
                                                  "printf 'half\\nlast' >&2")
                                       .arg(wrote, go)));
  QStringList lines;
  EXPECT_TRUE(runner.GetOutput(nullptr, &lines)); // never started: nothing
  EXPECT_TRUE(lines.isEmpty());
  ASSERT_TRUE(runner.Start());
  QElapsedTimer clock;
  clock.start();
  // The limit of 30 seconds keeps a script that never ran from hanging the test; the assertion
  // after the loop then reports it.
  while (!QFile::exists(wrote) && clock.elapsed() < 30000)
    QThread::msleep(5);
  ASSERT_TRUE(QFile::exists(wrote));
  ASSERT_TRUE(runner.GetOutput(nullptr, &lines));
  // Only "first " without a line end has been written so far, so the runner has to hold it back
  // instead of handing out a piece of a line.
  EXPECT_TRUE(lines.isEmpty()) << lines.join("|").toStdString();
  EXPECT_TRUE(QFile(go).open(QIODevice::WriteOnly));
  QStringList all;
  while (runner.IsActive()) {
    // Each call must leave just the new lines in the list, since the loop adds them to all; lines
    // handed out twice would show in the final comparison.
    ASSERT_TRUE(runner.GetOutput(nullptr, &lines));
    all << lines;
    QThread::msleep(50);
  }
  // "last" has no line end and counts as a line only once the process has ended, so one more call
  // is needed after the loop.
  ASSERT_TRUE(runner.GetOutput(nullptr, &lines));
  all << lines;
  runner.Wait();
  EXPECT_EQ(all, (QStringList{"first half", "last"}));
  // Ending and waiting for a process that has already ended must report success and return at
  // once, not fail or hang.
  EXPECT_TRUE(runner.Terminate());
  runner.Wait();
}

TEST_F(FakeClients, ErrorLinesWarningsAndExitsDecideTheResult) {
  const QString dir = FDir.path();
  struct TCase {
    const char *Name;
    const char *Body;
    bool Success;
    const char *Error; // an error line expected, or none
  };
  // Success takes both an exit code of 0 and no error line. The "Got error" script exits with 0
  // and must fail through its text alone, while "exit 3" prints nothing and must fail through its
  // code. In the crash case $$ is the shell's own process id, so the script ends by a signal and
  // has no exit code to report.
  const TCase cases[] = {
      {"progress and warnings",
       "echo '-- Retrieving table structure' >&2; echo 'mariadb-dump: Warning: w' >&2", true,
       nullptr},
      {"an error line", "echo 'Got error: 1045' >&2; echo '-- more' >&2", false, "Got error: 1045"},
      {"a non-zero exit", "exit 3", false, "mariadb-dump ended with exit code 3."},
      {"a crash", "kill -9 $$", false, "mariadb-dump ended abnormally."},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    RunDump(Fake("mariadb-dump", c.Body), "");
    EXPECT_EQ(Service->Success(), c.Success) << All().join(" | ").toStdString();
    if (c.Error)
      EXPECT_TRUE(Of(smsError).contains(c.Error)) << Of(smsError).join(" | ").toStdString();
    else
      EXPECT_TRUE(Of(smsError).isEmpty()) << Of(smsError).join(" | ").toStdString();
    EXPECT_TRUE(Of(smsServerInfo).isEmpty() || QString(c.Name) == "progress and warnings");
  }
  // RunDump clears the messages first, so this looks at the last case alone, the crash.
  EXPECT_TRUE(Of(smsServerInfo).isEmpty());
  // The shown command line starts with the program's name, no folder, no password.
  RunDump(Fake("mariadb-dump", "true"), "pw-Secret-1");
  bool shown = false;
  for (const QString &text : All()) {
    // The password and the folder are looked for in each message of the run, not just in the
    // command line. out.sql lies in the same folder, so its full path may not be shown either.
    EXPECT_FALSE(text.contains("pw-Secret-1"));
    EXPECT_FALSE(text.contains(dir));
    shown |= text.startsWith("mariadb-dump --host=127.0.0.1 --port=1 --user=u");
  }
  EXPECT_TRUE(shown) << All().join(" | ").toStdString();
}

TEST_F(FakeClients, ThePasswordTravelsInAPrivateFileThatIsGoneAfterwards) {
  // The fake client copies its first argument and the file it names.
  const QString seen = FDir.filePath("seen.txt");
  // The shell strips the option name from $1; if nothing was stripped, f equals $1 and just the
  // argument is recorded. Otherwise seen.txt gets the argument, the mode of the file, the mode of
  // its folder and then the content. This has to happen while the client runs, because the file is
  // gone afterwards. The MySQL clients accept this option only as the first argument.
  const QString client =
      Fake("mariadb-dump",
           QStringLiteral("echo \"$1\" > '%1'; f=\"${1#--defaults-extra-file=}\"; "
                          "if [ \"$f\" != \"$1\" ]; then stat -c %a \"$f\" >> '%1'; stat -c %a "
                          "\"$(dirname \"$f\")\" >> '%1'; cat \"$f\" >> '%1'; fi")
               .arg(seen));
  RunDump(client, "p#\"' \\ äß€");
  ASSERT_TRUE(Service->Success()) << All().join(" | ").toStdString();
  QFile f(seen);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  ASSERT_GE(lines.size(), 5);
  EXPECT_TRUE(lines[0].startsWith("--defaults-extra-file=/"));
  // 600 and 700 mean that only the owner can read the file and enter the folder around it.
  EXPECT_EQ(lines[1], "600");
  EXPECT_EQ(lines[2], "700");
  // The group is mysqldump although the program is called mariadb-dump, since the dump clients of
  // both MySQL and MariaDB read this group.
  EXPECT_EQ(lines[3], "[mysqldump]");
  EXPECT_EQ(lines[4], "password=\"p#\\\"' \\\\ äß€\"");
  const QString optionFile = lines[0].mid(QString("--defaults-extra-file=").size());
  EXPECT_FALSE(QFileInfo::exists(optionFile));
  // No password, no file.
  f.close();
  RunDump(client, "");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QString::fromUtf8(f.readAll()).contains("defaults-extra-file"));
  f.close();
  // Gone also after a failed start, a stop and a crash.
  RunDump(FDir.filePath("no-such-client"), "pw");
  // Here the start itself fails, so no client ever ran, and the service still has to give up the
  // option file and its name.
  EXPECT_FALSE(Service->Success());
  EXPECT_EQ(Service->TempConfigFileName(), QString());
  for (const char *end : {"kill -9 $$", "sleep 30"}) {
    SCOPED_TRACE(end);
    // Without this, a script that never got to write would leave the path of the previous run to
    // be checked.
    QFile::remove(seen);
    // The path is written before the script kills itself or falls asleep, so it is on record
    // however the run ends. Only the sleeping script needs a stop, asked for after 300 ms.
    RunDump(Fake("mariadb-dump", QStringLiteral("echo \"${1#--defaults-extra-file=}\" > '%1'; %2")
                                     .arg(seen, QString::fromUtf8(end))),
            "pw", QString(end).startsWith("sleep") ? 300 : -1);
    EXPECT_FALSE(Service->Success());
    QFile again(seen);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const QString used = QString::fromUtf8(again.readAll()).trimmed();
    EXPECT_TRUE(used.startsWith("/")) << used.toStdString();
    EXPECT_FALSE(QFileInfo::exists(used));
    EXPECT_EQ(Service->TempConfigFileName(), QString());
  }
}

TEST_F(FakeClients, AStopEndsASilentClient) {
  QElapsedTimer clock;
  clock.start();
  RunDump(Fake("mariadb-dump", "sleep 30"), "pw", 300);
  // The script prints nothing for 30 seconds, so an end within 10 shows that the stop is noticed
  // without output from the client and that the client is ended, not waited for.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(All().contains("Terminated by user")) << All().join(" | ").toStdString();
  EXPECT_TRUE(Service->Interrupted());
  EXPECT_FALSE(Service->Success());
  EXPECT_EQ(Service->TempConfigFileName(), QString());
  // A stopped dump can leave a partial out.sql, so an error line has to say so, or the file could
  // pass for a whole dump.
  bool incomplete = false;
  for (const QString &e : Of(smsError))
    incomplete |= e.contains("incomplete");
  EXPECT_TRUE(incomplete);
}

} // namespace
