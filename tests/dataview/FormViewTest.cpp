// The Form View page against the server: rows of labels, type labels,
// "Null" boxes and editors by column type; NULL set and cleared through the
// boxes; the word-wrap options applied to a record being edited.

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/WindowShots.h"

#include "dataview/FormViewEditors.h"
#include "dataview/cxSqlDateEdit.h"
#include "dataview/cxSqlTimeEdit.h"

#include "appcore/GridOptions.h"
#include "appcore/MyAppSettings.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/DataGridNavigator.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

using namespace dataview_test;

namespace {

class FormViewTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    SetAppSettings(&Settings);
    Exec(QStringLiteral("CREATE TABLE f (id INT PRIMARY KEY, name VARCHAR(20), note TEXT, k INT, "
                        "e ENUM('a','b,c'), d DATE, big BIGINT UNSIGNED, "
                        "a_column_whose_name_is_far_too_long_for_the_label_of_the_form INT)"));
    Exec(QStringLiteral("INSERT INTO f VALUES (1, 'one', 'some text', NULL, 'b,c', NULL, 5, 1)"));
    Connect();
  }
  void TearDown() override {
    FrameTest::TearDown();
    SetAppSettings(nullptr);
  }
  TMyDataFrame *FormFrame() {
    TMyDataFrame *f = NewFrame(1);
    f->resize(800, 600);
    f->show();
    f->SetTableName(QStringLiteral("f"));
    f->Execute();
    f->Pages()->SetActivePageIndex(1);
    return f;
  }
  template <class T> static T *Child(TMyDataFrame *f, const QString &name) {
    return f->FormPanel() ? f->FormPanel()->findChild<T *>(name) : nullptr;
  }

  TMyAppSettings Settings;
};

} // namespace

TEST(FormViewRules, NeutralValuesByFieldType) {
  TIntegerField integer;
  TStringField text;
  TGuidField guid;
  TFMTBCDField bcd;
  TBooleanField boolean;
  EXPECT_EQ(FormViewRules::NeutralValue(&integer), QVariant(0));
  EXPECT_EQ(FormViewRules::NeutralValue(&text), QVariant(QStringLiteral("")));
  EXPECT_EQ(FormViewRules::NeutralValue(&bcd), QVariant(QStringLiteral("0")));
  EXPECT_EQ(FormViewRules::NeutralValue(&boolean), QVariant(false));
  // A GUID stays NULL.
  EXPECT_FALSE(FormViewRules::NeutralValue(&guid).isValid());
  text.SetSize(79);
  EXPECT_FALSE(FormViewRules::IsMemoLike(&text));
  text.SetSize(80);
  EXPECT_TRUE(FormViewRules::IsMemoLike(&text));
}

TEST_F(FormViewTest, RowsHaveLabelsTypesNullBoxesAndEditorsByType) {
  TMyDataFrame *f = FormFrame();
  ASSERT_NE(f->FormPanel(), nullptr);
  auto *name = Child<QLabel>(f, QStringLiteral("lbName_name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->pos(), QPoint(7, 10 + 0) + QPoint(0, name->y() - 10));
  EXPECT_TRUE(name->font().bold());
  auto *type = Child<QLabel>(f, QStringLiteral("lbType_name"));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(S(type->text()), "varchar(20)");
  // The long name is cut to 220 pixels and shows no type.
  const QString longName =
      QStringLiteral("a_column_whose_name_is_far_too_long_for_the_label_of_the_form");
  auto *cut = Child<QLabel>(f, QStringLiteral("lbName_") + longName);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->width(), 220);
  EXPECT_EQ(Child<QLabel>(f, QStringLiteral("lbType_") + longName), nullptr);
  // A primary key column is NOT NULL: no box.
  EXPECT_EQ(Child<QCheckBox>(f, QStringLiteral("cbNull_id")), nullptr);
  auto *nullK = Child<QCheckBox>(f, QStringLiteral("cbNull_k"));
  ASSERT_NE(nullK, nullptr);
  EXPECT_TRUE(nullK->isChecked());
  EXPECT_EQ(nullK->geometry(), QRect(229, nullK->y(), 53, 21));
  // Editors by type.
  EXPECT_NE(Child<QPlainTextEdit>(f, QStringLiteral("ed_note")), nullptr);
  EXPECT_NE(Child<TDataGridSpinEdit>(f, QStringLiteral("ed_k")), nullptr);
  EXPECT_NE(Child<TcxDBSqlDateEdit>(f, QStringLiteral("ed_d")), nullptr);
  auto *e = Child<QComboBox>(f, QStringLiteral("ed_e"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(S(e->currentText()), "b,c");
  EXPECT_EQ(e->count(), 2);
  EXPECT_EQ(S(Child<QPlainTextEdit>(f, QStringLiteral("ed_name"))->toPlainText()), "one");
  EXPECT_TRUE(ClippedTexts(f->FormPanel()).isEmpty()) << S(ClippedTexts(f->FormPanel()).join(", "));
  Shoot(f, QStringLiteral("form-view"));
}

TEST_F(FormViewTest, TheNullBoxesSetAndClearNull) {
  TMyDataFrame *f = FormFrame();
  auto *nullK = Child<QCheckBox>(f, QStringLiteral("cbNull_k"));
  ASSERT_NE(nullK, nullptr);
  nullK->setChecked(false);
  EXPECT_EQ(f->qData()->State(), dsEdit);
  EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("k"))->AsVariant(), QVariant(0));
  // An SQL date gets today instead of NULL.
  Child<QCheckBox>(f, QStringLiteral("cbNull_d"))->setChecked(false);
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT k, d = CURDATE() FROM f")), QStringList({"0\t1"}));
  // Typing into an editor writes the record and keeps the box in step.
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  name->setPlainText(QStringLiteral("changed"));
  auto *nullName = Child<QCheckBox>(f, QStringLiteral("cbNull_name"));
  nullName->setChecked(true);
  EXPECT_TRUE(f->qData()->FieldByName(QStringLiteral("name"))->IsNull());
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT IFNULL(name, 'NULL') FROM f")), QStringList({"NULL"}));
  // A digit mask for the unsigned BIGINT when it arrives as text; else a
  // text of precision + 2.
  auto *big = Child<QLineEdit>(f, QStringLiteral("ed_big"));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(S(big->text()), "5");
}

// A NULL TIME shows no time, as the NULL date does; entered, it offers the
// zero time to type over, and left untouched it stays NULL.
TEST_F(FormViewTest, ANullTimeShowsNoTimeAndStaysNullUntilTyped) {
  Exec(QStringLiteral("ALTER TABLE f ADD t TIME NULL"));
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *t = Child<TcxDBSqlTimeIntervalEdit>(f, QStringLiteral("ed_t"));
  auto *d = Child<TcxDBSqlDateEdit>(f, QStringLiteral("ed_d"));
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  auto *nullT = Child<QCheckBox>(f, QStringLiteral("cbNull_t"));
  ASSERT_TRUE(t && d && name && nullT);
  EXPECT_TRUE(nullT->isChecked());
  EXPECT_EQ(S(t->text()), "");
  EXPECT_EQ(S(t->text()), S(d->text()));
  t->setFocus();
  EXPECT_EQ(S(t->text()), "00:00:00");
  name->setFocus();
  EXPECT_EQ(S(t->text()), "");
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  EXPECT_EQ(Rows(QStringLiteral("SELECT IFNULL(t, 'NULL') FROM f")), QStringList({"NULL"}));
  t->setFocus();
  QTest::keyClicks(t, QStringLiteral("10:20:30"));
  name->setFocus();
  EXPECT_FALSE(nullT->isChecked());
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT t FROM f")), QStringList({"10:20:30"}));
  EXPECT_EQ(S(t->text()), "10:20:30");
  nullT->setChecked(true);
  EXPECT_EQ(S(t->text()), "");
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT IFNULL(t, 'NULL') FROM f")), QStringList({"NULL"}));
}

// A date typed into a NULL date clears its "Null" box at once, as typing
// into any other editor of the form does, and is posted.
TEST_F(FormViewTest, ADateTypedOverNullClearsItsNullBox) {
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *d = Child<TcxDBSqlDateEdit>(f, QStringLiteral("ed_d"));
  auto *nullD = Child<QCheckBox>(f, QStringLiteral("cbNull_d"));
  ASSERT_TRUE(d && nullD);
  ASSERT_TRUE(nullD->isChecked());
  d->setFocus();
  QTest::keyClicks(d, QStringLiteral("2021-03-04"));
  EXPECT_FALSE(nullD->isChecked());
  Child<QPlainTextEdit>(f, QStringLiteral("ed_name"))->setFocus();
  EXPECT_FALSE(nullD->isChecked());
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT d FROM f")), QStringList({"2021-03-04"}));
  EXPECT_FALSE(nullD->isChecked());
}

// A date the editor refuses leaves it empty as the field stays NULL: the
// "Null" box unticked by the typing is ticked again.
TEST_F(FormViewTest, ARefusedDateTypedOverNullTicksItsNullBoxAgain) {
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *d = Child<TcxDBSqlDateEdit>(f, QStringLiteral("ed_d"));
  auto *nullD = Child<QCheckBox>(f, QStringLiteral("cbNull_d"));
  ASSERT_TRUE(d && nullD);
  ASSERT_TRUE(nullD->isChecked());
  d->setFocus();
  QTest::keyClicks(d, QStringLiteral("2021-13-45"));
  EXPECT_FALSE(nullD->isChecked());
  Child<QPlainTextEdit>(f, QStringLiteral("ed_name"))->setFocus();
  EXPECT_TRUE(d->Value().isNull());
  EXPECT_TRUE(nullD->isChecked());
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT d IS NULL FROM f")), QStringList({"1"}));
  EXPECT_TRUE(nullD->isChecked());
}

TEST_F(FormViewTest, TypingIntoAMultiLineTextKeepsItsCrLfBreaks) {
  Exec(QStringLiteral("UPDATE f SET note = 'one\\r\\ntwo'"));
  TMyDataFrame *f = FormFrame();
  auto *note = Child<QPlainTextEdit>(f, QStringLiteral("ed_note"));
  ASSERT_NE(note, nullptr);
  note->moveCursor(QTextCursor::End);
  note->insertPlainText(QStringLiteral("\nthree"));
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT note = 'one\\r\\ntwo\\r\\nthree' FROM f")),
            QStringList({"1"}));
}

// The form shows, and edits, the record focused in the grid.
TEST_F(FormViewTest, TheFormShowsAndEditsTheRecordFocusedInTheGrid) {
  Exec(QStringLiteral("INSERT INTO f (id, name) VALUES (2, 'two'), (3, 'three')"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(800, 600);
  f->show();
  f->SetTableName(QStringLiteral("f"));
  f->Execute();
  QApplication::setActiveWindow(f);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  for (int row : {2, 1}) {
    SCOPED_TRACE(row);
    f->Pages()->SetActivePageIndex(0);
    v->setFocus();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(row, 1)).center());
    ASSERT_EQ(v->FocusedRecordIndex(), row);
    f->Pages()->SetActivePageIndex(1);
    auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(S(name->toPlainText()), S(v->model()->index(row, 1).data().toString()));
  }
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("second"));
  QTest::keyClick(name, Qt::Key_Tab);
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM f")),
            QStringList({"one,second,three"}));
}

// A column the user cannot change (a computed one, or any of a read-only
// result) ticks its disabled "Null" box where its value is NULL, on the
// first record shown and on the records the navigator moves to.
TEST_F(FormViewTest, ANullTheUserCannotChangeShowsInItsDisabledBox) {
  Exec(QStringLiteral("INSERT INTO f (id, k) VALUES (2, 5)"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(800, 600);
  f->show();
  f->SetSQL(QStringLiteral("SELECT id, k + 1 AS k1 FROM f ORDER BY id"));
  f->Execute();
  f->Pages()->SetActivePageIndex(1);
  auto *nullK1 = Child<QCheckBox>(f, QStringLiteral("cbNull_k1"));
  ASSERT_NE(nullK1, nullptr);
  EXPECT_FALSE(nullK1->isEnabled());
  EXPECT_TRUE(nullK1->isChecked());
  auto *navigator = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(navigator, nullptr);
  navigator->Button(nbNext)->click();
  EXPECT_FALSE(nullK1->isChecked());
  navigator->Button(nbPrior)->click();
  EXPECT_TRUE(nullK1->isChecked());
}

// The navigator stands first on the Data bar, before the find box, also on
// the Form View page and with the default options: its buttons post and
// cancel the form's edit and move the form from row to row.
// A zero date, a zero date-time and a date that is no calendar date show
// as they can in their editors; a record posted for a change of another
// field keeps them as the server has them, NULL none of them.
// A click into an empty date's editor, wherever it lands, puts the caret
// where the date begins: the digits typed next are the date, and the record
// posts it.
TEST_F(FormViewTest, AClickIntoAnEmptyDateThenTypingEntersTheDate) {
  const TFormatSettings saved = FormatSettings;
  const auto restore = qScopeGuard([&] { *ChangeFormatSettings() = saved; });
  ChangeFormatSettings()->ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  ChangeFormatSettings()->DateSeparator = QLatin1Char('/');
  ChangeFormatSettings()->TimeSeparator = QLatin1Char(':');
  ChangeFormatSettings()->LongTimeFormat = QStringLiteral("hh:nn:ss");
  ChangeFormatSettings()->TimeAMString.clear();
  ChangeFormatSettings()->TimePMString.clear();
  Exec(QStringLiteral("ALTER TABLE f ADD dt DATETIME NULL"));
  struct Case {
    const char *field;
    int x; // of the click, from the editor's right edge
    QString keys;
    const char *stored;
  } cases[] = {
      {"d", 40, QStringLiteral("04032021"), "2021-03-04"},
      {"d", 100, QStringLiteral("05032021"), "2021-03-05"},
      {"dt", 40, QStringLiteral("06032021"), "2021-03-06 00:00:00"},
      {"dt", 120, QStringLiteral("07032021"), "2021-03-07 00:00:00"},
  };
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " clicked " + std::to_string(c.x) + " from the right");
    const QString field = QLatin1String(c.field);
    Exec(QStringLiteral("UPDATE f SET d = NULL, dt = NULL"));
    f->Execute();
    auto *edit = Child<TcxDBSqlDateEdit>(f, QStringLiteral("ed_") + field);
    auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
    ASSERT_TRUE(edit && name);
    ASSERT_TRUE(Child<QCheckBox>(f, QStringLiteral("cbNull_") + field)->isChecked());
    name->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - c.x, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, c.keys);
    name->setFocus();
    QTest::mouseClick(nav->Button(nbPost), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(S(Rows(QStringLiteral("SELECT IFNULL(%1, 'NULL') FROM f").arg(field)).value(0)),
              c.stored);
  }
}

TEST_F(FormViewTest, DatesLeftAsTheyShowedKeepTheirStoredValuesWhenTheRecordIsPosted) {
  Exec(QStringLiteral("ALTER TABLE f ADD dt DATETIME NULL, ADD bad DATE NULL"));
  Exec(QStringLiteral("SET SESSION sql_mode = 'ALLOW_INVALID_DATES'; UPDATE f SET d = "
                      "'0000-00-00', dt = '0000-00-00 00:00:00', bad = '2021-02-30'"));
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  ASSERT_TRUE(nav && name);
  for (const char *field : {"d", "dt", "bad"}) {
    auto *edit = Child<TcxDBSqlDateEdit>(f, QStringLiteral("ed_") + QLatin1String(field));
    ASSERT_NE(edit, nullptr) << field;
    auto *null = Child<QCheckBox>(f, QStringLiteral("cbNull_") + QLatin1String(field));
    ASSERT_NE(null, nullptr) << field;
    EXPECT_FALSE(null->isChecked()) << field;
  }
  // Passing through a date's editor on the way changes nothing either.
  Child<TcxDBSqlDateEdit>(f, QStringLiteral("ed_d"))->setFocus();
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("changed"));
  ASSERT_TRUE(nav->Button(nbPost)->isEnabled());
  QTest::mouseClick(nav->Button(nbPost), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows(QStringLiteral("SELECT name, IFNULL(d, 'NULL'), IFNULL(dt, 'NULL'), "
                                "IFNULL(bad, 'NULL') FROM f")),
            QStringList({"changed\t0000-00-00\t0000-00-00 00:00:00\t2021-02-30"}));
}

TEST_F(FormViewTest, TheDataBarsNavigatorPostsCancelsAndMovesTheFormsRows) {
  Exec(QStringLiteral("INSERT INTO f (id, name) VALUES (2, 'two')"));
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->isVisible());
  auto *find = f->DataBar()->findChild<QLabel *>(QStringLiteral("laFind"));
  ASSERT_NE(find, nullptr);
  EXPECT_LT(nav->geometry().right(), find->x());
  EXPECT_TRUE(f->FindEdit()->isVisible());
  EXPECT_TRUE(ClippedTexts(f->DataBar()).isEmpty()) << S(ClippedTexts(f->DataBar()).join(", "));
  Shoot(f, QStringLiteral("form-navigator"));
  const auto typeName = [&](const QString &text) {
    auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, text);
  };
  const auto click = [&](int button) {
    ASSERT_TRUE(nav->Button(button)->isVisible()) << button;
    ASSERT_TRUE(nav->Button(button)->isEnabled()) << button;
    QTest::mouseClick(nav->Button(button), Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  typeName(QStringLiteral("first"));
  click(nbPost);
  EXPECT_EQ(Rows(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM f")),
            QStringList({"first,two"}));
  click(nbNext);
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(S(name->toPlainText()), "two");
  typeName(QStringLiteral("dropped"));
  click(nbCancel);
  EXPECT_EQ(S(Child<QPlainTextEdit>(f, QStringLiteral("ed_name"))->toPlainText()), "two");
  EXPECT_EQ(Rows(QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM f")),
            QStringList({"first,two"}));
  click(nbPrior);
  EXPECT_EQ(S(Child<QPlainTextEdit>(f, QStringLiteral("ed_name"))->toPlainText()), "first");
}

// A value the server refuses, posted by a button of the navigator, is
// refused once: one message, and the record stays in its edit as typed.
TEST_F(FormViewTest, ARefusalThroughTheNavigatorIsShownOnce) {
  Exec(QStringLiteral("INSERT INTO f (id, name) VALUES (2, 'two'), (3, 'three')"));
  TMyDataFrame *f = FormFrame();
  f->SetShowExceptions(true);
  QApplication::setActiveWindow(f);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  ASSERT_NE(nav, nullptr);
  struct Case {
    const char *name;
    int button;
  } cases[] = {
      {"Next", nbNext}, {"Prior", nbPrior}, {"Last", nbLast}, {"First", nbFirst}, {"Post", nbPost}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    f->RootView()->SetFocusedRecordIndex(1);
    auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();
    // Longer than VARCHAR(20): the strict mode refuses it.
    QTest::keyClicks(name, QStringLiteral("a name far too long for its column"));
    TDialogLog dialogs;
    ASSERT_TRUE(nav->Button(c.button)->isEnabled());
    QTest::mouseClick(nav->Button(c.button), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.Shown.size(), 1) << S(dialogs.Shown.join(QLatin1Char('|')));
    EXPECT_EQ(f->qData()->State(), dsEdit);
    EXPECT_EQ(f->RootView()->FocusedRecordIndex(), 1);
    f->qData()->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT name FROM f WHERE id = 2")), QStringList({"two"}));
  }
}

// Tab in a text box goes on to the next box, as in every other box of the
// form; it types no tab into the value.
TEST_F(FormViewTest, TabInATextGoesOnToTheNextBoxAndTypesNothing) {
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("two"));
  QTest::keyClick(name, Qt::Key_Tab);
  EXPECT_FALSE(name->hasFocus());
  EXPECT_EQ(name->toPlainText(), QStringLiteral("two"));
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT HEX(name) FROM f")), QStringList({"74776F"}));
}

TEST_F(FormViewTest, AWordWrapChangeWhileEditingAsksOnceAndNoDiscards) {
  TMyDataFrame *f = FormFrame();
  Child<QPlainTextEdit>(f, QStringLiteral("ed_note"))->setPlainText(QStringLiteral("edited"));
  ASSERT_EQ(f->qData()->State(), dsEdit);
  TDialogLog dialogs;
  dialogs.Answer(mrNo);
  Settings.Grid()->SetFormColMemoWordWrap(!Settings.Grid()->FormColMemoWordWrap());
  Settings.Grid()->SetFormColStringWordWrap(!Settings.Grid()->FormColStringWordWrap());
  f->RefreshOptions();
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_TRUE(dialogs.Shown[0].contains(
      QStringLiteral("To apply option changes you have to post data in the editing record.")));
  EXPECT_EQ(f->qData()->State(), dsBrowse);
  EXPECT_EQ(Rows(QStringLiteral("SELECT note FROM f")), QStringList({"some text"}));
}

TEST_F(FormViewTest, ABooleanHasNoLabelAndNoNullBox) {
  Exec(QStringLiteral("CREATE TABLE yn (id INT PRIMARY KEY, flag ENUM('Y','N'))"));
  Exec(QStringLiteral("INSERT INTO yn VALUES (1, 'Y')"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(800, 600);
  f->show();
  // The alternative view reads a Y/N list as a Boolean.
  f->qData()->SetAlternativeView(true);
  f->SetTableName(QStringLiteral("yn"));
  f->Execute();
  ASSERT_EQ(f->qData()->FieldByName(QStringLiteral("flag"))->DataType(), ftBoolean);
  f->Pages()->SetActivePageIndex(1);
  EXPECT_EQ(Child<QLabel>(f, QStringLiteral("lbName_flag")), nullptr);
  EXPECT_EQ(Child<QCheckBox>(f, QStringLiteral("cbNull_flag")), nullptr);
  auto *check = Child<QCheckBox>(f, QStringLiteral("ed_flag"));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(S(check->text()), "flag");
  EXPECT_TRUE(check->isChecked());
}

// Copy Cell and Paste Cell of a Form View editor's popup menu work on that
// editor's field, whatever column the grid had focused (they copied the
// grid's focused cell and pasted the text into it).
TEST_F(FormViewTest, CopyAndPasteCellWorkOnTheFieldOfTheEditorClicked) {
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  // The grid's id cell is focused, then the form shown, as a user does.
  f->Pages()->SetActivePageIndex(0);
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                    v->visualRect(v->model()->index(0, 0)).center());
  ASSERT_EQ(v->FocusedItem(), 0);
  QTabBar *tabs = f->Pages()->TabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(f->Pages()->ActivePageIndex(), 1);
  const auto choose = [&](const QString &field, const QString &caption) {
    auto *memo = Child<QPlainTextEdit>(f, QStringLiteral("ed_") + field);
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    const QPoint at = memo->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo->viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo->viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions())
      if (a->text() == caption)
        chosen = a;
    ASSERT_NE(chosen, nullptr) << S(caption);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    QCoreApplication::processEvents();
  };
  QGuiApplication::clipboard()->clear();
  choose(QStringLiteral("name"), QStringLiteral("Copy Cell"));
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "one");
  choose(QStringLiteral("note"), QStringLiteral("Paste Cell"));
  EXPECT_EQ(S(Child<QPlainTextEdit>(f, QStringLiteral("ed_note"))->toPlainText()), "one");
  ASSERT_EQ(f->qData()->State(), dsEdit);
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT id, name, note FROM f")), QStringList({"1\tone\tone"}));
}

namespace {

// Whether a line edit shows the whole of its text: with the caret at the
// start and then at the end, the text did not scroll in between.
bool ShowsWholeText(QLineEdit *edit) {
  edit->setCursorPosition(0);
  edit->repaint();
  const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  edit->setCursorPosition(int(edit->text().size()));
  edit->repaint();
  const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  return end - start >= edit->fontMetrics().horizontalAdvance(edit->text()) - 1;
}

} // namespace

// Every number box of the form shows the widest value of its column whole:
// none scrolls off a digit.
TEST_F(FormViewTest, NumberBoxesShowTheWidestValueOfTheirColumnWhole) {
  Exec(QStringLiteral("CREATE TABLE w (id INT PRIMARY KEY, i INT, s SMALLINT, bi BIGINT, "
                      "bu BIGINT UNSIGNED, dc DECIMAL(30,10), fl DOUBLE)"));
  Exec(QStringLiteral("INSERT INTO w VALUES (1, -2147483648, -32768, -9223372036854775808, "
                      "18446744073709551615, -12345678901234567890.0123456789, "
                      "-1.23456789012345e308)"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(800, 600);
  f->show();
  f->SetTableName(QStringLiteral("w"));
  f->Execute();
  f->Pages()->SetActivePageIndex(1);
  for (const char *name : {"i", "s", "bi", "bu", "dc", "fl"}) {
    SCOPED_TRACE(name);
    auto *editor = Child<QWidget>(f, QStringLiteral("ed_") + QLatin1String(name));
    ASSERT_NE(editor, nullptr);
    auto *spin = qobject_cast<TDataGridSpinEdit *>(editor);
    QLineEdit *edit = spin ? spin->TextEdit() : qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->text().size(), 6);
    EXPECT_TRUE(ShowsWholeText(edit)) << S(edit->text()) << " in " << editor->width();
  }
  EXPECT_TRUE(ClippedTexts(f->FormPanel()).isEmpty()) << S(ClippedTexts(f->FormPanel()).join(", "));
  Shoot(f, QStringLiteral("form-view-numbers"));
}

// A click into a NULL time's empty editor puts the caret where the time
// begins: the keys typed then make the value, which is posted.
TEST_F(FormViewTest, AClickIntoANullTimeTakesTheKeysTypedAfterIt) {
  Exec(QStringLiteral("ALTER TABLE f ADD t TIME NULL"));
  TMyDataFrame *f = FormFrame();
  QApplication::setActiveWindow(f);
  auto *t = Child<TcxDBSqlTimeIntervalEdit>(f, QStringLiteral("ed_t"));
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  auto *nullT = Child<QCheckBox>(f, QStringLiteral("cbNull_t"));
  ASSERT_TRUE(t && name && nullT);
  ASSERT_TRUE(nullT->isChecked());
  // At the right of the editor, past the places of the time.
  QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(t->width() - 4, t->height() / 2));
  ASSERT_TRUE(t->hasFocus());
  QTest::keyClicks(t, QStringLiteral("123456"));
  EXPECT_EQ(S(t->text()), "12:34:56");
  EXPECT_FALSE(nullT->isChecked());
  name->setFocus();
  f->qData()->Post();
  EXPECT_EQ(Rows(QStringLiteral("SELECT IFNULL(t, 'NULL') FROM f")), QStringList({"12:34:56"}));
  EXPECT_FALSE(nullT->isChecked());
}

// A column whose name holds an ß (its capitals are "SS") is read with what
// the table says of it, as every other column: its length in characters,
// not the bytes of the result, and its default.
TEST_F(FormViewTest, AColumnNamedWithAnEszettIsShownAndFilledAsItsTableDefinesIt) {
  Exec(QStringLiteral("CREATE TABLE g (id INT PRIMARY KEY, `my col` VARCHAR(30) DEFAULT 'a', "
                      "`größe` VARCHAR(30) DEFAULT 'mittel') CHARACTER SET utf8mb4"));
  Exec(QStringLiteral("INSERT INTO g VALUES (1, 'klein', 'groß')"));
  TMyDataFrame *f = NewFrame(1);
  f->resize(800, 600);
  f->show();
  f->SetTableName(QStringLiteral("g"));
  f->Execute();
  QTabBar *tabs = f->Pages()->TabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(f->Pages()->ActivePageIndex(), 1);
  ASSERT_NE(f->FormPanel(), nullptr);
  auto *plain = Child<QPlainTextEdit>(f, QStringLiteral("ed_my col"));
  auto *eszett = Child<QPlainTextEdit>(f, QStringLiteral("ed_größe"));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(eszett, nullptr);
  EXPECT_EQ(S(eszett->toPlainText()), "groß");
  // Both are one-line boxes beside their labels, not a memo of its own line.
  EXPECT_EQ(eszett->x(), plain->x());
  EXPECT_EQ(eszett->height(), plain->height());
  EXPECT_EQ(f->Query()->FieldByName(QStringLiteral("größe"))->Size(), 30);
  Shoot(f, QStringLiteral("form-view-eszett"));
  // A new record takes the column's default.
  QTest::mouseClick(f->Navigator()->Button(nbInsert), Qt::LeftButton);
  EXPECT_EQ(S(f->Query()->FieldByName(QStringLiteral("größe"))->AsString()), "mittel");
  EXPECT_EQ(S(f->Query()->FieldByName(QStringLiteral("my col"))->AsString()), "a");
  f->Query()->Cancel();
}

// A number typed into its box is taken as it comes to read as one: the
// minus before the digits of a negative one asks nothing, and the record
// posts it, every digit of a DECIMAL kept. A text that never reads as a
// number is told as the box is left and again when the record is posted,
// which keeps the value stored; the box keeps the text until Cancel.
TEST_F(FormViewTest, ANegativeNumberIsTypedWithoutAMessageAndAnUnreadableOneIsTold) {
  Exec(QStringLiteral("ALTER TABLE f ADD amount DECIMAL(65,30) NULL, ADD fl DOUBLE NULL"));
  TMyDataFrame *f = FormFrame();
  f->SetShowExceptions(true);
  QApplication::setActiveWindow(f);
  auto *nav = f->DataBar()->findChild<TDataGridNavigator *>(QStringLiteral("Navigator"));
  auto *name = Child<QPlainTextEdit>(f, QStringLiteral("ed_name"));
  ASSERT_TRUE(nav && name);
  auto box = [&](const char *field) -> QLineEdit * {
    QWidget *editor = Child<QWidget>(f, QStringLiteral("ed_") + QLatin1String(field));
    if (auto *spin = qobject_cast<TDataGridSpinEdit *>(editor))
      return spin->TextEdit();
    return qobject_cast<QLineEdit *>(editor);
  };
  const struct {
    const char *field;
    const char *typed;
  } cases[] = {
      {"amount", "-12345678901234567890123456789012345.123456789012345678901234567891"},
      {"k", "-12"},
      {"fl", "-2.5"},
  };
  const QString stored = QStringLiteral("SELECT amount, k, fl FROM f");
  TDialogLog dialogs;
  for (const auto &c : cases) {
    QLineEdit *edit = box(c.field);
    ASSERT_NE(edit, nullptr) << c.field;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QLatin1String(c.typed));
    name->setFocus();
  }
  EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char('\n')));
  QTest::mouseClick(nav->Button(nbPost), Qt::LeftButton);
  EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char('\n')));
  const QStringList posted = Rows(stored);
  EXPECT_EQ(posted,
            QStringList({QStringLiteral("%1\t%2\t%3")
                             .arg(QLatin1String(cases[0].typed), QLatin1String(cases[1].typed),
                                  QLatin1String(cases[2].typed))}));

  // Posted with such a text still in its box, or with the box left: the
  // number box takes no letter, and a minus alone left there goes back to
  // the stored number.
  const struct {
    const char *field;
    const char *typed;
    bool leave;
  } unread[] = {{"amount", "12x", true}, {"amount", "12x", false}, {"k", "-", false}};
  for (const auto &c : unread) {
    SCOPED_TRACE(std::string(c.field) + (c.leave ? " left" : " posted"));
    QLineEdit *edit = box(c.field);
    const QString before = edit->text();
    const QString told = QStringLiteral("'%1' is not a valid").arg(QLatin1String(c.typed));
    dialogs.Shown.clear();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QLatin1String(c.typed));
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << S(dialogs.Shown.join(QLatin1Char('\n')));
    if (c.leave) {
      name->setFocus();
      ASSERT_EQ(dialogs.Shown.size(), 1);
      EXPECT_TRUE(dialogs.Shown[0].contains(told)) << S(dialogs.Shown[0]);
      EXPECT_EQ(S(edit->text()), c.typed);
      dialogs.Shown.clear();
    }
    QTest::mouseClick(nav->Button(nbPost), Qt::LeftButton);
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].contains(told)) << S(dialogs.Shown[0]);
    EXPECT_EQ(Rows(stored), posted);
    QTest::mouseClick(nav->Button(nbCancel), Qt::LeftButton);
    EXPECT_EQ(S(edit->text()), S(before));
    EXPECT_EQ(dialogs.Shown.size(), 1);
  }
}
