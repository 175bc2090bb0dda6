/*
 * Finds the host or host-level object a command means, starting from a caption, a node
 * description, a pointer or the focus of the windows. The lookups walk the shared list behind
 * HostList(). Object lookups go on to the collection of the object's kind, which is read through
 * the adapter of the server kind. The pointer lookups answer null when nothing fits, so callers
 * have to check the result.
 */
#include "appcore/ServObjServer.h"

#include "appcore/ExplorerTreeNode.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/GlobalDm.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/ServObjMeta.h"
#include "platform/rtl/Classes.h"

TServObjServer::TServObjServer() = default;
TServObjServer::~TServObjServer() = default;

TServObjServer::TCurrentHostLinks &TServObjServer::CurrentHostLinks() {
  // One set for the whole program, built on the first call. The reference lets the window
  // libraries fill it in place.
  static TCurrentHostLinks links;
  return links;
}

bool TServObjServer::CanDuplicateObject(int ImgIndex) {
  return TBaseServer::CanDuplicateObject(ImgIndex) || IsHostObject(ImgIndex);
}

QString TServObjServer::GetObjectNames(int ImageIndex) {
  const QString base = TBaseServer::GetObjectNames(ImageIndex);
  if (base.isEmpty() && ImageIndex == 225)
    return GetMessageString(QStringLiteral("sServerObjects"), QStringLiteral("Server Objects"));
  return base;
}

bool TServObjServer::IsObjectCreatable(IExplorerTreeNode *Node) {
  if (Node && Node->ImageIndex() == 225)
    return false;
  return TBaseServer::IsObjectCreatable(Node);
}

TServObjHost *TServObjServer::FindHostByFullName(const QString &FullHostName) {
  TServObjHostList &hosts = HostList();
  for (int i = 0; i < hosts.Count(); ++i)
    if (GetHostDisplayName(hosts.Items(i)).compare(FullHostName, Qt::CaseInsensitive) == 0)
      return hosts.Items(i);
  return nullptr;
}

TMetaNamedItem *TServObjServer::FindHostObject(THost *Host, int ImgIndex, const QString &ObjName) {
  if (!Host)
    return nullptr;
  // A temporary description is built so that both overloads share one lookup; it is needed only
  // until the call returns.
  std::unique_ptr<TExplorerObject> eo =
      TExplorerObject::MakeForHostObject(Host->Name(), Host->Port(), Host->DBConnectionType());
  eo->SetName(ObjName);
  eo->SetObjType(ImgIndex);
  return FindHostObject(eo.get(), true);
}

TMetaNamedItem *TServObjServer::FindHostObject(const TExplorerObject *EO, bool RefreshIfNeed) {
  if (!EO)
    return nullptr;
  THost *host = HostList().FindByName(EO->HostName(), EO->HostPort(), EO->HostConnectionType());
  TRefreshableMetaCollection *coll =
      host ? GetHostItemsByQDOType(ImageIndexToObjectType(EO->ObjType()), host, false) : nullptr;
  const TServObjCollectionAdapter *adapter = GetServerObjectCollectionAdapterClass();
  if (!coll || !adapter)
    return nullptr;
  // Names are loaded only when asked for and still missing. Without RefreshIfNeed the collection
  // is searched as it stands.
  if (RefreshIfNeed && !adapter->GetRefreshedNames(coll))
    adapter->RefreshNames(coll);
  return qobject_cast<TMetaNamedItem *>(adapter->FindByName(coll, EO->Name()));
}

int TServObjServer::GetImageIndexByHostObject(TMetaObject *AObj) {
  const TServObjAdapter *adapter = GetServerObjectAdapterClass();
  return adapter && AObj ? adapter->GetImageIndex(AObj, false) : -1;
}

bool TServObjServer::HasActiveHost() {
  TServObjHostList &hosts = HostList();
  for (int i = 0; i < hosts.Count(); ++i)
    if (hosts.Items(i)->Active())
      return true;
  return false;
}

bool TServObjServer::IsServerObjectTypeSupported(THost *Host, int ImgIndex) {
  return GetServerObjectTypes(Host).contains(ImgIndex);
}

THost *TServObjServer::CurrentHost() {
  TServObjHostList &hosts = HostList();
  if (hosts.Count() == 0)
    return nullptr;
  THost *candidate = nullptr;
  // Keeps the first host met as the fallback and returns it only if connected. With a disconnected
  // explorer host A and a connected window host B the answer is B; if no host at all is connected,
  // it is A.
  auto consider = [&](THost *host) {
    if (host && !candidate)
      candidate = host;
    return host && host->Active() ? host : nullptr;
  };
  const TCurrentHostLinks &links = CurrentHostLinks();
  if (links.ExplorerHost)
    if (THost *host = consider(links.ExplorerHost()))
      return host;
  if (links.ActiveWindowHost)
    if (THost *host = consider(links.ActiveWindowHost()))
      return host;
  if (TdmGlobal *global = dmGlobal())
    if (TManagerDatabase *db = global->CurrentDatabase())
      if (THost *host = consider(hosts.FindByDatabase(db)))
        return host;
  for (int i = 0; i < hosts.Count(); ++i)
    if (hosts.Items(i)->Active())
      return hosts.Items(i);
  // The empty list was ruled out at the top, so Items(0) exists here.
  return candidate ? candidate : hosts.Items(0);
}

QList<THostChoice> HostChoices() {
  QList<THostChoice> result;
  auto indexOf = [&result](const QString &caption) {
    for (int i = 0; i < result.size(); ++i)
      if (result.at(i).Caption == caption)
        return i;
    return -1;
  };
  TStringList connected;
  FillHostNameList(&connected, true, false);
  for (int i = 0; i < connected.Count(); ++i)
    result.append({connected.Strings(i), nullptr});
  TServObjHostList &hosts = HostList();
  for (int i = 0; i < hosts.Count(); ++i) {
    const QString caption = GetHostDisplayName(hosts.Items(i));
    // Captions are matched exactly, letter case included. Connected captions a and b with listed
    // hosts b and c give a without a host, then b and c with theirs.
    int index = indexOf(caption);
    if (index < 0) {
      result.append({caption, nullptr});
      index = int(result.size()) - 1;
    }
    result[index].Host = hosts.Items(i);
  }
  return result;
}

TServObjHost *FindListedHost(const QObject *Host) {
  TServObjHostList &hosts = HostList();
  // A null pointer ends the loop before the first comparison.
  for (int i = 0; Host && i < hosts.Count(); ++i)
    if (hosts.Items(i) == Host)
      return hosts.Items(i);
  return nullptr;
}

bool ResolveHostByFullName(const QString &FullHostName, QString &HostName, QString &Port,
                           TDBConnectionType &ConnectionType) {
  // With a server kind of another class the cast gives null, and only the registered databases are
  // searched.
  auto *server = qobject_cast<TServObjServer *>(GetServerKind());
  if (TServObjHost *host = server ? server->FindHostByFullName(FullHostName) : nullptr) {
    HostName = host->Name();
    Port = host->Port();
    ConnectionType = host->DBConnectionType();
    return true;
  }
  if (TManagerDatabase *db = FindDatabaseByHostDisplayName(FullHostName)) {
    HostName = db->Host();
    Port = db->Port();
    ConnectionType = db->DBConnectionType();
    return true;
  }
  HostName.clear();
  Port.clear();
  ConnectionType = dbctDirect;
  return false;
}

QString MakeUniqueServerObjectName(TRefreshableMetaCollection *Coll, const QString &Name,
                                   int Start) {
  if (!Coll)
    return Name;
  // Names must be loaded before the checks below, or a taken name could pass as free.
  Coll->RefreshNamesIfNeed();
  // Names compare as the collection compares them.
  auto used = [Coll](const QString &candidate) { return Coll->IndexOf(candidate) >= 0; };
  if (Start < 0 && !used(Name))
    return Name;
  // With ts and ts1 taken, start -2 tries ts1 and answers ts2, while start -1 answers ts0. Start 5
  // answers ts5 even if plain ts were free. The 64-bit counter can pass the largest int without
  // overflowing.
  qint64 counter = Start == -2 ? 1 : Start < 0 ? 0 : Start;
  while (used(Name + QString::number(counter)))
    ++counter;
  return Name + QString::number(counter);
}
