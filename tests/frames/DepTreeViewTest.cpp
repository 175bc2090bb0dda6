// The layout of the dependency graph without a screen: cycles and repeated
// sub-trees cut and marked, parents centred on their children, the picture
// moved to (10, 10), the item store by title and image, and the picture
// painted onto an image.

#include "frames/DepTreeView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Every box 50 x 20, so that the places are easy to follow.
class LayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    View.resize(300, 200);
    Layout.BoxSize = [](const TDepItem *, bool) { return QSize(50, 20); };
  }
  // The boxes as "title[flags]@x,y" in layout order: R recursion, D duplicate.
  std::string Boxes() const {
    QStringList out;
    for (const TDepBox &box : Layout.Boxes())
      out << QStringLiteral("%1%2@%3,%4")
                 .arg(box.Item->Title(), box.Recurse     ? "[R]"
                                         : box.Duplicate ? "[D]"
                                                         : "")
                 .arg(box.Rect.left())
                 .arg(box.Rect.top());
    return out.join(' ').toStdString();
  }
  TDepItem *Item(const char *title) {
    TDepItem *item = View.FindItem(QString::fromUtf8(title), 2);
    return item ? item : View.NewItem(QString::fromUtf8(title), 2);
  }
  // "a depends on b".
  void Dep(const char *a, const char *b) { Item(b)->AddDep(Item(a)); }

  TImgObjDepTreeView View;
  TDepTreeLayout Layout;
};

} // namespace

TEST_F(LayoutTest, ACycleIsCutOnBothSidesWithItsMark) {
  Dep("A", "B");
  Dep("B", "A");
  Layout.Build(Item("A"), dtBoth);
  // The root, the right side (what depends on A), then the left side.
  EXPECT_EQ(Boxes(), "A@150,10 B@220,10 A[R]@290,10 B@80,10 A[R]@10,10");
  const std::vector<TDepBox> &boxes = Layout.Boxes();
  EXPECT_EQ(boxes[2].Prev, 1);
  EXPECT_EQ(boxes[3].Prev, 0); // the left side hangs from the one root box
  EXPECT_TRUE(boxes[3].Left);
  EXPECT_EQ(Layout.FieldSize(), QSize(350, 40));
}

TEST_F(LayoutTest, ARepeatedSubTreeIsMarkedAndALeafIsDrawnAgain) {
  Dep("X", "R");
  Dep("Y", "R");
  Dep("Z", "X");
  Dep("Z", "Y");
  Dep("W", "Z"); // Z has a sub-tree of its own
  Layout.Build(Item("R"), dtDependOn);
  EXPECT_EQ(Boxes(), "R@10,25 X@80,10 Z@150,10 W@220,10 Y@80,40 Z[D]@150,40");

  // A leaf reached twice is drawn twice, unmarked.
  View.ClearTree();
  Dep("X", "R");
  Dep("Y", "R");
  Dep("L", "X");
  Dep("L", "Y");
  Layout.Build(Item("R"), dtDependOn);
  EXPECT_EQ(Boxes(), "R@10,25 X@80,10 L@150,10 Y@80,40 L@150,40");
}

TEST_F(LayoutTest, OneSideOnlyAndAParentCentredOnItsChildren) {
  Dep("R", "P1");
  Dep("R", "P2");
  Dep("R", "P3");
  Dep("C", "R");
  // The left side alone: what R depends on, R centred on the three.
  Layout.Build(Item("R"), dtDependent);
  EXPECT_EQ(Boxes(), "R@80,40 P1@10,10 P2@10,40 P3@10,70");
  // Without dependencies on either side: the root alone at (10, 10).
  Layout.Build(Item("lonely"), dtBoth);
  EXPECT_EQ(Boxes(), "lonely@10,10");
}

TEST_F(LayoutTest, ItemsAreKeyedByTitleAndImage) {
  View.AddDependency("v", 28, "t", 2);
  View.AddDependency("v", 28, "t", 2);
  View.AddDependency("p", 26, "t", 28); // another item of that title
  EXPECT_EQ(View.Items().Count(), 4);
  TDepItem *table = View.FindItem("t", 2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->DepsTo().size(), 1);
  EXPECT_NE(View.FindItem("t", 28), table);
  ASSERT_TRUE(View.SetCurrentObject("v", 28));
  EXPECT_EQ(View.Root()->Title(), "v");
  EXPECT_FALSE(View.SetCurrentObject("v", 2));
  EXPECT_EQ(View.Root()->Title(), "v");
  EXPECT_TRUE(View.Root()->IsRoot());
  // A renamed item keeps its links and is found by its new title.
  View.RenameItem(table, "t2");
  EXPECT_EQ(View.FindItem("t", 2), nullptr);
  EXPECT_EQ(View.FindItem("t2", 2), table);
  EXPECT_EQ(View.Root()->DepsFrom().value(0), table);
}

TEST_F(LayoutTest, ThePicturePaintsOntoAnyDevice) {
  View.AddDependency("v", 28, "t", 2);
  ASSERT_TRUE(View.SetCurrentObject("t", 2));
  const QSize field = View.FieldSize();
  ASSERT_GT(field.width(), 0);
  QImage image(field, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  EXPECT_TRUE(View.Draw(&painter, 0, 0));
  // A page far beyond the picture shows nothing.
  EXPECT_FALSE(View.Draw(&painter, 5000, 5000));
  painter.end();
  EXPECT_NE(image.pixelColor(View.Layout().Boxes()[0].Rect.topLeft()), QColor(Qt::white));
}
