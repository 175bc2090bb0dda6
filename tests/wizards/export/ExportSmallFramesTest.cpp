/*
 * Drives the small widgets of the export wizard with synthetic events and clicks, and checks the
 * resulting state without a user. The palette tests first pin down how a pixel maps to a colour
 * index, then use that mapping to click inside the running picker. The panel and font frame tests
 * count callback calls, so a repeated event or an unchanged choice must leave the counter alone.
 */
#include "wizards/export/ExportXLSColorEditorF.h"
#include "wizards/export/VPanel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ExportXlsColorPicker, NamesAndCellsOfThePalette) {
  EXPECT_EQ(XlsColorName(0), QStringLiteral("Black"));
  EXPECT_EQ(XlsColorName(35), QStringLiteral("Liht Green"));
  EXPECT_EQ(XlsColorName(39), QStringLiteral("White"));
  EXPECT_EQ(XlsColorName(40), QString());
  EXPECT_EQ(XlsColorIndexAt(3, 3), 0);
  // Cells are 22 pixels square, eight to a row, and the index is row * 8 + column: column 7 of row
  // 4 gives 4 * 8 + 7 = 39.
  EXPECT_EQ(XlsColorIndexAt(22 * 7 + 5, 22 * 4 + 5), 39);
  EXPECT_EQ(XlsColorIndexAt(22 + 1, 22 + 1), 9);
  EXPECT_EQ(XlsColorIndexAt(176, 5), -1); // the right-most pixel column
  EXPECT_EQ(XlsColorIndexAt(5, 22 * 5), -1);
}

void Click(QWidget *w, QPoint at, QEvent::Type type) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(ExportXlsColorPicker, ADoubleClickClosesWithThatColourAndCancelKeepsTheStart) {
  const int picked = PickXlsColor(5, nullptr, [](TfmExportXLSColorEditor *d) {
    // PickXlsColor returns only once the dialog has closed, so the clicks are queued here and run
    // from the event loop after this callback has returned.
    QTimer::singleShot(0, d, [d] {
      const QPoint at(22 * 2 + 8, 22 * 3 + 8); // colour 26
      Click(d->pbColors(), at, QEvent::MouseButtonPress);
      Click(d->pbColors(), at, QEvent::MouseButtonDblClick);
    });
  });
  EXPECT_EQ(picked, 26);
  const int cancelled = PickXlsColor(5, nullptr, [](TfmExportXLSColorEditor *d) {
    QTimer::singleShot(0, d, [d] {
      // This press lands on colour 0, so a result of 5 shows that rejecting discards it.
      Click(d->pbColors(), QPoint(8, 8), QEvent::MouseButtonPress);
      d->reject();
    });
  });
  EXPECT_EQ(cancelled, 5);
}

TEST(ExportVPanel, EachCrossingFiresOnce) {
  TVPanel panel;
  int entered = 0, left = 0;
  panel.OnMouseEnter = [&](TVPanel *) { ++entered; };
  panel.OnMouseLeave = [&](TVPanel *) { ++left; };
  // The second enter arrives with no leave between, and must not fire again.
  for (int i = 0; i < 2; ++i) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&panel, &enter);
  }
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(panel.MouseIn());
  for (int i = 0; i < 2; ++i) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel, &leave);
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace

#include "wizards/export/ExportFontStyleFm.h"

#include <QCheckBox>
#include <QToolButton>

namespace {

TEST(ExportFontStyleFrame, PaletteColoursUnderlinesAndBackground) {
  TExportFontStyleFrame frame;
  int changes = 0;
  frame.OnChange = [&] { ++changes; };
  frame.SetXLSFontColor(13);
  EXPECT_TRUE(frame.XLSFontColorMode());
  EXPECT_EQ(frame.FontColor(), QColor(0x00, 0x00, 0xFF));
  int answer = 13;
  // Stands in for the modal picker; `answer` is captured by reference, so reassigning it changes
  // the next pick.
  frame.PickPaletteColor = [&](int start) {
    EXPECT_EQ(start, frame.XLSFontColor());
    return answer;
  };
  frame.buColor()->click(); // the same colour: no change
  // Zero also shows that SetXLSFontColor did not call OnChange, which was already attached.
  EXPECT_EQ(changes, 0);
  answer = 16;
  frame.buColor()->click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(frame.XLSFontColor(), 16);
  EXPECT_EQ(frame.FontColor(), QColor(0xFF, 0x00, 0x00));

  frame.ShowExtraUnderlineButtons();
  frame.buUnderline(0)->click();
  frame.buUnderline(2)->click();
  // The buttons exclude each other, yet a click on the checked one releases it, unlike in a plain
  // exclusive QButtonGroup.
  EXPECT_FALSE(frame.buUnderline(0)->isChecked());
  EXPECT_TRUE(frame.buUnderline(2)->isChecked());
  frame.buUnderline(2)->click();
  EXPECT_FALSE(frame.buUnderline(2)->isChecked()); // all may be up

  EXPECT_FALSE(frame.buBackgroundColor()->isEnabled());
  frame.chBackground()->setChecked(true);
  EXPECT_TRUE(frame.buBackgroundColor()->isEnabled());
  // The box stays ticked; the button is disabled through its parent.
  frame.setEnabled(false);
  EXPECT_FALSE(frame.buBackgroundColor()->isEnabled());
}

} // namespace
