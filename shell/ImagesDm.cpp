#include "shell/ImagesDm.h"

#include "platform/ui/ImageList.h"

namespace {

// A list of exactly Count images; indexes without a picture stay null.
void SizeList(TImageList *List, int Count) {
  if (List->Count() < Count)
    List->SetIcon(Count - 1, List->Icon(Count - 1));
}

// The program's pictures are numbered as the shared list numbers them:
// object kinds below the menu pictures' range, menu pictures from 500 on.
constexpr int FirstMenuPicture = 500;

void CopyPictures(TImageList *To, int From, int Below) {
  TImageList *pictures = SharedMenuImages();
  for (int i = From; i < Below && i < pictures->Count(); ++i)
    if (pictures->HasImage(i))
      To->SetIcon(i, pictures->Icon(i));
}

const char *const BarStylePictures[] = {"BARSTYLE0", "BARSTYLE1", "BARSTYLE2"};

// The report bands by their kind (the engine's band code): a sheet with the
// band at its place, coloured by the family it belongs to.
constexpr int BandPictures[] = {0, 1, 2, 3, 4, 5, 6, 8, 11, 13, 14};

} // namespace

TdmImages::TdmImages(QObject *parent)
    : QObject(parent), FMenuImages(new TImageList(QSize(16, 16), this)),
      FImageList(new TImageList(QSize(16, 16), this)),
      FLargeObjects(new TImageList(QSize(32, 32), this)),
      FTools(new TImageList(QSize(16, 16), this)), FGutter(new TImageList(QSize(11, 14), this)),
      FStyles(new TImageList(QSize(90, 128), this)), FActions(new TImageList(QSize(32, 16), this)),
      FBands(new TImageList(QSize(16, 16), this)), FBarStyles(new TImageList(QSize(90, 60), this)),
      FDiagram(new TImageList(QSize(32, 32), this)) {
  CopyPictures(FMenuImages, FirstMenuPicture, MenuImageCount);
  SizeList(FMenuImages, MenuImageCount);
  CopyPictures(FImageList, 0, ObjectImageCount);
  SizeList(FImageList, ObjectImageCount);
  CopyPictures(FLargeObjects, 0, LargeObjectCount);
  SizeList(FLargeObjects, LargeObjectCount);
  for (int i = 0; i < 3; ++i)
    FBarStyles->SetIcon(
        i, QIcon(QStringLiteral(":/images/res/%1.svg").arg(QLatin1String(BarStylePictures[i]))));
  SizeList(FTools, 4);
  SizeList(FGutter, 6);
  SizeList(FStyles, 6);
  SizeList(FActions, 5);
  for (int code : BandPictures)
    FBands->SetIcon(code, QIcon(QStringLiteral(":/images/res/BAND%1.svg").arg(code)));
  SizeList(FBands, 20);
  SizeList(FDiagram, 18);
  // The plan diagram's nodes: a query block, a table, a derived or
  // temporary table.
  for (const auto &[index, picture] : {std::pair{0, 507}, std::pair{1, 2}, std::pair{2, 28}})
    if (SharedMenuImages()->HasImage(picture))
      FDiagram->SetIcon(index, SharedMenuImages()->Icon(picture));

  FMenuBase = FMenuImages->Count();
  for (int i = 0; i < FImageList->Count(); ++i)
    FMenuImages->Add(FImageList->Icon(i));
}

void TdmImages::LoadReportImages(TImageList *Images) {
  if (FReportImagesLoaded || !Images)
    return;
  FReportBase = FMenuImages->Count();
  for (int i = 0; i < Images->Count(); ++i)
    FMenuImages->Add(Images->Icon(i));
  FReportImagesLoaded = true;
}

TdmImages *dmImages() {
  static TdmImages *module = new TdmImages();
  return module;
}
