#include "foundation/core/ObjectKindImages.h"

#include <QHash>
#include <QReadWriteLock>

#include <array>

namespace {

struct KindImages {
  std::array<int, 4> images{-1, -1, -1, -1};
  int tree = -1;
};

struct Maps {
  QHash<int, KindImages> kinds;
  QHash<int, int> fromImage;
  QReadWriteLock lock;

  void Set(int kind, int obj, int nw, int edit, int drop, int tree) {
    KindImages k;
    k.images = {obj, nw, edit, drop};
    k.tree = tree;
    kinds.insert(kind, k);
    // Command images tell the kind they create or close; several kinds may
    // share an image, the first registered keeps it.
    for (int img : k.images)
      if (img >= 0 && !fromImage.contains(img))
        fromImage.insert(img, kind);
  }

  Maps() {
    // kind, object, New, Edit, Drop, tree
    Set(2, 13, 355, 357, 356, 36);   // table
    Set(28, 144, 370, 371, 372, 37); // view
    Set(26, 142, 362, 363, 364, 38); // procedure
    Set(60, 179, 212, 213, 211, 74); // trigger
    Set(30, 158, 559, 560, 561, 41); // reports
    Set(31, 344, 559, 560, 561, 41);
    Set(32, 171, 559, 560, 561, 41);
    Set(10, -1, -1, -1, -1, 83);  // user: no commands
    Set(0, 226, -1, -1, -1, 226); // no commands
    Set(1, -1, -1, -1, -1, 226);
    Set(330, -1, -1, -1, -1, 226);
  }
};

Maps &TheMaps() {
  static Maps maps;
  return maps;
}

const QHash<int, int> &FolderMap() {
  static const QHash<int, int> map = {
      {8, 19},    {29, 29},   {36, 2},    {37, 28},   {38, 26},   {39, 27},   {40, 3},
      {41, 30},   {43, 4},    {44, 5},    {45, 7},    {68, 53},   {69, 55},   {70, 56},
      {71, 57},   {72, 58},   {73, 59},   {74, 60},   {75, 61},   {76, 62},   {77, 63},
      {78, 64},   {79, 65},   {82, 81},   {83, 10},   {84, 54},   {86, 85},   {104, 103},
      {106, 105}, {111, 107}, {112, 108}, {113, 109}, {114, 110}, {115, 87},  {116, 6},
      {117, 89},  {118, 123}, {122, 22},  {129, 124}, {130, 128}, {132, 126}, {133, 127},
      {138, 137}, {158, 139}, {159, 140}, {160, 141}, {161, 142}, {162, 143}, {163, 144},
      {294, 144}, {164, 145}, {165, 146}, {166, 147}, {167, 148}, {168, 149}, {169, 150},
      {170, 151}, {171, 152}, {172, 153}, {173, 154}, {174, 155}, {175, 156}, {176, 157},
      {178, 177}, {180, 179}, {182, 181}, {186, 187}, {195, 189}, {196, 190}, {197, 191},
      {198, 192}, {199, 193}, {201, 194}, {366, 194}, {226, 0},   {228, 97},  {229, 95},
      {230, 96},  {231, 93},  {232, 102}, {233, 119}, {234, 120}, {236, 235}, {242, 244},
      {243, 245}, {247, 246}, {248, 227}, {251, 252}, {253, 254}, {269, 188}, {280, 281},
      {286, 285}, {288, 287}, {290, 289}, {292, 291}, {310, 309}, {312, 311}, {316, 315},
      {318, 317}, {320, 319}, {322, 321}, {324, 323}, {326, 325}, {334, 333}, {336, 335},
      {338, 337}, {344, 343}, {356, 349}, {357, 350}, {358, 351}, {359, 352}, {360, 353},
      {361, 354}, {362, 355}, {364, 363}, {374, 375}, {376, 377}, {388, 387}, {397, 396},
      {405, 404}, {407, 94},  {411, 410}, {428, 426}, {429, 427}, {435, 431}, {436, 432},
      {437, 433}, {438, 434}};
  return map;
}

} // namespace

int GetObjectKindImageIndex(int Kind, int Variant) {
  if (Variant < 0 || Variant > 3)
    return -1;
  Maps &m = TheMaps();
  QReadLocker lock(&m.lock);
  const auto it = m.kinds.constFind(Kind);
  return it == m.kinds.cend() ? -1 : it->images[size_t(Variant)];
}

int GetObjectKindFromImageIndex(int ImageIndex) {
  Maps &m = TheMaps();
  QReadLocker lock(&m.lock);
  return m.fromImage.value(ImageIndex, -1);
}

int GetObjectKindTreeImageIndex(int Kind) {
  Maps &m = TheMaps();
  QReadLocker lock(&m.lock);
  const auto it = m.kinds.constFind(Kind);
  return it == m.kinds.cend() ? -1 : it->tree;
}

int FolderIconToItemIcon(int FolderKind) {
  return FolderMap().value(FolderKind, -1);
}

void RegisterObjectKindImages(int Kind, int ObjectImage, int NewImage, int EditImage, int DropImage,
                              int TreeImage) {
  Maps &m = TheMaps();
  QWriteLocker lock(&m.lock);
  m.Set(Kind, ObjectImage, NewImage, EditImage, DropImage, TreeImage);
}
