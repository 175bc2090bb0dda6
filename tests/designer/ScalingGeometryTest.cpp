/*
 * Checks the arithmetic under a diagram page: converting between logical and device units by a
 * zoom in percent, editing point lists, finding the polyline segment near a point, and snapping to
 * the grid. The conversion and point tests work on local values alone. The grid tests use the
 * fixture's page and change its options as they go, so the order of the checks inside them
 * matters.
 */
#include "DiagramFixture.h"

namespace {

struct ScaleCase {
  int Zoom, XOrg, Value;
  bool ToDevice;
  int Expected;
};

TEST(ScalingSystem, ConvertsWithHalvesToEven) {
  const ScaleCase cases[] = {
      {150, 0, 3, true, 4},     // 4.5 -> 4
      {150, 0, 5, true, 8},     // 7.5 -> 8
      {150, 0, 4, false, 3},    // 2.67 -> 3
      {50, 0, 5, true, 2},      // 2.5 -> 2
      {50, 0, 7, true, 4},      // 3.5 -> 4
      {200, 30, 10, true, -10}, // a point: 20 - 30
      {200, 30, 0, false, 15},  // a point: (0 + 30) * 100 / 200
  };
  for (const ScaleCase &c : cases) {
    TvDBDScalingSystem s;
    s.SetZoom(c.Zoom);
    s.SetXOrgD(c.XOrg);
    int got;
    // An origin of 0 picks the length conversions, another origin the point conversions, so a row
    // meant for a point needs an origin other than 0.
    if (c.XOrg == 0)
      got = c.ToDevice ? s.L2D(c.Value) : s.D2L(c.Value);
    else
      got = c.ToDevice ? s.LP2DP(QPoint(c.Value, 0)).x() : s.DP2LP(QPoint(c.Value, 0)).x();
    EXPECT_EQ(got, c.Expected) << "zoom " << c.Zoom << " value " << c.Value;
  }
}

TEST(ScalingSystem, RectangleRoundTripAndArrays) {
  TvDBDScalingSystem s;
  const TRect r(-7, 3, 120, 45);
  // Equality is exact only because nothing is rounded at the starting zoom. At zoom 50 a length of
  // 5 becomes 2 and comes back as 4.
  EXPECT_EQ(s.DR2LR(s.LR2DR(r)), r);
  s.SetZoom(200);
  int values[] = {1, 2, 3};
  s.L2D(values, 3);
  EXPECT_EQ(values[2], 6);
  s.D2L(values, 3);
  EXPECT_EQ(values[0], 1);
}

TEST(ScalingSystem, RefusesZoomOfZero) {
  TvDBDScalingSystem s;
  s.SetZoom(0);
  // Setting a zoom of 0 does not throw by itself. Towards the device the zoom is a factor, so 10
  // gives 0; the way back divides by it and raises the error.
  EXPECT_EQ(s.L2D(10), 0);
  EXPECT_THROW(s.D2L(10), EvDBDError);
  s.SetZoom(-5);
  EXPECT_THROW(s.DP2LP(QPoint(1, 1)), EvDBDError);
}

TEST(PointRoutines, EditInPlace) {
  TPointArray p{{0, 0}, {1, 1}};
  // An index equal to the size, here 2, is valid and appends.
  InsertPoint(p, 2, {2, 2});
  InsertPoint(p, 0, {9, 9});
  EXPECT_EQ(p, (TPointArray{{9, 9}, {0, 0}, {1, 1}, {2, 2}}));
  DeletePoint(p, 3);
  AppendPoint(p, {5, 5});
  EXPECT_EQ(p, (TPointArray{{9, 9}, {0, 0}, {1, 1}, {5, 5}}));
  TPointArray copy;
  CopyPoints(p, copy);
  copy[0] = QPoint(0, 0);
  EXPECT_EQ(p[0], QPoint(9, 9));
  CopyPoints(TPointArray(), copy);
  EXPECT_TRUE(copy.isEmpty());
}

TEST(PointRoutines, FindsSegmentNearPoint) {
  struct Case {
    TPointArray Points;
    QPoint P;
    // Counted from 0; -1 means that no segment lies within the tolerance, and a distance of
    // exactly 3 still counts.
    int Expected;
  };
  const Case cases[] = {
      {{{0, 10}, {10, 10}}, {5, 13}, 0},         // 3 away
      {{{0, 10}, {10, 10}}, {5, 14}, -1},        // 4 away
      {{{0, 10}, {10, 10}}, {13, 10}, -1},       // beyond the end: no tolerance along
      {{{0, 0}, {0, 10}, {20, 10}}, {18, 8}, 1}, // second segment
      {{{0, 0}, {40, 40}}, {20, 21}, 0},         // diagonal
      {{{0, 0}, {40, 40}}, {20, 30}, -1},
      {{{0, 0}, {10, 100}}, {5, 50}, 0}, // steep
      {{{0, 0}}, {0, 0}, -1},            // fewer than two points
  };
  for (const Case &c : cases)
    EXPECT_EQ(FindSegmentNearPoint(c.Points, c.P, 3), c.Expected) << c.P.x() << "," << c.P.y();
}

TEST(PointRoutines, SignOf) {
  EXPECT_EQ(SignOf(-7), -1);
  EXPECT_EQ(SignOf(0), 0);
  EXPECT_EQ(SignOf(12), 1);
}

using GridTest = DiagramTest;

TEST_F(GridTest, AlignsToGrid) {
  // A 5 goes down and a 6 up. Negative values lean towards zero: -16 gives -10, not the nearer
  // -20, which agrees with adding 4 and cutting the division by 10 towards zero.
  const int cases[][2] = {{6, 10}, {5, 0},  {4, 0},     {16, 20},
                          {-6, 0}, {-4, 0}, {-16, -10}, {30, 30}};
  for (const auto &c : cases)
    EXPECT_EQ(page->AlignToGridLX(c[0]), c[1]) << c[0];
  // A grid size of 0 leaves the value as it is.
  page->Options()->SetGridYSize(0);
  EXPECT_EQ(page->AlignToGridLY(7), 7);
  page->Options()->SetSnapToGrid(false);
  EXPECT_EQ(page->AlignToGridLX(6), 6);
  EXPECT_EQ(page->AlignToGridLP(QPoint(6, 6)), QPoint(6, 6));
}

TEST_F(GridTest, GridDotsNeedFiveDevicePixels) {
  page->Options()->SetDrawPageBounds(false);
  const QImage at40 = DrawScreen(40);
  const QImage at50 = DrawScreen(50);
  // The grid step of 10 is 4 pixels at zoom 40, so dots would fall on (4, 4) and (8, 8). At zoom
  // 50 it is 5 pixels and they appear.
  EXPECT_FALSE(IsDark(at40, 8, 8));
  EXPECT_FALSE(IsDark(at40, 4, 4));
  EXPECT_TRUE(IsDark(at50, 10, 10));
  EXPECT_TRUE(IsDark(at50, 15, 20));
  EXPECT_FALSE(IsDark(at50, 12, 10));
  page->Options()->SetDrawGrid(false);
  EXPECT_FALSE(IsDark(DrawScreen(50), 10, 10));
}

TEST_F(GridTest, DrawObjectsByPriorityWithEmptyRegionAsksNobody) {
  AddBox(TRect(0, 0, 50, 50));
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TvDBDCanvas canvas(&painter, 96);
  EXPECT_EQ(DrawObjectsByPriority(page->ObjectsList(), canvas, QRegion(), nullptr, 0, pmNormal,
                                  TvDBDScalingSystem()),
            0);
  EXPECT_EQ(DrawObjectsByPriority(page->ObjectsList(), canvas, QRegion(0, 0, 10, 10), nullptr, 0,
                                  pmNormal, TvDBDScalingSystem()),
            1);
}

} // namespace
