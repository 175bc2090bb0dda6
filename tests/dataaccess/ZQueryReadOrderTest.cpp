// Whatever a reader asks for first, a field's text or its value, both are
// what the record gives the general way: the value its variant made from
// the record, the grid's text the field's text of that variant, the text
// appended to a writer the field's own text. For every column kind, on
// every row, in store and use mode, and after a cancelled edit, a posted
// one, a refresh and sorts.

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "platform/rtl/Variants.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using tessaly::test::ScratchDatabase;

namespace {

std::string Shown(const QVariant &v) {
  if (VarIsClear(v) || VarIsNull(v))
    return "NULL";
  return std::string(v.typeName()) + " " + v.toString().toStdString();
}

// Two variants hold the same value: the same type, and the same bits for
// a float (so that -0 and 0 are told apart).
bool SameValue(const QVariant &a, const QVariant &b) {
  const bool aNull = VarIsClear(a) || VarIsNull(a), bNull = VarIsClear(b) || VarIsNull(b);
  if (aNull || bNull)
    return aNull == bNull;
  if (a.typeId() != b.typeId())
    return false;
  if (a.typeId() == QMetaType::Double) {
    const double x = a.toDouble(), y = b.toDouble();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

// Reads every field of the current record, its texts before its values or
// its values before its texts, and compares each with the general way's,
// which is read last.
void CheckRecord(TZMySqlQuery &query, bool textsFirst, int &compared) {
  for (int i = 0; i < query.FieldCount(); ++i) {
    const TField *field = query.Fields()->Fields(i);
    QString appended, grid, asString;
    bool gridHasText = false;
    QVariant value;
    const auto texts = [&] {
      field->AppendText(appended);
      asString = field->AsString();
      gridHasText = query.GetBufferFieldText(*query.ActiveBuffer(), field, grid);
    };
    const auto values = [&] { value = field->AsVariant(); };
    if (textsFirst) {
      texts();
      values();
    } else {
      values();
      texts();
    }
    QVariant stored;
    const bool hasStored = query.GetBufferFieldData(*query.ActiveBuffer(), field, stored);
    // A wide memo's value is always a text: an empty one for NULL.
    const QVariant storedValue = hasStored ? field->ValueOf(stored)
                                 : dynamic_cast<const TZWideMemoField *>(field)
                                     ? QVariant(QStringLiteral(""))
                                     : QVariant();
    QString generalGrid;
    const bool generalHasText =
        query.TDataSet::GetBufferFieldText(*query.ActiveBuffer(), field, generalGrid);
    const std::string where = field->FieldName().toStdString() + " at record " +
                              std::to_string(query.RecNo()) +
                              (textsFirst ? ", texts first" : ", values first");
    EXPECT_TRUE(SameValue(value, storedValue))
        << where << ": " << Shown(value) << " against " << Shown(storedValue);
    EXPECT_EQ(appended, asString) << where;
    EXPECT_EQ(gridHasText, generalHasText) << where;
    EXPECT_EQ(grid, generalGrid) << where;
    ++compared;
  }
}

// Walks every record, the texts read first on one parity of the record
// number and the values first on the other.
int Walk(TZMySqlQuery &query, bool textsFirstOnEven) {
  int compared = 0, row = 0;
  for (query.First(); !query.Eof(); query.Next(), ++row)
    CheckRecord(query, (row % 2 == 0) == textsFirstOnEven, compared);
  return compared;
}

struct Mode {
  const char *name;
  TZMySqlOptions extra;
  bool allAtOpening;
};
const Mode modes[] = {{"store", MyOpt(moStoreResult), false},
                      {"store, all at opening", MyOpt(moStoreResult), true},
                      {"use", 0, false}};

} // namespace

TEST(ZQueryReadOrder, TextsAndValuesAgreeWithTheGeneralWayWhicheverIsReadFirst) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(
      db.Exec("CREATE TABLE t (id INT PRIMARY KEY, n INT, dc DECIMAL(65,30), dm DECIMAL(12,2), "
              "b BIT(10), tm TIME, tm6 TIME(6), d DATE, dt DATETIME, dt6 DATETIME(6), "
              "vc VARCHAR(40), l1 VARCHAR(20) CHARACTER SET latin1, tx TEXT, bl BLOB, "
              "bu BIGINT UNSIGNED, bi BIGINT, f FLOAT, db DOUBLE) CHARACTER SET utf8mb4"),
      QString());
  ASSERT_EQ(
      db.Exec("SET SESSION sql_mode = ''; INSERT INTO t VALUES "
              "(1, 10, '-12345678901234567890123456789012345.123456789012345678901234567890', "
              "-0.05, b'1010101010', '-838:59:59', '838:59:59.000000', '0000-00-00', "
              "'0000-00-00 00:00:00', '2026-12-21 23:59:59.123456', 'Ωμέγα 😀 𝄞', 'Müller', "
              "CONCAT(X'EFBBBF', 'text'), X'00FF10', 18446744073709551615, "
              "-9223372036854775808, 3.25, -0.0),"
              "(2, 20, 0.000000000000000000000000000001, 9999999999.99, b'0', '00:00:00', "
              "'-00:00:00.000001', '2026-02-28', '1000-01-01 00:00:00', "
              "'9999-12-31 23:59:59.999999', '', '', '', X'', 0, 0, -1.5e-7, 1e300),"
              "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
              "NULL, NULL, NULL, NULL),"
              "(4, 40, 1, 0.5, b'1111111111', '100:00:00', '12:00:00.5', '2024-02-29', "
              "'2026-01-02 03:04:05', '2026-01-02 03:04:05.000001', 'plain', 'x', "
              "'line\\r\\nbreak', 'bytes', 1, 1, 0, 0)"),
      QString());
  MySqlTestSession session(server, db.Name());
  const int fields = 18, rows = 4;
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    TZMySqlQuery query;
    query.SetDatabase(session.Database.get());
    query.SetTransaction(session.Transact.get());
    query.SetExtraOptions(mode.extra);
    query.SetRequestLive(true);
    if (mode.allAtOpening)
      query.SetOptions(query.Options() | ZOpt(doQueryAllRecords));
    query.SetSql("SELECT * FROM t ORDER BY id");
    query.Open();
    ASSERT_EQ(query.FieldCount(), fields);
    // Read as they come, then again in the other order.
    EXPECT_EQ(Walk(query, true), fields * rows);
    EXPECT_EQ(Walk(query, false), fields * rows);

    // The server's texts that only an exact reading keeps.
    query.First();
    EXPECT_EQ(
        query.FieldByName("dc")->AsString(),
        QStringLiteral("-12345678901234567890123456789012345.123456789012345678901234567890"));
    EXPECT_EQ(query.FieldByName("tm")->AsString(), QStringLiteral("-838:59:59"));
    EXPECT_EQ(query.FieldByName("vc")->AsString(), QStringLiteral("Ωμέγα 😀 𝄞"));
    EXPECT_EQ(query.FieldByName("l1")->AsString(), QStringLiteral("Müller"));
    EXPECT_EQ(query.FieldByName("tx")->AsString(), QStringLiteral("\uFEFFtext"));
    EXPECT_EQ(query.FieldByName("bu")->AsString(), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(query.FieldByName("bl")->AsBytes(), QByteArray("\x00\xFF\x10", 3));

    const std::function<void()> steps[] = {
        // An edit given up leaves the record as it was read.
        [&] {
          query.First();
          query.Next();
          query.Edit();
          query.FieldByName("vc")->SetAsString(QStringLiteral("given up"));
          query.FieldByName("tm")->SetAsString(QStringLiteral("01:02:03"));
          query.Cancel();
          EXPECT_EQ(query.FieldByName("vc")->AsString(), QString());
        },
        // A posted edit: the record holds its new values.
        [&] {
          query.First();
          query.Edit();
          query.FieldByName("n")->SetAsInteger(11);
          query.FieldByName("vc")->SetAsString(QStringLiteral("posted 😀"));
          query.Post();
          EXPECT_EQ(session.Transact->ExecFunc("SELECT CONCAT(n, vc) FROM t WHERE id = 1", false),
                    QStringLiteral("11posted 😀"));
        },
        [&] { query.Refresh(); },
        [&] { query.SortDescByField(QStringLiteral("dt6")); },
        [&] { query.SortByField(QStringLiteral("vc")); },
    };
    int step = 0;
    for (const auto &change : steps) {
      SCOPED_TRACE("step " + std::to_string(++step));
      change();
      EXPECT_EQ(Walk(query, step % 2 == 0), fields * rows);
      EXPECT_EQ(Walk(query, step % 2 != 0), fields * rows);
    }
    // The sorts kept every record and put the one posted where its text goes.
    query.First();
    EXPECT_EQ(query.FieldByName("vc")->IsNull(), true);
    query.Last();
    EXPECT_EQ(query.FieldByName("vc")->AsString(), QStringLiteral("posted 😀"));
    // Put the row back for the next mode.
    ASSERT_EQ(db.Exec("UPDATE t SET n = 10, vc = 'Ωμέγα 😀 𝄞' WHERE id = 1"), QString());
  }
}
