#pragma once

// The explorer of servers with host-level objects (tablespaces, federated
// servers, log-file groups). For now it passes the base explorer through and
// names the operations its server-object folders will ask of the server's
// explorer.

#include "shell/explorer/BaseDBExplorerF.h"

class THost;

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

  // A host-object window's object goes into the recent list under its
  // host's caption; other windows as the base has them.
  void AddRecent(QWidget *editorWindow) override;
  // Closes every window bound to the host, from the last to the first; a
  // host-object window is first told whether to come back with its host
  // (the desktop option).
  bool CloseHostWindows(THost *host);
};
