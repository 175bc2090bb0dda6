/*
 * Tests the functions that turn numbers, dates and texts into export output, mostly by comparing
 * two independent ways to the same text. Fast routes are held against a general one: plain masks
 * against TOutfeedNumberFormat, day texts against the date-time writer, UTF-8 appenders against
 * encoding the finished text. Short tables of literal results anchor the rules, and large sets of
 * generated values then search for differences. The random generators have fixed seeds, so a
 * failure comes back on the next run. Separators and names travel in a TOutfeedFormatSettings that
 * is passed to each call.
 */
#include "exportlib/core/Outfeed4FormatSettings.h"

#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <vector>

namespace {

// Sets both separators explicitly, so the expected texts depend on neither the locale nor the
// defaults of the settings type.
TOutfeedFormatSettings Settings(QChar decimal = u'.', QChar thousand = u',') {
  TOutfeedFormatSettings fs;
  fs.DecimalSeparator = decimal;
  fs.ThousandSeparator = thousand;
  return fs;
}

struct FloatCase {
  const char *format;
  double value;
  const char *expected;
};

TEST(OutfeedFormatFloat, FormatsByMask) {
  // The less obvious rows: 2.675 is stored in binary slightly below that value, yet gives "2.68",
  // because rounding starts from its decimal digits. -0.004 rounds to zero and loses its sign.
  // 999.5 gains a digit and with it a group separator. "#.##" writes no zero before the point. In
  // a mask of three sections the second serves negative values and the third zero, so -5 becomes
  // "(5)" without a minus. An empty mask asks for the general form.
  const FloatCase cases[] = {
      {"#,###,##0.00", 1234567.891, "1,234,567.89"},
      {"#,###,##0.00", 0, "0.00"},
      {"#,###,##0.00", -0.004, "0.00"},
      {"#,###,##0.00", -1234.5, "-1,234.50"},
      {"#,###,##0.00", 2.675, "2.68"},
      {"#,###,##0", 1000000, "1,000,000"},
      {"#,###,##0", 999.5, "1,000"},
      {"0.###", 1.5, "1.5"},
      {"0.###", 2, "2"},
      {"#.##", 0.5, ".5"},
      {"000", 7, "007"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E-0", 0.00123, "1.2E-3"},
      {"0;(0);zero", -5, "(5)"},
      {"0;(0);zero", 0, "zero"},
      {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
      {"", 0.1, "0.1"},
  };
  for (const FloatCase &c : cases)
    EXPECT_EQ(OutfeedFormatFloat(QString::fromUtf8(c.format), c.value, Settings()),
              QString::fromUtf8(c.expected))
        << c.format << " " << c.value;
}

// The general form is the platform's 15-digit form of a double, whichever
// way its digits are found.
TEST(OutfeedFormatFloat, GeneralFormIsTheFifteenDigitForm) {
  const TOutfeedFormatSettings fs = Settings(u',', u'.');
  // Qt writes a point, a small "e" and "inf" or "nan" in lower case. Replacing the point and
  // changing to upper case brings that to the form under test.
  auto expected = [](double v) {
    return QString::number(v, 'g', 15).replace(u'.', u',').toUpper();
  };
  // The powers of ten and their neighbours matter most here: with 15 digits, the form changes
  // between plain and exponent notation around 1e-5 and 1e15, and rounding 9999999999999999
  // carries into a new digit.
  std::vector<double> values = {0.0,
                                -0.0,
                                1,
                                -1,
                                0.1,
                                1e-4,
                                1e-5,
                                1.5e-5,
                                123456789012345.0,
                                1234567890123456.0,
                                1234567890123445.0,
                                999999999999999.0,
                                9999999999999999.0,
                                1e15,
                                1e16,
                                1e22,
                                1e23,
                                9.9999999999999995e22,
                                1e100,
                                1.7976931348623157e308,
                                5e-324,
                                2.2250738585072014e-308,
                                0.30000000000000004,
                                1.0 / 3,
                                2.0 / 3,
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  QRandomGenerator rng(20261227);
  for (int i = 0; i < 100000; ++i) {
    // Any 64 random bits are read as a double, which spreads the values over all exponents, where
    // a uniform range would give almost only large numbers. memcpy is the defined way to
    // reinterpret the bits. Patterns for infinity and NaN are dropped, as the list above already
    // has both.
    const quint64 bits = rng.generate64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v))
      values.push_back(v);
    // Amounts as they occur in tables: whole numbers within 50 billion either way, divided by a
    // power of ten from 10^0 to 10^11.
    values.push_back(double(qint64(rng.generate64() % 100000000000LL) - 50000000000LL) /
                     std::pow(10.0, int(rng.bounded(12))));
    values.push_back(double(rng.bounded(1000000)) * 1.25);
  }
  int failures = 0;
  for (double v : values) {
    const QString got = OutfeedFormatFloat(QString(), v, fs);
    // The counter is raised for each mismatch, but only the first ten are reported, so a general
    // fault does not flood the log and still fails the final check.
    if (got != expected(v) && ++failures <= 10)
      ADD_FAILURE() << std::setprecision(17) << v << ": " << got.toStdString() << " instead of "
                    << expected(v).toStdString();
  }
  EXPECT_EQ(failures, 0);
}

// The plain decimal text of a double's 15 significant digits.
QString FifteenDigitText(double v) {
  // One digit before the point and 14 after it make the 15 significant digits. The sign is left
  // out here and put back at the end. For 1234.5 the text is "1.23450000000000e+03", which gives
  // the exponent 3 and the digits 123450000000000.
  const QString e = QString::number(std::fabs(v), 'e', 14);
  const int exponent = e.mid(e.indexOf(u'e') + 1).toInt();
  QString digits = e.left(1) + e.mid(2, e.indexOf(u'e') - 2);
  QString text;
  // The exponent tells where the point goes. 0.00123 has exponent -3, so two zeros follow "0."
  // before the digits. With exponent 15 the 15 digits need one zero appended and have no fraction.
  // With exponent 3 the point goes after the fourth digit, as in 1234.50000000000.
  if (exponent < 0)
    text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
  else if (exponent + 1 >= digits.size())
    text = digits + QString(exponent + 1 - digits.size(), u'0');
  else
    text = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
  return (v < 0 ? QStringLiteral("-") : QString()) + text;
}

// A mask rounds the 15 significant digits half away from zero, as the exact
// decimal form of those digits is rounded.
TEST(OutfeedFormatFloat, MasksRoundTheFifteenDigitForm) {
  const TOutfeedFormatSettings fs = Settings();
  const char *masks[] = {"0", "0.00", "#,##0.000", "0.#####", "#,###,##0.00"};
  QRandomGenerator rng(1227);
  int failures = 0;
  std::vector<double> values;
  for (int i = 0; i < 20000; ++i) {
    // Up to half of 10^-9 to 10^14, of either sign: values that some of the masks round away
    // entirely, up to values that use nearly all 15 digits before the point.
    values.push_back((rng.generateDouble() - 0.5) * std::pow(10.0, int(rng.bounded(24)) - 9));
    // amounts of a few decimals, up to the 15 digits and beyond them
    const qint64 units = qint64(rng.generate64() % 2000000000000000ULL) - 1000000000000000LL;
    values.push_back(double(units) / std::pow(10.0, int(rng.bounded(8))));
    values.push_back(double(units % 100000000) / std::pow(10.0, int(rng.bounded(6))));
    values.push_back(double(rng.bounded(1000000)) * 1.25);
    // Steps of 0.005 produce ties at the third decimal again and again. These are the cases where
    // the binary value lies a little above or below the decimal one and a mask with two decimals
    // could round the wrong way.
    values.push_back(double(rng.bounded(1000)) + 0.005 * double(rng.bounded(200)));
  }
  // Chosen by hand: values at the limit of 15 digits, where a fraction has little or no room left,
  // and ties with 5 as their last digit. 4.4999999999999996 has more than 15 digits and becomes
  // 4.5 before the mask rounds it.
  for (const double v : {999999999999999.0, 99999999999999.9, 9999999999999.99, 1e15, 1e15 + 2,
                         0.125, 2.675, 1.005, 0.5, 1.5, 2.5, 1e-3, 5e-4, 4.4999999999999996})
    values.push_back(v);
  for (const double v : values) {
    for (const char *mask : masks) {
      const QString got = OutfeedFormatFloat(QString::fromLatin1(mask), v, fs);
      // The expected text comes from the decimal formatter, which works on the digits as text. The
      // comparison therefore tests the way from the double to its digits, with the mask's layout
      // the same on both sides.
      const QString want = OutfeedFormatDecimal(QString::fromLatin1(mask), FifteenDigitText(v), fs);
      if (got != want && ++failures <= 10)
        ADD_FAILURE() << std::setprecision(17) << v << " by " << mask << ": " << got.toStdString()
                      << " instead of " << want.toStdString();
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(OutfeedFormatFloat, UsesTheSettingsSeparators) {
  EXPECT_EQ(OutfeedFormatFloat(QStringLiteral("#,###,##0.00"), 1234567.5, Settings(u',', u'.')),
            QStringLiteral("1.234.567,50"));
}

// The numbers are passed as text, because a double holds only about 16 digits and would change the
// last ones. 18446744073709551615 is the largest unsigned 64-bit value and -9223372036854775808
// the smallest signed one, so neither end may pass through a type that cannot hold it.
TEST(OutfeedFormatInteger, KeepsEveryDigitOfLongNumbers) {
  const TOutfeedFormatSettings fs = Settings();
  EXPECT_EQ(
      OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("1000000000000000001"), fs),
      QStringLiteral("1,000,000,000,000,000,001"));
  EXPECT_EQ(
      OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("18446744073709551615"), fs),
      QStringLiteral("18,446,744,073,709,551,615"));
  EXPECT_EQ(
      OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("-9223372036854775808"), fs),
      QStringLiteral("-9,223,372,036,854,775,808"));
  EXPECT_EQ(OutfeedFormatInteger(QStringLiteral("0"), QStringLiteral("123456789012345678"), fs),
            QStringLiteral("123456789012345678"));
  EXPECT_EQ(OutfeedFormatInteger(QStringLiteral("#,###,##0.00"), QStringLiteral("5"), fs),
            QStringLiteral("5.00"));
  EXPECT_EQ(OutfeedFormatInteger(QStringLiteral("#,###,##0"), QStringLiteral("0"), fs),
            QStringLiteral("0"));
}

TEST(OutfeedTextToFloat, ReadsWithTheSettingsDecimalSeparator) {
  // The result is an optional: value() is valid only for a text that was read completely. "12x"
  // starts with a number but gives no value at all.
  EXPECT_DOUBLE_EQ(OutfeedTextToFloat(QStringLiteral("12,5"), Settings(u',', u'.')).value(), 12.5);
  EXPECT_FALSE(OutfeedTextToFloat(QStringLiteral("12x"), Settings()).has_value());
}

} // namespace

namespace {
TEST(OutfeedFormatDecimal, RoundsExactDecimalsWithoutLosingDigits) {
  TOutfeedFormatSettings fs;
  // The first value has 35 digits before the point, more than any built-in number type can hold,
  // so the rounding has to work on the text. 9.995 carries through all its digits to 10.00. -0.2
  // is negative, but the section is chosen after rounding: it becomes 0 and takes "zero" instead
  // of "(0)". "0.##" drops the last zero of 1.50.
  const struct {
    const char *format, *value, *expected;
  } cases[] = {
      {"#,###,##0.00", "12345678901234567890123456789012345.125",
       "12,345,678,901,234,567,890,123,456,789,012,345.13"},
      {"#,###,##0.00", "-0.004", "0.00"},
      {"#,###,##0.00", "9.995", "10.00"},
      {"0.000", "18446744073709551615", "18446744073709551615.000"},
      {"0;(0);zero", "-0.2", "zero"},
      {"0.##", "1.50", "1.5"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OutfeedFormatDecimal(QString::fromLatin1(c.format), QString::fromLatin1(c.value), fs),
              QString::fromLatin1(c.expected))
        << c.value;
}
} // namespace

namespace {

// The dates and times an export formats, at the edges of the calendar and
// of the day, with milliseconds.
std::vector<TDateTime> DateTimeSamples() {
  // Values count days from 1899-12-30, with the time as the fraction. -693593 is the first day of
  // year 1 and 2958465.99999 lies in the last second of 9999-12-31. -1.25 is a negative day with a
  // time, a case in which the fraction is easily taken in the wrong direction.
  std::vector<TDateTime> values = {0,       1,        -1.25,  -693593.0, 2958465.0 + 0.99999,
                                   36526.5, 45000.75, 45292.0};
  QRandomGenerator random(42);
  // The range from -700000 to 2958465 starts below the first day of year 1, so some of these
  // values lie before the calendar the numbers normally cover.
  for (int i = 0; i < 300; ++i)
    values.push_back(random.generateDouble() * 3658465.0 - 700000.0);
  // One millisecond before midnight. Writing the time with an error of a few microseconds could
  // round it up to the next day.
  values.push_back(45292.0 + (23 * 3600 + 59 * 60 + 59.999) / 86400.0);
  return values;
}

} // namespace

// A format is read once for a run; the text of every value is the general
// writer's, for formats of numbers only and for those it leaves to it.
TEST(OutfeedFormatDateTime, WritesWhatTheGeneralWriterWrites) {
  // "mm" means minutes after an hour and the month elsewhere, so "mm:hh:mm" needs both readings in
  // one format. The list also has quoted texts with a doubled quote, a quote that is never closed,
  // letters without a meaning, and formats such as "c" and "ddddd" that stand for the locale's own
  // patterns.
  const char *formats[] = {"yyyy-mm-dd",
                           "dd/mm/yyyy",
                           "m/d/yy",
                           "d.m.y hh:nn:ss",
                           "yyyy-mm-dd hh:mm:ss.zzz",
                           "h:m:s.z",
                           "hh 'h' nn \"min\" ss",
                           "yyyymmddhhnnss",
                           "dd mmm yyyy",
                           "d MMM yyyy",
                           "ddd dd/MM/yy",
                           "dddd, mmmm d",
                           "h:nn am/pm",
                           "c",
                           "ddddd t",
                           "x-y-q 'it''s'",
                           "mm:hh:mm",
                           "'unclosed"};
  // The locale's month and day names, and long ones that fill the line.
  TOutfeedFormatSettings settings = TOutfeedFormatSettings::System();
  ASSERT_EQ(settings.LongMonthNames.size(), 12);
  // A copy, since the loops further down still need the real month names. Two names of 70
  // characters bring a single text to about 150, more than a short fixed line would take.
  TOutfeedFormatSettings longNames = settings;
  for (QString &name : longNames.LongMonthNames)
    name = QString(70, u'm');
  for (const char *format : {"mmmm d, yyyy mmmm", "dddd mmmm"})
    for (const TDateTime value : DateTimeSamples())
      ASSERT_EQ(OutfeedFormatDateTime(QString::fromLatin1(format), value, longNames),
                FormatDateTime(QString::fromLatin1(format), value, longNames))
          << format;
  // The last entry is the null character, which stands for no date separator at all. The time
  // separator then goes back to a colon, while in the other rounds it is a hyphen, so the two
  // separators cannot be mistaken for each other.
  for (const QChar dateSep : {QChar(u'/'), QChar(u'.'), QChar()}) {
    settings.DateSeparator = dateSep;
    settings.TimeSeparator = dateSep.isNull() ? QChar(u':') : QChar(u'-');
    for (const char *format : formats) {
      const QString f = QString::fromLatin1(format);
      for (const TDateTime value : DateTimeSamples())
        ASSERT_EQ(OutfeedFormatDateTime(f, value, settings).toStdString(),
                  FormatDateTime(f, value, settings).toStdString())
            << format << " " << std::setprecision(17) << value;
    }
  }
}

// A day's text is kept with its format and given again: days met again,
// days a multiple of 4096 apart, the same format's text under other
// separators and names, and days the date-time number cannot hold, each
// with the text of the general writer.
TEST(OutfeedFormatDate, DaysMetAgainGiveTheTextOfTheirDay) {
  TOutfeedFormatSettings names = TOutfeedFormatSettings::System();
  names.DateSeparator = u'/';
  // Differs from names in the separator and the short month names but is used with the same format
  // texts. A kept text found by its format alone would show the wrong month or separator.
  TOutfeedFormatSettings others = names;
  others.DateSeparator = u'.';
  for (QString &name : others.ShortMonthNames)
    name = name.toUpper();
  const QDate base(2001, 2, 3);
  std::vector<QDate> days;
  // The start day comes back after days 4096 and 8192 away from it, so a text kept for one of
  // those must not be given for it. The second round moves all steps on by one day, which turns
  // some days of the first round into repeats and others into new ones.
  for (int round = 0; round < 2; ++round)
    for (const int step : {0, 1, 4096, 0, -4096, 8192, 1, 2, 4095, 0, 4096, 3, -1, 0, -8192})
      days.push_back(base.addDays(step + round));
  // 7 and 5003 have no common factor, so the 5000 days are all different. They come in steps of
  // seven days and wrap around, not in calendar order.
  for (int i = 0; i < 5000; ++i)
    days.push_back(base.addDays(i * 7 % 5003));
  // The limits of the supported years and days just beyond them. Qt has no year 0, so the last day
  // of year -1 directly precedes 1 January of year 1. That day is listed again at the end, after
  // the days out of range.
  for (const QDate &d : {QDate(1, 1, 1), QDate(1, 1, 1).addDays(4096), QDate(1899, 12, 30),
                         QDate(1899, 12, 30).addDays(4096), QDate(9999, 12, 31), QDate(10000, 1, 1),
                         QDate(10000, 1, 1).addDays(-4096 * 2), QDate(-1, 12, 31), QDate(1, 1, 1)})
    days.push_back(d);
  const QString formats[] = {QStringLiteral("d mmm yyyy"), QStringLiteral("dddd dd/mm/yy"),
                             QStringLiteral("yyyy-mm-dd")};
  // Within a format the settings go from names to others and back, so the third pass meets days
  // already written under different settings. The second round repeats all of this with whatever
  // the first has left behind.
  for (int round = 0; round < 2; ++round)
    for (const QString &format : formats)
      for (const TOutfeedFormatSettings *fs : {&names, &others, &names}) {
        int failures = 0;
        for (const QDate &d : days) {
          // The expected text takes the way through the date-time number, while the tested call
          // gets the date itself.
          const QString want = OutfeedFormatDateTime(format, OutfeedDateToDateTime(d), *fs);
          const QString got = OutfeedFormatDate(format, d, *fs);
          if (got != want && ++failures <= 5)
            ADD_FAILURE() << format.toStdString() << ' ' << d.toString(Qt::ISODate).toStdString()
                          << ": " << got.toStdString() << " instead of " << want.toStdString();
        }
        EXPECT_EQ(failures, 0);
      }
}

// One settings object and one format text, changed in place between the
// values as a run's settings are assigned anew between two runs: every
// value is written by the settings and the format as they are then, days
// met before included, as the general writer writes it.
TEST(OutfeedFormatDate, SettingsChangedInPlaceWriteByTheirNewValues) {
  TOutfeedFormatSettings fs = TOutfeedFormatSettings::System();
  fs.DateSeparator = u'/';
  fs.TimeSeparator = u':';
  // Kept unchanged, so that the list below can return to it at the end and meet settings that were
  // in use before.
  const TOutfeedFormatSettings start = fs;
  TOutfeedFormatSettings other = fs;
  other.DateSeparator = u'-';
  other.TimeAMString = QStringLiteral("vorm.");
  other.LongMonthNames[1] = QStringLiteral("Hornung");
  // Contains each name, separator and AM/PM text that the changes below touch, so none of them can
  // go unnoticed in the result.
  QString format = QStringLiteral("ddd dddd d mmm mmmm yy/mm/dd h:nn:ss ampm");
  // A step of the test: Make alters fs or format through captured references, and Name appears in
  // the trace of a failure.
  struct Change {
    const char *Name;
    std::function<void()> Make;
  };
  // The order matters, as the changes add up: each works on what the ones before it have left,
  // until the whole settings are replaced and then restored. Several edit a single character or
  // append in place, so the object stays the same one and only its content differs. Comparing
  // addresses would not reveal such a change.
  const Change changes[] = {
      {"as it was", [] {}},
      {"date separator", [&] { fs.DateSeparator = u'.'; }},
      {"time separator", [&] { fs.TimeSeparator = u'h'; }},
      {"AM text", [&] { fs.TimeAMString += QStringLiteral("(a)"); }},
      {"PM text", [&] { fs.TimePMString[0] = u'p'; }},
      {"short month name", [&] { fs.ShortMonthNames[1] = QStringLiteral("FEB"); }},
      {"long month name", [&] { fs.LongMonthNames[1].append(u'!'); }},
      {"short day name", [&] { fs.ShortDayNames[6] = QStringLiteral("SAT"); }},
      {"long day name", [&] { fs.LongDayNames[0][0] = u'Z'; }},
      {"format text", [&] { format.replace(QStringLiteral("yy/"), QStringLiteral("yyyy/")); }},
      {"settings assigned", [&] { fs = other; }},
      {"settings assigned back", [&] { fs = start; }},
      {"format text back", [&] { format.replace(QStringLiteral("yyyy/"), QStringLiteral("yy/")); }},
  };
  // 3 February 2001 is a Saturday and the 4th a Sunday, which makes use of the changed day names 6
  // and 0 and of the February names at index 1. The day in December 1999 shows that other names
  // stay as they are. The two times lie before and after noon, to reach both the AM and the PM
  // text.
  const QDate days[] = {QDate(2001, 2, 3), QDate(2001, 2, 4), QDate(1999, 12, 31)};
  const TDateTime times[] = {EncodeDate(2001, 2, 3) + EncodeTime(9, 5, 6, 0),
                             EncodeDate(2001, 2, 4) + EncodeTime(21, 5, 6, 0)};
  for (const Change &change : changes) {
    SCOPED_TRACE(change.Name);
    change.Make();
    // The first round meets the days after a change, when only older texts can have been kept. The
    // second meets them again with the texts written since.
    for (int round = 0; round < 2; ++round) {
      for (const QDate &d : days)
        EXPECT_EQ(OutfeedFormatDate(format, d, fs).toStdString(),
                  FormatDateTime(format, OutfeedDateToDateTime(d), fs).toStdString());
      for (const TDateTime t : times)
        EXPECT_EQ(OutfeedFormatDateTime(format, t, fs).toStdString(),
                  FormatDateTime(format, t, fs).toStdString());
    }
  }
}

// A value of a column that keeps fractions of a second: the fraction, in the
// column's digits, follows the seconds the format writes; a format with a
// fraction of its own or without seconds is written as it stands.
TEST(OutfeedFormatDateTimeFraction, TheColumnsDigitsFollowTheSeconds) {
  TOutfeedFormatSettings fs = TOutfeedFormatSettings::System();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  // The value holds milliseconds only. The finer digits are passed apart, as 123456789 billionths
  // of a second.
  const TDateTime value = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 6, 123);
  struct Case {
    const char *Format;
    int Digits;
    const char *Expected;
  };
  // The fraction is cut, not rounded: six digits of 123456789 give 123456, where rounding would
  // give 123457. It stands right behind the seconds, before "am/pm" or any quoted text. The "s"
  // inside quotes is no seconds field and must not attract it.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss", 6, "2024-02-29 13:45:06.123456"},
      {"yyyy-mm-dd hh:nn:ss", 3, "2024-02-29 13:45:06.123"},
      {"yyyy-mm-dd hh:nn:ss", 1, "2024-02-29 13:45:06.1"},
      {"yyyy-mm-dd hh:nn:ss", 0, "2024-02-29 13:45:06"},
      {"hh:nn:ss am/pm", 6, "01:45:06.123456 pm"},
      {"h:n:s", 2, "13:45:6.12"},
      {"yyyy-mm-dd hh:nn:ss.zzz", 6, "2024-02-29 13:45:06.123"},
      {"yyyy-mm-dd hh:nn", 6, "2024-02-29 13:45"},
      {"hh:nn:ss \"s\" 'since'", 6, "13:45:06.123456 s since"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(
        OutfeedFormatDateTimeFraction(QString::fromLatin1(c.Format), value, 123456789, c.Digits, fs)
            .toStdString(),
        c.Expected)
        << c.Format << " " << c.Digits;
}

// A 64-bit integer is written as its decimal text is, by every kind of mask.
TEST(OutfeedFormatInteger, NumbersGoAsTheirDecimalText) {
  // INT64_MIN is the critical value: its positive counterpart does not fit in 64 bits, so simply
  // negating it to write the digits would overflow. 999 and 1000 lie on either side of the first
  // group separator.
  const qint64 values[] = {0,       7,         -7,        999, 1000, -1234567, 10000000000LL,
                           -100000, INT64_MIN, INT64_MAX, -1,  42};
  const char *formats[] = {"",        "#,###,##0", "0.00",        "#,##0;(#,##0);\"zero\"",
                           "0.0E+00", "000000",    "\"n=\"#,##0", "#",
                           "0"};
  // The two overloads are held against each other, so the test states that they agree. What the
  // texts should look like is fixed by the literal cases in other tests.
  for (const char *format : formats)
    for (const qint64 value : values)
      EXPECT_EQ(
          OutfeedFormatInteger(QString::fromLatin1(format), value, Settings()),
          OutfeedFormatInteger(QString::fromLatin1(format), QString::number(value), Settings()))
          << format << " " << value;
}

namespace {

// What the writer wrote for a row of texts: the whole row, which ends in its
// line break, through one UTF-8 encoder.
QByteArray EncodedRow(const QString &row) {
  // An encoder carries state between calls and holds back a high surrogate at the end of its
  // input, waiting for the other half. A new one for each row keeps rows independent, and the line
  // break at the end forces such a leftover out.
  QStringEncoder encoder(QStringEncoder::Utf8);
  return encoder.encode(row);
}

} // namespace

// Texts and UTF-8 bytes appended one by one give the bytes of the row
// encoded at once: ASCII, every length of sequence, lone surrogates at
// either end, byte-order marks and noncharacters, invalid and cut bytes.
TEST(OutfeedAppendUtf8, GivesTheBytesOfTheRowEncodedAtOnce) {
  const QString texts[] = {
      QString(),
      QStringLiteral("plain, \"ascii\"\r\n"),
      QStringLiteral("Ωμέγα €uro 漢字"),
      QString::fromUtf16(u"\U0001F600 smile"),
      QString(QChar(0xD83D)),                     // a high surrogate alone
      QStringLiteral("end") + QChar(0xD83D),      // at the end
      QChar(0xDE00) + QStringLiteral("start"),    // a low surrogate first
      QString(QChar(0xFEFF)) + QStringLiteral("bom"),
      QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFDD0),
      QString(QChar(0)) + QStringLiteral("nul"),
  };
  // The expected bytes come from decoding with fromUtf8() and encoding again: invalid sequences
  // turn into replacement characters, and a byte-order mark is dropped at the start of a value but
  // kept in the middle. The literal before "bom first" is split in two because the "b" would
  // otherwise be read as another digit of the hex escape.
  const QByteArray bytes[] = {
      QByteArray(),
      QByteArray("ascii only"),
      QByteArray("\xCE\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
      QByteArray("\xEF\xBB\xBF" "bom first"),
      QByteArray("mid \xEF\xBB\xBF bom"),
      QByteArray("\xEF\xBF\xBE \xEF\xBF\xBF \xEF\xB7\x90 \xF4\x8F\xBF\xBF"), // noncharacters
      QByteArray("\xC0\xAF overlong \xE0\x80\xAF"),
      QByteArray("\xED\xA0\x80 surrogate"),
      QByteArray("\xF4\x90\x80\x80 beyond"),
      QByteArray("cut \xE2\x82"),
      QByteArray("\xFF\xFE stray \x80"),
      QByteArray("\xCE"),
  };
  // Each text is paired with each other and with itself. With a high surrogate at the end of one
  // and a low one at the start of the next, the comma between them must keep the two from being
  // joined into one character.
  for (const QString &a : texts)
    for (const QString &b : texts) {
      // The array starts with content, which shows that the function appends behind it and does
      // not overwrite it.
      QByteArray out("x");
      OutfeedAppendUtf8(out, a);
      out += ',';
      OutfeedAppendUtf8(out, b);
      out += "\r\n";
      // Compared as hex, so that zero bytes and invalid sequences are readable in a failure
      // message.
      EXPECT_EQ(out.toHex().toStdString(),
                EncodedRow(u'x' + a + u',' + b + QStringLiteral("\r\n")).toHex().toStdString())
          << a.toStdString() << " | " << b.toStdString();
    }
  // Into an array with room, a shared one and an empty one, with the
  // first character beyond ASCII at every place of a longer text.
  for (int at = 0; at <= 13; ++at)
    for (const QChar c : {QChar(0xE9), QChar(0x20AC), QChar(0xD83D), QChar(0x7F)}) {
      // Thirteen ASCII characters with c inserted at positions 0 to 13. This moves the change from
      // plain copying to encoding through each offset, as would matter to code that handles
      // several characters at a time. 0x7F is the counterpart, the last character that still takes
      // a single byte.
      QString text = QStringLiteral("0123456789abc");
      text.insert(at, c);
      text += QStringLiteral("tail\u00E9");
      // Kind 0 has room reserved, so the append need not reallocate. Kind 1 shares its data with
      // another array and has to detach before writing. Kind 2 starts empty.
      for (int kind = 0; kind < 3; ++kind) {
        const QString prefix = kind == 2 ? QString() : QStringLiteral("x");
        QByteArray out = prefix.toLatin1();
        if (kind == 0)
          out.reserve(256);
        QByteArray shared;
        if (kind == 1)
          shared = out;
        OutfeedAppendUtf8(out, text);
        // left(at) stops just before c, so this second part is ASCII only and the row never ends
        // in a lone surrogate. It also tests an append to an array that the first call has already
        // grown.
        OutfeedAppendUtf8(out, text.left(at));
        EXPECT_EQ(out.toHex().toStdString(),
                  EncodedRow(prefix + text + text.left(at)).toHex().toStdString())
            << at << ' ' << int(c.unicode()) << ' ' << kind;
        // QByteArray promises a zero byte behind its data. Code that writes into the buffer
        // directly has to keep that true, and comparing the contents would not show its loss.
        EXPECT_EQ(out.constData()[out.size()], '\0');
        // The copy must still hold just "x": writing into the shared data without detaching would
        // have changed it too.
        EXPECT_EQ(shared, kind == 1 ? QByteArray("x") : QByteArray());
      }
    }
  for (const QByteArray &a : bytes) {
    QByteArray out("x");
    OutfeedAppendUtf8Bytes(out, a);
    // The comma directly follows the value, so an incomplete sequence at its end, such as E2 82,
    // must be finished off there and not swallow the next byte.
    out += ',';
    EXPECT_EQ(out.toHex().toStdString(),
              EncodedRow(u'x' + QString::fromUtf8(a) + u',').toHex().toStdString())
        << a.toHex().toStdString();
  }
}

namespace {
// Leaves digits in the stack below the caller, where the next call's own
// buffers are.
[[gnu::noinline]] void LeaveDigitsOnTheStack() {
  // volatile keeps the compiler from dropping writes that nobody reads.
  volatile char digits[512];
  for (size_t i = 0; i < sizeof digits; ++i)
    digits[i] = char('0' + i % 10);
}

// Both calls are made from the same frame, so the buffers of the second are likely to lie where
// the first has left its digits. The function is not inlined, since merging it into its caller
// could change that arrangement. A conversion that reads past its own end would then pick up more
// digits for the exponent.
[[gnu::noinline]] QString ExactTextAfterDigits(double value, const TOutfeedFormatSettings &fs) {
  LeaveDigitsOnTheStack();
  return OutfeedExactFloatText(value, fs);
}
} // namespace

// A double's exact text ends with its exponent, whatever memory follows the
// digits the conversion wrote.
TEST(OutfeedExactFloatText, TheExponentIsOnlyTheConvertedDigits) {
  TOutfeedFormatSettings fs;
  fs.DecimalSeparator = u'.';
  // Exponents have at least two digits, so 1.5e-7 ends in "E-07", and positive ones carry a plus.
  // -0.000123 and 123.25 stay in plain form and have no exponent to go wrong.
  const std::pair<double, const char *> cases[] = {{1e300, "1E+300"},
                                                   {-0.000123, "-0.000123"},
                                                   {1.5e-7, "1.5E-07"},
                                                   {2.5e21, "2.5E+21"},
                                                   {-1e-300, "-1E-300"},
                                                   {123.25, "123.25"}};
  for (const auto &[value, text] : cases)
    EXPECT_EQ(ExactTextAfterDigits(value, fs).toStdString(), text);
}

namespace {

// Doubles of every magnitude and kind: round values, the edges of the
// fixed form, amounts, thirds, random bit patterns, subnormals, extremes.
std::vector<double> AwkwardDoubles() {
  std::vector<double> values = {
      0.0,  -0.0,    1.0,     -1.0,      0.5,    0.1,   1e-7,    1e-6,      9.99e-7, 1e20,
      1e21, 9.99e20, 123.25,  -0.000123, 1234.5, 0.005, -0.005,  0.0049999, 999.995, 1e15,
      1e16, 1e18,    9.99e17, 1e19,      2.5e21, 1e300, -1e-300, 5e-324,    1.0 / 3, -2.0 / 3};
  values.push_back(std::numeric_limits<double>::max());
  values.push_back(std::numeric_limits<double>::min());
  // 35 powers of ten with four factors each. 9.999999999999999 has 16 digits and becomes 10 when
  // cut to 15, so each power of ten also has a value that carries into the next one.
  for (int e = -12; e <= 22; ++e)
    for (double m : {1.0, 1.25, 9.5, 9.999999999999999})
      values.push_back(m * std::pow(10.0, e));
  QRandomGenerator random(20261231);
  for (int i = 0; i < 3000; ++i) {
    quint64 bits = random.generate64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value))
      values.push_back(value);
    // The shift grows from 0 to 59 with i, which thins a 64-bit number down to a few bits. The
    // quotients are amounts in hundredths of all sizes, of either sign.
    values.push_back(double(qint64(random.generate64()) >> (i % 60)) / 100);
  }
  return values;
}

} // namespace

// The UTF-8 writers of a number give the bytes of its text, for every kind
// of mask, separators in and beyond ASCII, and the null group separator.
TEST(OutfeedNumberFormat, TheBytesInUtf8AreThoseOfTheText) {
  const char *masks[] = {"0",
                         "#,###,##0",
                         "#,###,##0.00",
                         "#,000000.0#",
                         "#",
                         ".00",
                         "000,000.00##;",
                         "0.00;",
                         "0;(0);zero",
                         "0.000E+00",
                         "\"$\"#,##0.0",
                         "#,##0.###",
                         "00.0000000000"};
  // U+066B and U+00A0 each take two bytes in UTF-8, so a writer that counts one byte per separator
  // would go wrong with them. The null character as the second entry means that no groups are
  // separated.
  const std::pair<QChar, QChar> separators[] = {{u'.', u','},
                                                {u',', u'.'},
                                                {u'.', QChar()},
                                                {QChar(0x066B), QChar(0xA0)},
                                                {u'.', QChar(0xA0)}};
  const std::vector<double> doubles = AwkwardDoubles();
  std::vector<qint64> integers = {0,
                                  1,
                                  -1,
                                  7,
                                  999,
                                  1000,
                                  -1000,
                                  123456789,
                                  std::numeric_limits<qint64>::max(),
                                  std::numeric_limits<qint64>::min()};
  // Converting a double outside the range of qint64 is undefined. The limit of 9e18 stays a little
  // below the largest value, about 9.22e18.
  for (double d : doubles)
    if (std::fabs(d) < 9e18)
      integers.push_back(qint64(d));
  for (const char *mask : masks)
    for (const auto &[decimal, thousand] : separators) {
      SCOPED_TRACE(testing::Message()
                   << mask << ' ' << int(decimal.unicode()) << ' ' << int(thousand.unicode()));
      const TOutfeedFormatSettings fs = Settings(decimal, thousand);
      // Read once per mask and used for all values, so this also shows that writing one value
      // leaves nothing behind that affects the next.
      const TOutfeedNumberFormat format(QString::fromLatin1(mask));
      for (double value : doubles) {
        QString text;
        format.AppendFloat(text, value, fs);
        // The "x" checks that the bytes are added behind existing content. The text version starts
        // empty, so the prefix is put in front of it for the comparison.
        QByteArray bytes("x");
        format.AppendFloat(bytes, value, fs);
        ASSERT_EQ(bytes.toHex().toStdString(), ("x" + text.toUtf8()).toHex().toStdString())
            << std::setprecision(17) << value;
      }
      for (qint64 value : integers) {
        QString text;
        format.AppendInteger(text, value, fs);
        QByteArray bytes("x");
        format.AppendInteger(bytes, value, fs);
        ASSERT_EQ(bytes.toHex().toStdString(), ("x" + text.toUtf8()).toHex().toStdString())
            << value;
      }
    }
}

TEST(OutfeedExactFloatText, TheBytesInUtf8AreThoseOfTheText) {
  std::vector<double> values = AwkwardDoubles();
  // AwkwardDoubles() returns finite values only, so infinity and NaN, which have no digits to
  // write, are added here.
  values.push_back(qInf());
  values.push_back(-qInf());
  values.push_back(qQNaN());
  for (const QChar decimal : {QChar(u'.'), QChar(u','), QChar(0x066B)}) {
    const TOutfeedFormatSettings fs = Settings(decimal);
    for (double value : values) {
      QByteArray bytes("x");
      OutfeedAppendExactFloat(bytes, value, fs);
      ASSERT_EQ(bytes.toStdString(),
                ("x" + OutfeedExactFloatText(value, fs).toUtf8()).toStdString())
          << std::setprecision(17) << value;
    }
  }
}

// A mask of placeholders alone is laid out straight from the rounded
// digits: the texts are those of the mask's general walk (what a column's
// number format writes as text), for ties, values that round up a digit,
// numbers past the mask's 18 digits, negative zero and the values that are
// no number, by every separator.
TEST(OutfeedFormatFloat, PlainMasksWriteWhatTheGeneralWayWrites) {
  // Ties go away from zero, not to the even digit: 0.5 gives 1, 2.5 gives 3 and -0.5 gives -1.
  // 123456789012345678 keeps its first 15 digits, rounded, and is filled up with zeros. From 1e18
  // on the mask is no longer applied and the general form "1E+18" appears. "#" has no required
  // digit, so 0.4 gives an empty text.
  const struct {
    const char *mask;
    double value;
    const char *expected; // with "." and ","
  } anchors[] = {
      {"#,###,##0.00", 9.995, "10.00"},
      {"#,###,##0.00", 999999.995, "1,000,000.00"},
      {"#,###,##0.00", -9.995, "-10.00"},
      {"#,###,##0.00", 0.5, "0.50"},
      {"0", 0.5, "1"},
      {"0", 2.5, "3"},
      {"0", -0.5, "-1"},
      {"0.00", 0.125, "0.13"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 2.675, "2.68"},
      {"0.00", -0.004, "0.00"},
      {"0.00", -0.0, "0.00"},
      {"#,###,##0.00", 12345.25, "12,345.25"},
      {"#,###,##0.00", 1e15, "1,000,000,000,000,000.00"},
      {"#,###,##0", 123456789012345678.0, "123,456,789,012,346,000"},
      {"#,###,##0", 1e18, "1E+18"},
      {"#,###,##0.00", std::numeric_limits<double>::infinity(), "INF"},
      {"#,###,##0.00", -std::numeric_limits<double>::infinity(), "-INF"},
      {"#,###,##0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {"0.#####", 1.0 / 3, "0.33333"},
      {"#", 0.4, ""},
      {".00", 0.994, ".99"},
      {".00", 0.995, "1.00"},
      {"#,000000.0#", 5.25, "000,005.25"},
  };
  for (const auto &a : anchors)
    EXPECT_EQ(OutfeedFormatFloat(QString::fromLatin1(a.mask), a.value, Settings()),
              QString::fromLatin1(a.expected))
        << a.mask << ' ' << std::setprecision(17) << a.value;

  std::vector<double> values = AwkwardDoubles();
  // Mostly values that gain a digit by rounding, such as 99.995 to 100.00, or that lie around the
  // limit of 15 digits. 999999999999999999.0 has no exact double and is stored as 1e18, so it
  // already falls on the far side of the mask's limit.
  for (const double v : {0.5,        1.5,        2.5,    -0.5,     -2.5,
                         0.125,      9.995,      99.995, -999.995, 0.995,
                         0.0995,     9.5,        99.5,   999.5,    999999.5,
                         1e15 + 1,   1e15 + 0.5, 1e17,   9.99e17,  999999999999999999.0,
                         1e18 + 1e3, -0.0})
    values.push_back(v);
  values.push_back(std::numeric_limits<double>::infinity());
  values.push_back(-std::numeric_limits<double>::infinity());
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  // 130 required digits are far more than a double delivers, so nearly the whole text is filled
  // with zeros, longer than a short fixed buffer would hold.
  const QString wide = QString(130, u'0') + QStringLiteral(".00");
  const QString masks[] = {QStringLiteral("0"),
                           QStringLiteral("0.00"),
                           QStringLiteral("#,###,##0.00"),
                           QStringLiteral("#,###,##0"),
                           QStringLiteral("#,##0.000"),
                           QStringLiteral("0.#####"),
                           QStringLiteral("#"),
                           QStringLiteral(".00"),
                           QStringLiteral("#,000000.0#"),
                           QStringLiteral("000,000.00##;"),
                           QStringLiteral("00.0000000000"),
                           wide};
  const std::pair<QChar, QChar> separators[] = {
      {u'.', u','}, {u',', u'.'}, {u'.', QChar()}, {QChar(0x066B), QChar(0xA0)}};
  for (const QString &mask : masks)
    for (const auto &[decimal, thousand] : separators) {
      SCOPED_TRACE(testing::Message() << mask.left(20).toStdString() << ' '
                                      << int(decimal.unicode()) << ' ' << int(thousand.unicode()));
      const TOutfeedFormatSettings fs = Settings(decimal, thousand);
      // This object provides the expected texts. The free functions called with the same mask are
      // what is being tested against it.
      const TOutfeedNumberFormat general(mask);
      int failures = 0;
      for (const double value : values) {
        // AppendFloat() adds to the string it is given, so the expected text needs a new, empty
        // one for each value.
        QString want;
        general.AppendFloat(want, value, fs);
        const QString got = OutfeedFormatFloat(mask, value, fs);
        if (got != want && ++failures <= 5)
          ADD_FAILURE() << std::setprecision(17) << value << ": " << got.toStdString()
                        << " instead of " << want.toStdString();
        // The same value is also tried as an integer if it can be converted. The first condition
        // leaves out NaN and the infinities, the second what does not fit in 64 bits.
        if (std::isfinite(value) && std::fabs(value) < 9e18) {
          const auto integer = qint64(value);
          QString wantInteger;
          general.AppendInteger(wantInteger, integer, fs);
          const QString gotInteger = OutfeedFormatInteger(mask, integer, fs);
          if (gotInteger != wantInteger && ++failures <= 5)
            ADD_FAILURE() << integer << ": " << gotInteger.toStdString() << " instead of "
                          << wantInteger.toStdString();
        }
      }
      // The limit of 9e18 above leaves out the two ends of the 64-bit range, so they are tested
      // here directly, together with zero.
      for (const qint64 integer :
           {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(0)}) {
        QString wantInteger;
        general.AppendInteger(wantInteger, integer, fs);
        EXPECT_EQ(OutfeedFormatInteger(mask, integer, fs), wantInteger) << integer;
      }
      EXPECT_EQ(failures, 0);
    }
}
