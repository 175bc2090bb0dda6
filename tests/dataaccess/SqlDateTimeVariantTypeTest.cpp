/*
 * Checks the variant type that carries an SQL date-time inside a QVariant: copying, casting,
 * comparing, arithmetic and streaming. A value built with DT is wrapped by VarSqlDateTimeCreate,
 * passed through the general Var functions, then unwrapped by VarToSqlDateTime for a check of its
 * fields. The tests share a fixture that fixes the global format settings, because the texts they
 * expect depend on them. Refused input is checked by its exception type and, in several places, by
 * the exact message.
 */
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"

#include "platform/rtl/Streams.h"
#include "tests/dataaccess/SqlDateTimeTestValues.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QPoint>

namespace {

using namespace tessaly::test::sqltime;

// The default settings in ISO form for the duration of a test.
class SqlDateTimeVariant : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings are global, so the copy must be taken before the first change; TearDown writes
    // it back and later tests see the old values.
    FSaved = FormatSettings;
    ChangeFormatSettings()->DateSeparator = QLatin1Char('-');
    // The slash is a placeholder for DateSeparator, so together with the hyphen set above dates
    // read as 2021-03-04.
    ChangeFormatSettings()->ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
    ChangeFormatSettings()->DecimalSeparator = QLatin1Char('.');
  }
  void TearDown() override { *ChangeFormatSettings() = FSaved; }
  TFormatSettings FSaved;
};

} // namespace

TEST_F(SqlDateTimeVariant, CopiesAreIndependent) {
  QVariant a = VarSqlDateTimeCreate(DT(2021, 3, 4, 5, 6, 7));
  ASSERT_TRUE(VarIsSqlDateTime(a));
  QVariant b = a;
  // QVariant shares its data between copies, so setting a property must detach b first; otherwise
  // a would change to hour 20 as well.
  VarSetProperty(b, "Hour", 20);
  EXPECT_EQ(VarToSqlDateTime(a).Hour, 5);
  EXPECT_EQ(VarToSqlDateTime(b).Hour, 20);
  EXPECT_EQ(VarGetProperty(b, "Year").toInt(), 2021);
  EXPECT_EQ(VarGetProperty(b, "AsString").toString(), QStringLiteral("2021-03-04 20:06:07"));
  // Assigning AsString replaces the whole value, not just the fields that differ.
  VarSetProperty(b, "AsString", QStringLiteral("2000-01-02 03:04:05"));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(b), DT(2000, 1, 2, 3, 4, 5)));
  EXPECT_THROW(VarGetProperty(b, "NoSuchProperty"), EVariantError);
  EXPECT_FALSE(VarIsSqlDateTime(QVariant(1.5)));
}

TEST_F(SqlDateTimeVariant, CastsToAndFromTextAndDateTime) {
  const QVariant v = VarAsType(QStringLiteral("2021-03-04 05:06:07"), VarSqlDateTime());
  ASSERT_TRUE(VarIsSqlDateTime(v));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(v), DT(2021, 3, 4, 5, 6, 7)));
  EXPECT_EQ(VarAsType(v, QMetaType::QString).toString(), QStringLiteral("2021-03-04 05:06:07"));
  EXPECT_EQ(v.toString(), QStringLiteral("2021-03-04 05:06:07")); // through the Qt converter
  const QVariant half = VarSqlDateTimeCreate(DT(2021, 3, 4, 5, 6, 7, 500000000));
  // A fraction counts billionths of a second, so 500000000 is half a second and prints as .5
  // without trailing zeros.
  EXPECT_EQ(VarAsType(half, QMetaType::QString).toString(),
            QStringLiteral("2021-03-04 05:06:07.5"));
  // Day 0 of the platform's date-time is 1899-12-30, which makes 1900-01-01 day 2; noon adds half
  // a day, hence 2.5.
  EXPECT_DOUBLE_EQ(
      VarAsType(VarSqlDateTimeCreate(DT(1900, 1, 1, 12)), QMetaType::Double).toDouble(), 2.5);
  // Six in the morning is 2.25, which gives 2 whether the cast rounds or truncates.
  EXPECT_EQ(VarAsType(VarSqlDateTimeCreate(DT(1900, 1, 1, 6)), QMetaType::Int).toInt(), 2);
  const QVariant fromNumber = VarAsType(QVariant(2.25), VarSqlDateTime());
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(fromNumber), DT(1900, 1, 1, 6)));
  try {
    VarAsType(QStringLiteral("not a date"), VarSqlDateTime());
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'not a date' is not a valid date and time"));
  }
  try {
    // A time-only value has year, month and day 0, which is no calendar date, so the cast to a
    // number raises instead of returning 10/24.
    VarAsType(VarSqlDateTimeCreate(DT(0, 0, 0, 10)), QMetaType::Double);
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
  }
}

TEST_F(SqlDateTimeVariant, UnpacksOtherVariants) {
  // Null and an invalid QVariant both unpack to the all-zero value without raising.
  EXPECT_TRUE(IsZeroSqlDateTime(VarToSqlDateTime(Null())));
  EXPECT_TRUE(IsZeroSqlDateTime(VarToSqlDateTime(QVariant())));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(QVariant(2)), DT(1900, 1, 1)));
  // True counts as 1, not -1, and so lands one day after day 0.
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(QVariant(true)), DT(1899, 12, 31)));
  EXPECT_TRUE(
      SameSqlDateTime(VarToSqlDateTime(QStringLiteral("0000-00-00 00:00:00")), EmptySqlDateTime));
  try {
    // A float is refused with a variant error, although the integer and the bool above are
    // accepted as day numbers.
    VarToSqlDateTime(QVariant(1.5f));
    FAIL();
  } catch (const EVariantError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid variant type conversion"));
  }
  EXPECT_THROW(VarToSqlDateTime(QVariant(QPoint(1, 2))), EVariantError);
}

// The first differing field decides, from the year down to the fraction, so 2021-01-01 is above
// 2020-12-31 23:59:59 although its later fields are smaller. A negative hour sorts below a
// positive one, and the all-zero value below the year 1.
TEST_F(SqlDateTimeVariant, ComparesFieldByFieldWithNullBelow) {
  struct Case {
    TSqlDateTime a, b;
    TVarCompareResult r;
  } cases[] = {
      {DT(2021, 1, 1), DT(2020, 12, 31, 23, 59, 59), crGreaterThan},
      {DT(2021, 1, 1, 0, 0, 0, 1), DT(2021, 1, 1, 0, 0, 0, 2), crLessThan},
      {DT(2021, 1, 1, 0, 0, 0, 2), DT(2021, 1, 1, 0, 0, 0, 2), crEqual},
      {DT(0, 0, 0, -5), DT(0, 0, 0, 1), crLessThan},
      {EmptySqlDateTime, DT(1, 1, 1), crLessThan},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(VarCompare(VarSqlDateTimeCreate(c.a), VarSqlDateTimeCreate(c.b)), c.r)
        << Show(c.a) << " vs " << Show(c.b);
  }
  const QVariant v = VarSqlDateTimeCreate(DT(2021, 1, 1));
  EXPECT_EQ(VarCompare(Null(), v), crLessThan);
  EXPECT_EQ(VarCompare(v, Null()), crGreaterThan);
  EXPECT_EQ(VarCompare(Null(), Null()), crEqual);
  // The other side is cast to the type first.
  EXPECT_EQ(VarCompare(v, QStringLiteral("2020-06-01")), crGreaterThan);
  // The cast also works when the text is the left operand.
  EXPECT_EQ(VarCompare(QStringLiteral("2021-01-01"), v), crEqual);
  // Qt's own comparison uses the same order.
  EXPECT_TRUE(v == VarSqlDateTimeCreate(DT(2021, 1, 1)));
  EXPECT_FALSE(v == VarSqlDateTimeCreate(DT(2021, 1, 2)));
}

// Carries run from the fraction up to the year and follow the calendar. For example, 2020-01-31
// 23:00 plus 2 hours is hour 25, thus 01:00 of the next day, February 1; 2020-03-01 00:30 minus 1
// hour borrows a day and lands on February 29, as 2020 is a leap year. Month 11 plus 3 is 14, thus
// month 2 of 2021.
TEST_F(SqlDateTimeVariant, AddsAndSubtractsWithCarryAndBorrow) {
  struct Case {
    TSqlDateTime a, b;
    TVarOp op;
    TSqlDateTime r;
  } cases[] = {
      {DT(2020, 1, 31, 23), DT(0, 0, 0, 2), opAdd, DT(2020, 2, 1, 1)},
      {DT(2020, 3, 1, 0, 30), DT(0, 0, 0, 1), opSubtract, DT(2020, 2, 29, 23, 30)},
      {DT(2020, 11, 5), DT(0, 3, 0), opAdd, DT(2021, 2, 5)},
      {DT(2020, 12, 31, 23, 59, 59, 999999999), DT(0, 0, 0, 0, 0, 0, 1), opAdd, DT(2021, 1, 1)},
      {DT(2021, 1, 1), DT(0, 0, 0, 0, 0, 0, 1), opSubtract,
       DT(2020, 12, 31, 23, 59, 59, 999999999)},
      {DT(2021, 1, 31), DT(0, 0, 1), opAdd, DT(2021, 2, 1)},
      {DT(2021, 3, 1), DT(0, 0, 1), opSubtract, DT(2021, 2, 28)},
      {DT(2021, 1, 15), DT(0, 1, 0), opSubtract, DT(2020, 12, 15)},
      // Two times: exact, hours beyond a day kept, the sign on the first field.
      {DT(0, 0, 0, 23), DT(0, 0, 0, 2), opAdd, DT(0, 0, 0, 25)},
      {DT(0, 0, 0, 0, 0, 5), DT(0, 0, 0, 0, 0, 10), opSubtract, DT(0, 0, 0, 0, 0, -5)},
  };
  for (const Case &c : cases) {
    const QVariant r = VarBinaryOp(VarSqlDateTimeCreate(c.a), VarSqlDateTimeCreate(c.b), c.op);
    ASSERT_TRUE(VarIsSqlDateTime(r));
    EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(r), c.r))
        << Show(c.a) << (c.op == opAdd ? " + " : " - ") << Show(c.b) << " gave "
        << Show(VarToSqlDateTime(r));
  }
  // The other operand is cast to the type first.
  const QVariant r = VarBinaryOp(VarSqlDateTimeCreate(DT(2021, 1, 1)),
                                 QStringLiteral("0000-00-00 01:00:00"), opAdd);
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(r), DT(2021, 1, 1, 1)));
  // Null as an operand makes the result Null; it is not read as a zero duration.
  EXPECT_TRUE(VarIsNull(VarBinaryOp(VarSqlDateTimeCreate(DT(2021, 1, 1)), Null(), opAdd)));
  try {
    VarBinaryOp(VarSqlDateTimeCreate(DT(2021, 1, 1)), VarSqlDateTimeCreate(DT(2021, 1, 1)),
                opMultiply);
    FAIL();
  } catch (const EVariantError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid variant operation"));
  }
}

TEST_F(SqlDateTimeVariant, StreamsFourteenBytes) {
  // Month 255 and a negative year are no calendar date, so this also shows that neither creating
  // nor streaming the value checks the calendar.
  const TSqlDateTime value = DT(-2, 255, 31, -838, 59, 59, 999999999);
  TMemoryStream stream;
  SqlDateTimeVariantType().StreamOut(VarSqlDateTimeCreate(value), stream);
  EXPECT_EQ(stream.Size(), 14);
  // Writing leaves the position at the end, and StreamIn reads from the current position.
  stream.SetPosition(0);
  QVariant back;
  SqlDateTimeVariantType().StreamIn(back, stream);
  ASSERT_TRUE(VarIsSqlDateTime(back));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(back), value));

  TMemoryStream bad;
  // The remaining elements are zero. All 14 bytes are present, so the error comes from the content
  // and not from a short stream.
  const unsigned char wrong[14] = {10, 13};
  bad.WriteBuffer(wrong, 14);
  bad.SetPosition(0);
  try {
    SqlDateTimeVariantType().StreamIn(back, bad);
    FAIL();
  } catch (const EReadError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
  }

  // The same bytes through QDataStream, as QVariant streams them.
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The data type itself is written here, not a QVariant around it, so no type header is added
    // and the size stays 14.
    out << TSqlDateTimeData(value);
  }
  ASSERT_EQ(bytes.size(), 14);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 12);
  QDataStream in(bytes);
  TSqlDateTimeData read;
  in >> read;
  EXPECT_EQ(in.status(), QDataStream::Ok);
  EXPECT_TRUE(SameSqlDateTime(read.Value(), value));
  bytes[1] = 13;
  // A second reader is needed: the first one already stands at its end and holds its own copy of
  // the unchanged bytes.
  QDataStream in2(bytes);
  in2 >> read;
  // QDataStream reports the bad byte through its status, where StreamIn raises EReadError.
  EXPECT_EQ(in2.status(), QDataStream::ReadCorruptData);
}
