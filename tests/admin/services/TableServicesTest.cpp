// The table maintenance services on the sandbox: the statements they send
// (read from the session's monitor), the messages and result rows, and the
// refusals; the mariadb client checks that the tables keep their rows.

#include "admin/services/DBAMySQLServices.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMeta.h"
#include "tests/support/TestServer.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

// What the session's monitor receives: the statements, without the ones
// the model reads on its own (status, names).
struct TStatementRecorder {
  TZMonitor Monitor;
  // Guards Texts while a service runs: the monitor's callback adds under it, and the stop test's
  // OnCanStop reads under it. The tests read Texts without it after Execute() has returned.
  QMutex Lock;
  QStringList Texts;
  explicit TStatementRecorder(TZTransact *transact) {
    Monitor.OnMonitorEvent = [this](const QString &sql, const QString &, const QString &,
                                    bool started, double, int, int) {
      // Taking the start events alone records a statement once, and also records one that the
      // server then refuses.
      if (!started)
        return;
      QMutexLocker locker(&Lock);
      // The session sends a statement without its closing semicolon.
      QString s = sql.trimmed();
      // Gives every text the same ending, so the expected lists can be written as full statements.
      if (!s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');
      // The blank after each word makes it match as a whole word. A statement that starts with any
      // other word is dropped silently, so a service that sends a new kind needs its word here
      // before a test can see it.
      static const QStringList ours = {"CHECK ",    "ANALYZE ", "REPAIR ",  "OPTIMIZE ",
                                       "TRUNCATE ", "BACKUP ",  "RESTORE ", "ALTER ",
                                       "LOCK ",     "UNLOCK ",  "FLUSH "};
      for (const QString &word : ours)
        if (s.startsWith(word, Qt::CaseInsensitive)) {
          Texts << s;
          break;
        }
    };
    Monitor.SetTransaction(transact);
  }
  // The transaction belongs to Db and lives on, so it must let go of the monitor before the
  // monitor is destroyed.
  ~TStatementRecorder() { Monitor.SetTransaction(nullptr); }
};

// Answers yes to BACKUP and RESTORE TABLE: a server of 5.1 as far as the
// service can tell.
class TOldServerFeatures : public TMySQLSupportedFeatures {
public:
  TOldServerFeatures() : TMySQLSupportedFeatures(50150) {}
};

struct TMessage {
  QString Text;
  TServiceMessageStatus Status;
};

// Each test has a scratch database with tables of four engines, of which InnoDB is the
// transactional one. The services work through the session of Db, the same one the recorder
// listens to, so Recorder->Texts shows what a run really sent.
class TableServices : public ::testing::Test {
protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, why)) << why.toStdString();
    Scratch = std::make_unique<ScratchDatabase>(Sandbox);
    // parent comes before child because of the foreign key. That key also makes the server refuse
    // to truncate parent, which the test of refusals uses.
    for (const char *sql :
         {"CREATE TABLE i1 (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB",
          "CREATE TABLE i2 (id INT PRIMARY KEY) ENGINE=InnoDB",
          "CREATE TABLE m (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM",
          "CREATE TABLE a (id INT PRIMARY KEY) ENGINE=Aria",
          "CREATE TABLE mem (id INT PRIMARY KEY) ENGINE=MEMORY",
          "CREATE TABLE parent (id INT PRIMARY KEY) ENGINE=InnoDB",
          "CREATE TABLE child (id INT PRIMARY KEY, p INT, FOREIGN KEY (p) REFERENCES parent (id)) "
          "ENGINE=InnoDB",
          "INSERT INTO i1 VALUES (1, 'one'), (2, 'two')", "INSERT INTO m VALUES (1, 'x'), (2, 'y')",
          "INSERT INTO parent VALUES (1)", "INSERT INTO child VALUES (1, 1)"})
      ASSERT_EQ(Scratch->Exec(QString::fromUtf8(sql)), QString()) << sql;
    Db = std::make_unique<TMyDatabase>();
    Db->SetName(Scratch->Name());
    Db->SetHost(Sandbox.Host);
    Db->SetPort(QString::number(Sandbox.Port));
    Db->SetLogin(Sandbox.User);
    Db->SetPassword(Sandbox.Password);
    Db->SetLoginPrompt(false);
    ASSERT_TRUE(Db->Connect());
    Recorder = std::make_unique<TStatementRecorder>(Db->Transaction());
  }
  void TearDown() override {
    // The order is fixed: the recorder detaches from Db's transaction, then Db disconnects and
    // goes, then the scratch database. Db may be null here if SetUp() stopped early.
    Recorder.reset();
    if (Db && Db->Active())
      Db->Disconnect();
    Db.reset();
    Scratch.reset();
  }

  // Runs the service on the test's database; its messages are kept.
  void Run(TMyTableService &service, const QStringList &tables) {
    service.SetTableList(tables);
    service.OnServiceMessage = [this](TCoreService *, const QString &text,
                                      TServiceMessageStatus status) {
      Messages.append({text, status});
    };
    service.SetManagerDatabase(Db.get());
    // Emptied just before Execute(), so statements sent while the service was being set up do not
    // count. Messages is not emptied here; a test with several runs does that itself between them.
    Recorder->Texts.clear();
    service.Execute();
  }
  QStringList MessageTexts() const {
    QStringList texts;
    for (const TMessage &m : Messages)
      texts << m.Text;
    return texts;
  }
  // Counts the messages with one of three statuses, each comparison adding 0 or 1; other statuses
  // are passed over. The result is compared with the service's MessageCount().
  int Advancing() const {
    int n = 0;
    for (const TMessage &m : Messages)
      n += m.Status == smsSuccess || m.Status == smsInfo || m.Status == smsError;
    return n;
  }
  MySqlServer Sandbox;
  std::unique_ptr<ScratchDatabase> Scratch;
  std::unique_ptr<TMyDatabase> Db;
  std::unique_ptr<TStatementRecorder> Recorder;
  QList<TMessage> Messages;
};

TEST_F(TableServices, EachOperationSendsItsStatementsAndLocksOnlyNonTransactionalTables) {
  struct TCase {
    const char *Name;
    // A function and not an object, since each case needs a fresh service of its own class with
    // its options set.
    std::function<std::unique_ptr<TMyTableService>()> Make;
    QStringList Tables;
    QStringList Statements;
  };
  // The InnoDB tables are handled first and without a lock, the others after them between LOCK and
  // UNLOCK. So the list m, i1 gives CHECK for i1 first, although m was named first. Where a
  // service flushes, it does so before and after its statement, inside the lock.
  const QList<TCase> cases = {
      {"check with options",
       [] {
         auto s = std::make_unique<TMyCheckService>();
         // The flags are given as one set; the order of the words in the statement is the
         // service's own.
         s->SetOptions(mycoQuick | mycoChanged);
         return s;
       },
       {"m", "a"},
       {"LOCK TABLES `m` WRITE, `a` WRITE;", "CHECK TABLE `m`, `a` QUICK CHANGED;",
        "UNLOCK TABLES;"}},
      {"check of both kinds: the locked tables apart",
       [] { return std::make_unique<TMyCheckService>(); },
       {"m", "i1"},
       {"CHECK TABLE `i1`;", "LOCK TABLES `m` WRITE;", "CHECK TABLE `m`;", "UNLOCK TABLES;"}},
      {"check of InnoDB tables only",
       [] { return std::make_unique<TMyCheckService>(); },
       {"i1", "i2"},
       {"CHECK TABLE `i1`, `i2`;"}},
      {"analyze",
       [] { return std::make_unique<TMyAnalyzeService>(); },
       {"a", "mem"},
       {"LOCK TABLES `a` WRITE, `mem` WRITE;", "ANALYZE TABLE `a`, `mem`;", "UNLOCK TABLES;"}},
      {"repair with every option",
       [] {
         auto s = std::make_unique<TMyRepairService>();
         s->SetQuick(true);
         s->SetExtended(true);
         s->SetUseFrm(true);
         return s;
       },
       {"m"},
       {"LOCK TABLES `m` WRITE;", "FLUSH TABLES;", "REPAIR TABLE `m` QUICK EXTENDED USE_FRM;",
        "FLUSH TABLES;", "UNLOCK TABLES;"}},
      {"optimize of InnoDB and MyISAM",
       [] { return std::make_unique<TMyOptimizeService>(); },
       {"i1", "m"},
       {"FLUSH TABLES;", "OPTIMIZE TABLE `i1`;", "FLUSH TABLES;", "LOCK TABLES `m` WRITE;",
        "FLUSH TABLES;", "OPTIMIZE TABLE `m`;", "FLUSH TABLES;", "UNLOCK TABLES;"}},
      {"engine change",
       [] {
         auto s = std::make_unique<TMySetTableEngineService>();
         // The table is MEMORY already, so the case leaves it as it was. ALTER goes out without a
         // lock, although the engine is not transactional.
         s->SetTableEngine(TMyTableType::myttMemory);
         return s;
       },
       {"mem"},
       {"ALTER TABLE `mem` ENGINE=MEMORY;"}},
  };
  for (const TCase &c : cases) {
    // Adds the case's name to every failure inside the loop, as the line number is the same for
    // all cases.
    SCOPED_TRACE(c.Name);
    Messages.clear();
    std::unique_ptr<TMyTableService> service = c.Make();
    Run(*service, c.Tables);
    EXPECT_EQ(Recorder->Texts, c.Statements);
    EXPECT_TRUE(service->Success()) << MessageTexts().join(" | ").toStdString();
  }
  // The rows of both optimized tables are kept, and the tables their rows.
  TMyOptimizeService optimize;
  // The server can answer OPTIMIZE of an InnoDB table with a note besides the status, so the test
  // looks for the names and does not count the rows. Cutting at the dot leaves i1 of a name like
  // db.i1.
  Run(optimize, {"i1", "m"});
  QStringList tables;
  for (const TMyResultRow &row : optimize.ResultRows())
    tables << row.Table().section(QLatin1Char('.'), 1);
  EXPECT_TRUE(tables.contains("i1") && tables.contains("m")) << tables.join(",").toStdString();
  TMyRows rows =
      Db->ReadRows(QStringLiteral("SELECT (SELECT COUNT(*) FROM i1), (SELECT COUNT(*) FROM m)"));
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.Rows.at(0), (QStringList{"2", "2"}));
}

// A stop asked for while a run works on its first table or statement ends
// it there: nothing more reaches the server (a truncate empties no further
// table), and the run fails saying so.
TEST_F(TableServices, AStopEndsTheRunBeforeItsNextTableOrStatement) {
  struct TCase {
    const char *Name;
    std::function<std::unique_ptr<TMyTableService>()> Make;
    QStringList Statements;
  };
  // With i1 and m in the list, each service begins with i1. For optimize the flush that closes the
  // work on i1 still goes out after the stop, but neither the lock nor any statement for m.
  const QList<TCase> cases = {
      {"truncate", [] { return std::make_unique<TMyTruncateService>(); }, {"TRUNCATE TABLE `i1`;"}},
      {"engine change",
       [] {
         auto s = std::make_unique<TMySetTableEngineService>();
         s->SetTableEngine(TMyTableType::myttInnoDB);
         return s;
       },
       {"ALTER TABLE `i1` ENGINE=InnoDB;"}},
      {"check of both kinds",
       [] { return std::make_unique<TMyCheckService>(); },
       {"CHECK TABLE `i1`;"}},
      {"optimize of both kinds",
       [] { return std::make_unique<TMyOptimizeService>(); },
       {"FLUSH TABLES;", "OPTIMIZE TABLE `i1`;", "FLUSH TABLES;"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.clear();
    std::unique_ptr<TMyTableService> service = c.Make();
    // The user's stop arrives once the first statement has gone out.
    service->OnCanStop = [this](TCoreService *, bool &stop) {
      QMutexLocker locker(&Recorder->Lock);
      stop = !Recorder->Texts.isEmpty();
    };
    Run(*service, {"i1", "m"});
    EXPECT_EQ(Recorder->Texts, c.Statements);
    EXPECT_FALSE(service->Success());
    EXPECT_TRUE(MessageTexts().contains("Failed: Terminated by user"))
        << MessageTexts().join(" | ").toStdString();
  }
  // The truncate case emptied i1; both rows of m show that no case got as far as the second table.
  TMyRows rows = Db->ReadRows(QStringLiteral("SELECT COUNT(*) FROM m"));
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.Rows.at(0).at(0), "2");
}

TEST_F(TableServices, CheckGivesTheServersRowsAndCountsItsMessages) {
  TMyCheckService check;
  // m is named first, but the service checks i1 first because it needs no lock. This is why the
  // server is asked below for i1, m in that order: the rows are compared by position.
  Run(check, {"m", "i1"});
  ASSERT_TRUE(check.Success());
  // The server's own verdict, one row per table.
  TMyRows server = Db->ReadRows(QStringLiteral("CHECK TABLE `i1`, `m`"));
  ASSERT_EQ(check.ResultRowCount(), server.Count());
  // The columns of CHECK TABLE are the table, the operation, the message type and the text, in
  // this order.
  for (int i = 0; i < server.Count(); ++i) {
    EXPECT_EQ(check.GetResultRows(i).Table(), server.Rows.at(i).at(0));
    EXPECT_EQ(check.GetResultRows(i).Op(), server.Rows.at(i).at(1));
    EXPECT_EQ(check.GetResultRows(i).MsgType(), server.Rows.at(i).at(2));
    EXPECT_EQ(check.GetResultRows(i).MsgText(), server.Rows.at(i).at(3));
  }
  // Every row is the server's verdict on its own table, none a lock error.
  for (const TMyResultRow &row : check.ResultRows())
    EXPECT_NE(row.MsgType(), "Error") << row.MsgText().toStdString();
  // A run of locked tables reports every message it announced; without a
  // lock, four fewer.
  Messages.clear();
  TMyCheckService locked;
  Run(locked, {"m", "a"});
  EXPECT_EQ(Advancing(), locked.MessageCount());
  // Needed before each count, since Advancing() goes over all messages kept so far.
  Messages.clear();
  TMyCheckService safe;
  Run(safe, {"i1", "i2"});
  EXPECT_EQ(Advancing(), safe.MessageCount() - 4);
}

TEST_F(TableServices, RefusalsAndFailuresAreReportedAsSuch) {
  // Truncate goes on after a refused table.
  TMyTruncateService truncate;
  // The server refuses parent because child refers to it. The run still goes on to m, which gives
  // Status, Error, Status, but a single refusal is enough to make the whole run a failure.
  Run(truncate, {"i1", "parent", "m"});
  EXPECT_EQ(Recorder->Texts, (QStringList{"TRUNCATE TABLE `i1`;", "TRUNCATE TABLE `parent`;",
                                          "TRUNCATE TABLE `m`;"}));
  QStringList types;
  for (const TMyResultRow &row : truncate.ResultRows())
    types << row.MsgType();
  EXPECT_EQ(types, (QStringList{"Status", "Error", "Status"}));
  EXPECT_FALSE(truncate.Success());

  // An empty list: the start and end messages only, a success.
  Messages.clear();
  TMyAnalyzeService empty;
  // With no tables there is nothing to send, and the exact list of messages shows that no step is
  // reported between start and end.
  Run(empty, {});
  EXPECT_EQ(MessageTexts(), (QStringList{"Analyzing started", "Analyzing finished"}));
  EXPECT_TRUE(empty.Success());
  EXPECT_TRUE(Recorder->Texts.isEmpty());

  // BACKUP TABLE left the servers long ago: refused before any statement.
  Messages.clear();
  TMyBackupService backup;
  backup.SetPath(QStringLiteral("D:\\bk"));
  // Unlike in the next test no features are handed in, and the run is refused. The check of Texts
  // shows that not even a LOCK or FLUSH went out before the refusal.
  Run(backup, {"m"});
  EXPECT_FALSE(backup.Success());
  EXPECT_TRUE(MessageTexts().contains("Failed: This service is not supported by MySQL server."))
      << MessageTexts().join(" | ").toStdString();
  EXPECT_TRUE(Recorder->Texts.isEmpty()) << Recorder->Texts.join(" | ").toStdString();

  // No database name: the service does not run.
  Messages.clear();
  // Run() is not used, because it would supply the database that this case leaves out. The failure
  // is the one message; not even a start is reported.
  TMyCheckService unnamed;
  unnamed.OnServiceMessage = [this](TCoreService *, const QString &text,
                                    TServiceMessageStatus status) {
    Messages.append({text, status});
  };
  unnamed.Execute();
  EXPECT_EQ(MessageTexts(), QStringList{"Failed: Could not prepare the service!"});
  EXPECT_FALSE(unnamed.Success());
}

TEST_F(TableServices, BackupAndRestoreStatementsForServersThatHaveThem) {
  auto features = std::make_shared<TOldServerFeatures>();
  TMyBackupService backup;
  backup.SetSupportedFeatures(features);
  // Backslashes of the path become slashes in the statement, D:\bk giving D:/bk, as a backslash in
  // a MySQL string literal would begin an escape.
  backup.SetPath(QStringLiteral("D:\\bk"));
  Run(backup, {"i1"});
  // Mid(0, 2) compares the flush and the backup alone, leaving open what follows the failure. The
  // size is checked first, so that a run which sent too little shows up as such.
  ASSERT_GE(Recorder->Texts.size(), 2);
  EXPECT_EQ(Recorder->Texts.mid(0, 2),
            (QStringList{"FLUSH TABLES;", "BACKUP TABLE `i1` TO 'D:/bk';"}));
  // This server does not know the statement: the run fails with its message.
  EXPECT_FALSE(backup.Success());
  // The wording after the prefix is the server's own, so the test holds on to the status and the
  // prefix.
  bool serverMessage = false;
  for (const TMessage &m : Messages)
    serverMessage |= m.Status == smsError && m.Text.startsWith("Failed: ");
  EXPECT_TRUE(serverMessage);

  // A MyISAM table is locked around the backup, and unlocked also after the failure.
  TMyBackupService locked;
  locked.SetSupportedFeatures(features);
  // A quote in the path is doubled, it's giving it''s. After the failed BACKUP the closing flush
  // is missing but UNLOCK is still sent; without it the session would keep its lock on m and be
  // barred from other tables.
  locked.SetPath(QStringLiteral("/tmp/it's"));
  Run(locked, {"m"});
  EXPECT_EQ(Recorder->Texts, (QStringList{"LOCK TABLES `m` WRITE;", "FLUSH TABLES;",
                                          "BACKUP TABLE `m` TO '/tmp/it''s';", "UNLOCK TABLES;"}));

  TMyRestoreService restore;
  restore.SetSupportedFeatures(features);
  restore.SetPath(QStringLiteral("C:\\backup\\db1"));
  // Both tables go into one statement, with no lock and no flush, although m is a MyISAM table.
  Run(restore, {"i1", "m"});
  EXPECT_EQ(Recorder->Texts, QStringList{"RESTORE TABLE `i1`, `m` FROM 'C:/backup/db1';"});
}

TEST(TableServiceTexts, OptionWordsAndQuotedLists) {
  // The flags are given in another order than the words come out: the text always follows the
  // order QUICK, EXTENDED, CHANGED.
  EXPECT_EQ(CheckOptionsToStr(mycoChanged | mycoQuick | mycoExtend), "QUICK EXTENDED CHANGED");
  EXPECT_EQ(CheckOptionsToStr(0), "");
  // An empty name is skipped without leaving a stray comma, and a backtick inside a name is
  // doubled, b`c giving `b``c`.
  EXPECT_EQ(GetQuotedTableList({"a", "", "b`c"}, 101106), "`a`, `b``c`");
  TMyRepairService repair;
  repair.SetQuick(true);
  repair.SetExtended(true);
  repair.SetUseFrm(true);
  // USE_FRM is written from version number 40002 on, so 40001 leaves it out even though it is set.
  // The text starts with a blank, ready to follow the table list, while no options give an empty
  // text without one.
  EXPECT_EQ(repair.RepairOptionsToStr(40001), " QUICK EXTENDED");
  EXPECT_EQ(repair.RepairOptionsToStr(40002), " QUICK EXTENDED USE_FRM");
  EXPECT_EQ(TMyRepairService().RepairOptionsToStr(50000), "");
}

} // namespace
