/*
 * Keeps a graph of named items, lays out the part reachable from one root as boxes, and paints,
 * scrolls and hit-tests them. Linking items draws nothing: a picture appears once SetRoot,
 * SetViewStyle or Relayout has run the layout, which then serves painting, mouse look-ups and
 * scroll ranges alike. Boxes point at items owned by the hash table and refer to each other by
 * index, so root and boxes must be dropped before the items are freed. A pressed box is remembered
 * by index only until the release, since a click handler may rebuild the layout.
 */
#include "frames/DepTreeView.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/ReadableColour.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

// --- items --------------------------------------------------------------------

void TDepItem::AddDep(TDepItem *item) {
  if (!item)
    return;
  // Both ends are written, so a link can be followed either way: table->AddDep(view) puts view
  // into the table's FDepsTo and table into the view's FDepsFrom. Repeating the call changes
  // neither list.
  if (!FDepsTo.contains(item))
    FDepsTo.append(item);
  if (!item->FDepsFrom.contains(this))
    item->FDepsFrom.append(this);
}

TDepItem *TDepItemHashTable::Find(const QString &title, int image) const {
  return FIndex.value({title, image}, nullptr);
}

// Does not look for an existing entry: a second item with the same title and image would take over
// the index slot, so AddDependency calls Find first.
TDepItem *TDepItemHashTable::Add(const QString &title, int image) {
  // Each item has its own allocation, so links, boxes and index entries stay valid when the vector
  // grows.
  FItems.push_back(std::make_unique<TDepItem>(title, image));
  TDepItem *item = FItems.back().get();
  FIndex.insert({title, image}, item);
  return item;
}

void TDepItemHashTable::Rename(TDepItem *item, const QString &title) {
  // The key is built from the old title, so the entry has to go before FTitle changes.
  FIndex.remove({item->FTitle, item->FImage});
  item->FTitle = title;
  FIndex.insert({title, item->FImage}, item);
}

void TDepItemHashTable::Clear() {
  FIndex.clear();
  FItems.clear();
}

// --- layout -------------------------------------------------------------------

int TDepTreeLayout::Branch(TDepItem *item, int x, bool left, int y, int prev, TDepItem *root) {
  const QSize size = BoxSize ? BoxSize(item, item == root) : QSize(50, 20);
  const int boxLeft = left ? x - size.width() : x;
  // x is the box edge that faces the root: the left edge on the right side, the right edge on the
  // left side. A root 50 wide at x 0 puts its right-hand children at 0 + 50 + 20 = 70.
  const int childX = left ? boxLeft - 20 : x + size.width() + 20;
  const QList<TDepItem *> &children = left ? item->FDepsFrom : item->FDepsTo;
  // The box is stored before its children so that they can name it in Prev. The recursion may
  // reallocate FBoxes, hence an index here and a fresh reference after the loop.
  const int index = int(FBoxes.size());
  TDepBox box;
  box.Item = item;
  box.Prev = prev;
  box.Left = left;
  FBoxes.push_back(box);
  int full = size.height();
  // FInProgress marks the items on the path being walked, so meeting one again is a cycle. It is
  // tested first because such an item is also in FDupTest and would otherwise pass for a mere
  // repeat.
  if (item->FInProgress) {
    FBoxes[size_t(index)].Recurse = true;
  } else if (!children.isEmpty() && FDupTest.contains(item)) {
    FBoxes[size_t(index)].Duplicate = true;
  } else if (!children.isEmpty()) {
    item->FInProgress = true;
    FDupTest.append(item);
    // Children are stacked with gaps of 10: three leaves 20 high take 20 + 10 + 20 + 10 + 20 = 80.
    int total = 0;
    for (int i = 0; i < children.size(); ++i) {
      if (i > 0)
        total += 10;
      const int child = Branch(children[i], childX, left, y + total, index, root);
      total += FBoxes[size_t(child)].FullHeight;
    }
    item->FInProgress = false;
    full = total;
  }
  TDepBox &placed = FBoxes[size_t(index)];
  placed.FullHeight = full;
  // Centres the box on the height of its sub-tree: 20 high beside 80, it sits 30 below y.
  placed.Rect = QRect(boxLeft, y + (full - size.height()) / 2, size.width(), size.height());
  return index;
}

void TDepTreeLayout::Build(TDepItem *root, TDependencyType style) {
  FBoxes.clear();
  FDupTest.clear();
  if (!root)
    return;
  if (style == dtDependent) {
    Branch(root, 0, true, 0, -1, root);
  } else {
    Branch(root, 0, false, 0, -1, root);
    if (style == dtBoth) {
      // The left side follows other links. A root with children on the right is already listed,
      // and without the clearing it would be marked as a repeat and get no left side.
      FDupTest.clear();
      const int second = int(FBoxes.size());
      // With the root's width as its right edge, the second root box gets left 0 like the first,
      // so the two can differ only in height.
      Branch(root, FBoxes[0].Rect.width(), true, 0, -1, root);
      // The second root box lies on the first: its boxes move to the first
      // one's height and hang from it.
      const int dy = FBoxes[0].Rect.top() - FBoxes[size_t(second)].Rect.top();
      // Erasing the second root moves later indices down by one: if it is box 3, a Prev of 5
      // becomes 4 and a Prev of 3 becomes 0.
      for (size_t i = size_t(second) + 1; i < FBoxes.size(); ++i) {
        FBoxes[i].Rect.translate(0, dy);
        if (FBoxes[i].Prev == second)
          FBoxes[i].Prev = 0;
        else if (FBoxes[i].Prev > second)
          --FBoxes[i].Prev;
      }
      FBoxes.erase(FBoxes.begin() + second);
    }
  }
  // Left-hand boxes have negative x, and a left side taller than the right reaches negative y.
  // With 80 on the left against 20 on the right and a root 20 high, dy is -30, so the picture
  // moves down by 40.
  int minX = 0, minY = 0;
  for (const TDepBox &box : FBoxes) {
    minX = std::min(minX, box.Rect.left());
    minY = std::min(minY, box.Rect.top());
  }
  MoveBy(10 - minX, 10 - minY);
}

void TDepTreeLayout::MoveBy(int dx, int dy) {
  for (TDepBox &box : FBoxes)
    box.Rect.translate(dx, dy);
}

QSize TDepTreeLayout::FieldSize() const {
  int right = 0, bottom = 0;
  for (const TDepBox &box : FBoxes) {
    // QRect::right() is the last column inside the box: one at 10 and 50 wide gives 59 + 1 = 60,
    // and so a field 70 wide.
    right = std::max(right, box.Rect.right() + 1);
    bottom = std::max(bottom, box.Rect.bottom() + 1);
  }
  return FBoxes.empty() ? QSize(0, 0) : QSize(right + 10, bottom + 10);
}

// --- the view -----------------------------------------------------------------

TDepTreeView::TDepTreeView(QWidget *parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("dtvDep"));
  resize(200, 200);
  setFrameShape(QFrame::NoFrame);
  const QPalette pal = palette();
  Color = FPaletteBase = pal.color(QPalette::Base);
  LineColor = FPaletteText = pal.color(QPalette::Text);
  FLayout.BoxSize = [this](const TDepItem *item, bool root) { return BoxSize(item, root); };
  // Without tracking, move events come only while a button is held, which is enough for panning.
  viewport()->setMouseTracking(false);
}

TDepTreeView::~TDepTreeView() = default;

void TDepTreeView::changeEvent(QEvent *event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::PaletteChange)
    return;
  // A new skin: the colours that came from the old palette follow it; those
  // set from outside stay.
  const QPalette pal = palette();
  if (Color == FPaletteBase)
    Color = pal.color(QPalette::Base);
  if (LineColor == FPaletteText)
    LineColor = pal.color(QPalette::Text);
  // Stored after both comparisons, which need the colours of the old palette.
  FPaletteBase = pal.color(QPalette::Base);
  FPaletteText = pal.color(QPalette::Text);
  viewport()->update();
}

QSize TDepTreeView::BoxSize(const TDepItem *item, bool root) const {
  QFont f = font();
  // Font weight and image test must match PaintBox, or titles no longer fit. A title 60 wide with
  // an image 16 wide gives 60 + 16 + 12 = 88; PaintBox starts the text at 22 and has 64 left for
  // it.
  f.setBold(root);
  const QFontMetrics metrics(f);
  const int textWidth = metrics.horizontalAdvance(item->Title());
  int width = textWidth + 8;
  int height = metrics.height() + 8;
  if (FImages && item->Image() >= 0 && FImages->HasImage(item->Image())) {
    width = textWidth + FImages->Width() + 12;
    height = std::max(height, FImages->Height() + 4);
  }
  return QSize(std::max(width, 50), std::max(height, 20));
}

// Giving the current root again does nothing, so links added since then show only after Relayout.
// With nullptr the old boxes stay until ClearLayout. The previous root is written to, so it must
// still exist.
void TDepTreeView::SetRoot(TDepItem *item) {
  if (item == FRoot)
    return;
  if (FRoot)
    FRoot->FIsRoot = false;
  FRoot = item;
  if (FRoot) {
    FRoot->FIsRoot = true;
    Relayout();
  }
}

void TDepTreeView::SetViewStyle(TDependencyType style) {
  if (style == FViewStyle)
    return;
  FViewStyle = style;
  if (FRoot)
    Relayout();
}

void TDepTreeView::Relayout() {
  FLayout.Build(FRoot, FViewStyle);
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  // The ranges come before the centring because setValue clamps to them. A root centred at 400 in
  // a view 300 wide scrolls to 400 - 150 = 250.
  UpdateScrollBars();
  if (FRootInView && FLayout.RootBox() >= 0) {
    const QRect root = FLayout.Boxes()[0].Rect;
    horizontalScrollBar()->setValue(std::max(0, root.center().x() - viewport()->width() / 2));
    verticalScrollBar()->setValue(std::max(0, root.center().y() - viewport()->height() / 2));
  }
  viewport()->update();
}

void TDepTreeView::ClearLayout() {
  FLayout.Clear();
  UpdateScrollBars();
  viewport()->update();
}

void TDepTreeView::UpdateScrollBars() {
  const QSize field = FieldSize();
  // The range is what does not fit: a field of 700 in a view of 500 gives 0 to 200. A picture that
  // fits gives 0, which also turns panning off.
  horizontalScrollBar()->setRange(0, std::max(0, field.width() - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, field.height() - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
  viewport()->setCursor(Pannable() ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

bool TDepTreeView::Pannable() const {
  return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

void TDepTreeView::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TDepTreeView::PaintLine(QPainter *painter, const TDepBox &box) const {
  const std::vector<TDepBox> &boxes = FLayout.Boxes();
  if (box.Prev < 0)
    return;
  const TDepBox &parent = boxes[size_t(box.Prev)];
  // The line runs from the left box of the two to the right one on both sides of the root, so the
  // arrowhead points at the dependent item.
  const QRect &l = box.Left ? box.Rect : parent.Rect;
  const QRect &r = box.Left ? parent.Rect : box.Rect;
  const int h = box.Rect.height() / 2;
  const int right = l.right() + 1;
  const int mid = (right + r.left()) / 2;
  // Holds for the root met again in a cycle, as its own box has already returned above. Such a box
  // has an arrowhead but no line in dtDependent, and a line but no arrowhead in dtDependOn.
  const bool rootAgain = box.Item == FRoot;
  const bool line = !(rootAgain && FViewStyle == dtDependent);
  const bool arrow = !(rootAgain && FViewStyle == dtDependOn);
  painter->setPen(LineColor);
  if (line) {
    painter->drawLine(right, l.top() + h, mid, l.top() + h);
    painter->drawLine(mid, l.top() + h, mid, r.top() + h);
    painter->drawLine(mid, r.top() + h, r.left(), r.top() + h);
  }
  if (arrow) {
    const QPoint tip(r.left(), r.top() + h);
    painter->drawLine(tip, tip + QPoint(-6, 2));
    painter->drawLine(tip, tip + QPoint(-6, -2));
  }
  if (box.Recurse || box.Duplicate) {
    // The cut: a stub on the outer side ending in a cross.
    const int y = box.Rect.top() + box.Rect.height() / 2;
    const int from = box.Left ? box.Rect.left() : box.Rect.right() + 1;
    const int to = box.Left ? from - 5 : from + 5;
    painter->drawLine(from, y, to, y);
    painter->drawLine(to - 2, y - 2, to + 3, y + 3);
    painter->drawLine(to - 2, y + 2, to + 3, y - 3);
  }
}

void TDepTreeView::PaintBox(QPainter *painter, const TDepBox &box) const {
  // A root met again has a Prev, so it is painted as a cycle and not as a second root.
  const bool root = box.Item == FRoot && box.Prev < 0;
  QColor pen = LineColor;
  QColor fill = Color;
  if (root) {
    pen = Qt::blue;
    fill = HighlightColor;
  } else if (box.Recurse) {
    pen = Qt::red;
    fill = RecursionColor;
  } else if (box.Duplicate) {
    pen = QColor(0, 128, 0);
    fill = DuplicationColor;
  }
  painter->setPen(pen);
  painter->setBrush(fill);
  // A one-pixel outline reaches one pixel past the width and height it is given, so the rectangle
  // is shrunk to stay inside Rect.
  painter->drawRect(box.Rect.adjusted(0, 0, -1, -1));
  int textX = 4;
  if (FImages && box.Item->Image() >= 0 && FImages->HasImage(box.Item->Image())) {
    const QPixmap image = FImages->Pixmap(box.Item->Image());
    painter->drawPixmap(box.Rect.left() + 2,
                        box.Rect.top() + (box.Rect.height() - image.height()) / 2, image);
    textX = FImages->Width() + 4 + 2;
  }
  QFont f = font();
  f.setBold(root);
  painter->setFont(f);
  const QRect textRect = box.Rect.adjusted(textX, 4, -2, -2);
  // The text colour, or a shade of it that reads on the box: the root's,
  // a cycle's and a repeat's fills are light in either skin.
  painter->setPen(
      ReadableColour(FontColor.isValid() ? FontColor : palette().color(QPalette::Text), fill));
  bool drawText = true;
  // Pen and font are already set, so a handler that writes the title itself can use them.
  if (OnDrawText)
    OnDrawText(box.Item, textRect, painter, drawText);
  if (drawText)
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop, box.Item->Title());
}

bool TDepTreeView::Draw(QPainter *painter, int dx, int dy) const {
  painter->save();
  painter->translate(-dx, -dy);
  // What the device shows, in the picture's coordinates.
  QRect visible;
  // Taken after the translation and so in layout coordinates: with dx 100, an unscaled device 500
  // wide shows 100 to 600. It only decides the result; boxes outside it are painted too.
  if (painter->hasClipping())
    visible = painter->clipBoundingRect().toAlignedRect();
  else if (QPaintDevice *device = painter->device())
    visible =
        painter->transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
  bool shown = false;
  // Lines go first so that the boxes cover whatever crosses them.
  for (const TDepBox &box : FLayout.Boxes())
    PaintLine(painter, box);
  for (const TDepBox &box : FLayout.Boxes()) {
    PaintBox(painter, box);
    shown = shown || visible.intersects(box.Rect);
  }
  painter->restore();
  return shown;
}

void TDepTreeView::paintEvent(QPaintEvent *) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), Color);
  Draw(&painter, horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int TDepTreeView::BoxAt(const QPoint &viewportPos) const {
  const QPoint p =
      viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const std::vector<TDepBox> &boxes = FLayout.Boxes();
  // Later boxes are painted on top, so the search runs backwards to find the visible one where two
  // overlap.
  for (int i = int(boxes.size()) - 1; i >= 0; --i)
    if (boxes[size_t(i)].Rect.contains(p))
      return i;
  return -1;
}

TDepItem *TDepTreeView::ItemAt(const QPoint &viewportPos) const {
  const int box = BoxAt(viewportPos);
  return box < 0 ? nullptr : FLayout.Boxes()[size_t(box)].Item;
}

void TDepTreeView::mousePressEvent(QMouseEvent *event) {
  setFocus();
  if (event->button() != Qt::LeftButton)
    return;
  FPressedBox = BoxAt(event->position().toPoint());
  FClickedItem = nullptr;
  if (FPressedBox < 0 && Pannable()) {
    FPanning = true;
    FPanStart = event->position().toPoint();
    FScrollStart = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->setCursor(Qt::ClosedHandCursor);
  }
}

void TDepTreeView::mouseMoveEvent(QMouseEvent *event) {
  if (!FPanning)
    return;
  // Measured from the press and not from the last move, so the picture stays tied to the mouse
  // even after a bar has hit its limit.
  const QPoint moved = event->position().toPoint() - FPanStart;
  horizontalScrollBar()->setValue(FScrollStart.x() - moved.x());
  verticalScrollBar()->setValue(FScrollStart.y() - moved.y());
}

void TDepTreeView::mouseReleaseEvent(QMouseEvent *event) {
  if (FPanning) {
    FPanning = false;
    viewport()->setCursor(Pannable() ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return;
  }
  if (event->button() == Qt::LeftButton && FPressedBox >= 0 &&
      BoxAt(event->position().toPoint()) == FPressedBox && OnItemClick) {
    TDepItem *item = FLayout.Boxes()[size_t(FPressedBox)].Item;
    // Settled before the handler runs: it may set a new root and rebuild the boxes, after which
    // the index means nothing.
    FPressedBox = -1;
    FClickedItem = item;
    OnItemClick(this, item);
  }
  FPressedBox = -1;
}

void TDepTreeView::mouseDoubleClickEvent(QMouseEvent *event) {
  // The first click of the two may have made its box the root and laid the
  // picture out anew, so that another box, or none, stands under the mouse
  // now: the double click opens the item that was clicked.
  TDepItem *item = ItemAt(event->position().toPoint());
  // FClickedItem is only compared with the items of the present boxes and never read, so it may
  // have been freed by now. If no box holds it, the item under the mouse is taken. Qt delivers the
  // second press as this event, so FPressedBox stays -1 and the next release reports no click.
  for (const TDepBox &box : FLayout.Boxes())
    if (FClickedItem && box.Item == FClickedItem) {
      item = FClickedItem;
      break;
    }
  FClickedItem = nullptr;
  if (item && OnItemDblClick)
    OnItemDblClick(this, item);
}

void TDepTreeView::contextMenuEvent(QContextMenuEvent *event) {
  // Set only while the handler runs; whoever needs the item later has to fetch it during the call.
  FPopupItem = ItemAt(event->pos());
  if (OnContextPopup)
    OnContextPopup(this, event->pos());
  FPopupItem = nullptr;
}

void TDepTreeView::wheelEvent(QWheelEvent *event) {
  // A wheel notch counts 120, so each one scrolls 3 * 20 = 60 pixels.
  const int lines = event->angleDelta().y() / 120;
  verticalScrollBar()->setValue(verticalScrollBar()->value() - lines * 3 * 20);
}

// --- the view with its items --------------------------------------------------

TImgObjDepTreeView::~TImgObjDepTreeView() {
  // The item table is destroyed before the base part, which still holds the root and the boxes, so
  // they are let go here.
  ClearTree();
}

TDepItem *TImgObjDepTreeView::FindItem(const QString &name, int imgIndex) const {
  return FDepItemHashTable.Find(name, imgIndex);
}

TDepItem *TImgObjDepTreeView::NewItem(const QString &name, int imgIndex) {
  return FDepItemHashTable.Add(name, imgIndex);
}

void TImgObjDepTreeView::AddDependency(const QString &name, int imgIdx, const QString &depFromName,
                                       int depFromImgIdx) {
  // Creates whichever end is unknown but does not lay out, so a whole list can be loaded before
  // SetCurrentObject shows it. The same name with another image is another item.
  TDepItem *item = FindItem(name, imgIdx);
  if (!item)
    item = NewItem(name, imgIdx);
  TDepItem *from = FindItem(depFromName, depFromImgIdx);
  if (!from)
    from = NewItem(depFromName, depFromImgIdx);
  from->AddDep(item);
}

bool TImgObjDepTreeView::SetCurrentObject(const QString &name, int imgIdx) {
  TDepItem *item = FindItem(name, imgIdx);
  if (!item)
    return false;
  SetRoot(item);
  return true;
}

void TImgObjDepTreeView::RenameItem(TDepItem *item, const QString &title) {
  FDepItemHashTable.Rename(item, title);
  // Box widths follow the titles, so a rename can shift the boxes further out.
  Relayout();
}

void TImgObjDepTreeView::ClearTree() {
  // SetRoot writes to the old root and the boxes point at items, so the items are freed last.
  SetRoot(nullptr);
  ClearLayout();
  FDepItemHashTable.Clear();
}
