// The values a MySQL dataset gives a text writer straight from its records
// are those its fields give as variants, and the texts its fields append to
// a writer's buffer are those they give as texts, for every column kind,
// with NULLs, in store and use mode, and while a record is being edited.

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "platform/rtl/Variants.h"
#include "tests/dataaccess/MySqlTestSession.h"
#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using tessaly::test::ScratchDatabase;

namespace {

// What differs between the view and the field's variant; empty when they agree.
std::string Difference(const TFieldValueView &view, const QVariant &v) {
  using V = TFieldValueView;
  const int type = v.typeId();
  switch (view.Kind) {
  case V::fvNull:
    return VarIsClear(v) || VarIsNull(v) ? "" : "NULL against " + v.toString().toStdString();
  case V::fvInteger:
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Short &&
        type != QMetaType::UShort)
      return std::string("an integer against a ") + v.typeName();
    return v.toLongLong() == view.Integer
               ? ""
               : std::to_string(view.Integer) + " against " + v.toString().toStdString();
  case V::fvFloat: {
    if (type != QMetaType::Double)
      return std::string("a float against a ") + v.typeName();
    const double d = v.toDouble();
    return std::memcmp(&d, &view.Float, sizeof d) == 0 ? "" : "another float";
  }
  case V::fvUtf8:
  case V::fvText: {
    if (type != QMetaType::QString)
      return std::string("a text against a ") + v.typeName();
    const QString text =
        view.Kind == V::fvUtf8 ? QString::fromUtf8(view.Utf8.data(), view.Utf8.size()) : *view.Text;
    return text == v.toString() ? ""
                                : text.toStdString() + " against " + v.toString().toStdString();
  }
  case V::fvDate:
    return type == QMetaType::QDate && v.toDate() == view.Date && view.Date.isValid()
               ? ""
               : view.Date.toString().toStdString() + " against " + v.toString().toStdString();
  case V::fvTime:
    return type == QMetaType::QTime && v.toTime() == view.Time && view.Time.isValid()
               ? ""
               : view.Time.toString().toStdString() + " against " + v.toString().toStdString();
  case V::fvDateTime: {
    const QDateTime dt = v.toDateTime();
    return type == QMetaType::QDateTime && dt == QDateTime(view.Date, view.Time)
               ? ""
               : view.Date.toString().toStdString() + " " + view.Time.toString().toStdString() +
                     " against " + v.toString().toStdString();
  }
  }
  return "an unknown kind";
}

// Compares the view of every field of the current record with its
// variant, counting the kinds read.
void CheckRecord(TZMySqlQuery &query, std::map<int, int> &kinds) {
  for (int i = 0; i < query.FieldCount(); ++i) {
    const TField *field = query.Fields()->Fields(i);
    const int route = query.FieldValueRoute(field);
    TFieldValueView view;
    if (route < 0 || !query.ReadFieldValue(field, route, view))
      continue;
    ++kinds[view.Kind];
    EXPECT_EQ(Difference(view, field->AsVariant()), "")
        << field->FieldName().toStdString() << " at record " << query.RecNo();
  }
}

// The ways a query reads its rows: stored or used, all at opening or as
// they are reached, kept or not.
struct Mode {
  const char *name;
  TZMySqlOptions extra;
  bool allAtOpening;
};
const Mode modes[] = {{"store", MyOpt(moStoreResult), false},
                      {"store, all at opening", MyOpt(moStoreResult), true},
                      {"use without cache", MyOpt(moDontCacheRecords), false},
                      {"use", 0, false}};

} // namespace

TEST(ZQueryFieldValues, EveryValueReadFromTheRecordIsTheVariantOfItsField) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (id INT PRIMARY KEY, ti TINYINT, si SMALLINT UNSIGNED, "
                    "i INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, f FLOAT, db DOUBLE, "
                    "dc DECIMAL(12,2), ch CHAR(5), vc VARCHAR(40), tx TEXT, y YEAR, "
                    "d DATE, tm TIME, tm3 TIME(3), dt DATETIME, dt6 DATETIME(6), "
                    "ts TIMESTAMP NULL) CHARACTER SET utf8mb4"),
            QString());
  ASSERT_EQ(
      db.Exec("SET SESSION sql_mode = ''; INSERT INTO t VALUES "
              "(1, -128, 65535, 4294967295, -9223372036854775808, 18446744073709551615, 3.25, "
              "1234567.891, -12.5, 'ab', 'Smith; \"J\", Ωμέγα 😀', 'line\\r\\nbreak', 2155, "
              "'2026-12-21', '-12:30:05', '838:59:59.999', '2026-12-21 13:14:15', "
              "'2026-12-21 23:59:59.123456', '2020-02-29 01:02:03'),"
              "(2, 0, 0, 0, 0, 0, 0, -0.0005, 0, '', '', '', 1901, '0000-00-00', '00:00:00', "
              "'23:59:59.500', '0000-00-00 00:00:00', '1000-01-01 00:00:00.000001', "
              "'1970-01-02 00:00:00'),"
              "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
              "NULL, NULL, NULL, NULL, NULL),"
              "(4, 127, 1, 1, 9223372036854775807, 1, -1.5e-7, 1e300, 9999999999.99, 'xyz', "
              "'007', 'x', 2000, '2026-02-30', '100:00:00', '12:00:00.5', "
              "'1899-12-30 00:00:00', '9999-12-31 23:59:59.999999', NULL)"),
      QString());
  MySqlTestSession session(server, db.Name());
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    TZMySqlQuery query;
    query.SetDatabase(session.Database.get());
    query.SetTransaction(session.Transact.get());
    query.SetExtraOptions(mode.extra);
    if (mode.allAtOpening)
      query.SetOptions(query.Options() | ZOpt(doQueryAllRecords));
    query.SetSql("SELECT * FROM t ORDER BY id");
    query.Open();
    std::map<int, int> kinds;
    int rows = 0;
    for (; !query.Eof(); query.Next()) {
      CheckRecord(query, kinds);
      ++rows;
    }
    EXPECT_EQ(rows, 4);
    // Every kind the records hold was read from them: numbers, texts of the
    // shared blocks, dates, times and date-times, and NULLs of each.
    using V = TFieldValueView;
    for (const V::TKind kind :
         {V::fvNull, V::fvInteger, V::fvFloat, V::fvUtf8, V::fvDate, V::fvTime, V::fvDateTime})
      EXPECT_GT(kinds[kind], 0) << "kind " << int(kind);
  }
}

// While a record is edited, what is read is the edited value, or nothing
// (the field's variant decides then).
TEST(ZQueryFieldValues, AnEditedRecordGivesItsNewValues) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (id INT PRIMARY KEY, n BIGINT, v VARCHAR(20), d DATETIME)"),
            QString());
  ASSERT_EQ(db.Exec("INSERT INTO t VALUES (1, 10, 'old', '2026-01-02 03:04:05')"), QString());
  MySqlTestSession session(server, db.Name());
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  query.SetRequestLive(true);
  query.SetSql("SELECT * FROM t");
  query.Open();
  query.Edit();
  query.FieldByName("n")->SetAsLargeInt(-77);
  query.FieldByName("v")->SetAsString(QStringLiteral("new ü"));
  query.FieldByName("d")->SetAsString(QStringLiteral("2027-05-06 07:08:09"));
  std::map<int, int> kinds;
  CheckRecord(query, kinds);
  EXPECT_EQ(query.FieldByName("n")->AsLargeInt(), -77);
  EXPECT_EQ(query.FieldByName("v")->AsString(), QStringLiteral("new ü"));
  query.Post();
  kinds.clear();
  CheckRecord(query, kinds);
  EXPECT_GT(kinds[TFieldValueView::fvInteger], 0);
  EXPECT_GT(kinds[TFieldValueView::fvDateTime], 0);
  EXPECT_EQ(session.Transact->ExecFunc("SELECT CONCAT(n, v, d) FROM t", false),
            QStringLiteral("-77new ü2027-05-06 07:08:09"));
}

// The date, time and date-time read from a record are the days and times
// their server texts name, over the whole calendar (leap days and centuries
// among them), with fractions of a second.
TEST(ZQueryFieldValues, DatesAndTimesAreTheDaysAndTimesTheirTextsName) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (id INT PRIMARY KEY, d DATE, dt DATETIME(3), tm TIME(3))"),
            QString());
  // A day every 37 days from 1 January of the year 1 to the end of 9999,
  // its last day, and the days around 29 February of the centuries.
  ASSERT_EQ(
      db.Exec(
          "INSERT INTO t SELECT seq, d, TIMESTAMP(d) + INTERVAL MOD(seq * 7919, 86400) SECOND + "
          "INTERVAL MOD(seq, 1000) * 1000 MICROSECOND, SEC_TO_TIME(MOD(seq * 7919, "
          "86400)) + INTERVAL MOD(seq, 1000) * 1000 MICROSECOND FROM (SELECT seq, "
          "DATE '0001-01-01' + INTERVAL seq * 37 DAY AS d FROM seq_0_to_98700) s"),
      QString());
  ASSERT_EQ(db.Exec("INSERT INTO t SELECT 100000 + seq, d, TIMESTAMP(d), '23:59:59.999' FROM "
                    "(SELECT seq, DATE '1600-02-27' + INTERVAL FLOOR(seq / 4) * 100 YEAR + "
                    "INTERVAL MOD(seq, 4) DAY AS d FROM seq_0_to_335) s UNION SELECT 200000, "
                    "'9999-12-31', '9999-12-31 23:59:59.999', '00:00:00'"),
            QString());
  MySqlTestSession session(server, db.Name());
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  query.SetExtraOptions(MyOpt(moStoreResult));
  query.SetSql("SELECT d, dt, tm, CAST(d AS CHAR), CAST(dt AS CHAR), CAST(tm AS CHAR) FROM t "
               "ORDER BY id");
  query.Open();
  const auto dayOf = [](const QString &text) {
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
  };
  const auto timeOf = [](const QString &text) {
    return QTime(text.left(2).toInt(), text.mid(3, 2).toInt(), text.mid(6, 2).toInt(),
                 text.mid(9, 3).toInt());
  };
  int rows = 0;
  for (; !query.Eof(); query.Next(), ++rows) {
    const QString d = query.Fields()->Fields(3)->AsString();
    const QString dt = query.Fields()->Fields(4)->AsString();
    const QString tm = query.Fields()->Fields(5)->AsString();
    TFieldValueView view[3];
    for (int i = 0; i < 3; ++i) {
      const TField *field = query.Fields()->Fields(i);
      ASSERT_TRUE(query.ReadFieldValue(field, query.FieldValueRoute(field), view[i])) << i;
    }
    ASSERT_EQ(view[0].Kind, TFieldValueView::fvDate);
    EXPECT_EQ(view[0].Date, dayOf(d)) << d.toStdString();
    ASSERT_EQ(view[1].Kind, TFieldValueView::fvDateTime);
    EXPECT_EQ(view[1].Date, dayOf(dt)) << dt.toStdString();
    EXPECT_EQ(view[1].Time, timeOf(dt.mid(11))) << dt.toStdString();
    ASSERT_EQ(view[2].Kind, TFieldValueView::fvTime);
    EXPECT_EQ(view[2].Time, timeOf(tm)) << tm.toStdString();
    if (HasFailure())
      break;
  }
  EXPECT_EQ(rows, 98701 + 336 + 1);
}

// Appended after what a buffer holds, or into an empty one, the text of
// every field is the one AsString gives: exact decimals, bits, times beyond
// a day, zero and impossible dates, texts of several character sets (one
// starting with a byte order mark), bytes and NULLs, in the program's date format and in
// others, in every mode and for an edited record.
TEST(ZQueryFieldValues, EveryAppendedTextIsTheFieldsText) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(
      db.Exec("CREATE TABLE t (id INT PRIMARY KEY, i INT, bi BIGINT, bu BIGINT UNSIGNED, "
              "b BIT(64), b3 BIT(3), f DOUBLE, dc DECIMAL(65,30), dm DECIMAL(12,2), "
              "vc VARCHAR(40), l1 VARCHAR(20) CHARACTER SET latin1, bom VARCHAR(10), tx TEXT, "
              "bl BLOB, "
              "vb VARBINARY(10), y YEAR, d DATE, tm TIME, tm6 TIME(6), dt DATETIME, "
              "dt6 DATETIME(6), ts TIMESTAMP NULL, e ENUM('yes','no')) "
              "CHARACTER SET utf8mb4"),
      QString());
  ASSERT_EQ(
      db.Exec("SET SESSION sql_mode = ''; INSERT INTO t VALUES "
              "(1, -2147483648, -9223372036854775808, 18446744073709551615, "
              "b'1111111111111111111111111111111111111111111111111111111111111111', b'101', "
              "-1.5e-7, '-12345678901234567890123456789012345.123456789012345678901234567890', "
              "-0.05, 'Smith; \"J\", Ωμέγα 😀', 'Müller', CONCAT(X'EFBBBF', 'bom'), "
              "CONCAT(X'EFBBBF', 'x'), "
              "X'00FF10', X'', 2155, '2026-12-21', '-838:59:59', '838:59:59.999999', "
              "'2026-12-21 13:14:15', '2026-12-21 23:59:59.123456', '2020-02-29 01:02:03', "
              "'yes'),"
              "(2, 0, 0, 0, b'0', b'0', 0, 0, 0, '', '', '', '', '', '', 1901, '0000-00-00', "
              "'00:00:00', '-00:00:00.000001', '0000-00-00 00:00:00', "
              "'1000-01-01 00:00:00.000001', '1970-01-02 00:00:00', 'no'),"
              "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
              "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
              "(4, 7, 1, 1, b'1', b'1', 1e300, 0.000000000000000000000000000001, 9999999999.99, "
              "'007', 'x', X'EFBBBF', 'line\\r\\nbreak', 'bytes', 'ab', 2000, '2026-02-30', "
              "'100:00:00', '12:00:00.5', '1899-12-30 00:00:00', "
              "'9999-12-31 23:59:59.999999', NULL, NULL)"),
      QString());
  MySqlTestSession session(server, db.Name());
  TFormatSettings iso = FormatSettings;
  iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  iso.LongTimeFormat = QStringLiteral("hh:nn:ss");
  iso.DateSeparator = u'-';
  iso.TimeSeparator = u':';
  const struct {
    const char *name;
    TFormatSettings settings;
  } formats[] = {{"the machine's format", FormatSettings},
                 {"padded numbers", iso},
                 {"German", TFormatSettings::FromLocale(QLocale(QStringLiteral("de_DE")))},
                 {"US", TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")))}};
  const TFormatSettings saved = FormatSettings;
  const QString before = QStringLiteral("«");
  // Compares the texts of every field of the current record, counting
  // those that are not empty.
  auto check = [&](TZMySqlQuery &query, int &shown) {
    for (int i = 0; i < query.FieldCount(); ++i) {
      const TField *field = query.Fields()->Fields(i);
      const QString expected = field->AsString();
      QString fresh, after = before;
      field->AppendText(fresh);
      field->AppendText(after);
      EXPECT_EQ(fresh, expected) << field->FieldName().toStdString() << " at " << query.RecNo();
      EXPECT_EQ(after, before + expected)
          << field->FieldName().toStdString() << " at " << query.RecNo();
      shown += expected.isEmpty() ? 0 : 1;
    }
  };
  for (const auto &format : formats) {
    SCOPED_TRACE(format.name);
    *ChangeFormatSettings() = format.settings;
    for (const Mode &mode : modes) {
      SCOPED_TRACE(mode.name);
      TZMySqlQuery query;
      query.SetDatabase(session.Database.get());
      query.SetTransaction(session.Transact.get());
      query.SetExtraOptions(mode.extra);
      if (mode.allAtOpening)
        query.SetOptions(query.Options() | ZOpt(doQueryAllRecords));
      query.SetSql("SELECT * FROM t ORDER BY id");
      query.Open();
      int rows = 0, shown = 0;
      for (; !query.Eof(); query.Next()) {
        check(query, shown);
        ++rows;
        // A byte order mark at the start of a value is one of its characters.
        if (rows == 1) {
          EXPECT_EQ(query.FieldByName("bom")->AsString(), QStringLiteral("\uFEFFbom"));
          EXPECT_EQ(query.FieldByName("tx")->AsString(), QStringLiteral("\uFEFFx"));
        }
      }
      EXPECT_EQ(rows, 4);
      EXPECT_GT(shown, 3 * query.FieldCount() / 2);
    }
  }
  *ChangeFormatSettings() = saved;

  // An edited record's texts are its new values.
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  query.SetRequestLive(true);
  query.SetSql("SELECT * FROM t ORDER BY id");
  query.Open();
  query.Edit();
  query.FieldByName("i")->SetAsInteger(-77);
  query.FieldByName("dc")->SetAsString(QStringLiteral("1.5"));
  query.FieldByName("vc")->SetAsString(QStringLiteral("new ü"));
  query.FieldByName("dt")->SetAsString(QStringLiteral("2027-05-06 07:08:09"));
  query.FieldByName("tm")->Clear();
  int shown = 0;
  check(query, shown);
  QString text;
  query.FieldByName("vc")->AppendText(text);
  EXPECT_EQ(text, QStringLiteral("new ü"));
  query.Cancel();

  // Posted and read again, texts that start with a byte order mark keep it,
  // whether the record is found by its key or by all its values.
  for (const TUpdateMode mode : {upWhereKeyOnly, upWhereAll}) {
    query.SetUpdateMode(mode);
    query.First();
    query.Edit();
    query.FieldByName("i")->SetAsInteger(mode == upWhereAll ? 5 : 6);
    query.FieldByName("tx")->SetAsString(query.FieldByName("tx")->AsString() + u'y');
    query.Post();
    TZMySqlQuery back;
    back.SetDatabase(session.Database.get());
    back.SetTransaction(session.Transact.get());
    back.SetSql("SELECT i, HEX(bom), HEX(tx) FROM t WHERE id = 1");
    back.Open();
    EXPECT_EQ(back.Fields()->Fields(0)->AsInteger(), mode == upWhereAll ? 5 : 6);
    EXPECT_EQ(back.Fields()->Fields(1)->AsString(), QStringLiteral("EFBBBF626F6D"));
    EXPECT_EQ(back.Fields()->Fields(2)->AsString().left(8), QStringLiteral("EFBBBF78"));
  }
}

// A calculated field reads the other fields of the record being calculated,
// which is not yet the current one as the reader moves to it, in every way
// the rows are read.
TEST(ZQueryFieldValues, ACalculatedFieldReadsTheRecordBeingCalculated) {
  TESSALY_REQUIRE_MYSQL(server);
  ScratchDatabase db(server);
  ASSERT_EQ(db.Exec("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20), d DATETIME)"), QString());
  ASSERT_EQ(db.Exec("INSERT INTO t VALUES (1, 'one', '2026-01-02 03:04:05'), (2, 'two', NULL), "
                    "(3, 'three', '2027-12-31 23:59:59')"),
            QString());
  MySqlTestSession session(server, db.Name());
  for (const Mode &mode : modes) {
    SCOPED_TRACE(mode.name);
    TZMySqlQuery query;
    query.SetDatabase(session.Database.get());
    query.SetTransaction(session.Transact.get());
    query.SetExtraOptions(mode.extra);
    if (mode.allAtOpening)
      query.SetOptions(query.Options() | ZOpt(doQueryAllRecords));
    for (const char *name : {"id", "v", "d"}) {
      std::unique_ptr<TField> field;
      if (name[0] == 'i')
        field = std::make_unique<TZMySqlIntegerField>();
      else if (name[0] == 'v')
        field = std::make_unique<TZWideStringField>();
      else
        field = std::make_unique<TZMySqlDateTimeField>();
      field->SetFieldName(QString::fromLatin1(name));
      query.AddField(std::move(field));
    }
    // Of the dataset's own class, which reads its columns from the records.
    auto calc = std::make_unique<TZWideStringField>();
    calc->SetFieldName(QStringLiteral("label"));
    calc->SetFieldKind(fkCalculated);
    calc->SetSize(100);
    TField *label = query.AddField(std::move(calc));
    query.OnCalcFields = [](TDataSet *d) {
      QString text;
      for (const char *name : {"id", "v", "d"}) {
        d->FieldByName(QString::fromLatin1(name))->AppendText(text);
        text += u'|';
      }
      d->FieldByName(QStringLiteral("label"))
          ->SetAsString(text + d->FieldByName(QStringLiteral("v"))->AsString());
    };
    query.SetSql("SELECT * FROM t ORDER BY id");
    query.Open();
    QStringList labels, expected;
    for (; !query.Eof(); query.Next()) {
      labels << label->AsString();
      QString text;
      for (const char *name : {"id", "v", "d"}) {
        query.FieldByName(QString::fromLatin1(name))->AppendText(text);
        text += u'|';
      }
      expected << text + query.FieldByName(QStringLiteral("v"))->AsString();
    }
    EXPECT_EQ(labels.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    ASSERT_EQ(labels.size(), 3);
    EXPECT_TRUE(labels[1].startsWith(QStringLiteral("2|two||"))) << labels[1].toStdString();
  }
}
