/*
 * Models toolbars, menus and their items apart from the widgets, and fills the widgets from that
 * model. Items wrap a QAction, links place an item on a bar or menu, and a change to a link list
 * calls back to the manager, which rebuilds the bar or menu at once or, between BeginUpdate and
 * EndUpdate, queues it. Docking works alike: bars hold a side, a row and a position, and
 * RearrangeDocks lays out the four dock controls and the float windows from these. The manager's
 * event filter turns mouse drags into link moves or new places for bars.
 */
#include "platform/ui/BarManager.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/UiStrings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

// --- links -----------------------------------------------------------------------

int TBarItemLink::Index() const {
  return FOwner ? FOwner->IndexOf(this) : -1;
}

void TBarItemLink::SetBeginGroup(bool value) {
  if (FBeginGroup == value)
    return;
  // A link taken out of its list has no owner; it keeps the new value silently and shows it once
  // InsertLink puts it into a list.
  FBeginGroup = value;
  if (FOwner)
    FOwner->Changed();
}

void TBarItemLink::SetVisible(bool value) {
  if (FVisible == value)
    return;
  FVisible = value;
  if (FOwner)
    FOwner->Changed();
}

TBarItemLinks::TBarItemLinks(TBarManager *manager, std::function<void()> changed)
    : FManager(manager), FChanged(std::move(changed)) {}

TBarItemLinks::~TBarItemLinks() {
  // The list owns its links but not the items they point to. No change is reported here, so the
  // rebuild callback does not run in the middle of the owner's destruction.
  qDeleteAll(FLinks);
}

TBarItemLink *TBarItemLinks::Add(TBarItem *item, bool beginGroup) {
  return Insert(Count(), item, beginGroup);
}

TBarItemLink *TBarItemLinks::Insert(int index, TBarItem *item, bool beginGroup) {
  if (!item)
    return nullptr;
  auto *link = new TBarItemLink(this, item);
  // Set directly, since the link is not in the list yet and SetBeginGroup would report a change of
  // its own.
  link->FBeginGroup = beginGroup;
  // Positions out of range are pulled in: with 3 links, -5 inserts at 0 and 10 at 3, the end.
  FLinks.insert(std::clamp(index, 0, Count()), link);
  Changed();
  return link;
}

void TBarItemLinks::Delete(int index) {
  // For a bad index Extract returns nullptr, which delete ignores. The link leaves the list before
  // it is freed, so the rebuild that Extract sets off no longer meets it.
  delete Extract(index);
}

// Takes a link out without deleting it: the caller owns it until InsertLink hands it to a list
// again. A bad index gives nullptr and reports no change.
TBarItemLink *TBarItemLinks::Extract(int index) {
  if (index < 0 || index >= Count())
    return nullptr;
  TBarItemLink *link = FLinks.takeAt(index);
  link->FOwner = nullptr;
  Changed();
  return link;
}

// Takes over ownership of the link. It must have been extracted from its former list first, or
// both lists would delete it.
void TBarItemLinks::InsertLink(int index, TBarItemLink *link) {
  if (!link)
    return;
  link->FOwner = this;
  FLinks.insert(std::clamp(index, 0, Count()), link);
  Changed();
}

// Reports one change however many links go, and none when the list was empty.
void TBarItemLinks::Clear() {
  if (FLinks.isEmpty())
    return;
  qDeleteAll(FLinks);
  FLinks.clear();
  Changed();
}

int TBarItemLinks::IndexOf(const TBarItemLink *link) const {
  return static_cast<int>(FLinks.indexOf(const_cast<TBarItemLink *>(link)));
}

int TBarItemLinks::IndexOfItem(const TBarItem *item) const {
  for (int i = 0; i < Count(); ++i)
    if (FLinks.at(i)->Item() == item)
      return i;
  return -1;
}

void TBarItemLinks::BeginUpdate() {
  ++FUpdateCount;
}

// Calls nest: the EndUpdate that brings the count back to 0 reports, and only if something changed
// meanwhile, so five inserts make one callback. The flag is cleared before Changed, so that a
// change made by the callback is reported anew. A surplus call does nothing.
void TBarItemLinks::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedWhileLocked) {
    FChangedWhileLocked = false;
    Changed();
  }
}

void TBarItemLinks::Changed() {
  if (FUpdateCount > 0) {
    FChangedWhileLocked = true;
    return;
  }
  if (FChanged)
    FChanged();
}

// --- items ---------------------------------------------------------------------------

TBarItem::TBarItem(TBarManager *manager, TKind kind)
    : QObject(manager), FOwnAction(new QAction(this)), FManager(manager), FKind(kind) {
  // OnClick hangs on the item's own action alone: while another action is bound, LinkAction
  // returns that one, and triggering it does not pass through here.
  connect(FOwnAction, &QAction::triggered, this, [this] {
    if (OnClick)
      OnClick(this);
  });
}

TBarItem::~TBarItem() = default;

QString TBarItem::Caption() const {
  return FAction ? FAction->text() : FOwnAction->text();
}

// An item bound to an action shows the action's caption and hint; its own
// stay with the item (so translating the item never undoes the action's
// translation).
void TBarItem::SetCaption(const QString &caption) {
  FOwnAction->setText(caption);
  Q_EMIT Changed();
}

QString TBarItem::Hint() const {
  // The bound or own action: a control item links a widget action, which
  // carries no hint.
  const QAction *a = FAction ? FAction.data() : FOwnAction;
  // A QAction with neither tip set returns its text as the tool tip, so the hint then falls back
  // to the caption.
  return a->statusTip().isEmpty() ? a->toolTip() : a->statusTip();
}

void TBarItem::SetHint(const QString &hint) {
  // Goes to the item's own action even while another is bound; Hint reads it again once that
  // binding ends.
  FOwnAction->setStatusTip(hint);
  FOwnAction->setToolTip(hint.isEmpty() ? FOwnAction->text() : hint);
  Q_EMIT Changed();
}

void TBarItem::SetImageIndex(int index) {
  FImageIndex = index;
  RefreshIcon();
  Q_EMIT Changed();
}

void TBarItem::RefreshIcon() {
  TImageList *images = FManager->Images();
  // Without an image list, or with an index below 0, the icon stays as it is; it is not cleared.
  if (!images || FImageIndex < 0)
    return;
  if (FAction && !FAction->icon().isNull())
    return; // the action's own picture wins
  (FAction ? FAction.data() : FOwnAction)->setIcon(images->Icon(FImageIndex));
}

bool TBarItem::Enabled() const {
  return LinkAction()->isEnabled();
}

void TBarItem::SetEnabled(bool enabled) {
  (FAction ? FAction.data() : FOwnAction)->setEnabled(enabled);
}

// Both the item's own flag and the bound action must allow it. SetVisible therefore touches the
// own action alone, as the bound one may be shown in other places that should keep it.
bool TBarItem::Visible() const {
  return FOwnAction->isVisible() && (!FAction || FAction->isVisible());
}

void TBarItem::SetVisible(bool visible) {
  if (FOwnAction->isVisible() == visible)
    return;
  FOwnAction->setVisible(visible);
  // Links to this item may sit on several bars and sub menus, so all of those are rebuilt. Popup
  // menus are not part of that: Popup fills them each time they open.
  FManager->RequestRebuild(nullptr);
  Q_EMIT Changed();
}

QKeySequence TBarItem::ShortCut() const {
  return LinkAction()->shortcut();
}

void TBarItem::SetShortCut(const QKeySequence &shortcut) {
  (FAction ? FAction.data() : FOwnAction)->setShortcut(shortcut);
}

void TBarItem::SetAction(QAction *action) {
  if (FAction == action)
    return;
  if (FAction)
    disconnect(FAction, &QAction::visibleChanged, this, nullptr);
  FAction = action;
  // Bound to an action that holds the item's key, the item leaves the key to
  // it: one key on two live commands would run neither.
  if (!FOwnKeys.isEmpty()) {
    // Keys set aside by an earlier binding come back before the new action is tested, so that the
    // test sees the item's full set.
    FOwnAction->setShortcuts(FOwnKeys);
    FOwnKeys.clear();
  }
  if (action && !FOwnAction->shortcuts().isEmpty()) {
    // The item gives up its keys only if the action holds every one of them. With Ctrl+C and
    // Ctrl+Ins here and just Ctrl+C on the action, held ends false and both keys stay with the
    // item.
    bool held = true;
    for (const QKeySequence &key : FOwnAction->shortcuts())
      held = held && action->shortcuts().contains(key);
    if (held) {
      FOwnKeys = FOwnAction->shortcuts();
      FOwnAction->setShortcuts({});
    }
  }
  // Bars leave hidden actions out: one shown later, that no bar or menu
  // holds yet, comes back. One already on a bar shows there by itself.
  if (action)
    connect(action, &QAction::visibleChanged, this, [this] {
      if (!FAction || !FAction->isVisible())
        return;
      for (QObject *owner : FAction->associatedObjects())
        if (qobject_cast<QToolBar *>(owner) || qobject_cast<QMenuBar *>(owner) ||
            qobject_cast<QMenu *>(owner))
          return;
      // Put off to the event loop, because this runs inside the action's own visibility signal;
      // several actions shown together also share one rebuild this way.
      FManager->RequestLaterRebuild();
    });
  // The icon has to be in place before the rebuild, since TBar::Rebuild makes a text button for an
  // action without one.
  RefreshIcon();
  FManager->RequestRebuild(nullptr);
  Q_EMIT Changed();
}

// This is the action that bars and menus hold. Control items answer with their widget action
// instead, so placing code should ask here and not use the own action.
QAction *TBarItem::LinkAction() const {
  return FAction ? FAction.data() : FOwnAction;
}

void TBarItem::Click() {
  LinkAction()->trigger();
}

TBarButton::TBarButton(TBarManager *manager) : TBarItem(manager, bikButton) {}

void TBarButton::SetButtonStyle(TButtonStyle style) {
  FButtonStyle = style;
  LinkAction()->setCheckable(style == bsChecked);
  // A button joins a group only if it has the checked style and an index above 0. SetGroupIndex
  // makes the same test, so the two setters may be called in either order.
  if (style == bsChecked && FGroupIndex > 0)
    BarManager()->ButtonGroup(FGroupIndex, FAllowAllUp)->addAction(LinkAction());
  BarManager()->RequestRebuild(nullptr);
}

void TBarButton::SetGroupIndex(int index) {
  if (FGroupIndex == index)
    return;
  // Leaving the old group comes first: for a new index of 0 nothing below would take the action
  // out of it.
  if (QActionGroup *old = LinkAction()->actionGroup())
    old->removeAction(LinkAction());
  FGroupIndex = index;
  if (index > 0 && FButtonStyle == bsChecked)
    BarManager()->ButtonGroup(index, FAllowAllUp)->addAction(LinkAction());
}

// The policy belongs to the group, so this changes it for all buttons in it. Before the button has
// a group the value is just kept, and used if ButtonGroup then has to create one.
void TBarButton::SetAllowAllUp(bool value) {
  FAllowAllUp = value;
  if (QActionGroup *group = LinkAction()->actionGroup())
    group->setExclusionPolicy(value ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                    : QActionGroup::ExclusionPolicy::Exclusive);
}

bool TBarButton::Down() const {
  return LinkAction()->isChecked();
}

void TBarButton::SetDown(bool down) {
  LinkAction()->setChecked(down);
}

void TBarButton::SetPaintStyle(TPaintStyle style) {
  FPaintStyle = style;
  BarManager()->RequestRebuild(nullptr);
}

// The menu goes on the tool button, not on the linked action: the action is
// shared with menus and other bars, and a drop-down that lists its own action
// would otherwise make the action its menu's own entry (a loop that the
// shortcut lookup follows without end).
void TBarButton::SetDropDownMenu(TBarPopupMenu *menu) {
  FDropDownMenu = menu;
  // The rebuild is what hands the menu over: TBar::Rebuild sets it on the tool button it finds for
  // this item.
  BarManager()->RequestRebuild(nullptr);
}

// A change of links asks the manager to refill this menu, with the sub item as the key, so that
// repeated requests during one update are folded into one.
TBarSubItem::TBarSubItem(TBarManager *manager)
    : TBarItem(manager, bikSubItem),
      FItemLinks(std::make_unique<TBarItemLinks>(
          manager, [this] { BarManager()->RequestRebuild(this, [this] { RebuildMenu(); }); })),
      FMenu(new QMenu) {
  FOwnAction->setMenu(FMenu);
  connect(this, &TBarItem::Changed, this, [this] { FMenu->setTitle(Caption()); });
}

TBarSubItem::~TBarSubItem() {
  // The action is a child of this item and outlives this destructor body, so it has to let go of
  // the menu before that is freed.
  FOwnAction->setMenu(nullptr);
  delete FMenu;
}

namespace {
// Adds the visible links to a menu, a separator before each group. A group
// whose first entry is hidden still stands apart: its break goes to the
// next entry shown.
void FillMenu(QMenu *menu, const TBarItemLinks *links, const TBarItem *self) {
  // This deletes the separators, which the menu owns; an item's own action has the item as parent
  // and is only detached.
  menu->clear();
  bool first = true;
  bool group = false;
  for (int i = 0; i < links->Count(); ++i) {
    TBarItemLink *link = links->Items(i);
    TBarItem *item = link->Item();
    // Take links A, B (hidden, begins a group) and C: group turns true at B and is still true at
    // C, so the separator lands before C.
    group = group || link->BeginGroup();
    // A sub item linked into itself is left out, or its menu would be its own entry. Popup menus
    // pass nullptr as self, which matches no item.
    if (item == self || !link->Visible() || !item->Visible())
      continue;
    if (group && !first)
      menu->addSeparator();
    menu->addAction(item->LinkAction());
    first = false;
    group = false;
  }
}
} // namespace

void TBarSubItem::RebuildMenu() {
  FMenu->setTitle(Caption());
  FillMenu(FMenu, FItemLinks.get(), this);
}

// The widget action standing for a control item in toolbars and menus.
class TBarWidgetAction : public QWidgetAction {
public:
  explicit TBarWidgetAction(TBarControlItem *item) : QWidgetAction(item), FItem(item) {}
  QList<QWidget *> Widgets() const { return createdWidgets(); }

protected:
  // Qt calls this for each bar or menu that takes the action, so one item can have several
  // controls. Each new one is filled from the item's state at once.
  QWidget *createWidget(QWidget *parent) override {
    QWidget *control = FItem->CreateControl(parent);
    FItem->UpdateControl(control);
    return control;
  }

private:
  TBarControlItem *FItem;
};

TBarControlItem::TBarControlItem(TBarManager *manager, TKind kind)
    : TBarItem(manager, kind), FWidgetAction(new TBarWidgetAction(this)) {
  // Changed comes after a new caption, hint or image, among others, and carries it to all controls
  // that exist at that moment.
  connect(this, &TBarItem::Changed, this, &TBarControlItem::UpdateControls);
}

QAction *TBarControlItem::LinkAction() const {
  return FWidgetAction;
}

QList<QWidget *> TBarControlItem::Controls() const {
  return FWidgetAction->Widgets();
}

void TBarControlItem::SetWidth(int width) {
  FWidth = width;
  UpdateControls();
}

// For a text set from code: unlike TextEdited, this updates the controls without calling OnChange.
void TBarControlItem::SetText(const QString &text) {
  if (FText == text)
    return;
  FText = text;
  UpdateControls();
}

void TBarControlItem::UpdateControls() {
  for (QWidget *control : Controls())
    UpdateControl(control);
}

void TBarControlItem::NameControl(QWidget *control) const {
  QString name = Caption();
  // Removes each & that no other & follows: "&Find" becomes "Find", and "Cut && Paste" becomes
  // "Cut & Paste". If nothing is left, the hint serves as the name.
  name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  control->setAccessibleName(name.isEmpty() ? Hint() : name);
}

void TBarControlItem::TextEdited(const QString &text) {
  // Pressing Enter in an edit and then leaving it reports the same text twice; the second report
  // ends here, so OnChange runs once.
  if (FText == text)
    return;
  // Stored before OnChange runs, so that a handler reading the item's text gets the new value and
  // the item's other controls already agree with it.
  FText = text;
  UpdateControls();
  if (OnChange)
    OnChange(this);
}

TBarCombo::TBarCombo(TBarManager *manager) : TBarControlItem(manager, bikCombo) {}

void TBarCombo::SetItems(const QStringList &items) {
  FItems = items;
  UpdateControls();
}

void TBarCombo::SetItemIndex(int index) {
  // An index outside the list, such as -1, makes value() return an empty text.
  SetText(FItems.value(index));
}

void TBarCombo::SetEditable(bool value) {
  FEditable = value;
  UpdateControls();
}

QWidget *TBarCombo::CreateControl(QWidget *parent) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(Name() + QStringLiteral("Control"));
  connect(combo, &QComboBox::textActivated, this, &TBarCombo::TextEdited);
  connect(combo, &QComboBox::editTextChanged, this, [this, combo](const QString &text) {
    // Typing counts only while the box is editable and has the focus, so that a text put there by
    // code is not taken for input.
    if (combo->isEditable() && combo->hasFocus())
      TextEdited(text);
  });
  return combo;
}

void TBarCombo::UpdateControl(QWidget *control) {
  auto *combo = static_cast<QComboBox *>(control);
  // Filling the box must not come back as user input through the signals that CreateControl
  // connected.
  const QSignalBlocker block(combo);
  QStringList current;
  for (int i = 0; i < combo->count(); ++i)
    current << combo->itemText(i);
  // The entries are replaced only when they differ, since an update also follows each letter typed
  // into an editable box.
  if (current != FItems) {
    combo->clear();
    combo->addItems(FItems);
  }
  combo->setEditable(FEditable);
  combo->setMinimumWidth(Width());
  combo->setToolTip(Hint());
  NameControl(combo);
  combo->setEnabled(Enabled());
  // A text that is not in the list gives -1, no current entry. An editable box can still show it
  // through setEditText, which comes last because a change of index sets the edit text too.
  const int index = FItems.indexOf(Text());
  combo->setCurrentIndex(index);
  if (FEditable)
    combo->setEditText(Text());
}

TBarEdit::TBarEdit(TBarManager *manager) : TBarControlItem(manager, bikEdit) {}

QWidget *TBarEdit::CreateControl(QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(Name() + QStringLiteral("Control"));
  // An edit reports on Enter or on loss of focus, not on each letter as an editable combo does.
  connect(edit, &QLineEdit::editingFinished, this, [this, edit] { TextEdited(edit->text()); });
  return edit;
}

void TBarEdit::UpdateControl(QWidget *control) {
  auto *edit = static_cast<QLineEdit *>(control);
  const QSignalBlocker block(edit);
  // Setting even an equal text would move the cursor to the end and drop the selection.
  if (edit->text() != Text())
    edit->setText(Text());
  edit->setMinimumWidth(Width());
  edit->setToolTip(Hint());
  NameControl(edit);
  edit->setEnabled(Enabled());
}

TBarStatic::TBarStatic(TBarManager *manager) : TBarControlItem(manager, bikStatic) {}

QWidget *TBarStatic::CreateControl(QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(Name() + QStringLiteral("Control"));
  label->setContentsMargins(4, 0, 4, 0);
  return label;
}

void TBarStatic::UpdateControl(QWidget *control) {
  auto *label = static_cast<QLabel *>(control);
  // The label shows the caption, so SetCaption reaches it through the Changed signal.
  label->setText(Caption());
  label->setToolTip(Hint());
}

// The popup and its tree belong to the item and are shared by all its controls; ShowPopup places
// them under whichever control asks.
TBarTreeCombo::TBarTreeCombo(TBarManager *manager)
    : TBarControlItem(manager, bikTreeCombo), FPopup(new QWidget(nullptr, Qt::Popup)),
      FTree(new TTreeList(FPopup)) {
  auto *layout = new QVBoxLayout(FPopup);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(FTree);
  FTree->SetShowHeader(false);
  FTree->setHeaderHidden(true);
  // A click or Enter chooses; once (the popup is gone after the first).
  auto choose = [this](const QModelIndex &index) {
    TTreeListNode *node = FTree->Model()->NodeOf(index);
    if (!node || !FPopup->isVisible())
      return;
    // Hidden first, because TextEdited may call OnChange and the popup should not stay open while
    // that handler runs.
    FPopup->hide();
    TextEdited(node->Text());
  };
  connect(FTree, &QTreeView::clicked, this, choose);
  connect(FTree, &QTreeView::activated, this, choose);
}

TBarTreeCombo::~TBarTreeCombo() {
  // The popup has no parent that would free it. The tree is its child and goes with it.
  delete FPopup;
}

void TBarTreeCombo::ShowPopup(QWidget *anchor) {
  if (!anchor)
    return;
  // Runs before the popup is sized and shown, so that a handler can still fill the tree.
  if (OnDropDown)
    OnDropDown(anchor);
  // Without a set width the popup is as wide as its control but at least 200: a control of 120
  // gives 200, one of 320 gives 320.
  FPopup->resize(FDropDownWidth > 0 ? FDropDownWidth : std::max(anchor->width(), 200), 260);
  FPopup->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
  FPopup->show();
  FTree->setFocus();
}

namespace {
// Looks and is reached from the keyboard like a combo box; its drop-down is
// the item's tree.
class TBarTreeComboControl : public QComboBox {
public:
  TBarTreeComboControl(QWidget *parent, TBarTreeCombo *item) : QComboBox(parent), FItem(item) {}
  // The base version is not called, so the box's own list, which holds a single entry, does not
  // open.
  void showPopup() override { FItem->ShowPopup(this); }

private:
  TBarTreeCombo *FItem;
};
} // namespace

QWidget *TBarTreeCombo::CreateControl(QWidget *parent) {
  auto *box = new TBarTreeComboControl(parent, this);
  box->setObjectName(Name() + QStringLiteral("Control"));
  // Keeps a long chosen text from widening the box; UpdateControl sets the minimum width.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return box;
}

void TBarTreeCombo::UpdateControl(QWidget *control) {
  auto *box = static_cast<QComboBox *>(control);
  // The chosen node's image beside its text; the caption while none is.
  QIcon icon;
  // The focused node need not be the chosen one, as the text can also come from SetText. Its image
  // is used only when the two texts agree.
  const TTreeListNode *node = FTree->FocusedNode();
  if (!Text().isEmpty() && node && node->Text() == Text() && FTree->Images())
    icon = FTree->Images()->Icon(node->ImageIndex());
  // The box holds one entry that merely displays the choice. No signal of it is connected to the
  // item, so refilling it needs no blocker.
  box->clear();
  box->addItem(icon, Text().isEmpty() ? Caption() : Text());
  box->setMinimumWidth(Width());
  box->setToolTip(Hint());
  NameControl(box);
  box->setEnabled(Enabled());
}

// --- bars -------------------------------------------------------------------------------

TBar::TBar(TBarManager *manager)
    : QObject(manager), FManager(manager),
      FItemLinks(
          std::make_unique<TBarItemLinks>(manager, [this] { FManager->RequestRebuild(this); })) {}

TBar::~TBar() {
  // The control goes first: while the bar floats it is a child of the float window, and deleting
  // the window would free it as well.
  delete FControl;
  delete FFloatWindow;
}

int TBar::Index() const {
  return FManager->IndexOfBar(this);
}

void TBar::SetCaption(const QString &caption) {
  FCaption = caption;
  if (FControl)
    FControl->setWindowTitle(caption);
  if (FFloatWindow)
    FFloatWindow->setWindowTitle(caption);
}

void TBar::SetOneOnRow(bool value) {
  FOneOnRow = value;
  FManager->RearrangeDocks();
}

// A floating bar is shown or hidden by its window, a docked one by its control. The docks are then
// arranged again, because a dock hides when its last visible bar does.
void TBar::SetVisible(bool visible) {
  FVisible = visible;
  if (FFloatWindow)
    FFloatWindow->setVisible(visible);
  else if (FControl)
    FControl->setVisible(visible);
  FManager->RearrangeDocks();
}

// Changes only what CanDock will answer from now on; a bar that floats at this moment is not
// moved.
void TBar::SetCanFloat(bool value) {
  if (value)
    FNotDocking &= ~DockingStyleBit(dsNone);
  else
    FNotDocking |= DockingStyleBit(dsNone);
}

void TBar::SetIsMainMenu(bool value) {
  if (FIsMainMenu == value)
    return;
  FIsMainMenu = value;
  // A menu bar and a toolbar are different widgets, so the control is made anew. CreateControl
  // only gives it a parent; RearrangeDocks puts it into its row or float window.
  delete FControl;
  CreateControl();
  FManager->RearrangeDocks();
}

QToolBar *TBar::ToolBar() const {
  return qobject_cast<QToolBar *>(FControl);
}

void TBar::CreateControl() {
  // A floating bar has no dock, so its control starts in the top one until PlaceFloating moves it.
  QWidget *parent = FManager->DockControl(FDockingStyle == dsNone ? dsTop : FDockingStyle);
  QWidget *control;
  if (FIsMainMenu) {
    auto *menuBar = new QMenuBar(parent);
    // A native menu bar would leave the dock for the system's own menu area on platforms that have
    // one.
    menuBar->setNativeMenuBar(false);
    control = menuBar;
  } else {
    auto *toolBar = new QToolBar(parent);
    // Qt's own moving and floating stay off, since the manager does both through its event filter.
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    if (FManager->Images())
      toolBar->setIconSize(FManager->Images()->ImageSize());
    control = toolBar;
  }
  control->setObjectName(Name());
  control->setWindowTitle(FCaption);
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(control, &QWidget::customContextMenuRequested, FManager,
          [this](const QPoint &pos) { FManager->ShowBarsMenu(FControl->mapToGlobal(pos)); });
  // Lets the manager see mouse events before the control does; dragging bars and links depends on
  // it.
  control->installEventFilter(FManager);
  control->setVisible(FVisible);
  FControl = control;
  // Rebuild works on FControl and returns at once without it, so it has to follow the assignment.
  Rebuild();
}

void TBar::Rebuild() {
  if (!FControl)
    return;
  const bool customizing = FManager->IsCustomizing();
  if (auto *menuBar = qobject_cast<QMenuBar *>(FControl)) {
    // A menu bar takes just the visible links: group breaks and button styles apply to toolbars
    // alone.
    menuBar->clear();
    for (int i = 0; i < FItemLinks->Count(); ++i) {
      TBarItemLink *link = FItemLinks->Items(i);
      if (link->Visible() && link->Item()->Visible())
        menuBar->addAction(link->Item()->LinkAction());
    }
    return;
  }
  QToolBar *toolBar = ToolBar();
  // The tool buttons go with their actions, so whatever is set on a button below has to be set
  // again on each rebuild.
  toolBar->clear();
  bool first = true;
  bool group = false;
  for (int i = 0; i < FItemLinks->Count(); ++i) {
    TBarItemLink *link = FItemLinks->Items(i);
    TBarItem *item = link->Item();
    // As in FillMenu, the break of a hidden link passes to the next link shown.
    group = group || link->BeginGroup();
    if (!link->Visible() || !item->Visible())
      continue;
    if (group && !first)
      toolBar->addSeparator();
    first = false;
    group = false;
    QAction *action = item->LinkAction();
    toolBar->addAction(action);
    // For a plain action the toolbar makes a QToolButton. For a control item this is the widget
    // from CreateControl, which gets none of the button settings.
    QWidget *widget = toolBar->widgetForAction(action);
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
      auto *barButton = qobject_cast<TBarButton *>(item);
      if (item->Kind() == TBarItem::bikSubItem)
        button->setPopupMode(QToolButton::InstantPopup);
      else if (barButton && barButton->ButtonStyle() == TBarButton::bsDropDown)
        button->setPopupMode(QToolButton::MenuButtonPopup);
      // Sub items are left out here, because their menu comes with their action.
      if (barButton)
        button->setMenu(barButton->DropDownMenu() ? barButton->DropDownMenu()->Menu() : nullptr);
      // In the standard style an action without an icon shows its caption, or its button would be
      // blank.
      const TBarButton::TPaintStyle style =
          barButton ? barButton->PaintStyle() : TBarButton::psStandard;
      if (style == TBarButton::psCaptionGlyph)
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      else if (style == TBarButton::psCaption || action->icon().isNull())
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      else
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // While customizing, presses reach the bar, which drags the links.
    if (widget)
      widget->setAttribute(Qt::WA_TransparentForMouseEvents, customizing);
  }
  // Lays the buttons out now, without waiting for the event loop: LinkIndexAt and
  // LinkInsertIndexAt work from their geometry.
  if (toolBar->layout())
    toolBar->layout()->activate();
}

// --- dock controls ----------------------------------------------------------------------

TBarDockControl::TBarDockControl(TBarManager *manager, TBarDockingStyle style, QWidget *parent)
    : QWidget(parent), FManager(manager), FStyle(style) {
  setObjectName(TBarManager::DockControlName(style));
  // Rows stack across the direction of the bars: downwards in a top or bottom dock, to the right
  // in a side dock. Each row is a nested layout made by Arrange.
  auto *layout =
      new QBoxLayout(Horizontal() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The thickness is fixed by the bars inside, while the length can follow the form.
  setSizePolicy(Horizontal() ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                Horizontal() ? QSizePolicy::Fixed : QSizePolicy::Preferred);
}

QList<TBar *> TBarDockControl::Bars() const {
  QList<TBar *> bars;
  for (int i = 0; i < FManager->BarCount(); ++i)
    if (FManager->Bars(i)->DockingStyle() == FStyle)
      bars.append(FManager->Bars(i));
  // Sorts by row, then by position along the row. The sort is stable, so bars with equal places
  // keep the manager's order and do not swap from one layout to the next.
  std::stable_sort(bars.begin(), bars.end(), [this](const TBar *a, const TBar *b) {
    if (a->Row() != b->Row())
      return a->Row() < b->Row();
    return Horizontal() ? a->DockedLeft() < b->DockedLeft() : a->DockedTop() < b->DockedTop();
  });
  return bars;
}

int TBarDockControl::RowCount() const {
  const QList<TBar *> bars = Bars();
  // Relies on the sort, which puts the highest row last. Bars in rows 0 and 2 give 3, not the
  // number of rows in use.
  return bars.isEmpty() ? 0 : bars.last()->Row() + 1;
}

int TBarDockControl::RowAt(const QPoint &pos) const {
  auto *layout = static_cast<QBoxLayout *>(this->layout());
  for (int i = 0; i < layout->count(); ++i) {
    const QRect r = layout->itemAt(i)->geometry();
    if (Horizontal() ? pos.y() < r.bottom() : pos.x() < r.right())
      return i;
  }
  // Past the last row the answer is one beyond it, which DockBar takes as a wish for a new row.
  return layout->count();
}

void TBarDockControl::Arrange() {
  auto *layout = static_cast<QBoxLayout *>(this->layout());
  while (QLayoutItem *item = layout->takeAt(0))
    delete item; // row layouts only; the bars stay
  const QList<TBar *> bars = Bars();
  // Rows are renumbered from 0 so that stored rows stay small.
  int row = -1;
  // No bar is expected to have this row, so the first one opens a layout.
  int lastRow = INT_MIN;
  QBoxLayout *rowLayout = nullptr;
  QSet<QLayout *> stretchedRows;
  bool anyVisible = false;
  for (TBar *bar : bars) {
    if (!bar->Control())
      continue;
    // A bar that is alone on its row opens a new one here and resets lastRow below, so the next
    // bar opens another. Stored rows 0, 0, 4 become 0, 0, 1; if the second bar is alone on its
    // row, they become 0, 1, 2.
    if (bar->Row() != lastRow || bar->OneOnRow() || !rowLayout) {
      lastRow = bar->Row();
      ++row;
      rowLayout = new QBoxLayout(Horizontal() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      rowLayout->setSpacing(2);
      layout->addLayout(rowLayout);
    }
    bar->FRow = row;
    bar->Control()->setParent(this);
    if (QToolBar *toolBar = bar->ToolBar())
      toolBar->setOrientation(Horizontal() ? Qt::Horizontal : Qt::Vertical);
    // A main menu takes the rest of its row, as a menu bar does.
    const int stretch = bar->IsMainMenu() && Horizontal() ? 1 : 0;
    rowLayout->addWidget(bar->Control(), stretch);
    if (stretch)
      stretchedRows.insert(rowLayout);
    // Qt hides a widget when its parent changes, so the visibility is set after the move.
    bar->Control()->setVisible(bar->Visible());
    anyVisible = anyVisible || bar->Visible();
    if (bar->OneOnRow())
      lastRow = INT_MIN;
  }
  // A spacer at the end keeps the bars packed at the start of their row. A row with a main menu
  // has no room left for one.
  for (int i = 0; i < layout->count(); ++i)
    if (auto *r = layout->itemAt(i)->layout(); r && !stretchedRows.contains(r))
      r->addItem(Horizontal()
                     ? new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)
                     : new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  // A dock without visible bars takes no space. eventFilter then accepts drops on a strip along
  // that edge of the form in its place.
  setVisible(anyVisible);
}

// --- popup menus -----------------------------------------------------------------------

TBarPopupMenu::TBarPopupMenu(TBarManager *manager)
    : QObject(manager), FManager(manager),
      FItemLinks(std::make_unique<TBarItemLinks>(
          manager, [this] { FManager->RequestRebuild(this, [this] { RebuildMenu(); }); })),
      FMenu(new QMenu) {}

TBarPopupMenu::~TBarPopupMenu() {
  delete FMenu;
}

void TBarPopupMenu::RebuildMenu() {
  FillMenu(FMenu, FItemLinks.get(), nullptr);
}

void TBarPopupMenu::Popup(const QPoint &globalPos) {
  if (OnPopup)
    OnPopup(this);
  // Filled after OnPopup, so that links changed by the handler appear. The call is needed in any
  // case: during an update those changes are only queued, and an item shown or hidden does not
  // refill popup menus by itself.
  RebuildMenu();
  FMenu->popup(globalPos);
}

// --- the manager ------------------------------------------------------------------------

TBarManager::TBarManager(QWidget *form) : QObject(form), FForm(form) {
  // Takes index 0, so the first name given to AddCategory gets 1.
  FCategories << QStringLiteral("Default");
  for (TBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom}) {
    FDocks[style] = new TBarDockControl(this, style, form);
    // Hidden until Arrange finds a visible bar for that side.
    FDocks[style]->hide();
  }
}

TBarManager::~TBarManager() {
  // Comes first: while bars and items are torn down, rebuild requests, dock layouts and filtered
  // events return at once instead of working on half-deleted lists.
  FDestroying = true;
  // Deleted here and not left to QObject, which would free these children only after the manager's
  // members are gone. Bars and menus go before the items that their links point to.
  qDeleteAll(FBars);
  FBars.clear();
  qDeleteAll(FPopupMenus);
  FPopupMenus.clear();
  qDeleteAll(FItems);
  FItems.clear();
}

QString TBarManager::DockControlName(TBarDockingStyle style) {
  switch (style) {
  case dsLeft:
    return QStringLiteral("dcLeft");
  case dsTop:
    return QStringLiteral("dcTop");
  case dsRight:
    return QStringLiteral("dcRight");
  case dsBottom:
    return QStringLiteral("dcBottom");
  default:
    return QString();
  }
}

template <class T> T *TBarManager::AddItem(T *item, const QString &name, int category) {
  item->setObjectName(name);
  item->SetCategory(category);
  // ItemByName, DeleteItem and the full rebuild all work from this list; an item missing from it
  // would be missed by all three.
  FItems.append(item);
  return item;
}

TBarButton *TBarManager::CreateButton(const QString &name, const QString &caption, int category) {
  auto *button = AddItem(new TBarButton(this), name, category);
  if (!caption.isEmpty())
    button->SetCaption(caption);
  return button;
}

TBarButton *TBarManager::CreateActionButton(QAction *action, int category) {
  // The button gets an empty name, and ItemByName answers nullptr for that, so it is not found by
  // name.
  auto *button = AddItem(new TBarButton(this), QString(), category);
  button->SetAction(action);
  return button;
}

TBarSubItem *TBarManager::CreateSubItem(const QString &name, const QString &caption, int category) {
  auto *item = AddItem(new TBarSubItem(this), name, category);
  if (!caption.isEmpty())
    item->SetCaption(caption);
  return item;
}

TBarCombo *TBarManager::CreateCombo(const QString &name, int category) {
  return AddItem(new TBarCombo(this), name, category);
}

TBarEdit *TBarManager::CreateEdit(const QString &name, int category) {
  return AddItem(new TBarEdit(this), name, category);
}

TBarStatic *TBarManager::CreateStatic(const QString &name, const QString &caption, int category) {
  auto *item = AddItem(new TBarStatic(this), name, category);
  if (!caption.isEmpty())
    item->SetCaption(caption);
  return item;
}

TBarTreeCombo *TBarManager::CreateTreeCombo(const QString &name, int category) {
  return AddItem(new TBarTreeCombo(this), name, category);
}

TBarItem *TBarManager::AddCustomItem(TBarItem *item, const QString &name, int category) {
  // A second call for the same item changes neither its name nor its category. A double entry in
  // FItems would make the destructor delete the item twice.
  if (!item || FItems.contains(item))
    return item;
  return AddItem(item, name, category);
}

TBarItem *TBarManager::ItemByName(const QString &name) const {
  if (name.isEmpty())
    return nullptr;
  for (TBarItem *item : FItems)
    if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
      return item;
  return nullptr;
}

void TBarManager::DeleteItem(TBarItem *item) {
  // An item this manager does not list is left alone and not deleted.
  if (!FItems.removeOne(item))
    return;
  // Every link to the item has to go before the item does, or it would still lead to the deleted
  // object. The bracket folds these removals into one rebuild for each bar or menu.
  BeginUpdate();
  auto strip = [item](TBarItemLinks *links) {
    // Runs backwards, because Delete moves the later links down by one.
    for (int i = links->Count() - 1; i >= 0; --i)
      if (links->Items(i)->Item() == item)
        links->Delete(i);
  };
  for (TBar *bar : FBars)
    strip(bar->ItemLinks());
  for (TBarItem *other : FItems)
    if (auto *sub = qobject_cast<TBarSubItem *>(other))
      strip(sub->ItemLinks());
  for (TBarPopupMenu *menu : FPopupMenus)
    strip(menu->ItemLinks());
  EndUpdate();
  delete item;
}

int TBarManager::AddCategory(const QString &name) {
  FCategories.append(name);
  return static_cast<int>(FCategories.size()) - 1;
}

int TBarManager::IndexOfCategory(const QString &name) const {
  return static_cast<int>(FCategories.indexOf(name));
}

TBar *TBarManager::AddBar(const QString &name, const QString &caption, TBarDockingStyle style,
                          int row) {
  auto *bar = new TBar(this);
  bar->setObjectName(name);
  bar->FCaption = caption;
  // A bar meant to float starts in the top dock as well; FloatBar moves it at the end. If docking
  // rules refuse that, the bar simply stays at the top.
  bar->FDockingStyle = style == dsNone ? dsTop : style;
  // A row below 0 asks for a new row after the last. The bar is not in FBars yet, so RowCount does
  // not count it.
  bar->FRow = row >= 0 ? row : FDocks[bar->FDockingStyle]->RowCount();
  // The number of bars so far serves as the position, which sorts a new bar behind those added
  // before it.
  bar->FDockedLeft = static_cast<int>(FBars.size());
  bar->FDockedTop = bar->FDockedLeft;
  FBars.append(bar);
  bar->CreateControl();
  RearrangeDocks();
  if (style == dsNone)
    FloatBar(bar, FForm ? FForm->mapToGlobal(QPoint(40, 40)) : QPoint(40, 40));
  return bar;
}

TBar *TBarManager::BarByName(const QString &name) const {
  for (TBar *bar : FBars)
    if (bar->Name().compare(name, Qt::CaseInsensitive) == 0)
      return bar;
  return nullptr;
}

TBar *TBarManager::BarByOldName(const QString &name) const {
  for (TBar *bar : FBars)
    if (bar->OldName().compare(name, Qt::CaseInsensitive) == 0)
      return bar;
  return nullptr;
}

TBar *TBarManager::BarByCaption(const QString &caption) const {
  for (TBar *bar : FBars)
    if (bar->Caption() == caption)
      return bar;
  return nullptr;
}

void TBarManager::DeleteBar(TBar *bar) {
  // Out of the list before it is deleted, so that RearrangeDocks does not meet it.
  if (!FBars.removeOne(bar))
    return;
  delete bar;
  RearrangeDocks();
}

int TBarManager::IndexOfBar(const TBar *bar) const {
  return static_cast<int>(FBars.indexOf(const_cast<TBar *>(bar)));
}

TBarPopupMenu *TBarManager::CreatePopupMenu(const QString &name) {
  auto *menu = new TBarPopupMenu(this);
  menu->setObjectName(name);
  FPopupMenus.append(menu);
  return menu;
}

TBarDockControl *TBarManager::DockControl(TBarDockingStyle style) const {
  // Only the four sides have a dock; dsNone gives nullptr, which is why TBar::CreateControl turns
  // it into dsTop first.
  return style >= dsLeft && style <= dsBottom ? FDocks[style] : nullptr;
}

void TBarManager::InstallDockControls(QWidget *client) {
  if (!FForm)
    return;
  // A widget accepts a new layout only when it has none. Deleting the old one leaves the widgets
  // it managed in place as children of the form.
  delete FForm->layout();
  auto *grid = new QGridLayout(FForm);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // The top and bottom docks span all three columns; left dock, client and right dock share the
  // middle row. Its centre cell takes all the stretch, so the docks stay as thin as their bars.
  grid->addWidget(FDocks[dsTop], 0, 0, 1, 3);
  grid->addWidget(FDocks[dsLeft], 1, 0);
  if (client)
    grid->addWidget(client, 1, 1);
  grid->addWidget(FDocks[dsRight], 1, 2);
  grid->addWidget(FDocks[dsBottom], 2, 0, 1, 3);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  RearrangeDocks();
}

void TBarManager::SetImages(TImageList *images) {
  FImages = images;
  for (TBarItem *item : FItems)
    item->RefreshIcon();
  for (TBar *bar : FBars)
    if (QToolBar *toolBar = bar->ToolBar(); toolBar && images)
      toolBar->setIconSize(images->ImageSize());
  // Comes after the icons are set: an action that has just got one changes from a text button to
  // an icon button.
  RequestRebuild(nullptr);
}

void TBarManager::SetLargeIcons(bool value) {
  FLargeIcons = value;
  // Large means half as big again: 16 by 16, the size assumed without an image list, becomes 24 by
  // 24.
  const QSize size = FImages ? FImages->ImageSize() : QSize(16, 16);
  for (TBar *bar : FBars)
    if (QToolBar *toolBar = bar->ToolBar())
      toolBar->setIconSize(value ? size * 3 / 2 : size);
}

// Finds the group by its number or creates it. allowAllUp counts only on creation; an existing
// group keeps its policy until SetAllowAllUp changes it.
QActionGroup *TBarManager::ButtonGroup(int groupIndex, bool allowAllUp) {
  for (QActionGroup *group : FButtonGroups)
    if (group->property("GroupIndex").toInt() == groupIndex)
      return group;
  auto *group = new QActionGroup(this);
  group->setProperty("GroupIndex", groupIndex);
  group->setExclusionPolicy(allowAllUp ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                       : QActionGroup::ExclusionPolicy::Exclusive);
  FButtonGroups.append(group);
  return group;
}

bool TBarManager::CanDock(TBar *bar, TBarDockingStyle style) {
  // The bar's own mask comes first. OnDocking is asked only about places the mask permits, so it
  // can refuse one but not add one.
  if (!bar || (bar->NotDocking() & DockingStyleBit(style)))
    return false;
  bool allow = true;
  if (OnDocking)
    OnDocking(bar, style, allow);
  return allow;
}

bool TBarManager::DockBar(TBar *bar, TBarDockingStyle style, int row, int left) {
  if (style == dsNone)
    return FloatBar(bar, FForm ? FForm->mapToGlobal(QPoint(40, 40)) : QPoint(40, 40));
  if (!CanDock(bar, style))
    return false;
  TBarDockControl *dock = FDocks[style];
  if (bar->FFloatWindow) {
    // Kept for the next time the bar floats, when PlaceFloating starts from this rectangle.
    bar->FFloatRect = bar->FFloatWindow->geometry();
    // The control moves to the dock before its window goes, or it would be deleted as the window's
    // child. The window is freed later, because this call can come from a mouse event of the
    // control inside it.
    bar->FControl->setParent(dock);
    bar->FFloatWindow->deleteLater();
    bar->FFloatWindow = nullptr;
  }
  // Counted before the style changes, so that a bar from elsewhere does not bring its old row
  // number into the count.
  const int rows = dock->RowCount();
  bar->FDockingStyle = style;
  // A row beyond the last opens a new one.
  bar->FRow = row < 0 || row > rows ? rows : row;
  // Without a position the bar goes to the end of its row, as this value sorts behind ordinary
  // ones. Both coordinates get it, since the direction of the dock decides which one Bars
  // compares.
  const int position = left < 0 ? INT_MAX / 2 : left;
  bar->FDockedLeft = position;
  bar->FDockedTop = position;
  RearrangeDocks();
  return true;
}

bool TBarManager::FloatBar(TBar *bar, const QPoint &globalPos) {
  if (!bar || !bar->Control() || !CanDock(bar, dsNone))
    return false;
  bar->FDockingStyle = dsNone;
  PlaceFloating(bar);
  bar->FFloatWindow->move(globalPos);
  // Stored before RearrangeDocks, which calls PlaceFloating again and would otherwise put the
  // window back at the old rectangle.
  bar->FFloatRect = bar->FFloatWindow->geometry();
  RearrangeDocks();
  return true;
}

void TBarManager::PlaceFloating(TBar *bar) {
  // RearrangeDocks runs this for bars that already float, so the window is made once and
  // afterwards only brought up to date.
  if (!bar->FFloatWindow) {
    auto *window = new QWidget(FForm, Qt::Tool);
    window->setObjectName(bar->Name() + QStringLiteral("Float"));
    window->setWindowTitle(bar->Caption());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(2, 2, 2, 2);
    // Through this filter the manager learns of the window's moves and of its close box.
    window->installEventFilter(this);
    bar->FFloatWindow = window;
  }
  bar->FControl->setParent(bar->FFloatWindow);
  if (QToolBar *toolBar = bar->ToolBar())
    toolBar->setOrientation(Qt::Horizontal);
  bar->FFloatWindow->layout()->addWidget(bar->FControl);
  // The change of parent may have hidden the control. From here on the window decides whether the
  // bar is seen.
  bar->FControl->show();
  if (bar->FFloatRect.isValid())
    bar->FFloatWindow->setGeometry(OnSomeScreen(bar->FFloatRect));
  bar->FFloatWindow->setVisible(bar->Visible());
}

QRect TBarManager::OnSomeScreen(const QRect &rect) const {
  // A place on a screen that is gone (a second monitor, another
  // resolution) would leave the bar out of reach.
  for (QScreen *screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(rect))
      return rect;
  QScreen *screen = FForm ? FForm->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return rect;
  const QRect room = screen->availableGeometry();
  // The size is cut to the screen first, so that the upper limit of each clamp cannot fall below
  // the lower. In a room of 1920 by 1040 at 0,0, a window of 300 by 60 at 2500,100 moves to
  // 1620,100.
  QRect placed(rect.topLeft(), rect.size().boundedTo(room.size()));
  placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
  placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
  return placed;
}

void TBarManager::SetCustomizing(bool value) {
  if (FCustomizing == value)
    return;
  FCustomizing = value;
  // Drops a drag that was begun in the other mode.
  FDrag = TDrag();
  // Treats the buttons that exist now; TBar::Rebuild does the same for those made later.
  for (TBar *bar : FBars)
    if (QToolBar *toolBar = bar->ToolBar())
      for (QAction *action : toolBar->actions())
        if (QWidget *widget = toolBar->widgetForAction(action))
          widget->setAttribute(Qt::WA_TransparentForMouseEvents, value);
}

void TBarManager::MoveLink(TBarItemLinks *from, int fromIndex, TBarItemLinks *to, int toIndex) {
  if (!from || !to || fromIndex < 0 || fromIndex >= from->Count())
    return;
  // toIndex counts the list as it is before the link leaves. Dropping A before C in A, B, C means
  // 2, but with A gone C stands at 1.
  if (from == to && toIndex > fromIndex)
    --toIndex;
  TBarItemLink *link = from->Extract(fromIndex);
  to->InsertLink(toIndex, link);
}

int TBarManager::LinkInsertIndexAt(TBar *bar, const QPoint &pos) const {
  QToolBar *toolBar = bar ? bar->ToolBar() : nullptr;
  // A main menu has no toolbar to measure, so a link dropped on it goes to the end.
  if (!toolBar)
    return bar ? bar->ItemLinks()->Count() : 0;
  const bool horizontal = toolBar->orientation() == Qt::Horizontal;
  TBarItemLinks *links = bar->ItemLinks();
  for (int i = 0; i < links->Count(); ++i) {
    QAction *action = links->Items(i)->Item()->LinkAction();
    // A link without a button on the bar is passed over, yet it still counts in the index, which
    // refers to the link list and not to the buttons.
    if (!toolBar->actions().contains(action))
      continue;
    const QRect r = toolBar->actionGeometry(action);
    // The near half of a button inserts before it; the far half leaves the choice to the next
    // button.
    if (horizontal ? pos.x() < r.center().x() : pos.y() < r.center().y())
      return i;
  }
  return links->Count();
}

int TBarManager::LinkIndexAt(TBar *bar, const QPoint &pos) const {
  // By geometry: while customizing, the buttons let the mouse through.
  QToolBar *toolBar = bar ? bar->ToolBar() : nullptr;
  // A main menu answers -1, so its links cannot be dragged away, although others can be dropped on
  // it.
  if (!toolBar)
    return -1;
  TBarItemLinks *links = bar->ItemLinks();
  for (int i = 0; i < links->Count(); ++i) {
    QAction *action = links->Items(i)->Item()->LinkAction();
    if (toolBar->actions().contains(action) && toolBar->actionGeometry(action).contains(pos))
      return i;
  }
  return -1;
}

TBar *TBarManager::BarAtGlobalPos(const QPoint &globalPos) const {
  for (TBar *bar : FBars) {
    QWidget *control = bar->Control();
    if (control && control->isVisible() &&
        control->rect().contains(control->mapFromGlobal(globalPos)))
      return bar;
  }
  return nullptr;
}

bool TBarManager::eventFilter(QObject *watched, QEvent *event) {
  if (FDestroying)
    return false;
  // A float window moved or sized by its frame keeps that place: the docks
  // laid out again and the stored layout take it from here.
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    // Moves of a hidden window, such as those while PlaceFloating sets up a new one, do not count.
    for (TBar *bar : FBars)
      if (bar->FFloatWindow == watched && bar->FFloatWindow->isVisible())
        bar->FFloatRect = bar->FFloatWindow->geometry();
    return false;
  }
  // The float window's close box hides the bar (when the user may hide it).
  if (event->type() == QEvent::Close) {
    for (TBar *bar : FBars)
      if (bar->FFloatWindow == watched) {
        // The flag is set directly, because the window is already closing and needs no second call
        // to hide it.
        if (bar->AllowClose())
          bar->FVisible = false;
        else
          event->ignore();
        // True keeps the event from the window, which then stays open; false lets it close.
        return !bar->AllowClose();
      }
    return false;
  }
  auto *control = qobject_cast<QWidget *>(watched);
  TBar *bar = nullptr;
  for (TBar *b : FBars)
    if (b->Control() == control)
      bar = b;
  if (!bar)
    return false;
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
      return false;
    FDrag = TDrag();
    FDrag.Bar = bar;
    FDrag.Start = mouse->globalPosition().toPoint();
    const int link = LinkIndexAt(bar, mouse->position().toPoint());
    // Two kinds of drag begin here. While customizing, a press on a link drags that link and is
    // kept from the control; otherwise a press on the bar's empty area drags the bar.
    if (FCustomizing && link >= 0) {
      FDrag.LinkIndex = link;
      return true;
    }
    if (link >= 0)
      FDrag = TDrag(); // a press on a button is the button's
    return false;
  }
  case QEvent::MouseMove: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (!FDrag.Bar)
      return false;
    // A shorter movement remains a click. Once set, Moved stays true even if the mouse returns to
    // where it started.
    if ((mouse->globalPosition().toPoint() - FDrag.Start).manhattanLength() >=
        QApplication::startDragDistance())
      FDrag.Moved = true;
    return FCustomizing;
  }
  case QEvent::MouseButtonRelease: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Copied and cleared first, so that events set off by the moves below do not find an old drag.
    const TDrag drag = FDrag;
    FDrag = TDrag();
    if (!drag.Bar || !drag.Moved)
      return FCustomizing;
    const QPoint global = mouse->globalPosition().toPoint();
    if (drag.LinkIndex >= 0) {
      // The target may be the bar the link came from; MoveLink then corrects the index.
      TBar *target = BarAtGlobalPos(global);
      if (target)
        MoveLink(drag.Bar->ItemLinks(), drag.LinkIndex, target->ItemLinks(),
                 LinkInsertIndexAt(target, target->Control()->mapFromGlobal(global)));
      else
        drag.Bar->ItemLinks()->Delete(drag.LinkIndex); // dragged off every bar
      return true;
    }
    if (drag.LinkIndex < 0 && !FCustomizing) {
      // A bar dragged by its empty area docks where it is dropped or floats.
      for (TBarDockingStyle style : {dsTop, dsLeft, dsRight, dsBottom}) {
        // The first side whose area holds the point wins, so the top comes before the left where
        // their edge strips meet in a corner.
        TBarDockControl *dock = FDocks[style];
        if (!dock->parentWidget())
          continue;
        QRect r(dock->mapToGlobal(QPoint(0, 0)), dock->size());
        if (dock->isHidden() || r.width() < 16 || r.height() < 16) {
          // An empty dock control: a strip along its edge of the form.
          const QRect form(FForm->mapToGlobal(QPoint(0, 0)), FForm->size());
          if (style == dsTop)
            r = QRect(form.left(), form.top(), form.width(), 16);
          else if (style == dsBottom)
            r = QRect(form.left(), form.bottom() - 16, form.width(), 16);
          else if (style == dsLeft)
            r = QRect(form.left(), form.top(), 16, form.height());
          else
            r = QRect(form.right() - 16, form.top(), 16, form.height());
        }
        if (r.contains(global)) {
          // If the bar may not dock here it stays where it was; it does not float instead.
          DockBar(drag.Bar, style, dock->RowAt(dock->mapFromGlobal(global)));
          return false;
        }
      }
      FloatBar(drag.Bar, global);
    }
    return false;
  }
  default:
    return false;
  }
}

void TBarManager::ShowBarsMenu(const QPoint &globalPos) {
  QMenu menu;
  for (TBar *bar : FBars) {
    if (bar->IsMainMenu())
      continue;
    QAction *a = menu.addAction(bar->Caption());
    a->setCheckable(true);
    a->setChecked(bar->Visible());
    // A bar that must not be closed can still be brought back: its entry is disabled only while
    // the bar shows.
    a->setEnabled(bar->AllowClose() || !bar->Visible());
    // The menu runs an event loop of its own, in which the bar could be deleted; the guarded
    // pointer is null then.
    QPointer<TBar> target = bar;
    connect(a, &QAction::toggled, this, [target](bool on) {
      if (target)
        target->SetVisible(on);
    });
  }
  menu.addSeparator();
  QAction *customize =
      menu.addAction(UiText(QStringLiteral("sCustomize"), QStringLiteral("Customize...")));
  customize->setCheckable(true);
  customize->setChecked(FCustomizing);
  connect(customize, &QAction::toggled, this, &TBarManager::SetCustomizing);
  menu.exec(globalPos);
}

void TBarManager::BeginUpdate() {
  ++FUpdateCount;
}

void TBarManager::EndUpdate() {
  // The count is 0 before FlushRebuilds runs, so requests made from there are carried out at once
  // and not queued again.
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    FlushRebuilds();
}

void TBarManager::RequestRebuild(TBar *bar) {
  if (FDestroying)
    return;
  if (!bar) {
    // Everything (an item's visibility or binding changed).
    for (TBar *b : FBars)
      RequestRebuild(b);
    for (TBarItem *item : FItems)
      if (auto *sub = qobject_cast<TBarSubItem *>(item))
        RequestRebuild(sub, [sub] { sub->RebuildMenu(); });
    return;
  }
  if (IsUpdating()) {
    // A bar is queued once, however many changes it sees during the update.
    if (!FPendingBars.contains(bar))
      FPendingBars.append(bar);
    return;
  }
  bar->Rebuild();
}

void TBarManager::RequestLaterRebuild() {
  // One timer serves all requests that come before it fires.
  if (FDestroying || FLaterRebuild)
    return;
  FLaterRebuild = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the rebuild, so that a request made during it starts a new timer.
    FLaterRebuild = false;
    RequestRebuild(nullptr);
  });
}

void TBarManager::RequestRebuild(QObject *menuOwner, const std::function<void()> &rebuild) {
  if (FDestroying)
    return;
  if (IsUpdating()) {
    // The first rebuild queued for an owner stands for the later ones, as it reads the links only
    // when it runs.
    for (const auto &pending : FPendingMenus)
      if (pending.first == menuOwner)
        return;
    FPendingMenus.append({menuOwner, rebuild});
    return;
  }
  rebuild();
}

void TBarManager::RearrangeDocks() {
  if (FDestroying)
    return;
  if (IsUpdating()) {
    FDocksPending = true;
    return;
  }
  // A bar that a loaded layout or a reset docks leaves its float frame,
  // which would stay on the screen empty.
  for (TBar *bar : FBars)
    if (bar->DockingStyle() != dsNone && bar->FFloatWindow) {
      if (bar->Control())
        bar->Control()->setParent(FDocks[bar->DockingStyle()]);
      bar->FFloatWindow->deleteLater();
      bar->FFloatWindow = nullptr;
    }
  // Arrange places the bars of its own side and PlaceFloating those with dsNone, so no bar is
  // placed by both.
  for (TBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom})
    FDocks[style]->Arrange();
  for (TBar *bar : FBars)
    if (bar->DockingStyle() == dsNone && bar->Control())
      PlaceFloating(bar);
}

void TBarManager::FlushRebuilds() {
  // Works from copies with the members emptied, because a rebuild may queue new requests while
  // these lists are walked.
  const auto bars = FPendingBars;
  const auto menus = FPendingMenus;
  FPendingBars.clear();
  FPendingMenus.clear();
  for (const QPointer<TBar> &bar : bars)
    if (bar)
      bar->Rebuild();
  // A menu's callback uses its owner, so it is skipped when the owner was deleted after the
  // request.
  for (const auto &menu : menus)
    if (menu.first)
      menu.second();
  // The docks come last, when the bars have their new contents and sizes.
  if (FDocksPending) {
    FDocksPending = false;
    RearrangeDocks();
  }
}

// Empties bars and sub items but keeps the objects themselves, so they can be filled again. Popup
// menus keep their links. The bracket gives each bar and sub menu one rebuild at the end.
void TBarManager::ClearAllLinks() {
  BeginUpdate();
  for (TBar *bar : FBars)
    bar->ItemLinks()->Clear();
  for (TBarItem *item : FItems)
    if (auto *sub = qobject_cast<TBarSubItem *>(item))
      sub->ItemLinks()->Clear();
  EndUpdate();
}
