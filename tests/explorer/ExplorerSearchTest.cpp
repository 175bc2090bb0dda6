// The incremental search over a tree's captions: case, start-with, the
// sibling scope, collapsed nodes, directions and the wrap-around.

#include "platform/ui/TreeList.h"
#include "explorer/ExplorerSearch.h"

#include <gtest/gtest.h>

namespace {

// shop
//   Tables: customers, orders, Order_Items
//   Views: v_orders
// stock
//   Tables: ORDERS_archive
class ExplorerSearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    TTreeListNode *shop = Add(Tree.Root(), "shop");
    TTreeListNode *tables = Add(shop, "Tables");
    for (const char *t : {"customers", "orders", "Order_Items"})
      Add(tables, t);
    Add(Add(shop, "Views"), "v_orders");
    Add(Add(Add(Tree.Root(), "stock"), "Tables"), "ORDERS_archive");
    for (TTreeListNode *n = Tree.Items(0); n; n = n->GetNext())
      n->SetExpanded(true);
  }
  static TTreeListNode *Add(TTreeListNode *parent, const char *text) {
    TTreeListNode *node = parent->AddChild();
    node->SetText(text);
    return node;
  }
  TTreeListNode *Node(const QString &text, int skip = 0) {
    for (TTreeListNode *n = Tree.Items(0); n; n = n->GetNext())
      if (n->Text() == text && skip-- == 0)
        return n;
    return nullptr;
  }
  QString Find(TTreeListNode *start, int direction, const QString &text) {
    TTreeListNode *found = TExplorerSearch::Find(&Tree, start, direction, text, Options);
    return found ? found->Text() : QStringLiteral("<none>");
  }

  TTreeList Tree;
  TExplorerSearchOptions Options;
};

TEST_F(ExplorerSearchTest, CaseAndStartWithDecideWhatMatches) {
  struct Case {
    bool CaseSensitive, StartWith;
    const char *Text, *Found;
  } cases[] = {
      {false, false, "order", "orders"},        {false, false, "ITEMS", "Order_Items"},
      {true, false, "Order", "Order_Items"},    {true, false, "ITEMS", "<none>"},
      {false, true, "rders", "<none>"},         {false, true, "v_", "v_orders"},
      {true, true, "ORDERS", "ORDERS_archive"},
  };
  for (const Case &c : cases) {
    Options.CaseSensitive = c.CaseSensitive;
    Options.StartWith = c.StartWith;
    EXPECT_EQ(Find(Tree.Items(0), sdFirst, c.Text).toStdString(), c.Found) << c.Text;
  }
}

TEST_F(ExplorerSearchTest, NextAndPrevWrapAroundTheScope) {
  EXPECT_EQ(Find(Node("orders"), sdForward, "orders").toStdString(), "v_orders");
  EXPECT_EQ(Find(Node("v_orders"), sdForward, "orders").toStdString(), "ORDERS_archive");
  EXPECT_EQ(Find(Node("ORDERS_archive"), sdForward, "orders").toStdString(), "orders");
  EXPECT_EQ(Find(Node("orders"), sdBackward, "orders").toStdString(), "ORDERS_archive");
  EXPECT_EQ(Find(Node("orders"), sdFirst, "orders").toStdString(), "orders");
  EXPECT_EQ(Find(Node("orders"), sdForward, "nothing").toStdString(), "<none>");
}

TEST_F(ExplorerSearchTest, SearchByCategoryStaysAmongTheSiblings) {
  Options.ByCategory = true;
  EXPECT_EQ(Find(Node("customers"), sdForward, "orders").toStdString(), "orders");
  EXPECT_EQ(Find(Node("Order_Items"), sdForward, "orders").toStdString(), "orders");
  EXPECT_EQ(Find(Node("Order_Items"), sdForward, "v_orders").toStdString(), "<none>");
  EXPECT_EQ(Find(Node("shop"), sdForward, "stock").toStdString(), "stock");
}

TEST_F(ExplorerSearchTest, CollapsedChildrenAreSkippedUnlessAsked) {
  Node("Tables", 1)->SetExpanded(false);
  Options.InCollapsed = false;
  EXPECT_EQ(Find(Node("v_orders"), sdForward, "orders").toStdString(), "orders");
  EXPECT_EQ(Find(Node("shop"), sdBackward, "orders").toStdString(), "v_orders");
  EXPECT_EQ(Find(Node("stock"), sdBackward, "order").toStdString(), "v_orders");
  Options.InCollapsed = true;
  EXPECT_EQ(Find(Node("v_orders"), sdForward, "orders").toStdString(), "ORDERS_archive");
  EXPECT_EQ(Find(Node("shop"), sdBackward, "orders").toStdString(), "ORDERS_archive");
}

TEST_F(ExplorerSearchTest, FocusedNodeIsTheStartAndTheHighlightIgnoresCase) {
  Tree.SetFocusedNode(Node("Views"));
  EXPECT_EQ(Find(nullptr, sdFirst, "orders").toStdString(), "v_orders");
  EXPECT_EQ(TExplorerSearch::HighlightPosition("v_ORDERS", "orders"), 2);
  EXPECT_EQ(TExplorerSearch::HighlightPosition("v_orders", "x"), -1);
  EXPECT_EQ(TExplorerSearch::HighlightPosition("v_orders", ""), -1);
}

} // namespace
