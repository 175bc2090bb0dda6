// The cascade refresh: changes reported by the windows are told, once per
// burst, to every other window of the database; and the node-level refresh
// operations the windows and the explorer call.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/DDLCommitHook.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "frames/CommonFunx.h"
#include "shell/WaitingFm.h"
#include "explorer/ExplorerDatabase.h"

#include <QApplication>
#include <QTimer>

// Nothing is told here: the change is only stored and both timers are wound up again. There is one
// set of fields, so if A and then B are reported before FRefresh fires, the fields hold B, and B
// is the change RefreshTimerTimer passes on.
void TfmBaseDBExplorer::CascadeRefresh(const QString &changedObjectName, int changedObjectType,
                                       int changedSubObjectType, const QString &subObjName,
                                       QWidget *causeRefreshForm, TManagerDatabase *db,
                                       const QString &changedObjectOldName) {
  FChangedObjectName = changedObjectName;
  FChangedObjectType = changedObjectType;
  FChangedSubObjectType = changedSubObjectType;
  FChangedSubObjectName = subObjName;
  FCauseRefreshForm = causeRefreshForm;
  FChangedObjectDB = db;
  FChangedObjectOldName = changedObjectOldName;
  // Each timer starts its full interval anew.
  FRefresh->stop();
  FRefresh->start();
  FChangeTimer->stop();
  FChangeTimer->start();
}

// Tells the windows at once, without a timer. CascadeRefresh reaches it through RefreshTimerTimer,
// while the registration methods call it directly.
void TfmBaseDBExplorer::NotifyObjectChanged(const QString &changedObjectName, int changedObjectType,
                                            int changedSubObjectType,
                                            const QString &changedSubObjectName,
                                            QWidget *causeRefreshForm, TManagerDatabase *db,
                                            const QString &changedObjectOldName) {
  // The link takes its arguments in another order than this method: the database and the causing
  // window come before the two types, and the sub-object type comes before the object type. Both
  // types are int, so the compiler would accept them swapped.
  if (ExplorerWindowLinks().PostNeedRefresh)
    ExplorerWindowLinks().PostNeedRefresh(changedObjectName, changedSubObjectName,
                                          changedObjectOldName, db, causeRefreshForm,
                                          changedSubObjectType, changedObjectType);
}

void TfmBaseDBExplorer::RefreshTimerTimer() {
  // Stopped first, so that one burst is told once. When the timer is started again below, the
  // stored fields are left as they are and the same change is tried on the next tick.
  FRefresh->stop();
  if (IsDDLCommitWaiting()) {
    // The compile window may have run a rename whose windows have not
    // heard of it yet: told now, they would look for the old name.
    FRefresh->start();
    return;
  }
  NotifyObjectChanged(FChangedObjectName, FChangedObjectType, FChangedSubObjectType,
                      FChangedSubObjectName, FCauseRefreshForm, FChangedObjectDB,
                      FChangedObjectOldName);
}

void TfmBaseDBExplorer::ChangeTimerTimer() {
  // RefreshAllDatabases also calls this method directly; the stop then cancels a tick that is
  // still pending, so the details are not shown twice.
  FChangeTimer->stop();
  if (QCoreApplication::closingDown())
    return;
  if (FRenamingObject || FDroppingObjects || IsDDLCommitWaiting()) {
    // The node's name is not the object's yet, or the object is out of its
    // collection until its drop runs, or the compile window holds a rename
    // an editor made: looked up now it would seem gone.
    FChangeTimer->start();
    return;
  }
  if (TBaseServer *server = Server())
    if (TMetaRepository *repository = server->Repository())
      repository->Databases()->RefreshActiveCount();
  ShowFocusedNodeDetails();
}

// Type 41 refreshes the whole database node, any other type only the folder of that type.
// collChanged matters only for the folder. A closed database is left alone.
void TfmBaseDBExplorer::RefreshObjects(int objectType, TManagerDatabase *db, bool singleRefresh,
                                       bool refreshSameNodes, bool collChanged, bool forceRefresh) {
  if (!db || !db->Active())
    return;
  // The earlier value is put back rather than false: if this runs inside another refresh, saved is
  // true and the flag stays true until the outer call ends. The destructor does this on an
  // exception as well.
  const bool saved = FRefreshingTree;
  FRefreshingTree = true;
  struct TRestore {
    TfmBaseDBExplorer *E;
    bool Saved;
    ~TRestore() {
      E->FRefreshingTree = Saved;
      E->FpaProcess->hide();
    }
  } restore{this, saved};
  FpaProcess->show();
  FpaProcess->raise();
  FfrmWaiting->Start(QStringLiteral(" "));
  if (objectType == 41) {
    // The favourites are saved before the node is refreshed, the same order as in
    // RefreshAllDatabases and RebuildDatabaseNode, which delete the children right afterwards.
    SaveFavoriteObjects(db);
    RefreshDatabaseNode(db, singleRefresh, forceRefresh, true, refreshSameNodes);
  } else {
    RefreshObjectTypeNode(objectType, db, forceRefresh, true, collChanged, refreshSameNodes,
                          singleRefresh);
  }
}

void TfmBaseDBExplorer::RefreshObjectType(int objectType, TExplorerObject *object) {
  // Type 29 is the favourites folder, which is not refreshed from here.
  if (objectType == 29 || !object)
    return;
  RefreshObjects(objectType, object->Database(), true, true, true, true);
}

TTreeListNode *TfmBaseDBExplorer::GetObjectNode(TManagerDatabase *db, int imgIndex,
                                                const QString &objNameSpace,
                                                const QString &displName) {
  if (!db)
    return nullptr;
  // A project database is looked up in the projects tree once that tree exists, and in the main
  // tree otherwise.
  TExplorerTree *tree =
      Server()->IsProjectDatabase(db) && FProjectsTree ? FProjectsTree.data() : FMainTree;
  TTreeListNode *folder =
      GetObjectRootNode(tree, db, ImageIndexToObjectType(imgIndex), objNameSpace);
  // An empty display name asks for the folder itself. A name that no child carries gives null, so
  // a caller can tell the two cases apart.
  if (!folder || displName.isEmpty())
    return folder;
  for (int i = 0; i < folder->Count(); ++i) {
    TExplorerObject *eo = NodeObject(folder->Items(i));
    if (!eo)
      continue;
    QString name;
    GetObjectNodeDisplayName(eo, name);
    if (name == displName)
      return folder->Items(i);
  }
  return nullptr;
}

void TfmBaseDBExplorer::GetObjectNodeDisplayName(TExplorerObject *object, QString &name) {
  name = object ? object->DisplayName() : QString();
}

// Differs from GetObjectNode in two ways: it searches only the main tree, and an empty display
// name gives null instead of the folder.
TTreeListNode *TfmBaseDBExplorer::FindObjectNode(int imgIndex, TManagerDatabase *db,
                                                 const QString &nameSpace,
                                                 const QString &displName) {
  if (!db || displName.isEmpty())
    return nullptr;
  TTreeListNode *folder =
      GetObjectRootNode(FMainTree, db, ImageIndexToObjectType(imgIndex), nameSpace);
  if (!folder)
    return nullptr;
  for (int i = 0; i < folder->Count(); ++i)
    if (TExplorerObject *eo = NodeObject(folder->Items(i)); eo && eo->DisplayName() == displName)
      return folder->Items(i);
  return nullptr;
}

void TfmBaseDBExplorer::RefreshSubObjects(const QString &displName, int imgIndex,
                                          TManagerDatabase *db) {
  TBaseServer *server = Server();
  // The folder depends on the name space, which is taken out of the display name only for kinds
  // that live in one; for the others it stays empty.
  const QString nameSpace = server->IsInNameSpace(db, imgIndex, false)
                                ? server->GetNameSpaceFromDisplayName(db, imgIndex, displName)
                                : QString();
  if (TTreeListNode *node = GetObjectNode(db, imgIndex, nameSpace, displName))
    RefreshSubObjectsOfNode(node);
}

void TfmBaseDBExplorer::RefreshSubObjectsOfNode(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  // Nodes without an object and kinds without sub-objects are passed over, so callers may hand in
  // what GetObjectNode found.
  if (!eo || !Server()->HasSubObjects(eo->ObjType(), false))
    return;
  Server()->RefreshNodeSubObjects(ExplorerNode(node), nullptr);
  MainTreeNodeChanged(node);
  RefreshFavoriteObjectCopies(eo);
}

void TfmBaseDBExplorer::FindFavoriteObjectCopies(QList<TTreeListNode *> &list, TManagerDatabase *db,
                                                 const QString &fullName, int imgIndex) {
  list.clear();
  TTreeListNode *folder = GetObjectRootNode(FMainTree, db, 29, QString());
  if (!folder)
    return;
  // Image 8 marks a folder inside the favourites: it is descended into and is never a match
  // itself, so copies are found at any depth. The image of a child is reduced by GetBaseImageIndex
  // before it is compared, therefore imgIndex has to be a base index.
  std::function<void(TTreeListNode *)> walk = [&](TTreeListNode *parent) {
    for (int i = 0; i < parent->Count(); ++i) {
      TTreeListNode *child = parent->Items(i);
      if (child->ImageIndex() == 8) {
        walk(child);
        continue;
      }
      TExplorerObject *eo = NodeObject(child);
      if (eo && GetBaseImageIndex(child->ImageIndex()) == imgIndex && eo->FullName() == fullName)
        list.append(child);
    }
  };
  walk(folder);
}

void TfmBaseDBExplorer::RefreshFavoriteObjectCopies(TExplorerObject *object) {
  if (!object || !object->Database())
    return;
  // All copies are collected before the first one is refreshed, so the walk never runs over nodes
  // whose children are being rebuilt.
  QList<TTreeListNode *> copies;
  FindFavoriteObjectCopies(copies, object->Database(), object->FullName(), object->ObjType());
  for (TTreeListNode *copy : copies) {
    Server()->RefreshNodeSubObjects(ExplorerNode(copy), nullptr);
    MainTreeNodeChanged(copy);
  }
}

void TfmBaseDBExplorer::UpdateObjectState(TMetaNamedItem *object) {
  if (!object)
    return;
  TBaseServer *server = Server();
  // A temporary explorer object works out the display name and name space under which the tree
  // lists the metadata object. Both are copied out before it is released.
  auto eo = NewExplorerObject();
  eo->CreateByObj(object);
  const QString displayName = eo->DisplayName();
  const QString nameSpace = eo->NameSpace();
  TManagerDatabase *db = eo->Database();
  eo.reset();
  if (TTreeListNode *node =
          FindObjectNode(server->GetObjectImgIndex(object, false), db, nameSpace, displayName))
    RefreshNodeOfObject(object, node);
}

// The image is asked for with true here, while UpdateObjectState asks with false to find the
// folder: the node is looked up by one index and may show another.
void TfmBaseDBExplorer::RefreshNodeOfObject(TMetaNamedItem *object, TTreeListNode *node) {
  SetNodeImage(node, Server()->GetObjectImgIndex(object, true));
  MainTreeNodeChanged(node);
  RefreshFavoriteObjectCopies(NodeObject(node));
}

// Expects a node that already carries its new text and icon. It puts the old ones back for
// NodeDeleted and then the new ones for NodeAdded: for a rename from T1 to T2, the removal sees T1
// and the addition sees T2. An empty oldName or an oldIcon of -1000 means that this part did not
// change.
void TfmBaseDBExplorer::NodeChanged(TTreeListNode *node, const QString &oldName, int oldIcon) {
  if (!node)
    return;
  const QString newText = node->Text();
  const int newIcon = node->ImageIndex();
  if (!oldName.isEmpty())
    node->SetText(oldName);
  if (oldIcon != -1000)
    SetNodeImage(node, oldIcon);
  NodeDeleted(node, false);
  node->SetText(newText);
  SetNodeImage(node, newIcon);
  NodeAdded(node);
}

void TfmBaseDBExplorer::RefreshAllDatabases() {
  for (TManagerDatabase *db : RegisteredDatabases()) {
    if (!db->Active())
      continue;
    TTreeListNode *node = GetDBRootNode(FMainTree, db);
    if (!node)
      continue;
    SaveFavoriteObjects(db);
    node->DeleteChildren();
    RefreshDatabaseNode(db, true, false, true, false);
  }
  // Called directly, so the details panel follows the rebuilt nodes without waiting for the timer.
  ChangeTimerTimer();
}

void TfmBaseDBExplorer::RefreshObjectRootNodes() {
  if (!FTabs)
    return;
  TBaseServer *server = Server();
  QHash<int, QString> cache;
  // The names are cached for one call only, so the next call asks the server again. Images outside
  // 0 to 511 bypass the cache.
  auto plural = [&](int image) {
    if (image < 0 || image > 511)
      return server->GetObjectNames(image);
    auto it = cache.find(image);
    if (it == cache.end())
      it = cache.insert(image, server->GetObjectNames(image));
    return *it;
  };
  // Covers one level of siblings and goes down only through folders with image 8. For other nodes
  // the first child decides: if it is an object folder, all children get new captions.
  std::function<void(TTreeListNode *)> ruleA = [&](TTreeListNode *node) {
    for (TTreeListNode *n = node; n; n = n->GetNextSibling()) {
      if (n->ImageIndex() == 8) {
        ruleA(n->GetFirstChild());
        continue;
      }
      TTreeListNode *first = n->GetFirstChild();
      if (first && server->IsObjFolder(first->ImageIndex()))
        for (int i = 0; i < n->Count(); ++i)
          n->Items(i)->SetText(plural(n->Items(i)->ImageIndex()));
    }
  };
  // The caller passes the kind of the first node of a level, and it is applied to all siblings.
  // The recursion therefore enters only the first child; the loop reaches the rest.
  std::function<void(TTreeListNode *, TExplorerNodeKind)> ruleB = [&](TTreeListNode *node,
                                                                      TExplorerNodeKind kind) {
    if (!node)
      return;
    const int image = node->ImageIndex();
    TTreeListNode *parent = node->Parent();
    // These levels hold favourites or nodes inside a folder with image 8, so their children are
    // handed to ruleA.
    if ((kind == enkCategory && image == 29) ||
        (kind == enkSubItemCategory && parent && parent->ImageIndex() == 8) || image == 83) {
      if (kind != enkSubItemCategory)
        node->SetText(plural(image));
      ruleA(node->GetFirstChild());
      return;
    }
    for (TTreeListNode *n = node; n; n = n->GetNextSibling()) {
      // Images 225 and 226 are renamed whatever the kind of the level; image 10 keeps its text.
      const int im = n->ImageIndex();
      if (im == 225 || im == 226)
        n->SetText(server->GetObjectNames(im));
      else if ((kind == enkCategory || kind == enkSchemaCategory || kind == enkSubItemCategory) &&
               im != 10)
        n->SetText(plural(im));
      if (kind != enkSubItemCategory && n->Count())
        ruleB(n->GetFirstChild(), GetNodeKind(n->GetFirstChild()));
    }
  };
  for (int i = 0; i < GetTreeListCount(); ++i) {
    TExplorerTree *tree = GetTreeLists(i);
    if (!tree || !tree->Count())
      continue;
    tree->BeginUpdate();
    TTreeListNode *first = tree->Items(0);
    // The first node decides which rule serves the whole tree: category 29 means that the tree
    // shows favourites.
    if (GetNodeCategory(first) == 29)
      ruleA(first);
    else
      ruleB(first, GetNodeKind(first));
    tree->EndUpdate();
  }
}
