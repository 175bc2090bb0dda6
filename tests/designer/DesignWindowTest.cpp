// The design window under the offscreen platform, driven by QTest mouse,
// key and wheel events: zoom steps and limits, zooming to the whole page and
// to a rectangle, selection by click, Ctrl+click, Shift+click and rubber
// band, moving by the mouse (the page is not drawn again until the button
// is released) and by the keys, painting inside update brackets,
// auto-scroll, hints, cursors and the tool that places a new object.

#include "designer/window/vDBDDesignWindow.h"

#include "designer/engine/vDBDUpdateBracket.h"
#include "designer/model/vDBDCommentEditor.h"
#include "designer/model/vDBDModel.h"
#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

TEST(DesignWindowRules, WheelStepsAndFitting) {
  QList<int> up;
  for (int z = 100; up.size() < 12; z = WheelZoomStep(z, true))
    up << z;
  EXPECT_EQ(up, QList<int>({100, 110, 120, 160, 200, 240, 280, 320, 360, 400, 440, 520}));
  QList<int> down;
  for (int z = 520; down.size() < 13; z = WheelZoomStep(z, false))
    down << z;
  EXPECT_EQ(down, QList<int>({520, 440, 400, 360, 320, 280, 240, 200, 160, 120, 110, 100, 90}));
  struct {
    TRect Rect;
    QSize Control;
    int Zoom;
  } const cases[] = {
      {TRect(0, 0, 400, 100), QSize(800, 600), 200}, // the width wins
      {TRect(0, 0, 100, 600), QSize(800, 600), 100}, // the height wins
      {TRect(0, 0, 400, 300), QSize(800, 600), 200}, // a tie goes to the width
      {TRect(0, 0, 10, 5), QSize(800, 600), -1},     // too small to fit
      {TRect(0, 0, 11, 5), QSize(800, 600), 7273},
      {TRect(0, 0, 400, 100), QSize(0, 600), -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CalcZoomForRect(c.Rect, c.Control), c.Zoom) << c.Rect.Width() << "x" << c.Rect.Height();
}

TEST(DesignWindowRules, GridShiftsAndAutoScrollSteps) {
  struct {
    int Value, Grid, Shift;
  } const grid[] = {{20, 10, 0}, {23, 10, -3}, {25, 10, 5}, {27, 10, 3}, {-3, 10, 3},
                    {13, 0, 0},  {13, -5, 0}, {6, 15, -6}, {7, 15, 8}};
  for (const auto &c : grid)
    EXPECT_EQ(GridShift(c.Value, c.Grid), c.Shift) << c.Value << " on " << c.Grid;
  struct {
    int Pos, Extent, Distance;
  } const scroll[] = {{300, 640, 0}, {10, 640, 0}, {9, 640, -40}, {-100, 640, -110},
                      {629, 640, 0}, {630, 640, 40}, {700, 640, 71}};
  for (const auto &c : scroll)
    EXPECT_EQ(AutoScrollDistance(c.Pos, c.Extent), c.Distance) << c.Pos;
}

TEST(DesignWindowRules, TheSevenCursorsComeFromTheProgramsImages) {
  const QStringList names = {QStringLiteral("HANDFLAT"),          QStringLiteral("HANDGRAB"),
                             QStringLiteral("CREATE_TABLE_CUR"),  QStringLiteral("ZOOMRECT_CUR"),
                             QStringLiteral("CREATE_RELATION_CUR"),
                             QStringLiteral("CREATE_VRELATION_CUR"),
                             QStringLiteral("CREATE_COMMENT_CUR")};
  for (int id = 17; id <= 23; ++id) {
    EXPECT_EQ(DesignCursorName(id), names[id - 17]);
    const QCursor cursor = DesignCursor(id);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
    const QImage image = cursor.pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        drawn += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 30) << id;
  }
  EXPECT_TRUE(DesignCursorName(16).isEmpty());
  // A strip of the seven, four times their size, to look at.
  if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty()) {
    QImage strip(7 * 136, 136, QImage::Format_ARGB32);
    strip.fill(QColor(0xc8, 0xc8, 0xc8));
    QPainter painter(&strip);
    for (int id = 17; id <= 23; ++id)
      painter.drawImage(QRect((id - 17) * 136 + 4, 4, 128, 128), DesignCursor(id).pixmap().toImage());
    painter.end();
    strip.save(QDir(dir).filePath(QStringLiteral("DesignCursors.png")));
  }
  // The modes and, in the pointer modes, the hit.
  EXPECT_EQ(CursorForMode(mmMoving, htTClient, false).shape(), Qt::SizeAllCursor);
  EXPECT_EQ(CursorForMode(mmPoint, htTEndLine, false).shape(), Qt::UpArrowCursor);
  EXPECT_EQ(CursorForMode(mmPoint, htTHSplider, false).shape(), Qt::SplitHCursor);
  EXPECT_EQ(CursorForMode(mmPoint, htTNWSESplider, false).shape(), Qt::SizeFDiagCursor);
  EXPECT_EQ(CursorForMode(mmPoint, htTNWSESplider, true).shape(), Qt::ArrowCursor);
  EXPECT_EQ(CursorForMode(mmZoomRect, htTClient, false).pixmap().toImage(),
            DesignCursor(crZoomRect).pixmap().toImage());
  EXPECT_EQ(CursorForMode(mmCreateComment, htTOutSide, true).pixmap().toImage(),
            DesignCursor(crCreateComment).pixmap().toImage());
}

class DesignWindowTest : public DiagramTest {
protected:
  void SetUp() override {
    window = std::make_unique<TvDBDesignWindow>();
    window->resize(640, 480);
    window->SetModel(&model);
    model.SetCurrentPage(page);
    window->SetPage(page);
    window->show();
    window->activateWindow();
    window->setFocus();
    QApplication::processEvents();
    vp = window->viewport();
  }
  void TearDown() override { window.reset(); }

  QPoint D(QPoint pL) const { return window->Scale()->LP2DP(pL); }
  void Wheel(QPoint at, bool up, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QWheelEvent wheel(at, vp->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &wheel);
  }
  void Drag(QPoint fromD, QPoint toD, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(vp, Qt::LeftButton, modifiers, fromD);
    QTest::mouseMove(vp, (fromD + toD) / 2);
    QTest::mouseMove(vp, toD);
    QTest::mouseRelease(vp, Qt::LeftButton, modifiers, toD);
  }
  std::unique_ptr<TvDBDesignWindow> window;
  QWidget *vp = nullptr;
};

TEST_F(DesignWindowTest, ZoomLimitsAndCtrlWheel) {
  window->SetZoomMin(0);
  EXPECT_EQ(window->ZoomMin(), 1);
  window->SetZoomMax(20000);
  EXPECT_EQ(window->ZoomMax(), 10000);
  window->SetZoomMax(300);
  window->SetZoom(1000);
  EXPECT_EQ(window->Zoom(), 300);
  window->SetZoom(100);
  int changes = 0;
  window->OnZoomChange = [&](TvDBDesignWindow *) { ++changes; };
  const QPoint at(200, 150);
  const QPoint logical = window->Scale()->DP2LP(at);
  Wheel(at, true);
  EXPECT_EQ(window->Zoom(), 110);
  EXPECT_EQ(changes, 1);
  // The logical point under the pointer stays (within a pixel's rounding).
  const QPoint back = window->Scale()->LP2DP(logical);
  EXPECT_LE((back - at).manhattanLength(), 2);

  // Down from 520 to the minimum, where it stays.
  window->SetZoomMax(1000);
  window->SetZoomMin(95);
  window->SetZoom(520);
  QList<int> seen;
  for (int i = 0; i < 14; ++i) {
    Wheel(at, false);
    seen << window->Zoom();
  }
  EXPECT_EQ(seen, QList<int>({440, 400, 360, 320, 280, 240, 200, 160, 120, 110, 100, 95, 95, 95}));
  // Without Ctrl the wheel scrolls by a sixth of the height.
  window->SetZoom(100);
  window->SetOrigin(0, 400);
  Wheel(at, true, Qt::NoModifier);
  EXPECT_EQ(window->YOrg(), 400 - window->height() / 6);
  EXPECT_EQ(window->Zoom(), 100);
}

TEST_F(DesignWindowTest, ZoomAllAndZoomRectangles) {
  EXPECT_EQ(window->CalcZoomAll(), -1); // nothing on the page
  // Objects that would fit at about 300 are shown at 100.
  AddBox(TRect(100, 100, 260, 200));
  const int fit = window->CalcZoomAll();
  EXPECT_GT(fit, 250);
  window->SetZoom(50);
  window->ZoomAll();
  EXPECT_EQ(window->Zoom(), 100);
  EXPECT_EQ(window->XOrg(), 100);
  EXPECT_EQ(window->YOrg(), 100);

  int modeChanges = 0;
  window->OnModeChanged = [&](TvDBDesignWindow *) { ++modeChanges; };
  window->SetOrigin(0, 0);
  window->SwitchToZoomRectMode();
  EXPECT_EQ(window->MouseMode(), mmZoomRect);
  const int before = modeChanges;
  // A band of at most 10 logical units changes nothing.
  Drag(D(QPoint(100, 100)), D(QPoint(110, 108)));
  EXPECT_EQ(window->Zoom(), 100);
  EXPECT_EQ(window->XOrg(), 0);
  // A band of 160 x 100 fills the 640 pixels wide client: zoom 400 (not
  // limited), its corner at the window's; the mode stays.
  const int clientW = window->viewport()->width();
  Drag(D(QPoint(100, 100)), D(QPoint(260, 140)));
  EXPECT_EQ(window->Zoom(), int(std::nearbyint(clientW * 100.0 / 160)));
  EXPECT_EQ(window->XOrg(), window->Scale()->L2D(100));
  EXPECT_EQ(window->MouseMode(), mmZoomRect);
  EXPECT_EQ(modeChanges, before);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(window->MouseMode(), mmPoint);
  EXPECT_EQ(modeChanges, before + 1);
}

TEST_F(DesignWindowTest, TheDragThresholdAndTheRightButton) {
  TvDBDRectObject *a = AddBox(TRect(300, 300, 400, 360));
  // 4 pixels from the press start nothing, 5 do (empty space: a band).
  struct {
    QPoint Offset;
    TvDBDMouseMode Mode;
  } const cases[] = {{QPoint(4, 0), mmPoint}, {QPoint(0, 4), mmPoint}, {QPoint(4, 4), mmPoint},
                     {QPoint(5, 0), mmSelection}, {QPoint(0, -5), mmSelection}};
  for (const auto &c : cases) {
    const QPoint at(100, 100);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(vp, at + c.Offset);
    EXPECT_EQ(window->MouseMode(), c.Mode) << c.Offset.x() << "," << c.Offset.y();
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at + c.Offset);
    EXPECT_EQ(window->MouseMode(), mmPoint);
  }
  // On an object: a left press gives it the mouse; 5 pixels start moving.
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(350, 330)));
  EXPECT_EQ(window->MouseOwner(), a);
  QTest::mouseMove(vp, D(QPoint(350, 330)) + QPoint(4, 0));
  EXPECT_EQ(window->MouseMode(), mmPoint);
  QTest::mouseMove(vp, D(QPoint(350, 330)) + QPoint(5, 0));
  EXPECT_EQ(window->MouseMode(), mmMoving);
  QTest::keyClick(window.get(), Qt::Key_Escape); // cancelled: nothing moves
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(350, 330)) + QPoint(5, 0));
  EXPECT_EQ(a->BasePointL(), QPoint(300, 300));
  EXPECT_EQ(window->MouseOwner(), nullptr);
  // A right press selects it but does not give it the mouse.
  page->UnselectAll();
  QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, D(QPoint(350, 330)));
  EXPECT_EQ(window->MouseOwner(), nullptr);
  EXPECT_TRUE(a->Selected());
  QTest::mouseMove(vp, D(QPoint(380, 350)));
  EXPECT_EQ(window->MouseMode(), mmPoint);
  QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, D(QPoint(380, 350)));
  EXPECT_EQ(a->BasePointL(), QPoint(300, 300));
}

TEST_F(DesignWindowTest, ClicksBandsAndMoves) {
  TvDBDRectObject *a = AddBox(TRect(20, 20, 120, 80));
  TvDBDRectObject *b = AddBox(TRect(200, 20, 300, 80));
  TvDBDRectObject *c = AddBox(TRect(20, 200, 120, 260));
  QApplication::processEvents();
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(50, 50)));
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, D(QPoint(250, 50)));
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(b->Selected());
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, D(QPoint(250, 50)));
  EXPECT_FALSE(b->Selected());
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(500, 400)));
  EXPECT_EQ(page->SelectionCount(), 0);

  // A band around a and b (not c), drawn from the empty area.
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(10, 10)));
  QTest::mouseMove(vp, D(QPoint(100, 60)));
  QTest::mouseMove(vp, D(QPoint(310, 100)));
  EXPECT_EQ(window->MouseMode(), mmSelection);
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(310, 100)));
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(c->Selected());

  // Dragging a moves the selection once the button is released; while it
  // moves only the outlines are painted.
  const bool undoBefore = model.UndoEnabled();
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(50, 50)));
  QTest::mouseMove(vp, D(QPoint(60, 60)));
  EXPECT_EQ(window->MouseMode(), mmMoving);
  QApplication::processEvents();
  const int draws = window->PageDraws();
  const int paints = window->PaintCounter();
  for (int step = 1; step <= 10; ++step) {
    QTest::mouseMove(vp, D(QPoint(50 + 4 * step, 50 + 6 * step)));
    QApplication::processEvents();
  }
  EXPECT_GT(window->PaintCounter(), paints);
  EXPECT_EQ(window->PageDraws(), draws);
  EXPECT_EQ(a->BasePointL(), QPoint(20, 20));
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(90, 110)));
  EXPECT_EQ(a->BasePointL(), QPoint(60, 80));
  EXPECT_EQ(b->BasePointL(), QPoint(240, 80));
  EXPECT_EQ(c->BasePointL(), QPoint(20, 200));
  EXPECT_EQ(window->MouseMode(), mmPoint);
  // One undo group takes both back.
  model.Undo();
  EXPECT_EQ(a->BasePointL(), QPoint(20, 20));
  EXPECT_EQ(b->BasePointL(), QPoint(200, 20));
  EXPECT_EQ(model.UndoEnabled(), undoBefore);
}

TEST_F(DesignWindowTest, TheBandTakesObjectsWhollyInsideWithoutItsRightAndBottomEdges) {
  TvDBDRectObject *inside = AddBox(TRect(20, 20, 50, 50));
  TvDBDRectObject *onRight = AddBox(TRect(60, 20, 100, 50));  // right edge on the band's
  TvDBDRectObject *onBottom = AddBox(TRect(20, 60, 50, 100)); // bottom edge on the band's
  TvDBDRectObject *corner = AddBox(TRect(60, 60, 99, 99));    // just inside
  TvDBDRectObject *across = AddBox(TRect(4, 20, 15, 40));     // starts left of the band
  TvDBDRectObject *selected = AddBox(TRect(200, 20, 240, 40));
  selected->SetSelected(true);
  Drag(D(QPoint(10, 10)), D(QPoint(100, 100)));
  EXPECT_TRUE(inside->Selected());
  EXPECT_FALSE(onRight->Selected());
  EXPECT_FALSE(onBottom->Selected());
  EXPECT_TRUE(corner->Selected());
  EXPECT_FALSE(across->Selected());
  EXPECT_FALSE(selected->Selected()); // the press on empty space unselected it
  // Dragged up and left, the same band; Shift keeps the selection.
  page->UnselectAll();
  selected->SetSelected(true);
  Drag(D(QPoint(100, 100)), D(QPoint(10, 10)), Qt::ShiftModifier);
  EXPECT_TRUE(inside->Selected());
  EXPECT_TRUE(corner->Selected());
  EXPECT_FALSE(onRight->Selected());
  EXPECT_TRUE(selected->Selected());
}

TEST_F(DesignWindowTest, ShiftClickSelectsTheSiblingsBetween) {
  auto *parent = TvDBDFloatObject::Create<TvDBDComplexFloatObject>(page, nullptr);
  parent->SetVisible(true);
  QList<TvDBDRectObject *> rows;
  for (int i = 0; i < 6; ++i)
    rows << AddBox(TRect(100, 100 + 20 * i, 250, 118 + 20 * i), parent);
  TvDBDRectObject *other = AddBox(TRect(400, 100, 500, 160));
  auto selected = [&] {
    QList<int> list;
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i]->Selected())
        list << i;
    return list;
  };
  auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(vp, Qt::LeftButton, modifiers, D(QPoint(150, 108 + 20 * row)));
  };
  click(1, Qt::NoModifier);
  EXPECT_EQ(selected(), QList<int>({1}));
  click(4, Qt::ShiftModifier); // forwards
  EXPECT_EQ(selected(), QList<int>({1, 2, 3, 4}));
  click(5, Qt::NoModifier);
  EXPECT_EQ(selected(), QList<int>({5}));
  click(2, Qt::ShiftModifier); // backwards
  EXPECT_EQ(selected(), QList<int>({2, 3, 4, 5}));
  // Without a common parent only the clicked object is added.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, D(QPoint(450, 130)));
  EXPECT_TRUE(other->Selected());
  click(0, Qt::ShiftModifier);
  EXPECT_EQ(selected(), QList<int>({0, 2, 3, 4, 5}));
  // A plain click on a selected sibling keeps only it of its siblings; the
  // rest of the selection stays (it may be dragged along).
  click(3, Qt::NoModifier);
  EXPECT_EQ(selected(), QList<int>({3}));
  EXPECT_TRUE(other->Selected());
  // On an unselected one everything else goes.
  click(1, Qt::NoModifier);
  EXPECT_EQ(selected(), QList<int>({1}));
  EXPECT_FALSE(other->Selected());
}

TEST_F(DesignWindowTest, KeysStepTheSelectionWithinTheMaximumArea) {
  TvDBDRectObject *a = AddBox(TRect(20, 20, 120, 80));
  TvDBDRectObject *c = AddBox(TRect(20, 200, 120, 260));
  page->Options()->SetSnapToGrid(false);
  a->SetSelected(true);
  struct {
    bool Snap;
    int GridX, GridY;
    Qt::Key Key;
    QPoint Expected;
  } const cases[] = {
      {false, 10, 10, Qt::Key_Right, QPoint(30, 20)},
      {false, 25, 25, Qt::Key_Down, QPoint(30, 30)},
      {true, 25, 15, Qt::Key_Right, QPoint(55, 30)},
      {true, 25, 15, Qt::Key_Down, QPoint(55, 45)},
      {true, 0, 0, Qt::Key_Left, QPoint(45, 45)}, // no grid: 10 units
      {true, 0, 0, Qt::Key_Up, QPoint(45, 35)},
  };
  for (const auto &s : cases) {
    page->Options()->SetSnapToGrid(s.Snap);
    page->Options()->SetGridXSize(s.GridX);
    page->Options()->SetGridYSize(s.GridY);
    QTest::keyClick(window.get(), s.Key);
    EXPECT_EQ(a->BasePointL(), s.Expected) << s.GridX << " " << int(s.Key);
  }
  // A step that would take any moved object out of the area moves nothing.
  page->Options()->SetSnapToGrid(false);
  c->SetSelected(true);
  for (int i = 0; i < 5; ++i)
    QTest::keyClick(window.get(), Qt::Key_Up);
  EXPECT_EQ(a->BasePointL(), QPoint(45, 5));
  EXPECT_EQ(c->BasePointL(), QPoint(20, 170));
  QTest::keyClick(window.get(), Qt::Key_Up);
  EXPECT_EQ(a->BasePointL(), QPoint(45, 5));
  EXPECT_EQ(c->BasePointL(), QPoint(20, 170));
  // Ctrl+A; without a selection the arrows scroll by 40.
  page->UnselectAll();
  QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(page->SelectionCount(), 2);
  page->UnselectAll();
  window->SetOrigin(0, 200);
  QTest::keyClick(window.get(), Qt::Key_Down);
  EXPECT_EQ(window->YOrg(), 240);
  QTest::keyClick(window.get(), Qt::Key_Home);
  EXPECT_EQ(window->YOrg(), 0);
}

TEST_F(DesignWindowTest, MovingSnapsToTheGridAndStaysInTheArea) {
  TvDBDRectObject *a = AddBox(TRect(23, 37, 123, 97));
  page->Options()->SetSnapToGrid(true);
  page->Options()->SetGridXSize(20);
  page->Options()->SetGridYSize(0); // no snapping down
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(50, 50)));
  Drag(D(QPoint(50, 50)), D(QPoint(91, 63)));
  // Left: 23 is first put on 20, then 20 + 41 to the grid: 60. Top: 37 + 13.
  EXPECT_EQ(a->BasePointL(), QPoint(60, 50));
  // Dragged far up and left: clamped at the area's corner.
  page->Options()->SetSnapToGrid(false);
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(70, 60)));
  QTest::mouseMove(vp, D(QPoint(60, 50)));
  QTest::mouseMove(vp, QPoint(1, 1));
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  EXPECT_EQ(a->BasePointL(), QPoint(0, 0));
}

TEST_F(DesignWindowTest, NothingIsPaintedInsideAnUpdateBracket) {
  AddBox(TRect(20, 20, 120, 80));
  window->viewport()->repaint();
  const int draws = window->PageDraws();
  const QImage before = window->viewport()->grab().toImage();
  {
    TvDBDUpdateBracket<TvDBDCustomModel> bracket(&model);
    AddBox(TRect(200, 200, 300, 260));
    window->WindowInvalidate();
    window->viewport()->repaint();
    EXPECT_EQ(window->PageDraws(), draws);
    EXPECT_EQ(window->viewport()->grab().toImage(), before);
  }
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    window->WindowInvalidate();
    window->viewport()->repaint();
    EXPECT_EQ(window->PageDraws(), draws);
  }
  window->viewport()->repaint();
  EXPECT_GT(window->PageDraws(), draws);
  EXPECT_NE(window->viewport()->grab().toImage(), before);
}

TEST_F(DesignWindowTest, MovingThreeHundredBoxesRepaintsOnlyTheOverlay) {
  window->SetZoom(25);
  window->SetOrigin(0, 0);
  for (int i = 0; i < 300; ++i)
    AddBox(TRect(40 + (i % 20) * 120, 40 + (i / 20) * 90, 140 + (i % 20) * 120, 100 + (i / 20) * 90));
  page->SelectAll();
  ASSERT_EQ(page->SelectionCount(), 300);
  const QPoint grab = D(QPoint(60, 60));
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, grab);
  QTest::mouseMove(vp, grab + QPoint(8, 8));
  ASSERT_EQ(window->MouseMode(), mmMoving);
  QApplication::processEvents();
  const int draws = window->PageDraws();
  const int paints = window->PaintCounter();
  for (int i = 1; i <= 30; ++i) {
    QTest::mouseMove(vp, grab + QPoint(8 + i * 3, 8 + i * 2));
    QApplication::processEvents();
  }
  EXPECT_GT(window->PaintCounter(), paints);
  EXPECT_EQ(window->PageDraws(), draws);
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, grab + QPoint(98, 68));
  QApplication::processEvents();
  EXPECT_GT(window->PageDraws(), draws);
  // Every box moved by the same logical step.
  const QPoint moved = page->GetObject(0)->BasePointL() - QPoint(40, 40);
  EXPECT_GT(moved.x(), 0);
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(page->GetObject(i)->BasePointL(),
              QPoint(40 + (i % 20) * 120, 40 + (i / 20) * 90) + moved);
}

TEST_F(DesignWindowTest, AutoScrollNearTheEdges) {
  AddBox(TRect(2000, 2000, 2100, 2100)); // room to scroll
  window->SetOrigin(0, 0);
  const QSize client = vp->size();
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  QTest::mouseMove(vp, QPoint(300, 220));
  EXPECT_FALSE(window->AutoScrolling());
  QTest::mouseMove(vp, QPoint(client.width() - 5, 220)); // 5 pixels from the right
  EXPECT_TRUE(window->AutoScrolling());
  window->AutoScrollStep();
  EXPECT_EQ(window->XOrg(), 40); // at least 40
  EXPECT_EQ(window->YOrg(), 0);
  QTest::mouseMove(vp, QPoint(client.width() + 50, client.height() + 20)); // beyond both
  window->AutoScrollStep();
  EXPECT_EQ(window->XOrg(), 40 + 61);
  EXPECT_EQ(window->YOrg(), 40);
  // Back inside the edges the timer stops; the band grew with the page.
  QTest::mouseMove(vp, QPoint(300, 200));
  window->AutoScrollStep();
  EXPECT_FALSE(window->AutoScrolling());
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  EXPECT_FALSE(window->AutoScrolling());
  // Without a button held nothing scrolls.
  QTest::mouseMove(vp, QPoint(client.width() - 2, 200));
  EXPECT_FALSE(window->AutoScrolling());
}

TEST_F(DesignWindowTest, HintsOfTheObjectUnderThePointer) {
  TvDBDRectObject *a = AddBox(TRect(20, 20, 120, 80));
  a->SetText(QStringLiteral("customers"));
  window->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(window->hasFocus());
  QTest::mouseMove(vp, D(QPoint(50, 50)));
  EXPECT_TRUE(window->HintPending());
  EXPECT_FALSE(window->HintShown());
  window->HintDelayElapsed();
  ASSERT_TRUE(window->HintShown());
  EXPECT_TRUE(window->HintWindow()->text().startsWith(QStringLiteral("customers\nClass: ")));
  EXPECT_LE(window->HintWindow()->width(), 200);
  EXPECT_EQ(window->HintWindow()->pos(), vp->mapToGlobal(D(QPoint(50, 50))) + QPoint(5, 20));
  // A move hides it and waits again; a key hides it.
  QTest::mouseMove(vp, D(QPoint(60, 50)));
  EXPECT_FALSE(window->HintShown());
  window->HintDelayElapsed();
  EXPECT_TRUE(window->HintShown());
  QTest::keyClick(window.get(), Qt::Key_Shift);
  EXPECT_FALSE(window->HintShown());
  // Over empty space nothing is shown.
  QTest::mouseMove(vp, D(QPoint(300, 300)));
  window->HintDelayElapsed();
  EXPECT_FALSE(window->HintShown());
}

TEST_F(DesignWindowTest, TheAdderPlacesOneObjectAtThePlainLeftClick) {
  int made = 0;
  auto maker = [&](TvDBDCustomModelPage *p) -> TvDBDFloatObject * {
    ++made;
    auto *box = TvDBDFloatObject::Create<TvDBDRectObject>(p, nullptr);
    box->SetRectLP(TRect(0, 0, 80, 40));
    return box;
  };
  QPointer<TvDBDFloatObjectAdder> adder = new TvDBDFloatObjectAdder(&model, maker);
  model.SetAdder(adder);
  window->SetMouseMode(mmCreateTable);
  // A Ctrl+click or a right click places nothing.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, D(QPoint(100, 100)));
  QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, D(QPoint(100, 100)));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(model.Adder(), adder.data());
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(150, 120)));
  EXPECT_EQ(made, 1);
  ASSERT_EQ(page->ObjectsCount(), 1);
  EXPECT_EQ(page->GetObject(0)->BasePointL(), QPoint(150, 120));
  EXPECT_TRUE(page->GetObject(0)->Visible());
  EXPECT_EQ(model.Adder(), nullptr);
  EXPECT_TRUE(adder.isNull()); // it freed itself
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(300, 300)));
  EXPECT_EQ(made, 1);
  // Escape drops a waiting adder.
  model.SetAdder(new TvDBDFloatObjectAdder(&model, maker));
  window->SetMouseMode(mmCreateTable);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(model.Adder(), nullptr);
  EXPECT_EQ(window->MouseMode(), mmPoint);
}

TEST(CommentEditing, TheEditorLiesOnTheWindowThatWasDoubleClickedAndCommits) {
  QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
  TvDBDModel db;
  TvDBDCustomModelPage *mpage = db.Add();
  db.SetCurrentPage(mpage);
  TvDBDComment *c = db.AddComment(mpage, QPoint(40, 40), QStringLiteral("one\r\ntwo"));
  // Two windows on the page; the second, at another zoom, is double-clicked.
  TvDBDesignWindow first, second;
  for (TvDBDesignWindow *w : {&first, &second}) {
    w->resize(500, 400);
    w->SetModel(&db);
    w->SetPage(mpage);
    w->show();
  }
  second.SetZoom(200);
  QApplication::processEvents();
  c->DblClick(&second, mbLeft, {}, QPoint(50, 50), QPoint(), htTClient);
  ASSERT_NE(c->Editor(), nullptr);
  EXPECT_EQ(c->Editor()->parentWidget(), second.viewport());
  EXPECT_EQ(c->Editor()->toPlainText(), QStringLiteral("one\ntwo"));
  const TRect d = second.Scale()->LR2DR(c->RectL());
  EXPECT_GE(c->Editor()->geometry().left(), d.Left);
  EXPECT_LE(c->Editor()->geometry().right(), d.Right);
  EXPECT_GT(c->Editor()->width(), 250); // twice the comment's 150 less the margins
  // Selecting the comment commits the edit, as one undo step.
  c->Editor()->setPlainText(QStringLiteral("changed\nlines"));
  const int entries = db.UndoCount();
  c->SetSelected(true);
  EXPECT_EQ(c->CommentText(), QStringLiteral("changed\r\nlines"));
  EXPECT_EQ(c->Editor(), nullptr);
  EXPECT_EQ(db.UndoCount(), entries + 1);
  // An emptied edit, committed by leaving it, brings the default text back.
  c->DblClick(&first, mbLeft, {}, QPoint(50, 50), QPoint(), htTClient);
  ASSERT_NE(c->Editor(), nullptr);
  EXPECT_EQ(c->Editor()->parentWidget(), first.viewport());
  c->Editor()->clear();
  c->Editor()->Commit();
  EXPECT_EQ(c->CommentText(), TvDBDComment::DefaultText());
  db.Undo();
  EXPECT_EQ(c->CommentText(), QStringLiteral("changed\r\nlines"));
  // A comment freed while edited takes its editor along.
  c->DblClick(&first, mbLeft, {}, QPoint(50, 50), QPoint(), htTClient);
  QPointer<TvDBDCommentEditor> editor = c->Editor();
  ASSERT_TRUE(editor);
  TvDBDFloatObject::Free(c);
  EXPECT_FALSE(editor);
}
