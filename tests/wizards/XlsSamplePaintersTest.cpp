/*
 * Checks the Excel export wizard's sample painters by drawing into small off-screen images and
 * reading single pixels back. Each image starts white, a painter draws on it and is finished, and
 * then colours or counts of dark pixels are compared. The last test also covers the helpers that
 * switch font styles and reset a format, mostly without drawing.
 */
#include "wizards/export/XlsSamplePainters.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace Outfeed4Xls;
using namespace Outfeed4Common;

namespace {

QImage Blank(int w, int h) {
  // A new QImage holds uninitialised pixels, so the fill is what makes every untouched pixel count
  // as light.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool Dark(const QImage &image, int x, int y) {
  return qGray(image.pixel(x, y)) < 128;
}

// The number of dark rows in column x: the line's thickness there.
int Thickness(const QImage &image, int x) {
  // Dark rows need not be adjacent: two separate one-pixel lines give 2, just as one line two
  // pixels thick does.
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    n += Dark(image, x, y);
  return n;
}

TEST(XlsSamplePainters, BorderPreviewWidthsDashesAndNone) {
  const struct {
    TxlsBorderStyle style;
    int thickness;
  } cases[] = {{bstThin, 1}, {bstMedium, 2}, {bstThick, 3}, {bstSlantedDashDot, 2}};
  for (const auto &c : cases) {
    QImage image = Blank(120, 21);
    QPainter p(&image);
    p.setPen(Qt::black);
    PaintXlsBorderPreview(c.style, p, image.rect());
    // Painting ends before the pixels are read; for the later painters the closing brace does
    // this.
    p.end();
    // Column 12 is two pixels past the free margin, so it falls inside the first dash of a broken
    // style too.
    EXPECT_EQ(Thickness(image, 12), c.thickness) << c.style;
    EXPECT_EQ(Thickness(image, 5), 0) << "10 pixels are left free at the side";
  }
  // Dashes of 7 every 14: dark at the start of a period, light in its second half.
  QImage dashed = Blank(120, 21);
  {
    QPainter p(&dashed);
    p.setPen(Qt::black);
    PaintXlsBorderPreview(bstDashed, p, dashed.rect());
  }
  // The line starts at x = 10, so 11 is offset 1 (dash), 20 is offset 10 (gap) and 25 is offset
  // 15, which is offset 1 of the next period.
  EXPECT_TRUE(Dark(dashed, 11, 10));
  EXPECT_FALSE(Dark(dashed, 20, 10));
  EXPECT_TRUE(Dark(dashed, 25, 10));
  // Double: two lines with room between them.
  QImage twice = Blank(120, 21);
  {
    QPainter p(&twice);
    p.setPen(Qt::black);
    PaintXlsBorderPreview(bstDouble, p, twice.rect());
  }
  EXPECT_EQ(Thickness(twice, 30), 2);
  // None writes its name in the middle, and draws no line.
  QImage none = Blank(120, 21);
  {
    QPainter p(&none);
    p.setPen(Qt::black);
    PaintXlsBorderPreview(bstNone, p, none.rect());
  }
  int dark = 0;
  for (int x = 0; x < 120; ++x)
    dark += Thickness(none, x);
  // The bound is loose because the number of dark pixels in the name depends on the font.
  EXPECT_GT(dark, 10);
  EXPECT_EQ(Thickness(none, 12), 0);
}

TEST(XlsSamplePainters, CellSampleShowsFillBordersAndText) {
  TxlsFormat format;
  // The order is Background, Pattern, Foreground.
  format.Fill() = {clrYellow, ptThinThinSpots, clrBlue};
  format.Borders().Top = {bstThick, clrRed};
  format.Font()->SetSize(14);
  format.Alignment() = {halCenter, valCenter};
  QImage image = Blank(160, 60);
  {
    QPainter p(&image);
    PaintXlsFormatSample(p, image.rect(), format);
  }
  // The pattern in the fill's Background over its Foreground, as the workbook shows it.
  EXPECT_EQ(QColor(image.pixel(150, 50)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 255, 0)); // a spot of the pattern
  EXPECT_EQ(QColor(image.pixel(80, 2)), QColor(255, 0, 0));  // the top border
  int text = 0;
  for (int y = 15; y < 45; ++y)
    for (int x = 40; x < 120; ++x)
      text += Dark(image, x, y);
  EXPECT_GT(text, 20) << "the sample text";

  QImage fontSample = Blank(100, 40);
  {
    QPainter p(&fontSample);
    PaintFontSample(p, fontSample.rect(), QFont(), QColor(0, 128, 0), QColor(255, 255, 255));
  }
  EXPECT_EQ(QColor(fontSample.pixel(1, 1)), QColor(0, 128, 0));
  // Green alone tells the two apart: 255 here against 128 in the surround.
  EXPECT_EQ(QColor(fontSample.pixel(50, 20)).green(), 255) << "the text background";
}

TEST(XlsSamplePainters, StyleHelpers) {
  TxlsFormat caption;
  caption.Fill().Pattern = ptSolid;
  ResetToBoldFormat(&caption);
  EXPECT_EQ(caption.Fill().Pattern, ptNone);
  // Equality, not a bit test: bold must be the only style left.
  EXPECT_EQ(caption.Font()->Style(), XlsStyleBit(xfsBold));
  SetXlsFontStyle(caption.Font(), xfsBold, false);
  EXPECT_EQ(caption.Font()->Style(), 0);
  TxlsFormat solid;
  solid.Fill() = {clrRed, ptSolid, clrBlue};
  QImage image = Blank(20, 20);
  {
    QPainter p(&image);
    PaintXlsFormatSample(p, image.rect(), solid);
  }
  EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(255, 0, 0)) << "a solid fill shows Background";
  TFont font;
  SetFontStyleFlag(&font, Graphics::fsItalic, true);
  // Here the flag itself is the mask, while the xfs styles go through XlsStyleBit.
  EXPECT_TRUE(font.Style() & Graphics::fsItalic);
  SetFontStyleFlag(&font, Graphics::fsItalic, false);
  EXPECT_FALSE(font.Style() & Graphics::fsItalic);
}

} // namespace
