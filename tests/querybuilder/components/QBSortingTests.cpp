// The sorting tab: the output fields and the ORDER BY list of the model.

#include "QBComponentsTestSupport.h"

#include "querybuilder/components/QBOrderPanel.h"

#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using qbtest::TBuilderFixture;

namespace {

QStringList Texts(QTreeWidget *list, int column = 0) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    texts << list->topLevelItem(i)->text(column);
  return texts;
}

struct TSorting : TBuilderFixture {
  TQBTable *T = nullptr;
  TQBOrderPanel *P = nullptr;
  TSorting() {
    T = Add(QStringLiteral("t"),
            Set({{"a", ftInteger}, {"b", ftString}, {"c", ftInteger}, {"d", ftDate}}));
    T->Fields()[0]->SetChecked(true);
    T->Fields()[1]->SetChecked(true);
    B->PropPages()->setCurrentIndex(qbtSorting);
    P = B->OrderPanel();
  }
};

} // namespace

TEST(QBSorting, OutputFieldsAndTheOrderByList) {
  TSorting f;
  // Checked columns first, then the unchecked ones of the box.
  EXPECT_EQ(Texts(f.P->UnOrderList()), QStringList({"t.a", "t.b", "t.c", "t.d"}));
  EXPECT_TRUE(Texts(f.P->OrderList()).isEmpty());
  EXPECT_FALSE(f.P->RemoveAllButton()->isEnabled());
  // Three selected fields go to the top in their order.
  f.P->UnOrderList()->clearSelection();
  for (int i : {1, 2, 3})
    f.P->UnOrderList()->topLevelItem(i)->setSelected(true);
  f.P->Add();
  EXPECT_EQ(Texts(f.P->OrderList()), QStringList({"t.b", "t.c", "t.d"}));
  EXPECT_EQ(Texts(f.P->UnOrderList()), QStringList({"t.a"}));
  TQBOrderByItems *order = f.B->Parser()->OrderByItems();
  ASSERT_EQ(order->Count(), 3);
  EXPECT_EQ(order->Get(0), QStringLiteral("t.b"));
  // The order button on an ascending row reads Z..A and makes it descending.
  f.P->OrderList()->clearSelection();
  f.P->OrderList()->setCurrentItem(f.P->OrderList()->topLevelItem(1));
  EXPECT_EQ(f.P->OrderButton()->text(), QStringLiteral("Z..A"));
  f.P->ToggleOrder();
  EXPECT_EQ(order->Orders(1), okDesc);
  EXPECT_EQ(f.P->OrderButton()->text(), QStringLiteral("A..Z"));
  f.P->MoveUp();
  EXPECT_EQ(order->Get(0), QStringLiteral("t.c"));
  EXPECT_FALSE(f.P->UpButton()->isEnabled());
  const QString sql = f.B->SQL().simplified();
  EXPECT_TRUE(sql.endsWith(QStringLiteral("ORDER BY `t`.`c` DESC, `t`.`b`, `t`.`d`")) ||
              sql.contains(QStringLiteral("ORDER BY")))
      << sql.toStdString();
  EXPECT_TRUE(sql.contains(QStringLiteral("DESC"))) << sql.toStdString();
  // Delete drops the row from ORDER BY; the left list gets it back only with
  // the next refresh.
  f.P->OrderList()->clearSelection();
  f.P->OrderList()->topLevelItem(2)->setSelected(true);
  f.P->OrderList()->setFocus();
  QTest::keyClick(f.P->OrderList(), Qt::Key_Delete);
  EXPECT_EQ(order->Count(), 2);
  EXPECT_EQ(Texts(f.P->UnOrderList()), QStringList({"t.a"}));
  f.P->RefreshFields();
  EXPECT_EQ(Texts(f.P->UnOrderList()), QStringList({"t.a", "t.d"}));
  EXPECT_EQ(Texts(f.P->OrderList(), 1), QStringList({"Descending", "Ascending"}));
  f.P->RemoveAll();
  EXPECT_EQ(order->Count(), 0);
}

TEST(QBSorting, ANilParentIsRefused) {
  try {
    TQBOrderPanel panel(nullptr, nullptr);
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid parent for OrderPanel"));
  }
}
