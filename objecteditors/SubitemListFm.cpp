/*
 * Builds the grid page that lists the parts of one table and routes mouse, keys and menu to four
 * guarded commands, whose real work a subclass does in DoAdd, DoEdit, DoDrop and DoDuplicate.
 * RefreshItems is the way in for data: it binds database and table name, lets the subclass fill
 * the rows through FillItems, then shows or hides the error label and puts the focus back. The
 * popup menu exists once SetBarManager has been given a manager. Focus and selection changes are
 * passed on through OnChange, which may be left unset.
 */
#include "objecteditors/SubitemListFm.h"

#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ReadableColour.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

TfrmSubitemList::TfrmSubitemList(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("frmSubitemList"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FtlItems = new TTreeList(this);
  FtlItems->setObjectName(QStringLiteral("tlItems"));
  FtlItems->SetEditing(false);
  FtlItems->SetMultiSelect(true);
  FtlItems->setRootIsDecorated(false);
  FtlItems->setSelectionBehavior(QAbstractItemView::SelectRows);
  FtlItems->setAllColumnsShowFocus(true);
  FtlItems->SetImages(SharedMenuImages());
  layout->addWidget(FtlItems);
  // The message lies over the grid, so the rows stay as the subclass filled them.
  FlaRefreshError = new QLabel(FtlItems->viewport());
  FlaRefreshError->setObjectName(QStringLiteral("laRefreshError"));
  FlaRefreshError->setWordWrap(true);
  QFont bold = FlaRefreshError->font();
  bold.setBold(true);
  FlaRefreshError->setFont(bold);
  KeepTextReadable(FlaRefreshError, QColor(Qt::red), QPalette::Base);
  // The label covers the rows, so clicks must pass through it to reach the grid beneath.
  FlaRefreshError->setAttribute(Qt::WA_TransparentForMouseEvents);
  FlaRefreshError->hide();
  // Two filters, because the events arrive at different objects: resizes at the viewport, key
  // presses at the list itself. The eventFilter method tells them apart by the watched object.
  FtlItems->viewport()->installEventFilter(this);
  FtlItems->installEventFilter(this);

  TActionList *actions = FrameActions();
  FaNewItem = actions->AddAction(QStringLiteral("aNewItem"), QStringLiteral("&New..."));
  FaEditItem = actions->AddAction(QStringLiteral("aEditItem"), QStringLiteral("&Edit..."));
  FaDropItem = actions->AddAction(QStringLiteral("aDropItem"), QStringLiteral("&Drop"));
  FaDuplicateItem =
      actions->AddAction(QStringLiteral("aDuplicateItem"), QStringLiteral("&Duplicate..."));
  FaExportList =
      actions->AddAction(QStringLiteral("aExportList"), QStringLiteral("E&xport List..."));
  connect(FaNewItem, &QAction::triggered, this, &TfrmSubitemList::Add);
  connect(FaEditItem, &QAction::triggered, this, &TfrmSubitemList::Edit);
  connect(FaDropItem, &QAction::triggered, this, &TfrmSubitemList::Drop);
  connect(FaDuplicateItem, &QAction::triggered, this, &TfrmSubitemList::Duplicate);
  connect(FaExportList, &QAction::triggered, this, [this] { ExportMetadata(); });

  FtlItems->OnNodeDblClick = [this](TTreeListNode *) {
    // Opens the row under the mouse, as Enter does.
    if (IsTreeListHitAtNode(FtlItems) && IsEditEnabled())
      Edit();
  };
  // OnChange is tested at each call, not captured, so an owner can assign it after construction. A
  // click that moves both focus and selection reports through both hooks, so a handler must bear
  // repeated calls.
  FtlItems->OnFocusedNodeChanged = [this](TTreeListNode *, TTreeListNode *) {
    if (OnChange)
      OnChange(this);
  };
  FtlItems->OnSelectionChanged = [this] {
    if (OnChange)
      OnChange(this);
  };
}

TfrmSubitemList::~TfrmSubitemList() {
  // The manager owns the menu and frees it with its list; only the links
  // to this frame's actions go now.
  if (FPopupMenu && FBarManager)
    FPopupMenu->ItemLinks()->Clear();
}

void TfrmSubitemList::CreateNameColumn(const QString &caption) {
  FtlItemsName = tlItems()->CreateColumn(caption);
}

// The icons are set here and not in the constructor because the image getters are virtual: during
// construction of this base the overrides of a subclass would not be reached. An index outside the
// shared list gives an empty icon.
void TfrmSubitemList::DoAfterConstruction() {
  TLocalizedFrame::DoAfterConstruction();
  const auto icon = [](int index) {
    return index >= 0 && index < SharedMenuImages()->Count() ? SharedMenuImages()->Icon(index)
                                                             : QIcon();
  };
  FaNewItem->setIcon(icon(AddImageIndex()));
  FaEditItem->setIcon(icon(EditImageIndex()));
  FaDropItem->setIcon(icon(DropImageIndex()));
}

// Goes from the subitem type to its image, from that image to the object kind, and from the kind
// to the wanted variant. The getters below use 1 for add, 2 for edit and 3 for drop.
int TfrmSubitemList::ImageVariant(int variant) const {
  const int image = GetObjectTypeImageIndex(GetSubitemType());
  return GetObjectKindImageIndex(GetObjectKindFromImageIndex(image), variant);
}

int TfrmSubitemList::GetAddImageIndex() const {
  return ImageVariant(1);
}

int TfrmSubitemList::GetEditImageIndex() const {
  return ImageVariant(2);
}

int TfrmSubitemList::GetDropImageIndex() const {
  return ImageVariant(3);
}

// --- rows ---------------------------------------------------------------------

QString TfrmSubitemList::ItemName() const {
  // Reads column 0 whatever NameCol() answers; an empty string stands for no focused row.
  TTreeListNode *node = FtlItems->FocusedNode();
  return node ? node->Texts(0) : QString();
}

int TfrmSubitemList::ItemCount() const {
  return FtlItems->Count();
}

int TfrmSubitemList::ItemIndex() const {
  TTreeListNode *node = FtlItems->FocusedNode();
  return node ? node->Index() : -1;
}

void TfrmSubitemList::SetItemIndex(int index) {
  // Asking for the row that already has the focus is a no-op, so a wider selection around it
  // survives. UpdateControls relies on the range check too: on an empty grid its index 0 does
  // nothing.
  if (index < 0 || index >= ItemCount() || index == ItemIndex())
    return;
  TTreeListNode *node = FtlItems->Items(index);
  FtlItems->SetFocusedNode(node);
  // The grid is multi-select, so moving the focus alone would leave the old rows selected and a
  // later drop would work on them.
  FtlItems->ClearSelectionOfNodes();
  FtlItems->SelectNode(node, true);
  // Keyboard focus is taken only in the active window, so a refresh in the background does not
  // pull it away from where the user types.
  if (window() == QApplication::activeWindow() && FtlItems->isVisible())
    FtlItems->setFocus();
}

// Takes the first row whose name matches exactly, case included. Without a match focus and
// selection stay as they are.
void TfrmSubitemList::SelectObject(const QString &name) {
  TTreeListColumn *column = NameCol();
  const int col = column ? column->Index() : 0;
  for (int i = 0; i < ItemCount(); ++i)
    if (FtlItems->Items(i)->Texts(col) == name) {
      TTreeListNode *node = FtlItems->Items(i);
      FtlItems->SetFocusedNode(node);
      FtlItems->ClearSelectionOfNodes();
      FtlItems->SelectNode(node, true);
      return;
    }
}

TMetaObject *TfrmSubitemList::FindOwnerObject() const {
  return FDatabase ? FDatabase->Tables()->FindByName(FTableName) : nullptr;
}

void TfrmSubitemList::RefreshItems(const QString &tableName, TMyDatabase *database, bool refresh) {
  // The old position counts only when the same table of the same database is loaded again; it has
  // to be read before the two setters below overwrite what it is compared with.
  int position = 0;
  if (database == FDatabase && tableName == FTableName && ItemIndex() >= 0)
    position = ItemIndex();
  SetDatabase(database);
  SetTableName(tableName);
  FillItems(refresh);
  // Looked up after FillItems, since filling may reload the table and leave it marked broken.
  TMetaObject *owner = FindOwnerObject();
  if (owner && owner->Broken()) {
    FlaRefreshError->setText(
        QStringLiteral("Can't refresh object '%1'.\r\n%2").arg(tableName, owner->BrokenReason()));
    // The size is set before showing because eventFilter follows viewport resizes only while the
    // label is visible.
    FlaRefreshError->setGeometry(FtlItems->viewport()->rect().adjusted(4, 4, -4, -4));
    FlaRefreshError->show();
  } else {
    FlaRefreshError->hide();
  }
  // With the last of five rows focused (position 4) and one row dropped, min(4, 3) focuses the new
  // last row. An empty grid gives -1 and nothing is selected.
  position = std::min(position, ItemCount() - 1);
  if (position >= 0) {
    TTreeListNode *node = FtlItems->Items(position);
    FtlItems->SetFocusedNode(node);
    FtlItems->ClearSelectionOfNodes();
    FtlItems->SelectNode(node, true);
  }
}

// --- commands -----------------------------------------------------------------

bool TfrmSubitemList::IsEditEnabled() const {
  return FtlItems->FocusedNode() && FDatabase;
}

bool TfrmSubitemList::IsDropEnabled() const {
  // A selection without a focused row is enough here, unlike for edit and duplicate, because
  // SubitemDropNames takes the selected rows first.
  return (FtlItems->FocusedNode() || FtlItems->SelectionCount() > 0) && FDatabase;
}

bool TfrmSubitemList::IsExtractMetadata() const {
  return ItemCount() > 0;
}

bool TfrmSubitemList::IsDuplicateEnabled() const {
  return FtlItems->FocusedNode() && FDatabase;
}

// The four commands test their condition themselves: a key press or double click calls them
// directly and so passes by the enabled state of the action.
void TfrmSubitemList::Add() {
  if (IsAddEnabled())
    DoAdd();
}

void TfrmSubitemList::Edit() {
  if (IsEditEnabled())
    DoEdit();
}

void TfrmSubitemList::Drop() {
  if (IsDropEnabled())
    DoDrop();
}

void TfrmSubitemList::Duplicate() {
  if (IsDuplicateEnabled())
    DoDuplicate();
}

void TfrmSubitemList::UpdateItemActions() {
  FaNewItem->setEnabled(IsAddEnabled());
  FaEditItem->setEnabled(IsEditEnabled());
  FaDropItem->setEnabled(IsDropEnabled());
  FaDuplicateItem->setEnabled(IsDuplicateEnabled());
  FaExportList->setEnabled(IsExtractMetadata());
}

bool TfrmSubitemList::IsShortCutSwitchable(QAction *action) const {
  return action == FaNewItem || action == FaEditItem || action == FaDropItem ||
         action == FaDuplicateItem || TLocalizedFrame::IsShortCutSwitchable(action);
}

// Duplicate has an action but no entry in this menu; a subclass that wants it there overrides this
// method, which SetBarManager calls.
void TfrmSubitemList::FillPopupMenu(TBarPopupMenu *popup, int category) {
  TBarManager *manager = popup->BarManager();
  auto add = [&](QAction *action, bool beginGroup) {
    popup->ItemLinks()->Add(manager->CreateActionButton(action, category), beginGroup);
  };
  add(FaNewItem, false);
  add(FaEditItem, false);
  add(FaDropItem, false);
  add(FaExportList, true);
}

void TfrmSubitemList::SetBarManager(TBarManager *manager) {
  if (manager == FBarManager)
    return;
  FBarManager = manager;
  if (!manager)
    return;
  FPopupMenu = manager->CreatePopupMenu(QStringLiteral("pmSubitemList"));
  // The enabled states are worked out each time the menu is about to open, so they fit the row
  // focused at that moment.
  connect(FPopupMenu->Menu(), &QMenu::aboutToShow, this, &TfrmSubitemList::UpdateItemActions);
  // The category is looked up by name first, so several pages on one manager share it.
  int category = manager->IndexOfCategory(QStringLiteral("SubitemListCategory"));
  if (category < 0)
    category = manager->AddCategory(QStringLiteral("SubitemListCategory"));
  FillPopupMenu(FPopupMenu, category);
  FtlItems->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt gives this position in viewport coordinates, hence the mapping through
  // the viewport and not the list.
  connect(FtlItems, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { FPopupMenu->Popup(FtlItems->viewport()->mapToGlobal(pos)); });
}

bool TfrmSubitemList::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FtlItems && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // The Enter key of the number pad carries KeypadModifier, so it is let in. Combinations such
    // as Shift+Delete go on to the base class.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Edit();
        // The key is consumed even when the command was not enabled and did nothing.
        return true;
      case Qt::Key_Insert:
        Add();
        return true;
      case Qt::Key_Delete:
        Drop();
        return true;
      default:
        break;
      }
    }
  }
  // The label is in no layout, so it has to be fitted by hand, with a margin of 4 pixels on each
  // side.
  if (watched == FtlItems->viewport() && event->type() == QEvent::Resize &&
      FlaRefreshError->isVisible())
    FlaRefreshError->setGeometry(FtlItems->viewport()->rect().adjusted(4, 4, -4, -4));
  return TLocalizedFrame::eventFilter(watched, event);
}

// Reparenting hides a widget in Qt, so the caller has to show the frame afterwards, as
// CreateSubitemListFrame does. An existing layout of the panel is reused; without a parent the
// frame stays where it is.
void PlaceSubitemListFrame(TfrmSubitemList *frame, QWidget *parent) {
  if (!parent)
    return;
  frame->setParent(parent);
  QLayout *layout = parent->layout();
  if (!layout) {
    layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(frame);
}
