#pragma once

#include <QObject>

class TImageList;

// The program's shared image lists: menu and toolbar images, object-kind
// images small and large, and the small lists of a few controls. Bar menus
// take one image list only, so the object-kind images are appended to the
// menu images when the module is made; MenuImageIndex translates an
// object-kind index into the menu list. The pictures are SVG, so they stay
// sharp at any pixel density; an index without a picture of its own holds a
// null image (nothing is drawn, nothing fails).
class TdmImages : public QObject {
  Q_OBJECT
public:
  // Sizes of the stored lists, in images.
  static constexpr int MenuImageCount = 920;
  static constexpr int ObjectImageCount = 439;
  static constexpr int LargeObjectCount = 109;

  // DataModuleCreate: the lists filled, then the object-kind images
  // appended to the menu images.
  explicit TdmImages(QObject *parent = nullptr);

  TImageList *MenuImages() const { return FMenuImages; }
  TImageList *ImageList() const { return FImageList; }
  TImageList *LargeObjects() const { return FLargeObjects; }
  TImageList *ilTools() const { return FTools; }
  TImageList *ilGutter() const { return FGutter; }
  TImageList *ilStyles() const { return FStyles; }
  TImageList *ilActions() const { return FActions; }
  TImageList *ilBands() const { return FBands; }
  TImageList *ilBarStyles() const { return FBarStyles; }
  TImageList *ilDaigram() const { return FDiagram; }

  // -1 for a negative index, else the index of the same object-kind
  // picture in MenuImages.
  int MenuImageIndex(int Index) const { return Index < 0 ? -1 : Index + FMenuBase; }
  int MenuBase() const { return FMenuBase; }
  // The first call appends the list's images to MenuImages and remembers
  // where they start; later calls do nothing.
  void LoadReportImages(TImageList *Images);
  int ReportBase() const { return FReportBase; }
  bool ReportImagesLoaded() const { return FReportImagesLoaded; }

private:
  TImageList *FMenuImages;
  TImageList *FImageList;
  TImageList *FLargeObjects;
  TImageList *FTools;
  TImageList *FGutter;
  TImageList *FStyles;
  TImageList *FActions;
  TImageList *FBands;
  TImageList *FBarStyles;
  TImageList *FDiagram;
  int FMenuBase = 0;
  int FReportBase = 0;
  bool FReportImagesLoaded = false;
};

// The one module of the process, made on first use.
TdmImages *dmImages();
