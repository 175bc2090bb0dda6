// The filters a user sets from the column headers: the filter button of a
// column, its drop-down of values, blanks and non-blanks, in memory and as
// conditions of the statement the server runs.

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/WindowShots.h"

#include "appcore/GridOptions.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "dataview/GridRules.h"

#include "dataview/CustomFilterF.h"
#include "dataview/FilterBuilderF.h"
#include "dataview/GridFilterDropDown.h"
#include "shell/OkCancelFr.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QHeaderView>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

using namespace dataview_test;

namespace {

class ColumnFilterTest : public CityFilterTest {
protected:
  static QStringList Column(TDataGridTableView *View, int Column) {
    QStringList texts;
    for (int r = 0; r < View->model()->rowCount(); ++r)
      texts << View->model()->index(r, Column).data().toString();
    return texts;
  }
  static TGridFilterDropDown *OpenDropDown(TDataGridTableView *View) {
    for (TGridFilterDropDown *d : View->findChildren<TGridFilterDropDown *>())
      if (d->isVisible())
        return d;
    return nullptr;
  }
  // A click on the column's filter button, as the user makes it; the
  // drop-down it opened.
  static TGridFilterDropDown *ClickFilterButton(TDataGridTableView *View, int Item) {
    QHeaderView *header = View->horizontalHeader();
    const QRect button = View->FilterButtonRect(Item);
    EXPECT_FALSE(button.isEmpty()) << Item;
    if (button.isEmpty())
      return nullptr;
    QTest::mouseMove(header->viewport(), button.center());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
    return OpenDropDown(View);
  }
  static QStringList Entries(TGridFilterDropDown *DropDown) {
    QStringList texts;
    for (int i = 0; DropDown && i < DropDown->List()->count(); ++i)
      texts << DropDown->List()->item(i)->text();
    return texts;
  }
  // Clicks the entry of that text in the drop-down of the column's button.
  static void Choose(TDataGridTableView *View, int Item, const QString &Text) {
    TGridFilterDropDown *d = ClickFilterButton(View, Item);
    ASSERT_NE(d, nullptr);
    QListWidget *list = d->List();
    const QList<QListWidgetItem *> found = list->findItems(Text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << S(Text) << " in " << S(Entries(d).join("|"));
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found[0]).center());
    WaitUntil([&] { return !OpenDropDown(View); }, 2000);
    EXPECT_EQ(OpenDropDown(View), nullptr);
  }
  // The Custom Filter dialog a click on (Custom...) opens: Fill sets its
  // controls as the user does, then OK is clicked.
  static void RunCustomFilter(TDataGridTableView *View, int Item, TDialogLog &Dialogs,
                              const std::function<void(TfmCustomFilter *)> &Fill) {
    Dialogs.Click(QStringLiteral("&OK"), [Fill, &Dialogs](QDialog *d) {
      // A dialog that OK left open is a failure; it is cancelled.
      const int shown = Dialogs.Shown.size();
      QTimer::singleShot(0, d, [d, &Dialogs, shown] {
        if (d->isVisible()) {
          ADD_FAILURE() << "OK left the dialog open: " << S(Dialogs.Shown.mid(shown).join("\n"));
          d->done(mrCancel);
        }
      });
      auto *dialog = qobject_cast<TfmCustomFilter *>(d);
      ASSERT_NE(dialog, nullptr);
      Fill(dialog);
    });
    Choose(View, Item, QStringLiteral("(Custom...)"));
  }
  static void SetOperator(TfmCustomFilter *Dialog, int Row, const QString &Text) {
    QComboBox *box = Dialog->cbOperator(Row);
    const int index = box->findText(Text);
    ASSERT_GE(index, 0) << S(Text);
    box->setCurrentIndex(index);
  }
  // Types into the row's value editor, as the user does.
  static void TypeValue(TfmCustomFilter *Dialog, int Row, const QString &Text) {
    QWidget *editor = Dialog->ValueEditor(Row);
    ASSERT_TRUE(editor->isEnabled());
    editor->setFocus();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
      box->lineEdit()->selectAll();
      QTest::keyClicks(box->lineEdit(), Text);
    } else {
      auto *edit = qobject_cast<QLineEdit *>(editor);
      ASSERT_NE(edit, nullptr);
      edit->selectAll();
      QTest::keyClicks(edit, Text);
    }
  }
};

// The last statement that read the table (its FROM clause given) holds the
// condition given, or no WHERE when none is.
void ExpectLastRead(const TStatementLog &log, const QString &from, const char *holds) {
  const QStringList reads = log.Matching(from);
  ASSERT_FALSE(reads.isEmpty()) << S(log.Sql().join("\n"));
  if (holds)
    EXPECT_TRUE(reads.last().contains(QString::fromUtf8(holds))) << S(reads.join("\n"));
  else
    EXPECT_FALSE(reads.last().contains(QStringLiteral("WHERE"))) << S(reads.join("\n"));
}

} // namespace

TEST_F(ColumnFilterTest, TheDropDownListsTheColumnsValuesOnceEachInTheColumnsOrder) {
  TMyDataFrame *f = Frame(fmInMemory, QStringLiteral("SELECT id, name, note FROM city"));
  TDataGridTableView *root = f->RootView();
  ASSERT_NE(root, nullptr);
  TGridFilterDropDown *d = ClickFilterButton(root, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(S(Entries(d).join("|")),
            "(All)|(Custom...)|(Blanks)|(NonBlanks)||Alpha|back\\slash|Beta|O'Brien");
  EXPECT_EQ(d->List()->currentRow(), int(TGridFilterDropDown::fcAll));
  // The click opened the drop-down and did not sort by the column.
  EXPECT_TRUE(root->Sorting().isEmpty());
  Shoot(d, QStringLiteral("grid-filter-dropdown"));
  d->close();
  WaitUntil([&] { return !OpenDropDown(root); }, 2000);
  // The values of a number column go by number.
  d = ClickFilterButton(root, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(S(Entries(d).mid(4).join("|")), "1|2|3|4|5|6");
  d->close();
  WaitUntil([&] { return !OpenDropDown(root); }, 2000);
  // A filtered column shows its button and opens on its own choice.
  Choose(root, 1, QStringLiteral("Beta"));
  Shoot(f, QStringLiteral("grid-filter-header"));
  d = ClickFilterButton(root, 1);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->List()->currentItem(), nullptr);
  EXPECT_EQ(S(d->List()->currentItem()->text()), "Beta");
  d->close();
  WaitUntil([&] { return !OpenDropDown(root); }, 2000);

  // The press on a button opens the drop-down, whose list takes the release
  // (and the choice, by Return); a click on a caption then sorts as ever.
  QHeaderView *header = root->horizontalHeader();
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, root->FilterButtonRect(1).center());
  d = OpenDropDown(root);
  ASSERT_NE(d, nullptr);
  QTest::keyClick(d->List(), Qt::Key_Return);
  WaitUntil([&] { return !OpenDropDown(root); }, 2000);
  EXPECT_TRUE(root->Sorting().isEmpty());
  const QPoint caption(header->sectionViewportPosition(0) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
  EXPECT_FALSE(root->Sorting().isEmpty());
}

// Alt+Down on a cell opens its column's drop-down with the list focused, so
// that the keys alone choose; an open cell editor keeps the key.
TEST_F(ColumnFilterTest, AltDownOnACellOpensItsColumnsDropDownForTheKeys) {
  for (TFilterMode mode : {fmInMemory, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    TDataGridTableView *root = f->RootView();
    ASSERT_NE(root, nullptr);
    root->setFocus();
    root->setCurrentIndex(root->model()->index(1, 1));
    QTest::keyClick(root, Qt::Key_Down, Qt::AltModifier);
    TGridFilterDropDown *d = OpenDropDown(root);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Item(), 1);
    EXPECT_EQ(QApplication::focusWidget(), d->List());
    EXPECT_EQ(d->List()->currentRow(), int(TGridFilterDropDown::fcAll));
    // The key neither moved the row nor the column.
    EXPECT_EQ(root->currentIndex(), root->model()->index(1, 1));
    if (mode == fmInMemory)
      Shoot(d, QStringLiteral("grid-filter-dropdown-key"));
    // Escape closes it and leaves the filter and the focus as they were.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !OpenDropDown(root); }, 2000));
    EXPECT_FALSE(root->Filter().Filtering());
    EXPECT_EQ(root->model()->rowCount(), 6);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == root; }, 2000));

    // Down past the four fixed entries and the blank value to Alpha, and
    // Return chooses it.
    QTest::keyClick(root, Qt::Key_Down, Qt::AltModifier);
    d = OpenDropDown(root);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 5; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_NE(d->List()->currentItem(), nullptr);
    EXPECT_EQ(S(d->List()->currentItem()->text()), "Alpha");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return !OpenDropDown(root); }, 2000));
    EXPECT_TRUE(WaitUntil(
        [&] {
          return Column(root, 1) == QStringList{"Alpha", "Alpha"};
        },
        5000))
        << S(Column(root, 1).join("|"));
    EXPECT_TRUE(root->IsItemFiltered(1));

    // In a cell's open editor the key stays the editor's.
    root->setFocus();
    root->setCurrentIndex(root->model()->index(0, 2));
    QTest::keyClick(root, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, root);
    ASSERT_TRUE(root->isAncestorOf(editor));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(OpenDropDown(root), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }
}

// The header's filter button names its key.
TEST_F(ColumnFilterTest, TheFilterButtonsTooltipNamesItsKey) {
  TMyDataFrame *f = Frame(fmInMemory, QStringLiteral("SELECT id, name, note FROM city"));
  TDataGridTableView *root = f->RootView();
  ASSERT_NE(root, nullptr);
  QHeaderView *header = root->horizontalHeader();
  const QPoint at = root->FilterButtonRect(1).center();
  QTest::mouseMove(header->viewport(), at);
  QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
  QApplication::sendEvent(header->viewport(), &help);
  EXPECT_EQ(S(QToolTip::text()), "Filter the column (Alt+Down)");
}

// Where the server filters, the rows it sent are all the grid has: a
// column's drop-down then lists the values of the rows left, and (All) goes
// back to every row.
TEST_F(ColumnFilterTest, ChoicesOfSeveralColumnsAllHoldAndReachTheServerAsData) {
  const QStringList all{"1", "2", "3", "4", "5", "6"};
  struct Step {
    int item;
    const char *entry;
    QStringList ids;
    const char *sent; // the statement's condition when the server filters
  } steps[] = {
      {1, "O'Brien", {"3"}, "WHERE (`name` = 'O''Brien') ORDER"},
      {1, "(All)", all, nullptr},
      {1, "back\\slash", {"4"}, "WHERE (`name` = 'back\\\\slash') ORDER"},
      {1, "(All)", all, nullptr},
      {1, "Alpha", {"1", "5"}, "WHERE (`name` = 'Alpha') ORDER"},
      {2, "up 50% off", {"1"}, "WHERE (`name` = 'Alpha') AND (`note` = 'up 50% off') ORDER"},
      {2, "(NonBlanks)", {"1", "5"}, "WHERE (`name` = 'Alpha') AND (`note` IS NOT NULL) ORDER"},
      {1, "(All)", {"1", "2", "4", "5", "6"}, "WHERE (`note` IS NOT NULL) ORDER"},
      {2, "a_b", {"4"}, "WHERE (`note` = 'a_b') ORDER"},
      {2, "(All)", all, nullptr},
      {2, "a%b", {"6"}, "WHERE (`note` = 'a%b') ORDER"},
      {2, "(Blanks)", {"3"}, "WHERE (`note` IS NULL) ORDER"},
      {2, "(All)", all, nullptr},
      {1, "", {"6"}, "WHERE (`name` = '') ORDER"},
      {2, "(NonBlanks)", {"6"}, "WHERE (`name` = '') AND (`note` IS NOT NULL) ORDER"},
      {1, "(All)", {"1", "2", "4", "5", "6"}, "WHERE (`note` IS NOT NULL) ORDER"},
      {2, "(All)", all, nullptr},
  };
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    ASSERT_EQ(f->IsSQLFilter(), mode != fmInMemory);
    TStatementLog log;
    for (const Step &s : steps) {
      SCOPED_TRACE(s.entry);
      log.Clear();
      Choose(f->RootView(), s.item, QString::fromUtf8(s.entry));
      TDataGridTableView *root = f->RootView();
      root->LoadAllRecords();
      EXPECT_EQ(Column(root, 0), s.ids);
      const bool filtered = s.ids != all;
      EXPECT_EQ(root->Filter().Filtering(), filtered);
      if (mode == fmInMemory) {
        // The grid filtered its own rows: nothing went to the server.
        EXPECT_TRUE(log.Sql().isEmpty()) << S(log.Sql().join("\n"));
        EXPECT_EQ(S(f->StatusText(3)),
                  filtered ? "Records filtered: " + std::to_string(s.ids.size()) : "");
        continue;
      }
      EXPECT_EQ(f->qData()->Filtered(), filtered);
      EXPECT_EQ(S(f->StatusText(3)), filtered ? "Filtered" : "");
      ExpectLastRead(log, QStringLiteral("FROM city"), s.sent);
    }
  }
}

// The quick filter still replaces the whole filter by its one condition,
// and a column's choice then adds to it.
TEST_F(ColumnFilterTest, AQuickFilterAndAColumnsChoiceCombine) {
  TMyDataFrame *f = Frame(fmSqlFilter, QStringLiteral("SELECT id, name, note FROM city"));
  Choose(f->RootView(), 2, QStringLiteral("(NonBlanks)"));
  f->QuickFilter(1, 1, QStringLiteral("Alpha"), true);
  TDataGridTableView *root = f->RootView();
  ASSERT_EQ(root->Filter().Count(), 1);
  EXPECT_EQ(Column(root, 0), QStringList({"1", "5"}));
  Choose(root, 0, QStringLiteral("5"));
  EXPECT_EQ(f->RootView()->Filter().Count(), 2);
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"5"}));
  f->aDisableFilterExecute();
  EXPECT_EQ(Column(f->RootView(), 0).size(), 6);
}

TEST_F(ColumnFilterTest, TheCustomFilterJoinsTwoConditionsOfAColumnAndKeepsTheOthers) {
  struct Step {
    int item;
    const char *op1;
    const char *value1;
    bool orJoin;
    const char *op2;
    const char *value2;
    QStringList ids;
    const char *sent;
  } steps[] = {
      // % and _ of a like are the user's own patterns.
      {1,
       "like",
       "A%",
       true,
       "equals",
       "Beta",
       {"1", "2", "5"},
       "WHERE ((`name` LIKE 'A%' ESCAPE '\\\\') OR (`name` = 'Beta')) ORDER"},
      {2,
       "like",
       "a_b",
       false,
       "",
       "",
       {"5"},
       "WHERE ((`name` LIKE 'A%' ESCAPE '\\\\') OR (`name` = 'Beta')) AND "
       "(`note` LIKE 'a_b' ESCAPE '\\\\') ORDER"},
      {2, "is not blank", "", false, "", "", {"1", "2", "5"}, "AND (`note` IS NOT NULL) ORDER"},
      {1, "", "", false, "", "", {"1", "2", "4", "5", "6"}, "WHERE (`note` IS NOT NULL) ORDER"},
      {2,
       "not like",
       "%5%",
       true,
       "is blank",
       "",
       {"3", "4", "5", "6"},
       "WHERE ((`note` NOT LIKE '%5%' ESCAPE '\\\\') OR (`note` IS NULL)) ORDER"},
      {2, "", "", false, "", "", {"1", "2", "3", "4", "5", "6"}, nullptr},
      // Typed texts are data: quotes and backslashes, and \% for a percent
      // sign alone.
      {1,
       "equals",
       "O'Brien",
       true,
       "equals",
       "back\\slash",
       {"3", "4"},
       "WHERE ((`name` = 'O''Brien') OR (`name` = 'back\\\\slash')) ORDER"},
      {1,
       "does not equal",
       "Alpha",
       false,
       "is greater than",
       "B",
       {"2", "3", "4"},
       "WHERE (`name` <> 'Alpha') AND (`name` > 'B') ORDER"},
      {1, "", "", false, "", "", {"1", "2", "3", "4", "5", "6"}, nullptr},
      {2,
       "like",
       "a\\%b",
       false,
       "",
       "",
       {"6"},
       "WHERE (`note` LIKE 'a\\\\%b' ESCAPE '\\\\') ORDER"},
      {0,
       "is greater than or equal to",
       "5",
       false,
       "",
       "",
       {"6"},
       "WHERE (`note` LIKE 'a\\\\%b' ESCAPE '\\\\') AND (`id` >= 5) ORDER"},
  };
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    TDialogLog dialogs;
    TStatementLog log;
    for (const Step &s : steps) {
      SCOPED_TRACE(std::string(s.op1) + " " + s.value1);
      log.Clear();
      RunCustomFilter(f->RootView(), s.item, dialogs, [&](TfmCustomFilter *d) {
        SetOperator(d, 0, QString::fromUtf8(s.op1));
        if (*s.value1)
          TypeValue(d, 0, QString::fromUtf8(s.value1));
        (s.orJoin ? d->rbOr() : d->rbAnd())->click();
        SetOperator(d, 1, QString::fromUtf8(s.op2));
        if (*s.value2)
          TypeValue(d, 1, QString::fromUtf8(s.value2));
      });
      TDataGridTableView *root = f->RootView();
      root->LoadAllRecords();
      EXPECT_EQ(Column(root, 0), s.ids);
      if (mode == fmInMemory) {
        EXPECT_TRUE(log.Sql().isEmpty()) << S(log.Sql().join("\n"));
        continue;
      }
      ExpectLastRead(log, QStringLiteral("FROM city"), s.sent);
    }
  }
}

// The dialog shows the column's conditions as they stand; a value its
// column cannot read is refused by OK, and the dialog stays open on it.
TEST_F(ColumnFilterTest, TheCustomFilterShowsTheColumnsConditionsAndRefusesAWrongValue) {
  TMyDataFrame *f =
      Frame(fmSqlFilter, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
  TDialogLog dialogs;
  RunCustomFilter(f->RootView(), 1, dialogs, [&](TfmCustomFilter *d) {
    EXPECT_EQ(S(d->windowTitle()), "Custom Filter");
    EXPECT_EQ(S(d->laColumn()->text()), "name");
    EXPECT_TRUE(d->findChild<QLabel *>(QStringLiteral("laHints"))->isVisible());
    EXPECT_EQ(S(d->findChild<QLabel *>(QStringLiteral("laHints"))->text()),
              "Use _ to represent any single character\n"
              "Use % to represent any series of characters");
    EXPECT_EQ(S(d->rbAnd()->text()), "&AND");
    EXPECT_EQ(S(d->rbOr()->text()), "&OR");
    EXPECT_TRUE(d->rbAnd()->isChecked());
    EXPECT_FALSE(d->ValueEditor(0)->isEnabled());
    EXPECT_TRUE(ClippedTexts(d).isEmpty()) << S(ClippedTexts(d).join("; "));
    SetOperator(d, 0, QStringLiteral("is less than"));
    TypeValue(d, 0, QStringLiteral("B"));
    d->rbOr()->click();
    SetOperator(d, 1, QStringLiteral("is blank"));
    EXPECT_FALSE(d->ValueEditor(1)->isEnabled());
    Shoot(d, QStringLiteral("grid-custom-filter"));
  });
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"1", "5", "6"}));
  // Opened again it shows them.
  RunCustomFilter(f->RootView(), 1, dialogs, [&](TfmCustomFilter *d) {
    EXPECT_EQ(S(d->cbOperator(0)->currentText()), "is less than");
    EXPECT_EQ(S(qobject_cast<QComboBox *>(d->ValueEditor(0))->currentText()), "B");
    EXPECT_TRUE(d->rbOr()->isChecked());
    EXPECT_EQ(S(d->cbOperator(1)->currentText()), "is blank");
  });
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"1", "5", "6"}));
  // A number column: no like, no hints; 12x is no number.
  const int shown = dialogs.Shown.size();
  dialogs.Answers.push_back({mrCancel, QString(), [&](QDialog *dlg) {
                               auto *d = qobject_cast<TfmCustomFilter *>(dlg);
                               ASSERT_NE(d, nullptr);
                               EXPECT_FALSE(
                                   d->findChild<QLabel *>(QStringLiteral("laHints"))->isVisible());
                               EXPECT_LT(d->cbOperator(0)->findText(QStringLiteral("like")), 0);
                               SetOperator(d, 0, QStringLiteral("equals"));
                               TypeValue(d, 0, QStringLiteral("12x"));
                               d->frmOkCancel()->buOK()->click();
                               EXPECT_TRUE(d->isVisible());
                             }});
  Choose(f->RootView(), 0, QStringLiteral("(Custom...)"));
  ASSERT_EQ(dialogs.Shown.size(), shown + 2);
  EXPECT_TRUE(dialogs.Shown[shown + 1].contains(QStringLiteral("12x")))
      << S(dialogs.Shown[shown + 1]);
  // Cancel left the filter as it was.
  EXPECT_EQ(Column(f->RootView(), 0), QStringList({"1", "5", "6"}));
}

// The server's dates and times are typed in the column's own editors and
// compared exactly, in the grid and by the server: 29 February, a
// negative time, the last digit of a fraction.
TEST_F(ColumnFilterTest, TheCustomFilterTakesDatesAndTimesExactly) {
  Exec(QStringLiteral("CREATE TABLE moments (id INT PRIMARY KEY, d DATE, dt DATETIME(6), t TIME)"));
  Exec(QStringLiteral("INSERT INTO moments VALUES "
                      "(1, '2020-02-29', '2020-02-29 10:00:00.000001', '-10:00:00'), "
                      "(2, '2020-03-01', '2020-02-29 10:00:00', '10:00:00'), "
                      "(3, '2020-02-28', NULL, '-10:00:01')"));
  struct Step {
    int item;
    const char *op;
    const char *value;
    QStringList ids;
    const char *sent;
  } steps[] = {
      {1, "equals", "2020-02-29", {"1"}, "WHERE (`d` = '2020-02-29') ORDER"},
      {1, "is greater than", "2020-02-29", {"2"}, "WHERE (`d` > '2020-02-29') ORDER"},
      {1, "", "", {"1", "2", "3"}, nullptr},
      {3, "equals", "-10:00:00", {"1"}, "WHERE (`t` = '-10:00:00') ORDER"},
      {3, "is greater than", "-10:00:00", {"2"}, "WHERE (`t` > '-10:00:00') ORDER"},
      {3, "is less than", "-10:00:00", {"3"}, "WHERE (`t` < '-10:00:00') ORDER"},
      {3, "", "", {"1", "2", "3"}, nullptr},
      {2,
       "equals",
       "2020-02-29 10:00:00.000001",
       {"1"},
       "WHERE (`dt` = '2020-02-29 10:00:00.000001') ORDER"},
      {2,
       "is less than or equal to",
       "2020-02-29 10:00:00",
       {"2"},
       "WHERE (`dt` <= '2020-02-29 10:00:00') ORDER"},
  };
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, d, dt, t FROM moments ORDER BY id"));
    TDialogLog dialogs;
    TStatementLog log;
    for (const Step &s : steps) {
      SCOPED_TRACE(std::string(s.op) + " " + s.value);
      log.Clear();
      RunCustomFilter(f->RootView(), s.item, dialogs, [&](TfmCustomFilter *d) {
        EXPECT_EQ(qobject_cast<QComboBox *>(d->ValueEditor(0)), nullptr);
        SetOperator(d, 0, QString::fromUtf8(s.op));
        if (*s.value)
          TypeValue(d, 0, QString::fromUtf8(s.value));
        if (s.item == 2 && mode == fmInMemory)
          Shoot(d, QStringLiteral("grid-custom-filter-datetime"));
      });
      TDataGridTableView *root = f->RootView();
      root->LoadAllRecords();
      EXPECT_EQ(Column(root, 0), s.ids);
      if (mode == fmInMemory)
        continue;
      ExpectLastRead(log, QStringLiteral("FROM moments"), s.sent);
    }
  }
}

// The filter shows in a box under the rows while it has conditions: its
// text, a check box that turns it off and on (the rows and the statement
// follow), and a button that removes it.
// A column's filter holds through a change of the grid mode from the popup,
// either way, and taking it off then brings every row back: the rows the
// server filtered are read again without the condition, and the grid mode
// that filters on the server gets the filter the grid held.
TEST_F(ColumnFilterTest, AFilterHoldsThroughAGridModeChangeAndTakenOffBringsEveryRowBack) {
  const QStringList all{"1", "2", "3", "4", "5", "6"};
  for (TFilterMode mode : {fmInMemory, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    Choose(f->RootView(), 1, QStringLiteral("Alpha"));
    ASSERT_EQ(Column(f->RootView(), 0), QStringList({"1", "5"}));
    const QString other =
        mode == fmInMemory ? QStringLiteral("Load Visible Rows") : QStringLiteral("Load All Rows");
    QString why;
    TDataGridTableView *root = f->RootView();
    root->setFocus();
    root->setCurrentIndex(root->model()->index(0, 1));
    QApplication::processEvents();
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        root->viewport(), root->visualRect(root->model()->index(0, 1)).center(),
        {QStringLiteral("Grid Mode"), other}, &why))
        << S(why);
    QApplication::processEvents();
    ASSERT_EQ(f->IsLoadAllRowsMode(), mode != fmInMemory);
    root = f->RootView();
    root->LoadAllRecords();
    EXPECT_TRUE(root->Filter().Filtering());
    EXPECT_EQ(Column(root, 0), QStringList({"1", "5"}));
    Shoot(f, QStringLiteral("filter-after-grid-mode-change"));
    f->aDisableFilterExecute();
    root = f->RootView();
    root->LoadAllRecords();
    EXPECT_FALSE(root->Filter().Filtering());
    EXPECT_EQ(Column(root, 0), all);
    // Refresh reads them all too.
    f->Execute();
    root = f->RootView();
    root->LoadAllRecords();
    EXPECT_EQ(Column(root, 0), all);
  }
}

TEST_F(ColumnFilterTest, TheFilterBoxShowsTheFilterAndTurnsItOffOnAndAway) {
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    EXPECT_EQ(f->RootView()->FilterBoxWidget(), nullptr);
    // The width the user gave a column stays through every change.
    f->RootView()->setColumnWidth(2, 211);
    TDialogLog dialogs;
    Choose(f->RootView(), 1, QStringLiteral("Alpha"));
    RunCustomFilter(f->RootView(), 2, dialogs, [&](TfmCustomFilter *d) {
      SetOperator(d, 0, QStringLiteral("like"));
      TypeValue(d, 0, QStringLiteral("up%"));
      d->rbOr()->click();
      SetOperator(d, 1, QStringLiteral("is blank"));
    });
    TDataGridTableView *root = f->RootView();
    QWidget *box = root->FilterBoxWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    auto *text = box->findChild<QLabel *>(QStringLiteral("laFilterText"));
    auto *active = box->findChild<QCheckBox *>(QStringLiteral("cbFilterActive"));
    auto *close = box->findChild<QToolButton *>(QStringLiteral("buFilterClose"));
    ASSERT_TRUE(text && active && close);
    EXPECT_EQ(S(text->toolTip()), "name = Alpha AND (note LIKE up% OR note IS NULL)");
    EXPECT_EQ(S(text->text()), S(text->toolTip()));
    EXPECT_TRUE(active->isChecked());
    // The box lies under the rows, across the view.
    EXPECT_GE(box->geometry().top(), root->viewport()->geometry().bottom());
    EXPECT_EQ(Column(root, 0), QStringList({"1"}));
    EXPECT_EQ(root->columnWidth(2), 211);
    if (mode == fmInMemory)
      Shoot(f, QStringLiteral("grid-filter-box"));
    TStatementLog log;
    // Off: every row, and the filter stays to be turned on again.
    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(4, active->height() / 2));
    root = f->RootView();
    root->LoadAllRecords();
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(Column(root, 0).size(), 6);
    EXPECT_FALSE(root->Filter().Active());
    EXPECT_EQ(root->Filter().Count(), 3);
    EXPECT_EQ(S(f->StatusText(3)), "");
    EXPECT_EQ(root->FilterBoxWidget(), box);
    EXPECT_EQ(root->columnWidth(2), 211);
    // The header marks no column of a filter that is off.
    EXPECT_FALSE(root->IsItemFiltered(1));
    if (mode != fmInMemory) {
      EXPECT_FALSE(f->qData()->Filtered());
      ExpectLastRead(log, QStringLiteral("FROM city"), nullptr);
    }
    // On again.
    log.Clear();
    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(4, active->height() / 2));
    root = f->RootView();
    EXPECT_TRUE(active->isChecked());
    EXPECT_TRUE(root->IsItemFiltered(1));
    EXPECT_TRUE(root->IsItemFiltered(2));
    EXPECT_FALSE(root->IsItemFiltered(0));
    EXPECT_EQ(Column(root, 0), QStringList({"1"}));
    EXPECT_EQ(S(f->StatusText(3)), mode == fmInMemory ? "Records filtered: 1" : "Filtered");
    if (mode != fmInMemory) {
      ExpectLastRead(log, QStringLiteral("FROM city"),
                     "WHERE (`name` = 'Alpha') AND ((`note` LIKE 'up%'");
    }
    // Away: no filter, no box.
    QTest::mouseClick(close, Qt::LeftButton);
    root = f->RootView();
    root->LoadAllRecords();
    EXPECT_TRUE(root->Filter().IsEmpty());
    EXPECT_EQ(root->FilterBoxWidget(), nullptr);
    EXPECT_EQ(Column(root, 0).size(), 6);
    EXPECT_EQ(S(f->StatusText(3)), "");
    EXPECT_EQ(root->columnWidth(2), 211);
  }
}

namespace {

// Frames whose grid layouts are stored when they close (the registry on a
// file of the test's own).
class ColumnFilterLayoutTest : public ColumnFilterTest {
protected:
  void SetUp() override {
    ColumnFilterTest::SetUp();
    SetAppSettings(&Settings);
    Settings.Grid()->SetSaveGridView(true);
  }
  void TearDown() override {
    ColumnFilterTest::TearDown();
    SetAppSettings(nullptr);
  }
  // A query of an SQL editor window, whose layout is stored by its text.
  TMyDataFrame *EditorFrame(TFilterMode Mode, const QString &Sql) {
    Db->setProperty("LoadAllRowsMode", Mode != fmOnDemand);
    Db->setProperty("SQLFilter", Mode == fmSqlFilter);
    TMyDataFrame *f = NewFrame(10);
    f->setObjectName(QStringLiteral("frmData"));
    f->resize(720, 420);
    f->SetSQL(Sql);
    f->Execute();
    f->show();
    QApplication::setActiveWindow(f);
    if (f->RootView())
      f->RootView()->LoadAllRecords();
    return f;
  }

  TRegistryFileScope Registry;
  // The server kind, which names the keys of the layouts.
  TMyServer ServerKind;
  TMyAppSettings Settings;
};

} // namespace

// A column's filter comes back with the stored layout: a date and a
// negative time as the server's own values, the OR of a column's two
// conditions, and the columns' widths though the server reads the rows
// again through the filter; a column renamed since finds no condition of
// the old name.
TEST_F(ColumnFilterLayoutTest, AColumnsFilterComesBackWithTheLayoutExactly) {
  Exec(
      QStringLiteral("CREATE TABLE moments (id INT PRIMARY KEY, d DATE, t TIME, name VARCHAR(9))"));
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    // A query of its own per mode, so a layout of its own.
    const QString sql =
        QStringLiteral("SELECT * FROM moments ORDER BY id LIMIT %1").arg(100 + mode);
    Exec(QStringLiteral("DROP TABLE moments"));
    Exec(QStringLiteral(
        "CREATE TABLE moments (id INT PRIMARY KEY, d DATE, t TIME, name VARCHAR(9))"));
    Exec(QStringLiteral("INSERT INTO moments VALUES (1, '2020-02-29', '-10:00:00', 'a'), "
                        "(2, '2020-02-29', '10:00:00', 'b'), (3, '2020-03-01', NULL, 'c'), "
                        "(4, NULL, '-10:00:00', 'd'), (5, '2020-02-29', NULL, 'e')"));
    TMyDataFrame *f = EditorFrame(mode, sql);
    TDialogLog dialogs;
    // The cell texts of the grid's date format.
    Choose(f->RootView(), 1, QStringLiteral("29 Feb 2020"));
    RunCustomFilter(f->RootView(), 2, dialogs, [&](TfmCustomFilter *d) {
      SetOperator(d, 0, QStringLiteral("equals"));
      TypeValue(d, 0, QStringLiteral("-10:00:00"));
      d->rbOr()->click();
      SetOperator(d, 1, QStringLiteral("is blank"));
    });
    EXPECT_EQ(Column(f->RootView(), 0), QStringList({"1", "5"}));
    f->RootView()->setColumnWidth(3, 177);
    Free(f);

    TStatementLog log;
    f = EditorFrame(mode, sql);
    TDataGridTableView *root = f->RootView();
    const QList<TDataGridFilterCondition> c = root->Filter().Conditions();
    EXPECT_EQ(root->columnWidth(3), 177);
    ASSERT_EQ(c.size(), 3);
    EXPECT_TRUE(root->Filter().Active());
    EXPECT_TRUE(VarIsSqlDateTime(c[0].Value));
    EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(c[0].Value)), "2020-02-29");
    EXPECT_TRUE(VarIsSqlTimeInterval(c[1].Value));
    EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(c[1].Value)), "-10:00:00");
    EXPECT_TRUE(c[2].JoinOr);
    EXPECT_EQ(Column(root, 0), QStringList({"1", "5"}));
    ASSERT_NE(root->FilterBoxWidget(), nullptr);
    EXPECT_EQ(S(root->FilterCaption()), "d = 2020-02-29 AND (t = -10:00:00 OR t IS NULL)");
    if (mode != fmInMemory) {
      ExpectLastRead(log, QStringLiteral("FROM moments"),
                     "WHERE (`d` = '2020-02-29') AND ((`t` = '-10:00:00') OR (`t` IS NULL))");
    }
    Free(f);

    // d renamed: its condition is bound to no column, not to the one now
    // at its place.
    Exec(QStringLiteral("ALTER TABLE moments CHANGE d day DATE"));
    f = EditorFrame(mode, sql);
    root = f->RootView();
    EXPECT_EQ(S(root->FilterCaption()), "(t = -10:00:00 OR t IS NULL)");
    EXPECT_EQ(Column(root, 0), QStringList({"1", "3", "4", "5"}));
    Free(f);
  }
}

// A filter of groups from the filter builder comes back with the stored
// layout as its tree, with the date and the negative time the builder's
// date and time editors took as the server's own values.
TEST_F(ColumnFilterLayoutTest, AFilterOfGroupsComesBackWithTheLayoutAsItsTree) {
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    const QString sql =
        QStringLiteral("SELECT * FROM moments ORDER BY id LIMIT %1").arg(200 + mode);
    Exec(QStringLiteral("DROP TABLE IF EXISTS moments"));
    Exec(QStringLiteral(
        "CREATE TABLE moments (id INT PRIMARY KEY, d DATE, t TIME, name VARCHAR(9))"));
    Exec(QStringLiteral("INSERT INTO moments VALUES (1, '2020-02-29', '-10:00:00', 'a'), "
                        "(2, '2020-02-29', '10:00:00', 'b'), (3, '2020-03-01', NULL, 'c'), "
                        "(4, NULL, '-10:00:00', 'd'), (5, '2020-02-29', NULL, 'e'), "
                        "(6, '2020-03-01', '-10:00:00', 'x')"));
    TMyDataFrame *f = EditorFrame(mode, sql);
    TDialogLog dialogs;
    const auto choose = [](QComboBox *box, const char *text) {
      const int index = box->findText(QString::fromUtf8(text));
      ASSERT_GE(index, 0) << text;
      box->setCurrentIndex(index);
    };
    const auto type = [](QWidget *editor, const char *text) {
      auto *edit = qobject_cast<QLineEdit *>(editor);
      if (auto *box = qobject_cast<QComboBox *>(editor))
        edit = box->lineEdit();
      ASSERT_NE(edit, nullptr);
      editor->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromUtf8(text));
    };
    // d = 2020-02-29 OR (t = -10:00:00 AND name = d)
    dialogs.Click(QStringLiteral("&OK"), [&](QDialog *dialog) {
      auto *d = qobject_cast<TfmFilterBuilder *>(dialog);
      ASSERT_NE(d, nullptr);
      choose(d->cbGroupOperator(), "OR");
      QTest::mouseClick(d->buAddCondition(), Qt::LeftButton);
      choose(d->cbColumn(), "d");
      EXPECT_EQ(qobject_cast<QComboBox *>(d->ValueEditor()), nullptr);
      type(d->ValueEditor(), "2020-02-29");
      d->tvFilter()->setCurrentIndex(d->tvFilter()->model()->index(0, 0));
      QTest::mouseClick(d->buAddGroup(), Qt::LeftButton);
      QTest::mouseClick(d->buAddCondition(), Qt::LeftButton);
      choose(d->cbColumn(), "t");
      EXPECT_EQ(qobject_cast<QComboBox *>(d->ValueEditor()), nullptr);
      type(d->ValueEditor(), "-10:00:00");
      QTest::mouseClick(d->buAddCondition(), Qt::LeftButton);
      choose(d->cbColumn(), "name");
      type(d->ValueEditor(), "d");
    });
    QTest::mouseClick(f->Navigator()->Button(nbFilter), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return dialogs.Answers.empty() && !f->IsSessionBusy(); }));
    f->RootView()->LoadAllRecords();
    EXPECT_EQ(Column(f->RootView(), 0), QStringList({"1", "2", "4", "5"}));
    Free(f);

    TStatementLog log;
    f = EditorFrame(mode, sql);
    TDataGridTableView *root = f->RootView();
    EXPECT_TRUE(root->Filter().Active());
    ASSERT_TRUE(root->Filter().HasGroups());
    const QList<TDataGridFilterCondition> c = root->Filter().Conditions();
    ASSERT_EQ(c.size(), 3);
    EXPECT_TRUE(VarIsSqlDateTime(c[0].Value));
    EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(c[0].Value)), "2020-02-29");
    EXPECT_TRUE(VarIsSqlTimeInterval(c[1].Value));
    EXPECT_EQ(S(GridRules::SqlDateTimeVariantText(c[1].Value)), "-10:00:00");
    EXPECT_EQ(S(root->FilterCaption()), "d = 2020-02-29 OR (t = -10:00:00 AND name = d)");
    EXPECT_EQ(Column(root, 0), QStringList({"1", "2", "4", "5"}));
    if (mode != fmInMemory)
      ExpectLastRead(log, QStringLiteral("FROM moments"),
                     "WHERE (`d` = '2020-02-29') OR ((`t` = '-10:00:00') AND (`name` = 'd'))");
    Free(f);
  }
}

// A detail level's columns filter its rows as the master's do: in memory
// with every row loaded, and as a condition of the detail's statement for
// each master row when its rows are fetched by master row.
TEST_F(ColumnFilterTest, ADetailLevelsColumnFiltersItsRowsForEachMasterRow) {
  Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, name VARCHAR(40))"));
  Exec(QStringLiteral("INSERT INTO street VALUES (10, 1, 'Main'), (11, 1, 'Side'), "
                      "(12, 1, 'O''Neil'), (20, 2, 'Main'), (21, 2, 'High')"));
  for (TFilterMode mode : {fmInMemory, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name FROM city ORDER BY id"));
    TDataGridTableView *root = f->RootView();
    TDataGridTableView *detail = f->AddDetailLevel(
        root->Level(), QStringLiteral("street"), true, QStringLiteral("id"),
        QStringLiteral("city_id"),
        QStringLiteral("SELECT * FROM street WHERE city_id = :id ORDER BY id"),
        QStringLiteral("SELECT * FROM street ORDER BY id"), QStringLiteral("street"));
    ASSERT_NE(detail, nullptr);
    f->resize(720, 600);
    root->SetFocusedRecordIndex(0);
    WaitUntil([&] { return Column(detail, 0).size() == 3; });
    ASSERT_EQ(Column(detail, 0), QStringList({"10", "11", "12"}));
    ASSERT_FALSE(detail->FilterButtonRect(2).isEmpty());
    TStatementLog log;
    Choose(detail, 2, QStringLiteral("O'Neil"));
    WaitUntil([&] { return Column(detail, 0).size() == 1; });
    EXPECT_EQ(Column(detail, 0), QStringList({"12"}));
    if (mode == fmOnDemand) {
      ExpectLastRead(log, QStringLiteral("FROM street"),
                     "WHERE (city_id = 1) AND ((`name` = 'O''Neil')) ORDER BY id");
    }
    // The master's filter stays its own.
    EXPECT_TRUE(root->Filter().IsEmpty());
    // Another master row: its streets, through the same filter.
    root->SetFocusedRecordIndex(1);
    WaitUntil([&] { return Column(detail, 0) != QStringList({"12"}); }, 3000);
    EXPECT_EQ(Column(detail, 0), QStringList());
    Choose(detail, 2, QStringLiteral("(All)"));
    WaitUntil([&] { return Column(detail, 0).size() == 2; });
    EXPECT_EQ(Column(detail, 0), QStringList({"20", "21"}));
    Free(f);
  }
}

// A card view filters by row: the filter button in a row's caption, shown
// while the mouse is over the row, opens the drop-down of its values, the
// rows' choices all hold, in memory and as conditions of the statement the
// server runs; the filter box under the cards shows the filter and removes
// it.
TEST_F(ColumnFilterTest, ACardViewFiltersByTheButtonsOfItsRowsWithItsBoxUnderTheCards) {
  const auto cardDropDown = [](TDataGridTableView *cards, int row, int item) {
    const QRect line = cards->CardLineRect(row, item);
    EXPECT_FALSE(line.isEmpty());
    QTest::mouseMove(cards->viewport(), line.center());
    const QRect button = cards->CardFilterButtonRect(row, item);
    EXPECT_FALSE(button.isEmpty());
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, button.center());
    return OpenDropDown(cards);
  };
  const auto choose = [&](TDataGridTableView *cards, int row, int item, const char *entry) {
    TGridFilterDropDown *d = cardDropDown(cards, row, item);
    ASSERT_NE(d, nullptr);
    const QList<QListWidgetItem *> found =
        d->List()->findItems(QString::fromUtf8(entry), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << entry << " in " << S(Entries(d).join("|"));
    d->List()->scrollToItem(found[0]);
    QTest::mouseClick(d->List()->viewport(), Qt::LeftButton, {},
                      d->List()->visualItemRect(found[0]).center());
    EXPECT_TRUE(WaitUntil([&] { return !OpenDropDown(cards); }, 2000));
  };
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    // Pictures in both skins.
    TSkinController::Instance()->SetSkinName(mode == fmSqlFilter ? QStringLiteral("Dark")
                                                                 : QStringLiteral("Light"));
    auto light =
        qScopeGuard([] { TSkinController::Instance()->SetSkinName(QStringLiteral("Light")); });
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    f->resize(900, 520);
    f->miTableViewClick(false);
    ASSERT_TRUE(WaitUntil([&] { return f->RootView() && f->RootView()->IsCardView(); }, 5000));
    TDataGridTableView *cards = f->RootView();
    cards->LoadAllRecords();
    // No button while the mouse is elsewhere; the card's rows have theirs.
    TGridFilterDropDown *d = cardDropDown(cards, 0, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(S(Entries(d).join("|")),
              "(All)|(Custom...)|(Blanks)|(NonBlanks)||Alpha|back\\slash|Beta|O'Brien");
    d->close();
    ASSERT_TRUE(WaitUntil([&] { return !OpenDropDown(cards); }, 2000));
    // Alt+Down on the focused card opens the drop-down of its focused row
    // (a card's first), under that row.
    cards->setFocus();
    cards->setCurrentIndex(cards->model()->index(2, 0));
    QTest::keyClick(cards, Qt::Key_Down, Qt::AltModifier);
    d = OpenDropDown(cards);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Item(), cards->FocusedItem());
    EXPECT_EQ(QApplication::focusWidget(), d->List());
    const QRect line = cards->CardLineRect(2, cards->FocusedItem());
    const QPoint under = cards->viewport()->mapToGlobal(line.bottomLeft());
    EXPECT_NEAR(d->mapToGlobal(QPoint(0, 0)).x(), under.x(), 4);
    EXPECT_NEAR(d->mapToGlobal(QPoint(0, 0)).y(), under.y(), 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !OpenDropDown(cards); }, 2000));
    TStatementLog log;
    choose(cards, 0, 1, "Alpha");
    cards = f->RootView();
    ASSERT_TRUE(cards->IsCardView());
    cards->LoadAllRecords();
    EXPECT_EQ(Column(cards, 0), QStringList({"1", "5"}));
    if (mode != fmInMemory)
      ExpectLastRead(log, QStringLiteral("FROM city"), "WHERE (`name` = 'Alpha') ORDER");
    // The second card's note row: both rows' choices hold.
    choose(cards, 1, 2, "up 50% off");
    cards = f->RootView();
    cards->LoadAllRecords();
    EXPECT_EQ(Column(cards, 0), QStringList({"1"}));
    if (mode != fmInMemory)
      ExpectLastRead(log, QStringLiteral("FROM city"),
                     "WHERE (`name` = 'Alpha') AND (`note` = 'up 50% off') ORDER");
    else
      EXPECT_TRUE(log.Matching(QStringLiteral("FROM city")).isEmpty());
    // The box is under the cards, inside the view.
    QWidget *box = cards->FilterBoxWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_GT(box->geometry().top(), cards->viewport()->geometry().bottom());
    EXPECT_LE(box->geometry().bottom(), cards->rect().bottom());
    EXPECT_EQ(S(box->findChild<QLabel *>("laFilterText")->toolTip()),
              "name = Alpha AND note = up 50% off");
    if (mode != fmOnDemand) {
      QTest::mouseMove(cards->viewport(), cards->CardLineRect(0, 0).center());
      Shoot(f, QStringLiteral("grid-card-filter"));
    }
    QTest::mouseClick(box->findChild<QToolButton *>("buFilterClose"), Qt::LeftButton);
    cards = f->RootView();
    cards->LoadAllRecords();
    EXPECT_EQ(Column(cards, 0).size(), 6);
    EXPECT_EQ(cards->FilterBoxWidget(), nullptr);
    Free(f);
  }
}
// A DECIMAL chosen in its column's drop-down or typed into the Custom
// Filter keeps every digit, whoever filters: it went to the server as a
// double, 1234567890123456800, which no row holds.
TEST_F(ColumnFilterLayoutTest, ADecimalChosenOrTypedFiltersByEveryDigit) {
  Exec(QStringLiteral("CREATE TABLE ex (id INT PRIMARY KEY, d DECIMAL(30,10))"));
  Exec(QStringLiteral("INSERT INTO ex VALUES (1, 1234567890123456789.0123456789), "
                      "(2, 1234567890123456789.0123456788), (3, 0.1)"));
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f =
        EditorFrame(mode, QStringLiteral("SELECT * FROM ex ORDER BY id LIMIT %1").arg(10 + mode));
    TDialogLog dialogs;
    Choose(f->RootView(), 1, QStringLiteral("1,234,567,890,123,456,789.0123456788"));
    EXPECT_EQ(Column(f->RootView(), 0), QStringList({"2"}));
    f->aDisableFilterExecute();
    RunCustomFilter(f->RootView(), 1, dialogs, [&](TfmCustomFilter *d) {
      SetOperator(d, 0, QStringLiteral("equals"));
      TypeValue(d, 0, QStringLiteral("1234567890123456789.0123456788"));
    });
    EXPECT_EQ(Column(f->RootView(), 0), QStringList({"2"}));
    Free(f);
  }
}
