// The frame's transactions: the close question in both orders, commit
// without asking, a failed commit on close, edits that cannot be posted,
// and the keep-alive of a transaction-safe session.

#include "tests/dataview/DataViewTestSupport.h"

#include "dataaccess/direct/SSHFwd.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace dataview_test;

namespace {

class TransactionTest : public FrameTest {
protected:
  // InnoDB is named because the tests depend on rollback, which a table without transactions would
  // ignore. UseTransactions is set before Connect and before a test makes its frame; tests that
  // need other settings change them first and then create theirs.
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO t VALUES (1, 'one')"));
    Db->setProperty("UseTransactions", true);
    Connect();
  }
  // A frame with one row inserted in its open transaction.
  TMyDataFrame *Changed(int id) {
    TMyDataFrame *f = NewFrame();
    f->SetSQL(QStringLiteral("INSERT INTO t VALUES (%1, 'new')").arg(id));
    f->ExecQuery();
    return f;
  }
  // The row is looked up through Rows and not through the frame, so a row still pending in the
  // frame's transaction gives false, just like one rolled back.
  bool Committed(int id) {
    return !Rows(QStringLiteral("SELECT id FROM t WHERE id = %1").arg(id)).isEmpty();
  }
};

} // namespace

TEST_F(TransactionTest, TheCloseQuestionCommitsRollsBackOrCancelsInEitherOrder) {
  TDialogLog dialogs;
  TMyDataFrame *f = Changed(10);
  EXPECT_TRUE(f->TransactSafe());
  ASSERT_TRUE(f->HasUncommitedChanges());
  EXPECT_FALSE(Committed(10)); // not seen from another session yet
  // The reply is set up before CloseTran, because the question opens inside that call and has to
  // be answered while it runs.
  dialogs.Click(QStringLiteral("Commit"));
  // The first argument adds a Cancel button and the second puts Rollback first, as the button
  // lists checked here and below show. True means the transaction is over and the caller may go
  // on.
  EXPECT_TRUE(f->CloseTran(true, false));
  EXPECT_TRUE(Committed(10));
  EXPECT_EQ(S(dialogs.Shown.value(0)),
            "There is an uncommitted transaction. Do you want to commit or roll it back?");
  EXPECT_EQ(dialogs.Buttons.value(0), (QStringList{"Commit", "Rollback", "Cancel"}));

  f->SetSQL(QStringLiteral("INSERT INTO t VALUES (11, 'new')"));
  // The frame is used again after the commit: this statement opens a new transaction, so there is
  // something to ask about again.
  f->ExecQuery();
  dialogs.Click(QStringLiteral("Rollback"));
  EXPECT_TRUE(f->CloseTran(true, false));
  EXPECT_FALSE(f->HasUncommitedChanges());
  EXPECT_FALSE(Committed(11));

  f->SetSQL(QStringLiteral("INSERT INTO t VALUES (12, 'new')"));
  f->ExecQuery();
  dialogs.Click(QStringLiteral("Cancel"));
  // False tells the caller to stop closing. Row 12 stays pending and is what the next question
  // decides on.
  EXPECT_FALSE(f->CloseTran(true, false));
  EXPECT_TRUE(f->HasUncommitedChanges());

  // Rollback first: the first button rolls back, the second commits.
  dialogs.Answer(101);
  EXPECT_TRUE(f->CloseTran(false, true));
  // Index 3 is the fourth question, after the ones answered with Commit, Rollback and Cancel.
  EXPECT_EQ(dialogs.Buttons.value(3), (QStringList{"Rollback", "Commit"}));
  EXPECT_FALSE(Committed(12));
  f->SetSQL(QStringLiteral("INSERT INTO t VALUES (13, 'new')"));
  f->ExecQuery();
  // With Rollback first, 101 picked the first button and rolled row 12 back; 102 picks the second
  // and commits row 13.
  dialogs.Answer(102);
  EXPECT_TRUE(f->CloseTran(false, true));
  EXPECT_TRUE(Committed(13));
}

TEST_F(TransactionTest, AQuestionWithoutCancelIgnoresEscapeAndTheCloseBox) {
  TDialogLog dialogs;
  TMyDataFrame *f = Changed(20);
  bool stillShown = false;
  // The callback runs while the question is open and before Rollback is clicked. It tries both
  // ways of dismissing the dialog and then notes whether it is still visible.
  dialogs.Click(QStringLiteral("Rollback"), [&](QDialog *dialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    stillShown = dialog->isVisible();
  });
  EXPECT_TRUE(f->CloseTran(false, false));
  EXPECT_TRUE(stillShown);
  EXPECT_FALSE(Committed(20));
}

TEST_F(TransactionTest, AutoCommitCommitsOnCloseWithoutAsking) {
  TDialogLog dialogs;
  Db->setProperty("AutoCommit", true);
  TMyDataFrame *f = Changed(30);
  f->CloseTransaction();
  EXPECT_TRUE(dialogs.Shown.isEmpty());
  EXPECT_TRUE(Committed(30));
  // Without changes the transaction just ends.
  f->CloseTransaction();
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(TransactionTest, AFailedCommitOnCloseShowsOneErrorAndEndsRolledBack) {
  TDialogLog dialogs;
  Db->setProperty("AutoCommit", true);
  TMyDataFrame *f = Changed(40);
  // Killing the session on the server leaves the frame believing its transaction is open, so the
  // commit inside CloseTransaction has to fail. The server itself rolls back the work of a killed
  // session.
  ASSERT_TRUE(
      ExecOnSandbox(Server, QStringLiteral("KILL %1").arg(SessionOf(f->trData()))).isEmpty());
  f->CloseTransaction();
  // Exactly one message: the rollback that follows on the dead session must not add a second.
  ASSERT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join("\n"));
  EXPECT_TRUE(dialogs.Shown[0].startsWith(
      QStringLiteral("Errors occured during transaction commit. Transaction "
                     "will be rolled back")))
      << S(dialogs.Shown[0]);
  // Closing clears the mark even though the commit failed. A plain Commit behaves differently and
  // keeps the mark until Rollback is called, as the last test shows.
  EXPECT_FALSE(f->HasUncommitedChanges());
  EXPECT_FALSE(Committed(40));
}

TEST_F(TransactionTest, WithoutTransactionsNothingIsAskedAndEveryChangeIsAtOnceOnTheServer) {
  TDialogLog dialogs;
  // Switched off before Changed creates the frame, so the frame works without a transaction from
  // its first statement.
  Db->setProperty("UseTransactions", false);
  TMyDataFrame *f = Changed(50);
  EXPECT_FALSE(f->TransactSafe());
  EXPECT_FALSE(f->HasUncommitedChanges());
  EXPECT_TRUE(Committed(50));
  EXPECT_TRUE(f->CloseTran(true, false));
  EXPECT_TRUE(dialogs.Shown.isEmpty());
  // With no transaction to hold open, the keep-alive timer does not run.
  EXPECT_FALSE(f->PingTimer()->isActive());
}

TEST_F(TransactionTest, AnEditThatCannotBePostedStaysAndStopsTheCaller) {
  TDialogLog dialogs;
  Exec(QStringLiteral("INSERT INTO t VALUES (2, 'two')"));
  TMyDataFrame *f = NewFrame();
  // With exceptions shown, a failed post ends up as a dialog that the test can read, while
  // PostAllIfEditing reports it by returning false.
  f->SetShowExceptions(true);
  f->SetSQL(QStringLiteral("SELECT * FROM t ORDER BY id"));
  f->Execute();
  TDataSet *q = f->Query();
  q->First();
  q->Edit();
  q->FieldByName(QStringLiteral("id"))->SetAsInteger(2); // the key of the next row
  EXPECT_FALSE(f->PostAllIfEditing(false));
  // The dataset stays in edit state, so the typed value is still there to be corrected and posted
  // again.
  EXPECT_EQ(q->State(), dsEdit);
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Duplicate entry"))) << S(dialogs.Shown[0]);
  // Committing stops there too: nothing is committed without the edit.
  f->Commit();
  EXPECT_EQ(q->State(), dsEdit);
  // Key 3 is free, so the same edit now goes through: row 1 becomes row 3, and rows 2 and 3
  // remain.
  q->FieldByName(QStringLiteral("id"))->SetAsInteger(3);
  EXPECT_TRUE(f->PostAllIfEditing(false));
  f->Commit();
  EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM t ORDER BY id")),
            (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(TransactionTest, ATransactionSafeSessionIsKeptAliveBeyondTheServersWaitTimeout) {
  // Interactive sessions take interactive_timeout as their wait_timeout; it
  // is lowered only while this test's sessions connect.
  Db->Disconnect();
  Db->setProperty("Interactive", true);
  // The global setting applies to every later interactive session on this server, so its old value
  // is kept to be put back.
  const QStringList old =
      ClientQuery(Server, QStringLiteral("SELECT @@GLOBAL.interactive_timeout"));
  ASSERT_EQ(old.size(), 1);
  ASSERT_TRUE(
      ExecOnSandbox(Server, QStringLiteral("SET GLOBAL interactive_timeout = 10")).isEmpty());
  TMyDataFrame *f = nullptr;
  unsigned long session = 0;
  {
    // The destructor puts the old value back when the inner block ends, also when a failed ASSERT
    // returns early. That is why f and session are declared outside the block: they are needed
    // after it.
    struct Restore {
      const tessaly::test::MySqlServer &S;
      QString Value;
      ~Restore() {
        ExecOnSandbox(S, QStringLiteral("SET GLOBAL interactive_timeout = %1").arg(Value));
      }
    } restore{Server, old.first()};
    // A session copies the timeout when it connects, so this one keeps 10 seconds after the global
    // value is restored.
    ASSERT_TRUE(Db->Connect());
    f = NewFrame();
    f->SetSQL(QStringLiteral("SELECT @@SESSION.wait_timeout AS w"));
    f->Execute();
    session = SessionOf(f->trData());
  }
  ASSERT_EQ(Db->ConnectionWaitTimeout(), 10);
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("w"))->AsInteger(), 10);
  // 9000 ms is one second short of the 10 second timeout, so a ping arrives before the server
  // would drop the session.
  EXPECT_EQ(f->PingTimer()->interval(), 9000);
  EXPECT_TRUE(f->PingTimer()->isActive());
  // The condition is never true, so this waits the full 30 seconds, three times the timeout. An
  // idle session would be closed well before the end.
  WaitUntil([] { return false; }, 30000);
  EXPECT_TRUE(ProcessExists(Server, session));
  f->SetSQL(QStringLiteral("SELECT CONNECTION_ID() AS id"));
  ASSERT_NO_THROW(f->Execute());
  // An equal connection id proves that the old session survived. A silent reconnect would also let
  // the query succeed, but under a new id.
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("id"))->AsLargeInt(),
            static_cast<qint64>(session));
}

TEST_F(TransactionTest, AnEditLeftByALostSessionIsPostedAgainOnlyWhenReconnectingIsOn) {
  for (const bool reconnect : {true, false}) {
    SCOPED_TRACE(reconnect ? "reconnect on" : "reconnect off");
    Db->Disconnect();
    // The options are changed while disconnected, so the Connect below starts each pass with its
    // own settings.
    Db->setProperty("UseTransactions", false);
    Db->SetPerformanceOptions(reconnect ? TMyDatabase::mpoReconnect : 0);
    Connect();
    // The first pass leaves the name as 'typed', so the table is put back to one known row before
    // each pass.
    Exec(QStringLiteral("DELETE FROM t"));
    Exec(QStringLiteral("INSERT INTO t VALUES (1, 'one')"));
    TDialogLog dialogs;
    TMyDataFrame *f = NewFrame();
    f->SetShowExceptions(true);
    f->SetSQL(QStringLiteral("SELECT * FROM t ORDER BY id"));
    f->Execute();
    TDataSet *q = f->Query();
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("typed"));
    // The session is killed between the typing and the post, so the post is the first to meet the
    // loss.
    ASSERT_TRUE(
        ExecOnSandbox(Server, QStringLiteral("KILL %1").arg(SessionOf(f->trData()))).isEmpty());
    // The first post finds the session gone; the typed value stays for the next.
    bool posted = false;
    // Up to three posts, ending at the first that succeeds. With reconnecting on, one of them must
    // get through; with it off, all three fail and the row keeps 'one'.
    for (int attempt = 0; attempt < 3 && !posted; ++attempt) {
      posted = f->PostAllIfEditing(false);
      if (!posted) {
        EXPECT_EQ(q->State(), dsEdit);
        EXPECT_EQ(q->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("typed"));
      }
    }
    EXPECT_EQ(posted, reconnect) << S(dialogs.Shown.join("\n"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM t")),
              QStringList{reconnect ? QStringLiteral("typed") : QStringLiteral("one")});
    if (!reconnect) {
      ASSERT_FALSE(dialogs.Shown.isEmpty());
      EXPECT_TRUE(dialogs.Shown.last().contains(QStringLiteral("gone away")) ||
                  dialogs.Shown.last().contains(QStringLiteral("Lost connection")))
          << S(dialogs.Shown.last());
      // The edit could not be posted, so it is given up before the frame is freed.
      q->Cancel();
    }
    Free(f);
  }
}

TEST_F(TransactionTest, ALostTransactionSafeSessionIsNotReplacedBehindTheFramesBack) {
  // Reconnecting is on, but a new session would run the next statements
  // outside the frame's transaction, each committed at once.
  Db->Disconnect();
  Db->SetPerformanceOptions(TMyDatabase::mpoReconnect);
  Connect();
  TDialogLog dialogs;
  TMyDataFrame *f = Changed(60);
  ASSERT_TRUE(f->HasUncommitedChanges());
  ASSERT_TRUE(
      ExecOnSandbox(Server, QStringLiteral("KILL %1").arg(SessionOf(f->trData()))).isEmpty());
  // Three tries, for rows 61 to 63, because the first may only discover the loss; a later one
  // would be where a quiet reconnect slips in and commits a row by itself.
  for (int attempt = 0; attempt < 3; ++attempt) {
    f->SetSQL(QStringLiteral("INSERT INTO t VALUES (%1, 'after')").arg(61 + attempt));
    EXPECT_ANY_THROW(f->ExecQuery());
  }
  // Row 60 went with the killed session, whose open transaction the server rolled back.
  EXPECT_FALSE(Committed(60));
  EXPECT_FALSE(Committed(61));
  EXPECT_FALSE(Committed(62));
  EXPECT_FALSE(Committed(63));
}

TEST_F(TransactionTest, ASessionLostInsideATransactionTheUserOpenedIsReportedUntilItEnds) {
  Db->Disconnect();
  // The frame opens no transaction of its own here. The only one comes from the START TRANSACTION
  // text below, so it has to be noticed from the statements that are run.
  Db->setProperty("UseTransactions", false);
  Db->SetPerformanceOptions(TMyDatabase::mpoReconnect);
  Connect();
  TMyDataFrame *f = NewFrame();
  auto run = [f](const QString &sql) {
    f->SetSQL(sql);
    f->ExecQuery();
  };
  ASSERT_NO_THROW(run(QStringLiteral("START TRANSACTION")));
  ASSERT_NO_THROW(run(QStringLiteral("INSERT INTO t VALUES (80, 'in')")));
  ASSERT_TRUE(
      ExecOnSandbox(Server, QStringLiteral("KILL %1").arg(SessionOf(f->trData()))).isEmpty());
  // No new session takes the statements behind the user's back.
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_ANY_THROW(run(QStringLiteral("INSERT INTO t VALUES (%1, 'after')").arg(81 + attempt)));
  EXPECT_FALSE(Committed(80));
  EXPECT_FALSE(Committed(81));
  EXPECT_FALSE(Committed(83));
  // The user ends the transaction: the next statement gets a new session.
  try {
    // The session is already dead, so this may throw or not, and both are accepted. What counts is
    // that it ends the lost transaction.
    run(QStringLiteral("ROLLBACK"));
  } catch (...) {
  }
  EXPECT_NO_THROW(run(QStringLiteral("INSERT INTO t VALUES (90, 'later')")));
  // No transaction is open in the new session, so row 90 is visible at once.
  EXPECT_TRUE(Committed(90));
  EXPECT_FALSE(Committed(80));
}

TEST_F(TransactionTest, AnEditIsPostedThroughTheSshForwardOpenedAgainAfterItDied) {
  TESSALY_REQUIRE_SSHD(ssh);
  // An SSH engine of the test's own whose known hosts trust a private sshd.
  QTemporaryDir dir;
  // A random id in the key gives each run its own settings, apart from those of other runs.
  const QString key = QStringLiteral("Software\\TessalyTest\\FrameSSH-") +
                      QUuid::createUuid().toString(QUuid::Id128);
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    reg.WriteString(QStringLiteral("KnownHostsFile"), dir.filePath(QStringLiteral("known_hosts")));
  }
  // The engine is given the key only after KnownHostsFile has been written there.
  SSHInitEngine(HKEY_CURRENT_USER, key);
  // The guard also frees the sessions when an ASSERT returns early. Locals go in reverse order, so
  // it runs after sshd is destroyed and before the temporary directory with the known hosts is
  // removed.
  const auto freeSessions = qScopeGuard([] { SshFreeSessions(); });
  auto sshd = std::make_unique<tessaly::test::PrivateSshd>(ssh);
  ASSERT_TRUE(sshd->Running()) << sshd->Log().constData();
  // The port is remembered because the second server must listen on the same one: both the known
  // hosts entry and the database settings name it.
  const int sshPort = sshd->Port();
  {
    QFile pub(ssh.HostKeyFile);
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile kh(dir.filePath(QStringLiteral("known_hosts")));
    ASSERT_TRUE(kh.open(QIODevice::WriteOnly));
    // A known hosts line for a given port has the form [host]:port, key type, key. Parts 0 and 1
    // of the public key file are the type and the key; a trailing comment is left out. The end of
    // the block closes the file, so the line is on disk before the connection reads it.
    kh.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(sshPort) + " " +
             parts.value(0) + " " + parts.value(1) + "\n");
  }
  Db->Disconnect();
  Db->setProperty("UseTransactions", false);
  Db->SetSSHEnabled(true);
  Db->SetSSHHost(ssh.Host);
  Db->SetSSHPort(sshPort);
  Db->SetSSHLogin(ssh.User);
  Db->SetSSHPassword(ssh.Password);
  Connect();
  TDialogLog dialogs;
  TMyDataFrame *f = NewFrame();
  f->SetShowExceptions(true);
  f->SetSQL(QStringLiteral("SELECT * FROM t ORDER BY id"));
  f->Execute();
  TDataSet *q = f->Query();
  q->First();
  q->Edit();
  q->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("typed"));

  // The SSH server goes away with the forward: the post says why and keeps the row.
  sshd->stop();
  // Checked first, so that the failure of the post below is known to come from a dead forward.
  ASSERT_FALSE(SshTunnelIsAlive(Db->SSHListenPort()));
  EXPECT_FALSE(f->PostAllIfEditing(false));
  EXPECT_EQ(q->State(), dsEdit);
  EXPECT_EQ(q->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("typed"));
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("SSH server"))) << S(dialogs.Shown[0]);
  // Emptied so that the check after the next post sees only messages from that post.
  dialogs.Shown.clear();
  // It comes back.
  sshd = std::make_unique<tessaly::test::PrivateSshd>(ssh, sshPort);
  ASSERT_TRUE(sshd->Running()) << sshd->Log().constData();

  // Nothing is typed again and Connect is not called: the post itself has to open the forward and
  // send the edit that was kept.
  EXPECT_TRUE(f->PostAllIfEditing(false)) << S(dialogs.Shown.join("\n"));
  EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join("\n"));
  // The port is asked for again and not remembered, so the check holds even if the new forward
  // listens elsewhere.
  EXPECT_TRUE(SshTunnelIsAlive(Db->SSHListenPort()));
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM t")), QStringList{QStringLiteral("typed")});
  Free(f);
  Db->Disconnect();
}

TEST_F(TransactionTest, AfterALostTransactionIsRolledBackTheNextStatementGetsANewSession) {
  TDialogLog dialogs;
  TMyDataFrame *f = Changed(70);
  ASSERT_TRUE(
      ExecOnSandbox(Server, QStringLiteral("KILL %1").arg(SessionOf(f->trData()))).isEmpty());
  f->SetShowExceptions(true);
  // The commit fails and says so; the changes stay marked as not committed.
  f->Commit();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Lost connection"))) << S(dialogs.Shown[0]);
  // The mark stays because the user has not yet decided about the lost changes; only the Rollback
  // below clears it.
  EXPECT_TRUE(f->HasUncommitedChanges());
  EXPECT_FALSE(Committed(70));
  // Rolling back ends the lost transaction.
  f->Rollback();
  EXPECT_FALSE(f->HasUncommitedChanges());
  // The next statements run in a new session, inside a new transaction.
  f->SetSQL(QStringLiteral("INSERT INTO t VALUES (71, 'new')"));
  ASSERT_NO_THROW(f->ExecQuery());
  EXPECT_TRUE(f->HasUncommitedChanges());
  // Row 71 is not visible before Commit, which shows that the new session is inside a transaction
  // and does not commit each statement.
  EXPECT_FALSE(Committed(71));
  f->Commit();
  EXPECT_TRUE(Committed(71));
  // Row 70 is lost for good: the new session does not repeat statements from the old transaction.
  EXPECT_FALSE(Committed(70));
}
