// Running statements and queries in a frame: result texts, several result
// sets as grid tabs, warnings, errors, editability of a result, several
// statements in one run and the frame's sessions.

#include "tests/dataview/DataViewTestSupport.h"

#include "appcore/MyClassFactory.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"

#include <QTabBar>
#include <QVBoxLayout>

using namespace dataview_test;

namespace {

// Runs statements through a frame and checks what a user would see: the result message, the grid's
// tabs, the status text and whether a result can be edited. Open is for statements that return
// rows and Run for those that do not; both replace the frame's SQL first, and Result reads the
// message of the latest run. Other tests look at the server sessions behind the frame, comparing
// thread ids with the server's process list. Options such as AsyncQueryExecution are properties of
// the shared Db object and are set before the frame that should follow them is made.
class ExecutionTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20), doc BLOB) "
                        "ENGINE=InnoDB"));
    // seq_1_to_40 is a virtual table of MariaDB's Sequence engine, so the fixture needs that
    // server. It gives ids 1 to 40 named n1 to n40, with doc NULL.
    Exec(QStringLiteral("INSERT INTO t SELECT seq, CONCAT('n', seq), NULL FROM seq_1_to_40"));
    // Left empty, so joins with u return nothing until a test adds a row.
    Exec(QStringLiteral("CREATE TABLE u (id INT PRIMARY KEY, t_id INT)"));
    Connect();
  }
  // Runs a statement that returns rows.
  static void Open(TMyDataFrame *f, const QString &sql) {
    f->SetSQL(sql);
    f->Execute();
  }
  // For statements without a result set; ExecQuery takes the place of Execute.
  static void Run(TMyDataFrame *f, const QString &sql) {
    f->SetSQL(sql);
    f->ExecQuery();
  }
  static QString Result(TMyDataFrame *f) {
    bool nonFatal = false;
    // The flag is an out parameter that these tests do not look at.
    return f->GetExecResultMsg(nonFatal);
  }
};

} // namespace

TEST_F(ExecutionTest, ResultTextsOfStatementsAndQueries) {
  TMyDataFrame *f = NewFrame();
  // All three names really change, from n1, n2 and n3 to x, so the count is 3 whether the server
  // reports matched or changed rows.
  Run(f, QStringLiteral("UPDATE t SET name = 'x' WHERE id <= 3"));
  EXPECT_TRUE(Result(f).startsWith(QStringLiteral("Query OK, 3 rows affected ("))) << S(Result(f));
  Open(f, QStringLiteral("SELECT * FROM t WHERE id > 1000"));
  EXPECT_TRUE(Result(f).startsWith(QStringLiteral("Empty set ("))) << S(Result(f));
  Open(f, QStringLiteral("SELECT * FROM t WHERE id <= 25"));
  EXPECT_TRUE(Result(f).startsWith(QStringLiteral("25 rows fetched ("))) << S(Result(f));
  EXPECT_TRUE(Result(f).endsWith(QLatin1Char(')')));
  // Both numbers are 25 because the fixture turns LoadAllRowsMode on.
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 25/25");
  EXPECT_FALSE(f->dgData()->TabsVisible());
  // A statement after it fetches nothing: no count is left standing.
  Run(f, QStringLiteral("UPDATE t SET name = 'y' WHERE id = 1"));
  f->UpdateStatusBarText();
  EXPECT_EQ(S(f->StatusText(0)), "");
}

TEST_F(ExecutionTest, ThreeResultSetsShowAsThreeTabsAndWarningsComeFirst) {
  Exec(QStringLiteral("CREATE PROCEDURE three() BEGIN SELECT 1 AS a; SELECT 2 AS b, 3 AS c; "
                      "SELECT name FROM t WHERE id <= 4; END"));
  TMyDataFrame *f = NewFrame();
  // The server ends a CALL with a status result that has no rows; the message and the tabs must
  // count only the three SELECTs.
  Open(f, QStringLiteral("CALL three()"));
  EXPECT_TRUE(Result(f).startsWith(QStringLiteral("3 recordsets returned ("))) << S(Result(f));
  ASSERT_EQ(f->dgData()->LevelCount(), 3);
  EXPECT_TRUE(f->dgData()->TabsVisible());
  EXPECT_EQ(f->dgData()->Levels(2)->View()->RecordCount(), 4);
  EXPECT_EQ(f->dgData()->Levels(1)->View()->model()->columnCount(), 2);
  // Further result sets make every result read-only.
  EXPECT_TRUE(TBaseDataFrame::IsReadOnlyDataSet(f->qData()));
  // The rule covers a dataset from the frame's record set list as well as the main one.
  EXPECT_TRUE(TBaseDataFrame::IsReadOnlyDataSet(f->RecordSetList().value(1)));

  // The cast yields 12 and a warning, and the warning's text must stand on its own line before the
  // row count.
  Open(f, QStringLiteral("SELECT CAST('12abc' AS SIGNED) AS v"));
  const QString text = Result(f);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Truncated incorrect INTEGER value: '12abc'\n1 row "
                                             "fetched (")))
      << S(text);
  // A new run leaves one tab.
  EXPECT_EQ(f->dgData()->LevelCount(), 1);
}

TEST_F(ExecutionTest, ServerErrorsReachTheCallerWithTheServersText) {
  TMyDataFrame *f = NewFrame();
  f->SetSQL(QStringLiteral("SELECT * FROM no_such_table"));
  try {
    f->Execute();
    FAIL() << "no error";
  } catch (const Exception &e) {
    // Only the table's name is looked for, so the test does not hang on the wording of the
    // server's message.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no_such_table"))) << S(e.Message());
  }
  EXPECT_FALSE(f->Active());
  // The error left Execute as an exception, so both busy flags must have been reset on that path
  // too.
  EXPECT_FALSE(f->Executing());
  EXPECT_FALSE(f->InExecute());
  // The frame works on after the error.
  Open(f, QStringLiteral("SELECT 1"));
  EXPECT_TRUE(f->Active());
}

TEST_F(ExecutionTest, AQueryResultIsEditableOnlyWhenItReadsOneTable) {
  // The derived table case reads only t in the end but still counts as read-only, and the
  // lower-case statement shows that keyword case does not matter.
  struct Case {
    const char *sql;
    bool readOnly;
  } cases[] = {
      {"SELECT * FROM t WHERE id > 30", false},
      {"select id, name from t where id between 2 and 5", false},
      {"SELECT * FROM t, u", true},
      {"SELECT * FROM t JOIN u ON u.t_id = t.id", true},
      {"SELECT * FROM (SELECT * FROM t) d", true},
  };
  for (const Case &c : cases) {
    TMyDataFrame *f = NewFrame();
    Open(f, QString::fromLatin1(c.sql));
    EXPECT_EQ(TBaseDataFrame::IsReadOnlyDataSet(f->qData()), c.readOnly) << c.sql;
  }
  // A table window decides by the table, not by the statement.
  TMyDataFrame *table = NewFrame(1);
  table->SetTableName(QStringLiteral("t"));
  table->Execute();
  EXPECT_FALSE(TBaseDataFrame::IsReadOnlyDataSet(table->qData()));
}

TEST_F(ExecutionTest, AnEditInTheGridReachesTheServerAndAReadOnlyResultRefusesIt) {
  TMyDataFrame *f = NewFrame();
  Open(f, QStringLiteral("SELECT id, name FROM t WHERE id <= 5"));
  QAbstractItemModel *m = f->RootView()->model();
  // Row 1, column 1 is the name of id 2, as both indexes count from 0. The value stays in the row
  // being edited until it is posted, hence the key press that follows.
  ASSERT_TRUE(m->setData(m->index(1, 1), QStringLiteral("edited")));
  PostWithCtrlEnter(f->RootView());
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM t WHERE id = 2")),
            QStringList{QStringLiteral("edited")});

  TMyDataFrame *joined = NewFrame();
  // Opened while u is empty. The inserted row (1, 3) then matches id 3 of t, so reopening the same
  // statement gives exactly one row to try the edit on.
  Open(joined, QStringLiteral("SELECT t.id, t.name FROM t, u WHERE u.t_id = t.id"));
  Exec(QStringLiteral("INSERT INTO u VALUES (1, 3)"));
  joined->ReopenQuery();
  QAbstractItemModel *jm = joined->RootView()->model();
  ASSERT_EQ(jm->rowCount(), 1);
  EXPECT_FALSE(jm->setData(jm->index(0, 1), QStringLiteral("refused")));
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM t WHERE id = 3")),
            QStringList{QStringLiteral("n3")});
}

TEST_F(ExecutionTest, EditingAnotherColumnLeavesTheBlobAsItIsOnTheServer) {
  // Five characters repeated 10000 times make the 50000 bytes expected below.
  Exec(QStringLiteral("UPDATE t SET doc = REPEAT('blob-', 10000) WHERE id = 1"));
  const QStringList before = Rows(QStringLiteral("SELECT MD5(doc) FROM t WHERE id = 1"));
  for (bool async : {false, true}) {
    // Set before the frame is made, so one pass loads the row directly and the other through
    // asynchronous execution.
    Db->setProperty("AsyncQueryExecution", async);
    TMyDataFrame *f = NewFrame();
    bool ended = false;
    f->SetSQL(QStringLiteral("SELECT * FROM t WHERE id = 1"));
    f->ExecuteExt(
        nullptr, [&](bool, const QString &, const QString &) { ended = true; }, nullptr);
    // An asynchronous run can return before its rows have arrived, so the test waits for the
    // dataset to be open and the execution to be over.
    ASSERT_TRUE(WaitUntil([&] { return f->Active() && !f->Executing(); })) << async;
    EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("doc"))->AsString().size(), 50000) << async;
    QAbstractItemModel *m = f->RootView()->model();
    // Column 1 is name. Each pass writes a different text, so the second cannot pass on the value
    // left by the first.
    ASSERT_TRUE(
        m->setData(m->index(0, 1), async ? QStringLiteral("async") : QStringLiteral("sync")));
    PostWithCtrlEnter(f->RootView());
    EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM t WHERE id = 1")),
              QStringList{async ? QStringLiteral("async") : QStringLiteral("sync")});
    // The hash is computed on the server, so a blob that was cut or re-encoded by the post would
    // show.
    EXPECT_EQ(Rows(QStringLiteral("SELECT MD5(doc) FROM t WHERE id = 1")), before) << async;
  }
}

TEST_F(ExecutionTest, TheForeignKeyLinksAreNotThereForThisServer) {
  TMyDataFrame *f = NewFrame();
  // Returns a marker text when nothing is thrown, so a call that succeeds fails the comparison
  // instead of going unnoticed.
  auto message = [](const std::function<void()> &call) {
    try {
      call();
    } catch (const Exception &e) {
      return e.Message();
    }
    return QStringLiteral("no error");
  };
  QStringList details;
  QString sql;
  // The messages name GetFKTableLinks and its relatives, not the methods called here, so the
  // expected texts must keep those names.
  EXPECT_EQ(S(message([&] { f->GetForeignKeyDetails(QStringLiteral("t"), details); })),
            "Method 'TMyDataFrame.GetFKTableLinks' is not implemented");
  EXPECT_EQ(S(message([&] { f->PrepareForeignKeyDetail(QStringLiteral("x"), sql); })),
            "Method 'TMyDataFrame.GetFKTableLinksSQL' is not implemented");
  EXPECT_EQ(S(message([&] { f->GetForeignKeyDetailSQL(QStringLiteral("x")); })),
            "Method 'TMyDataFrame.GetFKTableLinksSQLPar' is not implemented");
}

TEST_F(ExecutionTest, SeveralStatementsFillALevelEachAndTheQueryFollowsTheActiveTab) {
  TMyDataFrame *f = NewFrame();
  f->Close();
  // Between Begin and End a new statement adds its result to the grid, whereas a plain run
  // replaces the previous one.
  f->BeginBatchExecution();
  Open(f, QStringLiteral("SELECT id FROM t WHERE id <= 2"));
  Run(f, QStringLiteral("UPDATE t SET name = 'b' WHERE id = 1"));
  Open(f, QStringLiteral("SELECT name FROM t WHERE id <= 3"));
  f->EndBatchExecution();
  // Three statements but two levels: the UPDATE returns no rows and gets none.
  ASSERT_EQ(f->dgData()->LevelCount(), 2);
  EXPECT_EQ(f->Query(), f->dgData()->ActiveLevel()->View()->DataSet());
  f->dgData()->SetActiveLevel(f->dgData()->Levels(1));
  EXPECT_EQ(f->Query(), f->dgData()->Levels(1)->View()->DataSet());
  EXPECT_EQ(f->Query()->RecordCount(), 3);
  // Query follows the active tab, while qData is a different dataset once the second tab is
  // active.
  EXPECT_NE(f->Query(), f->qData());
}

TEST_F(ExecutionTest, OwnSessionsAreTheFramesAndGoWithClose) {
  TMyDataFrame *f = NewFrame(1);
  f->SetTableName(QStringLiteral("t"));
  f->SetRecordCount(10);
  f->Execute();
  const unsigned long data = SessionOf(f->trData());
  const unsigned long count = SessionOf(f->trCount());
  // SessionOf returns 0 without a connection handle, so a nonzero id proves a live session. Both
  // ids are taken before Close, when the handles still exist.
  ASSERT_NE(data, 0u);
  ASSERT_NE(count, 0u);
  EXPECT_NE(data, count);
  EXPECT_NE(data, Db->ThreadId());
  EXPECT_TRUE(ProcessExists(Server, data));
  EXPECT_TRUE(ProcessExists(Server, count));
  EXPECT_EQ(f->PingTimer()->interval(), 60000); // wait_timeout 28800
  f->Close();
  EXPECT_FALSE(f->trData()->Connected());
  // The server removes a thread shortly after the client disconnects, so the process list is
  // polled for up to 5 seconds.
  EXPECT_TRUE(WaitUntil(
      [&] { return !ProcessExists(Server, data) && !ProcessExists(Server, count); }, 5000));
}

TEST_F(ExecutionTest, ASharedSessionIsTheDatabasesAndStaysAfterClose) {
  Db->setProperty("SharedConnection", true);
  Db->setProperty("AsyncQueryExecution", true);
  TMyDataFrame *f = NewFrame();
  // A shared session overrides the asynchronous option, which was switched on just above.
  EXPECT_FALSE(f->IsAsyncExec());
  Open(f, QStringLiteral("SELECT CONNECTION_ID() AS id"));
  // The server itself reports the connection the query ran on, and it must be the database's own.
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("id"))->AsLargeInt(),
            static_cast<qint64>(Db->ThreadId()));
  f->Close();
  EXPECT_TRUE(Db->Transaction()->Connected());
  EXPECT_TRUE(ProcessExists(Server, Db->ThreadId()));
  // A procedure's result frame never runs on a worker either.
  Db->setProperty("SharedConnection", false);
  TMyDataFrame *routine = NewFrame(8);
  EXPECT_FALSE(routine->IsAsyncExec());
  // The asynchronous option is still on and a table window's frame uses it, so the refusal above
  // comes from owner type 8.
  EXPECT_TRUE(NewFrame(1)->IsAsyncExec());
}

TEST_F(ExecutionTest, TheClassFactoryMakesTheFrameAndFreeingClosesItsTransaction) {
  TMyClassFactory factory;
  factory.DataFrame.Register<TMyDataFrame>();
  // The factory is global and the one installed here is a local object, so the previous one is
  // kept and put back before the function returns.
  TBaseClassFactory *previous = ClassFactory();
  SetClassFactory(&factory);
  QWidget parent;
  new QVBoxLayout(&parent);
  TBaseDataFrame *frame = nullptr;
  EnsureDataFrame(frame, nullptr, &parent, Db.get());
  ASSERT_NE(frame, nullptr);
  TBaseDataFrame *same = frame;
  // A second call with the frame already set must keep it and not build another.
  EnsureDataFrame(frame, nullptr, &parent, Db.get());
  EXPECT_EQ(frame, same);
  EXPECT_EQ(frame->parentWidget(), &parent);
  EXPECT_EQ(frame->Database(), Db.get());
  frame->SetSQL(QStringLiteral("SELECT 1"));
  frame->Execute();
  // This frame is not in the fixture's list, so the test frees it, while its parent and the
  // database still exist. The variable passed in is set to null.
  FreeDataFrame(frame);
  EXPECT_EQ(frame, nullptr);
  SetClassFactory(previous);
}
