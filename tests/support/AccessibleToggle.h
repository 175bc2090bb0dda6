#pragma once

// Toggles a check box the way assistive technology does: through its
// accessible Toggle action, which changes the box without a click.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>

namespace tessaly::test {

// False when the box offers no Toggle action.
inline bool AccessibleToggle(QAbstractButton *box) {
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
  if (!accessible || !accessible->actionInterface() ||
      !accessible->actionInterface()->actionNames().contains(
          QAccessibleActionInterface::toggleAction()))
    return false;
  accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  return true;
}

} // namespace tessaly::test
