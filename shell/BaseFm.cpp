#include "shell/BaseFm.h"

#include "shell/ActionList.h"

#include <QShowEvent>

TBaseFrame::TBaseFrame(QWidget *parent)
    : QWidget(parent), FFrameActions(new TActionList(this, QStringLiteral("FrameActions"))),
      FFromCreateFrame(TConstructionScope<TBaseFrame>::Active()) {}

TBaseFrame::~TBaseFrame() = default;

void TBaseFrame::AfterConstruction() {
  if (FConstructed)
    return;
  FConstructed = true;
  DoAfterConstruction();
}

void TBaseFrame::DoAfterConstruction() {
  RememberShortCuts();
}

void TBaseFrame::showEvent(QShowEvent *event) {
  if (!FFromCreateFrame)
    AfterConstruction();
  QWidget::showEvent(event);
}

void TBaseFrame::RememberShortCuts() {
  FShortCutList.clear();
  for (QAction *action : FFrameActions->Actions())
    if (!action->shortcut().isEmpty())
      FShortCutList.insert(action->objectName(), action->shortcut());
  LoadShortCuts();
}

bool TBaseFrame::IsShortCutSwitchable(QAction *) const {
  return false;
}

void TBaseFrame::EnableShortCuts(bool enabled) {
  for (QAction *action : FFrameActions->Actions()) {
    if (!IsShortCutSwitchable(action))
      continue;
    if (!enabled)
      action->setShortcut(QKeySequence());
    else if (FShortCutList.contains(action->objectName()))
      action->setShortcut(FShortCutList.value(action->objectName()));
  }
}

void TBaseFrame::LoadShortCuts() {
  const QObjectList owned = children();
  for (QObject *child : owned) {
    if (auto *frame = qobject_cast<TBaseFrame *>(child))
      frame->LoadShortCuts();
    else if (auto *list = qobject_cast<TActionList *>(child))
      ApplyGlobalShortcuts(list);
  }
}
