// The data frame's column editors, formats and painting against the
// server: a table of every column type, ENUM and SET columns, dates stored
// under a mode that allows zero and invalid dates.

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/WindowShots.h"

#include "dataview/cxSqlDateEdit.h"
#include "dataview/cxSqlTimeEdit.h"

#include "appcore/GridOptions.h"
#include "appcore/MyAppSettings.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace dataview_test;

namespace {

// Runs the data frame against a live server and checks, column type by column type, which editor
// is picked, how a cell is drawn and what an edit writes back. SetUp builds a table of three rows
// and connects; a test then opens a frame over it, finds a column by its field name and asks the
// view's delegate for a drawing or an editor. The settings object is shared with the frame by
// address, so a change to it counts for frames made later, while an open frame needs
// RefreshOptions.
class ColumnEditorsTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    SetAppSettings(&Settings);
    Settings.Grid()->SetShowTextFields(false);
    // The C++ literal halves the backslashes once and the server halves them again, so the last
    // ENUM member is stored with a single backslash. The doubled quote likewise stands for one
    // quote.
    Exec(QStringLiteral(
        "CREATE TABLE every (id INT PRIMARY KEY, flag BOOL, s3 VARCHAR(3), s300 VARCHAR(300), "
        "dec20 DECIMAL(20,2), dt3 DATETIME(3), d DATE, tm TIME, e "
        "ENUM('a','b,c','it''s','back\\\\slash'), "
        "st SET('x','y'), tx TEXT, bl BLOB, u BIGINT UNSIGNED, f DOUBLE, y YEAR, "
        "nothing VARCHAR(10))"));
    // The mode replaces the session's whole sql_mode, so both 0000-00-00 and 2021-02-30 are stored
    // as written. Row 1 holds ordinary and extreme values, row 2 the NULLs and zero dates, row 3
    // the impossible date. The tests count records from 0, so id 1 is record 0.
    Exec(QStringLiteral(
        "SET SESSION sql_mode = 'ALLOW_INVALID_DATES'; INSERT INTO every VALUES "
        "(1, 1, 'abc', 'long', 12345.67, '2021-03-04 05:06:07.891', '2021-03-04', '-800:10:20', "
        "'b,c', 'x,y', 'text', 'bytes', 18446744073709551615, 1.5, 2021, NULL), "
        "(2, 0, NULL, NULL, NULL, '0000-00-00 00:00:00', '0000-00-00', NULL, 'it''s', '', NULL, "
        "NULL, 0, NULL, NULL, NULL), "
        "(3, NULL, 'x', 'y', -1, '2021-02-30 00:00:00', '2021-02-30', '10:00:00', NULL, NULL, "
        "'', '', 1, 2, 1999, NULL)"));
    Connect();
  }
  // The settings stay installed while the base class tears down and are withdrawn afterwards,
  // because the object is a member of this fixture and dies with it.
  void TearDown() override {
    FrameTest::TearDown();
    SetAppSettings(nullptr);
  }
  // Options that must hold from the first opening have to be set before this call, since it
  // executes the query at once.
  TMyDataFrame *TableFrame() {
    TMyDataFrame *f = NewFrame(1);
    f->resize(1100, 400);
    f->SetTableName(QStringLiteral("every"));
    f->Execute();
    return f;
  }
  // The number returned serves as the model's column and as the header's section alike.
  static int Item(TDataGridTableView *v, const char *name) {
    return v->ItemOfField(QString::fromLatin1(name));
  }
  // Asks the delegate for the text and colours it would paint, so a test can check them without
  // showing a window or reading pixels.
  static TDataGridCellDraw Draw(TDataGridTableView *v, int record, int item) {
    QStyleOptionViewItem option;
    option.initFrom(v);
    return v->Delegate()->CellDraw(option, v->model()->index(record, item));
  }

  TMyAppSettings Settings;
};

} // namespace

TEST_F(ColumnEditorsTest, EachColumnGetsTheEditorOfItsType) {
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  ASSERT_NE(v, nullptr);
  struct Case {
    const char *field;
    TDataGridEditorKind kind;
  } cases[] = {{"id", ekSpin},
               {"s3", ekText},
               {"dt3", ekSqlDate},
               {"d", ekSqlDate},
               {"tm", ekSqlTimeInterval},
               {"e", ekComboBox},
               {"st", ekCheckList},
               {"tx", ekBlob},
               {"bl", ekBlob},
               {"f", ekSpin},
               {"dec20", ekText}};
  for (const Case &c : cases)
    EXPECT_EQ(v->ItemProperties(Item(v, c.field)).Kind, c.kind) << c.field;
  // The number in the name is the column's position counted from 0: id is 0 and d, the seventh
  // column, is 6.
  EXPECT_EQ(S(v->ItemName(Item(v, "d"))), "View_0T_Column6");
  // The members are literals: the comma and the quote stay inside them.
  EXPECT_EQ(v->ItemProperties(Item(v, "e")).Items,
            QStringList({"a", "b,c", "it's", "back\\slash"}));
  // A fixed list lets the user pick a member but not type one; the combo box is checked for this
  // where values are written.
  EXPECT_TRUE(v->ItemProperties(Item(v, "e")).FixedList);
  EXPECT_EQ(v->ItemProperties(Item(v, "st")).Items, QStringList({"x", "y"}));
  // DECIMAL(20,2) beyond a spin editor: a text of at most precision + 2.
  EXPECT_EQ(v->ItemProperties(Item(v, "dec20")).MaxLength, 22);
  // DATE and DATETIME share one editor kind, so this flag and the fraction digits are what tell
  // them apart.
  EXPECT_TRUE(v->ItemProperties(Item(v, "dt3")).DateTimeKind);
  EXPECT_EQ(v->ItemProperties(Item(v, "dt3")).FractionDigits, 3);
  EXPECT_FALSE(v->ItemProperties(Item(v, "d")).DateTimeKind);
  EXPECT_EQ(v->ItemProperties(Item(v, "d")).FractionDigits, 0);
  // With text fields hidden a TEXT column has the same kind as a BLOB, and this flag alone marks
  // it as text.
  EXPECT_TRUE(v->ItemProperties(Item(v, "tx")).BlobMemo);

  // With text fields shown a TEXT column is a memo.
  Settings.Grid()->SetShowTextFields(true);
  f->RefreshOptions();
  f->ReopenQuery();
  // The query was reopened, so the view is asked for again instead of relying on the earlier
  // pointer.
  v = f->RootView();
  EXPECT_EQ(v->ItemProperties(Item(v, "tx")).Kind, ekMemo);
  // The option moves text columns only; a true BLOB keeps its editor.
  EXPECT_EQ(v->ItemProperties(Item(v, "bl")).Kind, ekBlob);
}

TEST_F(ColumnEditorsTest, WidthsAndFormatsFollowTheOptions) {
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  EXPECT_EQ(v->ItemField(Item(v, "s3"))->DisplayWidth(), 5);
  // Longer than 254 with text fields hidden: at most 25.
  EXPECT_EQ(v->ItemField(Item(v, "s300"))->DisplayWidth(), 25);
  Settings.Grid()->SetShowTextFields(true);
  f->RefreshOptions();
  // Refreshing the options is enough to change the width; unlike the editor kind above, it is
  // checked here without reopening the query.
  EXPECT_EQ(v->ItemField(Item(v, "s300"))->DisplayWidth(), 100);
  // The year has no digit grouping; the unsigned BIGINT neither.
  EXPECT_EQ(S(Draw(v, 0, Item(v, "y")).Text), "2021");
  // This is 2^64 - 1, beyond a signed 64-bit integer, so a signed reading would show -1.
  EXPECT_EQ(S(Draw(v, 0, Item(v, "u")).Text), "18446744073709551615");
  EXPECT_EQ(S(Draw(v, 0, Item(v, "id")).Text), "1");
  Settings.Grid()->SetIntFormat(QStringLiteral("000"));
  f->RefreshOptions();
  EXPECT_EQ(S(Draw(v, 0, Item(v, "id")).Text), "001");
  // Three fraction digits of DATETIME(3).
  EXPECT_TRUE(Draw(v, 0, Item(v, "dt3")).Text.contains(QStringLiteral("07.891")))
      << S(Draw(v, 0, Item(v, "dt3")).Text);
}

TEST_F(ColumnEditorsTest, NullsStripesAndInvalidDatesArePainted) {
  Settings.Grid()->SetNullText(QStringLiteral("(null)"));
  Settings.Grid()->SetStripyGrid(true);
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  const TDataGridCellDraw null = Draw(v, 1, Item(v, "s3"));
  EXPECT_TRUE(null.IsNull);
  EXPECT_EQ(S(null.Text), "(null)");
  EXPECT_EQ(null.TextColor, f->GridColors().NullValuesFont);
  // Striping alternates from the second record: record 1 has the stripe colour and record 2 the
  // plain one.
  EXPECT_EQ(Draw(v, 1, Item(v, "id")).Background, f->GridColors().Striped);
  EXPECT_EQ(Draw(v, 2, Item(v, "id")).Background, f->GridColors().Color);
  // The zero date and 30 February are red (in the shade that reads on their
  // row), a valid date is not.
  auto red = [](const QColor &c) { return c.red() > 2 * std::max(c.green(), c.blue()); };
  // The test for red asks for more than twice the stronger of the other two channels: (200, 60,
  // 60) passes as 200 > 120, while grey or black fails. This leaves the exact shade free to vary
  // with the row's background.
  EXPECT_TRUE(red(Draw(v, 1, Item(v, "d")).TextColor));
  EXPECT_TRUE(red(Draw(v, 2, Item(v, "d")).TextColor));
  EXPECT_TRUE(red(Draw(v, 1, Item(v, "dt3")).TextColor));
  EXPECT_FALSE(red(Draw(v, 0, Item(v, "d")).TextColor));
  EXPECT_FALSE(red(Draw(v, 0, Item(v, "dt3")).TextColor));
  // The impossible date is shown as stored, not rolled over to 2 March.
  EXPECT_EQ(S(Draw(v, 2, Item(v, "d")).Text), "2021-02-30");

  v->show();
  f->show();
  Shoot(f, QStringLiteral("grid-every-column-type"));
}

TEST_F(ColumnEditorsTest, BestFitKeepsRoomForTheNameOfAnAllNullColumn) {
  TMyDataFrame *f = TableFrame();
  f->show();
  TDataGridTableView *v = f->RootView();
  const int nothing = Item(v, "nothing");
  // Starting from 5 pixels means the width checked below can only come from the fitting.
  v->setColumnWidth(nothing, 5);
  f->BestFitViews();
  QFont bold = v->font();
  bold.setBold(true);
  EXPECT_GE(v->columnWidth(nothing), QFontMetrics(bold).horizontalAdvance("nothing") + 40);
  // BLOB columns stay narrow.
  EXPECT_LE(v->columnWidth(Item(v, "bl")), QFontMetrics(bold).horizontalAdvance("bl") + 40);
}

TEST_F(ColumnEditorsTest, TheEditorsWriteTheirValuesToTheServer) {
  TMyDataFrame *f = TableFrame();
  f->show();
  TDataGridTableView *v = f->RootView();
  // Plays the delegate's whole editing cycle by hand on record 0: create the editor, load the
  // cell, let the caller change it, write it back. Nothing reaches the server yet; the values
  // gather in the record's edit until it is posted.
  auto edit = [&](const char *field, const std::function<void(QWidget *)> &change) {
    const QModelIndex index = v->model()->index(0, Item(v, field));
    QStyleOptionViewItem option;
    option.initFrom(v);
    std::unique_ptr<QWidget> editor(v->Delegate()->createEditor(v->viewport(), option, index));
    // An ASSERT returns without a value, which this lambda cannot do as it returns a pointer, so a
    // missing editor is reported here and left by the test below.
    EXPECT_NE(editor, nullptr) << field;
    if (!editor)
      return (QWidget *)nullptr;
    v->Delegate()->setEditorData(editor.get(), index);
    change(editor.get());
    v->Delegate()->setModelData(editor.get(), v->model(), index);
    return editor.get();
  };
  // The list's member with a comma is written whole.
  edit("e", [](QWidget *w) {
    auto *combo = qobject_cast<QComboBox *>(w);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    // Members count from 0, so index 2 is it's; the row started with b,c.
    combo->setCurrentIndex(2);
  });
  edit("d", [](QWidget *w) {
    auto *date = qobject_cast<TcxSqlDateEdit *>(w);
    ASSERT_NE(date, nullptr);
    TSqlDateTime value{};
    EncodeSqlDate(2020, 2, 29, value);
    date->SetDate(value);
  });
  edit("tm", [](QWidget *w) {
    auto *time = qobject_cast<TcxSqlTimeIntervalEdit *>(w);
    ASSERT_NE(time, nullptr);
    // The editor is only read, so the same value must come back from the server after the post. It
    // also shows that a negative interval far longer than a day survives the editor.
    EXPECT_EQ(S(time->text().trimmed()), "-800:10:20");
  });
  // An unsigned BIGINT is an exact decimal: no digit is lost on the way.
  edit("u", [](QWidget *w) {
    auto *line = qobject_cast<QLineEdit *>(w);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(S(line->text()), "18446744073709551615");
    // One less than the old value. Near 2^64 neighbouring doubles lie 2048 apart, so a detour
    // through floating point could not tell the two numbers apart.
    line->setText(QStringLiteral("18446744073709551614"));
  });
  edit("id", [](QWidget *w) {
    auto *spin = qobject_cast<TDataGridSpinEdit *>(w);
    ASSERT_NE(spin, nullptr);
    // Four steps take the key from 1 to 5, which is why the row is looked up below under id 5.
    spin->stepBy(4);
  });
  // The row took every value into its edit; Ctrl+Enter posts them at once.
  PostWithCtrlEnter(v);
  EXPECT_EQ(Rows(QStringLiteral("SELECT e, d, tm, u FROM every WHERE id = 5")),
            QStringList({"it's\t2020-02-29\t-800:10:20\t18446744073709551614"}));
}

TEST_F(ColumnEditorsTest, ADateEditorWiderThanItsCellIsNotCut) {
  TMyDataFrame *f = TableFrame();
  f->show();
  TDataGridTableView *v = f->RootView();
  const int item = Item(v, "dt3");
  v->horizontalHeader()->resizeSection(item, 60);
  const QModelIndex index = v->model()->index(0, item);
  QStyleOptionViewItem option;
  option.initFrom(v);
  // The geometry is worked out from this rectangle, so it must be the cell's own and not the whole
  // view's that initFrom has put there.
  option.rect = v->visualRect(index);
  std::unique_ptr<QWidget> editor(v->Delegate()->createEditor(v->viewport(), option, index));
  ASSERT_NE(qobject_cast<TcxSqlDateEdit *>(editor.get()), nullptr);
  v->Delegate()->setEditorData(editor.get(), index);
  v->Delegate()->updateEditorGeometry(editor.get(), option, index);
  EXPECT_GT(editor->sizeHint().width(), 60);
  EXPECT_GE(editor->width(), editor->sizeHint().width());
  // The extra width goes to the right; the left edge stays on the cell.
  EXPECT_EQ(editor->x(), option.rect.x());
}

TEST_F(ColumnEditorsTest, AnEditorLeftAsItWasWritesNothingAndATextKeepsItsLineBreaks) {
  // The server, not the compiler, turns these escapes into a carriage return and a line feed.
  Exec(QStringLiteral("UPDATE every SET tx = 'one\\r\\ntwo' WHERE id = 1"));
  TMyDataFrame *f = TableFrame();
  TDataGridTableView *v = f->RootView();
  // Keeps the editors alive to the end of the test, so that the same memo can be closed, typed
  // into and closed again.
  std::vector<std::unique_ptr<QWidget>> editors;
  auto open = [&](int record, const char *field) {
    const QModelIndex index = v->model()->index(record, Item(v, field));
    QStyleOptionViewItem option;
    option.initFrom(v);
    editors.emplace_back(v->Delegate()->createEditor(v->viewport(), option, index));
    v->Delegate()->setEditorData(editors.back().get(), index);
    return std::make_pair(editors.back().get(), index);
  };
  // Closing here only writes the editor's content back; the widget itself is not destroyed.
  auto close = [&](const std::pair<QWidget *, QModelIndex> &e) {
    v->Delegate()->setModelData(e.first, v->model(), e.second);
  };
  // NULLs opened and closed stay NULL.
  for (const char *field : {"s3", "tx", "s300"})
    close(open(1, field));
  // Writing back an untouched editor must not even put the dataset into edit state, or a mere look
  // at a cell would leave a record to be posted.
  EXPECT_NE(f->qData()->State(), dsEdit) << "nothing was typed";
  EXPECT_EQ(Rows(QStringLiteral("SELECT s3 IS NULL, tx IS NULL, s300 IS NULL FROM every "
                                "WHERE id = 2")),
            QStringList({"1\t1\t1"}));
  const auto text = open(0, "tx");
  auto *memo = qobject_cast<QPlainTextEdit *>(text.first);
  ASSERT_NE(memo, nullptr);
  close(text);
  EXPECT_NE(f->qData()->State(), dsEdit) << "nothing was typed";
  // The bytes read one, 0D 0A, two: the line break is still the pair, although a plain text edit
  // hands its text out with bare line feeds.
  EXPECT_EQ(Rows(QStringLiteral("SELECT HEX(tx) FROM every WHERE id = 1")),
            QStringList({"6F6E650D0A74776F"}));
  memo->moveCursor(QTextCursor::End);
  // A bare line feed is typed, yet the query below expects a carriage return before it, as in the
  // break the value already had.
  memo->insertPlainText(QStringLiteral("\nthree"));
  close(text);
  PostWithCtrlEnter(v);
  EXPECT_EQ(Rows(QStringLiteral("SELECT tx = 'one\\r\\ntwo\\r\\nthree' FROM every WHERE id = 1")),
            QStringList({"1"}));
}

TEST_F(ColumnEditorsTest, AValueTheServerRefusesIsShownAndTheRecordKeptAsTyped) {
  TMyDataFrame *f = TableFrame();
  f->SetShowExceptions(true);
  TDataGridTableView *v = f->RootView();
  const QModelIndex index = v->model()->index(0, Item(v, "s3"));
  QStyleOptionViewItem option;
  option.initFrom(v);
  std::unique_ptr<QWidget> editor(v->Delegate()->createEditor(v->viewport(), option, index));
  auto *line = qobject_cast<QLineEdit *>(editor.get());
  ASSERT_NE(line, nullptr);
  // Longer than VARCHAR(3) under the strict mode: the server refuses it.
  line->setText(QStringLiteral("far too long"));
  // The log has to exist before the post, as it is what records the dialog raised by the refusal.
  TDialogLog dialogs;
  v->Delegate()->setModelData(editor.get(), v->model(), index);
  PostWithCtrlEnter(v);
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.Shown.isEmpty(); }, 5000));
  // The record stays in its edit with the value, for the user to mend or drop.
  EXPECT_EQ(f->qData()->State(), dsEdit);
  EXPECT_EQ(S(v->CellText(index)), "far too long");
  // The grid shows the typed value while the server still holds the old one; cancelling brings the
  // two together again.
  EXPECT_EQ(Rows(QStringLiteral("SELECT s3 FROM every WHERE id = 1")), QStringList({"abc"}));
  f->qData()->Cancel();
  EXPECT_EQ(S(v->CellText(index)), "abc");
}

TEST_F(ColumnEditorsTest, AFreshViewIsFittedAndAHostsBarShowsTheCounts) {
  Settings.Grid()->SetSaveGridView(true);
  // The value is made far longer than the column's name, so a width fitted to the heading alone
  // would not pass.
  Exec(QStringLiteral("UPDATE every SET s300 = 'a value much longer than its column name' "
                      "WHERE id = 1"));
  QWidget host;
  TStatusBar bar(&host);
  bar.SetPanelCount(7);
  QWidget indicator;
  bar.SetPanelControl(0, &indicator);
  TMyDataFrame *f = NewFrame(1);
  f->resize(900, 400);
  // The bar is handed over before the query runs, so the frame is built step by step here instead
  // of through TableFrame.
  f->SetStatus(&bar);
  f->SetTableName(QStringLiteral("every"));
  f->Execute();
  TDataGridTableView *v = f->RootView();
  // No stored layout yet: fitted to the values although layouts are kept.
  EXPECT_GE(v->columnWidth(Item(v, "s300")),
            v->fontMetrics().horizontalAdvance(QStringLiteral("a value much longer")));
  // The host's first panel holds its own control: the counts go next to it.
  EXPECT_TRUE(bar.PanelText(1).startsWith(QStringLiteral("Fetched: 3"))) << S(bar.PanelText(1));
  // The frame numbers its own texts from 0, so its text 0 lands in the bar's panel 1, one place on
  // from the occupied panel.
  EXPECT_EQ(f->StatusText(0), bar.PanelText(1));
  // Locals are destroyed in reverse order, the indicator before the bar, so the panel must let go
  // of it first.
  bar.SetPanelControl(0, nullptr);
}
