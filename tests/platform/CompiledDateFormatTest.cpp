// The compiled date writer against the format interpreter: the same text for
// every format and value, with the options of the server's date-time texts
// (each z a digit of the fraction, hours as many digits as h's) and those of
// FormatDateTime (milliseconds, hours of the day, era years).

#include "platform/rtl/CompiledDateFormat.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct TSample {
  TDateTimeFormatFields Fields;
  int DayOfWeek; // 0: the value has no day (the zero value)
};

const TSample kSamples[] = {
    {{2024, 3, 5, 14, 7, 9, 123456789}, 3},
    {{1999, 12, 31, 23, 59, 59, 999999999}, 6},
    {{2024, 1, 1, 0, 0, 0, 0}, 2},      // midnight: 12 AM
    {{2024, 6, 15, 12, 30, 0, 5000000}, 7}, // noon: 12 PM
    {{5, 2, 9, 1, 2, 3, 40}, 4},        // a small year, a few nanoseconds
    {{0, 0, 0, 0, 0, 0, 0}, 0},         // the zero value: no day names
    {{2024, 0, 0, 0, 0, 0, 0}, 0},      // a date with no month or day
    {{0, 0, 0, 30, 5, 6, 0}, 0},        // a time of more than a day
    {{0, 0, 0, 838, 59, 59, 0}, 0},
    {{0, 0, 0, -1, 2, 3, 500000000}, 0}, // negative times: the sign once
    {{0, 0, 0, 0, -2, 3, 0}, 0},
    {{0, 0, 0, 0, 0, 0, -7000000}, 0},
};

const char *const kFormats[] = {
    // numbers, separators and literal text
    "yyyy-mm-dd", "dd/mm/yyyy", "m/d/yy", "d.m.y hh:nn:ss", "yyyymmddhhnnss", "mm:hh:mm",
    "yyyy-mm-dd hh:mm:ss.zzz", "h:m:s.z", "hh 'h' nn \"min\" ss", "x-y-q 'it''s'", "'unclosed",
    "\"open", "b w q , ; % # _", "hhhh:nnnn:ssss", "hhh", "yyyyy yyy y", "ddd/",
    // fractions of every length
    "s.z", "s.zz", "s.zzz", "s.zzzz", "s.zzzzzz", "s.zzzzzzzzz", "s.zzzzzzzzzzzz",
    // names of months and days
    "dd mmm yyyy", "d MMM yyyy", "ddd dd/MM/yy", "dddd, mmmm d", "mmmmm", "aaa aaaa", "AAA",
    "a b", "Aa",
    // day halves and the 12-hour clock
    "h:nn am/pm", "hh:nn:ss AM/PM", "h a/p", "h A/P", "h ampm", "h AMPM", "hh 'x' am/pm",
    "h:nn \"am/pm\" h", "am/pm h", "h h am/pm", "h:mm:ss.zzz AMPM",
    // era years and eras
    "e", "ee", "eee", "g gg yyyy",
    // formats within the format: the interpreter's own
    "c", "t", "tt", "ddddd", "dddddd", "ddddd t", ""};

TFormatSettings Settings(QChar DateSeparator, QChar TimeSeparator) {
  TFormatSettings s = TFormatSettings::FromLocale(QLocale(QStringLiteral("en_US")));
  s.DateSeparator = DateSeparator;
  s.TimeSeparator = TimeSeparator;
  s.TimeAMString = QStringLiteral("vorm.");
  s.TimePMString = QStringLiteral("nachm.");
  return s;
}

TDateTimeFormatOptions ServerTexts() {
  return TDateTimeFormatOptions();
}

TDateTimeFormatOptions DateTimeTexts() {
  TDateTimeFormatOptions o;
  o.HoursOfDay = true;
  o.Milliseconds = true;
  o.EraYear = true;
  return o;
}

} // namespace

TEST(CompiledDateFormat, WritesWhatTheInterpreterWrites) {
  const QString nested[] = {"c", "t", "tt", "ddddd", "dddddd", "ddddd t", ""};
  int compiledTexts = 0;
  for (const TDateTimeFormatOptions &kind : {ServerTexts(), DateTimeTexts()}) {
    for (const auto &[dateSep, timeSep] : {std::pair{QChar(u'/'), QChar(u':')},
                                           std::pair{QChar(u'.'), QChar(u'-')},
                                           std::pair{QChar(), QChar()}}) {
      const TFormatSettings settings = Settings(dateSep, timeSep);
      for (const char *f : kFormats) {
        const QString format = QString::fromUtf8(f);
        const TCompiledDateFormat compiled(format, settings, kind);
        EXPECT_EQ(compiled.Compiled(), !std::count(std::begin(nested), std::end(nested), format))
            << f;
        EXPECT_TRUE(compiled.Fits(format, settings, kind));
        for (const TSample &sample : kSamples) {
          TDateTimeFormatOptions options = kind;
          options.DayOfWeek = [&sample] { return sample.DayOfWeek; };
          const QString expected = FormatDateTimeFields(format, sample.Fields, settings, options);
          SCOPED_TRACE(testing::Message()
                       << f << " " << sample.Fields.Year << "-" << sample.Fields.Month << "-"
                       << sample.Fields.Day << " " << sample.Fields.Hour << ":"
                       << sample.Fields.Minute << ":" << sample.Fields.Second << "."
                       << sample.Fields.Fractions << (kind.Milliseconds ? " (ms)" : ""));
          EXPECT_EQ(compiled.Text(sample.Fields, options.DayOfWeek).toStdString(),
                    expected.toStdString());
          QString text;
          if (compiled.Write(sample.Fields, options.DayOfWeek, text)) {
            ++compiledTexts;
            EXPECT_EQ(text.toStdString(), expected.toStdString());
          }
        }
      }
    }
  }
  // The steps, not the interpreter, wrote most of them.
  EXPECT_GT(compiledTexts, 2000);
}

TEST(CompiledDateFormat, FitsOnlyTheSameFormatSettingsAndKind) {
  const TFormatSettings settings = Settings(QChar(u'/'), QChar(u':'));
  const TCompiledDateFormat compiled(QStringLiteral("dd/mm/yyyy h ampm"), settings, ServerTexts());
  EXPECT_FALSE(compiled.Fits(QStringLiteral("dd/mm/yy h ampm"), settings, ServerTexts()));
  EXPECT_FALSE(compiled.Fits(compiled.Format(), settings, DateTimeTexts()));
  TFormatSettings other = settings;
  other.DateSeparator = QLatin1Char('-');
  EXPECT_FALSE(compiled.Fits(compiled.Format(), other, ServerTexts()));
  other = settings;
  other.TimePMString = QStringLiteral("PM");
  EXPECT_FALSE(compiled.Fits(compiled.Format(), other, ServerTexts()));
  other = settings;
  other.LongMonthNames[0] = QStringLiteral("Jan.");
  EXPECT_FALSE(compiled.Fits(compiled.Format(), other, ServerTexts()));
}

TEST(CompiledDateFormat, LongNamesLeaveTheTextToTheInterpreter) {
  TFormatSettings settings = Settings(QChar(u'/'), QChar(u':'));
  for (QString &name : settings.LongMonthNames)
    name = QString(70, u'm');
  const QString format = QStringLiteral("mmmm d, yyyy mmmm mmmm");
  const TCompiledDateFormat compiled(format, settings, ServerTexts());
  ASSERT_TRUE(compiled.Compiled());
  const TSample &sample = kSamples[0];
  QString text;
  EXPECT_FALSE(compiled.Write(sample.Fields, nullptr, text));
  EXPECT_EQ(compiled.Text(sample.Fields, nullptr),
            FormatDateTimeFields(format, sample.Fields, settings, ServerTexts()));
  EXPECT_EQ(compiled.Text(sample.Fields, nullptr).size(), 3 * 70 + 10);
}

// A value's text is the text of the steps that read the date alone followed
// by that of the others; those first steps give the same text for any time
// of the day.
TEST(CompiledDateFormat, TheDateStepsAndTheOthersMakeTheWholeText) {
  int split = 0;
  for (const TDateTimeFormatOptions &kind : {ServerTexts(), DateTimeTexts()}) {
    const TFormatSettings settings = Settings(QChar(u'/'), QChar(u':'));
    for (const char *f : kFormats) {
      const TCompiledDateFormat compiled(QString::fromUtf8(f), settings, kind);
      if (!compiled.Compiled())
        continue;
      const int dateSteps = compiled.DateStepCount();
      ASSERT_GE(dateSteps, 0);
      ASSERT_LE(dateSteps, compiled.StepCount());
      for (const TSample &sample : kSamples) {
        SCOPED_TRACE(testing::Message() << f << " " << sample.Fields.Year << " "
                                        << sample.Fields.Hour << ":" << sample.Fields.Minute);
        const auto dayOfWeek = [&sample] { return sample.DayOfWeek; };
        QString whole, parts;
        const bool written = compiled.Append(sample.Fields, dayOfWeek, whole);
        EXPECT_EQ(compiled.AppendSteps(sample.Fields, dayOfWeek, parts, 0, dateSteps) &&
                      compiled.AppendSteps(sample.Fields, dayOfWeek, parts, dateSteps,
                                           compiled.StepCount()),
                  written);
        if (!written)
          continue;
        EXPECT_EQ(parts.toStdString(), whole.toStdString());
        TDateTimeFormatFields otherTime = sample.Fields;
        otherTime.Hour = (otherTime.Hour + 13) % 24;
        otherTime.Minute = 41;
        otherTime.Second = 17;
        otherTime.Fractions = 250000000;
        QString first, firstOther;
        ASSERT_TRUE(compiled.AppendSteps(sample.Fields, dayOfWeek, first, 0, dateSteps));
        ASSERT_TRUE(compiled.AppendSteps(otherTime, dayOfWeek, firstOther, 0, dateSteps));
        EXPECT_EQ(first.toStdString(), firstOther.toStdString());
        split += dateSteps > 0 && dateSteps < compiled.StepCount();
      }
    }
  }
  // The date-time formats among them have both parts.
  EXPECT_GT(split, 50);
}

// Append adds the value's text after what the text holds, whatever its
// storage (none, a literal's, its own); a format that writes nothing leaves
// the text as it was, a null text null.
TEST(CompiledDateFormat, AppendAddsToWhatTheTextHolds) {
  const TFormatSettings settings = Settings(QChar(u'/'), QChar(u':'));
  const TCompiledDateFormat date(QStringLiteral("yyyy-mm-dd"), settings, ServerTexts());
  const TCompiledDateFormat nothing(QStringLiteral("g"), settings, ServerTexts());
  ASSERT_TRUE(date.Compiled());
  ASSERT_TRUE(nothing.Compiled());
  const TSample &sample = kSamples[0];
  QString reserved;
  reserved.reserve(64);
  const QString texts[] = {QString(), QStringLiteral(""), QStringLiteral("on "),
                           QString::fromLatin1("on "), reserved};
  for (const QString &before : texts) {
    SCOPED_TRACE(before.toStdString());
    QString text = before;
    ASSERT_TRUE(date.Append(sample.Fields, nullptr, text));
    EXPECT_EQ(text.toStdString(), before.toStdString() + "2024-03-05");
    text = before;
    ASSERT_TRUE(nothing.Append(sample.Fields, nullptr, text));
    EXPECT_EQ(text.toStdString(), before.toStdString());
    EXPECT_EQ(text.isNull(), before.isNull());
  }
  QString written = QStringLiteral("kept");
  ASSERT_TRUE(date.Write(sample.Fields, nullptr, written));
  EXPECT_EQ(written.toStdString(), "2024-03-05");
}
