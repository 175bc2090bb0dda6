// A field dragged out of a table box with the mouse and let go over a tab:
// the criteria panel, the selection grid or the data grid takes it.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/QBData.h"
#include "querybuilder/components/QBSelectOrder.h"
#include "querybuilder/components/QBWherePanel.h"

#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

struct TFieldDrag : TBuilderFixture {
  TQBTable *T;
  TFieldDrag() { T = Add(QStringLiteral("t"), Set({{"a", ftInteger}, {"b", ftString}})); }
  // Presses on the field's row, moves right of its check box and lets go
  // at a point of another widget.
  void DragTo(int field, QWidget *target, QPoint at) {
    QWidget *v = W()->viewport();
    const QRect r = T->GetItemRect(T->Fields()[field]);
    const QPoint from(r.left() + r.width() / 2 + 10, r.top() + r.height() / 2);
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint to = v->mapFromGlobal(target->mapToGlobal(at));
    for (QPoint p : {from + QPoint(5, 0), to}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(p), v->mapToGlobal(QPointF(p)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(v, &move);
    }
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
  }
};

} // namespace

TEST(QBFieldDrag, TheTabUnderTheMouseTakesTheField) {
  TFieldDrag f;
  // Criteria: a new condition on that field.
  f.B->PropPages()->setCurrentIndex(qbtCriterions);
  QCoreApplication::processEvents();
  TQBCriterionPanel *where = f.B->WherePanel();
  f.DragTo(1, where->viewport(), QPoint(100, where->viewport()->height() - 10));
  ASSERT_EQ(where->FirstRow()->Rows()->Count(), 1);
  EXPECT_EQ(where->FirstRow()->Rows()->Items(0)->Field(), QStringLiteral("`t`.`b`"));
  EXPECT_TRUE(f.W()->Links().isEmpty());
  // Selection: a new column.
  f.B->PropPages()->setCurrentIndex(qbtSelection);
  QCoreApplication::processEvents();
  TQBSelectGrid *grid = f.B->SelectPanel()->SelectGrid();
  f.DragTo(0, grid->Tree()->viewport(), QPoint(50, grid->Tree()->viewport()->height() - 10));
  EXPECT_TRUE(f.T->Fields()[0]->Checked());
  EXPECT_EQ(grid->Text(0, TQBSelectGrid::colSource), QStringLiteral("t.a"));
  EXPECT_TRUE(f.B->SQL().simplified().startsWith(QStringLiteral("SELECT `t`.`a` FROM `t`")))
      << f.B->SQL().simplified().toStdString();
  // Data of an INSERT: a target column.
  f.B->SetInsertMode();
  f.B->PropPages()->setCurrentIndex(qbtData);
  QCoreApplication::processEvents();
  TQBDataGrid *data = f.B->DataPanel()->DataGrid();
  f.DragTo(1, data->Tree()->viewport(), QPoint(50, data->Tree()->viewport()->height() - 10));
  EXPECT_EQ(data->Text(data->RowCount() - 2, TQBDataGrid::colField), QStringLiteral("t.b"));
  EXPECT_TRUE(f.T->Fields()[1]->Checked());
}
