#include "appcore/forms/ApplyGlobalShortcuts.h"

#include "appcore/BaseAppSettings.h"

QKeySequence ShortCutToKeySequence(TShortCut ShortCut) {
  quint16 key = 0;
  Qt::KeyboardModifiers modifiers;
  ShortCutToKey(ShortCut, key, modifiers);
  const int qtKey = VirtualKeyToQtKey(key);
  if (qtKey == 0)
    return QKeySequence();
  return QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKey)));
}

TShortCut KeySequenceToShortCut(const QKeySequence &Sequence) {
  if (Sequence.isEmpty())
    return 0;
  const QKeyCombination first = Sequence[0];
  const quint16 key = QtKeyToVirtualKey(first.key(), first.keyboardModifiers());
  return key ? ShortCut(key, first.keyboardModifiers()) : 0;
}

void ApplyGlobalShortcuts(const QList<QAction *> &Actions, const TGlobalShortcuts *Table) {
  if (!Table) {
    TBaseAppSettings *settings = GetAppSettings();
    if (!settings)
      return;
    Table = settings->Preferences()->GlobalShortCuts();
  }
  for (QAction *action : Actions)
    if (action)
      if (const TGlobalShortCut *entry = Table->FindByActionName(action->objectName()))
        action->setShortcut(ShortCutToKeySequence(entry->ShortCut()));
}
