// Building and finding the nodes of registered databases: database and host
// nodes, the folder of every object kind, schema nodes, the special folders,
// single objects added and removed, and hiding disconnected databases.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/NavBar.h"
#include "shell/WaitingFm.h"
#include "explorer/ExplorerDatabase.h"

#include <QTimer>

namespace {

// Without application settings the host level counts as switched off, so databases then sit at the
// top level of the tree.
bool ShowHostsOption() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->DBExplorer()->ShowHosts();
}

// Restores a flag on every way out.
class TFlagScope {
public:
  // The old value is saved before the new one is set, so nested scopes each put back what they
  // found. The flag is held by reference and must outlive the scope.
  TFlagScope(bool &flag, bool value) : FFlag(flag), FSaved(flag) { flag = value; }
  ~TFlagScope() { FFlag = FSaved; }

private:
  bool &FFlag;
  bool FSaved;
};

// Both orders use the locale's collation. The insensitive one lowers both sides first, so "Ab" and
// "aB" compare as equal there. SearchChildSorted and the placing of new schemas share this
// function.
int CompareText(const QString &a, const QString &b, bool caseSensitive) {
  return caseSensitive ? a.localeAwareCompare(b) : a.toLower().localeAwareCompare(b.toLower());
}

} // namespace

// --- binding nodes -------------------------------------------------------------------

std::unique_ptr<TExplorerObject> TfmBaseDBExplorer::CreateDatabaseNodeObject(const QString &alias) {
  // Gives null when there is no server, no repository or no database of that alias.
  // InitDatabaseNode hands that null on to the node, which is why other methods here check the
  // result of NodeObject before using it.
  TBaseServer *server = Server();
  TMetaRepository *repository = server ? server->Repository() : nullptr;
  TManagerDatabase *db = repository ? repository->Databases()->FindByAlias(alias, false) : nullptr;
  if (!db)
    return nullptr;
  auto eo = NewExplorerObject();
  eo->CreateWithInit(db, eoDatabase, alias, QString(), QString(), QString(), QString(), -1);
  eo->SetErroneous(db->Erroneous() ? ekBad : ekGood);
  return eo;
}

void TfmBaseDBExplorer::InitDatabaseNode(TTreeListNode *node, TManagerDatabase *db) {
  if (!node || !db)
    return;
  node->SetText(db->Alias());
  SetNodeObject(node, CreateDatabaseNodeObject(db->Alias()));
  UpdateDatabaseNodeImage(node, db);
}

// The caption has to come from GetDatabaseHostDisplayName, because FindHostNode recognizes a host
// by that text and its image alone.
void TfmBaseDBExplorer::InitHostNode(TTreeListNode *node, TManagerDatabase *db) {
  if (!node || !db)
    return;
  node->SetText(GetDatabaseHostDisplayName(db));
  auto eo = NewExplorerObject();
  eo->CreateForHost(db->Host(), db->Port(), db->DBConnectionType());
  SetNodeObject(node, std::move(eo));
  SetNodeImage(node, Server()->GetHostImgIndex(db->DBConnectionType()));
}

// Looks at the top level only. The caption is compared without regard to case, so databases whose
// host names differ only in case share one host node.
TTreeListNode *TfmBaseDBExplorer::FindHostNode(TExplorerTree *tree, TManagerDatabase *db) {
  if (!tree || !db)
    return nullptr;
  const QString caption = GetDatabaseHostDisplayName(db);
  for (int i = 0; i < tree->Count(); ++i) {
    TTreeListNode *node = tree->Items(i);
    if (IsHostImageIndex(node->ImageIndex()) &&
        node->Text().compare(caption, Qt::CaseInsensitive) == 0)
      return node;
  }
  return nullptr;
}

TTreeListNode *TfmBaseDBExplorer::FindDatabaseNodeInRow(TTreeListNode *parent,
                                                        TManagerDatabase *db) {
  // The first node left in the row decides how the whole row is read: as hosts, as databases or as
  // something unknown. Folders are left out beforehand so that one standing in front cannot
  // mislead that decision.
  QList<TTreeListNode *> row;
  for (int i = 0; i < parent->Count(); ++i) {
    TTreeListNode *node = parent->Items(i);
    TExplorerObject *eo = NodeObject(node);
    if (eo && eo->ObjType() == eoFolder)
      continue;
    row.append(node);
  }
  // A host without children, or a row made of folders only, is an ordinary "not found" and must
  // not reach the exception below.
  if (row.isEmpty())
    return nullptr;
  // A row of hosts is searched one level deeper, host by host, and the first hit ends the search.
  // Nodes of another kind between the hosts are skipped.
  if (IsHostImageIndex(row.first()->ImageIndex())) {
    for (TTreeListNode *host : row)
      if (IsHostImageIndex(host->ImageIndex()))
        if (TTreeListNode *found = FindDatabaseNodeInRow(host, db))
          return found;
    return nullptr;
  }
  // The explorer object decides where there is one; the image is consulted only for nodes that
  // carry none.
  auto isDatabase = [](TTreeListNode *node) {
    TExplorerObject *eo = NodeObject(node);
    return eo ? eo->ObjType() == eoDatabase
              : IsDatabaseImageIndex(node->ImageIndex()) || node->ImageIndex() == 398 ||
                    node->ImageIndex() == 399;
  };
  // Neither hosts nor databases: the tree is rooted at something else. This throws instead of
  // returning null, so callers that try arbitrary trees have to catch it, as
  // DeleteDisconnectedNodes does. The message shows 0 for a node without an object.
  if (!isDatabase(row.first())) {
    TExplorerObject *eo = NodeObject(row.first());
    throw Exception(QStringLiteral("Unknown object type in Node: %1").arg(eo ? eo->ObjType() : 0));
  }
  return PickDatabaseNode(row, db, isDatabase);
}

TTreeListNode *TfmBaseDBExplorer::GetDBRootNode(TExplorerTree *tree, TManagerDatabase *db) {
  if (!tree || !db || tree->Count() == 0)
    return nullptr;
  // The host with the database's own caption is tried first. When it is missing or doesn't hold
  // the database, the whole top level is searched, which also covers trees that list databases
  // without hosts.
  if (TTreeListNode *host = FindHostNode(tree, db))
    if (TTreeListNode *found = FindDatabaseNodeInRow(host, db))
      return found;
  return FindDatabaseNodeInRow(tree->Root(), db);
}

TTreeListNode *TfmBaseDBExplorer::GetDatabaseParentNode(TManagerDatabase *db) {
  // Null tells the caller to put the database at the top level. With hosts shown, a missing host
  // node is created here, so calling this can change the main tree.
  if (!ShowHostsOption())
    return nullptr;
  TTreeListNode *host = FindHostNode(FMainTree, db);
  if (!host) {
    host = FMainTree->Add();
    InitHostNode(host, db);
  }
  return host;
}

// --- finding children -------------------------------------------------------------

TTreeListNode *TfmBaseDBExplorer::FindChildByImage(TTreeListNode *parent, int image) {
  // A null parent is accepted so that lookups can be nested: in GetObjectRootNode a missing schema
  // simply makes the folder inside it null too.
  if (!parent)
    return nullptr;
  for (int i = 0; i < parent->Count(); ++i)
    if (IsSameImage(parent->Items(i)->ImageIndex(), image))
      return parent->Items(i);
  return nullptr;
}

TTreeListNode *TfmBaseDBExplorer::SearchChildSorted(TTreeListNode *parent, const QString &text,
                                                    bool caseSensitive) {
  // A binary search that only works if the children are sorted in the order asked for; in another
  // order it can miss a text that is there. With no children high starts at -1 and the loop never
  // runs.
  int low = 0;
  int high = parent->Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    TTreeListNode *node = parent->Items(middle);
    const int c = CompareText(text, node->Text(), caseSensitive);
    if (c == 0)
      return node;
    if (c < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return nullptr;
}

TTreeListNode *TfmBaseDBExplorer::FindChildByText(TTreeListNode *parent, const QString &text) {
  if (!parent)
    return nullptr;
  // The children may be sorted either way, so the default order is tried first and then the other
  // one. The last pass goes through all children for the exact text and finds it even where
  // neither order holds.
  const bool caseSensitive = IsDefCaseSensSort();
  if (TTreeListNode *node = SearchChildSorted(parent, text, caseSensitive))
    return node;
  if (TTreeListNode *node = SearchChildSorted(parent, text, !caseSensitive))
    return node;
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Text() == text)
      return parent->Items(i);
  return nullptr;
}

bool TfmBaseDBExplorer::ChildrenSortedCaseSensitively(TTreeListNode *folder,
                                                      TTreeListNode *except) {
  // The children's own order decides: a folder sorted without regard to case
  // stays so.
  const bool byDefault = IsDefCaseSensSort();
  // The first neighbouring pair that breaks the default order proves the other one. With a
  // case-sensitive default, "alpha" before "Zeta" is out of order, as "Z" sorts before "a", so the
  // answer is false. With fewer than two children to compare, the default stands.
  const Qt::CaseSensitivity cs = byDefault ? Qt::CaseSensitive : Qt::CaseInsensitive;
  TTreeListNode *previous = nullptr;
  for (int i = 0; i < folder->Count(); ++i) {
    TTreeListNode *child = folder->Items(i);
    // The node about to be moved may stand in the wrong place after a renaming and would falsify
    // the result.
    if (child == except)
      continue;
    if (previous && previous->Text().compare(child->Text(), cs) > 0)
      return !byDefault;
    previous = child;
  }
  return byDefault;
}

void TfmBaseDBExplorer::MoveNodeToItsNamePlace(TTreeListNode *node) {
  if (!node)
    return;
  // A tab rooted at the node's folder shows it at its top level.
  TTreeListNode *parent = node->Parent() ? node->Parent() : node->TreeList()->Root();
  // The order is read from the siblings without the node itself, then the first sibling with a
  // greater name becomes the place to insert before.
  const Qt::CaseSensitivity cs =
      ChildrenSortedCaseSensitively(parent, node) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  TTreeListNode *before = nullptr;
  for (int i = 0; i < parent->Count() && !before; ++i) {
    TTreeListNode *sibling = parent->Items(i);
    if (sibling != node && sibling->Text().compare(node->Text(), cs) > 0)
      before = sibling;
  }
  // Both positions are counted with the node still in its old place. For a node at index 2 whose
  // next greater sibling is at 3, the target is 3, which is index + 1, so it already stands right.
  // A last node without a greater sibling stays put in the same way.
  const int at = before ? before->Index() : parent->Count();
  if (at == node->Index() || at == node->Index() + 1)
    return;
  // The tree's focus and selection move with the node.
  if (before)
    node->MoveTo(before, tlamInsert);
  else
    node->MoveTo(parent, tlamAddChild);
}

// --- folders ---------------------------------------------------------------------------

std::unique_ptr<TExplorerObject> TfmBaseDBExplorer::CreateFolderObject(TManagerDatabase *db,
                                                                       const QString &nameSpace) {
  // A folder's object has no name of its own. It carries the database and the schema, and the
  // schema is empty for a folder directly below the database.
  auto eo = NewExplorerObject();
  eo->CreateWithInit(db, eoFolder, QString(), QString(), nameSpace, QString(), QString(), -1);
  return eo;
}

void TfmBaseDBExplorer::FillFolderNode(TTreeListNode *node, TManagerDatabase *db, int itemImage,
                                       const QString &nameSpace) {
  // The argument is the image of the items, not of the folder. The type code derived from it leads
  // to the folder's image, by which FindChildByImage later recognizes the node.
  const int code = ExplorerObjectType(itemImage);
  node->SetText(Server()->GetObjectNames(itemImage));
  SetNodeImage(node, ExplorerFolderImage(code));
  SetNodeObject(node, CreateFolderObject(db, nameSpace));
}

TTreeListNode *TfmBaseDBExplorer::GetObjectRootNode(TExplorerTree *tree, TManagerDatabase *db,
                                                    int objectType, const QString &nameSpace) {
  if (!db || !tree || tree->Count() == 0)
    return nullptr;
  TBaseServer *server = Server();
  const int item = ExplorerItemImage(objectType);
  const int folder = ExplorerFolderImage(objectType);
  // Type 41 is the schema kind itself; its folder hangs directly below the database even where
  // other kinds live in schemas.
  const bool inSchemas = objectType != 41 && server->IsInNameSpace(db, item, false);
  // A kind kept in schemas has one folder per schema, so without a schema name there is no single
  // folder to return.
  if (nameSpace.isEmpty() && inSchemas)
    return nullptr;
  const int schemaFolder = GetSchemaFolderImage();
  // The way down from a database is either one step, to the folder, or three: the schemas folder,
  // the schema by name, the folder in it. Any missing step gives null.
  auto inParent = [&](TTreeListNode *parent) -> TTreeListNode * {
    if (!inSchemas)
      return FindChildByImage(parent, folder);
    TTreeListNode *schemas = FindChildByImage(parent, schemaFolder);
    return FindChildByImage(FindChildByText(schemas, nameSpace), folder);
  };
  TTreeListNode *first = tree->Items(0);
  const int firstType = ImageIndexToObjectType(first->ImageIndex());
  // These trees list databases, so the database node has to be located first. A tab's tree may be
  // rooted further down, and then its first node tells which level the root stands for.
  if (tree == FMainTree || tree == FProjectsTree || firstType == 0 || firstType == 6 ||
      first->ImageIndex() == 185)
    return inParent(GetDBRootNode(tree, db));
  switch (GetNodeKind(first)) {
  case enkCategory:
    // The top level shows the folders of a database, so the root takes the place of the database
    // node.
    return inParent(tree->Root());
  case enkItem:
    // The top level lists schemas, so the root takes the place of the schemas folder and the
    // search goes on by schema name.
    if (inSchemas && first->ImageIndex() == 63)
      return FindChildByImage(FindChildByText(tree->Root(), nameSpace), folder);
    return nullptr;
  case enkSchemaCategory: {
    // The top level shows the folders of one schema. No node carries that schema's name, so the
    // last entry of the tab's path has to confirm that it is the one asked for.
    TTabItem *tab = TabOfTree(tree);
    if (tab && !tab->Path().isEmpty() && tab->Path().last().Image == 63 &&
        tab->Path().last().Text == nameSpace)
      return FindChildByImage(tree->Root(), folder);
    return nullptr;
  }
  default:
    return nullptr;
  }
}

TTreeListNode *TfmBaseDBExplorer::CreateObjectRootNode(TExplorerTree *tree, TManagerDatabase *db,
                                                       const QString &nameSpace, int objectType) {
  // Does not look for an existing folder: callers ask GetObjectRootNode or search the parent
  // first, otherwise the folder would appear twice.
  TTreeListNode *dbNode = GetDBRootNode(tree, db);
  if (!dbNode)
    return nullptr;
  const int item = ExplorerItemImage(objectType);
  const bool inSchemas = objectType != 41 && Server()->IsInNameSpace(db, item, false);
  // A schema name must be given exactly when the kind lives in schemas. A schema kind without a
  // name makes this true == true, a plain kind with a name false == false, and both are refused.
  if (inSchemas == nameSpace.isEmpty())
    return nullptr;
  TTreeListNode *parent = dbNode;
  if (!nameSpace.isEmpty()) {
    // A missing schema is created below, but the folder of schemas has to exist already.
    TTreeListNode *schemas = FindChildByImage(dbNode, GetSchemaFolderImage());
    if (!schemas)
      return nullptr;
    TTreeListNode *schema = nullptr;
    for (int i = 0; i < schemas->Count() && !schema; ++i)
      if (schemas->Items(i)->Text() == nameSpace)
        schema = schemas->Items(i);
    if (!schema) {
      const bool caseSensitive = IsDefCaseSensSort();
      // The new schema goes before the first one that sorts after it, or to the end. Adding "B" to
      // "A" and "C" stops at index 1. This keeps the row usable for SearchChildSorted.
      int at = schemas->Count();
      for (int i = 0; i < schemas->Count(); ++i)
        if (CompareText(schemas->Items(i)->Text(), nameSpace, caseSensitive) > 0) {
          at = i;
          break;
        }
      schema = schemas->InsertChild(at);
      schema->SetText(nameSpace);
      SetNodeImage(schema, 63);
      auto eo = NewExplorerObject();
      eo->CreateWithInit(db, eoSchema, nameSpace, QString(), QString(), QString(), QString(), -1);
      SetNodeObject(schema, std::move(eo));
    }
    parent = schema;
  }
  TTreeListNode *node = parent->AddChild();
  FillFolderNode(node, db, item, nameSpace);
  return node;
}

// --- building a connected database ---------------------------------------------------

void TfmBaseDBExplorer::ShowLoadingProgress(const QString &text, int count) {
  // Only a visible panel is updated. RefreshDatabaseNode shows it for a static refresh or a
  // reload, and on a quick connect these calls do nothing. A negative count means that the number
  // is unknown and is left out of the text.
  if (FpaProcess->isHidden())
    return;
  if (count < 0)
    FfrmWaiting->Start(GetMessageStringFmt(QStringLiteral("sLoadingFmt"),
                                           QStringLiteral("Loading %s..."), {text}));
  else
    FfrmWaiting->Start(GetMessageStringFmt(QStringLiteral("sLoadingObject"),
                                           QStringLiteral("Loading %s... (%d)"), {text, count}));
}

void TfmBaseDBExplorer::RefreshDatabaseNode(TManagerDatabase *db, bool addSpecialFolders,
                                            bool reload, bool refreshWindows, bool keep) {
  if (!db)
    return;
  // Holds for the whole refresh and is put back even when one of the steps throws.
  TFlagScope refreshing(FRefreshingTree, true);
  FSkipRefreshErrorMessages = false;
  TWaitCursor wait;
  TBaseServer *server = Server();
  // A kind of server that doesn't offer this must not keep the database from being shown.
  try {
    server->SaveDBPaths(db);
  } catch (const EServerKindNotAvailable &) {
  }
  // Closes the panel on every way out. It is declared before the update scope and so runs after
  // it: the tree is released first, then the panel disappears.
  struct TPanelScope {
    TfmBaseDBExplorer *E;
    ~TPanelScope() {
      E->FfrmWaiting->Stop();
      E->FpaProcess->hide();
    }
  } panel{this};
  if (DBStaticRefreshOnConnect(db) || reload) {
    FpaProcess->show();
    FpaProcess->raise();
    FfrmWaiting->Start(GetMessageStringFmt(QStringLiteral("sRefreshingFmt"),
                                           QStringLiteral("Refreshing %s"), {db->Alias()}));
    BeforeRefreshDatabase(db, !keep);
  }
  BeginFillTasks();
  FMainTree->BeginUpdate();
  // Undoes the two calls above in reverse order, also after an exception; otherwise the tree would
  // stay locked against repainting.
  struct TUpdateScope {
    TfmBaseDBExplorer *E;
    ~TUpdateScope() {
      E->FMainTree->EndUpdate();
      E->EndFillTasks();
    }
  } update{this};

  QList<int> kinds;
  server->FillDBObjectTypes(db, kinds, false, false);
  const QList<int> hidden = DBTreeHiddenObjs(db);
  // Schemas go first because the folders of the kinds kept in them are created inside the schema
  // nodes. Taking 63 out of the list prevents a second refresh, which would delete those folders
  // again.
  if (DBTreeBySchemas(db) && kinds.contains(63)) {
    RefreshObjectTypeNode(41, db, reload, refreshWindows, false, keep, false);
    kinds.removeAll(63);
  }
  for (int image : kinds)
    if (!hidden.contains(image))
      RefreshObjectTypeNode(ExplorerObjectType(image), db, reload, refreshWindows, false, keep,
                            false);
  if (!hidden.contains(32))
    RefreshObjectTypeNode(31, db, reload, refreshWindows, false, keep, false);

  if (addSpecialFolders && !server->IsProjectDatabase(db)) {
    struct TSpecial {
      int Image;
      int Code;
    };
    // Image and type code are paired by hand: the image is checked against the hidden kinds and
    // names the progress text, the code selects the folder to fill.
    for (const TSpecial &special :
         {TSpecial{187, 111}, TSpecial{29, 29}, TSpecial{375, 170}, TSpecial{377, 177}}) {
      if (hidden.contains(special.Image))
        continue;
      ShowLoadingProgress(server->GetObjectNames(special.Image), -1);
      if (special.Code != 111) {
        RefreshSpecialFolder(special.Code, db, reload);
        continue;
      }
      // A broken store of favorite queries never stops the rest.
      try {
        RefreshSpecialFolder(special.Code, db, reload);
      } catch (const std::exception &) {
        ShowError(ExceptionMessage(std::current_exception()));
      }
    }
  }
  if (FTabs->Count() > 1) {
    ShowLoadingProgress(GetMessageString(QStringLiteral("sTabs"), QStringLiteral("Tabs")), -1);
    RefreshTabsOfDatabase(db);
  }
  AfterRefreshDatabase(db);
}

// The path of a node as texts and images from the top level down.
static QList<TPathEntry> NodePathOf(TTreeListNode *node) {
  // Each parent is put in front, so a table yields for example host, database, folder, table. A
  // null node yields an empty path.
  QList<TPathEntry> path;
  for (TTreeListNode *n = node; n; n = n->Parent())
    path.prepend({n->Text(), n->ImageIndex()});
  return path;
}

static TTreeListNode *NodeOfPath(TTreeList *tree, const QList<TPathEntry> &path) {
  // Follows the path as far as it still exists and returns the deepest node reached. If the last
  // entry has vanished, its folder is returned. Null comes back only when the path is empty or its
  // first entry is missing. Text and image must both match, as a folder and another node may share
  // a caption.
  TTreeListNode *parent = tree->Root();
  TTreeListNode *found = nullptr;
  for (const TPathEntry &entry : path) {
    found = nullptr;
    for (int i = 0; i < parent->Count(); ++i)
      if (parent->Items(i)->Text() == entry.Text && parent->Items(i)->ImageIndex() == entry.Image) {
        found = parent->Items(i);
        break;
      }
    if (!found)
      return parent == tree->Root() ? nullptr : parent;
    parent = found;
  }
  return found;
}

void TfmBaseDBExplorer::RefreshObjectTypeNode(int objectType, TManagerDatabase *db, bool reload,
                                              bool refreshWindows, bool forceDetails,
                                              bool refreshSubObjects, bool hidePanel) {
  if (!db)
    return;
  TBaseServer *server = Server();
  const int item = ExplorerItemImage(objectType);
  if (item == 186 || item == 187 || item == 224)
    return; // the favorites store fills its folder itself
  if (item == 374 || item == 375 || item == 376 || item == 377 || item == 393)
    return; // script folders list their files themselves
  if (item == 32 && server->IsProjectDatabase(db))
    return;
  // For a kind kept in schemas the folder below is the one of all schemas, and the kind is
  // refreshed in every schema at once.
  const bool inSchemas = objectType != 41 && server->IsInNameSpace(db, item, false);
  TTreeListNode *dbNode = GetDBRootNode(FMainTree, db);
  if (!dbNode)
    return;
  TTreeListNode *folder = inSchemas ? FindChildByImage(dbNode, GetSchemaFolderImage())
                                    : GetObjectRootNode(FMainTree, db, objectType, QString());
  // For a kind in schemas the schemas folder itself is created here, hence type 41; the folders
  // inside the schemas follow further down.
  if (!folder)
    folder = CreateObjectRootNode(FMainTree, db, QString(), inSchemas ? 41 : objectType);
  if (!folder)
    return;
  const bool wasExpanded = folder->Expanded();
  TRefreshableMetaCollection *coll = server->GetItemsByQDOType(objectType, db);
  const bool statically = DBStaticRefreshOnConnect(db);
  // Without a reload, a static refresh or names loaded earlier, nothing is read now. The folder is
  // only marked as having children, so that it can be expanded and loaded then.
  if (!(reload || (coll && coll->RefreshedNames()) || statically)) {
    if (!inSchemas)
      folder->SetHasChildren(true);
    return;
  }
  TWaitCursor wait;
  struct TPanelScope {
    TfmBaseDBExplorer *E;
    bool Hide;
    // RefreshDatabaseNode passes false because it calls this once per kind and closes the panel
    // itself after the last one.
    ~TPanelScope() {
      if (Hide) {
        E->FfrmWaiting->Stop();
        E->FpaProcess->hide();
      }
    }
  } panel{this, hidePanel};
  // The loop over the schemas below needs their nodes, so a folder not yet opened is loaded first.
  if (inSchemas && objectType != 41 && !IsNodeFilled(folder))
    LoadNodeChildren(folder);

  TExplorerTree *tree = FMainTree;
  TTreeListNode *focused = tree->FocusedNode();
  QList<TPathEntry> focusedPath;
  if (focused) {
    // The path is kept as texts and images because the focused node may be deleted below and its
    // pointer would then be dangling.
    focusedPath = NodePathOf(focused);
    // Moved up before the deletion so that the focus never rests on a node that is going away.
    if (focused->HasAsParent(folder))
      tree->SetFocusedNode(folder);
  }
  const int folderImage = ExplorerFolderImage(objectType);
  QList<TTreeListNode *> folders;
  if (inSchemas) {
    for (int i = 0; i < folder->Count(); ++i) {
      TTreeListNode *schema = folder->Items(i);
      TTreeListNode *kindFolder = FindChildByImage(schema, folderImage);
      // An existing folder is emptied and kept, so its node remains valid. A new one is made only
      // where the schema can hold this kind.
      if (kindFolder) {
        kindFolder->DeleteChildren();
      } else if (server->CanSchemaContainObjects(db, schema->Text(), item)) {
        kindFolder = schema->AddChild();
        FillFolderNode(kindFolder, db, item, schema->Text());
      }
      if (kindFolder)
        folders.append(kindFolder);
    }
  } else {
    folder->DeleteChildren();
    folders.append(folder);
  }
  // An empty report directory is settled before the folder is filled: first the last one used,
  // then the server's default. If the server kind has no default, it stays empty.
  if (objectType == 31 && DBStringSetting(db, "ReportDir").isEmpty()) {
    QString dir = DBStringSetting(db, "ReportLastDir");
    if (dir.isEmpty())
      try {
        dir = server->GetDefReportFolder(db->Alias());
      } catch (const EServerKindNotAvailable &) {
      }
    SetDBStringSetting(db, "ReportDir", dir);
  }
  ShowLoadingProgress(server->GetObjectNames(item), -1);
  // Details are read on demand of the caller, or on a reload if the options ask for it; a plain
  // connect reads none.
  const bool details = forceDetails || (reload && ReloadObjectsOnRefresh());
  FillObjectNodes(folder, coll, details, item);

  if (objectType == 41 && !statically) {
    // Every schema shows the folders of the kinds it can hold, loaded on expanding.
    QList<int> kinds;
    server->FillDBObjectTypes(db, kinds, false, false);
    for (int i = 0; i < folder->Count(); ++i) {
      TTreeListNode *schema = folder->Items(i);
      for (int kind : kinds) {
        // The schema kind itself and kinds outside schemas get no folder here; neither do kinds
        // this schema cannot hold.
        if (kind == 63 || !server->IsInNameSpace(db, kind, false) ||
            !server->CanSchemaContainObjects(db, schema->Text(), kind))
          continue;
        // Present folders are left alone, so a repeated refresh adds no second one.
        if (FindChildByImage(schema, ExplorerFolderImage(ExplorerObjectType(kind))))
          continue;
        TTreeListNode *kindFolder = schema->AddChild();
        FillFolderNode(kindFolder, db, kind, schema->Text());
        kindFolder->SetHasChildren(true);
      }
    }
  }
  // The object-list windows of this kind refresh themselves once they exist.
  Q_UNUSED(refreshWindows);
  if (wasExpanded)
    folder->SetExpanded(true);
  if (refreshSubObjects) {
    // Object nodes whose parts were shown show them again; lazily loaded
    // ones stay so.
    for (TTreeListNode *kindFolder : folders)
      for (int i = 0; i < kindFolder->Count(); ++i) {
        TTreeListNode *node = kindFolder->Items(i);
        if (node->Count() > 0 && server->HasSubObjects(node->ImageIndex(), false)) {
          node->DeleteChildren();
          server->RefreshNodeSubObjects(ExplorerNode(node), nullptr);
          MainTreeNodeChanged(node);
        }
      }
  }
  // The tabs showing the folders follow their new content.
  for (TTreeListNode *kindFolder : folders)
    MainTreeNodeChanged(kindFolder);
  if (!focusedPath.isEmpty())
    if (TTreeListNode *again = NodeOfPath(tree, focusedPath)) {
      tree->SetFocusedNode(again);
      // A refreshed folder that kept the focus lists its new content below
      // the tree, and a focused database its folders' new counts; a node
      // focused inside the folder was focused anew already.
      if (folders.contains(again) || again == dbNode)
        ShowFocusedNodeDetails();
    }
}

void TfmBaseDBExplorer::RefreshSpecialFolder(int objectType, TManagerDatabase *db, bool reload) {
  if (!db)
    return;
  // This folder exists only for databases with VCEnabled set; for others it is not even created.
  if (objectType == 177 && !db->VCEnabled())
    return;
  TTreeListNode *folder = GetObjectRootNode(FMainTree, db, objectType, QString());
  if (!folder) {
    folder = CreateObjectRootNode(FMainTree, db, QString(), objectType);
    if (!folder)
      return;
    // A folder object is created without a name; a new special folder gets the database's script
    // directory instead.
    if (TExplorerObject *eo = NodeObject(folder))
      eo->SetName(DBScriptDir(db));
  }
  // Read before the filling replaces the children, and restored afterwards.
  const bool wasExpanded = folder->Expanded();
  FillUserFolder(folder, objectType, db);
  if (wasExpanded)
    folder->SetExpanded(true);
}

// --- single objects --------------------------------------------------------------------

bool TfmBaseDBExplorer::IsSameNodeName(TTreeListNode *node, const QString &name) {
  if (!node)
    return false;
  // The object's plain name is preferred, because the node's text comes from GetExplorerNodeText
  // and may differ from it.
  if (TExplorerObject *eo = NodeObject(node))
    return eo->Name() == name;
  return node->Text() == name;
}

void TfmBaseDBExplorer::AddObjectToObjectsTree(const QString &name, int objectType,
                                               const QString &fileName, int nodeImgIndex,
                                               const QString &nameSpace, TManagerDatabase *db) {
  // This object only carries the data to the overload below; InsertObjectNode builds the one the
  // node will own, so this one may end with the call.
  auto eo = NewExplorerObject();
  const int image = GetObjectTypeImageIndex(objectType);
  // a part of a table (a trigger) comes by its display name, "name on table"
  if (nameSpace.isEmpty() && Server()->IsSubObject(image))
    eo->CreateByDisplayName(db, image, name);
  else
    eo->CreateWithInit(db, image, name, QString(), nameSpace, QString(), QString(), -1);
  AddObjectToObjectsTree(eo.get(), nodeImgIndex, fileName);
}

void TfmBaseDBExplorer::AddObjectToObjectsTree(TMetaNamedItem *object, const QString &fileName) {
  if (!object)
    return;
  auto eo = NewExplorerObject();
  eo->CreateByObj(object);
  AddObjectToObjectsTree(eo.get(), Server()->GetObjectImgIndex(object, true), fileName);
}

void TfmBaseDBExplorer::AddObjectToObjectsTree(TExplorerObject *object, int nodeImgIndex,
                                               const QString &fileName) {
  if (!object || !object->Database())
    return;
  TManagerDatabase *db = object->Database();
  TBaseServer *server = Server();
  // Objects of a project database go to the projects tree if there is one, all others to the main
  // tree.
  TExplorerTree *tree =
      server->IsProjectDatabase(db) && FProjectsTree ? FProjectsTree.data() : FMainTree;
  // An explorer object's type is an image index here, whereas the folder lookup wants the type
  // code, hence the conversion.
  const int objectType = ImageIndexToObjectType(object->ObjType());
  TTreeListNode *folder = GetObjectRootNode(tree, db, objectType, object->NameSpace());
  if (!folder)
    return;
  // An unopened folder is loaded first. The loading may already bring in the new object, and the
  // name check below then prevents a duplicate.
  if (!IsNodeFilled(folder))
    LoadNodeChildren(folder);
  const QString name = object->DisplayNameWONameSpace();

  const bool caseSensitive = ChildrenSortedCaseSensitively(folder, nullptr);
  auto compare = [&](const QString &a, const QString &b) {
    return a.compare(b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
  };
  // In that order the first node not before the name is the same object or
  // the one the new node goes before.
  int low = 0, high = folder->Count();
  // With "A", "C", "D" and the new name "B", the middle is first 1 ("C"), then 0 ("A"), and the
  // search ends at 1: the node goes before "C". Ending at the count means that it is appended.
  while (low < high) {
    const int middle = (low + high) / 2;
    if (compare(folder->Items(middle)->Text(), name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  TTreeListNode *found = low < folder->Count() ? folder->Items(low) : nullptr;
  // An object already in the tree is left as it is, and neither the notification nor the timer
  // below is triggered.
  if (found && IsSameNodeName(found, object->Name()))
    return;
  const QString displayName =
      object->DisplayName().isEmpty() ? object->Name() : object->DisplayName();
  InsertObjectNode(folder, found, displayName, objectType, db, object->NameSpace(), nodeImgIndex,
                   fileName);
  if (object->ObjType() == 2)
    NotifyObjectChanged(object->Name(), 1);
  // The panel under the tree lists the folders with their counts, or the
  // folder's objects: it shows the new one after the change timer's interval.
  FChangeTimer->stop();
  FChangeTimer->start();
}

TTreeListNode *TfmBaseDBExplorer::InsertObjectNode(TTreeListNode *parentNode,
                                                   TTreeListNode *beforeNode,
                                                   const QString &displayName, int objectType,
                                                   TManagerDatabase *db, const QString &nameSpace,
                                                   int nodeImgIndex, const QString &fileName) {
  if (!parentNode)
    return nullptr;
  TBaseServer *server = Server();
  // The node to insert before counts only if it really is a child of the parent; otherwise, or
  // when it is null, the new node goes to the end.
  TTreeListNode *node = beforeNode && beforeNode->Parent() == parentNode
                            ? parentNode->InsertChild(beforeNode->Index())
                            : parentNode->AddChild();
  const int typeImage = GetObjectTypeImageIndex(objectType);
  // A negative image index asks for the ordinary image of the type.
  const int image = nodeImgIndex >= 0 ? nodeImgIndex : typeImage;
  SetNodeImage(node, image);
  QString name, args, parentName, parsedNameSpace, parentNameSpace;
  int parentImgIndex = -1;
  // Splits the display name into its parts. The schema found in it is not used for the node's
  // object: the one given by the caller counts.
  server->GetDisplayNameParts(db, typeImage, displayName, name, args, parentName, parsedNameSpace,
                              parentNameSpace, parentImgIndex);
  // Every node carries its explorer object; one made for a file records it.
  auto eo = NewExplorerObject();
  eo->CreateWithInit(db, typeImage, name, parentName, nameSpace, parentNameSpace, args,
                     parentImgIndex);
  eo->SetFileName(fileName);
  // The plain pointer is taken before ownership passes to the node, as eo is empty afterwards and
  // the text still has to come from the object.
  TExplorerObject *object = eo.get();
  SetNodeObject(node, std::move(eo));
  node->SetText(object->GetExplorerNodeText());
  // A new schema immediately gets the folders of the kinds it can hold. The lookups find it by its
  // text, so image, object and text must be set before this point.
  if (objectType == 41) {
    QList<int> kinds;
    server->FillDBObjectTypes(db, kinds, false, false);
    for (int kind : kinds) {
      const int code = ExplorerObjectType(kind);
      if (!server->IsInNameSpace(db, kind, false) ||
          !server->CanSchemaContainObjects(db, object->Name(), kind))
        continue;
      TTreeListNode *kindFolder = GetObjectRootNode(FMainTree, db, code, object->Name());
      if (!kindFolder)
        kindFolder = CreateObjectRootNode(FMainTree, db, object->Name(), code);
      TRefreshableMetaCollection *coll = server->GetItemsByQDOType(code, db);
      // Where the names of a kind are not loaded yet, the folder only gets its expand mark.
      if (kindFolder && (!coll || !coll->RefreshedNames()))
        kindFolder->SetHasChildren(true);
    }
  }
  if (server->HasSubObjects(image, false))
    RefreshSubObjectsOfNode(node);
  // Comes last, when the node is complete with image, object, text and parts.
  NodeAdded(node);
  return node;
}

TTreeListNode *TfmBaseDBExplorer::FindObjectInObjectsTree(const QString &objectName, int imgIndex,
                                                          TManagerDatabase *db) {
  if (!db)
    return nullptr;
  QString name, args, parentName, nameSpace, parentNameSpace;
  int parentImgIndex = -1;
  // The parts are needed only for the schema, which leads to the right folder. There the whole
  // display name is compared exactly, so the caller must pass it in the form the explorer object
  // produces.
  Server()->GetDisplayNameParts(db, imgIndex, objectName, name, args, parentName, nameSpace,
                                parentNameSpace, parentImgIndex);
  TTreeListNode *folder =
      GetObjectRootNode(FMainTree, db, ImageIndexToObjectType(imgIndex), nameSpace);
  // A missing folder ends the loop before it starts, giving null.
  for (int i = 0; folder && i < folder->Count(); ++i) {
    TExplorerObject *eo = NodeObject(folder->Items(i));
    if (eo && eo->DisplayName() == objectName)
      return folder->Items(i);
  }
  return nullptr;
}

void TfmBaseDBExplorer::RemoveObjectFromObjectsTree(const QString &objectName, int imgIndex,
                                                    TManagerDatabase *db) {
  if (TTreeListNode *node = FindObjectInObjectsTree(objectName, imgIndex, db))
    NodeDeleted(node);
}

void TfmBaseDBExplorer::RenameObjectInObjectsTree(const QString &oldName, const QString &newName,
                                                  int objectType, TManagerDatabase *db) {
  const int image = GetObjectTypeImageIndex(objectType);
  TTreeListNode *old = FindObjectInObjectsTree(oldName, image, db);
  // Left to the tree, the focus would stay on the row, which then holds
  // another object.
  const bool focused = old && FMainTree->FocusedNode() == old;
  // Removing and adding again, instead of changing the text, brings the node to the sorted place
  // of its new name. The old node must not be used after this call.
  RemoveObjectFromObjectsTree(oldName, image, db);
  AddObjectToObjectsTree(newName, objectType, QString(), image, QString(), db);
  if (focused)
    FocusAndSelectNode(FindObjectInObjectsTree(newName, image, db));
}

// --- adding databases ------------------------------------------------------------------

void TfmBaseDBExplorer::AddDatabaseToTree(TManagerDatabase *db, bool addTab) {
  if (!db)
    return;
  TTreeListNode *node = nullptr;
  FMainTree->BeginUpdate();
  // The update lock is released on the failure path too, before the exception goes on to the
  // caller.
  try {
    TTreeListNode *parent = GetDatabaseParentNode(db);
    node = parent ? parent->AddChild() : FMainTree->Add();
    InitDatabaseNode(node, db);
    if (ShowHostsOption() && parent)
      parent->SetExpanded(true);
  } catch (...) {
    FMainTree->EndUpdate();
    throw;
  }
  FMainTree->EndUpdate();
  if (addTab)
    CreateTabFromNode(node, db->Alias());
  // Tabs whose path begins at this host have their own trees and don't see the node added above,
  // so they are built anew.
  const QString hostCaption = GetDatabaseHostDisplayName(db);
  for (int i = 0; i < FTabs->Count(); ++i) {
    TTabItem *tab = FTabs->Items(i);
    if (!tab->Path().isEmpty() && IsHostImageIndex(tab->Path().first().Image) &&
        tab->Path().first().Text.compare(hostCaption, Qt::CaseInsensitive) == 0)
      InitTabTree(tab);
  }
  // The user may be looking at a tab: there the database's node in that tree gets the focus, not
  // the one in the main tree.
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focus = tree == FMainTree ? node : GetDBRootNode(tree, db);
  FocusAndSelectNode(focus);
}

// --- hiding disconnected databases -----------------------------------------------------

TTreeListNode *TfmBaseDBExplorer::RemovableDatabaseNode(TTreeListNode *node) {
  // A host goes together with its only database, so that no empty host remains. With two databases
  // below it, just the database's own node is returned.
  TTreeListNode *parent = node ? node->Parent() : nullptr;
  return parent && parent->Count() == 1 && IsHostImageIndex(parent->ImageIndex()) ? parent : node;
}

void TfmBaseDBExplorer::DeleteDisconnectedNodes(TExplorerTree *tree) {
  // Nodes are first collected and then deleted, so the searches run on an unchanged tree.
  const QList<TManagerDatabase *> dbs = RegisteredDatabases();
  QList<TTreeListNode *> doomed;
  for (TManagerDatabase *db : dbs) {
    if (db->Active())
      continue;
    TTreeListNode *node = nullptr;
    // A tab may show something other than hosts and databases, for which the search throws; such a
    // tree simply has nothing to remove here.
    try {
      node = GetDBRootNode(tree, db);
    } catch (const Exception &) {
    }
    if (!node)
      continue;
    node = RemovableDatabaseNode(node);
    // The same node must not be listed twice, since the second deletion would touch a node that is
    // already gone.
    if (!doomed.contains(node))
      doomed.append(node);
  }
  for (TTreeListNode *node : doomed)
    node->Delete();
  AfterHideDisconnected(tree);
}

void TfmBaseDBExplorer::SetDisconnectedInvisible(bool value) {
  if (value == FDisconnectedInvisible)
    return;
  // Stored before the action is checked: should the action's signal lead back here, the value is
  // already equal and the call returns at once.
  FDisconnectedInvisible = value;
  if (QAction *action = Action(QStringLiteral("aHideDisconnected")))
    action->setChecked(value);
  if (value) {
    for (int i = 0; i < GetTreeListCount(); ++i) {
      TExplorerTree *tree = GetTreeLists(i);
      // Index 0 is the main tree and index i belongs to tab i - 1. The tabs of the windows list
      // are left out.
      if (!tree || (i > 0 && FTabs->Items(i - 1)->Group() == FnbgWindowsList))
        continue;
      DeleteDisconnectedNodes(tree);
    }
    // The first pass removed database nodes. Tabs rooted below a database have none to remove, so
    // their whole group is hidden instead.
    for (int i = 0; i < FTabs->Count(); ++i) {
      TTabItem *tab = FTabs->Items(i);
      if (tab->Group() == FnbgWindowsList || !tab->TreeList() || tab->Path().isEmpty())
        continue;
      const int last = tab->Path().last().Image;
      const int lastType = ImageIndexToObjectType(last);
      // These tabs list databases themselves and were dealt with in the first pass.
      if (lastType == 0 || lastType == 6 || last == 185)
        continue;
      TTreeListNode *first = tab->TreeList()->Count() ? tab->TreeList()->Items(0) : nullptr;
      if (!first)
        continue;
      // The first node stands for the whole tab: its database decides, or its image if it has no
      // object. An empty tab is left as it is.
      TExplorerObject *eo = NodeObject(first);
      const bool disconnected = eo ? (eo->Database() && !eo->Database()->Active())
                                   : (first->ImageIndex() == 1 || first->ImageIndex() == 330);
      if (disconnected && tab->Group())
        tab->Group()->SetVisible(false);
    }
  } else {
    // Groups hidden above appear again; the projects group is not touched.
    for (int i = 0; i < FTabs->Count(); ++i)
      if (FTabs->Items(i)->Group() && FTabs->Items(i)->Group() != FnbgProjects)
        FTabs->Items(i)->Group()->SetVisible(true);
    // The removed nodes were deleted, not hidden, so the tree has to be filled again before the
    // databases are refreshed.
    FillObjectsTree();
    RefreshAllDatabases();
  }
  // Restarting the timer merges several changes in quick succession into one update.
  FChangeTimer->stop();
  FChangeTimer->start();
}
