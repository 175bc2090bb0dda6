// The explorer node description, the MySQL one, and the server kind's
// filling of table sub-object folders and favorite object nodes.

#include "appcore/BaseServer.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "metadata/ServObjMeta.h"

#include <algorithm>

namespace {

bool In(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Throws rather than returning null, so callers can use the reference unchecked. Code here that
// can do without a server kind asks GetServerKind itself.
TBaseServer &Server() {
  TBaseServer *server = GetServerKind();
  if (!server)
    throw Exception(QStringLiteral("The server kind does not exist."));
  return *server;
}

// GetExplorerObjectClass returns a factory that is called at once, so the Make functions build the
// class the current server wants. Without a server the base class is built. That suffices for the
// host variants, whereas CreateWithInit still throws through Server().
std::unique_ptr<TExplorerObject> NewOfServerClass() {
  TBaseServer *server = GetServerKind();
  return server ? server->GetExplorerObjectClass()() : std::make_unique<TExplorerObject>();
}

} // namespace

TExplorerObject::TExplorerObject() = default;
TExplorerObject::~TExplorerObject() = default;

void TExplorerObject::SetDatabase(TManagerDatabase *Value) {
  FDatabase = Value;
}

// A database of another class becomes null, so a description can exist without a usable database
// and readers of FDatabase have to expect that.
TManagerDatabase *TExplorerObject::CheckDatabase(TMetaDatabase *ADB) const {
  return qobject_cast<TManagerDatabase *>(ADB);
}

QString TExplorerObject::GetDisplayName() const {
  return Server().GetObjDisplayName(FObjType, FParentObjType, FName, FArgs, FParentName, FNameSpace,
                                    GetParentNameSpace());
}

QString TExplorerObject::GetDisplayNameWONameSpace() const {
  return Server().GetObjDisplayName(FObjType, FParentObjType, FName, FArgs, FParentName, QString(),
                                    QString());
}

QString TExplorerObject::GetExplorerNodeText() const {
  return GetDisplayNameWONameSpace();
}

// FArgs belongs to the parent for a sub-object and to the object itself otherwise. With name space
// s, parent p, arguments (int) and name c, a sub-object gives s.p(int).c, while a plain object
// named c gives s.c(int). A sub-object without a parent name is written like a plain one.
QString TExplorerObject::GetFullName() const {
  QString result;
  if (Server().IsSubObject(FObjType) && !FParentName.isEmpty())
    result = FParentName + FArgs + QLatin1Char('.') + FName;
  else
    result = FName + FArgs;
  if (!FNameSpace.isEmpty())
    result = FNameSpace + QLatin1Char('.') + result;
  return result;
}

// FObjType must be set beforehand, as it decides how the value is cut. For a sub-object, s.t.c is
// split at its last dot into s.t and the name c, then s.t at its first dot into name space s and
// parent t. Arguments are not split off: FArgs ends up empty.
void TExplorerObject::SetFullName(const QString &Value) {
  FName = Value;
  FParentName.clear();
  FNameSpace.clear();
  FArgs.clear();
  QString *prefixPart = &FName;
  if (Server().IsSubObject(FObjType)) {
    const int dot = Value.lastIndexOf(QLatin1Char('.'));
    // With no dot, or one at either end, there is no parent and name to separate, so the whole
    // value stays in FName.
    if (dot <= 0 || dot == Value.size() - 1)
      return;
    FName = Value.mid(dot + 1);
    FParentName = Value.left(dot);
    prefixPart = &FParentName;
  }
  // For an object that is no sub-object this works on the name itself: s.t becomes name space s
  // and name t, and s.t.u keeps t.u as its name. The name space is copied out before the text it
  // comes from is overwritten.
  const int dot = prefixPart->indexOf(QLatin1Char('.'));
  if (dot >= 1 && dot < prefixPart->size() - 1) {
    FNameSpace = prefixPart->left(dot);
    *prefixPart = prefixPart->mid(dot + 1);
  }
}

QString TExplorerObject::GetParentNameSpace() const {
  return FNameSpace;
}

// Object and parent share one name space field. The parent's value may fill it when empty but
// never replaces a value, so callers set FNameSpace first.
void TExplorerObject::SetParentNameSpace(const QString &Value) {
  if (FNameSpace.isEmpty() && !Value.isEmpty())
    FNameSpace = Value;
}

// The common end of the creators that start from names. It overwrites the identifying fields,
// fills gaps in what the caller passed, and marks the description as ekGood, whereas CreateByObj
// leaves it at ekUnknown.
void TExplorerObject::CreateWithInit(TMetaDatabase *ADB, int AObjType, const QString &AName,
                                     const QString &AParentName, const QString &ANameSpace,
                                     const QString &AParentNameSpace, const QString &AArgs,
                                     int AParentObjType) {
  FDatabase = CheckDatabase(ADB);
  FObjType = AObjType;
  FParentObjType = AParentObjType;
  FName = AName;
  FArgs = AArgs;
  FParentName = AParentName;
  FNameSpace = ANameSpace;
  SetParentNameSpace(AParentNameSpace);
  FParentSubType = -1;
  FSubType = AObjType == 31 || AObjType == 32 ? AObjType : -1;
  // A parent known only by name is taken as kind 2. This has to precede the split below, which
  // asks whether the parent's kind carries arguments.
  if (!FParentName.isEmpty() && FParentObjType < 0)
    FParentObjType = 2;
  TBaseServer &server = Server();
  // Arguments passed in separately win; only when there are none are they split off a name. They
  // come from the object's own name if its kind has arguments, otherwise from the parent's name,
  // matching the way GetFullName places FArgs.
  if (server.IsObjNameHasArgs(FObjType)) {
    if (FArgs.isEmpty())
      SplitNameArgs(FName, FArgs);
  } else if (!FParentName.isEmpty() && server.IsObjNameHasArgs(FParentObjType) && FArgs.isEmpty()) {
    SplitNameArgs(FParentName, FArgs);
  }
  FErroneous = ekGood;
  ClearPrecompilerError();
}

// With a null Obj only the subtypes and the error state are reset, and the names, kinds and
// database stay as they were.
void TExplorerObject::CreateByObj(TMetaNamedItem *Obj) {
  FParentSubType = -1;
  FSubType = -1;
  FErroneous = ekUnknown;
  ClearPrecompilerError();
  if (!Obj)
    return;
  TBaseServer &server = Server();
  if (auto *report = qobject_cast<TMetaReport *>(Obj)) {
    // Keeps the low seven bits: 159, which is 128 + 31, becomes 31. The same number serves as the
    // subtype.
    FObjType = report->GetObjectType() & 0x7F;
    FSubType = FObjType;
  } else {
    FObjType = server.GetObjectImgIndex(Obj, false);
  }
  if (TMetaObject *container = TMetaItem::GetContainer(Obj)) {
    FParentName = container->Name();
    FParentObjType = server.GetObjectImgIndex(container, false);
  } else {
    FParentName.clear();
    FParentObjType = -1;
  }
  FName = Obj->Name();
  FArgs = Obj->NameExtension();
  auto *item = qobject_cast<TMetaItem *>(Obj);
  FDatabase = item ? CheckDatabase(item->Database()) : nullptr;
  FNameSpace = Obj->NameSpace();
  FTagIndex = 0;
}

// A null source changes nothing, so MakeClone of null yields a newly built description.
void TExplorerObject::Assign(const TExplorerObject *Obj) {
  if (!Obj)
    return;
  FObjType = Obj->FObjType;
  FName = Obj->FName;
  FDatabase = Obj->FDatabase;
  FNameSpace = Obj->FNameSpace;
  FParentName = Obj->FParentName;
  FParentObjType = Obj->FParentObjType;
  FArgs = Obj->FArgs;
  // FNameSpace has been copied above, so this call matters only if it is empty and the source
  // reports a parent name space all the same.
  SetParentNameSpace(Obj->GetParentNameSpace());
  FFavBody = Obj->FFavBody;
  FObject = Obj->FObject;
  FParentSubType = Obj->FParentSubType;
  FSubType = Obj->FSubType;
  FTagIndex = Obj->FTagIndex;
  FFileName = Obj->FFileName;
}

TMetaNamedItem *TExplorerObject::GetObject() const {
  return Server().FindObject(this, nullptr);
}

// The server takes the display name apart and CreateWithInit fills the gaps. parentKind starts at
// -1, so a parent whose kind the server leaves open becomes kind 2 there.
void TExplorerObject::CreateByDisplayName(TMetaDatabase *ADB, int AObjType,
                                          const QString &ADisplayName) {
  QString name, args, parent, ns, parentNs;
  int parentKind = -1;
  Server().GetDisplayNameParts(ADB, AObjType, ADisplayName, name, args, parent, ns, parentNs,
                               parentKind);
  CreateWithInit(ADB, AObjType, name, parent, ns, parentNs, args, parentKind);
}

void TExplorerObject::CreateByFullSubObjName(TMetaDatabase *ADB, int AObjType,
                                             const QString &AFullSubObjName) {
  QString name, args, parent, ns, parentNs;
  int parentKind = -1;
  Server().GetFullSubObjNameParts(ADB, AObjType, AFullSubObjName, name, args, parent, ns, parentNs,
                                  parentKind);
  CreateWithInit(ADB, AObjType, name, parent, ns, parentNs, args, parentKind);
}

// A null IdentInfo leaves the description untouched. The single name space of the info serves
// object and parent alike, and a named container is taken as kind 2.
void TExplorerObject::CreateByIdentInfo(TMetaDatabase *DB,
                                        const IObjectIdentifyingInfo *IdentInfo) {
  if (!IdentInfo)
    return;
  TBaseServer &server = Server();
  const int kind = GetObjectTypeImageIndex(IdentInfo->ObjectType() & 0xFF);
  const int parentKind = IdentInfo->ContainerName().isEmpty() ? -1 : 2;
  CreateWithInit(DB, kind, IdentInfo->ObjectName(), IdentInfo->ContainerName(),
                 IdentInfo->ObjectNameSpace(), IdentInfo->ObjectNameSpace(),
                 server.GetObjectArgs(IdentInfo), parentKind);
}

// Host descriptions reuse the parent fields: FParentName holds the host name, FArgs the port and
// FParentObjType the connection type. FParentObjType is thus no image index here. FObjType is not
// set, so the caller has to supply it.
void TExplorerObject::CreateForHostObject(const QString &HostName, const QString &Port,
                                          TDBConnectionType ConnectionType) {
  FParentName = HostName;
  FArgs = Port;
  FParentObjType = ConnectionType;
  FParentSubType = -1;
  FSubType = -1;
}

// The host itself carries its name in FName, unlike the objects below it, which carry it in
// FParentName. Kind 11 is what lets HostName choose the right field.
void TExplorerObject::CreateForHost(const QString &Name, const QString &Port,
                                    TDBConnectionType ConnectionType) {
  FName = Name;
  FArgs = Port;
  FParentObjType = ConnectionType;
  FObjType = 11;
  FParentSubType = -1;
  FSubType = -1;
}

void TExplorerObject::CreateForHostFolder(const QString &HostName, const QString &Port,
                                          TDBConnectionType ConnectionType) {
  CreateForHostObject(HostName, Port, ConnectionType);
  FObjType = -100;
}

std::unique_ptr<TExplorerObject>
TExplorerObject::MakeWithInit(TMetaDatabase *ADB, int AObjType, const QString &AName,
                              const QString &AParentName, const QString &ANameSpace,
                              const QString &AParentNameSpace, const QString &AArgs,
                              int AParentObjType) {
  auto eo = NewOfServerClass();
  eo->CreateWithInit(ADB, AObjType, AName, AParentName, ANameSpace, AParentNameSpace, AArgs,
                     AParentObjType);
  return eo;
}

std::unique_ptr<TExplorerObject> TExplorerObject::MakeByObj(TMetaNamedItem *Obj) {
  auto eo = NewOfServerClass();
  eo->CreateByObj(Obj);
  return eo;
}

std::unique_ptr<TExplorerObject>
TExplorerObject::MakeByDisplayName(TMetaDatabase *ADB, int AObjType, const QString &ADisplayName) {
  auto eo = NewOfServerClass();
  eo->CreateByDisplayName(ADB, AObjType, ADisplayName);
  return eo;
}

std::unique_ptr<TExplorerObject>
TExplorerObject::MakeByFullSubObjName(TMetaDatabase *ADB, int AObjType,
                                      const QString &AFullSubObjName) {
  auto eo = NewOfServerClass();
  eo->CreateByFullSubObjName(ADB, AObjType, AFullSubObjName);
  return eo;
}

std::unique_ptr<TExplorerObject>
TExplorerObject::MakeByIdentInfo(TMetaDatabase *DB, const IObjectIdentifyingInfo *IdentInfo) {
  auto eo = NewOfServerClass();
  eo->CreateByIdentInfo(DB, IdentInfo);
  return eo;
}

std::unique_ptr<TExplorerObject> TExplorerObject::MakeClone(const TExplorerObject *Obj) {
  auto eo = NewOfServerClass();
  eo->Assign(Obj);
  return eo;
}

std::unique_ptr<TExplorerObject> TExplorerObject::MakeForHost(const QString &Name,
                                                              const QString &Port,
                                                              TDBConnectionType ConnectionType) {
  auto eo = NewOfServerClass();
  eo->CreateForHost(Name, Port, ConnectionType);
  return eo;
}

std::unique_ptr<TExplorerObject>
TExplorerObject::MakeForHostObject(const QString &HostName, const QString &Port,
                                   TDBConnectionType ConnectionType) {
  auto eo = NewOfServerClass();
  eo->CreateForHostObject(HostName, Port, ConnectionType);
  return eo;
}

std::unique_ptr<TExplorerObject>
TExplorerObject::MakeForHostFolder(const QString &HostName, const QString &Port,
                                   TDBConnectionType ConnectionType) {
  auto eo = NewOfServerClass();
  eo->CreateForHostFolder(HostName, Port, ConnectionType);
  return eo;
}

// FArgs is passed as the arguments of the parent, which holds for sub-objects. A negative parent
// kind means that there is no parent and gives an empty string.
QString TExplorerObject::ParentDisplayName() const {
  if (FParentObjType < 0)
    return QString();
  return Server().GetObjDisplayName(FParentObjType, -1, FParentName, FArgs, QString(), FNameSpace,
                                    QString());
}

// The name space goes to the outermost part. With name space s, parent p, arguments (int) and name
// c, a sub-object gives c and s.p(int); a plain object c gives s.c(int) and an empty parent. The
// prefix is left out if the server says that the kind has no name space.
void TExplorerObject::GetObjAndParentNames(QString &AObjName, QString &AParentName) const {
  TBaseServer &server = Server();
  auto qualified = [&](const QString &name, int kind) {
    return server.IsInNameSpace(FDatabase, kind, false) && !FNameSpace.isEmpty()
               ? FNameSpace + QLatin1Char('.') + name
               : name;
  };
  if (server.IsSubObject(FObjType)) {
    AObjName = FName;
    AParentName = qualified(FParentName + FArgs, FParentObjType);
  } else {
    AObjName = qualified(FName + FArgs, FObjType);
    AParentName.clear();
  }
}

QString TExplorerObject::FullParentName() const {
  QString obj, parent;
  GetObjAndParentNames(obj, parent);
  return parent;
}

// Relies on the layout that CreateForHost and CreateForHostObject set up, so the result is a host
// name only for descriptions made that way.
QString TExplorerObject::HostName() const {
  return IsHostImageIndex(FObjType) ? FName : FParentName;
}

TDBConnectionType TExplorerObject::HostConnectionType() const {
  return TDBConnectionType(FParentObjType & 0xFF);
}

QString TExplorerObject::FullHostName() const {
  return FormatHostDisplayName(HostName(), HostPort(), HostConnectionType());
}

// ---------------------------------------------------------------------------

void TMyExplorerObject::CreateByObj(TMetaNamedItem *Obj) {
  TExplorerObject::CreateByObj(Obj);
  // A TMyListItem names its table itself, so the parent and database found by the base class are
  // replaced with the entry's own.
  if (auto *entry = qobject_cast<TMyListItem *>(Obj)) {
    SetParentName(entry->TableName());
    SetParentObjType(2);
    TMyDatabase *db = entry->MyDatabase();
    SetDatabase(db);
    // The parent stays kind 2 unless no table has that name and a view does, in which case it
    // becomes 28. If both exist, the table wins.
    if (db && !db->Tables()->FindByName(entry->TableName()) &&
        db->Views()->FindByName(entry->TableName()))
      SetParentObjType(28);
  }
  // Anything that is not a TMetaObject, null included, ends with FIsBroken false, which also
  // clears the flag of an earlier use.
  auto *obj = qobject_cast<TMetaObject *>(Obj);
  FIsBroken = obj && obj->Broken();
}

void TMyExplorerObject::Assign(const TExplorerObject *Obj) {
  TExplorerObject::Assign(Obj);
  // The source may be a plain TExplorerObject without this flag; FIsBroken then keeps its value.
  if (auto *my = dynamic_cast<const TMyExplorerObject *>(Obj))
    FIsBroken = my->FIsBroken;
}

QString TMyExplorerObject::GetDisplayNameWONameSpace() const {
  // A host-level object has no name space, and its arguments field holds
  // the port of its host.
  TBaseServer *server = GetServerKind();
  if (server && server->IsHostObject(ObjType()))
    return Name();
  return TExplorerObject::GetDisplayNameWONameSpace();
}

QString TMyExplorerObject::GetFullName() const {
  // As the display name: the port of a host-level object's host is no part
  // of its name.
  TBaseServer *server = GetServerKind();
  if (server && server->IsHostObject(ObjType()))
    return Name();
  return TExplorerObject::GetFullName();
}

// Finds the live item in three steps: the host by name, port and connection type, then the host's
// collection for this kind, then the item by name. Null comes back for objects that are not
// host-level and when the collection or the item is not found.
TMyHostItem *TMyExplorerObject::MyServObject() const {
  TBaseServer *server = GetServerKind();
  if (!server || !server->IsHostObject(ObjType()))
    return nullptr;
  TServObjHost *host = HostList().FindByName(HostName(), HostPort(), HostConnectionType());
  auto *coll = server->GetHostItemsByQDOType(ImageIndexToObjectType(ObjType()), host);
  return coll ? qobject_cast<TMyHostItem *>(FindHostItemByName(coll, Name())) : nullptr;
}

// ---------------------------------------------------------------------------
// Explorer nodes

namespace {

// Shows the node's top position again at the end of a tree update.
class TTreeUpdate {
public:
  explicit TTreeUpdate(IExplorerTreeNode *node) : FTree(node->TreeList()) {
    if (!FTree)
      return;
    // If the top row lies anywhere below the node, the node itself is remembered instead, because
    // rows below it may be deleted during the update and the kept pointer would then dangle.
    // Walking up through the parents also catches a top row several levels down.
    FTop = FTree->TopVisibleNode();
    for (IExplorerTreeNode *n = FTop; n; n = n->Parent())
      if (n->Parent() == node) {
        FTop = node;
        break;
      }
    FTree->BeginUpdate();
  }
  ~TTreeUpdate() {
    if (!FTree)
      return;
    // The position is restored only after EndUpdate, when the tree has its new rows.
    FTree->EndUpdate();
    FTree->SetTopVisibleNode(FTop);
  }

private:
  IExplorerTreeList *FTree;
  IExplorerTreeNode *FTop = nullptr;
};

IExplorerTreeNode *AddNode(IExplorerTreeNode *parent, const QString &text, int image,
                           std::unique_ptr<TExplorerObject> data) {
  IExplorerTreeNode *node = parent->AddChild();
  node->SetText(text);
  node->SetImageIndex(image);
  node->SetData(std::move(data));
  return node;
}

} // namespace

// Works in two stages: first the folders below a table node are made or bound to the table again,
// then each folder is refilled from its collection. A node that is not of image 2, or whose
// description holds no TMyDatabase, is left alone.
void TMyServer::RefreshNodeSubObjects(IExplorerTreeNode *Node, TMetaObject *) {
  if (!Node || Node->ImageIndex() != 2 || !IsSubobjectsVisible(2))
    return;
  TExplorerObject *eo = Node->Data();
  auto *db = eo ? qobject_cast<TMyDatabase *>(eo->Database()) : nullptr;
  if (!db)
    return;
  // The node is tied to its table by its text, so the names are brought up to date before the
  // lookup. If the table is gone, the method returns before the tree changes.
  db->Tables()->RefreshNamesIfNeed();
  TMyTable *table = db->Tables()->FindByName(Node->Text());
  if (!table)
    return;

  // Must stand before the first change to the children; its destructor closes the update when the
  // method ends.
  TTreeUpdate update(Node);
  table->RefreshIfNeed();

  // Folder nodes made before are kept and bound to the table again, so that
  // their expanded state survives; anything else below the node is a
  // placeholder.
  bool hasFolders = false;
  for (int i = 0; i < Node->Count(); ++i)
    hasFolders = hasFolders || IsSubObjFolder(Node->Items(i)->ImageIndex()) ||
                 Node->Items(i)->ImageIndex() == 74;
  if (hasFolders) {
    for (int i = 0; i < Node->Count(); ++i)
      if (TExplorerObject *folder = Node->Items(i)->Data()) {
        // A folder stands for a kind and not for one object, hence the empty name with the table
        // as parent. MakeWithInit below gives new folders the same content.
        folder->SetName(QString());
        folder->SetParentName(table->Name());
        folder->SetNameSpace(table->NameSpace());
        folder->SetArgs(table->NameExtension());
        folder->SetParentObjType(2);
      }
  } else {
    Node->DeleteChildren();
    // The order of this list is the order of the folders. A table that is not transaction-safe, on
    // a server with triggers, gets 4, 5, 60; a transaction-safe one gets 4, 7, 5, 60.
    QList<int> kinds{4};
    if (table->TransactSafe())
      kinds << 7;
    kinds << 5;
    if (db->SupportedFeatures()->IsTriggersSupported())
      kinds << 60;
    for (int kind : kinds)
      AddNode(Node, GetObjectNames(kind), ItemIconToFolderIcon(kind),
              TExplorerObject::MakeWithInit(db, kind, QString(), table->Name(), table->NameSpace(),
                                            table->NameSpace(), table->NameExtension(), 2));
  }

  const bool fkNames = db->SupportedFeatures()->IsForeignNamesSupported();
  for (int i = 0; i < Node->Count(); ++i) {
    IExplorerTreeNode *folder = Node->Items(i);
    const int item = FolderIconToItemIcon(folder->ImageIndex());
    TRefreshableMetaCollection *coll = GetTableSubItemsByDOT(table, ImageIndexToObjectType(item));
    // A folder of another kind, or one for which the table has no collection, keeps its children.
    if (!coll || !In(item, {4, 5, 7, 60}))
      continue;
    // Read before the children are deleted and applied again once the new ones are in place, so
    // that a refresh does not close an open folder.
    const bool expanded = folder->Expanded();
    folder->DeleteChildren();
    for (int j = 0; j < coll->Count(); ++j) {
      TMetaNamedItem *sub = coll->GetItems(j);
      QString text = sub->Name();
      // Where foreign key names are not supported, the row shows the pseudonym while its
      // description keeps Name(). Code that looks for the key must therefore use the description
      // and not the text.
      if (item == 7 && !fkNames)
        if (auto *fk = qobject_cast<TMyForeignKey *>(sub))
          text = fk->Pseudonym();
      AddNode(folder, text, item,
              TExplorerObject::MakeWithInit(db, item, sub->Name(), table->Name(),
                                            table->NameSpace(), table->NameSpace(),
                                            table->NameExtension(), 2));
    }
    if (expanded)
      folder->SetExpanded(true);
  }
}

// The favorite is stored as a display name. It stays the text of the node as given, and its parts
// go into the description.
void TBaseServer::LoadFavoriteObjectsItem(IExplorerTreeNode *ParentNode, const QString &Name,
                                          TMetaDatabase *DB, int ImgIndex) {
  if (!ParentNode)
    return;
  QString name, args, parent, ns, parentNs;
  int parentKind = -1;
  GetDisplayNameParts(DB, ImgIndex, Name, name, args, parent, ns, parentNs, parentKind);
  IExplorerTreeNode *node = AddNode(
      ParentNode, Name, ImgIndex,
      TExplorerObject::MakeWithInit(DB, ImgIndex, name, parent, ns, parentNs, args, parentKind));
  if (!HasSubObjects(ImgIndex, false))
    return;
  auto *db = qobject_cast<TManagerDatabase *>(DB);
  // Sub-objects are loaded at once only if the database has StaticRefreshOnConnect set. Otherwise,
  // and also without a database, the node is merely marked as having children, so that it can be
  // expanded later without loading anything now.
  if (db && db->property("StaticRefreshOnConnect").toBool())
    RefreshNodeSubObjects(node, nullptr);
  else
    node->SetHasChildren(true);
}
