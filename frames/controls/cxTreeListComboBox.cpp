/*
 * Shows a tree of choices in a pop-up under a text edit and turns the chosen node into text, path
 * and image. DropDown focuses the current node, then sizes, places and shows the pop-up. Clicks,
 * double clicks and Enter in the tree must pass DoSelectNode before SelectNode, which closes the
 * pop-up, stores the node and calls OnChange. The properties object reaches back through
 * FEditControl to apply new sizes and images at once. FItemNode points into the tree, so the
 * OnDeletion handler must clear it when its node goes.
 */
#include "frames/controls/cxTreeListComboBox.h"

#include "frames/CommonFunx.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The small cross of the close button, in the button's text colour.
QIcon CloseIcon(const QColor &color) {
  QPixmap pixmap(8, 8);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 1.6));
  p.drawLine(QPointF(1, 1), QPointF(7, 7));
  p.drawLine(QPointF(7, 1), QPointF(1, 7));
  return QIcon(pixmap);
}

// The drop-down button's arrow.
QIcon ArrowDownIcon(const QColor &color) {
  QPixmap pixmap(10, 10);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(9, 3), QPointF(5, 8)}));
  return QIcon(pixmap);
}

} // namespace

// --- TcxTreeListComboBoxProperties -------------------------------------------

TcxPopupTreeList *TcxTreeListComboBoxProperties::TreeList() const {
  return FEditControl ? FEditControl->PopupTreeList() : nullptr;
}

void TcxTreeListComboBoxProperties::SetDropDownWidth(int width) {
  FDropDownWidth = width;
  if (FEditControl)
    FEditControl->ApplyDropDownSize();
}

void TcxTreeListComboBoxProperties::SetDropDownRows(int rows) {
  FDropDownRows = rows;
  if (FEditControl)
    FEditControl->ApplyDropDownSize();
}

void TcxTreeListComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle style) {
  FDropDownListStyle = style;
}

void TcxTreeListComboBoxProperties::SetImages(TImageList *images) {
  FImages = images;
  if (TcxPopupTreeList *tree = TreeList())
    tree->SetImages(images);
  // The index is unchanged, but the new list may have another icon for it or none, so the image is
  // worked out again.
  if (FEditControl)
    FEditControl->ShowImage(FEditControl->ImageIndex());
}

// The path is stored even when no node matches it. On a match SelectNode rebuilds the path from
// the node and calls OnChange; where siblings share a name, the last one is taken.
void TcxTreeListComboBoxProperties::SetSelectedPath(const QStringList &path) {
  FSelectedPath = path;
  if (path.isEmpty() || !FEditControl)
    return;
  if (TTreeListNode *node = FEditControl->FindPath(path, true, true)) {
    TreeList()->SetFocusedNode(node);
    FEditControl->SelectNode(node);
  }
}

// Judges the tree's focused node, so callers must be about to select that same node. With
// SelectChildrenOnly the level counts, not the lack of children: if GetTreeListMaxLevel returns 2,
// a childless node at level 1 is refused. The handler is asked last and can only refuse further.
bool TcxTreeListComboBoxProperties::DoSelectNode() const {
  TcxPopupTreeList *tree = TreeList();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return false;
  if (FSelectChildrenOnly && node->Level() < GetTreeListMaxLevel(tree))
    return false;
  bool canSelect = true;
  if (OnCanSelectNode)
    OnCanSelectNode(FEditControl, node, canSelect);
  return canSelect;
}

// --- TcxCustomTreeListComboBox -------------------------------------------------

TcxCustomTreeListComboBox::TcxCustomTreeListComboBox(QWidget *parent)
    : TcxCustomButtonEdit(parent), FProperties(this), FPopup(new QFrame(this, Qt::Popup)),
      FPopupTreeList(nullptr), FClosePanel(new QWidget(FPopup)),
      FCloseButton(new QToolButton(FClosePanel)),
      FImageAction(Edit()->addAction(QIcon(), QLineEdit::LeadingPosition)) {
  FPopup->setObjectName(QStringLiteral("PopupWindow"));
  FPopup->setFrameShape(QFrame::Box);
  auto *layout = new QVBoxLayout(FPopup);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  FPopupTreeList = CreatePopupTreeList(FPopup);
  FPopupTreeList->setObjectName(QStringLiteral("PopupTreeList"));
  FPopupTreeList->CreateColumn();
  FPopupTreeList->SetShowHeader(false);
  FPopupTreeList->SetEditing(false);
  FPopupTreeList->header()->setStretchLastSection(true);
  FPopupTreeList->setFrameShape(QFrame::NoFrame);
  layout->addWidget(FPopupTreeList, 1);

  // The close panel: a small close button at its top right.
  FClosePanel->setObjectName(QStringLiteral("ClosePanel"));
  FClosePanel->setFixedHeight(18);
  auto *panelLayout = new QHBoxLayout(FClosePanel);
  panelLayout->setContentsMargins(0, 2, 3, 0);
  panelLayout->addStretch(1);
  FCloseButton->setObjectName(QStringLiteral("CloseButton"));
  FCloseButton->setFixedSize(12, 13);
  FCloseButton->setAutoRaise(true);
  // Without a focus policy the button leaves the keyboard focus with the tree when it is clicked.
  FCloseButton->setFocusPolicy(Qt::NoFocus);
  panelLayout->addWidget(FCloseButton, 0, Qt::AlignTop);
  layout->addWidget(FClosePanel);
  FClosePanel->setVisible(false);
  connect(FCloseButton, &QToolButton::clicked, this, &TcxCustomTreeListComboBox::CloseUp);

  connect(FPopupTreeList, &QAbstractItemView::clicked, this,
          &TcxCustomTreeListComboBox::TreeListClick);
  FPopupTreeList->OnNodeDblClick = [this](TTreeListNode *) { TreeListDblClick(); };
  // Deleting a group takes its children along, so the chosen node is dropped also when one of its
  // ancestors goes. Otherwise DropDown and ItemNode users would follow a dead pointer.
  FPopupTreeList->OnDeletion = [this](TTreeListNode *node) {
    if (FItemNode && (FItemNode == node || FItemNode->HasAsParent(node)))
      FItemNode = nullptr;
  };
  FPopupTreeList->installEventFilter(this);
  FPopup->installEventFilter(this);
  Edit()->installEventFilter(this);
  // textEdited comes from the user's typing only, so the setText in SelectNode does not call
  // OnSetDisplayText.
  connect(Edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
    if (!DroppedDown() && FProperties.OnSetDisplayText)
      FProperties.OnSetDisplayText(this, text);
  });
  FImageAction->setVisible(false);
  AddButton(ArrowDownIcon(palette().color(QPalette::ButtonText)), QStringLiteral("Open"));
  UpdateIcons();
  ApplyDropDownSize();
}

// The icons are pixmaps painted in a fixed colour, so a change of palette needs new ones.
void TcxCustomTreeListComboBox::UpdateIcons() {
  const QColor color = palette().color(QPalette::ButtonText);
  if (QToolButton *button = Buttons(0))
    button->setIcon(ArrowDownIcon(color));
  FCloseButton->setIcon(CloseIcon(color));
}

void TcxCustomTreeListComboBox::changeEvent(QEvent *event) {
  TcxCustomButtonEdit::changeEvent(event);
  if (event->type() == QEvent::PaletteChange)
    UpdateIcons();
}

TcxCustomTreeListComboBox::~TcxCustomTreeListComboBox() {
  // The tree goes with the pop-up; nothing may point into it meanwhile.
  FPopupTreeList->OnDeletion = nullptr;
  FItemNode = nullptr;
}

TcxPopupTreeList *TcxCustomTreeListComboBox::CreatePopupTreeList(QWidget *parent) {
  return new TcxPopupTreeList(parent);
}

// A node of another tree is ignored; null goes through and empties the choice.
void TcxCustomTreeListComboBox::SetItemNode(TTreeListNode *node) {
  if (!node || node->TreeList() == FPopupTreeList)
    SelectNode(node);
}

// An index out of range is stored but selects nothing, so the text and the node stay as they were.
void TcxCustomTreeListComboBox::SetItemIndex(int index) {
  FItemIndex = index;
  if (index >= 0 && index < FPopupTreeList->Count())
    SelectNode(FPopupTreeList->Items(index));
}

// The order matters to the handlers. OnCloseUp runs first and still finds the old node;
// OnAfterSetItemNode finds the new node but the old path and text; OnChange comes last, when all
// are in step. A null node gives an empty path and no image.
void TcxCustomTreeListComboBox::SelectNode(TTreeListNode *node) {
  CloseUp();
  FItemNode = node;
  if (FProperties.OnAfterSetItemNode)
    FProperties.OnAfterSetItemNode(this);
  if (node)
    FPopupTreeList->SetFocusedNode(node);
  QStringList path;
  // Walking up and prepending puts the topmost name first, the order FindPath reads: C under B
  // gives B, C.
  for (TTreeListNode *n = node; n; n = n->Parent())
    path.prepend(n->Text());
  FProperties.FSelectedPath = path;
  // The path now comes from a real node, so DropDown need not look it up again.
  isSelPatch = false;
  QString display;
  if (FProperties.OnGetDisplayText)
    FProperties.OnGetDisplayText(this, path, display);
  // The handler's text wins; the node's own text is used when the handler is missing or leaves it
  // empty.
  if (display.isEmpty() && node)
    display = node->Text();
  Edit()->setText(display);
  Edit()->setCursorPosition(0); // a long name shows from its start
  ShowImage(node ? node->ImageIndex() : -1);
  FNeedOnChange = true;
  // FNeedOnChange is true only while OnChange runs; the local object resets it also when the
  // handler throws.
  struct TClear {
    bool &Flag;
    ~TClear() { Flag = false; }
  } clear{FNeedOnChange};
  if (FProperties.OnChange)
    FProperties.OnChange(this);
}

// Takes the focused node without asking DoSelectNode, so a node a click would refuse is accepted
// here.
void TcxCustomTreeListComboBox::UpdateText() {
  SelectNode(FPopupTreeList->FocusedNode());
}

void TcxCustomTreeListComboBox::Clear() {
  Edit()->clear();
  ShowImage(-1);
  FPopupTreeList->Clear();
}

// The plain text is set first and stays when no node has it. The first match is selected, and
// OnGetDisplayText may then replace the text.
void TcxCustomTreeListComboBox::SetText(const QString &text) {
  TcxCustomButtonEdit::SetText(text);
  for (int i = 0; i < FPopupTreeList->Count(); ++i)
    if (FPopupTreeList->Items(i)->Text() == text) {
      SelectNode(FPopupTreeList->Items(i));
      return;
    }
}

// In this mode single clicks in the tree choose nothing and a double click does; the pop-up grows
// by the close panel.
void TcxCustomTreeListComboBox::SetDblClickOnClose(bool value) {
  FDblClickOnClose = value;
  FClosePanel->setVisible(value);
  ApplyDropDownSize();
}

void TcxCustomTreeListComboBox::ShowImage(int imageIndex) {
  // Kept even when no icon can be shown, so that SetImages can show it once a list arrives.
  FImageIndex = imageIndex;
  TImageList *images = FProperties.Images();
  const bool shown = images && imageIndex >= 0 && imageIndex < images->Count();
  FImageAction->setIcon(shown ? images->Icon(imageIndex) : QIcon());
  FImageAction->setVisible(shown);
}

// Walks the tree from its first node and returns the image of the first match, or -1. With
// SelectChildrenOnly a group that shares the name of a deepest node is passed over.
int TcxCustomTreeListComboBox::ImageIndexOfValue(const QString &value) const {
  const bool deepestOnly = FProperties.SelectChildrenOnly();
  const int deepest = deepestOnly ? GetTreeListMaxLevel(FPopupTreeList) : 0;
  for (TTreeListNode *n = FPopupTreeList->Root()->GetFirstChild(); n; n = n->GetNext())
    if ((!deepestOnly || n->Level() == deepest) && n->Text() == value)
      return n->ImageIndex();
  return -1;
}

// Follows one name per level from the root. Among equal siblings the flag takes the last, else the
// first, and there is no going back: if that one lacks the next name, the result is null even when
// its twin has it. An empty path gives null too.
TTreeListNode *TcxCustomTreeListComboBox::FindPath(const QStringList &path, bool lastTopLevel,
                                                   bool lastChild) const {
  TTreeListNode *parent = FPopupTreeList->Root();
  TTreeListNode *found = nullptr;
  for (int level = 0; level < path.size(); ++level) {
    const bool takeLast = level == 0 ? lastTopLevel : lastChild;
    found = nullptr;
    for (int i = 0; i < parent->Count(); ++i)
      if (parent->Items(i)->Text() == path.at(level)) {
        found = parent->Items(i);
        if (!takeLast)
          break;
      }
    if (!found)
      return nullptr;
    parent = found;
  }
  return found;
}

bool TcxCustomTreeListComboBox::DroppedDown() const {
  return FPopup->isVisible();
}

void TcxCustomTreeListComboBox::ApplyDropDownSize() {
  // Each product is cut to whole pixels. A font of 13 pixels and 8 rows give 24 + 8 * 19 = 176 for
  // the tree, and 178 for the pop-up with its two margins, or 196 with the close panel of 18.
  const int h = QFontInfo(FPopupTreeList->font()).pixelSize();
  const int treeHeight = (19 * h) / 10 + FProperties.DropDownRows() * ((15 * h) / 10);
  FPopupTreeList->setMinimumHeight(1);
  FPopupTreeList->setFixedHeight(treeHeight);
  FPopup->resize(std::max(width(), FProperties.DropDownWidth()),
                 treeHeight + 2 + (FDblClickOnClose ? FClosePanel->height() : 0));
}

void TcxCustomTreeListComboBox::DropDown() {
  if (DroppedDown())
    return;
  if (isSelPatch && !FProperties.FSelectedPath.isEmpty()) {
    // A stored path the tree could not follow when it was set.
    if (TTreeListNode *node = FindPath(FProperties.FSelectedPath, true, false))
      FPopupTreeList->SetFocusedNode(node);
    isSelPatch = false;
  }
  // This comes after the stored path, so the chosen node wins the focus. The old selection is
  // cleared to leave only this node marked.
  if (FItemNode) {
    FItemNode->MakeVisible();
    FPopupTreeList->ClearSelectionOfNodes();
    FPopupTreeList->SetFocusedNode(FItemNode);
    FPopupTreeList->SelectNode(FItemNode, true);
  }
  // The size must be final before placing, because the room on the screen decides between below
  // and above.
  ApplyDropDownSize();
  PlacePopupAtAnchor(FPopup, this);
  // The handler runs before the pop-up is shown, so DroppedDown is still false inside it.
  if (FProperties.OnPopup)
    FProperties.OnPopup(this);
  FPopup->show();
  FPopupTreeList->setFocus();
}

// Hiding leads through eventFilter to PopupClosed. The check keeps SelectNode from hiding again
// when the choice was made with the pop-up closed.
void TcxCustomTreeListComboBox::CloseUp() {
  if (DroppedDown())
    FPopup->hide();
}

void TcxCustomTreeListComboBox::PopupClosed() {
  // Ends the incremental search of the tree.
  FPopupTreeList->keyboardSearch(QString());
  if (FProperties.OnCloseUp)
    FProperties.OnCloseUp(this);
}

void TcxCustomTreeListComboBox::ButtonClick(int index) {
  if (index == 0) {
    if (DroppedDown())
      CloseUp();
    else
      DropDown();
  }
  // The owner's handler runs for every button, and for button 0 after the pop-up was opened or
  // closed.
  CallButtonClickHandler(index);
}

void TcxCustomTreeListComboBox::TreeListClick() {
  if (!DroppedDown() || ReadOnly() || FDblClickOnClose)
    return;
  // Only a hit on the node itself counts, so a click on the expand button or the indent opens or
  // closes a group without choosing it.
  const TTreeListHitTest hit = FPopupTreeList->HitTest(FPopupTreeList->LastMousePos());
  if (!hit.Node || hit.Area == thaButton || hit.Area == thaNowhere || hit.Area == thaIndent)
    return;
  // DoSelectNode judges the focused node, so the clicked node must be that one, or the check would
  // be made on another.
  if (hit.Node != FPopupTreeList->FocusedNode() || !FProperties.DoSelectNode())
    return;
  SelectNode(hit.Node);
}

void TcxCustomTreeListComboBox::TreeListDblClick() {
  // A group refused by SelectChildrenOnly stays refused on a double click.
  if (FDblClickOnClose && !ReadOnly() && FProperties.DoSelectNode())
    SelectNode(FPopupTreeList->FocusedNode());
}

bool TcxCustomTreeListComboBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FPopup && event->type() == QEvent::Hide) {
    PopupClosed();
    // False lets the pop-up handle its own hide event.
    return false;
  }
  if (event->type() != QEvent::KeyPress)
    return TcxCustomButtonEdit::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  if (watched == FPopupTreeList) {
    // Enter is consumed even when the node is refused; the pop-up then stays open.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (!ReadOnly() && FProperties.DoSelectNode())
        SelectNode(FPopupTreeList->FocusedNode());
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      CloseUp();
      return true;
    }
    // Other keys go on to the tree, which uses them to move and to search.
    return false;
  }
  // Delete and Backspace are swallowed in every list style. A fixed list also swallows keys whose
  // text is printable, while arrows, Tab and Ctrl+C pass, as their text is empty or a control
  // character.
  if (watched == Edit()) {
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
      return true;
    if ((key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier) ||
        key->key() == Qt::Key_F4) {
      DropDown();
      return true;
    }
    // A fixed list takes no typing.
    if (FProperties.DropDownListStyle() == lsFixedList && !key->text().isEmpty() &&
        key->text().at(0).isPrint())
      return true;
  }
  return TcxCustomButtonEdit::eventFilter(watched, event);
}
