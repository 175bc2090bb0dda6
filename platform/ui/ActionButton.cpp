/*
 * Mirrors one action onto a push button: changes to the action reach the button through
 * ActionChanged, and a click triggers the action while it is enabled.
 */
#include "platform/ui/ActionButton.h"

#include <QAction>

TActionButton::TActionButton(QWidget *parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (FAction && FAction->isEnabled())
      FAction->trigger();
  });
}

void TActionButton::SetAction(QAction *action) {
  if (FAction == action)
    return;
  // Without this the replaced action would still call ActionChanged.
  disconnect(FChanged);
  FAction = action;
  if (action)
    FChanged = connect(action, &QAction::changed, this, &TActionButton::ActionChanged);
  ActionChanged();
}

void TActionButton::ActionChanged() {
  if (!FAction)
    return;
  setText(FAction->text());
  setToolTip(FAction->statusTip());
  setEnabled(FAction->isEnabled());
}
