/*
 * Checks the wizard's info panel by its state and by grabbing it to an image and reading pixels:
 * which comment is shown, how the gradient strip runs, and how picture and background look under
 * two skins.
 */
#include "platform/ui/SkinController.h"
#include "platform/ui/WizardInfoPanel.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {
QString S(const char *text) {
  return QString::fromUtf8(text);
}
} // namespace

TEST(WizardInfoPanelPaint, CommentOfThePageOrTheLastOrThePlaceholder) {
  TWizardInfoPanel panel;
  EXPECT_EQ(panel.CurrentComment(), S("Some comment text"));
  panel.SetComments({S("one"), S("two"), S("three")});
  // Index 7 is past the three comments, so the last one stands in.
  panel.SetPageIndex(7);
  EXPECT_EQ(panel.CurrentComment(), S("three"));
  panel.SetPageIndex(1);
  EXPECT_EQ(panel.CurrentComment(), S("two"));
}

TEST(WizardInfoPanelPaint, TheStripRunsFromTheStartColourToExactlyTheEndColour) {
  const QColor start(0, 0, 128);
  const QColor end(250, 240, 10);
  const QVector<QColor> colors = TWizardInfoPanel::GradientColors(start, end);
  ASSERT_EQ(colors.size(), 256);
  EXPECT_EQ(colors.first(), start);
  EXPECT_EQ(colors.at(254), end);
  // Half way for each channel: 250 / 2 = 125, 240 / 2 = 120 and 128 - 118 / 2 = 69.
  EXPECT_EQ(colors.at(127), QColor(125, 120, 69)); // 127/254 of the way, rounded
  // From 128 pixels on every end slice is at least a pixel wide.
  for (int width : {128, 255, 400}) {
    TWizardInfoPanel panel;
    panel.SetColorStart(start);
    panel.SetColorEnd(end);
    panel.resize(width, 60);
    const QImage image = panel.grab().toImage();
    // The strip covers rows 54 to 58 of the 60, so its first and last rows are both probed.
    const int y = 60 - 6;
    EXPECT_EQ(image.pixelColor(0, y), start) << width;
    EXPECT_EQ(image.pixelColor(width - 1, y), end) << width;
    EXPECT_EQ(image.pixelColor(width - 1, y + 4), end) << width; // 5 rows high
  }
}

TEST(WizardInfoPanelPaint, LooksRightInLightAndDark) {
  TWizardInfoPanel panel;
  panel.SetCaption(S("Export Data Wizard"));
  panel.SetComments({S("Choose the tables to export and the format of the files to write. "
                       "The next pages ask for the folder and the options of the format.")});
  // A picture without transparency: its bottom-left colour is the see-through one.
  QImage logo(48, 48, QImage::Format_RGB32);
  // The magenta edge is 8 pixels wide around the blue square and reaches the bottom-left corner,
  // whose colour is masked out.
  logo.fill(QColor(255, 0, 255));
  for (int y = 8; y < 40; ++y)
    for (int x = 8; x < 40; ++x)
      logo.setPixelColor(x, y, QColor(70, 130, 180));
  panel.SetImage(QPixmap::fromImage(logo));
  panel.resize(520, panel.sizeHint().height());
  for (const char *skin : {"Light", "Dark"}) {
    TSkinController::Instance()->SetSkinName(S(skin));
    // Lets the palette change reach the panel before it is painted.
    QApplication::processEvents();
    const QImage image = panel.grab().toImage();
    // The picture sits at the right, centred in the height.
    const int left = panel.width() - 1 - 48;
    // At a width of 520 the picture starts at column 471 and ends at 518, leaving one column free.
    const int top = (panel.height() - 48) / 2;
    EXPECT_EQ(image.pixelColor(left + 24, top + 24), QColor(70, 130, 180));
    // Two pixels in lies on the magenta edge, so the panel's base colour must show through.
    EXPECT_EQ(image.pixelColor(left + 2, top + 2), panel.palette().color(QPalette::Base));
    const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR");
    // Pictures are written for viewing only when the variable names a folder; the checks do not
    // depend on it.
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      image.save(dir + S("/wizard-info-panel-") + S(skin).toLower() + S(".png"));
    }
  }
  TSkinController::Instance()->SetSkinName(S("Light"));
}
