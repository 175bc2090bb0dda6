/*
 * Keeps the favorite queries and favorite objects of a database in step between the explorer's
 * tree and their storage. Queries are kept in the registry or in a database table: the
 * TBaseFavorites store reads and writes them and builds nodes through the link set in LinkStore,
 * while CreateFavorite and EditFavorite change nodes and then involve the store. Favorite objects
 * are written here directly, as registry keys and values. Queries must have been loaded before
 * SaveRegistryFavorites writes them. The link and the data module's hooks refer to this object, so
 * the destructor withdraws them.
 */
#include "explorer/ExplorerFavorites.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseFavorites.h"
#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/GlobalDm.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "platform/ui/TreeList.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/FavoriteEditorF.h"
#include "explorer/ExplorerNode.h"

namespace {

// Gives a tree node in the form that the store and the server take; TreeNodeOf goes the other way.
// Null stays null.
IExplorerTreeNode *Adapter(TTreeListNode *node) {
  return node ? ExplorerNode(node) : nullptr;
}

// Nodes of the favorite objects that are written as keys.
bool IsKeyNode(int image) {
  return OneOf(image, {0, 1, fvFolder, fvObjectsRoot, 330});
}

// Runs over the whole tree before anything is written. CheckFolderName throws on a caption it
// refuses, so a bad caption deep in the tree stops the save while the stored keys are still
// intact. Nodes that become values are not checked.
void CheckKeyCaptions(const TTreeListNode *node) {
  for (int i = 0; i < node->Count(); ++i) {
    const TTreeListNode *child = node->Items(i);
    if (!IsKeyNode(child->ImageIndex()))
      continue;
    TBaseFavorites::CheckFolderName(child->Text());
    CheckKeyCaptions(child);
  }
}

// Key nodes become subkeys; other nodes become integer values with the caption as name and the
// image as content. A node with a blank caption is left out together with everything below it.
void WriteObjectsKey(TRegistry &reg, const QString &key, const TTreeListNode *node) {
  for (int i = 0; i < node->Count(); ++i) {
    const TTreeListNode *child = node->Items(i);
    if (child->Text().trimmed().isEmpty())
      continue;
    if (IsKeyNode(child->ImageIndex())) {
      const QString sub = key + QLatin1Char('\\') + child->Text();
      reg.DeleteKey(sub);
      reg.OpenKey(sub, true);
      WriteObjectsKey(reg, sub, child);
    } else {
      // Opened again for each value, because the recursive call for an earlier sibling leaves reg
      // on that sibling's subkey and the value would land there.
      reg.OpenKey(key, true);
      reg.WriteInteger(child->Text(), child->ImageIndex());
    }
  }
}

TTreeListNode *AddFolderNode(TTreeListNode *parent, const QString &name, TManagerDatabase *db) {
  TTreeListNode *node = parent->AddChild();
  node->SetText(name);
  SetNodeImage(node, fvFolder);
  SetNodeObject(node, TExplorerObject::MakeWithInit(db, fvFolder, name));
  return node;
}

// Each level opens its own TRegistry, so the recursion does not move the parent's current key. The
// server turns values into nodes, and subkeys become folder nodes that are filled by the same
// function. A key that cannot be opened leaves its folder empty.
void ReadObjectsKey(const QString &key, TTreeListNode *folder, TManagerDatabase *db) {
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(key))
    return;
  const QStringList keys = reg.KeyNames();
  for (const QString &name : reg.ValueNames())
    if (TBaseServer *server = GetServerKind())
      server->LoadFavoriteObjectsItem(Adapter(folder), name, db, reg.ReadInteger(name));
  for (const QString &name : keys)
    ReadObjectsKey(key + QLatin1Char('\\') + name, AddFolderNode(folder, name, db), db);
}

} // namespace

TExplorerFavorites::TExplorerFavorites(TfmBaseDBExplorer *explorer) : FExplorer(explorer) {
  LinkStore(Store());
  if (TdmGlobal *dm = dmGlobal()) {
    // The null parent makes CreateFavorite look up the query folder of the database. The storage
    // given here is only a placeholder, since showing the form starts from NewFavorite.
    dm->Hooks().CreateFavorite = [this](TManagerDatabase *db, const QString &sql,
                                        const QString &name) -> IExplorerTreeNode * {
      return Adapter(CreateFavorite(nullptr, name, sql, db, fsRegistry, true));
    };
    dm->Hooks().ShowObjectByName = [this](TManagerDatabase *db, const QString &name) {
      FExplorer->ShowObjectByName(name, db);
    };
    // Applies the given values without the editor, then writes the registry queries at once. False
    // means there was no favorite to edit or the new name was empty.
    dm->Hooks().EditFavorite = [this](IExplorerTreeNode *node, const QString &name,
                                      const QString &sql, int storage) {
      TTreeListNode *tree = node ? TreeNodeOf(node) : nullptr;
      if (!tree || !EditFavorite(tree, name, sql, storage, true))
        return false;
      SaveRegistryFavorites(FExplorer->NodeDatabase(tree));
      return true;
    };
    dm->Hooks().SaveRegistryFavorites = [this](TManagerDatabase *db) { SaveRegistryFavorites(db); };
  }
}

// The hooks and the link hold this pointer, so each one set in the constructor must be reset here;
// a hook added there needs its line here too.
TExplorerFavorites::~TExplorerFavorites() {
  if (TBaseFavorites *store = Store())
    store->Link() = TFavoritesExplorerLink();
  if (TdmGlobal *dm = dmGlobal()) {
    dm->Hooks().CreateFavorite = nullptr;
    dm->Hooks().ShowObjectByName = nullptr;
    dm->Hooks().EditFavorite = nullptr;
    dm->Hooks().SaveRegistryFavorites = nullptr;
  }
}

TBaseFavorites *TExplorerFavorites::Store() const {
  TBaseServer *server = GetServerKind();
  return server ? server->Favorite() : nullptr;
}

// --- names ------------------------------------------------------------------

QString TExplorerFavorites::MakeUniqueChildText(TTreeListNode *node, const QString &text,
                                                int image) {
  // Only children with the same image count and case matters, so a registry query and a table
  // query may share a caption. With "Sales" and "Sales_1" taken the result is "Sales_2". A null
  // node leaves the text unchanged.
  auto taken = [node, image](const QString &candidate) {
    for (int i = 0; node && i < node->Count(); ++i)
      if (node->Items(i)->ImageIndex() == image && node->Items(i)->Text() == candidate)
        return true;
    return false;
  };
  QString candidate = text;
  for (int n = 1; taken(candidate); ++n)
    candidate = QStringLiteral("%1_%2").arg(text).arg(n);
  return candidate;
}

// Folders come before queries, and an equal caption does not count as after, so a new entry lands
// behind its equals. Among folder Z, query a and query c, a new query b is placed before c, at
// index 2.
bool TExplorerFavorites::FavoriteSortsAfter(TTreeListNode *node, const QString &text,
                                            bool isFolder) {
  const bool nodeIsFolder = node->ImageIndex() == fvFolder;
  if (nodeIsFolder != isFolder)
    return isFolder;
  return QString::localeAwareCompare(node->Text(), text) > 0;
}

// The marker is found without regard to case and replaced by a number: "Q [num_for_dup]" gives "Q
// 1" and, if that is taken, "Q 2". A template without the marker is tried as it stands and then
// gets the number at its end: "Report", "Report1". With no isFree the first candidate is final.
// The search is bounded at 10000 numbers.
QString TExplorerFavorites::DefaultName(const QString &templ,
                                        const std::function<bool(const QString &)> &isFree) {
  if (templ.isEmpty())
    return QString();
  static const QString marker = QStringLiteral("[num_for_dup]");
  auto fill = [](QString text, int n) {
    return text.replace(marker, QString::number(n), Qt::CaseInsensitive);
  };
  QString candidate = templ.contains(marker, Qt::CaseInsensitive) ? fill(templ, 1) : templ;
  if (!isFree || isFree(candidate))
    return candidate;
  const QString withMarker = templ.contains(marker, Qt::CaseInsensitive) ? templ : templ + marker;
  for (int n = 1; n <= 10000; ++n) {
    candidate = fill(withMarker, n);
    if (isFree(candidate))
      break;
  }
  return candidate;
}

// Compares with all children, folders included, and ignores case, so it is stricter than
// MakeUniqueChildText.
bool TExplorerFavorites::IsFavoriteNameFree(TTreeListNode *context, const QString &candidate) {
  if (!context)
    return false;
  for (int i = 0; i < context->Count(); ++i)
    if (context->Items(i)->Text().compare(candidate, Qt::CaseInsensitive) == 0)
      return false;
  return true;
}

// Looks at folders only and ignores case: next to a folder "new", the name "New" becomes "New1",
// without the underscore that queries get.
QString TExplorerFavorites::UniqueFolderName(TTreeListNode *parent, const QString &name) {
  auto taken = [parent](const QString &candidate) {
    for (int i = 0; parent && i < parent->Count(); ++i)
      if (parent->Items(i)->ImageIndex() == fvFolder &&
          parent->Items(i)->Text().compare(candidate, Qt::CaseInsensitive) == 0)
        return true;
    return false;
  };
  QString candidate = name;
  for (int n = 1; taken(candidate); ++n)
    candidate = name + QString::number(n);
  return candidate;
}

// Turns the exception of the name check into an error box and a false result. Category 187 is the
// item image of the favorite queries, whose folders have their own rule; the other rule is the one
// CheckKeyCaptions applies on saving.
bool TExplorerFavorites::IsStorableFolderName(const QString &name, int category) {
  try {
    if (category == 187)
      TBaseFavorites::CheckQueryFolderName(name);
    else
      TBaseFavorites::CheckFolderName(name);
    return true;
  } catch (const std::exception &) {
    ShowErrorBox(ExceptionMessage(std::current_exception()));
    return false;
  }
}

// --- favorite queries -------------------------------------------------------

TTreeListNode *TExplorerFavorites::CreateFavorite(TTreeListNode *parent, QString name, QString sql,
                                                  TManagerDatabase *db, int storage,
                                                  bool showForm) {
  // Missing arguments are filled from one another: db from the focused node, the parent as the
  // query folder of that db in the main tree, and db from a given parent. Without a parent nothing
  // is created.
  if (!db && FExplorer->CurrentTree())
    db = FExplorer->NodeDatabase(FExplorer->CurrentTree()->FocusedNode());
  if (!parent && db)
    parent = FExplorer->FindChildByImage(FExplorer->GetDBRootNode(FExplorer->MainTree(), db),
                                         fvQueriesRoot);
  if (!parent)
    return nullptr;
  if (!db)
    db = FExplorer->NodeDatabase(parent);
  if (showForm) {
    // The name proposed (the editor's tab), made free, else the template's.
    const TBaseAppSettings *settings = GetAppSettings();
    name = DefaultName(name.trimmed().isEmpty() ? (settings ? settings->FavoriteName() : QString())
                                                : name.trimmed(),
                       [parent](const QString &c) { return IsFavoriteNameFree(parent, c); });
    storage = TfmFavoriteEditor::NewFavorite;
    TfmFavoriteEditor::CallFavoriteEditor(db, name, sql, storage);
  }
  // An empty name ends the call before a node exists, so nothing has to be undone.
  if (name.isEmpty())
    return nullptr;
  int at = parent->Count();
  for (int i = 0; i < parent->Count(); ++i)
    if (FavoriteSortsAfter(parent->Items(i), name, false)) {
      at = i;
      break;
    }
  const int image = storage == fsRegistry ? fvRegistryQuery : fvDatabaseQuery;
  const QString caption = MakeUniqueChildText(parent, name, image);
  TTreeListNode *node = parent->InsertChild(at);
  node->SetText(caption);
  SetNodeImage(node, image);
  auto eo = TExplorerObject::MakeWithInit(db, image, caption);
  eo->SetFavBody(sql);
  eo->SetParentObjType(storage);
  // Taken before eo is moved into the node, because the parent path and the fallback below still
  // need the object.
  TExplorerObject *object = eo.get();
  SetNodeObject(node, std::move(eo));
  FExplorer->NodeAdded(node);
  object->SetParentName(TBaseFavorites::GetFolderPath(Adapter(node)));
  FExplorer->NodeChanged(node, QString(), -1000);
  // Writes the query to the table when it was made in the form or is marked fsDatabaseNew. Storage
  // 0 without the form only builds the node.
  if ((storage == 0 && showForm) || storage == fsDatabaseNew) {
    try {
      Store()->SaveToDatabase(Adapter(node));
    } catch (...) {
      // The text stays with the user as a registry favorite.
      object->SetParentObjType(fsRegistry);
      const QString old = node->Text();
      // The node still has the image fvDatabaseQuery here, so it does not clash with its own
      // caption. Setting the image first would turn a free "Q" into "Q_1".
      node->SetText(MakeUniqueChildText(parent, name, fvRegistryQuery));
      SetNodeImage(node, fvRegistryQuery);
      object->SetName(node->Text());
      FExplorer->NodeChanged(node, old, fvDatabaseQuery);
      FExplorer->ShowChangedFavoriteDetails();
      // The caller gets the exception instead of the node, though the node stays in the tree.
      throw;
    }
  }
  // The panel under the tree lists the folder's queries while it is focused.
  FExplorer->ShowChangedFavoriteDetails();
  return node;
}

// Applies a new name, text and storage to a favorite query. Unless silent, the passed values are
// replaced by the present ones and offered in the editor. An empty name gives up the edit.
bool TExplorerFavorites::EditFavorite(TTreeListNode *node, QString newName, QString newSql,
                                      int newStorage, bool silent) {
  TExplorerObject *eo = node ? NodeObject(node) : nullptr;
  if (!eo)
    return false;
  const QString oldCaption = node->Text();
  const int oldImage = node->ImageIndex();
  // Storage is reduced to two classes: a negative value means the registry, and the rest means the
  // table, written as 0.
  const int oldClass = eo->ParentObjType() < 0 ? fsRegistry : 0;
  // Reported as deleted while the old caption and image still stand. Each return and rethrow below
  // calls NodeAdded first, so a new exit must do the same.
  FExplorer->NodeDeleted(node, false);
  if (!silent) {
    newName = oldCaption;
    newSql = eo->FavBody();
    newStorage = oldClass;
    TfmFavoriteEditor::CallFavoriteEditor(eo->Database(), newName, newSql, newStorage);
  }
  if (newName.isEmpty()) {
    FExplorer->NodeAdded(node);
    return false;
  }
  const int newClass = newStorage < 0 ? fsRegistry : 0;
  // The table first: a row that cannot be written or deleted leaves the favorite as it was.
  try {
    if (newClass != oldClass && newClass == fsRegistry)
      Store()->DeleteFromDatabase(Adapter(node));
  } catch (...) {
    FExplorer->NodeAdded(node);
    throw;
  }
  const int image = newClass == fsRegistry ? fvRegistryQuery : fvDatabaseQuery;
  // A query of that name may be kept in the other storage already: the new
  // one must not take it (tabs and Save Changes find a query by its storage
  // and name).
  if (node->Text() != newName || image != oldImage)
    node->SetText(MakeUniqueChildText(node->Parent(), newName, image));
  // The caption may carry a suffix that newName lacks, so the object takes its name from the node.
  eo->SetName(node->Text());
  // Compared before SetFavBody, as afterwards the two texts would be equal in any case.
  const bool textChanged = newSql != eo->FavBody();
  eo->SetFavBody(newSql);
  SetNodeImage(node, image);
  // Only a move into the table writes here; a move out has deleted its row above. Name, text and
  // image are already the new ones, so SaveToDatabase gets the edited query.
  if (newClass != oldClass) {
    eo->SetParentObjType(newClass);
    if (newClass == 0) {
      try {
        Store()->SaveToDatabase(Adapter(node));
      } catch (...) {
        // The edit stays with the user as a registry favorite.
        eo->SetParentObjType(fsRegistry);
        node->SetText(MakeUniqueChildText(node->Parent(), newName, fvRegistryQuery));
        SetNodeImage(node, fvRegistryQuery);
        eo->SetName(node->Text());
        FExplorer->NodeAdded(node);
        // The store still hears of the edit, with the old caption and image to go by, before the
        // exception reaches the caller.
        Store()->Change(Adapter(node), oldCaption, textChanged, oldImage);
        FExplorer->ShowChangedFavoriteDetails();
        throw;
      }
    }
  }
  FExplorer->NodeAdded(node);
  Store()->Change(Adapter(node), oldCaption, textChanged, oldImage);
  FExplorer->ShowChangedFavoriteDetails();
  return true;
}

// Puts the SQL on a new line after the present text. Caption and image are passed to Change as
// they are, since only the text differs.
void TExplorerFavorites::AppendFavorite(TTreeListNode *target, const QString &sql) {
  TExplorerObject *eo = target ? NodeObject(target) : nullptr;
  if (!eo)
    return;
  eo->SetFavBody(eo->FavBody() + QLatin1Char('\n') + sql);
  Store()->Change(Adapter(target), target->Text(), true, target->ImageIndex());
}

// Takes the name as given; UniqueFolderName and IsStorableFolderName are there for callers that
// need it tested. The folder goes in front of the queries, in order among the other folders.
TTreeListNode *TExplorerFavorites::CreateFolder(TTreeListNode *root, const QString &name) {
  if (!root)
    return nullptr;
  int at = root->Count();
  for (int i = 0; i < root->Count(); ++i)
    if (FavoriteSortsAfter(root->Items(i), name, true)) {
      at = i;
      break;
    }
  TTreeListNode *node = root->InsertChild(at);
  node->SetText(name);
  SetNodeImage(node, fvFolder);
  SetNodeObject(node, TExplorerObject::MakeWithInit(FExplorer->NodeDatabase(root), fvFolder, name));
  FExplorer->NodeAdded(node);
  return node;
}

// The mark in FLoaded is removed first and set only after Load has returned for a connected
// database. If Load throws, the mark stays off and SaveRegistryFavorites will not write a
// half-filled tree over the stored queries.
void TExplorerFavorites::LoadFavoriteQueries(TTreeListNode *root, TManagerDatabase *db) {
  FLoaded.remove(db);
  if (!root || !Store())
    return;
  Store()->Load(Adapter(root), db);
  if (db && db->Active())
    FLoaded.insert(db);
}

void TExplorerFavorites::SaveRegistryFavorites(TManagerDatabase *db) {
  if (!FLoaded.contains(db))
    return;
  TTreeListNode *root = FExplorer->FindChildByImage(
      FExplorer->GetDBRootNode(FExplorer->MainTree(), db), fvQueriesRoot);
  if (root)
    Store()->SaveFavoriteToRegistry(Adapter(root), db);
}

// The store comes first, while the node is still in place; if it throws, NodeDeleted is not
// reached.
void TExplorerFavorites::RemoveFavoriteQuery(TTreeListNode *node) {
  if (!node)
    return;
  Store()->Delete(Adapter(node));
  FExplorer->NodeDeleted(node, true);
}

// --- favorite objects -----------------------------------------------------

QString TExplorerFavorites::FavoriteObjectsKey(TManagerDatabase *db) {
  // A backslash separates key levels, so the alias goes through EscapeRegKeyName before it is
  // appended. Loading and saving must both build the key here to meet at the same place.
  TBaseServer *server = GetServerKind();
  return (server ? server->GetFavoriteObjectsKey() : QString()) + QLatin1Char('\\') +
         EscapeRegKeyName(db ? db->Alias() : QString());
}

// Rewrites the whole key, so objects removed from the tree vanish from the registry too. Captions
// are checked before the old key is deleted, and Commit follows the last write. A database that is
// not connected is skipped: LoadFavoriteObjects does not fill its folder either, and saving an
// empty one would erase the stored entries.
void TExplorerFavorites::SaveFavoriteObjects(TManagerDatabase *db, TTreeListNode *root) {
  if (!db || !db->Active() || !root)
    return;
  CheckKeyCaptions(root);
  const QString key = FavoriteObjectsKey(db);
  TRegistry reg;
  TRegistryTransaction transaction(reg);
  reg.DeleteKey(key);
  reg.OpenKey(key, true);
  WriteObjectsKey(reg, key, root);
  transaction.Commit();
}

// Clears the folder first, so a reload does not double its nodes. Without a stored key the folder
// stays empty.
void TExplorerFavorites::LoadFavoriteObjects(TManagerDatabase *db, TTreeListNode *root) {
  if (!db || !db->Active() || !root)
    return;
  root->DeleteChildren();
  const QString key = FavoriteObjectsKey(db);
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(key))
    return;
  for (const QString &name : reg.KeyNames())
    ReadObjectsKey(key + QLatin1Char('\\') + name, AddFolderNode(root, name, db), db);
}

// Host srv, database shop, kind Table and full name orders give "{srv\shop - Table: orders}";
// without a database the result is "Table: orders". The values go in through one arg call, so a
// percent sign in one of them is not taken for a placeholder.
QString TExplorerFavorites::ClipboardReference(const TExplorerObject *object) {
  if (!object)
    return QString();
  TBaseServer *server = GetServerKind();
  const QString kind = server ? server->GetObjectName(object->ObjType()) : QString();
  if (TManagerDatabase *db = object->Database())
    return QStringLiteral("{%1\\%2 - %3: %4}")
        .arg(db->Host(), db->Name(), kind, object->FullName());
  return QStringLiteral("%1: %2").arg(kind, object->Name());
}

// --- the store's link -------------------------------------------------------

void TExplorerFavorites::LinkStore(TBaseFavorites *store) {
  if (!store)
    return;
  TFavoritesExplorerLink &link = store->Link();
  // The form is off, so no dialog appears while the store builds its nodes, and storage 0 does not
  // cause another write to the table.
  link.CreateFavorite = [this](IExplorerTreeNode *folder, const QString &name, const QString &sql,
                               TManagerDatabase *db, int storage) {
    return Adapter(CreateFavorite(TreeNodeOf(folder), name, sql, db, storage, false));
  };
  link.CreateFolder = [this](IExplorerTreeNode *parent, const QString &name) {
    return Adapter(CreateFolder(TreeNodeOf(parent), name));
  };
  link.DatabaseNode = [this](TManagerDatabase *db) {
    return Adapter(FExplorer->GetDBRootNode(FExplorer->MainTree(), db));
  };
  link.NodeAdded = [this](IExplorerTreeNode *node) { FExplorer->NodeAdded(TreeNodeOf(node)); };
  link.NodeChanged = [this](IExplorerTreeNode *node) {
    FExplorer->NodeChanged(TreeNodeOf(node), QString(), -1000);
    FExplorer->ShowChangedFavoriteDetails();
  };
  link.NodeDeleting = [this](IExplorerTreeNode *node) {
    FExplorer->NodeDeleted(TreeNodeOf(node), false);
  };
  link.ShowError = [](const QString &text) { ShowErrorBox(text); };
}
