/*
 * Drives TZMySqlQuery against a MySQL server and compares what the dataset shows with what the
 * tables then hold. A typical test fills a scratch table, builds a Fixture around it, gives the
 * query a statement and opens it, works through fields, Edit and Post, and reads the result back
 * with Scalar. Statements listens on the same transaction, so a test can also count the SQL a post
 * caused or compare its exact text. Refusals are checked by message through ErrorOf, which lets
 * the test carry on with the dataset in the state the refusal left. Most settings are made before
 * Open, and steps inside a test build on the cursor position and rows left by the steps before
 * them.
 */
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/dataset/ZSqlUpdate.h"
#include "platform/db/DataSetTableModel.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <QCoreApplication>
#include <QTableView>

using tessaly::test::ScratchDatabase;

namespace {

// The finished statements that reached the server and mention a marker.
struct Statements {
  TZMonitor monitor;
  // Grows for as long as the object lives, so the counts tests check are totals since it was made,
  // not since the last check.
  QStringList sql;
  // Matched as a case-sensitive piece of the statement, not as a whole word: "d" also matches
  // every statement that mentions "id". That is why some tests pass a trailing blank, such as "us
  // ".
  QString marker;
  Statements(TZTransact *transact, const QString &Marker) : marker(Marker) {
    // The handler holds this object's address, so a Statements has to stay where it was built and
    // must not be copied.
    monitor.OnMonitorEvent = [this](const QString &s, const QString &, const QString &,
                                    bool started, double, int, int) {
      // Events with started set are dropped, so a statement announced both at its start and at its
      // end counts once.
      if (!started && s.contains(marker))
        sql << s;
    };
    // Set last, so that the handler is in place before the first event can arrive.
    monitor.SetTransaction(transact);
  }
  // Keeps the order in which the statements finished, so index 0 is the earliest. The word has to
  // stand at the very start: a statement that opens with a blank or a bracket is not found.
  QStringList starting(const QString &word) const {
    QStringList out;
    for (const QString &s : sql)
      if (s.startsWith(word, Qt::CaseInsensitive))
        out << s;
    return out;
  }
};

// Member order matters: query is declared after session and so is destroyed first, while the
// database and transaction it points to still exist.
struct Fixture {
  MySqlTestSession session;
  TZMySqlQuery query;
  Fixture(const tessaly::test::MySqlServer &server, const QString &db) : session(server, db) {
    query.SetDatabase(session.Database.get());
    query.SetTransaction(session.Transact.get());
    // Queries that tests build by hand further down set this where rows are edited or appended
    // through them, and leave it out where they just read.
    query.SetRequestLive(true);
  }
  // Runs on the transaction the query uses, so it sees rows the dataset has just written and
  // settings made on that session, such as sql_mode.
  QString Scalar(const QString &sql) { return session.Transact->ExecFunc(sql, false); }
};

// Gives the message of the Exception f throws, or an empty text when f returns, so comparing with
// an empty text means "no error". Something thrown that is not an Exception passes through to the
// test framework.
template <typename F> QString ErrorOf(F &&f) {
  try {
    f();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QString();
}

} // namespace

// Follows the number of rows fetched while the cursor moves: a few after the open, about as many
// as needed after a jump, the whole table after Last.
TEST(ZQuery, OpensLargeTableOnDemandAndCountsWithTheServer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE big (id INT PRIMARY KEY, name VARCHAR(20))"), QString());
  // seq_1_to_100000 is a table of MariaDB's sequence engine with one row per number, so the server
  // has to offer that engine. Row 500 becomes (500, 'n500').
  ASSERT_EQ(db.Exec("INSERT INTO big SELECT seq, CONCAT('n', seq) FROM seq_1_to_100000"),
            QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT id, name FROM big ORDER BY id");
  f.query.Open();
  // The open may read a row ahead, but not the table.
  EXPECT_LE(f.query.FetchedRecordCount(), 2);
  // The total is right while at most two rows have been fetched, so it cannot come from counting
  // them. RecNo is still 1 afterwards: asking for the count moved nothing.
  EXPECT_EQ(f.query.RecordCount(), 100000);
  EXPECT_EQ(f.query.RecNo(), 1);
  EXPECT_EQ(f.query.FieldByName("name")->AsString(), QStringLiteral("n1"));
  // A jump reads on to its target and little further: the bound below is 1000 rows out of 100000.
  f.query.SetRecNo(500);
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 500);
  EXPECT_LT(f.query.FetchedRecordCount(), 1000);
  // Last has to read to the end, and from here the fetched count and the total are the same
  // number.
  f.query.Last();
  EXPECT_EQ(f.query.FetchedRecordCount(), 100000);
  EXPECT_EQ(f.query.RecNo(), 100000);
  EXPECT_EQ(f.query.RecordCount(), 100000);
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 100000);
  // Record numbers start at 1 and a number out of range is clamped: 0 goes to record 1, and 200000
  // goes to the last one, 100000.
  f.query.SetRecNo(0);
  EXPECT_EQ(f.query.RecNo(), 1);
  f.query.SetRecNo(200000);
  EXPECT_EQ(f.query.RecNo(), 100000);
}

TEST(ZQuery, FieldClassesReadServerValues) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE v (id BIGINT AUTO_INCREMENT PRIMARY KEY, d DECIMAL(30,10), "
                    "c CHAR(10), w VARCHAR(5), m TEXT, dt DATETIME(6), b BLOB)"),
            QString());
  // The values are chosen to break a narrower type: 3000000000 is past the signed 32-bit limit of
  // 2147483647, and the decimal has 30 digits where a double keeps about 17.
  ASSERT_EQ(db.Exec("INSERT INTO v VALUES (3000000000, 12345678901234567890.0123456789, 'abc', "
                    "'hello', NULL, '2024-05-06 07:08:09.123456', 0x00FF)"),
            QString());
  Fixture f(server, db.Name());
  // Even with this option on, the BIGINT AUTO_INCREMENT column has to come as a large integer
  // field, or its value would not fit.
  f.query.SetOptions(f.query.Options() | ZOpt(doEnableAutoInc));
  f.query.SetSql("SELECT * FROM v");
  f.query.Open();
  TField *id = f.query.FieldByName("id");
  EXPECT_NE(dynamic_cast<TZLargeintField *>(id), nullptr);
  EXPECT_EQ(id->AsLargeInt(), 3000000000LL);
  EXPECT_EQ(f.query.FieldByName("d")->AsString(),
            QStringLiteral("12345678901234567890.0123456789"));
  EXPECT_EQ(f.query.FieldByName("c")->AsString(), QStringLiteral("abc"));
  TField *w = f.query.FieldByName("w");
  EXPECT_NE(dynamic_cast<TZWideStringField *>(w), nullptr);
  EXPECT_EQ(w->AsString(), QStringLiteral("hello"));
  TField *m = f.query.FieldByName("m");
  EXPECT_NE(dynamic_cast<TZWideMemoField *>(m), nullptr);
  // A NULL memo still gives a variant of text type, so code that switches on the type needs no
  // extra case. IsNull is what tells it from an empty text.
  EXPECT_EQ(m->AsVariant().typeId(), QMetaType::QString);
  EXPECT_TRUE(m->IsNull());
  EXPECT_EQ(f.query.FieldByName("b")->AsBytes(), QByteArray("\x00\xff", 2));
  // The column holds .123456 seconds, but QTime counts whole milliseconds, so 123 is what remains.
  EXPECT_EQ(f.query.FieldByName("dt")->AsDateTime().time().msec(), 123);
  // The server's own type number is kept in two places: on the field definition and on the field
  // made from it.
  auto *zdef = dynamic_cast<TZFieldDef *>(f.query.FieldDefs()->Find("id"));
  ASSERT_NE(zdef, nullptr);
  EXPECT_EQ(zdef->OriginalFieldType(), 8); // BIGINT
  EXPECT_EQ(dynamic_cast<TZLargeintField *>(id)->OriginalFieldType(), 8);
  TZBCDField bcd;
  // A field that belongs to no dataset can still convert a value, here rounding 1.234567 to four
  // decimals, 1.2346. With no record to read, its text is empty.
  EXPECT_EQ(bcd.ValueOf(QStringLiteral("1.234567")).toDouble(), 1.2346);
  EXPECT_EQ(bcd.AsString(), QString());
}

// Posts changes one at a time and checks the statement behind each: the changed columns, the key
// in the WHERE, and no statement where nothing changed.
TEST(ZQuery, EditInsertDeleteSendOneStatementEachOverTheKey) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE ed (id INT PRIMARY KEY, name VARCHAR(20), note VARCHAR(20))"),
            QString());
  ASSERT_EQ(db.Exec("INSERT INTO ed VALUES (1,'a','x'),(2,'b',NULL),(3,'c','z')"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "ed");
  f.query.SetSql("SELECT * FROM ed ORDER BY id");
  f.query.Open();
  f.query.Next();
  f.query.Edit();
  // The value has an apostrophe and a backslash, so that both kinds of escaping show in the
  // UPDATE: each of the two characters is doubled there.
  f.query.FieldByName("name")->SetAsString("it's \\ b");
  f.query.Post();
  ASSERT_EQ(seen.starting("UPDATE").size(), 1);
  // SET names the one changed column and WHERE the primary key alone; the untouched note and the
  // old name do not appear.
  EXPECT_EQ(
      seen.starting("UPDATE")[0],
      QStringLiteral("UPDATE `%1`.`ed` SET `name`= 'it''s \\\\ b' WHERE `id` = 2").arg(db.Name()));
  EXPECT_EQ(f.Scalar("SELECT name FROM ed WHERE id=2"), QStringLiteral("it's \\ b"));

  // Trailing blanks are a change of their own.
  f.query.Edit();
  f.query.FieldByName("name")->SetAsString("it's \\ b  ");
  f.query.Post();
  EXPECT_EQ(seen.starting("UPDATE").size(), 2);
  // The brackets make the two trailing blanks visible in the comparison.
  EXPECT_EQ(f.Scalar("SELECT CONCAT('[', name, ']') FROM ed WHERE id=2"),
            QStringLiteral("[it's \\ b  ]"));
  // Nothing changed: nothing sent.
  f.query.Edit();
  // The note of row 2 is NULL already, so clearing it is no change and the count of UPDATEs stays
  // at 2.
  f.query.FieldByName("note")->Clear();
  f.query.Post();
  EXPECT_EQ(seen.starting("UPDATE").size(), 2);

  f.query.Append();
  f.query.FieldByName("id")->SetAsInteger(4);
  f.query.FieldByName("name")->SetAsString("d");
  f.query.Post();
  ASSERT_EQ(seen.starting("INSERT").size(), 1);
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM ed"), QStringLiteral("4"));
  // After the post the cursor stands on the new row, not on the one it was appended from.
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 4);

  ASSERT_TRUE(f.query.Locate("id", 1, 0));
  f.query.Delete();
  ASSERT_EQ(seen.starting("DELETE").size(), 1);
  EXPECT_EQ(seen.starting("DELETE")[0],
            QStringLiteral("DELETE FROM `%1`.`ed` WHERE `id` = 1").arg(db.Name()));
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM ed WHERE id=1"), QStringLiteral("0"));
  // Rows 2, 3 and 4 are left. The cursor has gone on to the row after the deleted one.
  EXPECT_EQ(f.query.RecordCount(), 3);
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 2);

  // A row changed behind the dataset's back: the UPDATE hits nothing.
  ASSERT_EQ(db.Exec("UPDATE ed SET id = 20 WHERE id = 3"), QString());
  // Locate searches the dataset's own rows, where id is still 3. The UPDATE that follows names a
  // key the server no longer has, and a statement that matches no row is reported as a failure.
  ASSERT_TRUE(f.query.Locate("id", 3, 0));
  f.query.Edit();
  f.query.FieldByName("name")->SetAsString("gone");
  EXPECT_EQ(ErrorOf([&] { f.query.Post(); }), QStringLiteral("Error while posting updates"));
  // The failed post leaves the row in edit with the new text, so it takes Cancel to bring back
  // 'c'.
  f.query.Cancel();
  EXPECT_EQ(f.query.FieldByName("name")->AsString(), QStringLiteral("c"));
}

// Runs the same set of changes twice, once cancelled and once applied, and counts what reached the
// server each time.
TEST(ZQuery, CachedUpdatesApplyInOneGoOrCancelWithNothingSent) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE cu (id INT PRIMARY KEY, name VARCHAR(20))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO cu VALUES (1,'a'),(2,'b'),(3,'c')"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "cu");
  f.query.SetCachedUpdates(true);
  f.query.SetSql("SELECT * FROM cu ORDER BY id");
  f.query.Open();
  // An edit, a delete, and an insert that is deleted again before any write:
  // the last is gone without a statement.
  auto MakeChanges = [&] {
    // Works from wherever the cursor stands and expects that to be id 1; the row deleted is then
    // id 2. This is why First is called before the second run.
    f.query.Edit();
    f.query.FieldByName("name")->SetAsString("A");
    f.query.Post();
    f.query.Next();
    f.query.Delete();
    f.query.Append();
    f.query.FieldByName("id")->SetAsInteger(9);
    // Row 9 is posted with its name left NULL, which the checks after the apply rely on.
    f.query.Post();
    f.query.Append();
    f.query.FieldByName("id")->SetAsInteger(10);
    f.query.Post();
    f.query.Delete();
  };
  MakeChanges();
  EXPECT_TRUE(f.query.UpdatesPending());
  f.query.CancelUpdates();
  // The sum over the three kinds of statement is 0: neither the posts nor the cancel wrote to the
  // table.
  EXPECT_EQ(seen.starting("UPDATE").size() + seen.starting("DELETE").size() +
                seen.starting("INSERT").size(),
            0);
  // Back to ids 1, 2 and 3: the deleted row has returned and the appended row 9 is gone.
  EXPECT_EQ(f.query.RecordCount(), 3);
  f.query.First();
  EXPECT_EQ(f.query.FieldByName("name")->AsString(), QStringLiteral("a"));

  MakeChanges();
  // The posts are done, yet the server still has its old rows: writing is left to ApplyUpdates.
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM cu"), QStringLiteral("1,2,3"));
  f.query.ApplyUpdates();
  f.query.CommitUpdates();
  EXPECT_EQ(seen.starting("UPDATE").size(), 1);
  EXPECT_EQ(seen.starting("DELETE").size(), 1);
  // One INSERT, for id 9. A second would mean that id 10, appended and deleted again in the cache,
  // had been sent.
  EXPECT_EQ(seen.starting("INSERT").size(), 1);
  // Row 9 is missing here by design: CONCAT with its NULL name gives NULL, and GROUP_CONCAT leaves
  // NULLs out. The next line checks that row apart.
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(CONCAT(id, name) ORDER BY id) FROM cu"),
            QStringLiteral("1A,3c"));
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM cu WHERE id = 9 AND name IS NULL"), QStringLiteral("1"));
  EXPECT_FALSE(f.query.UpdatesPending());
}

// Appended rows of a cached dataset are applied in one multi-row INSERT; a refusal makes the
// dataset fall back to single rows to find the one at fault.
TEST(ZQuery, CachedNewRowsGoInTogetherAndARefusedRowIsNamed) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE nr (id INT PRIMARY KEY, name VARCHAR(20))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO nr VALUES (3, 'x')"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "nr");
  f.query.SetCachedUpdates(true);
  f.query.SetSql("SELECT * FROM nr ORDER BY id");
  f.query.Open();
  auto Add = [&](int id) {
    f.query.Append();
    f.query.FieldByName("id")->SetAsInteger(id);
    // The name contains a quote, so that escaping is checked inside a multi-row statement as well:
    // id 1 gives n'1, written as 'n''1'.
    f.query.FieldByName("name")->SetAsString(QStringLiteral("n'%1").arg(id));
    f.query.Post();
  };
  Add(1);
  Add(2);
  f.query.ApplyUpdates();
  f.query.CommitUpdates();
  ASSERT_EQ(seen.starting("INSERT").size(), 1);
  // The value lists follow the order in which the rows were posted.
  EXPECT_EQ(seen.starting("INSERT")[0],
            QStringLiteral("INSERT INTO `%1`.`nr` (`id`, `name`) VALUES (1, 'n''1'), (2, 'n''2')")
                .arg(db.Name()));
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(name ORDER BY id) FROM nr"), QStringLiteral("n'1,n'2,x"));

  // The batch is refused for its second row: the rows go again one by one,
  // the first is written and the error is the second one's.
  Add(4);
  // Id 3 has been in the table since it was filled, so this row is the one the server refuses. It
  // stands between two good rows.
  Add(3);
  Add(5);
  EXPECT_TRUE(ErrorOf([&] { f.query.ApplyUpdates(); }).contains("Duplicate entry '3'"));
  // Row 4 was written before the error and row 5, behind the refused one, was not.
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM nr"), QStringLiteral("1,2,3,4"));
  // What was not written stays pending, so the caller can correct it and apply again, or cancel.
  EXPECT_TRUE(f.query.UpdatesPending());
  // The first batch, the refused one, then row 4 and row 3 alone: a row of
  // a refused batch is not sent in a batch again.
  EXPECT_EQ(seen.starting("INSERT").size(), 4);
}

// A live dataset's posts in a batch: the new rows wait, go in multi-row
// INSERTs and are read back together (the server's default comes back); a
// refused row is found in a few statements, leaves the dataset and is named
// by its place, and an edit posted meanwhile sends the waiting rows first.
TEST(ZQuery, PostBatchWritesNewRowsInBlocksAndDropsTheRefusedOne) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  // The CHECK refuses the name 'bad', which gives a row the client cannot know to be wrong. The
  // column made is not set by the test, so it shows what the server's default gave.
  ASSERT_EQ(db.Exec("CREATE TABLE pb (id INT PRIMARY KEY, name VARCHAR(20), "
                    "made VARCHAR(10) NOT NULL DEFAULT 'server', CHECK (name <> 'bad'))"),
            QString());
  ASSERT_EQ(db.Exec("INSERT INTO pb (id, name) VALUES (1000, 'old')"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "pb");
  f.query.SetOptions(f.query.Options() | ZOpt(doRefreshAfterPost));
  f.query.SetSql("SELECT * FROM pb ORDER BY id");
  f.query.Open();
  QList<QPair<int, QString>> refused;
  // A refused row is told to this callback and not thrown, so the posts below need no ErrorOf.
  f.query.BeginPostBatch([&](int Row, const QString &Message) { refused.append({Row, Message}); });
  // The refused row lies inside the 300, away from both ends, so good rows before it and after it
  // have to survive.
  constexpr int Count = 300, Bad = 217;
  for (int id = 1; id <= Count; ++id) {
    f.query.Append();
    f.query.FieldByName("id")->SetAsInteger(id);
    f.query.FieldByName("name")->SetAsString(id == Bad ? QStringLiteral("bad")
                                                       : QStringLiteral("n%1").arg(id));
    f.query.Post();
  }
  // The 300 posts are waiting: the server still has just the row with id 1000.
  EXPECT_EQ(f.query.PostBatchCount(), Count);
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM pb"), QStringLiteral("1"));
  // An edit sends the waiting rows before itself.
  ASSERT_TRUE(f.query.Locate("id", 1000, 0));
  // The edit goes to row 1000, not to one of the waiting rows, and its post still has to flush
  // them first.
  f.query.Edit();
  f.query.FieldByName("name")->SetAsString(QStringLiteral("edited"));
  f.query.Post();
  EXPECT_EQ(f.query.PostBatchCount(), 0);
  ASSERT_EQ(refused.size(), 1);
  // Places in the batch count from 0, so id 217, the 217th row appended, is reported as 216.
  EXPECT_EQ(refused[0].first, Bad - 1);
  EXPECT_TRUE(refused[0].second.contains(QStringLiteral("CONSTRAINT")))
      << refused[0].second.toStdString();
  // 299 new rows and the old one make 300 again.
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM pb"), QString::number(Count));
  EXPECT_EQ(f.Scalar("SELECT name FROM pb WHERE id = 1000"), QStringLiteral("edited"));
  EXPECT_EQ(f.query.RecordCount(), Count);
  // The refused row has left the dataset too, while its neighbour, id 218, is there with its
  // values from the server.
  EXPECT_FALSE(f.query.Locate("id", Bad, 0));
  ASSERT_TRUE(f.query.Locate("id", Bad + 1, 0));
  EXPECT_EQ(f.query.FieldByName("made")->AsString(), QStringLiteral("server"));
  EXPECT_FALSE(f.query.UpdatesPending());
  // Halving the refused block: far fewer statements than rows (a read-back
  // per block written, and per row of the few sent alone).
  EXPECT_LT(seen.starting("INSERT").size(), 30);
  EXPECT_LT(seen.starting("SELECT").size(), 20);
  // More rows after the flush, and the end writes them.
  f.query.Append();
  f.query.FieldByName("id")->SetAsInteger(Count + 1);
  f.query.FieldByName("name")->SetAsString(QStringLiteral("last"));
  f.query.Post();
  // Row 301 was posted after the flush and was still waiting; ending the batch writes it, so the
  // caller loses nothing by stopping here.
  f.query.EndPostBatch();
  EXPECT_FALSE(f.query.InPostBatch());
  EXPECT_EQ(f.Scalar("SELECT made FROM pb WHERE id = 301"), QStringLiteral("server"));
  // Out of the batch a post is written at once again.
  f.query.Append();
  // The name stays NULL and the row is still accepted: NULL <> 'bad' is unknown, and a CHECK
  // refuses a row just when its condition is false.
  f.query.FieldByName("id")->SetAsInteger(Count + 2);
  f.query.Post();
  // 300 rows after the flush, then ids 301 and 302.
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM pb"), QString::number(Count + 2));
}

// Rows posted in a batch are read back whatever their key: a single integer
// key by IN lists of keys, a text or a composite key by UNION ALL blocks;
// every record then holds the server's default.
TEST(ZQuery, PostBatchReadsRowsBackUnderEveryKindOfKey) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  // inList says which form of read-back the key should lead to. Both single integer keys expect IN
  // lists, the text key and the two-column key UNION ALL.
  const struct {
    const char *table, *key;
    bool inList;
  } cases[] = {{"bk_int", "k BIGINT PRIMARY KEY", true},
               {"bk_unsigned", "k INT UNSIGNED PRIMARY KEY", true},
               {"bk_text", "k VARCHAR(12) PRIMARY KEY", false},
               {"bk_two", "k BIGINT, j INT, PRIMARY KEY (k, j)", false}};
  // One fixture serves the four tables in turn, so the query is closed before its statement is
  // changed.
  Fixture f(server, db.Name());
  constexpr int Count = 1200;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table);
    const QString table = QString::fromLatin1(c.table);
    ASSERT_EQ(db.Exec(QStringLiteral("CREATE TABLE %1 (%2, made VARCHAR(10) NOT NULL DEFAULT "
                                     "'server')")
                          .arg(table, QString::fromLatin1(c.key))),
              QString());
    // Made anew for each table and filtered by its name, so the counts below start from zero on
    // every round.
    Statements seen(f.session.Transact.get(), table);
    f.query.Close();
    f.query.SetOptions(f.query.Options() | ZOpt(doRefreshAfterPost));
    f.query.SetSql(QStringLiteral("SELECT * FROM %1").arg(table));
    f.query.Open();
    // Refusals are ignored here; a refused row would show in the row count after the batch.
    f.query.BeginPostBatch([](int, const QString &) {});
    for (int n = 0; n < Count; ++n) {
      f.query.Append();
      // Negative and large keys too; unsigned ones beyond the signed range of INT.
      const qint64 k = n % 2 ? -n : qint64(n) * 10000019;
      // For n = 1 and 2 the signed key is -1 and 20000038; for n = 1198 it is 11980022762, past 32
      // bits yet short enough for the VARCHAR(12) key. The product is made in qint64, since an int
      // would overflow. The unsigned table counts down from 4294967295 instead.
      f.query.FieldByName("k")->SetAsString(
          table == u"bk_unsigned" ? QString::number(std::numeric_limits<quint32>::max() - quint32(n))
                                  : QString::number(k));
      // The column j exists in bk_two alone; for the other tables FindField gives null and the
      // step is skipped.
      if (TField *j = f.query.FindField(QStringLiteral("j")))
        j->SetAsInteger(n % 3);
      f.query.Post();
    }
    f.query.EndPostBatch();
    EXPECT_EQ(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)),
              QString::number(Count));
    int fromServer = 0;
    // Walks the dataset, not the table: what counts is that each of the 1200 records holds the
    // default.
    for (f.query.First(); !f.query.Eof(); f.query.Next())
      fromServer += f.query.FieldByName("made")->AsString() == u"server";
    EXPECT_EQ(fromServer, Count);
    const QStringList reads = seen.starting("SELECT");
    const int inLists = int(reads.filter(QStringLiteral(" IN (")).size());
    // The 1200 integer keys do not go into one list: two statements with an IN list are expected,
    // and none for the other kinds of key.
    EXPECT_EQ(inLists, c.inList ? 2 : 0) << reads.join(u'\n').left(300).toStdString();
    // The two forms exclude each other: UNION ALL has to be absent exactly where IN lists are
    // expected.
    EXPECT_EQ(reads.filter(QStringLiteral("UNION ALL")).isEmpty(), c.inList);
    f.query.Close();
  }
}

// A value that ends a literal early when backslashes are escaped for the
// wrong mode: the WHERE of the UPDATE would match every row.
TEST(ZQuery, EditsDeletesAndLocatesEscapeForTheSessionsSqlMode) {
  TESSALY_REQUIRE_MYSQL(server);
  // The text is a backslash, a quote and then OR 1=1 #. With backslash escapes on it has to be
  // written '\\'' OR 1=1 #'; under NO_BACKSLASH_ESCAPES a backslash is a plain character, and the
  // right literal is '\'' OR 1=1 #'.
  const QString hostile = QStringLiteral("\\' OR 1=1 #");
  for (const char *mode : {"STRICT_TRANS_TABLES", "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"}) {
    SCOPED_TRACE(mode);
    ScratchDatabase db(server);
    ASSERT_EQ(db.Exec("CREATE TABLE h (k VARCHAR(40) PRIMARY KEY, b INT)"), QString());
    // CHAR(92) and CHAR(39) are the backslash and the quote. Building the key from them keeps the
    // test row free of the escaping under test.
    ASSERT_EQ(db.Exec("INSERT INTO h VALUES (CONCAT(CHAR(92), CHAR(39), ' OR 1=1 #'), 1), "
                      "('x', 2), ('y', 3)"),
              QString());
    Fixture f(server, db.Name());
    // The mode is set on the session the query uses, before it opens; EscapeMode has to follow it,
    // as the literals are built for that session.
    f.session.Transact->ExecSql(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode));
    EXPECT_EQ(f.session.Query()->EscapeMode(), EscapeModeForSqlMode(QString::fromLatin1(mode)));
    f.query.SetOptions(f.query.Options() | ZOpt(doRefreshAfterPost));
    f.query.SetSql("SELECT * FROM h ORDER BY b");
    f.query.Open();
    // Starts from the last row, so that arriving at b = 1 shows that Locate really moved.
    f.query.Last();
    ASSERT_TRUE(f.query.Locate("k", hostile, 0));
    EXPECT_EQ(f.query.FieldByName("b")->AsInteger(), 1);
    f.query.Edit();
    f.query.FieldByName("b")->SetAsInteger(10);
    f.query.Post();
    // One row went from 1 to 10. Had the WHERE matched more, 2 and 3 would be gone from the list.
    EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(b ORDER BY b) FROM h"), QStringLiteral("2,3,10"));
    EXPECT_EQ(f.Scalar("SELECT b FROM h WHERE k = CONCAT(CHAR(92), CHAR(39), ' OR 1=1 #')"),
              QStringLiteral("10"));
    // The new key value goes in as the same text.
    f.query.Edit();
    // The key itself changes, so the statement has to carry both values: the new one in SET and
    // the old one in WHERE.
    f.query.FieldByName("k")->SetAsString(hostile + hostile);
    f.query.Post();
    EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM h WHERE k = REPEAT(CONCAT(CHAR(92), CHAR(39), "
                       "' OR 1=1 #'), 2) AND b = 10"),
              QStringLiteral("1"));
    ASSERT_TRUE(f.query.Locate("k", hostile + hostile, 0));
    f.query.Delete();
    // The delete by the odd key took its own row; x and y are left.
    EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(k ORDER BY b) FROM h"), QStringLiteral("x,y"));
    EXPECT_EQ(f.query.RecordCount(), 2);
  }
}

// A table without a key has no WHERE that names one row for certain: the user is asked first, and
// the statement is then limited to one row.
TEST(ZQuery, KeylessTablesAskAndChangeOneTwinOnly) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE twins (a INT, b VARCHAR(10))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO twins VALUES (1,'x'),(1,'x'),(2,NULL)"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "twins");
  QStringList asked;
  bool allow = false;
  // Records the table it is asked about and answers with the current value of allow, which is
  // captured by reference so that the test can change the answer later.
  f.query.OnKeylessUpdateRecordEvent = [&](TDataSet *, const QString &table, bool &Allow) {
    asked << table;
    Allow = allow;
  };
  f.query.SetSql("SELECT * FROM twins");
  f.query.Open();
  f.query.Edit();
  f.query.FieldByName("b")->SetAsString("y");
  // A refusal ends the post with an error and sends no UPDATE. The row stays in edit, so Cancel is
  // needed to get the old value back.
  EXPECT_EQ(ErrorOf([&] { f.query.Post(); }), QStringLiteral("Updating aborted by user!"));
  EXPECT_EQ(asked, QStringList{"twins"});
  f.query.Cancel();
  EXPECT_EQ(f.query.FieldByName("b")->AsString(), QStringLiteral("x"));
  EXPECT_TRUE(seen.starting("UPDATE").isEmpty());

  allow = true;
  f.query.Edit();
  f.query.FieldByName("b")->SetAsString("y");
  f.query.Post();
  ASSERT_EQ(seen.starting("UPDATE").size(), 1);
  // Both rows (1,'x') match the WHERE; the LIMIT is what leaves the second one as it is.
  EXPECT_TRUE(seen.starting("UPDATE")[0].endsWith(" LIMIT 1"));
  // GROUP_CONCAT leaves NULLs out, so the NULL is shown as a dash.
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(IFNULL(b,'-') ORDER BY b) FROM twins"),
            QStringLiteral("-,x,y"));
  // Moves to the second twin, (1,'x'), the one that was not edited. Rows (1,'y') and (2,NULL)
  // remain after the delete.
  f.query.Next();
  f.query.Delete();
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM twins"), QStringLiteral("2"));
  // NULL in the old image gives IS NULL.
  ASSERT_TRUE(f.query.Locate("a", 2, 0));
  f.query.Delete();
  ASSERT_EQ(seen.starting("DELETE").size(), 2);
  // A comparison with = NULL matches no row, so the old value has to be tested with IS NULL or the
  // delete would hit nothing.
  EXPECT_TRUE(seen.starting("DELETE")[1].contains("`b` IS NULL"));
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM twins"), QStringLiteral("1"));
  EXPECT_EQ(f.query.RecordCount(), 1);
  // The twin that is already gone on the server is reported, not passed over.
  ASSERT_EQ(db.Exec("DELETE FROM twins"), QString());
  f.query.First();
  EXPECT_EQ(ErrorOf([&] { f.query.Delete(); }), QStringLiteral("Error while posting updates"));
  // The failed delete keeps the record in the dataset, so what is shown is not taken for done.
  EXPECT_EQ(f.query.RecordCount(), 1);
}

// Rows of a table without a key that the column's collation takes for equal
// (another case, a trailing blank, in any character set) are twins to the
// server's comparison but not to the user: the row edited or deleted is the
// one changed, its twin is left as it is.
TEST(ZQuery, KeylessRowsEqualByCollationAreToldApart) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE ci (t VARCHAR(5), l VARCHAR(5) CHARACTER SET latin1, "
                    "m TEXT, n INT)"),
            QString());
  // Each row's twin comes first in the table's own order; a long text is
  // told by its digest.
  ASSERT_EQ(db.Exec("INSERT INTO ci VALUES ('A','x','m',1),('a','x','m',1),"
                    "('b','É','m',2),('b','é','m',2),('c','x','M ',3),('c','x','m',3),"
                    "('d','x',REPEAT('M',70),4),('d','x',REPEAT('m',70),4)"),
            QString());
  Fixture f(server, db.Name());
  f.query.OnKeylessUpdateRecordEvent = [](TDataSet *, const QString &, bool &Allow) {
    Allow = true;
  };
  // Lower-case letters have larger byte values, so BINARY with DESC shows a before A, é before É
  // and m before 'M '. The table has them the other way round, so a plain LIMIT 1 would tend to
  // hit the wrong twin.
  f.query.SetSql("SELECT * FROM ci ORDER BY BINARY t DESC, BINARY l DESC, BINARY m DESC");
  f.query.Open();
  // The rows shown first are a, b/é, c/m and d/mm...: each edited, then deleted.
  for (const char *edited : {"a", "b", "c", "d"}) {
    // Takes the first row of a pair in the query's order: for "c" that is (c, x, m), not (c, x, 'M
    // ').
    ASSERT_TRUE(f.query.Locate("t", edited, 0));
    f.query.Edit();
    f.query.FieldByName("n")->SetAsInteger(9);
    f.query.Post();
  }
  // BINARY in the ORDER BY fixes the order between twins. LEFT(m, 2) shortens the 70-letter texts
  // but keeps the trailing blank of 'M ', hence the two blanks in "c x M  3".
  const QString rows = QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', t, l, LEFT(m, 2), n) "
                                      "ORDER BY BINARY t, BINARY l, BINARY m) FROM ci");
  // In each pair the row edited has n = 9 and its twin still has its first number.
  EXPECT_EQ(f.Scalar(rows), QString::fromUtf8("A x m 1,a x m 9,b É m 2,b é m 9,c x M  3,c x m 9,"
                                              "d x MM 4,d x mm 9"));
  // Each round deletes the next edited row. The upper-case twins must be what is left, with none
  // deleted in place of its partner.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(f.query.Locate("n", 9, 0));
    f.query.Delete();
  }
  EXPECT_EQ(f.Scalar(rows), QString::fromUtf8("A x m 1,b É m 2,c x M  3,d x MM 4"));
  f.query.Last();
  EXPECT_EQ(f.query.RecordCount(), 4);
}

TEST(ZQuery, ParametersBecomeMySqlLiterals) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE p (id INT PRIMARY KEY, flag TINYINT(1), at DATETIME(6), "
                    "name VARCHAR(20))"),
            QString());
  Fixture f(server, db.Name());
  // Each :name becomes a parameter; the values are turned into literals in the statement's text
  // when it runs.
  f.query.SetSql("INSERT INTO p VALUES (:id, :flag, :at, :name)");
  ASSERT_EQ(f.query.ParamCount(), 4);
  f.query.ParamByName("id")->SetAsInteger(1);
  f.query.ParamByName("flag")->SetAsBoolean(true);
  // The time has 678 milliseconds, which the DATETIME(6) column shows as .678000.
  f.query.ParamByName("at")->SetAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)));
  f.query.ParamByName("name")->SetAsString("o'k");
  f.query.ExecSql();
  EXPECT_EQ(f.query.RowsAffected(), 1);
  EXPECT_EQ(f.Scalar("SELECT CONCAT(flag, '|', at, '|', name) FROM p"),
            QStringLiteral("1|2024-01-02 03:04:05.678000|o'k"));
  // The literal depends on the value and on the field type given with it: false as a boolean is 0,
  // an empty variant is NULL, and the bytes 01 AB become the hex literal 0x01AB, which needs no
  // quoting.
  EXPECT_EQ(f.query.ParamToSql(false, ftBoolean), QStringLiteral("0"));
  EXPECT_EQ(f.query.ParamToSql(QVariant(), ftString), QStringLiteral("NULL"));
  EXPECT_EQ(f.query.ParamToSql(QByteArray("\x01\xab", 2), ftBlob), QStringLiteral("0x01AB"));
  // The colon inside the quoted text starts no parameter, so :id is the one found.
  f.query.SetSql("SELECT * FROM p WHERE name = ':notaparam' AND id = :id");
  EXPECT_EQ(f.query.ParamCount(), 1);
  f.query.SetSql("SELECT * FROM p");
  // Blanks alone count as no statement. Setting them is allowed; opening is what fails.
  f.query.SetSql("  ");
  EXPECT_EQ(ErrorOf([&] { f.query.Open(); }), QStringLiteral("Empty Query"));
  // This query has no database, so it has no transaction to run on either, and it has to say so
  // with an error.
  TZMySqlQuery lonely;
  lonely.SetSql("DO 1");
  EXPECT_EQ(ErrorOf([&] { lonely.ExecSql(); }),
            QStringLiteral("Transaction component not defined"));
  f.query.SetSql("DO 1");
  EXPECT_FALSE(ErrorOf([&] { f.query.Open(); }).isEmpty()); // no result set is reported
  // The failed open leaves the dataset closed, ready for another statement.
  EXPECT_FALSE(f.query.Active());
}

// Ties a detail to its master in three ways: by a parameter, by a link condition sent to the
// server, and by a link with the default options.
TEST(ZQuery, DetailFollowsMasterThroughParameterAndLinkRequery) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE m (id INT PRIMARY KEY)"), QString());
  ASSERT_EQ(db.Exec("CREATE TABLE d (id INT PRIMARY KEY, mid INT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO m VALUES (1),(2),(3)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO d VALUES (10,1),(11,1),(20,2)"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "d");
  f.query.SetSql("SELECT * FROM m ORDER BY id");
  f.query.Open();
  TDataSource src;
  src.SetDataSet(&f.query);

  TZMySqlQuery detail;
  detail.SetDatabase(f.session.Database.get());
  // The parameter :id is given no value here; it takes the master's field of the same name through
  // the data source.
  detail.SetSql("SELECT * FROM d WHERE mid = :id ORDER BY id");
  detail.SetDataSource(&src);
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 2);
  // A move in the master runs the detail again: id 2 has the one row 20, and id 3 further down has
  // none, which gives an empty detail and no error.
  f.query.Next();
  EXPECT_EQ(detail.RecordCount(), 1);
  EXPECT_EQ(detail.FieldByName("id")->AsInteger(), 20);
  f.query.Next();
  EXPECT_EQ(detail.RecordCount(), 0);
  EXPECT_TRUE(seen.sql.contains("SELECT * FROM d WHERE mid = 2 ORDER BY id"));
  // The detail already depends on src, so making it the dataset of src would have it follow
  // itself. This is refused.
  EXPECT_EQ(ErrorOf([&] { src.SetDataSet(&detail); }).isEmpty(), false);

  TZMySqlQuery linked;
  linked.SetDatabase(f.session.Database.get());
  linked.SetSql("SELECT * FROM d ORDER BY id");
  linked.SetMasterSource(&src);
  // The master's field stands on the left and the detail's on the right: the master's id is
  // matched with mid.
  linked.SetLinkFields("id=mid");
  // With loLinkRequery the condition becomes part of the statement: ExtraWhere holds `mid`=1, and
  // it is put in front of the existing ORDER BY.
  linked.SetLinkOptions(loLinkRequery | loAlwaysResync);
  // The master stood on id 3, which has no detail rows, so it goes back to id 1 before the open.
  f.query.First();
  linked.Open();
  EXPECT_EQ(linked.RecordCount(), 2);
  EXPECT_EQ(linked.ExtraWhere(), QStringLiteral("`mid`=1"));
  f.query.Next();
  EXPECT_EQ(linked.RecordCount(), 1);
  EXPECT_TRUE(seen.sql.contains("SELECT * FROM d WHERE `mid`=2 ORDER BY id"))
      << seen.sql.join('\n').toStdString();

  TZMySqlQuery local;
  local.SetDatabase(f.session.Database.get());
  local.SetSql("SELECT * FROM d ORDER BY id");
  local.SetRequestLive(true);
  local.SetMasterSource(&src);
  // The same link with the default options. The master is on id 2 now, so one row shows, and two
  // once it returns to id 1.
  local.SetLinkFields("id=mid");
  local.Open();
  EXPECT_EQ(local.RecordCount(), 1);
  f.query.First();
  EXPECT_EQ(local.RecordCount(), 2);
  local.Append();
  local.FieldByName("id")->SetAsInteger(12);
  // The new detail row belongs to the current master: mid is 1 although the test did not set it.
  EXPECT_EQ(local.FieldByName("mid")->AsInteger(), 1);
  local.Cancel();
}

// Uses the server's own ORDER BY and WHERE as the measure for sorting and filtering done on the
// client.
TEST(ZQuery, LocalSortAndServerSortAgreeOnMixedValuesWithNulls) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE mix (id INT PRIMARY KEY, n INT, s VARCHAR(10))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO mix VALUES (1,10,'b'),(2,NULL,'a'),(3,-5,NULL),(4,100,'c'),"
                    "(5,2,'B'),(6,NULL,NULL)"),
            QString());
  Fixture f(server, db.Name());
  // Lists the ids in walking order and leaves the dataset at its end. Ids are compared because
  // they also tell apart rows whose sort values are equal or NULL.
  auto column = [](TZDataset &q, const char *name) {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
      out << (q.FieldByName("id")->AsString());
    (void)name;
    return out;
  };
  f.query.SetSql("SELECT * FROM mix");
  f.query.Open();
  // The order is 2, 6, 3, 5, 1, 4: NULLs come first, as MySQL sorts them, and the two NULL rows
  // keep the order they were read in. The server's statement needs id as a second key to promise
  // the same.
  f.query.SetSortFields({"n"});
  const QStringList localOrder = column(f.query, "n");
  TZMySqlQuery server2;
  server2.SetDatabase(f.session.Database.get());
  server2.SetSql("SELECT * FROM mix ORDER BY n, id");
  server2.Open();
  EXPECT_EQ(localOrder, column(server2, "n"));
  // Sorted down, the order is 4, 1, 5, 3, 2, 6. The NULL rows come last but still as 2, 6, so this
  // is not the ascending order read backwards.
  f.query.SetSortFields({"n=DESC"});
  server2.Close();
  server2.SetSql("SELECT * FROM mix ORDER BY n DESC, id");
  server2.Open();
  EXPECT_EQ(column(f.query, "n"), column(server2, "n"));
  // Two inversions have to cancel out, ties included.
  f.query.SortInverse();
  f.query.SortInverse();
  EXPECT_EQ(column(f.query, "n"), column(server2, "n"));
  // Clearing the sort gives back the order in which the rows were read.
  f.query.SortClear();
  EXPECT_EQ(column(f.query, "n"), QStringList({"1", "2", "3", "4", "5", "6"}));

  // The same on the server, through the dataset's own ORDER BY and WHERE.
  f.query.Close();
  // With these options sort and filter become part of the statement instead of work on the rows,
  // so they are set before the next open. RealSQL shows the text that results.
  f.query.SetOptions(f.query.Options() | ZOpt(doSqlSort) | ZOpt(doSqlFilter));
  f.query.SetSortFields({"s=DESC", "id"});
  f.query.SetFilterText("n > 0 OR n IS NULL");
  f.query.SetFiltered(true);
  f.query.Open();
  EXPECT_EQ(f.query.RealSQL(),
            QStringLiteral("SELECT * FROM mix WHERE n > 0 OR n IS NULL ORDER BY s DESC, id"));
  server2.Close();
  server2.SetSql("SELECT * FROM mix WHERE n > 0 OR n IS NULL ORDER BY s DESC, id");
  server2.Open();
  EXPECT_EQ(column(f.query, "s"), column(server2, "s"));

  // A local filter through the record event gives the server's WHERE.
  TZMySqlQuery local;
  local.SetDatabase(f.session.Database.get());
  local.SetSql("SELECT * FROM mix ORDER BY id");
  // Drops id 3 alone, whose n is -5. NULL is tested for itself because the condition it copies, n
  // > 0 OR n IS NULL, keeps those rows.
  local.OnFilterRecord = [](TDataSet *d, bool &accept) {
    TField *n = d->FieldByName("n");
    accept = n->IsNull() || n->AsInteger() > 0;
  };
  local.SetFiltered(true);
  local.Open();
  server2.Close();
  server2.SetSql("SELECT * FROM mix WHERE n > 0 OR n IS NULL ORDER BY id");
  server2.Open();
  EXPECT_EQ(column(local, "id"), column(server2, "id"));
  EXPECT_EQ(local.RecordCount(), server2.RecordCount());

  // The same condition as a filter expression evaluated on the rows.
  TZMySqlQuery expr;
  expr.SetDatabase(f.session.Database.get());
  expr.SetSql("SELECT * FROM mix ORDER BY id");
  expr.Open();
  // Here the filter is set on a dataset that is already open. NULL > 0 is not true, so ids 1, 4
  // and 5 remain.
  expr.SetFilterText("n > 0");
  expr.SetFiltered(true);
  server2.Close();
  server2.SetSql("SELECT * FROM mix WHERE n > 0 ORDER BY id");
  server2.Open();
  EXPECT_EQ(column(expr, "id"), column(server2, "id"));
  EXPECT_EQ(expr.RecordCount(), server2.RecordCount());
  // A text that does not parse is refused when it is set, not later when rows are tested against
  // it.
  EXPECT_FALSE(ErrorOf([&] { expr.SetFilterText("n > > ("); }).isEmpty());
  // Under doSqlFilter the text is meant for the server, so a MySQL condition is taken without an
  // error, even though this query has no statement and no database yet.
  TZMySqlQuery onServer;
  onServer.SetOptions(onServer.Options() | ZOpt(doSqlFilter));
  EXPECT_TRUE(ErrorOf([&] { onServer.SetFilterText("n REGEXP '^1'"); }).isEmpty());
}

TEST(ZQuery, StatementTextLosesOneTrailingLineBreak) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  Fixture f(server, db.Name());
  struct Case {
    QString text, sent;
  };
  // In these cases at most two trailing break characters go. "\n\n" is therefore lost whole, while
  // "\r\n\r\n" loses its last pair and keeps the first.
  const Case cases[] = {{"SELECT 1\r\n", "SELECT 1"},
                        {"SELECT 1\n", "SELECT 1"},
                        {"SELECT 1\n\n", "SELECT 1"},
                        {"SELECT 1\r\n\r\n", "SELECT 1\r\n"}};
  for (const Case &c : cases) {
    f.query.SetSql(c.text);
    f.query.Open();
    // Compares the text of the query object behind the dataset, which is what was sent, and not
    // the text that was set.
    EXPECT_EQ(f.query.Query()->Sql(), c.sent);
    f.query.Close();
  }
  // A column named like the dataset keeps its name, and so does the dataset.
  f.query.setObjectName("Q");
  f.query.SetSql("SELECT 1 AS Qty");
  f.query.Open();
  EXPECT_NE(f.query.FindField("Qty"), nullptr);
  EXPECT_EQ(f.query.objectName(), QStringLiteral("Q"));
}

// Runs Locate, Lookup and bookmarks on three rows. Locate moves the cursor; Lookup just answers
// and leaves it where it was.
TEST(ZQuery, LocateAndLookup) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE lk (id INT PRIMARY KEY, k2 INT, name VARCHAR(10))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO lk VALUES (1,1,'Alpha'),(5,2,'Bravo'),(7,3,'Charlie')"),
            QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT * FROM lk ORDER BY id");
  f.query.Open();
  EXPECT_TRUE(f.query.Locate("id", 5, 0));
  EXPECT_EQ(f.query.FieldByName("name")->AsString(), QStringLiteral("Bravo"));
  // With both options "ch" is enough to find "Charlie": the start of the text has to match, in
  // whatever case.
  EXPECT_TRUE(f.query.Locate("name", "ch", loCaseInsensitive | loPartialKey));
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 7);
  // The number of values must match the number of key fields. Two names with the single value 5
  // are refused; the list of two values below is taken.
  EXPECT_EQ(ErrorOf([&] { f.query.Locate("id;k2", 5, 0); }),
            QStringLiteral("Incorrect arguments number"));
  EXPECT_TRUE(f.query.Locate("id;k2", QVariantList{1, 1}, 0));
  // A lookup that finds nothing gives false and not an empty variant, so callers have to test for
  // that. The cursor is still on id 1.
  EXPECT_EQ(f.query.Lookup("id", 99, "name"), QVariant(false));
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 1);
  EXPECT_EQ(f.query.Lookup("id", 7, "name").toString(), QStringLiteral("Charlie"));
  // Several result fields, separated by semicolons, come back as a list in the order asked for.
  const QVariantList pair = f.query.Lookup("id", 5, "k2;name").toList();
  EXPECT_EQ(pair, QVariantList({2, QStringLiteral("Bravo")}));
  const TBookmark b = f.query.GetBookmark();
  EXPECT_TRUE(f.query.BookmarkValid(b));
  // Comparing with an empty bookmark gives 0, so 0 alone does not prove that both name the same
  // record.
  EXPECT_EQ(f.query.CompareBookmarks(b, TBookmark()), 0);
  f.query.Last();
  // The result is -1 because b, taken on id 1, lies before the current last row.
  EXPECT_EQ(f.query.CompareBookmarks(b, f.query.GetBookmark()), -1);
  f.query.GotoBookmark(b);
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 1);
}

// Here the statements come from a TZSqlUpdate and not from the dataset, which suits a table
// without a key like this one.
TEST(ZQuery, UpdateObjectWritesWithOldAndNewValues) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE us (id INT, c VARCHAR(10))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO us VALUES (1,'a'),(NULL,'n')"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "us ");
  TZSqlUpdate upd;
  // :c takes the value after the edit and :OLD_id the one before it, so a row can be found even
  // when its id is being changed.
  upd.SetModifySql("UPDATE us SET c = :c WHERE id = :OLD_id");
  upd.SetDeleteSql("DELETE FROM us WHERE id = :OLD_id");
  // Without ParamCheck the parameters are not listed, which does not stop them from being filled
  // in below. Once it is switched on, the same texts give two names, c and OLD_id.
  EXPECT_EQ(upd.ParamCount(), 0);
  f.query.SetUpdateObject(&upd);
  f.query.SetSql("SELECT * FROM us ORDER BY id");
  f.query.Open();
  // First row: id NULL.
  EXPECT_TRUE(f.query.FieldByName("id")->IsNull());
  f.query.Edit();
  f.query.FieldByName("c")->Clear();
  f.query.Post();
  // The same NULL has two forms: in the SET list it stays an assignment, c = NULL, while the
  // comparison id = :OLD_id has to become id IS NULL to match the row.
  EXPECT_EQ(upd.PreparedSql(ukModify), QStringLiteral("UPDATE us SET c = NULL WHERE id IS NULL"));
  f.query.Delete();
  EXPECT_TRUE(seen.sql.contains("DELETE FROM us WHERE id IS NULL"));
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM us"), QStringLiteral("1"));
  // No insert statement was set, so applying one is an error and not a silent success.
  EXPECT_EQ(ErrorOf([&] { upd.Apply(ukInsert); }), QStringLiteral("UpdateSql query is empty"));
  upd.SetParamCheck(true);
  EXPECT_EQ(upd.ParamCount(), 2);
}

TEST(ZQuery, TextExportAndImportRoundTrip) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE tx (id INT PRIMARY KEY, s VARCHAR(20))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO tx VALUES (1,'it''s\\nnew'),(2,NULL)"), QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT * FROM tx ORDER BY id");
  f.query.Open();
  TMemoryStream out;
  f.query.SaveToStream(&out);
  const QByteArray text(static_cast<const char *>(out.Memory()), static_cast<int>(out.Size()));
  // The quote and the line break are written as backslash escapes, so a row stays on one line.
  // Rows are parted by CR LF with none after the last, and NULL stands without quotes, unlike the
  // text 'NULL'.
  EXPECT_EQ(text, QByteArray("1,'it\\'s\\nnew'\r\n2,NULL"));
  // Row 1 is changed and row 2 removed, so the import has to do both kinds of work: overwrite a
  // row whose key exists and add one that is missing.
  ASSERT_EQ(db.Exec("UPDATE tx SET s = 'changed' WHERE id = 1"), QString());
  ASSERT_EQ(db.Exec("DELETE FROM tx WHERE id = 2"), QString());
  // Opened again so that the dataset holds the table as it is now, with row 1 alone, before the
  // import compares against it.
  f.query.Close();
  f.query.Open();
  TMemoryStream in;
  in.WriteBuffer(text.constData(), text.size());
  // Writing left the position at the end, where a reader would find nothing.
  in.SetPosition(0);
  f.query.LoadFromStream(&in);
  EXPECT_EQ(f.Scalar("SELECT s FROM tx WHERE id = 1"), QStringLiteral("it's\nnew"));
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM tx WHERE id = 2 AND s IS NULL"), QStringLiteral("1"));
}

TEST(ZQuery, TableModelShowsTheDatasetInATableView) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE tv (id INT PRIMARY KEY, name VARCHAR(10))"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO tv SELECT seq, CONCAT('r', seq) FROM seq_1_to_1000"), QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT * FROM tv ORDER BY id");
  TDataSource src;
  src.SetDataSet(&f.query);
  TDataSetTableModel model;
  model.SetFetchStep(100);
  // The model is tied to the data source before the query opens, so it has to learn of its columns
  // and rows from the open itself.
  model.SetDataSource(&src);
  f.query.Open();
  QTableView view;
  view.setModel(&model);
  view.resize(400, 300);
  view.show();
  // Lets the shown view lay itself out and ask the model for cells, as it would in a running
  // program.
  QCoreApplication::processEvents();
  EXPECT_EQ(model.columnCount(), 2);
  // The view has what it needs for its small window, and the table is still not read to its end.
  EXPECT_LT(model.rowCount(), 1000);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("r1"));
  // Rows the dataset reads while it moves past the rows shown are shown too.
  const int shown = model.rowCount();
  int inserted = 0;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex &, int first, int last) {
                     // A block of new rows has to begin right behind those already announced; a
                     // gap or an overlap would put the view out of step with the model.
                     EXPECT_EQ(first, shown + inserted);
                     inserted += last - first + 1;
                   });
  // MoveBy returns how far it really moved. From record 1, shown + 4 steps lead to record shown +
  // 5, which is row shown + 4 in the model, as rows count from 0 there.
  EXPECT_EQ(f.query.MoveBy(shown + 4), shown + 4);
  EXPECT_EQ(model.rowCount(), f.query.FetchedRecordCount());
  EXPECT_GE(model.rowCount(), shown + 5);
  EXPECT_EQ(model.data(model.index(shown + 4, 1)).toString(), QStringLiteral("r%1").arg(shown + 5));
  EXPECT_EQ(f.query.MoveBy(-3), -3);
  // Asks for more until nothing is left, as scrolling to the end would.
  while (model.canFetchMore(QModelIndex()))
    model.fetchMore(QModelIndex());
  EXPECT_EQ(model.rowCount(), 1000);
  // The rows shown at first and those announced since add up to the table, so none was added in
  // silence or announced twice.
  EXPECT_EQ(shown + inserted, 1000);
  EXPECT_EQ(model.data(model.index(999, 0)).toString(), QStringLiteral("1000"));
  // The typed value waits in the row's edit until the row is posted.
  EXPECT_TRUE(model.setData(model.index(4, 1), QStringLiteral("five")));
  EXPECT_EQ(f.Scalar("SELECT name FROM tv WHERE id = 5"), QStringLiteral("r5"));
  // PostRecord writes the waiting edit; before it the server still had r5.
  EXPECT_TRUE(model.PostRecord());
  EXPECT_EQ(f.Scalar("SELECT name FROM tv WHERE id = 5"), QStringLiteral("five"));
  EXPECT_EQ(view.model()->data(view.model()->index(4, 1)).toString(), QStringLiteral("five"));
}

TEST(ZQuery, TransactionFreedFirstClosesTheDataset) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  // Held by a pointer so that the test can free the session in steps while the query lives on.
  auto session = std::make_unique<MySqlTestSession>(server, db.Name());
  TZMySqlQuery query;
  query.SetDatabase(session->Database.get());
  query.SetSql("SELECT 1 AS one UNION SELECT 2");
  query.Open();
  // Only the database was set; the query took its transaction from there.
  EXPECT_EQ(query.Transaction(), session->Transact.get());
  // The query outlives its transaction, so it has to close and drop the pointer. Opening it then
  // gives the plain error for a missing transaction and does not touch a freed object.
  session->Transact.reset();
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.Transaction(), nullptr);
  EXPECT_EQ(ErrorOf([&] { query.Open(); }), QStringLiteral("Transaction component not defined"));
  // The same holds for the database: the query forgets it when it is freed.
  session.reset();
  EXPECT_EQ(query.Database(), nullptr);
}

TEST(ZQuery, UpdateHandlersDecideAndReportFailures) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE h (id INT PRIMARY KEY, v INT NOT NULL CHECK (v < 100))"),
            QString());
  ASSERT_EQ(db.Exec("INSERT INTO h VALUES (1,1),(2,2)"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "h ");
  QList<TUpdateKind> kinds;
  TUpdateAction answer = uaSkip;
  // Notes the kind of each change and gives back the current answer, which is captured by
  // reference so that the test can switch it between applies.
  f.query.OnUpdateRecord = [&](TDataSet *, TUpdateKind kind, TUpdateAction &action) {
    kinds << kind;
    action = answer;
  };
  f.query.SetCachedUpdates(true);
  f.query.SetSql("SELECT * FROM h ORDER BY id");
  f.query.Open();
  f.query.Edit();
  f.query.FieldByName("v")->SetAsInteger(10);
  f.query.Post();
  f.query.ApplyUpdates();
  EXPECT_EQ(kinds, QList<TUpdateKind>{ukModify});
  EXPECT_TRUE(seen.starting("UPDATE").isEmpty()); // skipped: the handler wrote it, or not
  f.query.CommitUpdates();

  // With uaFail the handler itself refuses the change: the error is the dataset's general one, as
  // no statement supplied a message.
  answer = uaFail;
  f.query.Next();
  f.query.Delete();
  EXPECT_EQ(ErrorOf([&] { f.query.ApplyUpdates(); }),
            QStringLiteral("Error while posting updates"));
  // The delete is taken back, so both rows are there for the next part.
  f.query.CancelUpdates();
  EXPECT_EQ(f.query.RecordCount(), 2);

  // A server refusal reaches the error handler, which may let the walk go on.
  f.query.OnUpdateRecord = nullptr;
  QStringList errors;
  f.query.OnApplyUpdateError = [&](TDataSet *, EDatabaseError &e, TDataAction &action) {
    errors << e.Message();
    action = daAbort;
  };
  f.query.First();
  f.query.Edit();
  // 500 breaks the CHECK (v < 100), while the 20 for row 2 is allowed: one bad change and one good
  // one are pending together.
  f.query.FieldByName("v")->SetAsInteger(500);
  f.query.Post();
  f.query.Next();
  f.query.Edit();
  f.query.FieldByName("v")->SetAsInteger(20);
  f.query.Post();
  // The handler hears of the one refused row, row 2 is written all the same, and ApplyUpdates
  // still raises an error, so the caller learns that not everything went in.
  EXPECT_FALSE(ErrorOf([&] { f.query.ApplyUpdates(); }).isEmpty());
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(f.Scalar("SELECT v FROM h WHERE id = 2"), QStringLiteral("20"));
}

TEST(ZQuery, PartialQueriesAreReadOnlyWithoutAKey) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE pq (id INT PRIMARY KEY, a INT, b INT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO pq VALUES (1,1,1)"), QString());
  Fixture f(server, db.Name());
  // With this option a result that lacks the key is read-only, since an edit could not name the
  // row it belongs to.
  f.query.SetOptions(f.query.Options() | ZOpt(doReadOnlyPartialQuery));
  f.query.SetSql("SELECT a, b FROM pq");
  f.query.Open();
  EXPECT_FALSE(f.query.CanModify());
  EXPECT_EQ(ErrorOf([&] { f.query.Edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
  f.query.Close();
  // The key is in the result now. That column b is missing does not matter.
  f.query.SetSql("SELECT id, a FROM pq");
  f.query.Open();
  EXPECT_TRUE(f.query.CanModify());
}

TEST(ZQuery, NewRowsTakeDefaultsAndTheirServerIdentity) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(
      db.Exec("CREATE TABLE nd (id INT AUTO_INCREMENT PRIMARY KEY, qty INT NOT NULL DEFAULT 0, "
              "label VARCHAR(10) DEFAULT 'it''s', note VARCHAR(10), "
              "made TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP)"),
      QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "nd");
  f.query.SetOptions(f.query.Options() | ZOpt(doRefreshAfterPost));
  f.query.SetSql("SELECT * FROM nd");
  f.query.Open();
  f.query.Append();
  // Constant defaults are in the new row as soon as it is appended, with the quotes of the SQL
  // text resolved: 'it''s' shows as it's.
  EXPECT_EQ(f.query.FieldByName("qty")->AsString(), QStringLiteral("0"));
  EXPECT_EQ(f.query.FieldByName("label")->AsString(), QStringLiteral("it's"));
  EXPECT_TRUE(f.query.FieldByName("note")->IsNull());
  // CURRENT_TIMESTAMP is no constant but is worked out by the server, so the field stays NULL
  // until the row has been written.
  EXPECT_TRUE(f.query.FieldByName("made")->IsNull());
  f.query.Post();
  ASSERT_EQ(seen.starting("INSERT").size(), 1);
  // Leaving the column out is what lets the server fill it; sending the NULL would ask for a value
  // in a NOT NULL column.
  EXPECT_FALSE(seen.starting("INSERT")[0].contains("`made`"));
  // The identity the server gave is put into the record, although id was not set before the post.
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 1);
  // Re-read after the post: the server's timestamp is in the row.
  EXPECT_FALSE(f.query.FieldByName("made")->IsNull());
  // A new row in which no field was touched is still written on Post, with its defaults and the
  // next identity, 2.
  f.query.Append();
  f.query.Post();
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM nd WHERE label = 'it''s' AND qty = 0"),
            QStringLiteral("2"));
}

TEST(ZQuery, RowsLiveInTheRecordBufferAndRefuseValuesTheColumnCannotHold) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE rb (id INT PRIMARY KEY, n INT, d DECIMAL(8,2), "
                    "at DATETIME(6), s VARCHAR(10) DEFAULT 'x', UNIQUE KEY us (s))"),
            QString());
  ASSERT_EQ(db.Exec("INSERT INTO rb VALUES (1, 5, 1.50, '2024-01-02 03:04:05.123456', 'a'), "
                    "(2, NULL, NULL, '0000-00-00 00:00:00', 'b')"),
            QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "rb");
  f.query.SetSql("SELECT * FROM rb ORDER BY id");
  f.query.Open();
  // Rows are fetched on demand, so going to the end comes first; otherwise the buffer might not
  // hold both rows yet.
  f.query.Last();
  // A borrowed pointer: the buffer belongs to the query and must not be deleted here.
  TSqlBuffer *rows = f.query.SqlBuffer();
  ASSERT_EQ(rows->Count(), 2);
  // The descriptions come from the table: origin, type text, default, keys.
  const TFieldDesc *s = f.query.FieldDescOf(f.query.FieldByName("s"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Table, QStringLiteral("rb"));
  EXPECT_EQ(s->Field, QStringLiteral("s"));
  EXPECT_EQ(s->TypeName, QStringLiteral("varchar(10)"));
  EXPECT_EQ(s->Default, QStringLiteral("x"));
  ASSERT_NE(rows->SqlIndices()->FindByName("PRIMARY"), nullptr);
  EXPECT_EQ(rows->SqlIndices()->FindByName("PRIMARY")->KeyType, ktPrimary);
  EXPECT_EQ(rows->SqlIndices()->FindByName("us")->KeyType, ktUnique);
  EXPECT_EQ(f.query.FieldDescOf(nullptr), nullptr);
  // Server values as the server wrote them, zero date and microseconds included.
  const TFieldDesc *at = f.query.FieldDescOf(f.query.FieldByName("at"));
  f.query.First();
  // The text has the six digits of the column, which a date-time value with milliseconds could not
  // give back.
  EXPECT_EQ(f.query.FieldValueText(at, f.query.CurrentRecord()),
            QStringLiteral("2024-01-02 03:04:05.123456"));
  EXPECT_EQ(f.query.FieldByName("d")->AsString(), QStringLiteral("1.50"));
  f.query.Next();
  EXPECT_TRUE(f.query.FieldByName("n")->IsNull());
  EXPECT_TRUE(f.query.FieldByName("d")->IsNull());
  // The zero date is no calendar date, so it can be shown as a text but not as a real date value.
  EXPECT_EQ(f.query.FieldValueText(at, f.query.CurrentRecord()),
            QStringLiteral("0000-00-00 00:00:00.000000"));

  // A text that is no number is refused when it is written; the row keeps its value.
  f.query.First();
  f.query.Edit();
  EXPECT_FALSE(ErrorOf([&] { f.query.FieldByName("n")->SetAsString("abc"); }).isEmpty());
  EXPECT_EQ(f.query.FieldByName("n")->AsInteger(), 5);
  // Blanks around a number are accepted, in contrast to the text refused above.
  f.query.FieldByName("n")->SetAsString(" 12 ");
  f.query.FieldByName("d")->SetAsString("2.25");
  f.query.Post();
  // The microseconds of the column at are intact. Writing it back from a value held in
  // milliseconds would have cut .123456 to .123.
  EXPECT_EQ(f.Scalar("SELECT CONCAT(n, '|', d, '|', at) FROM rb WHERE id = 1"),
            QStringLiteral("12|2.25|2024-01-02 03:04:05.123456"));
  ASSERT_EQ(seen.starting("UPDATE").size(), 1);
  EXPECT_FALSE(seen.starting("UPDATE")[0].contains("`at`")); // unchanged: not written
  // A filter evaluated on the buffered rows; the same on the server.
  f.query.SetFilterText("n > 10");
  // Row 1 has n = 12 by now and passes; row 2 has NULL, for which n > 10 is not true.
  f.query.SetFiltered(true);
  EXPECT_EQ(f.query.RecordCount(), 1);
  // A new text on a filtered dataset takes effect at once, with no need to switch the filter off
  // and on.
  f.query.SetFilterText("n > 100");
  EXPECT_EQ(f.query.RecordCount(), 0);
}

TEST(ZQuery, BlobStreamsReadTheRowAndWriteTheEditedValue) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE bs (id INT PRIMARY KEY, b BLOB, t TEXT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO bs VALUES (1, 0x00FF10, 'caf\xC3\xA9')"), QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT * FROM bs");
  f.query.Open();
  TField *b = f.query.FieldByName("b");
  TField *t = f.query.FieldByName("t");
  ASSERT_NE(f.query.FieldDescOf(b), nullptr);
  {
    std::unique_ptr<TStream> s = f.query.CreateBlobStream(b, bmRead);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Size(), 3);
    // The value begins with a zero byte, so it has to be handled by its length: 3 bytes, where a C
    // string would end at once.
    EXPECT_EQ(s->ReadAll(), QByteArray("\x00\xFF\x10", 3));
  }
  {
    // A value held in the row is read even while the grid redraws.
    f.query.SkipBlobs = true;
    std::unique_ptr<TStream> s = f.query.CreateBlobStream(b, bmRead);
    EXPECT_EQ(s->ReadAll(), QByteArray("\x00\xFF\x10", 3));
    f.query.SkipBlobs = false;
  }
  {
    std::unique_ptr<TStream> s = f.query.CreateBlobStream(t, bmRead);
    // A text column's stream gives UTF-16, not the UTF-8 sent to the server: the four letters come
    // as 8 bytes, hence the size divided by 2.
    const QByteArray utf16 = s->ReadAll();
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2),
        QStringLiteral("caf\u00e9"));
  }
  // Reading needs no edit, writing does: a write stream changes the record, so it is refused while
  // the dataset is just browsing.
  EXPECT_EQ(ErrorOf([&] { f.query.CreateBlobStream(b, bmWrite); }),
            QStringLiteral("Not in Insert or Edit mode"));
  f.query.Edit();
  {
    // The block frees the stream before the field is read: the bytes written become the field's
    // value when the stream closes.
    std::unique_ptr<TStream> s = f.query.CreateBlobStream(b, bmWrite);
    s->WriteBuffer(QByteArray("\x01\x02\x03\x04", 4));
  }
  EXPECT_EQ(b->AsBytes(), QByteArray("\x01\x02\x03\x04", 4));
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT HEX(b) FROM bs"), QStringLiteral("01020304"));
  EXPECT_EQ(f.query.FieldByName("b")->AsBytes(), QByteArray("\x01\x02\x03\x04", 4));
}

// A stream hands over its value when it closes, and closing happens in its destructor, from where
// an error cannot be thrown to the caller.
TEST(ZQuery, AnErrorWhileABlobStreamClosesGoesToTheApplicationsHandler) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE bh (id INT PRIMARY KEY, b BLOB, t TEXT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO bh VALUES (1, 0x00, 'a')"), QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT * FROM bh");
  f.query.Open();
  // A view of the dataset that fails when it hears of the field change.
  TDataSource source;
  source.SetDataSet(&f.query);
  // Called with a field when a field's value changes and with null otherwise, so the open and the
  // moves do not fail here.
  source.OnDataChange = [](TDataSource *, TField *field) {
    if (field)
      throw Exception(QStringLiteral("the view failed on ") + field->FieldName());
  };
  QStringList shown;
  // A C++ destructor that lets an exception out ends the program, so the error comes here instead.
  // The sender is checked because it names the dataset, not the stream, which is being destroyed
  // at that moment.
  SetApplicationExceptionHandler([&](QObject *sender, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception &e) {
      shown << QStringLiteral("%1: %2").arg(sender == &f.query ? "dataset" : "other", e.Message());
    }
  });
  f.query.Edit();
  // The text is written as UTF-16.
  const std::pair<const char *, QByteArray> writes[] = {{"b", QByteArray("xy")},
                                                        {"t", QByteArray("x\0y\0", 4)}};
  for (const auto &[name, bytes] : writes) {
    // The stream lives for one round of the loop, so b closes before t is opened, which fixes the
    // order of the two messages.
    std::unique_ptr<TStream> s = f.query.CreateBlobStream(f.query.FieldByName(name), bmWrite);
    s->WriteBuffer(bytes);
  }
  // Taken off before the list the handler writes to goes out of scope, as the handler is set for
  // the whole application.
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(shown.join('\n').toStdString(),
            "dataset: the view failed on b\ndataset: the view failed on t");
  // The values are written all the same.
  f.query.Post();
  EXPECT_EQ(f.Scalar("SELECT CONCAT(b, '|', t) FROM bh"), QStringLiteral("xy|xy"));
}

TEST(ZQuery, FieldAndRecordConstraintsRefuseThePost) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE cc (id INT PRIMARY KEY, qty INT, price INT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO cc VALUES (1, 2, 10)"), QString());
  Fixture f(server, db.Name());
  Statements seen(f.session.Transact.get(), "cc");
  f.query.SetSql("SELECT * FROM cc");
  f.query.Open();
  // One rule sits on the field and one on the dataset. Both are tested in Post, before a statement
  // is made, and neither is known to the server.
  f.query.FieldByName("qty")->SetCustomConstraint("qty > 0");
  f.query.Constraints() << "qty < price";
  struct Case {
    int qty, price;
    QString error;
  };
  // -1 breaks the field's rule, 20 is not below the price of 10, and 3 satisfies both, for which
  // ErrorOf gives the empty text.
  const Case cases[] = {{-1, 10, "Record or field constraint failed  : qty > 0"},
                        {20, 10, "Record or field constraint failed  : qty < price"},
                        {3, 10, ""}};
  for (const Case &c : cases) {
    f.query.Edit();
    f.query.FieldByName("qty")->SetAsInteger(c.qty);
    f.query.FieldByName("price")->SetAsInteger(c.price);
    EXPECT_EQ(ErrorOf([&] { f.query.Post(); }), c.error) << c.qty;
    // A refused post leaves the row in edit, so it is cancelled to give the next case the stored
    // values to start from.
    if (!c.error.isEmpty())
      f.query.Cancel();
  }
  // Three posts, one UPDATE: the two refused ones did not reach the server.
  ASSERT_EQ(seen.starting("UPDATE").size(), 1);
  EXPECT_EQ(f.Scalar("SELECT qty FROM cc"), QStringLiteral("3"));
}

TEST(ZQuery, MasterChangesCascadeToTheDetailRows) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE cm (id INT PRIMARY KEY)"), QString());
  ASSERT_EQ(db.Exec("CREATE TABLE cd (id INT PRIMARY KEY, mid INT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO cm VALUES (1),(2)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO cd VALUES (10,1),(11,1),(20,2)"), QString());
  Fixture f(server, db.Name());
  f.query.SetCachedUpdates(true); // the master's changes stay marked until applied
  f.query.SetSql("SELECT * FROM cm ORDER BY id");
  f.query.Open();
  TDataSource src;
  src.SetDataSet(&f.query);
  TZMySqlQuery detail;
  detail.SetDatabase(f.session.Database.get());
  detail.SetRequestLive(true);
  detail.SetSql("SELECT * FROM cd ORDER BY id");
  detail.SetMasterSource(&src);
  detail.SetLinkFields("id=mid");
  // The options make a change of the master's key and a delete of its row reach the detail rows
  // joined by id=mid.
  detail.SetLinkOptions(loCascadeUpdate | loCascadeDelete);
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 2);

  // The master's key changes: its detail rows follow it.
  f.query.Edit();
  f.query.FieldByName("id")->SetAsInteger(5);
  f.query.Post();
  // The master's own change is still waiting in its cache, while the detail, which has no cached
  // updates, has written rows 10 and 11 at once.
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(CONCAT(id, ':', mid) ORDER BY id) FROM cd"),
            QStringLiteral("10:5,11:5,20:2"));
  // The detail still shows its two rows: it follows the master's new key 5 and does not search for
  // the old 1.
  EXPECT_EQ(detail.RecordCount(), 2);
  EXPECT_EQ(detail.FieldByName("mid")->AsInteger(), 5);

  // The master row goes: so do its detail rows.
  f.query.Next();
  // The master is on id 2 now, which has row 20 alone, so the delete below should take that one
  // row and leave 10 and 11.
  EXPECT_EQ(detail.RecordCount(), 1);
  f.query.Delete();
  EXPECT_EQ(f.Scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM cd"), QStringLiteral("10,11"));
}

TEST(ZQuery, ParametersStreamAsParamDataAndBack) {
  // Neither query has a database: parameters and the finished text work without a server.
  TZMySqlQuery first;
  first.SetSql("SELECT * FROM t WHERE a = :a AND b = :b AND c = :c");
  first.ParamByName("a")->SetAsInteger(42);
  first.ParamByName("b")->SetAsString("it's");
  first.ParamByName("c")->Clear();
  TMemoryStream stream;
  first.WriteParamData(&stream);
  stream.SetPosition(0);
  TZMySqlQuery second;
  second.SetSql("SELECT * FROM t WHERE a = :a AND b = :b AND c = :c");
  // Given a value beforehand, so that the NULL checked below can only have come from the stream.
  second.ParamByName("c")->SetAsInteger(7);
  second.ReadParamData(&stream);
  ASSERT_EQ(second.ParamCount(), 3);
  EXPECT_EQ(second.ParamByName("a")->AsInteger(), 42);
  EXPECT_EQ(second.ParamByName("b")->AsString(), QStringLiteral("it's"));
  EXPECT_TRUE(second.ParamByName("c")->IsNull());
  // The quote in b is doubled, and the comparison with the null parameter turns from c = :c into c
  // is NULL.
  EXPECT_EQ(second.RealSQL(),
            QStringLiteral("SELECT * FROM t WHERE a = 42 AND b = 'it''s' AND c is NULL"));
  // Two bytes do not make a parameter block. The read has to fail without having changed the
  // values already there, so a is still 42.
  TBytesStream broken(QByteArray("\x01\x02", 2));
  EXPECT_EQ(ErrorOf([&] { second.ReadParamData(&broken); }),
            QStringLiteral("Invalid property value"));
  EXPECT_EQ(second.ParamByName("a")->AsInteger(), 42);
}

TEST(ZQuery, RecordSearchUsesTheFilterExpressionAndStopsAtTheFetchedRows) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE fs (id INT PRIMARY KEY, n INT)"), QString());
  // n is the id modulo 7, so the matches for n = 5 are ids 5, 12, 19 and so on, seven apart, up to
  // 999 = 7 * 142 + 5.
  ASSERT_EQ(db.Exec("INSERT INTO fs SELECT seq, seq % 7 FROM seq_1_to_1000"), QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT * FROM fs ORDER BY id");
  f.query.Open();
  f.query.SetFilterText("n = 5");
  ASSERT_FALSE(f.query.Filtered());
  // Searching applies the expression although the dataset is not filtered.
  ASSERT_TRUE(f.query.FindFirst());
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 5);
  ASSERT_TRUE(f.query.FindNext());
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 12);
  EXPECT_LT(f.query.FetchedRecordCount(), 1000);
  ASSERT_TRUE(f.query.FindPrior());
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 5);
  // No match lies before id 5, which is told by false and not by an error.
  EXPECT_FALSE(f.query.FindPrior());
  EXPECT_EQ(f.query.RecordCount(), 1000); // the records themselves are all there
  // Forward from the last row fetched, rows are read only up to the next match.
  f.query.SetRecNo(f.query.FetchedRecordCount());
  const int from = f.query.RecNo();
  ASSERT_TRUE(f.query.FindNext());
  EXPECT_EQ(f.query.FieldByName("n")->AsInteger(), 5);
  // Matches are seven rows apart, so the next one is at most seven rows beyond the last row
  // fetched; reading further would be wasted.
  EXPECT_LE(f.query.FetchedRecordCount(), from + 7);
  // The last match can be known only when the rows have been read to the end, so here the whole
  // table is fetched.
  ASSERT_TRUE(f.query.FindLast());
  EXPECT_EQ(f.query.FieldByName("id")->AsInteger(), 999);
  EXPECT_EQ(f.query.FetchedRecordCount(), 1000);
}

namespace {
// A dataset on the general record buffer, as datasets of other servers have.
struct GeneralBufferQuery : TZMySqlQuery {
  // The buffer is replaced in the constructor, before the query can open and put rows into the
  // buffer it had. The dataset takes it over through the unique_ptr.
  GeneralBufferQuery() { UseSqlBuffer(std::make_unique<TSqlBuffer>(this)); }
};
} // namespace

TEST(ZQuery, LocalSortOfDatesAndTimesAgreesWithTheServerOnTheGeneralBuffer) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE dts (id INT PRIMARY KEY, d DATE, dt DATETIME(6), t TIME(3))"),
            QString());
  // The values go wrong if compared as texts or as seconds of a day: '100:00:00' would come before
  // '10:00:00' as a text, and there are negative times, times beyond 24 hours, fractions, a zero
  // date and NULLs. By d the order is 5, 2, 8, 3, 4, 7, 1, 6.
  ASSERT_EQ(db.Exec("INSERT INTO dts VALUES "
                    "(1, '2024-10-01', '2024-10-01 09:00:00', '100:00:00'),"
                    "(2, '0000-00-00', '0000-00-00 00:00:00', '-838:59:59'),"
                    "(3, '1969-12-31', '2000-01-01 00:00:00.5', '9:00:00'),"
                    "(4, '2024-02-29', '2000-01-01 00:00:00', '-1:00:00'),"
                    "(5, NULL, NULL, NULL),"
                    "(6, '9999-12-31', '1999-12-31 23:59:59.999999', '-24:00:00.5'),"
                    "(7, '2024-03-01', '2024-10-01 10:00:00', '10:00:00'),"
                    "(8, '0001-01-01', '9999-12-31 23:59:59', '838:59:59')"),
            QString());
  Fixture f(server, db.Name());
  GeneralBufferQuery local;
  local.SetDatabase(f.session.Database.get());
  local.SetTransaction(f.session.Transact.get());
  local.SetSql("SELECT * FROM dts");
  local.Open();
  // Joins the ids in walking order into one text, so that a failed comparison prints both orders
  // in full.
  auto ids = [](TZDataset &q) {
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
      out << q.FieldByName("id")->AsString();
    return out.join(u',').toStdString();
  };
  for (const char *column : {"d", "dt", "t"}) {
    for (const char *direction : {"", " DESC"}) {
      // An empty direction means ascending; for the other one the sort field takes the form
      // "d=DESC".
      local.SetSortFields({QString::fromLatin1(column) + (*direction ? "=DESC" : "")});
      TZMySqlQuery ordered;
      ordered.SetDatabase(f.session.Database.get());
      ordered.SetTransaction(f.session.Transact.get());
      ordered.SetSql(QStringLiteral("SELECT id FROM dts ORDER BY %1%2, id").arg(column, direction));
      ordered.Open();
      EXPECT_EQ(ids(local), ids(ordered)) << column << direction;
    }
  }
}

// Under a local filter the grid reads record n of the visible ones for every
// cell; after each edit, move, refresh, sort or new filter every row it reads,
// forward, backward or skipping about, is the one a walk with Next reaches.
TEST(ZQuery, FilteredGridRowsAreTheVisibleRecordsAfterEveryChange) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE fe (id INT PRIMARY KEY, n INT)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO fe SELECT seq, seq % 5 FROM seq_1_to_300"), QString());
  Fixture f(server, db.Name());
  f.query.SetSql("SELECT * FROM fe ORDER BY id");
  // Of n = 0 to 4 the rows with 2, 3 and 4 pass: 180 of the 300.
  f.query.SetFilterText("n > 1");
  f.query.SetFiltered(true);
  TDataSource src;
  src.SetDataSet(&f.query);
  TDataSetTableModel model;
  model.SetDataSource(&src);
  f.query.Open();
  // The measure for the grid: the ids as First and Next reach them. It moves the cursor to the
  // end, which the later steps have to cope with.
  auto walked = [&] {
    QStringList ids;
    for (f.query.First(); !f.query.Eof(); f.query.Next())
      ids << f.query.FieldByName("id")->AsString();
    return ids;
  };
  // Column 0 is the id, so a cell names the record that the model took for that row.
  auto cell = [&](int row) { return model.data(model.index(row, 0)).toString(); };
  // ASSERT_TRUE leaves just this lambda, not the test: if the row is not found, the edit is
  // skipped and the test goes on as failed.
  auto edit = [&](int id, int n) {
    ASSERT_TRUE(f.query.Locate("id", id, 0));
    f.query.Edit();
    f.query.FieldByName("n")->SetAsInteger(n);
    f.query.Post();
  };
  // The steps run on one dataset and build on each other: id 3, edited out by the second step,
  // comes back with the filter "n = 3 OR id < 40". Moving a step changes what the later ones test.
  const std::vector<std::pair<const char *, std::function<void()>>> changes = {
      {"opened", [] {}},
      {"a shown row edited out", [&] { edit(3, 0); }},
      {"a hidden row edited in, the filter off meanwhile", [&] {
         // Id 5 has n = 0 and is hidden, so Locate could not reach it under the filter. With n = 4
         // it has to appear between its neighbours once the filter is on again.
         f.query.SetFiltered(false);
         edit(5, 4);
         f.query.SetFiltered(true);
       }},
      {"a shown row edited and kept", [&] { edit(152, 3); }},
      {"a row appended", [&] {
         // n = 3 passes the filter, so the new row has to show; the next step appends one with n =
         // 0, which must not.
         f.query.Append();
         f.query.FieldByName("id")->SetAsInteger(1000);
         f.query.FieldByName("n")->SetAsInteger(3);
         f.query.Post();
       }},
      {"a hidden row appended", [&] {
         f.query.Append();
         f.query.FieldByName("id")->SetAsInteger(1001);
         f.query.FieldByName("n")->SetAsInteger(0);
         f.query.Post();
       }},
      {"a shown row deleted", [&] {
         ASSERT_TRUE(f.query.Locate("id", 4, 0));
         f.query.Delete();
       }},
      {"a row changed on the server, then refreshed", [&] {
         // Ids 10, 20 and 30 had n = 0 and come in, while 7, 8 and 9 had 2, 3 and 4 and go out, so
         // the refresh moves rows both ways.
         ASSERT_EQ(db.Exec("UPDATE fe SET n = 4 WHERE id IN (10, 20, 30)"), QString());
         ASSERT_EQ(db.Exec("UPDATE fe SET n = 0 WHERE id IN (7, 8, 9)"), QString());
         f.query.Refresh();
       }},
      {"sorted down by n", [&] { f.query.SetSortFields({"n=DESC"}); }},
      {"sorted inverse", [&] { f.query.SortInverse(); }},
      {"another filter", [&] { f.query.SetFilterText("n = 3 OR id < 40"); }},
      {"sort cleared", [&] { f.query.SortClear(); }},
      {"filter off", [&] { f.query.SetFiltered(false); }},
      {"filter on", [&] { f.query.SetFiltered(true); }},
  };
  for (const auto &[name, change] : changes) {
    SCOPED_TRACE(name);
    // The grid has read up to some row before the change.
    for (int row = 0; row < 40; ++row)
      cell(row);
    change();
    // Everything is fetched first, so that the model's row count can be compared with the full
    // walk.
    while (model.canFetchMore(QModelIndex()))
      model.fetchMore(QModelIndex());
    const QStringList ids = walked();
    // Guards the comparisons below: with few or no rows they would hold without testing much.
    ASSERT_GT(ids.size(), 20);
    ASSERT_EQ(model.rowCount(), ids.size());
    // Forward on from where the grid was, then the rows before it.
    QStringList forward = ids, backward, skipping;
    // Starts at row 39, the last one read before the change, goes to the end and wraps round to
    // row 0, so each row is read once.
    for (int k = 0; k < ids.size(); ++k) {
      const int row = (39 + k) % ids.size();
      forward[row] = cell(row);
    }
    // Read from the last row up and put in front each time, so the list ends up in row order.
    for (int row = ids.size() - 1; row >= 0; --row)
      backward.prepend(cell(row));
    for (int row = 0; row < ids.size(); ++row)
      skipping << QString();
    // Jumps between two places: with 100 rows and a step of 7 it reads rows 92, 53, 85, 57 and so
    // on. A position remembered from the last read is thus of little help and must not mislead.
    for (int step : {7, 3, 1})
      for (int row = ids.size() - 1 - step; row >= 0; row -= step)
        skipping[row] = cell(row), skipping[ids.size() - 1 - row / 2] = cell(ids.size() - 1 - row / 2);
    for (int row = 0; row < ids.size(); ++row)
      if (skipping[row].isNull())
        skipping[row] = cell(row);
    EXPECT_EQ(forward, ids);
    EXPECT_EQ(backward, ids);
    EXPECT_EQ(skipping, ids);
    TRecordBuffer past;
    // Rows count from 0, so the number of visible records is one past the last of them and has to
    // be refused, even where hidden records follow.
    EXPECT_FALSE(f.query.GetRecordAt(ids.size(), past));
  }
}
