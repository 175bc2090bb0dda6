#include "DiagramFixture.h"

namespace {

class ConnectorTest : public DiagramTest {
protected:
  void SetUp() override { page->Options()->SetSnapToGrid(false); }
};

TEST_F(ConnectorTest, InitialRoutes) {
  struct Case {
    TRect Begin, End;
    TPointArray Route;
  };
  const Case cases[] = {
      // Side by side: right to left.
      {{0, 0, 100, 50}, {200, 20, 300, 80}, {{100, 25}, {150, 25}, {150, 50}, {200, 50}}},
      // Above: bottom to top.
      {{0, 0, 100, 50}, {20, 200, 120, 260}, {{50, 50}, {50, 125}, {70, 125}, {70, 200}}},
      // Apart in both directions, wider than high: horizontal.
      {{0, 0, 100, 50}, {300, 100, 400, 150}, {{100, 25}, {200, 25}, {200, 125}, {300, 125}}},
      // End box to the left: left to right.
      {{300, 0, 400, 50}, {0, 10, 100, 40}, {{300, 25}, {200, 25}, {200, 25}, {100, 25}}},
  };
  for (const Case &c : cases) {
    auto *a = AddBox(c.Begin);
    auto *b = AddBox(c.End);
    auto *conn = Connect(a, b);
    const TPointArray route = Points(conn);
    if (c.Route[1] == c.Route[2]) // a doubled bend is taken out
      EXPECT_EQ(route, (TPointArray{c.Route[0], c.Route[3]}));
    else
      EXPECT_EQ(route, c.Route);
    TvDBDFloatObject::Free(conn);
    TvDBDFloatObject::Free(a);
    TvDBDFloatObject::Free(b);
  }
}

TEST_F(ConnectorTest, OverlappingBoxesGetTheLoop) {
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *b = AddBox(TRect(50, 20, 150, 80));
  auto *conn = Connect(a, b);
  const TPointArray route = Points(conn);
  ASSERT_EQ(route.size(), 5);
  EXPECT_EQ(route.first(), QPoint(50, 50));
  EXPECT_EQ(route.last(), QPoint(150, 50));
  EXPECT_GE(route[1].y() - route[0].y(), 20);
  EXPECT_GE(route[3].x() - route[4].x(), 20);
  EXPECT_EQ(conn->BeginSide(), 3);
  EXPECT_EQ(conn->EndSide(), 2);
}

TEST_F(ConnectorTest, LoopEndSegmentsStayLongWithTheGrid) {
  page->Options()->SetSnapToGrid(true);
  page->Options()->SetGridXSize(15);
  page->Options()->SetGridYSize(15);
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *conn = Connect(a, a);
  const TPointArray route = Points(conn);
  ASSERT_GE(route.size(), 4);
  for (qsizetype i = 1; i < route.size(); ++i)
    EXPECT_TRUE(route[i].x() == route[i - 1].x() || route[i].y() == route[i - 1].y());
  EXPECT_GE(std::abs(route[1].y() - route[0].y()) + std::abs(route[1].x() - route[0].x()), 20);
  EXPECT_GE(std::abs(route.last().x() - route[route.size() - 2].x()), 20);
}

TEST_F(ConnectorTest, SelfReferenceKeepsFourPoints) {
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *conn = Connect(a, a);
  const TPointArray before = Points(conn);
  EXPECT_EQ(before, (TPointArray{{50, 50}, {50, 70}, {120, 70}, {120, 25}, {100, 25}}));
  EXPECT_FALSE(conn->IsRouteValid(TPointArray{{50, 50}, {50, 70}, {100, 70}}));
  // Pulling the right-hand segment over onto the first one folds the loop away.
  conn->MoveSegment(2, 50);
  EXPECT_EQ(Points(conn), before);
  // Pulling the bottom segment up onto the box's bottom edge leaves four points.
  conn->MoveSegment(1, 50);
  EXPECT_EQ(Points(conn), (TPointArray{{100, 50}, {120, 50}, {120, 25}, {100, 25}}));
  EXPECT_EQ(conn->BeginSide(), 2);
  EXPECT_DOUBLE_EQ(conn->BeginRatio(), 1.0);
}

TEST_F(ConnectorTest, MovingTheEndBoxMovesTheLastTwoPoints) {
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *b = AddBox(TRect(200, 20, 300, 80));
  auto *conn = Connect(a, b);
  b->SetBasePointL(QPoint(200, 60));
  EXPECT_EQ(Points(conn), (TPointArray{{100, 25}, {150, 25}, {150, 90}, {200, 90}}));
  a->SetBasePointL(QPoint(-20, 0));
  EXPECT_EQ(Points(conn), (TPointArray{{80, 25}, {150, 25}, {150, 90}, {200, 90}}));
}

TEST_F(ConnectorTest, DraggingSegments) {
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *b = AddBox(TRect(20, 200, 120, 260));
  auto *conn = Connect(a, b);
  // The first segment past the begin box's side: a new bend from the middle of that side.
  conn->MoveSegment(0, 150);
  EXPECT_EQ(Points(conn), (TPointArray{{100, 25}, {150, 25}, {150, 125}, {70, 125}, {70, 200}}));
  EXPECT_EQ(conn->BeginSide(), 2);
  EXPECT_DOUBLE_EQ(conn->BeginRatio(), 0.5);

  conn->MoveSegment(2, 140);
  EXPECT_EQ(Points(conn), (TPointArray{{100, 25}, {150, 25}, {150, 140}, {70, 140}, {70, 200}}));

  // The last segment past the end box's side: the sixth point.
  conn->MoveSegment(3, 200);
  const TPointArray six{{100, 25}, {150, 25}, {150, 140}, {200, 140}, {200, 230}, {120, 230}};
  EXPECT_EQ(Points(conn), six);
  EXPECT_EQ(conn->EndSide(), 2);

  // With six points the first segment gets no new bend.
  conn->MoveSegment(0, -50);
  EXPECT_EQ(Points(conn), six);

  // A segment dragged onto the one two places back joins it.
  conn->MoveSegment(3, 150);
  EXPECT_EQ(Points(conn), (TPointArray{{100, 25}, {150, 25}, {150, 230}, {120, 230}}));

  // A last segment shorter than 20 units is refused.
  const TPointArray four = Points(conn);
  conn->MoveSegment(1, 125);
  EXPECT_EQ(Points(conn), four);
}

TEST_F(ConnectorTest, NormalizeTakesOutPointsInsideTheBeginBox) {
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *b = AddBox(TRect(300, 0, 400, 50));
  auto *conn = Connect(a, b);
  EXPECT_EQ(Points(conn), (TPointArray{{100, 25}, {300, 25}}));
  // A straight line becomes a Z when its begin box moves.
  a->SetBasePointL(QPoint(0, 100));
  EXPECT_EQ(Points(conn), (TPointArray{{100, 125}, {200, 125}, {200, 25}, {300, 25}}));
  // The begin box grows over the bends: they go, and the line starts on its edge.
  a->SetRectLP(TRect(0, -100, 250, 50));
  EXPECT_EQ(Points(conn), (TPointArray{{250, 25}, {300, 25}}));
  EXPECT_EQ(conn->BeginSide(), 2);
  EXPECT_NEAR(conn->BeginRatio(), 25.0 / 150.0, 1e-9);
}

TEST_F(ConnectorTest, RatioOnASideOfNoLengthIsTheMiddle) {
  auto *a = AddBox(TRect(100, 0, 100, 50));
  auto *b = AddBox(TRect(50, 200, 150, 260));
  auto *conn = Connect(a, b);
  ASSERT_EQ(Points(conn).first(), QPoint(100, 50));
  conn->MoveSegment(0, 100);
  EXPECT_DOUBLE_EQ(conn->BeginRatio(), 0.5);
}

TEST_F(ConnectorTest, HitTestNamesTheSegmentDirection) {
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *b = AddBox(TRect(200, 20, 300, 80));
  auto *conn = Connect(a, b);
  TvDBDFloatObject *hit = nullptr;
  EXPECT_EQ(conn->CalcHit(nullptr, QPoint(152, 40), hit), htTHSplider);
  EXPECT_EQ(hit, conn);
  EXPECT_EQ(conn->CurrentInd(), 1);
  EXPECT_EQ(conn->CalcHit(nullptr, QPoint(120, 27), hit), htTVSplider);
  EXPECT_EQ(conn->CalcHit(nullptr, QPoint(120, 35), hit), htTOutSide);

  // A drag with the mouse moves the captured segment, snapped to the grid.
  page->Options()->SetSnapToGrid(true);
  TestDesignView view;
  conn->CalcHit(&view, QPoint(150, 40), hit);
  conn->MouseCaptured();
  conn->MouseMove(&view, ssLeft, QPoint(173, 40), QPoint(173, 40), htTHSplider);
  EXPECT_EQ(Points(conn)[1], QPoint(170, 25));
  EXPECT_EQ(conn->MouseReleased(), conn);
  conn->MouseMove(&view, ssLeft, QPoint(120, 40), QPoint(120, 40), htTHSplider);
  EXPECT_EQ(Points(conn)[1], QPoint(170, 25));
}

} // namespace
