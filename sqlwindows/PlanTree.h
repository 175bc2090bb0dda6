#pragma once

// The query plan as a diagram: every node is an image with its caption
// below, children stand in the next column to the right of their parent,
// joined to it by lines with an arrow head. The nodes lie on a grid of
// columns (depth) and lines, laid out normally or compactly (subtrees pushed
// up into free lines). A click selects a node, a drag pans the diagram, and
// a caption cut to fit shows whole in a hint over it.

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ApplicationHint.h"
#include "platform/ui/ImageList.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TCustomPlanTree;
class TPlanHint;

class EPlanTree : public Exception {
public:
  using Exception::Exception;
};
class EPlanSelection : public EPlanTree {
public:
  using EPlanTree::EPlanTree;
};
class EPlanHorRange : public EPlanTree {
public:
  using EPlanTree::EPlanTree;
};
class EPlanVertRange : public EPlanTree {
public:
  using EPlanTree::EPlanTree;
};
class EPlanUpdate : public EPlanTree {
public:
  using EPlanTree::EPlanTree;
};
class EPlanHintEvent : public EPlanTree {
public:
  using EPlanTree::EPlanTree;
};

enum TPlanMode { pmNormal, pmCompact };

// One node of the plan; the tree owns it.
class TPlanNode {
public:
  TPlanNode(const TPlanNode &) = delete;
  TPlanNode &operator=(const TPlanNode &) = delete;

  TCustomPlanTree *Owner() const { return FOwner; }
  TPlanNode *Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TPlanNode *Items(int Index) const { return FItems.at(Index); }
  // The neighbours above and below in the node's column.
  TPlanNode *UpperNode() const { return FLeft; }
  TPlanNode *LowerNode() const { return FRight; }
  // The column (depth) and the line of the layout.
  int Column() const { return FVertLevel; }
  int Line() const { return FHorLevel; }

  // The image cell in drawing-surface coordinates.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  QRect CaptionBounds() const;

  bool Selected() const { return FSelected; }
  void SetSelected(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  QString Caption() const { return FCaption; }
  // Split at every carriage return (a line feed right after it skipped); an
  // empty line ends the caption.
  void SetCaption(const QString &Value);
  QStringList CaptionLines() const { return FDivCaption; }
  QVariant Data() const { return FData; }
  void SetData(const QVariant &Value) { FData = Value; }

  TPlanNode *AddChild();
  // Fires the tree's deletion event, removes the node with its children and
  // frees it.
  void Delete();
  // Scrolls the node into view.
  void Show();

private:
  friend class TCustomPlanTree;
  friend class TPlanMatrix;
  TPlanNode(TCustomPlanTree *Owner, TPlanNode *Parent);

  TCustomPlanTree *FOwner;
  TPlanNode *FParent;
  TPlanNode *FLeft = nullptr;
  TPlanNode *FRight = nullptr;
  std::vector<TPlanNode *> FItems;
  bool FSelected = false;
  int FImageIndex = -1;
  QString FCaption;
  QStringList FDivCaption;
  int FVertLevel = 0;
  int FHorLevel = 0;
  QVariant FData;
};

// The layout grid: per column the nodes of that depth in line order.
class TPlanMatrix {
public:
  void Clear() { FArray.clear(); }
  // Appends the node to its column, below the column's last node.
  void Append(TPlanNode *Node);
  // The line after the column's last node (0 for an empty column).
  int NextFreeLine(int Column) const;
  int ColumnCount() const { return static_cast<int>(FArray.size()); }
  // The largest last line + 1 over the columns.
  int LineCount() const;
  // The node of the column on exactly that line, or nullptr.
  TPlanNode *NodeAt(int Column, int Line) const;

private:
  std::vector<std::vector<TPlanNode *>> FArray;
};

class TCustomPlanTree : public QAbstractScrollArea {
  Q_OBJECT
public:
  // The three hand cursors.
  static constexpr int crPanFree = 100, crPanGet = 101, crPanPoint = 102;
  static constexpr int HintHideTimeout = 10000;

  explicit TCustomPlanTree(QWidget *Parent = nullptr);
  ~TCustomPlanTree() override;

  TPlanNode *Add();
  void Clear();
  void BeginUpdate();
  void EndUpdate();

  // The node under a point of the control's client area, or nullptr.
  TPlanNode *GetNodeAt(int X, int Y) const;
  // Draws the whole plan (drawing-surface coordinates).
  void Draw(class QPainter *Painter) const;
  void ShowSelection();

  // The application's hint hook (see TApplicationHint): Set raises
  // EPlanHintEvent when this tree hooked already; Restore takes the tree out
  // of the chain wherever it stands and answers whether it was found.
  void SetApplicationShowHintEvent(TApplicationHint *Application);
  bool RestoreApplicationShowHintEvent(TApplicationHint *Application);

  int Count() const { return static_cast<int>(FItems.size()); }
  TPlanNode *Items(int Index) const { return FItems.at(Index); }
  int NodeCount() const { return static_cast<int>(FList.size()); }
  TPlanNode *Nodes(int Index) const { return FList.at(Index); }
  int PlanWidth() const;
  int PlanHeight() const;
  int NodeWidth() const { return FNodeWidth; }
  int NodeHeight() const { return FNodeHeight; }
  TPlanNode *Selected() const { return FSelected; }
  void SetSelected(TPlanNode *Value);

  int HorRange() const { return FHorRange; }
  void SetHorRange(int Value);
  int VertRange() const { return FVertRange; }
  void SetVertRange(int Value);
  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *Value);
  TPlanMode Mode() const { return FMode; }
  void SetMode(TPlanMode Value);
  bool RootLine() const { return FRootLine; }
  void SetRootLine(bool Value);

  // The node whose hint shows, and the hint window.
  TPlanNode *HintNode() const { return FHintNode; }
  TPlanHint *HintWindow() const { return FHintWindow; }
  // The cursor number the control shows now (100, 101 or 102).
  int CurrentCursor() const { return FCursor; }

  // The caption's room under a node.
  int CaptionWidthLimit() const { return FHorRange + FNodeWidth - 14; }
  int CaptionHeightLimit() const { return FVertRange - 4; }
  // A line cut to a width, "..." at its end.
  QString CutLine(const QString &Line, int Width) const;

  std::function<void(TCustomPlanTree *Sender, TPlanNode *Node)> OnDeletion;
  std::function<void(TCustomPlanTree *Sender, TPlanNode *Node, bool Selection)> OnSelection;
  std::function<void(TCustomPlanTree *Sender, TPlanNode *Node, bool &CanSelect)> OnSelectQuery;

protected:
  void paintEvent(QPaintEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void leaveEvent(QEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  bool viewportEvent(QEvent *Event) override;

private:
  friend class TPlanNode;
  friend class TPlanHint;
  bool HasSurface() const { return !FDestroying; }
  QPoint SurfaceOffset() const;
  void DeleteNode(TPlanNode *Node, bool Notify);
  void Layout();
  int PlaceNode(TPlanNode *Node, int Line);
  void CompactNode(TPlanNode *Node, int Gap);
  void UpdateSurface();
  void DrawNode(class QPainter *Painter, const TPlanNode *Node) const;
  void DrawCaption(class QPainter *Painter, const TPlanNode *Node, const QRect &Bounds,
                   bool Selected) const;
  void DrawSelectedImage(class QPainter *Painter, const TPlanNode *Node) const;
  void RedrawNode(const TPlanNode *Node);
  QSize CaptionTextSize(const TPlanNode *Node) const;
  bool CaptionFits(const TPlanNode *Node) const;
  void SetCursorNumber(int Number);
  void HoverAt(const QPoint &Point);
  void ShowNodeHint(TPlanNode *Node);
  void CancelNodeHint();
  void DoShowHint(THintInfo &Info, bool &CanShow);

  std::vector<TPlanNode *> FItems;
  std::vector<TPlanNode *> FList;
  TPlanMatrix FMatrix;
  QPointer<TImageList> FImages;
  TPlanNode *FSelected = nullptr;
  TPlanMode FMode = pmNormal;
  int FNodeHeight = 16, FNodeWidth = 16;
  int FVertRange = 32;
  int FHorRange = 64;
  bool FRootLine = false;
  int FUpdateAcount = 0;
  bool FMouseIsDown = false;
  bool FMouseIsMove = false;
  QPoint FMousePos;
  TApplicationHint::THandler FOldShowHintEvent;
  bool FHooked = false;
  TPlanNode *FHintNode = nullptr;
  TPlanHint *FHintWindow = nullptr;
  int FCursor = crPanFree;
  bool FDestroying = false;
};

// The plan control as the windows place it, with its border.
class TPlanTree : public TCustomPlanTree {
  Q_OBJECT
public:
  explicit TPlanTree(QWidget *Parent = nullptr);
  bool BorderSingle() const { return FBorderSingle; }
  void SetBorderSingle(bool Value);

private:
  bool FBorderSingle = true;
};

// The hint window that shows a node's whole caption over the cut one.
class TPlanHint : public QWidget {
  Q_OBJECT
public:
  explicit TPlanHint(TCustomPlanTree *Tree);
  // Takes the node, sizes itself to the caption (2 pixels wider) at the
  // screen point.
  void ActivateHint(TPlanNode *Node, const QPoint &ScreenPos);
  TPlanNode *PlanNode() const { return FPlanNode; }
  QRect CaptionRect() const { return FRect; }

protected:
  void paintEvent(QPaintEvent *Event) override;

private:
  TCustomPlanTree *FTree;
  TPlanNode *FPlanNode = nullptr;
  QRect FRect;
};
