/*
 * Shows a tree of owned nodes in a QTreeView and keeps node state and view state in step. Nodes
 * change themselves through the model, which sends Qt's row and data signals unless an update is
 * open; BeginUpdate and EndUpdate turn many changes into one model reset. During an update, focus
 * and selection live in FUpdateFocused and FUpdateSelected, and UpdateFinished puts them back into
 * the view together with the expansion. A child's FIndex must equal its place in its parent's
 * FChildren, as model indexes are built from it. The delegate at the end paints the cells and
 * offers them to a hook first.
 */
#include "platform/ui/TreeList.h"

#include "platform/ui/ImageList.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QSet>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Format that marks a drag as coming from a tree. Its data is the source tree's number as text,
// not the nodes themselves.
const char *const kNodesMime = "application/x-tessaly-tree-nodes";
}

TTreeNodeObject::~TTreeNodeObject() = default;

// --- TTreeListNode ------------------------------------------------------------

TTreeListNode::TTreeListNode(TTreeListModel *model, TTreeListNode *parent)
    : FModel(model), FParent(parent) {}

TTreeListNode::~TTreeListNode() = default;

TTreeList *TTreeListNode::TreeList() const {
  return FModel->Tree();
}

// The hidden root is reported as null, so walks that use Parent() end at the top-level nodes.
TTreeListNode *TTreeListNode::Parent() const {
  return FParent == FModel->Root() ? nullptr : FParent;
}

// Counts the ancestors below the hidden root: a top-level node has level 0, its child 1 and its
// grandchild 2.
int TTreeListNode::Level() const {
  int level = 0;
  for (const TTreeListNode *p = FParent; p && p != FModel->Root(); p = p->FParent)
    ++level;
  return level;
}

// An index out of range gives null; the sibling getters rely on this at both ends of the list.
TTreeListNode *TTreeListNode::Items(int index) const {
  return index >= 0 && index < Count() ? FChildren[index].get() : nullptr;
}

TTreeListNode *TTreeListNode::GetNextSibling() const {
  return FParent ? FParent->Items(FIndex + 1) : nullptr;
}

TTreeListNode *TTreeListNode::GetPrevSibling() const {
  return FParent ? FParent->Items(FIndex - 1) : nullptr;
}

// Next node in reading order, whether expanded or not: the first child, else the next sibling of
// this node or of its nearest ancestor that has one. Null means the tree is done.
TTreeListNode *TTreeListNode::GetNext() const {
  if (Count())
    return FChildren.front().get();
  for (const TTreeListNode *n = this; n && n != FModel->Root(); n = n->FParent)
    if (TTreeListNode *next = n->GetNextSibling())
      return next;
  return nullptr;
}

// Reverse of GetNext(): the deepest last descendant of the previous sibling, or the parent when
// this is the first child. For the first top-level node that is null.
TTreeListNode *TTreeListNode::GetPrev() const {
  TTreeListNode *prev = GetPrevSibling();
  if (!prev)
    return Parent();
  while (prev->Count())
    prev = prev->GetLastChild();
  return prev;
}

// Looks at strict ancestors: a node is not its own parent, and the hidden root counts as an
// ancestor of the nodes below it.
bool TTreeListNode::HasAsParent(const TTreeListNode *node) const {
  for (const TTreeListNode *p = FParent; p; p = p->FParent)
    if (p == node)
      return true;
  return false;
}

QString TTreeListNode::Texts(int column) const {
  return FTexts.value(column);
}

// Columns beyond the stored list count as unchecked, so the list needs to grow only when a box is
// first checked.
bool TTreeListNode::Checked(int column) const {
  return column >= 0 && column < int(FChecked.size()) && FChecked[column];
}

void TTreeListNode::SetChecked(int column, bool value) {
  if (column < 0 || Checked(column) == value)
    return;
  if (int(FChecked.size()) <= column)
    FChecked.resize(column + 1, false);
  FChecked[column] = value;
  FModel->NodeChanged(this, column);
}

// Fills the list with empty strings up to the column, so texts can be set in any order. An
// unchanged text sends no signal.
void TTreeListNode::SetTexts(int column, const QString &text) {
  if (column < 0)
    return;
  while (FTexts.size() <= column)
    FTexts.append(QString());
  if (FTexts.at(column) == text)
    return;
  FTexts[column] = text;
  FModel->NodeChanged(this, column);
}

void TTreeListNode::SetImageIndex(int index) {
  if (FImageIndex == index)
    return;
  FImageIndex = index;
  FModel->NodeChanged(this, 0);
}

void TTreeListNode::SetSelectedIndex(int index) {
  if (FSelectedIndex == index)
    return;
  FSelectedIndex = index;
  FModel->NodeChanged(this, 0);
}

// A repaint is enough here: the mark affects the expand button, while the number of rows stays the
// same.
void TTreeListNode::SetHasChildren(bool value) {
  if (FHasChildren == value)
    return;
  FHasChildren = value;
  if (!FModel->IsUpdating() && FModel->Tree())
    FModel->Tree()->viewport()->update();
}

// Expands or collapses the node from code. An expansion first runs OnExpanding, which may refuse
// it or create the children, so HasChildren() is tested only afterwards. During an update just the
// flag is kept, and UpdateFinished hands it to the view.
void TTreeListNode::SetExpanded(bool value) {
  if (value == FExpanded)
    return;
  TTreeList *tree = FModel->Tree();
  if (value) {
    if (!tree->RunExpanding(this))
      return;
    if (!HasChildren())
      return;
  }
  // Set before the view is told: the view's expanded signal comes back to NodeExpandedByView,
  // which would run OnExpanding a second time if the flag were still false.
  FExpanded = value;
  if (!FModel->IsUpdating())
    tree->setExpanded(FModel->IndexOf(this), value);
}

// The node itself goes first, so children that OnExpanding adds are expanded along with the rest.
void TTreeListNode::Expand(bool recurse) {
  SetExpanded(true);
  if (recurse)
    for (auto &child : FChildren)
      child->Expand(true);
}

void TTreeListNode::Collapse(bool recurse) {
  if (recurse)
    for (auto &child : FChildren)
      child->Collapse(true);
  SetExpanded(false);
}

// Tests the expansion of the ancestors only; a node scrolled out of the viewport still counts as
// visible.
bool TTreeListNode::IsVisible() const {
  for (const TTreeListNode *p = Parent(); p; p = p->Parent())
    if (!p->FExpanded)
      return false;
  return true;
}

// Opens the ancestors from the outermost inwards, then scrolls to the node. During an update the
// flags are set but nothing is scrolled, since the view has no usable rows yet.
void TTreeListNode::MakeVisible() {
  QList<TTreeListNode *> chain;
  for (TTreeListNode *p = Parent(); p; p = p->Parent())
    chain.prepend(p);
  for (TTreeListNode *p : chain)
    p->SetExpanded(true);
  if (!FModel->IsUpdating())
    FModel->Tree()->scrollTo(FModel->IndexOf(this));
}

bool TTreeListNode::Focused() const {
  return FModel->Tree()->FocusedNode() == this;
}

// Clearing the focus does nothing unless this node holds it, so the focus of another node is not
// lost by accident.
void TTreeListNode::SetFocused(bool value) {
  if (value)
    FModel->Tree()->SetFocusedNode(this);
  else if (Focused())
    FModel->Tree()->SetFocusedNode(nullptr);
}

// In an update the selection model is about to be reset, so the answer comes from the buffered
// list instead.
bool TTreeListNode::Selected() const {
  TTreeList *tree = FModel->Tree();
  if (FModel->IsUpdating())
    return tree->NodeSelectedDuringUpdate(this);
  return tree->selectionModel()->isRowSelected(FIndex, FModel->IndexOf(FParent));
}

void TTreeListNode::SetSelected(bool value) {
  FModel->Tree()->SelectNode(this, value);
}

TTreeListNode *TTreeListNode::AddChild() {
  return FModel->InsertNode(this, Count());
}

TTreeListNode *TTreeListNode::AddChildFirst() {
  return FModel->InsertNode(this, 0);
}

// The index is clamped here because InsertNode uses it unchecked: with 3 children, -1 becomes 0
// and 9 becomes 3.
TTreeListNode *TTreeListNode::InsertChild(int index) {
  return FModel->InsertNode(this, std::clamp(index, 0, Count()));
}

// Adds a sibling at the end of this node's level, where Insert() puts one directly before this
// node. Both need a parent, so they are not for the hidden root.
TTreeListNode *TTreeListNode::Add() {
  return FModel->InsertNode(FParent, FParent->Count());
}

TTreeListNode *TTreeListNode::Insert() {
  return FModel->InsertNode(FParent, FIndex);
}

// Turns a destination and a mode into a parent and an index for MoveNode; a null destination means
// the root. The index is lowered by one when this node stands before it in the same list. With
// children A, B, C, D, moving A to before D finds index 3, lowers it to 2 and gives B, C, A, D.
void TTreeListNode::MoveTo(TTreeListNode *destination, TTreeListAttachMode mode) {
  TTreeListNode *root = FModel->Root();
  if (!destination)
    destination = root;
  TTreeListNode *parent = nullptr;
  int index = 0;
  switch (mode) {
  case tlamAdd:
    parent = destination == root ? root : destination->FParent;
    index = parent->Count();
    break;
  case tlamAddFirst:
    parent = destination == root ? root : destination->FParent;
    break;
  case tlamAddChild:
    parent = destination;
    index = parent->Count();
    break;
  case tlamAddChildFirst:
    parent = destination;
    break;
  case tlamInsert:
    if (destination == root) {
      parent = root;
      index = root->Count();
    } else {
      parent = destination->FParent;
      index = destination->FIndex;
    }
    break;
  }
  // Positions count in the list without this node.
  if (parent == FParent && index > FIndex)
    --index;
  FModel->MoveNode(this, parent, index);
}

void TTreeListNode::DeleteChildren() {
  FModel->RemoveChildren(this);
}

void TTreeListNode::Delete() {
  FModel->RemoveNode(this);
}

// --- TTreeListModel -------------------------------------------------------------

TTreeListModel::TTreeListModel(TTreeList *tree)
    : QAbstractItemModel(tree), FTree(tree),
      FRoot(std::unique_ptr<TTreeListNode>(new TTreeListNode(this, nullptr))) {
  // The root has no row of its own that could be opened, so it is marked expanded from the start.
  FRoot->FExpanded = true;
}

TTreeListModel::~TTreeListModel() = default;

// Index pointers are the nodes themselves, so this is a plain cast. It must be given indexes of
// this model whose node still exists.
TTreeListNode *TTreeListModel::NodeOf(const QModelIndex &index) const {
  return index.isValid() ? static_cast<TTreeListNode *>(index.internalPointer()) : nullptr;
}

// The root maps to the invalid index, which is how Qt names the top level. The row comes from
// FIndex, so the node's level must be numbered before this is called.
QModelIndex TTreeListModel::IndexOf(const TTreeListNode *node, int column) const {
  if (!node || node == FRoot.get())
    return QModelIndex();
  return createIndex(node->FIndex, column, const_cast<TTreeListNode *>(node));
}

// Keeps at least one column. Outside an update the new range is announced before the count
// changes: going from 2 to 4 inserts columns 2 to 3. Inside one, the reset at the end covers it.
void TTreeListModel::SetColumnCount(int count) {
  count = std::max(1, count);
  if (count == FColumnCount)
    return;
  const bool notify = !IsUpdating();
  if (count > FColumnCount) {
    if (notify)
      beginInsertColumns(QModelIndex(), FColumnCount, count - 1);
    FColumnCount = count;
    if (notify)
      endInsertColumns();
  } else {
    if (notify)
      beginRemoveColumns(QModelIndex(), count, FColumnCount - 1);
    FColumnCount = count;
    if (notify)
      endRemoveColumns();
  }
}

void TTreeListModel::SetHeader(int column, const QString &caption) {
  while (FHeaders.size() <= column)
    FHeaders.append(QString());
  FHeaders[column] = caption;
  if (!IsUpdating())
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// Updates nest, and only the outermost call starts a reset. UpdateStarting comes first because it
// reads the current index and the selection, which the reset clears.
void TTreeListModel::BeginUpdate() {
  if (FUpdateCount++ == 0) {
    FTree->UpdateStarting();
    beginResetModel();
  }
}

// A call without a matching BeginUpdate is ignored. The count is zero before the reset ends, so
// UpdateFinished can work on the view directly.
void TTreeListModel::EndUpdate() {
  if (FUpdateCount == 0)
    return;
  if (--FUpdateCount == 0) {
    endResetModel();
    FTree->UpdateFinished();
  }
}

// Restores FIndex from the first position that may have shifted; children before it keep their
// numbers.
void TTreeListModel::Renumber(TTreeListNode *parent, int from) {
  for (int i = from; i < parent->Count(); ++i)
    parent->FChildren[i]->FIndex = i;
}

// Expects an index from 0 to the parent's count. Nodes are held by unique_ptr, so inserting shifts
// pointers in the list and never the nodes, and the returned pointer stays valid until the node is
// removed.
TTreeListNode *TTreeListModel::InsertNode(TTreeListNode *parent, int index) {
  const bool notify = !IsUpdating();
  if (notify)
    beginInsertRows(IndexOf(parent), index, index);
  auto node = std::unique_ptr<TTreeListNode>(new TTreeListNode(this, parent));
  TTreeListNode *result = node.get();
  parent->FChildren.insert(parent->FChildren.begin() + index, std::move(node));
  // Must come before endInsertRows, after which the view asks for indexes built from FIndex.
  Renumber(parent, index);
  if (notify)
    endInsertRows();
  return result;
}

void TTreeListModel::RemoveNode(TTreeListNode *node) {
  if (!node || node == FRoot.get())
    return;
  TTreeListNode *parent = node->FParent;
  const int row = node->FIndex;
  // Called while the node still hangs in the tree, so OnDeletion can read its texts and its
  // parent.
  FTree->NodeRemoving(node);
  const bool notify = !IsUpdating();
  if (notify)
    beginRemoveRows(IndexOf(parent), row, row);
  // Holds the node until the function returns. The view finishes its work on the removed row in
  // endRemoveRows before the node and its subtree are freed.
  std::unique_ptr<TTreeListNode> removed = std::move(parent->FChildren[row]);
  parent->FChildren.erase(parent->FChildren.begin() + row);
  Renumber(parent, row);
  if (notify)
    endRemoveRows();
}

// Removes all children with a single row signal. The nodes are told first, one by one, while the
// whole list is still in place.
void TTreeListModel::RemoveChildren(TTreeListNode *parent) {
  if (!parent || parent->FChildren.empty())
    return;
  for (auto &child : parent->FChildren)
    FTree->NodeRemoving(child.get());
  const bool notify = !IsUpdating();
  if (notify)
    beginRemoveRows(IndexOf(parent), 0, parent->Count() - 1);
  std::vector<std::unique_ptr<TTreeListNode>> removed;
  // The swap leaves the parent empty when endRemoveRows is sent, while the nodes live on until the
  // end of the function.
  removed.swap(parent->FChildren);
  if (notify)
    endRemoveRows();
}

// Moves a node with its subtree and keeps the node object, so pointers to it stay valid. The new
// index counts in the target list without the node. A move below itself, or to the place it
// already has, does nothing.
void TTreeListModel::MoveNode(TTreeListNode *node, TTreeListNode *newParent, int newIndex) {
  if (!node || node == FRoot.get() || !newParent)
    return;
  if (newParent == node || newParent->HasAsParent(node))
    return; // never below itself
  TTreeListNode *oldParent = node->FParent;
  const int row = node->FIndex;
  newIndex = std::clamp(newIndex, 0, newParent->Count() - (oldParent == newParent ? 1 : 0));
  if (oldParent == newParent && newIndex == row)
    return;
  const bool notify = !IsUpdating();
  if (notify) {
    // Qt counts the destination in the list before the row is taken out. Moving row 1 to index 2
    // in the same parent is therefore announced as destination 3, and moving row 3 to index 1 as
    // 1.
    const int destination = oldParent == newParent && newIndex > row ? newIndex + 1 : newIndex;
    beginMoveRows(IndexOf(oldParent), row, row, IndexOf(newParent), destination);
  }
  std::unique_ptr<TTreeListNode> moving = std::move(oldParent->FChildren[row]);
  oldParent->FChildren.erase(oldParent->FChildren.begin() + row);
  Renumber(oldParent, row);
  moving->FParent = newParent;
  newParent->FChildren.insert(newParent->FChildren.begin() + newIndex, std::move(moving));
  // Within one parent the numbers may be off from the lower of the old and new places onwards; in
  // another parent, from the insertion point.
  Renumber(newParent, std::min(newIndex, oldParent == newParent ? row : newIndex));
  if (notify)
    endMoveRows();
}

// A negative column reports the whole row. Values may be stored for columns that do not exist yet;
// these send nothing, as the view has no cell for them.
void TTreeListModel::NodeChanged(TTreeListNode *node, int column) {
  if (IsUpdating() || node == FRoot.get())
    return;
  const int first = column < 0 ? 0 : column;
  const int last = column < 0 ? FColumnCount - 1 : column;
  if (first >= FColumnCount)
    return;
  Q_EMIT dataChanged(IndexOf(node, first), IndexOf(node, std::min(last, FColumnCount - 1)));
}

void TTreeListModel::SortLevel(TTreeListNode *parent, int column, Qt::SortOrder order,
                               bool recurse) {
  auto &children = parent->FChildren;
  // Stable, so nodes that compare equal keep their order. Descending order reverses the test and
  // not the result, which keeps that true in both directions.
  std::stable_sort(
      children.begin(), children.end(),
      [&](const std::unique_ptr<TTreeListNode> &a, const std::unique_ptr<TTreeListNode> &b) {
        const int c = FTree->CompareNodes(a.get(), b.get(), column);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
      });
  Renumber(parent, 0);
  if (recurse)
    for (auto &child : children)
      SortLevel(child.get(), column, order, true);
}

// Sorts one level, or the whole subtree when recurse is set; a null parent means the root. Inside
// an update no layout signals are sent, because the reset replaces them.
void TTreeListModel::SortChildren(TTreeListNode *parent, int column, Qt::SortOrder order,
                                  bool recurse) {
  if (!parent)
    parent = FRoot.get();
  if (IsUpdating()) {
    SortLevel(parent, column, order, recurse);
    return;
  }
  Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Qt keeps focus, selection and expansion as persistent indexes. The old ones still point at
  // their nodes after the sort, so each is rebuilt from its node's new FIndex; without this they
  // would stay at the old rows.
  const QModelIndexList before = persistentIndexList();
  SortLevel(parent, column, order, recurse);
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex &index : before)
    after.append(IndexOf(NodeOf(index), index.column()));
  changePersistentIndexList(before, after);
  Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTreeListModel::sort(int column, Qt::SortOrder order) {
  SortChildren(FRoot.get(), column, order, true);
}

// Checks row and column before touching the list, since the view may ask for places that do not
// exist.
QModelIndex TTreeListModel::index(int row, int column, const QModelIndex &parent) const {
  const TTreeListNode *p = parent.isValid() ? NodeOf(parent) : FRoot.get();
  if (!p || row < 0 || row >= p->Count() || column < 0 || column >= FColumnCount)
    return QModelIndex();
  return createIndex(row, column, p->FChildren[row].get());
}

// The parent index is in column 0, the one column that has child rows. Top-level nodes give the
// invalid index, not one for the hidden root.
QModelIndex TTreeListModel::parent(const QModelIndex &child) const {
  const TTreeListNode *node = NodeOf(child);
  if (!node || node->FParent == FRoot.get() || !node->FParent)
    return QModelIndex();
  return createIndex(node->FParent->FIndex, 0, node->FParent);
}

int TTreeListModel::rowCount(const QModelIndex &parent) const {
  if (parent.column() > 0)
    return 0;
  const TTreeListNode *p = parent.isValid() ? NodeOf(parent) : FRoot.get();
  return p ? p->Count() : 0;
}

int TTreeListModel::columnCount(const QModelIndex &) const {
  return FColumnCount;
}

// Asks the node instead of counting rows, so a node marked with SetHasChildren gets its expand
// button before its children are created.
bool TTreeListModel::hasChildren(const QModelIndex &parent) const {
  if (parent.column() > 0)
    return false;
  const TTreeListNode *p = parent.isValid() ? NodeOf(parent) : FRoot.get();
  return p && p->HasChildren();
}

QVariant TTreeListModel::data(const QModelIndex &index, int role) const {
  const TTreeListNode *node = NodeOf(index);
  if (!node)
    return QVariant();
  const TTreeListColumn *column = FTree->Columns(index.column());
  // A check box column shows its box alone: display and edit give nothing, even if the node has a
  // text there.
  if (column && column->CheckBox()) {
    if (role == Qt::CheckStateRole)
      return node->Checked(index.column()) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return QVariant();
  }
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return node->Texts(index.column());
  case Qt::DecorationRole:
    if (index.column() == 0 && FTree->Images() && node->ImageIndex() >= 0)
      return FTree->Images()->Icon(node->ImageIndex());
    return QVariant();
  default:
    return QVariant();
  }
}

// Entry for edits made through the view and for ToggleCheck. A changed box is stored first and
// reported through OnCheckChanged after; a direct SetChecked does not call that hook. For text it
// is the other way round: OnEdited is asked first and can refuse the new text.
bool TTreeListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  TTreeListNode *node = NodeOf(index);
  if (node && role == Qt::CheckStateRole) {
    const TTreeListColumn *column = FTree->Columns(index.column());
    if (!column || !column->UserCheckable())
      return false;
    const bool checked = value.toInt() == Qt::Checked;
    // Setting the state the box already has counts as success, but no hook runs.
    if (node->Checked(index.column()) == checked)
      return true;
    node->SetChecked(index.column(), checked);
    if (FTree->OnCheckChanged)
      FTree->OnCheckChanged(node, index.column());
    return true;
  }
  if (!node || role != Qt::EditRole)
    return false;
  const QString text = value.toString();
  bool accept = true;
  if (FTree->OnEdited)
    FTree->OnEdited(node, index.column(), text, accept);
  if (accept)
    node->SetTexts(index.column(), text);
  return accept;
}

QVariant TTreeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return FHeaders.value(section);
  return QVariant();
}

Qt::ItemFlags TTreeListModel::flags(const QModelIndex &index) const {
  // The empty area below the rows has no index and must still take drops.
  if (!index.isValid())
    return Qt::ItemIsDropEnabled;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (FTree->DragMode() == tdmAutomatic)
    result |= Qt::ItemIsDragEnabled;
  const TTreeListColumn *column = FTree->Columns(index.column());
  if (column && column->CheckBox()) {
    if (column->UserCheckable())
      result |= Qt::ItemIsUserCheckable;
  } else if (FTree->Editing() && (!column || column->Editable())) {
    result |= Qt::ItemIsEditable;
  }
  return result;
}

// --- TTreeListColumn ------------------------------------------------------------

TTreeListColumn::TTreeListColumn(TTreeList *tree, int index)
    : QObject(tree), FTree(tree), FIndex(index) {}

QString TTreeListColumn::Caption() const {
  return FTree->Model()->headerData(FIndex, Qt::Horizontal).toString();
}

void TTreeListColumn::SetCaption(const QString &caption) {
  FTree->Model()->SetHeader(FIndex, caption);
}

int TTreeListColumn::Width() const {
  return FTree->columnWidth(FIndex);
}

void TTreeListColumn::SetWidth(int width) {
  FTree->setColumnWidth(FIndex, width);
}

// The model reads this flag whenever a cell is asked for, so a repaint is all that is needed.
void TTreeListColumn::SetCheckBox(bool value) {
  if (FCheckBox == value)
    return;
  FCheckBox = value;
  FTree->viewport()->update();
}

bool TTreeListColumn::Visible() const {
  return !FTree->isColumnHidden(FIndex);
}

void TTreeListColumn::SetVisible(bool visible) {
  FTree->setColumnHidden(FIndex, !visible);
}

// --- TTreeList -------------------------------------------------------------------

TTreeList::TTreeList(QWidget *parent) : QTreeView(parent), FModel(new TTreeListModel(this)) {
  setModel(FModel);
  setItemDelegate(new TTreeListDelegate(this));
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  header()->setStretchLastSection(true);
  connect(this, &QTreeView::expanded, this, &TTreeList::NodeExpandedByView);
  connect(this, &QTreeView::collapsed, this, &TTreeList::NodeCollapsedByView);
  static quint64 lastDragId = 0;
  // Numbers start at 1 and are not reused, so a number left over from a destroyed tree cannot find
  // a newer one.
  FDragId = ++lastDragId;
  LiveTrees().insert(FDragId, this);
}

TTreeList::~TTreeList() {
  // From here on DragSourceOf can no longer find this tree by its number.
  LiveTrees().remove(FDragId);
  // The nodes go before the view so that no hook sees a half-destroyed tree.
  OnFocusedNodeChanged = nullptr;
  OnSelectionChanged = nullptr;
  setModel(nullptr);
}

// The column takes the next free index. The model's count is raised before the caption is set, so
// the header signal names a section that exists.
TTreeListColumn *TTreeList::CreateColumn(const QString &caption) {
  auto *column = new TTreeListColumn(this, ColumnCount());
  FColumns.append(column);
  FModel->SetColumnCount(ColumnCount());
  FModel->SetHeader(column->Index(), caption);
  return column;
}

bool TTreeList::ShowHeader() const {
  return !isHeaderHidden();
}

void TTreeList::SetShowHeader(bool value) {
  setHeaderHidden(!value);
}

void TTreeList::Clear() {
  FModel->RemoveChildren(Root());
}

int TTreeList::AbsoluteCount() const {
  int count = 0;
  for (TTreeListNode *n = Root()->GetFirstChild(); n; n = n->GetNext())
    ++count;
  return count;
}

// Compares whole texts in reading order, starting with the start node itself, and does not wrap
// round at the end. To find a further match, pass the node after the last hit; null starts again
// from the top.
TTreeListNode *TTreeList::FindNodeByText(const QString &text, int column,
                                         TTreeListNode *start) const {
  for (TTreeListNode *n = start ? start : Root()->GetFirstChild(); n; n = n->GetNext())
    if (n->Texts(column) == text)
      return n;
  return nullptr;
}

TTreeListNode *TTreeList::FindNodeByData(const QVariant &data) const {
  for (TTreeListNode *n = Root()->GetFirstChild(); n; n = n->GetNext())
    if (n->Data() == data)
      return n;
  return nullptr;
}

// Each node is asked before the walk steps on, so children that OnExpanding creates are visited in
// the same pass.
void TTreeList::FullExpand() {
  for (TTreeListNode *n = Root()->GetFirstChild(); n; n = n->GetNext())
    if (n->HasChildren() && !n->Expanded()) {
      if (!RunExpanding(n) || !n->HasChildren())
        continue;
      n->FExpanded = true;
    }
  if (!IsUpdating()) {
    // Keeps expandAll from running the view handlers for each row; OnExpanded is therefore not
    // called here.
    FSyncingExpansion = true;
    expandAll();
    FSyncingExpansion = false;
  }
}

// Clears the flag on each node, also below collapsed ones, and calls neither OnCollapsing nor
// OnCollapsed.
void TTreeList::FullCollapse() {
  for (TTreeListNode *n = Root()->GetFirstChild(); n; n = n->GetNext())
    n->FExpanded = false;
  if (!IsUpdating()) {
    FSyncingExpansion = true;
    collapseAll();
    FSyncingExpansion = false;
  }
}

// Asks OnExpanding whether the node may open and gives it the chance to add children. Expansions
// made from inside the hook are allowed without asking again, which prevents recursion. The caller
// must test HasChildren() afterwards, as the lazy mark may have been dropped.
bool TTreeList::RunExpanding(TTreeListNode *node) {
  if (FInExpandHook)
    return true;
  bool allow = true;
  if (OnExpanding) {
    FInExpandHook = true;
    OnExpanding(node, allow);
    FInExpandHook = false;
  }
  // A node marked for lazy children that got none loses its mark.
  if (allow && node->Count() == 0)
    node->FHasChildren = false;
  return allow;
}

// Runs after the view has already opened the row. If FExpanded is set, SetExpanded has asked the
// hook and only OnExpanded is left to call; if not, the user opened it and OnExpanding is asked
// now.
void TTreeList::NodeExpandedByView(const QModelIndex &index) {
  TTreeListNode *node = FModel->NodeOf(index);
  if (!node || FSyncingExpansion)
    return;
  if (!node->FExpanded) {
    if (!RunExpanding(node) || !node->HasChildren()) {
      // The refused row is closed again under the guard, so that NodeCollapsedByView does not take
      // it for a collapse by the user.
      FSyncingExpansion = true;
      collapse(index);
      FSyncingExpansion = false;
      return;
    }
    node->FExpanded = true;
  }
  if (OnExpanded)
    OnExpanded(node);
}

// The row is already closed in the view when this runs, so a refusal by OnCollapsing opens it
// again, with the guard holding back the expansion handler.
void TTreeList::NodeCollapsedByView(const QModelIndex &index) {
  TTreeListNode *node = FModel->NodeOf(index);
  if (!node || FSyncingExpansion)
    return;
  bool allow = true;
  if (OnCollapsing)
    OnCollapsing(node, allow);
  if (!allow) {
    FSyncingExpansion = true;
    expand(index);
    FSyncingExpansion = false;
    return;
  }
  node->FExpanded = false;
  if (OnCollapsed)
    OnCollapsed(node);
}

// Hands stored flags to the view after a reset has closed its rows. It must run with
// FSyncingExpansion set, or each row would be reported as newly expanded.
void TTreeList::ApplyExpansion(TTreeListNode *parent) {
  for (int i = 0; i < parent->Count(); ++i) {
    TTreeListNode *child = parent->Items(i);
    if (child->FExpanded && child->HasChildren()) {
      setExpanded(FModel->IndexOf(child), true);
      ApplyExpansion(child);
    }
  }
}

TTreeListNode *TTreeList::FocusedNode() const {
  if (IsUpdating())
    return FUpdateFocused;
  return FModel->NodeOf(currentIndex());
}

// Outside an update, null clears the current index but leaves the selection alone. During one,
// focusing also adds the node to the buffered selection, replacing what was there in single
// selection mode.
void TTreeList::SetFocusedNode(TTreeListNode *node) {
  if (IsUpdating()) {
    FUpdateFocused = node;
    if (node && !FUpdateSelected.contains(node)) {
      if (!MultiSelect())
        FUpdateSelected.clear();
      FUpdateSelected.append(node);
    }
    return;
  }
  if (!node) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  setCurrentIndex(FModel->IndexOf(node));
}

bool TTreeList::MultiSelect() const {
  return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TTreeList::SetMultiSelect(bool value) {
  setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                         : QAbstractItemView::SingleSelection);
}

QList<TTreeListNode *> TTreeList::SelectedNodes() const {
  if (IsUpdating())
    return FUpdateSelected;
  return SelectedRowNodes();
}

QList<TTreeListNode *> TTreeList::SelectedRowNodes() const {
  // Walks the selection's ranges: the selection model's own row list tests
  // every row against every range, which is quadratic for many single rows.
  QList<TTreeListNode *> result;
  // The cells of one row can lie in several ranges, so nodes already taken are remembered. The
  // result follows the order of the ranges, which need not be the order in the tree.
  QSet<TTreeListNode *> seen;
  for (const QItemSelectionRange &range : selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) {
      TTreeListNode *node = FModel->NodeOf(FModel->index(row, 0, range.parent()));
      if (node && !seen.contains(node)) {
        seen.insert(node);
        result.append(node);
      }
    }
  return result;
}

int TTreeList::SelectionCount() const {
  return static_cast<int>(SelectedNodes().size());
}

// Builds the whole list for each call and gives null for an index out of range. A loop over many
// nodes is better served by one call of SelectedNodes().
TTreeListNode *TTreeList::Selections(int index) const {
  return SelectedNodes().value(index);
}

void TTreeList::SelectNode(TTreeListNode *node, bool selected) {
  if (!node)
    return;
  if (IsUpdating()) {
    SetNodeSelectedDuringUpdate(node, selected);
    return;
  }
  QItemSelectionModel::SelectionFlags flags =
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
      QItemSelectionModel::Rows;
  // The selection model does not know the view's selection mode, so the old selection has to be
  // cleared here in single mode.
  if (selected && !MultiSelect())
    flags |= QItemSelectionModel::Clear;
  selectionModel()->select(FModel->IndexOf(node), flags);
}

void TTreeList::ClearSelectionOfNodes() {
  if (IsUpdating())
    FUpdateSelected.clear();
  else
    selectionModel()->clearSelection();
}

bool TTreeList::NodeSelectedDuringUpdate(const TTreeListNode *node) const {
  return FUpdateSelected.contains(const_cast<TTreeListNode *>(node));
}

// Keeps the buffer free of duplicates and, in single mode, at one node at most, as the view would.
void TTreeList::SetNodeSelectedDuringUpdate(TTreeListNode *node, bool selected) {
  if (selected && !FUpdateSelected.contains(node)) {
    if (!MultiSelect())
      FUpdateSelected.clear();
    FUpdateSelected.append(node);
  } else if (!selected) {
    FUpdateSelected.removeAll(node);
  }
}

TTreeListNode *TTreeList::TopVisibleNode() const {
  return FModel->NodeOf(indexAt(QPoint(1, 1)));
}

void TTreeList::SetTopVisibleNode(TTreeListNode *node) {
  if (node && !IsUpdating())
    scrollTo(FModel->IndexOf(node), QAbstractItemView::PositionAtTop);
}

void TTreeList::SetImages(TImageList *images) {
  if (FImages == images)
    return;
  if (FImages)
    disconnect(FImages, nullptr, this, nullptr);
  FImages = images;
  if (images) {
    setIconSize(images->ImageSize());
    connect(images, &TImageList::Changed, viewport(), qOverload<>(&QWidget::update));
  }
  viewport()->update();
}

void TTreeList::SetEditing(bool value) {
  FEditingAllowed = value;
}

// Opens the editor from code and tells whether it opened. OnEditing is asked before the focus
// moves, so a refusal leaves the focus where it was.
bool TTreeList::ShowEditor(TTreeListNode *node, int column) {
  if (!node || !FEditingAllowed || IsUpdating())
    return false;
  bool allow = true;
  if (OnEditing)
    OnEditing(node, column, allow);
  if (!allow)
    return false;
  const QModelIndex index = FModel->IndexOf(node, column);
  setCurrentIndex(index);
  // Passing all triggers makes the call independent of the edit triggers set on the view; the
  // cell's flags still have to allow editing.
  return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

// Names the part of a row under a viewport position. The cell's rectangle starts after the
// indentation, so with its left edge at 40 and an indentation of 20, x = 25 is the button if the
// node has children, and x = 10 is plain indent.
TTreeListHitTest TTreeList::HitTest(const QPoint &pos) const {
  TTreeListHitTest result;
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) {
    result.Area = pos.x() >= 0 && pos.x() < viewport()->width() ? thaNowhere : thaRight;
    return result;
  }
  result.Node = FModel->NodeOf(index);
  result.Column = index.column();
  const QRect rect = visualRect(index);
  if (pos.x() < rect.left()) {
    result.Area = pos.x() >= rect.left() - indentation() && result.Node->HasChildren() ? thaButton
                                                                                       : thaIndent;
  } else if (index.column() == 0 && FImages && result.Node->ImageIndex() >= 0 &&
             pos.x() < rect.left() + iconSize().width() + 4) {
    result.Area = thaIcon;
  } else {
    result.Area = thaLabel;
  }
  return result;
}

TTreeListNode *TTreeList::GetNodeAt(const QPoint &pos) const {
  return FModel->NodeOf(indexAt(pos));
}

// Uses the position of the last mouse event seen, so it is meant to be called from click handlers
// and the like.
bool TTreeList::IsHitAtNode() const {
  const TTreeListHitTest hit = HitTest(FLastMousePos);
  return hit.Node && (hit.Area == thaIcon || hit.Area == thaLabel);
}

void TTreeList::SetDragMode(TTreeListDragMode mode) {
  FDragMode = mode;
  setDragEnabled(mode == tdmAutomatic);
  setDropIndicatorShown(true);
}

// Returns a value below, equal to or above zero. OnCompare replaces the text comparison entirely
// and must order the nodes consistently, as std::stable_sort requires.
int TTreeList::CompareNodes(TTreeListNode *a, TTreeListNode *b, int column) const {
  if (OnCompare)
    return OnCompare(a, b, column);
  return a->Texts(column).localeAwareCompare(b->Texts(column));
}

void TTreeList::SortChildren(TTreeListNode *parent, int column, Qt::SortOrder order, bool recurse) {
  FModel->SortChildren(parent, column, order, recurse);
}

// Meant for use inside OnCustomDrawCell. The qualified call skips TTreeListDelegate::paint, which
// would call that hook again without end. The cast needs the delegate set in the constructor to be
// still in place.
void TTreeList::DefaultDrawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
  static_cast<TTreeListDelegate *>(itemDelegate())
      ->QStyledItemDelegate::paint(painter, option, index);
}

// Drops each stored pointer to the node or to anything below it before the memory is freed.
// OnDeletion is then called for the removed node alone, not for its descendants.
void TTreeList::NodeRemoving(TTreeListNode *node) {
  auto gone = [node](TTreeListNode *n) { return n && (n == node || n->HasAsParent(node)); };
  if (gone(FLastFocused)) {
    FLastFocused = nullptr;
    // With FLastFocused cleared, a change to no node would look like no change at all; this mark
    // makes the next check report it anyway.
    FFocusLost = true;
  }
  if (gone(FUpdateFocused))
    FUpdateFocused = nullptr;
  FUpdateSelected.removeIf(gone);
  FDragNodes.removeIf(gone);
  if (OnDeletion)
    OnDeletion(node);
}

// Reads the view directly, because FocusedNode() and SelectedNodes() already answer from the
// buffers being filled here.
void TTreeList::UpdateStarting() {
  FUpdateFocused = FModel->NodeOf(currentIndex());
  FUpdateSelected = SelectedRowNodes();
}

void TTreeList::UpdateFinished() {
  FSyncingExpansion = true;
  ApplyExpansion(Root());
  FSyncingExpansion = false;
  // The buffers are copied and emptied first, since the calls below run hooks that may start
  // another update and fill them anew.
  TTreeListNode *focused = FUpdateFocused;
  const QList<TTreeListNode *> selected = FUpdateSelected;
  FUpdateFocused = nullptr;
  FUpdateSelected.clear();
  if (focused)
    selectionModel()->setCurrentIndex(FModel->IndexOf(focused), QItemSelectionModel::NoUpdate);
  // The ranges are gathered first and applied in one call, so OnSelectionChanged does not run once
  // per node.
  QItemSelection selection;
  for (TTreeListNode *node : selected) {
    const QModelIndex index = FModel->IndexOf(node);
    selection.select(index, index);
  }
  if (!selection.isEmpty())
    selectionModel()->select(selection,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Setting the current index above normally reports the new focus through currentChanged. This
  // catches what that misses, above all a focused node deleted during the update, where the index
  // stays invalid and no signal comes.
  if (focused != FLastFocused || FFocusLost) {
    TTreeListNode *previous = FLastFocused;
    FLastFocused = focused;
    FFocusLost = false;
    if (OnFocusedNodeChanged)
      OnFocusedNodeChanged(previous, focused);
  }
}

// Reports a focus change once per node: moving between cells of the same row gives the same node
// and is not passed on.
void TTreeList::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
  QTreeView::currentChanged(current, previous);
  if (IsUpdating())
    return;
  TTreeListNode *node = FModel->NodeOf(current);
  if (node == FLastFocused && !FFocusLost)
    return;
  FFocusLost = false;
  TTreeListNode *before = FLastFocused;
  FLastFocused = node;
  if (OnFocusedNodeChanged)
    OnFocusedNodeChanged(before, node);
}

void TTreeList::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
  QTreeView::selectionChanged(selected, deselected);
  if (!IsUpdating() && OnSelectionChanged)
    OnSelectionChanged();
}

void TTreeList::mousePressEvent(QMouseEvent *event) {
  // Stored before the base handles the press, so hooks it triggers, such as a selection change,
  // see the new position in IsHitAtNode().
  FLastMousePos = event->position().toPoint();
  QTreeView::mousePressEvent(event);
}

bool TTreeList::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    // A cell that cannot show its whole text shows it in a tooltip where the
    // mouse rests; a cell's own tooltip, where a model gives one, goes first.
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
      const QString text = CutCellText(index);
      if (!text.isEmpty()) {
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        return true;
      }
    }
  }
  return QTreeView::viewportEvent(event);
}

QString TTreeList::CutCellText(const QModelIndex &index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  QAbstractItemDelegate *delegate = itemDelegateForIndex(index);
  if (text.isEmpty() || !delegate)
    return QString();
  // Measured only when the tooltip is asked for: the room the cell's
  // picture, text and margins take against the part of the cell in view.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  // Only the part inside the viewport counts: a cell 200 wide that needs 180 still gets a tooltip
  // when just 120 of it are in view.
  const int shown = option.rect.intersected(viewport()->rect()).width();
  return delegate->sizeHint(option, index).width() > shown ? text : QString();
}

void TTreeList::mouseMoveEvent(QMouseEvent *event) {
  FLastMousePos = event->position().toPoint();
  QTreeView::mouseMoveEvent(event);
}

void TTreeList::mouseDoubleClickEvent(QMouseEvent *event) {
  FLastMousePos = event->position().toPoint();
  // The base may toggle the row and run hooks that remove nodes, so the node is looked up only
  // after it returns.
  QTreeView::mouseDoubleClickEvent(event);
  if (TTreeListNode *node = GetNodeAt(FLastMousePos); node && OnNodeDblClick)
    OnNodeDblClick(node);
}

// Falls back to the first visible column with a box the user may change when the given one has
// none. Going through setData makes OnCheckChanged run as for a click. False means there was
// nothing to toggle.
bool TTreeList::ToggleCheck(TTreeListNode *node, int column) {
  if (!node)
    return false;
  if (column < 0 || !Columns(column) || !Columns(column)->UserCheckable()) {
    column = -1;
    for (TTreeListColumn *c : std::as_const(FColumns))
      if (c->UserCheckable() && c->Visible()) {
        column = c->Index();
        break;
      }
  }
  if (column < 0)
    return false;
  return FModel->setData(FModel->IndexOf(node, column),
                         node->Checked(column) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TTreeList::keyPressEvent(QKeyEvent *event) {
  // Space toggles the focused row's box whichever cell has the focus.
  if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier) &&
      state() != EditingState && ToggleCheck(FocusedNode(), currentIndex().column())) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void TTreeList::startDrag(Qt::DropActions supportedActions) {
  // The nodes are noted before exec, which does not return until the drag ends. DraggedNodes()
  // gives this list to the drop target even if the selection changes meanwhile, and NodeRemoving
  // takes deleted nodes out of it.
  FDragNodes = SelectedNodes();
  if (FDragNodes.isEmpty())
    return;
  auto *drag = new QDrag(this);
  drag->setMimeData(MakeDragMimeData());
  drag->exec(supportedActions | Qt::MoveAction, Qt::MoveAction);
  FDragNodes.clear();
}

QMimeData *TTreeList::MakeDragMimeData() const {
  auto *mime = new QMimeData;
  mime->setData(QString::fromLatin1(kNodesMime), QByteArray::number(FDragId));
  return mime;
}

// Takes the source Qt names if it is a tree, and otherwise looks the number up among the living
// trees. A tree destroyed meanwhile is not in the table and gives null, where a stored pointer
// would dangle.
TTreeList *TTreeList::DragSourceOf(const QDropEvent *event) {
  const QMimeData *mime = event ? event->mimeData() : nullptr;
  if (!mime || !mime->hasFormat(QString::fromLatin1(kNodesMime)))
    return nullptr;
  if (auto *source = qobject_cast<TTreeList *>(event->source()))
    return source;
  bool number = false;
  const quint64 id = mime->data(QString::fromLatin1(kNodesMime)).toULongLong(&number);
  return number ? LiveTrees().value(id) : nullptr;
}

QList<TTreeListNode *> TTreeList::DraggedNodes() const {
  return FDragNodes.isEmpty() ? SelectedNodes() : FDragNodes;
}

// A static inside the function is made on first use, so the table exists before the first tree
// registers, however early that is.
QHash<quint64, TTreeList *> &TTreeList::LiveTrees() {
  static QHash<quint64, TTreeList *> trees;
  return trees;
}

// Asks OnDragOver, which starts from acceptance and may refuse; without that hook nothing is
// accepted. The source passed on is null unless the drag comes from a tree and carries its format.
bool TTreeList::AcceptDrag(QDropEvent *event) {
  auto *source = qobject_cast<TTreeList *>(event->source());
  if (source && !event->mimeData()->hasFormat(QString::fromLatin1(kNodesMime)))
    source = nullptr;
  const QPoint pos = event->position().toPoint();
  bool accept = false;
  if (OnDragOver) {
    accept = true;
    OnDragOver(source, GetNodeAt(pos), pos, accept);
  }
  return accept;
}

void TTreeList::dragEnterEvent(QDragEnterEvent *event) {
  // Acceptance on entry is needed for move events to follow; whether a given place takes the drop
  // is decided there.
  if (OnDragOver)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TTreeList::dragMoveEvent(QDragMoveEvent *event) {
  // The base handles auto-scrolling and the drop indicator, but also sets its own answer on the
  // event, so ours has to come after it.
  QTreeView::dragMoveEvent(event);
  if (AcceptDrag(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TTreeList::dropEvent(QDropEvent *event) {
  const bool accept = AcceptDrag(event);
  // The base ends the drag state and auto-scrolling; our mime type never
  // reaches the model.
  QTreeView::dropEvent(event);
  if (!accept) {
    event->ignore();
    return;
  }
  const QPoint pos = event->position().toPoint();
  if (OnDragDrop)
    OnDragDrop(qobject_cast<TTreeList *>(event->source()), GetNodeAt(pos), pos);
  event->acceptProposedAction();
}

// --- TTreeListDelegate -------------------------------------------------------------

TTreeListDelegate::TTreeListDelegate(TTreeList *tree) : QStyledItemDelegate(tree), FTree(tree) {}

void TTreeListDelegate::initStyleOption(QStyleOptionViewItem *option,
                                        const QModelIndex &index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() != 0 || !FTree->Images())
    return;
  const TTreeListNode *node = FTree->Model()->NodeOf(index);
  if (node && (option->state & QStyle::State_Selected) && node->SelectedIndex() >= 0) {
    // Without the decoration flag the style would not draw this picture for a node that has a
    // selected image but no normal one.
    option->icon = FTree->Images()->Icon(node->SelectedIndex());
    option->features |= QStyleOptionViewItem::HasDecoration;
  }
  option->decorationSize = FTree->Images()->ImageSize();
}

void TTreeListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
  if (FTree->OnCustomDrawCell) {
    QStyleOptionViewItem opt = option;
    // The hook gets a copy with text, icon and state filled in. The default painting below takes
    // the untouched option, as it fills in its own.
    initStyleOption(&opt, index);
    bool done = false;
    FTree->OnCustomDrawCell(painter, opt, FTree->Model()->NodeOf(index), index.column(), done);
    if (done)
      return;
  }
  QStyledItemDelegate::paint(painter, option, index);
  const TTreeListColumn *column = FTree->Columns(index.column());
  if (!column || !column->CheckBox() || option.palette.color(QPalette::Base).lightness() >= 128)
    return;
  // On a dark base the style's box outline all but vanishes: draw it plainly.
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget *widget = opt.widget ? opt.widget : FTree;
  const QRect box =
      widget->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
  QColor outline = opt.palette.color(QPalette::Text);
  outline.setAlpha(150);
  painter->save();
  painter->setPen(outline);
  painter->setBrush(Qt::NoBrush);
  // An unfilled rectangle is drawn one pixel beyond its width and height, so it is shrunk by one
  // to stay on the box.
  painter->drawRect(box.adjusted(0, 0, -1, -1));
  painter->restore();
}
