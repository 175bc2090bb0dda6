/*
 * Drives the database components against a sandbox MySQL-compatible server and checks what comes
 * back: error texts and numbers, monitor events, commits, scripts, lost sessions and TLS refusal.
 * A test that needs the server takes a scratch database, opens one or more sessions on it, and
 * judges the outcome by reading rows back, often through a second session. Sessions built with a
 * final argument of false stay unconnected, so that settings, handlers or monitors can be put in
 * place before Connect. Errors are turned into text and number by a small helper, and monitor
 * calls are collected in arrival order by a recorder. A few tests need no server and work on bare
 * components.
 */
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/dataaccess/QtPrinters.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using tessaly::test::ExecOnSandbox;
using tessaly::test::ScratchDatabase;

namespace {

// One call of a monitor handler. The members stand in the order in which Recorder's brace
// initialisation fills them, so moving one means changing that line too; the handler's double
// argument is not kept.
struct Event {
  QString sql, result, ident;
  bool started;
  int exec, fetch;
};

// A monitor that records what it receives.
struct Recorder {
  TZMonitor monitor;
  QList<Event> events;
  // The handler captures this, so a Recorder must stay where it was built: a copy's monitor would
  // go on writing into the events of the original.
  explicit Recorder(TZTransact *transact) {
    monitor.OnMonitorEvent = [this](const QString &sql, const QString &result, const QString &ident,
                                    bool started, double, int exec, int fetch) {
      events.append({sql, result, ident, started, exec, fetch});
    };
    // Attached only after the handler is set, so the recorder misses no statement, CONNECT
    // included, when it is built before the transaction connects.
    monitor.SetTransaction(transact);
  }
  // Matches the whole statement text exactly and keeps arrival order, so for a statement run once,
  // index 0 is its start event and index 1 its finish.
  QList<Event> about(const QString &sql) const {
    QList<Event> out;
    for (const Event &e : events)
      if (e.sql == sql)
        out << e;
    return out;
  }
};

// Runs f and returns the message of what it threw, or a null string if it threw nothing. code
// receives the server's number for an EZDatabaseError and -2 for another Exception, and is left
// untouched when nothing is thrown. Handlers are tried in order, so the specific type has to be
// caught before Exception. An exception of an unrelated type passes through to the test.
template <typename F> QString errorOf(F &&f, int *code = nullptr) {
  try {
    f();
  } catch (const EZDatabaseError &e) {
    if (code)
      *code = e.ErrorCode();
    return e.Message();
  } catch (const Exception &e) {
    if (code)
      *code = -2;
    return e.Message();
  }
  return QString();
}

} // namespace

TEST(MySqlComponents, ConnectsAndReportsServerErrorsWithNumbers) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name());
  EXPECT_TRUE(s.Transact->Connected());
  EXPECT_TRUE(s.Database->Connected());
  EXPECT_GE(s.Database->ServerVersion(), 100000);
  EXPECT_TRUE(s.Transact->GetServerInfo().contains("MariaDB"));
  EXPECT_GT(s.Transact->GetProtoInfo(), 0u);
  EXPECT_FALSE(s.Transact->GetHostInfo().isEmpty());
  EXPECT_NO_THROW(s.Transact->Ping());
  EXPECT_TRUE(s.Transact->GetServerStat().startsWith("Uptime"));

  int code = 0;
  // The full text is compared here, so the layout is fixed as well: number, then SQLSTATE in
  // brackets, then the server's own message naming the scratch database.
  const QString error = errorOf([&] { s.Transact->ExecSql("SELECT * FROM nosuch"); }, &code);
  EXPECT_EQ(error,
            QStringLiteral("ERROR 1146 (42S02): Table '%1.nosuch' doesn't exist").arg(db.Name()));
  EXPECT_EQ(code, 1146);
  // Reset because errorOf writes the code only when something is thrown; otherwise the 1146 from
  // above could be taken for a result of the next call.
  code = 0;
  EXPECT_TRUE(errorOf([&] { s.Transact->ExecFunc("nosuchfn()"); }, &code)
                  .startsWith("ERROR 1305 (42000): "));
  EXPECT_EQ(code, 1305);
  // Two failed statements must leave the session usable. ExecFunc is given what follows SELECT, so
  // a bare expression, or an expression with a FROM clause, is enough.
  EXPECT_EQ(s.Transact->ExecFunc("'still here'"), "still here");

  // A wrong password: the server's text, number and state.
  MySqlTestSession bad(server, db.Name(), myctUtf8mb4, false);
  bad.Database->SetPassword("wrong");
  code = 0;
  const QString denied = errorOf([&] { bad.Transact->Connect(); }, &code);
  EXPECT_TRUE(denied.startsWith(
      QStringLiteral("ERROR 1045 (28000): Access denied for user '%1'@").arg(server.User)))
      << denied.toStdString();
  EXPECT_EQ(code, 1045);
  EXPECT_FALSE(bad.Transact->Connected());
  // A second attempt after the failure works once the password is right.
  bad.Database->SetPassword(server.Password);
  EXPECT_NO_THROW(bad.Transact->Connect());
  EXPECT_EQ(bad.Transact->ExecFunc("1"), "1");
}

// Needs no server. Statements and Commit on a transaction without a connection complain about the
// connection, while Connect complains about the missing database component. The getters at the end
// do not raise: unconnected, they give an empty text and 0.
TEST(MySqlComponents, MisuseRaisesFixedTexts) {
  TZMySqlTransact lonely;
  EXPECT_EQ(errorOf([&] { lonely.ExecSql("SELECT 1"); }), "Not connected yet");
  EXPECT_EQ(errorOf([&] { lonely.Commit(); }), "Not connected yet");
  EXPECT_EQ(errorOf([&] { lonely.Connect(); }), "Database component not defined");
  TZBatchSql batch;
  EXPECT_EQ(errorOf([&] { batch.ExecSql(); }), "Transaction component not defined");
  TZMySqlDatabase database;
  EXPECT_TRUE(lonely.GetServerInfo().isEmpty());
  EXPECT_EQ(lonely.GetProtoInfo(), 0u);
}

TEST(MySqlComponents, ConnectsOverTheUnixSocketWithNonAsciiData) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  db.Exec("CREATE TABLE t (s VARCHAR(40)) CHARACTER SET utf8mb4");
  MySqlTestSession s(server, db.Name(), myctUtf8mb4, false);
  // To the MySQL client library the host name localhost means the Unix socket rather than TCP, so
  // it is set together with the socket path, both before Connect.
  s.Database->SetHost("localhost");
  s.Database->SetNamedPipe(server.Socket);
  s.Transact->Connect();
  EXPECT_TRUE(s.Transact->GetHostInfo().contains("socket", Qt::CaseInsensitive));
  const QString text = QString::fromUtf8("Grüße 😀 Привет 名前");
  s.Transact->ExecSql(QStringLiteral("INSERT INTO t VALUES ('%1')").arg(MySqlEscapeText(text)));
  EXPECT_EQ(s.Transact->ExecFunc("s FROM t"), text);
  // CHAR_LENGTH counts characters, whereas QString::size counts UTF-16 units, in which the emoji
  // takes two. The text has 17 code points but 18 units, so the expected number comes from toUcs4.
  EXPECT_EQ(s.Transact->ExecFunc("CHAR_LENGTH(s) FROM t"), QString::number(text.toUcs4().size()));

  // A single-byte client set converts to and from the server's Unicode.
  MySqlTestSession cyr(server, db.Name(), myctCp1251);
  cyr.Transact->ExecSql("INSERT INTO t VALUES ('Привет')");
  EXPECT_EQ(cyr.Transact->ExecFunc("s FROM t WHERE s LIKE 'П%'"), "Привет");
  // Read through the utf8mb4 session as hex, to prove that real UTF-8 was stored: six Cyrillic
  // letters of two bytes each, starting with D09F for П. Wrongly stored bytes could still look
  // right when read back through the same cp1251 session. The first row begins with G, so the LIKE
  // leaves it out.
  EXPECT_EQ(s.Transact->ExecFunc("HEX(s) FROM t WHERE s LIKE 'П%'"), "D09FD180D0B8D0B2D0B5D182");
}

TEST(MySqlComponents, MonitorReceivesEveryStatementTwice) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name(), myctUtf8mb4, false);
  // Built before Connect, because the CONNECT events are checked as well.
  Recorder rec(s.Transact.get());
  s.Transact->Connect();
  const QList<Event> connect = rec.about("CONNECT " + db.Name());
  ASSERT_EQ(connect.size(), 2);
  EXPECT_TRUE(connect[0].started);
  EXPECT_TRUE(connect[0].result.isEmpty());
  EXPECT_TRUE(connect[1].result.startsWith("OK. Thread ID: "));
  EXPECT_GE(connect[1].exec, 0);

  s.Transact->ExecSql("DO 1");
  QList<Event> ok = rec.about("DO 1");
  ASSERT_EQ(ok.size(), 2);
  EXPECT_TRUE(ok[0].started);
  // No execution time exists at the start, which is shown as -1; the finish event carries 0 or
  // more.
  EXPECT_EQ(ok[0].exec, -1);
  EXPECT_FALSE(ok[1].started);
  EXPECT_EQ(ok[1].result, "OK.");
  EXPECT_GE(ok[1].exec, 0);
  // The ident of an event is the server's thread number of the session that ran the statement.
  EXPECT_EQ(ok[1].ident, QString::number(s.Transact->MySqlHandle()->ThreadID()));

  errorOf([&] { s.Transact->ExecSql("SELEC 1"); });
  const QList<Event> failed = rec.about("SELEC 1");
  ASSERT_EQ(failed.size(), 2);
  EXPECT_TRUE(failed[1].result.startsWith("ERROR 1064 (42000): "));
  // The monitor's own statement counter goes up once per statement, not once per event, so it has
  // to equal the number of start events.
  EXPECT_EQ(rec.monitor.SttmNum(), std::count_if(rec.events.begin(), rec.events.end(),
                                                 [](const Event &e) { return e.started; }));

  // Passwords never reach a monitor.
  const QString user = "u" + db.Name().right(8);
  // The helper only swallows an error here; its text is not looked at. A failure would still show
  // in the count below, since the statements after it would not be sent.
  errorOf([&] {
    s.Transact->ExecSql(
        QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'TopSecret1'").arg(user));
    s.Transact->ExecSql(
        QStringLiteral("SET PASSWORD FOR '%1'@'localhost' = PASSWORD('TopSecret2')").arg(user));
    s.Transact->ExecSql(QStringLiteral("DROP USER '%1'@'localhost'").arg(user));
  });
  int masked = 0;
  for (const Event &e : rec.events) {
    EXPECT_FALSE(e.sql.contains("TopSecret")) << e.sql.toStdString();
    masked += e.sql.contains("'***'");
  }
  // Two statements carry a password and each is reported twice, which makes four. DROP USER has
  // none and adds nothing.
  EXPECT_EQ(masked, 4);

  // A handler that throws does not stop the others.
  TZMonitor thrower;
  thrower.OnMonitorEvent = [](const QString &, const QString &, const QString &, bool, double, int,
                              int) { throw Exception("boom"); };
  thrower.SetTransaction(s.Transact.get());
  const int before = rec.events.size();
  s.Transact->ExecSql("DO 2");
  // The recorder must still get both the start and the finish of DO 2, although the other monitor
  // throws on each call.
  EXPECT_EQ(rec.events.size(), before + 2);
  thrower.SetTransaction(nullptr);
  s.Transact->Disconnect();
  EXPECT_EQ(rec.about("DISCONNECT " + db.Name()).size(), 2);
}

TEST(MySqlComponents, CommitAndRollbackAreSeenFromASecondSession) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  db.Exec("CREATE TABLE t (a INT) ENGINE=InnoDB");
  MySqlTestSession writer(server, db.Name(), myctUtf8mb4, false);
  writer.Transact->SetTransactSafe(true);
  // With AutoCommit off the writer's changes stay in an open transaction, invisible to others
  // until Commit. The table is InnoDB because the test depends on rollback.
  writer.Transact->SetAutoCommit(false);
  int commits = 0, rollbacks = 0;
  writer.Transact->OnCommit = [&](QObject *) { ++commits; };
  writer.Transact->OnRollback = [&](QObject *) { ++rollbacks; };
  writer.Transact->Connect();
  MySqlTestSession reader(server, db.Name());
  // Counts through the other session, so it shows only what is committed. Each call has to read
  // afresh: a reader holding a transaction open at InnoDB's default isolation would keep seeing
  // its first result.
  auto count = [&] { return reader.Transact->ExecFunc("COUNT(*) FROM t"); };

  writer.Transact->ExecSql("INSERT INTO t VALUES (1)");
  EXPECT_TRUE(writer.Transact->HasUncommittedChanges());
  EXPECT_EQ(count(), "0");
  writer.Transact->Commit();
  EXPECT_FALSE(writer.Transact->HasUncommittedChanges());
  EXPECT_EQ(count(), "1");
  writer.Transact->ExecSql("INSERT INTO t VALUES (2)");
  writer.Transact->Rollback();
  EXPECT_EQ(count(), "1");
  EXPECT_EQ(writer.Transact->ExecFunc("COUNT(*) FROM t"), "1");
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(rollbacks, 1);

  // Disconnecting with uncommitted work rolls it back.
  writer.Transact->ExecSql("INSERT INTO t VALUES (3)");
  writer.Transact->Disconnect();
  EXPECT_EQ(count(), "1");

  // With AutoCommit every statement is committed at once.
  writer.Transact->SetAutoCommit(true);
  writer.Transact->Connect();
  int changes = 0;
  writer.Transact->OnDataChange = [&](QObject *) { ++changes; };
  writer.Transact->ExecSql("\n  UPDATE t SET a = 5");
  writer.Transact->ExecSql("REPLACE INTO t VALUES (6)");
  // OnDataChange is expected once for the two statements, although both are committed and both
  // alter the table.
  EXPECT_EQ(changes, 1);
  // The surviving row 1 became 5. The table has no key, so REPLACE finds nothing to replace and
  // simply adds 6.
  EXPECT_EQ(count(), "2");
  // One explicit Commit from before plus one for each of the two statements run under AutoCommit.
  EXPECT_EQ(commits, 3);
}

TEST(MySqlComponents, LostConnectionGivesAClearErrorAndCanConnectAgain) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name());
  const unsigned long thread = s.Transact->MySqlHandle()->ThreadID();
  ASSERT_GT(thread, 0u);
  // The KILL goes over a separate connection, so the tested session learns of it only when it next
  // talks to the server. An empty result from ExecOnSandbox means that the KILL succeeded.
  ASSERT_TRUE(ExecOnSandbox(server, QStringLiteral("KILL %1").arg(thread)).isEmpty());
  int code = 0;
  const QString error = errorOf([&] { s.Transact->ExecSql("DO 1"); }, &code);
  // The client library reports 2006 when the server is already gone and 2013 when the connection
  // drops during the query. Which one comes depends on timing, so both are accepted.
  EXPECT_TRUE(code == 2006 || code == 2013) << code;
  EXPECT_TRUE(error.startsWith(QStringLiteral("ERROR %1 (HY000): ").arg(code)))
      << error.toStdString();
  EXPECT_NO_THROW(s.Transact->Disconnect());
  EXPECT_NO_THROW(s.Transact->Connect());
  EXPECT_EQ(s.Transact->ExecFunc("'back'"), "back");
  // A different thread number proves that this is a new session and not the old one revived.
  EXPECT_NE(s.Transact->MySqlHandle()->ThreadID(), thread);
}

TEST(MySqlComponents, OnlyReadsAreOpenedAgainAfterALostConnection) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  db.Exec("CREATE TABLE t (a INT)");
  MySqlTestSession s(server, db.Name(), myctUtf8mb4, false);
  s.Transact->SetReopenQueryOnLost(true);
  int lost = 0;
  s.Transact->SetOnOpenLost([&] { ++lost; });
  s.Transact->Connect();
  // Looks up the thread number on every call, since each Connect starts a session with a new one.
  // A failing ASSERT inside leaves only this lambda, not the test.
  auto kill = [&] {
    ASSERT_TRUE(ExecOnSandbox(server, QStringLiteral("KILL %1").arg(
                                          MySqlThreadId(s.Transact->MySqlHandle()->Handle())))
                    .isEmpty());
  };
  TDirMySqlQuery *q = s.Query();
  kill();
  q->SetSql("SELECT 42");
  q->Open();
  EXPECT_NE(q->Status(), qsTuplesOk);
  EXPECT_TRUE(q->ErrorCode() == 2006 || q->ErrorCode() == 2013) << q->ErrorCode();
  EXPECT_EQ(lost, 1); // a read is tried again (here in vain: the session is gone)
  q->Close();
  s.Transact->Disconnect();
  s.Transact->Connect();
  kill();
  q->SetSql("INSERT INTO t VALUES (1)");
  q->Open();
  EXPECT_NE(q->Status(), qsCommandOk);
  EXPECT_EQ(lost, 1); // a write is never sent twice
  q->Close();
  s.Transact->Disconnect();

  // With the library's own reconnection the next read simply works.
  s.Database->SetReconnect(true);
  s.Transact->Connect();
  kill();
  // The zero also shows that the INSERT sent to the killed session stored nothing.
  EXPECT_EQ(s.Transact->ExecFunc("COUNT(*) FROM t"), "0");
}

TEST(MySqlComponents, ScriptsRunStatementByStatement) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name());
  const QString script =
      QChar(0xFEFF) + // a byte-order mark left from a file
      QString::fromUtf8(
          "-- a comment; with a semicolon\n"
          "CREATE TABLE t (a INT, s VARCHAR(20)); # another; comment\n"
          "/*!40101 SET @x = 1 */;\n"
          "INSERT INTO t VALUES (1, 'a;b'), (2, \"c`;d\");;\n"
          "INSERT INTO t SELECT a+10, `s` FROM t WHERE a--1 > 1\n;\n"
          "CREATE PROCEDURE p1() BEGIN DECLARE x INT DEFAULT 0; lbl: BEGIN SET x = 1; END lbl;\n"
          "  IF x = 1 THEN INSERT INTO t VALUES (100, 'if'); END IF; END;\n"
          "DELIMITER $$\n"
          "CREATE PROCEDURE p2()\nBEGIN\n  -- inside; body\n  INSERT INTO t VALUES (200, '$$;');\n"
          "  SELECT CASE WHEN 1 THEN 'x' ELSE 'y' END;\nEND$$\n"
          "DELIMITER ;\n"
          "CALL p1();\nCALL p2();\n");
  QStringList sent;
  s.Transact->OnBeforeBatchExec = [&](QObject *, QString &sql) { sent << sql.trimmed(); };
  s.Transact->BatchExecSql(script);
  // The eight are CREATE TABLE, the versioned comment, two INSERTs, two CREATE PROCEDUREs and two
  // CALLs. DELIMITER lines and the empty statement between the doubled semicolons are not sent.
  EXPECT_EQ(sent.size(), 8) << sent.join("\n|").toStdString();
  for (const QString &sql : sent)
    EXPECT_FALSE(sql.startsWith("DELIMITER", Qt::CaseInsensitive));
  // Rows 1 and 2 are copied as 11 and 12: a--1 is a minus -1, as MySQL starts a comment only when
  // a space or control character follows the two dashes, and both 2 and 3 exceed 1. The procedures
  // add 100 and 200.
  EXPECT_EQ(s.Transact->ExecFunc("GROUP_CONCAT(a ORDER BY a) FROM t"), "1,2,11,12,100,200");
  EXPECT_EQ(s.Transact->ExecFunc("s FROM t WHERE a = 12"), "c`;d");
  EXPECT_EQ(s.Transact->ExecFunc("s FROM t WHERE a = 200"), "$$;");

  // Errors stop the script unless the handler lets it go on.
  int errors = 0;
  s.Transact->OnBatchError = [&](QObject *, const Exception &, bool &stop) {
    ++errors;
    stop = false;
  };
  EXPECT_EQ(s.Transact->BatchExecSql("INSERT INTO nosuch VALUES (1);\nDELETE FROM t WHERE a > 99;"),
            2);
  EXPECT_EQ(errors, 1);
  s.Transact->OnBatchError = nullptr;
  EXPECT_THROW(s.Transact->BatchExecSql("SELECT 1; SELEC 2; DELETE FROM t;"), EZDatabaseError);
  // Six rows less the 100 and 200 deleted above. The last DELETE was not reached, because without
  // a handler the faulty SELEC 2 ended the script.
  EXPECT_EQ(s.Transact->ExecFunc("COUNT(*) FROM t"), "4");
}

TEST(MySqlComponents, ScriptsFromAStreamRunEachStatementWholeAndOnce) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  db.Exec("CREATE TABLE t (a INT, s TEXT)");
  MySqlTestSession s(server, db.Name());
  QString tail;
  const QString filler(3000, u'x');
  // Each literal contains a semicolon behind 3000 characters, so a statement split at the wrong
  // place, or cut while the stream is being read, would fail or store a wrong text.
  for (int i = 1; i <= 120; ++i)
    tail += QStringLiteral("INSERT INTO t VALUES (%1, '%2;%1');\n").arg(i).arg(filler);
  tail += "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END//\nDELIMITER ;\n";
  TMemoryStream stream;
  // Written as raw UTF-16, two bytes per unit. The position is then set back to 0, since writing
  // leaves it at the end, where nothing would be left to read.
  stream.Write(tail.utf16(), tail.size() * 2);
  stream.SetPosition(0);
  int statements = 0;
  s.Transact->OnAfterBatchExec = [&](QObject *, qint64 &) { ++statements; };
  TZBatchSql batch;
  batch.SetTransaction(s.Transact.get());
  batch.Sql()->SetText("DELETE FROM t;");
  batch.SetSqlStream(&stream);
  batch.ExecSql();
  // One DELETE from the Sql text, 120 INSERTs and one CREATE PROCEDURE from the stream; the
  // DELIMITER lines do not count.
  EXPECT_EQ(statements, 122);
  // This holds only if the Sql text runs before the stream: a DELETE run afterwards would have
  // emptied the table.
  EXPECT_EQ(s.Transact->ExecFunc("COUNT(*) FROM t"), "120");
  EXPECT_EQ(s.Transact->ExecFunc("COUNT(*) FROM t WHERE s = CONCAT(REPEAT('x', 3000), ';', a)"),
            "120");
  EXPECT_NO_THROW(s.Transact->ExecSql("CALL p()"));
}

TEST(MySqlComponents, LongStreamedScriptsKeepLinesAndStopAtTheirFirstError) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  db.Exec("CREATE TABLE t (a INT PRIMARY KEY, s TEXT)");
  MySqlTestSession s(server, db.Name());
  // Several megabytes, so that the executor reads and drops the stream
  // block by block; each statement on a line of its own.
  const int count = 3000;
  const QString filler(1500, u'y');
  QString script;
  for (int i = 1; i <= count; ++i)
    script += QStringLiteral("INSERT INTO t VALUES (%1, '%2');\n").arg(i).arg(filler);
  script += "INSERT INTO nosuch VALUES (1);\nINSERT INTO t VALUES (0, 'after the error');\n";
  const QByteArray bytes = script.toUtf8();
  TMemoryStream stream;
  stream.Write(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  QList<int> lines;
  // Notes the line at which each statement begins, just before it is sent, so the failing
  // statement is recorded too.
  s.Transact->OnBeforeBatchExec = [&](QObject *, QString &) {
    lines << s.Transact->BatchCurrentLine();
  };
  EXPECT_THROW(s.Transact->BatchExecSql(QString(), &stream, ctUtf8), EZDatabaseError);
  // 3000 good INSERTs plus the failing one. The INSERT behind it must not get this far.
  ASSERT_EQ(lines.size(), count + 1);
  EXPECT_EQ(lines.first(), 1);
  EXPECT_EQ(lines.last(), count + 1); // the failing statement's own line
  EXPECT_EQ(s.Transact->BatchCurrentLine(), count + 1);
  EXPECT_EQ(s.Transact->ExecFunc("COUNT(*) FROM t"), QString::number(count));

  // Text that is no UTF-8 ends the script where it stands, after the
  // statements before it ran.
  s.Transact->OnBeforeBatchExec = nullptr;
  // The second script inserts the same primary keys again, so the rows of the first run have to
  // go.
  db.Exec("DELETE FROM t");
  QByteArray broken = QString(script).replace("INSERT INTO nosuch", "SELECT 1").toUtf8();
  // The byte FF occurs nowhere in valid UTF-8. It is put ahead of the values of row 2000, so at
  // most 1999 rows can be stored. How many really are depends on how much text was decoded when
  // the fault was met, hence the range checked below.
  broken.insert(broken.indexOf("(2000,"), "SELECT '\xff';\n");
  TMemoryStream brokenStream;
  brokenStream.Write(broken.constData(), broken.size());
  brokenStream.SetPosition(0);
  EXPECT_THROW(s.Transact->BatchExecSql(QString(), &brokenStream, ctUtf8), Exception);
  const int ran = s.Transact->ExecFunc("COUNT(*) FROM t").toInt();
  EXPECT_GT(ran, 0);
  EXPECT_LT(ran, 2000);
}

TEST(MySqlComponents, CreatesAndDropsDatabasesWithAnyName) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase scratch(server);
  for (const TMyCharsetType charset : {myctUtf8mb4, myctCp1251}) {
    // The backtick tests the quoting of the name and the Cyrillic letter its conversion in both
    // client sets. The charset number keeps the two names apart.
    const QString name = scratch.Name() + QString::fromUtf8("_n`д") + QString::number(charset);
    MySqlTestSession s(server, name, charset, false);
    s.Database->CreateDatabase("CHARACTER SET utf8mb4");
    EXPECT_TRUE(s.Database->Connected());
    EXPECT_EQ(s.Transact->ExecFunc("DATABASE()"), name);
    s.Database->DropDatabase();
    EXPECT_FALSE(s.Database->Connected());
    // Connecting again must fail, because the database named in the settings no longer exists.
    EXPECT_THROW(s.Transact->Connect(), EZDatabaseError);
  }
}

TEST(MySqlComponents, ClientFlagsAndAssign) {
  TZMySqlDatabase a;
  a.SetClientFlag(MySqlClientFlagOf(cfFoundRows) | MySqlClientFlagOf(cfTransactions));
  // 8198 is 2 for found rows, 4 for long flag and 8192 for transactions: the long flag is added
  // although it was not asked for.
  EXPECT_EQ(a.MySqlHandle()->ClientFlag(), 8198u);
  EXPECT_EQ(a.ClientFlag(), MySqlClientFlagOf(cfFoundRows) | MySqlClientFlagOf(cfLongFlag) |
                                MySqlClientFlagOf(cfTransactions));
  a.SetClientFlag(MySqlClientFlagOf(cfSSL));
  // The SSL flag given alone is dropped and leaves 0; encryption is switched on through SetUseSSL
  // instead.
  EXPECT_EQ(a.MySqlHandle()->ClientFlag(), 0u);
  EXPECT_EQ(a.ClientFlag(), 0u);
  a.SetHost("h");
  a.SetLogin("l");
  a.SetUseSSL(true);
  a.SetClientCharset(myctUtf8mb4);
  a.SetLinuxLineBreak(true);
  TZMySqlDatabase b;
  b.Assign(&a);
  EXPECT_EQ(b.Host(), "h");
  EXPECT_EQ(b.Login(), "l");
  EXPECT_TRUE(b.UseSSL());
  EXPECT_EQ(b.ClientCharset(), myctUtf8mb4);
  EXPECT_TRUE(b.LinuxLineBreak());
  // Only a lone line feed gains a carriage return; the pair already present is not doubled.
  EXPECT_EQ(ConvertLinuxLineBreaks("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
}

TEST(MySqlComponents, MonitorListIsSharedSafelyByThreads) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  std::atomic<int> seen{0};
  TZMySqlTransact anchor;
  TZMonitor counting;
  counting.OnMonitorEvent = [&](const QString &sql, const QString &, const QString &, bool, double,
                                int, int) {
    if (sql == u"DO 7")
      ++seen;
  };
  // The anchor never connects. Attaching to it is enough to hear the statements of every worker's
  // transaction, as the monitor list is shared by them all.
  counting.SetTransaction(&anchor);
  std::atomic<bool> running{true};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      MySqlTestSession s(server, db.Name());
      for (int i = 0; i < 150; ++i)
        s.Transact->ExecSql("DO 7");
    });
  // Keeps changing the list while the workers report through it. Each passing monitor is taken out
  // before it goes out of scope, so the list keeps no pointer to a dead object.
  std::thread churn([&] {
    while (running) {
      TZMonitor passing;
      passing.OnMonitorEvent = [](const QString &, const QString &, const QString &, bool, double,
                                  int, int) {};
      MonitorList()->AddMonitor(&passing);
      MonitorList()->DeleteMonitor(&passing);
    }
  });
  for (std::thread &w : workers)
    w.join();
  // Cleared only after the workers have ended, so the list keeps changing for as long as
  // statements are being reported.
  running = false;
  churn.join();
  // Four workers, 150 statements each, a start and a finish event for each: 1200. The counter is
  // atomic because the handler runs for several workers at once.
  EXPECT_EQ(seen.load(), 4 * 150 * 2);
  counting.SetTransaction(nullptr);
}

TEST(MySqlComponents, KillsSessionsAndReadsWarnings) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession admin(server, db.Name());
  MySqlTestSession victim(server, db.Name());
  // The cast succeeds but leaves a warning quoting the text. It is read before any other statement
  // runs, since the server keeps warnings for the latest one only.
  admin.Transact->ExecSql("SELECT CAST('12abc' AS INTEGER)");
  EXPECT_TRUE(admin.Transact->MySqlHandle()->GetWarningMsg().contains("12abc"))
      << admin.Transact->MySqlHandle()->GetWarningMsg().toStdString();
  admin.Transact->Kill(victim.Transact->MySqlHandle()->ThreadID());
  EXPECT_THROW(victim.Transact->ExecSql("DO 1"), EZDatabaseError);
  EXPECT_THROW(admin.Transact->Kill(999999999), EDatabaseError);
}

TEST(MySqlComponents, SplitStatementsAllRunOnTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name());
  // The scripts share one session and build on each other: later ones use the table t1 made by the
  // first.
  const QStringList scripts = {
      "CREATE TABLE t1 (`a;b` VARCHAR(10), c INT); INSERT INTO t1 VALUES ('x;y', 1);",
      "/*!40101 SET @saved = @@sql_mode */;\n/*M!100100 SET @m = 1 */;\nSELECT * FROM t1;",
      "SELECT 'it\\'s; fine', \"dq;\" -- trailing; comment\n;\n# hash; comment\nSELECT 1--1;",
      "DELIMITER $$\nCREATE PROCEDURE p1()\nBEGIN\n  outer_block: BEGIN\n    DECLARE x INT "
      "DEFAULT 1;\n    IF x THEN SELECT 'a;b'; END IF;\n  END outer_block;\nEND$$\nDELIMITER ;\n"
      "CALL p1();",
      "CREATE FUNCTION f1(x INT) RETURNS INT DETERMINISTIC BEGIN RETURN CASE WHEN x > 0 THEN x "
      "ELSE 0 END; END;\nSELECT f1(3);",
      "CREATE TRIGGER tr1 BEFORE INSERT ON t1 FOR EACH ROW BEGIN SET NEW.c = NEW.c + 1; END;\n"
      "INSERT INTO t1 VALUES ('z', 1);",
      "DELIMITER //\nCREATE EVENT IF NOT EXISTS e1 ON SCHEDULE EVERY 1 DAY DISABLE DO BEGIN "
      "DELETE FROM t1 WHERE c < 0; END//\nDELIMITER ;\nDROP EVENT e1;",
  };
  std::unique_ptr<TZSqlScanner> scanner(s.Transact->CreateScanner());
  scanner->SetShowEol(true);
  int run = 0;
  for (const QString &script : scripts) {
    scanner->SetBuffer(script);
    for (;;) {
      int pos = 0, len = 0, line = 0;
      const QString sql = scanner->ExtractStatement(pos, len, line).trimmed();
      // The end is told by a length of 0, not by empty text: a piece may be blank once trimmed
      // while more statements follow, and such a piece is merely skipped.
      if (len == 0)
        break;
      if (sql.isEmpty() || scanner->IsNonexecutableStatement(sql))
        continue;
      EXPECT_NO_THROW(s.Transact->ExecSql(sql)) << sql.toStdString();
      ++run;
    }
  }
  // Three statements in the second script and two in each of the other six. DELIMITER lines are
  // filtered out as nonexecutable.
  EXPECT_EQ(run, 15);
  // Inserted as 1 and raised to 2 by the trigger, which shows that its body arrived whole.
  EXPECT_EQ(s.Transact->ExecFunc("c FROM t1 WHERE `a;b` = 'z'"), "2");
  EXPECT_EQ(s.Transact->ExecFunc("f1(-4)"), "0");
}

TEST(MySqlComponents, TlsAskedForIsRequiredWithOrWithoutACertificateAuthority) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  // The sandbox server offers no TLS. Asked for, with a CA or without, the
  // session is refused before the login instead of running in the clear.
  {
    MySqlTestSession plain(server, db.Name(), myctUtf8mb4, false);
    plain.Database->SetUseSSL(true);
    int code = 0;
    const QString error = errorOf([&] { plain.Transact->Connect(); }, &code);
    // 2026 is the client library's number for a failed SSL connection.
    EXPECT_EQ(code, 2026);
    EXPECT_TRUE(error.contains(QLatin1String("does not support"))) << error.toStdString();
    EXPECT_FALSE(plain.Transact->Connected());
  }
  MySqlTestSession verified(server, db.Name(), myctUtf8mb4, false);
  verified.Database->SetUseSSL(true);
  // The named file does not exist, so the refusal may come from loading it or from the server's
  // lack of TLS. Only a message about SSL or TLS is therefore required, not a number.
  verified.Database->SetSSLCA(QStringLiteral(TESSALY_TEST_DATA_DIR "/no-such-ca.pem"));
  int code = 0;
  const QString error = errorOf([&] { verified.Transact->Connect(); }, &code);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(error.contains("SSL", Qt::CaseInsensitive) || error.contains("TLS"))
      << error.toStdString();
  EXPECT_FALSE(verified.Transact->Connected());
}
