#pragma once

// Fills a tree list with the objects of one database that may be dragged
// into the query builder (tables, views and whatever kinds the owning window
// offers) and drives the list's popup menu: which kinds are shown ("Show
// Tables", ...), a flat list or a tree grouped by schema and kind, the sort
// order and Refresh. The rules that need no widget are in ObjectListRules.h.
// The owner keeps the tree list and the menu; the controller keeps the
// explorer object of each listed object on its node.

#include "frames/ObjectListRules.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TBarButton;
class TBarItem;
class TBarPopupMenu;
class TExplorerObject;
class TManagerDatabase;
class TMetaNamedItem;
class TTreeList;
class TTreeListNode;

// Whether an object gets a node; Show comes preset to true.
using TCheckObjectVisibleEvent =
    std::function<void(QObject *Sender, TMetaNamedItem *Obj, bool &Show)>;
// The text of a top-level object node of a database with schemas.
using TGetDisplayName = std::function<QString(TExplorerObject *Sender)>;

class TObjectListController : public QObject {
  Q_OBJECT
public:
  TObjectListController(TTreeList *TreeList, TBarPopupMenu *PopupMenu,
                        QObject *Parent = nullptr);
  ~TObjectListController() override;

  int ObjectTypes(int Index) const { return FObjectTypes.value(Index, -1); }
  int ObjectTypeCount() const { return FObjectTypes.size(); }
  TTreeList *TreeList() const { return FTreeList; }
  TBarPopupMenu *PopupMenu() const { return FPopupMenu; }

  // The kinds (image indexes) offered at the next Database assignment.
  void AddObjectType(int ImageIndex);
  void ClearObjectTypes();
  // That kind's menu item is checked.
  bool IsShownObjectType(int ImageIndex) const;
  // The kinds shown, in menu order.
  QList<int> ShownObjectTypes() const;

  TManagerDatabase *Database() const { return FDatabase; }
  // A new database rebuilds the menu and fills the list.
  void SetDatabase(TManagerDatabase *Value);
  bool ListAsTree() const { return FListAsTree; }
  void SetListAsTree(bool Value);
  TObjectSortOrder SortOrder() const { return FSortOrder; }
  // Re-sorts the list (and renames top-level nodes of a schema database).
  void SetSortOrder(TObjectSortOrder Value);
  // Fills the list again; RefreshColl reloads names that are old.
  void RefreshList(bool RefreshColl);

  // The explorer object of an object node; nullptr for a group node.
  static TExplorerObject *NodeObject(const TTreeListNode *Node);

  // The menu items the controller made (their order in the menu).
  QList<TBarButton *> KindButtons() const { return FKindButtons; }
  TBarButton *AsTreeButton() const { return FAsTreeButton; }
  QList<TBarButton *> SortButtons() const { return FSortButtons; }
  TBarButton *RefreshButton() const { return FRefreshButton; }
  // What the menu shows before it opens (its popup step).
  void PreparePopup();

  TCheckObjectVisibleEvent OnCheckObjectVisible;
  std::function<void()> OnBeforeRefreshList;
  TGetDisplayName OnGetDisplayName;

private:
  bool IsSchemaDatabase() const;
  void RebuildMenu();
  void AddKindItems();
  void AddSortItems();
  void KindClicked();
  void Resort();
  void UpdateDisplayTexts();
  QString DisplayText(const TTreeListNode *Node) const;
  TTreeListNode *SchemaGroup(const QString &Schema, int Kind, bool SeveralKinds,
                             TTreeListNode *&DefaultGroup);
  int Compare(TTreeListNode *A, TTreeListNode *B) const;
  int KindPosition(int ImageIndex) const;

  QPointer<TTreeList> FTreeList;
  QPointer<TBarPopupMenu> FPopupMenu;
  TManagerDatabase *FDatabase = nullptr;
  bool FListAsTree = false;
  TObjectSortOrder FSortOrder = soByTypeName;
  QList<int> FObjectTypes;
  QList<int> FPrevObjectTypes;
  // The window's own items of the menu, kept at its top.
  QList<QPair<TBarItem *, bool>> FAdditionalItems;
  QList<TBarButton *> FKindButtons;
  TBarButton *FAsTreeButton = nullptr;
  QList<TBarButton *> FSortButtons;
  TBarButton *FRefreshButton = nullptr;
  std::function<void(TBarPopupMenu *)> FOldPopup;
  QCollator FCollator;
  bool FFilling = false;
};
