#pragma once

// The dependency graph around one root object, drawn as a horizontal tree
// of boxes joined by elbow lines with arrowheads: what the root depends on
// grows to the left, what depends on the root to the right, each side
// recursively, with cycles (red) and repeated sub-trees (green) cut and
// marked. The layout is a plain model (TDepTreeLayout) that tests read
// without a screen; the view paints boxes and lines in one pass, pans by
// dragging and paints onto any painter for printing and pictures.

#include "metadata/BaseMeta.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TImageList;

// One object of the graph.
class TDepItem {
public:
  TDepItem(const QString &title, int image) : FTitle(title), FImage(image) {}
  virtual ~TDepItem() = default;

  // Records that the item depends on this one (each link once).
  void AddDep(TDepItem *item);
  // The items that depend on this one (shown to the right).
  const QList<TDepItem *> &DepsTo() const { return FDepsTo; }
  // The items this one depends on (shown to the left).
  const QList<TDepItem *> &DepsFrom() const { return FDepsFrom; }
  QString Title() const { return FTitle; }
  int Image() const { return FImage; }
  bool IsRoot() const { return FIsRoot; }

private:
  friend class TDepTreeLayout;
  friend class TDepItemHashTable;
  friend class TDepTreeView;
  QList<TDepItem *> FDepsTo;
  QList<TDepItem *> FDepsFrom;
  bool FInProgress = false;
  QString FTitle;
  int FImage;
  bool FIsRoot = false;
};

// The items of a view by (title, image), owned.
class TDepItemHashTable {
public:
  TDepItem *Find(const QString &title, int image) const;
  TDepItem *Add(const QString &title, int image);
  // A new title keeps the item's links.
  void Rename(TDepItem *item, const QString &title);
  void Clear();
  int Count() const { return int(FItems.size()); }

private:
  QHash<QPair<QString, int>, TDepItem *> FIndex;
  std::vector<std::unique_ptr<TDepItem>> FItems;
};

// One box of a layout.
struct TDepBox {
  TDepItem *Item = nullptr;
  int Prev = -1; // the box it hangs from; -1 for the root
  QRect Rect;
  int FullHeight = 0;
  bool Recurse = false;   // closes a cycle back into its path
  bool Duplicate = false; // its sub-tree is drawn elsewhere
  bool Left = false;      // on the left side of the root
};

// The layout of the graph around a root: boxes placed so that the picture
// starts at (10, 10).
class TDepTreeLayout {
public:
  // The size of an item's box (the root's bold).
  std::function<QSize(const TDepItem *item, bool root)> BoxSize;

  void Build(TDepItem *root, TDependencyType style);
  void Clear() { FBoxes.clear(); }
  const std::vector<TDepBox> &Boxes() const { return FBoxes; }
  // The largest right and bottom edges, each plus 10.
  QSize FieldSize() const;
  int RootBox() const { return FBoxes.empty() ? -1 : 0; }
  void MoveBy(int dx, int dy);

private:
  int Branch(TDepItem *item, int x, bool left, int y, int prev, TDepItem *root);

  std::vector<TDepBox> FBoxes;
  QList<TDepItem *> FDupTest;
};

class TDepTreeView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TDepTreeView(QWidget *parent = nullptr);
  ~TDepTreeView() override;

  TDepItem *Root() const { return FRoot; }
  void SetRoot(TDepItem *item);
  TDependencyType ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TDependencyType style);
  bool RootInView() const { return FRootInView; }
  void SetRootInView(bool value) { FRootInView = value; }
  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *images) { FImages = images; }
  const TDepTreeLayout &Layout() const { return FLayout; }
  // The item under the mouse while a context menu is asked for.
  TDepItem *PopupItem() const { return FPopupItem; }
  // The item whose box holds the point of the viewport; nullptr for none.
  TDepItem *ItemAt(const QPoint &viewportPos) const;
  QSize FieldSize() const { return FLayout.FieldSize(); }
  // Lays the picture out again around the same root.
  void Relayout();
  // Paints the whole picture with (dx, dy) at the painter's origin; true
  // when a box lies in the painter's visible area.
  bool Draw(QPainter *painter, int dx, int dy) const;
  // The picture can be dragged (it is larger than the view).
  bool Pannable() const;

  QColor Color = QColor(Qt::white);
  QColor LineColor = QColor(Qt::black);
  QColor DuplicationColor = QColor(0xC0, 0xDC, 0xC0);
  QColor HighlightColor = QColor(0xA6, 0xCA, 0xF0);
  QColor RecursionColor = QColor(0xFF, 0xFF, 0xE1);
  // The colour of the titles; without one, the palette's text colour.
  QColor FontColor;

  std::function<void(TDepTreeView *sender, TDepItem *item)> OnItemClick;
  std::function<void(TDepTreeView *sender, TDepItem *item)> OnItemDblClick;
  // Before a box writes its title; clearing drawText keeps the default text out.
  std::function<void(TDepItem *item, const QRect &textRect, QPainter *painter, bool &drawText)>
      OnDrawText;
  std::function<void(TDepTreeView *sender, const QPoint &viewportPos)> OnContextPopup;

protected:
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

protected:
  // Forgets the boxes (their items are about to go).
  void ClearLayout();

private:
  QSize BoxSize(const TDepItem *item, bool root) const;
  void PaintBox(QPainter *painter, const TDepBox &box) const;
  void PaintLine(QPainter *painter, const TDepBox &box) const;
  void UpdateScrollBars();
  int BoxAt(const QPoint &viewportPos) const;

  // The palette's colours that Color and LineColor were taken from.
  QColor FPaletteBase;
  QColor FPaletteText;
  TDepItem *FRoot = nullptr;
  TDependencyType FViewStyle = dtBoth;
  bool FRootInView = true;
  TImageList *FImages = nullptr;
  TDepTreeLayout FLayout;
  TDepItem *FPopupItem = nullptr;
  int FPressedBox = -1;
  TDepItem *FClickedItem = nullptr; // the item of the last click, for a double click
  QPoint FPanStart;
  QPoint FScrollStart;
  bool FPanning = false;
};

// The view with its item store: a flat list of pairs (an object and an
// object it depends on) fills it; any item can then become the root.
class TImgObjDepTreeView : public TDepTreeView {
  Q_OBJECT
public:
  using TDepTreeView::TDepTreeView;
  ~TImgObjDepTreeView() override;

  // The first depends on the second.
  void AddDependency(const QString &name, int imgIdx, const QString &depFromName,
                     int depFromImgIdx);
  TDepItem *FindItem(const QString &name, int imgIndex) const;
  TDepItem *NewItem(const QString &name, int imgIndex);
  // The item becomes the root; false (and no change) without one.
  bool SetCurrentObject(const QString &name, int imgIdx);
  // A renamed object keeps its box and links.
  void RenameItem(TDepItem *item, const QString &title);
  void ClearTree();
  const TDepItemHashTable &Items() const { return FDepItemHashTable; }

private:
  TDepItemHashTable FDepItemHashTable;
};
