/*
 * Checks the table that ties an object kind and a variant from 0 to 3 to an image index, and the
 * lookups that lead back from an image to its kind. A missing entry gives -1, while the tree
 * lookup gives 226 for kinds 0 and 330. The last test adds a kind at run time to a table shared by
 * the process, so that kind stays registered for tests run after it.
 */
#include "foundation/core/ObjectKindImages.h"

#include <gtest/gtest.h>

TEST(ObjectKindImages, CommandImagesLeadBackToTheirKind) {
  const int kinds[] = {2, 28, 26, 60};
  for (int kind : kinds)
    for (int variant = 0; variant < 4; ++variant) {
      const int image = GetObjectKindImageIndex(kind, variant);
      // Stops here on -1, so a missing image is not passed on to the reverse lookup.
      ASSERT_GE(image, 0) << kind << "/" << variant;
      EXPECT_EQ(GetObjectKindFromImageIndex(image), kind) << kind << "/" << variant;
    }
  EXPECT_EQ(GetObjectKindImageIndex(2, 1), 355);
  EXPECT_EQ(GetObjectKindImageIndex(60, 3), 211);
  EXPECT_EQ(GetObjectKindTreeImageIndex(28), 37);
  EXPECT_EQ(GetObjectKindFromImageIndex(559), 30); // reports share their command images
}

TEST(ObjectKindImages, MissingEntriesGiveMinusOne) {
  EXPECT_GE(GetObjectKindImageIndex(0, 0), 0);
  for (int variant = 1; variant < 4; ++variant)
    EXPECT_EQ(GetObjectKindImageIndex(0, variant), -1);
  EXPECT_EQ(GetObjectKindImageIndex(2, 4), -1);
  EXPECT_EQ(GetObjectKindImageIndex(2, -1), -1);
  EXPECT_EQ(GetObjectKindImageIndex(99999, 0), -1);
  EXPECT_EQ(GetObjectKindFromImageIndex(-1), -1);
  EXPECT_EQ(GetObjectKindTreeImageIndex(0), 226);
  EXPECT_EQ(GetObjectKindTreeImageIndex(330), 226);
  EXPECT_EQ(GetObjectKindTreeImageIndex(10), 83); // users
  EXPECT_EQ(GetObjectKindImageIndex(10, 0), -1);
}

TEST(ObjectKindImages, FolderMap) {
  const int pairs[][2] = {{36, 2}, {37, 28}, {38, 26},   {39, 27}, {40, 3},   {41, 30},
                          {43, 4}, {44, 5},  {294, 144}, {226, 0}, {438, 434}};
  for (const auto &p : pairs)
    EXPECT_EQ(FolderIconToItemIcon(p[0]), p[1]) << p[0];
  EXPECT_EQ(FolderIconToItemIcon(2), -1);
  EXPECT_EQ(FolderIconToItemIcon(-5), -1);
}

TEST(ObjectKindImages, WindowCodeRegistersFurtherKinds) {
  // Needs a process in which kind 137 is not registered yet.
  EXPECT_EQ(GetObjectKindImageIndex(137, 0), -1);
  RegisterObjectKindImages(137, 600, 601, 602, 603, 80);
  // The arguments after the kind are the images of variants 0 to 3 and then the tree image, so
  // variant 2 gives 602.
  EXPECT_EQ(GetObjectKindImageIndex(137, 2), 602);
  EXPECT_EQ(GetObjectKindFromImageIndex(603), 137);
  EXPECT_EQ(GetObjectKindTreeImageIndex(137), 80);
}
