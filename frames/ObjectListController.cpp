/*
 * Keeps the buttons of a popup menu, the settings behind them and the nodes of a tree list in
 * step. SetDatabase rebuilds the menu before the list, because the checked kind buttons are the
 * record of which kinds to show. A change of kinds or of the tree setting refills the tree through
 * RefreshList, while a new sort order only reorders the nodes through Resort. Object nodes own
 * their explorer object and sort keys; group nodes carry neither, and that difference tells the
 * two apart throughout.
 */
#include "frames/ObjectListController.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"

#include <QCursor>

using namespace ObjectListRules;

namespace {

constexpr int SortGroup = 221;
// Also the mark by which SchemaGroup knows a schema node that already has its text. Compare finds
// the same image on two schema groups and so orders them by text.
constexpr int SchemaImage = 63;
constexpr int RefreshImage = 34;

// What an object node holds: the object's explorer description and its
// sort keys, made once when the node is made.
class TObjectListNodeData : public TTreeNodeObject {
public:
  // In Key(std::move(Key)) the inner name is the parameter, which hides the member.
  TObjectListNodeData(std::unique_ptr<TExplorerObject> Object, TObjectSortKey Key)
      : EO(std::move(Object)), Key(std::move(Key)) {}
  // The node owns this object, so a pointer taken from NodeObject must not be kept across
  // RefreshList, which clears the tree.
  std::unique_ptr<TExplorerObject> EO;
  TObjectSortKey Key;
};

// The image a kind's group node shows.
int KindTreeImage(int Kind) {
  return GetObjectTypeImageIndex(ImageIndexToObjectType(Kind), true);
}

// Null both for a null node and for a group node, so callers use it as the test for "is an
// object".
const TObjectListNodeData *DataOf(const TTreeListNode *Node) {
  return Node ? dynamic_cast<const TObjectListNodeData *>(Node->Object()) : nullptr;
}

} // namespace

// The menu must already hold the window's own items: they are recorded here once. AddKindItems
// later takes as many items off the top as were recorded and deletes the rest, so an item added in
// between would not survive.
TObjectListController::TObjectListController(TTreeList *TreeList, TBarPopupMenu *PopupMenu,
                                             QObject *Parent)
    : QObject(Parent), FTreeList(TreeList), FPopupMenu(PopupMenu),
      FCollator(MakeObjectCollator()) {
  // The window's own items stay at the top of the menu.
  if (FPopupMenu) {
    TBarItemLinks *links = FPopupMenu->ItemLinks();
    for (int i = 0; i < links->Count(); ++i)
      FAdditionalItems << qMakePair(links->Items(i)->Item(), links->Items(i)->BeginGroup());
    // The window's handler is kept and runs after PreparePopup, so it sees the buttons already up
    // to date; the destructor puts it back.
    FOldPopup = FPopupMenu->OnPopup;
    FPopupMenu->OnPopup = [this](TBarPopupMenu *menu) {
      PreparePopup();
      if (FOldPopup)
        FOldPopup(menu);
    };
  }
  if (FTreeList) {
    // The column argument is dropped, since Compare orders by FSortOrder and not by column.
    FTreeList->OnCompare = [this](TTreeListNode *a, TTreeListNode *b, int) { return Compare(a, b); };
    FTreeList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTreeList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
      if (FPopupMenu && FTreeList)
        FPopupMenu->Popup(FTreeList->viewport()->mapToGlobal(at));
    });
  }
}

// The tree and the menu belong to the window and may outlive the controller, so the handlers that
// capture this are taken out again. Either may also be gone already, in which case its QPointer is
// null.
TObjectListController::~TObjectListController() {
  if (FTreeList) {
    // An exception must not leave a destructor, so one thrown while clearing is swallowed and the
    // handlers are still reset.
    try {
      FTreeList->Clear();
    } catch (...) {
    }
    FTreeList->OnCompare = nullptr;
  }
  if (FPopupMenu)
    FPopupMenu->OnPopup = FOldPopup;
}

TExplorerObject *TObjectListController::NodeObject(const TTreeListNode *Node) {
  const TObjectListNodeData *data = DataOf(Node);
  return data ? data->EO.get() : nullptr;
}

// The order of the calls matters: it gives the order of the menu items and, through KindPosition,
// the order of the kinds in the list. A kind added twice keeps its first place.
void TObjectListController::AddObjectType(int ImageIndex) {
  if (!FObjectTypes.contains(ImageIndex))
    FObjectTypes << ImageIndex;
}

void TObjectListController::ClearObjectTypes() {
  FObjectTypes.clear();
}

// Answers from the buttons, so a kind that was added but has had no menu rebuild yet counts as not
// shown.
bool TObjectListController::IsShownObjectType(int ImageIndex) const {
  for (TBarButton *b : FKindButtons)
    if (b->property("kind").toInt() == ImageIndex)
      return b->Down();
  return false;
}

// Reads the buttons and not FObjectTypes, so until the next rebuild it still describes the former
// offer. A single kind's hidden button counts too, because only its checked state is looked at.
QList<int> TObjectListController::ShownObjectTypes() const {
  QList<int> shown;
  for (TBarButton *b : FKindButtons)
    if (b->Down() && b->property("kind").toInt() > 0)
      shown << b->property("kind").toInt();
  return shown;
}

// False without a server or a database, so callers need no check of their own.
bool TObjectListController::IsSchemaDatabase() const {
  TBaseServer *server = GetServerKind();
  return server && FDatabase && server->IsSchema(FDatabase);
}

// The same pointer again does nothing, so newly added kinds take effect only when the database
// really changes. RefreshList needs the buttons that RebuildMenu makes, hence the order of the two
// calls.
void TObjectListController::SetDatabase(TManagerDatabase *Value) {
  if (Value == FDatabase)
    return;
  FDatabase = Value;
  RebuildMenu();
  RefreshList(false);
}

void TObjectListController::SetListAsTree(bool Value) {
  if (Value == FListAsTree)
    return;
  FListAsTree = Value;
  // Brings the button along when the setting was changed in code; after a click the two already
  // agree.
  if (FAsTreeButton && FAsTreeButton->Down() != Value)
    FAsTreeButton->SetDown(Value);
  RefreshList(false);
}

void TObjectListController::SetSortOrder(TObjectSortOrder Value) {
  if (Value == FSortOrder)
    return;
  FSortOrder = Value;
  // In a flat schema list the text depends on the order, for example "Orders (dbo)" by name but
  // "dbo.Orders" by schema. Without schemas the text is the plain name in any order.
  if (IsSchemaDatabase())
    UpdateDisplayTexts();
  Resort();
}

// --- the menu --------------------------------------------------------------------------

void TObjectListController::RebuildMenu() {
  if (!FPopupMenu)
    return;
  TBarItemLinks *links = FPopupMenu->ItemLinks();
  // The order of the steps builds the menu from top to bottom: kinds, "As Tree", sort orders,
  // Refresh. The window's items are inserted last, from the back and always at place 0, so items A
  // and B go in as B, then A, and end up as A, B.
  links->BeginUpdate();
  AddKindItems();
  // "As Tree".
  FAsTreeButton = new TBarButton(FPopupMenu->BarManager());
  FAsTreeButton->setObjectName(QStringLiteral("bbObjectListAsTree"));
  FAsTreeButton->SetCaption(
      GetMessageString(QStringLiteral("sShowAsTree"), QStringLiteral("As Tree")));
  FAsTreeButton->SetButtonStyle(TBarButton::bsChecked);
  FAsTreeButton->SetDown(FListAsTree);
  FAsTreeButton->OnClick = [this](TBarItem *) {
    if (FAsTreeButton)
      SetListAsTree(FAsTreeButton->Down());
  };
  links->Add(FAsTreeButton, true);
  AddSortItems();
  // Own items back at the top, in their former order.
  for (int i = FAdditionalItems.size() - 1; i >= 0; --i)
    links->Insert(0, FAdditionalItems[i].first, FAdditionalItems[i].second);
  links->EndUpdate();
}

void TObjectListController::AddKindItems() {
  // Must be read before the old buttons are deleted below, as their checked state is stored
  // nowhere else.
  const QList<int> shownBefore = ShownObjectTypes();
  TBarItemLinks *links = FPopupMenu->ItemLinks();
  // Take the window's own items off the top, then drop the controller's.
  for (int i = 0; i < FAdditionalItems.size() && links->Count() > 0; ++i)
    links->Extract(0);
  // Only the controller's own buttons are left in the menu now. They are collected before Clear
  // because the links are the way to reach them, and the member pointers to them are reset right
  // after the deletion.
  QList<TBarItem *> old;
  for (int i = 0; i < links->Count(); ++i)
    old << links->Items(i)->Item();
  links->Clear();
  qDeleteAll(old);
  FKindButtons.clear();
  FSortButtons.clear();
  FAsTreeButton = nullptr;
  FRefreshButton = nullptr;

  TBaseServer *server = GetServerKind();
  // Holds one flag for each entry of FObjectTypes, at the same index. On the first build
  // FPrevObjectTypes is empty, so all kinds start checked.
  const QList<bool> shown = ShownKinds(FObjectTypes, FPrevObjectTypes, shownBefore);
  for (int i = 0; i < FObjectTypes.size(); ++i) {
    const int kind = FObjectTypes[i];
    auto *b = new TBarButton(FPopupMenu->BarManager());
    b->setObjectName(QStringLiteral("bbShowKind%1").arg(kind));
    b->setProperty("kind", kind);
    const QString names = server ? server->GetObjectNames(kind) : QString::number(kind);
    b->SetCaption(GetMessageStringFmt(QStringLiteral("sShowFmt"), QStringLiteral("Show %s"),
                                      {names}));
    b->SetButtonStyle(TBarButton::bsChecked);
    b->SetDown(shown.value(i));
    b->OnClick = [this](TBarItem *) { KindClicked(); };
    links->Add(b, i == 0 && !FAdditionalItems.isEmpty());
    FKindButtons << b;
  }
  // The only kind offered needs no item.
  if (FKindButtons.size() <= 1 && !FKindButtons.isEmpty())
    FKindButtons.first()->SetVisible(false);
  // Remembered for the next rebuild, where it separates a kind the user has unchecked from one
  // that is new.
  FPrevObjectTypes = FObjectTypes;
}

void TObjectListController::AddSortItems() {
  TBarItemLinks *links = FPopupMenu->ItemLinks();
  const QList<TObjectSortOrder> orders =
      AvailableSortOrders(IsSchemaDatabase(), FObjectTypes.size());
  // Settled before the buttons are made, so that the pressed one matches. It is assigned directly
  // because SetDatabase refills and sorts the list after the menu is built.
  FSortOrder = EffectiveSortOrder(FSortOrder, orders);
  for (TObjectSortOrder order : orders) {
    auto *b = new TBarButton(FPopupMenu->BarManager());
    b->setObjectName(QStringLiteral("bbSortOrder%1").arg(int(order)));
    b->setProperty("order", int(order));
    b->SetCaption(SortOrderCaption(order));
    // PreparePopup presses the button of the current order without releasing the others, relying
    // on this shared group.
    b->SetGroupIndex(SortGroup);
    b->SetButtonStyle(TBarButton::bsChecked);
    b->SetDown(order == FSortOrder);
    b->OnClick = [this, order](TBarItem *) { SetSortOrder(order); };
    links->Add(b, FSortButtons.isEmpty());
    FSortButtons << b;
  }
  if (FSortButtons.size() == 1)
    FSortButtons.first()->SetVisible(false);
  FRefreshButton = new TBarButton(FPopupMenu->BarManager());
  FRefreshButton->setObjectName(QStringLiteral("bbObjectListRefresh"));
  FRefreshButton->SetCaption(GetMessageString(QStringLiteral("sRefresh"), QStringLiteral("Refresh")));
  FRefreshButton->SetImageIndex(RefreshImage);
  FRefreshButton->OnClick = [this](TBarItem *) { RefreshList(true); };
  links->Add(FRefreshButton, true);
}

// When the last checked kind is unchecked, the first kind is checked instead, not the one just
// clicked. With kinds A and B and only B shown, unchecking B switches the list to A.
void TObjectListController::KindClicked() {
  // At least one kind stays shown.
  if (ShownObjectTypes().isEmpty() && !FKindButtons.isEmpty())
    FKindButtons.first()->SetDown(true);
  RefreshList(false);
}

void TObjectListController::PreparePopup() {
  const bool flat = !FListAsTree;
  for (TBarButton *b : FSortButtons) {
    if (b->property("order").toInt() == int(FSortOrder))
      b->SetDown(true);
    // The sort orders can be chosen only for the flat list; in tree mode the buttons are shown
    // disabled.
    b->SetEnabled(flat);
  }
  if (FAsTreeButton)
    FAsTreeButton->SetDown(FListAsTree);
}

// --- the list --------------------------------------------------------------------------

int TObjectListController::KindPosition(int ImageIndex) const {
  // Gives -1 for a kind that is not offered, which puts it ahead of the offered ones wherever
  // positions are compared.
  return FObjectTypes.indexOf(ImageIndex);
}

// Rebuilds all nodes from the server's collections. FFilling turns away a nested call, for
// instance from a handler that runs during the fill, which would otherwise clear the tree under
// the loops below.
void TObjectListController::RefreshList(bool RefreshColl) {
  if (!FTreeList || FFilling)
    return;
  FFilling = true;
  FTreeList->BeginUpdate();
  // Has to run on each way out, the early return and the exception included; otherwise the tree
  // would stay in its update and FFilling would block later refreshes.
  auto finish = [this] {
    FTreeList->EndUpdate();
    FFilling = false;
  };
  try {
    FTreeList->Clear();
    TBaseServer *server = GetServerKind();
    if (!FDatabase || !server) {
      FTreeList->setRootIsDecorated(false);
      finish();
      return;
    }
    if (OnBeforeRefreshList)
      OnBeforeRefreshList();
    const bool schemas = IsSchemaDatabase();
    const QList<int> kinds = ShownObjectTypes();
    const bool several = kinds.size() > 1;
    TTreeListNode *defaultGroup = nullptr;
    bool anyTree = false;
    for (int kind : kinds) {
      TRefreshableMetaCollection *collection =
          server->GetItemsByQDOType(ImageIndexToObjectType(kind), FDatabase);
      if (!collection)
        continue;
      if (qobject_cast<TMetaCollection *>(collection)) {
        if (RefreshColl)
          collection->RefreshNamesIfOld();
        else
          collection->RefreshNamesIfNeed();
      }
      // One kind without schemas has nothing to group by, so the list stays flat even when "As
      // Tree" is checked.
      const bool tree = FListAsTree && (schemas || several);
      anyTree = anyTree || tree;
      TTreeListNode *kindGroup = nullptr;
      if (tree && !schemas) {
        // Made before the objects are looked at, so a kind without visible objects still shows an
        // empty group. A schema group, by contrast, appears only with its first visible object.
        kindGroup = FTreeList->Add();
        kindGroup->SetText(server->GetObjectNames(kind));
        const int image = KindTreeImage(kind);
        kindGroup->SetImageIndex(image);
        kindGroup->SetSelectedIndex(image);
      }
      for (int i = 0; i < collection->Count(); ++i) {
        TMetaNamedItem *item = collection->GetItems(i);
        if (!item)
          continue;
        bool show = true;
        // A handler set by the window replaces the server's own visibility rule; the two are not
        // combined.
        if (OnCheckObjectVisible)
          OnCheckObjectVisible(this, item, show);
        else
          show = server->IsObjVisible(item);
        if (!show)
          continue;
        TTreeListNode *node = nullptr;
        if (!tree)
          node = FTreeList->Add();
        else if (schemas)
          node = SchemaGroup(item->NameSpace(), kind, several, defaultGroup)->AddChild();
        else
          node = kindGroup->AddChild();
        std::unique_ptr<TExplorerObject> eo = TExplorerObject::MakeByObj(item);
        if (eo->ObjType() < 0)
          eo->SetObjType(kind);
        const int image = eo->ObjType();
        // Made in a statement of its own, since the next one moves eo away while the key still
        // needs its name and schema.
        TObjectSortKey key =
            MakeSortKey(FCollator, KindPosition(image < 0 ? kind : image), eo->Name(),
                        eo->NameSpace());
        node->SetObject(std::make_unique<TObjectListNodeData>(std::move(eo), std::move(key)));
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
        // Must follow SetObject: DisplayText reads the name from the node's data and would take
        // the node for a group without it.
        node->SetText(DisplayText(node));
      }
    }
    FTreeList->setRootIsDecorated(anyTree);
    // Set only when this fill made a group for the database's default schema, which then starts
    // opened.
    if (defaultGroup)
      defaultGroup->Expand(false);
    Resort();
    // Read after Resort, so the first node in sorted order gets the focus; in a tree this is a
    // group.
    if (TTreeListNode *top = FTreeList->Count() ? FTreeList->Items(0) : nullptr) {
      FTreeList->SetTopVisibleNode(top);
      FTreeList->SetFocusedNode(top);
      FTreeList->SelectNode(top, true);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Finds or makes the group for a schema and, with several kinds, the kind's group below it.
// Returns the node to which the object is to be added. DefaultGroup is written only when the
// default schema's group is made and otherwise keeps its value from earlier calls.
TTreeListNode *TObjectListController::SchemaGroup(const QString &Schema, int Kind,
                                                  bool SeveralKinds,
                                                  TTreeListNode *&DefaultGroup) {
  TTreeListNode *group = nullptr;
  // The top level stands in name order: the first node not before the
  // schema is its place.
  int at = FTreeList->Count();
  for (int i = 0; i < FTreeList->Count(); ++i) {
    // With "dbo" and "sales" present, "hr" passes "dbo", stops at "sales" and is inserted at 1.
    // The collator ignores case, so "HR" and "hr" share the group made first.
    const int c = FCollator.compare(FTreeList->Items(i)->Text(), Schema);
    if (c == 0 && !DataOf(FTreeList->Items(i))) {
      group = FTreeList->Items(i);
      break;
    }
    if (c > 0) {
      at = i;
      break;
    }
  }
  if (!group) {
    group = FTreeList->Root()->InsertChild(at);
    TBaseServer *server = GetServerKind();
    if (server && FDatabase &&
        server->GetDefaultSchema(FDatabase).compare(Schema, Qt::CaseInsensitive) == 0)
      DefaultGroup = group;
  }
  // The text has to be set before the next call, whose search goes by the texts of the top-level
  // nodes.
  if (group->ImageIndex() != SchemaImage) {
    group->SetText(Schema);
    group->SetImageIndex(SchemaImage);
    group->SetSelectedIndex(SchemaImage);
  }
  if (!SeveralKinds)
    return group;
  // Kind groups are recognised by their image alone, so kinds with the same tree image would share
  // a group.
  const int image = KindTreeImage(Kind);
  for (int i = 0; i < group->Count(); ++i)
    if (group->Items(i)->ImageIndex() == image)
      return group->Items(i);
  TTreeListNode *sub = group->AddChild();
  TBaseServer *server = GetServerKind();
  sub->SetText(server ? server->GetObjectNames(Kind) : QString());
  sub->SetImageIndex(image);
  sub->SetSelectedIndex(image);
  return sub;
}

QString TObjectListController::DisplayText(const TTreeListNode *Node) const {
  const TObjectListNodeData *data = DataOf(Node);
  if (!data)
    return Node->Text();
  TExplorerObject *eo = data->EO.get();
  // Only a node without a parent needs its schema in the text; below a schema group the name is
  // enough. OnGetDisplayName, when set, decides the text whatever the sort order.
  if (!Node->Parent() && IsSchemaDatabase()) {
    if (OnGetDisplayName)
      return OnGetDisplayName(eo);
    if (FSortOrder == soByTypeSchemaName || FSortOrder == soBySchemaName)
      return eo->NameSpace().isEmpty() ? eo->Name()
                                       : eo->NameSpace() + QLatin1Char('.') + eo->Name();
    return eo->NameSpace().isEmpty()
               ? eo->Name()
               : eo->Name() + QStringLiteral(" (") + eo->NameSpace() + QLatin1Char(')');
  }
  return eo->Name();
}

// Goes through the top level only, and skips groups, because deeper nodes show the plain name in
// all sort orders.
void TObjectListController::UpdateDisplayTexts() {
  if (!FTreeList)
    return;
  for (int i = 0; i < FTreeList->Count(); ++i)
    if (TTreeListNode *node = FTreeList->Items(i); DataOf(node))
      node->SetText(DisplayText(node));
}

void TObjectListController::Resort() {
  if (FTreeList)
    FTreeList->SortChildren(FTreeList->Root(), 0, Qt::AscendingOrder, true);
}

// Two objects go by their prepared keys and the current sort order. Any pair with a group in it
// falls back to images and texts.
int TObjectListController::Compare(TTreeListNode *A, TTreeListNode *B) const {
  const TObjectListNodeData *a = DataOf(A);
  const TObjectListNodeData *b = DataOf(B);
  if (a && b)
    return CompareObjects(a->Key, b->Key, FSortOrder);
  if (A->ImageIndex() == B->ImageIndex())
    return FCollator.compare(A->Text(), B->Text());
  // A group and an object, or groups of two kinds: by the kinds' order.
  auto kindOf = [](int image) {
    const int item = FolderIconToItemIcon(image);
    return item >= 0 ? item : image;
  };
  // A group's folder image is first mapped to its item image, the form FObjectTypes holds. If that
  // holds 12 and 15, a group mapped to 15 gets position 1 and follows the group mapped to 12 at
  // position 0.
  const int pa = KindPosition(kindOf(A->ImageIndex()));
  const int pb = KindPosition(kindOf(B->ImageIndex()));
  if (pa == pb)
    return FCollator.compare(A->Text(), B->Text());
  return pa < pb ? -1 : 1;
}
