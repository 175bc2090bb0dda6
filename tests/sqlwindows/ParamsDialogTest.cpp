// The routine parameter dialog and the parameter history: which editor a
// type gets, the Null boxes, taking earlier sets and what the history keeps.

#include "sqlwindows/InputFuncParamsF.h"

#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataview/cxSqlDateEdit.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/db/DB.h"

#include "tests/support/ParamEditorText.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WindowShots.h"
#include "tests/support/SettingsTestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

const QString HistoryKey = QStringLiteral("\\Software\\Vantix\\Tessaly");

TMyParameter *AddParam(TMyParameters &params, const QString &name, const QString &type,
                       TMyParamType direction = myptIn) {
  TMyParameter *p = params.Add();
  p->Name = name;
  p->SetTypeFromText(type);
  p->ParamType = direction;
  return p;
}

// Runs every dialog through the step given and answers it with its result.
struct DialogScript {
  // Counts the dialogs run, so a test can show that one did or did not appear.
  int Runs = 0;
  explicit DialogScript(std::function<int(QDialog *)> step) {
    // There is one hook for the whole process, so a script made later replaces an earlier one. The
    // hook refers to this object, which must therefore outlive the dialogs it answers.
    SetDialogRunHook([this, step](QDialog *dialog) {
      ++Runs;
      // The timer defers the step until the dialog's own event loop runs; only then is the dialog
      // shown and can done end it with the step's result.
      QTimer::singleShot(0, dialog, [dialog, step] { dialog->done(step(dialog)); });
    });
  }
  // A hook left in place would call into a destroyed script at the next dialog.
  ~DialogScript() { SetDialogRunHook(nullptr); }
};

// Host, port and name together identify a history: these three give "localhost.3306.shop" in the
// port test.
struct Database {
  TMyDatabase db;
  Database(const QString &host, const QString &port, const QString &name) {
    db.SetHost(host);
    db.SetPort(port);
    db.SetName(name);
  }
};

class ParamsDialog : public ::testing::Test {
protected:
  void SetUp() override {
    // Drops a process-wide history left by an earlier test before this test makes its own.
    FreeMyParamHistory();
    History = std::make_unique<TMyParamHistory>(HistoryKey);
  }
  // Declared before History and so destroyed after it: the history saves itself when it is freed,
  // and that must still happen inside this registry scope.
  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyParamHistory> History;
};

} // namespace

TEST(ParamEditors, TypesGetTheirEditorsAndRanges) {
  struct Case {
    QString type;
    TParamEditorKind kind;
    // Zero for both is no range of its own: text, date and number editors have it, and so does
    // bit(8), although it gets the integer editor.
    qint64 min, max;
    // For bigint, 20 characters hold the longest values: the sign and 19 digits of
    // -9223372036854775808, or the 20 digits of the largest unsigned number. Zero appears where no
    // length is set, even for varchar(20).
    int maxLength;
    bool doubleWidth;
  } cases[] = {
      {"tinyint", pekInteger, -128, 127, 0, false},
      {"tinyint unsigned", pekInteger, 0, 255, 0, false},
      {"boolean", pekInteger, -128, 127, 0, false},
      {"bool", pekInteger, -128, 127, 0, false},
      {"smallint", pekInteger, -32768, 32767, 0, false},
      {"mediumint unsigned", pekInteger, 0, 16777215, 0, false},
      {"int", pekInteger, -2147483648LL, 2147483647, 0, false},
      {"int unsigned", pekInteger, 0, 4294967295LL, 0, false},
      {"bit(8)", pekInteger, 0, 0, 0, false},
      {"bigint", pekText, 0, 0, 20, true},
      {"decimal(10,2)", pekFloat, 0, 0, 0, false},
      {"double", pekFloat, 0, 0, 0, false},
      {"date", pekDate, 0, 0, 0, false},
      {"datetime", pekDateTime, 0, 0, 0, true},
      {"timestamp", pekDateTime, 0, 0, 0, true},
      {"time", pekTime, 0, 0, 0, false},
      {"year", pekInteger, 1901, 2155, 0, false},
      {"varchar(20)", pekText, 0, 0, 0, true},
      {"json", pekText, 0, 0, 0, true},
  };
  for (const Case &c : cases) {
    TMyParameter p;
    p.SetTypeFromText(c.type);
    const TParamEditorTraits traits = ParamEditorTraits(p);
    SCOPED_TRACE(c.type.toStdString());
    EXPECT_EQ(traits.Kind, c.kind);
    EXPECT_EQ(traits.Min, c.min);
    EXPECT_EQ(traits.Max, c.max);
    EXPECT_EQ(traits.MaxLength, c.maxLength);
    EXPECT_EQ(traits.DoubleWidth, c.doubleWidth);
  }
}

TEST(ParamEditors, IntegerSpinTakesOnlyItsRange) {
  struct Case {
    qint64 min, max;
    QString text;
    // Invalid means that no further typing can help: "200" is already past 127. "19" lies below
    // 1901 but can still grow into 1901, so it is Intermediate and may stay while the user types.
    QValidator::State state;
  } cases[] = {
      {0, 255, "200", QValidator::Acceptable},
      {-128, 127, "200", QValidator::Invalid},
      {-128, 127, "-128", QValidator::Acceptable},
      {-128, 127, "-129", QValidator::Invalid},
      {0, 255, "-1", QValidator::Invalid},
      {0, 4294967295LL, "4294967295", QValidator::Acceptable},
      {1901, 2155, "19", QValidator::Intermediate},
      {0, 255, "x", QValidator::Invalid},
  };
  for (const Case &c : cases) {
    TIntSpinEdit spin;
    spin.SetRange(c.min, c.max);
    QString text = c.text;
    // validate takes the text and the cursor position by reference, so it gets local variables and
    // the table stays as it is.
    int pos = 0;
    EXPECT_EQ(spin.validate(text, pos), c.state) << c.text.toStdString();
  }
  TIntSpinEdit spin;
  spin.SetRange(0, 255);
  spin.show();
  QTest::keyClicks(&spin, QStringLiteral("200"));
  EXPECT_EQ(spin.Value(), 200);
  spin.SetRange(-128, 127);
  // Without clearing, the digits would be typed onto the "200" left from the wider range.
  spin.clear();
  QTest::keyClicks(&spin, QStringLiteral("200"));
  EXPECT_EQ(spin.text(), QStringLiteral("20")); // the third digit is refused
}

// The number editor of DECIMAL, DOUBLE and FLOAT parameters: its arrow keys
// add or take one with every digit kept, it takes only what may become a
// number, and a text left that is no number goes back to the last one.
TEST(ParamEditors, NumberSpinStepsByOneAndKeepsEveryDigit) {
  // The expected values are texts, because a double keeps only about 17 digits and would hide a
  // loss in the long numbers. The cases cover a step across zero in both directions, a carry from
  // 9.99 to 10.99, a longer result, an exponent that is written out, and an empty text that counts
  // as 0.
  struct Case {
    const char *typed;
    Qt::Key key;
    const char *shown;
  } cases[] = {
      {"12345678901234567890.123456789012345678901234567890", Qt::Key_Up,
       "12345678901234567891.123456789012345678901234567890"},
      {"0.5", Qt::Key_Down, "-0.5"},
      {"-0.5", Qt::Key_Up, "0.5"},
      {"-1", Qt::Key_Up, "0"},
      {"9.99", Qt::Key_Up, "10.99"},
      {"-0.25", Qt::Key_Down, "-1.25"},
      {"-99999999999999999999", Qt::Key_Down, "-100000000000000000000"},
      {"1e-10", Qt::Key_Up, "1.0000000001"},
      {"", Qt::Key_Up, "1"},
  };
  for (const Case &c : cases) {
    TNumberSpinEdit spin;
    spin.show();
    QTest::keyClicks(&spin, QLatin1String(c.typed));
    QTest::keyClick(&spin, c.key);
    EXPECT_EQ(spin.text().toStdString(), c.shown) << c.typed;
    // The text shown and the value handed on must agree after a step, not just the display.
    EXPECT_EQ(spin.Value().toStdString(), c.shown) << c.typed;
  }
  TNumberSpinEdit spin;
  spin.show();
  QTest::keyClicks(&spin, QStringLiteral("7.25x"));
  EXPECT_EQ(spin.text(), QStringLiteral("7.25")); // the letter is refused
  // "7.25e" could become "7.25e3", so the editor lets it stand, but the value remains the last
  // complete number.
  QTest::keyClicks(&spin, QStringLiteral("e"));
  EXPECT_EQ(spin.text(), QStringLiteral("7.25e"));
  EXPECT_EQ(spin.Value(), QStringLiteral("7.25"));
  spin.setFocus();
  spin.clearFocus(); // editing ends
  // Qt sends focus events only in an active window, so Return ends the editing as well where
  // clearFocus had no effect.
  QTest::keyClick(&spin, Qt::Key_Return);
  EXPECT_EQ(spin.text(), QStringLiteral("7.25"));
}

TEST_F(ParamsDialog, NoParametersAskNothingAndOnlyOutParametersShowAnEmptyArea) {
  TMyParameters none;
  TParams values;
  DialogScript script([](QDialog *) { return mrOk; });
  EXPECT_TRUE(ShowRoutineParamsDialog(none, values, nullptr, mpotProc, "p"));
  // Without parameters the call succeeds at once and the hook is never reached.
  EXPECT_EQ(script.Runs, 0);

  TMyParameters outOnly;
  AddParam(outOnly, "result", "int", myptOut);
  // Starts at -1, so that the 0 expected below proves that the dialog opened and was counted.
  int rows = -1;
  // Takes over the hook from the first script. The cast in it relies on the parameter dialog being
  // the one that is run.
  DialogScript shown([&](QDialog *d) {
    rows = int(static_cast<TfmInputProcParams *>(d)->EditControls().size());
    return mrOk;
  });
  EXPECT_TRUE(ShowRoutineParamsDialog(outOnly, values, nullptr, mpotProc, "p"));
  EXPECT_EQ(rows, 0);
}

TEST_F(ParamsDialog, TypingUnticksNullAndTickingNullEmptiesTheEditor) {
  TMyParameters params;
  AddParam(params, "name", "varchar(20)");
  AddParam(params, "qty", "int unsigned");
  TParams values;
  // No value is set, so the row opens with Null ticked; the 7 of the next parameter leaves its box
  // unticked.
  values.CreateParam(ftString, "name", ptInput);
  values.CreateParam(ftInteger, "qty", ptInput)->SetAsInteger(7);
  TfmInputProcParams form(params, values, nullptr, mpotProc, "p", History.get());
  form.show();
  ASSERT_EQ(form.EditControls().size(), 2);
  EXPECT_TRUE(form.NullControls()[0]->isChecked());
  EXPECT_FALSE(form.NullControls()[1]->isChecked());
  EXPECT_EQ(TfmInputProcParams::EditorText(form.EditControls()[1]), QStringLiteral("7"));
  // Editors are named by their row, counted from 0.
  EXPECT_EQ(form.EditControls()[0]->objectName(), QStringLiteral("pedit__0"));

  QTest::keyClicks(form.EditControls()[0], QStringLiteral("bolt"));
  EXPECT_FALSE(form.NullControls()[0]->isChecked());
  form.NullControls()[1]->setChecked(true);
  EXPECT_EQ(TfmInputProcParams::EditorText(form.EditControls()[1]), QString());
  // Emptying the editor changes its text just as typing does, but must not untick the box that
  // caused it.
  EXPECT_TRUE(form.NullControls()[1]->isChecked());

  // Called directly, so this checks the values written without going through OK.
  form.WriteValues();
  EXPECT_EQ(values.ParamByName("name")->AsString(), QStringLiteral("bolt"));
  EXPECT_TRUE(values.ParamByName("qty")->IsNull());
}

// A TIME parameter's editor holds the server's TIME: a time beyond its
// range is refused by OK with the reason, the dialog left open and nothing
// written; a time within it is taken.
TEST_F(ParamsDialog, ATimeBeyondTheTypesRangeIsRefusedByOkWithItsReason) {
  TMyParameters params;
  AddParam(params, "span", "time");
  TParams values;
  // The parameter has no value yet, so IsNull further down shows whether the refused time was
  // written.
  values.CreateParam(ftTime, "span", ptInput);
  TfmInputProcParams form(params, values, nullptr, mpotProc, "p", History.get());
  form.show();
  ASSERT_EQ(form.EditControls().size(), 1);
  QWidget *editor = form.EditControls()[0];
  QPushButton *ok = nullptr;
  // The caption may contain an accelerator mark, which is removed before comparing.
  for (QPushButton *b : form.findChildren<QPushButton *>())
    if (b->text().remove(u'&') == QLatin1String("OK"))
      ok = b;
  ASSERT_NE(ok, nullptr);
  QStringList said;
  // The parameter form is opened with show and does not pass through the hook. What arrives here
  // is the message box with the reason, whose text is kept before it is answered.
  DialogScript script([&said](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      said << box->Model().Message;
    return int(mrOk);
  });
  QLineEdit *line = tessaly::test::FocusedParamText(editor);
  ASSERT_NE(line, nullptr);
  // TIME ends at 838:59:59, so 900 hours are too many although the text has the right form.
  QTest::keyClicks(line, QStringLiteral("900:00:00"));
  EXPECT_FALSE(form.NullControls()[0]->isChecked());
  QTest::mouseClick(ok, Qt::LeftButton);
  // Lets events still pending after the message box run before the result is checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral("outside the range of TIME")))
      << said[0].toStdString();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(values.ParamByName("span")->IsNull());
  line->selectAll();
  // The lowest TIME there is, taken as a value inside the range. The whole text is selected first,
  // so the typing replaces the refused one.
  QTest::keyClicks(line, QStringLiteral("-838:59:59"));
  QTest::mouseClick(ok, Qt::LeftButton);
  // The count is still 1, so the second OK brought up no message.
  EXPECT_EQ(said.size(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(values.ParamByName("span")->AsString(), QStringLiteral("-838:59:59"));
  // ticking Null empties it
  form.NullControls()[0]->setChecked(true);
  EXPECT_EQ(TfmInputProcParams::EditorText(editor), QString());
}

// A DATETIME(6) parameter's editor holds its six fraction digits: a text
// that is no date is refused by OK with the reason and nothing written; a
// date is written as its text and comes back from the history as it was.
TEST_F(ParamsDialog, ADateTimeKeepsItsFractionAndAnImpossibleDateIsRefusedByOk) {
  TMyParameters params;
  AddParam(params, "at", "datetime(6)");
  TParams values;
  // The parameter exists without a value, as the Null box and the written value are checked
  // against that.
  values.CreateParam(ftDateTime, "at", ptInput);
  TfmInputProcParams form(params, values, nullptr, mpotProc, "p", History.get());
  form.show();
  ASSERT_EQ(form.EditControls().size(), 1);
  QWidget *editor = form.EditControls()[0];
  QPushButton *ok = nullptr;
  for (QPushButton *b : form.findChildren<QPushButton *>())
    if (b->text().remove(u'&') == QLatin1String("OK"))
      ok = b;
  ASSERT_NE(ok, nullptr);
  QStringList said;
  DialogScript script([&said](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      said << box->Model().Message;
    return int(mrOk);
  });
  // The date-time editor is itself a line edit, so it is cast directly; the TIME editor above
  // needs a helper to reach its text.
  auto *line = qobject_cast<QLineEdit *>(editor);
  ASSERT_NE(line, nullptr);
  line->setFocus();
  line->selectAll();
  // 2023 is no leap year, so 29 February does not exist in it. The same day in 2024 is taken
  // further down.
  QTest::keyClicks(line, QStringLiteral("2023-02-29 10:00:00"));
  EXPECT_FALSE(form.NullControls()[0]->isChecked());
  QTest::mouseClick(ok, Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("Invalid Date"))) << said[0].toStdString();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(values.ParamByName("at")->IsNull());
  const QString typed = QStringLiteral("2024-02-29 13:14:15.123456");
  line->setFocus();
  line->selectAll();
  QTest::keyClicks(line, typed);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(said.size(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(values.ParamByName("at")->AsString(), typed);

  // An empty set of values, so whatever the second form shows can only come from the history.
  TParams again;
  TfmInputProcParams next(params, again, nullptr, mpotProc, "p", History.get());
  next.show();
  // OK was clicked twice but a single row exists: the refused attempt was not recorded.
  ASSERT_EQ(next.tlHistory()->topLevelItemCount(), 1);
  EXPECT_EQ(next.tlHistory()->topLevelItem(0)->text(1), typed);
  auto *date = qobject_cast<TcxSqlDateEdit *>(next.EditControls()[0]);
  ASSERT_NE(date, nullptr);
  next.TakeHistoryRow(next.tlHistory()->topLevelItem(0));
  // shown in the editor's own form, holding every digit
  EXPECT_EQ(SqlDateTimeToSqlText(date->Date(), 6), typed);
  EXPECT_FALSE(next.NullControls()[0]->isChecked());
  // ticking Null empties it
  next.NullControls()[0]->setChecked(true);
  // An emptied editor gives an invalid variant and not the zero date.
  EXPECT_FALSE(date->Value().isValid());
  // opened again on the value written, it shows it
  TfmInputProcParams reopened(params, values, nullptr, mpotProc, "p", History.get());
  auto *shown = qobject_cast<TcxSqlDateEdit *>(reopened.EditControls()[0]);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(reopened.NullControls()[0]->isChecked());
  EXPECT_EQ(SqlDateTimeToSqlText(shown->Date(), 6), typed);
}

// A BIT(64) row takes every number of 64 bits: OK writes the number beyond
// the signed range as it is, the history gives it back by a double click on
// its row, and the arrow stops at the largest.
TEST_F(ParamsDialog, ABitRowTakesEveryNumberOfSixtyFourBitsAndGetsItBackFromTheHistory) {
  TMyParameters params;
  AddParam(params, "b", "bit(64)");
  struct Case {
    const char *typed;
    // Numbers up to 9223372036854775807 are expected as signed values, larger ones as unsigned.
    // The two cases next to each other around that limit are 9223372036854775808, which needs the
    // unsigned type, and the lowest signed number.
    QVariant written;
  } cases[] = {
      {"18446744073709551615", QVariant::fromValue<qulonglong>(18446744073709551615ULL)},
      {"9223372036854775808", QVariant::fromValue<qulonglong>(9223372036854775808ULL)},
      {"-9223372036854775808", QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::min())},
      {"42", QVariant::fromValue<qlonglong>(42)},
  };
  DialogScript script([](QDialog *) { return int(mrOk); });
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    TParams values;
    values.CreateParam(ftLargeint, "b", ptInput);
    // The routine name "bits" stays the same through all cases, so its history grows by one row
    // with each.
    TfmInputProcParams form(params, values, nullptr, mpotProc, "bits", History.get());
    form.show();
    // The text field is a child of the number editor in this row, not the editor itself.
    auto *line = form.EditControls().value(0)->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QLatin1String(c.typed));
    EXPECT_EQ(line->text(), QLatin1String(c.typed));
    EXPECT_FALSE(form.NullControls()[0]->isChecked());
    // Return in the field does what OK does: the values are written and the form closes.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(values.ParamByName("b")->Value(), c.written);
    // QVariant compares numbers by value across types, so the check above would also pass with the
    // wrong integer type.
    EXPECT_EQ(values.ParamByName("b")->Value().typeId(), c.written.typeId());

    TParams again;
    TfmInputProcParams next(params, again, nullptr, mpotProc, "bits", History.get());
    next.show();
    QTreeWidget *list = next.tlHistory();
    QTreeWidgetItem *row = nullptr;
    // Rows of earlier cases are in the list too, so the wanted one is looked up by its text and
    // not by position.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1) == QLatin1String(c.typed))
        row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    QCoreApplication::processEvents();
    // The clicks below go to a position in the viewport, which is right only if the row is in
    // view.
    list->scrollToItem(row);
    const QRect at = list->visualItemRect(row);
    // A real double click begins with a single one, so both are sent.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    auto *taken = next.EditControls()[0]->findChild<QLineEdit *>();
    EXPECT_EQ(taken->text(), QLatin1String(c.typed));
    EXPECT_FALSE(next.NullControls()[0]->isChecked());
  }
  // No value is given, so the editor starts empty and the digits need no selection first.
  TParams values;
  TfmInputProcParams form(params, values, nullptr, mpotProc, "bits", History.get());
  form.show();
  auto *line = form.EditControls()[0]->findChild<QLineEdit *>();
  line->setFocus();
  QTest::keyClicks(line, QStringLiteral("18446744073709551614"));
  QTest::keyClick(line, Qt::Key_Up);
  // The first step goes from ...614 to ...615, the largest number of 64 bits; this second one must
  // neither wrap to 0 nor change the text.
  QTest::keyClick(line, Qt::Key_Up);
  EXPECT_EQ(line->text(), QStringLiteral("18446744073709551615"));
  // The cursor has to stand behind the last digit, so that the 0 is offered as a twenty-first
  // digit.
  QTest::keyClick(line, Qt::Key_End);
  QTest::keyClicks(line, QStringLiteral("0")); // one digit more is refused
  EXPECT_EQ(line->text(), QStringLiteral("18446744073709551615"));
}

// A date-time editor emptied, or given the zero date (which empties it),
// with its Null box left unticked is refused by OK with the reason: it holds
// no value, and the zero date it would read as is none the user gave.
// Ticking Null then gives NULL.
TEST_F(ParamsDialog, AnEmptiedDateTimeWithoutNullIsRefusedByOk) {
  struct Case {
    const char *type;
    // Key_unknown marks the cases that are emptied by typing the zero date instead of pressing a
    // key.
    Qt::Key key;            // what empties it, or
    const char *typed = ""; // the text typed over it
  } cases[] = {
      {"datetime(6)", Qt::Key_Backspace},
      {"datetime(6)", Qt::Key_Delete},
      {"datetime(6)", Qt::Key_unknown, "0000-00-00 00:00:00"},
      {"datetime", Qt::Key_Backspace},
      {"timestamp(3)", Qt::Key_Delete},
      {"date", Qt::Key_Backspace},
      {"date", Qt::Key_unknown, "0000-00-00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type + std::string(" ") + c.typed);
    TMyParameters params;
    AddParam(params, "at", c.type);
    TParams values;
    values.CreateParam(ftDateTime, "at", ptInput);
    TfmInputProcParams form(params, values, nullptr, mpotProc, "p", History.get());
    form.show();
    QPushButton *ok = nullptr;
    for (QPushButton *b : form.findChildren<QPushButton *>())
      if (b->text().remove(u'&') == QLatin1String("OK"))
        ok = b;
    ASSERT_NE(ok, nullptr);
    QStringList said;
    DialogScript script([&said](QDialog *dialog) {
      if (auto *box = qobject_cast<TMessageForm *>(dialog))
        said << box->Model().Message;
      return int(mrOk);
    });
    auto *line = qobject_cast<QLineEdit *>(form.EditControls().value(0));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    const bool date = c.type == std::string("date");
    // A real value is typed first: that unticks Null, and emptying the editor afterwards leaves
    // the box unticked. This is the state that OK must refuse.
    QTest::keyClicks(line,
                     date ? QStringLiteral("2020-01-02") : QStringLiteral("2020-01-02 03:04:05"));
    EXPECT_FALSE(line->text().isEmpty());
    line->selectAll();
    if (c.key != Qt::Key_unknown)
      QTest::keyClick(line, c.key);
    else
      QTest::keyClicks(line, QLatin1String(c.typed));
    EXPECT_FALSE(form.NullControls()[0]->isChecked());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(said.size(), 1);
    // The message names the parameter and the kind of value missing; a timestamp counts as a date
    // and time like a datetime.
    EXPECT_EQ(said[0].toStdString(),
              std::string("at holds no ") + (date ? "date" : "date and time") +
                  " (an empty text or the zero date): type one, or tick Null to give NULL.");
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(values.ParamByName("at")->IsNull());
    // An invalid variant shows that the parameter was left untouched and did not receive the zero
    // date.
    EXPECT_FALSE(values.ParamByName("at")->Value().isValid());
    // The box is clicked like a user would, and the same form then closes with NULL and without
    // another message.
    QTest::mouseClick(form.NullControls()[0], Qt::LeftButton);
    EXPECT_TRUE(form.NullControls()[0]->isChecked());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(said.size(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(values.ParamByName("at")->IsNull());
  }
}

// A DATE's or DATETIME's set recorded earlier holds its value as the
// platform's date-time text ("2024-02-29T00:00:00.000"); taken from the
// history it gives that date and time.
TEST_F(ParamsDialog, ADateSetRecordedAsADateTimeTextIsTakenAsItsDate) {
  struct Case {
    const char *type;
    QDateTime recorded;
    const char *shown, *written;
  } cases[] = {
      {"date", QDateTime(QDate(2024, 2, 29), QTime(0, 0)), "2024-02-29T00:00:00.000", "2024-02-29"},
      {"datetime(3)", QDateTime(QDate(1999, 12, 31), QTime(13, 14, 15, 678)),
       "1999-12-31T13:14:15.678", "1999-12-31 13:14:15.678"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    // A routine of its own for the case keeps its history list at exactly one row.
    const QString routine = QStringLiteral("dated%1").arg(++n);
    TMyParameters params;
    AddParam(params, "d", c.type);
    TParams recorded;
    // Set as a date-time value even for the DATE type, which makes the history hold the longer
    // text with the T and the milliseconds.
    recorded.CreateParam(ftDateTime, "d", ptInput)->SetAsDateTime(c.recorded);
    // The database name is empty because the form below is made without a database; the row is
    // found only if the two match.
    History->Add(recorded, QString(), mpotProc, routine);
    TParams values;
    TfmInputProcParams form(params, values, nullptr, mpotProc, routine, History.get());
    form.show();
    QTreeWidget *list = form.tlHistory();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The list shows the recorded text unchanged. It is converted when the row is taken, so the
    // DATE case ends as "2024-02-29".
    EXPECT_EQ(list->topLevelItem(0)->text(1), QLatin1String(c.shown));
    QCoreApplication::processEvents();
    const QRect at = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_FALSE(form.NullControls()[0]->isChecked());
    // There only to answer a message box should one appear; Runs then tells that a value was
    // refused.
    DialogScript script([](QDialog *) { return int(mrOk); });
    QPushButton *ok = nullptr;
    for (QPushButton *b : form.findChildren<QPushButton *>())
      if (b->text().remove(u'&') == QLatin1String("OK"))
        ok = b;
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(script.Runs, 0); // nothing refused
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(values.ParamByName("d")->AsString(), QLatin1String(c.written));
  }
}

TEST_F(ParamsDialog, AFewRowsShowWithoutAScrollBarAndManyScroll) {
  for (const int count : {2, 5, 60}) {
    TMyParameters params;
    TParams values;
    for (int i = 0; i < count; ++i) {
      // Text and number rows alternate, so both kinds of editor add to the height.
      AddParam(params, QStringLiteral("p%1").arg(i), i % 2 ? "int" : "varchar(20)");
      values.CreateParam(i % 2 ? ftInteger : ftString, QStringLiteral("p%1").arg(i), ptInput);
    }
    TfmInputProcParams form(params, values, nullptr, mpotProc, "p", History.get());
    form.show();
    // The layout has to settle before scroll bars and heights mean anything.
    QCoreApplication::processEvents();
    auto *area = form.findChild<QScrollArea *>(QStringLiteral("sbParams"));
    ASSERT_NE(area, nullptr);
    // Of the three counts only 60 rows need more height than the dialog gives them.
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), count == 60) << count << " rows";
    EXPECT_LT(form.height(), 1000) << count << " rows";
  }
}

// The parameter rows take the height they need and the history list the
// rest, also when the dialog is made taller: the dialog opened at the size
// of any new window, with an empty band below a few rows.
TEST_F(ParamsDialog, TheRowsTakeTheirHeightAndTheHistoryTheRest) {
  TMyParameters params;
  TParams values;
  AddParam(params, "a", "int");
  values.CreateParam(ftInteger, QStringLiteral("a"), ptInput);
  TfmInputProcParams form(params, values, nullptr, mpotProc, "p", History.get());
  form.show();
  QCoreApplication::processEvents();
  auto *area = form.findChild<QScrollArea *>(QStringLiteral("sbParams"));
  ASSERT_NE(area, nullptr);
  // The height of the content plus the frame at the top and at the bottom: more than this would be
  // the empty band.
  const int needed = area->widget()->sizeHint().height() + 2 * area->frameWidth();
  EXPECT_LE(area->height(), needed);
  const int history = form.tlHistory()->height();
  form.resize(form.width(), form.height() + 200);
  QCoreApplication::processEvents();
  EXPECT_LE(area->height(), needed);
  // Of the 200 pixels added, at least 150 must reach the list; the rest is slack for the layout.
  EXPECT_GE(form.tlHistory()->height(), history + 150);
}

TEST_F(ParamsDialog, OkRecordsTheSetOnceAndAnotherPortKeepsItsOwnHistory) {
  // The process-wide history, here without a registry key.
  CreateMyParamHistory();
  // ShowRoutineParamsDialog is not given a history, so the process-wide one is where its sets are
  // recorded.
  TMyParamHistory *history = MyParamHistory();
  TMyParameters params;
  AddParam(params, "a", "int");
  AddParam(params, "b", "varchar(10)");
  AddParam(params, "c", "int", myptOut);
  Database db3306("localhost", "3306", "shop");
  Database db3307("localhost", "3307", "shop");
  // Runs the dialog once with new values, so nothing carries over from the previous call. A null b
  // ticks the Null box of the second row; a text is typed.
  auto enter = [&](TMyDatabase &db, const QString &a, const QString &b) {
    TParams values;
    DialogScript script([&](QDialog *d) {
      auto *form = static_cast<TfmInputProcParams *>(d);
      QTest::keyClicks(form->EditControls()[0], a);
      if (b.isNull())
        form->NullControls()[1]->setChecked(true);
      else
        QTest::keyClicks(form->EditControls()[1], b);
      return mrOk;
    });
    EXPECT_TRUE(ShowRoutineParamsDialog(params, values, &db, mpotProc, "p"));
  };
  enter(db3306.db, "1", "x");
  ASSERT_EQ(history->ParamHistory()->Count(), 1);
  // Set back to 2020 so that the next call can show that it renews the date of the existing set.
  history->ParamHistory()->GetItems(0)->Values()->SetDate(EncodeDate(2020, 1, 1));
  enter(db3306.db, "1", "x");
  ASSERT_EQ(history->ParamHistory()->Count(), 1);
  // The same values again give no second set, but the first one now carries the current date and
  // sorts as the newest.
  EXPECT_GT(history->ParamHistory()->GetItems(0)->Values()->Date(), EncodeDate(2025, 1, 1));
  enter(db3306.db, "2", QString());
  enter(db3307.db, "1", "x");
  // Two sets on port 3306 and one on 3307, although the latter has the same values as the first.
  EXPECT_EQ(history->ParamHistory()->Count(), 3);

  const TParamHistoryTable on3306 = history->Table("localhost.3306.shop", "p", params, mpotProc);
  // The Out parameter c is not entered by the user and gets no column.
  EXPECT_EQ(on3306.ColumnNames, (QStringList{"clm_a", "clm_b"}));
  ASSERT_EQ(on3306.Rows.size(), 2);
  EXPECT_EQ(on3306.Rows[0].Cells, (QStringList{"2", "Null"})); // newest first
  EXPECT_EQ(on3306.Rows[0].IsNulls, (QList<bool>{false, true}));
  EXPECT_EQ(on3306.Rows[1].Cells, (QStringList{"1", "x"}));
  EXPECT_EQ(history->Table("localhost.3307.shop", "p", params, mpotProc).Rows.size(), 1);
  // A function of the same name does not share the history of the procedure.
  EXPECT_EQ(history->Table("localhost.3306.shop", "p", params, mpotFunc).Rows.size(), 0);

  // The history list of the dialog and taking a row from it.
  TParams values;
  TfmInputProcParams form(params, values, &db3306.db, mpotProc, "p", history);
  form.show();
  ASSERT_EQ(form.tlHistory()->topLevelItemCount(), 2);
  EXPECT_FALSE(form.laNoHistory()->isVisible());
  // Row 1 is the older set, "1" and "x"; row 0 taken afterwards must tick Null again, so values of
  // the row before do not linger.
  form.TakeHistoryRow(form.tlHistory()->topLevelItem(1));
  EXPECT_EQ(TfmInputProcParams::EditorText(form.EditControls()[0]), QStringLiteral("1"));
  EXPECT_EQ(TfmInputProcParams::EditorText(form.EditControls()[1]), QStringLiteral("x"));
  EXPECT_FALSE(form.NullControls()[1]->isChecked());
  form.TakeHistoryRow(form.tlHistory()->topLevelItem(0));
  EXPECT_TRUE(form.NullControls()[1]->isChecked());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&form, QStringLiteral("RoutineParams")));
  EXPECT_EQ(ClippedTexts(&form), QStringList());
  // DeleteCurrentItem works on the current row, so one has to be chosen first.
  form.tlHistory()->setCurrentItem(form.tlHistory()->topLevelItem(0));
  form.DeleteCurrentItem();
  EXPECT_EQ(form.tlHistory()->topLevelItemCount(), 1);
  // Empties the list of this database only, which the count of 1 below confirms.
  form.DeleteAllItems();
  EXPECT_EQ(form.tlHistory()->topLevelItemCount(), 0);
  EXPECT_TRUE(form.laNoHistory()->isVisible());
  EXPECT_EQ(history->ParamHistory()->Count(), 1); // the other port's set stays
  FreeMyParamHistory();
}

TEST_F(ParamsDialog, TheHistoryIsSavedWhenFreedAndLoadedWhenMade) {
  TParams values;
  values.CreateParam(ftInteger, "id", ptInput)->SetAsInteger(42);
  // No value is set, so this parameter must come back as Null and not as an empty text.
  values.CreateParam(ftString, "note", ptInput);
  History->Add(values, QStringLiteral("h.3306.db"), mpotFunc, QStringLiteral("f"));
  // Copied before the reset, because the item it belongs to is freed with the history.
  const TDateTime date = History->ParamHistory()->GetItems(0)->Values()->Date();
  History.reset(); // saves
  // A new object on the same key, so what it holds was read from the registry.
  TMyParamHistory loaded(HistoryKey);
  ASSERT_EQ(loaded.ParamHistory()->Count(), 1);
  TMyParamHistoryItem *item = loaded.ParamHistory()->GetItems(0);
  EXPECT_EQ(item->DBFullName(), QStringLiteral("h.3306.db"));
  EXPECT_EQ(item->ProcName(), QStringLiteral("f"));
  EXPECT_EQ(item->ObjType(), mpotFunc);
  // Dates count in days, so the tolerance of 1e-6 is 0.0864 seconds: the time of day has to
  // survive saving, too.
  EXPECT_NEAR(item->Values()->Date(), date, 1e-6);
  ASSERT_EQ(item->Values()->Count(), 2);
  EXPECT_EQ(item->Values()->GetItems(0)->ParamName(), QStringLiteral("id"));
  // The history keeps values as texts, whatever type the parameter had.
  EXPECT_EQ(item->Values()->GetItems(0)->ParamValue(), QStringLiteral("42"));
  EXPECT_FALSE(item->Values()->GetItems(0)->IsNull());
  EXPECT_TRUE(item->Values()->GetItems(1)->IsNull());
}

// Every row shows whole while the rows fit on the screen, at any number of
// them: rows wider than the dialog's least width got a horizontal scroll bar,
// which took part of the rows' height, cut the last row and brought a
// vertical bar with it; and the dialog grew past a short screen.
TEST_F(ParamsDialog, EveryRowShowsWholeWhileTheRowsFitOnTheScreen) {
  // From a single row to far more than fit, so both sides of the condition below are met.
  for (const int count : {1, 4, 8, 20, 60}) {
    SCOPED_TRACE(count);
    TMyParameters params;
    for (int i = 0; i < count; ++i)
      AddParam(params, QStringLiteral("customer_name_%1").arg(i), i % 2 ? "int" : "varchar(255)");
    TParams values;
    // The checks run inside the script because the dialog exists only during the call. Its values
    // are set by the size it takes there, not by a size given in the test.
    DialogScript script([count](QDialog *dialog) {
      QCoreApplication::processEvents(); // the dialog as it settles on the screen
      auto *area = dialog->findChild<QScrollArea *>(QStringLiteral("sbParams"));
      // An ASSERT cannot be used in a lambda that returns a value, so the missing area is reported
      // here and handled by the check that follows.
      EXPECT_NE(area, nullptr);
      if (!area)
        return int(mrCancel);
      const QWidget *viewport = area->viewport();
      const QSize rows = area->widget()->sizeHint();
      const QRect screen = dialog->screen()->availableGeometry();
      EXPECT_LE(dialog->height(), screen.height());
      // What the dialog would be with every row in view.
      const int whole = dialog->height() - viewport->height() + rows.height();
      // The rows are to show whole if they need at most 600 pixels and the dialog would still fit
      // the screen. With a dialog of 500, a viewport of 200 and rows of 260, the whole is 500 -
      // 200 + 260 = 560.
      const bool fits = rows.height() <= 600 && whole <= screen.height();
      // The same calculation for the width. On a narrower screen a horizontal bar is unavoidable
      // and is not checked.
      if (rows.width() + dialog->width() - viewport->width() <= screen.width()) {
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
      }
      // Works both ways: no vertical bar while the rows fit, and one as soon as they do not.
      EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, !fits);
      const auto *form = static_cast<TfmInputProcParams *>(dialog);
      // Whole from top to bottom (a screen narrower than the rows cuts them
      // at the side).
      for (int row = 0; fits && row < form->EditControls().size(); ++row)
        for (const QWidget *w :
             {form->EditControls()[row], static_cast<QWidget *>(form->NullControls()[row])}) {
          // The position is taken relative to the viewport, so a row scrolled or cut off at either
          // edge falls outside 0 to its height.
          const int top = w->mapTo(viewport, QPoint()).y();
          EXPECT_TRUE(top >= 0 && top + w->height() <= viewport->height()) << "row " << row;
        }
      EXPECT_TRUE(
          tessaly::test::SaveScreenshots(dialog, QStringLiteral("RoutineParamsRows%1").arg(count)));
      return int(mrCancel);
    });
    // The script cancels, so the call returns false.
    EXPECT_FALSE(ShowRoutineParamsDialog(params, values, nullptr, mpotProc, "p"));
    // Without this, a dialog that never opened would let the test pass with none of its checks
    // run.
    EXPECT_EQ(script.Runs, 1);
  }
}
