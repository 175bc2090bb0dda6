#pragma once

// Presses a button the way assistive technology does: through its
// accessible Press action, which reaches the button even where a modal
// dialog keeps the mouse and the keys from it.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>

namespace tessaly::test {

// False when the button offers no Press action.
inline bool AccessiblePress(QAbstractButton *button) {
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
  if (!accessible || !accessible->actionInterface() ||
      !accessible->actionInterface()->actionNames().contains(
          QAccessibleActionInterface::pressAction()))
    return false;
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  return true;
}

} // namespace tessaly::test
