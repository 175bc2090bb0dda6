/*
 * Translates between object-type codes and image indexes. Code to image scans KindRows; image to
 * code uses a hash built from the same rows plus alias images, and falls back on a variant's
 * standard image. Folder images come from the shared kind table first, then from KindRows. An
 * unknown code gives image 19, an unknown image code -1.
 */
#include "appcore/ObjectTypeImages.h"

#include "foundation/core/ObjectKindImages.h"

#include <QHash>

namespace {

struct TKindRow {
  int Code;
  int Image;
  int Folder;
};

// Code, item image, folder image (-1: none).
constexpr TKindRow KindRows[] = {
    {0, 0, 226},
    {1, 2, 36},
    {2, 3, 40},
    {3, 5, 44},
    {4, 4, 43},
    {6, 11, -1},
    {7, 7, 45},
    {8, 26, 38},
    {9, 27, 39},
    {11, 16, -1},
    {21, 2, 36},
    {29, 29, 29},
    {30, 28, 37},
    {31, 30, 41},
    {39, 60, 74},
    {43, 65, 79},
    {85, 137, 138},
    {111, 187, 186},
    {159, 345, -1},
    {160, 343, 344},
    {169, 363, 364},
    // Tool windows: the picture of the command that opens them.
    {10, 505, -1},
    {12, 507, -1},
    {13, 509, -1},
    {20, 516, -1},
    {23, 552, -1},
    {46, 515, -1},
    // Administration windows: the picture of the command that opens them.
    {15, 517, -1},
    {16, 518, -1},
    {17, 539, -1},
    {148, 540, -1}};

const QHash<int, int> &ImageToCode() {
  static const QHash<int, int> map = [] {
    QHash<int, int> m;
    for (const TKindRow &row : KindRows) {
      // Codes 1 and 21 share images 2 and 36, and a later insert replaces an earlier one, so
      // without the skip both images would give 21.
      if (row.Code == 21) // a new table shows as a table
        continue;
      m.insert(row.Image, row.Code);
      if (row.Folder >= 0)
        m.insert(row.Folder, row.Code);
    }
    for (int image : {1, 330, 1000})
      m.insert(image, 0);
    for (int image : {25, 121, 215, 329})
      m.insert(image, 6);
    for (int image : {31, 32})
      m.insert(image, 31);
    m.insert(203, 4); // the columns kind of completion
    return m;
  }();
  return map;
}

} // namespace

int GetObjectTypeImageIndex(int objectType, bool treeImage) {
  int image = 19;
  for (const TKindRow &row : KindRows)
    if (row.Code == objectType) {
      image = row.Image;
      break;
    }
  if (treeImage) {
    // A result of -1 keeps the item image, so a kind without folders still gets a picture.
    const int tree = ItemIconToFolderIcon(image);
    if (tree >= 0)
      image = tree;
  }
  return image;
}

int GetBaseImageIndex(int imageIndex) {
  switch (imageIndex) {
  case 302:
  case 303:
  case 304:
    return 2;
  case 298:
  case 299:
  case 300:
  case 301:
    return 58;
  case 256:
  case 262:
    return 26;
  case 257:
  case 258:
  case 259:
    return 27;
  case 277:
  case 308:
  case 421:
    return 28;
  case 393:
    return 377;
  case 406:
    return 59;
  default:
    return imageIndex;
  }
}

int ImageIndexToObjectType(int imageIndex) {
  const QHash<int, int> &map = ImageToCode();
  const auto it = map.constFind(imageIndex);
  if (it != map.cend())
    return *it;
  // Image 303 has no entry but its base 2 has, so it gives code 1; 298 leads to 58, which has
  // none, and gives -1.
  const int base = GetBaseImageIndex(imageIndex);
  if (base != imageIndex && GetBaseImageIndex(base) == base)
    return map.value(base, -1);
  return -1;
}

bool IsHostImageIndex(int imageIndex) {
  // Image 185 is not in the map, so it needs its own test.
  return imageIndex == 185 || ImageIndexToObjectType(imageIndex) == 6;
}

bool IsDatabaseImageIndex(int imageIndex) {
  return ImageIndexToObjectType(imageIndex) == 0;
}

int ItemIconToFolderIcon(int itemImage) {
  const int tree = GetObjectKindTreeImageIndex(itemImage);
  if (tree >= 0)
    return tree;
  // A matching row ends the search even when its folder is -1, so the switch is reached only by
  // images that no row has as item image.
  for (const TKindRow &row : KindRows)
    if (row.Image == itemImage)
      return row.Folder;
  switch (itemImage) {
  case 1:
  case 330:
    return 226;
  case 31:
  case 32:
    return 41;
  case 375:
    return 374;
  case 377:
    return 376;
  default:
    return -1;
  }
}

int ReportTypeImageIndex(int reportType) {
  return reportType == 31 || reportType == 32 ? reportType : 19;
}

int ObjTypeToReportType(int imageIndex) {
  return imageIndex == 31 ? 31 : 32;
}
