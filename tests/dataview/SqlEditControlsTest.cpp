/*
 * Drives the real edit widgets with key and mouse input and compares the text shown with the value
 * taken. A key changes the text in place under the mask; ValidateEdit then turns the text into the
 * value, or reports a message through OnValidationError and brings the previous text back. After a
 * change to Properties the tests call PropertiesChanged on the edit before they go on. The last
 * test binds two editors to a live query, where a change of focus writes the field and Post sends
 * the row to the server.
 */
#include "dataview/cxSqlDateEdit.h"

#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

namespace {

class Settings {
public:
  // Saves the shared settings before changing them, since the edits read their separators and
  // formats from there.
  Settings() : FSaved(FormatSettings) {
    ChangeFormatSettings()->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    ChangeFormatSettings()->DateSeparator = QLatin1Char('-');
    ChangeFormatSettings()->TimeSeparator = QLatin1Char(':');
    ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
  }
  // Declared first in a test, the object is destroyed last, so the edits are gone before the
  // formats change back.
  ~Settings() { *ChangeFormatSettings() = FSaved; }

private:
  TFormatSettings FSaved;
};

// A zero date with a time, as At(0, 0, 0, 8, 40), is the form in which a time edit's value is
// compared.
TSqlDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0) {
  TSqlDateTime v;
  EncodeSqlDate(uint16_t(y), uint16_t(mo), uint16_t(d), v);
  v.Hour = int16_t(h);
  v.Minute = int8_t(mi);
  v.Second = int8_t(s);
  v.Fractions = ns;
  return v;
}

} // namespace

TEST(SqlTimeEditControl, KeysTypeAndSpinThePartUnderTheCaret) {
  Settings settings;
  TcxSqlTimeEdit edit;
  edit.show();
  edit.setFocus();
  EXPECT_EQ(edit.text(), QStringLiteral("00:00:00"));
  edit.setCursorPosition(0);
  // 70 is no hour, so the 7 lands in the second place and the caret stands behind the hours.
  QTest::keyClick(&edit, Qt::Key_7);
  EXPECT_EQ(edit.text(), QStringLiteral("07:00:00"));
  // The caret is at the separator, which is skipped: 4 and 5 fill the minutes.
  QTest::keyClicks(&edit, QStringLiteral("45"));
  EXPECT_EQ(edit.text(), QStringLiteral("07:45:00"));
  // Backspace puts a 0 in the place before the caret instead of removing a character, so the text
  // keeps its length and 45 becomes 40.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), QStringLiteral("07:40:00"));
  edit.setCursorPosition(1);
  // The caret at 1 is within the hours, so Up adds an hour and leaves the minutes alone.
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), QStringLiteral("08:40:00"));
  ASSERT_TRUE(edit.ValidateEdit());
  EXPECT_TRUE(SameSqlDateTime(edit.Time(), At(0, 0, 0, 8, 40)));
}

TEST(SqlTimeEditControl, IntervalWidensItsHoursForAValueBeyondADay) {
  TcxSqlTimeIntervalEdit edit;
  edit.show();
  edit.setFocus();
  // A time of day types as one: 123456 is 12:34:56.
  edit.setCursorPosition(0);
  QTest::keyClicks(&edit, QStringLiteral("123456"));
  EXPECT_EQ(edit.text(), QStringLiteral("12:34:56"));
  ASSERT_TRUE(edit.ValidateEdit());
  EXPECT_EQ(SqlTimeToNanoSeconds(edit.Time()), (12LL * 3600 + 34 * 60 + 56) * 1000000000);
  edit.setCursorPosition(0);
  // The minus takes the first hour place and replaces its digit: 12:34:56 becomes -2:34:56, not
  // -12:34:56. The value expected below has two hours for that reason.
  QTest::keyClick(&edit, Qt::Key_Minus);
  ASSERT_TRUE(edit.ValidateEdit());
  EXPECT_EQ(SqlTimeToNanoSeconds(edit.Time()), -(2LL * 3600 + 34 * 60 + 56) * 1000000000);
  // A value beyond 99 hours shows its four places; more than the type
  // holds is refused with a message, the value kept.
  edit.SetTime(
      edit.Properties().ValueOf(edit.Properties().PrepareEditValue(QStringLiteral("-100:00:00"))));
  EXPECT_EQ(edit.text(), QStringLiteral("-100:00:00"));
  QString message;
  edit.OnValidationError = [&](const QString &m) { message = m; };
  edit.setCursorPosition(0);
  // The 9 is typed over the sign and gives 9100 hours. Typing lets this stand; the range is
  // checked when the edit is validated.
  QTest::keyClick(&edit, Qt::Key_9);
  EXPECT_EQ(edit.text(), QStringLiteral("9100:00:00"));
  QString error;
  // CheckEdit hands the error to the caller, while ValidateEdit passes the same message to the
  // handler; the comparison below ties the two together.
  EXPECT_FALSE(edit.CheckEdit(error));
  EXPECT_FALSE(edit.ValidateEdit());
  EXPECT_EQ(message, error);
  EXPECT_TRUE(message.contains(QStringLiteral("outside the range of TIME")))
      << message.toStdString();
  // The failed ValidateEdit has put the text of the last good value back.
  EXPECT_EQ(edit.text(), QStringLiteral("-100:00:00"));
}

// Keys typed over a whole selected text, as an editor opened by typing
// into a cell has it; "<" is Backspace, ">" Delete, "^" Home. The text left
// is the value taken, as the user typed it.
TEST(SqlTimeEditControl, KeysTypedWithOrWithoutSeparatorsGiveTheTimeTyped) {
  Settings settings;
  struct Case {
    bool interval;
    // Fraction digits of the edit; start must be written with as many.
    int digits;
    const char *start; // the value the editor holds
    const char *keys;
    // The hours widen and narrow with what is typed: 838 needs a third digit and shows as 0838,
    // while 5:6:7 typed over 0120:00:00 goes back to two places as 05:06:07.
    const char *shown;
    // The sign covers the whole time: -1:02:03 is -(3600 + 123), or -3723 seconds.
    qint64 seconds; // of the value taken
    // Written without a sign; the comparison at the end gives it the sign of seconds.
    int fraction;   // milliseconds
  } cases[] = {
      {true, 0, "01:02:03", "12:34:56", "12:34:56", 12 * 3600 + 34 * 60 + 56, 0},
      {true, 0, "01:02:03", "123456", "12:34:56", 12 * 3600 + 34 * 60 + 56, 0},
      {true, 0, "01:02:03", "838:59:59", "0838:59:59", 838 * 3600 + 59 * 60 + 59, 0},
      {true, 0, "01:02:03", "0838:59:59", "0838:59:59", 838 * 3600 + 59 * 60 + 59, 0},
      {true, 0, "01:02:03", "-01:02:03", "-1:02:03", -(3600 + 2 * 60 + 3), 0},
      {true, 0, "0120:00:00", "-100:30:00", "-100:30:00", -(100 * 3600 + 30 * 60), 0},
      {true, 0, "0120:00:00", "5:6:7", "05:06:07", 5 * 3600 + 6 * 60 + 7, 0},
      // a part not typed keeps its value
      {true, 0, "01:02:03", "7:45", "07:45:03", 7 * 3600 + 45 * 60 + 3, 0},
      {true, 3, "01:02:03.000", "12:34:56.789", "12:34:56.789", 12 * 3600 + 34 * 60 + 56, 789},
      {true, 3, "01:02:03.000", "12:34:56.7", "12:34:56.700", 12 * 3600 + 34 * 60 + 56, 700},
      {true, 3, "01:02:03.000", "123456789", "12:34:56.789", 12 * 3600 + 34 * 60 + 56, 789},
      {false, 3, "01:02:03.000", "12:34:56.789", "12:34:56.789", 12 * 3600 + 34 * 60 + 56, 789},
      {false, 0, "01:02:03", "9:5:0", "09:05:00", 9 * 3600 + 5 * 60, 0},
      // Backspace, Delete and Home edit the places; typing goes on from there
      {true, 0, "01:02:03", "12:34:56<<", "12:34:00", 12 * 3600 + 34 * 60, 0},
      {true, 0, "01:02:03", "12:34:56^>", "02:34:56", 2 * 3600 + 34 * 60 + 56, 0},
      {true, 0, "01:02:03", "12:34:56^9", "92:34:56", 92 * 3600 + 34 * 60 + 56, 0},
      {true, 0, "01:02:03", "12:34:56^838:0", "0838:00:56", 838 * 3600 + 56, 0},
      // what no time holds is refused key by key
      {true, 0, "01:02:03", "12:34:56:7", "12:34:56", 12 * 3600 + 34 * 60 + 56, 0},
      {false, 0, "01:02:03", "-5", "05:02:03", 5 * 3600 + 2 * 60 + 3, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.interval ? " interval" : " time"));
    std::unique_ptr<TcxCustomSqlTimeEdit> edit;
    if (c.interval)
      edit = std::make_unique<TcxSqlTimeIntervalEdit>();
    else
      edit = std::make_unique<TcxSqlTimeEdit>();
    edit->Properties().SetFracSecondsDigits(c.digits);
    // Called before the start value is set, so that a text such as 01:02:03.000 meets an edit
    // already set to three digits.
    edit->PropertiesChanged();
    edit->SetValue(edit->Properties().PrepareEditValue(QString::fromLatin1(c.start)));
    edit->show();
    edit->setFocus();
    // Typing over the selection does not empty the text: 7:45 over 01:02:03 leaves the seconds at
    // 03.
    edit->selectAll();
    // Each character goes to the widget as its own key, with the caret left where the key before
    // put it.
    for (const char *k = c.keys; *k; ++k) {
      if (*k == '<')
        QTest::keyClick(edit.get(), Qt::Key_Backspace);
      else if (*k == '>')
        QTest::keyClick(edit.get(), Qt::Key_Delete);
      else if (*k == '^')
        QTest::keyClick(edit.get(), Qt::Key_Home);
      else
        QTest::keyClicks(edit.get(), QString(QLatin1Char(*k)));
    }
    // Compared before ValidateEdit, so this is the text the keys alone have made.
    EXPECT_EQ(edit->text().toStdString(), c.shown);
    ASSERT_TRUE(edit->ValidateEdit());
    // For 12:34:56.789 this is 45296 seconds and 789 milliseconds, or 45296789000000 nanoseconds.
    EXPECT_EQ(SqlTimeToNanoSeconds(edit->Time()),
              c.seconds * 1000000000LL + (c.seconds < 0 ? -1 : 1) * c.fraction * 1000000LL);
  }
}

TEST(SqlDateEditControl, EmptyDateTimeDropsDownOnTodayAndNowFillsTheTime) {
  Settings settings;
  TcxSqlDateEdit edit;
  edit.Properties().SetKind(ckDateTime);
  edit.Properties().SetFracSecondsDigits(6);
  edit.PropertiesChanged();
  // Nine fraction digits against the edit's six, so that value and text can be told apart below.
  const TSqlDateTime now = At(2021, 3, 4, 5, 6, 7, 123456789);
  edit.Core().Now = [now] { return now; };
  edit.show();
  edit.DropDown();
  TcxPopupSqlCalendar *calendar = edit.PopupCalendar();
  // The calendar is used through this pointer from here on, so the test must stop if there is
  // none.
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->Calendar()->selectedDate(), QDate(2021, 3, 4));
  EXPECT_EQ(calendar->Calendar()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
  EXPECT_EQ(calendar->TimeEdit()->text(), QStringLiteral("00:00:00.000000"));
  // isVisibleTo asks whether the button would show inside the calendar, whatever the state of the
  // windows around it. A date with time offers Now in place of Today.
  EXPECT_TRUE(calendar->Button(btnNow)->isVisibleTo(calendar));
  EXPECT_FALSE(calendar->Button(btnToday)->isVisibleTo(calendar));
  calendar->Button(btnNow)->click();
  // The value keeps all nine digits of the clock; the text cuts them to .123456 and does not round
  // to .123457.
  EXPECT_TRUE(SameSqlDateTime(edit.Date(), now));
  EXPECT_EQ(edit.text(), QStringLiteral("2021-03-04 05:06:07.123456"));
}

TEST(SqlDateEditControl, InvalidEntryShowsInvalidDateAndThePreviousTextReturns) {
  Settings settings;
  TcxSqlDateEdit edit;
  edit.SetDate(At(2020, 5, 1));
  QString shown;
  edit.OnValidationError = [&](const QString &m) { shown = m; };
  edit.show();
  edit.setFocus();
  // Position 5 is the first month place. The four digits fill month and day across the separator,
  // and unlike the parts of a time, 13 and 99 stay as typed until validation.
  edit.setCursorPosition(5);
  QTest::keyClicks(&edit, QStringLiteral("1399"));
  EXPECT_EQ(edit.text(), QStringLiteral("2020-13-99"));
  EXPECT_FALSE(edit.ValidateEdit());
  EXPECT_EQ(shown, QStringLiteral("Invalid Date: type it as yyyy-mm-dd"));
  EXPECT_EQ(edit.text(), QStringLiteral("2020-05-01"));
  QTest::keyClick(&edit, Qt::Key_X);
  EXPECT_EQ(edit.text(), QStringLiteral("2020-05-01")); // letters are refused
}

#include "tests/support/WindowShots.h"

TEST(SqlDateEditControl, CalendarShowsWithoutCutTexts) {
  Settings settings;
  TcxSqlDateEdit edit;
  edit.Properties().SetKind(ckDateTime);
  edit.Properties().SetFracSecondsDigits(3);
  edit.PropertiesChanged();
  // 160000000 nanoseconds show as .160 with three digits.
  edit.SetDate(At(2024, 2, 29, 13, 14, 15, 160000000));
  edit.resize(260, edit.sizeHint().height());
  edit.show();
  edit.DropDown();
  // window() is the top-level widget around the calendar, so the search for cut texts covers the
  // whole popup.
  QWidget *popup = edit.PopupCalendar()->window();
  EXPECT_TRUE(ClippedTexts(popup).isEmpty()) << ClippedTexts(popup).join(", ").toStdString();
  Shoot(popup, QStringLiteral("sqldate-calendar"));
  Shoot(&edit, QStringLiteral("sqldate-edit"));
}

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "tests/dataaccess/MySqlTestSession.h"

TEST(SqlEditControls, DataAwareEditorsShowAndWriteTheServersValues) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase db(server);
  Settings settings;
  MySqlTestSession session(server, db.Name());
  session.Transact->ExecSql("CREATE TABLE t (id INT PRIMARY KEY, dt DATETIME(6), tm TIME)");
  session.Transact->ExecSql("INSERT INTO t VALUES (1, '2020-05-01 10:20:30.123456', '-12:30:00')");
  TZMySqlQuery query;
  query.SetDatabase(session.Database.get());
  query.SetTransaction(session.Transact.get());
  // The editors write into the query's fields and the row is posted later, so the result has to be
  // editable.
  query.SetRequestLive(true);
  query.SetSql(QStringLiteral("SELECT * FROM t"));
  query.Open();
  TDataSource source;
  source.SetDataSet(&query);
  // Declared after the query and the source, the form is destroyed before them and takes its child
  // editors along while the objects they are bound to still exist.
  QWidget form;
  auto *date = new TcxDBSqlDateEdit(&form);
  date->Properties().SetKind(ckDateTime);
  date->Properties().SetFracSecondsDigits(6);
  date->PropertiesChanged();
  date->DataBinding().SetSource(&source);
  date->DataBinding().SetDataField(QStringLiteral("dt"));
  auto *time = new TcxDBSqlTimeIntervalEdit(&form);
  time->DataBinding().SetSource(&source);
  time->DataBinding().SetDataField(QStringLiteral("tm"));
  form.show();
  QApplication::setActiveWindow(&form); // focus changes reach the editors
  EXPECT_EQ(date->text(), QStringLiteral("2020-05-01 10:20:30.123456"));
  // A sign and two hour digits do not fit in two places, so the edit shows the wide form, in which
  // the sign takes the first of four.
  EXPECT_EQ(time->text(), QStringLiteral("-012:30:00"));
  time->setFocus();
  // Position 1 is the place behind the sign; the 1 replaces the 0 there and makes -112 hours.
  time->setCursorPosition(1);
  QTest::keyClick(time, Qt::Key_1);
  EXPECT_EQ(time->text(), QStringLiteral("-112:30:00"));
  date->setFocus(); // leaving the interval edit writes its field
  EXPECT_EQ(query.FieldByName(QStringLiteral("tm"))->AsString(), QStringLiteral("-112:30:00"));
  date->setCursorPosition(0);
  QTest::keyClicks(date, QStringLiteral("2021"));
  // Leaving the date edit brings the new year into its field before Post sends the row.
  time->setFocus();
  query.Post();
  // Read through the query's own transaction, which sees the posted row. The fraction shows that
  // typing the year left the rest of the value whole.
  EXPECT_EQ(session.Transact->ExecFunc("SELECT CONCAT(dt, '|', tm) FROM t", false),
            QStringLiteral("2021-05-01 10:20:30.123456|-112:30:00"));
}
