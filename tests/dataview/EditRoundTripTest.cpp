// Values typed into the grid of a table reach the server as typed, and a
// post changes nothing but the edited column: every column kind, NULLs,
// quotes, backslashes, line breaks and letters outside ASCII; inserts and
// deletes; a table without a key; the result of a query.

#include "tests/dataview/DataViewTestSupport.h"

#include "appcore/MyAppSettings.h"

using namespace dataview_test;

namespace {

// Edits the dataset behind a table or query frame and compares the outcome with what a separate
// client session reads, so a wrong value held only in the frame cannot pass. The fixture builds
// one table with a column of many kinds, one filled row and one all-NULL row, before the model
// connects. Tests find a row, call Edit, set fields as text and Post, then fetch the row through
// RowOf. RowOf and Index share one column order, which has to stay the same in both.
class EditRoundTripTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Installed before the model connects and before a frame exists, so code that reads the global
    // settings finds this object from the start.
    SetAppSettings(&Settings);
    Exec(QStringLiteral(
        "CREATE TABLE kinds (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, i INT, "
        "dc DECIMAL(12,4), f DOUBLE, dt DATETIME, dt3 DATETIME(3), d DATE, tm TIME, y YEAR, "
        "e ENUM('a','b c','d''e'), st SET('x','y','z'), tx TEXT, bl BLOB, js JSON, "
        "vc VARCHAR(100), bi BIGINT UNSIGNED, ch CHAR(5)) CHARACTER SET utf8mb4"));
    // Row 1 gives each column a value; bi holds 2^64 - 1, which does not fit a signed 64-bit
    // integer. Row 2 is NULL in every column but its id.
    Exec(QStringLiteral(
        "INSERT INTO kinds VALUES (1, 7, 12.5, 0.25, '2024-03-01 10:20:30', "
        "'2024-03-01 10:20:30.125', '2024-03-01', '10:20:30', 2024, 'b c', 'x,z', 'text', "
        "'bytes', '{\"k\": 1}', 'Ada', 18446744073709551615, 'ab'), "
        "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL)"));
    Connect();
  }
  void TearDown() override {
    // The base teardown closes the frames and disconnects, and this runs while the settings are
    // still installed. The global pointer is cleared after that, before the fixture and its
    // Settings member are destroyed.
    FrameTest::TearDown();
    SetAppSettings(nullptr);
  }
  // Owner type 1 makes this a table window's frame, which is given a table name instead of a
  // statement.
  TMyDataFrame *TableFrame(const QString &table) {
    TMyDataFrame *f = NewFrame(1);
    f->resize(900, 400);
    f->SetTableName(table);
    f->Execute();
    return f;
  }
  // Every column of a row as the server keeps it, NULL named.
  QStringList RowOf(int id) {
    // Texts and bytes in hex: the client's batch output escapes line breaks.
    static const char *columns[] = {"i", "dc", "f",       "dt",      "dt3", "d",  "tm", "y",
                                    "e", "st", "HEX(tx)", "HEX(bl)", "js",  "vc", "bi", "ch"};
    QStringList parts;
    // CONCAT_WS skips NULL arguments, so without IFNULL a NULL column would vanish and shift those
    // after it. With it a row always splits into 16 parts.
    for (const char *c : columns)
      parts << QStringLiteral("IFNULL(%1, 'NULL')").arg(QLatin1String(c));
    const QStringList rows =
        Rows(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM kinds WHERE id = %2")
                 .arg(parts.join(QStringLiteral(", ")))
                 .arg(id));
    // A stored value containing the separator would add a part, so test values must not hold a
    // vertical bar. A missing row gives an empty list.
    return rows.isEmpty() ? QStringList() : rows[0].split(QLatin1Char('|'));
  }
  // Matches the server's HEX() of a utf8mb4 text: UTF-8 bytes in upper-case digits, so "NULL"
  // becomes 4E554C4C.
  static QString Hex(const QString &text) {
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
  }
  // Position of a column in RowOf's result, where tx is 10 and vc is 13. The id is not part of
  // that row, and an unlisted name gives -1.
  static int Index(const QString &column) {
    static const QStringList names = {"i", "dc", "f",  "dt", "dt3", "d",  "tm", "y",
                                      "e", "st", "tx", "bl", "js",  "vc", "bi", "ch"};
    return names.indexOf(column);
  }

  TMyAppSettings Settings;
};

} // namespace

// The cases run one after another on row 1 and their edits add up. The blob column has no case of
// its own and is only checked for staying as it was.
TEST_F(EditRoundTripTest, ATypedValueReachesTheServerAndNothingElseChanges) {
  // Typed and stored texts differ only for tx, which RowOf reads in hex. The time -838:59:59 is
  // the lowest a TIME column takes and no time of day, and the second vc case checks that trailing
  // spaces survive.
  struct Case {
    const char *column;
    QString typed;
    QString stored;
  } cases[] = {
      {"i", QStringLiteral("-42"), QStringLiteral("-42")},
      {"dc", QStringLiteral("1234.5678"), QStringLiteral("1234.5678")},
      {"f", QStringLiteral("3.5"), QStringLiteral("3.5")},
      {"dt", QStringLiteral("2025-12-31 23:59:58"), QStringLiteral("2025-12-31 23:59:58")},
      {"dt3", QStringLiteral("2025-12-31 23:59:58.250"), QStringLiteral("2025-12-31 23:59:58.250")},
      {"d", QStringLiteral("2025-02-28"), QStringLiteral("2025-02-28")},
      {"tm", QStringLiteral("-838:59:59"), QStringLiteral("-838:59:59")},
      {"y", QStringLiteral("1999"), QStringLiteral("1999")},
      {"e", QStringLiteral("d'e"), QStringLiteral("d'e")},
      {"st", QStringLiteral("y,z"), QStringLiteral("y,z")},
      {"tx", QStringLiteral("it's a \\ back\r\nslash"), Hex("it's a \\ back\r\nslash")},
      {"js", QStringLiteral("{\"q\": \"a'b\"}"), QStringLiteral("{\"q\": \"a'b\"}")},
      {"vc", QStringLiteral("Ærøskøbing – Ωμέγα"), QStringLiteral("Ærøskøbing – Ωμέγα")},
      {"vc", QStringLiteral("trail  "), QStringLiteral("trail  ")},
      {"bi", QStringLiteral("18446744073709551614"), QStringLiteral("18446744073709551614")},
      {"ch", QStringLiteral("x\"y"), QStringLiteral("x\"y")},
  };
  TMyDataFrame *f = TableFrame(QStringLiteral("kinds"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.column);
    const QString column = QString::fromLatin1(c.column);
    // Read again before each edit, so expected holds the earlier cases' changes and differs from
    // the server's row in one cell only.
    QStringList expected = RowOf(1);
    ASSERT_EQ(expected.size(), 16);
    expected[Index(column)] = c.stored;
    ASSERT_TRUE(f->qData()->Locate(QStringLiteral("id"), 1, {}));
    f->qData()->Edit();
    f->qData()->FieldByName(column)->SetAsString(c.typed);
    f->qData()->Post();
    EXPECT_EQ(RowOf(1), expected) << S(c.typed);
  }
}

TEST_F(EditRoundTripTest, NullsAreSetAndClearedOnEveryKind) {
  TMyDataFrame *f = TableFrame(QStringLiteral("kinds"));
  const QStringList before = RowOf(1);
  ASSERT_TRUE(f->qData()->Locate(QStringLiteral("id"), 1, {}));
  f->qData()->Edit();
  // Starts at 1 because field 0 is id, the NOT NULL key that identifies the row when it is posted.
  for (int i = 1; i < f->qData()->FieldCount(); ++i)
    f->qData()->Fields()->Fields(i)->Clear();
  f->qData()->Post();

  EXPECT_EQ(RowOf(1), QStringList(16, QStringLiteral("NULL")));
  // The all-NULL row takes values again.
  ASSERT_TRUE(f->qData()->Locate(QStringLiteral("id"), 2, {}));
  f->qData()->Edit();
  f->qData()->FieldByName(QStringLiteral("dc"))->SetAsString(QStringLiteral("0.0001"));
  f->qData()->FieldByName(QStringLiteral("tx"))->SetAsString(QStringLiteral("NULL"));
  f->qData()->Post();
  QStringList expected(16, QStringLiteral("NULL"));
  expected[Index(QStringLiteral("dc"))] = QStringLiteral("0.0001");
  // The word NULL typed into a text is that text.
  expected[Index(QStringLiteral("tx"))] = Hex(QStringLiteral("NULL"));
  EXPECT_EQ(RowOf(2), expected);
  // The filled row split into 16 parts as well, so no value in it contained the separator.
  EXPECT_EQ(before.size(), 16);
}

TEST_F(EditRoundTripTest, InsertedRowsTakeTheirIdentityAndDeletedRowsGo) {
  TMyDataFrame *f = TableFrame(QStringLiteral("kinds"));
  f->qData()->Append();
  f->qData()->FieldByName(QStringLiteral("vc"))->SetAsString(QStringLiteral("new 'one'"));
  f->qData()->FieldByName(QStringLiteral("dt"))->SetAsString(QStringLiteral("2026-01-02 03:04:05"));
  f->qData()->FieldByName(QStringLiteral("e"))->SetAsString(QStringLiteral("a"));
  f->qData()->Post();
  // The server chose the id, so the row is looked up by its text; the doubled quotes are SQL
  // escaping for new 'one'.
  const QStringList id = Rows(QStringLiteral("SELECT id FROM kinds WHERE vc = 'new ''one'''"));
  ASSERT_EQ(id.size(), 1);
  // The dataset must have taken over the generated id after the post, as the edit below relies on
  // it to reach the same row.
  EXPECT_EQ(S(f->qData()->FieldByName(QStringLiteral("id"))->AsString()), S(id[0]));
  EXPECT_EQ(Rows(QStringLiteral("SELECT dt, e FROM kinds WHERE id = %1").arg(id[0])),
            QStringList({"2026-01-02 03:04:05\ta"}));
  // The new row edits by its fresh identity.
  f->qData()->Edit();
  f->qData()->FieldByName(QStringLiteral("i"))->SetAsInteger(5);
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT i FROM kinds WHERE id = %1").arg(id[0])),
            QStringList({"5"}));
  // The cursor is still on the inserted row, so this removes that one. Row 2 is then located and
  // deleted, which leaves id 1 alone.
  f->qData()->Delete();
  ASSERT_TRUE(f->qData()->Locate(QStringLiteral("id"), 2, {}));
  f->qData()->Delete();
  EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM kinds")), QStringList({"1"}));
}

TEST_F(EditRoundTripTest, AQueryResultPostsToItsTableAndAJoinIsReadOnly) {
  Exec(QStringLiteral("CREATE TABLE owner (id INT PRIMARY KEY, name VARCHAR(20))"));
  Exec(QStringLiteral("INSERT INTO owner VALUES (1, 'Ann'), (2, 'Bob')"));
  // The owner table was created after SetUp connected the model, so the table list is read again
  // before a frame uses it.
  Db->Tables()->Refresh();
  TMyDataFrame *f = NewFrame();
  f->SetSQL(QStringLiteral("SELECT id, vc, i FROM kinds ORDER BY id"));
  f->Execute();
  ASSERT_TRUE(f->qData()->Active());
  f->qData()->First();
  f->qData()->Edit();
  f->qData()->FieldByName(QStringLiteral("vc"))->SetAsString(QStringLiteral("from query"));
  f->qData()->Post();
  // Column i still being 7 shows that the post wrote only vc.
  EXPECT_EQ(Rows(QStringLiteral("SELECT vc, i FROM kinds WHERE id = 1")),
            QStringList({"from query\t7"}));

  TMyDataFrame *j = NewFrame();
  j->SetSQL(QStringLiteral("SELECT k.id, k.vc, o.name FROM kinds k JOIN owner o ON o.id = k.id "
                           "ORDER BY k.id"));
  j->Execute();
  ASSERT_TRUE(j->qData()->Active());
  // A join is read only: nothing of either table can change through it.
  EXPECT_FALSE(j->qData()->CanModify());
  j->qData()->First();
  // Edit has to throw rather than quietly do nothing; the queries after it confirm that both
  // tables kept their values.
  EXPECT_ANY_THROW(j->qData()->Edit());
  EXPECT_EQ(Rows(QStringLiteral("SELECT vc FROM kinds WHERE id = 1")), QStringList({"from query"}));
  EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM owner ORDER BY id")),
            QStringList({"Ann", "Bob"}));
}

// With no key, two identical rows can't be told apart by their values, yet an edit may touch just
// one. The FLOAT column makes matching harder: a stored 0.1 does not compare equal to the literal
// 0.1 on the server.
TEST_F(EditRoundTripTest, AKeylessTableChangesOneOfTwinRowsOnly) {
  Exec(QStringLiteral("CREATE TABLE twins (f FLOAT, d DOUBLE, s VARCHAR(10))"));
  Exec(QStringLiteral("INSERT INTO twins VALUES (0.1, 0.1, 'same'), (0.1, 0.1, 'same'), "
                      "(2.5, 2.5, 'other')"));
  Db->Tables()->Refresh();
  TDialogLog dialogs;
  // Answers are used in the order queued, and a dialog after the second gets OK. The log is
  // created before the frame, so it also covers dialogs raised while the table opens.
  dialogs.Click(QStringLiteral("&Yes"));
  dialogs.Click(QStringLiteral("&Yes"));
  TMyDataFrame *f = TableFrame(QStringLiteral("twins"));
  f->qData()->First();
  f->qData()->Edit();
  f->qData()->FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("changed"));
  f->qData()->Post();
  // One twin changed and one is still "same"; a statement that hit both would show "changed" with
  // 2.
  EXPECT_EQ(Rows(QStringLiteral("SELECT s, COUNT(*) FROM twins GROUP BY s ORDER BY s")),
            QStringList({"changed\t1", "other\t1", "same\t1"}));
  // Without an ORDER BY it is not fixed which row comes last, so only the count is checked: three
  // rows less one.
  f->qData()->Last();
  f->qData()->Delete();
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM twins")), QStringList({"2"}));
}
