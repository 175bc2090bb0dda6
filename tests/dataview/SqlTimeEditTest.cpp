/*
 * Checks the properties of the SQL time and interval edits without a widget. They build mask and
 * display format from the digits, the 12 or 24 hour form and the width of the hours; CheckChar and
 * Increment rewrite a text in place, and PrepareEditValue and DoPrepareDisplayValue convert
 * between text and value. Each test holds a SystemTimeSettings, because separators and designators
 * come from process-wide settings.
 */
#include "dataview/cxSqlTimeEdit.h"

#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"

#include <gtest/gtest.h>

namespace {

// The system settings the edits read, set for the test and put back after.
class SystemTimeSettings {
public:
  SystemTimeSettings() : FSaved(FormatSettings) {
    ChangeFormatSettings()->TimeAMString = QStringLiteral("AM");
    ChangeFormatSettings()->TimePMString = QStringLiteral("PM");
    ChangeFormatSettings()->TimeSeparator = QLatin1Char(':');
    // Set to a point so that the results do not hang on the machine's locale; the parsing test
    // changes it to a comma afterwards.
    ChangeFormatSettings()->DecimalSeparator = QLatin1Char('.');
  }
  ~SystemTimeSettings() { *ChangeFormatSettings() = FSaved; }

private:
  TFormatSettings FSaved;
};

// The parts are narrowed to 16 and 8 bits before they are encoded, so they must fit those types.
// ns counts nanoseconds.
TSqlDateTime Time(int h, int m, int s, int ns = 0) {
  TSqlDateTime t;
  EncodeSqlTimeChecked(int16_t(h), int8_t(m), int8_t(s), ns, t);
  return t;
}

} // namespace

TEST(SqlTimeEdit, FormatsAndMasksFollowDigitsAndForm) {
  SystemTimeSettings settings;
  TcxSqlTimeEditProperties p;
  // The last field is the blank character. It is 0 here, so an empty time reads 00:00:00 and not a
  // row of blanks.
  EXPECT_EQ(p.EditMask(), QStringLiteral("00:00:00;1;0"));
  EXPECT_EQ(p.DisplayFormat(), QStringLiteral("hh:nn:ss"));
  p.SetFracSecondsDigits(12);
  EXPECT_EQ(p.FracSecondsDigits(), 9);
  EXPECT_EQ(p.EditMask(), QStringLiteral("00:00:00.000000000;1;0"));
  EXPECT_EQ(p.DisplayFormat(), QStringLiteral("hh:nn:ss.zzzzzzzzz"));
  // With nine digits the last place is worth one nanosecond.
  EXPECT_EQ(p.FractionUnit(), 1);
  p.SetFracSecondsDigits(3);
  p.SetUse24HourFormat(false);
  EXPECT_EQ(p.DisplayFormat(), QStringLiteral("hh:nn:ss.zzz ampm"));
  EXPECT_EQ(p.EditMask(), QStringLiteral("00:00:00.000 cc;1;0"));
  // Eight characters of time, the point and three digits make 12; the designator and its space are
  // not counted.
  EXPECT_EQ(p.TimeTextLength(), 12);

  // An interval: two hour places for 0 to 99 hours (a time of day is typed
  // as one), four for a value beyond.
  TcxSqlTimeIntervalEditProperties i;
  i.SetFracSecondsDigits(3);
  EXPECT_EQ(i.DisplayFormat(), QStringLiteral("hh:nn:ss.zzz"));
  // The # lets the first hour place take a sign as well as a digit, which the mask of a time of
  // day does not.
  EXPECT_EQ(i.EditMask(), QStringLiteral("!#0:00:00.000;1;0"));
  EXPECT_EQ(i.Mask().EmptyText(), QStringLiteral("00:00:00.000"));
  // The result tells whether the form changed. -100 hours need the wide form, so it is true; 0120
  // finds that form in place and gives false; -9:59:59 fits two places again, sign included, and
  // gives true.
  EXPECT_TRUE(i.AdaptToValue(i.PrepareEditValue(QStringLiteral("-100:00:00"))));
  EXPECT_EQ(i.DisplayFormat(), QStringLiteral("hhhh:nn:ss.zzz"));
  EXPECT_EQ(i.EditMask(), QStringLiteral("!#000:00:00.000;1;0"));
  EXPECT_EQ(i.Mask().EmptyText(), QStringLiteral("0000:00:00.000"));
  EXPECT_FALSE(i.AdaptToValue(i.PrepareEditValue(QStringLiteral("0120:00:00"))));
  EXPECT_TRUE(i.AdaptToValue(i.PrepareEditValue(QStringLiteral("-9:59:59"))));
  EXPECT_EQ(i.EditMask(), QStringLiteral("!#0:00:00.000;1;0"));
}

TEST(SqlTimeEdit, TypingKeepsEachPartInRange) {
  SystemTimeSettings settings;
  TcxSqlTimeEditProperties p;
  TcxSqlTimeIntervalEditProperties interval, wide;
  // Sets the wide form directly, with no value to adapt to.
  wide.SetWideHours(true);
  struct Case {
    // A pointer, so that one table serves the time, the narrow and the wide interval.
    const TcxCustomSqlTimeEditProperties *props;
    QString text;
    int caret;
    QChar typed;
    bool accepted;
    // A digit stays if its part is then in range: 2 over 10 gives 20. Otherwise, in the first
    // place the second becomes 0 if that helps (29 to 20), or else the digit moves on (7 to 07).
    // In the second place the first becomes 0, so 5 in 20 gives 05.
    QString result;
    // One past the place that took the digit: 2 when the 7 moved to the second hour place, 1 when
    // a 2 stayed in the first.
    int caretAfter;
  } cases[] = {
      {&p, "00:00:00", 0, '7', true, "07:00:00", 2}, // the 7 lands in the second place
      {&p, "29:00:00", 0, '2', true, "20:00:00", 1}, // digit then "0"
      {&p, "10:00:00", 0, '2', true, "20:00:00", 1}, // in range as typed
      {&p, "20:00:00", 1, '5', true, "05:00:00", 2}, // later place: the previous turns 0
      {&p, "00:00:00", 3, '9', true, "00:09:00", 5}, // minutes likewise
      {&p, "00:50:00", 4, '9', true, "00:59:00", 5},
      {&p, "00:00:00", 2, '5', true, "00:50:00", 4},  // a separator is skipped
      {&p, "00:00:00", 0, 'x', false, "00:00:00", 0}, // letters never
      // A time of day types as one: 1, 2 give 12 hours.
      {&interval, "00:00:00", 0, '1', true, "10:00:00", 1},
      {&interval, "10:00:00", 1, '2', true, "12:00:00", 2},
      {&interval, "00:00:00", 0, '9', true, "90:00:00", 1},
      {&interval, "00:00:00", 0, '-', true, "-0:00:00", 1},
      // Beyond the type the hours stay as typed, to be refused on leaving;
      // never clipped to 838.
      {&wide, "0000:00:00", 0, '9', true, "9000:00:00", 1},
      {&wide, "0000:00:00", 1, '9', true, "0900:00:00", 2},
      {&wide, "0000:00:00", 0, '-', true, "-000:00:00", 1},
      {&wide, "0100:00:00", 1, '5', true, "0500:00:00", 2},
  };
  for (const Case &c : cases) {
    // CheckChar changes both text and caret, so each case works on copies and the messages can
    // still name the start text.
    QString text = c.text;
    int caret = c.caret;
    EXPECT_EQ(c.props->CheckChar(text, caret, c.typed), c.accepted) << c.text.toStdString();
    EXPECT_EQ(text, c.result) << c.text.toStdString() << " " << char(c.typed.unicode());
    if (c.accepted) {
      EXPECT_EQ(caret, c.caretAfter) << c.text.toStdString();
    }
  }
}

TEST(SqlTimeEdit, AmPmPartTakesOnlyTheDesignators) {
  SystemTimeSettings settings;
  TcxSqlTimeEditProperties p;
  p.SetUse24HourFormat(false);
  QString text = QStringLiteral("10:00:00 AM");
  // Position 9 is the first letter of the designator. One p fills both places in capitals and
  // moves the caret to the end.
  int caret = 9;
  EXPECT_TRUE(p.CheckChar(text, caret, QLatin1Char('p')));
  EXPECT_EQ(text, QStringLiteral("10:00:00 PM"));
  EXPECT_EQ(caret, 11);
  caret = 9;
  EXPECT_FALSE(p.CheckChar(text, caret, QLatin1Char('X')));
  EXPECT_EQ(text, QStringLiteral("10:00:00 PM"));
  EXPECT_EQ(p.ValueOf(p.PrepareEditValue(text)).Hour, 22);
  // 12 AM is the hour after midnight, so the hour is 0 and not 12.
  EXPECT_EQ(p.ValueOf(p.PrepareEditValue(QStringLiteral("12:30:00 AM"))).Hour, 0);
}

TEST(SqlTimeEdit, ParsingReadsShortTextsAndPointFractionsUnderACommaLocale) {
  SystemTimeSettings settings;
  ChangeFormatSettings()->DecimalSeparator = QLatin1Char(',');
  TcxSqlTimeEditProperties p;
  p.SetFracSecondsDigits(6);
  // A text of hours alone is enough; the parts left out are zero.
  EXPECT_TRUE(SameSqlDateTime(p.ValueOf(p.PrepareEditValue(QStringLiteral("12"))), Time(12, 0, 0)));
  const TSqlDateTime t = p.ValueOf(p.PrepareEditValue(QStringLiteral("10:20:30.123456")));
  EXPECT_TRUE(SameSqlDateTime(t, Time(10, 20, 30, 123456000)));
  // The process-wide settings are left as they were.
  EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(p.DoPrepareDisplayValue(VarSqlDateTimeCreate(t), false),
            QStringLiteral("10:20:30.123456"));
  // Text that does not parse is the zero time; a foreign value is refused.
  EXPECT_TRUE(IsZeroSqlDateTime(p.ValueOf(p.PrepareEditValue(QStringLiteral("ab:cd")))));
  // A plain number is not taken as a count of hours or seconds; a value of the wrong type throws.
  EXPECT_THROW(p.DoPrepareDisplayValue(QVariant(12), false), EConvertError);
  // For null the second argument decides: true gives the zero time in full, false gives an empty
  // text.
  EXPECT_EQ(p.DoPrepareDisplayValue(QVariant(), true), QStringLiteral("00:00:00.000000"));
  EXPECT_EQ(p.DoPrepareDisplayValue(QVariant(), false), QString());
  QString bad = QStringLiteral("25:00:00.000000"), error;
  EXPECT_FALSE(p.ValidateDisplayValue(bad, error));
  EXPECT_EQ(error, QStringLiteral("Could not convert to time"));
}

TEST(SqlTimeEdit, SpinningWrapsOnlyWhenCircular) {
  SystemTimeSettings settings;
  TcxSqlTimeEditProperties p;
  int selStart, selLength;
  QString text = QStringLiteral("23:59:30");
  // Position 4 lies in the minutes. One more minute would carry past 23:59, so without Circular
  // the call returns false and leaves the text alone.
  EXPECT_FALSE(p.Increment(text, 4, true, false, selStart, selLength));
  EXPECT_EQ(text, QStringLiteral("23:59:30"));
  p.SetCircular(true);
  EXPECT_TRUE(p.Increment(text, 4, true, false, selStart, selLength));
  // The carry runs through the hours as well: 23:59 goes to 00:00, while the seconds keep their
  // 30.
  EXPECT_EQ(text, QStringLiteral("00:00:30"));
  EXPECT_EQ(selStart, 4); // the last place of the minutes
  EXPECT_TRUE(p.Increment(text, 4, false, false, selStart, selLength));
  EXPECT_EQ(text, QStringLiteral("23:59:30"));
  text = QStringLiteral("10:00:00");
  // With the fourth argument true a step is ten units, here 00 to 10 seconds.
  EXPECT_TRUE(p.Increment(text, 7, true, true, selStart, selLength));
  EXPECT_EQ(text, QStringLiteral("10:00:10"));
  text = QStringLiteral("xx");
  EXPECT_THROW(p.Increment(text, 0, true, false, selStart, selLength), EConvertError);
}

TEST(SqlTimeEdit, IntervalKeepsTheServerLimits) {
  SystemTimeSettings settings;
  TcxSqlTimeIntervalEditProperties p;
  p.SetWideHours(true);
  const TSqlDateTime low = p.ValueOf(p.PrepareEditValue(QStringLiteral("-838:59:59")));
  const TSqlDateTime high = p.ValueOf(p.PrepareEditValue(QStringLiteral("0838:59:59")));
  // Both limits are nanosecond counts. 838:59:59 is 3020399 seconds, and the lower limit is the
  // same with a minus.
  EXPECT_EQ(SqlTimeToNanoSeconds(low), p.MinValue());
  EXPECT_EQ(SqlTimeToNanoSeconds(high), p.MaxValue());
  // The value is of the interval type even for one hour, which a time of day could hold too.
  EXPECT_TRUE(VarIsSqlTimeInterval(p.PrepareEditValue(QStringLiteral("0001:00:00"))));
  EXPECT_EQ(p.DoPrepareDisplayValue(VarSqlTimeIntervalCreate(low), false),
            QStringLiteral("-838:59:59"));
  QString beyond = QStringLiteral("0839:00:00");
  EXPECT_FALSE(p.IsDisplayValueValid(beyond));
  QString error;
  EXPECT_FALSE(p.ValidateDisplayValue(beyond, error));
  EXPECT_EQ(error.toStdString(),
            "'0839:00:00' is outside the range of TIME values (-838:59:59 to 838:59:59)");
  int s, l;
  QString text = QStringLiteral("0838:30:00");
  // An hour more would be 839:30:00, above the upper limit, so the step is refused.
  EXPECT_FALSE(p.Increment(text, 0, true, false, s, l));
  text = QStringLiteral("-001:00:00");
  EXPECT_TRUE(p.Increment(text, 0, true, false, s, l));
  // Stepping up from -1 hour reaches zero, and the place of the sign becomes a digit again.
  EXPECT_EQ(text, QStringLiteral("0000:00:00"));
}
