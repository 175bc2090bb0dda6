/*
 * Checks the diagram's shapes through their public calls: sizes that follow the text, clamped
 * properties, hit tests, and the pixels they leave in an image. Most tests put a shape on the
 * fixture's page, then either ask it for rectangles and hits or draw the page and read single
 * pixels at positions worked out from the zoom. Grid dots are dark too, so tests that look for
 * dark pixels on a drawn page turn the grid off first.
 */
#include "DiagramFixture.h"

namespace {

using ShapesTest = DiagramTest;

TEST_F(ShapesTest, AutoSizeFollowsText) {
  auto *box = AddBox(TRect(0, 0, 10, 10));
  box->SetText(QStringLiteral("Customers"));
  box->SetAutoSize(true);
  const QPoint text = box->MeasureTextSize();
  EXPECT_EQ(box->WidthL(), text.x() + 2);
  EXPECT_EQ(box->HeightL(), text.y() + 2);
  EXPECT_EQ(box->TextRectLP(), TRect(9, 1, 9 + text.x(), 1 + text.y()));

  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::blue);
  box->SetIcon(&icon);
  // The icon adds its own 16 and two more units of spacing to the width, while the height follows
  // the taller of icon and text.
  EXPECT_EQ(box->WidthL(), 16 + text.x() + 4);
  EXPECT_EQ(box->TextRectLP().Left, 18);
  EXPECT_EQ(box->HeightL(), std::max(16, text.y()) + 2);
}

TEST_F(ShapesTest, CornersAndBorderAreClamped) {
  auto *box = AddBox(TRect(0, 0, 80, 30));
  box->SetCornerXRound(500);
  EXPECT_EQ(box->CornerXRound(), 30);
  // A negative value is taken as 0, not refused.
  box->SetCornerXRound(-5);
  EXPECT_EQ(box->CornerXRound(), 0);
  box->SetCornerYRound(500);
  EXPECT_EQ(box->CornerYRound(), 80);
  box->SetBorderWidthL(-2);
  EXPECT_EQ(box->BorderWidthL(), 0);
  box->SetWordWrap(true);
  EXPECT_EQ(box->TextFlags() & tfWordBreak, tfWordBreak);
}

TEST_F(ShapesTest, ResizeHandles) {
  auto *owner = TvDBDFloatObject::Create<TvDBDComplexFloatObject>(page, nullptr);
  owner->SetVisible(true);
  auto *frame = AddBox<TvDBDResizeRectObject>(TRect(0, 0, 100, 60), owner);
  // The border width is also the side of the square handles: 6 puts the bottom middle one 3 units
  // to either side of x = 50.
  frame->SetBorderWidthL(6);
  TvDBDFloatObject *hit = nullptr;
  // Handle 5, bottom middle: (47, 54)-(53, 60).
  EXPECT_EQ(frame->CalcHit(nullptr, QPoint(50, 57), hit), htTVSplider);
  // A hit on a handle reports the object that owns the frame, not the frame itself, and a miss
  // sets the result back to null.
  EXPECT_EQ(hit, owner);
  EXPECT_EQ(frame->CalcHit(nullptr, QPoint(53, 57), hit), htTOutSide); // right edge left out
  EXPECT_EQ(hit, nullptr);
  EXPECT_EQ(frame->CalcHit(nullptr, QPoint(2, 2), hit), htTNWSESplider);
  EXPECT_EQ(frame->CalcHit(nullptr, QPoint(97, 30), hit), htTHSplider);
  // Handle 7 is the left middle one: half of the height 60 is 30, and 3 to either side gives 27 to
  // 33.
  EXPECT_EQ(TvDBDResizeRectObject::SubRect(7, TRect(0, 0, 100, 60), 6), TRect(0, 27, 6, 33));
  EXPECT_FALSE(frame->InRegion(QRegion(0, 0, 500, 500), TvDBDScalingSystem()));
}

TEST_F(ShapesTest, ShortTopLevelBoxIsNotDrawnButChildIs) {
  page->Options()->SetDrawGrid(false);
  auto *box = AddBox(TRect(10, 10, 60, 18)); // 8 high: 4 pixels at zoom 50
  box->SetBrushColor(Graphics::clRed);
  QImage half = DrawScreen(50);
  // At zoom 50 the box would cover x 5 to 30 and y 5 to 9, so this pixel is white only if the box
  // was left out.
  EXPECT_EQ(half.pixel(15, 6), qRgb(255, 255, 255));
  QImage full = DrawScreen(100);
  EXPECT_EQ(full.pixel(30, 14), qRgb(255, 0, 0));

  // The first box covers the place tested next and is red as well, so it has to go before the
  // child is drawn.
  TvDBDFloatObject::Free(box);
  auto *owner = TvDBDFloatObject::Create<TvDBDComplexFloatObject>(page, nullptr);
  owner->SetVisible(true);
  // At zoom 100 this child is 4 pixels high, the same height at which the top-level box was left
  // out.
  auto *child = AddBox(TRect(10, 10, 60, 14), owner);
  child->SetBrushColor(Graphics::clRed);
  full = DrawScreen(100);
  EXPECT_EQ(full.pixel(30, 11), qRgb(255, 0, 0));
}

TEST_F(ShapesTest, TextIsScaledOnceByTheDrawingsZoom) {
  page->Options()->SetDrawGrid(false);
  auto *box = AddBox(TRect(10, 10, 160, 30));
  box->SetText(QStringLiteral("Orders"));
  box->SetTextRectLP(TRect(0, 0, 150, 20));
  // The dark pixels' box inside the drawn box, the border left out.
  auto textBox = [&](int zoom) {
    QImage image;
    EXPECT_EQ(page->DrawToBMP(image, zoom), 1);
    TvDBDScalingSystem s;
    s.SetZoom(zoom);
    // The drawing starts 20 pixels in at both zooms, so the offset is added after scaling and is
    // not scaled itself.
    const TRect rd = s.LR2DR(TRect(0, 0, 150, 20)).Offset(20, 20);
    QRect found;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Everything on or beyond the box's edges counts as border here, so a dark pixel outside
        // the box fails the check below.
        const bool border = x <= rd.Left || x >= rd.Right || y <= rd.Top || y >= rd.Bottom;
        if (!border && IsDark(image, x, y))
          found |= QRect(x - rd.Left, y - rd.Top, 1, 1);
        if (border && IsDark(image, x, y)) {
          EXPECT_TRUE(x >= rd.Left && x <= rd.Right && y >= rd.Top && y <= rd.Bottom)
              << x << "," << y;
        }
      }
    return found;
  };
  const QRect at100 = textBox(100);
  const QRect at200 = textBox(200);
  ASSERT_FALSE(at100.isEmpty());
  // Text scaled twice would come out about four times as wide, far beyond this allowance for the
  // rounding of glyphs.
  EXPECT_NEAR(at200.width(), 2 * at100.width(), 6);
  EXPECT_NEAR(at200.height(), 2 * at100.height(), 4);
  EXPECT_LT(at200.bottom(), 40);
}

TEST_F(ShapesTest, TextTooSmallToShowIsGreeked) {
  page->Options()->SetDrawGrid(false);
  auto *box = AddBox(TRect(0, 0, 400, 400));
  box->SetText(QStringLiteral("x"));
  box->SetTextRectLP(TRect(0, 0, 400, 400));
  // At zoom 5 the 10-point font rounds to nothing: a checkerboard of the font colour.
  const QImage image = DrawScreen(5, QSize(40, 40));
  // The box is 20 pixels square at zoom 5, so this block lies inside it, clear of the border.
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x)
      EXPECT_EQ(IsDark(image, x, y), (x + y) % 2 == 0) << x << "," << y;
}

TEST_F(ShapesTest, PolylinePointsAndHits) {
  auto *line = TvDBDFloatObject::Create<TvDBDPolyLineFloatObject>(page, nullptr);
  line->SetVisible(true);
  line->AddL(QPoint(0, 0));
  line->AddL(QPoint(100, 0));
  line->InsertLP(0, QPoint(0, 50));
  EXPECT_EQ(line->PointsLP(), (TPointArray{{0, 50}, {0, 0}, {100, 0}}));
  EXPECT_EQ(line->ObjRectLP(), TRect(0, 0, 100, 50));
  TvDBDFloatObject *hit = nullptr;
  // A line is hit up to 3 units away from it; 4 is a miss.
  EXPECT_EQ(line->CalcHit(nullptr, QPoint(50, 3), hit), htTCaption);
  EXPECT_EQ(hit, line);
  hit = nullptr;
  EXPECT_EQ(line->CalcHit(nullptr, QPoint(50, 4), hit), htTOutSide);

  line->Delete(0);
  line->Delete(0);
  EXPECT_EQ(line->PointsLP(), (TPointArray{{100, 0}}));
  // A single point has no segment, yet it still claims the 3 by 3 square around it for repainting.
  const QRegion square = line->GetObjInvalidateRgn(TvDBDScalingSystem());
  EXPECT_EQ(square.boundingRect(), QRect(99, -1, 3, 3));
  line->Delete(0);
  // Without points there are no real bounds: Left is the largest 32-bit int, so check for points
  // before calculating with this rectangle.
  EXPECT_EQ(line->ObjRectLP().Left, 2147483647);
  EXPECT_TRUE(line->GetObjInvalidateRgn(TvDBDScalingSystem()).isEmpty());
}

TEST_F(ShapesTest, DottedLineKeepsItsPhaseRoundACorner) {
  page->Options()->SetDrawGrid(false);
  auto *line = TvDBDFloatObject::Create<TvDBDPolyLineFloatObject>(page, nullptr);
  line->SetVisible(true);
  line->SetPenStyle(psDot);
  for (QPoint p : {QPoint(10, 10), QPoint(18, 10), QPoint(18, 18)})
    line->AddL(p);
  const QImage image = DrawScreen(100, QSize(40, 40));
  // Along the first segment the dots are at steps 0, 1, 4, 5, 8.
  const bool first[] = {true, true, false, false, true, true, false, false, true};
  for (int i = 0; i <= 8; ++i)
    EXPECT_EQ(IsDark(image, 10 + i, 10), first[i]) << i;
  // The corner pixel was step 8 and is step 9 again; the pattern runs on.
  const bool second[] = {false, false, true, true, false, false, true, true};
  // Pixel 11 + i is step 10 + i, dark when the step modulo 4 is 0 or 1: step 10 leaves 2 and is
  // blank, step 12 leaves 0 and is dark.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(IsDark(image, 18, 11 + i), second[i]) << i;
}

TEST_F(ShapesTest, PrintedDashesAreDrawnByHand) {
  auto draw = [&](const TPointArray &points) {
    auto *line = TvDBDFloatObject::Create<TvDBDPolyLineFloatObject>(page, nullptr);
    line->SetVisible(true);
    line->SetPenStyle(psDash);
    for (QPoint p : points)
      line->AddL(p);
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TvDBDCanvas canvas(&painter, 96);
    // The line is drawn directly and not through the page, so pmPrint applies to it alone and no
    // grid or other object gets into the image.
    line->DrawTo(canvas, QRegion(image.rect()), TvDBDScalingSystem(), pmPrint, nullptr);
    TvDBDFloatObject::Free(line);
    return image;
  };
  const QImage sixteen = draw({{0, 5}, {15, 5}});
  // Dash and gap are 8 pixels each. The line ends at 15, just before a second dash would begin.
  for (int x = 0; x < 20; ++x)
    EXPECT_EQ(IsDark(sixteen, x, 5), x < 8) << x;

  const QImage twenty = draw({{0, 5}, {20, 5}, {20, 40}});
  // The second dash starts at 16 and has only 4 pixels before the corner at 20, which belongs to
  // the next segment.
  for (int x = 0; x < 20; ++x)
    EXPECT_EQ(IsDark(twenty, x, 5), x < 8 || x >= 16) << x;
  // The next segment finishes the dash with 4 pixels, then a gap of 8.
  for (int y = 6; y < 20; ++y)
    EXPECT_EQ(IsDark(twenty, 20, y), y < 9 || y >= 17) << y;
}

TEST_F(ShapesTest, EllipseAndPolygonHits) {
  auto *e = TvDBDFloatObject::Create<TvDBDEllipseObject>(page, nullptr);
  e->SetRadiusXL(20);
  e->SetRadiusYL(10);
  EXPECT_EQ(e->ObjRectLP(), TRect(-20, -10, 20, 10));
  TvDBDFloatObject *hit = nullptr;
  EXPECT_EQ(e->CalcHit(nullptr, QPoint(19, 0), hit), htTCaption);
  // Inside the bounding rectangle but outside the curve: (15/20)² + (8/10)² is about 1.2, above 1.
  EXPECT_EQ(e->CalcHit(nullptr, QPoint(15, 8), hit), htTOutSide);
  e->SetRadiusYL(0);
  // With a radius of 0 not even the centre is a hit.
  EXPECT_EQ(e->CalcHit(nullptr, QPoint(0, 0), hit), htTOutSide);

  auto *poly = TvDBDFloatObject::Create<TvDBDPolygonObject>(page, nullptr);
  for (QPoint p : {QPoint(0, 0), QPoint(40, 0), QPoint(0, 40)})
    poly->AddL(p);
  // The polygon is hit anywhere in its bounding rectangle: (39, 39) is well outside the triangle.
  // The right edge, x = 40, is left out.
  EXPECT_EQ(poly->CalcHit(nullptr, QPoint(39, 39), hit), htTCaption);
  EXPECT_EQ(poly->CalcHit(nullptr, QPoint(40, 10), hit), htTOutSide);
}

} // namespace
