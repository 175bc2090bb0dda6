#pragma once

#include "platform/ui/ImageList.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QDropEvent;
class QMimeData;

class TTreeList;
class TTreeListModel;

// Base of the objects a tree node owns (the node frees it with itself).
class TTreeNodeObject {
public:
  virtual ~TTreeNodeObject();
};

enum TTreeListAttachMode {
  tlamAdd,           // the last sibling of the destination
  tlamAddFirst,      // the first sibling of the destination
  tlamAddChild,      // the last child of the destination
  tlamAddChildFirst, // the first child of the destination
  tlamInsert         // before the destination
};

// One row of a tree list: a text per column, an image and a selected image
// (indexes into the tree's image list), a value and an owned object, and a
// has-children mark for children that are loaded when the node is expanded.
// Nodes are created and freed only through the tree (AddChild, Delete...),
// which keeps the view informed.
class TTreeListNode {
public:
  ~TTreeListNode();
  TTreeListNode(const TTreeListNode &) = delete;
  TTreeListNode &operator=(const TTreeListNode &) = delete;

  TTreeList *TreeList() const;
  // The parent node; nullptr for a node at the top level.
  TTreeListNode *Parent() const;
  int Index() const { return FIndex; }
  int Level() const;
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeListNode *Items(int index) const;
  TTreeListNode *GetFirstChild() const { return Count() ? FChildren.front().get() : nullptr; }
  TTreeListNode *GetLastChild() const { return Count() ? FChildren.back().get() : nullptr; }
  TTreeListNode *GetNextSibling() const;
  TTreeListNode *GetPrevSibling() const;
  // The next and previous node in tree order (children first), or nullptr.
  TTreeListNode *GetNext() const;
  TTreeListNode *GetPrev() const;
  // Whether this node is below the other one (at any depth).
  bool HasAsParent(const TTreeListNode *node) const;

  QString Texts(int column) const;
  void SetTexts(int column, const QString &text);
  QString Text() const { return Texts(0); }
  void SetText(const QString &text) { SetTexts(0, text); }
  // The box of a check-box column (set from code: no change hook runs).
  bool Checked(int column) const;
  void SetChecked(int column, bool value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  // The image while the node is selected; -1 shows ImageIndex.
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int index);
  QVariant Data() const { return FData; }
  void SetData(const QVariant &value) { FData = value; }
  TTreeNodeObject *Object() const { return FObject.get(); }
  void SetObject(std::unique_ptr<TTreeNodeObject> object) { FObject = std::move(object); }
  std::unique_ptr<TTreeNodeObject> TakeObject() { return std::move(FObject); }

  // True when the node has children or is marked to have them.
  bool HasChildren() const { return FHasChildren || !FChildren.empty(); }
  void SetHasChildren(bool value);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool value);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool IsVisible() const;
  void MakeVisible();

  bool Focused() const;
  void SetFocused(bool value);
  bool Selected() const;
  void SetSelected(bool value);

  TTreeListNode *AddChild();
  TTreeListNode *AddChildFirst();
  TTreeListNode *InsertChild(int index);
  // A new sibling after the last one, respectively before this node.
  TTreeListNode *Add();
  TTreeListNode *Insert();
  void MoveTo(TTreeListNode *destination, TTreeListAttachMode mode);
  void DeleteChildren();
  // Frees the node and its children.
  void Delete();

private:
  friend class TTreeListModel;
  friend class TTreeList;
  TTreeListNode(TTreeListModel *model, TTreeListNode *parent);

  TTreeListModel *FModel;
  TTreeListNode *FParent; // the hidden root for top-level nodes
  int FIndex = 0;
  std::vector<std::unique_ptr<TTreeListNode>> FChildren;
  QStringList FTexts;
  std::vector<bool> FChecked;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  QVariant FData;
  std::unique_ptr<TTreeNodeObject> FObject;
  bool FHasChildren = false;
  bool FExpanded = false;
};

// The item model behind a tree list: the nodes themselves, with O(1) parent
// and row look-ups, so that trees of a hundred thousand nodes stay fast.
class TTreeListModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TTreeListModel(TTreeList *tree);
  ~TTreeListModel() override;

  TTreeListNode *Root() const { return FRoot.get(); }
  TTreeList *Tree() const { return FTree; }
  TTreeListNode *NodeOf(const QModelIndex &index) const;
  QModelIndex IndexOf(const TTreeListNode *node, int column = 0) const;

  int ColumnCount() const { return FColumnCount; }
  void SetColumnCount(int count);
  void SetHeader(int column, const QString &caption);

  // While updating, changes are not reported one by one; the last EndUpdate
  // resets the view once.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }

  TTreeListNode *InsertNode(TTreeListNode *parent, int index);
  void RemoveNode(TTreeListNode *node);
  void RemoveChildren(TTreeListNode *parent);
  void MoveNode(TTreeListNode *node, TTreeListNode *newParent, int newIndex);
  void NodeChanged(TTreeListNode *node, int column = -1);
  void SortChildren(TTreeListNode *parent, int column, Qt::SortOrder order, bool recurse);

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
  static void Renumber(TTreeListNode *parent, int from);
  void SortLevel(TTreeListNode *parent, int column, Qt::SortOrder order, bool recurse);

  TTreeList *FTree;
  std::unique_ptr<TTreeListNode> FRoot;
  int FColumnCount = 1;
  QStringList FHeaders;
  int FUpdateCount = 0;
};

// A column of a tree list; its caption is translated with the window.
class TTreeListColumn : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
  TTreeListColumn(TTreeList *tree, int index);

  int Index() const { return FIndex; }
  QString Caption() const;
  void SetCaption(const QString &caption);
  int Width() const;
  void SetWidth(int width);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Editable() const { return FEditable; }
  void SetEditable(bool value) { FEditable = value; }
  // A check-box column shows each node's box instead of a text; while the
  // column is editable the user toggles it by mouse or Space.
  bool CheckBox() const { return FCheckBox; }
  void SetCheckBox(bool value);
  bool UserCheckable() const { return FCheckBox && FEditable; }

private:
  TTreeList *FTree;
  int FIndex;
  bool FEditable = true;
  bool FCheckBox = false;
};

// Where a point of the tree lies.
enum TTreeListHitArea { thaNowhere, thaButton, thaIcon, thaLabel, thaIndent, thaRight };
struct TTreeListHitTest {
  TTreeListNode *Node = nullptr;
  int Column = -1;
  TTreeListHitArea Area = thaNowhere;
};

enum TTreeListDragMode { tdmManual, tdmAutomatic };

// The tree list control: a tree view over its own node model with columns,
// shared images, focused, selected and top node, multi-selection, in-place
// editing, drag and drop between tree lists with a hit test, a custom-draw
// hook and a compare hook for sorting.
class TTreeList : public QTreeView {
  Q_OBJECT
public:
  explicit TTreeList(QWidget *parent = nullptr);
  ~TTreeList() override;

  TTreeListModel *Model() const { return FModel; }

  // Columns.
  TTreeListColumn *CreateColumn(const QString &caption = QString());
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  TTreeListColumn *Columns(int index) const { return FColumns.value(index); }
  bool ShowHeader() const;
  void SetShowHeader(bool value);

  // Nodes.
  TTreeListNode *Root() const { return FModel->Root(); }
  int Count() const { return Root()->Count(); }
  TTreeListNode *Items(int index) const { return Root()->Items(index); }
  TTreeListNode *Add() { return Root()->AddChild(); }
  TTreeListNode *AddFirst() { return Root()->AddChildFirst(); }
  TTreeListNode *TopLevelNode(int index) const { return Items(index); }
  void Clear();
  // Nodes in the whole tree.
  int AbsoluteCount() const;
  TTreeListNode *FindNodeByText(const QString &text, int column = 0,
                                TTreeListNode *start = nullptr) const;
  TTreeListNode *FindNodeByData(const QVariant &data) const;
  void BeginUpdate() { FModel->BeginUpdate(); }
  void EndUpdate() { FModel->EndUpdate(); }
  bool IsUpdating() const { return FModel->IsUpdating(); }
  void FullExpand();
  void FullCollapse();

  // Focus and selection.
  TTreeListNode *FocusedNode() const;
  void SetFocusedNode(TTreeListNode *node);
  bool MultiSelect() const;
  void SetMultiSelect(bool value);
  int SelectionCount() const;
  TTreeListNode *Selections(int index) const;
  QList<TTreeListNode *> SelectedNodes() const;
  void SelectNode(TTreeListNode *node, bool selected);
  void ClearSelectionOfNodes();
  TTreeListNode *TopVisibleNode() const;
  void SetTopVisibleNode(TTreeListNode *node);

  // Images.
  TImageList *Images() const { return FImages; }
  void SetImages(TImageList *images);

  // Editing.
  bool Editing() const { return FEditingAllowed; }
  void SetEditing(bool value);
  bool ShowEditor(TTreeListNode *node, int column = 0);

  // Hit test at a point of the viewport, and at the last mouse position.
  TTreeListHitTest HitTest(const QPoint &pos) const;
  TTreeListNode *GetNodeAt(const QPoint &pos) const;
  bool IsHitAtNode() const;
  QPoint LastMousePos() const { return FLastMousePos; }

  TTreeListDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TTreeListDragMode mode);
  // The nodes of the drag that runs (the selection when the drag started).
  QList<TTreeListNode *> DragNodes() const { return FDragNodes; }
  // What a drag of the selected nodes carries: it names this tree, so that a
  // window outside the tree lists finds where the nodes come from.
  QMimeData *MakeDragMimeData() const;
  // The tree list whose nodes a drag carries (none for other drags), and the
  // nodes: those of its running drag, else its selection.
  static TTreeList *DragSourceOf(const QDropEvent *event);
  QList<TTreeListNode *> DraggedNodes() const;

  // Sorting with the compare hook (text order without one).
  void SortChildren(TTreeListNode *parent, int column, Qt::SortOrder order, bool recurse);
  int CompareNodes(TTreeListNode *a, TTreeListNode *b, int column) const;

  // Paints a cell the standard way (for custom-draw hooks that only add).
  void DefaultDrawCell(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;

  // Toggles the box of the node in a user-checkable column (the focused
  // column, else the first such one) as the user does; false when there is none.
  bool ToggleCheck(TTreeListNode *node, int column = -1);

  // Hooks.
  std::function<void(TTreeListNode *previous, TTreeListNode *focused)> OnFocusedNodeChanged;
  // The user ticked or cleared a node's box (the node holds the new state).
  std::function<void(TTreeListNode *node, int column)> OnCheckChanged;
  std::function<void()> OnSelectionChanged;
  // Before a node expands (fill lazily loaded children here); allow = false keeps it closed.
  std::function<void(TTreeListNode *node, bool &allow)> OnExpanding;
  std::function<void(TTreeListNode *node)> OnExpanded;
  std::function<void(TTreeListNode *node, bool &allow)> OnCollapsing;
  std::function<void(TTreeListNode *node)> OnCollapsed;
  std::function<void(TTreeListNode *node, int column, bool &allow)> OnEditing;
  // After an in-place edit; accept = false drops the new text.
  std::function<void(TTreeListNode *node, int column, const QString &text, bool &accept)> OnEdited;
  // source is the tree the drag started in (nullptr for outside data).
  std::function<void(TTreeList *source, TTreeListNode *target, const QPoint &pos, bool &accept)>
      OnDragOver;
  std::function<void(TTreeList *source, TTreeListNode *target, const QPoint &pos)> OnDragDrop;
  std::function<void(QPainter *painter, const QStyleOptionViewItem &option, TTreeListNode *node,
                     int column, bool &done)>
      OnCustomDrawCell;
  std::function<int(TTreeListNode *a, TTreeListNode *b, int column)> OnCompare;
  std::function<void(TTreeListNode *node)> OnNodeDblClick;
  // Before a node (with its children) is freed.
  std::function<void(TTreeListNode *node)> OnDeletion;

  // Called by the model.
  void NodeRemoving(TTreeListNode *node);
  void UpdateStarting();
  void UpdateFinished();
  bool NodeSelectedDuringUpdate(const TTreeListNode *node) const;
  void SetNodeSelectedDuringUpdate(TTreeListNode *node, bool selected);
  TTreeListNode *FocusedDuringUpdate() const { return FUpdateFocused; }
  void SetFocusedDuringUpdate(TTreeListNode *node) { FUpdateFocused = node; }
  bool RunExpanding(TTreeListNode *node);

protected:
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
  void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  QList<TTreeListNode *> SelectedRowNodes() const;
  // The text of a cell that its column or the view cuts; empty when it
  // shows whole.
  QString CutCellText(const QModelIndex &index) const;
  void ApplyExpansion(TTreeListNode *parent);
  void NodeExpandedByView(const QModelIndex &index);
  void NodeCollapsedByView(const QModelIndex &index);
  bool AcceptDrag(QDropEvent *event);

  TTreeListModel *FModel;
  QList<TTreeListColumn *> FColumns;
  QPointer<TImageList> FImages;
  bool FEditingAllowed = false;
  TTreeListDragMode FDragMode = tdmManual;
  QList<TTreeListNode *> FDragNodes;
  // Names the tree in its drags; the trees alive by it.
  quint64 FDragId = 0;
  static QHash<quint64, TTreeList *> &LiveTrees();
  QPoint FLastMousePos{-1, -1};
  TTreeListNode *FLastFocused = nullptr;
  // The focused node was deleted (the next focus change is reported).
  bool FFocusLost = false;
  // Focus and selection kept while the model is being updated.
  TTreeListNode *FUpdateFocused = nullptr;
  QList<TTreeListNode *> FUpdateSelected;
  bool FInExpandHook = false;
  bool FSyncingExpansion = false;
};

// Paints cells with the node's selected image and runs the custom-draw hook.
class TTreeListDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TTreeListDelegate(TTreeList *tree);
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
  TTreeList *FTree;
};
