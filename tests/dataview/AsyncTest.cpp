// Runs on a worker thread: cancelling a statement on the server (KILL QUERY
// through the database's own connection, or the request over the HTTP
// tunnel), a frame that is busy, and freeing a frame while its statement
// still runs.

#include "tests/dataview/DataViewTestSupport.h"

#include "dataview/MyAsyncRunTh.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "shell/WaitingFm.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

using namespace dataview_test;

namespace {

// Exposes the cancel of one runner.
class TCancelProbeFrame : public TMyDataFrame {
public:
  using TMyDataFrame::TMyDataFrame;
  bool Cancel(TBaseAsyncRunThread *Runner, bool &Failed) {
    return CancelRunnerStatement(Runner, Failed);
  }
};

class AsyncTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Db->setProperty("AsyncQueryExecution", true);
  }
  // The server thread that runs the statement, 0 when none does (looked
  // up from an independent client session).
  unsigned long Running(const QString &sql) {
    const QStringList rows = ClientQuery(
        Server,
        QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO = '%1'").arg(sql));
    return rows.isEmpty() ? 0 : rows.first().toULong();
  }
  unsigned long WaitRunning(const QString &sql) {
    unsigned long id = 0;
    WaitUntil([&] { return (id = Running(sql)) != 0; });
    return id;
  }
  struct TEnd {
    bool Ended = false;
    bool Canceled = false;
    QString Message = QStringLiteral("unset");
  };
  static void Start(TMyDataFrame *f, const QString &sql, TEnd &end) {
    f->SetSQL(sql);
    f->ExecuteExt(
        nullptr,
        [&end](bool canceled, const QString &message, const QString &) {
          end.Ended = true;
          end.Canceled = canceled;
          end.Message = message;
        },
        nullptr);
  }
};

} // namespace

TEST_F(AsyncTest, CancellingKillsTheStatementThroughTheDatabasesConnection) {
  Connect();
  TStatementLog log;
  TMyDataFrame *f = NewFrame();
  ASSERT_TRUE(f->IsAsyncExec());
  TEnd end;
  // (an alias of its own: the other test runs its sleep on the same server at the same time)
  const QString sleep = QStringLiteral("SELECT SLEEP(30) AS cancelled");
  Start(f, sleep, end);
  EXPECT_TRUE(f->Executing());
  const unsigned long session = WaitRunning(sleep);
  ASSERT_NE(session, 0u);
  EXPECT_NE(session, Db->ThreadId());
  // The window stays usable, and a second run waits for the first.
  try {
    f->ExecQuery();
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(S(e.Message()), "Asynchronous query execution is in progress");
  }

  EXPECT_TRUE(f->AskCancelAsyncExecution(false, false));
  ASSERT_TRUE(WaitUntil([&] { return end.Ended; }));
  EXPECT_TRUE(end.Canceled);
  EXPECT_EQ(S(end.Message), "");
  EXPECT_FALSE(f->Executing());
  EXPECT_EQ(Running(sleep), 0u);
  QStringList sessions;
  EXPECT_EQ(log.Matching(QStringLiteral("KILL"), &sessions),
            QStringList{QStringLiteral("KILL QUERY %1").arg(session)});
  // The session survives its statement and runs the next one.
  end = TEnd();
  Start(f, QStringLiteral("SELECT CONNECTION_ID() AS id"), end);
  ASSERT_TRUE(WaitUntil([&] { return end.Ended; }));
  EXPECT_FALSE(end.Canceled);
  EXPECT_EQ(S(end.Message), "");
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("id"))->AsLargeInt(),
            static_cast<qint64>(session));
}

TEST_F(AsyncTest, ARunnerWithoutASessionHandleSendsNothing) {
  Connect();
  TStatementLog log;
  auto f = std::make_unique<TCancelProbeFrame>();
  f->SetShowExceptions(false);
  f->SetDatabase(Db.get());
  auto *runner = new TMyAsyncRunThread(f.get(), f->qData(), nullptr, false);
  bool failed = true;
  EXPECT_FALSE(f->Cancel(runner, failed));
  EXPECT_FALSE(failed);
  EXPECT_TRUE(log.Matching(QStringLiteral("KILL")).isEmpty());
  delete runner;
  f->qData()->EnableControls();
}

TEST_F(AsyncTest, AStatementOverTheHttpTunnelIsCancelledByItsRequest) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  Db->SetHttpProxyEnable(true);
  Db->SetHttpProxy(url);
  Connect();
  TStatementLog log;
  TMyDataFrame *f = NewFrame();
  ASSERT_TRUE(f->IsAsyncExec());
  TEnd end;
  const QString sleep = QStringLiteral("SELECT SLEEP(8) AS s");
  Start(f, sleep, end);
  ASSERT_NE(WaitRunning(sleep), 0u);
  EXPECT_TRUE(f->AskCancelAsyncExecution(false, false));
  // The wait ends with the request, well before the statement would.
  ASSERT_TRUE(WaitUntil([&] { return end.Ended; }, 5000));
  EXPECT_TRUE(end.Canceled);
  EXPECT_EQ(S(end.Message), "");
  EXPECT_TRUE(log.Matching(QStringLiteral("KILL")).isEmpty());
}

TEST_F(AsyncTest, FreeingABusyFrameCancelsItsStatementFirst) {
  Connect();
  TMyDataFrame *f = NewFrame();
  TEnd end;
  const QString sleep = QStringLiteral("SELECT SLEEP(30) AS s");
  Start(f, sleep, end);
  const unsigned long session = WaitRunning(sleep);
  ASSERT_NE(session, 0u);
  Free(f);
  EXPECT_EQ(Running(sleep), 0u);
  EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(Server, session); }, 5000));
}

TEST_F(AsyncTest, AFrameFreedWhileAStatementCannotBeStoppedLeavesItsSessionToTheRunner) {
  TDialogLog dialogs;
  Connect();
  TMyDataFrame *f = NewFrame();
  TEnd end;
  const QString sleep = QStringLiteral("SELECT SLEEP(3) AS s");
  Start(f, sleep, end);
  const unsigned long session = WaitRunning(sleep);
  ASSERT_NE(session, 0u);
  // Without the database's connection no KILL can be sent.
  Db->Disconnect();
  Free(f);
  EXPECT_EQ(dialogs.Shown.size(), 1);
  // The statement runs to its end on the session the runner now owns;
  // then the session goes, and the freed frame hears nothing of it.
  EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(Server, session); }));
  EXPECT_FALSE(end.Ended);
}

TEST_F(AsyncTest, TheElapsedTimeReachesTheCallerWhileTheStatementRuns) {
  Connect();
  TMyDataFrame *f = NewFrame();
  std::vector<double> times;
  bool ended = false;
  f->SetSQL(QStringLiteral("SELECT SLEEP(2.5) AS s"));
  f->ExecuteExt(
      nullptr, [&](bool, const QString &, const QString &) { ended = true; },
      [&](double time) { times.push_back(time); });
  ASSERT_TRUE(WaitUntil([&] { return ended; }));
  ASSERT_GE(times.size(), 1u);
  // A fraction of a day, growing.
  EXPECT_GT(times.back() * 86400.0, 0.5);
  EXPECT_LT(times.back() * 86400.0, 60.0);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_FALSE(dmTimer->Timer()->isActive());
}

TEST_F(AsyncTest, WithoutAsynchronousExecutionTheCallWaitsOffThisThreadAndCancelStopsIt) {
  Db->setProperty("AsyncQueryExecution", false);
  Connect();
  const QString tag = QString::number(QCoreApplication::applicationPid());
  struct TCase {
    const char *Name;
    QString Sql;
    bool Open;
  };
  const TCase cases[] = {
      {"open", QStringLiteral("SELECT SLEEP(30) AS waited_%1").arg(tag), true},
      {"exec", QStringLiteral("DO SLEEP(30) + %1").arg(tag), false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TStatementLog log;
    TMyDataFrame *f = NewFrame();
    ASSERT_FALSE(f->IsAsyncExec());
    f->SetSQL(c.Sql);
    // What this thread sees while the call waits: it serves its timers, the
    // frame is busy and its waiting panel offers Cancel.
    unsigned long session = 0;
    bool busy = false, offered = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if ((session = Running(c.Sql)) == 0)
        return;
      poll.stop();
      busy = f->Executing();
      offered = f->frmWaiting()->Started() && f->frmWaiting()->Stoppable() &&
                f->frmWaiting()->buCancel()->isEnabled();
      f->frmWaiting()->buCancel()->click();
    });
    poll.start();
    QString error = QStringLiteral("none");
    try {
      c.Open ? f->Execute() : f->ExecQuery();
    } catch (const EDatabaseError &e) {
      error = e.Message();
    }
    ASSERT_NE(session, 0u);
    EXPECT_NE(session, Db->ThreadId());
    EXPECT_TRUE(busy);
    EXPECT_TRUE(offered);
    // Stopped by the user: no message of the server's, and nothing left running.
    EXPECT_EQ(S(error), "");
    EXPECT_TRUE(f->Canceled());
    EXPECT_FALSE(f->Executing());
    EXPECT_FALSE(f->frmWaiting()->Started());
    EXPECT_EQ(Running(c.Sql), 0u);
    EXPECT_EQ(log.Matching(QStringLiteral("KILL")),
              QStringList{QStringLiteral("KILL QUERY %1").arg(session)});
    // The same session runs the next statement, which ends by itself.
    f->SetSQL(QStringLiteral("SELECT CONNECTION_ID() AS id"));
    f->Execute();
    EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("id"))->AsLargeInt(),
              static_cast<qint64>(session));
  }
}

TEST_F(AsyncTest, WithoutAsynchronousExecutionAServerErrorStillReachesTheCaller) {
  Db->setProperty("AsyncQueryExecution", false);
  Connect();
  TMyDataFrame *f = NewFrame();
  ASSERT_FALSE(f->IsAsyncExec());
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "exec");
    f->SetSQL(open ? QStringLiteral("SELECT no_such_column FROM DUAL")
                   : QStringLiteral("DELETE FROM no_such_table"));
    QString error;
    try {
      open ? f->Execute() : f->ExecQuery();
    } catch (const EDatabaseError &e) {
      error = e.Message();
    }
    EXPECT_TRUE(error.contains(open ? QStringLiteral("Unknown column 'no_such_column'")
                                    : QStringLiteral("no_such_table' doesn't exist")))
        << S(error);
    EXPECT_FALSE(f->Canceled());
    EXPECT_FALSE(f->Executing());
  }
}

// While a statement opens on its runner, the data set is the runner's: the
// navigator's Append waits disabled and its hint says why; once the rows have
// been read it appends a row that reaches the server.
TEST_F(AsyncTest, AppendWaitsWithItsHintUntilTheRowsHaveBeenRead) {
  Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20))"));
  Exec(QStringLiteral("INSERT INTO t VALUES (1, 'one'), (2, 'two')"));
  Connect();
  TMyDataFrame *f = NewFrame();
  ASSERT_TRUE(f->IsAsyncExec());
  f->resize(600, 300);
  f->SetShowExceptions(true);
  f->show();
  QApplication::setActiveWindow(f);
  QToolButton *append = f->Navigator()->Button(nbAppend);
  f->SetSQL(QStringLiteral("SELECT * FROM t WHERE SLEEP(2) = 0"));
  f->Execute();
  ASSERT_TRUE(f->Executing());
  EXPECT_TRUE(WaitUntil([&] {
    return append->toolTip() == QStringLiteral("Append Record (once the rows have been read)");
  })) << S(append->toolTip());
  EXPECT_TRUE(f->Executing());
  EXPECT_FALSE(append->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !f->Executing() && f->RootView(); }));
  EXPECT_TRUE(WaitUntil([&] { return append->toolTip() == QStringLiteral("Append Record"); }))
      << S(append->toolTip());
  ASSERT_TRUE(WaitUntil([&] { return append->isEnabled(); }));
  TDataGridTableView *v = f->RootView();
  v->setFocus();
  QTest::mouseClick(append, Qt::LeftButton);
  ASSERT_EQ(f->qData()->State(), dsInsert);
  v->SetFocusedItem(0);
  QTest::keyClicks(v, QStringLiteral("3"));
  ASSERT_TRUE(WaitUntil(
      [&] { return QApplication::focusWidget() && QApplication::focusWidget() != v; }, 3000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM t WHERE id = 3")), QStringList({"1"}));
  Free(f);
}
