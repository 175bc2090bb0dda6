/*
 * Checks the variant type for signed SQL time intervals, which reuse TSqlDateTime with an empty
 * date part. Values built with T are wrapped by I, sent through the general Var functions and
 * compared field by field. A negative interval carries its sign on the first field that is not
 * zero, and hours may exceed a day. Further tests cover conversion to the platform's date-time,
 * mixing with SQL date-times and streaming.
 */
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"

#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "platform/rtl/Streams.h"
#include "tests/dataaccess/SqlDateTimeTestValues.h"

#include <gtest/gtest.h>

#include <QIODevice>

namespace {

using namespace tessaly::test::sqltime;

// Uses the checked constructor, so a bad value raises EConvertError here, before the operation
// under test begins.
QVariant I(const TSqlDateTime &v) {
  return VarSqlTimeIntervalCreate(v);
}

class SqlTimeInterval : public ::testing::Test {
protected:
  void SetUp() override {
    FSaved = FormatSettings;
    ChangeFormatSettings()->DateSeparator = QLatin1Char('-');
    ChangeFormatSettings()->ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
    // A comma on purpose: the texts expected below still have a point in their fractions, so
    // output must not depend on this setting.
    ChangeFormatSettings()->DecimalSeparator = QLatin1Char(',');
  }
  void TearDown() override { *ChangeFormatSettings() = FSaved; }
  TFormatSettings FSaved;
};

} // namespace

// Each interval counts as one signed amount. Minus 1 hour plus 30 minutes is -60 + 30 = -30
// minutes, written T(0, -30) because the hour is zero and the sign moves to the minute. Likewise
// T(-10, 0, 0, 500) is minus the sum of 10 hours and 500 billionths, so taking away T(-10) leaves
// -500 billionths. Hours do not wrap at 24: 23:59:59 plus a second is 24 hours.
TEST_F(SqlTimeInterval, ArithmeticAndComparisonTable) {
  struct Case {
    TSqlDateTime a, b;
    TVarOp op;
    TSqlDateTime r;
  } cases[] = {
      {T(838, 59, 59), T(0, 0, 1), opAdd, T(839)},
      {T(0, 0, 5), T(0, 0, 10), opSubtract, T(0, 0, -5)},
      {T(-1), T(0, 30), opAdd, T(0, -30)},
      {T(0, 0, 0, 999999999), T(0, 0, 0, 1), opAdd, T(0, 0, 1)},
      {T(0, 0, 0, 1), T(0, 0, 0, 2), opSubtract, T(0, 0, 0, -1)},
      {T(-838, 59, 59), T(838, 59, 59), opAdd, T(0)},
      {T(-10, 0, 0, 500), T(-10), opSubtract, T(0, 0, 0, -500)},
      {T(23, 59, 59), T(0, 0, 1), opAdd, T(24)},
      {T(-0), T(-2, 15), opSubtract, T(2, 15)},
  };
  for (const Case &c : cases) {
    const QVariant r = VarBinaryOp(I(c.a), I(c.b), c.op);
    ASSERT_TRUE(VarIsSqlTimeInterval(r));
    EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(r), c.r))
        << Show(c.a) << (c.op == opAdd ? " + " : " - ") << Show(c.b) << " gave "
        << Show(VarToSqlTimeInterval(r));
  }
  // Among negative values the larger amount is the smaller one, so -30 minutes sorts below -10
  // minutes.
  struct Cmp {
    TSqlDateTime a, b;
    TVarCompareResult r;
  } cmps[] = {
      {T(0, -30), T(0, -10), crLessThan},
      {T(-838, 59, 59), T(838, 59, 59), crLessThan},
      {T(100), T(99, 59, 59, 999999999), crGreaterThan},
      {T(0, 0, 0, -1), T(0), crLessThan},
      {T(1, 2, 3, 4), T(1, 2, 3, 4), crEqual},
  };
  for (const Cmp &c : cmps)
    EXPECT_EQ(VarCompare(I(c.a), I(c.b)), c.r) << Show(c.a) << " vs " << Show(c.b);
  // Null sorts even below a large negative interval.
  EXPECT_EQ(VarCompare(Null(), I(T(-838))), crLessThan);
  EXPECT_EQ(VarCompare(I(T(1)), QStringLiteral("00:59:59")), crGreaterThan);
  EXPECT_THROW(VarBinaryOp(I(T(1)), I(T(1)), opDivide), EVariantError);
}

TEST_F(SqlTimeInterval, CheckedConstructorRejectsDatesAndBadFields) {
  EXPECT_NO_THROW(I(T(838)));
  // With hour 0 the minute is the first field that is not zero, so it may be negative.
  EXPECT_NO_THROW(I(T(0, -59)));
  try {
    // Seconds end at 59; a 60 is refused and not carried into the minute.
    I(T(0, 0, 60));
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid SQL time interval value"));
  }
  TSqlDateTime dated = T(1);
  // The day is set by hand because T cannot produce a date part; a single date field is enough to
  // make the interval invalid.
  dated.Day = 1;
  EXPECT_THROW(I(dated), EConvertError);
  EXPECT_FALSE(IsValidSqlTimeInterval(dated));
  EXPECT_THROW(CheckSqlTimeInterval(dated), EConvertError);
  // Beyond the range of Hour.
  EXPECT_THROW(VarBinaryOp(I(T(32000)), I(T(1000)), opAdd), EConvertError);
}

TEST_F(SqlTimeInterval, ConvertsToThePlatformDateTime) {
  try {
    // The platform's time of day cannot hold 25 hours, so the property raises although the
    // interval itself is valid.
    VarGetProperty(I(T(25)), "AsDateTime");
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
  }
  // The sign applies to the whole value: minus 1 hour 30 minutes is -1.5 / 24 = -0.0625 of a day,
  // not -1 hour plus 30 minutes.
  EXPECT_DOUBLE_EQ(VarGetProperty(I(T(-1, 30)), "AsDateTime").toDouble(), -1.5 / 24);
  // A signed time of the platform comes back as the same interval.
  QVariant v;
  VarSqlTimeIntervalFromDateTime(v, -1.5 / 24);
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(v), T(-1, 30))) << Show(VarToSqlTimeInterval(v));
  // Of a date-time with a date only the time of day is taken, so that the
  // value stays an interval and copies of it remain valid.
  VarSqlTimeIntervalFromDateTime(v, EncodeDateTime(2024, 1, 5, 13, 0, 0, 0));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(v), T(13)));
  QVariant copy = v;
  // The copy needs its own data, otherwise v would show minute 5 too.
  VarSetProperty(copy, "Minute", 5);
  EXPECT_EQ(VarToSqlTimeInterval(v).Minute, 0);
}

TEST_F(SqlTimeInterval, UnpacksAndCastsOtherVariants) {
  EXPECT_TRUE(IsZeroSqlDateTime(VarToSqlTimeInterval(Null())));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(QStringLiteral("10:20:30")), T(10, 20, 30)));
  // A comma is accepted before the fraction as well as a point; half a second is stored as
  // 500000000.
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(QStringLiteral("-838:59:59,5")),
                              T(-838, 59, 59, 500000000)));
  TSqlDateTime dt;
  dt.Year = 2021;
  dt.Month = 3;
  dt.Day = 4;
  dt.Hour = 5;
  // Only the time of day is taken from a date-time; its date is ignored.
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(VarSqlDateTimeCreate(dt)), T(5)));
  // As with date-times, a float is refused by type, whereas unreadable text gives a conversion
  // error.
  EXPECT_THROW(VarToSqlTimeInterval(QVariant(1.5f)), EVariantError);
  EXPECT_THROW(VarToSqlTimeInterval(QStringLiteral("tomorrow")), EConvertError);

  // Four millionths of a second are 4000 billionths. The leading zeros must survive in the text,
  // or it would read as .4.
  const QVariant v = VarAsType(QStringLiteral("-01:02:03.000004"), VarSqlTimeInterval());
  ASSERT_TRUE(VarIsSqlTimeInterval(v));
  EXPECT_EQ(VarAsType(v, QMetaType::QString).toString(), QStringLiteral("-01:02:03.000004"));
  EXPECT_EQ(v.toString(), QStringLiteral("-01:02:03.000004"));
  EXPECT_EQ(VarGetProperty(I(T(100, 0, 0, 120000000)), "AsString").toString(),
            QStringLiteral("100:00:00.12"));
  QVariant w = I(T(1));
  // Two parts are read as hours and minutes, and the minus sign belongs to the hour, giving -10
  // hours.
  VarSetProperty(w, "AsString", QStringLiteral("-10:00"));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(w), T(-10)));
  VarSetProperty(w, "AsString", QStringLiteral("2021-01-01 10:00"));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(w), T(10)));      // the date is dropped
  EXPECT_THROW(VarSetProperty(w, "AsDateTime", 0.5), EVariantError); // read-only
}

TEST_F(SqlTimeInterval, StreamsTheRecord) {
  TMemoryStream stream;
  SqlTimeIntervalVariantType().StreamOut(I(T(-838, 59, 59, 1)), stream);
  ASSERT_EQ(stream.Size(), 14);
  stream.SetPosition(0);
  QVariant back;
  SqlTimeIntervalVariantType().StreamIn(back, stream);
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(back), T(-838, 59, 59, 1)));
  TMemoryStream bad;
  // Only two bytes are written, far fewer than the 14 of a record, and reading must raise instead
  // of returning a partial value.
  const unsigned char wrong[2] = {11, 12};
  bad.WriteBuffer(wrong, 2);
  bad.SetPosition(0);
  EXPECT_THROW(SqlTimeIntervalVariantType().StreamIn(back, bad), EReadError);
}

// A date-time with an interval stays a date-time, and the hours carry into the calendar: January
// 31 at 23:00 plus 2 hours is hour 25, thus February 1 at 01:00.
TEST_F(SqlTimeInterval, AddsToADateTime) {
  TSqlDateTime jan31;
  jan31.Year = 2020;
  jan31.Month = 1;
  jan31.Day = 31;
  jan31.Hour = 23;
  const QVariant later = VarBinaryOp(VarSqlDateTimeCreate(jan31), I(T(2)), opAdd);
  ASSERT_TRUE(VarIsSqlDateTime(later));
  EXPECT_EQ(VarAsType(later, QMetaType::QString).toString(), QStringLiteral("2020-02-01 01:00:00"));
  // Adding a negative interval goes back in time; 24 hours make exactly one day.
  const QVariant earlier = VarBinaryOp(VarSqlDateTimeCreate(jan31), I(T(-24, 0, 0, 0)), opAdd);
  EXPECT_EQ(VarAsType(earlier, QMetaType::QString).toString(),
            QStringLiteral("2020-01-30 23:00:00"));
  // Subtracting a negative interval moves forward, from 23:00 to 23:30.
  const QVariant back = VarBinaryOp(VarSqlDateTimeCreate(jan31), I(T(0, -30)), opSubtract);
  EXPECT_EQ(VarAsType(back, QMetaType::QString).toString(), QStringLiteral("2020-01-31 23:30:00"));
}

TEST_F(SqlTimeInterval, QVariantStreamsTheType) {
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The whole QVariant is written, so the type travels with the value and the reader can rebuild
    // it in an empty QVariant.
    out << I(T(-838, 59, 59, 999999999));
  }
  QDataStream in(bytes);
  QVariant back;
  in >> back;
  // The type is checked first, because VarToSqlTimeInterval also unpacks other variants and would
  // hide a lost type.
  ASSERT_TRUE(VarIsSqlTimeInterval(back));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlTimeInterval(back), T(-838, 59, 59, 999999999)));
}
