#pragma once

// The explorer of servers with host-level objects (tablespaces, federated
// servers, log-file groups). For now it passes the base explorer through and
// names the operations its server-object folders will ask of the server's
// explorer.

#include "shell/explorer/BaseDBExplorerF.h"

class TfmServObjDBExplorer : public TfmBaseDBExplorer {
  Q_OBJECT
public:
  explicit TfmServObjDBExplorer(QWidget *owner = nullptr);
  ~TfmServObjDBExplorer() override;

  // Whether a host's objects are loaded when it connects.
  virtual bool IsRefreshOnConnectHost(const QString &hostName) = 0;
  virtual void SetRefreshOnConnectHost(const QString &hostName, bool on) = 0;
  // A host node whose host could not be opened loses its expand button.
  virtual void ClearHostNodeChildren(TTreeListNode *node) = 0;
};
