// A table's Data page reads its rows in steps from the event loop: an
// InnoDB table's rows stream over a session of the dataset's own, the grid
// shows the first ones at once and grows while the window stays live; Stop,
// an edit and closing the frame each end the stream soundly, and what
// cannot stream (pending changes of the frame's transaction, other engines,
// a query) is read whole as before.

#include "tests/dataview/DataViewTestSupport.h"

#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "tests/support/WindowShots.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

using namespace dataview_test;

namespace {

// Rows enough that reading them takes many steps of a few milliseconds.
constexpr int kLargeRows = 400000;

class FetchInStepsTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    Db->setProperty("SelectAll", true);
    Exec(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, name VARCHAR(60)) ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO big SELECT seq, CONCAT('row ', seq, ' of a large table') "
                        "FROM seq_1_to_%1")
             .arg(kLargeRows));
    Exec(QStringLiteral("CREATE TABLE small (id INT PRIMARY KEY, name VARCHAR(20)) "
                        "ENGINE=InnoDB"));
    Exec(QStringLiteral("INSERT INTO small SELECT seq, CONCAT('s', seq) FROM seq_1_to_300"));
    Connect();
  }
  TMyDataFrame *TableFrame(const QString &table) {
    TMyDataFrame *f = NewFrame(1);
    f->SetTableName(table);
    f->resize(700, 400);
    return f;
  }
  static bool Streams(TMyDataFrame *f) { return !f->qData()->HasExtraOption(moStoreResult); }
  // The server thread of the stream's own session, 0 without one.
  static unsigned long StreamSession(TMyDataFrame *f) {
    TDirMySqlTransact *tr = f->qData()->UseTransact();
    return tr ? tr->ThreadID() : 0;
  }
  // An edit of the first row is posted and committed.
  void ExpectTheFirstRowEdited(TMyDataFrame *f) {
    f->qData()->First();
    f->qData()->Edit();
    f->qData()->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("edited"));
    ASSERT_NO_THROW(f->qData()->Post());
    ASSERT_NO_THROW(f->Commit());
    EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM big WHERE id = 1")),
              QStringList{QStringLiteral("edited")});
  }
  static qint64 SumOfIds(TMyDataFrame *f) {
    TDataSetTableModel *model = f->RootView()->DataModel();
    const int column = 0;
    qint64 sum = 0;
    for (int r = 0; r < model->rowCount(); ++r)
      sum += model->data(model->index(r, column), Qt::EditRole).toLongLong();
    return sum;
  }
};

} // namespace

TEST_F(FetchInStepsTest, RowsComeInStepsUntilEveryRowIsThereInBothGridModes) {
  for (const bool loadAll : {true, false}) {
    SCOPED_TRACE(loadAll ? "load all rows" : "load visible rows");
    Db->setProperty("LoadAllRowsMode", loadAll);
    TMyDataFrame *f = TableFrame(QStringLiteral("big"));
    f->show();
    ASSERT_NO_THROW(f->Execute());
    EXPECT_TRUE(Streams(f));
    TDataGridTableView *view = f->RootView();
    ASSERT_NE(view, nullptr);
    // The open gives the first rows, not all: the rest come from the loop.
    const int first = view->RecordCount();
    EXPECT_GT(first, 0);
    ASSERT_LT(first, kLargeRows) << "the open read every row at once";
    EXPECT_TRUE(f->FetchingInSteps());
    EXPECT_TRUE(f->FetchBar()->isVisibleTo(f));
    // The total is not known until the last row came.
    EXPECT_EQ(f->RecordsTotal(), -1);
    Shoot(f, QStringLiteral("data-page-reading-rows"));
    QList<int> seen{first};
    int scrollMax = view->verticalScrollBar()->maximum();
    bool barGrew = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
          if (view->RecordCount() != seen.last())
            seen << view->RecordCount();
          barGrew = barGrew || view->verticalScrollBar()->maximum() > scrollMax;
          scrollMax = std::max(scrollMax, view->verticalScrollBar()->maximum());
          return !f->FetchingInSteps();
        },
        120000));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.size(), 2) << "rows came in one block";
    EXPECT_TRUE(barGrew);
    EXPECT_EQ(view->RecordCount(), kLargeRows);
    EXPECT_EQ(f->qData()->RecordCount(), kLargeRows);
    EXPECT_EQ(SumOfIds(f), qint64(kLargeRows) * (kLargeRows + 1) / 2);
    EXPECT_EQ(f->RecordsTotal(), kLargeRows);
    EXPECT_EQ(f->RecordsFetched(), kLargeRows);
    EXPECT_EQ(S(f->StatusText(0)),
              "Fetched: " + std::to_string(kLargeRows) + "/" + std::to_string(kLargeRows));
    EXPECT_FALSE(f->FetchBar()->isVisibleTo(f));
    EXPECT_FALSE(f->qData()->CanFetchMore());
    Free(f);
  }
}

TEST_F(FetchInStepsTest, SmallTablesAreWholeAfterTheOpenAndQueriesAreStoredWhole) {
  TMyDataFrame *f = TableFrame(QStringLiteral("small"));
  f->Execute();
  EXPECT_TRUE(Streams(f));
  EXPECT_FALSE(f->FetchingInSteps());
  EXPECT_EQ(f->RootView()->RecordCount(), 300);
  EXPECT_EQ(f->RecordsTotal(), 300);
  EXPECT_EQ(S(f->StatusText(0)), "Fetched: 300/300");

  // A query's result, other engines and a page read whole on purpose are
  // stored whole as before.
  Exec(QStringLiteral("CREATE TABLE flat (id INT PRIMARY KEY) ENGINE=MyISAM"));
  Exec(QStringLiteral("INSERT INTO flat SELECT seq FROM seq_1_to_50"));
  TMyDataFrame *query = NewFrame(1);
  query->SetSQL(QStringLiteral("SELECT * FROM big WHERE id <= 10"));
  query->Execute();
  EXPECT_FALSE(Streams(query));
  EXPECT_EQ(query->RootView()->RecordCount(), 10);
  TMyDataFrame *myisam = TableFrame(QStringLiteral("flat"));
  myisam->Execute();
  EXPECT_FALSE(Streams(myisam));
  EXPECT_EQ(myisam->RootView()->RecordCount(), 50);
  TMyDataFrame *fetchAll = TableFrame(QStringLiteral("small"));
  fetchAll->SetFetchAll(true);
  fetchAll->Execute();
  EXPECT_FALSE(Streams(fetchAll));
  EXPECT_EQ(fetchAll->RootView()->RecordCount(), 300);
}

TEST_F(FetchInStepsTest, StopKeepsTheRowsReadAndEndsTheStreamOnTheServer) {
  TMyDataFrame *f = TableFrame(QStringLiteral("big"));
  f->show();
  f->Execute();
  // Stop comes while the stream is under way: nothing runs the event loop
  // between the open and the click, so no step can read the rest before.
  ASSERT_TRUE(f->FetchingInSteps()) << "the open read every row at once";
  const unsigned long stream = StreamSession(f);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(ProcessExists(Server, stream));
  ASSERT_TRUE(f->FetchingInSteps());
  f->FetchStopButton()->click();
  EXPECT_FALSE(f->FetchingInSteps());
  EXPECT_FALSE(f->FetchBar()->isVisibleTo(f));
  const int kept = f->RootView()->RecordCount();
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kLargeRows);
  EXPECT_FALSE(f->qData()->CanFetchMore());
  // The rows read stay as they were read; the stream's session is gone.
  EXPECT_EQ(SumOfIds(f), qint64(kept) * (kept + 1) / 2);
  EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(Server, stream); }));
  // The count shown is what was read.
  EXPECT_EQ(f->RecordsTotal(), kept);
  // The frame's own session goes on.
  ExpectTheFirstRowEdited(f);
  // Executed again, it streams again to its end.
  f->Execute();
  EXPECT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }, 120000));
  EXPECT_EQ(f->RootView()->RecordCount(), kLargeRows);
}

TEST_F(FetchInStepsTest, AnEditWaitsForTheRestOfTheRowsAndClosingEndsTheStream) {
  Db->setProperty("UseTransactions", true);
  TMyDataFrame *f = TableFrame(QStringLiteral("big"));
  f->show();
  f->Execute();
  ASSERT_TRUE(f->FetchingInSteps()) << "the open read every row at once";
  f->qData()->First();
  f->qData()->Edit();
  // The edit began once every row was there and the stream was over.
  EXPECT_FALSE(f->FetchingInSteps());
  EXPECT_EQ(f->RootView()->RecordCount(), kLargeRows);
  EXPECT_EQ(f->RecordsTotal(), kLargeRows);
  f->qData()->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("first"));
  ASSERT_NO_THROW(f->qData()->Post());

  // With that change pending in the frame's transaction (other sessions
  // do not see it yet) the rows come over the transaction itself, the
  // change among them.
  ASSERT_TRUE(f->HasUncommitedChanges());
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM big WHERE id = 1")),
            QStringList{QStringLiteral("row 1 of a large table")});
  f->Execute();
  EXPECT_FALSE(Streams(f));
  EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("name"))->AsString()), "first");
  // Stored whole, its records are still made in steps.
  EXPECT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }, 120000));
  EXPECT_EQ(f->RootView()->RecordCount(), kLargeRows);
  EXPECT_EQ(f->RecordsTotal(), kLargeRows);

  // Closed while rows come: the stream's session goes and the database's
  // own session is free.
  TMyDataFrame *g = TableFrame(QStringLiteral("big"));
  g->show();
  g->Execute();
  ASSERT_TRUE(g->FetchingInSteps()) << "the open read every row at once";
  const unsigned long stream = StreamSession(g);
  ASSERT_NE(stream, 0u);
  Free(g);
  EXPECT_TRUE(WaitUntil([&] { return !ProcessExists(Server, stream); }));
  TMyDataFrame *h = TableFrame(QStringLiteral("small"));
  ASSERT_NO_THROW(h->Execute());
  EXPECT_EQ(h->RootView()->RecordCount(), 300);
}

TEST_F(FetchInStepsTest, AnOpenOnAWorkerThreadStreamsTooAndCountsEveryRowAtTheEnd) {
  Db->setProperty("AsyncQueryExecution", true);
  for (const bool loadAll : {true, false}) {
    SCOPED_TRACE(loadAll ? "load all rows" : "load visible rows");
    Db->setProperty("LoadAllRowsMode", loadAll);
    TMyDataFrame *f = TableFrame(QStringLiteral("big"));
    f->show();
    ASSERT_NO_THROW(f->Execute());
    ASSERT_TRUE(WaitUntil([&] { return !f->Executing() && f->RootView(); }));
    EXPECT_TRUE(Streams(f));
    ASSERT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }, 120000));
    EXPECT_EQ(f->RootView()->RecordCount(), kLargeRows);
    EXPECT_EQ(SumOfIds(f), qint64(kLargeRows) * (kLargeRows + 1) / 2);
    EXPECT_EQ(f->RecordsTotal(), kLargeRows);
    EXPECT_EQ(S(f->StatusText(0)), "Fetched: " + std::to_string(kLargeRows) + "/" +
                                       std::to_string(kLargeRows));
    Free(f);
  }
}

// The program's own DDL on a table whose rows are still streaming: the
// stream's session holds the table's metadata lock and its rows come on this
// thread, so the data page stops reading (the rows read stay) and says why,
// and the DDL goes through at once rather than after the rest of the table.
// The DDL's wait is cut short, so that a page that kept its stream would
// show as a lock-wait error, not a hang.
TEST_F(FetchInStepsTest, TheProgramsOwnDDLStopsAStreamOnTheTableAndTheStopIsSaid) {
  TMyDataFrame *f = TableFrame(QStringLiteral("big"));
  f->show();
  ASSERT_NO_THROW(f->Execute());
  ASSERT_TRUE(Streams(f));
  ASSERT_TRUE(f->FetchingInSteps());
  const unsigned long stream = StreamSession(f);
  ASSERT_NE(stream, 0u);
  Db->Session().Exec(QStringLiteral("SET SESSION lock_wait_timeout = 3"));
  ASSERT_NO_THROW(Db->ExecuteBatch(QStringLiteral("ALTER TABLE big COMMENT 'changed while read'")));
  EXPECT_FALSE(f->FetchingInSteps());
  const int read = f->RootView()->RecordCount();
  EXPECT_GT(read, 0);
  EXPECT_LT(read, kLargeRows);
  EXPECT_TRUE(f->FetchBar()->isVisibleTo(f));
  EXPECT_FALSE(f->FetchStopButton()->isVisibleTo(f));
  const QString said = f->FetchBar()->findChild<QLabel *>(QStringLiteral("laFetch"))->text();
  EXPECT_TRUE(said.startsWith(QStringLiteral("Reading rows stopped at %1,").arg(read)))
      << S(said);
  Shoot(f, QStringLiteral("data-page-reading-stopped-for-ddl"));
  EXPECT_EQ(Db->Session()
                .ReadRows(QStringLiteral("SELECT TABLE_COMMENT FROM information_schema.TABLES "
                                         "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'big'"))
                .Value(0, QStringLiteral("TABLE_COMMENT")),
            QStringLiteral("changed while read"));
  // The stream's session is gone from the server.
  EXPECT_TRUE(Rows(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID = %1")
                       .arg(stream))
                  .isEmpty());
  // Reading again reads every row, and the bar says nothing more.
  ASSERT_NO_THROW(f->Execute());
  ASSERT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }, 120000));
  EXPECT_EQ(f->RootView()->RecordCount(), kLargeRows);
  EXPECT_FALSE(f->FetchBar()->isVisibleTo(f));
  Free(f);
}

// Sorted in memory while the rows still come: the rows read are kept in
// order as they come (all but the newest block), and the bar says that the
// order is complete once all are read.
TEST_F(FetchInStepsTest, RowsSortedInMemoryStayInOrderWhileTheyCome) {
  Db->setProperty("SQLSort", false);
  TMyDataFrame *f = TableFrame(QStringLiteral("big"));
  f->show();
  ASSERT_NO_THROW(f->Execute());
  ASSERT_TRUE(f->FetchingInSteps());
  TDataGridTableView *view = f->RootView();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->ServerSorting());
  // Descending by the key: the rows the server sends come last.
  view->ClickSortItem(0, false);
  view->ClickSortItem(0, false);
  ASSERT_TRUE(view->Sorting().value(0).Descending);
  auto firstShown = [&] {
    return view->model()->index(0, 0).data(Qt::EditRole).toLongLong();
  };
  qint64 best = firstShown();
  int checks = 0;
  while (f->FetchingInSteps() && checks < 400) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int rows = view->RecordCount();
    if (rows > 2 * 4096 && f->FetchingInSteps()) {
      const QString bar = f->FetchBar()->findChild<QLabel *>(QStringLiteral("laFetch"))->text();
      EXPECT_TRUE(bar.contains(QStringLiteral("in full order once all are read"))) << S(bar);
      // The largest key read so far heads the view, give or take the newest rows.
      const qint64 first = firstShown();
      EXPECT_GE(first, best);
      EXPECT_GE(first, qint64(rows) * 2 / 3) << rows;
      best = first;
      ++checks;
    }
  }
  EXPECT_GT(checks, 0) << "the rows came too fast to be seen coming";
  ASSERT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }, 120000));
  EXPECT_EQ(firstShown(), kLargeRows);
  Free(f);
}

// Cancel while an open on a worker thread waits for its first row: the
// statement runs on the stream's own session, and that statement is the
// one stopped.
TEST_F(FetchInStepsTest, CancellingAnOpenThatStreamsStopsTheStreamsStatement) {
  Db->setProperty("AsyncQueryExecution", true);
  tessaly::test::TTableWriteLock lock(Server, Scratch->Name(), QStringLiteral("big"));
  ASSERT_TRUE(lock.Held()) << lock.Said().toStdString();
  TStatementLog log;
  TMyDataFrame *f = TableFrame(QStringLiteral("big"));
  f->show();
  bool ended = false, canceled = false;
  f->ExecuteExt(
      nullptr,
      [&](bool wasCanceled, const QString &, const QString &) {
        ended = true;
        canceled = wasCanceled;
      },
      nullptr);
  const QString waiting = QStringLiteral(
      "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND INFO LIKE "
      "'%big%' AND INFO NOT LIKE '%PROCESSLIST%' AND STATE LIKE '%lock%'");
  QString session;
  ASSERT_TRUE(WaitUntil([&] { return !(session = Rows(waiting).value(0)).isEmpty(); }));
  EXPECT_TRUE(f->AskCancelAsyncExecution(false, false));
  ASSERT_TRUE(WaitUntil([&] { return ended; }));
  EXPECT_TRUE(canceled);
  EXPECT_EQ(log.Matching(QStringLiteral("KILL")), QStringList{QStringLiteral("KILL QUERY ") + session});
  EXPECT_TRUE(Rows(waiting).isEmpty());
  Free(f);
}

// A stream whose session is lost on its way (killed here from outside)
// says so, keeps the rows read and counts them as read, not as the
// table's total; it ended as if the last row had come, "Fetched:
// 150304/150304" for a table of 400000 rows, without a word.
TEST_F(FetchInStepsTest, AStreamLostOnItsWayIsSaidAndItsRowsAreNoTotal) {
  TMyDataFrame *f = TableFrame(QStringLiteral("big"));
  f->SetShowExceptions(true);
  f->show();
  f->Execute();
  ASSERT_TRUE(f->FetchingInSteps());
  const unsigned long stream = StreamSession(f);
  ASSERT_NE(stream, 0u);
  TDialogLog dialogs;
  ClientQuery(Server, QStringLiteral("KILL %1").arg(stream));
  ASSERT_TRUE(WaitUntil([&] { return !f->FetchingInSteps(); }, 60000));
  WaitUntil([] { return false; }, 50);
  const int kept = f->RootView()->RecordCount();
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, kLargeRows);
  ASSERT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join('\n'));
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Reading rows stopped at %1").arg(kept)))
      << S(dialogs.Shown[0]);
  EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("Lost connection"))) << S(dialogs.Shown[0]);
  EXPECT_EQ(S(f->StatusText(0)), S(QStringLiteral("Fetched: %1").arg(kept)));
  EXPECT_EQ(f->RecordsTotal(), -1);
  EXPECT_FALSE(f->LoadedAllRecs());
  EXPECT_EQ(SumOfIds(f), qint64(kept) * (kept + 1) / 2);
  // The frame's own session goes on.
  ExpectTheFirstRowEdited(f);
}
