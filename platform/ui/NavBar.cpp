/*
 * Builds and keeps up to date a side bar of groups, shown either as a stack that opens and closes
 * or as one active group above a column of buttons. State flows one way: setters on items, groups
 * and the bar store a value and end in TNavBar::Rebuild, which has each group's view copy
 * captions, icons and states into its widgets. Clicks travel back through TNavBar::LinkClicked to
 * the item, its action and the bar's handlers. The bar parents groups and items, a group owns its
 * links, and a group's control is only borrowed. FDestroying stops rebuilds once the bar is going
 * away.
 */
#include "platform/ui/NavBar.h"

#include "platform/ui/ImageList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A link of the bar (left-aligned picture and text, underlined under the
// mouse) or a group's caption (bold on the button colour, with an arrow
// that tells whether the group is open).
class TNavBarButton : public QAbstractButton {
public:
  TNavBarButton(bool caption, QWidget *parent) : QAbstractButton(parent), FCaption(caption) {
    // Without hover events no repaint would come when the mouse enters or leaves, and the
    // underline drawn in paintEvent would lag behind.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reached with the Tab key only; a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    if (caption) {
      // Set on the button itself rather than while painting, so that sizeHint measures the bold
      // text too.
      QFont bold = font();
      bold.setBold(true);
      setFont(bold);
    } else {
      setCursor(Qt::PointingHandCursor);
    }
  }
  void SetOpen(bool open) {
    FOpen = open;
    update();
  }
  // Room for the picture is counted even when there is none. With text 60 wide and a font 14 high,
  // a link asks for 8 + 16 + 6 + 60 + 4 = 94 by 16 + 6 = 22, a caption for 110 by 26.
  // TNavBar::WidthToShowLinks repeats the link's sum, so change both together.
  QSize sizeHint() const override {
    const int text = fontMetrics().horizontalAdvance(QString(this->text()).remove('&'));
    return QSize(8 + 16 + 6 + text + (FCaption ? 20 : 4),
                 std::max(16, fontMetrics().height()) + (FCaption ? 10 : 6));
  }
  // A small fixed width lets the bar be made narrower than its captions; paintEvent then shortens
  // the text with an ellipsis.
  QSize minimumSizeHint() const override { return QSize(40, sizeHint().height()); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const QPalette &pal = palette();
    QRect r = rect();
    if (FCaption) {
      p.fillRect(r, pal.button());
      p.setPen(pal.mid().color());
      p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    int x = FCaption ? 6 : 8;
    if (!icon().isNull()) {
      icon().paint(&p, QRect(x, (height() - 16) / 2, 16, 16), Qt::AlignCenter,
                   isEnabled() ? QIcon::Normal : QIcon::Disabled);
      // Without a picture the text moves left into its place, starting at 6 or 8 instead of 28 or
      // 30.
      x += 16 + 6;
    }
    QFont f = font();
    const bool hot = !FCaption && underMouse() && isEnabled();
    f.setUnderline(hot);
    p.setFont(f);
    QColor colour = FCaption ? pal.buttonText().color() : pal.windowText().color();
    if (hot)
      colour = pal.link().color();
    if (!isEnabled())
      colour = pal.color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(colour);
    // A caption gives up 22 pixels on the right, which hold the arrow centred 12 pixels from the
    // edge. A link 100 wide with a picture has its text from 30 to 96.
    const int right = FCaption ? width() - 22 : width() - 4;
    const QRect textRect(x, 0, right - x, height());
    p.drawText(
        textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic,
        fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width(), Qt::TextShowMnemonic));
    if (FCaption) {
      // An arrow down for an open group, right for a closed one.
      const QPointF c(width() - 12, height() / 2.0);
      QPolygonF arrow;
      if (FOpen)
        arrow << c + QPointF(-4, -2) << c + QPointF(4, -2) << c + QPointF(0, 3);
      else
        arrow << c + QPointF(-2, -4) << c + QPointF(-2, 4) << c + QPointF(3, 0);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawPolygon(arrow);
    }
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = r.adjusted(1, 1, -1, -1);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
  }
  // The event still goes to the base class, which does the button's own handling; only a repaint
  // is added.
  bool event(QEvent *e) override {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
      update();
    return QAbstractButton::event(e);
  }

private:
  bool FCaption;
  bool FOpen = true;
};
} // namespace

// --- TNavBarItem -----------------------------------------------------------------

TNavBarItem::TNavBarItem(TNavBar *bar) : QObject(bar), FBar(bar) {}

// An equal value returns without a signal. This matters because Changed leads to a rebuild of the
// whole bar for items made by CreateItem. The setters below follow the same pattern.
void TNavBarItem::SetCaption(const QString &caption) {
  if (FCaption == caption)
    return;
  FCaption = caption;
  Q_EMIT Changed();
}

void TNavBarItem::SetHint(const QString &hint) {
  if (FHint == hint)
    return;
  FHint = hint;
  Q_EMIT Changed();
}

void TNavBarItem::SetSmallImageIndex(int index) {
  if (FSmallImageIndex == index)
    return;
  FSmallImageIndex = index;
  Q_EMIT Changed();
}

void TNavBarItem::SetLargeImageIndex(int index) {
  if (FLargeImageIndex == index)
    return;
  FLargeImageIndex = index;
  Q_EMIT Changed();
}

void TNavBarItem::SetEnabled(bool enabled) {
  if (FEnabled == enabled)
    return;
  FEnabled = enabled;
  Q_EMIT Changed();
}

void TNavBarItem::SetVisible(bool visible) {
  if (FVisible == visible)
    return;
  FVisible = visible;
  Q_EMIT Changed();
}

// Passing nullptr unbinds the item, which keeps the caption, hint and states it last had. The old
// action is disconnected first, or its changes would go on reaching ActionChanged.
void TNavBarItem::SetAction(QAction *action) {
  if (FAction == action)
    return;
  if (FAction)
    disconnect(FAction, nullptr, this, nullptr);
  FAction = action;
  if (action) {
    connect(action, &QAction::changed, this, &TNavBarItem::ActionChanged);
    // Empty optionals differ from any text, even an empty one, so the new action's caption and
    // hint are taken also when they equal the old action's.
    FActionText.reset();
    FActionHint.reset();
    ActionChanged();
  }
}

void TNavBarItem::ActionChanged() {
  if (!FAction)
    return;
  // The action's caption and hint replace the item's when the item takes
  // the action and whenever they change; an item given a caption of its
  // own keeps it while the action is only enabled, disabled, shown or
  // hidden.
  const QString text = FAction->text();
  // The status tip comes first; QAction's tool tip falls back on its text when none was set.
  const QString hint = FAction->statusTip().isEmpty() ? FAction->toolTip() : FAction->statusTip();
  // Compared with what the action last said, not with the item's caption. If the action says
  // "Open" and the item was renamed "Open file", disabling the action keeps "Open file"; changing
  // the action's text to "Load" replaces it.
  if (FActionText != text)
    FCaption = text;
  if (FActionHint != hint)
    FHint = hint;
  FActionText = text;
  FActionHint = hint;
  // Taken at every change of the action, so a state set on the item itself lasts only until the
  // next one. The fields are written directly to send one Changed for the lot.
  FEnabled = FAction->isEnabled();
  FVisible = FAction->isVisible();
  Q_EMIT Changed();
}

// The item's own handler runs before the action. FAction is looked at afterwards, so an action
// unbound or deleted by the handler is not triggered.
void TNavBarItem::Click() {
  if (!FEnabled)
    return;
  if (OnClick)
    OnClick(this);
  if (FAction)
    FAction->trigger();
}

// --- links and groups ------------------------------------------------------------------

int TNavBarItemLink::Index() const {
  return FGroup->IndexOfLink(this);
}

TNavBarGroup::TNavBarGroup(TNavBar *bar) : QObject(bar), FBar(bar) {}

TNavBarGroup::~TNavBarGroup() {
  // Links are plain objects without a QObject parent, so the group frees them. The items they
  // point to belong to the bar and stay.
  qDeleteAll(FLinks);
}

int TNavBarGroup::Index() const {
  return FBar->IndexOfGroup(this);
}

void TNavBarGroup::Changed() {
  if (!FBar->FDestroying)
    FBar->Rebuild();
}

void TNavBarGroup::SetCaption(const QString &caption) {
  if (FCaption == caption)
    return;
  // The caption before the change is needed to tell a name given by NameControlView from one the
  // control's owner chose.
  const QString old = FCaption;
  FCaption = caption;
  NameControlView(old);
  Changed();
}

void TNavBarGroup::SetSmallImageIndex(int index) {
  if (FSmallImageIndex == index)
    return;
  FSmallImageIndex = index;
  Changed();
}

void TNavBarGroup::SetVisible(bool visible) {
  if (FVisible == visible)
    return;
  FVisible = visible;
  Changed();
}

void TNavBarGroup::SetExpanded(bool expanded) {
  if (FExpanded == expanded)
    return;
  FExpanded = expanded;
  Changed();
}

// The item must not be null, as the views read it without a check. The same item may be linked
// more than once. For a group in the bar the rebuild happens before the link is returned.
TNavBarItemLink *TNavBarGroup::CreateLink(TNavBarItem *item) {
  auto *link = new TNavBarItemLink(this, item);
  FLinks.append(link);
  Changed();
  return link;
}

void TNavBarGroup::RemoveLink(int index) {
  if (index < 0 || index >= LinkCount())
    return;
  // The link is freed here, so pointers to it held by callers end with this call. The rebuild that
  // follows drops its button.
  delete FLinks.takeAt(index);
  Changed();
}

void TNavBarGroup::ClearLinks() {
  if (FLinks.isEmpty())
    return;
  qDeleteAll(FLinks);
  FLinks.clear();
  Changed();
}

int TNavBarGroup::IndexOfLink(const TNavBarItemLink *link) const {
  return static_cast<int>(FLinks.indexOf(const_cast<TNavBarItemLink *>(link)));
}

void TNavBarGroup::SetControl(QWidget *control) {
  if (FControl == control)
    return;
  FControl = control;
  // The caption has not changed, so it stands for the old one too: a view with no name, or already
  // named after the caption, takes the caption.
  NameControlView(FCaption);
  Changed();
}

// Finds the list or tree to name: the control itself, or its direct child if there is exactly one.
// With two or more the caption would be ambiguous, and none is named.
void TNavBarGroup::NameControlView(const QString &oldCaption) {
  if (!FControl)
    return;
  auto *view = qobject_cast<QAbstractItemView *>(FControl.data());
  if (!view) {
    const QList<QAbstractItemView *> views =
        FControl->findChildren<QAbstractItemView *>(Qt::FindDirectChildrenOnly);
    if (views.size() == 1)
      view = views.first();
  }
  if (!view)
    return;
  QString old = oldCaption;
  // Drops the mnemonic marks as a label shows them: "&Files" becomes "Files", and "A && B" becomes
  // "A & B", since an ampersand followed by another is kept.
  old.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  if (!view->accessibleName().isEmpty() && view->accessibleName() != old)
    return;
  QString name = FCaption;
  name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  view->setAccessibleName(name);
}

void TNavBarGroup::SetClientHeight(int height) {
  if (FClientHeight == height)
    return;
  FClientHeight = height;
  Changed();
}

void TNavBarGroup::SetFillsRest(bool value) {
  if (FFillsRest == value)
    return;
  FFillsRest = value;
  Changed();
}

// --- TNavBarGroupWidget ----------------------------------------------------------------

TNavBarGroupWidget::TNavBarGroupWidget(TNavBarGroup *group, QWidget *parent)
    : QWidget(parent), FGroup(group), FCaption(new TNavBarButton(true, this)),
      FContent(new QWidget(this)), FContentLayout(new QVBoxLayout(FContent)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FCaption);
  layout->addWidget(FContent);
  FContentLayout->setContentsMargins(6, 2, 2, 4);
  FContentLayout->setSpacing(0);
  // Only stacked groups toggle. In the navigation pane the content is shown whatever Expanded
  // says, so a click on the caption does nothing there.
  connect(FCaption, &QAbstractButton::clicked, this, [this] {
    if (FGroup->NavBar()->ViewStyle() == TNavBar::vsExplorerBar)
      FGroup->SetExpanded(!FGroup->Expanded());
  });
}

QAbstractButton *TNavBarGroupWidget::LinkButton(const TNavBarItemLink *link) const {
  // The index alone is not enough: a group that shows a control has no link buttons even if it has
  // links. Such links, and a null one, give nullptr.
  const int index = link ? link->Index() : -1;
  return index >= 0 && index < FLinkButtons.size() ? FLinkButtons.at(index) : nullptr;
}

// Runs when the number of links or the control has changed. Old buttons are hidden at once but
// freed later, because the rebuild may have been started by a click on one of them.
void TNavBarGroupWidget::RebuildLinks() {
  for (QAbstractButton *button : FLinkButtons) {
    button->hide();
    button->deleteLater();
  }
  FLinkButtons.clear();
  // The earlier control is taken out and hidden, or it would still be drawn within the content.
  // FPlacedControl is a QPointer, so one deleted meanwhile is skipped.
  if (FPlacedControl && FPlacedControl != FGroup->Control()) {
    FContentLayout->removeWidget(FPlacedControl);
    FPlacedControl->hide();
    FPlacedControl = nullptr;
  }
  // Frees the layout's items only; the widgets in them are not touched.
  while (QLayoutItem *item = FContentLayout->takeAt(0))
    delete item;
  // A group's own control gets the whole client height (the control keeps
  // its own margins); link buttons sit indented.
  if (QWidget *control = FGroup->Control()) {
    FContentLayout->setContentsMargins(0, 0, 0, 0);
    // setParent hides a widget, hence the show() after it is placed.
    control->setParent(FContent);
    FContentLayout->addWidget(control);
    control->show();
    FPlacedControl = control;
    return;
  }
  FContentLayout->setContentsMargins(6, 2, 2, 4);
  TNavBar *bar = FGroup->NavBar();
  for (int i = 0; i < FGroup->LinkCount(); ++i) {
    TNavBarItemLink *link = FGroup->Links(i);
    auto *button = new TNavBarButton(false, FContent);
    // The link is captured as a bare pointer, so a button must not remain in use after its link is
    // freed; each removal of links is therefore followed by a rebuild.
    connect(button, &QAbstractButton::clicked, bar, [bar, link] { bar->LinkClicked(link); });
    FContentLayout->addWidget(button);
    FLinkButtons.append(button);
  }
}

void TNavBarGroupWidget::Refresh(bool showCaption, bool showContent, int contentHeight) {
  const bool controlChanged = FPlacedControl != FGroup->Control();
  // Comparing counts is enough because links are added and removed with a rebuild right after.
  // Swapping one link for another without a rebuild in between would leave the count equal and the
  // old button in place.
  if (controlChanged || FLinkButtons.size() != FGroup->LinkCount())
    RebuildLinks();
  TNavBar *bar = FGroup->NavBar();
  FCaption->setText(FGroup->Caption());
  FCaption->setIcon(bar->SmallImages() ? bar->SmallImages()->Icon(FGroup->SmallImageIndex())
                                       : QIcon());
  static_cast<TNavBarButton *>(FCaption)->SetOpen(showContent);
  FCaption->setVisible(showCaption);
  for (int i = 0; i < FLinkButtons.size(); ++i) {
    TNavBarItem *item = FGroup->Links(i)->Item();
    QAbstractButton *button = FLinkButtons.at(i);
    button->setText(item->Caption());
    button->setToolTip(item->Hint());
    button->setEnabled(item->Enabled());
    button->setVisible(item->Visible());
    TImageList *images = bar->SmallImages();
    button->setIcon(images ? images->Icon(item->SmallImageIndex()) : QIcon());
  }
  FContent->setVisible(showContent);
  // A positive height pins the content and 0 lets it grow. Both limits have to be reset in the
  // second case, since setFixedHeight sets minimum and maximum. GroupHeight reads the maximum to
  // tell the cases apart.
  if (contentHeight > 0)
    FContent->setFixedHeight(contentHeight);
  else {
    FContent->setMinimumHeight(0);
    FContent->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

// --- TNavBar ------------------------------------------------------------------------------

TNavBar::TNavBar(QWidget *parent)
    : QWidget(parent), FScroll(new QScrollArea(this)), FContainer(new QWidget),
      FGroupsLayout(new QVBoxLayout(FContainer)), FPaneButtons(new QWidget(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The container follows the viewport's width, so with the horizontal bar off only the height
  // scrolls.
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The groups take the bar's width: a control wider than the bar (a box
  // of long choices) is narrowed, not laid past the right edge, where the
  // captions' arrows and the boxes' buttons would be cut off.
  FContainer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FScroll->setWidget(FContainer);
  FGroupsLayout->setContentsMargins(TopMargin(), TopMargin(), TopMargin(), TopMargin());
  FGroupsLayout->setSpacing(GroupSpacing());
  layout->addWidget(FScroll, 1);
  new QVBoxLayout(FPaneButtons);
  FPaneButtons->layout()->setContentsMargins(2, 2, 2, 2);
  FPaneButtons->layout()->setSpacing(1);
  FPaneButtons->hide();
  layout->addWidget(FPaneButtons);
  setBackgroundRole(QPalette::Base);
}

TNavBar::~TNavBar() {
  // Set before anything else, so that notices arriving during destruction start no rebuild. The
  // controls must be released in this body, before QWidget deletes the children they sit in.
  FDestroying = true;
  // Controls placed in groups belong to their owners, not to the bar.
  for (TNavBarGroup *group : FGroups)
    if (QWidget *control = group->Control())
      control->setParent(nullptr);
}

TNavBarGroup *TNavBar::AddGroup(const QString &caption, const QString &name) {
  auto *group = new TNavBarGroup(this);
  if (!name.isEmpty())
    group->setObjectName(name);
  // Written directly rather than through SetCaption, which would rebuild the bar before the group
  // is in it. The first group added also becomes the active one.
  group->FCaption = caption;
  FGroups.append(group);
  if (!FActiveGroup)
    FActiveGroup = group;
  Rebuild();
  return group;
}

void TNavBar::RemoveGroup(TNavBarGroup *group) {
  if (!FGroups.removeOne(group))
    return;
  // The control leaves the view before the view is freed, or it would be deleted with it.
  if (group->FView) {
    if (QWidget *control = group->Control())
      control->setParent(nullptr);
    group->FView->deleteLater();
    group->FView->hide();
  }
  if (FActiveGroup == group)
    FActiveGroup = FGroups.value(0);
  group->deleteLater();
  Rebuild();
}

void TNavBar::MoveGroup(TNavBarGroup *group, int index) {
  const int from = FGroups.indexOf(group);
  if (from < 0)
    return;
  // With three groups an index of 7 becomes 2 and -1 becomes 0. The group was found, so the upper
  // bound is at least 0.
  FGroups.move(from, std::clamp(index, 0, int(FGroups.size()) - 1));
  Rebuild();
}

int TNavBar::IndexOfGroup(const TNavBarGroup *group) const {
  return static_cast<int>(FGroups.indexOf(const_cast<TNavBarGroup *>(group)));
}

TNavBarItem *TNavBar::CreateItem(const QString &caption, const QString &name) {
  auto *item = new TNavBarItem(this);
  if (!name.isEmpty())
    item->setObjectName(name);
  // Set before the signal is connected, so a new item causes no rebuild; it has nothing to show
  // until a group links to it.
  item->SetCaption(caption);
  connect(item, &TNavBarItem::Changed, this, [this, item] { ItemChanged(item); });
  FItems.append(item);
  return item;
}

void TNavBar::RemoveItem(TNavBarItem *item) {
  if (!FItems.removeOne(item))
    return;
  // Links hold bare pointers to the item, so they go first. Walking from the end keeps the
  // remaining indexes right: for links to A, B, A, places 2 and 0 are taken and B stays. Taking
  // them from FLinks directly leaves a single rebuild for the end.
  for (TNavBarGroup *group : FGroups)
    for (int i = group->LinkCount() - 1; i >= 0; --i)
      if (group->Links(i)->Item() == item)
        delete group->FLinks.takeAt(i);
  item->deleteLater();
  Rebuild();
}

void TNavBar::SetViewStyle(TViewStyle style) {
  if (FViewStyle == style)
    return;
  FViewStyle = style;
  Rebuild();
}

// A group of another bar is ignored, while nullptr is accepted. In the navigation pane, Rebuild
// replaces a null or hidden choice by the first visible group.
void TNavBar::SetActiveGroup(TNavBarGroup *group) {
  if (group && IndexOfGroup(group) < 0)
    return;
  const bool changed = FActiveGroup != group;
  FActiveGroup = group;
  // Needed even when the group was already active: a click on its checkable pane button has just
  // unchecked it, and the new buttons restore the mark.
  Rebuild();
  if (changed && OnActiveGroupChanged)
    OnActiveGroupChanged();
}

void TNavBar::SetSmallImages(TImageList *images) {
  FSmallImages = images;
  Rebuild();
}

void TNavBar::SetLargeImages(TImageList *images) {
  FLargeImages = images;
  Rebuild();
}

// The first group with a view speaks for all of them; before there is one, the height is estimated
// from the bar's font.
int TNavBar::GroupCaptionHeight() const {
  for (TNavBarGroup *group : FGroups)
    if (group->FView)
      return group->FView->CaptionButton()->sizeHint().height();
  return fontMetrics().height() + 8;
}

int TNavBar::GroupHeight(const TNavBarGroup *group) const {
  if (!group || !group->FView || !group->Visible())
    return 0;
  int height = GroupCaptionHeight();
  QWidget *content = group->FView->Content();
  // A pinned content counts with its fixed height, a free one with its size hint. A caption of 26
  // over content pinned at 200 gives 226, and 26 when closed.
  if (group->Expanded())
    height += content->maximumHeight() < QWIDGETSIZE_MAX ? content->maximumHeight()
                                                         : content->sizeHint().height();
  return height;
}

void TNavBar::ItemChanged(TNavBarItem *) {
  // Only the buttons' looks change (buttons are rebuilt only when links are
  // added or removed, and then with deleteLater).
  if (!FDestroying)
    Rebuild();
}

void TNavBar::LinkClicked(TNavBarItemLink *link) {
  link->Item()->Click();
  if (OnLinkClick)
    OnLinkClick(link);
}

int TNavBar::WidthToShowLinks() const {
  // As the link buttons measure themselves: margin, picture, gap, text, margin.
  const QFontMetrics metrics(font());
  int widest = 0;
  for (const TNavBarGroup *group : FGroups)
    for (int i = 0; i < group->LinkCount(); ++i)
      if (const TNavBarItem *item = group->Links(i)->Item())
        widest = std::max(widest,
                          8 + 16 + 6 +
                              metrics.horizontalAdvance(QString(item->Caption()).remove('&')) + 4);
  // The left and right content margins set in TNavBarGroupWidget::RebuildLinks. With a caption 100
  // wide the link takes 134, and with a scroll bar of 14 the result is 8 + 8 + 134 + 14 = 164.
  const int groupMargins = 6 + 2;
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return 2 * TopMargin() + groupMargins + widest + scrollBar;
}

QAbstractButton *TNavBar::LinkButton(const TNavBarItemLink *link) const {
  return link && link->Group()->FView ? link->Group()->FView->LinkButton(link) : nullptr;
}

// Group views are made once and reused; only their places in the layout are set anew, in the order
// of FGroups. That is how moved groups change position.
void TNavBar::Rebuild() {
  if (FDestroying)
    return;
  while (QLayoutItem *item = FGroupsLayout->takeAt(0))
    delete item;
  const bool pane = FViewStyle == vsNavigationPane;
  // The pane shows only the active group, so that one must be visible. If no group is, the active
  // group stays null and the pane is empty.
  if (pane && (!FActiveGroup || !FActiveGroup->Visible())) {
    FActiveGroup = nullptr;
    for (TNavBarGroup *group : FGroups)
      if (group->Visible()) {
        FActiveGroup = group;
        break;
      }
  }
  bool filled = false;
  for (TNavBarGroup *group : FGroups) {
    if (!group->FView)
      group->FView = new TNavBarGroupWidget(group, FContainer);
    const bool shown = group->Visible() && (!pane || group == FActiveGroup);
    const bool fills = !pane && group->Control() && group->FillsRest();
    int height = 0;
    if (group->Control() && !pane && !fills) {
      // A ClientHeight of 0 falls back on the control's size hint, and the handler may then change
      // the figure. If it ends at 0 or less, Refresh leaves the content free.
      height =
          group->ClientHeight() > 0 ? group->ClientHeight() : group->Control()->sizeHint().height();
      if (OnCalcGroupClientHeight)
        OnCalcGroupClientHeight(group, height);
    }
    group->FView->Refresh(true, pane || group->Expanded(), height);
    // Must come after Refresh, which resets the minimum height to 0 for a free content.
    if (fills)
      group->FView->Content()->setMinimumHeight(std::max(0, group->ClientHeight()));
    group->FView->setVisible(shown);
    FGroupsLayout->addWidget(group->FView, pane || fills ? 1 : 0);
    // A closed or hidden filling group takes up no room, so it does not count; the stretch added
    // below then keeps the groups at the top.
    filled = filled || (fills && shown && group->Expanded());
  }
  // A group that fills the rest takes the room below the groups.
  if (!pane && !filled)
    FGroupsLayout->addStretch(1);
  UpdatePaneButtons();
}

// Makes the buttons anew at each rebuild, one for each visible group, the active one checked. Old
// buttons are cleared before the style is tested, so none remain after leaving the pane style.
void TNavBar::UpdatePaneButtons() {
  QLayout *layout = FPaneButtons->layout();
  while (QLayoutItem *item = layout->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const bool pane = FViewStyle == vsNavigationPane;
  FPaneButtons->setVisible(pane);
  if (!pane)
    return;
  for (TNavBarGroup *group : FGroups) {
    if (!group->Visible())
      continue;
    auto *button = new QToolButton(FPaneButtons);
    button->setText(group->Caption());
    button->setCheckable(true);
    button->setChecked(group == FActiveGroup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (FSmallImages)
      button->setIcon(FSmallImages->Icon(group->SmallImageIndex()));
    // A button lives on until its deferred deletion, and its group may be gone by then; the
    // guarded pointer turns null in that case.
    QPointer<TNavBarGroup> target = group;
    // The buttons go with deleteLater, so the click may rebuild them.
    connect(button, &QToolButton::clicked, this, [this, target] {
      if (target)
        SetActiveGroup(target);
    });
    layout->addWidget(button);
  }
}
