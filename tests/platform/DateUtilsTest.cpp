/*
 * Checks how dates and times are encoded, decoded, formatted and parsed as a TDateTime, a floating
 * count of days in which 0 is 1899-12-30 and the fraction is the time of day. Format and parse
 * tests take their TFormatSettings from the two helpers or straight from a locale, and pass them
 * into the call. Expected values are mostly fixed in tables, while the century window and current
 * day tests work from the clock.
 */
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// English names, month-day-year and a 12-hour clock.
TFormatSettings English() {
  // The locale supplies the names and separators. The four patterns are then fixed, so the
  // expected texts do not depend on the locale's own patterns.
  TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")));
  fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
  fs.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  fs.ShortTimeFormat = QStringLiteral("h:nn AMPM");
  fs.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
  return fs;
}

TFormatSettings IsoSettings() {
  TFormatSettings fs = English();
  fs.DateSeparator = QLatin1Char('-');
  // The slash in a pattern stands for DateSeparator, so with '-' set above this pattern reads
  // 2021-03-04.
  fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
  fs.ShortTimeFormat = QStringLiteral("hh:nn");
  return fs;
}

} // namespace

TEST(DateUtils, EncodesAndDecodesKnownDays) {
  struct Case {
    int y, m, d;
    double value;
    // Days of the week run from 1 for Sunday to 7 for Saturday. Day 0 was a Saturday, and the
    // count must also hold below zero, where a plain C++ remainder turns negative: day -1 is
    // Friday, 6.
    int dow;
  } cases[] = {
      {1899, 12, 30, 0, 7},   {1900, 1, 1, 2, 2},         {2000, 2, 29, 36585, 3},
      {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6}, {1899, 12, 29, -1, 6},
      {2024, 3, 1, 45352, 6},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(DayOfWeek(c.value), c.dow) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(DateUtils, RejectsImpossibleDatesAndTimes) {
  TDateTime v;
  EXPECT_FALSE(TryEncodeDate(2021, 2, 29, v));
  EXPECT_TRUE(TryEncodeDate(2020, 2, 29, v));
  // A century year is a leap year only when 400 divides it, so 1900 and 2100 fail where 2000
  // passes.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
  EXPECT_FALSE(TryEncodeDate(2020, 13, 1, v));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, v));
  // Milliseconds end at 999; 1000 is refused and not carried into the next second.
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, v));
  try {
    EncodeDate(2021, 4, 31);
    // Reached only if the call above did not throw.
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
  }
  try {
    EncodeTime(25, 0, 0, 0);
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
  }
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  // A month outside the calendar gives 0 days instead of an error.
  EXPECT_EQ(DaysInAMonth(2023, 0), 0);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
}

TEST(DateUtils, NegativeValuesCountTheTimeForward) {
  // -1.25 is the day before 1899-12-30 at six in the morning.
  const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  // Below zero the fraction is subtracted from the day: day -1 less 6/24 is -1.25. Within such a
  // day a later time is therefore a smaller number.
  EXPECT_DOUBLE_EQ(v, -1.25);
  int y, m, d, h, n, s, ms;
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ(y, 1899);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(h, 6);
  // Between -1 and 0 the day is 1899-12-30 and the fraction its time.
  DecodeDateTime(-0.5, y, m, d, h, n, s, ms);
  EXPECT_EQ(d, 30);
  EXPECT_EQ(h, 12);
  // The day is cut toward zero; rounding down would give -2. The time is the size of the fraction,
  // without its sign.
  EXPECT_DOUBLE_EQ(DateOf(-1.25), -1.0);
  EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateUtils, RoundsToTheMillisecond) {
  int h, n, s, ms;
  // A fraction of a day is seldom exact in binary, so cutting instead of rounding could turn 999
  // into 998.
  DecodeTime(EncodeTime(13, 45, 30, 999), h, n, s, ms);
  EXPECT_EQ(h, 13);
  EXPECT_EQ(n, 45);
  EXPECT_EQ(s, 30);
  EXPECT_EQ(ms, 999);
  int y, m, d;
  // This is less than a microsecond short of midnight, so rounding reaches 24:00 and must carry
  // into the next day.
  DecodeDate(0.99999999999, y, m, d);
  EXPECT_EQ(d, 31); // 1899-12-31 midnight
}

TEST(DateUtils, FormatsWithTheFormatLetters) {
  const TFormatSettings fs = English();
  const TDateTime v = EncodeDateTime(2021, 3, 4, 17, 6, 7, 89);
  struct Case {
    const char *format;
    const char *text;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2021-03-04 17:06:07.089"},
      {"d/m/yy", "4/3/21"},
      {"ddd dddd mmm mmmm", "Thu Thursday Mar March"},
      {"hh:mm", "17:06"}, // m after h is minutes
      {"h:nn am/pm", "5:06 pm"},
      {"h:nn A/P", "5:06 P"},
      {"h:nn ampm", "5:06 PM"},
      {"c", "3/4/2021 5:06:07 PM"},
      {"ddddd", "3/4/2021"},
      {"t", "5:06 PM"},
      {"'hh' \"nn\" hh", "hh nn 17"},
      {"z", "89"},
      {"zz", "089"},
      {"", "3/4/2021 5:06:07 PM"},
  };
  // An hour turns to the 12-hour clock when a marker follows later in the format, so 17 becomes 5.
  // An empty format acts like "c".
  for (const Case &c : cases)
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), v, fs), QString::fromUtf8(c.text))
        << c.format;
  // At midnight "c" leaves the time out.
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2021, 3, 4), fs),
            QStringLiteral("3/4/2021"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh AMPM"), EncodeTime(0, 0, 0, 0), fs),
            QStringLiteral("12 AM"));
}

TEST(DateUtils, NestedFormatsStopAtTheSecondLevel) {
  TFormatSettings fs = English();
  // The outer "c" expands this pattern, whose own "c" would expand it again without end. The inner
  // one writes nothing, which leaves the year and the space.
  fs.ShortDateFormat = QStringLiteral("yyyy c");
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2021, 3, 4), fs),
            QStringLiteral("2021 "));
}

TEST(DateUtils, ParsesTextUnderTheSettings) {
  const TFormatSettings iso = IsoSettings();
  struct Case {
    const char *text;
    bool ok;
    int y, m, d, h, n, s, ms;
  } cases[] = {
      {"2021-03-04", true, 2021, 3, 4, 0, 0, 0, 0},
      {"2021-03-04 17:06:07.5", true, 2021, 3, 4, 17, 6, 7, 500},
      {"2021-03-04 5:06 PM", true, 2021, 3, 4, 17, 6, 0, 0},
      {"17:06", true, 1899, 12, 30, 17, 6, 0, 0},
      {"2021-02-30", false, 0, 0, 0, 0, 0, 0, 0},
      {"2021-03-04 25:00", false, 0, 0, 0, 0, 0, 0, 0},
      {"2021-03-04 10:00 x", false, 0, 0, 0, 0, 0, 0, 0},
      {"nonsense", false, 0, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0, 0},
  };
  // A time alone falls on day 0, ".5" means 500 milliseconds, and PM is accepted although the
  // pattern has a 24-hour clock. Text left over after the time makes the whole parse fail.
  for (const Case &c : cases) {
    TDateTime v = 0;
    const bool ok = TryStrToDateTime(QString::fromUtf8(c.text), v, iso);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      int y, m, d, h, n, s, ms;
      DecodeDateTime(v, y, m, d, h, n, s, ms);
      EXPECT_EQ(y, c.y) << c.text;
      EXPECT_EQ(m, c.m) << c.text;
      EXPECT_EQ(d, c.d) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
      EXPECT_EQ(n, c.n) << c.text;
      EXPECT_EQ(s, c.s) << c.text;
      EXPECT_EQ(ms, c.ms) << c.text;
    }
  }
  try {
    StrToDateTime(QStringLiteral("31.31.31"), iso);
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'31.31.31' is not a valid date and time"));
  }
  EXPECT_THROW(StrToDate(QStringLiteral("x"), iso), EConvertError);
  EXPECT_THROW(StrToTime(QStringLiteral("10:61"), iso), EConvertError);
}

TEST(DateUtils, TwoDigitYearsFollowTheCenturyWindow) {
  TFormatSettings fs = IsoSettings();
  fs.ShortDateFormat = QStringLiteral("dd/mm/yy");
  // The window moves with the clock, so the year is computed: in 2025 it is 1976, written "76",
  // and must not come back as 2076.
  const int current = QDate::currentDate().year();
  TDateTime v;
  // A year just past "current - window" stays in this century's window.
  const int two = (current - 49) % 100;
  // The year is padded to two digits, so 5 is written as "05".
  ASSERT_TRUE(TryStrToDate(QStringLiteral("01-01-%1").arg(two, 2, 10, QLatin1Char('0')), v, fs));
  int y, m, d;
  DecodeDate(v, y, m, d);
  EXPECT_EQ(y, current - 49);
}

TEST(DateUtils, FillsSettingsFromALocale) {
  const TFormatSettings de = TFormatSettings::FromLocale(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
  EXPECT_EQ(de.DecimalSeparator, QLatin1Char(','));
  // Month names start at index 0 with January, and day names at index 0 with Sunday.
  EXPECT_EQ(de.LongMonthNames[2], QStringLiteral("März"));
  EXPECT_EQ(de.LongDayNames[0], QStringLiteral("Sonntag"));
  // The time text stops at whole seconds, so the milliseconds are zero to let the round trip
  // return the same value.
  const TDateTime v = EncodeDateTime(2021, 3, 4, 17, 6, 7, 0);
  EXPECT_EQ(DateToStr(v, de), QStringLiteral("04.03.21"));
  EXPECT_EQ(TimeToStr(v, de), QStringLiteral("17:06:07"));
  TDateTime back;
  ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(v, de), back, de));
  EXPECT_DOUBLE_EQ(back, v);

  const TFormatSettings us = TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")));
  EXPECT_EQ(us.DateSeparator, QLatin1Char('/'));
  // A locale's pattern keeps its capital M, while the helpers write a small m; the round trip
  // below needs both read as the month.
  EXPECT_EQ(us.ShortDateFormat, QStringLiteral("M/d/yy"));
  EXPECT_EQ(TimeToStr(v, us), QStringLiteral("5:06:07 PM"));
  ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(v, us), back, us));
  EXPECT_DOUBLE_EQ(back, v);
}

TEST(DateUtils, NowIsToday) {
  const TDateTime now = Now();
  EXPECT_DOUBLE_EQ(Date(), DateOf(now));
  int y, m, d;
  DecodeDate(now, y, m, d);
  EXPECT_EQ(y, QDate::currentDate().year());
}
