#pragma once

#include <QList>
#include <QVariant>

class QAction;
class QWidget;
class TBarButton;
class TBarItem;
class TBarItemLink;
class TBarItemLinks;
class TBarManager;
class TBarPopupMenu;
class TBarSubItem;
class TFormStorage;
class TVantixActionList;

// Toolbar and control routines shared by many windows.

// Removes the links from the last to the first (a sub-menu's own links
// first), freeing their items when asked.
void ClearBarItemLinks(TBarItemLinks *links, bool freeItems);
TBarItemLink *FindBarItemLink(TBarPopupMenu *menu, TBarItem *item);
// A popup menu of the list's entries (sub-menus and action buttons) in the
// named category; with unique set and the category present, a new category
// "name 2", "name 3" ... is made for it.
TBarPopupMenu *CreateActionListPopupMenu(TBarManager *manager, TVantixActionList *list,
                                         const QString &category, bool unique);
TBarButton *AddActionToSubItem(TBarSubItem *subItem, QAction *action, bool beginGroup);
TBarButton *AddActionBarButton(TBarItemLinks *links, QAction *action, int category,
                               bool beginGroup);
TBarButton *CreateActionBarButton(TBarManager *manager, QAction *action, int category);
// Enables or disables every named control below the container, leaving out
// the given controls (and the containers around them, which are still
// descended into); unnamed controls are skipped with their children.
void SetChildControlsEnabled(QWidget *container, bool enabled, const QList<QWidget *> &leaveAlone);
// The stored value of that name, storing the default first when there is none.
QVariant EnsureStoredValue(TFormStorage *storage, const QString &name,
                           const QVariant &defaultValue);
