/*
 * Runs TDirMySqlQuery and its helpers against a live server and compares texts, bytes, null flags
 * and row positions with known values. A server test creates a ScratchDatabase, opens a
 * MySqlTestSession on it and works with the query that the session owns. The session's own
 * statements use that same query, so a result is closed before the next statement runs. A small
 * ExecFunc after a result shows that nothing unread is left on the connection. Rows are read in
 * three ways, stored, deferred and streamed, and the switches for them are put back after use.
 */
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/dataaccess/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

using tessaly::test::ScratchDatabase;

namespace {

// ASSERT_TRUE can only stand in a function returning void, and on failure it leaves this helper
// but not the test that called it.
void exec(const ScratchDatabase &db, const QString &sql) {
  const QString error = db.Exec(sql);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

} // namespace

TEST(MySqlDirect, ReadsEveryColumnTypeExactly) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  exec(db, "CREATE TABLE t (ti TINYINT, su SMALLINT UNSIGNED, i INT, iu INT UNSIGNED, "
           "bi BIGINT, bu BIGINT UNSIGNED, d DECIMAL(65,30), f FLOAT, db DOUBLE, dt DATE, "
           "tm TIME, dtm DATETIME(6), ts TIMESTAMP NULL, y YEAR, b BIT(64), c CHAR(3), "
           "vc VARCHAR(20), tx TEXT, bn BINARY(4), bl BLOB, e ENUM('a','b'), s SET('x','y'), "
           "j JSON, n INT NULL, es VARCHAR(5)) CHARACTER SET utf8mb4");
  // The values sit at the limits of their types: 18446744073709551615 is the largest unsigned
  // 64-bit number and does not fit a signed one, and the decimal uses all 65 digits. A detour
  // through a narrower type would change the text.
  exec(db, QString::fromUtf8(
               "INSERT INTO t VALUES (-128, 65535, -2147483648, 4294967295, "
               "-9223372036854775808, 18446744073709551615, "
               "'12345678901234567890123456789012345.123456789012345678901234567890', 1.5, "
               "2.718281828459045, '2024-02-29', '-838:59:59', '2024-02-29 13:05:07.123456', "
               "'2024-03-01 00:00:01', 2155, b'1111111111111111111111111111111111111111111111111"
               "111111111111111', 'abc', 'ü😀名', 'línea\\nzwei', 0x00010200, "
               "0x00FF00FE00, 'b', 'x,y', '{\"k\": [1, 2]}', NULL, '')"));
  MySqlTestSession s(server, db.Name());
  TDirMySqlQuery *q = s.Query();
  q->SetSql("SELECT * FROM t");
  q->Open();
  ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
  ASSERT_EQ(q->RecordCount(), 1);
  const QStringList expected = {
      "-128",
      "65535",
      "-2147483648",
      "4294967295",
      "-9223372036854775808",
      "18446744073709551615",
      "12345678901234567890123456789012345.123456789012345678901234567890",
      "1.5",
      "2.718281828459045",
      "2024-02-29",
      "-838:59:59",
      "2024-02-29 13:05:07.123456",
      "2024-03-01 00:00:01",
      "2155"};
  // The list covers the first fourteen columns by position, so the BIT column that follows has
  // index 14. Binary columns are compared as bytes below.
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_EQ(q->Field(i), expected[i]) << q->FieldName(i).toStdString();
  EXPECT_EQ(q->FieldBytes(14), QByteArray(8, '\xff'));
  EXPECT_EQ(q->FieldByName("c"), "abc");
  EXPECT_EQ(q->FieldByName("vc"), QString::fromUtf8("ü😀名"));
  EXPECT_EQ(q->FieldByName("tx"), QString::fromUtf8("línea\nzwei"));
  // The length is given explicitly because the data contains zero bytes; without it the literal
  // would end at the first one.
  EXPECT_EQ(q->FieldBytes(q->FieldIndex("bn")), QByteArray("\x00\x01\x02\x00", 4));
  EXPECT_EQ(q->FieldBytes(q->FieldIndex("bl")), QByteArray("\x00\xff\x00\xfe\x00", 5));
  EXPECT_EQ(q->FieldByName("e"), "b");
  EXPECT_EQ(q->FieldByName("s"), "x,y");
  EXPECT_EQ(q->FieldByName("j"), "{\"k\": [1, 2]}");
  // NULL and the empty text both read as an empty string, so only FieldIsNull tells them apart.
  EXPECT_TRUE(q->FieldIsNull(q->FieldIndex("n")));
  EXPECT_FALSE(q->FieldIsNull(q->FieldIndex("es")));
  EXPECT_EQ(q->FieldByName("es"), "");

  struct TypeCase {
    const char *column;
    TFieldType type;
  };
  // Unsigned columns need the next wider type: 4294967295 is too large for a signed 32-bit integer
  // and goes to ftLargeint, while an unsigned BIGINT exceeds even that and becomes ftFMTBcd with
  // 20 digits.
  for (const TypeCase &c :
       {TypeCase{"ti", ftInteger}, TypeCase{"iu", ftLargeint}, TypeCase{"bi", ftLargeint},
        TypeCase{"bu", ftFMTBcd}, TypeCase{"d", ftFMTBcd}, TypeCase{"db", ftFloat},
        TypeCase{"dt", ftDate}, TypeCase{"tm", ftTime}, TypeCase{"dtm", ftDateTime},
        TypeCase{"b", ftLargeint}, TypeCase{"vc", ftWideString}, TypeCase{"tx", ftWideMemo},
        TypeCase{"bl", ftBlob}, TypeCase{"bn", ftString}})
    EXPECT_EQ(q->FieldDataType(q->FieldIndex(c.column)), c.type) << c.column;
  EXPECT_EQ(q->FieldPrecision(q->FieldIndex("bu")), 20);
  EXPECT_EQ(q->FieldPrecision(q->FieldIndex("d")), 65);
  EXPECT_EQ(q->FieldDecimals(q->FieldIndex("d")), 30);

  // Values set from the text keep every digit.
  const QVariant dec = SqlTextToFieldValue(q->FieldByName("d"), ftFMTBcd, dtMySql);
  QString literal;
  // All 65 digits must come back. A double on the way would keep only about 17 of them.
  FieldValueToSqlText(dec, ftFMTBcd, dtMySql, literal, 100000);
  EXPECT_EQ(literal, expected[6]);
}

// A stored result over several blocks of rows: NULL and the empty text
// stay apart, every row is reached directly, and a reader that only goes
// forward can have the rows behind it given back, also those of the block
// it reads.
TEST(MySqlDirect, StoredRowsKeepTheirValuesAndCanBeGivenBackBehindTheReader) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name());
  TDirMySqlQuery *q = s.Query();
  // About 10 MB in all, so that the rows fill small blocks and large ones;
  // one value alone is larger than any block.
  constexpr int rows = 200000, large = 150001;
  // The blank in "% 3" and "% 7" matters: without it QString would take them for place markers
  // like %1. Row 150001 is not a multiple of 3, so its 5,000,000 characters are not replaced by
  // NULL. Row 7 gives an empty text and row 9 gives NULL, which keeps both cases in the result.
  q->SetSql(QStringLiteral("SELECT seq, IF(seq % 3 = 0, NULL, REPEAT('x', IF(seq = %1, 5000000, "
                           "seq % 7))) AS t, CONCAT('row ', seq, ' of the result') AS r "
                           "FROM seq_1_to_%2")
                .arg(large)
                .arg(rows));
  // Repeats the rule of the SELECT for one row. For seq = 9 the text is null with length 0, for
  // seq = 7 it has length 0 without being null, and for seq = 8 it is a single x.
  auto expectRow = [&](int seq) {
    EXPECT_EQ(q->Field(0), QString::number(seq));
    EXPECT_EQ(q->FieldIsNull(1), seq % 3 == 0) << seq;
    const int length = seq % 3 == 0 ? 0 : seq == large ? 5000000 : seq % 7;
    EXPECT_EQ(q->Field(1), QString(length, u'x')) << seq;
    EXPECT_EQ(q->Field(2), QStringLiteral("row %1 of the result").arg(seq));
  };
  for (bool release : {false, true}) {
    SCOPED_TRACE(release);
    q->SetReleasePassedRows(release);
    q->Open();
    ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
    EXPECT_EQ(q->RecordCount(), rows);
    int seq = 0;
    for (; !q->Eof(); q->Next())
      expectRow(++seq);
    EXPECT_EQ(seq, rows);
    // Go counts from zero, so this is the row with seq 12345, far behind the reader by now.
    q->Go(12344);
    if (release) {
      // The seq column never holds NULL on the server, so a null here can only mean that the row's
      // memory was released.
      EXPECT_TRUE(q->FieldIsNull(0)); // given back
      // The rows passed in the last block too, but not the one read last.
      q->Go(rows - 2);
      EXPECT_TRUE(q->FieldIsNull(0));
      q->Go(rows - 1);
      expectRow(rows);
    } else {
      // The numbers are seq values, hence the minus one. They jump back and forth and touch both
      // neighbours of the large row, which checks that rows are addressed directly and not by
      // walking.
      for (const int row : {12345, large, large + 1, rows, large - 1, 1}) {
        q->Go(row - 1);
        expectRow(row);
      }
    }
    q->Close();
  }
  // ExecFunc reads its answer through the same query, so the switch is put back first.
  q->SetReleasePassedRows(false);
  EXPECT_EQ(s.Transact->ExecFunc("2+2"), "4"); // the session is free again
}

// A text is told plain ASCII or not by every byte, whatever its length and
// wherever its one character outside ASCII stands (first, last, in a whole
// word, in the bytes after it), and is kept whole by the stored rows: it
// reads back the same either way.
TEST(MySqlDirect, TextsWithOneCharacterOutsideAsciiAnywhereReadBackAsTheyAre) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  exec(db, "CREATE TABLE t (n INT PRIMARY KEY AUTO_INCREMENT, v VARCHAR(40)) "
           "CHARACTER SET utf8mb4");
  QStringList texts;
  // A text of length n comes once in plain ASCII and once for each of its n positions, which makes
  // 37 + 666 = 703 texts. Lengths up to 36 leave every possible remainder after whole 8-byte
  // words.
  for (int length = 0; length <= 36; ++length) {
    texts << QString(length, u'a');
    for (int at = 0; at < length; ++at) {
      QString text(length, u'a');
      text[at] = QChar(at % 2 ? 0x00E9 : 0x540D); // two or three bytes in UTF-8
      texts << text;
    }
  }
  QStringList values;
  // The texts hold no quote or backslash, so they can be put into the statement without escaping.
  for (const QString &text : texts)
    values << QStringLiteral("('%1')").arg(text);
  // One INSERT numbers its rows in the order of the values, so reading by n returns them in the
  // order of texts.
  exec(db, QStringLiteral("INSERT INTO t (v) VALUES ") + values.join(u','));
  MySqlTestSession s(server, db.Name());
  TDirMySqlQuery *q = s.Query();
  q->SetSql(QStringLiteral("SELECT v FROM t ORDER BY n"));
  q->Open();
  ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
  ASSERT_EQ(q->RecordCount(), texts.size());
  QByteArray scratch;
  for (const QString &text : texts) {
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->Field(0), text);
    EXPECT_EQ(QString::fromUtf8(q->FieldUtf8(0, scratch)), text);
    bool ascii = false;
    q->Utf8Of(0, q->FieldView(0), scratch, ascii);
    // A text is ASCII exactly when its UTF-8 form has as many bytes as the QString has units. An
    // "a" with one é gives 3 bytes against 2 units, so false is expected; the empty text gives 0
    // and 0 and counts as ASCII.
    EXPECT_EQ(ascii, text.toUtf8().size() == text.size()) << text.toStdString();
    q->Next();
  }
  q->Close();
}

// Rows left with the client library at opening: handed on one by one by
// ReadStoredRows, or taken into the store by the first move; either way
// the same values, the further results of a call queued behind them, and
// the session free afterwards, also when the reader stops at a failure.
TEST(MySqlDirect, WaitingStoredRowsAreHandedOnOrTakenByTheFirstMove) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  exec(db, "CREATE PROCEDURE two() BEGIN SELECT seq, IF(seq % 3 = 0, NULL, REPEAT('x', seq % 7)) "
           "AS t FROM seq_1_to_3000; SELECT 'second' AS s; END");
  MySqlTestSession s(server, db.Name());
  TDirMySqlQuery *q = s.Query();
  q->SetDeferStoredRows(true);
  for (const bool handedOn : {true, false}) {
    SCOPED_TRACE(handedOn ? "handed on" : "taken by a move");
    q->SetSql("CALL two()"); // the session's statements run on the same query
    q->Open();
    ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
    EXPECT_TRUE(q->RowsDeferred());
    EXPECT_EQ(q->FieldCount(), 2);
    EXPECT_EQ(q->FieldName(1), "t");
    QStringList seen;
    int nulls = 0;
    // Used as the callback of ReadStoredRows and in the plain loop, so both ways record their rows
    // identically. The nulls are counted apart because in seen they look like empty texts.
    auto take = [&] {
      seen << q->Field(0) + u':' + q->Field(1);
      nulls += q->FieldIsNull(1);
    };
    if (handedOn) {
      ASSERT_TRUE(q->ReadStoredRows(take));
      EXPECT_TRUE(q->Eof());
    } else {
      for (; !q->Eof(); q->Next())
        take();
    }
    EXPECT_FALSE(q->RowsDeferred());
    EXPECT_EQ(q->RecordCount(), 3000);
    ASSERT_EQ(seen.size(), 3000);
    EXPECT_EQ(seen[0], "1:x");
    EXPECT_EQ(seen[2], "3:");
    // The list starts at zero, so index 2998 holds seq 2999, and 2999 % 7 = 3 gives three x.
    EXPECT_EQ(seen[2998], "2999:" + QString(2999 % 7, u'x'));
    EXPECT_EQ(nulls, 1000);
    // The longest text has six characters, for example at seq 13, where 13 % 7 = 6 and 13 is not a
    // multiple of 3.
    EXPECT_EQ(q->FieldMaxSize(1) >= 6, true);
    // The caller owns the query that NextResult returns. It is fetched before Close, while the
    // further result is still queued.
    std::unique_ptr<TDirMySqlQuery> second(q->NextResult());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->FieldByName("s"), "second");
    q->Close();
    EXPECT_EQ(s.Transact->ExecFunc("2+2"), "4");
  }
  // A reader that gives up half-way: closing takes what is left.
  q->SetSql("CALL two()");
  q->Open();
  int read = 0;
  // An exception from the callback passes through ReadStoredRows to the caller. It comes at the
  // tenth of 3000 rows, so Close has to clear 2990 rows and the second result before the
  // connection can be used again.
  EXPECT_THROW(q->ReadStoredRows([&] {
    if (++read == 10)
      throw Exception(QStringLiteral("stop"));
  }),
               Exception);
  q->Close();
  EXPECT_EQ(s.Transact->ExecFunc("'free'"), "free");
  q->SetDeferStoredRows(false);
}

// Stepping through stored rows and past their end, with or without the
// passed rows given back: the last row stays the current number, its
// values are gone, only an empty result is at its start too, and a step
// back reads the row before the last (gone when passed rows are given
// back).
TEST(MySqlDirect, StepsThroughStoredRowsAndPastTheirEnd) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name());
  TDirMySqlQuery *q = s.Query();
  for (const bool release : {false, true})
    for (const int rows : {0, 1, 2, 5}) {
      SCOPED_TRACE(QStringLiteral("%1 rows, %2").arg(rows).arg(release).toStdString());
      q->SetReleasePassedRows(release);
      // The filter yields results of no row, one row, two rows and all five from the same table.
      q->SetSql(
          QStringLiteral("SELECT seq, CONCAT('r', seq) FROM seq_1_to_5 WHERE seq <= %1").arg(rows));
      q->Open();
      ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
      QStringList seen;
      for (; !q->Eof(); q->Next()) {
        EXPECT_FALSE(q->Bof());
        EXPECT_EQ(q->RecNo(), seen.size());
        seen << q->Field(0) + q->Field(1);
      }
      QStringList wanted;
      // One arg call replaces both markers, so 3 becomes "3r3", which is the two columns joined.
      for (int i = 1; i <= rows; ++i)
        wanted << QStringLiteral("%1r%1").arg(i);
      EXPECT_EQ(seen, wanted);
      // The second round follows another Next past the end, which must change nothing.
      for (int again = 0; again < 2; ++again) {
        EXPECT_TRUE(q->Eof());
        EXPECT_EQ(q->Bof(), rows == 0);
        // With five rows the number stays at 4. The maximum covers the empty result, where it is 0
        // and not -1.
        EXPECT_EQ(q->RecNo(), std::max(rows - 1, 0));
        EXPECT_TRUE(q->FieldIsNull(0));
        EXPECT_EQ(q->Field(1), QString());
        q->Next();
      }
      q->Prev();
      // With no row or a single one there is nothing before the last row to step back to. With
      // five rows Prev lands on number 3, whose text is "r4".
      if (rows >= 2) {
        EXPECT_FALSE(q->Eof());
        EXPECT_EQ(q->RecNo(), rows - 2);
        // Given back once passed.
        EXPECT_EQ(q->Field(1), release ? QString() : QStringLiteral("r%1").arg(rows - 1));
      }
      q->Close();
    }
  q->SetReleasePassedRows(false);
}

TEST(MySqlDirect, NavigatesStoredResultsAndLocatesRows) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  MySqlTestSession s(server, db.Name());
  TDirMySqlQuery *q = s.Query();
  // The name id occurs twice, so the second one is reachable as id_1. The semicolons and blanks at
  // the end must not keep the statement from running.
  q->SetSql("SELECT 1 AS id, 'a' AS name, 10 AS id UNION ALL SELECT 2, 'b', 20 UNION ALL "
            "SELECT 3, 'c', 30;;  ");
  q->Open();
  ASSERT_EQ(q->Status(), qsTuplesOk);
  EXPECT_EQ(q->FieldIndex("ID"), 0);
  EXPECT_EQ(q->FieldIndex("id_1"), 2);
  EXPECT_EQ(q->FieldAlias(2), "id_1");
  q->Last();
  EXPECT_EQ(q->Field(1), "c");
  q->Next();
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecNo(), 2);
  // A position before the first row is moved to the first row.
  q->Go(-5);
  EXPECT_EQ(q->Field(1), "a");
  q->Prev();
  EXPECT_TRUE(q->Bof());
  EXPECT_EQ(q->RecNo(), 0);
  EXPECT_TRUE(q->Locate("name='b'"));
  EXPECT_EQ(q->Field(0), "2");
  // The search continues behind the row just found, and no later row matches.
  EXPECT_FALSE(q->FindNext());
  EXPECT_FALSE(q->Locate("nosuch=1")); // no existing column: nothing is found
  // The condition on the unknown column is passed over as long as another one remains. The 2 is a
  // column number counted from zero, so 2=30 means the second id and finds the third row.
  EXPECT_TRUE(q->Locate("nosuch=1, 2=30"));
  EXPECT_EQ(q->Field(1), "c");
  q->Close();

  // Streamed: forward only, the count known at the end.
  q->SetStoreResult(false);
  q->SetSql("SELECT seq FROM seq_1_to_5");
  q->Open();
  ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
  // A streamed result cannot know its size before the last row has been read, and -1 says so.
  EXPECT_EQ(q->RecordCount(), -1);
  QStringList seen;
  while (!q->Eof()) {
    seen << q->Field(0);
    q->Next();
  }
  EXPECT_EQ(seen, QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(q->RecordCount(), 5);
  q->Close();
  // ExecFunc runs on the same query, so stored results are switched on again before it.
  q->SetStoreResult(true);
  EXPECT_EQ(s.Transact->ExecFunc("2+2"), "4");
}

TEST(MySqlDirect, ProcedureResultSetsComeOneByOne) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  exec(db, "CREATE PROCEDURE three() BEGIN SELECT 1 AS a; SELECT 2 AS b, 3 AS c; "
           "SELECT 'x' AS d; END");
  exec(db, "CREATE PROCEDURE failing() BEGIN SELECT 1 AS a; SELECT 2 AS b; "
           "SELECT * FROM nosuch; END");
  MySqlTestSession s(server, db.Name());
  TDirMySqlQuery *q = s.Query();
  q->SetSql("CALL three()");
  q->Open();
  ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
  EXPECT_EQ(q->FieldByName("a"), "1");
  // Counts the results still waiting behind the current one, so a call with three SELECTs reports
  // 2 here.
  EXPECT_EQ(q->NextResultCount(), 2);
  std::unique_ptr<TDirMySqlQuery> second(q->NextResult());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->FieldByName("b"), "2");
  EXPECT_EQ(second->FieldByName("c"), "3");
  std::unique_ptr<TDirMySqlQuery> third(q->NextResult());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->FieldByName("d"), "x");
  // A null pointer ends the chain. An empty DelayedError tells this normal end from one caused by
  // a failure.
  EXPECT_EQ(q->NextResult(), nullptr);
  EXPECT_TRUE(q->DelayedError().isEmpty());
  q->Close();
  EXPECT_EQ(s.Transact->ExecFunc("'after'"), "after");

  q->SetSql("CALL failing()");
  q->Open();
  EXPECT_EQ(q->Status(), qsTuplesOk);
  // The third SELECT fails after two results have arrived. Those two stay readable and the status
  // stays good, so the failure must be looked up in DelayedError.
  EXPECT_EQ(q->NextResultCount(), 1);
  EXPECT_TRUE(q->DelayedError().startsWith("ERROR 1146 (42S02): "))
      << q->DelayedError().toStdString();
  q->Close();
  EXPECT_EQ(s.Transact->ExecFunc("'still'"), "still");
}

TEST(MySqlDirect, ExecuteTakesEveryResultWhateverTheStatement) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  exec(db, "CREATE TABLE t (a INT)");
  exec(db, "CREATE PROCEDURE two() BEGIN SELECT 1; SELECT 2; END");
  MySqlTestSession s(server, db.Name());
  // Several of these return rows without starting with SELECT, and the call returns two sets. The
  // ExecFunc after each would fail if ExecSql left any of them unread.
  for (const char *sql :
       {"EXPLAIN SELECT * FROM t", "WITH x AS (SELECT 1) SELECT * FROM x", "VALUES (1),(2)",
        "HELP 'nothing at all'", "SHOW TABLES", "CALL two()", "SELECT 1; "}) {
    EXPECT_NO_THROW(s.Transact->ExecSql(sql)) << sql;
    EXPECT_EQ(s.Transact->ExecFunc("'next'"), "next") << sql;
  }
  EXPECT_EQ(s.Transact->ExecSql("INSERT INTO t VALUES (1),(2),(3)"), 3);
  // For a statement that returns rows the result is their number, for an INSERT the number of rows
  // added.
  EXPECT_EQ(s.Transact->ExecSql("SELECT * FROM t"), 3);
}

TEST(MySqlDirect, LocalFilesAreRefusedUnlessAsked) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  exec(db, "CREATE TABLE t (a INT)");
  QTemporaryDir dir;
  const QString path = dir.filePath("rows.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("1\n2\n");
  file.close();
  const QString load = QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE t").arg(path);
  {
    MySqlTestSession s(server, db.Name());
    EXPECT_THROW(s.Transact->ExecSql(load), EZDatabaseError);
    // The count shows that the refused load added no row and that the session still works after
    // the error.
    EXPECT_EQ(s.Transact->ExecFunc("COUNT(*) FROM t"), "0");
  }
  MySqlTestSession s(server, db.Name(), myctUtf8mb4, false);
  // The permission is given before Connect, as part of setting up the connection. The file has two
  // lines, so two rows are loaded.
  s.Database->MySqlHandle()->SetAllowLocalInfile(true);
  s.Transact->Connect();
  EXPECT_EQ(s.Transact->ExecSql(load), 2);
}

TEST(MySqlDirect, IdentifiersAreAlwaysQuoted) {
  // The backtick inside the name is doubled and a pair is put around it, which gives three in a
  // row at the start. Quoting works without a connection handle, but an empty name stays empty.
  EXPECT_EQ(MySqlQuoteIdent(nullptr, "`x"), "```x`");
  EXPECT_EQ(MySqlQuoteIdent(nullptr, "a`b"), "`a``b`");
  EXPECT_EQ(MySqlQuoteIdent(nullptr, ""), "");
  // The first text ends in a blank and comes back unchanged. The second ends in a semicolon and
  // loses both of them with the blank between.
  EXPECT_EQ(RemoveTrailingSemicolons("SELECT 1;; "), "SELECT 1;; ");
  EXPECT_EQ(RemoveTrailingSemicolons("SELECT 1; ;"), "SELECT 1");
  // The number is major * 10000 + minor * 100 + patch, so 5.7.33 gives 50000 + 700 + 33. A missing
  // patch counts as 0, a suffix is ignored, and a text without digits gives 0.
  EXPECT_EQ(ParseServerVersion("5.7.33-log"), 50733);
  EXPECT_EQ(ParseServerVersion("10.4.12-MariaDB"), 100412);
  EXPECT_EQ(ParseServerVersion("8.0"), 80000);
  EXPECT_EQ(ParseServerVersion("none"), 0);
  for (const char *sql : {"SELECT 1", "  show tables", "(SELECT 1)", "EXPLAIN x", "VALUES (1)"})
    EXPECT_TRUE(IsReadOnlyStatement(sql)) << sql;
  for (const char *sql : {"INSERT INTO t VALUES (1)", "UPDATE t SET a=1", "CALL p()",
                          "DELETE FROM t", "CREATE TABLE x (a INT)"})
    EXPECT_FALSE(IsReadOnlyStatement(sql)) << sql;

  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  exec(db, "CREATE TABLE `we``ird` (`co``l` INT, KEY k (`co``l`))");
  MySqlTestSession s(server, db.Name());
  TZTableInfo table;
  table.AddNamePart(db.Name());
  // The name is passed as it really is, with one backtick; doubling it is left to the code that
  // builds the statement.
  table.AddNamePart("we`ird");
  TDirMySqlQuery *q = s.Query();
  q->ShowColumns(&table, "co`%");
  ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
  EXPECT_EQ(q->Field(0), "co`l");
  q->ShowIndexes(&table);
  ASSERT_EQ(q->Status(), qsTuplesOk) << q->Error().toStdString();
  EXPECT_EQ(q->FieldByName("Key_name"), "k");
  q->ShowTables("we%");
  EXPECT_EQ(q->Field(0), "we`ird");
  // A quote in the pattern is part of the text to look for, so the statement stays valid and
  // simply matches no table.
  q->ShowTables("x' OR '1'='1");
  EXPECT_EQ(q->Status(), qsTuplesOk);
  EXPECT_EQ(q->RecordCount(), 0);
  q->Close();
  auto list = std::make_unique<TStringList>();
  // The qualified name may have blanks around its dot, and the backtick in the table name needs no
  // quoting here.
  s.Database->GetFieldNames(db.Name() + " . we`ird", list.get());
  EXPECT_EQ(list->Text().trimmed(), "co`l");
  // The list still holds the column name from the previous call, so finding the table name alone
  // shows that the contents are replaced.
  s.Database->GetTableNames(QString(), false, list.get());
  EXPECT_EQ(list->Text().trimmed(), "we`ird");
}

TEST(MySqlDirect, ColumnTypeTextsMapToFieldTypes) {
  struct Case {
    const char *text;
    bool alternative;
    TFieldType type;
    int size, precision, decimals, extra;
  };
  // Length and sign both steer the result: bit(1) is a boolean but bit(64) a large integer, and an
  // unsigned bigint needs ftFMTBcd. The size of an enum is that of its longest element, 3 for
  // 'bcd'. The enum of Y and N is read as a boolean with the alternative flag set. An unknown type
  // gives ftUnknown with zeros.
  const Case cases[] = {
      {"int(10) unsigned", false, ftLargeint, 0, 0, 0, 0},
      {"bigint(20) unsigned", false, ftFMTBcd, 0, 20, 0, 0},
      {"bigint(20)", false, ftLargeint, 20, 0, 0, 0},
      {"datetime(3)", false, ftDateTime, 0, 0, 3, 0x10},
      {"enum('a','bcd','ef')", false, ftWideString, 3, 0, 0, 0x40},
      {"enum('Y','N')", true, ftBoolean, 0, 0, 0, 0},
      {"decimal(10,2) unsigned", false, ftFMTBcd, 0, 10, 2, 0},
      {"varchar(33)", false, ftWideString, 33, 0, 0, 0},
      {"date", false, ftDate, 0, 0, 0, 2},
      {"time(6)", false, ftTime, 0, 0, 6, 4},
      {"mediumtext", false, ftWideMemo, 16777215, 0, 0, 0},
      {"longblob", false, ftBlob, 0, 0, 0, 0},
      {"set('a','b')", false, ftWideString, 8, 0, 0, 0x80},
      {"bit(1)", false, ftBoolean, 0, 0, 0, 0},
      {"bit(64)", false, ftLargeint, 0, 0, 0, 0},
      {"binary(16)", false, ftString, 16, 0, 0, 0},
      {"point", false, ftBlob, 0, 0, 0, 0},
      {"json", false, ftWideMemo, 0, 0, 0, 0},
      {"uuid", false, ftUnknown, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // No case expects -1, so where 0 is expected for size, precision or extra, the function must
    // really have written it.
    int size = -1, precision = -1, decimals = 0, extra = -1;
    EXPECT_EQ(MySqlTypeToFieldType(c.text, c.alternative, size, precision, decimals, extra), c.type)
        << c.text;
    EXPECT_EQ(size, c.size) << c.text;
    EXPECT_EQ(precision, c.precision) << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.text;
    EXPECT_EQ(extra, c.extra) << c.text;
  }
}
