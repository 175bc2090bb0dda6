/*
 * Checks the conversions between SQL text and program values, plus the table list used for alias
 * lookup. Dates travel as a double counting days, with the time of day as the fraction, and
 * several tests send a value out and back to show that nothing is lost. Bad input takes one of two
 * paths, an exception with a fixed message or a quiet fallback value, and the tests pin down
 * which. Each test builds its own data, so their order doesn't matter.
 */
#include "dataaccess/components/ZTableInfo.h"

#include <gtest/gtest.h>

#include <QDate>

#include <limits>

namespace {

// Day zero is 1899-12-30, so dayOf(1900, 1, 1) is 2.
double dayOf(int y, int m, int d) {
  return QDate(1899, 12, 30).daysTo(QDate(y, m, d));
}

} // namespace

TEST(SqlDateTimeText, ZeroDateRoundTrips) {
  // -1.0 is reserved for the zero date, so the day before day zero can't be written as itself.
  EXPECT_EQ(SqlTextToDateTime("0000-00-00 00:00:00"), -1.0);
  EXPECT_EQ(DateTimeToSqlDateTimeStr(-1.0), "0000-00-00 00:00:00");
  EXPECT_EQ(DateTimeToSqlDateStr(-1.0), "0000-00-00");
}

TEST(SqlDateTimeText, ReadsAnySeparatorAndRejectsBadDates) {
  EXPECT_DOUBLE_EQ(SqlTextToDateTime("2020/1/5 7.8.9"),
                   dayOf(2020, 1, 5) + (7 * 3600 + 8 * 60 + 9) / 86400.0);
  try {
    // Month 2 is in range, so the day check reports this one; month 13 below fails earlier with
    // its own message.
    SqlTextToDateTime("2020-02-30 10:00:00");
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "Incorrect date format");
  }
  try {
    SqlTextToDateTime("2020-13-01");
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "Month value out of bounds");
  }
  EXPECT_THROW(SqlTextToDateTime("2020-1"), EConvertError);
  // Reading is stricter than writing: DateTimeToSqlTimeStr produces hours past 23 and negative
  // times.
  for (const char *bad : {"24:00:00", "-01:00:00"}) {
    try {
      SqlTextToTime(bad);
      FAIL() << bad;
    } catch (const EConvertError &e) {
      EXPECT_EQ(e.Message(), "Incorrect time format");
    }
  }
}

TEST(SqlDateTimeText, WritesDatesTimesAndLongHours) {
  // Whole days fold into the hours: 1.5 * 24 = 36.
  EXPECT_EQ(DateTimeToSqlTimeStr(1.5), "36:00:00");
  EXPECT_EQ(DateTimeToSqlTimeStr(-0.25), "-06:00:00");
  EXPECT_EQ(DateTimeToSqlText(false, 0), "");
  EXPECT_EQ(DateTimeToSqlTextZero(false, 0), "0000-00-00 00:00:00");
  // With no whole days in the value, the date part is written as zeros.
  EXPECT_EQ(DateTimeToSqlTextZero(false, 10 / 24.0), "0000-00-00 10:00:00");
  const double v = dayOf(2024, 2, 29) + (13 * 3600 + 5 * 60 + 7.25) / 86400.0;
  // The 7.25 seconds keep their fraction here, while DateTimeToSqlDateTimeStr below drops it.
  EXPECT_EQ(DateTimeToSqlText(true, v), "2024-02-29 13:05:07.250");
  EXPECT_EQ(DateTimeToSqlText(false, dayOf(2024, 2, 29)), "2024-02-29");
  EXPECT_EQ(DateTimeToSqlDateTimeStr(v), "2024-02-29 13:05:07");
  EXPECT_EQ(DaysOfMonth(2, 1900), 28);
  EXPECT_EQ(DaysOfMonth(2, 2000), 29);
  EXPECT_DOUBLE_EQ(EncodeSqlDate(1899, 12, 30), 0);
}

TEST(SqlNumbers, FloatTextIsLocaleFree) {
  EXPECT_EQ(FloatToSqlText(1.5), "1.5");
  EXPECT_DOUBLE_EQ(SqlTextToFloatDef("1,5", 7), 1.5);
  EXPECT_DOUBLE_EQ(SqlTextToFloatDef("1.5", 7), 1.5);
  // A lone comma counts as the decimal point, but a comma together with a point is unreadable and
  // yields the default. Empty text gives 0, not the default.
  EXPECT_DOUBLE_EQ(SqlTextToFloatDef("1,000.5", 7), 7);
  EXPECT_DOUBLE_EQ(SqlTextToFloatDef("", 7), 0);
  EXPECT_DOUBLE_EQ(SqlTextToFloat("x"), 0);
}

TEST(MySqlEscaping, EscapesAndUnescapes) {
  const QString raw = QStringLiteral("a'b\\c\nd") + QChar(26) + QChar(0) + "\"";
  const QString escaped = MySqlEscapeText(raw);
  // The single quote is doubled, whereas the double quote gets a backslash.
  EXPECT_EQ(escaped, QStringLiteral("a''b\\\\c\\nd\\Z\\0\\\""));
  EXPECT_EQ(MySqlUnescapeText(escaped), raw);
  EXPECT_EQ(MySqlUnescapeText("ab\\"), "ab");
}

TEST(SqlBytes, HexLiteralsAndByteVariants) {
  // The explicit length matters: without it the array would end at the leading zero byte.
  EXPECT_EQ(BytesToHexLiteral(QByteArray("\x00\xab", 2)), "0x00AB");
  EXPECT_EQ(BytesToHexLiteral(QByteArray()), "NULL");
  EXPECT_EQ(VarArrayToBytes(BytesToVarArray(QByteArray("\x01\x02", 2))), QByteArray("\x01\x02", 2));
  try {
    VarArrayToBytes(QVariant(5));
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Invalid VarByte array");
  }
}

TEST(SqlFieldValues, DecimalAndUnsignedBigintStayExact) {
  // 35 digits before the point and 30 after it, far beyond what a double can hold.
  const QString dec = "12345678901234567890123456789012345.123456789012345678901234567890";
  const QVariant v = SqlTextToFieldValue(dec, ftFMTBcd, dtMySql);
  QString text;
  FieldValueToSqlText(v, ftFMTBcd, dtMySql, text, 100000);
  EXPECT_EQ(text, dec);
  // This is 2^64 - 1, too big for a signed 64-bit integer; the same field type must also take
  // -2^63 below.
  const QVariant big = SqlTextToFieldValue("18446744073709551615", ftLargeint, dtMySql);
  FieldValueToSqlText(big, ftLargeint, dtMySql, text, 100000);
  EXPECT_EQ(text, "18446744073709551615");
  EXPECT_EQ(SqlTextToFieldValue("-9223372036854775808", ftLargeint, dtMySql).toLongLong(),
            std::numeric_limits<qlonglong>::min());
  EXPECT_EQ(SqlTextToFieldValue("zz", ftInteger, dtMySql).toInt(), 0);
}

TEST(SqlFieldValues, ValueToTextByType) {
  struct Case {
    QVariant value;
    TFieldType type;
    TDatabaseType dialect;
    const char *expected;
  };
  // Booleans are spelled per dialect, and ftVariant follows the held value: strings are quoted,
  // numbers stay bare.
  const Case cases[] = {
      {QVariant(), ftInteger, dtMySql, "NULL"},
      {QVariant(), ftWideString, dtMySql, "NULL"},
      {QVariant(true), ftBoolean, dtMySql, "Y"},
      {QVariant(false), ftBoolean, dtPostgreSql, "f"},
      {QVariant(true), ftBoolean, dtMsSql, "1"},
      {QVariant(42), ftInteger, dtMySql, "42"},
      {QVariant(2.25), ftFloat, dtMySql, "2.25"},
      {QVariant(QByteArray("\x00\xff", 2)), ftBlob, dtMySql, "0x00FF"},
      {QVariant(QString("it's")), ftVariant, dtMySql, "'it''s'"},
      {QVariant(QString("it's")), ftVariant, dtOracle, "'it''s'"},
      {QVariant(7), ftVariant, dtMySql, "7"},
      {QVariant(QString("x")), ftBlob, dtMySql, ""}, // not a byte array: swallowed
  };
  for (const Case &c : cases) {
    // The marker shows that the call really overwrites the text, even when the expected result is
    // empty.
    QString text = "unset";
    FieldValueToSqlText(c.value, c.type, c.dialect, text, 100000);
    EXPECT_EQ(text, c.expected) << c.expected;
  }
  EXPECT_TRUE(SqlTextToFieldValue("y", ftBoolean, dtMySql).toBool());
  EXPECT_FALSE(SqlTextToFieldValue("", ftBoolean, dtMySql).toBool());
}

TEST(TableList, FindsByAliasAndComparesTables) {
  TZTableList list;
  TZTableInfo *a = list.Add();
  a->AddNamePart("db");
  a->AddNamePart("t`1");
  a->SetAlias("T");
  TZTableInfo *b = list.Add();
  b->AddNamePart("t2");
  b->SetAlias("t");
  TZTableInfo *c = list.Add();
  c->AddNamePart("x");
  EXPECT_EQ(list.TableByAlias("T"), a);
  // Exact case wins over list order, since "T" was added first.
  EXPECT_EQ(list.TableByAlias("t"), b);
  // Without an alias the table is found by its name, here in another case.
  EXPECT_EQ(list.TableByAlias("X"), c);
  EXPECT_EQ(list.TableByAlias("none"), nullptr);
  EXPECT_EQ(a->GetTableName(true, dtMySql), "`db`.`t``1`");
  EXPECT_EQ(a->NameSpace(), "db");
  EXPECT_EQ(a->Name(), "t`1");
  TZTableInfo same;
  same.AddNamePart("x");
  same.SetAlias("x");
  // Equal names aren't enough: the alias on one side makes the tables differ.
  EXPECT_FALSE(c->SameTable(&same, dtMySql));
  a->Clear();
  EXPECT_EQ(a->Alias(), "T");
  EXPECT_EQ(a->NamePartCount(), 0);
  list.Delete(b);
  EXPECT_EQ(list.Count(), 2);
  // Deleting the middle entry moves this one from index 2 to 1.
  EXPECT_EQ(list.IndexOf(c), 1);
}
