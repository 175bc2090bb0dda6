/*
 * Holds a database's favorite queries as a tree of explorer nodes and carries them between that
 * tree and the registry, while the table side is virtual and its base answers store no rows.
 * Loading rebuilds the children of the root from the registry and then lets a store with a table
 * add its own; saving writes the tree back, and a refresh saves before it loads. A node's image
 * number tells folder, root and favorite apart. Folder paths are computed from the captions of the
 * parents, so the change operations expect the tree to be edited already and then pass the new
 * path on.
 */
#include "appcore/BaseFavorites.h"

#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/ExplorerTreeNode.h"
#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"

#include <QStringList>

IFavoriteObserver::~IFavoriteObserver() = default;

TBaseFavorites::TBaseFavorites() = default;
TBaseFavorites::~TBaseFavorites() = default;

// --- the database side: a store without a table keeps nothing there -------

bool TBaseFavorites::CreateFavoritesTable() {
  return true;
}

bool TBaseFavorites::FavoritesTableExists() {
  // False keeps Load from calling LoadFromDatabase, so the base store shows the registry favorites
  // alone.
  return false;
}

void TBaseFavorites::UpdateInDatabase(IExplorerTreeNode *, const QString &) {}

void TBaseFavorites::LoadFromDatabase(IExplorerTreeNode *) {}

// Writes no row: it only remembers the root above the node and the database of its explorer
// object. FRoot becomes nullptr when no root lies above; FDatabase keeps its value when the node
// has no object.
void TBaseFavorites::SaveToDatabase(IExplorerTreeNode *node) {
  if (!node)
    return;
  FRoot = RootAbove(node);
  if (TExplorerObject *eo = node->Data())
    FDatabase = eo->Database();
}

QString TBaseFavorites::GetTableName() const {
  return QString();
}

void TBaseFavorites::DeleteFromDatabase(IExplorerTreeNode *) {}

// --- nodes ------------------------------------------------------------------

void TBaseFavorites::CheckFolderName(const QString &name) {
  // The backslash separates registry keys, so a folder "A\B" would be written as a key B inside a
  // key A and come back as two folders.
  if (name.contains(QLatin1Char('\\')))
    throw EFavoritesError(
        QStringLiteral("The folder name '%1' cannot be stored: it holds \"\\\".").arg(name));
}

void TBaseFavorites::CheckQueryFolderName(const QString &name) {
  CheckFolderName(name);
  // WalkPath splits a path at the delimiter, so a folder "A)#(B" would be looked up as folder B
  // inside folder A.
  if (name.contains(Delemiter()))
    throw EFavoritesError(QStringLiteral("The folder name '%1' cannot be stored: it holds \"%2\".")
                              .arg(name, Delemiter()));
}

bool TBaseFavorites::IsFolder(const IExplorerTreeNode *node) {
  // The root counts as a folder; nullptr does not.
  return node && (node->ImageIndex() == fiFolder || node->ImageIndex() == fiRoot);
}

IExplorerTreeNode *TBaseFavorites::RootAbove(IExplorerTreeNode *node) {
  for (IExplorerTreeNode *n = node; n; n = n->Parent())
    if (n->ImageIndex() == fiRoot)
      return n;
  return nullptr;
}

QString TBaseFavorites::GetFolderPath(const IExplorerTreeNode *node) {
  if (!node)
    return QString();
  const IExplorerTreeNode *folder = IsFolder(node) ? node : node->Parent();
  QStringList names;
  // Climbing visits the innermost folder first, so each name is put in front. The walk stops at
  // the root, whose own caption never enters the path.
  for (const IExplorerTreeNode *n = folder; n && n->ImageIndex() != fiRoot; n = n->Parent())
    names.prepend(n->Text());
  QString path = Delemiter();
  for (const QString &name : names)
    path += name + Delemiter();
  return path;
}

namespace {

IExplorerTreeNode *ChildFolder(IExplorerTreeNode *node, const QString &name) {
  // Captions are compared case-sensitively, and a favorite with the same caption is passed over
  // because its image is not fiFolder.
  for (int i = 0; i < node->Count(); ++i)
    if (node->Items(i)->ImageIndex() == fiFolder && node->Items(i)->Text() == name)
      return node->Items(i);
  return nullptr;
}

// Walks the path's folders from root; a missing one comes from make (or ends the walk).
IExplorerTreeNode *
WalkPath(IExplorerTreeNode *root, const QString &path,
         const std::function<IExplorerTreeNode *(IExplorerTreeNode *, const QString &)> &make) {
  IExplorerTreeNode *node = root;
  // An empty path means the root itself. The bare delimiter has three characters and goes on to
  // the split, which yields no segment, so it ends at the root too.
  if (!node || path.size() <= 1)
    return node;
  // ")#(A)#(B)#(" begins and ends with the delimiter; skipping the empty parts leaves just A and
  // B.
  for (const QString &segment : path.split(TBaseFavorites::Delemiter(), Qt::SkipEmptyParts)) {
    IExplorerTreeNode *next = ChildFolder(node, segment);
    if (!next && make)
      next = make(node, segment);
    // A missing folder fails the whole walk; the deepest folder found is not returned. Folders
    // that make has already added stay in the tree.
    if (!next)
      return nullptr;
    node = next;
  }
  return node;
}

} // namespace

IExplorerTreeNode *TBaseFavorites::SetPahtNoRecreate(IExplorerTreeNode *root, const QString &path) {
  return WalkPath(root, path, nullptr);
}

IExplorerTreeNode *TBaseFavorites::SetPahtEx(IExplorerTreeNode *root, const QString &path) {
  return WalkPath(root, path, [this](IExplorerTreeNode *parent, const QString &name) {
    return AddFolder(parent, name);
  });
}

IExplorerTreeNode *TBaseFavorites::GetFavoriteRootNode(TManagerDatabase *db) const {
  // Without the DatabaseNode hook no database node can be found, and the lookups by database
  // answer nullptr.
  IExplorerTreeNode *dbNode = db && FLink.DatabaseNode ? FLink.DatabaseNode(db) : nullptr;
  if (!dbNode)
    return nullptr;
  for (int i = 0; i < dbNode->Count(); ++i)
    if (dbNode->Items(i)->ImageIndex() == fiRoot)
      return dbNode->Items(i);
  return nullptr;
}

IExplorerTreeNode *TBaseFavorites::GetFavoriteNodeEx(IExplorerTreeNode *root,
                                                     const QString &regName, int image,
                                                     const QString &path) {
  IExplorerTreeNode *folder = SetPahtNoRecreate(root, path);
  if (!folder)
    return nullptr;
  for (int i = 0; i < folder->Count(); ++i) {
    IExplorerTreeNode *child = folder->Items(i);
    if ((image < 0 || child->ImageIndex() == image) && child->Text() == regName)
      return child;
  }
  return nullptr;
}

IExplorerTreeNode *TBaseFavorites::FindFavoriteNode(TManagerDatabase *db, const QString &name,
                                                    int image, const QString &path) const {
  return GetFavoriteNodeEx(GetFavoriteRootNode(db), name, image, path);
}

IExplorerTreeNode *TBaseFavorites::AddFolder(IExplorerTreeNode *parent, const QString &name) {
  // The hook replaces all of the steps below, including the NodeAdded notice.
  if (FLink.CreateFolder)
    return FLink.CreateFolder(parent, name);
  IExplorerTreeNode *node = parent->AddChild();
  node->SetText(name);
  node->SetImageIndex(fiFolder);
  // The folder's object takes FDatabase, so that field must be set before folders are made; Load
  // does so before it reads anything.
  node->SetData(TExplorerObject::MakeWithInit(FDatabase, fiFolder, name));
  Notify(FLink.NodeAdded, node);
  return node;
}

IExplorerTreeNode *TBaseFavorites::AddFavorite(IExplorerTreeNode *folder, const QString &name,
                                               const QString &sql, TManagerDatabase *db,
                                               int storage) {
  if (FLink.CreateFavorite)
    return FLink.CreateFavorite(folder, name, sql, db, storage);
  IExplorerTreeNode *node = folder->AddChild();
  // Every storage number except fsRegistry, a row id as well as fsDatabaseNew, gets the table
  // image.
  const int image = storage == fsRegistry ? fiRegistry : fiDatabase;
  node->SetText(name);
  node->SetImageIndex(image);
  auto eo = TExplorerObject::MakeWithInit(db, image, name);
  eo->SetFavBody(sql);
  // The storage number travels in ParentObjType, where WriteFavoritesKey later looks for
  // fsRegistry to choose what it writes.
  eo->SetParentObjType(storage);
  eo->SetParentName(GetFolderPath(node));
  node->SetData(std::move(eo));
  // Announced only once caption, image and object are in place, so the hook sees a finished node.
  Notify(FLink.NodeAdded, node);
  if (storage == fsDatabaseNew)
    SaveToDatabase(node);
  return node;
}

void TBaseFavorites::Notify(const std::function<void(IExplorerTreeNode *)> &hook,
                            IExplorerTreeNode *node) const {
  if (hook && node)
    hook(node);
}

void TBaseFavorites::ReportError(const QString &text) const {
  if (FLink.ShowError)
    FLink.ShowError(text);
}

void TBaseFavorites::ForEachFavorite(IExplorerTreeNode *node,
                                     const std::function<void(IExplorerTreeNode *)> &fn) {
  if (!node)
    return;
  if (!IsFolder(node)) {
    fn(node);
    return;
  }
  // The walk goes by index, so fn must not add or remove nodes in the branch; a removal would make
  // it skip the next sibling.
  for (int i = 0; i < node->Count(); ++i)
    ForEachFavorite(node->Items(i), fn);
}

// --- loading and storing -------------------------------------------------

QString TBaseFavorites::RegistryKey(TManagerDatabase *db, bool oldFormat) {
  TBaseServer *server = GetServerKind();
  // Without a server kind the base is empty and the key is a backslash followed by the escaped
  // alias.
  const QString base = !server     ? QString()
                       : oldFormat ? server->GetFavoritesKey()
                                   : server->GetFavoritesKey2();
  return base + QLatin1Char('\\') + EscapeRegKeyName(db ? db->Alias() : QString());
}

void TBaseFavorites::Load(IExplorerTreeNode *root, TManagerDatabase *db) {
  FRoot = root;
  FDatabase = db;
  // The registry comes first because reading it clears the children of root; in the reverse order
  // the table's favorites would be deleted again.
  LoadFromRegistry(root, db);
  if (root && FavoritesTableExists())
    LoadFromDatabase(root);
}

namespace {

// Reads one key of the favorites into node: sub-keys become folders, the
// first value is the folder's "ID", the further values its favorites.
void ReadFavoritesKey(
    const QString &key, IExplorerTreeNode *node, bool isRoot,
    const std::function<IExplorerTreeNode *(IExplorerTreeNode *, const QString &)> &addFolder,
    const std::function<void(IExplorerTreeNode *, const QString &, const QString &)> &addFavorite) {
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(key))
    return;
  const QStringList keys = reg.KeyNames();
  const QStringList values = reg.ValueNames();
  for (int i = 0; i < values.size(); ++i) {
    // The first value is told by its position, not its name; the writing side puts "ID" in before
    // any favorite to match. For the root it is skipped unread.
    if (i == 0) {
      if (!isRoot && node->Data())
        node->Data()->SetParentObjType(reg.ReadInteger(values[i]));
      continue;
    }
    std::uint32_t type = REG_NONE;
    QByteArray data;
    if (!reg.ReadRaw(values[i], type, data))
      continue;
    // Binary values hold UTF-16 text and are decoded here; a value of any other type is read as a
    // string.
    const QString text =
        type == REG_BINARY ? TBaseFavorites::RegBinaryToText(data) : reg.ReadString(values[i]);
    addFavorite(node, values[i], text);
  }
  for (const QString &name : keys)
    if (IExplorerTreeNode *folder = addFolder(node, name))
      ReadFavoritesKey(key + QLatin1Char('\\') + name, folder, false, addFolder, addFavorite);
}

} // namespace

void TBaseFavorites::LoadFromRegistry(IExplorerTreeNode *root, TManagerDatabase *db) {
  // Without an active database the nodes already in the tree are left as they are.
  if (!db || !db->Active() || !root)
    return;
  // The notice must come before DeleteChildren, while the nodes still exist. Only the direct
  // children are announced, not the nodes below them.
  for (int i = 0; i < root->Count(); ++i)
    Notify(FLink.NodeDeleting, root->Items(i));
  root->DeleteChildren();
  QString key = RegistryKey(db);
  {
    TRegistry reg(KEY_READ);
    // The old key is read only while the new one does not exist. Saving writes to the new key, so
    // after the first save the old one is no longer consulted.
    if (!reg.KeyExists(key))
      key = RegistryKey(db, true);
  }
  ReadFavoritesKey(
      key, root, true,
      [this](IExplorerTreeNode *parent, const QString &name) { return AddFolder(parent, name); },
      [this, db](IExplorerTreeNode *folder, const QString &name, const QString &text) {
        AddFavorite(folder, name, text, db, fsRegistry);
      });
}

namespace {

void CheckFolderNames(const IExplorerTreeNode *node) {
  for (int i = 0; i < node->Count(); ++i) {
    const IExplorerTreeNode *child = node->Items(i);
    if (!TBaseFavorites::IsFolder(child))
      continue;
    TBaseFavorites::CheckFolderName(child->Text());
    CheckFolderNames(child);
  }
}

void WriteFavoritesKey(TRegistry &reg, const QString &key, const IExplorerTreeNode *node) {
  for (int i = 0; i < node->Count(); ++i) {
    const IExplorerTreeNode *child = node->Items(i);
    // A blank name is not written; for a folder this leaves out everything below it as well.
    if (child->Text().trimmed().isEmpty())
      continue;
    if (TBaseFavorites::IsFolder(child)) {
      const QString sub = key + QLatin1Char('\\') + child->Text();
      // The old key goes first, so that favorites no longer in the folder do not survive in it.
      reg.DeleteKey(sub);
      reg.OpenKey(sub, true);
      reg.WriteInteger(QStringLiteral("ID"), child->Data() ? child->Data()->ParentObjType() : 0);
      WriteFavoritesKey(reg, sub, child);
    } else if (child->Data() && child->Data()->ParentObjType() == fsRegistry) {
      try {
        // Writing a subfolder leaves reg open on that subfolder's key, so the own key is opened
        // again for each favorite. With the children folder A and then query Q, Q would otherwise
        // land in A.
        reg.OpenKey(key, true);
        reg.WriteBinaryData(child->Text(),
                            TBaseFavorites::TextToRegBinary(child->Data()->FavBody()));
      } catch (const ERegistryException &) {
        // one favorite that cannot be written does not stop the others
      }
    }
  }
}

} // namespace

void TBaseFavorites::SaveFavoriteToRegistry(IExplorerTreeNode *root, TManagerDatabase *db) {
  if (!db || !db->Active() || !root)
    return;
  // Checks the whole tree before the old key is deleted, so a refused name leaves the stored
  // favorites untouched.
  CheckFolderNames(root);
  const QString key = RegistryKey(db);
  TRegistry reg;
  TRegistryTransaction transaction(reg);
  // The branch is rewritten from nothing, so favorites deleted or renamed in the tree leave no
  // stale values behind.
  reg.DeleteKey(key);
  reg.OpenKey(key, true);
  reg.WriteInteger(QStringLiteral("ID"), 0);
  WriteFavoritesKey(reg, key, root);
  transaction.Commit();
}

void TBaseFavorites::Refresh(IExplorerTreeNode *root, TManagerDatabase *db) {
  if (!root)
    return;
  // Read before the children go, so that the branch can be put back as the user had it.
  const bool expanded = root->Expanded();
  // An empty root is not saved: saving would replace the stored favorites with nothing when the
  // branch has simply not been loaded yet.
  if (root->Count() > 0)
    SaveFavoriteToRegistry(root, db);
  for (int i = 0; i < root->Count(); ++i)
    Notify(FLink.NodeDeleting, root->Items(i));
  // Load clears the children only for an active database; clearing here empties the branch in the
  // other case too.
  root->DeleteChildren();
  Load(root, db);
  root->SetExpanded(expanded);
  Notify(FLink.NodeChanged, root);
}

// --- changes -----------------------------------------------------------

void TBaseFavorites::Delete(IExplorerTreeNode *node) {
  // The row goes first: a row that stays keeps its tabs open too.
  ForEachFavorite(node, [this](IExplorerTreeNode *favorite) {
    // Nothing here removes the tree nodes, so the walk by index stays valid; taking them out is
    // left to the caller.
    DeleteFromDatabase(favorite);
    if (FObserver)
      FObserver->Delete(favorite);
  });
}

void TBaseFavorites::UpdatePathsBelow(IExplorerTreeNode *node) {
  ForEachFavorite(node, [this](IExplorerTreeNode *favorite) {
    const QString path = GetFolderPath(favorite);
    // The observer must hear of the move before SetParentName, because it knows the tab by the old
    // path. After folder A is renamed to X, ParentName still says ")#(A)#(" here while path is
    // already ")#(X)#(".
    if (FObserver)
      FObserver->Move(favorite, path);
    UpdateInDatabase(favorite, path);
    if (TExplorerObject *eo = favorite->Data())
      eo->SetParentName(path);
    Notify(FLink.NodeChanged, favorite);
  });
}

void TBaseFavorites::Move(IExplorerTreeNode *dragged, IExplorerTreeNode *target) {
  if (!dragged)
    return;
  if (IsFolder(dragged)) {
    // A folder ignores target: the paths below it are computed from where it now stands in the
    // tree.
    UpdatePathsBelow(dragged);
    return;
  }
  // A target that is itself a favorite stands for the folder it lies in; without a target the
  // node's present folder counts.
  const QString path = GetFolderPath(target ? target : dragged);
  if (FObserver)
    FObserver->Move(dragged, path);
  UpdateInDatabase(dragged, path);
  if (TExplorerObject *eo = dragged->Data())
    eo->SetParentName(path);
  Notify(FLink.NodeChanged, dragged);
}

void TBaseFavorites::Change(IExplorerTreeNode *node, const QString &oldName, bool sqlChanged,
                            int oldIcon) {
  if (!node)
    return;
  if (IsFolder(node)) {
    // Only a new name alters the paths of the favorites below; any other edit of a folder needs no
    // rewriting.
    if (node->Text() != oldName)
      UpdatePathsBelow(node);
  } else {
    if (sqlChanged || node->Text() != oldName)
      UpdateInDatabase(node);
    // Called even when neither text nor name changed, since the image alone may differ. The
    // explorer object still carries its former name at this point.
    if (FObserver)
      FObserver->Change(node, oldName, oldIcon);
  }
  if (TExplorerObject *eo = node->Data(); eo && eo->Name() != node->Text())
    eo->SetName(node->Text());
  Notify(FLink.NodeChanged, node);
}

void TBaseFavorites::QueryRenamed(IExplorerTreeNode *node) {
  if (!node)
    return;
  // The observer is not told, as the rename came from the editor side.
  UpdateInDatabase(node);
  Notify(FLink.NodeChanged, node);
}

// --- encodings ---------------------------------------------------------

QString TBaseFavorites::TextToHex(const QString &text) {
  static const char digits[] = "0123456789ABCDEF";
  QString hex = QStringLiteral("hex:");
  hex.reserve(4 + text.size() * 4);
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Low byte first: U+20AC is written as "AC20", and "A" as "4100".
    for (int byte : {u & 0xFF, u >> 8}) {
      hex += QLatin1Char(digits[byte >> 4]);
      hex += QLatin1Char(digits[byte & 0xF]);
    }
  }
  return hex;
}

QString TBaseFavorites::HexToText(const QString &value) {
  if (!value.startsWith(QLatin1String("hex:")))
    return value;
  const QString digits = value.mid(4);
  // A value that only looks like ours is kept as it stands.
  if (digits.size() % 4 != 0)
    return value;
  // QByteArray::fromHex skips characters that are not hexadecimal instead of failing, so they have
  // to be found beforehand.
  for (QChar c : digits)
    if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
        !QStringLiteral("abcdefABCDEF").contains(c))
      return value;
  return RegBinaryToText(QByteArray::fromHex(digits.toLatin1()));
}

QByteArray TBaseFavorites::TextToRegBinary(const QString &text) {
  QByteArray data;
  data.reserve(text.size() * 2);
  // Works on code units, so a character outside the basic plane takes four bytes, as its two
  // surrogates.
  for (QChar c : text) {
    data += char(c.unicode() & 0xFF);
    data += char(c.unicode() >> 8);
  }
  return data;
}

QString TBaseFavorites::RegBinaryToText(const QByteArray &data) {
  QString text;
  text.reserve(data.size() / 2);
  // A trailing odd byte is dropped: three bytes give one character. The quint8 casts keep a byte
  // such as 0xE9 from being sign-extended and filling the high byte with ones.
  for (int i = 0; i + 1 < data.size(); i += 2)
    text += QChar(char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8)));
  return text;
}
