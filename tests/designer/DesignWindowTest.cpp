// The design window under the offscreen platform: zoom steps and limits,
// selection by click, Ctrl+click and rubber band, moving by the mouse (the
// page is not drawn again until the button is released) and by the keys.

#include "designer/window/vDBDDesignWindow.h"
#include "designer/model/vDBDCommentEditor.h"
#include "designer/model/vDBDModel.h"

#include "tests/designer/DiagramFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

TEST(DesignWindowZoom, WheelStepsAndFitting) {
  QList<int> up;
  for (int z = 100; up.size() < 12; z = WheelZoomStep(z, true))
    up << z;
  EXPECT_EQ(up, QList<int>({100, 110, 120, 160, 200, 240, 280, 320, 360, 400, 440, 520}));
  QList<int> down;
  for (int z = 520; down.size() < 13; z = WheelZoomStep(z, false))
    down << z;
  EXPECT_EQ(down, QList<int>({520, 440, 400, 360, 320, 280, 240, 200, 160, 120, 110, 100, 90}));
  EXPECT_EQ(CalcZoomForRect(TRect(0, 0, 400, 100), QSize(800, 600)), 200);
  EXPECT_EQ(CalcZoomForRect(TRect(0, 0, 100, 600), QSize(800, 600)), 100);
  EXPECT_EQ(CalcZoomForRect(TRect(0, 0, 10, 5), QSize(800, 600)), -1);
  EXPECT_EQ(CalcZoomForRect(TRect(0, 0, 400, 100), QSize(0, 600)), -1);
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
    QApplication::processEvents();
  }
  void TearDown() override { window.reset(); }

  QPoint D(QPoint pL) const { return window->Scale()->LP2DP(pL); }
  std::unique_ptr<TvDBDesignWindow> window;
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
  QWheelEvent wheel(at, window->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window->viewport(), &wheel);
  EXPECT_EQ(window->Zoom(), 110);
  EXPECT_EQ(changes, 1);
  // The logical point under the pointer stays (within a pixel's rounding).
  const QPoint back = window->Scale()->LP2DP(logical);
  EXPECT_LE((back - at).manhattanLength(), 2);
}

TEST_F(DesignWindowTest, ClicksBandsAndMoves) {
  TvDBDRectObject *a = AddBox(TRect(20, 20, 120, 80));
  TvDBDRectObject *b = AddBox(TRect(200, 20, 300, 80));
  TvDBDRectObject *c = AddBox(TRect(20, 200, 120, 260));
  QApplication::processEvents();
  QWidget *vp = window->viewport();
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(50, 50)));
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, D(QPoint(250, 50)));
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(b->Selected());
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
  QApplication::processEvents();
  const int draws = window->PageDraws();
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(50, 50)));
  QTest::mouseMove(vp, D(QPoint(52, 52)));
  EXPECT_NE(window->MouseMode(), mmMoving); // 4 pixels start nothing
  for (int step = 1; step <= 10; ++step) {
    QTest::mouseMove(vp, D(QPoint(50 + 4 * step, 50 + 6 * step)));
    QApplication::processEvents();
  }
  EXPECT_EQ(window->MouseMode(), mmMoving);
  EXPECT_EQ(window->PageDraws(), draws);
  EXPECT_EQ(a->BasePointL(), QPoint(20, 20));
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, D(QPoint(90, 110)));
  EXPECT_EQ(a->BasePointL(), QPoint(60, 80));
  EXPECT_EQ(b->BasePointL(), QPoint(240, 80));
  EXPECT_EQ(c->BasePointL(), QPoint(20, 200));
  // One undo group takes both back.
  model.Undo();
  EXPECT_EQ(a->BasePointL(), QPoint(20, 20));
  EXPECT_EQ(b->BasePointL(), QPoint(200, 20));

  // Keys: a grid step; a step out of the maximum area moves nothing; Ctrl+A.
  QTest::keyClick(window.get(), Qt::Key_Right);
  EXPECT_EQ(a->BasePointL(), QPoint(30, 20));
  for (int i = 0; i < 3; ++i)
    QTest::keyClick(window.get(), Qt::Key_Up);
  EXPECT_EQ(a->BasePointL(), QPoint(30, 0));
  QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(c->Selected());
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
