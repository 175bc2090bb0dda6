/*
 * Draws a query plan as a tree that grows from left to right, with pictures for nodes, captions
 * below them and connectors between. Nodes hold grid positions: the column is the depth and the
 * line is set by the layout; pixels are computed from these when needed. Changes to the structure
 * run between BeginUpdate and EndUpdate, and the outermost EndUpdate lays out the grid, sets the
 * scroll ranges and repaints. Painting and hit testing read that same grid. Mouse moves pan the
 * view or show a hint with the full caption, passed through the application's hint handler, which
 * several trees can chain.
 */
#include "sqlwindows/PlanTree.h"

#include "platform/ui/ImageList.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>

#include <algorithm>

namespace {

const QColor ConnectorShadow(0x80, 0x80, 0x80);

QString Dots() {
  return QStringLiteral("...");
}

} // namespace

// --- TPlanNode -------------------------------------------------------------------------

TPlanNode::TPlanNode(TCustomPlanTree *Owner, TPlanNode *Parent)
    : FOwner(Owner), FParent(Parent), FVertLevel(Parent ? Parent->FVertLevel + 1 : 0) {}

int TPlanNode::Left() const {
  // Each column takes a node width plus a gap, with one more gap at the left edge. With width 32
  // and gap 16, depth 1 starts at 48 * 1 + 16 = 64.
  return (FOwner->FNodeWidth + FOwner->FHorRange) * FVertLevel + FOwner->FHorRange;
}

int TPlanNode::Top() const {
  return (FOwner->FNodeHeight + FOwner->FVertRange) * FHorLevel + FOwner->FVertRange;
}

int TPlanNode::Width() const {
  return FOwner->FNodeWidth;
}

int TPlanNode::Height() const {
  return FOwner->FNodeHeight;
}

QRect TPlanNode::CaptionBounds() const {
  if (!FOwner->HasSurface())
    return QRect();
  const QSize text = FOwner->CaptionTextSize(this);
  const int limit = FOwner->CaptionWidthLimit();
  const int top = Top() + FOwner->FNodeHeight + 2;
  int left, right;
  // A caption is centred under its picture and may be wider than it. For a node at 64 with width
  // 32, a text of 20 spans 70 to 90; a text of 50 under a limit of 40 spans 60 to 100.
  if (text.width() <= limit) {
    left = Left() + (FOwner->FNodeWidth - text.width()) / 2;
    right = left + text.width();
  } else {
    left = Left() + (FOwner->FNodeWidth - limit) / 2;
    right = left + limit;
  }
  const int bottom = top + std::min(text.height(), FOwner->CaptionHeightLimit());
  // Right and bottom edges are exclusive, as the hit test reads them.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TPlanNode::SetSelected(bool Value) {
  if (Value == FSelected)
    return;
  // The tree changes the flag, not the node, so that at most one node is selected and the
  // selection events run. The query event may refuse, and then FSelected stays false.
  FOwner->SetSelected(Value ? this : nullptr);
}

void TPlanNode::SetImageIndex(int Value) {
  FImageIndex = Value;
  FOwner->RedrawNode(this);
}

void TPlanNode::SetCaption(const QString &Value) {
  // FCaption keeps the whole text for the hint; FDivCaption holds the lines that are measured and
  // drawn.
  FCaption = Value;
  FDivCaption.clear();
  QString line;
  for (int i = 0; i < Value.size(); ++i) {
    const QChar c = Value.at(i);
    // A carriage return ends a line, and a line feed right after it is swallowed. A line feed on
    // its own stays in the line.
    if (c == QLatin1Char('\r')) {
      FDivCaption << line;
      line.clear();
      if (i + 1 < Value.size() && Value.at(i + 1) == QLatin1Char('\n'))
        ++i;
    } else {
      line += c;
    }
  }
  FDivCaption << line;
  // An empty line ends the caption.
  for (int i = 0; i < FDivCaption.size(); ++i)
    if (FDivCaption.at(i).isEmpty()) {
      // "A", "B", "", "C" is cut to "A", "B". An empty caption leaves no lines at all, so its text
      // height is 0.
      FDivCaption = FDivCaption.mid(0, i);
      break;
    }
  FOwner->RedrawNode(this);
}

TPlanNode *TPlanNode::AddChild() {
  // The pair makes the new node part of the layout at once, or at the end of an outer update when
  // many nodes are added.
  FOwner->BeginUpdate();
  auto *node = new TPlanNode(FOwner, this);
  // The tree's FList holds every node and is what the destructor and Clear delete from; FItems
  // only records the children in order.
  FOwner->FList.push_back(node);
  FItems.push_back(node);
  FOwner->EndUpdate();
  return node;
}

void TPlanNode::Delete() {
  FOwner->DeleteNode(this, true);
}

void TPlanNode::Show() {
  QScrollBar *h = FOwner->horizontalScrollBar();
  QScrollBar *v = FOwner->verticalScrollBar();
  const int width = FOwner->viewport()->width();
  const int height = FOwner->viewport()->height();
  // Scrolls just far enough to bring the picture into view, and not at all when it is there
  // already. The left edge is tested first, so it wins when the viewport is narrower than the
  // node.
  if (Left() < h->value())
    h->setValue(Left() - FOwner->FHorRange / 2);
  else if (Left() + Width() - h->value() > width)
    h->setValue(Left() + Width() + FOwner->FHorRange / 2 - width);
  if (Top() < v->value())
    v->setValue(Top());
  else if (Top() + Height() - v->value() > height)
    v->setValue(Top() + Height() + FOwner->FVertRange - height);
}

// --- TPlanMatrix -----------------------------------------------------------------------

void TPlanMatrix::Append(TPlanNode *Node) {
  const auto column = static_cast<size_t>(Node->FVertLevel);
  if (FArray.size() <= column)
    FArray.resize(column + 1);
  std::vector<TPlanNode *> &nodes = FArray[column];
  // FLeft and FRight link neighbours within one column: the node above and the node below.
  // CompactNode reads FLeft to find the free lines over a node.
  Node->FLeft = nodes.empty() ? nullptr : nodes.back();
  Node->FRight = nullptr;
  if (Node->FLeft)
    Node->FLeft->FRight = Node;
  nodes.push_back(Node);
}

int TPlanMatrix::NextFreeLine(int Column) const {
  if (Column >= ColumnCount() || FArray[Column].empty())
    return 0;
  // Nodes are appended from top to bottom, so the last one in a column has its highest line.
  return FArray[Column].back()->FHorLevel + 1;
}

int TPlanMatrix::LineCount() const {
  int lines = 0;
  for (const auto &column : FArray)
    if (!column.empty())
      lines = std::max(lines, column.back()->FHorLevel + 1);
  return lines;
}

TPlanNode *TPlanMatrix::NodeAt(int Column, int Line) const {
  if (Column < 0 || Column >= ColumnCount())
    return nullptr;
  // Lines can be missing in a column, so the line number cannot serve as an index.
  for (TPlanNode *node : FArray[Column])
    if (node->FHorLevel == Line)
      return node;
  return nullptr;
}

// --- TCustomPlanTree -------------------------------------------------------------------

TCustomPlanTree::TCustomPlanTree(QWidget *Parent) : QAbstractScrollArea(Parent) {
  // Without tracking, moves arrive only while a button is down, and hovering would show neither
  // the pointing hand nor a hint.
  viewport()->setMouseTracking(true);
  setMouseTracking(true);
  SetCursorNumber(crPanFree);
  UpdateSurface();
}

TCustomPlanTree::~TCustomPlanTree() {
  // Nothing draws or hit-tests from here on.
  FDestroying = true;
  // The installed handler captures this tree, so it has to leave the chain before the tree is
  // gone.
  if (FHooked)
    RestoreApplicationShowHintEvent(TApplicationHint::Instance());
  if (FHintNode && FHintWindow && TApplicationHint::Instance()->HintWindow() == FHintWindow)
    TApplicationHint::Instance()->CancelHint();
  FImages = nullptr;
  for (TPlanNode *node : FList)
    delete node;
  FList.clear();
  FItems.clear();
  delete FHintWindow;
}

TPlanNode *TCustomPlanTree::Add() {
  BeginUpdate();
  auto *node = new TPlanNode(this, nullptr);
  FList.push_back(node);
  FItems.push_back(node);
  EndUpdate();
  return node;
}

void TCustomPlanTree::DeleteNode(TPlanNode *Node, bool Notify) {
  // The event runs first, while the node still has its parent and children.
  if (Notify && OnDeletion)
    OnDeletion(this, Node);
  BeginUpdate();
  // Selection and hint both keep a pointer to the node and must let go of it before the delete.
  // Dropping the selection still raises OnSelection.
  if (FSelected == Node)
    SetSelected(nullptr);
  if (FHintNode == Node)
    CancelNodeHint();
  if (TPlanNode *parent = Node->FParent) {
    auto &siblings = parent->FItems;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), Node), siblings.end());
    Node->FParent = nullptr;
  }
  // Each child takes itself out of this list during its own deletion, which is what ends the loop.
  // The nested updates only count, so the layout runs once, after the whole subtree is gone.
  while (!Node->FItems.empty())
    DeleteNode(Node->FItems.back(), Notify);
  FList.erase(std::remove(FList.begin(), FList.end(), Node), FList.end());
  // Only roots are in this list; for other nodes the call removes nothing.
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Node), FItems.end());
  delete Node;
  EndUpdate();
}

// Drops all nodes at once without raising OnDeletion or OnSelection.
void TCustomPlanTree::Clear() {
  BeginUpdate();
  CancelNodeHint();
  for (TPlanNode *node : FList)
    delete node;
  FList.clear();
  FItems.clear();
  // The matrix holds plain node pointers, so it is emptied together with the lists.
  FMatrix.Clear();
  FSelected = nullptr;
  EndUpdate();
}

void TCustomPlanTree::BeginUpdate() {
  ++FUpdateAcount;
}

void TCustomPlanTree::EndUpdate() {
  // Each call must pair with a BeginUpdate; one too many throws before the counter can go
  // negative.
  if (FUpdateAcount <= 0)
    throw EPlanUpdate(QStringLiteral("Not called TPlanTree.EndUpdate mehod"));
  if (--FUpdateAcount > 0)
    return;
  // The scroll ranges depend on the new grid, so the layout comes first.
  Layout();
  UpdateSurface();
  viewport()->update();
}

int TCustomPlanTree::PlanWidth() const {
  // One gap more than there are columns: two columns of width 32 with gap 16 need 2 * 48 + 16 =
  // 112.
  return FMatrix.ColumnCount() * (FNodeWidth + FHorRange) + FHorRange;
}

int TCustomPlanTree::PlanHeight() const {
  return FMatrix.LineCount() * (FNodeHeight + FVertRange) + FVertRange;
}

// --- layout ----------------------------------------------------------------------------

int TCustomPlanTree::PlaceNode(TPlanNode *Node, int Line) {
  // A node takes the wanted line, or a lower one if its column is already filled that far.
  Node->FHorLevel = std::max(Line, FMatrix.NextFreeLine(Node->FVertLevel));
  FMatrix.Append(Node);
  int returned = Node->FHorLevel;
  bool first = true;
  for (TPlanNode *child : Node->FItems) {
    returned = PlaceNode(child, first ? Node->FHorLevel : returned + 1);
    first = false;
  }
  return returned;
}

// Moves a subtree up by at most Gap lines, then does the same for its children. Parents go first,
// so that a child's gap is measured after its subtree has moved as one.
void TCustomPlanTree::CompactNode(TPlanNode *Node, int Gap) {
  if (Node->FLeft && Gap > 0) {
    // The first node met at each depth of the subtree is its topmost in
    // that column: the free lines above it bound the move.
    std::vector<bool> depthSeen;
    std::function<void(TPlanNode *)> limit = [&](TPlanNode *n) {
      if (Gap == 0)
        return;
      const auto depth = static_cast<size_t>(n->FVertLevel - Node->FVertLevel);
      if (depthSeen.size() <= depth)
        depthSeen.resize(depth + 1, false);
      if (!depthSeen[depth]) {
        depthSeen[depth] = true;
        const int free = n->FLeft ? n->FHorLevel - n->FLeft->FHorLevel - 1 : n->FHorLevel;
        Gap = std::min(Gap, free);
      }
      for (TPlanNode *child : n->FItems)
        limit(child);
    };
    limit(Node);
  }
  if (Gap > 0) {
    std::function<void(TPlanNode *)> move = [&](TPlanNode *n) {
      n->FHorLevel -= Gap;
      for (TPlanNode *child : n->FItems)
        move(child);
    };
    move(Node);
  }
  const TPlanNode *previous = nullptr;
  for (TPlanNode *child : Node->FItems) {
    // The first child gets gap 0, which keeps it on its parent's line; DrawNode relies on that for
    // the straight connector.
    CompactNode(child, previous ? child->FHorLevel - previous->FHorLevel - 1 : 0);
    previous = child;
  }
}

void TCustomPlanTree::Layout() {
  FMatrix.Clear();
  int returned = -1;
  for (TPlanNode *root : FItems)
    returned = PlaceNode(root, returned + 1);
  if (FMode == pmCompact) {
    const TPlanNode *previous = nullptr;
    for (TPlanNode *root : FItems) {
      CompactNode(root, previous ? root->FHorLevel - previous->FHorLevel - 1 : 0);
      previous = root;
    }
  }
}

void TCustomPlanTree::UpdateSurface() {
  // When the plan is smaller than the viewport the range is 0 to 0, so there is nothing to scroll.
  horizontalScrollBar()->setRange(0, std::max(0, PlanWidth() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setRange(0, std::max(0, PlanHeight() - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
}

void TCustomPlanTree::resizeEvent(QResizeEvent *Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // The scroll ranges depend on the viewport size and have to follow it.
  UpdateSurface();
}

QPoint TCustomPlanTree::SurfaceOffset() const {
  return QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

// --- properties ------------------------------------------------------------------------

void TCustomPlanTree::SetHorRange(int Value) {
  // The limits 16 and 1000 are themselves allowed, and a refused value leaves the old one in
  // place. No new layout is needed after a change, because nodes store grid positions and not
  // pixels.
  if (Value < 16 || Value > 1000)
    throw EPlanHorRange(
        QStringLiteral("Illegal horizontal range between plan nodes (%1)").arg(Value));
  FHorRange = Value;
  UpdateSurface();
  viewport()->update();
}

void TCustomPlanTree::SetVertRange(int Value) {
  if (Value < 8 || Value > 1000)
    throw EPlanVertRange(
        QStringLiteral("Illegal vertical range between plan nodes (%1)").arg(Value));
  FVertRange = Value;
  UpdateSurface();
  viewport()->update();
}

void TCustomPlanTree::SetImages(TImageList *Value) {
  FImages = Value;
  // Without a list the last node size stays in force. Sizes below 8 are raised to 8.
  if (Value) {
    FNodeWidth = std::max(8, Value->Width());
    FNodeHeight = std::max(8, Value->Height());
  }
  UpdateSurface();
  viewport()->update();
}

void TCustomPlanTree::SetMode(TPlanMode Value) {
  // The pair reruns the layout, as the mode decides whether subtrees are moved up.
  BeginUpdate();
  FMode = Value;
  EndUpdate();
}

void TCustomPlanTree::SetRootLine(bool Value) {
  FRootLine = Value;
  viewport()->update();
}

void TCustomPlanTree::SetSelected(TPlanNode *Value) {
  if (Value == FSelected)
    return;
  if (Value && Value->FOwner != this)
    throw EPlanSelection(QStringLiteral("The node doesn't belong to this structure"));
  // Asked before anything changes, so a refusal keeps the old selection. Clearing the selection is
  // not asked about.
  if (Value && OnSelectQuery) {
    bool canSelect = true;
    OnSelectQuery(this, Value, canSelect);
    if (!canSelect)
      return;
  }
  // The old node is reported as deselected before the new one is set, so listeners get the two
  // events in that order.
  if (TPlanNode *old = FSelected) {
    if (OnSelection)
      OnSelection(this, old, false);
    old->FSelected = false;
    FSelected = nullptr;
    RedrawNode(old);
  }
  FSelected = Value;
  if (Value) {
    Value->FSelected = true;
    if (OnSelection)
      OnSelection(this, Value, true);
    RedrawNode(Value);
  }
}

void TCustomPlanTree::ShowSelection() {
  if (FSelected)
    FSelected->Show();
}

// --- drawing ---------------------------------------------------------------------------

QSize TCustomPlanTree::CaptionTextSize(const TPlanNode *Node) const {
  const QFontMetrics fm(font());
  int width = 0;
  for (const QString &line : Node->FDivCaption)
    width = std::max(width, fm.horizontalAdvance(line));
  // The size of the whole caption, before any limit is applied: its widest line by the number of
  // lines.
  return QSize(width, fm.height() * static_cast<int>(Node->FDivCaption.size()));
}

bool TCustomPlanTree::CaptionFits(const TPlanNode *Node) const {
  const QSize text = CaptionTextSize(Node);
  return text.width() <= CaptionWidthLimit() && text.height() <= CaptionHeightLimit();
}

QString TCustomPlanTree::CutLine(const QString &Line, int Width) const {
  const QFontMetrics fm(font());
  // A line exactly as wide as the space is returned whole.
  if (Line.isEmpty() || fm.horizontalAdvance(Line) <= Width)
    return Line;
  const int dots = fm.horizontalAdvance(Dots());
  if (Width < dots)
    return QString();
  QString prefix;
  for (const QChar c : Line) {
    prefix += c;
    // With dots 9 wide and letters 10 wide, "ABCDEF" in a width of 40 stops at "ABCD" (49), drops
    // the last letter and gives "ABC..." at 39. The test also stops on equality, so the result
    // stays below the width.
    if (dots + fm.horizontalAdvance(prefix) >= Width) {
      prefix.chop(1);
      break;
    }
  }
  return prefix + Dots();
}

void TCustomPlanTree::DrawCaption(QPainter *Painter, const TPlanNode *Node, const QRect &Bounds,
                                  bool Selected) const {
  const QPalette pal = palette();
  Painter->fillRect(Bounds, Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  Painter->setPen(Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
  Painter->setFont(font());
  const QFontMetrics fm(font());
  int y = Bounds.top();
  const int bottom = Bounds.top() + Bounds.height();
  for (const QString &line : Node->FDivCaption) {
    // Only whole lines are drawn: with a line height of 15, a box of 40 shows two.
    if (y + fm.height() > bottom)
      break;
    const QString shown = CutLine(line, Bounds.width());
    const int width = fm.horizontalAdvance(shown);
    const int x = Bounds.left() + (Bounds.width() - width) / 2;
    Painter->drawText(QRect(x, y, width, fm.height()), Qt::AlignLeft | Qt::AlignTop, shown);
    y += fm.height();
  }
}

void TCustomPlanTree::DrawNode(QPainter *Painter, const TPlanNode *Node) const {
  const QColor background = palette().color(QPalette::Base);
  Painter->fillRect(Node->Left(), Node->Top(), FNodeWidth, FNodeHeight, background);
  if (FImages)
    FImages->Draw(Painter, Node->Left(), Node->Top(), Node->FImageIndex, true);
  const int middle = Node->Top() + Node->Height() / 2;
  if (!Node->FItems.empty()) {
    const int right = Node->Left() + Node->Width();
    // Equals childTrunk below, so the trunk runs straight down: with right edge 48 and gap 16 it
    // is 48 + 16 - 8 + 4 = 60, and for a child at 64 it is 64 - 8 + 4 = 60.
    const int trunk = right + FHorRange - FHorRange / 2 + 4;
    for (const QPen &pen : {QPen(ConnectorShadow, 3), QPen(Qt::white, 1)}) {
      Painter->setPen(pen);
      Painter->drawLine(right + 6, middle, right + FHorRange - 3, middle);
      int trunkY = middle;
      // Starts at the second child, since the first is on the parent's line and is reached by the
      // horizontal line above.
      for (size_t i = 1; i < Node->FItems.size(); ++i) {
        const TPlanNode *child = Node->FItems[i];
        const int childMiddle = child->Top() + child->Height() / 2;
        const int childTrunk = child->Left() - FHorRange / 2 + 4;
        Painter->drawLine(trunk, trunkY, childTrunk, childMiddle);
        Painter->drawLine(childTrunk, childMiddle, child->Left() - 3, childMiddle);
        trunkY = childMiddle;
      }
    }
    const QBrush brush = Painter->brush();
    const int a = right + 3, b = middle;
    Painter->setPen(QPen(ConnectorShadow, 1));
    Painter->setBrush(Qt::white);
    // The arrowhead comes after the lines because it covers their start; its tip points at the
    // parent.
    Painter->drawPolygon(
        QPolygon({QPoint(a + 9, b + 4), QPoint(a, b), QPoint(a + 9, b - 4), QPoint(a + 4, b)}));
    Painter->setBrush(brush);
  }
  DrawCaption(Painter, Node, Node->CaptionBounds(), Node->FSelected);
}

void TCustomPlanTree::DrawSelectedImage(QPainter *Painter, const TPlanNode *Node) const {
  if (!FImages)
    return;
  const QPixmap picture = FImages->Pixmap(Node->FImageIndex, QSize(FNodeWidth, FNodeHeight));
  if (picture.isNull())
    return;
  const QColor background = palette().color(QPalette::Base);
  QImage icon(FNodeWidth, FNodeHeight, QImage::Format_RGB32);
  icon.fill(background);
  {
    // The focus look: the picture blended a quarter with the background.
    QPainter p(&icon);
    // The inner block ends this painter before the loop below changes the pixels of icon directly.
    p.drawPixmap(0, 0, picture);
    p.setOpacity(0.25);
    p.fillRect(icon.rect(), background);
  }
  const QImage mask = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  // The picture may differ in size from the node, so the loop stops at the smaller of the two.
  for (int y = 0; y < icon.height() && y < mask.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(icon.scanLine(y));
    const auto *alpha = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
    for (int x = 0; x < icon.width() && x < mask.width(); ++x) {
      // Opaque parts of the picture darken by a third, the rest stays.
      const int darken = qAlpha(alpha[x]) / 3;
      // Full opacity takes 255 / 3 = 85 off each channel: 200 becomes 115, and 60 stops at 0. A
      // fully transparent pixel takes off nothing.
      line[x] = qRgb(std::max(0, qRed(line[x]) - darken), std::max(0, qGreen(line[x]) - darken),
                     std::max(0, qBlue(line[x]) - darken));
    }
  }
  Painter->drawImage(Node->Left(), Node->Top(), icon);
}

void TCustomPlanTree::Draw(QPainter *Painter) const {
  if (!HasSurface())
    return;
  Painter->fillRect(0, 0, PlanWidth(), PlanHeight(), palette().color(QPalette::Base));
  // A single root has no other root to be joined to.
  if (FRootLine && FItems.size() >= 2) {
    const TPlanNode *first = FItems.front();
    const int firstMiddle = first->Top() + first->Height() / 2;
    const int trunk = first->Left() - FHorRange / 2 + 4;
    for (const QPen &pen : {QPen(ConnectorShadow, 3), QPen(Qt::white, 1)}) {
      Painter->setPen(pen);
      Painter->drawLine(first->Left() - 3, firstMiddle, trunk, firstMiddle);
      int trunkY = firstMiddle;
      for (size_t i = 1; i < FItems.size(); ++i) {
        const TPlanNode *root = FItems[i];
        const int middle = root->Top() + root->Height() / 2;
        Painter->drawLine(trunk, trunkY, trunk, middle);
        Painter->drawLine(trunk, middle, root->Left() - 3, middle);
        trunkY = middle;
      }
    }
  }
  for (const TPlanNode *node : FList)
    DrawNode(Painter, node);
  // Comes last, as it covers the plain picture that DrawNode has painted for the same node.
  if (FSelected)
    DrawSelectedImage(Painter, FSelected);
}

void TCustomPlanTree::RedrawNode(const TPlanNode *Node) {
  // During an update the positions may be out of date, and EndUpdate repaints the whole viewport
  // anyway.
  if (!HasSurface() || FUpdateAcount > 0)
    return;
  // The node's cell and caption are painted again on the next paint.
  const QRect cell(Node->Left(), Node->Top(), Node->Width(), Node->Height());
  viewport()->update(cell.united(Node->CaptionBounds().adjusted(0, -2, 0, 0))
                         .adjusted(-12, -2, 12, 2)
                         .translated(SurfaceOffset()));
}

void TCustomPlanTree::paintEvent(QPaintEvent *) {
  QPainter painter(viewport());
  // Filled before the shift, in viewport coordinates, because the plan may be smaller than the
  // viewport.
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  painter.translate(SurfaceOffset());
  Draw(&painter);
}

// --- hit test and mouse ----------------------------------------------------------------

TPlanNode *TCustomPlanTree::GetNodeAt(int X, int Y) const {
  if (!HasSurface())
    return nullptr;
  const QPoint offset = SurfaceOffset();
  const int x = X - offset.x(), y = Y - offset.y();
  const int cellWidth = FNodeWidth + FHorRange, cellHeight = FNodeHeight + FVertRange;
  // Each cell begins with its gap, so a remainder below the gap lies outside the picture.
  if (x >= 0 && y >= 0 && x % cellWidth >= FHorRange && y % cellHeight >= FVertRange)
    if (TPlanNode *node = FMatrix.NodeAt(x / cellWidth, y / cellHeight))
      return node;
  // The second try is for captions, which may reach into the gaps beside the picture. Shifting by
  // half a gap assigns that space to the nearer column: with width 32 and gap 16, x from 56 to 103
  // falls to column 1, whose picture covers 64 to 95.
  const int cx = x - FHorRange / 2, cy = y - FVertRange - FNodeHeight;
  if (cx < 0 || cy < 0 || cy % cellHeight > FVertRange)
    return nullptr;
  TPlanNode *node = FMatrix.NodeAt(cx / cellWidth, cy / cellHeight);
  if (!node)
    return nullptr;
  const QRect caption = node->CaptionBounds();
  // The two pixels between picture and caption count as part of the node, so the hover does not
  // flicker on the way down.
  if (x >= caption.left() && x < caption.left() + caption.width() && y >= caption.top() - 2 &&
      y < caption.top() + caption.height())
    return node;
  return nullptr;
}

void TCustomPlanTree::SetCursorNumber(int Number) {
  FCursor = Number;
  const Qt::CursorShape shape = Number == crPanGet     ? Qt::ClosedHandCursor
                                : Number == crPanPoint ? Qt::PointingHandCursor
                                                       : Qt::OpenHandCursor;
  viewport()->setCursor(shape);
}

void TCustomPlanTree::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() != Qt::LeftButton)
    return;
  FMousePos = Event->position().toPoint();
  FMouseIsDown = true;
  FMouseIsMove = false;
}

void TCustomPlanTree::mouseMoveEvent(QMouseEvent *Event) {
  const QPoint pos = Event->position().toPoint();
  if (!FMouseIsDown) {
    HoverAt(pos);
    return;
  }
  const QPoint delta = FMousePos - pos;
  // Below 3 pixels of travel the press still counts as a click: an offset of (2, 2) gives 8 and is
  // ignored, (3, 0) gives 9 and starts the pan.
  if (!FMouseIsMove && delta.x() * delta.x() + delta.y() * delta.y() < 9)
    return;
  FMouseIsMove = true;
  SetCursorNumber(crPanGet);
  QScrollBar *h = horizontalScrollBar();
  QScrollBar *v = verticalScrollBar();
  // The old values show how far the bars really moved. If 10 pixels were wanted and a bar took 4,
  // the start point is set 6 away from the pointer.
  const int oldH = h->value(), oldV = v->value();
  h->setValue(oldH + delta.x());
  v->setValue(oldV + delta.y());
  // What the scroll bars could not take stays owed to the next move.
  FMousePos = pos + QPoint(delta.x() - (h->value() - oldH), delta.y() - (v->value() - oldV));
  CancelNodeHint();
}

void TCustomPlanTree::mouseReleaseEvent(QMouseEvent *Event) {
  // A press without a pan is a click and uses the point of the press. A click on an empty place
  // clears the selection.
  if (FMouseIsDown && !FMouseIsMove)
    SetSelected(GetNodeAt(FMousePos.x(), FMousePos.y()));
  FMouseIsDown = false;
  FMouseIsMove = false;
  HoverAt(Event->position().toPoint());
}

void TCustomPlanTree::leaveEvent(QEvent *Event) {
  QAbstractScrollArea::leaveEvent(Event);
  CancelNodeHint();
}

bool TCustomPlanTree::viewportEvent(QEvent *Event) {
  if (Event->type() == QEvent::Leave)
    CancelNodeHint();
  // The plan shows its own hints.
  if (Event->type() == QEvent::ToolTip)
    return true;
  return QAbstractScrollArea::viewportEvent(Event);
}

void TCustomPlanTree::HoverAt(const QPoint &Point) {
  if (TPlanNode *node = GetNodeAt(Point.x(), Point.y())) {
    SetCursorNumber(crPanPoint);
    // A hint is shown only when the caption is cut off in width or height.
    if (CaptionFits(node))
      CancelNodeHint();
    else
      ShowNodeHint(node);
    return;
  }
  SetCursorNumber(crPanFree);
  CancelNodeHint();
}

// --- hints -----------------------------------------------------------------------------

void TCustomPlanTree::ShowNodeHint(TPlanNode *Node) {
  if (Node == FHintNode)
    return;
  CancelNodeHint();
  // Set before the activation, because DoShowHint refuses to show a hint while this is null.
  FHintNode = Node;
  const QRect caption = Node->CaptionBounds();
  const QPoint offset = SurfaceOffset();
  // Centres the full text over the shortened caption: for a caption at 60 with width 40 and a text
  // of 50, (60 + 60 + 40 - 50) / 2 = 55.
  const int x =
      (caption.left() + caption.left() + caption.width() - CaptionTextSize(Node).width()) / 2 +
      offset.x() - 1;
  const int y = offset.y() + caption.top() - 1;
  TApplicationHint::Instance()->ActivateHint(viewport(), viewport()->mapToGlobal(QPoint(x, y)),
                                             Node->FCaption);
}

void TCustomPlanTree::CancelNodeHint() {
  // Without a node hint of its own the tree leaves the application's hint alone, as it may belong
  // to another control.
  if (!FHintNode)
    return;
  FHintNode = nullptr;
  TApplicationHint::Instance()->CancelHint();
}

// Supplies the hint window for this tree's viewport and passes requests for other controls to the
// handler that was installed before.
void TCustomPlanTree::DoShowHint(THintInfo &Info, bool &CanShow) {
  if (Info.HintControl == viewport() && isVisible()) {
    if (!FHintNode) {
      CanShow = false;
      return;
    }
    if (!FHintWindow)
      FHintWindow = new TPlanHint(this);
    FHintWindow->ActivateHint(FHintNode, Info.HintPos);
    Info.HintWindow = FHintWindow;
    Info.HintData = QVariant::fromValue(static_cast<void *>(FHintNode));
    Info.HideTimeout = HintHideTimeout;
    return;
  }
  if (FOldShowHintEvent)
    FOldShowHintEvent.Call(Info, CanShow);
}

void TCustomPlanTree::SetApplicationShowHintEvent(TApplicationHint *Application) {
  // Hooking twice would make the tree its own predecessor.
  if (FHooked)
    throw EPlanHintEvent(QStringLiteral("Application hint event already exist"));
  FOldShowHintEvent = Application->OnShowHint();
  FHooked = true;
  Application->SetOnShowHint(
      {this, [this](THintInfo &Info, bool &CanShow) { DoShowHint(Info, CanShow); }});
}

// Takes this tree out of the handler chain. If it is the current handler, its predecessor is put
// back. If a tree hooked later is in front, that tree's saved handler is pointed past this one:
// with B in front of A in front of H, removing A leaves B in front of H.
bool TCustomPlanTree::RestoreApplicationShowHintEvent(TApplicationHint *Application) {
  bool found = false;
  if (Application->OnShowHint().Owner == this) {
    Application->SetOnShowHint(FOldShowHintEvent);
    found = true;
  } else {
    TApplicationHint::THandler handler = Application->OnShowHint();
    while (auto *tree = qobject_cast<TCustomPlanTree *>(handler.Owner)) {
      if (tree->FOldShowHintEvent.Owner == this) {
        tree->FOldShowHintEvent = FOldShowHintEvent;
        found = true;
        break;
      }
      handler = tree->FOldShowHintEvent;
    }
  }
  FOldShowHintEvent = TApplicationHint::THandler();
  FHooked = false;
  return found;
}

// --- TPlanTree -------------------------------------------------------------------------

TPlanTree::TPlanTree(QWidget *Parent) : TCustomPlanTree(Parent) {
  resize(185, 41);
  SetBorderSingle(true);
}

void TPlanTree::SetBorderSingle(bool Value) {
  FBorderSingle = Value;
  setFrameStyle(Value ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

// --- TPlanHint -------------------------------------------------------------------------

TPlanHint::TPlanHint(TCustomPlanTree *Tree)
    : QWidget(Tree, Qt::ToolTip | Qt::FramelessWindowHint), FTree(Tree) {
  setObjectName(QStringLiteral("PlanHint"));
  // Keeps the focus where it is when the hint appears.
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void TPlanHint::ActivateHint(TPlanNode *Node, const QPoint &ScreenPos) {
  FPlanNode = Node;
  // The size below is measured in the tree's font, so the window has to use the same one.
  setFont(FTree->font());
  const QSize text = FTree->CaptionTextSize(Node);
  // The box is as large as the full text, so DrawCaption neither shortens nor drops a line here.
  FRect = QRect(0, 0, text.width(), text.height());
  setGeometry(ScreenPos.x(), ScreenPos.y(), text.width() + 2, text.height());
}

void TPlanHint::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (FPlanNode)
    FTree->DrawCaption(&painter, FPlanNode, FRect, false);
}
