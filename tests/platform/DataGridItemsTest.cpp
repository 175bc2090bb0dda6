// The grid's item side without a server: the delegate's drawing settings
// through the owner's hook, editors by item kind, best fit within the
// owner's bounds, the 64-bit spin editor, and the record navigator.

#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"

#include "platform/db/DataSetTableModel.h"
#include "tests/support/MemoryDataSet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>
#include <memory>

using tessaly::test::MemoryDataSet;

namespace {

using StoredDataSet = tessaly::test::IndexedMemoryDataSet;

// Returns the dataset already open. Row 1 has a null name and row 2 a long one, for the null text
// and for the width of the column.
std::unique_ptr<MemoryDataSet> People() {
  auto ds = std::make_unique<StoredDataSet>();
  ds->AddColumn(QStringLiteral("id"), ftInteger);
  ds->AddColumn(QStringLiteral("name"), ftString, 40);
  ds->AddRow({1, QStringLiteral("ann")});
  ds->AddRow({2, QVariant()});
  ds->AddRow({3, QStringLiteral("a much longer name than the others")});
  ds->Open();
  return ds;
}

// Asks the delegate for a cell's settings without painting, so texts and colours can be compared
// directly. The indexes are those of the view's model.
TDataGridCellDraw Draw(TDataGridTableView &v, int row, int item) {
  QStyleOptionViewItem option;
  option.initFrom(&v);
  return v.Delegate()->CellDraw(option, v.model()->index(row, item));
}

} // namespace

TEST(DataGridItems, TheOwnersHookSetsTextsAndColoursOfEachCell) {
  auto ds = People();
  TDataGridTableView v;
  v.SetDataSet(ds.get());
  EXPECT_TRUE(Draw(v, 1, 1).IsNull);
  EXPECT_EQ(Draw(v, 0, 1).Text, QStringLiteral("ann"));
  EXPECT_EQ(Draw(v, 2, 1).Text, QStringLiteral("a much longer name than the others"));
  // An integer column is set to the right without any hook.
  EXPECT_EQ(Draw(v, 0, 0).Alignment, Qt::AlignRight | Qt::AlignVCenter);
  // The hook receives settings that are already filled in and changes them in place; what it does
  // not touch keeps the default. Record counts from 0, so the odd one here is the row with id 2.
  v.OnCustomDrawCell = [](TDataGridCellDraw &d) {
    if (d.IsNull)
      d.Text = QStringLiteral("<null>");
    if (d.Record % 2 == 1)
      d.Background = Qt::yellow;
  };
  EXPECT_EQ(Draw(v, 1, 1).Text, QStringLiteral("<null>"));
  EXPECT_EQ(Draw(v, 1, 0).Background, QColor(Qt::yellow));
  // CellText runs through the hook as well, so the text a caller gets matches the one drawn.
  EXPECT_EQ(v.CellText(v.model()->index(1, 1)), QStringLiteral("<null>"));
}

TEST(DataGridItems, EditorsFollowTheItemKind) {
  auto ds = People();
  TDataGridTableView v;
  v.SetDataSet(ds.get());
  QStyleOptionViewItem option;
  option.initFrom(&v);
  // The editor is a child of the viewport but owned by the returned pointer. Deleting a child
  // widget takes it off its parent, so it is not deleted twice.
  auto editor = [&](int item) {
    return std::unique_ptr<QWidget>(
        v.Delegate()->createEditor(v.viewport(), option, v.model()->index(0, item)));
  };
  TDataGridItemProperties p;
  p.Kind = ekComboBox;
  p.Items = {QStringLiteral("ann"), QStringLiteral("bob")};
  v.SetItemProperties(1, p);
  auto combo = editor(1);
  ASSERT_NE(qobject_cast<QComboBox *>(combo.get()), nullptr);
  EXPECT_FALSE(qobject_cast<QComboBox *>(combo.get())->isEditable());
  // createEditor only builds the widget; the cell's value arrives with setEditorData, which
  // therefore has to run before the text is compared.
  v.Delegate()->setEditorData(combo.get(), v.model()->index(0, 1));
  EXPECT_EQ(qobject_cast<QComboBox *>(combo.get())->currentText(), QStringLiteral("ann"));
  // Starting from empty properties keeps the combo's list out of the next case.
  p = {};
  p.Kind = ekMemo;
  v.SetItemProperties(1, p);
  // The temporary editor lives until the end of this statement, long enough for the cast and the
  // comparison.
  EXPECT_NE(qobject_cast<QPlainTextEdit *>(editor(1).get()), nullptr);
  p = {};
  p.MaxLength = 4;
  p.RegExpMask = QStringLiteral("[0-9]{0,3}");
  v.SetItemProperties(1, p);
  auto line = editor(1);
  auto *edit = qobject_cast<QLineEdit *>(line.get());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->maxLength(), 4);
  QString text = QStringLiteral("12a");
  int pos = 3;
  // The mask allows up to three digits, and no further typing can turn "12a" into a match, hence
  // Invalid rather than Intermediate.
  EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Invalid);
  // An owner's editor wins.
  bool made = false;
  // The hook is asked before the editor is chosen by kind. It records that item 0 was asked for,
  // and the widget it returns is used.
  v.OnCreateEditor = [&](QWidget *parent, int item) {
    made = item == 0;
    TDataGridCustomEditor e;
    e.Widget = new QLineEdit(parent);
    return e;
  };
  editor(0);
  EXPECT_TRUE(made);
}

TEST(DataGridItems, BestFitStaysWithinTheOwnersBounds) {
  StoredDataSet ds;
  ds.AddColumn(QStringLiteral("id"), ftInteger);
  ds.AddColumn(QStringLiteral("name"), ftString, 40);
  ds.AddRow({1, QStringLiteral("ann")});
  ds.AddRow({2, QStringLiteral("a much longer name than the others")});
  ds.Open();
  TDataGridTableView v;
  v.resize(600, 300);
  v.SetDataSet(&ds);
  // The first function gives the greatest width and the second the least, with 0 for no bound. The
  // short id column is raised to 150 and the long name column is cut to 90.
  v.BestFit(
      200, [](int item) { return item == 1 ? 90 : 0; },
      [](int item) { return item == 0 ? 150 : 0; });
  EXPECT_EQ(v.columnWidth(0), 150);
  EXPECT_EQ(v.columnWidth(1), 90);
  // Only the first records count.
  v.BestFit(1, nullptr, nullptr);
  // One record means only "ann" is measured; with two, the long name counts and the column must
  // grow.
  const int fitted = v.columnWidth(1);
  v.BestFit(2, nullptr, nullptr);
  EXPECT_GT(v.columnWidth(1), fitted);
}

TEST(DataGridItems, TheSpinEditorKeepsEverySixtyFourBitDigit) {
  TDataGridSpinEdit spin;
  // This is 2^53 + 1, the first whole number a double cannot hold. A spin editor that went through
  // double would lose the last digit.
  spin.SetValue(QVariant(qlonglong(9007199254740993)));
  spin.stepBy(1);
  EXPECT_EQ(spin.Value(), QVariant(qlonglong(9007199254740994)));
  spin.SetIncrements(1, 100);
  spin.SetValue(QVariant());
  // An empty value stays empty and does not turn into 0.
  EXPECT_FALSE(spin.Value().isValid());
  spin.SetFloatValues(true);
  spin.SetValue(1.5);
  // Two steps of the small increment, 1, lead from 1.5 to 3.5, so the fraction is kept.
  spin.stepBy(2);
  EXPECT_DOUBLE_EQ(spin.Value().toDouble(), 3.5);
}

TEST(DataGridItems, TheNavigatorFollowsTheDatasetAndLetsTheOwnerTakeOver) {
  auto ds = People();
  TDataSource source;
  source.SetDataSet(ds.get());
  TDataGridNavigator nav;
  nav.SetDataSource(&source);
  ds->First();
  // On the first record there is nothing before it, and with no edit open there is nothing to
  // post, so both buttons are disabled.
  EXPECT_FALSE(nav.Button(nbFirst)->isEnabled());
  EXPECT_TRUE(nav.Button(nbNext)->isEnabled());
  EXPECT_FALSE(nav.Button(nbPost)->isEnabled());
  nav.Click(nbLast);
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_FALSE(nav.Button(nbNext)->isEnabled());
  // The bookmark is saved on record 3 and the cursor sent to record 1, so the return to 3 can only
  // come from the bookmark.
  nav.Click(nbSaveBookmark);
  nav.Click(nbFirst);
  nav.Click(nbGotoBookmark);
  EXPECT_EQ(ds->RecNo(), 3);
  int taken = -1;
  // Returning true means the owner has handled the button and the navigator does nothing more: the
  // delete is not carried out and three records remain.
  nav.OnButtonClick = [&](int b) {
    taken = b;
    return b == nbDelete;
  };
  nav.Click(nbDelete);
  EXPECT_EQ(taken, nbDelete);
  EXPECT_EQ(ds->RecordCount(), 3);
  nav.SetHint(nbNext, QStringLiteral("Next record"));
  EXPECT_EQ(nav.Button(nbNext)->toolTip(), QStringLiteral("Next record"));
  // Switching hints off empties the tooltip even though a hint was set for this button.
  nav.SetShowHints(false);
  EXPECT_TRUE(nav.Button(nbNext)->toolTip().isEmpty());
}

// Each navigator button shows a sign that a font of the machine draws; one
// that no font holds shows as an empty box.
TEST(DataGridItems, EveryNavigatorButtonShowsASignAnInstalledFontDraws) {
  TDataGridNavigator nav;
  const QStringList families = QFontDatabase::families();
  // Without any font family every sign would fail below, so the test stops here with the real
  // cause.
  ASSERT_FALSE(families.isEmpty());
  for (int i = 0; i < nbButtonCount; ++i) {
    const QString text = nav.Button(i)->text();
    EXPECT_FALSE(text.isEmpty()) << "button " << i;
    // The text is walked by code points, since a sign outside the basic plane takes two QChars and
    // neither half could be looked up alone.
    for (char32_t c : text.toUcs4()) {
      // One family that has the sign is enough. It need not be the button's own font.
      const bool drawn = std::any_of(families.begin(), families.end(), [c](const QString &f) {
        return QFontMetrics(QFont(f)).inFontUcs4(c);
      });
      EXPECT_TRUE(drawn) << "button " << i << ": U+" << std::hex << uint(c);
    }
  }
}
