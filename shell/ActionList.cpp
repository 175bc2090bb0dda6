/*
 * Keeps a window's actions in a list and registers them with the window too, then lets the
 * settings replace their shortcuts by object name.
 */
#include "shell/ActionList.h"

#include "shell/ShellHooks.h"

#include <QWidget>

TActionList::TActionList(QWidget *form, const QString &name, const QString &category)
    : QObject(form), FForm(form), FCategory(category) {
  setObjectName(name);
}

QAction *TActionList::AddAction(const QString &name, const QString &caption,
                                const QKeySequence &shortcut, const QString &hint) {
  // The window owns the action; the list only refers to it.
  auto *action = new QAction(caption, FForm);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  if (!hint.isEmpty()) {
    action->setStatusTip(hint);
    action->setToolTip(hint);
  }
  Add(action);
  return action;
}

void TActionList::Add(QAction *action) {
  // Null and repeated actions are ignored, so calling Add twice is harmless.
  if (!action || FActions.contains(action))
    return;
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FActions.append(action);
  if (FForm)
    FForm->addAction(action);
}

QAction *TActionList::ActionByName(const QString &name) const {
  // Case is ignored and the first match wins; null means not found.
  for (QAction *action : FActions)
    if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return action;
  return nullptr;
}

void ApplyGlobalShortcuts(const TActionList *list) {
  if (!list)
    return;
  for (QAction *action : list->Actions())
    if (const std::optional<QKeySequence> key =
            ShellSettings()->GlobalShortCut(action->objectName()))
      action->setShortcut(*key);
}
