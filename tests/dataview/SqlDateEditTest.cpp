/*
 * Checks the rules of the SQL date edit without a widget: TcxSqlDateEditProperties builds masks,
 * formats and the blank text, and TcxSqlDateEditCore turns text into a value and back by those
 * properties. The properties read the process-wide format settings, so each test first puts an
 * IsoDateSettings on the stack, which fixes the formats and restores them at the end. Tests that
 * need the current time replace the core's Now with a fixed clock before they use it.
 */
#include "dataview/cxSqlDateEdit.h"

#include "dataaccess/sqltime/SqlDateTimeVariantType.h"

#include <gtest/gtest.h>

namespace {

class IsoDateSettings {
public:
  // The copy is taken in the initializer list, before the body changes the shared settings; taken
  // later, it would save the test's own formats.
  explicit IsoDateSettings(bool twelveHour = false) : FSaved(FormatSettings) {
    ChangeFormatSettings()->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    ChangeFormatSettings()->DateSeparator = QLatin1Char('-');
    ChangeFormatSettings()->TimeSeparator = QLatin1Char(':');
    ChangeFormatSettings()->LongTimeFormat =
        twelveHour ? QStringLiteral("h:nn:ss AMPM") : QStringLiteral("hh:nn:ss");
    ChangeFormatSettings()->TimeAMString = QStringLiteral("AM");
    ChangeFormatSettings()->TimePMString = QStringLiteral("PM");
  }
  // Puts the whole record back, also when an ASSERT leaves the test early, so later tests in the
  // process see the settings they started with.
  ~IsoDateSettings() { *ChangeFormatSettings() = FSaved; }

private:
  TFormatSettings FSaved;
};

// The time parts are assigned straight into the fields with no range check, so the caller passes
// parts that fit. ns counts nanoseconds: .123456 of a second is 123456000.
TSqlDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0) {
  TSqlDateTime v;
  EncodeSqlDate(uint16_t(y), uint16_t(mo), uint16_t(d), v);
  v.Hour = int16_t(h);
  v.Minute = int8_t(mi);
  v.Second = int8_t(s);
  v.Fractions = ns;
  return v;
}

// The time of day is not zero on purpose of comparison: a result of 2021-03-04 00:00:00 shows that
// the date alone was taken from the clock.
const TSqlDateTime FixedNow = At(2021, 3, 4, 5, 6, 7);

} // namespace

TEST(SqlDateEdit, MasksComeFromTheSystemFormats) {
  IsoDateSettings iso;
  TcxSqlDateEditProperties p;
  EXPECT_EQ(p.EditMask(), QStringLiteral("!0000\\-00\\-00;1;_"));
  EXPECT_EQ(p.DisplayFormat(), QStringLiteral("yyyy-mm-dd"));
  p.SetKind(ckDateTime);
  p.SetFracSecondsDigits(6);
  // With a time part the blank character of the mask changes from an underscore to a space.
  EXPECT_EQ(p.EditMask(), QStringLiteral("!0000\\-00\\-00 99:99:99.999999;1; "));
  // Blanks in the date part, the zero time in the time part.
  EXPECT_EQ(p.EmptyText(), QStringLiteral("    -  -   00:00:00.000000"));
  EXPECT_EQ(p.DateButtons(), btnClear | btnNow);
  // Digits beyond nine are cut to nine, as the fraction is held in nanoseconds.
  p.SetFracSecondsDigits(15);
  EXPECT_EQ(p.FracSecondsDigits(), 9);
}

TEST(SqlDateEdit, TwelveHourSystemFormatPutsAmPmIntoTheMask) {
  IsoDateSettings iso(true);
  TcxSqlDateEditProperties p;
  p.SetKind(ckDateTime);
  EXPECT_EQ(p.EditMask(), QStringLiteral("!0000\\-00\\-00 99:99:99 cc;1; "));
  EXPECT_TRUE(p.DisplayFormat().endsWith(QStringLiteral(" ampm")));
  TcxSqlDateEditCore core(p);
  // 22:15 must come out as 10:15 PM, which ties the hour shown to the designator.
  core.SetDate(At(2020, 5, 1, 22, 15));
  EXPECT_EQ(core.DisplayText(true), QStringLiteral("2020-05-01 10:15:00 PM"));
}

TEST(SqlDateEdit, ZeroDateFollowsDateOnError) {
  IsoDateSettings iso;
  TcxSqlDateEditProperties p;
  TcxSqlDateEditCore core(p);
  core.Now = [] { return FixedNow; };
  for (TDateOnError mode : {deNoChange, deNull}) {
    p.SetDateOnError(mode);
    EXPECT_TRUE(core.PrepareEditValue(QStringLiteral("0000-00-00")).isNull());
  }
  p.SetDateOnError(deToday);
  EXPECT_TRUE(
      SameSqlDateTime(VarToSqlDateTime(core.PrepareEditValue("0000-00-00")), At(2021, 3, 4)));
  // A blank text is no error, so it gives null even while deToday is set.
  EXPECT_TRUE(core.PrepareEditValue(p.EmptyText()).isNull());
}

TEST(SqlDateEdit, SaveTimeKeepsTheTimeOfDayOfThePreviousValue) {
  IsoDateSettings iso;
  for (bool save : {true, false}) {
    TcxSqlDateEditProperties p;
    p.SetSaveTime(save);
    TcxSqlDateEditCore core(p);
    core.SetDate(At(2020, 5, 1, 10, 30));
    QString text = QStringLiteral("2020-06-01"), error;
    ASSERT_TRUE(core.ValidateDisplayValue(text, error));
    // The typed text has no time. With SaveTime the old 10:30 is carried over to June 1, without
    // it the value falls to midnight.
    EXPECT_TRUE(SameSqlDateTime(core.Date(), save ? At(2020, 6, 1, 10, 30) : At(2020, 6, 1)))
        << save;
    EXPECT_EQ(text, QStringLiteral("2020-06-01"));
  }
}

TEST(SqlDateEdit, InvalidEntryByDateOnError) {
  IsoDateSettings iso;
  TcxSqlDateEditProperties p;
  TcxSqlDateEditCore core(p);
  core.Now = [] { return FixedNow; };
  core.SetDate(At(2020, 5, 1));
  // Month 13 and day 45 fit the digit places of the mask, so the fault is found when the text is
  // validated.
  QString text = QStringLiteral("2020-13-45"), error;
  EXPECT_FALSE(core.ValidateDisplayValue(text, error));
  EXPECT_EQ(error, QStringLiteral("Invalid Date: type it as yyyy-mm-dd"));
  EXPECT_EQ(text, QStringLiteral("2020-05-01")); // the previous text returns
  p.SetDateOnError(deNull);
  text = QStringLiteral("2020-99-99");
  // Under deNull and deToday the entry counts as accepted: the call returns true and the
  // replacement becomes the value.
  EXPECT_TRUE(core.ValidateDisplayValue(text, error));
  EXPECT_TRUE(core.EditValue().isNull());
  p.SetDateOnError(deToday);
  text = QStringLiteral("2020-99-99");
  EXPECT_TRUE(core.ValidateDisplayValue(text, error));
  EXPECT_TRUE(SameSqlDateTime(SqlDateTimeDatePart(core.Date()), At(2021, 3, 4)));
  // A string is not an SQL date value, so formatting it throws instead of showing it as it is.
  EXPECT_THROW(p.DoPrepareDisplayValue(QVariant(QStringLiteral("x")), false), EConvertError);
}

TEST(SqlDateEdit, DateTimeTakesSixFractionDigitsAndDropsDownOnToday) {
  IsoDateSettings iso;
  TcxSqlDateEditProperties p;
  p.SetKind(ckDateTime);
  p.SetFracSecondsDigits(6);
  TcxSqlDateEditCore core(p);
  core.Now = [] { return FixedNow; };
  const TSqlDateDropDown empty = core.DropDown(core.Date());
  EXPECT_TRUE(SameSqlDateTime(empty.CalendarDate, At(2021, 3, 4)));
  // The drop-down of an empty value takes its date from Now but not its time, which would be
  // 05:06:07.
  EXPECT_TRUE(IsZeroSqlDateTime(empty.Time));
  QString text = QStringLiteral("2020-05-01 10:20:30.123456"), error;
  ASSERT_TRUE(core.ValidateDisplayValue(text, error)) << error.toStdString();
  EXPECT_TRUE(SameSqlDateTime(core.Date(), At(2020, 5, 1, 10, 20, 30, 123456000)));
  EXPECT_EQ(text, QStringLiteral("2020-05-01 10:20:30.123456"));
  // The calendar's choice takes its own time of day.
  const QVariant chosen = core.ChosenValue(At(2020, 7, 8), At(0, 0, 0, 1, 2, 3));
  EXPECT_TRUE(SameSqlDateTime(VarToSqlDateTime(chosen), At(2020, 7, 8, 1, 2, 3)));
  // Typing into the time part follows the time edit's rules.
  text = p.EmptyText();
  // Position 11 is the first hour place, after ten date characters and a space. 70 is no hour, so
  // the 7 goes to the second place.
  int caret = 11;
  EXPECT_TRUE(p.CheckChar(text, caret, QLatin1Char('7')));
  EXPECT_EQ(text.mid(11, 2), QStringLiteral("07"));
}

TEST(SqlDateEdit, BoundsClampTheValue) {
  IsoDateSettings iso;
  TcxSqlDateEditProperties p;
  p.SetMinDate(At(2000, 1, 1));
  p.SetMaxDate(At(2010, 1, 1));
  TcxSqlDateEditCore core(p);
  core.SetDate(At(1990, 1, 1));
  core.ClampToBounds();
  EXPECT_TRUE(SameSqlDateTime(core.Date(), At(2000, 1, 1)));
  // Null is not below the minimum: clamping leaves it null and does not turn it into 2000-01-01.
  core.Clear();
  core.ClampToBounds();
  EXPECT_TRUE(core.EditValue().isNull());
}
