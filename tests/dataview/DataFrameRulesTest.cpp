// What a data frame decides without a window: pages, paging actions and
// hints, page and count statements, editability of a result, result texts,
// the keep-alive interval and the uncommitted-transaction question.

#include "dataview/DataFrameRules.h"

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, as QString lives in the global
// namespace, so a failed comparison prints the text itself instead of a list of its elements.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

// The last page starts at the greatest multiple of the page size that still lies below the total.
// 95 rows by 10 give 90, and 100 rows give 90 as well, because a page at 100 would be empty. A
// page size of 0 must yield 0 rather than a division by zero.
TEST(DataFrameRules, LastPageAndPriorPage) {
  struct Case {
    int total, count, last;
  } cases[] = {{95, 10, 90}, {100, 10, 90}, {2500, 1000, 2000}, {3000, 1000, 2000},
               {7, 10, 0},   {0, 10, 0},    {10, 0, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(LastPageOffset(c.total, c.count), c.last) << c.total << "/" << c.count;
  // Stepping back stops at 0: from offset 5 a page of 10 would otherwise begin at -5.
  EXPECT_EQ(PriorPageOffset(0, 10), 0);
  EXPECT_EQ(PriorPageOffset(5, 10), 0);
  EXPECT_EQ(PriorPageOffset(30, 10), 20);
}

TEST(DataFrameRules, PagingActionsFollowOffsetTotalAndFetchedRows) {
  // A total of -1 means the count is not known; then the number of fetched rows decides whether a
  // next page is offered. In the final case 1000 + 2147483647 exceeds an int, and a wrapped
  // negative sum would look smaller than 2500 and wrongly enable Next.
  struct Case {
    int from, count, total, fetched;
    bool busy, first, next;
  } cases[] = {
      {0, 10, 95, 10, false, false, true},
      {90, 10, 95, 5, false, true, false},
      {0, 10, -1, 10, false, false, true}, // total unknown: go on while rows
                                           // came
      {0, 10, -1, 0, false, false, false},
      {20, 10, 95, 10, true, false, false},
      {1000, 2147483647, 2500, 1500, false, true, false}, // no page after the greatest
  };
  for (const Case &c : cases) {
    const TLimitActionsState s = LimitActionsState(c.from, c.count, c.total, c.fetched, c.busy);
    EXPECT_EQ(s.First, c.first) << c.from << " " << c.total;
    // Prior shares its condition with First, as Last does with Next, so one expected value serves
    // both. Editor depends on the busy state alone.
    EXPECT_EQ(s.Prior, c.first);
    EXPECT_EQ(s.Next, c.next) << c.from << " " << c.total;
    EXPECT_EQ(s.Last, c.next);
    EXPECT_EQ(s.Editor, !c.busy);
  }
}

TEST(DataFrameRules, PagingHints) {
  // With 2500 rows the page after 1000 is also the last one, so Next and Last show the same range.
  TLimitHints h = LimitHints(1000, 1000, 2500);
  EXPECT_EQ(h.First, QStringLiteral("LIMIT 0, 1000"));
  EXPECT_EQ(h.Prior, QStringLiteral("LIMIT 0, 1000"));
  EXPECT_EQ(h.Next, QStringLiteral("LIMIT 2000, 1000"));
  EXPECT_EQ(h.Last, QStringLiteral("LIMIT 2000, 1000"));
  EXPECT_EQ(LimitHints(0, 1000, 3000).Last, QStringLiteral("LIMIT 2000, 1000"));
  EXPECT_EQ(LimitHints(500, 1000, 3000).Prior, QStringLiteral("LIMIT 0, 1000"));
  // Without a known total or a page size there is no last offset to name, so the hint falls back
  // to this text. The ampersand marks the mnemonic letter.
  EXPECT_EQ(LimitHints(0, 1000, -1).Last, QStringLiteral("Select &All"));
  EXPECT_EQ(LimitHints(0, 0, 50).Last, QStringLiteral("Select &All"));
  // The next offset is held at the greatest int: 1000 + 2147483647 stays 2147483647 instead of
  // overflowing.
  EXPECT_EQ(LimitHints(1000, 2147483647, -1).Next, QStringLiteral("LIMIT 2147483647, 2147483647"));
  EXPECT_EQ(NextPageOffset(1000, 2147483647), 2147483647);
}

TEST(DataFrameRules, APageHoldsAllRecordsOnlyWhenItIsTheFirstAndNotFull) {
  // Seven rows at offset 0 do not fill a page of 10, so nothing can follow them. Ten rows do fill
  // it, and more may lie behind. Setting the second flag or clearing the first settles the answer
  // as true despite a full page.
  EXPECT_TRUE(PageHoldsAllRecords(true, false, 7, 0, 10));
  EXPECT_FALSE(PageHoldsAllRecords(true, false, 7, 20, 10));
  EXPECT_FALSE(PageHoldsAllRecords(true, false, 10, 0, 10));
  EXPECT_TRUE(PageHoldsAllRecords(true, true, 10, 0, 10));
  EXPECT_TRUE(PageHoldsAllRecords(false, false, 10, 20, 10));
}

TEST(DataFrameRules, TheRecordLimitIsAtLeastOneAndKeepsTheOffsetOnARealPage) {
  // Both variables are passed by reference and rewritten, so they are set anew before each further
  // scenario. The result tells whether the limit changed anything: 10 over an existing 10 returns
  // false.
  int from = 0, count = 1000;
  EXPECT_TRUE(ApplyRecordLimit(0, 95, from, count));
  EXPECT_EQ(count, 1);
  from = 90, count = 10;
  EXPECT_TRUE(ApplyRecordLimit(100, 95, from, count));
  EXPECT_EQ(count, 100);
  // Offset 90 is no page start for a size of 100; with 95 rows the only page begins at 0.
  EXPECT_EQ(from, 0);
  from = 0, count = 10;
  EXPECT_FALSE(ApplyRecordLimit(10, 95, from, count));
  from = 1000, count = 1000;
  EXPECT_TRUE(ApplyRecordLimit(2147483647, 2500, from, count));
  EXPECT_EQ(from, 0);
}

TEST(DataFrameRules, PageAndCountStatements) {
  EXPECT_EQ(TablePageSQL(QStringLiteral("`city`"), QString(), 0, 1000, false),
            QStringLiteral("SELECT * FROM `city` LIMIT 0, 1000;"));
  EXPECT_EQ(TablePageSQL(QStringLiteral("`city`"), QStringLiteral("`id`"), 2000, 1000, false),
            QStringLiteral("SELECT * FROM `city` ORDER BY `id` LIMIT 2000, 1000;"));
  // The last flag asks for the whole table and drops the ordering together with the LIMIT clause.
  EXPECT_EQ(TablePageSQL(QStringLiteral("`city`"), QStringLiteral("`id`"), 0, 1000, true),
            QStringLiteral("SELECT * FROM `city`;"));
  EXPECT_EQ(TableCountSQL(QStringLiteral("`a#b`")), QStringLiteral("SELECT COUNT(*) FROM `a#b`"));
}

TEST(DataFrameRules, OnlyASelectOverOneTableIsEditable) {
  // The table part ends at WHERE or ORDER BY, so the commas in "in (1, 2)" and "ORDER BY a, b"
  // name no second table. A comma, a join or a subquery inside that part makes the result
  // read-only, as does a statement without FROM.
  struct Case {
    const char *sql;
    bool editable;
  } cases[] = {
      {"SELECT * FROM city WHERE id > 3", true},
      {"select name from city where id in (1, 2) order by name", true},
      {"SELECT * FROM\ncity", true},
      {"SELECT * FROM city, country", false},
      {"SELECT * FROM city c JOIN country k ON k.id = c.country", false},
      {"select * from city left join country using (id)", false},
      {"SELECT * FROM (SELECT * FROM city) t", false},
      {"SELECT fromage FROM cheese", true}, // "FROM" inside a word does not count
      {"SELECT 1", false},
      {"SELECT * FROM city ORDER BY a, b", true}, // the comma lies after the table part
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsSingleTableSelect(QString::fromLatin1(c.sql)), c.editable) << c.sql;
}

TEST(DataFrameRules, ResultTexts) {
  // One facts object runs through the whole test and each step builds on the fields set before it,
  // so the steps cannot be reordered.
  TExecResultFacts f;
  f.OpenTime = QStringLiteral("12 ms");
  f.RowsAffected = 3;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("Query OK, 3 rows affected (12 ms)"));
  f.RowsAffected = 1;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("Query OK, 1 row affected (12 ms)"));
  // Once a result set is open, the affected rows no longer matter and the record count chooses the
  // text; -1 leaves only the open time.
  f.QueryOpen = true;
  f.RecordCount = 0;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("Empty set (12 ms)"));
  f.RecordCount = -1;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("Open Time: 12 ms"));
  f.RecordCount = 40;
  // A positive fetched count wins over the record count, 25 over 40; at 0 the text falls back to
  // 40.
  f.RecordsFetched = 25;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("25 rows fetched (12 ms)"));
  f.RecordsFetched = 0;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("40 rows fetched (12 ms)"));
  f.ExactRowCount = true;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("40 rows returned (12 ms)"));
  // One row is said in the singular.
  f.RecordCount = 1;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("1 row returned (12 ms)"));
  f.ExactRowCount = false;
  EXPECT_EQ(ExecResultText(f), QStringLiteral("1 row fetched (12 ms)"));
  f.ExactRowCount = true;
  f.RecordCount = 40;
  // Two further sets plus the open one make 3, and this sentence replaces the row count. The
  // message and the error precede it on their own lines, followed by a blank line.
  f.FurtherResultSets = 2;
  f.InfoMessage = QStringLiteral("Data truncated");
  f.ExtError = QStringLiteral("Table 'x' doesn't exist");
  EXPECT_EQ(ExecResultText(f), QStringLiteral("Data truncated\nTable 'x' doesn't exist\n\n"
                                              "3 recordsets returned (12 ms)"));
}

TEST(DataFrameRules, KeepAliveInterval) {
  // The argument is in seconds and the result in milliseconds: nine tenths of the timeout, at most
  // one minute. 30 gives 27000, while 28800 would give 25920000 and is capped. 0 stays 0.
  EXPECT_EQ(PingInterval(28800), 60000u);
  EXPECT_EQ(PingInterval(30), 27000u);
  EXPECT_EQ(PingInterval(10), 9000u);
  EXPECT_EQ(PingInterval(0), 0u);
}

TEST(DataFrameRules, UncommittedTransactionQuestion) {
  EXPECT_EQ(CloseTranButtons(false, false), (QStringList{"Commit", "Rollback"}));
  EXPECT_EQ(CloseTranButtons(true, true), (QStringList{"Rollback", "Commit", "Cancel"}));
  // Answers from 101 upwards count the buttons in the order shown, so 101 means Commit or Rollback
  // depending on which comes first. An answer of 2 matches no button: it cancels where that is
  // allowed and otherwise takes the first button's choice.
  struct Case {
    int answer;
    bool allowCancel, rollbackFirst;
    TCloseTranChoice choice;
  } cases[] = {
      {101, false, false, ctcCommit}, {102, false, false, ctcRollback},
      {101, true, true, ctcRollback}, {102, true, true, ctcCommit},
      {103, true, false, ctcCancel},  {2, true, true, ctcCancel},
      {2, false, false, ctcCommit},   {2, false, true, ctcRollback},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CloseTranChoice(c.answer, c.allowCancel, c.rollbackFirst), c.choice)
        << c.answer << " " << c.allowCancel << " " << c.rollbackFirst;
}

TEST(DataFrameRules, StoredGridModes) {
  for (TGridMode m : {gmLoadAllRows, gmLoadIfNeed, gmDefault})
    EXPECT_EQ(GridModeFromText(GridModeText(m)), m);
  EXPECT_EQ(GridModeText(gmLoadIfNeed), QStringLiteral("Load Visible Rows"));
  // An unknown stored text yields the default mode.
  EXPECT_EQ(GridModeFromText(QStringLiteral("something else")), gmDefault);
  // An unknown record count of -1 is treated like a large one, and the threshold itself already
  // counts as reached.
  EXPECT_TRUE(NeedsGridMode(-1, 100));
  EXPECT_TRUE(NeedsGridMode(100, 100));
  EXPECT_FALSE(NeedsGridMode(99, 100));
}
