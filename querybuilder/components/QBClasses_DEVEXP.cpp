/*
 * Adds to Qt's combo box, tab widget and menu the callbacks and the item counting the query
 * builder works with. Each callback is an optional std::function that is tested before the call.
 * The tab control asks OnChanging both for a mouse press and for SelectPage, and a refusal leaves
 * the current tab in place.
 */
#include "querybuilder/components/QBClasses_DEVEXP.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTabBar>

TQBComboBox::TQBComboBox(QWidget *parent) : QComboBox(parent) {
  setEditable(false);
}

// OnDropDown runs before the list opens, so a handler can still fill it.
void TQBComboBox::showPopup() {
  if (OnDropDown)
    OnDropDown();
  FDroppedDown = true;
  QComboBox::showPopup();
}

void TQBComboBox::hidePopup() {
  QComboBox::hidePopup();
  // Only a list that was open closes up: the box hides its list also when
  // it is disabled, and its text is no choice of the user then.
  const bool dropped = FDroppedDown;
  // Cleared before the callback, so a second hidePopup from inside OnCloseUp does not report
  // again.
  FDroppedDown = false;
  if (dropped && OnCloseUp)
    OnCloseUp();
}

TQBPageControl::TQBPageControl(QWidget *parent) : QTabWidget(parent) {
  tabBar()->installEventFilter(this);
}

// True means the wanted page is current or the change was allowed.
bool TQBPageControl::SelectPage(int Index) {
  if (Index == currentIndex())
    return true;
  bool allow = true;
  if (OnChanging)
    OnChanging(allow);
  if (allow)
    setCurrentIndex(Index);
  return allow;
}

bool TQBPageControl::eventFilter(QObject *watched, QEvent *event) {
  // A click on another tab asks OnChanging before the tab bar acts.
  if (watched == tabBar() && event->type() == QEvent::MouseButtonPress && OnChanging) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int index = tabBar()->tabAt(mouse->position().toPoint());
    if (index >= 0 && index != currentIndex()) {
      bool allow = true;
      OnChanging(allow);
      // Swallowing the press keeps the tab bar from switching.
      if (!allow)
        return true;
    }
  }
  return QTabWidget::eventFilter(watched, event);
}

namespace {
constexpr const char *BeginGroupProperty = "qbBeginGroup";
}

TQBPopupMenu::TQBPopupMenu(QWidget *parent) : QMenu(parent) {}

void TQBPopupMenu::Clear() {
  clear();
  FBeginGroup = false;
}

QAction *TQBPopupMenu::Add(const QString &AText, int ATag, bool AChecked,
                           std::function<void()> AHandler) {
  if (AText == QLatin1String("-")) {
    FBeginGroup = true;
    return nullptr;
  }
  // The line is drawn only between items: none above the first one.
  if (FBeginGroup && !actions().isEmpty())
    addSeparator();
  QAction *action = addAction(AText);
  // Kept on the action because a group's first item at the top of the menu has no separator to
  // tell it by.
  action->setProperty(BeginGroupProperty, FBeginGroup);
  FBeginGroup = false;
  action->setData(ATag);
  if (AChecked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  if (AHandler)
    connect(action, &QAction::triggered, this, [h = std::move(AHandler)] { h(); });
  return action;
}

int TQBPopupMenu::GetItemCount() const {
  int n = 0;
  for (QAction *a : actions())
    if (!a->isSeparator() && a->isVisible())
      ++n;
  return n;
}

// Counts like GetItemCount, from 0, and gives null past the end.
QAction *TQBPopupMenu::Item(int Index) const {
  int n = 0;
  for (QAction *a : actions())
    if (!a->isSeparator() && a->isVisible() && n++ == Index)
      return a;
  return nullptr;
}

bool TQBPopupMenu::BeginsGroup(int Index) const {
  QAction *item = Item(Index);
  return item && item->property(BeginGroupProperty).toBool();
}

void TQBPopupMenu::Popup(int X, int Y) {
  popup(QPoint(X, Y));
}
