/*
 * Shows two tree lists side by side with a column of buttons between them and moves items from one
 * list to the other. Buttons, double clicks, the Space key, drops and the text setters all lead to
 * AddSelected or RemoveSelected. These work on the current selection, so MoveToRight and
 * MoveToLeft first select the item they were asked to move. A move creates a new node in the other
 * list and deletes the old one, so a pointer to a moved node must not be kept. Each node's data
 * holds an order index that travels with the item and tells RemoveSelected where it belongs on the
 * left. Reordering inside the right list moves the nodes themselves.
 */
#include "frames/controls/krDualList.h"

#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The button pictures: one or two arrows pointing right or left.
QIcon ArrowIcon(int tag, const QColor &color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // Tags follow the button order: 0 and 1 add, so they point right, 2 and 3 remove, so they point
  // left. The outer two, 0 and 3, act on the whole list and get the double arrow.
  const bool right = tag < 2;
  const bool twice = tag == 0 || tag == 3;
  const auto arrow = [&p, right](qreal x) {
    QPainterPath path;
    if (right) {
      path.moveTo(x, 3);
      path.lineTo(x + 5, 8);
      path.lineTo(x, 13);
    } else {
      path.moveTo(x + 5, 3);
      path.lineTo(x, 8);
      path.lineTo(x + 5, 13);
    }
    path.closeSubpath();
    p.drawPath(path);
  };
  if (twice) {
    // An arrow is 5 wide, so the pair covers 2.5 to 13.5 and the single one 5.5 to 10.5, both
    // centred in the 16 pixel picture.
    arrow(2.5);
    arrow(8.5);
  } else {
    arrow(5.5);
  }
  return QIcon(pixmap);
}

} // namespace

// The buttons layout is built on the buttons panel, so the class must declare the panel before the
// layout: members are initialized in the order of declaration, not in the order written here.
TExtraDualList::TExtraDualList(QWidget *parent)
    : QWidget(parent), FLeftList(CreateList(QStringLiteral("LeftList"))),
      FRightList(CreateList(QStringLiteral("RightList"))), FButtonsPanel(new QWidget(this)),
      FButtonsLayout(new QVBoxLayout(FButtonsPanel)) {
  FButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
  FButtonsLayout->setContentsMargins(4, 2, 4, 2);
  FButtonsLayout->setSpacing(0);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FLeftList, 1);
  layout->addWidget(FButtonsPanel);
  layout->addWidget(FRightList, 1);
  for (int tag = 0; tag < 4; ++tag) {
    auto *button = new QPushButton(FButtonsPanel);
    button->setObjectName(QStringLiteral("Button%1").arg(tag));
    button->setToolTip(DefaultButtonText(tag));
    // Read out by screen readers: a glyph or ">>" says nothing.
    button->setAccessibleName(DefaultButtonText(tag));
    button->setFocusPolicy(Qt::TabFocus);
    // The tag is captured by value, so each button keeps its own number after the loop has moved
    // on.
    connect(button, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    FBtns[tag] = button;
  }
  // Qt tabs in the order of creation, which would visit both lists before the buttons. The chain
  // makes the order match the screen: left list, buttons 0 to 3, right list.
  setTabOrder(FLeftList, FBtns[0]);
  for (int tag = 1; tag < 4; ++tag)
    setTabOrder(FBtns[tag - 1], FBtns[tag]);
  setTabOrder(FBtns[3], FRightList);
  resize(200, 200);
  // This and LayoutButtons go through all four buttons, so they can run only after the loop above
  // has created them.
  SetBtnOptions(boGlyph);
  LayoutButtons();
}

TExtraDualList::~TExtraDualList() = default;

// Sets up both lists alike. The handlers find out which side they serve by comparing with
// FLeftList when they run, because that member is not yet set while the left list is being created
// here.
TTreeList *TExtraDualList::CreateList(const QString &name) {
  auto *list = new TTreeList(this);
  list->setObjectName(name);
  list->CreateColumn();
  list->SetMultiSelect(true);
  list->setRootIsDecorated(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->header()->setStretchLastSection(true);
  list->header()->setSectionsMovable(false);
  list->SetShowHeader(true);
  list->SetDragMode(tdmAutomatic);
  // The filter sees the keys before the list does, which lets Space and Ctrl+Alt with an arrow key
  // replace the list's own handling.
  list->installEventFilter(this);
  // Only a double click on a top-level node counts. The node merely permits the action: what moves
  // is the list's whole selection.
  list->OnNodeDblClick = [this, list](TTreeListNode *node) {
    if (FReadOnly || node->Level() != 0)
      return;
    if (list == FLeftList)
      AddSelected(false);
    else
      RemoveSelected(false);
  };
  list->OnDragOver = [this, list](TTreeList *source, TTreeListNode *target, const QPoint &,
                                  bool &accept) { DragOver(list, source, target, accept); };
  list->OnDragDrop = [this, list](TTreeList *source, TTreeListNode *target, const QPoint &) {
    DragDrop(list, source, target);
  };
  return list;
}

QPushButton *TExtraDualList::GetButtons(int index) const {
  return index >= 0 && index < 4 ? FBtns[index] : nullptr;
}

// The texts serve as tool tips and accessible names as well as captions, so a button that shows
// only a glyph still has a readable name.
QString TExtraDualList::DefaultButtonText(int index) {
  switch (index) {
  case 0:
    return GetMessageString(QStringLiteral("sDualListAddAll"), QStringLiteral("Add all"));
  case 1:
    return GetMessageString(QStringLiteral("sDualListAddSelected"), QStringLiteral("Add selected"));
  case 2:
    return GetMessageString(QStringLiteral("sDualListRemoveSelected"),
                            QStringLiteral("Remove selected"));
  case 3:
    return GetMessageString(QStringLiteral("sDualListRemoveAll"), QStringLiteral("Remove all"));
  default:
    return QString();
  }
}

// Reads back the number that CreateNode stored in the node's data; -1 when there is no node.
int TExtraDualList::OrderIndexOf(const TTreeListNode *node) {
  return node ? node->Data().toInt() : -1;
}

// --- properties --------------------------------------------------------------

// A list's caption heads its column and is the name a screen reader reads
// for the list.
void TExtraDualList::SetLeftCaption(const QString &caption) {
  FLeftCaption = caption;
  FLeftList->Columns(0)->SetCaption(caption);
  // The column gets the caption as given, while the accessible name loses every ampersand:
  // "&Available" is read as "Available". The removal works on a copy because it changes the string
  // in place.
  FLeftList->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
}

void TExtraDualList::SetRightCaption(const QString &caption) {
  FRightCaption = caption;
  FRightList->Columns(0)->SetCaption(caption);
  FRightList->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
}

void TExtraDualList::SetCenterAlign(bool value) {
  FCenterAlign = value;
  LayoutButtons();
}

void TExtraDualList::SetImages(TImageList *images) {
  FImageList = images;
  FLeftList->SetImages(images);
  FRightList->SetImages(images);
}

// Also called again with the unchanged option to refresh the buttons, after new captions or a
// change of palette or style. Text and icon exclude each other, so each branch clears the other
// one.
void TExtraDualList::SetBtnOptions(TdlBtnOptions options) {
  FBtnOptions = options;
  const QColor color = palette().color(QPalette::ButtonText);
  for (int tag = 0; tag < 4; ++tag) {
    if (options == boGlyph) {
      FBtns[tag]->setText(QString());
      FBtns[tag]->setIcon(ArrowIcon(tag, color));
    } else {
      FBtns[tag]->setIcon(QIcon());
      // The caption list may be shorter than four: with two captions, buttons 0 and 1 show them
      // and buttons 2 and 3 fall back to the default texts.
      FBtns[tag]->setText(tag < FButtonCaptions.size() ? FButtonCaptions.at(tag)
                                                       : DefaultButtonText(tag));
    }
  }
}

void TExtraDualList::SetVisibleBtns(TdlVisibleBtns buttons) {
  FVisibleBtns = buttons;
  LayoutButtons();
}

int TExtraDualList::BtnsWidth() const {
  return FBtnsWidth;
}

void TExtraDualList::SetBtnsWidth(int width) {
  FBtnsWidth = width;
  LayoutButtons();
}

void TExtraDualList::SetButtonCaptions(const QStringList &captions) {
  FButtonCaptions = captions;
  // With glyphs showing, the new captions are only stored; they appear once the option changes to
  // captions.
  SetBtnOptions(FBtnOptions);
}

// Only the buttons are disabled, so the lists can still be browsed. The methods that add or move
// items between the lists test FReadOnly themselves.
void TExtraDualList::SetReadOnly(bool value) {
  FReadOnly = value;
  UpdateButtonsEnabled();
}

bool TExtraDualList::SortEnabled() const {
  return FRightList->isSortingEnabled();
}

// Sorting concerns the right list only; returned items find their place on the left by order
// index.
void TExtraDualList::SetSortEnabled(bool value) {
  FRightList->setSortingEnabled(value);
}

// Rebuilds the column from nothing, so it can be called after any change of width, alignment or
// visible buttons. Deleting a layout item frees only the item; the button it held stays alive and
// is added again below.
void TExtraDualList::LayoutButtons() {
  while (QLayoutItem *item = FButtonsLayout->takeAt(0))
    delete item;
  int visible = 0;
  for (int tag = 0; tag < 4; ++tag) {
    // Each button has one bit: button 0 is 1, button 1 is 2, button 2 is 4 and button 3 is 8.
    const bool shown = FVisibleBtns.testFlag(TdlVisibleBtn(1 << tag));
    FBtns[tag]->setVisible(shown);
    FBtns[tag]->setFixedWidth(FBtnsWidth);
    visible += shown ? 1 : 0;
  }
  // The extra 8 makes room for the side margins of 4 set on the next line. With no button shown, a
  // strip of 4 remains as the gap between the lists.
  FButtonsPanel->setFixedWidth(visible ? FBtnsWidth + 8 : 4);
  FButtonsLayout->setContentsMargins(visible ? 4 : 0, 2, visible ? 4 : 0, 2);
  // A stretch above and one below centre the buttons; with only the lower one they stay at the
  // top.
  if (FCenterAlign)
    FButtonsLayout->addStretch(1);
  bool first = true;
  for (int tag = 0; tag < 4; ++tag) {
    // Asks whether the button would show once this widget does. A plain visibility test would fail
    // for every button while the widget itself is still hidden, as it is during construction.
    if (!FBtns[tag]->isVisibleTo(this))
      continue;
    // Centred buttons are 4 apart. Otherwise the gap is 2, but 30 before button 2, which sets the
    // remove pair apart from the add pair. If button 2 is hidden, button 3 follows with a gap of
    // 2.
    if (!first)
      FButtonsLayout->addSpacing(FCenterAlign ? 4 : (tag == 2 ? 30 : 2));
    FButtonsLayout->addWidget(FBtns[tag]);
    first = false;
  }
  FButtonsLayout->addStretch(1);
}

void TExtraDualList::UpdateButtonsEnabled() {
  for (QPushButton *button : FBtns)
    button->setEnabled(!FReadOnly);
}

void TExtraDualList::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // The glyphs are painted in the palette's button text colour, so they have to be drawn again
  // when it changes.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
    SetBtnOptions(FBtnOptions);
}

// --- texts -------------------------------------------------------------------

namespace {
QStringList Captions(const TTreeList *list) {
  QStringList result;
  for (int i = 0; i < list->Count(); ++i)
    result << list->Items(i)->Text();
  return result;
}

// The comparison is exact and case-sensitive, and the first match wins: of several items with the
// same caption, the topmost is found.
TTreeListNode *FindTopLevel(const TTreeList *list, const QString &caption) {
  for (int i = 0; i < list->Count(); ++i)
    if (list->Items(i)->Text() == caption)
      return list->Items(i);
  return nullptr;
}
} // namespace

QString TExtraDualList::LeftText() const {
  return Captions(FLeftList).join(QLatin1Char(','));
}

QString TExtraDualList::RightText() const {
  return Captions(FRightList).join(QLatin1Char(','));
}

// Adds to the right list instead of replacing it. Blanks around a piece and empty pieces are
// dropped, so "A, B,,C" moves A, B and C. A caption not found on the left is skipped.
void TExtraDualList::SetRightText(const QString &text) {
  for (const QString &piece : text.trimmed().split(QLatin1Char(','))) {
    const QString caption = piece.trimmed();
    if (!caption.isEmpty())
      MoveToRight(caption);
  }
}

// Replaces the contents of the given list. The captions go out as separate entries, so a comma
// inside a caption stays part of it.
void TExtraDualList::FillRightList(QStringList &list) const {
  list = Captions(FRightList);
}

void TExtraDualList::ReadRightList(const QStringList &list) {
  for (const QString &caption : list)
    MoveToRight(caption);
}

// --- items -------------------------------------------------------------------

TTreeListNode *TExtraDualList::CreateNode(TTreeList *list, int position, const QString &caption,
                                          int imageIndex, int orderIndex) {
  // A position below 0 or beyond the end appends, which is why callers pass -1 to add at the end.
  // The selected image is set to the same index, so the picture stays the same when the node is
  // selected.
  TTreeListNode *root = list->Root();
  TTreeListNode *node =
      root->InsertChild(position < 0 || position > root->Count() ? root->Count() : position);
  node->SetText(caption);
  node->SetImageIndex(imageIndex);
  node->SetSelectedIndex(imageIndex);
  node->SetData(orderIndex);
  return node;
}

void TExtraDualList::FillAdditionalColumns(TTreeListNode *node, bool inLeft) {
  if (!OnGetAdditionalColumnsText || FRightList->ColumnCount() <= 1)
    return;
  TTreeList *list = inLeft ? FLeftList : FRightList;
  // Column 0 is the caption, so the handler is asked from column 1 on. The text starts empty for
  // each column; a handler that leaves it alone blanks the cell.
  for (int column = 1; column < list->ColumnCount(); ++column) {
    QString text;
    OnGetAdditionalColumnsText(this, node->Text(), column, inLeft, text);
    node->SetTexts(column, text);
  }
}

TTreeListNode *TExtraDualList::AddItemToLeft(const QString &caption, int imageIndex,
                                             int orderIndex) {
  if (FReadOnly)
    return nullptr;
  TTreeListNode *node = CreateNode(FLeftList, -1, caption, imageIndex, orderIndex);
  if (OnRemoveItem) {
    QString item = caption;
    int image = imageIndex;
    bool addToLeft = true;
    // The handler gets local copies after the node exists, so this call only notifies: nothing it
    // changes is read back.
    OnRemoveItem(this, item, image, addToLeft);
  }
  FillAdditionalColumns(node, true);
  return node;
}

TTreeListNode *TExtraDualList::AddItemToRight(const QString &caption, int imageIndex,
                                              int orderIndex) {
  if (FReadOnly)
    return nullptr;
  TTreeListNode *node = CreateNode(FRightList, -1, caption, imageIndex, orderIndex);
  FillAdditionalColumns(node, false);
  if (OnAddItem) {
    QString item = caption;
    OnAddItem(this, item);
    // Unlike in AddSelected, a text changed by the handler is written to the node.
    node->SetText(item);
  }
  return node;
}

// True means that the caption was found on the left; OnAddItemEx may still have kept the item
// there. The selection in the left list is replaced on the way.
bool TExtraDualList::MoveToRight(const QString &caption) {
  if (FReadOnly)
    return false;
  TTreeListNode *node = FindTopLevel(FLeftList, caption);
  if (!node)
    return false;
  FocusAndSelect(FLeftList, node);
  AddSelected(false);
  return true;
}

bool TExtraDualList::MoveToLeft(const QString &caption) {
  if (FReadOnly)
    return false;
  TTreeListNode *node = FindTopLevel(FRightList, caption);
  if (!node)
    return false;
  FocusAndSelect(FRightList, node);
  RemoveSelected(false);
  return true;
}

// Clears first so that the node ends up as the only one selected in a multi-select list. Without a
// node, focus and selection stay as they are.
void TExtraDualList::FocusAndSelect(TTreeList *list, TTreeListNode *node) {
  if (!node)
    return;
  list->ClearSelectionOfNodes();
  list->SetFocusedNode(node);
  list->SelectNode(node, true);
}

// Works in stages: collect the items, create their copies on the right, choose the left item to
// focus, then delete the originals. An empty selection returns early and raises no events.
void TExtraDualList::AddSelected(bool addAll) {
  if (FReadOnly)
    return;
  QList<TTreeListNode *> items;
  if (addAll)
    for (int i = 0; i < FLeftList->Count(); ++i)
      items << FLeftList->Items(i);
  else
    items = FLeftList->SelectedNodes();
  if (items.isEmpty())
    return;
  TTreeListNode *focused = FLeftList->FocusedNode();
  BeginUpdate();
  // Focus and selection are set anew below; kept, every removal would look
  // through them.
  FLeftList->ClearSelectionOfNodes();
  FRightList->ClearSelectionOfNodes();
  QList<TTreeListNode *> moved;
  QSet<TTreeListNode *> movedSet;
  TTreeListNode *firstNew = nullptr;
  for (TTreeListNode *node : items) {
    // A copy the handler may change; the new node takes the changed text.
    QString caption = node->Text();
    bool addToRight = true;
    if (OnAddItemEx)
      OnAddItemEx(this, caption, addToRight);
    // A refused item stays where it is.
    if (!addToRight)
      continue;
    TTreeListNode *added =
        CreateNode(FRightList, -1, caption, node->ImageIndex(), OrderIndexOf(node));
    FillAdditionalColumns(added, false);
    // Only a notification here: a changed text is dropped. OnAddItemEx above is the one that can
    // alter it.
    if (OnAddItem) {
      QString item = caption;
      OnAddItem(this, item);
    }
    if (!firstNew)
      firstNew = added;
    moved << node;
    movedSet.insert(node);
  }
  // The left item to focus: the first one that stays after the focused one,
  // else the last one that stays.
  TTreeListNode *nextFocus = nullptr;
  // Must run before the deletions, since the walk starts at the focused node, which may itself be
  // moving. With A B C D, moving B and C with the focus on B gives D the focus. Moving C and D
  // with the focus on C finds nothing below, so B, the last one left, gets it.
  for (TTreeListNode *n = focused ? focused->GetNextSibling() : nullptr; n && !nextFocus;
       n = n->GetNextSibling())
    if (!movedSet.contains(n))
      nextFocus = n;
  for (TTreeListNode *node : moved)
    node->Delete();
  if (!nextFocus && FLeftList->Count() > 0)
    nextFocus = FLeftList->Items(FLeftList->Count() - 1);
  EndUpdate();
  // The focus is set after EndUpdate and before the events, so handlers find both lists in their
  // final state.
  FocusAndSelect(FLeftList, nextFocus);
  FocusAndSelect(FRightList, firstNew);
  if (OnItemAdded)
    OnItemAdded(this);
  if (OnAfterAddition)
    OnAfterAddition(this);
}

// The counterpart of AddSelected, with two differences: items return to the place their order
// index gives them instead of the end, and each original is deleted as soon as it has been
// handled.
void TExtraDualList::RemoveSelected(bool removeAll) {
  if (FReadOnly)
    return;
  QList<TTreeListNode *> items;
  if (removeAll)
    for (int i = 0; i < FRightList->Count(); ++i)
      items << FRightList->Items(i);
  else
    items = FRightList->SelectedNodes();
  if (items.isEmpty())
    return;
  // The topmost index among the removed items, taken before anything is deleted, because deleting
  // shifts the indexes.
  int removedAt = INT_MAX;
  for (TTreeListNode *node : items)
    removedAt = std::min(removedAt, node->Index());
  // Smallest order index first; one sort instead of a search per item.
  std::stable_sort(items.begin(), items.end(), [](TTreeListNode *a, TTreeListNode *b) {
    return OrderIndexOf(a) < OrderIndexOf(b);
  });
  BeginUpdate();
  FLeftList->ClearSelectionOfNodes();
  FRightList->ClearSelectionOfNodes();
  // The running maximum of the left list's order indexes: the first left
  // item with a larger order index than x is the first place where the
  // maximum exceeds x, so a binary search finds it. Items come in rising
  // order, so inserting keeps the maximums right.
  std::vector<int> runningMax;
  if (!removeAll) {
    runningMax.reserve(static_cast<size_t>(FLeftList->Count() + items.size()));
    for (int i = 0; i < FLeftList->Count(); ++i)
      runningMax.push_back(std::max(runningMax.empty() ? INT_MIN : runningMax.back(),
                                    OrderIndexOf(FLeftList->Items(i))));
  }
  TTreeListNode *firstNew = nullptr;
  for (TTreeListNode *node : items) {
    QString caption = node->Text();
    int image = node->ImageIndex();
    bool addToLeft = true;
    if (OnRemoveItem)
      OnRemoveItem(this, caption, image, addToLeft);
    if (addToLeft) {
      const int order = OrderIndexOf(node);
      int position;
      if (removeAll) {
        // When everything returns, the order index is used directly as the position, limited to
        // the current length. With A (0) and D (3) on the left, B (1) goes to 1 and C (2) to 2,
        // giving A B C D. An index of 7 with three items there appends.
        position = std::clamp(order, 0, FLeftList->Count());
      } else {
        // Suppose the left indexes are 4, 1, 6, with maximums 4, 4, 6. An item with index 5 gets
        // position 2, before the 6, and an item with index 2 gets position 0. An equal index is
        // passed over, so the new item lands behind it.
        position = static_cast<int>(std::upper_bound(runningMax.begin(), runningMax.end(), order) -
                                    runningMax.begin());
        const int before = position > 0 ? runningMax[size_t(position - 1)] : INT_MIN;
        // Keeps one entry per left item, in step with the node created below. The entries behind
        // this one already exceed the order index and need no change: inserting 5 turns 4, 4, 6
        // into 4, 4, 5, 6.
        runningMax.insert(runningMax.begin() + position, std::max(before, order));
      }
      TTreeListNode *added = CreateNode(FLeftList, position, caption, node->ImageIndex(), order);
      FillAdditionalColumns(added, true);
      if (!firstNew)
        firstNew = added;
    }
    // Runs in either case: when the handler clears addToLeft, the item leaves the right list
    // without appearing on the left.
    node->Delete();
  }
  TTreeListNode *nextFocus = nullptr;
  // The item that moved up into the first gap gets the focus, or the last one if the gap was at
  // the end. Removing B and C from A B C D focuses D at index 1; removing D focuses C.
  if (FRightList->Count() > 0)
    nextFocus = FRightList->Items(std::min(removedAt, FRightList->Count() - 1));
  EndUpdate();
  FocusAndSelect(FRightList, nextFocus);
  FocusAndSelect(FLeftList, firstNew);
  if (OnItemRemoved)
    OnItemRemoved(this);
  if (OnAfterDeletion)
    OnAfterDeletion(this);
}

// Moves each run of selected nodes down by one by lifting the unselected node below it over the
// run. In A B C D E with B and C selected, D goes before B, giving A D B C E. A run that already
// touches the bottom stays.
void TExtraDualList::MoveNodesDown() {
  const QList<TTreeListNode *> nodes = FRightList->SelectedNodes();
  const QSet<TTreeListNode *> selected(nodes.begin(), nodes.end());
  const auto isSelected = [&selected](TTreeListNode *n) { return selected.contains(n); };
  int i = 0;
  while (i < FRightList->Count()) {
    if (!isSelected(FRightList->Items(i))) {
      ++i;
      continue;
    }
    int end = i;
    while (end < FRightList->Count() && isSelected(FRightList->Items(end)))
      ++end;
    if (end < FRightList->Count())
      FRightList->Items(end)->MoveTo(FRightList->Items(i), tlamInsert);
    // The run has shifted by one and now ends at index end, so the search goes on behind it.
    i = end + 1;
  }
}

void TExtraDualList::MoveNodesUp() {
  const QList<TTreeListNode *> nodes = FRightList->SelectedNodes();
  const QSet<TTreeListNode *> selected(nodes.begin(), nodes.end());
  // Selected nodes already at the top have nowhere to go. Skipping them keeps them from changing
  // places with one another.
  int first = 0;
  while (first < FRightList->Count() && selected.contains(FRightList->Items(first)))
    ++first;
  // Going from top to bottom lets a run climb together. In A B C with B and C selected, B passes
  // A, then C passes A, giving B C A.
  for (int k = first + 1; k < FRightList->Count(); ++k)
    if (selected.contains(FRightList->Items(k)))
      FRightList->Items(k)->MoveTo(FRightList->Items(k - 1), tlamInsert);
}

void TExtraDualList::MoveFocusedInRight(bool down) {
  TTreeListNode *node = FRightList->FocusedNode();
  if (!node)
    return;
  if (down) {
    TTreeListNode *next = node->GetNextSibling();
    if (!next)
      return;
    // Moving down means inserting before the node after the next one: in A B C, A goes before C,
    // giving B A C. When the next node is the last, there is nothing to insert before, so the node
    // is added at the end.
    if (TTreeListNode *afterNext = next->GetNextSibling())
      node->MoveTo(afterNext, tlamInsert);
    else
      node->MoveTo(next, tlamAdd);
  } else {
    TTreeListNode *previous = node->GetPrevSibling();
    if (!previous)
      return;
    node->MoveTo(previous, tlamInsert);
  }
  FocusAndSelect(FRightList, node);
}

void TExtraDualList::Clear() {
  FLeftList->Clear();
  FRightList->Clear();
}

void TExtraDualList::BeginUpdate() {
  FLeftList->BeginUpdate();
  FRightList->BeginUpdate();
}

void TExtraDualList::EndUpdate() {
  FLeftList->EndUpdate();
  FRightList->EndUpdate();
}

void TExtraDualList::ButtonClick(int tag) {
  switch (tag) {
  case 0:
  case 1:
    AddSelected(tag == 0);
    break;
  case 2:
  case 3:
    RemoveSelected(tag == 3);
    break;
  default:
    break;
  }
}

// --- keys and dragging ---------------------------------------------------------

bool TExtraDualList::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress || (watched != FLeftList && watched != FRightList))
    return QWidget::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  // Qt sets the keypad modifier for keypad keys, and on macOS for the arrow keys too; left in, it
  // would defeat the exact comparisons below.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
    if (watched == FLeftList)
      AddSelected(false);
    else
      RemoveSelected(false);
    // Handled even if nothing moved, so that the tree list does not act on Space itself.
    return true;
  }
  if (watched == FRightList && FReorderEnabled &&
      modifiers == (Qt::ControlModifier | Qt::AltModifier) &&
      (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
    // In read-only mode nothing moves, but the key is still consumed.
    if (!FReadOnly)
      MoveFocusedInRight(key->key() == Qt::Key_Down);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Between the two lists a drop is accepted anywhere, even with no node under the pointer. Within
// the right list, reordering must be enabled and the target must be a node that is not itself
// being dragged. The left list does not accept its own nodes.
void TExtraDualList::DragOver(TTreeList *target, TTreeList *source, TTreeListNode *node,
                              bool &accept) {
  accept = false;
  if (FReadOnly || !source)
    return;
  if ((target == FRightList && source == FLeftList) ||
      (target == FLeftList && source == FRightList)) {
    accept = true;
    return;
  }
  accept = FReorderEnabled && target == FRightList && source == FRightList && node &&
           !source->DragNodes().contains(node);
}

// A drop from the other list ignores the target node: added items go to the end and removed ones
// to their order index.
void TExtraDualList::DragDrop(TTreeList *target, TTreeList *source, TTreeListNode *node) {
  if (FReadOnly)
    return;
  if (target == FRightList && source == FLeftList) {
    AddSelected(false);
  } else if (target == FLeftList && source == FRightList) {
    RemoveSelected(false);
  } else if (target == FRightList && source == FRightList && node) {
    const QList<TTreeListNode *> dragged = source->DragNodes();
    // Each node is inserted directly before the target, so the dragged nodes keep their order:
    // dropping A and B on D in A B C D gives C A B D. The target itself is skipped because it
    // cannot go before itself.
    for (TTreeListNode *n : dragged)
      if (n != node)
        n->MoveTo(node, tlamInsert);
  }
}

void SetDualListEnabled(TExtraDualList *list, bool enabled, bool showEditButtons) {
  if (!list)
    return;
  // Qt passes the disabled state on to the child widgets, so this covers the buttons. Buttons that
  // read-only mode disabled stay disabled when the whole control is enabled again.
  list->setEnabled(enabled);
  SetTreeListEnabled(list->LeftListView(), enabled, showEditButtons);
  SetTreeListEnabled(list->RightListView(), enabled, showEditButtons);
}
