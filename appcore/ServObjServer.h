#pragma once

// The layer of the server kind for servers that own host-level ("server")
// objects such as tablespaces and federated servers: the routines the
// host windows, the explorer and the duplication wizard share (host lookup
// by caption, the current host, unique object names, the "Server Objects"
// folder). The MySQL server kind supplies the kinds, collections and
// adapters.

#include "appcore/BaseServer.h"

#include <QList>

#include <functional>

class TServObjHost;

class TServObjServer : public TBaseServer {
  Q_OBJECT
public:
  TServObjServer();
  ~TServObjServer() override;

  // The base repairs, then the host list learns the registered databases.
  void RepositoryAfterLoad() override;
  bool CanDuplicateObject(int ImgIndex) override;
  // "Server Objects" for the folder image 225 when the base has no caption.
  QString GetObjectNames(int ImageIndex) override;
  // Nothing is created on the "Server Objects" folder itself.
  bool IsObjectCreatable(IExplorerTreeNode *Node) override;

  // The first registered host whose caption is the text (any letter case).
  TServObjHost *FindHostByFullName(const QString &FullHostName);
  // The host-level object a node description names: by its host (name,
  // port, connection type) in the host list and its kind's collection there;
  // names are loaded first when asked and not yet loaded. None, with
  // nothing loaded, for a host or kind the list does not have.
  TMetaNamedItem *FindHostObject(const TExplorerObject *EO, bool RefreshIfNeed) override;
  // The host-level object of a kind (its image) and name on the host.
  TMetaNamedItem *FindHostObject(THost *Host, int ImgIndex, const QString &ObjName);
  int GetImageIndexByHostObject(TMetaObject *AObj);
  bool HasActiveHost();
  bool IsServerObjectTypeSupported(THost *Host, int ImgIndex);
  // The host that commands without an explicit host act on: the first
  // connected one of the explorer's focus, the active window, the current
  // database and the host list; without a connected host the first
  // candidate met, else the first registered host; none without hosts.
  THost *CurrentHost();

  // Where the current host is looked for in the windows, filled by the
  // window libraries; empty entries are skipped.
  struct TCurrentHostLinks {
    // The host of the explorer's focused node (or of its database).
    std::function<THost *()> ExplorerHost;
    // The host of the active child window (or of its database).
    std::function<THost *()> ActiveWindowHost;
  };
  static TCurrentHostLinks &CurrentHostLinks();
};

// One entry of a host choice box: the caption and the listed host of that
// caption (none when the host list has no such host).
struct THostChoice {
  QString Caption;
  TServObjHost *Host = nullptr;
};

// The choices of a host box: the hosts of the connected registered
// databases, then every listed host not among them; each entry carries its
// listed host.
QList<THostChoice> HostChoices();
// The host of the host list at that address. The pointer is compared,
// never followed, so a host removed from the list meanwhile is none.
TServObjHost *FindListedHost(const QObject *Host);
// The name, port and connection type of a host caption: of the listed host
// of that caption, else of a registered database whose host has it. False,
// with empty texts and a direct connection, for an unknown caption.
bool ResolveHostByFullName(const QString &FullHostName, QString &HostName, QString &Port,
                           TDBConnectionType &ConnectionType);

// A name no item of the collection has: with a negative start the name
// itself when free, else the name followed by a counter from 1 (start -2)
// or 0 (other negative starts); with a start of 0 or more the counter
// begins there.
QString MakeUniqueServerObjectName(TRefreshableMetaCollection *Coll, const QString &Name,
                                   int Start);
