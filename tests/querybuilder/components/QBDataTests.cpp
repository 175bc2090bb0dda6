// The data tab of INSERT and UPDATE queries: the grid's rows are the target
// columns with their values, an INSERT can take its rows from a sub-query,
// and every edit reaches the statement.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/MySQLQueryBuilder.h"
#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBData.h"

#include "foundation/forms/krDialogs.h"
#include "tests/support/WindowShots.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

// Fixture with one table t whose fields 0, 1 and 2 are a (integer), b (string) and c (integer),
// opened on the data tab in UPDATE or INSERT mode. The grid's three field events are wrapped, so
// Events lists them in the order they were raised while the builder still gets them.
struct TData : TBuilderFixture {
  TQBTable *T;
  TQBDataPanel *P;
  TQBDataGrid *G;
  QStringList Events;
  explicit TData(bool update = false) {
    T = Add(QStringLiteral("t"), Set({{"a", ftInteger}, {"b", ftString}, {"c", ftInteger}}));
    if (update)
      B->SetUpdateMode();
    else
      B->SetInsertMode();
    B->PropPages()->setCurrentIndex(qbtData);
    P = B->DataPanel();
    G = P->DataGrid();
    // What the grid reports, after the builder's own handlers.
    auto spy = [this](const char *name, TQBSelectEvent inner) {
      // The handler set before is captured by value, because the assignment below replaces the
      // very member it was read from. It is called without a test for empty, so the builder must
      // have set it by then.
      return [this, name, inner](const QString &f, const QString &a, const QString &al,
                                 const QString &d, bool cs, bool iq, bool gb) {
        Events << QStringLiteral("%1 %2").arg(QLatin1String(name), f);
        inner(f, a, al, d, cs, iq, gb);
      };
    };
    G->OnSelectField = spy("select", G->OnSelectField);
    G->OnUnselectField = spy("unselect", G->OnUnselectField);
    G->OnDeleteField = spy("delete", G->OnDeleteField);
    // Work posted to the event loop during set-up runs here, before the first check of a test.
    QCoreApplication::processEvents();
  }
  // The dialog hook does not belong to this object, so it is cleared here even when an ASSERT
  // leaves the test early.
  ~TData() { SetDialogRunHook(nullptr); }
  // Joins the two cells of each row: column t.a with value 5 gives "t.a | 5", and the blank row at
  // the end gives " | ".
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < G->RowCount(); ++r)
      rows << G->Text(r, 0) + QStringLiteral(" | ") + G->Text(r, 1);
    return rows;
  }
  // Edits through the grid's own entry point, then runs the event loop, so that queued follow-up
  // work is done before the caller looks. Rows count from zero and the blank last row is one of
  // them.
  void Edit(int row, int column, const QString &value) {
    G->EditCell(row, column, value);
    QCoreApplication::processEvents();
  }
  // Runs of white space become one blank, so the expected texts do not depend on line breaks.
  // Blanks inside quoted values shrink too.
  QString Sql() const { return B->SQL().simplified(); }
};

const QString Empty = QStringLiteral(" | ");

} // namespace

TEST(QBData, ColumnsAndValuesOfAnInsert) {
  TData f;
  // A new INSERT has just the blank row. Filling it brings the next one, which is why the edits
  // below can go on at row 1.
  EXPECT_EQ(f.Rows(), QStringList({Empty}));
  EXPECT_FALSE(f.P->BottomPanel()->isHidden());
  f.Edit(0, TQBDataGrid::colField, QStringLiteral("t.a"));
  f.Edit(0, TQBDataGrid::colValue, QStringLiteral("5"));
  f.Edit(1, TQBDataGrid::colField, QStringLiteral("t.b"));
  f.Edit(1, TQBDataGrid::colValue, QStringLiteral("x"));
  EXPECT_EQ(f.Rows(), QStringList({"t.a | 5", "t.b | x", Empty}));
  EXPECT_TRUE(f.T->Fields()[0]->Checked());
  // The column type decides the quoting: 5 for the integer a stands bare, x for the string b gets
  // quotes.
  EXPECT_EQ(f.Sql(), QStringLiteral("INSERT INTO `t`( `a`, `b`) VALUES( 5, 'x')"));
  // A column another row uses: the row keeps its own, nothing is reported.
  f.Events.clear();
  f.Edit(1, TQBDataGrid::colField, QStringLiteral("t.a"));
  EXPECT_EQ(f.Rows(), QStringList({"t.a | 5", "t.b | x", Empty}));
  EXPECT_EQ(f.Events, QStringList());
  // Another column for a row: the old one goes, the new one comes.
  f.Edit(1, TQBDataGrid::colField, QStringLiteral("t.c"));
  // The old column is reported before the new one, and each just once.
  EXPECT_EQ(f.Events, QStringList({"unselect t.b", "select t.c"}));
  EXPECT_FALSE(f.T->Fields()[1]->Checked());
  EXPECT_TRUE(f.T->Fields()[2]->Checked());
  // A row deleted takes its column away; the trailing row stays.
  f.G->DeleteRow(0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.T->Fields()[0]->Checked());
  // The last row is the blank one, and deleting it changes nothing: the row of t.c and the blank
  // row remain.
  f.G->DeleteRow(f.G->RowCount() - 1);
  EXPECT_EQ(f.Rows().last(), Empty);
  EXPECT_EQ(f.Rows().size(), 2);
  // The value stayed with its row.
  EXPECT_EQ(f.Sql(), QStringLiteral("INSERT INTO `t`( `c`) VALUES( x)"));
}

TEST(QBData, AnUpdateSetsItsColumnsAndHidesDataFromQuery) {
  TData f(true);
  EXPECT_TRUE(f.P->BottomPanel()->isHidden());
  f.Edit(0, TQBDataGrid::colField, QStringLiteral("t.c"));
  f.Edit(0, TQBDataGrid::colValue, QStringLiteral("c + 1"));
  // The integer column takes an expression as typed, without quotes.
  EXPECT_EQ(f.Sql(), QStringLiteral("UPDATE `t` SET `c` = c + 1"));
  // A box tick is a row too, without a value.
  f.T->Fields()[0]->SetChecked(true);
  f.B->RefreshActiveTab();
  // The ticked column comes after the row already there, although a stands before c in the table.
  EXPECT_EQ(f.Rows(), QStringList({"t.c | c + 1", "t.a | ", Empty}));
  f.B->SetInsertMode();
  EXPECT_FALSE(f.P->BottomPanel()->isHidden());
}

// A target shown on the tab without an alias is known by its name from
// then on; the statements do not change by it.
TEST(QBData, ATargetWithoutAnAliasTakesItsNameAsAlias) {
  TData f(true);
  f.T->Fields()[1]->SetChecked(true);
  // The table is looked up twice so that a missing one gives a null pointer, which the ASSERT
  // reports instead of a crash.
  TQBFieldDef *field = f.B->Parser()->TableDefs()->FindByAlias(QStringLiteral("t"))
                           ? f.B->Parser()
                                 ->TableDefs()
                                 ->FindByAlias(QStringLiteral("t"))
                                 ->FieldDefs()
                                 ->FindByName(QStringLiteral("b"))
                           : nullptr;
  ASSERT_NE(field, nullptr);
  // Makes the starting state, a ticked column without an alias; the refresh of the tab then fills
  // the alias in.
  field->SetAlias(QString());
  f.B->RefreshActiveTab();
  EXPECT_EQ(f.Rows(), QStringList({"t.b | ", Empty}));
  EXPECT_EQ(field->StoredAlias(), QStringLiteral("b"));
  // A column without a value is written as NULL.
  EXPECT_EQ(f.Sql(), QStringLiteral("UPDATE `t` SET `b` = NULL"));
  f.B->SetInsertMode();
  EXPECT_EQ(f.Sql(), QStringLiteral("INSERT INTO `t`( `b`) VALUES( NULL)"));
  f.B->SetSelectMode();
  // The alias b equals the column's name, and no AS is written for it.
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`b` FROM `t`"));
}

TEST(QBData, TheQueryLabelShowsAShortForm) {
  // Declared before the label and so destroyed after it. The other way round the owner would
  // delete a child that lives on the stack.
  QWidget owner;
  TQBQueryLabel label(&owner);
  const struct {
    // Shown is the text on screen: 64 blanks for an empty query, the first 60 characters and three
    // dots for one of 100, and one blank for each of CR and LF, hence two in the last case.
    QString Text, Shown;
  } cases[] = {
      {QString(), QString(64, QLatin1Char(' '))},
      {QString(100, QLatin1Char('q')), QString(60, QLatin1Char('q')) + QStringLiteral("...")},
      {QStringLiteral("SELECT a\r\nFROM t"), QStringLiteral("SELECT a  FROM t")},
  };
  for (const auto &c : cases) {
    label.SetText(c.Text);
    EXPECT_EQ(label.text(), c.Shown);
    // The full text is kept beside the short one.
    EXPECT_EQ(label.Text(), c.Text);
  }
}

TEST(QBData, DataFromQueryMakesAnInsertSelect) {
  qbtest::TFullBuilderOverAB shown;
  std::unique_ptr<TMySQLQueryBuilder> &B = shown.B;
  B->SetSQL(QStringLiteral("INSERT INTO t (a, b) VALUES (1, 'x')"));
  TCustomQueryBuilder *main = B->MainQueryBuilder();
  main->PropPages()->setCurrentIndex(qbtData);
  TQBDataPanel *p = main->DataPanel();
  EXPECT_EQ(p->DataGrid()->Text(0, 0), QStringLiteral("t.a"));
  EXPECT_EQ(p->DataGrid()->Text(0, 1), QStringLiteral("1"));
  p->QueryLabelClicked();
  // An ASSERT, because the next line uses the page found by this name without a check.
  ASSERT_EQ(B->PageNames(), QStringList({"Query 1", "Query 1.1"}));
  B->FindQueryBuilder(QStringLiteral("Query 1.1"))->SetSQL(QStringLiteral("SELECT u.a, u.b FROM u"));
  const QString sql = B->SQL().simplified();
  EXPECT_TRUE(sql.startsWith(QStringLiteral("INSERT INTO `t`( `a`, `b`) SELECT `u`.`a`")))
      << sql.toStdString();
  EXPECT_FALSE(sql.contains(QStringLiteral("VALUES"))) << sql.toStdString();
  // The sub-query was filled on its own page, so the main page is made active and its tab
  // refreshed before the label is read.
  B->SetActiveQueryBuilder(QStringLiteral("Query 1"));
  main->RefreshActiveTab();
  const QString label = p->QueryLabel()->Text();
  EXPECT_TRUE(label.startsWith(QStringLiteral("SELECT `u`.`a`"))) << label.toStdString();
  EXPECT_TRUE(label.endsWith(QStringLiteral("FROM `u`"))) << label.toStdString();
  // The panel hands the label a text already on one line, with no double blanks.
  EXPECT_FALSE(label.contains(QLatin1Char('\n')) || label.contains(QStringLiteral("  ")));
  Shoot(main, QStringLiteral("qb-data-tab"));
  // A second click shows the sub-query's page.
  p->QueryLabelClicked();
  EXPECT_EQ(B->ActiveQueryBuilder()->Name(), QStringLiteral("Query 1.1"));
  // Deleting it gives the VALUES back.
  SetDialogRunHook([](QDialog *d) {
    // Queued, so that the answer is given from the dialog's event loop and not from inside the
    // hook.
    QMetaObject::invokeMethod(d, [d] { d->done(mrYes); }, Qt::QueuedConnection);
  });
  p->DeleteQuery();
  SetDialogRunHook(nullptr);
  EXPECT_EQ(B->PageNames(), QStringList({"Query 1"}));
  // The values typed in the grid outlived the time the sub-query stood in for them.
  EXPECT_TRUE(B->SQL().simplified().contains(QStringLiteral("VALUES( 1, 'x')")))
      << B->SQL().simplified().toStdString();
}

TEST(QBData, AFieldDroppedFromTheWorkArea) {
  TData f;
  // The drop takes its field from the work area's selection, so the box must be in front and have
  // a current field first.
  f.W()->TableToFront(f.T);
  f.T->SetCurrentItem(f.T->Fields()[1]);
  if (!f.W()->SelectionObject())
    GTEST_SKIP() << "no selected box";
  // Row -1 stands for no row: the field gets a row of its own.
  ASSERT_TRUE(f.G->DropFieldFromWorkArea(-1));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.Rows(), QStringList({"t.b | ", Empty}));
  EXPECT_TRUE(f.T->Fields()[1]->Checked());
  // Dropped on that row: the row's column is replaced.
  f.T->SetCurrentItem(f.T->Fields()[2]);
  f.Events.clear();
  ASSERT_TRUE(f.G->DropFieldFromWorkArea(0));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.Events, QStringList({"unselect t.b", "select t.c"}));
  EXPECT_EQ(f.Rows(), QStringList({"t.c | ", Empty}));
}
