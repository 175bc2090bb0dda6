#pragma once

// Shared by the window tests: a command reached the way a user reaches it,
// through the popup menu that a right click opens, its submenus and the
// item, or through a toolbar button.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace tessaly::test {

// An item's caption as the user reads it: no accelerator mark, no dots, no
// key after a tab.
inline QString ReadCaption(const QAction *action) {
  QString text = action->text();
  text = text.left(text.indexOf(QLatin1Char('\t')));
  text.remove(QLatin1Char('&'));
  while (text.endsWith(QLatin1Char('.')))
    text.chop(1);
  return text.trimmed();
}

// What a menu item or tool button shows of its text: "&&" as "&", and a
// single "&" taken for the accelerator mark.
inline QString ShownText(const QString &text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size())
      ++i;
    shown += text[i];
  }
  return shown;
}

// The item of the menu named by its action's object name or by its caption.
inline QAction *MenuItem(const QMenu *menu, const QString &name) {
  if (!menu)
    return nullptr;
  for (QAction *a : menu->actions())
    if (!a->isSeparator() && (a->objectName() == name || ReadCaption(a) == name ||
                              (a->menu() && a->menu()->objectName() == name)))
      return a;
  return nullptr;
}

// The menus open now, the innermost last.
inline QMenu *OpenPopup() {
  return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Right-clicks the widget at the point (its own coordinates) and answers
// the popup menu that opened, or none.
inline QMenu *RightClick(QWidget *widget, const QPoint &pos) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
  QApplication::sendEvent(widget, &event);
  QApplication::processEvents();
  return OpenPopup();
}

inline void ClosePopups() {
  while (QWidget *popup = QApplication::activePopupWidget())
    popup->close();
  QApplication::processEvents();
}

// Follows the path through the menu and its submenus. Each step must be a
// visible item, and each submenu an enabled one; the last item is answered
// (null when a step is missing, hidden or a submenu disabled, with the
// reason in why).
inline QAction *FollowMenu(const QMenu *menu, const QStringList &path, QString *why = nullptr) {
  QAction *item = nullptr;
  for (int i = 0; i < path.size(); ++i) {
    item = MenuItem(menu, path[i]);
    QString problem;
    if (!item)
      problem = QStringLiteral("no item \"%1\"").arg(path[i]);
    else if (!item->isVisible())
      problem = QStringLiteral("\"%1\" is hidden").arg(path[i]);
    else if (i + 1 < path.size() && (!item->menu() || !item->isEnabled()))
      problem = QStringLiteral("\"%1\" opens no submenu").arg(path[i]);
    if (!problem.isEmpty()) {
      if (why)
        *why = problem;
      return nullptr;
    }
    if (i + 1 < path.size()) {
      // the submenu prepares itself as it opens
      Q_EMIT item->menu()->aboutToShow();
      menu = item->menu();
    }
  }
  return item;
}

// Right-clicks the widget, follows the path and clicks the item when it is
// enabled; the popups are closed afterwards. False (with the reason) when
// no popup opened or the item cannot be clicked.
inline bool RunPopupCommand(QWidget *widget, const QPoint &pos, const QStringList &path,
                            QString *why = nullptr) {
  QMenu *popup = RightClick(widget, pos);
  if (!popup) {
    if (why)
      *why = QStringLiteral("no popup menu opened");
    return false;
  }
  QAction *item = FollowMenu(popup, path, why);
  const bool enabled = item && item->isEnabled();
  if (item && !enabled && why)
    *why = QStringLiteral("\"%1\" is disabled: %2").arg(path.last(), item->statusTip());
  ClosePopups();
  if (enabled)
    item->trigger();
  return enabled;
}

// The toolbar button of an action, as shown on the bar.
inline QToolButton *ToolbarButton(const QToolBar *bar, const QAction *action) {
  return bar ? qobject_cast<QToolButton *>(bar->widgetForAction(const_cast<QAction *>(action)))
             : nullptr;
}

} // namespace tessaly::test
