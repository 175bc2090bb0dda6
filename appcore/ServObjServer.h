#pragma once

// The layer of the server kind that adds server-level ("host") objects such
// as tablespaces and federated servers. It passes every operation through
// for now; the host-object windows fill it in.

#include "appcore/BaseServer.h"

class TServObjServer : public TBaseServer {
  Q_OBJECT
public:
  TServObjServer();
  ~TServObjServer() override;

  // The base repairs, then the host list learns the registered databases.
  void RepositoryAfterLoad() override;
};
