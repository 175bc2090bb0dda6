/*
 * Checks the shell's image lists by count and size, and the way the menu list takes in images from
 * others. Object images start at a base index in the menu list, and report images are appended
 * behind them on loading. The expected totals are literal, so adding or removing a picture means
 * changing them here.
 */
#include "shell/ImagesDm.h"

#include "platform/ui/ImageList.h"

#include <gtest/gtest.h>

namespace {

TEST(ImagesDm, TheListsAndTheMenuIndexOfObjectImages) {
  TdmImages images;
  struct TCase {
    TImageList *List;
    int Width, Height, Count;
  };
  const TCase cases[] = {{images.ImageList(), 16, 16, 439}, {images.LargeObjects(), 32, 32, 109},
                         {images.ilTools(), 16, 16, 4},     {images.ilGutter(), 11, 14, 6},
                         {images.ilStyles(), 90, 128, 6},   {images.ilActions(), 32, 16, 5},
                         {images.ilBands(), 16, 16, 20},    {images.ilBarStyles(), 90, 60, 3},
                         {images.ilDaigram(), 32, 32, 18}};
  for (const TCase &c : cases) {
    EXPECT_EQ(c.List->Count(), c.Count) << c.Width << "x" << c.Height;
    EXPECT_EQ(c.List->ImageSize(), QSize(c.Width, c.Height)) << c.Count;
  }
  // 920 images come before the object images: 920 + 439 = 1359.
  EXPECT_EQ(images.MenuImages()->Count(), 1359);
  EXPECT_EQ(images.MenuBase(), 920);
  // -1 stands for no image and is passed through without the base.
  EXPECT_EQ(images.MenuImageIndex(-1), -1);
  EXPECT_EQ(images.MenuImageIndex(0), 920);
  // the table picture (object kind 2) is the same in both lists, sharp at twice the size
  ASSERT_TRUE(images.ImageList()->HasImage(2));
  EXPECT_EQ(images.MenuImages()->Icon(images.MenuImageIndex(2)).cacheKey(),
            images.ImageList()->Icon(2).cacheKey());
  EXPECT_EQ(images.MenuImages()->Pixmap(images.MenuImageIndex(2), QSize(32, 32)).size(),
            QSize(32, 32));
  EXPECT_TRUE(images.ilBarStyles()->HasImage(2));
}

TEST(ImagesDm, ReportImagesAreAppendedOnce) {
  TdmImages images;
  TImageList first, second;
  first.SetIcon(4, QIcon());  // five images
  second.SetIcon(9, QIcon()); // ten
  images.LoadReportImages(&first);
  images.LoadReportImages(&second);
  EXPECT_TRUE(images.ReportImagesLoaded());
  EXPECT_EQ(images.ReportBase(), 1359);
  // 1359 + 5 = 1364: the second list's ten images are not added.
  EXPECT_EQ(images.MenuImages()->Count(), 1364);
}

} // namespace
