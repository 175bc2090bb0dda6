/*
 * Checks the packing of colour values, the lookup of system colours and the link between a font's
 * size and height. ColorToRGB passes plain colours through and asks the installed resolver for
 * system ones. That resolver is shared by the whole process, so a test that sets one must clear it
 * again.
 */
#include "platform/rtl/Graphics.h"

#include <gtest/gtest.h>

TEST(Graphics, ColoursKeepRedInTheLowByteAndSystemColoursResolveThroughTheResolver) {
  const TColor c = RGB(0x12, 0x34, 0x56);
  EXPECT_EQ(c, 0x563412);
  EXPECT_EQ(GetRValue(c), 0x12);
  EXPECT_EQ(GetGValue(c), 0x34);
  EXPECT_EQ(GetBValue(c), 0x56);
  EXPECT_EQ(ColorToRGB(c), c);
  EXPECT_EQ(ColorToRGB(Graphics::clNone), Graphics::clNone);

  // without a resolver the classic light colours answer
  EXPECT_EQ(ColorToRGB(Graphics::clWindow), Graphics::clWhite);
  EXPECT_EQ(ColorToRGB(Graphics::clBtnFace), RGB(0xF0, 0xF0, 0xF0));
  SetSysColorResolver(
      [](int index) { return index == 5 ? RGB(0x25, 0x25, 0x26) : TColor(0x7F000000 | index); });
  EXPECT_EQ(ColorToRGB(Graphics::clWindow), RGB(0x25, 0x25, 0x26));
  EXPECT_EQ(ColorToRGB(Graphics::clHighlight), 13); // the resolver's alpha byte is dropped
  SetSysColorResolver({});
  EXPECT_EQ(ColorToRGB(Graphics::clHighlight), RGB(0x00, 0x78, 0xD7));
}

TEST(Graphics, FontSizeAndHeightDescribeOneAnother) {
  TFont font;
  font.SetSize(10);
  // The pairs fit 96 pixels to 72 points: 10 gives 13.33 and so -13, while -11 gives 8.25 and so
  // 8.
  EXPECT_EQ(font.Height(), -13);
  EXPECT_EQ(font.Size(), 10);
  font.SetHeight(-11);
  EXPECT_EQ(font.Size(), 8);
  font.SetName(QStringLiteral("Courier New"));
  font.SetStyle(fsBold | fsUnderline);
  TFont copy;
  copy.Assign(&font);
  EXPECT_EQ(copy.Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(copy.Height(), -11);
  EXPECT_EQ(copy.Style(), fsBold | fsUnderline);
}
