/*
 * Drives two small widgets through Qt events: a combo edit whose second button shows a borrowed
 * control in a popup window, and a splitter that collapses or resizes a navigation bar group. Each
 * fixture shows its window and runs the event loop once, so the layout is settled before a test
 * reads positions. The popup tests open, check the control's new parent, close, and check that it
 * is back in its old place. The splitter tests send press, move and release, and read the state
 * and the group's height along the way. The skin is shared through one controller instance, so a
 * test that switches it ends on Light.
 */
#include "frames/controls/cxComboPopupEdit.h"
#include "frames/controls/vantixNavBarControlSplitter.h"

#include "platform/ui/NavBar.h"
#include "tests/frames/FramesTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString S(const char *text) {
  return QString::fromUtf8(text);
}

// A window with a label, the borrowed panel and the edit, one below the other.
struct TComboPopupFixture : ::testing::Test {
  QWidget window;
  QVBoxLayout *layout = new QVBoxLayout(&window);
  QLabel *label = new QLabel(S("Every:"));
  QFrame *panel = new QFrame;
  TcxComboPopupEdit *edit = new TcxComboPopupEdit;

  TComboPopupFixture() {
    panel->setObjectName(S("panel"));
    panel->setFixedSize(180, 120);
    layout->addWidget(label);
    // Right alignment is not the default, so the first test can tell whether the alignment comes
    // back along with the position in the layout.
    layout->addWidget(panel, 0, Qt::AlignRight);
    layout->addWidget(edit);
    edit->Combo()->addItems({S("DAY"), S("HOUR"), S("MINUTE")});
    window.resize(320, 260);
    window.show();
    QApplication::processEvents();
  }
  // Runs before the members are destroyed, so a panel still in the popup returns to the window
  // first. It needs a valid edit, also after a test has deleted the original one.
  ~TComboPopupFixture() override { edit->ClosePopup(); }
};

} // namespace

TEST_F(TComboPopupFixture, TheSecondButtonBorrowsTheControlAndGivesItBack) {
  edit->Properties().SetPopupControl(panel);
  // Taken while the layout still holds the panel. Giving it back only schedules a new layout pass,
  // which is why the comparison below waits for processEvents.
  const QRect bounds = panel->geometry();
  int closed = 0;
  edit->OnCloseUp = [&closed](QObject *) { ++closed; };
  edit->PopupButton()->click();
  ASSERT_TRUE(edit->PopupWindow()->isVisible());
  EXPECT_TRUE(edit->PopupControlMode());
  EXPECT_EQ(panel->parentWidget(), edit->PopupWindow());
  EXPECT_TRUE(panel->isVisible());
  // The popup takes its size from the control, here the fixed 180 by 120 of the fixture.
  EXPECT_EQ(edit->Properties().PopupWidth, 180);
  EXPECT_EQ(edit->Properties().PopupHeight, 120);
  EXPECT_FALSE(edit->Properties().PopupAutoSize);
  edit->ClosePopup();
  EXPECT_FALSE(edit->PopupControlMode());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(panel->parentWidget(), &window);
  EXPECT_EQ(layout->indexOf(panel), 1);
  EXPECT_EQ(layout->itemAt(1)->alignment(), Qt::AlignRight);
  EXPECT_TRUE(panel->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(panel->geometry(), bounds);

  // A hidden control is hidden again afterwards.
  panel->hide();
  // Button 1 is the second button and does the same as the click on PopupButton() above; button 0
  // is the arrow.
  edit->ButtonClick(1);
  EXPECT_TRUE(panel->isVisible());
  edit->ClosePopup();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(panel->parentWidget(), &window);
}

TEST_F(TComboPopupFixture, AControlThatHoldsTheEditOrNoControlOpensNothing) {
  edit->ButtonClick(1);
  EXPECT_FALSE(edit->PopupWindow()->isVisible());
  EXPECT_FALSE(edit->PopupControlMode());
  // Both candidates contain the edit: the window is its parent, the other is the edit itself.
  // Moving either into the edit's own popup would make a parent cycle. OpenPopupControl reports
  // this with an exception, while ButtonClick must not let one out.
  for (QWidget *control : {static_cast<QWidget *>(&window), static_cast<QWidget *>(edit)}) {
    edit->Properties().SetPopupControl(control);
    EXPECT_THROW(edit->OpenPopupControl(), EcxEditError);
    edit->ButtonClick(1);
    EXPECT_FALSE(edit->PopupWindow()->isVisible());
    EXPECT_EQ(edit->parentWidget(), &window);
  }
  EXPECT_TRUE(window.isWindow());
  // Label, panel and edit have the layout positions 0, 1 and 2, so 2 means that the failed
  // attempts did not move the edit.
  EXPECT_EQ(layout->indexOf(edit), 2);
}

TEST_F(TComboPopupFixture, TheArrowOpensTheListAfterTheSecondButtonWasUsed) {
  edit->Properties().SetPopupControl(panel);
  edit->ButtonClick(1);
  edit->ClosePopup();
  edit->ButtonClick(0);
  EXPECT_FALSE(edit->PopupControlMode());
  EXPECT_FALSE(edit->PopupWindow()->isVisible());
  // The list is the combo's own popup, separate from PopupWindow(), so one must be open while the
  // other stays hidden.
  EXPECT_TRUE(edit->Combo()->view()->isVisible());
  EXPECT_EQ(panel->parentWidget(), &window);
  edit->Combo()->hidePopup();
}

TEST_F(TComboPopupFixture, AFormShowsWithoutBorderAndKeepsItThen) {
  // The form has no parent, before or after the popup, so the test has to delete it itself.
  auto *form = new QWidget;
  form->setWindowTitle(S("Calculator"));
  form->setGeometry(100, 100, 200, 150);
  edit->Properties().SetPopupControl(form);
  edit->ButtonClick(1);
  EXPECT_FALSE(form->isWindow());
  EXPECT_EQ(form->parentWidget(), edit->PopupWindow());
  edit->ClosePopup();
  EXPECT_TRUE(form->isWindow());
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(form->parentWidget(), nullptr);
  EXPECT_FALSE(form->isVisible()); // it was not shown before
  EXPECT_EQ(form->size(), QSize(200, 150));
  delete form;
  // The form was still set as the popup control when it was deleted, so the property must drop the
  // pointer by itself.
  EXPECT_EQ(edit->Properties().PopupControl(), nullptr);
}

TEST_F(TComboPopupFixture, DestroyingTheOpenEditGivesTheControlBack) {
  edit->Properties().SetPopupControl(panel);
  edit->ButtonClick(1);
  delete edit;
  edit = nullptr;
  // While the popup is open the panel is a child of the popup window and would be destroyed with
  // it. Looking it up by name first avoids touching a dangling pointer if it was not handed back.
  ASSERT_NE(window.findChild<QFrame *>(S("panel")), nullptr);
  EXPECT_EQ(panel->parentWidget(), &window);
  EXPECT_TRUE(panel->isVisible());
  edit = new TcxComboPopupEdit; // for the fixture's end
}

TEST_F(TComboPopupFixture, LooksRightInLightAndDark) {
  auto *calendar = new QCalendarWidget(&window);
  calendar->setObjectName(S("calendar"));
  // The calendar is in no layout, so it gets a size here for the popup to take over.
  calendar->resize(calendar->sizeHint());
  calendar->hide();
  edit->Properties().SetPopupControl(calendar);
  // A combo box ignores setEditText unless it is editable, so this has to come first.
  edit->Combo()->setEditable(true);
  edit->Combo()->setEditText(S("2026-12-27"));
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(S(skin));
    edit->ButtonClick(1);
    QApplication::processEvents();
    EXPECT_EQ(edit->PopupButton()->height(), edit->Combo()->height());
    Shoot(&window, S("combo-popup-edit"));
    Shoot(edit->PopupWindow(), S("combo-popup-edit-popup"));
    edit->ClosePopup();
  }
  TSkinController::Instance()->SetSkinName(S("Light"));
}

// --- navigation-bar splitter -----------------------------------------------------

namespace {

// Follows Qt's rules for mouse events: a move names no button of its own, and a release is passed
// without the button just let go in buttons. sendEvent delivers at once, so the state can be
// checked on the next line.
void Send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, modifiers);
  QApplication::sendEvent(w, &event);
}

// A navigation bar with a group showing a control; the splitter sits at the
// control's bottom.
struct TSplitterFixture : ::testing::Test {
  TNavBar bar;
  TNavBarGroup *group = bar.AddGroup(S("Navigator"));
  QWidget *control = new QWidget;
  TvantixNavBarControlSplitter *splitter = new TvantixNavBarControlSplitter;

  TSplitterFixture() {
    auto *layout = new QVBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label takes all the spare height, which keeps the splitter at the bottom edge of the
    // control.
    layout->addWidget(new QLabel(S("map")), 1);
    layout->addWidget(splitter);
    group->SetControl(control);
    group->SetClientHeight(120);
    bar.resize(220, 400);
    bar.show();
    QApplication::processEvents();
  }
  // The splitter's point at a height of the group control.
  QPoint AtControlY(int y) const { return splitter->mapFrom(control, QPoint(40, y)); }
};

} // namespace

TEST_F(TSplitterFixture, AClickWithinFourPixelsCollapsesTheGroup) {
  ASSERT_EQ(splitter->Group(), group);
  Send(splitter, QEvent::MouseButtonPress, QPoint(50, 3), Qt::LeftButton);
  EXPECT_EQ(splitter->State(), sstHotZoneClick);
  // Two pixels across and two down add up to four, which still counts as a click.
  Send(splitter, QEvent::MouseMove, QPoint(52, 5), Qt::LeftButton);
  EXPECT_EQ(splitter->State(), sstHotZoneClick);
  Send(splitter, QEvent::MouseButtonRelease, QPoint(52, 5), Qt::NoButton);
  EXPECT_EQ(splitter->State(), sstNormal);
  EXPECT_FALSE(group->Expanded());
  // Collapsing leaves the stored height alone.
  EXPECT_EQ(group->ClientHeight(), 120);
}

TEST_F(TSplitterFixture, AMoveOfFivePixelsResizesDownToTheMinimum) {
  Send(splitter, QEvent::MouseButtonPress, QPoint(50, 3), Qt::LeftButton);
  // Three across and two down make five, one more than a click allows.
  Send(splitter, QEvent::MouseMove, QPoint(53, 5), Qt::LeftButton);
  EXPECT_EQ(splitter->State(), sstResizing);
  Send(splitter, QEvent::MouseMove, AtControlY(200), Qt::LeftButton);
  // The splitter's middle follows the mouse, so half its height is added to the mouse position.
  EXPECT_EQ(group->ClientHeight(), 200 + splitter->height() / 2);
  // Lets the layout move the splitter before AtControlY maps the next point against it.
  QApplication::processEvents();
  Send(splitter, QEvent::MouseMove, AtControlY(60), Qt::LeftButton);
  EXPECT_EQ(group->ClientHeight(), 60 + splitter->height() / 2);
  QApplication::processEvents();
  // Below the minimum height the last allowed height stays.
  splitter->SetMinGroupHeight(50);
  Send(splitter, QEvent::MouseMove, AtControlY(20), Qt::LeftButton);
  // The last accepted move gave 60 + 4 = 64. Height 20 would give 24, below the minimum of 50, so
  // it is ignored and not raised to 50.
  EXPECT_EQ(group->ClientHeight(), 64);
  Send(splitter, QEvent::MouseButtonRelease, AtControlY(20), Qt::NoButton);
  EXPECT_TRUE(group->Expanded());
  EXPECT_EQ(splitter->State(), sstNormal);
}

TEST_F(TSplitterFixture, APressWithShiftOrCtrlStartsNothing) {
  for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
    Send(splitter, QEvent::MouseButtonPress, QPoint(50, 3), Qt::LeftButton, modifier);
    EXPECT_EQ(splitter->State(), sstNormal);
    // Without the modifier this move would resize the group. As the press was not taken, neither
    // the move nor the release has a drag or click to finish.
    Send(splitter, QEvent::MouseMove, AtControlY(200), Qt::LeftButton, modifier);
    Send(splitter, QEvent::MouseButtonRelease, QPoint(50, 3), Qt::NoButton, modifier);
    EXPECT_TRUE(group->Expanded());
    EXPECT_EQ(group->ClientHeight(), 120);
  }
}

TEST(NavBarSplitter, DotsCoverNarrowBarsAndTheMiddleThirdOfWideOnes) {
  TvantixNavBarControlSplitter splitter;
  splitter.SetDotColor(Qt::red);
  splitter.SetDotShadowColor(Qt::blue);
  for (int width : {12, 300}) {
    splitter.resize(width, 8);
    // grab() paints the splitter into an image although it has no parent and is never shown.
    const QImage image = splitter.grab().toImage();
    const QRect grip = splitter.BitmapRect();
    if (width == 12)
      EXPECT_EQ(grip, QRect(0, 0, 12, 8));
    else
      EXPECT_EQ(grip, QRect(100, 0, 100, 8));
    // First dot of the first row: shadow over the dot, the dot's corner shows.
    const int x = grip.left() + 3;
    // Probes (3, 1) and (5, 3) in the narrow bar, (103, 1) and (105, 3) in the wide one.
    EXPECT_EQ(image.pixelColor(x, 1), QColor(Qt::blue)) << width;
    EXPECT_EQ(image.pixelColor(x + 2, 3), QColor(Qt::red)) << width;
    // Nothing is drawn outside the grip.
    if (width == 300) {
      // The wide grip starts at x = 100, so x = 50 must show the plain window colour.
      EXPECT_EQ(image.pixelColor(50, 2), splitter.palette().color(QPalette::Window));
    }
  }
  // The last dot of a 12-pixel bar's second row ends at its right edge.
  splitter.resize(12, 8);
  const QImage image = splitter.grab().toImage();
  // Columns run from 0 to 11, so this is the last one.
  EXPECT_EQ(image.pixelColor(11, 4), QColor(Qt::blue));
}

TEST_F(TSplitterFixture, LooksRightInLightAndDark) {
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(S(skin));
    // Lets the bar take on the new skin before the picture is made.
    QApplication::processEvents();
    Shoot(&bar, S("navbar-splitter"));
  }
  TSkinController::Instance()->SetSkinName(S("Light"));
}
