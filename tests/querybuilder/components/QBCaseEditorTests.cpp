// The CASE editor of the selection tab: the text it composes, what OK and
// Cancel leave in the model, and the selection grid's ways to it.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/MySQLQueryBuilder.h"
#include "querybuilder/components/QBCaseEditor.h"
#include "querybuilder/components/QBClasses_DEVEXP.h"
#include "querybuilder/components/QBSelectOrder.h"

#include "foundation/forms/krDialogs.h"
#include "tests/support/WindowShots.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

struct TCaseRow {
  QString When, Then;
};

// The dialog filled and answered as the user does.
void Answer(QString Operand, QList<TCaseRow> Rows, QString Alias, int Result,
            QString *Seen = nullptr) {
  SetDialogRunHook([=](QDialog *d) {
    QMetaObject::invokeMethod(
        d,
        [=] {
          auto *editor = qobject_cast<TQBCaseEditor *>(d);
          if (!editor) {
            d->done(mrCancel);
            return;
          }
          if (Seen)
            *Seen = editor->NameBox()->currentText();
          editor->NameBox()->setEditText(Operand);
          editor->AliasEdit()->setText(Alias);
          for (int r = 0; r < Rows.size(); ++r) {
            editor->Grid()->EditCell(r + 1, 0, Rows[r].When);
            editor->Grid()->EditCell(r + 1, 1, Rows[r].Then);
          }
          Shoot(editor, QStringLiteral("qb-case-editor"));
          d->done(Result);
        },
        Qt::QueuedConnection);
  });
}

struct TCase : TBuilderFixture {
  TQBTable *T;
  TCase() {
    T = Add(QStringLiteral("t"), Set({{"a", ftInteger}, {"b", ftString}}));
    T->Fields()[0]->SetChecked(true);
  }
  ~TCase() { SetDialogRunHook(nullptr); }
  int FieldCount() const { return B->Parser()->TableDefs()->FieldCount(); }
  QString Sql() const { return B->SQL().simplified(); }
};

} // namespace

TEST(QBCaseEditor, TheComposedText) {
  using TRows = QList<std::pair<QString, QString>>;
  const struct {
    const char *Operand;
    TRows Rows;
    const char *Alias, *Expected;
  } cases[] = {
      {"t.a", {{"1", "'one'"}, {"2", "'two'"}, {"", ""}}, "x",
       "CASE t.a  WHEN 1 THEN 'one' WHEN 2 THEN 'two' END AS x"},
      // The last filled row without "When" is the ELSE branch (two blanks).
      {"t.a", {{"1", "'one'"}, {"", "'other'"}, {"", ""}}, "",
       "CASE t.a  WHEN 1 THEN 'one'  ELSE 'other' END"},
      // A row with only a "When" is left out.
      {"t.b", {{"'a'", ""}, {"'b'", "2"}, {"", ""}}, "y", "CASE t.b  WHEN 'b' THEN 2 END AS y"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ComposeCaseText(QLatin1String(c.Operand), c.Rows, QLatin1String(c.Alias)),
              QLatin1String(c.Expected))
        << c.Expected;
}

TEST(QBCaseEditor, TheGridKeepsAnEmptyRowAtTheEnd) {
  QWidget owner;
  TQBCaseGrid grid(&owner);
  EXPECT_EQ(grid.GetCount(), 1);
  // A "When" alone adds nothing; its "Then" does.
  grid.EditCell(1, 0, QStringLiteral("1"));
  EXPECT_EQ(grid.GetCount(), 1);
  grid.EditCell(1, 1, QStringLiteral("'one'"));
  EXPECT_EQ(grid.GetCount(), 2);
  // A "Then" without "When" on a later row counts.
  grid.EditCell(2, 1, QStringLiteral("'other'"));
  EXPECT_EQ(grid.GetCount(), 3);
  EXPECT_EQ(grid.GetTexts(1, 2), QStringLiteral("'other'"));
  // Deleting the trailing row brings a new one.
  grid.DeleteRow(3);
  EXPECT_EQ(grid.GetCount(), 3);
  EXPECT_TRUE(grid.GetTexts(0, 3).isEmpty() && grid.GetTexts(1, 3).isEmpty());
}

TEST(QBCaseEditor, OkAddsTheColumnAndAnEmptyNameChangesNothing) {
  TCase f;
  const int before = f.FieldCount();
  const QString sql = f.Sql();
  // No operand: nothing is added.
  Answer(QString(), {{"1", "'one'"}}, QStringLiteral("x"), mrOk);
  EXPECT_FALSE(ShowCaseEditor(f.B->Parser(), {}, nullptr, f.B.get()));
  EXPECT_EQ(f.FieldCount(), before);
  EXPECT_EQ(f.Sql(), sql);
  // Cancel: neither.
  Answer(QStringLiteral("`t`.`a`"), {{"1", "'one'"}}, QStringLiteral("x"), mrCancel);
  EXPECT_FALSE(ShowCaseEditor(f.B->Parser(), {}, nullptr, f.B.get()));
  EXPECT_EQ(f.FieldCount(), before);
  // A full answer: the column with its branches, read back by the parser.
  Answer(QStringLiteral("`t`.`a`"), {{"1", "'one'"}, {"", "'other'"}}, QStringLiteral("x"),
         mrOk);
  ASSERT_TRUE(ShowCaseEditor(f.B->Parser(), {QStringLiteral("`t`.`a`")}, nullptr, f.B.get()));
  EXPECT_EQ(f.FieldCount(), before + 1);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a`, CASE `t`.`a` WHEN 1 THEN 'one' ELSE 'other' "
                                    "END AS `x` FROM `t`"))
      << f.Sql().toStdString();
  // Editing it again shows its operand; the new branches replace the old.
  TQBFieldDef *field = f.B->Parser()->TableDefs()->FindByAlias(QString())->FieldDefs()->Items(0);
  QString seen;
  Answer(QStringLiteral("`t`.`b`"), {{"'q'", "2"}, {"", ""}}, QStringLiteral("y"), mrOk, &seen);
  ASSERT_TRUE(ShowCaseEditor(f.B->Parser(), {}, field, f.B.get()));
  EXPECT_EQ(seen, QStringLiteral("`t`.`a`"));
  // The second row was emptied: no ELSE any more.
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a`, CASE `t`.`b` WHEN 'q' THEN 2 END AS `y` FROM `t`"))
      << f.Sql().toStdString();
}

TEST(QBCaseEditor, TheSelectionGridsWaysToIt) {
  TCase f;
  f.B->PropPages()->setCurrentIndex(qbtSelection);
  TQBSelectGrid *g = f.B->SelectPanel()->SelectGrid();
  Answer(QStringLiteral("`t`.`a`"), {{"1", "'one'"}}, QStringLiteral("x"), mrOk);
  g->InsertCase();
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Text(1, TQBSelectGrid::colAlias), QStringLiteral("x"));
  ASSERT_TRUE(g->CalculatedFieldOfRow(1));
  EXPECT_TRUE(g->CalculatedFieldOfRow(1)->IsCase());
  EXPECT_FALSE(g->CalculatedFieldOfRow(0));
  // Its source reads as a link, a plain column's does not.
  EXPECT_TRUE(g->Tree()->topLevelItem(1)->font(TQBSelectGrid::colSource).underline());
  EXPECT_FALSE(g->Tree()->topLevelItem(0)->font(TQBSelectGrid::colSource).underline());
  // Its source opens the editor instead of a cell editor; other cells edit.
  QString seen;
  Answer(QStringLiteral("`t`.`a`"), {}, QStringLiteral("x"), mrCancel, &seen);
  EXPECT_FALSE(g->StartEditing(1, TQBSelectGrid::colSource));
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, QStringLiteral("`t`.`a`"));
  EXPECT_TRUE(g->StartEditing(1, TQBSelectGrid::colAlias));
  EXPECT_TRUE(g->StartEditing(0, TQBSelectGrid::colSource));
}

// A branch whose result is NULL ("THEN NULL", "ELSE NULL") is a branch
// like any other: Insert CASE adds the column with it.
TEST(QBCaseEditor, ABranchOfNullIsKept) {
  TCase f;
  f.B->PropPages()->setCurrentIndex(qbtSelection);
  TQBSelectGrid *g = f.B->SelectPanel()->SelectGrid();
  Answer(QStringLiteral("`t`.`a`"), {{"1", "NULL"}, {"", "NULL"}}, QStringLiteral("x"), mrOk);
  g->InsertCase();
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`a`, CASE `t`.`a` WHEN 1 THEN NULL ELSE NULL END "
                                    "AS `x` FROM `t`"))
      << f.Sql().toStdString();
}

// The alias is the column's name as typed, blanks and quotes included:
// Insert CASE adds the column under it.
TEST(QBCaseEditor, AnAliasIsTakenAsTyped) {
  TCase f;
  f.B->PropPages()->setCurrentIndex(qbtSelection);
  TQBSelectGrid *g = f.B->SelectPanel()->SelectGrid();
  const struct {
    const char *Alias, *Written;
  } cases[] = {{"my col", "`my col`"}, {"a`b", "`a``b`"}, {"x'y", "`x'y`"}, {"select", "`select`"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Alias);
    const int rows = g->RowCount();
    Answer(QStringLiteral("`t`.`a`"), {{"1", "'one'"}}, QString::fromUtf8(c.Alias), mrOk);
    g->InsertCase();
    EXPECT_EQ(g->RowCount(), rows + 1);
    EXPECT_TRUE(f.Sql().contains(QStringLiteral("END AS ") + QString::fromUtf8(c.Written)))
        << f.Sql().toStdString();
  }
}

// A branch that does not read ("1 +") is told with the parser's message,
// and the dialog comes back with what was typed; Cancel then adds nothing.
TEST(QBCaseEditor, ABranchThatDoesNotReadIsToldAndKept) {
  TCase f;
  f.B->PropPages()->setCurrentIndex(qbtSelection);
  TQBSelectGrid *g = f.B->SelectPanel()->SelectGrid();
  const int rows = g->RowCount();
  const QString sql = f.Sql();
  QStringList seen;
  int shown = 0;
  SetDialogRunHook([&](QDialog *d) {
    QMetaObject::invokeMethod(
        d,
        [&, d] {
          if (auto *form = qobject_cast<TMessageForm *>(d)) {
            seen << form->Model().Message;
            d->done(mrOk);
            return;
          }
          auto *editor = qobject_cast<TQBCaseEditor *>(d);
          if (!editor) {
            d->done(mrCancel);
            return;
          }
          if (shown++ == 0) {
            editor->NameBox()->setEditText(QStringLiteral("`t`.`a`"));
            editor->AliasEdit()->setText(QStringLiteral("x"));
            editor->Grid()->EditCell(1, 0, QStringLiteral("1 +"));
            editor->Grid()->EditCell(1, 1, QStringLiteral("'one'"));
            d->done(mrOk);
            return;
          }
          seen << editor->NameBox()->currentText() + QLatin1Char('|') +
                      editor->Grid()->GetTexts(0, 1) + QLatin1Char('|') +
                      editor->AliasEdit()->text();
          d->done(mrCancel);
        },
        Qt::QueuedConnection);
  });
  g->InsertCase();
  ASSERT_EQ(seen.size(), 2);
  EXPECT_TRUE(seen[0].contains(QStringLiteral("THEN"))) << seen[0].toStdString();
  EXPECT_EQ(seen[1], QStringLiteral("`t`.`a`|1 +|x"));
  EXPECT_EQ(g->RowCount(), rows);
  EXPECT_EQ(f.Sql(), sql);
}

TEST(QBSelection, InsertQueryMakesASubQueryColumnAndItsPage) {
  qbtest::TFullBuilderOverAB shown;
  std::unique_ptr<TMySQLQueryBuilder> &B = shown.B;
  B->SetSQL(QStringLiteral("SELECT t.a FROM t"));
  TCustomQueryBuilder *main = B->MainQueryBuilder();
  main->PropPages()->setCurrentIndex(qbtSelection);
  TQBSelectGrid *g = main->SelectPanel()->SelectGrid();
  // The menu: delete, a sub-query, a CASE column.
  B->SetActiveQueryBuilder(QStringLiteral("Query 1"));
  g->Tree()->setCurrentItem(g->Tree()->topLevelItem(1));
  g->InsertQuery();
  EXPECT_EQ(B->PageNames(), QStringList({"Query 1", "Query 1.1"}));
  ASSERT_EQ(g->RowCount(), 3);
  TQBFieldDef *column = g->CalculatedFieldOfRow(1);
  ASSERT_TRUE(column);
  EXPECT_TRUE(column->IsQuery());
  // Nothing of it is edited but its name; its source shows its page.
  EXPECT_FALSE(g->StartEditing(1, TQBSelectGrid::colAggregate));
  EXPECT_TRUE(g->StartEditing(1, TQBSelectGrid::colAlias));
  B->SetActiveQueryBuilder(QStringLiteral("Query 1"));
  EXPECT_FALSE(g->StartEditing(1, TQBSelectGrid::colSource));
  EXPECT_EQ(B->ActiveQueryBuilder()->Name(), QStringLiteral("Query 1.1"));
  // The sub-query's text is the column's.
  B->ActiveQueryBuilder()->SetSQL(QStringLiteral("SELECT MAX(u.a) FROM u"));
  const QString sql = B->SQL().simplified();
  EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT `t`.`a`, (SELECT MAX(`u`.`a`)"))) << sql.toStdString();
  EXPECT_TRUE(sql.endsWith(QStringLiteral("FROM `u`) AS `FIELD_1` FROM `t`"))) << sql.toStdString();
  // Over the sub-query's source the mouse shows the hand, over a plain
  // column's the arrow.
  B->SetActiveQueryBuilder(QStringLiteral("Query 1"));
  QCoreApplication::processEvents();
  QTreeWidget *tree = g->Tree();
  const auto hover = [tree](int row, int column) {
    const QRect cell = tree->visualRect(tree->model()->index(row, column));
    QMouseEvent move(QEvent::MouseMove, QPointF(cell.center()),
                     tree->viewport()->mapToGlobal(QPointF(cell.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    return tree->viewport()->cursor().shape();
  };
  ASSERT_TRUE(g->Text(1, TQBSelectGrid::colSource).contains(QLatin1String("SELECT")))
      << g->Text(1, TQBSelectGrid::colSource).toStdString();
  EXPECT_EQ(hover(1, TQBSelectGrid::colSource), Qt::PointingHandCursor);
  EXPECT_EQ(hover(1, TQBSelectGrid::colAlias), Qt::ArrowCursor);
  EXPECT_EQ(hover(0, TQBSelectGrid::colSource), Qt::ArrowCursor);
}

TEST(QBSelection, AFieldDroppedFromTheWorkAreaBecomesARow) {
  TCase f;
  f.B->PropPages()->setCurrentIndex(qbtSelection);
  TQBSelectGrid *g = f.B->SelectPanel()->SelectGrid();
  f.W()->TableToFront(f.T);
  f.T->SetCurrentItem(f.T->Fields()[1]);
  if (!f.W()->SelectionObject())
    GTEST_SKIP() << "no selected box";
  // Dropped on the first row: it goes before it, in the model too.
  ASSERT_TRUE(g->DropFieldFromWorkArea(0));
  EXPECT_TRUE(f.T->Fields()[1]->Checked());
  EXPECT_EQ(g->Text(0, TQBSelectGrid::colSource), QStringLiteral("t.b"));
  EXPECT_EQ(g->Text(1, TQBSelectGrid::colSource), QStringLiteral("t.a"));
  EXPECT_EQ(f.Sql(), QStringLiteral("SELECT `t`.`b`, `t`.`a` FROM `t`"));
}
