// The selection tab: the grid's rows are the SELECT list of the model, and
// what the user types into them reaches the model, the boxes and the SQL.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/QBSelectOrder.h"
#include "querybuilder/components/QBTable.h"
#include "tests/support/WindowShots.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using qbtest::TBuilderFixture;

namespace {

struct TSelection : TBuilderFixture {
  TQBTable *T = nullptr;
  TQBSelectPanel *P = nullptr;
  TQBSelectGrid *G = nullptr;
  TSelection() {
    T = Add(QStringLiteral("t"),
            Set({{"a", ftInteger}, {"b", ftString}, {"c", ftInteger}, {"d", ftDate}}));
    B->PropPages()->setCurrentIndex(qbtSelection);
    P = B->SelectPanel();
    G = P->SelectGrid();
  }
  // One line per row: source | output name | aggregate | grouping.
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < G->RowCount(); ++r)
      rows << QStringList({G->Text(r, TQBSelectGrid::colSource), G->Text(r, TQBSelectGrid::colAlias),
                           G->Text(r, TQBSelectGrid::colAggregate),
                           G->Text(r, TQBSelectGrid::colGrouping)})
                  .join(QStringLiteral(" | "));
    return rows;
  }
  // An edit as the user makes it; the grid is built again afterwards.
  void Edit(int row, int column, const QString &value) {
    G->EditCell(row, column, value);
    QCoreApplication::processEvents();
  }
  bool Checked(int field) const { return T->Fields()[field]->Checked(); }
  QString Sql() const { return B->SQL().simplified(); }
};

const QString Empty = QStringLiteral(" |  |  | ");

} // namespace

TEST(QBSelection, TypedSourcesBecomeColumnsAndClearedOnesGo) {
  TSelection f;
  EXPECT_EQ(f.Rows(), QStringList({Empty}));
  EXPECT_EQ(f.G->Tree()->headerItem()->text(TQBSelectGrid::colSource),
            QStringLiteral("Source field name"));
  // A source typed into the empty row: the box's item is ticked, a new
  // empty row follows.
  f.Edit(0, TQBSelectGrid::colSource, QStringLiteral("t.b"));
  EXPECT_EQ(f.Rows(), QStringList({"t.b | b |  | ", Empty}));
  EXPECT_TRUE(f.Checked(1));
  // A box tick is a row too.
  f.T->Fields()[0]->SetChecked(true);
  f.T->Fields()[2]->SetChecked(true);
  EXPECT_EQ(f.Rows(), QStringList({"t.b | b |  | ", "t.a | a |  | ", "t.c | c |  | ", Empty}));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`b`, `t`.`a`, `t`.`c` FROM `t`"));
  // Clearing the source of a middle row deletes the column and unticks it.
  f.Edit(1, TQBSelectGrid::colSource, QString());
  EXPECT_EQ(f.Rows(), QStringList({"t.b | b |  | ", "t.c | c |  | ", Empty}));
  EXPECT_FALSE(f.Checked(0));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`b`, `t`.`c` FROM `t`"));
  // Another source on a row replaces its column.
  f.Edit(1, TQBSelectGrid::colSource, QStringLiteral("t.d"));
  EXPECT_EQ(f.Rows(), QStringList({"t.b | b |  | ", "t.d | d |  | ", Empty}));
  EXPECT_FALSE(f.Checked(2));
  EXPECT_TRUE(f.Checked(3));
}

TEST(QBSelection, AnAggregateGroupsTheOtherColumns) {
  TSelection f;
  f.T->Fields()[1]->SetChecked(true);
  f.T->Fields()[2]->SetChecked(true);
  f.T->Fields()[3]->SetChecked(true);
  // The row of c gets an aggregate: b and d are grouped, c is not.
  f.Edit(1, TQBSelectGrid::colAggregate, QStringLiteral("SUM"));
  const QStringList rows = f.Rows();
  ASSERT_EQ(rows.size(), 4) << rows.join('\n').toStdString();
  EXPECT_EQ(rows[0], QStringLiteral("t.b | b |  | Yes"));
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("t.c | ")) && rows[1].endsWith(" | SUM | "))
      << rows[1].toStdString();
  EXPECT_EQ(rows[2], QStringLiteral("t.d | d |  | Yes"));
  const QString sql = f.Sql();
  EXPECT_TRUE(sql.contains(QStringLiteral("SUM(`t`.`c`)"))) << sql.toStdString();
  EXPECT_TRUE(sql.contains(QStringLiteral("GROUP BY `t`.`b`, `t`.`d`"))) << sql.toStdString();
  // The aggregate cleared: the column is plain again and nothing is grouped.
  f.Edit(1, TQBSelectGrid::colAggregate, QString());
  EXPECT_FALSE(f.Sql().contains(QStringLiteral("SUM"))) << f.Sql().toStdString();
  EXPECT_FALSE(f.Sql().contains(QStringLiteral("GROUP BY"))) << f.Sql().toStdString();
}

TEST(QBSelection, OutputNamesOrderAndDistinct) {
  TSelection f;
  f.T->Fields()[0]->SetChecked(true);
  f.T->Fields()[1]->SetChecked(true);
  // The sorted column keeps its place in ORDER BY when it is renamed.
  f.B->Parser()->OrderByItems()->Add(QStringLiteral("a"));
  f.Edit(0, TQBSelectGrid::colAlias, QStringLiteral("first"));
  EXPECT_EQ(f.Rows()[0], QStringLiteral("t.a | first |  | "));
  EXPECT_EQ(f.B->Parser()->OrderByItems()->Get(0), QStringLiteral("first"));
  EXPECT_TRUE(f.Sql().startsWith(QStringLiteral("SELECT `t`.`a` AS `first`, `t`.`b` FROM `t`")))
      << f.Sql().toStdString();
  // Down moves the focused column one place on in the SELECT list.
  f.G->Tree()->setCurrentItem(f.G->Tree()->topLevelItem(0));
  EXPECT_FALSE(f.P->FieldUp()->isEnabled());
  ASSERT_TRUE(f.P->FieldDown()->isEnabled());
  f.P->FieldDown()->click();
  EXPECT_EQ(f.Rows()[0], QStringLiteral("t.b | b |  | "));
  EXPECT_TRUE(f.Sql().startsWith(QStringLiteral("SELECT `t`.`b`, `t`.`a` AS `first` FROM")))
      << f.Sql().toStdString();
  EXPECT_FALSE(f.P->FieldDown()->isEnabled());
  // The empty row moves nothing.
  f.G->Tree()->setCurrentItem(f.G->Tree()->topLevelItem(2));
  EXPECT_FALSE(f.P->FieldUp()->isEnabled());
  EXPECT_FALSE(f.P->FieldDown()->isEnabled());
  // DISTINCT is written at once.
  f.P->DistinctBox()->click();
  EXPECT_TRUE(f.Sql().startsWith(QStringLiteral("SELECT DISTINCT "))) << f.Sql().toStdString();
}

// However the user switches "Select only unique records" (the mouse, the
// Space key, an accessibility tool's toggle), the statement follows the box.
TEST(QBSelection, TheDistinctBoxRulesTheStatementHoweverItIsSwitched) {
  TSelection f;
  f.T->Fields()[0]->SetChecked(true);
  QCheckBox *box = f.P->DistinctBox();
  ASSERT_TRUE(box->isVisible());
  const struct {
    const char *Way;
    std::function<void()> Switch;
  } cases[] = {
      {"mouse", [&] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }},
      {"space",
       [&] {
         box->setFocus();
         QTest::keyClick(box, Qt::Key_Space);
       }},
      {"accessible toggle",
       [&] {
         QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
         ASSERT_TRUE(a && a->actionInterface());
         a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
       }},
  };
  for (const auto &c : cases)
    for (const bool on : {true, false}) {
      c.Switch();
      QCoreApplication::processEvents();
      EXPECT_EQ(box->isChecked(), on) << c.Way;
      EXPECT_EQ(f.Sql().startsWith(QStringLiteral("SELECT DISTINCT ")), on)
          << c.Way << ": " << f.Sql().toStdString();
    }
  // The model's own refill sets the box without writing the model again.
  f.B->Parser()->SetDistinct(true);
  f.P->RefreshFields();
  EXPECT_TRUE(box->isChecked());
  f.P->SetDistinct(false);
  EXPECT_TRUE(f.B->Parser()->Distinct());
}

TEST(QBSelection, ADeletedRowThatSharesItsSourceKeepsTheBoxTicked) {
  TSelection f;
  f.T->Fields()[0]->SetChecked(true);
  // A second row over the same column under another name: typing the
  // source into the new row keeps the first one.
  f.Edit(1, TQBSelectGrid::colSource, QStringLiteral("t.a"));
  ASSERT_EQ(f.Rows().size(), 3) << f.Rows().join('\n').toStdString();
  EXPECT_EQ(f.Rows()[1], QStringLiteral("t.a | a1 |  | "));
  f.Edit(1, TQBSelectGrid::colAlias, QStringLiteral("again"));
  ASSERT_EQ(f.Rows(), QStringList({"t.a | a |  | ", "t.a | again |  | ", Empty}));
  f.G->DeleteRow(1);
  EXPECT_EQ(f.Rows(), QStringList({"t.a | a |  | ", Empty}));
  EXPECT_TRUE(f.Checked(0));
  f.G->DeleteRow(0);
  EXPECT_EQ(f.Rows(), QStringList({Empty}));
  EXPECT_FALSE(f.Checked(0));
}

TEST(QBSelection, ANilParentIsRefused) {
  for (int kind = 0; kind < 2; ++kind)
    try {
      if (kind == 0)
        TQBSelectPanel(nullptr, nullptr);
      else
        TQBSelectGrid grid(nullptr);
      ADD_FAILURE();
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), kind == 0 ? QStringLiteral("Invalid parent for SelectPanel")
                                       : QStringLiteral("Invalid parent for SelectGrid"));
    }
}

// The cells' editors: the sources and aggregates offered, grouping as a
// choice of "" and "Yes", the output name as plain text; a chosen text is
// written trimmed.
TEST(QBSelection, TheCellEditorsOfferTheLists) {
  TSelection f;
  f.T->Fields()[0]->SetChecked(true);
  QTreeWidget *tree = f.G->Tree();
  QAbstractItemDelegate *d = tree->itemDelegate();
  auto editor = [&](int column) {
    return d->createEditor(tree->viewport(), QStyleOptionViewItem(),
                           tree->model()->index(0, column));
  };
  auto items = [](QComboBox *box) {
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
      l << box->itemText(i);
    return l;
  };
  std::unique_ptr<QWidget> source(editor(TQBSelectGrid::colSource));
  auto *box = qobject_cast<QComboBox *>(source.get());
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isEditable());
  EXPECT_EQ(items(box), QStringList({"", "t.a", "t.b", "t.c", "t.d"}));
  std::unique_ptr<QWidget> aggregate(editor(TQBSelectGrid::colAggregate));
  ASSERT_TRUE(qobject_cast<QComboBox *>(aggregate.get()));
  EXPECT_TRUE(items(qobject_cast<QComboBox *>(aggregate.get())).contains(QStringLiteral("SUM")));
  std::unique_ptr<QWidget> grouping(editor(TQBSelectGrid::colGrouping));
  box = qobject_cast<QComboBox *>(grouping.get());
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isEditable());
  EXPECT_EQ(items(box), QStringList({"", "Yes"}));
  std::unique_ptr<QWidget> alias(editor(TQBSelectGrid::colAlias));
  EXPECT_FALSE(qobject_cast<QComboBox *>(alias.get()));
  // A typed source is stored without its blanks.
  box = qobject_cast<QComboBox *>(source.get());
  box->setCurrentText(QStringLiteral("  t.b "));
  d->setModelData(box, tree->model(), tree->model()->index(0, TQBSelectGrid::colSource));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.Rows()[0], QStringLiteral("t.b | b |  | "));
}

namespace {

// A press, a move past the drag distance and a release, from one row's
// cell to another's, as the mouse makes them.
void DragRow(QTreeWidget *tree, int from, int onto) {
  QWidget *view = tree->viewport();
  const auto at = [tree](int row) {
    QTreeWidgetItem *item = tree->topLevelItem(row);
    return tree->visualItemRect(item).center();
  };
  const QPoint start = at(from), end = onto >= 0 ? at(onto) : QPoint(start.x(), view->height() - 2);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
  QMouseEvent move(QEvent::MouseMove,
                   QPointF(start + QPoint(0, 3 * QApplication::startDragDistance())),
                   view->mapToGlobal(QPointF(start)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  QMouseEvent over(QEvent::MouseMove, QPointF(end), view->mapToGlobal(QPointF(end)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &over);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, end);
  QCoreApplication::processEvents();
}

void ClickHeader(QTreeWidget *tree, int column) {
  QHeaderView *header = tree->header();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QCoreApplication::processEvents();
}

} // namespace

// A click on a header sorts the rows by that column, the empty row staying
// last, and the SELECT list takes their order; a second click sorts the
// other way.
TEST(QBSelection, AHeaderClickSortsTheColumnsOfTheQuery) {
  TSelection f;
  for (int i : {2, 0, 3, 1})
    f.T->Fields()[i]->SetChecked(true);
  f.Edit(0, TQBSelectGrid::colAlias, QStringLiteral("zeta"));
  ASSERT_EQ(f.Rows(), QStringList({"t.c | zeta |  | ", "t.a | a |  | ", "t.d | d |  | ",
                                   "t.b | b |  | ", Empty}));
  QTreeWidget *tree = f.G->Tree();
  ClickHeader(tree, TQBSelectGrid::colSource);
  EXPECT_EQ(f.Rows(), QStringList({"t.a | a |  | ", "t.b | b |  | ", "t.c | zeta |  | ",
                                   "t.d | d |  | ", Empty}));
  EXPECT_EQ(f.Sql(),
            QStringLiteral("SELECT `t`.`a`, `t`.`b`, `t`.`c` AS `zeta`, `t`.`d` FROM `t`"));
  EXPECT_TRUE(tree->header()->isSortIndicatorShown());
  Shoot(f.B.get(), QStringLiteral("qb-selection-sorted"));
  ClickHeader(tree, TQBSelectGrid::colSource);
  EXPECT_EQ(f.Rows(), QStringList({"t.d | d |  | ", "t.c | zeta |  | ", "t.b | b |  | ",
                                   "t.a | a |  | ", Empty}));
  EXPECT_EQ(f.Sql(),
            QStringLiteral("SELECT `t`.`d`, `t`.`c` AS `zeta`, `t`.`b`, `t`.`a` FROM `t`"));
  // By the output names.
  ClickHeader(tree, TQBSelectGrid::colAlias);
  EXPECT_EQ(f.Rows(), QStringList({"t.a | a |  | ", "t.b | b |  | ", "t.d | d |  | ",
                                   "t.c | zeta |  | ", Empty}));
  EXPECT_EQ(f.Sql(),
            QStringLiteral("SELECT `t`.`a`, `t`.`b`, `t`.`d`, `t`.`c` AS `zeta` FROM `t`"));
  // Up and down make the order by hand: sorting gives way.
  tree->setCurrentItem(tree->topLevelItem(1));
  f.P->FieldUp()->click();
  EXPECT_FALSE(tree->header()->isSortIndicatorShown());
  EXPECT_EQ(f.Sql(),
            QStringLiteral("SELECT `t`.`b`, `t`.`a`, `t`.`d`, `t`.`c` AS `zeta` FROM `t`"));
}

// A row dragged onto another moves before it, and its column in the SELECT
// list with it; dropped below the rows it goes last; the empty row is not
// dragged.
TEST(QBSelection, ARowDraggedOntoAnotherMovesItsColumn) {
  TSelection f;
  for (int i : {0, 1, 2, 3})
    f.T->Fields()[i]->SetChecked(true);
  QTreeWidget *tree = f.G->Tree();
  DragRow(tree, 3, 0);
  EXPECT_EQ(f.Rows(), QStringList({"t.d | d |  | ", "t.a | a |  | ", "t.b | b |  | ",
                                   "t.c | c |  | ", Empty}));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`d`, `t`.`a`, `t`.`b`, `t`.`c` FROM `t`"));
  EXPECT_EQ(tree->indexOfTopLevelItem(tree->currentItem()), 0);
  DragRow(tree, 1, 3);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`d`, `t`.`b`, `t`.`a`, `t`.`c` FROM `t`"));
  DragRow(tree, 0, -1);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`b`, `t`.`a`, `t`.`c`, `t`.`d` FROM `t`"));
  EXPECT_EQ(f.Rows().last(), Empty);
  DragRow(tree, 4, 0);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`b`, `t`.`a`, `t`.`c`, `t`.`d` FROM `t`"));
  // A plain click still selects and edits as before.
  EXPECT_TRUE(f.Checked(0) && f.Checked(1) && f.Checked(2) && f.Checked(3));
}
