/*
 * Hangs an adapter on each tree node that is asked for one; the node keeps the adapter as its
 * object, and the adapter owns the explorer object, so freeing the node frees both. ExplorerNode
 * makes a missing adapter, while NodeObject only looks and leaves the node as it is. The adapter's
 * calls go straight to the tree node, and nodes they return are wrapped the same way. The tree
 * class adds a text for the next in-place edit, a question before the view starts editing, the
 * text of outside drags and the redrawing of a parent row when its children change.
 */
#include "explorer/ExplorerNode.h"

#include "appcore/BaseServer.h"
#include "metadata/BaseMeta.h"

#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>

TExplorerNode::TExplorerNode(TTreeListNode *node) : FNode(node) {}

TExplorerNode::~TExplorerNode() {
  // A node's object that fails while it is freed never stops the deletion.
  try {
    // The handler runs before the reset, so it can still read the node's explorer object. Nodes of
    // a tree that is no TExplorerTree have no one to tell.
    if (auto *tree = qobject_cast<TExplorerTree *>(FNode->TreeList()); tree && tree->OnNodeFreed)
      tree->OnNodeFreed(FNode);
    FData.reset();
  } catch (...) {
  }
}

QString TExplorerNode::Text() const {
  return FNode->Text();
}

void TExplorerNode::SetText(const QString &text) {
  FNode->SetText(text);
}

int TExplorerNode::ImageIndex() const {
  return FNode->ImageIndex();
}

void TExplorerNode::SetImageIndex(int imageIndex) {
  SetNodeImage(FNode, imageIndex);
}

// The object held before is freed here; a null pointer just leaves the node without one.
void TExplorerNode::SetData(std::unique_ptr<TExplorerObject> data) {
  FData = std::move(data);
}

int TExplorerNode::Count() const {
  return FNode->Count();
}

// Walking the children this way gives an adapter to each one visited that has none yet.
IExplorerTreeNode *TExplorerNode::Items(int index) const {
  return ExplorerNode(FNode->Items(index));
}

IExplorerTreeNode *TExplorerNode::AddChild() {
  return ExplorerNode(FNode->AddChild());
}

void TExplorerNode::DeleteChildren() {
  FNode->DeleteChildren();
}

bool TExplorerNode::HasChildren() const {
  return FNode->HasChildren();
}

void TExplorerNode::SetHasChildren(bool value) {
  FNode->SetHasChildren(value);
}

bool TExplorerNode::Expanded() const {
  return FNode->Expanded();
}

void TExplorerNode::SetExpanded(bool value) {
  FNode->SetExpanded(value);
}

IExplorerTreeNode *TExplorerNode::Parent() const {
  return ExplorerNode(FNode->Parent());
}

IExplorerTreeList *TExplorerNode::TreeList() const {
  auto *tree = qobject_cast<TExplorerTree *>(FNode->TreeList());
  return tree ? tree->AsExplorerTreeList() : nullptr;
}

TExplorerNode *ExplorerNode(TTreeListNode *node) {
  if (!node)
    return nullptr;
  // An object of another type fails the cast, and a new adapter is set in its place.
  if (auto *adapter = dynamic_cast<TExplorerNode *>(node->Object()))
    return adapter;
  auto adapter = std::make_unique<TExplorerNode>(node);
  // The raw pointer is taken first, because the move below empties the unique_ptr.
  TExplorerNode *result = adapter.get();
  node->SetObject(std::move(adapter));
  return result;
}

TExplorerObject *NodeObject(const TTreeListNode *node) {
  if (!node)
    return nullptr;
  auto *adapter = dynamic_cast<TExplorerNode *>(node->Object());
  return adapter ? adapter->Object() : nullptr;
}

void SetNodeObject(TTreeListNode *node, std::unique_ptr<TExplorerObject> object) {
  if (node)
    ExplorerNode(node)->SetData(std::move(object));
}

void SetNodeImage(TTreeListNode *node, int image) {
  if (!node)
    return;
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
}

TTreeListNode *PickDatabaseNode(const QList<TTreeListNode *> &nodes, const TManagerDatabase *db,
                                const std::function<bool(TTreeListNode *)> &isDatabase) {
  TTreeListNode *byDatabase = nullptr;
  for (TTreeListNode *node : nodes) {
    TExplorerObject *eo = NodeObject(node);
    if (!eo || !isDatabase(node))
      continue;
    // A match by alias ends the search even when an earlier node was already remembered by its
    // database: with nodes "old" and "main" of one database whose alias is "main", the second is
    // returned.
    if (eo->Name() == db->Alias())
      return node;
    if (!byDatabase && eo->Database() == db)
      byDatabase = node;
  }
  return byDatabase;
}

TTreeListNode *TreeNodeOf(IExplorerTreeNode *node) {
  auto *adapter = dynamic_cast<TExplorerNode *>(node);
  return adapter ? adapter->Node() : nullptr;
}

// --- TExplorerTree ---------------------------------------------------------

namespace {

// Starts the in-place editor with the tree's editor text when it has one.
class TExplorerTreeDelegate : public TTreeListDelegate {
public:
  explicit TExplorerTreeDelegate(TExplorerTree *tree) : TTreeListDelegate(tree), FTree(tree) {}
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    QString text;
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The editor type is tested first, so an editor that is no line edit does not use up the
    // waiting text.
    if (line && FTree->TakeEditorText(text)) {
      line->setText(text);
      return;
    }
    TTreeListDelegate::setEditorData(editor, index);
  }

private:
  TExplorerTree *FTree;
};

} // namespace

TExplorerTree::TExplorerTree(QWidget *parent) : TTreeList(parent) {
  setItemDelegate(new TExplorerTreeDelegate(this));
  setExpandsOnDoubleClick(false);
  // A folder's row shows how many children it holds: it is drawn again when
  // they come or go, also while it is collapsed.
  auto redraw = [this](const QModelIndex &parent) {
    // An invalid parent stands for the top level, which has no row to draw.
    if (parent.isValid())
      update(parent);
  };
  connect(Model(), &QAbstractItemModel::rowsInserted, this, redraw);
  connect(Model(), &QAbstractItemModel::rowsRemoved, this, redraw);
  // A move changes the child count of both the old and the new parent.
  connect(Model(), &QAbstractItemModel::rowsMoved, this,
          [redraw](const QModelIndex &from, int, int, const QModelIndex &to) {
            redraw(from);
            redraw(to);
          });
}

// The text is handed out once; the next edit starts with the caption again. Without a waiting text
// the argument stays untouched.
bool TExplorerTree::TakeEditorText(QString &text) {
  if (!FHasEditorText)
    return false;
  text = FEditorText;
  FHasEditorText = false;
  FEditorText.clear();
  return true;
}

bool TExplorerTree::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
  // QAbstractItemView::edit(index) passes AllEditTriggers, so an edit started by code skips the
  // question here. The view also calls this for events that are not enabled as triggers; the mask
  // keeps the handler from being asked about those.
  if (trigger != AllEditTriggers && OnEditing && index.isValid() && (editTriggers() & trigger)) {
    TTreeListNode *node = Model()->NodeOf(index);
    bool allow = true;
    OnEditing(node, index.column(), allow);
    if (!allow)
      return false;
  }
  return TTreeList::edit(index, trigger, event);
}

// Left to the base class, the nodes would be freed after this class's members, and the adapters'
// cast to TExplorerTree would fail.
TExplorerTree::~TExplorerTree() {
  // The nodes and their objects go while the tree is whole.
  ClearHooks();
  Clear();
}

void TExplorerTree::ClearHooks() {
  OnNodeFreed = nullptr;
  OnFocusedNodeChanged = nullptr;
  OnSelectionChanged = nullptr;
  OnExpanding = nullptr;
  OnExpanded = nullptr;
  OnCollapsing = nullptr;
  OnCollapsed = nullptr;
  OnEditing = nullptr;
  OnEdited = nullptr;
  OnDragOver = nullptr;
  OnDragDrop = nullptr;
  OnCustomDrawCell = nullptr;
  OnCompare = nullptr;
  OnNodeDblClick = nullptr;
  // The context menu is a signal and not a handler field, so it has to be disconnected; the null
  // receiver cuts off every listener.
  disconnect(this, &QWidget::customContextMenuRequested, nullptr, nullptr);
}

IExplorerTreeNode *TExplorerTree::TListAdapter::TopVisibleNode() const {
  return ExplorerNode(FTree->TTreeList::TopVisibleNode());
}

void TExplorerTree::TListAdapter::SetTopVisibleNode(IExplorerTreeNode *node) {
  FTree->TTreeList::SetTopVisibleNode(TreeNodeOf(node));
}

void TExplorerTree::NoteDrag(QDropEvent *event) {
  const QMimeData *mime = event->mimeData();
  // A drag that starts in any tree list carries nodes, so its text is ignored even when it has
  // some.
  FDragHasText = mime && !qobject_cast<TTreeList *>(event->source()) && mime->hasText();
  FDragText = FDragHasText ? mime->text() : QString();
}

void TExplorerTree::dragEnterEvent(QDragEnterEvent *event) {
  NoteDrag(event);
  TTreeList::dragEnterEvent(event);
}

void TExplorerTree::dragMoveEvent(QDragMoveEvent *event) {
  NoteDrag(event);
  TTreeList::dragMoveEvent(event);
}

void TExplorerTree::dropEvent(QDropEvent *event) {
  // Noted before the base class handles the drop, so that a drop handler can read the text, and
  // forgotten afterwards.
  NoteDrag(event);
  TTreeList::dropEvent(event);
  FDragHasText = false;
  FDragText.clear();
}

void TExplorerTree::dragLeaveEvent(QDragLeaveEvent *event) {
  FDragHasText = false;
  FDragText.clear();
  TTreeList::dragLeaveEvent(event);
}
