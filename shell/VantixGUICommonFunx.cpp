/*
 * Builds and clears toolbar and popup-menu contents from actions, switches whole groups of
 * controls on or off, and reads form settings with a default. The button helpers stack:
 * AddActionToSubItem passes a sub-menu's links and category to AddActionBarButton, which gets its
 * button from CreateActionBarButton, the step that reaches the bar manager. Null menus, links,
 * managers, containers and storages end the routine early, with a null pointer or the default
 * value where something is returned.
 */
#include "shell/VantixGUICommonFunx.h"

#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/FormPlacement.h"
#include "platform/ui/BarManager.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

void ClearBarItemLinks(TBarItemLinks *links, bool freeItems) {
  if (!links)
    return;
  TBarManager *manager = links->BarManager();
  links->BeginUpdate();
  // The next index is capped by the count left after the step, so it stays valid even if more than
  // one link went: with five links, if index 4 takes two away, min(3, 2) goes on at 2.
  for (int i = links->Count() - 1; i >= 0; i = std::min(i - 1, links->Count() - 1)) {
    TBarItem *item = links->Items(i)->Item();
    if (auto *sub = qobject_cast<TBarSubItem *>(item))
      ClearBarItemLinks(sub->ItemLinks(), freeItems);
    links->Delete(i);
    if (freeItems && manager)
      manager->DeleteItem(item);
  }
  links->EndUpdate();
}

TBarItemLink *FindBarItemLink(TBarPopupMenu *menu, TBarItem *item) {
  if (!menu)
    return nullptr;
  const int index = menu->ItemLinks()->IndexOfItem(item);
  return index >= 0 ? menu->ItemLinks()->Items(index) : nullptr;
}

TBarButton *CreateActionBarButton(TBarManager *manager, QAction *action, int category) {
  return manager ? manager->CreateActionButton(action, category) : nullptr;
}

TBarButton *AddActionBarButton(TBarItemLinks *links, QAction *action, int category,
                               bool beginGroup) {
  if (!links)
    return nullptr;
  TBarButton *button = CreateActionBarButton(links->BarManager(), action, category);
  links->Add(button, beginGroup);
  return button;
}

TBarButton *AddActionToSubItem(TBarSubItem *subItem, QAction *action, bool beginGroup) {
  if (!subItem)
    return nullptr;
  return AddActionBarButton(subItem->ItemLinks(), action, subItem->Category(), beginGroup);
}

TBarPopupMenu *CreateActionListPopupMenu(TBarManager *manager, TVantixActionList *list,
                                         const QString &category, bool unique) {
  if (!manager)
    return nullptr;
  TBarPopupMenu *menu = manager->CreatePopupMenu();
  if (!list || list->Count() == 0)
    return menu;
  int categoryIndex = -1;
  if (!category.isEmpty()) {
    categoryIndex = manager->IndexOfCategory(category);
    if (categoryIndex < 0) {
      categoryIndex = manager->AddCategory(category);
    } else if (unique) {
      // With "Tools" present the search starts at "Tools 2"; if that is taken too, "Tools 3" is
      // tried, and so on until a name is free.
      int n = 2;
      while (manager->IndexOfCategory(category + QLatin1Char(' ') + QString::number(n)) >= 0)
        ++n;
      categoryIndex = manager->AddCategory(category + QLatin1Char(' ') + QString::number(n));
    }
  }
  for (int i = 0; i < list->Count(); ++i) {
    if (list->GetIsSubMenu(i)) {
      TBarSubItem *sub = manager->CreateSubItem(QString(), list->GetCaption(i), categoryIndex);
      list->SetSubMenu(i, sub);
      menu->ItemLinks()->Add(sub, list->GetBeginGroup(i));
    } else if (auto *action = qobject_cast<QAction *>(list->GetActions(i))) {
      TBarButton *button = CreateActionBarButton(manager, action, categoryIndex);
      menu->ItemLinks()->Add(button, list->GetBeginGroup(i));
    }
  }
  return menu;
}

namespace {
void EnableNamedChildren(QWidget *container, bool enabled, const QList<QWidget *> &leaveAlone) {
  // Direct children only: a recursive search would also reach named widgets below an unnamed one,
  // which are to be skipped.
  for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->objectName().isEmpty())
      continue; // and its children with it
    if (!leaveAlone.contains(child))
      child->setEnabled(enabled);
    EnableNamedChildren(child, enabled, leaveAlone);
  }
}
} // namespace

void SetChildControlsEnabled(QWidget *container, bool enabled, const QList<QWidget *> &leaveAlone) {
  if (!container)
    return;
  // The containers around a control left alone stay as they are too (a
  // disabled container disables what it holds).
  QList<QWidget *> alone = leaveAlone;
  for (QWidget *w : leaveAlone)
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
      if (!alone.contains(p))
        alone.append(p);
  EnableNamedChildren(container, enabled, alone);
}

QVariant EnsureStoredValue(TFormStorage *storage, const QString &name,
                           const QVariant &defaultValue) {
  if (!storage)
    return defaultValue;
  if (storage->StoredValues()->GetValue(name))
    return storage->GetStoredValue(name);
  // The entry has to exist before Restore is called on it, so the default is stored first; the
  // result is then read back through the storage, as for a value that was there already.
  storage->SetStoredValue(name, defaultValue);
  storage->StoredValues()->GetValue(name)->Restore();
  return storage->GetStoredValue(name);
}
