// The filter builder a user opens from the grid (the navigator's Filter
// button, the filter box's Customize button, a column's (Custom...) on a
// filter of groups): the whole filter as a tree of AND and OR groups, in
// memory and as a condition of the statement the server runs.

#include "tests/dataview/DataViewTestSupport.h"
#include "tests/support/WindowShots.h"

#include "dataview/FilterBuilderF.h"
#include "dataview/GridFilterDropDown.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridNavigator.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace dataview_test;

namespace {

class FilterBuilderTest : public CityFilterTest {
protected:
  static QStringList Ids(TDataGridTableView *View) {
    View->LoadAllRecords();
    QStringList texts;
    for (int r = 0; r < View->model()->rowCount(); ++r)
      texts << View->model()->index(r, 0).data().toString();
    return texts;
  }
  // The builder a click on the button opens: Fill works it as the user
  // does, then OK is clicked; a dialog that OK left open is a failure.
  static void ExpectBuilder(TDialogLog &Dialogs,
                            const std::function<void(TfmFilterBuilder *)> &Fill) {
    Dialogs.Click(QStringLiteral("&OK"), [Fill](QDialog *d) {
      auto *dialog = qobject_cast<TfmFilterBuilder *>(d);
      ASSERT_NE(dialog, nullptr);
      Fill(dialog);
      // After the click on OK that follows.
      QTimer::singleShot(0, d, [d] {
        if (d->isVisible()) {
          ADD_FAILURE() << "OK left the builder open";
          d->done(mrCancel);
        }
      });
    });
  }
  static void RunBuilder(QAbstractButton *Button, TDialogLog &Dialogs,
                         const std::function<void(TfmFilterBuilder *)> &Fill) {
    ASSERT_NE(Button, nullptr);
    ASSERT_TRUE(Button->isVisible());
    ASSERT_TRUE(Button->isEnabled()) << S(Button->toolTip());
    ExpectBuilder(Dialogs, Fill);
    QTest::mouseClick(Button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Dialogs.Answers.empty(); }));
  }
  static QAbstractButton *FilterButton(TMyDataFrame *Frame) {
    return Frame->Navigator()->Button(nbFilter);
  }
  static void ClickRow(TfmFilterBuilder *Dialog, const QModelIndex &Index) {
    QTreeView *tree = Dialog->tvFilter();
    tree->scrollTo(Index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(Index).center());
    ASSERT_EQ(tree->currentIndex(), Index);
  }
  static QModelIndex Row(TfmFilterBuilder *Dialog, std::initializer_list<int> Path) {
    QAbstractItemModel *m = Dialog->tvFilter()->model();
    QModelIndex index = m->index(0, 0);
    for (int row : Path)
      index = m->index(row, 0, index);
    return index;
  }
  static void Choose(QComboBox *Box, const QString &Text) {
    const int index = Box->findText(Text);
    ASSERT_GE(index, 0) << S(Text);
    Box->setCurrentIndex(index);
  }
  // A new condition in the group of the row selected, as the user makes it.
  static void AddCondition(TfmFilterBuilder *Dialog, const char *Column, const char *Op,
                           const char *Value) {
    QTest::mouseClick(Dialog->buAddCondition(), Qt::LeftButton);
    Choose(Dialog->cbColumn(), QString::fromUtf8(Column));
    Choose(Dialog->cbOperator(), QString::fromUtf8(Op));
    if (!*Value)
      return;
    auto *box = qobject_cast<QComboBox *>(Dialog->ValueEditor());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QString::fromUtf8(Value));
  }
  static QStringList RowTexts(TfmFilterBuilder *Dialog) {
    QStringList texts;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &i, int depth) {
      texts << QString(depth * 2, QLatin1Char(' ')) + i.data().toString();
      for (int r = 0; r < i.model()->rowCount(i); ++r)
        walk(i.model()->index(r, 0, i), depth + 1);
    };
    walk(Row(Dialog, {}), 0);
    return texts;
  }
};

void ExpectLastRead(const TStatementLog &log, const char *holds) {
  const QStringList reads = log.Matching(QStringLiteral("FROM city"));
  ASSERT_FALSE(reads.isEmpty()) << S(log.Sql().join("\n"));
  if (holds)
    EXPECT_TRUE(reads.last().contains(QString::fromUtf8(holds))) << S(reads.join("\n"));
  else
    EXPECT_FALSE(reads.last().contains(QStringLiteral("WHERE"))) << S(reads.join("\n"));
}

} // namespace

// Groups within groups from the navigator's Filter button: the rows are
// those the tree takes, and where the server filters the statement holds
// the tree, its values as data (a quote, a backslash, an escaped _ and %)
// and within the statement's own condition, which an OR does not escape.
TEST_F(FilterBuilderTest, TheNavigatorsFilterButtonBuildsGroupsThatTheRowsFollow) {
  for (TFilterMode mode : {fmInMemory, fmSqlFilter, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    // Pictures of the builder in both skins.
    TSkinController::Instance()->SetSkinName(mode == fmSqlFilter ? QStringLiteral("Dark")
                                                                 : QStringLiteral("Light"));
    auto light =
        qScopeGuard([] { TSkinController::Instance()->SetSkinName(QStringLiteral("Light")); });
    TMyDataFrame *f =
        Frame(mode, QStringLiteral("SELECT id, name, note FROM city WHERE id < 6 ORDER BY id"));
    TStatementLog log;
    TDialogLog dialogs;
    RunBuilder(FilterButton(f), dialogs, [](TfmFilterBuilder *d) {
      // name = O'Brien OR (note LIKE a\_b AND name = back\slash)
      //   OR (note LIKE %\%% AND id > 1) OR note IS NULL
      Choose(d->cbGroupOperator(), QStringLiteral("OR"));
      AddCondition(d, "name", "equals", "O'Brien");
      ClickRow(d, Row(d, {}));
      QTest::mouseClick(d->buAddGroup(), Qt::LeftButton);
      AddCondition(d, "note", "like", "a\\_b");
      ClickRow(d, Row(d, {1}));
      AddCondition(d, "name", "equals", "back\\slash");
      ClickRow(d, Row(d, {}));
      QTest::mouseClick(d->buAddGroup(), Qt::LeftButton);
      AddCondition(d, "note", "like", "%\\%%");
      AddCondition(d, "id", "is greater than", "1");
      ClickRow(d, Row(d, {}));
      AddCondition(d, "note", "is blank", "");
      ClickRow(d, Row(d, {}));
      EXPECT_EQ(S(RowTexts(d).join("|")),
                "OR|  name equals O'Brien|  AND|    note like a\\_b|    name equals back\\slash|"
                "  AND|    note like %\\%%|    id is greater than 1|  note is blank");
      ClickRow(d, Row(d, {1, 0}));
      Shoot(d, QStringLiteral("grid-filter-builder"));
      EXPECT_EQ(S(ClippedTexts(d).join("|")), "");
    });
    ASSERT_TRUE(WaitUntil([&] { return !f->IsSessionBusy(); }));
    TDataGridTableView *root = f->RootView();
    // Row 6 (a%b) is beyond the statement's own condition; row 5's axb is
    // no a_b.
    EXPECT_EQ(Ids(root), QStringList({"3", "4"}));
    EXPECT_TRUE(root->Filter().Filtering());
    EXPECT_TRUE(root->Filter().HasGroups());
    ASSERT_NE(root->FilterBoxWidget(), nullptr);
    if (mode != fmOnDemand)
      Shoot(f, QStringLiteral("grid-filter-builder-box"));
    EXPECT_EQ(S(root->FilterBoxWidget()->findChild<QLabel *>("laFilterText")->toolTip()),
              "name = O'Brien OR (note LIKE a\\_b AND name = back\\slash) OR "
              "(note LIKE %\\%% AND id > 1) OR note IS NULL");
    if (mode == fmInMemory) {
      EXPECT_TRUE(log.Matching(QStringLiteral("FROM city")).isEmpty()) << S(log.Sql().join("\n"));
      continue;
    }
    ExpectLastRead(log, "WHERE (id < 6) AND ((`name` = 'O''Brien') OR "
                        "((`note` LIKE 'a\\\\_b' ESCAPE '\\\\') AND (`name` = 'back\\\\slash')) OR "
                        "((`note` LIKE '%\\\\%%' ESCAPE '\\\\') AND (`id` > 1)) OR "
                        "(`note` IS NULL)) ORDER");
  }
}

// The filter box's Customize button opens the builder on the filter as it
// stands (a column's choice); a column's (Custom...) on a filter of groups
// opens it too, as the Custom Filter dialog cannot show groups.
TEST_F(FilterBuilderTest, TheFilterBoxAndACustomChoiceOpenTheBuilderOnThePresentFilter) {
  for (TFilterMode mode : {fmInMemory, fmSqlFilter}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name, note FROM city ORDER BY id"));
    TDataGridTableView *root = f->RootView();
    f->QuickFilter(1, 1, QStringLiteral("Alpha"), true);
    ASSERT_TRUE(WaitUntil([&] { return !f->IsSessionBusy(); }));
    ASSERT_EQ(Ids(root), QStringList({"1", "5"}));
    ASSERT_NE(root->FilterBoxWidget(), nullptr);
    auto *customize = root->FilterBoxWidget()->findChild<QPushButton *>("buFilterCustomize");
    TStatementLog log;
    TDialogLog dialogs;
    RunBuilder(customize, dialogs, [](TfmFilterBuilder *d) {
      EXPECT_EQ(S(RowTexts(d).join("|")), "AND|  name equals Alpha");
      // name = Alpha AND note = axb AND (id = 5 OR (name = '' AND note = a%b))
      ClickRow(d, Row(d, {}));
      AddCondition(d, "note", "equals", "axb");
      ClickRow(d, Row(d, {}));
      QTest::mouseClick(d->buAddGroup(), Qt::LeftButton);
      Choose(d->cbGroupOperator(), QStringLiteral("OR"));
      AddCondition(d, "id", "equals", "5");
      ClickRow(d, Row(d, {2}));
      QTest::mouseClick(d->buAddGroup(), Qt::LeftButton);
      AddCondition(d, "name", "equals", "");
      AddCondition(d, "note", "equals", "a%b");
    });
    ASSERT_TRUE(WaitUntil([&] { return !f->IsSessionBusy(); }));
    root = f->RootView();
    EXPECT_EQ(Ids(root), QStringList({"5"}));
    EXPECT_TRUE(root->Filter().HasGroups());
    if (mode == fmSqlFilter)
      ExpectLastRead(log, "WHERE (`name` = 'Alpha') AND (`note` = 'axb') AND "
                          "((`id` = 5) OR ((`name` = '') AND (`note` = 'a%b'))) ORDER");

    // A column's (Custom...) on this filter: the builder, on the groups.
    ExpectBuilder(dialogs, [](TfmFilterBuilder *d) {
      EXPECT_EQ(S(RowTexts(d).join("|")),
                "AND|  name equals Alpha|  note equals axb|  OR|    id equals 5|    AND|"
                "      name equals <empty>|      note equals a%b");
      // The group of OR goes.
      ClickRow(d, Row(d, {2}));
      QTest::mouseClick(d->buRemoveRow(), Qt::LeftButton);
    });
    log.Clear();
    QHeaderView *header = root->horizontalHeader();
    const QRect button = root->FilterButtonRect(2);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseMove(header->viewport(), button.center());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
    TGridFilterDropDown *drop = nullptr;
    for (TGridFilterDropDown *d : root->findChildren<TGridFilterDropDown *>())
      if (d->isVisible())
        drop = d;
    ASSERT_NE(drop, nullptr);
    QListWidget *list = drop->List();
    QListWidgetItem *custom = list->item(TGridFilterDropDown::fcCustom);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(custom).center());
    ASSERT_TRUE(WaitUntil([&] { return !f->IsSessionBusy() && dialogs.Answers.empty(); }));
    EXPECT_EQ(S(dialogs.Shown.join("\n")).find("Custom Filter"), std::string::npos);
    EXPECT_EQ(Ids(f->RootView()), QStringList({"5"}));
    EXPECT_FALSE(f->RootView()->Filter().HasGroups());
    if (mode == fmSqlFilter)
      ExpectLastRead(log, "WHERE (`name` = 'Alpha') AND (`note` = 'axb') ORDER");
  }
}

// OK refuses a value its column cannot read and stays open on its row;
// Cancel leaves the filter as it was; a builder left without conditions
// removes the filter.
TEST_F(FilterBuilderTest, OkRefusesAValueItsColumnCannotReadAndCancelKeepsTheFilter) {
  TMyDataFrame *f = Frame(fmSqlFilter, QStringLiteral("SELECT id, name, note FROM city"));
  TDataGridTableView *root = f->RootView();
  TDialogLog dialogs;
  // OK on a value the column cannot read: the error box (OK), and the
  // builder stays open on its row; the value typed anew, OK closes it.
  RunBuilder(FilterButton(f), dialogs, [&dialogs](TfmFilterBuilder *d) {
    AddCondition(d, "id", "is greater than", "12x");
    AddCondition(d, "name", "equals", "Beta");
    dialogs.Answer(mrOk);
    d->frmOkCancel()->buOK()->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(dialogs.Shown.size(), 2);
    EXPECT_EQ(d->tvFilter()->currentIndex(), Row(d, {0}));
    auto *box = qobject_cast<QComboBox *>(d->ValueEditor());
    ASSERT_NE(box, nullptr);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("1"));
  });
  ASSERT_TRUE(WaitUntil([&] { return !f->IsSessionBusy(); }));
  EXPECT_TRUE(dialogs.Shown.value(1).contains(QStringLiteral("'12x' is not a valid integer value")))
      << S(dialogs.Shown.join("\n"));
  EXPECT_EQ(Ids(f->RootView()), QStringList({"2"}));
  // Cancel: as it was.
  dialogs.Answer(mrCancel);
  QTest::mouseClick(FilterButton(f), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return dialogs.Answers.empty(); }));
  EXPECT_EQ(Ids(f->RootView()), QStringList({"2"}));
  // Clear All and OK: no filter.
  RunBuilder(FilterButton(f), dialogs,
             [](TfmFilterBuilder *d) { QTest::mouseClick(d->buClearAll(), Qt::LeftButton); });
  ASSERT_TRUE(WaitUntil([&] { return !f->IsSessionBusy(); }));
  root = f->RootView();
  EXPECT_FALSE(root->Filter().Filtering());
  EXPECT_EQ(Ids(root).size(), 6);
  EXPECT_EQ(root->FilterBoxWidget(), nullptr);
}

// A card view below the top filters its cards only when all rows are
// loaded: the navigators' Filter button then says so, disabled, rather
// than opening a builder whose filter could not apply.
TEST_F(FilterBuilderTest, TheFilterButtonOfACardDetailThatMayNotFilterSaysWhy) {
  Exec(QStringLiteral("CREATE TABLE street (id INT PRIMARY KEY, city_id INT, name VARCHAR(40))"));
  Exec(QStringLiteral("INSERT INTO street VALUES (10, 1, 'Main'), (20, 2, 'High')"));
  for (TFilterMode mode : {fmInMemory, fmOnDemand}) {
    SCOPED_TRACE(ModeName(mode));
    TMyDataFrame *f = Frame(mode, QStringLiteral("SELECT id, name FROM city ORDER BY id"));
    TDataGridTableView *root = f->RootView();
    TDataGridTableView *detail = f->AddDetailLevel(
        root->Level(), QStringLiteral("street"), false, QStringLiteral("id"),
        QStringLiteral("city_id"),
        QStringLiteral("SELECT * FROM street WHERE city_id = :id ORDER BY id"),
        QStringLiteral("SELECT * FROM street ORDER BY id"), QStringLiteral("street"));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->IsCardView());
    const bool may = mode == fmInMemory;
    EXPECT_EQ(detail->AllowFiltering(), may);
    QToolButton *own = detail->Navigator()->Button(nbFilter);
    EXPECT_EQ(own->isEnabled(), may);
    EXPECT_EQ(own->toolTip().contains(QStringLiteral("Load All Rows")), !may) << S(own->toolTip());
    // The frame's navigator follows the view with the focus.
    detail->setFocus();
    QToolButton *frames = f->Navigator()->Button(nbFilter);
    EXPECT_TRUE(WaitUntil([&] { return frames->isEnabled() == may; }, 3000));
    root->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return frames->isEnabled(); }, 3000));
    EXPECT_EQ(S(frames->toolTip()), "Filter data");
    Free(f);
  }
}
