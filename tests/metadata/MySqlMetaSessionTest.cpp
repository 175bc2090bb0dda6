/*
 * Checks how a metadata connection splits and runs batches, and what it does when the server drops
 * its session. The offline tests compare SplitMyBatch and MySessionStatementEffects with tables of
 * expected results. The server tests mostly use two connections: one does the work while the other
 * kills it or looks at the tables from outside. A lost session may be reopened silently as long as
 * it held nothing that a new one would lack; otherwise the next statement must raise. Thread ids
 * and ReconnectCount() show which of the two happened.
 */
#include "metadata/MySqlMetaSession.h"

#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "metadata/MySQLMeta.h"
#include "tests/metadata/MySQLMetaObjectsSupport.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using mysqlmeta_test::S;
using tessaly::test::ExecOnSandbox;
using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// ---------------------------------------------------------------------------
// Offline: splitting and statement kinds

struct SplitCase {
  // The expected list holds the statements as they are sent, without terminators and DELIMITER
  // lines.
  const char *name;
  const char *script;
  QStringList expected;
};

TEST(MySqlBatchSplit, SplitsAtTerminatorsOutsideQuotesCommentsAndBodies) {
  const SplitCase cases[] = {
      {"multi-line statements stay whole",
       "CREATE TABLE t (\n  a INT,\n  b INT\n);\nINSERT INTO t VALUES (1, 2);",
       {"CREATE TABLE t (\n  a INT,\n  b INT\n)", "INSERT INTO t VALUES (1, 2)"}},
      {"terminator inside a string",
       "INSERT INTO t VALUES ('a;b\n;c');\nSELECT 1",
       {"INSERT INTO t VALUES ('a;b\n;c')", "SELECT 1"}},
      {"terminator inside a backquoted name",
       "CREATE TABLE `a;b` (x INT); DROP TABLE `a;b`",
       {"CREATE TABLE `a;b` (x INT)", "DROP TABLE `a;b`"}},
      {"terminator inside comments (which are not sent)",
       "SELECT 1 /* ; */ + 1; SELECT 2 # ; x\n;",
       {"SELECT 1 + 1", "SELECT 2"}},
      {"version comments are SQL",
       "/*!40101 SET NAMES utf8 */; SELECT 1",
       {"/*!40101 SET NAMES utf8 */", "SELECT 1"}},
      {"DELIMITER lines are not sent",
       "DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND$$\nDELIMITER ;\n"
       "CALL p();",
       {"CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND", "CALL p()"}},
      {"stored-program body without DELIMITER",
       "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN\n SET NEW.a = 1;\nEND;\nSELECT 3",
       {"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN\n SET NEW.a = 1;\nEND",
        "SELECT 3"}},
      // the event editor's ALTER names the event's definer before EVENT
      {"an event altered with its definer keeps its body whole, comments and all",
       "ALTER DEFINER = 'root'@'localhost' EVENT e DO BEGIN\n  -- counts\n  SET @a = 1;\n"
       "  SET @b = 2;\nEND;\nSELECT 4",
       {"ALTER DEFINER = 'root'@'localhost' EVENT e DO BEGIN\n  -- counts\n  SET @a = 1;\n"
        "  SET @b = 2;\nEND",
        "SELECT 4"}},
      {"the same between DELIMITER lines",
       "SET @m = 1;\nDELIMITER $$\nALTER DEFINER = CURRENT_USER EVENT e\n  COMMENT 'x'\n  DO\n"
       "BEGIN\n  # counts\n  SET @a = 1;\nEND$$\nDELIMITER ;\nSET @m = 2;",
       {"SET @m = 1",
        "ALTER DEFINER = CURRENT_USER EVENT e\n  COMMENT 'x'\n  DO\nBEGIN\n  # counts\n"
        "  SET @a = 1;\nEND",
        "SET @m = 2"}},
      {"no terminator after the last statement",
       "FLUSH HOSTS\nFLUSH LOGS",
       {"FLUSH HOSTS\nFLUSH LOGS"}},
      {"empty statements are left out", ";;\n ; \n", {}},
  };
  for (const SplitCase &c : cases) {
    QStringList got = SplitMyBatch(QString::fromUtf8(c.script));
    // The expected texts are written with plain line feeds, so CRLF in the result is brought to
    // the same form before comparing.
    for (QString &g : got)
      g.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    EXPECT_EQ(got, c.expected) << c.name << ": " << S(got.join(QStringLiteral(" | ")));
  }
}

TEST(MySqlBatchSplit, TellsWhatAStatementDoesToTheSession) {
  // The flags combine, because a statement can do several things: LOCK TABLES takes locks and also
  // commits what was open. Turning autocommit on commits, while turning it off does not. GLOBAL
  // settings and ordinary user variables leave no mark on the session, and keywords inside a
  // string literal do not count.
  const std::pair<const char *, unsigned> cases[] = {
      {"LOCK TABLES t WRITE", mseLocksTables | mseImplicitCommit},
      {"lock table t read", mseLocksTables | mseImplicitCommit},
      {"UNLOCK TABLES", mseUnlocksTables | mseImplicitCommit},
      {"FLUSH TABLES WITH READ LOCK", mseLocksTables | mseImplicitCommit},
      {"FLUSH HOSTS", mseImplicitCommit},
      {"CREATE TEMPORARY TABLE x (a INT)", mseTemporaryTable},
      {"DROP TEMPORARY TABLE x", mseNone},
      {"/* why */ CREATE TABLE x (a INT)", mseImplicitCommit},
      {"ALTER TABLE x ADD b INT", mseImplicitCommit},
      {"COMMIT", mseEndsTransaction},
      {"ROLLBACK", mseEndsTransaction},
      {"ROLLBACK TO SAVEPOINT s1", mseNone},
      {"BEGIN", mseStartsTransaction | mseImplicitCommit},
      {"START TRANSACTION", mseStartsTransaction | mseImplicitCommit},
      {"SET SESSION sql_mode = 'ANSI'", mseSessionSetting},
      {"SET NAMES utf8mb4", mseSessionSetting},
      {"SET @@session.lock_wait_timeout = 5", mseSessionSetting},
      {"SET GLOBAL max_connections = 10", mseNone},
      {"SET @a = 1", mseNone},
      {"SET autocommit = 1", mseAutoCommitOn | mseImplicitCommit},
      {"set @@autocommit=0", mseAutoCommitOff},
      {"SET PASSWORD FOR 'a'@'%' = PASSWORD('x')", mseImplicitCommit},
      {"SET @vantixdbg_x = 5", mseDebuggerState},
      {"INSERT INTO t VALUES ('LOCK TABLES')", mseNone},
      {"SELECT 'CREATE TABLE' FROM dual", mseNone},
  };
  for (const auto &[sql, expected] : cases)
    EXPECT_EQ(MySessionStatementEffects(QString::fromUtf8(sql)), expected) << sql;
}

// ---------------------------------------------------------------------------
// Against the server

std::unique_ptr<TMyDatabase> Connected(const MySqlServer &server, const QString &name) {
  auto db = mysqlmeta_test::ConnectedModel(server, name);
  // every statement asks first whether the session still lives
  db->Session().SetPingIdleMs(0);
  return db;
}

QString Value(TMyDatabase &db, const QString &sql) {
  // Gives the first column of the first row. The marker for an empty result keeps "no row" apart
  // from a row whose value is an empty string.
  const TMyRows rows = db.ReadRows(sql);
  return rows.Count() ? rows.Rows.at(0).value(0) : QStringLiteral("<no row>");
}

// Kills the database's session from another one and waits until it is gone.
void KillSession(TMyDatabase &admin, unsigned long threadId) {
  // A zero id would mean that there is no session to kill. ASSERT and FAIL need a function
  // returning void and leave just this helper, so the calling test goes on after a failure here.
  ASSERT_GT(threadId, 0u);
  admin.ExecQuery(QStringLiteral("KILL %1").arg(threadId));
  // KILL returns before the session has ended, so the process list is polled until the id is gone.
  // The pauses add up to about 4 seconds, 200 times 20 ms, before the helper gives up.
  for (int i = 0; i < 200; ++i) {
    if (Value(admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                    "WHERE ID = %1")
                         .arg(threadId)) == QLatin1String("0"))
      return;
    QThread::msleep(20);
  }
  FAIL() << "the session did not end";
}

TEST(MySqlMetaSession, ExecBatchRunsWholeStatementsAndNamesTheOneThatFailed) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = Connected(server, scratch.Name());
  // The string value contains a semicolon followed by a line break, and the function body has
  // semicolons of its own under the // delimiter. The table, the row and the function exist
  // afterwards only if each was sent whole.
  db->ExecBatch(QStringLiteral("CREATE TABLE t (\n  id INT PRIMARY KEY,\n  txt VARCHAR(20)\n);\n"
                               "INSERT INTO t VALUES (1, 'a;\nb');\n"
                               "DELIMITER //\nCREATE FUNCTION f() RETURNS INT\nBEGIN\n"
                               "  RETURN 7;\nEND//\nDELIMITER ;\n"));
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT txt FROM t WHERE id = 1"))), "a;\nb");
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT f()"))), "7");

  try {
    db->ExecBatch(
        QStringLiteral("INSERT INTO t VALUES (2, 'x');\nINSERT INTO t VALUES (1, 'dup');\n"
                       "INSERT INTO t VALUES (3, 'never');"));
    FAIL() << "no error";
  } catch (const EMyBatchError &e) {
    // Statements are numbered from 1, so the repeated key in the second INSERT is reported as
    // number 2 of 3. Code 1062 is the server's duplicate-key error.
    EXPECT_EQ(e.StatementNumber(), 2);
    EXPECT_EQ(e.StatementCount(), 3);
    EXPECT_EQ(e.ErrorCode(), 1062);
    EXPECT_EQ(S(e.Statement()), "INSERT INTO t VALUES (1, 'dup')");
    // The server's text comes first and the sentence about the batch follows it, so code that
    // looks at the start of the message still finds the server's error.
    EXPECT_TRUE(e.Message().startsWith(e.ServerMessage())) << S(e.Message());
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Statement 2 of 3"))) << S(e.Message());
  }
  // the statement before the failing one ran, the one after it did not
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM t"))), "1,2");
}

// The message of a failed batch says what of it ran: a single statement's
// is the server's text alone, the first of several ran nothing.
TEST(MySqlMetaSession, ABatchErrorSaysWhatOfTheBatchRan) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto db = Connected(server, scratch.Name());
  // This table stays for the whole test, so CREATE TABLE t fails with 1050 in every case. What
  // changes is how many statements surround it and whether one ran before it.
  db->ExecBatch(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY);"));
  const std::string server1050 = "ERROR 1050 (42S01): Table 't' already exists";
  struct TCase {
    const char *Batch;
    std::string Message;
  } const cases[] = {
      {"CREATE TABLE t (id INT)", server1050},
      {"CREATE TABLE t (id INT);\nCREATE TABLE u (id INT);\nCREATE TABLE w (id INT)",
       server1050 + "\r\nStatement 1 of 3 in the batch failed; none of the batch's statements "
                    "was executed."},
      {"CREATE TABLE u (id INT);\nCREATE TABLE t (id INT);\nCREATE TABLE w (id INT)",
       server1050 + "\r\nStatement 2 of 3 in the batch failed; the statements before it were "
                    "executed."},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Batch);
    // Clears whatever an earlier batch may have created, so that CREATE TABLE t remains the one
    // statement that can fail.
    db->ExecBatch(QStringLiteral("DROP TABLE IF EXISTS u, w"));
    try {
      db->ExecBatch(QString::fromUtf8(c.Batch));
      // ADD_FAILURE records the problem and lets the remaining cases run, where FAIL would leave
      // the test.
      ADD_FAILURE() << "no error";
    } catch (const EMyBatchError &e) {
      EXPECT_EQ(S(e.Message()), c.Message);
      EXPECT_EQ(S(e.ServerMessage()), server1050);
    }
  }
}

TEST(MySqlMetaSession, HostRunsBatchesOnItsOwnSession) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  TMyHost host;
  host.TMetaNamedItem::SetName(server.Host);
  host.SetPort(QString::number(server.Port));
  host.SetLogin(server.User);
  host.SetPassword(server.Password);
  host.Connect();
  // The host is given no database, so the table has to be named together with its scratch
  // database.
  const QString table = QuoteMySqlQualifiedName({scratch.Name(), QStringLiteral("h")});
  host.ExecBatch(QStringLiteral("CREATE TABLE %1 (a INT);\nINSERT INTO %1 VALUES (5);").arg(table));
  EXPECT_EQ(host.ReadRows(QStringLiteral("SELECT a FROM %1").arg(table)).Rows.value(0).value(0),
            QStringLiteral("5"));
  EXPECT_THROW(host.ExecBatch(QStringLiteral("SELECT * FROM no_such_table_here")), EMyBatchError);
  // A failed batch must leave the session usable: an exception from the ping would fail the test.
  host.PingServer();
}

// Secure authentication is on for every connection; the one that replaces
// a password stored with the old hash turns it off for itself.
TEST(MySqlMetaSession, SecureAuthenticationIsOffOnlyWhereItWasTurnedOff) {
  TESSALY_REQUIRE_MYSQL(server);
  // The first pass does not touch the setting and so checks the default; the second turns it off
  // before connecting. The value is read from the client handle after the connect, which shows
  // what the connection was really made with.
  for (const bool secure : {true, false}) {
    TMyHost host;
    host.TMetaNamedItem::SetName(server.Host);
    host.SetPort(QString::number(server.Port));
    host.SetLogin(server.User);
    host.SetPassword(server.Password);
    if (!secure)
      host.SetSecureAuth(false);
    host.Connect();
    ASSERT_NE(host.Session().Connection(), nullptr);
    EXPECT_EQ(host.Session().Connection()->MySqlHandle()->SecureAuth(), secure);
    TMyHost copy;
    // In the second pass the source host has the setting off, and the copy must still have it on.
    // AssignProperties therefore must not carry it over.
    copy.AssignProperties(&host);
    EXPECT_TRUE(copy.SecureAuth()) << "a copy connects securely unless told otherwise";
  }
}

TEST(MySqlMetaSession, KillQueryStopsTheStatementOfAnotherSession) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  // Two sessions are needed, because the worker is blocked in its own statement and cannot send
  // the KILL itself.
  auto admin = Connected(server, scratch.Name());
  auto worker = Connected(server, scratch.Name());
  const unsigned long id = worker->ThreadId();
  ASSERT_GT(id, 0u);
  std::atomic<bool> done{false};
  // The runner thread writes these two and the test reads them after join(), so they need no lock.
  QString result, error;
  std::thread runner([&] {
    // An exception leaving the thread function would end the whole process, so the message is kept
    // for the check after the join.
    try {
      result = Value(*worker, QStringLiteral("SELECT SLEEP(120)"));
    } catch (const Exception &e) {
      error = e.Message();
    }
    done = true;
  });
  bool seen = false;
  // The kill may go out only once the server shows the SLEEP as running; sent earlier it would
  // find no statement to stop, and the join would wait out the full 120 seconds. The wait allows
  // 500 rounds with 10 ms pauses.
  for (int i = 0; i < 500 && !seen; ++i) {
    seen = Value(*admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                        "WHERE ID = %1 AND INFO LIKE 'SELECT SLEEP%'")
                             .arg(id)) == QLatin1String("1");
    if (!seen)
      QThread::msleep(10);
  }
  ASSERT_TRUE(seen);
  admin->KillQuery(id);
  runner.join();
  // An interrupted SLEEP answers 1 (or the server reports the interruption);
  // either way the session itself lives on.
  EXPECT_TRUE(result == QLatin1String("1") || !error.isEmpty()) << S(result) << S(error);
  // The same thread id shows that only the statement was stopped. A reconnect would have brought a
  // new id.
  EXPECT_EQ(worker->ThreadId(), id);
  EXPECT_EQ(S(Value(*worker, QStringLiteral("SELECT 2"))), "2");
}

TEST(MySqlMetaSession, ReopensAnIdleSessionSilentlyAndRestoresItsSettings) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto admin = Connected(server, scratch.Name());
  auto db = Connected(server, scratch.Name());
  // The settings are made in three ways: a plain SET, SET NAMES with a collation, and the lock
  // timeout through its own method. Each has to be found again on the new session, which starts
  // out with the server's defaults.
  db->ExecQuery(QStringLiteral("SET SESSION sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'"));
  db->ExecQuery(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_bin"));
  db->SetLockWaitTimeout(17);
  const unsigned long before = db->ThreadId();
  KillSession(*admin, before);

  // Nothing was held when the session was killed, so this statement must succeed on a fresh
  // session without the caller noticing. The counter and the changed thread id are the only signs
  // of it.
  db->ExecQuery(QStringLiteral("CREATE TABLE t (a INT)"));
  EXPECT_EQ(db->Session().ReconnectCount(), 1);
  EXPECT_NE(db->ThreadId(), before);
  EXPECT_GT(db->ThreadId(), 0u);
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT @@SESSION.sql_mode"))),
            "ANSI_QUOTES,NO_BACKSLASH_ESCAPES");
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT @@SESSION.lock_wait_timeout"))), "17");
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT @@SESSION.collation_connection"))), "utf8mb4_bin");

  // a read after a drop is simply sent again
  KillSession(*admin, db->ThreadId());
  // An idle limit of one hour, 3600 * 1000 ms, keeps the session from being probed first. The
  // SELECT itself now runs into the lost connection and has to be repeated on a new one, which is
  // the second reconnect.
  db->Session().SetPingIdleMs(3600 * 1000);
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT COUNT(*) FROM t"))), "0");
  EXPECT_EQ(db->Session().ReconnectCount(), 2);
}

struct HeldStateCase {
  // The statements put the session into a state that a new session would lack, and held is the
  // phrase the error message must use for that state.
  const char *name;
  QStringList statements;
  const char *held;
};

TEST(MySqlMetaSession, ALostSessionThatHeldStateRaisesInsteadOfReconnecting) {
  TESSALY_REQUIRE_MYSQL(server);
  const HeldStateCase cases[] = {
      {"explicit transaction",
       {QStringLiteral("BEGIN"), QStringLiteral("INSERT INTO t VALUES (1)")},
       "an open transaction"},
      {"autocommit off",
       {QStringLiteral("SET autocommit = 0"), QStringLiteral("INSERT INTO t VALUES (1)")},
       "an open transaction"},
      {"table locks", {QStringLiteral("LOCK TABLES t WRITE")}, "table locks"},
      {"temporary table",
       {QStringLiteral("CREATE TEMPORARY TABLE tmp (a INT)")},
       "temporary tables"},
      {"debugger variables", {QStringLiteral("SET @vantixdbg_step = 3")}, "debugger state"},
  };
  for (const HeldStateCase &c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDatabase scratch(server);
    // Exec answers with an empty text on success. InnoDB matters here: the server rolls back the
    // killed session's INSERT, so the count of 0 at the end proves that neither row was kept.
    ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"))), "");
    auto admin = Connected(server, scratch.Name());
    auto db = Connected(server, scratch.Name());
    for (const QString &sql : c.statements)
      db->ExecQuery(sql);
    // Asked while the session is still alive: the answer depends on what the session holds, not on
    // whether the connection has been lost.
    EXPECT_FALSE(db->Session().CanReconnectSilently());
    KillSession(*admin, db->ThreadId());
    try {
      // Run on a fresh session, this INSERT would commit by itself, although the caller believes
      // it belongs to the work begun earlier. It must therefore raise and name what was lost.
      db->ExecQuery(QStringLiteral("INSERT INTO t VALUES (2)"));
      ADD_FAILURE() << "no error";
    } catch (const EZDatabaseError &e) {
      // The client reports 2006 when the server has gone away and 2013 when the connection is lost
      // during a query. Which one appears depends on when the loss is noticed, so both are
      // accepted.
      EXPECT_TRUE(e.ErrorCode() == 2006 || e.ErrorCode() == 2013) << e.ErrorCode();
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.held))) << S(e.Message());
    }
    // Asking outright for a reconnect does not get round the refusal either, and the counter stays
    // at 0.
    EXPECT_THROW(db->SafeReconnect(), EZDatabaseError);
    EXPECT_EQ(db->Session().ReconnectCount(), 0);
    // nothing ran outside the lost transaction
    EXPECT_EQ(S(Value(*admin, QStringLiteral("SELECT COUNT(*) FROM t"))), "0");
  }
}

TEST(MySqlMetaSession, CommittedWorkLeavesTheSessionFreeToReconnect) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  ASSERT_EQ(S(scratch.Exec(QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"))), "");
  auto admin = Connected(server, scratch.Name());
  auto db = Connected(server, scratch.Name());
  // The session passes through a transaction, a table lock and an ALTER, and each must be struck
  // off again once it is over. If one were still recorded as held, CanReconnectSilently() would be
  // false further down.
  db->ExecQuery(QStringLiteral("START TRANSACTION"));
  db->ExecQuery(QStringLiteral("INSERT INTO t VALUES (1)"));
  EXPECT_TRUE(db->Session().HasOpenTransaction());
  db->ExecQuery(QStringLiteral("COMMIT"));
  EXPECT_FALSE(db->Session().HasOpenTransaction());
  db->ExecQuery(QStringLiteral("LOCK TABLES t READ"));
  db->ExecQuery(QStringLiteral("UNLOCK TABLES"));
  db->ExecQuery(QStringLiteral("ALTER TABLE t ADD b INT"));
  EXPECT_TRUE(db->Session().CanReconnectSilently());
  const unsigned long before = db->ThreadId();
  KillSession(*admin, before);
  // Reopens the session without a statement to send. The row counted from the other connection was
  // committed before the kill, so it has outlived the lost session.
  db->SafeReconnect();
  EXPECT_NE(db->ThreadId(), before);
  EXPECT_EQ(S(Value(*admin, QStringLiteral("SELECT COUNT(*) FROM t"))), "1");
  // a session that still answers is left alone
  const unsigned long now = db->ThreadId();
  db->SafeReconnect();
  db->PingServer();
  EXPECT_EQ(db->ThreadId(), now);
}

TEST(MySqlMetaSession, AReconnectThatFailedIsTriedAgainByTheNextStatement) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto admin = Connected(server, scratch.Name());
  // A user of the test's own: while it is dropped no session gets in.
  const QString user = QStringLiteral("again_") + scratch.Name().right(8);
  // Kept as one text because the user is created again after each refused login. The name ends
  // with the last eight characters of the scratch database's name, and the grant covers that
  // database alone.
  const QString create = QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pw'; "
                                        "GRANT ALL ON `%2`.* TO '%1'@'%'")
                             .arg(user, scratch.Name());
  ASSERT_EQ(S(ExecOnSandbox(server, create)), "");
  // Removes the user however the test ends, also when an ASSERT leaves it early. IF EXISTS is
  // needed because the test may stop at a point where the user is already dropped. It is declared
  // before db, so db is destroyed first and the user goes afterwards.
  struct Drop {
    const MySqlServer &S;
    QString U;
    ~Drop() { ExecOnSandbox(S, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(U)); }
  } drop{server, user};
  // Built by hand instead of through Connected(), because it must log in as the test's own user.
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(scratch.Name());
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(user);
  db->SetPassword(QStringLiteral("pw"));
  ASSERT_TRUE(db->Connect());
  db->Session().SetPingIdleMs(0);
  // Dropping a user does not end its open session, so the kill that follows is needed as well.
  // Only both together leave a lost connection whose next login is refused.
  ASSERT_EQ(S(ExecOnSandbox(server, QStringLiteral("DROP USER '%1'@'%'").arg(user))), "");
  KillSession(*admin, db->ThreadId());
  EXPECT_THROW(Value(*db, QStringLiteral("SELECT 1")), EZDatabaseError); // refused login
  ASSERT_EQ(S(ExecOnSandbox(server, create)), "");
  // each way in finds the way back, not a database taken for closed
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT 2"))), "2");
  // The second round takes the same path through ExecQuery, and the one after it through
  // ExecBatch. In each the refused attempt comes first, then the user is restored and the same
  // call has to succeed without an explicit Connect().
  KillSession(*admin, db->ThreadId());
  ASSERT_EQ(S(ExecOnSandbox(server, QStringLiteral("DROP USER '%1'@'%'").arg(user))), "");
  EXPECT_THROW(db->ExecQuery(QStringLiteral("DO 1")), EZDatabaseError);
  ASSERT_EQ(S(ExecOnSandbox(server, create)), "");
  EXPECT_NO_THROW(db->ExecQuery(QStringLiteral("DO 1")));
  KillSession(*admin, db->ThreadId());
  ASSERT_EQ(S(ExecOnSandbox(server, QStringLiteral("DROP USER '%1'@'%'").arg(user))), "");
  // Accepts Exception or any type derived from it, so the case does not fix whether the refused
  // login arrives as a batch error or as a plain database error.
  EXPECT_THROW(db->ExecBatch(QStringLiteral("DO 1;\nDO 2;")), Exception);
  ASSERT_EQ(S(ExecOnSandbox(server, create)), "");
  EXPECT_NO_THROW(db->ExecBatch(QStringLiteral("DO 1;\nDO 2;")));
  EXPECT_TRUE(db->Active());
}

TEST(MySqlMetaSession, ReconnectOffRaisesTheLostConnection) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  auto admin = Connected(server, scratch.Name());
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(scratch.Name());
  db->SetHost(server.Host);
  db->SetPort(QString::number(server.Port));
  db->SetLogin(server.User);
  db->SetPassword(server.Password);
  // With no performance option set, statements do not reconnect by themselves. It is done before
  // Connect() so that the session works under this setting from its start.
  db->SetPerformanceOptions(0);
  db->Connect();
  db->Session().SetPingIdleMs(0);
  KillSession(*admin, db->ThreadId());
  // The session held no transaction, locks or temporary tables, so the refusal comes from the
  // option and not from held state. Both the ping and an ordinary statement must report the loss.
  EXPECT_THROW(db->PingServer(), EZDatabaseError);
  EXPECT_THROW(db->ExecQuery(QStringLiteral("SELECT 1")), EZDatabaseError);
  // asked for explicitly, the reconnect still happens
  db->SafeReconnect();
  EXPECT_EQ(S(Value(*db, QStringLiteral("SELECT 3"))), "3");
}

} // namespace
