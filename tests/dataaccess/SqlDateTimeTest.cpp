/*
 * Checks the SQL date/time value type end to end: its byte layout, the encoding and checking of
 * fields, conversion to and from the platform's date-time, and formatting to text and scanning
 * back. Values are built from plain fields, passed through the functions under test and compared
 * field by field, as text, or by the message of the error raised. The tests up to the last two
 * pass their own format settings, so their expected texts do not depend on the machine's locale.
 * The last two work on the process-wide FormatSettings, and the one that changes them must put
 * them back before it ends. Time values recur in which the sign sits on the first nonzero field,
 * since an hour of zero cannot carry a minus.
 */
#include "dataaccess/sqltime/SqlDateTime.h"

#include "platform/rtl/SysUtils.h"
#include "tests/dataaccess/SqlDateTimeTestValues.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>

namespace {

using namespace tessaly::test::sqltime;

// ISO-like settings: "yyyy-mm-dd" with "-" and a 24-hour clock.
TFormatSettings Iso() {
  // Starting from a named locale keeps month names, day names and AM/PM texts English whatever
  // locale the tests run under; the lines below then pin the formats.
  TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")));
  fs.DateSeparator = QLatin1Char('-');
  // The "/" is a placeholder that is written as DateSeparator, so this format gives "2021-03-04"
  // here and "2021.03.04" once the separator is a dot.
  fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  fs.LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
  fs.ShortTimeFormat = QStringLiteral("hh:nn");
  fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
  return fs;
}

// A German-like locale: day-month-year with "." and a decimal comma.
TFormatSettings Comma() {
  // Built on Iso(), so the time formats and the English names carry over and only the fields set
  // below differ.
  TFormatSettings fs = Iso();
  fs.DateSeparator = QLatin1Char('.');
  fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  fs.DecimalSeparator = QLatin1Char(',');
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  return fs;
}

// Day-month-year parted by blanks, as the C locale writes its short date.
TFormatSettings Blank() {
  TFormatSettings fs = Comma();
  fs.DateSeparator = QLatin1Char(' ');
  // The blanks stand in the format itself instead of the "/" placeholder, so the text of a date
  // holds the same character that also parts it from the time.
  fs.ShortDateFormat = QStringLiteral("dd mm yyyy");
  fs.DecimalSeparator = QLatin1Char('.');
  return fs;
}

} // namespace

TEST(SqlDateTime, RecordHasTheFixedLittleEndianLayout) {
  unsigned char b[12];
  // The year 2021 is 0x07E5 and is stored low byte first as E5 07. The hour is a signed two-byte
  // field: -838 is 0xFCBA, giving BA FC. The fraction counts nanoseconds in four bytes, 123456789
  // being 0x075BCD15.
  SqlDateTimeToBytes(DT(2021, 3, 4, -838, 59, 7, 123456789), b);
  const unsigned char expected[12] = {0xE5, 0x07, 3, 4, 0xBA, 0xFC, 59, 7, 0x15, 0xCD, 0x5B, 0x07};
  EXPECT_EQ(0, memcmp(b, expected, 12));
  EXPECT_TRUE(SameSqlDateTime(SqlDateTimeFromBytes(b), DT(2021, 3, 4, -838, 59, 7, 123456789)));
  EXPECT_TRUE(IsZeroSqlDateTime(EmptySqlDateTime));
  EXPECT_FALSE(SameSqlDateTime(DT(2021, 3, 4), DT(2021, 3, 5)));
}

TEST(SqlDateTime, EncodesDatesAndKeepsInvalidOnes) {
  // An all-zero date counts as valid, but a zero month beside a real year does not. Years run up
  // to 9999, and February 29 passes for 2020 and fails for 2021.
  struct Case {
    int y, m, d;
    bool ok;
  } cases[] = {{2020, 2, 29, true},  {2021, 2, 29, false}, {0, 0, 0, true},
               {2021, 0, 10, false}, {2021, 4, 31, false}, {9999, 12, 31, true},
               {10000, 1, 1, false}, {1, 1, 1, true}};
  for (const Case &c : cases) {
    TSqlDateTime v;
    EXPECT_EQ(EncodeSqlDate(c.y, c.m, c.d, v), c.ok) << c.y << "-" << c.m << "-" << c.d;
    // The fields are compared for refused dates too, so a false result must not leave the output
    // untouched or cleared: 2021-02-29 returns false and still yields 2021, 2 and 29.
    EXPECT_EQ(v.Year, c.y);
    EXPECT_EQ(v.Month, c.m); // stored even when invalid
    EXPECT_EQ(v.Day, c.d);
  }
}

TEST(SqlDateTime, EncodesTimesWithSign) {
  TSqlDateTime v;
  // A refused time leaves a zero value, unlike a refused date, which keeps its fields. The first
  // argument is the sign: 0 for positive, and 255 gives a negative time below.
  EXPECT_FALSE(EncodeSqlTime(0, 10, 60, 0, 0, v));
  EXPECT_TRUE(IsZeroSqlDateTime(v));
  // The fraction must stay under one whole second, so 1000000000 nanoseconds is the first value
  // refused.
  EXPECT_FALSE(EncodeSqlTime(0, 10, 0, 0, 1000000000u, v));
  ASSERT_TRUE(EncodeSqlTime(0, 838, 59, 59, 0, v));
  EXPECT_EQ(v.Hour, 838);
  // Only the first nonzero field takes the minus: -01:00:05 is stored as hour -1 with second +5.
  // When hour, minute and second are all zero the fraction takes it, as with -500 below.
  ASSERT_TRUE(EncodeSqlTime(255, 1, 0, 5, 0, v));
  EXPECT_TRUE(SameSqlDateTime(v, T(-1, 0, 5)));
  ASSERT_TRUE(EncodeSqlTime(255, 0, 0, 0, 500, v));
  EXPECT_EQ(v.Fractions, -500);
  EXPECT_EQ(SqlTimeSign(v), -1);
  EXPECT_EQ(SqlTimeSign(T(0, 0, 1)), 1);
  EXPECT_EQ(SqlTimeSign(EmptySqlDateTime), 0);

  // The checked form has no sign argument and takes the minus from the fields themselves. It is
  // accepted on the leading nonzero field alone, so (0, -5, 10) is -00:05:10, while a negative
  // minute after an hour of 1 or -1 raises an error.
  EncodeSqlTimeChecked(-1, 30, 0, 0, v);
  EXPECT_TRUE(SameSqlDateTime(v, T(-1, 30))) << Show(v);
  EncodeSqlTimeChecked(0, -5, 10, 0, v);
  EXPECT_TRUE(SameSqlDateTime(v, T(0, -5, 10))) << Show(v);
  const QString bad = QStringLiteral("Invalid argument to time encode");
  EXPECT_EQ(MessageOf([&] { EncodeSqlTimeChecked(1, -5, 0, 0, v); }), bad);
  EXPECT_EQ(MessageOf([&] { EncodeSqlTimeChecked(-1, -5, 0, 0, v); }), bad);
  EXPECT_EQ(MessageOf([&] { EncodeSqlTimeChecked(0, 60, 0, 0, v); }), bad);

  // Negation applies to pure times; a value that also holds a date raises an error.
  TSqlDateTime dated = DT(2021, 1, 1, 1);
  EXPECT_EQ(MessageOf([&] { NegateSqlTime(dated); }),
            QStringLiteral("Invalid SQL date/time values"));
}

TEST(SqlDateTime, ChecksValidityAndSplitsParts) {
  // Validity here is narrower than what can be encoded: 24 hours fails although EncodeSqlTime
  // takes 838. A negative time such as -5 hours passes.
  EXPECT_TRUE(IsValidSqlDateTime(T(-5)));
  EXPECT_FALSE(IsValidSqlDateTime(T(24)));
  EXPECT_FALSE(IsValidSqlDateTime(DT(2021, 2, 29)));
  EXPECT_TRUE(IsValidSqlDateTime(DT(2020, 2, 29, 23, 59, 59, 999999999)));
  EXPECT_TRUE(IsValidSqlDateTime(EmptySqlDateTime));
  const TSqlDateTime v = DT(2021, 3, 4, 5, 6, 7, 8);
  // Each part comes back with the other part's fields zeroed, so it equals a value built from that
  // part alone.
  EXPECT_TRUE(SameSqlDateTime(SqlDateTimeDatePart(v), DT(2021, 3, 4)));
  EXPECT_TRUE(SameSqlDateTime(SqlDateTimeTimePart(v), T(5, 6, 7, 8)));
  // Days count from Sunday as 1, which makes Thursday 5.
  EXPECT_EQ(SqlDateTimeDayOfWeek(v), 5); // a Thursday
}

TEST(SqlDateTime, ConvertsWithThePlatformDateTime) {
  // The all-zero value maps to 0.0 although it has no real date; a nonzero time without a date
  // raises an error further down.
  EXPECT_DOUBLE_EQ(SqlDateTimeToDateTime(EmptySqlDateTime), 0.0);
  // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and noon adds one half.
  EXPECT_DOUBLE_EQ(SqlDateTimeToDateTime(DT(1900, 1, 1, 12)), 2.5);
  // Before 1899-12-30 the time still counts forward.
  EXPECT_DOUBLE_EQ(SqlDateTimeToDateTime(DT(1899, 12, 29, 6)), -1.25);
  EXPECT_EQ(MessageOf([] { SqlDateTimeToDateTime(T(10)); }),
            QStringLiteral("Invalid argument to date encode"));
  EXPECT_EQ(MessageOf([] { SqlDateTimeToDateTime(DT(2021, 1, 1, 24)); }),
            QStringLiteral("Invalid argument to time encode"));
  // The platform value carries milliseconds and the record nanoseconds, so 89 becomes 89000000.
  const TSqlDateTime back = DateTimeToSqlDateTime(EncodeDateTime(2021, 3, 4, 5, 6, 7, 89));
  EXPECT_TRUE(SameSqlDateTime(back, DT(2021, 3, 4, 5, 6, 7, 89000000))) << Show(back);
  EXPECT_TRUE(SameSqlDateTime(DateTimeToSqlDateTime(2), DT(1900, 1, 1)));
}

TEST(SqlDateTime, FormatsElements) {
  TFormatSettings fs = Iso();
  // Rules the rows fix: "mm" after an hour means minutes, elsewhere the month; surplus fraction
  // digits are cut, not rounded, and more than nine "z" still give nine digits; hours are never
  // shortened to the field's width, so 838 fits "hh". "c" leaves out a midnight time, while an
  // empty format writes both date and time. "am/pm" and "A/P" keep the case of the format, and
  // "ampm" takes the texts from the settings.
  struct Case {
    TSqlDateTime value;
    const char *format;
    const char *text;
  } cases[] = {
      {T(-1, 30), "hh:nn:ss", "-01:30:00"},
      {T(-1, 30), "hhh:nn", "-01:30"},
      {T(838), "hh", "838"},
      {T(0, 0, 0, 123456789), "zzz", "123"},
      {T(0, 0, 0, 123456789), "z", "1"},
      {T(0, 0, 0, 123456789), "zzzzzzzzzz", "123456789"},
      {T(0, 0, 0, 5000), "zzzzzz", "000005"},
      {T(0, -5, 10), "hh:nn:ss", "-00:05:10"},
      {T(0, 0, 0, -500000000), "hh:nn:ss.z", "-00:00:00.5"},
      {DT(2021, 3, 4, 17, 6, 7), "yyyy-mm-dd hh:mm:ss", "2021-03-04 17:06:07"},
      {DT(2021, 3, 4, 17, 6, 7), "yy/m/d h:n:s", "21-3-4 17:6:7"},
      {DT(2021, 3, 4, 17, 6, 7), "h:nn am/pm", "5:06 pm"},
      {DT(2021, 3, 4, 0, 6, 7), "h:nn A/P", "12:06 A"},
      {DT(2021, 3, 4, 12, 6, 7), "hh ampm", "12 PM"},
      {DT(2021, 3, 4), "ddd dddd mmm mmmm aaa aaaa", "Thu Thursday Mar March Thu Thursday"},
      {DT(2021, 3, 4, 5, 6, 7), "c", "2021-03-04 05:06:07"},
      {DT(2021, 3, 4), "c", "2021-03-04"},
      {DT(2021, 3, 4), "ddddd", "2021-03-04"},
      {DT(2021, 3, 4), "dddddd", "Thursday, 4 March 2021"},
      {DT(2021, 3, 4, 5, 6), "t|tt", "05:06|05:06:00"},
      {DT(2021, 3, 4, 5, 6), "'hh'\"nn\" 'open", "hhnn open"},
      {DT(2021, 3, 4, 5, 6), "Dd", "44"},
      {EmptySqlDateTime, "yyyy-mm-dd hh:nn:ss", "0000-00-00 00:00:00"},
      {EmptySqlDateTime, "mmm ddd", " "},
      {DT(5, 1, 1), "yyyy yy", "0005 05"},
      {T(100, 0, 0), "", "0000-00-00 100:00:00"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SqlDateTimeToString(c.value, QString::fromUtf8(c.format), fs),
              QString::fromUtf8(c.text))
        << c.format << " " << Show(c.value);
  // A nested expansion inside a nested expansion writes nothing.
  fs.ShortDateFormat = QStringLiteral("yyyy[ddddd]");
  // "c" expands to the short date format, whose "ddddd" names that same format again, so without
  // the limit the expansion would not end. The brackets stay, with nothing between them.
  EXPECT_EQ(SqlDateTimeToString(DT(2021, 3, 4), QStringLiteral("c"), fs), QStringLiteral("2021[]"));
  // Day names need a real date.
  EXPECT_EQ(MessageOf([&] { SqlDateTimeToString(T(5), QStringLiteral("dddd"), fs); }),
            QStringLiteral("Invalid argument to date encode"));
}

TEST(SqlDateTime, BuildsTimeFormatsForFractionDigits) {
  TFormatSettings fs = Iso();
  fs.LongTimeFormat = QStringLiteral("hh:mm:ss");
  fs.TimeAMString.clear();
  // The fraction goes directly after the seconds, one "z" for each digit asked for; zero digits
  // add no dot, and 12 is held to the nine that nanoseconds can fill.
  EXPECT_EQ(SqlTimeFormat(3, fs), QStringLiteral("hh:mm:ss.zzz"));
  EXPECT_EQ(SqlTimeFormat(0, fs), QStringLiteral("hh:mm:ss"));
  EXPECT_EQ(SqlTimeFormat(12, fs), QStringLiteral("hh:mm:ss.zzzzzzzzz"));
  fs.LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
  fs.TimeAMString = QStringLiteral("AM");
  // With a marker at the end, the digits must still follow "ss" and not be appended to the whole
  // format, or the text would read "5:06:07 PM.250".
  EXPECT_EQ(SqlTimeFormat(3, fs), QStringLiteral("h:mm:ss.zzz AMPM"));
  EXPECT_EQ(SqlTimeToStr(T(17, 6, 7, 250000000), 3, fs), QStringLiteral("5:06:07.250 PM"));
}

TEST(SqlDateTime, WritesDateAndTimeTexts) {
  const TFormatSettings fs = Iso();
  EXPECT_EQ(SqlDateToStr(DT(2021, 3, 4, 5), fs), QStringLiteral("2021-03-04"));
  // The time is written even at midnight, unlike with the "c" format, which drops it.
  EXPECT_EQ(SqlDateTimeToStr(DT(2021, 3, 4), 0, fs), QStringLiteral("2021-03-04 00:00:00"));
  EXPECT_EQ(SqlDateTimeToStr(DT(2021, 3, 4, 5, 6, 7, 123456789), 6, fs),
            QStringLiteral("2021-03-04 05:06:07.123456"));
  EXPECT_EQ(SqlTimeToStr(T(-838, 59, 59), 0, fs), QStringLiteral("-838:59:59"));
  // The minus comes from the second, the first nonzero field, and must appear before the hours.
  // Five nanoseconds cut to one digit leave ".0".
  EXPECT_EQ(SqlTimeToStr(T(0, 0, -1, 5), 1, fs), QStringLiteral("-00:00:01.0"));
}

// A date's, time's or date-time's text is written by a compiled format kept
// between values (a date-time's keeping its day's text for the next value
// of that day), or from the template of its digits where the format is one
// of padded numbers; it must equal what the general writer gives with
// the same format, also after the settings change in place between two
// values.
TEST(SqlDateTime, DateTimeTextsEqualTheGeneralWritersOverSettingsAndValues) {
  // Names, a 12-hour clock and unpadded numbers give texts whose length changes with the value, in
  // contrast to the padded numbers of Iso() and Comma().
  TFormatSettings twelve = Iso();
  twelve.ShortDateFormat = QStringLiteral("ddd d mmm yy");
  twelve.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
  twelve.TimeAMString = QStringLiteral("AM");
  twelve.TimePMString = QStringLiteral("PM");
  TFormatSettings names = Comma();
  names.ShortDateFormat = QStringLiteral("dddd, dd. mmmm yyyy");
  TFormatSettings quoted = Iso();
  // Quoted letters that look like fields must stay literal, so only the day is filled in from the
  // value.
  quoted.ShortDateFormat = QStringLiteral("\'yyyy\' \"mm\"/dd");
  TFormatSettings separator = Iso();
  separator.DateSeparator = QLatin1Char('.');
  // This separator is also a format letter, so taking it for an hour field in one writer and not
  // the other would show up as a difference.
  separator.TimeSeparator = QLatin1Char('h');
  TFormatSettings unpadded = Comma();
  unpadded.ShortDateFormat = QStringLiteral("d/m/yyyy");
  unpadded.LongTimeFormat = QStringLiteral("h:n:s");
  TFormatSettings shortYear = Iso();
  shortYear.ShortDateFormat = QStringLiteral("yy/mm/dd");
  // The order matters: two neighbours share the day 2021-03-04, the next has another day and the
  // one after another year, so kept day text is both reused and replaced. Zero months, dateless
  // times and negative times follow, which may raise errors under formats with names.
  const TSqlDateTime values[] = {EmptySqlDateTime,
                                 DT(2021, 3, 4),
                                 DT(2021, 3, 4, 17, 6, 7, 123456789),
                                 DT(2021, 3, 5, 17, 6, 7),
                                 DT(2022, 3, 5, 8, 0, 0),
                                 DT(1, 1, 1, 0, 0, 0, 1),
                                 DT(999, 10, 2, 3, 4, 5, 60),
                                 DT(9999, 12, 31, 23, 59, 59, 999999999),
                                 DT(2024, 2, 29, 12, 0, 0),
                                 DT(2021, 0, 0, 1, 2, 3),
                                 T(-838, 59, 59),
                                 T(25, 0, 0, 5),
                                 T(0, 0, -1, 5)};
  enum { date, time, dateTime };
  for (int kind : {date, time, dateTime})
    for (const TFormatSettings &fs :
         {Iso(), Comma(), twelve, names, quoted, separator, unpadded, shortYear})
      for (int digits : {0, 1, 3, 6, 9})
        for (const TSqlDateTime &v : values) {
          // Builds the format that the direct writers should amount to: date and time formats
          // joined by one blank, with the fraction digits already worked into the time.
          const QString format =
              kind == date   ? fs.ShortDateFormat
              : kind == time ? SqlTimeFormat(digits, fs)
                             : fs.ShortDateFormat + QLatin1Char(' ') + SqlTimeFormat(digits, fs);
          QString general, kept;
          // An error is turned into text so that it is compared like a result: both ways must fail
          // on the same values and with the same message.
          try {
            general = SqlDateTimeToString(v, format, fs);
          } catch (const EConvertError &e) {
            general = QStringLiteral("error: ") + e.Message();
          }
          try {
            kept = kind == date   ? SqlDateToStr(v, fs)
                   : kind == time ? SqlTimeToStr(v, digits, fs)
                                  : SqlDateTimeToStr(v, digits, fs);
          } catch (const EConvertError &e) {
            kept = QStringLiteral("error: ") + e.Message();
          }
          EXPECT_EQ(kept, general) << format.toStdString() << " " << Show(v);
        }
  // A separator changed in place shows in the next value.
  TFormatSettings changing = Iso();
  EXPECT_EQ(SqlDateTimeToStr(DT(2021, 3, 4, 5, 6, 7), 0, changing),
            QStringLiteral("2021-03-04 05:06:07"));
  // The settings object stays at the same address, so a format kept by address alone would still
  // write "-" in the next text.
  changing.DateSeparator = QLatin1Char('.');
  EXPECT_EQ(SqlDateTimeToStr(DT(2021, 3, 4, 5, 6, 7), 0, changing),
            QStringLiteral("2021.03.04 05:06:07"));
  EXPECT_EQ(SqlDateToStr(DT(2021, 3, 4), changing), QStringLiteral("2021.03.04"));
  changing.DateSeparator = QLatin1Char('/');
  EXPECT_EQ(SqlDateToStr(DT(2021, 3, 4), changing), QStringLiteral("2021/03/04"));
}

TEST(SqlDateTime, ScansTextsToValues) {
  const TFormatSettings iso = Iso();
  enum Kind { Time, Date, DateTime, AsIs };
  // The readers differ in strictness. The date reader and the as-is reader take 2021-02-30 or a
  // zero month as written, while the date-time reader refuses 2020-00-10 yet accepts all zeros. A
  // lone number after a date is not read as a time, so "2020-01-01 5" gives midnight. A tenth
  // fraction digit is dropped. 40000 hours is refused, and would not fit the signed two-byte hour
  // either.
  struct Case {
    Kind kind;
    const char *text;
    bool ok;
    TSqlDateTime value;
  } cases[] = {
      {Date, "0000-00-00", true, EmptySqlDateTime},
      {Date, "2020-00-10", true, DT(2020, 0, 10)},
      {Date, "2021-02-30", true, DT(2021, 2, 30)},
      {Date, "2021-03-04", true, DT(2021, 3, 4)},
      {Date, "03-04", true, DT(2021, 3, 4)}, // not compared: current year
      {Date, "2021", false, {}},
      {Date, "2021-03-04 x", false, {}},
      {Date, "99999-01-01", false, {}},
      {DateTime, "2020-00-10", false, {}},
      {DateTime, "0000-00-00 00:00:00", true, EmptySqlDateTime},
      {DateTime, "10:20:30", true, T(10, 20, 30)},
      {DateTime, "2020-01-01 5", true, DT(2020, 1, 1)},
      {DateTime, "2021-03-04 05:06:07.5", true, DT(2021, 3, 4, 5, 6, 7, 500000000)},
      {DateTime, "2021-03-04 PM 5:06", true, DT(2021, 3, 4, 17, 6)},
      {DateTime, "2021-03-04 5:06 pm", true, DT(2021, 3, 4, 17, 6)},
      {DateTime, "on 2021-03-04 10:00", true, DT(2021, 3, 4, 10)},
      {DateTime, "2021-03-04 10:61", false, {}},
      {DateTime, "", false, {}},
      {DateTime, "garbage", false, {}},
      {Time, "-10:00", true, T(-10)},
      {Time, "13:00 PM", false, {}},
      {Time, "12:30 AM", true, T(0, 30)},
      {Time, "12:30 PM", true, T(12, 30)},
      {Time, "AM 1:00", true, T(1)},
      {Time, "838:59:59.999999", true, T(838, 59, 59, 999999000)},
      {Time, "-838:59:59", true, T(-838, 59, 59)},
      {Time, "-00:00:01.25", true, T(0, 0, -1, 250000000)},
      {Time, "-00:00:00.000001", true, T(0, 0, 0, -1000)},
      {Time, "10:20:30.1234567891", true, T(10, 20, 30, 123456789)},
      {Time, "10:60", false, {}},
      {Time, "10:20:", false, {}},
      {Time, "40000:00", false, {}},
      {Time, "x", false, {}},
      {AsIs, "2021-00-00", true, DT(2021, 0, 0)},
      {AsIs, "2021-02-30 10:20:30", true, DT(2021, 2, 30, 10, 20, 30)},
      {AsIs, "0000-00-00 00:00:00.000000", true, EmptySqlDateTime},
      {AsIs, "-12:00:01", true, T(-12, 0, 1)},
      {AsIs, "2021-02-30 99:99", false, {}},
  };
  for (const Case &c : cases) {
    TSqlDateTime v;
    const QString text = QString::fromUtf8(c.text);
    bool ok = false;
    switch (c.kind) {
    case Time:
      ok = TryStrToSqlTime(text, v, iso);
      break;
    case Date:
      ok = TryStrToSqlDate(text, v, iso);
      break;
    case DateTime:
      ok = TryStrToSqlDateTime(text, v, iso);
      break;
    case AsIs:
      ok = TryStrToSqlDateTimeAsIs(text, v, iso);
      break;
    }
    EXPECT_EQ(ok, c.ok) << c.text;
    // Values are compared only when success was both expected and reported. Wrapping the text in
    // QByteArray compares its characters; two plain char pointers would compare addresses.
    if (ok && c.ok && QByteArray(c.text) != "03-04") {
      EXPECT_TRUE(SameSqlDateTime(v, c.value)) << c.text << " gave " << Show(v);
    }
  }
}

TEST(SqlDateTime, OwnTextReadsBackUnderACommaLocale) {
  const TFormatSettings de = Comma();
  const TSqlDateTime v = DT(2021, 3, 4, 5, 6, 7, 120000000);
  // The fraction is written after a dot even though these settings use a decimal comma, and the
  // dot is the date separator as well. The reader has to tell the two uses apart by position.
  const QString text = SqlDateTimeToStr(v, 2, de);
  EXPECT_EQ(text, QStringLiteral("04.03.2021 05:06:07.12"));
  EXPECT_TRUE(SameSqlDateTime(StrToSqlDateTime(text, de), v));
  // The locale's own separator is read as well.
  EXPECT_TRUE(SameSqlDateTime(StrToSqlDateTime(QStringLiteral("04.03.2021 05:06:07,12"), de), v));
  // The sign and hours beyond one day survive, so -100 hours is neither wrapped into a day nor
  // refused.
  EXPECT_TRUE(
      SameSqlDateTime(StrToSqlTime(QStringLiteral("-100:00:00.5"), de), T(-100, 0, 0, 500000000)));
}

TEST(SqlDateTime, ReadsADateWhoseSeparatorIsABlank) {
  const TFormatSettings fs = Blank();
  TSqlDateTime v;
  // The first two blanks part the date's fields and the third starts the time, so the reader
  // cannot simply split the text at the first blank.
  ASSERT_TRUE(TryStrToSqlDateTimeAsIs(QStringLiteral("15 06 2022 13:14:08"), v, fs));
  EXPECT_TRUE(SameSqlDateTime(v, DT(2022, 6, 15, 13, 14, 8))) << Show(v);
  ASSERT_TRUE(TryStrToSqlDate(QStringLiteral("15 06 2022"), v, fs));
  EXPECT_TRUE(SameSqlDateTime(v, DT(2022, 6, 15))) << Show(v);
  // A run of blanks counts as one separator.
  ASSERT_TRUE(TryStrToSqlDateTime(QStringLiteral("15  06 2022 01:02"), v, fs));
  EXPECT_TRUE(SameSqlDateTime(v, DT(2022, 6, 15, 1, 2))) << Show(v);
  // Without a blank between day and month, "1506" is a single number, which leaves too few fields
  // for this format.
  EXPECT_FALSE(TryStrToSqlDate(QStringLiteral("1506 2022"), v, fs));
}

TEST(SqlDateTime, RoundTripsThroughLocaleText) {
  const TFormatSettings settings[] = {
      Iso(),
      Comma(),
      Blank(),
      TFormatSettings(),
      TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US"))),
      TFormatSettings::FromLocale(QLocale(QStringLiteral("de_DE"))),
      TFormatSettings::FromLocale(QLocale(QStringLiteral("fr_FR")))};
  // Fractions are whole microseconds because the texts carry six digits; a remainder of
  // nanoseconds would be cut on writing and the comparison would fail.
  const TSqlDateTime values[] = {DT(2021, 3, 4, 5, 6, 7, 123456000), DT(1999, 12, 31, 23, 59, 59),
                                 DT(2024, 2, 29, 12), DT(2024, 7, 1, 0, 0, 0, 1000)};
  for (const TFormatSettings &fs : settings) {
    for (const TSqlDateTime &v : values) {
      // Two-digit years in a locale's short format lose the century on purpose.
      if (fs.ShortDateFormat.count(QLatin1Char('y'), Qt::CaseInsensitive) < 3)
        continue;
      const QString text = SqlDateTimeToStr(v, 6, fs);
      TSqlDateTime back;
      ASSERT_TRUE(TryStrToSqlDateTime(text, back, fs)) << text.toStdString();
      EXPECT_TRUE(SameSqlDateTime(back, v)) << text.toStdString() << " gave " << Show(back);
    }
  }
}

TEST(SqlDateTime, SkipsADayNameAfterTheDate) {
  TFormatSettings fs = Iso();
  // The format puts a day name between the date and the time, so the reader must step over it to
  // find "10:20". The short "Thu" is accepted although the format asks for the full name.
  fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd dddd");
  TSqlDateTime v;
  ASSERT_TRUE(TryStrToSqlDateTime(QStringLiteral("2021-03-04 Thursday 10:20"), v, fs));
  EXPECT_TRUE(SameSqlDateTime(v, DT(2021, 3, 4, 10, 20)));
  EXPECT_TRUE(TryStrToSqlDate(QStringLiteral("2021-03-04 Thu"), v, fs));
}

TEST(SqlDateTime, StrToFormsRaiseClearErrors) {
  const TFormatSettings iso = Iso();
  // The minute of 61 is what makes this fail, since hours past 24 are accepted for a time. Each
  // message quotes the text as given, and the as-is form shares its wording with the date-time
  // form.
  EXPECT_EQ(MessageOf([&] { StrToSqlTime(QStringLiteral("25:61"), iso); }),
            QStringLiteral("'25:61' is not a valid time"));
  EXPECT_EQ(MessageOf([&] { StrToSqlDate(QStringLiteral("soon"), iso); }),
            QStringLiteral("'soon' is not a valid date"));
  EXPECT_EQ(MessageOf([&] { StrToSqlDateTime(QStringLiteral("2020-00-10"), iso); }),
            QStringLiteral("'2020-00-10' is not a valid date and time"));
  EXPECT_EQ(MessageOf([&] { StrToSqlDateTimeAsIs(QStringLiteral("x"), iso); }),
            QStringLiteral("'x' is not a valid date and time"));
}

// Under a locale whose dates part their fields by more than one character
// (". " in Hungarian) the settings for SQL dates are a copy of the user's
// with the locale's separator; the copy follows every change of the
// user's settings, and a separator the user chose stands as it is. The
// locale is the process's own from its start: the test runs itself again
// under it.
TEST(SqlDateTime, SettingsUnderALocaleOfLongSeparatorsFollowEveryChange) {
  // This variable marks the second process. Without it the child would take the parent's branch
  // too and start further processes without end.
  const char *child = "TESSALY_TEST_LONG_SEPARATOR_LOCALE";
  if (!qEnvironmentVariableIsSet(child)) {
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LC_TIME, which overrides LANG, so setting all three leaves no inherited
    // value that could win.
    for (const char *name : {"LC_ALL", "LC_TIME", "LANG"})
      env.insert(QString::fromLatin1(name), QStringLiteral("hu_HU.UTF-8"));
    env.insert(QString::fromLatin1(child), QStringLiteral("1"));
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    // The filter must match this test's name exactly; renaming the test means changing the string
    // as well.
    again.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SqlDateTime."
                                "SettingsUnderALocaleOfLongSeparatorsFollowEveryChange")});
    ASSERT_TRUE(again.waitForFinished(120000));
    const QByteArray out = again.readAll();
    EXPECT_EQ(again.exitCode(), 0) << out.toStdString();
    // An exit code of 0 is not enough, because a filter that matches no test can also end that
    // way. The summary line proves that one test really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    return;
  }
  // Stops at once if the child did not get the Hungarian locale, for example where it is not
  // available; the steps below would mean nothing then.
  ASSERT_EQ(QLocale::system().dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy. MM. dd."));
  // A full copy, written back after the loop. The loop uses only EXPECT checks, so a failed one
  // does not return early and skip the restoring.
  const TFormatSettings saved = FormatSettings;
  const TSqlDateTime v = DT(2021, 3, 4, 5, 6, 7);
  struct Step {
    QString shortDate;
    QChar separator;
    bool copy;       // the SQL settings are a copy
    QString written; // SqlDateToStr of v
  };
  // Expected to be a copy while the separator is the locale's own, and the user's settings
  // themselves once "-" is chosen. The last step returns to the locale's separator to show that
  // the switch works in both directions. An empty text means the written date is not compared.
  const Step steps[] = {
      {saved.ShortDateFormat, saved.DateSeparator, true, QString()},
      {QStringLiteral("yyyy/mm/dd"), saved.DateSeparator, true, QStringLiteral("2021.03.04")},
      {QStringLiteral("dd/mm/yyyy"), saved.DateSeparator, true, QStringLiteral("04.03.2021")},
      {QStringLiteral("dd/mm/yyyy"), QLatin1Char('-'), false, QStringLiteral("04-03-2021")},
      {QStringLiteral("yyyy/m/d"), QLatin1Char('-'), false, QStringLiteral("2021-3-4")},
      {QStringLiteral("yyyy/m/d"), saved.DateSeparator, true, QStringLiteral("2021.3.4")},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.shortDate.toStdString() + " " + QString(step.separator).toStdString());
    {
      // The inner block ends the life of this handle before the settings are asked for below.
      const TFormatSettingsChange change = ChangeFormatSettings();
      change->ShortDateFormat = step.shortDate;
      change->DateSeparator = step.separator;
    }
    // Asked twice: the second answer is the first.
    for (int ask = 0; ask < 2; ++ask) {
      const TFormatSettings &fs = GetSqlDateTimeFormatSettings();
      // Compares addresses, not contents: an equal address means the global settings object itself
      // was handed out.
      EXPECT_EQ(&fs != &FormatSettings, step.copy);
      EXPECT_EQ(fs.ShortDateFormat, step.shortDate);
      EXPECT_EQ(fs.DateSeparator, step.separator);
      EXPECT_EQ(fs.LongTimeFormat, FormatSettings.LongTimeFormat);
      if (!step.written.isEmpty()) {
        EXPECT_EQ(SqlDateToStr(v), step.written);
      }
    }
  }
  *ChangeFormatSettings() = saved;
  EXPECT_EQ(GetSqlDateTimeFormatSettings().ShortDateFormat, saved.ShortDateFormat);
}

TEST(SqlDateTime, DefaultSettingsFollowTheUserLocale) {
  const TFormatSettings &fs = GetSqlDateTimeFormatSettings();
  EXPECT_EQ(fs.ShortDateFormat, FormatSettings.ShortDateFormat);
  const TSqlDateTime v = DT(2021, 3, 4, 5, 6, 7);
  // The call takes no settings and so uses the default ones. The expected text is built from their
  // separator because it depends on the locale the tests run under.
  EXPECT_EQ(FormatSqlDateTime(QStringLiteral("yyyy/mm/dd"), v),
            QStringLiteral("2021") + fs.DateSeparator + QStringLiteral("03") + fs.DateSeparator +
                QStringLiteral("04"));
}
